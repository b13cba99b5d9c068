// The small-feature repair before a solid goes to the kernel, read from its "#AMSG00" lines
// and checked on the records it leaves: short edges (below the tolerance only), sliver
// faces (below 1.001 t only), edges doubled back along a neighbour (removed with it or the
// neighbour cut back), faces pinched at a point (cut in two; a doubled edge at the pinch
// merged away; a cut that fails reported as such), a solid that loses every face, the
// number of cycles, the face deletion with the repair change list.
#include "brep/prep/small_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/face_uv_area.h"
#include "brep/check/topology_check.h"
#include "brep/faces/face_boundary.h"
#include "brep/prep/entity_change_log.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "support/check_fixtures.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/plane_sheet.h"
#include "support/topo_fixtures.h"

namespace {

using topofix::loop;

constexpr double kTol = 0.01;

class SmallFeatures : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_entity_change_log();
  }
  void TearDown() override { reset_entity_change_log(); }
};

template <class T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

// The "#AMSG00" lines of a run log, each with its line end.
std::vector<std::string> amsg_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.find("#AMSG00") != std::string::npos) out.push_back(line);
  return out;
}

std::string fmt(const char* f, int a = 0, int b = 0, int c = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

int topology(gco_block* b, int solid) {
  testlog::captured_log log;
  const int rc = check_brep_topology(b, solid);
  EXPECT_EQ(rc, 0) << log.text();
  return rc;
}

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

int curve_of(gco_block* b, int edge) { return rec<gco::edge>(b, edge)->curvid; }

// Leaves the block without spare slots, so a repair that adds entities must grow it.
void compact(gco_block* b) {
  gco_slot* exact = new gco_slot[b->count];
  for (int i = 0; i < b->count; ++i) exact[i] = b->slots[i];
  delete[] b->slots;
  b->slots = exact;
  b->capacity = b->count;
}

TEST_F(SmallFeatures, EdgesShorterThanTheToleranceAreRemoved) {
  struct row {
    double length;
    bool removed;
  } rows[] = {{0.1 * kTol, true}, {kTol, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.length);
    facefix::fixture_block fb;
    planesheet::sheet spare(&fb.b);  // slot 0 names no B-rep entity
    topofix::split_corner_box box = topofix::add_split_corner_box(&fb.b, r.length);
    ASSERT_EQ(attach_check_doubles(&fb.b, box.short_edge, CHECK_EDGE_CURVE_LENGTH, 1, &r.length),
              0);
    const std::string before = planesheet::brep_image(&fb.b);
    testlog::captured_log log;
    ASSERT_EQ(fix_solid_small_features(&fb.b, kTol, box.s.solid), 0);
    if (!r.removed) {
      EXPECT_TRUE(amsg_lines(log.text()).empty()) << log.text();
      EXPECT_EQ(planesheet::brep_image(&fb.b), before);
      continue;
    }
    // The short edge lies in the faces y = 1 (listed first) and x = 1.
    EXPECT_EQ(amsg_lines(log.text()),
              std::vector<std::string>{
                  fmt("#AMSG00 Solid %d Face %d Small Edge REMOVED", box.s.solid, box.s.faces[3])});
    EXPECT_TRUE(planesheet::slot_empty(&fb.b, box.short_edge));
    EXPECT_EQ(topofix::count_live(&fb.b, GCO_VERTEX), 8);
    EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 12);
    EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 6);
    // Every vertex left is a corner of the unit cube, each corner once.
    int corners = 0;
    for (int i = 0; i < fb.b.count; ++i) {
      if (!fb.b.slots[i].header || fb.b.slots[i].header->type != GCO_VERTEX) continue;
      const double* p = rec<gco::vertex>(&fb.b, i)->org;
      int code = 0;
      for (int k = 0; k < 3; ++k) {
        const double c = std::round(p[k]);
        EXPECT_NEAR(p[k], c, r.length);
        code |= (int)c << k;
      }
      corners |= 1 << code;
    }
    EXPECT_EQ(corners, 255);
    EXPECT_EQ(topology(&fb.b, box.s.solid), 0);
  }
}

