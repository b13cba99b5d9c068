// The end of a write without a master model: out-of-date drawings updated and saved, the
// default view attributes, and the one-view layout with its clipping.

#include "dbio/src/UG/drafting/ug_master_model.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_output_files.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

struct ug_master_model : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.info = 1;
    progress_log.errors = 1;
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t spare = 0;
    ASSERT_EQ(nxk_make_object(part, 2, 0, &spare), 0);  // tags differ from positions
  }
  static tag_t sheet(const char* name) {
    nx_drawing_info info;
    info.size_state = UF_DRAW_METRIC_SIZE;
    info.size_code = 4;
    tag_t d = 0;
    EXPECT_EQ(UF_DRAW_create_drawing(name, &info, &d), 0);
    return d;
  }
  // A drawing with the Top view placed on it: out of date until updated.
  static tag_t sheet_with_view(const char* name) {
    const tag_t d = sheet(name);
    tag_t top = 0, member = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top), 0);
    nx_view_info info;
    UF_DRAW_initialize_view_info(&info);
    const double at[2] = {100, 100};
    EXPECT_EQ(UF_DRAW_import_view_nocheck(d, top, at, &info, &member), 0);
    return d;
  }
  static int out_of_date(tag_t d) {
    int o = -1;
    EXPECT_EQ(UF_DRAW_is_object_out_of_date(d, &o), 0);
    return o;
  }
};

