/*
 * Turns an edge's 3D curve into a uv curve by sampling it, inverting the samples onto the surface
 * and reading the run's shape from the uv values. Surface facts are gathered first, because the
 * closed and collapse flags steer how the samples are unwrapped and how their ends at poles are
 * corrected. A run that stays on a boundary line is replaced by a straight line; other runs go to
 * the iterative fit, which samples again from scratch. Both routes build the result in the curve's
 * own direction and reverse it last, together with the 3D ends, so the two stay matched.
 */
#include "parasolid/reader/pcurve_edges_rd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/uv_conditioning.h"
#include "brep/faces/uv_hermite_fit.h"
#include "brep/faces/uv_point_fit.h"
#include "brep/prep/uv_cubic_fit.h"
#include "framework/run_log.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"
#include "geometry/surfaces/uv_unwrap.h"
#include "gco/entity_header.h"
#include "gco/records/psurface.h"

namespace {

// The block borrows the caller's array and reaches just past the higher of the two ids; slots
// above that lie outside its count.
gco_block view(gco_slot* slots, int a, int b) {
  gco_block blk;
  blk.slots = slots;
  blk.count = std::max(a, b) + 1;
  blk.capacity = blk.count;
  blk.fixed = 1;
  return blk;
}

// An empty slot gives 0, so callers can compare types before they touch the record.
int slot_type(const gco_slot* slots, int id) {
  return slots[id].header && slots[id].record ? slots[id].header->type : 0;
}

// The surface facts both routines start from; a psurface keeps its closed flags.
struct surface_facts {
  // Order umin, vmin, umax, vmax: entry k is the low end of coordinate k and entry k + 2 its high
  // end.
  double box[4] = {0, 0, 0, 0};
  // du and dv are collapse flags: 0 none, 1 at the low end, 2 at the high end, 3 at both. cu and
  // cv are 1 where the surface is closed.
  int du = 0, dv = 0, cu = 0, cv = 0, type = 0;
};

surface_facts read_surface_facts(gco_block* blk, int surface_id) {
  surface_facts f;
  get_surface_range(blk, surface_id, &f.du, &f.dv, f.box);
  double b2[4] = {f.box[0], f.box[1], f.box[2], f.box[3]};
  // A failed closed check counts as open in both directions, which switches the unwrapping off.
  if (check_surface_closed(blk, surface_id, &f.cu, &f.cv, b2) != 0) f.cu = f.cv = 0;
  f.type = slot_type(blk->slots, surface_id);
  if (f.type == GCO_PSURFACE) {
    auto* ps = static_cast<gco::psurface*>(blk->slots[surface_id].record);
    ps->uclosed = static_cast<int16_t>(f.cu);
    ps->vclosed = static_cast<int16_t>(f.cv);
  }
  return f;
}

// Distinct knots of the curve as normalised parameters (0..1).
std::vector<double> curve_breaks(const gco::pcurve* pc) {
  std::vector<double> out;
  if (pc->kind == 'n' && pc->knots && pc->npoints > pc->degree) {
    // Knot count for this storage: a cubic with 4 points has 4 + 3 - 1 = 6 knots.
    const int m = pc->npoints + pc->degree - 1;
    int n = 0;
    double* vals = nullptr;
    get_distinct_knots(pc->knots, m, pc->degree, &n, &vals);
    if (n >= 2 && vals) {
      const double a = vals[0], r = vals[n - 1] - vals[0];
      // Knots 2, 3, 6 become 0, 0.25, 1. A zero range adds nothing here and ends in the single
      // interval 0..1 below.
      if (r > 0)
        for (int i = 0; i < n; ++i) out.push_back((vals[i] - a) / r);
    }
    delete[] vals;
  }
  if (out.size() < 2) out = {0.0, 1.0};
  out.front() = 0.0;
  out.back() = 1.0;
  return out;
}

// Breaks 0, 1 give 0, 0.25, 0.5, 0.75, 1. Every fourth value is a break, and the fit depends on
// this to match its spans to the breaks.
std::vector<double> quarter(const std::vector<double>& breaks) {
  std::vector<double> t;
  for (size_t i = 0; i + 1 < breaks.size(); ++i)
    for (int k = 0; k < 4; ++k) t.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * k / 4.0);
  t.push_back(breaks.back());
  return t;
}

