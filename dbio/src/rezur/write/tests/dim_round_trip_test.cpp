// Dimensions and hatches through the writer main and back through the part reader: kind,
// sub-type, value, texts, datum entities, hatch lines and spacing come back.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/font_map_4x.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "dbio/src/rezur/write/drafting/datum_targets_4x.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/file_writer.h"
#include "gco/records/dimension2.h"
#include "gco/records/point.h"
#include "gco/records/xhatch.h"
#include "support/entity_block.h"
#include "support/layout_check.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_write;
using write_fixture::entity_block;

constexpr double kPi = 3.14159265358979323846;
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The caller takes over the returned object; dimension() stores the pointer in its graphics array
// without copying it.
gco::graphics* line_graphic(int type, double sx, double sy, double ex, double ey) {
  auto* g = new gco::graphics();
  g->type = type;
  g->dim_graphics.dim_line = {{sx, sy}, {ex, ey}};
  return g;
}

// Builds a text block holding exactly one sub-text, so the codes passed in are the whole text that
// chars_of() should find again after reading. The position is the block's origin; height, width
// and spacings are the same for each text built here.
gco::Gco_char_block2* text_of(int type, const std::vector<int>& codes, double x, double y) {
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->text_type = type;
  t->origin[0] = x;
  t->origin[1] = y;
  t->params.justification = 'l';
  t->params.vjustification = 'b';
  t->params.horiz_just = 'l';
  // Only the diagonal is set, which gives the text an unrotated orientation.
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1;
  gco::stxt* s = create_dim2_text(0);
  // The characters go in as int32_t codes, so the int vector is converted first and its size gives
  // the count.
  std::vector<int32_t> c(codes.begin(), codes.end());
  set_stxt_codes(s, static_cast<int>(c.size()), c.data());
  s->nline = 1;
  s->params.height = 3;
  s->params.width = 2;
  s->params.inter_char_spacing = 1;
  s->params.line_spacing = 1.5;
  s->params.font_id = 1;
  append_dim2_stxt(t, s);
  return t;
}

// Builds a dimension with one value and zero tolerances. Datums are copied to new heap objects,
// while the graphics pointers are taken over as they are, so a graphic must not be passed to two
// dimensions.
gco::dimension2* dimension(int dim_type, int sub_type, std::vector<gco::dim_datum> datums,
                           std::vector<gco::graphics*> gs, double value) {
  gco::dimension2* d = create_dimension2(-2);
  d->dim_type = dim_type;
  d->sub_type = sub_type;
  // Associativity follows the datums: the linear and radius dimensions get 'y', the label, GD&T
  // note and pattern 'n'.
  d->associative = datums.empty() ? 'n' : 'y';
  d->nvals = 1;
  d->value = new double[1]{value};
  // The empty parentheses zero the element; without them the tolerance would be an indeterminate
  // value.
  d->lower_tol_value = new double[1]();
  d->upper_tol_value = new double[1]();
  d->ndatum = static_cast<int>(datums.size());
  // An empty list leaves a null array beside a count of 0, and the same holds for the graphics
  // below.
  d->datum = datums.empty() ? nullptr : new gco::dim_datum*[datums.size()];
  for (size_t k = 0; k < datums.size(); ++k) d->datum[k] = new gco::dim_datum(datums[k]);
  d->ngraphics = static_cast<int>(gs.size());
  d->graphics = gs.empty() ? nullptr : new gco::graphics*[gs.size()];
  for (size_t k = 0; k < gs.size(); ++k) d->graphics[k] = gs[k];
  return d;
}

// Puts the writer's global state into a known condition before each test and resets the clock and
// options afterwards, so that one precision's run does not leak these settings into the next. The
// test parameter is the part precision: 1 for single, 2 for double.
class DimRoundTrip : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_rezur5 = 0;
    c4x_write_options = c4x_write_options_rec();
    // The precision is held both in its own global and in the options record, so it is set again
    // after the record has been reset to defaults.
    c4x_write_options.c4x_precision = prec();
    clock_.tm_year = 126;
    // The writer is handed the address of a fixture member, so TearDown must clear it before the
    // fixture is destroyed.
    c4x_set_clock(&clock_);
    set_rezur_font_map_4x(nullptr);
    entity_mask[MASK_DRAW] = 1;  // the reader reads drawing entities only when asked
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    c4x_write_options = c4x_write_options_rec();
    rezur_read_test::TearDown();
  }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, DimRoundTrip, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Joins the character codes of all texts and sub-texts in stored order. Boundaries between them
// are lost, and a sub-text with a null string adds nothing.
std::vector<int> chars_of(const gco::dimension2* d) {
  std::vector<int> got;
  for (int t = 0; t < d->ntext; ++t)
    for (int s = 0; s < d->text[t]->nstxt; ++s)
      for (int c = 0; d->text[t]->stxt[s]->string && c < d->text[t]->stxt[s]->string->nchars; ++c)
        got.push_back(d->text[t]->stxt[s]->string->gco_chars[c]);
  return got;
}

