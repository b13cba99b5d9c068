// Vases as NX revolutions: the angle normalisation, the revolution's arguments and the
// volume of the body against its closed form, and the kestrow fallback of a failed
// revolution.

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dbio/src/UG/features/ug_primitive_features.h"
#include "dbio/src/UG/features/ug_sweep_features.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/cont_def.h"
#include "gco/records/espace.h"
#include "gco/records/feature_info.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/solid_summary.h"
#include "geometry/curves/curve_range.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "ug_bodies_fixture.h"

namespace {

// Builds vases, prisms and guided sweeps as records in memory, writes them as NX features and
// checks the calls made, the log and the size of the bodies. The fixture's builders add curves
// first, wrap them in a contour definition and a primitive, and return the id of the psol that
// holds it; write() passes that id to the writer and gathers the outcome. Tests of the other
// routes make a chosen NX call fail with nxk_fault before they write. Where the route ends in
// kestrow, kestrow_env() has to run before write().
constexpr double kPi = std::numbers::pi;

// Angles go in as radians and come out as degrees, with a flag that tells whether they were
// altered. For "turns above", 5 pi and 5.5 pi are 900 and 990 degrees; two turns less gives 180
// and 270.
TEST(vase_revolve_angles, angles_normalise_to_one_turn_from_zero) {
  struct row {
    const char* name;
    double a0, a1;
    int rc;
    double s, e;
    int changed;
  };
  const row rows[] = {
      {"swapped", 3 * kPi / 2, kPi / 2, 0, 90, 270, 1},
      {"full turn", -kPi / 2, 3 * kPi / 2, 0, 0, 360, 1},
      {"as given", kPi / 4, kPi / 2, 0, 45, 90, 0},
      {"turns above", 5 * kPi, 5.5 * kPi, 0, 180, 270, 1},
      {"over a turn", 0, 3 * kPi, 0, 0, 360, 1},
      {"not a number", std::nan(""), 1, -1, -7, -7, -7},
      {"infinite", 0, INFINITY, -1, -7, -7, -7},
  };
  for (const row& r : rows) {
    // The outputs start at -7, so the rows with rc -1 also prove that a refused angle leaves all
    // three untouched.
    double s = -7, e = -7;
    int changed = -7;
    EXPECT_EQ(vase_revolve_angles(r.a0, r.a1, &s, &e, &changed), r.rc) << r.name;
    EXPECT_NEAR(s, r.s, 1e-9) << r.name;
    EXPECT_NEAR(e, r.e, 1e-9) << r.name;
    EXPECT_EQ(changed, r.changed) << r.name;
  }
  // A start a trillion radians back moves in one step (a turn at a time would hang).
  double s = 0, e = 0;
  int changed = 0;
  ASSERT_EQ(vase_revolve_angles(-1e12, -1e12 + 1, &s, &e, &changed), 0);
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 360.0);
  // One radian is 180 / pi, about 57.3 degrees. Doubles near 1e12 lie about 0.00012 apart, which
  // is 0.007 degrees and explains the wide tolerance.
  EXPECT_NEAR(e - s, 180.0 / kPi, 0.01);  // the input's own precision at 1e12
  EXPECT_EQ(changed, 1);
}

