#!/usr/bin/env bash
# usage: gl_app_test.sh BUILD_DIR SOURCE_DIR WORK_DIR
# examples/gl_app built against the installed package and run on the X
# display: its own 1280 x 720 window and GL context, our HUD drawn into it.
set -euo pipefail
build=$1 source=$2 work=$3
rm -rf "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/examples/gl_app" -B "$work/gl_app" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/gl_app"
# A distance-field title font and a small pixel font, made by the installed
# maker from Debian's DejaVu faces; without them the demonstration's font
# stands in for both (no outline then).
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mono=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
fonts=()
if [ -x "$work/prefix/bin/spritefont_make" ] && [ -f "$bold" ] && [ -f "$mono" ]; then
  "$work/prefix/bin/spritefont_make" --size 48 --distance-field msdf --range 8 "$bold" "$work/title.sf3d" >/dev/null
  "$work/prefix/bin/spritefont_make" --size 12 "$mono" "$work/pixel.sf3d" >/dev/null
  fonts=(--title-font "$work/title.sf3d" --pixel-font "$work/pixel.sf3d")
else
  echo "no maker or no DejaVu faces: the HUD uses the demonstration's font"
fi
"$work/gl_app/gl_app" "${fonts[@]}" --frames 3 --check --save "$work/gl_app.png"
