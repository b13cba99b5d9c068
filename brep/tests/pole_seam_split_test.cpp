// Edge splits at surface poles and vertex loops at poles: a sphere meridian cut exactly at
// the pole (slots, links, curve pieces, uv pieces evaluated back onto the sphere), the cases
// that must not split, the unmatched other use, the uv parameter of a point, the use split,
// and the vertex loop that a hemisphere needs at its pole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/pole_seam_split.h"
#include "brep/check/topology_check.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/split_fixtures.h"

namespace {

using splitfix::kSphereC;
using splitfix::kSphereR;

gco::face* face_of(gco_block& b, int id) { return static_cast<gco::face*>(b.slots[id].record); }
gco::edge* edge_of(gco_block& b, int id) { return static_cast<gco::edge*>(b.slots[id].record); }
gco::vertex* vertex_of(gco_block& b, int id) {
  return static_cast<gco::vertex*>(b.slots[id].record);
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

void north_pole(double* p) {
  p[0] = kSphereC[0], p[1] = kSphereC[1], p[2] = kSphereC[2] + kSphereR;
}

std::vector<int> uses(gco_block& b, int face) {
  gco::face* f = face_of(b, face);
  return std::vector<int>(f->edgeptr, f->edgeptr + face_edge_use_count(f));
}

// Ends of a uv curve evaluated on the surface: [0..2] start, [3..5] end.
void uv_ends_on_surface(gco_block& b, int surface, gco::pcurve* pc, double* ends) {
  double lo, hi, q[6];
  get_pcurve_extents(pc, &lo, &hi);
  const double t[2] = {lo, hi};
  ASSERT_EQ(eval_pcurve_points(pc, 2, t, 0, q), 0);
  const double uv[4] = {q[0], q[1], q[3], q[4]};
  ASSERT_EQ(eval_surface_points(&b, surface, 2, uv, ends), 0);
}

class PoleSeamSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override { reset_options(); }
};

TEST_F(PoleSeamSplit, MeridianOverThePoleIsSplitThere) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto m = splitfix::add_meridian_pair(&b, 0.0, M_PI);
  ASSERT_EQ(check_brep_topology(&b, m.solid), 0);
  const int n = b.count;
  const int old_curve = edge_of(b, m.N)->curvid;

  ASSERT_EQ(split_edges_at_degenerate(m.faces[0], &b), 0);
  ASSERT_EQ(b.count, n + 3);
  const int E = n, C = n + 1, V = n + 2;  // edge, curve, vertex
  ASSERT_EQ(b.slots[E].header->type, GCO_EDGE);
  ASSERT_EQ(b.slots[C].header->type, GCO_CONIC);
  ASSERT_EQ(b.slots[V].header->type, GCO_VERTEX);
  EXPECT_EQ(b.slots[E].id, b.slots[m.N].id);
  EXPECT_EQ(b.slots[V].id, b.slots[m.vN0].id);

  // The new vertex sits on the pole and joins the two pieces.
  double pole[3];
  north_pole(pole);
  gco::vertex* v = vertex_of(b, V);
  EXPECT_LT(dist(v->org, pole), 1e-9);
  ASSERT_EQ(v->ncurves, 2);
  EXPECT_EQ(v->edgelist[0], m.N);
  EXPECT_EQ(v->edgelist[1], E);
  EXPECT_EQ(edge_of(b, m.N)->vertid[1], V);
  EXPECT_EQ(edge_of(b, E)->vertid[0], V);
  EXPECT_EQ(edge_of(b, E)->vertid[1], m.vN1);
  EXPECT_EQ(edge_of(b, E)->curvid, C);
  EXPECT_EQ(edge_of(b, E)->nface, 2);
  gco::vertex* w = vertex_of(b, m.vN1);
  EXPECT_EQ(std::count(w->edgelist, w->edgelist + w->ncurves, E), 1);
  EXPECT_EQ(std::count(w->edgelist, w->edgelist + w->ncurves, m.N), 0);

