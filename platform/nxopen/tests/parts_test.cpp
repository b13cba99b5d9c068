// Parts: new, save, open and close; the part file round trip and its refusals; load
// options and tolerances.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using part_fixture = nx_fixture;

// Binary mode keeps each newline a single byte on disk, which the tests need because they compare
// files byte for byte. The temporary stream closes at the end of the statement, so the text is
// complete before the next reader opens it.
void write(const std::string& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Each row takes one part through new, save and close, then tries to create it again. The refusals
// at the end run with no part open, which the last check depends on.
TEST_F(part_fixture, new_parts_by_units_and_refusals) {
  struct row {
    int units;
    // The default distance tolerance for the units. Both rows describe the same length, since
    // 0.001 inch is 0.0254 mm.
    double dtol;
  } rows[] = {{UF_PART_metric, 0.0254}, {UF_PART_english, 0.001}};
  for (const row& r : rows) {
    const std::string name = path("u" + std::to_string(r.units) + ".prt");
    tag_t part = 0;
    ASSERT_EQ(UF_PART_new(name.c_str(), r.units, &part), 0);
    EXPECT_GT(part, 1000000000);
    EXPECT_EQ(UF_PART_ask_display_part(), part);
    int units = 0;
    double tol = 0;
    EXPECT_EQ(UF_PART_ask_units(part, &units), 0);
    EXPECT_EQ(units, r.units);
    EXPECT_EQ(UF_MODL_ask_distance_tolerance(&tol), 0);
    EXPECT_EQ(tol, r.dtol);
    // A new part counts as modified before anything is put in it, and only the save clears the
    // flag.
    EXPECT_EQ(UF_PART_is_modified(part), 1);
    ASSERT_EQ(UF_PART_save(), 0);
    EXPECT_EQ(UF_PART_is_modified(part), 0);
    EXPECT_EQ(UF_PART_is_loaded(name.c_str()), 1);
    EXPECT_EQ(UF_PART_ask_part_tag(name.c_str()), part);
    // The file exists now: a new part of that name is refused.
    ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
    tag_t again = 0;
    EXPECT_EQ(UF_PART_new(name.c_str(), r.units, &again), NXK_ERR_FILE_EXISTS);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(UF_PART_is_loaded(name.c_str()), 0);
  }
  tag_t part = 0;
  // The unit codes are 1 for metric and 2 for english, as the PART records further down show, so 3
  // is the first value past them.
  EXPECT_EQ(UF_PART_new(path("x.prt").c_str(), 3, &part), NXK_ERR_INVALID_ARG);
  nx_load_status st;
  EXPECT_EQ(UF_PART_open(path("missing.prt").c_str(), &part, &st), NXK_ERR_NO_FILE);
  EXPECT_EQ(st.failed, 1);
  EXPECT_EQ(st.status, NXK_ERR_NO_FILE);
  // Every part made above was closed and both calls just before failed, so there is nothing to
  // save.
  EXPECT_EQ(UF_PART_save(), NXK_ERR_NO_PART);
}

// What each kind of content looks like after building it in a new part.
struct kind_case {
  // Used both as the trace label and as the stem of the two file names, so it must be unique and
  // valid in a path.
  const char* name;
  // Fills the new part before its first save. Calls that take no part tag, such as the layer and
  // display ones, act on the part just created.
  std::function<void(tag_t part)> build;
};

// ASSERT macros need a function that returns void, so a failure here is only recorded and the
// caller goes on with whatever tag the call left.
tag_t make(tag_t part, int type) {
  tag_t t = 0;
  EXPECT_EQ(nxk_make_object(part, type, 0, &t), 0);
  return t;
}

const kind_case k_kinds[] = {
    {"empty", [](tag_t) {}},
    {"object_properties",
     [](tag_t part) {
       tag_t a = make(part, UF_point_type);
       tag_t b = make(part, UF_line_type);
       // The name holds the double quote that also delimits strings in the part file, and a
       // backslash, so the writer and the reader must agree on how both are stored.
       EXPECT_EQ(UF_OBJ_set_name(a, "ENT \"1\"\\x"), 0);
       EXPECT_EQ(UF_OBJ_set_color(b, 216), 0);
       EXPECT_EQ(UF_OBJ_set_layer(b, 17), 0);
       EXPECT_EQ(UF_OBJ_set_font(b, 7), 0);
       EXPECT_EQ(UF_OBJ_set_line_width(b, 9), 0);
       EXPECT_EQ(UF_OBJ_set_blank_status(b, 1), 0);
       EXPECT_EQ(UF_OBJ_delete_object(make(part, UF_circle_type)), 0);  // a gap in the pids
     }},
    {"attributes",
     [](tag_t part) {
       tag_t a = make(part, UF_point_type);
       // The text looks like a number and ends in a blank. It must come back as the same string,
       // neither reformatted nor trimmed.
       EXPECT_EQ(UF_ATTR_set_string_user_attribute(part, "PART_NO", -3, "12.500000 ", 1), 0);
       EXPECT_EQ(UF_ATTR_set_integer_user_attribute(a, "I", -3, -7, 1), 0);
       // 0.1 has no exact binary form, so the saved digits must be enough to give the same double
       // again.
       EXPECT_EQ(UF_ATTR_set_real_user_attribute(a, "R", -3, 0.1, nullptr, 1), 0);
       EXPECT_EQ(UF_ATTR_set_null_user_attribute(a, "N", -3, 1), 0);
       EXPECT_EQ(UF_ATTR_set_string_time_user_attribute(a, "T", -3, "2026-12-30 23:59:01", 1), 0);
       // Indices 0 to 2 make one array attribute with the values a, aa and aaa, while the
       // attributes above use index -3 for a single value.
       for (int i = 0; i < 3; ++i)
         EXPECT_EQ(UF_ATTR_set_string_user_attribute(a, "S", i, std::string(i + 1, 'a').c_str(), 1), 0);
       EXPECT_EQ(nxk_set_attribute_lock(a, "I", 1), 0);
     }},
    {"groups",
     [](tag_t part) {
       tag_t a = make(part, UF_point_type), b = make(part, UF_line_type), g = 0, h = 0;
       // The members are listed against creation order, so a save that sorted them by pid would
       // show.
       tag_t both[] = {b, a};
       EXPECT_EQ(UF_GROUP_create_group(both, 2, &g), 0);
       EXPECT_EQ(UF_GROUP_create_group(&g, 1, &h), 0);  // a group in a group
     }},
    {"drawings", [](tag_t part) { make(part, UF_drawing_type); }},
    {"part_settings",
     [](tag_t) {
       EXPECT_EQ(UF_LAYER_set_status(5, UF_LAYER_WORK_LAYER), 0);
       EXPECT_EQ(UF_LAYER_set_status(9, UF_LAYER_INACTIVE_LAYER), 0);
       // One third needs the full precision of a double in the text. A shorter form would read
       // back as another value.
       const double rgb[3] = {0.1, 0.25, 1.0 / 3.0};
       EXPECT_EQ(UF_DISP_set_color(3, UF_DISP_rgb_model, "Teal#", rgb), 0);
       EXPECT_EQ(UF_OBJ_set_def_cre_width(2), 0);
       EXPECT_EQ(UF_OBJ_set_def_cre_line_font(3), 0);
       nx_disp_params d;
       EXPECT_EQ(UF_DISP_ask_system_parameters(&d), 0);
       // Checks the default first, so that the 2 set next is known to be a change the file has to
       // carry.
       EXPECT_EQ(d.fit_mode, 1);
       d.fit_mode = 2;
       EXPECT_EQ(UF_DISP_set_system_parameters(&d), 0);
       EXPECT_EQ(UF_DRAW_set_display_state(UF_DRAW_DRAWING_STATE), 0);
       EXPECT_EQ(UF_MODL_set_distance_tolerance(1.001e-05), 0);
       EXPECT_EQ(UF_MODL_set_angle_tolerance(0.25), 0);
     }},
};

// Saves a built part, reopens it and saves it under a second name; the two files must match byte
// for byte. This catches content that is written but not read back, or read back differently. It
// cannot see content that the first save leaves out, so the exact text is pinned separately in the
// next test.
TEST_F(part_fixture, save_open_save_is_identical_for_each_kind) {
  for (const kind_case& k : k_kinds) {
    SCOPED_TRACE(k.name);
    const std::string a = path(std::string(k.name) + ".prt");
    const std::string b = path(std::string(k.name) + "_again.prt");
    tag_t part = 0;
    ASSERT_EQ(UF_PART_new(a.c_str(), UF_PART_metric, &part), 0);
    k.build(part);
    ASSERT_EQ(UF_PART_save(), 0);
    // With nothing left in the session, the open below has to take the content from the disk.
    ASSERT_EQ(UF_PART_close_all(), 0);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(a.c_str(), &part, &st), 0);
    EXPECT_EQ(st.failed, 0);
    // Loading must not count as a change, even though it creates objects and applies settings.
    EXPECT_EQ(UF_PART_is_modified(part), 0);
    ASSERT_EQ(UF_PART_save_as(b.c_str()), 0);
    EXPECT_EQ(read(a), read(b));
    std::vector<nxk_prt_record> recs;
    std::string fault;
    // Runs the reader on its own as well, because it gives the reason for a refusal as text and
    // the open gives only a code.
    ASSERT_EQ(nxk_read_part_file(b.c_str(), &recs, &fault), 0) << fault;
    // The part still has its tag after the save under another name. Closing it gives the next kind
    // an empty session.
    ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  }
}

