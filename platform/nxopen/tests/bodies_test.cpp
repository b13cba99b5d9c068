// Bodies through the kernel stand-in: adoption from a partition, the tag maps and their
// cross-use faults, topology objects, mass properties against closed forms in mm and inch
// parts, tiny bodies, consistency and healing from injected check states, face and edge
// questions on analytic solids, edge evaluation, facets, deletion, and bodies with named,
// coloured, attributed faces saved, opened and saved again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "support/nx_fixture.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

struct bodies : nx_fixture {
  tag_t part = 0;
  void open_part(int units) {
    ASSERT_EQ(UF_PART_new(path(units == UF_PART_metric ? "mm.prt" : "in.prt").c_str(), units, &part), 0);
  }
  void SetUp() override { nx_fixture::SetUp(); }
};

tag_t adopt(const fx_body& b) {
  EXPECT_EQ(b.ifail, 0);
  tag_t t = 0;
  EXPECT_EQ(UF_PS_create_obj_from_ps_tag(b.body, &t), 0);
  return t;
}

std::vector<tag_t> items(nx_list_p list) {
  int n = 0;
  EXPECT_EQ(UF_MODL_ask_list_count(list, &n), 0);
  std::vector<tag_t> out(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) EXPECT_EQ(UF_MODL_ask_list_item(list, i, &out[static_cast<size_t>(i)]), 0);
  return out;
}

std::vector<tag_t> faces_of(tag_t body) {
  nx_list_p l = nullptr;
  EXPECT_EQ(UF_MODL_ask_body_faces(body, &l), 0);
  std::vector<tag_t> v = items(l);
  UF_MODL_delete_list(&l);
  return v;
}

std::vector<tag_t> edges_of(tag_t body) {
  nx_list_p l = nullptr;
  EXPECT_EQ(UF_MODL_ask_body_edges(body, &l), 0);
  std::vector<tag_t> v = items(l);
  UF_MODL_delete_list(&l);
  return v;
}

int ps_of(tag_t object) {
  int ps = 0;
  EXPECT_EQ(UF_PS_ask_ps_tag_of_object(object, &ps), 0);
  return ps;
}

struct mass {
  int status = -1;
  double v[47] = {};
};
mass mass_of(std::vector<tag_t> b, int type, int units, double density = 0.0) {
  mass m;
  double st[13], acc[11] = {0.99};
  m.status = UF_MODL_ask_mass_props_3d(b.data(), static_cast<int>(b.size()), type, units, density,
                                       1, acc, m.v, st);
  return m;
}

