// Features on whole bodies and on sets of features: trims, mirrors, scales and sweeps
// against closed-form volumes and boxes; patches, edge blends and instance sets as records
// with their expressions; the refusals; the part file round trip of every kind and its
// broken references.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using pt = std::array<double, 3>;

struct bodyfeat : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    // Fillers: pids differ from positions.
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    ASSERT_EQ(UF_MODL_create_plane(o, z, &e), 0);
  }
  tag_t body_of(tag_t feature) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &b), 0);
    return b;
  }
  // A block body from corner c of edges a, b, h.
  tag_t block(pt c, const char* a, const char* b, const char* h, int sign = UF_NULLSIGN) {
    char* lens[3] = {const_cast<char*>(a), const_cast<char*>(b), const_cast<char*>(h)};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(sign, c.data(), lens, &f), 0);
    return body_of(f);
  }
  double volume(tag_t body) {
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    return mp[1] * 1e9;
  }
  void expect_box(tag_t body, std::array<double, 6> want) {
    double box[6];
    ASSERT_EQ(UF_MODL_ask_bounding_box(body, box), 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[static_cast<size_t>(i)], 1e-6) << i;
  }
  // A datum plane object through o with normal n.
  tag_t dplane(pt o, pt n) {
    tag_t f = 0, *objs = nullptr;
    int k = 0;
    EXPECT_EQ(UF_MODL_create_fixed_dplane(o.data(), n.data(), &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_object(f, &k, &objs), 0);
    const tag_t plane = k ? objs[0] : 0;
    UF_free(objs);
    return plane;
  }
  // The face of body whose outward normal at its box centre is along n.
  tag_t face_along(tag_t body, pt n) {
    nx_list_p faces = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
    int count = 0;
    UF_MODL_ask_list_count(faces, &count);
    tag_t found = 0;
    for (int i = 0; i < count && !found; ++i) {
      tag_t f = 0;
      UF_MODL_ask_list_item(faces, i, &f);
      int type = 0;
      double point[3], dir[3], box[6], r = 0, rr = 0;
      int sense = 0;
      UF_MODL_ask_face_data(f, &type, point, dir, box, &r, &rr, &sense);
      const double along = sense * (dir[0] * n[0] + dir[1] * n[1] + dir[2] * n[2]);
      if (type == 22 && std::fabs(along - 1) < 1e-9) found = f;
    }
    UF_MODL_delete_list(&faces);
    return found;
  }
  tag_t line(pt a, pt b) {
    nx_curve_line l;
    for (int k = 0; k < 3; ++k) {
      l.start_point[k] = a[static_cast<size_t>(k)];
      l.end_point[k] = b[static_cast<size_t>(k)];
    }
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // The lines of a closed polygon.
  std::vector<tag_t> polygon(const std::vector<pt>& pts) {
    std::vector<tag_t> out;
    for (size_t i = 0; i < pts.size(); ++i) out.push_back(line(pts[i], pts[(i + 1) % pts.size()]));
    return out;
  }
  nx_list_p list_of(const std::vector<tag_t>& tags) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_create_list(&l), 0);
    for (tag_t t : tags) UF_MODL_put_list_item(l, t);
    return l;
  }
  std::string feat_type(tag_t f) {
    char* t = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_type(f, &t), 0);
    std::string out = t ? t : "";
    UF_free(t);
    return out;
  }
  std::string feat_name(tag_t f) {
    char* t = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_name(f, &t), 0);
    std::string out = t ? t : "";
    UF_free(t);
    return out;
  }
  int exps_in_part() {
    int n = 0;
    tag_t* e = nullptr;
    EXPECT_EQ(UF_MODL_ask_exps_of_part(part, &n, &e), 0);
    UF_free(e);
    return n;
  }
  bool alive(tag_t t) { return UF_OBJ_ask_status(t) == 3; }
};

constexpr double kPi = std::numbers::pi;

