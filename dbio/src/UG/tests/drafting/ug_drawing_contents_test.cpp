// What a drawing part gets of its master: drafting objects outside views, the colour
// table, view display settings, blanking of marked objects and the groups.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/ug_drawing_contents.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_report.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Every test starts with an empty metric part m.prt as the displayed part. A failed ASSERT in
// SetUp makes googletest skip the test body, so the tests can use part without checking it.
struct ug_drawing_contents : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    progress_log.info = 1;
    progress_log.errors = 1;
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t spare = 0;
    ASSERT_EQ(nxk_make_object(part, 2, 0, &spare), 0);  // tags differ from positions
  }
  // Uses EXPECT because an ASSERT returns void and would not compile in a function that returns a
  // tag. On failure the test goes on with whatever tag came back, normally 0. Just x varies, so
  // notes made with different x values do not coincide.
  tag_t note(const char* text, double x) {
    char* row[1] = {const_cast<char*>(text)};
    const double o[3] = {x, 5, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_DRF_create_note(1, row, o, 0, &t), 0);
    return t;
  }
  // The drawing made last becomes the current one, and tests below rely on that when they call
  // this twice to leave an earlier drawing in the background. Its view is then addressed by the
  // drawing name plus "@0", as in "SH@0".
  tag_t sheet(const char* name) {
    nx_drawing_info info;
    info.size_state = UF_DRAW_METRIC_SIZE;
    info.size_code = 4;
    tag_t d = 0;
    EXPECT_EQ(UF_DRAW_create_drawing(name, &info, &d), 0);
    return d;
  }
};

