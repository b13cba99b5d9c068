/*
 * Measures the contours of prisms and pyramids, flattens them onto their plane, and tidies uv
 * curves and control nets against a tolerance. A contour arrives as a list of curve ids, a contour
 * definition or a prism's slot id; each form is reduced to a list of ids, which centre_of_ids or
 * project_ids then resolves in the block. A frame is nine numbers: origin, x axis, y axis. The
 * last two functions stand apart and work directly on the record they are given.
 */
#include "brep/shapes/profile_ops.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/plane_projection.h"

namespace {

// Entity type of a live slot with a record, else 0 (reported as such by the callers).
int curve_slot_type(gco_block* block, int id, void** record) {
  gco_slot* s = gco_slot_at(block, id);
  *record = nullptr;
  if (!s || !s->header || !s->record) return 0;
  *record = s->record;
  return s->header->type;
}

// Start point of one profile curve; 0, or -1 when it cannot be had.
int curve_start_point(gco_block* block, int id, double p[3], int* type) {
  void* rec = nullptr;
  *type = curve_slot_type(block, id, &rec);
  if (*type == GCO_CONIC) {
    // A conic is stored by centre, radius and angles, not by points, so its point has to be
    // evaluated, here at parameter 0.
    const double u0 = 0.0;
    return eval_conic_points(static_cast<const gco::conic*>(rec), 1, &u0, 1, p) == 0 ? 0 : -1;
  }
  if (*type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(rec);
    if (s->nsections < 1 || !s->sections || s->sections[0].npoints < 1 || !s->sections[0].points)
      return -1;
    for (int k = 0; k < 3; ++k) p[k] = s->sections[0].points[k];
    return 0;
  }
  if (*type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(rec);
    if (pc->npoints < 1 || !pc->points) return -1;
    // The control points are stored relative to the record's origin, which has to be added to get
    // the position.
    for (int k = 0; k < 3; ++k) p[k] = pc->points[k] + pc->origin[k];
    return 0;
  }
  return -1;
}

// Averages the curves' start points, drops the mean onto the frame's plane and takes the largest
// distance from there to a start point as the size. For a frame in the xy plane at the origin and
// start points (0, 0, 5), (2, 0, 5), (2, 2, 5), (0, 2, 5), the mean is (1, 1, 5), h is 5, the
// centre is (1, 1, 0) and the size is sqrt(27), about 5.2, since the start points themselves are
// not projected.
int centre_of_ids(gco_block* block, const std::vector<int32_t>& ids, const double frame[9],
                  double centre[3], double* size) {
  int result = 0;
  std::vector<double> pts;
  for (int32_t id : ids) {
    double p[3];
    int type = 0;
    if (curve_start_point(block, id, p, &type) != 0) {
      progress_error("Error in curve point calc for type %d\n", type);
      // One bad curve makes the result -1, but centre and size are still worked out from the
      // remaining curves.
      result = -1;
      continue;
    }
    pts.insert(pts.end(), p, p + 3);
  }
  const size_t n = pts.size() / 3;
  // Without a single point the mean stays at the frame's origin, which gives that origin as centre
  // and a size of 0.
  double mean[3] = {frame[0], frame[1], frame[2]};
  if (n > 0) {
    mean[0] = mean[1] = mean[2] = 0.0;
    for (size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) mean[k] += pts[3 * i + k];
    for (int k = 0; k < 3; ++k) mean[k] /= static_cast<double>(n);
  }
  double normal[3];
  // If the axes give no unit normal, the caller gets the mean unprojected and *size is not
  // written.
  if (vec_unit_cross(frame + 3, frame + 6, normal, 1e-5) != 0) {
    for (int k = 0; k < 3; ++k) centre[k] = mean[k];
    return -1;
  }
  double rel[3];
  vec_sub(mean, frame, rel);
  const double h = vec_dot(rel, normal);
  for (int k = 0; k < 3; ++k) centre[k] = mean[k] - h * normal[k];
  double largest = 0.0;
  for (size_t i = 0; i < n; ++i) {
    double d = 0.0;
    vec_distance(centre, &pts[3 * i], &d);
    if (d > largest) largest = d;
  }
  *size = largest;
  return result;
}

// Every curve id of a contour definition, region by region, loop by loop.
std::vector<int32_t> contour_ids(const gco::cont_def* def) {
  std::vector<int32_t> ids;
  if (!def || !def->sols) return ids;
  for (int i = 0; i < def->n_sols; ++i) {
    const gco::cont_sol* sol = def->sols[i];
    if (!sol || !sol->doms) continue;
    for (int j = 0; j < sol->n_doms; ++j) {
      const gco::cont_dom* dom = sol->doms[j];
      if (!dom || !dom->curve_ids) continue;
      // A negative count is taken as an empty loop, so the end pointer never lies before the
      // start.
      ids.insert(ids.end(), dom->curve_ids, dom->curve_ids + (dom->n_curves > 0 ? dom->n_curves : 0));
    }
  }
  return ids;
}

// The kind has to be checked before the cast, since prim is untyped and is read as a plswp for
// kind 8 alone. A record without a profile is refused here, so callers may use sw->profile
// unchecked.
gco::plswp* prism_record(gco_block* block, int prism_id) {
  gco_slot* s = gco_slot_at(block, prism_id);
  if (!s || !s->header || s->header->type != GCO_PSOL || !s->record) return nullptr;
  auto* p = static_cast<gco::psol*>(s->record);
  if (p->kind != 8 || !p->prim) return nullptr;
  auto* sw = static_cast<gco::plswp*>(p->prim);
  return sw->profile ? sw : nullptr;
}

int project_ids(gco_block* block, const std::vector<int32_t>& ids, const double origin[3],
                const double x_axis[3], const double y_axis[3]) {
  double n[3];
  if (vec_unit_cross(x_axis, y_axis, n, 1e-5) != 0) return -1;
  // The fourth coefficient makes n . p + d zero on the plane: origin (0, 0, 5) with the x and y
  // directions as axes gives n = (0, 0, 1) and d = -5. One plane serves the whole list and is
  // freed after the loop.
  gco::plane* pl = create_plane(2500, n[0], n[1], n[2], -vec_dot(n, origin), origin, x_axis, y_axis);
  if (!pl) return -1;
  int total = 0;
  for (int32_t id : ids) {
    void* rec = nullptr;
    const int type = curve_slot_type(block, id, &rec);
    if (type == GCO_STRING) {
      total += project_string_to_plane(static_cast<gco::string*>(rec), pl);
    } else if (type == GCO_PCURVE) {
      total += project_pcurve_to_plane(static_cast<gco::pcurve*>(rec), pl);
    } else if (type == GCO_CONIC) {
      progress_error("Error in projection of conic\n");
      total = -1;
    } else {
      progress_error("Error in projection of curce type %d\n", type);
      total = -1;
    }
  }
  free_plane(&pl);
  return total;
}

}  // namespace

