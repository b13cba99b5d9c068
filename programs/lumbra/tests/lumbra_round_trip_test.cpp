// End to end: GCO files made by the GCO writer go through the built lumbra, and the REZUR
// reader reads the parts back; what comes back is compared under the writer's table of
// kinds (what each written kind reads back as, and its known differences). The part keeps
// the GCO file's units whatever the units keyword says. A REZUR note also goes the other
// way round, through the built fennick, lumbra and fennick again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/records/dimension2.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "support/layout_check.h"
#include "support/lumbra_fixture.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/param_names.h"

namespace {

using lumbra_fixture::has;
using lumbra_fixture::run_lumbra;

// The fixture's written kinds and how many of each it holds.
const std::map<int, int> kWritten = {{GCO_POINT, 3}, {GCO_ESPACE, 1}};

// With LUMBRA_FUZZ_SEEDS set, the files go to the seeds of the GCO-to-REZUR fuzz target.
void keep_as_seed(const std::string& path, const std::string& name) {
  if (!std::getenv("LUMBRA_FUZZ_SEEDS")) return;
  const std::string dir = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur";
  ::mkdir(dir.c_str(), 0755);
  testsupport::write_file(dir + "/" + name, testsupport::read_file(path));
}

class LumbraRoundTrip : public rezur_test::rezur_read_test {
 protected:
  // Writes the fixture in the form with the units, runs lumbra on it with the words
  // (single for a single-precision test) and reads the part into block. "" or the failure.
  std::string through_lumbra(int form, double units, const std::vector<std::string>& words, std::string* log = nullptr) {
    const std::string gco = dir.file(form == 1 ? "points.vwr" : "points.gco");
    if (lumbra_fixture::write_fixture_gco(gco, form, units) != 0) return "GCO write failed";
    keep_as_seed(gco, std::string(units == 1.0 ? "points" : "points_inch") + (form == 1 ? ".vwr" : ".gco"));
    std::vector<std::string> args = {gco, folder(), "confirm", "1"};
    if (prec() == 1) args.push_back("single");
    args.insert(args.end(), words.begin(), words.end());
    lumbra_fixture::lumbra_run r = run_lumbra(dir, args);
    if (log) *log = r.log;
    if (r.run.exit_code != 0) return "exit code " + std::to_string(r.run.exit_code);
    if (testsupport::read_lines(dir.file("qv_confirm1")) != std::vector<std::string>{"0"})
      return "confirm " + testsupport::read_file(dir.file("qv_confirm1")) + r.log;
    std::remove(dir.file("qv_confirm1").c_str());
    if (read_rezur_part(folder().c_str(), &block) != 0) return "read_rezur_part failed\n" + run_log();
    return "";
  }
  void check_points() {
    std::vector<int> read;
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].header && block.slots[i].header->type == GCO_POINT) read.push_back(i);
    const auto& want = lumbra_fixture::fixture_points();
    ASSERT_EQ(read.size(), want.size());
    const double tol = prec() == 2 ? 1e-12 : 1e-4;
    for (size_t n = 0; n < want.size(); ++n) {
      const auto& w = want[n];
      const auto* pt = static_cast<const gco::point*>(block.slots[read[n]].record);
      EXPECT_NEAR(pt->x, w.x, tol * std::max(1.0, std::fabs(w.x)));
      EXPECT_NEAR(pt->y, w.y, tol * std::max(1.0, std::fabs(w.y)));
      EXPECT_NEAR(pt->z, w.z, tol * std::max(1.0, std::fabs(w.z)));
      EXPECT_EQ(block.slots[read[n]].header->layer, w.layer);
      std::string tag;
      if (w.tag) {
        ASSERT_EQ(get_tag_attr(&block, read[n], tag), 0);
        EXPECT_EQ(tag, w.tag);
      } else {
        EXPECT_NE(get_tag_attr(&block, read[n], tag), 0);
      }
    }
  }
  // Every written kind reads back as the writer's table says.
  void check_kinds() {
    for (const auto& k : write_fixture::round_trip_kinds()) {
      SCOPED_TRACE(k.known_difference);
      const auto w = kWritten.find(k.written_type);
      if (w == kWritten.end()) continue;
      int of_written = 0, of_read = 0;
      for (int i = 0; i < block.count; ++i) {
        if (!block.slots[i].header) continue;
        of_written += block.slots[i].header->type == k.written_type;
        of_read += block.slots[i].header->type == k.read_type;
      }
      if (k.read_type < 0)
        EXPECT_EQ(of_written, 0);
      else
        EXPECT_EQ(of_read, w->second);
    }
    // Each kind the fixture writes has its row.
    for (const auto& entry : kWritten) {
      const auto type = entry.first;
      const auto& kinds = write_fixture::round_trip_kinds();
      EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(), [&](const auto& k) { return k.written_type == type; }))
          << type;
    }
  }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, LumbraRoundTrip, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(LumbraRoundTrip, BinaryAndTextFilesReadBackAsWritten) {
  for (const int form : {0, 1}) {
    SCOPED_TRACE(form);
    free_gco_block(&block);
    block = gco_block{};
    reset_rezur_reader();
    ASSERT_EQ(through_lumbra(form, 1.0, {"overwrite"}), "");
    write_fixture::layout_expect e;
    e.precision = prec();
    EXPECT_EQ(write_fixture::check_part_layout(folder(), e), "");
    check_kinds();
    check_points();
  }
}