  // The two curve pieces: on the sphere, meeting at the pole, ending at the old ends.
  for (int curve : {old_curve, C}) {
    double t0, t1;
    ASSERT_EQ(get_curve_extents(&b, curve, &t0, &t1), 0);
    for (double f : {0.0, 0.3, 0.7, 1.0}) {
      const double t = t0 + f * (t1 - t0);
      double p[3];
      ASSERT_EQ(eval_gco_curve(&b, curve, 1, &t, 0, p), 0);
      EXPECT_NEAR(dist(p, kSphereC), kSphereR, 1e-9);
      if (f == 1.0 && curve == old_curve) {
        EXPECT_LT(dist(p, pole), 1e-9);
      }
      if (f == 0.0 && curve == C) {
        EXPECT_LT(dist(p, pole), 1e-9);
      }
      if (f == 1.0 && curve == C) {
        EXPECT_LT(dist(p, vertex_of(b, m.vN1)->org), 1e-9);
      }
    }
  }

  // Both faces have one more use; the reversed use has the new edge first.
  EXPECT_EQ(uses(b, m.faces[0]), (std::vector<int>{m.N, E, m.S1, m.S2}));
  EXPECT_EQ(uses(b, m.faces[1]), (std::vector<int>{m.S2, m.S1, E, m.N}));
  EXPECT_EQ(face_of(b, m.faces[1])->nedges[0], 4);
  EXPECT_EQ(check_brep_topology(&b, m.solid), 0);

  // Nothing is left to split, from either face.
  EXPECT_EQ(split_edges_at_degenerate(m.faces[0], &b), 0);
  EXPECT_EQ(split_edges_at_degenerate(m.faces[1], &b), 0);
  EXPECT_EQ(b.count, n + 3);

  // Open CASCADE takes the split sphere: the uv curves of both faces reach the pole at the
  // new vertex from either side, so each wire closes there (along the pole line) and the
  // two faces make the whole ball.
  for (int f : m.faces) ASSERT_EQ(generate_face_edge_data(&b, f, 1e-5, 1), 0);
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&b, m.solid, 1e-5, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  EXPECT_LT(occtbrep::occt_max_edge_tolerance(shape), 1e-4);
  const double ball = 4.0 / 3.0 * M_PI * kSphereR * kSphereR * kSphereR;
  EXPECT_NEAR(std::fabs(occtbrep::occt_volume(shape)), ball, 1e-5 * ball);
}

TEST_F(PoleSeamSplit, UvCurvesOfBothUsesAreCutAtThePole) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto m = splitfix::add_meridian_pair(&b, 0.0, M_PI);
  // N in face 0 (longitudes 0 .. pi): up the meridian v = 0, along the pole line, down
  // v = pi. In face 1 it runs backwards on the far side (v = pi .. 2 pi).
  const double h = M_PI / 2;
  gco::face* f0 = face_of(b, m.faces[0]);
  gco::face* f1 = face_of(b, m.faces[1]);
  f0->edgecurve[0] =
      static_cast<gco::pcurve*>(splitfix::uv_polyline({0, 0, h, 0, h, M_PI, 0, M_PI}));
  f1->edgecurve[2] = static_cast<gco::pcurve*>(
      splitfix::uv_polyline({0, M_PI, h, M_PI, h, 2 * M_PI, 0, 2 * M_PI}));
  const int n = b.count;
  ASSERT_EQ(split_edges_at_degenerate(m.faces[0], &b), 0);
  ASSERT_EQ(b.count, n + 3);
  const int E = n, V = n + 2;
  double pole[3];
  north_pole(pole);
  const double* start = vertex_of(b, m.vN0)->org;
  const double* end = vertex_of(b, m.vN1)->org;
  struct piece {
    int face, use;
    const double *from, *to;
  };
  // Each piece's uv curve, evaluated on the sphere, runs between the vertices of its use.
  const piece pieces[] = {{m.faces[0], 0, start, pole}, {m.faces[0], 1, pole, end},
                          {m.faces[1], 2, end, pole},   {m.faces[1], 3, pole, start}};
  for (const piece& p : pieces) {
    gco::face* f = face_of(b, p.face);
    ASSERT_NE(f->edgecurve[p.use], nullptr);
    double ends[6];
    uv_ends_on_surface(b, m.sphere, f->edgecurve[p.use], ends);
    EXPECT_LT(dist(ends, p.from), 1e-7) << p.face << " " << p.use;
    EXPECT_LT(dist(ends + 3, p.to), 1e-7) << p.face << " " << p.use;
  }
  EXPECT_EQ(uses(b, m.faces[1])[2], E);
  EXPECT_LT(dist(vertex_of(b, V)->org, pole), 1e-9);
  EXPECT_EQ(check_brep_topology(&b, m.solid), 0);
}

