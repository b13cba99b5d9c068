// The data preparation pass: curves simplified and normalised, colours, layers and empty
// views, solids that fail and their open solids per face, ruled surfaces, the edge data of a
// face on a surface of revolution (its slot given back on every path), the cut of a face at
// a C0 knot line with its check points shared out (prep_sols), the round trip of a
// prepared block through the writer and the reader, and the palette against the reader's.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/faces/face_boundary.h"
#include "brep/layer_services.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/part_folder.h"
#include "dbio/src/rezur/write/prep/colours_4x.h"
#include "dbio/src/rezur/write/prep/curve_prep.h"
#include "dbio/src/rezur/write/prep/face_prep_4x.h"
#include "dbio/src/rezur/write/prep/fix_gco_data.h"
#include "dbio/src/rezur/write/prep/solid_prep.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/colour.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "support/layout_check.h"
#include "support/prep_fixture.h"
#include "testsupport/param_names.h"

namespace {

using namespace rezur_write;
using prep_fixture::make_pcurve;
using prep_fixture::prep_block;
using prep_fixture::prep_run;
using prep_fixture::uv_segment;

// Separates two results: the pass itself has to return 0 even when a solid cannot be prepared, and
// such failures are counted in errors, which is returned for the tests that care. A one-face solid
// that fails gives 1 here.
int prepare(prep_block& pb) {
  int errors = 0;
  EXPECT_EQ(fix_gco_data_4x(&pb.b, errors), 0);
  return errors;
}

// Reads three coordinates from each pointer, so it can be aimed into the middle of a flat array of
// points, as in dist(ends + 3, ...).
double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A quarter of the circle of radius 3 about (1, 2, 0) in z = 0 as its exact rational quadratic.
int add_quarter_arc(prep_block& pb) {
  // The middle weight of an exact 90 degree arc is cos 45 degrees, with the middle control point
  // where the end tangents meet, at (4, 5). At t = 0.5 this gives about (3.121, 4.121), which is 3
  // from the centre (1, 2).
  const double w = std::sqrt(0.5);
  return pb.pcurve(2, {4, 2, 0, 4, 5, 0, 1, 5, 0}, {0, 0, 1, 1}, {1, w, 1});
}

// The same block is prepared with and without simplification. The arc may change its type only in
// the first case, while the three collinear points become a string in both.
TEST(FixGcoData, ArcsBecomeConicsOnlyWithSimplifyAndStraightLinesAlways) {
  for (int simplify : {0, 1}) {
    prep_run run;
    if (simplify) c4x_write_options.simplify_rezur_mode = 240895;
    prep_block pb;
    const int arc = add_quarter_arc(pb);
    const int line = pb.pcurve(1, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0.5, 1});
    prepare(pb);
    EXPECT_EQ(pb.b.slots[arc].header->type, simplify ? GCO_CONIC : GCO_PCURVE);
    EXPECT_EQ(pb.b.slots[line].header->type, GCO_STRING);
    // A replaced curve stays in its slot under its old id, so edges and other entities that refer
    // to it need no change.
    EXPECT_EQ(pb.b.slots[arc].id, prep_block::slot_id(arc));
    if (simplify) {
      EXPECT_NEAR(c4x_write_options.simplify_rezur_tol, 0.0001, 1e-15);
    }
    // Either form still runs on the circle from (4, 2) to (1, 5).
    for (int k = 0; k <= 10; ++k) {
      const double t = k / 10.0;
      double p[3];
      ASSERT_EQ(eval_gco_curve(&pb.b, arc, 1, &t, 1, p), 0);
      // The radius alone would also accept the other three quarters of the circle; the two bounds
      // below on x and y pin the curve to the quarter it started as.
      EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 2), 3.0, 1e-9);
      EXPECT_GE(p[0], 1 - 1e-9);
      EXPECT_GE(p[1], 2 - 1e-9);
    }
  }
}

TEST(FixGcoData, ATrimmedLineBecomesTheStringOfItsTrimmedPart) {
  prep_run run;
  prep_block pb;
  // The line is trimmed to 2..8 within the knot range 0..10, that is from 0.2 to 0.8 of its
  // length. The x values 1 and 11 then give 1 + 0.2 * 10 = 3 and 1 + 0.8 * 10 = 9.
  const double ext[2] = {2, 8}, origin[3] = {0, 0, 0};
  const double pts[8] = {1, 2, 3, 1, 11, 7, -2, 1};
  // Two knots are enough for two points at degree 1: a pcurve here has npoints + degree - 1 knots,
  // with each end knot held as often as the degree. The cubics with four points have six knots for
  // the same reason.
  const double knots[2] = {0, 10};
  const int line = pb.add(GCO_PCURVE, create_pcurve(702, 1, 2, pts, knots, origin, 1, ext, 0, 0, 0, 0, 0), 1, 'g');
  prepare(pb);
  ASSERT_EQ(pb.b.slots[line].header->type, GCO_STRING);
  const auto* s = static_cast<const gco::string*>(pb.b.slots[line].record);
  ASSERT_EQ(s->nsections, 1);
  ASSERT_EQ(s->sections[0].npoints, 2);
  const double want[2][3] = {{3, 3, 2}, {9, 6, -1}};  // the line at 0.2 and 0.8
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s->sections[0].points[3 * i + k], want[i][k], 1e-12);
}

// The chords are 5, 10 and 10 long, 25 in all. The knot range 0..3 is kept and the inner knots
// move to 3 * 5 / 25 = 0.6 and 3 * 15 / 25 = 1.8, so equal steps in the parameter cover roughly
// equal lengths.
TEST(FixGcoData, DegreeOneCurvesThatBendGetChordLengthKnots) {
  prep_run run;
  prep_block pb;
  const int c = pb.pcurve(1, {0, 0, 0, 3, 4, 0, 3, 4, 10, 3, 4, 20}, {0, 1, 2, 3});
  prepare(pb);
  ASSERT_EQ(pb.b.slots[c].header->type, GCO_PCURVE);
  const auto* pc = static_cast<const gco::pcurve*>(pb.b.slots[c].record);
  const double want[4] = {0, 3 * 5.0 / 25, 3 * 15.0 / 25, 3};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(pc->knots[i], want[i], 1e-12) << i;
}

// A rational cubic through (0,0,0) .. (9,0,0) that is no arc, with the weights given.
gco::pcurve* rational_cubic(const std::vector<double>& weights) {
  return make_pcurve(3, {0, 0, 0, 2, 3, 0, 6, -2, 1, 9, 0, 0}, {0, 0, 0, 1, 1, 1}, weights);
}

