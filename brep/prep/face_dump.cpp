/*
 * Writes a readable report on one face to the run log and supplies the measurements the report
 * rests on. dump_gco_face describes the surface, its closed and degenerate sides, the check points
 * and each loop, then hands the edge uses to dump_use one at a time. dump_use sets the 2D curve,
 * lifted onto the surface, against the 3D edge curve, its direction flag and its vertices. Both
 * share a face_state, whose previous end points are carried from one use to the next, so uses must
 * be visited in loop order. The check and deviation functions outside the unnamed namespace can
 * also be called on their own.
 */
#include "brep/prep/face_dump.h"

#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/faces/face_uv_ops.h"
#include "brep/prep/patch_derivs.h"
#include "brep/prep/surface_dumps.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// Attribute codes the report looks up: the first on the face, one attribute of five doubles (x, y,
// z, u, v) per check point; the second on the surface, a single int for which 6 brings the
// PARTIALLY DEGENERATE line.
constexpr int kCheckPointCode = 241103;
constexpr int kPartialDegenCode = 200108;

// Called after each group of lines, so that what has been reported so far is out of the stdio
// buffer if a later evaluation brings the process down.
void flush_log() {
  if (progress_log.file) std::fflush(progress_log.file);
}

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
double dist2(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }


// Gives an empty string for a negative id, an absent slot or a failed lookup, so the result can go
// straight to a %s.
std::string tag_of(gco_block* block, int id) {
  std::string t;
  if (id >= 0 && gco_slot_at(block, id) && get_tag_attr(block, id, t) != 0) t.clear();
  return t;
}

// The 20 normalised sample parameters, accumulated by addition.
void sample_params(double t[20]) {
  t[0] = 0.0;
  for (int i = 0; i < 18; ++i) t[i + 1] = t[i] + 1.0 / 19.0;
  // Set outright because nineteen additions of 1/19 need not land on exactly 1, and the last
  // sample has to be the curve's end.
  t[19] = 1.0;
}

// The 3D curve of an edge as a pcurve: the record itself, or a converted copy (owned).
struct curve_as_pcurve {
  // Readers use pc. For a pcurve record it points into the block and own stays null; for a conic
  // or string both point to the converted copy, which the destructor frees. Copying is deleted
  // because two objects would free the same copy.
  gco::pcurve* pc = nullptr;
  gco::pcurve* own = nullptr;
  curve_as_pcurve() = default;
  curve_as_pcurve(const curve_as_pcurve&) = delete;
  curve_as_pcurve& operator=(const curve_as_pcurve&) = delete;
  ~curve_as_pcurve() {
    if (own) free_pcurve(&own);
  }
  // 0, or -1 when the curve is of another type or cannot be converted.
  int take(gco_block* block, int curve_id) {
    switch (gco_record_rec_type(block, curve_id)) {
      case GCO_PCURVE:
        pc = gco_record_by_rec_type<gco::pcurve>(block, curve_id, GCO_PCURVE);
        return 0;
      case GCO_CONIC:
        if (conic_to_nurbs_pcurve(gco_record_by_rec_type<gco::conic>(block, curve_id, GCO_CONIC), &own) != 0) return -1;
        pc = own;
        return pc ? 0 : -1;
      case GCO_STRING:
        if (string_to_pcurve(gco_record_by_rec_type<gco::string>(block, curve_id, GCO_STRING), &own) != 0) return -1;
        pc = own;
        return pc ? 0 : -1;
      default:
        return -1;
    }
  }
};

// Deviation sample parameters from the distinct knots of the 3D pcurve.
std::vector<double> deviation_params(const gco::pcurve* pc) {
  stored_knots sk;
  pcurve_stored_knots(pc, &sk);
  int m = 0;
  double* k = nullptr;
  get_distinct_knots(sk.values, sk.count, pc->degree, &m, &k);
  std::vector<double> t;
  // With at least two interior distinct knots each span gets ten equal steps, so short spans are
  // sampled as closely as long ones. Knots 0, 1, 3, 4 give steps of .025, .05 and .025 and 31
  // parameters in all. A zero knot range would divide by zero and takes the other branch.
  if (m >= 4 && k[m - 1] != k[0]) {
    t.push_back(0.0);
    for (int j = 1; j < m; ++j) {
      const double step = 0.1 * (k[j] - k[j - 1]) / (k[m - 1] - k[0]);
      for (int i = 0; i < 10; ++i) t.push_back(t.back() + step);
    }
  } else {
    // Curves with fewer distinct knots get 41 fixed values: .005, then .025 to .975 in steps of
    // .025, then .995. The exact ends are not sampled here.
    t.push_back(0.005);
    for (int i = 1; i <= 39; ++i) t.push_back(i * 0.025);
    t.push_back(0.995);
  }
  delete[] k;
  return t;
}

// The -1 for a null face makes an index test against it fail and sends dump_gco_face to its NULL
// report.
int use_count(const gco::face* f) { return f ? face_edge_use_count(f) : -1; }

}  // namespace

// Looks for a crease along interior knot lines whose multiplicity equals the degree. On such a
// line the control row or column g lies on the surface, so the control polygon's legs just before
// and after it show the tangents of the two sides. The flag starts at 1 and drops to 0 at the
// first finding; the return value is 0 either way. Surfaces that are not NURBS, or have no control
// rows, keep the 1.
int check_psurface_c1(gco::psurface* s, int* flag) {
  *flag = 1;
  if (!s || s->kind != 'n' || !s->rows) return 0;
  const int nc = s->ncols, nr = s->nrows;
  auto distinct = [&](int dir, std::vector<double>* v, std::vector<int>* m) {
    const gco::psurface_iso_cache* c = s->cache;
    // The surface's cached distinct knots are used when the count and both arrays are there;
    // otherwise they are worked out from the full knot vector, and the temporary arrays are freed.
    if (c && (dir == 1 ? c->nu : c->nv) > 0) {
      const int n = dir == 1 ? c->nu : c->nv;
      const double* kv = dir == 1 ? c->u_knots : c->v_knots;
      const int* km = dir == 1 ? c->u_mults : c->v_mults;
      if (kv && km) {
        v->assign(kv, kv + n);
        m->assign(km, km + n);
        return;
      }
    }
    int n = 0;
    double* kv = nullptr;
    int* km = nullptr;
    if (dir == 1)
      unique_knots(s->uknots, s->degree_u + nc - 1, &n, &kv, &km);
    else
      unique_knots(s->vknots, s->degree_v + nr - 1, &n, &kv, &km);
    if (n > 0) {
      v->assign(kv, kv + n);
      m->assign(km, km + n);
    }
    delete[] kv;
    delete[] km;
  };
  // Control points take four doubles each; the checks here read the first three.
  auto pt = [&](int row, int col) { return s->rows[row] + 4 * col; };
  // The component of largest size is picked as divisor for the leg ratio, so a leg that runs
  // almost along one axis is not divided by a component near zero.
  auto largest = [](const double* A) {
    int c = 0;
    for (int k = 1; k < 3; ++k)
      if (std::fabs(A[k]) > std::fabs(A[c])) c = k;
    return c;
  };
  // Whether P1 - P0 scaled by r runs on as P2 - P1 within the bound.
  auto bent = [](const double* P0, const double* P1, const double* P2, double r, double bound) {
    for (int k = 0; k < 3; ++k)
      if ((P1[k] - P0[k]) * r - (P2[k] - P1[k]) > bound) return true;
    return false;
  };
  std::vector<double> kv;
  std::vector<int> km;
  distinct(1, &kv, &km);
  // g is the index of the control column on the current knot line. For degree 3 with 7 columns and
  // multiplicities 3, 3, 3 it is 3 at the interior knot, and the legs compared run from column 2
  // to 3 and from 3 to 4.
  int g = km.empty() ? 0 : km[0];
  for (int i = 1; i + 1 < (int)kv.size() && *flag == 1; ++i) {
    if (km[i] == s->degree_u && g >= 1 && g + 1 < nc) {
      double A[3], B[3];
      for (int k = 0; k < 3; ++k) A[k] = pt(0, g)[k] - pt(0, g - 1)[k], B[k] = pt(0, g + 1)[k] - pt(0, g)[k];
      const int c = largest(A);
      // The first row's leg has no length, so there is no ratio to carry over to the other rows;
      // the surface is then reported as possibly discontinuous.
      if (!(std::fabs(A[c]) > 0)) {
        *flag = 0;
      } else {
        // The ratio comes from the first row and is applied to all rows, because in a C1 join the
        // ratio of the two legs is set by the knot spacing, which the rows share. Spans of length
        // 1 and 2 on either side give a ratio of 2.
        const double r = B[c] / A[c], bound = 0.001 * std::fabs(B[c]);
        for (int row = 0; row < nr && *flag == 1; ++row)
          if (bent(pt(row, g - 1), pt(row, g), pt(row, g + 1), r, bound)) *flag = 0;
      }
    }
    // Advanced for each interior knot, tested or not, or g would no longer match the knot at the
    // next step.
    g += km[i];
  }
  if (*flag != 1) return 0;
  distinct(2, &kv, &km);
  // The same test in v: here g counts control rows, and the ratio is taken from the first column.
  g = km.empty() ? 0 : km[0];
  for (int i = 1; i + 1 < (int)kv.size() && *flag == 1; ++i) {
    if (km[i] == s->degree_v && g >= 1 && g + 1 < nr) {
      double A[3], B[3];
      for (int k = 0; k < 3; ++k) A[k] = pt(g, 0)[k] - pt(g - 1, 0)[k], B[k] = pt(g + 1, 0)[k] - pt(g, 0)[k];
      const int c = largest(A);
      if (!(std::fabs(A[c]) > 0)) {
        *flag = 0;
      } else {
        const double r = B[c] / A[c], bound = 0.001 * std::fabs(B[c]);
        for (int col = 0; col < nc && *flag == 1; ++col)
          if (bent(pt(g - 1, col), pt(g, col), pt(g + 1, col), r, bound)) *flag = 0;
      }
    }
    g += km[i];
  }
  return 0;
}

