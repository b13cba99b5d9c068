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
# The NX write leg stands in floors, lowest first: session/, entities/, solids/, assembly/,
# drafting/, features/, then the driver and the dispatch at the top of dbio/src/UG. A file
# includes headers of its own floor and lower ones only (drafting's sub-folders are one floor).
write_floor() {
  case "$1" in
    dbio/src/UG/session/*) echo 1 ;;
    dbio/src/UG/entities/*) echo 2 ;;
    dbio/src/UG/solids/*) echo 3 ;;
    dbio/src/UG/assembly/*) echo 4 ;;
    dbio/src/UG/drafting/*) echo 5 ;;
    dbio/src/UG/features/*) echo 6 ;;
    dbio/src/UG/RD_UG/*|dbio/src/UG/tests/*) echo 0 ;;
    dbio/src/UG/*/*) echo -1 ;;
    dbio/src/UG/*) echo 7 ;;
    *) echo 0 ;;
  esac
}
while IFS= read -r hit; do
  file=${hit%%:*}
  header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$hit")
  from=$(write_floor "$file")
  to=$(write_floor "$header")
  [ "$from" -eq 0 ] && continue
  if [ "$from" -lt 0 ] || [ "$to" -lt 0 ]; then
    echo "a folder of the NX write leg without a floor: $hit"
    bad=1
  elif [ "$to" -gt "$from" ]; then
    echo "include runs up the NX write leg's floors: $hit"
    bad=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '#include "dbio/src/UG/' dbio/src/UG \
           --exclude-dir=tests --exclude-dir=RD_UG)
exit "$bad"
