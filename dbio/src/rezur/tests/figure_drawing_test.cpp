// Drawing figures and model cross-hatches of the figure pass: a drawing-realm figure moved
// onto its drawing and placed in the part, the drawing transform on blocks built here, and
// the placement of model cross-hatches by their orientation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/figures/figure_processing.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/figure_pass_test.h"
#include "dbio/src/rezur/tests/support/gco_slots.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "gco/records/xhatch.h"
#include "gco/typed_attributes.h"
#include "geometry/transforms/gco_transform.h"
#include "testsupport/rezur/drawing_records.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_fixture;

// ---- blocks built here ----

int put(gco_block* block, int type, void* record, char realm, char grouping, int id = -2) {
  return rezur_test::append_test_slot(block, id == -2 ? 100 + block->count : id, type, record, 1, realm, grouping);
}

const double* point_of(gco_block* block, int k) {
  return &static_cast<const gco::point*>(block->slots[k].record)->x;
}

// Log captured in memory, debug lines included.
struct captured_log : testsupport::run_log_capture {
  captured_log() { progress_log.errors = progress_log.info = progress_log.warnings = progress_log.debug = 1; }
};

TEST(FigureDrawing, TwoDimensionalDrawingEntities) {
  struct kind_case {
    int type;
    char grouping;
    int want;
  } cases[] = {
      {GCO_POINT, 'n', 1},  {GCO_CONIC, 'n', 1},      {GCO_STRING, 'n', 1},
      {GCO_TEXT, 'n', 1},   {GCO_PCURVE, 'n', 1},     {GCO_DIMENSION2, 'n', 1},
      {GCO_XHATCH, 'n', 1}, {GCO_POINT, 'g', 0},      {GCO_XHATCH, 'g', 0},
      {GCO_PLANE, 'n', 0},  {GCO_PSURFACE, 'n', 0},   {GCO_DIMENSION, 'n', 0},
      {GCO_DITTO, 'n', 0},  {GCO_DETAIL, 'n', 0},     {GCO_DRAWING, 'n', 0},
  };
  for (const kind_case& c : cases) {
    entity_header h;
    h.type = static_cast<int8_t>(c.type);
    h.subordinate = c.grouping;
    gco_slot s;
    s.header = &h;
    EXPECT_EQ(is_2d_drawing_entity(&s), c.want) << c.type << " " << c.grouping;
    s.header = nullptr;
  }
  gco_slot bare;
  EXPECT_EQ(is_2d_drawing_entity(&bare), 0);
  EXPECT_EQ(is_2d_drawing_entity(nullptr), 0);
}

// A front view (draw x = model x, draw y = model z) at half size.
const double kFront[9] = {0.5, 0, 0, 0, 0, 0.5, 0, -0.5, 0};

struct drawing_figure {
  gco_block b;
  int drawing = -1, view = -1, flat = -1, solid = -1, member = -1, drawn = -1;
  // view_ids and the view's drawing as they come from a REZUR read: entity numbers.
  explicit drawing_figure(int views = 1, int view_drawing = 500) {
    const int32_t ids[2] = {600, 601};
    drawing = put(&b, GCO_DRAWING,
                  create_drawing(1000, "D", 4, 1, -30, -40, 400, 300, 1, views, ids, 0, nullptr, 0,
                                 nullptr, 0, 0),
                  'm', 'n', 500);
    view = put(&b, GCO_VIEW,
               create_view(1600, "V", 7, view_drawing, 0, 0, 100, 100, -1e4, 1e4, 1, 1, 10, 20,
                           kFront, 0, nullptr, 0, nullptr),
               'm', 'n', 600);
    flat = put(&b, GCO_POINT, create_point(100, 2, 3, 4), 'm', 'n');
    const double org[3] = {1, 2, 5}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    solid = put(&b, GCO_PLANE, create_plane(2500, 0, 0, 1, 5, org, u, v), 'm', 'n');
    member = put(&b, GCO_POINT, create_point(100, 7, 7, 7), 'm', 'g');
    drawn = put(&b, GCO_POINT, create_point(100, 4, 5, 0), 'd', 'n');
  }
  ~drawing_figure() { free_gco_block(&b); }
};

