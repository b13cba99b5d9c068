// Edge splitting at surface poles: the split check on a sphere face edge that runs over the
// pole, finding the other use of an edge, and inserting the use of a split-off edge.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/faces/pole_split.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "geometry/surfaces/surface_range.h"
#include "support/surface_fixtures.h"

namespace {

// A face of one loop of `edges` (directions 1) on surface `surf`.
int add_face(surftest::surface_block& sb, int surf, const std::vector<int>& edges,
             const std::vector<int>& loop_sizes) {
  gco::face* f = create_face(2100, 0, surf, (int)loop_sizes.size(), (int)edges.size(), 1);
  for (size_t j = 0; j < loop_sizes.size(); ++j) f->nedges[j] = loop_sizes[j];
  for (size_t i = 0; i < edges.size(); ++i) f->edgeptr[i] = edges[i];
  return sb.add(GCO_FACE, f);
}

int add_edge(surftest::surface_block& sb, int curve, std::vector<int32_t> faces) {
  const int32_t verts[2] = {0, 0};
  return sb.add(GCO_EDGE, create_edge(2200, curve, (int)faces.size(), faces.data(), verts));
}

gco::face* face_rec(surftest::surface_block& sb, int id) {
  return static_cast<gco::face*>(sb.record(id));
}

// Meridian arcs of a sphere of radius 3 in the xz plane (angle 0 at +x, pi/2 the north
// pole); latitude is the sphere's u, so u is collapsed at both ends (code 3).
TEST(CheckPoleSplitPoint, SphereMeridianSplits) {
  reset_options();
  struct split_case {
    const char* what;
    double a0, a1, x;
    int ucode;
    int expected;
  };
  const split_case cases[] = {
      {"over the pole, split at the pole", 0.0, M_PI, M_PI / 2, 3, 0},
      {"ending at the pole: the point after lies on the pole side", 0.0, M_PI / 2,
       M_PI / 2 - 1e-9, 3, -1},
      {"the same without a collapsed side is acceptable", 0.0, M_PI / 2, M_PI / 2 - 1e-9, 0, 0},
      {"starting at the pole: the point before is taken halfway to the start", M_PI / 2, M_PI,
       M_PI / 2 + 1e-9, 3, -1},
      {"starting at the pole, split well inside", M_PI / 2, M_PI, 2.2, 3, 0},
  };
  for (const auto& c : cases) {
    surftest::surface_block sb;
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    const int sph = surftest::add_sphere(sb, 3.0, o, x, z);
    const int arc = sb.add(GCO_CONIC, surftest::arc(o, 3.0, x, z, c.a0, c.a1));
    const int e = sb.b.count + 1;
    const int f = add_face(sb, sph, {e}, {1});
    ASSERT_EQ(add_edge(sb, arc, {f}), e);
    double box[4];
    get_surface_param_box(&sb.b, sph, box);
    EXPECT_EQ(check_pole_split_point(&sb.b, f, 0, c.x, c.a0, c.a1, c.ucode, 0, box), c.expected)
        << c.what;
  }
}

TEST(CheckPoleSplitPoint, RefusesBadUses) {
  surftest::surface_block sb;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int sph = surftest::add_sphere(sb, 3.0, o, x, z);
  const int f = add_face(sb, sph, {-1, 0, 57}, {3});
  double box[4];
  get_surface_param_box(&sb.b, sph, box);
  for (int k : {-1, 0, 1, 2, 3})
    EXPECT_EQ(check_pole_split_point(&sb.b, f, k, 0.5, 0, 1, 3, 0, box), -1) << k;
}

TEST(FindOtherEdgeUse, OtherFaceSeamAndSingleFace) {
  surftest::surface_block sb;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int sph = surftest::add_sphere(sb, 3.0, o, x, z);
  // Face A: loops {e1, e2} and {e3}; face B: one loop {e4, e5, e2, e5, e3} with e5 a seam
  // it uses twice; e4 has one face.
  const int base = sb.b.count;
  const int A = base, B = base + 1, e1 = base + 2, e2 = base + 3, e3 = base + 4,
            e4 = base + 5, e5 = base + 6;
  ASSERT_EQ(add_face(sb, sph, {e1, e2, e3}, {2, 1}), A);
  ASSERT_EQ(add_face(sb, sph, {e4, e5, e2, e5, e3}, {5}), B);
  ASSERT_EQ(add_edge(sb, 0, {A, B}), e1);
  ASSERT_EQ(add_edge(sb, 0, {B, A}), e2);
  ASSERT_EQ(add_edge(sb, 0, {A, B}), e3);
  ASSERT_EQ(add_edge(sb, 0, {B}), e4);
  ASSERT_EQ(add_edge(sb, 0, {B, B}), e5);
  int of = -7, pos = -7, dom = -7;
  ASSERT_EQ(find_other_edge_use(&sb.b, A, 1, &of, &pos, &dom), 0);
  EXPECT_EQ(of, B);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(dom, 0);
  ASSERT_EQ(find_other_edge_use(&sb.b, B, 2, &of, &pos, &dom), 0);
  EXPECT_EQ(of, A);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(dom, 0);
  // No use of e1 in B.
  ASSERT_EQ(find_other_edge_use(&sb.b, A, 0, &of, &pos, &dom), 0);
  EXPECT_EQ(of, B);
  EXPECT_EQ(pos, -1);
  // A seam used twice by B: each use finds the other.
  ASSERT_EQ(find_other_edge_use(&sb.b, B, 1, &of, &pos, &dom), 0);
  EXPECT_EQ(of, B);
  EXPECT_EQ(pos, 3);
  ASSERT_EQ(find_other_edge_use(&sb.b, B, 3, &of, &pos, &dom), 0);
  EXPECT_EQ(pos, 1);
  // A use in the other face's second loop.
  ASSERT_EQ(find_other_edge_use(&sb.b, B, 4, &of, &pos, &dom), 0);
  EXPECT_EQ(of, A);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(dom, 1);
  EXPECT_EQ(find_other_edge_use(&sb.b, B, 0, &of, &pos, &dom), -1);  // e4: one face
  gco::face* fa = face_rec(sb, A);
  fa->edgeptr[1] = 0;
  EXPECT_EQ(find_other_edge_use(&sb.b, A, 1, &of, &pos, &dom), -1);  // no edge
  EXPECT_EQ(find_other_edge_use(&sb.b, A, 3, &of, &pos, &dom), -1);  // beyond the uses
}

TEST(InsertEdgeUse, AfterLastUseAndAfterReversedUse) {
  gco::face* f = create_face(2100, 0, 1, 2, 4, 1);
  f->nedges[0] = 3;
  f->nedges[1] = 1;
  const int ep[4] = {11, 12, 13, 14};
  for (int i = 0; i < 4; ++i) f->edgeptr[i] = ep[i];
  f->direction[1] = -1;
  f->edgecurve[2] = create_pcurve(-1);
  gco::pcurve* kept = f->edgecurve[2];
  // After the last use of the last loop: one use appended.
  ASSERT_EQ(insert_edge_use(f, 1, 3, 20), 0);
  EXPECT_EQ(face_edge_use_count(f), 5);
  EXPECT_EQ(f->nedges[1], 2);
  EXPECT_EQ(f->edgeptr[4], 20);
  EXPECT_EQ(f->direction[4], 1);
  EXPECT_EQ(f->edgecurve[4], nullptr);
  // After a reversed use: the new edge comes first, the later uses move up with their curves.
  ASSERT_EQ(insert_edge_use(f, 0, 1, 21), 0);
  const int want_ep[6] = {11, 21, 12, 13, 14, 20};
  const int want_dir[6] = {1, -1, -1, 1, 1, 1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(f->edgeptr[i], want_ep[i]) << i;
    EXPECT_EQ(f->direction[i], want_dir[i]) << i;
  }
  EXPECT_EQ(f->edgecurve[3], kept);
  EXPECT_EQ(f->edgecurve[2], nullptr);
  EXPECT_EQ(f->nedges[0], 4);
  // A position outside the loop changes nothing.
  EXPECT_EQ(insert_edge_use(f, 1, 1, 22), -1);
  EXPECT_EQ(insert_edge_use(f, 2, 0, 22), -1);
  EXPECT_EQ(face_edge_use_count(f), 6);
  free_face(&f);
}

}  // namespace
