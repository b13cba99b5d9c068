// NX curves, splines and sketches into an annotation's dimension2: graphics in the plane of
// its first text, checked against closed forms, and pcurve entities named by pcurve
// graphics.

#include <cmath>
#include <numbers>
#include <string>

#include "dbio/src/UG/RD_UG/csol/nx_curve_read.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_dim2_curves.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/pcurve.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct ug_pmi_dim2_curves : ug_fixture {
  tag_t part = 0;
  gco_block block;
  gco::dimension2* d = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    progress_log.debug = 1;
    start();
    ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &part), 0);
    ASSERT_EQ(grow_gco_block(&block, 4), 0);
    // Three entities before the annotation's; ids unlike their indices.
    for (int i = 0; i < 3; ++i) {
      block.slots[i].id = 700 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    }
    block.count = 3;
    d = with_text(identity());
  }
  void TearDown() override {
    free_dimension2(&d);
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  struct frame {
    double m[3][3];
  };
  static frame identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }
  static gco::dimension2* with_text(const frame& f) {
    gco::dimension2* r = create_dimension2(1);
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t->orient[i][j] = f.m[i][j];
    append_dim2_text(r, t);
    return r;
  }
  tag_t line(const double a[3], const double b[3]) {
    nx_curve_line l;
    for (int k = 0; k < 3; ++k) l.start_point[k] = a[k], l.end_point[k] = b[k];
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  tag_t matrix(const double m[9]) {
    tag_t t = 0;
    EXPECT_EQ(UF_CSYS_create_matrix(m, &t), 0);
    return t;
  }
  tag_t arc(const double m[9], const double centre[3], double radius, double a0, double a1) {
    nx_curve_arc a;
    a.matrix_tag = matrix(m);
    for (int k = 0; k < 3; ++k) a.arc_center[k] = centre[k];
    a.radius = radius;
    a.start_angle = a0;
    a.end_angle = a1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_arc(&a, &t), 0);
    return t;
  }
  // A Bezier spline of n (3 or 4) homogeneous poles (x w, y w, z w, w).
  tag_t spline(const double* poles, int n = 3) {
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    tag_t t = 0;
    int kf = 0, pf = 0;
    EXPECT_EQ(UF_MODL_create_spline(n, n, n == 3 ? knots + 1 : knots, poles, &t, &kf, &pf), 0);
    return t;
  }
  // Whether the one-curve reader is in this build (it belongs to the sweep profiles).
  bool curve_reader_built() {
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    gco_block probe;
    grow_gco_block(&probe, 1);
    int type = 0;
    const bool built = read_nx_curve(line(a, b), &probe.slots[0], &type) == 0;
    if (built) {
      probe.slots[0].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
      probe.count = 1;
    }
    free_gco_block(&probe);
    return built;
  }
};

#define NEED_CURVE_READER()                                                   \
  ASSERT_TRUE(curve_reader_built()) << "read_nx_curve"

TEST_F(ug_pmi_dim2_curves, lines_land_in_the_text_frame) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  const tag_t t = line(a, b);
  ASSERT_EQ(UF_OBJ_set_color(t, 186), 0);
  // Text axes as the orient's columns: identity, then X' = (0, 1, 0), Y' = (-1, 0, 0).
  const frame turned = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const struct {
    frame f;
    double x0, y0, x1, y1;
  } cases[] = {{identity(), 0, 0, 10, 0}, {turned, 0, 0, 0, -10}};
  for (const auto& c : cases) {
    gco::dimension2* r = with_text(c.f);
    ASSERT_EQ(add_ug_curve_to_dim2(r, t, UF_line_type, 0), 0);
    ASSERT_EQ(r->ngraphics, 1);
    const gco::graphics* g = r->graphics[0];
    EXPECT_EQ(g->type, 0);
    EXPECT_EQ(g->sub_type, 0);
    EXPECT_NEAR(g->dim_graphics.dim_line.start.x, c.x0, 1e-12);
    EXPECT_NEAR(g->dim_graphics.dim_line.start.y, c.y0, 1e-12);
    EXPECT_NEAR(g->dim_graphics.dim_line.end.x, c.x1, 1e-12);
    EXPECT_NEAR(g->dim_graphics.dim_line.end.y, c.y1, 1e-12);
    EXPECT_EQ(g->colour, get_ug_colour_rgb(186));
    EXPECT_EQ(g->visible, 'y');
    EXPECT_EQ(g->line_font, 1);
    EXPECT_EQ(g->line_density, 1);
    EXPECT_EQ(g->line_width, -1.0);
    EXPECT_EQ(g->nsymbols, 0);
    free_dimension2(&r);
  }
  // Types other than lines, arcs and splines add nothing and succeed.
  const double p[3] = {1, 2, 3};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(p, &point), 0);
  EXPECT_EQ(add_ug_curve_to_dim2(d, point, UF_point_type, 0), 0);
  EXPECT_EQ(d->ngraphics, 0);
}

