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

# The NX stand-in: its interface headers (uf*.h, nxopen*.h) from the NX writers and readers
# (dbio/src/UG) and the programs that run NX (orvell, dresk, mavrin, quillon, pellow); its
# host header (standin.h) from tests, testsupport/, fuzz targets and its own tools; its
# internal headers from inside platform/nxopen only. Nothing below them (brep and lower,
# parasolid/, platform/parasolid) includes any of it.
while IFS= read -r hit; do
  file=${hit%%:*}
  header=$(sed -E 's/.*#include "platform\/nxopen\/([^"]+)".*/\1/' <<<"$hit")
  case "$file" in
    platform/nxopen/*) continue ;;
  esac
  case "$header" in
    uf.h|uf_*.h|nxopen.h|nxopen_*.h)
      case "$file" in
        dbio/src/UG/*|programs/orvell/*|programs/dresk/*|programs/mavrin/*|programs/quillon/*|programs/pellow/*) continue ;;
        fuzz/*|testsupport/*) continue ;;
      esac ;;
    standin.h)
      case "$file" in
        */tests/*|fuzz/*|testsupport/*) continue ;;
      esac ;;
  esac
  echo "not allowed to include platform/nxopen/$header: $hit"
  bad=1
done < <(grep -rn --include='*.h' --include='*.cpp' '#include "platform/nxopen/' \
           --exclude-dir='build*' --exclude-dir=.git . | sed 's|^\./||')
# The JT toolkit stand-in: its interface header (jtk.h) from the JT writers (jt/), strake and
# tests; its test header (standin.h) from tests, testsupport/ and fuzz targets; its internal
# headers from inside platform/jt only.
while IFS= read -r hit; do
  file=${hit%%:*}
  header=$(sed -E 's/.*#include "platform\/jt\/([^"]+)".*/\1/' <<<"$hit")
  case "$file" in
    platform/jt/*) continue ;;
  esac
  case "$header" in
    jtk.h)
      case "$file" in
        jt/*|programs/strake/*|*/tests/*|testsupport/*|fuzz/*) continue ;;
      esac ;;
    standin.h)
      case "$file" in
        */tests/*|testsupport/*|fuzz/*) continue ;;
      esac ;;
  esac
  echo "not allowed to include platform/jt/$header: $hit"
  bad=1
done < <(grep -rn --include='*.h' --include='*.cpp' '#include "platform/jt/' \
           --exclude-dir='build*' --exclude-dir=.git . | sed 's|^\./||')
exit "$bad"
