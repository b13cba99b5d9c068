// The solid fixer's driver: the entity-type gate, a solid without faces, a clean cube left
// bit for bit as it was after one pass, a cube whose vertex lies too far off to fix running
// all five passes, the debug switch by either variable (also empty); then whole fixes
// judged by closed forms and by Open CASCADE: a cube with every vertex moved 1e-5 (in mm and
// in inches), a cylinder whose cap circles miss the cylinder, and an open sheet of two
// squares with its vertices lifted off its plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/faces/face_boundary.h"
#include "brep/fixer/fix_checks.h"
#include "brep/fixer/fix_solid.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/solid_fixtures.h"
#include "support/surface_fixtures.h"

namespace {

// Both tolerances are in mm; fix_moved_cube divides them by its units before the call. The damage
// done below is chosen against them: a move of 1e-5 is 40 times kFixTol but a hundredth of
// kHealTol, so it must be repaired, while 0.5 is 500 times kHealTol and must not be.
const double kFixTol = 2.5e-7, kHealTol = 1e-3;

// The environment and units as the test found them, put back at the end.
struct fixer_env {
  // The two variables are cleared first, so that a debug switch inherited from the shell running
  // the tests cannot change what is logged.
  fixer_env() {
    install_layer_services();
    unsetenv("DEBUG_FIX_SOLID");
    unsetenv("QV_DEBUG_FIX_SOLID");
    units = run_options.units_factor;
  }
  // Runs also when an ASSERT leaves the test early, so a units factor of 25.4 cannot leak into the
  // next test. The variables end unset and fix_debug ends at 0, whatever they held; units_factor
  // goes back to its saved value.
  ~fixer_env() {
    unsetenv("DEBUG_FIX_SOLID");
    unsetenv("QV_DEBUG_FIX_SOLID");
    run_options.units_factor = units;
    fix_debug = 0;
  }
  double units;
};

// Steps on by one character after a hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Every distance fault BRepCheck finds on the shape's vertices, edges and faces.
std::vector<BRepCheck_Status> distance_faults(const TopoDS_Shape& shape) {
  std::vector<BRepCheck_Status> out;
  BRepCheck_Analyzer ana(shape);
  // Keeps just the four statuses that mean two pieces of geometry lie further apart than their
  // tolerance. Others, BRepCheck_NoError among them, are dropped, so an empty result means no
  // distance fault rather than a fully valid shape.
  auto take = [&](const BRepCheck_ListOfStatus& list) {
    for (BRepCheck_ListOfStatus::Iterator it(list); it.More(); it.Next())
      if (it.Value() == BRepCheck_InvalidPointOnCurve ||
          it.Value() == BRepCheck_InvalidPointOnCurveOnSurface ||
          it.Value() == BRepCheck_InvalidPointOnSurface ||
          it.Value() == BRepCheck_InvalidCurveOnSurface)
        out.push_back(it.Value());
  };
  // The explorer reaches a shared vertex or edge once per use, so the same fault can appear
  // several times in the result. Callers therefore test for emptiness and not for a count.
  for (TopAbs_ShapeEnum kind : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE})
    for (TopExp_Explorer ex(shape, kind); ex.More(); ex.Next()) {
      const Handle(BRepCheck_Result)& r = ana.Result(ex.Current());
      if (r.IsNull()) continue;
      take(r->Status());
      // A misfit between two shapes is filed under the containing one: a vertex off its curve
      // under the edge, an edge curve off its surface under the face. Reading Status() alone would
      // miss these.
      for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext())
        take(r->StatusOnShape());
    }
  return out;
}

