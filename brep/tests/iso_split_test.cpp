// Iso-line split of faces: the point-in-loop test against a brute-force winding number,
// the crossings found on uv curves against closed forms, the split of a face whose loop
// crosses the seam of a cylinder, and the sorting of uses to the sides of the line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/iso_crossings.h"
#include "brep/faces/iso_split.h"
#include "brep/faces/iso_split_faces.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/face.h"
#include "geometry/curves/bspline_eval.h"
#include "gco/records/edge.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

// Winding number of the closed polygon around p (angle sum), and whether p lies on it.
int winding(const std::vector<double>& poly, const double p[2]) {
  double sum = 0.0;
  for (size_t k = 2; k < poly.size(); k += 2) {
    const double a = std::atan2(poly[k - 1] - p[1], poly[k - 2] - p[0]);
    const double b = std::atan2(poly[k + 1] - p[1], poly[k] - p[0]);
    double d = b - a;
    while (d > M_PI) d -= 2 * M_PI;
    while (d < -M_PI) d += 2 * M_PI;
    sum += d;
  }
  return (int)std::lround(sum / (2 * M_PI));
}
bool on_polygon(const std::vector<double>& poly, const double p[2]) {
  for (size_t k = 2; k < poly.size(); k += 2) {
    const double ax = poly[k - 2], ay = poly[k - 1], bx = poly[k], by = poly[k + 1];
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double s = ((p[0] - ax) * dx + (p[1] - ay) * dy) / len2;
    s = std::max(0.0, std::min(1.0, s));
    if (std::hypot(ax + s * dx - p[0], ay + s * dy - p[1]) < 1e-12) return true;
  }
  return false;
}

TEST(UvPointInLoop, MatchesBruteForceWindingNumber) {
  struct poly_case {
    const char* what;
    std::vector<double> pts;  // closed: the first point repeated at the end
  };
  const poly_case polys[] = {
      {"counter-clockwise square", {0, 0, 2, 0, 2, 2, 0, 2, 0, 0}},
      {"counter-clockwise L shape", {0, 0, 3, 0, 3, 1, 1, 1, 1, 3, 0, 3, 0, 0}},
      {"counter-clockwise diamond", {1, 0, 2, 1, 1, 2, 0, 1, 1, 0}},
      {"clockwise triangle", {0, 0, 0, 2, 2, 0, 0, 0}},
  };
  const double probes[][2] = {
      {1, 1},     {0.5, 0.5},  {1.5, 0.25}, {2.5, 0.5},  {0.5, 2.5}, {2, 2},   {2.5, 2.5},
      {0, 0},     {1, 0},      {2, 1},      {0, 1.5},    {1, 2},    {3, 0.5}, {0.5, 1.5},
      {-0.5, 1},  {1, 3.5},    {1.25, 1.75}, {0.3, 1.2}, {1, 1.5},  {0.75, 0.75}};
  for (const auto& pc : polys) {
    const int n = (int)pc.pts.size() / 2;
    for (const auto& p : probes) {
      const int expected = on_polygon(pc.pts, p) ? 1 : winding(pc.pts, p) == 1 ? 0 : -1;
      EXPECT_EQ(uv_point_in_loop(n, pc.pts.data(), p), expected)
          << pc.what << " at (" << p[0] << ", " << p[1] << ")";
    }
  }
}

// A straight uv curve as a degree-p NURBS (points evenly spread, so the parameter is the
// fraction of the way) on the parameter range 0..1.
gco::pcurve* uv_curve(const std::vector<double>& uv, int p) {
  const int n = (int)uv.size() / 2;
  std::vector<double> xyzw, knots;
  for (int j = 0; j < n; ++j) xyzw.insert(xyzw.end(), {uv[2 * j], uv[2 * j + 1], 0.0, 1.0});
  for (int i = 0; i < p; ++i) knots.push_back(0.0);
  for (int i = 1; i < n - p; ++i) knots.push_back(double(i) / (n - p));
  for (int i = 0; i < p; ++i) knots.push_back(1.0);
  const double origin[3] = {0.5, -0.25, 0.0};
  for (int j = 0; j < n; ++j) {
    xyzw[4 * j] -= origin[0];
    xyzw[4 * j + 1] -= origin[1];
  }
  return surftest::nurbs(p, xyzw, knots, 0, origin);
}