TEST_F(SmallFeatures, SliversBelowTheWidthLimitAreRemoved) {
  struct row {
    double width;
    bool removed;
  } rows[] = {{1.0005 * kTol, true}, {1.002 * kTol, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.width);
    facefix::fixture_block fb;
    checkfix::sliver_ids s = checkfix::add_two_edge_sliver(&fb.b, 1.0, r.width, false);
    ASSERT_EQ(attach_check_doubles(&fb.b, s.g, CHECK_FACE_SLIVER_WIDTH, 1, &r.width), 0);
    const std::string before = planesheet::brep_image(&fb.b);
    testlog::captured_log log;
    ASSERT_EQ(fix_solid_small_features(&fb.b, kTol, s.solid), 0);
    if (!r.removed) {
      EXPECT_TRUE(amsg_lines(log.text()).empty()) << log.text();
      EXPECT_EQ(planesheet::brep_image(&fb.b), before);
      continue;
    }
    EXPECT_EQ(amsg_lines(log.text()), std::vector<std::string>{fmt(
                                          "#AMSG00 Solid %d Sliver Face %d REMOVED", s.solid, s.g)})
        << log.text();
    EXPECT_TRUE(planesheet::slot_empty(&fb.b, s.g));
    const gco::bsolid* solid = rec<gco::bsolid>(&fb.b, s.solid);
    ASSERT_EQ(bsolid_face_count(solid), 1);
    EXPECT_EQ(solid->faceid[0], s.h);
    EXPECT_EQ(face_edge_use_count(rec<gco::face>(&fb.b, s.h)), 3);
    EXPECT_EQ(topology(&fb.b, s.solid), 0);
  }
}

// Face F = [-2, 2] x [0, 2] whose bottom runs from Y (0, 0) out along A to V (2, 0) and
// back along E to X (xf, 0); G = [0, 2] x [-1, 0] below A. xf 0: X on Y's place.
struct slit {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  int f0, Y, V, X, f2, f3, g0, g1;
  int e1, A, E, e2, e3, e4, eg0, eg1, eg2;
  topofix::solid_ids s;
  int F = -1, G = -1;
  explicit slit(double xf) {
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
    A = t.line(Y, V);
    E = t.line(V, X);
    e2 = t.line(X, f2);
    e3 = t.line(f2, f3);
    e4 = t.line(f3, f0);
    eg0 = t.line(Y, g0);
    eg1 = t.line(g0, g1);
    eg2 = t.line(g1, V);
    t.face({{{e1, 1}, {A, 1}, {E, 1}, {e2, 1}, {e3, 1}, {e4, 1}}});
    t.face({{{eg0, 1}, {eg1, 1}, {eg2, 1}, {A, -1}}});
    s = t.build(GCO_OSOLID);
    F = s.faces[0];
    G = s.faces[1];
  }
  // FACE_EDGE_EDGE_WIDTH on F: E's width w, the others 2 t.
  void set_spike_width(double w) {
    const double widths[6] = {2 * kTol, 2 * kTol, w, 2 * kTol, 2 * kTol, 2 * kTol};
    ASSERT_EQ(attach_check_doubles(b, F, CHECK_FACE_EDGE_EDGE_WIDTH, 6, widths), 0);
  }
};

