/*
 * Turns lists of uv samples into straight uv pcurves when a line passes the tests made on it, and
 * finds where an edge crosses a knot line of its surface. The iso-line entry points share
 * iso_line, which rejects on uv spread first, then takes the caller's bound if there is one, and
 * only then evaluates the surface. Knot lines follow a separate path: build_surface_knot_lines
 * fills the record, find_knot_line_crossing reads it, and free_fit_arrays must release it
 * afterwards. The line builders return 0 with *out set, or a nonzero code with *out untouched.
 */
#include "brep/faces/uv_lines_fit.h"

#include <cmath>
#include <vector>

#include "brep/faces/point_refinement.h"
#include "brep/faces/scratch_room.h"
#include "gco/entity_header.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/uv_lines.h"

namespace {

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The stored-form knot vector of a direction as distinct values and multiplicities.
void direction_knots(char kind, int degree, int npoints, const double* knots, int* count,
                     double** values, int** mults) {
  // The stored form holds npoints + degree - 1 knots, two fewer than the textbook count: a cubic
  // with 4 points has 6. Any other kind, or a missing knot array, gets uniform knots.
  if (kind == 'n' && knots)
    unique_knots(knots, npoints + degree - 1, count, values, mults);
  else
    util_uniform_knot_mults(degree, npoints, count, values, mults);
}

// Fills one direction from its distinct knots.
void knot_lines_of(int degree, int count, const double* values, const int* mults, int* out_count,
                   double** out_values, double* out_tol) {
  *out_count = 0;
  if (count < 2 || !values || !mults) return;
  std::vector<double> lines;
  lines.push_back(values[0]);
  // A knot of multiplicity m leaves continuity degree - m, so only interior knots where the shape
  // may have a corner are kept. For a cubic, multiplicity 3 makes a line and multiplicity 2 does
  // not. Both end values are kept whatever their multiplicity.
  for (int i = 1; i < count - 1; ++i)
    if (mults[i] >= degree) lines.push_back(values[i]);
  lines.push_back(values[count - 1]);
  const int segs = (int)lines.size() - 1;
  // With the two ends alone there is nothing to cross. The count stays 0 and nothing is allocated,
  // which free_fit_arrays relies on when it deletes only for counts above 1.
  if (segs < 2) return;
  double* v = new double[lines.size()];
  for (size_t i = 0; i < lines.size(); ++i) v[i] = lines[i];
  *out_count = segs;
  *out_values = v;
  *out_tol = 2e-7 * (lines.back() - lines.front());
}

void direction_from(char kind, int degree, int npoints, const double* knots, int* out_count,
                    double** out_values, double* out_tol) {
  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  direction_knots(kind, degree, npoints, knots, &count, &values, &mults);
  knot_lines_of(degree, count, values, mults, out_count, out_values, out_tol);
  // The distinct knots are only working data; knot_lines_of has copied the values it keeps.
  delete[] values;
  delete[] mults;
}

// Position of x among the knot-line values K[0..nk]: k on a line, k + 0.5 past it.
double knot_position(double x, const double* K, int nk, double tau) {
  if (x < K[0] - tau) return -0.5;
  double pos = -0.5;
  for (int k = 0; k <= nk; ++k) {
    // Tested before the order, so that a value just short of a line counts as on it. With K = {0,
    // 1, 2}, x = 1 gives 1, x = 1.3 gives 1.5 and x = 2.4 gives 2.5.
    if (std::fabs(x - K[k]) < tau) return k;
    if (x > K[k])
      pos = k + 0.5;
    else
      break;
  }
  return pos;
}

// One direction (dir 0 u, 1 v) of find_knot_line_crossing. 2 when this direction has no
// crossing, else the routine's result.
int crossing_in_direction(gco_block* block, int surface_id, int curve_id, int dir,
                          const double* a, const double* b, double ta, double tb,
                          const surface_knot_lines* lines, double* t_out, double* uv_out) {
  const int nk = dir == 0 ? lines->ucount : lines->vcount;
  const double* K = dir == 0 ? lines->uvalues : lines->vvalues;
  // nk counts the segments between lines, so at least 2 are needed for an interior line.
  if (nk <= 1 || !K) return 2;
  const int o = 1 - dir;  // the other coordinate
  const double range = dir == 0 ? lines->box[2] - lines->box[0] : lines->box[3] - lines->box[1];
  const double tau = 5e-8 * range;
  const double pa = knot_position(a[dir], K, nk, tau);
  const double pb = knot_position(b[dir], K, nk, tau);
  // The nearest lines above and below a, leaving out a line that a lies on: pa = 1 gives hi 2 and
  // lo 0, while pa = 1.5 gives hi 2 and lo 1.
  const int hi = (int)std::ceil(pa + 0.1), lo = (int)std::floor(pa - 0.1);
  double target;
  // b must lie strictly past the line, and the line must be interior, since the first and last are
  // the ends of the surface. With K = {0, 1, 2}, a = 0.4 and b = 1.6 give pa = 0.5, hi = 1, pb =
  // 1.5 and target 1; b = 1 gives pb = 1 and no crossing.
  if (pb > hi && hi > 0 && hi < nk)
    target = K[hi];
  else if (pb < lo && lo > 0 && lo < nk)
    target = K[lo];
  else
    return 2;
  if (b[dir] == a[dir]) return 2;
  // The start is linear between the ends: for a = 0.4, b = 1.6 and target 1, f is 0.5, halfway
  // from ta to tb.
  const double f = (target - a[dir]) / (b[dir] - a[dir]);
  double uv[2];
  uv[dir] = target;
  uv[o] = a[o] + f * (b[o] - a[o]);
  double t = ta + f * (tb - ta);
  const double tlo = std::fmin(ta, tb), thi = std::fmax(ta, tb);
  // The last t whose curve point was projected, with its foot. The loop may change t and uv after
  // that, so the result is taken from this matching pair.
  double t_seen = t, uv_seen[2] = {uv[0], uv[1]};
  for (int it = 0; it < 10; ++it) {
    double ct[6], res[9];
    if (eval_gco_curve_tangents(block, curve_id, 1, &t, 0, ct) < 0) return -1;
    if (project_point_to_surface(ct, block, surface_id, 1e-6, 1, 0, res, uv) < 0) return -1;
    t_seen = t;
    uv_seen[0] = uv[0];
    uv_seen[1] = uv[1];
    const double x = uv[dir];
    if (std::fabs(x - target) < tau) break;
    const double* T = ct + 3;
    const double* Sd = res + 3 + 3 * dir;
    const double tt = vec_dot(T, T);
    // The surface step (target - x) Sd is projected onto the curve tangent T to get the change of
    // t. A zero tangent leaves t where it is.
    const double tn = tt > 0.0 ? t + (target - x) * vec_dot(Sd, T) / tt : t;
    const bool outside = tn < tlo || tn > thi;
    // The target lies strictly between a and b, so a foot off it lies beyond it as seen from
    // exactly one of them, and that end makes the bracket. For a = 0 at ta = 0, target 1 and x =
    // 1.2 at t = 0.6, g = 0.833 puts t back to 0.5.
    if ((x - target) * (target - a[dir]) > 0.0 && outside && x != a[dir]) {
      // Passed the line with a Newton value off the interval: false position from a.
      const double g = (target - a[dir]) / (x - a[dir]);
      t = ta + g * (t - ta);
      uv[o] = a[o] + g * (uv[o] - a[o]);
      uv[dir] = target;
    } else if ((x - target) * (target - b[dir]) > 0.0 && outside && x != b[dir]) {
      const double g = (target - b[dir]) / (x - b[dir]);
      t = tb + g * (t - tb);
      uv[o] = b[o] + g * (uv[o] - b[o]);
      uv[dir] = target;
    } else {
      // The step stays between ta and tb, so it is taken as it is.
      t = tn;
    }
  }
  // Ten times the loop's own tolerance, so that a search that used up its ten steps close to the
  // line still counts.
  if (std::fabs(uv_seen[dir] - target) < 10.0 * tau) {
    *t_out = t_seen;
    uv_out[0] = uv_seen[0];
    uv_out[1] = uv_seen[1];
    return 1;
  }
  // A line lies between the ends but the search did not settle on it. This differs from 2: the
  // caller does not go on to the other direction.
  return 0;
}

// The iso line from the first sample to the last at the fixed coordinate c (0 u, 1 v).
int store_iso_line(const double* uv, int n, int c, double fixed, gco::pcurve** out) {
  gco::pcurve* line = nullptr;
  if (c == 1)
    create_uv_line(uv[0], fixed, uv[2 * (n - 1)], fixed, &line);
  else
    create_uv_line(fixed, uv[1], fixed, uv[2 * (n - 1) + 1], &line);
  if (!line) return -1;
  *out = line;
  return 0;
}

// Shared body of the two iso lines; c is the fixed coordinate (0 u, 1 v).
int iso_line(gco_block* block, int surface_id, int curve_id, const double* points,
             const double* uv, int n, double tol, int c, gco::pcurve** out,
             const iso_line_bound* bound = nullptr, bool* undecided = nullptr) {
  // Either points or a bound must be given, as one of them has to decide.
  if (n < 2 || (!points && !bound) || !uv) return -1;
  const double fixed = uv[c];
  // The ends must share the coordinate to 1e-5, while interior samples may stray by 0.01: v =
  // 0.500, 0.507, 0.500 goes on to the distance tests, 0.500, 0.512, 0.500 does not.
  if (std::fabs(fixed - uv[2 * (n - 1) + c]) >= 1e-5) return -1;
  for (int i = 0; i < n; ++i)
    if (std::fabs(uv[2 * i + c] - fixed) > 0.01) return -1;
  if (bound) {
    bool all = true;
    // A sample whose bound is not below tol does not reject the line; it only means that the exact
    // tests must decide.
    for (int i = 0; i < n && all; ++i)
      all = bound->distance(bound->ctx, i, uv + 2 * i, c, fixed) < tol;
    if (all) {
      // Every tested sample is within tol of the line, as the evaluations below would find.
      return store_iso_line(uv, n, c, fixed, out);
    }
    // Without points the exact tests cannot run. The flag is only ever set here, so a caller
    // passing null points must supply it and clear it first.
    if (!points) {
      *undecided = true;
      return -1;
    }
  }
  static thread_local std::vector<double> kept_room;
  std::vector<double> own_room;
  // One room of 5n doubles: the uv moved onto the line in the first 2n, their surface points in
  // the last 3n.
  double* const list = scratch_room(kept_room, own_room, 5 * (size_t)n);
  double* const sp = list + 2 * (size_t)n;
  for (int i = 0; i < n; ++i) {
    list[2 * (size_t)i] = uv[2 * i];
    list[2 * (size_t)i + 1] = uv[2 * i + 1];
    list[2 * (size_t)i + c] = fixed;
  }
  const int rc = eval_surface_points(block, surface_id, n, list, sp);
  if (rc != 0) return rc;
  // Every sample is tested, the first too: a first sample whose foot lies on another turn of
  // the surface (a thread's flank) shares the line's coordinate, and the line from it would
  // run a turn past its edge. An end on a degenerate u end (a pole) is not tested.
  int first = 0, last = n - 1;
  // Only a line of constant v runs from one u end to the other and can finish on a collapsed one.
  // Bit 1 of ucode marks the low u end, bit 2 the high one. With two samples both at poles the
  // loop below tests nothing and the line is stored.
  if (c == 1) {
    int ucode = 0, vcode = 0;
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    get_surface_range(block, surface_id, &ucode, &vcode, box);
    auto at_pole = [&](double u) {
      return ((ucode & 1) && std::fabs(u - box[0]) < 1e-4) || ((ucode & 2) && std::fabs(u - box[2]) < 1e-4);
    };
    if (at_pole(uv[0])) first = 1;
    if (at_pole(uv[2 * (n - 1)])) last = n - 2;
  }
  for (int i = first; i <= last; ++i) {
    const double* S = sp + 3 * (size_t)i;
    // The sample's own point is the cheap test. When it misses, the distance to the whole curve
    // decides, because moving uv onto the line may only slide the point along the edge.
    if (dist3(points + 3 * i, S) <= tol) continue;
    double foot[3], param = 0.0, d = 0.0;
    if (project_point_to_curve(block, curve_id, S, foot, &param, &d) < 0 || d > tol) return -1;
  }
  return store_iso_line(uv, n, c, fixed, out);
}

}  // namespace

