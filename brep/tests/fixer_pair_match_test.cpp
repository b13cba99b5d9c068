// The solid fixer's surface-pair matcher on small solids built in code (a rounded edge, a
// pipe bend, a box, a psurface on a plane, a vertex where five surfaces meet): the
// constraint table each face gets, the faces its group collects, the tolerance floor under
// the unit factor, and the trace lines. The work tables are written as the table services
// would leave them; faces, edges and vertices are real records whose slot ids differ from
// their gco ids, and the surfaces are exact so that the classifiers decide every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/constraint_model.h"
#include "brep/fixer/pair_match.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double kPi = 3.14159265358979323846;

struct edge_spec {
  int v0, v1;  // vertex indices
  int f0, f1;  // face indices (f1 -1: one face)
  int type;
  int form0 = 0, form1 = 0;  // iso forms on the surfaces of f0 and f1
  double iso0 = 0.0, iso1 = 0.0;
};

// A solid's records and its work tables, indices of the tables standing for gco ids.
struct fixture {
  surface_block sb;
  std::vector<int> surf;  // surface gco ids, by surface index
  std::vector<const double*> vpos;
  std::vector<int> face_surf;              // surface index per face
  std::vector<std::vector<int>> face_edges;  // edge indices per face, loop order
  std::vector<edge_spec> espec;
  std::vector<int> vgco, egco, fgco;
  std::vector<face_data> F;
  std::vector<edge_data> E;
  std::vector<vertex_data> V;
  constraint_table table;

  int add_surface(int gco_id) {
    surf.push_back(gco_id);
    return (int)surf.size() - 1;
  }
  int vertex(const double* p) {
    vpos.push_back(p);
    return (int)vpos.size() - 1;
  }
  int face(int s) {
    face_surf.push_back(s);
    face_edges.emplace_back();
    return (int)face_surf.size() - 1;
  }
  int edge(const edge_spec& e) {
    espec.push_back(e);
    return (int)espec.size() - 1;
  }

  // Makes the records and the tables; a face's loop is its edges in the order given.
  void finish() {
    const int nv = (int)vpos.size(), ne = (int)espec.size(), nf = (int)face_surf.size();
    std::vector<std::vector<int>> vedges(nv);
    for (int e = 0; e < ne; ++e) {
      vedges[espec[e].v0].push_back(e);
      if (espec[e].v1 != espec[e].v0) vedges[espec[e].v1].push_back(e);
    }
    for (int v = 0; v < nv; ++v) {
      std::vector<int32_t> zeros(vedges[v].size(), 0);
      vgco.push_back(sb.add(GCO_VERTEX, create_vertex(2300, vpos[v], 0, (int)zeros.size(),
                                                      zeros.data())));
    }
    for (int f = 0; f < nf; ++f) {
      gco::face* rec = create_face(2100, 0, surf[face_surf[f]], 1, (int)face_edges[f].size(), 1);
      rec->nedges[0] = (int)face_edges[f].size();
      fgco.push_back(sb.add(GCO_FACE, rec));
    }
    for (int e = 0; e < ne; ++e) {
      const edge_spec& s = espec[e];
      const int32_t faces[2] = {fgco[s.f0], s.f1 >= 0 ? fgco[s.f1] : -1};
      const int32_t verts[2] = {vgco[s.v0], vgco[s.v1]};
      egco.push_back(
          sb.add(GCO_EDGE, create_edge(2200, 0, s.f1 >= 0 ? 2 : 1, faces, verts)));
    }
    for (int f = 0; f < nf; ++f) {
      auto* rec = static_cast<gco::face*>(sb.record(fgco[f]));
      for (size_t i = 0; i < face_edges[f].size(); ++i) rec->edgeptr[i] = egco[face_edges[f][i]];
      F.push_back(face_data{fgco[f], (int)face_edges[f].size(), face_edges[f]});
    }
    for (int v = 0; v < nv; ++v) {
      auto* rec = static_cast<gco::vertex*>(sb.record(vgco[v]));
      for (size_t i = 0; i < vedges[v].size(); ++i) rec->edgelist[i] = egco[vedges[v][i]];
    }
    for (int e = 0; e < ne; ++e) {
      const edge_spec& s = espec[e];
      edge_data d;
      d.edge = egco[e];
      d.start = s.v0;
      d.end = s.v1;
      d.surf1 = surf[face_surf[s.f0]];
      d.surf2 = s.f1 >= 0 ? surf[face_surf[s.f1]] : -1;
      d.type = s.type;
      d.form1 = s.form0;
      d.form2 = s.f1 >= 0 ? s.form1 : 0;
      d.iso1 = s.iso0;
      d.iso2 = s.iso1;
      d.gap1 = d.gap2 = d.face_gap = 0.0;
      E.push_back(d);
    }
    // Surfaces around each vertex in the order of first meeting, as the table services
    // list them.
    for (int v = 0; v < nv; ++v) {
      vertex_data d;
      d.vertex = vgco[v];
      for (int e : vedges[v])
        for (int f : {espec[e].f0, espec[e].f1}) {
          if (f < 0) continue;
          const int s = surf[face_surf[f]];
          if (std::find(d.surfaces.begin(), d.surfaces.end(), s) == d.surfaces.end())
            d.surfaces.push_back(s);
        }
      d.nsurf = (int)d.surfaces.size();
      d.room = (int)std::max(vedges[v].size(), d.surfaces.size());
      d.gaps.assign(d.nsurf, 0.0);
      d.codes.assign(d.nsurf, 0);
      d.edges.assign(vedges[v].size(), -1);
      V.push_back(d);
    }
    create_constraint_table(&sb.b, F, &table);
  }

