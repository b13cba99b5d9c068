// The drafting writers' fixtures as a GCO file, a seed of the GCO-to-REZUR fuzz target:
// texts and notes, a refused Kanji note, associative dimensions whose datums name present
// and missing entities, and a hatch naming a missing id. Read back from the file and
// written, the texts come back with their characters and the rest is refused or passed
// over by name, never read past.

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/font_map_4x.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/dimension2.h"
#include "gco/records/point.h"
#include "gco/records/text.h"
#include "gco/records/xhatch.h"
#include "support/entity_block.h"
#include "support/layout_check.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_write;
using write_fixture::entity_block;

const std::string kSeed = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur/writer_drafting.gco";

gco::stxt* sub_text(const std::vector<int>& codes, const char* font) {
  gco::stxt* s = create_dim2_text(0);
  std::vector<int32_t> c(codes.begin(), codes.end());
  set_stxt_codes(s, static_cast<int>(c.size()), c.data());
  s->nline = 1;
  s->params.height = 3;
  s->params.width = 2;
  s->params.inter_char_spacing = 1;
  s->params.line_spacing = 1.5;
  // Copies at most the field size less one, so the last byte of font_name stays as
  // create_dim2_text left it.
  std::strncpy(s->params.font_name, font, sizeof s->params.font_name - 1);
  return s;
}

// Wraps a single sub-text in a type 9 dimension without graphics. That absence matters:
// choose_dim2_writer_4x sends type 9 to the text writer only when ngraphics is 0, and to the label
// writer otherwise.
gco::dimension2* note(const std::vector<int>& codes, const char* font) {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 9;
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->origin[0] = 30;
  t->origin[1] = 40;
  t->params.justification = 'l';
  t->params.vjustification = 'b';
  t->params.horiz_just = 'l';
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1;
  append_dim2_stxt(t, sub_text(codes, font));
  append_dim2_text(d, t);
  return d;
}

// The arguments are entity ids, not slot indexes, and need not exist. The value and tolerance
// arrays hold one element each to match nvals, and no text is appended, which is what the writer's
// error for id 5 reports.
gco::dimension2* linear(int he_a, int he_b) {
  gco::dimension2* d = create_dimension2(-2);
  d->dim_type = 0;
  d->sub_type = 0;
  d->associative = 'y';
  d->nvals = 1;
  d->value = new double[1]{10};
  d->lower_tol_value = new double[1]{0};
  d->upper_tol_value = new double[1]{0};
  d->ndatum = 2;
  d->datum = new gco::dim_datum*[2]{new gco::dim_datum{he_a, 0, 2, 0}, new gco::dim_datum{he_b, 0, 2, 0}};
  d->ngraphics = 1;
  auto* g = new gco::graphics();
  g->type = 0;
  g->dim_graphics.dim_line = {{0, 8}, {10, 8}};
  d->graphics = new gco::graphics*[1]{g};
  return d;
}

// The order of the add calls is part of the fixture, since the round-trip test names entities by
// number: text 0, points 1 and 2, note 3, Kanji note 4, linear dimensions 5 and 6, hatch 7. An
// entity inserted earlier shifts the ids after it.
void drafting_block(entity_block* b) {
  gco::text* t = create_text(500, 0, 1, 2, 3, 'l', 'b', 0, 'n', 5, 0, 0, 2, 0, 1.5, 1, 2, "full_leroy");
  const int32_t line[3] = {72, 105, 96};
  add_text_line(t, 3, line);
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1;
  b->add(GCO_TEXT, t);
  const int p1 = b->add(GCO_POINT, create_point(100, 0, 0, 0), 'd');
  const int p2 = b->add(GCO_POINT, create_point(100, 10, 0, 0), 'd');
  b->add(GCO_DIMENSION2, note({78, 111, 150}, "futura"), 'd');
  b->add(GCO_DIMENSION2, note({65}, "KANK"), 'd');
  // add returns a slot index, while datums refer to entity ids, hence the lookup through slots.
  b->add(GCO_DIMENSION2, linear(b->block.slots[p1].id, b->block.slots[p2].id), 'd');
  b->add(GCO_DIMENSION2, linear(b->block.slots[p1].id, 4242), 'd');
  gco::xhatch* h = create_xhatch(0);
  h->nbnds = 1;
  // One boundary of two entities, so this count must agree with nents and the length of ent_list;
  // the second id, 4243, is the missing one.
  h->nbnd_graphics = new int32_t[1]{2};
  h->nents = 2;
  h->ent_list = new int32_t[2]{b->block.slots[p1].id, 4243};
  b->add(GCO_XHATCH, h, 'd');
}

