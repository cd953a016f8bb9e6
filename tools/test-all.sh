#!/usr/bin/env bash
# Builds everything and runs every test layer: host (ASan+UBSan), fuzz smoke, win (in-process
# under Wine), nsis (real installers under Wine and Xvfb). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh

FUZZ_SECONDS=${FUZZ_SECONDS:-8}
status=0
# Each step's heading also gives the time the step before it took.
step_start=$SECONDS
step() {
  [ -n "${step_name:-}" ] && printf '(%s: %d s)\n' "$step_name" $((SECONDS - step_start))
  step_name=$1; step_start=$SECONDS
  printf '\n=== %s\n' "$*"
}

step "host tests"
cmake --preset host >/dev/null
cmake --build --preset host
ctest --preset host || status=1

step "fuzz smoke (${FUZZ_SECONDS} s per target)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  # The hand-written seeds and the corpus the long mode (tools/fuzz-long.sh) keeps in the tree.
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  if "$fuzzer" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 "$corpus" "${seeds[@]}" \
       >"build/fuzz/$name.log" 2>&1; then
    echo "ok   $name"
  else
    echo "FAIL $name (see build/fuzz/$name.log)"; tail -30 "build/fuzz/$name.log"; status=1
  fi
done

step "harness tests (the Wine prefix is checked before it is used)"
python3 tests/harness/test_wineharness.py || status=1

step "win tests (under Wine)"
cmake --preset win >/dev/null
cmake --build --preset win
python3 tools/wineharness.py session -- ctest --preset win || status=1

step "nsis tests (real installers under Wine)"
python3 tests/nsis/run_tests.py || status=1

step "result"
if [ $status -eq 0 ]; then echo "all test layers passed"; else echo "some tests FAILED"; fi
exit $status
