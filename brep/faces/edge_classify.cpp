#include "brep/faces/edge_classify.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "brep/check/surface_normal.h"
#include "brep/faces/face_uv_ops.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

int flag_count(const int flags[6]) {
  int k = 0;
  for (int i = 0; i < 6; ++i) k += flags[i] != 0;
  return k;
}

// A sum, so it is a position code only when exactly one flag is set: flags 0 and 1 together would
// give 1 + 2 = 3, the code of another side. The count has to be tested first.
int flag_code(const int flags[6]) {
  int code = 0;
  for (int i = 0; i < 6; ++i) code += (i + 1) * (flags[i] != 0);
  return code;
}

// The shift of a reversed range by one period (or half-turn) p over (d, c).
void shift_reversed_range(double d, double c, double p, double* t0, double* t1) {
  // The end moves on when the start lies inside the range; the start moves back when only the end
  // does. Over (0, 1) with p = 1, 0.8 to 0.2 becomes 0.8 to 1.2, and 1.0 to 0.3 becomes 0.0 to
  // 0.3.
  const bool t0_in = *t0 > d && *t0 < c;
  const bool t1_in = *t1 > d && *t1 < c;
  if (t0_in || (!t1_in && (std::fabs(*t0 - d) < 1e-4 || *t1 <= d || *t0 < c)))
    *t1 += p;
  else
    *t0 -= p;
}

}  // namespace

int normal_near_degenerate_sample(gco_block* block, int surface_id, int n, int i,
                                  const double* samples, const double* uv, double tol,
                                  double normal[3]) {
  if (!samples || !uv || !normal || n < 2 || i < 0 || i >= n) return -1;
  int j = -1;
  double nj[3];
  auto qualifies = [&](int k) {
    // Fills nj as a side effect; the search stops at the first hit, so nj then holds sample j's
    // normal for the fallback at the end.
    return vec_unit_cross(samples + 9 * k + 3, samples + 9 * k + 6, nj, tol) == 0;
  };
  if (i == 0) {
    for (int k = 1; k < n && j < 0; ++k)
      if (qualifies(k)) j = k;
  } else {
    for (int k = i - 1; k >= 0 && j < 0; --k)
      if (qualifies(k)) j = k;
  }
  if (j < 0) return -1;
  const double* a = uv + 2 * i;
  const double* b = uv + 2 * j;
  for (int k = 1; k <= 9; ++k) {
    const double f = 0.1 * k;
    const double p[2] = {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1])};
    double m[3];
    if (eval_surface_normal(block, surface_id, p, m) == 0) {
      std::copy(m, m + 3, normal);
      return 0;
    }
  }
  std::copy(nj, nj + 3, normal);
  return 0;
}

int classify_edge_on_surface_domain(gco_block* block, int surface_id, const double* points,
                                    const double* uv, int count, const double box[4],
                                    double tol, int* code, double* value) {
  *code = 0;
  *value = 0.0;
  gco_slot* slot = gco_slot_at(block, surface_id);
  if (!slot || !slot->header || !points || !uv || count < 1 || !box) return -5;
  const int type = slot->header->type;
  if (type == GCO_PLANE) return 0;
  double tu, tv;
  if (type == GCO_PSURFACE) {
    tu = 0.001 * (box[2] - box[0]);
    tv = 0.001 * (box[3] - box[1]);
  } else {
    tu = std::min(0.001, 1e-4 * (box[2] - box[0]));
    tv = std::min(0.001, 1e-4 * (box[3] - box[1]));
  }
  int flags[6];
  double v = 0.0;
  classify_uv_points_form(uv, count, box, tu, tv, flags, &v);
  int found = flag_count(flags);
  if (found > 1) return 0;
  if (found == 0) {
    classify_uv_points_form(uv, count, box, 20.0 * tu, 20.0 * tv, flags, &v);
    if (flag_count(flags) != 1) return 0;
  }
  int c = flag_code(flags);
  if (c == 6) {
    // An iso-v line that snaps to a v side is taken without the separate check below; one that
    // stays interior goes on to it.
    const int rc = snap_iso_form_to_boundary(block, surface_id, points, uv, count, tol, box, &c, &v);
    if (rc == 0 && (c == 3 || c == 4)) {
      *code = c;
      *value = v;
      return 0;
    }
  }
  if (verify_uv_form(block, surface_id, points, uv, count, tol, c, v) != 0) return 0;
  *code = c;
  *value = v;
  return 0;
}

