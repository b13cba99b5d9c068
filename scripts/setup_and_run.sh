#!/usr/bin/env bash
# Installs what is missing, builds, and runs fennick on the bundled sample part: the REZUR
# part goes to a GCO file, with fennick's entity report and its run log printed; then the
# way back: lumbra writes that GCO file as a REZUR part, with its run log. Only those two
# programs are built, without debug information, so set-up stays short; `cmake --build build`
# then builds the rest.
# Arguments are passed on to fennick.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
cmake --build build -j"$(nproc)" --target fennick lumbra
out=$(mktemp -d)
export QVC_TEMP_DIR="$out"
set +e
build/bin/fennick testdata/sample/bracket "$out/bracket.gco" "$@"
code=$?
set -e
echo
echo "fennick exited with status $code"
if [ -s "$out/bracket.gco" ]; then
  echo "GCO file: $out/bracket.gco ($(wc -c <"$out/bracket.gco") bytes)"
else
  echo "GCO file: none written"
fi
echo "Run log: $out/qvcprogress0a.log"
echo "----"
cat "$out/qvcprogress0a.log"
echo "----"
echo
echo "The way back: lumbra, the GCO file to a REZUR part (lumbra always returns 0; its run log"
echo "tells the outcome)."
back=0
if [ -s "$out/bracket.gco" ]; then
  build/bin/lumbra "$out/bracket.gco" "$out/bracket_back" >/dev/null
  if [ -s "$out/bracket_back/_pd" ]; then
    echo "REZUR part: $out/bracket_back ($(wc -c <"$out/bracket_back/_pd") bytes in _pd)"
  else
    echo "REZUR part: none written"
    back=1
  fi
  echo "Run log: $out/qvcprogressa0.log"
  echo "----"
  cat "$out/qvcprogressa0.log"
  echo "----"
else
  echo "No GCO file to read back."
  back=1
fi
[ "$code" -eq 0 ] && [ "$back" -eq 0 ]
