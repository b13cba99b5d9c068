// The solid fixer end to end on solids whose surfaces, not only their vertices, are 1e-6
// off: a pipe of two bends (surfaces of revolution meeting tangentially, each bend in two
// halves), a pipe run (straight, bend, straight) and a straight pipe. After the fix the
// fixer's own checks find nothing, Open CASCADE finds no point off its curve or surface,
// and the volume is the closed form's.

#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/fixer/fix_checks.h"
#include "brep/fixer/fix_solid.h"
#include "brep/fixer/psurf_edge_fix.h"
#include "brep/solvers/srev_iso_refit.h"
#include "brep/layer_services.h"
#include "brep/shapes/pipe_brep.h"
#include "brep/solvers/solver_records.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/feature_info.h"
#include "gco/records/generator.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/geometry_services.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "support/bend_pipe.h"
#include "support/face_fixtures.h"
#include "support/fixer_e2e_solids.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/solid_fixtures.h"

namespace {

const double kFixTol = 2.5e-7, kHealTol = 1e-3;

struct fixer_env {
  fixer_env() {
    install_layer_services();
    unsetenv("DEBUG_FIX_SOLID");
    unsetenv("QV_DEBUG_FIX_SOLID");
    reset_options();
  }
  ~fixer_env() {
    fix_debug = 0;
    reset_options();
  }
};

std::vector<BRepCheck_Status> distance_faults(const TopoDS_Shape& shape) {
  std::vector<BRepCheck_Status> out;
  BRepCheck_Analyzer ana(shape);
  auto take = [&](const BRepCheck_ListOfStatus& list) {
    for (BRepCheck_ListOfStatus::Iterator it(list); it.More(); it.Next())
      if (it.Value() == BRepCheck_InvalidPointOnCurve ||
          it.Value() == BRepCheck_InvalidPointOnCurveOnSurface ||
          it.Value() == BRepCheck_InvalidPointOnSurface ||
          it.Value() == BRepCheck_InvalidCurveOnSurface)
        out.push_back(it.Value());
  };
  for (TopAbs_ShapeEnum kind : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE})
    for (TopExp_Explorer ex(shape, kind); ex.More(); ex.Next()) {
      const Handle(BRepCheck_Result)& r = ana.Result(ex.Current());
      if (r.IsNull()) continue;
      take(r->Status());
      for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext())
        take(r->StatusOnShape());
    }
  return out;
}

// The fixer's own checks on the solid's tables at fix_tol: 0 when nothing is off.
void expect_checks_pass(gco_block* b, int solid) {
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  ASSERT_EQ(collect_solid_topology(b, solid, &faces, &edge_ids, &vertex_ids), 0);
  ASSERT_EQ(calc_edge_tolerances(b, edge_ids, &edges), 0);
  calc_vertex_tolerances(b, vertex_ids, &vertices);
  build_vertex_edge_table(b, &vertices, &edges);
  EXPECT_EQ(check_fix_edges(b, (int)edges.size(), kFixTol, edge_ids, &edges), 0);
  EXPECT_EQ(check_fix_vertices(b, kFixTol, (int)vertices.size(), &vertices, edges), 0);
}

// Fixes the solid and holds it to the fixer's checks, an error-free log and Open CASCADE's
// distance checks. [out] *after the fixed solid as a shape.
void expect_fixed_clean(gco_block* b, int solid, TopoDS_Shape* after) {
  testlog::captured_log log;
  EXPECT_EQ(fix_solid(b, solid, kHealTol, kFixTol), 0) << log.text();
  expect_checks_pass(b, solid);
  // A boundary overrun of rounding size is no trim error.
  EXPECT_EQ(log.text().find("Error"), std::string::npos) << log.text();
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(b, solid, 1e-7, after, &why), 0) << why;
  EXPECT_TRUE(distance_faults(*after).empty()) << log.text();
}

// The clean fixture `add` builds with surfaces of `form`: valid by Open CASCADE, of the
// closed-form volume within tol.
void expect_valid_fixture(solidfix::solid_fixture (*add)(gco_block*, solidfix::surface_form),
                          solidfix::surface_form form, double volume, double tol) {
  gco_block clean;
  const solidfix::solid_fixture fx = add(&clean, form);
  ASSERT_GE(fx.solid, 0);
  TopoDS_Shape shape;
  ASSERT_EQ(occtbrep::to_occt_shape(&clean, fx.solid, 1e-7, &shape), 0);
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  EXPECT_NEAR(occtbrep::occt_volume(shape), volume, tol);
  free_gco_block(&clean);
}

