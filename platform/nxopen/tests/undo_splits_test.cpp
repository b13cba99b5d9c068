// Undo marks over the part stores and the kernel; splits of solids by a plane, the older
// extrusion and promotions of components' bodies, against closed-form volumes and boxes; the
// split's part file record.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/standin.h"
#include "support/nx_fixture.h"

namespace {

using pt = std::array<double, 3>;

// Each test starts with one metric part, p.prt, and the helpers build in whichever part is the
// work part at the time. The promotion tests reuse the whole fixture.
struct undo_split : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    // A filler: pids differ from positions.
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);
  }
  tag_t body_of(tag_t feature) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &b), 0);
    return b;
  }
  // With UF_NULLSIGN the block becomes a body of its own. With UF_POSITIVE it is joined to the
  // solid already there, which is how the three-piece test builds its U.
  tag_t block(pt c, const char* a, const char* b, const char* h, int sign = UF_NULLSIGN) {
    char* lens[3] = {const_cast<char*>(a), const_cast<char*>(b), const_cast<char*>(h)};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(sign, c.data(), lens, &f), 0);
    return body_of(f);
  }
  // A split takes the datum plane object and not the feature that made it, so the feature's first
  // object is returned, or 0 when it has none. The tag is copied out before the array is freed.
  tag_t dplane(pt o, pt n) {
    tag_t f = 0, *objs = nullptr;
    int k = 0;
    EXPECT_EQ(UF_MODL_create_fixed_dplane(o.data(), n.data(), &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_object(f, &k, &objs), 0);
    const tag_t plane = k ? objs[0] : 0;
    UF_free(objs);
    return plane;
  }
  double volume(tag_t body) {
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    // Cubic metres to cubic millimetres: 6e-6 becomes 6000.
    return mp[1] * 1e9;
  }
  // The box is the low corner followed by the high corner. ASSERT in this helper leaves only the
  // helper, so the calling test goes on after a failed query.
  void expect_box(tag_t body, std::array<double, 6> want) {
    double box[6];
    ASSERT_EQ(UF_MODL_ask_bounding_box(body, box), 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[static_cast<size_t>(i)], 1e-6) << i;
  }
  // The part as saved and the kernel's state.
  std::string dump() {
    // The save must come first, because the text is read back from p.prt on disk. UF_PART_save
    // acts on the work part, so p.prt has to be that part for both halves to describe the same
    // moment. The separator lets a test compare the part half alone.
    EXPECT_EQ(UF_PART_save(), 0);
    return read(path("p.prt")) + "\n--\n" + psk_dump();
  }
  // A closed rectangle from p0 along d1 by a and d2 by b, extruded along d3 by c (the box
  // tool of a box section).
  tag_t box_tool(pt p0, pt d1, pt d2, pt d3, double a, double b, const char* c) {
    // The corners run round the rectangle in order, so joining each to the next gives a loop that
    // does not cross itself. a and b are true lengths only when d1 and d2 are unit vectors.
    pt q[4];
    for (int i = 0; i < 3; ++i) {
      q[0][i] = p0[i];
      q[1][i] = p0[i] + a * d1[i];
      q[2][i] = p0[i] + a * d1[i] + b * d2[i];
      q[3][i] = p0[i] + b * d2[i];
    }
    nx_list_p curves = nullptr;
    EXPECT_EQ(UF_MODL_create_list(&curves), 0);
    for (int k = 0; k < 4; ++k) {
      nx_curve_line l;
      for (int i = 0; i < 3; ++i) {
        l.start_point[i] = q[k][i];
        // The modulo closes the loop: the fourth line, k = 3, ends at q[0].
        l.end_point[i] = q[(k + 1) % 4][i];
      }
      tag_t t = 0;
      EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
      UF_MODL_put_list_item(curves, t);
    }
    // The limits are distances from the section along d3, from 0 to c, so the section itself is
    // one end face of the box.
    char lo[] = "0.0";
    char* limits[2] = {lo, const_cast<char*>(c)};
    nx_list_p feats = nullptr;
    EXPECT_EQ(UF_MODL_create_extruded(curves, "0.0", limits, p0.data(), d3.data(), UF_NULLSIGN,
                                      &feats), 0);
    // Deletes the list only; the four lines stay in the part and so appear in later dumps.
    UF_MODL_delete_list(&curves);
    tag_t f = 0;
    if (feats) UF_MODL_ask_list_item(feats, 0, &f);
    UF_MODL_delete_list(&feats);
    return f ? body_of(f) : 0;
  }
  // Tests of refusals pass the status they expect in want. The pieces come back in the order the
  // call gave them, which the tests rely on.
  std::vector<tag_t> split(std::vector<tag_t> bodies, tag_t tool, int want = 0) {
    int n = 0;
    tag_t* out = nullptr;
    EXPECT_EQ(UF_MODL_split_body(static_cast<int>(bodies.size()), bodies.data(), tool, &n, &out),
              want);
    // A refused call should leave n at 0 and out null, which makes this an empty range and the
    // result an empty vector.
    std::vector<tag_t> got(out, out + n);
    UF_free(out);
    return got;
  }
};

