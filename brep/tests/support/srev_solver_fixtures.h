#pragma once
// One face on a surface of revolution with its neighbours, as the surface solvers receive
// it: records in a surftest block (slot ids differ from gco ids), the face's edges in face
// 0's list, one constraint set per face; and closed-form residuals of points on the
// surfaces the solvers move. Test targets only.

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "support/surface_fixtures.h"

namespace solvertest {

// fix_tol of a millimetre run.
const double kFixTol = 2.5e-7;

inline double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct face_fixture {
  surftest::surface_block sb;
  std::vector<face_data> faces;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  constraint_table table;

  explicit face_fixture(int nfaces) : faces(nfaces), table(nfaces) {
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
  }
  // A vertex record at p; its index in vertices.
  int vertex(const double* p) {
    vertex_data vd;
    vd.vertex = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    vertices.push_back(vd);
    return (int)vertices.size() - 1;
  }
  // An edge of face 0 on curve (gco id) from vertex v0 to v1 between surfaces s1 and s2;
  // its index in edges.
  int edge(int curve, int v0, int v1, int s1, int s2, double iso1 = 0.0, double iso2 = 0.0) {
    const int32_t ids[2] = {vertices[v0].vertex, vertices[v1].vertex};
    edge_data ed;
    ed.edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, ids));
    ed.start = v0;
    ed.end = v1;
    ed.surf1 = s1;
    ed.surf2 = s2;
    ed.iso1 = iso1;
    ed.iso2 = iso2;
    edges.push_back(ed);
    const int ei = (int)edges.size() - 1;
    faces[0].list.push_back(ei);
    faces[0].nreal = (int)faces[0].list.size();
    return ei;
  }
  // A face constraint of face `face`; its index in the set.
  int entry(int face, int type, int nb_surf, int nb_face, int iso_type = 0, double v1 = 0.0,
            double v2 = 0.0) {
    constraint_set& set = table[face];
    const int k = add_face_constraint(&set);
    constraint_entry& e = set.constraints[k];
    e.type = type;
    e.surf_gco_id = nb_surf;
    e.face_id = nb_face;
    e.iso_type = iso_type;
    e.value1 = v1;
    e.value2 = v2;
    return k;
  }
  const double* org(int vi) {
    return static_cast<gco::vertex*>(sb.record(vertices[vi].vertex))->org;
  }
  int curve_of(int ei) { return static_cast<gco::edge*>(sb.record(edges[ei].edge))->curvid; }
  gco::srevolution* srev(int id) { return static_cast<gco::srevolution*>(sb.record(id)); }
};

// Points of curve (gco id) at n + 1 evenly spread normalised parameters.
inline std::vector<std::array<double, 3>> curve_samples(gco_block* b, int curve, int n) {
  std::vector<std::array<double, 3>> out;
  for (int i = 0; i <= n; ++i) {
    const double s = (double)i / n;
    std::array<double, 3> p{};
    if (eval_gco_curve(b, curve, 1, &s, 1, p.data()) == 0) out.push_back(p);
  }
  return out;
}

// Axial station and radius of X about the srevolution's axis line.
inline void axis_station(const gco::srevolution* s, const double* X, double* t, double* r) {
  const double* A = s->axis->sections[0].points;
  double d[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]};
  const double len = std::sqrt(dot(d, d));
  for (double& x : d) x /= len;
  const double v[3] = {X[0] - A[0], X[1] - A[1], X[2] - A[2]};
  *t = dot(v, d);
  double w[3];
  for (int i = 0; i < 3; ++i) w[i] = v[i] - *t * d[i];
  *r = std::sqrt(dot(w, w));
}

// Distance of X from an srevolution whose generator is a two-point string: the radius gap at
// X's station to the generator line, taken square to the line in the meridian plane.
inline double line_srev_residual(const gco::srevolution* s, const double* X) {
  const double* G = static_cast<const gco::string*>(s->curve->curve)->sections[0].points;
  double t0, r0, t1, r1, t, r;
  axis_station(s, G, &t0, &r0);
  axis_station(s, G + 3, &t1, &r1);
  axis_station(s, X, &t, &r);
  const double dt = t1 - t0, dr = r1 - r0, len = std::sqrt(dt * dt + dr * dr);
  return std::fabs((t - t0) * dr - (r - r0) * dt) / len;
}