  // Runs the matcher for face f with a group that starts with `group` (f itself when
  // empty); returns the group.
  std::vector<int> match(int f, double tol, std::vector<int> group = {}) {
    if (group.empty()) group.push_back(f);
    // Each call starts from a set as the group walk creates it.
    const int surf_id = table[f].surf_gco_id;
    table[f] = constraint_set{};
    table[f].surf_gco_id = surf_id;
    const int nfaces = (int)F.size();
    std::vector<int> g(nfaces, -1);
    int count = (int)group.size();
    for (int i = 0; i < count; ++i) g[i] = group[i];
    EXPECT_EQ(match_face_neighbours(&sb.b, F[f].face, tol, &table[f], &E, &V, &F, nfaces, F[f],
                                    g.data(), &count),
              0);
    return std::vector<int>(g.begin(), g.begin() + count);
  }
  // Walks one group from face f as the group walk does, matching each face it collects.
  std::vector<int> walk(int f, double tol) {
    std::vector<int> group = match(f, tol);
    for (size_t j = 1; j < group.size(); ++j) group = match(group[j], tol, group);
    return group;
  }
};

// The fields of a face constraint that a case sets.
struct entry_row {
  const char* what;
  int face;   // face whose set holds the entry
  int pos;    // entry position
  int type;
  int surf;   // surface index of the neighbour
  int face_id;
  int iso_type;
  double value1, value2, value3;
};

void expect_entries(fixture& fx, const std::vector<entry_row>& rows) {
  for (const entry_row& r : rows) {
    const constraint_set& s = fx.table[r.face];
    ASSERT_LT(r.pos, s.fconstraint) << r.what;
    const constraint_entry& e = s.constraints[r.pos];
    EXPECT_EQ(e.type, r.type) << r.what;
    EXPECT_EQ(e.surf_gco_id, fx.surf[r.surf]) << r.what;
    EXPECT_EQ(e.face_id, r.face_id) << r.what;
    EXPECT_EQ(e.iso_type, r.iso_type) << r.what;
    EXPECT_NEAR(e.value1, r.value1, 1e-6) << r.what;
    EXPECT_NEAR(e.value2, r.value2, 1e-6) << r.what;
    EXPECT_NEAR(e.value3, r.value3, 1e-6) << r.what;
  }
}

void expect_counts(const constraint_set& s, int faces, int points, const char* what) {
  EXPECT_EQ(s.fconstraint, faces) << what;
  EXPECT_EQ(s.nconstraint, faces + points) << what;
  EXPECT_EQ(s.pconstraint, points) << what;
  EXPECT_EQ(s.nbefore, 0) << what;
  EXPECT_EQ(s.nafter, 0) << what;
}

// ---------------------------------------------------------------------------------------
// Rounded edge: the top plane z = 1 (two faces, split at y = 1) and the side plane x = 1
// joined by a quarter-cylinder fillet of radius 0.25 about the line x = z = 0.75 (its
// generator the top tangent line, turned from 0 to pi/2 about +y), closed at y = 0 and
// y = 2 by the front and back planes.
struct rounded_edge {
  fixture fx;
  int s_front, s_top, s_fillet, s_side, s_back;
  int f_front, f_top_a, f_fillet, f_side, f_back, f_top_b;
  int e_top_a, e_top_b, e_side;
  const double p0[3] = {0.75, 0, 1}, p1[3] = {0.75, 1, 1}, p2[3] = {0.75, 2, 1};
  const double q0[3] = {1, 0, 0.75}, q2[3] = {1, 2, 0.75};
  const double t0[3] = {0, 0, 1}, t1[3] = {0, 1, 1}, t2[3] = {0, 2, 1};
  const double b0[3] = {1, 0, 0}, b2[3] = {1, 2, 0};