// A null curve_ids is accepted when count is zero or less; the centre is then the frame's origin.
int pyramid_contour_centre(gco_block* block, int count, const int32_t* curve_ids,
                           const double frame[9], double centre[3], double* size) {
  if (!frame || !centre || !size || (count > 0 && !curve_ids)) return -1;
  std::vector<int32_t> ids;
  if (count > 0) ids.assign(curve_ids, curve_ids + count);
  return centre_of_ids(block, ids, frame, centre, size);
}

int contour_def_centre(gco_block* block, const gco::cont_def* def, const double frame[9],
                       double centre[3], double* size) {
  if (!def || !frame || !centre || !size) return -1;
  return centre_of_ids(block, contour_ids(def), frame, centre, size);
}

// The prism brings its own frame, the one stored with its profile.
int prism_contour_centre(gco_block* block, int prism_id, double centre[3], double* size) {
  gco::plswp* sw = prism_record(block, prism_id);
  if (!sw) return -1;
  return contour_def_centre(block, sw->profile, sw->profile->frame, centre, size);
}

int project_contour_to_plane(gco_block* block, const gco::cont_def* def, const double origin[3],
                             const double x_axis[3], const double y_axis[3]) {
  if (!def || !origin || !x_axis || !y_axis) return -1;
  return project_ids(block, contour_ids(def), origin, x_axis, y_axis);
}

int project_prism_contour_to_plane(gco_block* block, int prism_id) {
  gco::plswp* sw = prism_record(block, prism_id);
  if (!sw) return -1;
  const double* f = sw->profile->frame;
  return project_contour_to_plane(block, sw->profile, f, f + 3, f + 6);
}

int project_pyramid_contour_to_plane(gco_block* block, int count, const int32_t* curve_ids,
                                     const double frame[9]) {
  if (!frame || (count > 0 && !curve_ids)) return -1;
  std::vector<int32_t> ids;
  if (count > 0) ids.assign(curve_ids, curve_ids + count);
  return project_ids(block, ids, frame, frame + 3, frame + 6);
}

