// CSG tools grown before NX's booleans, splitting surfaces extended, analytic sheets and the
// summary's slot indexes. Fixture slots carry ids that are not their gco ids.

#include "parasolid/bridge/csg_heal_ps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/run_state.h"
#include "gco/records/bsolid.h"
#include "gco/records/cont_def.h"
#include "gco/records/csol.h"
#include "gco/records/cylinder.h"
#include "gco/records/feature_info.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

const double kPi = std::acos(-1.0);

struct csg_heal : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    freshrun::reset_run();
    reset_ps_interface_state();
    add(GCO_POINT, create_point(-1));  // gco id 0: an operand of 0 names nothing
  }
  void TearDown() override {
    reset_ps_interface_state();
    freshrun::reset_run();
  }
  // Slots get ids 300 + gco id so that an id mistaken for a gco id shows.
  int add(int type, void* rec) {
    const int g = facefix::add_entity(b, type, 'n', rec);
    gco_slot_at(b, g)->id = 300 + g;
    return g;
  }
  template <class T>
  T* rec(int id) {
    return static_cast<T*>(gco_slot_at(b, id)->record);
  }
  template <class T>
  T* prim(int id) {
    return static_cast<T*>(rec<gco::psol>(id)->prim);
  }
  // A cylinder primitive from (0, 0, z0) up 10, radius 2.
  int cylinder(double z0) {
    gco::feature_info* f = create_feature_info(0);
    const double base[3] = {0, 0, z0}, top[3] = {0, 0, z0 + 10};
    gco::psol* p = create_psol(2600, 3);
    p->prim = create_prot(2600, f, base, top, 0.0, "0", 2.0, "2", 10.0, "10");
    free_feature_info(&f);
    return add(GCO_PSOL, p);
  }
  int csg(const std::vector<int>& opers) {
    const int n = (int)opers.size() / 3;
    std::vector<int32_t> ids(n, 0);
    return add(GCO_CSOL, create_csol(2800, n, opers.data(), ids.data(), 0, nullptr));
  }
};

double axis_length(const gco::prot* p) {
  double s = 0;
  for (int k = 0; k < 3; ++k)
    s += (p->top_point[k] - p->base_point[k]) * (p->top_point[k] - p->base_point[k]);
  return std::sqrt(s);
}

TEST_F(csg_heal, subtraction_tools_grow_and_nothing_else_does) {
  // Target minus (tool1 union tool2), then minus tool3 directly.
  const int target = cylinder(0), tool1 = cylinder(5), tool2 = cylinder(-5), tool3 = cylinder(20);
  const int h = csg({1, tool1, tool2, 3, target, -1, 3, -2, tool3});
  EXPECT_EQ(heal_csg_solid(b, h, 0.001), 0);
  const double mids[3] = {10, 0, 25};
  for (int i = 0; i < 3; ++i) {
    const gco::prot* p = prim<gco::prot>(std::vector<int>{tool1, tool2, tool3}[i]);
    EXPECT_NEAR(axis_length(p), 10.002, 1e-12) << i;
    EXPECT_NEAR(p->radius2, 2.001, 1e-12) << i;
    EXPECT_NEAR(0.5 * (p->base_point[2] + p->top_point[2]), mids[i], 1e-12) << i;
  }
  EXPECT_NEAR(prim<gco::prot>(tool1)->base_point[2], 4.999, 1e-12);
  EXPECT_NEAR(prim<gco::prot>(tool1)->top_point[2], 15.001, 1e-12);
  EXPECT_NEAR(prim<gco::prot>(tool1)->base_point[0], 0.0, 0);
  EXPECT_EQ(axis_length(prim<gco::prot>(target)), 10.0);
  EXPECT_EQ(prim<gco::prot>(target)->radius2, 2.0);
  // Healed again the tools grow once more (the history is not flagged): each heal is one
  // pass, each tool once per pass however many operations name it.
  const int twice = csg({3, target, tool3, 3, -1, tool3});
  heal_csg_solid(b, twice, 0.001);
  EXPECT_NEAR(prim<gco::prot>(tool3)->radius2, 2.002, 1e-12);
}

TEST_F(csg_heal, csg_prep_without_a_value_grows_by_a_millionth_of_a_kernel_unit) {
  struct row {
    double scale, grown;
  } rows[] = {{1000, 0.001}, {1000 / 25.4, 1e-6 * 1000 / 25.4}};
  for (const row& r : rows) {
    ps_length_scale = r.scale;
    const int target = cylinder(0), tool = cylinder(2);
    heal_csg_solid(b, csg({3, target, tool}), -1);
    EXPECT_NEAR(prim<gco::prot>(tool)->radius2, 2 + r.grown, 1e-15);
    EXPECT_NEAR(axis_length(prim<gco::prot>(tool)), 10 + 2 * r.grown, 1e-12);
  }
  // A history without operations and a slot that is no CSG solid are left alone.
  const int empty = add(GCO_CSOL, create_csol(0));
  EXPECT_EQ(heal_csg_solid(b, empty, 0.1), 0);
  EXPECT_EQ(heal_csg_solid(b, 300, 0.1), 0);  // a slot id, not a gco id
}

