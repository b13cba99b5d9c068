// Primitive solids of a CSG history as NX features, Parasolid bodies or kestrow bodies:
// volumes and boxes of the bodies made against closed forms, the feature calls' arguments,
// labels, names, feature slots, colours and the failure lines.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dbio/src/UG/features/ug_primitive_features.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/prot.h"
#include "gco/records/string.h"
#include "gco/solid_summary.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "ug_bodies_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct prim_features : ug_bodies_test {
  // Appends an entity at the next gco id; its slot id is 500 + that id.
  int add(int type, void* record) {
    if (block.count >= block.capacity) grow_gco_block(&block, 16);
    const int id = block.count++;
    gco_slot& s = block.slots[id];
    s.id = 500 + id;
    s.second_id = -1;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
    s.record = record;
    return id;
  }
  int psol(int kind, void* sub) {
    gco::psol* p = create_psol(2600, kind);
    p->prim = sub;
    return add(GCO_PSOL, p);
  }
  int prot(int kind, const double base[3], const double top[3], double r1, double r2,
           double h = 0, const char* e1 = "", const char* e2 = "", const char* eh = "") {
    gco::feature_info* f = create_feature_info(0);
    gco::prot* p = create_prot(2600, f, base, top, r1, e1, r2, e2, h, eh);
    free_feature_info(&f);
    return psol(kind, p);
  }
  int block_prim(const double origin[3], const double x[3], const double y[3], const double z[3],
                 const double sizes[3]) {
    gco::feature_info* f = create_feature_info(0);
    const char* exps[3] = {"", "", ""};
    gco::ppipd* p = create_ppipd(2600, f, origin, x, y, z, sizes, exps, 0.0, "0.0");
    free_feature_info(&f);
    return psol(2, p);
  }
  int line(double x0, double y0, double z0, double x1, double y1, double z1) {
    const double p[6] = {x0, y0, z0, x1, y1, z1};
    return add(GCO_STRING, create_string({{302, 2, p}, {304, 0, nullptr}}));
  }
  int pipe(const std::vector<int32_t>& path, double outer, double inner) {
    gco::feature_info* f = create_feature_info(0);
    gco::ppipe* p = create_ppipe(2600, f, static_cast<int>(path.size()), path.data(), outer, "",
                                 inner, "", 0.01);
    free_feature_info(&f);
    return psol(7, p);
  }
  struct result {
    int status = 0;
    std::string label, name;
    std::vector<tag_t> bodies;
    csg_op_record op;
  };
  result write(int gco_id, int k = 1) {
    result r;
    (k == 1 ? r.op.operand1 : r.op.operand2) = gco_id;
    r.status = wr_primitive_feature_ug(&block, block.count, &r.op, k, &r.label, &r.name, &r.bodies);
    return r;
  }
  double volume(tag_t body) {
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    return mp[1] * 1e9;
  }
  std::vector<double> box(tag_t body) {
    double b[6];
    EXPECT_EQ(UF_MODL_ask_bounding_box(body, b), 0);
    return std::vector<double>(b, b + 6);
  }
  // The argument after the sign and origin of a feature call: its texts and direction.
  static std::vector<std::string> split(const std::string& args) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t c = args.find(','); ; c = args.find(',', at)) {
      out.push_back(args.substr(at, c == std::string::npos ? std::string::npos : c - at));
      if (c == std::string::npos) break;
      at = c + 1;
    }
    return out;
  }
  static std::string rhs(const std::string& e) { return e.substr(e.find('=') + 1); }
};