// Returns 1 for a curve along vmin, 2 for vmax, 3 for umin, 4 for umax and 0 for none of them. A
// curve counts as lying on a side only if all its control points are within tol of it.
int uv_curve_box_side(const gco::pcurve* pc, double umin, double vmin, double umax, double vmax,
                      double tol) {
  if (!pc) return 0;
  if (pc->npoints < 1 || !pc->points) return 1;
  auto all = [&](int coord, double value) {
    for (int i = 0; i < pc->npoints; ++i) {
      const double x = pc->points[4 * i + coord] + pc->origin[coord];
      // Written as a negated <= so that a NaN coordinate fails the test.
      if (!(std::fabs(x - value) <= tol)) return false;
    }
    return true;
  };
  // The order decides for a curve shrunk into a corner: in the box 0..1, one with all its points
  // at (0, 0) gives 1, not 3.
  if (all(1, vmin)) return 1;
  if (all(1, vmax)) return 2;
  if (all(0, umin)) return 3;
  if (all(0, umax)) return 4;
  return 0;
}

// Pulls nearly equal coordinates of neighbouring control points to exactly the same value. It
// treats x, y and z separately and leaves the fourth number of each point alone. The corners are
// settled first because the edge rows are then compared with them. A net with a missing row is
// left untouched.
void snap_psurface_control_net(gco::psurface* s, double tol) {
  if (!s || !s->rows || s->nrows < 1 || s->ncols < 1) return;
  const int R = s->nrows, C = s->ncols;
  for (int r = 0; r < R; ++r)
    if (!s->rows[r]) return;
  bool moved = false;
  for (int k = 0; k < 3; ++k) {
    auto P = [&](int r, int c) -> double& { return s->rows[r][4 * c + k]; };
    auto close = [&](double a, double b) { return std::fabs(a - b) < tol; };
    auto set = [&](double& x, double v) {
      // Only a real change of value counts as a move, so a net that is already exact keeps its
      // caches.
      if (x != v) moved = true;
      x = v;
    };
    auto to_value_or_zero = [&](double& x, double ref) {
      // The reference wins over zero: with tol 0.01, ref 0.015 and x 0.008, x becomes 0.015
      // although it is also near 0.
      if (close(x, ref)) set(x, ref);
      else if (std::fabs(x) < tol) set(x, 0.0);
    };
    // Corners.
    if (std::fabs(P(0, 0)) < tol) set(P(0, 0), 0.0);
    to_value_or_zero(P(R - 1, 0), P(0, 0));
    to_value_or_zero(P(0, C - 1), P(0, 0));
    {
      double& last = P(R - 1, C - 1);
      if (close(last, P(0, C - 1))) set(last, P(0, C - 1));
      else if (close(last, P(R - 1, 0))) set(last, P(R - 1, 0));
      else if (close(last, P(0, 0))) set(last, P(0, 0));
      else if (std::fabs(last) < tol) set(last, 0.0);
    }
    // First row: from the first corner on, then back from the other corner.
    for (int c = 1; c < C; ++c) {
      // With tol 0.01 the row 0, 0.004, 0.5, 0.996, 1 becomes 0, 0, 0.5, 1, 1: the forward run
      // stops at 0.5, then the backward run starts beside the far corner and stops there too.
      // Values are compared with the corner, not with their neighbour, so small steps cannot add
      // up along a run.
      if (!close(P(0, c), P(0, 0))) {
        for (int b = C - 2; b >= 1 && close(P(0, b), P(0, C - 1)); --b) set(P(0, b), P(0, C - 1));
        break;
      }
      set(P(0, c), P(0, 0));
    }
    // First column likewise.
    for (int r = 1; r < R; ++r) {
      if (!close(P(r, 0), P(0, 0))) {
        for (int b = R - 2; b >= 1 && close(P(b, 0), P(R - 1, 0)); --b) set(P(b, 0), P(R - 1, 0));
        break;
      }
      set(P(r, 0), P(0, 0));
    }
    // Along every further row, then every further column.
    for (int r = 1; r < R; ++r)
      for (int c = 1; c < C && close(P(r, c), P(r, 0)); ++c) set(P(r, c), P(r, 0));
    // This pass sees the values the row pass has already moved. Row 0 and column 0 serve as
    // references in these two passes and are not changed by them.
    for (int c = 1; c < C; ++c)
      for (int r = 1; r < R && close(P(r, c), P(0, c)); ++r) set(P(r, c), P(0, c));
  }
  // Cached results belong to the old control points and must not outlive a move.
  if (moved) {
    free_psurface_iso_cache(&s->cache);
    s->closure_cache = 0;
  }
}