// The weights decide the path. Equal end weights are divided out, so {2, 1, 0.5, 2} becomes {1,
// 0.5, 0.25, 1} with the shape unchanged; an inner weight still above 1 leads to a refit as a
// plain cubic, which is then only close to the original.
TEST(FixGcoData, RationalCurvesAreNormalisedOrRefitted) {
  struct row {
    const char* what;
    std::vector<double> weights;
    std::vector<double> after;
    bool fit_asked;
    double units = 1;
  };
  const row rows[] = {
      {"equal weights", {2, 2, 2, 2}, {1, 1, 1, 1}, false},
      {"equal end weights", {2, 1, 0.5, 2}, {1, 0.5, 0.25, 1}, false},
      {"an interior weight above 1", {1, 1.5, 1, 1}, {1, 1.5, 1, 1}, true},
      {"an interior weight above 1, inch units", {1, 1.5, 1, 1}, {1, 1.5, 1, 1}, true, 25.4},
      {"an interior weight above 1, metre units", {1, 1.5, 1, 1}, {1, 1.5, 1, 1}, true, 1000},
  };
  for (const row& r : rows) {
    prep_run run;
    run_options.units_factor = r.units;
    prep_block pb;
    gco::pcurve* pc = rational_cubic(r.weights);
    const int c = pb.add(GCO_PCURVE, pc, 1, 'g');
    // 21 points of the curve, taken before the pass runs, since the pass may rewrite the record's
    // weights or put another record in the slot.
    std::vector<double> before(3 * 21);
    for (int k = 0; k <= 20; ++k) {
      const double t = k / 20.0;
      ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 1, &before[3 * k]), 0);
    }
    prepare(pb);
    if (r.fit_asked) {
      // Refitted: a plain cubic in the slot, through the rational curve's points.
      ASSERT_EQ(pb.b.slots[c].header->type, GCO_PCURVE) << r.what;
      auto* fit = static_cast<gco::pcurve*>(pb.b.slots[c].record);
      ASSERT_NE(fit, nullptr);
      EXPECT_EQ(fit->degree, 3);
      EXPECT_EQ(fit->rational, 0);
      for (int i = 0; i < fit->npoints; ++i) EXPECT_EQ(fit->points[4 * i + 3], 1.0) << r.what << " " << i;
      // Both ways: the original's points lie on the fit and the fit's points on the original.
      const double tol = 0.001 / r.units;
      for (int k = 0; k <= 20; ++k) {
        double foot[3], param, d;
        ASSERT_EQ(project_point_to_pcurve(fit, &before[3 * k], foot, &param, &d), 0);
        EXPECT_LT(d, tol) << r.what << " " << k;
      }
      // Built again from the weights, because the slot now holds the fit and pc can no longer be
      // relied on. Checking this way round finds a fit that strays between the 21 samples, hence
      // 201 points.
      gco::pcurve* original = rational_cubic(r.weights);
      for (int k = 0; k <= 200; ++k) {
        const double t = k / 200.0;
        double p[3], foot[3], param, d;
        ASSERT_EQ(eval_pcurve_points(fit, 1, &t, 1, p), 0);
        ASSERT_EQ(project_point_to_pcurve(original, p, foot, &param, &d), 0);
        EXPECT_LT(d, tol) << r.what << " " << t;
      }
      // Projection shows that the curves lie on each other but not that they run the same way or
      // stop at the same places, so the ends are compared directly, start to start and end to end.
      double ends[6];
      const double t01[2] = {0, 1};
      ASSERT_EQ(eval_pcurve_points(fit, 2, t01, 1, ends), 0);
      EXPECT_LT(dist(ends, &before[0]), tol) << r.what;
      EXPECT_LT(dist(ends + 3, &before[3 * 20]), tol) << r.what;
      free_pcurve(&original);
      continue;
    }
    // Without a refit the same record stays in the slot and is changed in place, so pc is still
    // valid for the checks below.
    ASSERT_EQ(pb.b.slots[c].record, pc) << r.what;
    EXPECT_EQ(pc->rational, 1) << r.what;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(pc->points[4 * i + 3], r.after[i], 1e-12) << r.what << " " << i;
    // Multiplying all weights by one factor cancels out in a rational curve, so points at equal
    // parameters have to agree to rounding and not merely to a fitting tolerance.
    for (int k = 0; k <= 20; ++k) {
      const double t = k / 20.0;
      double p[3];
      ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 1, p), 0);
      EXPECT_LT(dist(p, &before[3 * k]), 1e-12) << r.what << " " << t;
    }
  }
}

