#!/usr/bin/env bash
# Builds the module and runs the benchmarks in bench/ (ratios measured side by side in one run).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset win >/dev/null
cmake --build --preset win
exec python3 bench/run_bench.py "$@"