TEST_F(bodyfeat, trims_by_planes_and_faces_in_closed_form) {
  const double r2 = std::sqrt(0.5);
  // The plane as a datum plane, a plane object or a datum plane's feature.
  enum tool_kind { datum, plane, datum_feature };
  auto tool = [&](tool_kind k, pt o, pt n) {
    tag_t t = 0;
    if (k == datum) return dplane(o, n);
    if (k == plane) EXPECT_EQ(UF_MODL_create_plane(o.data(), n.data(), &t), 0);
    else EXPECT_EQ(UF_MODL_create_fixed_dplane(o.data(), n.data(), &t), 0);
    return t;
  };
  struct row {
    const char* name;
    tool_kind kind;
    pt plane_point, normal;
    int direction;
    double volume;
    std::array<double, 6> box;
  } rows[] = {
      // Direction 0 cuts away the side the normal points to.
      {"x=10 keep below", datum, {10, 0, 0}, {1, 0, 0}, 0, 2000, {0, 0, 0, 10, 20, 10}},
      {"x=10 keep above", datum, {10, 0, 0}, {1, 0, 0}, 1, 4000, {10, 0, 0, 30, 20, 10}},
      // x + z <= 10: a wedge of 20 * (10 * 10 / 2).
      {"slanted", datum, {10, 0, 0}, {r2, 0, r2}, 0, 1000, {0, 0, 0, 10, 20, 10}},
      {"a plane object", plane, {0, 5, 0}, {0, -3, 0}, 0, 4500, {0, 5, 0, 30, 20, 10}},
      {"a datum plane feature", datum_feature, {0, 0, 2}, {0, 0, 1}, 1, 4800, {0, 0, 2, 30, 20, 10}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const tag_t b = block({0, 0, 0}, "30", "20", "10");
    tag_t f = 0;
    ASSERT_EQ(UF_MODL_trim_body(b, tool(r.kind, r.plane_point, r.normal), r.direction, &f), 0);
    EXPECT_EQ(feat_type(f), "TRIM_BODY");
    EXPECT_EQ(body_of(f), b);
    EXPECT_NEAR(volume(b), r.volume, 1e-6 * r.volume);
    expect_box(b, r.box);
  }
  // By a face of another body: its bottom face (outward -Z) at z = 4 cuts away z < 4.
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  const tag_t other = block({-5, -5, 4}, "50", "50", "50");
  const pt down = {0, 0, -1};
  const tag_t bottom = face_along(other, down);
  ASSERT_NE(bottom, 0);
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_trim_body(b, bottom, 0, &f), 0);
  EXPECT_NEAR(volume(b), 30 * 20 * 6, 1e-6);
  expect_box(b, {0, 0, 4, 30, 20, 10});
  // The trim's faces are the body's new faces: the cut face among them.
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_faces(f, &faces), 0);
  int n = 0;
  UF_MODL_ask_list_count(faces, &n);
  EXPECT_EQ(n, 6);
  UF_MODL_delete_list(&faces);
  EXPECT_NE(face_along(b, down), 0);
}

TEST_F(bodyfeat, a_trim_into_pieces_keeps_the_target_first) {
  // A U: a base and two posts; cutting away below z = 12 leaves the two post tops.
  const tag_t b = block({0, 0, 0}, "30", "10", "10");
  block({0, 0, 5}, "5", "10", "15", UF_POSITIVE);
  block({25, 0, 5}, "5", "10", "15", UF_POSITIVE);
  ASSERT_NEAR(volume(b), 3000 + 2 * 500, 1e-6);
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_trim_body(b, dplane({0, 0, 12}, {0, 0, 1}), 1, &f), 0);
  int n = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(f, &n, &objs), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(objs[0], b);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(volume(objs[i]), 5 * 10 * 8, 1e-6);
  double box[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(objs[1], box), 0);
  EXPECT_NEAR(box[0], 25, 1e-6);
  expect_box(b, {0, 0, 12, 5, 10, 20});
  UF_free(objs);
}

TEST_F(bodyfeat, trims_that_cut_nothing_or_take_no_tool_change_nothing) {
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  const tag_t cyl_body = [&] {
    const double o[3] = {100, 0, 0}, z[3] = {0, 0, 1};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, o, "10", "4", z, &f), 0);
    return body_of(f);
  }();
  tag_t curved = 0;
  {
    nx_list_p faces = nullptr;
    UF_MODL_ask_body_faces(cyl_body, &faces);
    int n = 0;
    UF_MODL_ask_list_count(faces, &n);
    for (int i = 0; i < n; ++i) {
      tag_t t = 0;
      int type = 0;
      UF_MODL_ask_list_item(faces, i, &t);
      UF_MODL_ask_face_type(t, &type);
      if (type == 16) curved = t;
    }
    UF_MODL_delete_list(&faces);
  }
  ASSERT_NE(curved, 0);
  tag_t edge = 0;
  {
    nx_list_p edges = nullptr;
    UF_MODL_ask_body_edges(b, &edges);
    UF_MODL_ask_list_item(edges, 0, &edge);
    UF_MODL_delete_list(&edges);
  }
  const tag_t a_line = line({0, 0, 0}, {1, 0, 0});
  struct row {
    const char* name;
    tag_t body, tool;
    int direction, status;
  } rows[] = {
      {"plane apart, body kept side", b, dplane({0, 0, 50}, {0, 0, 1}), 0, NXK_TOOL_OUTSIDE},
      {"plane apart, body cut side", b, dplane({0, 0, 50}, {0, 0, 1}), 1, NXK_TOOL_OUTSIDE},
      {"plane on the top face", b, dplane({0, 0, 10}, {0, 0, 1}), 0, NXK_TOOL_OUTSIDE},
      {"direction 2", b, dplane({0, 0, 5}, {0, 0, 1}), 2, NXK_ERR_INVALID_ARG},
      {"a line", b, a_line, 0, NXK_ERR_WRONG_TYPE},
      {"a curved face", b, curved, 0, NXK_ERR_NOT_AVAILABLE},
      {"an edge as the body", edge, dplane({0, 0, 5}, {0, 0, 1}), 0, NXK_ERR_WRONG_TYPE},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tag_t f = 7;
    EXPECT_EQ(UF_MODL_trim_body(r.body, r.tool, r.direction, &f), r.status);
    EXPECT_EQ(f, 0);
    EXPECT_NEAR(volume(b), 6000, 1e-6);
    EXPECT_TRUE(alive(edge));  // the body's topology is untouched
  }
  // The outside status armed as a fault: nothing cut either.
  ASSERT_EQ(nxk_fault("UF_MODL_trim_body", 1, NXK_TOOL_OUTSIDE, 0), 0);
  tag_t f = 7;
  EXPECT_EQ(UF_MODL_trim_body(b, dplane({0, 0, 5}, {0, 0, 1}), 0, &f), NXK_TOOL_OUTSIDE);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(nxk_calls().back().routine, "UF_MODL_trim_body");
  EXPECT_EQ(nxk_calls().back().injected, 1);
  EXPECT_NEAR(volume(b), 6000, 1e-6);
  ASSERT_EQ(UF_MODL_trim_body(b, dplane({0, 0, 5}, {0, 0, 1}), 0, &f), 0);
  EXPECT_NEAR(volume(b), 3000, 1e-6);
}

