/*
 * Puts an edge's curve back on the surfaces that meet along it: as an exact ellipse or circle, as
 * a surface iso-line, or by massaging its control points. fix_edge_type2 picks the route from the
 * two forms and the surface types; its general fallback, fix_edge_by_intersection, makes the curve
 * a pcurve and fits it to both surfaces. Where a plane cuts a cylinder or cone, plane_section
 * computes the section, and set_section_conic and set_section_angles write it into the conic.
 * refit_edge_curve_to_surface works against surf1 alone and tries the iso-line first. New curves
 * go into the slot the edge already names, so its curve id stays valid.
 */
#include "brep/fixer/edge_intersection.h"

#include <cmath>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/massage.h"
#include "brep/faces/point_refinement.h"
#include "brep/fixer/edge_fix.h"
#include "brep/fixer/psurf_edge_fix.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/curve_utils.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_recognition.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

bool boundary_form(int f) { return f >= 1 && f <= 4; }

gco::edge* edge_record(gco_block* block, const edge_data& e) {
  return gco_record_of<gco::edge>(block, e.edge, GCO_EDGE);
}

// The vertex record of a vertex_data index, or null.
gco::vertex* table_vertex(gco_block* block, const std::vector<vertex_data>& vertices, int index) {
  // An index outside the table gives null, so edge_ends fails before a caller reads any
  // coordinates.
  if (index < 0 || index >= static_cast<int>(vertices.size())) return nullptr;
  return gco_record_of<gco::vertex>(block, vertices[index].vertex, GCO_VERTEX);
}

bool edge_ends(gco_block* block, const edge_data& e, const std::vector<vertex_data>& vertices,
               gco::vertex** v0, gco::vertex** v1) {
  *v0 = table_vertex(block, vertices, e.start);
  *v1 = table_vertex(block, vertices, e.end);
  return *v0 && *v1;
}

// Puts a new record of `type` into the slot, freeing the old one; the gco id stays.
void replace_record(gco_block* block, int id, int type, void* record) {
  // The header is written after this free, so the free has to leave it in place. The new record
  // must already be complete and must not share storage with the old one.
  free_gco_data(block->slots, id);
  block->slots[id].record = record;
  // The type has to change together with the record, since the callers cast the record by the
  // slot's type.
  block->slots[id].header->type = static_cast<int8_t>(type);
}

// The curve of the slot as a NURBS pcurve in that slot (conics and strings converted).
gco::pcurve* curve_as_pcurve(gco_block* block, int curve) {
  const int type = gco_slot_type(block, curve);
  gco::pcurve* pc = nullptr;
  if (type == GCO_PCURVE) return static_cast<gco::pcurve*>(block->slots[curve].record);
  if (type == GCO_CONIC) {
    if (conic_to_nurbs_pcurve(static_cast<gco::conic*>(block->slots[curve].record), &pc) != 0 ||
        !pc)
      return nullptr;
  } else if (type == GCO_STRING) {
    if (string_to_pcurve(static_cast<gco::string*>(block->slots[curve].record), &pc) != 0 || !pc)
      return nullptr;
  } else {
    return nullptr;
  }
  // The old curve is dropped only once the conversion has succeeded; every failure above leaves
  // the slot as it was.
  replace_record(block, curve, GCO_PCURVE, pc);
  return pc;
}

// Absolute control points, weights and the rational test of a pcurve.
struct control_data {
  std::vector<double> points, weights, knots;
  int rational = 0;
};

control_data take_control(const gco::pcurve* pc) {
  control_data d;
  const int n = pc->npoints;
  d.points.resize(3 * static_cast<size_t>(n));
  d.weights.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The pcurve stores four numbers per control point (x, y, z, weight) relative to its origin.
    // The copy has three per point with the origin added, so vertex coordinates can be written
    // into it directly.
    for (int c = 0; c < 3; ++c) d.points[3 * i + c] = pc->points[4 * i + c] + pc->origin[c];
    d.weights[i] = pc->points[4 * i + 3];
    // Equal weights count as non-rational whatever their value: 2, 2, 2 leaves rational at 0,
    // while 1, 0.7, 1 sets it.
    if (std::fabs(d.weights[i] - d.weights[0]) > 1e-7) d.rational = 1;
  }
  const int nk = pcurve_knot_count(pc->degree, n);
  if (pc->knots && nk > 0) d.knots.assign(pc->knots, pc->knots + nk);
  return d;
}

