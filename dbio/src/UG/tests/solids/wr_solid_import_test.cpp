// Solids through the built kestrow371 and back into the NX part: the bodies, their names,
// colour, density and tie-back, the mass-property comparison and the temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "dbio/src/UG/solids/ug_mass_props.h"
#include "dbio/src/UG/solids/ug_open_solid.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/solid_summary.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"

namespace {

// The length test has to come first: with a tail longer than `s` the unsigned subtraction would
// wrap round to a huge position, and compare would throw.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Directs the solid step to the built kestrow371 and keeps its temporary files and log in the test
// folder. The two variables that retain files are cleared, so a test that finds none left knows
// that the step removed them. The helpers read back what the step left in the block, in the record
// of NX calls and on disk.
struct wr_solid_import : ug_bodies_test {
  void SetUp() override {
    ug_bodies_test::SetUp();
    env("QVC_LOAD_LIB", CAD_BIN_DIR);
    env("QVC_TEMP_DIR", dir().c_str());
    env("QVC_PROG_FILE", path("k.log").c_str());
    env("QVC_RETAIN_GCO", nullptr);
    env("QVC_NO_DEL_PS_FILES", nullptr);
    // The solid results are shared by the whole process and are cleared before and after each
    // test; otherwise the checks for exactly one result would count those of earlier tests.
    reset_solid_results();
    shared_solid_file_name.clear();
  }
  void TearDown() override {
    reset_solid_results();
    ug_bodies_test::TearDown();
  }
  // The temporary files of the solid step left in the test folder.
  std::vector<std::string> temp_files() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir())) {
      const std::string n = e.path().filename().string();
      // Searching backwards from position 0 can match only at the start of the name, so this is a
      // prefix test.
      if (n.rfind("qvcug", 0) == 0) out.push_back(n);
    }
    return out;
  }
  void add_doubles(int id, int code, const char* name, std::vector<double> v) {
    // A failed ASSERT leaves only this helper, not the test that called it. The values are taken
    // by copy because the attribute call is given a pointer to modifiable data.
    ASSERT_EQ(add_double_arr_attribute_k_u(&block, id, code, name, static_cast<int>(v.size()),
                                           v.data(), 'k'),
              0);
  }
  // The five MPROPS values the step stored on the solid (empty when none).
  std::vector<double> nx_mprops() {
    int index = -1;
    // A missing attribute gives an empty vector, so callers assert a size of 5 before they index
    // it.
    if (find_attr_by_code(&block, cube.solid, NX_MPROPS_ATTR_CODE, &index) != 0) return {};
    double v[8];
    // `n` goes in as the room in `v` and comes back as the number of values read.
    int n = 8;
    get_attr_doubles(&block, cube.solid, index, &n, v);
    return std::vector<double>(v, v + n);
  }
  std::string call_args(const std::string& routine) {
    // The first recorded call of the routine is returned. An empty string means that it was not
    // called, and then the ends_with checks on it fail.
    for (const nxk_call_record& c : nxk_calls())
      if (c.routine == routine) return c.args;
    return "";
  }
};

