// Stroked PMI: the entity type of each kind, the polylines of lines and arcs, the text frame,
// the coordinate limit and its split, facetted symbols as polygons and glyphs, names,
// colours and attribute properties.
#include "jt/pmi/stroked_pmi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/cad_property_map.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/fsol.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_run_tables.h"
#include "parasolid/bridge/attributes_ps.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"
#include "dim2_builders.h"

using fixtures::add_entity;

namespace {

// Options, toolkit state, run values and the property map are global, so they are reset before and
// after each test. A test that calls jtk_reset() itself must create the part again before it
// writes, since the old one belongs to the state just cleared.
class StrokedPmi : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    jtk_reset();
    reset_jt_run_values();
    reset_cad_property_map();
    seed_moniker_uuid_source(7);
    part = JtkEntityFactory::createPart("p", 0);
    // Entities take the next id, so the first one made is 41, and writeStrokedPMI returns the
    // running id after its work. A result of 40 therefore means that nothing was made.
    jt_run.running_pmi_id = 40;
  }
  // Records handed over through add() go with the block. A test frees by hand only a dimension
  // that it never added, as the arc test does.
  void TearDown() override {
    free_gco_block(&block);
    jtk_reset();
    reset_jt_run_values();
    reset_cad_property_map();
    reset_ps_attribute_state();
    reset_options();
  }
  // The record at a slot whose id differs from its index.
  int add(gco::dimension2* d) { return add_entity(&block, GCO_DIMENSION2, 'n', d, 700 + block.count); }
  // The index runs over PMI entities of any type, so an ordinate dimension written after a note is
  // entity(1).
  JtkPMIEntity* entity(int index) { return part->getPMIEntity(JtkPMI_ENTITY, index); }

  gco_block block;
  JtkPart* part = nullptr;
};

TEST_F(StrokedPmi, EachKindGetsItsEntityTypeAndUnknownKindsANote) {
  struct row {
    int dim_type, jt_type;
    bool known;
  } rows[] = {{0, 119, true},  {1, 119, true},  {2, 119, true},  {24, 119, true}, {8, 137, true},
              {9, 131, true},  {23, 131, true}, {27, 131, true}, {10, 122, true}, {11, 123, true},
              {12, 124, true}, {14, 121, true}, {34, 121, true}, {15, 125, true}, {25, 126, true},
              {26, 126, true}, {31, 153, true}, {3, 131, false}, {-4, 131, false}};
  for (const row& r : rows) {
    // Starts as the opposite of the expected value, so a call that leaves the flag untouched
    // fails.
    bool known = !r.known;
    EXPECT_EQ(stroked_pmi_type(r.dim_type, &known), r.jt_type) << r.dim_type;
    EXPECT_EQ(known, r.known) << r.dim_type;
  }
  testsupport::run_log_capture log;
  gco::dimension2* d = dim2::make(3);
  dim2::add_line(d, 0, 0, 0, 1, 0);
  // An unknown kind is still written, as a note with an id of its own; the log line is the sign
  // that the type was a fallback.
  EXPECT_EQ(writeStrokedPMI(part, &block, add(d)), 41);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_NOTE), 1);
  EXPECT_EQ(entity(0)->getId(), 41);
  EXPECT_TRUE(log.has("Unexpected DIM2 type 3 - treated as NOTE\n")) << log.str();
  // The ordinate dimension's own type.
  gco::dimension2* o = dim2::make(8);
  dim2::add_line(o, 0, 0, 0, 1, 0);
  EXPECT_EQ(writeStrokedPMI(part, &block, add(o)), 42);
  EXPECT_EQ(entity(1)->getCadType(), 137);
}

TEST_F(StrokedPmi, NoTextBlockOrNoDimensionMakesNothing) {
  gco::dimension2* d = dim2::without_texts(dim2::make(9));
  // With a line to draw, the missing text block is the one reason left for making no entity.
  dim2::add_line(d, 0, 0, 0, 1, 0);
  const int id = add(d);
  // The id exists in the block but names a point, which covers a record of the wrong type rather
  // than a missing one.
  const int point = add_entity(&block, GCO_POINT, 'n', create_point(100, 1, 2, 3), 900);
  EXPECT_EQ(writeStrokedPMI(part, &block, id), 40);
  EXPECT_EQ(writeStrokedPMI(part, &block, point), 40);
  EXPECT_EQ(part->numPMIEntities(JtkPMI_ENTITY), 0);
  EXPECT_EQ(jt_run.running_pmi_id, 40);
}

