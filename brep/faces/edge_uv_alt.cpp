// Alternate uv-curve methods: the sampled method with fixed tolerances, its forced last
// resort for pcurves, and an unfitted uv polyline through projected samples.

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/edge_uv_sampling.h"
#include "brep/faces/uv_hermite_fit.h"
#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_unwrap.h"

namespace {

// Tolerances of the alternates: fixed, not derived from the face's tolerance.
uv_sampling_settings alt_settings() {
  // Both alternates start from this one set of values; the pcurve one then switches on two more
  // flags.
  uv_sampling_settings st;
  st.fit_tol = 5e-5;
  // Of the three tolerances only this one goes through the unit factor; the fit and snap values
  // are used as written.
  st.proj_tol = tol_by_unit_factor(5e-6);
  st.snap_tol = 1e-5;
  st.range_with_tol = 0;
  st.doubling_pass = 4;
  return st;
}

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(vec_dot(d, d));
}

}  // namespace

// The curve's type is not tested, because create_edge_curve_uv_alt also sends strings here when
// their own method fails.
int create_edge_curve_uv_conic_alt(gco_block* block, int surface_id, int curve_id, int dirn,
                                   double* ends, gco::pcurve** out) {
  return run_sampled_uv_method(block, surface_id, curve_id, dirn, alt_settings(), ends, out);
}

int create_edge_curve_uv_pcurve_alt(gco_block* block, int surface_id, int curve_id, int dirn,
                                    double* ends, gco::pcurve** out) {
  if (edge_entity_type(block, curve_id) != GCO_PCURVE) return -1;
  uv_sampling_settings st = alt_settings();
  st.unwrap_u_every_pass = 1;
  st.forced_last_resort = 1;
  return run_sampled_uv_method(block, surface_id, curve_id, dirn, st, ends, out);
}

int fit_uv_edge_curve_forced(gco_block* block, int surface_id, int curve_id, const double* uv,
                         const double* derivs, const double* surface, const double* curve,
                         const double* params, int N, int m, double tol, int relax, int pass,
                         gco::pcurve** out, const int* failed) {
  // N must be at least m + 1 so that there is one whole span. Neighbouring spans share a sample: N
  // = 9 with m = 4 gives S = 2, samples 0 to 4 and 4 to 8.
  if (!out || !failed || m < 2 || N < m + 1) return -1;
  const int S = (N - 1) / m;
  gco::pcurve* fit = nullptr;
  {
    // The inner block ends the forcing as soon as the fit is done, also on the early return, so
    // the evaluations of the report run without it.
    fit_forcing_scope forcing(true);
    // These flags belong to the forced fit and are dropped with the block. The report goes by the
    // caller's failed array instead.
    std::vector<int> flags((size_t)S, 0);
    if (fit_uv_hermite_segments(uv, derivs, surface, curve, params, N, m, tol, relax, pass, &fit,
                                flags.data()) != 0 || !fit)
      return -1;
  }
  // The distances are a report only: a sample whose distance cannot be had is not
  // reported, and the fit stands either way.
  for (int s = 0; s < S; ++s) {
    if (failed[s] == 0) continue;
    // Only the inner samples of a span are reported, not the two it shares with its neighbours:
    // span 1 with m = 4 gives samples 5, 6 and 7.
    for (int j = 1; j < m; ++j) {
      const int i = s * m + j;
      double fuv[3], X[3], foot[3], t = 0.0, d = 0.0;
      // The chain runs from parameter to uv on the fit, to the surface point, to its foot on the
      // edge curve. params[i] is used on the fit directly, so the fit has to keep the parameters
      // of the samples.
      if (eval_pcurve_points(fit, 1, &params[i], 0, fuv) != 0 ||
          eval_surface_points(block, surface_id, 1, fuv, X) != 0 ||
          project_point_to_curve_tol(block, curve_id, X, 0.01 * tol, foot, &t, &d) != 0)
        continue;
      if (d > 0.0) {
        // Each surface entry holds nine doubles and starts with the sample's own surface point, so
        // the log gives the fitted image's distance from the curve and from that point.
        const double* R = surface + 9 * (size_t)i;
        progress_info("dist to curve %f to normpt %f", d, dist3(X, R));
        progress_info("      at %f %f %f, %f %f %f", X[0], X[1], X[2], R[0], R[1], R[2]);
      }
    }
  }
  *out = fit;
  return 0;
}

