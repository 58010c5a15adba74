#!/usr/bin/env bash
# Builds Grayside into build/ and starts it in build/run/, beside the sample
# picture a07.BMP that the build writes there: press CHANGE to see it. Close
# the window to quit.
set -euo pipefail
cd "$(dirname "$0")"

# Checked before anything is downloaded or built.
if [[ -z "${DISPLAY:-}" ]]; then
    echo "run.sh: Grayside is an X11 window program and needs an X display, but there is none" >&2
    echo "(DISPLAY is not set). Run it from a desktop session, or under a virtual X server:" >&2
    echo "    xvfb-run ./run.sh        (xvfb-run comes with the Debian package xvfb)" >&2
    exit 1
fi

scripts/install-deps.sh run
echo "== building into build/"
scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target grayside sample_picture

cd build/run
echo "Starting Grayside in $PWD; press CHANGE (or Enter) to show a07.BMP in colour and in gray."
echo "Close the window to quit."
exec ../app/grayside