TEST_F(ug_master_model, out_of_date_drawings_are_updated_and_saved) {
  nxk_clear_calls();
  EXPECT_EQ(update_out_of_date_drawings(part), -1);  // no drawing
  EXPECT_FALSE(called("UF_PART_save"));

  const tag_t plain = sheet("PLAIN");
  nxk_clear_calls();
  EXPECT_EQ(update_out_of_date_drawings(part), 0);
  EXPECT_FALSE(called("UF_PART_save"));
  EXPECT_TRUE(logged("<INFO> - draw 'PLAIN' is NOT out of date"));

  const tag_t stale = sheet_with_view("STALE");
  ASSERT_EQ(out_of_date(stale), 1);
  // Opened from another display part, which is the display part again at the end.
  tag_t other = 0;
  ASSERT_EQ(UF_PART_new(path("o.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_PART_ask_display_part(), other);
  nxk_clear_calls();
  EXPECT_EQ(update_out_of_date_drawings(part), 1);
  EXPECT_EQ(UF_PART_ask_display_part(), other);
  EXPECT_GT(call_index("UF_PART_save"), call_index("UF_DRF_update_views"));
  EXPECT_NE(args_of("UF_DRF_update_views").at(0).find("STALE"), std::string::npos);
  EXPECT_TRUE(logged("is NOT auto update"));
  EXPECT_TRUE(logged("<INFO> - All views updated"));
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  EXPECT_EQ(out_of_date(stale), 0);
  int on = 0;
  ASSERT_EQ(UF_DRAW_ask_auto_update(&on), 0);
  EXPECT_EQ(on, 1);
  (void)plain;
}

TEST_F(ug_master_model, a_failing_drawing_ends_the_walk_and_keeps_the_save) {
  const tag_t first = sheet_with_view("A");
  sheet_with_view("B");
  ASSERT_EQ(nxk_fault("UF_DRAW_is_object_out_of_date", 2, 990002, 0), 0);
  nxk_clear_calls();
  EXPECT_EQ(update_out_of_date_drawings(part), 1);
  EXPECT_EQ(args_of("UF_DRF_update_views").size(), 1u);
  EXPECT_TRUE(called("UF_PART_save"));
  EXPECT_EQ(out_of_date(first), 0);
}

TEST_F(ug_master_model, default_view_attributes) {
  ugtest::fixture_block fb;
  fb.put(0, 10, GCO_POINT, create_point(0));
  fb.put(1, 11, GCO_POINT, create_point(0));
  fb.put(2, 12, GCO_POINT, create_point(0));
  const char* texts[2] = {"FRONT_VIEW", "SECOND"};
  const int32_t ids[1] = {7};
  attribute_group g[2];
  g[0].code = 20150213;
  g[0].name = "DEF_VIEW_NAME";
  g[0].kind = 't';
  g[0].count = 2;
  g[0].values = texts;
  g[1].code = 20150216;
  g[1].name = "DEF_VIEW_HEID";
  g[1].kind = 'i';
  g[1].count = 1;
  g[1].values = ids;
  struct row {
    int slot;
    int groups;  // from g[first]
    int first;
    int want;
    const char* name;
    int view;
  } rows[] = {{0, 1, 0, 1, "FRONT_VIEW", -1}, {1, 1, 1, 1, "", 7}, {2, 0, 0, 0, "", -1}};
  for (const row& r : rows) {
    if (r.groups) {
      attributes* list = create_attributes(1902, r.groups, &g[r.first]);
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(attach_attributes(&fb.b, r.slot, list), 0);
      free_attributes(&list);
    }
    std::string name;
    int view = -1;
    EXPECT_EQ(find_default_view(&fb.b, r.slot, &name, &view), r.want) << r.slot;
    EXPECT_EQ(name, r.name);
    EXPECT_EQ(view, r.view);
  }
}

TEST_F(ug_master_model, one_view_layout_with_automatic_clipping) {
  // A missing view: no layout is opened.
  nxk_clear_calls();
  EXPECT_EQ(set_model_view_layout("NO_SUCH"), 1);
  EXPECT_TRUE(logged("Error 1 from uc6460"));
  EXPECT_FALSE(called("uc6468"));

  // From drawing display, with a work view named like a drawing view.
  ASSERT_EQ(uc6450("", "MY_D", 0, 0), 0);
  ASSERT_EQ(uc6449("MY_D"), 0);
  int status[2] = {0, 0};
  double before[2] = {0, 0};
  ASSERT_EQ(uc6436("Front", status, before), 0);
  sheet("S");
  ASSERT_EQ(UF_DRAW_set_display_state(2), 0);
  EXPECT_EQ(set_model_view_layout("Front"), 0);
  EXPECT_TRUE(logged("<INFO> - 'MY_D' is a draw view"));
  int state = 0;
  ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
  EXPECT_EQ(state, 1);
  char layout[NXK_TEXT_BUFSIZE], work[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(uc6466(layout, work), 0);
  EXPECT_STREQ(layout, "ISO_LAYOUT");
  EXPECT_STREQ(work, "Front");
  double after[2] = {0, 0};
  ASSERT_EQ(uc6436("Front", status, after), 0);
  EXPECT_EQ(status[0], 3);
  EXPECT_EQ(status[1], 3);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);

  // The layout exists now (14): the steps go on.
  EXPECT_EQ(set_model_view_layout("Front"), 0);
  EXPECT_TRUE(logged("Error 14 from uc6460"));
  EXPECT_EQ(args_of("uc6468").size(), 2u);
}

TEST_F(ug_master_model, the_dummy_view_is_deleted) {
  EXPECT_NE(delete_dummy_view_ug(), 0);  // none yet
  ASSERT_EQ(uc6450("Top", "Dummy", 0, 0), 0);
  EXPECT_EQ(delete_dummy_view_ug(), 0);
  tag_t v = 7;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Dummy", &v), 0);
  EXPECT_EQ(v, 0);
}

// Master-model mode on a saved master "top.prt".
struct ug_master_parts : ug_master_model {
  std::string top;
  void SetUp() override {
    ug_master_model::SetUp();
    ASSERT_EQ(UF_PART_close_all(), 0);
    top = path("top.prt");
    ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &part), 0);
    tag_t spare = 0;
    ASSERT_EQ(nxk_make_object(part, 2, 0, &spare), 0);
  }
  static tag_t note_on(const char* sheet_view, const char* text) {
    char* row[1] = {const_cast<char*>(text)};
    const double o[3] = {20, 20, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_DRF_create_note(1, row, o, 0, &t), 0);
    EXPECT_EQ(uc6402(sheet_view, t), 0);
    return t;
  }
  // The walk and the end of the run: the drawing parts, written beside their targets, are
  // moved onto them (kept where the run failed and no earlier file was there).
  static int run_master(int* count) {
    const int s = process_master_model(count);
    EXPECT_EQ(end_part_files_ug(s == 0), 0);
    return s;
  }
  static std::vector<std::string> drawings_of(tag_t p) {
    std::vector<std::string> out;
    for (tag_t d = 0; UF_OBJ_cycle_objs_in_part(p, UF_drawing_type, &d) == 0 && d;) {
      char name[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_name(d, name);
      out.push_back(name);
    }
    return out;
  }
};

TEST_F(ug_master_parts, a_master_without_drawings_gets_its_layout_and_save) {
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t pt = 0;
  ASSERT_EQ(nxk_make_object(part, 2, 0, &pt), 0);  // modified since
  nxk_clear_calls();
  int count = -1;
  EXPECT_EQ(run_master(&count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(called("UF_ASSEM_add_part_to_assembly"));
  EXPECT_GT(call_index("UF_PART_save"), call_index("uc6460"));
  EXPECT_NE(args_of("uc6460").at(0).find("TFR-ISO"), std::string::npos);
}

// The stand-in exports drawings but not views or drafting objects: with QVL_NO_EXPORT_VIEWS
// each drawing part receives its drawing alone and the export succeeds.
TEST_F(ug_master_parts, each_drawing_goes_into_a_drawing_part_of_its_own) {
  env("QVL_DEBUG", "1");
  env("QVL_NO_EXPORT_VIEWS", "1");
  sheet_with_view("D2");
  sheet("EMPTY");  // neither views nor sheet objects
  sheet("SHT1_X");
  note_on("SHT1_X@0", "ONLY");
  ASSERT_EQ(UF_PART_save(), 0);
  std::ofstream(path("top_dr02.prt")) << "an older drawing part\n";
  int count = -1;
  EXPECT_EQ(process_master_model(&count), 0) << log();
  EXPECT_EQ(count, 3);
  // Until the run ends the earlier part stays whole under its name.
  {
    std::ifstream in(path("top_dr02.prt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older drawing part\n");
  }
  ASSERT_EQ(end_part_files_ug(true), 0);
  EXPECT_TRUE(logged("<INFO> - Dwg 'EMPTY' has no views and no draw entities - ignored"));
  EXPECT_TRUE(logged("WARNING : Deleting Existing NX part file " + path("top_dr02.prt")));
  // Every drawing, the ignored one too, left the master, which is displayed again.
  EXPECT_TRUE(drawings_of(part).empty());
  EXPECT_EQ(UF_PART_ask_display_part(), part);
  // D2 is dr02; SHT1_X takes the next free number. Each part holds the master as a
  // component and its drawing as "SHT1".
  EXPECT_TRUE(logged("<INFO> - Master part '" + top + "' successfully added as component"));
  for (const char* id : {"dr02", "dr03"}) {
    SCOPED_TRACE(id);
    tag_t opened = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path(std::string("top_") + id + ".prt").c_str(), &opened, &st), 0);
    UF_PART_free_load_status(&st);
    EXPECT_EQ(drawings_of(opened), std::vector<std::string>{"SHT1"});
    EXPECT_NE(UF_ASSEM_cycle_inst_of_part(opened, 0), 0);
    // The sheet keeps its standard size.
    tag_t d = 0;
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(opened, UF_drawing_type, &d), 0);
    nx_drawing_info info;
    ASSERT_EQ(UF_DRAW_ask_drawing_info(d, &info), 0);
    EXPECT_EQ(info.size_state, UF_DRAW_METRIC_SIZE);
    EXPECT_EQ(info.size_code, 4);
  }
}

// An object the stand-in cannot export (a traceline on D1's sheet): 641075, the object is
// listed, the pass goes on, and the master keeps its drawings unless they are always to be
// deleted.
TEST_F(ug_master_parts, an_export_failure_keeps_the_master_drawings) {
  sheet_with_view("D1");
  sheet_with_view("D2");
  tag_t trace = 0;
  ASSERT_EQ(nxk_make_object(part, UF_traceline_type, 0, &trace), 0);
  ASSERT_EQ(uc6402("D1@0", trace), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  int count = -1;
  EXPECT_EQ(run_master(&count), 0);
  EXPECT_EQ(count, 2);  // the later drawing followed
  EXPECT_EQ(args_of("UF_PART_export_with_options").size(), 2u);
  EXPECT_TRUE(logged("<INFO> - Object '" + std::to_string(trace) + "', type '164' (subtype 0) is not transferable"))
      << log();
  EXPECT_FALSE(logged("', type '60' (subtype 2) is not transferable"));
  EXPECT_EQ(drawings_of(part), (std::vector<std::string>{"D1", "D2"}));

  env("QVL_NO_DEL_MASTER_DWGS", "1");
  env("QVL_ALWAYS_DEL_MASTER_DWGS", "1");
  EXPECT_EQ(run_master(&count), 0) << log();
  EXPECT_TRUE(drawings_of(part).empty());
}

// The whole export list, or with QVL_NO_EXPORT_VIEW_ENTS the drawing, its sheet view and
// its member views only: the drawing part holds the member view either way, the sheet's
// note and the model's note only with the whole list.
TEST_F(ug_master_parts, view_entities_go_unless_held_back) {
  env("QVL_DEBUG", "1");
  struct row {
    const char* hold;
    int tags;
    int notes;
  };
  for (const row r : {row{nullptr, 5, 2}, row{"1", 3, 0}}) {
    SCOPED_TRACE(r.tags);
    env("QVL_NO_EXPORT_VIEW_ENTS", r.hold);
    ASSERT_EQ(UF_PART_set_display_part(part), 0);
    sheet_with_view("D1");
    note_on("D1@0", "ON SHEET");
    char* row_text[1] = {const_cast<char*>("IN MODEL")};
    const double o[3] = {0, 0, 0};
    tag_t model_note = 0;
    ASSERT_EQ(UF_DRAW_set_display_state(1), 0);  // made in the model, on no view
    ASSERT_EQ(UF_DRF_create_note(1, row_text, o, 0, &model_note), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    nxk_clear_calls();
    int count = -1;
    EXPECT_EQ(run_master(&count), 0) << log();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(logged(util_format("<INFO> - num_export_tags = %d\n", r.tags))) << log();
    tag_t opened = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("top_dr01.prt").c_str(), &opened, &st), 0) << log();
    UF_PART_free_load_status(&st);
    EXPECT_EQ(drawings_of(opened), std::vector<std::string>{"SHT1"});
    tag_t d = 0;
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(opened, UF_drawing_type, &d), 0);
    int n = 0;
    tag_t* views = nullptr;
    ASSERT_EQ(UF_DRAW_ask_views(d, &n, &views), 0);
    EXPECT_EQ(n, 1);
    UF_free(views);
    int notes = 0;
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(opened, UF_drafting_entity_type, &t) == 0 && t;) ++notes;
    EXPECT_EQ(notes, r.notes);
    ASSERT_EQ(UF_PART_close(opened, 0, 1), 0);
    EXPECT_TRUE(drawings_of(part).empty());
    ASSERT_EQ(UF_PART_set_display_part(part), 0);
    ASSERT_EQ(UF_OBJ_delete_object(model_note), 0);
  }
}

