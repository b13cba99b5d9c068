// The NX reader's curve, surface and datum records: the builders against closed forms
// (samples of the pcurves against the Bernstein form of the NX spline), the traceline and
// datum plane readers on stand-in parts, in run units.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records_pending.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "platform/nxopen/nxopen.h"
#include "geometry/surfaces/psurface_eval.h"
#include "gco/records/psurface.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// The NX cubic of 4 poles on knots 0 0 0 0 1 1 1 1 at t (homogeneous poles x w, y w, z w, w).
void bezier_point(const double* poles, double t, double out[3]) {
  // The four cubic Bernstein weights sum to 1 for any t; at t = 0.5 they are 0.125, 0.375, 0.375
  // and 0.125.
  const double b[4] = {(1 - t) * (1 - t) * (1 - t), 3 * t * (1 - t) * (1 - t),
                       3 * t * t * (1 - t), t * t * t};
  // The sum runs over all four homogeneous coordinates first and divides by the summed weight
  // last. Dividing pole by pole would give another curve as soon as the weights differ. With a
  // first weight of 2, t = 0 sums to (2, 0, 0, 2) and gives the point (1, 0, 0).
  double s[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 4; ++c) s[c] += b[i] * poles[4 * i + c];
  for (int c = 0; c < 3; ++c) out[c] = s[c] / s[3];
}

// NX's full knot vector holds poles + order = 4 + 4 = 8 knots. A pcurve of the same spline holds
// 6, without the first and last.
const double kKnots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
const double kPoints[4][3] = {{1, 0, 0}, {2, 3, 0}, {5, 3, 1}, {6, 0, 2}};

// Turns the plain points into NX's homogeneous poles, with each coordinate already multiplied by
// its weight: (2, 3, 0) at weight 2 becomes 4, 6, 0, 2.
std::vector<double> poles_with_weights(const double w[4]) {
  std::vector<double> p;
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 3; ++c) p.push_back(kPoints[i][c] * w[i]);
    p.push_back(w[i]);
  }
  return p;
}

// Samples the pcurve over its own range against the spline over (start, end).
void expect_samples_match(gco::pcurve* pc, const std::vector<double>& poles, double start,
                          double end) {
  for (int i = 0; i <= 10; ++i) {
    // The pcurve is sampled over 0 to 1 even when trimmed, so u is mapped onto the spline's own
    // parameter: for 0.2 to 0.8, u = 0.1 compares with the spline at 0.26.
    const double u = i / 10.0;
    double got[3] = {0, 0, 0}, want[3] = {0, 0, 0};
    // A fatal assertion in a helper leaves the helper alone; the calling test carries on and still
    // frees its pcurve.
    ASSERT_EQ(eval_pcurve_points(pc, 1, &u, 1, got), 0);
    bezier_point(poles.data(), start + u * (end - start), want);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1e-9) << "u " << u << " c " << c;
  }
}

TEST(ug_curve_builders, arc_takes_the_nx_rows_as_its_axes) {
  const double centre[3] = {1, 2, 3};
  struct row {
    double m[9];
  };
  // The identity reads the same by rows and by columns, so it cannot show a transposed matrix. The
  // quarter turn about z can.
  const row cases[] = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {{0, 1, 0, -1, 0, 0, 0, 0, 1}}};
  for (const row& r : cases) {
    gco::conic* c = nullptr;
    ASSERT_EQ(make_gco_arc(0.5, 2.0, centre, 5.0, r.m, &c), 0);
    EXPECT_EQ(c->type, 'a');
    EXPECT_EQ(c->hmajor, 5.0);
    EXPECT_EQ(c->hminor, 0.0);
    EXPECT_EQ(c->theta, 0.0);
    EXPECT_EQ(c->start_angle, 0.5);
    EXPECT_EQ(c->end_angle, 2.0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c->vertex[i], centre[i]);
      // Row i of the NX matrix becomes column i of orient. In the second case m[1] = 1, the y of
      // the X row, must land in orient[1][0].
      for (int j = 0; j < 3; ++j) EXPECT_EQ(c->orient[j][i], r.m[3 * i + j]) << i << j;
    }
    free_conic(&c);
  }
}

