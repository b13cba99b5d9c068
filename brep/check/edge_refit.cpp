// Edge tolerance improvement: exact plane sections and refits onto surface intersections.

#include "brep/check/edge_refit.h"
#include "gco/slot_access.h"

#include <cmath>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/surface_normal.h"
#include "brep/check/topology_edit.h"
#include "brep/check/vertex_refit.h"
#include "brep/faces/massage.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_recognition.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Column 0 of orient is the conic's X axis, column 1 its Y axis and column 2 its normal.
void column(const gco::conic* c, int j, double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = c->orient[i][j];
}

// Absolute centre of a conic (its vertex is in its own axes).
void conic_centre(const gco::conic* c, double out[3]) {
  for (int i = 0; i < 3; ++i)
    out[i] = c->orient[i][0] * c->vertex[0] + c->orient[i][1] * c->vertex[1] +
             c->orient[i][2] * c->vertex[2];
}

void negate(double v[3]) {
  for (int i = 0; i < 3; ++i) v[i] = -v[i];
}

// W moved by whole turns toward the old angle when it lies more than half a turn away.
double toward(double old, double w) {
  // With an old angle of 6.2 and w of 0.1, the difference 6.1 exceeds half a turn; k becomes 1 and
  // the result is about 6.38, the same point on the conic but close to the old angle.
  if (std::fabs(old - w) <= kPi) return w;
  const double k = old - w > 0 ? std::trunc((old - w + kPi) / (2 * kPi))
                               : std::trunc((old - w - kPi) / (2 * kPi));
  return w + 2 * kPi * k;
}

// What the section needs of the two surfaces and the edge conic.
struct section_in {
  // Selects the swept circle: the direct cylinder formulas are used and the old angles are kept
  // more closely.
  bool tcyl = false;
  // C is a point on the axis, A the axis direction, R the radius at C and alpha the cone angle,
  // which is 0 for a cylinder.
  double C[3], A[3], R = 0, alpha = 0;
  double Zref[3], Yref[3];  // n and w are aligned with these
  const gco::plane* pl = nullptr;
  const gco::conic* edge_conic = nullptr;  // X0 and its normal
  double P0 = 0, Q0 = 0;                   // old angles
  // Either end point may be null; the angle at that end then falls back on the old range.
  const double* start_pt = nullptr;
  const double* end_pt = nullptr;
};