TEST_F(ug_pmi_dim2_curves, a_record_without_text_takes_no_curve) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  const tag_t t = line(a, b);
  gco::dimension2* bare = create_dimension2(1);
  const struct {
    int (*add)(tag_t, gco::dimension2*);
    const char* message;
  } cases[] = {
      {add_line_to_dim2, "ERROR: Can't add line to dim2 - no text (orient)\n"},
      {add_arc_to_dim2, "ERROR: Can't add arc to dim2 - no text (orient)\n"},
      {add_spline_to_dim2, "ERROR: Can't add graphics to dim2 - no text (orient)\n"},
      {add_sketch_to_dim2, "ERROR: Can't add sketch to dim2 - no text (orient)\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.add(t, bare), -1) << c.message;
    EXPECT_TRUE(logged(c.message)) << c.message;
  }
  EXPECT_EQ(add_ug_curve_to_dim2(bare, t, UF_line_type, 0), -1);
  EXPECT_EQ(add_sketch_pcurves_to_dim2(t, bare, &block, &block.count), -1);
  EXPECT_EQ(bare->ngraphics, 0);
  free_dimension2(&bare);
}

// The arc's centre is given in its matrix's axes; a millimetre part in an inch run scales
// centre and radius by 1/25.4, an inch part in a millimetre run by 25.4; angles stay.
TEST_F(ug_pmi_dim2_curves, arcs_scaled_by_the_part_and_run_units) {
  const double turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // rows X, Y, Z
  const double c[3] = {2, 3, 0};
  const tag_t t = arc(turned, c, 4, 0.25, 2.0);
  const double model[2] = {-3, 2};  // 2 X + 3 Y
  const struct {
    double part, run, f;
  } cases[] = {{1, 25.4, 1 / 25.4}, {1, 1, 1}, {25.4, 1, 25.4}, {25.4, 25.4, 1}};
  for (const auto& k : cases) {
    ug_read_state.unit_factor = k.part;
    run_options.units_factor = k.run;
    gco::dimension2* r = with_text(identity());
    ASSERT_EQ(add_ug_curve_to_dim2(r, t, UF_circle_type, 0), 0);
    ASSERT_EQ(r->ngraphics, 1);
    const gco::graphics_arc& g = r->graphics[0]->dim_graphics.dim_arc;
    EXPECT_EQ(r->graphics[0]->sub_type, 1);
    EXPECT_NEAR(g.origin.x, model[0] * k.f, 1e-12) << k.part << " " << k.run;
    EXPECT_NEAR(g.origin.y, model[1] * k.f, 1e-12);
    EXPECT_NEAR(g.radius, 4 * k.f, 1e-12);
    EXPECT_EQ(g.start_angle, 0.25);
    EXPECT_EQ(g.end_angle, 2.0);
    free_dimension2(&r);
  }
}

