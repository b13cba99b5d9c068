// Slits in a face loop, where the loop runs out along an edge A and back along its
// neighbour E: sheets in the plane z = 0 whose loops are checked against the loops they
// must become, with the topology check silent afterwards. A covered whole (with and
// without a face beside A, the tip vertex staying or going), A covered in part (edge and
// use directions either way, loops either way round, with and without a face beside A),
// refusals that leave every record as it was, and a cut that fails in the face beside A
// after the slit's own face was repaired.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/prep/doubled_edges.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/plane_sheet.h"

namespace {

using topofix::loop;

class DoubledEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

gco::edge* edge_of(gco_block* b, int id) { return static_cast<gco::edge*>(b->slots[id].record); }
gco::vertex* vertex_of(gco_block* b, int id) {
  return static_cast<gco::vertex*>(b->slots[id].record);
}
gco::face* face_of(gco_block* b, int id) { return static_cast<gco::face*>(b->slots[id].record); }

bool lists(gco_block* b, int v, int e) {
  const gco::vertex* r = vertex_of(b, v);
  for (int i = 0; i < r->ncurves; ++i)
    if (r->edgelist[i] == e) return true;
  return false;
}

int topology(gco_block* b, int solid) {
  testlog::captured_log log;
  const int rc = check_brep_topology(b, solid);
  if (rc != 0) ADD_FAILURE() << log.text();
  return rc;
}

// Face F = [-2, xf] x [0, 2] whose bottom runs from Y (0, 0) out along A to V (2, 0) and back
// along E to X (xf, 0); with G, the face [0, 2] x [-1, 0] below A. xf 0 puts X on Y's
// position (E covers all of A), 1 half way. a_rev, e_rev store A (Y -> V) and E (V -> X)
// the other way round; rev_loops lists every loop the other way round (then A comes after
// E in F).
struct slit {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  int f0, Y, V, X, f2, f3, g0, g1;
  int e1, A, E, e2, e3, e4, eg0, eg1, eg2;
  topofix::solid_ids s;
  int F = -1, G = -1;
  int e_use, a_use, v_end, a_side;
  slit(double xf, bool with_g, bool a_rev = false, bool e_rev = false, bool rev_loops = false) {
    planesheet::sheet t(b);
    f0 = t.vertex(-2, 0);
    Y = t.vertex(0, 0);
    V = t.vertex(2, 0);
    X = t.vertex(xf, 0);
    f2 = t.vertex(xf, 2);
    f3 = t.vertex(-2, 2);
    g0 = t.vertex(0, -1);
    g1 = t.vertex(2, -1);
    e1 = t.line(f0, Y);
    A = a_rev ? t.line(V, Y) : t.line(Y, V);
    E = e_rev ? t.line(X, V) : t.line(V, X);
    e2 = t.line(X, f2);
    e3 = t.line(f2, f3);
    e4 = t.line(f3, f0);
    const int ad = a_rev ? -1 : 1, ed = e_rev ? -1 : 1;
    loop lf = {{e1, 1}, {A, ad}, {E, ed}, {e2, 1}, {e3, 1}, {e4, 1}};
    loop lg;
    if (with_g) {
      eg0 = t.line(Y, g0);
      eg1 = t.line(g0, g1);
      eg2 = t.line(g1, V);
      lg = {{eg0, 1}, {eg1, 1}, {eg2, 1}, {A, -ad}};
    }
    if (rev_loops) {
      lf = reversed(lf);
      lg = reversed(lg);
    }
    t.face({lf});
    if (with_g) t.face({lg});
    s = t.build(GCO_OSOLID);
    F = s.faces[0];
    if (with_g) G = s.faces[1];
    a_use = rev_loops ? 4 : 1;
    e_use = rev_loops ? 3 : 2;
    a_side = rev_loops ? 1 : -1;
    v_end = a_rev ? 0 : 1;
  }
  static loop reversed(const loop& l) {
    loop r;
    for (auto it = l.rbegin(); it != l.rend(); ++it) r.push_back({it->first, -it->second});
    return r;
  }
  std::string loops(int face) { return planesheet::face_loops(b, face); }
};

TEST_F(DoubledEdges, WholeOverlapWithFaceBesideA) {
  slit f(0.0, true);
  ASSERT_EQ(remove_overlapping_edge_pair(f.b, f.F, f.e_use, f.A, f.a_use, f.v_end), 0);
  EXPECT_EQ(f.loops(f.F), planesheet::loops_text({{{f.e1, 1}, {f.e2, 1}, {f.e3, 1}, {f.e4, 1}}}));
  EXPECT_EQ(f.loops(f.G),
            planesheet::loops_text({{{f.eg0, 1}, {f.eg1, 1}, {f.eg2, 1}, {f.E, 1}}}));
  EXPECT_TRUE(planesheet::slot_empty(f.b, f.A));
  EXPECT_TRUE(planesheet::slot_empty(f.b, f.X));  // the far vertices are one
  const gco::edge* e = edge_of(f.b, f.E);
  EXPECT_EQ(e->vertid[0], f.V);
  EXPECT_EQ(e->vertid[1], f.Y);
  EXPECT_EQ(e->nface, 1);
  EXPECT_EQ(e->faceid[0], f.G);
  EXPECT_EQ(edge_of(f.b, f.e2)->vertid[0], f.Y);
  EXPECT_TRUE(lists(f.b, f.Y, f.E));
  EXPECT_FALSE(lists(f.b, f.Y, f.A));
  EXPECT_FALSE(lists(f.b, f.V, f.A));
  EXPECT_EQ(topology(f.b, f.s.solid), 0);
}

// A spike into the face from Y (0, 0) up to V (0, 1) and back to X (0, 0), both edges used by
// F alone: both edges and the tip vertex go.
TEST_F(DoubledEdges, WholeOverlapSpikeInsideTheFace) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  planesheet::sheet t(b);
  const int c0 = t.vertex(-2, 0), Y = t.vertex(0, 0), V = t.vertex(0, 1), X = t.vertex(0, 0);
  const int c1 = t.vertex(2, 0), c2 = t.vertex(2, 2), c3 = t.vertex(-2, 2);
  const int e1 = t.line(c0, Y), A = t.line(Y, V), E = t.line(V, X), e2 = t.line(X, c1);
  const int e3 = t.line(c1, c2), e4 = t.line(c2, c3), e5 = t.line(c3, c0);
  t.face({{{e1, 1}, {A, 1}, {E, 1}, {e2, 1}, {e3, 1}, {e4, 1}, {e5, 1}}});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  ASSERT_EQ(remove_overlapping_edge_pair(b, s.faces[0], 2, A, 1, 1), 0);
  EXPECT_EQ(planesheet::face_loops(b, s.faces[0]),
            planesheet::loops_text({{{e1, 1}, {e2, 1}, {e3, 1}, {e4, 1}, {e5, 1}}}));
  for (int gone : {A, E, V, X}) EXPECT_TRUE(planesheet::slot_empty(b, gone)) << gone;
  EXPECT_EQ(edge_of(b, e2)->vertid[0], Y);
  EXPECT_EQ(topology(b, s.solid), 0);
  EXPECT_LT(planesheet::uv_vertex_gap(b, s.faces[0]), 1e-9);
}