// Pins the exact text of a small part, then reopens it to check how pids become tags again.
TEST_F(part_fixture, records_and_tags_of_a_reopened_part) {
  const std::string file = path("t.prt");
  tag_t part = 0, g = 0;
  ASSERT_EQ(UF_PART_new(file.c_str(), UF_PART_english, &part), 0);
  tag_t a = make(part, UF_point_type), b = make(part, UF_line_type);
  ASSERT_EQ(UF_OBJ_set_name(b, "B"), 0);
  tag_t m[] = {b, a};
  ASSERT_EQ(UF_GROUP_create_group(m, 2, &g), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  // The PART record ends with the next free pid, 4 after three objects. An O record starts with
  // pid, type and subtype. Strings are written as a length and the quoted text, so B becomes 1"B".
  // The G record gives the member count and then the pids in the order passed in, here 2 and then
  // 1. A change in the format has to be made here and in the committed texts too.
  EXPECT_EQ(read(file),
            "NXKPRT 1\nPART 2 0.001 0.5 4\nLAYERS 1 0\nDEFAULTS 1 1 0\n"  // new objects solid
            "DISPLAY 1 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n"
            "O 1 2 0 lay=1 col=1 font=1 wid=0 blank=0 name=0\"\"\n"
            "O 2 3 0 lay=1 col=1 font=1 wid=0 blank=0 name=1\"B\"\n"
            "O 3 15 0 lay=1 col=1 font=1 wid=0 blank=0 name=0\"\"\n"
            "G 3 GROUP 2 2 1\nEND\n");
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
  // Tags in pid order after the part's.
  tag_t t = 0, seen[3] = {};
  // The cycle starts from 0 and gives the object after the tag passed in, so t must carry over
  // from one call to the next.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(UF_OBJ_cycle_all(part, &t), 0);
    seen[i] = t;
  }
  EXPECT_EQ(seen[0], part + 1);
  EXPECT_EQ(seen[1], part + 2);
  EXPECT_EQ(seen[2], part + 3);
  ASSERT_EQ(UF_OBJ_cycle_all(part, &t), 0);
  // After the last object the cycle succeeds with tag 0, which is how callers know to stop.
  EXPECT_EQ(t, 0);
  tag_t* members = nullptr;
  int n = 0;
  ASSERT_EQ(UF_GROUP_ask_group_data(seen[2], &members, &n), 0);
  ASSERT_EQ(n, 2);
  // The group still lists the line before the point, so member order survives the file.
  EXPECT_EQ(members[0], seen[1]);
  EXPECT_EQ(members[1], seen[0]);
  // The member array belongs to the caller and has to be released with UF_free.
  UF_free(members);
  // Tags of the closed part stay bad.
  int type = 0, sub = 0;
  // The tag comes from before the close. Reopening the same file gives its objects new tags and
  // does not bring the old ones back to life.
  EXPECT_EQ(UF_OBJ_ask_type_and_subtype(a, &type, &sub), NXK_ERR_BAD_TAG);
}

