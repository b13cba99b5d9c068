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
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"

namespace {

const double kPi = 3.14159265358979323846;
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

int add_arc(gco_block* b, const double C[3], const double X[3], const double Y[3], double R,
            double a0, double a1) {
  const double Z[3] = {X[1] * Y[2] - X[2] * Y[1], X[2] * Y[0] - X[0] * Y[2],
                       X[0] * Y[1] - X[1] * Y[0]};
  const double orient[9] = {X[0], Y[0], Z[0], X[1], Y[1], Z[1], X[2], Y[2], Z[2]};
  double local[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    local[0] += C[i] * X[i];
    local[1] += C[i] * Y[i];
    local[2] += C[i] * Z[i];
  }
  return facefix::add_entity(b, GCO_CONIC, 'g', create_conic(200, local, R, a0, a1, orient));
}

// The pipe of radius r along the given centre-line curves, as a B-rep solid in *out.
int build_pipe(gco_block* lines, const std::vector<int32_t>& path, double r, gco_block* out) {
  gco_slot s;
  s.id = 77;
  s.header = create_entity_header(600, GCO_PSOL, 7, 'm', 'y', 'n', 'n');
  gco::feature_info* fi = create_feature_info(0);
  gco::psol* p = create_psol(2600, 7);
  p->prim = create_ppipe(2600, fi, (int)path.size(), path.data(), r, "ro", 0.0, "ri", 1e-4);
  free_feature_info(&fi);
  s.record = p;
  const int rc = convert_pipe_to_brep(&s, lines, out);
  free_psol(&p);
  free_entity_header(&s.header);
  return rc;
}

// Section radius of every srevolution whose generator is a circle changed by the next of
// the offsets in turn; every vertex moved by 1e-6 in a direction of its own.
void perturb(gco_block* b, const std::vector<double>& offsets) {
  size_t k = 0;
  for (int i = 0; i < b->count; ++i) {
    gco_slot& s = b->slots[i];
    if (!s.header || !s.record) continue;
    if (s.header->type == GCO_SREVOLUTION) {
      auto* sr = static_cast<gco::srevolution*>(s.record);
      if (sr->curve && sr->curve->curve_type == GCO_CONIC && !offsets.empty()) {
        static_cast<gco::conic*>(sr->curve->curve)->hmajor += offsets[k++ % offsets.size()];
        commit_srev_shape(sr, nullptr, nullptr);
      }
    } else if (s.header->type == GCO_VERTEX) {
      double* p = static_cast<gco::vertex*>(s.record)->org;
      const double d[3] = {std::cos(i * 1.3), std::sin(i * 0.7), std::cos(i * 2.1)};
      const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (int j = 0; j < 3; ++j) p[j] += 1e-6 * d[j] / n;
    }
  }
}

// Section radius of every srevolution whose generator is a circle, in slot order.
std::vector<double> section_radii(gco_block* b) {
  std::vector<double> out;
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    if (!s.header || !s.record || s.header->type != GCO_SREVOLUTION) continue;
    const auto* sr = static_cast<const gco::srevolution*>(s.record);
    if (sr->curve && sr->curve->curve_type == GCO_CONIC)
      out.push_back(static_cast<const gco::conic*>(sr->curve->curve)->hmajor);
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
  const double R = 3.0, r = 0.5;
  const double O[3] = {0, 0, 0}, C2[3] = {6, 0, 0}, X[3] = {1, 0, 0}, mX[3] = {-1, 0, 0},
               Y[3] = {0, 1, 0};
  for (const pipe_case& pc :
       std::vector<pipe_case>{{"surfaces kept", {}}, {"section radii off", {1e-6, -0.7e-6}}}) {
    SCOPED_TRACE(pc.name);
    testlog::captured_log log;
    facefix::fixture_block lines;
    const std::vector<int32_t> ids = {add_arc(&lines.b, O, X, Y, R, -kPi / 2, 0.0),
                                      add_arc(&lines.b, C2, mX, Y, R, 0.0, kPi / 2)};
    gco_block out;
    ASSERT_EQ(build_pipe(&lines.b, ids, r, &out), 0);
    perturb(&out, pc.offsets);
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
    const std::vector<double> radii = section_radii(&out);
    ASSERT_GE(radii.size(), 2u);
    for (const double x : radii) {
      EXPECT_NEAR(x, radii[0], kFixTol);
      EXPECT_NEAR(x, r, 1.01e-6);
    }
    const double v = kPi * r * r * R * kPi;
    EXPECT_NEAR(occtbrep::occt_volume(after), v, (2 * 1.01e-6 / r + 1e-6) * v);
    free_gco_block(&out);
  }
}

}  // namespace