TEST_F(ug_drawing_contents, drafting_objects_outside_views) {
  // The list starts with a stray 7 and the count with -1, so the checks below show that the
  // routine clears the one and writes the other even when the part has no drafting objects.
  std::vector<tag_t> list = {7};
  int n = -1;
  EXPECT_EQ(list_model_drafting_objects(part, &list, &n), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(n, 0);

  env("QVL_DEBUG", "1");
  sheet("SH");
  ASSERT_EQ(UF_DRAW_set_display_state(1), 0);  // notes made in the model
  const tag_t a = note("A", 1);
  const tag_t b = note("B", 2);
  const tag_t c = note("C", 3);
  // Ties note B to the sheet's view. B then drops out of the list, while A and C stay in the order
  // they were made, with no gap between them.
  ASSERT_EQ(uc6402("SH@0", b), 0);
  EXPECT_EQ(list_model_drafting_objects(part, &list, &n), 0);
  EXPECT_EQ(list, (std::vector<tag_t>{a, c}));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(logged(", viewname = 'SH@0'"));

  // With A and C tied to the view too, nothing is left outside. The list still holds the two tags
  // of the call before, so an empty result again proves that old contents are dropped.
  ASSERT_EQ(uc6402("SH@0", a), 0);
  ASSERT_EQ(uc6402("SH@0", c), 0);
  EXPECT_EQ(list_model_drafting_objects(part, &list, &n), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(n, 0);
}

TEST_F(ug_drawing_contents, colour_table_copied_reads_back_equal) {
  env("QVL_DEBUG", "1");
  // All three values are exact in binary, so they can be compared with EXPECT_EQ after being
  // stored and read back, with no tolerance.
  const double pink[3] = {1.0, 0.5, 0.75};
  ASSERT_EQ(UF_DISP_set_color(3, 0, "PINKISH", pink), 0);
  std::vector<colour_entry> master;
  int n = 0;
  ASSERT_EQ(read_master_colour_table(&master, &n), 0);
  int want = 0;
  ASSERT_EQ(UF_DISP_ask_color_count(&want), 0);
  ASSERT_EQ(n, want);
  // Guards the indexing below: master[2] must exist, and the later fault on the fourth colour call
  // needs a table that reaches at least colour 3.
  ASSERT_GT(n, 3);
  // The stand-in's palette is numbered from 1.
  EXPECT_EQ(master[0].index, 1);
  // Entries are stored without a gap and colour i sits at element i - 1, so the changed colour 3
  // is found at master[2].
  EXPECT_EQ(master[n - 1].index, n);
  EXPECT_EQ(master[2].index, 3);
  EXPECT_EQ(master[2].name, "PINKISH");
  EXPECT_EQ(master[2].rgb[2], 0.75);
  EXPECT_TRUE(logged("<INFO> - 3, 'PINKISH', 1.000000,0.500000,0.750000"));

  tag_t other = 0;
  // Neither colour routine takes a part tag. They work on the displayed part, so the new part has
  // to be on display before the table is written to it, which the next line confirms.
  ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_PART_ask_display_part(), other);
  EXPECT_EQ(set_colour_table(master, n), 0);
  std::vector<colour_entry> copy;
  int m = 0;
  ASSERT_EQ(read_master_colour_table(&copy, &m), 0);
  ASSERT_EQ(m, n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(copy[i].name, master[i].name) << i;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(copy[i].rgb[k], master[i].rgb[k]) << i;
  }
  ASSERT_EQ(UF_PART_save(), 0);

  // A colour that cannot be asked ends the table before it (calls: 0 passed over, 1, 2).
  ASSERT_EQ(nxk_fault("UF_DISP_ask_color", 4, 990002, 0), 0);
  // The fourth call asks for colour 3 and fails, leaving colours 1 and 2. The routine still
  // returns 0, so a shortened table shows up in the count and not in the status.
  EXPECT_EQ(read_master_colour_table(&copy, &m), 0);
  EXPECT_EQ(m, 2);
  // Without the colour count there is no table at all, and the result is then 1 rather than the
  // code of the failing call.
  ASSERT_EQ(nxk_fault("UF_DISP_ask_color_count", 1, 990002, 0), 0);
  EXPECT_EQ(read_master_colour_table(&copy, &m), 1);
}

// One row for the view display test: the switch handed to set_view_display_ug, the settings the
// view has beforehand, and what those settings must be afterwards. The rows are filled by
// position, so a new field has to be added to every row at the same place.
struct display_case {
  int hidden_switch;
  int hidden_line, hidden_line_font, visible_font, visible_colour;
  int width0, width1;
  // expected
  int e_hidden_line, e_hidden_font, e_visible_font, e_visible_colour, e_width0, e_width1;
};

TEST_F(ug_drawing_contents, view_display_adjusted) {
  const tag_t d = sheet("SH");
  tag_t view = 0;
  ASSERT_EQ(UF_DRAW_ask_view_of_drawing(d, &view), 0);
  // Row one turns visible font 0 into 1, colour 0 into 7 and width 2 into -1, but keeps width 13.
  // As hidden lines are on, their font goes from 1 to 0. Row two has them off with the switch off,
  // so font 1 stays, as do visible font 2, colour 3 and width 5, while width 0 becomes -1. Row
  // three shows the switch turning hidden lines on, which again sets their font to 0.
  const display_case cases[] = {
      {0, 1, 1, 0, 0, 2, 13, 1, 0, 1, 7, -1, 13},
      {0, 0, 1, 2, 3, 5, 0, 0, 1, 2, 3, 5, -1},
      {1, 0, 1, 1, 4, 9, 9, 1, 0, 1, 4, 9, 9},
  };
  for (const display_case& c : cases) {
    // All rows share one view, so each pass writes every field it later checks. Otherwise the
    // result of the row before would leak into the next.
    nx_view_display in;
    ASSERT_EQ(UF_DRAW_ask_view_display(view, &in), 0);
    in.hidden_line = c.hidden_line;
    in.hidden_line_font = c.hidden_line_font;
    in.visible_line_font = c.visible_font;
    in.visible_line_color = c.visible_colour;
    in.other_widths[0] = c.width0;
    in.other_widths[1] = c.width1;
    // These start at values the routine has to change: both flags must end as 1 in every row,
    // whereas edge_hiding_edge becomes 1 and smooth_edge_font drops from 2 to 1 just when the
    // switch is on.
    in.other_flags[0] = in.other_flags[1] = 0;
    in.edge_hiding_edge = 0;
    in.smooth_edge_font = 2;
    ASSERT_EQ(UF_DRAW_set_view_display(view, &in), 0);
    EXPECT_EQ(set_view_display_ug(view, "SH@0", c.hidden_switch), 0);
    nx_view_display out;
    ASSERT_EQ(UF_DRAW_ask_view_display(view, &out), 0);
    EXPECT_EQ(out.hidden_line, c.e_hidden_line);
    EXPECT_EQ(out.hidden_line_font, c.e_hidden_font);
    EXPECT_EQ(out.visible_line_font, c.e_visible_font);
    EXPECT_EQ(out.visible_line_color, c.e_visible_colour);
    EXPECT_EQ(out.other_widths[0], c.e_width0);
    EXPECT_EQ(out.other_widths[1], c.e_width1);
    EXPECT_EQ(out.other_flags[0], 1);
    EXPECT_EQ(out.other_flags[1], 1);
    EXPECT_EQ(out.edge_hiding_edge, c.hidden_switch);
    EXPECT_EQ(out.smooth_edge_font, c.hidden_switch ? 1 : 2);
  }
  EXPECT_TRUE(logged("<INFO> - View 'SH@0' visibility set OK"));

  // The call number of a fault counts from here, not from the start of the test: 1 means the next
  // call, although the loop has asked for the display many times already.
  ASSERT_EQ(nxk_fault("UF_DRAW_ask_view_display", 1, 990002, 0), 0);
  EXPECT_EQ(set_view_display_ug(view, "SH@0", 1), 990002);
  // Three sets by the cases, three by the routine; none after the fault.
  EXPECT_EQ(args_of("UF_DRAW_set_view_display").size(), 6u);
}

// Two points and a line are made, and one point is left unmarked as the control. The test looks at
// the blank status of the objects and at the order of the messages in the log.
TEST_F(ug_drawing_contents, blanks_marked_objects_in_kind_order) {
  env("QVL_DEBUG", "1");
  const double p0[3] = {0, 0, 0};
  tag_t pt = 0, pt2 = 0, ln = 0;
  ASSERT_EQ(UF_CURVE_create_point(p0, &pt), 0);
  ASSERT_EQ(UF_CURVE_create_point(p0, &pt2), 0);
  nx_curve_line l;
  l.start_point[0] = 0;
  l.end_point[0] = 5;
  ASSERT_EQ(UF_CURVE_create_line(&l, &ln), 0);
  ASSERT_EQ(UF_OBJ_set_name(pt, "P1"), 0);
  ASSERT_EQ(UF_OBJ_set_name(ln, "L1"), 0);
  // The mark is an attribute without a value: having the title QV_BLANKED on the object is enough
  // to get it blanked.
  ASSERT_EQ(UF_ATTR_set_null_user_attribute(pt, "QV_BLANKED", 0, 0), 0);
  ASSERT_EQ(UF_ATTR_set_null_user_attribute(ln, "QV_BLANKED", 0, 0), 0);
  EXPECT_EQ(blank_marked_objects(part), 0);
  for (tag_t t : {pt, pt2, ln}) {
    nx_obj_disp_props d;
    ASSERT_EQ(UF_OBJ_ask_display_properties(t, &d), 0);
    EXPECT_EQ(d.blank_status, t == pt2 ? 0 : 1) << t;
  }
  const std::string text = log();
  const size_t a = text.find("Pt tag " + std::to_string(pt) + ", name 'P1' blanked (irc = 0)");
  const size_t b = text.find("Line tag " + std::to_string(ln) + ", name 'L1' blanked (irc = 0)");
  // Must come before the comparison. A text that is not found gives npos, the largest size_t, so a
  // missing line message would let a < b pass.
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_EQ(text.find("Pt tag " + std::to_string(pt2)), std::string::npos);
}

// A pattern as read back from the part: its file, its mode, its 13 placement numbers and the layer
// it was put on.
struct migrated_pattern {
  std::string file;
  int mode = 0;
  double p[13] = {};
  int layer = 0;
};

// Migration places patterns one after the other and gives up at the first one whose part cannot be
// found. Patterns placed before that stay in the drawing, and the status is -1.
TEST_F(ug_drawing_contents, migrated_patterns_stop_at_missing_part) {
  // Pattern parts p1 and p3; p2 is missing.
  for (const char* name : {"p1.prt", "p3.prt"}) {
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(path(name).c_str(), UF_PART_metric, &p), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    // Closed again so that the parts exist on disk but are not open, and migration has to retrieve
    // them itself.
    ASSERT_EQ(UF_PART_close(p, 0, 1), 0);
  }
  tag_t top = 0;
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  // SH1 is the drawing to be migrated but not the current one, since SH2 is made after it. The
  // check of the current drawing further down therefore proves that the routine switches to the
  // drawing it is given.
  const tag_t d1 = sheet("SH1");
  sheet("SH2");  // current
  // The second line names p1 with 10 and 20, then has a 2 followed by two more name and number
  // groups, p2 and p3. The stream is a temporary, so the file is flushed and closed at the end of
  // this statement, before it is read.
  std::ofstream(path("pat.map")) << "migrated_3d q 0 0\nmigrated p1 10 20 2 p2 30 40 p3 50 60\n";
  env("QVL_PATT_AUTOSCALE", "3");
  env("QVL_PATTERN_LAYER", "40");
  // With no surface solids counted, the "migrated" line of the map is used and the "migrated_3d"
  // line is passed over.
  surface_solid_count = 0;
  EXPECT_EQ(migrate_patterns(path("pat.map").c_str(), d1), -1);
  std::vector<migrated_pattern> placed;
  tag_t t = 0;
  // The cycle starts from tag 0 and hands back 0 after the last object, which ends the loop.
  while (UF_OBJ_cycle_objs_in_part(top, UF_pattern_type, &t) == 0 && t) {
    migrated_pattern m;
    char f[NXK_PART_NAME_BUFSIZE];
    ASSERT_EQ(nxk_ask_pattern(t, f, &m.mode, m.p), 0);
    m.file = f;
    nx_obj_disp_props d;
    ASSERT_EQ(UF_OBJ_ask_display_properties(t, &d), 0);
    m.layer = d.layer;
    placed.push_back(m);
  }
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NE(placed[0].file.find("p1"), std::string::npos);
  EXPECT_EQ(placed[0].mode, 2);  // 3 is no auto-scale value
  // The two numbers written after p1 in the map end up in elements 9 and 10 of the placement.
  EXPECT_EQ(placed[0].p[9], 10.0);
  EXPECT_EQ(placed[0].p[10], 20.0);
  EXPECT_EQ(placed[0].p[12], 1.0);
  EXPECT_EQ(placed[0].layer, 40);
  tag_t current = 0;
  ASSERT_EQ(UF_DRAW_ask_current_drawing(&current), 0);
  EXPECT_EQ(current, d1);
  EXPECT_TRUE(logged("<PATTERN_INFO> - Pattern part (1) p1 successfully retrieved"));
  EXPECT_TRUE(logged("<PATTERN_INFO> Warning - pattern part p2.prt is not found or no read access"));
  // p3 exists on disk, so its absence from the log shows that the run ended at p2 and did not skip
  // ahead.
  EXPECT_FALSE(logged("p3.prt'"));
  EXPECT_TRUE(logged("<PATTERN_INFO> - Pattern layer set to 40"));

  // A model with surfaces takes the 3D entry, whose part is missing.
  surface_solid_count = 1;
  EXPECT_EQ(migrate_patterns(path("pat.map").c_str(), d1), -1);
  EXPECT_TRUE(logged("pattern part q.prt is not found"));
  // The count is a global that outlives this test, so it goes back to 0 for whatever runs next.
  surface_solid_count = 0;
}

// Lists the objects tied to the view of a drawing that is neither current nor on display when the
// routine is called.
TEST_F(ug_drawing_contents, view_dependent_objects_of_a_view) {
  env("QVL_DEBUG", "1");
  const tag_t d1 = sheet("SH");
  ASSERT_EQ(UF_DRAW_set_display_state(1), 0);  // notes made in the model
  const tag_t a = note("A", 1);
  const tag_t b = note("B", 2);
  note("C", 3);
  ASSERT_EQ(uc6402("SH@0", b), 0);
  ASSERT_EQ(uc6402("SH@0", a), 0);
  // Makes OTHER the current drawing, and the next line leaves drawing display, so the routine has
  // to change both to reach SH.
  sheet("OTHER");
  ASSERT_EQ(UF_DRAW_set_display_state(1), 0);
  int n = -1;
  std::vector<tag_t> list;
  EXPECT_EQ(list_view_objects(d1, "SH@0", &n, &list), 0);
  EXPECT_EQ(n, 2);
  // Sorted before comparing because the order in which the view hands out its objects is not part
  // of what is tested. Note C was never tied to the view and must be missing.
  std::vector<tag_t> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<tag_t>{std::min(a, b), std::max(a, b)}));
  int state = 0;
  ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
  // The display state is put back as it was before the call, but the current drawing is not: SH
  // stays current although OTHER was before.
  EXPECT_EQ(state, 1);
  tag_t current = 0;
  ASSERT_EQ(UF_DRAW_ask_current_drawing(&current), 0);
  EXPECT_EQ(current, d1);
  EXPECT_TRUE(logged("<INFO> - Current drawing name = 'OTHER'"));
  EXPECT_TRUE(logged("No of View Dependent objects in view SH@0 = 2"));
  EXPECT_TRUE(logged("No of visible objects in view SH@0 = "));
  EXPECT_TRUE(logged(") is View Dependent"));

  // A failing view-dependent cycle returns at once, still in drawing display.
  ASSERT_EQ(nxk_fault("UF_VIEW_cycle_objects", 2, 990002, 0), 0);
  EXPECT_EQ(list_view_objects(d1, "SH@0", &n, &list), 990002);
  EXPECT_TRUE(logged("Error trying to obtain object for view SH@0, tag "));
  ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
  EXPECT_EQ(state, 2);
}