TEST_F(bodyfeat, mirrors_copy_the_body_across_the_plane) {
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_mirror_body(b, dplane({50, 0, 0}, {2, 0, 0}), &f), 0);
  EXPECT_EQ(feat_type(f), "MIRROR");
  const tag_t m = body_of(f);
  ASSERT_NE(m, b);
  EXPECT_NEAR(volume(m), 6000, 1e-6);  // not inside out
  expect_box(m, {70, 0, 0, 100, 20, 10});
  expect_box(b, {0, 0, 0, 30, 20, 10});
  // A sphere across the plane x = y: its centre (10, 0, 0) goes to (0, 10, 0).
  const double c[3] = {10, 0, 0};
  tag_t sf = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, c, "4", &sf), 0);
  tag_t mf = 0;
  ASSERT_EQ(UF_MODL_create_mirror_body(body_of(sf), dplane({0, 0, 0}, {1, -1, 0}), &mf), 0);
  EXPECT_NEAR(volume(body_of(mf)), 4.0 / 3 * kPi * 8, 1e-6);
  expect_box(body_of(mf), {-2, 8, -2, 2, 12, 2});
  // A planar face mirrors too: the block's top (z = 10) sends it to z in [10, 20].
  tag_t tf = 0;
  ASSERT_EQ(UF_MODL_create_mirror_body(b, face_along(b, {0, 0, 1}), &tf), 0);
  expect_box(body_of(tf), {0, 0, 10, 30, 20, 20});
  EXPECT_EQ(UF_MODL_create_mirror_body(b, line({0, 0, 0}, {1, 0, 0}), &tf), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(tf, 0);
  // Deleting the mirror takes its body, not the original.
  nx_list_p l = list_of({f});
  ASSERT_EQ(UF_MODL_delete_feature(l), 0);
  UF_MODL_delete_list(&l);
  EXPECT_FALSE(alive(m));
  EXPECT_TRUE(alive(b));
}

TEST_F(bodyfeat, uniform_scales_are_about_the_wcs_origin) {
  const tag_t b = block({10, 0, 0}, "10", "10", "10");
  const int before = exps_in_part();
  tag_t f = 7;
  EXPECT_EQ(UF_MODL_create_uniform_scale(b, 2, "0", &f), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_MODL_create_uniform_scale(b, 1, "2", &f), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(exps_in_part(), before);  // nothing kept of the refused calls
  const tag_t top = face_along(b, {0, 0, 1});
  ASSERT_EQ(UF_MODL_create_uniform_scale(b, 2, "s=2", &f), 0);
  EXPECT_EQ(feat_type(f), "SCALE");
  EXPECT_EQ(body_of(f), b);
  EXPECT_NEAR(volume(b), 8000, 1e-6);
  expect_box(b, {20, 0, 0, 40, 20, 20});
  // A face asked before still stands for the body's face, now at z = 20.
  int type = 0, sense = 0;
  double point[3], dir[3], fbox[6], r = 0, rr = 0;
  ASSERT_EQ(UF_MODL_ask_face_data(top, &type, point, dir, fbox, &r, &rr, &sense), 0);
  EXPECT_NEAR(point[2], 20, 1e-9);
  EXPECT_NEAR(fbox[0], 20, 1e-9);
  EXPECT_NEAR(fbox[3], 40, 1e-9);
  EXPECT_EQ(UF_MODL_delete_exp("s"), NXK_ERR_IN_USE);
  // A WCS at (20, 0, 0): halving keeps that corner.
  const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {20, 0, 0};
  tag_t m = 0, csys = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(rows, &m), 0);
  ASSERT_EQ(UF_CSYS_create_csys(origin, m, &csys), 0);
  ASSERT_EQ(UF_CSYS_set_wcs(csys), 0);
  ASSERT_EQ(UF_MODL_create_uniform_scale(b, 2, "s/4", &f), 0);
  expect_box(b, {20, 0, 0, 30, 10, 10});
  EXPECT_NEAR(volume(b), 1000, 1e-6);
}