// A spline straight within 0.1 but not 0.01 becomes a line on the second try; one that is
// neither straight nor circular adds nothing.
TEST_F(ug_pmi_dim2_curves, splines_become_lines_or_nothing) {
  const struct {
    double bulge;
    int result, graphics;
  } cases[] = {{0.0, 0, 1}, {0.05, 0, 1}, {4.0, -1, 0}};
  for (const auto& c : cases) {
    // An S through (0, 0) and (10, 0) whose inner poles lie the bulge off the chord.
    const double poles[16] = {0, 0, 0, 1, 3, c.bulge, 0, 1, 7, -c.bulge, 0, 1, 10, 0, 0, 1};
    gco::dimension2* r = with_text(identity());
    EXPECT_EQ(add_spline_to_dim2(spline(poles, 4), r), c.result) << c.bulge;
    ASSERT_EQ(r->ngraphics, c.graphics) << c.bulge;
    if (c.graphics) {
      const gco::graphics_line& g = r->graphics[0]->dim_graphics.dim_line;
      EXPECT_NEAR(g.start.x, 0, 1e-9);
      EXPECT_NEAR(g.start.y, 0, 1e-9);
      EXPECT_NEAR(g.end.x, 10, 1e-9);
      EXPECT_NEAR(g.end.y, 0, 1e-9);
    }
    free_dimension2(&r);
  }
  EXPECT_TRUE(logged("INFO : pcurve can not be approxinmated to a line or arc - missing graphics\n"));
}

// A rational quarter circle of radius 2 about (1, 1) with identity frames: the arc graphic
// keeps 0 .. pi/2, its ends and mid point on the circle.
TEST_F(ug_pmi_dim2_curves, a_circular_spline_keeps_its_quarter) {
  const double w = std::sqrt(0.5);
  const double poles[12] = {3, 1, 0, 1, 3 * w, 3 * w, 0, w, 1, 3, 0, 1};
  ASSERT_EQ(add_spline_to_dim2(spline(poles), d), 0);
  ASSERT_EQ(d->ngraphics, 1);
  ASSERT_EQ(d->graphics[0]->sub_type, 1);
  const gco::graphics_arc& g = d->graphics[0]->dim_graphics.dim_arc;
  EXPECT_NEAR(g.origin.x, 1, 1e-6);
  EXPECT_NEAR(g.origin.y, 1, 1e-6);
  EXPECT_NEAR(g.radius, 2, 1e-6);
  EXPECT_NEAR(g.start_angle, 0, 1e-6);
  EXPECT_NEAR(g.end_angle, kPi / 2, 1e-6);
  EXPECT_TRUE(logged("INFO : start - end quad reversed\n"));
}