int massage_control(gco_block* block, int s1, int s2, gco::pcurve* pc, double tol,
                    const control_data& d) {
  // take_control leaves the knots empty when the pcurve has none, and the fit can't run without
  // them.
  if (d.knots.empty()) return -1;
  const int status = massage_curve_to_surface(block, s1, s2, pc, tol, pc->npoints, pc->degree,
                                              d.knots.data(), d.points.data(), d.weights.data(),
                                              d.rational, 0);
  // Freed whatever the status, so nothing cached from before the massage outlasts it.
  free_pcurve_data(&pc->cache);
  return status;
}

// A turn of 2 pi n that brings w within half a turn of the old angle a.
double shift_towards(double w, double a) {
  const double d = a - w;
  // Adding half a turn before truncating rounds to the nearest whole turn, on both sides of zero.
  // With w = 0.1 and a = 6.2, d is 6.1, (6.1 + 3.14) / 6.28 is 1.47, n is 1 and the result is
  // 6.38, only 0.18 from a.
  const double n = std::trunc(d > 0.0 ? (d + kPi) / kTwoPi : (d - kPi) / kTwoPi);
  return w + kTwoPi * n;
}

// The angles of a recalculated conic from its old ones and the edge's vertices; tcyl selects
// the tabulated cylinder's fallbacks. Returns 0.
int set_section_angles(gco::conic* c, double s0, double e0, bool changed, const double* p0,
                       const double* p1, bool tcyl) {
  const double mid = 0.5 * (s0 + e0);
  // The projections below are handed this same conic, so it first gets a full turn centred on the
  // old arc: 0.2 to 1.0 becomes about -2.54 to 3.74. Without tcyl, an end whose projection fails
  // keeps a value from this widening.
  c->start_angle = mid - kPi;
  c->end_angle = mid + kPi;
  double foot[3], w = 0.0, dist = 0.0;
  if (project_point_to_conic(c, p0, foot, &w, &dist) == 0) {
    // With unchanged axes the old angle still means the same place, so the projected one is kept
    // on the same turn. Once the axes have turned, the old angle says nothing and w is taken as it
    // is.
    c->start_angle = (!changed && std::fabs(s0 - w) > kPi) ? shift_towards(w, s0) : w;
  } else if (tcyl) {
    c->start_angle = s0;
  }
  // Opens the range for the second projection from the new start, just short of a full turn so
  // that the end does not coincide with the start.
  if (changed) c->end_angle = c->start_angle + 1.999 * kPi;
  if (project_point_to_conic(c, p1, foot, &w, &dist) == 0) {
    c->end_angle = (!changed && std::fabs(e0 - w) > kPi) ? shift_towards(w, e0) : w;
    // The end must lie after the start. For a closed edge both vertices project to the same angle,
    // and this step turns the empty arc into a full turn.
    if (c->end_angle < c->start_angle + 1e-6) c->end_angle += kTwoPi;
  } else {
    if (!tcyl) return 0;
    c->end_angle = e0;
  }
  if (tcyl) {
    // Takes off surplus whole turns. The 0.001 protects a full ellipse: a sweep of 6.283 gives
    // 0.9998, truncated to 0, and stays, while a sweep of 7 gives n = 1 and shrinks to about
    // 0.717.
    const double n = std::trunc((c->end_angle - c->start_angle - 0.001) / kTwoPi);
    c->end_angle -= kTwoPi * n;
  }
  return 0;
}

bool unit(double* v) { return vec_normalize(v) == 0; }
void neg(double* v) {
  for (int i = 0; i < 3; ++i) v[i] = -v[i];
}

// The section of plane P with the surface of axis point A, unit axis l, radius r at A and
// half-angle alpha (0 a cylinder), as the centre Z, the frame C, D and half-axes a, b.
struct section_frame {
  double h[3], q[3], C[3], D[3], Z[3];
  double a = 0.0, b = 0.0;
  int status = 0;  // 0 made, 1 left as it is (parabola-like), -1 failed
};