  // side_form: the fillet's form on the side edge (4 on its v = vmax meridian; 0 when the
  // tables did not find it on an iso-line).
  explicit rounded_edge(int side_form = 4) {
    surface_block& sb = fx.sb;
    const double front_org[3] = {0, 0, 0}, back_org[3] = {0, 2, 0}, top_org[3] = {0, 0, 1};
    const double side_org[3] = {1, 0, 0}, A[3] = {0.75, 0, 0.75}, B[3] = {0.75, 2, 0.75};
    s_front = fx.add_surface(surftest::add_plane(sb, front_org, kX, kZ));
    s_top = fx.add_surface(surftest::add_plane(sb, top_org, kX, kY));
    s_fillet = fx.add_surface(surftest::add_srevolution(
        sb, 0, kPi / 2, A, B, surftest::gen(GCO_STRING, surftest::line(p0, p2))));
    s_side = fx.add_surface(surftest::add_plane(sb, side_org, kY, kZ));
    s_back = fx.add_surface(surftest::add_plane(sb, back_org, kZ, kX));
    f_front = fx.face(s_front);
    f_top_a = fx.face(s_top);
    f_fillet = fx.face(s_fillet);
    f_side = fx.face(s_side);
    f_back = fx.face(s_back);
    f_top_b = fx.face(s_top);
    const int V0 = fx.vertex(p0), V1 = fx.vertex(p1), V2 = fx.vertex(p2), W0 = fx.vertex(q0),
              W2 = fx.vertex(q2), T0 = fx.vertex(t0), T1 = fx.vertex(t1), T2 = fx.vertex(t2),
              B0 = fx.vertex(b0), B2 = fx.vertex(b2);
    // Fillet edges: the two top tangent lines (form 3, v = 0) and the side one (v = pi/2);
    // the arcs at y = 0 and y = 2 run along u = umin and u = umax.
    e_top_a = fx.edge({V0, V1, f_top_a, f_fillet, 0, 0, 3, 0.0, 0.0});
    e_top_b = fx.edge({V1, V2, f_top_b, f_fillet, 0, 0, 3, 0.0, 0.0});
    e_side = fx.edge({W0, W2, f_fillet, f_side, 0, side_form, 0, kPi / 2, 0.0});
    const int a_front = fx.edge({V0, W0, f_fillet, f_front, 2, 1, 0, 0.0, 0.0});
    const int a_back = fx.edge({V2, W2, f_fillet, f_back, 2, 2, 0, 1.0, 0.0});
    const int top_front = fx.edge({T0, V0, f_top_a, f_front, 2});
    const int top_back = fx.edge({T2, V2, f_top_b, f_back, 2});
    const int top_mid = fx.edge({T1, V1, f_top_a, f_top_b, 0});  // both faces on the top plane
    const int top_out_a = fx.edge({T0, T1, f_top_a, -1, 5});
    const int top_out_b = fx.edge({T1, T2, f_top_b, -1, 5});
    const int side_front = fx.edge({W0, B0, f_side, f_front, 2});
    const int side_back = fx.edge({W2, B2, f_side, f_back, 2});
    const int side_out = fx.edge({B0, B2, f_side, -1, 5});
    // The fillet meets the later top face first.
    fx.face_edges[f_fillet] = {e_top_b, e_top_a, a_front, e_side, a_back};
    fx.face_edges[f_top_a] = {top_out_a, top_front, e_top_a, top_mid};
    fx.face_edges[f_top_b] = {top_mid, e_top_b, top_back, top_out_b};
    fx.face_edges[f_side] = {side_out, side_front, e_side, side_back};
    fx.face_edges[f_front] = {top_front, a_front, side_front};
    fx.face_edges[f_back] = {top_back, a_back, side_back};
    fx.finish();
  }
};

TEST(FixerPairMatch, RoundedEdgeGroupAndTable) {
  reset_options();
  rounded_edge r;
  fixture& fx = r.fx;
  // The front plane meets nothing tangentially: a group of one.
  EXPECT_EQ(fx.walk(r.f_front, 1e-6), std::vector<int>({r.f_front}));
  expect_counts(fx.table[r.f_front], 0, 0, "front");
  // From the first top face: the fillet, then the side plane, then (through the fillet's
  // relation to the top plane) nothing more: the later top face is reached only by its
  // surface, whose first face is already in the group.
  EXPECT_EQ(fx.walk(r.f_top_a, 1e-6), std::vector<int>({r.f_top_a, r.f_fillet, r.f_side}));
  expect_counts(fx.table[r.f_top_a], 1, 0, "top a");
  expect_counts(fx.table[r.f_fillet], 2, 0, "fillet");  // two edges to the top plane, one entry
  expect_counts(fx.table[r.f_side], 1, 0, "side");
  expect_entries(fx, {
      // plane against an srevolution along its meridian (form 3), shared use found
      {"top plane: fillet", r.f_top_a, 0, 5, r.s_fillet, r.f_fillet, 0, 0.0, 0.0, 0.0},
      // srevolution against a plane along a meridian: kind 5 on iso direction 2, the
      // meridian's angle, and the neighbour's use position of the shared edge
      {"fillet: top plane", r.f_fillet, 0, 5, r.s_top, r.f_top_a, 2, 0.0, 1.0, 0.0},
      {"fillet: side plane", r.f_fillet, 1, 5, r.s_side, r.f_side, 2, kPi / 2, 2.0, 0.0},
      {"side plane: fillet", r.f_side, 0, 5, r.s_fillet, r.f_fillet, 0, 0.0, kPi / 2, 0.0},
  });
  // The top plane entry of the fillet comes from the edge bordering the later top face:
  // its use position and first vertex are those of that edge.
  const constraint_entry& top = fx.table[r.f_fillet].constraints[0];
  EXPECT_EQ(top.org[0], 0.75);
  EXPECT_EQ(top.org[1], 1.0);
  EXPECT_EQ(top.org[2], 1.0);
  const constraint_entry& side = fx.table[r.f_fillet].constraints[1];
  EXPECT_EQ(side.org[0], 1.0);
  EXPECT_EQ(side.org[1], 0.0);
  EXPECT_EQ(side.org[2], 0.75);
  // The top faces' edge between themselves is on one surface: no entry.
  EXPECT_EQ(fx.walk(r.f_top_b, 1e-6), std::vector<int>({r.f_top_b, r.f_fillet, r.f_top_a, r.f_side}));
  expect_counts(fx.table[r.f_top_b], 1, 0, "top b");
  EXPECT_EQ(fx.table[r.f_top_b].constraints[0].face_id, r.f_fillet);
  EXPECT_EQ(fx.table[r.f_fillet].constraints[0].face_id, r.f_top_a);
}

// With the side edge off every iso-line the fillet's relation comes from the plane
// classifier: the side plane touches the fillet along its meridian at pi/2 (the generator
// stands at 0).
TEST(FixerPairMatch, RoundedEdgeOffIsoLineUsesThePlaneClassifier) {
  reset_options();
  rounded_edge r(0);
  fixture& fx = r.fx;
  fx.match(r.f_fillet, 1e-6);
  expect_entries(fx, {{"fillet: side plane", r.f_fillet, 1, 5, r.s_side, r.f_side, 2, kPi / 2,
                       0.0, 0.0}});
}

