#!/usr/bin/env bash
# Installs what is missing, builds, and runs fennick on the bundled sample part: the REZUR
# part goes to a GCO file, with fennick's entity report and its run log printed; then the
# way back: lumbra writes that GCO file as a REZUR part, with its run log. Then orvell
# on the same part as a second example: its NX write leg writes the part's curves and
# surfaces into a part of our NX stand-in; the run ends in "Siemens NX(2506) file
# successfully created".
# Arguments are passed on to fennick.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$(nproc)" --target fennick lumbra orvell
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
echo
echo "Second example: orvell, REZUR part to NX part (a part of our NX stand-in). Its curves and"
echo "surfaces are written; the run ends in \"Siemens NX(2506) file successfully created\"."
set +e
build/bin/orvell testdata/sample/bracket "$out/bracket.prt" >/dev/null
ocode=$?
set -e
echo "orvell returned completion code $ocode"
grep -m1 "Siemens NX(2506) file" "$out/qvcprogress05.log" || true
echo "Run log: $out/qvcprogress05.log"
[ "$code" -eq 0 ] && [ "$back" -eq 0 ]
