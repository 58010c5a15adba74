#!/usr/bin/env bash
# Checks the Debian packages as Debian would and as a user meets them:
#  1. ./package.sh builds the source and binary packages (dpkg-buildpackage,
#     the unit tests that need no display included);
#  2. lintian --pedantic on the .changes (source and binary) finds no error,
#     warning or pedantic tag;
#  3. a second build from a copy in another folder, with another umask, time
#     zone and locale, every file's time changed and some time later, gives
#     byte-identical .deb files (diffoscope shows a difference);
#  4. in a brand-new Debian 12 root (scripts/debian-root.sh) the .deb installs
#     with apt-get as a user would, with what it brings, hardening-check passes
#     on the installed binary, and the autopkgtest (debian/tests) runs there
#     against the installed program: under Xvfb, a press, both pictures.
#   scripts/package-check.sh
# Needs root (or sudo) and Debian's archive; takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package-check
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

echo "== ./package.sh (dpkg-buildpackage, source and binary)"
./package.sh >/dev/null
out=$PWD/build-package
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
changes=$out/grayside_${version}_${arch}.changes
deb=$out/grayside_${version}_${arch}.deb
debs=("$out"/grayside_"${version}"_"${arch}".deb "$out"/grayside-dbgsym_"${version}"_"${arch}".deb)

echo "== lintian --pedantic $(basename "$changes")"
# I: lines are shown and allowed; an E:, W: or P: fails the check. An
# override goes into debian/*.lintian-overrides with its reason beside it.
lintian_output=$(lintian --pedantic --display-info "$changes" 2>&1 | grep -v '^running with root privileges' || true)
[[ -z "$lintian_output" ]] || printf '%s\n' "$lintian_output"
if grep -q '^[EWP]: ' <<<"$lintian_output"; then
    echo "package-check: lintian found errors, warnings or pedantic tags" >&2
    exit 1
fi
echo "lintian: $(grep -c '^[A-Z]: ' <<<"$lintian_output" || true) tags"

echo "== a second build: another folder, umask 077, another time zone and locale, new file times"
second=$(mktemp -d /tmp/grayside-second-build-XXXXXX)
trap 'rm -rf "$second"' EXIT
copy=$second/deeper/folder/grayside
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -e "$file" ]] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$copy"
find "$copy" -exec touch -h -d "@$(($(date +%s) - 86400))" {} +
(cd "$copy" && umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 ./package.sh >/dev/null)
different=0
for first_deb in "${debs[@]}"; do
    second_deb=$copy/build-package/$(basename "$first_deb")
    if cmp -s "$first_deb" "$second_deb"; then
        echo " identical: $(basename "$first_deb") $(sha256sum <"$first_deb" | cut -c1-16)"
    else
        echo " DIFFERENT: $(basename "$first_deb")" >&2
        diffoscope "$first_deb" "$second_deb" >&2 || true
        different=1
    fi
done
[[ $different -eq 0 ]] || { echo "package-check: the two builds differ" >&2; exit 1; }

root=$(mktemp -d /tmp/grayside-package-root-XXXXXX)
rmdir "$root"  # debian-root.sh makes it
trap 'rm -rf "$second"; scripts/debian-root.sh remove "$root"' EXIT
echo "== a brand-new Debian 12 root in $root"
scripts/debian-root.sh create "$root" >"$root.log" 2>&1 || { cat "$root.log" >&2; exit 1; }
rm -f "$root.log"
"${sudo_cmd[@]}" mkdir -p "$root/tmp/package"
"${sudo_cmd[@]}" cp "$deb" "$out/grayside_${version}.dsc" "$out/grayside_${version}.tar.xz" "$root/tmp/package/"

echo "== apt-get install ./$(basename "$deb") there"
scripts/debian-root.sh run "$root" sh -c "
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && cd /tmp/package && apt-get install -y -qq ./$(basename "$deb") >/dev/null" || exit 1
scripts/debian-root.sh run "$root" sh -ec '
    for path in /usr/bin/grayside /usr/share/man/man1/grayside.1.gz /usr/share/doc/grayside/copyright \
                /usr/share/doc/grayside/changelog.gz /usr/share/doc/grayside/README.md.gz \
                /usr/share/applications/grayside.desktop \
                /usr/share/metainfo/org.grayside.grayside.metainfo.xml \
                /usr/share/icons/hicolor/32x32/apps/grayside.png /usr/share/icons/hicolor/48x48/apps/grayside.png \
                /usr/share/icons/hicolor/64x64/apps/grayside.png /usr/share/icons/hicolor/128x128/apps/grayside.png \
                /usr/share/icons/hicolor/256x256/apps/grayside.png \
                /usr/share/icons/hicolor/scalable/apps/grayside.svg; do
        dpkg -L grayside | grep -qx "$path" || { echo "not in the package: $path" >&2; exit 1; }
    done
    # Recommended, so that a Wayland session runs it natively.
    dpkg-query -W -f="\${Status}\n" qt6-wayland | grep -q "ok installed" ||
        { echo "qt6-wayland was not installed with it" >&2; exit 1; }' || exit 1

echo "== hardening-check /usr/bin/grayside (as installed)"
program="$root/usr/bin/grayside"
hardening-check "$program" | sed "s|$root||" || true
# The control-flow protection note is not asked for by bookworm's
# dpkg-buildflags, nor could it survive Debian 12's C start files, which lack
# it; every other line must say yes (stack clash protection is "unknown" for
# a program without large stack frames, which is not a failure).
hardening-check --quiet --nocfprotection "$program" ||
    { echo "package-check: hardening-check failed" >&2; exit 1; }

echo "== autopkgtest (debian/tests) in the root, against the installed package"
scripts/debian-root.sh run "$root" sh -ec '
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq --no-install-recommends autopkgtest >/dev/null
    cd /tmp/package
    autopkgtest --output-dir=/tmp/autopkgtest ./*.deb ./*.dsc -- null' || {
    echo "package-check: the autopkgtest failed" >&2
    exit 1
}
"${sudo_cmd[@]}" cat "$root/tmp/autopkgtest/summary"
echo "package check passed: lintian clean, two builds identical, hardened, the autopkgtest green"