TEST_F(SmallFeatures, SpikeEdgeIsRemovedOrItsNeighbourCutBack) {
  struct row {
    double xf;
    bool whole;
  } rows[] = {{1.0, false}, {0.0, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.xf);
    slit f(r.xf);
    f.set_spike_width(0.0);
    compact(f.b);
    testlog::captured_log log;
    ASSERT_EQ(fix_solid_small_features(f.b, kTol, f.s.solid), 0);
    EXPECT_EQ(amsg_lines(log.text()),
              (std::vector<std::string>{
                  fmt("#AMSG00 Face %d edge %d has edge-edge width value 0.000000", f.F, f.E),
                  fmt("#AMSG00 Solid %d Face %d Edge %d Edge Spike FIXED", f.s.solid, f.F, f.E)}))
        << log.text();
    if (r.whole) {
      EXPECT_EQ(planesheet::face_loops(f.b, f.F),
                planesheet::loops_text({{{f.e1, 1}, {f.e2, 1}, {f.e3, 1}, {f.e4, 1}}}));
      EXPECT_EQ(planesheet::face_loops(f.b, f.G),
                planesheet::loops_text({{{f.eg0, 1}, {f.eg1, 1}, {f.eg2, 1}, {f.E, 1}}}));
      EXPECT_TRUE(planesheet::slot_empty(f.b, f.A));
    } else {
      EXPECT_EQ(planesheet::face_loops(f.b, f.F),
                planesheet::loops_text({{{f.e1, 1}, {f.A, 1}, {f.e2, 1}, {f.e3, 1}, {f.e4, 1}}}));
      EXPECT_EQ(
          planesheet::face_loops(f.b, f.G),
          planesheet::loops_text({{{f.eg0, 1}, {f.eg1, 1}, {f.eg2, 1}, {f.E, 1}, {f.A, -1}}}));
      // A's curve now runs from Y (0, 0) to X (1, 0), and E's from V back to X.
      for (int e : {f.A, f.E}) {
        const gco::edge* er = rec<gco::edge>(f.b, e);
        const double range[2] = {0.0, 1.0};
        double pts[6];
        ASSERT_EQ(eval_gco_curve(f.b, er->curvid, 2, range, 1, pts), 0);
        for (int k = 0; k < 2; ++k) {
          const double* v = rec<gco::vertex>(f.b, er->vertid[k])->org;
          const double* p = pts + 3 * k;
          EXPECT_LT(std::fabs(p[0] - v[0]) + std::fabs(p[1] - v[1]) + std::fabs(p[2] - v[2]), 1e-9)
              << e << " end " << k;
        }
      }
      EXPECT_EQ(rec<gco::edge>(f.b, f.A)->vertid[0], f.Y);
      EXPECT_EQ(rec<gco::edge>(f.b, f.A)->vertid[1], f.X);
    }
    // A is cut where E's last sample lies, 0.1 % of E short of its end.
    EXPECT_LT(planesheet::uv_vertex_gap(f.b, f.F), r.whole ? 1e-9 : 1.0001e-3);
    EXPECT_EQ(topology(f.b, f.s.solid), 0);
  }
}

TEST_F(SmallFeatures, EdgeWithoutADoublingNeighbourIsNotReportedFixed) {
  // A square sheet: every neighbour is square to the edge, so nothing can be cut.
  facefix::fixture_block fb;
  planesheet::sheet t(&fb.b);
  const int v0 = t.vertex(0, 0), v1 = t.vertex(1, 0), v2 = t.vertex(1, 1), v3 = t.vertex(0, 1);
  const int e0 = t.line(v0, v1), e1 = t.line(v1, v2), e2 = t.line(v2, v3), e3 = t.line(v3, v0);
  t.face({{{e0, 1}, {e1, 1}, {e2, 1}, {e3, 1}}});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  double widths[4] = {0.5 * kTol, 2 * kTol, 2 * kTol, 2 * kTol};
  const std::string before = planesheet::brep_image(&fb.b);
  testlog::captured_log log;
  EXPECT_EQ(fix_face_all_edge_edge_width(&fb.b, s.faces[0], 4, widths, kTol), 0);
  EXPECT_EQ(amsg_lines(log.text()),
            std::vector<std::string>{
                fmt("#AMSG00 Face %d edge %d has edge-edge width value 0.005000", s.faces[0], e0)});
  EXPECT_EQ(planesheet::brep_image(&fb.b), before);
  for (double w : widths) EXPECT_EQ(w, 2 * kTol);  // measured again: none below t
  int index = -1;
  EXPECT_NE(find_attr_by_code(&fb.b, s.faces[0], CHECK_FACE_EDGE_EDGE_WIDTH, &index), 0);
}

