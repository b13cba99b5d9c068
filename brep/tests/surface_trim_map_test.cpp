// Surface trims without the pole guard (by type, and a NURBS trim sampled against its
// source), partial psurface copies sampled against their source, the uv box map of a
// face's curves, and the points of a straight string.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "brep/faces/surface_trim_map.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/seam_fixtures.h"

namespace {

// Builds small entity blocks by hand, calls the trim, partial copy, uv mapping and string point
// functions on them, and compares the results with values worked out here or with an untouched
// twin. The add helper stores a record in a block and returns its slot index, which the trim and
// evaluation calls then take. The patch helper makes a new, identical surface on every call, so a
// test can change one and sample the other at matching parameters. Global run state and options
// are reset before each test, so no case depends on the one before it.
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

int add(gco_block* b, int type, void* rec) {
  // Growing comes before the index is taken, so the new slot already lies inside the block when it
  // is written.
  if (b->count >= b->capacity) grow_gco_block(b, 8);
  const int id = b->count++;
  b->slots[id] = gco_slot{};
  b->slots[id].id = 1000 + id;  // a source id, never the slot's index
  b->slots[id].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
  b->slots[id].record = rec;
  return id;
}

// A cubic-by-linear NURBS patch over u 0..4 (four spans), v 0..1, gently rational.
gco::psurface* nurbs_patch() {
  const int nc = 7, nr = 2;
  std::vector<double> net;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      // Column 3 has support over the whole u range 0..4, so its weight of 0.8 makes all four
      // spans rational.
      const double w = c == 3 ? 0.8 : 1.0;
      net.insert(net.end(), {double(c), 2.0 * r, 0.3 * std::sin(c + r), w});
    }
  // Knots are stored without the outermost repeat at either end: 7 columns + degree 3 - 1 = 9
  // values in u, and 2 + 1 - 1 = 2 in v.
  const double uk[9] = {0, 0, 0, 1, 2, 3, 4, 4, 4}, vk[2] = {0, 1};
  return create_psurface(802, 3, 1, nc, nr, net.data(), 0.0, uk, vk, kO, 0, 0, 1, 0, 0, 0, 0);
}

class SurfaceTrimMap : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
};