// Meridians that end at the pole, or leave a piece beyond it too short to keep, are not
// split; the shortness is in millimetres, so it depends on the unit factor.
TEST_F(PoleSeamSplit, SplitOnlyWhereBothPiecesAreLongEnough) {
  struct split_case {
    const char* what;
    double a1, units;
    int added;
  };
  const double h = M_PI / 2;
  const split_case cases[] = {
      {"ends at the pole", h, 1.0, 0},
      {"piece beyond the pole 0.0008 mm", h + 0.0004, 1.0, 0},
      {"piece beyond the pole 0.0012 mm", h + 0.0006, 1.0, 3},
      {"0.0008 inch is long enough", h + 0.0004, 25.4, 3},
  };
  for (const auto& c : cases) {
    splitfix::fixture_block fb;
    gco_block& b = fb.b;
    run_options.units_factor = c.units;
    const auto m = splitfix::add_meridian_pair(&b, 0.0, c.a1);
    const int n = b.count;
    EXPECT_EQ(split_edges_at_degenerate(m.faces[0], &b), 0) << c.what;
    EXPECT_EQ(b.count, n + c.added) << c.what;
    EXPECT_EQ(face_edge_use_count(face_of(b, m.faces[1])), 3 + c.added / 3) << c.what;
    EXPECT_EQ(check_brep_topology(&b, m.solid), 0) << c.what;
  }
}

// The same rule on a Nurbs meridian, whose length is measured only where half its chord
// does not already make both pieces long enough: the split happens exactly where the
// measured length says both pieces pass 0.001 mm, both where the chord settles it and where
// it does not.
TEST_F(PoleSeamSplit, NurbsMeridianSplitsWhereItsLengthSays) {
  const double h = M_PI / 2;
  struct nurbs_case {
    const char* what;
    double beyond;  // angle past the pole
    bool chord_settles;
  };
  const nurbs_case cases[] = {
      {"piece beyond the pole 0.0006 mm", 0.0003, false},
      {"piece beyond the pole 0.0016 mm", 0.0008, false},
      {"piece beyond the pole 0.02 mm", 0.01, true},
  };
  int splits = 0;
  for (const auto& c : cases) {
    splitfix::fixture_block fb;
    gco_block& b = fb.b;
    const auto m = splitfix::add_meridian_pair(&b, 0.0, h + c.beyond);
    const int curve = edge_of(b, m.N)->curvid;
    gco::pcurve* pc = nullptr;
    gco::pcurve* measured = nullptr;
    ASSERT_EQ(conic_to_nurbs_pcurve(static_cast<gco::conic*>(b.slots[curve].record), &pc), 0);
    ASSERT_EQ(conic_to_nurbs_pcurve(static_cast<gco::conic*>(b.slots[curve].record), &measured),
              0);
    free_gco_data(b.slots, curve);
    b.slots[curve].record = pc;
    b.slots[curve].header->type = GCO_PCURVE;

    // What measuring the whole length decides, and what half the chord would.
    double w = 0.0, a = 0.0, e = 0.0, t = 0.0, d = 0.0, foot[3], pole[3], ends[6];
    ASSERT_EQ(pcurve_length(measured, &w), 0);
    free_pcurve(&measured);
    EXPECT_NEAR(w, kSphereR * (h + c.beyond), 1e-6 * w) << c.what;
    north_pole(pole);
    ASSERT_EQ(project_point_to_curve(&b, curve, pole, foot, &t, &d), 0);
    ASSERT_EQ(get_curve_extents(&b, curve, &a, &e), 0);
    const double te[2] = {a, e};
    ASSERT_EQ(eval_gco_curve(&b, curve, 2, te, 0, ends), 0);
    const double chord = dist(ends, ends + 3);
    auto long_enough = [&](double len) {
      return (t - a) * len / (e - a) > 0.001 && (e - t) * len / (e - a) > 0.001;
    };
    EXPECT_EQ(long_enough(0.5 * chord), c.chord_settles) << c.what;
    const bool split = long_enough(w);
    splits += split ? 1 : 0;

    const int n = b.count;
    EXPECT_EQ(split_edges_at_degenerate(m.faces[0], &b), 0) << c.what;
    EXPECT_EQ(b.count, n + (split ? 3 : 0)) << c.what;
    if (split) {
      EXPECT_LT(dist(vertex_of(b, n + 2)->org, pole), 1e-7) << c.what;
    }
    EXPECT_EQ(check_brep_topology(&b, m.solid), 0) << c.what;
  }
  // One case is left whole, and one split without the chord settling it.
  EXPECT_EQ(splits, 2);
}