// The butterfly: lobes L = (0,0) X (0,2) and R = X (2,0) (2,2) meeting at X = (1, 1),
// where the loop passes twice through two vertices at one place.
struct butterfly {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  int L0, X1, R1, R0, X2, L1;
  int a, bb, r, c, d, l;
  topofix::solid_ids s;
  int F = -1;
  butterfly() {
    planesheet::sheet t(b);
    L0 = t.vertex(0, 0);
    X1 = t.vertex(1, 1);
    R1 = t.vertex(2, 0);
    R0 = t.vertex(2, 2);
    X2 = t.vertex(1, 1);
    L1 = t.vertex(0, 2);
    a = t.line(L0, X1);
    bb = t.line(X1, R1);
    r = t.line(R1, R0);
    c = t.line(R0, X2);
    d = t.line(X2, L1);
    l = t.line(L1, L0);
    t.face({{{a, 1}, {bb, 1}, {r, 1}, {c, 1}, {d, 1}, {l, 1}}});
    s = t.build(GCO_OSOLID);
    F = s.faces[0];
  }
};

TEST_F(SmallFeatures, PinchedFaceIsCutInTwo) {
  butterfly f;
  ASSERT_EQ(topology(f.b, f.s.solid), 0);
  const double touch[5] = {(double)curve_of(f.b, f.a), (double)curve_of(f.b, f.d), 1.0, 1.0, 0.0};
  ASSERT_EQ(attach_check_doubles(f.b, f.F, CHECK_FACE_SELF_INTERSECT, 5, touch), 0);
  compact(f.b);
  testlog::captured_log log;
  ASSERT_EQ(fix_solid_small_features(f.b, kTol, f.s.solid), 0);
  const int S = f.s.solid, F = f.F;
  EXPECT_EQ(amsg_lines(log.text()),
            (std::vector<std::string>{
                fmt("#AMSG00 Face %d has self intersect at 1.000000, 1.000000, 0.000000", F),
                fmt("#AMSG00 Solid %d Face %d fixed at 1.000000, 1.000000, 0.000000", S, F),
                fmt("#AMSG00 Solid %d Pinched Face %d FIXED", S, F)}))
      << log.text();
  const gco::bsolid* solid = rec<gco::bsolid>(f.b, S);
  ASSERT_EQ(bsolid_face_count(solid), 2);
  ASSERT_EQ(solid->faceid[0], F);
  const int N = solid->faceid[1];
  // The right lobe stays, the left one is the new face after it.
  EXPECT_EQ(planesheet::face_loops(f.b, F),
            planesheet::loops_text({{{f.bb, 1}, {f.r, 1}, {f.c, 1}}}));
  EXPECT_EQ(planesheet::face_loops(f.b, N),
            planesheet::loops_text({{{f.a, 1}, {f.d, 1}, {f.l, 1}}}));
  // Each lobe is a triangle of area 1 (twice the area, counter-clockwise: -2).
  for (int face : {F, N}) {
    double area = 0.0;
    ASSERT_EQ(face_uv_loop_area(f.b, face, &area), 0);
    EXPECT_NEAR(area, -2.0, 1e-9) << face;
    EXPECT_LT(planesheet::uv_vertex_gap(f.b, face), 1e-9);
  }
  EXPECT_EQ(topology(f.b, S), 0);
}

