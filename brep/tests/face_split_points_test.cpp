// Cutting a face along an iso line and sharing its surface-check points among the pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/check/face_split_points.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/block_copy.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/solid_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class FaceSplitPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

gco::face* face_rec(gco_block* b, int id) { return static_cast<gco::face*>(b->slots[id].record); }

// A check point at (u, v) of the face's surface, stored with a wrong (u, v) of (0, 0).
void add_check_point(gco_block* b, int face, const double uv[2], double xyz[3]) {
  ASSERT_EQ(eval_surface_points(b, face_rec(b, face)->surfid, 1, uv, xyz), 0);
  const double vals[5] = {xyz[0], xyz[1], xyz[2], 0.0, 0.0};
  ASSERT_EQ(add_double_arr_attribute_k_u(b, face, ATTR_CODE_FACET_POINT, "FACET_POINT", 5, vals,
                                         ATTR_KNOWN),
            0);
}

// The check points of a face, five doubles each.
std::vector<std::vector<double>> check_points(gco_block* b, int face) {
  std::vector<std::vector<double>> out;
  attributes* list = slot_attributes(b, face);
  for (int i = 0; list && i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code != ATTR_CODE_FACET_POINT) continue;
    std::vector<double> p;
    for (int k = 0; k < a.count; ++k) p.push_back(a.values[k].d);
    out.push_back(p);
  }
  return out;
}

// The side of the cylinder solid on its NURBS surface: u 0 .. 0.4 along the axis, v the
// turn.
int band_face(gco_block* b) {
  const solidfix::solid_fixture s =
      solidfix::add_cylinder_solid(b, solidfix::surface_form::psurface);
  return s.solid >= 0 ? s.faces[0] : -1;
}

// [out] z: the lowest and highest z of the piece's surface over its uv box (the band's axis
// is z).
int piece_z_range(gco_block* b, int face, double z[2]) {
  double box[4];
  if (get_face_uv_box(face_rec(b, face), box) != 0) return -1;
  const double uv[4] = {box[0], 0.5 * (box[1] + box[3]), box[2], 0.5 * (box[1] + box[3])};
  double xyz[6];
  if (eval_surface_points(b, face_rec(b, face)->surfid, 2, uv, xyz) != 0) return -1;
  z[0] = std::fmin(xyz[2], xyz[5]);
  z[1] = std::fmax(xyz[2], xyz[5]);
  return 0;
}

bool holds_point(const std::vector<std::vector<double>>& pts, const double xyz[3]) {
  for (const auto& p : pts)
    if (std::fabs(p[0] - xyz[0]) + std::fabs(p[1] - xyz[1]) + std::fabs(p[2] - xyz[2]) < 1e-9)
      return true;
  return false;
}

// A cut outside the face's range, or on a face without uv box, cuts nothing.
TEST_F(FaceSplitPoints, CutOnlyWithinTheFaceRange) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 2.0);
  ASSERT_GE(s.solid, 0);
  const int face = s.faces[0];
  double box[4];
  ASSERT_EQ(get_face_uv_box(face_rec(&fb.b, face), box), 0);
  for (int dir : {1, 2}) {
    const double lo = box[dir - 1], hi = box[dir + 1];
    for (double x : {lo - 0.01, hi + 0.01}) {
      int top = fb.b.count, n = -1;
      int* ids = reinterpret_cast<int*>(&top);
      EXPECT_EQ(split_face(&fb.b, face, dir, x, &top, &n, &ids), 0);
      EXPECT_EQ(n, 0);
      EXPECT_EQ(ids, nullptr);
      EXPECT_EQ(top, fb.b.count);
    }
  }
  // Without uv curves the face has no box.
  {
    facefix::fixture_block bare;
    const solidfix::solid_fixture c = solidfix::add_cube(&bare.b, 2.0);
    gco::face* f = face_rec(&bare.b, c.faces[0]);
    for (int k = 0; k < face_edge_use_count(f); ++k) free_pcurve(&f->edgecurve[k]);
    int top = bare.b.count, n = -1;
    std::vector<int> ids{7};
    EXPECT_EQ(split_face_ids(&bare.b, c.faces[0], 1, 1.0, &top, &n, &ids), 0);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(ids.empty());
  }
}

// A cut across the face makes two faces, one on each side of the line.
TEST_F(FaceSplitPoints, CutAcrossMakesTwoFaces) {
  facefix::fixture_block fb;
  const int face = band_face(&fb.b);
  ASSERT_GT(face, 0);
  double box[4];
  ASSERT_EQ(get_face_uv_box(face_rec(&fb.b, face), box), 0);
  const double mid = 0.5 * (box[0] + box[2]);
  int top = fb.b.count, n = 0;
  std::vector<int> ids;
  const int surf = face_rec(&fb.b, face)->surfid;
  // Each piece lies on its own surface copy; in model space its axial extent is one half
  // of the band.
  double z_lo = 0, z_mid = 0, z_hi = 0;
  {
    const double uv[6] = {box[0], 1.0, mid, 1.0, box[2], 1.0};
    double xyz[9];
    ASSERT_EQ(eval_surface_points(&fb.b, surf, 3, uv, xyz), 0);
    z_lo = xyz[2];
    z_mid = xyz[5];
    z_hi = xyz[8];
  }
  testlog::captured_log log;
  ASSERT_EQ(split_face_ids(&fb.b, face, 1, mid, &top, &n, &ids), 0) << log.text();
  ASSERT_EQ(n, 1);
  ASSERT_EQ(ids.size(), 1u);
  double r0[2], r1[2];
  ASSERT_EQ(piece_z_range(&fb.b, face, r0), 0);
  ASSERT_EQ(piece_z_range(&fb.b, ids[0], r1), 0);
  const bool first_low = r0[0] < r1[0];
  const double* low = first_low ? r0 : r1;
  const double* high = first_low ? r1 : r0;
  EXPECT_NEAR(low[0], z_lo, 1e-6);
  EXPECT_NEAR(low[1], z_mid, 1e-6);
  EXPECT_NEAR(high[0], z_mid, 1e-6);
  EXPECT_NEAR(high[1], z_hi, 1e-6);
}

