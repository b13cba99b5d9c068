// Edge fixes of a changed surface of revolution: a circle edge square to the axis rebuilt as
// the surface's circle, a tilted ellipse on a cone as the exact plane section, and the axis
// fix of a meridian shared by two cylinders, refused whole when the case does not fit.
// Curves are checked by sampling them against the closed-form surfaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/fixer/constraint_model.h"
#include "brep/layer_services.h"
#include "brep/solvers/srev_edge_fixes.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/conic_constructions.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double kFixTol = 2.5e-7;

struct fix_fixture {
  testlog::captured_log log;
  surftest::surface_block sb;
  std::vector<vertex_data> vertices;
  std::vector<edge_data> edges;
  std::vector<face_data> faces;
  constraint_table table;
  fix_fixture() {
    reset_options();
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
  }
  // The srevolution of the line g0-g1 turned about a0-a1.
  int srev_line(const double* a0, const double* a1, const double* g0, const double* g1) {
    return surftest::add_srevolution(sb, 0.0, 2 * kPi, a0, a1,
                                     surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  }
  int vertex(const double* p, int ctype = 0) {
    vertex_data vd;
    vd.vertex = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    vd.ctype = ctype;
    vertices.push_back(vd);
    return static_cast<int>(vertices.size()) - 1;
  }
  int edge(int curve, int v0, int v1, int s1, int s2 = -1, double iso1 = 0.0) {
    const int32_t ids[2] = {vertices[v0].vertex, vertices[v1].vertex};
    edge_data ed;
    ed.edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, ids));
    ed.start = v0;
    ed.end = v1;
    ed.surf1 = s1;
    ed.surf2 = s2;
    ed.iso1 = iso1;
    edges.push_back(ed);
    return static_cast<int>(edges.size()) - 1;
  }
  const double* org(int v) { return static_cast<gco::vertex*>(sb.record(vertices[v].vertex))->org; }
};

// Radius of the cone 2 - z / 2 about the z axis at p, minus the point's distance from the
// axis.
double cone_gap(const double* p) { return std::hypot(p[0], p[1]) - (2.0 - 0.5 * p[2]); }

// A circle edge 1e-6 off the circle z = 1 of the unit cylinder, its normal along the axis:
// treated as a circle of the surface, its free vertices settle the height and the edge
// becomes the surface's circle through them, running the edge's way.
TEST(SrevEdgeFixes, Type12SquareCircleIsIsoU) {
  fix_fixture f;
  const double g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2}, A1[3] = {0, 0, 2};
  const int S = f.srev_line(kO, A1, g0, g1);
  const double r = 1.0 + 1e-6, z = 1.0 + 1e-6, c[3] = {0, 0, z}, a0 = 0.2, a1 = 1.4;
  const int curve = f.sb.add(GCO_CONIC, surftest::arc(c, r, kX, kY, a0, a1));
  const double p0[3] = {r * std::cos(a0), r * std::sin(a0), z};
  const double p1[3] = {r * std::cos(a1), r * std::sin(a1), z - 2e-6};
  const int v0 = f.vertex(p0), v1 = f.vertex(p1);
  const int E = f.edge(curve, v0, v1, S, -1, 0.5);
  ASSERT_EQ(fix_srev_type12_curve(&f.sb.b, S, E, &f.edges, &f.vertices, kFixTol), 0);
  // Both vertices on the cylinder at the mean height, held by the edge.
  const double zm = 1.0;
  for (const int v : {v0, v1}) {
    EXPECT_NEAR(std::hypot(f.org(v)[0], f.org(v)[1]), 1.0, 1e-12);
    EXPECT_NEAR(f.org(v)[2], zm, 1e-9);
    EXPECT_EQ(f.vertices[v].ctype, 1);
    EXPECT_EQ(f.vertices[v].fix_id1, curve);
  }
  ASSERT_EQ(f.sb.b.slots[curve].header->type, GCO_CONIC);
  for (int i = 0; i <= 8; ++i) {
    const double s = i / 8.0, ang = a0 + s * (a1 - a0);
    double p[3];
    ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &s, 1, p), 0);
    EXPECT_NEAR(p[0], std::cos(ang), 1e-9);
    EXPECT_NEAR(p[1], std::sin(ang), 1e-9);
    EXPECT_NEAR(p[2], zm, 1e-9);
  }
}