TEST_F(undo_split, the_older_extrusion_makes_the_box_of_a_section) {
  // Edges 10, 20, 30 along X, Y and Z from (1, 2, 3).
  const tag_t b = box_tool({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 10, 20, "30");
  ASSERT_NE(b, 0);
  EXPECT_NEAR(volume(b), 6000, 1e-6);
  expect_box(b, {1, 2, 3, 11, 22, 33});
  // Along tilted axes: the box's volume holds, its corner sits at p0.
  const double r = std::sqrt(0.5);
  const tag_t t = box_tool({0, 0, 0}, {r, r, 0}, {-r, r, 0}, {0, 0, 1}, 10, 10, "5");
  EXPECT_NEAR(volume(t), 500, 1e-6);
  // The base corners are (0, 0), (10r, 10r), (0, 20r) and (-10r, 10r), so x spans about -7.07 to
  // 7.07 and y 0 to 14.14.
  expect_box(t, {-10 * r, 0, 0, 10 * r, 20 * r, 5});
}

TEST_F(undo_split, a_split_keeps_the_body_first_behind_the_plane) {
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  // Behind means the side the normal points away from. With the normal along +X that is x below
  // 10: 10 * 20 * 10 = 2000 behind and 20 * 20 * 10 = 4000 in front.
  const std::vector<tag_t> got = split({b}, dplane({10, 0, 0}, {1, 0, 0}));
  ASSERT_EQ(got.size(), 2u);
  // The piece behind the plane keeps the old tag, so a caller's handle on the body stays valid but
  // now names a smaller solid.
  EXPECT_EQ(got[0], b);
  EXPECT_NEAR(volume(got[0]), 2000, 1e-6);
  expect_box(got[0], {0, 0, 0, 10, 20, 10});
  EXPECT_NEAR(volume(got[1]), 4000, 1e-6);
  expect_box(got[1], {10, 0, 0, 30, 20, 10});
  // One feature holds both pieces.
  tag_t f = 0;
  // Asked of the new piece, to show that it belongs to the split and not to the block.
  ASSERT_EQ(UF_MODL_ask_object_feat(got[1], &f), 0);
  char* type = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_type(f, &type), 0);
  EXPECT_STREQ(type, "SPLIT_BODY");
  UF_free(type);
}

TEST_F(undo_split, a_plane_outside_leaves_the_body_whole) {
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(b, &faces), 0);
  UF_MODL_delete_list(&faces);
  const std::string before = dump();
  for (pt at : {pt{40, 0, 0}, pt{30, 0, 0}}) {  // apart, then touching a face
    const tag_t plane = dplane(at, {1, 0, 0});
    // Taken after the plane is made, since the datum plane is a change to the part in its own
    // right and would hide whether the split added anything.
    const std::string with_plane = dump();
    const std::vector<tag_t> got = split({b}, plane);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], b);
    EXPECT_EQ(dump(), with_plane);  // no feature, the body as it was
  }
  EXPECT_NEAR(volume(b), 6000, 1e-6);
  EXPECT_NE(before, "");
}

