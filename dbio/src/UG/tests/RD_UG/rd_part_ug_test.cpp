// The NX read's root on stand-in parts: which stages run in which order for each setting,
// what it does with each stage's result, the block's size, the design header, the settings
// it changes, its failures, and two reads in one process. The stages other parts of the read
// supply are replaced by recorders here.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drawings/ug_pattern_parts.h"
#include "dbio/src/UG/RD_UG/ug_read_root.h"
#include "dbio/src/UG/RD_UG/session/ug_read_session.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "dbio/src/UG/RD_UG/rd_part_ug.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/drawing.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// One stage call: its name, where the NX call log stood, and what it was given.
struct stage_call {
  std::string name;
  size_t at = 0;
  std::string text;  // a name or setting the stage saw
  int value = 0;
};
std::vector<stage_call> g_calls;
// Results the recorders give, by stage.
struct stage_results {
  int solid_table = 0, solid_objects = 3;
  int assembly_struct = 0, assembly_tag = 0, read_gco = 1, drawings = 0, patterns = 0, explode = 0;
  int upload = 7;
  bool refsets = false;  // collect_valid_refsets leaves one record
  std::function<void(gco_block*)> model;  // what the model read adds
  std::function<void()> pmi_datums;
} g_results;

void note(const std::string& name, const std::string& text = "", int value = 0) {
  g_calls.push_back({name, nxk_calls().size(), text, value});
}

gco_block as_block(int* capacity, gco_slot** slots, int* used) {
  gco_block b;
  b.slots = *slots;
  b.capacity = *capacity;
  b.count = *used;
  return b;
}
void give_back(const gco_block& b, int* capacity, gco_slot** slots, int* used) {
  *slots = b.slots;
  *capacity = b.capacity;
  *used = b.count;
}

void install_recorders() {
  rd_part_ug_stage_table& t = rd_part_ug_stages;
  t.collect_valid_refsets = [](tag_t) {
    note("collect_valid_refsets");
    if (g_results.refsets) ug_read_state.valid_refsets.push_back({"None", "top", 0, 0});
    return 0;
  };
  t.build_solid_table = [](tag_t, int, int* n) {
    note("build_solid_table", "", *n);
    *n += g_results.solid_objects;
    return g_results.solid_table;
  };
  t.process_assembly_struct = [](tag_t, gco_block*, int*, const char* refset) {
    note("process_assembly_struct", refset, nx_read_options.ref_set);
    return g_results.assembly_struct;
  };
  t.upload_tdp = [](const char* input, const char* output) {
    note("upload_tdp", std::string(input) + "|" + output);
    return g_results.upload;
  };
  t.apply_ref_set_transforms = [](gco_block*) {
    note("apply_ref_set_transforms");
    return 0;
  };
  t.process_assembly_tag = [](const char* file, tag_t, tag_t, int* capacity, gco_slot** slots, int* used,
                              const char* refset, const char*, tag_t) {
    note("process_assembly_tag", std::string(file) + "|" + refset, ug_read_state.ditto);
    gco_block b = as_block(capacity, slots, used);
    if (g_results.model) g_results.model(&b);
    give_back(b, capacity, slots, used);
    return g_results.assembly_tag;
  };
  t.read_ug_gco = [](gco_block* block, tag_t*, int count, const char* name) {
    note("read_ug_gco", name, count);
    g_calls.back().value = block->capacity * 1000 + block->count;
    return g_results.read_gco > 0 ? block->count : g_results.read_gco;
  };
  t.read_drawings = [](gco_block*, int*) {
    note("read_drawings");
    if (g_results.patterns != 0) ug_drafting_patterns().push_back(pattern_record{});
    return g_results.drawings;
  };
  t.read_pattern_parts = [](gco_block*, int*, const std::vector<pattern_record>& p) {
    note("read_pattern_parts", "", static_cast<int>(p.size()));
    return g_results.patterns;
  };
  t.process_pmi_cutting_plane_symbols = [](gco_block*, int*, int first) {
    note("process_pmi_cutting_plane_symbols", "", first);
    return 0;
  };
  t.process_3d_view_dep_ents = [](gco_block*, int first, int top) {
    note("process_3d_view_dep_ents", "", first * 1000 + top);
    return 0;
  };
  t.print_view_vis_bitmask = [](gco_block*, int slot) {
    note("print_view_vis_bitmask", "", slot);
    return 0;
  };
  t.mark_exploded_dittos = [](gco_block*, int first) {
    note("mark_exploded_dittos", "", first);
    return 0;
  };
  t.add_pmi_datum_attributes = [](gco_block*, int start, int end) {
    note("add_pmi_datum_attributes", "", start * 1000 + end);
    if (g_results.pmi_datums) g_results.pmi_datums();
    return 0;
  };
  t.explode_details = [](gco_block*) {
    note("explode_details");
    return g_results.explode;
  };
}