TEST_F(prim_features, basic_primitives_are_features_of_closed_form_volume) {
  const double o[3] = {1, 2, 3}, up[3] = {1, 2, 13}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0},
               z[3] = {0, 0, 1}, sizes[3] = {10, 20, 30};
  struct tcase {
    const char* label;
    int id;
    double volume;
  };
  const tcase cases[] = {
      {"Primitive Parallelepiped", block_prim(o, x, y, z, sizes), 6000},
      {"Primitive Cylinder", prot(3, o, up, 0, 5, 10), kPi * 25 * 10},
      {"Primitive Cone", prot(4, o, up, 3, 1, 10), kPi * 10 * (9 + 3 + 1) / 3},
      {"Primitive Sphere", prot(1, o, o, 0, 4), 4.0 / 3 * kPi * 64},
      {"Primitive Torus", prot(5, o, up, 10, 2), 2 * kPi * kPi * 10 * 4},
  };
  for (const tcase& c : cases) {
    const result r = write(c.id);
    ASSERT_EQ(r.status, 0) << c.label << log();
    EXPECT_EQ(r.label, c.label);
    ASSERT_EQ(r.bodies.size(), 1u) << c.label;
    EXPECT_NEAR(volume(r.bodies[0]), c.volume, c.volume * 1e-6) << c.label;
    // The feature is in the operand's slot and names the operand.
    ASSERT_NE(r.op.features[0], nullptr) << c.label;
    EXPECT_EQ(items(r.op.features[0]).size(), 1u);
    EXPECT_FALSE(r.name.empty()) << c.label;
    EXPECT_EQ(r.op.features[1], nullptr);
  }
  // The block starts at its corner; the torus lies about its axis through o.
  const std::vector<double> bb = box(write(block_prim(o, x, y, z, sizes)).bodies[0]);
  const double want[6] = {1, 2, 3, 11, 22, 33};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(bb[static_cast<size_t>(i)], want[i], 1e-9) << i;
  const std::vector<double> tb = box(write(prot(5, o, up, 10, 2)).bodies[0]);
  EXPECT_NEAR(tb[0], 1 - 12, 1e-6);
  EXPECT_NEAR(tb[3], 1 + 12, 1e-6);
  EXPECT_NEAR(tb[2], 3 - 2, 1e-6);
  EXPECT_NEAR(tb[5], 3 + 2, 1e-6);
}

TEST_F(prim_features, cone_and_cylinder_parameters) {
  // Radii 0 and 10: built from the top, diameters 20 and 0; the axis gives height 3.
  const double base[3] = {0, 0, 0}, top[3] = {0, 0, 3};
  nxk_clear_calls();
  const result cone = write(prot(4, base, top, 0, 10, 3));
  ASSERT_EQ(cone.status, 0) << log();
  const std::vector<std::string> a = split(args_of("UF_MODL_create_cone1").at(0));
  // sign, origin xyz, height, base and top diameter, direction xyz
  EXPECT_EQ(a[0], "0");
  EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.begin() + 4),
            (std::vector<std::string>{"0", "0", "3"}));
  EXPECT_EQ(a[4], "3");
  EXPECT_EQ(rhs(a[5]), "20");
  EXPECT_EQ(rhs(a[6]), "0");
  EXPECT_EQ(std::vector<std::string>(a.begin() + 7, a.begin() + 10),
            (std::vector<std::string>{"0", "0", "-1"}));
  EXPECT_NEAR(volume(cone.bodies[0]), kPi * 100 * 3 / 3, 1e-6);
  // Radii 2 and 5: diameter 10, then 4 subtracted over the same height.
  const double b2[3] = {50, 0, 0}, t2[3] = {50, 0, 8};
  nxk_clear_calls();
  const result cyl = write(prot(3, b2, t2, 2, 5, 8, "", "", "H=8"));
  ASSERT_EQ(cyl.status, 0) << log();
  const std::vector<std::string> calls = args_of("UF_MODL_create_cyl1");
  ASSERT_EQ(calls.size(), 2u);
  const std::vector<std::string> outer = split(calls[0]), inner = split(calls[1]);
  EXPECT_EQ(outer[0], "0");
  EXPECT_EQ(outer[4], "H=8");
  EXPECT_EQ(rhs(outer[5]), "10");
  EXPECT_EQ(inner[0], "2");
  EXPECT_EQ(inner[4], "H");  // the outer cylinder's height, by name
  EXPECT_EQ(rhs(inner[5]), "4");
  ASSERT_EQ(cyl.bodies.size(), 1u);
  EXPECT_NEAR(volume(cyl.bodies[0]), kPi * (25 - 4) * 8, 1e-6);
  // Zero height: reported, nothing made.
  const result flat = write(prot(4, base, base, 1, 2, 0));
  EXPECT_EQ(flat.status, -1);
  EXPECT_TRUE(logged("ERROR : in cone definition - zero height\n"));
  EXPECT_TRUE(logged("ERROR : Primitive solid entity write failed\n"));
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(prim_features, a_block_is_a_feature_only_when_its_edges_are_square) {
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1}, sizes[3] = {10, 20, 30};
  const double a = 89.9 * kPi / 180;
  const double skew_y[3] = {std::cos(a), std::sin(a), 0}, y[3] = {0, 1, 0};
  nxk_clear_calls();
  const result skew = write(block_prim(o, x, skew_y, z, sizes));
  ASSERT_EQ(skew.status, 0) << log();
  EXPECT_TRUE(called("UF_PS_create_partition"));
  EXPECT_FALSE(called("UF_MODL_create_block1"));
  ASSERT_EQ(skew.bodies.size(), 1u);
  EXPECT_EQ(skew.op.features[0], nullptr);  // a body, no feature
  EXPECT_NEAR(volume(skew.bodies[0]), 6000 * std::sin(a), 1e-3);
  nxk_clear_calls();
  const result square = write(block_prim(o, x, y, z, sizes));
  ASSERT_EQ(square.status, 0);
  EXPECT_TRUE(called("UF_MODL_create_block1"));
  EXPECT_FALSE(called("UF_PS_create_partition"));
  // A third edge against X x Y: the block reaches down from the corner; the WCS is restored.
  const tag_t wcs_before = [] { tag_t t = 0; UF_CSYS_ask_wcs(&t); return t; }();
  const double down[3] = {0, 0, -1};
  const result lowered = write(block_prim(o, x, y, down, sizes));
  ASSERT_EQ(lowered.status, 0);
  const std::vector<double> bb = box(lowered.bodies[0]);
  EXPECT_NEAR(bb[2], -30, 1e-9);
  EXPECT_NEAR(bb[5], 0, 1e-9);
  EXPECT_NEAR(volume(lowered.bodies[0]), 6000, 1e-6);
  tag_t wcs_after = 0;
  UF_CSYS_ask_wcs(&wcs_after);
  EXPECT_EQ(wcs_after, wcs_before);
}

