// Revolved profiles to B-rep: closed loops and open chains about the z axis over a full,
// wide and narrow turn. Every solid is checked whole (topology, Euler, uv curves on their
// edges, outward faces, Open CASCADE validity and the Pappus volume), then the layout
// details, the end moved onto the axis, and the profiles that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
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
#include "brep/shapes/sweep_numerics.h"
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
    case 5:  // the square the other way round
      return {add_line(b, 5, 0, 5, 2), add_line(b, 5, 2, 7, 2), add_line(b, 7, 2, 7, 0),
              add_line(b, 7, 0, 5, 0)};
    case 2: return {add_arc(b, 0, 0, 3, -kPi / 2, kPi / 2)};
    case 3: return {add_line(b, 4, 0, 4, 3)};
    default: return {add_arc(b, 0, 0, 3, 0, kPi / 2)};
  }
}
double volume_of(int kind, double theta) {
  switch (kind) {
    case 0:
    case 5: return 4 * 6 * theta;          // Pappus: area 4 at radius 6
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
      {"clockwise square full", 5, 0, full, 57, 8, 0},
      {"clockwise square wide", 5, 0, 1.5 * kPi, 73, 10, 2},
      {"clockwise square narrow", 5, 0.2, 1.2, 45, 6, 2},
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
    vase_request req(40, {ids}, c.profile <= 1 || c.profile == 5 ? 1 : 0, c.a0, c.a1);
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

template <class T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

TEST_F(RevolvedProfile, ClosedLayoutsNameTheirEdgesAndStations) {
  {
    // Square over a full turn: face of C_i over the first band uses E0_i, A0_(i+1), E1_i, A0_i.
    const std::vector<int> ids = make_profile(&src.b, 0);
    vase_request req(40, {ids}, 1, 0, 2 * kPi);
    ASSERT_EQ(revolve_to_brep(&req.s, &src.b, &out), 0);
    const int n = 4;
    for (int i = 0; i < n; ++i) {
      const auto* f = rec<gco::face>(&out, 2 * i + 2);
      const int want[4] = {4 * n + 1 + i, 5 * n + 1 + (i + 1) % n, 6 * n + 1 + i, 5 * n + 1 + i};
      for (int k = 0; k < 4; ++k) EXPECT_EQ(f->edgeptr[k], want[k]) << i << " " << k;
      EXPECT_EQ(f->dirn, -1);  // the profile lies on the +r side
      EXPECT_EQ(rec<gco::vertex>(&out, 12 * n + 1 + i)->ncurves, 4);
      EXPECT_EQ(out.slots[5 * n + 1 + i + 4 * n].header->type, GCO_CONIC);
      const auto* arc = rec<gco::conic>(&out, 5 * n + 1 + i + 4 * n);
      EXPECT_DOUBLE_EQ(arc->start_angle, 0.0);
      EXPECT_DOUBLE_EQ(arc->end_angle, kPi);
    }
    free_gco_block(&out);
  }
  {
    // A full circle as one arc: the first band's face lists E0_0, A0_0, E1_0, A0_0.
    blocks::owned_block b;
    const std::vector<int> ids = make_profile(&b.b, 1);
    vase_request req(40, {ids}, 1, 0, 2 * kPi);
    ASSERT_EQ(revolve_to_brep(&req.s, &b.b, &out), 0);
    const auto* f = rec<gco::face>(&out, 2);
    EXPECT_EQ(f->edgeptr[0], 5);
    EXPECT_EQ(f->edgeptr[1], 6);
    EXPECT_EQ(f->edgeptr[2], 7);
    EXPECT_EQ(f->edgeptr[3], 6);
    const auto* e = rec<gco::edge>(&out, 5);
    EXPECT_EQ(e->vertid[0], e->vertid[1]);
    free_gco_block(&out);
  }
  {
    // 270 degrees from 0.2: the middle station stands at 0.2 + 135 degrees.
    blocks::owned_block b;
    const std::vector<int> ids = make_profile(&b.b, 0);
    vase_request req(40, {ids}, 1, 0.2, 0.2 + 1.5 * kPi);
    ASSERT_EQ(revolve_to_brep(&req.s, &b.b, &out), 0);
    const int n = 4;
    const double a = 0.2 + 0.75 * kPi;
    const auto* v = rec<gco::vertex>(&out, 15 * n + 5);  // V1_0, P_0 = (5, 0, 0)
    EXPECT_NEAR(v->org[0], 5 * std::cos(a), 1e-12);
    EXPECT_NEAR(v->org[1], 5 * std::sin(a), 1e-12);
    EXPECT_NEAR(v->org[2], 0, 1e-12);
    free_gco_block(&out);
  }
}

TEST_F(RevolvedProfile, ArcPcurvesBecomeArcsExceptAtAWideTurnsEnd) {
  const double centre[3] = {6, 0, 1}, X[3] = {1, 0, 0}, Y[3] = {0, 0, 1};
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(arc_to_rational_pcurve(-kPi / 2, kPi / 2, 1.0, centre, X, Y, &pc), 0);
  const int arc = blocks::add_entity(&src.b, GCO_PCURVE, 'g', pc);
  const int line = add_line(&src.b, 6, 2, 6, 0);
  for (double sweep : {2 * kPi, 1.5 * kPi, 1.0}) {
    SCOPED_TRACE(sweep);
    vase_request req(40, {{arc, line}}, 1, 0, sweep);
    ASSERT_EQ(revolve_to_brep(&req.s, &src.b, &out), 0);
    const int n = 2;
    const bool wide = sweep > kPi && sweep < 6;
    const int stations = wide ? 3 : 2;
    const int e0 = sweep > 6 ? 4 * n + 1 : wide ? 4 * n + 5 : 2 * n + 5;
    const int shift = sweep > 6 ? 4 * n : wide ? 5 * n : 3 * n;
    for (int j = 0; j < stations; ++j) {
      const int curve = e0 + 2 * j * n + shift;  // the arc's copy at station j
      EXPECT_EQ(out.slots[curve].header->type, wide && j == 2 ? GCO_PCURVE : GCO_CONIC) << j;
      EXPECT_EQ(out.slots[curve + 1].header->type, GCO_STRING) << j;
    }
    const double theta = sweep > 6 ? 2 * kPi : sweep;
    const sweepcheck::solid_report rep = sweepcheck::check_solid(&out, 0, 2.0);
    EXPECT_EQ(rep.topology, 0);
    EXPECT_LT(rep.uv_gap, 1e-4);
    EXPECT_EQ(rep.inward_faces, 0);
    ASSERT_TRUE(rep.converted) << rep.why;
    EXPECT_TRUE(rep.valid);
    // Half disc of radius 1 at x = 6: area pi / 2, centroid 6 + 4 / (3 pi).
    const double vol = kPi / 2 * (6 + 4 / (3 * kPi)) * theta;
    EXPECT_NEAR(rep.volume, vol, 1e-5 * vol);
    free_gco_block(&out);
  }
}

TEST_F(RevolvedProfile, OpenEndsOnTheAxisArePolesOffItClosedByDiscsOrSectors) {
  struct end_case {
    double x0;  // the first end's distance from the axis
    double sweep;
    int slots;
    bool apex_down;  // the line rises from its first end (a counter-clockwise chain)
  };
  for (const end_case& c :
       {end_case{0.1, 2 * kPi, 18, false}, end_case{0.25, 2 * kPi, 25, false},
        end_case{0.1, 1.0, 25, false}, end_case{0.25, 1.0, 35, false}, end_case{0.1, 4.0, 36, false},
        end_case{0.1, 2 * kPi, 18, true}, end_case{0.1, 1.0, 25, true}, end_case{0.1, 4.0, 36, true}}) {
    SCOPED_TRACE(std::to_string(c.x0) + " " + std::to_string(c.sweep) + (c.apex_down ? " up" : ""));
    blocks::owned_block b;
    const int id = c.apex_down ? add_line(&b.b, c.x0, 0, 3, 3) : add_line(&b.b, c.x0, 3, 3, 0);
    vase_request req(40, {{id}}, 0, 0, c.sweep);
    ASSERT_EQ(revolve_to_brep(&req.s, &b.b, &out), 0);
    EXPECT_EQ(out.count, c.slots);
    const double* p0 = rec<gco::string>(&b.b, id)->sections[0].points;
    const bool pole = c.x0 < 0.25;
    EXPECT_DOUBLE_EQ(p0[0], pole ? 0.0 : c.x0);  // a pole is moved onto the axis in the source
    const double r1 = pole ? 0.0 : c.x0;
    const double theta = c.sweep > 6 ? 2 * kPi : c.sweep;
    // theta / 2 times the integral of the squared radius over the height.
    const double vol = c.apex_down ? theta / 2 * 9 : theta / 2 * 3 * (r1 * r1 + r1 * 3 + 9) / 3;
    const sweepcheck::solid_report rep = sweepcheck::check_solid(&out, 0, 2.0);
    EXPECT_EQ(rep.topology, 0);
    EXPECT_EQ(rep.euler, 2);
    EXPECT_LT(rep.uv_gap, 1e-4);
    EXPECT_EQ(rep.inward_faces, 0);
    ASSERT_TRUE(rep.converted) << rep.why;
    EXPECT_TRUE(rep.valid);
    EXPECT_NEAR(rep.volume, vol, 1e-5 * vol);
    free_gco_block(&out);
  }
}

TEST_F(RevolvedProfile, ContourSolidsOfOneLoopOnly) {
  const std::vector<int> sq = make_profile(&src.b, 0);
  {
    // A first region of two loops is skipped; the second carries the primitive's id + 1.
    vase_request req(40, {sq, sq}, 1, 0, kPi / 2);
    auto* def = req.vase()->profile;
    const gco::cont_dom* two[2] = {def->sols[0]->doms[0], def->sols[0]->doms[0]};
    gco::cont_sol* cs = create_cont_sol(2600, 2, two, 1);
    free_cont_dom_list(&def->sols[0]);
    delete def->sols[0];
    def->sols[0] = cs;
    ASSERT_EQ(revolve_to_brep(&req.s, &src.b, &out), 0);
    EXPECT_EQ(out.count, 45);
    EXPECT_EQ(out.slots[0].id, 41);
    free_gco_block(&out);
  }
  {
    // The first region's flag decides: an open second one is built as a closed loop.
    vase_request req(40, {sq, sq}, 1, 0, kPi / 2);
    req.vase()->profile->sols[1]->cont_flag = 0;
    ASSERT_EQ(revolve_to_brep(&req.s, &src.b, &out), 0);
    EXPECT_EQ(out.count, 90);
    EXPECT_EQ(out.slots[45].id, 41);
    EXPECT_EQ(check_brep_topology(&out, 45), 0);
    free_gco_block(&out);
  }
  {
    vase_request req(40, {}, 1, 0, kPi / 2);
    out.count = 7;
    EXPECT_EQ(revolve_to_brep(&req.s, &src.b, &out), 0);
    EXPECT_EQ(out.count, 7);  // untouched
    out.count = 0;
  }
}

TEST_F(RevolvedProfile, ProfilesThatCannotBeBuiltAreRefused) {
  struct refusal {
    std::string name, message;
    std::vector<int> ids;
    int flag;
    double tilt;
  };
  const std::vector<int> sq = make_profile(&src.b, 0);
  const int pt = blocks::add_point(&src.b, 1, 0, 1);
  const std::vector<int> gap = {add_line(&src.b, 5, 0, 7, 0), add_line(&src.b, 7, 0, 7, 2),
                                add_line(&src.b, 7, 2, 5, 2.01)};
  const std::vector<int> across = {add_line(&src.b, -1, 0, 2, 0), add_line(&src.b, 2, 0, 2, 1),
                                   add_line(&src.b, 2, 1, -1, 0)};
  const std::vector<int> touching = {add_line(&src.b, 0, 0, 2, 0), add_line(&src.b, 2, 0, 0, 1),
                                     add_line(&src.b, 0, 1, 0, 0)};
  const std::vector<refusal> cases = {
      {"unsupported curve", "unsupported curve", {sq[0], pt, sq[2], sq[3]}, 1, 0.0},
      {"open unsupported", "unsupported curve", {pt}, 0, 0.0},
      {"loop with a gap", "profile is not a closed loop", gap, 1, 0.0},
      {"across the axis", "profile crosses the axis", across, 1, 0.0},
      {"axis out of the plane", "axis is not in the profile plane", sq, 1, 0.01},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    vase_request req(40, {c.ids}, c.flag, 0, kPi / 2);
    if (c.tilt != 0) {
      // Tilted out of the plane y = 0.
      req.vase()->axis_dir[0] = 0;
      req.vase()->axis_dir[1] = std::sin(c.tilt);
      req.vase()->axis_dir[2] = std::cos(c.tilt);
    }
    testlog::captured_log log;
    EXPECT_EQ(revolve_to_brep(&req.s, &src.b, &out), -1);
    EXPECT_NE(log.text().find("Error in revolved profile - " + c.message), std::string::npos)
        << log.text();
    EXPECT_EQ(out.slots, nullptr);
    EXPECT_EQ(out.count, 0);
  }
  // Points on the axis are allowed; the first one on it leaves the frame's side to the rest
  // of the profile, so the arcs still run through the swept points.
  vase_request req(40, {touching}, 1, 0, kPi / 2);
  EXPECT_EQ(revolve_to_brep(&req.s, &src.b, &out), 0);
  EXPECT_EQ(out.count, 35);
  auto inside = [](const double* p) {
    const double rho = std::hypot(p[0], p[1]), phi = std::atan2(p[1], p[0]);
    return phi > 0 && phi < kPi / 2 && p[2] > 0 && rho / 2 + p[2] < 1;
  };
  const sweepcheck::solid_report rep = sweepcheck::check_solid(&out, 0, 1.0, inside, false);
  EXPECT_EQ(rep.topology, 0);
  EXPECT_EQ(rep.euler, 2);
  EXPECT_LT(rep.uv_gap, 1e-4);
  EXPECT_LT(rep.vertex_gap, 1e-9);
  EXPECT_LE(rep.inward_faces, 1);  // the band the segment on the axis sweeps has no area
}

TEST_F(RevolvedProfile, BuildersCalledDirectlyTakeBackWhatTheyMadeOnFailure) {
  // Past the checks of revolve_to_brep a curve that cannot be swept fails the build after the
  // first contour solid was made.
  const std::vector<int> sq = make_profile(&src.b, 0);
  const int pt = blocks::add_point(&src.b, 6, 0, 1);
  using builder = int (*)(const gco_slot*, gco_block*, gco_block*);
  const builder closed[3] = {revolve_closed_full, revolve_closed_wide, revolve_closed_narrow};
  const builder open[3] = {revolve_open_full, revolve_open_wide, revolve_open_narrow};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    {
      vase_request req(40, {sq, {sq[0], sq[1], pt, sq[3]}}, 1, 0, 1.0);
      testlog::captured_log log;
      EXPECT_EQ(closed[k](&req.s, &src.b, &out), -1);
      EXPECT_EQ(out.slots, nullptr);
    }
    {
      vase_request req(40, {{sq[0]}, {sq[1], pt}}, 0, 0, 1.0);
      testlog::captured_log log;
      EXPECT_EQ(open[k](&req.s, &src.b, &out), -1);
      EXPECT_EQ(out.slots, nullptr);
    }
  }
}

}  // namespace