// The section conic, built into *out (a fresh record). Returns 0 with *out set, 1 when
// nothing is to change (parabola, or a plane parallel to a cylinder's axis), -1 when the
// section cannot be built.
int plane_section(const section_in& in, double tol, gco::conic** out) {
  double n[3], A[3] = {in.A[0], in.A[1], in.A[2]};
  double X0[3], Zc[3];
  column(in.edge_conic, 0, X0);
  column(in.edge_conic, 2, Zc);
  // The plane is given by two directions in it. If they are parallel there is no normal and no
  // section.
  if (vec_unit_cross(in.pl->uvec, in.pl->vvec, n, tol) != 0) return -1;
  if (vec_normalize(A) != 0) return -1;
  double alpha = in.alpha;
  // Turning n toward the reference makes the new conic run round in a matching sense.
  if (vec_dot(n, in.Zref) < 0) negate(n);
  if (vec_dot(A, in.Zref) < 0) alpha = -alpha;
  double w[3], theta;
  vec_cross(A, n, w);
  // A plane square to the axis gives no cross product to work with. The old X axis then fixes the
  // direction of w, or the plane's v direction if X0 lies along the axis, and the tilt is 0.
  if (vec_norm(w) < 5e-8) {
    if (vec_unit_cross(A, X0, w, 1e-9) != 0)
      for (int i = 0; i < 3; ++i) w[i] = in.pl->vvec[i];
    theta = 0.0;
  } else {
    vec_normalize(w);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns no
    // number, so it is clamped first.
    theta = std::acos(std::max(-1.0, std::min(1.0, vec_dot(n, A))));
  }
  if (vec_dot(w, in.Yref) < 0) negate(w);
  // A cosine off by more than 0.01 means that the axes have turned by more than about 8 degrees.
  // The old angles then no longer describe the same points and are not used as a guide below.
  bool changed = std::fabs(std::fabs(vec_dot(w, in.Yref)) - 1.0) > 0.01;
  double e1[3], e2[3], e3[3];
  // e2 lies in the plane along its tilt against the axis, and e3 comes out along w. They carry the
  // major and the minor axis of the ellipse.
  if (vec_unit_cross(w, A, e1, tol) != 0 || vec_unit_cross(w, n, e2, tol) != 0 ||
      vec_unit_cross(n, e2, e3, tol) != 0)
    return -1;
  // If w was reversed above, e1 is reversed with it, and theta takes the sign that matches.
  if (vec_dot(n, e1) < 0) theta = -theta;
  double d[3];
  vec_sub(in.pl->org, in.C, d);
  // Signed distance from C to the plane, measured along n.
  const double E = vec_dot(n, d);
  const double c = std::cos(theta), s = std::sin(theta), t = std::tan(alpha);
  double a, b, centre[3];
  if (in.tcyl) {
    // The cosine is below 0.001, so the plane runs almost along the axis and there is no closed
    // section to build.
    if (c * c < 1e-6) return 1;
    // A radius of 2 cut at a tilt of 60 degrees gives half axes of 4 and 2.
    a = in.R / std::fabs(c);
    b = in.R;
    // C + E * n is the foot of C on the plane; sliding it by E * tan(theta) along e2 brings it to
    // the point where the axis pierces the plane.
    const double off = E * std::tan(theta);
    for (int i = 0; i < 3; ++i) centre[i] = in.C[i] + E * n[i] - off * e2[i];
  } else {
    // The sign of L tells the kind of section: positive for an ellipse, near zero for a parabola,
    // negative for a hyperbola. A cone angle of 30 degrees with a tilt of 60 gives 0.25 - 0.75 / 3
    // = 0, the parabola.
    const double L = c * c - (s * t) * (s * t);
    if (std::fabs(L) < 1e-6) return 1;
    if (L < 0) return -1;
    // For a cylinder t is 0, so M is R, P is c * E * s, L is c * c and K reduces to R * R. The
    // half axes and the centre are then those of the swept circle branch.
    const double M = c * E * t + in.R;
    const double P = (M * t + c * E) * s;
    const double K = M * M - (s * E) * (s * E) + P * P / L;
    // Written so that a K that is zero, negative or not a number is turned away before the square
    // roots.
    if (!(K > 0)) return -1;
    a = std::sqrt(K / L);
    b = std::sqrt(K);
    for (int i = 0; i < 3; ++i) centre[i] = in.C[i] + E * n[i] - (P / L) * e2[i];
  }
  const bool circle = std::fabs(a - b) <= tol;
  double xdir[3] = {e2[0], e2[1], e2[2]}, ydir[3] = {e3[0], e3[1], e3[2]};
  if (in.tcyl) {
    // A circle has no major axis to follow, so its X axis is rebuilt from the old one. Angles keep
    // their zero point that way, and the old ones stay usable as a guide.
    if (circle) {
      if (vec_dot(n, Zc) < 0) negate(n);
      double e3p[3], xp[3];
      if (vec_unit_cross(n, X0, e3p, 1e-9) == 0) {
        for (int i = 0; i < 3; ++i) ydir[i] = e3p[i];
        if (vec_unit_cross(e3p, n, xp, 1e-9) == 0)
          for (int i = 0; i < 3; ++i) xdir[i] = xp[i];
      }
      changed = false;
    } else if (vec_dot(n, Zc) < 0) {
      negate(xdir);
    }
  }
  gco::conic* nc = create_conic(0);
  if (!nc) return -1;
  // build_axis_system gives the centre in the conic's own axes, as the vertex is stored, and the
  // matrix row by row.
  double m[9], local[3];
  if (build_axis_system(centre, xdir, ydir, local, m) != 0) {
    free_conic(&nc);
    return -1;
  }
  for (int i = 0; i < 3; ++i) {
    nc->vertex[i] = local[i];
    for (int j = 0; j < 3; ++j) nc->orient[i][j] = m[3 * i + j];
  }
  nc->hmajor = a;
  // A circle is stored as type 'a' with a minor half axis of 0, an ellipse as type 'e' with both.
  nc->hminor = circle ? 0.0 : b;
  nc->type = circle ? 'a' : 'e';
  nc->theta = 0.0;

  // Angles: a full turn round the old range until the vertices say better.
  const double h = (in.P0 + 2 * kPi - in.Q0) / 2;
  double start = in.tcyl ? in.P0 : in.P0 - h;
  double end = in.Q0 + h;
  nc->start_angle = start;
  nc->end_angle = end;
  double foot[3], W = 0, dist = 0;
  // With turned axes the projected angle is taken as it is; otherwise it is moved by whole turns
  // to lie near the old one.
  if (in.start_pt && project_point_to_conic(nc, in.start_pt, foot, &W, &dist) == 0)
    start = changed ? W : toward(in.P0, W);
  if (changed) end = start + 1.999 * kPi;
  double We = 0;
  if (in.end_pt && project_point_to_conic(nc, in.end_pt, foot, &We, &dist) == 0) {
    end = changed ? We : toward(in.Q0, We);
    // The end has to lie beyond the start: a start of 6.0 with an end of 0.5 gives an end of about
    // 6.78.
    if (end < start + 1e-6) end += 2 * kPi;
    // Surplus turns are taken off. The 0.001 keeps a span of exactly two turns from shrinking to
    // nothing; it becomes one full turn.
    if (in.tcyl && end - start > 2 * kPi)
      end -= 2 * kPi * std::trunc((end - start - 0.001) / (2 * kPi));
  } else if (in.tcyl) {
    end = in.Q0;
  }
  nc->start_angle = start;
  nc->end_angle = end;
  *out = nc;
  return 0;
}

