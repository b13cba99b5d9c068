/*
 * Offsets a spline surface by moving sampled points along their unit normals and interpolating
 * Bezier patches through the moved points. The base is first copied into Bezier span form, where
 * each interior knot is repeated degree times, so that every span can be sampled and solved on its
 * own. One set of samples can serve two distances. Samples on either side of a span joint are
 * merged to one position, which makes neighbouring patches meet when their control points are
 * written into one shared net. Sampling shifts collapsed sides of the surface it is given, so the
 * pair is built on a working copy and the caller's base is changed only after success.
 */
#include "brep/prep/offset_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "brep/shapes/pipe_centre_line.h"
#include "brep/shapes/sweep_numerics.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/psurface_trim.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_simplify.h"

namespace {

// Below this size a distance leaves that side as an exact copy of the base (absolute).
constexpr double kZeroOffset = 0.001;

double* point_at(gco::psurface* s, int row, int col) { return s->rows[row] + 4 * col; }

// Every group of d stored knots one value: the span ends of the Bezier form.
bool knots_in_bezier_groups(const double* k, int m, int d, int spans) {
  // The surface stores count + degree - 1 knots, so spans * d + 1 control points need (spans + 1)
  // * d of them. Degree 3 with 7 points gives 9 knots in 3 groups, which is 2 spans.
  if (m != (spans + 1) * d) return false;
  // The tolerance scales with the whole knot range, so the test gives the same answer for a knot
  // vector stretched by a constant factor.
  const double tol = 1e-7 * std::fabs(k[m - 1] - k[0]);
  for (int g = 0; g <= spans; ++g)
    for (int r = 1; r < d; ++r)
      if (std::fabs(k[g * d + r] - k[g * d]) > tol) return false;
  return true;
}

// Interior knots of one direction raised to the degree by insertion. [in/out] the net
// (3 doubles a point) and weights, the count along the direction, the knots (vectors grow).
int raise_interior_knots(std::vector<double>& net, std::vector<double>& w, int* ncols,
                         int* nrows, int dir, int degree, std::vector<double>& knots,
                         int rational) {
  // Example: degree 3 with stored knots 0 0 0 1 2 2 2 has 5 points. The interior knot 1 occurs
  // once and is inserted twice more, giving 7 points and 9 knots, the form psurface_bezier_spans
  // accepts. The end groups are left alone, because the loop below covers interior values.
  const int n = dir == 1 ? *ncols : *nrows;
  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  unique_knots(knots.data(), n + degree - 1, &count, &values, &mults);
  // Fewer than two distinct knots means there is no span to work on.
  if (count < 2) {
    delete[] values;
    delete[] mults;
    return -1;
  }
  int status = 0;
  for (int g = 1; g + 1 < count && status == 0; ++g) {
    const int times = degree - mults[g];
    if (times <= 0) continue;
    const int other = dir == 1 ? *nrows : *ncols;
    const int grown = (dir == 1 ? *ncols : *nrows) + times;
    // The insertion routines receive raw pointers and cannot enlarge the vectors, so room for the
    // grown net, weights and knots is made first. data() is taken after the resize because a
    // resize may move the storage. The count along the direction goes in by pointer, so the next
    // pass starts from the grown net.
    net.resize(3 * static_cast<size_t>(grown) * other);
    w.resize(static_cast<size_t>(grown) * other, 1.0);
    knots.resize(knots.size() + times);
    status = dir == 1 ? net_insert_knot_dir1(net.data(), ncols, *nrows, degree, knots.data(),
                                             rational, w.data(), values[g], times)
                      : net_insert_knot_dir2(net.data(), *ncols, nrows, degree, knots.data(),
                                             rational, w.data(), values[g], times);
  }
  delete[] values;
  delete[] mults;
  return status;
}

// Shared by two failures: a sample whose derivatives give no unit normal, and a joint whose
// normals are too close to perpendicular to be merged.
void report_degenerate_normal() {
  progress_error("Error - failure to evaluate surface normal for offset -");
  progress_error("surface is degenerate\n");
}

// Sample parameters of spans of degree d over stored knots k: the first span from its start
// knot, every later one from just inside it, each ending on its end knot.
void span_sample_params(const double* k, int spans, int d, double* out) {
  // Starting later spans just inside their start knot gives each joint two samples, one evaluated
  // in each span, so a crease yields both normals. For d = 2 and knots 0 0 1 1 2 2 the parameters
  // are 0, 0.5, 1 and then 1.00001, 1.500005, 2. The order is d + 1 values per span, which the
  // sample grid and the collocation matrices both assume.
  for (int i = 0; i < spans; ++i) {
    const double a = k[i * d];
    const double L = k[i * d + d] - a;
    for (int j = 0; j <= d; ++j)
      out[i * (d + 1) + j] = i == 0 ? a + j * L / d : a + 0.00001 * L + j * 0.99999 * L / d;
  }
}

// The common position of joint samples A, B (normals nA, nB) at distance d: P_A plus the
// mean normal scaled to reach the distance along both normals.
bool joint_point(const double* PA, const double* nA, const double* nB, double d, double* out) {
  // c is the cosine of the angle between the unit normals. Equal normals give c = 1 and the plain
  // offset P + d * n. Near-perpendicular normals are refused because the result divides by c
  // squared.
  const double c = nA[0] * nB[0] + nA[1] * nB[1] + nA[2] * nB[2];
  if (std::fabs(c) < 1e-12) return false;
  for (int k = 0; k < 3; ++k) out[k] = PA[k] + 0.5 * d * (nA[k] + nB[k]) / (c * c);
  return true;
}

// S holds 12 doubles per sample: position, two derivatives, then the unit normal at offset 9. Rows
// run along u, so R steps to the same column of the next row. Every sample is first offset by its
// own normal, then the passes below overwrite those at joints. The two joint passes leave out the
// points where joints cross, which need all four normals.
int offset_points_one(const double* S, int nu, int nv, int p, int q, double d, double* out) {
  const int NU = nu * (p + 1), NV = nv * (q + 1), R = NU;
  auto P = [&](int i) { return S + 12 * i; };
  auto N = [&](int i) { return S + 12 * i + 9; };
  for (int i = 0; i < NU * NV; ++i)
    for (int k = 0; k < 3; ++k) out[3 * i + k] = P(i)[k] + d * N(i)[k];
  // u joints, on rows away from the v joints.
  for (int j = 0; j < nv; ++j) {
    // Rows on an interior v joint are skipped. With q = 3 and nv = 2 this covers rows 0 to 2 and 5
    // to 7, leaving rows 3 and 4 at the u joints to the corner pass.
    for (int k = j > 0 ? 1 : 0; k <= (j < nv - 1 ? q - 1 : q); ++k) {
      const int row = j * (q + 1) + k;
      for (int i = 0; i + 1 < nu; ++i) {
        // A is the last sample of span i in this row and A + 1 the first of span i + 1. Both
        // receive the same point, since a difference would leave the two patches disagreeing about
        // their common control points.
        const int A = row * NU + i * (p + 1) + p;
        double x[3];
        if (!joint_point(P(A), N(A), N(A + 1), d, x)) return -1;
        for (int c = 0; c < 3; ++c) out[3 * A + c] = out[3 * (A + 1) + c] = x[c];
      }
    }
  }
  // v joints, on columns away from the u joints.
  for (int i = 0; i < nu; ++i) {
    // The same exclusion in the other direction: columns on an interior u joint are left to the
    // corner pass.
    for (int k = i > 0 ? 1 : 0; k <= (i < nu - 1 ? p - 1 : p); ++k) {
      const int col = i * (p + 1) + k;
      for (int j = 0; j + 1 < nv; ++j) {
        const int A = (j * (q + 1) + q) * NU + col;
        double x[3];
        if (!joint_point(P(A), N(A), N(A + R), d, x)) return -1;
        for (int c = 0; c < 3; ++c) out[3 * A + c] = out[3 * (A + R) + c] = x[c];
      }
    }
  }
  // Corners where a u joint meets a v joint.
  for (int j = 0; j + 1 < nv; ++j) {
    for (int i = 0; i + 1 < nu; ++i) {
      // h is the last sample of the lower left patch. The other three entries of part are its
      // neighbours across the u joint, the v joint and both.
      const int h = (j * (q + 1) + q) * NU + i * (p + 1) + p;
      const int part[4] = {h, h + 1, h + R, h + R + 1};
      double m1[3], m2[3];
      double c1 = 0, c2 = 0, c3 = 0;
      for (int k = 0; k < 3; ++k) {
        // Normals are averaged in pairs across the u joint, one pair on each side of the v joint,
        // and the two means are then combined. c1 and c2 measure agreement within the pairs, c3
        // agreement between the means.
        c1 += N(h)[k] * N(h + 1)[k];
        c2 += N(h + R)[k] * N(h + R + 1)[k];
        m1[k] = 0.5 * (N(h)[k] + N(h + 1)[k]);
        m2[k] = 0.5 * (N(h + R)[k] + N(h + R + 1)[k]);
      }
      for (int k = 0; k < 3; ++k) c3 += m1[k] * m2[k];
      if (std::fabs(c1) < 1e-12 || std::fabs(c2) < 1e-12 || std::fabs(c3) < 1e-12) return -1;
      // When all four normals are equal, c1, c2, c3 and f are 1, and the sum below reduces to P +
      // d * n as at a smooth point.
      const double f = c1 * c1 * c2 * c2 / (c3 * c3);
      for (int k = 0; k < 3; ++k) {
        const double x = P(h)[k] + 0.5 * d * f * (m1[k] / c1 + m2[k] / c2);
        for (int a : part) out[3 * a + k] = x;
      }
    }
  }
  return 0;
}

// The two sides of the pair as the distances ask: copies below the zero size, else offsets.
int pair_from_bezier(gco::psurface* work, double offset1, double offset2, gco::psurface** s1,
                     gco::psurface** s2) {
  // The copy is taken before the offset because offset_psurface shifts collapsed sides of work
  // while sampling. Copying afterwards would carry that shift into the side meant to be exact. If
  // both distances are below the limit, the first side is the copy and the second still goes
  // through the offset.
  gco::psurface* a = nullptr;
  gco::psurface* b = nullptr;
  int status = 0;
  if (std::fabs(offset1) < kZeroOffset) {
    a = copy_psurface(&work);
    status = a ? offset_psurface(work, offset2, &b) : -1;
  } else if (std::fabs(offset2) < kZeroOffset) {
    b = copy_psurface(&work);
    status = b ? offset_psurface(work, offset1, &a) : -1;
  } else {
    status = offset_psurface_two(work, offset1, offset2, &a, &b);
  }
  // One side may exist when the other fails, so whichever was made is released and the outputs
  // stay unwritten.
  if (status != 0 || !a || !b) {
    if (a) free_psurface(&a);
    if (b) free_psurface(&b);
    return -1;
  }
  *s1 = a;
  *s2 = b;
  return 0;
}

}  // namespace

