// Holes of split faces: a loop that touches no split line goes, as a further domain, to the
// first new face of its piece whose outer loop winds round it, and its edges follow it; the
// winding is taken on control polygons; a loop that runs onto a split line, does not close
// or cannot be copied fails with every face as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "brep/faces/split_domains.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"
#include "support/log_capture.h"
#include "support/seam_fixtures.h"
#include "support/split_face_fixtures.h"

namespace {

using splitface::kPi;
using splitface::uv_polyline;

gco::face* face_rec(gco_block& b, int id) { return static_cast<gco::face*>(b.slots[id].record); }
gco::edge* edge_rec(gco_block& b, int id) { return static_cast<gco::edge*>(b.slots[id].record); }

int add_slot(gco_block& b, int type, void* record) {
  if (b.count >= b.capacity) grow_gco_block(&b, 16);
  const int id = b.count++;
  b.slots[id].id = 500 + id;
  b.slots[id].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
  b.slots[id].record = record;
  return id;
}

// A face of one loop of uv curves (edge 0 uses).
int add_face(gco_block& b, int surface, const std::vector<gco::pcurve*>& loop) {
  gco::face* f = create_face(2100, 0, surface, 1, (int)loop.size(), 1);
  f->nedges[0] = (int)loop.size();
  for (size_t i = 0; i < loop.size(); ++i) f->edgecurve[i] = loop[i];
  return add_slot(b, GCO_FACE, f);
}

std::vector<gco::pcurve*> rectangle(double u0, double v0, double u1, double v1) {
  return {uv_polyline({u0, v0, u1, v0}), uv_polyline({u1, v0, u1, v1}),
          uv_polyline({u1, v1, u0, v1}), uv_polyline({u0, v1, u0, v0})};
}

// The face being split: only a hole of two uses round (0.75, 4.0), whose edges name `named`.
struct hole_setup {
  gco::face* old = nullptr;
  int h0 = 0, h1 = 0;
  ~hole_setup() { free_face(&old); }
};

void make_hole(gco_block& b, int surface, int named, hole_setup* hs) {
  const int32_t faces[2] = {named, -1}, verts[2] = {1, 1};
  hs->h0 = add_slot(b, GCO_EDGE, create_edge(2200, 1, 1, faces, verts));
  hs->h1 = add_slot(b, GCO_EDGE, create_edge(2200, 1, 1, faces, verts));
  hs->old = create_face(2100, 0, surface, 1, 2, 1);
  hs->old->nedges[0] = 2;
  hs->old->edgeptr[0] = hs->h0;
  hs->old->edgeptr[1] = hs->h1;
  hs->old->edgecurve[0] = uv_polyline({0.5, 3.8, 1.0, 3.8, 1.0, 4.2});
  hs->old->edgecurve[1] = uv_polyline({1.0, 4.2, 0.5, 4.2, 0.5, 3.8});
}

class SplitDomains : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override { reset_options(); }
};

TEST_F(SplitDomains, HoleGoesToTheFirstFaceOfItsPieceThatSurroundsIt) {
  splitface::fixture_block fb;
  gco_block& b = fb.b;
  const auto band = splitface::add_cylinder_band(&b);
  const int A = add_face(b, band.cylinder, rectangle(0, 0, 1.5, kPi));       // piece 1
  const int B = add_face(b, band.cylinder, rectangle(0, kPi, 1.5, 2 * kPi));  // piece 3
  const int C = add_face(b, band.cylinder, rectangle(0, kPi, 1.5, 2 * kPi));  // piece 3 again
  hole_setup hs;
  make_hole(b, band.cylinder, A, &hs);
  const int new_faces[3] = {A, B, C}, pieces[3] = {1, 3, 3};
  const int curve_pieces[2] = {3, 3}, starts[2] = {-1, 0}, ends[2] = {-1, 0};
  int used[2] = {0, 0};
  const gco::face* c_before = face_rec(b, C);
  ASSERT_EQ(assemble_internal_domain(&b, new_faces, pieces, 3, hs.old, curve_pieces, used, 2, 0,
                                     starts, ends),
            0);
  EXPECT_EQ(used[0], 1);
  EXPECT_EQ(used[1], 1);
  const gco::face* fb2 = face_rec(b, B);
  ASSERT_EQ(fb2->ndom, 2);
  EXPECT_EQ(fb2->nedges[0], 4);
  EXPECT_EQ(fb2->nedges[1], 2);
  EXPECT_EQ(fb2->edgeptr[4], hs.h0);
  EXPECT_EQ(fb2->edgeptr[5], hs.h1);
  // Copies of the hole's curves, the old face keeps its own.
  ASSERT_NE(fb2->edgecurve[4], nullptr);
  EXPECT_NE(fb2->edgecurve[4], hs.old->edgecurve[0]);
  EXPECT_DOUBLE_EQ(fb2->edgecurve[4]->points[0], 0.5);
  ASSERT_NE(hs.old->edgecurve[0], nullptr);
  // The hole's edges now name the face that took it; the second face that surrounds it
  // does not get it too.
  EXPECT_EQ(edge_rec(b, hs.h0)->faceid[0], B);
  EXPECT_EQ(edge_rec(b, hs.h1)->faceid[0], B);
  EXPECT_EQ(face_rec(b, C), c_before);
  EXPECT_EQ(face_rec(b, C)->ndom, 1);
  EXPECT_EQ(face_rec(b, A)->ndom, 1);
}