TEST(RefitRationalPcurve, SamplesThatCoincideGiveNoRadiusAndNoFit) {
  prep_run run;
  // Out along x and back: the samples at 0.4 and 0.6 coincide.
  gco::pcurve* pc = make_pcurve(2, {0, 0, 0, 10, 0, 0, 0, 0, 0}, {0, 0, 1, 1}, {1, 1.5, 1});
  gco::pcurve* out = nullptr;
  EXPECT_EQ(refit_rational_pcurve(pc, 0.001, &out), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(run.capture.has("not available")) << run.log();
  // A curve with a radius reaches the fit.
  gco::pcurve* bent = rational_cubic({1, 1.5, 1, 1});
  // The counterpart of the refusal above: the same call and tolerance on a curve that bends
  // succeeds, so the -1 was due to the coinciding samples and not to the weights. The fitted curve
  // is freed by the caller.
  EXPECT_EQ(refit_rational_pcurve(bent, 0.001, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->degree, 3);
  free_pcurve(&out);
  free_pcurve(&pc);
  free_pcurve(&bent);
}

// Red in the high byte, then green, then blue, each 0 to 255; packed(255, 0, 0) is 16711680.
int packed(int r, int g, int b) { return r * 65536 + g * 256 + b; }

TEST(MapColours, SchemesMapToRezurNumbers) {
  struct row {
    int scheme, value;
    int want_scheme, want_value;
  };
  // Schemes 100 and 9 carry packed RGB and need no exact palette entry: (250, 250, 250) still
  // becomes 3. Schemes 1 and 5 carry numbers, and several may share a target, as 2 and 31 in
  // scheme 1 both give 5. Scheme 5 is mapped for the tested values 1 to 15, while 0 and 16 stay as
  // they are, and so does the colour in scheme 7.
  const row rows[] = {
      {100, packed(250, 250, 250), 0, 3}, {100, 0, 0, 0},       {9, packed(255, 0, 0), 0, 5},
      {100, packed(146, 146, 146), 0, 4}, {9, packed(1, 1, 200), 0, 13},
      {1, 2, 0, 5},  {1, 31, 0, 5},  {1, 3, 0, 7},  {1, 47, 0, 6},  {1, 5, 0, 9},  {1, 9, 0, 4},
      {1, 17, 0, 1}, {1, 25, 0, 22}, {1, 40, 0, 44}, {1, 95, 0, 8}, {1, 110, 0, 10}, {1, 51, 0, 3},
      {5, 1, 0, 6},  {5, 7, 0, 3},   {5, 8, 0, 46},  {5, 15, 0, 4}, {5, 16, 5, 16},  {5, 0, 5, 0},
      {7, 12, 7, 12},
  };
  prep_run run;
  prep_block pb;
  std::vector<int> ids;
  for (const row& r : rows) {
    ids.push_back(pb.point(0, 0, 0));
    ASSERT_EQ(add_colour_attr(&pb.b, ids.back(), r.scheme, r.value), 0);
  }
  EXPECT_EQ(map_colours_4x(&pb.b), 0);
  for (size_t i = 0; i < ids.size(); ++i) {
    int32_t s = -1, v = -1;
    ASSERT_EQ(get_colour_attr(&pb.b, ids[i], &s, &v), 0);
    EXPECT_EQ(s, rows[i].want_scheme) << "row " << i;
    EXPECT_EQ(v, rows[i].want_value) << "row " << i;
  }
}

// Two square faces of a folded sheet: z = 0 for x in 0..2, and x = 2 for z in 0..2, y in 0..2,
// sharing the edge x = 2, z = 0. Uses are uv-less (not read here).
struct folded_sheet {
  // Block slots of the parts, in the order add_folded_sheet makes them. Tests pick edges by
  // position: edges[0] belongs to the first face alone and edges[1] is the fold that both faces
  // share.
  int solid = -1;
  std::vector<int> faces, planes, edges, vertices;
};

folded_sheet add_folded_sheet(prep_block& pb, bool open) {
  folded_sheet s;
  // Slot 0 holds no topology: an id of 0 reads as unset there.
  if (pb.b.count == 0) pb.point(0, 0, 0);
  const double P[6][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 2}, {2, 2, 2}};
  for (const auto& p : P) s.vertices.push_back(pb.vertex(p[0], p[1], p[2]));
  // Takes positions in P, not slots, and needs s.vertices filled first. Besides returning the edge
  // it appends it to s.edges, so the order of the calls below fixes the positions the tests rely
  // on.
  auto line = [&](int a, int b) {
    const double pts[6] = {P[a][0], P[a][1], P[a][2], P[b][0], P[b][1], P[b][2]};
    const int c = pb.add(GCO_STRING, create_string({gco::string_item{303, 2, pts}}), 1, 'g');
    const int e = pb.edge(c, s.vertices[a], s.vertices[b]);
    s.edges.push_back(e);
    return e;
  };
  const int e01 = line(0, 1), e12 = line(1, 2), e23 = line(2, 3), e30 = line(3, 0);
  const int e14 = line(1, 4), e45 = line(4, 5), e52 = line(5, 2);
  const double o0[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, o1[3] = {2, 0, 0};
  s.planes.push_back(pb.add(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, o0, x, y), 1, 'g'));
  s.planes.push_back(pb.add(GCO_PLANE, create_plane(2500, 1, 0, 0, -2, o1, y, z), 1, 'g'));
  s.faces.push_back(pb.face(0, s.planes[0], {e01, e12, e23, e30}, {1, 1, 1, 1}, {}));
  // This loop runs through corners 1, 4, 5, 2 and back to 1, but the shared edge was made from 1
  // to 2, hence its direction of -1. The first face uses it forwards, so the two faces cross the
  // fold in opposite senses.
  s.faces.push_back(pb.face(0, s.planes[1], {e14, e45, e52, e12}, {1, 1, 1, -1}, {}));
  s.solid = pb.solid(s.faces, open);
  return s;
}

TEST(MapColours, SolidFaceAndEdgeColoursGoToTheirSurfacesAndCurves) {
  prep_run run;
  prep_block pb;
  const folded_sheet s = add_folded_sheet(pb, false);
  // Three levels meet here, and the nearest one wins: the first edge's own 3 over its face's 7,
  // and that face's 7 over the solid's 5. The second face has no colour, so its plane and its own
  // edges take 5 from the solid.
  ASSERT_EQ(add_colour_attr(&pb.b, s.solid, 100, packed(255, 0, 0)), 0);  // 5
  ASSERT_EQ(add_colour_attr(&pb.b, s.faces[0], 1, 3), 0);                  // 7
  ASSERT_EQ(add_colour_attr(&pb.b, s.edges[0], 5, 7), 0);                  // 3
  EXPECT_EQ(map_colours_4x(&pb.b), 0);
  // Also checks that the scheme became 0, so a number left in its old scheme cannot match by
  // chance.
  auto colour = [&](int id) {
    int32_t sys = -1, num = -1;
    EXPECT_EQ(get_colour_attr(&pb.b, id, &sys, &num), 0) << id;
    EXPECT_EQ(sys, 0) << id;
    return num;
  };
  // Colours are looked for on the curve an edge refers to, not on the edge itself.
  auto curve = [&](int edge) { return static_cast<const gco::edge*>(pb.b.slots[edge].record)->curvid; };
  EXPECT_EQ(colour(s.planes[0]), 7);
  EXPECT_EQ(colour(s.planes[1]), 5);
  // Edges in order 01, 12 (shared: the second face's colour is written last), 23, 30, 14, 45, 52.
  const int want[7] = {3, 5, 7, 7, 5, 5, 5};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(colour(curve(s.edges[i])), want[i]) << i;
}

TEST(SplitSolidToTsurfs, EachFaceBecomesAnOpenSolidWithItsOwnCopies) {
  prep_run run;
  prep_block pb;
  const folded_sheet s = add_folded_sheet(pb, true);
  pb.b.slots[s.solid].header->layer = 17;
  // The block is full: the split takes its slots by growing it.
  while (pb.b.count < pb.b.capacity) pb.point(0, 0, 0);
  const int before = pb.b.count;
  ASSERT_EQ(split_solid_to_tsurfs_4x(&pb.b, s.solid), 0);
  // Per face: the solid, the face, the surface, 4 edges and 4 vertices.
  ASSERT_EQ(pb.b.count, before + 2 * 11);
  // The copies of each face fill 11 consecutive slots from n: the solid, the face at n + 1, the
  // surface at n + 2, and edges and vertices from n + 3 to n + 10. The second group starts where
  // the first one ends.
  for (int k = 0; k < 2; ++k) {
    const int n = before + 11 * k;
    const gco_slot& os = pb.b.slots[n];
    ASSERT_EQ(os.header->type, GCO_OSOLID);
    EXPECT_EQ(os.header->layer, 17);
    EXPECT_EQ(os.header->realm, 'm');
    // The new solid and its face both carry the id of the source face, and the copied surface and
    // edges carry those of their own sources, so each copy can be traced back although its slot is
    // new.
    EXPECT_EQ(os.id, prep_block::slot_id(s.faces[k]));
    const auto* b = static_cast<const gco::bsolid*>(os.record);
    ASSERT_EQ(b->nshells, 1);
    ASSERT_EQ(b->nfaces[0], 1);
    EXPECT_EQ(b->faceid[0], n + 1);
    const auto* f = static_cast<const gco::face*>(pb.b.slots[n + 1].record);
    const auto* src = static_cast<const gco::face*>(pb.b.slots[s.faces[k]].record);
    EXPECT_EQ(pb.b.slots[n + 1].id, prep_block::slot_id(s.faces[k]));
    EXPECT_EQ(f->solid, n);
    EXPECT_EQ(f->surfid, n + 2);
    EXPECT_EQ(pb.b.slots[n + 2].id, prep_block::slot_id(s.planes[k]));
    // The copied surface is the plane of the source face, point for point.
    for (double u : {0.0, 0.7, 2.0})
      for (double v : {0.0, 1.3}) {
        const double uv[2] = {u, v};
        double p[3], q[3];
        ASSERT_EQ(eval_surface_points(&pb.b, n + 2, 1, uv, p), 0);
        ASSERT_EQ(eval_surface_points(&pb.b, src->surfid, 1, uv, q), 0);
        EXPECT_LT(dist(p, q), 1e-15);
      }
    // Each use names a copied edge on the same curve, whose copied vertices sit where the
    // source edge's vertices do.
    for (int i = 0; i < 4; ++i) {
      // ce is the copied edge and se the source edge at the same place in the loop. The bounds
      // keep ce inside this face's own group, so the two new solids cannot end up sharing the fold
      // edge.
      const int ce = f->edgeptr[i], se = src->edgeptr[i];
      ASSERT_GT(ce, n + 2);
      ASSERT_LT(ce, n + 11);
      const auto* e = static_cast<const gco::edge*>(pb.b.slots[ce].record);
      const auto* eo = static_cast<const gco::edge*>(pb.b.slots[se].record);
      EXPECT_EQ(pb.b.slots[ce].id, prep_block::slot_id(se));
      // The curve is the one thing not copied: source edge and copies refer to the same curve
      // slot. A change to that curve therefore reaches every solid made from the sheet.
      EXPECT_EQ(e->curvid, eo->curvid);
      EXPECT_EQ(e->nface, 1);
      EXPECT_EQ(e->faceid[0], n + 1);
      // The fold had two faces in the source; each copy belongs to one face only, and -1 marks the
      // free place.
      EXPECT_EQ(e->faceid[1], -1);
      for (int j = 0; j < 2; ++j) {
        ASSERT_GE(e->vertid[j], n + 3);
        ASSERT_LT(e->vertid[j], n + 11);
        const auto* v = static_cast<const gco::vertex*>(pb.b.slots[e->vertid[j]].record);
        const auto* vo = static_cast<const gco::vertex*>(pb.b.slots[eo->vertid[j]].record);
        EXPECT_LT(dist(v->org, vo->org), 1e-15);
        EXPECT_EQ(v->solid, n);
        // A vertex's edge list also has to point into the group. An entry left over from the
        // source would tie the new solid to edges of the old one.
        for (int m = 0; m < v->ncurves; ++m) {
          EXPECT_GE(v->edgelist[m], n + 3);
          EXPECT_LT(v->edgelist[m], n + 11);
        }
      }
    }
    EXPECT_EQ(check_brep_topology(&pb.b, n), 0);
  }
  EXPECT_FALSE(run.capture.has("#TMSG")) << run.log();
  // The source records are untouched.
  EXPECT_EQ(static_cast<const gco::bsolid*>(pb.b.slots[s.solid].record)->nfaces[0], 2);
}

TEST(FixGcoData, ASoundSheetStaysOneSolidWithUvCurvesOnItsEdges) {
  prep_run run;
  install_layer_services();
  prep_block pb;
  const folded_sheet s = add_folded_sheet(pb, true);
  // The sheet is sound, so no solid is split off and no slot is added; new uv curves hang on the
  // face records and take no slots.
  const int count = pb.b.count;
  EXPECT_EQ(prepare(pb), 0) << run.log();
  EXPECT_EQ(pb.b.slots[s.solid].id, prep_block::slot_id(s.solid));
  EXPECT_EQ(pb.b.count, count);
  EXPECT_EQ(check_brep_topology(&pb.b, s.solid), 0);
  EXPECT_FALSE(run.capture.has("#TMSG")) << run.log();
  EXPECT_FALSE(run.capture.has("Error")) << run.log();
  // Every use's uv curve lies on its edge on the face's plane.
  for (int face : s.faces) {
    const auto* f = static_cast<const gco::face*>(pb.b.slots[face].record);
    for (int i = 0; i < 4; ++i) {
      // The faces were built without uv curves, so these were made by the pass.
      ASSERT_NE(f->edgecurve[i], nullptr);
      const auto* e = static_cast<const gco::edge*>(pb.b.slots[f->edgeptr[i]].record);
      double ends[6];
      const double t01[2] = {0, 1};
      ASSERT_EQ(eval_gco_curve(&pb.b, e->curvid, 2, t01, 1, ends), 0);
      for (int k = 0; k <= 8; ++k) {
        // A uv curve runs in the direction of its use, while the edge's curve keeps its own. For
        // the fold in the second face, with direction -1, t = 0.25 is compared with the point at
        // 0.75 of the edge.
        const double t = k / 8.0, te = f->direction[i] > 0 ? t : 1 - t;
        double w[3], p[3];
        ASSERT_EQ(eval_pcurve_points(f->edgecurve[i], 1, &t, 1, w), 0);
        const double uv[2] = {w[0], w[1]};
        ASSERT_EQ(eval_surface_points(&pb.b, f->surfid, 1, uv, p), 0);
        double q[3];
        // The edges are straight, so the point at te follows from the two ends alone.
        for (int c = 0; c < 3; ++c) q[c] = ends[c] + te * (ends[3 + c] - ends[c]);
        EXPECT_LT(dist(p, q), 1e-6) << face << " " << i << " " << t;
      }
    }
  }
}

TEST(PrepareFace, ABilinearPatchBecomesItsPlaneUnlessNoRefitAndTheUvCurvesFollow) {
  // 0 lets the flat patch be replaced by its plane; with the other value the psurface stays.
  for (int norefit : {0, 141196}) {
    prep_run run;
    c4x_write_options.c4x_norefit2d = norefit;
    prep_block pb;
    pb.point(0, 0, 0);
    // A flat square of side 10 at z = 1, with u and v from 0 to 1. The uv segments given to the
    // face are the corner points divided by 10: (5, 9) is (0.5, 0.9).
    const int surf = pb.psurface(1, 1, 2, 2, {0, 0, 1, 10, 0, 1, 0, 10, 1, 10, 10, 1}, {0, 1}, {0, 1});
    const double P[3][3] = {{1, 1, 1}, {9, 1, 1}, {5, 9, 1}};
    std::vector<int> v, e;
    for (const auto& p : P) v.push_back(pb.vertex(p[0], p[1], p[2]));
    for (int i = 0; i < 3; ++i) {
      const auto& a = P[i];
      const auto& b = P[(i + 1) % 3];
      e.push_back(pb.edge(pb.pcurve(1, {a[0], a[1], a[2], b[0], b[1], b[2]}, {0, 1}), v[i], v[(i + 1) % 3]));
    }
    const int face = pb.face(0, surf, e, {1, 1, 1},
                             {uv_segment(0.1, 0.1, 0.9, 0.1), uv_segment(0.9, 0.1, 0.5, 0.9),
                              uv_segment(0.5, 0.9, 0.1, 0.1)});
    pb.solid({face});
    EXPECT_EQ(prepare_face_4x(&pb.b, face), 0) << run.log();
    // A plane has other parameters than the patch, so uv curves left as they were would land
    // elsewhere. The loop below evaluates them on whatever surface the slot now holds, which tests
    // surface and curves as a pair.
    EXPECT_EQ(pb.b.slots[surf].header->type, norefit ? GCO_PSURFACE : GCO_PLANE);
    EXPECT_EQ(pb.b.slots[face].id, prep_block::slot_id(face));
    const auto* f = static_cast<const gco::face*>(pb.b.slots[face].record);
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(f->edgecurve[i], nullptr);
      for (int k = 0; k <= 4; ++k) {
        const double t = k / 4.0;
        double w[3], p[3], q[3];
        ASSERT_EQ(eval_pcurve_points(f->edgecurve[i], 1, &t, 1, w), 0);
        const double uv[2] = {w[0], w[1]};
        ASSERT_EQ(eval_surface_points(&pb.b, surf, 1, uv, p), 0);
        for (int c = 0; c < 3; ++c) q[c] = P[i][c] + t * (P[(i + 1) % 3][c] - P[i][c]);
        EXPECT_LT(dist(p, q), 1e-6) << norefit << " " << i << " " << t;
      }
    }
  }
}

