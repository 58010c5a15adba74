#!/usr/bin/env bash
# Configures a build folder, quietly when all is well:
#   scripts/configure.sh DIR [CMAKE ARGS...]
# The whole output is shown when the step fails, and when it warns (a warning
# says which part of the build is left out and why); it stays in DIR/configure.log.
#
# An optimised build (Release, RelWithDebInfo, MinSizeRel) gets the hardening
# flags a Debian package build gets, from dpkg-buildflags with hardening=+all,
# so that ./run.sh, ./test.sh and ./bench.sh run the program as the package
# ships it; the build type keeps choosing the optimisation and debugging
# information, and file paths are left as they are. The sanitizer and fuzzing
# builds go without: their own checks and the fortified calls get in each
# other's way. CXXFLAGS, CPPFLAGS and LDFLAGS from the environment come after.
set -euo pipefail
dir=${1:?usage: scripts/configure.sh DIR [CMAKE ARGS...]}
shift
mkdir -p "$dir"
log="$dir/configure.log"

hardened=no
for arg in "$@"; do
    case "$arg" in
        -DCMAKE_BUILD_TYPE=Release | -DCMAKE_BUILD_TYPE=RelWithDebInfo | -DCMAKE_BUILD_TYPE=MinSizeRel)
            [[ $hardened == never ]] || hardened=yes ;;
        -DGRAYSIDE_SANITIZE=ON | -DGRAYSIDE_FUZZ=ON) hardened=never ;;
    esac
done
flags=()
if [[ $hardened == yes ]]; then
    buildflag() {
        DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-all" DEB_CXXFLAGS_MAINT_STRIP="-g -O2" \
            dpkg-buildflags --get "$1"
    }
    flags=(-DCMAKE_CXX_FLAGS="$(buildflag CXXFLAGS) $(buildflag CPPFLAGS) ${CXXFLAGS:-} ${CPPFLAGS:-}"
           -DGRAYSIDE_CPPFLAGS=
           -DCMAKE_EXE_LINKER_FLAGS="$(buildflag LDFLAGS) ${LDFLAGS:-}")
fi

if ! cmake -S "$(dirname "$0")/.." -B "$dir" "${flags[@]}" "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "configuring $dir failed; the output above is also in $log" >&2
    exit 1
fi
if grep -q "CMake Warning" "$log"; then
    cat "$log"
fi
