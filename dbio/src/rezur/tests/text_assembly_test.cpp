// The text assembly reader and the structure passes, on `_ps` files written line by line.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/assembly/assembly_reader.h"
#include "dbio/src/rezur/assembly/text_assembly.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "testsupport/rezur/assembly_fixture.h"
#include "testsupport/test_support.h"

namespace {

using assembly_fixture::ps_line;

class TextAssembly : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    log = dir.file("run.log");
    progress_log.name = log;
    open_progress_file();
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_progress_log();
    unsetenv("QV_REZUR_SEARCH_PATH");
  }
  std::string run_log() {
    fflush(progress_log.file);
    return testsupport::read_file(log);
  }
  int read(const std::string& text) {
    testsupport::write_file(dir.file("_ps"), text);
    return read_text_assembly(dir.path.c_str(), &block);
  }
  std::string tag(int i) {
    std::string t;
    get_tag_attr(&block, i, t);
    return t;
  }
  std::string text_attr(int i, int code) {
    std::string t;
    return get_text_attribute(&block, i, code, t) == 0 ? t : "<none>";
  }
  // Live slots of a type with the tag (-1 none; the first one).
  int find(int type, const std::string& name) {
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].id >= 0 && block.slots[i].header && block.slots[i].header->type == type &&
          tag(i) == name)
        return i;
    return -1;
  }
  int count(int type) {
    int n = 0;
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].id >= 0 && block.slots[i].header && block.slots[i].header->type == type) ++n;
    return n;
  }
  gco::ditto* ditto(int i) { return static_cast<gco::ditto*>(block.slots[i].record); }
  gco::detail* detail(int i) { return static_cast<gco::detail*>(block.slots[i].record); }
  std::vector<std::string> member_tags(int i) {
    std::vector<std::string> out;
    for (int k = 0; k < detail(i)->num_ents; ++k) out.push_back(tag(detail(i)->ent_ids[k]));
    return out;
  }

  testsupport::scratch_dir dir;
  std::string log;
  gco_block block;
};

// Root ROOT_1 holding c1 (class P1), the text of one record.
std::string record(int n, const std::string& comp, const std::string& cls, const std::string& parent,
                   const std::string& item, const std::string& orient, const std::string& inst = "1",
                   const std::string& type = "x REZUR") {
  std::string s;
  if (!comp.empty()) s += ps_line(n, "COMPONENT-NAME", comp);
  s += ps_line(n, "CLASS-NAME", cls);
  s += ps_line(n, "PARENT-NAME", parent);
  if (!item.empty()) s += ps_line(n, "ITEM-NAME", item);
  if (!orient.empty()) s += ps_line(n, "ORIENTATION", orient);
  s += ps_line(n, "INSTANCE", inst);
  if (!type.empty()) s += ps_line(n, "TYPE", type);
  return s;
}

std::string root() { return record(1, "", "ROOT", "NULL", "", "", "1", ""); }

}  // namespace

TEST_F(TextAssembly, PlacementsShortFullAndCarriedOver) {
  std::string text = root() + record(2, "c1", "P1", "ROOT_1", "p1", "1 2 3 0 0 0") +
                     record(3, "c2", "P2", "ROOT_1", "p2", "") +
                     record(4, "c3", "P3", "ROOT_1", "p3", "0 1 0 -1 0 0 0 0 1 5 6 7") +
                     record(5, "c4", "P4", "ROOT_1", "p4", "0 0 0 0 0 1.5707963267948966");
  ASSERT_EQ(read(text), 0);
  ASSERT_EQ(count(GCO_DESIGN), 1);
  EXPECT_EQ(tag(0), "ROOT");
  EXPECT_EQ(block.slots[0].id, 1);
  for (auto [name, x, y, z] : {std::tuple{"c1", 10.0, 20.0, 30.0}, {"c2", 10.0, 20.0, 30.0},
                               {"c3", 5.0, 6.0, 7.0}, {"c4", 0.0, 0.0, 0.0}}) {
    SCOPED_TRACE(name);
    int d = find(GCO_DITTO, name);
    ASSERT_GE(d, 0);
    EXPECT_EQ(block.slots[d].header->subordinate, 'n');  // under the root
    EXPECT_EQ(ditto(d)->scale, 1.0);
    EXPECT_DOUBLE_EQ(ditto(d)->transform[9], x);
    EXPECT_DOUBLE_EQ(ditto(d)->transform[10], y);
    EXPECT_DOUBLE_EQ(ditto(d)->transform[11], z);
  }
  int c1 = find(GCO_DITTO, "c1"), c3 = find(GCO_DITTO, "c3"), c4 = find(GCO_DITTO, "c4");
  EXPECT_EQ(ditto(c1)->transform[0], 1.0);
  EXPECT_EQ(ditto(c1)->transform[4], 1.0);
  EXPECT_EQ(ditto(c3)->transform[1], 1.0);
  EXPECT_EQ(ditto(c3)->transform[3], -1.0);
  // Quarter turn about z in radians: the x axis maps onto y.
  double p[3] = {1, 0, 0}, q[3];
  for (int c = 0; c < 3; ++c) q[c] = p[0] * ditto(c4)->transform[c];
  EXPECT_NEAR(q[0], 0.0, 1e-12);
  EXPECT_NEAR(q[1], 1.0, 1e-12);
  int p1 = find(GCO_DETAIL, "P1");
  ASSERT_GE(p1, 0);
  EXPECT_EQ(ditto(c1)->detail_id, p1);
  EXPECT_EQ(text_attr(p1, ATTR_CODE_MPARTNAME), "p1");
  EXPECT_EQ(block.slots[p1].header->subordinate, 'g');
  EXPECT_EQ(block.slots[p1].header->layer, 0);
  // Slots numbered 1, 2, 3 ... in slot order.
  for (int i = 0; i < block.count; ++i) EXPECT_EQ(block.slots[i].id, i + 1);
}