// A gap of 0.00005 still joins two lines and one of 0.0002 does not, so the tolerance lies between
// the two.
TEST_F(StrokedPmi, LinesThatMeetShareOnePolyline) {
  // gap: the distance between the first line's end and the second line's start.
  struct row {
    double gap;
    std::vector<double> starts;  // polyline starts closed by the point count
  } rows[] = {{5e-5, {0, 3}}, {2e-4, {0, 2, 4}}};
  for (const row& r : rows) {
    jtk_reset();
    part = JtkEntityFactory::createPart("p", 0);
    gco::dimension2* d = dim2::make(9);
    dim2::add_line(d, 0, 0, 0, 1, 0);
    dim2::add_line(d, 0, 1 + r.gap, 0, 1, 1);
    writeStrokedPMI(part, &block, add(d));
    // The call carries three arrays in this order: the polyline starts, the groups, and the
    // coordinates with three values a point.
    const auto arrays = dim2::call_arrays(jtk_dump(), "setVisualPolylines");
    ASSERT_EQ(arrays.size(), 3u) << jtk_dump();
    // {0, 3} is one polyline of three points, {0, 2, 4} two polylines of two points each.
    EXPECT_EQ(arrays[0], r.starts) << r.gap;
    // With a single group the array holds the number of starts, here 2 or 3, followed by 0.
    EXPECT_EQ(arrays[1], (std::vector<double>{static_cast<double>(r.starts.size()), 0})) << r.gap;
    // The points in the order drawn: the second start only after a gap.
    std::vector<double> points = {0, 0, 0, 1, 0, 0};
    // When the lines join, the end of the first stands for both: x stays 1, and 1.00005 appears
    // nowhere.
    if (r.starts.size() == 3) points.insert(points.end(), {1 + r.gap, 0, 0});
    points.insert(points.end(), {1, 1, 0});
    EXPECT_EQ(arrays[2], points) << r.gap;
  }
}

TEST_F(StrokedPmi, ArcsStepAboutOneMillimetreOfArc) {
  // The rows differ in how the angles are brought into order. In the first they stay as they are.
  // In the second a start of -90 degrees becomes 270 and the end 0 becomes 360. In the third the
  // end 0.25 lies before the start 0.5, so a full turn is added to it.
  struct row {
    double units, radius, a0, a1;   // as in the record
    double start, end;               // the angles stroked from and to
  } rows[] = {{1, 10, 0, M_PI / 2, 0, M_PI / 2},
              {1, 10, -M_PI / 2, 0, 1.5 * M_PI, 2 * M_PI},
              {25.4, 2, 0.5, 0.25, 0.5, 0.25 + 2 * M_PI}};
  for (const row& r : rows) {
    run_options.units_factor = r.units;
    gco::dimension2* d = dim2::make(9);
    dim2::add_arc(d, 0, 3, 4, r.radius, r.a0, r.a1);
    std::vector<double> x, y;
    strokeArc(x, y, d, 0);
    // The units factor turns the radius into millimetres, and the step is the angle whose tangent
    // is 1 mm over that radius. In the third row 25.4 * 2 = 50.8 mm, which gives a step of about
    // 0.0197.
    const double step = std::atan(1 / (r.units * r.radius));
    const int n = static_cast<int>((r.end - r.start) / step);
    // Points 0 to n lie on whole steps, and the end angle adds one more. For the first row the
    // step is about 0.0997 and 1.5708 / 0.0997 is about 15.8, so n is 15 and there are 17 points.
    ASSERT_EQ(x.size(), static_cast<size_t>(n + 2)) << r.a0;
    for (size_t k = 0; k < x.size(); ++k) {
      // The last point takes the end angle itself, so the final step is usually shorter than the
      // others and the arc closes exactly where the record says.
      const double angle = k + 1 < x.size() ? r.start + k * step : r.end;
      EXPECT_NEAR(x[k], 3 + r.radius * std::cos(angle), 1e-9) << k;
      EXPECT_NEAR(y[k], 4 + r.radius * std::sin(angle), 1e-9) << k;
    }
    free_dimension2(&d);
  }
  // The step of a 10 mm radius in millimetres.
  run_options.units_factor = 1;
  gco::dimension2* d = dim2::make(9);
  dim2::add_arc(d, 0, 0, 0, 10, 0, 1);
  std::vector<double> x, y;
  strokeArc(x, y, d, 0);
  ASSERT_GE(x.size(), 3u);
  // The arc is centred on the origin and starts at angle 0, so the angle of the second point is
  // the step itself.
  EXPECT_NEAR(std::atan2(y[1], x[1]), std::atan(0.1), 1e-12);
  // A radius that is not positive strokes nothing.
  d->graphics[0]->dim_graphics.dim_arc.radius = 0;
  // x and y still hold the points of the call before, so the empty result also shows that
  // strokeArc clears what it is given.
  strokeArc(x, y, d, 0);
  EXPECT_TRUE(x.empty());
  free_dimension2(&d);
}