TEST_F(csg_heal, plane_tools_move_by_the_operation_code) {
  // s = x (1 - 2 (code - 4)): 3x for a Subtract, +x for code 4, -x for code 5, along -n.
  struct row {
    int code;
    double s;
    double a, b, c;  // the record's normal (not always unit)
  } rows[] = {{3, 0.003, 0, 0, 1},
              {4, 0.001, 0, 0, 1},
              {5, -0.001, 0, 0, 1},
              {3, 0.003, 0, 0, -1},
              {3, 0.003, 0, 0, 2}};
  for (const row& r : rows) {
    const double org[3] = {1, 2, 5}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    const double d = -(r.a * org[0] + r.b * org[1] + r.c * org[2]);
    gco::plane* p = create_plane(2500, r.a, r.b, r.c, d, org, u, v);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(offset_plane_tool(p, r.code, 0.001), 0);
    EXPECT_NEAR(p->org[2], 5 - r.s, 1e-15) << r.code;
    EXPECT_EQ(p->org[0], 1.0);
    // The moved origin lies on the moved plane, whatever the normal's length or side.
    EXPECT_NEAR(p->a * p->org[0] + p->b * p->org[1] + p->c * p->org[2] + p->d, 0.0, 1e-15)
        << r.code << " " << r.c;
    free_plane(&p);
  }
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0};
  gco::plane* flat = create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, u);
  if (flat) {
    flat->vvec[0] = 1, flat->vvec[1] = 0, flat->vvec[2] = 0;  // axes along one line
    EXPECT_EQ(offset_plane_tool(flat, 3, 0.001), -1);
    EXPECT_EQ(flat->org[2], 0.0);
    free_plane(&flat);
  }
  // Through the healing: a plane subtracted directly moves 3x.
  const double o2[3] = {0, 0, 7}, u2[3] = {1, 0, 0}, v2[3] = {0, 1, 0};
  const int target = cylinder(0);
  const int pl = add(GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, -7.0, o2, u2, v2));
  heal_csg_solid(b, csg({3, target, pl}), 0.001);
  EXPECT_NEAR(rec<gco::plane>(pl)->org[2], 7 - 0.003, 1e-15);
  EXPECT_NEAR(rec<gco::plane>(pl)->d, -7 + 0.003, 1e-15);
}