// Each row makes one change to a valid text. The reader must name the fault and return no records,
// and the open must leave no part behind.
TEST_F(part_fixture, an_invalid_part_file_loads_nothing) {
  const std::string good =
      "NXKPRT 1\nPART 1 0.0254 0.5 4\nLAYERS 1 0\nDEFAULTS 1 0 0\n"
      "DISPLAY 1 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n"
      "O 1 2 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n"
      "O 3 15 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n"
      "G 3 GROUP 1 1\nA 3 1\"K\" i -3 0 5\nEND\n";
  // Replaces the first match only, so the text to replace must be specific enough to hit the
  // intended record. The check reports a pattern that no longer occurs after an edit of the valid
  // text.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct row {
    const char* name;
    std::string text;
    // A part of the expected message, not all of it, so a row can leave out the line number.
    const char* fault;
  } rows[] = {
      {"version_2", with("NXKPRT 1", "NXKPRT 2"), "line 1: version 2 is not 1"},
      {"bad_count", with("GROUP 1 1", "GROUP 2 1"), "line 8: a field is missing"},
      {"dangling_pid", with("GROUP 1 1", "GROUP 1 2"), "dangling pid 2"},
      {"unknown_kind", with("A 3", "Q 3"), "line 9: unknown or misplaced record Q"},
      {"unknown_payload", with("G 3 GROUP 1 1", "G 3 WIDGET 1 1"), "unknown payload kind WIDGET"},
      {"unknown_type", with("O 1 2 0", "O 1 4 0"), "unknown object type 4"},
      {"subtype_past_254", with("O 1 2 0", "O 1 2 255"), "the subtype"},
      {"category_of_no_category", with("DEFAULTS", "CATEGORY 1 0\"\" 0\nDEFAULTS"),
       "line 4: category 1 names no layer category object"},
      {"pid_past_next", with("O 3 15", "O 4 15"), "the pid is out of range"},
      {"string_too_short", with("A 3 1\"K\"", "A 3 2\"K\""), "a string"},
      {"no_end", with("END\n", ""), "END missing"},
      {"after_end", good + "END\n", "text after END"},
      {"no_line_end", good.substr(0, good.size() - 1), "no line end"},
  };
  const std::string file = path("bad.prt");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    write(file, r.text);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(file.c_str(), &recs, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_NE(fault.find(r.fault), std::string::npos) << fault;
    EXPECT_TRUE(recs.empty());
    // Starts at a nonzero value to show that a failed open sets the tag to 0 and does not just
    // leave it alone.
    tag_t part = 7;
    nx_load_status st;
    EXPECT_EQ(UF_PART_open(file.c_str(), &part, &st), NXK_ERR_BAD_PART_FILE);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(st.failed, 1);
    EXPECT_EQ(UF_PART_is_loaded(file.c_str()), 0);
    EXPECT_EQ(UF_PART_ask_display_part(), 0);
  }
  // The unchanged text must load, which shows that each refusal above came from its one change.
  write(file, good);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(file.c_str(), &recs, &fault), 0) << fault;
  // Ten lines give ten records, with the header and END counted too, so the index of a record is
  // its line number less one.
  ASSERT_EQ(recs.size(), 10u);
  EXPECT_EQ(recs[8].kind, "A");
  // The kind is kept apart from the fields, and a string arrives without its length and quotes, so
  // 1"K" becomes K.
  EXPECT_EQ(recs[8].fields, (std::vector<std::string>{"3", "K", "i", "-3", "0", "5"}));
}