// The numbers of the block's vertices, planes, strings, conics and uv curves, in slot order.
std::vector<double> geometry_numbers(gco_block* b) {
  std::vector<double> out;
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    if (!s.header || !s.record) continue;
    // The type goes in front of the slot's numbers, so a slot that changed its kind shows up as a
    // difference even if its numbers happen to agree.
    out.push_back(s.header->type);
    switch (s.header->type) {
      case GCO_VERTEX: {
        const auto* v = static_cast<const gco::vertex*>(s.record);
        out.insert(out.end(), v->org, v->org + 3);
        break;
      }
      case GCO_PLANE: {
        const auto* p = static_cast<const gco::plane*>(s.record);
        out.insert(out.end(), {p->a, p->b, p->c, p->d});
        out.insert(out.end(), p->org, p->org + 3);
        out.insert(out.end(), p->uvec, p->uvec + 3);
        out.insert(out.end(), p->vvec, p->vvec + 3);
        break;
      }
      case GCO_STRING: {
        const auto* st = static_cast<const gco::string*>(s.record);
        for (int k = 0; k < st->nsections; ++k)
          out.insert(out.end(), st->sections[k].points,
                     st->sections[k].points + 3 * st->sections[k].npoints);
        break;
      }
      case GCO_FACE: {
        const auto* f = static_cast<const gco::face*>(s.record);
        // For each edge use, the edge index is stored before the uv curve, so reordered or
        // replaced edges are seen as well. A use without a uv curve adds its index alone.
        const int n = face_edge_use_count(f);
        for (int k = 0; k < n; ++k) {
          out.push_back(f->edgeptr[k]);
          const gco::pcurve* pc = f->edgecurve[k];
          if (!pc) continue;
          // Uv curve points take four doubles each, unlike the three of a string point.
          out.insert(out.end(), pc->points, pc->points + 4 * pc->npoints);
          out.insert(out.end(), pc->origin, pc->origin + 3);
        }
        break;
      }
      // Kinds without a case of their own add nothing beyond the type pushed above.
      default:
        break;
    }
  }
  return out;
}

TEST(FixSolid, OtherEntityTypesAreRefusedUnread) {
  fixer_env env;
  facefix::fixture_block fb;
  const solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 2.0);
  setenv("DEBUG_FIX_SOLID", "1", 1);
  // A successful call sets fix_debug to 1 or 0 from the environment. With the variable set and 7
  // planted here, a 7 that survives shows the id was refused before the switch was even read.
  fix_debug = 7;
  testlog::captured_log log;
  progress_log.debug = 1;
  // A face where a solid is wanted, the first slot, an index past the filled slots and a negative
  // one: all must give -1 without touching the log.
  for (int id : {cube.faces[0], 0, fb.b.count + 3, -1})
    EXPECT_EQ(fix_solid(&fb.b, id, kHealTol, kFixTol), -1) << id;
  EXPECT_EQ(fix_debug, 7);
  EXPECT_EQ(log.text(), "");
}

// A solid with nothing to check is a success and not an error: the call returns 0 after its first
// pass.
TEST(FixSolid, SolidWithoutFacesRunsOnePass) {
  fixer_env env;
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const int s = facefix::add_entity(&fb.b, GCO_OSOLID, 'n', create_bsolid(0));
  setenv("DEBUG_FIX_SOLID", "", 1);
  testlog::captured_log log;
  progress_log.debug = 1;
  EXPECT_EQ(fix_solid(&fb.b, s, kHealTol, kFixTol), 0);
  EXPECT_EQ(count_of(log.text(), "Vertex and edge check - pass 1\n"), 1) << log.text();
  // The text without a number matches any pass. Together with the line above, a count of one
  // proves that pass 1 was the only one.
  EXPECT_EQ(count_of(log.text(), "Vertex and edge check - pass"), 1) << log.text();
}

TEST(FixSolid, CleanCubeIsLeftBitForBitAfterOnePass) {
  fixer_env env;
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 2.0);
  const std::vector<double> before = geometry_numbers(&fb.b);
  setenv("QV_DEBUG_FIX_SOLID", "yes", 1);
  testlog::captured_log log;
  progress_log.debug = 1;
  EXPECT_EQ(fix_solid(&fb.b, cube.solid, kHealTol, kFixTol), 0);
  const std::vector<double> after = geometry_numbers(&fb.b);
  // Has to stop the test on failure, since memcmp and the loop below read after.size() numbers
  // from both vectors.
  ASSERT_EQ(after.size(), before.size());
  // Compares bytes rather than values: 0.0 turned into -0.0 would pass with ==, but counts as a
  // change here.
  EXPECT_EQ(std::memcmp(after.data(), before.data(), after.size() * sizeof(double)), 0);
  // memcmp says only that something differs; this names the first number that does and stops
  // there.
  for (size_t i = 0; i < after.size(); ++i)
    if (std::memcmp(&after[i], &before[i], sizeof(double)) != 0) {
      ADD_FAILURE() << "number " << i << " was " << before[i] << " now " << after[i];
      break;
    }
  EXPECT_EQ(count_of(log.text(), "Vertex and edge check - pass"), 1) << log.text();
  EXPECT_EQ(count_of(log.text(), "Vertex and edge check - pass 1\n"), 1);
  // The variable's text is not read as a number: "yes" gives 1.
  EXPECT_EQ(fix_debug, 1);
}

