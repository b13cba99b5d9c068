// CSG histories replayed as NX features: the bodies made (volumes against closed forms),
// their names and colours, the run log's operation lines, the B-rep fallback through the
// solid writer, the solid summary entry and the completed audit line.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/features/ug_csg_features.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/csol.h"
#include "gco/records/ditto.h"
#include "gco/records/fillet.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psurface.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/prot.h"
#include "gco/records/sphere.h"
#include "gco/solid_summary.h"
#include "gco/typed_attributes.h"
#include "ug_bodies_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Gco ids of the B-rep solids the stand-in solid writer was given.
std::vector<int> brep_written;
// Records the request and makes no body: with tag 0 and status 0 the fallback can be seen in
// brep_written alone, and whatever bodies the part holds come from the features.
int brep_writer(const ug_entity_call& call, tag_t* tag) {
  brep_written.push_back(call.gco_id);
  *tag = 0;
  return 0;
}

// SetUp does not reset this, so a test that depends on the time sets it before calling write.
long fake_now = 0;
long fake_clock() { return fake_now; }

struct csg_history : ug_bodies_test {
  void SetUp() override {
    ug_bodies_test::SetUp();
    reset_solid_results();
    // The vector is global and outlives the fixture, so ids from an earlier test would otherwise
    // be counted here.
    brep_written.clear();
    ug_writers.solid = brep_writer;
    csg_audit_clock = fake_clock;
  }
  void TearDown() override {
    csg_audit_clock = nullptr;
    reset_ug_writers();
    reset_solid_results();
    ug_bodies_test::TearDown();
  }
  // Appends an entity at the next gco id; its slot id is 500 + that id.
  int add(int type, void* record) {
    // Growing comes before the reference into slots is taken, so s cannot be left pointing into an
    // array that the growth replaced.
    if (block.count >= block.capacity) grow_gco_block(&block, 16);
    const int id = block.count++;
    gco_slot& s = block.slots[id];
    // The slot id differs from the gco id on purpose: with gco id 7 it is 507, so a log line or
    // summary entry that mixed up the two would fail its test.
    s.id = 500 + id;
    s.second_id = -1;
    s.header = create_entity_header(600, type, 3, 'm', 'y', 'y', 'g');
    s.record = record;
    return id;
  }
  int psol(int kind, void* sub) {
    gco::psol* p = create_psol(2600, kind);
    p->prim = sub;
    return add(GCO_PSOL, p);
  }
  // Makes a block with one corner at (x, y, z) and edges a, b, c along the X, Y and Z axes; the
  // expression strings stay empty, so the sizes are given as numbers.
  int box_prim(double x, double y, double z, double a, double b, double c) {
    const double o[3] = {x, y, z}, ux[3] = {1, 0, 0}, uy[3] = {0, 1, 0}, uz[3] = {0, 0, 1},
                 sizes[3] = {a, b, c};
    gco::feature_info* f = create_feature_info(0);
    const char* exps[3] = {"", "", ""};
    gco::ppipd* p = create_ppipd(2600, f, o, ux, uy, uz, sizes, exps, 0.0, "0.0");
    free_feature_info(&f);
    return psol(2, p);
  }
  // The height is passed as well as both end points, so the caller keeps them in step: base z -5
  // and top z 35 go with h 40.
  int cylinder_prim(const double base[3], const double top[3], double r, double h) {
    gco::feature_info* f = create_feature_info(0);
    gco::prot* p = create_prot(2600, f, base, top, 0, "", r, "", h, "");
    free_feature_info(&f);
    return psol(3, p);
  }
  // Leaves the fillet without edges, which makes it a primitive that fails when replayed. The
  // shell test uses it too, as an operand of the wrong kind.
  int fillet_prim() {
    auto* s = new gco::pfill();
    s->feature = create_feature_info(0);
    return psol(23, s);
  }
  // Takes the operation triples and, optionally, the gco ids of equivalent B-reps. The count is
  // the list's length over 3, so {3, a, c, 11, -1, f} is two operations. Empty lists are passed as
  // null with a count of 0.
  int csol(const std::vector<int32_t>& opers, const std::vector<int32_t>& breps = {}) {
    const int n = static_cast<int>(opers.size() / 3);
    std::vector<int32_t> ids(static_cast<size_t>(n), 0);
    return add(GCO_CSOL, create_csol(2800, n, opers.empty() ? nullptr : opers.data(),
                                     ids.empty() ? nullptr : ids.data(),
                                     static_cast<int>(breps.size()), breps.empty() ? nullptr : breps.data()));
  }
  int write(int csol_id, std::vector<tag_t>* out) {
    return wr_csg_features_ug("out", &block, block.count, csol_id, out);
  }
  // Units code 4 asks for kilograms and metres, so the volume in mp[1] is in cubic metres; 1e9
  // turns it into the cubic millimetres that the block sizes imply.
  double volume(tag_t body) {
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    return mp[1] * 1e9;
  }
  // Status 3 is the NX value for a live object; a tag used up by a boolean no longer gives it.
  static bool alive(tag_t t) { return UF_OBJ_ask_status(t) == 3; }
};

