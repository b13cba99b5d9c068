// Sections, smart containers, directions and extrude features of a fixture file: read back
// as written, saved identically, broken references and counts refused, faults.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// Opens a copy of one fixture part and checks what the section, container, direction and extrude
// calls read from it. SetUp lists the part's 14 objects by pid, so the tests can compare returned
// tags with the numbers written in the file. Other tests edit the fixture's text in memory and
// expect the reader to refuse it, or put the calls through wrong tags and an injected fault. Texts
// and arrays returned by the calls belong to the caller, and two tests end by checking that none
// is left unfreed.
const std::string kFixture = std::string(CAD_TESTDATA_DIR) + "/nx/extrude_section.prt";

struct sections : nx_fixture {
  tag_t part = 0;
  // Entry 0 is a filler, so a pid can be used as the index directly.
  std::vector<tag_t> by_pid;  // tags in pid order (pids 1-14)
  void SetUp() override {
    nx_fixture::SetUp();
    const std::string file = path("e.prt");
    // The tests save and delete in the part, so they work on a copy in the test's own folder and
    // the fixture stays as it was.
    std::filesystem::copy_file(kFixture, file);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
    UF_PART_free_load_status(&st);
    // Every object of the part in pid order.
    by_pid.push_back(0);
    // Objects are collected type by type, each type in the part's own order, which gives lines,
    // containers, direction, expressions and feature. That is pid order except for the containers
    // 13 and 14.
    const int types[] = {UF_line_type, UF_smart_container_type, UF_direction_type,
                         UF_expression_type, UF_feature_type};
    for (int type : types)
      for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, type, &t) == 0 && t;) by_pid.push_back(t);
    // Fourteen objects and the filler. The fixed indices below reach v[14], so a fixture with
    // fewer objects must stop here.
    ASSERT_EQ(by_pid.size(), 15u);
    // Containers came in pid order 5, 13, 14 among the types above: put them in their places.
    const std::vector<tag_t> v = by_pid;
    // Puts the tags where their pids belong: the direction was collected eighth but is pid 6, the
    // expressions v[9] to v[13] are pids 7 to 11, the feature v[14] is pid 12, and the containers
    // v[6] and v[7] go last as 13 and 14.
    by_pid = {0, v[1], v[2], v[3], v[4], v[5], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[6], v[7]};
  }
  tag_t pid(int n) const { return by_pid[static_cast<size_t>(n)]; }
};

TEST_F(sections, an_extrude_gives_its_section_direction_and_texts) {
  nx_extrude_data d;
  // Init blanks the structure first; the null distance shows that no text is owned before the ask
  // call fills it.
  ASSERT_EQ(UF_MODL_mswp_init_extrude_data(&d), 0);
  EXPECT_EQ(d.section, 0);
  EXPECT_EQ(d.start_limit.distance, nullptr);
  ASSERT_EQ(UF_MODL_mswp_ask_extrude(pid(12), &d), 0);
  EXPECT_EQ(d.section, pid(5));
  EXPECT_EQ(d.direction, pid(6));
  EXPECT_EQ(d.start_limit.limit_type, 0);
  EXPECT_STREQ(d.start_limit.distance, "start=0");
  EXPECT_STREQ(d.end_limit.distance, "end=25");
  EXPECT_EQ(d.offset_flag, 1);
  EXPECT_STREQ(d.start_offset, "o1=1");
  EXPECT_STREQ(d.end_offset, "o2=2");
  EXPECT_EQ(d.taper_type, 1);
  EXPECT_STREQ(d.taper_angle, "tp=5");
  char* const texts[] = {d.start_limit.distance, d.end_limit.distance, d.start_offset,
                         d.end_offset, d.taper_angle};
  // Each of the five texts is a block of its own that the caller frees. One left out would show up
  // in the memory line checked at the end.
  for (char* t : texts) UF_free(t);
  double v[3];
  ASSERT_EQ(UF_SO_ask_direction_of_dirr(d.direction, v), 0);
  EXPECT_EQ(v[2], 1.0);
  char* type = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_type(pid(12), &type), 0);
  EXPECT_STREQ(type, "EXTRUDE");
  UF_free(type);
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

