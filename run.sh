#!/usr/bin/env bash
# Builds Grayside into build-run/ and starts it in build-run/run/, beside the
# sample picture a07.BMP that the build writes there: press CHANGE to see it.
# Close the window to quit.
set -euo pipefail
cd "$(dirname "$0")"

# Whether a server listens on the Unix socket at this path (a name starting
# with "@" is in the abstract namespace): the kernel's own table of listening
# sockets, so a file left behind by a server that has gone does not count.
listening() {
    awk -v path="$1" '$4 == "00010000" && $NF == path { found = 1 } END { exit !found }' /proc/net/unix
}

# Checked before anything is downloaded or built: the display the program
# would open must have a server behind it.
wayland_socket=
if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
    wayland_socket=$WAYLAND_DISPLAY
    [[ "$wayland_socket" == /* ]] || wayland_socket="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$wayland_socket"
fi
display_works() {
    if [[ -n "$wayland_socket" ]] && listening "$wayland_socket"; then
        return 0
    fi
    [[ "${DISPLAY:-}" =~ ^([^:]*):([0-9]+)(\.[0-9]+)?$ ]] || return 1
    local host=${BASH_REMATCH[1]} number=${BASH_REMATCH[2]}
    if [[ -z "$host" || "$host" == unix ]]; then
        listening "/tmp/.X11-unix/X$number" || listening "@/tmp/.X11-unix/X$number"
    else
        timeout 3 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
    fi
}
if ! display_works; then
    {
        echo "run.sh: Grayside is a window program and needs a display with a server behind it:"
        if [[ -n "$wayland_socket" ]]; then
            echo "    WAYLAND_DISPLAY=$WAYLAND_DISPLAY, but nothing listens on $wayland_socket"
        fi
        if [[ -n "${DISPLAY:-}" ]]; then
            echo "    DISPLAY=$DISPLAY, but no X server answers there"
        elif [[ -z "$wayland_socket" ]]; then
            echo "    neither DISPLAY nor WAYLAND_DISPLAY is set"
        fi
        echo "Run it in a desktop session (X11 or Wayland), or under a virtual X server:"
        echo "    xvfb-run -a ./run.sh        (Debian packages xvfb and xauth)"
    } >&2
    exit 1
fi

scripts/install-deps.sh run
echo "== building into build-run/"
scripts/configure.sh build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build-run -j"$(nproc)" --target grayside sample_picture

cd build-run/run
echo "Starting Grayside in $PWD; press CHANGE (or Enter) to show a07.BMP in colour and in gray."
echo "Close the window to quit."
exec ../app/grayside