// The builder picks the conic kind from the subtype argument and hands the angle and start
// parameter through as they are. Scaling a parabola's parameters to run units shows up in the
// RD_conic_UG reads further down.
TEST(ug_curve_builders, conic_kinds_by_subtype) {
  nx_curve_conic d;
  d.rotation_angle = 0.3;
  d.start_param = -1;
  d.end_param = 2;
  d.k1 = 4;
  d.k2 = 2;
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  struct row {
    int subtype;
    char kind;
    double hminor;
  };
  // A parabola has no second half axis, so its hminor must be 0 although k2 is 2 in the shared
  // input.
  const row cases[] = {{2, 'e', 2}, {3, 'p', 0}, {4, 'h', 2}};
  for (const row& r : cases) {
    gco::conic* c = nullptr;
    ASSERT_EQ(make_gco_conic(d, r.subtype, m, &c), 0) << r.subtype;
    EXPECT_EQ(c->type, r.kind);
    EXPECT_EQ(c->hminor, r.hminor);
    EXPECT_EQ(c->hmajor, 4.0);
    EXPECT_EQ(c->theta, 0.3);
    EXPECT_EQ(c->start_angle, -1.0);
    free_conic(&c);
  }
  // An unknown subtype must fail without setting the output, so a caller has nothing to free.
  gco::conic* none = nullptr;
  EXPECT_EQ(make_gco_conic(d, 5, m, &none), -1);
  EXPECT_EQ(none, nullptr);
}

TEST(ug_curve_builders, spline_whole_range_is_untrimmed_and_on_the_curve) {
  const double w[4] = {1, 1, 1, 1};
  const std::vector<double> poles = poles_with_weights(w);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(spline_to_pcurve(4, 4, 0.0, 1.0, kKnots, poles.data(), &pc), 0);
  EXPECT_EQ(pc->degree, 3);
  EXPECT_EQ(pc->npoints, 4);
  // Degree 3 with 4 points needs 4 + 3 - 1 = 6 knots. Dropping one end knot from each side of NX's
  // eight leaves 0 0 0 1 1 1.
  ASSERT_EQ(pcurve_knot_count(3, 4), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pc->knots[i], i < 3 ? 0.0 : 1.0) << i;
  EXPECT_EQ(pc->trim_flag, 0);
  EXPECT_EQ(pc->rational, 0);
  expect_samples_match(pc, poles, 0.0, 1.0);
  free_pcurve(&pc);
}

TEST(ug_curve_builders, spline_inner_range_is_trimmed_to_it) {
  const double w[4] = {1, 1, 1, 1};
  const std::vector<double> poles = poles_with_weights(w);
  gco::pcurve* pc = nullptr;
  // Nothing is asserted about how the trim is stored, just that evaluation over 0 to 1 covers the
  // asked range.
  ASSERT_EQ(spline_to_pcurve(4, 4, 0.2, 0.8, kKnots, poles.data(), &pc), 0);
  // Its ends are the spline's points at 0.2 and 0.8, and so is every sample between.
  expect_samples_match(pc, poles, 0.2, 0.8);
  free_pcurve(&pc);
}

TEST(ug_curve_builders, spline_weights_relative_to_the_first) {
  {
    // Equal weights cancel out, whatever their size. Divided by the first they all become 1, so
    // the curve must count as non-rational.
    const double w[4] = {2, 2, 2, 2};
    const std::vector<double> poles = poles_with_weights(w);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(spline_to_pcurve(4, 4, 0.0, 1.0, kKnots, poles.data(), &pc), 0);
    EXPECT_EQ(pc->rational, 0);
    // Points are stored four doubles apiece, the weight last, hence index 4 * i + 3.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pc->points[4 * i + 3], 1.0);
    expect_samples_match(pc, poles, 0.0, 1.0);
    free_pcurve(&pc);
  }
  const double w[4] = {2, 1, 1, 1};
  const std::vector<double> poles = poles_with_weights(w);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(spline_to_pcurve(4, 4, 0.0, 1.0, kKnots, poles.data(), &pc), 0);
  EXPECT_EQ(pc->rational, 1);
  // The origin is the first pole as NX stores it (twice the point).
  for (int c = 0; c < 3; ++c) {
    // Points are held relative to the origin, so adding it back gives the real coordinate. For x
    // the origin is 2 and the stored value is 1 - 2 = -1, which adds up to the pole's 1.
    EXPECT_EQ(pc->origin[c], 2 * kPoints[0][c]);
    EXPECT_EQ(pc->points[c], kPoints[0][c] - 2 * kPoints[0][c]);
  }
  EXPECT_EQ(pc->points[3], 1.0);
  // The second pole's weight relative to the first: 1 / 2 = 0.5.
  EXPECT_EQ(pc->points[7], 0.5);
  free_pcurve(&pc);
}