// A master drawing whose name the seed's drawings hold already comes in as "SHT1_1": that is
// the kept drawing, named "SHT1"; the seed's drawing of the master's name stays.
TEST_F(ug_master_parts, a_clashing_drawing_comes_in_as_sht1_and_is_kept) {
  tag_t seed = 0;
  ASSERT_EQ(UF_PART_new(path("seed.prt").c_str(), UF_PART_metric, &seed), 0);
  sheet("D1");
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(seed, 0, 1), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  env("QV_DRAWING_SEED_PART", path("seed.prt").c_str());
  sheet_with_view("D1");
  ASSERT_EQ(UF_PART_save(), 0);
  int count = -1;
  EXPECT_EQ(run_master(&count), 0) << log();
  EXPECT_EQ(count, 1);
  tag_t opened = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("top_dr01.prt").c_str(), &opened, &st), 0);
  UF_PART_free_load_status(&st);
  EXPECT_EQ(drawings_of(opened), (std::vector<std::string>{"D1", "SHT1"}));
  // The member view is on the master's drawing, now SHT1.
  tag_t sht1 = 0;
  for (tag_t d = 0; UF_OBJ_cycle_objs_in_part(opened, UF_drawing_type, &d) == 0 && d;) {
    char name[NXK_TEXT_BUFSIZE] = "";
    UF_OBJ_ask_name(d, name);
    if (std::string(name) == "SHT1") sht1 = d;
  }
  int n = 0;
  tag_t* views = nullptr;
  ASSERT_EQ(UF_DRAW_ask_views(sht1, &n, &views), 0);
  EXPECT_EQ(n, 1);
  UF_free(views);
  EXPECT_TRUE(drawings_of(part).empty());
}

