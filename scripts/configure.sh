#!/usr/bin/env bash
# Configures a build folder, quietly when all is well:
#   scripts/configure.sh DIR [CMAKE ARGS...]
# The whole output is shown when the step fails, and when it warns (a warning
# says which part of the build is left out and why); it stays in DIR/configure.log.
set -euo pipefail
dir=${1:?usage: scripts/configure.sh DIR [CMAKE ARGS...]}
shift
mkdir -p "$dir"
log="$dir/configure.log"
if ! cmake -S "$(dirname "$0")/.." -B "$dir" "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "configuring $dir failed; the output above is also in $log" >&2
    exit 1
fi
if grep -q "CMake Warning" "$log"; then
    cat "$log"
fi
