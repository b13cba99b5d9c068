// The font width table mode (QV_CREATE_ABC_FONT_FILE=ON): the built dresk measures the
// font at its first dimension2, prints the table to the run log and ends the run there
// without saving the part (only the empty part made when the target was opened is on
// disk); its completion code is the table's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/standin.h"
#include "testsupport/test_support.h"

using testsupport::any_line_contains;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

namespace {

const std::string kDresk = std::string(CAD_BIN_DIR) + "/dresk";

// Two model notes (slot ids 40 and 41): the second is never reached.
void write_notes_file(const std::string& path) {
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 2), 0);
  b.count = 2;
  for (int i = 0; i < 2; ++i) {
    b.slots[i].id = 40 + i;
    b.slots[i].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 9;
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (int r = 0; r < 3; ++r) t->orient[r][r] = 1.0;
    t->nlines = 1;
    gco::stxt* s = create_dim2_text(0);
    const int32_t codes[2] = {'N', static_cast<int32_t>('1' + i)};
    set_stxt_codes(s, 2, codes);
    s->nline = 1;
    s->params.height = 3.5;
    s->params.width = 3.0;
    s->params.line_spacing = 1.5;
    append_dim2_stxt(t, s);
    append_dim2_text(d, t);
    b.slots[i].record = d;
  }
  ASSERT_EQ(write_gco_file(path.c_str(), 2, b.slots, b.count), 0);
  release_scratch_block(&b);
}

struct run_result {
  testsupport::program_run run;
  std::vector<std::string> log;
};

// The drafting objects of the part on disk.
int drafting_objects(const std::string& file) {
  std::vector<nxk_prt_record> records;
  std::string fault;
  EXPECT_EQ(nxk_read_part_file(file.c_str(), &records, &fault), 0) << fault;
  int n = 0;
  for (const nxk_prt_record& r : records) n += r.kind == "D";
  return n;
}

run_result run_table(const scratch_dir& tmp, const std::vector<std::string>& extra_env) {
  const std::string gco = tmp.file("notes.gco");
  write_notes_file(gco);
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path, extra_env);
  run_result r;
  r.run = testsupport::run_program(kDresk, {gco, "out.prt", "confirm", "5"}, env, tmp.path);
  r.log = read_lines(tmp.file("qvcprogressa5.log"));
  return r;
}

TEST(DreskFontTable, TheTableEndsTheRunWithoutAPart) {
  scratch_dir tmp;
  run_result r = run_table(tmp, {"QV_CREATE_ABC_FONT_FILE=ON", "QV_USE_FONT=blockfont"});
  EXPECT_EQ(r.run.exit_code, 0) << read_file(tmp.file("qvcprogressa5.log"));
  EXPECT_TRUE(any_line_contains(r.log, "Contents of file blockfont.txt"));
  EXPECT_TRUE(any_line_contains(r.log, "End of file blockfont.txt"));
  EXPECT_TRUE(any_line_contains(r.log, "Font width table mode - run ended, no NX part saved"));
  EXPECT_TRUE(any_line_contains(r.log, "INFO : Processing Gco id 0 "));
  EXPECT_FALSE(any_line_contains(r.log, "INFO : Processing Gco id 1 "));
  EXPECT_FALSE(any_line_contains(r.log, "ERROR : Error in NX write on gco id"));
  EXPECT_EQ(drafting_objects(tmp.file("out.prt")), 0);  // the measuring notes were never saved
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log.back(), "GCO->NX returning completion code 0");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm5")), std::vector<std::string>{"0,out.prt"});
  // Without the mode the same file gives a saved part with its two notes.
  run_result plain = run_table(tmp, {});
  EXPECT_EQ(plain.run.exit_code, 0);
  EXPECT_EQ(drafting_objects(tmp.file("out.prt")), 2);
}

TEST(DreskFontTable, NoFontNamedFailsTheRunAndSavesNothing) {
  scratch_dir tmp;
  run_result r = run_table(tmp, {"QV_CREATE_ABC_FONT_FILE=ON"});
  EXPECT_EQ(r.run.exit_code, 1) << read_file(tmp.file("qvcprogressa5.log"));
  EXPECT_NE(r.run.out.find("QV_USE_FONT not defined"), std::string::npos) << r.run.out;
  EXPECT_TRUE(any_line_contains(r.log, "Font width table mode - run ended, no NX part saved"));
  EXPECT_FALSE(any_line_contains(r.log, "INFO : Processing Gco id 1 "));
  EXPECT_EQ(drafting_objects(tmp.file("out.prt")), 0);
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log.back(), "GCO->NX returning completion code 1");
}

}  // namespace