struct pipe_case {
  const char* name;
  std::vector<double> offsets;
};

TEST(FixSolidEndToEnd, PipeBendsWithSurfacesOff) {
  fixer_env env;
  const double r = bendpipe::kSectionRadius;
  for (const pipe_case& pc : std::vector<pipe_case>{{"surfaces kept", {}},
                                                    {"section radii off", {1e-6, -0.7e-6}}}) {
    SCOPED_TRACE(pc.name);
    testlog::captured_log log;
    gco_block out;
    ASSERT_EQ(bendpipe::build_s_bend(&out), 0);
    bendpipe::perturb(&out, pc.offsets);
    TopoDS_Shape before;
    ASSERT_EQ(occtbrep::to_occt_shape(&out, 0, 1e-7, &before), 0);
    EXPECT_GT(occtbrep::occt_max_edge_tolerance(before), 5e-7);
    EXPECT_EQ(fix_solid(&out, 0, kHealTol, kFixTol), 0) << log.text();
    expect_checks_pass(&out, 0);
    TopoDS_Shape after;
    std::string why;
    ASSERT_EQ(occtbrep::to_occt_shape(&out, 0, 1e-7, &after, &why), 0) << why;
    EXPECT_TRUE(distance_faults(after).empty()) << log.text();
    // The sections settled on one radius, within the perturbation of the one solved first
    // (a later edge fix may have made a bend a psurface); the volume is that of the torus
    // segments of such a radius.
    const std::vector<double> radii = bendpipe::section_radii(&out);
    ASSERT_GE(radii.size(), 2u);
    for (const double x : radii) {
      EXPECT_NEAR(x, radii[0], kFixTol);
      EXPECT_NEAR(x, r, 1.01e-6);
    }
    const double v = bendpipe::s_bend_volume(r);
    EXPECT_NEAR(occtbrep::occt_volume(after), v, (2 * 1.01e-6 / r + 1e-6) * v);
    free_gco_block(&out);
  }
}

TEST(FixSolidEndToEnd, PsurfaceSideBetweenPlanesWithSurfacesOff) {
  fixer_env env;
  gco_block out;
  const int solid = fixe2e::build_psurface_cylinder(&out);
  ASSERT_GE(solid, 0);
  fixe2e::settled_cylinder before;
  ASSERT_EQ(fixe2e::measure_psurface_cylinder(&out, solid, &before), 0);
  ASSERT_NEAR(before.rmin, 1.25 + 1e-6, 1e-12);  // the fixture is off as it says
  TopoDS_Shape after;
  expect_fixed_clean(&out, solid, &after);
  if (HasFatalFailure()) return;
  // Still a cylinder about its axis between planes across it, within the perturbation, and
  // the volume is that closed form's.
  fixe2e::settled_cylinder c;
  ASSERT_EQ(fixe2e::measure_psurface_cylinder(&out, solid, &c), 0);
  EXPECT_LT(c.rmax - c.rmin, 1e-9);
  EXPECT_NEAR(c.rmin, 1.25, 1.01e-6);
  EXPECT_NEAR(c.zbottom, 0.2, 1.01e-6);
  EXPECT_NEAR(c.ztop, 2.7, 1.01e-6);
  const double v = fixe2e::settled_volume(c);
  EXPECT_NEAR(occtbrep::occt_volume(after), v, 1e-6 * v);
  free_gco_block(&out);
}