// Tells whether a surface is already in Bezier span form and counts its spans. It is both the
// early exit and the final check of psurface_to_bezier_form, and the entry condition of
// offset_psurface_n. The outputs are written only on success.
int psurface_bezier_spans(const gco::psurface* s, int* nu, int* nv) {
  if (!s || s->kind != 'n' || !s->rows || !s->uknots || !s->vknots) return -1;
  const int p = s->degree_u, q = s->degree_v;
  if (p < 1 || q < 1 || s->ncols < p + 1 || s->nrows < q + 1) return -1;
  // Adjacent spans share a control point, so a direction with s spans has s * degree + 1 of them.
  // Degree 3 with 7 columns passes as 2 spans, while 6 columns fail.
  if ((s->ncols - 1) % p != 0 || (s->nrows - 1) % q != 0) return -1;
  const int a = (s->ncols - 1) / p, b = (s->nrows - 1) / q;
  if (!knots_in_bezier_groups(s->uknots, s->ncols + p - 1, p, a)) return -1;
  if (!knots_in_bezier_groups(s->vknots, s->nrows + q - 1, q, b)) return -1;
  *nu = a;
  *nv = b;
  return 0;
}

// Works on a copy, so the caller's surface keeps its knots and net. On success *out is a new
// surface that the caller must free; on failure nothing is handed back.
int psurface_to_bezier_form(gco::psurface* base, gco::psurface** out) {
  gco::psurface* c = base ? copy_psurface(&base) : nullptr;
  if (!c || !c->rows || psurface_set_uniform_knots(c) != 0) {
    if (c) free_psurface(&c);
    progress_error("Error - offset surface base cannot be copied\n");
    return -1;
  }
  int nu = 0, nv = 0;
  if (psurface_bezier_spans(c, &nu, &nv) == 0) {
    *out = c;
    return 0;
  }
  // Exact knot insertion into a working net, then one new record.
  int ncols = c->ncols, nrows = c->nrows;
  const int p = c->degree_u, q = c->degree_v;
  int status = p >= 1 && q >= 1 && c->uknots && c->vknots ? 0 : -1;
  std::vector<double> net, w;
  std::vector<double> uk, vk;
  if (status == 0) {
    // The insertion routines take points and weights separately, so the 4-double control points
    // are split here and joined again afterwards.
    net.resize(3 * static_cast<size_t>(ncols) * nrows);
    w.resize(static_cast<size_t>(ncols) * nrows);
    for (int r = 0; r < nrows; ++r)
      for (int k = 0; k < ncols; ++k) {
        const double* P = c->rows[r] + 4 * k;
        for (int x = 0; x < 3; ++x) net[3 * (r * ncols + k) + x] = P[x];
        w[r * ncols + k] = P[3];
      }
    uk.assign(c->uknots, c->uknots + ncols + p - 1);
    vk.assign(c->vknots, c->vknots + nrows + q - 1);
    const int rational = c->rational > 0 ? 1 : 0;
    // The u pass updates ncols, and the v pass needs that grown count to index the rows of the
    // net.
    status = raise_interior_knots(net, w, &ncols, &nrows, 1, p, uk, rational);
    if (status == 0) status = raise_interior_knots(net, w, &ncols, &nrows, 2, q, vk, rational);
  }
  gco::psurface* r = nullptr;
  // A net with more than 32767 points in either direction is refused: r stays null and the call
  // ends in the error return.
  if (status == 0 && ncols <= 32767 && nrows <= 32767) {
    std::vector<double> pts(4 * static_cast<size_t>(ncols) * nrows);
    for (int i = 0; i < ncols * nrows; ++i) {
      for (int x = 0; x < 3; ++x) pts[4 * i + x] = net[3 * i + x];
      pts[4 * i + 3] = c->rational > 0 ? w[i] : 1.0;
    }
    r = create_psurface(802, p, q, ncols, nrows, pts.data(), c->spare_value, uk.data(),
                        vk.data(), c->origin, c->uniform_u, c->uniform_v, c->rational,
                        c->uclosed, c->vclosed, c->iges_type, c->planar);
    // The result is tested again because insertion cannot reduce an interior knot repeated more
    // than degree times. The null test below relies on free_psurface clearing r.
    if (r && r->rows && psurface_bezier_spans(r, &nu, &nv) != 0) free_psurface(&r);
  }
  free_psurface(&c);
  if (!r) {
    progress_error("Error - offset surface base cannot be put in Bezier span form\n");
    return -1;
  }
  *out = r;
  return 0;
}

