#pragma once
// Indexes for the sewing steps: points hashed into cubic cells, and lists keyed by an edge's
// end-vertex pair. A step asks them only for candidates that could pass its own tests and
// visits what they give in list order, so the indexed step makes the same changes in the
// same order as its plain scan.

#include <cstdint>
#include <unordered_map>
#include <vector>

// Inputs with fewer entries than this take the plain scans. Process-wide; tests move it to
// run both paths on one input.
extern int sew_index_min_count;

// Items at points, by cubic cell. A point with a coordinate that is not finite is put in
// every answer (a plain box test never rejects a NaN).
struct point_cells {
  double origin[3] = {0.0, 0.0, 0.0};
  double size = 0.0;
  std::unordered_map<uint64_t, std::vector<int>> cells;  // items in the order added
  std::vector<int> everywhere;
};

// Cells of the given size over the box lo..hi (its points and boxes reaching past it are
// clamped to the border cells). False when the size is not positive or finite, or the box
// would take more than 2^20 cells along an axis: the caller then scans plainly.
bool init_point_cells(point_cells* pc, const double lo[3], const double hi[3], double size);

void add_cell_point(point_cells* pc, const double p[3], int item);

// The items of every cell that meets the box lo..hi, ascending (each item once as long as
// it was added once). False, with *out cleared, when a bound is not finite or the box meets
// more than max_cells cells: the caller then scans plainly.
bool cell_items_in_box(const point_cells& pc, const double lo[3], const double hi[3],
                       uint64_t max_cells, std::vector<int>* out);

// The key of an edge's unordered end-vertex pair.
inline uint64_t vertex_pair_key(int a, int b) {
  const uint32_t lo = (uint32_t)(a < b ? a : b), hi = (uint32_t)(a < b ? b : a);
  return ((uint64_t)lo << 32) | hi;
}