TEST(FixSolidEndToEnd, BlockWithARoundedEdgeWithSurfacesOff) {
  fixer_env env;
  // The fixture itself: a valid solid of the closed-form volume.
  expect_valid_fixture(solidfix::add_rounded_block, solidfix::surface_form::psurface,
                       solidfix::rounded_block_volume(), 1e-9);
  if (HasFatalFailure()) return;
  gco_block out;
  const int solid = fixe2e::build_rounded_block(&out);
  ASSERT_GE(solid, 0);
  TopoDS_Shape after;
  expect_fixed_clean(&out, solid, &after);
  if (HasFatalFailure()) return;
  fixe2e::settled_block s;
  ASSERT_EQ(fixe2e::measure_rounded_block(&out, solid, &s), 0);
  // The fillet may bend within the fix tolerance to meet both planes it rounds.
  EXPECT_LT(s.rmax - s.rmin, kFixTol);
  EXPECT_NEAR(s.rmin, 0.5, 1e-6 + kFixTol);
  EXPECT_NEAR(s.rmax, 0.5, 1e-6 + kFixTol);
  const double sizes[3] = {3.0, 2.0, 1.5};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.size[k], sizes[k], 2.01e-6) << k;
  const double v = fixe2e::settled_volume(s);
  EXPECT_NEAR(occtbrep::occt_volume(after), v, 1e-6 * v);
  free_gco_block(&out);
}

// The pipe run (straight, bend, straight) built face by face: the pipe converter sends a
// line-and-arc centre line the spline way.
struct pipe_run_tables {
  gco_block b;
  int solid = -1;
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  int measured = -1;
  explicit pipe_run_tables(bool perturbed) {
    solid = perturbed ? fixe2e::build_pipe_run(&b)
                      : solidfix::add_pipe_run(&b, solidfix::surface_form::srevolution).solid;
    if (solid < 0 || collect_solid_topology(&b, solid, &faces, &edge_ids, &vertex_ids) != 0) return;
    measured = calc_edge_tolerances(&b, edge_ids, &edges);
    calc_vertex_tolerances(&b, vertex_ids, &vertices);
    build_vertex_edge_table(&b, &vertices, &edges);
  }
  ~pipe_run_tables() { free_gco_block(&b); }
  // The closed edge between surfaces s and t (either order); -1 when none.
  int ring(int s, int t) const {
    for (size_t i = 0; i < edges.size(); ++i)
      if (edges[i].start == edges[i].end && ((edges[i].surf1 == s && edges[i].surf2 == t) ||
                                             (edges[i].surf1 == t && edges[i].surf2 == s)))
        return (int)i;
    return -1;
  }
};

TEST(FixSolidEndToEnd, PipeRunFixtureAndItsEdgesMeasured) {
  fixer_env env;
  // Open CASCADE integrates these surfaces of revolution to some 5e-7 of the closed form.
  expect_valid_fixture(solidfix::add_pipe_run, solidfix::surface_form::srevolution,
                       solidfix::pipe_run_volume(), 1e-6 * solidfix::pipe_run_volume());
  if (HasFatalFailure()) return;
  // An end disc's ring edge whose vertex lies just before its circle's start angle (the
  // edge's turn then runs on past the circle's end) is measured over its whole turn: the
  // disc moved 0.9e-6 or 0.7e-6 away from it, its run's radius 0.8e-6 or 0.6e-6.
  testlog::captured_log log;
  pipe_run_tables t(true);
  ASSERT_GE(t.solid, 0);
  EXPECT_EQ(t.measured, 0) << log.text();
  for (const edge_data& e : t.edges) {
    if (e.start != e.end || (gco_slot_type(&t.b, e.surf1) != GCO_PLANE &&
                             gco_slot_type(&t.b, e.surf2) != GCO_PLANE))
      continue;
    const double plane_gap = gco_slot_type(&t.b, e.surf1) == GCO_PLANE ? e.gap1 : e.gap2;
    const double run_gap = gco_slot_type(&t.b, e.surf1) == GCO_PLANE ? e.gap2 : e.gap1;
    EXPECT_TRUE(std::fabs(plane_gap - 0.9e-6) < 1e-9 || std::fabs(plane_gap - 0.7e-6) < 1e-9)
        << plane_gap;
    EXPECT_TRUE(std::fabs(run_gap - 0.8e-6) < 1e-9 || std::fabs(run_gap - 0.6e-6) < 1e-9)
        << run_gap;
  }
}

