/*
 * Writes text reports on surface and curve geometry to the run log, marking doubtful values with a
 * leading star. The surface and pcurve dumps share one path: the knot list is fetched or
 * generated, merged into distinct values with multiplicities and checked, and just a list that
 * passes is used to cut the geometry into patches or segments. The surface dump then evaluates
 * corner derivatives into one array, prints them patch by patch and compares neighbours across
 * their joins. Plane and sphere dumps print stored fields directly. The reports share the global
 * progress log, which is flushed before a dump that has written something returns.
 */
#include "brep/prep/surface_dumps.h"

#include <cmath>
#include <cstdarg>
#include <new>
#include <vector>

#include "brep/prep/patch_derivs.h"
#include "framework/run_log.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_range.h"

// Does nothing when no log file is open or fmt is null, so callers need no test of their own. The
// arguments must match fmt as for printf.
void progress_direct(const char* fmt, ...) {
  if (!progress_log.file || !fmt) return;
  va_list args;
  va_start(args, fmt);
  progress_vprint(progress_log.file, fmt, args);
  va_end(args);
}

namespace {

// Called on the early exits as well as at the end of a report, so that a report cut short still
// leaves its last line in the file.
void flush_log() {
  if (progress_log.file) std::fflush(progress_log.file);
}

double len3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void unit3(const double* v, double* u) {
  for (int k = 0; k < 3; ++k) u[k] = v[k];
  unitise_vector(u);
}

// Zero curvature is given the radius 1e12 in place of a division by zero. Printing code treats a
// radius above 1e11 as infinite, so the two limits must stay in step; a curvature of 0.25 gives 4.
double radius_of(double cur) { return cur == 0.0 ? 1e12 : 1.0 / cur; }

// Knot lists here hold n + degree - 1 values, so a clamped end repeats its knot degree times, not
// degree + 1. Degree 3 with 4 points gives 6 knots: two distinct values, each three times. For any
// other kind, or bad counts, out is left as it came.
void fill_stored(int kind, int degree, int n, const double* own, stored_knots* out) {
  const int m = n + degree - 1;
  if (degree < 1 || n < 1 || m <= 0) return;
  if (kind == 'n') {
    if (!own) return;
    // Borrowed from the curve or surface, with owned left alone so that the destructor does not
    // free it. The const is cast away just to fit the field; the geometry must outlive out.
    out->values = const_cast<double*>(own);
    out->count = m;
  } else if (kind == 's' || kind == 'z') {
    // These kinds get a generated uniform list, which out owns. When the allocation fails, owned
    // and count stay unset and the empty list is turned down later by check_knot_list.
    out->values = new (std::nothrow) double[(size_t)m];
    if (!out->values) return;
    out->owned = true;
    util_uniform_knots(degree, m, out->values);
    out->count = m;
  }
}

// The two arrays handed back belong to the caller, who releases them with delete[].
void merge(const double* knots, int n, double f, int* count, double** values, int** mults) {
  merge_close_knots(knots, n, f, count, values, mults);
}

}  // namespace

// Frees generated knots but leaves borrowed ones to the geometry they came from. A plain copy of
// an owning object would lead to a double delete.
stored_knots::~stored_knots() {
  if (owned) delete[] values;
}

void pcurve_stored_knots(const gco::pcurve* pc, stored_knots* out) {
  if (pc) fill_stored(pc->kind, pc->degree, pc->npoints, pc->knots, out);
}

// Direction 1 is u and pairs degree_u with the number of columns; any other value is taken as v
// and pairs degree_v with the number of rows.
void psurface_stored_knots(const gco::psurface* s, int dir, stored_knots* out) {
  if (!s) return;
  if (dir == 1)
    fill_stored(s->kind, s->degree_u, s->ncols, s->uknots, out);
  else
    fill_stored(s->kind, s->degree_v, s->nrows, s->vknots, out);
}

knot_check::~knot_check() {
  delete[] values;
  delete[] mults;
}

// Judges a knot list in two stages: both end knots must have multiplicity of at least p, then no
// knot may exceed p. An empty list returns at once with out unchanged, so its clamped and ok keep
// their initial values. On success out takes over the merged arrays and its destructor frees them.
void check_knot_list(const double* knots, int n, int p, knot_check* out) {
  if (!knots || n < 1) return;
  // Kept because the reports turn a fraction into a tolerance by multiplying it by this range:
  // range 2 at fraction 1e-8 prints as 0.00000002.
  out->range = knots[n - 1] - knots[0];
  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  merge(knots, n, 1e-8, &count, &values, &mults);
  out->fraction = 1e-8;
  // The count test comes first, since an empty merge has no mults to read.
  out->clamped = count >= 1 && mults[0] >= p && mults[count - 1] >= p;
  delete[] values;
  delete[] mults;
  if (!out->clamped) return;
  double f = 1e-8;
  // Knots that lie close but apart can merge into one with too high a multiplicity, so each retry
  // merges ten times more finely: 1e-8, 1e-9, 1e-10, 1e-11. With degree 3, a triple knot and a
  // single one 5e-9 of the range away count as 4 at the first try and as 3 and 1 at the second.
  for (int t = 0; t < 4; ++t, f /= 10.0) {
    merge(knots, n, f, &count, &values, &mults);
    out->fraction = f;
    int bad = -1;
    for (int i = 0; i < count && bad < 0; ++i)
      if (mults[i] > p) bad = i;
    if (bad < 0) {
      out->ok = 1;
      out->count = count;
      // Ownership moves to out here, hence the return before the deletes that follow a failed try.
      out->values = values;
      out->mults = mults;
      return;
    }
    // One entry is stored per failed try, up to four, while the bad_ fields are overwritten and so
    // describe the last, tightest try.
    out->fail_fraction[out->failed_tries++] = f;
    out->bad_index = bad;
    out->bad_mult = mults[bad];
    out->bad_value = values[bad];
    delete[] values;
    delete[] mults;
  }
}

