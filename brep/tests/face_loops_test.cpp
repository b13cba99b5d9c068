// Vertex loops at poles and apexes, uses without edge geometry, loop alignment across seams
// and the winding of loops, on small hand-built faces whose uv curves are straight lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/faces/face_loops.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double kPi = M_PI, k2Pi = 2 * M_PI;

// A uv line stored relative to the origin (ou, ov).
gco::pcurve* uv_line(double su, double sv, double eu, double ev, double ou = 0, double ov = 0) {
  gco::pcurve* pc = nullptr;
  create_uv_line(su - ou, sv - ov, eu - ou, ev - ov, &pc);
  pc->origin[0] = ou;
  pc->origin[1] = ov;
  return pc;
}

struct use_spec {
  int edge;
  gco::pcurve* uv;
  int dir = 1;
};

// A face on the surface whose loops are the given uses (the uv curves are taken over).
int add_face(surftest::surface_block& sb, int surf, const std::vector<std::vector<use_spec>>& loops) {
  int n = 0;
  for (const auto& l : loops) n += (int)l.size();
  gco::face* f = create_face(2100, 0, surf, (int)loops.size(), n, 1);
  int i = 0;
  for (size_t l = 0; l < loops.size(); ++l) {
    f->nedges[l] = (int)loops[l].size();
    for (const use_spec& u : loops[l]) {
      f->edgeptr[i] = u.edge;
      f->direction[i] = u.dir;
      f->edgecurve[i] = u.uv;
      ++i;
    }
  }
  return sb.add(GCO_FACE, f);
}

gco::face* face_rec(surftest::surface_block& sb, int id) {
  return static_cast<gco::face*>(sb.record(id));
}

int add_vertex(surftest::surface_block& sb, double x, double y, double z) {
  const double p[3] = {x, y, z};
  return sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
}

struct uv_pt {
  double u, v;
};
uv_pt first_uv(const gco::pcurve* pc) {
  return {pc->points[0] + pc->origin[0], pc->points[1] + pc->origin[1]};
}
uv_pt last_uv(const gco::pcurve* pc) {
  const int k = 4 * (pc->npoints - 1);
  return {pc->points[k] + pc->origin[0], pc->points[k + 1] + pc->origin[1]};
}

// Surface points of the curve's image at evenly spaced normalised parameters.
std::vector<double> image(surftest::surface_block& sb, int surf, gco::pcurve* pc, int n = 9) {
  std::vector<double> t(n), p(3 * n), uv(2 * n), s(3 * n);
  for (int i = 0; i < n; ++i) t[i] = (double)i / (n - 1);
  EXPECT_EQ(eval_pcurve_points(pc, n, t.data(), 1, p.data()), 0);
  for (int i = 0; i < n; ++i) uv[2 * i] = p[3 * i], uv[2 * i + 1] = p[3 * i + 1];
  EXPECT_EQ(eval_surface_points(&sb.b, surf, n, uv.data(), s.data()), 0);
  return s;
}

double max_gap(const std::vector<double>& a, const std::vector<double>& b) {
  double m = 0;
  for (size_t i = 0; i < a.size(); ++i) m = std::fmax(m, std::fabs(a[i] - b[i]));
  return m;
}

// A flat triangle patch on z = 0 whose side v = 1 collapses to the apex (0.5, 1, 0): v code 2,
// closed in neither direction.
int add_triangle_patch(surftest::surface_block& sb) {
  const std::vector<double> net = {0, 0, 0, 1, 1, 0, 0, 1, 0.5, 1, 0, 1, 0.5, 1, 0, 1};
  return surftest::add_psurface(
      sb, oracle::make_psurface('n', 1, 1, 2, 2, net, {0, 1}, {0, 1}, nullptr, 0));
}