// The line runs from (0, 0) to (1, 0) in the text plane. Source 10 adds the whole origin and gives
// (10, 20, 5) and (11, 20, 5). Sources 5 and 22 keep x and y as they are, but still take z = 5
// from the origin.
TEST_F(StrokedPmi, TextPlanePointsStartAtTheTextOriginUnlessTheSourcePlacedThem) {
  const double origin[3] = {10, 20, 5};
  struct row {
    int source;
    std::vector<double> points;
  } rows[] = {{10, {10, 20, 5, 11, 20, 5}}, {5, {0, 0, 5, 1, 0, 5}}, {22, {0, 0, 5, 1, 0, 5}}};
  for (const row& r : rows) {
    jtk_reset();
    part = JtkEntityFactory::createPart("p", 0);
    // The block carries the source number, so it has to be set before the write.
    block.aux = r.source;
    gco::dimension2* d = dim2::make(9, 0, origin);
    dim2::add_line(d, 0, 0, 0, 1, 0);
    writeStrokedPMI(part, &block, add(d));
    const auto arrays = dim2::call_arrays(jtk_dump(), "setVisualPolylines");
    ASSERT_EQ(arrays.size(), 3u);
    EXPECT_EQ(arrays[2], r.points) << r.source;
  }
}

// 5,000 lines that do not touch, line k from (k, 0) to (k, 1).
int separate_lines(gco_block* block, int type_of_first, int first_count, int type_of_rest, int total) {
  gco::dimension2* d = dim2::make(9);
  // The x of a line is its index, which lets polyline_xs tell later which lines were drawn. The
  // end (k, 1) and the next start (k + 1, 0) are far enough apart that no two lines join into one
  // polyline.
  for (int k = 0; k < total; ++k) dim2::add_line(d, k < first_count ? type_of_first : type_of_rest, k, 0, k, 1);
  return add_entity(block, GCO_DIMENSION2, 'n', d, 5000);
}

// The first x of every polyline of every entity's polylines.
std::vector<int> polyline_xs(const std::string& dump, int entities) {
  std::vector<int> xs;
  for (int e = 0; e < entities; ++e) {
    const auto arrays = dim2::call_arrays(dump, "setVisualPolylines", e);
    // A call without the three arrays ends in an empty list, which fails the size checks of the
    // tests instead of reading past the end.
    if (arrays.size() != 3) return {};
    const std::vector<double>& starts = arrays[0];
    // The last start is the point count and begins no polyline, so the loop stops before it. A
    // start counts points, hence the factor 3: start 2 has its x at index 6.
    for (size_t k = 0; k + 1 < starts.size(); ++k) xs.push_back(static_cast<int>(arrays[2][3 * starts[k]]));
  }
  return xs;
}

