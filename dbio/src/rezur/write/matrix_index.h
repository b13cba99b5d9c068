#pragma once
// In-memory index of the matrix table: the nine matrix values of every record (as the file
// holds them, single-precision values already divided by 4) hashed by coarse cells, so a
// search looks at a handful of records however long the table is.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace rezur_write {

struct c4x_matrix_index {
  std::vector<std::array<double, 9>> stored;  // record k at [k - 1]
  std::unordered_multimap<uint64_t, int> cells;  // cell key -> record number
  int precision = 0;  // the precision the values were decoded in; 0 not built
};

}  // namespace rezur_write
