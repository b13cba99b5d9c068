// The geometry of JT B-rep topology: psurfaces (degree reduction first), edges and their
// recording, degenerate edges, and the in-place conversions of surfaces and curves; planes
// as bilinear patches.

#include "jt/geometry/jt_brep_geometry.h"

#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnCurve.hxx>

#include <cmath>
#include <utility>
#include <vector>

#include "framework/options.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_recorders.h"
#include "jt/geometry/plane_patch.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/jt_dump_geometry.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

using surftest::surface_block;

// Runs the writers and converters on records held in the slots of a surface_block, reads the JT
// entities back through jtdump, and compares them with values worked out from the records or
// evaluated by Open CASCADE. A slot keeps its number when its record is replaced, so the tests
// look up type and record again after a conversion. The fixture puts its own recorders into the
// global jt_recorders, which fill the pairs and members lists, and restores all global state
// afterwards. Failures are checked for three things: the return value, the logged message, and
// that neither the slot nor the toolkit is left changed.
const double kO[3] = {0.5, -1.5, 2.0};
const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// What the writers recorded through jt_recorders.
struct recorded {
  // In the order the selection-set recorder receives them; its attributes argument is dropped.
  int he_id, kind, node;
};
// Global because the recorder lambdas capture nothing; SetUp empties both lists before each test.
std::vector<std::pair<int, int>> pairs;
std::vector<recorded> members;

// Copies the recorders and options when it is constructed, before SetUp or a test body changes
// them. A test may therefore set any option without putting it back.
struct BrepGeometry : ::testing::Test {
  jt_recorders_rec saved = jt_recorders;
  jt_options_rec saved_options = jt_options;
  void SetUp() override {
    jtk_reset();
    pairs.clear();
    members.clear();
    jt_recorders.add_mapping_pair = [](int he, int node) { pairs.push_back({he, node}); };
    jt_recorders.add_to_selection_sets = [](const attributes*, int id, int kind, int node) {
      members.push_back({id, kind, node});
      return 0;
    };
  }
  // Runs after a failed ASSERT too. Records that a conversion kept instead of freeing are released
  // here, so a test that turns min_memory off needs no cleanup of its own.
  void TearDown() override {
    jt_recorders = saved;
    jt_options = saved_options;
    free_kept_gco_records();
    jtk_reset();
  }
};

// Poles go row by row with u along the columns. The pole in column c, row r is (c, 0.5 r, a sine
// wave), and a rational net cycles the weights 1.0, 1.1, 1.2. Column 0 of row 1 thus has y 0.5 and
// weight 1.1.
gco::psurface* net(int du, int dv, int nc, int nr, const std::vector<double>& uk, const std::vector<double>& vk,
                   int rational = 0) {
  std::vector<double> pts;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c)
      pts.insert(pts.end(), {1.0 * c, 0.5 * r, 0.2 * std::sin(0.7 * c + r), rational ? 1.0 + 0.1 * ((c + r) % 3) : 1.0});
  return oracle::make_psurface('n', du, dv, nc, nr, pts, uk, vk, kO, rational);
}

std::vector<double> clamped(int p, int n) {  // stored knots of a single-span-free uniform vector
  std::vector<double> k;
  // The end values are stored p times, not p + 1. clamped(3, 5) gives 0 0 0 0.5 1 1 1, which is 5
  // + 3 - 1 = 7 knots, and clamped(16, 17) has no interior knot at all.
  for (int i = 0; i < p; ++i) k.push_back(0);
  for (int i = 1; i < n - p; ++i) k.push_back(static_cast<double>(i) / (n - p));
  for (int i = 0; i < p; ++i) k.push_back(1);
  return k;
}

// ---- psurfaces ----

