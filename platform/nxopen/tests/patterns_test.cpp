// Pattern parts placed by uc5823: what the pattern keeps, the part file's P record (save-
// open-save identical, broken records refused) and the refusals.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// Gives every test a saved part on disk, frame.prt, to be placed as a pattern, and an open part,
// dwg.prt, to place it in.
struct patterns : nx_fixture {
  tag_t part = 0;
  std::string frame;
  void SetUp() override {
    nx_fixture::SetUp();
    frame = path("frame.prt");
    tag_t f = 0;
    ASSERT_EQ(UF_PART_new(frame.c_str(), UF_PART_metric, &f), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    // The frame is closed again, so it is found by its file and not as a loaded part.
    ASSERT_EQ(UF_PART_close(f, 0, 1), 0);
    // Created last so that it is the current part, because uc5823 takes no part tag and places
    // into that one.
    ASSERT_EQ(UF_PART_new(path("dwg.prt").c_str(), UF_PART_metric, &part), 0);
  }
  static void write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
};

// The first nine values are a rotation by a quarter turn, the next three the position, and the
// last the scale. With no two axes in their usual place and an uneven position, swapped or dropped
// values show up.
const double k_place[13] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 120.5, 30, 0, 2};

TEST_F(patterns, a_pattern_keeps_its_file_and_placement_across_a_save) {
  tag_t pat = 0, unnamed = 0;
  ASSERT_EQ(uc5823(frame.c_str(), "FRAME_A3", 1, k_place, &pat), 0);
  // With an empty name the pattern is called after its file without folder and extension, so
  // frame.prt gives frame.
  ASSERT_EQ(uc5823(frame.c_str(), "", 2, k_place, &unnamed), 0);
  char name[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(UF_OBJ_ask_name(pat, name), 0);
  EXPECT_STREQ(name, "FRAME_A3");
  ASSERT_EQ(UF_OBJ_ask_name(unnamed, name), 0);
  EXPECT_STREQ(name, "frame");
  int type = 0, subtype = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(pat, &type, &subtype), 0);
  EXPECT_EQ(type, UF_pattern_type);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("dwg.prt"));
  // The record ends with the mode, 1, followed by the 13 placement values in the order they were
  // passed.
  EXPECT_NE(text.find(" 1 0 1 0 -1 0 0 0 0 1 120.5 30 0 2\n"), std::string::npos) << text;
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("dwg.prt").c_str(), &again, &st), 0);
  tag_t t = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(again, UF_pattern_type, &t), 0);
  char file[NXK_PART_NAME_BUFSIZE];
  int mode = 0;
  double params[13];
  ASSERT_EQ(nxk_ask_pattern(t, file, &mode, params), 0);
  EXPECT_EQ(std::string(file), frame);
  EXPECT_EQ(mode, 1);
  // Exact comparison is fair here, as each of these values has an exact binary form.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(params[i], k_place[i]) << i;
  ASSERT_EQ(UF_PART_save_as(path("dwg2.prt").c_str()), 0);
  EXPECT_EQ(read(path("dwg2.prt")), text);
  // Broken pattern records.
  const size_t at = text.find("\nP ") + 1;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  auto with = [&](const std::string& replacement) {
    std::string t2 = text;
    t2.replace(at, line.size(), replacement);
    return t2;
  };
  // Everything before the mode, so each row below can supply its own mode and placement.
  const std::string head = line.substr(0, line.find(" 1 0 1 0 -1"));
  struct row {
    std::string text;
    const char* fault;
  } rows[] = {
      {with(head + " 3 0 1 0 -1 0 0 0 0 1 120.5 30 0 2"), "scale mode"},
      {with(head + " 1 0 1 0 -1 0 0 0 0 1 120.5 30 0 0"), "a pattern's placement is not valid"},
      {with(head + " 1 1 1 0 -1 0 0 0 0 1 120.5 30 0 2"), "a pattern's placement is not valid"},
      {with(head + " 1 0 1 0 -1 0 0 0 0 1 120.5 30 0"), "line 7: a field is missing"},
      {text.substr(0, at) + text.substr(at + line.size() + 1), "has no payload"},
  };
  // In order, the rows have an unknown mode, a scale of 0, a first axis of 1 1 0 that is not of
  // unit length, a missing last value, and no P record at all, which leaves the pattern object
  // without its data.
  for (const row& r : rows) {
    write(path("b.prt"), r.text);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(path("b.prt").c_str(), &recs, &fault), NXK_ERR_BAD_PART_FILE)
        << r.fault;
    EXPECT_NE(fault.find(r.fault), std::string::npos) << r.fault << " / " << fault;
  }
}