double coord_at(gco::pcurve* pc, double t, int c) {
  double q[3];
  EXPECT_EQ(eval_pcurve_points(pc, 1, &t, 0, q), 0);
  return q[c];
}

// Roots of a Bezier coordinate by bisection on dense samples of its Bernstein form.
std::vector<double> bernstein_roots(const std::vector<double>& q, double R) {
  const int p = (int)q.size() - 1;
  auto value = [&](double t) {
    std::vector<double> b(q);
    for (int r = 1; r <= p; ++r)
      for (int j = 0; j <= p - r; ++j) b[j] = (1 - t) * b[j] + t * b[j + 1];
    return b[0] - R;
  };
  std::vector<double> roots;
  const int N = 20000;
  for (int i = 0; i < N; ++i) {
    double a = double(i) / N, b = double(i + 1) / N;
    if (value(a) * value(b) > 0 || value(b) == 0) continue;
    for (int k = 0; k < 60; ++k) {
      const double m = 0.5 * (a + b);
      (value(a) * value(m) <= 0 ? b : a) = m;
    }
    roots.push_back(0.5 * (a + b));
  }
  return roots;
}

TEST(FindBezierCrossings, RootsOfBernsteinPolynomials) {
  struct span_case {
    const char* what;
    std::vector<double> q;  // the coordinate of the control points
    double R;
  };
  const span_case cases[] = {
      {"quadratic arch crossed twice", {0, 1, 0}, 0.4},
      {"cubic crossed three times", {-1, 3, -3, 1}, 0.0},
      {"cubic crossed once off centre", {0, 0.1, 0.2, 2}, 0.7},
      {"quartic crossed twice", {0, 2, -1, 2, 0}, 0.5},
      {"cubic lying along the line", {0.4, 0.4, 0.4, 0.4}, 0.4},
  };
  const double e = 5e-6;
  for (const auto& c : cases) {
    const int p = (int)c.q.size() - 1;
    std::vector<double> pts;
    for (int j = 0; j <= p; ++j) pts.insert(pts.end(), {0.25 * j, c.q[j], 0.0});
    std::vector<double> found;
    find_bezier_crossings(pts.data(), nullptr, p, 0, c.R, e, 2, &found);
    const std::vector<double> roots = c.q[0] == c.q[p] && c.q[0] == c.R ? std::vector<double>{}
                                                                        : bernstein_roots(c.q, c.R);
    ASSERT_EQ(found.size(), roots.size()) << c.what;
    for (size_t i = 0; i < roots.size(); ++i) EXPECT_NEAR(found[i], roots[i], 1e-5) << c.what;
  }
}

TEST(FindIsoSplitParams, CrossingsLieOnTheLine) {
  const double t = 5e-6;
  struct crossing_case {
    const char* what;
    std::vector<double> uv;
    int degree, type;
    double x;
    int expected;
  };
  const crossing_case cases[] = {
      {"line across v = 2pi", {0.0, 5.0, 1.0, 7.5}, 1, 2, 2 * M_PI, 1},
      {"cubic S across u = 0.5 three times", {0, 0, 1.2, 0.3, -0.2, 0.6, 1, 1}, 3, 1, 0.5, 3},
      {"quadratic arch crossing v = 0.4 twice", {0, 0, 0.5, 1.0, 1, 0}, 2, 2, 0.4, 2},
      {"quadratic arch below the line", {0, 0, 0.5, 0.6, 1, 0}, 2, 2, 0.4, 0},
      {"five-span cubic across u = 2", {0, 0, 1, 1, 1.5, 0, 2.5, 1, 3, 0, 3.5, 1, 4, 0, 5, 1},
       3, 1, 2.0, 1},
  };
  for (const auto& c : cases) {
    gco::pcurve* pc = uv_curve(c.uv, c.degree);
    std::vector<double> params;
    double t0 = -1, t1 = -1;
    ASSERT_EQ(find_iso_split_params(pc, c.type, c.x, t, &params, &t0, &t1), 0) << c.what;
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 1.0);
    ASSERT_EQ((int)params.size(), c.expected) << c.what;
    for (double p : params) EXPECT_NEAR(coord_at(pc, p, c.type - 1), c.x, t) << c.what << " " << p;
    free_pcurve(&pc);
  }
  // The line's crossing against its closed form.
  gco::pcurve* pc = uv_curve({0.0, 5.0, 1.0, 7.5}, 1);
  std::vector<double> params;
  double t0, t1;
  ASSERT_EQ(find_iso_split_params(pc, 2, 2 * M_PI, t, &params, &t0, &t1), 0);
  ASSERT_EQ(params.size(), 1u);
  EXPECT_NEAR(params[0], (2 * M_PI - 5.0) / 2.5, 1e-9);
  free_pcurve(&pc);
}