// ---------------------------------------------------------------------------------------
// Pipe bend: a quarter torus about z (centre circle radius 3, tube 0.8, from angle 0 to
// pi/2) between two straight pipes along the tangents of the centre circle; each joint is a
// closed circular edge, on the torus its meridian at 0 or pi/2 (v = vmin or vmax), on each
// pipe its end circle u = 0 (u = umin). Each pipe also has its seam meridian.
struct pipe_bend {
  fixture fx;
  int s_torus, s_pipe1, s_pipe2;
  int f_torus, f_pipe1, f_pipe2;
  const double j1[3] = {3.8, 0, 0}, j2[3] = {0, 3.8, 0}, e1[3] = {3.8, -5, 0},
               e2[3] = {-5, 3.8, 0};

  pipe_bend() {
    surface_block& sb = fx.sb;
    const double A[3] = {0, 0, -2}, B[3] = {0, 0, 2}, c[3] = {3, 0, 0};
    s_torus = fx.add_surface(surftest::add_srevolution(
        sb, 0, kPi / 2, A, B, surftest::gen(GCO_CONIC, surftest::arc(c, 0.8, kX, kZ, 0, 2 * kPi))));
    const double L0[3] = {3, 0, 0}, L1[3] = {3, -5, 0};
    s_pipe1 = fx.add_surface(surftest::add_srevolution(
        sb, 0, 2 * kPi, L0, L1, surftest::gen(GCO_STRING, surftest::line(j1, e1))));
    const double M0[3] = {0, 3, 0}, M1[3] = {-5, 3, 0};
    s_pipe2 = fx.add_surface(surftest::add_srevolution(
        sb, 0, 2 * kPi, M0, M1, surftest::gen(GCO_STRING, surftest::line(j2, e2))));
    f_pipe1 = fx.face(s_pipe1);
    f_torus = fx.face(s_torus);
    f_pipe2 = fx.face(s_pipe2);
    const int J1 = fx.vertex(j1), J2 = fx.vertex(j2), E1 = fx.vertex(e1), E2 = fx.vertex(e2);
    const int joint1 = fx.edge({J1, J1, f_torus, f_pipe1, 0, 3, 1, 0.0, 0.0});
    const int joint2 = fx.edge({J2, J2, f_torus, f_pipe2, 0, 4, 1, kPi / 2, 0.0});
    const int seam1 = fx.edge({J1, E1, f_pipe1, f_pipe1, 0, 3, 4, 0.0, 2 * kPi});
    const int seam2 = fx.edge({J2, E2, f_pipe2, f_pipe2, 0, 3, 4, 0.0, 2 * kPi});
    const int end1 = fx.edge({E1, E1, f_pipe1, -1, 5, 2, 0, 1.0, 0.0});
    const int end2 = fx.edge({E2, E2, f_pipe2, -1, 5, 2, 0, 1.0, 0.0});
    const int tseam = fx.edge({J1, J2, f_torus, f_torus, 0, 1, 2, 0.0, 2 * kPi});
    fx.face_edges[f_torus] = {joint1, tseam, joint2, tseam};
    fx.face_edges[f_pipe1] = {joint1, seam1, end1, seam1};
    fx.face_edges[f_pipe2] = {joint2, seam2, end2, seam2};
    fx.finish();
  }
};

TEST(FixerPairMatch, PipeBendGroupAndTable) {
  reset_options();
  pipe_bend p;
  fixture& fx = p.fx;
  EXPECT_EQ(fx.walk(p.f_pipe1, 1e-6), std::vector<int>({p.f_pipe1, p.f_torus, p.f_pipe2}));
  expect_counts(fx.table[p.f_pipe1], 1, 0, "pipe 1");  // its seam gives nothing
  expect_counts(fx.table[p.f_torus], 2, 0, "torus");
  expect_counts(fx.table[p.f_pipe2], 1, 0, "pipe 2");
  // Torus against each pipe: touching along a circle (kind 7), the torus's meridian angle
  // of the joint and the pipe's generator parameter of its end circle.
  expect_entries(fx, {
      {"pipe 1: torus", p.f_pipe1, 0, 7, p.s_torus, p.f_torus, 1, 0.0, 0.0, 0.0},
      {"torus: pipe 1", p.f_torus, 0, 7, p.s_pipe1, p.f_pipe1, 2, 0.0, 0.0, 0.0},
      {"torus: pipe 2", p.f_torus, 1, 7, p.s_pipe2, p.f_pipe2, 2, kPi / 2, 0.0, 0.0},
      {"pipe 2: torus", p.f_pipe2, 0, 7, p.s_torus, p.f_torus, 1, 0.0, kPi / 2, 0.0},
  });
}