// Plane and the other surface of the pair, by type.
bool split_pair(gco_block* block, int s_a, int s_b, int other_type, gco::plane** pl, int* other) {
  // The plane may be on either side of the pair. The outputs are not written when the types do not
  // match.
  if (gco_slot_type(block, s_a) == GCO_PLANE && gco_slot_type(block, s_b) == other_type) {
    *pl = gco_record_of<gco::plane>(block, s_a, GCO_PLANE);
    *other = s_b;
    return true;
  }
  if (gco_slot_type(block, s_b) == GCO_PLANE && gco_slot_type(block, s_a) == other_type) {
    *pl = gco_record_of<gco::plane>(block, s_b, GCO_PLANE);
    *other = s_a;
    return true;
  }
  return false;
}

// The results point into the vertex records themselves, so they hold the current positions and
// must not outlive those records. A missing vertex gives null.
void edge_end_points(gco_block* block, const gco::edge* e, const double** p0, const double** p1) {
  gco::vertex* v0 = gco_record_of<gco::vertex>(block, e->vertid[0], GCO_VERTEX);
  gco::vertex* v1 = gco_record_of<gco::vertex>(block, e->vertid[1], GCO_VERTEX);
  *p0 = v0 ? v0->org : nullptr;
  *p1 = v1 ? v1->org : nullptr;
}

// Replaces the slot's curve record by rec of type (the old one freed).
void install_curve(gco_block* block, int id, int type, void* rec) {
  // The caller must know that the slot has a header and a record. Record and type change together,
  // and the old type is saved first because it decides how the old record is freed.
  gco_slot* s = gco_slot_at(block, id);
  void* old = s->record;
  const int old_type = s->header->type;
  s->record = rec;
  s->header->type = (int8_t)type;
  if (old_type == GCO_CONIC) {
    auto* c = static_cast<gco::conic*>(old);
    free_conic(&c);
  } else if (old_type == GCO_PCURVE) {
    auto* p = static_cast<gco::pcurve*>(old);
    free_pcurve(&p);
  } else if (old_type == GCO_STRING) {
    auto* p = static_cast<gco::string*>(old);
    free_string(&p);
  }
}

}  // namespace