TEST_F(SplitDomains, HoleOutsideEveryFaceOfItsPieceIsDropped) {
  splitface::fixture_block fb;
  gco_block& b = fb.b;
  const auto band = splitface::add_cylinder_band(&b);
  const int A = add_face(b, band.cylinder, rectangle(0, 0, 1.5, kPi));
  const int B = add_face(b, band.cylinder, rectangle(0, kPi, 1.5, 2 * kPi));
  hole_setup hs;
  make_hole(b, band.cylinder, A, &hs);
  const int new_faces[2] = {A, B}, pieces[2] = {1, 3};
  // The hole is said to lie in piece 1, whose face does not wind round it.
  const int curve_pieces[2] = {1, 1}, starts[2] = {-1, 0}, ends[2] = {-1, 0};
  int used[2] = {0, 0};
  const std::string before = seamfix::brep_state(&b);
  testlog::captured_log log;
  EXPECT_EQ(assemble_internal_domain(&b, new_faces, pieces, 2, hs.old, curve_pieces, used, 2, 0,
                                     starts, ends),
            0);
  EXPECT_NE(log.text().find("Error in locating split face external domain for internal domain"),
            std::string::npos);
  EXPECT_EQ(seamfix::brep_state(&b), before);
}

TEST_F(SplitDomains, WindingIsTakenOnTheControlPolygon) {
  splitface::fixture_block fb;
  gco_block& b = fb.b;
  const auto band = splitface::add_cylinder_band(&b);
  // One quadratic curve whose control polygon is the square (0, 0)..(2, 2): the curve cuts
  // the corner at (2, 0), the point (1.95, 0.05) lies outside the curve but inside the
  // polygon.
  const double cp[20] = {0, 0, 0, 1, 2, 0, 0, 1, 2, 2, 0, 1, 0, 2, 0, 1, 0, 0, 0, 1};
  const double knots[6] = {0, 0, 1, 2, 3, 3}, origin[3] = {0, 0, 0}, ext[2] = {0, 3};
  gco::pcurve* outer = create_pcurve(702, 2, 5, cp, knots, origin, 0, ext, 0, 0, 0, 0, 0);
  ASSERT_NE(outer, nullptr);
  // The sampled curve does not wind round the point.
  {
    const int m = 400;
    std::vector<double> t(m + 1), pts(3 * (m + 1));
    for (int i = 0; i <= m; ++i) t[i] = 3.0 * i / m;
    ASSERT_EQ(eval_pcurve_points(outer, m + 1, t.data(), 0, pts.data()), 0);
    double sum = 0.0;
    for (int i = 0; i < m; ++i) {
      const double a = std::atan2(pts[3 * i + 1] - 0.05, pts[3 * i] - 1.95);
      const double c = std::atan2(pts[3 * i + 4] - 0.05, pts[3 * i + 3] - 1.95);
      sum += std::remainder(c - a, 2 * kPi);
    }
    ASSERT_LT(std::fabs(sum), 0.1);
  }
  const int A = add_face(b, band.cylinder, {outer});
  hole_setup hs;
  hs.old = create_face(2100, 0, band.cylinder, 1, 1, 1);
  hs.old->nedges[0] = 1;
  hs.old->edgecurve[0] = uv_polyline({1.95, 0.05, 1.96, 0.05, 1.95, 0.05});
  const int new_faces[1] = {A}, pieces[1] = {1};
  const int curve_pieces[1] = {1}, starts[1] = {0}, ends[1] = {0};
  int used[1] = {0};
  ASSERT_EQ(assemble_internal_domain(&b, new_faces, pieces, 1, hs.old, curve_pieces, used, 1, 0,
                                     starts, ends),
            0);
  EXPECT_EQ(face_rec(b, A)->ndom, 2);
}

TEST_F(SplitDomains, LoopThatCannotBeTakenLeavesEveryFace) {
  struct tcase {
    const char* message;
    int end0, end1;
    bool bad_curve;
  };
  const tcase cases[] = {
      {"Error tracing internal domain - split edge found", -1, 4, false},
      {"Error in close of internal domain for split face", -1, -1, false},
      {"Error in close of internal domain for split face", -1, -5, false},
      {"Error - Out of Memory in Assemble Internal Domain", -1, 0, true},
  };
  for (const tcase& tc : cases) {
    SCOPED_TRACE(tc.message);
    splitface::fixture_block fb;
    gco_block& b = fb.b;
    const auto band = splitface::add_cylinder_band(&b);
    const int A = add_face(b, band.cylinder, rectangle(0, 0, 1.5, kPi));
    const int B = add_face(b, band.cylinder, rectangle(0, kPi, 1.5, 2 * kPi));
    hole_setup hs;
    make_hole(b, band.cylinder, A, &hs);
    // A curve of an unknown kind cannot be copied.
    if (tc.bad_curve) hs.old->edgecurve[1]->kind = 'x';
    const int new_faces[2] = {A, B}, pieces[2] = {1, 3};
    const int curve_pieces[2] = {3, 3}, starts[2] = {-1, 0}, ends[2] = {tc.end0, tc.end1};
    int used[2] = {0, 0};
    const std::string before = seamfix::brep_state(&b);
    const gco::face* b_rec = face_rec(b, B);
    testlog::captured_log log;
    EXPECT_EQ(assemble_internal_domain(&b, new_faces, pieces, 2, hs.old, curve_pieces, used, 2, 0,
                                       starts, ends),
              -1);
    EXPECT_NE(log.text().find(tc.message), std::string::npos);
    EXPECT_EQ(seamfix::brep_state(&b), before);
    EXPECT_EQ(face_rec(b, B), b_rec);
    if (tc.bad_curve) hs.old->edgecurve[1]->kind = 'n';
  }
}

}  // namespace
