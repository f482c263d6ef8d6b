#!/usr/bin/env bash
# Writes goldens.txt: how Debian's hb-shape shapes each text below in the
# face it was made from, the references shaping_goldens_test checks the
# shaper against on fonts baked from the same faces.
#   tests/shaping/make_goldens.sh > tests/shaping/goldens.txt
# Needs libharfbuzz-bin, fonts-noto-core and fonts-hosny-amiri.
set -euo pipefail
export LC_ALL=C.UTF-8
noto=/usr/share/fonts/truetype/noto
amiri=/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf

# face, script, direction, text before, text, text after
cases=(
  "$noto/NotoSansArabic-Regular.ttf|Arab|rtl||لا|"
  "$noto/NotoSansArabic-Regular.ttf|Arab|rtl||بِسْمِ اللَّهِ|"
  "$noto/NotoSansArabic-Regular.ttf|Arab|rtl||سلام دنیا|"
  "$noto/NotoSansArabic-Regular.ttf|Arab|rtl||گچپژ|"
  "$noto/NotoSansArabic-Regular.ttf|Arab|rtl||اردو ٹھیک ہے|"
  "$noto/NotoSansArabic-Regular.ttf|Arab|rtl||مرحبا|"
  "$amiri|Arab|rtl||لا|"
  "$amiri|Arab|rtl||بِسْمِ اللَّهِ|"
  "$amiri|Arab|rtl||سلام دنیا|"
  "$amiri|Arab|rtl||گچپژ|"
  "$amiri|Arab|rtl||اردو ٹھیک ہے|"
  "$noto/NotoSansHebrew-Regular.ttf|Hebr|rtl||שָׁלוֹם|"
  "$noto/NotoSansHebrew-Regular.ttf|Hebr|rtl|abc 123 |אבג| (x)"
  "$noto/NotoSansDevanagari-Regular.ttf|Deva|ltr||क्ष|"
  "$noto/NotoSansDevanagari-Regular.ttf|Deva|ltr||क्षत्रिय|"
  "$noto/NotoSansDevanagari-Regular.ttf|Deva|ltr||धर्म|"
  "$noto/NotoSansThai-Regular.ttf|Thai|ltr||น้ำ ที่นั่น|"
)

echo "# $(hb-shape --version | head -n 1)"
echo "# Each line: face<TAB>script<TAB>direction<TAB>before<TAB>text<TAB>after<TAB>glyphs, the glyphs"
echo "# as printed by"
echo "#   hb-shape --no-glyph-names --font-funcs=ot --font-size=upem --cluster-level=0 --utf8-clusters --language=und \\"
echo "#     --direction=DIRECTION --script=SCRIPT --text-before=BEFORE --text-after=AFTER FACE TEXT"
echo "# ([glyph=cluster@x,y+advance|...] in face units, clusters UTF-8 byte offsets into TEXT)."
echo "# Made by tests/shaping/make_goldens.sh."
for c in "${cases[@]}"; do
  IFS='|' read -r face script dir before text after <<<"$c"
  [ -f "$face" ] || { echo "make_goldens: $face is missing" >&2; exit 1; }
  out=$(hb-shape --no-glyph-names --font-funcs=ot --font-size=upem --cluster-level=0 --utf8-clusters --language=und \
        --direction="$dir" --script="$script" --text-before="$before" --text-after="$after" "$face" "$text")
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(basename "$face")" "$script" "$dir" "$before" "$text" "$after" "$out"
done