TEST_F(bodies, a_body_built_in_a_new_partition_is_adopted_and_the_maps_agree) {
  open_part(UF_PART_metric);
  tag_t partition = 0;
  ASSERT_EQ(UF_PS_create_partition(&partition), 0);
  EXPECT_NE(nxk_session_report().find("partition 0\n"), std::string::npos);
  ASSERT_EQ(UF_PS_set_current_partition(partition), 0);
  EXPECT_NE(nxk_session_report().find("partition partition1\n"), std::string::npos);
  const int ps_partition = psk_current_partition();
  EXPECT_NE(ps_partition, 0);
  // A 10 x 20 x 30 mm box away from the origin.
  const fx_body box = fx_box({0.1, -0.2, 0.3}, {0.11, -0.18, 0.33});
  int in = -1;
  ASSERT_EQ(psk_partition_of(box.body, &in), 0);
  EXPECT_EQ(in, ps_partition);
  const tag_t body = adopt(box);
  ASSERT_NE(body, 0);
  tag_t again = 0;
  ASSERT_EQ(UF_PS_create_obj_from_ps_tag(box.body, &again), 0);
  EXPECT_EQ(again, body);
  int type = 0, sub = -1;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(body, &type, &sub), 0);
  EXPECT_EQ(type, UF_solid_type);
  EXPECT_EQ(sub, UF_solid_body_subtype);
  EXPECT_EQ(ps_of(body), box.body);
  // Faces and edges become objects at the first question, in kernel order, both ways mapped.
  const std::vector<tag_t> faces = faces_of(body), edges = edges_of(body);
  ASSERT_EQ(faces.size(), 6u);
  ASSERT_EQ(edges.size(), 12u);
  EXPECT_EQ(faces_of(body), faces);  // no second set
  for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(ps_of(faces[i]), box.faces[i]);
  int seen_10_by_20 = 0;
  for (tag_t f : faces) {
    tag_t back = 0, owner = 0;
    ASSERT_EQ(UF_PS_ask_object_of_ps_tag(ps_of(f), &back), 0);
    EXPECT_EQ(back, f);
    ASSERT_EQ(UF_MODL_ask_face_body(f, &owner), 0);
    EXPECT_EQ(owner, body);
    // ENPBEN on NX's session: the face's parameter box in metres.
    int ps = ps_of(f), err = -1;
    double range[4];
    ENPBEN(&ps, range, &err);
    ASSERT_EQ(err, 0);
    double uv[4];
    ASSERT_EQ(UF_MODL_ask_face_uv_minmax(f, uv), 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(uv[k], range[k]);
    std::vector<double> sides{range[1] - range[0], range[3] - range[2]};
    std::sort(sides.begin(), sides.end());
    if (std::fabs(sides[0] - 0.01) < 1e-12 && std::fabs(sides[1] - 0.02) < 1e-12) ++seen_10_by_20;
  }
  EXPECT_EQ(seen_10_by_20, 2);
  for (tag_t e : edges) {
    tag_t owner = 0;
    ASSERT_EQ(UF_MODL_ask_edge_body(e, &owner), 0);
    EXPECT_EQ(owner, body);
  }
  // NX tags mean nothing to the kernel, kernel tags nothing to UF.
  int bt = 0, err = 0;
  ENBYTY(&body, &bt, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TAG);
  int f0 = faces[0];
  double range[4];
  ENPBEN(&f0, range, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TAG);
  EXPECT_EQ(UF_OBJ_ask_type_and_subtype(box.body, &type, &sub), NXK_ERR_BAD_TAG);
  EXPECT_EQ(UF_MODL_ask_body_type(box.body, &bt), NXK_ERR_BAD_TAG);
  nx_list_p l = nullptr;
  EXPECT_EQ(UF_MODL_ask_body_faces(box.faces[0], &l), NXK_ERR_BAD_TAG);
  // The session's first partition again; an unknown partition tag is refused.
  ASSERT_EQ(UF_PS_set_current_partition(0), 0);
  EXPECT_EQ(psk_current_partition(), 0);
  EXPECT_EQ(UF_PS_set_current_partition(body), NXK_ERR_BAD_TAG);
  // A kernel tag no object stands for; a face is no body to adopt.
  const fx_body loose = fx_unit_cube();
  tag_t none = 7;
  EXPECT_EQ(UF_PS_ask_object_of_ps_tag(loose.body, &none), NXK_ERR_BAD_TAG);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(UF_PS_create_obj_from_ps_tag(box.faces[0], &none), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_PS_ask_ps_tag_of_object(part, &bt), NXK_ERR_BAD_TAG);
  tag_t point = 0;
  const double at[3] = {0, 0, 0};
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  EXPECT_EQ(UF_PS_ask_ps_tag_of_object(point, &bt), NXK_ERR_WRONG_TYPE);
}

TEST_F(bodies, mass_properties_of_a_10_20_30_box_in_mm_and_inch_parts) {
  struct unit_case {
    int part_units, mass_units;
    double metres;  // one part unit
    double area, volume, centre[3];
  } cases[] = {{UF_PART_metric, 4, 0.001, 0.0022, 6e-6, {0.005, 0.01, 0.015}},
               {UF_PART_english, 1, 0.0254, 2200, 6000, {5, 10, 15}}};
  for (const unit_case& u : cases) {
    SCOPED_TRACE(u.part_units);
    open_part(u.part_units);
    // Its corner at (1, 2, 3) in part units.
    const double c[3] = {1, 2, 3};
    const double m = u.metres;
    const tag_t body = adopt(fx_box({c[0] * m, c[1] * m, c[2] * m},
                                    {(c[0] + 10) * m, (c[1] + 20) * m, (c[2] + 30) * m}));
    const double corner_out = u.mass_units == 4 ? m : 1.0;  // the corner in the answer's units
    mass r = mass_of({body}, 1, u.mass_units);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.v[0], u.area, u.area * 1e-9);
    EXPECT_NEAR(r.v[1], u.volume, u.volume * 1e-9);
    EXPECT_NEAR(r.v[2], u.volume, u.volume * 1e-9);  // density 1
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r.v[3 + k] - c[k] * corner_out, u.centre[k], u.area * 1e-9);
    for (int k = 6; k < 47; ++k) EXPECT_EQ(r.v[k], 0.0);
    double box[6];
    ASSERT_EQ(UF_MODL_ask_bounding_box(body, box), 0);
    EXPECT_NEAR(box[0], 1, 1e-9);
    EXPECT_NEAR(box[5], 33, 1e-9);
    UF_PART_close(part, 1, 1);
  }
}

