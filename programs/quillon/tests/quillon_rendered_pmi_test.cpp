// The committed PMI fixtures read in the rendered mode (`read_pmi`), written by the built dresk
// and read so again by the built quillon, in both GCO forms: every annotation of the first read
// comes back field for field but for the conversions docs/round-trips.md lists for a rendered
// annotation (an assorted-parts object of its strokes): its kind, its graphics' roles and line
// styles, its terminator symbols stroked into lines, the text a rendered note does not write,
// and what NX's text box then gives as QV_ATTR_DIM_EXTENTS.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/records/dimension2.h"
#include "gco/records/graphics.h"
#include "support/gco_field_compare.h"
#include "support/quillon_support.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_lines;
using testsupport::scratch_dir;

using quillon_test::program_log;
using quillon_test::run_built;

std::vector<int> notes_of(const gco_block& b) {
  std::vector<int> ids;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].header && b.slots[i].record && b.slots[i].header->type == GCO_DIMENSION2) ids.push_back(i);
  return ids;
}

// The 8 values of the slot's QV_ATTR_DIM_EXTENTS; false without it.
bool extents_of(gco_block* b, int id, double e[8]) { return get_dim_extents_attr(b->slots[id].attrs, e) == 1; }

}  // namespace

TEST(QuillonRenderedPmi, ThePmiFixturesThroughNxTwiceInTheRenderedMode) {
  for (const char* form : {"binary", "ascii"}) {
    SCOPED_TRACE(form);
    scratch_dir tmp;
    const program_log q1 = run_built(tmp, "quillon",
                               {std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt", tmp.file("a.gco"), "read_pmi", form},
                               "q1.log");
    const program_log d = run_built(tmp, "dresk", {tmp.file("a.gco"), tmp.file("b.prt"), "confirm", "1"}, "dresk.log");
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0," + tmp.file("b.prt")}) << d.log;
    const program_log q2 =
        run_built(tmp, "quillon", {tmp.file("b.prt"), tmp.file("c.gco"), "read_pmi", form, "confirm", "2"}, "q2.log");
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0," + tmp.file("c.gco")}) << q2.log;
    gco_block a, c;
    ASSERT_GT(read_gco_file(tmp.file("a.gco").c_str(), &a), 0) << q1.log;
    ASSERT_GT(read_gco_file(tmp.file("c.gco").c_str(), &c), 0) << q2.log;
    const std::vector<int> first = notes_of(a), second = notes_of(c);
    ASSERT_EQ(second.size(), first.size());
    int welds = 0, stroked_symbols = 0, extents_kept = 0;
    for (size_t k = 0; k < first.size(); ++k) {
      const auto* was = static_cast<const gco::dimension2*>(a.slots[first[k]].record);
      const auto* now = static_cast<const gco::dimension2*>(c.slots[second[k]].record);
      SCOPED_TRACE("annotation " + std::to_string(a.slots[first[k]].id) + " of dim_type " + std::to_string(was->dim_type));
      welds += was->dim_type == 15;
      // An assorted-parts object of the same strokes.
      gcoread::fields want = gcoread::fields_of(GCO_DIMENSION2, was);
      const gcoread::fields got = gcoread::fields_of(GCO_DIMENSION2, now);
      gcoread::field_named(want, "dim_type").i = 16;
      gcoread::field_named(want, "sub_type").i = 99;
      // A rendered note's text is not written: its blank text comes back at NX's origin 0.
      const bool text_written = was->sub_type != 99;
      if (!text_written && was->ntext > 0) {
        gcoread::field_named(want, "text0.origin[0]").d = 0;
        gcoread::field_named(want, "text0.origin[1]").d = 0;
      }
      gcoread::take_fields(want, got, {"picture_number", "appearance", "ngraphics", "graphic", "nsymbols", "symbol"});
      gcoread::expect_same_fields(want, got, 1e-9, "annotation");
      // The picture of an assorted-parts drafting aid (no appearance) without text 1699, else 1599.
      EXPECT_EQ(now->picture_number, !text_written && !was->appearance ? 1699 : 1599);
      // An appearance of no values is not kept: NX's assorted-parts dimension has none.
      if (was->appearance) {
        ASSERT_NE(was->appearance->first_value, nullptr);
        EXPECT_EQ(was->appearance->first_value->tolerance_type, 0);
      }
      EXPECT_EQ(now->appearance, nullptr);
      // The graphics in their order, each a line or arc of the object's own line style (density
      // 1, role 0); after them the strokes of the terminator symbols, and no symbol is left.
      ASSERT_GE(now->ngraphics, was->ngraphics);
      for (int g = 0; g < was->ngraphics; ++g) {
        const gco::graphics* x = was->graphics[g];
        const gco::graphics* y = now->graphics[g];
        EXPECT_EQ(y->type, 0) << g;
        EXPECT_EQ(y->sub_type, x->sub_type) << g;
        EXPECT_EQ(y->line_density, 1) << g;
        EXPECT_EQ(y->nsymbols, 0) << g;
        EXPECT_EQ(y->colour, x->colour) << g;
        EXPECT_EQ(y->line_font, x->line_font) << g;
        EXPECT_EQ(y->line_width, x->line_width) << g;
        EXPECT_EQ(y->visible, x->visible) << g;
        if (x->sub_type == 0) {
          const gco::graphics_line& l = x->dim_graphics.dim_line;
          const gco::graphics_line& m = y->dim_graphics.dim_line;
          EXPECT_NEAR(m.start.x, l.start.x, 1e-9) << g;
          EXPECT_NEAR(m.start.y, l.start.y, 1e-9) << g;
          EXPECT_NEAR(m.end.x, l.end.x, 1e-9) << g;
          EXPECT_NEAR(m.end.y, l.end.y, 1e-9) << g;
        }
      }
      EXPECT_EQ(now->nsymbols, 0);
      if (was->nsymbols == 0) {
        EXPECT_EQ(now->ngraphics, was->ngraphics);
      } else {
        ++stroked_symbols;
        // Each stroke lies at a symbol, within the size NX draws it (its arrow size).
        ASSERT_GT(now->ngraphics, was->ngraphics);
        for (int g = was->ngraphics; g < now->ngraphics; ++g) {
          const gco::graphics* y = now->graphics[g];
          ASSERT_EQ(y->sub_type, 0) << g;
          EXPECT_EQ(y->type, 3) << g;  // a symbol's stroke
          bool near = false;
          for (int s = 0; s < was->nsymbols && !near; ++s) {
            const gco::drafting_xy& p = was->term_symbols[s]->position;
            const gco::graphics_line& l = y->dim_graphics.dim_line;
            near = std::hypot(l.start.x - p.x, l.start.y - p.y) < 10 && std::hypot(l.end.x - p.x, l.end.y - p.y) < 10;
          }
          EXPECT_TRUE(near) << g;
        }
      }
      // The text box: none without the text; the written text's own box (its origin its corner).
      double e0[8], e1[8];
      const bool had = extents_of(&a, first[k], e0), has = extents_of(&c, second[k], e1);
      if (!text_written || !had) {
        EXPECT_FALSE(has);
      } else {
        ++extents_kept;
        ASSERT_TRUE(has);
        EXPECT_NEAR(e1[0], was->text[0]->origin[0], 1e-9);
        EXPECT_NEAR(e1[1], was->text[0]->origin[1], 1e-9);
        EXPECT_NEAR(e1[5] - e1[1], was->text[0]->stxt[0]->params.height, 1e-9);
      }
    }
    // The fixtures' weld, with its symbol and its text box, is among them.
    EXPECT_EQ(welds, 1);
    EXPECT_EQ(stroked_symbols, 1);
    EXPECT_EQ(extents_kept, 1);
    free_gco_block(&a);
    free_gco_block(&c);
  }
}