TEST_F(wr_solid_import, a_gco_box_comes_back_as_one_named_coloured_dense_solid) {
  write_options.write_names = 1;
  ps_bridge_options.mprops_code = 11295;
  ASSERT_EQ(add_tag_attr(&block, cube.solid, "BRACKET 1"), 0);
  add_doubles(cube.solid, 80002, "DENSITY", {7.85e-6});
  // Input volume 0: the comparison reports 100 %.
  add_doubles(cube.solid, 80001, "MPROPS", {0.0, 600.0, 5.0, 5.0, 5.0});
  for (int f : cube.faces) ASSERT_EQ(add_colour_attr(&block, f, 5, 42), 0);
  // A precondition of the test: the solid's slot index and its id must differ, or code that
  // confuses the two would pass unnoticed.
  ASSERT_NE(block.slots[cube.solid].id, cube.solid);

  int tag = 0;
  ASSERT_EQ(wr_solid_ug(&block, cube.solid, &tag), 0) << log();
  ASSERT_NE(tag, 0);
  // The space in the tag becomes an underscore in the NX name, while the mass property heading in
  // the log still shows "BRACKET 1".
  EXPECT_EQ(name_of(tag), "BRACKET_1");
  EXPECT_EQ(colour_of(tag), 42);
  int type = 0;
  ASSERT_EQ(UF_MODL_ask_body_type(tag, &type), 0);
  EXPECT_EQ(type, 5601);
  // The density 7.85e-6 is passed on as 0.00785, a thousand times as large, and the call ends in
  // 3. For the inch part of the next test the value goes through unchanged and the last argument
  // is 1.
  EXPECT_TRUE(ends_with(call_args("uf6548"), ",0.00785,3")) << call_args("uf6548");

  // Six NX faces, each in the tg_id of its own GCO face.
  const std::vector<tag_t> faces = faces_of(tag);
  ASSERT_EQ(faces.size(), 6u);
  for (int f : cube.faces) {
    // After the import second_id holds the tag of the NX face. A count of 1 shows that the tag
    // belongs to this body and is not left over from somewhere else.
    const tag_t t = block.slots[f].second_id;
    EXPECT_EQ(std::count(faces.begin(), faces.end(), t), 1) << "face " << f;
  }

  // The 10 mm cube: volume, area and centre against its closed forms.
  const std::vector<double> m = nx_mprops();
  ASSERT_EQ(m.size(), 5u);
  // Volume 10 * 10 * 10 = 1000, area 6 * 100 = 600, and the centre at 5 on each axis. These
  // replace the volume of 0 that was put in above.
  EXPECT_NEAR(m[0], 1000.0, 1e-7);
  EXPECT_NEAR(m[1], 600.0, 1e-7);
  for (int k = 2; k < 5; ++k) EXPECT_NEAR(m[k], 5.0, 1e-7);
  EXPECT_TRUE(logged("INFO : MASS PROPERTIES COMPARISON (Solid: BRACKET 1)\n")) << log();
  EXPECT_TRUE(logged("(output) : 1000         mm**3 : Deviation 100.0000 %")) << log();
  EXPECT_TRUE(logged("INFO : Body 1 : Tag " + std::to_string(tag) +
                     " : Type SOLID BODY : Ident BRACKET_1 : Colour 42\n"))
      << log();
  ASSERT_EQ(bsolid_results.size(), 1u);
  EXPECT_EQ(bsolid_results[0].success, 1);
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(wr_solid_import, an_inch_part_passes_the_density_unchanged_and_reports_in_inches) {
  // The new part is in inches and units_factor is set to match. If the 10 unit cube were scaled by
  // 25.4 on the way, its volume would come out as 254 cubed, or 16387064, and not 1000.
  ASSERT_EQ(UF_PART_new(path("inch.prt").c_str(), UF_PART_english, &part), 0);
  run_options.units_factor = 25.4;
  ps_bridge_options.mprops_code = 11295;
  add_doubles(cube.solid, 80002, "DENSITY", {0.28});
  int tag = 0;
  ASSERT_EQ(wr_solid_ug(&block, cube.solid, &tag), 0) << log();
  const std::string args = call_args("uf6548");
  EXPECT_TRUE(ends_with(args, ",0.28,1")) << args;
  const std::vector<double> m = nx_mprops();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_NEAR(m[0], 1000.0, 1e-7);  // 10 in cube, unscaled
  EXPECT_TRUE(logged("INFO : Total volume      : 1000         in**3\n")) << log();
  // The solid was given no name here, so the body is called ENT followed by its own tag; tag 57
  // would give ENT57.
  EXPECT_EQ(name_of(tag), "ENT" + std::to_string(tag));
}

TEST_F(wr_solid_import, the_extra_save_saves_the_part_after_the_file_and_after_the_solid) {
  write_options.nx_extra_save = 1;
  int tag = 0;
  ASSERT_EQ(wr_solid_ug(&block, cube.solid, &tag), 0) << log();
  EXPECT_TRUE(logged("INFO : PS file created - saving...\n"));
  EXPECT_TRUE(logged("INFO : Solid created - Saving...\n"));
  int saves = 0;
  // Each comparison adds 1 for a match and 0 otherwise, so the sum is the number of saves.
  for (const std::string& r : routines()) saves += r == "UF_PART_save";
  EXPECT_EQ(saves, 2);
  // The first save has to come before the import, when the Parasolid file exists but the NX body
  // does not yet.
  EXPECT_LT(call_index("UF_PART_save"), call_index("UF_PS_import_data"));
}

TEST_F(wr_solid_import, the_variables_keep_the_files) {
  struct row {
    const char* variable;
    size_t files;
  };
  // The first variable leaves one temporary file behind and the second leaves two.
  const row rows[] = {{"QVC_RETAIN_GCO", 1u}, {"QVC_NO_DEL_PS_FILES", 2u}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.variable);
    // Files kept by the previous row are removed first, or the second row would count 1 + 2 = 3.
    // Both variables are then cleared, so that just the one under test is set.
    for (const std::string& f : temp_files()) std::filesystem::remove(path(f));
    env("QVC_RETAIN_GCO", nullptr);
    env("QVC_NO_DEL_PS_FILES", nullptr);
    env(r.variable, "1");
    int tag = 0;
    ASSERT_EQ(wr_solid_ug(&block, cube.solid, &tag), 0) << log();
    EXPECT_NE(tag, 0);
    EXPECT_EQ(temp_files().size(), r.files);
  }
}

