#!/usr/bin/env bash
# The "real models" table of the README from one run: the real-model tests of brep_tests on
# the sample parts and on the parts made with the library's modelling (uv curves made and
# passed, topology check, facetted volume, mesh gaps) and
# brep_real_models_bench (the library's uv-curve deviation and the time ratios beside Open
# CASCADE), merged into one row per model, then the benchmark's facetting tolerance sweep
# (1e-2 to 3e-4 of the model's size: both times from one loop, triangles and measured
# deviation of both) as a second table. Builds both in BUILD_DIR (default build-bench)
# as BUILD_TYPE (default Release). Prints the table in Markdown; exits non-zero when a
# real-model test failed (the table is printed all the same).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build-bench}
type=${BUILD_TYPE:-Release}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$dir" -G Ninja -DBENCH=ON -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$dir" -j"$jobs" --target brep_tests brep_real_models_bench >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
"$dir/bin/brep_tests" --gtest_filter='SampleParts/RealModels.*:Kernel/KernelPartModels.*' \
  >"$tmp/test.txt" 2>&1 || status=$?
"$dir/bin/brep_real_models_bench" >"$tmp/bench.txt" 2>/dev/null

echo "Real models ($type build, $(date -u +%Y-%m-%d)):"
echo
awk -F'|' -v T="$tmp/test.txt" -v B="$tmp/bench.txt" '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
  function name(f) { sub(/^.*\//, "", f); sub(/\.[^.]*$/, "", f); return f }
  # The sweep table closes the benchmark output: its lines are printed after the table.
  FILENAME == B && /^Facetting tolerance sweep/ { insweep = 1 }
  FILENAME == B && insweep { sweep[++ns] = $0; next }
  # Test rows, face boundaries: | file | faces | made | passed | deviation | tolerance |
  FILENAME == T && /^\| / && NF >= 7 && $5 !~ / of / {
    f = trim($2); order[++n] = f; faces[f] = trim($3); made[f] = trim($4); passed[f] = trim($5)
    uvtol[f] = trim($7)
  }
  # Test rows, check and facetting: | file | faces | topology | validated | volume | area | facetted |
  FILENAME == T && /^\| / && $5 ~ / of / {
    f = trim($2); topo[f] = trim($4)
    split(trim($6), v, " / ")
    if (v[1] == "-" || v[2] == "") volume[f] = "–"
    else volume[f] = sprintf("%+.2f%%", 100 * (v[1] - v[2]) / v[2])
    if (trim($6) == "-") sheet[f] = 1
    split(trim($8), fc, " of ")
    if (fc[1] != fc[2]) volume[f] = volume[f] " (" fc[2] - fc[1] " face(s) not facetted)"
  }
  # Test lines: "  file: N edges between facetted faces, widest mesh gap W (tol T), K over"
  FILENAME == T && / edges between facetted faces/ {
    f = $0; sub(/^ +/, "", f); sub(/:.*$/, "", f)
    split($0, w, " "); for (i = 1; i <= length(w); ++i) if (w[i] == "edges") edges = w[i - 1]
    k = $0; sub(/ over.*$/, "", k); sub(/^.*, /, "", k)
    gaps[f] = edges == 0 ? "–" : k " / " edges
  }
  # Bench rows, check and facetting: | file | faces | ck ours | ck lib | ratio | fac ours | fac lib | ratio | triangles | tol |
  FILENAME == B && /^\| / && NF == 12 && $3 ~ /[0-9]/ {
    f = trim($2); ck[f] = trim($6); fac[f] = trim($9)
    if ($10 ~ /per face/) { fac[f] = fac[f] "†"; perface = 1 }
  }
  # Bench rows, uv curves: | file | faces | made ours / lib | dev ours / lib | ours | lib | ratio | tol |
  FILENAME == B && /^\| / && NF >= 10 && $3 ~ /[0-9]/ && $4 ~ / \/ / && $5 ~ / \/ / {
    f = trim($2); uv[f] = trim($8); dev[f] = trim($5)
  }
  END {
    print "| model | faces | faces with uv curves made (passed) | max uv-curve deviation ours / lib (tol) | topology check | volume error | mesh gaps | time ratio uv / check / facet |"
    print "|---|---|---|---|---|---|---|---|"
    for (i = 1; i <= n; ++i) {
      f = order[i]
      label = name(f) (sheet[f] ? " (sheet)" : "")
      d = (f in dev) ? dev[f] : "–"
      printf "| %s | %s | %s (%s) | %s (%s) | %s | %s | %s | %s / %s / %s |\n", label, faces[f],
             made[f], passed[f], d, uvtol[f], (f in topo) ? topo[f] : "–",
             (f in volume) ? volume[f] : "–", (f in gaps) ? gaps[f] : "–",
             (f in uv) ? uv[f] : "–", (f in ck) ? ck[f] : "–", (f in fac) ? fac[f] : "–"
    }
    if (perface) print "† Facetted face by face: facet_brep_solid fails on this model."
    if (ns) print ""
    for (i = 1; i <= ns; ++i) print sweep[i]
  }
' "$tmp/test.txt" "$tmp/bench.txt"
exit "$status"