// Each member is the slot index returned when the entity was added, not its entity id; the id has
// to be looked up in the slot's header.
struct dims_block {
  int p1, p2, circle, lin, rad, label, gdt, hatch, pattern;
};

// Two points and a circle, a linear dimension between the points, a radius on the circle, a
// label, a GD&T note, a cross hatch bounded by the circle and a hatch pattern.
dims_block dimension_block(entity_block* b) {
  dims_block d{};
  d.p1 = b->add(GCO_POINT, create_point(100, 0, 0, 0), 'd');
  d.p2 = b->add(GCO_POINT, create_point(100, 10, 0, 0), 'd');
  const double centre[3] = {30, 0, 0};
  d.circle = b->arc(centre, 5, 0, 2 * kPi, kIdentity);
  b->block.slots[d.circle].header->realm = 'd';
  // Datums and the hatch's entity list refer to entities by id, so the points and circle must be
  // added before anything that refers to them.
  const int id1 = b->block.slots[d.p1].id, id2 = b->block.slots[d.p2].id, idc = b->block.slots[d.circle].id;
  // The points lie at x 0 and x 10, which agrees with the value 10 and the text "10"; the
  // dimension line runs above them at y 8.
  gco::dimension2* lin = dimension(0, 0, {{id1, 0, 2, 0}, {id2, 0, 2, 0}}, {line_graphic(0, 0, 8, 10, 8)}, 10);
  append_dim2_text(lin, text_of(1, {'1', '0'}, 4, 9));
  d.lin = b->add(GCO_DIMENSION2, lin, 'd');
  gco::dimension2* rad = dimension(1, 0, {{idc, 0, 5, 0}}, {line_graphic(0, 30, 0, 35, 0)}, 5);
  append_dim2_text(rad, text_of(1, {'R', '5'}, 36, 1));
  d.rad = b->add(GCO_DIMENSION2, rad, 'd');
  gco::dimension2* label = dimension(9, 0, {}, {line_graphic(2, 50, 0, 55, 5)}, 0);
  append_dim2_text(label, text_of(0, {'N', 'O'}, 56, 5));
  d.label = b->add(GCO_DIMENSION2, label, 'd');
  gco::dimension2* gdt = dimension(10, 0, {}, {}, 0);
  append_dim2_text(gdt, text_of(0, {'A', 'B'}, 60, 20));
  d.gdt = b->add(GCO_DIMENSION2, gdt, 'd');
  gco::xhatch* h = create_xhatch(0);
  h->nlines = 2;
  h->lines = new gco::xhatch_line*[2]{new gco::xhatch_line{{0, 20}, {10, 20}}, new gco::xhatch_line{{0, 22}, {10, 22}}};
  // One boundary made of one entity, the circle: the per-boundary count and the entity list
  // therefore each have a single element.
  h->nbnds = 1;
  h->nbnd_graphics = new int32_t[1]{1};
  h->nents = 1;
  h->ent_list = new int32_t[1]{idc};
  d.hatch = b->add(GCO_XHATCH, h, 'd');
  // Two lines at y 30 and y 33, so the spacing expected on reading is 3, distinct from the cross
  // hatch's 2.
  d.pattern =
      b->add(GCO_DIMENSION2, dimension(17, 0, {}, {line_graphic(10, 0, 30, 10, 30), line_graphic(10, 0, 33, 10, 33)}, 0), 'd');
  return d;
}

const std::string kSeed = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur/writer_dimensions.gco";

// Ties dimension_block() to the committed seed byte for byte: any change to the entities, their
// order or their values makes this fail until the seed is regenerated.
TEST(DimensionSeeds, FixtureIsAFuzzSeed) {
  entity_block b;
  dimension_block(&b);
  testsupport::scratch_dir tmp;
  const std::string path = tmp.file("writer_dimensions.gco");
  ASSERT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, b.block.slots, b.block.count), 0);
  const std::string text = testsupport::read_file(path);
  const std::vector<unsigned char> built(text.begin(), text.end());
  std::vector<unsigned char> committed;
  ASSERT_EQ(rezur_fixture::read_committed_bytes(kSeed, built, &committed), 0);
  EXPECT_EQ(committed, built) << "regenerate with REZUR_WRITE_SAMPLE=1";
}