// Returns 1 when the curve turns at an interior knot of full multiplicity, and 0 otherwise, also
// for a null curve, degree 1 or a single span. Only directions are compared, so legs of different
// length along the same line pass, unlike in check_psurface_c1.
int check_pcurve_breakpoint_tangency(gco::pcurve* pc, double tol) {
  if (!pc || !pc->points || pc->degree <= 1 || pc->npoints == pc->degree + 1) return 0;
  stored_knots sk;
  pcurve_stored_knots(pc, &sk);
  int n = 0;
  double* kv = nullptr;
  int* km = nullptr;
  // Knots closer than 1e-6 are taken as one, so a break stored with slightly different values
  // still reaches full multiplicity.
  merge_close_knots(sk.values, sk.count, 1e-6, &n, &kv, &km);
  int result = 0;
  // b sums the multiplicities of the interior knots up to and including the current one, which is
  // the index of the control point on the curve at a knot of full multiplicity. A cubic with
  // interior multiplicities 1 and 3 has b = 1, then 4, and at 4 it compares the legs 3 to 4 and 4
  // to 5.
  int b = n > 1 ? km[1] : 0;
  for (int i = 1; i + 1 < n && !result; ++i) {
    if (km[i] == pc->degree && b >= 1 && b + 1 < pc->npoints) {
      double A[3], B[3];
      const double* P = pc->points;
      for (int k = 0; k < 3; ++k) {
        A[k] = P[4 * b + k] - P[4 * (b - 1) + k];
        B[k] = P[4 * (b + 1) + k] - P[4 * b + k];
      }
      unitise_vector(A);
      unitise_vector(B);
      const double d[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
      // For unit vectors the length of the difference is close to the angle in radians when that
      // is small. A tol of 0.0025 gives a limit of 0.00125, about 0.07 degrees.
      if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) > tol / 2) result = 1;
    }
    b += km[i + 1];
  }
  delete[] kv;
  delete[] km;
  return result;
}

// A segment between neighbouring distinct knots is reported when its tangent at either end points
// against the chord from start to end, meaning the curve sets out or arrives backwards. An id of 0
// or more replaces the pc argument with that slot's record; pass -1 to check a curve directly, as
// dump_use does.
void check_pcurve_spikes(gco_block* block, int id, gco::pcurve* pc) {
  if (id >= 0) pc = gco_record_by_rec_type<gco::pcurve>(block, id, GCO_PCURVE);
  if (!pc) return;
  const int p = pc->degree;
  stored_knots sk;
  pcurve_stored_knots(pc, &sk);
  auto invalid = [&]() {
    progress_direct("*  Curve has invalid knot vector, cannot check for spikes\n");
    progress_direct("\n");
    if (pc->kind == 'n') {
      progress_direct("Knots ");
      // Knots are printed five to a line, and open remembers whether the last line still needs its
      // end. Seven knots give a full line and one of two that is closed after the loop.
      bool open = false;
      for (int i = 1; i <= sk.count; ++i) {
        progress_direct(" %.13f", sk.values[i - 1]);
        open = true;
        if (i % 5 == 0) {
          progress_direct(" \n");
          open = false;
        }
      }
      if (open) progress_direct(" \n");
    }
    flush_log();
  };
  knot_check kc;
  check_knot_list(sk.values, sk.count, p, &kc);
  // The segment walk relies on the distinct values and multiplicities in kc, so it starts only
  // when the list is both clamped and ok.
  if (!kc.clamped || !kc.ok) {
    invalid();
    return;
  }
  int hint = 0;
  for (int j = 0; j + 1 < kc.count; ++j) {
    // Both ends of segment j are evaluated with the same hint, the sum of the multiplicities of
    // knots 1 to j. Multiplicities 3, 3, 1, 3 give hints 0, 3 and 4 for the three segments.
    if (j > 0) hint += kc.mults[j];
    double D0[9], D1[9];
    if (pcurve_derivs_at(pc, kc.values[j], hint, 2, 1, D0) != 0 ||
        pcurve_derivs_at(pc, kc.values[j + 1], hint, 2, 1, D1) != 0) {
      progress_direct("Error obtaining derivative data\n");
      flush_log();
      return;
    }
    // Entries 0 to 2 of the result are the point and 3 to 5 the first derivative. After scaling to
    // unit length the dot products are cosines, and the 1e-5 keeps a tangent at a right angle to
    // the chord from being reported through rounding.
    double D[3] = {D1[0] - D0[0], D1[1] - D0[1], D1[2] - D0[2]};
    double T0[3] = {D0[3], D0[4], D0[5]}, T1[3] = {D1[3], D1[4], D1[5]};
    unitise_vector(D);
    unitise_vector(T0);
    unitise_vector(T1);
    if (vec_dot(D, T0) + 1e-5 < 0 || vec_dot(D, T1) + 1e-5 < 0)
      progress_direct("*    Potential spike in segment [%d]\n", j);
  }
  flush_log();
}

// Measures how far the 2D curve, lifted onto the surface, lies from the 3D edge curve. Each sample
// finds its nearest point on the 3D curve, so the two curves need not run at the same speed or in
// the same direction. Returns -2 when use n has no 2D curve and -1 for any other failure; the
// outputs are written only on success.
int edge_surface_curve_deviation(gco_block* block, const gco::face* f, int n, double tol,
                                 double* deviation, double point[3], double* param2d,
                                 double* param3d, double* surf_dist, double surf_uv[2],
                                 double surf_point[3]) {
  if (!f || n < 0 || n >= use_count(f) || !f->edgecurve) return -1;
  gco::pcurve* c2 = f->edgecurve[n];
  if (!c2) return -2;
  auto* e = gco_record_by_rec_type<gco::edge>(block, f->edgeptr[n], GCO_EDGE);
  if (!e) return -1;
  curve_as_pcurve c3;
  if (c3.take(block, e->curvid) != 0) return -1;
  const std::vector<double> t = deviation_params(c3.pc);
  const int m = (int)t.size();
  std::vector<double> uvp((size_t)3 * m), uv((size_t)2 * m), sp((size_t)3 * m);
  if (eval_pcurve_points(c2, m, t.data(), 1, uvp.data()) != 0) return -1;
  // Curve points come as three doubles even for a 2D curve; u and v are the first two.
  for (int i = 0; i < m; ++i) uv[2 * i] = uvp[3 * i], uv[2 * i + 1] = uvp[3 * i + 1];
  if (eval_surface_points(block, f->surfid, m, uv.data(), sp.data()) != 0) return -1;
  // Starting below zero makes the first sample count even when its distance is exactly 0, so the
  // kept point and parameters come from a real sample.
  double dev = -1.0, kept[3] = {0, 0, 0}, kp3 = 0, kp2 = 0;
  for (int i = 0; i < m; ++i) {
    double foot[3], param = 0, d = 0;
    if (pcurve_point_inversion(c3.pc, &sp[3 * i], tol / 100, foot, &param, &d) != 0) return -1;
    d = dist3(foot, &sp[3 * i]);
    if (d > dev) {
      dev = d;
      for (int k = 0; k < 3; ++k) kept[k] = foot[k];
      // The two parameters belong to different curves: kp3 is where the foot lies on the 3D curve,
      // kp2 the normalised parameter at which the 2D curve was sampled.
      kp3 = param;
      kp2 = t[i];
    }
  }
  double result[9], suv[2] = {0, 0};
  // Projecting the kept 3D point onto the surface separates two causes: a large deviation with a
  // small surface distance means the 3D curve lies on the surface but away from the 2D curve.
  if (project_point_to_surface(kept, block, f->surfid, tol / 100, 0, 0, result, suv) != 0) return -1;
  *deviation = dev;
  for (int k = 0; k < 3; ++k) point[k] = kept[k], surf_point[k] = result[k];
  *param2d = kp2;
  *param3d = kp3;
  *surf_dist = dist3(kept, result);
  surf_uv[0] = suv[0], surf_uv[1] = suv[1];
  return 0;
}

