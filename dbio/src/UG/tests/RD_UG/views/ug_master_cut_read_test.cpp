// Master-cut section views: the view's CUT and COPY_BODY_CUT(n) features give MASTER_CUT(n);
// the copy's body is read as a solid of that view only, the master cut's targets hidden
// there; the NX part ends as it was, also after an NX exception.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/views/ug_master_cut.h"
#include "dbio/src/UG/RD_UG/views/ug_model_view.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/RD_UG/views/ug_view_3d.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/vertex.h"
#include "gco/records/view_3d.h"
#include "gco/solid_summary.h"
#include "platform/nxopen/nxopen.h"

namespace {

// Binary mode keeps the bytes as saved, so that two saves of the part can be compared for
// equality. A file that can't be opened gives an empty string.
std::string file_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test the base fixture's part, the tags of its Front and Top views, and an empty GCO
// block as the reading target. The readers keep state in globals (read state, solid lists, model
// view state, options), so these are reset before and after each test.
struct master_cut_read : ug_bodies_test {
  gco_block b;
  tag_t front = 0, top = 0;
  NXOpen::Part* p = nullptr;
  void SetUp() override {
    // The base goes first: the directory, the paths and the part used below come from it.
    ug_bodies_test::SetUp();
    env("QVC_LOAD_LIB", CAD_BIN_DIR);
    env("QVC_TEMP_DIR", dir().c_str());
    env("QVC_PROG_FILE", path("k.log").c_str());
    env("QVC_RETAIN_GCO", nullptr);
    env("QVC_NO_DEL_PS_FILES", nullptr);
    reset_solid_results();
    shared_solid_file_name.clear();
    reset_ug_read_state();
    reset_ug_solid_lists();
    reset_ug_model_view_state();
    nx_read_options = nx_read_options_rec{};
    ug_view_fitting_option = -1;
    progress_log.debug = 1;
    ug_read_state.debug = 1;
    // A failed ASSERT here makes gtest skip the test body, so the tests can use both tags
    // unchecked. TearDown still runs.
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &front), 0);
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top), 0);
    // The cast gives null for an object that is no Part, so the one check below covers a missing
    // and a wrong object.
    p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override {
    free_gco_block(&b);
    reset_solid_results();
    reset_ug_read_state();
    reset_ug_solid_lists();
    reset_ug_model_view_state();
    nx_read_options = nx_read_options_rec{};
    progress_log.debug = 0;
    // The base is torn down last, in the reverse order of SetUp.
    ug_bodies_test::TearDown();
  }
  // Makes a block of a x 10 x 10 with its lowest corner at c, and returns the body, not the
  // feature; the feature's tag comes back through the optional pointer. box({30, 0, 0}, "20")
  // spans x 30 to 50, y and z 0 to 10.
  tag_t box(std::array<double, 3> c, const char* a, tag_t* feature = nullptr) {
    char* lens[3] = {const_cast<char*>(a), const_cast<char*>("10"), const_cast<char*>("10")};
    tag_t f = 0, body = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c.data(), lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    if (feature) *feature = f;
    return body;
  }
  // Slot 0 a filler, slots 1.. stand-ins for GCO solids of the bodies (id the tag, layer 7
  // on the last), then the view's view_3d; returns the view's slot.
  int block_with(const std::vector<tag_t>& solids, tag_t view, const char* name) {
    // Two more than the bodies: the filler in front and the view behind. For three bodies that is
    // 5 slots, with the bodies in 1 to 3 and the view in 4.
    const int n = static_cast<int>(solids.size()) + 2;
    EXPECT_EQ(grow_gco_block(&b, n), 0);
    b.slots[0].id = 900;
    b.slots[0].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    for (size_t i = 0; i < solids.size(); ++i) {
      b.slots[i + 1].id = static_cast<int>(solids[i]);
      // The differing layers let a test tell from the copy's layer which matching slot it was
      // taken from.
      b.slots[i + 1].header = create_entity_header(600, GCO_BSOLID, i + 1 == solids.size() ? 7 : 3, 'm', 'y', 'y', 'n');
    }
    const int v = n - 1;
    b.slots[v].id = static_cast<int>(view);
    b.slots[v].header = create_entity_header(600, GCO_VIEW_3D, 0, 'm', 'y', 'y', 'n');
    b.slots[v].record = create_view_3d(3401, name, nullptr, nullptr, nullptr);
    b.count = n;
    return v;
  }
  // The save has to come before the read; the text then shows all changes that reach the part
  // file.
  std::string dump() {
    EXPECT_EQ(UF_PART_save(), 0);
    return file_text(path("t.prt"));
  }
  static bool no_marks_left() { return nxk_session_report().find("undo marks 0\n") != std::string::npos; }
  std::string master_for(const char* view) {
    // The name starts as "unset", so an empty result proves that the call cleared it and did not
    // just leave it alone.
    std::string name = "unset";
    EXPECT_EQ(get_master_cut_feature_for_view(view, &name), 0);
    return name;
  }
};

