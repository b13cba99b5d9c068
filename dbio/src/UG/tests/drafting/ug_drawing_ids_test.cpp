// Drawing numbers and ids, the drawing prefix map, the layer visibility map applied to
// drawings, and the renaming of the exported sheet's drawing.

#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/ug_drawing_ids.h"
#include "framework/run_log.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Gives every test a displayed metric part m.prt with all three kinds of progress messages
// switched on, as many checks read the log.
struct ug_drawing_ids : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    progress_log.info = 1;
    progress_log.errors = 1;
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
    // An object first, so drawing tags are not their table positions.
    tag_t spare = 0;
    ASSERT_EQ(nxk_make_object(part, 2, 0, &spare), 0);
  }
  // Tags come back in the order of the names, so d[i] belongs to names[i]. A drawing that cannot
  // be made is reported but still takes its place in the result, which keeps the two lists in
  // step.
  std::vector<tag_t> drawings(const std::vector<std::string>& names) {
    std::vector<tag_t> out;
    nx_drawing_info info;
    info.size_state = UF_DRAW_METRIC_SIZE;
    info.size_code = 4;
    for (const std::string& n : names) {
      tag_t d = 0;
      EXPECT_EQ(UF_DRAW_create_drawing(n.c_str(), &info, &d), 0);
      out.push_back(d);
    }
    return out;
  }
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is returned.
  std::string file(const std::string& name, const std::string& text) {
    std::ofstream(path(name)) << text;
    return path(name);
  }
  // Works on whatever part currently holds, which lets a test point it at another part first. The
  // count starts at -1 so that a routine that never sets it fails the size check. A null map means
  // that no prefix mapping is used.
  std::vector<std::string> ids(const dwg_prefix_map* map, const std::string& prefix, int* status = nullptr) {
    std::vector<drawing_id_entry> t;
    int n = -1;
    const int s = assign_drawing_ids(part, &t, &n, map, prefix);
    if (status) *status = s;
    EXPECT_EQ(n, static_cast<int>(t.size()));
    std::vector<std::string> out;
    for (const drawing_id_entry& e : t) out.push_back(e.id);
    return out;
  }
};