// A slot of `type` with id `id` and no record, as a model read leaves one.
void add_slot(gco_block* b, int type, int id) {
  gco_slot& s = b->slots[b->count++];
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
  s.id = id;
}

struct rd_part_ug_root : ug_fixture {
  gco_block block;
  std::string top;  // the input part, without ".prt"
  tag_t points[3] = {};

  // The session's process-wide verdicts, given back after the test.
  int release_flag = pmi_release_flag, fitting = ug_view_fitting_option, sections = ug_section_view_count;

  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    g_calls.clear();
    g_results = stage_results{};
    install_recorders();
    top = path("top");
    make_part("top.prt", 3);
    nxk_clear_calls();
  }
  void TearDown() override {
    free_gco_block(&block);
    pmi_release_flag = release_flag;
    ug_view_fitting_option = fitting;
    ug_section_view_count = sections;
    reset_rd_part_ug_stages();
    reset_ug_read_state();
    ug_drafting_patterns().clear();
    ug_fixture::TearDown();
  }
  // A saved part of `n_points` points; the session runs on.
  void make_part(const std::string& name, int n_points) {
    if (UF_is_initialized() != 1) start();
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(path(name).c_str(), UF_PART_metric, &p), 0);
    for (int i = 0; i < n_points; ++i) {
      const double at[3] = {1.0 * i, 2, 3};
      ASSERT_EQ(UF_CURVE_create_point(at, &points[i % 3]), 0);
    }
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
  // top = an assembly of one instance of a part of one point.
  void make_assembly() {
    make_part("child.prt", 1);
    tag_t p = 0, instance = 0;
    ASSERT_EQ(UF_PART_new(path("asm.prt").c_str(), UF_PART_metric, &p), 0);
    const double origin[3] = {0, 0, 0}, csys[6] = {1, 0, 0, 0, 1, 0};
    nx_load_status status;
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(p, path("child.prt").c_str(), "Entire Part", "CHILD", origin, csys, 1,
                                            &instance, &status),
              0);
    UF_PART_free_load_status(&status);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
    top = path("asm");
    nxk_clear_calls();
  }
  int read(const std::string& output = "out") {
    free_gco_block(&block);
    block = gco_block{};
    return RD_part_UG(top.c_str(), &block, output.c_str());
  }
  std::vector<std::string> stages() const {
    std::vector<std::string> out;
    for (const stage_call& c : g_calls) out.push_back(c.name);
    return out;
  }
  const stage_call* stage(const std::string& name) const {
    for (const stage_call& c : g_calls)
      if (c.name == name) return &c;
    return nullptr;
  }
  // The codes of slot 0's attributes in order.
  std::vector<int> header_codes() const {
    std::vector<int> out;
    const attributes* a = block.count > 0 ? block.slots[0].attrs : nullptr;
    for (int i = 0; a && i < a->count; ++i) out.push_back(a->items[i].code);
    return out;
  }
  std::string header_text(int code) {
    std::string text;
    return get_text_attribute(&block, 0, code, text) == 0 ? text : "(none)";
  }
};

TEST(rd_part_ug_sizes, the_block_factor_falls_with_the_count) {
  const int cases[][2] = {{1, 100},      {99, 9900},      {100, 1000},     {1999, 19990},   {2000, 10000},
                          {9999, 49995}, {10000, 40000},  {24999, 99996},  {25000, 75000},  {49999, 149997},
                          {50000, 100000}, {99999, 199998}, {100000, 100000}, {250000, 250000}};
  for (const auto& c : cases) EXPECT_EQ(ug_block_capacity(c[0]), c[1]) << c[0];
}

