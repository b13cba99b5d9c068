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
#include "gco/attributes.h"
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
#include "testsupport/rezur/every_kind_part.h"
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

// The dimension2 records of a GCO file fennick made (read into b), in slot order.
std::vector<const gco::dimension2*> dimensions_of(const std::string& gco, gco_block* b) {
  std::vector<const gco::dimension2*> out;
  if (read_gco_file(gco.c_str(), b) < 1) return out;
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    if (s.header && s.record && s.header->type == GCO_DIMENSION2)
      out.push_back(static_cast<const gco::dimension2*>(s.record));
  }
  return out;
}

// Runs the built fennick on a REZUR part (confirm 5), writing the GCO file in the text form
// when ascii is set: "" or what went wrong. The GCO file must be made, with no error line
// and confirm 0.
std::string through_fennick(const testsupport::scratch_dir& dir, const std::string& part, const std::string& gco,
                            bool ascii) {
  std::vector<std::string> args = {part, gco, "confirm", "5"};
  if (ascii) args.push_back("ascii");
  const testsupport::program_run f =
      testsupport::run_program(std::string(CAD_BIN_DIR) + "/fennick", args, testsupport::scratch_environment(dir.path));
  const std::string log = testsupport::read_file(dir.file("qvcprogress0a.log"));
  std::remove(dir.file("qvcprogress0a.log").c_str());
  const std::vector<std::string> confirm = testsupport::read_lines(dir.file("qv_confirm5"));
  std::remove(dir.file("qv_confirm5").c_str());
  if (f.exit_code != 0) return "fennick exit code " + std::to_string(f.exit_code) + "\n" + log;
  if (!has(log, "text entity miptr ") || !has(log, "VWR file successfully created")) return log;
  if (has(log, "Error")) return log;
  if (confirm != std::vector<std::string>{"0"}) return "fennick confirm\n" + log;
  return "";
}

// Text parameters of a REZUR text (480): font, left and base-line justified, proportional;
// the counts in units of `unit` (written only when it is not 0.001).
rezur_fixture::sub_record text_params(int font, int height, double angle, int slant, int width, double unit, int p) {
  using namespace rezur_fixture;
  sub_record s;
  s.type = 480;
  add_word(s, font << 5);
  add_word(s, height);
  add_word(s, 0);
  add_real(s, angle, p);
  add_word(s, slant);
  add_word(s, width);
  if (unit != 0.001) add_real(s, unit, p);
  return s;
}