// The weights are divided by the first one, so {2, 3, 4, 5} becomes {1, 1.5, 2, 2.5}. Weights that
// agree within the tolerance are all set to 1 and the surface is marked as not rational, while a
// corner weight near 1 or a very small first weight leaves them alone.
TEST(PsurfaceFaceEdgeData, RationalWeightsAreScaledOrDroppedAndTheSurfaceKeepsItsShape) {
  struct row {
    std::vector<double> weights, after;
    int rational;
  };
  const row rows[] = {
      {{2, 2, 2, 2.00005}, {1, 1, 1, 1}, 0},
      {{2, 3, 4, 5}, {1, 1.5, 2, 2.5}, 1},
      {{2, 3, 1.0005, 5}, {2, 3, 1.0005, 5}, 1},   // a corner weight of 1
      {{0.0008, 3, 4, 5}, {0.0008, 3, 4, 5}, 1},   // a first weight too small to divide by
  };
  for (const row& r : rows) {
    prep_run run;
    prep_block pb;
    const int surf = pb.psurface(1, 1, 2, 2, {0, 0, 0, 4, 0, 1, 0, 3, 2, 4, 3, -1}, {0, 1}, {0, 1}, r.weights);
    // A face with no edges: there are no uv curves to make, so what is left to observe is the
    // treatment of the surface.
    const int face = pb.face(0, surf, {}, {}, {});
    auto* ps = static_cast<gco::psurface*>(pb.b.slots[surf].record);
    const double uv[6] = {0.2, 0.3, 0.5, 0.5, 0.9, 0.1};
    double before[9], after[9];
    ASSERT_EQ(eval_psurface_points(ps, 3, uv, before), 0);
    EXPECT_EQ(psurface_face_edge_data_4x(&pb.b, face), 0);
    EXPECT_EQ(ps->rational, r.rational);
    // rows[0] is read past its own two points on purpose: the rows lie one after another, so index
    // i runs over all four control points.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ps->rows[0][4 * i + 3], r.after[i], 1e-12) << i;
    ASSERT_EQ(eval_psurface_points(ps, 3, uv, after), 0);
    // Equal weights within 0.0001 are dropped: the shape moves by no more than that allows.
    for (int k = 0; k < 3; ++k) EXPECT_LT(dist(&before[3 * k], &after[3 * k]), r.rational ? 1e-12 : 1e-4) << k;
  }
}

