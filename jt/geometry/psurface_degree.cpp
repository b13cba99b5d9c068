/*
 * Rebuilds a psurface of high degree or with weights as a polynomial one of degree at most 3.
 * reduce_surface has prepare_direction choose the breakpoints and degree of each direction, then
 * takes iso curves at them; fill_line turns these into border rows and columns of the new net.
 * set_internal_poles fills the poles between, which needs those borders already in place. The net
 * is held in absolute coordinates, row after row, until it is optionally thinned, made relative to
 * the origin again and swapped into the record.
 */
#include "jt/geometry/psurface_degree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "brep/prep/patch_derivs.h"
#include "brep/shapes/pipe_centre_line.h"
#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knot_removal.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/psurface_eval.h"
#include "jt/geometry/hermite_pieces.h"
#include "jt/geometry/psurface_derivs_report.h"
#include "jt/geometry/span_refinement.h"

namespace {

// Pole counts end up in int16_t fields of the record, whose largest value this is.
constexpr int kMaxPoles = 32767;
constexpr int kDiagonalPoints = 50;

// One direction of the surface: its input breakpoints, the refined list and the new degree.
struct direction_data {
  int deg0 = 0;
  std::vector<double> b;  // breakpoints b[0..N] of the stored knots
  std::vector<int> m;     // their multiplicities in the stored knots
  int N = 0;
  std::vector<double> t;  // refined list
  std::vector<int> pos;   // indices of b[1..N-1] in t
  int d = 0;
};

// Pole k of the curves of a direction: row k's poles along u, or column k's along v.
void line_poles(const gco::psurface* s, bool u, int k, std::vector<double>* xyz,
                std::vector<double>* w) {
  const int n = u ? s->ncols : s->nrows;
  xyz->resize((size_t)n * 3);
  w->resize((size_t)n);
  for (int i = 0; i < n; ++i) {
    const double* p = u ? &s->rows[k][4 * i] : &s->rows[i][4 * k];
    for (int c = 0; c < 3; ++c) (*xyz)[(size_t)i * 3 + c] = p[c];
    (*w)[i] = p[3];
  }
}

int prepare_direction(const gco::psurface* s, bool u, bool rational, double tol,
                      direction_data* D) {
  D->deg0 = u ? s->degree_u : s->degree_v;
  const int npoles = u ? s->ncols : s->nrows;
  const double* knots = u ? s->uknots : s->vknots;
  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  // Stored knot vectors lack one repeated knot at either end, hence npoles + deg0 - 1: a cubic row
  // of 4 poles has 6 stored knots, not 8.
  merge_close_knots(knots, npoles + D->deg0 - 1, 1e-8, &count, &values, &mults);
  if (count < 2) {
    delete[] values;
    delete[] mults;
    return -1;
  }
  D->b.assign(values, values + count);
  D->m.assign(mults, mults + count);
  delete[] values;
  delete[] mults;
  D->N = count - 1;
  // A polynomial direction of degree 3 or less is already representable and keeps its breakpoints,
  // as does a rational one of degree 1; the rest need spans short enough for cubics to follow
  // within tol.
  if (D->deg0 > 3 || (rational && D->deg0 > 1)) {
    // Curves of the direction: the rows of the net for u, its columns for v.
    const int K = u ? s->nrows : s->ncols;
    std::vector<std::vector<double>> segs((size_t)K);
    std::vector<double> bp, xyz, w;
    int S = 0, e = 0;
    for (int k = 0; k < K; ++k) {
      line_poles(s, u, k, &xyz, &w);
      std::vector<double> bk;
      int Sk = 0, ek = 0;
      const bool fits =
          row_curve_power_segments(xyz.data(), npoles, D->deg0, knots, rational ? 1 : 0, w.data(),
                                   &segs[k], &bk, &Sk, &ek) == 0;
      // The first curve fixes the breakpoints, segment count and degree that the others must
      // match, because one refined list has to serve the whole net.
      if (fits && k == 0) {
        bp = bk;
        S = Sk;
        e = ek;
      }
      // The refined list must hold every merged breakpoint at its place.
      if (!fits || Sk != S || ek != e || S != D->N) {
        progress_error(
            "Error: Number of Bezier segments does not agree with psurface knot vector\n");
        return -1;
      }
    }
    std::vector<const double*> curves((size_t)K);
    for (int k = 0; k < K; ++k) curves[k] = segs[k].data();
    if (refine_span_params(curves.data(), K, S, e, bp.data(), tol, &D->t, &D->pos) != 0) return -1;
  } else {
    D->t = D->b;
    D->pos.resize((size_t)(D->N - 1));
    for (int i = 1; i < D->N; ++i) D->pos[i - 1] = i;
  }
  if (rational && D->N > 1) {
    // The breakpoints found again by value.
    const int n = (int)D->t.size();
    // Both lists ascend, so one pass suffices: k moves on only after its breakpoint is matched.
    // With b = {0, 1, 2} and t = {0, 0.5, 1, 1.5, 2}, b[1] is found at i = 2 and pos becomes {2}.
    for (int i = 1, k = 1; i < n - 1 && k < D->N; ++i)
      if (std::fabs(D->t[i] - D->b[k]) <= 1e-8) D->pos[(k++) - 1] = i;
  }
  // Dropping the weights takes cubics whatever the input degree, so a rational quadratic gives 3;
  // without weights degree 2 stays 2 and 5 becomes 3.
  D->d = rational ? 3 : std::min(D->deg0, 3);
  return 0;
}

// Writes the (n - 1) d + 1 poles of one row (column) of the new net from the iso curve, pole
// i at out + i stride. Returns 0 or -1 (reported).
int fill_line(gco::pcurve* pc, const direction_data& D, double* out, size_t stride) {
  // Control points come relative to the curve's own origin and are made absolute first. stride
  // counts doubles: 3 steps along a row of the net, NC * 3 down a column.
  const int n = (int)D.t.size(), np = pc->npoints;
  std::vector<double> abs((size_t)np * 3), w((size_t)np);
  for (int i = 0; i < np; ++i) {
    for (int c = 0; c < 3; ++c)
      abs[(size_t)i * 3 + c] = pc->points[(size_t)i * 4 + c] + pc->origin[c];
    w[i] = pc->points[(size_t)i * 4 + 3];
  }
  if (D.d == 3) {
    // Room for one entry per refined value plus one more for each of the N - 1 interior input
    // breakpoints: n = 5 and N = 2 need 6.
    std::vector<double> entries((size_t)(n + D.N - 1) * HERMITE_ENTRY_DOUBLES);
    if (pcurve_hermite_data(pc, abs.data(), w.data(), D.t.data(), n, D.pos.data(), D.N, D.m.data(),
                            1, entries.data()) != 0)
      return -1;
    std::vector<double> Q((size_t)(3 * (n - 1) + 1) * 3);
    hermite_cubic_poles(entries.data(), D.t.data(), n, D.pos.data(), D.N, Q.data());
    for (int i = 0; i <= 3 * (n - 1); ++i)
      for (int c = 0; c < 3; ++c) out[stride * i + c] = Q[(size_t)i * 3 + c];
    return 0;
  }
  if (D.d == 2) {
    std::vector<double> segs;
    int nseg = 0, sd = 0;
    // A quadratic keeps its breakpoints, so splitting must give exactly one Bezier segment per
    // span of t; another count would put poles in the wrong places of the net.
    if (split_bspline_to_bezier(abs.data(), np, 2, pc->knots, 0, nullptr, &segs, &nseg, &sd) != 0 ||
        nseg != n - 1 || sd != 2) {
      progress_error("Error: iso curve poles do not fit the reduced net\n");
      return -1;
    }
    // Adjacent segments share an end pole, so segments after the first start at k = 1: segment 0
    // writes poles 0..2, segment 1 writes 3 and 4.
    for (int h = 0; h < nseg; ++h)
      for (int k = h == 0 ? 0 : 1; k <= 2; ++k)
        for (int c = 0; c < 3; ++c)
          out[stride * (2 * h + k) + c] = segs[(size_t)(h * 3 + k) * 3 + c];
    return 0;
  }
  if (np != n) {
    progress_error("Error: iso curve poles do not fit the reduced net\n");
    return -1;
  }
  for (int i = 0; i < np; ++i)
    for (int c = 0; c < 3; ++c) out[stride * i + c] = abs[(size_t)i * 3 + c];
  return 0;
}

// Inner poles of one cell (rows r dv .. (r + 1) dv, columns c du .. (c + 1) du of a net of
// nc columns) from the corner twists.
void set_piece_internal_poles(double* net, int nc, int du, int dv, int r, int c, double hu,
                              double hv, const double* T00, const double* T10, const double* T01,
                              const double* T11) {
  // P(a, b) is the pole a rows and b columns from the cell's first corner, so a runs with v and b
  // with u.
  auto P = [&](int a, int b) { return &net[(((size_t)r * dv + a) * nc + (size_t)c * du + b) * 3]; };
  for (int k = 0; k < 3; ++k) {
    if (du == 3 && dv == 3) {
      // A bicubic piece has the twist 9 / (hu hv) (P11 - P10 - P01 + P00) at its first corner;
      // these lines solve that for the inner pole next to each corner. The sign of f flips where
      // just one of the two directions runs backwards from the corner. Spans 0.3 and 0.6 give f =
      // 0.02.
      const double f = hu * hv / 9.0;
      P(1, 1)[k] = P(1, 0)[k] + P(0, 1)[k] - P(0, 0)[k] + f * T00[k];
      P(1, 2)[k] = P(1, 3)[k] - P(0, 3)[k] + P(0, 2)[k] - f * T10[k];
      P(2, 1)[k] = P(3, 1)[k] - P(3, 0)[k] + P(2, 0)[k] - f * T01[k];
      P(2, 2)[k] = P(3, 2)[k] + P(2, 3)[k] - P(3, 3)[k] + f * T11[k];
    } else if (du == 2 && dv == 3) {
      // With degree 2 along u a row has a single inner pole, which the twists at both ends of the
      // row determine separately; the two estimates are averaged. The factor is 2 * 3 = 6 instead
      // of 9.
      const double f = hu * hv / 6.0;
      P(1, 1)
      [k] = 0.5 * ((P(1, 0)[k] + P(0, 1)[k] - P(0, 0)[k] + f * T00[k]) +
                   (P(1, 2)[k] - P(0, 2)[k] + P(0, 1)[k] - f * T10[k]));
      P(2, 1)
      [k] = 0.5 * ((P(3, 1)[k] - P(3, 0)[k] + P(2, 0)[k] - f * T01[k]) +
                   (P(3, 1)[k] - P(3, 2)[k] + P(2, 2)[k] + f * T11[k]));
    } else if (du == 3 && dv == 2) {
      // The same with the directions exchanged: one inner pole per column, averaged from the
      // twists at its two ends.
      const double f = hu * hv / 6.0;
      P(1, 1)
      [k] = 0.5 * ((P(1, 0)[k] + P(0, 1)[k] - P(0, 0)[k] + f * T00[k]) +
                   (P(2, 1)[k] - P(2, 0)[k] + P(1, 0)[k] - f * T01[k]));
      P(1, 2)
      [k] = 0.5 * ((P(1, 3)[k] - P(0, 3)[k] + P(0, 2)[k] - f * T10[k]) +
                   (P(1, 3)[k] - P(2, 3)[k] + P(2, 2)[k] + f * T11[k]));
    }
  }
}

// Positions with 0 in front and n - 1 behind; false when one lies outside 0..n-1 or they
// decrease.
bool extend_positions(const int* pos, int N, int n, std::vector<int>* out) {
  // The caller's list holds the interior breakpoints alone, so the ends are added here: pos {2}, N
  // = 2, n = 5 gives {0, 2, 4}. Equal neighbours pass; they describe a patch without cells.
  out->assign((size_t)N + 1, 0);
  (*out)[N] = n - 1;
  for (int i = 1; i < N; ++i) (*out)[i] = pos[i - 1];
  for (int i = 0; i <= N; ++i) {
    if ((*out)[i] < 0 || (*out)[i] > n - 1) return false;
    if (i > 0 && (*out)[i] < (*out)[i - 1]) return false;
  }
  return true;
}

}  // namespace