TEST_F(TextAssembly, NestedInstancesAndMismatch) {
  // SUB is placed twice under the root; its child under the second instance must match
  // the child under the first (primary) one within 0.01.
  for (auto [delta, mismatch] : {std::pair{0.02, true}, {0.005, false}}) {
    SCOPED_TRACE(delta);
    free_gco_block(&block);
    block = gco_block{};
    std::string second = "1 0 0 0 1 0 0 0 1 " + std::to_string(4 + delta) + " 0 0";
    std::string text = root() + record(2, "s1", "SUB", "ROOT_1", "sub", "1 0 0 0 1 0 0 0 1 0 0 0", "1") +
                       record(3, "s2", "SUB", "ROOT_1", "sub", "1 0 0 0 1 0 0 0 1 100 0 0", "2") +
                       record(4, "k1", "LEAF", "SUB_1", "leaf", "1 0 0 0 1 0 0 0 1 4 0 0") +
                       record(5, "k2", "LEAF", "SUB_2", "leaf", second);
    ASSERT_EQ(read(text), 0);
    std::string l = run_log();
    EXPECT_EQ(l.find("Error - INSTANCE MISMATCH") != std::string::npos, mismatch) << l;
    if (mismatch) {
      EXPECT_NE(l.find("        INSTANCE with COMPONENT-NAME k2\n"), std::string::npos);
      EXPECT_NE(l.find("                      PARENT-NAME SUB_2\n"), std::string::npos);
      EXPECT_NE(l.find("              primary PARENT-NAME SUB_1\n"), std::string::npos);
      EXPECT_NE(l.find("there is a matching class but orientation does not match"), std::string::npos);
    }
    // One SUB detail with one member ditto k1; k2 makes nothing.
    EXPECT_EQ(count(GCO_DETAIL), 2);
    EXPECT_EQ(find(GCO_DITTO, "k2"), -1);
    int sub = find(GCO_DETAIL, "SUB");
    ASSERT_GE(sub, 0);
    EXPECT_EQ(member_tags(sub), (std::vector<std::string>{"k1"}));
    EXPECT_EQ(block.slots[find(GCO_DITTO, "k1")].header->subordinate, 'g');
    EXPECT_EQ(ditto(find(GCO_DITTO, "s2"))->detail_id, sub);
    reset_progress_log();
    progress_log.name = log;
    open_progress_file();
  }
}