// A drawing part in which no drawing can be kept (nothing exported): the renaming fails and
// ends the loop; the master keeps its drawings.
TEST_F(ug_master_parts, nothing_to_keep_ends_as_an_abort) {
  env("QVL_NO_EXPORT", "1");
  sheet_with_view("D1");
  sheet_with_view("D2");
  ASSERT_EQ(UF_PART_save(), 0);
  int count = -1;
  EXPECT_NE(run_master(&count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(called("UF_PART_export_with_options"));
  EXPECT_TRUE(logged("<INFO> - Errors processing master model - drawings NOT deleted from main part"));
  EXPECT_EQ(drawings_of(part), (std::vector<std::string>{"D1", "D2"}));
  EXPECT_EQ(args_of("UF_ASSEM_add_part_to_assembly").size(), 1u);
}

TEST_F(ug_master_parts, export_options_follow_the_table) {
  sheet_with_view("D1");
  ASSERT_EQ(UF_PART_save(), 0);
  env("QVL_NO_DEL_MASTER_DWGS", "1");
  struct row {
    const char* option;
    const char* modes;  // parameter and expression modes as logged
  } rows[] = {{"1", ",2,0"}, {"2", ",2,1"}, {"3", ",0,1"}, {"4", ",1,0"}, {"5", ",1,1"}, {"9", ",0,0"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.option);
    env("QVL_EXPORT_OPTION", r.option);
    nxk_clear_calls();
    int count = 0;
    EXPECT_EQ(run_master(&count), 0);
    const std::vector<std::string> a = args_of("UF_PART_export_with_options");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NE(a[0].find(r.modes), std::string::npos) << a[0];
  }
}

// All drawings in one part: made once, at the first drawing with content, named by the
// prefix; the drawings keep their names. The master's groups, dissolved by QV_UNGROUP_OBJS,
// come back in each drawing part of the per-drawing layout only.
TEST_F(ug_master_parts, one_part_layout_and_groups_made_again) {
  env("QVL_NO_EXPORT_VIEWS", "1");
  env("QV_UNGROUP_OBJS", "1");
  for (const bool one_part : {false, true}) {
    SCOPED_TRACE(one_part);
    env("QV_ALL_DWGS_IN_1PART", one_part ? "1" : nullptr);
    ASSERT_EQ(UF_PART_set_display_part(part), 0);
    sheet("EMPTY");
    const tag_t d = sheet_with_view("SHT1");
    sheet_with_view("D2");
    tag_t g = 0;
    ASSERT_EQ(UF_GROUP_create_group(&d, 1, &g), 0);
    ASSERT_EQ(UF_OBJ_set_name(g, "G"), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    nxk_clear_calls();
    int count = -1;
    EXPECT_EQ(run_master(&count), 0) << log();
    EXPECT_EQ(count, 3);
    tag_t left = 0;
    EXPECT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_group_type, &left), 0);
    EXPECT_EQ(left, 0);  // dissolved in the master
    EXPECT_EQ(args_of("UF_ASSEM_add_part_to_assembly").size(), one_part ? 1u : 2u);
    EXPECT_EQ(args_of("UF_PART_export_with_options").size(), 2u);
    // EMPTY took number 1, D2 2: SHT1 is dr03.
    const std::string file = path(one_part ? "top_dr.prt" : "top_dr03.prt");
    tag_t opened = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(file.c_str(), &opened, &st), 0) << log();
    UF_PART_free_load_status(&st);
    EXPECT_EQ(drawings_of(opened),
              one_part ? (std::vector<std::string>{"SHT1", "D2"}) : std::vector<std::string>{"SHT1"});
    tag_t made = 0;
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(opened, UF_group_type, &made), 0);
    EXPECT_EQ(made != 0, !one_part);
    ASSERT_EQ(UF_PART_close(opened, 0, 1), 0);
    EXPECT_TRUE(drawings_of(part).empty());
  }
}