// An ellipse edge 1e-6 off the section of the cone r = 2 - z / 2 by a plane tilted 0.3 rad:
// it lies along no iso line, so its vertices go onto the cone and the edge becomes the exact
// section through the axis-projected centre and both vertices, from the start vertex to the
// end vertex, whichever way round the edge runs.
TEST(SrevEdgeFixes, Type12ConeEllipseIsExactSection) {
  for (const bool reversed : {false, true}) {
  SCOPED_TRACE(reversed ? "reversed ellipse" : "ellipse");
  fix_fixture f;
  const double g0[3] = {2, 0, 0}, g1[3] = {1, 0, 2}, A1[3] = {0, 0, 2};
  const int S = f.srev_line(kO, A1, g0, g1);
  const double po[3] = {0, 0, 1}, pu[3] = {std::cos(0.3), 0, -std::sin(0.3)};
  gco::plane* pl = create_plane(2500, std::sin(0.3), 0, std::cos(0.3),
                                -std::cos(0.3), po, pu, kY);
  gco::conic* k = nullptr;
  ASSERT_EQ(intersect_srev_line_plane(static_cast<gco::srevolution*>(f.sb.record(S)), pl, &k), 0);
  free_plane(&pl);
  ASSERT_EQ(k->type, 'e');
  if (reversed) reverse_conic(&k);
  k->hmajor += 1e-6;
  k->vertex[2] += 1e-6;
  k->start_angle = 0.5;
  k->end_angle = 2.0;
  const int curve = f.sb.add(GCO_CONIC, k);
  double p0[3], p1[3];
  const double t0 = 0.5, t1 = 2.0;
  ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &t0, 0, p0), 0);
  ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &t1, 0, p1), 0);
  const int v0 = f.vertex(p0), v1 = f.vertex(p1);
  const int E = f.edge(curve, v0, v1, S);
  ASSERT_EQ(fix_srev_type12_curve(&f.sb.b, S, E, &f.edges, &f.vertices, kFixTol), 0);
  for (const int v : {v0, v1}) {
    EXPECT_NEAR(cone_gap(f.org(v)), 0.0, 1e-9);
    EXPECT_EQ(f.vertices[v].ctype, 1);
  }
  ASSERT_EQ(f.sb.b.slots[curve].header->type, GCO_CONIC);
  double first[3], last[3];
  const double zero = 0.0, one = 1.0;
  ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &zero, 1, first), 0);
  ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &one, 1, last), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(first[i], f.org(v0)[i], 1e-9);
    EXPECT_NEAR(last[i], f.org(v1)[i], 1e-9);
  }
  // Every sample on the cone and in the plane of the two vertices and the section centre.
  const auto* n = static_cast<const gco::conic*>(f.sb.record(curve));
  const double nrm[3] = {n->orient[0][2], n->orient[1][2], n->orient[2][2]};
  for (int i = 0; i <= 16; ++i) {
    const double s = i / 16.0;
    double p[3];
    ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &s, 1, p), 0);
    EXPECT_NEAR(cone_gap(p), 0.0, 1e-9) << s;
    double off = 0.0;
    for (int j = 0; j < 3; ++j) off += (p[j] - f.org(v0)[j]) * nrm[j];
    EXPECT_NEAR(off, 0.0, 1e-9) << s;
  }
  }
}