namespace {

// Closure and range come first because the unwrapping and the pole step depend on them. ends and
// *out are written last, so a failure before that leaves both alone.
int polyline_uv(gco_block* block, int surface_id, int curve_id, int dirn, double* ends,
                gco::pcurve** out) {
  int uclosed = 0, vclosed = 0, ucode = 0, vcode = 0;
  double cbox[4] = {0.0, 0.0, 1.0, 1.0}, box[4] = {0.0, 0.0, 1.0, 1.0};
  // A failed closure test counts as open in both directions, and the method goes on without
  // unwrapping.
  if (check_surface_closed(block, surface_id, &uclosed, &vclosed, cbox) != 0) uclosed = vclosed = 0;
  gco_slot* sslot = gco_slot_at(block, surface_id);
  if (edge_entity_type(block, surface_id) == GCO_PSURFACE) {
    auto* s = static_cast<gco::psurface*>(sslot->record);
    // The flags are stored in the block's own record and stay there after the call.
    s->uclosed = (int16_t)uclosed;
    s->vclosed = (int16_t)vclosed;
  }
  get_surface_range(block, surface_id, &ucode, &vcode, box);

  const int type = edge_entity_type(block, curve_id);
  gco_slot* cslot = gco_slot_at(block, curve_id);
  std::vector<double> breaks;
  if (type == GCO_PCURVE) {
    if (pcurve_break_params(static_cast<gco::pcurve*>(cslot->record), &breaks) != 0) return -1;
  } else {
    double t0 = 0.0, t1 = 0.0;
    if (edge_curve_range(block, curve_id, &t0, &t1) != 0) return -1;
    // One span per started unit of parameter, at least one. A range of 2.5 gives 3 spans; the
    // 0.99999 keeps 3.000005 at 3 instead of adding a span for rounding noise.
    const int n = std::max(1, (int)std::floor(t1 - t0 + 0.99999));
    for (int i = 0; i <= n; ++i) breaks.push_back(t0 + (t1 - t0) * i / n);
  }
  const int B = (int)breaks.size();
  if (B < 2) return -1;
  const int N = 4 * (B - 1) + 1;
  std::vector<double> params((size_t)N), curve(6 * (size_t)N), pts(3 * (size_t)N);
  // Each span writes its start and three inner quarters but not its end, so the last break is
  // added separately. Three breaks give N = 9.
  for (int l = 0; l + 1 < B; ++l)
    for (int j = 0; j < 4; ++j)
      params[4 * l + j] = breaks[l] + (breaks[l + 1] - breaks[l]) * j / 4.0;
  params[N - 1] = breaks[B - 1];
  if (eval_gco_curve_tangents(block, curve_id, N, params.data(), 0, curve.data()) != 0) return -1;
  for (int i = 0; i < N; ++i)
    std::copy(&curve[6 * (size_t)i], &curve[6 * (size_t)i] + 3, &pts[3 * (size_t)i]);

  // A zero chord (a closed string) would ask the projection for an exact hit: keep 1e-6.
  double ptol = 1e-6;
  // The size of the curve can only lower the tolerance: hmajor = 0.0005 gives 5e-7, while 1 or
  // more leaves 1e-6.
  if (type == GCO_CONIC) {
    const double r = 0.001 * static_cast<const gco::conic*>(cslot->record)->hmajor;
    if (r > 0.0 && r < ptol) ptol = r;
  } else if (type == GCO_STRING) {
    const double c = 0.001 * dist3(&pts[0], &pts[3 * (size_t)(N - 1)]);
    if (c > 0.0 && c < ptol) ptol = c;
  }
  std::vector<double> surf(9 * (size_t)N), uv(2 * (size_t)N);
  if (project_samples_to_surface(pts.data(), N, block, surface_id, ptol, surf.data(), uv.data()) != 0 ||
      keep_psurface_samples_in_box(block, surface_id, N, surf.data(), uv.data()) != 0)
    return -1;
  // Neighbouring feet can land on opposite sides of a seam. Without this step the polyline would
  // cross the whole range between two samples.
  if (uclosed || vclosed) unwrap_uv_points(uv.data(), N, uclosed, vclosed, box);
  // On a collapsed side one parameter has no influence on the 3D point, so the projected value
  // there means nothing and is set again.
  if (ucode || vcode) fix_uv_ends_at_poles(uv.data(), N, ptol, ucode, vcode, box);

  std::vector<double> cps(4 * (size_t)N), knots((size_t)N);
  for (int i = 0; i < N; ++i) {
    cps[4 * (size_t)i] = uv[2 * (size_t)i];
    cps[4 * (size_t)i + 1] = uv[2 * (size_t)i + 1];
    cps[4 * (size_t)i + 2] = 0.0;
    cps[4 * (size_t)i + 3] = 1.0;
    // The knots count samples and are not the edge curve's parameters. Degree 1 takes one stored
    // knot per point, so N = 9 gives 0 to 8.
    knots[i] = i;
  }
  // 32767 is the largest signed 16-bit value. At four samples a span it admits up to 8191 spans.
  if (N > 32767) return -1;
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {0.0, N - 1.0};
  gco::pcurve* pc = create_pcurve(702, 1, N, cps.data(), knots.data(), origin, 0, ext, 0, 0, 0,
                                  0, 0);
  if (!pc) return -1;
  const double* first = &pts[0];
  const double* last = &pts[3 * (size_t)(N - 1)];
  // Reversing the uv curve and swapping the ends belong together; doing one alone would leave the
  // ends at odds with the curve.
  if (dirn <= 0) {
    reverse_pcurve_with_cache(&pc);
    for (int k = 0; k < 3; ++k) {
      ends[k] = last[k];
      ends[3 + k] = first[k];
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      ends[k] = first[k];
      ends[3 + k] = last[k];
    }
  }
  *out = pc;
  return 0;
}

}  // namespace

int project_edge_curve_uv(gco_block* block, int surface_id, int curve_id, int dirn,
                          double* ends, gco::pcurve** out) {
  // polyline_uv uses both slots without testing them, so ids without a valid type have to stop
  // here.
  if (!ends || !out || edge_entity_type(block, curve_id) < 0 ||
      edge_entity_type(block, surface_id) < 0)
    return -1;
  // The work vectors report lack of memory by throwing; callers expect a return code, so it is
  // turned into -1 here.
  try {
    return polyline_uv(block, surface_id, curve_id, dirn, ends, out);
  } catch (const std::bad_alloc&) {
    progress_error("could not allocate enough memory");
    return -1;
  }
}