// A single part with the defaults takes the assembly path: NX started, the part opened and
// counted, then the reference sets, the solid table, the traversal under "None", and NX closed
// and ended. The block holds the weighted count (3 points) plus the solid pass's 3 objects,
// times 100.
TEST_F(rd_part_ug_root, default_read_takes_the_assembly_path_in_stage_order) {
  g_results.model = [](gco_block* b) { add_slot(b, GCO_POINT, 4711); };
  EXPECT_EQ(read(), 2) << log();
  EXPECT_EQ(stages(), (std::vector<std::string>{"collect_valid_refsets", "build_solid_table", "process_assembly_tag"}));
  EXPECT_EQ(stage("build_solid_table")->value, 3);
  EXPECT_EQ(block.capacity, 600);
  EXPECT_EQ(block.aux, 5);
  EXPECT_EQ(stage("process_assembly_tag")->text, top + "|None");
  EXPECT_EQ(stage("process_assembly_tag")->value, 1);  // ditto back on after the count
  const size_t tag_at = static_cast<size_t>(call_index("UF_PART_ask_part_tag"));
  EXPECT_LT(static_cast<size_t>(call_index("UF_PART_open")), tag_at);
  EXPECT_LE(tag_at, stage("collect_valid_refsets")->at);
  EXPECT_LE(static_cast<size_t>(call_index("UF_ASSEM_ask_root_part_occ")), stage("process_assembly_tag")->at);
  EXPECT_GE(static_cast<size_t>(call_index("UF_PART_close_all")), stage("process_assembly_tag")->at);
  EXPECT_GT(call_index("UF_terminate"), call_index("UF_PART_close_all"));
  EXPECT_TRUE(logged("INFO : Terminating NX\n"));
  EXPECT_EQ(run_status.read_status, 0);
  EXPECT_EQ(block.slots[1].id, 4711);
}

TEST_F(rd_part_ug_root, noditto_reads_the_single_part_with_the_listed_objects) {
  rezur_write_options.ditto_mode = 0;
  EXPECT_EQ(read(), 1) << log();
  EXPECT_EQ(stages(), (std::vector<std::string>{"collect_valid_refsets", "build_solid_table", "read_ug_gco"}));
  const stage_call* r = stage("read_ug_gco");
  EXPECT_EQ(r->text, top);
  EXPECT_EQ(r->value, 600 * 1000 + 1);  // capacity, then the top after the header
  EXPECT_FALSE(called("UF_ASSEM_ask_root_part_occ"));
}

// noditto with no_ref_set: the assembly read, then the structure exploded; no reference sets.
TEST_F(rd_part_ug_root, noditto_without_reference_sets_explodes_the_structure) {
  rezur_write_options.ditto_mode = 0;
  nx_read_options.ref_set = 0;
  EXPECT_EQ(read(), 1) << log();
  EXPECT_EQ(stages(), (std::vector<std::string>{"build_solid_table", "process_assembly_tag", "explode_details"}));
  EXPECT_EQ(stage("process_assembly_tag")->value, 0);
}

TEST_F(rd_part_ug_root, structure_read_clears_the_entity_classes_and_moves_into_reference_set_frames) {
  make_assembly();
  read_options.struct_read = 1;
  EXPECT_EQ(read(), 1) << log();
  EXPECT_EQ(stages(), (std::vector<std::string>{"collect_valid_refsets", "build_solid_table", "process_assembly_struct",
                                                "apply_ref_set_transforms"}));
  EXPECT_EQ(stage("process_assembly_struct")->text, "");
  for (int i = 0; i <= 32; ++i) EXPECT_EQ(entity_mask[i], 0) << i;
  // QV_UG_NO_REF_SET_TRANS skips the transform pass.
  env("QV_UG_NO_REF_SET_TRANS", "1");
  g_calls.clear();
  read();
  EXPECT_EQ(stage("apply_ref_set_transforms"), nullptr);
  EXPECT_NE(stage("process_assembly_struct"), nullptr);
}

// The assembly script ends the read with 0 once the reference sets are listed: nothing is
// counted further, no block is made, and NX is left as it is.
TEST_F(rd_part_ug_root, assembly_script_writes_the_script_and_ends_with_zero) {
  tess_options.assy_script = 1;
  tess_options.as_out_dir_set = true;
  tess_options.as_out_dir = path("out");
  g_results.refsets = true;
  ug_read_state.assy_script_file = path("assy.bat");
  EXPECT_EQ(read(), 0) << log();
  EXPECT_EQ(stages(), std::vector<std::string>{"collect_valid_refsets"});
  EXPECT_EQ(block.slots, nullptr);
  EXPECT_TRUE(std::filesystem::exists(path("assy.bat"))) << log();
  EXPECT_FALSE(called("UF_terminate"));
  // Without a listed reference set the read goes on.
  g_results.refsets = false;
  g_calls.clear();
  EXPECT_EQ(read(), 1);
  EXPECT_NE(stage("process_assembly_tag"), nullptr);
}