TEST_F(undo_split, three_pieces_come_behind_first_then_in_front) {
  // A U: a base and two posts; the plane z = 12 facing down has the post tops behind it.
  const tag_t b = block({0, 0, 0}, "30", "10", "10");
  // Each post runs from z = 5 to 20 and sinks 5 into the base, so the join has a real overlap and
  // 10 of the post stands clear.
  block({0, 0, 5}, "5", "10", "15", UF_POSITIVE);
  block({25, 0, 5}, "5", "10", "15", UF_POSITIVE);
  // With the normal pointing down, behind is z above 12, so the two post tops come before the
  // base.
  const std::vector<tag_t> got = split({b}, dplane({0, 0, 12}, {0, 0, -1}));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], b);
  // Both tops are 8 high and measure 400, so the loop holds whichever comes first; only the tag
  // check above ties one of them to b.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(volume(got[i]), 5 * 10 * 8, 1e-6);
    double box[6];
    UF_MODL_ask_bounding_box(got[i], box);
    EXPECT_NEAR(box[2], 12, 1e-6);
  }
  // The base keeps a stub of each post from z = 10 to 12, which makes 3000 + 2 * 100 = 3200. With
  // the two tops that adds up to the whole U, 4000.
  EXPECT_NEAR(volume(got[2]), 3000 + 2 * 5 * 10 * 2, 1e-6);
  expect_box(got[2], {0, 0, 0, 30, 10, 12});
}

TEST_F(undo_split, split_refusals_change_nothing) {
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  const tag_t plane = dplane({10, 0, 0}, {1, 0, 0});
  tag_t point = 0;
  const double at[3] = {1, 1, 1};
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  // The plane and the point already exist here, so any difference at the end comes from the
  // refused calls.
  const std::string before = dump();
  struct row {
    const char* name;
    std::vector<tag_t> bodies;
    tag_t tool;
    int status;
  };
  // One bad entry refuses the whole call, even when the same body would be accepted alone. A solid
  // given as the tool fails on its type, just as the point does.
  const row rows[] = {
      {"no bodies", {}, plane, NXK_ERR_INVALID_ARG},
      {"a body twice", {b, b}, plane, NXK_ERR_INVALID_ARG},
      {"a point for a body", {point}, plane, NXK_ERR_WRONG_TYPE},
      {"a point for a plane", {b}, point, NXK_ERR_WRONG_TYPE},
      {"the tool among the bodies", {b}, b, NXK_ERR_WRONG_TYPE},
      {"a bad tag", {b + 999}, plane, NXK_ERR_BAD_TAG},
  };
  for (const row& r : rows) {
    // Names the row in failures raised inside split, which would otherwise look alike for every
    // row.
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(split(r.bodies, r.tool, r.status).empty());
  }
  // One comparison covers all the rows, so a failure here says that some row changed the state but
  // not which.
  EXPECT_EQ(dump(), before);
}

TEST_F(undo_split, a_split_saves_opens_and_refuses_a_bad_record) {
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  ASSERT_EQ(split({b}, dplane({10, 0, 0}, {1, 0, 0})).size(), 2u);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("p.prt"));
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &again, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  // Opening and saving again must reproduce the text exactly, so the split's record has to carry
  // everything needed to write it once more.
  EXPECT_EQ(read(path("p.prt")), first);
  // The split's record with one plane value less.
  const std::string key = "FEATURE 2 " + std::to_string(NXK_FEATURE_SPLIT_BODY) + " ";
  const size_t at = first.find(key);
  ASSERT_NE(at, std::string::npos);
  const size_t end = first.find('\n', at);
  std::string line = first.substr(at, end - at);
  std::vector<std::string> w;
  // Cuts at single spaces. The last word ends at line.size(), after which i passes the end and the
  // loop stops.
  for (size_t i = 0, j; i <= line.size(); i = j + 1) {
    j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    w.push_back(line.substr(i, j - i));
  }
  // w[4] counts the words that follow it, nr of them, so w[5 + nr] is the count for the values
  // closing the line.
  const size_t nr = std::stoul(w[4]);
  // The count drops together with the last value, so the two still agree and the reader can object
  // only to a split having too few values.
  w[5 + nr] = std::to_string(std::stoul(w[5 + nr]) - 1);
  w.pop_back();
  std::string bad;
  for (const std::string& x : w) bad += (bad.empty() ? "" : " ") + x;
  std::vector<nxk_prt_record> recs;
  std::string fault;
  // Only this one line differs from a text that has just been opened without complaint.
  EXPECT_EQ(nxk_read_part_text(first.substr(0, at) + bad + first.substr(end), &recs, &fault),
            NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("SPLIT_BODY"), std::string::npos) << fault;
}