// Measures how far the 3D edge curve lies from the surface itself, without using the 2D curve: its
// samples are projected onto the surface and the farthest is kept. Returns -2 when the use has no
// real edge (a null edge or a lone vertex) and -1 on other failures, with the outputs untouched in
// both cases.
int edge_surface_deviation(gco_block* block, const gco::face* f, int n, double tol,
                           double point[3], double* param, double* deviation,
                           double surf_uv[2], double surf_point[3]) {
  if (!f || n < 0 || n >= use_count(f)) return -1;
  if (f->edgeptr[n] < 1) return -2;
  auto* e = gco_record_by_rec_type<gco::edge>(block, f->edgeptr[n], GCO_EDGE);
  if (!e) return -1;
  curve_as_pcurve c3;
  if (c3.take(block, e->curvid) != 0) return -1;
  const std::vector<double> t = deviation_params(c3.pc);
  const int m = (int)t.size();
  std::vector<double> cp((size_t)3 * m);
  if (eval_pcurve_points(c3.pc, m, t.data(), 1, cp.data()) != 0) return -1;
  double dev = -1.0, kp = -1.0, kept[3] = {0, 0, 0}, ks[3] = {0, 0, 0}, kuv[2] = {-1, -1};
  for (int i = 0; i < m; ++i) {
    double result[9], uv[2] = {0, 0};
    if (project_point_to_surface(&cp[3 * i], block, f->surfid, tol / 100, 0, 0, result, uv) != 0) return -1;
    const double d = dist3(&cp[3 * i], result);
    if (d > dev) {
      dev = d;
      kp = t[i];
      for (int k = 0; k < 3; ++k) kept[k] = cp[3 * i + k], ks[k] = result[k];
      kuv[0] = uv[0], kuv[1] = uv[1];
    }
  }
  for (int k = 0; k < 3; ++k) point[k] = kept[k], surf_point[k] = ks[k];
  *param = kp;
  *deviation = dev;
  surf_uv[0] = kuv[0], surf_uv[1] = kuv[1];
  return 0;
}

