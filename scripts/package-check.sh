#!/usr/bin/env bash
# Checks the Debian package as Debian would and as a user meets it: lintian
# (pedantic) finds no error and no warning; installed into a brand-new Debian 12
# root, as a user would (apt-get install ./grayside_*.deb, dependencies and
# recommendations from the archive), it brings its manual page, copyright and
# changelog, its binary passes hardening-check, and the installed
# /usr/bin/grayside shows its window "Form1", task-bar label "grayside", on an
# Xvfb display chosen free there.
#   scripts/package-check.sh [PACKAGE.deb]   default: ./package.sh builds one
# Needs root (or sudo) and Debian's archive; takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package-check

if [[ $# -ge 1 ]]; then
    deb=$(realpath "$1")
else
    deb=$(realpath "$(./package.sh | tail -n 1)")
fi
[[ -f "$deb" ]] || { echo "package-check: no package $deb" >&2; exit 1; }

echo "== lintian --pedantic $(basename "$deb")"
# I: lines are shown and allowed; an E: or a W: fails the check.
lintian_output=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[[ -z "$lintian_output" ]] || printf '%s\n' "$lintian_output"
if grep -q '^[EW]: ' <<<"$lintian_output"; then
    echo "package-check: lintian found errors or warnings" >&2
    exit 1
fi

root=$(mktemp -d /tmp/grayside-package-root-XXXXXX)
rmdir "$root"  # debian-root.sh makes it
trap 'scripts/debian-root.sh remove "$root"' EXIT
scripts/debian-root.sh create "$root" >"$root.log" 2>&1 || { cat "$root.log" >&2; exit 1; }
rm -f "$root.log"
cp "$deb" "$root/tmp/"

echo "== apt-get install ./$(basename "$deb") in a brand-new Debian 12 root"
scripts/debian-root.sh run "$root" sh -c "
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && cd /tmp && apt-get install -y -qq ./$(basename "$deb") >/dev/null" || exit 1
scripts/debian-root.sh run "$root" sh -ec '
    for path in /usr/share/man/man1/grayside.1.gz /usr/share/doc/grayside/copyright \
                /usr/share/doc/grayside/changelog.gz \
                /usr/share/metainfo/org.grayside.grayside.metainfo.xml; do
        dpkg -L grayside | grep -qx "$path" || { echo "not in the package: $path" >&2; exit 1; }
    done
    # Recommended, so that a Wayland session runs it natively.
    dpkg-query -W -f="\${Status}\n" qt6-wayland | grep -q "ok installed" ||
        { echo "qt6-wayland was not installed with it" >&2; exit 1; }' || exit 1

echo "== hardening-check /usr/bin/grayside (as installed)"
program="$root/usr/bin/grayside"
hardening-check "$program" | sed "s|$root||" || true
# Two of its lines cannot say yes for this program, whatever the flags: it
# finds fortification by the checked calls it sees, and every copy of ours
# goes to heap memory whose size is known only at run time (the build's own
# test shows the flag at work on a probe); and it finds control-flow
# protection by the IBT/SHSTK note, which the linker leaves out of every
# program because Debian 12's C start files (Scrt1.o, crti.o) lack it, so the
# landing pads the compiler put in are counted instead.
hardening-check --quiet --nofortify --nocfprotection "$program" ||
    { echo "package-check: hardening-check failed" >&2; exit 1; }
if [[ "$(dpkg-deb -f "$deb" Architecture)" == amd64 ]]; then
    pads=$(objdump -d --no-show-raw-insn "$program" | grep -c endbr64 || true)
    echo " Control flow protection: $pads endbr64 landing pads"
    [[ $pads -ge 100 ]] || { echo "package-check: built without -fcf-protection" >&2; exit 1; }
fi

# The X server and the tools that look at it are the check's, not the package's.
scripts/debian-root.sh run "$root" sh -c "
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb x11-utils >/dev/null"

echo "== /usr/bin/grayside under Xvfb"
scripts/debian-root.sh run "$root" sh -ec '
    test -f /usr/share/icons/hicolor/32x32/apps/grayside.png
    test -f /usr/share/applications/grayside.desktop
    # The root shares the host'"'"'s abstract X sockets: the server takes the first
    # display free of both and says which on the descriptor it is given.
    rm -f /tmp/display
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>/tmp/display >/tmp/xvfb.log 2>&1 &
    xvfb=$!
    for i in $(seq 100); do [ -s /tmp/display ] && break; sleep 0.1; done
    [ -s /tmp/display ] || { echo "Xvfb did not start:" >&2; cat /tmp/xvfb.log >&2; exit 1; }
    export DISPLAY=:$(cat /tmp/display)
    echo "Xvfb on $DISPLAY"
    for i in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    mkdir -p /tmp/run && cd /tmp/run
    XDG_RUNTIME_DIR=/tmp/run /usr/bin/grayside >/tmp/grayside.log 2>&1 &
    program=$!
    window=
    for i in $(seq 200); do
        window=$(xwininfo -root -children | awk "/\"Form1\"/ { print \$1; exit }")
        [ -n "$window" ] && xwininfo -id "$window" | grep -q "Map State: IsViewable" && break
        window=
        sleep 0.1
    done
    status=0
    if [ -z "$window" ]; then
        echo "no window \"Form1\" appeared; the program said:" >&2
        cat /tmp/grayside.log >&2
        status=1
    else
        xwininfo -id "$window" | grep -E "Width|Height"
        xprop -id "$window" WM_ICON_NAME WM_CLASS
        xprop -id "$window" WM_ICON_NAME | grep -q "\"grayside\"" || status=1
    fi
    kill $program $xvfb 2>/dev/null || true
    wait $program 2>/dev/null || true
    exit $status'
echo "package check passed: lintian clean, hardened, the installed program shows its window"
