/*
 * Cuts a face along a line of constant u or v, and deals the check points stored on the cut face
 * out to its pieces. The cut first splits the edges at the line and then sorts them into new
 * faces. The dealing reads the points into a flat pool, traces each piece's outer loop as a (u, v)
 * polygon, shifts that polygon onto the surface as it was before the cut, and tests the pool
 * against it. The pool is passed from piece to piece and shrinks on the way, so the order of the
 * ids decides which piece is asked first. The check-point updates do nothing while surf_check is
 * off.
 */
#include "brep/check/face_split_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "brep/faces/face_boundary.h"
#include "brep/faces/iso_split.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kProjectTol = 1e-4;

gco::face* face_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != GCO_FACE || !s->record) return nullptr;
  return static_cast<gco::face*>(s->record);
}

int slot_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return (s && s->header) ? s->header->type : 0;
}

// A check point's (u, v) on a cylinder or torus is kept in [0, 2 pi) where the projection
// gives [-pi, 0).
void wrap_closed_uv(int type, double uv[2]) {
  if (type == GCO_CYLINDER || type == GCO_TORUS)
    if (uv[1] >= -kPi && uv[1] < 0.0) uv[1] += 2.0 * kPi;
  if (type == GCO_TORUS)
    if (uv[0] >= -kPi && uv[0] < 0.0) uv[0] += 2.0 * kPi;
}

// The count test lets callers read values[0] to values[4] without a check of their own.
bool is_check_point(const attribute& a) {
  return a.code == ATTR_CODE_FACET_POINT && a.kind == 'd' && a.values && a.count >= 5;
}

// Leaves uv untouched on failure. Stored points and carried box corners both pass through here, so
// they share one wrapping convention and can be compared.
int project_uv(gco_block* block, int surf, const double p[3], double uv[2]) {
  double result[9];
  double q[2] = {0.0, 0.0};
  if (project_point_to_surface(p, block, surf, kProjectTol, 0, 0, result, q) != 0) return -1;
  uv[0] = q[0];
  uv[1] = q[1];
  wrap_closed_uv(slot_type(block, surf), uv);
  return 0;
}

// Twice the signed area of a closed polygon.
double polygon_area2(const double* pts, int n) {
  // Only the listed segments are summed, so the first point should come again at the end. The
  // square (0,0), (1,0), (1,1), (0,1), (0,0) sums to -2 and returns 2: counterclockwise is
  // positive.
  double s = 0.0;
  for (int i = 1; i < n; ++i)
    s += (pts[2 * i] - pts[2 * i - 2]) * (pts[2 * i + 1] + pts[2 * i - 1]);
  return -s;
}

}  // namespace

int split_face(gco_block* block, int face_id, int direction, double x, int* top, int* n,
               int** ids) {
  *n = 0;
  *ids = nullptr;
  gco::face* f = face_at(block, face_id);
  double box[4];
  if (!f || (direction != 1 && direction != 2) || get_face_uv_box(f, box) != 0) return 0;
  const double lo = direction == 1 ? box[0] : box[1];
  const double hi = direction == 1 ? box[2] : box[3];
  if (x < lo || x > hi) return 0;
  // Ranges shorter than 1 scale the tolerance down: a range of 0.2 gives 1e-6, while a range of 10
  // stays at 5e-6.
  const double tol = std::min(5e-6, 5e-6 * (hi - lo));
  // The edges must be split first, because the sorting step builds the new faces from edges that
  // already end on the line. Both steps get the same tolerance.
  if (split_face_edges_at_iso(block, face_id, top, direction, x, tol) != 0) return -1;
  int extra = 0;
  int* made = nullptr;
  if (sort_iso_split_edges(block, face_id, top, direction, x, tol, &extra, &made) != 0) {
    delete[] made;
    return -1;
  }
  *n = made ? extra : 0;
  *ids = made;
  return 0;
}