TEST(PrepareBrepSolid, FacesWithoutC0LinesAreNotSplit) {
  // Planes with straight edges and a psurface face without C0 knots have nothing to split.
  for (bool nurbs : {false, true}) {
    prep_run run;
    prep_block pb;
    int solid = -1;
    if (nurbs) {
      const int surf = pb.psurface(1, 1, 2, 2, {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0}, {0, 1}, {0, 1});
      const double P[3][3] = {{1, 1, 0}, {9, 1, 0}, {5, 9, 0}};
      std::vector<int> v, e;
      for (const auto& p : P) v.push_back(pb.vertex(p[0], p[1], p[2]));
      for (int i = 0; i < 3; ++i) {
        const auto& a = P[i];
        const auto& b = P[(i + 1) % 3];
        e.push_back(pb.edge(pb.pcurve(1, {a[0], a[1], a[2], b[0], b[1], b[2]}, {0, 1}), v[i], v[(i + 1) % 3]));
      }
      solid = pb.solid({pb.face(0, surf, e, {1, 1, 1}, {})});
    } else {
      solid = add_folded_sheet(pb, false).solid;
    }
    const int faces = static_cast<const gco::bsolid*>(pb.b.slots[solid].record)->nfaces[0];
    const int count = pb.b.count;
    // Starts at a value that is neither yes nor no, so the check for 0 proves that the call
    // reports its result even when it splits nothing.
    int changed = 7;
    EXPECT_EQ(prepare_brep_solid_4x(&pb.b, solid, &changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(pb.b.count, count);
    EXPECT_EQ(static_cast<const gco::bsolid*>(pb.b.slots[solid].record)->nfaces[0], faces);
    EXPECT_FALSE(run.capture.has("not available in this build")) << run.log();
  }
}

// A quadratic-by-linear patch over x 0..2, y 0..2 with a C0 knot line at u = 0.5 (x = 1):
// its control net, row after row.
std::vector<double> c0_patch_net() {
  // The crease lies at the third height: the heights rise by 0.2 into it and fall by 0.3 after it,
  // so the slope jumps at x = 1. The second row adds 0.1 per column, which tilts the patch but
  // keeps the crease; its last corner is (2, 2, 0.4).
  const double zc[5] = {0.0, 0.6, 0.8, 0.5, 0.0};
  std::vector<double> net;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) net.insert(net.end(), {0.5 * c, 2.0 * r, zc[c] + 0.2 * r * 0.5 * c});
  return net;
}

int add_c0_patch(prep_block& pb) {
  // The knot 0.5 appears twice in a quadratic direction, which leaves the surface joined there but
  // free to bend sharply. Since x is 2 u along the patch, the line u = 0.5 is x = 1.
  return pb.psurface(2, 1, 5, 2, c0_patch_net(), {0, 0, 0.5, 0.5, 1, 1}, {0, 1});
}

// Distance from p to the surface in slot `surface`.
double off_surface(prep_block& pb, int surface, const double p[3]) {
  double res[9], uv[2] = {0.5, 0.5};
  // A projection that fails counts as very far away, so it breaks the caller's limit instead of
  // passing unseen.
  if (project_point_to_surface(p, &pb.b, surface, 1e-9, 0, 0, res, uv) != 0) return 1e9;
  return dist(p, res);
}

TEST(FixGcoData, PrepSolsSplitsAC0NurbsFaceAndSharesItsCheckPoints) {
  // A one-face sheet, as an open solid and as a B-rep solid.
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "open solid" : "brep solid");
    prep_run run;
    c4x_write_options.c4x_prep_sols = 80102;
    brep_options.surf_check = 1;
    // ref keeps a second copy of the patch that the pass never sees. The pieces are measured
    // against it, as the surface in pb may be cut or replaced.
    prep_block pb, ref;
    pb.point(0, 0, 0);
    ref.point(0, 0, 0);
    const int surf = add_c0_patch(pb), ref_surf = add_c0_patch(ref);
    const std::vector<double> net = c0_patch_net();
    // Column c from 0 to 4 and row r 0 or 1 of the net, three numbers per point: corner(4, 1)
    // starts at 3 * 9 = 27.
    auto corner = [&](int c, int r) { return &net[3 * (5 * r + c)]; };
    const int v00 = pb.vertex(0, 0, 0), v10 = pb.vertex(2, 0, 0);
    const int v11 = pb.vertex(corner(4, 1)[0], corner(4, 1)[1], corner(4, 1)[2]);
    const int v01 = pb.vertex(0, 2, 0);
    // The end knots make the patch start and end on its control rows, so each row with the patch's
    // own knots is the exact curve along that side. These two edges carry the crease and have to
    // be cut at x = 1 along with the face.
    std::vector<double> row0(net.begin(), net.begin() + 15), row1(net.begin() + 15, net.end());
    auto side = [&](const double* a, const double* b) {
      return pb.pcurve(1, {a[0], a[1], a[2], b[0], b[1], b[2]}, {0, 1});
    };
    const int e0 = pb.edge(pb.pcurve(2, row0, {0, 0, 0.5, 0.5, 1, 1}), v00, v10);
    const int e1 = pb.edge(side(corner(4, 0), corner(4, 1)), v10, v11);
    const int e2 = pb.edge(pb.pcurve(2, row1, {0, 0, 0.5, 0.5, 1, 1}), v01, v11);
    const int e3 = pb.edge(side(corner(0, 0), corner(0, 1)), v00, v01);
    // The loop goes 00, 10, 11, 01 and back to 00. The third and fourth edges were made from 01 to
    // 11 and from 00 to 01, against that path, so their directions are -1.
    const int face = pb.face(0, surf, {e0, e1, e2, e3}, {1, 1, -1, -1}, {});
    const int solid = pb.solid({face}, open);
    // Check points on the surface, two on each side of the knot line.
    const double uvs[4][2] = {{0.2, 0.3}, {0.4, 0.8}, {0.6, 0.5}, {0.9, 0.1}};
    std::vector<std::vector<double>> points;
    for (const auto& uv : uvs) {
      double p[3];
      ASSERT_EQ(eval_surface_points(&pb.b, surf, 1, uv, p), 0);
      // Position first, then the uv pair on the uncut surface. The u values 0.2, 0.4, 0.6 and 0.9
      // put the points at x = 0.4, 0.8, 1.2 and 1.8, two on each side of the crease.
      points.push_back({p[0], p[1], p[2], uv[0], uv[1]});
      ASSERT_EQ(add_double_arr_attribute_k_u(&pb.b, face, 241103, "FACET_POINT", 5, points.back().data(), 'k'), 0);
    }
    const int count = pb.b.count;
    prepare(pb);
    EXPECT_TRUE(run.capture.has("Solid gco " + std::to_string(solid) + " successfully prepared")) << run.log();
    EXPECT_FALSE(run.capture.has("not available")) << run.log();
    EXPECT_GT(pb.b.count, count);
    ASSERT_EQ(pb.b.slots[solid].header->type, open ? GCO_OSOLID : GCO_BSOLID);
    const auto* b = static_cast<const gco::bsolid*>(pb.b.slots[solid].record);
    ASSERT_EQ(b->nshells, 1);
    ASSERT_EQ(b->nfaces[0], 2) << run.log();
    // The first piece stays in the slot of the original face and the second one takes a new slot,
    // so references to the old face remain valid.
    EXPECT_EQ(b->faceid[0], face);
    const int other = b->faceid[1];
    ASSERT_NE(other, face);
    ASSERT_EQ(pb.b.slots[other].header->type, GCO_FACE);
    // The sheet's outer edges have one face each: sound only in an open solid.
    const std::string before_check = run.log();
    if (open) {
      EXPECT_EQ(check_brep_topology(&pb.b, solid), 0) << run.log().substr(before_check.size());
    }
    // Each piece lies on the original patch on one side of the knot line x = 1, the two
    // together over x 0..2; each check point went to one piece, the one on its side, and
    // evaluates onto that piece's surface.
    double xlo[2] = {1e9, 1e9}, xhi[2] = {-1e9, -1e9};
    std::vector<std::vector<double>> got[2];
    for (int k = 0; k < 2; ++k) {
      const int id = k == 0 ? face : other;
      const auto* f = static_cast<const gco::face*>(pb.b.slots[id].record);
      // After the cut every face and vertex still has to name the solid it belongs to, the new
      // ones included.
      ASSERT_EQ(f->solid, solid) << id;
      for (int i = 0; i < f->nedges[0]; ++i) {
        ASSERT_GT(f->edgeptr[i], 0) << id;
        const auto* e = static_cast<const gco::edge*>(pb.b.slots[f->edgeptr[i]].record);
        for (int end = 0; end < 2; ++end)
          EXPECT_EQ(static_cast<const gco::vertex*>(pb.b.slots[e->vertid[end]].record)->solid, solid) << id << " " << i;
      }
      ASSERT_EQ(pb.b.slots[f->surfid].header->type, GCO_PSURFACE) << id;
      double bx[4];
      ASSERT_EQ(get_face_uv_box(f, bx), 0) << id;
      for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
          // The box holds u min, v min, u max, v max, and this steps through it in tenths, edges
          // included. The extreme values of x found on the way show which part of the patch the
          // piece covers.
          const double uv[2] = {bx[0] + (bx[2] - bx[0]) * i / 10, bx[1] + (bx[3] - bx[1]) * j / 10};
          double p[3];
          ASSERT_EQ(eval_surface_points(&pb.b, f->surfid, 1, uv, p), 0);
          EXPECT_LT(off_surface(ref, ref_surf, p), 1e-6) << id << " " << i << " " << j;
          xlo[k] = std::min(xlo[k], p[0]);
          xhi[k] = std::max(xhi[k], p[0]);
        }
      const attributes* a = pb.b.slots[id].attrs;
      // An entity may have no attribute list at all, hence the test of a. Other attributes are
      // passed over by name.
      for (int i = 0; a && i < a->count; ++i) {
        if (std::strcmp(a->items[i].name, "FACET_POINT") != 0) continue;
        ASSERT_EQ(a->items[i].count, 5);
        std::vector<double> v(5);
        for (int c = 0; c < 5; ++c) v[c] = a->items[i].values[c].d;
        double p[3];
        // The last two of the five numbers are the uv pair, now meant for the piece's own surface.
        ASSERT_EQ(eval_surface_points(&pb.b, f->surfid, 1, &v[3], p), 0);
        // Refreshed by projection at 1e-4.
        EXPECT_LT(dist(p, v.data()), 1e-4) << id << " " << i;
        got[k].push_back(v);
      }
    }
    // Which of the pieces is the left one is not fixed, so it is decided by the smaller x; the
    // four limits then show that they meet at x = 1 without gap or overlap.
    const int left = xlo[0] < xlo[1] ? 0 : 1, right = 1 - left;
    EXPECT_NEAR(xlo[left], 0, 1e-6);
    EXPECT_NEAR(xhi[left], 1, 1e-6);
    EXPECT_NEAR(xlo[right], 1, 1e-6);
    EXPECT_NEAR(xhi[right], 2, 1e-6);
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(got[k].size(), 2u) << k;
      for (const auto& v : got[k]) EXPECT_EQ(v[0] < 1.0, k == left) << v[0];
    }
    for (const auto& pt : points) {
      // Counts over both pieces: 0 would be a point lost in the cut and 2 a point handed to both.
      // The position has to match to 1e-9, so only the uv pair may have been refreshed.
      int owners = 0;
      for (int k = 0; k < 2; ++k)
        for (const auto& v : got[k]) owners += dist(pt.data(), v.data()) < 1e-9;
      EXPECT_EQ(owners, 1) << pt[0] << " " << pt[1];
    }
  }
}