namespace {

// The ends of a 3D edge curve by its type, in the curve's own direction. 0, or -1 after the
// UNRECOGNISED line.
int curve_ends(gco_block* block, int curve_id, double s[3], double e[3], bool type_lines) {
  const double t01[2] = {0.0, 1.0};
  double out[6] = {0, 0, 0, 0, 0, 0};
  const int type = gco_record_rec_type(block, curve_id);
  if (type == GCO_CONIC) {
    auto* c = gco_record_by_rec_type<gco::conic>(block, curve_id, GCO_CONIC);
    int r = 0;
    switch (c->type) {
      case 'a':
        if (type_lines) progress_info("     Curve type : ARC\n");
        r = eval_arc_points(c, 2, t01, 1, out);
        break;
      case 'e':
        if (type_lines) progress_info("     Curve type : ELLIPSE\n");
        r = eval_ellipse_points(c, 2, t01, 1, out);
        break;
      case 'h':
        if (type_lines) progress_info("     Curve type : HYPERBOLA\n");
        r = eval_hyperbola_points(c, 2, t01, 1, out);
        break;
      case 'p':
        if (type_lines) progress_info("     Curve type : PARABOLA\n");
        r = eval_parabola_points(c, 2, t01, 1, out);
        break;
      default:
        progress_info("*    UNRECOGNISED conic type %d\n", c->type);
        return -1;
    }
    (void)r;
  } else if (type == GCO_STRING) {
    auto* st = gco_record_by_rec_type<gco::string>(block, curve_id, GCO_STRING);
    // A string's ends are read from the first two points of its first section, six doubles in a
    // row; with fewer points both ends stay at the origin.
    if (st->nsections > 0 && st->sections[0].npoints >= 2) {
      for (int k = 0; k < 6; ++k) out[k] = st->sections[0].points[k];
    }
    if (type_lines) progress_info("     Curve type : LINE\n");
  } else if (type == GCO_PCURVE) {
    auto* pc = gco_record_by_rec_type<gco::pcurve>(block, curve_id, GCO_PCURVE);
    get_pcurve_end_points(pc, out);
    if (type_lines) {
      progress_info("     Curve type : PCURVE\n");
      progress_info("       Degree     = %d\n", pc->degree);
      progress_info("       Numcontrol = %d\n", pc->npoints);
    }
  } else {
    progress_info("*    UNRECOGNISED curve type %d\n", type);
    return -1;
  }
  for (int k = 0; k < 3; ++k) s[k] = out[k], e[k] = out[3 + k];
  return 0;
}

// Callers come here for gaps above 1e-5, and the asterisk appears only above tol. With a tol of
// 0.0025 a gap of 0.001 is printed without it.
void gap_line(double d, double tol) {
  progress_info(d > tol ? "*      Gap = %f\n" : "       Gap = %f\n", d);
}

void ins_poi_lines(const double* p, int n, int stride) {
  for (int i = 0; i < n; ++i)
    progress_info("INS POI: X%f Y%f Z%f\n", p[stride * i], p[stride * i + 1], p[stride * i + 2]);
}

// What dump_gco_face works out once per face and dump_use reads for each use. The prev2 and prev3
// members are the exception: dump_gco_face sets them before each loop, and dump_use moves them on
// to the end of the use it has just reported.
struct face_state {
  gco_block* block = nullptr;
  gco::face* f = nullptr;
  int mode = 0;
  double tol = 0.0;
  int surf_type = -1;
  bool cylinder = false, degenerate = false, plane = false;
  // Degenerate sides in u and v: 0 none, 1 at the minimum, 2 at the maximum, 3 at both.
  int ucode = 0, vcode = 0;
  // First and last control points of a psurface in model space; they stand for the collapsed point
  // of a degenerate minimum or maximum side.
  double first_corner[3] = {0, 0, 0}, last_corner[3] = {0, 0, 0};
  double sbox[4] = {0, 0, 0, 0};  // umin, vmin, umax, vmax
  double prev2[2] = {0, 0};
  double prev3[3] = {0, 0, 0};
};

// Distinct knots of a pcurve (merged at 1e-8) evaluated at their own values. 0 or -1.
int knot_points(gco::pcurve* pc, bool descending, std::vector<double>* pts) {
  stored_knots sk;
  pcurve_stored_knots(pc, &sk);
  int n = 0;
  double* kv = nullptr;
  int* km = nullptr;
  merge_close_knots(sk.values, sk.count, 1e-8, &n, &kv, &km);
  std::vector<double> t(kv, kv + n);
  delete[] kv;
  delete[] km;
  if (n == 0) return -1;
  if (descending) std::vector<double>(t.rbegin(), t.rend()).swap(t);
  pts->assign((size_t)3 * n, 0.0);
  return eval_pcurve_points(pc, n, t.data(), 0, pts->data()) == 0 ? 0 : -1;
}

// Reports one edge use, where j is its position in the loop and n its index in the face's flat
// arrays. The 2D curve comes first and leaves its surface points behind; then the sign of the edge
// pointer decides: negative is a lone vertex, 0 a null edge, positive a real edge whose curve is
// compared with those points. The returns for a use without a readable 3D curve come before prev3
// is updated, so the next use is measured against the last real end.
void dump_use(face_state& st, int j, int n) {
  gco_block* block = st.block;
  gco::face* f = st.f;
  const double tol = st.tol;
  gco::pcurve* c2 = f->edgecurve ? f->edgecurve[n] : nullptr;
  const int e = f->edgeptr[n];
  const int d = f->direction ? f->direction[n] : 1;
  // Each flag says that the matching data further down was filled in. A failed evaluation
  // therefore drops only the comparisons that need it, and the rest of the report goes on.
  bool have_send = false, have_s20 = false, have_knots = false, oob = false, oob_kept = false;
  double S0[3] = {0, 0, 0}, S1[3] = {0, 0, 0}, D3 = 0.0;
  std::vector<double> s20, knot_pts;
  double oob_point[3] = {0, 0, 0}, oob_bound[2] = {0, 0};
  progress_info("   2D edge   %d\n", j);
  if (!c2) {
    progress_info("     Null 2D edge\n");
    flush_log();
  } else {
    progress_info("     Edgecurve degree %d\n", c2->degree);
    progress_info("     Edgecurve npts %d\n", c2->npoints);
    flush_log();
    double ends[6] = {0, 0, 0, 0, 0, 0};
    const int er = get_pcurve_end_points(c2, ends);
    const double uv[4] = {ends[0], ends[1], ends[3], ends[4]};
    double sp[6];
    if (er != 0 || eval_surface_points(block, f->surfid, 2, uv, sp) != 0) {
      progress_info("*    UNABLE TO EVALUATE SURFACE AT 2D EDGE END POINTS\n");
    } else {
      have_send = true;
      for (int k = 0; k < 3; ++k) S0[k] = sp[k], S1[k] = sp[3 + k];
      D3 = dist3(S0, S1);
    }
    const double D2 = dist2(uv, uv + 2);
    progress_info("     2D edge curve end points:\n");
    progress_info("     %f %f\n", uv[0], uv[1]);
    progress_info("     %f %f\n", uv[2], uv[3]);
    progress_info("     Distance between its end points = %.13f\n", D2);
    // The 2D curve has length, but both of its ends land on the same surface point. A full circle
    // on a cylinder runs from u = 0 to 6.28 and comes back to its start, so the 3D edge must
    // either close on itself or shrink to a point.
    if (have_send && D2 > 0.001 && D3 < tol) progress_info("*      Expecting 3D edge to be NULL or CLOSED\n");
    const double g2 = dist2(uv, st.prev2);
    if (g2 > 0.0001) {
      progress_info("     Edge start DOES NOT match end point of previous 2D edge\n");
      progress_info("       Current start point   %f %f\n", uv[0], uv[1]);
      progress_info("       Previous end point    %f %f\n", st.prev2[0], st.prev2[1]);
      progress_info("       Gap = %f\n", g2);
    } else {
      progress_info("     Start point EQUAL to end point of previous edge\n");
    }
    if (c2->trim_flag > 0) progress_info("     Trim params %f %f\n", c2->extents[0], c2->extents[1]);
    double t[20], pts[60];
    sample_params(t);
    if (eval_pcurve_points(c2, 20, t, 1, pts) != 0) {
      progress_info("*    UNABLE to check parametric bounds for this 2D edge\n");
    } else {
      // The extremes come from the 20 samples, and the indices of the samples that set them are
      // kept so the report can name the point that passed a bound.
      double lo[2] = {10000, 10000}, hi[2] = {-10000, -10000};
      int ilo[2] = {0, 0}, ihi[2] = {0, 0};
      for (int i = 0; i < 20; ++i)
        for (int k = 0; k < 2; ++k) {
          if (pts[3 * i + k] < lo[k]) lo[k] = pts[3 * i + k], ilo[k] = i;
          if (pts[3 * i + k] > hi[k]) hi[k] = pts[3 * i + k], ihi[k] = i;
        }
      const double* b = st.sbox;
      // The order matches sbox, the texts and idx, so one index q serves for all of them. Planes
      // are left out of the test, and the 1e-7 margin lets a curve that runs along the surface's
      // border count as inside.
      bool past[4] = {false, false, false, false};  // u-min, v-min, u-max, v-max
      if (!st.plane) {
        past[0] = lo[0] < b[0] - 1e-7;
        past[1] = lo[1] < b[1] - 1e-7;
        past[2] = hi[0] > b[2] + 1e-7;
        past[3] = hi[1] > b[3] + 1e-7;
        const char* text[4] = {"*    Curve GOES BEYOND u-min boundary of surface\n",
                               "*    Curve GOES BEYOND v-min boundary of surface\n",
                               "*    Curve GOES BEYOND u-max boundary of surface\n",
                               "*    Curve GOES BEYOND v-max boundary of surface\n"};
        const int idx[4] = {ilo[0], ilo[1], ihi[0], ihi[1]};
        for (int q = 0; q < 4; ++q)
          if (past[q]) {
            oob = true;
            progress_info("%s", text[q]);
            progress_info("       Point index [%d] of %d, u,v = (%f, %f)\n", idx[q], 20,
                          pts[3 * idx[q]], pts[3 * idx[q] + 1]);
          }
      }
      if (oob) {
        progress_info("       Surf min u,v  = (%f,%f)\n", b[0], b[1]);
        progress_info("       Surf max u,v  = (%f,%f)\n", b[2], b[3]);
        progress_info("       Curve min u,v = (%f,%f)\n", lo[0], lo[1]);
        progress_info("       Curve max u,v = (%f,%f)\n", hi[0], hi[1]);
      } else {
        progress_info("     Curve is within parametric bounds of surface\n");
        auto on_edge = [&](const double* p) {
          return std::fabs(p[0] - b[0]) < 1e-6 || std::fabs(p[0] - b[2]) < 1e-6 ||
                 std::fabs(p[1] - b[1]) < 1e-6 || std::fabs(p[1] - b[3]) < 1e-6;
        };
        if (on_edge(pts)) progress_info("       Start point is right on an edge of the surface *\n");
        // Offset 57 is 3 * 19, the last of the 20 samples.
        if (on_edge(pts + 57)) progress_info("       End point is right on an edge of the surface *\n");
      }
      if (check_pcurve_breakpoint_tangency(c2, tol) == 1)
        progress_info("*    Curve has at least one NON-PARALLEL breakpoint tangency\n");
      check_pcurve_spikes(block, -1, c2);
      if (st.mode == 2 || st.mode == 3) {
        progress_info("     20 points actually on the 2D edge %d :-\n", j);
        ins_poi_lines(pts, 20, 3);
      }
      double uv20[40], sp20[60];
      for (int i = 0; i < 20; ++i) uv20[2 * i] = pts[3 * i], uv20[2 * i + 1] = pts[3 * i + 1];
      if (eval_surface_points(block, f->surfid, 20, uv20, sp20) == 0) {
        have_s20 = true;
        s20.assign(sp20, sp20 + 60);
        if (st.mode == 2 || st.mode == 3) {
          progress_info("     20 points on surface from 2D edge %d :-\n", j);
          ins_poi_lines(sp20, 20, 3);
        }
        if (oob) {
          // The first passed bound in the order u-min, u-max, v-min, v-max.
          int i = -1, coord = 0;
          double bound = 0.0;
          if (past[0]) i = ilo[0], coord = 0, bound = b[0];
          else if (past[2]) i = ihi[0], coord = 0, bound = b[2];
          else if (past[1]) i = ilo[1], coord = 1, bound = b[1];
          else i = ihi[1], coord = 1, bound = b[3];
          // Keeps the surface point at the sample that went too far and the same uv moved back
          // onto the bound. For a sample at (1.2, 0.4) with a u maximum of 1 the second is (1,
          // 0.4). The check near the end of this function uses the pair to see whether the 3D
          // curve goes too far as well.
          for (int k = 0; k < 3; ++k) oob_point[k] = sp20[3 * i + k];
          oob_bound[0] = uv20[2 * i], oob_bound[1] = uv20[2 * i + 1];
          oob_bound[coord] = bound;
          oob_kept = true;
        }
      }
    }
    std::vector<double> kp;
    if (knot_points(c2, false, &kp) != 0) {
      progress_info("*    UNABLE to evaluate seg end points for this 2D edge\n");
    } else {
      const int m = (int)kp.size() / 3;
      std::vector<double> kuv((size_t)2 * m), ks((size_t)3 * m);
      for (int i = 0; i < m; ++i) kuv[2 * i] = kp[3 * i], kuv[2 * i + 1] = kp[3 * i + 1];
      if (eval_surface_points(block, f->surfid, m, kuv.data(), ks.data()) != 0) {
        progress_info("*    UNABLE to evaluate surface at uv_pts\n");
      } else {
        have_knots = true;
        // Kept so that the 3D curve's own knot points can be matched against these further down.
        knot_pts = ks;
        progress_info("     Points on surface from 2D edge seg end points :-\n");
        progress_info("     Number of points = %d\n", m);
        for (int i = 0; i < m; ++i)
          progress_info("     (%d) %f %f %f\n", i + 1, ks[3 * i], ks[3 * i + 1], ks[3 * i + 2]);
      }
    }
    flush_log();
    // Moved on even after a mismatch, so one gap is reported once and the next use is judged by
    // its own start. A missing 2D curve leaves the old end point in place.
    st.prev2[0] = uv[2], st.prev2[1] = uv[3];
    if (st.mode == 1 || st.mode == 3) dump_pcurve_structure(block, -1, c2, tol);
  }
  if (e < 0) {
    progress_info("   3D edge curve  %d (gco_id = %d)\n", j, e);
    progress_info("   Edge is a VERTEX LOOP\n");
    auto* v = gco_record_by_rec_type<gco::vertex>(block, lone_vertex_id(e), GCO_VERTEX);
    if (v) progress_info("     %f %f %f\n", v->org[0], v->org[1], v->org[2]);
    flush_log();
    return;
  }
  if (e == 0) {
    progress_info("   Null geometry edge\n");
    // A null edge should sit at a single point, so surface points farther apart than tol
    // contradict it.
    if (have_send && D3 > tol) progress_info("*    This DOES NOT agree with 2D edge\n");
    flush_log();
    return;
  }
  auto* ed = gco_record_by_rec_type<gco::edge>(block, e, GCO_EDGE);
  if (!ed) {
    progress_info("*    UNRECOGNISED curve type %d\n", gco_record_rec_type(block, e));
    flush_log();
    return;
  }
  const int cid = ed->curvid;
  progress_info("   3D edge curve  %d (gco_id = %d,   Name = %s)\n", j, cid, tag_of(block, cid).c_str());
  progress_info("     Edge id %d, direction = %d", e, d);
  progress_info(d == 1 ? " (same as 2D edge)\n" : " (opposite to 2D edge)\n");
  if (ed->nface > 1) {
    // self is the index of the other face in the pair: 1 when this face is entry 0, otherwise 0.
    // Records are compared because dump_use has no slot id for its face, which may have been
    // passed as a bare record.
    const int self = st.f == gco_record_by_rec_type<gco::face>(block, ed->faceid[0], GCO_FACE) ? 1 : 0;
    progress_info("       Shared with Face %d\n", ed->faceid[self]);
  } else {
    progress_info("       NOT shared by any other Face\n");
  }
  flush_log();
  double a[3], z[3];
  if (curve_ends(block, cid, a, z, true) != 0) {
    flush_log();
    return;
  }
  // From here on a and z are the start and end in loop direction, which is what the surface
  // points, the previous end and the ordered vertices are compared with.
  if (d == -1)
    for (int k = 0; k < 3; ++k) std::swap(a[k], z[k]);
  // s counts the ends that miss their surface point by more than tol, but 2 is kept only for a
  // reversed edge.
  int s = 0;
  if (have_send) {
    const double ds = dist3(a, S0);
    if (ds > 1e-5) {
      progress_info("     Edge start DOES NOT match its surface point\n");
      progress_info("       Current start point   %f %f %f\n", a[0], a[1], a[2]);
      progress_info("       Surface point         %f %f %f\n", S0[0], S0[1], S0[2]);
      gap_line(ds, tol);
      if (ds > tol) s = 1;
    } else {
      progress_info("     Edge start is EQUAL to its surface point\n");
    }
    const double de = dist3(z, S1);
    if (de > 1e-5) {
      progress_info("     Edge end DOES NOT match its surface point\n");
      progress_info("       Current end point   %f %f %f\n", z[0], z[1], z[2]);
      progress_info("       Surface point       %f %f %f\n", S1[0], S1[1], S1[2]);
      gap_line(de, tol);
    } else {
      progress_info("     Edge end is EQUAL to its surface point\n");
    }
    if (de > tol) {
      ++s;
      // Two misses stand only if exchanging the ends brings both closer. An edge from 0 to 10
      // against surface points 10 and 0 misses by 10 and fits when exchanged, so s stays 2. One of
      // length 10 shifted sideways by 1 misses by 1 but would miss by about 10.05 when exchanged,
      // so s goes back to 0.
      if (s == 2 && !(dist3(z, S0) < de && dist3(a, S1) < de)) s = 0;
    }
    flush_log();
  }
  progress_info("     Distance between its end points = %.13f\n", dist3(a, z));
  const double gp = dist3(a, st.prev3);
  if (gp > 1e-5) {
    progress_info("     Edge start DOES NOT match end point of previous 3D edge\n");
    progress_info("       Current start point   %f %f %f\n", a[0], a[1], a[2]);
    progress_info("       Previous end point    %f %f %f\n", st.prev3[0], st.prev3[1], st.prev3[2]);
    gap_line(gp, tol);
  } else {
    progress_info("     Start point EQUAL to end point of previous 3D edge\n");
  }
  flush_log();
  // A degenerate side is a single point in space, where small errors in uv or in the edge matter
  // most, so an edge end within five tolerances of it is pointed out. The minimum sides of u and v
  // share the first corner and the maximum sides the last, since those control points lie on both.
  if (st.degenerate) {
    auto near = [&](const double* corner, const char* start_text, const char* end_text) {
      const double d0 = dist3(a, corner), d1 = dist3(z, corner);
      if (d0 < 5 * tol) {
        progress_info("%s", start_text);
        progress_info("       Distance is %f\n", d0);
      }
      if (d1 < 5 * tol) {
        progress_info("%s", end_text);
        progress_info("       Distance is %f\n", d1);
      }
    };
    if (st.ucode == 1 || st.ucode == 3)
      near(st.first_corner, "*    Edge start is within 5*tol of umin degeneracy\n",
           "*    Edge end is within 5*tol of umin degeneracy\n");
    if (st.ucode == 2 || st.ucode == 3)
      near(st.last_corner, "*    Edge start is within 5*tol of umax degeneracy\n",
           "*    Edge end is within 5*tol of umax degeneracy\n");
    if (st.vcode == 1 || st.vcode == 3)
      near(st.first_corner, "*    Edge start is within 5*tol of vmin degeneracy\n",
           "*    Edge end is within 5*tol of vmin degeneracy\n");
    if (st.vcode == 2 || st.vcode == 3)
      near(st.last_corner, "*    Edge start is within 5*tol of vmax degeneracy\n",
           "*    Edge end is within 5*tol of vmax degeneracy\n");
  }
  for (int k = 0; k < 3; ++k) st.prev3[k] = z[k];
  auto vertex_lines = [&](const char* head, int vid) {
    progress_info(head, vid);
    auto* v = gco_record_by_rec_type<gco::vertex>(block, vid, GCO_VERTEX);
    if (!v) return;
    progress_info("       Vertex links %d edges with gco ids:\n", v->ncurves);
    for (int i = 0; i < v->ncurves && v->edgelist; ++i) progress_info("          %d\n", v->edgelist[i]);
  };
  vertex_lines("     Start vertex : (gco_id = %d)\n", ed->vertid[0]);
  vertex_lines("     End vertex   : (gco_id = %d)\n", ed->vertid[1]);
  flush_log();
  // The vertices are exchanged along with the ends for a use that runs backwards. The vertex test
  // below therefore does not depend on the direction flag, while the surface test above does.
  auto* vs = gco_record_by_rec_type<gco::vertex>(block, d != 1 ? ed->vertid[1] : ed->vertid[0], GCO_VERTEX);
  auto* ve = gco_record_by_rec_type<gco::vertex>(block, d != 1 ? ed->vertid[0] : ed->vertid[1], GCO_VERTEX);
  if (vs && ve) {
    // v follows the same scheme as s: it ends at 2 only when exchanging the vertices would bring
    // both ends closer.
    int v = 0;
    const double ds = dist3(a, vs->org);
    if (ds > 1e-5) {
      progress_info("     Start vertex DOES NOT match start point of 3D edge\n");
      progress_info("       Current start point : %f %f %f\n", a[0], a[1], a[2]);
      progress_info("       Start vertex :        %f %f %f\n", vs->org[0], vs->org[1], vs->org[2]);
      gap_line(ds, tol);
      if (ds > tol) v = 1;
    } else {
      progress_info("     Start vertex EQUAL to start point of 3D edge\n");
    }
    flush_log();
    const double de = dist3(z, ve->org);
    if (de > 1e-5) {
      progress_info("     End vertex DOES NOT match end point of 3D edge\n");
      progress_info("       Current end point : %f %f %f\n", z[0], z[1], z[2]);
      progress_info("       End vertex :        %f %f %f\n", ve->org[0], ve->org[1], ve->org[2]);
      gap_line(de, tol);
    } else {
      progress_info("     End vertex EQUAL to end point of 3D edge\n");
    }
    if (de > tol) {
      ++v;
      if (v == 2 && !(dist3(a, ve->org) < de && dist3(z, vs->org) < de)) v = 0;
    }
    flush_log();
    // The two results together tell which item is the odd one out. If the curve is reversed
    // against both the surface and the vertices, the curve itself is at odds; if only against the
    // surface, curve and vertices agree and the direction flag is left; if only against the
    // vertices, they are attached to the wrong ends.
    if (s == 2)
      progress_info(v == 2 ? "*    3D edge defined in WRONG direction\n" : "*    Edgedirn flag is WRONG\n");
    else if (v == 2)
      progress_info("*    Vertices associated with WRONG ends of 3D edge\n");
  }
  // Knot points can be compared only when the 3D curve is a pcurve and the 2D curve's knot points
  // reached the surface. The two lists may differ in length, as the curves need not have the same
  // knots.
  auto* c3 = gco_record_by_rec_type<gco::pcurve>(block, cid, GCO_PCURVE);
  if (c3 && have_knots) {
    std::vector<double> p3;
    if (knot_points(c3, d == -1, &p3) != 0) {
      progress_info("*    UNABLE to evaluate seg end points for this 3D edge\n");
    } else {
      const int m = (int)p3.size() / 3, mk = (int)knot_pts.size() / 3;
      progress_info("     Points from 3D edge seg end points :-\n");
      progress_info("     Number of points = %d\n", m);
      int from = 0;
      for (int i = 0; i < m; ++i) {
        progress_info("     %f %f %f ", p3[3 * i], p3[3 * i + 1], p3[3 * i + 2]);
        int hit = -1;
        for (int q = from; q < mk && hit < 0; ++q)
          if (dist3(&p3[3 * i], &knot_pts[3 * q]) < 1e-5) hit = q;
        if (hit >= 0) {
          progress_info(" matches (%d)\n", hit + 1);
          from = 1;
        } else {
          progress_info(" No match\n");
        }
      }
    }
  }
  {
    double dev, pt[3], t2, t3, sd, suv[2], spt[3];
    const int r = edge_surface_curve_deviation(block, f, n, tol, &dev, pt, &t2, &t3, &sd, suv, spt);
    if (r == -2) {
      progress_info("     2D edge NULL, no 3D edge deviation calculated\n");
    } else if (r != 0) {
      progress_info("*    UNABLE to obtain max deviation of 3D edge from surface curve\n");
    } else {
      progress_info(dev > tol ? "*    Max deviation from surface curve = %.13f\n"
                              : "     Max deviation from surface curve = %.13f\n", dev);
      progress_info("       Point on 3D edge = (%f,%f,%f)\n", pt[0], pt[1], pt[2]);
      progress_info("       3D edge param val = %f\n", t3);
      progress_info("       Equivalent 2D edge param val = %f\n", t2);
      progress_info(sd > tol ? "*      Dist of 3D edge point from surface = %f\n"
                             : "       Dist of 3D edge point from surface = %f\n", sd);
      progress_info("       Point on surface = (%f,%f,%f)\n", spt[0], spt[1], spt[2]);
      progress_info("       Surface params at this point = [%f, %f]\n", suv[0], suv[1]);
    }
  }
  {
    double pt[3], t, dev, suv[2], spt[3];
    if (edge_surface_deviation(block, f, n, tol, pt, &t, &dev, suv, spt) != 0) {
      progress_info("*    UNABLE to obtain max deviation of 3D edge from surface\n");
    } else {
      progress_info(dev > tol ? "*    Max deviation from surface = %.13f\n"
                              : "     Max deviation from surface = %.13f\n", dev);
      progress_info("       Point on 3D edge = (%f,%f,%f)\n", pt[0], pt[1], pt[2]);
      progress_info("       3D edge param val = %f\n", t);
      progress_info("       Point on surface = (%f,%f,%f)\n", spt[0], spt[1], spt[2]);
      progress_info("       Surface params at this point = [%f, %f]\n", suv[0], suv[1]);
    }
    // Runs only when the 2D curve passed a bound, and asks whether the 3D curve leaves the surface
    // there too or only the 2D curve does.
    if (oob && oob_kept) {
      double E[3];
      curve_as_pcurve cp;
      if (eval_surface_points(block, f->surfid, 1, oob_bound, E) != 0) {
        progress_info("*    UNABLE TO CHECK IF 3D CURVE IS BEYOND EDGE OF SURFACE\n");
      } else if (cp.take(block, cid) == 0) {
        double Q[3], param = 0, dq = 0;
        if (pcurve_point_inversion(cp.pc, oob_point, tol, Q, &param, &dq) == 0) {
          // Both vectors start at the surface's border point E: one goes to the nearest point Q of
          // the 3D curve, the other to the surface point past the bound. Length times cosine is
          // how far Q lies in the outward direction. With E at the origin, the outer point at (2,
          // 0, 0) and Q at (1.5, 0.1, 0) the result is 1.5. A cosine of 0 or less means the curve
          // stays inside, and nothing is printed.
          double a1[3] = {Q[0] - E[0], Q[1] - E[1], Q[2] - E[2]};
          double b1[3] = {oob_point[0] - E[0], oob_point[1] - E[1], oob_point[2] - E[2]};
          const double lq = std::sqrt(vec_dot(a1, a1));
          unitise_vector(a1);
          unitise_vector(b1);
          const double dot = vec_dot(a1, b1);
          if (dot > 0) {
            progress_info("*    3D curve is BEYOND edge of surface by %f\n", lq * dot);
            progress_info("       Point on 3D curve is (%f,%f,%f)\n", Q[0], Q[1], Q[2]);
            progress_info("       Point on surf edge is (%f,%f,%f)\n", E[0], E[1], E[2]);
            progress_info("       Point on surf from 2D edge is (%f,%f,%f)\n", oob_point[0],
                          oob_point[1], oob_point[2]);
          }
        }
      }
    }
  }
  if (c3) {
    if (check_pcurve_breakpoint_tangency(c3, tol) == 1)
      progress_info("*    Curve has at least one NON-PARALLEL breakpoint tangency\n");
    check_pcurve_spikes(block, -1, c3);
  }
  {
    // Compares the two curves at equal normalised parameters. This is stricter than the deviation
    // above: curves that cover the same path at different speeds have almost no deviation but can
    // still be far apart sample by sample.
    double t[20], p3[60];
    sample_params(t);
    if (eval_gco_curve(block, cid, 20, t, 1, p3) == 0) {
      // For a use that runs backwards the samples are reversed in place, ten swaps of i with 19 -
      // i, so that sample i lies at the same place along the loop as the 2D one.
      if (d == -1)
        for (int i = 0; i < 10; ++i)
          for (int k = 0; k < 3; ++k) std::swap(p3[3 * i + k], p3[3 * (19 - i) + k]);
      if (st.mode == 2 || st.mode == 3) {
        progress_info("     20 points on 3D edge %d :-\n", j);
        ins_poi_lines(p3, 20, 3);
      }
      if (have_s20) {
        double mx = -1.0;
        int at = 0;
        for (int i = 0; i < 20; ++i) {
          const double dd = dist3(p3 + 3 * i, &s20[3 * i]);
          if (dd > mx) mx = dd, at = i;
        }
        progress_info(mx > tol ? "*    2D and 3D edges are NOT SYNCHRONIZED\n"
                               : "     2D and 3D edges are synchronized\n");
        progress_info("       Max synchronization distance between 2D and 3D edge points = %f\n", mx);
        progress_info("       This is at point index [%d]\n", at);
      } else {
        progress_info("     2D edge NULL, no edge synchronization calculated\n");
      }
    }
  }
  if (c3 && (st.mode == 1 || st.mode == 3)) dump_pcurve_structure(block, cid, c3, tol);
  flush_log();
}

}  // namespace

