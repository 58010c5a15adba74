#!/usr/bin/env bash
# Installs the Debian package into a brand-new Debian 12 root, as a user would
# (apt-get install ./grayside_*.deb, dependencies from the archive), starts the
# installed /usr/bin/grayside there under Xvfb and checks that its window
# appears, named "Form1" with the task-bar label "grayside".
#   scripts/package-check.sh [PACKAGE.deb]   default: ./package.sh builds one
# Needs root (or sudo) and Debian's archive; takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -ge 1 ]]; then
    deb=$(realpath "$1")
else
    deb=$(realpath "$(./package.sh | tail -n 1)")
fi
[[ -f "$deb" ]] || { echo "package-check: no package $deb" >&2; exit 1; }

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
# The X server and the tools that look at it are the check's, not the package's.
scripts/debian-root.sh run "$root" sh -c "
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb x11-utils >/dev/null"

echo "== /usr/bin/grayside under Xvfb"
scripts/debian-root.sh run "$root" sh -ec '
    dpkg -L grayside | grep -qx /usr/share/metainfo/org.grayside.grayside.metainfo.xml
    test -f /usr/share/icons/hicolor/32x32/apps/grayside.png
    test -f /usr/share/applications/grayside.desktop
    Xvfb :7 -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
    xvfb=$!
    export DISPLAY=:7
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
echo "package check passed: the installed program shows its window"