// Replaces the edge's conic by the exact section of the plane with the cone or cylinder that the
// surface of revolution amounts to. An edge curve that is no conic, or a surface of another shape,
// gives -1 with the old curve still in place.
int fit_plane_cone_edge(gco_block* block, int edge, int s_a, int s_b, double tol) {
  gco::edge* e = gco_record_of<gco::edge>(block, edge, GCO_EDGE);
  if (!e) return -1;
  gco::plane* pl = nullptr;
  int sid = -1;
  if (!split_pair(block, s_a, s_b, GCO_SREVOLUTION, &pl, &sid) || !pl) return -1;
  gco::conic* ec = gco_record_of<gco::conic>(block, e->curvid, GCO_CONIC);
  auto* sr = gco_record_of<gco::srevolution>(block, sid, GCO_SREVOLUTION);
  if (!ec || !sr || !sr->curve || sr->curve->curve_type != GCO_STRING) return -1;
  // srev_to_analytic hands over a new record that has to be freed here, whatever its type; the
  // branches copy the values they need and free it at once.
  void* ana = nullptr;
  int type = 0, sense = 0;
  if (srev_to_analytic(sr, 5e-5, &ana, &type, &sense) != 0 || !ana) return -1;
  section_in in;
  if (type == GCO_CYLINDER) {
    auto* cy = static_cast<gco::cylinder*>(ana);
    for (int i = 0; i < 3; ++i) in.C[i] = cy->point[i], in.A[i] = cy->axis[i];
    in.R = cy->radius;
    // A cylinder goes through the cone formulas as a cone of angle 0.
    in.alpha = 0.0;
    free_cylinder(&cy);
  } else if (type == GCO_CONE) {
    auto* co = static_cast<gco::cone*>(ana);
    for (int i = 0; i < 3; ++i) in.C[i] = co->point[i], in.A[i] = co->axis[i];
    in.R = co->radius;
    in.alpha = co->angle;
    free_cone(&co);
  } else {
    if (type == GCO_SPHERE) {
      auto* sp = static_cast<gco::sphere*>(ana);
      free_sphere(&sp);
    } else if (type == GCO_TORUS) {
      auto* to = static_cast<gco::torus*>(ana);
      free_torus(&to);
    }
    return -1;
  }
  in.pl = pl;
  in.edge_conic = ec;
  // The old conic supplies the reference directions, so the new one keeps its sense and, where
  // possible, its angles.
  column(ec, 2, in.Zref);
  column(ec, 1, in.Yref);
  in.P0 = ec->start_angle;
  in.Q0 = ec->end_angle;
  edge_end_points(block, e, &in.start_pt, &in.end_pt);
  gco::conic* nc = nullptr;
  const int rc = plane_section(in, tol, &nc);
  // Nothing to change counts as success, and improve_edge_tolerance then does not go on to a
  // refit.
  if (rc == 1) return 0;
  if (rc != 0) return -1;
  install_curve(block, e->curvid, GCO_CONIC, nc);
  return 0;
}

// Does the same for a circle swept along a straight line. The axis is taken from the first two
// points of the directrix, and the generating curve must be a circle.
int fit_plane_tcyl_edge(gco_block* block, int edge, int s_a, int s_b, double tol) {
  gco::edge* e = gco_record_of<gco::edge>(block, edge, GCO_EDGE);
  if (!e) return -1;
  gco::plane* pl = nullptr;
  int tid = -1;
  if (!split_pair(block, s_a, s_b, GCO_TCYLINDER, &pl, &tid) || !pl) return -1;
  auto* tc = gco_record_of<gco::tcylinder>(block, tid, GCO_TCYLINDER);
  if (!tc || !tc->curve || tc->curve->curve_type != GCO_CONIC || !tc->directrix ||
      tc->directrix->curve_type != GCO_STRING)
    return -1;
  auto* gen = static_cast<gco::conic*>(tc->curve->curve);
  auto* dir = static_cast<gco::string*>(tc->directrix->curve);
  if (!gen || gen->type != 'a' || !dir || dir->nsections < 1 || dir->sections[0].npoints < 2)
    return -1;
  // The edge curve as a conic: its own, or the arc its pcurve is.
  gco::conic* ec = gco_record_of<gco::conic>(block, e->curvid, GCO_CONIC);
  gco::conic* made_arc = nullptr;
  if (!ec) {
    gco::pcurve* pc = gco_record_of<gco::pcurve>(block, e->curvid, GCO_PCURVE);
    if (!pc || pcurve_to_arc(pc, 0.01, &made_arc) != 0 || !made_arc) return -1;
    ec = made_arc;
  }
  section_in in;
  in.tcyl = true;
  const double* d0 = dir->sections[0].points;
  const double* d1 = d0 + 3;
  double A[3], N[3];
  vec_sub(d1, d0, A);
  column(gen, 2, N);
  const bool a_ok = vec_normalize(A) == 0, n_ok = vec_normalize(N) == 0;
  // The sweep is a right circular cylinder if it runs along the circle's normal, in either sense;
  // a slanted sweep is refused.
  if (a_ok && n_ok && std::fabs(std::fabs(vec_dot(A, N)) - 1.0) > tol) {
    free_conic(&made_arc);
    return -1;
  }
  // If the first two directrix points coincide they give no direction, and the circle's normal
  // serves as the axis.
  if (!a_ok || !n_ok)
    for (int i = 0; i < 3; ++i) A[i] = N[i];
  // The swept circle sits at the directrix's first point.
  double gc[3];
  conic_centre(gen, gc);
  for (int i = 0; i < 3; ++i) in.C[i] = gc[i] + d0[i], in.A[i] = A[i];
  in.R = gen->hmajor;
  in.alpha = 0.0;
  in.pl = pl;
  in.edge_conic = ec;
  // Here the reference directions come from the generating circle and not from the edge, while the
  // old angles still come from the edge's conic.
  column(gen, 2, in.Zref);
  column(gen, 1, in.Yref);
  in.P0 = ec->start_angle;
  in.Q0 = ec->end_angle;
  edge_end_points(block, e, &in.start_pt, &in.end_pt);
  gco::conic* nc = nullptr;
  const int rc = plane_section(in, tol, &nc);
  // Freed after the section is built, because in.edge_conic may point to this arc.
  free_conic(&made_arc);
  if (rc == 1) return 0;
  if (rc != 0) return -1;
  install_curve(block, e->curvid, GCO_CONIC, nc);
  return 0;
}