// Groups of a master and the same groups made again in a drawing part from objects of the
// same names. The pattern part file is any saved part.
struct ug_drawing_groups : ug_drawing_contents {
  // Every pattern is made from this one file, so the patterns in these tests differ by name and
  // tag, not by content.
  std::string frame;
  void SetUp() override {
    ug_drawing_contents::SetUp();
    frame = path("frame.prt");
    tag_t f = 0;
    ASSERT_EQ(UF_PART_new(frame.c_str(), UF_PART_metric, &f), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close(f, 0, 1), 0);
    // Making frame.prt took over the display. The master has to be displayed again, because
    // pattern() names no part and puts its object in the current one.
    ASSERT_EQ(UF_PART_set_display_part(part), 0);
  }
  // Takes the part explicitly, unlike pattern(). A null name leaves the object nameless, which
  // suits objects that just use up a tag.
  tag_t named(tag_t in, int type, const char* name) {
    tag_t t = 0;
    EXPECT_EQ(nxk_make_object(in, type, 0, &t), 0);
    if (name) {
      EXPECT_EQ(UF_OBJ_set_name(t, name), 0);
    }
    return t;
  }
  tag_t pattern(const char* name) {
    static const double place[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 0, 1};
    tag_t t = 0;
    EXPECT_EQ(uc5823(frame.c_str(), name, 1, place, &t), 0);
    return t;
  }
  // An empty member list is allowed and gives a group with no members, which the listing test
  // needs.
  static tag_t group(const std::vector<tag_t>& members, const char* name) {
    tag_t g = 0;
    EXPECT_EQ(UF_GROUP_create_group(members.data(), static_cast<int>(members.size()), &g), 0);
    if (name) {
      EXPECT_EQ(UF_OBJ_set_name(g, name), 0);
    }
    return g;
  }
  // The master's two groups: TITLE (two TB patterns, L1, P1), MARKS (a P1, MANU_TEXT).
  std::vector<group_record> master_groups() {
    const tag_t tb1 = pattern("TB");
    const tag_t l1 = named(part, UF_line_type, "L1");
    const tag_t tb2 = pattern("TB");
    const tag_t p1 = named(part, UF_point_type, "P1");
    group({tb1, l1, tb2, p1}, "TITLE");
    // Items of a braced list are evaluated from left to right, so P1 is made before MANU_TEXT.
    // This P1 is a second point with the same name as the one in TITLE.
    group({named(part, UF_point_type, "P1"), pattern("MANU_TEXT")}, "MARKS");
    std::vector<group_record> groups;
    int n = 0;
    EXPECT_EQ(list_groups(part, &groups, &n), 0);
    EXPECT_EQ(n, 2);
    return groups;
  }
  // The call allocates the member array and the caller owns it, so it is copied out first and then
  // released with UF_free.
  static std::vector<tag_t> members(tag_t g) {
    tag_t* m = nullptr;
    int n = 0;
    EXPECT_EQ(UF_GROUP_ask_group_data(g, &m, &n), 0);
    std::vector<tag_t> out(m, m + n);
    UF_free(m);
    return out;
  }
};

