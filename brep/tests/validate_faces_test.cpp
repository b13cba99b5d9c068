// Validation of the faces of a solid: uv curves on every use, closed counter-clockwise
// loops, closed-surface faces cut into pieces of at most one period, the new faces entered
// and stamped, the environment switch, and a failing face.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "brep/check/topology_check.h"
#include "brep/check/validate_faces.h"
#include "brep/faces/face_2d_edges.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/seam_fixtures.h"
#include "support/solid_fixtures.h"

namespace {

class ValidateFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    unsetenv("QVC_VALIDATE");
  }
  void TearDown() override {
    unsetenv("QVC_VALIDATE");
    reset_progress_log();
  }
};

gco::face* face_rec(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  return s && s->header && s->header->type == GCO_FACE ? static_cast<gco::face*>(s->record)
                                                       : nullptr;
}
gco::bsolid* solid_rec(gco_block* b, int id) {
  return static_cast<gco::bsolid*>(b->slots[id].record);
}
std::vector<int> solid_faces(gco_block* b, int id) {
  gco::bsolid* s = solid_rec(b, id);
  return std::vector<int>(s->faceid, s->faceid + bsolid_face_count(s));
}

// Twice the signed area enclosed by one loop, from points sampled along its uv curves.
double loop_area2(gco::face* f, int first, int n) {
  double a = 0.0;
  for (int k = first; k < first + n; ++k) {
    gco::pcurve* pc = f->edgecurve[k];
    double t[17], q[51];
    for (int i = 0; i < 17; ++i) t[i] = i / 16.0;
    if (eval_pcurve_points(pc, 17, t, 1, q) != 0) return NAN;
    for (int i = 1; i < 17; ++i)
      a += q[3 * (i - 1)] * q[3 * i + 1] - q[3 * i] * q[3 * (i - 1) + 1];
  }
  return a;
}

// Every member of the solid marked standalone, to see which the stamping marks again.
void clear_member_flags(gco_block* b, int solid) {
  for (int i = 0; i < b->count; ++i)
    if (i != solid && b->slots[i].header) b->slots[i].header->subordinate = 'n';
}

TEST_F(ValidateFaces, FixtureSolidsComeOutReadyForOutput) {
  for (const solidfix::named_solid& ns : solidfix::all_solid_fixtures()) {
    SCOPED_TRACE(ns.name);
    facefix::fixture_block fb;
    const solidfix::solid_fixture s = ns.build(&fb.b, ns.form);
    ASSERT_GE(s.solid, 0);
    clear_member_flags(&fb.b, s.solid);
    const size_t before = s.faces.size();
    testlog::captured_log log;
    ASSERT_EQ(validate_solid_faces_block(&fb.b, s.solid), 0) << log.text();
    EXPECT_EQ(check_brep_topology(&fb.b, s.solid), 0) << log.text();
    const std::vector<int> faces = solid_faces(&fb.b, s.solid);
    const bool split = faces.size() > before;
    for (int id : faces) {
      SCOPED_TRACE(id);
      gco::face* f = face_rec(&fb.b, id);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->solid, s.solid);
      const int nu = face_edge_use_count(f);
      for (int k = 0; k < nu; ++k) {
        ASSERT_NE(f->edgecurve[k], nullptr) << k;
        if (split) {
          EXPECT_GE(f->edgeptr[k], 0);
        }
        if (f->edgeptr[k] > 0) {
          const auto* E = static_cast<gco::edge*>(fb.b.slots[f->edgeptr[k]].record);
          for (int v : E->vertid)
            EXPECT_EQ(static_cast<gco::vertex*>(fb.b.slots[v].record)->solid, s.solid);
          EXPECT_EQ(fb.b.slots[E->curvid].header->subordinate, split ? 'g' : 'n');
        }
      }
      EXPECT_EQ(fb.b.slots[f->surfid].header->subordinate, split ? 'g' : 'n');
      EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, id), 1e-5);
      // The outer loop runs counter-clockwise in (u, v).
      EXPECT_GT(loop_area2(f, 0, f->nedges[0]), 0.0);
      // On a closed surface every piece spans at most one period.
      int cu = 0, cv = 0;
      double box[4];
      ASSERT_EQ(check_surface_closed(&fb.b, f->surfid, &cu, &cv, box), 0);
      double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
      for (int k = 0; k < nu; ++k) {
        gco::pcurve* pc = f->edgecurve[k];
        double t[9], q[27];
        for (int i = 0; i < 9; ++i) t[i] = i / 8.0;
        ASSERT_EQ(eval_pcurve_points(pc, 9, t, 1, q), 0);
        for (int i = 0; i < 9; ++i)
          for (int d = 0; d < 2; ++d) {
            lo[d] = std::fmin(lo[d], q[3 * i + d]);
            hi[d] = std::fmax(hi[d], q[3 * i + d]);
          }
      }
      if (cu == 1) {
        EXPECT_LE(hi[0] - lo[0], box[2] - box[0] + 1e-6);
      }
      if (cv == 1) {
        EXPECT_LE(hi[1] - lo[1], box[3] - box[1] + 1e-6);
      }
    }
    TopoDS_Shape shape;
    std::string why;
    ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, s.solid, 1e-6, &shape, &why), 0) << why;
    EXPECT_TRUE(occtbrep::occt_valid(shape));
    EXPECT_NEAR(occtbrep::occt_volume(shape), ns.volume, 1e-4 * ns.volume);
  }
}