TEST_F(TextAssembly, ItemKindsModelItemsAndRevisions) {
  read_options.read_rev = 1;
  std::string text = root() + record(2, "a", "A", "ROOT_1", "lib/a1/MODEL", "1 2 3 0 0 0") +
                     record(3, "b", "B", "ROOT_1", "Sub.Assy", "", "1", "x PS") +
                     record(4, "c", "C", "ROOT_1", "Other.Assy", "", "1", "x CAMU") +
                     record(5, "d", "D", "ROOT_1", "thing", "", "1", "x OTHER") +
                     record(6, "e", "E", "ROOT_1", "NONE", "", "1", "x REZUR") +
                     ps_line(6, "REVISION", "B") +
                     record(7, "f", "F", "ROOT_1", "p7", "", "1", "x REZUR") + ps_line(7, "REVISION", "C");
  ASSERT_EQ(read(text), 0);
  int a = find(GCO_DETAIL, "A"), b = find(GCO_DETAIL, "B"), c = find(GCO_DETAIL, "C");
  int d = find(GCO_DETAIL, "D"), e = find(GCO_DETAIL, "E"), f = find(GCO_DETAIL, "F");
  ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0 && d >= 0 && e >= 0 && f >= 0);
  EXPECT_EQ(text_attr(a, ATTR_CODE_MPARTNAME), "lib/a1.MODEL");
  EXPECT_EQ(text_attr(a, ATTR_CODE_REFASSYTYPE), "model");
  EXPECT_EQ(text_attr(b, ATTR_CODE_REFASSYNAME), "sub/assy");
  EXPECT_EQ(block.slots[b].second_id, 1);
  EXPECT_EQ(text_attr(c, ATTR_CODE_REFASSYNAME), "other/assy");
  EXPECT_EQ(text_attr(d, ATTR_CODE_MPARTNAME), "<none>");
  EXPECT_EQ(text_attr(d, ATTR_CODE_REFASSYNAME), "<none>");
  EXPECT_EQ(text_attr(e, ATTR_CODE_MPARTNAME), "NONE");
  EXPECT_EQ(text_attr(f, ATTR_CODE_MPARTNAME), "p7-C");
}

TEST_F(TextAssembly, MalformedLinesRefused) {
  std::string longname(300, 'x');
  std::string text = root() + record(2, "c1", "P1", "ROOT_1", "p1", "1 2 3 0 0 0") +
                     record(3, "c2", "P2", "ROOT_1", "p2", "1 2 3 4 5 6 7") +   // 7 numbers
                     record(4, longname, "P3", "ROOT_1", "p3", "1 2 3 0 0 0", std::string(40, 'i')) +
                     ps_line(5, "ORIENTATION", "1 2 x 0 0 0") + ps_line(5, "CLASS-NAME", "P5") +
                     ps_line(5, "PARENT-NAME", "ROOT_1") + ps_line(5, "ATTRIBUTE", "a:b:CLASS:c") +
                     "\n" + record(9, "late", "LATE", "ROOT_1", "p9", "");
  ASSERT_EQ(read(text), 0);
  std::string l = run_log();
  EXPECT_NE(l.find("ORIENTATION with 7 numbers"), std::string::npos);
  EXPECT_NE(l.find("value longer than 255 characters"), std::string::npos);
  EXPECT_NE(l.find("value longer than 27 characters"), std::string::npos);
  EXPECT_NE(l.find("ORIENTATION value x"), std::string::npos);
  // The refused orientation line leaves the one carried over.
  int c2 = find(GCO_DITTO, "c2");
  ASSERT_GE(c2, 0);
  EXPECT_DOUBLE_EQ(ditto(c2)->transform[9], 10.0);
  EXPECT_EQ(find(GCO_DETAIL, "LATE"), -1);  // after the blank line
  EXPECT_EQ(count(GCO_DITTO), 4);
  // Missing file, and an empty file giving an empty structure.
  gco_block other;
  EXPECT_EQ(read_text_assembly((dir.path + "/none").c_str(), &other), -1);
  testsupport::write_file(dir.file("empty_ps"), "");
  EXPECT_EQ(read_text_assembly(dir.file("empty_ps").c_str(), &other), 0);
  EXPECT_EQ(other.count, 0);
  free_gco_block(&other);
}