TEST(ug_curve_builders, spline_refusals_hand_nothing_out) {
  const double w[4] = {1, 1, 1, 1};
  const std::vector<double> poles = poles_with_weights(w);
  gco::pcurve* pc = nullptr;
  // An empty range cannot be trimmed to.
  EXPECT_EQ(spline_to_pcurve(4, 4, 0.5, 0.5, kKnots, poles.data(), &pc), -3);
  EXPECT_EQ(pc, nullptr);
  // Missing poles have their own code, -2, apart from the -3 of the empty range.
  EXPECT_EQ(spline_to_pcurve(4, 4, 0.0, 1.0, kKnots, nullptr, &pc), -2);
  EXPECT_EQ(pc, nullptr);
}

// Gives each read a fresh read state and a block with two slots taken, so whatever a reader adds
// starts at index 2. Tests open or create their own part.
struct ug_curve_reads : ug_fixture {
  tag_t part = 0;
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_TRUE(grow_gco_block(&block, 4) == 0);
    // Slots in use before the reads, with ids unlike their indices.
    for (int i = 0; i < 2; ++i) {
      // Ids 900 and 901 sit at indices 0 and 1, so code that mixes up a slot's id with its index
      // cannot pass by chance.
      block.slots[i].id = 900 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
      block.slots[i].record = create_point(0);
    }
    block.count = 2;
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  void open_fixture(const char* name) {
    const std::string file = path(name);
    // The test opens a copy under the fixture's path, which keeps the shared test data unchanged.
    // copy_file throws if the target already exists.
    std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/" + name, file);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
    UF_PART_free_load_status(&st);
  }
  std::vector<tag_t> objects_of(int type) {
    std::vector<tag_t> out;
    // A zero tag starts the cycle and a zero tag ends it; an error code ends it as well, leaving
    // what was found so far.
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, type, &t) == 0 && t;) out.push_back(t);
    return out;
  }
  // The id taken here and in has_colour is a slot index in the block, not the slot's own id:
  // callers pass 2 for the first record added.
  std::string tag_text(int id) {
    std::string t;
    get_tag_attr(&block, id, t);
    return t;
  }
  bool has_colour(int id) {
    int index = 0;
    return find_attr_by_code(&block, id, 1002, &index) == 0;
  }
};

TEST_F(ug_curve_reads, traceline_of_a_spline_becomes_a_pcurve_in_run_units) {
  open_fixture("traceline.prt");
  const std::vector<tag_t> traces = objects_of(UF_traceline_type);
  ASSERT_EQ(traces.size(), 3u);
  // Lengths are multiplied by unit_factor and divided by units_factor, here 25.4 / 1.
  ug_read_state.unit_factor = 25.4;  // an inch part in a millimetre run
  run_options.units_factor = 1.0;
  ASSERT_EQ(get_traceline_data(traces[0], &block), 0);
  ASSERT_EQ(block.count, 3);
  gco_slot* s = &block.slots[2];
  EXPECT_EQ(s->id, static_cast<int>(traces[0]));
  ASSERT_NE(s->header, nullptr);
  EXPECT_EQ(s->header->type, GCO_PCURVE);
  EXPECT_EQ(s->header->layer, 3);
  EXPECT_EQ(s->header->visible, 'n');  // blanked
  EXPECT_EQ(s->header->subordinate, 'n');
  EXPECT_EQ(tag_text(2), "TRACE_LINE_" + std::to_string(traces[0]));
  // NX colour 5 has an RGB value: the trace line carries it.
  ASSERT_GE(get_ug_colour_rgb(5), 0);
  EXPECT_TRUE(has_colour(2));
  // Both ends are the NX spline's ends, scaled by 25.4.
  NXOpen::Curve* shape =
      dynamic_cast<NXOpen::Traceline*>(NXOpen::NXObjectManager::Get(traces[0]))->AskShape();
  // Poles come back homogeneous, so the expected ends divide by the weight. The scale applies to
  // the coordinates and leaves the weight alone.
  nx_curve_spline sp;
  ASSERT_EQ(UF_CURVE_ask_spline_data(shape->Tag(), &sp), 0);
  auto* pc = static_cast<gco::pcurve*>(s->record);
  const double ends[2] = {0, 1};
  double got[6];
  // One call evaluates both parameters and packs the points one after the other: got[0..2] is the
  // start, got[3..5] the end.
  ASSERT_EQ(eval_pcurve_points(pc, 2, ends, 1, got), 0);
  const int last = sp.num_poles - 1;
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(got[c], 25.4 * sp.poles[0][c] / sp.poles[0][3], 1e-9);
    EXPECT_NEAR(got[3 + c], 25.4 * sp.poles[last][c] / sp.poles[last][3], 1e-9);
  }
  // NX allocates the knot and pole arrays for the caller, who has to release them with UF_free.
  UF_free(sp.knots);
  UF_free(sp.poles);
}