TEST_F(rd_part_ug_root, upload_reads_the_structure_without_reference_sets_and_returns_the_staging) {
  make_assembly();
  nx_read_options.upload_tdp = 1;
  ug_read_state.struct_part.push_back({"a.prt", "", 3, 0, -1, 0, {}});
  EXPECT_EQ(read("pkg/out"), 7) << log();
  EXPECT_EQ(stages(), (std::vector<std::string>{"collect_valid_refsets", "build_solid_table", "process_assembly_struct",
                                                "upload_tdp"}));
  EXPECT_EQ(stage("process_assembly_struct")->value, 0);  // ref_set off while it ran
  EXPECT_EQ(nx_read_options.ref_set, 1);
  EXPECT_EQ(stage("upload_tdp")->text, top + "|pkg/out");
  EXPECT_TRUE(ug_read_state.struct_part.empty());
  EXPECT_FALSE(called("UF_terminate"));
}

// draft on a part with nothing to read: drafting only, n = 99 plus the solid pass's objects,
// no model read, the drawings read.
TEST_F(rd_part_ug_root, draft_reads_an_empty_model_part_in_drafting_only_mode) {
  make_part("empty.prt", 0);
  top = path("empty");
  nxk_clear_calls();
  read_options.draft_mode = 2;
  EXPECT_EQ(read(), 1) << log();
  EXPECT_EQ(stages(), (std::vector<std::string>{"collect_valid_refsets", "build_solid_table", "read_drawings"}));
  EXPECT_EQ(stage("build_solid_table")->value, 99);
  EXPECT_EQ(block.capacity, 1020);  // (99 + 3) x 10
  EXPECT_FALSE(logged("Error in counting UG entities"));
}

// Slot 0: the design header in its attributes' order.
TEST_F(rd_part_ug_root, the_design_header_in_its_order) {
  struct mode_case {
    int interactive;
    const char* mode;
  } modes[] = {{1, "Interactive"}, {0, "OnDemand"}, {-1, "OnDemand"}};
  for (const mode_case& m : modes) {
    SCOPED_TRACE(m.interactive);
    nx_read_options.interactive = m.interactive;
    nx_read_options.read_views = 1;  // the work view is asked: DEF_VIEW_*
    ASSERT_EQ(read(), 1) << log();
    const gco_slot& s = block.slots[0];
    ASSERT_NE(s.header, nullptr);
    EXPECT_EQ(s.header->type, GCO_DESIGN);
    EXPECT_EQ(s.header->realm, 'm');
    EXPECT_EQ(s.header->status_flag, 'n');
    EXPECT_EQ(s.id, 10);
    const auto* d = static_cast<const gco::design*>(s.record);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "top");
    const std::vector<int> codes = header_codes();
    ASSERT_GE(codes.size(), 6u);
    EXPECT_EQ(codes.front(), 30313);  // read-leg code
    std::vector<int> tail(codes.end() - 5, codes.end());
    EXPECT_EQ(tail, (std::vector<int>{33300002, 33300004, 20150213, 20150216, 1001}));
    EXPECT_EQ(header_text(33300004), m.mode);
    std::string tag;
    ASSERT_EQ(get_tag_attr(&block, 0, tag), 0);
    EXPECT_EQ(tag, "top");
    EXPECT_GT(static_cast<int>(codes.size()), 6);  // the file attributes between
  }
}

TEST_F(rd_part_ug_root, component_this_part_reads_the_input_part) {
  env("QVL_DEBUG", "1");
  read_options.selection_mode = 1;
  read_options.selection_name = "this_part";
  EXPECT_EQ(read(), 1) << log();
  EXPECT_EQ(stage("process_assembly_tag")->text, top + "|None");
  EXPECT_TRUE(logged("INFO - component 'this_part' recognised, using '" + top + "'\n")) << log();
  EXPECT_TRUE(logged("num_ents from count_ents_ug = 3\n")) << log();
}