// Edges are passed over by the box of their control points before the pole is projected:
// a rational meridian whose points are stored off a far origin still reaches the box test
// with the origin added, and is split at the pole; moved off the sphere by more than the
// split distance (0.05 mm), it is not.
TEST_F(PoleSeamSplit, NurbsMeridianOffItsOriginIsStillSplit) {
  struct shift_case {
    const char* what;
    double lift;  // along the pole's direction, the meridian moved by this
    int added;
  };
  const shift_case cases[] = {{"on the sphere", 0.0, 3}, {"0.06 mm beyond the pole", 0.06, 0}};
  for (const auto& c : cases) {
    splitfix::fixture_block fb;
    gco_block& b = fb.b;
    const auto m = splitfix::add_meridian_pair(&b, 0.0, M_PI);
    const int curve = edge_of(b, m.N)->curvid;
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(conic_to_nurbs_pcurve(static_cast<gco::conic*>(b.slots[curve].record), &pc), 0);
    ASSERT_NE(pc->rational, 0) << c.what;
    const double origin[3] = {40.0, -25.0, 30.0};
    for (int i = 0; i < pc->npoints; ++i)
      for (int k = 0; k < 3; ++k) pc->points[4 * i + k] += pc->origin[k] - origin[k];
    for (int k = 0; k < 3; ++k) pc->origin[k] = origin[k];
    pc->origin[2] += c.lift;
    free_gco_data(b.slots, curve);
    b.slots[curve].record = pc;
    b.slots[curve].header->type = GCO_PCURVE;
    double pole[3], foot[3], t = 0.0, d = 0.0;
    north_pole(pole);
    ASSERT_EQ(project_point_to_curve(&b, curve, pole, foot, &t, &d), 0);
    EXPECT_NEAR(d, c.lift, 1e-9) << c.what;
    const int n = b.count;
    EXPECT_EQ(split_edges_at_degenerate(m.faces[0], &b), 0) << c.what;
    EXPECT_EQ(b.count, n + c.added) << c.what;
    if (c.added) {
      EXPECT_LT(dist(vertex_of(b, n + 2)->org, pole), 1e-7) << c.what;
    }
  }
}