// A torus face (tube 0.8 about the circle of radius 3 at height 0, the tube's upper
// quarter: generator angles 0 to pi/2) on the plane z = 0.8 along its top circle, the
// generator's end (u = umax): kind 5 along that circle, with the plane's use position of
// the edge and the edge's first vertex, taken from the records rather than the classifier.
TEST(FixerPairMatch, TorusOnAPlaneAlongItsTopCircle) {
  reset_options();
  fixture fx;
  const double A[3] = {0, 0, -2}, B[3] = {0, 0, 2}, c[3] = {3, 0, 0}, top[3] = {0, 0, 0.8};
  const int s_torus = fx.add_surface(surftest::add_srevolution(
      fx.sb, 0, 2 * kPi, A, B, surftest::gen(GCO_CONIC, surftest::arc(c, 0.8, kX, kZ, 0, kPi / 2))));
  const int s_plane = fx.add_surface(surftest::add_plane(fx.sb, top, kX, kY));
  const int f_plane = fx.face(s_plane), f_torus = fx.face(s_torus);
  static const double t0[3] = {3, 0, 0.8}, o0[3] = {5, 0, 0.8}, e0[3] = {3.8, 0, 0};
  const int T0 = fx.vertex(t0), O0 = fx.vertex(o0), E0 = fx.vertex(e0);
  const int circle = fx.edge({T0, T0, f_torus, f_plane, 0, 2, 0, kPi / 2, 0.0});
  const int outer = fx.edge({O0, O0, f_plane, -1, 5});
  const int equator = fx.edge({E0, E0, f_torus, -1, 5, 1, 0, 0.0, 0.0});
  const int seam = fx.edge({T0, E0, f_torus, f_torus, 0, 3, 4, 0.0, 2 * kPi});
  fx.face_edges[f_plane] = {outer, circle};
  fx.face_edges[f_torus] = {circle, seam, equator, seam};
  fx.finish();
  EXPECT_EQ(fx.walk(f_torus, 1e-6), std::vector<int>({f_torus, f_plane}));
  expect_counts(fx.table[f_torus], 1, 0, "torus");
  expect_entries(fx, {
      {"torus: plane", f_torus, 0, 5, s_plane, f_plane, 1, kPi / 2, 1.0, 0.0},
      // the plane sees the srevolution's iso-line of constant u (form 2) with a shared use
      {"plane: torus", f_plane, 0, 6, s_torus, f_torus, 0, 0.0, kPi / 2, 0.0},
  });
  const constraint_entry& e = fx.table[f_torus].constraints[0];
  EXPECT_EQ(e.org[0], 3.0);
  EXPECT_EQ(e.org[1], 0.0);
  EXPECT_EQ(e.org[2], 0.8);
  const constraint_entry& p = fx.table[f_plane].constraints[0];
  EXPECT_EQ(p.org[0], 3.0);
  EXPECT_EQ(p.org[2], 0.8);
}

// ---------------------------------------------------------------------------------------
// Box: the unit cube's six planes meet at right angles only.
TEST(FixerPairMatch, BoxFacesMeetNothingTangentially) {
  reset_options();
  testlog::captured_log log;
  progress_log.debug = 1;
  fix_debug = 1;
  fixture fx;
  static const double corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  int v[8];
  for (int i = 0; i < 8; ++i) v[i] = fx.vertex(corner[i]);
  // Faces x = 0, x = 1, y = 0, y = 1, z = 0, z = 1 by their corner numbers.
  const int quads[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (int f = 0; f < 6; ++f) {
    const double* p = corner[quads[f][0]];
    const double* u = f < 2 ? kY : kX;
    const double* w = f < 4 ? kZ : kY;
    fx.face(fx.add_surface(surftest::add_plane(fx.sb, p, u, w)));
  }
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) {
      const int a = quads[f][k], b = quads[f][(k + 1) % 4];
      int other = -1;  // the face that shares corners a and b
      for (int g = 0; g < 6 && other < 0; ++g) {
        if (g == f) continue;
        int hits = 0;
        for (int j = 0; j < 4; ++j) hits += quads[g][j] == a || quads[g][j] == b;
        if (hits == 2) other = g;
      }
      if (other < f) {
        for (size_t e = 0; e < fx.espec.size(); ++e)
          if (fx.espec[e].f0 == other && fx.espec[e].f1 == f &&
              ((fx.espec[e].v0 == v[a] && fx.espec[e].v1 == v[b]) ||
               (fx.espec[e].v0 == v[b] && fx.espec[e].v1 == v[a])))
            fx.face_edges[f].push_back((int)e);
        continue;
      }
      fx.face_edges[f].push_back(fx.edge({v[a], v[b], f, other, 2}));
    }
  fx.finish();
  ASSERT_EQ(fx.E.size(), 12u);
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(fx.walk(f, 1e-6), std::vector<int>({f}));
    expect_counts(fx.table[f], 0, 0, "box face");
  }
  // Three surfaces at every corner: no trace of busy vertices, no point constraints.
  EXPECT_EQ(log.text().find("vertex has"), std::string::npos) << log.text();
  fix_debug = 0;
}

// ---------------------------------------------------------------------------------------
// Psurface on a plane: a bilinear psurface patch standing on the plane z = 0, nearly
// tangent (tangency 1) along its first row (v = vmin, form 3), and a second psurface
// continuing it across its last row (form 4 against the other's form 3).
struct psurface_on_plane {
  fixture fx;
  int s_plane, s_patch, s_next;
  int f_plane, f_patch, f_next;
  explicit psurface_on_plane(int patch_form_on_plane) {
    surface_block& sb = fx.sb;
    s_plane = fx.add_surface(surftest::add_plane(sb, kO, kX, kY));
    auto patch = [](double y0, double y1, double z0, double z1) {
      std::vector<double> pts;
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
          pts.insert(pts.end(), {0.5 * c, r ? y1 : y0, r ? z1 : z0, 1.0});
        }
      const double uk[3] = {0, 0.5, 1}, vk[2] = {0, 1};
      return create_psurface(802, 1, 1, 3, 2, pts.data(), 0.0, uk, vk, kO, 0, 0, 0, 0, 0, 0, 0);
    };
    s_patch = fx.add_surface(surftest::add_psurface(sb, patch(0, 1, 0, 0.01)));
    s_next = fx.add_surface(surftest::add_psurface(sb, patch(1, 2, 0.01, 0.02)));
    f_plane = fx.face(s_plane);
    f_patch = fx.face(s_patch);
    f_next = fx.face(s_next);
    static const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0.01},
                        d[3] = {1, 1, 0.01}, e[3] = {0, 2, 0.02}, f[3] = {1, 2, 0.02};
    const int A = fx.vertex(a), B = fx.vertex(b), C = fx.vertex(c), D = fx.vertex(d),
              E = fx.vertex(e), F = fx.vertex(f);
    const int on_plane = fx.edge({A, B, f_plane, f_patch, 1, 0, patch_form_on_plane, 0.0, 0.0});
    const int across = fx.edge({C, D, f_patch, f_next, 0, 4, 3, 1.0, 0.0});
    const int side_a = fx.edge({A, C, f_patch, -1, 5, 1});
    const int side_b = fx.edge({B, D, f_patch, -1, 5, 2});
    const int far = fx.edge({E, F, f_next, -1, 5, 4});
    const int next_a = fx.edge({C, E, f_next, -1, 5, 1});
    const int next_b = fx.edge({D, F, f_next, -1, 5, 2});
    const int out = fx.edge({A, B, f_plane, -1, 5});
    fx.face_edges[f_plane] = {on_plane, out};
    fx.face_edges[f_patch] = {on_plane, side_b, across, side_a};
    fx.face_edges[f_next] = {across, next_b, far, next_a};
    fx.finish();
  }
};

