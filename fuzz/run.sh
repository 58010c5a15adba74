#!/usr/bin/env bash
# Runs every libFuzzer binary of a fuzz build for a bounded time.
#   fuzz/run.sh BUILD_DIR [SECONDS]
# With GRAYSIDE_FUZZ_LIMITS=program the targets use the program's own memory
# budget instead of their small one, and any single allocation above it counts
# as a failure (each target sets libFuzzer's -malloc_limit_mb from it).
# fuzz_NAME starts from a copy of fuzz/corpus/NAME in a temporary folder, so the
# committed seeds stay as they are. A crash, leak or timeout makes it fail; the
# input that caused it is kept in BUILD_DIR/fuzz-artifacts/.
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
artifacts=$(cd "$artifacts" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

binaries=$(find "$build/fuzz" -type f -name 'fuzz_*' -perm -u+x 2>/dev/null | sort)
if [[ -z "$binaries" ]]; then
    echo "no fuzz binaries under $build/fuzz" >&2
    exit 1
fi

unit_timeout=10
if [[ "${GRAYSIDE_FUZZ_LIMITS:-}" == program ]]; then
    # A picture at the budget takes seconds under the sanitizers: hundreds of
    # megabytes to decode and convert.
    unit_timeout=60
fi

status=0
for binary in $binaries; do
    name=$(basename "$binary")
    name=${name#fuzz_}
    corpus="$work/$name"
    mkdir -p "$corpus"
    if [[ -d "$here/corpus/$name" ]]; then
        cp "$here/corpus/$name"/. "$corpus"/ -r
    fi
    log="$build/fuzz-$name.log"
    echo "-- fuzz_$name: ${seconds} s, log $log"
    # The outer timeout is a backstop: libFuzzer stops itself after max_total_time.
    if timeout --kill-after=10 $((seconds + 60)) "$binary" "$corpus" \
        -max_total_time="$seconds" -max_len=16384 -timeout="$unit_timeout" -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/$name-" -print_final_stats=1 >"$log" 2>&1; then
        grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$log" || true
    else
        status=1
        echo "fuzz_$name FAILED; the end of its log:" >&2
        tail -n 40 "$log" >&2
    fi
done
exit $status
