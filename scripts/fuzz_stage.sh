#!/usr/bin/env bash
# The fuzz stage: runs each fuzz target given (a path) for a bounded time and fails when any
# of them crashes or meets an input that runs past the per-input limit. FUZZ_SECONDS is the
# time per target (the GCO file reader three times that), FUZZ_INPUT_TIMEOUT the limit per
# input in seconds, FUZZ_JOBS the targets run at once (one a core).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_seconds=${FUZZ_SECONDS:-10}
input_timeout=${FUZZ_INPUT_TIMEOUT:-30}
slots=${FUZZ_JOBS:-$(nproc)}
targets=()
for t in "$@"; do targets+=("$(cd "$(dirname "$t")" && pwd)/$(basename "$t")"); done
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
  # crash from the sanitizer. The tests keep the handler: some of them test it. A target
  # still running well past its time and one input's limit hangs where that limit cannot
  # reach: it is ended, and fails.
  (cd "$corpus" && ASAN_OPTIONS=allow_user_segv_handler=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     timeout --kill-after=5 $((secs + 2 * input_timeout + 5)) \
     "$t" -max_total_time="$secs" -timeout="$input_timeout" \
     -rss_limit_mb=2048 -report_slow_units=1 -print_final_stats=0 "$corpus" > "$logs/$name.out" 2>&1)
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
