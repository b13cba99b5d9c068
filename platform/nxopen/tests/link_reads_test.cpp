// Reading WAVE links: a linked body's source through save and open, loaded on request, and
// a link whose source body is gone.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using link_reads = nx_fixture;

TEST_F(link_reads, a_linked_body_names_its_source_until_the_source_goes) {
  tag_t leaf = 0, top = 0, f = 0, body = 0, spare = 0, link = 0, pt = 0;
  ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
  const double c1[3] = {0, 0, 0}, c2[3] = {9, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c1, lens, &f), 0);  // a first body: pid != index
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &spare), 0);
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c2, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  ASSERT_EQ(UF_CURVE_create_point(c1, &pt), 0);
  ASSERT_EQ(UF_WAVE_create_linked_body(body, 0, pt, 1, &link), 0);
  tag_t source = 0;
  int broken = -1;
  ASSERT_EQ(UF_WAVE_ask_link_source(link, 0, &source), 0);
  EXPECT_EQ(source, body);
  ASSERT_EQ(UF_WAVE_is_link_broken(link, &broken), 0);
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(UF_WAVE_ask_link_source(f, 0, &source), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(source, 0);
  EXPECT_EQ(UF_WAVE_ask_link_source(link, 2, &source), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("top.prt"));
  EXPECT_NE(text.find("leaf.prt\" "), std::string::npos) << text;
  ASSERT_EQ(UF_PART_close_all(), 0);

  // Opened alone: the source part is not loaded; asked with allow_load it is opened.
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("top.prt").c_str(), &top, &st), 0);
  tag_t t = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(top, UF_feature_type, &t), 0);
  link = t;
  ASSERT_EQ(UF_WAVE_ask_link_source(link, 0, &source), 0);
  EXPECT_EQ(source, 0);
  ASSERT_EQ(UF_WAVE_is_link_broken(link, &broken), 0);
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(UF_PART_is_loaded(path("leaf.prt").c_str()), 0);
  ASSERT_EQ(UF_WAVE_ask_link_source(link, 1, &source), 0);
  ASSERT_NE(source, 0);
  leaf = UF_PART_ask_part_tag(path("leaf.prt").c_str());
  tag_t owner = 0;
  ASSERT_EQ(UF_OBJ_ask_owning_part(source, &owner), 0);
  EXPECT_EQ(owner, leaf);
  double box[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(source, box), 0);
  EXPECT_NEAR(box[0], 9.0, 1e-9);  // the second block, not the first
  EXPECT_EQ(UF_PART_ask_display_part(), top);
  // The source deleted: broken, no source.
  ASSERT_EQ(UF_OBJ_delete_object(source), 0);
  ASSERT_EQ(UF_WAVE_is_link_broken(link, &broken), 0);
  EXPECT_EQ(broken, 1);
  ASSERT_EQ(UF_WAVE_ask_link_source(link, 1, &source), 0);
  EXPECT_EQ(source, 0);

  // A link record anywhere but on a linked body feature is refused.
  std::string moved = text;
  const size_t w = moved.find("\nLINK ");
  ASSERT_NE(w, std::string::npos);
  const std::string line = moved.substr(w + 1, moved.find('\n', w + 1) - w);
  moved.erase(w + 1, line.size());
  // After the point's payload: a LINK on an object that is no linked body feature.
  const size_t g = moved.find("\nG 1 POINT");
  ASSERT_NE(g, std::string::npos);
  moved.insert(moved.find('\n', g + 1) + 1, "LINK 1" + line.substr(line.find(' ', 5)));
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_text(moved, &recs, &fault), NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("link source"), std::string::npos) << fault;
}

// A linked body names its source as its tool body. Saved under a new name (its first file
// gone), the source part keeps the links of the loaded parts: they name the new file, in
// the session and once saved.
TEST_F(link_reads, a_link_follows_its_source_part_saved_under_a_new_name) {
  tag_t leaf = 0, top = 0, f = 0, body = 0, link = 0, pt = 0;
  ASSERT_EQ(UF_PART_new(path("leaf_work.prt").c_str(), UF_PART_metric, &leaf), 0);
  const double c[3] = {4, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  ASSERT_EQ(UF_CURVE_create_point(c, &pt), 0);
  ASSERT_EQ(UF_WAVE_create_linked_body(body, 0, pt, 1, &link), 0);
  // The linked body's feature names the body it copies as its tool body.
  tag_t* parents = nullptr;
  char** roles = nullptr;
  int n = 0;
  ASSERT_EQ(UF_MODL_ask_references_of_features(&link, 1, &parents, &roles, &n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(parents[0], body);
  EXPECT_STREQ(roles[0], "Tool Body");
  UF_free(parents);
  UF_free_string_array(n, roles);
  ASSERT_EQ(UF_PART_set_display_part(leaf), 0);
  ASSERT_EQ(UF_PART_save_as(path("leaf.prt").c_str()), 0);
  ASSERT_EQ(std::remove(path("leaf_work.prt").c_str()), 0);
  tag_t source = 0;
  int broken = -1;
  ASSERT_EQ(UF_WAVE_ask_link_source(link, 0, &source), 0);
  EXPECT_EQ(source, body);
  ASSERT_EQ(UF_WAVE_is_link_broken(link, &broken), 0);
  EXPECT_EQ(broken, 0);
  ASSERT_EQ(UF_PART_set_display_part(top), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("top.prt"));
  EXPECT_EQ(text.find("leaf_work.prt"), std::string::npos) << text;
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("top.prt").c_str(), &top, &st), 0);
  tag_t t = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(top, UF_feature_type, &t), 0);
  ASSERT_EQ(UF_WAVE_ask_link_source(t, 1, &source), 0);
  ASSERT_NE(source, 0);
  double box[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(source, box), 0);
  EXPECT_NEAR(box[0], 4.0, 1e-9);
}

}  // namespace