TEST(FixSolid, VertexTooFarToFixRunsFivePasses) {
  fixer_env env;
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 2.0);
  // 0.5 mm off: every stage reads its gaps as too large to fix, the vertex check still
  // measures it.
  for (int i = 0; i < fb.b.count; ++i)
    if (fb.b.slots[i].header && fb.b.slots[i].header->type == GCO_VERTEX) {
      // Just the first vertex found is moved, and only its record. The planes and curves stay
      // where they were, so the gap is there again in each pass.
      static_cast<gco::vertex*>(fb.b.slots[i].record)->org[2] += 0.5;
      break;
    }
  setenv("DEBUG_FIX_SOLID", "", 1);
  testlog::captured_log log;
  progress_log.debug = 1;
  // The result is 0 although the vertex stays unfixed: the return value tells that the fixer ran,
  // not that the solid came out within tolerance.
  EXPECT_EQ(fix_solid(&fb.b, cube.solid, kHealTol, kFixTol), 0);
  // The newline ends the number, so that "pass 1" could not also match a "pass 10".
  for (int pass = 1; pass <= 5; ++pass)
    EXPECT_EQ(count_of(log.text(), "Vertex and edge check - pass " + std::to_string(pass) + "\n"), 1)
        << pass;
  EXPECT_EQ(count_of(log.text(), "Vertex and edge check - pass 6"), 0);
}

TEST(FixSolid, DebugSwitchFollowsTheEnvironmentAtEveryCall) {
  fixer_env env;
  struct row {
    const char* name;
    const char* value;  // null: unset
    bool traces;
  };
  // Being set is what counts, not the value: "" and "0" both switch tracing on. The last row
  // leaves both variables unset and expects it off.
  const row rows[] = {{"DEBUG_FIX_SOLID", "", true},
                      {"DEBUG_FIX_SOLID", "0", true},
                      {"QV_DEBUG_FIX_SOLID", "", true},
                      {"DEBUG_FIX_SOLID", nullptr, false}};
  for (const row& r : rows) {
    facefix::fixture_block fb;
    const solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 1.0);
    // Both are cleared for each row, otherwise the variable set by the row before would still
    // switch tracing on.
    unsetenv("DEBUG_FIX_SOLID");
    unsetenv("QV_DEBUG_FIX_SOLID");
    if (r.value) setenv(r.name, r.value, 1);
    // Starts from the opposite of the expected value, so a call that left fix_debug alone would
    // fail in either direction.
    fix_debug = r.traces ? 0 : 1;
    testlog::captured_log log;
    progress_log.debug = 1;
    EXPECT_EQ(fix_solid(&fb.b, cube.solid, kHealTol, kFixTol), 0);
    EXPECT_EQ(fix_debug, r.traces ? 1 : 0) << r.name;
    EXPECT_EQ(log.text().find("Vertex and edge check - pass 1") != std::string::npos, r.traces)
        << r.name << " '" << (r.value ? r.value : "(unset)") << "'\n"
        << log.text();
  }
}

// Corner v of the cube [0, a]^3 and a move of 1e-5 (scaled) in a direction of its own.
void corner_and_move(int v, double a, double scale, double corner[3], double move[3]) {
  // Bits 0, 1 and 2 of v choose x, y and z: corner 5 is (a, 0, a). fix_moved_cube numbers the
  // vertices by the same bits.
  corner[0] = a * (v & 1);
  corner[1] = a * (v >> 1 & 1);
  corner[2] = a * (v >> 2 & 1);
  // For v = 5 this is (1, -1, 0.5), of length 1.5, so the move is 1e-5 * scale * (0.667, -0.667,
  // 0.333). The second component is always 1 or -1, so the length divided by is never zero.
  const double d[3] = {(v % 3) - 1.0, ((v + 1) % 2) ? 1.0 : -1.0, (v % 4) < 2 ? 0.5 : -1.0};
  const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int k = 0; k < 3; ++k) move[k] = 1e-5 * scale * d[k] / n;
}