// Counted entities go onto the drawing: p' = F p + (origin - drawing minimum); hidden ones
// (a plane, a drawing-realm point) stay and keep their ids, as does a member.
TEST(FigureDrawing, ModelEntitiesMoveOntoTheSingleViewDrawing) {
  drawing_figure f;
  captured_log log;
  // The result is the block transform's sum, which the refused drawing and view lower.
  EXPECT_NE(transform_nfig_to_draw(&f.b), 1);
  const double* p = point_of(&f.b, f.flat);
  const double src[3] = {2, 3, 4};
  for (int r = 0; r < 3; ++r) {
    const double want = kFront[3 * r] * src[0] + kFront[3 * r + 1] * src[1] +
                        kFront[3 * r + 2] * src[2] + (r == 0 ? 40 : r == 1 ? 60 : 0);
    EXPECT_NEAR(p[r], want, 1e-12) << r;
  }
  const double* q = point_of(&f.b, f.drawn);
  EXPECT_EQ(q[0], 4);
  EXPECT_EQ(q[1], 5);
  EXPECT_EQ(static_cast<const gco::plane*>(f.b.slots[f.solid].record)->org[2], 5);
  EXPECT_EQ(point_of(&f.b, f.member)[0], 7);
  for (int k = 0; k < f.b.count; ++k) EXPECT_EQ(f.b.slots[k].id, k < 2 ? (k ? 600 : 500) : 100 + k);
  EXPECT_TRUE(log.has("INFO : found single view drawing in nfig (miptr = 500, gco_id = 0)\n"));
  EXPECT_TRUE(log.has("INFO : nfig view found (miptr = 600, gco_id = 1)\n"));
  // The transform as applied to a row p: the transpose of the view's matrix.
  EXPECT_TRUE(log.has("INFO : nfig model to draw transform matrix is \n"
                      "0.500000 0.000000 0.000000\n0.000000 0.000000 -0.500000\n"
                      "0.000000 0.500000 0.000000\n40.000000 60.000000 0.000000\n"))
      << log.str();
}

// Without a single-view drawing, its view, or anything to count, nothing moves: -1.
TEST(FigureDrawing, NothingMovesWithoutDrawingViewOrCountedEntity) {
  struct miss_case {
    const char* what;
    int views;
    int view_drawing;
    bool drop_flat;
  } cases[] = {{"two views", 2, 500, false},
               {"view of another drawing", 1, 501, false},
               {"nothing counted", 1, 500, true}};
  for (const miss_case& c : cases) {
    SCOPED_TRACE(c.what);
    drawing_figure f(c.views, c.view_drawing);
    if (c.drop_flat) f.b.slots[f.flat].header->subordinate = 'g';
    captured_log log;
    EXPECT_EQ(transform_nfig_to_draw(&f.b), -1);
    EXPECT_EQ(point_of(&f.b, f.flat)[1], 3);
    for (int k = 2; k < f.b.count; ++k) EXPECT_EQ(f.b.slots[k].id, 100 + k);
    EXPECT_FALSE(log.has("transform matrix"));
  }
  gco_block empty;
  EXPECT_EQ(transform_nfig_to_draw(&empty), -1);
  EXPECT_EQ(transform_nfig_to_draw(nullptr), -1);
}

// ---- model cross-hatches ----

gco::xhatch* hatch_of_lines(const std::vector<double>& ends) {
  gco::xhatch* x = create_xhatch(-1);
  x->nlines = static_cast<int32_t>(ends.size() / 4);
  x->lines = new gco::xhatch_line*[x->nlines];
  for (int i = 0; i < x->nlines; ++i) {
    x->lines[i] = new gco::xhatch_line;
    x->lines[i]->start = {ends[4 * i], ends[4 * i + 1]};
    x->lines[i]->end = {ends[4 * i + 2], ends[4 * i + 3]};
  }
  return x;
}

// (x, y, 0) (M H^T) + T, x and y.
void closed_form(const gco_transform& T, const double H[9], double x, double y, double out[2]) {
  for (int j = 0; j < 2; ++j) {
    double a0 = 0, a1 = 0;  // (M H^T)[0][j], [1][j]
    for (int k = 0; k < 3; ++k) {
      a0 += T.m[0][k] * H[3 * j + k];
      a1 += T.m[1][k] * H[3 * j + k];
    }
    out[j] = x * a0 + y * a1 + T.t[j];
  }
}