// Pulls collapsed sides slightly inwards in place, since at a collapsed side one derivative
// vanishes and no normal can be formed. A null or too small surface is left alone and also returns
// 0. The sides are taken in turn, so a later side sees corners already moved by an earlier one.
int open_degenerate_sides(gco::psurface* base) {
  if (!base || !base->rows || base->ncols < 2 || base->nrows < 2) return 0;
  // With a units factor of 1, sides whose neighbouring points differ by at most 0.0025 in each
  // coordinate count as collapsed, and their points move 0.025. Moving ten times the tolerance
  // takes them clear of it.
  const double a = 0.0025 / run_options.units_factor, b = 10.0 * a;
  const int nc = base->ncols, nr = base->nrows;
  bool moved = false;
  // side: 0 row 0, 1 last row, 2 column 0, 3 last column; its points and their inner
  // neighbours.
  for (int side = 0; side < 4; ++side) {
    const bool row_side = side < 2;
    const int len = row_side ? nc : nr;
    // Maps position k along the side to a control point, with inner 0 for the side itself and 1
    // for the line next to it, so one loop handles rows and columns.
    auto pt = [&](int k, int inner) {
      if (row_side) return point_at(base, side == 0 ? inner : nr - 1 - inner, k);
      return point_at(base, k, side == 2 ? inner : nc - 1 - inner);
    };
    bool degenerate = true;
    for (int k = 0; k + 1 < len && degenerate; ++k)
      for (int x = 0; x < 3; ++x)
        if (std::fabs(pt(k + 1, 0)[x] - pt(k, 0)[x]) > a) degenerate = false;
    if (!degenerate) continue;
    for (int k = 0; k < len; ++k) {
      double* P = pt(k, 0);
      const double* Q = pt(k, 1);
      const double d[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
      const double c = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // A point that practically coincides with its inner neighbour offers no direction to move
      // in, and dividing by c could blow up.
      if (c <= a) continue;
      for (int x = 0; x < 3; ++x) P[x] += b / c * d[x];
      moved = true;
    }
  }
  // Cached closure and iso data describe the old control points and must not outlive the move.
  if (moved) {
    base->closure_cache = 0;
    free_psurface_iso_cache(&base->cache);
  }
  return 0;
}

// Fills NU * NV samples of 12 doubles, row by row, in the layout offset_points_one reads. NU and
// NV must be the span counts times degree + 1, and base must be in Bezier form, because the
// parameters are read at every degree-th knot. The control points of base may change.
int sample_psurface_for_offset(gco::psurface* base, int NU, int NV, double* uparams,
                               double* vparams, double* samples) {
  const int p = base->degree_u, q = base->degree_v;
  const int nu = NU / (p + 1), nv = NV / (q + 1);
  span_sample_params(base->uknots, nu, p, uparams);
  span_sample_params(base->vknots, nv, q, vparams);
  // This has to come before evaluation, or a collapsed side would fail the normal test below.
  open_degenerate_sides(base);
  std::vector<double> uv(2 * static_cast<size_t>(NU)), d9(9 * static_cast<size_t>(NU));
  for (int r = 0; r < NV; ++r) {
    for (int c = 0; c < NU; ++c) {
      uv[2 * c] = uparams[c];
      uv[2 * c + 1] = vparams[r];
    }
    if (eval_psurface_points_derivs(base, NU, uv.data(), d9.data()) != 0) {
      progress_error("Error - failure to evaluate surface for offset\n");
      return -1;
    }
    for (int c = 0; c < NU; ++c) {
      double* s = samples + 12 * (static_cast<size_t>(r) * NU + c);
      for (int k = 0; k < 9; ++k) s[k] = d9[9 * c + k];
      // The normal is the unit cross product of the two derivatives, so the direction of a
      // positive distance depends on the surface's parametrization.
      if (vec_unit_cross(s + 3, s + 6, s + 9, 1e-9) != 0) {
        report_degenerate_normal();
        return -1;
      }
    }
  }
  return 0;
}

int offset_sample_points(const double* samples, int nu, int nv, int p, int q, double distance,
                         double* points) {
  return offset_points_one(samples, nu, nv, p, q, distance, points);
}

// Both distances read the same samples, which saves a second evaluation of the surface. If the
// second fails, points1 has already been filled.
int offset_sample_points_two(const double* samples, int nu, int nv, int p, int q,
                             double distance1, double distance2, double* points1,
                             double* points2) {
  if (offset_points_one(samples, nu, nv, p, q, distance1, points1) != 0) return -1;
  return offset_points_one(samples, nu, nv, p, q, distance2, points2);
}

int bezier_collocation_inverse(int nspans, int degree, const double* params, double* inverses) {
  const int d = degree, n = d + 1;
  std::vector<double> M(static_cast<size_t>(n) * n), inv(static_cast<size_t>(n) * n);
  std::vector<double> knots(2 * static_cast<size_t>(d)), basis(static_cast<size_t>(n));
  for (int s = 0; s < nspans; ++s) {
    const double* t = params + s * n;
    // The span is measured from its first sample, not its start knot, so that the first sample of
    // a later span, which lies just inside, still counts as the patch's end.
    const double L = t[d] - t[0];
    for (int k = 0; k < d; ++k) {
      knots[k] = 0.0;
      knots[d + k] = L;
    }
    std::fill(M.begin(), M.end(), 0.0);
    std::fill(inv.begin(), inv.end(), 0.0);
    // The first and last samples are the ends of the local range, where one basis function is 1
    // and the rest 0. Setting these rows directly makes the end control points equal the end
    // samples.
    M[0] = 1.0;
    M[static_cast<size_t>(d) * n + d] = 1.0;
    for (int j = 1; j < d; ++j) {
      int first = 0;
      // A span of no length has no basis: its row stays empty and the inversion fails.
      if (eval_bspline_basis(2 * d, d, knots.data(), t[j] - t[0], 0, basis.data(), &first) != 0)
        continue;
      for (int k = 0; k <= d && first + k < n; ++k) M[j * n + first + k] = basis[k];
    }
    if (invert_matrix(M.data(), n, inv.data()) != 0) {
      progress_error("Offset surface primitive matrix inversion failed\n");
      progress_error("input mat\n");
      for (int mat = 0; mat < 2; ++mat) {
        if (mat == 1) progress_error("output mat\n");
        const std::vector<double>& X = mat == 0 ? M : inv;
        for (int r = 0; r < n; ++r) {
          std::string line;
          char buf[64];
          for (int c = 0; c < n; ++c) {
            std::snprintf(buf, sizeof buf, " %f", X[r * n + c]);
            line += buf;
          }
          line += " \n";
          progress_error("%s", line.c_str());
        }
      }
      return -1;
    }
    std::copy(inv.begin(), inv.end(), inverses + static_cast<size_t>(s) * n * n);
  }
  return 0;
}

// Solves each patch as a tensor product: the u inverse is applied to each of its q + 1 sample
// rows, then the v inverse to each column of that result. The grid of samples has p + 1 columns
// per span, but the net only p per span plus one.
void solve_patch_control_points(const double* points, int nu, int nv, int p, int q,
                                const double* uinverses, const double* vinverses, double* net) {
  const int NU = nu * (p + 1), ncols = nu * p + 1;
  std::vector<double> X(3 * static_cast<size_t>(q + 1) * (p + 1));
  std::vector<double> col(3 * static_cast<size_t>(q + 1)), res(3 * static_cast<size_t>(q + 1));
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      const double* ui = uinverses + static_cast<size_t>(i) * (p + 1) * (p + 1);
      const double* vi = vinverses + static_cast<size_t>(j) * (q + 1) * (q + 1);
      for (int k = 0; k <= q; ++k) {
        const int row = j * (q + 1) + k;
        mat_mult_points(p + 1, ui, points + 3 * (static_cast<size_t>(row) * NU + i * (p + 1)),
                        X.data() + 3 * static_cast<size_t>(k) * (p + 1));
      }
      for (int a = 0; a <= p; ++a) {
        for (int k = 0; k <= q; ++k)
          for (int x = 0; x < 3; ++x) col[3 * k + x] = X[3 * (k * (p + 1) + a) + x];
        mat_mult_points(q + 1, vi, col.data(), res.data());
        for (int k = 0; k <= q; ++k) {
          // Neighbouring patches write the same entry on their common boundary: with p = 3, a = 3
          // in span 0 and a = 0 in span 1 are both column 3. The later write is harmless because
          // the joint samples were made equal beforehand.
          double* C = net + 4 * (static_cast<size_t>(j * q + k) * ncols + i * p + a);
          for (int x = 0; x < 3; ++x) C[x] = res[3 * k + x];
          C[3] = 1.0;
        }
      }
    }
  }
}

