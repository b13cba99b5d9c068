// Dittos of external drawing parts as drafting patterns: the mapping and transform files,
// placement and scale, the pattern folder, grouping and layers, and linked pattern notes.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/drafting/ug_patterns.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

// One pattern read back from the receiving part. In p, 0 to 8 are the rotation matrix, 9 to 11 the
// position and 12 the scale, whose sign is negative for a mirrored placement.
struct placed {
  std::string file;
  int mode = 0;
  double p[13] = {};
};

// Shared setup for the pattern tests. Entities are collected in b, and write() hands that block to
// the writer; patterns() and groups() then read the result back from top. Because top is 0 until
// receiver() has run, a test calls receiver() before it writes or reads back.
struct ug_patterns : ug_fixture {
  ug_block b;
  tag_t top = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    b.point();
  }
  // A saved, closed pattern part; notes given become its notes (one row each, at x, 0).
  void pattern_part(const std::string& file, const std::vector<std::string>& notes = {}) {
    // The note and save calls below name no part, so they act on the part just created. That is
    // why the tests make their pattern parts first and call receiver() last: a pattern part made
    // afterwards would take over as the current part.
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(path(file).c_str(), UF_PART_metric, &p), 0);
    // Notes stand at x = 10, 20, 30 and so on, all at y = 5. The marker test derives its expected
    // positions from these numbers.
    double x = 10;
    for (const std::string& n : notes) {
      // The note call takes rows of non-const char pointers, hence the cast.
      char* row[1] = {const_cast<char*>(n.c_str())};
      const double o[3] = {x, 5, 0};
      tag_t note = 0;
      ASSERT_EQ(UF_DRF_create_note(1, row, o, 0, &note), 0);
      x += 10;
    }
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close(p, 0, 1), 0);
  }
  void receiver() { ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0); }
  void file(const std::string& name, const std::string& text) {
    std::ofstream(path(name)) << text;
  }
  // A ditto of a memberless detail with EXT_REF_PART `ext`.
  int ditto(const std::string& ext, double scale, const double t[12]) {
    // Each call adds its own detail, so two dittos made with the same ext still refer to two
    // separate details.
    const int det = b.add(GCO_DETAIL, create_detail(0), 1, 'd', 'g');
    // The part name sits on the detail, not on the ditto, so the writer has to go through the
    // ditto's detail to find it. EXPECT is used since ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_EQ(add_text_attribute_u(&b.block, det, 21002, "EXT_REF_PART", ext.c_str()), 0);
    return b.add(GCO_DITTO, create_ditto(2710, det, scale, t), 1, 'd', 'n');
  }
  // Runs the writer on entity id of the block. The count is taken at the time of the call, so
  // entities added between two writes are included. No caller transform is set here; a test that
  // needs one fills its own ug_entity_call.
  int write(int id, tag_t* tag, double scale = 1.0) {
    ug_entity_call call;
    call.output_name = "top";
    call.block = &b.block;
    call.count = b.block.count;
    call.gco_id = id;
    call.scale = scale;
    return write_drawing_pattern(call, tag);
  }
  // Reads the patterns of top in cycling order, starting from tag 0 and stopping when the cycle
  // hands back 0. Tests index the result, so they rely on that order being the order of placement.
  std::vector<placed> patterns() {
    std::vector<placed> out;
    tag_t t = 0;
    while (UF_OBJ_cycle_objs_in_part(top, UF_pattern_type, &t) == 0 && t) {
      placed p;
      char f[NXK_PART_NAME_BUFSIZE];
      EXPECT_EQ(nxk_ask_pattern(t, f, &p.mode, p.p), 0);
      p.file = f;
      out.push_back(p);
    }
    return out;
  }
  int groups() {
    int n = 0;
    tag_t t = 0;
    while (UF_OBJ_cycle_objs_in_part(top, UF_group_type, &t) == 0 && t) ++n;
    return n;
  }
};

// Identity matrix in the first nine values, then the translation (30, 40, 0).
const double kAt[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 30, 40, 0};

