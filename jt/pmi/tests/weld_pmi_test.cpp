// Weld PMI: spot and line welds with their defaults, setters, names, properties and
// glyph; the glyph's polylines checked point by point against their closed forms.
#include "jt/pmi/weld_pmi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/generic_buffers.h"
#include "framework/generic_lists.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/pmi_kind_writers.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "dim2_builders.h"

using fixtures::add_entity;

namespace {

struct vec {
  double x, y, z;
};
vec operator+(vec a, vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec operator*(double s, vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec cross(vec a, vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(vec a) { return std::sqrt(dot(a, a)); }

// Points pass through single precision.
constexpr double kTol = 2e-5;

// The glyph as handed to setVisualPolylines.
struct glyph {
  std::vector<int> boundaries;
  std::vector<int> ranges;
  std::vector<vec> points;
  vec at(int i) const { return points[i]; }
};

class WeldPmi : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    jtk_reset();
    reset_jt_run_values();
    run_status = run_status_rec();
    part = JtkEntityFactory::createPart("p", 0);
    part->setId(31);
    jt_run.running_pmi_id = 10;
  }
  void TearDown() override {
    free_gco_block(&block);
    jtk_reset();
    reset_jt_run_values();
    reset_options();
  }
  // A weld of dim_type with symbol code `code`, point P, normal N and direction X (the
  // first three values of each array), more path values after P for a line weld.
  int weld(int dim_type, int code, vec P, vec N, vec X, std::vector<double> path = {}, double value_factor = 0) {
    gco::dimension2* d = dim2::without_texts(create_dimension2(0));
    d->dim_type = dim_type;
    d->picture_number = code;
    d->value_factor = value_factor;
    std::vector<double> values = {P.x, P.y, P.z};
    values.insert(values.end(), path.begin(), path.end());
    d->nvals = static_cast<int>(values.size());
    d->value = new double[d->nvals];
    d->lower_tol_value = new double[d->nvals]();
    d->upper_tol_value = new double[d->nvals]();
    for (int k = 0; k < d->nvals; ++k) d->value[k] = values[k];
    const double n[3] = {N.x, N.y, N.z}, x[3] = {X.x, X.y, X.z};
    for (int k = 0; k < 3; ++k) {
      d->lower_tol_value[k] = n[k];
      d->upper_tol_value[k] = x[k];
    }
    return add_entity(&block, GCO_DIMENSION2, 'n', d, 700 + block.count);
  }
  void kflag(int id, int k) { add_int_attribute_u(&block, id, 0, "KFLAG", k); }
  void diameter(int id, const char* d) { add_text_attribute_u(&block, id, 0, "DIAMETER", d); }

  glyph polylines() {
    const auto arrays = dim2::call_arrays(jtk_dump(), "setVisualPolylines");
    glyph g;
    if (arrays.size() < 3) return g;
    for (double v : arrays[0]) g.boundaries.push_back(static_cast<int>(v));
    for (double v : arrays[1]) g.ranges.push_back(static_cast<int>(v));
    for (size_t k = 0; k + 2 < arrays[2].size(); k += 3) g.points.push_back({arrays[2][k], arrays[2][k + 1], arrays[2][k + 2]});
    return g;
  }
  // The recorded call lines of a method, in order.
  std::vector<std::string> calls(const std::string& method) {
    const std::string dump = jtk_dump();
    std::vector<std::string> out;
    const std::string key = "." + method + "(";
    for (size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1))
      out.push_back(dump.substr(at + key.size() - 1, dump.find('\n', at) - at - key.size() + 1));
    return out;
  }
  std::vector<std::pair<std::string, std::string>> properties(JtkPMIEntity* e) {
    auto* g = static_cast<JtkPMIGenericEntity*>(e);
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < g->numProperties(); ++i) {
      JtkString k, v;
      g->getAttrProperty(i, k, v);
      out.emplace_back(k.bytes(), v.bytes());
    }
    return out;
  }
  static void expect_near(vec a, vec b, const char* what, int i) {
    EXPECT_NEAR(a.x, b.x, kTol) << what << " " << i;
    EXPECT_NEAR(a.y, b.y, kTol) << what << " " << i;
    EXPECT_NEAR(a.z, b.z, kTol) << what << " " << i;
  }

