// Surface read-out: OUTSUR, OUBSPS, OUBSSU, OUBSFA, PK_SURF_ask_uvbox, PK_FACE_find_uvbox.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "gco/records/psurface.h"
#include "geometry/curves/curve_edit.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/approximate.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

int new_list(int type, std::vector<int> ints, std::vector<double> reals) {
  const int tag = psk_new(PSK_CLASS_LIST);
  psk_entity* e = psk_modify(tag);
  e->type = type;
  e->ints = std::move(ints);
  e->reals = std::move(reals);
  return tag;
}

const psk_geom* surface_of(int tag, int* err) {
  const psk_geom* g = psk_geom_of(tag, err);
  if (g && g->cls != PSK_CLASS_SURFACE) {
    *err = PSK_ERR_WRONG_CLASS;
    return nullptr;
  }
  return g;
}

bool is_property(int token) {
  return token == PSK_BSURF_PERIODIC_U || token == PSK_BSURF_PERIODIC_V ||
         token == PSK_BSURF_PERIODIC;
}

// The B-spline read-out of one net: counts, orders and new lists. `periodic_u/v` give the
// kernel's wrapped form (degree fewer points and domain knots only) in that direction.
struct bspline_out {
  int dim = 0, ncols = 0, nrows = 0, uorder = 0, vorder = 0;
  int points = 0, uknots = 0, vknots = 0, props = 0;
};

void put_net(int dim, int ou, int ov, int nu, int nv, const double* pts, const double* uk,
             const double* vk, bool periodic_u, bool periodic_v, bspline_out* o) {
  const int pu = ou - 1, pv = ov - 1;
  const int ku = periodic_u ? nu - pu : nu, kv = periodic_v ? nv - pv : nv;
  std::vector<double> p;
  p.reserve((size_t)dim * ku * kv);
  for (int j = 0; j < kv; ++j)
    for (int i = 0; i < ku; ++i)
      for (int k = 0; k < dim; ++k) p.push_back(pts[(size_t)dim * (j * nu + i) + k]);
  std::vector<double> u = periodic_u ? std::vector<double>(uk + pu, uk + nu + 1)
                                     : std::vector<double>(uk, uk + nu + ou);
  std::vector<double> v = periodic_v ? std::vector<double>(vk + pv, vk + nv + 1)
                                     : std::vector<double>(vk, vk + nv + ov);
  std::vector<int> props;
  if (periodic_u || periodic_v) props.push_back(PSK_BSURF_PERIODIC);
  if (periodic_u) props.push_back(PSK_BSURF_PERIODIC_U);
  if (periodic_v) props.push_back(PSK_BSURF_PERIODIC_V);
  o->dim = dim, o->ncols = ku, o->nrows = kv, o->uorder = ou, o->vorder = ov;
  o->points = new_list(PSK_LIST_REAL, {}, std::move(p));
  o->uknots = new_list(PSK_LIST_REAL, {}, std::move(u));
  o->vknots = new_list(PSK_LIST_REAL, {}, std::move(v));
  o->props = new_list(PSK_LIST_INT, std::move(props), {});
}

// A converted psurface (metres, kind 'n') as kernel read-out.
void put_psurface(const gco::psurface* ps, bool periodic_u, bool periodic_v, bspline_out* o) {
  const int nu = ps->ncols, nv = ps->nrows, ou = ps->degree_u + 1, ov = ps->degree_v + 1;
  const int dim = ps->rational ? 4 : 3;
  std::vector<double> pts;
  pts.reserve((size_t)dim * nu * nv);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const double* q = ps->rows[j] + 4 * i;
      for (int k = 0; k < 3; ++k) pts.push_back(q[k] + ps->origin[k]);
      if (dim == 4) pts.push_back(q[3]);
    }
  auto full = [](const double* stored, int m) {
    std::vector<double> f(m + 2);
    f[0] = stored[0];
    std::copy(stored, stored + m, f.begin() + 1);
    f[m + 1] = stored[m - 1];
    return f;
  };
  const std::vector<double> uk = full(ps->uknots, nu + ou - 2);
  const std::vector<double> vk = full(ps->vknots, nv + ov - 2);
  put_net(dim, ou, ov, nu, nv, pts.data(), uk.data(), vk.data(), periodic_u, periodic_v, o);
}