int iso_v_uv_line(gco_block* block, int surface_id, int curve_id, const double* points,
                  const double* uv, int n, double tol, gco::pcurve** out) {
  return iso_line(block, surface_id, curve_id, points, uv, n, tol, 1, out);
}

int iso_u_uv_line(gco_block* block, int surface_id, int curve_id, const double* points,
                  const double* uv, int n, double tol, gco::pcurve** out) {
  return iso_line(block, surface_id, curve_id, points, uv, n, tol, 0, out);
}

int iso_uv_line_bounded(gco_block* block, int surface_id, int curve_id, const double* points,
                        const double* uv, int n, double tol, int c, const iso_line_bound* bound,
                        bool* undecided, gco::pcurve** out) {
  return iso_line(block, surface_id, curve_id, points, uv, n, tol, c, out, bound, undecided);
}

int fixed_param_uv_line(gco_block* block, int surface_id, const double* points, const double* uv,
                        int n, int which, double value, double tol, gco::pcurve** out,
                        double* deviation) {
  // which is 1 for constant u and 2 for constant v.
  if (n < 2 || !points || !uv || (which != 1 && which != 2)) return -1;
  const int c = which - 1;
  // Only interior samples must be near value; the ends are moved onto it without this check.
  for (int i = 1; i < n - 1; ++i)
    if (std::fabs(uv[2 * i + c] - value) > 0.1) return -1;
  std::vector<double> list(uv, uv + 2 * (size_t)n);
  for (int i = 0; i < n; ++i) list[2 * (size_t)i + c] = value;
  std::vector<double> sp(3 * (size_t)n);
  const int rc = eval_surface_points(block, surface_id, n, list.data(), sp.data());
  if (rc != 0) return rc;
  double dev = 0.0;
  int result = 0;
  // The first sample is not measured; it only starts the first chord.
  for (int i = 1; i < n; ++i) {
    const double* P = points + 3 * (size_t)i;
    double d = dist3(P, &sp[3 * (size_t)i]);
    if (d > tol) {
      double foot[3], t = 0.0;
      // P may fall between two sampled points of the line, so the distance to the line through
      // them replaces d before the sample is rejected.
      vec_project_point_to_line(&sp[3 * (size_t)(i - 1)], &sp[3 * (size_t)i], P, 3, foot, &t, &d);
      if (d > tol) {
        result = -1;
        break;
      }
    }
    if (d > dev) dev = d;
  }
  // Also written when a sample failed, and then it is the largest distance accepted before that
  // sample. The earlier returns leave it alone.
  if (deviation) *deviation = dev;
  if (result != 0) return -1;
  gco::pcurve* line = nullptr;
  create_uv_line(list[0], list[1], list[2 * (size_t)(n - 1)], list[2 * (size_t)(n - 1) + 1], &line);
  if (!line) return -1;
  *out = line;
  return 0;
}

