// Edge-use uv curve dispatch, strings and pole snapping.

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/edge_uv_sampling.h"
#include "brep/faces/uv_point_fit.h"
#include "framework/run_log.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_unwrap.h"

namespace {

void unsupported_curve(int type) {
  progress_error("Error in creation of edge curve ");
  progress_error("- unsupported curve type %d\n", type);
}

// The result is squared, so a tolerance compared with it must be squared as well.
double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return vec_dot(d, d);
}

// Sample parameters of one attempt over the whole first section, in its point-index
// parameter: every vertex is a sample, each segment getting its share of the N - 1
// intervals. Returns false when there are more segments than intervals.
bool string_sample_params(int segments, int N, std::vector<double>* t) {
  // With no more segments than intervals, each segment gets at least one interval, which keeps i1
  // - i0 below from being zero.
  if (segments < 1 || segments > N - 1) return false;
  t->assign((size_t)N, 0.0);
  for (int k = 0; k < segments; ++k) {
    // Integer shares spread the remainder: N = 21 with 3 segments gives bounds 0, 6, 13 and 20, so
    // 6, 7 and 7 intervals. At i = i0 the parameter is exactly k, which puts a sample on the
    // vertex.
    const long i0 = (long)(N - 1) * k / segments, i1 = (long)(N - 1) * (k + 1) / segments;
    for (long i = i0; i < i1; ++i) (*t)[i] = k + (double)(i - i0) / (double)(i1 - i0);
  }
  (*t)[N - 1] = segments;
  return true;
}

// One attempt of the string method with N samples and run length s. Returns 0 with *out,
// 1 when the fit is rejected (or the samples cannot hold every vertex), -1 on failure.
int string_attempt(gco_block* block, int surface_id, const gco::string* str, int N, int s,
                   int uclosed, int vclosed, int ucode, int vcode, const double* box, double su,
                   double sv, int dirn, double* ends, gco::pcurve** out) {
  const int segments = str->sections[0].npoints - 1;
  std::vector<double> t;
  // Returning 1 rather than -1 lets the caller try again with more samples, which may then hold
  // every vertex.
  if (!string_sample_params(segments, N, &t)) return 1;
  std::vector<double> pts(3 * (size_t)N);
  if (eval_string_params(str, N, t.data(), 0, pts.data()) != 0) return -1;
  const double c = std::sqrt(dist2(&pts[0], &pts[3 * (size_t)(N - 1)]));
  // Ends that meet leave only two samples. N / 2 is then 1, so the control point test below turns
  // down whatever fit comes back, and a closed string gets no curve from this method.
  if (c <= 1e-6) {
    std::copy(&pts[3 * (size_t)(N - 1)], &pts[3 * (size_t)N], &pts[3]);
    N = 2;
  }
  // Short chords tighten the projection: 0.0005 gives 5e-6. At 0.001 the two branches meet at
  // 1e-5.
  const double ptol = (c > 1e-6 && c < 0.001) ? 0.01 * c : 1e-5;
  std::vector<double> surf(9 * (size_t)N), uv(2 * (size_t)N);
  if (project_point_list_to_surface(pts.data(), N, block, surface_id, ptol, surf.data(),
                                    uv.data()) != 0)
    return -1;
  if (uclosed || vclosed) unwrap_uv_points(uv.data(), N, uclosed, vclosed, box);
  if ((ucode || vcode) && fix_uv_list_pole_ends(N, ptol, uv.data(), ucode, vcode, box) != 0)
    return -1;
  // Values within a hair of a side are put exactly on it, so that the fit works with the boundary
  // value itself. This comes after unwrapping and the pole step, as both may still change uv.
  for (int i = 0; i < N; ++i) {
    double* p = &uv[2 * (size_t)i];
    if (std::fabs(p[0] - box[0]) < su)
      p[0] = box[0];
    else if (std::fabs(p[0] - box[2]) < su)
      p[0] = box[2];
    if (std::fabs(p[1] - box[1]) < sv)
      p[1] = box[1];
    else if (std::fabs(p[1] - box[3]) < sv)
      p[1] = box[3];
  }
  gco::pcurve* fit = nullptr;
  if (fit_uv_points_bspline(uv.data(), N, s, &fit) != 0) return -1;
  if (!fit) return -1;
  // A fit with about as many points as samples has smoothed nothing. With N = 51 the limit is 25:
  // 24 control points pass, 25 are rejected. The fit is freed because the next attempt makes its
  // own.
  if (fit->npoints >= N / 2) {
    free_pcurve(&fit);
    return 1;
  }
  const double* first = &pts[0];
  const double* last = &pts[3 * (size_t)(N - 1)];
  // ends is written only once the fit is accepted, so rejected attempts leave it untouched.
  if (dirn > 0) {
    std::copy(first, first + 3, ends);
    std::copy(last, last + 3, ends + 3);
  } else {
    reverse_pcurve_with_cache(&fit);
    std::copy(last, last + 3, ends);
    std::copy(first, first + 3, ends + 3);
  }
  *out = fit;
  return 0;
}

