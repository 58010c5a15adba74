#!/usr/bin/env bash
# Installs the Debian packages Grayside needs that are not there yet.
# Quiet and quick when everything is installed already; otherwise apt-get
# shows each download and each package set up.
#   install-deps.sh build   what builds the program and its unit tests: debian/control's
#                           Build-Depends, with the compiler and dpkg-dev
#   install-deps.sh run     what builds the program alone (Build-Depends without the
#                           tests'), and what the package depends on and recommends:
#                           the fonts the window uses, Qt's X11 and Wayland plugins
#   install-deps.sh bench   build + the fonts + Xvfb (the start-up benchmark)
#   install-deps.sh test    bench + what the tests drive the program with: xdotool,
#                           the AT-SPI bus and its Python bindings, xset,
#                           clang and its fuzzer runtime, a headless Wayland desktop
#                           (sway, wtype, grim), strace (the check that the program
#                           writes no file) + cross
#   install-deps.sh cross   the cross compilers for arm64 and s390x, qemu-user-static and
#                           GoogleTest's sources (scripts/cross-check.sh)
#   install-deps.sh package debian/control's Build-Depends, installed by apt-get build-dep,
#                           for dpkg-buildpackage (./package.sh)
#   install-deps.sh package-check
#                           package + what checks it (lintian, autopkgtest, diffoscope,
#                           hardening-check, debootstrap)
# The program's own list lives in debian/control alone; the lists here are
# what the scripts and tests use besides.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
control=$top/debian/control

# The package names of FIELD in debian/control: the source's, or binary
# PACKAGE's. Versions and architectures are dropped, substitutions left out;
# a name for the tests only (<!nocheck>) comes out as "NAME nocheck".
control_names() {
    awk -v field="$1" -v package="${2:-}" '
        /^$/ { stanza++; binary = 0; next }
        /^Package:/ { binary = ($2 == package) }
        /^[^ \t]/ { inside = 0 }
        /^[^ \t]/ && tolower($0) ~ "^" tolower(field) ":" {
            inside = (package == "" && stanza == 0) || binary
            sub(/^[^:]*:/, "")
        }
        inside { text = text "," $0 }
        END {
            n = split(text, items, ",")
            for (i = 1; i <= n; i++) {
                item = items[i]
                if (item ~ /\$\{/) continue
                test_only = item ~ /<!nocheck>/
                gsub(/\([^)]*\)|\[[^]]*\]|<[^>]*>|[ \t]/, "", item)
                if (item == "") continue
                if (item == "debhelper-compat") item = "debhelper"
                print item (test_only ? " nocheck" : "")
            }
        }' "$control"
}
mapfile -t build_depends < <(control_names Build-Depends | cut -d' ' -f1)
# debhelper makes the package; the program alone is built without it.
mapfile -t program_depends < <(control_names Build-Depends | awk 'NF == 1 && $1 != "debhelper"')
mapfile -t package_depends < <(control_names Depends grayside; control_names Recommends grayside)

# What every Debian build has (build-essential), which debian/control does not name.
essential_pkgs=(g++ make dpkg-dev)
build_pkgs=("${essential_pkgs[@]}" "${build_depends[@]}")
# DejaVu Sans is the machine's sans-serif face, the window's fallback.
run_pkgs=("${essential_pkgs[@]}" "${program_depends[@]}" "${package_depends[@]}" fonts-dejavu-core)
bench_pkgs=("${build_pkgs[@]}" "${package_depends[@]}" fonts-dejavu-core xvfb xauth)
cross_pkgs=(make cmake googletest qemu-user-static g++-aarch64-linux-gnu g++-s390x-linux-gnu)
test_pkgs=("${bench_pkgs[@]}" "${cross_pkgs[@]}" xdotool x11-utils x11-xserver-utils
           dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 libx11-6
           clang libclang-rt-14-dev sway wtype grim qt6-wayland strace)
package_pkgs=("${build_pkgs[@]}")
package_check_pkgs=("${package_pkgs[@]}" lintian devscripts debootstrap autopkgtest diffoscope)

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

# The Build-Depends go in by apt-get build-dep, which reads debian/control
# itself; the rest by name.
build_dep=no
others=()
if [[ ${1:-} == package || ${1:-} == package-check ]]; then
    build_dep=yes
    for pkg in "${missing[@]}"; do
        [[ " ${package_pkgs[*]} " == *" $pkg "* ]] || others+=("$pkg")
    done
else
    others=("${missing[@]}")
fi
install_command=
[[ $build_dep == no ]] || install_command="apt-get build-dep --no-install-recommends $top/"
if [[ ${#others[@]} -gt 0 ]]; then
    install_command="${install_command:+$install_command && }apt-get install --no-install-recommends ${others[*]}"
fi
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    # Asked without a prompt: a user whom sudo does not let in gets the list
    # and the command, not a password prompt and a refusal.
    if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
        {
            echo "need root or sudo to install: ${missing[*]}"
            echo "An administrator installs them with:"
            echo "    $install_command"
        } >&2
        exit 1
    fi
    sudo_cmd=(sudo -n)
fi
apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
echo "== install-deps.sh: ${#missing[@]} Debian packages missing: ${missing[*]}"
echo "== apt-get update (the package lists)"
"${apt[@]}" update -q
if [[ $build_dep == yes ]]; then
    echo "== apt-get build-dep $top/ (debian/control's Build-Depends)"
    "${apt[@]}" build-dep -y -q --no-install-recommends "$top/"
fi
if [[ ${#others[@]} -gt 0 ]]; then
    echo "== apt-get install (with what they depend on; apt says how much it downloads)"
    "${apt[@]}" install -y -q --no-install-recommends "${others[@]}"
fi
echo "== install-deps.sh: done"