TEST_F(undo_split, the_committed_seeds_open_and_save_as_written) {
  for (const char* file : {"split_body.prt", "promotion.prt", "smart_records.prt"}) {
    SCOPED_TRACE(file);
    const std::string seed = read(std::string(CAD_TESTDATA_DIR) + "/fuzz/nx_prt/" + file);
    ASSERT_NE(seed, "");
    std::vector<nxk_prt_record> recs;
    std::string fault;
    // Parsed on its own first, so that a format error is reported with the reader's fault text
    // before a part is opened.
    EXPECT_EQ(nxk_read_part_text(seed, &recs, &fault), 0) << fault;
    // The seed is copied into the test's own directory, so the committed file is neither opened as
    // a part nor written to.
    FILE* f = std::fopen(path(file).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(seed.c_str(), f);
    std::fclose(f);
    tag_t opened = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path(file).c_str(), &opened, &st), 0);
    ASSERT_EQ(UF_PART_save_as(path("out.prt").c_str()), 0);
    EXPECT_EQ(read(path("out.prt")), seed);
    // Every round saves as out.prt, so the part now bearing that name must be closed before the
    // next one. The first round also closes the part made by SetUp.
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
}

TEST_F(undo_split, undo_to_a_visible_mark_gives_the_dump_before_it) {
  NXOpen::Session* s = NXOpen::Session::GetSession();
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  // Taken before the mark is set, because undoing to a visible mark removes the mark as well, and
  // the kernel's dump would show one that was there.
  const std::string before = dump();
  const auto start = s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
  // A box tool split by a plane, the body renamed and cut, then an invisible mark.
  const tag_t tool = box_tool({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 10, 10, "10");
  const std::vector<tag_t> pieces = split({tool}, dplane({10, 0, 0}, {1, 0, 0}));
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_EQ(UF_OBJ_set_name(b, "CUT"), 0);
  // The plane z = 4 passes through the block, so the undo also has to rejoin a body that was there
  // before the mark.
  EXPECT_EQ(split({b}, dplane({0, 0, 4}, {0, 0, 1})).size(), 2u);
  s->SetUndoMark(NXOpen::Session::MarkVisibilityInvisible, "Intersect");
  // Marks are numbered one after the other, and the report lists them oldest first with their
  // visibility.
  EXPECT_NE(nxk_session_report().find("undo marks 2 " + std::to_string(start) +
                                      ":visible:Start " + std::to_string(start + 1) +
                                      ":invisible:Intersect\n"),
            std::string::npos)
      << nxk_session_report();
  // The last visible mark is Start: both go.
  s->UndoLastNVisibleMarks(1);
  // A single comparison covers the curves, the planes, both splits and the rename, in the part and
  // in the kernel.
  EXPECT_EQ(dump(), before);
  EXPECT_NEAR(volume(b), 6000, 1e-6);
  EXPECT_EQ(UF_OBJ_ask_status(pieces[1]), 0);  // made after the mark: names nothing
  EXPECT_NE(nxk_session_report().find("undo marks 0\n"), std::string::npos);
  // No visible mark left.
  try {
    // Caught by hand and not with EXPECT_THROW, so that the error code can be checked too.
    s->UndoLastNVisibleMarks(1);
    ADD_FAILURE() << "no mark to undo";
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_INVALID_ARG);
  }
}

