// Surface-finish symbols, the places of their texts, and the tolerance texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/records/dimension2.h"
#include "pmi/stroke/sfinish.h"
#include "support/dim2_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

using dim2fx::code_stxt;
using dim2fx::codes_text;
using dim2fx::fixture_block;
using dim2fx::text_of;

constexpr int kSlot = 1;  // id 1007

// A roughness symbol at (10, 20) with the sub-texts (sub-text 0 of width and height 1).
gco::dimension2* roughness(int sub_type, const std::vector<std::string>& texts) {
  std::vector<gco::stxt*> subs;
  for (const std::string& t : texts) {
    gco::stxt* s = code_stxt(t);
    s->params.width = s->params.height = 1.0;
    subs.push_back(s);
  }
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 14;
  d->sub_type = sub_type;
  append_dim2_text(d, text_of(1, subs, 10.0, 20.0));
  return d;
}

std::vector<const gco::graphics*> symbol_lines(const gco::dimension2* d) {
  std::vector<const gco::graphics*> v;
  for (int i = 0; i < d->ngraphics; ++i)
    if (d->graphics[i]->type == 3) v.push_back(d->graphics[i]);
  return v;
}

// Every end of lines first..first+n-1 lies at distance r from (cx, cy).
void expect_on_circle(const std::vector<const gco::graphics*>& g, size_t first, size_t n, double cx, double cy,
                      double r) {
  ASSERT_GE(g.size(), first + n);
  for (size_t i = first; i < first + n; ++i)
    for (const gco::drafting_xy& p : {g[i]->dim_graphics.dim_line.start, g[i]->dim_graphics.dim_line.end})
      EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 1e-6);
}

// The parts the code asks for: 12 a V with its bar and the top bar; 33 a plain V and the
// lower circle; 2 the V with bar and the upper circle; 40 is no symbol and stays as read.
TEST(SurfaceFinish, SymbolPartsByCode) {
  testsupport::run_log_capture log;
  {
    fixture_block f(3);
    f.put(kSlot, roughness(12, {"", "A"}));
    ASSERT_EQ(stroke_dim2_sfinish(&f.b, kSlot), 0);
    const auto g = symbol_lines(f.dim(kSlot));
    ASSERT_EQ(g.size(), 4u);
    EXPECT_NEAR(g[0]->dim_graphics.dim_line.start.x, 10.7, 1e-6);
    EXPECT_NEAR(g[0]->dim_graphics.dim_line.end.x, 9.3, 1e-6);
    EXPECT_NEAR(g[2]->dim_graphics.dim_line.end.x, 11.4, 1e-6);
    EXPECT_NEAR(g[2]->dim_graphics.dim_line.end.y, 22.8, 1e-6);
    // Without extents the box is 6 widths wide: the top bar ends 6 / 2.828 widths right.
    EXPECT_NEAR(g[3]->dim_graphics.dim_line.start.x, 11.4, 1e-6);
    EXPECT_NEAR(g[3]->dim_graphics.dim_line.end.x, 10.0 + 6.0 / (2 * 1.414), 1e-5);
    EXPECT_NEAR(g[3]->dim_graphics.dim_line.end.y, 22.8, 1e-6);
    EXPECT_EQ(f.dim(kSlot)->sub_type, 99);
    EXPECT_EQ(f.dim(kSlot)->dim_type, 14);
  }
  {
    fixture_block f(3);
    f.put(kSlot, roughness(33, {"A"}));
    ASSERT_EQ(stroke_dim2_sfinish(&f.b, kSlot), 0);
    const auto g = symbol_lines(f.dim(kSlot));
    ASSERT_EQ(g.size(), 14u);
    expect_on_circle(g, 2, 12, 10.0, 20.965, 0.44);
  }
  {
    fixture_block f(3);
    f.put(kSlot, roughness(2, {"A"}));
    ASSERT_EQ(stroke_dim2_sfinish(&f.b, kSlot), 0);
    const auto g = symbol_lines(f.dim(kSlot));
    ASSERT_EQ(g.size(), 15u);
    expect_on_circle(g, 3, 12, 11.4, 22.8, 0.3);
  }
  {
    fixture_block f(3);
    gco::dimension2* d = roughness(40, {"A"});
    f.put(kSlot, d);
    EXPECT_EQ(stroke_dim2_sfinish(&f.b, kSlot), -1);
    EXPECT_EQ(f.dim(kSlot), d);
    EXPECT_EQ(d->ngraphics, 0);
  }
  fixture_block f(3);
  gco::dimension2* d = roughness(12, {"A"});
  d->dim_type = 9;
  f.put(kSlot, d);
  EXPECT_EQ(stroke_dim2_sfinish(&f.b, kSlot), -1);
  EXPECT_TRUE(log.has("INFO : Gco id 1 is not a dim2 roughness symbol\n"));
}

