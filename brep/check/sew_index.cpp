// Cell hash of points and vertex-pair keys for the sewing steps.

#include "brep/check/sew_index.h"

#include <algorithm>
#include <cmath>

int sew_index_min_count = 256;

namespace {

constexpr double kMaxCells = 1048576.0;  // 2^20 along an axis
constexpr int64_t kTop = (int64_t)kMaxCells + 2;

// Cell coordinate along one axis; monotone in c, so a point inside a box lies in a cell
// between those of the box's ends.
int64_t cell_coord(const point_cells& pc, double c, int axis) {
  double q = std::floor((c - pc.origin[axis]) / pc.size);
  if (!(q > 0.0)) return 0;
  if (q > (double)kTop) return kTop;
  return (int64_t)q;
}

uint64_t cell_key(int64_t x, int64_t y, int64_t z) {
  return ((uint64_t)x << 42) | ((uint64_t)y << 21) | (uint64_t)z;
}

bool finite3(const double p[3]) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

}  // namespace

bool init_point_cells(point_cells* pc, const double lo[3], const double hi[3], double size) {
  pc->cells.clear();
  pc->everywhere.clear();
  if (!(size > 0.0) || !std::isfinite(size) || !finite3(lo) || !finite3(hi)) return false;
  for (int k = 0; k < 3; ++k) {
    if (!((hi[k] - lo[k]) / size < kMaxCells - 4.0)) return false;
    pc->origin[k] = lo[k] - size;
  }
  pc->size = size;
  return true;
}

void add_cell_point(point_cells* pc, const double p[3], int item) {
  if (!finite3(p)) {
    pc->everywhere.push_back(item);
    return;
  }
  pc->cells[cell_key(cell_coord(*pc, p[0], 0), cell_coord(*pc, p[1], 1),
                     cell_coord(*pc, p[2], 2))]
      .push_back(item);
}

bool cell_items_in_box(const point_cells& pc, const double lo[3], const double hi[3],
                       uint64_t max_cells, std::vector<int>* out) {
  out->clear();
  if (!finite3(lo) || !finite3(hi)) return false;
  int64_t from[3], to[3];
  uint64_t n = 1;
  for (int k = 0; k < 3; ++k) {
    from[k] = cell_coord(pc, lo[k], k);
    to[k] = cell_coord(pc, hi[k], k);
    n *= to[k] < from[k] ? 0 : (uint64_t)(to[k] - from[k] + 1);  // an empty box meets no cell
    if (n > max_cells) return false;
  }
  for (int64_t x = from[0]; x <= to[0]; ++x)
    for (int64_t y = from[1]; y <= to[1]; ++y)
      for (int64_t z = from[2]; z <= to[2]; ++z) {
        const auto it = pc.cells.find(cell_key(x, y, z));
        if (it != pc.cells.end()) out->insert(out->end(), it->second.begin(), it->second.end());
      }
  out->insert(out->end(), pc.everywhere.begin(), pc.everywhere.end());
  std::sort(out->begin(), out->end());
  return true;
}