TEST_F(ug_drawing_ids, prefix_map_file_records_and_mismatch) {
  env("QVL_DEBUG", "1");
  dwg_prefix_map map;
  // The "#" line and the line without a count give no record, which leaves four. Prefixes and
  // sources are stored in lower case, and tabs or runs of blanks separate fields. A wrong count is
  // logged: 3 with two sources keeps both, 1 with two keeps the first. Long names are cut, the 26
  // letter prefix to 23 and the 21 letter source to 15.
  const std::string f = file("p.map",
                            "# comment DR 1 x\n"
                            "DR 2 D SHT\n"
                            "dr 3 a b\n"
                            "x\t1  y   z\n"
                            "nocount\n"
                            "abcdefghijklmnopqrstuvwxyz 1 abcdefghijklmnopqrstu\n");
  ASSERT_EQ(read_dwg_prefix_map(f.c_str(), &map), 0);
  ASSERT_EQ(map.size(), 4u);
  EXPECT_EQ(map[0].prefix, "dr");
  EXPECT_EQ(map[0].sources, (std::vector<std::string>{"d", "sht"}));
  EXPECT_EQ(map[1].sources, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(logged("<INFO> - Dwg prefix mis-match, nprefs = 3, j = 2"));
  EXPECT_EQ(map[2].prefix, "x");
  EXPECT_EQ(map[2].sources, (std::vector<std::string>{"y"}));
  EXPECT_TRUE(logged("<INFO> - Dwg prefix mis-match, nprefs = 1, j = 2"));
  EXPECT_EQ(map[3].prefix, "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(map[3].sources, (std::vector<std::string>{"abcdefghijklmno"}));
  EXPECT_TRUE(logged("<INFO> - Prefix 'dr' maps 2 original prefixes\n\nd sht \n"));

  dwg_prefix_map none;
  // An old entry is put in so that the check for an empty map shows it is cleared even when the
  // file cannot be opened.
  none.push_back({"old", {}});
  EXPECT_EQ(read_dwg_prefix_map(path("absent.map").c_str(), &none), -1);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(logged("Error opening user specified dwg prefix mapping file ("));
  EXPECT_TRUE(logged(" - prefix 'dr' assumed"));
}

TEST_F(ug_drawing_ids, map_prefix_by_lower_or_upper_source) {
  env("QV_DWG_PREFIX", "zz");
  // The first record with a matching source wins, so "DR1" is caught by "d" and never reaches the
  // "sec" record. A source matches in all lower or all upper case: "Sht" matches neither "sht" nor
  // "SHT" and gets "dr", as does "X1". That default is not taken from QV_DWG_PREFIX, which is "zz"
  // here.
  const dwg_prefix_map map = {{"dr", {"d", "sht"}}, {"sec", {"dr"}}, {"de", {"det"}}};
  struct row {
    const char* name;
    const char* prefix;
  } rows[] = {{"D1", "dr"}, {"sht2", "dr"}, {"SHT2", "dr"}, {"DR1", "dr"},
              {"Dr1", "dr"},  // "d" matches first; "Dr" is neither "dr" nor "DR"
              {"Sht", "dr"}, {"X1", "dr"}};
  for (const row& r : rows) {
    std::string p;
    EXPECT_EQ(map_dwg_prefix(r.name, map, &p), 0);
    EXPECT_EQ(p, r.prefix) << r.name;
  }
  // Without the "d" source in front, "DR1" and "dr1" do reach "sec", while the mixed "Dr1" matches
  // nothing and falls back to "dr".
  const dwg_prefix_map only_dr = {{"sec", {"dr"}}};
  std::string p;
  map_dwg_prefix("Dr1", only_dr, &p);
  EXPECT_EQ(p, "dr");
  map_dwg_prefix("DR1", only_dr, &p);
  EXPECT_EQ(p, "sec");
  map_dwg_prefix("dr1", only_dr, &p);
  EXPECT_EQ(p, "sec");
}

// One case: the drawing names in the order they are made, the value for QV_AUX_DWG_PREFIX or null,
// and the expected ids in the same order.
struct id_case {
  std::vector<std::string> names;
  const char* aux;
  std::vector<std::string> ids;
};

TEST_F(ug_drawing_ids, ids_from_names_numbers_and_aux) {
  // Numbers in names are taken first and the rest fill the gaps: with D2 and D10 held, SECT gets
  // 01, and with D3 held, X and Y get 01 and 02. Equal numbers are not told apart, so D1 and D01
  // both give dr01. Drawings named AUX_ count on their own from 00, so SECT gets 02 there because
  // of D1 alone.
  const id_case cases[] = {
      {{"D2", "D10", "SECT"}, nullptr, {"dr02", "dr10", "dr01"}},
      {{"DETAIL"}, nullptr, {"dr01"}},
      {{"D1", "D01"}, nullptr, {"dr01", "dr01"}},
      {{"D"}, nullptr, {"dr00"}},
      {{"AUX_A", "D1", "AUX_B", "SECT"}, "aux", {"aux00", "dr01", "aux01", "dr02"}},
      {{"D3", "X", "Y"}, nullptr, {"dr03", "dr01", "dr02"}},
  };
  int k = 0;
  for (const id_case& c : cases) {
    // A part of its own for each case.
    ASSERT_EQ(UF_PART_new(path("c" + std::to_string(++k) + ".prt").c_str(), UF_PART_metric, &part), 0);
    // Set in every pass, null included, so that the "aux" case does not carry over into the one
    // after it.
    env("QV_AUX_DWG_PREFIX", c.aux);
    drawings(c.names);
    EXPECT_EQ(ids(nullptr, "dr"), c.ids) << c.names[0];
  }
}

TEST_F(ug_drawing_ids, ids_through_map_and_trace) {
  env("QVL_DEBUG", "1");
  env("QV_DWG_PREFIX", "zz");
  drawings({"SHT3", "SECT", "D2x", "Dr4"});  // "Dr4": no digit right after the D, 0
  const dwg_prefix_map map = {{"sh", {"sht"}}, {"se", {"se"}}};
  // Free numbers are shared by all prefixes. D2x holds 2, so SHT3 gets 1, its own 3 not being
  // used, and SECT gets 3. D2x matches no record and takes "dr", not the "zz" passed in.
  EXPECT_EQ(ids(&map, "zz"), (std::vector<std::string>{"sh01", "se03", "dr02", "dr00"}));
  EXPECT_TRUE(logged("<INFO> - Non-digit in dwg name 'D2x'"));
  EXPECT_TRUE(logged("<INFO> - 'SECT' ==> 'se03'"));
  EXPECT_TRUE(logged("<INFO> - Orig Dwg 'SHT3' maps to dwg prefix (1) 'sh'"));
  EXPECT_TRUE(logged("<INFO> - Orig Dwg 'D2x' maps to dwg prefix (0) 'dr'"));
}

TEST_F(ug_drawing_ids, unnamed_drawing_ends_cycle_and_is_numbered_after) {
  const std::vector<tag_t> d = drawings({"D3", "D5", "D7"});
  // The second name cannot be read. The table still has three entries, but D5 keeps just its tag
  // and D7 is never reached, so its tag stays 0. Both count as unnumbered and take 1 and 2, the
  // numbers D3 leaves free.
  ASSERT_EQ(nxk_fault("UF_OBJ_ask_name", 2, 990001, 0), 0);
  std::vector<drawing_id_entry> t;
  int n = 0;
  EXPECT_EQ(assign_drawing_ids(part, &t, &n, nullptr, "dr"), 990001);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].tag, d[0]);
  EXPECT_EQ(t[1].tag, d[1]);
  EXPECT_EQ(t[1].name, "");
  EXPECT_EQ(t[2].tag, 0u);
  EXPECT_EQ(t[0].id, "dr03");
  EXPECT_EQ(t[1].id, "dr01");
  EXPECT_EQ(t[2].id, "dr02");
  EXPECT_TRUE(logged("UF_OBJ_ask_name of dwg"));
}