TEST(FixerPairMatch, PsurfaceOnAPlaneGroupAndTable) {
  reset_options();
  psurface_on_plane p(3);
  fixture& fx = p.fx;
  EXPECT_EQ(fx.walk(p.f_plane, 1e-6), std::vector<int>({p.f_plane, p.f_patch, p.f_next}));
  expect_counts(fx.table[p.f_plane], 1, 0, "plane");
  expect_counts(fx.table[p.f_patch], 2, 0, "patch");
  expect_counts(fx.table[p.f_next], 1, 0, "next");
  expect_entries(fx, {
      // a plane's relation to a psurface carries the edge's form on the psurface
      {"plane: patch", p.f_plane, 0, 7, p.s_patch, p.f_patch, 3, 0.0, 0.0, 0.0},
      // a psurface face's iso_type is its own form; value3 the neighbour's form
      {"patch: plane", p.f_patch, 0, 7, p.s_plane, p.f_plane, 3, 0.0, 0.0, 0.0},
      {"patch: next", p.f_patch, 1, 1, p.s_next, p.f_next, 4, 1.0, 0.0, 3.0},
      {"next: patch", p.f_next, 0, 1, p.s_patch, p.f_patch, 3, 0.0, 1.0, 4.0},
  });
}

// A nearly tangent edge counts only on a boundary iso-line of the psurface.
TEST(FixerPairMatch, NearlyTangentEdgeOnAnInnerIsoLineIsNotParallel) {
  reset_options();
  psurface_on_plane p(6);
  fixture& fx = p.fx;
  EXPECT_EQ(fx.walk(p.f_plane, 1e-6), std::vector<int>({p.f_plane}));
  expect_counts(fx.table[p.f_plane], 0, 0, "plane");
  fx.match(p.f_patch, 1e-6);
  expect_counts(fx.table[p.f_patch], 1, 0, "patch");  // only the row it shares with next
}

// ---------------------------------------------------------------------------------------
// A vertex where five faces meet: face k (k = 0..4) is the wedge between the edges from
// the vertex towards directions k and k + 1 (mod 5), and lies on its own surface: planes,
// and psurfaces where `psurf` says so. The wedges' outer edges have one face.
struct five_surface_vertex {
  fixture fx;
  int centre;
  std::vector<int> faces;
  double dirs[5][3];
  explicit five_surface_vertex(std::vector<bool> psurf) {
    surface_block& sb = fx.sb;
    static const double origin[3] = {0, 0, 0};
    centre = fx.vertex(origin);
    int rim[5];
    for (int k = 0; k < 5; ++k) {
      const double a = 2 * kPi * k / 5;
      dirs[k][0] = std::cos(a);
      dirs[k][1] = std::sin(a);
      dirs[k][2] = 0.3;
      rim[k] = fx.vertex(dirs[k]);
    }
    for (int k = 0; k < 5; ++k) {
      const double* p = dirs[k];
      const double* q = dirs[(k + 1) % 5];
      int s;
      if (psurf[k]) {
        const double pts[16] = {0, 0, 0, 1, p[0], p[1], p[2], 1, q[0], q[1], q[2], 1,
                                p[0] + q[0], p[1] + q[1], p[2] + q[2], 1};
        const double uk[2] = {0, 1}, vk[2] = {0, 1};
        s = surftest::add_psurface(sb, create_psurface(802, 1, 1, 2, 2, pts, 0.0, uk, vk, kO, 0, 0,
                                                       0, 0, 0, 0, 0));
      } else {
        double u[3] = {p[0], p[1], p[2]}, w[3], n[3];
        const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (double& x : u) x /= lu;
        n[0] = p[1] * q[2] - p[2] * q[1];
        n[1] = p[2] * q[0] - p[0] * q[2];
        n[2] = p[0] * q[1] - p[1] * q[0];
        w[0] = n[1] * u[2] - n[2] * u[1];
        w[1] = n[2] * u[0] - n[0] * u[2];
        w[2] = n[0] * u[1] - n[1] * u[0];
        const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        for (double& x : w) x /= lw;
        s = surftest::add_plane(sb, origin, u, w);
      }
      faces.push_back(fx.face(fx.add_surface(s)));
    }
    int spoke[5];
    for (int k = 0; k < 5; ++k) spoke[k] = fx.edge({centre, rim[k], (k + 4) % 5, k, 2});
    for (int k = 0; k < 5; ++k) {
      const int out = fx.edge({rim[k], rim[(k + 1) % 5], k, -1, 5});
      fx.face_edges[k] = {spoke[k], out, spoke[(k + 1) % 5]};
    }
    fx.finish();
  }
};