// When the edge's other use cannot be found, nothing is cut (the curve, the count and both
// faces stay) and the two messages say why.
TEST_F(PoleSeamSplit, UnmatchedOtherUseRefusesBeforeCutting) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto m = splitfix::add_meridian_pair(&b, 0.0, M_PI);
  face_of(b, m.faces[1])->edgeptr[2] = 0;  // face 1 no longer uses N
  const int n = b.count;
  testlog::captured_log log;
  EXPECT_EQ(split_edges_at_degenerate(m.faces[0], &b), -1);
  EXPECT_EQ(b.count, n);
  EXPECT_EQ(uses(b, m.faces[0]), (std::vector<int>{m.N, m.S1, m.S2}));
  EXPECT_EQ(edge_of(b, m.N)->vertid[1], m.vN1);
  double t0, t1;
  ASSERT_EQ(get_curve_extents(&b, edge_of(b, m.N)->curvid, &t0, &t1), 0);
  EXPECT_NEAR(t1, M_PI, 1e-12);
  const std::string text = log.text();
  EXPECT_NE(text.find("Normal at split"), std::string::npos);
  EXPECT_NE(text.find("Error in processing for sphere edge split - cannot match edge " +
                      std::to_string(m.N)),
            std::string::npos);
}

// The uv parameter of a point: a meridian segment u -1 .. 1 at v 0.3 (and a bent polyline
// across a knot); the point's latitude gives the parameter in closed form, also for a point
// off the surface along its normal.
TEST_F(PoleSeamSplit, UvParameterOfAPointOnTheSphere) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto m = splitfix::add_meridian_pair(&b, 0.0, M_PI);
  struct uv_case {
    std::vector<double> uv;
    double u;        // latitude of the point
    double expect;   // parameter
  };
  const uv_case cases[] = {
      {{-1, 0.3, 1, 0.3}, 0.37, 0.685},
      {{-1, 0.3, 1, 0.3}, -0.999, 0.0005},
      {{-1.2, 0.3, 0.2, 0.3, 0.2, 1.3}, -0.4, 0.8 / 1.4},
  };
  for (const auto& c : cases) {
    auto* pc = static_cast<gco::pcurve*>(splitfix::uv_polyline(c.uv));
    for (double scale : {1.0, 1.1}) {
      const double uv[2] = {c.u, 0.3};
      double p[3];
      ASSERT_EQ(eval_surface_points(&b, m.sphere, 1, uv, p), 0);
      for (int i = 0; i < 3; ++i) p[i] = kSphereC[i] + scale * (p[i] - kSphereC[i]);
      double t = -1.0;
      ASSERT_EQ(eval_face_edge_points(&b, m.sphere, pc, p, &t), 0);
      EXPECT_NEAR(t, c.expect, 1e-7) << c.u << " " << scale;
    }
    free_pcurve(&pc);
  }
}

// A use split on its own: the forward use keeps the old edge first, the reversed use takes
// the new edge first; the uv parts meet at the split parameter. A parameter outside the curve
// is refused with the face unchanged.
TEST_F(PoleSeamSplit, UseSplitCutsTheUvCurve) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto m = splitfix::add_meridian_pair(&b, 0.0, M_PI);
  for (int which = 0; which < 2; ++which) {
    const int face = m.faces[which];
    const int use = which == 0 ? 0 : 2;  // N's use
    gco::face* f = face_of(b, face);
    f->edgecurve[use] = static_cast<gco::pcurve*>(splitfix::uv_polyline({0, 0, 1, 0, 1, 2}));
    {
      testlog::captured_log log;
      EXPECT_EQ(split_face_edge_uv(&b, face, 0, use, 2.5, 999), -1);
      EXPECT_NE(log.text().find("Error in evaluation of face edge split curve"),
                std::string::npos);
      EXPECT_EQ(face_edge_use_count(f), 3);
    }
    EXPECT_EQ(split_face_edge_uv(&b, face, 0, use, 0.5, 999), 0);
    ASSERT_EQ(face_edge_use_count(f), 4);
    EXPECT_EQ(f->nedges[0], 4);
    EXPECT_EQ(f->edgeptr[use], which == 0 ? m.N : 999);
    EXPECT_EQ(f->edgeptr[use + 1], which == 0 ? 999 : m.N);
    EXPECT_EQ(f->direction[use + 1], f->direction[use]);
    double a[6], c[6];
    ASSERT_EQ(get_pcurve_end_points(f->edgecurve[use], a), 0);
    ASSERT_EQ(get_pcurve_end_points(f->edgecurve[use + 1], c), 0);
    const double start[3] = {0, 0, 0}, mid[3] = {0.5, 0, 0}, end[3] = {1, 2, 0};
    EXPECT_LT(dist(a, start), 1e-12);
    EXPECT_LT(dist(a + 3, mid), 1e-12);
    EXPECT_LT(dist(c, mid), 1e-12);
    EXPECT_LT(dist(c + 3, end), 1e-12);
  }
}