TEST_F(ug_curve_reads, traceline_that_is_no_spline_adds_nothing) {
  open_fixture("traceline.prt");
  const std::vector<tag_t> traces = objects_of(UF_traceline_type);
  ASSERT_EQ(traces.size(), 3u);
  // The two unusable shapes report differently: a line gives -1, while the shape that raises an
  // exception gives 0. A return of 0 therefore does not prove that a record was added; the block's
  // count does.
  EXPECT_EQ(get_traceline_data(traces[1], &block), -1);  // on a line
  EXPECT_TRUE(logged("INFO : Traceline is type 3 - unsupported"));
  EXPECT_EQ(get_traceline_data(traces[2], &block), 0);  // its shape is no curve: an exception
  EXPECT_EQ(block.count, 2);
  EXPECT_EQ(block.slots[2].record, nullptr);
}

TEST_F(ug_curve_reads, curve_readers_scale_lengths_only) {
  ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_english, &part), 0);
  ug_read_state.unit_factor = 25.4;  // an inch part in a millimetre run
  run_options.units_factor = 1.0;
  nx_curve_line l;
  l.start_point[0] = 1;
  l.end_point[0] = 2;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  gco_slot slot;
  ASSERT_EQ(RD_line_UG(line, &slot), 0);
  auto* str = static_cast<gco::string*>(slot.record);
  // Points are packed x, y, z, so index 3 is the x of the second point: 2 * 25.4 = 50.8.
  EXPECT_EQ(str->sections[0].points[0], 25.4);
  EXPECT_EQ(str->sections[0].points[3], 50.8);
  free_string(&str);
  const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  nx_curve_arc a;
  // The arc refers to its orientation by tag, so the matrix object has to exist first. The conics
  // below reuse it.
  ASSERT_EQ(UF_CSYS_create_matrix(m, &a.matrix_tag), 0);
  a.radius = 1;
  a.start_angle = 0.25;
  a.end_angle = 2.5;
  tag_t arc = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
  gco_slot arc_slot;
  ASSERT_EQ(RD_arc_UG(arc, &arc_slot), 0);
  auto* c = static_cast<gco::conic*>(arc_slot.record);
  EXPECT_EQ(c->hmajor, 25.4);
  EXPECT_EQ(c->start_angle, 0.25);
  EXPECT_EQ(c->end_angle, 2.5);
  EXPECT_EQ(c->orient[1][0], 1.0);  // the X row (0, 1, 0) is the first column
  free_conic(&c);
  // A parabola's parameters are lengths; an ellipse's are angles.
  struct row {
    int subtype;
    double start;
  };
  // Both cases start at -1. The parabola's becomes -1 * 25.4 = -25.4, the ellipse's stays -1.
  const row cases[] = {{UF_conic_parabola_subtype, -25.4}, {UF_conic_ellipse_subtype, -1.0}};
  for (const row& r : cases) {
    nx_curve_conic k;
    k.conic_type = r.subtype;
    k.matrix_tag = a.matrix_tag;
    k.start_param = -1;
    k.end_param = 1;
    k.k1 = 2;
    k.k2 = 1;
    tag_t conic = 0;
    ASSERT_EQ(UF_CURVE_create_conic(&k, &conic), 0);
    gco_slot cs;
    ASSERT_EQ(RD_conic_UG(conic, &cs), 0) << r.subtype;
    auto* g = static_cast<gco::conic*>(cs.record);
    EXPECT_EQ(g->start_angle, r.start) << r.subtype;
    // k1 is a length for both kinds: 2 * 25.4 = 50.8.
    EXPECT_EQ(g->hmajor, 50.8);
    free_conic(&g);
  }
  // A failed NX call leaves the record as it was and marks the read.
  ASSERT_EQ(nxk_fault("UF_CURVE_ask_line_data", 1, 1105043, 0), 0);
  gco_slot failed;
  EXPECT_EQ(RD_line_UG(line, &failed), -1);
  EXPECT_EQ(failed.record, nullptr);
  EXPECT_EQ(ug_read_state.error_flag, 1);
}