int fixed_param_uv_line_no_dev(gco_block* block, int surface_id, const double* points,
                               const double* uv, int n, int which, double value, double tol,
                               gco::pcurve** out) {
  double dev = 0.0;
  return fixed_param_uv_line(block, surface_id, points, uv, n, which, value, tol, out, &dev);
}

int straight_uv_list_line(const double* uv, int n, gco::pcurve** out) {
  if (n < 2 || !uv) return -1;
  const double* L = uv + 2 * (size_t)(n - 1);
  // A list that stays within 1e-5 of its first sample is taken as a point. It has no chord
  // direction to test against, so it skips the chord test.
  bool single = std::fabs(uv[0] - L[0]) <= 1e-5 && std::fabs(uv[1] - L[1]) <= 1e-5;
  for (int i = 1; single && i < n; ++i)
    if (std::fabs(uv[2 * i] - uv[0]) > 1e-5 || std::fabs(uv[2 * i + 1] - uv[1]) > 1e-5)
      single = false;
  bool straight = n == 2 || single;
  if (!straight) {
    static thread_local std::vector<double> kept_room;
    std::vector<double> own_room;
    // Room for n points of three coordinates, z being 0 for the chord test, followed by n
    // parameters.
    double* const pts = scratch_room(kept_room, own_room, 4 * (size_t)n);
    double* const params = pts + 3 * (size_t)n;
    for (int i = 0; i < n; ++i) {
      pts[3 * (size_t)i] = uv[2 * i];
      pts[3 * (size_t)i + 1] = uv[2 * i + 1];
      pts[3 * (size_t)i + 2] = 0.0;
    }
    double first[3], dir[3];
    int far = 0;
    straight = test_points_on_chord(pts, n, 1e-5, first, dir, params, &far) == 1;
  }
  if (!straight) return -1;
  // Four values per control point: u, v, 0 and weight 1. The two knots agree with the stored form,
  // npoints + degree - 1 = 2.
  const double cp[8] = {uv[0], uv[1], 0.0, 1.0, L[0], L[1], 0.0, 1.0};
  const double knots[2] = {0.0, 1.0};
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {0.0, 1.0};
  gco::pcurve* pc = create_pcurve(702, 1, 2, cp, knots, origin, 0, ext, 0, 0, 0, 1, 0);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

int boundary_uv_tangent(const double* T, const double* eu, const double* ev, const double* A,
                        const double* B, double lu, double lv, const double* box, double* out) {
  const double tu = 1e-5 * (box[2] - box[0]);
  const double tv = 1e-5 * (box[3] - box[1]);
  const double du = std::fabs(B[0] - A[0]), dv = std::fabs(B[1] - A[1]);
  // The step from A to B must be more than ten times longer in one direction than in the other.
  // The two flags are never both true, and both are false when A equals B.
  const bool along_u = du > 10.0 * dv, along_v = dv > 10.0 * du;
  if ((std::fabs(A[0] - box[0]) < tu || std::fabs(A[0] - box[2]) < tu) && along_u) {
    if (lu == 0.0) return -1;
    // The component of T along eu, divided by lu: T = (6, 0, 0), eu = (1, 0, 0) and lu = 3 give 2.
    // The other component is set to exactly 0, so the result leaves the side at a right angle in
    // uv.
    out[0] = vec_dot(T, eu) / lu;
    out[1] = 0.0;
    return 0;
  }
  if ((std::fabs(A[1] - box[1]) < tv || std::fabs(A[1] - box[3]) < tv) && along_v) {
    if (lv == 0.0) return -1;
    out[0] = 0.0;
    out[1] = vec_dot(T, ev) / lv;
    return 0;
  }
  return -1;
}

int align_pole_end_params(double* uv, double* tangents, int n, int free_param, int end) {
  if (n < 10) return -1;
  if (end != 0 && end != 1) return 0;
  const int c = free_param == 1 ? 1 : 0;
  // The mean comes from the third to fifth samples counted from the chosen end, and the four
  // samples nearest that end are set to it. For n = 10 and end = 1, samples 5 to 7 are averaged
  // and 6 to 9 overwritten.
  const int avg0 = end == 0 ? 2 : n - 5;
  const int set0 = end == 0 ? 0 : n - 4;
  const double mean = (uv[2 * avg0 + c] + uv[2 * (avg0 + 1) + c] + uv[2 * (avg0 + 2) + c]) / 3.0;
  // The three must agree to 0.001. Nothing has been written yet, so a refusal leaves both arrays
  // unchanged.
  for (int k = 0; k < 3; ++k)
    if (std::fabs(uv[2 * (avg0 + k) + c] - mean) > 0.001) return -1;
  for (int k = 0; k < 4; ++k) {
    uv[2 * (set0 + k) + c] = mean;
    // The coordinate is now constant over these samples, so its derivative must be 0 as well.
    tangents[2 * (set0 + k) + c] = 0.0;
  }
  return 0;
}

// Resets the record without freeing it, so arrays from an earlier call must be released first. It
// returns 0 in every case; a surface without usable knots simply has counts of 0.
int build_surface_knot_lines(gco_block* block, int surface_id, surface_knot_lines* lines) {
  *lines = surface_knot_lines{};
  int uc = 0, vc = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  if (check_surface_closed(block, surface_id, &uc, &vc, box) == 0) {
    lines->uclosed = uc;
    lines->vclosed = vc;
    for (int i = 0; i < 4; ++i) lines->box[i] = box[i];
  }
  gco_slot* slot = gco_slot_at(block, surface_id);
  if (!slot || !slot->header || !slot->record) return 0;
  const int type = slot->header->type;
  if (type == GCO_PSURFACE) {
    const auto* s = static_cast<const gco::psurface*>(slot->record);
    direction_from(s->kind, s->degree_u, s->ncols, s->uknots, &lines->ucount, &lines->uvalues,
                   &lines->utol);
    direction_from(s->kind, s->degree_v, s->nrows, s->vknots, &lines->vcount, &lines->vvalues,
                   &lines->vtol);
  } else if (type == GCO_TCYLINDER || type == GCO_SREVOLUTION) {
    // These surfaces take their lines from the generator curve, and only in u. A generator that is
    // not a pcurve gives none.
    const gco::generator* g = type == GCO_TCYLINDER
                                  ? static_cast<const gco::tcylinder*>(slot->record)->curve
                                  : static_cast<const gco::srevolution*>(slot->record)->curve;
    if (g && g->curve_type == GCO_PCURVE && g->curve) {
      const auto* pc = static_cast<const gco::pcurve*>(g->curve);
      direction_from(pc->kind, pc->degree, pc->npoints, pc->knots, &lines->ucount,
                     &lines->uvalues, &lines->utol);
    }
  }
  return 0;
}

void free_fit_arrays(surface_knot_lines* lines) {
  if (!lines) return;
  // A count above 1 is the sign that knot_lines_of allocated the array. The counts stay as they
  // were, but the null pointers make a second call harmless and the crossing search find nothing.
  if (lines->ucount > 1) delete[] lines->uvalues;
  if (lines->vcount > 1) delete[] lines->vvalues;
  lines->uvalues = nullptr;
  lines->vvalues = nullptr;
}

int find_knot_line_crossing(gco_block* block, int surface_id, int curve_id, double ua,
                            double va, double ub, double vb, double ta, double tb,
                            const surface_knot_lines* lines, double* t, double* uv) {
  if (!lines) return 0;
  const double a[2] = {ua, va}, b[2] = {ub, vb};
  const int ru = crossing_in_direction(block, surface_id, curve_id, 0, a, b, ta, tb, lines, t, uv);
  // u goes first and v is tried only when u has no line to cross. A found crossing, an unsettled
  // search or a failure in u ends the call, even if a v line lies nearer to a.
  if (ru != 2) return ru;
  const int rv = crossing_in_direction(block, surface_id, curve_id, 1, a, b, ta, tb, lines, t, uv);
  return rv == 2 ? 0 : rv;
}