TEST_F(bodyfeat, inch_parts_cut_mirror_scale_and_sweep_in_inches) {
  tag_t inch = 0;
  ASSERT_EQ(UF_PART_new(path("inch.prt").c_str(), UF_PART_english, &inch), 0);
  const tag_t b = block({0, 0, 0}, "2", "1", "1");
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_trim_body(b, dplane({1.5, 0, 0}, {1, 0, 0}), 0, &f), 0);
  expect_box(b, {0, 0, 0, 1.5, 1, 1});
  ASSERT_EQ(UF_MODL_create_mirror_body(b, dplane({3, 0, 0}, {1, 0, 0}), &f), 0);
  expect_box(body_of(f), {4.5, 0, 0, 6, 1, 1});
  ASSERT_EQ(UF_MODL_create_uniform_scale(b, 2, "2", &f), 0);
  expect_box(b, {0, 0, 0, 3, 2, 2});
  std::vector<tag_t> ids = polygon({{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}});
  ids.insert(ids.begin(), line({10, 0, 0}, {10, 0, 2}));
  int counts[2] = {1, 4}, dirs[2] = {1, 1};
  nx_string_list g{1, &counts[0], &dirs[0], ids.data()}, s{1, &counts[1], &dirs[1], ids.data() + 1};
  nx_sweep_method orient{NXK_SWEEP_ORIENT_FIXED, {0, 0, 1}}, scale{NXK_SWEEP_SCALE_CONSTANT, {1, 0, 0}};
  const int align = 1, interp = 2, type = 1;
  const double tol[3] = {0.01, 0.01, 0.01};
  ASSERT_EQ(UF_MODL_create_sweep(&g, &s, nullptr, &orient, &scale, &align, &interp, &type,
                                 UF_NULLSIGN, tol, &f), 0);
  expect_box(body_of(f), {10, 0, 0, 11, 1, 2});
}