// Two unit cylinders, about z and about x = 2 tilted by 1e-6, touching along the meridian
// x = 1, y = 0. The fix turns the second one's axis parallel to z about its midpoint, keeps
// its generator on the meridian and re-fits the shared edge onto both.
struct tangent_cylinders {
  fix_fixture f;
  int O = -1, S = -1, curve = -1, v0 = -1, v1 = -1;
  tangent_cylinders(bool other_conic, bool second_edge) {
    const double A1[3] = {0, 0, 2}, g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2};
    if (other_conic) {
      const double c[3] = {1, 0, 1};
      O = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, A1,
                                    surftest::gen(GCO_CONIC, surftest::arc(c, 0.5, kX, kZ, 0, kPi)));
    } else {
      O = f.srev_line(kO, A1, g0, g1);
    }
    const double b0[3] = {2, 0, 0}, b1[3] = {2 + 2e-6, 0, 2}, h1[3] = {1 + 2e-6, 0, 2};
    S = f.srev_line(b0, b1, g0, h1);
    const double p0[3] = {1 + 1e-6, 0, 0.2}, p1[3] = {1, 1e-6, 1.8};
    curve = f.sb.add(GCO_STRING, surftest::line(p0, p1));
    v0 = f.vertex(p0);
    v1 = f.vertex(p1);
    f.edge(curve, v0, v1, S, O, 0.0);
    face_data fd;
    fd.list = {0};
    if (second_edge) {
      const double q0[3] = {1, 0, 1.9}, q1[3] = {1, 0, 2.0};
      const int c2 = f.sb.add(GCO_STRING, surftest::line(q0, q1));
      f.edge(c2, f.vertex(q0), f.vertex(q1), O, S);
      fd.list.push_back(1);
    }
    fd.nreal = static_cast<int>(fd.list.size());
    f.faces = {fd, face_data()};
    f.table.resize(2);
    alloc_constraint_set(&f.table[0], 1);
    f.table[0].nconstraint = f.table[0].fconstraint = 1;
    f.table[0].constraints[0].type = 4;
    f.table[0].constraints[0].surf_gco_id = O;
    f.table[0].constraints[0].face_id = 1;
    f.table[0].constraints[0].iso_type = 2;
  }
};

std::vector<double> srev_numbers(gco_block* b, int S) {
  const auto* s = static_cast<const gco::srevolution*>(b->slots[S].record);
  std::vector<double> out(s->axis->sections[0].points, s->axis->sections[0].points + 6);
  const auto* g = static_cast<const gco::string*>(s->curve->curve);
  out.insert(out.end(), g->sections[0].points, g->sections[0].points + 6);
  return out;
}

TEST(SrevEdgeFixes, Type4vAxisParallelToNeighbour) {
  tangent_cylinders t(false, false);
  ASSERT_EQ(fix_srev_type4v_axis(&t.f.sb.b, 0, &t.f.table, t.S, 0, &t.f.faces, &t.f.edges,
                                 &t.f.vertices),
            0);
  const std::vector<double> n = srev_numbers(&t.f.sb.b, t.S);
  // Axis: x = 2 + 1e-6 (turned about its midpoint), along z.
  EXPECT_NEAR(n[0], 2 + 1e-6, 1e-12);
  EXPECT_NEAR(n[3], 2 + 1e-6, 1e-12);
  EXPECT_NEAR(n[1], 0.0, 1e-12);
  EXPECT_NEAR(n[4], 0.0, 1e-12);
  // Generator on the meridian x = 1: radius 1 + 1e-6 about the turned axis.
  for (int j = 0; j < 2; ++j) {
    EXPECT_NEAR(n[6 + 3 * j], 1.0, kFixTol);
    EXPECT_NEAR(n[7 + 3 * j], 0.0, 1e-12);
  }
  // The shared edge and its vertices on both cylinders.
  for (int i = 0; i <= 4; ++i) {
    const double s = i / 4.0;
    double p[3];
    ASSERT_EQ(eval_gco_curve(&t.f.sb.b, t.curve, 1, &s, 1, p), 0);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, kFixTol) << s;
    EXPECT_NEAR(std::hypot(p[0] - n[0], p[1]), 1.0 + 1e-6, kFixTol) << s;
  }
  for (const int v : {t.v0, t.v1}) {
    EXPECT_NEAR(std::hypot(t.f.org(v)[0], t.f.org(v)[1]), 1.0, kFixTol);
    EXPECT_NEAR(std::hypot(t.f.org(v)[0] - n[0], t.f.org(v)[1]), 1.0 + 1e-6, kFixTol);
  }
}