section_frame plane_section(const gco::plane* P, const double* A, const double* l, double r,
                            double alpha, const double* X0, const double* Y0,
                            const double* orient_normal, bool orient_by_axis, bool* changed) {
  section_frame s;
  vec_cross(P->uvec, P->vvec, s.h);
  if (!unit(s.h)) {
    s.status = -1;
    return s;
  }
  // C x D equals h, so the side to which h points decides the sense in which angles on the section
  // grow.
  if (vec_dot(s.h, orient_normal) < 0.0) neg(s.h);
  if (!orient_by_axis && vec_dot(l, orient_normal) < 0.0) alpha = -alpha;
  double theta = 0.0;
  vec_cross(l, s.h, s.q);
  if (vec_norm(s.q) < 5e-8) {
    // The plane is square to the axis, so l x h has no usable direction and the section is a
    // circle. Building q from the old x axis makes C follow that axis, which keeps the old angles
    // comparable. theta stays 0.
    vec_cross(l, X0, s.q);
    if (!unit(s.q))
      for (int i = 0; i < 3; ++i) s.q[i] = P->vvec[i];
  } else {
    unit(s.q);
    double hl = vec_dot(s.h, l);
    // Rounding can push the product of two unit vectors just past 1, where acos would give NaN.
    hl = hl > 1.0 ? 1.0 : (hl < -1.0 ? -1.0 : hl);
    theta = std::acos(hl);
  }
  const double B = vec_dot(s.q, Y0);
  // q becomes the D axis, so it is turned to the side of the old y axis. This must come before m,
  // C and D, which are all derived from it. The 0.01 below means that axes within about 8 degrees
  // of the old ones count as unchanged.
  if (B < 0.0) neg(s.q);
  *changed = std::fabs(std::fabs(B) - 1.0) > 0.01;
  double m[3];
  vec_cross(s.q, l, m);
  vec_cross(s.q, s.h, s.C);
  if (!unit(m) || !unit(s.C)) {
    s.status = -1;
    return s;
  }
  vec_cross(s.h, s.C, s.D);
  if (!unit(s.D)) {
    s.status = -1;
    return s;
  }
  // acos gives only 0 to pi. The sign makes h = cos(theta) l + sin(theta) m hold, which the
  // formulas below rely on.
  if (vec_dot(s.h, m) < 0.0) theta = -theta;
  double d[3];
  vec_sub(P->org, A, d);
  // Signed distance of the plane from A along h. A point of the section is A + E h + t C + y D.
  const double E = vec_dot(s.h, d);
  const double k = std::tan(alpha), c = std::cos(theta), sn = std::sin(theta);
  // Setting the distance from the axis equal to the radius at that height gives M t^2 + 2 K1 t +
  // y^2 = N1^2 - (sn E)^2. The sign of M tells the kind of section: positive an ellipse, near zero
  // a parabola (or a plane parallel to a cylinder's axis), negative a hyperbola.
  const double M = c * c - sn * sn * k * k;
  if (std::fabs(M) < 1e-6) {
    s.status = 1;
    return s;
  }
  if (M < 0.0) {
    s.status = -1;
    return s;
  }
  // N1 is the surface's radius at the height t = 0. Completing the square in t moves the centre to
  // K2 along C and leaves N2 as the square of the half-axis along D.
  const double N1 = c * E * k + r;
  const double K1 = (N1 * k + c * E) * sn;
  const double N2 = N1 * N1 - sn * sn * E * E + K1 * K1 / M;
  const double K2 = -K1 / M;
  // No ellipse of positive size is left, for instance when the plane goes through a cone's apex.
  if (N2 <= 0.0) {
    s.status = -1;
    return s;
  }
  // M is at most 1, so a is never smaller than b and can serve as the major half-axis. A cylinder
  // of radius 2 with the plane's normal 60 degrees off the axis has M = 0.25 and N2 = 4, so a = 4
  // and b = 2.
  s.a = std::sqrt(N2 / M);
  s.b = std::sqrt(N2);
  for (int i = 0; i < 3; ++i) s.Z[i] = A[i] + E * s.h[i] + K2 * s.C[i];
  return s;
}

// Gives c the frame (x, y) about Z, the half-axes and its kind.
int set_section_conic(gco::conic* c, const double* Z, double* x, double* y, double a, double b,
                      double tol) {
  double local[3], m[9];
  if (build_axis_system(Z, x, y, local, m) != 0) return -1;
  for (int i = 0; i < 3; ++i) {
    c->vertex[i] = local[i];
    for (int j = 0; j < 3; ++j) c->orient[i][j] = m[3 * i + j];
  }
  c->hmajor = a;
  // Half-axes that differ by no more than tol make a circular arc of radius a, and b is dropped.
  if (std::fabs(a - b) > tol) {
    c->type = 'e';
    c->hminor = b;
  } else {
    c->type = 'a';
    c->hminor = 0.0;
  }
  c->theta = 0.0;
  return 0;
}

