// The Kanji note code-group walk on arbitrary code lists: the input as ints in a buffer of
// its own size, so a read past the list is caught; every group lies inside the list and
// every code of it turns into two bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dbio/src/UG/RD_UG/drawings/ug_kanji_patterns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const size_t n = size / sizeof(int);
  std::vector<int> codes(n);
  if (n) std::memcpy(codes.data(), data, n * sizeof(int));
  size_t total = 0;
  for (const std::vector<int>& g : kanji_code_groups(codes.data(), static_cast<int>(n))) {
    if (g.empty()) __builtin_trap();
    total += g.size() + 1;
    for (int code : g) {
      int row = code / 100, cell = code % 100;
      kuten_to_sjis(&row, &cell);
    }
  }
  if (total > n) __builtin_trap();
  return 0;
}
