// The occurrence queries as an assembly changes under them: instances added and removed,
// objects made in a child and taken into its reference set, the child closed and opened
// again, the reference set renamed. After each change every query answers what a fresh
// session opening the saved parts answers, and occurrences that stay keep their tags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_assembly_parts.h"
#include "support/nx_fixture.h"

namespace {

struct occ_index : nx_fixture {
  std::string leaf, top;
  tag_t leaf_part = 0, top_part = 0, body = 0, refset = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    leaf = path("leaf.prt"), top = path("top.prt");
    tag_t f = 0;
    ASSERT_EQ(UF_PART_new(leaf.c_str(), UF_PART_metric, &leaf_part), 0);
    const double corner[3] = {1, 2, 3};
    char* lens[3] = {const_cast<char*>("4"), const_cast<char*>("5"), const_cast<char*>("6")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    const double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(UF_ASSEM_create_ref_set("BODY", o, m, &body, 1, &refset), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &top_part), 0);
  }
  tag_t add(const char* name, const char* rs, double x) {
    const double at[3] = {x, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
    tag_t inst = 0;
    nx_load_status st;
    EXPECT_EQ(UF_ASSEM_add_part_to_assembly(top_part, leaf.c_str(), rs, name, at, ident, 0, &inst, &st), 0);
    return inst;
  }
};

// An occurrence as "<instance name>" (a part occurrence) or "<instance name>/<type>" (an
// object occurrence); "own" for an object of the part itself.
std::string describe(tag_t t) {
  if (!UF_ASSEM_is_occurrence(t)) return "own";
  const tag_t part_occ = UF_ASSEM_ask_part_occurrence(t);
  const bool object = part_occ != 0 && UF_ASSEM_ask_inst_of_part_occ(t) == 0;
  char part[NXK_PART_NAME_BUFSIZE], rs[NXK_TEXT_BUFSIZE], name[NXK_TEXT_BUFSIZE];
  double o[3], m[9], tr[4][4];
  if (UF_ASSEM_ask_component_data(object ? part_occ : t, part, rs, name, o, m, tr)) return "?";
  if (!object) return name;
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(t, &type, &subtype);
  return std::string(name) + "/" + std::to_string(type);
}

// Every answer of the occurrence queries on root part `root` (the work part), in order.
struct listing {
  std::vector<std::string> cycled_components, cycled_bodies, cycled_points;  // UF_OBJ_cycle_objs_in_part
  std::vector<std::string> asked_components, asked_bodies, asked_points;      // UF_MODL_ask_object
  std::vector<std::string> instances;                                         // cycle_inst_of_part
  std::vector<std::string> occs_of_instances;                                 // ask_part_occs_of_inst
  std::vector<std::string> entities;  // cycle_ents_in_part_occ of each part occurrence
  std::vector<tag_t> component_tags;
  bool operator==(const listing& o) const {
    return cycled_components == o.cycled_components && cycled_bodies == o.cycled_bodies &&
           cycled_points == o.cycled_points && asked_components == o.asked_components &&
           asked_bodies == o.asked_bodies && asked_points == o.asked_points && instances == o.instances &&
           occs_of_instances == o.occs_of_instances && entities == o.entities;
  }
};

std::vector<std::string> cycled(tag_t root, int type, std::vector<tag_t>* tags = nullptr) {
  std::vector<std::string> out;
  tag_t t = 0;
  for (int guard = 0; guard < 1000 && UF_OBJ_cycle_objs_in_part(root, type, &t) == 0 && t; ++guard) {
    out.push_back(describe(t));
    if (tags) tags->push_back(t);
  }
  return out;
}
std::vector<std::string> asked(int type, int subtype) {
  std::vector<std::string> out;
  tag_t t = 0;
  for (int guard = 0; guard < 1000 && UF_MODL_ask_object(type, subtype, &t) == 0 && t; ++guard)
    out.push_back(describe(t));
  return out;
}

listing list(tag_t root) {
  listing l;
  // Asked in an order that leaves each query to make what it meets first.
  l.asked_components = asked(UF_component_type, UF_part_occurrence_subtype);
  l.cycled_components = cycled(root, UF_component_type, &l.component_tags);
  for (tag_t occ : l.component_tags)
    for (tag_t e = UF_ASSEM_cycle_ents_in_part_occ(occ, 0); e; e = UF_ASSEM_cycle_ents_in_part_occ(occ, e))
      l.entities.push_back(describe(e));
  l.cycled_bodies = cycled(root, UF_solid_type);
  l.cycled_points = cycled(root, UF_point_type);
  l.asked_bodies = asked(UF_solid_type, UF_solid_body_subtype);
  l.asked_points = asked(UF_point_type, 0);
  for (tag_t i = UF_ASSEM_cycle_inst_of_part(root, 0); i; i = UF_ASSEM_cycle_inst_of_part(root, i)) {
    char part[NXK_PART_NAME_BUFSIZE], rs[NXK_TEXT_BUFSIZE], name[NXK_TEXT_BUFSIZE];
    double o[3], m[9], tr[4][4];
    EXPECT_EQ(UF_ASSEM_ask_component_data(i, part, rs, name, o, m, tr), 0);
    l.instances.push_back(std::string(name) + ":" + rs);
    tag_t* occs = nullptr;
    const int n = UF_ASSEM_ask_part_occs_of_inst(i, &occs);
    for (int k = 0; k < n; ++k) l.occs_of_instances.push_back(std::string(name) + "->" + describe(occs[k]));
    UF_free(occs);
  }
  return l;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

// Saves the parts given, then lists the saved top in a session of its own; the session before
// is gone afterwards, so callers list theirs first.
listing fresh_listing(const std::string& top, const std::vector<tag_t>& parts) {
  for (tag_t p : parts) {
    EXPECT_EQ(UF_ASSEM_set_work_part(p), 0);
    EXPECT_EQ(UF_PART_save(), 0);
  }
  EXPECT_EQ(UF_PART_close_all(), 0);
  tag_t root = 0;
  nx_load_status st;
  EXPECT_EQ(UF_PART_open(top.c_str(), &root, &st), 0);
  return list(root);
}

TEST_F(occ_index, queries_follow_instances_added_and_removed) {
  const tag_t a = add("A", "", 0);
  add("B", "BODY", 20);
  const listing first = list(top_part);
  EXPECT_EQ(joined(first.cycled_components), "A B");
  EXPECT_EQ(joined(first.cycled_bodies), "A/70 B/70");
  EXPECT_EQ(joined(first.asked_components), "A B");
  EXPECT_EQ(joined(first.instances), "A:Entire Part B:BODY");
  EXPECT_EQ(joined(first.occs_of_instances), "A->A B->B");
  EXPECT_EQ(joined(first.entities), "A/70 B/70");

  // An instance added: the tree grows, and the occurrences that were there keep their tags.
  const tag_t c = add("C", "", 40);
  const listing grown = list(top_part);
  EXPECT_EQ(joined(grown.cycled_components), "A B C");
  EXPECT_EQ(joined(grown.cycled_bodies), "A/70 B/70 C/70");
  EXPECT_EQ(joined(grown.asked_bodies), "A/70 B/70 C/70");
  EXPECT_EQ(joined(grown.instances), "A:Entire Part B:BODY C:Entire Part");
  ASSERT_EQ(grown.component_tags.size(), 3u);
  EXPECT_EQ(grown.component_tags[0], first.component_tags[0]);
  EXPECT_EQ(grown.component_tags[1], first.component_tags[1]);

  // One removed: its occurrences leave every answer.
  tag_t b = UF_ASSEM_cycle_inst_of_part(top_part, a);
  ASSERT_EQ(UF_ASSEM_remove_instance(b), 0);
  const listing shrunk = list(top_part);
  EXPECT_EQ(joined(shrunk.cycled_components), "A C");
  EXPECT_EQ(joined(shrunk.cycled_bodies), "A/70 C/70");
  EXPECT_EQ(joined(shrunk.asked_components), "A C");
  EXPECT_EQ(joined(shrunk.instances), "A:Entire Part C:Entire Part");
  EXPECT_EQ(joined(shrunk.occs_of_instances), "A->A C->C");
  EXPECT_EQ(UF_ASSEM_cycle_inst_of_part(top_part, a), c);
  tag_t* none = nullptr;
  EXPECT_EQ(UF_ASSEM_ask_part_occs_of_inst(b, &none), -1);

  // The same answers from the saved parts in a session of their own.
  EXPECT_TRUE(fresh_listing(top, {top_part}) == shrunk);
}

TEST_F(occ_index, queries_follow_the_childs_objects_and_reference_set) {
  add("A", "", 0);
  add("B", "BODY", 20);
  const listing before = list(top_part);
  EXPECT_TRUE(before.cycled_points.empty());

  // A point made in the child: the whole-part instance holds it, the BODY one not yet.
  ASSERT_EQ(UF_ASSEM_set_work_part(leaf_part), 0);
  const double at[3] = {7, 8, 9};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(top_part), 0);
  listing l = list(top_part);
  EXPECT_EQ(joined(l.cycled_points), "A/2");
  EXPECT_EQ(joined(l.asked_points), "A/2");
  EXPECT_EQ(l.cycled_components, before.cycled_components);

  // Taken into the reference set: now both.
  ASSERT_EQ(UF_ASSEM_add_ref_set_members(refset, 1, &point), 0);
  l = list(top_part);
  EXPECT_EQ(joined(l.cycled_points), "A/2 B/2");
  EXPECT_EQ(joined(l.asked_points), "A/2 B/2");
  EXPECT_EQ(joined(l.entities), "A/70 A/2 B/70 B/2");

  // The body deleted in the child: no instance holds it.
  ASSERT_EQ(UF_OBJ_delete_object(body), 0);
  l = list(top_part);
  EXPECT_TRUE(l.cycled_bodies.empty()) << joined(l.cycled_bodies);
  EXPECT_TRUE(l.asked_bodies.empty()) << joined(l.asked_bodies);
  EXPECT_EQ(joined(l.cycled_points), "A/2 B/2");

  // The reference set renamed: B's instance names a set the child no longer has.
  ASSERT_EQ(UF_OBJ_set_name(refset, "OTHER"), 0);
  l = list(top_part);
  EXPECT_EQ(joined(l.cycled_points), "A/2");
  EXPECT_EQ(joined(l.asked_points), "A/2");
  EXPECT_EQ(joined(l.entities), "A/2");
  EXPECT_TRUE(fresh_listing(top, {leaf_part, top_part}) == l);
}

TEST_F(occ_index, queries_follow_the_child_closed_and_opened_again) {
  add("A", "", 0);
  add("B", "BODY", 20);
  ASSERT_EQ(UF_PART_save(), 0);
  const listing before = list(top_part);
  ASSERT_EQ(joined(before.cycled_bodies), "A/70 B/70");

  // Closed: the components stay, standing for a part not loaded; they hold nothing.
  ASSERT_EQ(UF_PART_close(leaf_part, 0, 1), 0);
  listing l = list(top_part);
  EXPECT_EQ(joined(l.cycled_components), "A B");
  EXPECT_EQ(l.component_tags, before.component_tags);
  EXPECT_TRUE(l.cycled_bodies.empty()) << joined(l.cycled_bodies);
  EXPECT_TRUE(l.asked_bodies.empty()) << joined(l.asked_bodies);
  EXPECT_TRUE(l.entities.empty()) << joined(l.entities);

  // Opened again: its body is back in both components (a new object, so new occurrences).
  tag_t reopened = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open_quiet(leaf.c_str(), &reopened, &st), 0);
  l = list(top_part);
  EXPECT_EQ(joined(l.cycled_bodies), "A/70 B/70");
  EXPECT_EQ(joined(l.asked_bodies), "A/70 B/70");
  EXPECT_EQ(joined(l.entities), "A/70 B/70");
  EXPECT_EQ(l.component_tags, before.component_tags);
  EXPECT_TRUE(fresh_listing(top, {top_part}) == l);
}

// A lattice of the generator: every part occurrence once, depth first, the instances of each
// level in their order, and as many body occurrences as leaves.
TEST_F(occ_index, a_binary_lattice_lists_every_path_depth_first) {
  ASSERT_EQ(nx_assembly_parts::write_lattice(dir(), 3), 0);
  ASSERT_EQ(UF_initialize(), 0);
  tag_t root = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("level3.prt").c_str(), &root, &st), 0);
  const listing l = list(root);
  EXPECT_EQ(joined(l.asked_components), "P1 P1 P1 P2 P2 P1 P2 P2 P1 P1 P2 P2 P1 P2");
  EXPECT_EQ(l.cycled_components, l.asked_components);
  EXPECT_EQ(l.cycled_bodies.size(), 8u);
  EXPECT_EQ(joined(l.occs_of_instances), "P1->P1 P2->P2");
}

}  // namespace