// Runs the committed texts through reader, open and save. The valid ones must come out exactly as
// they went in, so they have to be in the writer's own form, and a change of that form means
// renewing them.
TEST_F(part_fixture, committed_part_texts_read_as_written) {
  struct row {
    const char* file;
    int status;
  } rows[] = {{"empty.prt", 0}, {"full.prt", 0}, {"dangling_member.prt", NXK_ERR_BAD_PART_FILE},
              {"version_2.prt", NXK_ERR_BAD_PART_FILE}, {"spline.prt", 0}, {"hyperbola.prt", 0},
              {"facet_model.prt", 0}, {"wcs.prt", 0}, {"datum_axis.prt", 0}, {"bsurface.prt", 0},
              {"sheet.prt", 0}, {"expressions.prt", 0}, {"features.prt", 0}, {"assembly.prt", 0}, {"sketch.prt", 0},
              {"smart.prt", 0}, {"pattern.prt", 0}, {"feature_boolean.prt", 0},
              {"views.prt", 0}, {"drawing_views.prt", 0}, {"view_edits.prt", 0}, {"camera_section.prt", 0},
              {"dynamic_section.prt", 0}, {"dynamic_section_turned.prt", 0},
              {"drafting_lettering.prt", 0},
              {"view_dangling.prt", NXK_ERR_BAD_PART_FILE}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.file);
    const std::string seed = std::string(CAD_TESTDATA_DIR) + "/fuzz/nx_prt/" + r.file;
    const std::string copy = path(r.file);
    // Works on a copy in the test's folder, so the committed text is only ever read.
    write(copy, read(seed));
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(copy.c_str(), &recs, &fault), r.status) << fault;
    tag_t part = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(copy.c_str(), &part, &st), r.status);
    // A refused text leaves no part open, so there is nothing to save or close.
    if (r.status) continue;
    ASSERT_EQ(UF_PART_save_as(path("out.prt").c_str()), 0);
    EXPECT_EQ(read(path("out.prt")), read(seed));
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
  // What the full text holds, read back through the routines.
  tag_t part = 0;
  nx_load_status st;
  // This is the copy the loop above made, so full.prt has to stay among the rows.
  ASSERT_EQ(UF_PART_open(path("full.prt").c_str(), &part, &st), 0);
  tag_t t = 0;
  ASSERT_EQ(UF_OBJ_cycle_all(part, &t), 0);
  char name[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(UF_OBJ_ask_name(t, name), 0);
  // The name holds a line feed, a backslash and a quote. The line feed matters most, as records in
  // the file end at one.
  EXPECT_STREQ(name, "ENT\n\\\"1");
  struct layer_row {
    int layer, status;
  } layers[] = {{5, UF_LAYER_WORK_LAYER}, {1, UF_LAYER_ACTIVE_LAYER}, {7, UF_LAYER_REFERENCE_LAYER},
                {9, UF_LAYER_INACTIVE_LAYER}};
  for (const layer_row& l : layers) {
    int status = 0;
    ASSERT_EQ(UF_LAYER_ask_status(l.layer, &status), 0);
    EXPECT_EQ(status, l.status) << l.layer;
  }
  int locked = 0;
  ASSERT_EQ(UF_ATTR_get_user_attribute_lock_with_title_and_type(t, "I", UF_ATTR_integer, &locked), 0);
  EXPECT_EQ(locked, 1);
  int n = 0;
  tag_t* dwgs = nullptr;
  ASSERT_EQ(UF_DRAW_ask_drawings(&n, &dwgs), 0);
  ASSERT_EQ(n, 1);
  nx_drawing_info info;
  ASSERT_EQ(UF_DRAW_ask_drawing_info(dwgs[0], &info), 0);
  EXPECT_EQ(info.width, 11.0);
  UF_free(dwgs);
  tag_t cat = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_layer_category_type, &cat), 0);
  nx_category_info ci;
  ASSERT_EQ(UF_LAYER_ask_category_info(cat, &ci), 0);
  EXPECT_STREQ(ci.name, "ALL");
  EXPECT_STREQ(ci.description, "lines.");
  int members = 0;
  // The mask has an entry for each layer, with layer 1 at index 0. A sum of 2 together with both
  // end entries set shows that the layers between are clear.
  for (int v : ci.layer_mask) members += v;
  EXPECT_EQ(members, 2);
  EXPECT_EQ(ci.layer_mask[0], 1);
  EXPECT_EQ(ci.layer_mask[255], 1);
  // The object t is of another type, so the refusal depends on the type of a tag that is itself
  // valid.
  EXPECT_EQ(UF_LAYER_ask_category_info(t, &ci), NXK_ERR_WRONG_TYPE);
}