TEST_F(prim_features, with_smart_sketch_primitives_are_sweeps_of_sketches_of_closed_form_volume) {
  write_options.smart = write_options.smart_sketch = 1;
  const double o[3] = {0, 0, 0}, up[3] = {0, 0, 4}, side[3] = {3, 0, 0};
  const double sizes[3] = {2, 3, 5}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  struct row {
    int gco_id;
    const char* label;
    double volume;
  };
  // The stand-in revolves closed profiles off the axis only: the sphere's circle about its
  // diameter and the cone's open half-section are refused, and the writer falls back to
  // the direct feature.
  const row rows[] = {
      {prot(1, o, o, 0, 2), "Primitive Sphere", 4.0 / 3 * kPi * 8},
      {prot(3, o, up, 0, 1, 4), "Primitive Linear Sweep", kPi * 4},
      {prot(3, o, side, 0, 1, 3), "Primitive Linear Sweep", kPi * 3},
      {prot(4, o, up, 3, 1, 4), "Primitive Cone", kPi * 4 * (9 + 3 + 1) / 3},
      {block_prim(o, x, y, z, sizes), "Primitive Linear Sweep", 30},
      {prot(5, o, up, 5, 1), "Primitive Torus", 2 * kPi * kPi * 5},
  };
  for (const row& r : rows) {
    const result got = write(r.gco_id);
    ASSERT_EQ(got.status, 0) << r.label << log();
    EXPECT_EQ(got.label, r.label) << log();
    ASSERT_EQ(got.bodies.size(), 1u) << r.label;
    EXPECT_NEAR(volume(got.bodies[0]), r.volume, 1e-6) << r.label;
  }
  EXPECT_TRUE(called("UF_SKET_create_sketch"));
  EXPECT_TRUE(called("UF_MODL_create_revolution"));
  EXPECT_FALSE(logged("Error creating sketch"));
}