// A quarter turn about z and a shift, and a hatch frame turned about x.
gco_transform quarter_turn() {
  gco_transform T;
  const double R[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) T.m[r][c] = R[r][c];
  T.t[0] = 100, T.t[1] = 200, T.t[2] = 7;
  return T;
}
const double kHatchFrame[9] = {1, 0, 0, 0, 0.6, 0.8, 0, -0.8, 0.6};

TEST(FigureDrawing, ModelHatchPlacedByItsOrientation) {
  const std::vector<double> ends = {0, 0, 10, 0, 1, 2, 3, -4};
  const gco_transform T = quarter_turn();
  struct orient_case {
    const char* what;
    int count;    // reals in the attribute; 0: none
    char kind;
    bool placed;
  } cases[] = {{"ten reals", 10, 'd', true},
               {"nine reals", 9, 'd', false},
               {"ten integers", 10, 'i', false},
               {"no attribute", 0, 'd', false}};
  for (const orient_case& c : cases) {
    SCOPED_TRACE(c.what);
    gco_block b;
    const int k = put(&b, GCO_XHATCH, hatch_of_lines(ends), 'm', 'n');
    if (c.count > 0) {
      if (c.kind == 'd') {
        double v[10];
        for (int i = 0; i < 9; ++i) v[i] = kHatchFrame[i];
        v[9] = 2.5;
        ASSERT_EQ(add_double_arr_attribute_k_u(&b, k, 31101, "MODEL_XHATCH_ORIENT", c.count, v, 'u'), 0);
      } else {
        const int32_t v[10] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
        ASSERT_EQ(add_int_arr_attribute_u(&b, k, 31101, "MODEL_XHATCH_ORIENT", c.count, v), 0);
      }
    }
    EXPECT_EQ(transform_model_xhatch(&b, k, T), 0);
    const auto* x = static_cast<const gco::xhatch*>(b.slots[k].record);
    for (int i = 0; i < 2; ++i) {
      const gco::drafting_xy* got[2] = {&x->lines[i]->start, &x->lines[i]->end};
      for (int e = 0; e < 2; ++e) {
        double want[2] = {ends[4 * i + 2 * e], ends[4 * i + 2 * e + 1]};
        if (c.placed) closed_form(T, kHatchFrame, want[0], want[1], want);
        EXPECT_NEAR(got[e]->x, want[0], 1e-12) << i << "," << e;
        EXPECT_NEAR(got[e]->y, want[1], 1e-12) << i << "," << e;
      }
    }
    int index = -1;
    EXPECT_EQ(find_attr_by_code(&b, k, 31101, &index), c.count > 0 && !c.placed ? 0 : -1);
    free_gco_block(&b);
  }
  // Another entity, or an index outside the block, is left alone.
  gco_block b;
  const int p = put(&b, GCO_POINT, create_point(100, 1, 2, 3), 'm', 'n');
  EXPECT_EQ(transform_model_xhatch(&b, p, T), 0);
  EXPECT_EQ(point_of(&b, p)[0], 1);
  EXPECT_EQ(transform_model_xhatch(&b, 9, T), 0);
  free_gco_block(&b);
}

// ---- the pass, with figure parts written by the fixture writer ----

// Model realm: a point (2, 3, 4) on layer 5 and a plane through (1, 2, 5). Drawing realm:
// the header entity naming drawing 2 and view 3, the drawing (number 4, sheet from
// (-30, -40), its one view 3), the view (number 7: a front view, draw x = model x and
// draw y = model z, origin (10, 20)), the mask record 4, and a drawing point (4, 5).
void write_drawing_figure(const std::string& folder) {
  const int pr = 1;
  part p;
  p.model.push_back(part_header());
  p.model.push_back(point_entity({2, 3, 4}, pr, 5));
  entity plane;
  plane.type = 88;
  plane.layer = 6;
  plane.subs = {words_sub(4416, {0}), reals_sub(4320, {0, 0, 1, -5}, pr),
                reals_sub(1472, {1, 2, 5, 1, 0, 0, 0, 1, 0}, pr)};
  p.model.push_back(plane);
  p.drawing = {drawing_index_entity(2, "DRW1", {{3, "DRW1 FRONT"}}, pr),
               drawing_entity(4, 0.1, {-30, -40, 420, 297}, 4, {0, 3}, pr), front_view_entity(pr),
               drawing_masks_entity(full_mask_words(), full_mask_words()), point_entity({4, 5, 0}, pr, 1, 1)};
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
}