// Rebuilds the edge's curve as a spline: it is copied, trimmed to the edge, given end points on
// both surfaces and then fitted to them. The slot receives the new curve as the last step, so a
// failure leaves the old one in place. The vertices are read but not moved.
int refit_edge_to_surfaces(gco_block* block, int edge, int s1, int s2, double tol) {
  gco::edge* e = gco_record_of<gco::edge>(block, edge, GCO_EDGE);
  if (!e) return -1;
  gco_slot* cs = gco_slot_at(block, e->curvid);
  if (!cs || !cs->header || !cs->record) return -1;
  gco::pcurve* pc = nullptr;
  switch (cs->header->type) {
    case GCO_CONIC:
      if (conic_to_nurbs_pcurve(static_cast<gco::conic*>(cs->record), &pc) != 0) return -1;
      break;
    case GCO_STRING:
      if (string_to_pcurve(static_cast<gco::string*>(cs->record), &pc) != 0) return -1;
      // Straight pieces cannot follow a curved intersection, so a string gets a higher degree
      // before it is fitted.
      if (pcurve_elevate_degree(pc, 2) != 0) {
        free_pcurve(&pc);
        return -1;
      }
      break;
    case GCO_PCURVE: {
      auto* src = static_cast<gco::pcurve*>(cs->record);
      // Working on a copy leaves the edge's own curve intact until the fit has succeeded.
      pc = copy_pcurve(&src);
      break;
    }
    default:
      return -1;
  }
  if (!pc) return -1;
  auto fail = [&]() {
    free_pcurve(&pc);
    return -1;
  };

  // The edge's range on the new curve: the copy stands in the slot for the question only.
  double t[2] = {0, 0};
  {
    void* old = cs->record;
    const int8_t old_type = cs->header->type;
    cs->record = pc;
    cs->header->type = GCO_PCURVE;
    const int rc = get_edge_param_range(block, edge, t);
    // The old record and type go back before the result is looked at. Otherwise a failure would
    // leave the slot with a curve that is freed on the way out.
    cs->record = old;
    cs->header->type = old_type;
    // Without a usable range the copy is used at its full length.
    if (rc == 0 && t[0] < t[1]) {
      pc->extents[0] = t[0];
      pc->extents[1] = t[1];
      pc->trim_flag = 1;
      if (trim_pcurve_to_extents(&pc) != 0) return fail();
    }
  }
  get_pcurve_extents(pc, &t[0], &t[1]);
  // The code below works directly on knots and control points, so other kinds of curve end here.
  if (!(t[1] > t[0]) || pc->kind != 'n' || !pc->knots || pc->npoints < 2) return fail();

  const double* v0 = nullptr;
  const double* v1 = nullptr;
  edge_end_points(block, e, &v0, &v1);
  if (!v0 || !v1) return fail();
  double P0[3], P1[3], n1[3], n2[3], uv1[2] = {0, 0}, uv2[2] = {0, 0};
  copy_vec3(v0, P0);
  copy_vec3(v1, P1);
  // P0 and P1 are start guesses that come back as points on both surfaces, found to a hundredth of
  // tol.
  if (point_on_two_surfaces(block, s1, s2, 0.01 * tol, P0, n1, n2, uv1, uv2, 0) != 0) return fail();
  if (point_on_two_surfaces(block, s1, s2, 0.01 * tol, P1, n1, n2, uv1, uv2, 0) != 0) return fail();

  const int p = pc->degree;
  int n = pc->npoints;
  std::vector<double> P(3 * (size_t)n), W(n), K(pc->knots, pc->knots + pcurve_knot_count(p, n));
  for (int i = 0; i < n; ++i) {
    // The origin is added to the points here, so the new curve is created with a zero origin.
    for (int k = 0; k < 3; ++k) P[3 * i + k] = pc->points[4 * i + k] + pc->origin[k];
    W[i] = pc->points[4 * i + 3];
  }
  const int rational = pc->rational > 0 ? 1 : 0;
  double foot[3], s0 = 0, s1p = 0, dist = 0;
  // Trimming needs both feet in the right order; without them the curve keeps its length and just
  // its end points are set below.
  if (project_point_to_pcurve(pc, P0, foot, &s0, &dist) == 0 &&
      project_point_to_pcurve(pc, P1, foot, &s1p, &dist) == 0 && s1p > s0) {
    const double f1 = (s1p - t[0]) / (t[1] - t[0]), f0 = (s0 - t[0]) / (t[1] - t[0]);
    // On a range from 0 to 10 a foot at 9.5 cuts off the tail, while one at 9.95 is within the
    // last hundredth and is left to the end point. A foot in the first half is not used for this
    // end.
    if (f1 > 0.5 && f1 < 0.99 &&
        cut_bspline_at_param(P.data(), &n, p, K.data(), rational, W.data(), 3, s1p, 1) != 0)
      return fail();
    if (f0 > 0.01 && f0 < 0.5 &&
        cut_bspline_at_param(P.data(), &n, p, K.data(), rational, W.data(), 3, s0, 2) != 0)
      return fail();
  }
  // The cuts change n, so the knots are brought to the matching length. P and W may stay longer,
  // as just their first n entries are read.
  K.resize(pcurve_knot_count(p, n));
  // A clamped spline passes through its first and last control points, so setting these puts the
  // ends on the surfaces.
  for (int k = 0; k < 3; ++k) {
    P[k] = P0[k];
    P[3 * (n - 1) + k] = P1[k];
  }
  int rat = 0;
  // Decided again from the weights that are left after the cuts; equal weights make the curve
  // non-rational.
  for (int i = 1; i < n; ++i)
    if (std::fabs(W[i] - W[0]) > 1e-7) rat = 1;

  // The massage writes into a record of the cut curve's own size.
  std::vector<double> xyzw(4 * (size_t)n);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) xyzw[4 * i + k] = P[3 * i + k];
    xyzw[4 * i + 3] = W[i];
  }
  const double zero[3] = {0, 0, 0};
  const double ext[2] = {K.front(), K.back()};
  gco::pcurve* fit = create_pcurve(702, p, n, xyzw.data(), K.data(), zero, 0, ext, 0, rat, 0, 0, 0);
  // The copy has done its work; from here on fit is the record to free on failure.
  free_pcurve(&pc);
  if (!fit) return -1;
  if (massage_curve_to_surface(block, s1, s2, fit, tol, n, p, K.data(), P.data(), W.data(), rat,
                               0) != 0) {
    free_pcurve(&fit);
    return -1;
  }
  install_curve(block, e->curvid, GCO_PCURVE, fit);
  return 0;
}