TEST_F(SurfaceTrimMap, TrimsByType) {
  seamfix::fixture_block fb;
  gco_block* b = &fb.b;
  struct row {
    const char* name;
    int id;
    int u, v;  // expected results
  };
  const int plane = add(b, GCO_PLANE, create_plane(2500, 0, 0, 1, 0, kO, kX, kY));
  const int cyl = add(b, GCO_CYLINDER, create_cylinder(3000, 2.0, kO, kX, kZ));
  const int cone = add(b, GCO_CONE, create_cone(3100, 2.0, 0.3, kO, kX, kZ));
  const int sph = add(b, GCO_SPHERE, create_sphere(3200, 2.0, kO, kX, kZ));
  const int tor = add(b, GCO_TORUS, create_torus(3300, 3.0, 1.0, kO, kX, kZ));
  // The ruled surface is built from -1 alone, so it is neither evaluated nor trimmed in u; the 0
  // in its u column below is not compared.
  const int rs = add(b, GCO_RSURFACE, create_rsurface(-1));
  const int arc = add(b, GCO_CONIC, create_conic(-1));
  const std::vector<row> rows = {{"plane", plane, 0, 0},     {"cylinder", cyl, 0, 0},
                                 {"cone", cone, 0, 0},       {"sphere", sph, 0, 0},
                                 {"torus", tor, 0, 0},       {"ruled surface in v", rs, 0, -1},
                                 {"not a surface", arc, -1, -1}, {"outside the block", 999, -1, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const double uv[4] = {0.3, 0.2, 0.7, 0.9};
    double before[3] = {0, 0, 0}, after[3] = {0, 0, 0};
    // The conic and the index outside the block expect -1, which keeps them out of the evaluation
    // as well.
    const bool surface = r.u == 0 && r.id != rs;
    if (surface) eval_surface_points(b, r.id, 1, uv, before);
    if (r.id != rs) {
      EXPECT_EQ(trim_surface_u_raw(b, r.id, 0.1, 0.5), r.u);
    }
    EXPECT_EQ(trim_surface_v_raw(b, r.id, 0.1, 0.5), r.v);
    if (surface) {
      eval_surface_points(b, r.id, 1, uv, after);
      // Exact equality is meant: a successful trim of these types must leave the evaluated point
      // (0.3, 0.2) the same to the last bit.
      for (int c = 0; c < 3; ++c) EXPECT_EQ(before[c], after[c]);
    }
  }
}

TEST_F(SurfaceTrimMap, NurbsTrimKeepsTheSurfaceOverTheRange) {
  seamfix::fixture_block fb;
  // The first patch stays untrimmed as the reference. The second is cut at u = 0.7 and 3.2, both
  // inside a span, so the cuts do not fall on existing knots.
  const int src = add(&fb.b, GCO_PSURFACE, nurbs_patch());
  const int id = add(&fb.b, GCO_PSURFACE, nurbs_patch());
  ASSERT_EQ(trim_surface_u_raw(&fb.b, id, 0.7, 3.2), 0);
  ASSERT_EQ(trim_surface_v_raw(&fb.b, id, 0.25, 1.0), 0);
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 4; ++j) {
      const double u = 0.7 + 2.5 * i / 10.0, v = 0.25 + 0.75 * j / 4.0;
      // A trimmed surface starts again at 0 in both directions: source (1.7, 0.25) is compared
      // with trimmed (1.0, 0).
      const double a[2] = {u, v}, b[2] = {u - 0.7, v - 0.25};
      double P[3], Q[3];
      ASSERT_EQ(eval_surface_points(&fb.b, src, 1, a, P), 0);
      ASSERT_EQ(eval_surface_points(&fb.b, id, 1, b, Q), 0);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(P[c], Q[c], 1e-9);
    }
}

TEST_F(SurfaceTrimMap, PartialCopyEvaluatesLikeItsSource) {
  seamfix::fixture_block fb;
  // This patch is only the input of the copy and never enters a block, so the test frees it
  // itself; the twin in the block is the one sampled.
  gco::psurface* src = nurbs_patch();
  const int sid = add(&fb.b, GCO_PSURFACE, nurbs_patch());
  // A box that drops spans at the low u end, one that covers everything, a Bspline.
  for (double a : {2.5, 0.0}) {
    // With a = 2.5 the spans 0..1 and 1..2 lie wholly below the box, while 2..3 holds its edge and
    // is still needed.
    gco::psurface* cp = copy_partial_psurface(src, a, 4.0, 0.0, 1.0);
    ASSERT_NE(cp, nullptr);
    const int cid = add(&fb.b, GCO_PSURFACE, cp);
    for (int i = 0; i <= 12; ++i)
      for (int j = 0; j <= 3; ++j) {
        // Unlike a trim, the copy keeps the parameters of its source, so both are sampled at the
        // same uv.
        const double uv[2] = {a + (4.0 - a) * i / 12.0, j / 3.0};
        double P[3], Q[3];
        ASSERT_EQ(eval_surface_points(&fb.b, sid, 1, uv, P), 0);
        ASSERT_EQ(eval_surface_points(&fb.b, cid, 1, uv, Q), 0);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(P[c], Q[c], 1e-12);
      }
  }
  EXPECT_EQ(copy_partial_psurface(nullptr, 0, 1, 0, 1), nullptr);
  gco::plane* pl = create_plane(-1);
  // A plane passed under the wrong type must be refused from what the record itself holds, as the
  // call is given no type.
  EXPECT_EQ(copy_partial_psurface(reinterpret_cast<gco::psurface*>(pl), 0, 1, 0, 1), nullptr);
  free_plane(&pl);
  free_psurface(&src);
}

