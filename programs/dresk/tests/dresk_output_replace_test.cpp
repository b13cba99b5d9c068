// The NX part a run writes replaces an earlier file of its name only when the run succeeds:
// a failing run onto a good earlier part leaves that part's bytes as they were and says so
// in its run log; a successful one replaces it. Neither leaves a kept copy behind.
#include <gtest/gtest.h>

#include <filesystem>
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
// Curves and a drawing entity that names no drawing: the write fails (code 1).
const std::string kFailingFile = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_ps/curves.gco";

// `count` model notes (slot ids from 40): a clean write.
void write_notes_file(const std::string& path, int count) {
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, count), 0);
  b.count = count;
  for (int i = 0; i < count; ++i) {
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

run_result run_dresk(const scratch_dir& tmp, const std::string& gco, const std::vector<std::string>& env = {}) {
  std::remove(tmp.file("qvcprogressa5.log").c_str());
  std::remove(tmp.file("qv_confirm5").c_str());  // the confirm file gathers a line a run
  run_result r;
  r.run = testsupport::run_program(kDresk, {gco, "out.prt", "confirm", "5"},
                                   testsupport::scratch_environment(tmp.path, env), tmp.path);
  r.log = read_lines(tmp.file("qvcprogressa5.log"));
  return r;
}

int drafting_objects(const std::string& file) {
  std::vector<nxk_prt_record> records;
  std::string fault;
  EXPECT_EQ(nxk_read_part_file(file.c_str(), &records, &fault), 0) << fault;
  int n = 0;
  for (const nxk_prt_record& r : records) n += r.kind == "D";
  return n;
}

// Files of the folder other than out.prt, the inputs, the log and the confirm file.
std::vector<std::string> strays(const scratch_dir& tmp) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(tmp.path)) {
    const std::string name = e.path().filename().string();
    if (name != "out.prt" && name.find(".gco") == std::string::npos && name != "qvcprogressa5.log" &&
        name != "qv_confirm5")
      out.push_back(name);
  }
  return out;
}

TEST(DreskOutputReplace, AFailedRunKeepsTheEarlierPartAndASuccessfulOneReplacesIt) {
  scratch_dir tmp;
  write_notes_file(tmp.file("two.gco"), 2);
  write_notes_file(tmp.file("one.gco"), 1);
  const std::string part = tmp.file("out.prt");

  run_result good = run_dresk(tmp, tmp.file("two.gco"));
  ASSERT_EQ(good.run.exit_code, 0) << read_file(tmp.file("qvcprogressa5.log"));
  ASSERT_EQ(drafting_objects(part), 2);
  const std::string earlier = read_file(part);

  // The failing run writes a part of its own under the name, then gives the earlier back.
  run_result failed = run_dresk(tmp, kFailingFile);
  EXPECT_EQ(failed.run.exit_code, 1);
  EXPECT_TRUE(any_line_contains(failed.log, "WARNING : Deleting Existing NX part file out.prt"));
  EXPECT_TRUE(any_line_contains(failed.log, "INFO : Part out.prt successfully opened"));
  EXPECT_TRUE(any_line_contains(failed.log, "Error - Cannot find Drawing for Entity 5"));
  EXPECT_TRUE(any_line_contains(failed.log,
                                "WARNING : NX part file out.prt not replaced - earlier file left unchanged"))
      << read_file(tmp.file("qvcprogressa5.log"));
  ASSERT_FALSE(failed.log.empty());
  EXPECT_EQ(failed.log.back(), "GCO->NX returning completion code 1");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm5")), std::vector<std::string>{"2,out.prt"});
  EXPECT_EQ(read_file(part), earlier);
  EXPECT_EQ(strays(tmp), std::vector<std::string>{});

  // A successful run replaces the part, and the earlier one is gone.
  run_result replaced = run_dresk(tmp, tmp.file("one.gco"));
  EXPECT_EQ(replaced.run.exit_code, 0) << read_file(tmp.file("qvcprogressa5.log"));
  EXPECT_TRUE(any_line_contains(replaced.log, "WARNING : Deleting Existing NX part file out.prt"));
  EXPECT_FALSE(any_line_contains(replaced.log, "not replaced"));
  EXPECT_EQ(read_lines(tmp.file("qv_confirm5")), std::vector<std::string>{"0,out.prt"});
  EXPECT_EQ(drafting_objects(part), 1);
  EXPECT_EQ(strays(tmp), std::vector<std::string>{});
}

// NX fails to save the part under its name (a write it cannot make, as the stand-in answers
// one): the part is lost, named in the run log and confirmed 2, and the earlier part stays,
// whether the run went well (nothing was set aside) or failed (the earlier part was set
// aside while NX saved over it, and comes back).
TEST(DreskOutputReplace, APartNXCannotSaveIsLostAndTheEarlierPartStays) {
  scratch_dir tmp;
  write_notes_file(tmp.file("two.gco"), 2);
  for (const std::string& input : {tmp.file("two.gco"), kFailingFile}) {
    SCOPED_TRACE(input);
    testsupport::write_file(tmp.file("out.prt"), "the earlier part\n");
    run_result lost = run_dresk(tmp, input, {"NXK_FAULTS=UF_PART_save_as:1:990004"});
    const std::string log = read_file(tmp.file("qvcprogressa5.log"));
    EXPECT_EQ(lost.run.exit_code, 1) << log;
    EXPECT_TRUE(any_line_contains(lost.log, "ERROR : Error in replacing NX part file out.prt - earlier file left unchanged"))
        << log;
    EXPECT_EQ(read_lines(tmp.file("qv_confirm5")), std::vector<std::string>{"2,out.prt"});
    EXPECT_EQ(read_file(tmp.file("out.prt")), "the earlier part\n");
    EXPECT_EQ(strays(tmp), std::vector<std::string>{});
  }
}

// A file cut after its first note: the note read whole is written, but a part that lacks
// what was not read does not replace the earlier one.
TEST(DreskOutputReplace, AnIncompleteReadKeepsTheEarlierPart) {
  scratch_dir tmp;
  write_notes_file(tmp.file("two.gco"), 2);
  const std::string whole = read_file(tmp.file("two.gco"));
  testsupport::write_file(tmp.file("cut.gco"), whole.substr(0, whole.size() - 20));
  ASSERT_EQ(run_dresk(tmp, tmp.file("two.gco")).run.exit_code, 0);
  const std::string earlier = read_file(tmp.file("out.prt"));

  run_result cut = run_dresk(tmp, tmp.file("cut.gco"));
  EXPECT_TRUE(any_line_contains(cut.log, "INFO : Processing Gco id 0 ")) << read_file(tmp.file("qvcprogressa5.log"));
  EXPECT_TRUE(any_line_contains(cut.log, "WARNING : NX part file out.prt not replaced - earlier file left unchanged"));
  EXPECT_EQ(read_lines(tmp.file("qv_confirm5")), std::vector<std::string>{"1,out.prt"});
  EXPECT_EQ(read_file(tmp.file("out.prt")), earlier);
  EXPECT_EQ(strays(tmp), std::vector<std::string>{});
}

}  // namespace