  gco_block block{};
  JtkPart* part = nullptr;
};

TEST_F(WeldPmi, MissingNormalAndDirectionTakeTheirDefaults) {
  const vec P{1, 2, 3};
  const int id = weld(15, 1, P, {0, 0, 0}, {0, 0, 0});
  add_tag_attr(&block, id, "SW1");
  EXPECT_EQ(writeWeldPMI(part, &block, id), 11);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_SPOT_WELD), 1);
  EXPECT_EQ(part->getPMIEntity(JtkPMI_SPOT_WELD, 0)->getId(), 11);
  // X (1, 0, 0), N (0, 0, 1), Y = X x N = (0, -1, 0).
  EXPECT_EQ(calls("setVisualFrame"), std::vector<std::string>{"([1 2 3], [2 2 3], [1 1 3])"});
  EXPECT_EQ(calls("setNormalDirection"), std::vector<std::string>{"(0, 0, 1, 0)"});
  EXPECT_EQ(calls("setApproachDirection"), std::vector<std::string>{"(1, 0, 0, 0)"});
  EXPECT_EQ(calls("setClampingDirection"), std::vector<std::string>{"(0, -1, 0, 0)"});
  EXPECT_EQ(calls("setType"), std::vector<std::string>{"(1, 0)"});
  EXPECT_TRUE(calls("setDiameter").empty());
  // No normal line: the glyph is the process text alone, flat in the weld plane.
  const glyph g = polylines();
  ASSERT_FALSE(g.points.empty());
  EXPECT_EQ(g.boundaries[0], 0);
  for (size_t i = 0; i < g.points.size(); ++i) EXPECT_NEAR(g.points[i].z, 3, kTol) << i;
  // Symbol code 1 draws nothing: the text starts at point 0.
  EXPECT_EQ(g.ranges, (std::vector<int>{1, 4, static_cast<int>(g.boundaries.size()), 8}));
}

TEST_F(WeldPmi, OneSidedSymbolDrawsOneSideAndTheNuggetRings) {
  const vec P{10, 0, 5}, N{0, 0, 2}, X{0, 1, 0};
  const int id = weld(15, 241, P, N, X);
  kflag(id, 0);
  diameter(id, "2");
  writeWeldPMI(part, &block, id);
  EXPECT_EQ(calls("setDiameter"), std::vector<std::string>{"(2, 0)"});
  const glyph g = polylines();
  const vec Y = cross(X, N);
  const double h = 3.5;
  // Side two only: P to P - 4hN (N as given), then its arrowhead.
  const vec E2 = P - 4 * h * N;
  expect_near(g.at(0), P, "normal line", 0);
  expect_near(g.at(1), E2, "normal line", 1);
  const vec A = (1 / norm(N)) * (vec{0, 0, 0} - N), B = cross(A, X);
  const double w = std::tan(6.366) * h;
  const vec c1 = E2 - h * A + w * B, c2 = E2 - h * A - w * B;
  const vec head[6] = {E2, c1, c1, c2, c2, E2};
  for (int i = 0; i < 6; ++i) expect_near(g.at(2 + i), head[i], "arrowhead", i);
  EXPECT_NEAR(w / h, 0.0830, 1e-4);
  // Rings: five of radius 1.5 towards -N, five of radius 1 towards +N, chords of one
  // millimetre of arc, as point pairs.
  int p = 8;
  for (int set = 0; set < 2; ++set) {
    const double r = set == 0 ? 1.5 : 1.0;
    const int k = static_cast<int>(2 * M_PI / std::atan(1 / r));
    for (int j = 0; j < 5; ++j) {
      const double offset = (set == 0 ? -0.25 : 0.25) * j;
      for (int c = 0; c < k; ++c)
        for (int e = 0; e < 2; ++e) {
          const double a = (c + e) * 2 * M_PI / k;
          expect_near(g.at(p), P + r * std::cos(a) * X + r * std::sin(a) * Y + offset * N, "ring", p);
          ++p;
        }
    }
  }
  // Every 3D point so far is one segment: boundaries 0, 2, 4 ... 2S, then symbol and text.
  const int S = p / 2;
  for (int b = 0; b <= S; ++b) ASSERT_EQ(g.boundaries[b], 2 * b) << b;
  EXPECT_GT(static_cast<int>(g.boundaries.size()), S + 1);
  EXPECT_EQ(g.boundaries.back(), static_cast<int>(g.points.size()));
}

