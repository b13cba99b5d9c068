// Faces on NURBS surfaces cut at C0 knot lines and seams: a surface without a C0 line leaves
// the face alone; a patch with one C0 line and a rational tube with three become faces free of
// C0 lines inside them, their total area that of the original by the Open CASCADE oracle; a
// face filling the period of a surface of one span in u is cut at the span's middle. The
// edge-data tries at growing tolerances leave no line of a failed try when a later one works,
// stop at 2e-4 without tolerant modelling, and leave no temporary file; diverted run logs
// nest and keep the order of their lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "brep/check/topology_check.h"
#include "brep/faces/closed_surface_sheets.h"
#include "brep/faces/face_boundary.h"
#include "brep/prep/face_c0_split.h"
#include "brep/prep/progress_divert.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

gco::face* face_of(gco_block& b, int id) { return static_cast<gco::face*>(b.slots[id].record); }

// The solid's face list with the new faces added to its first shell.
void add_to_solid(gco_block* b, int solid, const std::vector<int>& more) {
  auto* s = static_cast<gco::bsolid*>(b->slots[solid].record);
  std::vector<int32_t> ids(s->faceid, s->faceid + bsolid_face_count(s));
  ids.insert(ids.end(), more.begin(), more.end());
  std::vector<int32_t> counts(s->nfaces, s->nfaces + s->nshells);
  counts[0] += static_cast<int>(more.size());
  gco::bsolid* grown = create_bsolid(2400, s->complet, s->nshells, counts.data(), ids.data());
  free_bsolid(&s);
  b->slots[solid].record = grown;
  // Faces made by a cut name the prepared block's solid, slot 0; here the solid is ours.
  for (int id : ids) face_of(*b, id)->solid = solid;
}

