#!/usr/bin/env bash
# Long fuzzing of the core parsers: every libFuzzer target (or those named) for minutes, in
# parallel, then its corpus minimised into the tree.
#
#   tools/fuzz-long.sh [target ...]
#
#   FUZZ_LONG_SECONDS   time per target (default 600)
#   FUZZ_LONG_MIN_RUNS  a target that has not made this many executions by then goes on until
#                       it has (default 10000000; 0: time only)
#   FUZZ_LONG_JOBS      targets at once (default: cores less one)
#
# Each target starts from fuzz/corpus/<target> and fuzz/seeds/<target>; what it finds new is
# collected under build/fuzz/long/<target>/, and at the end the old corpus and the new units
# are merged (-merge=1) into a fresh, minimal fuzz/corpus/<target>. A crash, leak or timeout
# leaves its input in build/fuzz/long/<target>/ and makes the script exit non-zero; that
# target's corpus is then left as it was. Figures per target go to
# build/fuzz/long/summary.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${FUZZ_LONG_SECONDS:-600}
MIN_RUNS=${FUZZ_LONG_MIN_RUNS:-10000000}
JOBS=${FUZZ_LONG_JOBS:-$(( $(nproc) > 1 ? $(nproc) - 1 : 1 ))}
LONG=build/fuzz/long

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for fuzzer in build/fuzz/fuzz/fuzz_*; do [ -x "$fuzzer" ] && targets+=("$(basename "$fuzzer")"); done
fi

final_stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -1; }

# One target: timed rounds until both the time and the run count are reached, then the merge.
# Writes one summary line to $LONG/<target>/figures.
fuzz_one() {
  local name=$1 fuzzer=build/fuzz/fuzz/$1 dir=$LONG/$1
  rm -rf "$dir"
  mkdir -p "$dir/new" "$dir/merged" "fuzz/corpus/$name"
  local inputs=("fuzz/corpus/$name")
  [ -d "fuzz/seeds/$name" ] && inputs+=("fuzz/seeds/$name")
  local before runs=0 round=0 started status=0
  before=$(find "fuzz/corpus/$name" -type f | wc -l)
  started=$(date +%s)
  while :; do
    round=$((round + 1))
    local budget=(-max_total_time="$SECONDS_PER_TARGET")
    # After the timed round, a top-up round runs only for the executions still missing.
    [ $round -gt 1 ] && budget=(-runs=$((MIN_RUNS - runs)))
    # An input that takes 10 s is a finding too (libFuzzer's own default waits 20 minutes).
    if ! "$fuzzer" "${budget[@]}" -timeout=10 -print_final_stats=1 -artifact_prefix="$dir/" \
         "$dir/new" "${inputs[@]}" >"$dir/round$round.log" 2>&1; then
      status=1
    fi
    runs=$((runs + $(final_stat number_of_executed_units "$dir/round$round.log" || echo 0)))
    [ $status -ne 0 ] && break
    [ "$runs" -ge "$MIN_RUNS" ] && break
  done
  local elapsed=$(( $(date +%s) - started ))
  local after=$before finding="none"
  if [ $status -eq 0 ]; then
    "$fuzzer" -merge=1 "$dir/merged" "fuzz/corpus/$name" "$dir/new" >"$dir/merge.log" 2>&1
    rm -rf "fuzz/corpus/$name"
    mv "$dir/merged" "fuzz/corpus/$name"
    after=$(find "fuzz/corpus/$name" -type f | wc -l)
  else
    finding=$(ls "$dir" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' | head -1 || true)
    finding=${finding:-"exit status (see $dir/round$round.log)"}
  fi
  printf '%-22s %12d %7d %9d %7d %7d  %s\n' "$name" "$runs" "$elapsed" $((runs / (elapsed > 0 ? elapsed : 1))) \
    "$before" "$after" "$finding" >"$dir/figures"
  return $status
}

export -f fuzz_one final_stat
export SECONDS_PER_TARGET MIN_RUNS LONG
mkdir -p "$LONG"
echo "fuzzing ${#targets[@]} targets, $SECONDS_PER_TARGET s each (at least $MIN_RUNS executions), $JOBS at once"
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$JOBS" -I{} bash -c 'fuzz_one "$@"' _ {} || status=1

{
  printf '%-22s %12s %7s %9s %7s %7s  %s\n' target executions seconds "exec/s" "corpus" "merged" finding
  for name in "${targets[@]}"; do cat "$LONG/$name/figures"; done
} | tee "$LONG/summary.txt"
exit $status