// A REZUR part of texts of one, two and three lines (breaks inside a string, and lone
// carriage returns between strings at their own points), in four fonts, at several
// heights, widths, line spacings, slants and angles, and two dimensions.
rezur_fixture::part texts_part(int p) {
  using namespace rezur_fixture;
  part source;
  source.precision = p;
  source.model.push_back(part_header());
  auto text = [&](std::vector<sub_record> subs) {
    entity e;
    e.type = 85;
    e.subs = std::move(subs);
    source.model.push_back(e);
  };
  auto at = [p](double x, double y) { return reals_sub(1056, {x, y, 0}, p); };
  // A size unit that single precision holds exactly, and sizes of 0.001 that no binary
  // fraction holds: 4.007, 2.001 (and 1.001 in the text form) come back a little below
  // their count of units.
  text({text_params(1, 4007, 0.0, 1763, 2001, 0.001, p), reals_sub(2464, {1.5}, p), at(10, 50), text_sub("HELLO", p)});
  text({text_params(2, 320, 0.0, 0, 256, 1.0 / 128, p), reals_sub(2464, {2.0}, p), at(10, 80), text_sub("AB\rCD", p)});
  text({text_params(6, 2000, 0.0, 0, 3333, 0.001, p), reals_sub(2464, {2.0}, p), at(0, 0), text_sub("L1", p),
        text_sub("\r", p), at(0, -4), text_sub("L2", p), text_sub("\r", p), at(0, -8), text_sub("L3", p)});
  text({text_params(15, 1800, 0.5, 500, 1001, 0.001, p), reals_sub(2464, {1.25}, p), at(-20, 5),
        text_sub("X\rYY\rZZZ", p)});
  // Two linear dimensions of drawing 1 (centred texts) whose texts differ in height, width
  // factor, line spacing and slant, in the drawing realm with its two views; the drawing
  // has the part's unit.
  source.drawing = {drawing_index_entity(2, "DRW1", {{3, "DRW1 FRONT"}, {5, "DRW1 SIDE"}}, p),
                    drawing_entity(1, 0.1, {0, 0, 420, 297}, 4, {0, 3, 0, 5, 0}, p), every_view(p, 7, 0, true),
                    drawing_masks_entity(edge_mask_words(0x0003, 0x8001), edge_mask_words(0x00F0, 0x8000)),
                    every_view(p, 8, 0, false)};
  for (const std::vector<double>& reals : {std::vector<double>{4.0, 1.0, 0.0, 3.5, 1.0, 3.5, 1.5, 0.0},
                                           std::vector<double>{2.0, 3.0, 0.0, 2.5, 0.8, 2.5, 2.0, 0.2}}) {
    entity dim;
    dim.type = 33;
    dim.detail_word = 1;
    dim.subs = every_dimension_subs(p);
    dim.subs[2] = every_dimension_text_sub(reals, p);
    source.drawing.push_back(dim);
  }
  return source;
}

