/*
 * Builds small blocks of solids, faces, curves and surfaces, runs the preparation for the kernel
 * on them, and checks that refused forms are rewritten while the geometry stays put. The usual
 * path is to sample points before the call, prepare, fetch records again by slot id, and compare
 * the samples by evaluation or projection. The first groups call single passes on one surface or
 * curve; the later ones run the whole preparation on complete solids and confirm the result with
 * an Open CASCADE conversion. Options and run state are global, so a test resets them first and
 * sets its own options after that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/prepare_parasolid.h"
#include "brep/check/topology_check.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/iso_split_faces.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "geometry/surfaces/surface_trim.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/solid_fixtures.h"
#include "support/split_fixtures.h"

namespace {

// Units, surf_check and the log outlive a test, so a test that changes them would alter the next
// one without this. Anything written to run_options or brep_options before this call is lost.
void reset_all() {
  reset_run_state();
  reset_options();
  reset_progress_log();
}

// A missing slot or header gives -1, so a type comparison fails as an ordinary expectation instead
// of dereferencing null.
int slot_type(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  return s && s->header ? s->header->type : -1;
}

// The cast is unchecked: the caller must know the slot's type, normally by asserting slot_type
// first. A slot that changes form gets another kind of record, so pointers fetched before a
// preparation that converts it must be fetched again.
template <class T>
T* rec(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  return s ? static_cast<T*>(s->record) : nullptr;
}

// Reads three doubles from each side, so it also takes the start of a longer result such as the
// nine-value output of a projection.
double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// One solid (type 26 or 27) of one face whose uses are the given edges, each edge on its
// own curve slot. Returns the face id; curve ids in *curves.
int add_face_with_edge_curves(gco_block* b, int solid_type, int surf_id,
                              const std::vector<gco::pcurve*>& curves, std::vector<int>* ids) {
  const int n = static_cast<int>(curves.size());
  // The solid and face refer to each other, so both ids are worked out before either is added.
  // This holds as long as entities are appended in order: with a count of 5 the solid is 5 and the
  // face 6. Adding anything between them breaks the links.
  const int solid_id = b->count;
  const int face_id = solid_id + 1;
  const int32_t nf = 1, fid = face_id;
  facefix::add_entity(b, solid_type, 'n', create_bsolid(2400, 0, 1, &nf, &fid));
  gco::face* f = create_face(2100, solid_id, surf_id, 1, n, 1);
  // With no curves this is one loop of zero uses. The surface tests use that form, where the face
  // serves to tie the surface to a solid.
  f->nedges[0] = n;
  facefix::add_entity(b, GCO_FACE, 'g', f);
  for (int i = 0; i < n; ++i) {
    // The curve goes in before its edge because the edge record needs the curve's id. Curve ids
    // are appended to *ids, which is not cleared here.
    const int cid = facefix::add_entity(b, GCO_PCURVE, 'g', curves[i]);
    ids->push_back(cid);
    const int32_t faces[1] = {face_id}, verts[2] = {0, 0};
    f->edgeptr[i] = facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, cid, 1, faces, verts));
  }
  return face_id;
}

// Poles are four doubles each, x, y, z and weight, so the pole count is the size over 4. The knot
// list has poles + degree - 1 entries, without the extra knot at each end: 3 poles of degree 2
// take 4 knots, 0 0 1 1.
gco::pcurve* nurbs(int degree, const std::vector<double>& pts, const std::vector<double>& knots,
                   int rational) {
  const double origin[3] = {0, 0, 0}, ext[2] = {0, 0};
  return create_pcurve(702, degree, static_cast<int>(pts.size() / 4), pts.data(), knots.data(),
                       origin, 0, ext, 0, rational, 0, 0, 0);
}

// Samples are evenly spaced over 0 to 1 with both ends included, so n must be at least 2 and the
// curve must be parametrized on 0 to 1.
std::vector<double> sample_curve(gco::pcurve* pc, int n) {
  std::vector<double> t(n), out(3 * n);
  for (int i = 0; i < n; ++i) t[i] = static_cast<double>(i) / (n - 1);
  EXPECT_EQ(eval_pcurve_points(pc, n, t.data(), 1, out.data()), 0);
  return out;
}

// ---------------------------------------------------------------------------------------
// Curves pass.

TEST(PrepareCurvesForPs, EdgeCurvesOfBRepAndOpenSolids) {
  // The same four curves run under both solid types, with a fresh block and fresh options for
  // each, since preparation edits the block in place.
  for (int solid_type : {GCO_BSOLID, GCO_OSOLID}) {
    reset_all();
    facefix::fixture_block fb;
    gco_block* b = &fb.b;
    // A straight cubic B-spline, a curved quadratic Bezier, a rational curve with all weights
    // positive, and one with a negative weight (an arc beyond half a turn written that way).
    const double straight[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 2, 0, 1, 3, 3, 0, 1};
    const double bez[12] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1};
    const double r2 = std::sqrt(0.5);
    std::vector<double> positive = {1, 0, 0, 1, r2, r2, 0, r2, 0, 1, 0, 1};
    // The weight is stored beside a plain position, not multiplied into it. At the middle of the
    // span the middle pole (1, 1) with weight -r2 gives x = y = (1 - 2 r2) / (2 - 2 r2) = -0.414 /
    // 0.586 = -0.707, the far side of the unit circle, which makes this the long arc.
    std::vector<double> negative = {1, 0, 0, 1, 1, 1, 0, -r2, 0, 1, 0, 1};
    std::vector<int> cids;
    add_face_with_edge_curves(
        b, solid_type, 0,
        {create_pcurve(700, 3, 4, straight), create_pcurve(701, 2, 3, bez),
         nurbs(2, positive, {0, 0, 1, 1}, 1), nurbs(2, negative, {0, 0, 1, 1}, 1)},
        &cids);
    // neg and bz are fetched before the call and read after it, so the test also relies on a
    // pcurve that stays a pcurve being changed inside its existing record.
    gco::pcurve* neg = rec<gco::pcurve>(b, cids[3]);
    const std::vector<double> neg_before = sample_curve(neg, 21);
    gco::pcurve* bz = rec<gco::pcurve>(b, cids[1]);
    const std::vector<double> bez_before = sample_curve(bz, 11);

    EXPECT_EQ(prepare_block_for_parasolid(b), 0);

    // The line replaces the curve in the same slot, so the edge's curve id needs no update. Of the
    // four collinear poles just the two ends remain.
    ASSERT_EQ(slot_type(b, cids[0]), GCO_STRING);
    gco::string* line = rec<gco::string>(b, cids[0]);
    ASSERT_EQ(line->nsections, 1);
    ASSERT_EQ(line->sections[0].npoints, 2);
    const double p0[3] = {0, 0, 0}, p1[3] = {3, 3, 0};
    EXPECT_LT(dist(line->sections[0].points, p0), 1e-12);
    EXPECT_LT(dist(line->sections[0].points + 3, p1), 1e-12);

    ASSERT_EQ(slot_type(b, cids[1]), GCO_PCURVE);
    // The Bezier was made without knots; it must come out in the form with explicit ones. Degree 2
    // with 3 poles needs 3 + 2 - 1 = 4 knots, checked one by one below.
    EXPECT_EQ(bz->kind, 'n');
    ASSERT_NE(bz->knots, nullptr);
    EXPECT_EQ(bz->knots[0], 0.0);
    EXPECT_EQ(bz->knots[1], 0.0);
    EXPECT_EQ(bz->knots[2], 1.0);
    EXPECT_EQ(bz->knots[3], 1.0);
    EXPECT_EQ(bz->extents[0], 0.0);
    EXPECT_EQ(bz->extents[1], 1.0);
    const std::vector<double> bez_after = sample_curve(bz, 11);
    for (int i = 0; i < 11; ++i) EXPECT_LT(dist(&bez_before[3 * i], &bez_after[3 * i]), 1e-12);

    gco::pcurve* pos = rec<gco::pcurve>(b, cids[2]);
    // All weights were positive already, so the pole count and the middle weight (index 4 * 1 + 3
    // = 7) must be exactly as they went in.
    EXPECT_EQ(pos->npoints, 3);
    EXPECT_EQ(pos->points[7], r2);

    // The three-quarter arc of one span: its middle goes in twice, all weights come out
    // positive and the curve is still the same arc of the unit circle.
    EXPECT_EQ(neg->npoints, 5);
    for (int i = 0; i < neg->npoints; ++i) EXPECT_GT(neg->points[4 * i + 3], 0.0) << i;
    // Equal parameters must give equal points, so the inserted knots may not shift the
    // parametrization. The second check measures from p0, the origin, which is the circle's
    // centre.
    const std::vector<double> neg_after = sample_curve(neg, 21);
    for (int i = 0; i < 21; ++i) {
      EXPECT_LT(dist(&neg_before[3 * i], &neg_after[3 * i]), 1e-9) << i;
      EXPECT_NEAR(dist(&neg_after[3 * i], p0), 1.0, 1e-9) << "off the unit circle at " << i;
    }
  }
}

TEST(PrepareCurvesForPs, GeneratorPcurveGetsExplicitKnots) {
  reset_all();
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const double g[12] = {1, 0, 0, 1, 2, 0, 1, 1, 1, 0, 2, 1};
  gco::pcurve* gen_pc = create_pcurve(700, 2, 3, g);
  void* gp = gen_pc;
  gco::generator* gen = create_generator(1200, GCO_PCURVE, &gp);
  // The source curve is freed here while the generator is still in use, so the generator must not
  // depend on gen_pc. The string, axis and generator below follow the same pattern.
  free_pcurve(&gen_pc);
  const double axis_pts[6] = {0, 0, 0, 0, 0, 1};
  gco::string* axis = create_string({{300, 2, axis_pts}});
  const int sid = facefix::add_entity(b, GCO_SREVOLUTION, 'g',
                                      create_srevolution(1300, 0.0, 1.0, &axis, &gen));
  free_string(&axis);
  free_generator(&gen);
  std::vector<int> cids;
  // The face has no edges; it is there so that the surface is used by a solid and the curves pass
  // reaches its generator.
  add_face_with_edge_curves(b, GCO_OSOLID, sid, {}, &cids);
  double uv[2] = {0.5, 0.5}, before[3], after[3];
  ASSERT_EQ(eval_surface_points(b, sid, 1, uv, before), 0);
  EXPECT_EQ(prepare_curves_for_ps(b), 0);
  auto* pc = static_cast<gco::pcurve*>(rec<gco::srevolution>(b, sid)->curve->curve);
  EXPECT_EQ(pc->kind, 'n');
  // The extents must end at the last knot, index 3 + 2 - 2 = 3 of the four.
  EXPECT_EQ(pc->extents[1], pc->knots[pc->npoints + pc->degree - 2]);
  ASSERT_EQ(eval_surface_points(b, sid, 1, uv, after), 0);
  EXPECT_LT(dist(before, after), 1e-12);
}

// ---------------------------------------------------------------------------------------
// The tolerances, each just inside and just outside, in millimetre and inch runs.

struct tol_case {
  // Selects the check to run: "line", "plane" or "axis".
  const char* what;
  // Millimetres per model unit: 1 for a millimetre run, 25.4 for an inch run.
  double units;
  double offset_mm;  // how far the geometry is from the form, in millimetres
  // Whether the form is expected to change at this offset.
  bool changes;
};

// Straight edge curve: the middle pole off the line.
void check_straight_edge_curve(const tol_case& c) {
  reset_all();
  // Has to come after reset_all, which would put the factor back.
  run_options.units_factor = c.units;
  facefix::fixture_block fb;
  // The table is in millimetres and the geometry in model units. In an inch run 0.9e-5 mm becomes
  // about 3.5e-7. The offset is that of the middle pole; the curve itself leaves the line by half
  // as much.
  const double off = c.offset_mm / c.units;
  const double pts[12] = {0, 0, 0, 1, 1, off, 0, 1, 2, 0, 0, 1};
  std::vector<int> cids;
  add_face_with_edge_curves(&fb.b, GCO_BSOLID, 0, {create_pcurve(701, 2, 3, pts)}, &cids);
  EXPECT_EQ(prepare_curves_for_ps(&fb.b), 0);
  // Compares two truth values, so the case fails both when a curve within tolerance is kept and
  // when one outside it is replaced.
  EXPECT_EQ(slot_type(&fb.b, cids[0]) == GCO_STRING, c.changes);
}

// Flat bilinear patch: one corner off the plane of the other three.
void check_bilinear_patch(const tol_case& c) {
  reset_all();
  run_options.units_factor = c.units;
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const double off = c.offset_mm / c.units;
  // The corner at u = v = 1 is lifted, so the patch is no longer flat by a height of u * v * off.
  // The sample at (0.9, 0.9) sees 0.81 of it.
  const double pts[16] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, off, 1};
  const double k[2] = {0, 1}, o[3] = {0, 0, 0};
  const int sid = facefix::add_entity(
      b, GCO_PSURFACE, 'g',
      create_psurface(802, 1, 1, 2, 2, pts, 0.0, k, k, o, 0, 0, 0, 0, 0, 0, 0));
  std::vector<int> cids;
  add_face_with_edge_curves(b, GCO_BSOLID, sid, {}, &cids);
  double uv[8] = {0.2, 0.3, 0.8, 0.1, 0.5, 0.5, 0.9, 0.9}, before[12];
  ASSERT_EQ(eval_surface_points(b, sid, 4, uv, before), 0);
  EXPECT_EQ(fix_solid_ps(b), 0);
  EXPECT_EQ(slot_type(b, sid) == GCO_PLANE, c.changes);
  if (c.changes) {
    // The plane holds the patch's points.
    for (int i = 0; i < 4; ++i) {
      double res[9], puv[2] = {0, 0};
      // The plane has its own parameters, so the old (u, v) cannot be evaluated on it. The points
      // are projected instead and must move by no more than 2e-6 mm.
      ASSERT_EQ(project_point_to_surface(before + 3 * i, b, sid, 1e-9, 0, 0, res, puv), 0);
      EXPECT_LT(dist(res, before + 3 * i), 2e-6 / c.units);
    }
  }
}

// Generator end near the axis of revolution.
void check_generator_end(const tol_case& c) {
  reset_all();
  run_options.units_factor = c.units;
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const double off = c.offset_mm / c.units;
  // The axis is the z axis, so off is the distance of the generator's first point from it. The
  // second point is at distance 1 and must not move.
  const double gpts[6] = {off, 0, 0, 1, 0, 1};
  gco::string* gs = create_string({{300, 2, gpts}});
  void* gp = gs;
  gco::generator* gen = create_generator(1200, GCO_STRING, &gp);
  free_string(&gs);
  const double axis_pts[6] = {0, 0, -1, 0, 0, 1};
  gco::string* axis = create_string({{300, 2, axis_pts}});
  const int sid = facefix::add_entity(b, GCO_SREVOLUTION, 'g',
                                      create_srevolution(1300, 0.0, 2 * M_PI, &axis, &gen));
  free_string(&axis);
  free_generator(&gen);
  EXPECT_EQ(prepare_block_for_parasolid(b), 0);
  auto* g = static_cast<gco::string*>(rec<gco::srevolution>(b, sid)->curve->curve);
  // Compared exactly: a point within tolerance has to land on the axis itself, not merely closer
  // to it. Outside the tolerance it keeps its non-zero offset.
  EXPECT_EQ(g->sections[0].points[0] == 0.0, c.changes);
  EXPECT_EQ(g->sections[0].points[3], 1.0);
}

class PrepareTolerances : public ::testing::TestWithParam<tol_case> {};

TEST_P(PrepareTolerances, FormChangesOnlyWithinTolerance) {
  const tol_case& c = GetParam();
  // A std::string makes the comparisons below compare text; on the bare pointers they would
  // compare addresses. A new name in the table needs its own branch here as well.
  const std::string what = c.what;
  if (what == "line") check_straight_edge_curve(c);
  if (what == "plane") check_bilinear_patch(c);
  if (what == "axis") check_generator_end(c);
}

// Each limit is bracketed from both sides: between 0.9e-5 and 3e-5 mm for the line, 0.5e-6 and
// 1e-5 for the plane, 0.0005 and 0.002 for the axis. Repeating the offsets in inches shows that
// the limits are lengths in millimetres, not in model units.
INSTANTIATE_TEST_SUITE_P(
    Table, PrepareTolerances,
    ::testing::Values(tol_case{"line", 1.0, 0.9e-5, true}, tol_case{"line", 1.0, 3e-5, false},
                      tol_case{"line", 25.4, 0.9e-5, true}, tol_case{"line", 25.4, 3e-5, false},
                      tol_case{"plane", 1.0, 0.5e-6, true}, tol_case{"plane", 1.0, 1e-5, false},
                      tol_case{"plane", 25.4, 0.5e-6, true},
                      tol_case{"plane", 25.4, 1e-5, false},
                      tol_case{"axis", 1.0, 0.0005, true}, tol_case{"axis", 1.0, 0.002, false},
                      tol_case{"axis", 25.4, 0.0005, true},
                      tol_case{"axis", 25.4, 0.002, false}),
    [](const auto& info) {
      // Test names must be unique and made of letters, digits and underscores, so the units appear
      // as a word, as in plane_inch_inside.
      return std::string(info.param.what) + (info.param.units == 1.0 ? "_mm_" : "_inch_") +
             (info.param.changes ? "inside" : "outside");
    });

// ---------------------------------------------------------------------------------------
// Small patches.

gco::psurface* strip_patch(double y1, double y2) {
  // Three rows of two poles at heights 0, y1 and y2. The knots fix the first strip to v 0 to 0.3
  // and the second to 0.3 to 1, whatever the heights are.
  const double pts[24] = {0, 0, 0, 1, 1, 0, 0, 1, 0, y1, 0, 1, 1, y1, 0, 1,
                          0, y2, 0, 1, 1, y2, 0, 1};
  const double uk[2] = {0, 1}, vk[3] = {0, 0.3, 1}, o[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, 2, 3, pts, 0.0, uk, vk, o, 0, 0, 0, 0, 0, 0, 0);
}

TEST(RemoveSmallPatches, ShortFirstStripIsCutOffAndReported) {
  reset_all();
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const int sid = facefix::add_entity(b, GCO_PSURFACE, 'g', strip_patch(0.0005, 1.0));
  std::vector<int> cids;
  add_face_with_edge_curves(b, GCO_BSOLID, sid, {}, &cids);
  std::vector<double> uv, before(3 * 9), after(3 * 9);
  // The samples run diagonally over the second strip alone, v from 0.3 to 0.3 + 8 * 0.0875 = 1,
  // since the first strip is expected to go.
  for (int i = 0; i < 9; ++i) {
    uv.push_back(0.125 * i);
    uv.push_back(0.3 + 0.0875 * i);
  }
  ASSERT_EQ(eval_surface_points(b, sid, 9, uv.data(), before.data()), 0);
  std::string text;
  {
    testlog::captured_log log;
    EXPECT_EQ(prepare_faces_for_ps(b), 0);
    // The text is copied out before the capture ends with this scope.
    text = log.text();
  }
  gco::psurface* s = rec<gco::psurface>(b, sid);
  EXPECT_EQ(s->nrows, 2);
  EXPECT_EQ(s->ncols, 2);
  EXPECT_NE(text.find("modified to avoid small patches"), std::string::npos) << text;
  // The old (u, v) must still give the old points, so the strip that is left has to keep its knots
  // 0.3 and 1 and not be rescaled to start at 0.
  ASSERT_EQ(eval_surface_points(b, sid, 9, uv.data(), after.data()), 0);
  for (int i = 0; i < 9; ++i) EXPECT_LT(dist(&before[3 * i], &after[3 * i]), 1e-12) << i;
}

TEST(RemoveSmallPatches, SurfaceSmallAlongVKeepsItsEnds) {
  reset_all();
  // Both strips are 0.0002 high against a limit of 0.001. The whole surface is only 0.0004 high,
  // so it has to be left as it is.
  gco::psurface* s = strip_patch(0.0002, 0.0004);
  remove_small_patches(s, 0.001);
  EXPECT_EQ(s->nrows, 3);
  free_psurface(&s);
  // A strip that is short but whose control rows are far apart (a fold) stays too.
  s = strip_patch(0.0005, 1.0);
  // Lifts one pole of the middle row by 0.5 in z. The rows are then far apart at u = 0 while still
  // 0.0005 apart at u = 1.
  s->rows[1][2] = 0.5;
  remove_small_patches(s, 0.001);
  EXPECT_EQ(s->nrows, 3);
  free_psurface(&s);
}

// ---------------------------------------------------------------------------------------
// Range widening.

TEST(ExtendToFace, SurfaceOfRevolutionRangeCoversItsFace) {
  reset_all();
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const facefix::fixture fx = facefix::add_srevolution(b);
  const int fid = fx.faces[0];
  // The uv box is read from the face alone, so the boundary data has to be generated before it is
  // asked for.
  ASSERT_EQ(generate_face_edge_data_unit(b, fid), 0);
  gco::face* f = rec<gco::face>(b, fid);
  // Laid out as u low, v low, u high, v high; entries 1 and 3 are therefore the face's angle
  // range.
  double F[4];
  ASSERT_EQ(get_face_uv_box(f, F), 0);
  gco::srevolution* s = rec<gco::srevolution>(b, f->surfid);
  // The result is 0 when the range already covers the face, 1 when it was widened, and -1 for a
  // surface of another type, as at the end of this test.
  EXPECT_EQ(extend_srev_to_face(b, fid), 0);  // already covers it
  // Narrow the angle range inside the face, then widen again.
  const double mid = 0.5 * (F[1] + F[3]);
  ASSERT_EQ(srev_trim_v(s, mid - 0.1, mid + 0.1), 0);
  EXPECT_EQ(extend_srev_to_face(b, fid), 1);
  // The widened range goes beyond the face by 5e-5 of the face's own range at each end. A face
  // spanning 2 radians gets 1e-4 on either side.
  const double d = 5e-5 * (F[3] - F[1]);
  EXPECT_NEAR(s->start_angle, F[1] - d, 1e-12);
  EXPECT_NEAR(s->end_angle, F[3] + d, 1e-12);
  EXPECT_EQ(extend_tcyl_to_face(b, fid), -1);
}

TEST(ExtendToFace, TabulatedCylinderRangeCoversItsFace) {
  reset_all();
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const facefix::fixture fx = facefix::add_tcylinder(b);
  const int fid = fx.faces[0];
  ASSERT_EQ(generate_face_edge_data_unit(b, fid), 0);
  gco::face* f = rec<gco::face>(b, fid);
  double F[4];
  ASSERT_EQ(get_face_uv_box(f, F), 0);
  gco::tcylinder* t = rec<gco::tcylinder>(b, f->surfid);
  // The middle of the box stays inside the range after the trim as well, so the same (u, v) shows
  // that trimming and widening did not shift the parametrization.
  double uv[2] = {0.5 * (F[0] + F[2]), 0.5 * (F[1] + F[3])}, before[3], after[3];
  ASSERT_EQ(eval_surface_points(b, f->surfid, 1, uv, before), 0);
  const double mid = 0.5 * (F[1] + F[3]);
  // Leaves a tenth of the face's v range, centred on its middle, so widening is needed at both
  // ends.
  ASSERT_EQ(trim_tcylinder(t, mid - 0.05 * (F[3] - F[1]), mid + 0.05 * (F[3] - F[1])), 0);
  EXPECT_EQ(extend_tcyl_to_face(b, fid), 1);
  const double d = 5e-5 * (F[3] - F[1]);
  EXPECT_NEAR(t->low_bound, F[1] - d, 1e-9);
  EXPECT_NEAR(t->high_bound, F[3] + d, 1e-9);
  ASSERT_EQ(eval_surface_points(b, f->surfid, 1, uv, after), 0);
  EXPECT_LT(dist(before, after), 1e-9);
  EXPECT_EQ(extend_srev_to_face(b, fid), -1);
}

// ---------------------------------------------------------------------------------------
// Whole solids: the shape is kept, the forms the kernel refuses are gone, and Open CASCADE
// accepts the result.

bool face_has_vertex_loop(const gco::face* f) {
  // A negative entry is not an edge but the negated slot id of a vertex, which forms a loop by
  // itself.
  for (int i = 0; i < face_edge_use_count(f); ++i)
    if (f->edgeptr[i] < 0) return true;
  return false;
}

TEST(PrepareBlockForParasolid, SolidFixturesKeepTheirShapeAndStayValid) {
  for (const solidfix::named_solid& ns : solidfix::all_solid_fixtures()) {
    SCOPED_TRACE(ns.name);
    reset_all();
    facefix::fixture_block fb;
    gco_block* b = &fb.b;
    const solidfix::solid_fixture fx = ns.build(b, ns.form);
    ASSERT_GE(fx.solid, 0);
    // Samples of every face's surface over its uv box.
    std::vector<double> samples;
    for (int fid : fx.faces) {
      gco::face* f = rec<gco::face>(b, fid);
      double F[4];
      ASSERT_EQ(get_face_uv_box(f, F), 0);
      std::vector<double> uv;
      // A 3 by 3 grid at 0.1, 0.5 and 0.9 of the box in each direction, which keeps the samples
      // off the box's sides.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          uv.push_back(F[0] + (0.1 + 0.4 * i) * (F[2] - F[0]));
          uv.push_back(F[1] + (0.1 + 0.4 * j) * (F[3] - F[1]));
        }
      std::vector<double> p(27);
      ASSERT_EQ(eval_surface_points(b, f->surfid, 9, uv.data(), p.data()), 0);
      samples.insert(samples.end(), p.begin(), p.end());
    }
    const int faces_before = bsolid_face_count(rec<gco::bsolid>(b, fx.solid));

    ASSERT_EQ(prepare_block_for_parasolid(b), 0);
    // The split mode is a global that must read 0 again afterwards, or later splits in the same
    // run would behave differently.
    EXPECT_EQ(degenerate_surface_split_mode, 0);

    // Fetched after the call, since cutting faces changes the solid's face list and count.
    gco::bsolid* sol = rec<gco::bsolid>(b, fx.solid);
    const int nf = bsolid_face_count(sol);
    bool has_vertex_loop = false;
    for (int k = 0; k < nf; ++k) {
      gco::face* f = rec<gco::face>(b, sol->faceid[k]);
      ASSERT_NE(f, nullptr);
      has_vertex_loop = has_vertex_loop || face_has_vertex_loop(f);
      const int t = slot_type(b, f->surfid);
      EXPECT_NE(t, GCO_RSURFACE);
      if (t == GCO_SREVOLUTION) {
        gco::generator* g = rec<gco::srevolution>(b, f->surfid)->curve;
        if (g->curve_type == GCO_CONIC) {
          double F[4];
          ASSERT_EQ(get_face_uv_box(f, F), 0);
          // For a conic generator u is an angle, so no face may use more than half a turn of it.
          // Larger ones should have been cut.
          EXPECT_LE(F[2] - F[0], M_PI + 1e-6) << "face " << sol->faceid[k];
        } else if (g->curve_type == GCO_PCURVE) {
          EXPECT_EQ(static_cast<gco::pcurve*>(g->curve)->kind, 'n');
        }
      }
    }
    // Every pcurve in the block: explicit knots where a generator, no negative weights.
    for (int i = 0; i < b->count; ++i)
      if (b->slots[i].id >= 0 && slot_type(b, i) == GCO_PCURVE) {
        auto* pc = rec<gco::pcurve>(b, i);
        // The rational test is in the loop condition, so a curve without weights is passed over
        // entirely. Zero weights are accepted here.
        for (int j = 0; pc->rational > 0 && j < pc->npoints; ++j)
          EXPECT_GE(pc->points[4 * j + 3], 0.0);
      }
    // Every sample still lies on one of the solid's face surfaces.
    for (size_t s = 0; s < samples.size() / 3; ++s) {
      // A cut spreads one face's samples over several pieces, so the nearest surface of all faces
      // counts. If no projection succeeds, best stays at 1e30 and the check below fails.
      double best = 1e30;
      for (int k = 0; k < nf; ++k) {
        double res[9], uv[2] = {0, 0};
        gco::face* f = rec<gco::face>(b, sol->faceid[k]);
        if (project_point_to_surface(&samples[3 * s], b, f->surfid, 1e-9, 0, 1, res, uv) == 0)
          best = std::min(best, dist(res, &samples[3 * s]));
      }
      EXPECT_LT(best, 1e-6) << "sample " << s;
    }
    if (std::string(ns.name).find("torus") != std::string::npos &&
        ns.form == solidfix::surface_form::srevolution) {
      EXPECT_GT(nf, faces_before) << "the full-turn generator was not cut";
    }
    // A half-turn generator (the sphere's meridian) is not cut.
    if (std::string(ns.name).find("sphere") != std::string::npos) {
      EXPECT_EQ(nf, faces_before);
    }
    TopoDS_Shape shape;
    std::string why;
    const int rc = occtbrep::to_occt_shape(b, fx.solid, solidfix::kUvTol, &shape, &why);
    // A failed conversion is excused just for a solid with a vertex loop; its validity and volume
    // checks are then skipped. For any other solid the next line makes it a failure.
    if (has_vertex_loop && rc != 0) continue;  // the converter takes no vertex loops
    ASSERT_EQ(rc, 0) << why;
    EXPECT_TRUE(occtbrep::occt_valid(shape));
    // The sign of the volume depends on orientation, so its magnitude is compared, within 1e-4 of
    // the expected value.
    EXPECT_NEAR(std::fabs(occtbrep::occt_volume(shape)), ns.volume, 1e-4 * ns.volume);
  }
}

// With surf_check on, the check points of a face cut at its generator's middle angle stay
// with the pieces: each one's (u, v) on its piece's surface gives back its point.
TEST(PrepareBlockForParasolid, CheckPointsFollowTheCutPieces) {
  // Counts the fixtures that pass the filter below. Without the final check on it, a renamed
  // fixture would leave the test passing with nothing run.
  int ran = 0;
  for (const solidfix::named_solid& ns : solidfix::all_solid_fixtures()) {
    if (std::string(ns.name).find("torus") == std::string::npos ||
        ns.form != solidfix::surface_form::srevolution)
      continue;
    reset_all();
    brep_options.surf_check = 1;
    facefix::fixture_block fb;
    gco_block* b = &fb.b;
    const solidfix::solid_fixture fx = ns.build(b, ns.form);
    ASSERT_GE(fx.solid, 0);
    int added = 0;
    for (int fid : fx.faces) {
      gco::face* f = rec<gco::face>(b, fid);
      double F[4];
      ASSERT_EQ(get_face_uv_box(f, F), 0);
      // The two points lie on either side of the middle of the u range, so a cut there sends them
      // to different pieces.
      for (double a : {0.2, 0.7}) {
        const double uv[2] = {F[0] + a * (F[2] - F[0]), F[1] + 0.4 * (F[3] - F[1])};
        double xyz[3];
        ASSERT_EQ(eval_surface_points(b, f->surfid, 1, uv, xyz), 0);
        // Point first, then u and v. The zeros are filler that the preparation has to replace with
        // parameters on the surface of the piece that receives the point.
        const double vals[5] = {xyz[0], xyz[1], xyz[2], 0.0, 0.0};
        ASSERT_EQ(add_double_arr_attribute_k_u(b, fid, ATTR_CODE_FACET_POINT, "FACET_POINT", 5,
                                               vals, ATTR_KNOWN),
                  0);
        ++added;
      }
    }
    const int faces_before = rec<gco::bsolid>(b, fx.solid)->nfaces[0];
    ASSERT_EQ(prepare_block_for_parasolid(b), 0);
    gco::bsolid* sol = rec<gco::bsolid>(b, fx.solid);
    int nf = 0;
    for (int sh = 0; sh < sol->nshells; ++sh) nf += sol->nfaces[sh];
    // Without a cut the points would have nowhere to move and the rest would prove nothing.
    ASSERT_GT(nf, faces_before);
    int found = 0;
    for (int k = 0; k < nf; ++k) {
      const int fid = sol->faceid[k];
      attributes* list = slot_attributes(b, fid);
      for (int i = 0; list && i < list->count; ++i) {
        const attribute& at = list->items[i];
        if (at.code != ATTR_CODE_FACET_POINT || at.count != 5) continue;
        const double uv[2] = {at.values[3].d, at.values[4].d};
        double p[3];
        ASSERT_EQ(eval_surface_points(b, rec<gco::face>(b, fid)->surfid, 1, uv, p), 0);
        const double q[3] = {at.values[0].d, at.values[1].d, at.values[2].d};
        EXPECT_LT(dist(p, q), 1e-6) << "face " << fid;
        ++found;
      }
    }
    // A point may turn up on more than one piece, but none may be lost.
    EXPECT_GE(found, added);
    ++ran;
  }
  EXPECT_EQ(ran, 1);
}

// A hemisphere bounded by its equator: as a B-rep solid its pole gets a vertex loop; as an
// open solid it is left without one.
TEST(PrepareBlockForParasolid, PoleOfABRepSolidGetsAVertexLoop) {
  for (int solid_type : {GCO_OSOLID, GCO_BSOLID}) {
    reset_all();
    splitfix::fixture_block fb;
    gco_block* b = &fb.b;
    const splitfix::hemisphere hs = splitfix::add_hemisphere(b);
    // The type is held both in the slot header and in the record, and the two are changed together
    // to keep them in agreement.
    b->slots[hs.solid].header->type = static_cast<int8_t>(solid_type);
    rec<gco::bsolid>(b, hs.solid)->rec_type = solid_type;
    const int n = b->count;
    EXPECT_EQ(prepare_block_for_parasolid(b), 0);
    EXPECT_EQ(degenerate_surface_split_mode, 0);
    gco::face* f = rec<gco::face>(b, hs.face);
    if (solid_type == GCO_OSOLID) {
      // The open solid keeps its single loop, and an unchanged slot count shows that no vertex was
      // added.
      EXPECT_EQ(f->ndom, 1);
      EXPECT_EQ(b->count, n);
      continue;
    }
    // The vertex loop is placed ahead of the equator, so the first use is the negated vertex id.
    // Its sign is asserted before it is negated and used as a slot id.
    ASSERT_EQ(f->ndom, 2);
    ASSERT_LT(f->edgeptr[0], 0);
    auto* v = rec<gco::vertex>(b, -f->edgeptr[0]);
    ASSERT_NE(v, nullptr);
    const gco::sphere* sp = rec<gco::sphere>(b, hs.sphere);
    double pole[3];
    // The pole on the axis side: centre plus radius times axis.
    for (int k = 0; k < 3; ++k) pole[k] = sp->point[k] + sp->radius * sp->axis[k];
    EXPECT_LT(dist(v->org, pole), 1e-9);
    // The sheet is open: checked as the open solid it is, its links are sound.
    b->slots[hs.solid].header->type = GCO_OSOLID;
    rec<gco::bsolid>(b, hs.solid)->rec_type = GCO_OSOLID;
    EXPECT_EQ(check_brep_topology(b, hs.solid), 0);
  }
}

// A ruled surface under a face becomes the NURBS surface between its two curves.
TEST(PrepareBlockForParasolid, RuledSurfaceOfAFaceBecomesNurbs) {
  reset_all();
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const facefix::fixture fx = facefix::add_rsurface(b);
  const int sid = rec<gco::face>(b, fx.faces[0])->surfid;
  ASSERT_EQ(slot_type(b, sid), GCO_RSURFACE);
  std::vector<double> uv, before(3 * 25);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      uv.push_back(0.25 * i);
      uv.push_back(0.25 * j);
    }
  ASSERT_EQ(eval_surface_points(b, sid, 25, uv.data(), before.data()), 0);
  EXPECT_EQ(prepare_block_for_parasolid(b), 0);
  // The surface is replaced in its own slot, so the face's surface id remains good.
  ASSERT_EQ(slot_type(b, sid), GCO_PSURFACE);
  for (int i = 0; i < 25; ++i) {
    double res[9], puv[2] = {0, 0};
    // Projection tests the shape alone, so the NURBS surface is free to run at different
    // parameters from the ruled one.
    ASSERT_EQ(project_point_to_surface(&before[3 * i], b, sid, 1e-10, 0, 0, res, puv), 0);
    EXPECT_LT(dist(res, &before[3 * i]), 1e-7) << i;
  }
}

TEST(PrepareBlockForParasolid, EmptyBlockAndBlockWithoutSolids) {
  reset_all();
  facefix::fixture_block fb;
  EXPECT_EQ(prepare_block_for_parasolid(&fb.b), 0);
  const double bez[12] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1};
  const int id = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', create_pcurve(701, 2, 3, bez));
  EXPECT_EQ(prepare_block_for_parasolid(&fb.b), 0);
  // No solid uses this curve, so it keeps the form it was made in. The same curve under a solid's
  // edge comes out as 'n'.
  EXPECT_EQ(rec<gco::pcurve>(&fb.b, id)->kind, 'z');
}

}  // namespace