void set_outputs(const bspline_out& b, int* dim, int* ncols, int* nrows, int* uorder, int* vorder,
                 int* points, int* uknots, int* vknots, int* props) {
  *dim = b.dim, *ncols = b.ncols, *nrows = b.nrows, *uorder = b.uorder, *vorder = b.vorder;
  *points = b.points, *uknots = b.uknots, *vknots = b.vknots, *props = b.props;
}

// Exact B-spline of g over the kernel box, turned so that its Su x Sv is along the kernel
// normal times `along` (+1 or -1).
// A B-surface marked periodic for tests keeps the kernel's wrapped form in that direction
// when the whole of it is asked for.
void forced_periodic(int tag, const psk_geom& g, const double* box, bool* pu, bool* pv) {
  *pu = *pv = false;
  if (g.type != PSK_SURF_BSPLINE) return;
  const int forced = psk_reported_type(tag, g.type);
  double sb[4];
  if (psk_surface_box_of(g, sb)) return;
  *pu = (forced == PSK_BSURF_PERIODIC_U || forced == PSK_BSURF_PERIODIC) && box[0] == sb[0] &&
        box[1] == sb[1] && g.ints[3] > g.ints[1] - 1;
  *pv = (forced == PSK_BSURF_PERIODIC_V || forced == PSK_BSURF_PERIODIC) && box[2] == sb[2] &&
        box[3] == sb[3] && g.ints[4] > g.ints[2] - 1;
}

int convert(int tag, const psk_geom& g, const double* box, int along, double tol,
            bspline_out* o) {
  gco::psurface* ps = nullptr;
  int e = psk_surface_exact_bspline(g, box, &ps);
  // No exact form: fitted within the caller's tolerance.
  if (e == PSK_ERR_SURF_NO_BSPLINE) e = psk_occt_approx_surface(g, box, tol, &ps);
  if (e) return e;
  if (along < 0) reverse_psurface_u(ps);
  bool pu, pv;
  forced_periodic(tag, g, box, &pu, &pv);
  put_psurface(ps, pu, pv, o);
  free_psurface(&ps);
  return 0;
}

// The box a caller asks for, kept on the surface: non-periodic directions clamped to the
// surface's box, periodic ones to one turn. 120 when nothing is left.
int fit_box(const psk_geom& g, const double* want, double* box) {
  double sb[4];
  if (int e = psk_surface_box_of(g, sb)) return e;
  bool per[2];
  psk_surface_periodic(g, sb, &per[0], &per[1]);
  for (int d = 0; d < 2; ++d) {
    double lo = want[2 * d], hi = want[2 * d + 1];
    if (!std::isfinite(lo) || !std::isfinite(hi)) return PSK_ERR_BAD_TOKEN;
    if (per[d]) {
      if (hi - lo > kTwoPi) hi = lo + kTwoPi;
    } else {
      lo = std::max(lo, sb[2 * d]);
      hi = std::min(hi, sb[2 * d + 1]);
    }
    if (!(hi > lo)) return PSK_ERR_BAD_TOKEN;
    box[2 * d] = lo, box[2 * d + 1] = hi;
  }
  return 0;
}

