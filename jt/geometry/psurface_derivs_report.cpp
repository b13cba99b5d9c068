/*
 * Writes a diagnostic listing of a psurface to the run log and leaves the surface as it was.
 * report_psurface_derivatives checks both knot vectors, builds a homogeneous net with full knot
 * vectors, and has the derivatives computed at the four corners of the patches. The results sit in
 * one flat array, patch row by patch row, which is first printed and then read again by
 * compare_direction to find jumps across shared borders. Trouble is reported as log text alone;
 * the return value is 0 in every case.
 */
#include "jt/geometry/psurface_derivs_report.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/prep/patch_derivs.h"
#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/knots.h"

namespace {

// Stands for the radius of a straight curve. The printing code writes Infinite for values above
// 1e11, so this must stay above that.
constexpr double kInfiniteRadius = 1e12;

struct knot_check {
  std::vector<double> values;
  std::vector<int> mults;
};

// Knot list check of one direction; false when it stays invalid (its lines written).
bool check_knots(const double* knots, int count, int degree, bool u, knot_check* out) {
  progress_info(u ? "Checking Uknotslist:\n" : "Checking Vknotslist:\n");
  // The merging distance starts at a ten-millionth of the knot range: 1e-6 on a range of 0..10.
  double f = 1e-7 * (knots[count - 1] - knots[0]);
  int bad_index = 0, bad_mult = 0;
  double bad_value = 0.0;
  // One pass at least, so that a failure always names its value.
  bool first = true;
  double used = f;
  // Retries with a smaller distance, since knots merged too eagerly can show a multiplicity that a
  // tighter one splits up. A range of 1e-5 starts at 1e-12, below the limit, and still gets its
  // one pass.
  while (first || f > 1e-11) {
    first = false;
    used = f;
    int n = 0;
    double* values = nullptr;
    int* mults = nullptr;
    merge_close_knots(knots, count, f, &n, &values, &mults);
    int bad = -1;
    // The end knots of a clamped vector are stored degree times, so they pass this test; a higher
    // count is rejected.
    for (int i = 0; i < n && bad < 0; ++i)
      if (mults[i] > degree) bad = i;
    if (bad < 0 && n > 0) {
      out->values.assign(values, values + n);
      out->mults.assign(mults, mults + n);
      delete[] values;
      delete[] mults;
      progress_info(u ? "  Uknotslist OK\n" : "  Vknotslist OK\n");
      return true;
    }
    // Kept outside the loop because the arrays are released and the report after the last pass
    // needs the numbers.
    if (bad >= 0) {
      bad_index = bad;
      bad_mult = mults[bad];
      bad_value = values[bad];
    }
    delete[] values;
    delete[] mults;
    // Without breakpoints a smaller distance cannot help.
    if (n == 0) break;
    if (u)
      progress_warn("  Warning: Having to tighten tol to resolve multiplicity > degree\n");
    else
      progress_info("  Warning: Having to tighten tol to resolve multiplicity > degree\n");
    f /= 10.0;
  }
  progress_info(u ? "  Possible invalid Uknotslist:\n" : "  Possible invalid Vknotslist:\n");
  if (u)
    progress_info("    Breakpoint [%d] has multiplicity %d but degu = %d\n", bad_index, bad_mult,
                  degree);
  else
    progress_info("    Breakpoint [%d] has multiplicity %d but degv = %d\n", bad_index, bad_mult,
                  degree);
  // used is the distance of the last pass; f may already have been divided again by then.
  progress_info("    Tolerance checked to = %.15f\n", used);
  progress_info("    Multiple knot value = %.15f\n", bad_value);
  return false;
}

double radius_of(const double* d1, const double* d2) {
  // Curvature 0.5 gives radius 2; zero curvature gives kInfiniteRadius, which avoids the division.
  double c = 0.0;
  curve_curvature(d1, d2, &c);
  return c > 0.0 ? 1.0 / c : kInfiniteRadius;
}

void unit_of(const double* v, double* u) {
  // Works on a copy because unitise_vector changes its argument in place.
  u[0] = v[0], u[1] = v[1], u[2] = v[2];
  unitise_vector(u);
}

void magnitude_line(const double* v) {
  double u[3];
  unit_of(v, u);
  progress_info("            Magnitude = %f, Unit dirn = %f %f %f\n", vec_norm(v), u[0], u[1],
                u[2]);
}

void curvature_line(const double* d1, const double* d2) {
  double c = 0.0;
  curve_curvature(d1, d2, &c);
  const double r = radius_of(d1, d2);
  // The limit lies a factor of 10 below kInfiniteRadius, so the test does not depend on exact
  // equality.
  if (r > 1e11)
    progress_info("  (Cur = %f, Rad = Infinite)\n", c);
  else
    progress_info("  (Cur = %f, Rad = %f)\n", c, r);
}

enum class vec_kind { du, dv, dudv };

void vector_block(vec_kind what, int a, int b, int corner, const double* v) {
  double u[3];
  unit_of(v, u);
  if (what == vec_kind::du)
    progress_info("    du for (%d,%d) corner %d  =  %f %f %f\n", a, b, corner, v[0], v[1], v[2]);
  else if (what == vec_kind::dv)
    progress_info("    dv for (%d,%d) corner %d  =  %f %f %f\n", a, b, corner, v[0], v[1], v[2]);
  else
    progress_info("    dudv for (%d,%d) corner %d  =  %f %f %f\n", a, b, corner, v[0], v[1], v[2]);
  progress_info("       Magnitude = %f\n", vec_norm(v));
  progress_info("       Unit dirn = %f %f %f\n", u[0], u[1], u[2]);
}

void radius_line(int a, int b, int corner, double r) {
  if (r > 1e11)
    progress_info("    (%d,%d) corner %d Radius = Infinite\n", a, b, corner);
  else
    progress_info("    (%d,%d) corner %d Radius = %f\n", a, b, corner, r);
}

double diff_norm(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return vec_norm(d);
}

// Field offsets in a corner record.
constexpr int kPnt = 0, kDu = 3, kD2u = 6, kDv = 9, kD2v = 12, kDuDv = 15;

// Comparisons across the patch borders of one direction (u: along patch rows).
void compare_direction(const std::vector<double>& data, int nu, int nv, bool u, double tol) {
  // Takes the patches in pairs that share a border and compares first derivative, radius of
  // curvature and twist at both ends of that border. Differences above tol are listed; the largest
  // go in a summary.
  progress_info(u ? "Comparing derivatives across adjacent patches in u-direction\n"
                  : "Comparing derivatives across adjacent patches in v-direction\n");
  const int d1 = u ? kDu : kDv, d2 = u ? kD2u : kD2v;
  const vec_kind name = u ? vec_kind::du : vec_kind::dv;
  // Corner pairs (L corner, other corner): u (1, 0), (3, 2); v (2, 0), (3, 1).
  const int pairs[2][2] = {{u ? 1 : 2, 0}, {3, u ? 2 : 1}};
  double max_d = 0.0, max_r = 0.0, max_x = 0.0;
  bool any = false;
  // nu patches in a row have nu - 1 borders between them, so the inner loop stops one short.
  const int outer = u ? nv : nu, inner = u ? nu - 1 : nv - 1;
  for (int o = 0; o < outer; ++o) {
    for (int i = 0; i < inner; ++i) {
      // la and ra are patch rows (v), lb and rb patch columns (u). For u the column moves by one,
      // for v the row: patch (1, 2) is paired with (1, 3) or with (2, 2).
      const int la = u ? o : i, lb = u ? i : o;
      const int ra = u ? o : i + 1, rb = u ? i + 1 : o;
      // Patch (a, b) starts a * nu + b patch records into data: with nu = 3, patch (1, 2) is
      // record 5.
      const double* L = &data[(size_t)(la * nu + lb) * PATCH_DOUBLES];
      const double* R = &data[(size_t)(ra * nu + rb) * PATCH_DOUBLES];
      double dd[2], rr[2], xx[2], rl[2], rr_[2];
      for (int k = 0; k < 2; ++k) {
        const double* cl = L + pairs[k][0] * PATCH_CORNER_DOUBLES;
        const double* cr = R + pairs[k][1] * PATCH_CORNER_DOUBLES;
        dd[k] = diff_norm(cl + d1, cr + d1);
        rl[k] = radius_of(cl + d1, cl + d2);
        rr_[k] = radius_of(cr + d1, cr + d2);
        // A straight side against a curved one differs by nearly 1e12 and so exceeds ordinary
        // tolerances, while two straight sides give 0.
        rr[k] = std::fabs(rl[k] - rr_[k]);
        xx[k] = diff_norm(cl + kDuDv, cr + kDuDv);
        // The maxima cover borders within tol too, as they are taken before the skip below.
        max_d = std::fmax(max_d, dd[k]);
        max_r = std::fmax(max_r, rr[k]);
        max_x = std::fmax(max_x, xx[k]);
      }
      if (!(dd[0] > tol || dd[1] > tol || rr[0] > tol || rr[1] > tol || xx[0] > tol || xx[1] > tol))
        continue;
      any = true;
      progress_info("Differences between patches (%d,%d) & (%d,%d):\n", la, lb, ra, rb);
      // Blocks in the order: first derivative, radius of the first pair, of the second
      // pair, then the cross derivatives.
      for (int k = 0; k < 2; ++k) {
        const double* cl = L + pairs[k][0] * PATCH_CORNER_DOUBLES;
        const double* cr = R + pairs[k][1] * PATCH_CORNER_DOUBLES;
        if (dd[k] > tol) {
          vector_block(name, la, lb, pairs[k][0], cl + d1);
          vector_block(name, ra, rb, pairs[k][1], cr + d1);
          progress_info("\n");
        }
        if (rr[k] > tol) {
          radius_line(la, lb, pairs[k][0], rl[k]);
          radius_line(ra, rb, pairs[k][1], rr_[k]);
          progress_info("       Difference = %f\n", rr[k]);
          progress_info("\n");
        }
      }
      for (int k = 0; k < 2; ++k) {
        if (!(xx[k] > tol)) continue;
        vector_block(vec_kind::dudv, la, lb, pairs[k][0],
                     L + pairs[k][0] * PATCH_CORNER_DOUBLES + kDuDv);
        vector_block(vec_kind::dudv, ra, rb, pairs[k][1],
                     R + pairs[k][1] * PATCH_CORNER_DOUBLES + kDuDv);
        progress_info("\n");
      }
    }
  }
  if (any) {
    // any is set by at least one difference above tol, so at least one of these lines appears.
    if (max_d > tol) progress_info("   Max first derivative difference found    = %f\n", max_d);
    if (max_r > tol) progress_info("   Max radius of curvature difference found = %f\n", max_r);
    if (max_x > tol) progress_info("   Max cross derivative difference found    = %f\n", max_x);
  } else {
    progress_info("   No differences beyond tol found\n");
  }
  progress_info("\n");
}

// Stored knots, a line break after the 7th and after every 8th value from then on.
void knot_list(bool u, const double* knots, int count) {
  if (u)
    progress_info("U knots ");
  else
    progress_info(" \nV knots ");
  // Tells whether the last line still needs its break: 15 knots end on one (after 7 and 15), 10
  // knots do not.
  bool open = false;
  for (int i = 1; i <= count; ++i) {
    progress_info(" %f", knots[i - 1]);
    open = true;
    if (i == 7 || (i > 7 && (i - 7) % 8 == 0)) {
      progress_info(" \n");
      open = false;
    }
  }
  if (open) progress_info(" \n");
}

void corner_lines(const double* c) {
  progress_info("    Pnt  =  X%f Y%f Z%f\n", c[kPnt], c[kPnt + 1], c[kPnt + 2]);
  progress_info("    du   =  %f %f %f\n", c[kDu], c[kDu + 1], c[kDu + 2]);
  magnitude_line(c + kDu);
  // No line break here: curvature_line completes the line.
  progress_info("    d2u  =  %f %f %f", c[kD2u], c[kD2u + 1], c[kD2u + 2]);
  curvature_line(c + kDu, c + kD2u);
  progress_info("    dv   =  %f %f %f\n", c[kDv], c[kDv + 1], c[kDv + 2]);
  magnitude_line(c + kDv);
  progress_info("    d2v  =  %f %f %f", c[kD2v], c[kD2v + 1], c[kD2v + 2]);
  curvature_line(c + kDv, c + kD2v);
  progress_info("    dudv =  %f %f %f\n", c[kDuDv], c[kDuDv + 1], c[kDuDv + 2]);
  magnitude_line(c + kDuDv);
}

}  // namespace