// units inches is shown in the options table, but the part takes the file's unit factor:
// millimetres for a millimetre file, inches for an inch file, whatever the keyword says.
TEST_P(LumbraRoundTrip, PartKeepsTheFilesUnits) {
  std::string log;
  ASSERT_EQ(through_lumbra(0, 1.0, {"units", "inches"}, &log), "");
  EXPECT_TRUE(has(log, "| units         | 25.4               | Units Factor (1.0 = mm.)         |\n")) << log;
  write_fixture::layout_expect e;
  e.precision = prec();
  e.units_factor = 1.0;
  EXPECT_EQ(write_fixture::check_part_layout(folder(), e), "");
  check_points();

  free_gco_block(&block);
  block = gco_block{};
  reset_rezur_reader();
  ASSERT_EQ(through_lumbra(1, 25.4, {"overwrite", "units", "mm"}, &log), "");
  EXPECT_FALSE(has(log, "| units ")) << log;
  e.units_factor = 25.4;
  EXPECT_EQ(write_fixture::check_part_layout(folder(), e), "");
  // Coordinates stay in model units.
  check_points();
}

// The one text dimension of a GCO file fennick made (read into b); null when the file does
// not read or holds another count of them.
const gco::dimension2* note_of(const std::string& gco, gco_block* b) {
  if (read_gco_file(gco.c_str(), b) < 1) return nullptr;
  const gco::dimension2* note = nullptr;
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    if (!s.header || !s.record || s.header->type != GCO_DIMENSION2) continue;
    if (note) return nullptr;
    note = static_cast<const gco::dimension2*>(s.record);
  }
  return note && note->dim_type == 9 && note->ntext == 1 ? note : nullptr;
}

// Runs the built fennick on a REZUR part (confirm 5): "" or what went wrong. The text
// entity must be read and the GCO file made. A part lumbra wrote holds the standard
// drawing of a new part, which this reader does not read ("Error on read - drawing
// entity", confirm 1); with drawing_error that is the one error allowed.
std::string through_fennick(const testsupport::scratch_dir& dir, const std::string& part, const std::string& gco,
                            bool drawing_error) {
  const testsupport::program_run f = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/fennick", {part, gco, "confirm", "5"}, testsupport::scratch_environment(dir.path));
  const std::string log = testsupport::read_file(dir.file("qvcprogress0a.log"));
  std::remove(dir.file("qvcprogress0a.log").c_str());
  const std::vector<std::string> confirm = testsupport::read_lines(dir.file("qv_confirm5"));
  std::remove(dir.file("qv_confirm5").c_str());
  if (f.exit_code != 0) return "fennick exit code " + std::to_string(f.exit_code) + "\n" + log;
  if (!has(log, "text entity miptr 2  gco id ") || !has(log, "VWR file successfully created")) return log;
  bool drawing = false;
  for (size_t at = log.find("Error"); at != std::string::npos; at = log.find("Error", at + 1)) {
    if (!drawing_error || log.compare(at, 36, "Error on read - drawing entity miptr") != 0) return log;
    drawing = true;
  }
  if (confirm != std::vector<std::string>{drawing ? "1" : "0"}) return "fennick confirm\n" + log;
  return "";
}

