// End to end: GCO files made by the GCO writer go through the built lumbra, and the REZUR
// reader reads the parts back; what comes back is compared under the writer's table of
// kinds (what each written kind reads back as, and its known differences). The part keeps
// the GCO file's units whatever the units keyword says. A REZUR note also goes the other
// way round, through the built fennick, lumbra and fennick again, and so do the sample
// parts, each run clean.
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
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "support/layout_check.h"
#include "support/lumbra_fixture.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/param_names.h"
#include "support/occt_brep.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_conversions.h"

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
// entity must be read and the GCO file made, with no error line and confirm 0.
std::string through_fennick(const testsupport::scratch_dir& dir, const std::string& part, const std::string& gco) {
  const testsupport::program_run f = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/fennick", {part, gco, "confirm", "5"}, testsupport::scratch_environment(dir.path));
  const std::string log = testsupport::read_file(dir.file("qvcprogress0a.log"));
  std::remove(dir.file("qvcprogress0a.log").c_str());
  const std::vector<std::string> confirm = testsupport::read_lines(dir.file("qv_confirm5"));
  std::remove(dir.file("qv_confirm5").c_str());
  if (f.exit_code != 0) return "fennick exit code " + std::to_string(f.exit_code) + "\n" + log;
  if (!has(log, "text entity miptr 2  gco id ") || !has(log, "VWR file successfully created")) return log;
  if (has(log, "Error")) return log;
  if (confirm != std::vector<std::string>{"0"}) return "fennick confirm\n" + log;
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

  ASSERT_EQ(through_fennick(dir, dir.file("source"), dir.file("first.gco")), "");
  std::vector<std::string> args = {dir.file("first.gco"), folder(), "confirm", "1"};
  if (p == 1) args.push_back("single");
  const lumbra_fixture::lumbra_run r = run_lumbra(dir, args);
  ASSERT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(testsupport::read_lines(dir.file("qv_confirm1")), std::vector<std::string>{"0"}) << r.log;
  EXPECT_TRUE(has(r.log, "REZUR file successfully created")) << r.log;
  ASSERT_EQ(through_fennick(dir, folder(), dir.file("back.gco")), "");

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

// Entities of a block by type, and the gco ids of one type.
std::map<int, int> counts_of(const gco_block& b) {
  std::map<int, int> m;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].id >= 0 && b.slots[i].header) ++m[b.slots[i].header->type];
  return m;
}
std::vector<int> ids_of(const gco_block& b, int type) {
  std::vector<int> ids;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].id >= 0 && b.slots[i].header && b.slots[i].header->type == type) ids.push_back(i);
  return ids;
}