int set_internal_poles(const double* hnet, int ncols, int nrows, int du0, int dv0,
                       const double* uknots, const double* vknots, const int* umult, int nu_in,
                       const int* vmult, int nv_in, int rational, double* net, int du, int dv,
                       const double* t_u, int nu, const double* t_v, int nv, const int* pos_u,
                       const int* pos_v) {
  std::vector<int> pu, pv;
  if (!extend_positions(pos_u, nu_in, nu, &pu) || !extend_positions(pos_v, nv_in, nv, &pv))
    return -1;
  const int nc = (nu - 1) * du + 1;
  constexpr int kOrder = 2;
  std::vector<double> D((size_t)(kOrder + 1) * (kOrder + 1) * 3);
  std::vector<double> vb((size_t)(kOrder + 1) * (dv0 + 1));
  // vs is the index of the last knot equal to breakpoint i in the full vector. For cubic
  // multiplicities 4, 1, 4 it is 3, then 4, and the first basis function in play is vs - dv0 = 0,
  // then 1.
  int vs = -1;
  for (int i = 0; i < nv_in; ++i) {
    vs += vmult[i];
    const int vfirst = vs - dv0;
    if (vfirst < 0 || vfirst > nrows - dv0 - 1) return -1;
    int us = -1;
    for (int j = 0; j < nu_in; ++j) {
      us += umult[j];
      const int ufirst = us - du0;
      if (ufirst < 0 || ufirst > ncols - du0 - 1) return -1;
      const int r0 = pv[i], r1 = pv[i + 1], c0 = pu[j], c1 = pu[j + 1];
      const int w = c1 - c0 + 1;
      std::vector<double> ub((size_t)w * (kOrder + 1) * (du0 + 1));
      // The u basis depends on the column alone, so it is computed once here and reused for the
      // rows below. ufirst stays fixed even at the patch's far border, where a lookup by value
      // could choose the next span. The + 1 skips the extra leading knot, while surface_derivs_at
      // takes the full vector.
      for (int c = c0; c <= c1; ++c)
        if (bspline_basis_derivs(du0, uknots + 1, t_u[c], kOrder, ufirst,
                                 &ub[(size_t)(c - c0) * (kOrder + 1) * (du0 + 1)]) != 0)
          return -1;
      // Twist table of the patch: its nodes, border nodes included, from this patch's side.
      std::vector<double> T((size_t)(r1 - r0 + 1) * w * 3);
      for (int r = r0; r <= r1; ++r) {
        if (bspline_basis_derivs(dv0, vknots + 1, t_v[r], kOrder, vfirst, vb.data()) != 0)
          return -1;
        for (int c = c0; c <= c1; ++c) {
          if (surface_derivs_at(hnet, ncols, du0, uknots, us,
                                &ub[(size_t)(c - c0) * (kOrder + 1) * (du0 + 1)], dv0, vknots, vs,
                                vb.data(), rational, kOrder, D.data()) != 0)
            return -1;
          // Entry (1, 1) of the 3 x 3 derivative table is the mixed first derivative, the sole one
          // used.
          for (int k = 0; k < 3; ++k)
            T[((size_t)(r - r0) * w + (c - c0)) * 3 + k] =
                D[(size_t)(1 * (kOrder + 1) + 1) * 3 + k];
        }
      }
      auto tw = [&](int r, int c) { return &T[((size_t)(r - r0) * w + (c - c0)) * 3]; };
      for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
          set_piece_internal_poles(net, nc, du, dv, r, c, t_u[c + 1] - t_u[c], t_v[r + 1] - t_v[r],
                                   tw(r, c), tw(r, c + 1), tw(r + 1, c), tw(r + 1, c + 1));
    }
  }
  return 0;
}