// Adds an empty metric part to the curve fixture, plus helpers that make a free-standing datum
// plane and one owned by a datum coordinate system.
struct ug_datum_reads : ug_curve_reads {
  void SetUp() override {
    ug_curve_reads::SetUp();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
  }
  tag_t fixed_plane(const double origin[3], const double normal[3]) {
    tag_t feature = 0;
    EXPECT_EQ(UF_MODL_create_fixed_dplane(origin, normal, &feature), 0);
    int n = 0;
    tag_t* objs = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_object(feature, &n, &objs), 0);
    // Creating the plane yields a feature, but the reader wants the datum plane object under it.
    // The tag is copied out before the array is freed; 0 means the feature had no object.
    const tag_t plane = n > 0 ? objs[0] : 0;
    UF_free(objs);
    return plane;
  }
  tag_t csys_plane() {
    using namespace NXOpen;
    Part* display = Session::GetSession()->Parts()->Display();
    Features::DatumCsysBuilder* b = display->Features()->CreateDatumCsysBuilder(nullptr);
    Matrix3x3 m;
    CartesianCoordinateSystem* cs =
        display->CoordinateSystems()->CreateCoordinateSystem(Point3d(0, 0, 0), m, false);
    b->SetCsys(cs);
    NXObject* made = b->Commit();
    b->Destroy();
    tag_t csys = 0, origin = 0, axes[3] = {}, planes[3] = {};
    // The builder's result is the feature as a whole, so its planes are asked for separately; the
    // first of the three serves.
    EXPECT_EQ(UF_MODL_ask_datum_csys_components(made->Tag(), &csys, &origin, axes, planes), 0);
    return planes[0];
  }
};

TEST_F(ug_datum_reads, surface_readers_leave_the_record_unset_on_failure) {
  const double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
  tag_t plane = 0;
  ASSERT_EQ(UF_MODL_create_plane(origin, normal, &plane), 0);
  gco_slot slot;
  // The slot is used again for the plane read below, so a refused read must leave it empty.
  EXPECT_EQ(read_bsurface_ug(plane, &slot), -1);  // no B-surface
  EXPECT_EQ(slot.record, nullptr);
  ASSERT_EQ(read_plane_ug(plane, &slot), 0);
  EXPECT_NE(slot.record, nullptr);
  auto* p = static_cast<gco::plane*>(slot.record);
  free_plane(&p);
}

TEST_F(ug_datum_reads, a_bsurface_reads_back_as_the_same_surface_in_run_units) {
  // A bilinear patch over (0,0,0) (10,0,1) (0,20,2) (10,20,5), read into an inch run.
  const double knots[4] = {0, 0, 1, 1};
  // The u index runs fastest: the second pole is (10, 0, 1), so u goes along x and v along y.
  const double poles[16] = {0, 0, 0, 1, 10, 0, 1, 1, 0, 20, 2, 1, 10, 20, 5, 1};
  tag_t surf = 0;
  int kf = 0, pf = 0;
  ASSERT_EQ(UF_MODL_create_bsurf(2, 2, 2, 2, knots, knots, poles, &surf, &kf, &pf), 0);
  run_options.units_factor = 25.4;
  gco_slot slot;
  ASSERT_EQ(read_bsurface_ug(surf, &slot), 0);
  auto* ps = static_cast<gco::psurface*>(slot.record);
  ASSERT_NE(ps, nullptr);
  for (double u : {0.0, 0.3, 1.0}) {
    for (double v : {0.0, 0.6, 1.0}) {
      const double uv[2] = {u, v};
      double x[3];
      ASSERT_EQ(eval_psurface_points(ps, 1, uv, x), 0);
      // Bilinear height from the four corner heights 0, 1, 2 and 5. At u = 0.3, v = 0.6 it is 0.12
      // + 0.84 + 0.9 = 1.86 before scaling.
      const double z = (1 - u) * (1 - v) * 0 + u * (1 - v) * 1 + (1 - u) * v * 2 + u * v * 5;
      EXPECT_NEAR(x[0], 10 * u / 25.4, 1e-12);
      EXPECT_NEAR(x[1], 20 * v / 25.4, 1e-12);
      EXPECT_NEAR(x[2], z / 25.4, 1e-12);
    }
  }
  free_psurface(&ps);
  // run_options is global, so the inch factor is put back for whatever runs next.
  run_options.units_factor = 1.0;
}