// The files of `dir` whose names start with `prefix`.
std::vector<std::string> files_from(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(part_fixture, a_failed_save_keeps_the_earlier_file_and_leaves_no_temporary) {
  const std::string file = path("keep.prt");
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(file.c_str(), UF_PART_metric, &part), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string before = read(file);
  // An object record for a point is about 50 bytes, so 40 of them add some 2000 bytes, far more
  // than the 64 spare bytes allowed below.
  for (int i = 0; i < 40; ++i) make(part, UF_point_type);
  // The disk fills half-way through the new text (a file size limit: root writes anyway).
  struct sigaction ignore {}, old {};
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with an error that the save can handle.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit lim{}, was{};
  getrlimit(RLIMIT_FSIZE, &was);
  lim = was;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  lim.rlim_cur = before.size() + 64;
  setrlimit(RLIMIT_FSIZE, &lim);
  // The result is kept and checked only after the limit is restored, because the limit holds for
  // every file the process writes, including a log of the test output.
  const int s = UF_PART_save();
  setrlimit(RLIMIT_FSIZE, &was);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(s, NXK_ERR_NO_FILE);
  EXPECT_EQ(read(file), before);
  // The changes are still only in memory, so the part must go on counting as modified.
  EXPECT_EQ(UF_PART_is_modified(part), 1);
  EXPECT_EQ(files_from(dir(), "keep.prt"), std::vector<std::string>{"keep.prt"});
  // A target that is a folder cannot be replaced: the folder stays, no temporary beside it.
  ASSERT_EQ(UF_PART_new(path("dir.prt").c_str(), UF_PART_metric, &part), 0);
  // The folder is made after the part, because a new part is refused when its name already exists
  // on disk.
  std::filesystem::create_directories(path("dir.prt/inside"));
  EXPECT_EQ(UF_PART_save(), NXK_ERR_NO_FILE);
  EXPECT_TRUE(std::filesystem::is_directory(path("dir.prt/inside")));
  EXPECT_EQ(files_from(dir(), "dir.prt"), std::vector<std::string>{"dir.prt"});
}

// A temporary that a killed save left (its process gone) goes at the next save of its target;
// one of a running process stays.
TEST_F(part_fixture, a_save_removes_the_temporaries_of_killed_saves_of_its_target) {
  const std::string file = path("t.prt");
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  // Until the child is waited for, its pid still belongs to a process, though one that has ended.
  // After the wait the pid stands for a process that is gone.
  waitpid(gone, nullptr, 0);
  write(file + ".nxk_tmp." + std::to_string(gone) + ".1", "half");
  // A temporary's name is the target, .nxk_tmp., the pid of the saving process and a number. The
  // parent of this test is a running process other than the test itself, so its file must stay.
  write(file + ".nxk_tmp." + std::to_string(getppid()) + ".1", "running");
  // Carries the same dead pid but belongs to another target, so a save of t.prt must not touch it.
  write(path("other.prt.nxk_tmp.") + std::to_string(gone) + ".1", "another target's");
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(file.c_str(), UF_PART_metric, &part), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(files_from(dir(), "t.prt"),
            (std::vector<std::string>{"t.prt", "t.prt.nxk_tmp." + std::to_string(getppid()) + ".1"}));
  EXPECT_EQ(files_from(dir(), "other.prt").size(), 1u);
}

// Processes saving one name at once: each save replaces the file whole, so the part left
// is one whole save's text.
TEST_F(part_fixture, parallel_saves_of_one_name_leave_one_whole_part) {
  const std::string file = path("shared.prt");
  std::vector<pid_t> kids;
  for (int k = 0; k < 6; ++k) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child starts with a copy of the parent's session, so it resets that and initializes
      // again before making parts of its own.
      nxk_reset();
      UF_initialize();
      tag_t part = 0;
      int bad = 0;
      for (int round = 0; round < 20; ++round) {
        // This name is never saved to disk, only shared.prt is, so the same name can be used again
        // in every round.
        if (UF_PART_new(path("own" + std::to_string(k) + ".prt").c_str(), UF_PART_metric, &part)) bad = 1;
        // Child k makes 10k + 1 points, so a whole file holds 1, 11, 21, 31, 41 or 51 of them.
        for (int i = 0; i <= k * 10; ++i) make(part, UF_point_type);
        if (UF_PART_save_as(file.c_str()) != 0) bad = 1;
        UF_PART_close_all();
      }
      // Leaves at once, so the child does not return into the test runner and go on with the
      // remaining tests. The exit code is the only result the parent sees; a failed EXPECT in the
      // child does not count in the parent.
      _exit(bad);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(file.c_str(), &recs, &fault), 0) << fault;
  int points = 0;
  for (const auto& r : recs) points += r.kind == "O";
  // Every child's count leaves 1 when divided by 10, whichever save came last. For example, 31
  // points are the whole text of child 3.
  EXPECT_EQ(points % 10, 1) << points;
  EXPECT_EQ(files_from(dir(), "shared.prt"), std::vector<std::string>{"shared.prt"});
}

