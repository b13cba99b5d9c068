#!/usr/bin/env bash
# The fuzz stage's verdict on fake targets (fake_target.cpp): a clean target passes, and a
# target that crashes or hangs fails the stage even beside a clean one, with its report in
# the stage's lines. Usage: fuzz_stage_test.sh <scripts/fuzz_stage.sh> <folder of the fakes>
set -uo pipefail
stage=$1
fakes=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failures=0

# Runs the stage on the targets given, a second each and two seconds per input, in a process
# group of its own: a stage that does not end (a hang it lets run) is killed whole after 40
# seconds and counts as a failed check. Sets `code` to the stage's exit status.
run_stage() {
  FUZZ_SECONDS=1 FUZZ_INPUT_TIMEOUT=2 FUZZ_JOBS=2 setsid bash "$stage" "$@" > "$out" 2>&1 &
  local pid=$! waited=0
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 400 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL -- "-$pid"
    { wait "$pid"; } 2>/dev/null
    code=timeout
  else
    wait "$pid"
    code=$?
  fi
}

# expect <case> <exit status> <text the stage's lines hold>...
expect() {
  local what=$1 want=$2 text before=$failures
  shift 2
  if [ "$code" != "$want" ]; then
    echo "FAIL $what: the stage gave $code, not $want"
    failures=$((failures + 1))
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" "$out"; then
      echo "FAIL $what: no line holds \"$text\""
      failures=$((failures + 1))
    fi
  done
  [ "$failures" -eq "$before" ] || cat "$out"
}

run_stage "$fakes/clean_fuzz"
expect "a clean target" 0 "-- clean (1s" "Done " "fuzz: 1 targets ran without a crash"

# The failing target first: the verdict is every target's, not the last one's.
run_stage "$fakes/crash_fuzz" "$fakes/clean_fuzz"
expect "a crashing target" 1 "-- crash (1s" "SUMMARY: AddressSanitizer: heap-buffer-overflow" "-- clean (1s" \
  "fuzz: a target found a crash"

run_stage "$fakes/hang_fuzz" "$fakes/clean_fuzz"
expect "a hanging target" 1 "-- hang (1s" "SUMMARY: libFuzzer: timeout" "-- clean (1s" \
  "fuzz: a target found a crash"

[ "$failures" -eq 0 ] && echo "the fuzz stage passes a clean target and fails a crashing and a hanging one"
exit $((failures != 0))