// A model cross-hatch in frame 2 (kHatchFrame by rows) with two hatch lines.
void write_hatch_figure(const std::string& folder) {
  const int pr = 1;
  part p;
  p.model.push_back(part_header());
  entity hatch;
  hatch.type = 31;
  hatch.frame = 2;
  hatch.subs = {entity_list_sub(1, 0, {3}, pr), reals_sub(1024, {0, 0, 10, 0}, pr),
                reals_sub(1024, {1, 2, 3, -4}, pr)};
  p.model.push_back(hatch);
  std::array<double, 9> frame;
  for (int k = 0; k < 9; ++k) frame[k] = kHatchFrame[k];
  p.frames = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, frame};
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
}

struct FigureDrawingPass : rezur_test::figure_pass_test {
  FigureDrawingPass() { draft_mode = 2; }  // drawings and views are read
};

using rezur_test::add_figure_detail;
using rezur_test::add_figure_instance;
using rezur_test::live_slots;

// p R + t of the instance, by rows.
void place(const gco_transform& T, const double p[3], double out[3]) {
  for (int j = 0; j < 3; ++j)
    out[j] = p[0] * T.m[0][j] + p[1] * T.m[1][j] + p[2] * T.m[2][j] + T.t[j];
}

// Conversion on, a drawing-realm detail: the model point goes onto the drawing, the plane
// and the drawing point are only placed; every copy is a standalone drawing-realm entity of
// the instance's drawing.
TEST_F(FigureDrawingPass, DrawingFigureJoinsTheInstancesDrawing) {
  write_drawing_figure(tmp.file("lib/drawfig"));
  read_options.convert_draw_nfig = 1;
  const int d = add_figure_detail(&block, "DRAWFIG", 'd', 4);
  const gco_transform T = quarter_turn();
  add_figure_instance(&block, d, T, 'd', 9);
  const int first = block.count;
  captured_log log;
  ASSERT_EQ(find_and_read_nfig_parts(&block, nullptr), 0) << log.str();
  const std::vector<int> points = live_slots(block, first, GCO_POINT);
  const std::vector<int> planes = live_slots(block, first, GCO_PLANE);
  ASSERT_EQ(points.size(), 2u) << log.str();
  ASSERT_EQ(planes.size(), 1u) << log.str();
  // Model (2, 3, 4) on the drawing: (2, 4, -3) + (10 + 30, 20 + 40, 0); the drawing point
  // (4, 5, 0) and the plane's origin (1, 2, 5) as they were; then the instance.
  const double on_drawing[3] = {42, 64, -3}, drawn[3] = {4, 5, 0}, origin[3] = {1, 2, 5};
  double want_model[3], want_drawn[3], want_origin[3];
  place(T, on_drawing, want_model);
  place(T, drawn, want_drawn);
  place(T, origin, want_origin);
  int matched = 0;
  for (int k : points) {
    const double* p = point_of(&block, k);
    for (const double* w : {want_model, want_drawn})
      if (std::fabs(p[0] - w[0]) < 1e-4 && std::fabs(p[1] - w[1]) < 1e-4 && std::fabs(p[2] - w[2]) < 1e-4)
        ++matched;
  }
  EXPECT_EQ(matched, 2) << point_of(&block, points[0])[0] << " " << point_of(&block, points[0])[1]
                        << " " << point_of(&block, points[1])[0] << " " << point_of(&block, points[1])[1];
  const auto* pl = static_cast<const gco::plane*>(block.slots[planes[0]].record);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(pl->org[j], want_origin[j], 1e-4) << j;
  for (int k : {points[0], points[1], planes[0]}) {
    const entity_header* h = block.slots[k].header;
    EXPECT_EQ(h->realm, 'd') << k;
    EXPECT_EQ(h->realm_id, 9) << k;
    EXPECT_EQ(h->subordinate, 'n') << k;
  }
  // The figure's drawing and view do not come along.
  EXPECT_TRUE(live_slots(block, first, GCO_DRAWING).empty());
  EXPECT_TRUE(live_slots(block, first, GCO_VIEW).empty());
  const std::string l = log.str();
  EXPECT_NE(l.find("INFO : found single view drawing in nfig (miptr = "), std::string::npos) << l;
  EXPECT_NE(l.find("INFO : nfig view found (miptr = "), std::string::npos);
  EXPECT_NE(l.find("INFO : nfig model to draw transform matrix is \n"), std::string::npos);
  EXPECT_NE(l.find(", type 1, realm m, orig_layer = 5\n"), std::string::npos) << l;
  EXPECT_NE(l.find(", type 22, realm m, orig_layer = 6\n"), std::string::npos);
  EXPECT_NE(l.find(", type 1, realm d, orig_layer = "), std::string::npos);
  EXPECT_NE(l.find(" (type 1) transformed to draw\n"), std::string::npos);
  EXPECT_EQ(l.find(" (type 22) transformed to draw\n"), std::string::npos);
  EXPECT_NE(l.find("for drawing realm 9\n"), std::string::npos);
  EXPECT_NE(l.find("Delete figure drawing DRW1\n"), std::string::npos);
  EXPECT_NE(l.find("Delete figure view FRONT\n"), std::string::npos);
}