TEST_F(undo_split, undo_to_a_mark_keeps_it_and_drops_the_later_ones) {
  NXOpen::Session* s = NXOpen::Session::GetSession();
  const tag_t b = block({0, 0, 0}, "30", "20", "10");
  const auto m1 = s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "One");
  // Here the dump follows the mark: undoing to a mark keeps it, so the text to return to must
  // already include it in the kernel half.
  const std::string at_one = dump();
  ASSERT_EQ(UF_OBJ_set_color(b, 7), 0);
  const auto m2 = s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Two");
  const std::string at_two = dump();
  block({50, 0, 0}, "1", "1", "1");
  // With a null name the mark is found by its id alone.
  EXPECT_EQ(s->UndoToMarkWithStatus(m2, nullptr), 0);
  EXPECT_EQ(dump(), at_two);
  // Undo again to the same mark: it stayed.
  ASSERT_EQ(UF_OBJ_set_color(b, 9), 0);
  EXPECT_EQ(s->UndoToMarkWithStatus(m2, "Two"), 0);
  EXPECT_EQ(dump(), at_two);
  // Going back to the first mark also takes back the colour 7, which was set between the two
  // marks.
  EXPECT_EQ(s->UndoToMarkWithStatus(m1, "One"), 0);
  EXPECT_EQ(dump(), at_one);
  // Mark two went with the undo to one; a wrong name or an unknown mark changes nothing.
  ASSERT_EQ(UF_OBJ_set_color(b, 11), 0);
  const std::string changed = dump();
  // The unary plus turns each lambda into a plain function pointer. Without it the two would have
  // different types and could not share one initializer list.
  for (auto call : {+[](NXOpen::Session* x, unsigned m) { x->UndoToMarkWithStatus(m, ""); },
                    +[](NXOpen::Session* x, unsigned m) { x->DeleteUndoMark(m, ""); }}) {
    try {
      call(s, m2);
      ADD_FAILURE() << "mark two is gone";
    } catch (const NXOpen::NXException& e) {
      EXPECT_EQ(e.ErrorCode(), NXK_ERR_INVALID_ARG);
    }
  }
  // The id is valid here, but a name that is given must match the mark's own.
  EXPECT_THROW(s->UndoToMarkWithStatus(m1, "Two"), NXOpen::NXException);
  EXPECT_EQ(dump(), changed);
  // Deleting undoes nothing; the kernel forgets its mark too.
  s->DeleteUndoMark(m1, "One");
  const std::string after = dump();
  // Only the part half, up to the separator, must be unchanged; the kernel half differs because
  // its mark is gone.
  EXPECT_EQ(after.substr(0, after.find("\n--\n")), changed.substr(0, changed.find("\n--\n")));
  EXPECT_EQ(after.find("class 5803"), std::string::npos);
  EXPECT_NE(nxk_session_report().find("undo marks 0\n"), std::string::npos);
  // The call log has the members.
  std::string log = nxk_call_log_text();
  EXPECT_NE(log.find("Session::SetUndoMark(0,One,"), std::string::npos) << log;
  EXPECT_NE(log.find("Session::DeleteUndoMark("), std::string::npos);
}