// Fixes a cube of side 2 mm (in model units of `units` mm) with every vertex moved 1e-5 mm;
// [out] the fixed vertex positions in mm, by corner.
void fix_moved_cube(double units, std::vector<double>* fixed_mm, TopoDS_Shape* shape) {
  // Left set on return; the caller's fixer_env puts it back. An ASSERT in here leaves only this
  // helper and not the calling test.
  run_options.units_factor = units;
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const double a = 2.0 / units;
  const solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, a);
  ASSERT_GE(cube.solid, 0);
  std::vector<int> vertex_at(8, -1);
  for (int i = 0; i < fb.b.count; ++i) {
    if (!fb.b.slots[i].header || fb.b.slots[i].header->type != GCO_VERTEX) continue;
    double* p = static_cast<gco::vertex*>(fb.b.slots[i].record)->org;
    // Taken before the move, by comparing with half the side: a vertex at (a, 0, a) gives 1 | 4 =
    // 5. The slot is remembered because the fixer changes the position in place.
    const int v = (p[0] > a / 2 ? 1 : 0) | (p[1] > a / 2 ? 2 : 0) | (p[2] > a / 2 ? 4 : 0);
    vertex_at[v] = i;
    double corner[3], move[3];
    corner_and_move(v, a, 1.0 / units, corner, move);
    for (int k = 0; k < 3; ++k) p[k] += move[k];
  }
  // The tolerances shrink with the model: in inches 2.5e-7 becomes about 9.8e-9, the same length
  // in mm.
  const double fix_tol = kFixTol / units;
  ASSERT_EQ(fix_solid(&fb.b, cube.solid, kHealTol / units, fix_tol), 0);
  fixed_mm->clear();
  for (int v = 0; v < 8; ++v) {
    ASSERT_GE(vertex_at[v], 0);
    const double* p = static_cast<gco::vertex*>(fb.b.slots[vertex_at[v]].record)->org;
    double corner[3], move[3];
    corner_and_move(v, a, 1.0 / units, corner, move);
    // The planes are parallel to the axes, so the largest coordinate error is the distance to the
    // farthest of the corner's three planes.
    double d = 0.0;
    for (int k = 0; k < 3; ++k) {
      d = std::fmax(d, std::fabs(p[k] - corner[k]));
      // Converted to mm, three numbers per corner in corner order, so that runs in different units
      // can be compared entry by entry.
      fixed_mm->push_back(p[k] * units);
    }
    // On all three planes of its corner (the planes are unchanged: x, y, z = 0 or a).
    EXPECT_LT(d, fix_tol) << "corner " << v << " units " << units;
  }
  // Every edge curve ends on its vertices.
  for (int i = 0; i < fb.b.count; ++i) {
    if (!fb.b.slots[i].header || fb.b.slots[i].header->type != GCO_EDGE) continue;
    const gco::edge* e = static_cast<const gco::edge*>(fb.b.slots[i].record);
    for (int end = 0; end < 2; ++end) {
      const double* p = static_cast<gco::vertex*>(fb.b.slots[e->vertid[end]].record)->org;
      double foot[3], t, dist;
      // Measures from the vertex to the nearest point of the curve, so it holds whichever way the
      // curve runs along its edge.
      ASSERT_EQ(project_point_to_curve(&fb.b, e->curvid, p, foot, &t, &dist), 0);
      EXPECT_LT(dist, fix_tol) << "edge " << i;
    }
  }
  ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, cube.solid, 1e-7 / units, shape), 0);
}