TEST_F(WeldPmi, SidesByKFlagAndSymbol) {
  // first2d: the first symbol point after the 3D points (Y = X x N = (0, -1, 0), ht 3.5).
  const struct {
    int code, k;
    bool side_one, side_two;
    vec first2d;
  } cases[] = {
      {200, 0, true, true, {-1.75, -1.75, 0}},  // not one-sided: both, whatever k
      {200, 1, true, true, {-1.75, -1.75, 0}},
      {132, 1, true, false, {1.75, 0, 0}},      // one-sided: k 1 side one; 132 has a circle
      {132, -1, true, false, {1.75, 0, 0}},     // no KFLAG reads as 1
      {251, 0, false, true, {-1.75, 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    const vec P{0, 0, 0}, N{0, 0, 1}, X{1, 0, 0};
    const int id = weld(15, c.code, P, N, X);
    if (c.k >= 0) kflag(id, c.k);
    diameter(id, "4");
    writeWeldPMI(part, &block, id);
    const glyph g = polylines();
    const int sides = c.side_one + c.side_two;
    // No rings on a two-sided symbol: the 3D points are the lines and arrowheads only.
    const bool one_sided = isOneSidedWeldSymbol(c.code);
    const int points3d = 8 * sides + (one_sided ? 5 * (2 * static_cast<int>(2 * M_PI / std::atan(1 / 3.0)) +
                                                        2 * static_cast<int>(2 * M_PI / std::atan(1 / 2.0)))
                                                : 0);
    ASSERT_GE(static_cast<int>(g.points.size()), points3d) << c.code;
    for (int b = 0; b <= points3d / 2; ++b) ASSERT_EQ(g.boundaries[b], 2 * b) << c.code << " " << b;
    int next = 0;
    if (c.side_one) expect_near(g.at(2 * next++ + 1), 14 * N, "side one", c.code);
    if (c.side_two) expect_near(g.at(2 * next++ + 1), -14.0 * N, "side two", c.code);
    // The 3D points end where the symbol begins: rings only on one-sided symbols.
    expect_near(g.at(points3d), c.first2d, "symbol start", c.code);
    TearDown();
  }
}

TEST_F(WeldPmi, NameProcessTextAndHeight) {
  const struct {
    const char* tag;
    const char* process;
    double value_factor;
    const char* name;  // null: none
  } cases[] = {
      {"W12", "RSW", 0, "W12-RSW"},
      {"W12", "R", 2, "W12"},
      {"A", "RSW", 0, nullptr},
      {nullptr, "RSW", 0, nullptr},
  };
  for (const auto& c : cases) {
    SetUp();
    const int id = weld(15, 100, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {}, c.value_factor);
    if (c.tag) add_tag_attr(&block, id, c.tag);
    add_text_attribute_u(&block, id, 0, "PROCESS_TYPE", c.process);
    writeWeldPMI(part, &block, id);
    const std::string data = c.name ? c.name : "";
    EXPECT_EQ(calls("setName"), c.name ? std::vector<std::string>{"(\"" + data + "\")"} : std::vector<std::string>{});
    EXPECT_EQ(calls("setString"), std::vector<std::string>{"(\"" + data + "\", 0)"}) << data;
    EXPECT_EQ(calls("setFormat"), std::vector<std::string>{"(6, 1)"});
    const double h = c.value_factor > 0 ? 2 * c.value_factor : 3.5;
    const auto box = dim2::call_arrays(jtk_dump(), "addVisualTextData");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0], (std::vector<double>{0, 0, 1.25 * h * data.size(), 0, 0, 1.25 * h})) << data;
    TearDown();
  }
  // value_factor 0: height 3.5, a box 4.375 high.
  EXPECT_DOUBLE_EQ(1.25 * 3.5, 4.375);
}