// What cannot be a part file is refused as soon as it is seen, with its line.
TEST_F(part_fixture, a_part_file_that_never_ends_is_refused_with_its_line) {
  struct row {
    const char* name;
    std::string file;
    const char* fault;
  } rows[] = {
      {"a_device_of_zero_bytes", "/dev/zero", "line 1: byte 0x00 is not printable ASCII"},
      {"a_tab_on_line_2", "", "line 2: byte 0x09 is not printable ASCII"},
  };
  write(path("tab.prt"), "NXKPRT 1\nPART\t1\n");
  // The file's path depends on the test's folder, so the row is completed here.
  rows[1].file = path("tab.prt");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(r.file.c_str(), &recs, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_EQ(fault, r.fault);
    tag_t part = 0;
    nx_load_status st;
    EXPECT_EQ(UF_PART_open(r.file.c_str(), &part, &st), NXK_ERR_BAD_PART_FILE);
    // The reason reaches the caller through the code's text.
    char text[NXK_TEXT_BUFSIZE];
    // Asked right after the failed open, since the text for this code includes the reason of that
    // particular refusal.
    ASSERT_EQ(UF_get_fail_message(NXK_ERR_BAD_PART_FILE, text), 0);
    EXPECT_EQ(std::string(text), std::string("Part file is not valid - ") + r.fault);
  }
  // Past the bound: a file of printable bytes longer than a part file may be.
  const std::string big = path("big.prt");
  {
    std::ofstream f(big, std::ios::binary);
    const std::string chunk(1 << 20, 'x');
    for (long long n = 0; n <= NXK_MAX_PART_FILE_BYTES; n += chunk.size()) f << chunk;
  }
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_file(big.c_str(), &recs, &fault), NXK_ERR_BAD_PART_FILE);
  EXPECT_EQ(fault, "line 1: the file is longer than " + std::to_string(NXK_MAX_PART_FILE_BYTES) + " bytes");
  // Removed at once because of its size.
  std::filesystem::remove(big);
}