// Samples of an edge's curve between its vertices, in the edge's direction, with their
// curve parameters.
int edge_samples(const psk_entity& edge, std::vector<std::array<double, 3>>* pts,
                 std::vector<double>* params) {
  if (!edge.geom) return PSK_ERR_NO_CURVE;
  double t0 = 0.0, t1 = 0.0;
  if (int e = psk_curve_interval(edge.geom, &t0, &t1)) return e;
  double a = t0, b = t1;
  const int v0 = edge.link[0], v1 = edge.link[1];
  if (v0 && v0 == v1) {
    // A ring on a circle or ellipse starts and ends at its vertex, which need not be where
    // its curve starts: the loop's samples then run on from the edge before it.
    double p[3], f[3], d = 0.0;
    const psk_entity* e0 = psk_get(v0);
    if (!e0 || !e0->geom) return PSK_ERR_NO_CURVE;
    if (int e = psk_point_coords(e0->geom, p)) return e;
    int err = 0;
    const psk_geom* g = psk_geom_of(edge.geom, &err);
    const bool round = g && (g->type == PSK_CURVE_CIRCLE || g->type == PSK_CURVE_ELLIPSE);
    if (round && psk_curve_project(edge.geom, p, &a, f, &d) == 0)
      b = a + (t1 - t0);
    else
      a = t0;
  } else if (v0 && v1) {
    double p0[3], p1[3], f[3], d = 0.0;
    const psk_entity* e0 = psk_get(v0);
    const psk_entity* e1 = psk_get(v1);
    if (!e0 || !e1 || !e0->geom || !e1->geom) return PSK_ERR_NO_CURVE;
    if (int e = psk_point_coords(e0->geom, p0)) return e;
    if (int e = psk_point_coords(e1->geom, p1)) return e;
    if (int e = psk_curve_project(edge.geom, p0, &a, f, &d)) return e;
    if (int e = psk_curve_project(edge.geom, p1, &b, f, &d)) return e;
    if (b <= a) {
      // Across the seam of a closed curve: on round to the end.
      double s[3], t[3];
      psk_curve_eval(edge.geom, t0, s, nullptr);
      psk_curve_eval(edge.geom, t1, t, nullptr);
      const double gap = std::hypot(s[0] - t[0], s[1] - t[1], s[2] - t[2]);
      if (gap < 1e-9)
        b += t1 - t0;
      else
        std::swap(a, b);
    }
  }
  constexpr int kSteps = 32;
  for (int k = 0; k <= kSteps; ++k) {
    double t = a + (b - a) * k / kSteps, p[3];
    if (int e = psk_curve_eval(edge.geom, t, p, nullptr)) return e;
    pts->push_back({p[0], p[1], p[2]});
    params->push_back(t);
  }
  return 0;
}

// The sign of the face normal along Su x Sv at the loop's first point off a pole (where an
// outer loop runs counter-clockwise in uv when positive); 0 when it cannot be had.
double face_facing(const psk_geom& g, const psk_entity& face,
                   const std::vector<std::array<double, 2>>& uvs,
                   const std::vector<std::array<bool, 2>>& pole) {
  for (size_t i = 0; i < uvs.size(); ++i) {
    if (pole[i][0] || pole[i][1]) continue;
    double su[3], sv[3], n[3];
    if (psk_surface_eval_of(g, uvs[i][0], uvs[i][1], nullptr, su, sv, n)) continue;
    const double x[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2],
                         su[0] * sv[1] - su[1] * sv[0]};
    const double along = x[0] * n[0] + x[1] * n[1] + x[2] * n[2];
    if (std::fabs(along) < 1e-12) continue;
    return (along > 0) == (face.sense != 0) ? 1.0 : -1.0;
  }
  return 0.0;
}

// Whether the face lies outside a loop that goes round no periodic direction: the loop's
// signed uv area against the side the face is on (the face lies to the left of its loops
// seen against the face normal, so an outer loop runs counter-clockwise in uv where
// Su x Sv is along the face normal).
bool loop_is_hole(const psk_geom& g, const psk_entity& face,
                  const std::vector<std::array<double, 2>>& uvs,
                  const std::vector<std::array<bool, 2>>& pole) {
  double area = 0.0;
  for (size_t i = 0; i < uvs.size(); ++i) {
    const auto& a = uvs[i];
    const auto& b = uvs[(i + 1) % uvs.size()];
    area += a[0] * b[1] - b[0] * a[1];
  }
  return area * face_facing(g, face, uvs, pole) < 0.0;
}