TEST_F(wr_solid_import, a_refused_parasolid_file_is_an_import_error_and_its_files_go) {
  // The user processor turns kestrow's file into one the kernel refuses.
  const std::string proc = path("spoil.sh");
  {
    FILE* f = std::fopen(proc.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The processor gets the Parasolid file as its second argument and overwrites it. The text is
    // buffered, so the script is complete only after the fclose that follows.
    std::fputs("#!/bin/sh\necho garbage > \"$2\"\n", f);
    std::fclose(f);
  }
  std::filesystem::permissions(proc, std::filesystem::perms::owner_all);
  env("QVC_GE_PROC", proc.c_str());
  // A start value other than 0 makes the check below meaningful: the failing call itself must have
  // set the tag to 0.
  int tag = 7;
  EXPECT_EQ(wr_solid_ug(&block, cube.solid, &tag), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("ERROR : in Importing of B-Rep solid for NX\n")) << log();
  EXPECT_TRUE(logged("ERROR : code 990006, ")) << log();
  EXPECT_EQ(run_status.write_status, 1);
  // The failure path has to remove the temporary files too, not just the successful one.
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(wr_solid_import, exit_code_1_is_reported_and_the_file_still_imported) {
  std::filesystem::create_directory(path("wrap"));
  const std::string wrapper = path("wrap/kestrow371");
  {
    FILE* f = std::fopen(wrapper.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The wrapper runs the real program with the same arguments and then exits with 1, so a good
    // Parasolid file is there despite the error code.
    std::fprintf(f, "#!/bin/sh\n\"%s/kestrow371\" \"$@\"\nexit 1\n", CAD_BIN_DIR);
    std::fclose(f);
  }
  std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
  // The program is looked up in this folder by name, which is why the wrapper is called kestrow371
  // as well.
  env("QVC_LOAD_LIB", path("wrap").c_str());
  int tag = 0;
  // Exit code 1 does not stop the import: the call returns 0 with a body, and the error shows only
  // in the log and in write_status.
  EXPECT_EQ(wr_solid_ug(&block, cube.solid, &tag), 0) << log();
  EXPECT_NE(tag, 0);
  EXPECT_TRUE(logged("Write errors number 1 in KESTROW for solid conversion\n")) << log();
  EXPECT_TRUE(logged("INFO : The following bodies have been imported to NX:-\n"));
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(wr_solid_import, the_second_body_of_a_tagged_solid_takes_a_suffix) {
  const fx_body a = fx_box({0, 0, 0}, {0.01, 0.01, 0.01});
  const fx_body b = fx_box({0.02, 0, 0}, {0.03, 0.01, 0.01});
  tag_t first = 0, second = 0;
  ASSERT_EQ(UF_PS_create_obj_from_ps_tag(a.body, &first), 0);
  ASSERT_EQ(UF_PS_create_obj_from_ps_tag(b.body, &second), 0);
  // The last argument is the position of the body among those of its solid. Position 0 takes the
  // plain name and position 1 gets "#1".
  name_body_ug(first, "BRACKET_1", 0);
  name_body_ug(second, "BRACKET_1", 1);
  EXPECT_EQ(name_of(first), "BRACKET_1");
  EXPECT_EQ(name_of(second), "BRACKET_1#1");
  // A 128-character cap keeps the suffix.
  const std::string longer(130, 'N');
  name_body_ug(second, longer, 12);
  // The cap applies to the whole name: "#12" takes 3 characters, so the 130 letters are cut to 125
  // and the total is 128.
  EXPECT_EQ(name_of(second), std::string(125, 'N') + "#12");
}

// A user processor that puts `file` in place of kestrow's output.
void replace_output(wr_solid_import* t, const std::string& file) {
  // A failed ASSERT in here returns to the test, which then goes on without the replacement in
  // place.
  const std::string proc = t->path("swap.sh");
  FILE* f = std::fopen(proc.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "#!/bin/sh\ncp \"%s\" \"$2\"\n", file.c_str());
  std::fclose(f);
  std::filesystem::permissions(proc, std::filesystem::perms::owner_all);
  t->env("QVC_GE_PROC", proc.c_str());
}

TEST_F(wr_solid_import, three_bodies_keep_one_unless_all_are_kept) {
  const fx_body big = fx_box({0, 0, 0}, {0.01, 0.01, 0.01});
  const fx_body small = fx_box({0.02, 0, 0}, {0.0201, 0.0001, 0.0001});
  const fx_body tiny = fx_box({0.03, 0, 0}, {0.03 + 1e-8, 1e-8, 1e-8});
  // The large body is put second, so a step that simply kept the first body it met would not keep
  // the right one.
  const int tags[3] = {small.body, big.body, tiny.body};
  std::string text;
  ASSERT_EQ(psk_write_bodies(tags, 3, &text), 0);
  const std::string file = path("three.xmt_txt");
  {
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  replace_output(this, file);
  struct row {
    int keep_all;
    int alive;
  };
  // With keep_all_bodies at 0 two of the three bodies are deleted, and with 1 none is.
  for (const row r : {row{0, 1}, row{1, 3}}) {
    SCOPED_TRACE(r.keep_all);
    write_options.keep_all_bodies = r.keep_all;
    // The recorded calls are cleared so that the deletions counted below belong to this pass
    // alone.
    nxk_clear_calls();
    int tag = 0;
    ASSERT_EQ(wr_solid_ug(&block, cube.solid, &tag), 0) << log();
    int deleted = 0;
    for (const std::string& c : routines()) deleted += c == "UF_OBJ_delete_object";
    EXPECT_EQ(deleted, 3 - r.alive);
    EXPECT_NE(tag, 0);
  }
  // This line comes from the first pass, as the second deletes nothing.
  EXPECT_TRUE(logged("INFO : Deleted (tiny + superfluous) sheet body (tag ")) << log();
}

TEST_F(wr_solid_import, superfluous_bodies_are_the_tiny_and_the_small_ones) {
  // Kernel lengths in metres: a 10 mm box, a 0.1 mm box (area 0.06 of 600) and a tiny one.
  const fx_body big = fx_box({0, 0, 0}, {0.01, 0.01, 0.01});
  const fx_body small = fx_box({0.02, 0, 0}, {0.0201, 0.0001, 0.0001});
  const fx_body tiny = fx_box({0.03, 0, 0}, {0.03 + 1e-8, 1e-8, 1e-8});
  nx_list_p list = nullptr;
  // The list belongs to the test and is used for all three calls below, so it is freed only at the
  // end.
  ASSERT_EQ(UF_MODL_create_list(&list), 0);
  std::vector<tag_t> tags;
  for (const fx_body* b : {&small, &big, &tiny}) {
    ASSERT_EQ(b->ifail, 0);
    tag_t t = 0;
    ASSERT_EQ(UF_PS_create_obj_from_ps_tag(b->body, &t), 0);
    ASSERT_EQ(UF_MODL_put_list_item(list, t), 0);
    tags.push_back(t);
  }
  std::vector<body_keep_record> judged;
  ASSERT_EQ(flag_superfluous_bodies_ug(3, list, &judged), 0) << log();
  ASSERT_EQ(judged.size(), 3u);
  // The records come back in list order: small, big, tiny. The small box has 0.06 / 600 = 0.0001
  // of the largest area and is dropped for that although it is not tiny; only the last one is
  // flagged as tiny.
  const int keep[3] = {0, 1, 0};
  const int is_tiny[3] = {0, 0, 1};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(judged[i].tag, tags[i]);
    EXPECT_EQ(judged[i].type, 5601);
    EXPECT_EQ(judged[i].faces, 6);
    EXPECT_EQ(judged[i].keep, keep[i]);
    EXPECT_EQ(judged[i].tiny, is_tiny[i]);
  }
  // The areas are in square metres, so the 600 square millimetres of the 10 mm box read 600e-6.
  EXPECT_NEAR(judged[1].area, 600e-6, 1e-12);  // square metres
  EXPECT_NEAR(judged[0].area, 0.06e-6, 1e-14);
  EXPECT_TRUE(logged("INFO : No. of solid bodies flagged for keeping = 1\n")) << log();
  EXPECT_FALSE(logged("INFO : A single solid has NOT been created??\n"));

  // A body whose area query fails is kept (judged by tininess alone); the others as before.
  ASSERT_EQ(nxk_fault_spec("UF_MODL_ask_mass_props_3d:1:875283"), 0);
  ASSERT_EQ(flag_superfluous_bodies_ug(3, list, &judged), 0) << log();
  ASSERT_EQ(judged.size(), 3u);
  const int keep_unmeasured[3] = {1, 1, 0};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(judged[i].keep, keep_unmeasured[i]) << i;

  // One body is not judged.
  EXPECT_EQ(flag_superfluous_bodies_ug(1, list, &judged), -1);
  UF_MODL_delete_list(&list);
}

// A 10 x 20 x 30 parallelepiped primitive appended to the block; its gco id.
int add_block_primitive(gco_block* block) {
  if (block->count >= block->capacity) {
    // EXPECT is used because the ASSERT macros need a function that returns void.
    EXPECT_EQ(grow_gco_block(block, block->count + 1), 0);
  }
  const int id = block->count++;
  // The reference is taken only after the block may have grown, since growing can move the slots.
  // The function returns the slot index, whereas the slot's own id is 500 higher.
  gco_slot& s = block->slots[id];
  s.id = 500 + id;
  s.header = create_entity_header(600, GCO_PSOL, 1, 'm', 'y', 'y', 'n');
  auto* p = create_psol(2600, 2);
  auto* box = new gco::ppipd();
  box->feature = create_feature_info(-1);
  box->sizes[0] = 10;
  box->sizes[1] = 20;
  box->sizes[2] = 30;
  // The primitive is handed to the record and the record to the slot, so nothing is freed here.
  p->prim = box;
  s.record = p;
  return id;
}

// A body whose area is just above a thousandth of the largest stays; one just below goes.
TEST_F(wr_solid_import, the_area_threshold_is_a_thousandth_of_the_largest) {
  // A 10 mm cube (600 mm2) and cubes of 1.2 and 0.8 thousandths of that area.
  const double above = std::sqrt(0.12e-6), below = std::sqrt(0.08e-6);
  const fx_body big = fx_box({0, 0, 0}, {0.01, 0.01, 0.01});
  const fx_body kept = fx_box({0.02, 0, 0}, {0.02 + above, above, above});
  const fx_body gone = fx_box({0.03, 0, 0}, {0.03 + below, below, below});
  nx_list_p list = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&list), 0);
  // The order fixes the indexes used below: 0 is the cube to drop, 1 the large one and 2 the cube
  // to keep.
  for (const fx_body* b : {&gone, &big, &kept}) {
    ASSERT_EQ(b->ifail, 0);
    tag_t t = 0;
    ASSERT_EQ(UF_PS_create_obj_from_ps_tag(b->body, &t), 0);
    ASSERT_EQ(UF_MODL_put_list_item(list, t), 0);
  }
  std::vector<body_keep_record> judged;
  ASSERT_EQ(flag_superfluous_bodies_ug(3, list, &judged), 0) << log();
  ASSERT_EQ(judged.size(), 3u);
  // The cube to be dropped is not tiny, so its keep flag of 0 can come only from the area
  // threshold.
  EXPECT_EQ(judged[0].tiny, 0);
  EXPECT_NEAR(judged[0].area / judged[1].area, 0.8e-3, 1e-9);
  EXPECT_NEAR(judged[2].area / judged[1].area, 1.2e-3, 1e-9);
  EXPECT_EQ(judged[0].keep, 0);
  EXPECT_EQ(judged[1].keep, 1);
  EXPECT_EQ(judged[2].keep, 1);
  UF_MODL_delete_list(&list);
}

// kestrow's summary decides the solid's line of the solid summary: a failed B solid stays
// unsuccessful though its file was made, with the face counts kestrow gave.
TEST_F(wr_solid_import, a_solid_kestrow_reports_failed_stays_unsuccessful) {
  std::filesystem::create_directory(path("wrap"));
  const std::string wrapper = path("wrap/kestrow371");
  struct row {
    int successes, failures;
    int success;
  };
  // Each row gives the successes and failures printed in the summary and the success flag that has
  // to follow from them.
  for (const row r : {row{0, 1, 0}, row{1, 0, 1}}) {
    SCOPED_TRACE(r.failures);
    {
      // Opening for writing empties the file, so the second pass replaces the first wrapper. In
      // the format below `%%` leaves a single `%` for the shell's own printf, while the plain `%d`
      // fields are filled in here. The summary goes to `$4`, the progress file, and the empty echo
      // lines hold the places of the table headings.
      FILE* f = std::fopen(wrapper.c_str(), "w");
      ASSERT_NE(f, nullptr);
      // kestrow makes the file; its progress file is then replaced by a summary of ours.
      std::fprintf(f,
                   "#!/bin/sh\n\"%s/kestrow371\" \"$@\" >/dev/null 2>&1\n"
                   "{ echo 'ParaSolids file created'; echo ' Solid Processing Summary';\n"
                   "  echo; echo; echo;\n"
                   "  printf '|%%7d      |%%7d           |%%7d        |\\n' 1 %d %d;\n"
                   "  echo; echo; echo;\n"
                   "  printf '|%%7d      |%%7d           |%%7d        |\\n' %d 4 2; } > \"$4\"\n"
                   "exit 0\n",
                   CAD_BIN_DIR, r.successes, r.failures, cube.solid);
      std::fclose(f);
    }
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    env("QVC_LOAD_LIB", path("wrap").c_str());
    // Without this the second pass would add to the result of the first, and the size check below
    // would find two.
    reset_solid_results();
    int tag = 0;
    // The call succeeds and delivers a body in both rows. Only the success flag follows the
    // summary, so the return value does not tell whether kestrow counted the solid as failed.
    EXPECT_EQ(wr_solid_ug(&block, cube.solid, &tag), 0) << log();
    EXPECT_NE(tag, 0);
    ASSERT_EQ(bsolid_results.size(), 1u);
    EXPECT_EQ(bsolid_results[0].success, r.success) << log();
    if (r.failures) {
      // The 4 and 2 are the last two columns of the summary line that starts with the solid's
      // number.
      EXPECT_EQ(bsolid_results[0].successful_faces, 4);
      EXPECT_EQ(bsolid_results[0].failed_faces, 2);
    }
  }
}

// A primitive through kestrow keeps no tie-back of faces: only a B-rep carries the ids.
TEST_F(wr_solid_import, a_primitive_is_not_tied_back_to_faces) {
  write_options.assoc_code = 0;
  write_options.write_names = 1;
  const int prim = add_block_primitive(&block);
  nxk_clear_calls();
  int tag = 0;
  // The primitive has to go first: the B-rep below logs the very message whose absence is checked
  // here.
  ASSERT_EQ(wr_solid_ug(&block, prim, &tag), 0) << log();
  EXPECT_NE(tag, 0);
  EXPECT_FALSE(logged("attributes have NOT been preserved")) << log();
  EXPECT_FALSE(logged("attributes are preserved")) << log();
  // The B-rep still is.
  ASSERT_EQ(wr_solid_ug(&block, cube.solid, &tag), 0) << log();
  EXPECT_TRUE(logged("NOTE. 'QVL/HE_ID' attributes are preserved\n")) << log();
}

}  // namespace