TEST_F(prim_features, with_smart_sketch_a_failed_sketch_route_falls_back_to_the_feature) {
  write_options.smart = write_options.smart_sketch = 1;
  nxk_fault("UF_SKET_create_sketch", 1, 990013, 1);
  const double o[3] = {0, 0, 0}, up[3] = {0, 0, 4};
  const result sphere = write(prot(1, o, o, 0, 2));
  ASSERT_EQ(sphere.status, 0) << log();
  EXPECT_EQ(sphere.label, "Primitive Sphere");
  EXPECT_TRUE(logged("Error creating sketch from curves - using curves\n"));
  EXPECT_TRUE(called("UF_MODL_create_sphere1"));
  EXPECT_NEAR(volume(sphere.bodies[0]), 4.0 / 3 * kPi * 8, 1e-6);
  const result cyl = write(prot(3, o, up, 0, 1, 4));
  EXPECT_EQ(cyl.label, "Primitive Cylinder");
  EXPECT_NEAR(volume(cyl.bodies[0]), kPi * 4, 1e-6);
  // The torus's sketch fails too: its arc is revolved.
  const result torus = write(prot(5, o, up, 5, 1));
  ASSERT_EQ(torus.status, 0) << log();
  EXPECT_TRUE(logged("Error creating sketch - using curve\n"));
  EXPECT_NEAR(volume(torus.bodies[0]), 2 * kPi * kPi * 5, 1e-6);
}

TEST_F(prim_features, form_features_unknown_kinds_and_colours) {
  // A hole: nothing here, its operation makes the feature.
  nxk_clear_calls();
  gco::feature_info* f = create_feature_info(0);
  const result hole = write(psol(16, create_phole(0)), 2);
  free_feature_info(&f);
  EXPECT_EQ(hole.status, 0);
  EXPECT_EQ(hole.label, "Primitive Hole");
  EXPECT_TRUE(hole.bodies.empty());
  EXPECT_TRUE(nxk_calls().empty());
  EXPECT_EQ(run_status.write_status, 0);
  // The profile sweeps are still to come: reported, and the primitive fails.
  EXPECT_NE(write(psol(27, create_pswgd(0))).status, 0);
  EXPECT_TRUE(logged("ERROR : in contour curves for sweep primitive\n"));
  run_status.write_status = 0;
  // Kind 10 has no writer.
  const result unknown = write(psol(10, nullptr));
  EXPECT_EQ(unknown.status, -1);
  EXPECT_TRUE(logged("ERROR : unsupported primitive 10\n"));
  EXPECT_TRUE(logged("ERROR : Primitive solid entity write failed\n"));
  EXPECT_EQ(run_status.write_status, 1);
  // An NX colour number colours the body; the last call's status is the result.
  write_options.feat_diags = 1;
  const double o[3] = {0, 0, 0};
  const int s = prot(1, o, o, 0, 1);
  ASSERT_EQ(add_colour_attr(&block, s, 5, 42), 0);
  const result red = write(s);
  ASSERT_EQ(red.status, 0);
  EXPECT_EQ(colour_of(red.bodies[0]), 42);
  EXPECT_TRUE(logged("<FEAT> : Colouring solid tag " + std::to_string(red.bodies[0]) +
                     " colour code 42\n"));
  // Operand 2 of an operation without one: refused.
  EXPECT_EQ(write(0, 2).status, -1);
}

TEST_F(prim_features, a_pipe_along_one_line_is_a_tube_and_along_two_a_parasolid_body) {
  const int l = line(0, 0, 0, 0, 0, 50);
  nxk_clear_calls();
  const result tube = write(pipe({l}, 5, 2));
  ASSERT_EQ(tube.status, 0) << log();
  EXPECT_EQ(tube.label, "Primitive Pipe");
  ASSERT_EQ(tube.bodies.size(), 1u);
  EXPECT_NEAR(volume(tube.bodies[0]), kPi * (25 - 4) * 50, 1e-3);
  const std::vector<std::string> d = split(args_of("UF_MODL_create_tube").at(0));
  EXPECT_EQ(rhs(d[0]), "10");
  EXPECT_EQ(rhs(d[1]), "4");
  // The guide curve is blanked.
  EXPECT_EQ(args_of("UF_OBJ_set_blank_status").size(), 1u);
  // Two lines: the tube is refused, the pipe goes through Parasolid.
  const int l2 = line(0, 0, 50, 0, 40, 50);
  nxk_clear_calls();
  const result bent = write(pipe({line(0, 0, 0, 0, 0, 50), l2}, 5, 0));
  EXPECT_TRUE(logged("ERROR : Creating Tube/Cable - "));
  EXPECT_TRUE(called("UF_PS_create_partition"));
  ASSERT_EQ(bent.status, 0) << log();
  ASSERT_EQ(bent.bodies.size(), 1u);
  EXPECT_GT(volume(bent.bodies[0]), kPi * 25 * 80);
}

