// The (part, reference set) list of an assembly: children before parents and the root last,
// one record per pair, the substitution settings, "Empty" sets, and membership "None".

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/assembly/ug_ref_sets.h"
#include "dbio/src/UG/assembly/ug_occurrences.h"
#include "framework/options.h"
#include "support/ug_read_assembly_fixture.h"

namespace {

struct ug_ref_sets : ug_read_assembly_fixture {
  // "part|refset|instance|children" per record.
  static std::vector<std::string> records() {
    std::vector<std::string> out;
    for (const ug_valid_refset& r : ug_read_state.valid_refsets)
      out.push_back(r.part_name + "|" + r.refset_name + "|" + std::to_string(r.instance) + "|" +
                    std::to_string(r.has_children));
    return out;
  }
  std::string rec(const std::string& file, const char* set, tag_t occ, int kids) const {
    return file + "|" + set + "|" + std::to_string(occ) + "|" + std::to_string(kids);
  }
};

TEST_F(ug_ref_sets, children_come_before_parents_once_per_pair) {
  env("QVL_DEBUG", "1");
  collect_valid_refsets(top);
  // C (under B) before B; A's second BODY use, the hidden C and "Empty" E add nothing; the
  // root, whose component data NX does not give, comes last with empty names.
  EXPECT_EQ(records(), (std::vector<std::string>{
                           rec(a_file, "BODY", occ_a1, 0), rec(a_file, "LIGHT", occ_a3, 0),
                           rec(c_file, "Entire Part", occ_c1, 0), rec(b_file, "R", occ_b1, 1),
                           rec(d_file, "Entire Part", occ_d1, 0), rec("", "", root_occ, 1)}));
  EXPECT_TRUE(logged("Adding refset 'BODY' for part '" + a_file + "', Instance '" +
                     std::to_string(occ_a1) + "' to refset struct\n"));
  EXPECT_TRUE(logged("       refset 'BODY' for part '" + a_file + "', Instance '" +
                     std::to_string(occ_a2) + "' already in refset struct\n"));
  EXPECT_TRUE(logged("       refset 'Empty' for part '" + e_file + "', Instance '" +
                     std::to_string(occ_e1) + "' is invalid\n"));
  EXPECT_TRUE(logged("UF_ASSEM_ask_component_data for comp " + std::to_string(occ_b1) + " :\n"));
  EXPECT_EQ(collect_valid_refsets(0), 0);
  EXPECT_EQ(collect_component_refsets(0), 0);
}

TEST_F(ug_ref_sets, substitution_settings) {
  struct setting_case {
    const char* single;
    const char* force;
    int read_empty;
    std::vector<std::string> sets;  // reference sets of the records in order
  };
  const setting_case cases[] = {
      // single: A's LIGHT use renames its BODY record; no second record.
      {"S", "", 0, {"S", "Entire Part", "R", "Entire Part", ""}},
      // force: every set but "Empty" becomes F; so one record per part.
      {"", "F", 0, {"F", "F", "F", "F", ""}},
      {"", "F", 1, {"F", "F", "F", "F", "Empty", ""}},
      {"", "", 1, {"BODY", "LIGHT", "Entire Part", "R", "Entire Part", "Empty", ""}},
  };
  for (const setting_case& k : cases) {
    reset_ug_read_state();
    nx_read_options.single_ref_set = k.single;
    nx_read_options.force_ref_set = k.force;
    nx_read_options.read_empty_parts = k.read_empty;
    collect_valid_refsets(top);
    std::vector<std::string> sets;
    for (const ug_valid_refset& r : ug_read_state.valid_refsets) sets.push_back(r.refset_name);
    EXPECT_EQ(sets, k.sets) << k.single << "/" << k.force << "/" << k.read_empty;
  }
}

TEST_F(ug_ref_sets, facet_set_is_replaced) {
  // A part used through "FACET" is recorded under facet_ref_set's name.
  const std::string f_file = path("f.prt"), g_file = path("g.prt");
  tag_t f = 0, g = 0, pt = 0, set = 0, inst = 0;
  const double at[3] = {0, 0, 0}, unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(f_file.c_str(), UF_PART_metric, &f), 0);
  ASSERT_EQ(UF_CURVE_create_point(at, &pt), 0);
  ASSERT_EQ(UF_ASSEM_create_ref_set("FACET", at, unit, &pt, 1, &set), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(g_file.c_str(), UF_PART_metric, &g), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(g, f_file.c_str(), "FACET", "F1", at, ident, 0, &inst, &st), 0);
  nx_read_options.facet_ref_set = "LIGHTWEIGHT";
  collect_valid_refsets(g);
  ASSERT_EQ(ug_read_state.valid_refsets.size(), 2u);
  EXPECT_EQ(ug_read_state.valid_refsets[0].refset_name, "LIGHTWEIGHT");
  EXPECT_EQ(ug_read_state.valid_refsets[0].part_name, f_file);
}

TEST_F(ug_ref_sets, empty_sets_and_the_first_record) {
  // The head of an empty list is taken as it comes, "Empty" or not.
  EXPECT_EQ(add_valid_refset("p.prt", 11, "Empty", 0), 1);
  EXPECT_EQ(add_valid_refset("q.prt", 12, "Empty", 0), 0);
  EXPECT_EQ(add_valid_refset("p.prt", 13, "Empty", 0), 0);
  EXPECT_EQ(add_valid_refset("p.prt", 14, "MODEL", 1), 1);
  nx_read_options.read_empty_parts = 1;
  EXPECT_EQ(add_valid_refset("q.prt", 15, "Empty", 0), 1);
  ASSERT_EQ(ug_read_state.valid_refsets.size(), 3u);
  EXPECT_EQ(ug_read_state.valid_refsets[0].refset_name, "Empty");
  EXPECT_EQ(ug_read_state.valid_refsets[1].instance, 14);
  EXPECT_EQ(ug_read_state.valid_refsets[1].has_children, 1);
  EXPECT_EQ(ug_read_state.valid_refsets[2].part_name, "q.prt");
}

TEST_F(ug_ref_sets, membership_names_the_sets_or_none) {
  std::vector<std::string> names;
  ASSERT_EQ(ask_ref_set_membership_ug(a_body, &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"BODY", "LIGHT"}));
  ASSERT_EQ(ask_ref_set_membership_ug(a_loose, &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"None"}));
}

}  // namespace