// Takes over the array from split_face and frees it, so the caller owns nothing but the vector.
int split_face_ids(gco_block* block, int face_id, int direction, double x, int* top, int* n,
                   std::vector<int>* ids) {
  ids->clear();
  int* made = nullptr;
  const int rc = split_face(block, face_id, direction, x, top, n, &made);
  if (rc == 0 && made) ids->assign(made, made + *n);
  delete[] made;
  return rc;
}

int update_check_point_uv(gco_block* block, int face_id) {
  if (!brep_options.surf_check) return 0;
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  attributes* list = slot_attributes(block, face_id);
  int found = 0;
  for (int i = 0; list && i < list->count; ++i) {
    attribute& a = list->items[i];
    if (!is_check_point(a)) continue;
    // Counted before the projection, so a face whose points all fail to project still returns 0.
    ++found;
    const double p[3] = {a.values[0].d, a.values[1].d, a.values[2].d};
    double uv[2];
    // A point that does not project keeps the (u, v) it had.
    if (project_uv(block, f->surfid, p, uv) != 0) continue;
    a.values[3].d = uv[0];
    a.values[4].d = uv[1];
  }
  return found ? 0 : -1;
}

int face_outer_uv_polygon(int n, gco::pcurve* const* curves, std::vector<double>* pts) {
  pts->clear();
  try {
    for (int c = 0; c < n; ++c) {
      gco::pcurve* pc = curves[c];
      if (!pc || !pc->points || pc->npoints <= 0) continue;
      const int p = std::max<int>(1, pc->degree);
      // Breakpoints over the evaluated range, normalised to 0..1.
      std::vector<double> breaks;
      // With knots, the breakpoints come from the knot vector. For degree 3 the untrimmed range
      // runs from knots[2] to knots[nk - 3].
      if (pc->kind == 'n' && pc->knots && pc->npoints > pc->degree) {
        const int nk = pcurve_knot_count(pc->degree, pc->npoints);
        const double k0 = pc->knots[pc->degree - 1 >= 0 ? pc->degree - 1 : 0];
        const double k1 = pc->knots[nk - pc->degree >= 0 ? nk - pc->degree : nk - 1];
        double a = k0, b = k1;
        // A trimmed curve is normalised over its extents instead: with extents 2 to 6, a knot at 3
        // becomes 0.25, and knots outside the extents drop out at the test below.
        if (pc->trim_flag == 1) {
          a = pc->extents[0];
          b = pc->extents[1];
        }
        if (!(b > a)) continue;
        breaks.push_back(0.0);
        for (int k = 0; k < nk; ++k) {
          const double t = (pc->knots[k] - a) / (b - a);
          if (t > 0.0 && t < 1.0) breaks.push_back(t);
        }
        breaks.push_back(1.0);
      } else {
        // Kind 's' has npoints - degree equal spans: 7 points of degree 3 give breakpoints 0,
        // 0.25, 0.5, 0.75 and 1. The remaining curves count as a single span.
        const int spans = pc->kind == 's' ? std::max(1, pc->npoints - pc->degree) : 1;
        for (int s = 0; s <= spans; ++s) breaks.push_back((double)s / spans);
      }
      std::vector<double> params{breaks[0]};
      double last = breaks[0];
      for (size_t k = 1; k < breaks.size(); ++k) {
        // Repeated knots give equal breakpoints, which would repeat sample points. last moves only
        // when a breakpoint is accepted, so a run of tiny gaps is still measured from the last one
        // used.
        if (breaks[k] - last <= 1e-7) continue;
        // Degree 2 with breakpoints 0, 0.5 and 1 yields the parameters 0, 0.25, 0.5, 0.75 and 1.
        for (int j = 1; j <= p; ++j) params.push_back(last + (breaks[k] - last) * j / p);
        last = breaks[k];
      }
      std::vector<double> out(3 * params.size());
      if (eval_pcurve_points(pc, (int)params.size(), params.data(), 1, out.data()) != 0) continue;
      for (size_t k = 0; k < params.size(); ++k) {
        pts->push_back(out[3 * k]);
        pts->push_back(out[3 * k + 1]);
      }
    }
  } catch (const std::bad_alloc&) {
    // Cleared so that a caller never works with half a loop.
    pts->clear();
    return -1;
  }
  return 0;
}