// fennick reads the texts part, lumbra writes it back, fennick reads that part: in both
// GCO forms and both precisions the same texts and dimension texts come back, each with
// its lines and sub-texts, characters, origins and fonts, and its height, width and pitch
// within half of the record's size unit, its slant within half a step of the slant code.
TEST_P(LumbraRoundTrip, TextsComeBackThroughFennickAndLumbra) {
  const int p = prec();
  ASSERT_EQ(rezur_fixture::write_part_folder(dir.file("source"), rezur_fixture::build_pd(texts_part(p))), 0);
  for (const bool ascii : {false, true}) {
    SCOPED_TRACE(ascii ? "text form" : "binary form");
    const std::string first_file = dir.file(ascii ? "first_text.gco" : "first.gco");
    const std::string back_file = dir.file(ascii ? "back_text.gco" : "back.gco");
    ASSERT_EQ(through_fennick(dir, dir.file("source"), first_file, ascii), "");
    std::vector<std::string> args = {first_file, folder(), "confirm", "1", "overwrite"};
    if (p == 1) args.push_back("single");
    const lumbra_fixture::lumbra_run r = run_lumbra(dir, args);
    ASSERT_EQ(r.run.exit_code, 0);
    EXPECT_EQ(testsupport::read_lines(dir.file("qv_confirm1")), std::vector<std::string>{"0"}) << r.log;
    std::remove(dir.file("qv_confirm1").c_str());
    EXPECT_TRUE(has(r.log, "REZUR file successfully created")) << r.log;
    ASSERT_EQ(through_fennick(dir, folder(), back_file, ascii), "");

    gco_block first_block, back_block;
    const std::vector<const gco::dimension2*> first = dimensions_of(first_file, &first_block);
    const std::vector<const gco::dimension2*> back = dimensions_of(back_file, &back_block);
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(back.size(), first.size());
    const double tol = p == 2 ? 1e-9 : 2e-5;
    const double half_unit = 0.0005;  // of the 0.001 unit; 1/128 holds these sizes exactly
    // What fennick read first, by the file's numbers: the texts' widths are the width
    // words, the dimensions' the height times the width factor.
    std::vector<const gco::dimension2*> texts, dims;
    for (const gco::dimension2* d : first) (d->dim_type == 9 ? texts : dims).push_back(d);
    ASSERT_EQ(texts.size(), 4u);
    ASSERT_EQ(dims.size(), 2u);
    const double widths[4] = {2.001, 2.0, 3.333, 1.001};
    const int lines[4] = {1, 2, 3, 3};
    for (size_t n = 0; n < 4; ++n) {
      ASSERT_EQ(texts[n]->ntext, 1);
      EXPECT_EQ(texts[n]->text[0]->nlines, lines[n]) << n;
      EXPECT_NEAR(texts[n]->text[0]->stxt[0]->params.width, widths[n], 1e-6) << n;
    }
    const double dim_widths[2] = {3.5, 2.0};
    for (size_t n = 0; n < 2; ++n) {
      ASSERT_GE(dims[n]->ntext, 1);
      ASSERT_GE(dims[n]->text[0]->nstxt, 1);
      EXPECT_NEAR(dims[n]->text[0]->stxt[0]->params.width, dim_widths[n], 1e-6) << n;
    }
    // The two- and three-line texts: a sub-text per line at its own origin (one line
    // advance, spacing times height, below the one before), the block origin on the last.
    struct placed {
      size_t text;
      std::vector<std::vector<int>> codes;
      std::vector<double> ys;
      double x, origin_y;
    };
    const placed rows[] = {{1, {{'A', 'B'}, {'C', 'D'}}, {80, 75}, 10, 75},
                           {2, {{'L', '1'}, {'L', '2'}, {'L', '3'}}, {0, -4, -8}, 0, -8}};
    for (const placed& r : rows) {
      SCOPED_TRACE(r.text);
      const gco::Gco_char_block2& a = *texts[r.text]->text[0];
      ASSERT_EQ(a.nstxt, static_cast<int>(r.codes.size()));
      EXPECT_NEAR(a.origin[0], r.x, tol);
      EXPECT_NEAR(a.origin[1], r.origin_y, tol);
      for (int k = 0; k < a.nstxt; ++k) {
        const gco::stxt& u = *a.stxt[k];
        EXPECT_EQ(u.nline, k + 1);
        EXPECT_NEAR(u.origin.x, r.x, tol);
        EXPECT_NEAR(u.origin.y, r.ys[static_cast<size_t>(k)], tol);
        ASSERT_TRUE(u.string);
        EXPECT_EQ(std::vector<int>(u.string->gco_chars, u.string->gco_chars + u.string->nchars),
                  r.codes[static_cast<size_t>(k)]);
      }
    }
    for (size_t n = 0; n < first.size(); ++n) {
      SCOPED_TRACE(n);
      const gco::dimension2& x = *first[n];
      const gco::dimension2& y = *back[n];
      EXPECT_EQ(y.dim_type, x.dim_type);
      ASSERT_EQ(y.ntext, x.ntext);
      for (int t = 0; t < x.ntext; ++t) {
        SCOPED_TRACE(t);
        const gco::Gco_char_block2& a = *x.text[t];
        const gco::Gco_char_block2& b = *y.text[t];
        EXPECT_EQ(b.nlines, a.nlines);
        // A centred or right-justified text comes back left-justified, each sub-text moved
        // back to where its characters start (docs/round-trips.md): it stands where it stood.
        const char j = a.params.justification;
        const double back_by = j == 'c' ? 0.5 : j == 'r' ? 1.0 : 0.0;
        const double c = std::cos(a.params.base_angle), s = std::sin(a.params.base_angle);
        auto advance = [](const gco::stxt& u) {
          return u.string ? u.string->nchars * u.params.width * u.params.inter_char_spacing : 0.0;
        };
        EXPECT_EQ(b.params.justification, back_by == 0.0 ? j : 'l');
        if (back_by == 0.0) {
          for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.origin[k], a.origin[k], tol * 10) << k;
        } else if (a.nstxt == 1) {
          const double along = back_by * advance(*a.stxt[0]);
          EXPECT_NEAR(b.origin[0], a.stxt[0]->origin.x - c * along, 1e-3);
          EXPECT_NEAR(b.origin[1], a.stxt[0]->origin.y - s * along, 1e-3);
        }
        EXPECT_EQ(b.params.vjustification, a.params.vjustification);
        EXPECT_EQ(b.params.proportional, a.params.proportional);
        EXPECT_NEAR(b.params.base_angle, a.params.base_angle, tol);
        ASSERT_EQ(b.nstxt, a.nstxt);
        for (int k = 0; k < a.nstxt; ++k) {
          SCOPED_TRACE(k);
          const gco::stxt& u = *a.stxt[k];
          const gco::stxt& v = *b.stxt[k];
          ASSERT_TRUE(u.string && v.string);
          EXPECT_EQ(std::vector<int>(v.string->gco_chars, v.string->gco_chars + v.string->nchars),
                    std::vector<int>(u.string->gco_chars, u.string->gco_chars + u.string->nchars));
          EXPECT_EQ(v.nline, u.nline);
          EXPECT_EQ(v.origin_in_use, u.origin_in_use);
          // Within the advance's share of the rounding of the width.
          const double along = back_by * advance(u), slack = back_by * 0.001 * u.string->nchars;
          EXPECT_NEAR(v.origin.x, u.origin.x - c * along, tol * 10 + slack);
          EXPECT_NEAR(v.origin.y, u.origin.y - s * along, tol * 10 + slack);
          EXPECT_NEAR(v.params.height, u.params.height, half_unit + tol);
          EXPECT_NEAR(v.params.width, u.params.width, half_unit + tol);
          EXPECT_NEAR(v.params.width * v.params.inter_char_spacing, u.params.width * u.params.inter_char_spacing,
                      (half_unit + tol) * u.params.inter_char_spacing);
          EXPECT_NEAR(v.params.line_spacing, u.params.line_spacing, tol);
          EXPECT_NEAR(std::tan(v.params.slant), std::tan(u.params.slant), 0.00005 + tol);
          EXPECT_EQ(v.params.font_id, u.params.font_id);
        }
      }
    }
    free_gco_block(&first_block);
    free_gco_block(&back_block);
  }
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

