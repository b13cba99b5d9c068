/*
 * Turns GCO curves and surfaces into the knot and control point arrays that JT NURBS entities
 * take, and reads line styles from attributes. A curve is first brought to kind 'n', trimmed and,
 * if need be, reduced in degree; its stored knots are then widened to JT's form and set along with
 * its points. Stored vectors hold n + p - 1 knots for n points of degree p, two fewer than JT
 * wants, and the functions here count on that length. The surface knot functions work in place and
 * drop the surface's iso cache, which would otherwise outlive the knots it was made from.
 */
#include "jt/geometry/jt_curves.h"

#include <cmath>
#include <string_view>

#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/uniform_knots.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "jt/geometry/hermite_pieces.h"
#include "platform/jt/jtk.h"

namespace {

constexpr double kReduceTol = 0.01;

// Knots in stored form for a curve or surface direction that has none of its own: degree 3 with 4
// points gives 4 + 3 - 1 = 6. Empty when that count is not positive.
std::vector<double> uniform_stored(int p, int n) {
  const int m = n + p - 1;
  std::vector<double> k(m > 0 ? static_cast<size_t>(m) : 0);
  if (m > 0) util_uniform_knots(p, m, k.data());
  return k;
}

// The value of the entity's first integer attribute with that code and name; false when
// none matches both.
bool line_attribute(const attributes* a, int code, const char* name, double* value) {
  if (!a) return false;
  for (int i = 0; i < a->count; ++i) {
    const attribute& at = a->items[i];
    if (at.code != code || std::string_view(at.name) != name || at.count < 1 || !at.values) continue;
    switch (at.kind) {
      case 'i': *value = at.values[0].i; return true;
      case 's': *value = at.values[0].s; return true;
      case 'c': *value = at.values[0].c; return true;
      case 'f': *value = at.values[0].f; return true;
      case 'd': *value = at.values[0].d; return true;
      // Leaves only the switch, so an attribute of another kind is passed over and the search goes
      // on.
      default: break;
    }
  }
  return false;
}

// One direction of normalise_psurface_knots. true when it changed the vector.
bool normalise_knots(double* k, int m) {
  if (!k || m < 2) return false;
  // The tolerance is relative to the span as it came in, and is not taken again after the shift
  // below.
  const double t = 1e-7 * (k[m - 1] - k[0]);
  bool changed = false;
  // The shift comes before the scaling, so that the last knot equals the span: 2..6 becomes 0..4,
  // then a factor of 0.25 makes it 0..1.
  if (std::fabs(k[0]) > t) {
    const double first = k[0];
    for (int i = 0; i < m; ++i) k[i] -= first;
    changed = true;
  }
  // A vector that does not rise (a broken record) cannot be scaled onto 0..1.
  if (k[m - 1] > 0) {
    const double s = 1.0 / k[m - 1];
    if (std::fabs(s - 1.0) > t) {
      for (int i = 0; i < m; ++i) k[i] *= s;
      changed = true;
    }
  }
  return changed;
}

// Pulls knots that lie within 1e-7 of the span from an end onto that end, looking at up to d knots
// inward from each. On 0..1 a second knot of 0.00000005 becomes 0. The end knots themselves do not
// move.
void snap_end_knots(double* k, int m, int d) {
  if (!k || m < 2) return;
  const double t = 1e-7 * (k[m - 1] - k[0]);
  for (int i = 1; i <= d && i < m; ++i) {
    if (k[i] > k[0] && k[i] - k[0] < t) k[i] = k[0];
    const int j = m - 1 - i;
    if (j > 0 && k[j] < k[m - 1] && k[m - 1] - k[j] < t) k[j] = k[m - 1];
  }
}

}  // namespace

// Only kind 'n' uses its own knots; the rest get uniform ones. Kind 'z' is counted as degree + 1
// points, whatever npoints says.
std::vector<double> evaluation_stored_knots(const gco::pcurve* pc) {
  if (!pc) return {};
  const int m = pcurve_knot_count(pc->degree, pc->npoints);
  if (pc->kind == 'n' && pc->knots && m > 0) return std::vector<double>(pc->knots, pc->knots + m);
  return uniform_stored(pc->degree, pc->kind == 'z' ? pc->degree + 1 : pc->npoints);
}