struct vase_features : ug_bodies_test {
  void TearDown() override {
    // Done ahead of the base teardown, so the shared solid file does not carry over into the next
    // test.
    clear_shared_solid_file();
    ug_bodies_test::TearDown();
  }
  // Points kestrow at its program directory and keeps its temporary files and log in the test's
  // own directory. Results and the shared file name are cleared too, so a run does not pick up an
  // earlier solid.
  void kestrow_env() {
    env("QVC_LOAD_LIB", CAD_BIN_DIR);
    env("QVC_TEMP_DIR", dir().c_str());
    env("QVC_PROG_FILE", path("k.log").c_str());
    reset_solid_results();
    shared_solid_file_name.clear();
  }
  int add(int type, void* record) {
    // Growing has to come before the reference to the slot is taken, as it may move the slots.
    if (block.count >= block.capacity) grow_gco_block(&block, 16);
    const int id = block.count++;
    gco_slot& s = block.slots[id];
    // The returned id is the slot's index, which is what other records refer to; s.id is a
    // separate number. A second_id of -1 says that no NX object exists yet.
    s.id = 700 + id;
    s.second_id = -1;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
    s.record = record;
    return id;
  }
  int line(double x0, double y0, double x1, double y1) {
    const double p[6] = {x0, y0, 0, x1, y1, 0};
    return add(GCO_STRING, create_string({{302, 2, p}, {304, 0, nullptr}}));
  }
  // The rectangle x 0..10, y 5..10 in XY, revolved about the x axis.
  int vase(double a0, double a1, const char* e0 = "", const char* e1 = "") {
    // Each line starts where the one before it ends and the last returns to (0, 5), which closes
    // the contour.
    const int ids[4] = {line(0, 5, 10, 5), line(10, 5, 10, 10), line(10, 10, 0, 10),
                        line(0, 10, 0, 5)};
    const int n = 4;
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    gco::cont_def* def = build_cont_def(1, &n, ids, 1, frame);
    gco::feature_info* f = create_feature_info(0);
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    // Each angle travels with an expression text, a0 with e0 and a1 with e1; by default the texts
    // are empty.
    gco::prswp* v = create_prswp(2600, f, def, o, x, a0, e0, a1, e1, 0, "0.0", 0, "0.0");
    free_feature_info(&f);
    free_cont_def(&def);
    gco::psol* p = create_psol(2600, 6);
    p->prim = v;
    return add(GCO_PSOL, p);
  }
  // Rectangles (x0, y0, x1, y1) in XY, one contour solid each, extruded along dir.
  int prism(const std::vector<std::array<double, 4>>& rects, const double dir[3], double l1,
            double l2, const char* e1 = "", const char* e2 = "", bool pcurves = false) {
    std::vector<int> ids;
    std::vector<int> counts;
    for (const auto& r : rects) {
      // The first corner is repeated at the end, so side i runs from c[i] to c[i + 1] and the
      // fourth side closes the loop without a special case.
      const double c[5][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}, {r[0], r[1]}};
      for (int i = 0; i < 4; ++i)
        ids.push_back(pcurves ? pline(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1])
                              : line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]));
      counts.push_back(4);
    }
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<gco::cont_def*> defs;
    std::vector<const gco::cont_sol*> sols;
    int at = 0;
    for (int n : counts) {
      // at is the offset of this rectangle's curves in ids: 0 for the first, 4 for the second.
      defs.push_back(build_cont_def(1, &n, ids.data() + at, 1, frame));
      sols.push_back(defs.back()->sols[0]);
      at += n;
    }
    gco::cont_def* def = create_cont_def(2600, static_cast<int>(sols.size()), sols.data(), frame);
    // sols points into these definitions, so they can be freed only after the combined one has
    // been created.
    for (gco::cont_def*& d : defs) free_cont_def(&d);
    gco::feature_info* f = create_feature_info(0);
    const double f1[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, f2[9] = {0, 0, 10, 1, 0, 0, 0, 1, 0};
    gco::plswp* p = create_plswp(2600, f, def, dir, 1, l1, e1, l2, e2, f1, f2, 0, "0.0", 0,
                                 "0.0", 0, "0.0", 0);
    free_feature_info(&f);
    free_cont_def(&def);
    gco::psol* ps = create_psol(2600, 8);
    ps->prim = p;
    return add(GCO_PSOL, ps);
  }
  // A straight degree-1 pcurve.
  int pline(double x0, double y0, double x1, double y1) {
    const double pts[8] = {x0, y0, 0, 1, x1, y1, 0, 1};
    return add(GCO_PCURVE, create_pcurve(700, 1, 2, pts));
  }
  // The rectangle 0..10 x 0..5 in the plane z = lift, swept along the line from the origin
  // to (0, 0, 20); with axes, a reference axis system (identity) for the sweep.
  int sweep_prim(double lift, bool axes) {
    const double c[5][2] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}};
    int ids[4];
    for (int i = 0; i < 4; ++i) {
      // The guide starts at z = 0, so lift is the gap between the profile and the guide's end.
      const double p[6] = {c[i][0], c[i][1], lift, c[i + 1][0], c[i + 1][1], lift};
      ids[i] = add(GCO_STRING, create_string({{302, 2, p}, {304, 0, nullptr}}));
    }
    const double g[6] = {0, 0, 0, 0, 0, 20};
    const int32_t guide = add(GCO_STRING, create_string({{302, 2, g}, {304, 0, nullptr}}));
    // The reference takes an id of its own, so the psol's id is one higher with axes than without.
    const int axis = axes ? add(GCO_ESPACE, create_espace(-1)) : -1;
    const int n = 4;
    const double frame[9] = {0, 0, lift, 1, 0, 0, 0, 1, 0};
    gco::cont_def* def = build_cont_def(1, &n, ids, 1, frame);
    gco::feature_info* f = create_feature_info(0);
    gco::pswgd* sw = create_pswgd(2600, f, def, 0, "0.0", 20, "0.0", 0, "0.0", 1, &guide, -1, axis);
    free_feature_info(&f);
    free_cont_def(&def);
    return psol_of(27, sw);
  }
  int psol_of(int kind, void* sub) {
    gco::psol* p = create_psol(2600, kind);
    p->prim = sub;
    return add(GCO_PSOL, p);
  }
  struct result {
    int status = 0;
    std::string label, name;
    std::vector<tag_t> bodies;
    csg_op_record op;
  };
  // Returns the status without asserting it, so that tests of refused input can use it as well.
  result write(int gco_id) {
    result r;
    r.op.operand1 = gco_id;
    r.status = wr_primitive_feature_ug(&block, block.count, &r.op, 1, &r.label, &r.name, &r.bodies);
    return r;
  }
  double volume(tag_t body) {
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    // Unit code 4 asks for kilograms and metres, so mp[1] is in cubic metres; a body of 5e-7 comes
    // back as 500 cubic millimetres.
    return mp[1] * 1e9;
  }
};

