#!/usr/bin/env bash
# Installs what is missing, builds, and runs orvell on the bundled sample part.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$(nproc)" --target orvell
out=$(mktemp -d)
export QVC_TEMP_DIR="$out"
set +e
build/bin/orvell testdata/sample/bracket "$out/bracket.prt" "$@"
code=$?
set -e
echo
echo "orvell returned completion code $code"
echo "Run log: $out/qvcprogress05.log"
echo "----"
cat "$out/qvcprogress05.log"
