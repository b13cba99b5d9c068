/*
 * Turns a NURBS surface into a surface of revolution when its iso curves prove to be arcs about
 * one axis. psurface_to_srev takes one iso curve in each direction just inside the start edges;
 * for a direction whose curve is an arc, attempt samples parallel iso curves along the range
 * against that arc's axis and sweep. When they agree, a generator is chosen, copied and joined
 * with the axis into the new record. Pole codes are needed first, because they set how far the
 * probes keep from collapsed edges.
 */
#include "geometry/surfaces/srev_recognition.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_simplify.h"

namespace {

enum probe_class { FREE = 0, ARC = 1, LINE = 2 };

// Owns an iso curve with its arc and line forms. There is no destructor, so whoever fills one has
// to call release() before it goes out of scope.
struct probe {
  gco::pcurve* pc = nullptr;
  gco::conic* arc = nullptr;
  gco::string* line = nullptr;
  probe_class kind = FREE;
  void release() {
    if (pc) free_pcurve(&pc);
    if (arc) free_conic(&arc);
    if (line) free_string(&line);
    kind = FREE;
  }
};

void classify(probe& p, double tol) {
  if (pcurve_to_arc(p.pc, tol, &p.arc) != 0) p.arc = nullptr;
  if (pcurve_to_line(p.pc, tol, &p.line) != 0) p.line = nullptr;
  p.kind = p.arc ? ARC : (p.line ? LINE : FREE);
}

// With relative set to 1, value is a fraction of the direction's range; with 0 it is the parameter
// itself.
int take_probe(gco::psurface* s, int dir, double value, int relative, double tol, probe& p) {
  if (psurface_iso_pcurve_by_kind(s, dir, value, relative, &p.pc) != 0 || !p.pc) return -1;
  classify(p, tol);
  return 0;
}

void arc_axis(const gco::conic* a, double* centre, double* normal) {
  double c0[3], c1[3];
  mat3_mult_vec_axes(a->vertex, &a->orient[0][0], centre, c0, c1, normal);
}

const double* net_point(const gco::psurface* s, int row, int col) { return s->rows[row] + 4 * col; }

double point_distance(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Iso curves shrink to nothing at a collapsed edge, so the probe steps inward by about 2 * tol,
// taking d * degree as the speed leaving the edge. With d = 10, tol = 0.01 and degree 2 that is
// 0.02 / 20 = 0.001 of the range. Coincident net points give no speed, and the floor of 1e-5
// applies.
double pole_offset(double d, double tol, int degree) {
  if (d > 1e-6) return std::max(2.0 * tol / (d * degree), 1e-5);
  return 1e-5;
}

// A sampled iso curve is an arc about the axis with the sweep of the probe.
bool sample_matches(gco::psurface* s, int dir, double param, double tol, const double* c,
                    const double* z, double sweep) {
  probe p;
  if (psurface_iso_pcurve_by_kind(s, dir, param, 0, &p.pc) != 0 || !p.pc) return false;
  bool ok = pcurve_to_arc(p.pc, tol, &p.arc) == 0 && p.arc;
  if (ok) {
    double c2[3], z2[3];
    arc_axis(p.arc, c2, z2);
    const double d[3] = {c2[0] - c[0], c2[1] - c[1], c2[2] - c[2]};
    const double along = vec_dot(d, z);
    const double perp[3] = {d[0] - along * z[0], d[1] - along * z[1], d[2] - along * z[2]};
    // The radius may change between samples, since it follows the generator; axis position, axis
    // direction and sweep have to agree. An axis pointing the opposite way gives a dot product of
    // -1 and fails.
    ok = vec_norm(perp) <= tol && std::fabs(vec_dot(z, z2) - 1.0) <= tol &&
         std::fabs((p.arc->end_angle - p.arc->start_angle) - sweep) <= 1e-6;
  }
  p.release();
  return ok;
}

// One attempt: revolution along the direction `rev` (2: the probe along v is an arc, the
// generator runs along u; 1: the other way round).
int attempt(gco::psurface* s, int rev, probe& arc_probe, probe& gen_probe, int ucode, int vcode,
            const double* box, const double* offsets, double tol, gco::srevolution** out) {
  double c[3], z[3];
  arc_axis(arc_probe.arc, c, z);
  if (ucode + vcode > 0 &&
      align_srev_axis_to_poles(s, tol, ucode, vcode, c, z, box) != 0)
    return -1;
  const double sweep = arc_probe.arc->end_angle - arc_probe.arc->start_angle;
  // Sample along the generator's direction: iso curves that hold that parameter.
  const int sdir = rev == 2 ? 1 : 2;
  const int p = sdir == 1 ? s->degree_u : s->degree_v;
  const int n = sdir == 1 ? s->ncols : s->nrows;
  const int m = n + p - 1;
  std::vector<double> K(m);
  if (s->kind == 'n')
    std::copy_n(sdir == 1 ? s->uknots : s->vknots, m, K.begin());
  else
    util_uniform_knots(p, m, K.data());
  const double range = K[m - 1] - K[0];
  const double e = 1e-7 * range;
  // Each span of real length gets degree + 2 samples: a cubic one is tested at 1/5, 2/5, 3/5, 4/5
  // and 5/5 of its length. The very start is not sampled and the last sample steps back by
  // end_off, because either edge may be collapsed to a point.
  const int H = p + 2;
  const double end_off = (sdir == 1 ? offsets[1] : offsets[3]) * range;
  int last = -1;
  for (int i = 0; i + 1 < m; ++i)
    if (K[i + 1] - K[i] > e * H) last = i;
  for (int i = 0; i + 1 < m; ++i) {
    const double len = K[i + 1] - K[i];
    if (len <= e * H) continue;
    for (int j = 1; j <= H; ++j) {
      double t = K[i] + j * (len / H);
      if (i == last && j == H) t -= end_off;
      if (!sample_matches(s, sdir, t, tol, c, z, sweep)) return -1;
    }
  }
  // The generator: the iso curve at the exact start of the revolving direction.
  probe g;
  if (psurface_iso_pcurve_by_kind(s, rev, 0.0, 1, &g.pc) != 0 || !g.pc) return -1;
  classify(g, tol);
  int gtype = 0;
  void* gcurve = nullptr;
  // Where the curve at the exact start has the same shape as the probe taken slightly inside, the
  // exact one is used. If only the probe is a line or arc, the probe's curve is used instead.
  if (gen_probe.kind == LINE && g.kind == LINE) {
    gtype = 3;
    gcurve = g.line;
  } else if (gen_probe.kind == ARC && g.kind == ARC) {
    gtype = 2;
    gcurve = g.arc;
  } else if (gen_probe.kind == LINE) {
    gtype = 3;
    gcurve = gen_probe.line;
  } else if (gen_probe.kind == ARC) {
    gtype = 2;
    gcurve = gen_probe.arc;
  } else {
    pcurve_remove_g1_knots(g.pc, tol / 10.0);
    gtype = 6;
    gcurve = g.pc;
  }
  int rc = 0;
  if (gtype == 3) {
    auto* ln = static_cast<gco::string*>(gcurve);
    const double* q = ln->sections[0].points;
    double w[3] = {q[3] - q[0], q[4] - q[1], q[5] - q[2]};
    // A line within about 0.06 degrees of perpendicular to the axis would sweep a flat disc or
    // ring, so it is refused, as is a line of no length.
    if (vec_normalize(w) != 0 || std::fabs(vec_dot(z, w)) < 0.001) rc = -1;
  }
  // The generator record is built from a copy so the probes keep their own.
  gco::generator* gen = nullptr;
  if (rc == 0) {
    gen = create_generator(1200, gtype, &gcurve);
    if (!gen || !gen->curve) rc = -1;
  }
  // A srevolution has u along the generator and v as the angle, so a surface revolving along u
  // gets its parameters swapped, which turns the normal over; running the generator backwards
  // turns it back.
  if (rc == 0 && rev == 1) {
    // The revolution runs along u: reverse the generator so the orientation is kept.
    if (gtype == 6) reverse_pcurve_with_cache(reinterpret_cast<gco::pcurve**>(&gen->curve));
    if (gtype == 3) reverse_string(reinterpret_cast<gco::string**>(&gen->curve));
    if (gtype == 2) reverse_conic(reinterpret_cast<gco::conic**>(&gen->curve));
  }
  if (rc == 0 && gtype == 6) {
    auto* gp = static_cast<gco::pcurve*>(gen->curve);
    if (gp->rational == 1) {
      bool varies = false;
      for (int i = 0; i < gp->npoints; ++i)
        if (std::fabs(gp->points[4 * i + 3] - 1.0) > 1e-8) varies = true;
      if (!varies) gp->rational = 0;
    }
  }
  gco::srevolution* sr = nullptr;
  if (rc == 0) {
    const double axis_pts[6] = {c[0], c[1], c[2], c[0] + z[0], c[1] + z[1], c[2] + z[2]};
    gco::string* axis = create_string({{303, 2, axis_pts}, {304, 0, nullptr}});
    if (axis) sr = create_srevolution(1300, 0.0, sweep, &axis, &gen);
    if (axis) free_string(&axis);
    if (!sr) rc = -1;
  }
  if (gen) free_generator(&gen);
  g.release();
  if (rc == 0) *out = sr;
  return rc;
}

}  // namespace

void get_psurface_pole_codes(gco::psurface* s, double tol, int* ucode, int* vcode, double* box) {
  psurface_degenerate_ends_tol(s, tol, ucode, vcode, box);
}

int pcurve_remove_g1_knots(gco::pcurve* pc, double tol) {
  if (!pc || pc->kind != 'n' || pc->degree <= 1 || !pc->points || !pc->knots) return 0;
  const int p = pc->degree;
  int count = 0;
  double* vals = nullptr;
  int* mults = nullptr;
  unique_knots(pc->knots, pc->npoints + p - 1, &count, &vals, &mults);
  if (count < 3 || !vals || !mults) {
    delete[] vals;
    delete[] mults;
    return 0;
  }
  std::vector<double> V(vals, vals + count);
  std::vector<int> M(mults, mults + count);
  delete[] vals;
  delete[] mults;
  std::vector<double> P(pc->points, pc->points + 4 * pc->npoints);
  bool removed = false;
  // b is the index of the control point sitting at knot k. With npoints + degree - 1 knots in the
  // list, the first interior joint lies at index M[0], and each later one M[k] further on.
  int b = M[0];
  for (int k = 1; k + 1 < count; ++k) {
    if (M[k] == p && b >= 1 && b + 1 < static_cast<int>(P.size() / 4)) {
      double a[3], l[3];
      for (int c = 0; c < 3; ++c) {
        a[c] = P[4 * (b + 1) + c] - P[4 * (b - 1) + c];
        l[c] = P[4 * b + c] - P[4 * (b - 1) + c];
      }
      const double aa = vec_dot(a, a), al = vec_dot(a, l);
      if (aa >= tol * tol && al > tol && aa - al > tol) {
        double off[3];
        for (int c = 0; c < 3; ++c) off[c] = l[c] - (al / aa) * a[c];
        if (vec_dot(off, off) < tol * tol) {
          // e is the ratio of the leg after the point to the leg before it; the next span is
          // stretched to that ratio so that speeds match across the joint. Legs of 1 and 3 give aa
          // = 16, al = 4, e = 3; with both spans 1, sc = 3 and the knots 1, 2, 5 become 1, 4, 13.
          const double e = (aa - al) / al;
          const double sc = e * (V[k] - V[k - 1]) / (V[k + 1] - V[k]);
          const double kv = V[k];
          for (int i = k + 1; i < count; ++i) V[i] = kv + sc * (V[i] - kv);
          // Trim limits past the knot move with it, so the trimmed ends stay at the same points.
          for (double& x : pc->extents)
            if (x > kv) x = kv + sc * (x - kv);
          P.erase(P.begin() + 4 * b, P.begin() + 4 * b + 4);
          M[k] -= 1;
          removed = true;
        }
      }
    }
    b += M[k];
  }
  if (removed) {
    const int np = static_cast<int>(P.size() / 4);
    double* pts = new double[4 * np];
    std::copy(P.begin(), P.end(), pts);
    double* kn = new double[np + p - 1];
    int idx = 0;
    for (int k = 0; k < count; ++k)
      for (int r = 0; r < M[k] && idx < np + p - 1; ++r) kn[idx++] = V[k];
    delete[] pc->points;
    delete[] pc->knots;
    pc->points = pts;
    pc->knots = kn;
    pc->npoints = static_cast<int16_t>(np);
    if (pc->cache) free_pcurve_data(&pc->cache);
  }
  return 0;
}

int psurface_to_srev(gco::psurface* s, gco::srevolution** out, double tol) {
  if (!s || !out || !s->rows || s->ncols < 2 || s->nrows < 2) return -1;
  if (s->kind == 'n' && (!s->uknots || !s->vknots)) return -1;
  int ucode = 0, vcode = 0;
  double box[4];
  get_psurface_pole_codes(s, tol, &ucode, &vcode, box);
  const int nc = s->ncols, nr = s->nrows;
  // Offsets from u start, u end, v start, v end as fractions of the range.
  double off[4] = {1e-5, 1e-5, 1e-5, 1e-5};
  if (ucode & 1) off[0] = pole_offset(point_distance(net_point(s, 0, 0), net_point(s, 0, 1)), tol, s->degree_u);
  if (ucode & 2)
    off[1] = pole_offset(point_distance(net_point(s, 0, nc - 1), net_point(s, 0, nc - 2)), tol, s->degree_u);
  if (vcode & 1) off[2] = pole_offset(point_distance(net_point(s, 0, 0), net_point(s, 1, 0)), tol, s->degree_v);
  if (vcode & 2)
    off[3] = pole_offset(point_distance(net_point(s, nr - 1, 0), net_point(s, nr - 2, 0)), tol, s->degree_v);
  probe c1, c2;
  if (take_probe(s, 1, off[0], 1, tol, c1) != 0) return -1;
  if (take_probe(s, 2, off[2], 1, tol, c2) != 0) {
    c1.release();
    return -1;
  }
  // On a sphere both probes may be arcs. A meridian tried as the revolving arc fails the sampling
  // because its neighbours have other axes, and the second direction then gets its turn.
  int rc = -1;
  if (c1.kind == ARC) rc = attempt(s, 2, c1, c2, ucode, vcode, box, off, tol, out);
  if (rc != 0 && c2.kind == ARC) rc = attempt(s, 1, c2, c1, ucode, vcode, box, off, tol, out);
  c1.release();
  c2.release();
  return rc;
}