TEST(AlignFaceLoopUv, JointsTakeTheEndOfAnIsoLineElseTheMean) {
  prep_run run;
  prep_block pb;
  const int surf = pb.psurface(1, 1, 2, 2, {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0}, {0, 1}, {0, 1});
  std::vector<int> v, e;
  for (int i = 0; i < 3; ++i) v.push_back(pb.vertex(i, 0, 0));
  for (int i = 0; i < 3; ++i) e.push_back(pb.edge(pb.pcurve(1, {0, 0, 0, 1, 0, 0}, {0, 1}), v[i], v[(i + 1) % 3]));
  // The first curve runs along v = 0.2; the gaps are below 0.01.
  const int face = pb.face(0, surf, e, {1, 1, 1},
                           {uv_segment(0.2, 0.2, 0.8, 0.2), uv_segment(0.8005, 0.2003, 0.5, 0.8),
                            uv_segment(0.5, 0.8, 0.2, 0.2004)});
  ASSERT_EQ(align_face_loop_uv_4x(&pb.b, face), 0);
  const auto* f = static_cast<const gco::face*>(pb.b.slots[face].record);
  // The uv position of one end of a use: the first or last control point plus the curve's origin.
  // The points alone would not do, as they are held relative to that origin.
  auto end = [&](int use, int last, int k) {
    const gco::pcurve* pc = f->edgecurve[use];
    return pc->points[4 * (last ? pc->npoints - 1 : 0) + k] + pc->origin[k];
  };
  // At the second joint (0.8, 0.2) meets (0.8005, 0.2003). The first curve runs along v = 0.2, so
  // v stays 0.2, and u takes the mean, 0.80025. At the first joint the same rule keeps 0.2 against
  // 0.2004.
  const double want[3][2] = {{0.2, 0.2}, {0.80025, 0.2}, {0.5, 0.8}};  // start of each use
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(end(i, 0, k), want[i][k], 1e-15) << i << " " << k;
      // The use before i ends where i starts. Both have to hit the same values, or the loop would
      // still have a gap.
      EXPECT_NEAR(end((i + 2) % 3, 1, k), want[i][k], 1e-15) << i << " " << k;
    }
}

TEST(FixGcoData, AOneFaceSolidThatFailsIsNotWrittenAndMakesNoOpenSolid) {
  prep_run run;
  prep_block pb;
  const int surf = pb.psurface(1, 1, 2, 2, {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0}, {0, 1}, {0, 1});
  std::vector<int> v, e;
  const double corners[3][3] = {{1, 1, 0}, {9, 1, 0}, {5, 9, 0}};
  for (const auto& c : corners) v.push_back(pb.vertex(c[0], c[1], c[2]));
  for (int i = 0; i < 3; ++i)
    e.push_back(pb.edge(pb.add(GCO_POINT, create_point(100, 0, 0, 0), 1, 'g'), v[i], v[(i + 1) % 3]));
  const int face = pb.face(0, surf, e, {1, 1, 1}, {});
  const int solid = pb.solid({face});
  const int count = pb.b.count;
  // The edges' curves are points, so no uv curve can be made and the only face fails. Splitting a
  // solid of one face would gain nothing: the solid gets id -1, one error is counted and the block
  // does not grow.
  EXPECT_EQ(prepare(pb), 1);
  EXPECT_EQ(pb.b.slots[solid].id, -1);
  EXPECT_EQ(pb.b.count, count);
  EXPECT_TRUE(run.capture.has("Error - solid " + std::to_string(solid) + " is not acceptably defined\n")) << run.log();
  EXPECT_FALSE(run.capture.has("separate tsurfs"));
}