TEST_F(ug_drawing_ids, read_ids_take_prefix_and_free_number) {
  env("QVL_DEBUG", "1");
  const std::vector<tag_t> d = drawings({"D4", "SECT"});
  std::vector<drawing_id_entry> t;
  int n = 0;
  EXPECT_EQ(read_drawing_ids(part, &t, &n, "m_dwg"), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(t[1].tag, d[1]);
  EXPECT_EQ(t[1].name, "SECT");
  // The text passed in becomes the id as it stands, with no number added. The number is -1 for
  // "none yet", even for D4, whose name has a digit.
  EXPECT_EQ(t[0].id, "m_dwg");
  EXPECT_EQ(t[0].number, -1);
  EXPECT_TRUE(logged("<INFO> - Drawing ids read :-\n<INFO> - 'D4'\n<INFO> - 'SECT'"));

  std::vector<drawing_id_entry> nums(4);
  // Held numbers need no order, and -1 holds nothing: 1, 2 and 4 leave 3 free. With a count of 1
  // just the 2 is looked at, so 1 is free.
  const int held[] = {2, 1, -1, 4};
  for (int i = 0; i < 4; ++i) nums[i].number = held[i];
  EXPECT_EQ(first_free_drawing_number(nums, 4), 3);
  EXPECT_EQ(first_free_drawing_number(nums, 1), 1);
  EXPECT_EQ(first_free_drawing_number({}, 0), 1);
}

TEST_F(ug_drawing_ids, layer_vis_map_file) {
  env("QVL_DEBUG", "1");
  layer_table vis{};
  // Lines that are commented out, out of range (300 and 0) or without a value (8) change nothing.
  // Layer l is kept at index l - 1, and layers not set by the file get 1.
  const std::string f = file("v.map", "# 6 0\n300 0\n5 0\n7 2\n8\n256 0\n0 0\n");
  ASSERT_EQ(read_layer_vis_map(f.c_str(), &vis), 0);
  for (int l = 1; l <= 256; ++l) {
    const int want = l == 5 || l == 256 ? 0 : l == 7 ? 2 : 1;
    EXPECT_EQ(vis[l - 1], want) << l;
  }
  EXPECT_TRUE(logged("<INFO> - Layer '7' to be invisible "));
  EXPECT_FALSE(logged("<INFO> - Layer '6' to be invisible "));

  // Filled with 0 first, so the ones found afterwards prove that a missing file resets the whole
  // table to visible.
  vis.fill(0);
  EXPECT_EQ(read_layer_vis_map(path("none.map").c_str(), &vis), -1);
  for (int v : vis) EXPECT_EQ(v, 1);
  EXPECT_TRUE(logged("Layer number vs. visibility mapping file '"));
}

TEST_F(ug_drawing_ids, hidden_layers_on_every_drawing) {
  const std::vector<tag_t> d = drawings({"SHA", "SHB"});
  layer_table vis;
  vis.fill(1);
  vis[4] = 0;  // layer 5 hidden
  vis[6] = 2;  // layer 7 listed only
  // A 0 in the table hides the layer in the view of each drawing. The 2 of layer 7 leaves its flag
  // at 1.
  EXPECT_EQ(set_drawing_layer_visibility(vis), 0);
  for (const char* view : {"SHA@0", "SHB@0"}) {
    int mode = 0;
    int flags[NXK_MAX_LAYER] = {};
    ASSERT_EQ(uc6446(view, &mode, flags), 0);
    EXPECT_EQ(flags[4], 0) << view;
    EXPECT_EQ(flags[6], 1) << view;
    EXPECT_EQ(flags[0], 1) << view;
    EXPECT_TRUE(logged(std::string("<INFO> - Layer '5' is now set to invisible in '") + view + "'"));
  }
  const std::vector<std::string> writes = args_of("uc6447");
  // One write per drawing. The count stays at 2 after the repeated call below, because views that
  // already match are not written again.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_NE(writes[0].find("2"), std::string::npos);
  EXPECT_TRUE(logged("<INFO> - No. of drawings in part = 2"));

  // Already hidden: nothing written again.
  EXPECT_EQ(set_drawing_layer_visibility(vis), 0);
  EXPECT_EQ(args_of("uc6447").size(), 2u);

  // The second read from here on is the one for SHB. SHA has been changed to hide layer 6 by then
  // and is not rolled back, while SHB stays as it was.
  ASSERT_EQ(nxk_fault("uc6446", 2, 990002, 0), 0);
  vis[5] = 0;
  EXPECT_EQ(set_drawing_layer_visibility(vis), 990002);
  int mode = 0;
  int flags[NXK_MAX_LAYER] = {};
  ASSERT_EQ(uc6446("SHA@0", &mode, flags), 0);
  EXPECT_EQ(flags[5], 0);  // the first drawing keeps its change
  ASSERT_EQ(uc6446("SHB@0", &mode, flags), 0);
  EXPECT_EQ(flags[5], 1);
}

TEST_F(ug_drawing_ids, layer_statuses_and_sht1_rename) {
  ASSERT_EQ(UF_LAYER_set_status(9, 4), 0);
  layer_table st{};
  EXPECT_EQ(ask_layer_statuses(&st), 0);
  // Layer 9 is at index 8, as in the visibility table.
  EXPECT_EQ(st[8], 4);
  int s1 = 0;
  UF_LAYER_ask_status(1, &s1);
  EXPECT_EQ(st[0], s1);

  env("QVL_DEBUG", "1");
  const std::vector<tag_t> d = drawings({"SHT1", "SECT"});
  // A drawing that already has the name is left alone: the result is 0 and no rename call is made.
  EXPECT_EQ(rename_drawing_sht1(part, "SHT1", d[0]), 0);
  EXPECT_FALSE(called("UF_DRAW_rename_drawing"));
  EXPECT_NE(rename_drawing_sht1(part, "SECT", d[1]), 0);  // the name is taken
  // Frees the name SHT1, after which the same request for SECT goes through.
  ASSERT_EQ(UF_DRAW_rename_drawing(d[0], "OLD"), 0);
  EXPECT_EQ(rename_drawing_sht1(part, "SECT", d[1]), 0);
  char name[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(UF_OBJ_ask_name(d[1], name), 0);
  EXPECT_STREQ(name, "SHT1");
  EXPECT_TRUE(logged("<INFO> - Drawing 'SECT'renamed to 'SHT1'"));
}

}  // namespace
