#!/usr/bin/env bash
# Builds Grayside and runs every test: a normal build, the same tests built with
# AddressSanitizer + UndefinedBehaviorSanitizer, a short bounded fuzzing run, and
# the parts without Qt built for arm64 and s390x and tested under qemu.
# With CI=true (as CI runs it) warnings are errors and a part that cannot be
# built or run stops the script instead of leaving its tests out.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

jobs=$(nproc)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== build (build/)"
scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== build with sanitizers (build-asan/)"
scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DGRAYSIDE_SANITIZE=ON
cmake --build build-asan -j"$jobs"
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

if command -v clang++ >/dev/null; then
    echo "== fuzzing (build-fuzz/, ${GRAYSIDE_FUZZ_SECONDS:-30} s)"
    CXX=clang++ scripts/configure.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAYSIDE_FUZZ=ON \
        -DGRAYSIDE_WITH_QT=OFF
    cmake --build build-fuzz -j"$jobs" --target fuzz_targets
    fuzz/run.sh build-fuzz "${GRAYSIDE_FUZZ_SECONDS:-30}"
elif [[ "${CI:-}" == "true" ]]; then
    echo "test.sh: clang++ (Debian package clang) is missing, so the BMP decoder cannot be fuzzed" >&2
    exit 1
else
    echo "== fuzzing NOT run: clang++ (Debian package clang) is missing"
fi
echo "== other processors (build-cross-*/): arm64 and s390x under qemu"
scripts/cross-check.sh
echo "All tests passed."