TEST(FixGcoData, LayersComeIntoTheRezurRange) {
  struct row {
    int base, cycle;
    int want;
  };
  // What happens to layer 300, which is out of range. A base layer of 0 or more replaces it;
  // otherwise it becomes 0, or with cycling 300 - 255 = 45. The base layer is used as given, even
  // when it is 300 itself.
  const row rows[] = {{-1, 0, 0}, {12, 0, 12}, {-1, 1, 45}, {300, 0, 300}};
  for (const row& r : rows) {
    prep_run run;
    write_options.base_layer = r.base;
    write_options.cycle_layer = r.cycle;
    prep_block pb;
    const int p = pb.point(1, 2, 3, 300), q = pb.point(1, 2, 3, 254);
    prepare(pb);
    EXPECT_EQ(pb.b.slots[p].header->layer, r.want) << r.base << " " << r.cycle;
    // 254 is within the range, so it stays whatever the options say.
    EXPECT_EQ(pb.b.slots[q].header->layer, 254);
    // The option must come out of the pass as it went in, since later runs in the same process
    // read it again.
    EXPECT_EQ(write_options.base_layer, r.base);
  }
}

TEST(FixGcoData, AnEmptyDrawingHasItsEmptyViewsRemoved) {
  // A drawing of size 0 by 0 counts as empty, and its view, which holds nothing either, gets id
  // -1. With a size of 100 the very same view stays.
  for (double size : {0.0, 100.0}) {
    prep_run run;
    install_layer_services();
    prep_block pb;
    const int view = pb.add(GCO_VIEW,
                            create_view(1600, "V1", 1, 0, -DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX, -1, 1, 1, 1, 0, 0,
                                        nullptr, 0, nullptr, 0, nullptr),
                            1, 'n');
    pb.b.slots[view].header->realm = 'd';
    const int32_t ids[1] = {view};
    pb.add(GCO_DRAWING, create_drawing(1000, "D1", 1, 1, 0, 0, size, size, 1, 1, ids, 0, nullptr, 0, nullptr, 0, 0));
    prepare(pb);
    EXPECT_EQ(pb.b.slots[view].id, size == 0 ? -1 : prep_block::slot_id(view)) << size;
  }
}

TEST(FixGcoData, RuledSurfacesBecomeTheSamePsurface) {
  prep_run run;
  prep_block pb;
  const double a[6] = {0, 0, 0, 4, 0, 0}, b[6] = {0, 3, 1, 4, 3, 2};
  gco::string* c1 = create_string({gco::string_item{303, 2, a}});
  gco::string* c2 = create_string({gco::string_item{303, 2, b}});
  gco::generator* g1 = create_generator(1200, GCO_STRING, reinterpret_cast<void**>(&c1));
  gco::generator* g2 = create_generator(1200, GCO_STRING, reinterpret_cast<void**>(&c2));
  // Start of the first rail, start of the second, then the two ends, so each pair of points is one
  // ruling.
  const double corners[12] = {0, 0, 0, 0, 3, 1, 4, 0, 0, 4, 3, 2};
  gco::string* cs = create_string({gco::string_item{300, 4, corners}});
  const int rs = pb.add(GCO_RSURFACE, create_rsurface(1400, 0, 0, 0, 1, &cs, &g1, &g2), 1, 'g');
  free_string(&c1);
  free_string(&c2);
  free_string(&cs);
  free_generator(&g1);
  free_generator(&g2);
  prepare(pb);
  ASSERT_EQ(pb.b.slots[rs].header->type, GCO_PSURFACE);
  EXPECT_EQ(pb.b.slots[rs].id, prep_block::slot_id(rs));
  // The surface between the rails: (1 - v) A(u) + v B(u).
  for (double u : {0.0, 0.25, 0.6, 1.0})
    for (double v : {0.0, 0.5, 1.0}) {
      const double uv[2] = {u, v};
      double p[3];
      ASSERT_EQ(eval_surface_points(&pb.b, rs, 1, uv, p), 0);
      // At u and v the rails give (4u, 0, 0) and (4u, 3, 1 + u). Blending them by v leaves x at 4u
      // and gives y = 3v and z = v(1 + u).
      const double want[3] = {4 * u, 3 * v, v * (1 + u)};
      EXPECT_LT(dist(p, want), 1e-12) << u << " " << v;
    }
}

// A quarter of the cylinder of radius 2 about the z axis, z 0..5, as a surface of revolution
// of the line x = 2 (swept 0..pi/2), bounded by its two arcs and two rulings.
struct srev_face {
  int surface = -1, face = -1;
  std::vector<int> curves;
};