TEST_F(ug_drawing_groups, listed_with_pattern_names_once_and_unreadable_last_members) {
  const tag_t tb1 = pattern("TB");
  const tag_t l1 = named(part, UF_line_type, "L1");
  const tag_t tb2 = pattern("TB");
  const tag_t title = group({tb1, l1, tb2}, "TITLE");
  const tag_t bad = pattern("BAD");
  group({l1, bad}, "ENDS_ON_BAD");  // its last member cannot be read: no record
  group({bad, l1}, "BAD_FIRST");    // kept, without a pattern name
  group({}, "EMPTY");
  const tag_t stop = group({l1}, "STOP");
  group({l1}, "AFTER");
  // Faults are bound to single tags here and set after all groups exist, so they hit the listing
  // and not the setup.
  ASSERT_EQ(nxk_fault_tag("uc5822", bad, 990002), 0);
  ASSERT_EQ(nxk_fault_tag("UF_GROUP_ask_group_data", stop, 990001), 0);
  std::vector<group_record> groups;
  int n = -1;
  // The status comes from the group whose data cannot be read, and that ends the listing before
  // AFTER. The unreadable pattern, 990002, is merely logged.
  EXPECT_EQ(list_groups(part, &groups, &n), 990001);
  // Of the four groups before STOP, TITLE and BAD_FIRST give records. ENDS_ON_BAD and EMPTY give
  // none and leave no empty slot behind.
  ASSERT_EQ(n, 2);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].tag, title);
  EXPECT_EQ(groups[0].name, "TITLE");
  EXPECT_EQ(groups[0].members, (std::vector<tag_t>{tb1, l1, tb2}));
  // TITLE holds two TB patterns but the name is kept once, whereas the member list keeps both
  // tags. Names of other objects go to member_names, so a pattern name never shows up there.
  EXPECT_EQ(groups[0].pattern_names, (std::vector<std::string>{"TB"}));
  EXPECT_EQ(groups[0].member_names, (std::vector<std::string>{"L1"}));
  EXPECT_EQ(groups[1].name, "BAD_FIRST");
  EXPECT_EQ(groups[1].members, (std::vector<tag_t>{bad, l1}));
  EXPECT_TRUE(groups[1].pattern_names.empty());
  EXPECT_TRUE(logged("<INFO> - Error - '990002' reading pattern data for tag " + std::to_string(bad)));
  EXPECT_TRUE(logged("<INFO> - Pattern tag '" + std::to_string(tb1) + "' name 'TB', arch_name = '" + frame));
  EXPECT_TRUE(logged("<INFO> - grp member 'L1' " + std::to_string(l1) + " is type 3, stype 0"));
  EXPECT_TRUE(logged("<INFO> - Group 'EMPTY' has 0 members"));
  EXPECT_FALSE(logged("'AFTER'"));
}

