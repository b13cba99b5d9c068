// Face preparation for facetting: analytic surfaces replaced by surfaces of revolution with
// the face's uv carried over (checked by sampling the old and the new surface), ruled
// surfaces by their psurface, and loops of one closed edge split together with their
// neighbour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "brep/faces/face_2d_edges.h"
#include "brep/faces/face_boundary.h"
#include "brep/facet/face_extraction.h"
#include "brep/facet/face_prep.h"
#include "brep/tests/support/face_fixtures.h"
#include "brep/tests/support/solid_fixtures.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class FacePrep : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    progress_log.file = std::tmpfile();
  }
  void TearDown() override { reset_progress_log(); }
  std::string log() {
    std::fflush(progress_log.file);
    std::rewind(progress_log.file);
    std::string t;
    char buf[512];
    while (std::fgets(buf, sizeof buf, progress_log.file)) t += buf;
    return t;
  }
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
};

template <typename T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

// A face on surface `surface` whose loops are closed uv polygons; every use names edge 1
// (the conversions read only the uv curves).
int add_uv_face(gco_block* b, int surface, const std::vector<std::vector<std::pair<double, double>>>& loops) {
  int n = 0;
  for (const auto& l : loops) n += (int)l.size();
  gco::face* f = create_face(2100, 0, surface, (int)loops.size(), n, 1);
  if (f->edgecurve == nullptr) f->edgecurve = new gco::pcurve*[n]();
  int k = 0;
  for (size_t l = 0; l < loops.size(); ++l) {
    f->nedges[l] = (int)loops[l].size();
    for (size_t j = 0; j < loops[l].size(); ++j, ++k) {
      const auto [u0, v0] = loops[l][j];
      const auto [u1, v1] = loops[l][(j + 1) % loops[l].size()];
      f->edgeptr[k] = 1;
      EXPECT_EQ(create_line_pcurve(u0, v0, 0, u1, v1, 0, &f->edgecurve[k]), 0);
    }
  }
  return facefix::add_entity(b, GCO_FACE, 'g', f);
}

// Surface points along every uv curve of the face (three per curve).
std::vector<double> face_samples(gco_block* b, int face_id, double mid = 0.37) {
  gco::face* f = rec<gco::face>(b, face_id);
  std::vector<double> pts;
  const double t[3] = {0.0, mid, 1.0};
  for (int i = 0; i < face_edge_use_count(f); ++i) {
    if (!f->edgecurve[i]) continue;
    double uv3[9], uv[6], p[9];
    EXPECT_EQ(eval_pcurve_points(f->edgecurve[i], 3, t, 1, uv3), 0);
    for (int k = 0; k < 3; ++k) {
      uv[2 * k] = uv3[3 * k];
      uv[2 * k + 1] = uv3[3 * k + 1];
    }
    EXPECT_EQ(eval_surface_points(b, f->surfid, 3, uv, p), 0);
    pts.insert(pts.end(), p, p + 9);
  }
  return pts;
}

void expect_same_points(const std::vector<double>& a, const std::vector<double>& c, double tol) {
  ASSERT_EQ(a.size(), c.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], c[i], tol) << i;
}

void uv_u_range(gco::face* f, double* lo, double* hi) {
  *lo = 1e300;
  *hi = -1e300;
  for (int i = 0; i < face_edge_use_count(f); ++i)
    for (int k = 0; k < f->edgecurve[i]->npoints; ++k) {
      const double u = f->edgecurve[i]->points[4 * k] + f->edgecurve[i]->origin[0];
      *lo = std::min(*lo, u);
      *hi = std::max(*hi, u);
    }
}

struct cyl_case {
  const char* name;
  double u0, u1, v0, v1;
  double start, end;  // angles of the surface of revolution
};

class CylinderToSrev : public FacePrep, public ::testing::WithParamInterface<cyl_case> {};