TEST_F(master_cut_read, the_cut_and_its_copy_name_the_master_cut) {
  const tag_t a = box({0, 0, 0}, "10");
  tag_t mc = 0, filler = 0;
  // Front's first CUT is followed by a block, not by its copy: the search goes on.
  ASSERT_EQ(nxk_make_section_cut(part, front, &a, 1, 7, &mc), 0);
  std::vector<tag_t> cut;
  // Only one section cut exists so far, so cut[0] is sure to be the CUT feature of MASTER_CUT(7).
  for (NXOpen::Features::Feature* f : p->Features()->GetFeatures())
    if (std::string(f->FeatureType().Text()) == "CUT") cut.push_back(f->Tag());
  ASSERT_EQ(cut.size(), 1u);
  box({50, 0, 0}, "5", &filler);
  nx_list_p l = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&l), 0);
  ASSERT_EQ(UF_MODL_put_list_item(l, filler), 0);
  // Moves the block directly behind the CUT, between it and its copy. Without the pair there is no
  // name to find, and the result is empty but still no error.
  ASSERT_EQ(UF_MODL_reorder_feature(cut[0], l, 2), 0);
  UF_MODL_delete_list(&l);
  EXPECT_EQ(master_for("Front"), "");
  ASSERT_EQ(nxk_make_section_cut(part, front, &a, 1, 12, &mc), 0);
  ASSERT_EQ(nxk_make_section_cut(part, top, &a, 1, 123456789, &mc), 0);
  // The broken pair of number 7 is still in the part and comes earlier in the feature order, so 12
  // is found only if the search passes over it.
  EXPECT_EQ(master_for("Front"), "MASTER_CUT(12)");
  EXPECT_EQ(master_for("Top"), "MASTER_CUT(123456789)");
  EXPECT_EQ(master_for("Right"), "");
  EXPECT_TRUE(no_marks_left());
}