int move_vertex_to_surfaces(gco_block* block, int vertex, int s1, int s2, double tol) {
  gco::vertex* v = gco_record_of<gco::vertex>(block, vertex, GCO_VERTEX);
  if (!v) return -1;
  double p[3], n1[3], n2[3], uv1[2] = {0, 0}, uv2[2] = {0, 0};
  // The search runs on a copy, so the vertex keeps its place if no common point is found.
  copy_vec3(v->org, p);
  if (point_on_two_surfaces(block, s1, s2, 0.01 * tol, p, n1, n2, uv1, uv2, 0) != 0) return -1;
  copy_vec3(p, v->org);
  return 0;
}

// Tries the exact section when a plane meets a surface of revolution or a swept cylinder, and
// falls back on the spline refit. The two end vertices are adjusted afterwards, since the curve
// under them has changed.
int improve_edge_tolerance(gco_block* block, int edge, double tol) {
  gco::edge* e = gco_record_of<gco::edge>(block, edge, GCO_EDGE);
  if (!e || e->nface != 2 || e->faceid[1] == -1) return -1;
  gco::face* f1 = gco_record_of<gco::face>(block, e->faceid[0], GCO_FACE);
  gco::face* f2 = gco_record_of<gco::face>(block, e->faceid[1], GCO_FACE);
  if (!f1 || !f2) return -1;
  const int S1 = f1->surfid, S2 = f2->surfid;
  gco::plane* pl = nullptr;
  int other = -1;
  // Starts as a failure, so that a pair of surfaces without an exact section goes straight to the
  // refit.
  int rc = -1;
  if (split_pair(block, S1, S2, GCO_SREVOLUTION, &pl, &other))
    rc = fit_plane_cone_edge(block, edge, S1, S2, tol);
  else if (split_pair(block, S1, S2, GCO_TCYLINDER, &pl, &other))
    rc = fit_plane_tcyl_edge(block, edge, S1, S2, tol);
  if (rc != 0) {
    const int r = refit_edge_to_surfaces(block, edge, S1, S2, tol);
    if (r != 0) return r;
  }
  for (int k = 0; k < 2; ++k) {
    gco::vertex* v = gco_record_of<gco::vertex>(block, e->vertid[k], GCO_VERTEX);
    if (!v) continue;
    // A vertex with just two edges can move onto the two surfaces. With another number of edges,
    // or if the move fails, refit_vertex_edges takes over, as a point on these two surfaces need
    // not suit the other edges.
    if (v->ncurves != 2 || move_vertex_to_surfaces(block, e->vertid[k], S1, S2, tol) != 0)
      refit_vertex_edges(block, e->vertid[k], tol);
  }
  return 0;
}