// components: the component's part is read with ditto off, so with reference sets on it is
// the single-part read, and the run's ditto setting stays off for the writer.
TEST_F(rd_part_ug_root, components_reads_the_named_component_exploded) {
  make_part("wheel.prt", 2);
  nxk_clear_calls();
  read_options.selection_mode = 2;
  read_options.selection_name = "wheel";
  EXPECT_EQ(read(), 1) << log();
  ASSERT_NE(stage("read_ug_gco"), nullptr) << log();
  EXPECT_NE(stage("read_ug_gco")->text.find("wheel"), std::string::npos) << stage("read_ug_gco")->text;
  EXPECT_EQ(rezur_write_options.ditto_mode, 0);
  EXPECT_EQ(stage("explode_details"), nullptr);
  std::string tag;
  ASSERT_EQ(get_tag_attr(&block, 0, tag), 0);
  EXPECT_EQ(tag, "wheel");
  // With no_ref_set the component's structure is read and exploded.
  nx_read_options.ref_set = 0;
  rezur_write_options.ditto_mode = 1;
  g_calls.clear();
  EXPECT_EQ(read(), 1) << log();
  EXPECT_EQ(stages(), (std::vector<std::string>{"build_solid_table", "process_assembly_tag", "explode_details"}));
  EXPECT_NE(stage("process_assembly_tag")->text.find("wheel"), std::string::npos);
}

// Two named reference sets: both listed, ref_set on, the first passed to the traversal. The
// run's list is given back after the read, so a second read sees it too.
TEST_F(rd_part_ug_root, named_reference_sets_are_listed_and_the_first_leads) {
  nx_read_options.ref_set = 0;
  nx_read_options.ref_sets = {"LIGHT", "HEAVY"};
  for (int pass = 0; pass < 2; ++pass) {
    g_calls.clear();
    ASSERT_EQ(read(), 1) << log();
    EXPECT_EQ(stage("process_assembly_tag")->text, top + "|LIGHT") << pass;
    EXPECT_NE(stage("collect_valid_refsets"), nullptr);
  }
  EXPECT_TRUE(logged("INFO : Named reference sets are :\n    'LIGHT'\n    'HEAVY'\n")) << log();
  EXPECT_EQ(nx_read_options.ref_set, 1);
  EXPECT_EQ(nx_read_options.ref_sets, (std::vector<std::string>{"LIGHT", "HEAVY"}));
}

TEST_F(rd_part_ug_root, smart_turns_reference_sets_on_with_two_warnings) {
  write_options.smart = 1;
  nx_read_options.ref_set = 0;
  ASSERT_EQ(read(), 1) << log();
  EXPECT_EQ(nx_read_options.ref_set, 1);
  EXPECT_TRUE(logged("WARNING : Reference set option HAS to be on when smart\n")) << log();
  EXPECT_TRUE(logged("WARNING : Reference set option is now in operation\n"));
  EXPECT_NE(stage("collect_valid_refsets"), nullptr);
}

// A mask file that masks a layer turns part_layer off: the layer mask is not taken from the
// part, and the header gets the part's layer status.
TEST_F(rd_part_ug_root, a_mask_file_layer_turns_part_layer_off) {
  entity_mask[MASK_FILE_GIVEN] = 1;
  layer_mask[7] = 0;
  ASSERT_EQ(read(), 1) << log();
  EXPECT_EQ(nx_read_options.part_layers, 0);
  EXPECT_TRUE(logged("Warning - layer masking and 'part_layer' options both selected\n"
                     "          these are mutually exclusive - 'part_layer' option disabled\n"))
      << log();
  EXPECT_EQ(layer_mask[7], 0);  // not taken from the part's layers
  // Without a mask file the part's layers make the mask.
  entity_mask[MASK_FILE_GIVEN] = 0;
  nx_read_options.part_layers = 1;
  ASSERT_EQ(read(), 1) << log();
  EXPECT_EQ(layer_mask[7], 1);
}