// 5,000 lines need 30,000 values. That is past the limit with pmi_polygons on and well under the
// 98,301 without it, so one and the same record gives two entities first and one at the end.
TEST_F(StrokedPmi, BeforeJt10AnAnnotationPastTheLimitIsSplit) {
  jt_options.pmi_polygons = 1;
  jtk_set_file_version(18);
  testsupport::run_log_capture log;
  const int id = separate_lines(&block, 0, 5000, 0, 5000);
  // The id returned is that of the last entity made, not of the first.
  EXPECT_EQ(writeStrokedPMI(part, &block, id), 42);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_NOTE), 2);
  EXPECT_EQ(entity(0)->getId(), 41);
  EXPECT_EQ(entity(1)->getId(), 42);
  const std::string dump = jtk_dump();
  const auto first = dim2::call_arrays(dump, "setVisualPolylines", 0);
  const auto second = dim2::call_arrays(dump, "setVisualPolylines", 1);
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(first[0].size(), 3496u);   // 3,495 polylines and the count
  EXPECT_EQ(first[2].size(), 20970u);  // 6 values each
  // 1,505 polylines and the count; with the 3,495 of the first entity that makes the 5,000 lines.
  EXPECT_EQ(second[0].size(), 1506u);
  EXPECT_EQ(second[2][0], 3495);  // the second entity starts at the line that did not fit
  // A split is noted in two lists: the id of the record in one, the id of its first entity in the
  // other. The second entity, 42, appears in neither.
  EXPECT_EQ(jt_run.stroke_split_a, std::vector<int>{id});
  EXPECT_EQ(jt_run.stroke_split_b, std::vector<int>{41});
  EXPECT_TRUE(log.has("WARN: Stroked PMI was split into > 1 object ... JTOpen limitation\n\n")) << log.str();
  // Without pmi_polygons the limit is 98,301 values: one entity.
  jtk_reset();
  part = JtkEntityFactory::createPart("p", 0);
  jt_options.pmi_polygons = 0;
  writeStrokedPMI(part, &block, id);
  EXPECT_EQ(part->numPMIEntities(JtkPMI_NOTE), 1);
}

// The same record and the same pmi_polygons setting split at file version 18; at 19 they do not,
// and no split is noted either.
TEST_F(StrokedPmi, FromJt10OneEntityTakesEverything) {
  jt_options.pmi_polygons = 1;
  jtk_set_file_version(19);
  const int id = separate_lines(&block, 0, 5000, 0, 5000);
  EXPECT_EQ(writeStrokedPMI(part, &block, id), 41);
  EXPECT_EQ(part->numPMIEntities(JtkPMI_NOTE), 1);
  EXPECT_TRUE(jt_run.stroke_split_a.empty());
  EXPECT_EQ(polyline_xs(jtk_dump(), 1).size(), 5000u);
}

TEST_F(StrokedPmi, ASplitLosesAndRepeatsNoElement) {
  // Lines 0-2999 are dimension lines (a later pass), 3000-3999 leaders (the first pass):
  // the leaders and 2,495 dimension lines fill the first entity.
  jt_options.pmi_polygons = 1;
  jtk_set_file_version(18);
  // Type 0 makes a dimension line and type 2 a leader. The 4,000 lines need 24,000 values, so the
  // split falls inside the later pass and 505 dimension lines are left for the second entity,
  // which must take up that pass where the first stopped.
  const int id = separate_lines(&block, 0, 3000, 2, 4000);
  EXPECT_EQ(writeStrokedPMI(part, &block, id), 42);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_NOTE), 2);
  const std::vector<int> xs = polyline_xs(jtk_dump(), 2);
  // Both checks are needed: the size alone would still be 4,000 if one line were lost and another
  // drawn twice.
  EXPECT_EQ(xs.size(), 4000u);
  EXPECT_EQ(std::set<int>(xs.begin(), xs.end()).size(), 4000u);
  // Pass order within the first entity: the leaders first.
  ASSERT_FALSE(xs.empty());
  // In record order the first x would be 0; 3000 is the first leader.
  EXPECT_EQ(xs.front(), 3000);
}