// Distance of X from an srevolution whose generator is an arc in a meridian plane.
inline double arc_srev_residual(const gco::srevolution* s, const double* X) {
  const auto* c = static_cast<const gco::conic*>(s->curve->curve);
  double Z[3];
  for (int i = 0; i < 3; ++i) Z[i] = dot(c->orient[i], c->vertex);
  double tz, rz, t, r;
  axis_station(s, Z, &tz, &rz);
  axis_station(s, X, &t, &r);
  return std::fabs(std::hypot(t - tz, r - rz) - c->hmajor);
}

inline double plane_residual(const gco::plane* p, const double* X) {
  const double n[3] = {p->a, p->b, p->c};
  return std::fabs(dot(n, X) + p->d) / std::sqrt(dot(n, n));
}

// Bytes of an srevolution's angles, axis points and generator curve, to show it untouched.
inline std::string srev_bytes(const gco::srevolution* s) {
  std::string b;
  auto put = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
  put(&s->start_angle, sizeof(double));
  put(&s->end_angle, sizeof(double));
  put(s->axis->sections[0].points, 6 * sizeof(double));
  put(&s->curve->curve_type, 1);
  if (s->curve->curve_type == GCO_CONIC) {
    put(s->curve->curve, sizeof(gco::conic));
  } else if (s->curve->curve_type == GCO_STRING) {
    const auto* st = static_cast<const gco::string*>(s->curve->curve);
    for (int k = 0; k < st->nsections; ++k)
      put(st->sections[k].points, 3 * sizeof(double) * st->sections[k].npoints);
  } else if (s->curve->curve_type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(s->curve->curve);
    put(pc->points, 4 * sizeof(double) * pc->npoints);
    put(pc->origin, 3 * sizeof(double));
  }
  return b;
}

// Bytes of a tcylinder's bounds, directrix points and generator curve, to show it untouched.
inline std::string tcyl_bytes(const gco::tcylinder* t) {
  std::string b;
  auto put = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
  put(&t->low_bound, sizeof(double));
  put(&t->high_bound, sizeof(double));
  const auto* dir = static_cast<const gco::string*>(t->directrix->curve);
  put(dir->sections[0].points, 6 * sizeof(double));
  put(&t->curve->curve_type, 1);
  if (t->curve->curve_type == GCO_CONIC) {
    put(t->curve->curve, sizeof(gco::conic));
  } else if (t->curve->curve_type == GCO_STRING) {
    const auto* st = static_cast<const gco::string*>(t->curve->curve);
    for (int k = 0; k < st->nsections; ++k)
      put(st->sections[k].points, 3 * sizeof(double) * st->sections[k].npoints);
  } else if (t->curve->curve_type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(t->curve->curve);
    put(pc->points, 4 * sizeof(double) * pc->npoints);
    put(pc->origin, 3 * sizeof(double));
  }
  return b;
}

// An arc edge of face 0 about c (radius r, in the plane of the unit vectors x, y, from a0 to
// a1) between s1 and s2, its vertices at the arc's ends; its index in edges.
inline int arc_edge(face_fixture& f, const double* c, double r, const double* x, const double* y,
                    double a0, double a1, int s1, int s2, double iso1 = 0.0) {
  double p[2][3];
  for (int j = 0; j < 2; ++j) {
    const double a = j == 0 ? a0 : a1;
    for (int i = 0; i < 3; ++i) p[j][i] = c[i] + r * (std::cos(a) * x[i] + std::sin(a) * y[i]);
  }
  const int v0 = f.vertex(p[0]), v1 = f.vertex(p[1]);
  return f.edge(f.sb.add(GCO_CONIC, surftest::arc(c, r, x, y, a0, a1)), v0, v1, s1, s2, iso1);
}

// A full srevolution about A0-A1 whose generator is the line G0-G1; its gco id.
inline int line_srev(face_fixture& f, const double* A0, const double* A1, const double* G0,
                     const double* G1) {
  return surftest::add_srevolution(f.sb, 0.0, 2 * 3.14159265358979323846, A0, A1,
                                   surftest::gen(GCO_STRING, surftest::line(G0, G1)));
}

}  // namespace solvertest
