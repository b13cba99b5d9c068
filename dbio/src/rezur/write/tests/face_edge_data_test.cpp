// Face edge data for the REZUR write: the length tolerance of the iso-line refit, segments
// that stay, the refit of a cubic edge along the iso-line checked by sampling the surface
// image of the new uv curve against the edge, and a face whose uses all fail.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dbio/src/rezur/write/prep/face_edge_data.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "support/prep_fixture.h"

namespace {

using namespace rezur_write;
using prep_fixture::make_pcurve;
using prep_fixture::prep_block;
using prep_fixture::prep_run;
using prep_fixture::uv_segment;

// Greville abscissae of the clamped cubic with knots 0, .25, .5, .75, 1: control points there
// give a straight edge its parameter as arc length.
const std::vector<double> kGreville = {0, 1.0 / 12, 0.25, 0.5, 0.75, 11.0 / 12, 1};
const std::vector<double> kCubicKnots = {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1};

struct one_use_face {
  int surface = -1, curve = -1, edge = -1, face = -1;
};

// A flat patch (L u, L v, 0) and one edge use along v = 1/2 whose edge is a cubic at height
// delta above it, with the two-point uv segment given.
one_use_face flat_patch_face(prep_block& pb, double L, double delta, gco::pcurve* uv, int direction = 1) {
  one_use_face f;
  f.surface = pb.psurface(1, 1, 2, 2, {0, 0, 0, L, 0, 0, 0, L, 0, L, L, 0}, {0, 1}, {0, 1});
  std::vector<double> xyz;
  for (double g : kGreville) xyz.insert(xyz.end(), {L * g, L / 2, delta});
  f.curve = pb.pcurve(3, xyz, kCubicKnots);
  const int v0 = pb.vertex(0, L / 2, delta), v1 = pb.vertex(L, L / 2, delta);
  f.edge = pb.edge(f.curve, v0, v1);
  f.face = pb.face(0, f.surface, {f.edge}, {direction}, {uv});
  return f;
}

gco::pcurve* use_curve(prep_block& pb, const one_use_face& f) {
  return static_cast<gco::face*>(pb.b.slots[f.face].record)->edgecurve[0];
}

TEST(RefitFaceEdgeUv, TheLengthOfTheEdgeSetsTheTolerance) {
  struct row {
    double units, L, d;  // d: the tolerance the table gives, in model units
  };
  const row rows[] = {
      {1, 50, 0.001},          {1, 0.5, 0.0005},  {1, 0.005, 0.00005},
      {1, 0.0005, 0.00005},    {25.4, 2, 0.001 / 25.4},
  };
  for (const row& r : rows) {
    for (double factor : {0.9, 1.1}) {
      prep_run run;
      run_options.units_factor = r.units;
      prep_block pb;
      const double delta = factor * r.d / std::sqrt(2.0);
      const one_use_face f = flat_patch_face(pb, r.L, delta, uv_segment(0, 0.5, 1, 0.5));
      ASSERT_EQ(refit_face_edge_uv_4x(&pb.b, f.face, 0), 0);
      const gco::pcurve* uv = use_curve(pb, f);
      if (factor < 1)
        EXPECT_EQ(uv->npoints, 2) << "L " << r.L << " kept within " << r.d;
      else
        EXPECT_GT(uv->npoints, 2) << "L " << r.L << " refitted beyond " << r.d;
      EXPECT_EQ(run.log(), "");
    }
  }
  // Below 0.0001 the edge is never refitted, however far it leaves the surface.
  prep_run run;
  prep_block pb;
  const one_use_face f = flat_patch_face(pb, 0.00005, 1.0, uv_segment(0, 0.5, 1, 0.5));
  ASSERT_EQ(refit_face_edge_uv_4x(&pb.b, f.face, 0), 0);
  EXPECT_EQ(use_curve(pb, f)->npoints, 2);
}

TEST(RefitFaceEdgeUv, SegmentsThatRunAlongNeitherDirectionOrAreNoSegmentsStay) {
  prep_run run;
  struct row {
    const char* what;
    gco::pcurve* uv;
  };
  const row rows[] = {
      {"diagonal segment", uv_segment(0, 0, 1, 1)},
      {"three-point uv curve", make_pcurve(1, {0, 0.5, 0, 0.5, 0.5, 0, 1, 0.5, 0}, {0, 0.5, 1})},
  };
  for (const row& r : rows) {
    prep_block pb;
    const one_use_face f = flat_patch_face(pb, 50, 2.0, r.uv);
    std::vector<double> before(r.uv->points, r.uv->points + 4 * r.uv->npoints);
    ASSERT_EQ(refit_face_edge_uv_4x(&pb.b, f.face, 0), 0) << r.what;
    const gco::pcurve* uv = use_curve(pb, f);
    ASSERT_EQ(uv, r.uv) << r.what;
    EXPECT_EQ(std::vector<double>(uv->points, uv->points + 4 * uv->npoints), before) << r.what;
  }
}

// A patch curved across v (a parabola in y, z) and straight along u: along v = 1/2 it is the
// line (10 u, 5, 2). The edge runs along that line with a speed that varies, so the straight
// uv segment misses it; the refit follows the edge's parameterisation.
TEST(RefitFaceEdgeUv, ACubicEdgeWithFiveKnotsGetsA41SampleCubicWhoseImageIsTheEdge) {
  const std::vector<double> xs = {0, 0.3, 1.0, 2.5, 5.0, 8.0, 10};
  for (int direction : {1, 0}) {
    prep_run run;
    prep_block pb;
    const int surf = pb.psurface(1, 2, 2, 3, {0, 0, 0, 10, 0, 0, 0, 5, 4, 10, 5, 4, 0, 10, 0, 10, 10, 0}, {0, 1},
                                 {0, 0, 1, 1});
    std::vector<double> xyz;
    for (double x : xs) xyz.insert(xyz.end(), {x, 5, 2});
    const int curve = pb.pcurve(3, xyz, kCubicKnots);
    const int v0 = pb.vertex(0, 5, 2), v1 = pb.vertex(10, 5, 2);
    const int edge = pb.edge(curve, v0, v1);
    gco::pcurve* seg = direction > 0 ? uv_segment(0, 0.5, 1, 0.5) : uv_segment(1, 0.5, 0, 0.5);
    const int face = pb.face(0, surf, {edge}, {direction}, {seg});
    ASSERT_EQ(refit_face_edge_uv_4x(&pb.b, face, 0), 0);
    gco::pcurve* uv = static_cast<gco::face*>(pb.b.slots[face].record)->edgecurve[0];
    ASSERT_NE(uv, seg);
    EXPECT_EQ(uv->degree, 3);
    EXPECT_EQ(uv->npoints, 82);
    EXPECT_EQ(uv->rational, 0);
    for (int i = 0; i < uv->npoints; ++i) EXPECT_EQ(uv->points[4 * i + 1] + uv->origin[1], 0.5) << i;
    // The new curve's surface image against the edge, at 201 parameters.
    auto* c = static_cast<gco::pcurve*>(pb.b.slots[curve].record);
    const auto* s = static_cast<const gco::psurface*>(pb.b.slots[surf].record);
    double worst = 0;
    for (int k = 0; k <= 200; ++k) {
      const double t = k / 200.0, tc = direction > 0 ? t : 1 - t;
      double w[3], p[3], q[3];
      ASSERT_EQ(eval_pcurve_points(uv, 1, &t, 1, w), 0);
      const double uvp[2] = {w[0], w[1]};
      ASSERT_EQ(eval_psurface_points(s, 1, uvp, p), 0);
      ASSERT_EQ(eval_pcurve_points(c, 1, &tc, 1, q), 0);
      worst = std::max(worst, std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                        (p[2] - q[2]) * (p[2] - q[2])));
    }
    EXPECT_LE(worst, 0.001) << "direction " << direction;
  }
}