TEST_F(StrokedPmi, AnElementThatFitsNoEntityIsLeftOutOnce) {
  // An arc of about 2,100 points alone passes the limit of 21,000 values.
  jt_options.pmi_polygons = 1;
  jtk_set_file_version(18);
  testsupport::run_log_capture log;
  gco::dimension2* d = dim2::make(9);
  dim2::add_arc(d, 0, 0, 0, 400, 0, 2 * M_PI);
  dim2::add_line(d, 0, 0, 0, 1, 0);
  // The id rises by one only, so the arc that was left out does not cost an empty entity.
  EXPECT_EQ(writeStrokedPMI(part, &block, add(d)), 41);
  EXPECT_EQ(part->numPMIEntities(JtkPMI_NOTE), 1);
  EXPECT_TRUE(log.has("DIMENSION2 - graphics[0] too large for one PMI entity - left out\n")) << log.str();
  // The line starts at x = 0, while the arc would start at x = 400.
  EXPECT_EQ(polyline_xs(jtk_dump(), 1), std::vector<int>{0});
}

// A facetted solid of `triangles` triangles over triangles + 2 points (a fan), points at
// (k, k, 0).
int add_fan(gco_block* block, int triangles) {
  gco::fsol* f = create_fsol(2851, triangles + 2, triangles);
  for (int k = 0; k < triangles + 2; ++k) f->points[3 * k] = f->points[3 * k + 1] = k;
  for (int k = 0; k < triangles; ++k) {
    // A loop is its number of corners followed by point indices. Triangle 0 is 0 1 2 and triangle
    // 3 is 0 4 5: point 0 is common to the whole fan.
    const int32_t loop[4] = {3, 0, k + 1, k + 2};
    f->facets[k].nloops = 1;
    set_facet_loops(&f->facets[k].loops, &f->facets[k].loops_len, 4, loop);
  }
  return add_entity(block, GCO_FSOL, 'g', f, 333);
}

TEST_F(StrokedPmi, FacettedSymbolsBecomePolygonsWithTheLastTriangleTwice) {
  jt_options.pmi_polygons = 1;
  const int fan = add_fan(&block, 4);
  gco::dimension2* d = dim2::make(9);
  // The graphic names the solid by its id in the block, so the solid has to be added first.
  dim2::add_graphic(d, 3, 4)->dim_graphics.dim_fsol = fan;
  writeStrokedPMI(part, &block, add(d));
  const std::string dump = jtk_dump();
  ASSERT_EQ(dim2::call_count(dump, "setVisualPolygonData"), 1) << dump;
  const auto arrays = dim2::call_arrays(dump, "setVisualPolygonData");
  ASSERT_EQ(arrays.size(), 4u);
  EXPECT_EQ(arrays[0], (std::vector<double>{6, 0}));               // 6 starts: 5 primitives
  EXPECT_EQ(arrays[1], (std::vector<double>{0, 3, 6, 9, 12, 15}));  // starts
  // Four triangles give five primitives: 0 4 5 stands at the end a second time.
  EXPECT_EQ(arrays[2], (std::vector<double>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 4, 5}));
  // The repeated triangle adds indices but no points: 4 + 2 points of three values each.
  EXPECT_EQ(arrays[3].size(), 18u);  // six points
  EXPECT_EQ(dim2::call_count(dump, "setVisualPolylines"), 0);
}