int report_psurface_derivatives(const gco::psurface* s, double tol) {
  progress_info("----------- GCO PSURFACE DERIVATIVES -----------\n");
  if (!s || !s->rows || !s->rows[0] || !s->uknots || !s->vknots || s->degree_u < 1 ||
      s->degree_v < 1 || s->ncols < s->degree_u + 1 || s->nrows < s->degree_v + 1) {
    progress_error("Unable to continue due to knotlist error\n");
    return 0;
  }
  const int du = s->degree_u, dv = s->degree_v, nc = s->ncols, nr = s->nrows;
  // Stored knot counts: 7 poles at degree 3 have 9, one fewer at each end than the full vector.
  const int mu = nc + du - 1, mv = nr + dv - 1;
  try {
    knot_check U, V;
    // Both directions are checked before the test, so the log shows the findings for both.
    const bool uok = check_knots(s->uknots, mu, du, true, &U);
    const bool vok = check_knots(s->vknots, mv, dv, false, &V);
    if (!uok || !vok) {
      progress_error("Unable to continue due to knotlist error\n");
      return 0;
    }
    const int nu = (int)U.values.size() - 1, nv = (int)V.values.size() - 1;
    std::vector<double> net((size_t)nc * nr * 4);
    for (int r = 0; r < nr; ++r)
      for (int c = 0; c < nc; ++c) {
        const double* p = &s->rows[r][4 * c];
        const double w = s->rational > 0 ? p[3] : 1.0;
        double* h = &net[((size_t)r * nc + c) * 4];
        // The origin goes in before the weight, because the corner points are printed in absolute
        // position: pole 2, origin 10 and weight 0.5 store 6, which divided by 0.5 is 12.
        for (int k = 0; k < 3; ++k) h[k] = (p[k] + s->origin[k]) * w;
        h[3] = w;
      }
    std::vector<double> uk((size_t)mu + 2), vk((size_t)mv + 2);
    uk[0] = s->uknots[0];
    for (int i = 0; i < mu; ++i) uk[i + 1] = s->uknots[i];
    uk[mu + 1] = s->uknots[mu - 1];
    vk[0] = s->vknots[0];
    for (int i = 0; i < mv; ++i) vk[i + 1] = s->vknots[i];
    vk[mv + 1] = s->vknots[mv - 1];
    // Counts the end knot added on either side, so that the multiplicities sum to the lengths of
    // uk and vk.
    ++U.mults.front(), ++U.mults.back(), ++V.mults.front(), ++V.mults.back();
    std::vector<double> data((size_t)nu * nv * PATCH_DOUBLES);
    if (nu < 1 || nv < 1 ||
        psurf_patch_corner_derivs(net.data(), nc, nr, du, dv, uk.data(), nu, U.mults.data(),
                                  vk.data(), nv, V.mults.data(), s->rational > 0 ? 1 : 0, 2,
                                  data.data()) != 0) {
      progress_error("Unable to continue due to knotlist error\n");
      return 0;
    }
    progress_info("Derivative equality tolerance being used = %f\n", tol);
    progress_info("Degree in u-direction:  %d\n", du);
    progress_info("Degree in v-direction:  %d\n", dv);
    progress_info("# of rows in control polygon:  %d\n", nr);
    progress_info("# of cols in control polygon:  %d\n", nc);
    progress_info("# of patches in u-direction:  %d\n", nu);
    progress_info("# of patches in v-direction:  %d\n", nv);
    progress_info("\n");
    progress_info("Patch corners numbered as follows:\n");
    progress_info("     +--------+\n");
    progress_info("  ^  |2      3|\n");
    progress_info("  |  |        |\n");
    progress_info("  v  |        |\n");
    progress_info("     |0      1|\n");
    progress_info("     +--------+\n");
    progress_info("         u->\n");
    progress_info("\n");
    // a counts patches along v and b along u, the same numbering as in the comparisons further
    // down.
    for (int a = 0; a < nv; ++a)
      for (int b = 0; b < nu; ++b) {
        const double* patch = &data[(size_t)(a * nu + b) * PATCH_DOUBLES];
        progress_info("Patch (%d,%d):\n", a, b);
        for (int i = 0; i < 4; ++i) {
          progress_info("  Corner %d:\n", i);
          corner_lines(patch + i * PATCH_CORNER_DOUBLES);
        }
        // The point is the first field of a corner record, so diff_norm on the record starts gives
        // chord lengths.
        const double* c0 = patch;
        const double* c1 = patch + PATCH_CORNER_DOUBLES;
        const double* c2 = patch + 2 * PATCH_CORNER_DOUBLES;
        const double* c3 = patch + 3 * PATCH_CORNER_DOUBLES;
        progress_info("      Chordal width corners  0 -> 1 =  %f\n", diff_norm(c0, c1));
        progress_info("      Chordal width corners  2 -> 3 =  %f\n", diff_norm(c2, c3));
        progress_info("      Chordal height corners 0 -> 2 =  %f\n", diff_norm(c0, c2));
        progress_info("      Chordal height corners 1 -> 3 =  %f\n", diff_norm(c1, c3));
      }
    progress_info("\n");
    // Lists the knots as stored, without the extra end knots of uk and vk.
    if (s->kind == 'n') {
      knot_list(true, s->uknots, mu);
      knot_list(false, s->vknots, mv);
      progress_info(" \n");
    }
    // A single patch in a direction has no inner border to compare.
    if (nu > 1) compare_direction(data, nu, nv, true, tol);
    if (nv > 1) compare_direction(data, nu, nv, false, tol);
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation error\n");
  }
  return 0;
}