TEST_F(prim_features, an_offset_of_a_face_thickens_its_open_solid_or_goes_to_parasolid) {
  make_open(1);
  gco::feature_info* f = create_feature_info(0);
  // The offset names the face: the open solid that owns it is the sheet.
  const int s = psol(12, create_pofst(2600, f, cube.faces[0], 0, "", 2.5, "T=2.5"));
  free_feature_info(&f);
  nxk_clear_calls();
  const result r = write(s);
  ASSERT_EQ(r.status, 0) << log();
  EXPECT_EQ(r.label, "Primitive Offset");
  const std::vector<std::string> a = split(args_of("UF_MODL_create_thicken_sheet").at(0));
  EXPECT_EQ(a[1], "0");
  EXPECT_EQ(a[2], "T=2.5");
  // The stand-in's kernel cannot sweep the bridge's sheet: the thicken is refused and the
  // offset is built in NX's Parasolid session.
  EXPECT_TRUE(logged("ERROR : Failure to create thicken sheet feature - "));
  EXPECT_TRUE(logged("INFO : Retrying using Parasolid"));
  ASSERT_EQ(r.bodies.size(), 1u);
  EXPECT_NEAR(volume(r.bodies[0]), 100 * 2.5, 1e-6);
  // An offset of a point has no sheet: refused before NX, then Parasolid (which fails too).
  gco::feature_info* g = create_feature_info(0);
  const int p = psol(12, create_pofst(2600, g, 0, 0, "", 1, ""));
  free_feature_info(&g);
  nxk_clear_calls();
  const result none = write(p);
  EXPECT_FALSE(called("UF_MODL_create_thicken_sheet"));
  EXPECT_NE(none.status, 0);
  EXPECT_TRUE(logged("ERROR : Primitive solid entity write failed\n"));
}

TEST_F(prim_features, volume_and_pyramid_primitives_go_through_kestrow) {
  env("QVC_LOAD_LIB", CAD_BIN_DIR);
  env("QVC_TEMP_DIR", dir().c_str());
  env("QVC_PROG_FILE", path("k.log").c_str());
  reset_solid_results();
  shared_solid_file_name.clear();
  block.slots[cube.solid].header->subordinate = 'g';  // held by the history only
  gco::psol* p = create_psol(2600, 14);
  p->prim_id = cube.solid;
  const result r = write(add(GCO_PSOL, p));
  ASSERT_EQ(r.status, 0) << log();
  EXPECT_EQ(r.label, "Primitive Volume");
  ASSERT_EQ(r.bodies.size(), 1u);
  EXPECT_NEAR(volume(r.bodies[0]), 1000, 1e-6);
  EXPECT_EQ(r.op.features[0], nullptr);
  EXPECT_EQ(block.slots[cube.solid].header->subordinate, 'g');
  // A pyramid on a 10 mm square, apex 6 above its centre: its B-rep through kestrow.
  std::vector<int32_t> base;
  const double c[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (int i = 0; i < 4; ++i) base.push_back(line(c[i][0], c[i][1], 0, c[i + 1][0], c[i + 1][1], 0));
  gco::feature_info* f = create_feature_info(0);
  const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, apex[3] = {5, 5, 6};
  const int pyr = psol(9, create_prmd(2600, f, 4, base.data(), apex, frame));
  free_feature_info(&f);
  const result pyramid = write(pyr);
  ASSERT_EQ(pyramid.status, 0) << log();
  EXPECT_EQ(pyramid.label, "Primitive Pyramid");
  ASSERT_EQ(pyramid.bodies.size(), 1u);
  EXPECT_NEAR(volume(pyramid.bodies[0]), 100.0 * 6 / 3, 1e-6);
  EXPECT_TRUE(logged("INFO : Pyramid solid successfully created via Parasolid\n"));
  reset_solid_results();
}

}  // namespace