// A ring edge between a straight run and its bend refitted onto the run's circle at the
// tangent point: its one vertex is placed on the new circle at the start and stays there
// at the end (crossing the new circle with the one it replaces failed the refit), and the
// circle goes once round from it (trimmed from that vertex to itself it was a point).
TEST(FixSolidEndToEnd, RingEdgeRefitOntoItsRunsCircle) {
  fixer_env env;
  pipe_run_tables t(true);  // the run 0.8e-6 wider, the vertex 1e-6 off
  ASSERT_GE(t.solid, 0);
  ASSERT_EQ(t.measured, 0);
  auto* f0 = gco_record_of<gco::face>(&t.b, t.faces[0].face, GCO_FACE);
  auto* f1 = gco_record_of<gco::face>(&t.b, t.faces[1].face, GCO_FACE);
  ASSERT_TRUE(f0 && f1);
  const int run = f0->surfid, bend = f1->surfid;
  const int E = t.ring(run, bend);
  ASSERT_GE(E, 0);
  // The first run's generator runs from x = -2 to 0.5: the tangent point x = 0 is at 0.8.
  ASSERT_EQ(fix_srev_type7cs_curve(&t.b, run, E, 0.8, &t.edges, &t.vertices), 0);
  const int curve = gco_record_of<gco::edge>(&t.b, t.edges[E].edge, GCO_EDGE)->curvid;
  ASSERT_EQ(gco_slot_type(&t.b, curve), GCO_CONIC);
  // The whole circle, once round: halfway round lies across the centre from the start.
  double first[3];
  for (int i = 0; i <= 8; ++i) {
    const double s = i / 8.0;
    double P[3];
    ASSERT_EQ(eval_gco_curve(&t.b, curve, 1, &s, 1, P), 0);
    EXPECT_NEAR(P[0], 0.0, 1e-12);
    EXPECT_NEAR(std::hypot(P[1] + 3.0, P[2]), 0.5 + 0.8e-6, 1e-12);
    if (i == 0) std::copy(P, P + 3, first);
    const double chord = std::hypot(P[0] - first[0], P[1] - first[1], P[2] - first[2]);
    EXPECT_NEAR(chord, 2 * (0.5 + 0.8e-6) * std::fabs(std::sin(M_PI * s)), 1e-9) << s;
  }
  const vertex_data& v = t.vertices[t.edges[E].start];
  const double* p = gco_record_of<gco::vertex>(&t.b, v.vertex, GCO_VERTEX)->org;
  EXPECT_NEAR(p[0], 0.0, 1e-12);
  EXPECT_NEAR(std::hypot(p[1] + 3.0, p[2]), 0.5 + 0.8e-6, 1e-12);
  EXPECT_EQ(v.ctype, 1);
  EXPECT_EQ(v.fix_id1, curve);
}

// A seam edge whose vertex is off it: its curve becomes the psurface's own boundary there,
// and the surface is not bent towards itself (that fit changed the net and failed the
// edge stage).
TEST(FixSolidEndToEnd, SeamEdgeTakesThePsurfaceBoundaryAndLeavesTheNet) {
  fixer_env env;
  gco_block out;
  const int solid = fixe2e::build_psurface_cylinder(&out);
  ASSERT_GE(solid, 0);
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  ASSERT_EQ(collect_solid_topology(&out, solid, &faces, &edge_ids, &vertex_ids), 0);
  ASSERT_EQ(calc_edge_tolerances(&out, edge_ids, &edges), 0);
  calc_vertex_tolerances(&out, vertex_ids, &vertices);
  build_vertex_edge_table(&out, &vertices, &edges);
  int seam = -1;
  for (size_t i = 0; i < edges.size(); ++i)
    if (edges[i].surf1 == edges[i].surf2) seam = (int)i;
  ASSERT_GE(seam, 0);
  const edge_data& e = edges[seam];
  const int ps = e.surf1;
  ASSERT_EQ(gco_slot_type(&out, ps), GCO_PSURFACE);
  ASSERT_TRUE(e.form1 >= 1 && e.form1 <= 4);
  auto* net = gco_record_of<gco::psurface>(&out, ps, GCO_PSURFACE);
  const int nc = net->ncols, nr = net->nrows, du = net->degree_u, dv = net->degree_v;
  const std::vector<double> points(net->rows[0], net->rows[0] + 4 * nc * nr);
  EXPECT_EQ(fix_psurf_edge_type0(&out, 0.95 * kFixTol, ps, e.form1, ps, e.form2, e, vertices), 0);
  net = gco_record_of<gco::psurface>(&out, ps, GCO_PSURFACE);
  ASSERT_EQ(net->ncols, nc);
  ASSERT_EQ(net->nrows, nr);
  EXPECT_EQ(net->degree_u, du);
  EXPECT_EQ(net->degree_v, dv);
  EXPECT_EQ(std::vector<double>(net->rows[0], net->rows[0] + 4 * nc * nr), points);
  // The edge's curve lies on the surface (1e-6 off it before).
  const int curve = gco_record_of<gco::edge>(&out, e.edge, GCO_EDGE)->curvid;
  double range[2];
  ASSERT_EQ(get_curve_extents(&out, curve, &range[0], &range[1]), 0);
  for (int i = 0; i <= 8; ++i) {
    const double t = range[0] + (range[1] - range[0]) * i / 8.0;
    double P[3], foot[3], uv[2];
    ASSERT_EQ(eval_gco_curve(&out, curve, 1, &t, 0, P), 0);
    ASSERT_EQ(eval_surface_point_normal(P, &out, ps, 1e-10, 0, foot, uv), 0);
    EXPECT_LT(std::hypot(P[0] - foot[0], P[1] - foot[1], P[2] - foot[2]), 1e-9) << i;
  }
  free_gco_block(&out);
}

}  // namespace