// Works from tolerance and form values that must already be attached to the edges; an edge without
// them is passed over.
int improve_edge_tolerances(gco_block* block, int solid, double tol) {
  const int st = gco_slot_type(block, solid);
  if (st != GCO_BSOLID && st != GCO_OSOLID) return -1;
  auto* s = static_cast<gco::bsolid*>(gco_slot_at(block, solid)->record);
  const int nf = bsolid_face_count(s);
  for (int i = 0; i < nf; ++i) {
    const int fid = s->faceid[i];
    gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
    if (!f) continue;
    const int n = face_edge_use_count(f);
    for (int u = 0; u < n; ++u) {
      const int eid = f->edgeptr[u];
      if (eid <= 0) continue;
      gco::edge* e = gco_record_of<gco::edge>(block, eid, GCO_EDGE);
      // An edge between two faces turns up in both lists. It is handled from its first face: with
      // faces 7 and 9 stored in that order, the visit from 9 skips it.
      if (!e || e->faceid[0] != fid) continue;
      int idx = -1;
      double tolv[1] = {0};
      int cnt = 1;
      // cnt tells the reader how much room there is and comes back with the number of values, so
      // it is set to 1 before each query. Edges already within tol are left alone.
      if (find_attr_by_code(block, eid, CHECK_EDGE_TOL, &idx) != 0 ||
          get_attr_doubles(block, eid, idx, &cnt, tolv) != 0 || cnt < 1 || !(tolv[0] > tol))
        continue;
      int32_t code[1] = {0};
      cnt = 1;
      if (find_attr_by_code(block, eid, CHECK_EDGE_TYPE_AND_FORM, &idx) != 0 ||
          get_attr_ints(block, eid, idx, &cnt, code) != 0 || cnt < 1 || code[0] != 1)
        continue;
      // The result is ignored, so one edge that cannot be improved does not stop the rest.
      improve_edge_tolerance(block, eid, tol);
    }
  }
  return 0;
}