// Area of the surface over the uv box by Simpson's rule on |Su x Sv|.
double patch_area(gco_block* b, int surface, double u0, double u1, double v0, double v1) {
  const int nu = 400, nv = 40;
  double sum = 0.0;
  for (int i = 0; i <= nu; ++i)
    for (int j = 0; j <= nv; ++j) {
      const double uv[2] = {u0 + (u1 - u0) * i / nu, v0 + (v1 - v0) * j / nv};
      double d[9];
      if (eval_surface_points_derivs(b, surface, 1, uv, d) != 0) return -1.0;
      const double n[3] = {d[4] * d[8] - d[5] * d[7], d[5] * d[6] - d[3] * d[8],
                           d[3] * d[7] - d[4] * d[6]};
      const double wi = (i == 0 || i == nu) ? 1 : (i % 2 ? 4 : 2);
      const double wj = (j == 0 || j == nv) ? 1 : (j % 2 ? 4 : 2);
      sum += wi * wj * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
  return sum * (u1 - u0) / nu * (v1 - v0) / nv / 9.0;
}

// The solid as an Open CASCADE shape: valid, of the given area to within the band its
// boundary's length times its largest edge tolerance allows (the disagreement of the uv
// curves and the edges), and no closer than 2e-5 of the area (the oracle's area of a cut
// B-spline face, which it integrates over the face's pcurves, agrees with the closed form
// to about 1e-5).
void expect_area(gco_block* b, int solid, double area, double perimeter) {
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(b, solid, 1e-6, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  const double band = std::max(2e-5 * area, perimeter * occtbrep::occt_max_edge_tolerance(shape));
  EXPECT_LT(band, 1e-3 * area);
  EXPECT_NEAR(occtbrep::occt_area(shape), area, band);
}

// Distinct knots of the face's surface, in either direction, of multiplicity equal to the
// degree, lying inside the face's uv box by more than 1e-6.
int c0_lines_inside(gco_block* b, int face_id) {
  gco::face* f = face_of(*b, face_id);
  auto* s = static_cast<gco::psurface*>(b->slots[f->surfid].record);
  double box[4];
  if (get_face_uv_box(f, box) != 0) return -1;
  int inside = 0;
  for (int dir = 1; dir <= 2; ++dir) {
    const double* k = dir == 1 ? s->uknots : s->vknots;
    const int p = dir == 1 ? s->degree_u : s->degree_v;
    const int n = (dir == 1 ? s->ncols : s->nrows) + p - 1;
    int count = 0;
    double* v = nullptr;
    int* m = nullptr;
    unique_knots(k, n, &count, &v, &m);
    for (int i = 1; i + 1 < count; ++i)
      if (m[i] == p && v[i] > box[dir - 1] + 1e-6 && v[i] < box[dir + 1] - 1e-6) ++inside;
    delete[] v;
    delete[] m;
  }
  return inside;
}

// u range of a face's uv curves.
void u_range(gco::face* f, double* lo, double* hi) {
  double box[4];
  ASSERT_EQ(get_face_uv_box(f, box), 0);
  *lo = box[0];
  *hi = box[2];
}

class FaceC0Split : public ::testing::Test {
 protected:
  void SetUp() override { freshrun::reset_run(); }
  void TearDown() override {
    c0_split_edge_data = generate_face_edge_data;
    freshrun::reset_run();
  }
};

// Only single interior knots: 0, no new face, the face's uv curves as they were.
TEST_F(FaceC0Split, NoC0LineLeavesTheFace) {
  facefix::fixture_block fb;
  std::vector<double> net;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) net.insert(net.end(), {1.0 * c, 1.0 * r, 0.1 * c * c, 1.0});
  const std::vector<double> uk = {0, 0, 0.5, 1, 1}, vk = {0, 1};
  const double o[3] = {0, 0, 0};
  const int s = facefix::add_entity(&fb.b, GCO_PSURFACE, 'g',
                                    create_psurface(802, 2, 1, 4, 2, net.data(), 0.0, uk.data(),
                                                    vk.data(), o, 0, 0, 0, 0, 0, 0, 0));
  gco::face* f = create_face(2100, 0, s, 1, 1, 1);
  f->nedges[0] = 1;
  create_uv_line(0, 0, 1, 0, &f->edgecurve[0]);
  gco::pcurve* uv = f->edgecurve[0];
  const int face = facefix::add_entity(&fb.b, GCO_FACE, 'g', f);
  const int count = fb.b.count;
  int changed = 0, n = 5;
  std::vector<int> ids = {7};
  EXPECT_EQ(split_psurface_face_at_c0(&fb.b, face, &changed, &n, &ids), 0);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(fb.b.count, count);
  EXPECT_EQ(face_of(fb.b, face)->edgecurve[0], uv);
}

// A patch with a C0 line at u = 0.5 across it: the face keeps one side, one new face the
// other, neither with the line inside it; together they cover the patch.
TEST_F(FaceC0Split, OneC0LineGivesTwoFaces) {
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_nurbs_c0(&fb.b);
  const int face = fx.faces[0], surface = face_of(fb.b, face)->surfid;
  const double area = patch_area(&fb.b, surface, 0, 1, 0, 1);
  int changed = 0, n = 0;
  std::vector<int> ids;
  ASSERT_EQ(split_psurface_face_at_c0(&fb.b, face, &changed, &n, &ids), 0);
  ASSERT_EQ(n, 1);
  ASSERT_EQ(ids.size(), 1u);
  for (int id : {face, ids[0]}) EXPECT_EQ(c0_lines_inside(&fb.b, id), 0) << id;
  add_to_solid(&fb.b, fx.solid, ids);
  EXPECT_EQ(check_brep_topology(&fb.b, fx.solid), 0);
  expect_area(&fb.b, fx.solid, area, 12.0);
}

// A rational quadratic tube (C0 knots at 0.25, 0.5, 0.75, closed in u) over its whole turn:
// four faces, none with a C0 line inside it, of area 4 pi together.
TEST_F(FaceC0Split, TubeCutIntoQuarters) {
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_closed_sheet(&fb.b, facefix::closed_kind::nurbs_tube);
  ASSERT_EQ(fx.faces.size(), 1u);
  const int face = fx.faces[0];
  int changed = 0, n = 0;
  std::vector<int> ids;
  ASSERT_EQ(split_psurface_face_at_c0(&fb.b, face, &changed, &n, &ids), 0);
  ASSERT_EQ(n, 3);
  for (int id : ids) EXPECT_EQ(c0_lines_inside(&fb.b, id), 0) << id;
  EXPECT_EQ(c0_lines_inside(&fb.b, face), 0);
  add_to_solid(&fb.b, fx.solid, ids);
  EXPECT_EQ(check_brep_topology(&fb.b, fx.solid), 0);
  expect_area(&fb.b, fx.solid, 4 * kPi, 8 * kPi + 16.0);
}

// A closed cubic of one span in u (knots 0 and 1 only), straight in v: a face over the whole
// turn is cut at the seam split value 0.5.
TEST_F(FaceC0Split, SeamCutAtTheMeanOfTwoKnots) {
  facefix::fixture_block fb;
  const double ring[4][2] = {{0, 0}, {3, 2}, {-3, 2}, {0, 0}};
  std::vector<double> net;
  for (int r = 0; r < 2; ++r)
    for (const auto& p : ring) net.insert(net.end(), {p[0], p[1], 1.0 * r, 1.0});
  const std::vector<double> uk = {0, 0, 0, 1, 1, 1}, vk = {0, 1};
  const double o[3] = {0, 0, 0};
  const int s = facefix::add_entity(&fb.b, GCO_PSURFACE, 'n',
                                    create_psurface(802, 3, 1, 4, 2, net.data(), 0.0, uk.data(),
                                                    vk.data(), o, 0, 0, 0, 0, 0, 0, 0));
  int uc = 0, vc = 0, solid = -1, next = fb.b.count;
  double box[4];
  ASSERT_EQ(check_surface_closed(&fb.b, s, &uc, &vc, box), 0);
  ASSERT_EQ(uc, 1);
  ASSERT_EQ(create_sheet_from_closed_surface(&fb.b, s, uc, vc, box, &solid, &next), 0);
  if (next > fb.b.count) fb.b.count = next;
  const int face = next - 1;
  const double area = patch_area(&fb.b, s, 0, 1, 0, 1);
  int changed = 0, n = 0;
  std::vector<int> ids;
  ASSERT_EQ(split_face_at_seams(&fb.b, face, &changed, &n, &ids), 0);
  ASSERT_EQ(n, 1);
  // Each piece is half a turn: its surface no longer closed, its uv box half the period
  // wide.
  for (int id : {face, ids[0]}) {
    double lo, hi;
    u_range(face_of(fb.b, id), &lo, &hi);
    EXPECT_NEAR(hi - lo, 0.5, 1e-6) << id;
  }
  add_to_solid(&fb.b, solid, ids);
  EXPECT_EQ(check_brep_topology(&fb.b, solid), 0);
  expect_area(&fb.b, solid, area, 20.0);
}

// A face over part of the turn of the rational tube: its surface is trimmed to it (no longer
// closed, covering the face, the same surface where kept) and changed is set; no face is made.
TEST_F(FaceC0Split, PartialFaceOnAClosedSurfaceTrimsIt) {
  facefix::fixture_block fb;
  const int s = facefix::add_closed_surface(&fb.b, facefix::closed_kind::nurbs_tube);
  auto* tube = static_cast<gco::psurface*>(fb.b.slots[s].record);
  gco::psurface* original = copy_psurface(&tube);
  gco::face* f = create_face(2100, 0, s, 1, 4, 1);
  f->nedges[0] = 4;
  const double c[5][2] = {{0.1, 0.2}, {0.6, 0.2}, {0.6, 0.8}, {0.1, 0.8}, {0.1, 0.2}};
  for (int i = 0; i < 4; ++i) create_uv_line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1], &f->edgecurve[i]);
  const int face = facefix::add_entity(&fb.b, GCO_FACE, 'g', f);
  const int count = fb.b.count;
  int changed = 0, n = 0;
  std::vector<int> ids;
  ASSERT_EQ(split_face_at_seams(&fb.b, face, &changed, &n, &ids), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(fb.b.count, count);
  tube = static_cast<gco::psurface*>(fb.b.slots[s].record);
  EXPECT_EQ(tube->uclosed, 0);
  double box[4];
  psurface_param_box(tube, box);
  EXPECT_LE(box[0], 0.1);
  EXPECT_GE(box[2], 0.6);
  EXPECT_LT(box[2] - box[0], 0.9);
  for (int i = 0; i <= 10; ++i) {
    const double uv[2] = {0.1 + 0.05 * i, 0.5};
    double p[3], q[3];
    ASSERT_EQ(eval_psurface_points(tube, 1, uv, p), 0);
    ASSERT_EQ(eval_psurface_points(original, 1, uv, q), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-12) << i;
  }
  free_psurface(&original);
}