// The rows depend on their order. The three refused files must leave load_components at 1, and
// only the last one sets it to 0 and supplies the search directory checked after the loop.
TEST_F(part_fixture, load_options_files) {
  struct row {
    const char* name;
    const char* text;  // null: no file
    int status;
    int load_components;
  } rows[] = {
      {"missing", nullptr, NXK_LOAD_OPTIONS_MISSING, 1},
      {"unknown_key", "load_everything 1\n", NXK_LOAD_OPTIONS_INVALID, 1},
      {"out_of_range", "load_components 7\n", NXK_LOAD_OPTIONS_INVALID, 1},
      {"valid", "# ours\nload_components 0\nload_options 1\nsearch_directory /a b\n", 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string file = path(std::string(r.name) + ".def");
    if (r.text) write(file, r.text);
    EXPECT_EQ(UF_ASSEM_restore_load_options(file.c_str()), r.status);
    nx_assem_options o;
    ASSERT_EQ(UF_ASSEM_ask_assem_options(&o), 0);
    EXPECT_EQ(o.load_components, r.load_components);
  }
  int n = 0;
  char** dirs = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_search_directories(&n, &dirs), 0);
  ASSERT_EQ(n, 1);
  // The value runs to the end of its line, so a folder name with a blank stays one entry.
  EXPECT_STREQ(dirs[0], "/a b");
  UF_free_string_array(n, dirs);
  nx_assem_options o;
  UF_ASSEM_ask_assem_options(&o);
  o.load_wave_data = 3;
  EXPECT_EQ(UF_ASSEM_set_assem_options(&o), NXK_ERR_INVALID_ARG);
  // Everything the session handed out must be released by now, which includes the directory list
  // freed above.
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

}  // namespace
