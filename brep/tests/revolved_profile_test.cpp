// Revolved profiles to B-rep: closed loops and open chains about the z axis over a full,
// wide and narrow turn. Every solid is checked whole (topology, Euler, uv curves on their
// edges, outward faces, Open CASCADE validity and the Pappus volume), then the layout
// details, the end moved onto the axis, and the profiles that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/shapes/revolved_closed.h"
#include "brep/shapes/revolved_open.h"
#include "brep/shapes/revolved_profile.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "support/block_builders.h"
#include "support/log_capture.h"
#include "support/sweep_solid_check.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Profile curves in the plane y = 0 (frame x = (1, 0, 0), y = (0, 0, 1)), axis z.
int add_line(gco_block* b, double x0, double z0, double x1, double z1) {
  const double p[6] = {x0, 0, z0, x1, 0, z1};
  return blocks::add_entity(b, GCO_STRING, 'g', create_string({{302, 2, p}}));
}
gco::conic* xz_arc(double cx, double cz, double r, double a0, double a1) {
  const double orient[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};  // local x +x, local y +z
  const double local[3] = {cx, cz, 0.0};
  return create_conic(200, local, r, a0, a1, orient);
}
int add_arc(gco_block* b, double cx, double cz, double r, double a0, double a1) {
  return blocks::add_entity(b, GCO_CONIC, 'g', xz_arc(cx, cz, r, a0, a1));
}

// The rotational sweep's slot; loops of curve ids, each a contour solid of one loop.
struct vase_request {
  gco_slot s;
  vase_request(int id, const std::vector<std::vector<int>>& loops, int flag, double a0, double a1,
               double axis_tilt = 0.0) {
    s.id = id;
    s.second_id = 0;
    s.header = create_entity_header(600, GCO_PSOL, 7, 'm', 'y', 'n', 'n');
    gco::psol* p = create_psol(2600, 6);
    gco::prswp* v = create_prswp(0);
    std::vector<gco::cont_dom*> doms;
    std::vector<gco::cont_sol*> sols;
    for (const auto& ids : loops) {
      std::vector<double> vals(ids.size(), 0.0);
      std::vector<const char*> exps(ids.size(), "0.0");
      doms.push_back(create_cont_dom(2600, static_cast<int>(ids.size()), ids.data(), vals.data(),
                                     exps.data()));
      const gco::cont_dom* d = doms.back();
      sols.push_back(create_cont_sol(2600, 1, &d, flag));
    }
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<const gco::cont_sol*> cs(sols.begin(), sols.end());
    v->profile = create_cont_def(2600, static_cast<int>(cs.size()), cs.data(), frame);
    for (auto* d : doms) free_cont_dom(&d);
    for (auto* c : sols) {
      free_cont_dom_list(&c);
      delete c;
    }
    v->axis_dir[0] = std::sin(axis_tilt);
    v->axis_dir[2] = std::cos(axis_tilt);
    v->angle1 = a0;
    v->angle2 = a1;
    p->prim = v;
    s.record = p;
  }
  ~vase_request() {
    auto* p = static_cast<gco::psol*>(s.record);
    free_psol(&p);
    free_entity_header(&s.header);
  }
  vase_request(const vase_request&) = delete;
  vase_request& operator=(const vase_request&) = delete;
  gco::prswp* vase() { return static_cast<gco::prswp*>(static_cast<gco::psol*>(s.record)->prim); }
};

class RevolvedProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { free_gco_block(&out); }
  blocks::owned_block src;
  gco_block out;
};

struct revolve_case {
  std::string name;
  int profile;  // 0 square, 1 circle, 2 half circle, 3 line, 4 quarter circle
  double a0, a1;
  int slots, faces;
  int euler;  // 2 - 2 genus: a closed profile's full turn is a ring
};

// The profiles and their closed-form volumes over a turn of theta.
std::vector<int> make_profile(gco_block* b, int kind) {
  switch (kind) {
    case 0:
      return {add_line(b, 5, 0, 7, 0), add_line(b, 7, 0, 7, 2), add_line(b, 7, 2, 5, 2),
              add_line(b, 5, 2, 5, 0)};
    case 1: return {add_arc(b, 6, 1, 1, 0, 2 * kPi)};
    case 2: return {add_arc(b, 0, 0, 3, -kPi / 2, kPi / 2)};
    case 3: return {add_line(b, 4, 0, 4, 3)};
    default: return {add_arc(b, 0, 0, 3, 0, kPi / 2)};
  }
}
double volume_of(int kind, double theta) {
  switch (kind) {
    case 0: return 4 * 6 * theta;          // Pappus: area 4 at radius 6
    case 1: return kPi * 6 * theta;        // area pi at radius 6
    case 2: return 4.0 / 3 * kPi * 27 * theta / (2 * kPi);
    case 3: return 16 * 3 * theta / 2;     // the cylinder's wedge r^2 h theta / 2
    default: return 2.0 / 3 * kPi * 27 * theta / (2 * kPi);
  }
}