// The edge split primitive refuses a new slot that already holds a record, and a vertex
// that does not list the edge, and then leaves everything as it was.
TEST_F(PoleSeamSplit, CreateSplitEdgeRefusals) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto m = splitfix::add_meridian_pair(&b, 0.0, M_PI);
  const double p[3] = {0, 0, 0};
  grow_gco_block(&b, 4);
  const int free_a = b.count, free_b = b.count + 1;
  b.count += 2;
  EXPECT_EQ(create_split_edge(&b, m.N, m.S1, p, m.S2, free_b), -1);   // S2's slot is taken
  EXPECT_EQ(create_split_edge(&b, m.N, m.S1, p, free_a, free_a), -1);  // one slot for both
  EXPECT_EQ(create_split_edge(&b, m.N, m.S1, p, free_a, b.count), -1);  // outside the block
  gco::vertex* w = vertex_of(b, m.vN1);
  const int keep = w->edgelist[0];
  w->edgelist[0] = m.S2;  // vN1 no longer lists N
  EXPECT_EQ(create_split_edge(&b, m.N, m.S1, p, free_a, free_b), -1);
  w->edgelist[0] = keep;
  EXPECT_EQ(b.slots[free_a].record, nullptr);
  EXPECT_EQ(b.slots[free_b].record, nullptr);
  EXPECT_EQ(edge_of(b, m.N)->vertid[1], m.vN1);
}

// A hemisphere bounded by its equator needs one vertex loop at the pole it surrounds: the
// northern one (equator used backwards) at the north pole, the southern one at the south
// pole; the loop comes first, with a straight uv line along the pole's parameter line.
TEST_F(PoleSeamSplit, HemisphereGetsOneVertexLoopAtItsPole) {
  struct hemi_case {
    int direction;
    double pole_u;
    double line[4];
  };
  const double h = M_PI / 2;
  const hemi_case cases[] = {{-1, h, {h, 0, h, 2 * M_PI}}, {1, -h, {-h, 2 * M_PI, -h, 0}}};
  for (const auto& c : cases) {
    splitfix::fixture_block fb;
    gco_block& b = fb.b;
    const auto hs = splitfix::add_hemisphere(&b);
    gco::face* f = face_of(b, hs.face);
    f->direction[0] = c.direction;
    f->edgecurve[0] = static_cast<gco::pcurve*>(c.direction < 0
                                                    ? splitfix::uv_polyline({0, 2 * M_PI, 0, 0})
                                                    : splitfix::uv_polyline({0, 0, 0, 2 * M_PI}));
    const int n = b.count;
    ASSERT_EQ(add_pole_vertex_loops_u(3, f, &b), 0) << c.direction;
    ASSERT_EQ(b.count, n + 1);
    ASSERT_EQ(f->ndom, 2);
    EXPECT_EQ(f->nedges[0], 1);
    EXPECT_EQ(f->nedges[1], 1);
    EXPECT_EQ(f->edgeptr[0], -n);
    EXPECT_EQ(f->direction[0], 1);
    EXPECT_EQ(f->edgeptr[1], hs.equator);
    const gco_slot& s = b.slots[n];
    ASSERT_NE(s.header, nullptr);
    EXPECT_EQ(s.header->type, GCO_VERTEX);
    EXPECT_EQ(s.header->subordinate, 'g');
    EXPECT_EQ(s.id, 0);
    gco::vertex* v = vertex_of(b, n);
    const double pole[3] = {kSphereC[0], kSphereC[1], kSphereC[2] + (c.pole_u > 0 ? 1 : -1) * kSphereR};
    EXPECT_LT(dist(v->org, pole), 1e-9);
    EXPECT_EQ(v->ncurves, 0);
    EXPECT_EQ(v->solid, hs.solid);
    double ends[6];
    ASSERT_EQ(get_pcurve_end_points(f->edgecurve[0], ends), 0);
    EXPECT_NEAR(ends[0], c.line[0], 1e-12);
    EXPECT_NEAR(ends[1], c.line[1], 1e-12);
    EXPECT_NEAR(ends[3], c.line[2], 1e-12);
    EXPECT_NEAR(ends[4], c.line[3], 1e-12);
    EXPECT_EQ(check_brep_topology(&b, hs.solid), 0);
    // A second pass finds the pole reached and adds nothing.
    EXPECT_EQ(add_pole_vertex_loops_u(3, f, &b), 0);
    EXPECT_EQ(b.count, n + 1);
    EXPECT_EQ(f->ndom, 2);
  }
}