// Nearest value to `ref` of x moved by whole turns.
double unwrap(double x, double ref) { return x + kTwoPi * std::round((ref - x) / kTwoPi); }

// The lowest (want -1) or highest (+1) surface parameter d of the curve's points over
// [a, b] (golden section), periodic values taken nearest `ref`; `ref` itself when a point
// cannot be had.
double curve_extreme(const psk_geom& g, int curve, double a, double b, int d, bool periodic,
                     double ref, int want) {
  auto value = [&](double t, double* x) {
    double p[3], k[2];
    if (psk_curve_eval(curve, t, p, nullptr) || psk_surface_project_of(g, p, k, nullptr, nullptr))
      return false;
    *x = periodic ? unwrap(k[d], ref) : k[d];
    *x *= want;
    return true;
  };
  constexpr double r = 0.6180339887498949;
  double c = b - r * (b - a), e = a + r * (b - a), fc = 0.0, fe = 0.0;
  if (!value(c, &fc) || !value(e, &fe)) return ref;
  for (int k = 0; k < 30; ++k) {
    if (fc > fe) {
      b = e, e = c, fe = fc, c = b - r * (b - a);
      if (!value(c, &fc)) break;
    } else {
      a = c, c = e, fc = fe, e = a + r * (b - a);
      if (!value(e, &fe)) break;
    }
  }
  const double best = std::max(fc, fe) * want;
  return want < 0 ? std::min(best, ref) : std::max(best, ref);
}

}  // namespace