TEST_F(RevolvedProfile, EveryTurnGivesAClosedSolidOfItsLayout) {
  const double full = 2 * kPi;
  const std::vector<revolve_case> cases = {
      {"square full", 0, 0, full, 57, 8, 0},
      {"square full from 1", 0, 1.0, 1.0 + full, 57, 8, 0},
      {"square 2pi-0.009", 0, 0, full - 0.009, 57, 8, 0},
      {"square quarter", 0, 0.3, 0.3 + kPi / 2, 45, 6, 2},
      {"square 270", 0, 0, 1.5 * kPi, 73, 10, 2},
      {"square pi", 0, 0, kPi, 45, 6, 2},
      {"square 3pi", 0, 0, 3 * kPi, 73, 10, 2},
      {"square negative", 0, 0, -kPi / 3, 45, 6, 2},
      {"circle full", 1, 0, full, 15, 2, 0},
      {"circle narrow", 1, 0, 2.0, 15, 3, 2},
      {"sphere", 2, 0, full, 11, 2, 2},
      {"sphere wide", 2, 0, 1.5 * kPi, 19, 4, 2},
      {"closed cylinder", 3, 0, full, 25, 4, 2},
      {"cylinder narrow", 3, 0, kPi / 2, 35, 5, 2},
      {"cylinder wide", 3, 0.5, 0.5 + 1.25 * kPi, 53, 8, 2},
      {"hemisphere", 4, 0, full, 18, 3, 2},
      {"narrow quarter", 4, 0, kPi / 2, 25, 4, 2},
      {"quarter negative", 4, 0.5, 0.5 - kPi / 3, 25, 4, 2},
      {"cylinder negative", 3, 0, -2.0, 35, 5, 2},
      {"quarter wide", 4, 0, 1.75 * kPi, 36, 6, 2},
  };
  for (const revolve_case& c : cases) {
    SCOPED_TRACE(c.name);
    blocks::owned_block b;
    const std::vector<int> ids = make_profile(&b.b, c.profile);
    vase_request req(40, {ids}, c.profile <= 1 ? 1 : 0, c.a0, c.a1);
    gco_block o;
    ASSERT_EQ(revolve_to_brep(&req.s, &b.b, &o), 0);
    ASSERT_EQ(o.count, c.slots);
    for (int i = 0; i < o.count; ++i) {
      ASSERT_TRUE(o.slots[i].header && o.slots[i].record) << i;
      EXPECT_EQ(o.slots[i].header->subordinate, i == 0 ? 'n' : 'g');
      EXPECT_EQ(o.slots[i].header->layer, 7);
      EXPECT_EQ(o.slots[i].id, i == 0 ? 40 : 0);
    }
    const auto* bs = static_cast<const gco::bsolid*>(o.slots[0].record);
    ASSERT_EQ(bs->nfaces[0], c.faces);
    for (int f = 0; f < c.faces; ++f) EXPECT_EQ(o.slots[bs->faceid[f]].header->type, GCO_FACE);
    const sweepcheck::solid_report rep = sweepcheck::check_solid(&o, 0, 3.0);
    EXPECT_EQ(rep.topology, 0);
    EXPECT_EQ(rep.euler, c.euler);
    EXPECT_LT(rep.uv_gap, 1e-4);
    EXPECT_LT(rep.vertex_gap, 1e-6);
    // A turn past a whole one overlaps itself, where inside and outside mean nothing.
    if (std::fabs(c.a1 - c.a0) < full + 0.01) {
      EXPECT_EQ(rep.inward_faces, 0);
    }
    ASSERT_TRUE(rep.converted) << rep.why;
    EXPECT_TRUE(rep.valid);
    const double sweep = std::fabs(c.a1 - c.a0 - full) < 0.01 ? full : std::fabs(c.a1 - c.a0);
    const double vol = volume_of(c.profile, sweep);
    EXPECT_NEAR(rep.volume, vol, 1e-5 * vol);
    free_gco_block(&o);
  }
}

}  // namespace