TEST_P(CylinderToSrev, GeneratorCutToFaceAndUvOntoUnitRange) {
  const cyl_case& c = GetParam();
  const double C[3] = {1.0, -2.0, 0.5}, R[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  // Radius 20: the converted generator is 5 r = 100 long.
  const int s = facefix::add_entity(b, GCO_CYLINDER, 'g', create_cylinder(3000, 20.0, C, R, A));
  const int f = add_uv_face(b, s, {{{c.u0, c.v0}, {c.u1, c.v0}, {c.u1, c.v1}, {c.u0, c.v1}}});
  const std::vector<double> before = face_samples(b, f);
  ASSERT_EQ(cylinder_face_to_srev(b, f, s), 0);
  ASSERT_EQ(b->slots[s].header->type, GCO_SREVOLUTION);
  auto* sr = rec<gco::srevolution>(b, s);
  EXPECT_NEAR(sr->start_angle, c.start, 1e-12);
  EXPECT_NEAR(sr->end_angle, c.end, 1e-12);
  auto* g = static_cast<gco::string*>(sr->curve->curve);
  const double* P = g->sections[0].points;
  EXPECT_NEAR(P[2] - C[2], c.u0, 1e-9);
  EXPECT_NEAR(P[5] - C[2], c.u1, 1e-9);
  EXPECT_NEAR(std::hypot(P[0] - C[0], P[1] - C[1]), 20.0, 1e-9);
  double lo, hi;
  uv_u_range(rec<gco::face>(b, f), &lo, &hi);
  EXPECT_NEAR(lo, 0.0, 1e-12);
  EXPECT_NEAR(hi, 1.0, 1e-12);
  expect_same_points(face_samples(b, f), before, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, CylinderToSrev,
    ::testing::Values(cyl_case{"u10_30_half", 10.0, 30.0, 0.0, kPi, 0.0, kPi},
                      cyl_case{"u10_30_full_turn", 10.0, 30.0, 0.0, 2 * kPi, 0.0, 2 * kPi},
                      cyl_case{"quarter_off_zero", -5.0, 40.0, 1.0, 1.0 + kPi / 2, 1.0,
                               1.0 + kPi / 2}),
    [](const ::testing::TestParamInfo<cyl_case>& i) { return std::string(i.param.name); });

TEST_F(FacePrep, CylinderFaceWithoutURangeConvertedWithoutRescale) {
  const double C[3] = {0, 0, 0}, R[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  const int s = facefix::add_entity(b, GCO_CYLINDER, 'g', create_cylinder(3000, 2.0, C, R, A));
  const int f = add_uv_face(b, s, {{{10.0, 0.0}, {10.0, 1.0}, {10.0, 2.0}}});
  ASSERT_EQ(cylinder_face_to_srev(b, f, s), 0);
  EXPECT_EQ(b->slots[s].header->type, GCO_SREVOLUTION);
  double lo, hi;
  uv_u_range(rec<gco::face>(b, f), &lo, &hi);
  for (double u : {lo, hi}) {
    EXPECT_TRUE(std::isfinite(u));
    EXPECT_EQ(u, 10.0);
  }
  EXPECT_NEAR(rec<gco::srevolution>(b, s)->end_angle, 2.0, 1e-12);
}

TEST_F(FacePrep, WrongSurfaceTypeRefusedUnchanged) {
  const double C[3] = {0, 0, 0};
  const int s = facefix::add_entity(b, GCO_TORUS, 'g', create_torus(3302, 3.0, 1.0, C));
  const int f = add_uv_face(b, s, {{{0.1, 0.1}, {0.5, 0.1}, {0.5, 0.5}}});
  EXPECT_EQ(cylinder_face_to_srev(b, f, s), -1);
  EXPECT_EQ(cone_face_to_srev(b, f, s), -1);
  EXPECT_EQ(rsurface_face_to_psurface(b, f, s), -1);
  EXPECT_EQ(b->slots[s].header->type, GCO_TORUS);
}

TEST_F(FacePrep, ConeApexSnappedToAxisAndUvRebuilt) {
  const facefix::fixture fx = facefix::add_cone_apex(b);
  const int f = fx.faces[0];
  ASSERT_EQ(generate_face_edge_data(b, f, 1e-5, 0), 0);
  const int s = rec<gco::face>(b, f)->surfid;
  ASSERT_EQ(cone_face_to_srev(b, f, s), 0);
  ASSERT_EQ(b->slots[s].header->type, GCO_SREVOLUTION);
  auto* sr = rec<gco::srevolution>(b, s);
  const double* X = sr->axis->sections[0].points;
  const double* P = static_cast<gco::string*>(sr->curve->curve)->sections[0].points;
  double d[3] = {X[3] - X[0], X[4] - X[1], X[5] - X[2]};
  const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double best = 1e300;
  for (int e = 0; e < 2; ++e) {
    double w[3] = {P[3 * e] - X[0], P[3 * e + 1] - X[1], P[3 * e + 2] - X[2]};
    const double t = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / (L * L);
    double off = 0;
    for (int i = 0; i < 3; ++i) off += std::pow(w[i] - t * d[i], 2);
    best = std::min(best, std::sqrt(off));
  }
  EXPECT_LT(best, 1e-9);
  // The rebuilt uv curves lie on the new surface along the circle and at the apex.
  gco::face* fr = rec<gco::face>(b, f);
  for (int i = 0; i < face_edge_use_count(fr); ++i) {
    ASSERT_NE(fr->edgecurve[i], nullptr);
    const double t[3] = {0.0, 0.41, 1.0};
    double uv3[9], uv[6], p[9];
    ASSERT_EQ(eval_pcurve_points(fr->edgecurve[i], 3, t, 1, uv3), 0);
    for (int k = 0; k < 3; ++k) {
      uv[2 * k] = uv3[3 * k];
      uv[2 * k + 1] = uv3[3 * k + 1];
    }
    ASSERT_EQ(eval_surface_points(b, s, 3, uv, p), 0);
    for (int k = 0; k < 3; ++k) {
      if (fr->edgeptr[i] > 0) {
        double foot[3], par, dist;
        ASSERT_EQ(project_point_to_curve(b, rec<gco::edge>(b, fr->edgeptr[i])->curvid, p + 3 * k,
                                         foot, &par, &dist), 0);
        EXPECT_LT(dist, 1e-4);
      } else if (fr->edgeptr[i] < 0) {
        const double* apex = rec<gco::vertex>(b, -fr->edgeptr[i])->org;
        EXPECT_LT(std::hypot(p[3 * k] - apex[0], p[3 * k + 1] - apex[1], p[3 * k + 2] - apex[2]),
                  1e-6);
      }
    }
  }
}

TEST_F(FacePrep, RuledUvScaledOntoPsurfaceBox) {
  // The mapping itself: a box twice as wide in u doubles the u values.
  gco::face f0;
  f0.ndom = 1;
  int32_t ne = 1, ep = 1, dir = 1;
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(create_line_pcurve(0.2, 0.3, 0, 0.8, 0.6, 0, &pc), 0);
  gco::pcurve* curves[1] = {pc};
  f0.nedges = &ne;
  f0.edgeptr = &ep;
  f0.direction = &dir;
  f0.edgecurve = curves;
  const double O[4] = {0, 0, 1, 1}, N[4] = {0, 0, 2, 1};
  rescale_face_uv_to_box(&f0, O, N);
  double ends[6];
  const double t[2] = {0.0, 1.0};
  ASSERT_EQ(eval_pcurve_points(pc, 2, t, 1, ends), 0);
  EXPECT_NEAR(ends[0], 0.4, 1e-12);
  EXPECT_NEAR(ends[1], 0.3, 1e-12);
  EXPECT_NEAR(ends[3], 1.6, 1e-12);
  EXPECT_NEAR(ends[4], 0.6, 1e-12);
  free_pcurve(&pc);

  // A ruled face: the same surface points before and after at the uv curves' ends (the
  // psurface runs along its rails at another speed than the ruled surface in between).
  const facefix::fixture fx = facefix::add_rsurface(b);
  const int f = fx.faces[0];
  ASSERT_EQ(generate_face_edge_data(b, f, 1e-6, 0), 0);
  const std::vector<double> before = face_samples(b, f, 1.0);
  const int s = rec<gco::face>(b, f)->surfid;
  ASSERT_EQ(rsurface_face_to_psurface(b, f, s), 0);
  EXPECT_EQ(b->slots[s].header->type, GCO_PSURFACE);
  expect_same_points(face_samples(b, f, 1.0), before, 1e-6);
}

TEST_F(FacePrep, TorusBandOfTwoWindingLoopsNarrowedByBothAreas) {
  const double C[3] = {0.1, 0.2, 0.3};
  const int s = facefix::add_entity(b, GCO_TORUS, 'g', create_torus(3302, 3.0, 0.8, C));
  // Two tube circles, v = 0.5 forwards and v = 2.0 backwards: the band between them, each
  // loop one closed curve.
  gco::face* fr = create_face(2100, 0, s, 2, 2, 1);
  fr->nedges[0] = fr->nedges[1] = 1;
  fr->edgeptr[0] = fr->edgeptr[1] = 1;
  ASSERT_EQ(create_line_pcurve(0.0, 0.5, 0, 2 * kPi, 0.5, 0, &fr->edgecurve[0]), 0);
  ASSERT_EQ(create_line_pcurve(2 * kPi, 2.0, 0, 0.0, 2.0, 0, &fr->edgecurve[1]), 0);
  const int f = facefix::add_entity(b, GCO_FACE, 'g', fr);
  // Only the first loop alone would not narrow (its area is positive).
  double a0 = 0, a1 = 0;
  ASSERT_EQ(curve_2d_signed_area(fr->edgecurve[0], &a0), 0);
  ASSERT_EQ(curve_2d_signed_area(fr->edgecurve[1], &a1), 0);
  ASSERT_GT(a0, 0.0);
  ASSERT_LT(a0 + a1, 0.0);
  const std::vector<double> before = face_samples(b, f);
  ASSERT_EQ(torus_face_to_srev(b, f, s), 0);
  auto* sr = rec<gco::srevolution>(b, s);
  EXPECT_NEAR(sr->start_angle, 0.5, 1e-12);
  EXPECT_NEAR(sr->end_angle, 2.0, 1e-12);
  expect_same_points(face_samples(b, f), before, 1e-9);
}

// A sphere face is narrowed to its uv box when its loop runs counter-clockwise (a negative
// sum) and kept whole when it runs clockwise (a hole: the face is the rest of the sphere). A
// slit along one meridian encloses nothing: its sum is rounding of either sign, and read as a
// hole it made the face the whole sphere but the slit.
TEST_F(FacePrep, SphereNarrowedToItsLoopUnlessTheLoopIsAHole) {
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> loop;
    bool narrowed;
  } rows[] = {
      {"counter-clockwise square", {{-0.5, 2.5}, {0.5, 2.5}, {0.5, 3.7}, {-0.5, 3.7}}, true},
      {"clockwise square", {{-0.5, 2.5}, {-0.5, 3.7}, {0.5, 3.7}, {0.5, 2.5}}, false},
      {"slit, sum rounding below 0", {{0.0, 3.7}, {0.0, 2.5}, {1e-15, 3.7}}, true},
      {"slit, sum rounding above 0", {{0.0, 3.7}, {1e-15, 3.7}, {0.0, 2.5}}, true},
  };
  const double C[3] = {1.0, -2.0, 0.5};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int s = facefix::add_entity(b, GCO_SPHERE, 'g', create_sphere(3202, 1.0, C));
    const int f = add_uv_face(b, s, {row.loop});
    const std::vector<double> before = face_samples(b, f);
    ASSERT_EQ(sphere_face_to_srev(b, f, s), 0);
    ASSERT_EQ(b->slots[s].header->type, GCO_SREVOLUTION);
    auto* sr = rec<gco::srevolution>(b, s);
    if (row.narrowed) {
      EXPECT_NEAR(sr->start_angle, 2.5, 1e-12);
      EXPECT_NEAR(sr->end_angle, 3.7, 1e-12);
    } else {
      EXPECT_GT(sr->end_angle - sr->start_angle, 6.0);
    }
    expect_same_points(face_samples(b, f), before, 1e-9);
  }
}

TEST_F(FacePrep, OneCircleFaceAndItsNeighbourSplitAtOnePoint) {
  const solidfix::solid_fixture sf = solidfix::add_cylinder_solid(b, solidfix::surface_form::analytic);
  ASSERT_GE(sf.solid, 0);
  // The disc faces: one loop of one closed edge.
  std::vector<std::pair<int, int>> discs;  // face, circle edge
  for (int fid : sf.faces) {
    gco::face* f = rec<gco::face>(b, fid);
    if (f->ndom == 1 && f->nedges[0] == 1 && f->edgeptr[0] > 0) discs.push_back({fid, f->edgeptr[0]});
  }
  ASSERT_EQ(discs.size(), 2u);
  const int top = b->count;
  ASSERT_EQ(prepare_faces_for_facetting(b, sf.solid), 0);
  // The validation may cut the side face at its seam: take the solid's faces as they are.
  std::vector<int> faces;
  auto* sol = rec<gco::bsolid>(b, sf.solid);
  for (int i = 0; i < bsolid_face_count(sol); ++i) faces.push_back(sol->faceid[i]);
  for (const auto& [fid, circle] : discs) {
    gco::face* f = rec<gco::face>(b, fid);
    ASSERT_EQ(f->nedges[0], 2) << log();
    const int e0 = f->edgeptr[0], e1 = f->edgeptr[1];
    EXPECT_TRUE(e0 == circle || e1 == circle);
    const int fresh = e0 == circle ? e1 : e0;
    EXPECT_GE(fresh, top);
    auto* a = rec<gco::edge>(b, circle);
    auto* c = rec<gco::edge>(b, fresh);
    // The two halves meet at their ends: one old vertex and one new one.
    EXPECT_EQ(a->vertid[1], c->vertid[0]);
    EXPECT_EQ(c->vertid[1], a->vertid[0]);
    const int v_new = a->vertid[1] >= top ? a->vertid[1] : a->vertid[0];
    EXPECT_GE(v_new, top);
    const double* P = rec<gco::vertex>(b, v_new)->org;
    EXPECT_NEAR(std::hypot(P[0] - 0.4, P[1] + 0.3), 1.25, 1e-6);
    // The neighbour uses both halves.
    int uses = 0;
    for (int other : faces) {
      if (other == fid) continue;
      gco::face* o = rec<gco::face>(b, other);
      for (int i = 0; i < face_edge_use_count(o); ++i)
        uses += (o->edgeptr[i] == circle || o->edgeptr[i] == fresh) ? 1 : 0;
    }
    EXPECT_EQ(uses, 2);
  }
  // Every surface is one the grid handles, every use has its uv curve.
  for (int fid : faces) {
    gco::face* f = rec<gco::face>(b, fid);
    const int t = b->slots[f->surfid].header->type;
    EXPECT_TRUE(t == GCO_PLANE || t == GCO_SREVOLUTION) << t;
    for (int i = 0; i < face_edge_use_count(f); ++i) EXPECT_NE(f->edgecurve[i], nullptr);
  }
}

TEST_F(FacePrep, GrowsBlockWhateverItsKindWord) {
  const solidfix::solid_fixture sf = solidfix::add_cube(b, 1.0);
  b->aux = 0;
  ASSERT_LT(b->capacity, 5 * b->count);
  ASSERT_EQ(prepare_faces_for_facetting(b, sf.solid), 0);
  EXPECT_GE(b->capacity, 5 * b->count);
}

std::string written_bytes(gco_block* blk) {
  char name[] = "/tmp/fx1_prep_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return "";
  close(fd);
  if (write_gco_file(name, 0, blk->slots, blk->count) != 0) return "write failed";
  std::ifstream in(name, std::ios::binary);
  std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(name);
  return t;
}

// Every face of every analytic fixture solid, extracted and prepared in its own work block:
// the work face ends in the form the grid needs, and the model's file bytes never change.
TEST_F(FacePrep, ExtractedFacesPreparedWithoutTouchingTheModel) {
  int solids = 0;
  for (const auto& named : solidfix::all_solid_fixtures()) {
    if (named.form != solidfix::surface_form::analytic) continue;
    ++solids;
    facefix::fixture_block src;
    const solidfix::solid_fixture sf = named.build(&src.b, named.form);
    ASSERT_GE(sf.solid, 0) << named.name;
    const std::string before = written_bytes(&src.b);
    for (int face : sf.faces) {
      facefix::fixture_block work;
      work.b.aux = 6;
      int ws = -1;
      ASSERT_EQ(extract_face_to_work_block(&src.b, face, &work.b, &ws), 0) << named.name;
      EXPECT_EQ(prepare_faces_for_facetting(&work.b, ws), 0) << named.name << " face " << face;
      auto* sol = rec<gco::bsolid>(&work.b, ws);
      for (int k = 0; k < bsolid_face_count(sol); ++k) {
        gco::face* f = rec<gco::face>(&work.b, sol->faceid[k]);
        if (work.b.slots[sol->faceid[k]].id < 0) continue;
        const int t = work.b.slots[f->surfid].header->type;
        EXPECT_TRUE(t == GCO_PLANE || t == GCO_SREVOLUTION || t == GCO_PSURFACE ||
                    t == GCO_TCYLINDER)
            << named.name << " type " << t;
        int first = 0;
        for (int l = 0; l < f->ndom; ++l) {
          const int n = f->nedges[l];
          EXPECT_FALSE(n == 1 && f->edgeptr[first] > 0) << named.name << ": single-edge loop";
          for (int i = first; i < first + n; ++i) {
            EXPECT_NE(f->edgecurve[i], nullptr) << named.name;
            for (int j = i + 1; j < first + n; ++j)
              if (f->edgeptr[i] > 0) {
                EXPECT_NE(f->edgeptr[i], f->edgeptr[j]) << named.name;
              }
          }
          first += n;
        }
      }
    }
    EXPECT_EQ(written_bytes(&src.b), before) << named.name;
  }
  EXPECT_GE(solids, 5);
}

TEST_F(FacePrep, MissingUvCurveCompletedByProjection) {
  const solidfix::solid_fixture sf = solidfix::add_cube(b, 2.0);
  gco::face* f = rec<gco::face>(b, sf.faces[0]);
  const std::vector<double> want = face_samples(b, sf.faces[0], 1.0);
  free_pcurve(&f->edgecurve[2]);
  ASSERT_EQ(complete_face_uv_data(b, sf.faces[0]), 0);
  ASSERT_NE(f->edgecurve[2], nullptr);
  expect_same_points(face_samples(b, sf.faces[0], 1.0), want, 1e-9);
  // A use whose curve cannot be made marks the face.
  free_pcurve(&f->edgecurve[1]);
  const int e = f->edgeptr[1];
  f->edgeptr[1] = -e;  // now names an edge as a lone vertex: no vertex-loop line for it
  EXPECT_EQ(complete_face_uv_data(b, sf.faces[0]), -1);
  EXPECT_EQ(b->slots[sf.faces[0]].id, -9999);
  EXPECT_NE(log().find("Error in generation of face"), std::string::npos);
  f->edgeptr[1] = e;
}

}  // namespace