TEST_F(BrepGeometry, SurfacePointsGoRowByRowWithTheOriginAndWeights) {
  surface_block sb;
  const int id = surftest::add_psurface(sb, net(1, 1, 2, 3, {0, 1}, {0, 0.5, 1}, 1));
  ASSERT_NE(WR_Psurface_to_JT(&sb.b, id), nullptr);
  const jtdump::nurbs n = jtdump::only("NURBSSurface");
  EXPECT_EQ(n.create, (std::vector<int>{1, 1, 2, 3}));
  // JT takes the full knot vector, so the writer adds one more knot at each end: the stored {0, 1}
  // becomes {0, 0, 1, 1}.
  EXPECT_EQ(n.knots, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(n.vknots, (std::vector<double>{0, 0, 0.5, 1, 1}));
  ASSERT_EQ(n.dimension, 4);
  const gco::psurface* s = static_cast<gco::psurface*>(sb.record(id));
  std::vector<double> expect;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) {
      const double* q = s->rows[r] + 4 * c;
      // The origin is added before multiplying by the weight; the other way round, the origin
      // would be divided by the weight when the point is evaluated.
      for (int k = 0; k < 3; ++k) expect.push_back((q[k] + kO[k]) * q[3]);
      expect.push_back(q[3]);
    }
  EXPECT_EQ(n.points, expect);
  // Row 1 column 0 is the third point: (0 + 0.5, 0.5 - 1.5, ...) times its weight 1.1.
  EXPECT_DOUBLE_EQ(n.points[8], 0.5 * 1.1);
  EXPECT_DOUBLE_EQ(n.points[9], -1.0 * 1.1);
}

TEST_F(BrepGeometry, DegreeSixteenSurfaceIsReducedBeforeItIsMade) {
  surface_block sb;
  const int id = surftest::add_psurface(sb, net(16, 3, 17, 5, clamped(16, 17), clamped(3, 5)));
  // The writer reduces the record in the slot itself, so the original has to be copied first to
  // serve as the reference.
  gco::psurface* before = copy_psurface(reinterpret_cast<gco::psurface**>(&sb.b.slots[id].record));
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  ASSERT_NE(WR_Psurface_to_JT(&sb.b, id), nullptr);
  const gco::psurface* s = static_cast<gco::psurface*>(sb.record(id));
  const jtdump::nurbs n = jtdump::only("NURBSSurface");
  // The slot now holds the reduced record, and the JT surface must have been created from exactly
  // that one.
  EXPECT_EQ(n.create, (std::vector<int>{s->degree_u, s->degree_v, s->ncols, s->nrows}));
  EXPECT_LE(s->degree_u, 3);
  EXPECT_FALSE(n.over_limit);
  EXPECT_TRUE(log.has("Psurface [" + std::to_string(id) + "] degree exceeds JT limit U[16] V[3] - reduce it\n"));
  EXPECT_TRUE(log.has("PSurface reduced degree UV(" + std::to_string(s->degree_u) + " " + std::to_string(s->degree_v) +
                      ") and new control points UV(" + std::to_string(s->ncols) + " " + std::to_string(s->nrows) + ")\n"));
  // The written surface follows the original within the reduction's 0.01.
  const Handle(Geom_BSplineSurface) jt = jtdump::occt_surface(n);
  const Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*before);
  // A grid of 21 by 21 points at equal parameters, so the reduction must keep the parametrization
  // as well as the shape.
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) EXPECT_LE(jt->Value(i / 20.0, j / 20.0).Distance(ref->Value(i / 20.0, j / 20.0)), 0.01);
  // The copy belongs to the test, not to the block.
  free_psurface(&before);
}

TEST_F(BrepGeometry, FailedReductionIsWrittenAtItsDegree) {
  // Degree 1 in v with a repeated v knot: the reduction refuses it.
  surface_block sb;
  const int id = surftest::add_psurface(sb, net(16, 1, 17, 4, clamped(16, 17), {0, 0.5, 0.5, 1}));
  testsupport::run_log_capture log;
  // A failed reduction does not lose the surface: the writer goes on with the record as it is and
  // still returns an entity.
  ASSERT_NE(WR_Psurface_to_JT(&sb.b, id), nullptr);
  const jtdump::nurbs n = jtdump::only("NURBSSurface");
  EXPECT_EQ(n.create, (std::vector<int>{16, 1, 17, 4}));
  EXPECT_TRUE(n.over_limit);
  EXPECT_TRUE(log.has("failed to reduce PSurface degree\n"));
  // The repeated interior knot comes through unmerged, with only the two end knots added.
  EXPECT_EQ(n.vknots, (std::vector<double>{0, 0, 0.5, 0.5, 1, 1}));
}