// Turns offset points into a surface with the knots and flags of base, which must be in Bezier
// form with nu by nv spans for the net to fit. All weights are 1. The points array is modified.
int fit_offset_psurface(const gco::psurface* base, double* points, int nu, int nv, int p, int q,
                        const double* uinverses, const double* vinverses, gco::psurface** out) {
  const int NU = nu * (p + 1), NV = nv * (q + 1);
  // The origin is copied out before the loop, which subtracts it from points[0] as well. Control
  // points are then relative to the first offset point.
  const double origin[3] = {points[0], points[1], points[2]};
  for (int i = 0; i < NU * NV; ++i)
    for (int x = 0; x < 3; ++x) points[3 * i + x] -= origin[x];
  std::vector<double> net(4 * static_cast<size_t>(base->ncols) * base->nrows, 0.0);
  solve_patch_control_points(points, nu, nv, p, q, uinverses, vinverses, net.data());
  gco::psurface* s = create_psurface(802, p, q, base->ncols, base->nrows, net.data(),
                                     base->spare_value, base->uknots, base->vknots, origin,
                                     base->uniform_u, base->uniform_v, base->rational,
                                     base->uclosed, base->vclosed, base->iges_type, base->planar);
  if (!s || !s->rows) {
    if (s) free_psurface(&s);
    return -1;
  }
  *out = s;
  return 0;
}