TEST_F(SmallFeatures, FaceWithTwoPinchesIsCutAtBoth) {
  // Three lobes in a row touching at X = (1, 1) and Y = (3, 1); only the touch at X is known
  // at the start, the one at Y is found by the checks after the first cut.
  facefix::fixture_block fb;
  planesheet::sheet t(&fb.b);
  const int A0 = t.vertex(0, 0), X1 = t.vertex(1, 1), B0 = t.vertex(2, 0), Y1 = t.vertex(3, 1),
            C0 = t.vertex(4, 0), C1 = t.vertex(4, 2), Y2 = t.vertex(3, 1), B1 = t.vertex(2, 2),
            X2 = t.vertex(1, 1), A1 = t.vertex(0, 2);
  const std::vector<int> ring = {A0, X1, B0, Y1, C0, C1, Y2, B1, X2, A1};
  std::vector<int> e;
  loop l;
  for (size_t i = 0; i < ring.size(); ++i) {
    e.push_back(t.line(ring[i], ring[(i + 1) % ring.size()]));
    l.push_back({e.back(), 1});
  }
  t.face({l});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  const int F = s.faces[0];
  const double touch[5] = {(double)curve_of(&fb.b, e[0]), (double)curve_of(&fb.b, e[8]), 1.0, 1.0,
                           0.0};
  ASSERT_EQ(attach_check_doubles(&fb.b, F, CHECK_FACE_SELF_INTERSECT, 5, touch), 0);
  compact(&fb.b);
  testlog::captured_log log;
  ASSERT_EQ(fix_pinched_face(&fb.b, F, kTol), 0);
  EXPECT_EQ(amsg_lines(log.text()),
            (std::vector<std::string>{
                fmt("#AMSG00 Face %d has self intersect at 1.000000, 1.000000, 0.000000", F),
                fmt("#AMSG00 Solid %d Face %d fixed at 1.000000, 1.000000, 0.000000", s.solid, F),
                fmt("#AMSG00 Face %d has self intersect at 3.000000, 1.000000, 0.000000", F),
                fmt("#AMSG00 Solid %d Face %d fixed at 3.000000, 1.000000, 0.000000", s.solid, F)}))
      << log.text();
  // Lobes of areas 1, 2 and 1 (twice the area, counter-clockwise: negative).
  const gco::bsolid* solid = rec<gco::bsolid>(&fb.b, s.solid);
  ASSERT_EQ(bsolid_face_count(solid), 3);
  std::vector<double> areas;
  for (int k = 0; k < 3; ++k) {
    double area = 0.0;
    ASSERT_EQ(face_uv_loop_area(&fb.b, solid->faceid[k], &area), 0);
    areas.push_back(std::round(area * 1e9) / 1e9);
    EXPECT_LT(planesheet::uv_vertex_gap(&fb.b, solid->faceid[k]), 1e-9);
  }
  std::sort(areas.begin(), areas.end());
  EXPECT_EQ(areas, (std::vector<double>{-4.0, -2.0, -2.0}));
  EXPECT_EQ(solid->faceid[0], F);
  EXPECT_EQ(topology(&fb.b, s.solid), 0);
}

TEST_F(SmallFeatures, DoubledEdgeAtAPinchIsMergedAway) {
  // A square whose bottom has a spike P -> T -> P standing into the face at P = (1, 0).
  facefix::fixture_block fb;
  planesheet::sheet t(&fb.b);
  const int Q0 = t.vertex(0, 0), P = t.vertex(1, 0), T = t.vertex(1, 1), Q1 = t.vertex(2, 0),
            Q2 = t.vertex(2, 2), Q3 = t.vertex(0, 2);
  const int a = t.line(Q0, P), s1 = t.line(P, T), n = t.line(T, P), b = t.line(P, Q1),
            r = t.line(Q1, Q2), top = t.line(Q2, Q3), l = t.line(Q3, Q0);
  t.face({{{a, 1}, {s1, 1}, {n, 1}, {b, 1}, {r, 1}, {top, 1}, {l, 1}}});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  const int F = s.faces[0];
  const double touch[5] = {(double)curve_of(&fb.b, a), (double)curve_of(&fb.b, n), 1.0, 0.0, 0.0};
  ASSERT_EQ(attach_check_doubles(&fb.b, F, CHECK_FACE_SELF_INTERSECT, 5, touch), 0);
  testlog::captured_log log;
  ASSERT_EQ(fix_solid_small_features(&fb.b, kTol, s.solid), 0);
  EXPECT_EQ(amsg_lines(log.text()),
            (std::vector<std::string>{
                fmt("#AMSG00 Face %d has self intersect at 1.000000, 0.000000, 0.000000", F),
                fmt("#AMSG00 Solid %d Face %d fixed at 1.000000, 0.000000, 0.000000", s.solid, F),
                fmt("#AMSG00 Solid %d Pinched Face %d FIXED", s.solid, F)}))
      << log.text();
  EXPECT_EQ(planesheet::face_loops(&fb.b, F),
            planesheet::loops_text({{{a, 1}, {b, 1}, {r, 1}, {top, 1}, {l, 1}}}));
  EXPECT_TRUE(planesheet::slot_empty(&fb.b, s1));
  EXPECT_TRUE(planesheet::slot_empty(&fb.b, n));
  EXPECT_EQ(bsolid_face_count(rec<gco::bsolid>(&fb.b, s.solid)), 1);
  EXPECT_EQ(topology(&fb.b, s.solid), 0);
}