TEST_F(WeldPmi, SymbolCircleStrokesAndTextRanges) {
  const vec P{0, 0, 0}, N{0, 0, 0}, X{1, 0, 0};
  const int id = weld(15, 100, P, N, X);
  add_tag_attr(&block, id, "AB");
  writeWeldPMI(part, &block, id);
  const glyph g = polylines();
  const double ht = 3.5;
  // No 3D points; the circle of diameter ht (46 chords: 2 pi / atan(2 / 3.5) is 12).
  ASSERT_GE(g.boundaries.size(), 4u);
  EXPECT_EQ(g.boundaries[0], 0);
  EXPECT_EQ(g.boundaries[1], 47);
  const vec Y{0, -1, 0};
  for (int i = 0; i <= 46; ++i) {
    const double a = i * 2 * M_PI / 46;
    expect_near(g.at(i), ht / 2 * std::cos(a) * X + ht / 2 * std::sin(a) * Y, "circle", i);
  }
  // The two diagonals of 100, scaled by ht.
  EXPECT_EQ(g.boundaries[2], 49);
  EXPECT_EQ(g.boundaries[3], 51);
  const double d = 0.3535 * ht;
  expect_near(g.at(47), -d * X + d * Y, "stroke", 0);
  expect_near(g.at(48), d * X - d * Y, "stroke", 1);
  expect_near(g.at(49), -d * X - d * Y, "stroke", 2);
  expect_near(g.at(50), d * X + d * Y, "stroke", 3);
  // The text starts after the symbol: its range ends at the mark's boundary.
  EXPECT_EQ(g.ranges, (std::vector<int>{4, 4, static_cast<int>(g.boundaries.size()), 8}));
  EXPECT_GT(g.boundaries.back(), 51);
  EXPECT_EQ(g.boundaries.back(), static_cast<int>(g.points.size()));
}

TEST_F(WeldPmi, AttributeProperties) {
  const int id = weld(15, 1, {0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  add_tag_attr(&block, id, "W7");
  add_int_attribute_u(&block, id, 0, "SHAPE_DEFINITION", 61);
  const int32_t colour[] = {5, 0x102030};
  add_int_arr_attribute_u(&block, id, 0, "COLOUR", 2, colour);
  add_int_attribute_u(&block, id, 0, "THICKNESS_COUNT", 3);
  add_text_attribute_u(&block, id, 0, "MATERIAL", "");
  add_text_attribute_u(&block, id, 0, "WELD_PATH_2", "p2");
  add_text_attribute_u(&block, id, 0, "OTHER", "x");
  add_int_attribute_u(&block, id, 0, "KFLAG", 1);
  writeWeldPMI(part, &block, id);
  const auto got = properties(part->getPMIEntity(JtkPMI_SPOT_WELD, 0));
  // The six vector properties of a spot weld come first, then the attributes in their
  // order; OTHER gives none.
  ASSERT_EQ(got.size(), 6u + 7u);
  EXPECT_EQ(got[0], (std::pair<std::string, std::string>{"PMI_PROP_APPROACH_DIR", "1.000000 0.000000 0.000000"}));
  EXPECT_EQ(got[5], (std::pair<std::string, std::string>{"WELD POINT", "0.000000 0.000000 0.000000"}));
  const std::vector<std::pair<std::string, std::string>> want = {
      {"WELD REFERENCE", "W7"},           {"SHAPE DEFINITION", "Hemi-cylinder inwards material"},
      {"PMIGeometryColor", "0x00302010"}, {"THICKNESS COUNT", "T3"},
      {"MATERIAL", " "},                  {"WELD_PATH_2", "p2"},
      {"KFLAG", "1"}};
  using pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(pairs(got.begin() + 6, got.end()), want);
  EXPECT_EQ(weldShapeName(7), "7");
  EXPECT_EQ(weldShapeName(82), "Hemi-rectangle outwards material");
}

TEST_F(WeldPmi, LineWeldDrawsItsPath) {
  const vec P{0, 0, 0};
  const int id = weld(26, 1, P, {0, 0, 0}, {0, 0, 0}, {10, 0, 0, 10, 5, 0});
  EXPECT_EQ(writeWeldPMI(part, &block, id), 11);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_LINE_WELD), 1);
  for (const char* setter : {"setPosition", "setNormalDirection", "setApproachDirection", "setClampingDirection",
                             "setDiameter", "setType"})
    EXPECT_TRUE(calls(setter).empty()) << setter;
  EXPECT_EQ(calls("setAttachmentType"), std::vector<std::string>{"(1, 1)"});
  const auto got = properties(part->getPMIEntity(JtkPMI_LINE_WELD, 0));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::pair<std::string, std::string>{"PMIGeometryWidth", "2"}));
  const glyph g = polylines();
  ASSERT_GE(g.points.size(), 4u);
  const vec path[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 5, 0}};
  for (int i = 0; i < 4; ++i) expect_near(g.at(i), path[i], "path", i);
  EXPECT_EQ(std::vector<int>(g.boundaries.begin(), g.boundaries.begin() + 3), (std::vector<int>{0, 2, 4}));
}