// Curve points and derivatives at t, inverted onto the surface from the middle outward.
struct samples {
  // Doubles per sample: curve 6 (point, derivative), uv 2, surf 9 with the surface point first.
  std::vector<double> t, curve, uv, surf;
};

int sample_and_invert(gco_block* blk, int surface_id, gco::pcurve* pc, const std::vector<double>& t,
                      samples* s) {
  const int n = static_cast<int>(t.size());
  s->t = t;
  s->curve.assign(6 * static_cast<size_t>(n), 0.0);
  s->uv.assign(2 * static_cast<size_t>(n), 0.0);
  s->surf.assign(9 * static_cast<size_t>(n), 0.0);
  if (eval_pcurve_tangents(pc, n, t.data(), 1, s->curve.data()) != 0) return -1;
  // With 13 samples mid is 6: the upper walk takes samples 6 to 12, the lower one 6 down to 0.
  // Both start away from the ends, where a pole would leave one parameter undetermined.
  const int mid = n / 2;
  // Upper half in order, from the middle sample on.
  std::vector<double> pts;
  for (int i = mid; i < n; ++i) pts.insert(pts.end(), &s->curve[6 * i], &s->curve[6 * i] + 3);
  const int nu = n - mid;
  std::vector<double> su(9 * static_cast<size_t>(nu)), uu(2 * static_cast<size_t>(nu));
  if (project_point_list_to_surface(pts.data(), nu, blk, surface_id, 5e-6, su.data(), uu.data()))
    return -1;
  std::copy(su.begin(), su.end(), s->surf.begin() + 9 * mid);
  std::copy(uu.begin(), uu.end(), s->uv.begin() + 2 * mid);
  if (mid > 0) {
    // Lower half from the middle down, the middle sample leading the walk.
    pts.clear();
    for (int i = mid; i >= 0; --i) pts.insert(pts.end(), &s->curve[6 * i], &s->curve[6 * i] + 3);
    const int nl = mid + 1;
    std::vector<double> sl(9 * static_cast<size_t>(nl)), ul(2 * static_cast<size_t>(nl));
    if (project_point_list_to_surface(pts.data(), nl, blk, surface_id, 5e-6, sl.data(), ul.data()))
      return -1;
    // Entry 0 is the middle sample, already stored by the upper walk. The others go back in curve
    // order: with mid 6, k = 1 fills sample 5 and k = 6 fills sample 0.
    for (int k = 1; k < nl; ++k) {
      const int i = mid - k;
      std::copy(&sl[9 * k], &sl[9 * k] + 9, &s->surf[9 * i]);
      s->uv[2 * i] = ul[2 * k];
      s->uv[2 * i + 1] = ul[2 * k + 1];
    }
  }
  return 0;
}

// ends must not overlap a or b, since the reversed case would then read values already
// overwritten.
void set_ends(const double* a, const double* b, int dirn, double ends[6]) {
  const double* p = dirn < 1 ? b : a;
  const double* q = dirn < 1 ? a : b;
  for (int i = 0; i < 3; ++i) {
    ends[i] = p[i];
    ends[3 + i] = q[i];
  }
}