// The mapping line reads as name, file, x, y, then the number of further file, x, y triples. Here
// one triple follows, so a single ditto yields two patterns, L at offset (0, 0) and R at offset
// (420, 0).
TEST_F(ug_patterns, a_mapping_line_places_each_file_beside_the_ditto_and_kwq_groups_them) {
  pattern_part("L.prt");
  pattern_part("R.prt");
  receiver();
  file("map.txt", "OTHER X 1 1 0\nFRAME " + path("L") + " 0 0 1 " + path("R") + " 420 0\n");
  env("QV_PATTERN_MAP_FILE", path("map.txt").c_str());
  read_options.kwq = 1;
  // Quarter turn about z, scale 2 within a caller at 1.5.
  const double t[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 30, 40, 0};
  const int d = ditto("FRAME", 2.0, t);
  tag_t tag = 0;
  ASSERT_EQ(write(d, &tag, 1.5), 0) << log();
  const auto ps = patterns();
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0].file, path("L.prt"));
  EXPECT_EQ(ps[1].file, path("R.prt"));
  // The 13 values in order: matrix by rows, position, 0, scale.
  const double want0[13] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 45, 60, 0, 3.0};
  for (int k = 0; k < 13; ++k) EXPECT_NEAR(ps[0].p[k], want0[k], 1e-12) << k;
  // The mapping offset is added unscaled: 45 + 420 = 465. Scaling it too would give 675.
  EXPECT_NEAR(ps[1].p[9], 465, 1e-12);
  EXPECT_NEAR(ps[1].p[10], 60, 1e-12);
  EXPECT_EQ(ps[0].mode, 1);
  EXPECT_NE(tag, 0);
  EXPECT_EQ(groups(), 1);
  tag_t* members = nullptr;
  int n = 0;
  tag_t g = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(top, UF_group_type, &g), 0);
  ASSERT_EQ(UF_GROUP_ask_group_data(g, &members, &n), 0);
  ASSERT_EQ(n, 2);
  // With several patterns from one ditto, the tag handed back is that of the last one placed.
  EXPECT_EQ(members[1], tag);
  UF_free(members);

  // The saved part holds both patterns with their files and values.
  ASSERT_EQ(UF_PART_save(), 0);
  std::vector<nxk_prt_record> recs;
  ASSERT_EQ(read_prt(path("top.prt"), &recs), 0);
  std::vector<std::string> files;
  for (const auto& r : recs)
    if (r.kind == "P") {
      // Field 15 is read below, so at least 16 fields must be there; field 1 is the file and field
      // 15 the scale.
      ASSERT_GE(r.fields.size(), 16u);
      files.push_back(r.fields[1]);
      EXPECT_EQ(std::stod(r.fields[15]), 3.0);
    }
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[0].find("L.prt"), std::string::npos);
  EXPECT_NE(files[1].find("R.prt"), std::string::npos);
  EXPECT_EQ(args_of("uc5823").size(), 2u);
}

TEST_F(ug_patterns, a_mirrored_caller_places_the_pattern_mirrored) {
  pattern_part("L.prt");
  receiver();
  // Flipping only the z row makes the determinant -1, which is what marks the caller as mirrored.
  // The empty braces zero whatever else the transform holds.
  const gco_transform mirrored = [] {
    gco_transform m{};
    const double rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m.m[r][c] = rows[r][c];
    return m;
  }();
  const int d = ditto(path("L"), 2.0, kAt);
  ug_entity_call call;
  call.output_name = "top";
  call.block = &b.block;
  call.count = b.block.count;
  call.gco_id = d;
  call.scale = 1.0;
  // The call keeps only a pointer, so the transform must live until the write is done.
  call.transform = &mirrored;
  tag_t tag = 0;
  // The translation and the scale take the caller's sign: the pattern is placed mirrored.
  EXPECT_EQ(write_drawing_pattern(call, &tag), 0) << log();
  EXPECT_TRUE(logged("<INFO> - Pattern origin (-30.000000,-40.000000)\n")) << log();
  const auto ps = patterns();
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_LT(ps[0].p[12], 0);
  EXPECT_NE(tag, 0);
}