namespace {

// One sampling, one or two distances; collapsed sides of the base collapse in the results.
int offset_psurface_n(gco::psurface* base, int count, const double* dist, gco::psurface** out) {
  // The surface must already be in Bezier form; other forms are rejected here, not converted.
  int nu = 0, nv = 0;
  if (psurface_bezier_spans(base, &nu, &nv) != 0) return -1;
  const int p = base->degree_u, q = base->degree_v;
  const int NU = nu * (p + 1), NV = nv * (q + 1);
  std::vector<double> up(NU), vp(NV), samples(12 * static_cast<size_t>(NU) * NV);
  if (sample_psurface_for_offset(base, NU, NV, up.data(), vp.data(), samples.data()) != 0)
    return -1;
  std::vector<double> pts[2];
  for (int k = 0; k < count; ++k) pts[k].resize(3 * static_cast<size_t>(NU) * NV);
  const int st = count == 1 ? offset_sample_points(samples.data(), nu, nv, p, q, dist[0],
                                                   pts[0].data())
                            : offset_sample_points_two(samples.data(), nu, nv, p, q, dist[0],
                                                       dist[1], pts[0].data(), pts[1].data());
  if (st != 0) {
    report_degenerate_normal();
    return -1;
  }
  std::vector<double> ui(static_cast<size_t>(nu) * (p + 1) * (p + 1));
  std::vector<double> vi(static_cast<size_t>(nv) * (q + 1) * (q + 1));
  if (bezier_collocation_inverse(nu, p, up.data(), ui.data()) != 0) return -1;
  if (bezier_collocation_inverse(nv, q, vp.data(), vi.data()) != 0) return -1;
  // Results are gathered here and passed to out only after every fit has succeeded, so a failed
  // second fit can release the first and leave the caller's pointers alone.
  gco::psurface* made[2] = {nullptr, nullptr};
  for (int k = 0; k < count; ++k) {
    if (fit_offset_psurface(base, pts[k].data(), nu, nv, p, q, ui.data(), vi.data(),
                            &made[k]) != 0) {
      for (gco::psurface*& m : made)
        if (m) free_psurface(&m);
      return -1;
    }
  }
  // Codes at this tolerance, not one cached at another.
  int ucode = 0, vcode = 0;
  double box[4];
  base->closure_cache = 0;
  psurface_degenerate_ends_tol(base, 0.01 / run_options.units_factor, &ucode, &vcode, box);
  for (int k = 0; k < count; ++k) {
    if (ucode || vcode) collapse_psurface_sides(made[k], ucode, vcode);
    out[k] = made[k];
  }
  return 0;
}

}  // namespace

