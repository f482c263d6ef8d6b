#!/usr/bin/env bash
# usage: consumer_test.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
build=$1 source=$2 work=$3
rm -rf "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

# Every header in one folder, include/spritefont/, and nothing of ours
# beside it: a program names them <spritefont/...>. The consumer compiles
# each installed header alone that way, finds none of them unprefixed on its
# include path, and loads the installed font through the checked load.
inc="$work/prefix/include"
for header in sprite_font.h platform.h session.h; do
  [ -f "$inc/spritefont/$header" ] || { echo "consumer_test: $inc/spritefont/$header is not installed"; exit 1; }
  [ ! -e "$inc/$header" ] || { echo "consumer_test: $inc/$header is installed unprefixed"; exit 1; }
done
[ "$(ls -A "$inc")" = spritefont ] || { echo "consumer_test: $inc holds more than spritefont/:"; ls -A "$inc"; exit 1; }
cmake -S "$source/tests/install/headers_consumer" -B "$work/headers" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/headers"
"$work/headers/load_report" "$work/prefix/share/spritefont/demo_font.sf3d"

cmake -S "$source/examples/hello" -B "$work/hello" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/hello"
# The offscreen video driver: no display needed.
SDL_VIDEODRIVER=offscreen "$work/hello/hello_text" --frames 3 --check
cmake -S "$source/examples/paths" -B "$work/paths" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/paths"
SDL_VIDEODRIVER=offscreen "$work/paths/text_paths" --frames 3 --check

# The dialogue box, set in a face from Debian made into a packed font by the
# installed maker, so that its kerning pairs reach the block layout.
cmake -S "$source/examples/dialog" -B "$work/dialog" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/dialog"
face=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
if [ -x "$work/prefix/bin/spritefont_make" ] && [ -f "$face" ]; then
  "$work/prefix/bin/spritefont_make" --size 24 "$face" "$work/dialog.sf3d" >/dev/null
  SDL_VIDEODRIVER=offscreen "$work/dialog/dialog_box" "$work/dialog.sf3d" --frames 3 --check
else
  echo "no maker or no DejaVu Sans: the dialogue box runs with the demonstration's font"
  SDL_VIDEODRIVER=offscreen "$work/dialog/dialog_box" --frames 3 --check
fi

# Thirteen languages through one call per line: a main font made from
# DejaVu Sans (Latin, Greek, Cyrillic, Hebrew, Arabic and its presentation
# forms) with fallbacks made from Noto Sans Devanagari and Noto Sans Thai
# (baked ready for a shaper) and a CJK font made from WenQuanYi Micro Hei
# holding just the characters the example's text uses.
cmake -S "$source/examples/languages" -B "$work/languages" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/languages"
noto=/usr/share/fonts/truetype/noto
cjk=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
if [ -x "$work/prefix/bin/spritefont_make" ] && [ -f "$face" ] && [ -f "$cjk" ] &&
   [ -f "$noto/NotoSansDevanagari-Regular.ttf" ] && [ -f "$noto/NotoSansThai-Regular.ttf" ]; then
  bash "$source/scripts/languages-fonts" "$work/prefix/bin/spritefont_make" "$work/languages/languages" "$work/fonts"
  SDL_VIDEODRIVER=offscreen "$work/languages/languages" "$work/fonts/main.sf3d" "$work/fonts/devanagari.sf3d" \
    "$work/fonts/thai.sf3d" "$work/fonts/cjk.sf3d" --frames 3 --check
else
  echo "consumer_test: no maker, DejaVu Sans, Noto Sans Devanagari/Thai or WenQuanYi Micro Hei: languages built but not run"
fi

# The name field on a turned line: scripted typing, a keyboard selection and
# a click placed by the caret stops, checked on the last frame.
cmake -S "$source/examples/text_field" -B "$work/text_field" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/text_field"
if [ -f "$work/dialog.sf3d" ]; then
  SDL_VIDEODRIVER=offscreen "$work/text_field/text_field" "$work/dialog.sf3d" --check
else
  SDL_VIDEODRIVER=offscreen "$work/text_field/text_field" --check
fi
# An Arabic name after a Latin label: each arrow press moves the caret one
# stop the way it points on screen, Backspace takes the letter before it.
if [ -f "$work/fonts/main.sf3d" ]; then
  SDL_VIDEODRIVER=offscreen "$work/text_field/text_field" "$work/fonts/main.sf3d" --arabic --check
else
  echo "consumer_test: no font with Arabic: the Arabic name field is not checked"
fi

# LoadBMFont through the installed SpriteFont::bmfont, on a real BMFont font
# when the real fonts are beside the repository.
cmake -S "$source/tests/install/bmfont_consumer" -B "$work/bmfont" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/bmfont"
real="$source/../shared/realfonts/bmfont/bmfont-rust/font.fnt"
if [ -f "$real" ]; then
  "$work/bmfont/load_bmfont" "$real"
else
  echo "consumer_test: $real is absent; load_bmfont built but not run"
fi

