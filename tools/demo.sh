#!/usr/bin/env bash
# Builds the module and the demo setup program in examples/, runs it under Wine and shows what
# it did.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset win >/dev/null
cmake --build --preset win
exec python3 examples/run_demo.py "$@"