TEST_F(csg_heal, linear_sweep_tool_reaches_further_both_ways) {
  const double fr[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  gco::cont_def* def = build_cont_def(0, nullptr, nullptr, 1, fr);
  gco::feature_info* f = create_feature_info(0);
  const double dir[3] = {0, 0, 2}, f1[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0},
               f2[9] = {0, 0, 4, 1, 0, 0, 0, 1, 0};
  gco::psol* p = create_psol(2600, 8);
  p->prim = create_plswp(2600, f, def, dir, 1, 1.0, "1", 4.0, "4", f1, f2, 0, "0.0", 0, "0.0", 0,
                         "0.0", 0);
  free_feature_info(&f);
  free_cont_def(&def);
  const int sw = add(GCO_PSOL, p), target = cylinder(0);
  heal_csg_solid(b, csg({3, target, sw}), 0.01);
  const gco::plswp* s = prim<gco::plswp>(sw);
  EXPECT_NEAR(s->limit1, 0.99, 1e-15);
  EXPECT_NEAR(s->limit2, 4.01, 1e-15);
  EXPECT_NEAR(s->frame1[2], 0.99, 1e-15);
  EXPECT_NEAR(s->frame2[2], 4.01, 1e-15);
}

// A revolved tool: a degree-1 pcurve profile from (x0, 0, 0) to (x1, 0, 2) in the xz plane
// (normal -y), axis z, from a0 to a1; a string curve after it.
int revolved(csg_heal* t, double x0, double x1, double a0, double a1, int* pc_id, int* str_id) {
  const double pts[8] = {x0, 0, 0, 1, x1, 0, 2, 1};
  *pc_id = t->add(GCO_PCURVE, create_pcurve(700, 1, 2, pts));
  const double seg[6] = {x1, 0, 2, x0, 0, 0};
  *str_id = t->add(GCO_STRING, create_string({{302, 2, seg}, {304, 0, nullptr}}));
  const int counts[1] = {2}, ids[2] = {*pc_id, *str_id};
  const double fr[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  gco::cont_def* def = build_cont_def(1, counts, ids, 1, fr);
  gco::feature_info* f = create_feature_info(0);
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  gco::psol* p = create_psol(2600, 6);
  p->prim = create_prswp(2600, f, def, o, z, a0, "a0", a1, "a1", 0, "0.0", 0, "0.0");
  free_feature_info(&f);
  free_cont_def(&def);
  return t->add(GCO_PSOL, p);
}

TEST_F(csg_heal, short_rotational_sweep_tool_moves_off_its_axis) {
  testsupport::run_log_capture log;
  // B = x cross z = -y, A = z cross B = x. Sweep 0 .. pi/2: m = pi/4 and x' =
  // min(5x, x / sin(pi/4)) = x sqrt 2, so the axis point moves by x (B - A) and the profile
  // by x B; a profile on the -A side reverses A and B.
  struct row {
    double x0, x1, side;
  } rows[] = {{5, 7, 1}, {-5, -7, -1}, {0.0005, 7, 1}};
  for (const row& r : rows) {
    int pc = 0, str = 0;
    const int sw = revolved(this, r.x0, r.x1, 0, kPi / 2, &pc, &str);
    heal_csg_solid(b, csg({3, cylinder(0), sw}), 0.001);
    const gco::prswp* s = prim<gco::prswp>(sw);
    const double x = 0.001 * r.side;
    EXPECT_NEAR(s->axis_point[0], -x, 1e-15);
    EXPECT_NEAR(s->axis_point[1], -x, 1e-15);
    EXPECT_NEAR(s->axis_point[2], 0, 1e-15);
    EXPECT_NEAR(s->profile->frame[1], -x, 1e-15);
    EXPECT_NEAR(rec<gco::pcurve>(pc)->origin[1], -x, 1e-15);
    EXPECT_NEAR(rec<gco::pcurve>(pc)->points[0], r.x0, 0);
    EXPECT_EQ(rec<gco::string>(str)->sections[0].points[1], 0.0);  // not a pcurve: not moved
  }
  EXPECT_TRUE(log.has("Error in prepare for rotational sweep curve\n"));
  // 3.5 rad and more are left as they are.
  int pc = 0, str = 0;
  const int wide = revolved(this, 5, 7, 0, 3.5, &pc, &str);
  heal_csg_solid(b, csg({3, cylinder(0), wide}), 0.001);
  EXPECT_EQ(prim<gco::prswp>(wide)->axis_point[0], 0.0);
  EXPECT_EQ(prim<gco::prswp>(wide)->axis_point[1], 0.0);
  EXPECT_EQ(rec<gco::pcurve>(pc)->origin[1], 0.0);
}

// A degree-1 net of ncols x nrows points from f(i, j) (column i, row j).
template <class F>
gco::psurface* net(int ncols, int nrows, F f) {
  std::vector<double> pts;
  for (int j = 0; j < nrows; ++j)
    for (int i = 0; i < ncols; ++i) {
      double p[3];
      f(i, j, p);
      pts.insert(pts.end(), {p[0], p[1], p[2], 1.0});
    }
  std::vector<double> uk, vk;
  for (int i = 0; i < ncols; ++i) uk.push_back(i);
  for (int j = 0; j < nrows; ++j) vk.push_back(j);
  const double o[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, ncols, nrows, pts.data(), 0.0, uk.data(), vk.data(), o, 0, 0, 0,
                         0, 0, 0, 0);
}

TEST_F(csg_heal, splitting_psurfaces_are_extended_at_their_open_sides) {
  // Closed in v: a square tube, rows round it, columns along z at 0, 5, 10.
  const double sq[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  const int tube = add(GCO_PSURFACE, net(3, 5, [&](int i, int j, double* p) {
                         p[0] = sq[j][0], p[1] = sq[j][1], p[2] = 5.0 * i;
                       }));
  // Open: a plane net 3 x 3 over [0, 2] x [0, 2].
  const int open =
      add(GCO_PSURFACE, net(3, 3, [](int i, int j, double* p) { p[0] = i, p[1] = j, p[2] = 0; }));
  const int target = cylinder(0);
  heal_csg_solid(b, csg({4, tube, target, 5, open, target}), 0.02);
  const gco::psurface* t = rec<gco::psurface>(tube);
  for (int j = 0; j < 5; ++j) {
    EXPECT_NEAR(t->rows[j][2], -0.02, 1e-15) << j;
    EXPECT_EQ(t->rows[j][4 + 2], 5.0) << j;
    EXPECT_NEAR(t->rows[j][8 + 2], 10.02, 1e-15) << j;
    EXPECT_EQ(t->rows[j][0], sq[j][0]) << j;  // not pushed round the tube
    EXPECT_EQ(t->rows[j][1], sq[j][1]) << j;
    EXPECT_EQ(t->rows[j][3], 1.0);
  }
  const gco::psurface* o = rec<gco::psurface>(open);
  EXPECT_NEAR(o->rows[0][0], -0.02, 1e-15);  // corner: pushed along both ways
  EXPECT_NEAR(o->rows[0][1], -0.02, 1e-15);
  EXPECT_EQ(o->rows[1][4], 1.0);  // inner point
  EXPECT_EQ(o->rows[1][5], 1.0);
  EXPECT_NEAR(o->rows[1][8], 2.02, 1e-15);
  EXPECT_NEAR(o->rows[2][4 + 1], 2.02, 1e-15);
  // Points closer than the distance to their neighbour stay.
  const int tiny =
      add(GCO_PSURFACE,
          net(2, 2, [](int i, int j, double* p) { p[0] = 0.01 * i, p[1] = 0.01 * j, p[2] = 0; }));
  EXPECT_EQ(extend_psurface_edges(b, tiny, 0.02), 0);
  EXPECT_EQ(rec<gco::psurface>(tiny)->rows[1][4], 0.01);
}

// ---- analytic sheets and summary slots ----

struct analytic_sheet : csg_heal {
  void SetUp() override {
    csg_heal::SetUp();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    csg_heal::TearDown();
  }
};

double distance_to(int body, const double p[3]) {
  const double q[3] = {p[0] / ps_length_scale, p[1] / ps_length_scale, p[2] / ps_length_scale};
  const int option = 0;
  double d = -1, closest[3], params[2];
  int nearest = 0, ifail = 0;
  CLPTEN(q, &body, &option, &d, closest, params, &nearest, &ifail);
  EXPECT_EQ(ifail, 0);
  return d * ps_length_scale;
}

TEST_F(analytic_sheet, analytic_surfaces_become_one_face_sheets) {
  const double c[3] = {1, 2, 3};
  struct row {
    int id;
    double on[3], off[3];  // a point on the surface, one 0.5 off it
  } rows[] = {
      {add(GCO_CYLINDER, create_cylinder(3002, 4.0, c)), {5, 2, 30}, {5.5, 2, 30}},
      {add(GCO_SPHERE, create_sphere(3202, 4.0, c)), {1, 2, 7}, {1, 2, 7.5}},
      {add(GCO_TORUS, create_torus(3302, 10.0, 2.0, c)), {13, 2, 3}, {13.5, 2, 3}},
  };
  for (const row& r : rows) {
    int body = -5;
    ASSERT_EQ(create_analytic_sheet_ps(b, r.id, &body), 0) << r.id;
    int type = 0, ifail = 0;
    ENBYTY(&body, &type, &ifail);
    EXPECT_EQ(type, PSK_BODY_SHEET);
    EXPECT_LT(distance_to(body, r.on), 1e-9) << r.id;
    EXPECT_NEAR(distance_to(body, r.off), 0.5, 1e-9) << r.id;
  }
  int body = -5;
  const int not_analytic = add(GCO_PSURFACE, create_psurface(-1));
  EXPECT_EQ(create_analytic_sheet_ps(b, not_analytic, &body), -1);
  EXPECT_EQ(body, -1);
  testsupport::run_log_capture log;
  ASSERT_EQ(psk_fault("CRBYGE", 1, 120, 0, 0), 0);
  EXPECT_EQ(create_analytic_sheet_ps(b, rows[0].id, &body), 120);
  EXPECT_EQ(body, -1);
  EXPECT_TRUE(log.has("Error 120 in creating body from analytic surface\n")) << log.str();
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(csg_heal, summary_nodes_find_their_slots_by_entity_id) {
  const int other = add(GCO_CSOL, create_csol(0));  // id 300 + gco id
  const int solid = add(GCO_BSOLID, create_bsolid(-1));
  const int csol = add(GCO_CSOL, create_csol(0));
  gco_slot_at(b, solid)->id = 42;
  gco_slot_at(b, other)->id = 42;  // same id, other type
  gco_slot_at(b, csol)->id = 43;
  std::vector<solid_summary_node> bs = {{42, -1}, {43, 7}}, cs = {{42, -1}, {43, -1}, {99, 5}};
  map_solid_summary_slots(b, &bs, &cs);
  EXPECT_EQ(bs[0].slot_index, solid);
  EXPECT_EQ(bs[1].slot_index, 7);  // no B-rep solid of id 43: kept
  EXPECT_EQ(cs[0].slot_index, other);
  EXPECT_EQ(cs[1].slot_index, csol);
  EXPECT_EQ(cs[2].slot_index, 5);
}

}  // namespace
