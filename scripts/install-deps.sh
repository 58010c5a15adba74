#!/usr/bin/env bash
# Installs the Debian packages Grayside needs that are not there yet.
# Quiet and quick when everything is installed already; otherwise apt-get
# shows each download and each package set up.
#   install-deps.sh build   compiler, CMake, Qt 6 Widgets, libxcb and its XKB part, and for
#                           the tests GoogleTest and desktop-file-utils (the desktop entry's check)
#   install-deps.sh run     what builds the program alone (no GoogleTest), the fonts the
#                           window uses and Qt's Wayland plugin
#   install-deps.sh bench   build + the fonts + Xvfb (the start-up benchmark)
#   install-deps.sh test    bench + xdotool, ImageMagick, the AT-SPI bus and its Python
#                           bindings, xset, AppStream's validator, clang and its fuzzer runtime,
#                           man (the manual page's check), hardening-check (devscripts), a
#                           headless Wayland desktop (sway, wtype, grim, Qt's Wayland plugin),
#                           strace (the check that the program writes no file) + cross
#   install-deps.sh cross   the cross compilers for arm64 and s390x, qemu-user-static and
#                           GoogleTest's sources (scripts/cross-check.sh)
#   install-deps.sh package what builds the program + what makes the Debian package
#                           (dpkg-shlibdeps, AppStream)
#   install-deps.sh package-check
#                           package + what checks it (lintian, hardening-check, debootstrap)
set -euo pipefail

program_pkgs=(g++ make cmake pkg-config qt6-base-dev libgl-dev libxcb1-dev libxcb-xkb-dev)
build_pkgs=("${program_pkgs[@]}" googletest libgtest-dev desktop-file-utils)
# FreeSans for the window, WenQuanYi Micro Hei for the Chinese messages,
# DejaVu Sans as the machine's sans-serif face (the window's fallback).
font_pkgs=(fonts-freefont-ttf fonts-wqy-microhei fonts-dejavu-core)
run_pkgs=("${program_pkgs[@]}" "${font_pkgs[@]}" qt6-wayland)
bench_pkgs=("${build_pkgs[@]}" "${font_pkgs[@]}" xvfb xauth)
cross_pkgs=(make cmake googletest qemu-user-static g++-aarch64-linux-gnu g++-s390x-linux-gnu)
test_pkgs=("${bench_pkgs[@]}" "${cross_pkgs[@]}" xdotool x11-utils x11-xserver-utils imagemagick appstream
           dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 libx11-6
           clang libclang-rt-14-dev man-db devscripts sway wtype grim qt6-wayland strace)
package_pkgs=("${program_pkgs[@]}" dpkg-dev file appstream)
package_check_pkgs=("${package_pkgs[@]}" lintian devscripts debootstrap)

case "${1:-test}" in
    build) wanted=("${build_pkgs[@]}") ;;
    run) wanted=("${run_pkgs[@]}") ;;
    bench) wanted=("${bench_pkgs[@]}") ;;
    test) wanted=("${test_pkgs[@]}") ;;
    cross) wanted=("${cross_pkgs[@]}") ;;
    package) wanted=("${package_pkgs[@]}") ;;
    package-check) wanted=("${package_check_pkgs[@]}") ;;
    *) echo "usage: $0 [build|run|bench|test|cross|package|package-check]" >&2; exit 2 ;;
esac

# The sets overlap (the cross set names make, cmake and googletest too): each package once.
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | awk '!seen[$0]++')

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
fi
apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
echo "== install-deps.sh: ${#missing[@]} Debian packages missing: ${missing[*]}"
echo "== apt-get update (the package lists)"
"${apt[@]}" update -q
echo "== apt-get install (with what they depend on; apt says how much it downloads)"
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
echo "== install-deps.sh: done"