TEST_F(BrepGeometry, RationalIsDecidedBeforeTheReduction) {
  surface_block sb;
  const int id = surftest::add_psurface(sb, net(16, 3, 17, 5, clamped(16, 17), clamped(3, 5), 1));
  ASSERT_NE(WR_Psurface_to_JT(&sb.b, id), nullptr);
  // The reduction leaves a record without weights, yet four values per point are written, so the
  // writer must have read the flag before reducing.
  EXPECT_EQ(static_cast<gco::psurface*>(sb.record(id))->rational, 0);
  EXPECT_EQ(jtdump::only("NURBSSurface").dimension, 4);
}

TEST_F(BrepGeometry, SurfaceWriterNeedsAPsurface) {
  surface_block sb;
  const int id = surftest::add_cylinder(sb, 1.0, kO, kX, kZ);
  testsupport::run_log_capture log;
  EXPECT_EQ(WR_Psurface_to_JT(&sb.b, id), nullptr);
  // An id without a slot gives null just as a slot of the wrong type does.
  EXPECT_EQ(WR_Psurface_to_JT(&sb.b, 500), nullptr);
  EXPECT_TRUE(log.has("is not a psurface"));
  // Both refusals come before anything is created in the toolkit.
  EXPECT_EQ(jtk_live_entities(), 0);
}

// ---- edges ----

struct edge_fixture {
  surface_block sb;
  int curve = -1, edge = -1;
  // The curve is added first because the edge record refers to it by slot number. The HE id
  // belongs to the edge's slot, not to its record, so it is set after adding; 0 stands for an edge
  // without one.
  edge_fixture(int type, void* record, int he_id) {
    curve = sb.add(type, record);
    const int32_t faces[2] = {-1, -1}, verts[2] = {0, 0};
    edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, faces, verts));
    sb.b.slots[edge].id = he_id;
  }
};

// A single cubic piece: four poles and 4 + 3 - 1 = 6 stored knots.
gco::pcurve* cubic() { return surftest::nurbs(3, {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 1, 1, 3, 0, 0, 1}, {0, 0, 0, 1, 1, 1}, 0, kO); }

TEST_F(BrepGeometry, EdgeTakesItsHeIdOrItsGcoIdAndIsRecorded) {
  for (int he : {4711, 0}) {
    SCOPED_TRACE(he);
    // SetUp runs once per test and not once per pass, so the second pass has to clear what the
    // first one left.
    jtk_reset();
    pairs.clear();
    members.clear();
    edge_fixture f(GCO_PCURVE, cubic(), he);
    testsupport::run_log_capture log;
    progress_log.debug = 1;
    JtkEdge* e = WR_Edge_to_JT(&f.sb.b, f.edge, -1, 36);
    ASSERT_NE(e, nullptr);
    // With HE id 0 the entity falls back to the edge's slot number.
    EXPECT_EQ(e->getId(), he > 0 ? he : f.edge);
    ASSERT_NE(e->getCurve(), nullptr);
    EXPECT_EQ(e->getCurve()->getCurveKind(), -1);  // an edge of a face gets no kind
    // The pair carries the HE id itself and not the fallback, so an edge without an id is recorded
    // as {0, 36}.
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{he, 36}}));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].he_id, he);
    EXPECT_EQ(members[0].kind, 48);
    EXPECT_EQ(log.has("WR_Edge_to_JT (CAD ID) [4711] pmi\n"), he > 0);
    EXPECT_TRUE(log.has("processing Edge GCO Id " + std::to_string(f.edge) + "\n"));
    EXPECT_TRUE(log.has("Completed Edge GCO Id " + std::to_string(f.edge) + "\n"));
  }
}

TEST_F(BrepGeometry, WithoutTheMappingTableAnEdgeAddsNoPair) {
  // Set after the fixture saved the options, so TearDown undoes it.
  jt_options.disable_part_mapping_table = 1;
  edge_fixture f(GCO_PCURVE, cubic(), 88);
  ASSERT_NE(WR_Edge_to_JT(&f.sb.b, f.edge, 1, 36), nullptr);
  EXPECT_TRUE(pairs.empty());
  EXPECT_EQ(members.size(), 1u);  // selection sets still
}

TEST_F(BrepGeometry, ConicEdgeCurveBecomesAPcurveInPlace) {
  const double c[3] = {1, 2, 3};
  edge_fixture f(GCO_CONIC, surftest::arc(c, 2.0, kX, kY, 0.0, 2.0), 9);
  ASSERT_NE(WR_Edge_to_JT(&f.sb.b, f.edge, 1, 36), nullptr);
  // The curve is converted within its slot, so the edge's reference to that slot stays valid.
  EXPECT_EQ(gco_slot_type(&f.sb.b, f.curve), GCO_PCURVE);
  const jtdump::nurbs n = jtdump::only("XYZCurve");
  EXPECT_EQ(n.create[0], 2);
  EXPECT_EQ(n.dimension, 4);  // the exact rational quadratic
}

