// Faces cut at the knots of their psurfaces: a bicubic sheet with a double knot in u and in
// v becomes four faces, none spanning a break, of the sheet's area by Open CASCADE; single
// knots are no break; a solid of two shells keeps its shell order; check points go to the
// one piece whose box holds them; count_iso_crossings from the first uv curve's polygon.

#include "jt/geometry/face_knot_split.h"

#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/prep/iso_cut_estimate.h"
#include "brep/shapes/sheet_from_surface.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/face_fixtures.h"
#include "support/occt_brep.h"
#include "support/occt_oracle.h"

namespace {

class FaceKnotSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

gco::face* face_rec(gco_block* b, int id) { return static_cast<gco::face*>(b->slots[id].record); }
gco::bsolid* solid_rec(gco_block* b, int id) { return static_cast<gco::bsolid*>(b->slots[id].record); }

// A bicubic patch over [0, 1]^2 with knot vectors (0 0 0 0 k k 1 1 1 1) of interior
// multiplicity mu in u and mv in v (k = 0.5; multiplicity 1 also has a knot at 0.75), its
// poles at the Greville points with a bumped height, so that (u, v) maps to (x, y) exactly.
int add_patch(gco_block* b, int mu, int mv, double shift = 0.0) {
  auto knots = [](int m) {
    return m == 2 ? std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1}
                  : std::vector<double>{0, 0, 0, 0.5, 0.75, 1, 1, 1};
  };
  const std::vector<double> uk = knots(mu), vk = knots(mv);
  auto greville = [](const std::vector<double>& k) {
    std::vector<double> full{k.front()};
    full.insert(full.end(), k.begin(), k.end());
    full.push_back(k.back());
    std::vector<double> g;
    for (size_t i = 0; i + 3 < full.size(); ++i) g.push_back((full[i + 1] + full[i + 2] + full[i + 3]) / 3.0);
    g.resize(6);
    return g;
  };
  const std::vector<double> gu = greville(uk), gv = greville(vk);
  std::vector<double> net;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c)
      net.insert(net.end(), {gu[c] + shift, gv[r], 0.2 * ((r + c) % 3) - 0.1 * (c == 2), 1.0});
  const double o[3] = {0, 0, 0};
  return facefix::add_entity(b, GCO_PSURFACE, 'n',
                             create_psurface(802, 3, 3, 6, 6, net.data(), 0.0, uk.data(), vk.data(),
                                             o, 0, 0, 0, 0, 0, 0, 0));
}

// The patch as a one-face open sheet with its uv curves.
int add_patch_sheet(gco_block* b, int surface, int* face) {
  int solid = -1, next = b->count;
  if (create_sheet_from_surface(b, surface, &solid, &next) != 0) return -1;
  if (next > b->count) b->count = next;
  *face = solid_rec(b, solid)->faceid[0];
  if (generate_face_edge_data(b, *face, 1e-6, 0) != 0) return -1;
  return solid;
}

// Breaks (multiplicity >= 2 of degree 3) strictly inside the face's uv box, by
// Open CASCADE's reading of the surface's multiplicities.
int breaks_inside(gco_block* b, int face_id) {
  gco::face* f = face_rec(b, face_id);
  double box[4];
  if (get_face_uv_box(f, box) != 0) return -1;
  auto* s = static_cast<gco::psurface*>(b->slots[f->surfid].record);
  const Handle(Geom_BSplineSurface) g = oracle::to_occt_surface(*s);
  int n = 0;
  for (int i = 2; i < g->NbUKnots(); ++i)
    if (g->UMultiplicity(i) >= 2 && g->UKnot(i) > box[0] + 1e-9 && g->UKnot(i) < box[2] - 1e-9) ++n;
  for (int i = 2; i < g->NbVKnots(); ++i)
    if (g->VMultiplicity(i) >= 2 && g->VKnot(i) > box[1] + 1e-9 && g->VKnot(i) < box[3] - 1e-9) ++n;
  return n;
}

// The x, y range of a face of the patch: its surface at its uv box corners (a cut piece's
// surface starts its parameters at 0 again, x and y keep the patch's own (u, v)).
int xy_box(gco_block* b, int face_id, double out[4]) {
  double box[4];
  if (get_face_uv_box(face_rec(b, face_id), box) != 0) return -1;
  const double uv[4] = {box[0], box[1], box[2], box[3]};
  double p[6];
  if (eval_surface_points(b, face_rec(b, face_id)->surfid, 2, uv, p) != 0) return -1;
  out[0] = p[0];
  out[1] = p[1];
  out[2] = p[3];
  out[3] = p[4];
  return 0;
}