// Refused before anything is stored: two edges of the face run to the neighbour, or the
// neighbour's generator is of another kind (found after the axis was worked out). The
// surface stays bit for bit as it was and the edge is untouched.
TEST(SrevEdgeFixes, Type4vAxisRefusedLeavesSurface) {
  struct refusal {
    const char* what;
    bool other_conic, second_edge;
    const char* line;
  };
  const refusal cases[] = {
      {"two edges to the neighbour", false, true, "Error in srev4v multiple edge identification\n"},
      {"generators of two kinds", true, false, nullptr},
  };
  for (const refusal& rc : cases) {
    SCOPED_TRACE(rc.what);
    tangent_cylinders t(rc.other_conic, rc.second_edge);
    progress_log.debug = 1;
    fix_debug = 1;
    const std::vector<double> before = srev_numbers(&t.f.sb.b, t.S);
    const double p0[3] = {t.f.org(t.v0)[0], t.f.org(t.v0)[1], t.f.org(t.v0)[2]};
    const int result = fix_srev_type4v_axis(&t.f.sb.b, 0, &t.f.table, t.S, 0, &t.f.faces,
                                            &t.f.edges, &t.f.vertices);
    fix_debug = 0;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(srev_numbers(&t.f.sb.b, t.S), before);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.f.org(t.v0)[i], p0[i]);
    EXPECT_EQ(t.f.vertices[t.v0].ctype, 0);
    if (rc.line != nullptr) {
      EXPECT_NE(t.f.log.text().find(rc.line), std::string::npos);
    }
    // The turned axis was worked out before the refusal.
    EXPECT_NE(t.f.log.text().find("srev type4v original axis \n"), std::string::npos);
  }
}

// A cylinder face (line generator, radius 1 + 1e-6 at its foot) below a spherical cap (the
// unit arc about (0, 0, 1)) meeting it in the circle z = 1, each face holding a type-10 item
// to the other: both become type 4 and the type-4 solver puts the circle edge onto both.
// Without the item back, or with one item too many, nothing changes.
TEST(SrevEdgeFixes, Type10PairBecomesType4) {
  enum pair_case { mutual, no_item_back, two_items };
  for (const pair_case pc : {mutual, no_item_back, two_items}) {
    SCOPED_TRACE(pc);
    fix_fixture f;
    const double A1[3] = {0, 0, 1}, g0[3] = {1 + 1e-6, 0, 0}, g1[3] = {1, 0, 1};
    const int S = f.srev_line(kO, A1, g0, g1);
    const double cc[3] = {0, 0, 1};
    const int O = surftest::add_srevolution(
        f.sb, 0.0, 2 * kPi, kO, A1, surftest::gen(GCO_CONIC, surftest::arc(cc, 1.0, kX, kZ, 0, kPi / 2)));
    const double c[3] = {0, 0, 1 + 1e-6};
    const int curve = f.sb.add(GCO_CONIC, surftest::arc(c, 1 + 1e-6, kX, kY, 0.4, 2.4));
    const double p0[3] = {(1 + 1e-6) * std::cos(0.4), (1 + 1e-6) * std::sin(0.4), 1 + 1e-6};
    const double p1[3] = {(1 + 1e-6) * std::cos(2.4), (1 + 1e-6) * std::sin(2.4), 1 + 1e-6};
    const int v0 = f.vertex(p0), v1 = f.vertex(p1);
    f.edge(curve, v0, v1, S, O, 1.0);
    face_data fd;
    fd.list = {0};
    fd.nreal = 1;
    f.faces = {fd, face_data()};
    f.table.resize(2);
    for (int k = 0; k < 2; ++k) {
      alloc_constraint_set(&f.table[k], 1);
      f.table[k].nconstraint = f.table[k].fconstraint = 1;
      constraint_entry& ce = f.table[k].constraints[0];
      ce.type = 10;
      ce.surf_gco_id = k == 0 ? O : S;
      ce.face_id = k == 0 ? 1 : (pc == no_item_back ? 5 : 0);
      ce.iso_type = 1;
      ce.value1 = k == 0 ? 1.0 : 0.0;
      ce.value2 = k == 0 ? 0.0 : 1.0;
    }
    const int items[2] = {0, 0};
    const int result = convert_srev_type10_to_type4(&f.sb.b, 0, &f.table, S, pc == two_items ? 2 : 1,
                                                    items, &f.faces, &f.edges, &f.vertices);
    if (pc != mutual) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(f.table[0].constraints[0].type, 10);
      EXPECT_EQ(f.table[1].constraints[0].type, 10);
      EXPECT_EQ(static_cast<gco::conic*>(f.sb.record(curve))->hmajor, 1 + 1e-6);
      continue;
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ(f.table[0].constraints[0].type, 4);
    EXPECT_EQ(f.table[1].constraints[0].type, 4);
    for (int i = 0; i <= 8; ++i) {
      const double s = i / 8.0;
      double p[3];
      ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &s, 1, p), 0);
      const double q[3] = {p[0], p[1], p[2] - 1.0};
      EXPECT_NEAR(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]), 1.0, kFixTol) << s;
      EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, kFixTol) << s;
    }
  }
}