void conic_axes(const gco::conic* c, double* centre, double* X, double* Y, double* N) {
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], centre, X, Y, N);
}

}  // namespace

int fix_edge_type2(gco_block* block, double tol, edge_data edge,
                   const std::vector<vertex_data>& vertices) {
  if (fix_debug)
    progress_debug("fix_edge_type2 edge gco_id %d surfs %d %d forms %d, %d\n", edge.edge,
                   edge.surf1, edge.surf2, edge.form1, edge.form2);
  const bool b1 = boundary_form(edge.form1), b2 = boundary_form(edge.form2);
  if (b1 && b2) {
    // A failure here goes on to the general massage at the end of the function.
    if (fix_edge_two_psurf_boundaries(block, tol, edge, vertices) == 0) return 0;
  } else if (b1 || b2) {
    if (fix_edge_one_psurf_boundary(block, tol, edge, vertices) == 0) return 0;
    return fix_edge_by_intersection(block, tol, edge, vertices);
  } else {
    const int t1 = gco_slot_type(block, edge.surf1), t2 = gco_slot_type(block, edge.surf2);
    const bool plane = t1 == GCO_PLANE || t2 == GCO_PLANE;
    const bool srev = t1 == GCO_SREVOLUTION || t2 == GCO_SREVOLUTION;
    const bool tcyl = t1 == GCO_TCYLINDER || t2 == GCO_TCYLINDER;
    // The exact section is tried before the massage because it keeps the edge a conic. A 0 from
    // either call also covers the parabola-like case, where the curve is left untouched.
    if (plane && srev && plane_srev_edge_conic(block, tol, edge, vertices) == 0) return 0;
    if (plane && tcyl && plane_tcyl_edge_conic(block, tol, edge, vertices) == 0) return 0;
  }
  // A failure on this path is traced and 0 is returned; only an edge with a single boundary form
  // passes its status to the caller.
  if (fix_edge_by_intersection(block, tol, edge, vertices) != 0 && fix_debug)
    progress_debug("Error in type2 intersection calculation for edge %d\n", edge.edge);
  return 0;
}

int fix_edge_one_psurf_boundary(gco_block* block, double tol, edge_data edge,
                                const std::vector<vertex_data>& vertices) {
  const bool first = boundary_form(edge.form1);
  const int B = first ? edge.surf1 : edge.surf2, f = first ? edge.form1 : edge.form2;
  const int O = first ? edge.surf2 : edge.surf1;
  int flags = 0;
  // Once the flags could be read, the side is used only if they equal 3. When reading them fails,
  // the repair goes on without this test.
  if (edge_range_end_flags(block, B, f, edge, &flags) == 0 && flags != 3) return -1;
  const int tb = gco_slot_type(block, B);
  // A plane has its own method for each kind of boundary surface; against any other surface only a
  // psurface side can be fitted. A -1 sends fix_edge_type2 to the intersection.
  if (gco_slot_type(block, O) == GCO_PLANE) {
    if (tb == GCO_PSURFACE) return project_psurf_edge_to_plane(block, edge, vertices, O, B, f);
    if (tb == GCO_SREVOLUTION) return fix_srev_edge_to_plane(block, edge, vertices, O, B, tol);
    if (tb == GCO_TCYLINDER) return fix_tcyl_edge_to_plane(block, edge, vertices, O, B, f, tol);
    return -1;
  }
  if (tb != GCO_PSURFACE) return -1;
  return fit_psurf_edge_to_surface(block, tol, B, f, O, edge, vertices, 0) == 0 ? 0 : -1;
}

