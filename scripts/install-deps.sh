#!/usr/bin/env bash
# Installs every Debian package Kelvara needs to build, test and run.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang clang-format
  # engine
  nlohmann-json3-dev libicu-dev libssl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # a standard probe to read the snow-card videos back (the tests skip it when missing)
  ffmpeg
  # application
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6svg6-dev libgl-dev libegl-dev
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-xfixes0-dev libxcb-randr0-dev libxcb-shm0-dev
  libxcb-xinput-dev libxcb-dpms0-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev libheif-dev
  libglib2.0-dev gsettings-desktop-schemas
  # the desktop-picture schemas of Cinnamon and MATE, for the tests of their backends
  cinnamon-desktop-data mate-desktop-common
  # a desktop to run on and to test against
  xvfb xserver-xorg-core xserver-xorg-video-dummy openbox xcompmgr x11-utils x11-xserver-utils xdotool wmctrl xterm trayer
  imagemagick dbus dbus-x11 libgl1-mesa-dri mesa-utils fonts-dejavu-core
  # the other window managers the overlay is tested on, with their panels (Xfce, KDE Plasma, GNOME on X11)
  xfwm4 xfce4-panel kwin-x11 mutter tint2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Unpacks an npm package in a scratch folder and runs the given install function there; a failure
# says what falls back instead and is not fatal.
from_npm() {
  local spec=$1 fallback=$2 install=$3
  command -v npm >/dev/null 2>&1 || return 0
  # set -e does not hold on the left of ||, so each step is chained by hand.
  (
    work=$(mktemp -d) || exit 1
    trap 'rm -rf "$work"' EXIT
    cd "$work" &&
      tarball=$(npm pack --silent "$spec" | tail -n 1) && [ -n "$tarball" ] &&
      tar xzf "$tarball" &&
      "$install"
  ) || echo "$spec could not be installed; $fallback" >&2
}

# The caption font Kalam (SIL Open Font License) is no Debian package: it comes from the npm registry.
kalam_dir=/usr/local/share/fonts/kalam
install_kalam() {
  "${sudo_cmd[@]}" mkdir -p "$kalam_dir" &&
    "${sudo_cmd[@]}" cp package/files/kalam-latin-400-normal.woff "$kalam_dir/Kalam-Regular.woff" &&
    "${sudo_cmd[@]}" cp package/files/kalam-latin-700-normal.woff "$kalam_dir/Kalam-Bold.woff" &&
    "${sudo_cmd[@]}" cp package/LICENSE "$kalam_dir/OFL.txt" || return 1
  command -v fc-cache >/dev/null 2>&1 && "${sudo_cmd[@]}" fc-cache -f "$kalam_dir" >/dev/null || true
}
[ -f "$kalam_dir/Kalam-Bold.woff" ] ||
  from_npm @fontsource/kalam@5 "captions will use the default font" install_kalam

# The symbols the windows draw are the Tabler icons (MIT), also from the npm registry.
tabler_dir=/usr/local/share/tabler-icons
install_tabler() {
  "${sudo_cmd[@]}" mkdir -p "$tabler_dir" &&
    "${sudo_cmd[@]}" rm -rf "$tabler_dir/outline" "$tabler_dir/filled" &&
    "${sudo_cmd[@]}" cp -r package/icons/outline package/icons/filled "$tabler_dir/" &&
    "${sudo_cmd[@]}" cp package/LICENSE "$tabler_dir/LICENSE"
}
[ -f "$tabler_dir/outline/snowflake.svg" ] ||
  from_npm @tabler/icons@3 "symbols will be drawn as plain circles" install_tabler