TEST_F(csg_history, block_less_cylinder_is_one_body_of_the_closed_form_volume) {
  const int a = box_prim(0, 0, 0, 10, 20, 30);
  // The cylinder runs from z = -5 to 35, past both ends of the block's 0 to 30. Its end faces
  // therefore never coincide with the block's, and the length removed is the block's 30, not the
  // cylinder's 40.
  const double base[3] = {5, 10, -5}, top[3] = {5, 10, 35};
  const int c = cylinder_prim(base, top, 3, 40);
  const int s = csol({3, a, c});
  std::vector<tag_t> out;
  ASSERT_EQ(write(s, &out), 0) << log();
  ASSERT_EQ(out.size(), 1u);
  // 6000 less pi * 9 * 30, about 848.2, leaves about 5151.8.
  EXPECT_NEAR(volume(out[0]), 6000 - kPi * 9 * 30, 1e-3);
  EXPECT_TRUE(logged("INFO : Operation 1 : SUBTRACT : Operand 1 UG Tag "));
  EXPECT_TRUE(logged("INFO : SUBTRACT Operation successful - 1 bodies"));
  EXPECT_TRUE(logged("INFO : Gco id " + std::to_string(a) + " Origid " + std::to_string(500 + a) +
                     " UG tags"));
  ASSERT_EQ(csol_results.size(), 1u);
  EXPECT_EQ(csol_results[0].success, 1);
  EXPECT_EQ(csol_results[0].slot_id, 500 + s);
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(csg_history, csg_prep_grows_the_subtracted_cylinder_and_csgfix_tidies_first) {
  // With the preparation on, the tolerance 0.5 is added to the tool's radius: 3 becomes 3.5, and
  // the hole removes pi * 12.25 * 30 instead of pi * 9 * 30.
  ps_bridge_options.csg_prep = 1;
  ps_bridge_options.csg_prep_tol = 0.5;
  ps_bridge_options.csgfix_code = 2496;
  const int a = box_prim(0, 0, 0, 10, 20, 30);
  const double base[3] = {5, 10, -5}, top[3] = {5, 10, 35};
  const int c = cylinder_prim(base, top, 3, 40);
  std::vector<tag_t> out;
  ASSERT_EQ(write(csol({3, a, c}), &out), 0) << log();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(volume(out[0]), 6000 - kPi * 3.5 * 3.5 * 30, 1e-3);
  EXPECT_TRUE(logged("Second print\n"));
}

TEST_F(csg_history, union_names_and_colours_the_bodies_after_the_solid) {
  struct tcase {
    const char* tag;
    const char* first;  // "" : the default name
    const char* second;
  };
  // Outer blanks of the tag are dropped and the inner one becomes an underscore; the second body
  // gets the suffix #1. A tag of blanks alone leaves the first body its default name and the
  // second just the suffix.
  const tcase cases[] = {{"  BRACKET A ", "BRACKET_A", "BRACKET_A#1"}, {"    ", "", "#1"}};
  for (const tcase& t : cases) {
    // The blocks lie 40 apart, so the union has nothing to unite and gives two bodies, which is
    // what brings the numbered second name into play.
    const int a = box_prim(0, 0, 0, 10, 10, 10), b = box_prim(50, 0, 0, 10, 10, 10);
    const int s = csol({1, a, b});
    ASSERT_EQ(add_tag_attr(&block, s, t.tag), 0);
    // The second value, 186, is the one expected as the NX colour; the leading 5 must not end up
    // on the bodies.
    const int32_t colour[2] = {5, 186};
    ASSERT_EQ(add_int_arr_attribute_k_u(&block, s, 1002, "COLOUR", 2, colour, 'k'), 0);
    std::vector<tag_t> out;
    ASSERT_EQ(write(s, &out), 0) << log();
    ASSERT_EQ(out.size(), 2u) << t.tag;
    const std::string first = *t.first ? t.first : "ENT" + std::to_string(out[0]);
    EXPECT_EQ(name_of(out[0]), first) << t.tag;
    EXPECT_EQ(name_of(out[1]), t.second) << t.tag;
    EXPECT_EQ(colour_of(out[0]), 186);
    EXPECT_EQ(colour_of(out[1]), 186);
    EXPECT_NEAR(volume(out[0]) + volume(out[1]), 2000, 1e-6);
  }
}

TEST_F(csg_history, no_operations_fall_back_to_the_listed_breps_without_summary) {
  const int s = csol({}, {cube.solid});
  // The flag is given a known value before the write so that the check below can show it is the
  // same after the fallback has gone through the solid writer.
  block.slots[cube.solid].header->subordinate = 'g';
  std::vector<tag_t> out;
  // A history without operations reports -1 even though the B-rep was handed on, and it adds
  // nothing to csol_results.
  EXPECT_EQ(write(s, &out), -1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(brep_written, std::vector<int>{cube.solid});
  EXPECT_EQ(block.slots[cube.solid].header->subordinate, 'g');
  EXPECT_TRUE(csol_results.empty());
}

TEST_F(csg_history, failing_fillet_is_skipped_but_a_failing_shell_with_breps_falls_back) {
  // The fillet has no edges, so it fails and the subtracted body goes on unfilleted.
  const int a = box_prim(0, 0, 0, 10, 10, 10), b = box_prim(5, 5, 5, 10, 10, 10);
  const int f = fillet_prim();
  // Operation 1 subtracts b from a, operation 2 fillets its result (-1). The blocks overlap in a
  // cube of side 5, so 1000 - 125 = 875 is left.
  const int s = csol({3, a, b, 11, -1, f});
  std::vector<tag_t> out;
  ASSERT_EQ(write(s, &out), 0) << log();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(volume(out[0]), 875, 1e-6);
  EXPECT_TRUE(logged("ERROR : FILLET Operation has failed\n"));
  EXPECT_TRUE(logged("ERROR : Continuing to process CSG without feature\n"));
  // The skipped feature does not change the return value, which stays 0; it shows in the run's
  // write status instead.
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(brep_written.empty());

  // A shell that fails (its primitive is no hollow) on a solid with a B-rep equivalent.
  const int c = box_prim(0, 0, 0, 10, 10, 10);
  // Operation 1 is a NULL that passes c on, operation 2 a shell given the fillet primitive. The
  // abort message counts from 0, so its "operation 1" is the second triple.
  const int s2 = csol({0, c, 0, 14, -1, f}, {cube.solid});
  out.clear();
  EXPECT_NE(write(s2, &out), 0);
  EXPECT_TRUE(logged("ERROR : processing aborted at operation 1\n"));
  EXPECT_EQ(brep_written, std::vector<int>{cube.solid});
  ASSERT_EQ(out.size(), 1u);  // the NULL's result, as the last completed operation
  // The first write of this test already left an entry, so the failed solid's entry is the one at
  // index 1.
  ASSERT_EQ(csol_results.size(), 2u);
  EXPECT_EQ(csol_results[1].success, 0);
}

TEST_F(csg_history, filefail_keeps_the_failed_union_and_returns_zero) {
  ps_bridge_options.filefail = 1;
  // Along X the blocks cover 0 to 10, 5 to 15 and 12 to 22. The first union covers 0 to 15 and c
  // overlaps it by 3, so a second unite call really takes place.
  const int a = box_prim(0, 0, 0, 10, 10, 10), b = box_prim(5, 0, 0, 10, 10, 10),
            c = box_prim(12, 0, 0, 10, 10, 10);
  const int s = csol({1, a, b, 1, -1, c}, {cube.solid});
  // The second unite call is the one made to fail, after the first has completed.
  ASSERT_EQ(nxk_fault("UF_MODL_unite_bodies", 2, 990008, 1), 0);
  std::vector<tag_t> out;
  EXPECT_EQ(write(s, &out), 0) << log();
  EXPECT_TRUE(logged("ERROR : solids from failed operation  2 will be in output part\n"));
  EXPECT_TRUE(logged("ERROR : solid processing - UNION failure\n"));
  EXPECT_EQ(run_status.write_status, 1);
  // The solid does list a B-rep, but with filefail set the failed bodies are kept in its place.
  EXPECT_TRUE(brep_written.empty());
  // The first union's body and the third block stay in the part.
  int bodies = 0;
  // The cycle starts from a null tag and ends when a null tag comes back.
  tag_t o = 0;
  while (UF_MODL_ask_object(UF_solid_type, 0, &o) == 0 && o) ++bodies;
  EXPECT_EQ(bodies, 2);
}

TEST_F(csg_history, sphere_operand_turns_the_split_round) {
  const double centre[3] = {5, 5, 5};
  const int sp = add(GCO_SPHERE, create_sphere(3202, 3.0, centre));
  const int a = box_prim(0, 0, 0, 10, 10, 10);
  const int s = csol({4, sp, a});
  std::vector<tag_t> out;
  // The return value is left unchecked: the test is about the logged operation and the direction
  // handed to the trim.
  write(s, &out);
  EXPECT_TRUE(logged("INFO : Operation 1 : SPLIT-VE : Operand 1 UG Tag ")) << log();
  const std::vector<std::string> trims = args_of("UF_MODL_trim_body");
  ASSERT_EQ(trims.size(), 1u) << log();
  // Direction 0: the SPLIT-VE side.
  const size_t c1 = trims[0].find(','), c2 = trims[0].find(',', c1 + 1);
  EXPECT_EQ(trims[0].substr(c2 + 1, trims[0].find(',', c2 + 1) - c2 - 1), "0") << trims[0];
}

TEST_F(csg_history, split_by_a_plane_keeps_the_side_of_its_sign) {
  struct tcase {
    int code;
    double volume;
  };
  // The plane z = 4 with its normal up: SPLIT+VE keeps the side above.
  const tcase cases[] = {{4, 600}, {5, 400}};
  for (const tcase& t : cases) {
    auto* pl = create_plane(-1);
    pl->org[2] = 4;
    pl->uvec[0] = 1;
    pl->vvec[1] = 1;
    // The coefficients say z - 4 = 0, which agrees with the origin at z = 4 and with the normal
    // from u cross v, along +Z.
    pl->c = 1;
    pl->d = -4;
    const int p = add(GCO_PLANE, pl);
    const int a = box_prim(0, 0, 0, 10, 10, 10);
    std::vector<tag_t> out;
    ASSERT_EQ(write(csol({t.code, p, a}), &out), 0) << log();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(volume(out[0]), t.volume, 1e-6) << t.code;
  }
  EXPECT_TRUE(logged(" Plane\n"));
}

TEST_F(csg_history, a_psurface_operand_becomes_an_extended_sheet) {
  // A flat patch z = 4 over [0, 10]^2: the split extends it by 0.02 before the sheet is made.
  const double flat[16] = {0, 0, 4, 1, 10, 0, 4, 1, 0, 10, 4, 1, 10, 10, 4, 1};
  const int ps = add(GCO_PSURFACE, create_psurface(800, 1, 1, 2, 2, flat, 0.0));
  // The block spans -1 to 11 in X and Y, wider than even the extended patch, so the test looks at
  // the record and the calls made rather than at the bodies left.
  const int a = box_prim(-1, -1, 0, 12, 12, 10);
  std::vector<tag_t> out;
  write(csol({4, ps, a}), &out);
  EXPECT_TRUE(logged(" Psurface\n")) << log();
  const auto* rec = static_cast<const gco::psurface*>(block.slots[ps].record);
  // The extension is made in the record itself: index 0 is the first pole's x, moved from 0 to
  // -0.02, and index 4 the next pole's x, moved from 10 to 10.02.
  EXPECT_NEAR(rec->rows[0][0], -0.02, 1e-12);
  EXPECT_NEAR(rec->rows[0][4], 10.02, 1e-12);
  EXPECT_TRUE(called("UF_PS_create_obj_from_ps_tag"));
  EXPECT_TRUE(called("UF_MODL_trim_body"));
}

TEST_F(csg_history, a_sheet_operand_splits_by_its_last_face_and_is_blanked) {
  make_open(1);  // the cube [0, 10]^3 as a sheet of one face
  const int a = box_prim(-5, -5, -5, 20, 20, 20);
  std::vector<tag_t> out;
  ASSERT_EQ(write(csol({4, cube.solid, a}), &out), 0) << log();
  EXPECT_TRUE(logged(" Sheet body\n"));
  ASSERT_EQ(out.size(), 1u);
  // The face's plane lies at 0 or 10 on one axis: a slab of 5 or 15 of the 20 is left.
  const double v = volume(out[0]);
  // The block is 20 on a side, so a slab of 5 has 5 * 400 = 2000 and one of 15 has 15 * 400 =
  // 6000. Both are accepted because the last face and its normal are not fixed here.
  EXPECT_TRUE(std::fabs(v - 2000) < 1e-6 || std::fabs(v - 6000) < 1e-6) << v;
  // The part's other body is the sheet.
  tag_t sheet = 0, o = 0;
  while (UF_MODL_ask_object(UF_solid_type, 0, &o) == 0 && o)
    if (o != out[0]) sheet = o;
  ASSERT_NE(sheet, 0);
  nx_obj_disp_props p;
  ASSERT_EQ(UF_OBJ_ask_display_properties(sheet, &p), 0);
  // The sheet stays in the part after the split, hidden rather than deleted; 1 is the NX status
  // for blanked.
  EXPECT_EQ(p.blank_status, 1);
}

TEST_F(csg_history, unsupported_operand_gives_an_empty_list_and_goes_on) {
  const int a = box_prim(0, 0, 0, 10, 10, 10);
  // A face is no valid operand. It adds no bodies, so the NULL operation joins an empty list with
  // the block's body and the result is the block alone.
  const int s = csol({0, cube.faces[0], a});
  std::vector<tag_t> out;
  ASSERT_EQ(write(s, &out), 0) << log();
  EXPECT_TRUE(logged("ERROR : unsupported entity in CSG \n"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(volume(out[0]), 1000, 1e-6);
}

TEST_F(csg_history, a_ditto_operand_without_its_sub_part_fails_the_primitive) {
  struct tcase {
    int filefail;
    int status_zero;
    size_t fallback;
  };
  // Without filefail the write fails and the B-rep is written once; with filefail it returns 0 and
  // the B-rep is left out.
  const tcase cases[] = {{0, 0, 1}, {1, 1, 0}};
  for (const tcase& t : cases) {
    ps_bridge_options.filefail = t.filefail;
    brep_written.clear();
    // Cleared in each round, since the 1 left by the first round would satisfy the check in the
    // second.
    run_status.write_status = 0;
    const double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int d = add(GCO_DITTO, create_ditto(3700, 1, 1.0, m));
    const int a = box_prim(0, 0, 0, 10, 10, 10);
    // The ditto is the second operand of operation 2, so operation 1 has already completed and its
    // body is what comes back in both cases.
    const int s = csol({0, a, 0, 1, -1, d}, {cube.solid});
    std::vector<tag_t> out;
    EXPECT_EQ(write(s, &out) == 0, t.status_zero == 1) << t.filefail;
    EXPECT_TRUE(logged("ERROR : in Macroprimitive creation\n"));
    EXPECT_TRUE(logged("ERROR : gco id " + std::to_string(d) + " " + std::to_string(500 + d) +
                       " - primitive write failure\n"));
    EXPECT_EQ(run_status.write_status, 1);
    ASSERT_EQ(out.size(), 1u);  // the first operation's body
    EXPECT_NEAR(volume(out[0]), 1000, 1e-6);
    EXPECT_EQ(brep_written.size(), t.fallback) << t.filefail;
  }
}

TEST_F(csg_history, instance_makes_a_set_of_the_instanced_primitive_by_its_type) {
  struct tcase {
    int type;
    const char* routine;
    const char* args;  // the call's leading arguments
  };
  // The two types read different numbers of the same record: the circular one takes the count 4
  // and the angle 90, the linear one the counts 3 and 2 with the spacings 15 and 25.
  const tcase cases[] = {
      // Method 0, the axis point and direction, 4 instances 90 degrees apart.
      {2, "UF_MODL_create_circular_iset", "0,20,0,0,0,0,1,4,90,"},
      // Method 0, 3 along X 15 apart, 2 along Y 25 apart.
      {1, "UF_MODL_create_linear_iset", "0,3,15,2,25,"},
  };
  tag_t wcs = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
  for (const tcase& t : cases) {
    // Calls are forgotten at the start of a round, so the count of one set below belongs to this
    // case alone.
    nxk_clear_calls();
    const int a = box_prim(0, 0, 0, 10, 10, 10);
    gco::feature_info* f = create_feature_info(0);
    // The feature's location is the axis point (20, 0, 0) and its direction the axis (0, 0, 1), as
    // they appear in the circular set's arguments.
    f->location[0] = 20;
    f->direction[2] = 1;
    f->ref_direction[0] = 1;
    auto* in = create_pinst(2600, f, t.type, 4, "", 3, "", 2, "", 0, "", 90, "", 15, "", 25, "");
    free_feature_info(&f);
    const int p = psol(28, in);
    std::vector<tag_t> out;
    // Operation 1 makes the block's body; operation 2, code 107, names the same block as the thing
    // to repeat and the pattern record as operand 2.
    ASSERT_EQ(write(csol({0, a, 0, 107, a, p}), &out), 0) << log();
    ASSERT_EQ(out.size(), 1u);
    const std::vector<std::string> sets = args_of(t.routine);
    ASSERT_EQ(sets.size(), 1u) << t.routine;
    EXPECT_EQ(sets[0].rfind(t.args, 0), 0u) << sets[0];
    EXPECT_TRUE(logged("INFO : INSTANCE Operation successful - 1 bodies"));
    tag_t now = 0;
    ASSERT_EQ(UF_CSYS_ask_wcs(&now), 0);
    // The work coordinate system may be changed while the set is made, but the one found before
    // the write has to be current again afterwards.
    EXPECT_EQ(now, wcs) << t.routine;
  }
  // The call list was last cleared at the start of the linear case, so this call comes from that
  // case.
  EXPECT_TRUE(called("UF_CSYS_set_wcs"));
  EXPECT_TRUE(logged("Instance\n"));
}

TEST_F(csg_history, references_to_later_or_missing_operations_end_the_history) {
  struct tcase {
    int32_t ref;
    const char* error;
  };
  // The third operation holds the bad reference: -3 is its own result, not yet made, -9 lies
  // beyond the three operations, and 9999 is past the block's count. The logged operation 2 is
  // again counted from 0.
  const tcase cases[] = {{-3, "ERROR : in history processing for operation 2\n"},
                         {-9, "ERROR : in history processing for operation 2\n"},
                         {9999, "ERROR : CSG operand 9999 is no entity of the block\n"}};
  for (const tcase& t : cases) {
    const int a = box_prim(0, 0, 0, 10, 10, 10);
    const int s = csol({0, a, 0, 0, -1, 0, 0, t.ref, 0});
    std::vector<tag_t> out;
    EXPECT_NE(write(s, &out), 0) << t.ref;
    EXPECT_TRUE(logged(t.error)) << t.ref << log();
    // The last completed operation's body stands for the solid.
    ASSERT_EQ(out.size(), 1u) << t.ref;
    EXPECT_TRUE(alive(out[0]));
  }
}

TEST_F(csg_history, until_passes_its_bodies_and_assemble_is_refused_as_unknown) {
  const int a = box_prim(0, 0, 0, 10, 10, 10);
  std::vector<tag_t> out;
  ASSERT_EQ(write(csol({20, a, 0}), &out), 0) << log();
  EXPECT_TRUE(logged("WARNING : NULL operation i.e. it does NOTHING to the model \n"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(volume(out[0]), 1000, 1e-6);

  const int b = box_prim(0, 0, 0, 10, 10, 10);
  // Code 6 is refused with its own message first and the general failure line after it; searching
  // from the first message's position checks that order.
  EXPECT_EQ(write(csol({6, b, 0}), &out), -1);
  const std::string text = log();
  const size_t at = text.find("ERROR : solid processing - unsupported assemble operation\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(text.find("ERROR : solid processing - UNKNOWN failure\n", at), std::string::npos);
}

TEST_F(csg_history, tolerances_and_mass_property_mode_are_restored) {
  ASSERT_EQ(UF_MODL_set_angle_tolerance(0.1), 0);
  double distance = 0;
  ASSERT_EQ(UF_MODL_ask_distance_tolerance(&distance), 0);
  // The saved value is made ten times the session's, so the check at the end can tell a restored
  // distance tolerance from one left at the saved value.
  ug_write_state.saved_distance_tolerance = distance * 10;
  ps_bridge_options.mprops_code = 11295;
  // Both switches are turned on for the <FEAT> diagnostic line expected below.
  write_options.feat_diags = 1;
  progress_log.debug = 1;
  const int a = box_prim(0, 0, 0, 10, 10, 10);
  std::vector<tag_t> out;
  ASSERT_EQ(write(csol({0, a, 0}), &out), 0) << log();
  EXPECT_TRUE(logged("<FEAT> : Unigraphics Angle Tolerance = 0.1 reset to 0.5 during EXTRUDE creation\n"));
  const std::vector<std::string> angles = args_of("UF_MODL_set_angle_tolerance");
  ASSERT_GE(angles.size(), 2u);
  double angle = 0, now_distance = 0;
  ASSERT_EQ(UF_MODL_ask_angle_tolerance(&angle), 0);
  ASSERT_EQ(UF_MODL_ask_distance_tolerance(&now_distance), 0);
  // The session's own values must be back after the write: 0.1 for the angle, not the 0.5 used
  // while features are made.
  EXPECT_DOUBLE_EQ(angle, 0.1);
  EXPECT_DOUBLE_EQ(now_distance, distance);
  EXPECT_TRUE(called("UF_MODL_set_distance_tolerance"));
  EXPECT_EQ(ps_bridge_options.mprops_code, 11295);
}

// The audit file: a pending line for the solid's slot id among others, completed in place.
struct csg_audit : csg_history {
  std::string file;
  // Replaces the open audit file with a new one, so a test may call it more than once; the old
  // stream is closed first.
  void open_audit(const std::string& text) {
    if (progress_log.audit_file) std::fclose(progress_log.audit_file);
    file = path("audit.txt");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file is opened again.
    std::ofstream(file) << text;
    // Mode r+ allows reading and writing without truncating, which completing a line in place
    // depends on.
    progress_log.audit_file = std::fopen(file.c_str(), "r+");
    ASSERT_NE(progress_log.audit_file, nullptr);
  }
  void TearDown() override {
    if (progress_log.audit_file) std::fclose(progress_log.audit_file);
    progress_log.audit_file = nullptr;
    csg_history::TearDown();
  }
  std::string contents() {
    // Completed text may still sit in the C stream's buffer; without the flush the second stream
    // would read the old file.
    std::fflush(progress_log.audit_file);
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The 255 blanks after the closing # are the room in which the longer completed text is written
  // without moving later lines.
  static std::string pending(const char* part, int id) {
    char b[128];
    std::snprintf(b, sizeof b, "#BODY_RECORD %s,%d,4,1,2,3,4,5#", part, id);
    return std::string(b) + std::string(255, ' ') + "\n";
  }
};

TEST_F(csg_audit, completed_line_keeps_its_place_and_length) {
  const std::string other = "PARTX,77,1,0,0,0,0,0,0,1,NA,NA,NA" + std::string(40, ' ') + "\n";
  const std::string mine = pending("PART1", 123);
  const std::string later = pending("PART2", 124);
  open_audit(other + mine + later);
  const int a = box_prim(0, 0, 0, 10, 10, 10);
  // Five NULL operations, each after the first passing on the result before it, so the completed
  // line must count 5 done and 0 failed.
  const int s = csol({0, a, 0, 0, -1, 0, 0, -2, 0, 0, -3, 0, 0, -4, 0});
  block.slots[s].id = 123;
  fake_now = 1000;
  struct ticking {
    // The first call returns 1000 and later ones 1003, so 3 seconds pass however often the clock
    // is read after the start.
    static long now() { return fake_now++ == 1000 ? 1000 : 1003; }
  };
  csg_audit_clock = ticking::now;
  std::vector<tag_t> out;
  ASSERT_EQ(write(s, &out), 0) << log();
  // The 4 seconds of the pending line plus the 3 elapsed give 7. The marker is gone, and NA stands
  // for the three values that were not worked out.
  std::string want = "PART1,123,7,1,2,3,4,5,5,0,NA,NA,NA";
  want.append(mine.size() - 1 - want.size(), ' ');
  EXPECT_EQ(contents(), other + want + "\n" + later);
}

TEST_F(csg_audit, skipped_fillet_counts_one_failed_operation) {
  const std::string mine = pending("P", 600);
  open_audit(mine);
  const int a = box_prim(0, 0, 0, 10, 10, 10);
  const int f = fillet_prim();
  const int s = csol({0, a, 0, 11, -1, f});
  block.slots[s].id = 600;
  fake_now = 50;
  std::vector<tag_t> out;
  ASSERT_EQ(write(s, &out), 0) << log();
  // The clock stands still at 50, so the time stays 4; the NULL counts as the one operation done
  // and the fillet as the one failed.
  std::string want = "P,600,4,1,2,3,4,5,1,1,NA,NA,NA";
  want.append(mine.size() - 1 - want.size(), ' ');
  EXPECT_EQ(contents(), want + "\n");
}

TEST_F(csg_audit, update_reads_long_lines_whole_and_cuts_a_longer_text) {
  // A 1500-character line before the short pending one, which has room for less than the
  // completed text: the text is cut to the line and nothing after it changes.
  const std::string longline = std::string(1500, 'x') + ",5,#BODY_RECORD\n";
  const std::string mine = "#BODY_RECORD Q,9,1,1,1,1,1,1#   \n";
  const std::string after = "tail\n";
  open_audit(longline + mine + after);
  EXPECT_EQ(update_body_record(9, 2, 3, 0, 12.5, 1.25, 0.5), 0);
  // The pending line has 32 characters before its newline, so the text is cut after
  // "12.5000,1.25". The time is 1 + 2 = 3.
  const std::string full = "Q,9,3,1,1,1,1,1,3,0,12.5000,1.2500 ,0.5000 ";
  EXPECT_EQ(contents(), longline + full.substr(0, mine.size() - 1) + "\n" + after);
  // Read seconds beyond an int are taken as the largest int: the sum does not overflow.
  const std::string huge = "#BODY_RECORD H,11,99999999999999999999,0,0,0,0,0#" + std::string(40, ' ') + "\n";
  open_audit(huge);
  EXPECT_EQ(update_body_record(11, 5, 1, 0, -1, -1, -1), 0);
  // The time read is held at 2147483647 and 5 is added in a wider type: 2147483652. Negative
  // values are written as NA.
  std::string want = "H,11,2147483652,0,0,0,0,0,1,0,NA,NA,NA";
  want.append(huge.size() - 1 - want.size(), ' ');
  EXPECT_EQ(contents(), want + "\n");
  // No line for another id: nothing changes.
  const std::string before = contents();
  EXPECT_EQ(update_body_record(10, 2, 3, 0, -1, -1, -1), 0);
  EXPECT_EQ(contents(), before);
}

}  // namespace