// Translucency 30 gives bodies, open solids and faces OPACITY 0.7; other types and clear
// objects get none.
TEST_F(rd_part_ug_root, translucency_becomes_opacity) {
  nx_read_options.read_translucency = 1;
  tag_t p = 0;
  nx_load_status status;
  ASSERT_EQ(UF_PART_open(path("top.prt").c_str(), &p, &status), 0);
  tag_t point = NULL_TAG;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(p, UF_point_type, &point), 0);
  ASSERT_NE(point, NULL_TAG);
  ASSERT_EQ(UF_OBJ_set_translucency(point, 30), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  // Reopened, the point has a tag of its own: the model read looks it up.
  g_results.model = [](gco_block* b) {
    tag_t found = NULL_TAG;
    UF_OBJ_cycle_objs_in_part(UF_PART_ask_display_part(), UF_point_type, &found);
    for (int type : {GCO_BSOLID, GCO_OSOLID, GCO_FACE, GCO_POINT}) add_slot(b, type, static_cast<int>(found));
  };
  ASSERT_EQ(read(), 5) << log();
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const attributes* a = block.slots[i].attrs;
    const attribute* opacity = nullptr;
    for (int k = 0; a && k < a->count; ++k)
      if (a->items[k].code == 99991006) opacity = &a->items[k];
    if (i == 4) {
      EXPECT_EQ(opacity, nullptr);
      continue;
    }
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->flag, 'k');
    ASSERT_EQ(opacity->count, 2);
    EXPECT_EQ(opacity->values[0].d, 100.0);
    EXPECT_NEAR(opacity->values[1].d, 0.7, 1e-12);
  }
  EXPECT_TRUE(logged("INFO : gco id 1 (Type 26) has translucency 30\n")) << log();
}

// Each failure of the table: its result, its message and the read status.
TEST_F(rd_part_ug_root, failure_table) {
  struct failure_case {
    const char* what;
    std::function<void(rd_part_ug_root*)> arrange;
    int result;
    const char* message;
  };
  const failure_case cases[] = {
      {"NX does not start", [](rd_part_ug_root*) { nxk_fault("UF_initialize", 1, 990099, 1); }, -1, nullptr},
      {"component not found",
       [](rd_part_ug_root*) {
         read_options.selection_mode = 3;
         read_options.selection_name = "nowhere";
       },
       -9999, "Error - Component specified does not exist\n"},
      {"part does not open", [](rd_part_ug_root* f) { f->top = f->path("missing"); }, -1, nullptr},
      {"nothing to count",
       [](rd_part_ug_root* f) {
         f->make_part("bare.prt", 0);
         f->top = f->path("bare");
       },
       0, "Error in counting UG entities \n"},
      {"solid table flags", [](rd_part_ug_root*) { g_results.solid_table = -1; }, -1, nullptr},
      {"assembly read", [](rd_part_ug_root*) { g_results.assembly_tag = -1; }, -1,
       "ERROR : failure to process NX part as assembly \n"},
      {"structure read",
       [](rd_part_ug_root* f) {
         f->make_assembly();
         read_options.struct_read = 1;
         g_results.assembly_struct = -1;
       },
       -1, "ERROR : failure to process NX part as assembly \n"},
      {"single-part read",
       [](rd_part_ug_root*) {
         rezur_write_options.ditto_mode = 0;
         g_results.read_gco = -1;
       },
       1, "  Error in reading NX database \n"},
      {"drawings",
       [](rd_part_ug_root*) {
         read_options.draft_mode = 2;
         g_results.drawings = 4;
       },
       1, "  Error in reading 2D drafting NX entities \n"},
      {"patterns",
       [](rd_part_ug_root*) {
         read_options.draft_mode = 2;
         g_results.patterns = -1;
       },
       1, "  Error in processing NX patterns \n"},
      {"explosion",
       [](rd_part_ug_root*) {
         rezur_write_options.ditto_mode = 0;
         nx_read_options.ref_set = 0;
         g_results.explode = -1;
       },
       -1, "ERROR : failure to explode structure \n"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.what);
    nxk_reset();
    reset_options();
    reset_masks();
    reset_run_state();
    g_results = stage_results{};
    top = path("top");
    const std::string before = log();
    c.arrange(this);
    const int result = read();
    if (c.result == -9999) {
      EXPECT_GT(result, 0) << log();  // open_ug_part's own status
    } else {
      EXPECT_EQ(result, c.result) << log().substr(before.size());
    }
    EXPECT_EQ(run_status.read_status, 1);
    if (c.message) {
      EXPECT_NE(log().find(c.message, before.size()), std::string::npos) << log().substr(before.size());
    }
  }
}