TEST_F(BrepGeometry, EdgeWhoseCurveCannotBeAPcurveIsLost) {
  const double c[3] = {1, 2, 3};
  // A sweep past a whole turn fails the conic conversion; a point is no curve at all.
  edge_fixture bad(GCO_CONIC, surftest::arc(c, 2.0, kX, kY, 0.0, 7.0), 9);
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  EXPECT_EQ(WR_Edge_to_JT(&bad.sb.b, bad.edge, 1, 36), nullptr);
  EXPECT_TRUE(log.has("-1 processing CONIC\n"));
  EXPECT_TRUE(log.has("Failed to convert face edge for curve [" + std::to_string(bad.curve) + "]\n"));
  // A failed conversion leaves the conic where it was, still usable by others that refer to it.
  EXPECT_EQ(gco_slot_type(&bad.sb.b, bad.curve), GCO_CONIC);

  const double p[3] = {0, 0, 0};
  edge_fixture point(GCO_POINT, create_point(101, p), 10);
  EXPECT_EQ(WR_Edge_to_JT(&point.sb.b, point.edge, 1, 36), nullptr);
  EXPECT_TRUE(log.has("Curve Type not currently Supported\n"));
  // Recording happens only for an edge that was made; neither lost edge may show up in the lists.
  EXPECT_TRUE(pairs.empty());
  EXPECT_TRUE(members.empty());
  // Whatever was created before the curve failed must have been released again.
  EXPECT_EQ(jtk_live_entities(), 0);
}

TEST_F(BrepGeometry, DegreeSeventeenEdgeCurveIsReducedOnACopy) {
  const int p = 17;
  // The vector starts as 34 zeros, which is 18 + 17 - 1 stored knots. The loop below sets the last
  // 17 to 1 and leaves a single piece on [0, 1].
  std::vector<double> xyzw, knots(2 * p);
  for (int i = 0; i <= p; ++i) xyzw.insert(xyzw.end(), {1.0 * i, std::sin(0.3 * i), 0.1 * i * i, 1});
  for (int i = 0; i < p; ++i) knots[p + i] = 1;
  edge_fixture f(GCO_PCURVE, surftest::nurbs(p, xyzw, knots, 0, kO), 5);
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  ASSERT_NE(WR_Edge_to_JT(&f.sb.b, f.edge, 1, 36), nullptr);
  const jtdump::nurbs n = jtdump::only("XYZCurve");
  EXPECT_LE(n.create[0], 3);
  // The limit compared against is 15, while the reduction brings the curve down to degree 3 or
  // less.
  EXPECT_TRUE(log.has("WR_Edge_to_JT curve degree  [17] > 15 exceeds JT limit \n"));
  EXPECT_TRUE(log.has("WR_Edge_to_JT curve degree reduced to [" + std::to_string(n.create[0]) + "]\n"));
  EXPECT_EQ(static_cast<gco::pcurve*>(f.sb.record(f.curve))->degree, 17);  // the block keeps its curve
  const Handle(Geom_BSplineCurve) jt = jtdump::occt_curve(n);
  // Can serve as the reference only because the writer reduced a copy. For surfaces the slot's own
  // record is reduced and the original has to be saved beforehand.
  const Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*static_cast<gco::pcurve*>(f.sb.record(f.curve)));
  // Near the curve: the reduction's cubic pieces and its knot removal may each take 0.01.
  for (int i = 0; i <= 100; ++i) {
    // Measures the distance to the nearest point of the original, not to the point at the same
    // parameter, so a shift along the curve does not count.
    GeomAPI_ProjectPointOnCurve proj(jt->Value(i / 100.0), ref);
    // LowerDistance may be asked for only when at least one projection was found.
    ASSERT_GT(proj.NbPoints(), 0);
    EXPECT_LE(proj.LowerDistance(), 0.02);
  }
}

