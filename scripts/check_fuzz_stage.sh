#!/usr/bin/env bash
# The fuzz stage's verdict, on fake targets: it passes a target that ends well, and fails
# one that crashes and one that hangs past every limit (within its bounded time).
set -euo pipefail
cd "$(dirname "$0")/.."
fakes=$(mktemp -d)
trap 'rm -rf "$fakes"' EXIT
mkdir "$fakes/good" "$fakes/crash" "$fakes/hang"
printf '#!/bin/sh\necho "Done 10 runs in 1 second(s)"\n' > "$fakes/good/good_fuzz"
printf '#!/bin/sh\necho "==1==ERROR: AddressSanitizer: SEGV on unknown address"\nexit 1\n' > "$fakes/crash/crash_fuzz"
printf '#!/bin/sh\nexec sleep 600\n' > "$fakes/hang/hang_fuzz"
cp "$fakes/good/good_fuzz" "$fakes/crash/"
cp "$fakes/good/good_fuzz" "$fakes/hang/"
chmod +x "$fakes"/*/*_fuzz
# Bounded here too, so that a stage that waits for a hung target without end fails the check.
stage() { FUZZ_SECONDS=1 FUZZ_INPUT_TIMEOUT=1 timeout 60 bash scripts/fuzz_stage.sh "$1" 2 > "$fakes/out" 2>&1; }
if ! stage "$fakes/good"; then
  cat "$fakes/out"
  echo "fuzz stage check: a target that ends well failed the stage"
  exit 1
fi
for kind in crash hang; do
  start=$(date +%s)
  if stage "$fakes/$kind"; then
    cat "$fakes/out"
    echo "fuzz stage check: the stage passed a target that does not end well ($kind)"
    exit 1
  fi
  if [ $(( $(date +%s) - start )) -gt 30 ]; then
    echo "fuzz stage check: the stage took $(( $(date +%s) - start ))s over a target that does not end ($kind)"
    exit 1
  fi
done
echo "fuzz stage check: a crashing and a hanging target fail the stage"