// Without a part tag the read says so and goes on: no reference sets or solid table, but the
// block and its header are made and the model read runs.
TEST_F(rd_part_ug_root, no_part_tag_is_reported_and_the_read_goes_on) {
  nxk_fault("UF_PART_ask_part_tag", 1, 990099, 1);
  EXPECT_EQ(read(), 1) << log();
  EXPECT_TRUE(logged("ERROR: NULL part tag from UF_PART_ask_part_tag for part '" + top + "'\n")) << log();
  EXPECT_TRUE(logged("Error getting part tag\n"));
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(stages(), std::vector<std::string>{"process_assembly_tag"});
  EXPECT_EQ(block.capacity, 300);
}

// In-session: the displayed part is read, parts stay open and NX runs on; after a PMI read
// the part read is displayed again.
TEST_F(rd_part_ug_root, internal_never_closes_parts_or_ends_nx) {
  nx_read_options.internal = 1;
  nx_read_options.read_pmi = 1;
  tag_t p = 0;
  nx_load_status status;
  ASSERT_EQ(UF_PART_open(path("top.prt").c_str(), &p, &status), 0);
  static tag_t g_other;
  g_results.pmi_datums = [this] { ASSERT_EQ(UF_PART_new(path("other.prt").c_str(), UF_PART_metric, &g_other), 0); };
  nxk_clear_calls();
  EXPECT_EQ(read(), 1) << log();
  EXPECT_FALSE(called("UF_PART_close_all"));
  EXPECT_FALSE(called("UF_terminate"));
  EXPECT_FALSE(logged("INFO : Terminating NX"));
  EXPECT_TRUE(called("UF_PART_ask_display_part"));
  EXPECT_EQ(UF_PART_ask_display_part(), p);
  EXPECT_TRUE(logged("INFO : orig part tag ")) << log();
  ASSERT_NE(stage("add_pmi_datum_attributes"), nullptr);
  EXPECT_EQ(stage("add_pmi_datum_attributes")->value, 1);  // slots 0 to the count
}

// Two reads in one process give the same block.
TEST_F(rd_part_ug_root, two_reads_in_one_process_give_identical_blocks) {
  g_results.model = [](gco_block* b) { add_slot(b, GCO_POINT, 77); };
  ASSERT_EQ(read(), 2) << log();
  const int capacity = block.capacity;
  const std::vector<int> codes = header_codes();
  const std::string mode = header_text(33300004);
  ASSERT_EQ(read(), 2) << log();
  EXPECT_EQ(block.capacity, capacity);
  EXPECT_EQ(header_codes(), codes);
  EXPECT_EQ(header_text(33300004), mode);
  EXPECT_EQ(block.slots[1].id, 77);
  EXPECT_EQ(stages(), (std::vector<std::string>{"collect_valid_refsets", "build_solid_table", "process_assembly_tag",
                                                "collect_valid_refsets", "build_solid_table", "process_assembly_tag"}));
}

// 3D views: from the first top-level view slot above 0, the view passes in order; a view in
// slot 0 only is no start.
TEST_F(rd_part_ug_root, views_start_at_the_first_top_level_view_above_slot_zero) {
  nx_read_options.read_views = 1;
  nx_read_options.print_vismask = 1;
  g_results.model = [](gco_block* b) {
    add_slot(b, GCO_POINT, 5);
    add_slot(b, GCO_VIEW_3D, 6);
    b->slots[b->count - 1].header->subordinate = 'g';  // not top level
    add_slot(b, GCO_VIEW_3D, 7);
    add_slot(b, GCO_VIEW_3D, 8);
  };
  ASSERT_EQ(read(), 5) << log();
  EXPECT_EQ(stages(), (std::vector<std::string>{"collect_valid_refsets", "build_solid_table", "process_assembly_tag",
                                                "process_3d_view_dep_ents", "print_view_vis_bitmask",
                                                "print_view_vis_bitmask"}));
  EXPECT_EQ(stage("process_3d_view_dep_ents")->value, 3 * 1000 + 5);
  EXPECT_TRUE(logged("INFO : Processing top level views\n"));
  EXPECT_TRUE(logged("     : Num ents = 5, v_start = 3\n")) << log();
}