TEST_F(WeldPmi, HelpersAndSymbolTable) {
  const struct {
    int code, index;
  } positions[] = {{100, 0}, {114, 6}, {121, 7}, {125, 11}, {131, 12}, {142, 23}, {151, 24}, {155, 28},
                   {161, 29}, {162, 30}, {171, 31}, {173, 33}, {200, 34}, {252, 41}, {301, 42}, {341, 46},
                   {1, -1},  {2, -1},   {343, -1}};
  for (const auto& p : positions) EXPECT_EQ(weldSymbolIndex(p.code), p.index) << p.code;
  // Stroke counts: none for 101 and 141, 20 to 38 for the hatched 136-139.
  auto strokes = [](int code) {
    Generic_Int_List b;
    Generic_Float_Buffer pts;
    double cursor = 0;
    drawWeldSymbolStrokes(code, &cursor, 1, b, pts, 0, 1);
    return static_cast<int>(b.getCount());
  };
  EXPECT_EQ(strokes(101), 0);
  EXPECT_EQ(strokes(141), 0);
  EXPECT_EQ(strokes(200), 6);
  EXPECT_EQ(strokes(301), 3);
  for (int code = 136; code <= 139; ++code) {
    EXPECT_GE(strokes(code), 20) << code;
    EXPECT_LE(strokes(code), 38) << code;
  }
  // Circle chords of one millimetre of arc in model units (inches here).
  run_options.units_factor = 25.4;
  std::vector<double> x, y;
  const double c[2] = {1, 2};
  const int n = makeCirclePoints(2, c, x, y);
  const int k = static_cast<int>(2 * M_PI / std::atan((1 / 25.4) / 2));
  ASSERT_EQ(n, 2 * k);
  EXPECT_NEAR(x[0], 3, 1e-12);
  EXPECT_NEAR(x[n - 1], 3, 1e-12);
  EXPECT_NEAR(y[n - 1], 2, 1e-12);
  for (int i = 1; i + 1 < n; i += 2) {
    EXPECT_DOUBLE_EQ(x[i], x[i + 1]);
    EXPECT_NEAR(std::hypot(x[i] - 1, y[i] - 2), 2, 1e-12);
  }
  EXPECT_EQ(makeCirclePoints(0, c, x, y), 0);
  EXPECT_EQ(makeCirclePoints(1e30, c, x, y), 2 * kMaxWeldCircleChords);
  // A symbol of a huge text height keeps to the same limit; its points to the float range.
  Generic_Int_List b;
  Generic_Float_Buffer pts;
  drawSymbolCircle(1e300, b, pts);
  EXPECT_EQ(b.getItem(0), kMaxWeldCircleChords + 1);
  ASSERT_EQ(pts.getCount(), 2 * (kMaxWeldCircleChords + 1));
  EXPECT_EQ(pts.getItem(0), std::numeric_limits<float>::max());
  // Names and the diameter from attribute lists.
  EXPECT_EQ(isOneSidedWeldSymbol(241), 1);
  EXPECT_EQ(isOneSidedWeldSymbol(242), 0);
}

}  // namespace