// The origin marker switched off is kept with the pattern; the defaults write nothing.
TEST_F(patterns, display_settings_are_saved_with_the_pattern) {
  tag_t pat = 0, plain = 0;
  ASSERT_EQ(uc5823(frame.c_str(), "A", 1, k_place, &pat), 0);
  ASSERT_EQ(uc5823(frame.c_str(), "B", 1, k_place, &plain), 0);
  // The third setting is 2, which is out of range, and the call is refused as a whole.
  EXPECT_EQ(UF_PATT_set_params(pat, 0, 0, 2), NXK_ERR_INVALID_ARG);
  tag_t point = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &point), 0);
  EXPECT_EQ(UF_PATT_set_params(point, 0, 0, 0), NXK_ERR_WRONG_TYPE);
  ASSERT_EQ(UF_PATT_set_params(pat, 0, 0, 0), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("dwg.prt"));
  // The three settings follow the scale only for the pattern that was changed. The other record
  // ends right after the scale, which is what the next search finds.
  EXPECT_NE(text.find(" 120.5 30 0 2 0 0 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 120.5 30 0 2\n"), std::string::npos) << text;
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("dwg.prt").c_str(), &again, &st), 0);
  int settings[3] = {9, 9, 9};
  // The cycle gives tag 0 after the last pattern, and that ends the loop.
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(again, UF_pattern_type, &t) == 0 && t;) {
    char name[NXK_TEXT_BUFSIZE];
    ASSERT_EQ(UF_OBJ_ask_name(t, name), 0);
    ASSERT_EQ(nxk_pattern_display(t, settings), 0);
    // Pattern A had its first setting switched off. Pattern B was never changed and must report
    // the default 1, although the file says nothing about it.
    EXPECT_EQ(settings[0], std::string(name) == "A" ? 0 : 1) << name;
  }
  ASSERT_EQ(UF_PART_save_as(path("dwg2.prt").c_str()), 0);
  EXPECT_EQ(read(path("dwg2.prt")), text);
  // Written defaults, or a setting out of range, are refused.
  for (const char* tail : {" 1 0 0", " 0 2 0"}) {
    std::string t2 = text;
    // The 20 is the length of the text searched for, line feed included, and must change with it.
    t2.replace(t2.find(" 120.5 30 0 2 0 0 0\n"), 20, std::string(" 120.5 30 0 2") + tail + "\n");
    write(path("b.prt"), t2);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(path("b.prt").c_str(), &recs, &fault), NXK_ERR_BAD_PART_FILE) << tail;
  }
}

// uc5822 gives what the pattern is now: its name (renamed), layer, view dependence and
// whether its part file can still be read.
TEST_F(patterns, pattern_data_read_back) {
  tag_t spare = 0, pat = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &spare), 0);
  ASSERT_EQ(uc5823(frame.c_str(), "A", 1, k_place, &pat), 0);
  ASSERT_EQ(UF_OBJ_set_name(pat, "TITLE_BLOCK"), 0);
  ASSERT_EQ(UF_OBJ_set_layer(pat, 7), 0);
  char name[NXK_TEXT_BUFSIZE], file[NXK_PART_NAME_BUFSIZE];
  int dep = 9, layer = 0, retrieved = 0;
  double params[13];
  ASSERT_EQ(uc5822(pat, name, file, &dep, &layer, &retrieved, params), 0);
  EXPECT_STREQ(name, "TITLE_BLOCK");
  EXPECT_EQ(std::string(file), frame);
  EXPECT_EQ(dep, 0);
  EXPECT_EQ(layer, 7);
  EXPECT_EQ(retrieved, 1);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(params[i], k_place[i]) << i;

  nx_drawing_info info;
  info.size_state = UF_DRAW_METRIC_SIZE;
  info.size_code = 4;
  tag_t sheet = 0;
  ASSERT_EQ(UF_DRAW_create_drawing("SH", &info, &sheet), 0);
  // Makes the pattern belong to a view of the new sheet, so the dependence read below changes from
  // 0 to 1.
  ASSERT_EQ(uc6402("SH@0", pat), 0);
  // With the file gone the call still succeeds and gives the data kept in the pattern. Only the
  // last flag drops to 0.
  std::remove(frame.c_str());
  ASSERT_EQ(uc5822(pat, name, file, &dep, &layer, &retrieved, params), 0);
  EXPECT_EQ(dep, 1);
  EXPECT_EQ(retrieved, 0);

  // The first tag is a live object of another type, the second is no tag at all, so the two codes
  // differ.
  for (tag_t bad : {spare, tag_t{987654}}) {
    layer = 5;
    EXPECT_EQ(uc5822(bad, name, file, &dep, &layer, &retrieved, params),
              bad == spare ? NXK_ERR_WRONG_TYPE : NXK_ERR_BAD_TAG);
    EXPECT_STREQ(name, "");
    // The 5 set before the call is gone, so a refused call clears its outputs and a caller cannot
    // take old values for an answer.
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(params[9], 0.0);
  }
}

TEST_F(patterns, patterns_that_cannot_be_placed_are_refused) {
  // A file that exists but is not a part gets its own code, different from the one for a missing
  // file.
  write(path("junk.prt"), "not a part\n");
  double turned[13], unscaled[13];
  std::copy(k_place, k_place + 13, turned);
  std::copy(k_place, k_place + 13, unscaled);
  turned[0] = 2;  // not orthonormal
  unscaled[12] = 0;
  struct row {
    std::string file;
    int mode;
    const double* params;
    int status;
  } rows[] = {{path("none.prt"), 1, k_place, NXK_ERR_NO_FILE},
              {path("junk.prt"), 1, k_place, NXK_ERR_BAD_PART_FILE},
              {frame, 3, k_place, NXK_ERR_INVALID_ARG},
              {frame, 1, turned, NXK_ERR_INVALID_ARG},
              {frame, 1, unscaled, NXK_ERR_INVALID_ARG}};
  for (const row& r : rows) {
    // Starts at a nonzero value to show that a refusal sets the tag to 0.
    tag_t pat = 7;
    EXPECT_EQ(uc5823(r.file.c_str(), "", r.mode, r.params, &pat), r.status) << r.file;
    EXPECT_EQ(pat, 0);
  }
  tag_t pat = 0;
  // A part's own tag is not accepted as an object tag, so the answer is a bad tag and not a wrong
  // type.
  EXPECT_EQ(nxk_ask_pattern(part, nullptr, nullptr, nullptr), NXK_ERR_BAD_TAG);
  ASSERT_EQ(UF_PART_close_all(), 0);
  // File, mode and placement are all valid here, so only the lack of an open part can cause the
  // refusal.
  EXPECT_EQ(uc5823(frame.c_str(), "", 1, k_place, &pat), NXK_ERR_NO_PART);
}

}  // namespace