namespace {

// One direction's knot report of the psurface analysis. 0 when the list is fit.
int report_surface_knots(const gco::psurface* s, int dir, knot_check* kc) {
  // Prints its findings as it goes; the merged knots stay in kc for the caller, whereas the stored
  // list k is released on return.
  const char U = dir == 1 ? 'U' : 'V';
  const int p = dir == 1 ? s->degree_u : s->degree_v;
  stored_knots k;
  psurface_stored_knots(s, dir, &k);
  progress_info("Checking %cknotslist:\n", U);
  check_knot_list(k.values, k.count, p, kc);
  // Tested before the tries, because check_knot_list makes none for a list that is not clamped.
  if (!kc->clamped) {
    progress_info("* Multiplicity < deg found at one end of %cknot vector\n", U);
    progress_info("* Possible invalid %cknotslist:\n", U);
    return -1;
  }
  for (int t = 0; t < kc->failed_tries; ++t)
    progress_info("  Warning: Having to tighten tol to resolve multiplicity > degree\n");
  if (kc->ok) {
    progress_info("  %cknotslist OK\n", U);
    return 0;
  }
  progress_info("* Possible invalid %cknotslist:\n", U);
  progress_info("    Breakpoint [%d] has multiplicity %d but deg%c = %d\n", kc->bad_index,
                kc->bad_mult, dir == 1 ? 'u' : 'v', p);
  progress_info("    Tolerance checked to = %.15f\n", kc->range * kc->fraction);
  progress_info("    Multiple knot value = %.15f\n", kc->bad_value);
  return -1;
}

// Magnitude line of a derivative; marked when its length is below 1e-5 and mark is set.
void magnitude_line(const double* d, bool mark) {
  double u[3];
  unit3(d, u);
  const double l = len3(d);
  if (mark && l < 1e-5)
    progress_info("*           Magnitude = %f, Unit dirn = %f %f %f\n", l, u[0], u[1], u[2]);
  else
    progress_info("            Magnitude = %f, Unit dirn = %f %f %f\n", l, u[0], u[1], u[2]);
}

// Ends a line that the caller has begun with the second derivative, so the text before it must
// carry no line break.
void curvature_tail(const double* d1, const double* d2) {
  double cur = 0.0;
  curve_curvature(d1, d2, &cur);
  const double r = radius_of(cur);
  if (r > 1e11)
    progress_info("  (Cur = %f, Rad = Infinite)\n", cur);
  else
    progress_info("  (Cur = %f, Rad = %f)\n", cur, r);
}

// Corner data of the whole patch grid, nu patches along u and nv along v. The patches lie row by
// row with u running fastest, and each has four corners of 18 doubles: point at 0, du at 3, d2u at
// 6, dv at 9, d2v at 12 and dudv at 15.
struct patch_net {
  int nu = 0, nv = 0;
  std::vector<double> data;  // 72 doubles per patch
  // Here i is the v index and k the u index. With nu = 3, patch (1,2) corner 3 starts at 72 * (1 *
  // 3 + 2) + 18 * 3 = 414. The pointer goes stale if data is resized.
  const double* corner(int i, int k, int c) const {
    return data.data() + (size_t)PATCH_DOUBLES * ((size_t)i * nu + k) + PATCH_CORNER_DOUBLES * c;
  }
};

// Reads the first and second derivative along dir, at offsets 3 and 6 for u and 9 and 12 for v.
double corner_radius(const double* c, int dir) {
  double cur = 0.0;
  curve_curvature(c + (dir == 1 ? 3 : 9), c + (dir == 1 ? 6 : 12), &cur);
  return radius_of(cur);
}

// The largest difference seen so far and the two patch corners it was found at. Starting from zero
// with a strict comparison means that a zero difference is not recorded and that the first of
// several equal ones is kept.
struct kept_max {
  double value = 0.0;
  int p[2] = {0, 0}, q[2] = {0, 0}, cp = 0, cq = 0;
  void offer(double v, int pi, int pk, int qi, int qk, int a, int b) {
    if (v > value) {
      value = v;
      p[0] = pi, p[1] = pk, q[0] = qi, q[1] = qk, cp = a, cq = b;
    }
  }
  // The text is used as a format and must hold exactly one floating-point conversion, for the
  // value.
  void line(const char* text, double tol) const {
    if (value <= tol) return;
    progress_info(text, value);
    progress_info("       across patches (%d,%d) & (%d,%d), corners %d & %d\n", p[0], p[1], q[0],
                  q[1], cp, cq);
  }
};

// Derivative differences across the joins in direction dir (1 u, 2 v).
void compare_joins(const patch_net& net, int dir, double tol) {
  const char* d = dir == 1 ? "du" : "dv";
  const int off = dir == 1 ? 3 : 9;  // first derivative along dir
  if (dir == 1)
    progress_info("Comparing derivatives across adjacent patches in u-direction\n");
  else
    progress_info("Comparing derivatives across adjacent patches in v-direction\n");
  // Corner pairs (P corner, Q corner).
  const int pairs[2][2] = {{dir == 1 ? 1 : 2, 0}, {3, dir == 1 ? 2 : 1}};
  kept_max m_d, m_dunit, m_rad, m_dudv, m_dudvunit;
  bool any = false;
  // There is one join fewer than patches in the direction compared. With nu = 3 and nv = 2 this
  // gives 2 x 2 joins along u and 1 x 3 along v.
  const int ni = dir == 1 ? net.nv : net.nv - 1, nk = dir == 1 ? net.nu - 1 : net.nu;
  for (int i = 0; i < ni; ++i)
    for (int k = 0; k < nk; ++k) {
      const int qi = dir == 1 ? i : i + 1, qk = dir == 1 ? k + 1 : k;
      double dd[2], dr[2], dx[2];
      for (int j = 0; j < 2; ++j) {
        const double* P = net.corner(i, k, pairs[j][0]);
        const double* Q = net.corner(qi, qk, pairs[j][1]);
        double v[3];
        vec_sub(Q + off, P + off, v);
        // The length of the vector difference, not the difference of the two lengths, so a change
        // of direction counts too: (1,0,0) against (0,1,0) gives 1.414 although both lengths are
        // 1.
        dd[j] = len3(v);
        // Two flat corners differ by 0, but a flat one against a curved one differs by nearly
        // 1e12, which then dominates the radius maximum.
        dr[j] = std::fabs(corner_radius(P, dir) - corner_radius(Q, dir));
        vec_sub(Q + 15, P + 15, v);
        dx[j] = len3(v);
        // Offered before the tolerance test, so these three maxima cover every corner pair. The
        // unit direction maxima are fed by vector_lines and cover just the pairs printed there.
        m_d.offer(dd[j], i, k, qi, qk, pairs[j][0], pairs[j][1]);
        m_rad.offer(dr[j], i, k, qi, qk, pairs[j][0], pairs[j][1]);
        m_dudv.offer(dx[j], i, k, qi, qk, pairs[j][0], pairs[j][1]);
      }
      if (!(dd[0] > tol || dd[1] > tol || dr[0] > tol || dr[1] > tol || dx[0] > tol || dx[1] > tol))
        continue;
      any = true;
      progress_info("Differences between patches (%d,%d) & (%d,%d):\n", i, k, qi, qk);
      // Prints both vectors at corner pair j, with o as the offset into the corner data, then
      // splits their difference into a length part and a direction part.
      auto vector_lines = [&](int j, int o, const char* name, kept_max* unit_max) {
        const double* P = net.corner(i, k, pairs[j][0]);
        const double* Q = net.corner(qi, qk, pairs[j][1]);
        progress_info("    %s for (%d,%d) corner %d  =  %f %f %f\n", name, i, k, pairs[j][0],
                      P[o], P[o + 1], P[o + 2]);
        progress_info("    %s for (%d,%d) corner %d  =  %f %f %f\n", name, qi, qk, pairs[j][1],
                      Q[o], Q[o + 1], Q[o + 2]);
        double up[3], uq[3], du[3];
        unit3(P + o, up);
        unit3(Q + o, uq);
        vec_sub(up, uq, du);
        progress_info("       Magnitude difference = %f\n", std::fabs(len3(P + o) - len3(Q + o)));
        progress_info("       Unit dirn difference = %f %f %f\n", du[0], du[1], du[2]);
        progress_info("                  Magnitude = %f\n", len3(du));
        unit_max->offer(len3(du), i, k, qi, qk, pairs[j][0], pairs[j][1]);
        progress_info("\n");
      };
      auto radius_lines = [&](int j) {
        const int cp = pairs[j][0], cq = pairs[j][1];
        const double rp = corner_radius(net.corner(i, k, cp), dir);
        const double rq = corner_radius(net.corner(qi, qk, cq), dir);
        if (rp > 1e11)
          progress_info("    (%d,%d) corner %d Radius = Infinite\n", i, k, cp);
        else
          progress_info("    (%d,%d) corner %d Radius = %f\n", i, k, cp, rp);
        if (rq > 1e11)
          progress_info("    (%d,%d) corner %d Radius = Infinite\n", qi, qk, cq);
        else
          progress_info("    (%d,%d) corner %d Radius = %f\n", qi, qk, cq, rq);
        progress_info("       Difference = %f\n", dr[j]);
        progress_info("\n");
      };
      if (dd[0] > tol) vector_lines(0, off, d, &m_dunit);
      if (dr[0] > tol) radius_lines(0);
      if (dd[1] > tol) vector_lines(1, off, d, &m_dunit);
      if (dr[1] > tol) radius_lines(1);
      if (dx[0] > tol) vector_lines(0, 15, "dudv", &m_dudvunit);
      if (dx[1] > tol) vector_lines(1, 15, "dudv", &m_dudvunit);
    }
  // Returning here leaves out the maxima, none of which could exceed tol when no join did.
  if (!any) {
    progress_info("   No differences beyond tol found\n");
    progress_info("\n");
    return;
  }
  if (dir == 1) {
    m_d.line("   Max du magnitude difference found ................ = %f\n", tol);
    m_dunit.line("   Max du unit directions difference magnitude found  = %f\n", tol);
    m_rad.line("   Max rad of curvature diff in u dirn found ........ = %f\n", tol);
    m_dudv.line("   Max dudv magnitude difference in u direction found = %f\n", tol);
    m_dudvunit.line("   Max dudv unit dirns diff magnitude in u dirn found = %f\n", tol);
  } else {
    m_d.line("   Max dv magnitude difference found ................ = %f\n", tol);
    m_dunit.line("   Max dv unit directions difference magnitude found  = %f\n", tol);
    m_rad.line("   Max rad of curvature diff in v dirn found ........ = %f\n", tol);
    m_dudv.line("   Max dudv magnitude difference in v direction found = %f\n", tol);
    m_dudvunit.line("   Max dudv unit dirns diff magnitude in v dirn found = %f\n", tol);
  }
  progress_info("\n");
}

// Knot values, seven on the first line and eight on each after.
void surface_knot_lines(const double* k, int n) {
  // True from the start so that an empty list still ends the line its label began. Breaks fall
  // after values 7, 15, 23 and so on, and a list ending on a break gets no second one.
  bool open = true;
  for (int i = 1; i <= n; ++i) {
    progress_info(" %f", k[i - 1]);
    open = true;
    if (i == 7 || (i > 7 && (i - 7) % 8 == 0)) {
      progress_info(" \n");
      open = false;
    }
  }
  if (open) progress_info(" \n");
}

// Length of the polyline through 20 points at equal steps from (u0, v0) to (u1, v1). -1 when
// the surface cannot be evaluated.
int patch_edge_length(const gco::psurface* s, double u0, double v0, double u1, double v1,
                      double* length) {
  double uv[40], pts[60];
  for (int j = 0; j < 20; ++j) {
    // Dividing by 19 puts the first and last of the 20 points on the ends of the edge.
    const double t = j / 19.0;
    uv[2 * j] = u0 + t * (u1 - u0);
    uv[2 * j + 1] = v0 + t * (v1 - v0);
  }
  // On failure length is left unset, so the caller must test the result before reading it.
  if (eval_psurface_points(s, 20, uv, pts) != 0) return -1;
  double sum = 0.0;
  for (int j = 0; j < 19; ++j) {
    double d[3];
    vec_sub(pts + 3 * (j + 1), pts + 3 * j, d);
    sum += len3(d);
  }
  *length = sum;
  return 0;
}

// Turns two opposite edge lengths into lengths per unit of parameter, with a and b as the formats
// to print them. Lengths 2 and 6 over a span of 0.5 give 4 and 12 and a ratio of 3. A zero span
// gives rates of 0, and the ratio is left out when the smaller rate is at most 1e-9, which avoids
// a division by zero.
void rate_lines(const char* a, const char* b, double la, double lb, double span) {
  const double ra = span != 0.0 ? la / span : 0.0, rb = span != 0.0 ? lb / span : 0.0;
  progress_info(a, ra);
  progress_info(b, rb);
  const double lo = std::fmin(ra, rb), hi = std::fmax(ra, rb);
  if (lo > 1e-9) progress_info("         Ratio =  %f\n", hi / lo);
}

}  // namespace

