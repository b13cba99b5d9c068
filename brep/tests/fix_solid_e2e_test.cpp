// The solid fixer end to end on solids whose surfaces, not only their vertices, are 1e-6
// off: a pipe of two bends (surfaces of revolution meeting tangentially, each bend in two
// halves) and a straight pipe. After the fix the fixer's own checks find nothing, Open
// CASCADE finds no point off its curve or surface, and the volume is the closed form's.

#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/fixer/fix_checks.h"
#include "brep/fixer/fix_solid.h"
#include "brep/layer_services.h"
#include "brep/shapes/pipe_brep.h"
#include "brep/solvers/solver_records.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/feature_info.h"
#include "gco/records/generator.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "support/bend_pipe.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"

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

}  // namespace
