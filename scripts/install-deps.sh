#!/usr/bin/env bash
# Installs the Debian packages Grayside needs that are not there yet.
# Quiet and quick when everything is installed already.
#   install-deps.sh build   compiler, CMake, Qt, GoogleTest
#   install-deps.sh run     build + fonts the window uses
#   install-deps.sh test    run + test tools (Xvfb, xdotool, screenshots, desktop-file-utils, clang fuzzer)
#   install-deps.sh package build + what makes the Debian package (dpkg-shlibdeps, AppStream)
set -euo pipefail

build_pkgs=(g++ make cmake pkg-config qt6-base-dev libgl-dev libxcb1-dev libxcb-xkb-dev googletest libgtest-dev)
run_pkgs=("${build_pkgs[@]}" fonts-freefont-ttf fonts-wqy-microhei)
test_pkgs=("${run_pkgs[@]}" xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
           dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 libx11-6
           desktop-file-utils appstream clang libclang-rt-14-dev)
package_pkgs=("${build_pkgs[@]}" dpkg-dev file appstream)

case "${1:-test}" in
    build) wanted=("${build_pkgs[@]}") ;;
    run) wanted=("${run_pkgs[@]}") ;;
    test) wanted=("${test_pkgs[@]}") ;;
    package) wanted=("${package_pkgs[@]}") ;;
    *) echo "usage: $0 [build|run|test|package]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