int fix_edge_two_psurf_boundaries(gco_block* block, double tol, edge_data edge,
                                  const std::vector<vertex_data>& vertices) {
  if (!boundary_form(edge.form1) || !boundary_form(edge.form2)) return -1;
  const bool p1 = gco_slot_type(block, edge.surf1) == GCO_PSURFACE;
  const bool p2 = gco_slot_type(block, edge.surf2) == GCO_PSURFACE;
  bool second;
  if (p1 && p2) {
    // Both sides could lead, so the one of which the edge covers more is chosen, and surf1 on a
    // tie. Fractions of 0.4 and 0.9 pick surf2. The projections run at a hundredth of tol.
    const double f1 = edge_side_fraction(block, edge.surf1, edge.form1, edge, 0.01 * tol);
    const double f2 = edge_side_fraction(block, edge.surf2, edge.form2, edge, 0.01 * tol);
    second = f2 > f1;
  } else if (p2) {
    second = true;
  } else if (p1) {
    second = false;
  } else {
    return -1;
  }
  if (second)
    return fit_psurf_edge_to_surface(block, tol, edge.surf2, edge.form2, edge.surf1, edge,
                                     vertices, 0);
  return fit_psurf_edge_to_surface(block, tol, edge.surf1, edge.form1, edge.surf2, edge,
                                   vertices, 0);
}

int fix_edge_by_intersection(gco_block* block, double tol, edge_data edge,
                             const std::vector<vertex_data>& vertices) {
  gco::edge* e = edge_record(block, edge);
  gco::vertex *v0, *v1;
  if (!e || !edge_ends(block, edge, vertices, &v0, &v1)) return -1;
  const int curve = e->curvid;
  const int t1 = gco_slot_type(block, edge.surf1), t2 = gco_slot_type(block, edge.surf2);
  if (gco_slot_type(block, curve) == GCO_CONIC && (t1 == GCO_PLANE || t2 == GCO_PLANE)) {
    // The test works through the order of the type codes: the tcylinder or srevolution is seen
    // here only if its code is below GCO_PLANE.
    const int low = t1 < t2 ? t1 : t2;
    if (low == GCO_TCYLINDER && plane_tcyl_edge_conic(block, tol, edge, vertices) == 0) return 0;
    if (low == GCO_SREVOLUTION && plane_srev_edge_conic(block, tol, edge, vertices) == 0)
      return 0;
  }
  gco::pcurve* pc = curve_as_pcurve(block, curve);
  if (!pc) return -1;
  int status = -1;
  // If the edge's parameter range can be used at once, a single round does it all. Otherwise the
  // first round massages the curve without moving its ends to the vertices, and the second asks
  // for the range again on the improved curve.
  for (int round = 0; round < 2; ++round) {
    bool last = false;
    double range[2], ts = 0.0, te = 0.0;
    get_pcurve_extents(pc, &ts, &te);
    // The range must run forwards and overlap the curve's extents. With extents 0 to 1, a range of
    // 1.2 to 1.5 is refused, as trimming to it would leave nothing of the curve.
    if (get_edge_param_range(block, edge.edge, range) == 0 && range[1] > range[0] &&
        range[0] < te && range[1] > ts) {
      pc->extents[0] = range[0];
      pc->extents[1] = range[1];
      pc->trim_flag = 1;
      last = true;
    }
    if (trim_pcurve_to_extents(&pc) != 0) return -1;
    // The trim takes the pointer by address and may put another pcurve in its place, so the slot
    // is updated before anything else can fail.
    block->slots[curve].record = pc;
    control_data d = take_control(pc);
    // The end control points are put on the vertices only after a trim to the edge's own range; on
    // an untrimmed curve this would drag distant ends to the vertices.
    if (last && pc->npoints >= 2) {
      const int n = pc->npoints;
      for (int c = 0; c < 3; ++c) {
        d.points[c] = v0->org[c];
        d.points[3 * (n - 1) + c] = v1->org[c];
      }
    }
    status = massage_control(block, edge.surf1, edge.surf2, pc, tol, d);
    if (last) break;
  }
  return status;
}