// Puts the curve's own pcurve back into its slot however the call ends.
struct slot_record_swap {
  // The guard owns neither record; it only remembers which one to put back. Freeing the
  // replacement stays with the caller.
  gco_slot* slot;
  void* own;
  slot_record_swap(gco_slot* s, void* replacement) : slot(s), own(s->record) {
    s->record = replacement;
  }
  // The stored pointer is written back whatever the slot holds by now, so the slot may be given
  // another record while the guard lives.
  ~slot_record_swap() { slot->record = own; }
  // A copy would restore the slot a second time, possibly after it had been given something else.
  slot_record_swap(const slot_record_swap&) = delete;
  slot_record_swap& operator=(const slot_record_swap&) = delete;
};

}  // namespace

int create_edge_curve_uv(gco_block* block, int surface_id, int curve_id, int dirn, double tol,
                         double* ends, gco::pcurve** out) {
  const int type = edge_entity_type(block, curve_id);
  switch (type) {
    case GCO_CONIC:
      return create_edge_curve_uv_sampled(block, surface_id, curve_id, dirn, tol, ends, out);
    case GCO_STRING:
      // The string method takes no tolerance from the caller; tol counts only in the sampled
      // fallback.
      if (create_edge_curve_uv_string(block, surface_id, curve_id, dirn, ends, out) == 0) return 0;
      return create_edge_curve_uv_sampled(block, surface_id, curve_id, dirn, tol, ends, out);
    case GCO_PCURVE:
      return create_edge_curve_uv_pcurve(block, surface_id, curve_id, dirn, tol, ends, out);
    default:
      unsupported_curve(type);
      return -1;
  }
}

int create_edge_curve_uv_alt(gco_block* block, int surface_id, int curve_id, int dirn,
                             double* ends, gco::pcurve** out) {
  const int type = edge_entity_type(block, curve_id);
  switch (type) {
    case GCO_CONIC:
      return create_edge_curve_uv_conic_alt(block, surface_id, curve_id, dirn, ends, out);
    case GCO_STRING:
      if (create_edge_curve_uv_string(block, surface_id, curve_id, dirn, ends, out) == 0) return 0;
      return create_edge_curve_uv_conic_alt(block, surface_id, curve_id, dirn, ends, out);
    case GCO_PCURVE: {
      // A failed attempt leaves *out alone, so the next method can be given the same arguments.
      if (create_edge_curve_uv_pcurve_alt(block, surface_id, curve_id, dirn, ends, out) == 0)
        return 0;
      const int rc = project_edge_curve_uv(block, surface_id, curve_id, dirn, ends, out);
      // The failed method may already have logged errors; this line tells the reader of the log
      // that the edge did get a curve.
      if (rc == 0) progress_info("  - Alternate method OK, ignore last error(s)");
      return rc;
    }
    default:
      unsupported_curve(type);
      return -1;
  }
}

int create_edge_curve_uv_string(gco_block* block, int surface_id, int curve_id, int dirn,
                                double* ends, gco::pcurve** out) {
  if (!ends || !out || edge_entity_type(block, curve_id) != GCO_STRING) return -1;
  const int stype = edge_entity_type(block, surface_id);
  if (stype < 0) return -1;
  const auto* str = static_cast<const gco::string*>(gco_slot_at(block, curve_id)->record);
  if (str->nsections < 1 || !str->sections || str->sections[0].npoints < 2 ||
      !str->sections[0].points)
    return -1;
  int uclosed = 0, vclosed = 0, ucode = 0, vcode = 0;
  double box[4] = {0.0, 0.0, 1.0, 1.0};
  if (stype == GCO_PSURFACE) {
    auto* ps = static_cast<gco::psurface*>(gco_slot_at(block, surface_id)->record);
    // A psurface is tested through its record and keeps the flags. A plane skips the closure test
    // and stays open in both directions.
    psurface_closed(ps, &uclosed, &vclosed, box);
    ps->uclosed = (int16_t)uclosed;
    ps->vclosed = (int16_t)vclosed;
  } else if (stype != GCO_PLANE) {
    if (check_surface_closed(block, surface_id, &uclosed, &vclosed, box) != 0) uclosed = vclosed = 0;
  }
  get_surface_range(block, surface_id, &ucode, &vcode, box);
  // Snap widths are a fraction of the range, so a u range of 10 gives 1e-4. Cylinders and cones
  // take a fixed 1e-5 in u instead, while v stays relative.
  double su = 1e-5 * (box[2] - box[0]);
  const double sv = 1e-5 * (box[3] - box[1]);
  if (stype == GCO_CYLINDER || stype == GCO_CONE) su = 1e-5;
  try {
    // Samples number s * a + 1: first 20 * 1 + 1 = 21, then with s = 10 and a = 5, 10, ... 45 they
    // are 51, 101, ... 451. At a = 50 the loop gives up.
    int a = 1, s = 20, grown = 0;
    while (a < 50) {
      const int rc = string_attempt(block, surface_id, str, s * a + 1, s, uclosed, vclosed, ucode,
                                    vcode, box, su, sv, dirn, ends, out);
      // Only a rejected fit (1) goes on to a denser attempt; success and hard failure both end the
      // search.
      if (rc <= 0) return rc;
      a += grown ? 5 : 4;
      grown = 1;
      s = 10;
    }
  } catch (const std::bad_alloc&) {
    progress_error("could not allocate enough memory");
  }
  return -1;
}