TEST_F(bodies, density_sheets_and_refused_mass_arguments) {
  open_part(UF_PART_metric);
  const tag_t box = adopt(fx_box({0, 0, 0}, {0.01, 0.02, 0.03}));
  const tag_t sheet = adopt(fx_square_sheet(0.01));
  // 7850 kg/m^3 given as 7.85 g/cm^3: mass from the body's own density.
  int status = -1;
  const double d = 7.85;
  const int gcm3 = 3;
  uf6548(&box, &d, &gcm3, &status);
  ASSERT_EQ(status, 0);
  mass r = mass_of({box}, 1, 4);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.v[2], 6e-6 * 7850, 1e-9);
  r = mass_of({box}, 1, 4, 2.0);  // a density given wins
  EXPECT_NEAR(r.v[2], 12e-6, 1e-15);
  // A sheet: area only, its centre the square's.
  r = mass_of({sheet}, 2, 4);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.v[0], 1e-4, 1e-15);
  EXPECT_EQ(r.v[1], 0.0);
  EXPECT_NEAR(r.v[3], 0.005, 1e-12);
  EXPECT_NEAR(r.v[4], 0.005, 1e-12);
  // Two solids: volumes add, the centre weighs by volume.
  const tag_t far = adopt(fx_box({0.1, 0, 0}, {0.11, 0.02, 0.03}));
  r = mass_of({box, far}, 1, 4, 1.0);
  EXPECT_NEAR(r.v[1], 12e-6, 1e-15);
  EXPECT_NEAR(r.v[3], 0.055, 1e-12);
  // Refused: a sheet as a solid, units 2, no accuracy, a density below 0, no bodies.
  EXPECT_EQ(mass_of({sheet}, 1, 4).status, NXK_ERR_INVALID_ARG);
  EXPECT_EQ(mass_of({box}, 2, 4).status, NXK_ERR_INVALID_ARG);
  EXPECT_EQ(mass_of({box}, 1, 2).status, NXK_ERR_INVALID_ARG);
  EXPECT_EQ(mass_of({box}, 1, 4, -1.0).status, NXK_ERR_INVALID_ARG);
  EXPECT_EQ(mass_of({}, 1, 4).status, NXK_ERR_INVALID_ARG);
  double mp[47], st[13], acc[11] = {0.0};
  EXPECT_EQ(UF_MODL_ask_mass_props_3d(&box, 1, 1, 4, 0.0, 1, acc, mp, st), NXK_ERR_INVALID_ARG);
  const int bad_units = 5;
  uf6548(&box, &d, &bad_units, &status);
  EXPECT_EQ(status, NXK_ERR_INVALID_ARG);
}

TEST_F(bodies, tiny_is_the_box_and_every_edge_below_the_larger_tolerance) {
  open_part(UF_PART_metric);
  const tag_t box = adopt(fx_box({0, 0, 0}, {0.01, 0.02, 0.03}));  // diagonal 37.4 mm
  struct tiny_case {
    double tolerance;
    int tiny;
  } cases[] = {{0.0, 0}, {37.0, 0}, {38.0, 1}};
  for (const tiny_case& t : cases) {
    int n = -1;
    tag_t* objs = nullptr;
    ASSERT_EQ(UF_MODL_ask_tiny_geometry(box, t.tolerance, &n, &objs), 0);
    EXPECT_EQ(n, t.tiny) << t.tolerance;
    if (n) {
      EXPECT_EQ(objs[0], box);
    }
    UF_free(objs);
  }
  // A 1e-6 mm box is below the part's tolerance (0.0254 mm) whatever is asked.
  const tag_t speck = adopt(fx_box({0, 0, 0}, {1e-9, 1e-9, 1e-9}));
  int n = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_tiny_geometry(speck, 0.0, &n, &objs), 0);
  EXPECT_EQ(n, 1);
  UF_free(objs);
  EXPECT_EQ(UF_MODL_ask_tiny_geometry(box, -1.0, &n, &objs), NXK_ERR_INVALID_ARG);
}