// With broken set, the second edge gets a point in place of its ruling. No uv curve can be made
// for it, so the tests can follow the path on which the face fails.
srev_face add_srev_face(prep_block& pb, bool broken) {
  srev_face s;
  const double ax[6] = {0, 0, 0, 0, 0, 1}, gen[6] = {2, 0, 0, 2, 0, 5};
  gco::string* axis = create_string({gco::string_item{303, 2, ax}});
  gco::string* line = create_string({gco::string_item{303, 2, gen}});
  gco::generator* g = create_generator(1200, GCO_STRING, reinterpret_cast<void**>(&line));
  s.surface = pb.add(GCO_SREVOLUTION, create_srevolution(1300, 0, M_PI / 2, &axis, &g), 1, 'g');
  free_string(&axis);
  free_string(&line);
  free_generator(&g);
  const int v0 = pb.vertex(2, 0, 0), v1 = pb.vertex(0, 2, 0), v2 = pb.vertex(0, 2, 5), v3 = pb.vertex(2, 0, 5);
  const double o[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, c0[3] = {0, 0, 0}, c5[3] = {0, 0, 5};
  const double r1[6] = {0, 2, 0, 0, 2, 5}, r0[6] = {2, 0, 0, 2, 0, 5};
  s.curves.push_back(pb.add(GCO_CONIC, create_conic(200, c0, 2, 0, M_PI / 2, o), 1, 'g'));
  s.curves.push_back(broken ? pb.add(GCO_POINT, create_point(100, 0, 2, 0), 1, 'g')
                            : pb.add(GCO_STRING, create_string({gco::string_item{303, 2, r1}}), 1, 'g'));
  s.curves.push_back(pb.add(GCO_CONIC, create_conic(200, c5, 2, 0, M_PI / 2, o), 1, 'g'));
  s.curves.push_back(pb.add(GCO_STRING, create_string({gco::string_item{303, 2, r0}}), 1, 'g'));
  const int e0 = pb.edge(s.curves[0], v0, v1), e1 = pb.edge(s.curves[1], v1, v2);
  const int e2 = pb.edge(s.curves[2], v3, v2), e3 = pb.edge(s.curves[3], v0, v3);
  // The loop runs v0, v1, v2, v3. The upper arc goes from v3 to v2 and the last ruling from v0 to
  // v3, both against the loop, hence the two directions of -1.
  s.face = pb.face(0, s.surface, {e0, e1, e2, e3}, {1, 1, -1, -1}, {});
  return s;
}

// Flattens everything that defines the surface into 15 numbers: two angles, two axis points, two
// generator points and the generator's type. The cast holds only for a generator that is a string,
// as add_srev_face makes it.
std::vector<double> srev_numbers(const gco::srevolution* s) {
  std::vector<double> v = {s->start_angle, s->end_angle};
  const auto* axis = s->axis;
  v.insert(v.end(), axis->sections[0].points, axis->sections[0].points + 6);
  const auto* g = static_cast<const gco::string*>(s->curve->curve);
  v.insert(v.end(), g->sections[0].points, g->sections[0].points + 6);
  v.push_back(s->curve->curve_type);
  return v;
}

TEST(SrevFaceEdgeData, TheSurfaceSlotIsGivenBackAsItWasOnEveryPath) {
  for (bool broken : {false, true}) {
    prep_run run;
    prep_block pb;
    const srev_face s = add_srev_face(pb, broken);
    gco_slot& ss = pb.b.slots[s.surface];
    // Kept to check that the very same record is back in the slot, not merely an equal one.
    void* record = ss.record;
    const std::vector<double> numbers = srev_numbers(static_cast<gco::srevolution*>(record));
    const int r = srev_face_edge_data_4x(&pb.b, s.face);
    EXPECT_EQ(ss.record, record);
    EXPECT_EQ(ss.header->type, GCO_SREVOLUTION);
    const std::vector<double> after = srev_numbers(static_cast<gco::srevolution*>(ss.record));
    ASSERT_EQ(after.size(), numbers.size());
    // A comparison of bytes, so even a rounding error or a changed sign of zero would show, as
    // after a conversion there and back.
    EXPECT_EQ(std::memcmp(after.data(), numbers.data(), numbers.size() * sizeof(double)), 0) << broken;
    // The failing path is the more delicate one: the face is marked with -9999, yet the surface
    // checks above have already passed for it as well.
    if (broken) {
      EXPECT_NE(r, 0);
      EXPECT_EQ(pb.b.slots[s.face].id, -9999);
      continue;
    }
    ASSERT_EQ(r, 0) << run.log();
    // The uv curves lie on the edges on the surface's psurface form, in which they are made.
    gco::psurface* ps = nullptr;
    // Made separately for the test, since the uv curves do not use the parameters of the surface
    // of revolution that is now back in the slot. The test owns the result and frees it.
    ASSERT_EQ(srev_to_psurface(static_cast<gco::srevolution*>(record), &ps), 0);
    const auto* f = static_cast<const gco::face*>(pb.b.slots[s.face].record);
    for (int i = 0; i < 4; ++i) {
      ASSERT_NE(f->edgecurve[i], nullptr) << i;
      for (int k = 0; k <= 10; ++k) {
        const double t = k / 10.0;
        double w[3], p[3];
        ASSERT_EQ(eval_pcurve_points(f->edgecurve[i], 1, &t, 1, w), 0);
        const double uv[2] = {w[0], w[1]};
        ASSERT_EQ(eval_psurface_points(ps, 1, uv, p), 0);
        // The two arcs lie at fixed heights, 0 and 5. On the rulings z varies, so it is compared
        // with itself there and the position is checked through x = 0 for the second edge and y =
        // 0 for the fourth.
        const double z = i == 0 ? 0.0 : i == 2 ? 5.0 : p[2];
        EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-4) << i << " " << t;
        EXPECT_NEAR(p[2], z, 1e-4) << i << " " << t;
        if (i == 1) {
          EXPECT_NEAR(p[0], 0.0, 1e-4);
        }
        if (i == 3) {
          EXPECT_NEAR(p[1], 0.0, 1e-4);
        }
      }
    }
    free_psurface(&ps);
  }
}

TEST(RezurPalette, DiffersFromTheReadersPaletteAtFourColoursOnly) {
  std::vector<int> differ;
  for (int i = 0; i < 64; ++i) {
    double f[3];
    palette0_to_rgb(i, f);
    bool same = true;
    // The reader gives fractions from 0 to 1 and the writer's table whole numbers up to 255, so
    // the fractions are scaled and rounded before they are compared.
    for (int k = 0; k < 3; ++k) same = same && static_cast<int>(std::lround(255 * f[k])) == rezur_palette[i][k];
    if (!same) differ.push_back(i);
  }
  // A colour written as one of these four numbers comes back with slightly different RGB; the
  // other 60 survive the round trip exactly. A change to either palette has to keep this list
  // true.
  EXPECT_EQ(differ, (std::vector<int>{1, 2, 4, 27}));
}

// A constant time, so that what is written does not depend on when the test runs. Fields not set
// here are zero.
std::tm fixed_clock() {
  std::tm t{};
  t.tm_year = 125;
  t.tm_mon = 11;
  t.tm_mday = 18;
  t.tm_hour = 9;
  return t;
}

class PreparedRoundTrip : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_rezur5 = 0;
    c4x_delete_parts = 0;
    clock_ = fixed_clock();
    // The writer is handed the address of a member, so clock_ has to outlive each write, and
    // TearDown takes the pointer back before the fixture object goes away.
    c4x_set_clock(&clock_);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    rezur_read_test::TearDown();
  }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, PreparedRoundTrip, ::testing::Values(1, 2),
                         testsupport::precision_name);

// A prepared block of points written and read back: the tags, layers and colours the
// preparation gave them come back (a palette colour as packed RGB, by the reader's palette).
TEST_P(PreparedRoundTrip, TagsLayersAndColoursComeBackAsPrepared) {
  // No prep_run is used here, so the test sets the options it depends on itself.
  c4x_write_options = c4x_write_options_rec();
  write_options.base_layer = -1;
  write_options.cycle_layer = 1;
  prep_block pb;
  struct pt {
    const char* tag;
    int layer, scheme, colour;
    const char* want_tag;
    int want_layer, want_rgb;
  };
  // The second point is written with layer 7 and the third with 254, both unchanged. Tags become
  // upper case with a hyphen for the underscore, and the second PIN gets a letter added to stay
  // distinct. Colour 2 of scheme 1 goes out as 5 and returns as pure red.
  const pt pts[] = {
      {"bolt_1", 300, 100, packed(250, 250, 250), "BOLT-1", 45, packed(255, 255, 255)},
      {"PIN", 7, 1, 2, "PIN", 7, packed(255, 0, 0)},
      {"PIN", 254, 5, 2, "PINA", 254, packed(0, 255, 0)},
  };
  for (const pt& p : pts) {
    const int id = pb.point(1, 2, 3, p.layer);
    ASSERT_EQ(add_tag_attr(&pb.b, id, p.tag), 0);
    ASSERT_EQ(add_colour_attr(&pb.b, id, p.scheme, p.colour), 0);
  }
  int errors = 0;
  ASSERT_EQ(fix_gco_data_4x(&pb.b, errors), 0);
  EXPECT_EQ(errors, 0);
  write_options.cycle_layer = 0;
  read_options.ecol = 1;
  const std::string folder = dir.file("prepared");
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(folder, &pb.b, &block, &why), 0) << why << run_log();
  write_fixture::layout_expect e;
  e.precision = prec();
  EXPECT_EQ(write_fixture::check_part_layout(folder, e), "");
  std::vector<int> read;
  // Slots without a header are skipped, and so are entities of other types that the reader may
  // add, which leaves the three points in slot order.
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_POINT) read.push_back(i);
  ASSERT_EQ(read.size(), 3u);
  // Point n read is compared with point n written, so this also relies on the order surviving the
  // round trip.
  for (size_t n = 0; n < 3; ++n) {
    const int s = read[n];
    std::string tag;
    ASSERT_EQ(get_tag_attr(&block, s, tag), 0);
    EXPECT_EQ(tag, pts[n].want_tag);
    EXPECT_EQ(block.slots[s].header->layer, pts[n].want_layer);
    int32_t system = 0, number = 0;
    ASSERT_EQ(get_colour_attr(&block, s, &system, &number), 0);
    EXPECT_EQ(system, 100);
    EXPECT_EQ(number, pts[n].want_rgb) << n;
  }
}

}  // namespace