TEST(FindIsoSplitParams, TouchAtAJointIsNotASplit) {
  // Two linear spans meeting on u = 1 and turning back: a touch, no crossing.
  gco::pcurve* pc = uv_curve({0, 0, 1, 1, 0, 2}, 1);
  std::vector<double> params;
  double t0, t1;
  ASSERT_EQ(find_iso_split_params(pc, 1, 1.0, 5e-6, &params, &t0, &t1), 0);
  EXPECT_TRUE(params.empty());
  free_pcurve(&pc);
  // The same joint passing on to the other side is split there.
  pc = uv_curve({0, 0, 1, 1, 2, 2}, 1);
  ASSERT_EQ(find_iso_split_params(pc, 1, 1.0, 5e-6, &params, &t0, &t1), 0);
  ASSERT_EQ(params.size(), 1u);
  EXPECT_NEAR(params[0], 0.5, 1e-12);
  free_pcurve(&pc);
}

TEST(FilterSplitParams, EndCrossingsMoveTheEndsOntoTheLine) {
  gco::pcurve* prev = uv_curve({0.0, 0.0, 0.0, 1.0 + 2e-6}, 1);
  gco::pcurve* pc = uv_curve({1e-6, 1.0 + 2e-6, 2.0, 3.0}, 1);
  gco::pcurve* next = uv_curve({2.0, 3.0, 4.0, 3.0}, 1);
  // A crossing of v = 1 at the very start, two nearly equal ones inside, one at the end.
  std::vector<double> params = {0.7, 0.5, 2e-6, 0.5 + 1e-6, 1.0};
  EXPECT_EQ(filter_split_params(&params, 0.0, 1.0, 2, 1.0, &pc, prev, next), 2);
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0], 0.5);
  EXPECT_EQ(params[1], 0.7);
  // The curve's start and the previous curve's end lie on v = 1 exactly.
  EXPECT_DOUBLE_EQ(pc->points[1] + pc->origin[1], 1.0);
  EXPECT_DOUBLE_EQ(prev->points[5] + prev->origin[1], 1.0);
  free_pcurve(&prev);
  free_pcurve(&pc);
  free_pcurve(&next);
}

TEST(PcurveSideOfIsoLine, SidesAndRunsAlongTheLine) {
  struct side_case {
    std::vector<double> uv;
    int d;
    int result, side, online;
  };
  const side_case cases[] = {
      {{0.2, 0, 0.4, 1}, 1, 0, 1, 0},  {{0.6, 0, 0.9, 1}, 1, 0, 2, 0},
      {{0.5, 0, 0.5, 1}, 1, 0, 1, 1},  {{0.5, 1, 0.5, 0}, 1, 0, 2, 1},
      {{0, 0.5, 1, 0.5}, 2, 0, 2, 1},  {{1, 0.5, 0, 0.5}, 2, 0, 1, 1},
      {{0.2, 0, 0.8, 1}, 1, -1, 0, 0}, {{0.5, 0, 0.9, 1}, 1, 0, 2, 0},
  };
  for (const auto& c : cases) {
    gco::pcurve* pc = uv_curve(c.uv, 1);
    int side = 0, online = 0;
    ASSERT_EQ(pcurve_side_of_iso_line(pc, c.d, 0.5, 1e-6, &side, &online), c.result);
    if (c.result == 0) {
      EXPECT_EQ(side, c.side) << c.uv[0] << " " << c.uv[1];
      EXPECT_EQ(online, c.online);
    }
    free_pcurve(&pc);
  }
}