TEST_F(bodyfeat, sweeps_along_straight_guides_in_closed_form) {
  const std::vector<pt> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  nx_sweep_method orient{NXK_SWEEP_ORIENT_FIXED, {0, 0, 1}}, scale{NXK_SWEEP_SCALE_CONSTANT, {1, 0, 0}};
  const int align = 1, interp = 2, type = 1;
  const double tol[3] = {0.01, 0.01, 0.01};
  auto sweep = [&](const std::vector<tag_t>& section, const std::vector<tag_t>& guide,
                   const nx_sweep_method& o, tag_t* f) {
    std::vector<tag_t> ids = guide;
    ids.insert(ids.end(), section.begin(), section.end());
    int counts[2] = {static_cast<int>(guide.size()), static_cast<int>(section.size())};
    int dirs[2] = {1, 1};
    nx_string_list g{1, &counts[0], &dirs[0], ids.data()};
    nx_string_list s{1, &counts[1], &dirs[1], ids.data() + guide.size()};
    return UF_MODL_create_sweep(&g, &s, nullptr, &o, &scale, &align, &interp, &type,
                                UF_NULLSIGN, tol, f);
  };
  struct row {
    const char* name;
    std::vector<std::array<pt, 2>> guide;
    double volume;
    std::array<double, 6> box;
  } rows[] = {
      {"straight up", {{pt{0, 0, 0}, pt{0, 0, 30}}}, 3000, {0, 0, 0, 10, 10, 30}},
      // Two collinear lines, given far end first: their span.
      {"in two pieces", {{pt{5, 5, 10}, pt{5, 5, 30}}, {pt{5, 5, 0}, pt{5, 5, 10}}}, 3000, {0, 0, 0, 10, 10, 30}},
      // Slanted: the same volume (equal sections at every height), the box sheared.
      {"slanted", {{pt{0, 0, 0}, pt{10, 0, 30}}}, 3000, {0, 0, 0, 20, 10, 30}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<tag_t> guide;
    for (const auto& g : r.guide) guide.push_back(line(g[0], g[1]));
    tag_t f = 0;
    ASSERT_EQ(sweep(polygon(square), guide, orient, &f), 0);
    // NX keeps the older sweeps under one type; the name tells the guided sweep.
    EXPECT_EQ(feat_type(f), "SWP104");
    EXPECT_EQ(feat_name(f).rfind("SWEEP(", 0), 0u) << feat_name(f);
    tag_t b = body_of(f);
    int bt = 0;
    ASSERT_EQ(UF_MODL_ask_body_type(b, &bt), 0);
    EXPECT_EQ(bt, 5601);
    EXPECT_NEAR(volume(b), r.volume, 1e-6 * r.volume);
    expect_box(b, r.box);
  }
  // The guide swept along with the path routine: the same solid, the limits kept.
  nx_list_p section = list_of(polygon(square)), guides = list_of({line({0, 0, 0}, {0, 0, -20})});
  char* limits[2] = {const_cast<char*>("0"), const_cast<char*>("len=20")};
  nx_list_p made = nullptr;
  ASSERT_EQ(UF_MODL_create_extrusion_path1(section, guides, nullptr, limits, nullptr, 1,
                                           UF_NULLSIGN, &made), 0);
  tag_t pf = 0;
  int n = 0;
  UF_MODL_ask_list_count(made, &n);
  ASSERT_EQ(n, 1);
  UF_MODL_ask_list_item(made, 0, &pf);
  UF_MODL_delete_list(&made);
  EXPECT_EQ(feat_type(pf), "SWP104");
  EXPECT_EQ(feat_name(pf).rfind("SWEEP_ALONG_GUIDE(", 0), 0u) << feat_name(pf);
  EXPECT_NEAR(volume(body_of(pf)), 2000, 1e-6);
  expect_box(body_of(pf), {0, 0, -20, 10, 10, 0});
  EXPECT_EQ(UF_MODL_delete_exp("len"), NXK_ERR_IN_USE);
  // Refused: bent or curved guides, laws no caller passes, a trim.
  nx_curve_arc arc;
  tag_t mtx = 0, arc_tag = 0;
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(UF_CSYS_create_matrix(id, &mtx), 0);
  arc.matrix_tag = mtx;
  arc.end_angle = 1;
  arc.radius = 5;
  ASSERT_EQ(UF_CURVE_create_arc(&arc, &arc_tag), 0);
  nx_sweep_method turning{1, {0, 0, 1}};
  tag_t f = 7;
  EXPECT_EQ(sweep(polygon(square), {line({0, 0, 0}, {0, 0, 10}), line({0, 0, 10}, {5, 0, 20})},
                  orient, &f), NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(sweep(polygon(square), {arc_tag}, orient, &f), NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(sweep(polygon(square), {line({0, 0, 0}, {0, 0, 10})}, turning, &f), NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(f, 0);
  int trim = 0;
  EXPECT_EQ(UF_MODL_create_extrusion_path1(section, guides, &trim, limits, nullptr, 1,
                                           UF_NULLSIGN, &made), NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(made, nullptr);
  UF_MODL_delete_list(&section);
  UF_MODL_delete_list(&guides);
}

// An edge blend description over edges, each with the given radius points.
struct blend_desc {
  nx_edge_blend_data data;
  std::vector<nx_blend_edge> edges;
  std::vector<std::vector<nx_blend_radius_point>> points;
  blend_desc(const char* radius, const std::vector<tag_t>& tags,
             const std::vector<std::vector<std::pair<const char*, double>>>& radii) {
    std::strncpy(data.default_radius, radius, sizeof data.default_radius - 1);
    data.option_a = 1;
    data.option_e = 3;
    data.value = 0.25;
    edges.resize(tags.size());
    points.resize(tags.size());
    for (size_t i = 0; i < tags.size(); ++i) {
      edges[i].edge = tags[i];
      for (const auto& rp : i < radii.size() ? radii[i] : std::vector<std::pair<const char*, double>>()) {
        nx_blend_radius_point q;
        std::strncpy(q.radius, rp.first, sizeof q.radius - 1);
        q.position = rp.second;
        points[i].push_back(q);
      }
    }
    for (size_t i = 0; i < tags.size(); ++i) {
      edges[i].n_points = static_cast<int>(points[i].size());
      edges[i].points = points[i].empty() ? nullptr : points[i].data();
    }
    data.n_edges = static_cast<int>(edges.size());
    data.edges = edges.data();
  }
};

TEST_F(bodyfeat, edge_blends_are_recorded_with_their_radii) {
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  const tag_t other = block({100, 0, 0}, "5", "5", "5");
  nx_list_p edges = nullptr, other_edges = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(b, &edges), 0);
  ASSERT_EQ(UF_MODL_ask_body_edges(other, &other_edges), 0);
  tag_t e0 = 0, e1 = 0, g0 = 0, face = face_along(b, {0, 0, 1});
  UF_MODL_ask_list_item(edges, 0, &e0);
  UF_MODL_ask_list_item(edges, 1, &e1);
  UF_MODL_ask_list_item(other_edges, 0, &g0);
  UF_MODL_delete_list(&edges);
  UF_MODL_delete_list(&other_edges);
  blend_desc good("r0=2", {e0, e1}, {{}, {{"ra=1", 0.0}, {"ra*3", 1.0}}});
  std::strcpy(good.edges[0].text1, "t1=0.5");
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_edge_blend(&good.data, &f), 0);
  EXPECT_EQ(feat_type(f), "BLEND");
  EXPECT_EQ(body_of(f), b);
  EXPECT_NEAR(volume(b), 6000, 1e-6);
  for (const char* name : {"r0", "t1", "ra"}) EXPECT_EQ(UF_MODL_delete_exp(name), NXK_ERR_IN_USE) << name;
  const int before = exps_in_part();
  // Refusals make nothing, the expressions made before the fault included.
  blend_desc mixed("1", {e0, g0}, {});
  blend_desc off_edge("1", {e0}, {{{"1", 1.5}}});
  blend_desc no_radius("", {e0}, {});
  blend_desc bad_point("2", {e0, e1}, {{}, {{"(", 0.5}}});
  blend_desc a_face("1", {face}, {});
  blend_desc full("1", {e0}, {});
  std::memset(full.data.default_radius, '1', sizeof full.data.default_radius);  // no nul
  nx_edge_blend_data none;
  struct row {
    const char* name;
    const nx_edge_blend_data* data;
    int status;
  } rows[] = {
      {"two bodies", &mixed.data, NXK_ERR_WRONG_TYPE},
      {"a face", &a_face.data, NXK_ERR_WRONG_TYPE},
      {"position past the end", &off_edge.data, NXK_ERR_INVALID_ARG},
      {"no default radius", &no_radius.data, NXK_ERR_INVALID_ARG},
      {"a radius that does not parse", &bad_point.data, NXK_ERR_EXPRESSION},
      {"a field without its end", &full.data, NXK_ERR_EXPRESSION},
      {"no edges", &none, NXK_ERR_INVALID_ARG},
      {"no description", nullptr, NXK_ERR_INVALID_ARG},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tag_t g = 7;
    EXPECT_EQ(UF_MODL_create_edge_blend(r.data, &g), r.status);
    EXPECT_EQ(g, 0);
  }
  EXPECT_EQ(exps_in_part(), before);
}

TEST_F(bodyfeat, patches_are_recorded_and_a_tool_apart_is_outside) {
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  const tag_t near = block({20, 10, 5}, "30", "20", "10");
  const tag_t far = block({100, 0, 0}, "5", "5", "5");
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_patch_body(b, near, 1, &f), 0);
  EXPECT_EQ(feat_type(f), "PATCH");
  EXPECT_EQ(body_of(f), b);
  EXPECT_TRUE(alive(near));
  EXPECT_NEAR(volume(b), 6000, 1e-6);
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_faces(f, &faces), 0);
  int n = 7;
  UF_MODL_ask_list_count(faces, &n);
  EXPECT_EQ(n, 0);  // a record: no faces of its own
  UF_MODL_delete_list(&faces);
  for (auto [tool, rev, want] : {std::tuple{far, 0, NXK_TOOL_OUTSIDE}, std::tuple{b, 0, NXK_ERR_INVALID_ARG},
                                 std::tuple{near, 2, NXK_ERR_INVALID_ARG}}) {
    tag_t g = 7;
    EXPECT_EQ(UF_MODL_patch_body(b, tool, rev, &g), want);
    EXPECT_EQ(g, 0);
  }
}

TEST_F(bodyfeat, instance_sets_record_their_features_and_counts) {
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  const double loc[3] = {15, 10, 10}, down[3] = {0, 0, -1}, up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
  tag_t hole = 0, axis = 0, axis_feat = 0;
  ASSERT_EQ(UF_MODL_create_simple_hole(loc, down, "4", "5", "118", face_along(b, {0, 0, 1}), 0, &hole), 0);
  const double p1[3] = {15, 10, 0}, p2[3] = {15, 10, 10};
  ASSERT_EQ(UF_MODL_create_fixed_daxis(p1, p2, &axis), 0);
  ASSERT_EQ(UF_MODL_ask_object_feat(axis, &axis_feat), 0);
  if (!axis_feat) axis_feat = axis;
  // The datum axis first: the set's body is still the hole's.
  nx_list_p l = list_of({axis_feat, hole});
  tag_t cf = 0, lf = 0;
  ASSERT_EQ(UF_MODL_create_circular_iset(0, p1, up, "n=4", "360/n", l, &cf), 0);
  EXPECT_EQ(feat_type(cf), "CIRCULAR_ISET");
  EXPECT_EQ(body_of(cf), b);
  EXPECT_EQ(UF_MODL_delete_exp("n"), NXK_ERR_IN_USE);
  ASSERT_EQ(UF_MODL_create_linear_iset(0, "2", "12.5", "3", "4", l, &lf), 0);
  EXPECT_EQ(feat_type(lf), "LINEAR_ISET");
  EXPECT_EQ(body_of(lf), b);
  EXPECT_NEAR(volume(b), 6000, 1e-6);
  const int before = exps_in_part();
  nx_list_p empty = list_of({}), not_features = list_of({b});
  struct row {
    const char* name;
    std::function<int(tag_t*)> make;
    int status;
  } rows[] = {
      {"half an instance", [&](tag_t* f) { return UF_MODL_create_circular_iset(0, p1, up, "2.5", "90", l, f); }, NXK_ERR_INVALID_ARG},
      {"no instances", [&](tag_t* f) { return UF_MODL_create_linear_iset(0, "2", "1", "0", "1", l, f); }, NXK_ERR_INVALID_ARG},
      {"method 1", [&](tag_t* f) { return UF_MODL_create_circular_iset(1, p1, up, "2", "90", l, f); }, NXK_ERR_INVALID_ARG},
      {"zero axis", [&](tag_t* f) { return UF_MODL_create_circular_iset(0, p1, zero, "2", "90", l, f); }, NXK_ERR_INVALID_ARG},
      {"empty list", [&](tag_t* f) { return UF_MODL_create_linear_iset(0, "2", "1", "2", "1", empty, f); }, NXK_ERR_INVALID_ARG},
      {"a body listed", [&](tag_t* f) { return UF_MODL_create_linear_iset(0, "2", "1", "2", "1", not_features, f); }, NXK_ERR_WRONG_TYPE},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tag_t f = 7;
    EXPECT_EQ(r.make(&f), r.status);
    EXPECT_EQ(f, 0);
  }
  EXPECT_EQ(exps_in_part(), before);
  for (nx_list_p* x : {&l, &empty, &not_features}) UF_MODL_delete_list(x);
}

}  // namespace