// A vertex without an edge is written as a straight line whose two poles are both the vertex
// point, here (1, 2, 3) twice, so that it has a curve of zero length.
TEST_F(BrepGeometry, DegenerateEdgeOfALoneVertex) {
  surface_block sb;
  const double org[3] = {1, 2, 3};
  const int v = sb.add(GCO_VERTEX, create_vertex(2300, org, 0, 0, nullptr));
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  JtkEdge* e = WR_Degen_Edge_to_JT(&sb.b, v);
  ASSERT_NE(e, nullptr);
  // There is no edge behind it, so it gets -1 as its id, and neither a mapping pair nor a
  // selection-set member is recorded.
  EXPECT_EQ(e->getId(), -1);
  const jtdump::nurbs n = jtdump::only("XYZCurve");
  EXPECT_EQ(n.curve_kind, 8);
  EXPECT_EQ(n.create, (std::vector<int>{1, 2}));
  EXPECT_EQ(n.knots, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(n.points, (std::vector<double>{1, 2, 3, 1, 2, 3}));
  EXPECT_TRUE(pairs.empty());
  EXPECT_TRUE(members.empty());
  EXPECT_TRUE(log.has("Completed Edge GCO Id " + std::to_string(v) + "\n"));
  // A number without a slot gives null.
  EXPECT_EQ(WR_Degen_Edge_to_JT(&sb.b, 99), nullptr);
}

TEST_F(BrepGeometry, UvCurvePointsKeepUAndVAndCarryTheWeight) {
  gco::pcurve* uv = surftest::nurbs(2, {0.1, 0.2, 0, 1, 0.5, 0.9, 0, 0.5, 0.8, 0.3, 0, 1}, {0, 0, 1, 1}, 1, kO);
  ASSERT_NE(WR_UVCurve_to_JT(uv), nullptr);
  const jtdump::nurbs n = jtdump::only("UVCurve");
  EXPECT_EQ(n.dimension, 3);
  // The origin's x and y are added to u and v, the third coordinate is dropped and the weight
  // follows. Unlike surface points, these are not multiplied by the weight: the middle pole (0.5,
  // 0.9) of weight 0.5 becomes (1.0, -0.6, 0.5), not (0.5, -0.3, 0.5).
  EXPECT_EQ(n.points, (std::vector<double>{0.6, -1.3, 1, 1.0, -0.6, 0.5, 1.3, -1.2, 1}));
  // The writer only reads the curve; the caller still owns it.
  free_pcurve(&uv);
  EXPECT_EQ(WR_UVCurve_to_JT(nullptr), nullptr);
}

// ---- in-place conversions ----

TEST_F(BrepGeometry, AnalyticSurfacesBecomeSurfacesOfRevolution) {
  surface_block sb;
  const surftest::analytic_family f = surftest::add_analytic_family(sb);
  for (int id : {f.cyl, f.cone, f.sph, f.tor}) {
    // Remembered because the slot's id must survive when its record and type are replaced.
    const int he = sb.b.slots[id].id;
    EXPECT_EQ(analytic_to_srev(&sb.b, id), 0);
    EXPECT_EQ(gco_slot_type(&sb.b, id), GCO_SREVOLUTION);
    EXPECT_EQ(sb.b.slots[id].id, he);
    // The path has two steps, analytic surface to surface of revolution and from there to
    // psurface; the second step works on what the first left in the slot.
    EXPECT_EQ(surface_to_psurface(&sb.b, id), 0);
    EXPECT_EQ(gco_slot_type(&sb.b, id), GCO_PSURFACE);
    EXPECT_EQ(static_cast<gco::psurface*>(sb.record(id))->kind, 'n');
  }
  // Other types stay as they are.
  EXPECT_EQ(analytic_to_srev(&sb.b, f.cyl), 0);
  // Converting again is harmless: a slot that is already a psurface returns 0 and is left alone.
  EXPECT_EQ(surface_to_psurface(&sb.b, f.cyl), 0);
  EXPECT_EQ(gco_slot_type(&sb.b, f.cyl), GCO_PSURFACE);
}

TEST_F(BrepGeometry, FailedSurfaceConversionLeavesTheEntity) {
  surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 1.0, kO, kX, kZ);
  gco::cylinder* cr = static_cast<gco::cylinder*>(sb.record(cyl));
  // With the reference axis parallel to the axis, their cross product is zero and no third
  // direction can be formed.
  for (int k = 0; k < 3; ++k) cr->ref_axis[k] = cr->axis[k];  // no frame: no conversion
  // A, B and both ends of the generator lie on the z axis, so the line has no radius with which to
  // sweep a surface.
  const double A[3] = {0, 0, 0}, B[3] = {0, 0, 3}, a[3] = {0, 0, 1}, b[3] = {0, 0, 2};
  const int srev = surftest::add_srevolution(sb, 0, 1, A, B, surftest::gen(GCO_STRING, surftest::line(a, b)));
  // Saved to show that after a failure the slot holds the very same record, not an equal copy.
  void* cyl_rec = sb.record(cyl);
  void* srev_rec = sb.record(srev);
  testsupport::run_log_capture log;
  EXPECT_EQ(analytic_to_srev(&sb.b, cyl), -1);
  EXPECT_EQ(surface_to_psurface(&sb.b, srev), -1);
  EXPECT_TRUE(log.has("in Conversion of Analytic Surface GCO " + std::to_string(cyl) + "\n"));
  EXPECT_TRUE(log.has("in Conversion of Analytic Surface GCO " + std::to_string(srev) + "\n"));
  EXPECT_EQ(gco_slot_type(&sb.b, cyl), GCO_CYLINDER);
  EXPECT_EQ(sb.record(cyl), cyl_rec);
  EXPECT_EQ(gco_slot_type(&sb.b, srev), GCO_SREVOLUTION);
  EXPECT_EQ(sb.record(srev), srev_rec);
}

