#!/usr/bin/env bash
# The fuzz stage: each fuzz target of a folder (<folder>/*_fuzz) for a bounded time, at most
# <slots> at once, each with its seeds from testdata/fuzz/<name>. Fails when a target
# crashes, reports an error, or runs past its time (a hang the target's own per-input limit
# did not end).
#   scripts/fuzz_stage.sh <folder> <slots>
# FUZZ_SECONDS (10) is each target's time, the GCO file reader's three times that;
# FUZZ_INPUT_TIMEOUT (30) the limit of one input.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bin=$1
slots=$2
fuzz_seconds=${FUZZ_SECONDS:-10}
input_timeout=${FUZZ_INPUT_TIMEOUT:-30}
shopt -s nullglob
targets=("$bin"/*_fuzz)
# The targets run at most one a core, each for its whole time on a core of its own, so an
# input's time against the per-input limit is its own and not the machine's load. The
# longest runs first; each target's lines (printed in name order) give its time and the
# slowest input it met (libFuzzer names inputs of a second or more).
logs=$(mktemp -d)
run_target() {
  local t=$1 name secs corpus seeds status slowest start
  name=$(basename "$t" _fuzz)
  secs=$fuzz_seconds
  [ "$name" = gco_reader ] && secs=$((fuzz_seconds * 3))
  corpus=$(mktemp -d)
  seeds="$root/testdata/fuzz/$name"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  start=$(date +%s)
  # A fatal-signal handler of ours (the kernel session installs one) must not hide a
  # crash from the sanitizer. The tests keep the handler: some of them test it. The limit
  # per input is for hangs: the longest bounded work of one entity (the REZUR writer
  # turning a 2D B-spline into a string of the most chords a record counts) takes about
  # 11 s under the sanitizers. A target still running well past its time and one input's
  # limit hangs where that limit cannot reach: it is ended, and fails.
  (cd "$corpus" && ASAN_OPTIONS=allow_user_segv_handler=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     timeout --kill-after=5 $((secs + 2 * input_timeout + 5)) \
     "$(cd "$root" && realpath "$t")" -max_total_time="$secs" -timeout="$input_timeout" -rss_limit_mb=2048 \
     -report_slow_units=1 -print_final_stats=0 "$corpus" > "$logs/$name.out" 2>&1)
  status=$?
  slowest=$(grep -o 'Slowest unit: [0-9]* s' "$logs/$name.out" | tail -n 1 | grep -o '[0-9][0-9]*')
  slowest=${slowest:+$slowest s}
  {
    echo "-- $name (${secs}s, ran $(( $(date +%s) - start ))s; slowest input ${slowest:-under 1 s})"
    if [ "$status" -eq 0 ]; then grep -E '^Done [0-9]+ runs' "$logs/$name.out" | tail -n 1
    elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      tail -n 60 "$logs/$name.out"
      echo "$name: still running after $((secs + 2 * input_timeout + 5))s - ended"
    else tail -n 60 "$logs/$name.out"; fi
  } > "$logs/$name.log"
  rm -rf "$corpus" "$logs/$name.out"
  [ "$status" -eq 0 ] || touch "$logs/$name.failed"
}
ordered=()
for t in "${targets[@]}"; do [ "$(basename "$t" _fuzz)" = gco_reader ] && ordered=("$t" "${ordered[@]}") || ordered+=("$t"); done
running=0
for t in "${ordered[@]}"; do
  if [ "$running" -ge "$slots" ]; then wait -n; running=$((running - 1)); fi
  run_target "$t" &
  running=$((running + 1))
done
wait
failed=0
for t in "${targets[@]}"; do
  name=$(basename "$t" _fuzz)
  cat "$logs/$name.log"
  [ -e "$logs/$name.failed" ] && failed=1
done
rm -rf "$logs"
if [ "$failed" -ne 0 ]; then
  echo "fuzz: a target found a crash"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran without a crash ($(date +%T))"