double sheet_area(gco_block* b, int solid) {
  TopoDS_Shape shape;
  std::string why;
  EXPECT_EQ(occtbrep::to_occt_shape(b, solid, 1e-6, &shape, &why), 0) << why;
  return occtbrep::occt_area(shape);
}

TEST_F(FaceKnotSplit, UAndVBreaksGiveFourFaces) {
  facefix::fixture_block fb;
  int face = -1;
  const int solid = add_patch_sheet(&fb.b, add_patch(&fb.b, 2, 2), &face);
  ASSERT_GE(solid, 0);
  const double area = sheet_area(&fb.b, solid);
  ASSERT_EQ(breaks_inside(&fb.b, face), 2);
  ASSERT_EQ(split_solid_faces_at_knots(&fb.b, solid, 2), 0);
  const gco::bsolid* s = solid_rec(&fb.b, solid);
  ASSERT_EQ(s->nshells, 1);
  ASSERT_EQ(s->nfaces[0], 4);
  EXPECT_EQ(s->faceid[0], face);
  int quadrants = 0;
  for (int i = 0; i < 4; ++i) {
    const int id = s->faceid[i];
    EXPECT_EQ(face_rec(&fb.b, id)->solid, solid);
    EXPECT_EQ(breaks_inside(&fb.b, id), 0) << id;
    double box[4];
    ASSERT_EQ(xy_box(&fb.b, id, box), 0);
    EXPECT_NEAR(box[2] - box[0], 0.5, 1e-9);
    EXPECT_NEAR(box[3] - box[1], 0.5, 1e-9);
    quadrants |= 1 << ((box[0] > 0.25 ? 1 : 0) + (box[1] > 0.25 ? 2 : 0));
  }
  EXPECT_EQ(quadrants, 15);
  EXPECT_NEAR(sheet_area(&fb.b, solid), area, 1e-3 * area);
}

TEST_F(FaceKnotSplit, SingleKnotsAreNoBreak) {
  facefix::fixture_block fb;
  int face = -1;
  const int solid = add_patch_sheet(&fb.b, add_patch(&fb.b, 1, 1), &face);
  ASSERT_GE(solid, 0);
  const int count = fb.b.count;
  int n = -1;
  std::vector<int> ids{7};
  ASSERT_EQ(split_face_at_knots(&fb.b, face, 2, &n, &ids), 0);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(fb.b.count, count);
  // Under order 3 a single knot of degree 3 is a break: two in each direction.
  ASSERT_EQ(split_face_at_knots(&fb.b, face, 3, &n, &ids), 0);
  EXPECT_EQ(n, 8);
}

TEST_F(FaceKnotSplit, NoPsurfaceFaceIsRefused) {
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_box(&fb.b);
  int n = 0;
  std::vector<int> ids;
  EXPECT_EQ(split_face_at_knots(&fb.b, fx.faces[0], 2, &n, &ids), -1);
  // The solid is left with its faces, each naming it.
  ASSERT_EQ(split_solid_faces_at_knots(&fb.b, fx.solid, 2), 0);
  const gco::bsolid* s = solid_rec(&fb.b, fx.solid);
  EXPECT_EQ(bsolid_face_count(s), (int)fx.faces.size());
  for (int f : fx.faces) EXPECT_EQ(face_rec(&fb.b, f)->solid, fx.solid);
}

