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

# Eight languages through one call per line: a Latin font made from DejaVu
# Sans with a CJK font made from WenQuanYi Micro Hei as its fallback, the
# CJK font holding just the characters the example's text uses.
cmake -S "$source/examples/languages" -B "$work/languages" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/languages"
cjk=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
if [ -x "$work/prefix/bin/spritefont_make" ] && [ -f "$face" ] && [ -f "$cjk" ]; then
  "$work/languages/languages" --text > "$work/languages.txt"
  "$work/prefix/bin/spritefont_make" --size 20 --chars U+0020-U+017F,U+0370-U+03FF,U+0400-U+045F,U+2026 \
    "$face" "$work/latin.sf3d" 2>/dev/null
  "$work/prefix/bin/spritefont_make" --size 20 --chars-file "$work/languages.txt" "$cjk" "$work/cjk.sf3d" 2>/dev/null
  SDL_VIDEODRIVER=offscreen "$work/languages/languages" "$work/latin.sf3d" "$work/cjk.sf3d" --frames 3 --check
else
  echo "consumer_test: no maker, DejaVu Sans or WenQuanYi Micro Hei: languages built but not run"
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