// The spike lies between F (above) and G (below), both using A and E, and V has no other
// edge: both faces lose both uses, whichever order the edges list their faces in.
TEST_F(DoubledEdges, WholeOverlapSpikeBetweenTwoFaces) {
  for (int swap_a_faces = 0; swap_a_faces < 2; ++swap_a_faces) {
    for (int swap_e_faces = 0; swap_e_faces < 2; ++swap_e_faces) {
      SCOPED_TRACE(swap_a_faces * 2 + swap_e_faces);
      facefix::fixture_block fb;
      gco_block* b = &fb.b;
      planesheet::sheet t(b);
      const int f0 = t.vertex(-2, 0), Y = t.vertex(0, 0), V = t.vertex(1, 0);
      const int X = t.vertex(0, 0), f2 = t.vertex(0, 2), f3 = t.vertex(-2, 2);
      const int g0 = t.vertex(-2, -2), g1 = t.vertex(0, -2);
      const int e1 = t.line(f0, Y), A = t.line(Y, V), E = t.line(V, X), e2 = t.line(X, f2);
      const int e3 = t.line(f2, f3), e4 = t.line(f3, f0);
      const int h1 = t.line(g0, g1), h2 = t.line(g1, X), h3 = t.line(f0, g0);
      t.face({{{e1, 1}, {A, 1}, {E, 1}, {e2, 1}, {e3, 1}, {e4, 1}}});
      t.face({{{h1, 1}, {h2, 1}, {E, -1}, {A, -1}, {e1, -1}, {h3, 1}}});
      topofix::solid_ids s = t.build(GCO_OSOLID);
      const int F = s.faces[0], G = s.faces[1];
      if (swap_a_faces) std::swap(edge_of(b, A)->faceid[0], edge_of(b, A)->faceid[1]);
      if (swap_e_faces) std::swap(edge_of(b, E)->faceid[0], edge_of(b, E)->faceid[1]);
      ASSERT_EQ(remove_overlapping_edge_pair(b, F, 2, A, 1, 1), 0);
      EXPECT_EQ(planesheet::face_loops(b, F),
                planesheet::loops_text({{{e1, 1}, {e2, 1}, {e3, 1}, {e4, 1}}}));
      EXPECT_EQ(planesheet::face_loops(b, G),
                planesheet::loops_text({{{h1, 1}, {h2, 1}, {e1, -1}, {h3, 1}}}));
      for (int gone : {A, E, V, X}) EXPECT_TRUE(planesheet::slot_empty(b, gone)) << gone;
      EXPECT_EQ(edge_of(b, h2)->vertid[1], Y);
      EXPECT_EQ(topology(b, s.solid), 0);
      EXPECT_LT(planesheet::uv_vertex_gap(b, G), 1e-9);
    }
  }
}