namespace {

// The pipe run with its section radii and vertices off: the runs' rings are refitted onto
// the circles where the bend meets them.
TEST(FixSolidEndToEnd, PipeRunWithSurfacesOff) {
  fixer_env env;
  gco_block out;
  const int solid = fixe2e::build_pipe_run(&out);
  ASSERT_GE(solid, 0);
  TopoDS_Shape after;
  expect_fixed_clean(&out, solid, &after);
  if (HasFatalFailure()) return;
  // One section radius throughout, within the perturbation of the one solved first; the
  // ends stay across the runs within theirs; the volume is that closed form's.
  fixe2e::settled_pipe s;
  ASSERT_EQ(fixe2e::measure_pipe_run(&out, solid, &s), 0);
  EXPECT_LT(s.rmax - s.rmin, kFixTol);
  EXPECT_NEAR(s.rmin, 0.5, 1.01e-6);
  EXPECT_NEAR(s.xstart, -1.5, 2.01e-6);
  EXPECT_NEAR(s.yend, 1.5, 2.01e-6);
  const double v = fixe2e::settled_volume(s);
  EXPECT_NEAR(occtbrep::occt_volume(after), v, 1e-6 * v);
  free_gco_block(&out);
}

}  // namespace

#include "brep/solvers/tcyl_srev_solvers.h"

namespace {

// A tabulated cylinder's edge put onto its srevolution neighbour's circle: a ring edge
// (one vertex) keeps its whole turn.
TEST(FixSolidEndToEnd, RingEdgeOntoTheSrevCircleOfATcylinderFix) {
  fixer_env env;
  pipe_run_tables t(true);
  ASSERT_GE(t.solid, 0);
  ASSERT_EQ(t.measured, 0);
  const int run = gco_record_of<gco::face>(&t.b, t.faces[0].face, GCO_FACE)->surfid;
  const int bend = gco_record_of<gco::face>(&t.b, t.faces[1].face, GCO_FACE)->surfid;
  const int E = t.ring(run, bend);
  ASSERT_GE(E, 0);
  ASSERT_EQ(tcyl_type5_curve_fix(&t.b, run, 0.8, E, &t.edges, &t.vertices), 0);
  const int curve = gco_record_of<gco::edge>(&t.b, t.edges[E].edge, GCO_EDGE)->curvid;
  const double* p = gco_record_of<gco::vertex>(&t.b, t.vertices[t.edges[E].start].vertex,
                                               GCO_VERTEX)->org;
  for (int i = 0; i <= 8; ++i) {
    const double s = i / 8.0;
    double P[3];
    ASSERT_EQ(eval_gco_curve(&t.b, curve, 1, &s, 1, P), 0);
    EXPECT_NEAR(P[0], 0.0, 1e-12);
    EXPECT_NEAR(std::hypot(P[1] + 3.0, P[2]), 0.5 + 0.8e-6, 1e-12);
    const double chord = std::hypot(P[0] - p[0], P[1] - p[1], P[2] - p[2]);
    EXPECT_NEAR(chord, 2 * (0.5 + 0.8e-6) * std::fabs(std::sin(M_PI * s)), 1e-9) << s;
  }
}

}  // namespace