// The whole road from the 3D view reader: the copy's body (a copy of the first target, a
// 20 x 10 x 10 box at x 30) behind the view, shown there only; the targets hidden there.
TEST_F(master_cut_read, the_copy_body_is_read_for_the_view_and_the_targets_hidden) {
  const tag_t a = box({30, 0, 0}, "20"), c = box({0, 0, 0}, "10"), other = box({0, 40, 0}, "10");
  // The order counts: a, as first target, gives the copy its shape, while c sits in the last body
  // slot and so carries layer 7.
  const tag_t targets[2] = {a, c};
  tag_t mc = 0;
  ASSERT_EQ(nxk_make_section_cut(part, front, targets, 2, 12, &mc), 0);
  const int view_slot = block_with({a, other, c}, front, "Front");
  b.slots[view_slot].header->type = GCO_POINT;  // the reader makes the view itself
  b.slots[view_slot].id = 901;
  gco::view_3d* r = static_cast<gco::view_3d*>(b.slots[view_slot].record);
  free_view_3d(&r);
  // free_view_3d was given a local pointer, so the slot's own pointer must be cleared by hand, or
  // it would still point to the freed record.
  b.slots[view_slot].record = nullptr;
  int count = b.count;
  const int id = RD_view_3d_UG(front, "Front", &b, &count);
  // The old view slot is 4, so the new view goes to 5. The count must then be above 6, which shows
  // that something was added behind the view.
  ASSERT_EQ(id, view_slot + 1) << log();
  ASSERT_GT(count, id + 1) << log();
  EXPECT_EQ(count, b.count);
  std::vector<int> solids;
  // The limits start inverted, so the first vertex replaces them all; with no vertex read, the
  // comparison below fails.
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  for (int i = id + 1; i < b.count; ++i) {
    const gco_slot& s = b.slots[i];
    if (!s.header) continue;
    if (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID) solids.push_back(i);
    if (s.header->type == GCO_VERTEX) {
      const auto* v = static_cast<const gco::vertex*>(s.record);
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v->org[k]), hi[k] = std::max(hi[k], v->org[k]);
    }
  }
  ASSERT_EQ(solids.size(), 1u);
  const int s = solids[0];
  std::string tag;
  EXPECT_EQ(get_tag_attr(&b, s, tag), 0);
  EXPECT_EQ(tag, "Front");
  EXPECT_EQ(b.slots[s].header->layer, 7);  // the last target matched
  // State 2 marks the copy as shown in this view only. The targets below have 0, and -1 means that
  // no state is stored.
  EXPECT_EQ(find_view_vis_state(0, &b, s, id), 2);
  const double want_lo[3] = {30, 0, 0}, want_hi[3] = {50, 10, 10};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(lo[k], want_lo[k], 1e-6);
    EXPECT_NEAR(hi[k], want_hi[k], 1e-6);
  }
  // Targets hidden in the view; a body that is none keeps no state.
  EXPECT_EQ(find_view_vis_state(0, &b, 1, id), 0);
  EXPECT_EQ(find_view_vis_state(0, &b, 3, id), 0);
  EXPECT_EQ(find_view_vis_state(0, &b, 2, id), -1);
  EXPECT_EQ(ug_model_view_state.solid_count, 1);
}

// An input not listed as parameters is no error: the call returns 0, the index stays on the view's
// slot, nothing is added and the target gets no hidden state.
TEST_F(master_cut_read, a_view_whose_input_is_not_parameters_changes_nothing) {
  const tag_t a = box({0, 0, 0}, "10");
  tag_t mc = 0;
  ASSERT_EQ(nxk_make_master_cut(part, front, &a, 1, &mc), 0);  // listed "BODIES"
  int index = block_with({a}, front, "Front");
  const int before = b.count;
  EXPECT_EQ(get_section_view_data(front, &b, &index), 0);
  EXPECT_EQ(index, before - 1);
  EXPECT_EQ(b.count, before);
  EXPECT_EQ(find_view_vis_state(0, &b, 1, index), -1);
  // A view no master cut sections lists no input at all.
  EXPECT_EQ(get_section_view_data(top, &b, &index), 0);
  EXPECT_EQ(b.count, before);
}

TEST_F(master_cut_read, the_part_ends_as_it_was_also_after_an_exception) {
  const tag_t a = box({0, 0, 0}, "10");
  tag_t mc = 0;
  ASSERT_EQ(nxk_make_section_cut(part, front, &a, 1, 12, &mc), 0);
  int index = block_with({a}, front, "Front");
  // A successful read moves index on, so the view's slot is kept for the second read.
  const int view_slot = index;
  // Taken after the cut is made, so the later comparisons show only what the reader itself
  // changes.
  const std::string before = dump();
  EXPECT_EQ(get_section_view_data(front, &b, &index), 0) << log();
  EXPECT_GT(index, view_slot);
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());

  const int n = b.count;
  index = view_slot;
  ASSERT_EQ(nxk_fault("MasterCutBuilder::CutView", 1, 990008, 0), 0);
  // The exception text goes to stdout, so it is captured there and not looked up in the log.
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_section_view_data(front, &b, &index), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR : Exception thrown in 'get_section_view_data' for tag " +
                                                        std::to_string(front) + " Message : "),
            std::string::npos);
  // A failed read leaves no half-read body: index and count stay as they were before the call.
  EXPECT_EQ(index, view_slot);
  EXPECT_EQ(b.count, n);
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
  // The builder must be destroyed on the exception path too, or the session would still count it.
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

}  // namespace