TEST_F(bodies, injected_check_states_give_consistency_faults_and_heal_states) {
  open_part(UF_PART_metric);
  const tag_t box = adopt(fx_box({0, 0, 0}, {0.01, 0.02, 0.03}));
  // A sound body: no faults, no states.
  int n = -1;
  int* codes = nullptr;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_consistency(box, &n, &codes, &objs), 0);
  EXPECT_EQ(n, 0);
  nx_brep_state* states = nullptr;
  ASSERT_EQ(UF_BREP_heal_body(box, 4, 0.0095, &n, &states), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(states, nullptr);
  struct heal_case {
    int check_state, heal_code;
  } cases[] = {{PSK_CHECK_INSIDE_OUT, 214},       {PSK_CHECK_FACE_SELF_INT, 215},
               {PSK_CHECK_GEOM_SELF_INT, 215},    {PSK_CHECK_VERTEX_NOT_ON_CURVE, 220},
               {PSK_CHECK_VERTEX_NOT_ON_SURFACE, 222}, {PSK_CHECK_EDGE_NOT_ON_SURFACE, 223},
               {PSK_CHECK_BAD_LOOPS, 224},        {PSK_CHECK_DEGENERATE, 213}};
  for (const heal_case& h : cases) {
    SCOPED_TRACE(h.check_state);
    psk_clear_faults();
    ASSERT_EQ(psk_fault("CHCKEN", 1, 0, h.check_state, 0), 0);
    ASSERT_EQ(UF_MODL_ask_body_consistency(box, &n, &codes, &objs), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(codes[0], h.check_state);
    EXPECT_EQ(objs[0], box);
    char text[NXK_TEXT_BUFSIZE];
    EXPECT_EQ(UF_get_fail_message(codes[0], text), 0);
    UF_free(codes);
    UF_free(objs);
    // Found before the mend, gone after it: fixed.
    ASSERT_EQ(psk_fault("CHCKEN", 1, 0, h.check_state, 0), 0);
    ASSERT_EQ(UF_BREP_heal_body(box, 4, 0.0095, &n, &states), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(states[0].code, h.heal_code);
    EXPECT_EQ(states[0].object, box);
    EXPECT_EQ(states[0].flags & 1, 1);
    UF_free(states);
    // Found again after it: not fixed.
    ASSERT_EQ(psk_fault("CHCKEN", 1, 0, h.check_state, 1), 0);
    ASSERT_EQ(UF_BREP_heal_body(box, 4, 0.0095, &n, &states), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(states[0].flags & 1, 0);
    UF_free(states);
  }
  psk_clear_faults();
  // Answers stand in for the check; other options are refused.
  ASSERT_EQ(nxk_answer("UF_BREP_heal_body", {209, 0, 221, 1}), 0);
  ASSERT_EQ(UF_BREP_heal_body(box, 4, 0.0095, &n, &states), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(states[1].code, 221);
  EXPECT_EQ(states[1].flags, 1);
  UF_free(states);
  EXPECT_EQ(nxk_answer("UF_BREP_heal_body", {209}), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_BREP_heal_body(box, 3, 0.0095, &n, &states), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_BREP_heal_body(box, 4, 0.0, &n, &states), NXK_ERR_INVALID_ARG);
  nx_brep_topology* topo = nullptr;
  EXPECT_EQ(UF_BREP_ask_topology(box, 0, &topo, &n, &states), NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(topo, nullptr);
  EXPECT_EQ(nxk_session_report().find("memory unfreed 0 blocks") != std::string::npos, true);
}

TEST_F(bodies, face_and_edge_questions_on_analytic_solids) {
  open_part(UF_PART_metric);
  // Cylinder r 5 mm, h 20 mm; sphere r 7 mm.
  const tag_t cyl = adopt(fx_cylinder(0.005, 0.02));
  const tag_t sph = adopt(fx_sphere(0.007));
  int type = 0, norm_dir = 0;
  double point[3], dir[3], box[6], radius = 0, rad_data = 0;
  int lateral = 0, planes = 0;
  for (tag_t f : faces_of(cyl)) {
    ASSERT_EQ(UF_MODL_ask_face_data(f, &type, point, dir, box, &radius, &rad_data, &norm_dir), 0);
    int t2 = 0;
    ASSERT_EQ(UF_MODL_ask_face_type(f, &t2), 0);
    EXPECT_EQ(t2, type);
    if (type == 16) {
      ++lateral;
      EXPECT_NEAR(radius, 5.0, 1e-9);
      EXPECT_NEAR(std::fabs(dir[2]), 1.0, 1e-12);
      EXPECT_NEAR(box[5] - box[2], 20.0, 1e-3);
    } else {
      EXPECT_EQ(type, 22);
      ++planes;
    }
  }
  EXPECT_EQ(lateral, 1);
  EXPECT_EQ(planes, 2);
  // Edge types: two circles.
  for (tag_t e : edges_of(cyl)) {
    ASSERT_EQ(UF_MODL_ask_edge_type(e, &type), 0);
    EXPECT_EQ(type, 3002);
  }
  // The sphere: its face props anywhere give the radius twice and the outward normal.
  const std::vector<tag_t> sf = faces_of(sph);
  ASSERT_EQ(sf.size(), 1u);
  ASSERT_EQ(UF_MODL_ask_face_data(sf[0], &type, point, dir, box, &radius, &rad_data, &norm_dir), 0);
  EXPECT_EQ(type, 18);
  EXPECT_NEAR(radius, 7.0, 1e-9);
  const double ref[3] = {20, 10, 5};
  double parm[2], foot[3];
  ASSERT_EQ(UF_MODL_ask_face_parm(sf[0], ref, parm, foot), 0);
  const double rn = std::sqrt(20.0 * 20 + 10 * 10 + 5 * 5);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(foot[k], ref[k] * 7.0 / rn, 1e-6);
  double p[3], du[3], dv[3], duu[3], dvv[3], n[3], radii[2];
  ASSERT_EQ(UF_MODL_ask_face_props(sf[0], parm, p, du, dv, duu, dvv, n, radii), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(p[k], foot[k], 1e-6);
    EXPECT_NEAR(n[k], ref[k] / rn, 1e-6);
  }
  EXPECT_NEAR(radii[0], 7.0, 1e-3);
  EXPECT_NEAR(radii[1], 7.0, 1e-3);
  // A box face: flat, normal out of the box.
  const tag_t box_body = adopt(fx_box({0, 0, 0}, {0.01, 0.02, 0.03}));
  for (tag_t f : faces_of(box_body)) {
    double uv[4];
    ASSERT_EQ(UF_MODL_ask_face_uv_minmax(f, uv), 0);
    const double mid[2] = {(uv[0] + uv[1]) / 2, (uv[2] + uv[3]) / 2};
    ASSERT_EQ(UF_MODL_ask_face_props(f, mid, p, du, dv, duu, dvv, n, radii), 0);
    EXPECT_EQ(radii[0], 0.0);
    const double centre[3] = {5, 10, 15};
    double out = 0;
    for (int k = 0; k < 3; ++k) out += (p[k] - centre[k]) * n[k];
    EXPECT_GT(out, 0.0);
  }
  // Box edges are lines; evaluated through EVAL along their kernel parameter.
  for (tag_t e : edges_of(box_body)) {
    ASSERT_EQ(UF_MODL_ask_edge_type(e, &type), 0);
    EXPECT_EQ(type, 3001);
    nx_eval_p ev = nullptr;
    ASSERT_EQ(UF_EVAL_initialize(e, &ev), 0);
    double lim[2], a[3], b[3], d[3], mid[3];
    ASSERT_EQ(UF_EVAL_ask_limits(ev, lim), 0);
    ASSERT_EQ(UF_EVAL_evaluate(ev, 0, lim[0], a, nullptr), 0);
    ASSERT_EQ(UF_EVAL_evaluate(ev, 1, lim[1], b, d), 0);
    const double len = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                 (b[2] - a[2]) * (b[2] - a[2]));
    EXPECT_TRUE(std::fabs(len - 10) < 1e-9 || std::fabs(len - 20) < 1e-9 || std::fabs(len - 30) < 1e-9);
    // The kernel's line parameter is metres: the derivative is 1000 part units a unit.
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1000.0, 1e-3);
    // The closest point of the middle pushed off the edge comes back to the middle.
    for (int k = 0; k < 3; ++k) mid[k] = (a[k] + b[k]) / 2 + (k == 0 ? 0.5 : 0.0) * 0;
    double t = 0, q[3];
    const double off[3] = {mid[0] + 3, mid[1] + 3, mid[2] + 3};
    ASSERT_EQ(UF_EVAL_evaluate_closest_point(ev, off, &t, q), 0);
    EXPECT_GE(t, lim[0] - 1e-12);
    EXPECT_LE(t, lim[1] + 1e-12);
    double on[3];
    ASSERT_EQ(UF_EVAL_evaluate(ev, 0, t, on, nullptr), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(on[k], q[k], 1e-9);
    ASSERT_EQ(UF_EVAL_free(ev), 0);
  }
  // A face is no edge, a body no face.
  EXPECT_EQ(UF_MODL_ask_edge_type(sf[0], &type), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_MODL_ask_face_type(sph, &type), NXK_ERR_WRONG_TYPE);
}

TEST_F(bodies, facets_of_a_box_and_a_sphere) {
  open_part(UF_PART_metric);
  const tag_t box = adopt(fx_box({0, 0, 0}, {0.01, 0.02, 0.03}));
  tag_t model = 0;
  ASSERT_EQ(UF_FACET_facet_solid(box, nullptr, &model), 0);
  const tag_t sphere = adopt(fx_sphere(0.007));
  nx_facet_params params;
  params.specify_surface_tolerance = 1;
  params.surface_dist_tolerance = 0.01;  // mm
  params.surface_angular_tolerance = 0.3;
  tag_t smodel = 0;
  ASSERT_EQ(UF_FACET_facet_solid(sphere, &params, &smodel), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(path("mm.prt").c_str(), &recs, &fault), 0) << fault;
  auto payload = [&](tag_t t) {
    int type = 0, sub = 0;
    EXPECT_EQ(UF_OBJ_ask_type_and_subtype(t, &type, &sub), 0);
    EXPECT_EQ(type, UF_faceted_model_type);
    char* handle = UF_TAG_ask_handle_of_tag(t);
    const std::string pid = std::string(handle).substr(std::string(handle).rfind(':') + 1);
    UF_free(handle);
    for (const nxk_prt_record& r : recs)
      if (r.kind == "G" && r.fields[0] == pid) return r.fields;
    return std::vector<std::string>();
  };
  // G <pid> FACETS <ni> <count> <done> per facet (3 1 a b c) <nr> <solid> <nd> reals.
  std::vector<std::string> g = payload(model);
  ASSERT_GT(g.size(), 4u);
  EXPECT_EQ(g[1], "FACETS");
  EXPECT_EQ(g[3], "12");
  EXPECT_EQ(g[4], "1");
  // Every adjacency is another facet's: the box's mesh is closed.
  const int nt = std::stoi(g[3]);
  for (int f = 0; f < nt; ++f)
    for (int k = 0; k < 3; ++k) EXPECT_NE(g[5 + 5 * static_cast<size_t>(f) + 2 + static_cast<size_t>(k)], "-1");
  g = payload(smodel);
  const int ns = std::stoi(g[3]);
  ASSERT_GT(ns, 20);
  const size_t ni = static_cast<size_t>(std::stoi(g[2]));
  const size_t reals_at = 3 + ni + 1 + static_cast<size_t>(std::stoi(g[3 + ni])) + 1;
  for (int f = 0; f < ns; ++f)
    for (int v = 0; v < 3; ++v) {
      const size_t at = reals_at + 18 * static_cast<size_t>(f) + 3 * static_cast<size_t>(v);
      const double x = std::stod(g[at]), y = std::stod(g[at + 1]), z = std::stod(g[at + 2]);
      EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 7.0, 0.01 * 1.05);
    }
  params.surface_dist_tolerance = 0;
  EXPECT_EQ(UF_FACET_facet_solid(sphere, &params, &smodel), NXK_ERR_INVALID_ARG);
}

// A sheet made from SP-curve loops keeps those curves on its fins. Closing the part must take
// them out of the kernel with the body: left behind, they hold their identifiers, the
// reopened sheet's curves get new ones and each save differs from the one before.
TEST_F(bodies, a_sheet_with_fin_curves_reopened_saves_to_the_same_bytes) {
  open_part(UF_PART_metric);
  int err = 0, surface = 0;
  const double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
  CRPLSU(origin, normal, &surface, &err);
  ASSERT_EQ(err, 0);
  const double corners[4][2] = {{0, 0}, {0.004, 0}, {0.004, 0.004}, {0, 0.004}};
  std::vector<int> curves;
  for (int k = 0; k < 4; ++k) {
    const double points[4] = {corners[k][0], corners[k][1], corners[(k + 1) % 4][0], corners[(k + 1) % 4][1]};
    const double knots[4] = {0, 0, 1, 1};
    const int dim = 2, order = 2, n = 2, zero = 0, one = 1;
    int c = 0;
    CRSPCU(&surface, &dim, &order, &n, points, knots, &zero, &one, &c, &err);
    ASSERT_EQ(err, 0);
    curves.push_back(c);
  }
  const int loops = fx_tag_list({fx_tag_list(curves)});
  const double etol = 1e-6, ftol = 1e-6;
  const int sense = 1, one = 1, option = 16303;
  int sheet = 0, face = 0, state = 0;
  CRTSFA(&surface, &sense, &loops, &etol, &ftol, &one, &option, &sheet, &face, &state, &err);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(state, 16401);
  tag_t body = 0;
  ASSERT_EQ(UF_PS_create_obj_from_ps_tag(sheet, &body), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string made = read(path("mm.prt"));
  ASSERT_NE(made.find(" 3006 "), std::string::npos) << made;
  std::string from = path("mm.prt");
  for (const char* name : {"a.prt", "b.prt"}) {
    ASSERT_EQ(UF_PART_close_all(), 0);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(from.c_str(), &part, &st), 0);
    ASSERT_EQ(UF_PART_save_as(path(name).c_str()), 0);
    EXPECT_EQ(read(path(name)), made) << name;
    from = path(name);
  }
}

TEST_F(bodies, named_coloured_attributed_faces_save_open_and_save_the_same_bytes) {
  open_part(UF_PART_metric);
  const tag_t body = adopt(fx_box({0, 0, 0}, {0.01, 0.02, 0.03}));
  adopt(fx_cylinder(0.005, 0.02));
  int status = -1;
  const double d = 7.85;
  const int gcm3 = 3;
  uf6548(&body, &d, &gcm3, &status);
  ASSERT_EQ(status, 0);
  const std::vector<tag_t> faces = faces_of(body), edges = edges_of(body);
  ASSERT_EQ(UF_OBJ_set_name(faces[2], "TOP"), 0);
  ASSERT_EQ(UF_OBJ_set_color(faces[2], 36), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(faces[2], "QV_ID", UF_ATTR_NOT_ARRAY, 42, 0), 0);
  ASSERT_EQ(UF_OBJ_set_name(edges[5], "E5"), 0);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(edges[5], "KIND", UF_ATTR_NOT_ARRAY, "seam", 0), 0);
  std::vector<int> face_ps;
  for (tag_t f : faces) face_ps.push_back(ps_of(f));
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("mm.prt"));
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_text(first, &recs, &fault), 0) << fault;
  int t_records = 0;
  for (const nxk_prt_record& r : recs) t_records += r.kind == "T";
  EXPECT_EQ(t_records, 18);  // the cylinder was never asked about
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status ls;
  ASSERT_EQ(UF_PART_open(path("mm.prt").c_str(), &part, &ls), 0);
  tag_t top = 0;
  ASSERT_EQ(UF_OBJ_cycle_by_name("TOP", &top), 0);
  ASSERT_NE(top, 0);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(top, &props), 0);
  EXPECT_EQ(props.color, 36);
  nx_attr_info info;
  int found = 0;
  ASSERT_EQ(UF_ATTR_get_user_attribute(top, "QV_ID", UF_ATTR_NOT_ARRAY, &info, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(info.integer, 42);
  UF_ATTR_free_user_attribute_info_strings(&info);
  // The reopened face is a face of the reopened body, mapped both ways, where it was.
  tag_t owner = 0;
  ASSERT_EQ(UF_MODL_ask_face_body(top, &owner), 0);
  const std::vector<tag_t> again = faces_of(owner);
  ASSERT_EQ(again.size(), 6u);
  EXPECT_EQ(again[2], top);
  tag_t back = 0;
  ASSERT_EQ(UF_PS_ask_object_of_ps_tag(ps_of(top), &back), 0);
  EXPECT_EQ(back, top);
  ASSERT_EQ(UF_PART_save_as(path("again.prt").c_str()), 0);
  EXPECT_EQ(read(path("again.prt")), first);
  // Mass from the saved density.
  mass m = mass_of({owner}, 1, 4);
  EXPECT_NEAR(m.v[2], 6e-6 * 7850, 1e-9);
}

// Kernel ids that do not fit are the file's faults.
TEST_F(bodies, face_records_that_do_not_fit_their_kernel_text_are_refused) {
  open_part(UF_PART_metric);
  const tag_t body = adopt(fx_box({0, 0, 0}, {0.01, 0.02, 0.03}));
  const std::vector<tag_t> faces = faces_of(body);
  edges_of(body);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("mm.prt"));
  // The first T record, by its id.
  const size_t at = text.find("\nT ");
  ASSERT_NE(at, std::string::npos);
  const size_t end = text.find('\n', at + 1);
  const std::string line = text.substr(at + 1, end - at - 1);
  const std::string pid = line.substr(2, line.find(' ', 2) - 2);
  struct bad_case {
    std::string replacement;
    const char* what;
  } cases[] = {{"T " + pid + " 1", "is no face"},             // the body's own id
               {"T " + pid + " 99999", "is no face"},         // no such id
               {"", "names no kernel entity"},                // the record missing
               {line + "\n" + line, "a second payload"}};
  for (const bad_case& c : cases) {
    std::string t = text;
    t.replace(at + 1, line.size() + (c.replacement.empty() ? 1 : 0), c.replacement);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(t, &recs, &fault), NXK_ERR_BAD_PART_FILE) << c.replacement;
    EXPECT_NE(fault.find(c.what), std::string::npos) << fault;
  }
  // Two faces on one kernel face.
  std::string t = text;
  const size_t at2 = t.find("\nT ", end);
  const size_t end2 = t.find('\n', at2 + 1);
  std::string line2 = t.substr(at2 + 1, end2 - at2 - 1);
  line2 = line2.substr(0, line2.rfind(' ')) + line.substr(line.rfind(' '));
  t.replace(at2 + 1, end2 - at2 - 1, line2);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_text(t, &recs, &fault), NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("named twice"), std::string::npos) << fault;
}