TEST_F(ug_pmi_dim2_curves, sketches_give_their_segments_only) {
  const double m9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double a[3] = {1, 1, 0}, b[3] = {4, 5, 0}, c[3] = {0, 0, 0};
  nx_curve_conic e;
  e.matrix_tag = matrix(m9);
  e.end_param = kPi;
  e.k1 = 3;
  e.k2 = 1;
  tag_t ellipse = 0;
  ASSERT_EQ(UF_CURVE_create_conic(&e, &ellipse), 0);
  const tag_t circle = arc(m9, c, 2, 0, 2 * kPi);
  const tag_t segment = line(a, b);
  const auto sketch_of = [&](const char* name, const std::vector<tag_t>& geoms) {
    tag_t none = 0, s = 0;
    EXPECT_EQ(UF_SKET_initialize_sketch(name, &none), 0);
    const double plane[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
    const tag_t objs[2] = {0, 0};
    const int refs[2] = {0, 0};
    EXPECT_EQ(UF_SKET_create_sketch(name, 2, plane, objs, refs, 0, &s), 0);
    EXPECT_EQ(UF_SKET_add_objects(s, static_cast<int>(geoms.size()), geoms.data()), 0);
    EXPECT_EQ(UF_SKET_terminate_sketch(), 0);
    return s;
  };
  // A circle adds no graphic and no line.
  const std::string before = log();
  EXPECT_EQ(add_sketch_to_dim2(sketch_of("SK1", {circle}), d), 0);
  EXPECT_EQ(d->ngraphics, 0);
  EXPECT_EQ(log().find("INFO : Sketch ent", before.size()), std::string::npos);
  // An ellipse is named; the line becomes one graphic.
  EXPECT_EQ(add_sketch_to_dim2(sketch_of("SK2", {ellipse, segment}), d), 0);
  EXPECT_TRUE(logged("INFO : Sketch ent 0 is CONIC type 'e' only type 'a' (ARC) supported\n"));
  EXPECT_TRUE(logged("INFO : Sketch ent 1 is STRING, num_segs = 1\n"));
  ASSERT_EQ(d->ngraphics, 1);
  const gco::graphics_line& g = d->graphics[0]->dim_graphics.dim_line;
  EXPECT_NEAR(g.start.x, 1, 1e-12);
  EXPECT_NEAR(g.start.y, 1, 1e-12);
  EXPECT_NEAR(g.end.x, 4, 1e-12);
  EXPECT_NEAR(g.end.y, 5, 1e-12);
}

// A sketch's line and circle as pcurve entities after the running index, each named by a
// leader pcurve graphic; the first new slot skips the annotation's own.
TEST_F(ug_pmi_dim2_curves, sketch_entities_as_pcurves) {
  const double m9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double a[3] = {1, 1, 0}, b[3] = {4, 5, 0}, c[3] = {0, 0, 0};
  const tag_t segment = line(a, b), circle = arc(m9, c, 2, 0, 2 * kPi);
  tag_t none = 0, s = 0;
  ASSERT_EQ(UF_SKET_initialize_sketch("SKP", &none), 0);
  const double plane[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
  const tag_t objs[2] = {0, 0};
  const int refs[2] = {0, 0};
  ASSERT_EQ(UF_SKET_create_sketch("SKP", 2, plane, objs, refs, 0, &s), 0);
  const tag_t geoms[2] = {segment, circle};
  ASSERT_EQ(UF_SKET_add_objects(s, 2, geoms), 0);
  ASSERT_EQ(UF_SKET_terminate_sketch(), 0);
  int index = 2;  // the annotation's slot, in use
  EXPECT_EQ(add_sketch_pcurves_to_dim2(s, d, &block, &index), 0);
  EXPECT_EQ(index, 4);
  ASSERT_EQ(block.count, 5);
  ASSERT_EQ(d->ngraphics, 2);
  for (int i = 0; i < 2; ++i) {
    const int id = 3 + i;
    EXPECT_EQ(d->graphics[i]->type, 2);
    EXPECT_EQ(d->graphics[i]->sub_type, 3);
    EXPECT_EQ(d->graphics[i]->dim_graphics.dim_pcurve, id);
    ASSERT_EQ(block.slots[id].header->type, GCO_PCURVE) << id;
    EXPECT_EQ(block.slots[id].header->subordinate, 'g');
  }
  // Sampled: the line's ends, and the circle's points at radius 2.
  const double params[3] = {0, 0.3, 1};
  double p[9];
  ASSERT_EQ(eval_gco_curve(&block, 3, 3, params, 1, p), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(p[k], a[k], 1e-9);
    EXPECT_NEAR(p[6 + k], b[k], 1e-9);
  }
  ASSERT_EQ(eval_gco_curve(&block, 4, 3, params, 1, p), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(std::hypot(p[3 * i], p[3 * i + 1]), 2, 1e-9) << i;
}

// A slot in use is never overwritten: the curve is refused and the entity there stays.
TEST_F(ug_pmi_dim2_curves, a_slot_in_use_is_not_overwritten) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  const tag_t t = line(a, b);
  int index = 1;  // slot 2 holds an entity
  EXPECT_EQ(add_curve_pcurves_data_to_dim2(t, d, &block, &index), -2);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(block.count, 3);
  EXPECT_EQ(block.slots[2].id, 702);
  EXPECT_EQ(block.slots[2].header->type, GCO_POINT);
  EXPECT_EQ(d->ngraphics, 0);
  EXPECT_TRUE(logged("ERROR: no free slot 2 for curve "));
}

TEST_F(ug_pmi_dim2_curves, a_curve_read_into_the_block_keeps_its_display) {
  NEED_CURVE_READER();
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  const tag_t t = line(a, b);
  ASSERT_EQ(UF_OBJ_set_color(t, 186), 0);
  ASSERT_EQ(UF_OBJ_set_layer(t, 7), 0);
  ASSERT_EQ(UF_OBJ_set_blank_status(t, 1), 0);
  int count = block.count;
  ASSERT_EQ(add_nx_curve_to_block(t, &block, &count), 0);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(block.count, 4);
  const gco_slot& s = block.slots[3];
  EXPECT_EQ(s.id, static_cast<int>(t));
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_STRING);
  EXPECT_EQ(s.header->layer, 7);
  EXPECT_EQ(s.header->visible, 'n');
  EXPECT_EQ(s.header->subordinate, 'n');
  int32_t system = 0, rgb = 0;
  ASSERT_EQ(get_colour_attr(&block, 3, &system, &rgb), 0);
  EXPECT_EQ(system, 100);
  EXPECT_EQ(rgb, get_ug_colour_rgb(186));
  // A tag that names nothing adds nothing.
  EXPECT_EQ(add_nx_curve_to_block(t + 999, &block, &count), -1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(block.count, 4);
}

// A curve as a pcurve entity after the running index, named by a leader pcurve graphic; a
// curve that cannot be read leaves the index where it was.
TEST_F(ug_pmi_dim2_curves, curves_as_pcurve_entities) {
  NEED_CURVE_READER();
  const double a[3] = {1, 2, 3}, b[3] = {4, 6, 3};
  const tag_t t = line(a, b);
  int index = 2;  // the annotation's slot
  EXPECT_EQ(add_curve_pcurves_data_to_dim2(NULL_TAG, d, &block, &index), -1);
  EXPECT_EQ(add_curve_pcurves_data_to_dim2(t + 999, d, &block, &index), -2);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(block.count, 3);
  EXPECT_EQ(add_curve_pcurves_data_to_dim2(t, d, &block, &index), 0);
  EXPECT_EQ(index, 3);
  ASSERT_EQ(block.count, 4);
  ASSERT_EQ(block.slots[3].header->type, GCO_PCURVE);
  EXPECT_EQ(block.slots[3].header->subordinate, 'g');
  ASSERT_EQ(d->ngraphics, 1);
  EXPECT_EQ(d->graphics[0]->type, 2);
  EXPECT_EQ(d->graphics[0]->sub_type, 3);
  EXPECT_EQ(d->graphics[0]->dim_graphics.dim_pcurve, 3);
  const double params[2] = {0, 1};
  double p[6];
  ASSERT_EQ(eval_gco_curve(&block, 3, 2, params, 1, p), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(p[k], a[k], 1e-9);
    EXPECT_NEAR(p[3 + k], b[k], 1e-9);
  }
}

// Two points of a centreline: one pcurve entity (mark 'g') through an NX line that is gone
// again, one pcurve graphic of type -1 coloured as the first sub-text.
TEST_F(ug_pmi_dim2_curves, points_as_pcurves) {
  NEED_CURVE_READER();
  d->text[0]->nstxt = 1;
  d->text[0]->stxt = new gco::stxt*[1];
  d->text[0]->stxt[0] = create_dim2_text(0);
  d->text[0]->stxt[0]->params.colour = 0x00ff00;
  const double pts[6] = {0, 0, 1, 0, 5, 1};
  int index = 3;
  EXPECT_EQ(add_points_as_pcurves_to_dim2(&block, &index, d, pts, 1), 0);
  EXPECT_EQ(index, 3);
  tag_t last = 0;
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const tag_t probe = line(a, b);
  EXPECT_EQ(add_points_as_pcurves_to_dim2(&block, &index, d, pts, 2), 0);
  EXPECT_EQ(index, 4);
  ASSERT_EQ(block.count, 4);
  ASSERT_EQ(d->ngraphics, 1);
  EXPECT_EQ(d->graphics[0]->type, -1);
  EXPECT_EQ(d->graphics[0]->sub_type, 3);
  EXPECT_EQ(d->graphics[0]->dim_graphics.dim_pcurve, 3);
  EXPECT_EQ(d->graphics[0]->colour, 0x00ff00);
  ASSERT_EQ(block.slots[3].header->type, GCO_PCURVE);
  EXPECT_EQ(block.slots[3].header->subordinate, 'g');
  const double params[2] = {0, 1};
  double p[6];
  ASSERT_EQ(eval_gco_curve(&block, 3, 2, params, 1, p), 0);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[k], pts[k], 1e-9);
  // The NX line made for it is deleted: the next object after the probe is gone.
  last = static_cast<tag_t>(block.slots[3].id);
  EXPECT_GT(last, probe);
  EXPECT_NE(UF_OBJ_ask_status(last), 3);
}

}  // namespace