TEST_F(BrepGeometry, ConicsAndStringsBecomePcurves) {
  surface_block sb;
  const double c[3] = {0, 0, 0};
  const int arc = sb.add(GCO_CONIC, surftest::arc(c, 1.0, kX, kY, 0, 1));
  const int str = sb.add(GCO_STRING, surftest::polyline({0, 0, 0, 1, 0, 0, 1, 1, 0}));
  const int pc = sb.add(GCO_PCURVE, cubic());
  // A curve that already is a pcurve must keep its own record, so the pointer is compared and not
  // just the type.
  void* pc_rec = sb.record(pc);
  EXPECT_EQ(convertToPCurve(&sb.b, arc), 0);
  EXPECT_EQ(convertToPCurve(&sb.b, str), 0);
  EXPECT_EQ(convertToPCurve(&sb.b, pc), 0);
  EXPECT_EQ(gco_slot_type(&sb.b, arc), GCO_PCURVE);
  EXPECT_EQ(gco_slot_type(&sb.b, str), GCO_PCURVE);
  // Straight sections need no more than degree 1, which passes through the string's points
  // exactly.
  EXPECT_EQ(static_cast<gco::pcurve*>(sb.record(str))->degree, 1);
  EXPECT_EQ(sb.record(pc), pc_rec);
  // With the options as the fixture leaves them, replaced records are freed and not kept.
  EXPECT_EQ(kept_gco_record_count(), 0);
}

TEST_F(BrepGeometry, MinMemoryOffKeepsTheReplacedRecord) {
  jt_options.min_memory = 0;
  surface_block sb;
  const int str = sb.add(GCO_STRING, surftest::polyline({0, 0, 0, 1, 0, 0}));
  // Stays valid after the conversion only because min_memory is off: the record moves to the kept
  // list, and TearDown frees it from there.
  void* old = sb.record(str);
  EXPECT_EQ(convertToPCurve(&sb.b, str), 0);
  EXPECT_EQ(gco_slot_type(&sb.b, str), GCO_PCURVE);
  ASSERT_EQ(kept_gco_record_count(), 1);
  EXPECT_EQ(kept_gco_record(0), old);
  EXPECT_EQ(static_cast<gco::string*>(old)->nsections, 1);  // still whole
}

TEST_F(BrepGeometry, FailedConicKeepsItsSlotAndOtherTypesAreLeft) {
  surface_block sb;
  const double c[3] = {0, 0, 0};
  // A sweep of 7.0 is more than a full turn of about 6.283, which the conic conversion refuses.
  const int arc = sb.add(GCO_CONIC, surftest::arc(c, 1.0, kX, kY, 0, 7.0));
  void* rec = sb.record(arc);
  const double p[3] = {0, 0, 0};
  const int pt = sb.add(GCO_POINT, create_point(101, p));
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  EXPECT_EQ(convertToPCurve(&sb.b, arc), -1);
  EXPECT_EQ(gco_slot_type(&sb.b, arc), GCO_CONIC);
  EXPECT_EQ(sb.record(arc), rec);
  EXPECT_TRUE(log.has("-1 processing CONIC\n"));
  // An unsupported type is logged but counts as nothing to do, so the result is 0; only a
  // conversion that was tried and failed gives -1.
  EXPECT_EQ(convertToPCurve(&sb.b, pt), 0);
  EXPECT_EQ(gco_slot_type(&sb.b, pt), GCO_POINT);
  EXPECT_TRUE(log.has("Curve Type not currently Supported\n"));
  EXPECT_EQ(convertToPCurve(&sb.b, 999), 0);  // no such slot: nothing to do
}

