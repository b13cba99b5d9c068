#!/usr/bin/env bash
# Builds with warnings as errors and runs every test: a plain g++ build of the libraries and
# programs (the main job run on the sample), every test under AddressSanitizer and
# UndefinedBehaviorSanitizer in a clang build, then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-10}

bash scripts/deps.sh
bash scripts/check_includes.sh

# CTest runs each test executable as shards of about this many tests a process (0: one
# process per test); the start-up of a large executable was most of the sanitizer run.
batch=${CAD_TEST_BATCH:-40}

echo "== plain build ($(date +%T))"
# The build users run: every library and program with warnings as errors. Its tests are the
# sanitizer build's (the same tests, compiled once); here the main job runs on the sample.
# No debug information, and lld links faster than the default linker.
cmake -S . -B build -G Ninja -DWERROR=ON -DCAD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld" >/dev/null
cmake --build build -j"$jobs"
sample=$(mktemp -d)
QVC_TEMP_DIR="$sample" build/bin/fennick testdata/sample/bracket "$sample/bracket.gco" >/dev/null || true
QVC_TEMP_DIR="$sample" build/bin/lumbra "$sample/bracket.gco" "$sample/bracket_back" >/dev/null || true
if [ ! -s "$sample/bracket.gco" ] || [ ! -s "$sample/bracket_back/_pd" ] ||
   ! grep -q "VWR file successfully created" "$sample/qvcprogress0a.log" ||
   ! grep -q "REZUR file successfully created" "$sample/qvcprogressa0.log"; then
  echo "plain build: the sample part did not go through fennick and back through lumbra"
  cat "$sample"/qvcprogress*.log
  exit 1
fi
rm -rf "$sample"
echo "plain build: the sample part went through fennick and back through lumbra"

echo "== sanitizer and fuzz build ($(date +%T))"
# One clang build under AddressSanitizer and UndefinedBehaviorSanitizer makes both the
# tests and the fuzz targets (the libraries carry the fuzzer's coverage hooks). Line tables
# are enough for the sanitizers' reports.
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DWERROR=ON -DFUZZ=ON -DCAD_TEST_BATCH="$batch" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld" >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 1200

# The fuzz stage's own verdict first: it fails on a target that crashes and on one that hangs.
bash scripts/check_fuzz_stage.sh

echo "== fuzz targets (${fuzz_seconds}s each, the GCO file reader three times that; $(date +%T))"
FUZZ_SECONDS="$fuzz_seconds" bash scripts/fuzz_stage.sh build-asan/bin "$jobs"