// V stays (a face H touches F there) and neither edge has another face: E goes from the
// lists of both its vertices, the joined far vertex included.
TEST_F(DoubledEdges, WholeOverlapTipShared) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  planesheet::sheet t(b);
  const int f0 = t.vertex(-2, 0), Y = t.vertex(0, 0), V = t.vertex(2, 0), X = t.vertex(0, 0);
  const int f2 = t.vertex(0, 2), f3 = t.vertex(-2, 2), h1 = t.vertex(3, -1), h2 = t.vertex(3, 1);
  const int e1 = t.line(f0, Y), A = t.line(Y, V), E = t.line(V, X), e2 = t.line(X, f2);
  const int e3 = t.line(f2, f3), e4 = t.line(f3, f0);
  const int ha = t.line(V, h1), hb = t.line(h1, h2), hc = t.line(h2, V);
  t.face({{{e1, 1}, {A, 1}, {E, 1}, {e2, 1}, {e3, 1}, {e4, 1}}});
  t.face({{{ha, 1}, {hb, 1}, {hc, 1}}});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  ASSERT_EQ(remove_overlapping_edge_pair(b, s.faces[0], 2, A, 1, 1), 0);
  EXPECT_EQ(planesheet::face_loops(b, s.faces[0]),
            planesheet::loops_text({{{e1, 1}, {e2, 1}, {e3, 1}, {e4, 1}}}));
  for (int gone : {A, E, X}) EXPECT_TRUE(planesheet::slot_empty(b, gone)) << gone;
  EXPECT_FALSE(lists(b, Y, E));
  EXPECT_FALSE(lists(b, V, E));
  EXPECT_EQ(vertex_of(b, V)->ncurves, 2);
  EXPECT_EQ(topology(b, s.solid), 0);
}