TEST(FixerPairMatch, FiveSurfaceVertexGetsOnePointConstraint) {
  reset_options();
  struct row {
    const char* what;
    std::vector<bool> psurf;
    int points;
    std::vector<int> group;
  } rows[] = {
      // the vertex lists its surfaces from the spoke between faces 4 and 0 on
      {"five planes", {false, false, false, false, false}, 1, {0, 4, 1, 2, 3}},
      {"four planes and a psurface", {false, false, true, false, false}, 1, {0, 4, 1, 3}},
      {"three planes and two psurfaces", {false, true, false, true, false}, 0, {0}},
  };
  for (const row& r : rows) {
    testlog::captured_log log;
    progress_log.debug = 1;
    fix_debug = 1;
    five_surface_vertex fv(r.psurf);
    fixture& fx = fv.fx;
    EXPECT_EQ(fx.match(0, 1e-6), r.group) << r.what;
    const constraint_set& s = fx.table[0];
    expect_counts(s, 0, r.points, r.what);
    EXPECT_GE((int)s.constraints.size(), s.nconstraint) << r.what;
    if (r.points == 1) {
      // Met from two edges of the face, the vertex is constrained once.
      const constraint_entry& e = s.constraints[0];
      EXPECT_EQ(e.type, 9) << r.what;
      EXPECT_EQ(e.surf_gco_id, fx.vgco[fv.centre]) << r.what;
      EXPECT_EQ(e.face_id, fv.centre) << r.what;
      EXPECT_EQ(e.iso_type, 0) << r.what;
      const std::string add = "Add vertex " + std::to_string(fx.vgco[fv.centre]) +
                              " constraint(0) to face " + std::to_string(fx.surf[0]) + "\n";
      EXPECT_NE(log.text().find(add), std::string::npos) << log.text();
    }
    EXPECT_NE(log.text().find("non-parallel edge vertex has 5 surfaces\n"), std::string::npos)
        << r.what;
    fix_debug = 0;
  }
  // A psurface face there gets no point constraint.
  five_surface_vertex fv({true, false, false, false, false});
  fv.fx.match(0, 1e-6);
  expect_counts(fv.fx.table[0], 0, 0, "psurface face");
}

// ---------------------------------------------------------------------------------------
// Two plane faces along a tangent edge, the second plane 2e-5 above the first: the
// matching tolerance's floor (0.0001 / units_factor) decides whether they are one plane.
TEST(FixerPairMatch, ToleranceFloorFollowsTheUnitFactor) {
  struct row {
    double units, tol;
    int kind;
  } rows[] = {
      {25.4, 1e-6, 3},  // floor 0.0001 / 25.4 is below the offset: parallel planes apart
      {0.0, 1e-6, 2},   // no unit factor: floor 0.0001, the same plane
      {1.0, 1e-6, 2},
      {25.4, 1e-3, 2},  // a tolerance above the floor stays
  };
  for (const row& r : rows) {
    reset_options();
    run_options.units_factor = r.units;
    EXPECT_DOUBLE_EQ(match_tolerance(r.tol), std::max(r.tol, r.units > 0 ? 1e-4 / r.units : 1e-4));
    fixture fx;
    const double lift[3] = {5, 0, 2e-5}, a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    const int f0 = fx.face(fx.add_surface(surftest::add_plane(fx.sb, kO, kX, kY)));
    const int f1 = fx.face(fx.add_surface(surftest::add_plane(fx.sb, lift, kX, kY)));
    const int e = fx.edge({fx.vertex(a), fx.vertex(b), f0, f1, 0});
    fx.face_edges[f0] = {e};
    fx.face_edges[f1] = {e};
    fx.finish();
    fx.match(f0, r.tol);
    EXPECT_EQ(fx.table[f0].constraints[0].type, r.kind) << r.units << " " << r.tol;
  }
  reset_options();
}

// ---------------------------------------------------------------------------------------
// Kinds that no classifier finds still make an entry (kind 0), and the plane matcher's
// error lines are written without the debug switch.
TEST(FixerPairMatch, UnclassifiedNeighboursKeepAnEntryOfKindZero) {
  reset_options();
  testlog::captured_log log;
  fix_debug = 0;
  fixture fx;
  const double tilt[3] = {0, 0.6, 0.8}, a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const int f0 = fx.face(fx.add_surface(surftest::add_plane(fx.sb, kO, kX, kY)));
  const int f1 = fx.face(fx.add_surface(surftest::add_plane(fx.sb, kO, kX, tilt)));
  const int f2 = fx.face(fx.add_surface(surftest::add_cylinder(fx.sb, 1.0, kO, kX, kZ)));
  const int A = fx.vertex(a), B = fx.vertex(b);
  const int e01 = fx.edge({A, B, f0, f1, 0});  // tables say tangent, the planes cross
  const int e02 = fx.edge({A, B, f0, f2, 0});
  fx.face_edges[f0] = {e01, e02};
  fx.face_edges[f1] = {e01};
  fx.face_edges[f2] = {e02};
  fx.finish();
  EXPECT_EQ(fx.match(f0, 1e-6), std::vector<int>({f0, f1, f2}));
  expect_counts(fx.table[f0], 2, 0, "plane");
  EXPECT_EQ(fx.table[f0].constraints[0].type, 0);
  EXPECT_EQ(fx.table[f0].constraints[1].type, 0);
  EXPECT_NE(log.text().find("Error in plane-plane compare\n"), std::string::npos) << log.text();
  // The analytic cylinder gets no constraints of its own.
  fx.match(f2, 1e-6);
  expect_counts(fx.table[f2], 0, 0, "cylinder");
  EXPECT_TRUE(fx.table[f2].constraints.empty());
}