TEST_F(SmallFeatures, HoleTouchingTheBoundaryIsJoinedToIt) {
  // The square [0, 4]^2 with a triangular hole whose corner H1 touches the bottom edge
  // inside it at (2, 0): the bottom edge is split there and the two loops become one.
  facefix::fixture_block fb;
  planesheet::sheet t(&fb.b);
  const int q0 = t.vertex(0, 0), q1 = t.vertex(4, 0), q2 = t.vertex(4, 4), q3 = t.vertex(0, 4);
  const int H1 = t.vertex(2, 0), H3 = t.vertex(1, 1), H2 = t.vertex(3, 1);
  const int e0 = t.line(q0, q1), e1 = t.line(q1, q2), e2 = t.line(q2, q3), e3 = t.line(q3, q0);
  const int h1 = t.line(H1, H3), h2 = t.line(H3, H2), h3 = t.line(H2, H1);
  t.face({{{e0, 1}, {e1, 1}, {e2, 1}, {e3, 1}}, {{h1, 1}, {h2, 1}, {h3, 1}}});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  const int F = s.faces[0];
  const double p[3] = {2, 0, 0};
  const int first_new = fb.b.count;
  compact(&fb.b);
  ASSERT_EQ(cut_face_at_pinch(&fb.b, F, e0, curve_of(&fb.b, h3), p, kTol), 0);
  const int half = first_new + 1;  // the split appends curve, edge, vertex
  ASSERT_EQ(fb.b.slots[half].header->type, GCO_EDGE);
  EXPECT_EQ(planesheet::face_loops(&fb.b, F),
            planesheet::loops_text(
                {{{e0, 1}, {h1, 1}, {h2, 1}, {h3, 1}, {half, 1}, {e1, 1}, {e2, 1}, {e3, 1}}}));
  EXPECT_LT(planesheet::uv_vertex_gap(&fb.b, F), 1e-9);
  EXPECT_EQ(topology(&fb.b, s.solid), 0);
}

TEST_F(SmallFeatures, FailedPinchCutIsReportedNotFixed) {
  butterfly f;
  // Both touching entities the same edge: no cut can be made there.
  const double touch[5] = {(double)f.a, (double)curve_of(f.b, f.a), 1.0, 1.0, 0.0};
  ASSERT_EQ(attach_check_doubles(f.b, f.F, CHECK_FACE_SELF_INTERSECT, 5, touch), 0);
  const std::string before = planesheet::brep_image(f.b);
  testlog::captured_log log;
  ASSERT_EQ(fix_solid_small_features(f.b, kTol, f.s.solid), 0);
  const int S = f.s.solid, F = f.F;
  const std::vector<std::string> lines = amsg_lines(log.text());
  ASSERT_GE(lines.size(), 3u) << log.text();
  EXPECT_EQ(lines[0], fmt("#AMSG00 Face %d has self intersect at 1.000000, 1.000000, 0.000000", F));
  EXPECT_EQ(lines[1],
            fmt("#AMSG00 Solid %d Face %d fix failed at 1.000000, 1.000000, 0.000000", S, F));
  EXPECT_EQ(lines[2], fmt("#AMSG00 Solid %d Pinched Face %d NOT fixed (err=-1)", S, F));
  EXPECT_EQ(log.text().find("Pinched Face " + std::to_string(F) + " FIXED"), std::string::npos);
}