// A face_id of 0 or more selects the slot's record and ignores the record argument; with a
// negative id the record is reported without name or check points, since both are looked up by id.
// Modes 1 and 3 add the curve and surface structure dumps, 2 and 3 the lists of 20 points per
// edge, and 4 the check points; other values give the plain report.
void dump_gco_face(gco_block* block, int face_id, gco::face* record, int mode, double tol) {
  gco::face* f = face_id >= 0 ? nullptr : record;
  if (face_id >= 0) {
    gco_slot* s = gco_slot_at(block, face_id);
    f = s && s->record ? static_cast<gco::face*>(s->record) : nullptr;
  }
  const int nuses = use_count(f);
  // Past this test edgeptr and nedges can be indexed for any use the face has. The edgecurve and
  // direction arrays may still be null and are tested where they are read.
  if (!f || f->rec_type != GCO_FACE || nuses < 0 || (nuses > 0 && (!f->edgeptr || !f->nedges))) {
    progress_info("----------- GCO FACE OBJECT STRUCTURE -----------\n");
    progress_info(" NULL \n");
    progress_info("---------------------- END ---------------------------\n");
    flush_log();
    return;
  }
  // A tol of 0 asks for the default: 0.0025 for millimetres, otherwise 0.0001 model units, which
  // in inches is 0.00254 mm.
  if (tol == 0.0) tol = run_options.units_factor == 1.0 ? 0.0025 : 0.0001;
  face_state st;
  st.block = block;
  st.f = f;
  st.mode = mode;
  st.tol = tol;
  progress_info("----------- GCO FACE OBJECT STRUCTURE -----------\n");
  progress_info("3D tolerance being used = %f\n", tol);
  const double u = run_options.units_factor;
  if (std::fabs(u - 1) < 0.001)
    progress_info("Model units are mm\n");
  else if (std::fabs(u - 25.4) < 0.001)
    progress_info("Model units are inch\n");
  else if (std::fabs(u - 1000) < 0.001)
    progress_info("Model units are metres\n");
  else
    progress_info("Model units are UNKNOWN (units = %f)\n", u);
  progress_info("Gco id of Face   = %d,   Name : %s\n", face_id,
                face_id >= 0 ? tag_of(block, face_id).c_str() : "");
  const int S = f->solid;
  if (S >= 0) {
    gco_slot* ss = gco_slot_at(block, S);
    if (ss && ss->header)
      progress_info(ss->header->type == GCO_BSOLID ? "Belongs to BREPSOL = %d,   Name : %s\n"
                                                   : "Belongs to OPENSOL = %d,   Name : %s\n",
                    S, tag_of(block, S).c_str());
    else
      progress_info("Belongs to BREPSOL = %d, but its not currently defined\n", S);
  } else {
    progress_info("Does not belong to a solid\n");
  }
  progress_info("Has base Surface = %d,   Name : %s\n", f->surfid, tag_of(block, f->surfid).c_str());
  st.surf_type = gco_record_rec_type(block, f->surfid);
  switch (st.surf_type) {
    case GCO_PSURFACE: {
      auto* ps = gco_record_by_rec_type<gco::psurface>(block, f->surfid, GCO_PSURFACE);
      progress_info("  Surface type PSURFACE\n");
      double box[4];
      get_surface_range_tol(block, f->surfid, tol, &st.ucode, &st.vcode, box);
      if (ps->rows && ps->ncols > 0 && ps->nrows > 0) {
        // The origin is added because these corners are later compared with edge ends in model
        // space. The last corner is the last column of the last row, four doubles per control
        // point.
        const double* a = ps->rows[0];
        const double* z = ps->rows[ps->nrows - 1] + 4 * (ps->ncols - 1);
        for (int k = 0; k < 3; ++k) st.first_corner[k] = a[k] + ps->origin[k], st.last_corner[k] = z[k] + ps->origin[k];
      }
      const double* A = st.first_corner;
      const double* Z = st.last_corner;
      auto code_lines = [&](int code, char d) {
        if (code == 0) {
          progress_info("   Not degenerate at %cmin or %cmax\n", d, d);
        } else if (code == 1) {
          progress_info("*  DEGENERATE at %cmin\n", d);
          progress_info("    Degenerate point is      %f %f %f\n", A[0], A[1], A[2]);
        } else if (code == 2) {
          progress_info("*  DEGENERATE at %cmax\n", d);
          progress_info("    Degenerate point is      %f %f %f\n", Z[0], Z[1], Z[2]);
        } else {
          progress_info("*  DEGENERATE at %cmin & %cmax\n", d, d);
          progress_info("    Degenerate points are    %f %f %f\n", A[0], A[1], A[2]);
          progress_info("                             %f %f %f\n", Z[0], Z[1], Z[2]);
        }
      };
      code_lines(st.ucode, 'u');
      code_lines(st.vcode, 'v');
      st.degenerate = st.ucode > 0 || st.vcode > 0;
      int index = 0, nv = 1;
      int32_t val = 0;
      // nv goes in as the room in val, one int, and comes back as the number read; anything but a
      // single 6 prints nothing.
      if (find_attr_by_code(block, f->surfid, kPartialDegenCode, &index) == 0 &&
          get_attr_ints(block, f->surfid, index, &nv, &val) == 0 && nv == 1 && val == 6)
        progress_info("*  Surface is PARTIALLY DEGENERATE\n");
      int c1 = 1;
      check_psurface_c1(ps, &c1);
      if (c1 == 0) progress_info("*  Surface may be C1 DISCONTINUOUS\n");
      if (mode == 1 || mode == 3) dump_psurface_derivatives(ps, tol);
      break;
    }
    case GCO_TCYLINDER: progress_info("  Surface type TCYLINDER\n"); break;
    case GCO_SREVOLUTION: progress_info("  Surface type SREVOLUTION\n"); break;
    case GCO_RSURFACE: progress_info("  Surface type RSURFACE\n"); break;
    case GCO_CONE: progress_info("  Surface type CONE\n"); break;
    case GCO_TORUS: progress_info("  Surface type TORUS\n"); break;
    case GCO_PLANE:
      progress_info("  Surface type PLANE\n");
      st.plane = true;
      if (mode == 1 || mode == 3) dump_plane_coeffs(gco_record_by_rec_type<gco::plane>(block, f->surfid, GCO_PLANE));
      break;
    case GCO_CYLINDER:
      progress_info("  Surface type CYLINDER\n");
      st.cylinder = true;
      break;
    case GCO_SPHERE:
      progress_info("  Surface type SPHERE\n");
      if (mode == 1 || mode == 3) dump_sphere_axes(gco_record_by_rec_type<gco::sphere>(block, f->surfid, GCO_SPHERE));
      break;
    default: progress_info("* UNRECOGNISED surface type %d\n", st.surf_type); break;
  }
  int uc = 0, vc = 0;
  // Besides the closed flags this fills st.sbox, which dump_use tests each 2D curve against, so it
  // has to run before the loops are reported.
  if (check_surface_closed(block, f->surfid, &uc, &vc, st.sbox) == 0) {
    if (uc == 1) progress_info("Surface is CLOSED in u direction\n");
    if (vc == 1) progress_info("Surface is CLOSED in v direction\n");
  }
  progress_info("UV extents of Surface & Face\n");
  progress_info("  Surf min u,v  = (%f,%f)\n", st.sbox[0], st.sbox[1]);
  progress_info("  Surf max u,v  = (%f,%f)\n", st.sbox[2], st.sbox[3]);
  double fbox[4] = {0, 0, 0, 0};
  if (get_face_uv_box(f, fbox) == 0) {
    progress_info("  Face min u,v  = (%f,%f)\n", fbox[0], fbox[1]);
    progress_info("  Face max u,v  = (%f,%f)\n", fbox[2], fbox[3]);
  } else {
    progress_info(f->ndom == 0 ? "* Face has NO domains\n" : "* Unable to calculate Face extents\n");
  }
  progress_info("face->dirn   %d\n", f->dirn);
  progress_info("face->ndom   %d\n", f->ndom);
  flush_log();
  std::vector<double> checks;  // x, y, z, u, v per check point
  if (face_id >= 0) {
    int index = -1;
    // best stays at -1 if no check point could be projected and is then reported as 0. The limits
    // start out crossed, so the first point replaces both.
    double best = -1.0, best_pt[3] = {0, 0, 0};
    double lo[2] = {999999.9, 999999.9}, hi[2] = {-999999.9, -999999.9};
    while (find_next_attribute(block, face_id, kCheckPointCode, &index) == 0) {
      double v5[5] = {0, 0, 0, 0, 0};
      int n = 5;
      get_attr_doubles(block, face_id, index, &n, v5);
      checks.insert(checks.end(), v5, v5 + 5);
      double result[9], uv[2] = {0, 0};
      if (project_point_to_surface(v5, block, f->surfid, tol / 10, 0, 0, result, uv) == 0) {
        const double d = dist3(v5, result);
        if (d > best) {
          best = d;
          for (int k = 0; k < 3; ++k) best_pt[k] = v5[k];
        }
      }
      for (int k = 0; k < 2; ++k) lo[k] = std::fmin(lo[k], v5[3 + k]), hi[k] = std::fmax(hi[k], v5[3 + k]);
    }
    if (!checks.empty()) {
      if (best < 0) best = 0.0;
      progress_info("Face has Surface Check data\n");
      progress_info("  Number of points = %d\n", (int)checks.size() / 5);
      progress_info("  Check Point at max dist  %f %f %f\n", best_pt[0], best_pt[1], best_pt[2]);
      progress_info(best > tol ? "*   Distance from Face = %f\n" : "    Distance from Face = %f\n", best);
      progress_info("  UV extents of Surface Check Data\n");
      progress_info("    Min u,v  = (%f,%f)\n", lo[0], lo[1]);
      progress_info("    Max u,v  = (%f,%f)\n", hi[0], hi[1]);
      // The check data's minimum may touch the face's lower bound and its maximum the upper one,
      // but neither may lie on the opposite side. A face without loops has no extents to compare
      // with and passes.
      const bool within = f->ndom < 1 ||
                          (fbox[0] <= lo[0] && lo[0] < fbox[2] && fbox[1] <= lo[1] && lo[1] < fbox[3] &&
                           fbox[0] < hi[0] && hi[0] <= fbox[2] && fbox[1] < hi[1] && hi[1] <= fbox[3]);
      progress_info(within ? "    Check Data UV extents are within Face UV extents\n"
                           : "*   Check Data UV extents are BEYOND Face UV extents\n");
      flush_log();
    }
  }
  auto uv_curve = [&](int n) { return f->edgecurve ? f->edgecurve[n] : nullptr; };
  auto uv_ends = [&](int n, double* a, double* z) {
    double e6[6];
    if (get_pcurve_end_points(uv_curve(n), e6) != 0) return false;
    a[0] = e6[0], a[1] = e6[1], z[0] = e6[3], z[1] = e6[4];
    return true;
  };
  {
    // Scans each loop for a 2D curve stored backwards before the detailed report starts. The edge
    // arrays are flat over all loops, so first adds up the earlier loops' edge counts.
    double prev[2] = {0, 0};
    for (int k = 0, first = 0; k < f->ndom; first += f->nedges[k], ++k) {
      const int nk = f->nedges[k];
      if (nk < 1) continue;
      double a[2], z[2];
      // A loop closes on itself, so its first curve is judged against the end of its last one.
      if (uv_curve(first + nk - 1) && uv_ends(first + nk - 1, a, z)) prev[0] = z[0], prev[1] = z[1];
      for (int i = 0; i < nk; ++i) {
        const int n = first + i;
        if (!uv_curve(n) || !uv_ends(n, a, z)) continue;
        const double gap = dist2(a, prev), chord = dist2(a, z);
        // A gap is compared with the curve's own chord, so plain inaccuracy passes. In a unit
        // square, a side stored backwards starts a full side away from the previous end: gap 1,
        // chord 1, which is above .75. The scan of the loop ends at the first such find, as the
        // curves after it would be measured from a doubtful point.
        if (gap <= 0.75 * chord) {
          prev[0] = z[0], prev[1] = z[1];
          continue;
        }
        // A circle around a cylinder is one curve across the whole period. Its start lies 2 pi
        // from its own end in u, so the gap equals the chord and would fail the test although
        // nothing is reversed.
        if (st.cylinder && nk == 1 && (k == 0 || k == 1) && std::fabs(gap - 2 * M_PI) < 1e-5) continue;
        progress_info("* Domain [%d] may have reversed 2D edges\n", k);
        progress_info("    Gap of %f between edges [%d] and [%d]\n", gap, n, i == 0 ? first + nk - 1 : n - 1);
        break;
      }
    }
  }
  double outer_area = 0.0;
  for (int k = 0, first = 0; k < f->ndom; first += f->nedges[k], ++k) {
    const int nk = f->nedges[k];
    if (st.cylinder)
      progress_info("* Domain %d of Face based on CYLINDER\n", k);
    else
      progress_info("Domain %d\n", k);
    // The loop's signed area is the sum over its 2D curves. The report expects a negative sum for
    // the outer loop and a positive one for inner loops and prints a line when the sign differs.
    // any tells a loop without usable curves from one whose area is really zero.
    double A = 0.0;
    bool any = false;
    for (int i = 0; i < nk; ++i) {
      double a = 0.0;
      if (uv_curve(first + i) && pcurve_uv_area(uv_curve(first + i), &a) == 0) A += a, any = true;
    }
    const double aa = std::fabs(A);
    if (k == 0) {
      if (A > 0) progress_info("*  Outer loop is CLOCKWISE\n");
      outer_area = aa;
      if (aa < 1e-8) {
        if (!any)
          progress_info("*  NO outer 2D loop\n");
        else if (!(st.cylinder && nk == 1))
          progress_info("*  Outer 2D loop has ZERO area\n");
      } else if (aa < 0.001) {
        progress_info("*  Outer 2D loop has VERY small area\n");
      }
    } else {
      if (A < 0) progress_info("*  Inner loop is ANTI-CLOCKWISE\n");
      if (aa < 1e-8) {
        if (!(st.cylinder && k == 1 && nk == 1)) progress_info("*  Inner 2D loop has ZERO area\n");
      } else if (aa < 0.001) {
        progress_info("*  Inner 2D loop has VERY small area\n");
      }
      if (aa > outer_area) progress_info("*  Inner 2D loop has GREATER area than outer loop\n");
    }
    progress_info("   face->nedges[%d] = %d\n", k, nk);
    flush_log();
    progress_info("   Index range of edges in this domain: %d to %d\n", first, first + nk - 1);
    if (nk < 1) continue;
    double a[2], z[2];
    // Sets the previous 2D end to that of the loop's last curve, so that the first use is checked
    // against the one it must join.
    if (!uv_curve(first + nk - 1))
      progress_info("   but face->curvelist[%d] = NULL\n", first + nk - 1);
    else if (uv_ends(first + nk - 1, a, z))
      st.prev2[0] = z[0], st.prev2[1] = z[1];
    // Does the same for the 3D end, stepping back over null edges because they have no curve to
    // take an end from. A lone vertex gives its own position.
    for (int n = first + nk - 1; n >= 0; --n) {
      const int e = f->edgeptr[n];
      if (e == 0) continue;
      if (e < 0) {
        auto* v = gco_record_by_rec_type<gco::vertex>(block, lone_vertex_id(e), GCO_VERTEX);
        if (v)
          for (int q = 0; q < 3; ++q) st.prev3[q] = v->org[q];
      } else if (auto* ed = gco_record_by_rec_type<gco::edge>(block, e, GCO_EDGE)) {
        double s3[3], z3[3];
        if (curve_ends(block, ed->curvid, s3, z3, false) == 0) {
          // For a use that runs against its edge, the end in loop direction is the curve's start.
          const bool back = f->direction && f->direction[n] == -1;
          for (int q = 0; q < 3; ++q) st.prev3[q] = back ? s3[q] : z3[q];
        }
      }
      break;
    }
    for (int i = 0; i < nk; ++i) dump_use(st, i, first + i);
  }
  if (mode == 4 && !checks.empty()) {
    const int m = (int)checks.size() / 5;
    progress_info("     %d 3D Surface Check Points :-\n", m);
    for (int i = 0; i < m; ++i)
      progress_info("INS POI: X%f Y%f Z%f\n", checks[5 * i], checks[5 * i + 1], checks[5 * i + 2]);
    progress_info("     Corresponding uv data points :-\n");
    for (int i = 0; i < m; ++i) progress_info("INS POI: X%f Y%f Z0\n", checks[5 * i + 3], checks[5 * i + 4]);
  }
  progress_info("---------------------- END ---------------------------\n");
  flush_log();
}