TEST(VertexLoopUv, PolesAndApexGetTheirCollapsedSide) {
  surftest::surface_block sb;
  const int sphere = surftest::add_sphere(sb, 2.0, kO, kX, kZ);
  const int cone = surftest::add_cone(sb, 1.0, kPi / 4, kO, kX, kZ);
  double cbox[4];
  int cu = 0, cv = 0;
  get_surface_range(&sb.b, cone, &cu, &cv, cbox);
  ASSERT_EQ(cu, 1);
  double apex[3];
  const double apex_uv[2] = {cbox[0], 0.0};
  ASSERT_EQ(eval_surface_points(&sb.b, cone, 1, apex_uv, apex), 0);
  EXPECT_NEAR(apex[0], 0.0, 1e-9);
  EXPECT_NEAR(apex[1], 0.0, 1e-9);
  struct vl_case {
    const char* what;
    int surf;
    double x, y, z;
    uv_pt s, e;
  };
  const std::vector<vl_case> cases = {
      {"north pole", sphere, 0, 0, 2, {kPi / 2, 0}, {kPi / 2, k2Pi}},
      {"south pole", sphere, 0, 0, -2, {-kPi / 2, k2Pi}, {-kPi / 2, 0}},
      {"cone apex at umin", cone, apex[0], apex[1], apex[2], {cbox[0], k2Pi}, {cbox[0], 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int v = add_vertex(sb, c.x, c.y, c.z);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(create_vertex_loop_uv(&sb.b, c.surf, v, &pc), 0);
    ASSERT_NE(pc, nullptr);
    EXPECT_NEAR(first_uv(pc).u, c.s.u, 1e-12);
    EXPECT_NEAR(first_uv(pc).v, c.s.v, 1e-12);
    EXPECT_NEAR(last_uv(pc).u, c.e.u, 1e-12);
    EXPECT_NEAR(last_uv(pc).v, c.e.v, 1e-12);
    // Every point of the line is the pole.
    const std::vector<double> img = image(sb, c.surf, pc);
    for (size_t i = 0; i < img.size(); i += 3) {
      EXPECT_NEAR(img[i], c.x, 1e-9);
      EXPECT_NEAR(img[i + 1], c.y, 1e-9);
      EXPECT_NEAR(img[i + 2], c.z, 1e-9);
    }
    free_pcurve(&pc);
  }
}

TEST(VertexLoopUv, RefusesOffPoleVertexAndSurfacesWithoutOnePole) {
  surftest::surface_block sb;
  const int sphere = surftest::add_sphere(sb, 2.0, kO, kX, kZ);
  const int cyl = surftest::add_cylinder(sb, 1.0, kO, kX, kZ);
  const int off = add_vertex(sb, 0.0011, 0, 2);
  const int near = add_vertex(sb, 0.0009, 0, 2);
  struct bad_case {
    int surf, vertex;
    const char* message;
  };
  const std::vector<bad_case> cases = {
      {sphere, off, "Error in position of vertex on degenerate surface"},
      {cyl, near, "Error in definition of vertex loop for non-degenerate surface"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    testlog::captured_log log;
    gco::pcurve* pc = nullptr;
    EXPECT_EQ(create_vertex_loop_uv(&sb.b, c.surf, c.vertex, &pc), -1);
    EXPECT_EQ(pc, nullptr);
    EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text();
  }
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(create_vertex_loop_uv(&sb.b, sphere, near, &pc), 0);
  free_pcurve(&pc);
}

// A lune of the sphere: meridian v = 0 up, pole use, meridian v = 1 (plus `extra` periods)
// down, pole use.
TEST(DegenerateEdgeUv, PoleUsesCloseTheLuneWithinOnePeriod) {
  for (int periods : {0, 3, -2}) {
    SCOPED_TRACE(periods);
    surftest::surface_block sb;
    const int sphere = surftest::add_sphere(sb, 2.0, kO, kX, kZ);
    const double dv = periods * k2Pi;
    const int face = add_face(sb, sphere,
                              {{{5, uv_line(-kPi / 2, 0, kPi / 2, 0)},
                                {0, nullptr},
                                {6, uv_line(kPi / 2, 1 + dv, -kPi / 2, 1 + dv, 0, dv)},
                                {0, nullptr}}});
    ASSERT_EQ(create_degenerate_edge_uv(&sb.b, face, 0, 1, 1), 0);
    ASSERT_EQ(create_degenerate_edge_uv(&sb.b, face, 0, 3, 3), 0);
    gco::face* f = face_rec(sb, face);
    ASSERT_EQ(f->nedges[0], 4);
    const gco::pcurve* north = f->edgecurve[1];
    const gco::pcurve* south = f->edgecurve[3];
    ASSERT_TRUE(north && south);
    EXPECT_NEAR(first_uv(north).u, kPi / 2, 1e-12);
    EXPECT_NEAR(last_uv(north).u, kPi / 2, 1e-12);
    EXPECT_NEAR(south->points[0] + south->origin[0], -kPi / 2, 1e-12);
    // Increasing v along umax, decreasing along umin, at most one period, and each line
    // ends at the v of the curve it runs to, modulo a period.
    const double ln = last_uv(north).v - first_uv(north).v;
    const double ls = first_uv(south).v - last_uv(south).v;
    EXPECT_GT(ln, 0.0);
    EXPECT_LE(ln, k2Pi * 1.01);
    EXPECT_GT(ls, 0.0);
    EXPECT_LE(ls, k2Pi * 1.01);
    EXPECT_NEAR(std::remainder(last_uv(north).v - (1 + dv), k2Pi), 0.0, 1e-12);
    EXPECT_NEAR(std::remainder(first_uv(south).v - (1 + dv), k2Pi), 0.0, 1e-12);
  }
}

TEST(DegenerateEdgeUv, UseWhoseNeighboursMeetLeavesItsLoop) {
  surftest::surface_block sb;
  const int tri = add_triangle_patch(sb);
  int cu = 0, cv = 0;
  double box[4];
  get_surface_range(&sb.b, tri, &cu, &cv, box);
  ASSERT_EQ(cu, 0);
  ASSERT_EQ(cv, 2);
  // Loop 0: a, b, pole use (b ends where c starts), c; loop 1 keeps its own entries.
  gco::pcurve* c = uv_line(1, 1, 0, 0);
  gco::pcurve* later = uv_line(0.2, 0.2, 0.3, 0.2);
  const int face = add_face(sb, tri,
                            {{{5, uv_line(0, 0, 1, 0)}, {6, uv_line(1, 0, 1, 1)}, {0, nullptr}, {7, c}},
                             {{8, later}}});
  ASSERT_EQ(create_degenerate_edge_uv(&sb.b, face, 0, 2, 2), 0);
  gco::face* f = face_rec(sb, face);
  EXPECT_EQ(f->nedges[0], 3);
  EXPECT_EQ(face_edge_use_count(f), 4);
  const int want[4] = {5, 6, 7, 8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f->edgeptr[i], want[i]);
  EXPECT_EQ(f->edgecurve[2], c);
  EXPECT_EQ(f->edgecurve[3], later);
  EXPECT_EQ(f->edgecurve[4], nullptr);  // the vacated entry holds no second pointer
}

TEST(DegenerateEdgeUv, RefusesWithoutNeighbourCurvesOrOnASurfaceWithoutPoles) {
  surftest::surface_block sb;
  const int sphere = surftest::add_sphere(sb, 2.0, kO, kX, kZ);
  const int cyl = surftest::add_cylinder(sb, 1.0, kO, kX, kZ);
  const int no_prev = add_face(sb, sphere, {{{5, nullptr}, {0, nullptr}, {6, uv_line(kPi / 2, 1, 0, 1)}}});
  const int no_pole = add_face(sb, cyl, {{{5, uv_line(0, 0, 1, 0)}, {0, nullptr}, {6, uv_line(1, 1, 0, 1)}}});
  EXPECT_EQ(create_degenerate_edge_uv(&sb.b, no_prev, 0, 1, 1), -1);
  EXPECT_EQ(create_degenerate_edge_uv(&sb.b, no_pole, 0, 1, 1), -1);
  EXPECT_EQ(face_rec(sb, no_pole)->edgecurve[1], nullptr);
  EXPECT_EQ(create_degenerate_edge_uv(&sb.b, no_pole, 0, 1, 2), -1);  // index and position disagree
}

// Cylinder: u along the axis, v the angle, closed in v. The first curve starts near the seam,
// so it stays and the second is brought to it.
TEST(AlignFaceUvLoops, ShiftsByWholePeriodsAndLeavesTheRestAsAGap) {
  struct align_case {
    const char* what;
    double offset;  // of the second curve's start from the first one's end, in v
    double shift;   // expected change of its origin v
  };
  const std::vector<align_case> cases = {
      {"a period and a bit", k2Pi + 0.01, -k2Pi},
      {"three periods", 3 * k2Pi - 0.02, -3 * k2Pi},
      {"minus a period", -k2Pi + 0.05, k2Pi},
      {"a gap, no period", 0.3 * k2Pi, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    surftest::surface_block sb;
    const int cyl = surftest::add_cylinder(sb, 3.0, kO, kX, kZ);
    const double v0 = 0.1;
    gco::pcurve* first = uv_line(0, v0, 1, v0);
    gco::pcurve* second = uv_line(1, v0 + c.offset, 0, v0 + c.offset, 0, c.offset);
    const int face = add_face(sb, cyl, {{{5, first}, {6, second}}});
    const std::vector<double> before = image(sb, cyl, second);
    const double ov = second->origin[1];
    EXPECT_EQ(align_face_uv_loops(face_rec(sb, face), &sb.b), 0);
    EXPECT_EQ(first->origin[1], 0.0);
    EXPECT_NEAR(second->origin[1] - ov, c.shift, 1e-12);
    // Whole periods keep the curve on its edge; what is left is the gap it had.
    EXPECT_LT(max_gap(before, image(sb, cyl, second)), 1e-9);
    EXPECT_NEAR(first_uv(second).v - last_uv(first).v, c.offset + c.shift, 1e-12);
  }
}

TEST(AlignFaceUvLoops, BringsBackTheFirstLoopsOutsideTheBox) {
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 3.0, kO, kX, kZ);
  const double out = k2Pi + 0.5;  // v of a loop one period too high
  auto square = [&](double v0) {
    return std::vector<use_spec>{{5, uv_line(0, v0, 1, v0)}, {6, uv_line(1, v0, 1, v0 + 0.5)},
                                 {7, uv_line(1, v0 + 0.5, 0, v0 + 0.5)}, {8, uv_line(0, v0 + 0.5, 0, v0)}};
  };
  const int outside_first = add_face(sb, cyl, {square(out), square(1.0)});
  const int inside_first = add_face(sb, cyl, {square(1.0), square(out)});
  align_face_uv_loops(face_rec(sb, outside_first), &sb.b);
  align_face_uv_loops(face_rec(sb, inside_first), &sb.b);
  gco::face* a = face_rec(sb, outside_first);
  gco::face* b = face_rec(sb, inside_first);
  EXPECT_NEAR(first_uv(a->edgecurve[0]).v, 0.5, 1e-12);  // brought back
  EXPECT_NEAR(first_uv(a->edgecurve[4]).v, 1.0, 1e-12);
  EXPECT_NEAR(first_uv(b->edgecurve[0]).v, 1.0, 1e-12);
  EXPECT_NEAR(first_uv(b->edgecurve[4]).v, out, 1e-12);  // the pass ended at the loop inside
}

TEST(AlignFaceUvLoops, LeavesFacesOnOpenSurfacesAlone) {
  surftest::surface_block sb;
  const int plane = surftest::add_plane(sb, kO, kX, kY);
  gco::pcurve* second = uv_line(1, 7, 0, 7);
  const int face = add_face(sb, plane, {{{5, uv_line(0, 0, 1, 0)}, {6, second}}});
  align_face_uv_loops(face_rec(sb, face), &sb.b);
  EXPECT_EQ(second->origin[1], 0.0);
}

TEST(LoopWinding, CodesBySenseAndDirection) {
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 3.0, kO, kX, kZ);
  const int torus = surftest::add_torus(sb, 5.0, 1.0, kO, kX, kZ);
  const int sphere = surftest::add_sphere(sb, 2.0, kO, kX, kZ);
  const int v = add_vertex(sb, 0, 0, 2);
  struct wcase {
    const char* what;
    int face;
    int winding;  // face_loop_winding
    int direction;  // loop_winding_direction
  };
  // Round v on the cylinder, the second half given a period away.
  const int up = add_face(sb, cyl, {{{5, uv_line(0, 0, 0, kPi)}, {6, uv_line(0, kPi + k2Pi, 0, 2 * k2Pi, 0, k2Pi)}}});
  const int down = add_face(sb, cyl, {{{5, uv_line(0, k2Pi, 0, kPi)}, {6, uv_line(0, kPi, 0, 0)}}});
  const int patch = add_face(sb, cyl, {{{5, uv_line(0, 1, 1, 1)}, {6, uv_line(1, 1, 1, 2)},
                                        {7, uv_line(1, 2, 0, 2)}, {8, uv_line(0, 2, 0, 1)}}});
  const int tube = add_face(sb, torus, {{{5, uv_line(k2Pi, 1, kPi, 1)}, {6, uv_line(kPi, 1, 0, 1)}}});
  const int pole = add_face(sb, sphere, {{{-v, uv_line(kPi / 2, 0, kPi / 2, k2Pi)}}});
  const std::vector<wcase> cases = {{"round v", up, 2, 2},
                                    {"round v backwards", down, 2, -2},
                                    {"patch", patch, 0, 0},
                                    {"round the tube backwards", tube, 1, -1},
                                    {"vertex loop at a pole", pole, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gco::face* f = face_rec(sb, c.face);
    int uc = 0, vc = 0, ud = 0, vd = 0;
    double box[4], rbox[4];
    ASSERT_EQ(check_surface_closed(&sb.b, f->surfid, &uc, &vc, box), 0);
    get_surface_range(&sb.b, f->surfid, &ud, &vd, rbox);
    const double o1 = f->edgecurve[0]->origin[1];
    EXPECT_EQ(face_loop_winding(f, 0, uc, vc, ud, vd, box), c.winding);
    EXPECT_EQ(f->edgecurve[0]->origin[1], o1);  // the first curve never moves
    EXPECT_EQ(loop_winding_direction(&sb.b, c.face, 0), c.direction);
    if (f->nedges[0] > 1) {  // aligned: each curve starts where the one before ends
      const uv_pt e = last_uv(f->edgecurve[0]), s = first_uv(f->edgecurve[1]);
      EXPECT_NEAR(e.u, s.u, 1e-12);
      EXPECT_NEAR(e.v, s.v, 1e-12);
    }
  }
  gco::face* f = face_rec(sb, up);
  double box[4] = {-10000, 0, 10000, k2Pi};
  EXPECT_EQ(face_loop_winding(f, 1, 0, 1, 0, 0, box), -1);  // no such loop
  EXPECT_EQ(face_loop_winding(f, 0, 0, 0, 0, 0, box), 0);   // closed in neither direction
}

TEST(FaceUvLoopArea, SignFollowsTheSenseOfTheLoops) {
  surftest::surface_block sb;
  const int plane = surftest::add_plane(sb, kO, kX, kY);
  const int torus = surftest::add_torus(sb, 5.0, 1.0, kO, kX, kZ);
  const int ccw = add_face(sb, plane, {{{5, uv_line(0, 0, 1, 0)}, {6, uv_line(1, 0, 1, 1)},
                                        {7, uv_line(1, 1, 0, 1)}, {8, uv_line(0, 1, 0, 0)}}});
  const int cw = add_face(sb, plane, {{{5, uv_line(0, 0, 0, 1)}, {6, uv_line(0, 1, 1, 1)},
                                       {7, uv_line(1, 1, 1, 0)}, {8, uv_line(1, 0, 0, 0)}}});
  gco::face* empty_t = create_face(0);
  gco::face* empty_p = create_face(0);
  empty_t->surfid = torus;
  empty_p->surfid = plane;
  const int et = sb.add(GCO_FACE, empty_t), ep = sb.add(GCO_FACE, empty_p);
  double a = 7;
  EXPECT_EQ(face_uv_loop_area(&sb.b, ccw, &a), 0);
  EXPECT_NEAR(a, -2.0, 1e-9);
  EXPECT_EQ(face_uv_loop_area(&sb.b, cw, &a), 0);
  EXPECT_NEAR(a, 2.0, 1e-9);
  EXPECT_EQ(face_uv_loop_area(&sb.b, et, &a), 0);
  EXPECT_NEAR(a, -2.0 * k2Pi * k2Pi, 1e-9);
  EXPECT_EQ(face_uv_loop_area(&sb.b, ep, &a), -1);
  EXPECT_EQ(a, 0.0);
  // Open loop: the closing gap counts only when asked for.
  gco::face* f = face_rec(sb, ccw);
  double open = 0, closed = 0;
  f->nedges[0] = 3;
  EXPECT_EQ(face_loop_uv_area(f, 0, 0, 1, &open), 0);
  EXPECT_EQ(face_loop_uv_area(f, 0, 1, 1, &closed), 0);
  f->nedges[0] = 4;
  EXPECT_NEAR(open, -2.0, 1e-9);
  EXPECT_NEAR(closed, -2.0, 1e-9);  // the closing gap runs along v = 0 ... 1 at u = 0
  EXPECT_EQ(face_loop_uv_area(f, 1, 1, 1, &open), -1);
}

TEST(FaceUvLoopArea, ACylinderBandKeepsItsCurvesAsFound) {
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 3.0, kO, kX, kZ);
  // Band 0 <= u <= 1 round v: two circles of opposite sense, the second given a period off.
  gco::pcurve* shifted = uv_line(1, 2 * k2Pi, 1, k2Pi, 0, k2Pi);
  const int band = add_face(sb, cyl, {{{5, uv_line(0, 0, 0, k2Pi)}}, {{6, shifted}}});
  double a = 0;
  EXPECT_EQ(face_uv_loop_area(&sb.b, band, &a), 0);
  EXPECT_NEAR(std::fabs(a), 2.0 * k2Pi, 1e-6);
  EXPECT_EQ(shifted->origin[1], k2Pi);  // origins put back
}

}  // namespace