// A one-character sub-text 1 of width w sits 0.707 w left of the text origin and 1.5 x
// 1.414 heights above it; sub-text 4 sits 1.5 x 1.414 widths right.
TEST(SurfaceFinish, TextPlaces) {
  testsupport::run_log_capture log;
  gco::dimension2* d = roughness(12, {"", "A", "", "", "B"});
  for (int s : {1, 4}) {
    d->text[0]->stxt[s]->params.width = 2.0;
    d->text[0]->stxt[s]->params.height = 3.0;
  }
  gco::dimension2* out = create_dimension2(0);
  place_roughness_texts(d, nullptr, out);
  const gco::stxt* s1 = d->text[0]->stxt[1];
  EXPECT_EQ(s1->origin_in_use, 1);
  EXPECT_NEAR(s1->origin.x, 10.0 - 0.707 * 2.0, 1e-5);
  EXPECT_NEAR(s1->origin.y, 20.0 + 1.5 * 1.414 * 3.0, 1e-5);
  EXPECT_NEAR(d->text[0]->stxt[4]->origin.x, 10.0 + 1.5 * 1.414 * 2.0, 1e-5);
  EXPECT_NEAR(d->text[0]->stxt[4]->origin.y, 20.0 + 1.5 * 1.414 * 3.0, 1e-5);
  EXPECT_EQ(d->text[0]->stxt[0]->origin_in_use, 0);  // empty: not placed
  EXPECT_GT(out->ngraphics, 0);
  free_dimension2(&out);
  free_dimension2(&d);
  // A 300-character sub-text 1 is measured whole: its right half-width minus its length.
  d = roughness(12, {"", std::string(300, 'x')});
  out = create_dimension2(0);
  place_roughness_texts(d, nullptr, out);
  EXPECT_NEAR(d->text[0]->stxt[1]->origin.x, 10.0 + 0.5 * 1.414 - 1.414 * 300 / 1.414, 1e-3);
  free_dimension2(&out);
  free_dimension2(&d);
}

// A roughness symbol that shows its tolerance: one value, seven sub-texts.
gco::dimension2* toleranced(int type, int precision, double value, double lower, double upper) {
  gco::dimension2* d = roughness(12, {"a", "b", "Ra", "c", "d", "e", "f"});
  d->appearance = new gco::dim2_appearance();
  d->appearance->first_value = new gco::dim2_value_block();
  d->appearance->first_value->tolerance_show = 'y';
  d->appearance->first_value->tolerance_type = type;
  d->appearance->first_value->toler_precision = precision;
  d->nvals = 1;
  d->value = new double[1]{value};
  d->lower_tol_value = new double[1]{lower};
  d->upper_tol_value = new double[1]{upper};
  return d;
}

TEST(SurfaceFinish, ToleranceTexts) {
  testsupport::run_log_capture log;
  struct row {
    int type, precision;
    double value, lower, upper;
    std::vector<std::string> texts;  // sub-texts 2, 7, 8
  };
  const std::string pm(1, static_cast<char>(132));
  for (const row& r : {row{5, 3, 3.2, -0.1, 0.200, {"Ra " + pm + "0.2"}}, row{1, 1, 3.2, -0.4, 0.4, {"2.8 - 3.6"}},
                       row{2, 3, 12.0, -1.0, 0.0, {"12. - 11."}}, row{3, 2, 6.3, -0.25, 0.5, {" ", "6.8", "6.05"}},
                       row{6, 2, 6.3, -0.25, 0.5, {"Ra", "+0.5", "-0.25"}},
                       row{8, 1, 1.0, -0.5, 0.5, {"Ra", "0", "-0.5"}},
                       // No decimal point: the zeros of the number stay.
                       row{1, 0, 10.0, 0.0, 10.0, {"10 - 20"}},
                       // Numbers of any length are kept whole.
                       row{2, 2, 1e22, 0.0, 0.0, {"10000000000000000000000. - 10000000000000000000000."}}}) {
    SCOPED_TRACE(r.type);
    gco::dimension2* d = toleranced(r.type, r.precision, r.value, r.lower, r.upper);
    EXPECT_EQ(prepare_roughness_tolerance_texts(d), 1);
    const gco::Gco_char_block2* t = d->text[0];
    ASSERT_EQ(t->nstxt, r.texts.size() == 1 ? 7 : 9);
    EXPECT_EQ(codes_text(d, 0, 2), r.texts[0]);
    if (r.texts.size() == 3) {
      EXPECT_EQ(codes_text(d, 0, 7), r.texts[1]);
      EXPECT_EQ(codes_text(d, 0, 8), r.texts[2]);
      EXPECT_DOUBLE_EQ(t->stxt[7]->params.height, 0.7);
      EXPECT_DOUBLE_EQ(t->stxt[8]->params.width, 0.7);
    }
    free_dimension2(&d);
  }
  gco::dimension2* bad = toleranced(9, 1, 1.0, 0.0, 0.0);
  EXPECT_EQ(prepare_roughness_tolerance_texts(bad), -1);
  EXPECT_TRUE(log.has("INFO : Invalid tolerance type (9) in surface finish MMR\n"));
  EXPECT_EQ(codes_text(bad, 0, 2), "Ra");
  bad->sub_type = 11;  // index 0: no tolerance is shown
  EXPECT_EQ(prepare_roughness_tolerance_texts(bad), 1);
  bad->dim_type = 9;
  EXPECT_EQ(prepare_roughness_tolerance_texts(bad), -1);
  free_dimension2(&bad);
}

}  // namespace