// A face of uv line loops on surface `surf` in the block.
int add_lines_face(surftest::surface_block& sb, int surf,
                   const std::vector<std::vector<double>>& loop) {
  gco::face* f = create_face(2100, 0, surf, 1, (int)loop.size(), 1);
  f->nedges[0] = (int)loop.size();
  for (size_t k = 0; k < loop.size(); ++k) {
    f->edgeptr[k] = 100 + (int)k;
    create_uv_line(loop[k][0], loop[k][1], loop[k][2], loop[k][3], &f->edgecurve[k]);
  }
  return sb.add(GCO_FACE, f);
}

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

// A band of a cylinder (u the height, v the angle) whose loop runs across the seam: v from 5
// to 7.5, cut along v = 2 pi.
TEST(SplitFaceEdgesAtIso, LoopAcrossTheSeamReachesTheUseSplit) {
  reset_options();
  testlog::captured_log log;
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 2.0, kO, kX, kZ);
  const double tp = 2 * M_PI;
  const int f = add_lines_face(sb, cyl, {{0, 5.0, 1, 5.0}, {1, 5.0, 1, 7.5}, {1, 7.5, 0, 7.5},
                                         {0, 7.5, 0, 5.0}});
  int top = sb.b.count;
  const double t = std::min(5e-6, 5e-6 * tp);
  // The uses that do not reach the line are passed; the first one that crosses it is handed
  // to the use split, which refuses it: its edge id names no edge.
  EXPECT_EQ(split_face_edges_at_iso(&sb.b, f, &top, 2, tp, t), -1);
  EXPECT_NE(log.text().find("Error in evaluation of geometry curve split point"),
            std::string::npos)
      << log.text();
  const auto* face = static_cast<gco::face*>(sb.record(f));
  EXPECT_EQ(face->nedges[0], 4);
  EXPECT_EQ(top, sb.b.count);

  // Cut where the loop does not reach: nothing to split.
  EXPECT_EQ(split_face_edges_at_iso(&sb.b, f, &top, 2, 4.0, t), 0);
  EXPECT_EQ(face->nedges[0], 4);
  EXPECT_EQ(split_face_edges_at_iso(&sb.b, 999, &top, 2, tp, t), -1);
}

TEST(SortIsoSplitEdges, SidesAndJunctions) {
  reset_options();
  const double tp = 2 * M_PI, t = 5e-6;
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 2.0, kO, kX, kZ);
  int top = 0, extra = -1;
  int* ids = reinterpret_cast<int*>(&top);
  {
    // The loop already split at v = 2 pi: its uses meet the line at their junctions; the
    // face builder refuses a cylinder (no trimmed copy for its sides) and leaves the face.
    testlog::captured_log log;
    const int f = add_lines_face(sb, cyl, {{0, 5.0, 1, 5.0},
                                           {1, 5.0, 1, tp},
                                           {1, tp, 1, 7.5},
                                           {1, 7.5, 0, 7.5},
                                           {0, 7.5, 0, tp},
                                           {0, tp, 0, 5.0}});
    top = sb.b.count;
    EXPECT_EQ(sort_iso_split_edges(&sb.b, f, &top, 2, tp, t, &extra, &ids), -1);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(ids, nullptr);
    const auto* face = static_cast<gco::face*>(sb.record(f));
    EXPECT_EQ(face->nedges[0], 6);
    EXPECT_EQ(face->surfid, cyl);
  }
  {
    // A loop on one side of the line: left whole.
    testlog::captured_log log;
    const int f = add_lines_face(sb, cyl, {{0, 5.0, 1, 5.0}, {1, 5.0, 1, 6.0}, {1, 6.0, 0, 6.0},
                                           {0, 6.0, 0, 5.0}});
    EXPECT_EQ(sort_iso_split_edges(&sb.b, f, &top, 2, tp, t, &extra, &ids), 0);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(log.text(), "");
  }
  {
    // The side changes between uses that meet off the line.
    testlog::captured_log log;
    const int f = add_lines_face(sb, cyl, {{0, 5.0, 1, 5.0}, {1, 5.0, 1, 6.0}, {1, 6.5, 1, 7.5},
                                           {1, 7.5, 0, 7.5}, {0, 7.5, 0, 6.5}, {0, 6.0, 0, 5.0}});
    EXPECT_EQ(sort_iso_split_edges(&sb.b, f, &top, 2, tp, t, &extra, &ids), -1);
    EXPECT_NE(log.text().find("Error in sort of iso split face edges"), std::string::npos);
  }
  {
    // A use crossing the line by far more than 10000 t has no side.
    testlog::captured_log log;
    const int f = add_lines_face(sb, cyl, {{0, 5.0, 1, 7.5}, {1, 7.5, 0, 5.0}});
    EXPECT_EQ(sort_iso_split_edges(&sb.b, f, &top, 2, tp, t, &extra, &ids), -1);
    EXPECT_NE(log.text().find("Error in face identification for edges"), std::string::npos);
  }
}

}  // namespace

