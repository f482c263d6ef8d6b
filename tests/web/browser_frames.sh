#!/usr/bin/env bash
# The demonstration and hello_text in headless Chromium against their
# native pictures: builds the pages (scripts/web --no-serve), serves them on
# 127.0.0.1, takes a screenshot of each frame the page draws alone
# (?frame=N) and compares it with frame_compare; web_checks.html checks
# what only the browser build does, inside the page.
#
#   browser_frames.sh SOURCE_DIR WORK_DIR FRAME_COMPARE TOLERANCE
#
# Exits 77 (skipped) when emscripten or Chromium is not installed and cannot be.
set -uo pipefail
source_dir=$1 work=$2 compare=$3 tolerance=$4

source "$source_dir/scripts/packages.sh"
if ! ensure_packages web >/dev/null 2>&1; then
  echo "SKIPPED: the browser test needs Debian's emscripten, chromium, libstb-dev and python3, which cannot be installed here"
  exit 77
fi

mkdir -p "$work"
page=$("$source_dir/scripts/web" --no-serve --build-dir "$work/pages" | tail -n 1)
if [ ! -f "$page" ]; then
  echo "FAILED: the browser build did not make its page"
  exit 1
fi
pages=$(dirname "$page")

# Port 0: the server takes a free port and says which.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$pages" >"$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
port=""
for _ in $(seq 50); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "FAILED: the page server did not start"; cat "$work/server.log"; exit 1
fi

shoot() {  # shoot PAGE?QUERY OUT.png
  rm -f "$2"
  chromium --headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader \
    --window-size=800,600 --hide-scrollbars --virtual-time-budget=5000 \
    --user-data-dir="$work/profile" --screenshot="$2" "http://127.0.0.1:$port/$1" >"$work/chromium.log" 2>&1
  [ -s "$2" ] || { echo "FAILED: no screenshot of $1"; tail -n 5 "$work/chromium.log"; return 1; }
}

status=0
# The browser build's own paths, checked inside the page (tests/web/page).
chromium --headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader \
  --window-size=800,600 --virtual-time-budget=5000 --user-data-dir="$work/profile" \
  --dump-dom "http://127.0.0.1:$port/web_checks.html" 2>"$work/chromium.log" >"$work/web_checks.html"
sed -n '/<pre id="result">/,/<\/pre>/p' "$work/web_checks.html" | sed 's/<[^>]*>//g'
grep -q "web checks: passed" "$work/web_checks.html" || status=1

for frame in 1 90 180 270; do
  shot="$work/frame-$frame.png"
  shoot "spritefont_demo.html?frame=$frame" "$shot" || { status=1; continue; }
  "$compare" "$shot" "$source_dir/docs/frame-$(printf %04d "$frame").png" "$tolerance" || status=1
done
shot="$work/hello.png"
if shoot "hello_text.html?frame=1" "$shot"; then
  "$compare" "$shot" "$source_dir/docs/example-hello.png" "$tolerance" || status=1
else
  status=1
fi
exit $status