int plane_srev_edge_conic(gco_block* block, double tol, edge_data edge,
                          const std::vector<vertex_data>& vertices) {
  gco::edge* e = edge_record(block, edge);
  gco::vertex *v0, *v1;
  if (!e || !edge_ends(block, edge, vertices, &v0, &v1)) return -1;
  gco::conic* c = gco_record_of<gco::conic>(block, e->curvid, GCO_CONIC);
  if (!c) return -1;
  int ps = edge.surf1, ss = edge.surf2;
  // After the swap ps is the plane and ss the surface of revolution; the record lookups below
  // reject pairs without a plane.
  if (gco_slot_type(block, ps) != GCO_PLANE) std::swap(ps, ss);
  gco::plane* P = gco_record_of<gco::plane>(block, ps, GCO_PLANE);
  gco::srevolution* S = gco_record_of<gco::srevolution>(block, ss, GCO_SREVOLUTION);
  if (!P || !S || !S->curve || S->curve->curve_type != GCO_STRING) return -1;
  double centre[3], X0[3], Y0[3], N0[3];
  // The old axes are read before the conic is overwritten in place. They orient the new section
  // and decide whether the old angles can still be used.
  conic_axes(c, centre, X0, Y0, N0);
  void* rec = nullptr;
  int atype = 0, sense = 0;
  // The surface is recognised as a simple analytic one within 5e-5. The record returned belongs to
  // this function, so the branches below copy what they need and free it.
  if (srev_to_analytic(S, 5e-5, &rec, &atype, &sense) != 0 || !rec) return -1;
  double A[3], l[3], r = 0.0, alpha = 0.0;
  if (atype == GCO_CYLINDER) {
    auto* cyl = static_cast<gco::cylinder*>(rec);
    for (int i = 0; i < 3; ++i) A[i] = cyl->point[i], l[i] = cyl->axis[i];
    r = cyl->radius;
    free_cylinder(&cyl);
  } else if (atype == GCO_CONE) {
    auto* cone = static_cast<gco::cone*>(rec);
    for (int i = 0; i < 3; ++i) A[i] = cone->point[i], l[i] = cone->axis[i];
    r = cone->radius;
    alpha = cone->angle;
    free_cone(&cone);
  } else {
    if (atype == GCO_SPHERE) {
      auto* sp = static_cast<gco::sphere*>(rec);
      free_sphere(&sp);
    } else if (atype == GCO_TORUS) {
      auto* to = static_cast<gco::torus*>(rec);
      free_torus(&to);
    }
    return -1;
  }
  if (!unit(l)) return -1;
  bool changed = false;
  section_frame s = plane_section(P, A, l, r, alpha, X0, Y0, N0, false, &changed);
  // A parabola-like section can't be stored as an ellipse. The curve stays as it is and 0 tells
  // the callers to stop there.
  if (s.status == 1) return 0;
  if (s.status != 0) return -1;
  // Saved because set_section_angles overwrites both fields while it still needs the old values.
  const double s0 = c->start_angle, e0 = c->end_angle;
  if (set_section_conic(c, s.Z, s.C, s.D, s.a, s.b, tol) != 0) return -1;
  return set_section_angles(c, s0, e0, changed, v0->org, v1->org, false);
}