TEST_F(sections, a_section_gives_its_rules_outputs_and_curves) {
  int n = 0;
  nx_section_rule* rules = nullptr;
  tag_t start = 0;
  double sp[3], dir[3];
  ASSERT_EQ(UF_MODL_ask_section(pid(5), &n, &rules, &start, sp, dir), 0);
  ASSERT_EQ(n, 1);
  const nx_section_rule& r = rules[0];
  ASSERT_EQ(r.n_rules, 1);
  EXPECT_EQ(r.rule_types[0], UF_SC_CURVE_DUMB_CURVES);
  ASSERT_EQ(r.inputs[0].n_objects, 4);
  EXPECT_EQ(r.inputs[0].objects[3], pid(4));
  EXPECT_EQ(r.chaining_tolerance, 0.01);
  EXPECT_EQ(r.distance_tolerance, 0.02);
  EXPECT_EQ(r.help_point[2], 3.0);
  EXPECT_EQ(r.intersection_point_2[0], 7.0);
  ASSERT_EQ(r.n_output_objects, 4);
  EXPECT_EQ(r.output_objects[0].output_object, pid(1));
  EXPECT_EQ(r.output_objects[0].start_connected_object, 0);
  EXPECT_EQ(start, pid(1));
  EXPECT_EQ(dir[2], 1.0);
  // The arrays inside each rule go first and the rule array after them. The reference r points
  // into that array, so it must not be used past this point.
  for (int i = 0; i < n; ++i) ASSERT_EQ(UF_MODL_free_section_data(&rules[i]), 0);
  UF_free(rules);
  int nc = 0, *idx = nullptr;
  tag_t* curves = nullptr;
  ASSERT_EQ(UF_MODL_ask_output_curves_from_section(pid(5), &nc, &idx, &curves), 0);
  ASSERT_EQ(nc, 4);
  // idx and curves run side by side: entry 2 holds output index 2 and its curve, pid 3, since
  // counting starts at 0.
  EXPECT_EQ(idx[2], 2);
  EXPECT_EQ(curves[2], pid(3));
  UF_free(idx);
  UF_free(curves);
  // Containers: a section is a wireframe container of its outputs; the others their members.
  struct row {
    const char* name;
    tag_t container;
    bool faces;
    std::vector<int> types;
    std::vector<tag_t> members;
  } rows[] = {
      {"section", pid(5), false, {34}, {pid(1), pid(2), pid(3), pid(4)}},
      {"wireframe", pid(13), false, {34}, {pid(1), pid(2)}},
      {"faces", pid(14), true, {16, 20}, {}},
  };
  // Both container calls have the same signature, so the row's flag picks the matching one first
  // and the other one for the refusal.
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    int nr = 0, nm = 0, *types = nullptr;
    tag_t* members = nullptr;
    ASSERT_EQ((w.faces ? UF_MODL_ask_smart_face_container : UF_MODL_ask_smart_wireframe_container)(
                  w.container, &nr, &types, &nm, &members), 0);
    EXPECT_EQ(std::vector<int>(types, types + nr), w.types);
    EXPECT_EQ(std::vector<tag_t>(members, members + nm), w.members);
    UF_free(types);
    UF_free(members);
    // The other kind of container is refused.
    EXPECT_EQ((w.faces ? UF_MODL_ask_smart_wireframe_container : UF_MODL_ask_smart_face_container)(
                  w.container, &nr, &types, &nm, &members), NXK_ERR_WRONG_TYPE);
    // The successful call left nr above zero in every row, so a zero sum shows that the refusal
    // resets the counts. Nothing is freed after it, and the memory check below would reveal an
    // allocation.
    EXPECT_EQ(nr + nm, 0);
  }
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