TEST_F(undo_split, parts_loaded_after_a_mark_close_and_parts_closed_stay_closed) {
  NXOpen::Session* s = NXOpen::Session::GetSession();
  block({0, 0, 0}, "30", "20", "10");
  tag_t other = 0;
  ASSERT_EQ(UF_PART_new(path("other.prt").c_str(), UF_PART_metric, &other), 0);
  block({0, 0, 0}, "1", "1", "1");
  ASSERT_EQ(UF_PART_save(), 0);
  // Making other.prt moved the work to it. The first part is made current again before the mark,
  // so that the undo has a known display and work part to restore.
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(part), 0);
  const std::string kernel_before = psk_dump();
  s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
  // Closed after the mark: its body goes with it.
  ASSERT_EQ(UF_PART_close(other, 1, 1), 0);
  // Made after the mark, with a body in the kernel.
  tag_t later = 0;
  // This changes the display and work parts once more, and the undo must take that back along with
  // the part.
  ASSERT_EQ(UF_PART_new(path("later.prt").c_str(), UF_PART_metric, &later), 0);
  block({5, 5, 5}, "2", "2", "2");
  s->UndoLastNVisibleMarks(1);
  EXPECT_EQ(UF_PART_is_loaded(path("later.prt").c_str()), 0);
  EXPECT_EQ(UF_PART_is_loaded(path("other.prt").c_str()), 0);
  EXPECT_EQ(UF_PART_ask_display_part(), part);
  EXPECT_EQ(UF_ASSEM_ask_work_part(), part);
  // The kernel holds the first part's body only: the closed part's came back with the undo
  // and went again.
  const std::string kernel_after = psk_dump();
  // The earlier dump held the bodies of two parts, and other.prt's body must not outlive its part.
  EXPECT_NE(kernel_after, kernel_before);
  int bodies = 0;
  // Stepping at by one after each hit keeps the search from finding the same place again. The
  // space after the number stops longer numbers from matching.
  for (size_t at = 0; (at = kernel_after.find("class 5006 ", at)) != std::string::npos; ++at) ++bodies;
  EXPECT_EQ(bodies, 1);
  // p.prt is the work part again, so it must still save after the undo.
  EXPECT_NE(dump(), "");
}

// The names a part answers to follow a rename, an undo that takes it back, a close and an
// open again, each asked for in between.
TEST_F(undo_split, parts_are_found_by_the_names_they_have_now) {
  NXOpen::Session* s = NXOpen::Session::GetSession();
  const std::string first = path("p.prt"), renamed = path("renamed.prt");
  // Puts p.prt on disk under its first name, which the open near the end needs.
  ASSERT_EQ(UF_PART_save(), 0);
  s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
  ASSERT_EQ(UF_PART_save_as(renamed.c_str()), 0);
  // Each lookup happens between two changes of name, so an answer remembered from an earlier step
  // would fail here.
  EXPECT_EQ(UF_PART_ask_part_tag(first.c_str()), 0);
  EXPECT_EQ(UF_PART_ask_part_tag(renamed.c_str()), part);
  s->UndoLastNVisibleMarks(1);
  EXPECT_EQ(UF_PART_ask_part_tag(first.c_str()), part);
  EXPECT_EQ(UF_PART_ask_part_tag(renamed.c_str()), 0);
  EXPECT_EQ(UF_PART_is_loaded(renamed.c_str()), 0);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  EXPECT_EQ(UF_PART_ask_part_tag(first.c_str()), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(first.c_str(), &again, &st), 0);
  // Opening gives the part a new tag, so the one kept in part names nothing after the close.
  EXPECT_NE(again, part);
  EXPECT_EQ(UF_PART_ask_part_tag(first.c_str()), again);
  EXPECT_EQ(UF_PART_is_loaded(first.c_str()), 1);
}

TEST_F(undo_split, a_mark_forgotten_by_the_session_and_a_fault) {
  NXOpen::Session* s = NXOpen::Session::GetSession();
  s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Left");
  EXPECT_NE(nxk_session_report().find(":visible:Left\n"), std::string::npos);
  // The UF call and the session work on the same marks, so clearing them here must empty the
  // session's report.
  EXPECT_EQ(UF_UNDO_delete_all_marks(), 0);
  EXPECT_NE(nxk_session_report().find("undo marks 0\n"), std::string::npos);
  EXPECT_THROW(s->SetUndoMark(static_cast<NXOpen::Session::MarkVisibility>(2), "Bad"),
               NXOpen::NXException);
  // Arms a fault under the name the call has in the log, so the next SetUndoMark throws with this
  // code.
  ASSERT_EQ(nxk_fault("Session::SetUndoMark", 1, 990035, 0), 0);
  try {
    s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Faulted");
    ADD_FAILURE();
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), 990035);
  }
  // A call that fails must not leave a mark half made.
  EXPECT_NE(nxk_session_report().find("undo marks 0\n"), std::string::npos);
}