TEST_F(bodies, import_refusals_and_deleting_a_body_with_its_faces) {
  open_part(UF_PART_metric);
  nx_list_p list = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&list), 0);
  EXPECT_EQ(UF_PS_import_data(path("none.xmt_txt").c_str(), list), NXK_ERR_NO_FILE);
  {
    std::FILE* f = std::fopen(path("bad.xmt_txt").c_str(), "w");
    std::fputs("not a part\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(UF_PS_import_data(path("bad.xmt_txt").c_str(), list), NXK_ERR_BAD_PART_FILE);
  // A good file of two bodies, written by the kernel: both come in, in file order.
  const fx_body a = fx_box({0, 0, 0}, {0.01, 0.01, 0.01});
  const fx_body b = fx_sphere(0.002);
  std::string text;
  const int roots[2] = {a.body, b.body};
  ASSERT_EQ(psk_write_bodies(roots, 2, &text), 0);
  {
    std::FILE* f = std::fopen(path("two.xmt_txt").c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  ASSERT_EQ(UF_PS_import_data(path("two.xmt_txt").c_str(), list), 0);
  const std::vector<tag_t> got = items(list);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(faces_of(got[0]).size(), 6u);
  EXPECT_EQ(faces_of(got[1]).size(), 1u);
  UF_MODL_delete_list(&list);
  // Deleting a body takes its faces; a face alone cannot go.
  const std::vector<tag_t> faces = faces_of(got[0]);
  EXPECT_EQ(UF_OBJ_delete_object(faces[0]), NXK_ERR_INVALID_ARG);
  const int ps = ps_of(got[0]);
  ASSERT_EQ(UF_OBJ_delete_object(got[0]), 0);
  EXPECT_EQ(UF_OBJ_ask_status(faces[0]), 2);
  int type = 0, err = 0;
  ENBYTY(&ps, &type, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TAG);
  tag_t none = 0;
  EXPECT_EQ(UF_PS_ask_object_of_ps_tag(ps, &none), NXK_ERR_BAD_TAG);
}

// A root assembly's instances come in as bodies moved by their transforms, at any depth; the
// assemblies and the bodies they instanced do not stay.
TEST_F(bodies, an_assembly_imports_its_instances_moved) {
  open_part(UF_PART_metric);
  const fx_body box = fx_box({0, 0, 0}, {0.01, 0.01, 0.01});
  int assembly = 0, err = 0;
  const int assembly_type = 5051, instance_type = 5071;
  CREASS(&assembly_type, &assembly, &err);
  ASSERT_EQ(err, 0);
  const double along_x[3] = {1, 0, 0};
  for (double dx : {0.0, 0.05}) {
    int move = 0, inst = 0;
    if (dx != 0) CRETRA(along_x, &dx, &move, &err);
    CREINS(&assembly, &box.body, &move, &instance_type, &inst, &err);
    ASSERT_EQ(err, 0);
  }
  std::string text;
  ASSERT_EQ(psk_write_bodies(&assembly, 1, &text), 0);
  std::FILE* f = std::fopen(path("assy.xmt_txt").c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  nx_list_p list = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&list), 0);
  ASSERT_EQ(UF_PS_import_data(path("assy.xmt_txt").c_str(), list), 0);
  const std::vector<tag_t> got = items(list);
  ASSERT_EQ(got.size(), 2u);
  double b0[6], b1[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(got[0], b0), 0);
  ASSERT_EQ(UF_MODL_ask_bounding_box(got[1], b1), 0);
  EXPECT_NEAR(b0[0], 0.0, 1e-6);
  EXPECT_NEAR(b1[0], 50.0, 1e-6);
  EXPECT_NEAR(b1[3], 60.0, 1e-6);
  EXPECT_NEAR(mass_of(got, 1, 4, 1.0).v[1], 2e-6, 1e-15);
  // An assembly holding that assembly, moved 100 mm along y: the two boxes moved by both.
  int outer = 0, inst = 0, up = 0;
  CREASS(&assembly_type, &outer, &err);
  const double along_y[3] = {0, 1, 0}, dy = 0.1;
  CRETRA(along_y, &dy, &up, &err);
  CREINS(&outer, &assembly, &up, &instance_type, &inst, &err);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(psk_write_bodies(&outer, 1, &text), 0);
  f = std::fopen(path("nested.xmt_txt").c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  ASSERT_EQ(UF_MODL_delete_list(&list), 0);
  ASSERT_EQ(UF_MODL_create_list(&list), 0);
  const std::string before = psk_dump();
  ASSERT_EQ(UF_PS_import_data(path("nested.xmt_txt").c_str(), list), 0);
  const std::vector<tag_t> nested = items(list);
  ASSERT_EQ(nested.size(), 2u);
  ASSERT_EQ(UF_MODL_ask_bounding_box(nested[1], b1), 0);
  EXPECT_NEAR(b1[0], 50.0, 1e-6);
  EXPECT_NEAR(b1[1], 100.0, 1e-6);
  // What the import spent is gone: two bodies more in the session, and no assembly.
  auto count = [](const std::string& dump, const char* cls) {
    int n = 0;
    for (size_t at = 0; (at = dump.find(cls, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const std::string after = psk_dump();
  EXPECT_EQ(count(after, "class 5006 ") - count(before, "class 5006 "), 2);
  EXPECT_EQ(count(after, "class 5008 "), count(before, "class 5008 "));
  EXPECT_EQ(count(after, "class 5007 "), count(before, "class 5007 "));
  UF_MODL_delete_list(&list);
}

TEST_F(bodies, line_widths_are_nx_widths) {
  open_part(UF_PART_metric);
  tag_t point = 0;
  const double at[3] = {0, 0, 0};
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  for (int w : {0, 1, 2, 5, 7, 10, 13}) {
    EXPECT_EQ(UF_OBJ_set_line_width(point, w), 0) << w;
    EXPECT_EQ(UF_OBJ_set_def_cre_width(w), 0) << w;
  }
  for (int w : {-1, 3, 4, 14}) {
    EXPECT_EQ(UF_OBJ_set_line_width(point, w), NXK_ERR_INVALID_ARG) << w;
    EXPECT_EQ(UF_OBJ_set_def_cre_width(w), NXK_ERR_INVALID_ARG) << w;
  }
  // The last good ones are kept and saved.
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("mm.prt"));
  EXPECT_NE(text.find("DEFAULTS 1 1 13\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" wid=13 "), std::string::npos);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  std::string bad = text;
  bad.replace(bad.find(" wid=13 "), 8, " wid=4 ");
  EXPECT_EQ(nxk_read_part_text(bad, &recs, &fault), NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("wid"), std::string::npos) << fault;
}

}  // namespace
