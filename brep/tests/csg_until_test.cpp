// Until operations of CSG histories: the hole merge, the extrusion of other limited
// cylinders, Prisms used directly, the walk's end, and the renumbering. Every history
// after the rewrite is checked to name only earlier operations and live entities.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brep/shapes/csg_until.h"
#include "brep/shapes/cylinder_extrusion.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/plane.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/vector_algebra.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"

namespace {

using ops_t = std::vector<std::array<int, 3>>;

class CsgUntil : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    // Slot 0 stays unused, so no operand can name it by accident.
    facefix::add_entity(b, GCO_PLANE, 'g', create_plane(0));
    body = add_psol(2, create_ppipd(-1));
    other = add_psol(2, create_ppipd(-1));
  }
  void TearDown() override { reset_progress_log(); }

  int add_psol(int kind, void* prim) {
    gco::psol* p = create_psol(2600, kind);
    p->prim = prim;
    return facefix::add_entity(b, GCO_PSOL, 'n', p);
  }
  // A plane through org with normal n (u and v square to it).
  int add_plane(const double org[3], const double n[3]) {
    double u[3], v[3];
    const double guide[3] = {1, 0.1, 0.2};
    vec_unit_cross(n, guide, u, 1e-9);
    vec_unit_cross(n, u, v, 1e-9);
    return facefix::add_entity(b, GCO_PLANE, 'g',
                               create_plane(2500, n[0], n[1], n[2], -vec_dot(n, org), org, u, v));
  }
  int add_face_on(int plane) {
    return facefix::add_entity(b, GCO_FACE, 'g', create_face(2100, 0, plane, 0, 0, 1));
  }
  // The cylinder from (0, 0, 0) to (0, 0, 10), radius 1.5, limited by the given entities.
  int add_cylinder(const std::vector<int32_t>& limits) {
    const std::vector<int32_t> flags(limits.size(), 1);
    const double z[3] = {0, 0, 0};
    gco::feature_info* fi = create_feature_info(2600, 0, 0, nullptr, static_cast<int>(limits.size()),
                                                limits.data(), flags.data(), z, z, z, 0, nullptr, 0, nullptr);
    const double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 10};
    const int id = add_psol(3, create_prot(2600, fi, p1, p2, 0.0, "0", 1.5, "1.5", 10.0, "10"));
    free_feature_info(&fi);
    return id;
  }
  int add_history(const ops_t& ops) {
    std::vector<int32_t> flat, ids;
    for (size_t i = 0; i < ops.size(); ++i) {
      flat.insert(flat.end(), ops[i].begin(), ops[i].end());
      ids.push_back(100 + static_cast<int>(i));
    }
    return facefix::add_entity(b, GCO_CSOL, 'n',
                               create_csol(2800, static_cast<int>(ops.size()), flat.data(), ids.data(), 0, nullptr));
  }
  ops_t history(int id, std::vector<int>* oper_ids = nullptr) {
    const auto* h = static_cast<gco::csol*>(b->slots[id].record);
    ops_t ops;
    for (int i = 0; i < h->n_opers; ++i) {
      ops.push_back({h->opers[3 * i], h->opers[3 * i + 1], h->opers[3 * i + 2]});
      if (oper_ids) oper_ids->push_back(h->oper_ids[i]);
    }
    return ops;
  }
  // Every operand names an earlier operation or a live entity (0: absent).
  void expect_sound(int id) {
    const ops_t ops = history(id);
    for (size_t k = 0; k < ops.size(); ++k)
      for (int m = 1; m <= 2; ++m) {
        const int x = ops[k][m];
        if (x < 0) {
          EXPECT_TRUE(-x >= 1 && -x <= static_cast<int>(k)) << "operation " << k + 1 << " names " << x;
        } else if (x > 0) {
          EXPECT_TRUE(gco_slot_at(b, x) && b->slots[x].header && b->slots[x].header->type != 0) << x;
        }
      }
  }
  gco::psol* psol(int id) { return static_cast<gco::psol*>(b->slots[id].record); }

  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  int body = 0, other = 0;
};

const double kUp[3] = {0, 0, 1};
const double kTop[3] = {0, 0, 10}, kBase[3] = {0, 0, 0};

TEST_F(CsgUntil, SubtractedCylinderUpToSquareFacesBecomesAHole) {
  struct hole_case {
    const char* name;
    std::vector<const double*> planes;  // limiting faces, in list order
    int flag;
    const double* origin;
  };
  const double tilt[3] = {0, 0.5, std::sqrt(0.75)};
  const hole_case cases[] = {
      {"one face at the top", {kTop}, 0, kTop},
      {"faces at both ends", {kBase, kTop}, 1, kBase},
      // A tilted first plane is not rated: the square one moves to the front.
      {"a tilted face, then one at the top", {tilt, kTop}, 0, kTop}};
  for (const hole_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> faces;
    for (const double* p : c.planes)
      faces.push_back(add_face_on(p == tilt ? add_plane(kTop, tilt) : add_plane(p, kUp)));
    const int w = add_cylinder(faces);
    const int h = add_history({{20, w, 0}, {3, body, -1}});
    EXPECT_EQ(convert_csg_untils(b, 1), 0);
    std::vector<int> ids;
    EXPECT_EQ(history(h, &ids), (ops_t{{100, body, w}}));
    EXPECT_EQ(ids, std::vector<int>{100});
    ASSERT_EQ(psol(w)->kind, 16);
    const auto* hole = static_cast<gco::phole*>(psol(w)->prim);
    EXPECT_EQ(hole->hole_type, 1);
    EXPECT_EQ(hole->diameter, 3.0);
    EXPECT_STREQ(hole->diameter_exp, "3");
    EXPECT_EQ(hole->depth, 10.0);
    EXPECT_STREQ(hole->depth_exp, "10");
    EXPECT_EQ(hole->through_flag, c.flag);
    const double into = c.origin == kTop ? -1.0 : 1.0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(hole->feature->location[k], c.origin[k]);
      EXPECT_EQ(hole->feature->direction[k], k == 2 ? into : 0.0);
      EXPECT_EQ(hole->feature->ref_direction[k], 0.0);
    }
    if (c.planes[0] == tilt) {
      EXPECT_EQ(hole->feature->face_ids[0], faces[1]);
    }
  }
}