// The u direction goes with ncols and degree_u, v with nrows and degree_v.
std::vector<double> evaluation_stored_knots(const gco::psurface* s, bool u) {
  if (!s) return {};
  const int p = u ? s->degree_u : s->degree_v;
  const int n = u ? s->ncols : s->nrows;
  const double* k = u ? s->uknots : s->vknots;
  if (s->kind == 'n' && k && n + p - 1 > 0) return std::vector<double>(k, k + (n + p - 1));
  return uniform_stored(p, n);
}

// Repeats the first and last knot: 0 0 0 1 1 1 for a cubic of 4 points becomes 0 0 0 0 1 1 1 1,
// which is n + p + 1 = 8.
std::vector<double> jt_knot_vector(const std::vector<double>& stored) {
  if (stored.empty()) return {};
  std::vector<double> k;
  k.reserve(stored.size() + 2);
  k.push_back(stored.front());
  k.insert(k.end(), stored.begin(), stored.end());
  k.push_back(stored.back());
  return k;
}

int jt_pcurve_is_rational(const gco::pcurve* pc) { return pc && pc->kind == 'n' && pc->rational > 0; }
int jt_psurface_is_rational(const gco::psurface* s) { return s && s->kind == 'n' && s->rational > 0; }

std::vector<double> jt_curve_points(const gco::pcurve* pc, int rational, int* dimension) {
  const int dim = rational ? 4 : 3;
  if (dimension) *dimension = dim;
  std::vector<double> v;
  if (!pc || !pc->points || pc->npoints < 1) return v;
  v.reserve(static_cast<size_t>(pc->npoints) * dim);
  for (int i = 0; i < pc->npoints; ++i) {
    const double* q = pc->points + 4 * i;
    const double w = rational ? q[3] : 1.0;
    // Points are stored as x, y, z, w relative to the origin, so the origin must be added before
    // weighting: x = 2, origin 1 and w = 0.5 give 1.5.
    for (int c = 0; c < 3; ++c) v.push_back((q[c] + pc->origin[c]) * w);
    if (rational) v.push_back(w);
  }
  return v;
}

// Triples of u, v and weight; unlike in jt_curve_points, the coordinates are not multiplied by the
// weight.
std::vector<double> jt_uv_curve_points(const gco::pcurve* pc) {
  std::vector<double> v;
  if (!pc || !pc->points || pc->npoints < 1) return v;
  v.reserve(static_cast<size_t>(pc->npoints) * 3);
  for (int i = 0; i < pc->npoints; ++i) {
    const double* q = pc->points + 4 * i;
    v.push_back(q[0] + pc->origin[0]);
    v.push_back(q[1] + pc->origin[1]);
    v.push_back(q[3]);
  }
  return v;
}

// Points go out row by row with the column, the u direction, running fastest. Weighting is as in
// jt_curve_points.
std::vector<double> jt_surface_points(const gco::psurface* s, int rational, int* dimension) {
  const int dim = rational ? 4 : 3;
  if (dimension) *dimension = dim;
  std::vector<double> v;
  if (!s || !s->rows || s->ncols < 1 || s->nrows < 1) return v;
  v.reserve(static_cast<size_t>(s->ncols) * s->nrows * dim);
  for (int r = 0; r < s->nrows; ++r) {
    for (int c = 0; c < s->ncols; ++c) {
      const double* q = s->rows[r] + 4 * c;
      const double w = rational ? q[3] : 1.0;
      for (int k = 0; k < 3; ++k) v.push_back((q[k] + s->origin[k]) * w);
      if (rational) v.push_back(w);
    }
  }
  return v;
}

// Returns 1 only when both setters answer 1. For uv curves the dimension stays 3, the weight being
// the third value.
int jt_set_curve_geometry(JtkNURBSCurve* curve, const gco::pcurve* pc, int rational, int uv) {
  if (!curve || !pc) return 0;
  const std::vector<double> knots = jt_knot_vector(evaluation_stored_knots(pc));
  int dim = 3;
  const std::vector<double> pts = uv ? jt_uv_curve_points(pc) : jt_curve_points(pc, rational, &dim);
  const int a = curve->setKnotVector(knots.data(), static_cast<int>(knots.size()));
  const int b = curve->setControlPoints(pts.data(), static_cast<int>(pts.size()), dim);
  return a == 1 && b == 1;
}

