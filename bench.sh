#!/usr/bin/env bash
# Builds with optimisation into build-release/ and runs every benchmark.
# Each benchmark ends with "ratio NAME: VALUE" lines.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh bench
scripts/configure.sh build-release -DCMAKE_BUILD_TYPE=Release
cmake --build build-release -j"$(nproc)" --target benchmarks
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
for bench in $(find build-release/bench -type f -name 'bench_*' -perm -u+x | sort); do
    echo "== $(basename "$bench")"
    "$bench" || status=1
done
exit $status