// first holds the samples of pass 1 as inverted, before unwrapping and pole corrections. Points
// are printed relative to a psurface's origin, or to zero for other surface types.
void dump_fit_failure(const gco_slot* slots, int surface_id, const gco::pcurve* pc,
                      const samples& first, int surface_type) {
  const int n = static_cast<int>(first.t.size());
  const int mid = n / 2;
  double so[3] = {0, 0, 0};
  const gco::psurface* ps = nullptr;
  if (surface_type == GCO_PSURFACE) {
    ps = static_cast<const gco::psurface*>(slots[surface_id].record);
    for (int i = 0; i < 3; ++i) so[i] = ps->origin[i];
  }
  progress_info("uv1 %f %f  p1 %f %f %f\n", first.uv[2 * mid], first.uv[2 * mid + 1],
                first.curve[6 * mid], first.curve[6 * mid + 1], first.curve[6 * mid + 2]);
  progress_info("normp1 %f %f %f\n", first.surf[9 * mid], first.surf[9 * mid + 1],
                first.surf[9 * mid + 2]);
  progress_info("UV\n");
  for (int i = 0; i < n; ++i) progress_info("X %f Y %f,\n", first.uv[2 * i], first.uv[2 * i + 1]);
  progress_info("Points\n");
  for (int i = 0; i < n; ++i)
    progress_info("X %f Y %f Z %f,   X %f Y %f Z %f,\n", first.curve[6 * i] - so[0],
                  first.curve[6 * i + 1] - so[1], first.curve[6 * i + 2] - so[2],
                  first.surf[9 * i] - so[0], first.surf[9 * i + 1] - so[1],
                  first.surf[9 * i + 2] - so[2]);
  if (ps && ps->rows) {
    progress_info("Surface data degu %d degv %d numu %d numv %d\n", ps->degree_u, ps->degree_v,
                  ps->ncols, ps->nrows);
    progress_info("data relative to surf origin %f %f %f\n", so[0], so[1], so[2]);
    const int nvk = ps->nrows + ps->degree_v - 1;
    for (int r = 0; r < ps->nrows; ++r) {
      const double kv = ps->vknots && r < nvk ? ps->vknots[r] : static_cast<double>(r);
      progress_info("row %d  knot val %f\n", r, kv);
      for (int c = 0; c < ps->ncols; ++c) {
        const double* q = ps->rows[r] + 4 * c;
        progress_info("%f %f %f %f\n", q[0], q[1], q[2], q[3]);
      }
    }
  }
  progress_info("Curve data deg %d numcontrol %d \n", pc->degree, pc->npoints);
  for (int i = 0; pc->points && i < pc->npoints; ++i) {
    const double* q = pc->points + 4 * i;
    // Curve points are stored relative to the curve's own origin, so that is added before the
    // surface origin is taken off.
    progress_info("%f %f %f %f\n", q[0] + pc->origin[0] - so[0], q[1] + pc->origin[1] - so[1],
                  q[2] + pc->origin[2] - so[2], q[3]);
  }
}

}  // namespace

std::vector<double> pcurve_edge_sample_params(const gco::pcurve* pc) {
  std::vector<double> breaks = curve_breaks(pc);
  // Two breaks alone would give 5 samples, too few for the boundary test, which wants at least 10;
  // thirds give 13.
  if (breaks.size() == 2) breaks = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
  return quarter(breaks);
}