struct promotion : undo_split {};

TEST_F(promotion, a_component_body_is_copied_where_its_occurrence_lies) {
  // The leaf holds a 4 x 5 x 6 block at (1, 2, 3); the top places it at (100, 0, 0) turned
  // 90 degrees about Z.
  tag_t leaf_body = block({1, 2, 3}, "4", "5", "6");
  // The assembly adds the leaf by its file name, so the block has to be on disk first.
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t top = 0, inst = 0;
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  tag_t e = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("pad=1", &e), 0);
  // The six numbers are the directions of the component's X and Y axes in the top part: X turns to
  // +Y and Y to -X, and Z follows from the two.
  const double o[3] = {100, 0, 0}, turned[6] = {0, 1, 0, -1, 0, 0};
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("p.prt").c_str(), "", "L", o, turned, 0,
                                          &inst, &st), 0);
  const tag_t root = UF_ASSEM_ask_root_part_occ(top);
  tag_t* kids = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(root, &kids), 1);
  const tag_t occ_part = kids[0];
  UF_free(kids);
  tag_t occ = 0;
  // Starts from 0 and walks the occurrence's entities until the first solid body; type and subtype
  // must both match. Running out of entities leaves occ at 0, which the next ASSERT catches.
  for (tag_t t = UF_ASSEM_cycle_ents_in_part_occ(occ_part, 0); t && !occ;
       t = UF_ASSEM_cycle_ents_in_part_occ(occ_part, t)) {
    int type = 0, sub = 0;
    UF_OBJ_ask_type_and_subtype(t, &type, &sub);
    if (type == UF_solid_type && sub == UF_solid_body_subtype) occ = t;
  }
  ASSERT_NE(occ, 0);
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_promotion(occ, &f), 0);
  const tag_t copy = body_of(f);
  tag_t owner = 0;
  ASSERT_EQ(UF_OBJ_ask_owning_part(copy, &owner), 0);
  // The copy belongs to the top part, although its shape comes from the leaf.
  EXPECT_EQ(owner, top);
  EXPECT_NEAR(volume(copy), 120, 1e-6);
  // (x, y, z) -> (100 - y, x, z).
  expect_box(copy, {100 - 7, 1, 3, 100 - 2, 5, 9});
  // The leaf's own body is no occurrence; a part tag is no body.
  EXPECT_EQ(UF_MODL_create_promotion(leaf_body, &f), NXK_ERR_INVALID_ARG);
  // f still held the promotion's tag before this call, so the refusal itself must have set it to
  // 0.
  EXPECT_EQ(f, 0);
  EXPECT_EQ(UF_MODL_create_promotion(top, &f), NXK_ERR_BAD_TAG);
  // Saved and opened, the promotion keeps its body.
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("top.prt"));
  ASSERT_EQ(UF_PART_close_all(), 0);
  ASSERT_EQ(UF_PART_open(path("top.prt").c_str(), &top, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(read(path("top.prt")), first);
  // The promotion's record with one map value less, then with an input it may not have.
  const size_t at = first.find("FEATURE 2 " + std::to_string(NXK_FEATURE_PROMOTION) + " 1 ");
  ASSERT_NE(at, std::string::npos);
  const size_t end = first.find('\n', at);
  const std::string line = first.substr(at, end - at);
  const size_t cut = line.rfind(' ');
  // The count of the map's values stands ahead of them. Searching from the right keeps an earlier
  // 12 in the record from being taken for it.
  const size_t nd_at = line.rfind(" 12 ");
  ASSERT_NE(nd_at, std::string::npos);
  std::string shorter = line.substr(0, cut);
  // The last value is already cut off, so lowering the count keeps the two in step and leaves the
  // promotion's need for 12 values as the only ground for refusal. Both texts are four characters
  // long, so the rest of the line does not move.
  shorter.replace(nd_at, 4, " 11 ");
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_text(first.substr(0, at) + shorter + first.substr(end), &recs, &fault),
            NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("PROMOTION"), std::string::npos) << fault;
}

}  // namespace