TEST_F(StrokedPmi, FacettedElementsBecomeGlyphsInSetsOfLetters) {
  const int fan = add_fan(&block, 2);
  // 3D glyphs (the default) in the plane of the text; 2D glyphs relative to the extents'
  // first corner, or to the frame origin without extents.
  struct row {
    // 3 or 2 is also the number of coordinates of a glyph point; 0 turns glyphs off.
    int glyphs;
    bool extents;
    std::vector<double> first_primitive;
  } rows[] = {{3, false, {0, 0, 5, 1, 1, 5, 2, 2, 5}},
              {2, false, {0, 0, 1, 1, 2, 2}},
              {2, true, {-0.5, -0.25, 0.5, 0.75, 1.5, 1.75}}};
  const double origin[3] = {0, 0, 5};
  for (const row& r : rows) {
    jtk_reset();
    part = JtkEntityFactory::createPart("p", 0);
    jt_options.pmi_glyphs = r.glyphs;
    gco::dimension2* d = dim2::make(9, 0, origin);
    dim2::add_graphic(d, 11, 4)->dim_graphics.dim_fsol = fan;
    const int id = add(d);
    // Four corners as x, y pairs. The first, (0.5, 0.25), is subtracted from the 2D points: (0, 0)
    // becomes (-0.5, -0.25) and (2, 2) becomes (1.5, 1.75).
    const double b[8] = {0.5, 0.25, 4, 0.25, 0.5, 3, 4, 3};
    if (r.extents) add_double_attribute_u(&block, id, 444445, "QV_ATTR_DIM_EXTENTS", 8, b);
    writeStrokedPMI(part, &block, id);
    const std::string dump = jtk_dump();
    EXPECT_EQ(dim2::call_count(dump, "addGlyphSet"), 1) << dump;
    EXPECT_EQ(dim2::call_count(dump, "addVisualTextData"), 1);
    EXPECT_NE(dump.find(".addVisualTextData(0, \"a\", [0 0 0 0 0 1], 0, null, 0, 0)"), std::string::npos) << dump;
    const auto prim = dim2::call_arrays(dump, "addPrimitive");
    ASSERT_EQ(prim.size(), 1u) << dump;
    // The first triangle of the fan has the corners (0, 0), (1, 1) and (2, 2); the 3D row adds the
    // z = 5 of the text origin to each.
    EXPECT_EQ(prim[0], r.first_primitive) << r.glyphs << r.extents;
    // The toolkit keeps count of what was not released properly, and a glyph write must leave the
    // three counts at 0.
    EXPECT_EQ(jtk_session_report(), "texts not deleted 0\nbad frees 0\nloose entities 0\n") << r.glyphs;
  }
  // Glyphs off: the element draws nothing.
  jtk_reset();
  part = JtkEntityFactory::createPart("p", 0);
  jt_options.pmi_glyphs = 0;
  gco::dimension2* d = dim2::make(9);
  dim2::add_graphic(d, 11, 4)->dim_graphics.dim_fsol = fan;
  writeStrokedPMI(part, &block, add(d));
  EXPECT_EQ(dim2::call_count(jtk_dump(), "addGlyphSet"), 0);
}

TEST_F(StrokedPmi, TextLinesFormTheirOwnGroup) {
  struct row {
    int fts_off;
    std::vector<double> groups;
  } rows[] = {{0, {2, 0, 4, 8}}, {1, {4, 0}}};
  for (const row& r : rows) {
    jtk_reset();
    part = JtkEntityFactory::createPart("p", 0);
    // With fts_off set, the type 12 lines fall into one group with the dimension line, and its
    // first value, 4, is the number of starts. Otherwise they are kept apart.
    jt_options.fts_off = r.fts_off;
    gco::dimension2* d = dim2::make(23);
    dim2::add_line(d, 0, 0, 0, 1, 0);
    dim2::add_line(d, 12, 5, 5, 6, 5);
    dim2::add_line(d, 12, 8, 8, 9, 9);
    writeStrokedPMI(part, &block, add(d));
    const auto arrays = dim2::call_arrays(jtk_dump(), "setVisualPolylines");
    ASSERT_EQ(arrays.size(), 3u);
    // Grouping does not touch the polylines themselves: three lines, none of them joined, in both
    // rows.
    EXPECT_EQ(arrays[0], (std::vector<double>{0, 2, 4, 6}));
    EXPECT_EQ(arrays[1], r.groups) << r.fts_off;
  }
}