// Feeds the mapping reader lines of different length. The ditto's translation t is added to each
// offset, so 5 6 gives (35, 46). A result of 1 goes with an empty list. In the last row six files
// are present but only five are kept, so G is dropped.
TEST_F(ug_patterns, mapping_lines_by_their_fields) {
  pattern_part("L.prt");
  pattern_part("E.prt");
  const double t[3] = {30, 40, 0};
  struct row {
    std::string line;
    int result;
    std::vector<std::string> files;
    double x, y;
  } rows[] = {
      {"E " + path("L"), 0, {path("L")}, 30, 40},          // two fields: at the translation
      {"E " + path("L") + " 5 6", 0, {path("L")}, 35, 46}, // four fields
      {"E", 1, {}, 0, 0},                                   // one field
      {"E " + path("L") + " 5", 1, {}, 0, 0},               // three fields
      {"E A 1 2 9 B 3 4 C 5 6", 0, {"A", "B", "C"}, 31, 42}, // n above the triples present
      {"E A 0 0 9 B 0 0 C 0 0 D 0 0 F 0 0 G 0 0", 0, {"A", "B", "C", "D", "F"}, 30, 40},
  };
  for (const row& r : rows) {
    // The first line with the wanted name decides. The later E line with Z is not used, even when
    // the first E line is unusable. Each round overwrites the file.
    file("map.txt", "X Y\n" + r.line + "\nE Z 0 0\n");
    std::vector<pattern_entry> list;
    EXPECT_EQ(read_pattern_map_file(path("map.txt").c_str(), t, "E", &list), r.result) << r.line;
    ASSERT_EQ(list.size(), r.files.size()) << r.line;
    for (size_t k = 0; k < list.size(); ++k) EXPECT_EQ(list[k].text, r.files[k]) << r.line;
    if (!list.empty()) {
      EXPECT_DOUBLE_EQ(list[0].x, r.x) << r.line;
      EXPECT_DOUBLE_EQ(list[0].y, r.y) << r.line;
    }
  }
  std::vector<pattern_entry> list;
  // A mapping file that cannot be found gives the same result as an unusable line.
  EXPECT_EQ(read_pattern_map_file(path("none.txt").c_str(), t, "E", &list), 1);

  // In the writer an unusable line falls back to E itself, at the drawing origin.
  receiver();
  file("map.txt", "E " + path("L") + " 5\n");
  env("QV_PATTERN_MAP_FILE", path("map.txt").c_str());
  const int d = ditto(path("E"), 1.0, kAt);
  tag_t tag = 0;
  ASSERT_EQ(write(d, &tag), 0) << log();
  const auto ps = patterns();
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].file, path("E.prt"));
  // The ditto itself is at (30, 40); the fallback drops that translation as well.
  EXPECT_DOUBLE_EQ(ps[0].p[9], 0);
  EXPECT_DOUBLE_EQ(ps[0].p[10], 0);
}

// The name is matched against the first word of a line in the transform file, and the rest of the
// line is ignored. Both the quarter turn and the translation are then dropped, leaving just the
// offset (7, 8); with the translation kept it would be (37, 48).
TEST_F(ug_patterns, a_name_in_the_transform_file_takes_the_identity_at_the_mapping_position) {
  pattern_part("L.prt");
  receiver();
  file("map.txt", "FRAME " + path("L") + " 7 8 0\n");
  file("ignore.txt", "OTHER\nFRAME and more words\n");
  env("QV_PATTERN_MAP_FILE", path("map.txt").c_str());
  env("QVL_KWQ_IGNORE_PATT_TRANSFORM", path("ignore.txt").c_str());
  const double t[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 30, 40, 0};
  const int d = ditto("FRAME", 1.0, t);
  tag_t tag = 0;
  ASSERT_EQ(write(d, &tag), 0) << log();
  const auto ps = patterns();
  ASSERT_EQ(ps.size(), 1u);
  const double want[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 0, 1};
  for (int k = 0; k < 13; ++k) EXPECT_DOUBLE_EQ(ps[0].p[k], want[k]) << k;

  // The odd starting values show whether the outputs were touched. A missing file returns 1, a
  // readable file without the name returns 0, and both leave the checked values as they were. FRAM
  // does not match FRAME, so a partial name is not enough.
  double w[9] = {2, 2, 2, 2, 2, 2, 2, 2, 2}, tr[3] = {5, 5, 5};
  EXPECT_EQ(read_pattern_transform_file(path("none").c_str(), "FRAME", w, tr), 1);
  EXPECT_DOUBLE_EQ(w[0], 2);
  EXPECT_EQ(read_pattern_transform_file(path("ignore.txt").c_str(), "FRAM", w, tr), 0);
  EXPECT_DOUBLE_EQ(tr[0], 5);
}