// Only the exact value "OFF" switches the pass off.
TEST_F(ValidateFaces, SwitchedOffOnlyByExactOff) {
  struct row {
    const char* value;  // null: unset
    bool off;
  };
  for (const row& r : {row{"OFF", true}, row{"off", false}, row{"OFF ", false},
                       row{"NO", false}, row{nullptr, false}}) {
    SCOPED_TRACE(r.value ? r.value : "(unset)");
    facefix::fixture_block fb;
    const solidfix::solid_fixture s =
        solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
    ASSERT_GE(s.solid, 0);
    if (r.value) setenv("QVC_VALIDATE", r.value, 1);
    else unsetenv("QVC_VALIDATE");
    const int count = fb.b.count;
    EXPECT_EQ(validate_solid_faces_block(&fb.b, s.solid), 0);
    // The side on the cylinder is cut at its seam when the pass runs.
    EXPECT_EQ(solid_faces(&fb.b, s.solid).size() == s.faces.size(), r.off);
    EXPECT_EQ(fb.b.count == count, r.off);
  }
}

// A face that cannot be prepared stops the pass there: the faces before it are complete
// (the hole's side, put first, is cut at its seam), it is retired, the ones after it are as
// they were, and its status is the result.
TEST_F(ValidateFaces, FailureAtThirdFaceRetiresItAndStops) {
  auto build = [](gco_block* b) {
    const solidfix::solid_fixture s =
        solidfix::add_bored_block(b, solidfix::surface_form::analytic);
    gco::bsolid* sol = solid_rec(b, s.solid);
    const int nf = bsolid_face_count(sol);
    int hole = -1;
    for (int i = 0; i < nf; ++i) {
      int cu = 0, cv = 0;
      double box[4];
      if (check_surface_closed(b, face_rec(b, sol->faceid[i])->surfid, &cu, &cv, box) == 0 &&
          cu + cv > 0)
        hole = i;
    }
    if (hole >= 0) std::swap(sol->faceid[0], sol->faceid[hole]);
    face_rec(b, sol->faceid[2])->surfid = s.solid;
    return s;
  };
  int expected = 0;
  {
    facefix::fixture_block other;
    const solidfix::solid_fixture o = build(&other.b);
    ASSERT_GE(o.solid, 0);
    const int third = solid_faces(&other.b, o.solid)[2];
    int lowest = 0, top = other.b.count, n = 0;
    std::vector<int> fresh;
    expected = create_face_uv_edges(&other.b, third, &lowest, &top, &n, &fresh);
    ASSERT_NE(expected, 0);
  }
  facefix::fixture_block fb;
  const solidfix::solid_fixture s = build(&fb.b);
  ASSERT_GE(s.solid, 0);
  const std::vector<int> faces = solid_faces(&fb.b, s.solid);
  ASSERT_GE(faces.size(), 4u);
  struct snapshot {
    std::vector<int> edgeptr;
    std::vector<gco::pcurve*> curves;
  };
  // The faces that meet the hole's side have their edges split with it; the others are
  // looked at.
  std::vector<int> hole_edges;
  {
    gco::face* f = face_rec(&fb.b, faces[0]);
    hole_edges.assign(f->edgeptr, f->edgeptr + face_edge_use_count(f));
  }
  std::vector<snapshot> later;
  std::vector<int> watched;
  for (size_t i = 3; i < faces.size(); ++i) {
    gco::face* f = face_rec(&fb.b, faces[i]);
    const int nu = face_edge_use_count(f);
    if (std::find_first_of(f->edgeptr, f->edgeptr + nu, hole_edges.begin(), hole_edges.end()) !=
        f->edgeptr + nu)
      continue;
    watched.push_back(faces[i]);
    later.push_back({std::vector<int>(f->edgeptr, f->edgeptr + nu),
                     std::vector<gco::pcurve*>(f->edgecurve, f->edgecurve + nu)});
  }
  testlog::captured_log log;
  EXPECT_EQ(validate_solid_faces_block(&fb.b, s.solid), expected);
  const std::vector<int> after = solid_faces(&fb.b, s.solid);
  ASSERT_GT(after.size(), faces.size());
  EXPECT_TRUE(std::equal(faces.begin(), faces.end(), after.begin()));
  std::vector<int> complete{faces[0], faces[1]};
  complete.insert(complete.end(), after.begin() + (long)faces.size(), after.end());
  for (int id : complete) {
    SCOPED_TRACE(id);
    EXPECT_GE(fb.b.slots[id].id, 0);
    EXPECT_EQ(face_rec(&fb.b, id)->solid, s.solid);
    EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, id), 1e-5);
  }
  EXPECT_EQ(fb.b.slots[faces[2]].id, -1);
  ASSERT_FALSE(watched.empty());
  for (size_t i = 0; i < watched.size(); ++i) {
    SCOPED_TRACE(watched[i]);
    gco::face* f = face_rec(&fb.b, watched[i]);
    const int nu = face_edge_use_count(f);
    EXPECT_EQ(std::vector<int>(f->edgeptr, f->edgeptr + nu), later[i].edgeptr);
    EXPECT_EQ(std::vector<gco::pcurve*>(f->edgecurve, f->edgecurve + nu), later[i].curves);
  }
}