TEST_F(StrokedPmi, BadElementsAreLeftOutWithTheirLines) {
  testsupport::run_log_capture log;
  gco::pcurve* steep = create_pcurve(-1);  // degree 2
  gco::pcurve* straight = create_pcurve(-1);
  straight->degree = 1;
  straight->origin[2] = 7;
  const int c2 = add_entity(&block, GCO_PCURVE, 'g', steep, 60);
  const int c1 = add_entity(&block, GCO_PCURVE, 'g', straight, 61);
  // The order matters, as the log names graphics by index: 0 is the line with a start that is not
  // a number, 1 the conic, 2 the pcurve of degree 2, 3 the straight pcurve and 4 a pcurve id that
  // the block does not hold.
  gco::dimension2* d = dim2::make(9);
  dim2::add_line(d, 0, NAN, 0, 1, 0);
  dim2::add_graphic(d, 0, 2);
  dim2::add_graphic(d, 0, 3)->dim_graphics.dim_pcurve = c2;
  dim2::add_graphic(d, 0, 3)->dim_graphics.dim_pcurve = c1;
  dim2::add_graphic(d, 0, 3)->dim_graphics.dim_pcurve = 999;
  const int id = add(d);
  writeStrokedPMI(part, &block, id);
  EXPECT_TRUE(log.has("DIMENSION2 - graphics[0] dim line start/end points (infinite values)\n")) << log.str();
  EXPECT_TRUE(log.has("DIMENSION2 - graphic sub type - CONIC not supported\n"));
  // This message names the id of the record, where the others give the index of the graphic.
  EXPECT_TRUE(log.has("Error - Graphics pcurve deg > 1 not supported, dimension " + std::to_string(id) + "\n"));
  EXPECT_TRUE(log.has("DIMENSION2 - graphics[4] pcurve 999 not found\n"));
  // A bad element marks the run through the status, but the rest of the dimension is still
  // written.
  EXPECT_EQ(run_status.write_status, 1);
  // The straight pcurve's points in model space, its origin added.
  const auto arrays = dim2::call_arrays(jtk_dump(), "setVisualPolylines");
  ASSERT_EQ(arrays.size(), 3u);
  // Four points, each lifted to z = 7 by the origin, and nothing else: none of the four bad
  // elements left a point behind.
  EXPECT_EQ(arrays[2], (std::vector<double>{0, 0, 7, 1, 1, 7, 1, 0, 7, 1, -1, 7}));
}