TEST_F(SurfaceTrimMap, FaceUvCurvesMapBetweenBoxes) {
  gco::face* f = create_face(2100, 0, 1, 1, 2, 1);
  f->nedges[0] = 2;
  f->edgecurve[0] = seamfix::polyline_pcurve({1, 2, 3, 2, 3, 5}, 2);
  f->edgecurve[1] = seamfix::polyline_pcurve({3, 5, 1, 2}, 2);
  f->edgecurve[1]->origin[0] = 0.5;  // absolute u: 3.5, 1.5
  // Boxes are u min, v min, u max, v max. The v scale is (2 - 0) / (6 - 2) = 1/2 and the u scale
  // (1 - 0) / (5 - 1) = 1/4.
  const double src[4] = {1, 2, 5, 6}, dst[4] = {0, 0, 1, 2};
  auto abs_of = [&](int k, int i, int c) {
    // Points take four numbers each and are relative to the curve's origin, so checks on a
    // position must add the two.
    return f->edgecurve[k]->points[4 * i + c] + f->edgecurve[k]->origin[c];
  };
  const double u10 = abs_of(1, 0, 0), o10 = f->edgecurve[1]->origin[0];
  // v only: u coordinates and the u origin untouched; v mapped by (v - 2) / 2.
  ASSERT_EQ(map_face_uv_curves(f, 2, src, dst), 0);
  EXPECT_EQ(f->edgecurve[1]->origin[0], o10);
  EXPECT_EQ(abs_of(1, 0, 0), u10);
  // The last point of the first curve has v = 5, and (5 - 2) / 2 = 1.5.
  EXPECT_DOUBLE_EQ(abs_of(0, 2, 1), 1.5);
  EXPECT_DOUBLE_EQ(f->edgecurve[0]->origin[1], 0.0);  // the second point's v image
  // Both: u mapped by (u - 1) / 4 as well.
  ASSERT_EQ(map_face_uv_curves(f, 1, src, dst), 0);
  // The shifted u of 3.5 gives (3.5 - 1) / 4 = 0.625; mapping the point without its origin would
  // give 0.5.
  EXPECT_DOUBLE_EQ(abs_of(1, 0, 0), 0.625);
  EXPECT_DOUBLE_EQ(abs_of(0, 1, 0), 0.5);
  double q[3];
  const double t = 0.5;
  // Parameter 0.5 is halfway along the first segment, whose u images are 0 and 0.5.
  eval_pcurve_points(f->edgecurve[0], 1, &t, 0, q);
  EXPECT_DOUBLE_EQ(q[0], 0.25);
  // A narrow source range: nothing changes.
  const double narrow[4] = {1, 2, 1 + 1e-7, 6};
  // The source u range is only 1e-7 wide, which would make the scale about 1e7, so the call fails
  // before it moves a point.
  EXPECT_EQ(map_face_uv_curves(f, 3, narrow, dst), -1);
  EXPECT_DOUBLE_EQ(abs_of(1, 0, 0), 0.625);
  free_face(&f);
}

TEST_F(SurfaceTrimMap, StraightStringPoints) {
  // The third point is a decoy: the line runs through the first two only, so t = 1 must give (3,
  // 2, -1). At t = 0.25 the z value is 3 - 0.25 * 4 = 2.
  const double pts[9] = {1, 2, 3, 3, 2, -1, 9, 9, 9};
  gco::string_item items[2];
  items[0].mode = 300;
  items[0].npoints = 3;
  items[0].points = pts;
  items[1].mode = 304;
  gco::string* s = create_string(items, 2);
  const double t[3] = {0.0, 0.25, 1.0};
  double out[9];
  string_line_points(s, 3, t, out);
  const double expect[9] = {1, 2, 3, 1.5, 2, 2, 3, 2, -1};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(out[i], expect[i]);
  free_string(&s);
}

}  // namespace