// The seam edge of the cylinder's side: the edge it uses twice.
int seam_edge(gco::face* f) {
  const int nu = face_edge_use_count(f);
  for (int j = 0; j < nu; ++j)
    for (int m = j + 1; m < nu; ++m)
      if (f->edgeptr[j] > 0 && f->edgeptr[j] == f->edgeptr[m]) return f->edgeptr[j];
  return 0;
}

// A face on a closed surface whose one loop is the seam there and back is deleted before
// any uv data is built; when it was its shell's last face, the pass ends there with 0.
TEST_F(ValidateFaces, SeamThereAndBackFaceDeletedFirst) {
  for (bool alone : {false, true}) {
    SCOPED_TRACE(alone);
    facefix::fixture_block fb;
    const solidfix::solid_fixture s =
        solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
    ASSERT_GE(s.solid, 0);
    gco::face* side = face_rec(&fb.b, s.faces[0]);
    const int seam = seam_edge(side);
    ASSERT_GT(seam, 0);
    // Keep the two seam uses as the only loop.
    const int nu = face_edge_use_count(side);
    int k = 0;
    for (int j = 0; j < nu; ++j) {
      if (side->edgeptr[j] != seam) {
        free_pcurve(&side->edgecurve[j]);
        continue;
      }
      side->edgeptr[k] = seam;
      side->direction[k] = side->direction[j];
      side->edgecurve[k++] = side->edgecurve[j];
      if (k - 1 != j) side->edgecurve[j] = nullptr;
    }
    ASSERT_EQ(k, 2);
    ASSERT_EQ(side->direction[0], -side->direction[1]);
    side->ndom = 1;
    side->nedges[0] = 2;
    gco::bsolid* sol = solid_rec(&fb.b, s.solid);
    if (alone) {
      sol->nfaces[0] = 1;
      sol->faceid[0] = s.faces[0];
    }
    const int count = fb.b.count;
    testlog::captured_log log;
    const int rc = validate_solid_faces_block(&fb.b, s.solid);
    const std::vector<int> faces = solid_faces(&fb.b, s.solid);
    EXPECT_EQ(std::find(faces.begin(), faces.end(), s.faces[0]), faces.end());
    if (alone) {
      EXPECT_EQ(rc, 0) << log.text();
      EXPECT_TRUE(faces.empty());
      EXPECT_EQ(fb.b.count, count);
    } else {
      // The discs go on to their own preparation (their circles now have one face each).
      EXPECT_EQ(faces.size(), 2u);
    }
  }
}

