#!/usr/bin/env bash
# Builds the module and packs the release zip, build/win/release/VoVavizo-<version>.zip, in the
# layout of an NSIS folder (Plugins/x86-unicode, Include, Examples/VoVavizo, Docs/VoVavizo).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset win >/dev/null
cmake --build --preset win --target VoVavizo >/dev/null
exec python3 tools/release.py "$@"