// A REZUR note of two lines in one string ("AB", a carriage return, "CD") at (10, 50):
// height 2.5, pitch 2, font 2 (LEROY), line spacing 2, so "CD" lies 5 below. fennick
// reads it, lumbra writes it back (each line at its own point, a lone carriage return
// between them) and fennick reads that part: the GCO text comes back as it was read
// first, two lines, each sub-text with its characters, sizes and origin, the text origin
// on the second line, the characters advancing by the file's pitch.
TEST_P(LumbraRoundTrip, TwoLineNoteComesBackThroughFennickAndLumbra) {
  const int p = prec();
  using namespace rezur_fixture;
  part source;
  source.precision = p;
  source.model.push_back(part_header());
  entity text;
  text.type = 85;
  sub_record params;
  params.type = 480;
  // A size unit that single precision holds exactly, so the sizes are exact in both.
  add_word(params, 2 << 5);  // font 2, left, base line, proportional
  add_word(params, 320);     // height, in units of 1/128
  add_word(params, 0);
  add_real(params, 0.0, p);  // angle
  add_word(params, 0);       // slant
  add_word(params, 256);     // pitch
  add_real(params, 1.0 / 128, p);
  text.subs = {params, reals_sub(2464, {2.0}, p), reals_sub(1056, {10, 50, 0}, p), text_sub("AB\rCD", p)};
  source.model.push_back(text);
  ASSERT_EQ(write_part_folder(dir.file("source"), build_pd(source)), 0);

  ASSERT_EQ(through_fennick(dir, dir.file("source"), dir.file("first.gco"), false), "");
  std::vector<std::string> args = {dir.file("first.gco"), folder(), "confirm", "1"};
  if (p == 1) args.push_back("single");
  const lumbra_fixture::lumbra_run r = run_lumbra(dir, args);
  ASSERT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(testsupport::read_lines(dir.file("qv_confirm1")), std::vector<std::string>{"0"}) << r.log;
  EXPECT_TRUE(has(r.log, "REZUR file successfully created")) << r.log;
  ASSERT_EQ(through_fennick(dir, folder(), dir.file("back.gco"), true), "");

  gco_block first_block, back_block;
  const gco::dimension2* first = note_of(dir.file("first.gco"), &first_block);
  const gco::dimension2* back = note_of(dir.file("back.gco"), &back_block);
  ASSERT_TRUE(first && back);
  const gco::Gco_char_block2& a = *first->text[0];
  const gco::Gco_char_block2& b = *back->text[0];
  const double tol = p == 2 ? 1e-9 : 1e-5;
  // What fennick read first, by the file's numbers.
  ASSERT_EQ(a.nstxt, 2);
  EXPECT_EQ(a.nlines, 2);
  EXPECT_NEAR(a.origin[1], 45.0, tol);
  EXPECT_NEAR(a.stxt[0]->params.width * a.stxt[0]->params.inter_char_spacing, 2.0, tol);
  // And the round trip keeps it.
  EXPECT_EQ(b.nlines, a.nlines);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.origin[k], a.origin[k], tol) << k;
  EXPECT_EQ(b.params.justification, a.params.justification);
  EXPECT_EQ(b.params.vjustification, a.params.vjustification);
  EXPECT_EQ(b.params.proportional, a.params.proportional);
  EXPECT_NEAR(b.params.base_angle, a.params.base_angle, tol);
  ASSERT_EQ(b.nstxt, a.nstxt);
  const double ys[2] = {50.0, 45.0};
  const std::vector<int> codes[2] = {{'A', 'B'}, {'C', 'D'}};
  for (int k = 0; k < a.nstxt; ++k) {
    SCOPED_TRACE(k);
    const gco::stxt& x = *a.stxt[k];
    const gco::stxt& y = *b.stxt[k];
    EXPECT_EQ(x.nline, k + 1);
    EXPECT_NEAR(x.origin.x, 10.0, tol);
    EXPECT_NEAR(x.origin.y, ys[k], tol);
    ASSERT_TRUE(x.string && y.string);
    EXPECT_EQ(std::vector<int>(x.string->gco_chars, x.string->gco_chars + x.string->nchars), codes[k]);
    EXPECT_EQ(std::vector<int>(y.string->gco_chars, y.string->gco_chars + y.string->nchars), codes[k]);
    EXPECT_EQ(y.nline, x.nline);
    EXPECT_EQ(y.origin_in_use, x.origin_in_use);
    EXPECT_NEAR(y.origin.x, x.origin.x, tol);
    EXPECT_NEAR(y.origin.y, x.origin.y, tol);
    EXPECT_NEAR(x.params.height, 2.5, tol);
    EXPECT_NEAR(y.params.height, x.params.height, tol);
    EXPECT_NEAR(y.params.width, x.params.width, tol);
    EXPECT_NEAR(y.params.inter_char_spacing, x.params.inter_char_spacing, tol);
    EXPECT_NEAR(y.params.line_spacing, x.params.line_spacing, tol);
    EXPECT_NEAR(y.params.slant, x.params.slant, tol);
    EXPECT_EQ(x.params.font_id, 2);
    EXPECT_EQ(y.params.font_id, x.params.font_id);
  }
  free_gco_block(&first_block);
  free_gco_block(&back_block);
}

}  // namespace
