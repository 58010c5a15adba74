#!/usr/bin/env bash
# Builds Grayside into build/ and starts it in build/run/, beside the sample
# picture a07.BMP that the build writes there: press CHANGE to see it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run.sh: Grayside is a window program and needs an X display, but there is none" >&2
    echo "(DISPLAY is not set). Run it from a desktop session, or under a virtual X server:" >&2
    echo "    xvfb-run ./run.sh        (xvfb-run comes with the Debian package xvfb)" >&2
    exit 1
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target grayside sample_picture

cd build/run
echo "Starting Grayside in $PWD; press CHANGE (or Enter) to show a07.BMP in colour and in gray."
exec ../app/grayside