TEST_F(sections, the_fixture_saves_identically_and_broken_records_are_refused) {
  ASSERT_EQ(UF_PART_save(), 0);
  // Opening and saving with no edit must give back the fixture byte for byte, which shows that
  // reading loses nothing the writer needs.
  EXPECT_EQ(read(path("e.prt")), read(kFixture));
  const std::string text = read(kFixture);
  struct edit {
    const char* from;
    const char* to;
  } edits[] = {
      // A section naming an object the file lacks; counts that do not match.
      {"G 5 R4SECTION 5 1 34 4 4 1 9 1 2 3 4 1 2 3 4 1", "G 5 R4SECTION 5 1 34 4 4 1 9 1 2 3 4 1 2 3 4 99"},
      {"G 5 R4SECTION 5 1 34 4 4 1", "G 5 R4SECTION 5 1 34 4 3 1"},
      {"G 13 R4SCWIRE 2 1 34", "G 13 R4SCWIRE 3 1 34"},
      {"G 6 R4DIRR 0 0 3 0 0 2", "G 6 R4DIRR 0 0 3 0 0 0"},
      {"G 12 FEATURE 2 70 0 7 5 6 7 8 9 10 11 4 0 0 1 1", "G 12 FEATURE 2 70 0 6 5 6 7 8 9 10 4 0 0 1 1"},
      {"G 12 FEATURE 2 70 0 7 5 6 7 8 9 10 11 4 0 0 1 1", "G 12 FEATURE 2 70 0 7 5 6 7 8 9 10 11 4 0 0 2 1"},
      // A face container of a subtype not its own.
      {"O 14 113 1", "O 14 113 2"},
  };
  // Each edit breaks one thing in an otherwise good text. In the first, the section's last
  // reference changes from 4 to 99, while the file's pids end at 14; in the third, the count says
  // 3 but two members follow.
  for (const edit& e : edits) {
    SCOPED_TRACE(e.to);
    std::string bad = text;
    const size_t at = bad.find(e.from);
    // An edit whose text is no longer found in the fixture would leave the copy intact and test
    // nothing, so it stops the test.
    ASSERT_NE(at, std::string::npos);
    bad.replace(at, std::string(e.from).size(), e.to);
    std::vector<nxk_prt_record> records;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(bad, &records, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_FALSE(fault.empty());
  }
}

TEST_F(sections, faults) {
  nx_extrude_data d;
  // An older extrusion and other objects have no extrude data.
  EXPECT_EQ(UF_MODL_mswp_ask_extrude(pid(1), &d), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(d.section, 0);
  // n, start and dir begin with values other than zero, so the zeros expected after the refusal
  // must have been written by the call.
  int n = 5;
  nx_section_rule* rules = nullptr;
  tag_t start = 5;
  double sp[3], dir[3] = {1, 1, 1};
  EXPECT_EQ(UF_MODL_ask_section(pid(13), &n, &rules, &start, sp, dir), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(dir[0], 0.0);
  double v[3];
  EXPECT_EQ(UF_SO_ask_direction_of_dirr(pid(5), v), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_SO_ask_direction_of_dirr(12345, v), NXK_ERR_BAD_TAG);
  // Arms a fault for the next call. Pid 12 is the extrude that reads well in the first test, so
  // the failure comes from the fault alone, and the text pointer must still be null.
  ASSERT_EQ(nxk_fault("UF_MODL_mswp_ask_extrude", 1, 990099, 0), 0);
  EXPECT_EQ(UF_MODL_mswp_ask_extrude(pid(12), &d), 990099);
  EXPECT_EQ(d.taper_angle, nullptr);
  // A deleted output drops out of the container's members.
  ASSERT_EQ(UF_OBJ_delete_object(pid(2)), 0);
  int nr = 0, nm = 0, *types = nullptr;
  tag_t* members = nullptr;
  ASSERT_EQ(UF_MODL_ask_smart_wireframe_container(pid(13), &nr, &types, &nm, &members), 0);
  EXPECT_EQ(std::vector<tag_t>(members, members + nm), std::vector<tag_t>{pid(1)});
  UF_free(types);
  UF_free(members);
}

}  // namespace