namespace {

// An edge on the cylinder whose 3D curve is a dense polyline through the images of the uv
// curve, and a one-use face holding that uv curve.
struct cylinder_edge_face {
  surftest::surface_block sb;
  int face = 0;
  cylinder_edge_face(const std::vector<double>& uv) {
    const int cyl = surftest::add_cylinder(sb, 2.0, kO, kX, kZ);
    gco::pcurve* pc = uv_curve(uv, 1);
    std::vector<double> xyz;
    for (int i = 0; i <= 600; ++i) {
      double t = i / 600.0, q[3], p[3];
      eval_pcurve_points(pc, 1, &t, 0, q);
      eval_surface_points(&sb.b, cyl, 1, q, p);
      xyz.insert(xyz.end(), p, p + 3);
    }
    const int curve = sb.add(GCO_STRING, surftest::polyline(xyz));
    gco::face* f = create_face(2100, 0, cyl, 1, 1, 1);
    f->nedges[0] = 1;
    f->edgecurve[0] = pc;
    face = sb.add(GCO_FACE, f);
    const int32_t faces[1] = {face}, verts[2] = {0, 0};
    f->edgeptr[0] = sb.add(GCO_EDGE, create_edge(2200, curve, 1, faces, verts));
  }
};

TEST(FilterIsoSplitParams, RunsAlongTheLineAreDroppedCrossingsKept) {
  const double tp = 2 * M_PI, b = 2e-5;
  struct run_case {
    const char* what;
    std::vector<double> uv;
    std::vector<double> params;
    size_t kept;
  };
  const run_case cases[] = {
      {"touches the line, runs back along it, leaves: one crossing",
       {0.8, 5.5, 0.7, tp, 0.5, tp, 0.2, 7.0}, {1.0 / 3.0, 2.0 / 3.0}, 1},
      {"crosses, returns and crosses again: both kept",
       {0.0, 5.5, 0.3, 7.0, 0.6, 5.5, 1.0, 5.0}, {(tp - 5.5) / 4.5, 1.0 / 3.0 + (7.0 - tp) / 4.5}, 2},
  };
  for (const auto& c : cases) {
    cylinder_edge_face fx(c.uv);
    std::vector<double> params = c.params;
    const int pos = 0;
    ASSERT_EQ(filter_iso_split_params(&fx.sb.b, fx.face, pos, 2, tp, b, &params), 0) << c.what;
    EXPECT_EQ(params.size(), c.kept) << c.what;
  }
}

TEST(ClampSplitPiecesToIsoSide, StrayPointsGoBackToTheirSide) {
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 2.0, kO, kX, kZ);
  // Piece 0 lies mainly below u = 1 with one point 3e-5 above; piece 1 mainly above.
  const int f = add_lines_face(sb, cyl, {{0.0, 0, 1.00003, 1}, {0.99996, 1, 2.0, 2}});
  ASSERT_EQ(clamp_split_pieces_to_iso_side(&sb.b, f, 0, 1, 1, 1.0, 1e-5), 0);
  const auto* face = static_cast<gco::face*>(sb.record(f));
  const gco::pcurve* a = face->edgecurve[0];
  const gco::pcurve* c = face->edgecurve[1];
  EXPECT_DOUBLE_EQ(a->points[4] + a->origin[0], 1.0 + 0.9e-5);
  EXPECT_DOUBLE_EQ(a->points[0] + a->origin[0], 0.0);
  EXPECT_DOUBLE_EQ(c->points[0] + c->origin[0], 1.0 - 0.9e-5);
  EXPECT_DOUBLE_EQ(c->points[4] + c->origin[0], 2.0);
  EXPECT_EQ(clamp_split_pieces_to_iso_side(&sb.b, f, 1, 1, 1, 1.0, 1e-5), -1);
}