// Returns 0 on every path, including a null surface, bad knots, lack of memory and failed
// evaluation; the log alone tells how far the report got.
int dump_psurface_derivatives(gco::psurface* s, double tol) {
  if (!s) return 0;
  int ucode = 0, vcode = 0, uclosed = 0, vclosed = 0;
  double box[4];
  // The end codes and closed flags are held until the coincident-end test after the patch loop.
  // The contents of box are not used.
  psurface_degenerate_ends_tol(s, tol, &ucode, &vcode, box);
  psurface_closed_tol(s, tol, &uclosed, &vclosed, box);
  progress_info("----------- GCO PSURFACE DERIVATIVES -----------\n");
  knot_check ku, kv;
  // Both directions are checked before the decision to stop, so that one run reports the faults of
  // each.
  const int bad_u = report_surface_knots(s, 1, &ku);
  const int bad_v = report_surface_knots(s, 2, &kv);
  if (bad_u || bad_v || !s->rows) {
    progress_info("Unable to continue due to knotlist error\n");
    flush_log();
    return 0;
  }
  stored_knots su, sv;
  psurface_stored_knots(s, 1, &su);
  psurface_stored_knots(s, 2, &sv);
  const int nc = s->ncols, nr = s->nrows;
  patch_net net;
  // Each gap between neighbouring distinct knots is one patch. A single distinct knot gives none,
  // and the patch loops below then do not run.
  net.nu = ku.count - 1;
  net.nv = kv.count - 1;
  std::vector<double> ctrl, fu, fv;
  std::vector<int> mu, mv;
  try {
    ctrl.resize((size_t)nc * nr * 4);
    for (int j = 0; j < nr; ++j)
      for (int i = 0; i < nc; ++i) {
        const double* P = s->rows[j] + 4 * i;
        const double w = s->rational ? P[3] : 1.0;
        double* Q = ctrl.data() + 4 * ((size_t)j * nc + i);
        // Adds the origin before scaling by the weight, which gives the homogeneous form. For a
        // rational surface, x = 2 with origin 1 and weight 0.5 becomes 1.5; otherwise the weight
        // is 1.
        for (int c = 0; c < 3; ++c) Q[c] = (P[c] + s->origin[c]) * (s->rational ? w : 1.0);
        Q[3] = w;
      }
    // Repeats the first and last knot once more to reach the full length of n + degree + 1: 6
    // stored knots for degree 3 and 4 points become 8. The list cannot be empty here, since an
    // empty one fails the knot check.
    auto full = [](const stored_knots& k, std::vector<double>* f) {
      f->push_back(k.values[0]);
      f->insert(f->end(), k.values, k.values + k.count);
      f->push_back(k.values[k.count - 1]);
    };
    full(su, &fu);
    full(sv, &fv);
    mu.assign(ku.mults, ku.mults + ku.count);
    mv.assign(kv.mults, kv.mults + kv.count);
    // Keeps the multiplicities in step with the extra end knots; for degree 3 an end goes from 3
    // to 4. The copies are changed, not ku and kv.
    mu.front() += 1, mu.back() += 1, mv.front() += 1, mv.back() += 1;
    net.data.assign((size_t)PATCH_DOUBLES * (net.nu > 0 ? net.nu : 0) * (net.nv > 0 ? net.nv : 0), 0.0);
  } catch (const std::bad_alloc&) {
    progress_info("Memory allocation error\n");
    flush_log();
    return 0;
  }
  // Fills the array that corner() reads. It must run before the patch loop and compare_joins,
  // which would otherwise see zeros.
  if (net.nu > 0 && net.nv > 0)
    psurf_patch_corner_derivs(ctrl.data(), nc, nr, s->degree_u, s->degree_v, fu.data(), net.nu,
                              mu.data(), fv.data(), net.nv, mv.data(), s->rational ? 1 : 0, 2,
                              net.data.data());
  progress_info("Derivative equality tolerance being used = %f\n", tol);
  progress_info("Degree in u-direction:  %d\n", s->degree_u);
  progress_info("Degree in v-direction:  %d\n", s->degree_v);
  progress_info("# of rows in control polygon:  %d\n", nr);
  progress_info("# of cols in control polygon:  %d\n", nc);
  progress_info("# of patches in u-direction:  %d\n", net.nu);
  progress_info("# of patches in v-direction:  %d\n", net.nv);
  progress_info("\n");
  if (s->rational) {
    progress_info("Surface flagged as RATIONAL\n");
    progress_info("\n");
  }
  progress_info("Patch corners numbered as follows:\n");
  progress_info("     +--------+\n");
  progress_info("  ^  |2      3|\n");
  progress_info("  |  |        |\n");
  progress_info("  v  |        |\n");
  progress_info("     |0      1|\n");
  progress_info("     +--------+\n");
  progress_info("         u->\n");
  progress_info("\n");
  // End points of the whole surface, numbered like the corners of a patch and gathered during the
  // patch loop for the test of the sides.
  double corners[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  double bound[4] = {0, 0, 0, 0};  // vmin, vmax, umin, umax boundary lengths
  for (int i = 0; i < net.nv; ++i)
    for (int k = 0; k < net.nu; ++k) {
      progress_info("Patch (%d,%d):\n", i, k);
      for (int c = 0; c < 4; ++c) {
        const double* C = net.corner(i, k, c);
        progress_info("  Corner %d:\n", c);
        progress_info("    Pnt  =  X%f Y%f Z%f\n", C[0], C[1], C[2]);
        progress_info("    du   =  %f %f %f\n", C[3], C[4], C[5]);
        magnitude_line(C + 3, true);
        progress_info("    d2u  =  %f %f %f", C[6], C[7], C[8]);
        curvature_tail(C + 3, C + 6);
        progress_info("    dv   =  %f %f %f\n", C[9], C[10], C[11]);
        magnitude_line(C + 9, true);
        progress_info("    d2v  =  %f %f %f", C[12], C[13], C[14]);
        curvature_tail(C + 9, C + 12);
        progress_info("    dudv =  %f %f %f\n", C[15], C[16], C[17]);
        magnitude_line(C + 15, false);
      }
      // Copies a patch corner that is also a corner of the surface. With one patch all four
      // conditions below hold and it supplies all four.
      auto keep = [&](int which, int c) {
        const double* C = net.corner(i, k, c);
        for (int x = 0; x < 3; ++x) corners[which][x] = C[x];
      };
      if (i == 0 && k == 0) keep(0, 0);
      if (i == 0 && k == net.nu - 1) keep(1, 1);
      if (i == net.nv - 1 && k == 0) keep(2, 2);
      if (i == net.nv - 1 && k == net.nu - 1) keep(3, 3);
      // The distinct knots bound the patch, so these edges are measured on the same parameter
      // ranges that the corner derivatives belong to.
      const double u0 = ku.values[k], u1 = ku.values[k + 1];
      const double v0 = kv.values[i], v1 = kv.values[i + 1];
      double l01, l23, l02, l13;
      if (patch_edge_length(s, u0, v0, u1, v0, &l01) != 0 ||
          patch_edge_length(s, u0, v1, u1, v1, &l23) != 0 ||
          patch_edge_length(s, u0, v0, u0, v1, &l02) != 0 ||
          patch_edge_length(s, u1, v0, u1, v1, &l13) != 0) {
        progress_info("*  UNABLE TO EVALUATE SURFACE\n");
        flush_log();
        return 0;
      }
      // A side of the surface is the sum of the patch edges along it: the 0 -> 1 edges of the
      // first row make up vmin, the 1 -> 3 edges of the last column umax.
      if (i == 0) bound[0] += l01;
      if (i == net.nv - 1) bound[1] += l23;
      if (k == 0) bound[2] += l02;
      if (k == net.nu - 1) bound[3] += l13;
      // Edges up to half as long again as the tolerance are starred too: with tol 0.01, an edge of
      // 0.014 is marked.
      const double lim = 1.5 * tol;
      progress_info(l01 <= lim ? "*     Patch width corners  0 -> 1 =  %f\n"
                               : "      Patch width corners  0 -> 1 =  %f\n", l01);
      progress_info(l23 <= lim ? "*     Patch width corners  2 -> 3 =  %f\n"
                               : "      Patch width corners  2 -> 3 =  %f\n", l23);
      progress_info(l02 <= lim ? "*     Patch height corners 0 -> 2 =  %f\n"
                               : "      Patch height corners 0 -> 2 =  %f\n", l02);
      progress_info(l13 <= lim ? "*     Patch height corners 1 -> 3 =  %f\n"
                               : "      Patch height corners 1 -> 3 =  %f\n", l13);
      rate_lines("      Dist per unit param along vmin =  %f\n",
                 "      Dist per unit param along vmax =  %f\n", l01, l23, u1 - u0);
      rate_lines("      Dist per unit param along umin =  %f\n",
                 "      Dist per unit param along umax =  %f\n", l02, l13, v1 - v0);
    }
  auto corner_gap = [&](int a, int b) {
    double d[3];
    vec_sub(corners[a], corners[b], d);
    return len3(d);
  };
  // One boundary side: a and b index corners, which indexes bound, and allowed tells whether
  // coincident ends would be unexpected there.
  struct side {
    int a, b, which;
    bool allowed;
    const char* text;
  };
  // A side is left out when its end code rules it out or when the surface closes along it. The
  // vmin and vmax sides run along u, so uclosed makes their ends meet by nature; vclosed does the
  // same for umin and umax.
  const side sides[4] = {
      {0, 1, 0, (vcode == 0 || vcode == 2) && !uclosed,
       "\n*  Vmin edge end pts coincident but edge has length = %f\n"},
      {2, 3, 1, (vcode == 0 || vcode == 1) && !uclosed,
       "\n*  Vmax edge end pts coincident but edge has length = %f\n"},
      {0, 2, 2, (ucode == 0 || ucode == 2) && !vclosed,
       "\n*  Umin edge end pts coincident but edge has length = %f\n"},
      {1, 3, 3, (ucode == 0 || ucode == 1) && !vclosed,
       "\n*  Umax edge end pts coincident but edge has length = %f\n"}};
  for (const side& sd : sides) {
    const double g = corner_gap(sd.a, sd.b);
    // Picks out a side that comes back to its starting point. One that runs out 5 and returns has
    // a gap of 0 and a length of 10 and is reported; one shrunk to a point has no length beyond
    // the gap and is not.
    if (sd.allowed && g < tol && bound[sd.which] > g) {
      progress_info(sd.text, bound[sd.which]);
      progress_info("      Distance between end points = %f\n", g);
    }
  }
  progress_info("\n");
  // Prints the stored list, without the end repeats added for the evaluation. Generated uniform
  // knots are not printed.
  if (s->kind == 'n') {
    progress_info("U knots ");
    surface_knot_lines(su.values, su.count);
    progress_info(" \nV knots ");
    surface_knot_lines(sv.values, sv.count);
    progress_info(" \n");
  }
  if (net.nu > 1) compare_joins(net, 1, tol);
  if (net.nv > 1) compare_joins(net, 2, tol);
  flush_log();
  return 0;
}

namespace {

// The format must take one double; a line break follows every per_line values.
void pcurve_knot_lines(const double* k, int n, const char* fmt, int per_line) {
  progress_info("     Knots ");
  bool open = false;
  for (int i = 1; i <= n; ++i) {
    progress_info(fmt, k[i - 1]);
    open = true;
    if (i % per_line == 0) {
      progress_info(" \n");
      open = false;
    }
  }
  if (open) progress_info(" \n");
}

// D holds nine doubles: the point, the first derivative and the second derivative.
void end_lines(const double* D) {
  double u[3];
  unit3(D + 3, u);
  const double l = len3(D + 3);
  progress_info("       Pnt  =  %f %f %f\n", D[0], D[1], D[2]);
  progress_info("       du   =  %f %f %f\n", D[3], D[4], D[5]);
  if (l < 1e-5)
    progress_info("*         Magnitude = %.13f, Unit dirn = %.13f %.13f %.13f\n", l, u[0], u[1], u[2]);
  else
    progress_info("          Magnitude = %.13f, Unit dirn = %.13f %.13f %.13f\n", l, u[0], u[1], u[2]);
  progress_info("       d2u  =  %f %f %f\n", D[6], D[7], D[8]);
  double cur = 0.0;
  curve_curvature(D + 3, D + 6, &cur);
  const double r = radius_of(cur);
  if (r > 1e11)
    progress_info("               (Cur = %f, Rad = Infinite)\n", cur);
  else
    progress_info("               (Cur = %f, Rad = %f)\n", cur, r);
}

}  // namespace

// A non-negative id takes precedence and replaces pc, even with null when the slot is missing or
// holds another type; a negative id dumps the pc passed in. With no curve to show nothing is
// written.
void dump_pcurve_structure(gco_block* block, int id, gco::pcurve* pc, double tol) {
  if (id >= 0) {
    // The leading type tag is compared before the cast, because a slot can hold any kind of
    // record.
    gco_slot* slot = gco_slot_at(block, id);
    pc = slot && slot->record && *static_cast<int32_t*>(slot->record) == GCO_PCURVE
             ? static_cast<gco::pcurve*>(slot->record)
             : nullptr;
  }
  if (!pc) return;
  progress_info("----------- GCO PCURVE OBJECT STRUCTURE -----------\n");
  if (id >= 0) progress_info("     Gco id of Pcurve = %d\n", id);
  progress_info("     Pcurve degree    = %d\n", pc->degree);
  progress_info("     # of control pts = %d\n", pc->npoints);
  stored_knots sk;
  pcurve_stored_knots(pc, &sk);
  knot_check kc;
  check_knot_list(sk.values, sk.count, pc->degree, &kc);
  // Shared ending for both knot failures; each caller must return right after it. The raw knots
  // are shown just for the kind that stores them.
  auto invalid = [&](double checked) {
    progress_info("*      Possible invalid knot vector. Terminating dump.\n");
    progress_info("         Tolerance checked to = %.15f\n", checked);
    progress_info("     \n");
    if (pc->kind == 'n') pcurve_knot_lines(sk.values, sk.count, "      %.13f", 5);
    progress_info("-------------------------------------------------\n");
    flush_log();
  };
  if (!kc.clamped) {
    progress_info("*      Multiplicity < deg found at one end of knot vector\n");
    invalid(kc.range * 1e-8);
    return;
  }
  // Names the tolerance one step finer than the one that failed: with range 2, a failure at 1e-8
  // prints 0.000000002.
  for (int t = 0; t < kc.failed_tries; ++t)
    progress_info("* Multiplicity > deg found. Tightening knot tol to %.15f\n",
                  kc.range * kc.fail_fraction[t] / 10.0);
  if (!kc.ok) {
    invalid(kc.range * kc.fraction);
    return;
  }
  const int nseg = kc.count - 1;
  const double k0 = kc.values[0], k1 = kc.values[kc.count - 1], range = k1 - k0;
  progress_info("     Knot vector OK with tol %.15f\n", kc.range * kc.fraction);
  progress_info("     # of segments    = %d\n", nseg);
  progress_info("     Pcurve org       = %.13f, %.13f, %.13f\n", pc->origin[0], pc->origin[1],
                pc->origin[2]);
  progress_info("     Start param      = %.13f\n", k0);
  progress_info("     End param        = %.13f (Diff = %.13f)\n", k1, range);
  if (pc->trim_flag) {
    progress_info("     Trimflag is set:\n");
    progress_info("       Extents are [%.13f, %.13f] (Diff = %.13f)\n", pc->extents[0],
                  pc->extents[1], pc->extents[1] - pc->extents[0]);
  }
  progress_info(pc->rational == 1 ? "     Pcurve is rational\n" : "     Pcurve is NOT rational\n");
  if (nseg > 1) {
    bool same = true;
    // More than one segment means at least three distinct knots, so mults[1] is an inner knot. The
    // end knots are left out of the comparison.
    for (int i = 2; i < kc.count - 1; ++i) same = same && kc.mults[i] == kc.mults[1];
    if (same)
      progress_info("     Intermediate knot mults are ALL = %d\n", kc.mults[1]);
    else
      progress_info("     Intermediate knot mults are MIXED\n");
  }
  // Index of the first control point acting on the segment. It moves on by the multiplicity of
  // each inner knot passed. Degree 3 with multiplicities 3, 1, 2, 3 has 7 points, and b runs 0, 1,
  // 3, so the last segment uses points 3 to 6.
  int b = 0;
  for (int s = 0; s < nseg; ++s) {
    if (s > 0) b += kc.mults[s];
    const double a = kc.values[s], e = kc.values[s + 1];
    double D0[9], D1[9];
    // Both ends are evaluated with this segment's b. At a knot shared by two segments, the End of
    // one and the Start of the next can therefore show different derivatives, which reveals a
    // break in smoothness.
    if (pcurve_derivs_at(pc, a, b, 2, 1, D0) != 0 || pcurve_derivs_at(pc, e, b, 2, 1, D1) != 0) {
      progress_info("     Error obtaining derivative data\n");
      flush_log();
      return;
    }
    progress_info("     Segment %d\n", s);
    progress_info("      Param range [%.13f, %.13f]  Diff = %.13f\n", a, e, e - a);
    progress_info("       %.13f is %f per cent along param range\n", a,
                  range != 0.0 ? 100.0 * (a - k0) / range : 0.0);
    progress_info("      Start:\n");
    end_lines(D0);
    progress_info("      End:\n");
    end_lines(D1);
    progress_info("       Mult =  %d\n", kc.mults[s + 1]);
    double r2[2] = {a, e}, len = 0.0;
    // A failed length is noted and the dump goes on, unlike a failed derivative, which ends it.
    if (get_pcurve_length(pc, r2, &len) != 0) {
      progress_info("*      UNABLE TO CALC SEGMENT LENGTH\n");
    } else {
      progress_info(len > tol ? "      Segment length =  %.13f\n" : "*     Segment length =  %.13f\n", len);
      progress_info("      Length per unit param for segment = %.13f\n", e != a ? len / (e - a) : 0.0);
    }
    progress_info("      Control points affecting this segment:\n");
    // A segment is shaped by degree + 1 consecutive points. The second bound keeps the index
    // inside the array.
    for (int i = b; i <= b + pc->degree && i < pc->npoints; ++i) {
      const double* P = pc->points + 4 * i;
      // Points whose weight is zero or negative are starred. The origin is added for display,
      // while the weight is shown as stored.
      progress_info(P[3] > 0.0 ? "       Index [%d] (%f %f %f %f)\n" : "*      Index [%d] (%f %f %f %f)\n",
                    i, P[0] + pc->origin[0], P[1] + pc->origin[1], P[2] + pc->origin[2], P[3]);
    }
  }
  double total = 0.0;
  if (pcurve_length(pc, &total) != 0) {
    progress_info("*      UNABLE TO CALC TOTAL CURVE LENGTH\n");
  } else {
    progress_info(total > tol ? "     Total curve length =  %.13f\n" : "*    Total curve length =  %.13f\n", total);
    progress_info("     Length per unit param for curve = %.13f\n", range != 0.0 ? total / range : 0.0);
  }
  progress_info("     \n");
  if (pc->kind == 'n') pcurve_knot_lines(sk.values, sk.count, "      %f", 8);
  progress_info("-------------------------------------------------\n");
  flush_log();
}

// Prints both forms of the plane held in the record, the coefficients and the origin with its two
// directions, so they can be compared by eye. Returns 0, also for null.
int dump_plane_coeffs(const gco::plane* pl) {
  if (!pl) return 0;
  progress_direct("  Plane coeffs = (%f, %f, %f, %f)\n", pl->a, pl->b, pl->c, pl->d);
  progress_direct("  org  = (%f, %f, %f)\n", pl->org[0], pl->org[1], pl->org[2]);
  progress_direct("  uvec = (%f, %f, %f)\n", pl->uvec[0], pl->uvec[1], pl->uvec[2]);
  progress_direct("  vvec = (%f, %f, %f)\n", pl->vvec[0], pl->vvec[1], pl->vvec[2]);
  progress_direct("\n");
  flush_log();
  return 0;
}

int dump_sphere_axes(const gco::sphere* sp) {
  if (!sp) return 0;
  double y[3];
  // The y direction is not stored, so it is derived from z and x in that order: axis (0,0,1) and
  // ref_axis (1,0,0) give (0,1,0). Swapping the two would reverse its sign.
  vec_cross_b(sp->axis, sp->ref_axis, y);
  unitise_vector(y);
  progress_direct("  radius = %f\n", sp->radius);
  progress_direct("  org    = (%f, %f, %f)\n", sp->point[0], sp->point[1], sp->point[2]);
  progress_direct("  xvec   = (%f, %f, %f)\n", sp->ref_axis[0], sp->ref_axis[1], sp->ref_axis[2]);
  progress_direct("  yvec   = (%f, %f, %f)\n", y[0], y[1], y[2]);
  progress_direct("  zvec   = (%f, %f, %f)\n", sp->axis[0], sp->axis[1], sp->axis[2]);
  progress_direct("\n");
  flush_log();
  return 0;
}