// The same figure under a model-realm detail: nothing goes onto the drawing; with conversion
// on the copies' model entities become members ('g', "usage change" logged), with it off
// they stay standalone.
TEST_F(FigureDrawingPass, ModelDetailKeepsItsFigureInTheModel) {
  write_drawing_figure(tmp.file("lib/drawfig"));
  for (int convert : {1, 0}) {
    SCOPED_TRACE(convert);
    free_gco_block(&block);
    read_options.convert_draw_nfig = convert;
    const int d = add_figure_detail(&block, "DRAWFIG", 'm', 0);
    add_figure_instance(&block, d, gco_transform{}, 'm', 0);
    const int first = block.count;
    captured_log log;
    ASSERT_EQ(find_and_read_nfig_parts(&block, nullptr), 0) << log.str();
    int model_point = -1;
    for (int k : live_slots(block, first, GCO_POINT))
      if (block.slots[k].header->realm == 'm') model_point = k;
    ASSERT_GE(model_point, 0) << log.str();
    EXPECT_EQ(point_of(&block, model_point)[1], 3);
    EXPECT_EQ(block.slots[model_point].header->subordinate, convert ? 'g' : 'n');
    EXPECT_EQ(log.has("INFO : usage change from 'n', on nfig entity " + std::to_string(model_point) +
                      ", type 1\n"),
              convert == 1)
        << log.str();
    EXPECT_FALSE(log.has("transform matrix"));
    EXPECT_FALSE(log.has("transformed to draw"));
  }
}

// A model cross-hatch of a figure is placed through its frame at every instance and loses
// its orientation attribute.
TEST_F(FigureDrawingPass, FigureHatchIsPlacedThroughItsFrame) {
  write_hatch_figure(tmp.file("lib/hatchfig"));
  const int d = add_figure_detail(&block, "HATCHFIG", 'm', 0);
  const gco_transform T = quarter_turn();
  add_figure_instance(&block, d, T, 'm', 0);
  const int first = block.count;
  captured_log log;
  ASSERT_EQ(find_and_read_nfig_parts(&block, nullptr), 0) << log.str();
  const std::vector<int> hatches = live_slots(block, first, GCO_XHATCH);
  ASSERT_EQ(hatches.size(), 1u) << log.str();
  const auto* x = static_cast<const gco::xhatch*>(block.slots[hatches[0]].record);
  ASSERT_EQ(x->nlines, 2);
  const double ends[8] = {0, 0, 10, 0, 1, 2, 3, -4};
  for (int i = 0; i < 2; ++i) {
    const gco::drafting_xy* got[2] = {&x->lines[i]->start, &x->lines[i]->end};
    for (int e = 0; e < 2; ++e) {
      double want[2];
      closed_form(T, kHatchFrame, ends[4 * i + 2 * e], ends[4 * i + 2 * e + 1], want);
      EXPECT_NEAR(got[e]->x, want[0], 1e-4) << i << "," << e;
      EXPECT_NEAR(got[e]->y, want[1], 1e-4) << i << "," << e;
    }
  }
  int index = -1;
  EXPECT_EQ(find_attr_by_code(&block, hatches[0], 31101, &index), -1);
}

}  // namespace