TEST_F(TextAssembly, EmptyNodesRemovedThroughTwoLevels) {
  // ROOT -> a (A, structure only, at x+10) -> b (B, structure only, at y+20) -> leaf
  // (LEAF, at z+30). A and B name parts that do not exist: both go, the leaf ditto is
  // standalone at (10, 20, 30).
  std::string text = root() + record(2, "a", "A", "ROOT_1", "nopart/a", "1 0 0 0 1 0 0 0 1 10 0 0") +
                     record(3, "b", "B", "A_1", "nopart/b", "0 1 0 -1 0 0 0 0 1 0 20 0") +
                     record(4, "leaf", "LEAF", "B_1", "p/leaf", "1 0 0 0 1 0 0 0 1 0 0 30");
  ASSERT_EQ(read(text), 0);
  ASSERT_EQ(remove_empty_nodes(&block), 0);
  EXPECT_EQ(count(GCO_DESIGN), 1);
  EXPECT_EQ(find(GCO_DETAIL, "A"), -1);
  EXPECT_EQ(find(GCO_DETAIL, "B"), -1);
  int leaf = find(GCO_DITTO, "leaf");
  ASSERT_GE(leaf, 0);
  EXPECT_EQ(block.slots[leaf].header->subordinate, 'n');
  // p (0,0,0) -> leaf (0,0,30) -> b (rotate x->y, +y20: (0,20,30)) -> a (+x10).
  const double* t = ditto(leaf)->transform;
  EXPECT_DOUBLE_EQ(t[9], 10.0);
  EXPECT_DOUBLE_EQ(t[10], 20.0);
  EXPECT_DOUBLE_EQ(t[11], 30.0);
  double x[3] = {t[0], t[1], t[2]};  // image of the x axis: leaf's identity, b's quarter turn
  EXPECT_EQ(x[1], 1.0);
  int ld = ditto(leaf)->detail_id;
  EXPECT_EQ(tag(ld), "LEAF");
  std::string l = run_log();
  EXPECT_NE(l.find("   Empty Node A Removed \n"), std::string::npos);
  EXPECT_NE(l.find("   Empty Node B Removed \n"), std::string::npos);
  EXPECT_NE(l.find("Empty Node Removal Complete.\n"), std::string::npos);

  // With B's part present, B stays and keeps the leaf as its member.
  free_gco_block(&block);
  block = gco_block{};
  mkdir((dir.path + "/lib").c_str(), 0755);
  mkdir((dir.path + "/lib/b").c_str(), 0755);
  setenv("QV_REZUR_SEARCH_PATH", dir.path.c_str(), 1);
  load_rezur_assembly_search_list();
  text = root() + record(2, "a", "A", "ROOT_1", "nopart/a", "1 0 0 0 1 0 0 0 1 10 0 0") +
         record(3, "b", "B", "A_1", "lib/b", "1 0 0 0 1 0 0 0 1 0 20 0") +
         record(4, "leaf", "LEAF", "B_1", "p/leaf", "1 0 0 0 1 0 0 0 1 0 0 30");
  ASSERT_EQ(read(text), 0);
  ASSERT_EQ(remove_empty_nodes(&block), 0);
  int b = find(GCO_DETAIL, "B");
  ASSERT_GE(b, 0);
  EXPECT_EQ(find(GCO_DETAIL, "A"), -1);
  EXPECT_EQ(member_tags(b), (std::vector<std::string>{"leaf"}));
  int bd = find(GCO_DITTO, "b");
  EXPECT_EQ(block.slots[bd].header->subordinate, 'n');
  EXPECT_DOUBLE_EQ(ditto(bd)->transform[9], 10.0);
  EXPECT_DOUBLE_EQ(ditto(bd)->transform[10], 20.0);
  rezur_assembly_search_list() = search_path_list{};
}

TEST_F(TextAssembly, ItemNamesAndDuplicates) {
  // Two components using part "lib/p100" end as one detail "p100".
  std::string text = root() + record(2, "a", "A", "ROOT_1", "lib/p100.x", "1 0 0 0 0 0") +
                     record(3, "b", "B", "ROOT_1", "lib/p100.x", "2 0 0 0 0 0") +
                     record(4, "c", "C", "ROOT_1", "", "", "1", "x OTHER");
  ASSERT_EQ(read(text), 0);
  ASSERT_EQ(rename_components_to_items(&block), 0);
  int a = find(GCO_DETAIL, "p100");
  ASSERT_GE(a, 0);
  EXPECT_EQ(count(GCO_DETAIL), 2);
  EXPECT_EQ(ditto(find(GCO_DITTO, "a"))->detail_id, a);
  EXPECT_EQ(ditto(find(GCO_DITTO, "b"))->detail_id, a);
  EXPECT_GE(find(GCO_DETAIL, "C"), 0);
  std::string l = run_log();
  EXPECT_NE(l.find("   changing A to p100\n"), std::string::npos);
  EXPECT_NE(l.find("   Duplicate Detail p100 found - reorganising structure\n"), std::string::npos);

  struct ncase {
    const char* in;
    int rc;
    const char* out;
  } cases[] = {{"12345/678/90", 0, "12345-678-90"}, {"12345\\678\\9", 0, "12345-678-9"},
               {"12345678901", 0, "12345678901"},  {"1234/5678/90", -1, "1234/5678/90"},
               {"abc", -1, "abc"},                 {"123456789012345", -1, "123456789012345"}};
  for (const ncase& c : cases) {
    std::string n = c.in;
    run_status.read_warning = 0;
    EXPECT_EQ(check_item_name_convention(n), c.rc) << c.in;
    EXPECT_EQ(n, c.out);
    EXPECT_EQ(run_status.read_warning, c.rc == 0 ? 0 : 1);
  }
  EXPECT_NE(run_log().find("   Warning - File Name Convention Violation - abc\n"), std::string::npos);
}