// draft through the root: the drawing is read, then the pattern its sheet places, moved by
// the pattern's scale 2 and origin (5, 6) onto the sheet.
TEST_F(rd_part_ug_root, draft_reads_the_drawings_then_their_patterns) {
  rd_part_ug_stages.read_drawings = read_drawings;
  rd_part_ug_stages.read_pattern_parts = read_pattern_parts;
  tag_t pat = 0, line = 0, model = 0, drawing = 0, pattern = 0;
  ASSERT_EQ(UF_PART_new(path("pat.prt").c_str(), UF_PART_metric, &pat), 0);
  nx_curve_line l;
  l.end_point[0] = 1;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  ASSERT_EQ(UF_PART_new(path("sheet.prt").c_str(), UF_PART_metric, &model), 0);
  nx_drawing_info info;
  info.size_state = UF_DRAW_METRIC_SIZE;
  info.size_code = 4;
  ASSERT_EQ(UF_DRAW_create_drawing("D1", &info, &drawing), 0);
  const double params[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 0, 2};
  ASSERT_EQ(uc5823("pat.prt", "PAT", 1, params, &pattern), 0);  // placed from the working folder
  ASSERT_EQ(uc6402("D1@0", pattern), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  top = path("sheet");
  read_options.draft_mode = 2;
  nxk_clear_calls();
  const int n = read();
  ASSERT_GE(n, 3) << log();
  EXPECT_TRUE(logged("Retrieving entities from pattern part pat\n")) << log();
  int drawing_slot = -1, line_slot = -1;
  for (int i = 0; i < block.count; ++i) {
    const entity_header* h = block.slots[i].header;
    if (h && h->type == GCO_DRAWING) drawing_slot = i;
    if (h && h->type == GCO_STRING) line_slot = i;
  }
  ASSERT_GT(drawing_slot, 0);
  ASSERT_GT(line_slot, drawing_slot);
  const int sheet = static_cast<const gco::drawing*>(block.slots[drawing_slot].record)->number;
  EXPECT_EQ(block.slots[line_slot].header->realm, 'd');
  EXPECT_EQ(block.slots[line_slot].header->realm_id, sheet);
  const auto* str = static_cast<const gco::string*>(block.slots[line_slot].record);
  ASSERT_EQ(str->sections[0].npoints, 2);
  const double want[6] = {5, 6, 0, 7, 6, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(str->sections[0].points[i], want[i], 1e-12) << i;
  EXPECT_EQ(run_status.read_status, 0);
}

// With 3D views read and section views counted, the model's extents: each ditto measured
// under its placement into one growing box; members ('g') and the detail are not measured.
TEST_F(rd_part_ug_root, model_extents_take_every_top_level_ditto) {
  nx_read_options.read_views = 1;
  ug_section_view_count = 1;
  g_results.model = [](gco_block* b) {
    const double at[2][3] = {{1, 2, 3}, {-4, 0, 1}};
    for (const auto& p : at) {
      add_slot(b, GCO_POINT, 100 + b->count);
      b->slots[b->count - 1].header->subordinate = 'g';
      b->slots[b->count - 1].record = create_point(100, p[0], p[1], p[2]);
    }
    const int32_t members[2] = {1, 2};
    add_slot(b, GCO_DETAIL, 200);
    b->slots[3].record = create_detail(2700, 2, members);
    const double moves[2][3] = {{10, 0, 0}, {0, -20, 0}};
    for (const auto& t : moves) {
      const double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, t[0], t[1], t[2]};
      add_slot(b, GCO_DITTO, 300 + b->count);
      b->slots[b->count - 1].record = create_ditto(2710, 3, 1.0, m);
    }
    add_tag_attr(b, 4, "BOLT");
  };
  ASSERT_EQ(read(), 6) << log();
  const double want[6] = {-4, -20, 1, 11, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(ug_model_extents[i], want[i]) << i;
  EXPECT_TRUE(logged("INFO : Ditto (4) 'BOLT'  extents \n     : (6.000000 0.000000 1.000000)  (11.000000 2.000000 3.000000)\n"))
      << log();
  EXPECT_TRUE(logged("INFO : Model Extents dist = " + std::to_string(std::sqrt(15.0 * 15 + 22 * 22 + 2 * 2)))) << log();
  // Without section views nothing is measured.
  ug_section_view_count = 0;
  ASSERT_EQ(read(), 6);
  EXPECT_EQ(ug_model_extents[0], 100000);
}

}  // namespace