// Compares the built file with the committed one byte for byte, so a change to the fixture
// builders or to the GCO file writer that alters the output fails here until the seed is
// regenerated.
TEST(DraftingSeeds, FixtureIsAFuzzSeed) {
  entity_block b;
  drafting_block(&b);
  testsupport::scratch_dir tmp;
  const std::string path = tmp.file("writer_drafting.gco");
  ASSERT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, b.block.slots, b.block.count), 0);
  const std::string text = testsupport::read_file(path);
  const std::vector<unsigned char> built(text.begin(), text.end());
  std::vector<unsigned char> committed;
  ASSERT_EQ(rezur_fixture::read_committed_bytes(kSeed, built, &committed), 0);
  EXPECT_EQ(committed, built) << "regenerate with REZUR_WRITE_SAMPLE=1";
}

// Sets the writer's global precision, options and clock before each test and runs it once per
// precision.
class DraftingSeedPart : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    // Options go back to their defaults before the precision is set, so nothing set by an earlier
    // test carries over.
    c4x_write_options = c4x_write_options_rec();
    c4x_write_options.c4x_precision = prec();
    clock_.tm_year = 126;
    // The writer is handed the address of a member, so TearDown has to withdraw it before the
    // fixture object is destroyed.
    c4x_set_clock(&clock_);
    set_rezur_font_map_4x(nullptr);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    c4x_write_options = c4x_write_options_rec();
    rezur_read_test::TearDown();
  }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, DraftingSeedPart, ::testing::Values(1, 2),
                         testsupport::precision_name);

// From the seed through the writer main: the text and the note come back as text
// dimensions with their characters (the note's 150, a wide code, through FCS), the Kanji
// note is refused, and the linear dimensions, which have no writer yet, are reported.
TEST_P(DraftingSeedPart, TextsComeBackAndTheRestIsReported) {
  gco_block in;
  ASSERT_GT(read_gco_file(kSeed.c_str(), &in), 0) << run_log();
  const std::string folder = dir.file("part");
  // The writer returns 0 even though entities are refused; refusals show up only in the log, which
  // the checks below search.
  ASSERT_EQ(wr_part_4x(folder, &in, in.count), 0) << run_log();
  // Taken before the part is read back, so it covers reading the seed and writing the part only.
  const std::string log = run_log();
  EXPECT_NE(log.find("    ent type text\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Warning: Kanji font not supported in REZUR. Gco_id = 4 not written.\n"), std::string::npos);
  EXPECT_NE(log.find("Error: dimension gco id 5 has no value or simple text"), std::string::npos)
      << log;
  EXPECT_NE(log.find("REZUR write errors during part conversion"), std::string::npos);
  const auto ids = write_fixture::logged_c4x_ids(log);
  ASSERT_EQ(ids.count(0), 1u);
  ASSERT_EQ(ids.count(3), 1u);
  // A refused note must leave no C4X id behind, not just a warning.
  EXPECT_EQ(ids.count(4), 0u);
  write_fixture::layout_expect expect;
  expect.precision = prec();
  EXPECT_EQ(write_fixture::check_part_layout(folder, expect), "");
  ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0) << run_log();
  const std::vector<std::vector<int>> codes = {{72, 105, 96}, {78, 111, 150}};
  const int written[2] = {0, 3};
  for (int k = 0; k < 2; ++k) {
    // Slots in the block read back need not follow the seed's order, so each entity is found
    // through its logged C4X id.
    const int slot = write_fixture::read_slot_of(block, ids.at(written[k]));
    ASSERT_GE(slot, 0);
    const auto* d = static_cast<const gco::dimension2*>(block.slots[slot].record);
    ASSERT_EQ(d->dim_type, 9);
    std::vector<int> got;
    // Codes are gathered across all blocks and sub-texts because the writer splits a note into
    // runs by font: 78 and 111 in the note's own font, 150 in FCS. Joined in order they must give
    // 78, 111, 150 again.
    for (int t = 0; t < d->ntext; ++t)
      for (int s = 0; s < d->text[t]->nstxt; ++s)
        for (int c = 0; c < d->text[t]->stxt[s]->string->nchars; ++c) got.push_back(d->text[t]->stxt[s]->string->gco_chars[c]);
    EXPECT_EQ(got, codes[static_cast<size_t>(k)]) << k;
  }
  free_gco_block(&in);
}

}  // namespace