int plane_tcyl_edge_conic(gco_block* block, double tol, edge_data edge,
                          const std::vector<vertex_data>& vertices) {
  gco::edge* e = edge_record(block, edge);
  gco::vertex *v0, *v1;
  if (!e || !edge_ends(block, edge, vertices, &v0, &v1)) return -1;
  int ps = edge.surf1, ts = edge.surf2;
  if (gco_slot_type(block, ps) != GCO_PLANE) std::swap(ps, ts);
  gco::plane* P = gco_record_of<gco::plane>(block, ps, GCO_PLANE);
  gco::tcylinder* T = gco_record_of<gco::tcylinder>(block, ts, GCO_TCYLINDER);
  if (!P || !T || !T->curve || T->curve->curve_type != GCO_CONIC || !T->curve->curve) return -1;
  const auto* g = static_cast<const gco::conic*>(T->curve->curve);
  // Only a swept circular arc gives a circular cylinder, whose radius and axis point are then the
  // arc's own.
  if (g->type != 'a') return -1;
  double A[3], gX[3], gY[3], gN[3], l[3];
  conic_axes(g, A, gX, gY, gN);
  const double r = g->hmajor;
  bool have_l = false;
  const gco::string* dir = (T->directrix && T->directrix->curve_type == GCO_STRING)
                               ? static_cast<const gco::string*>(T->directrix->curve)
                               : nullptr;
  if (dir && dir->nsections >= 1 && dir->sections && dir->sections[0].npoints >= 2 &&
      dir->sections[0].points) {
    const int np = dir->sections[0].npoints;
    // The sweep direction runs from the first to the last point of the directrix's first section.
    // Without a usable one the arc's normal serves as the axis.
    vec_sub(dir->sections[0].points + 3 * (np - 1), dir->sections[0].points, l);
    have_l = unit(l);
  }
  double nn[3] = {gN[0], gN[1], gN[2]};
  if (have_l && unit(nn)) {
    // A sweep oblique to the arc's plane has no circular cross-section square to l, so
    // plane_section's formulas would not hold.
    if (std::fabs(std::fabs(vec_dot(l, nn)) - 1.0) > tol) return -1;
  } else {
    for (int i = 0; i < 3; ++i) l[i] = gN[i];
    if (!unit(l)) return -1;
  }
  const int curve = e->curvid;
  const int ctype = gco_slot_type(block, curve);
  gco::conic* c = nullptr;
  gco::conic* made = nullptr;
  if (ctype == GCO_CONIC) {
    c = static_cast<gco::conic*>(block->slots[curve].record);
  } else if (ctype == GCO_PCURVE) {
    // The arc is made as a separate record and enters the slot only at the very end. Each failure
    // before that frees it and leaves the pcurve in place.
    if (pcurve_to_arc(static_cast<gco::pcurve*>(block->slots[curve].record), 0.01, &made) != 0 ||
        !made)
      return -1;
    c = made;
  } else {
    return -1;
  }
  double centre[3], X0[3], Y0[3], N0[3];
  conic_axes(c, centre, X0, Y0, N0);
  bool changed = false;
  // The section is oriented by the axis here, not by the old conic's normal, so the branches below
  // have to restore the old sense.
  section_frame s = plane_section(P, A, l, r, 0.0, X0, Y0, l, true, &changed);
  if (s.status != 0) {
    if (made) free_conic(&made);
    return s.status == 1 ? 0 : -1;
  }
  if (fix_debug) {
    progress_debug("Original curve id %d\n", curve);
    dump_curve_entity(block->slots, curve);
  }
  conic_axes(c, centre, X0, Y0, N0);
  double x[3], y[3];
  if (std::fabs(s.a - s.b) < tol) {
    // On a circle any pair of perpendicular axes will do, so x is the old x axis laid into the
    // plane. The old angles keep their meaning, hence changed is cleared.
    if (vec_dot(s.h, N0) < 0.0) neg(s.h);
    vec_cross(s.h, X0, y);
    if (!unit(y)) {
      if (made) free_conic(&made);
      return -1;
    }
    vec_cross(y, s.h, x);
    unit(x);
    changed = false;
  } else {
    changed = std::fabs(std::fabs(vec_dot(s.q, Y0)) - 1.0) > 0.01;
    // Reversing C alone flips the normal C x D to the old side while D stays near the old y axis.
    if (vec_dot(s.h, N0) < 0.0) neg(s.C);
    for (int i = 0; i < 3; ++i) x[i] = s.C[i], y[i] = s.D[i];
  }
  const double s0 = c->start_angle, e0 = c->end_angle;
  if (set_section_conic(c, s.Z, x, y, s.a, s.b, tol) != 0) {
    if (made) free_conic(&made);
    return -1;
  }
  set_section_angles(c, s0, e0, changed, v0->org, v1->org, true);
  if (fix_debug) {
    progress_debug("Recalculated conic\n");
    dump_gco_conic(c);
  }
  if (made) replace_record(block, curve, GCO_CONIC, made);
  return 0;
}

int refit_edge_curve_to_surface(gco_block* block, double tol, edge_data edge,
                                const std::vector<vertex_data>& vertices) {
  // An exact iso-line is preferred; the massage below is for edges that don't follow one, or whose
  // vertices can't be brought to it.
  if (recalc_edge_iso_curve(block, tol, edge, vertices) == 0) return 0;
  gco::edge* e = edge_record(block, edge);
  gco::vertex *v0, *v1;
  if (!e || !edge_ends(block, edge, vertices, &v0, &v1)) return -1;
  const int curve = e->curvid;
  gco::pcurve* pc = curve_as_pcurve(block, curve);
  if (!pc) return -1;
  if (trim_pcurve_to_extents(&pc) != 0) return -1;
  block->slots[curve].record = pc;
  control_data d = take_control(pc);
  const int n = pc->npoints;
  if (n < 2) return -1;
  // Both ends are put on the vertices before the fit. The -1 below stands in the place of a second
  // surface, so only surf1 shapes the curve.
  for (int c = 0; c < 3; ++c) {
    d.points[c] = v0->org[c];
    d.points[3 * (n - 1) + c] = v1->org[c];
  }
  return massage_control(block, edge.surf1, -1, pc, tol, d);
}