// Histories that must not merge into a hole: the cylinder becomes a Prism, its Until goes
// and its consumers use the Prism itself.
TEST_F(CsgUntil, OtherLimitedCylindersBecomePrisms) {
  struct prism_case {
    const char* name;
    bool square;          // the limiting face is square to the axis
    ops_t before;         // W the cylinder, B and O entities, as ids filled in below
    ops_t after;
  };
  constexpr int W = -1000, B = -1001, O = -1002;
  const prism_case cases[] = {
      {"a tilted limit", false, {{20, W, 0}, {3, B, -1}}, {{3, B, W}}},
      {"the Subtract not next", true, {{20, W, 0}, {1, B, O}, {3, -2, -1}}, {{1, B, O}, {3, -1, W}}},
      {"the result as operand 1", true, {{20, W, 0}, {3, -1, B}}, {{3, W, B}}},
      {"the result used twice", true, {{20, W, 0}, {3, B, -1}, {1, -2, -1}}, {{3, B, W}, {1, -1, W}}},
      {"a later result renumbered", false,
       {{1, B, O}, {20, W, 0}, {3, -1, -2}, {1, -3, O}, {3, -4, B}},
       {{1, B, O}, {3, -1, W}, {1, -2, O}, {3, -3, B}}}};
  for (const prism_case& c : cases) {
    SCOPED_TRACE(c.name);
    const double tilt[3] = {0, 0.6, 0.8};
    const int w = add_cylinder({add_face_on(c.square ? add_plane(kTop, kUp) : add_plane(kTop, tilt))});
    const auto fill = [&](ops_t ops) {
      for (auto& op : ops)
        for (int m = 1; m <= 2; ++m) op[m] = op[m] == W ? w : op[m] == B ? body : op[m] == O ? other : op[m];
      return ops;
    };
    const int h = add_history(fill(c.before));
    EXPECT_EQ(convert_until_operations(b, h, 0), 0);
    EXPECT_EQ(history(h), fill(c.after));
    EXPECT_EQ(psol(w)->kind, 8);
    expect_sound(h);
  }
}

TEST_F(CsgUntil, UntilsThatStay) {
  // A Prism limited by a plane, not a face, keeps its Until.
  const int plane = add_plane(kTop, kUp);
  const int prism = add_cylinder({plane});
  ASSERT_EQ(convert_cylinder_to_extrusion(b, prism), 0);
  const int h1 = add_history({{20, prism, 0}, {3, body, -1}});
  // An Until nobody uses ends the walk: the later cylinder stays as it is.
  const int unused = add_cylinder({add_face_on(add_plane(kTop, kUp))});
  const int later = add_cylinder({add_face_on(add_plane(kTop, kUp))});
  const int h2 = add_history({{20, unused, 0}, {1, body, other}, {20, later, 0}, {3, -2, -3}});
  const ops_t before1 = history(h1), before2 = history(h2);
  EXPECT_EQ(convert_csg_untils(b, 0), 0);
  EXPECT_EQ(history(h1), before1);
  EXPECT_EQ(history(h2), before2);
  EXPECT_EQ(psol(unused)->kind, 3);
  EXPECT_EQ(psol(later)->kind, 3);
}

TEST_F(CsgUntil, ExtrusionFailureLeavesTheCylinder) {
  testlog::captured_log log;
  // A zero-height cylinder cannot be extruded; the walk goes on to the next Until.
  const double tilt[3] = {0, 0.6, 0.8};
  const double p[3] = {0, 0, 0};
  const int32_t lim[1] = {add_face_on(add_plane(kTop, tilt))};
  const int32_t flags[1] = {1};
  gco::feature_info* fi = create_feature_info(2600, 0, 0, nullptr, 1, lim, flags, p, p, p, 0, nullptr, 0, nullptr);
  const int flat = add_psol(3, create_prot(2600, fi, p, p, 0.0, "0", 1.0, "1", 0.0, "0"));
  free_feature_info(&fi);
  const int w = add_cylinder({add_face_on(add_plane(kTop, tilt))});
  const int h = add_history({{20, flat, 0}, {3, body, -1}, {20, w, 0}, {3, -2, -3}});
  EXPECT_EQ(convert_until_operations(b, h, 0), 0);  // the last extrusion succeeded
  EXPECT_EQ(history(h), (ops_t{{20, flat, 0}, {3, body, -1}, {3, -2, w}}));
  EXPECT_EQ(psol(flat)->kind, 3);
  EXPECT_NE(log.text().find("ERROR : in cylinder definition - zero height\n"), std::string::npos);
  expect_sound(h);
  EXPECT_EQ(convert_until_operations(b, body, 0), -1);
}

}  // namespace