// A seed with its own "SHT1" beside a master "SHT1": the seed's stays and is not the kept
// drawing; the master's comes in as "SHT1_1" and is kept, but the stand-in, like NX, will
// not name it "SHT1" beside the seed's: the renaming fails and the loop ends as an abort,
// the master keeping its drawing.
TEST_F(ug_master_parts, a_seed_sheet_stays_and_is_not_kept) {
  tag_t seed = 0;
  ASSERT_EQ(UF_PART_new(path("seed.prt").c_str(), UF_PART_metric, &seed), 0);
  sheet("SHT1");
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(seed, 0, 1), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  env("QV_DRAWING_SEED_PART", path("seed.prt").c_str());
  env("QVL_DEBUG", "1");
  sheet_with_view("SHT1");
  ASSERT_EQ(UF_PART_save(), 0);
  nxk_clear_calls();
  int count = -1;
  EXPECT_NE(process_master_model(&count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(logged("<INFO> - Seed part contains 1 drawings"));
  EXPECT_TRUE(logged("<INFO> - Errors processing master model - drawings NOT deleted from main part"));
  EXPECT_FALSE(logged("<INFO> - deleting dwg"));
  // Still loaded, under the name it is written beside its target with.
  const std::string work = work_of_target_part_ug(path("top_dr01.prt"));
  EXPECT_NE(work, path("top_dr01.prt"));
  const tag_t dwg = UF_PART_ask_part_tag(work.c_str());
  ASSERT_NE(dwg, 0);
  EXPECT_EQ(drawings_of(dwg), (std::vector<std::string>{"SHT1", "SHT1_1"}));
  EXPECT_EQ(drawings_of(part), std::vector<std::string>{"SHT1"});
  EXPECT_EQ(end_part_files_ug(false), 0);
}

// In kwq mode the drawing part gets the migrated pattern parts on its kept sheet; the
// layers the visibility file hides are hidden on its drawings.
TEST_F(ug_master_parts, kwq_patterns_and_hidden_layers_in_the_drawing_part) {
  tag_t p1 = 0;
  ASSERT_EQ(UF_PART_new(path("p1.prt").c_str(), UF_PART_metric, &p1), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(p1, 0, 1), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  std::ofstream(path("patt.map")) << "migrated p1 10 20\n";
  std::ofstream(path("vis.map")) << "5 0\n";
  env("QV_MIGRATE_PATT_MAP_FILE", path("patt.map").c_str());
  env("QV_LAY_VIS_FILE", path("vis.map").c_str());
  env("QVL_NO_EXPORT_VIEWS", "1");
  read_options.kwq = 1;
  sheet_with_view("D1");
  ASSERT_EQ(UF_PART_save(), 0);
  int count = -1;
  EXPECT_EQ(run_master(&count), 0) << log();
  read_options.kwq = 0;
  EXPECT_EQ(count, 1);
  tag_t opened = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("top_dr01.prt").c_str(), &opened, &st), 0);
  UF_PART_free_load_status(&st);
  tag_t pattern = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(opened, UF_pattern_type, &pattern), 0);
  ASSERT_NE(pattern, 0);
  char file[NXK_PART_NAME_BUFSIZE];
  int mode = 0;
  double params[13];
  ASSERT_EQ(nxk_ask_pattern(pattern, file, &mode, params), 0);
  EXPECT_EQ(params[9], 10.0);
  EXPECT_EQ(params[10], 20.0);
  int flags[NXK_MAX_LAYER] = {};
  ASSERT_EQ(uc6446("SHT1@0", &mode, flags), 0);
  EXPECT_EQ(flags[4], 0);
  EXPECT_EQ(flags[0], 1);
}

// With an equipment id the prefix map names the drawing part, and with attribute validation
// active the equipment id's attributes go to the drawing part.
TEST_F(ug_master_parts, equipment_id_prefix_map_and_attributes) {
  std::ofstream(path("p.map")) << "sk 1 d\n";
  env("QV_DWG_PREFIX_MAP_FILE", path("p.map").c_str());
  env("QV_NOAUTOANN_PROPS", "1");
  env("QVL_NO_EXPORT_VIEWS", "1");
  run_options.equipment_id = "part_12345";
  ug_write_state.valid_attr_list_loaded = 1;
  sheet_with_view("D5");
  ASSERT_EQ(UF_PART_save(), 0);
  int count = -1;
  EXPECT_EQ(run_master(&count), 0) << log();
  run_options.equipment_id.clear();
  ug_write_state.valid_attr_list_loaded = 0;
  std::ifstream in(path("top_sk05.prt"));
  ASSERT_TRUE(in.good()) << log();
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ZQ_EXT_EQUIP_ID"), std::string::npos);
  EXPECT_NE(text.find("PART_12345"), std::string::npos);
}

}  // namespace