// Under surf_check the points are re-projected, then shared out after a cut: a point inside
// one piece goes to that piece only, one on the cut to both.
TEST_F(FaceSplitPoints, CheckPointsFollowThePieces) {
  brep_options.surf_check = 1;
  facefix::fixture_block fb;
  const solidfix::solid_fixture s =
      solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::psurface);
  ASSERT_GE(s.solid, 0);
  const int face = s.faces[0];
  double box[4];
  ASSERT_EQ(get_face_uv_box(face_rec(&fb.b, face), box), 0);
  const double mid = 0.5 * (box[0] + box[2]), vm = 0.5 * kPi;
  const double in_uv[2] = {box[0] + 0.25 * (box[2] - box[0]), vm};
  const double cut_uv[2] = {mid, vm};
  double in_xyz[3], cut_xyz[3];
  add_check_point(&fb.b, face, in_uv, in_xyz);
  add_check_point(&fb.b, face, cut_uv, cut_xyz);
  EXPECT_EQ(update_check_point_uv(&fb.b, s.faces[1]), -1);  // no check point
  EXPECT_EQ(update_check_point_uv(&fb.b, s.solid), -1);     // not a face
  ASSERT_EQ(update_check_point_uv(&fb.b, face), 0);
  const auto pts = check_points(&fb.b, face);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(pts[0][3], in_uv[0], 1e-6);
  EXPECT_NEAR(pts[0][4], in_uv[1], 1e-6);
  EXPECT_NEAR(pts[1][3], cut_uv[0], 1e-6);

  gco_block scratch{};
  const int surf = face_rec(&fb.b, face)->surfid;
  ASSERT_EQ(copy_entity_list(&fb.b, &surf, 1, &scratch), 0);
  int top = fb.b.count, n = 0;
  std::vector<int> ids;
  ASSERT_EQ(split_face_ids(&fb.b, face, 1, mid, &top, &n, &ids), 0);
  ASSERT_EQ(n, 1);
  const int list[2] = {face, ids[0]};
  testlog::captured_log log;
  EXPECT_EQ(apportion_check_points(&fb.b, list, 2, &scratch, 0), 0) << log.text();
  free_gco_block(&scratch);
  int with_in = 0;
  for (int id : list) {
    SCOPED_TRACE(id);
    const auto got = check_points(&fb.b, id);
    double z[2];
    ASSERT_EQ(piece_z_range(&fb.b, id, z), 0);
    const bool holds_in = holds_point(got, in_xyz);
    EXPECT_EQ(holds_in, z[0] < in_xyz[2] && in_xyz[2] < z[1]);
    with_in += holds_in;
    EXPECT_TRUE(holds_point(got, cut_xyz));
    EXPECT_EQ(got.size(), holds_in ? 2u : 1u);
  }
  EXPECT_EQ(with_in, 1);
}

// With surf_check off nothing is re-projected or shared out.
TEST_F(FaceSplitPoints, NothingWithoutSurfCheck) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 2.0);
  const int face = s.faces[0];
  double box[4];
  ASSERT_EQ(get_face_uv_box(face_rec(&fb.b, face), box), 0);
  const double uv[2] = {0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3])};
  double xyz[3];
  add_check_point(&fb.b, face, uv, xyz);
  EXPECT_EQ(update_check_point_uv(&fb.b, face), 0);
  EXPECT_EQ(update_check_point_uv(&fb.b, s.faces[1]), 0);
  EXPECT_EQ(check_points(&fb.b, face)[0][3], 0.0);
  const int list[2] = {face, s.faces[1]};
  EXPECT_EQ(apportion_check_points(&fb.b, list, 2, &fb.b, face_rec(&fb.b, face)->surfid), 0);
  EXPECT_EQ(check_points(&fb.b, face).size(), 1u);
  EXPECT_TRUE(check_points(&fb.b, s.faces[1]).empty());
}

// A check point on a cylinder below the seam is kept in the turn 0 .. 2 pi.
TEST_F(FaceSplitPoints, CylinderPointStoredInTheTurnFromZero) {
  brep_options.surf_check = 1;
  facefix::fixture_block fb;
  const solidfix::solid_fixture s =
      solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_GE(s.solid, 0);
  const int side = s.faces[0];
  ASSERT_EQ(fb.b.slots[face_rec(&fb.b, side)->surfid].header->type, GCO_CYLINDER);
  double box[4];
  ASSERT_EQ(get_face_uv_box(face_rec(&fb.b, side), box), 0);
  const double uv[2] = {0.5 * (box[0] + box[2]), -kPi / 2};
  double xyz[3];
  add_check_point(&fb.b, side, uv, xyz);
  ASSERT_EQ(update_check_point_uv(&fb.b, side), 0);
  const auto pts = check_points(&fb.b, side);
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_NEAR(pts[0][3], uv[0], 1e-6);
  EXPECT_NEAR(pts[0][4], 1.5 * kPi, 1e-6);
  // The stored (u, v) names the point.
  double back[3];
  ASSERT_EQ(eval_surface_points(&fb.b, face_rec(&fb.b, side)->surfid, 1, &pts[0][3], back), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], xyz[k], 1e-6);
}

}  // namespace