# Shaping through the installed SpriteFont::shaping, on a font the installed
# maker bakes for shaping from Noto Sans Arabic.
arabic=/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf
if [ -f "$work/prefix/lib/libspritefont_shaping.a" ] || [ -f "$work/prefix/lib64/libspritefont_shaping.a" ]; then
  cmake -S "$source/tests/install/shaping_consumer" -B "$work/shaping" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
  cmake --build "$work/shaping"
  if [ -x "$work/prefix/bin/spritefont_make" ] && [ -f "$arabic" ]; then
    printf 'لا' > "$work/lam_alef.txt"
    "$work/prefix/bin/spritefont_make" --size 24 --shaping --chars-file "$work/lam_alef.txt" "$arabic" \
      "$work/lam_alef.sf3d" >/dev/null 2>&1
    "$work/shaping/shape_report" "$work/lam_alef.sf3d"
  else
    echo "consumer_test: no maker or no Noto Sans Arabic: shape_report built but not run"
  fi
else
  echo "consumer_test: SpriteFont::shaping is not installed (no HarfBuzz): skipped"
fi
# A face at run time through the installed SpriteFont::face, where it was
# built (it needs FreeType).
if [ -f "$inc/spritefont/sprite_font_face.h" ]; then
  cmake -S "$source/tests/install/face_consumer" -B "$work/face" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
  cmake --build "$work/face"
  sans=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  if [ -f "$sans" ]; then
    "$work/face/load_face" "$sans"
  else
    echo "consumer_test: $sans is absent; load_face built but not run"
  fi

fi

# A chat log: a baked Latin font with faces loaded at run time behind it
# (it needs SpriteFont::face and SpriteFont::shaping). The scripted input
# adds Hebrew (not in the built-in list), tags typed as text, a line without
# a sender, bytes that are no UTF-8 and a CRLF end; a second run brings 2,400
# distinct ideographs, more than the CJK face's pages hold, so glyphs are
# evicted and must still draw right.
if [ -f "$inc/spritefont/sprite_font_face.h" ] && [ -f "$inc/spritefont/sprite_font_shaping.h" ]; then
  cmake -S "$source/examples/chat" -B "$work/chat" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
  cmake --build "$work/chat"
  cjk=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
  faces=("$cjk" "$noto/NotoSansHebrew-Regular.ttf" "$noto/NotoSansDevanagari-Regular.ttf"
         "$noto/NotoSansThai-Regular.ttf")
  absent=""
  for f in "$face" "${faces[@]}"; do [ -f "$f" ] || absent="$absent $f"; done
  if [ ! -x "$work/prefix/bin/spritefont_make" ] || [ -n "$absent" ]; then
    echo "consumer_test: no maker, or absent:$absent: chat built but not run"
  else
    [ -f "$noto/NotoSansArabic-Regular.ttf" ] && faces+=("$noto/NotoSansArabic-Regular.ttf")
    emoji=()
    [ -f "$noto/NotoColorEmoji.ttf" ] && emoji=(--emoji "$noto/NotoColorEmoji.ttf")
    bash "$source/scripts/chat-font" "$work/prefix/bin/spritefont_make" "$work/chat/latin.sf3d"
    cp "$source/tests/install/chat_input.txt" "$work/chat/input.txt"
    printf 'no sender on this line\nBytes\t\377\376 half \340\244 gone\r\n\n' >> "$work/chat/input.txt"
    SDL_VIDEODRIVER=offscreen "$work/chat/chat" "$work/chat/latin.sf3d" "${faces[@]}" "${emoji[@]}" \
      --input "$work/chat/input.txt" --every 3 --frames 60 --check
    : > "$work/chat/flood.txt"
    code=$((0x4E00))
    for line in $(seq 60); do
      text=""
      for k in $(seq 40); do text+=$(printf "\\U$(printf '%08X' $code)"); code=$((code + 1)); done
      printf 'bot%d\t%s\n' $((line % 3)) "$text" >> "$work/chat/flood.txt"
    done
    stats=$(SDL_VIDEODRIVER=offscreen "$work/chat/chat" "$work/chat/latin.sf3d" "${faces[@]}" \
      --input "$work/chat/flood.txt" --every 2 --frames 150 --check)
    echo "$stats"
    echo "$stats" | grep -q "NotoSansCJK-Regular.ttc rasterised [0-9]* evicted [1-9]" ||
      { echo "consumer_test: the flood of ideographs evicted nothing"; exit 1; }
  fi
fi

# Typography: features, a variable face's axes (the face scripts/test-fonts
# fetched, where it did), synthetic styles and Japanese in columns.
if [ -f "$inc/spritefont/sprite_font_face.h" ] && [ -f "$inc/spritefont/sprite_font_shaping.h" ]; then
  cmake -S "$source/examples/typography" -B "$work/typography" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
  cmake --build "$work/typography"
  if [ -f /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc ] && [ -f "$noto/NotoSans-Regular.ttf" ]; then
    variable=()
    [ -n "${SPRITEFONT_VARIABLE_FONT:-}" ] && [ -f "$SPRITEFONT_VARIABLE_FONT" ] && variable=(--variable "$SPRITEFONT_VARIABLE_FONT")
    SDL_VIDEODRIVER=offscreen "$work/typography/typography" "${variable[@]}" --frames 3 --check
  else
    echo "consumer_test: Noto Sans or Noto Sans CJK absent: typography built but not run"
  fi
fi