// ---- planes as patches ----

gco::face* face_of(std::vector<gco::pcurve*> curves) {
  gco::face* f = create_face(2100, 0, 0, 1, static_cast<int>(curves.size()), 1);
  f->nedges[0] = static_cast<int>(curves.size());
  // The face takes the pointers themselves, and the tests afterwards free only the face. An entry
  // may be null for an edge without a curve.
  for (size_t i = 0; i < curves.size(); ++i) f->edgecurve[i] = curves[i];
  return f;
}

TEST_F(BrepGeometry, BoundaryOnOneLineOfConstantVGivesAPatchOneHundredthHigh) {
  surface_block sb;
  const int pl = surftest::add_plane(sb, kO, kX, kY);
  // The boundary runs from (0, 2) to (3, 2), so the box is 3 wide and has no height. The patch is
  // made 0.01 high, since a surface without height would be degenerate.
  gco::face* f = face_of({surftest::nurbs(1, {0, 2, 0, 1, 3, 2, 0, 1}, {0, 1}, 0)});
  gco::psurface* s = nullptr;
  EXPECT_EQ(plane_to_psurface(static_cast<gco::plane*>(sb.record(pl)), f, &s), 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, 'n');
  EXPECT_EQ(s->degree_u, 1);
  EXPECT_EQ(s->nrows, 2);
  // The knots measure lengths in the plane from the patch's corner: u runs from 0 to the width 3,
  // and v from 0 to the height.
  EXPECT_EQ(s->uknots[1], 3.0);
  EXPECT_NEAR(s->vknots[1], 0.01, 1e-15);
  // One sum checks that none of the six fields is set.
  EXPECT_EQ(s->rational + s->uclosed + s->vclosed + s->planar + s->uniform_u + s->iges_type, 0);
  // Origin the plane point of (0, 2); last pole the far corner.
  EXPECT_EQ(s->origin[0], kO[0]);
  EXPECT_EQ(s->origin[1], kO[1] + 2);
  // Second row, second pole, y: poles are relative to the patch's origin, so this is the height
  // alone.
  EXPECT_NEAR(s->rows[1][4 + 1], 0.01, 1e-15);
  free_psurface(&s);
  free_face(&f);
}

TEST_F(BrepGeometry, PatchBoxIsTakenOverTheControlPolygons) {
  // The quadratic's middle pole (1, 4) is above the curve itself (which peaks at v = 2).
  gco::face* f = face_of({surftest::nurbs(2, {0, 0, 0, 1, 1, 4, 0, 1, 2, 0, 0, 1}, {0, 0, 1, 1}, 0), nullptr});
  // Filled as lowest u, highest u, lowest v, highest v. The null second curve is passed over.
  // Poles bound their curve, so the box may be larger than needed but never cuts the boundary off.
  double box[4];
  ASSERT_TRUE(plane_patch_box(f, box));
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 2);
  EXPECT_EQ(box[2], 0);
  EXPECT_EQ(box[3], 4);
  free_face(&f);

  // No edge curve: nothing to bound.
  surface_block sb;
  const int pl = surftest::add_plane(sb, kO, kX, kY);
  gco::face* bare = face_of({nullptr});
  // Starts as an arbitrary non-null pointer that is never followed, so finding null afterwards
  // proves that the function wrote it.
  gco::psurface* s = reinterpret_cast<gco::psurface*>(&sb);
  // Having nothing to bound is not an error: the result is 0 with a null surface, so callers have
  // to check the pointer as well.
  EXPECT_EQ(plane_to_psurface(static_cast<gco::plane*>(sb.record(pl)), bare, &s), 0);
  EXPECT_EQ(s, nullptr);
  free_face(&bare);
}

}  // namespace