int recalc_edge_iso_curve(gco_block* block, double tol, edge_data edge,
                          const std::vector<vertex_data>& vertices) {
  gco::edge* e = edge_record(block, edge);
  gco::vertex* v[2];
  if (!e || !edge_ends(block, edge, vertices, &v[0], &v[1])) return -1;
  const int curve = e->curvid, s1 = edge.surf1;
  double ends[6];
  gco::pcurve* trace = nullptr;
  if (create_edge_curve_uv_alt(block, s1, curve, 1, ends, &trace) != 0 || !trace) {
    if (trace) free_pcurve(&trace);
    return -1;
  }
  // A trace of two points is a straight line in the parameter plane; anything longer can't be
  // taken for an iso-line.
  if (trace->npoints != 2) {
    free_pcurve(&trace);
    return -1;
  }
  const double u0 = trace->points[0] + trace->origin[0], v0 = trace->points[1] + trace->origin[1];
  const double u1 = trace->points[4] + trace->origin[0], v1 = trace->points[5] + trace->origin[1];
  free_pcurve(&trace);
  const double du = std::fabs(u0 - u1), dv = std::fabs(v0 - v1);
  int dir;
  double uv[4];
  // One parameter must change over ten times as much as the other. With du = 0.01 and dv = 0.5 the
  // edge follows constant u, at the mean of both ends. A slanted trace, or one of no length, fails
  // both tests.
  if (dv > 10.0 * du) {
    dir = 1;
    const double U = 0.5 * (u0 + u1);
    uv[0] = U, uv[1] = v0, uv[2] = U, uv[3] = v1;
  } else if (du > 10.0 * dv) {
    dir = 2;
    const double V = 0.5 * (v0 + v1);
    uv[0] = u0, uv[1] = V, uv[2] = u1, uv[3] = V;
  } else {
    return -1;
  }
  double pts[6];
  if (eval_surface_points(block, s1, 2, uv, pts) != 0) return -1;
  for (int k = 0; k < 2; ++k) {
    double d[3];
    vec_sub(v[k]->org, pts + 3 * k, d);
    if (vec_norm(d) <= tol) continue;
    // Slide the vertex along its other edge onto the iso-line.
    if (v[k]->ncurves != 2 || !v[k]->edgelist) return -1;
    const int other = v[k]->edgelist[0] == edge.edge ? v[k]->edgelist[1] : v[k]->edgelist[0];
    gco::edge* oe = gco_record_of<gco::edge>(block, other, GCO_EDGE);
    if (!oe || other == edge.edge) return -1;
    const int otype = gco_slot_type(block, oe->curvid);
    if (otype != GCO_CONIC && otype != GCO_STRING && otype != GCO_PCURVE) return -1;
    double p[3] = {v[k]->org[0], v[k]->org[1], v[k]->org[2]}, param = 0.0;
    if (refine_point_on_surface(block->slots[oe->curvid].record, otype, block, s1, dir,
                                uv + 2 * k, p, 1e-8, &param) != 0)
      return -1;
    double q[3];
    if (eval_surface_points(block, s1, 1, uv + 2 * k, q) != 0) return -1;
    // The vertex takes the surface's point at the refined parameters, not the refined point p
    // itself, so it lies exactly where the surface is evaluated.
    for (int c = 0; c < 3; ++c) v[k]->org[c] = q[c];
  }
  int itype = 0;
  void* iso = nullptr;
  const double value = dir == 1 ? uv[0] : uv[1];
  if (get_surface_iso_curve(block, s1, dir, value, 0, &itype, &iso) != 0 || !iso) return -1;
  // The old curve is replaced only after the vertices are settled and the iso-curve exists.
  replace_record(block, curve, itype, iso);
  // Read after the loop, so the trim uses the parameters as the refinement left them.
  const double a = dir == 1 ? uv[1] : uv[0], b = dir == 1 ? uv[3] : uv[2];
  // The trim wants ascending bounds, while the edge may run downwards. From 0.9 to 0.2 the curve
  // is trimmed to 0.2 to 0.9 and then reversed, so that it still starts at the edge's start
  // vertex.
  const int status = set_curve_trim(block, curve, a < b ? a : b, a < b ? b : a);
  if (status == 0 && a > b) reverse_curve(&block->slots[curve]);
  return status;
}