TEST_F(vase_features, vases_revolve_between_their_normalised_angles) {
  struct row {
    const char* name;
    double a0, a1;
    const char* limits;  // in the revolution's arguments
    double turns;
  };
  const row rows[] = {
      {"swapped, plain numbers", 3 * kPi / 2, kPi / 2, "90,270", 0.5},
      {"full turn", -kPi / 2, 3 * kPi / 2, "0,360", 1.0},
  };
  for (const row& r : rows) {
    // Both rows have their angles altered, so the expressions A0 and A1 no longer describe them
    // and must not reach the call.
    const result got = write(vase(r.a0, r.a1, "A0=1", "A1=2"));
    ASSERT_EQ(got.status, 0) << r.name << log();
    ASSERT_EQ(got.bodies.size(), 1u) << r.name;
    // A ring with radii 5 and 10 and length 10: pi * (100 - 25) * 10, about 2356.2 for a full turn
    // and half of that for 90 to 270.
    EXPECT_NEAR(volume(got.bodies[0]), r.turns * kPi * (100 - 25) * 10, 1e-6) << r.name;
    const std::vector<std::string> calls = args_of("UF_MODL_create_revolution");
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls.back().find(r.limits), std::string::npos) << calls.back();
    EXPECT_EQ(calls.back().find("A0"), std::string::npos) << "changed angles give numbers";
  }
  EXPECT_EQ(run_status.write_status, 0) << log();
}