int pcurve_edge_uv_curve(gco_slot* slots, int surface_id, int curve_id, int dirn, double ends[6],
                         gco::pcurve** out) {
  gco_block blk = view(slots, surface_id, curve_id);
  int du = 0, dv = 0;
  double box[4] = {0, 0, 0, 0};
  get_surface_range(&blk, surface_id, &du, &dv, box);
  // This route comes before the curve type check, so it also takes curves that are not pcurves.
  if (du == 0 && dv == 0) return create_edge_curve_uv(&blk, surface_id, curve_id, dirn, 5e-5, ends, out);
  if (slot_type(slots, curve_id) != GCO_PCURVE) return -1;
  const surface_facts sf = read_surface_facts(&blk, surface_id);
  auto* pc = static_cast<gco::pcurve*>(slots[curve_id].record);

  // Corner 0 is (umin, vmin), corner 1 (umax, vmax). On a collapsed side the whole side is one
  // point, so one corner is enough to stand for the pole.
  const double corner_uv[4] = {sf.box[0], sf.box[1], sf.box[2], sf.box[3]};
  double corner[6];
  if (eval_surface_points(&blk, surface_id, 2, corner_uv, corner) != 0) {
    progress_error("Error in evaluation of surface\n");
    return -1;
  }
  const double t01[2] = {0.0, 1.0};
  double cend[6];
  if (eval_gco_curve(&blk, curve_id, 2, t01, 1, cend) != 0) {
    progress_error("Error in evaluation of edge curve end points\n");
    return -1;
  }
  auto meets = [&](int c, int e) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (corner[3 * c + i] - cend[3 * e + i]) * (corner[3 * c + i] - cend[3 * e + i]);
    return d < 5e-5 * 5e-5;
  };
  const bool c0s = meets(0, 0), c0e = meets(0, 1), c1s = meets(1, 0), c1e = meets(1, 1);

  samples s;
  if (sample_and_invert(&blk, surface_id, pc, pcurve_edge_sample_params(pc), &s)) return -1;
  const int n = static_cast<int>(s.t.size());
  if (sf.cu == 1 || sf.cv == 1) unwrap_uv_points(s.uv.data(), n, sf.cu, sf.cv, sf.box);
  if (sf.type != GCO_PLANE) fix_uv_ends_at_poles(s.uv.data(), n, 1e-4, sf.du, sf.dv, sf.box);

  // Which boundary line the run follows: fixed coordinate k at value line.
  const int k = sf.dv == 0 ? 1 : 0;  // dv 0: v = vmin / vmax; else u = umin / umax
  const int o = 1 - k;
  const double lines[2] = {sf.box[k], sf.box[k + 2]};
  int held = -1;
  for (int L = 0; L < 2 && held < 0 && n >= 10; ++L) {
    bool on = true;
    // The first and last four samples are left out, because close to a pole the fixed coordinate
    // is poorly determined. With 13 samples, 4 to 8 must lie on the line.
    for (int i = 4; i <= n - 5 && on; ++i) on = std::fabs(s.uv[2 * i + k] - lines[L]) <= 1e-4;
    if (on) held = L;
  }
  if (held >= 0) {
    const double line = lines[held];
    const bool up = s.uv[2 * 5 + o] > s.uv[2 * 4 + o];
    const int flag = k == 1 ? sf.du : sf.dv;  // collapse flag of the travelled coordinate
    const bool lo_collapsed = flag == 1 || flag == 3, hi_collapsed = flag == 2 || flag == 3;
    double st[2], en[2];
    bool ok = true;
    // An end on a pole takes the exact corner value and its sample is not tested. Any other end
    // takes its sample's travelled coordinate and must itself lie on the line, otherwise the
    // straight line is dropped for the fit.
    auto place = [&](double* p, bool at_corner, double corner_value, int sample) {
      p[k] = line;
      if (at_corner) {
        p[o] = corner_value;
      } else {
        p[o] = s.uv[2 * sample + o];
        if (std::fabs(s.uv[2 * sample + k] - line) > 1e-4) ok = false;
      }
    };
    // Corner 0 is the low end and corner 1 the high end, so a falling run starts at corner 1 and
    // finishes at corner 0.
    if (up) {
      place(st, lo_collapsed && c0s, sf.box[o], 0);
      place(en, hi_collapsed && c1e, sf.box[o + 2], n - 1);
    } else {
      place(st, hi_collapsed && c1s, sf.box[o + 2], 0);
      place(en, lo_collapsed && c0e, sf.box[o], n - 1);
    }
    if (ok) {
      gco::pcurve* line_pc = nullptr;
      create_uv_line(st[0], st[1], en[0], en[1], &line_pc);
      if (!line_pc) return -1;
      if (dirn < 1) reverse_pcurve_with_cache(&line_pc);
      set_ends(cend, cend + 3, dirn, ends);
      *out = line_pc;
      return 0;
    }
  }
  return fit_pcurve_edge_uv_curve(slots, surface_id, curve_id, dirn, ends, out);
}