TEST_F(TextAssembly, PruneToComponent) {
  mkdir((dir.path + "/sub").c_str(), 0755);
  setenv("QV_REZUR_SEARCH_PATH", dir.path.c_str(), 1);
  // SUB's part name equals its own name and is found: its sub-tree plus a ditto of it.
  std::string text = root() + record(2, "s", "sub", "ROOT_1", "sub", "1 0 0 0 0 0") +
                     record(3, "k", "LEAF", "sub_1", "leaf", "0 0 1 0 0 0") +
                     record(4, "o", "OTHER", "ROOT_1", "other", "0 5 0 0 0 0");
  ASSERT_EQ(read(text), 0);
  EXPECT_EQ(prune_to_component(&block, "nosuch"), -1);
  ASSERT_EQ(prune_to_component(&block, "sub"), 0);
  EXPECT_EQ(tag(0), "sub");
  EXPECT_EQ(block.slots[0].header->type, GCO_DETAIL);
  EXPECT_EQ(find(GCO_DETAIL, "OTHER"), -1);
  EXPECT_EQ(find(GCO_DESIGN, "ROOT"), -1);
  int k = find(GCO_DITTO, "k");
  ASSERT_GE(k, 0);
  EXPECT_DOUBLE_EQ(ditto(k)->transform[11], 10.0);
  int top = -1;
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_DITTO &&
        ditto(i)->detail_id == 0)
      top = i;
  ASSERT_GE(top, 0);
  EXPECT_EQ(block.slots[top].header->subordinate, 'n');
  EXPECT_EQ(block.slots[top].id, 1);
  EXPECT_EQ(ditto(top)->transform[9], 0.0);
  EXPECT_EQ(ditto(top)->transform[0], 1.0);
}

TEST_F(TextAssembly, AttributeLinesThroughTheTable) {
  testsupport::write_file(dir.file("xref"), "# table\n5001:COLOUR_NAME:colour\n5002:MAT:material\n");
  setenv("STEP_ATTR_TABLE", dir.file("xref").c_str(), 1);
  std::string text = root() + record(2, "c1", "P1", "ROOT_1", "p1", "1 2 3 0 0 0") +
                     ps_line(2, "ATTRIBUTE", "P1_1:colour:CLASS:red") +
                     ps_line(2, "ATTRIBUTE", "c1:material:INSTANCE:steel") +
                     ps_line(2, "ATTRIBUTE", "c1:colour:CLASS:blue") +      // c1 is no class
                     ps_line(2, "ATTRIBUTE", "P1_1:unlisted:CLASS:x") +
                     ps_line(3, "ATTRIBUTE", "ROOT_1:material:CLASS:wood");
  ASSERT_EQ(read(text), 0);
  unsetenv("STEP_ATTR_TABLE");
  int p1 = find(GCO_DETAIL, "P1"), c1 = find(GCO_DITTO, "c1");
  EXPECT_EQ(text_attr(p1, 5001), "red");
  EXPECT_EQ(text_attr(c1, 5002), "steel");
  EXPECT_EQ(text_attr(c1, 5001), "<none>");
  EXPECT_EQ(text_attr(0, 5002), "wood");
  EXPECT_NE(run_log().find("\nAttributes for gco detail id 1 name P1\n"), std::string::npos);
  EXPECT_NE(run_log().find("CLASS attribute colour := red\n"), std::string::npos);
  // The ATTRIBUTE line numbered 3 started no record.
  EXPECT_EQ(count(GCO_DITTO), 1);
}

TEST_F(TextAssembly, LineOfWhiteSpaceEndsTheFile) {
  for (const char* blank : {"\r\r\r\n", "\t \r\n", "\n"}) {
    free_gco_block(&block);
    block = gco_block{};
    std::string text = root() + record(2, "c1", "P1", "ROOT_1", "p1", "1 2 3 0 0 0") + blank +
                       record(3, "c2", "P2", "ROOT_1", "p2", "");
    ASSERT_EQ(read(text), 0);
    EXPECT_GE(find(GCO_DITTO, "c1"), 0);
    EXPECT_EQ(find(GCO_DITTO, "c2"), -1);
  }
}