// Follows each entity in two steps: the run log maps its original slot to the id it got in the
// part, and read_slot_of() maps that id to a slot in the block read back.
TEST_P(DimRoundTrip, DimensionsAndHatchesReadBack) {
  entity_block b;
  const dims_block d = dimension_block(&b);
  // Copied to plain names because the loop below declares its own d for the dimension read back.
  const int p1 = d.p1, p2 = d.p2, circle = d.circle, g_lin = d.lin, g_rad = d.rad, g_label = d.label,
            g_gdt = d.gdt, g_hatch = d.hatch, g_pattern = d.pattern;
  const std::string folder = dir.file("dims");
  gco_block out;
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(folder, &b.block, &out, &why), 0) << why << run_log();
  const std::string log = run_log();
  const auto ids = write_fixture::logged_c4x_ids(log);
  // Each entity must appear in the log before the ids.at() lookups below rely on it.
  for (int g : {p1, p2, circle, g_lin, g_rad, g_label, g_gdt, g_hatch, g_pattern}) ASSERT_EQ(ids.count(g), 1u) << g << log;
  write_fixture::layout_expect expect;
  expect.precision = prec();
  EXPECT_EQ(write_fixture::check_part_layout(folder, expect), "");
  struct row {
    int gco_id, dim_type, sub_type;
    double value;
    std::vector<int> codes;
  };
  // A sub_type of -1 and a value of 0 mean "not compared", so for the label and the GD&T note only
  // the kind and the characters are checked.
  const row rows[] = {{g_lin, 0, 0, 10, {'1', '0'}}, {g_rad, 1, 0, 5, {'R', '5'}}, {g_label, 9, -1, 0, {'N', 'O'}},
                      {g_gdt, 10, -1, 0, {'A', 'B'}}};
  for (const row& r : rows) {
    const int slot = write_fixture::read_slot_of(out, ids.at(r.gco_id));
    ASSERT_GE(slot, 0) << r.gco_id << log;
    // The record is cast according to the header's type, so the type has to be confirmed first.
    ASSERT_EQ(out.slots[slot].header->type, GCO_DIMENSION2) << r.gco_id;
    const auto* d = static_cast<const gco::dimension2*>(out.slots[slot].record);
    EXPECT_EQ(d->dim_type, r.dim_type) << r.gco_id;
    if (r.sub_type >= 0) {
      EXPECT_EQ(d->sub_type, r.sub_type) << r.gco_id;
    }
    if (r.value != 0) {
      ASSERT_GE(d->nvals, 1) << r.gco_id;
      EXPECT_NEAR(d->value[0], r.value, 1e-5) << r.gco_id;
    }
    EXPECT_EQ(chars_of(d), r.codes) << r.gco_id;
  }
  // Datum entities: the read slots of the points and the circle.
  const auto* dl = static_cast<const gco::dimension2*>(out.slots[write_fixture::read_slot_of(out, ids.at(g_lin))].record);
  ASSERT_EQ(dl->ndatum, 2);
  // The expected id comes from the point as read back, not from the id it had in the block that
  // was written.
  EXPECT_EQ(dl->datum[0]->he_id, out.slots[write_fixture::read_slot_of(out, ids.at(p1))].id);
  EXPECT_EQ(dl->datum[1]->he_id, out.slots[write_fixture::read_slot_of(out, ids.at(p2))].id);
  const auto* dr = static_cast<const gco::dimension2*>(out.slots[write_fixture::read_slot_of(out, ids.at(g_rad))].record);
  ASSERT_GE(dr->ndatum, 1);
  EXPECT_EQ(dr->datum[0]->he_id, out.slots[write_fixture::read_slot_of(out, ids.at(circle))].id);
  // Hatches: lines and spacing; the pattern returns as a cross hatch.
  struct hatch_row {
    int gco_id;
    double y0, spacing;
  };
  // Both rows expect a cross hatch, although the second was written as a dimension of type 17. The
  // y0 values 20 and 30 are those of each one's first line, so line order matters too.
  for (const hatch_row& r : {hatch_row{g_hatch, 20, 2}, hatch_row{g_pattern, 30, 3}}) {
    const int slot = write_fixture::read_slot_of(out, ids.at(r.gco_id));
    ASSERT_GE(slot, 0);
    ASSERT_EQ(out.slots[slot].header->type, GCO_XHATCH) << r.gco_id;
    const auto* x = static_cast<const gco::xhatch*>(out.slots[slot].record);
    ASSERT_EQ(x->nlines, 2) << r.gco_id;
    EXPECT_NEAR(x->lines[0]->start.y, r.y0, 1e-5);
    EXPECT_NEAR(x->lines[1]->end.x, 10, 1e-5);
    // The reader takes the spacing from a sub-record of nine words or more: a single
    // precision part's has five, so it reads its defaults there.
    if (prec() == 2) {
      EXPECT_NEAR(x->offset, r.spacing, 1e-5) << r.gco_id;
      EXPECT_NEAR(x->angle, 0, 1e-6) << r.gco_id;
    }
  }
  free_gco_block(&out);
}

}  // namespace
