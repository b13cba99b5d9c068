/*
 * Builds small GCO blocks for writer tests and measures how far an entity read back lies from the
 * one written. The builders create a record and hand it to one common add, which gives it a slot
 * and a header and passes ownership to the block. After a write, the run log yields the id each
 * entity got, that id finds its slot in the block read back, and the gap functions sample both
 * entities at the same parameters.
 */
#include "support/entity_block.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace write_fixture {

entity_block::entity_block() { grow_gco_block(&block, 16); }
entity_block::~entity_block() { free_gco_block(&block); }

// Returns the slot's index, or -1. A null record is refused first, so a builder can pass on the
// result of a create routine unchecked.
int entity_block::add(int type, void* record, char realm, char usage) {
  if (!record) return -1;
  if (block.count == block.capacity && grow_gco_block(&block, 16) != 0) return -1;
  const int i = block.count++;
  // Gives 900, 917, 934 and so on, never equal to the index, so code that mixes up slot ids and
  // indices is found out.
  block.slots[i].id = 900 + 17 * i;
  block.slots[i].header = create_entity_header(600, type, 1, realm, 'y', 'y', usage);
  block.slots[i].record = record;
  return i;
}

int entity_block::string(const std::vector<std::vector<double>>& sections, char realm) {
  std::vector<gco::string_item> items;
  // Three doubles make a point. The items only point into sections, which must stay alive until
  // create_string returns.
  for (const auto& s : sections) items.push_back({300, static_cast<int>(s.size() / 3), s.data()});
  return add(GCO_STRING, create_string(items.data(), static_cast<int>(items.size())), realm);
}

int entity_block::arc(const double centre[3], double radius, double a, double b, const double orient[9]) {
  return add(GCO_CONIC, create_conic(200, centre, radius, a, b, orient));
}

int entity_block::conic(char kind, const double vertex[3], double theta, double hmajor, double hminor,
                        double a, double b, const double orient[9]) {
  // A parabola's create call has no place for hminor. A kind other than 'p' or 'e' is built as a
  // hyperbola.
  gco::conic* c = kind == 'p' ? create_conic(208, vertex, theta, hmajor, a, b, orient)
                              : create_conic(kind == 'e' ? 204 : 206, vertex, theta, hmajor, hminor, a, b, orient);
  // The create routine keeps a parabola's hminor at 0: give it one to show it is not written.
  if (c && kind == 'p') c->hminor = hminor;
  return add(GCO_CONIC, c);
}

gco::pcurve* nurbs_curve(int degree, const std::vector<double>& points, const std::vector<double>& knots,
                         const double origin[3], int rational) {
  // Four doubles a point: x, y, z and weight.
  const int n = static_cast<int>(points.size() / 4);
  // The extent runs from the first to the last knot, so knots must not be empty.
  const double ext[2] = {knots.front(), knots.back()};
  return create_pcurve(702, degree, n, points.data(), knots.data(), origin, 0, ext, 0, rational, 0, 2, 0);
}

gco::psurface* nurbs_surface(int du, int dv, int ncols, int nrows, const std::vector<double>& points,
                             const std::vector<double>& uknots, const std::vector<double>& vknots,
                             const double origin[3], int rational) {
  return create_psurface(802, du, dv, ncols, nrows, points.data(), 0.0, uknots.data(), vknots.data(), origin, 0,
                         0, rational, 0, 0, 0, 0);
}

std::map<int, int> logged_c4x_ids(const std::string& log) {
  std::map<int, int> ids;
  for (size_t at = log.find("gco id "); at != std::string::npos; at = log.find("gco id ", at + 1)) {
    // Both numbers must be read, so a message that names a gco id alone is skipped. "gco id 3 C4X
    // id 12" gives ids[3] = 12, and a later line for the same id replaces it.
    int g = 0, c = 0;
    if (std::sscanf(log.c_str() + at, "gco id %d C4X id %d", &g, &c) == 2) ids[g] = c;
  }
  return ids;
}

int read_slot_of(const gco_block& read, int c4x) {
  for (int i = 0; i < read.count; ++i)
    if (read.slots[i].id == c4x && read.slots[i].header) return i;
  return -1;
}

namespace {
// Compares point by point over the length of p; q must be at least as long.
double max_gap(const std::vector<double>& p, const std::vector<double>& q) {
  double worst = 0.0;
  for (size_t i = 0; i + 2 < p.size(); i += 3)
    worst = std::max(worst, std::hypot(p[i] - q[i], p[i + 1] - q[i + 1], p[i + 2] - q[i + 2]));
  return worst;
}
}  // namespace

double curve_gap(gco_block* a, int ia, gco_block* b, int ib, const double* a_shift, int n) {
  std::vector<double> t(n), p(3 * n), q(3 * n);
  // Spreads n values over 0 to 1, ends included: 21 gives steps of 0.05. n must be at least 2, as
  // n - 1 divides.
  for (int i = 0; i < n; ++i) t[i] = static_cast<double>(i) / (n - 1);
  // A failed evaluation returns a huge gap, so a tolerance check fails instead of passing on
  // unfilled points.
  if (eval_gco_curve(a, ia, n, t.data(), 1, p.data()) != 0 || eval_gco_curve(b, ib, n, t.data(), 1, q.data()) != 0)
    return 1e300;
  if (a_shift)
    for (int i = 0; i < 3 * n; ++i) p[i] += a_shift[i % 3];
  return max_gap(p, q);
}

double surface_gap(gco_block* a, int ia, gco_block* b, int ib, int n) {
  // The box is held as u low, v low, u high, v high. Both surfaces are sampled at a's parameters,
  // so b must share a's parameterisation for the gap to mean anything.
  double box[4] = {0, 0, 1, 1};
  get_surface_param_box(a, ia, box);
  std::vector<double> uv, p(3 * n * n), q(3 * n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      uv.push_back(box[0] + (box[2] - box[0]) * i / (n - 1));
      uv.push_back(box[1] + (box[3] - box[1]) * j / (n - 1));
    }
  if (eval_surface_points(a, ia, n * n, uv.data(), p.data()) != 0 ||
      eval_surface_points(b, ib, n * n, uv.data(), q.data()) != 0)
    return 1e300;
  return max_gap(p, q);
}

}  // namespace write_fixture