TEST_F(DoubledEdges, WholeOverlapRefusalsChangeNothing) {
  struct row {
    const char* what;
    int e_use, a_use, v_end;
    int drop_g_use;  // G no longer uses A
  } rows[] = {
      {"V not an end of E", 2, 1, 0, 0},
      {"E's use is A's", 1, 1, 1, 0},
      {"A not at that use", 2, 3, 1, 0},
      {"use out of range", 6, 1, 1, 0},
      {"G does not use A", 2, 1, 1, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    slit f(0.0, true);
    if (r.drop_g_use) face_of(f.b, f.G)->edgeptr[3] = f.eg2;
    const std::string before = planesheet::brep_image(f.b);
    EXPECT_EQ(remove_overlapping_edge_pair(f.b, f.F, r.e_use, f.A, r.a_use, r.v_end), -1);
    EXPECT_EQ(planesheet::brep_image(f.b), before);
  }
}

TEST_F(DoubledEdges, PartOverlapTable) {
  struct row {
    bool with_g, a_rev, e_rev, rev_loops;
  } rows[] = {
      {true, false, false, false}, {true, true, false, false}, {true, false, true, true},
      {true, true, true, true},    {false, false, false, false}, {false, true, false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.with_g << r.a_rev << r.e_rev << r.rev_loops);
    slit f(1.0, r.with_g, r.a_rev, r.e_rev, r.rev_loops);
    const double samples[9] = {2, 0, 0, 1.5, 0, 0, 1, 0, 0};
    ASSERT_EQ(cut_back_overlapped_edge(f.b, f.F, f.e_use, f.A, f.a_side, 0, f.a_use, f.v_end, 2,
                                       3, samples),
              0);
    const int ad = r.a_rev ? -1 : 1, ed = r.e_rev ? -1 : 1;
    loop lf = {{f.e1, 1}, {f.A, ad}, {f.e2, 1}, {f.e3, 1}, {f.e4, 1}};
    // In G the covered part, from V to X, is E's, the rest still A's.
    loop lg = {{f.eg0, 1}, {f.eg1, 1}, {f.eg2, 1}, {f.E, ed}, {f.A, -ad}};
    if (r.rev_loops) {
      lf = slit::reversed(lf);
      lg = slit::reversed(lg);
    }
    EXPECT_EQ(f.loops(f.F), planesheet::loops_text({lf}));
    const gco::edge* a = edge_of(f.b, f.A);
    EXPECT_EQ(a->vertid[f.v_end], f.X);
    EXPECT_EQ(a->vertid[1 - f.v_end], f.Y);
    EXPECT_TRUE(lists(f.b, f.X, f.A));
    // A's curve now runs from Y to X.
    const double* q = static_cast<gco::string*>(f.b->slots[a->curvid].record)->sections[0].points;
    const double* qa = q + 3 * f.v_end;        // the X end
    const double* qb = q + 3 * (1 - f.v_end);  // the Y end
    EXPECT_NEAR(qa[0], 1.0, 1e-12);
    EXPECT_NEAR(qb[0], 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(qa[1]) + std::fabs(qb[1]), 0.0, 1e-12);
    if (r.with_g) {
      EXPECT_EQ(f.loops(f.G), planesheet::loops_text({lg}));
      const gco::edge* e = edge_of(f.b, f.E);
      EXPECT_EQ(e->nface, 1);
      EXPECT_EQ(e->faceid[0], f.G);
      EXPECT_FALSE(lists(f.b, f.V, f.A));
      EXPECT_LT(planesheet::uv_vertex_gap(f.b, f.G), 1e-9);
    } else {
      EXPECT_TRUE(planesheet::slot_empty(f.b, f.E));
      EXPECT_TRUE(planesheet::slot_empty(f.b, f.V));  // its only edges were A and E
      EXPECT_FALSE(lists(f.b, f.X, f.E));
    }
    EXPECT_LT(planesheet::uv_vertex_gap(f.b, f.F), 1e-9);
    EXPECT_EQ(topology(f.b, f.s.solid), 0);
  }
}

TEST_F(DoubledEdges, PartOverlapRefusalsChangeNothing) {
  struct row {
    const char* what;
    int a_side, v_end, cut_index, n_samples;
    int g_curve_gone;  // A's use in G has no uv curve: no parameter there
  } rows[] = {
      {"A on the wrong side", 1, 1, 2, 3, 0},   {"V not where A meets E", -1, 0, 2, 3, 0},
      {"cut point out of range", -1, 1, 3, 3, 0}, {"no parameter in G", -1, 1, 2, 3, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    slit f(1.0, true);
    if (r.g_curve_gone) free_pcurve(&face_of(f.b, f.G)->edgecurve[3]);
    const double samples[9] = {2, 0, 0, 1.5, 0, 0, 1, 0, 0};
    const std::string before = planesheet::brep_image(f.b);
    testlog::captured_log log;
    EXPECT_EQ(cut_back_overlapped_edge(f.b, f.F, f.e_use, f.A, r.a_side, 0, f.a_use, r.v_end,
                                       r.cut_index, r.n_samples, samples),
              -1);
    EXPECT_EQ(planesheet::brep_image(f.b), before);
  }
}

// A's uv curve in G stops at the cut point, so the cut there fails after F was repaired:
// -1, with F, A and E as written and G as it was.
TEST_F(DoubledEdges, PartOverlapFailedCutInG) {
  slit f(1.0, true);
  gco::face* g = face_of(f.b, f.G);
  free_pcurve(&g->edgecurve[3]);
  ASSERT_EQ(create_line_pcurve(2, 0, 0, 1, 0, 0, &g->edgecurve[3]), 0);
  const std::string g_before = planesheet::face_loops(f.b, f.G);
  const double samples[9] = {2, 0, 0, 1.5, 0, 0, 1, 0, 0};
  testlog::captured_log log;
  EXPECT_EQ(cut_back_overlapped_edge(f.b, f.F, f.e_use, f.A, f.a_side, 0, f.a_use, f.v_end, 2, 3,
                                     samples),
            -1);
  EXPECT_NE(log.text().find("Error in evaluation of face edge split curve"), std::string::npos)
      << log.text();
  EXPECT_EQ(f.loops(f.F), planesheet::loops_text({{{f.e1, 1}, {f.A, 1}, {f.e2, 1}, {f.e3, 1},
                                                   {f.e4, 1}}}));
  EXPECT_EQ(edge_of(f.b, f.A)->vertid[1], f.X);
  EXPECT_EQ(edge_of(f.b, f.E)->faceid[0], f.G);
  EXPECT_EQ(planesheet::face_loops(f.b, f.G), g_before);
  EXPECT_EQ(face_edge_use_count(face_of(f.b, f.G)), 4);
}

}  // namespace