TEST_F(SmallFeatures, SolidLosingEveryFaceBecomesAnEmptyOpenSolid) {
  facefix::fixture_block fb;
  planesheet::sheet t(&fb.b);
  const double h = 0.1 * kTol;
  const int v0 = t.vertex(0, 0), v1 = t.vertex(h, 0), v2 = t.vertex(0, h);
  const int e0 = t.line(v0, v1), e1 = t.line(v1, v2), e2 = t.line(v2, v0);
  t.face({{{e0, 1}, {e1, 1}, {e2, 1}}});
  topofix::solid_ids s = t.build(GCO_BSOLID);
  for (int e : {e0, e1, e2})
    ASSERT_EQ(attach_check_doubles(&fb.b, e, CHECK_EDGE_CURVE_LENGTH, 1, &h), 0);
  const int slot_id = fb.b.slots[s.solid].id;
  testlog::captured_log log;
  ASSERT_EQ(fix_solid_small_features(&fb.b, kTol, s.solid), 0);
  const std::vector<std::string> lines = amsg_lines(log.text());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), fmt("#AMSG00 Solid %d Face %d Small Edge REMOVED", s.solid, s.faces[0]));
  EXPECT_EQ(lines.back(), "#AMSG00 Removal of small features has led to deletion of solid")
      << log.text();
  ASSERT_NE(fb.b.slots[s.solid].header, nullptr);
  EXPECT_EQ(fb.b.slots[s.solid].header->type, GCO_OSOLID);
  EXPECT_EQ(fb.b.slots[s.solid].id, slot_id);
  const gco::bsolid* solid = rec<gco::bsolid>(&fb.b, s.solid);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->nshells, 1);
  EXPECT_EQ(solid->nfaces[0], 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 0);
}

TEST_F(SmallFeatures, CyclesRunWhileSomethingChangesAndAtMostThree) {
  progress_log.debug = 1;
  {
    // Nothing to repair: one cycle.
    facefix::fixture_block fb;
    planesheet::sheet spare(&fb.b);
    topofix::split_corner_box box = topofix::add_split_corner_box(&fb.b, 0.5);
    testlog::captured_log log;
    progress_log.debug = 1;
    ASSERT_EQ(fix_solid_small_features(&fb.b, kTol, box.s.solid), 0);
    EXPECT_EQ(occurrences(log.text(), "INFO : Processing fix_opt=1 loop"), 1);
    EXPECT_EQ(occurrences(log.text(), "INFO : Processing fix_opt=4 loop"), 1);
  }
  {
    // One repair in the first cycle, nothing left for the second.
    facefix::fixture_block fb;
    planesheet::sheet spare(&fb.b);
    topofix::split_corner_box box = topofix::add_split_corner_box(&fb.b, 0.1 * kTol);
    const double length = 0.1 * kTol;
    attach_check_doubles(&fb.b, box.short_edge, CHECK_EDGE_CURVE_LENGTH, 1, &length);
    testlog::captured_log log;
    progress_log.debug = 1;
    ASSERT_EQ(fix_solid_small_features(&fb.b, kTol, box.s.solid), 0);
    EXPECT_EQ(occurrences(log.text(), "INFO : Processing fix_opt=1 loop"), 2);
  }
  {
    // A spike whose tip stands half a tolerance off its neighbour, on a face without uv
    // curves: its cut cannot be made, so every cycle tries it again.
    facefix::fixture_block fb;
    planesheet::sheet spare(&fb.b);
    topofix::builder& t = spare.t;
    const int f0 = t.vertex(-2, 0, 0), Y = t.vertex(0, 0, 0), V = t.vertex(2, 0, 0),
              X = t.vertex(1, 0.5 * kTol, 0), f2 = t.vertex(1, 2, 0), f3 = t.vertex(-2, 2, 0);
    const int e1 = t.line(f0, Y), A = t.line(Y, V), E = t.line(V, X), e2 = t.line(X, f2),
              e3 = t.line(f2, f3), e4 = t.line(f3, f0);
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    t.face(t.plane(org, u, v), {{{e1, 1}, {A, 1}, {E, 1}, {e2, 1}, {e3, 1}, {e4, 1}}});
    topofix::solid_ids s = t.build(GCO_OSOLID);
    const double widths[6] = {2 * kTol, 2 * kTol, 0.0, 2 * kTol, 2 * kTol, 2 * kTol};
    attach_check_doubles(&fb.b, s.faces[0], CHECK_FACE_EDGE_EDGE_WIDTH, 6, widths);
    testlog::captured_log log;
    progress_log.debug = 1;
    EXPECT_EQ(fix_solid_small_features(&fb.b, kTol, s.solid), 0);
    EXPECT_EQ(occurrences(log.text(), "INFO : Processing fix_opt=1 loop"), 3) << log.text();
    EXPECT_EQ(occurrences(log.text(), "INFO : Processing fix_opt=4 loop"), 3);
    EXPECT_EQ(occurrences(log.text(),
                          fmt("#AMSG00 Face %d edge %d has edge-edge width value", s.faces[0], E)),
              3);
    EXPECT_EQ(occurrences(log.text(), "Edge Spike FIXED"), 0);
  }
}