// Objects are matched to groups by name, since the tags of the master mean nothing in another
// part. Both values of read_options.kwq give the same groups and differ just in whether MANU_TEXT
// gets blanked.
TEST_F(ug_drawing_groups, made_again_by_names_in_the_drawing_part) {
  const std::vector<group_record> groups = master_groups();
  for (int kwq : {0, 1}) {
    SCOPED_TRACE(kwq);
    read_options.kwq = kwq;
    tag_t dwg = 0;
    ASSERT_EQ(UF_PART_new(path("dwg" + std::to_string(kwq) + ".prt").c_str(), UF_PART_metric, &dwg), 0);
    named(dwg, UF_point_type, nullptr);  // tags differ from positions
    // Lands in the new drawing part, which is on display since UF_PART_new. There is one TB here
    // against two in the master.
    const tag_t tb = pattern("TB");
    const tag_t manu = pattern("MANU_TEXT");
    const tag_t other = pattern("OTHER");
    const tag_t l1 = named(dwg, UF_line_type, "L1");
    const tag_t p1 = named(dwg, UF_point_type, "P1");
    const tag_t p1b = named(dwg, UF_point_type, "P1");
    named(dwg, UF_line_type, "L9");
    EXPECT_EQ(regroup_objects(dwg, groups, 2), 0);
    std::vector<std::pair<std::string, std::vector<tag_t>>> made;
    for (tag_t g = 0; UF_OBJ_cycle_objs_in_part(dwg, UF_group_type, &g) == 0 && g;) {
      char name[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_name(g, name);
      made.emplace_back(name, members(g));
    }
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].first, "TITLE");
    // The master's TITLE had four members, and the four matches here fill it exactly: one TB, L1
    // and both P1 points. OTHER and L9 match no group and are left out.
    EXPECT_EQ(made[0].second, (std::vector<tag_t>{tb, l1, p1, p1b}));
    // P1 joins both groups; MARKS had two members, so the second P1 is one too many.
    EXPECT_EQ(made[1].first, "MARKS");
    EXPECT_EQ(made[1].second, (std::vector<tag_t>{manu, p1}));
    EXPECT_TRUE(logged("<INFO> - Error - extra group objects found, group 'MARKS', ent 'P1', type=2"));
    EXPECT_TRUE(logged("<INFO> - Object re-group named 'TITLE', (4 members)"));
    for (tag_t t : {manu, tb, other}) {
      nx_obj_disp_props d;
      ASSERT_EQ(UF_OBJ_ask_display_properties(t, &d), 0);
      // OTHER and TB act as controls: they stay visible in both passes.
      EXPECT_EQ(d.blank_status, t == manu ? kwq : 0) << t;
    }
    ASSERT_EQ(UF_PART_close(dwg, 0, 1), 0);
  }
  // Puts the global option back for later tests. An empty list of groups is then accepted and
  // returns 0.
  read_options.kwq = 0;
  EXPECT_EQ(regroup_objects(part, {}, 0), 0);
}

}  // namespace
