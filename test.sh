#!/usr/bin/env bash
# Builds Grayside and runs every test: a normal build, the same tests built with
# AddressSanitizer + UndefinedBehaviorSanitizer, and a short bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

jobs=$(nproc)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== build (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== build with sanitizers (build-asan/)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGRAYSIDE_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE no-sanitizer

if command -v clang++ >/dev/null; then
    echo "== fuzzing (build-fuzz/, ${GRAYSIDE_FUZZ_SECONDS:-30} s)"
    CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAYSIDE_FUZZ=ON \
        -DGRAYSIDE_WITH_QT=OFF >/dev/null
    cmake --build build-fuzz -j"$jobs" --target fuzz_targets
    fuzz/run.sh build-fuzz "${GRAYSIDE_FUZZ_SECONDS:-30}"
else
    echo "== fuzzing skipped: clang++ not found"
fi
echo "All tests passed."
