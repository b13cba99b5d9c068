/*
 * Stores orientation matrices in the part's matrix file and finds equal ones again by number. A
 * search first brings the in-memory index in line with the file, then looks up the hash cells its
 * tolerance can reach and compares the real values. Appending writes the file record first and
 * then extends the index with the values as the file holds them. The part's matrix_count is the
 * next free number, so records 1 to matrix_count - 1 exist, and the index is trimmed or filled to
 * match it.
 */
#include "dbio/src/rezur/write/matrix_table.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/record_buffer.h"

namespace rezur_write {

namespace {

constexpr int kMaxMatrixNumber = 65535;
// Cells much wider than either tolerance: a match lies in the query's cell or, per value
// near a cell edge, in the neighbouring one.
constexpr double kCell = 1.0 / 1024;

double tolerance(int precision) { return precision == 2 ? 1e-7 : 1e-5; }

bool table_open(const c4x_part* p) { return p && p->handles[kLfMatrices] >= 0; }

// Transposes the row-ordered input: m[1] takes orient[3] and m[3] takes orient[1]. Searching and
// appending both go through here, so they compare like with like.
void column_order(const double orient[9], double m[9]) {
  for (int k = 0; k < 9; ++k) m[k] = orient[3 * (k % 3) + k / 3];
}

double get_real(const unsigned char* b, int precision) {
  return precision == 2 ? get_real_double(b) : get_real_single(b);
}

// Floor keeps negative values in their own cells: 0.5 gives 512 and -0.0001 gives -1. Huge values
// are clamped before the cast, because converting a double outside the integer range is undefined.
int64_t cell_of(double v) {
  if (!std::isfinite(v)) return std::numeric_limits<int64_t>::min();
  const double c = std::floor(v / kCell);
  if (c > 4e18) return static_cast<int64_t>(4e18);
  if (c < -4e18) return static_cast<int64_t>(-4e18);
  return static_cast<int64_t>(c);
}

// Different cell sets may share a key. That costs only extra comparisons, since the search checks
// the values themselves afterwards.
uint64_t key_of(const int64_t cells[9]) {
  uint64_t h = 1469598103934665603ull;
  for (int k = 0; k < 9; ++k) {
    h ^= static_cast<uint64_t>(cells[k]) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t key_of_values(const std::array<double, 9>& m) {
  int64_t c[9];
  for (int k = 0; k < 9; ++k) c[k] = cell_of(m[k]);
  return key_of(c);
}

// The comparison is negated so that a NaN on either side fails it and never counts as a match.
bool matches(const std::array<double, 9>& stored, const double m[9], double tol) {
  for (int k = 0; k < 9; ++k)
    if (!(std::fabs(stored[k] - m[k]) <= tol)) return false;
  return true;
}

// Reads record `number` whole into values (nine matrix reals as the search compares them).
int read_record(const c4x_part* p, int number, std::array<double, 9>* values) {
  const int rec = matrix_record_bytes(c4x_precision);
  unsigned char b[112];
  if (c4x_read_at(p, kLfMatrices, static_cast<long long>(number - 1) * rec, b, rec) != 0) return -1;
  for (int k = 0; k < 9; ++k) (*values)[k] = get_real(b + 4 * c4x_precision * k, c4x_precision);
  return 0;
}

void index_add(c4x_matrix_index& ix, const std::array<double, 9>& values) {
  ix.stored.push_back(values);
  ix.cells.emplace(key_of_values(values), static_cast<int>(ix.stored.size()));
}

// Brings the index in line with the table: records past the next number are dropped (a
// rolled-back write position) and missing ones read from the file.
int sync_index(c4x_part* p) {
  c4x_matrix_index& ix = p->matrix_index;
  if (ix.precision != c4x_precision) {
    ix.stored.clear();
    ix.cells.clear();
    ix.precision = c4x_precision;
  }
  // matrix_count is the next number, not the number of records: a count of 7 means six stored
  // records.
  const size_t have = static_cast<size_t>(std::max(p->matrix_count - 1, 0));
  while (ix.stored.size() > have) {
    const int number = static_cast<int>(ix.stored.size());
    // Several records can share a cell key, so the entry is picked by its record number and not
    // just by the key.
    auto range = ix.cells.equal_range(key_of_values(ix.stored.back()));
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == number) {
        ix.cells.erase(it);
        break;
      }
    ix.stored.pop_back();
  }
  while (ix.stored.size() < have) {
    std::array<double, 9> values{};
    if (read_record(p, static_cast<int>(ix.stored.size()) + 1, &values) != 0) {
      // Precision 0 differs from any working precision, so the next call discards the partly
      // filled index and rebuilds it from the file.
      ix.precision = 0;
      return -1;
    }
    index_add(ix, values);
  }
  return 0;
}

}  // namespace

int matrix_record_bytes(int precision) { return 14 * 4 * (precision == 2 ? 2 : 1); }

int find_matrix_record_4x(const double orient[9], int* number) {
  c4x_part* p = c4x_current_part;
  if (!table_open(p)) return -1;
  if (sync_index(p) != 0) return -1;
  double m[9];
  column_order(orient, m);
  const double tol = tolerance(c4x_precision);
  // Per value the cells its tolerance reaches: one, or two near a cell edge.
  int64_t lo[9], hi[9];
  int spread[9], nspread = 0;
  // The reach is twice the tolerance, so rounding at a cell edge cannot hide a match. It stays far
  // below the cell width (2e-5 against about 9.8e-4 in single precision), so a value touches at
  // most two cells.
  for (int k = 0; k < 9; ++k) {
    lo[k] = cell_of(m[k] - 2 * tol);
    hi[k] = cell_of(m[k] + 2 * tol);
    if (lo[k] != hi[k]) spread[nspread++] = k;
  }
  const c4x_matrix_index& ix = p->matrix_index;
  int best = -1;
  // Each bit of mask picks the lower or upper cell for one value near an edge. Zeros and ones both
  // lie on edges, so an identity orientation spreads all nine values and makes 512 lookups.
  for (int mask = 0; mask < (1 << nspread); ++mask) {
    int64_t c[9];
    for (int k = 0; k < 9; ++k) c[k] = lo[k];
    for (int j = 0; j < nspread; ++j)
      if (mask & (1 << j)) c[spread[j]] = hi[spread[j]];
    auto range = ix.cells.equal_range(key_of(c));
    for (auto it = range.first; it != range.second; ++it) {
      const int n = it->second;
      // The lowest number over all the cells is kept, which gives the same record as the scan from
      // the start of the file.
      if ((best < 0 || n < best) && matches(ix.stored[n - 1], m, tol)) best = n;
    }
  }
  if (best > 0) {
    *number = best;
    return 0;
  }
  *number = p->matrix_count - 1;
  return -1;
}

int find_matrix_record_scan_4x(const double orient[9], int* number) {
  const c4x_part* p = c4x_current_part;
  if (!table_open(p)) return -1;
  double m[9];
  column_order(orient, m);
  const double tol = tolerance(c4x_precision);
  for (int n = 1; n < p->matrix_count; ++n) {
    std::array<double, 9> values{};
    if (read_record(p, n, &values) != 0) return -1;
    if (matches(values, m, tol)) {
      *number = n;
      return 0;
    }
  }
  *number = p->matrix_count - 1;
  return -1;
}

int add_matrix_record_4x(const double orient[9]) {
  c4x_part* p = c4x_current_part;
  if (!table_open(p)) return -1;
  // Entities refer to the record by a 16-bit word.
  if (p->matrix_count < 1 || p->matrix_count > kMaxMatrixNumber) return -1;
  double m[9];
  column_order(orient, m);
  const int rec = matrix_record_bytes(c4x_precision);
  unsigned char b[112] = {};
  int pos = 0;
  for (int k = 0; k < 14; ++k) {
    const double v = k < 9 ? m[k] : 0.0;
    if (c4x_precision == 2)
      put_real_double(v, b, &pos);
    else
      put_real_single(v, b, &pos);
  }
  // The index is synchronised while matrix_count still leaves out the new record. A failure here
  // does not stop the append, because a later search rebuilds the index.
  const bool indexed = sync_index(p) == 0;
  if (c4x_write_at(p, kLfMatrices, static_cast<long long>(p->matrix_count - 1) * rec, b, rec) != 0)
    return -1;
  ++p->matrix_count;
  if (indexed) {
    std::array<double, 9> values{};
    // The values are decoded from the bytes just written, so the index holds the same rounding
    // that reading the record back would give.
    for (int k = 0; k < 9; ++k) values[k] = get_real(b + 4 * c4x_precision * k, c4x_precision);
    index_add(p->matrix_index, values);
  }
  return 0;
}

void count_matrix_use_4x(int number) {
  c4x_part* p = c4x_current_part;
  if (!table_open(p) || number < 7 || number >= p->matrix_count) return;
  const int size = 4 * c4x_precision;
  // The use count is the last of the fourteen reals. For record 7 in single precision it lies at 6
  // * 56 + 52 = 388.
  const long long at = static_cast<long long>(number - 1) * matrix_record_bytes(c4x_precision) + 13LL * size;
  unsigned char b[8];
  if (c4x_read_at(p, kLfMatrices, at, b, size) != 0) return;
  const double count = get_real(b, c4x_precision) + 1.0;
  int pos = 0;
  if (c4x_precision == 2)
    put_real_double(count, b, &pos);
  else
    put_real_single(count, b, &pos);
  c4x_write_at(p, kLfMatrices, at, b, size);
}

}  // namespace rezur_write