// The attributes of a slot as text, one line each (code, name, kind, values); a point's
// COLOUR is left out (docs/round-trips.md: it comes back only as the entity colour that
// ecol reads).
std::string attributes_of(const gco_slot& s) {
  std::string out;
  if (!s.attrs) return out;
  for (int k = 0; k < s.attrs->count; ++k) {
    const attribute& a = s.attrs->items[k];
    if (s.header && s.header->type == GCO_POINT && std::string(a.name) == "COLOUR") continue;
    out += std::to_string(a.code) + " " + a.name + " " + a.kind;
    for (int v = 0; v < a.count && a.values; ++v) {
      const attribute_value& x = a.values[v];
      switch (a.kind) {
        case 'c': out += " " + std::to_string(x.c); break;
        case 's': out += " " + std::to_string(x.s); break;
        case 'i': out += " " + std::to_string(x.i); break;
        case 'f': out += " " + std::to_string(x.f); break;
        case 'd': out += " " + std::to_string(x.d); break;
        case 't': out += std::string(" ") + (x.t ? x.t : ""); break;
        default: break;
      }
    }
    out += "\n";
  }
  return out;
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

    // Every entity of the first file keeps its attributes (by type, in order); the part's
    // design entity takes the new part's name and time.
    for (const auto& kv : counts_of(a)) {
      if (kv.first == GCO_DESIGN || kv.first == GCO_RSURFACE) continue;
      const std::vector<int> ia = ids_of(a, kv.first), ib = ids_of(b, kv.first);
      if (ia.size() != ib.size()) continue;  // the counts are checked above
      for (size_t n = 0; n < ia.size(); ++n)
        EXPECT_EQ(attributes_of(b.slots[ib[n]]), attributes_of(a.slots[ia[n]])) << kv.first << " " << n;
    }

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
