# Debian packages each command needs; sourced by the other scripts.
# ensure_packages GROUP... installs what is missing with apt-get.

declare -A SPRITEFONT_PACKAGES=(
  [build]="cmake make g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev libgl1-mesa-dri libegl-mesa0"
  [test]="googletest libgtest-dev xvfb xauth x11-utils libx11-dev libfreetype-dev libharfbuzz-dev fonts-texgyre fonts-dejavu-core unicode-data libstb-dev fonts-wqy-microhei fonts-noto-core fonts-hosny-amiri fonts-noto-cjk fonts-noto-color-emoji libharfbuzz-bin"
  [web]="emscripten chromium libstb-dev python3"
  [bench]="libbenchmark-dev libimgui-dev fonts-dejavu-core python3 libfreetype-dev libharfbuzz-dev libraqm-dev libsdl2-ttf-dev fonts-noto-core fonts-noto-cjk"
  [font]="libfreetype-dev libharfbuzz-dev fonts-texgyre"
  [fuzz]="clang-14 libclang-rt-14-dev libfreetype-dev"
)

ensure_packages() {
  local wanted=() missing=() group pkg
  for group in "$@"; do
    for pkg in ${SPRITEFONT_PACKAGES[$group]}; do wanted+=("$pkg"); done
  done
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