// Pcurve edges 1e-6 off the unit cylinder: one on the meridian at angle 0.7 (form 3 on the
// surface) becomes the surface's meridian through its start vertex (a string here), one
// along no iso line (form 0: the exact rational arc of a tilted section of the cylinder of
// radius 1 + 1e-6) is mapped through the surface's parameter space; both end at their
// vertices, which lie on the cylinder, and every sample lies on it.
TEST(SrevEdgeFixes, Type12PcurveEdges) {
  for (const int form : {3, 0}) {
    SCOPED_TRACE(form);
    fix_fixture f;
    const double g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2}, A1[3] = {0, 0, 2};
    const int S = f.srev_line(kO, A1, g0, g1);
    const double r = 1 + 1e-6, a = 0.7;
    int curve;
    double p0[3], p1[3];
    if (form == 3) {
      const double q0[3] = {r * std::cos(a), r * std::sin(a), 0.3};
      const double q1[3] = {r * std::cos(a), r * std::sin(a), 1.7};
      std::copy(q0, q0 + 3, p0);
      std::copy(q1, q1 + 3, p1);
      curve = f.sb.add(GCO_PCURVE, surftest::nurbs(1, {q0[0], q0[1], q0[2], 1, q1[0], q1[1], q1[2], 1},
                                                   {0, 1}, 0));
    } else {
      const double gr[3] = {r, 0, 0}, gr1[3] = {r, 0, 2};
      const int wide = f.srev_line(kO, A1, gr, gr1);
      const double po[3] = {0, 0, 1}, pu[3] = {std::cos(0.3), 0, -std::sin(0.3)};
      gco::plane* pl = create_plane(2500, std::sin(0.3), 0, std::cos(0.3), -std::cos(0.3), po, pu, kY);
      gco::conic* k = nullptr;
      ASSERT_EQ(intersect_srev_line_plane(static_cast<gco::srevolution*>(f.sb.record(wide)), pl, &k), 0);
      free_plane(&pl);
      k->start_angle = 0.4;
      k->end_angle = 2.2;
      gco::pcurve* pc = nullptr;
      ASSERT_EQ(conic_to_rational_cubic(k, &pc), 0);
      const double t0 = 0.4, t1 = 2.2;
      eval_conic_points(k, 1, &t0, 0, p0);
      eval_conic_points(k, 1, &t1, 0, p1);
      free_conic(&k);
      curve = f.sb.add(GCO_PCURVE, pc);
    }
    const int v0 = f.vertex(p0), v1 = f.vertex(p1);
    const int E = f.edge(curve, v0, v1, S, -1, a);
    f.edges[E].form1 = form;
    install_layer_services();
    ASSERT_EQ(fix_srev_type12_curve(&f.sb.b, S, E, &f.edges, &f.vertices, kFixTol), 0)
        << f.log.text();
    EXPECT_EQ(f.sb.b.slots[curve].header->type, form == 3 ? GCO_STRING : GCO_PCURVE);
    for (const int v : {v0, v1}) EXPECT_NEAR(std::hypot(f.org(v)[0], f.org(v)[1]), 1.0, 1e-9);
    for (int i = 0; i <= 16; ++i) {
      const double s = i / 16.0;
      double p[3];
      ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &s, 1, p), 0);
      EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, kFixTol) << s;
      if (form == 3) {
        EXPECT_NEAR(std::atan2(p[1], p[0]), std::atan2(f.org(v0)[1], f.org(v0)[0]), 1e-12);
      }
      if (i == 0 || i == 16) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(p[j], f.org(i == 0 ? v0 : v1)[j], 1e-9);
      }
    }
  }
}

}  // namespace
