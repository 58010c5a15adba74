#!/usr/bin/env bash
# Builds Grayside and starts it.
set -euo pipefail
cd "$(dirname "$0")"
echo "There is no window yet: the program is still being built." >&2
exit 1