// A sphere face with one loop round no pole: run counter-clockwise in uv the loop bounds
// the face, which needs no vertex loops; run clockwise it is a hole, and the face is the
// rest of the sphere round both poles, which gets a vertex loop at each (the u max one
// first). Taking every one-loop face as bounded by its loop would leave the face as the
// hole.
TEST_F(PoleSeamSplit, OneLoopFaceRoundBothPolesGetsBothVertexLoops) {
  struct hole_case {
    const char* name;
    std::vector<double> square;
    int ndom;
  };
  const hole_case cases[] = {
      {"bounding loop", {-0.2, 1, 0.2, 1, 0.2, 1.5, -0.2, 1.5, -0.2, 1}, 1},
      {"hole", {-0.2, 1, -0.2, 1.5, 0.2, 1.5, 0.2, 1, -0.2, 1}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    splitfix::fixture_block fb;
    gco_block& b = fb.b;
    const auto hs = splitfix::add_hemisphere(&b);
    gco::face* f = face_of(b, hs.face);
    f->edgecurve[0] = static_cast<gco::pcurve*>(splitfix::uv_polyline(c.square));
    ASSERT_EQ(add_pole_vertex_loops_u(3, f, &b), 0);
    ASSERT_EQ(f->ndom, c.ndom);
    if (c.ndom == 1) continue;
    EXPECT_EQ(f->edgeptr[2], hs.equator);
    const double h = M_PI / 2;
    const double lines[2][4] = {{h, 0, h, 2 * M_PI}, {-h, 2 * M_PI, -h, 0}};
    for (int k = 0; k < 2; ++k) {
      EXPECT_LT(f->edgeptr[k], 0);
      const gco::vertex* v = vertex_of(b, -f->edgeptr[k]);
      const double pole[3] = {kSphereC[0], kSphereC[1], kSphereC[2] + (k == 0 ? 1 : -1) * kSphereR};
      EXPECT_LT(dist(v->org, pole), 1e-9);
      double ends[6];
      ASSERT_EQ(get_pcurve_end_points(f->edgecurve[k], ends), 0);
      EXPECT_NEAR(ends[0], lines[k][0], 1e-12);
      EXPECT_NEAR(ends[1], lines[k][1], 1e-12);
      EXPECT_NEAR(ends[3], lines[k][2], 1e-12);
      EXPECT_NEAR(ends[4], lines[k][3], 1e-12);
    }
  }
}

// The same on a surface closed in u whose v = 0 side is its apex: the base circle used
// backwards (u decreasing along v = 1) surrounds the apex and gets a loop there, along
// v = 0 in increasing u; used forwards it would need a loop at v max, which the surface
// does not have: a warning and -1, the face as it was.
TEST_F(PoleSeamSplit, ConeClosedInUGetsItsApexLoop) {
  for (int direction : {-1, 1}) {
    splitfix::fixture_block fb;
    gco_block& b = fb.b;
    const auto nc = splitfix::add_nurbs_cone(&b);
    int du = -1, dv = -1;
    double box[4];
    get_surface_range(&b, nc.surface, &du, &dv, box);
    ASSERT_EQ(du, 0);
    ASSERT_EQ(dv, 1);
    gco::face* f = face_of(b, nc.face);
    f->direction[0] = direction;
    f->edgecurve[0] = static_cast<gco::pcurve*>(direction < 0 ? splitfix::uv_polyline({1, 1, 0, 1})
                                                              : splitfix::uv_polyline({0, 1, 1, 1}));
    const int n = b.count;
    testlog::captured_log log;
    const int rc = add_pole_vertex_loops_v(dv, f, &b);
    if (direction > 0) {
      EXPECT_EQ(rc, -1);
      EXPECT_NE(log.text().find("WARN : Unable to process degenerate surface edges for surface id " +
                                std::to_string(nc.surface)),
                std::string::npos);
      EXPECT_EQ(b.count, n);
      EXPECT_EQ(f->ndom, 1);
      continue;
    }
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(b.count, n + 1);
    ASSERT_EQ(f->ndom, 2);
    EXPECT_EQ(f->edgeptr[0], -n);
    const double apex[3] = {0, 0, 2};
    EXPECT_LT(dist(vertex_of(b, n)->org, apex), 1e-9);
    double ends[6];
    ASSERT_EQ(get_pcurve_end_points(f->edgecurve[0], ends), 0);
    EXPECT_NEAR(ends[0], 0.0, 1e-12);
    EXPECT_NEAR(ends[1], 0.0, 1e-12);
    EXPECT_NEAR(ends[3], 1.0, 1e-12);
    EXPECT_NEAR(ends[4], 0.0, 1e-12);
    EXPECT_EQ(check_brep_topology(&b, nc.solid), 0);
  }
}

// The whole repair on one face of the meridian pair, which has no uv curves: they are made
// for the work, the meridian is split at the north pole (in both faces), the loop's crossing
// of the south pole between S1 and S2 gets a use without edge geometry, and the uv curves are
// taken away again.
TEST_F(PoleSeamSplit, DegenerateRepairOfASphereFace) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto m = splitfix::add_meridian_pair(&b, 0.0, M_PI);
  const int n = b.count;
  ASSERT_EQ(check_degenerate_vertex_loops(&b, m.faces[0], 0, 1, 3, 0), 0);
  ASSERT_EQ(b.count, n + 3);
  const int E = n;
  EXPECT_EQ(uses(b, m.faces[0]), (std::vector<int>{m.N, E, m.S1, 0, m.S2}));
  EXPECT_EQ(uses(b, m.faces[1]), (std::vector<int>{m.S2, m.S1, E, m.N}));
  gco::face* f = face_of(b, m.faces[0]);
  for (int i = 0; i < face_edge_use_count(f); ++i) EXPECT_EQ(f->edgecurve[i], nullptr) << i;
  double pole[3];
  north_pole(pole);
  EXPECT_LT(dist(vertex_of(b, n + 2)->org, pole), 1e-9);
  EXPECT_EQ(check_brep_topology(&b, m.solid), 0);
}

// The whole repair on the hemisphere without uv curves: they are made for the work and
// taken away again; the vertex loop stays.
TEST_F(PoleSeamSplit, DegenerateRepairOfAHemisphere) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto hs = splitfix::add_hemisphere(&b);
  const int n = b.count;
  ASSERT_EQ(check_degenerate_vertex_loops(&b, hs.face, 0, 1, 3, 0), 0);
  gco::face* f = face_of(b, hs.face);
  ASSERT_EQ(b.count, n + 1);
  ASSERT_EQ(f->ndom, 2);
  EXPECT_EQ(f->edgeptr[0], -n);
  EXPECT_EQ(f->edgecurve[0], nullptr);
  EXPECT_EQ(f->edgecurve[1], nullptr);
  double pole[3];
  north_pole(pole);
  EXPECT_LT(dist(vertex_of(b, n)->org, pole), 1e-9);
  EXPECT_EQ(check_brep_topology(&b, hs.solid), 0);
  // A surface without poles or closure is left alone.
  EXPECT_EQ(check_degenerate_vertex_loops(&b, hs.face, 0, 0, 3, 0), 0);
  EXPECT_EQ(b.count, n + 1);
}

}  // namespace