TEST(GenFaceEdgeData, AConicEdgeGetsItsUvCurveAndItsSlotBack) {
  prep_run run;
  prep_block pb;
  const int surf = pb.psurface(1, 1, 2, 2, {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0}, {0, 1}, {0, 1});
  const double centre[3] = {5, 5, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  gco::conic* arc = create_conic(200, centre, 2.0, 0.0, 2 * M_PI, orient);
  const int curve = pb.add(GCO_CONIC, arc, 1, 'g');
  const int v = pb.vertex(7, 5, 0);
  const int edge = pb.edge(curve, v, v);
  const int face = pb.face(0, surf, {edge}, {1}, {nullptr});
  face_refit_mode = 7;
  ASSERT_EQ(gen_face_edge_data_4x(&pb.b, face), 0) << run.log();
  EXPECT_EQ(face_refit_mode, 0);
  EXPECT_EQ(pb.b.slots[curve].record, arc);
  EXPECT_EQ(pb.b.slots[curve].header->type, GCO_CONIC);
  EXPECT_EQ(pb.b.slots[face].id, prep_block::slot_id(face));
  gco::pcurve* uv = static_cast<gco::face*>(pb.b.slots[face].record)->edgecurve[0];
  ASSERT_NE(uv, nullptr);
  const auto* s = static_cast<const gco::psurface*>(pb.b.slots[surf].record);
  for (int k = 0; k <= 50; ++k) {
    const double t = k / 50.0;
    double w[3], p[3];
    ASSERT_EQ(eval_pcurve_points(uv, 1, &t, 1, w), 0);
    const double uvp[2] = {w[0], w[1]};
    ASSERT_EQ(eval_psurface_points(s, 1, uvp, p), 0);
    EXPECT_NEAR(std::hypot(p[0] - 5, p[1] - 5), 2.0, 1e-3) << t;
    EXPECT_NEAR(p[2], 0.0, 1e-12);
  }
}

TEST(GenFaceEdgeData, AFaceWhoseUsesAllFailIsReportedOncePerUseAndRemoved) {
  prep_run run;
  prep_block pb;
  const int surf = pb.psurface(1, 1, 2, 2, {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0}, {0, 1}, {0, 1});
  std::vector<int> v, e;
  const double corners[3][3] = {{1, 1, 0}, {9, 1, 0}, {5, 9, 0}};
  for (const auto& c : corners) v.push_back(pb.vertex(c[0], c[1], c[2]));
  // Edge "curves" that are points: no uv curve can be made for them.
  for (int i = 0; i < 3; ++i)
    e.push_back(pb.edge(pb.add(GCO_POINT, create_point(100, 0, 0, 0), 1, 'g'), v[i], v[(i + 1) % 3]));
  const int face = pb.face(0, surf, e, {1, 1, 1}, {nullptr, nullptr, nullptr});
  face_refit_mode = 7;
  EXPECT_EQ(gen_face_edge_data_4x(&pb.b, face), -1);
  EXPECT_EQ(pb.b.slots[face].id, -9999);
  EXPECT_EQ(face_refit_mode, 0);
  const std::string line = "Error in generation of face " + std::to_string(face) + " edge data\n";
  EXPECT_EQ(run.lines_with(line), 3) << run.log();
}

}  // namespace