int psk_face_uv_box(int face, double box[4]) {
  int err = 0;
  const psk_entity* f = psk_get_class(face, PSK_CLASS_FACE, &err);
  if (!f) return err;
  if (!f->geom) return PSK_ERR_NO_CURVE;
  const psk_geom* g = surface_of(f->geom, &err);
  if (!g) return err;
  double sb[4];
  if (int e = psk_surface_box_of(*g, sb)) return e;
  bool per[2];
  psk_surface_wraps(*g, sb, &per[0], &per[1]);
  // Angles of a part turn come back inside the surface's box, where each point has one
  // value: unwrapped from the sample before, a face of a half turn that reaches a pole
  // would go on the other way round.
  bool round[2];
  for (int d = 0; d < 2; ++d) round[d] = per[d] && sb[2 * d + 1] - sb[2 * d] > kTwoPi - 1e-9;
  double lo[2] = {0, 0}, hi[2] = {0, 0}, first_mean[2] = {0, 0};
  bool any = false;
  // Loops that go once round a periodic direction: count, and the side of the last one
  // the face lies on in the other direction.
  int winding[2] = {0, 0}, side[2] = {0, 0};
  // Loops round no periodic direction with the face outside them (holes), and all others.
  int holes = 0, bounding = 0;
  for (int loop : f->kids) {
    const psk_entity* l = psk_get(loop);
    if (!l) continue;
    std::vector<std::array<double, 3>> pts;
    std::vector<double> ts;      // curve parameter of each sample
    std::vector<int> curve_of;   // curve tag of each sample
    std::vector<size_t> run_of;  // which edge use it comes from
    for (int fin : l->kids) {
      const psk_entity* fe = psk_get(fin);
      const psk_entity* edge = fe ? psk_get(fe->link[0]) : nullptr;
      if (!edge) continue;
      std::vector<std::array<double, 3>> ep;
      std::vector<double> et;
      if (int e = edge_samples(*edge, &ep, &et)) return e;
      if (fe->sense == 0) std::reverse(ep.begin(), ep.end()), std::reverse(et.begin(), et.end());
      pts.insert(pts.end(), ep.begin(), ep.end());
      ts.insert(ts.end(), et.begin(), et.end());
      curve_of.insert(curve_of.end(), ep.size(), edge->geom);
      run_of.insert(run_of.end(), ep.size(), static_cast<size_t>(fin));
    }
    // A loop of one vertex bounds no area: the face goes round its point, as round a hole.
    if (pts.empty() && l->link[0]) {
      ++holes;
      continue;
    }
    if (pts.empty()) continue;
    std::vector<std::array<double, 2>> uvs;
    std::vector<std::array<bool, 2>> pole;
    for (const auto& p : pts) {
      double k[2], su[3], sv[3];
      if (int e = psk_surface_project_of(*g, p.data(), k, nullptr, nullptr)) return e;
      uvs.push_back({k[0], k[1]});
      std::array<bool, 2> at = {false, false};
      if (psk_surface_eval_of(*g, k[0], k[1], nullptr, su, sv, nullptr) == 0) {
        const double lu = std::hypot(su[0], su[1], su[2]), lv = std::hypot(sv[0], sv[1], sv[2]);
        at[0] = per[0] && lu < 1e-6 * lv;
        at[1] = per[1] && lv < 1e-6 * lu;
      }
      pole.push_back(at);
    }
    // At a pole the periodic parameter is any: it is taken from the points beside it.
    for (int d = 0; d < 2; ++d) {
      size_t first = 0;
      while (first < uvs.size() && pole[first][d]) ++first;
      if (first == uvs.size()) continue;
      for (size_t i = 0; i < uvs.size(); ++i)
        if (i < first) uvs[i][d] = uvs[first][d];
        else if (pole[i][d]) uvs[i][d] = uvs[i - 1][d];
    }
    // Leaving a pole, the loop has gone along it the way that keeps the face on its left
    // (counter-clockwise round an outer loop): the nearest angle cannot tell that for a
    // face of half a turn (a lune from pole to pole), nor for one of more.
    const double facing = face_facing(*g, *f, uvs, pole);
    for (size_t i = 1; i < uvs.size(); ++i)
      for (int d = 0; d < 2; ++d) {
        if (!round[d]) continue;
        const int e = 1 - d;
        double step = std::remainder(uvs[i][d] - uvs[i - 1][d], kTwoPi);
        if (facing != 0.0 && pole[i - 1][d] && !pole[i][d] && std::fabs(step) > 1e-9) {
          const bool high = std::fabs(uvs[i - 1][e] - sb[2 * e + 1]) < std::fabs(uvs[i - 1][e] - sb[2 * e]);
          const double way = ((e == 0) == high ? 1.0 : -1.0) * facing;
          if (way > 0 && step < 0) step += kTwoPi;
          if (way < 0 && step > 0) step -= kTwoPi;
        }
        uvs[i][d] = uvs[i - 1][d] + step;
      }
    // The samples miss an edge's extremes between them: the loop's highest and lowest
    // sample in each direction, when inside an edge, is searched for the curve's own.
    double ext_lo[2], ext_hi[2];
    for (int d = 0; d < 2; ++d) {
      size_t imin = 0, imax = 0;
      for (size_t i = 1; i < uvs.size(); ++i) {
        if (uvs[i][d] < uvs[imin][d]) imin = i;
        if (uvs[i][d] > uvs[imax][d]) imax = i;
      }
      ext_lo[d] = uvs[imin][d], ext_hi[d] = uvs[imax][d];
      for (int want = -1; want <= 1; want += 2) {
        const size_t i = want < 0 ? imin : imax;
        if (ts.size() != uvs.size() || i == 0 || i + 1 >= uvs.size() || pole[i][0] ||
            pole[i][1] || run_of[i - 1] != run_of[i] || run_of[i + 1] != run_of[i])
          continue;
        const double got = curve_extreme(*g, curve_of[i], ts[i - 1], ts[i + 1], d, per[d],
                                         uvs[i][d], want);
        if (want < 0) ext_lo[d] = std::min(ext_lo[d], got);
        else ext_hi[d] = std::max(ext_hi[d], got);
      }
    }
    const int wound_before = winding[0] + winding[1];
    for (int d = 0; d < 2; ++d) {
      if (!per[d] || uvs.size() < 3) continue;
      const double turn = uvs.back()[d] - uvs.front()[d];
      if (std::fabs(std::fabs(turn) - kTwoPi) > 1e-6) continue;
      // The face lies to the left of its loops seen against the face normal: with
      // sigma = sign(face normal . Su x Sv), a loop along +v has the face towards -sigma u,
      // one along +u the face towards +sigma v.
      double su[3], sv[3], n[3];
      const auto& k = uvs[uvs.size() / 2];
      if (int e = psk_surface_eval_of(*g, k[0], k[1], nullptr, su, sv, n)) return e;
      const double x[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2],
                           su[0] * sv[1] - su[1] * sv[0]};
      const double sigma = (x[0] * n[0] + x[1] * n[1] + x[2] * n[2]) * (f->sense ? 1 : -1);
      const double w = turn > 0 ? 1.0 : -1.0;
      ++winding[d];
      side[d] = (d == 1 ? -sigma * w : sigma * w) > 0 ? 1 : -1;
    }
    // A loop that uses each of its edges both ways bounds no area: off a seam (a meridian
    // of an axis other than the surface's own) it leaves the face whole, as a hole would.
    std::map<int, int> ways;
    for (int fin : l->kids) {
      const psk_entity* fe = psk_get(fin);
      if (fe) ways[fe->link[0]] += fe->sense ? 1 : 16;
    }
    bool slit = !ways.empty();
    for (const auto& [edge, w] : ways) slit = slit && w == 17;
    bool on_seam = false;
    for (int d = 0; d < 2; ++d) on_seam = on_seam || (per[d] && ext_hi[d] - ext_lo[d] < 1e-9);
    if (slit && !on_seam) {
      ++holes;
    } else if (winding[0] + winding[1] == wound_before && (per[0] || per[1]) && uvs.size() >= 3 &&
        loop_is_hole(*g, *f, uvs, pole))
      ++holes;
    else
      ++bounding;
    double mean[2] = {0, 0};
    for (const auto& k : uvs)
      for (int d = 0; d < 2; ++d) mean[d] += k[d] / static_cast<double>(uvs.size());
    double shift[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
      if (!any)
        first_mean[d] = mean[d];
      else if (round[d])
        shift[d] = unwrap(mean[d], first_mean[d]) - mean[d];
    }
    for (int d = 0; d < 2; ++d) {
      const double a = ext_lo[d] + shift[d], b = ext_hi[d] + shift[d];
      if (!any || a < lo[d]) lo[d] = a;
      if (!any || b > hi[d]) hi[d] = b;
    }
    any = true;
  }
  // With holes only, the face is the whole surface but for them (a sphere face round both
  // poles): its box is the surface's.
  if (!any || (holes > 0 && bounding == 0)) {
    for (int i = 0; i < 4; ++i) box[i] = sb[i];
    return 0;
  }
  // One loop round a direction bounds the face on one side only: it reaches the surface's
  // end (an apex or pole) on the other, or all the way round when that way is periodic.
  for (int d = 0; d < 2; ++d) {
    if (winding[d] != 1) continue;
    const int e = 1 - d;
    if (per[e])
      lo[e] = sb[2 * e], hi[e] = sb[2 * e + 1];
    else if (side[d] > 0)
      hi[e] = sb[2 * e + 1];
    else
      lo[e] = sb[2 * e];
  }
  for (int d = 0; d < 2; ++d) {
    // No width round a periodic direction: the loops run along a seam there (an edge used
    // both ways), and the face goes all the way round from it.
    if (per[d] && hi[d] - lo[d] < 1e-9) hi[d] = lo[d] + kTwoPi;
    if (per[d] && hi[d] - lo[d] > kTwoPi + 1e-9) {
      // More than a turn (a loop over a pole comes back half a turn on): the face goes all
      // the way round, from no meridian of its own, so the box is the surface's own turn.
      lo[d] = sb[2 * d], hi[d] = sb[2 * d + 1];
    } else if (per[d]) {
      const double turns = std::floor((lo[d] - sb[2 * d]) / kTwoPi + 1e-12);
      lo[d] -= turns * kTwoPi, hi[d] -= turns * kTwoPi;
      if (hi[d] - lo[d] > kTwoPi) hi[d] = lo[d] + kTwoPi;
    }
    box[2 * d] = lo[d], box[2 * d + 1] = hi[d];
  }
  return 0;
}