TEST(FixSolid, CubeWithMovedVerticesEndsOnItsPlanes) {
  fixer_env env;
  std::vector<double> mm, inch;
  TopoDS_Shape s_mm, s_inch;
  fix_moved_cube(1.0, &mm, &s_mm);
  fix_moved_cube(25.4, &inch, &s_inch);
  // Also catches a helper that stopped early in one of the runs, before the loop below indexes
  // both vectors.
  ASSERT_EQ(mm.size(), inch.size());
  // The same fix in mm.
  for (size_t i = 0; i < mm.size(); ++i) EXPECT_NEAR(inch[i], mm[i], 1e-9) << i;
  EXPECT_TRUE(distance_faults(s_mm).empty());
  EXPECT_TRUE(distance_faults(s_inch).empty());
  EXPECT_NEAR(occtbrep::occt_volume(s_mm), 8.0, 8e-6);
  // Volumes come in model units cubed: the inch cube measures 8 / 16387.064 and is scaled back to
  // mm before it is compared with 8.
  const double inch3 = 25.4 * 25.4 * 25.4;
  EXPECT_NEAR(occtbrep::occt_volume(s_inch) * inch3, 8.0, 8e-6);
}

TEST(FixSolid, CylinderCapCirclesBroughtOntoTheCylinder) {
  fixer_env env;
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const solidfix::solid_fixture cyl =
      solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_GE(cyl.solid, 0);
  // The cap circles 1e-5 too wide.
  int misfits = 0;
  for (int i = 0; i < fb.b.count; ++i) {
    if (!fb.b.slots[i].header || fb.b.slots[i].header->type != GCO_EDGE) continue;
    const gco::edge* e = static_cast<const gco::edge*>(fb.b.slots[i].record);
    gco_slot& c = fb.b.slots[e->curvid];
    // Edges on other kinds of curve are left as they are; the circles alone are spoilt.
    if (c.header->type != GCO_CONIC) continue;
    static_cast<gco::conic*>(c.record)->hmajor += 1e-5;
    ++misfits;
  }
  // Guards the fixture: with no circle widened, the checks after the fix would pass without having
  // tested anything.
  ASSERT_EQ(misfits, 2);
  TopoDS_Shape before;
  ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, cyl.solid, 1e-7, &before), 0);
  const double misfit = occtbrep::occt_max_edge_tolerance(before);
  // Shows that the edge tolerance does see the 1e-5 misfit before the fix. Without this, the small
  // tolerance demanded afterwards would prove little.
  EXPECT_GT(misfit, 5e-6);
  EXPECT_EQ(fix_solid(&fb.b, cyl.solid, kHealTol, kFixTol), 0);
  TopoDS_Shape after;
  ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, cyl.solid, 1e-7, &after), 0);
  EXPECT_TRUE(distance_faults(after).empty());
  EXPECT_LT(occtbrep::occt_max_edge_tolerance(after), 1e-6) << misfit;
  const double v = solidfix::cylinder_solid_volume();
  EXPECT_NEAR(occtbrep::occt_volume(after), v, 1e-6 * v);
}