// Shifts collapsed sides of base as a side effect of sampling, so a caller that needs the original
// must copy it first.
int offset_psurface(gco::psurface* base, double distance, gco::psurface** out) {
  return offset_psurface_n(base, 1, &distance, out);
}

// Gives both offsets from one sampling of base, which is likewise modified. The outputs are set
// only when both surfaces exist.
int offset_psurface_two(gco::psurface* base, double distance1, double distance2,
                        gco::psurface** out1, gco::psurface** out2) {
  const double d[2] = {distance1, distance2};
  gco::psurface* made[2] = {nullptr, nullptr};
  if (offset_psurface_n(base, 2, d, made) != 0) return -1;
  *out1 = made[0];
  *out2 = made[1];
  return 0;
}

// Entry point for a base in any knot form. Conversion, sampling and the side shifts act on work,
// so a failure leaves base as it was. On success the caller owns both surfaces.
int make_offset_surface_pair(gco::psurface* base, double offset1, double offset2,
                             gco::psurface** s1, gco::psurface** s2) {
  if (!base || !base->rows) return -1;
  gco::psurface* work = nullptr;
  if (psurface_to_bezier_form(base, &work) != 0) return -1;
  const int status = pair_from_bezier(work, offset1, offset2, s1, s2);
  free_psurface(&work);
  // The base keeps its opened sides only once the pair exists.
  if (status == 0) open_degenerate_sides(base);
  return status;
}