void OUTSUR(const int* surface, int* type, double point[3], double direction[3], double* value1,
            double* value2, int* sense, int* ifail) {
  psk_call_ctx c = psk_enter("OUTSUR", "surface %d", *surface);
  *type = 0, *value1 = 0.0, *value2 = 0.0, *sense = 0;
  for (int i = 0; i < 3; ++i) point[i] = direction[i] = 0.0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  int err = 0;
  const psk_geom* g = surface_of(*surface, &err);
  if (!g) {
    *ifail = psk_leave(c, err);
    return;
  }
  const double* r = g->reals.data();
  auto copy3 = [](const double* s, double* d) {
    for (int i = 0; i < 3; ++i) d[i] = s[i];
  };
  switch (g->type) {
    case PSK_SURF_PLANE:
      copy3(r, point), copy3(r + 3, direction);
      break;
    case PSK_SURF_CYLINDER:
      copy3(r, point), copy3(r + 3, direction), *value1 = r[6];
      break;
    case PSK_SURF_CONE:
    case PSK_SURF_TORUS:
      copy3(r, point), copy3(r + 3, direction), *value1 = r[6], *value2 = r[7];
      break;
    case PSK_SURF_SPHERE:
      copy3(r, point), *value1 = r[3];
      break;
    case PSK_SURF_SWEPT:
      copy3(r, direction);
      break;
    case PSK_SURF_SPUN:
      copy3(r, point), copy3(r + 3, direction), *value1 = r[6];
      break;
    default:
      break;
  }
  const int reported = psk_reported_type(*surface, g->type);
  *type = is_property(reported) ? g->type : reported;
  *ifail = psk_leave(c, 0);
}