// Two sheets as two shells of one solid: the first shell's pieces stand after its face and
// before the second shell's.
TEST_F(FaceKnotSplit, TwoShellsKeepTheirOrder) {
  facefix::fixture_block fb;
  int f0 = -1, f1 = -1;
  const int s0 = add_patch_sheet(&fb.b, add_patch(&fb.b, 2, 1), &f0);
  const int s1 = add_patch_sheet(&fb.b, add_patch(&fb.b, 1, 1, 2.0), &f1);
  ASSERT_GE(s0, 0);
  ASSERT_GE(s1, 0);
  gco::bsolid* old = solid_rec(&fb.b, s0);
  const int32_t counts[2] = {1, 1}, faces[2] = {f0, f1};
  fb.b.slots[s0].record = create_bsolid(2400, old->complet, 2, counts, faces);
  free_bsolid(&old);
  ASSERT_EQ(split_solid_faces_at_knots(&fb.b, s0, 2), 0);
  const gco::bsolid* s = solid_rec(&fb.b, s0);
  ASSERT_EQ(s->nshells, 2);
  EXPECT_EQ(s->nfaces[0], 2);
  EXPECT_EQ(s->nfaces[1], 1);
  EXPECT_EQ(s->faceid[0], f0);
  EXPECT_NE(s->faceid[1], f1);
  EXPECT_EQ(s->faceid[2], f1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(face_rec(&fb.b, s->faceid[i])->solid, s0);
}

// Under surf_check every check point ends on the one piece whose uv box holds it.
TEST_F(FaceKnotSplit, CheckPointsGoToTheirPieces) {
  brep_options.surf_check = 1;
  facefix::fixture_block fb;
  int face = -1;
  const int solid = add_patch_sheet(&fb.b, add_patch(&fb.b, 2, 2), &face);
  ASSERT_GE(solid, 0);
  const double uvs[4][2] = {{0.2, 0.3}, {0.7, 0.1}, {0.6, 0.9}, {0.1, 0.8}};
  for (const auto& uv : uvs) {
    double xyz[3];
    ASSERT_EQ(eval_surface_points(&fb.b, face_rec(&fb.b, face)->surfid, 1, uv, xyz), 0);
    const double vals[5] = {xyz[0], xyz[1], xyz[2], 0.0, 0.0};
    ASSERT_EQ(add_double_arr_attribute_k_u(&fb.b, face, ATTR_CODE_FACET_POINT, "FACET_POINT", 5,
                                           vals, ATTR_KNOWN),
              0);
  }
  ASSERT_EQ(split_solid_faces_at_knots(&fb.b, solid, 2), 0);
  const gco::bsolid* s = solid_rec(&fb.b, solid);
  ASSERT_EQ(s->nfaces[0], 4);
  int total = 0;
  for (int i = 0; i < 4; ++i) {
    const int id = s->faceid[i];
    double box[4];
    ASSERT_EQ(xy_box(&fb.b, id, box), 0);
    attributes* list = slot_attributes(&fb.b, id);
    for (int k = 0; list && k < list->count; ++k) {
      const attribute& a = list->items[k];
      if (a.code != ATTR_CODE_FACET_POINT) continue;
      ++total;
      // The stored point lies on this piece: on the patch x, y are the (u, v) before the cut.
      const double x = a.values[0].d, y = a.values[1].d;
      EXPECT_TRUE(x >= box[0] - 1e-9 && x <= box[2] + 1e-9 && y >= box[1] - 1e-9 &&
                  y <= box[3] + 1e-9)
          << id << " " << x << " " << y;
    }
  }
  EXPECT_EQ(total, 4);
}

TEST_F(FaceKnotSplit, IsoCrossingsFromTheFirstUvCurve) {
  facefix::fixture_block fb;
  gco::face* f = create_face(2100, 0, 0, 1, 1, 1);
  f->nedges[0] = 1;
  // Polygon x: 0.1, 0.5, 0.3, 0.9 (origin 0.1 added), y: 0, 0, 1, 1.
  const double pts[16] = {0.0, 0, 0, 1, 0.4, 0, 0, 1, 0.2, 1, 0, 1, 0.8, 1, 0, 1};
  f->edgecurve[0] = create_pcurve(700, 1, 4, pts);
  f->edgecurve[0]->origin[0] = 0.1;
  const int id = facefix::add_entity(&fb.b, GCO_FACE, 'g', f);
  struct row {
    int dir;
    double x;
    int want;
  } rows[] = {
      {1, 0.4, 5 * (3 + 1)},  // every leg crosses x = 0.4
      {1, 0.5, 5 * (3 + 1)},  // two legs end on it, one crosses it
      {1, 0.7, 5 * (1 + 1)},
      {1, 0.9 + 2e-5, 0},
      {1, 0.9 + 5e-6, 5 * 1},  // within the widened range only
      {2, 0.5, 5 * (1 + 1)},
      {3, 0.5, -1},
  };
  for (const row& r : rows) EXPECT_EQ(count_iso_crossings(&fb.b, id, r.dir, r.x), r.want) << r.dir << " " << r.x;
  free_pcurve(&f->edgecurve[0]);
  EXPECT_EQ(count_iso_crossings(&fb.b, id, 1, 0.5), -1);
}

}  // namespace