// Tables that disagree with the records (a one-edge face whose two ends each show four
// surfaces while their vertex records have one edge) need more entries than the room
// sized from the records: the set grows and every entry is complete.
TEST(FixerPairMatch, ConstraintSetGrowsWhenTheTablesNeedMoreRoom) {
  reset_options();
  fixture fx;
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, lift[3] = {0, 0, 0};
  const int f0 = fx.face(fx.add_surface(surftest::add_plane(fx.sb, kO, kX, kY)));
  const int f1 = fx.face(fx.add_surface(surftest::add_plane(fx.sb, lift, kY, kX)));
  std::vector<int> extra;
  for (int k = 0; k < 3; ++k) {
    const double org[3] = {0, 0, 1.0 + k};
    extra.push_back(fx.face(fx.add_surface(surftest::add_plane(fx.sb, org, kX, kZ))));
  }
  const int e = fx.edge({fx.vertex(a), fx.vertex(b), f0, f1, 0});
  fx.face_edges[f0] = {e};
  fx.face_edges[f1] = {e};
  fx.finish();
  for (vertex_data& v : fx.V) {
    v.surfaces = {fx.surf[0], fx.surf[1], fx.surf[2], fx.surf[3]};
    v.nsurf = 4;
  }
  int busy = -1, sum = -1;
  ASSERT_EQ(count_busy_vertex_uses(&fx.sb.b, fx.F[f0].face, &busy, &sum), 0);
  EXPECT_EQ(busy, 0);
  fx.match(f0, 1e-6);
  const constraint_set& s = fx.table[f0];
  expect_counts(s, 1, 2, "one-edge face");
  ASSERT_GE((int)s.constraints.size(), 3);
  EXPECT_EQ(s.constraints[0].type, 2);  // the same plane, parametrised otherwise
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(s.constraints[i].type, 9);
    EXPECT_EQ(s.constraints[i].face_id, i - 1);
    EXPECT_EQ(s.constraints[i].value1, 0.0);
    EXPECT_EQ(s.constraints[i].value2, 0.0);
  }
}

TEST(FixerPairMatch, SharedEdgeUseAndBusyVertexCounts) {
  reset_options();
  rounded_edge r;
  fixture& fx = r.fx;
  int nbr = -1, pos = -1;
  // The fillet's first edge borders the later top face, where it is the second use.
  ASSERT_EQ(find_shared_edge_use(&fx.sb.b, fx.F[r.f_fillet].face, 0, &nbr, &pos), 0);
  EXPECT_EQ(nbr, fx.F[r.f_top_b].face);
  EXPECT_EQ(pos, 1);
  ASSERT_EQ(find_shared_edge_use(&fx.sb.b, fx.F[r.f_fillet].face, 3, &nbr, &pos), 0);
  EXPECT_EQ(nbr, fx.F[r.f_side].face);
  EXPECT_EQ(pos, 2);
  // An edge with one face, and a position past the face's edges.
  EXPECT_EQ(find_shared_edge_use(&fx.sb.b, fx.F[r.f_side].face, 0, &nbr, &pos), -1);
  EXPECT_EQ(find_shared_edge_use(&fx.sb.b, fx.F[r.f_side].face, 4, &nbr, &pos), -1);
  EXPECT_EQ(find_shared_edge_use(&fx.sb.b, fx.egco[0], 0, &nbr, &pos), -1);  // not a face
  // Five edges meet at the centre of the five-surface vertex: a wedge's two spoke uses
  // start there while both run along their edges (each adding 5 - 2); a use run backwards
  // starts at the rim.
  five_surface_vertex fv({false, false, false, false, false});
  int busy = -1, sum = -1;
  ASSERT_EQ(count_busy_vertex_uses(&fv.fx.sb.b, fv.fx.F[0].face, &busy, &sum), 0);
  EXPECT_EQ(busy, 2);
  EXPECT_EQ(sum, 6);
  static_cast<gco::face*>(fv.fx.sb.record(fv.fx.F[0].face))->direction[2] = -1;
  ASSERT_EQ(count_busy_vertex_uses(&fv.fx.sb.b, fv.fx.F[0].face, &busy, &sum), 0);
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(sum, 3);
}

// ---------------------------------------------------------------------------------------
// Trace lines of a parallel edge.
TEST(FixerPairMatch, TraceNamesKindSurfacesAndForms) {
  reset_options();
  testlog::captured_log log;
  progress_log.debug = 1;
  fix_debug = 1;
  rounded_edge r;
  r.fx.match(r.f_fillet, 1e-6);
  const std::string want = "parallel int type 5 of srev " + std::to_string(r.fx.surf[r.s_fillet]) +
                           " with plane " + std::to_string(r.fx.surf[r.s_side]) +
                           " form 4 0 error 0.0000000000\n";
  EXPECT_NE(log.text().find(want), std::string::npos) << log.text();
  fix_debug = 0;
  testlog::captured_log quiet;
  rounded_edge q;
  q.fx.match(q.f_fillet, 1e-6);
  EXPECT_EQ(quiet.text().find("parallel int type"), std::string::npos) << quiet.text();
}

}  // namespace
