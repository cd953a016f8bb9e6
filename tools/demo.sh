#!/usr/bin/env bash
# Builds the module and the example setup program (examples/setup/vantrime_setup.nsi), runs it
# and its uninstaller under Wine from a temporary folder, and shows what they did.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset win >/dev/null
cmake --build --preset win
exec python3 tools/demo.py "$@"