// The caller's pointer may be replaced on the way, so copies of the old *pcp must not be used
// afterwards. Null means no JT curve was made.
JtkXYZCurve* WR_Curve_to_JT(gco::pcurve** pcp) {
  if (!pcp || !*pcp) return nullptr;
  if ((*pcp)->kind != 'n') {
    gco::pcurve* n = pcurve_copy_as_nurbs(*pcp);
    if (n) {
      free_pcurve(pcp);
      *pcp = n;
    }
  }
  // A failed trim marks the run's write status, but the curve is still written.
  if (trim_pcurve_to_extents(pcp) != 0) {
    progress_error("Error trimming gco curve \n");
    run_status.write_status = 1;
  }
  // Read only now, because the steps above can put another curve in *pcp.
  gco::pcurve* pc = *pcp;
  // Decided on the curve as it came: a reduced curve is polynomial but keeps its weights.
  const int rational = jt_pcurve_is_rational(pc);
  if (pc->degree > JtkMAX_DEGREE) {
    progress_debug("WR_Curve_to_JT curve degree  [%d] > 15 exceeds JT limit \n", pc->degree);
    if (reduce_pcurve_degree(pc, kReduceTol) == 0)
      progress_debug("WR_Curve_to_JT curve degree reduced to [%d]\n", pc->degree);
    else
      progress_error("WR_Curve_to_JT failed to reduce degree !\n");
  }
  if (!pc->points || pc->npoints < 1) return nullptr;
  JtkXYZCurve* c = JtkEntityFactory::createXYZCurve(pc->degree, pc->npoints);
  if (!c) return nullptr;
  if (!jt_set_curve_geometry(c, pc, rational, 0)) {
    progress_error("WR_Curve_to_JT: the JT curve refused the knots or control points\n");
    c->unref();
    return nullptr;
  }
  return c;
}

// Without attributes the result is pattern 0, class 0 and width 2, the same class that a
// LINE_WIDTH of 2 gives. The class is chosen on the truncated value while the width keeps its
// fraction: 3.5 gives class 1 and width 3.5. Outputs may be null.
int get_jt_line_style(gco_block* block, int gco_id, int* pattern, int* width_class, float* width) {
  int pat = 0, cls = 0;
  float w = 2.0f;
  const gco_slot* slot = gco_slot_at(block, gco_id);
  const attributes* a = slot ? slot->attrs : nullptr;
  double v = 0;
  if (line_attribute(a, JT_LINE_TYPE_ATTR_CODE, "LINE_TYPE", &v)) {
    switch (static_cast<int>(v)) {
      case 2: pat = 1; break;
      case 3: pat = 4; break;
      case 4: pat = 6; break;
      case 5: pat = 2; break;
      case 6: pat = 5; break;
      case 7:
      case 8: pat = 3; break;
      default: pat = 0; break;
    }
  }
  if (line_attribute(a, JT_LINE_WIDTH_ATTR_CODE, "LINE_WIDTH", &v)) {
    switch (static_cast<int>(v)) {
      case 0:
      case 1: cls = 2; break;
      case 2: cls = 0; break;
      case 3: cls = 1; break;
      default: cls = 4; break;
    }
    w = static_cast<float>(v);
  }
  if (pattern) *pattern = pat;
  if (width_class) *width_class = cls;
  if (width) *width = w;
  return 0;
}

// Returns 1 when either direction changed, and only then frees the cache; other kinds are left
// alone with 0.
int normalise_psurface_knots(gco::psurface* s) {
  if (!s || s->kind != 'n') return 0;
  const bool u = normalise_knots(s->uknots, s->ncols + s->degree_u - 1);
  const bool v = normalise_knots(s->vknots, s->nrows + s->degree_v - 1);
  if (u || v) free_psurface_iso_cache(&s->cache);
  return u || v ? 1 : 0;
}

// Returns -1 for a null surface or one not of kind 'n', and 0 otherwise, whether or not a knot
// moved.
int snap_psurface_end_knots(gco::psurface* s) {
  if (!s || s->kind != 'n') return -1;
  snap_end_knots(s->uknots, s->ncols + s->degree_u - 1, s->degree_u);
  snap_end_knots(s->vknots, s->nrows + s->degree_v - 1, s->degree_v);
  free_psurface_iso_cache(&s->cache);
  return 0;
}