int assign_check_points_to_face(gco_block* block, int face_id, std::vector<double>* pool,
                                const double* polygon, int n) {
  // A copy is turned round when clockwise, so the caller's polygon stays as it was and the loop
  // test gets a counterclockwise one.
  std::vector<double> ccw(polygon, polygon + 2 * std::max(0, n));
  if (n >= 3 && polygon_area2(ccw.data(), n) < 0.0)
    for (int i = 0; i < n / 2; ++i) {
      std::swap(ccw[2 * i], ccw[2 * (n - 1 - i)]);
      std::swap(ccw[2 * i + 1], ccw[2 * (n - 1 - i) + 1]);
    }
  int rc = 0;
  std::vector<double> kept;
  kept.reserve(pool->size());
  for (size_t i = 0; i + 5 <= pool->size(); i += 5) {
    const double* pt = pool->data() + i;
    // Zero means strictly inside, a positive result on the boundary and a negative one outside.
    const int where = uv_point_in_loop(n, ccw.data(), pt + 3);
    bool stays = true;
    if (where >= 0) {
      if (add_double_arr_attribute_k_u(block, face_id, ATTR_CODE_FACET_POINT, "FACET_POINT", 5,
                                       pt, ATTR_KNOWN) != 0)
        rc = -1;
      else if (where == 0)
        stays = false;
    }
    // Points on the boundary stay in the pool, so the neighbour across the cut can receive them
    // too.
    if (stays) kept.insert(kept.end(), pt, pt + 5);
  }
  pool->swap(kept);
  return rc;
}

int apportion_check_points(gco_block* block, const int* ids, int nids, gco_block* scratch,
                           int old_id) {
  if (!brep_options.surf_check || nids < 2 || !ids) return 0;
  std::vector<double> pool;
  try {
    // The points have to be read before the loop below, which strips them from ids[0] in its first
    // pass.
    attributes* list = slot_attributes(block, ids[0]);
    for (int i = 0; list && i < list->count; ++i) {
      const attribute& a = list->items[i];
      if (!is_check_point(a)) continue;
      for (int k = 0; k < 5; ++k) pool.push_back(a.values[k].d);
    }
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  if (pool.empty()) return 0;
  std::vector<double> polygon;
  for (int k = 0; k < nids; ++k) {
    const int id = ids[k];
    remove_attributes_by_code(block, id, ATTR_CODE_FACET_POINT);
    gco::face* f = face_at(block, id);
    double box[4], uv[4], xyz[6], c0[2], c1[2];
    bool carried = f && get_face_uv_box(f, box) == 0;
    if (carried) {
      uv[0] = box[0];
      uv[1] = box[1];
      uv[2] = box[2];
      uv[3] = box[3];
      // The pool's (u, v) belong to the surface before the cut, whereas the box belongs to the
      // piece's present surface. Going through xyz links the two parameter spaces.
      carried = eval_surface_points(block, f->surfid, 2, uv, xyz) == 0 &&
                project_uv(scratch, old_id, xyz, c0) == 0 &&
                project_uv(scratch, old_id, xyz + 3, c1) == 0;
    }
    if (!carried) {
      progress_error("Unable to apportion Surface Check data for split Face %d\n", id);
      continue;
    }
    if (face_outer_uv_polygon(f->ndom > 0 ? f->nedges[0] : 0, f->edgecurve, &polygon) != 0) {
      progress_error("Memory allocation error\n");
      return -1;
    }
    // The carry is a pure shift taken from the lower corner; the upper corner only has to project.
    // If the box starts at u = 0 and that corner lands at u = 3 on the old surface, the polygon
    // moves by 3 in u.
    const double du = c0[0] - box[0], dv = c0[1] - box[1];
    for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
      polygon[i] += du;
      polygon[i + 1] += dv;
    }
    assign_check_points_to_face(block, id, &pool, polygon.data(), (int)polygon.size() / 2);
  }
  return 0;
}