// Edge data tried at 2e-6, then ten times more each retry (three retries with tolerant
// modelling, two without), by a builder that fails below a threshold and writes a line for
// each failed try.
std::vector<double> tried;
double threshold = 0.0;
int failing_builder(gco_block* b, int face_id, double tol, int report) {
  tried.push_back(tol);
  if (tol < threshold) {
    progress_error("try at %g failed\n", tol);
    b->slots[face_id].id = -9999;
    return -1;
  }
  return generate_face_edge_data(b, face_id, tol, report);
}

TEST_F(FaceC0Split, EdgeDataRetries) {
  struct retry_case {
    const char* name;
    int pstolmodel;
    double threshold;
    int result;
    std::vector<double> tried;
  };
  const std::vector<retry_case> cases = {
      {"fails at 2e-6, works at 2e-5", 3, 1e-5, 0, {2e-6, 2e-5}},
      {"without tolerant modelling: stops at 2e-4", 0, 1e-3, -1, {2e-6, 2e-5, 2e-4}},
      {"with tolerant modelling: 2e-3 as well", 3, 1e-3, 0, {2e-6, 2e-5, 2e-4, 2e-3}},
  };
  const std::string dir = ::testing::TempDir() + std::to_string(getpid()) + "_c0_split_tmp";
  for (const retry_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("QVC_TEMP_DIR", dir.c_str(), 1);
    testlog::captured_log log;
    ps_bridge_options.pstolmodel = c.pstolmodel;
    c0_split_edge_data = failing_builder;
    tried.clear();
    threshold = c.threshold;
    facefix::fixture_block fb;
    const facefix::fixture fx = facefix::add_nurbs_c0(&fb.b);
    const int face = fx.faces[0], slot_id = fb.b.slots[face].id;
    int changed = 0, n = 0;
    std::vector<int> ids;
    EXPECT_EQ(split_psurface_face_at_c0(&fb.b, face, &changed, &n, &ids), c.result);
    ASSERT_EQ(tried.size(), c.tried.size());
    for (size_t i = 0; i < tried.size(); ++i) EXPECT_NEAR(tried[i], c.tried[i], 1e-18);
    const std::string text = log.text();
    if (c.result == 0) {
      EXPECT_EQ(text.find("try at"), std::string::npos) << text;
      EXPECT_EQ(text.find("Error in generation of edge data"), std::string::npos) << text;
      EXPECT_EQ(fb.b.slots[face].id, slot_id);
      EXPECT_EQ(n, 1);
    } else {
      // The first try's line, then the error; nothing of the retries.
      const size_t first = text.find("try at 2e-06 failed\n");
      const size_t error = text.find("Error in generation of edge data for face id " +
                                     std::to_string(face) + "\n");
      EXPECT_NE(first, std::string::npos) << text;
      EXPECT_NE(error, std::string::npos) << text;
      EXPECT_LT(first, error);
      EXPECT_EQ(text.find("try at 2e-05"), std::string::npos) << text;
      EXPECT_EQ(text.find("try at 0.0002"), std::string::npos) << text;
      EXPECT_EQ(n, 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    unsetenv("QVC_TEMP_DIR");
  }
  std::filesystem::remove_all(dir);
}

// Diversions nest: each keeps what its own restore decides, in the order written.
TEST_F(FaceC0Split, NestedDiversionsKeepOrder) {
  const std::string dir = ::testing::TempDir() + std::to_string(getpid()) + "_c0_divert_tmp";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  setenv("QVC_TEMP_DIR", dir.c_str(), 1);
  {
    testlog::captured_log log;
    progress_error("before\n");
    FILE *k1 = nullptr, *k2 = nullptr, *k3 = nullptr;
    std::string p1, p2, p3;
    ASSERT_EQ(divert_progress_log(&k1, &p1), 0);
    EXPECT_EQ(p1.rfind(dir + "/tstmp", 0), 0u) << p1;
    progress_error("outer one\n");
    ASSERT_EQ(divert_progress_log(&k2, &p2), 0);
    progress_error("inner kept\n");
    EXPECT_EQ(restore_progress_log_keep(k2, &p2), 0);
    ASSERT_EQ(divert_progress_log(&k3, &p3), 0);
    progress_error("inner dropped\n");
    EXPECT_EQ(restore_progress_log_discard(k3, &p3), 0);
    progress_error("outer two\n");
    EXPECT_EQ(log.text().find("outer"), std::string::npos);
    EXPECT_EQ(restore_progress_log_keep(k1, &p1), 0);
    progress_error("after\n");
    EXPECT_TRUE(p1.empty() && p2.empty() && p3.empty());
    const std::string text = log.text();
    const size_t a = text.find("before"), b = text.find("outer one"), c = text.find("inner kept"),
                 d = text.find("outer two"), e = text.find("after");
    ASSERT_NE(e, std::string::npos) << text;
    EXPECT_TRUE(a < b && b < c && c < d && d < e) << text;
    EXPECT_EQ(text.find("inner dropped"), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // No temporary folder to write in: -1, the run log as it was.
  setenv("QVC_TEMP_DIR", (dir + "/missing").c_str(), 1);
  FILE* before = progress_log.file;
  FILE* kept = reinterpret_cast<FILE*>(1);
  std::string path = "x";
  EXPECT_EQ(divert_progress_log(&kept, &path), -1);
  EXPECT_EQ(kept, nullptr);
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(progress_log.file, before);
  unsetenv("QVC_TEMP_DIR");
  std::filesystem::remove_all(dir);
}

}  // namespace