TEST_F(ug_patterns, pattern_folder_autoscale_noname_layer_and_a_missing_part) {
  std::filesystem::create_directories(path("pats"));
  pattern_part("pats/P.prt");
  receiver();
  // The bare name P is looked up in this folder and gets .prt appended, as the file checked below
  // shows.
  env("UGII_PATDIR", path("pats").c_str());
  env("QVL_PATT_AUTOSCALE", "7");
  env("QVL_PATTERN_LAYER", "33");
  read_options.kwq = 1;
  const int d = ditto("P", 1.0, kAt);
  tag_t tag = 0;
  ASSERT_EQ(write(d, &tag), 0) << log();
  auto ps = patterns();
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].file, path("pats/P.prt"));
  // The autoscale value 7 comes out as mode 2, while 1 further down gives mode 1, the same mode as
  // when the variable is not set.
  EXPECT_EQ(ps[0].mode, 2);
  EXPECT_DOUBLE_EQ(ps[0].p[9], 30);
  char name[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(UF_OBJ_ask_name(tag, name), 0);
  // The object is named after the ditto's EXT_REF_PART text, not after the resolved path.
  EXPECT_STREQ(name, "P");
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(tag, &props), 0);
  EXPECT_EQ(props.layer, 33);
  EXPECT_EQ(groups(), 0);  // a single pattern is not grouped

  int shown[3] = {};
  ASSERT_EQ(nxk_pattern_display(tag, shown), 0);
  EXPECT_EQ(shown[0], 1);  // origin marker on by default

  env("QVL_PATT_NONAME", "1");
  env("QVL_PATT_AUTOSCALE", "1");
  env("QV_PATT_ORG_DISP_OFF", "1");
  tag_t second = 0;
  ASSERT_EQ(write(d, &second), 0) << log();
  ps = patterns();
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[1].mode, 1);
  ASSERT_EQ(nxk_pattern_display(second, shown), 0);
  EXPECT_EQ(shown[0], 0);
  // Two writes but one recorded call: the first pattern kept its default marker without any
  // parameters being set.
  EXPECT_EQ(args_of("UF_PATT_set_params").size(), 1u);
  env("QV_PATT_ORG_DISP_OFF", nullptr);

  progress_log.debug = 1;
  const int missing = ditto("NOPE", 1.0, kAt);
  ASSERT_EQ(write(missing, &tag), -1);
  // The tag still held the first pattern, so this shows that a failed write resets it to 0.
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("<PATTERN_INFO> Warning - pattern part " + path("pats") +
                     "/NOPE.prt is not found or no read access\n"))
      << log();
  EXPECT_EQ(patterns().size(), 2u);

  // A detail without EXT_REF_PART.
  const int det = b.add(GCO_DETAIL, create_detail(0), 1, 'd', 'g');
  const int bare = b.add(GCO_DITTO, create_ditto(2710, det, 1.0, kAt), 1, 'd', 'n');
  EXPECT_EQ(write(bare, &tag), -1);
  EXPECT_TRUE(logged("Error getting EXT_REF_PART attr details\n"));
}

// With a group name set, patterns from separate writes join one group instead of getting a group
// per ditto: two dittos with two patterns each give four members.
TEST_F(ug_patterns, named_groups_collect_patterns_across_dittos) {
  pattern_part("L.prt");
  pattern_part("R.prt");
  receiver();
  file("map.txt", "F " + path("L") + " 0 0 1 " + path("R") + " 1 0\n");
  env("QV_PATTERN_MAP_FILE", path("map.txt").c_str());
  env("QV_PATTERN_GROUP_NAME", "FRAMES");
  read_options.kwq = 1;
  const int d1 = ditto("F", 1.0, kAt), d2 = ditto("F", 1.0, kAt);
  tag_t tag = 0;
  ASSERT_EQ(write(d1, &tag), 0) << log();
  ASSERT_EQ(write(d2, &tag), 0) << log();
  ASSERT_EQ(groups(), 1);
  tag_t g = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(top, UF_group_type, &g), 0);
  char name[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(UF_OBJ_ask_name(g, name), 0);
  EXPECT_STREQ(name, "FRAMES");
  tag_t* members = nullptr;
  int n = 0;
  ASSERT_EQ(UF_GROUP_ask_group_data(g, &members, &n), 0);
  EXPECT_EQ(n, 4);
  UF_free(members);

  env("QV_NO_GROUPS", "1");
  // The patterns are still written without error, but the existing group stays at four members.
  ASSERT_EQ(write(d1, &tag), 0);
  ASSERT_EQ(UF_GROUP_ask_group_data(g, &members, &n), 0);
  EXPECT_EQ(n, 4);
  UF_free(members);
}