namespace {

int reduce_surface(gco::psurface* s, double tol, bool thin) {
  if (!s) return -1;
  const bool diagnostics = std::getenv("DEG_RED_PSURF") != nullptr;
  if (diagnostics) report_psurface_derivatives(s, tol);
  const bool rational = s->rational > 0;
  // This test comes before the check of kind, so a low-degree record without weights returns 0
  // unchanged whatever its kind.
  if (s->degree_u <= 3 && s->degree_v <= 3 && !rational) return 0;
  if (s->kind != 'n' || !s->rows || !s->rows[0] || !s->uknots || !s->vknots || s->degree_u < 1 ||
      s->degree_v < 1 || s->ncols < s->degree_u + 1 || s->nrows < s->degree_v + 1)
    return -1;
  try {
    direction_data U, V;
    if (prepare_direction(s, true, rational, tol, &U) != 0 ||
        prepare_direction(s, false, rational, tol, &V) != 0)
      return -1;
    const int du = U.d, dv = V.d;
    const int nu = (int)U.t.size(), nv = (int)V.t.size();
    // Counted in long before narrowing to int, and before knot removal, so a net that thinning
    // might bring under the limit is still refused.
    const long NCl = (long)(nu - 1) * du + 1, NRl = (long)(nv - 1) * dv + 1;
    if (NCl > kMaxPoles || NRl > kMaxPoles) {
      progress_error("Error: reduced psurface needs more than 32767 poles in a direction\n");
      return -1;
    }
    const int NC = (int)NCl, NR = (int)NRl;
    std::vector<double> net((size_t)NC * NR * 3, 0.0);
    for (int r = 0; r < nv; ++r) {
      gco::pcurve* pc = nullptr;
      if (psurface_iso_pcurve(s, 2, V.t[r], 0, &pc) != 0 || !pc) {
        progress_error("Error: Unable to obtain iso-v curve from surface\n");
        return -1;
      }
      const int rc = fill_line(pc, U, &net[(size_t)r * dv * NC * 3], 3);
      free_pcurve(&pc);
      if (rc != 0) return -1;
    }
    // The columns c * du. Poles where such a column crosses a row filled above are written a
    // second time, with the value from the iso-u curve.
    for (int c = 0; c < nu; ++c) {
      gco::pcurve* pc = nullptr;
      if (psurface_iso_pcurve(s, 1, U.t[c], 0, &pc) != 0 || !pc) {
        progress_error("Error: Unable to obtain iso-u curve from surface\n");
        return -1;
      }
      const int rc = fill_line(pc, V, &net[(size_t)c * du * 3], (size_t)NC * 3);
      free_pcurve(&pc);
      if (rc != 0) return -1;
    }
    const int nc0 = s->ncols, nr0 = s->nrows, du0 = s->degree_u, dv0 = s->degree_v;
    // A direction of degree 1 has no poles strictly inside a cell, so the two passes above have
    // then filled the net. The early return leaves at least one direction of degree 3 here, hence
    // the case 2 x 2 does not arise.
    if (du > 1 && dv > 1) {
      std::vector<double> hnet((size_t)nc0 * nr0 * 4);
      for (int r = 0; r < nr0; ++r)
        for (int c = 0; c < nc0; ++c) {
          const double* p = &s->rows[r][4 * c];
          // s->origin is left out because the twists are derivatives, which a shift of the surface
          // does not change.
          const double w = rational ? p[3] : 1.0;
          double* h = &hnet[((size_t)r * nc0 + c) * 4];
          for (int k = 0; k < 3; ++k) h[k] = p[k] * w;
          h[3] = w;
        }
      const int mu = nc0 + du0 - 1, mv = nr0 + dv0 - 1;
      std::vector<double> uk((size_t)mu + 2), vk((size_t)mv + 2);
      // Repeats the end knots to get the full vector: stored {0, 0, 0, 1, 1, 1} becomes {0, 0, 0,
      // 0, 1, 1, 1, 1}.
      uk[0] = s->uknots[0];
      std::copy(s->uknots, s->uknots + mu, uk.begin() + 1);
      uk[mu + 1] = s->uknots[mu - 1];
      vk[0] = s->vknots[0];
      std::copy(s->vknots, s->vknots + mv, vk.begin() + 1);
      vk[mv + 1] = s->vknots[mv - 1];
      std::vector<int> um = U.m, vm = V.m;
      ++um.front(), ++um.back(), ++vm.front(), ++vm.back();
      if (set_internal_poles(hnet.data(), nc0, nr0, du0, dv0, uk.data(), vk.data(), um.data(), U.N,
                             vm.data(), V.N, rational ? 1 : 0, net.data(), du, dv, U.t.data(), nu,
                             V.t.data(), nv, U.pos.data(), V.pos.data()) != 0) {
        progress_error("Error: Unable to obtain internal poles for surface\n");
        return -1;
      }
    }
    // Bezier-form knot vectors of the new net, full.
    auto bezier_knots = [](const std::vector<double>& t, int d, std::vector<double>* k,
                           std::vector<int>* mult) {
      // Interior values get multiplicity d and the ends d + 1: t = {0, 1, 2} with d = 3 gives 4 +
      // 3 + 4 = 11 knots for 7 poles.
      k->clear();
      mult->assign(t.size(), d);
      mult->front() = mult->back() = d + 1;
      for (size_t i = 0; i < t.size(); ++i) k->insert(k->end(), (*mult)[i], t[i]);
    };
    std::vector<double> nuk, nvk;
    std::vector<int> num, nvm;
    bezier_knots(U.t, du, &nuk, &num);
    bezier_knots(V.t, dv, &nvk, &nvm);
    std::vector<std::vector<double>> lines((size_t)NR, std::vector<double>((size_t)NC * 4));
    std::vector<double*> rowp((size_t)NR);
    for (int r = 0; r < NR; ++r) {
      for (int c = 0; c < NC; ++c) {
        for (int k = 0; k < 3; ++k) lines[r][(size_t)c * 4 + k] = net[((size_t)r * NC + c) * 3 + k];
        lines[r][(size_t)c * 4 + 3] = 1.0;
      }
      rowp[r] = lines[r].data();
    }
    int nrows = NR, ncols = NC, nuk_n = (int)nuk.size(), nvk_n = (int)nvk.size();
    if (thin)
      remove_surface_knots(rowp.data(), &nrows, &ncols, du, dv, rational ? 1 : 0, nuk.data(),
                           &nuk_n, nvk.data(), &nvk_n, num.data(), U.t.data(), nu, nvm.data(),
                           V.t.data(), nv, tol);
    std::vector<double> diag_uv, diag_old;
    bool diag_ok = false;
    if (diagnostics) {
      // Steps of 1/51 of the range keep the 50 points off both ends: on 0..51 they are 1 to 50.
      const double dus = (U.t.back() - U.t.front()) / 51.0, dvs = (V.t.back() - V.t.front()) / 51.0;
      diag_uv.resize(2 * kDiagonalPoints);
      diag_old.resize(3 * kDiagonalPoints);
      for (int i = 0; i < kDiagonalPoints; ++i) {
        diag_uv[2 * i] = U.t.front() + (i + 1) * dus;
        diag_uv[2 * i + 1] = V.t.front() + (i + 1) * dvs;
      }
      // The old surface has to be evaluated now, before its arrays are replaced.
      diag_ok = eval_psurface_points(s, kDiagonalPoints, diag_uv.data(), diag_old.data()) == 0;
    }
    // The record changes only from here, once everything is at hand.
    double* block = new (std::nothrow) double[(size_t)nrows * ncols * 4];
    double** table = new (std::nothrow) double*[(size_t)nrows];
    double* uknots = new (std::nothrow) double[(size_t)nuk_n - 2];
    double* vknots = new (std::nothrow) double[(size_t)nvk_n - 2];
    if (!block || !table || !uknots || !vknots) {
      delete[] block;
      delete[] table;
      delete[] uknots;
      delete[] vknots;
      progress_error("Memory allocation error\n");
      return -1;
    }
    for (int r = 0; r < nrows; ++r) {
      // One block holds the rows and table[0] points at its start, matching how the old net is
      // released through rows[0].
      table[r] = block + (size_t)r * ncols * 4;
      for (int c = 0; c < ncols; ++c) {
        // The net was absolute; the record's poles are relative to its unchanged origin.
        for (int k = 0; k < 3; ++k) table[r][4 * c + k] = rowp[r][4 * c + k] - s->origin[k];
        table[r][4 * c + 3] = 1.0;
      }
    }
    // Back to the stored form without the outermost knot at each end: 11 full knots leave 9.
    std::copy(nuk.begin() + 1, nuk.begin() + nuk_n - 1, uknots);
    std::copy(nvk.begin() + 1, nvk.begin() + nvk_n - 1, vknots);
    delete[] s->rows[0];
    delete[] s->rows;
    delete[] s->uknots;
    delete[] s->vknots;
    s->rows = table;
    s->uknots = uknots;
    s->vknots = vknots;
    s->kind = 'n';
    s->degree_u = (int16_t)du;
    s->degree_v = (int16_t)dv;
    s->ncols = (int16_t)ncols;
    s->nrows = (int16_t)nrows;
    s->rational = 0;
    // Cached results belong to the replaced net and would be stale.
    s->closure_cache = 0;
    free_psurface_iso_cache(&s->cache);
    if (diagnostics) {
      report_psurface_derivatives(s, tol);
      std::vector<double> diag_new(3 * kDiagonalPoints);
      if (diag_ok &&
          eval_psurface_points(s, kDiagonalPoints, diag_uv.data(), diag_new.data()) == 0) {
        progress_info("Comparing original and new surfaces at 50 points across main diagonal\n");
        int iu = 0, iv = 0;
        for (int i = 0; i < kDiagonalPoints; ++i) {
          const double u = diag_uv[2 * i], v = diag_uv[2 * i + 1];
          if (iu + 1 < nu && u >= U.t[iu + 1]) ++iu;
          if (iv + 1 < nv && v >= V.t[iv + 1]) ++iv;
          const double* a = &diag_old[3 * i];
          const double* b = &diag_new[3 * i];
          progress_info("Patch(%d,%d), uv = (%f %f)\n", iu, iv, u, v);
          progress_info("  Original pt[%d] = (%f %f %f)\n", i, a[0], a[1], a[2]);
          progress_info("  New      pt[%d] = (%f %f %f)\n", i, b[0], b[1], b[2]);
          const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
          const double dist = vec_norm(d);
          // The leading star marks points that moved by more than tol.
          if (dist > tol)
            progress_info("* Difference = %f\n", dist);
          else
            progress_info("  Difference = %f\n", dist);
        }
      }
    }
    return 0;
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation error\n");
    return -1;
  }
}

}  // namespace

int reduce_psurface_degree(gco::psurface* s, double tol) { return reduce_surface(s, tol, true); }

int reduce_psurface_degree_pieces(gco::psurface* s, double tol) {
  return reduce_surface(s, tol, false);
}