int fit_pcurve_edge_uv_curve(gco_slot* slots, int surface_id, int curve_id, int dirn,
                             double ends[6], gco::pcurve** out) {
  if (slot_type(slots, curve_id) != GCO_PCURVE) return -1;
  gco_block blk = view(slots, surface_id, curve_id);
  const surface_facts sf = read_surface_facts(&blk, surface_id);
  auto* pc = static_cast<gco::pcurve*>(slots[curve_id].record);
  // These are span limits, not samples: each pass quarters them again. A curve with two knots
  // starts with 5 breaks, hence 4 spans and 17 samples.
  std::vector<double> breaks = quarter(curve_breaks(pc));
  const size_t m0 = breaks.size();
  const size_t budget = 128 * m0;
  breaks.reserve(budget);
  const bool collapsed = sf.du != 0 || sf.dv != 0;
  double tol = 1.0;
  samples first;
  for (int pass = 1; pass <= 12; ++pass) {
    samples s;
    const std::vector<double> t = quarter(breaks);
    if (sample_and_invert(&blk, surface_id, pc, t, &s)) return -1;
    const int n = static_cast<int>(t.size());
    // Copied before the corrections below alter s, so a later dump shows the raw inversion.
    if (pass == 1) first = s;
    if (sf.cu == 1 || sf.cv == 1) unwrap_uv_points(s.uv.data(), n, sf.cu, sf.cv, sf.box);
    if (sf.type != GCO_PLANE) fix_uv_ends_at_poles(s.uv.data(), n, 1e-5, sf.du, sf.dv, sf.box);
    std::vector<double> duv(2 * static_cast<size_t>(n));
    // The tangents are computed from the uv values, so unwrapping and the pole correction have to
    // come first.
    if (compute_uv_tangents(s.curve.data(), s.surf.data(), s.uv.data(), t.data(), n, sf.du, sf.dv,
                            sf.box, duv.data()))
      return -1;
    if (collapsed) fix_uv_pole_ends(s.uv.data(), duv.data(), n, 5e-6, sf.du, sf.dv, sf.box);
    // Equals breaks.size() - 1, so span i runs from breaks[i] to breaks[i + 1] and a failed flag
    // points straight at the interval to refine.
    const int spans = (n - 1) / 4;
    std::vector<int> flags(static_cast<size_t>(spans), 0);
    gco::pcurve* fit = nullptr;
    if (fit_uv_cubic_segments(s.uv.data(), duv.data(), s.surf.data(), t.data(), n, 4, tol, &fit,
                              flags.data()) == 0 && fit) {
      if (dirn < 1) reverse_pcurve_with_cache(&fit);
      set_ends(&s.curve[0], &s.curve[6 * (n - 1)], dirn, ends);
      *out = fit;
      return 0;
    }
    std::vector<int> failed;
    for (int i = 0; i < spans; ++i)
      if (flags[static_cast<size_t>(i)] != 0) failed.push_back(i);
    // From here on a collapsed surface keeps its breaks; only the tolerance may still change
    // between passes.
    if (pass >= 7 && collapsed) {
      if (spans_failed_at_poles(s.uv.data(), n, static_cast<int>(failed.size()), failed.data(), 4,
                                1e-5, sf.du, sf.dv, sf.box) == 0)
        tol *= 10.0;
      continue;
    }
    // Pass 12 does not refine, as no pass would be left to use the new breaks.
    if (pass <= 11 && breaks.size() + failed.size() < budget) {
      std::vector<double> nb;
      for (size_t i = 0; i + 1 < breaks.size(); ++i) {
        nb.push_back(breaks[i]);
        if (std::find(failed.begin(), failed.end(), static_cast<int>(i)) == failed.end()) continue;
        const double a = breaks[i], w = breaks[i + 1] - breaks[i];
        // With breaks 0, 0.25, 0.5 and span 1 failed, passes 1 to 3 add 0.3125, 0.375 and 0.4375;
        // later passes add just 0.375. Spans that passed stay whole.
        if (pass <= 3) {
          nb.push_back(a + 0.25 * w);
          nb.push_back(a + 0.5 * w);
          nb.push_back(a + 0.75 * w);
        } else {
          nb.push_back(a + 0.5 * w);
        }
      }
      nb.push_back(breaks.back());
      breaks = nb;
      // Pass 1 fits at 1, pass 2 at 100, pass 3 at 10000. A failure that flags no span leaves the
      // breaks alone and is retried with the looser tolerance.
      tol *= 100.0;
      continue;
    }
    dump_fit_failure(slots, surface_id, pc, first, sf.type);
    return -1;
  }
  // Reached when a collapsed surface has used up passes 7 to 12.
  return -1;
}