// The title is the text between @ and >, or up to the end of the note when > is missing, as in the
// LAST note. A note without the opening mark or without @ gets no marker, so two of the four notes
// count.
TEST_F(ug_patterns, marked_pattern_notes_become_markers_with_their_titles) {
  std::filesystem::create_directories(path("kw"));
  pattern_part("kw/dreieck");
  pattern_part("kw/TB.prt", {"plain", "x<W1@DRAWN_BY>y", "<W2 no at", "<W3@LAST"});
  receiver();
  file("map.txt", "TB " + path("kw/TB") + " 100 200 0\n");
  env("QV_PATTERN_MAP_FILE", path("map.txt").c_str());
  env("QV_KWQ_ATTR_PATTERN", "kw/");
  const int d = ditto("TB", 1.0, kAt);
  tag_t tag = 0;
  ASSERT_EQ(write(d, &tag), 0) << log();
  std::vector<std::string> links;
  std::vector<double> xs;
  tag_t t = 0;
  while (UF_OBJ_cycle_objs_in_part(top, UF_pattern_type, &t) == 0 && t) {
    nx_attr_value v;
    // The TB pattern itself carries no TEXTLINK and is skipped here; only the markers remain. The
    // string is copied into links before it is freed.
    if (UF_ATTR_read_value(t, "TEXTLINK", UF_ATTR_string, &v) != 0 || !v.string) continue;
    links.push_back(v.string);
    UF_free(v.string);
    char f[NXK_PART_NAME_BUFSIZE];
    int mode = 0;
    double p[13];
    ASSERT_EQ(nxk_ask_pattern(t, f, &mode, p), 0);
    EXPECT_EQ(std::string(f), path("kw/dreieck"));
    xs.push_back(p[9]);
    EXPECT_DOUBLE_EQ(p[10], 245);  // the note's y plus the entry's (100, 200) + (30, 40)
  }
  ASSERT_EQ(links.size(), 2u) << log();
  EXPECT_EQ(links[0], "DRAWN_BY");
  EXPECT_EQ(links[1], "LAST");
  ASSERT_EQ(xs.size(), 2u);
  // The marked notes are the second and fourth, at x = 20 and 40. Adding the entry's 100 and the
  // ditto's 30 gives 150 and 170.
  EXPECT_DOUBLE_EQ(xs[0], 150);
  EXPECT_DOUBLE_EQ(xs[1], 170);
  // The pattern part must not stay loaded once its notes have been read.
  EXPECT_EQ(UF_PART_is_loaded(path("kw/TB.prt").c_str()), 0);
}

}  // namespace

namespace {

TEST_F(ug_patterns, diagnostics_trace_the_placement_and_each_retrieval) {
  pattern_part("L.prt");
  receiver();
  ug_write_state.diagnostics = 1;
  progress_log.debug = 1;
  file("map.txt", "F " + path("L") + " 1 2 0\n");
  env("QV_PATTERN_MAP_FILE", path("map.txt").c_str());
  const int d = ditto("F", 1.0, kAt);
  tag_t tag = 0;
  ASSERT_EQ(write(d, &tag), 0) << log();
  // The logged position is the ditto's translation plus the mapping offset, (30 + 1, 40 + 2). The
  // mapping names L without an extension, and the mapped name shows .prt added before the part is
  // retrieved.
  const std::vector<std::string> lines = {
           std::string("EXT_PART_REF name = F\n"),
           std::string("Translation vector = 30.000000 40.000000 0.000000\n"),
           "<PATTERN_INFO> -   Pattern File (1) - '" + path("L") + "' at dwg pos (31.000000, 42.000000)\n",
           "<PATTERN_INFO> - mapped name = '" + path("L.prt") + "'\n",
           "<PATTERN_INFO> - Pattern part (1) " + path("L.prt") + " successfully retrieved\n",
       };
  for (const std::string& line : lines)
    EXPECT_TRUE(logged(line)) << line << log();
}

}  // namespace