TEST_F(vase_features, a_failed_revolution_falls_back_to_kestrow) {
  kestrow_env();
  // Without a revolution from NX the writer has to turn to kestrow, whose body is then measured
  // against the same closed form.
  nxk_fault("UF_MODL_create_revolution", 1, 990008, 1);
  const int v = vase(0, kPi);
  const result got = write(v);
  EXPECT_TRUE(logged("ERROR : Creating Revolved Solid")) << log();
  EXPECT_TRUE(logged("INFO : Rotational sweep solid successfully created via Parasolid\n"))
      << log();
  EXPECT_EQ(got.status, 0) << log();
  ASSERT_EQ(got.bodies.size(), 1u);
  EXPECT_NEAR(volume(got.bodies[0]), 0.5 * kPi * (100 - 25) * 10, 1e-3);
  EXPECT_EQ(block.slots[v].header->subordinate, 'g') << "usage restored";
}

TEST_F(vase_features, a_sheet_result_drops_the_sketch_and_retries_from_the_curves) {
  // The first body reads as no solid: the feature counts as a sheet.
  nxk_fault("UF_MODL_ask_body_type", 1, 990008, 0);
  const result got = write(vase(0, kPi));
  EXPECT_TRUE(logged("ERROR : Sheet body created as Revolved Feature\n")) << log();
  EXPECT_TRUE(logged("INFO : Removing sketch and retrying\n")) << log();
  // One call from the sketch and one from the curves; the retry stays within NX, so this test
  // needs no kestrow_env().
  EXPECT_EQ(args_of("UF_MODL_create_revolution").size(), 2u);
  ASSERT_EQ(got.status, 0) << log();
  ASSERT_EQ(got.bodies.size(), 1u);
  EXPECT_NEAR(volume(got.bodies[0]), 0.5 * kPi * (100 - 25) * 10, 1e-6);
  // The feature came out in the end, but the run still records that an error was met on the way.
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(vase_features, a_sweep_without_reference_runs_along_its_guide_at_once) {
  const result got = write(sweep_prim(0, false));
  ASSERT_EQ(got.status, 0) << log();
  EXPECT_FALSE(called("UF_MODL_create_sweep"));
  EXPECT_TRUE(called("UF_MODL_create_extrusion_path1"));
  ASSERT_EQ(got.bodies.size(), 1u);
  // The 10 x 5 rectangle along the guide's length of 20 gives 1000.
  EXPECT_NEAR(volume(got.bodies[0]), 1000, 1e-6);
}

TEST_F(vase_features, a_sweep_profile_off_the_guide_end_moves_onto_it) {
  struct row {
    double lift, z_after;
    bool writes;  // the stand-in sweeps only a profile that starts on the guide
  };
  // A gap of 1.0 is closed by moving the profile; one of 0.0005 is left as it is, and the sweep
  // then fails because the profile still starts off the guide.
  const row rows[] = {{1.0, 0.0, true}, {0.0005, 0.0005, false}};
  for (const row& r : rows) {
    const int prim = sweep_prim(r.lift, true);
    // Four lines, the guide and the axis system come before the psol, so the first line is six ids
    // back.
    const int first = prim - 6;  // the profile's first line
    const result got = write(prim);
    double e[6];
    ASSERT_EQ(curve_end_points_by_id(&block, first, e), 0);
    EXPECT_NEAR(e[2], r.z_after, 1e-12) << r.lift;
    EXPECT_NEAR(e[0], 0.0, 1e-12) << r.lift;
    EXPECT_EQ(got.status == 0, r.writes) << log();
  }
  EXPECT_TRUE(called("UF_MODL_create_sweep"));
}

TEST_F(vase_features, a_non_finite_vase_angle_makes_no_revolution) {
  // Needed although no NX call is made to fail: the refused angle alone sends the vase to kestrow.
  kestrow_env();
  const result got = write(vase(0, std::nan("")));
  EXPECT_FALSE(called("UF_MODL_create_revolution")) << log();
  // kestrow is given the vase instead and refuses it too: a failure, reported.
  EXPECT_TRUE(logged("Setting KESTROW executable location")) << log();
  EXPECT_EQ(got.status, -1) << log();
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(vase_features, profiles_without_curves_are_refused) {
  // The locals prism and vase hide the builders of the same names for the rest of this test.
  const result prism = write(psol_of(8, create_plswp(0)));
  EXPECT_NE(prism.status, 0);
  EXPECT_TRUE(logged("ERROR : in contour curves for prism primitive\n")) << log();
  const result vase = write(psol_of(6, create_prswp(0)));
  EXPECT_NE(vase.status, 0);
  EXPECT_TRUE(logged("ERROR : in contour curves for vase primitive\n")) << log();
}

TEST_F(vase_features, prisms_extrude_each_contour_solid_and_later_ones_share_expressions) {
  const double up[3] = {0, 0, 1};
  const result got = write(prism({{0, 0, 10, 5}, {20, 0, 30, 5}}, up, 0, 10, "P_S=0", "P_E=10"));
  ASSERT_EQ(got.status, 0) << log();
  ASSERT_EQ(got.bodies.size(), 2u) << log();
  // Each rectangle is 10 x 5 and is extruded by 10, hence 500 for either body.
  for (tag_t b : got.bodies) EXPECT_NEAR(volume(b), 500, 1e-6);
  const std::vector<std::string> calls = args_of("UF_MODL_create_extrusion");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find("P_E=10"), std::string::npos) << calls[0];
  // The first extrusion defines P_E with its value; the second passes just the name and so shares
  // that expression.
  EXPECT_EQ(calls[1].find("P_E=10"), std::string::npos) << calls[1];
  EXPECT_NE(calls[1].find("P_E"), std::string::npos) << calls[1];
}

TEST_F(vase_features, a_prism_swept_against_its_normal_runs_along_it_with_plain_extents) {
  // The contour's frame has its normal along +Z, so this direction runs against it and the body
  // must lie between z = -10 and 0.
  const double down[3] = {0, 0, -1};
  const result got = write(prism({{0, 0, 10, 5}}, down, 0, 10, "Q_S=0", "Q_E=10"));
  ASSERT_EQ(got.status, 0) << log();
  ASSERT_EQ(got.bodies.size(), 1u);
  double box[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(got.bodies[0], box), 0);
  EXPECT_NEAR(box[2], -10, 1e-9);
  EXPECT_NEAR(box[5], 0, 1e-9);
  const std::vector<std::string> calls = args_of("UF_MODL_create_extrusion");
  ASSERT_EQ(calls.size(), 1u);
  // The extents are passed as plain numbers here, so neither Q_S nor Q_E may appear in the
  // arguments.
  EXPECT_EQ(calls[0].find("Q_"), std::string::npos) << calls[0];
}

TEST_F(vase_features, a_failing_all_pcurve_prism_goes_through_kestrow_with_its_pcurves) {
  kestrow_env();
  nxk_fault("UF_MODL_create_extrusion", 1, 990008, 1);
  const double up[3] = {0, 0, 1};
  const int p = prism({{0, 0, 10, 5}}, up, 0, 10, "", "", true);
  const result got = write(p);
  EXPECT_TRUE(logged("INFO : Linear sweep solid successfully created via Parasolid\n")) << log();
  ASSERT_EQ(got.status, 0) << log();
  ASSERT_EQ(got.bodies.size(), 1u);
  EXPECT_NEAR(volume(got.bodies[0]), 500, 1e-3);
  // The four curves sit directly before the psol. They must still be pcurves after the fallback,
  // not left as another type.
  for (int id = p - 4; id < p; ++id) EXPECT_EQ(block.slots[id].header->type, GCO_PCURVE) << id;
}

}  // namespace