int repair_conic_edge_range(const gco::conic* c, double* t0, double* t1) {
  if (!c || !t0 || !t1) return -1;
  if (*t0 > *t1 - 1e-7 && (c->type == 'a' || c->type == 'e')) {
    const double d = c->start_angle, e = c->end_angle;
    if (std::fabs(d + M_PI - e) < 0.001) {
      shift_reversed_range(d, e, M_PI, t0, t1);
    } else {
      // The kept end and the shifted one must both fall within the range widened by a tenth at
      // each side: for 0 to 2 pi, 3.0 to 0.5 passes because 0.5 + pi = 3.64, and becomes 3.0 to
      // 3.64.
      const double lo = d - 0.1 * (e - d), hi = e + 0.1 * (e - d);
      auto in = [&](double x) { return (x - lo) * (hi - x) > 0.0; };
      if (in(*t0) && in(*t1 + M_PI))
        *t1 += M_PI;
      else if (in(*t1) && in(*t0 - M_PI))
        *t0 -= M_PI;
    }
  }
  // One shift may not be enough, and the shifted value stays in place even when -1 is returned: on
  // 0 to 2 pi, 5.0 to 0.5 ends as 5.0 to 3.64.
  return *t0 < *t1 - 1e-7 ? 0 : -1;
}

int repair_pcurve_edge_range(gco::pcurve* pc, double* t0, double* t1) {
  if (!pc || !t0 || !t1) return -1;
  // Equal ends count as reversed, so on a closed curve they become one whole period: 0.3 to 0.3
  // over (0, 1) turns into 0.3 to 1.3.
  if (*t0 > *t1 - 1e-7) {
    int closed = 0;
    double r[2] = {0.0, 0.0};
    check_pcurve_closed(pc, &closed, r);
    if (closed) shift_reversed_range(r[0], r[1], r[1] - r[0], t0, t1);
  }
  return *t0 < *t1 - 1e-9 ? 0 : -1;
}

int build_long_pcurve_segment_tree(gco::pcurve* pc, curve_box_tree* tree) {
  if (!pc || !tree || tree->segments || tree->count != 0) return -1;
  if (!pc->cache && build_pcurve_sample_cache(pc) != 0) return -1;
  const gco::pcurve_cache* cc = pc->cache;
  if (!cc || cc->sample_count < 2 || !cc->samples || !cc->sample_params) return -1;
  const int ns = cc->sample_count;
  const double* S = cc->samples;
  double L = 0.0;
  for (int i = 1; i < ns; ++i) {
    const double d[3] = {S[6 * i] - S[6 * i - 6], S[6 * i + 1] - S[6 * i - 5],
                         S[6 * i + 2] - S[6 * i - 4]};
    L += std::sqrt(vec_dot(d, d));
  }
  const double aim = std::floor(8.0 * L * run_options.units_factor);
  const int chunks = aim >= 1.0 && aim < 1e9 ? (int)aim : 1;
  int step = (ns - 1) / chunks;
  if (step < 2) step = 2;
  // With 101 samples and 8 chunks the step is 100 / 8 = 12; starts at 0, 12, ... 96 make 9
  // segments, the last one shorter, within a room of 10.
  const int room = (ns - 1) / step + 2;
  auto* segs = new (std::nothrow) curve_box_segment[room];
  if (!segs) return -1;
  int made = 0;
  for (int s = 0; s < ns - 1 && made < room; s += step, ++made) {
    const int e = std::min(s + step, ns - 1);
    curve_box_segment& g = segs[made];
    g.level = 1;
    g.t0 = cc->sample_params[s];
    g.t1 = cc->sample_params[e];
    g.span = -1;
    std::copy(S + 6 * s, S + 6 * s + 6, g.start);
    std::copy(S + 6 * e, S + 6 * e + 6, g.end);
    set_segment_box(&g, 6);
  }
  // The tree takes the array only now, so a failure above leaves it empty.
  tree->curve = pc;
  tree->type = 6;
  tree->count = made;
  tree->segments = segs;
  return 0;
}
