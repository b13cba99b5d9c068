// Open solids through the bridge in NX's Parasolid session: names, report lines and the
// multi-body attribute of three sheets, the sewn solid's volume, merge, check and heal
// switches, colours whole and per face, bridge and NX failures, and the list capacity.

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/solids/ug_open_solid.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/geometry_services.h"
#include "gco/solid_summary.h"
#include "geometry/drafting/drawing_adjust.h"
#include "platform/parasolid/ki.h"
#include "ug_bodies_fixture.h"

namespace {

struct open_solid : ug_bodies_test {
  // Sewing is skipped for grouped faces: each face stays a sheet of its own.
  void group_faces() { add_int(cube.solid, 21117, "GROUPED", {1}); }
  // Reads the attribute that lists the NX tags of a solid written as several bodies. The list is
  // empty when there is no such attribute, which the single-body tests rely on.
  std::vector<int> multi_bodies() {
    std::vector<int> v;
    get_int_attr_values(&block, cube.solid, 20190226, v);
    return v;
  }
  // Counts the recorded Parasolid calls of one routine, back to the last psk_clear_calls.
  int psk_count(const std::string& routine) {
    int n = 0;
    for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
    return n;
  }
  // Body objects of the saved part ("O <pid> 70 0 ..."), and their names.
  int saved_bodies(std::vector<std::string>* names = nullptr) {
    // Saving first makes the count speak for the file and not for the session.
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(read_prt(path("t.prt"), &records), 0);
    int n = 0;
    for (const nxk_prt_record& r : records) {
      // The field count is tested before fields 1 and 2 are read, so short records are skipped.
      if (r.kind != "O" || r.fields.size() < 3 || r.fields[1] != "70" || r.fields[2] != "0") continue;
      ++n;
      for (const std::string& f : r.fields)
        if (names && f.find("BRACKET") != std::string::npos) names->push_back(f);
    }
    return n;
  }
};

TEST_F(open_solid, bracket_of_three_sheets_names_reports_and_lists_every_body) {
  make_open(3);
  group_faces();
  ASSERT_EQ(set_tag_attr(&block, cube.solid, "BRACKET"), 0);
  // A value other than 0 is put in so that the reset by the write can be seen.
  ps_bridge_options.create_wire_code = 1505;
  tag_t tag = 0;
  ASSERT_EQ(wr_open_solid_ug(&block, block.count, cube.solid, &tag), 0) << log();
  EXPECT_EQ(ps_bridge_options.create_wire_code, 0);
  const std::vector<int> bodies = multi_bodies();
  ASSERT_EQ(bodies.size(), 3u) << log();
  // With several bodies the first one stands for the solid, both in the returned tag and in the
  // slot.
  EXPECT_EQ(tag, bodies[0]);
  EXPECT_EQ(block.slots[cube.solid].second_id, bodies[0]);
  // The first body takes the plain name and later ones get # and their position, counted from 1.
  const char* names[] = {"BRACKET", "BRACKET#1", "BRACKET#2"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(name_of(bodies[static_cast<size_t>(i)]), names[i]);
    char line[160];
    // The expected line is built from the tag and colour NX reports, so only the wording, order
    // and names are fixed here.
    std::snprintf(line, sizeof line, "INFO : Body %d : Tag %d : Type SHEET BODY : Ident %s : Colour %d \n",
                  i + 1, bodies[static_cast<size_t>(i)], names[i], colour_of(bodies[static_cast<size_t>(i)]));
    EXPECT_TRUE(logged(line)) << line << log();
  }
  // Each sheet is one face on one of the cube's planes x, y or z = 0 or 10.
  std::set<std::string> planes;
  for (int b : bodies) {
    const std::vector<tag_t> f = faces_of(b);
    ASSERT_EQ(f.size(), 1u);
    const std::vector<double> p = face_middle(f[0]);
    // Counts the coordinates of the face's middle that lie on 0 or 10; the others must be 5. A
    // middle at (0, 5, 5) gives on = 1 and the label x0.
    int on = 0;
    for (int k = 0; k < 3; ++k)
      if (std::fabs(p[static_cast<size_t>(k)]) < 1e-9 || std::fabs(p[static_cast<size_t>(k)] - 10) < 1e-9) {
        ++on;
        planes.insert(std::string(1, static_cast<char>('x' + k)) + (p[static_cast<size_t>(k)] > 5 ? "10" : "0"));
      } else {
        EXPECT_NEAR(p[static_cast<size_t>(k)], 5.0, 1e-9);
      }
    EXPECT_EQ(on, 1);
  }
  // Three different labels show that no face was written twice.
  EXPECT_EQ(planes.size(), 3u);
  // A fresh partition, made current before the bodies are adopted; one call per body.
  const int partition = call_index("UF_PS_create_partition");
  // Asserted first, because a missing call would otherwise pass the less-than checks on order.
  ASSERT_GE(partition, 0);
  EXPECT_LT(call_index("UF_PS_set_current_partition"), call_index("UF_PS_create_obj_from_ps_tag"));
  EXPECT_LT(partition, call_index("UF_PS_set_current_partition"));
  int adopted = 0;
  for (const std::string& r : routines()) adopted += r == "UF_PS_create_obj_from_ps_tag";
  EXPECT_EQ(adopted, 3);
  // MERGEN found nothing to merge (48): silent.
  EXPECT_EQ(psk_count("MERGEN"), 3);
  EXPECT_FALSE(logged("MERGEN"));
  std::vector<std::string> saved_names;
  EXPECT_EQ(saved_bodies(&saved_names), 3);
  EXPECT_EQ(saved_names, std::vector<std::string>({"name=BRACKET", "name=BRACKET#1", "name=BRACKET#2"}));
}

// Two sheets are already several bodies: the attribute lists both, the first is the tag;
// one sheet gives no attribute and is the tag itself.
TEST_F(open_solid, two_sheets_carry_the_multi_body_attribute_one_does_not) {
  for (const int faces : {2, 1}) {
    SCOPED_TRACE(faces);
    // Frees the block and builds a new cube, so that attributes and the second_id of the previous
    // round are not found again.
    free_gco_block(&block);
    cube = solidfix::add_cube(&block, 10.0);
    make_open(faces);
    // Has to follow the rebuild, since the grouping attribute sits on the new cube's solid.
    group_faces();
    tag_t tag = 0;
    ASSERT_EQ(wr_open_solid_ug(&block, block.count, cube.solid, &tag), 0) << log();
    const std::vector<int> bodies = multi_bodies();
    if (faces == 2) {
      ASSERT_EQ(bodies.size(), 2u) << log();
      EXPECT_NE(bodies[0], bodies[1]);
      EXPECT_EQ(tag, bodies[0]);
    } else {
      EXPECT_TRUE(bodies.empty());
      // With one sheet there is no list to compare with, so the tag only has to be a real one.
      EXPECT_GT(tag, 0);
    }
    EXPECT_EQ(block.slots[cube.solid].second_id, static_cast<int>(tag));
  }
}

TEST_F(open_solid, the_dispatch_writes_it_on_its_layer) {
  make_open(6);
  block.slots[cube.solid].header->layer = 7;
  // The counters are global and add up over writes, so they are cleared to make the numbers below
  // belong to this one solid.
  open_solid_counts = open_solid_count_rec{};
  ASSERT_EQ(process_entity("t", &block, block.count, cube.solid, 1.0, nullptr), 0) << log();
  // The dispatch hands no tag back, so it is taken from the slot that the writer filled.
  const tag_t tag = block.slots[cube.solid].second_id;
  ASSERT_GT(tag, 0);
  nx_obj_disp_props p;
  ASSERT_EQ(UF_OBJ_ask_display_properties(tag, &p), 0);
  EXPECT_EQ(p.layer, 7);
  EXPECT_EQ(open_solid_counts.solids, 1);
  EXPECT_EQ(open_solid_counts.successful_faces, 6);
}

TEST_F(open_solid, open_box_without_tag_is_one_named_solid_of_the_cube_volume) {
  struct row {
    const char* name;
    int mergen, nocheck, fix;
  };
  const row rows[] = {{"defaults", 1, 1, 0}, {"nomergen", 0, 1, 0}, {"check", 1, 0, 0},
                      {"ps_fix_osol", 1, 1, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    free_gco_block(&block);
    cube = solidfix::add_cube(&block, 10.0);
    make_open(6);
    // Back to the defaults in each round before the row's three switches are set, so nothing else
    // carries over.
    ps_bridge_options = ps_bridge_options_rec{};
    ps_bridge_options.mergen = r.mergen;
    ps_bridge_options.nocheck = r.nocheck;
    ps_bridge_options.ps_fix_osol = r.fix;
    // Both call records are cleared, since the checks at the end of the round ask whether a
    // routine was called at all.
    psk_clear_calls();
    nxk_clear_calls();
    tag_t tag = 0;
    ASSERT_EQ(wr_open_solid_ug(&block, block.count, cube.solid, &tag), 0) << log();
    ASSERT_NE(tag, 0);
    EXPECT_EQ(block.slots[cube.solid].second_id, tag);
    EXPECT_TRUE(multi_bodies().empty());
    // No tag attribute was set, so the name is ENT followed by the NX tag.
    EXPECT_EQ(name_of(tag), "ENT" + std::to_string(tag));
    int type = 0;
    ASSERT_EQ(UF_MODL_ask_body_type(tag, &type), 0);
    EXPECT_EQ(type, 5601);
    double mp[47], st[13], acc[11] = {0.99};
    ASSERT_EQ(UF_MODL_ask_mass_props_3d(&tag, 1, 1, 4, 0, 1, acc, mp, st), 0);
    // The results are in metres: 0.01 cubed is 1e-6, the six faces make 6 * 1e-4 = 6e-4, and the
    // centre is at 0.005 on each axis.
    EXPECT_NEAR(mp[1], 1e-6, 1e-12);  // 10 mm cube in m^3
    EXPECT_NEAR(mp[0], 6e-4, 1e-10);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(mp[3 + k], 0.005, 1e-9);
    EXPECT_EQ(psk_count("MERGEN") > 0, r.mergen == 1);
    // The consistency check and the healing go together: both run with nocheck at 1 and neither
    // runs in the row that sets it to 0.
    EXPECT_EQ(called("UF_MODL_ask_body_consistency"), r.nocheck == 1);
    EXPECT_EQ(called("UF_BREP_heal_body"), r.nocheck == 1);
  }
}

TEST_F(open_solid, merge_results_and_heal_states_are_reported) {
  make_open(6);
  // Makes the first MERGEN call return 9007. The body is still made, so this is reported without
  // failing the write.
  ASSERT_EQ(psk_fault("MERGEN", 1, 9007, 0, 0), 0);
  // Answers the check made before healing with one problem; the check after it finds none, so the
  // AFTER line must be absent.
  ASSERT_EQ(nxk_answer("UF_MODL_ask_body_consistency", {13801}), 0);
  // The answer holds pairs of a state code and a fixed flag: 214 with 1 is reported as fixed, 215
  // with 0 as not fixed.
  ASSERT_EQ(nxk_answer("UF_BREP_heal_body", {214, 1, 215, 0}), 0);
  tag_t tag = 0;
  ASSERT_EQ(wr_open_solid_ug(&block, block.count, cube.solid, &tag), 0) << log();
  int ps = 0;
  // MERGEN messages name the Parasolid body, so its tag is asked from the NX object.
  ASSERT_EQ(UF_PS_ask_ps_tag_of_object(tag, &ps), 0);
  EXPECT_TRUE(logged("ERROR : 9007 in MERGEN call for BODY tag " + std::to_string(ps) + "\n")) << log();
  EXPECT_TRUE(logged("INFO : consistency issues BEFORE healing\n"));
  EXPECT_TRUE(logged("INFO : UF_BREP_heal_body returns 2 problem states\n"));
  EXPECT_TRUE(logged("INFO: state 0 code 214 (Body inside out) is fixed\n"));
  EXPECT_TRUE(logged("INFO: state 1 code 215 (Self intersecting) is NOT fixed\n"));
  EXPECT_FALSE(logged("INFO : consistency issues AFTER healing\n"));  // the body checks clean
  EXPECT_TRUE(logged("ERROR :   Tag " + std::to_string(tag) + ", type 70, stype 0 - ")) << log();
  EXPECT_EQ(run_status.write_status, 0);
  // A merge that found something to merge.
  free_gco_block(&block);
  cube = solidfix::add_cube(&block, 10.0);
  make_open(6);
  // Forces a return of 0, which means something was merged; this cube on its own gives 48, which
  // is not reported.
  ASSERT_EQ(psk_fault("MERGEN", 1, 0, 0, 0), 0);
  ASSERT_EQ(wr_open_solid_ug(&block, block.count, cube.solid, &tag), 0) << log();
  ASSERT_EQ(UF_PS_ask_ps_tag_of_object(tag, &ps), 0);
  EXPECT_TRUE(logged("INFO : Entities merged via MERGEN on tag " + std::to_string(ps) + "\n")) << log();
}

TEST_F(open_solid, colours_whole_or_by_face) {
  env("QVL_DEBUG", "1");
  struct row {
    const char* name;
    // Scheme 5 carries an NX colour number, scheme 100 a packed RGB value.
    int scheme;
    bool distinct;
  };
  const row rows[] = {{"shared NX colour", 5, false}, {"distinct NX colours", 5, true},
                      {"distinct RGB colours", 100, true}};
  const int rgb[6] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    free_gco_block(&block);
    cube = solidfix::add_cube(&block, 10.0);
    make_open(6);
    for (int i = 0; i < 6; ++i) {
      // Either one RGB value per face, the numbers 20 to 25, or 42 on all six faces.
      const int value = r.scheme == 100 ? rgb[i] : (r.distinct ? 20 + i : 42);
      ASSERT_EQ(add_colour_attr(&block, cube.faces[static_cast<size_t>(i)], r.scheme, value), 0);
    }
    tag_t tag = 0;
    ASSERT_EQ(wr_open_solid_ug(&block, block.count, cube.solid, &tag), 0) << log();
    std::multiset<int> got, want;
    // Multisets compare the colours without regard to the order of the NX faces, and still count
    // equal colours.
    for (tag_t f : faces_of(tag)) got.insert(colour_of(f));
    if (!r.distinct) {
      EXPECT_EQ(colour_of(tag), 42);
    } else if (r.scheme == 5) {
      // Differing NX colour numbers are not passed on to the faces, so the expected set is the
      // body's colour six times.
      for (int i = 0; i < 6; ++i) want.insert(colour_of(tag));
      EXPECT_EQ(got, want);  // faces keep the body's default
      EXPECT_TRUE(logged("INFO : no colour attributes found on 6 faces\n")) << log();
    } else {
      for (int i = 0; i < 6; ++i) {
        // Splits the packed value into parts from 0 to 1: 0xffff00 becomes (1, 1, 0).
        const double c[3] = {((rgb[i] >> 16) & 255) / 255.0, ((rgb[i] >> 8) & 255) / 255.0,
                             (rgb[i] & 255) / 255.0};
        int nx = 0;
        // The expected colour comes from the same part's colour table, so the test fixes no table
        // numbers.
        ASSERT_EQ(UF_DISP_ask_closest_color(0, c, 1, &nx), 0);
        want.insert(nx);
      }
      EXPECT_EQ(got, want);
      // Shows that the six values stay apart in the table; if two fell together, a mix-up of those
      // faces would go unseen.
      EXPECT_EQ(want.size(), 6u);
    }
  }
}

TEST_F(open_solid, a_bridge_failure_makes_nothing_in_nx) {
  make_open(6);
  ASSERT_EQ(psk_fault_spec("CRTSFA:1:9007:16401:1"), 0);
  // Starts at 7 so that the 0 below proves the writer cleared it on failure.
  tag_t tag = 7;
  EXPECT_EQ(wr_open_solid_ug(&block, block.count, cube.solid, &tag), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("ERROR : processing opensolid " + std::to_string(cube.solid) + " in Parasolid\n"));
  EXPECT_EQ(run_status.write_status, 1);
  // The failure is in Parasolid, before any body is handed to NX.
  EXPECT_FALSE(called("UF_PS_create_obj_from_ps_tag"));
  EXPECT_EQ(block.slots[cube.solid].second_id, -1);
  // The faults are lifted first, so the save and the count run undisturbed.
  psk_clear_faults();
  EXPECT_EQ(saved_bodies(), 0);
}

// A body that gives no NX object keeps its place in the multi-body attribute as 0; the
// result follows the last body's NX status.
TEST_F(open_solid, a_body_without_nx_object_is_0_in_the_multi_body_attribute) {
  struct row {
    int failing, result;
  };
  // Failing at body 2 still ends with 0 because body 3 succeeds; failing at body 3, the last,
  // gives -1.
  const row rows[] = {{2, 0}, {3, -1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.failing);
    free_gco_block(&block);
    cube = solidfix::add_cube(&block, 10.0);
    make_open(3);
    group_faces();
    // The first round leaves write_status at 1, which would let the second round pass without an
    // error of its own.
    run_status = run_status_rec{};
    // Makes the adoption call with the number r.failing fail; there is one such call per body, in
    // body order.
    ASSERT_EQ(nxk_fault("UF_PS_create_obj_from_ps_tag", r.failing, NXK_ERR_INVALID_ARG, 0), 0);
    tag_t tag = 0;
    EXPECT_EQ(wr_open_solid_ug(&block, block.count, cube.solid, &tag), r.result) << log();
    const std::vector<int> bodies = multi_bodies();
    ASSERT_EQ(bodies.size(), 3u);
    // Exactly the failing place is 0, so the list keeps its length and later bodies keep their
    // positions.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bodies[static_cast<size_t>(i)] == 0, i + 1 == r.failing);
    EXPECT_EQ(tag, bodies[0]);
    // The slot gets the first body only when the result is 0, although the returned tag is set in
    // both rounds.
    EXPECT_EQ(block.slots[cube.solid].second_id, r.result == 0 ? bodies[0] : -1);
    EXPECT_EQ(run_status.write_status, 1);
    EXPECT_TRUE(logged("ERROR : creating UG object from PS tag "));
    // The line with the code appears only when the whole write fails.
    EXPECT_EQ(logged("ERROR : code 990008, "), r.result == -1);
    nxk_clear_faults();
  }
}

TEST_F(open_solid, surface_check_of_the_sewn_solid_ties_every_face) {
  make_open(6);
  brep_options.surf_check = 1;
  // A check point in the middle of each face of the 10 mm cube.
  const double mids[6][3] = {{5, 5, 0}, {5, 5, 10}, {5, 0, 5}, {5, 10, 5}, {0, 5, 5}, {10, 5, 5}};
  // Each face is tried against all six points and takes only the one that projects onto itself.
  // For the face z = 0 the foot of (5, 5, 10) is 10 mm away, so only (5, 5, 0) is added.
  for (int f : cube.faces)
    for (const auto& m : mids) {
      // Only the point that lies on this face's plane.
      const auto* face = static_cast<const gco::face*>(block.slots[f].record);
      double foot[3], uv[2] = {0, 0};
      if (eval_surface_point_normal(m, &block, face->surfid, 1e-6, 0, foot, uv) == 0 &&
          std::fabs(foot[0] - m[0]) + std::fabs(foot[1] - m[1]) + std::fabs(foot[2] - m[2]) < 1e-9)
        add_facet_point(f, m[0], m[1], m[2]);
    }
  tag_t tag = 0;
  ASSERT_EQ(wr_open_solid_ug(&block, block.count, cube.solid, &tag), 0) << log();
  // Each GCO face holds the NX face that lies on its plane.
  for (int f : cube.faces) {
    // After the surface check the slot of each GCO face holds an NX face tag, not only the slot of
    // the solid.
    const tag_t nx = block.slots[f].second_id;
    ASSERT_GT(nx, 0) << f << log();
    const std::vector<double> p = face_middle(nx);
    const auto* face = static_cast<const gco::face*>(block.slots[f].record);
    double foot[3], uv[2] = {0, 0};
    // Projects the middle of the NX face onto the GCO face's surface. Each middle lies on just one
    // of the six planes, so a face tied to the wrong partner gives a distance well above 0.
    ASSERT_EQ(eval_surface_point_normal(p.data(), &block, face->surfid, 1e-9, 0, foot, uv), 0);
    EXPECT_NEAR(std::hypot(foot[0] - p[0], foot[1] - p[1], foot[2] - p[2]), 0.0, 1e-9);
  }
  EXPECT_FALSE(logged("<SURF_CHCK : ERR>"));
  EXPECT_TRUE(logged("NOTE. 'QVL/HE_ID' attributes are preserved\n"));
  // Only the first 7 digits of the tag are expected, which with ENT makes a name of at most 10
  // characters.
  EXPECT_TRUE(logged("Surface Checking OK for body 'ENT" + std::to_string(tag).substr(0, 7) + "'")) << log();
}

TEST(open_solid_capacity, reserved_room_by_slots_in_use) {
  const int cases[][2] = {{500, 20000}, {999, 20000}, {5000, 50000}, {20000, 40000}, {60000, 60000}};
  // The room is 20000 for the two counts below 1000; then 5000 gets ten times its count, 20000
  // twice and 60000 just its own number.
  for (const auto& c : cases) EXPECT_EQ(open_solid_list_capacity(c[0]), c[1]) << c[0];
}

}  // namespace