TEST_F(ug_datum_reads, plane_of_a_datum_csys_only_with_borders_on) {
  const tag_t plane = csys_plane();
  ASSERT_NE(plane, 0);
  // Skipping the plane counts as success: the return is 0, and the unchanged count and the log
  // line show the skip.
  EXPECT_EQ(get_datum_plane_data(plane, &block), 0);
  EXPECT_EQ(block.count, 2);
  EXPECT_TRUE(logged("INFO : Datum plane is subordinate to other axis system"));
  nx_read_options.create_datum_plane_border = 1;
  EXPECT_EQ(get_datum_plane_data(plane, &block), 0);
  EXPECT_EQ(block.count, 3);
  EXPECT_EQ(block.slots[2].header->type, GCO_PLANE);
}

TEST_F(ug_datum_reads, metric_plane_in_an_inch_run) {
  // Divided by 25.4 the origin becomes 1, 2, -10. The normal already has length 1, since 0.36 +
  // 0.64 = 1, and must not be scaled.
  const double origin[3] = {25.4, 50.8, -254}, normal[3] = {0, 0.6, 0.8};
  const tag_t plane = fixed_plane(origin, normal);
  ug_read_state.unit_factor = 1.0;
  run_options.units_factor = 25.4;
  ASSERT_EQ(get_datum_plane_data(plane, &block), 0);
  ASSERT_EQ(block.count, 3);
  const gco_slot& s = block.slots[2];
  EXPECT_EQ(s.id, static_cast<int>(plane));
  EXPECT_EQ(s.header->type, GCO_PLANE);
  auto* p = static_cast<gco::plane*>(s.record);
  // Points of the read plane: its origin scaled, and the scaled NX origin on it.
  const double want[3] = {1, 2, -10};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p->org[c], want[c], 1e-12);
  // The coefficients are compared as a direction, so the record need not hold a unit normal.
  const double len = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
  EXPECT_NEAR(p->b / len, 0.6, 1e-12);
  EXPECT_NEAR(p->c / len, 0.8, 1e-12);
  // d has to be in run units too. For a unit normal 0.6 * 2 + 0.8 * -10 = -6.8, so d must be 6.8.
  EXPECT_NEAR(p->a * want[0] + p->b * want[1] + p->c * want[2] + p->d, 0.0, 1e-9);
}

TEST_F(ug_datum_reads, borders_follow_the_corners_in_pmi_mode_one_only) {
  const double origin[3] = {0, 0, 5}, normal[3] = {0, 0, 1};
  const tag_t plane = fixed_plane(origin, normal);
  nx_read_options.create_datum_plane_border = 1;
  nx_read_options.read_pmi = 2;
  ASSERT_EQ(get_datum_plane_data(plane, &block), 0);
  EXPECT_EQ(block.count, 3);  // the plane alone
  nx_read_options.read_pmi = 1;
  ASSERT_EQ(get_datum_plane_data(plane, &block), 0);
  // Reading the same plane again appends it again: 3 slots before, then the plane at index 3 and
  // its four border lines at 4 to 7.
  ASSERT_EQ(block.count, 8);
  NXOpen::Point3d c[4];
  dynamic_cast<NXOpen::DatumPlane*>(NXOpen::NXObjectManager::Get(plane))
      ->GetCornerPoints(&c[0], &c[1], &c[2], &c[3]);
  for (int k = 0; k < 4; ++k) {
    const gco_slot& s = block.slots[4 + k];
    // The border lines share the plane's id, so the numbered tag text is what tells them apart.
    EXPECT_EQ(s.id, static_cast<int>(plane));
    EXPECT_EQ(s.header->type, GCO_STRING);
    EXPECT_EQ(tag_text(4 + k), "LINE_DATUM" + std::to_string(plane) + "_" + std::to_string(k + 1));
    auto* str = static_cast<gco::string*>(s.record);
    ASSERT_EQ(str->nsections, 1);
    ASSERT_EQ(str->sections[0].npoints, 2);
    const NXOpen::Point3d& a = c[k];
    // The modulo closes the outline: the fourth line runs from corner 3 back to corner 0.
    const NXOpen::Point3d& b = c[(k + 1) % 4];
    const double* p = str->sections[0].points;
    EXPECT_EQ(p[0], a.X);
    EXPECT_EQ(p[1], a.Y);
    EXPECT_EQ(p[2], a.Z);
    EXPECT_EQ(p[3], b.X);
    EXPECT_EQ(p[4], b.Y);
    EXPECT_EQ(p[5], b.Z);
  }
}

}  // namespace