TEST(SnapPcurvePointsToSeam, NearPointsEndOnTheLine) {
  // v = 2: the second point lies 1e-5 off and snaps; the third, 0.1 off, stays.
  gco::pcurve* pc = uv_curve({0, 1, 0.5, 2.00001, 1, 2.1, 1.5, 3}, 3);
  snap_pcurve_points_to_seam(pc, 2.0, 2e-5, 2);
  EXPECT_EQ(pc->points[5] + pc->origin[1], 2.0);
  EXPECT_NEAR(pc->points[9] + pc->origin[1], 2.1, 1e-15);
  int flag = -1;
  ASSERT_EQ(pcurve_reaches_value(pc, 2.0, 2, &flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(pcurve_reaches_value(pc, 3.5, 2, &flag), 0);
  EXPECT_EQ(flag, 0);
  free_pcurve(&pc);
  // All control points on the line: it does not reach it.
  pc = uv_curve({0, 2, 1, 2, 2, 2}, 1);
  ASSERT_EQ(pcurve_reaches_value(pc, 2.0, 2, &flag), 0);
  EXPECT_EQ(flag, 0);
  free_pcurve(&pc);
}

// A curve outside the period is moved by whole periods until its middle lies in
// [lo, hi), whatever lo is: periods that start at 0, inside the curve's span (a B-surface
// whose period starts inside its loops), or below 0; one, two and three periods off on
// either side, and a piece of a whole turn cut at hi that lies up to a period above.
TEST(ShiftPcurveIntoPeriod, FarCurvesComeIntoTheRangeFromAnyStart) {
  const double P = 2 * M_PI;
  struct row {
    double lo;
    double v0, v1;  // the curve's span in v
    double by;      // the expected move in v (a whole number of periods)
  };
  const row rows[] = {
      {0.0, 1.0 + P, 2.5 + P, -P},
      {0.0, 1.0 - 2 * P, 2.5 - 2 * P, 2 * P},
      {5.45, 11.80, 14.14, -P},  // the cut piece, above hi = 11.733
      {5.45, 11.80 + P, 14.14 + P, -2 * P},
      {5.45, 1.0, 3.0, P},
      {5.45, 7.858 - 3 * P, 9.0 - 3 * P, 3 * P},
      {-M_PI, M_PI + 0.5, M_PI + 2.0, -P},
      {-M_PI, -M_PI - 2.0, -M_PI - 0.5, P},
      {5.45, 6.0, 11.0, 0.0},  // inside: stays
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "lo " << r.lo << ", v " << r.v0 << ".." << r.v1);
    gco::pcurve* pc = uv_curve({0.2, r.v0, 0.4, 0.5 * (r.v0 + r.v1), 0.6, r.v1}, 2);
    const double vs0 = coord_at(pc, 0.0, 1), vs1 = coord_at(pc, 1.0, 1);
    shift_pcurve_into_period(pc, r.lo, r.lo + P, 5e-6 * P, 2);
    for (double t : {0.0, 0.5, 1.0}) EXPECT_NEAR(coord_at(pc, t, 0), 0.2 + 0.4 * t, 1e-12);
    EXPECT_NEAR(coord_at(pc, 0.0, 1), vs0 + r.by, 1e-9);
    EXPECT_NEAR(coord_at(pc, 1.0, 1), vs1 + r.by, 1e-9);
    free_pcurve(&pc);
  }
}

}  // namespace
