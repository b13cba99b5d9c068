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
# tests; its host header (standin.h) from tests, testsupport/, fuzz targets and strake (which
# installs the kernel's body check); its internal headers from inside platform/jt only.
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
        */tests/*|testsupport/*|fuzz/*|programs/strake/*) continue ;;
      esac ;;
  esac
  echo "not allowed to include platform/jt/$header: $hit"
  bad=1
done < <(grep -rn --include='*.h' --include='*.cpp' '#include "platform/jt/' \
           --exclude-dir='build*' --exclude-dir=.git . | sed 's|^\./||')

# Each NX leg stands in floors, lowest first, and a file includes headers of its own floor and
# lower ones only (a floor's sub-folders count as the floor). The write leg: session/,
# entities/, solids/, assembly/, drafting/, features/, then its driver and dispatch at the top
# of dbio/src/UG. The read leg (RD_UG/): session/, objects/, dim2/, attributes/, solids/,
# curves/, features/, csol/, pmi/, drafting/, tdp/, drawings/, assembly/, views/, then its root
# and the per-object read at the top of RD_UG. The read leg stands on the write leg's report
# lines, listing capture and drafting routines; those includes are not floors of one leg.
ug_floor() {
  case "$1" in
    dbio/src/UG/tests/*) echo "x 0" ;;
    dbio/src/UG/RD_UG/session/*) echo "r 1" ;;
    dbio/src/UG/RD_UG/objects/*) echo "r 2" ;;
    dbio/src/UG/RD_UG/dim2/*) echo "r 3" ;;
    dbio/src/UG/RD_UG/attributes/*) echo "r 4" ;;
    dbio/src/UG/RD_UG/solids/*) echo "r 5" ;;
    dbio/src/UG/RD_UG/curves/*) echo "r 6" ;;
    dbio/src/UG/RD_UG/features/*) echo "r 7" ;;
    dbio/src/UG/RD_UG/csol/*) echo "r 8" ;;
    dbio/src/UG/RD_UG/pmi/*) echo "r 9" ;;
    dbio/src/UG/RD_UG/drafting/*) echo "r 10" ;;
    dbio/src/UG/RD_UG/tdp/*) echo "r 11" ;;
    dbio/src/UG/RD_UG/drawings/*) echo "r 12" ;;
    dbio/src/UG/RD_UG/assembly/*) echo "r 13" ;;
    dbio/src/UG/RD_UG/views/*) echo "r 14" ;;
    dbio/src/UG/RD_UG/*/*) echo "r -1" ;;
    dbio/src/UG/RD_UG/*) echo "r 15" ;;
    dbio/src/UG/session/*) echo "w 1" ;;
    dbio/src/UG/entities/*) echo "w 2" ;;
    dbio/src/UG/solids/*) echo "w 3" ;;
    dbio/src/UG/assembly/*) echo "w 4" ;;
    dbio/src/UG/drafting/*) echo "w 5" ;;
    dbio/src/UG/features/*) echo "w 6" ;;
    dbio/src/UG/*/*) echo "w -1" ;;
    dbio/src/UG/*) echo "w 7" ;;
  esac
}
while IFS= read -r hit; do
  file=${hit%%:*}
  header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$hit")
  read -r from_leg from <<<"$(ug_floor "$file")"
  read -r to_leg to <<<"$(ug_floor "$header")"
  [ "$from_leg" = x ] && continue
  if [ "$from" -lt 0 ] || [ "$to" -lt 0 ]; then
    echo "a folder of an NX leg without a floor: $hit"
    bad=1
  elif [ "$from_leg" = "$to_leg" ] && [ "$to" -gt "$from" ]; then
    echo "include runs up the floors of an NX leg: $hit"
    bad=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '#include "dbio/src/UG/' dbio/src/UG --exclude-dir=tests)
exit "$bad"