namespace {

// One feature of each kind on small bodies, saved and opened again.
struct bodyfeat_file : bodyfeat {
  nx_sweep_method orient{NXK_SWEEP_ORIENT_FIXED, {0, 0, 1}}, unit_scale{NXK_SWEEP_SCALE_CONSTANT, {1, 0, 0}};
  tag_t guide_piece = 0;
  // Makes a feature of `kind` (with what it stands on); its tag.
  tag_t make(int kind) {
    const tag_t b = block({0, 0, 0}, "30", "20", "10");
    tag_t f = 0;
    switch (kind) {
      case NXK_FEATURE_TRIM_BODY:
        EXPECT_EQ(UF_MODL_trim_body(b, dplane({10, 0, 0}, {1, 0, 0}), 0, &f), 0);
        break;
      case NXK_FEATURE_PATCH_BODY:
        EXPECT_EQ(UF_MODL_patch_body(b, block({5, 5, 5}, "50", "2", "2"), 1, &f), 0);
        break;
      case NXK_FEATURE_EDGE_BLEND: {
        nx_list_p edges = nullptr;
        EXPECT_EQ(UF_MODL_ask_body_edges(b, &edges), 0);
        tag_t e0 = 0, e1 = 0;
        UF_MODL_ask_list_item(edges, 0, &e0);
        UF_MODL_ask_list_item(edges, 3, &e1);
        UF_MODL_delete_list(&edges);
        blend_desc d("rb=1.5", {e0, e1}, {{{"1", 0.0}, {"2", 0.5}, {"rb", 1.0}}, {}});
        std::strcpy(d.edges[1].text2, "0.75");
        d.edges[1].edge2 = e0;
        d.data.cliff_edge = 1;
        EXPECT_EQ(UF_MODL_create_edge_blend(&d.data, &f), 0);
        break;
      }
      case NXK_FEATURE_MIRROR_BODY:
        EXPECT_EQ(UF_MODL_create_mirror_body(b, dplane({40, 0, 0}, {1, 0, 0}), &f), 0);
        break;
      case NXK_FEATURE_UNIFORM_SCALE:
        EXPECT_EQ(UF_MODL_create_uniform_scale(b, NXK_SCALE_ABOUT_WCS, "0.5", &f), 0);
        break;
      case NXK_FEATURE_CIRCULAR_ISET:
      case NXK_FEATURE_LINEAR_ISET: {
        const double loc[3] = {15, 10, 10}, down[3] = {0, 0, -1};
        tag_t hole = 0;
        EXPECT_EQ(UF_MODL_create_simple_hole(loc, down, "4", "5", "118", face_along(b, {0, 0, 1}), 0, &hole), 0);
        nx_list_p l = list_of({hole});
        if (kind == NXK_FEATURE_CIRCULAR_ISET)
          EXPECT_EQ(UF_MODL_create_circular_iset(0, loc, down, "3", "120", l, &f), 0);
        else
          EXPECT_EQ(UF_MODL_create_linear_iset(0, "2", "5", "2", "6", l, &f), 0);
        UF_MODL_delete_list(&l);
        break;
      }
      case NXK_FEATURE_SWEEP: {
        std::vector<tag_t> ids = {line({50, 0, 0}, {50, 0, 10})};
        guide_piece = line({50, 0, 10}, {50, 0, 25});
        ids.push_back(guide_piece);
        for (tag_t t : polygon({{50, 0, 0}, {60, 0, 0}, {60, 5, 0}})) ids.push_back(t);
        int counts[2] = {2, 3}, dirs[2] = {1, 1};
        nx_string_list g{1, &counts[0], &dirs[0], ids.data()}, s{1, &counts[1], &dirs[1], ids.data() + 2};
        const int align = 1, interp = 2, type = 1;
        const double tol[3] = {0.01, 0.02, 0.03};
        EXPECT_EQ(UF_MODL_create_sweep(&g, &s, nullptr, &orient, &unit_scale, &align, &interp, &type,
                                       UF_NULLSIGN, tol, &f), 0);
        break;
      }
      case NXK_FEATURE_SWEEP_ALONG_GUIDE: {
        nx_list_p section = list_of(polygon({{50, 0, 0}, {60, 0, 0}, {60, 5, 0}}));
        nx_list_p guides = list_of({line({50, 0, 0}, {50, 0, 25})});
        char* limits[2] = {const_cast<char*>("0"), const_cast<char*>("25")};
        nx_list_p made = nullptr;
        EXPECT_EQ(UF_MODL_create_extrusion_path1(section, guides, nullptr, limits, nullptr, 1,
                                                 UF_NULLSIGN, &made), 0);
        UF_MODL_ask_list_item(made, 0, &f);
        for (nx_list_p* l : {&section, &guides, &made}) UF_MODL_delete_list(l);
        break;
      }
      default:
        ADD_FAILURE() << kind;
    }
    EXPECT_NE(f, 0) << kind;
    return f;
  }
  // Saves the work part and opens it again: the text, and the text of saving it again.
  std::pair<std::string, std::string> round_trip() {
    EXPECT_EQ(UF_PART_save(), 0);
    const std::string first = read(path("p.prt"));
    EXPECT_EQ(UF_PART_close(part, 1, 1), 0);
    nx_load_status st;
    EXPECT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
    EXPECT_EQ(UF_PART_save_as(path("q.prt").c_str()), 0);
    return {first, read(path("q.prt"))};
  }
};

constexpr int kKinds[] = {NXK_FEATURE_TRIM_BODY,       NXK_FEATURE_PATCH_BODY,
                          NXK_FEATURE_EDGE_BLEND,      NXK_FEATURE_MIRROR_BODY,
                          NXK_FEATURE_UNIFORM_SCALE,   NXK_FEATURE_CIRCULAR_ISET,
                          NXK_FEATURE_LINEAR_ISET,     NXK_FEATURE_SWEEP,
                          NXK_FEATURE_SWEEP_ALONG_GUIDE};

// The file's lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> out;
  for (size_t at = 0; at <= line.size();) {
    const size_t end = std::min(line.find(' ', at), line.size());
    out.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

TEST_F(bodyfeat_file, every_kind_saves_and_opens_to_the_same_bytes) {
  for (int kind : kKinds) make(kind);
  // A piece of the sweep's guide gone: the sweep is saved without it.
  ASSERT_EQ(UF_OBJ_delete_object(guide_piece), 0);
  const auto [first, again] = round_trip();
  EXPECT_EQ(again, first);
  // Reopened, the real ones kept their shapes: the trimmed block and its mirror.
  int bodies = 0;
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(part, UF_solid_type, &t) && t;) {
    int type = 0, sub = 0;
    UF_OBJ_ask_type_and_subtype(t, &type, &sub);
    if (sub != UF_solid_body_subtype) continue;
    double box[6];
    ASSERT_EQ(UF_MODL_ask_bounding_box(t, box), 0);
    if (bodies++ == 0) {
      EXPECT_NEAR(box[3], 10, 1e-6);  // the first block, trimmed at x = 10
    }
  }
  EXPECT_GE(bodies, 10);
}

TEST_F(bodyfeat_file, edges_gone_take_their_blend_groups_with_them) {
  make(NXK_FEATURE_EDGE_BLEND);
  // The trim makes the body's edges again: the blend keeps its body and radius only.
  tag_t b = 0, f = 0;
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(part, UF_solid_type, &t) && t;)
    if (!b) b = t;
  ASSERT_EQ(UF_MODL_trim_body(b, dplane({10, 0, 0}, {1, 0, 0}), 0, &f), 0);
  const auto [first, again] = round_trip();
  EXPECT_EQ(again, first);
  for (const std::string& l : lines_of(first)) {
    const std::vector<std::string> w = words_of(l);
    if (w.size() > 4 && w[0] == "G" && w[2] == "FEATURE" && w[4] == std::to_string(NXK_FEATURE_EDGE_BLEND)) {
      // One object; two references (the body, the default radius); eight settings, the last
      // the edge count 0.
      ASSERT_EQ(w.size(), 18u) << l;
      EXPECT_EQ(w[5], "1") << l;
      EXPECT_EQ(w[6], "2") << l;
      EXPECT_EQ(w[9], "8") << l;
      EXPECT_EQ(w[17], "0") << l;
    }
  }
}