// The sample parts through fennick, lumbra and fennick: every run ends with confirm code 0
// and no error, and the second GCO file holds the first one's entities but for the
// writer's known differences: a ruled surface comes back as the psurface that the
// preparation makes of its rails (Open CASCADE measures the samples' distance; its inner
// rulings join the rails at their NURBS parameters, not at the ruled surface's own), and
// the part gains the default drawing and its view. Points come back where they were, and a solid
// keeps its volume.
TEST(LumbraSampleRoundTrip, FennickLumbraFennickRunsClean) {
  for (const char* sample : {"box", "bracket"}) {
    SCOPED_TRACE(sample);
    testsupport::scratch_dir tmp;
    const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
    const std::string fennick = std::string(CAD_BIN_DIR) + "/fennick";
    const std::string first = tmp.file("first.gco"), second = tmp.file("second.gco"), part = tmp.file("part");
    const std::string fennick_log = tmp.file("qvcprogress0a.log");

    testsupport::program_run f1 =
        testsupport::run_program(fennick, {std::string(CAD_TESTDATA_DIR) + "/sample/" + sample, first, "confirm", "1"}, env);
    ASSERT_EQ(f1.exit_code, 0);
    ASSERT_EQ(testsupport::read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"});

    lumbra_fixture::lumbra_run l = run_lumbra(tmp, {first, part, "confirm", "2"});
    ASSERT_EQ(l.run.exit_code, 0);
    EXPECT_EQ(testsupport::read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0"}) << l.log;
    EXPECT_TRUE(has(l.log, "REZUR file successfully created")) << l.log;
    EXPECT_FALSE(has(l.log, "Error")) << l.log;

    testsupport::program_run f2 = testsupport::run_program(fennick, {part, second, "confirm", "3"}, env);
    ASSERT_EQ(f2.exit_code, 0);
    const std::string log = testsupport::read_file(fennick_log);
    EXPECT_EQ(testsupport::read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"0"}) << log;
    EXPECT_FALSE(has(log, "Error")) << log;
    EXPECT_TRUE(has(log, "drawing entity miptr ")) << log;

    gco_block a, b;
    ASSERT_GT(read_gco_file(first.c_str(), &a), 0);
    ASSERT_GT(read_gco_file(second.c_str(), &b), 0);
    std::map<int, int> want = counts_of(a);
    want[GCO_PSURFACE] += want[GCO_RSURFACE];
    want.erase(GCO_RSURFACE);
    EXPECT_EQ(want[GCO_DRAWING], 0);
    want[GCO_DRAWING] = want[GCO_VIEW] = 1;
    std::erase_if(want, [](const auto& kv) { return kv.second == 0; });
    EXPECT_EQ(counts_of(b), want);

    const std::vector<int> pa = ids_of(a, GCO_POINT), pb = ids_of(b, GCO_POINT);
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t n = 0; n < pa.size(); ++n) {
      const auto* p = static_cast<const gco::point*>(a.slots[pa[n]].record);
      const auto* q = static_cast<const gco::point*>(b.slots[pb[n]].record);
      EXPECT_NEAR(q->x, p->x, 1e-12 * std::max(1.0, std::fabs(p->x)));
      EXPECT_NEAR(q->y, p->y, 1e-12 * std::max(1.0, std::fabs(p->y)));
      EXPECT_NEAR(q->z, p->z, 1e-12 * std::max(1.0, std::fabs(p->z)));
    }

    // Each ruled surface comes back as the psurface the writer's preparation makes of it
    // (rsurface_to_psurface): its 7 x 7 samples lie on one psurface read back, and so do
    // the ruled surface's own rails.
    for (int r : ids_of(a, GCO_RSURFACE)) {
      gco::psurface* converted = nullptr;
      ASSERT_EQ(rsurface_to_psurface(static_cast<const gco::rsurface*>(a.slots[r].record), &converted), 0);
      gco_block one;
      ASSERT_EQ(grow_gco_block(&one, 1), 0);
      one.count = 1;
      one.slots[0].id = 1;
      one.slots[0].header = create_entity_header(600, GCO_PSURFACE, 1, 'm', 'y', 'y', 'n');
      one.slots[0].record = converted;
      std::vector<double> xyz;
      auto sample = [&](gco_block* blk, int id, const std::vector<double>& vs) {
        int uc = 0, vc = 0;
        double box[4] = {0, 0, 1, 1};
        get_surface_range(blk, id, &uc, &vc, box);
        for (int i = 0; i <= 6; ++i)
          for (double v : vs) {
            const double uv[2] = {box[0] + (box[2] - box[0]) * i / 6.0, box[1] + (box[3] - box[1]) * v};
            double p[3];
            ASSERT_EQ(eval_surface_points(blk, id, 1, uv, p), 0);
            xyz.insert(xyz.end(), p, p + 3);
          }
      };
      sample(&one, 0, {0, 1 / 6.0, 2 / 6.0, 0.5, 4 / 6.0, 5 / 6.0, 1});
      sample(&a, r, {0, 1});
      free_gco_block(&one);
      double size = 0, best = 1e30;
      for (double c : xyz) size = std::max(size, std::fabs(c));
      for (int s : ids_of(b, GCO_PSURFACE)) {
        const auto* ps = static_cast<const gco::psurface*>(b.slots[s].record);
        const Handle(Geom_BSplineSurface) occ = oracle::to_occt_surface(*ps);
        double worst = 0;
        for (size_t k = 0; k < xyz.size(); k += 3) worst = std::max(worst, oracle::distance_to_surface(occ, &xyz[k]));
        best = std::min(best, worst);
      }
      EXPECT_LT(best, 1e-9 * std::max(1.0, size)) << r;
    }

    const std::vector<int> sa = ids_of(a, GCO_BSOLID), sb = ids_of(b, GCO_BSOLID);
    ASSERT_EQ(sa.size(), sb.size());
    for (size_t n = 0; n < sa.size(); ++n) {
      TopoDS_Shape before, after;
      std::string why;
      ASSERT_EQ(occtbrep::to_occt_shape(&a, sa[n], 1e-7, &before, &why), 0) << why;
      ASSERT_EQ(occtbrep::to_occt_shape(&b, sb[n], 1e-7, &after, &why), 0) << why;
      const double v = occtbrep::occt_volume(before);
      EXPECT_GT(v, 0);
      EXPECT_NEAR(occtbrep::occt_volume(after), v, 1e-9 * v);
    }
    free_gco_block(&a);
    free_gco_block(&b);
  }
}

}  // namespace
