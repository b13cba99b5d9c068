#!/usr/bin/env bash
# The kernel stand-in is reached only from the layers that stand on the kernel: its
# interface headers (ki.h, pk.h, tokens.h) from the bridge, the programs and writers that
# call it, the NX stand-in, tests and benchmarks; its host header (standin.h) from tests,
# benchmarks, the NX stand-in and strake; its internal headers from inside platform/parasolid
# only. Prints every other include and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=0
while IFS= read -r hit; do
  file=${hit%%:*}
  header=$(sed -E 's/.*#include "platform\/parasolid\/([^"]+)".*/\1/' <<<"$hit")
  case "$file" in
    platform/parasolid/*) continue ;;
    */tests/*|*/bench/*|testsupport/*|fuzz/*) continue ;;
  esac
  case "$header" in
    ki.h|pk.h|tokens.h|frustrum.h)
      case "$file" in
        parasolid/*|programs/kestrow/*|programs/strake/*|jt/*|dbio/src/UG/*|platform/nxopen/*) continue ;;
      esac ;;
    standin.h)
      case "$file" in
        platform/nxopen/*|programs/strake/*) continue ;;
      esac ;;
  esac
  echo "not allowed to include platform/parasolid/$header: $hit"
  bad=1
done < <(grep -rn --include='*.h' --include='*.cpp' '#include "platform/parasolid/' \
           --exclude-dir='build*' --exclude-dir=.git . | sed 's|^\./||')
exit "$bad"