TEST_F(bodyfeat_file, broken_references_and_counts_are_refused) {
  for (int kind : kKinds) make(kind);
  // A pid the file does not hold: a point made and deleted.
  tag_t gone = 0;
  const double at[3] = {1, 2, 3};
  ASSERT_EQ(UF_CURVE_create_point(at, &gone), 0);
  ASSERT_EQ(UF_OBJ_delete_object(gone), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::vector<std::string> lines = lines_of(read(path("p.prt")));
  std::set<int> pids;
  for (const std::string& l : lines)
    if (l.rfind("O ", 0) == 0) pids.insert(std::stoi(words_of(l)[1]));
  int hole = 1;
  while (pids.count(hole)) ++hole;
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_text(joined(lines), &recs, &fault), 0) << fault;
  for (int kind : kKinds) {
    SCOPED_TRACE(kind);
    size_t i = 0;
    while (i < lines.size()) {
      const std::vector<std::string> w = words_of(lines[i]);
      if (w.size() > 6 && w[0] == "G" && w[2] == "FEATURE" && w[4] == std::to_string(kind)) break;
      ++i;
    }
    ASSERT_LT(i, lines.size());
    std::vector<std::string> w = words_of(lines[i]);
    // "G pid FEATURE 2 kind m nr refs... nd reals...": the last reference made dangling.
    const size_t nr = std::stoul(w[6]);
    ASSERT_GT(nr, 0u);
    std::vector<std::string> broken = lines;
    std::vector<std::string> bw = w;
    bw[6 + nr] = std::to_string(hole);
    std::string text;
    for (const std::string& x : bw) text += (text.empty() ? "" : " ") + x;
    broken[i] = text;
    EXPECT_EQ(nxk_read_part_text(joined(broken), &recs, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_TRUE(recs.empty());
    // One setting less: the settings no longer fit the kind.
    bw = w;
    const size_t nd_at = 7 + nr;
    bw[nd_at] = std::to_string(std::stoul(bw[nd_at]) - 1);
    bw.pop_back();
    text.clear();
    for (const std::string& x : bw) text += (text.empty() ? "" : " ") + x;
    broken[i] = text;
    EXPECT_EQ(nxk_read_part_text(joined(broken), &recs, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_NE(fault.find("line " + std::to_string(i + 1)), std::string::npos) << fault;
    // A kind between the known ones.
    bw = w;
    bw[4] = "37";
    text.clear();
    for (const std::string& x : bw) text += (text.empty() ? "" : " ") + x;
    broken[i] = text;
    EXPECT_EQ(nxk_read_part_text(joined(broken), &recs, &fault), NXK_ERR_BAD_PART_FILE);
  }
}

}  // namespace