int fix_edge_curve_ends_uv(gco_block* block, int surface_id, int curve_id, int dirn,
                           double snap_tol, double fit_tol, double* ends, gco::pcurve** out) {
  if (!ends || !out || edge_entity_type(block, curve_id) != GCO_PCURVE) return -1;
  int ucode = 0, vcode = 0;
  double box[4] = {0.0, 0.0, 1.0, 1.0};
  get_surface_range(block, surface_id, &ucode, &vcode, box);
  // Without a collapsed side there is no pole point to move an end onto.
  if (ucode == 0 && vcode == 0) return -1;
  int found = 0;
  double range[2] = {0.0, 1.0};
  // A failed search counts the same as nothing found: the whole curve is then used.
  const bool ranged =
      curve_range_from_pole(block, surface_id, curve_id, ucode, vcode, fit_tol, &found, range) == 0 &&
      found;
  double C[6];
  if (ranged) {
    // The range holds absolute parameters (flag 0), whereas the whole curve below is asked for by
    // the normalised 0 and 1 (flag 1).
    if (eval_gco_curve(block, curve_id, 2, range, 0, C) != 0) return -1;
  } else {
    const double tn[2] = {0.0, 1.0};
    if (eval_gco_curve(block, curve_id, 2, tn, 1, C) != 0) return -1;
  }
  // The box is ordered umin, vmin, umax, vmax, so read as two uv pairs it gives S0 and then S1.
  const double corners[4] = {box[0], box[1], box[2], box[3]};
  double S[6];
  if (eval_surface_points(block, surface_id, 2, corners, S) != 0) return -1;
  // Near pairs in the order (S0, C0), (S0, C1), (S1, C0), (S1, C1).
  bool near[4];
  double gap[4];
  bool any = false;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double d2 = dist2(S + 3 * i, C + 3 * j);
      near[2 * i + j] = d2 < snap_tol * snap_tol;
      gap[2 * i + j] = std::sqrt(d2);
      any = any || near[2 * i + j];
    }
  // Leaving here comes before the copy is made, so there is nothing to release.
  if (!any) return -1;

  gco_slot* slot = gco_slot_at(block, curve_id);
  gco::pcurve* own = static_cast<gco::pcurve*>(slot->record);
  gco::pcurve* copy = copy_pcurve(&own);
  if (!copy) return -1;
  int rc = -1;
  {
    // The block around the guard matters: the slot has its own pcurve back before the copy is
    // freed, and so never points at a freed record.
    slot_record_swap swap(slot, copy);
    double L = 0.0;
    bool ok = true;
    if (ranged) {
      copy->extents[0] = range[0];
      copy->extents[1] = range[1];
      copy->trim_flag = 1;
      ok = trim_pcurve_to_extents(&copy) == 0;
      slot->record = copy;  // the trim may have replaced the record
    }
    // The length is taken after the trim, since the gap test below has to measure against the part
    // that is really fitted.
    ok = ok && pcurve_length(copy, &L) == 0;
    if (ok) {
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          const int p = 2 * i + j;
          if (!near[p] || copy->npoints < 2) continue;
          // Points are stored as four doubles. a is the end control point and b its neighbour: the
          // first two for j = 0, the last two for j = 1.
          const double* a = copy->points + 4 * (size_t)(j == 0 ? 0 : copy->npoints - 1);
          const double* b = copy->points + 4 * (size_t)(j == 0 ? 1 : copy->npoints - 2);
          const double leg = std::sqrt(dist2(a, b));
          // Both limits keep the move small against the curve: with L = 10 and a leg of 1, a gap
          // of 0.15 is closed but 0.25 is not. If both pole points qualify for the same end, S1
          // comes later and wins.
          if (gap[p] < 0.1 * L && gap[p] < 0.2 * leg)
            set_pcurve_end_control_point(copy, S + 3 * i, j);
        }
      // The sampled method finds the copy through curve_id because the slot still holds it. It
      // runs even when no end point was moved.
      rc = create_edge_curve_uv_sampled(block, surface_id, curve_id, dirn, fit_tol, ends, out);
    }
  }
  free_pcurve(&copy);
  return rc;
}