TEST(FixSolid, OpenSheetVerticesBroughtBackOntoItsPlane) {
  fixer_env env;
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  facefix::add_entity(b, GCO_POINT, 'g', create_point(0));
  // Two unit squares x in [0, 1] and [1, 2], y in [0, 1], on two plane records z = 0; every
  // vertex lifted by up to 1e-5 and its edge strings with it.
  const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, w[3] = {0, 1, 0};
  const int p0 = facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, o, u, w));
  const int p1 = facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, o, u, w));
  const double xy[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  std::vector<int> vid;
  for (int i = 0; i < 6; ++i) {
    // The heights depend on x alone: -7e-6 at x = 0, 3e-6 at x = 1 and 1.3e-5 at x = 2. Even the
    // smallest is 12 times kFixTol, so no vertex starts within tolerance.
    const double p[3] = {xy[i][0], xy[i][1], 1e-5 * ((i % 3) - 1) + 3e-6};
    vid.push_back(facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr)));
  }
  // Vertex indices of each edge's start and end. Edge 1, from vertex 1 to 4, is the side the two
  // squares share.
  const int pairs[7][2] = {{0, 1}, {1, 4}, {4, 3}, {3, 0}, {1, 2}, {2, 5}, {5, 4}};
  std::vector<int> eid;
  for (const auto& pr : pairs) {
    const double* a = static_cast<gco::vertex*>(b->slots[vid[pr[0]]].record)->org;
    const double* c = static_cast<gco::vertex*>(b->slots[vid[pr[1]]].record)->org;
    const int curve = facefix::add_entity(b, GCO_STRING, 'g', surftest::line(a, c));
    // The faces do not exist yet, so the edge starts with -1 for both; the face loop below enters
    // them.
    const int32_t f0[2] = {-1, -1}, vs[2] = {vid[pr[0]], vid[pr[1]]};
    eid.push_back(facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, curve, 0, f0, vs)));
  }
  std::vector<int> faces;
  // Each use is an edge index and a direction. The second square runs 1, 2, 5, 4 and closes over
  // edge 1 backwards, from 4 to 1, so the two faces use the shared edge in opposite directions.
  const std::vector<std::vector<std::pair<int, int>>> loops = {
      {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, {{4, 1}, {5, 1}, {6, 1}, {1, -1}}};
  for (int fi = 0; fi < 2; ++fi) {
    const auto& uses = loops[fi];
    gco::face* f = create_face(2100, 0, fi == 0 ? p0 : p1, 1, (int)uses.size(), 1);
    f->nedges[0] = (int)uses.size();
    for (size_t k = 0; k < uses.size(); ++k) {
      f->edgeptr[k] = eid[uses[k].first];
      f->direction[k] = uses[k].second;
    }
    faces.push_back(facefix::add_entity(b, GCO_FACE, 'g', f));
    for (const auto& us : uses) {
      auto* er = static_cast<gco::edge*>(b->slots[eid[us.first]].record);
      // Appends the face to the edge's list: edge 1 is reached from both loops and the outer edges
      // from one.
      er->faceid[er->nface++] = faces.back();
    }
  }
  const int32_t nf[1] = {2}, fids[2] = {faces[0], faces[1]};
  const int solid = facefix::add_entity(b, GCO_OSOLID, 'n', create_bsolid(2400, 1, 1, nf, fids));
  // Back references can be filled in only now, because the solid needs the face slots before it
  // has a slot of its own.
  for (int f : faces) static_cast<gco::face*>(b->slots[f].record)->solid = solid;
  for (size_t v = 0; v < vid.size(); ++v) {
    std::vector<int32_t> list;
    // Collects the edges meeting at the vertex by their slots: vertex 1 gets edges 0, 1 and 4,
    // while a corner such as vertex 0 gets edges 0 and 3.
    for (size_t e = 0; e < eid.size(); ++e)
      if (pairs[e][0] == (int)v || pairs[e][1] == (int)v) list.push_back(eid[e]);
    auto* vr = static_cast<gco::vertex*>(b->slots[vid[v]].record);
    vr->solid = solid;
    vr->ncurves = (int)list.size();
    vr->edgelist = new int32_t[list.size()];
    for (size_t j = 0; j < list.size(); ++j) vr->edgelist[j] = list[j];
  }
  // Comes after the edges, faces, solid and vertices refer to each other, and before the fixer is
  // given the sheet.
  for (int f : faces) ASSERT_EQ(generate_face_edge_data_unit(b, f), 0);

  EXPECT_EQ(fix_solid(b, solid, kHealTol, kFixTol), 0);
  for (int v : vid) {
    // Both planes are z = 0, so the height alone is the distance from the plane.
    const double* p = static_cast<gco::vertex*>(b->slots[v].record)->org;
    EXPECT_LT(std::fabs(p[2]), kFixTol) << v;
  }
  for (int e : eid) {
    const gco::edge* er = static_cast<const gco::edge*>(b->slots[e].record);
    ASSERT_NE(er, nullptr);
    // Samples inside the curve as well as at both ends, since a curve could meet its fixed
    // vertices and still leave the plane in between.
    for (double t : {0.0, 0.25, 0.5, 1.0}) {
      double p[3];
      ASSERT_EQ(eval_gco_curve(b, er->curvid, 1, &t, 1, p), 0) << e;
      EXPECT_LT(std::fabs(p[2]), kFixTol) << e << " at " << t;
    }
  }
  TopoDS_Shape shape;
  ASSERT_EQ(occtbrep::to_occt_shape(b, solid, 1e-7, &shape), 0);
  EXPECT_TRUE(distance_faults(shape).empty());
  // Two unit squares, so the area is known exactly; a sheet has no volume to judge by.
  EXPECT_NEAR(occtbrep::occt_area(shape), 2.0, 2e-6);
}

}  // namespace