// Under surf_check the check points of the cylinder's side go with the halves it is cut
// into: each point to one half, the two points to different halves.
TEST_F(ValidateFaces, CheckPointsSharedAmongTheHalves) {
  brep_options.surf_check = 1;
  facefix::fixture_block fb;
  const solidfix::solid_fixture s =
      solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_GE(s.solid, 0);
  const int side = s.faces[0];
  const int surf = face_rec(&fb.b, side)->surfid;
  double pts[2][3];
  for (int i = 0; i < 2; ++i) {
    const double uv[2] = {1.0, (0.5 + i) * M_PI};
    ASSERT_EQ(eval_surface_points(&fb.b, surf, 1, uv, pts[i]), 0);
    const double vals[5] = {pts[i][0], pts[i][1], pts[i][2], 0.0, 0.0};
    ASSERT_EQ(add_double_arr_attribute_k_u(&fb.b, side, ATTR_CODE_FACET_POINT, "FACET_POINT", 5,
                                           vals, ATTR_KNOWN),
              0);
  }
  const size_t before = solid_faces(&fb.b, s.solid).size();
  testlog::captured_log log;
  ASSERT_EQ(validate_solid_faces_block(&fb.b, s.solid), 0) << log.text();
  const std::vector<int> faces = solid_faces(&fb.b, s.solid);
  ASSERT_GT(faces.size(), before);
  std::vector<int> pieces{side};
  pieces.insert(pieces.end(), faces.begin() + (long)before, faces.end());
  int owner[2] = {-1, -1};
  for (int id : pieces) {
    attributes* list = slot_attributes(&fb.b, id);
    for (int a = 0; list && a < list->count; ++a) {
      const attribute& at = list->items[a];
      if (at.code != ATTR_CODE_FACET_POINT) continue;
      for (int i = 0; i < 2; ++i)
        if (std::fabs(at.values[0].d - pts[i][0]) + std::fabs(at.values[1].d - pts[i][1]) +
                std::fabs(at.values[2].d - pts[i][2]) < 1e-12) {
          EXPECT_EQ(owner[i], -1) << "point " << i << " given twice";
          owner[i] = id;
        }
    }
  }
  EXPECT_NE(owner[0], -1);
  EXPECT_NE(owner[1], -1);
  EXPECT_NE(owner[0], owner[1]);
}

// The cylinder on its NURBS surface as the body reader makes it: the surface's period in
// its closed direction starts at 5.45 and the face's uv curves lie two periods above it.
// Every piece of the split lies on its own trimmed surface's range and the solid keeps
// its volume.
TEST_F(ValidateFaces, CurvesPeriodsAboveAPeriodThatDoesNotStartAtZero) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s =
      solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::psurface);
  ASSERT_GE(s.solid, 0);
  int face = -1, cu = 0, cv = 0;
  double box[4];
  for (int id : s.faces) {
    gco::face* f = face_rec(&fb.b, id);
    if (fb.b.slots[f->surfid].header->type != GCO_PSURFACE) continue;
    ASSERT_EQ(check_surface_closed(&fb.b, f->surfid, &cu, &cv, box), 0);
    if (cu == 1 || cv == 1) face = id;
  }
  ASSERT_GE(face, 0);
  const int d = cu == 1 ? 0 : 1;
  const double P = box[d + 2] - box[d], by = 5.45 - box[d];
  gco::face* f = face_rec(&fb.b, face);
  auto* ps = static_cast<gco::psurface*>(fb.b.slots[f->surfid].record);
  double* knots = d == 0 ? ps->uknots : ps->vknots;
  const int nk = d == 0 ? ps->ncols + ps->degree_u - 1 : ps->nrows + ps->degree_v - 1;
  for (int i = 0; i < nk; ++i) knots[i] += by;
  if (ps->cache) free_psurface_iso_cache(&ps->cache);
  ps->closure_cache = 0;
  double shifted[4];
  ASSERT_EQ(check_surface_closed(&fb.b, f->surfid, &cu, &cv, shifted), 0);
  ASSERT_NEAR(shifted[d], 5.45, 1e-12);
  for (int k = 0; k < face_edge_use_count(f); ++k) {
    f->edgecurve[k]->origin[d] += by + 2 * P;
    free_pcurve_data(&f->edgecurve[k]->cache);
  }
  testlog::captured_log log;
  ASSERT_EQ(validate_solid_faces_block(&fb.b, s.solid), 0) << log.text();
  EXPECT_EQ(check_brep_topology(&fb.b, s.solid), 0) << log.text();
  int pieces = 0;
  for (int id : solid_faces(&fb.b, s.solid)) {
    gco::face* g = face_rec(&fb.b, id);
    if (fb.b.slots[g->surfid].header->type != GCO_PSURFACE) continue;
    ++pieces;
    double own[4];
    get_surface_param_box(&fb.b, g->surfid, own);
    for (int k = 0; k < face_edge_use_count(g); ++k) {
      SCOPED_TRACE(::testing::Message() << "face " << id << " use " << k);
      gco::pcurve* pc = g->edgecurve[k];
      double t[5], q[15];
      for (int i = 0; i < 5; ++i) t[i] = i / 4.0;
      ASSERT_EQ(eval_pcurve_points(pc, 5, t, 1, q), 0);
      for (int i = 0; i < 5; ++i) {
        EXPECT_GE(q[3 * i + d], own[d] - 1e-6);
        EXPECT_LE(q[3 * i + d], own[d + 2] + 1e-6);
      }
    }
    EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, id), 1e-5);
  }
  EXPECT_GE(pieces, 2);
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, s.solid, 1e-6, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  const double v = solidfix::cylinder_solid_volume();
  EXPECT_NEAR(occtbrep::occt_volume(shape), v, 1e-4 * v);
}

}  // namespace