TEST_F(StrokedPmi, NameFrameColoursAndProperties) {
  testsupport::scratch_dir tmp;
  const std::string map = tmp.file("map.csv");
  // One row for each way an attribute is mapped. GRADE changes its name and keeps its value, the
  // target NULL drops SECRET, SHOP takes the default in place of its own value, and EMPTY takes
  // the default because its value is empty. ODD, with 5 in the third column, is written as if it
  // had no row, just like FREE.
  testsupport::write_file(map,
                          "Source name,Target name,Data derived from,Default Value,Value Type,Default Units\n"
                          "GRADE,Grade,1,,,\n"
                          "SECRET,NULL,0,,,\n"
                          "SHOP,Shop,3,North,,\n"
                          "EMPTY,Empty,4,none,,\n"
                          "ODD,Odd,5,,,\n");
  write_options.cad_prop_map_file = map;
  gco::dimension2* d = dim2::make(9);
  dim2::add_line(d, 0, 0, 0, 1, 0);
  const int id = add(d);
  add_text_attribute_u(&block, id, 5001, "GRADE", "A");
  add_text_attribute_u(&block, id, 5002, "SECRET", "x");
  add_text_attribute_u(&block, id, 5003, "SHOP", "South");
  add_text_attribute_u(&block, id, 5004, "EMPTY", "");
  add_text_attribute_u(&block, id, 5005, "ODD", "o");
  add_text_attribute_u(&block, id, 5006, "FREE", "f");
  // Kind 'k' marks a system attribute, which is left out here; the next test shows the option that
  // keeps it.
  add_text_attribute_k_u(&block, id, 5007, "SYSTEM", "s", 'k');
  const double b[8] = {1, 1, 1, 3, -1, 1, 0, 0};  // x along +y, y along -x
  add_double_attribute_u(&block, id, 444445, "QV_ATTR_DIM_EXTENTS", 8, b);
  writeStrokedPMI(part, &block, id);
  const std::string dump = jtk_dump();
  // The name is built from the running id before the entity takes the next one, hence 40 beside id
  // 41.
  EXPECT_NE(dump.find("id 41 name \"Note_40\""), std::string::npos) << dump;
  // The frame is given as three points: the first corner, then one unit from it towards the second
  // corner and one towards the third. From (1, 1), the corner (1, 3) gives (1, 2) and the corner
  // (-1, 1) gives (0, 1).
  EXPECT_NE(dump.find(".setVisualFrame([1 1 0], [1 2 0], [0 1 0])"), std::string::npos) << dump;
  EXPECT_NE(dump.find(".setVisualTextHeight(2.5)"), std::string::npos);
  EXPECT_NE(dump.find(".addAttrProperty(\"PMITextForegroundColor\", \"0x00302010\", 0)"), std::string::npos);
  EXPECT_NE(dump.find(".addAttrProperty(\"PMIGeometryColor\", \"0x00302010\", 0)"), std::string::npos);
  for (const char* property : {"(\"Grade\", \"A\", 0)", "(\"Shop\", \"North\", 0)", "(\"Empty\", \"none\", 0)",
                               "(\"ODD\", \"o\", 0)", "(\"FREE\", \"f\", 0)"})
    EXPECT_NE(dump.find(std::string(".addAttrProperty") + property), std::string::npos) << property << dump;
  EXPECT_EQ(dump.find("SECRET"), std::string::npos);
  EXPECT_EQ(dump.find("SYSTEM"), std::string::npos);
  // A TAG names the entity; a sub-text without height gives 1.75.
  jtk_reset();
  part = JtkEntityFactory::createPart("p", 0);
  gco::dimension2* t = dim2::make(9);
  t->text[0]->stxt[0]->params.height = 0;
  dim2::add_line(t, 0, 0, 0, 1, 0);
  const int tagged = add(t);
  // The tag replaces the whole default name, not just its number.
  add_tag_attr(&block, tagged, "NOTE-7");
  writeStrokedPMI(part, &block, tagged);
  EXPECT_NE(jtk_dump().find("name \"NOTE-7\""), std::string::npos);
  EXPECT_NE(jtk_dump().find(".setVisualTextHeight(1.75)"), std::string::npos);
}

TEST_F(StrokedPmi, SystemAttributesOnlyWithKeepQvAttrsAndFlatToScreenByAttribute) {
  testsupport::scratch_dir tmp;
  const std::string map = tmp.file("map.csv");
  testsupport::write_file(map, "OTHER,Other,1,,,\n");
  write_options.cad_prop_map_file = map;
  // The option merely allows the flag; the FLAT attribute of the record decides. In the second row
  // the option is still on, but the value 0 leaves the flag out.
  jt_options.flat_to_screen = 1;
  struct row {
    int keep, flat;
    bool kept, flat_only;
  } rows[] = {{0, 1, false, true}, {1, 0, true, false}};
  for (const row& r : rows) {
    jtk_reset();
    part = JtkEntityFactory::createPart("p", 0);
    // The option is the reverse of the row's field: keep = 1 means that nothing is removed.
    tess_options.remove_qv_attrs = r.keep ? 0 : 1;
    gco::dimension2* d = dim2::make(9);
    dim2::add_line(d, 0, 0, 0, 1, 0);
    const int id = add(d);
    add_text_attribute_k_u(&block, id, 5007, "SYSTEM", "s", 'k');
    add_text_attribute_k_u(&block, id, 1001, "TAG", "N1", 'k');
    add_int_attribute_u(&block, id, 30314, "FLAT", r.flat);
    writeStrokedPMI(part, &block, id);
    const std::string dump = jtk_dump();
    EXPECT_EQ(dump.find(".addAttrProperty(\"SYSTEM\", \"s\", 0)") != std::string::npos, r.kept) << dump;
    // TAG has kind 'k' as well, but it does not become a property even in the row that keeps
    // SYSTEM.
    EXPECT_EQ(dump.find("\"TAG\""), std::string::npos);  // a known attribute
    EXPECT_EQ(dump.find(".setShowFlatToScreenOnly(1)") != std::string::npos, r.flat_only) << dump;
  }
}

}  // namespace