void OUBSPS(const int* surface, int* dim, int* ncols, int* nrows, int* uorder, int* vorder,
            int* points, int* uknots, int* vknots, int* props, int* ifail) {
  psk_call_ctx c = psk_enter("OUBSPS", "surface %d", *surface);
  *dim = *ncols = *nrows = *uorder = *vorder = 0;
  *points = *uknots = *vknots = *props = 0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  int err = 0;
  const psk_geom* g = surface_of(*surface, &err);
  if (g && g->type != PSK_SURF_BSPLINE) err = PSK_ERR_WRONG_CLASS;
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  const int d = g->ints[0], ou = g->ints[1], ov = g->ints[2], nu = g->ints[3], nv = g->ints[4];
  const double* pts = g->reals.data();
  const double* uk = pts + (size_t)d * nu * nv;
  const double* vk = uk + nu + ou;
  const int forced = psk_reported_type(*surface, g->type);
  const bool pu = forced == PSK_BSURF_PERIODIC_U || forced == PSK_BSURF_PERIODIC;
  const bool pv = forced == PSK_BSURF_PERIODIC_V || forced == PSK_BSURF_PERIODIC;
  if ((pu && nu <= ou - 1) || (pv && nv <= ov - 1)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  bspline_out b;
  put_net(d, ou, ov, nu, nv, pts, uk, vk, pu, pv, &b);
  set_outputs(b, dim, ncols, nrows, uorder, vorder, points, uknots, vknots, props);
  *ifail = psk_leave(c, 0);
}

void OUBSSU(const int* surface, const double urange[2], const double vrange[2], const double* tol,
            const int* zero, int* dim, int* ncols, int* nrows, int* uorder, int* vorder,
            int* points, int* uknots, int* vknots, int* props, int* ifail) {
  psk_call_ctx c = psk_enter("OUBSSU", "surface %d u %g %g v %g %g tol %g", *surface, urange[0],
                             urange[1], vrange[0], vrange[1], *tol);
  *dim = *ncols = *nrows = *uorder = *vorder = 0;
  *points = *uknots = *vknots = *props = 0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  int err = *zero != 0 ? PSK_ERR_BAD_TOKEN : 0;
  const psk_geom* g = err ? nullptr : surface_of(*surface, &err);
  const int reported = g ? psk_reported_type(*surface, g->type) : 0;
  if (g && (reported == PSK_SURF_BLEND || reported == PSK_SURF_OFFSET))
    err = PSK_ERR_SURF_NO_BSPLINE;
  double box[4];
  const double want[4] = {urange[0], urange[1], vrange[0], vrange[1]};
  if (!err) err = fit_box(*g, want, box);
  bspline_out b;
  // Against the surface normal: the reader turns the result round by the face sense.
  if (!err) err = convert(*surface, *g, box, -1, *tol, &b);
  if (!err) set_outputs(b, dim, ncols, nrows, uorder, vorder, points, uknots, vknots, props);
  *ifail = psk_leave(c, err);
}

void OUBSFA(const int* face, const double* tol, const int* zero, int* dim, int* ncols, int* nrows,
            int* uorder, int* vorder, int* points, int* uknots, int* vknots, int* props,
            int* ifail) {
  psk_call_ctx c = psk_enter("OUBSFA", "face %d tol %g", *face, *tol);
  *dim = *ncols = *nrows = *uorder = *vorder = 0;
  *points = *uknots = *vknots = *props = 0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  int err = *zero != 0 ? PSK_ERR_BAD_TOKEN : 0;
  const psk_entity* f = err ? nullptr : psk_get_class(*face, PSK_CLASS_FACE, &err);
  if (f && !f->geom) err = PSK_ERR_SURF_OWN_FORM;
  const psk_geom* g = err ? nullptr : surface_of(f->geom, &err);
  const int reported = g ? psk_reported_type(f->geom, g->type) : 0;
  if (g && (reported == PSK_SURF_BLEND || reported == PSK_SURF_OFFSET))
    err = PSK_ERR_SURF_NO_BSPLINE;
  double fb[4], box[4];
  if (!err) err = psk_face_uv_box(*face, fb);
  if (!err) err = fit_box(*g, fb, box);
  bspline_out b;
  if (!err) err = convert(f->geom, *g, box, f->sense ? 1 : -1, *tol, &b);
  if (!err) set_outputs(b, dim, ncols, nrows, uorder, vorder, points, uknots, vknots, props);
  *ifail = psk_leave(c, err);
}

int PK_SURF_ask_uvbox(int surf, PK_UVBOX_t* uvbox) {
  psk_call_ctx c = psk_enter("PK_SURF_ask_uvbox", "surf %d", surf);
  if (uvbox) *uvbox = PK_UVBOX_t{};
  if (c.fired) return psk_leave(c, c.fault_error, c.fault_state);
  if (!uvbox) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  double box[4];
  const int err = psk_surface_box(surf, box);
  if (!err)
    uvbox->param[0] = box[0], uvbox->param[1] = box[2], uvbox->param[2] = box[1],
    uvbox->param[3] = box[3];
  return psk_leave(c, err);
}

int PK_FACE_find_uvbox(int face, PK_UVBOX_t* uvbox) {
  psk_call_ctx c = psk_enter("PK_FACE_find_uvbox", "face %d", face);
  if (uvbox) *uvbox = PK_UVBOX_t{};
  if (c.fired) return psk_leave(c, c.fault_error, c.fault_state);
  if (!uvbox) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  double box[4];
  const int err = psk_face_uv_box(face, box);
  if (!err)
    uvbox->param[0] = box[0], uvbox->param[1] = box[2], uvbox->param[2] = box[1],
    uvbox->param[3] = box[3];
  return psk_leave(c, err);
}