TEST_F(SmallFeatures, FaceDeletionAndTheChangeList) {
  facefix::fixture_block fb;
  planesheet::sheet t(&fb.b);
  const int v0 = t.vertex(0, 0), v1 = t.vertex(1, 0), v2 = t.vertex(0, 1);
  const int e0 = t.line(v0, v1), e1 = t.line(v1, v2), e2 = t.line(v2, v0);
  t.face({{{e0, 1}, {e1, 1}, {e2, 1}}});
  t.face({{{e0, -1}, {e2, -1}, {e1, -1}}});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  const int F = s.faces[0], G = s.faces[1];
  gco::face* g = rec<gco::face>(&fb.b, G);
  const int g_surface = g->surfid;
  // A face with uses cannot go.
  EXPECT_EQ(delete_solid_face(&fb.b, F), -1);
  // G, emptied of its loop, goes with its surface while the list is off: nothing recorded.
  free_face_uv_curves(g);
  g->ndom = 0;
  testlog::captured_log log;
  ASSERT_EQ(delete_solid_face(&fb.b, G), 0);
  EXPECT_NE(log.text().find(fmt("INFO  : deleting face %d from solid %d\n", G, s.solid)),
            std::string::npos);
  EXPECT_TRUE(planesheet::slot_empty(&fb.b, G));
  EXPECT_TRUE(planesheet::slot_empty(&fb.b, g_surface));
  EXPECT_TRUE(entity_changes().empty());
  EXPECT_EQ(bsolid_face_count(rec<gco::bsolid>(&fb.b, s.solid)), 1);
  // F, sharing its surface with no other face, goes last and takes the solid with it.
  set_entity_change_log(1);
  gco::face* f = rec<gco::face>(&fb.b, F);
  const int f_surface = f->surfid;
  free_face_uv_curves(f);
  f->nedges[0] = 0;
  const int face_id = fb.b.slots[F].id, surf_id = fb.b.slots[f_surface].id,
            solid_id = fb.b.slots[s.solid].id;
  ASSERT_EQ(delete_solid_face(&fb.b, F), 0);
  EXPECT_TRUE(planesheet::slot_empty(&fb.b, s.solid));
  const std::vector<entity_change>& list = entity_changes();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id, face_id);
  EXPECT_EQ(list[0].type, GCO_FACE);
  EXPECT_EQ(list[1].id, surf_id);
  EXPECT_EQ(list[1].type, GCO_PLANE);
  EXPECT_EQ(list[2].id, solid_id);
  EXPECT_EQ(list[2].type, GCO_OSOLID);
  for (const entity_change& c : list) EXPECT_EQ(c.kind, 1);
  EXPECT_EQ(entity_change_totals().faces, 1);
  EXPECT_EQ(entity_change_totals().solids, 1);
  EXPECT_EQ(entity_change_totals().edges, 0);
}

TEST_F(SmallFeatures, SharedSurfaceStaysWithTheFaceThatUsesIt) {
  facefix::fixture_block fb;
  planesheet::sheet t(&fb.b);
  const int v0 = t.vertex(0, 0), v1 = t.vertex(1, 0), v2 = t.vertex(0, 1);
  const int e0 = t.line(v0, v1), e1 = t.line(v1, v2), e2 = t.line(v2, v0);
  t.face({{{e0, 1}, {e1, 1}, {e2, 1}}});
  t.face({{{e0, -1}, {e2, -1}, {e1, -1}}});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  gco::face* g = rec<gco::face>(&fb.b, s.faces[1]);
  const int shared = rec<gco::face>(&fb.b, s.faces[0])->surfid;
  g->surfid = shared;
  free_face_uv_curves(g);
  g->ndom = 0;
  ASSERT_EQ(delete_solid_face(&fb.b, s.faces[1]), 0);
  EXPECT_EQ(fb.b.slots[shared].header->type, GCO_PLANE);
  EXPECT_NE(fb.b.slots[shared].record, nullptr);
}

}  // namespace
