#!/usr/bin/env bash
# Proves that a brand-new Debian 12 machine passes the tests: makes a fresh
# minbase root, clones the repository's committed HEAD into it, runs
# `CI=true ./test.sh` there as root, prints the summary lines and the wall
# time, and removes the root again.
#   scripts/new-machine-check.sh [REPO]     REPO: a path or URL git can clone;
#                                           this script's own repository by default
# With CORES=N the tests run on the first N processors only (taskset), as on a
# CI machine with N cores.
# Needs root (or sudo), some 3 GB in $TMPDIR (or /var/tmp) and Debian's archive.
# Keeps the whole log in $TMPDIR/grayside-new-machine.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=${1:-$(git -C "$here" rev-parse --show-toplevel)}
[[ -d "$repo" ]] && repo=$(cd "$repo" && pwd)
commit=$(git -C "$repo" rev-parse HEAD 2>/dev/null || echo "(remote)")

base=${TMPDIR:-/var/tmp}
root=$(mktemp -d "$base/grayside-new-machine.XXXXXX")
rmdir "$root"  # debian-root.sh makes it
log="$base/grayside-new-machine.log"
trap '"$here/debian-root.sh" remove "$root"' EXIT

start=$(date +%s)
echo "== new Debian 12 root in $root (log: $log)"
"$here/debian-root.sh" create "$root" >"$log" 2>&1 || { tail -n 30 "$log" >&2; exit 1; }
echo "== clean clone of $repo at $commit"
git clone --quiet --no-local "$repo" "$root/root/grayside"
setup=$(($(date +%s) - start))

echo "== CI=true ./test.sh in the new root, as root"
status=0
test_start=$(date +%s)
# `times` gives the CPU time of everything test.sh ran (user and system).
pin=()
[[ -n "${CORES:-}" ]] && pin=(taskset -c "0-$((CORES - 1))")
CI=true "${pin[@]}" "$here/debian-root.sh" run "$root" /bin/bash -c \
    'cd /root/grayside && ./test.sh; status=$?; times >/tmp/cpu-times
     echo "== CPU time of ./test.sh (user, system): $(tail -n 1 /tmp/cpu-times)"; exit $status' \
    >>"$log" 2>&1 || status=$?
end=$(date +%s)

echo "== summary"
grep -E '^== |tests passed|tests failed|The following tests|\(Skipped\)|\(Failed\)|Not Run|^stat::number_of_executed_units|DONE|All tests passed|FAILED|configuring .* failed|^E: |error:' \
    "$log" | grep -vE '^\[ *[0-9]+%\]' || true
echo "exit status of ./test.sh: $status"
echo "wall time: root and clone $((setup / 60)) min $((setup % 60)) s," \
    "./test.sh $(((end - test_start) / 60)) min $(((end - test_start) % 60)) s," \
    "in all $(((end - start) / 60)) min $(((end - start) % 60)) s on ${CORES:-$(nproc)} cores"
exit $status
