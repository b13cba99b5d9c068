// A facetted solid as a B-rep solid of planar faces: the slot layout, the edges and their
// faces, the plane frames and uv curves sampled against the points, the shells, colours,
// and the faults that stop the build.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/shapes/fsol_brep.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "support/occt_brep.h"
#include "testsupport/run_log_capture.h"

#include <TopoDS_Shape.hxx>

namespace {

using loops_t = std::vector<std::vector<int>>;

// An fsol slot (id 77, layer 12) of the points and facets (each facet: its loops).
struct fsol_fixture {
  gco_slot slot;
  fsol_fixture(const std::vector<double>& pts, const std::vector<loops_t>& facets) {
    gco::fsol* f = create_fsol(2851, static_cast<int>(pts.size() / 3),
                               static_cast<int>(facets.size()));
    for (size_t i = 0; i < pts.size(); ++i) f->points[i] = pts[i];
    for (size_t i = 0; i < facets.size(); ++i) {
      std::vector<int32_t> ints;
      for (const auto& l : facets[i]) {
        ints.push_back(static_cast<int32_t>(l.size()));
        ints.insert(ints.end(), l.begin(), l.end());
      }
      set_facet_loops(&f->facets[i].loops, &f->facets[i].loops_len,
                      static_cast<int>(ints.size()), ints.data());
      f->facets[i].nloops = static_cast<int32_t>(facets[i].size());
      // Newell normal of the outer loop, so loops run counter-clockwise about it.
      double n[3] = {0, 0, 0};
      const auto& o = facets[i][0];
      for (size_t j = 0; j < o.size(); ++j) {
        const double* a = &pts[3 * o[j]];
        const double* b = &pts[3 * o[(j + 1) % o.size()]];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
      }
      const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int c = 0; c < 3; ++c) f->facets[i].normal[c] = l > 0 ? n[c] / l : 0.0;
    }
    slot.id = 77;
    slot.header = create_entity_header(600, GCO_FSOL, 12, 'm', 'y', 'y', 'n');
    slot.record = f;
  }
  ~fsol_fixture() {
    gco::fsol* f = rec();
    free_fsol(&f);
    free_entity_header(&slot.header);
  }
  gco::fsol* rec() { return static_cast<gco::fsol*>(slot.record); }
};

// Cube [0, a]^3 moved by (3, -2, 5); loops counter-clockwise seen from outside.
std::vector<double> cube_points(double a) {
  std::vector<double> p;
  const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (const auto& q : c) {
    p.push_back(3 + a * q[0]);
    p.push_back(-2 + a * q[1]);
    p.push_back(5 + a * q[2]);
  }
  return p;
}
const std::vector<loops_t> kCubeFacets = {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}},
                                          {{3, 7, 6, 2}}, {{0, 4, 7, 3}}, {{1, 2, 6, 5}}};

struct scratch_guard {
  gco_block b;
  ~scratch_guard() { release_scratch_block(&b); }
};

template <typename T>
T* rec(gco_block& b, int i) {
  return static_cast<T*>(b.slots[i].record);
}

// Plane point of a (u, v) in a plane record's frame.
void plane_point(const gco::plane* p, double u, double v, double out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = p->org[c] + u * p->uvec[c] + v * p->vvec[c];
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Every use's uv curve, mapped through its face's plane, runs from its edge's start vertex
// to its end vertex (or back, by its direction); every plane holds its loop's points.
void expect_uses_on_geometry(gco_block& b, int F) {
  for (int i = 0; i < F; ++i) {
    gco::face* f = rec<gco::face>(b, 2 * i + 2);
    gco::plane* pl = rec<gco::plane>(b, f->surfid);
    ASSERT_EQ(b.slots[f->surfid].header->type, GCO_PLANE);
    const int n = face_edge_use_count(f);
    for (int k = 0; k < n; ++k) {
      gco::edge* e = rec<gco::edge>(b, f->edgeptr[k]);
      const double* v0 = rec<gco::vertex>(b, e->vertid[0])->org;
      const double* v1 = rec<gco::vertex>(b, e->vertid[1])->org;
      const gco::pcurve* pc = f->edgecurve[k];
      ASSERT_NE(pc, nullptr);
      double a[3], z[3];
      plane_point(pl, pc->origin[0] + pc->points[0], pc->origin[1] + pc->points[1], a);
      plane_point(pl, pc->origin[0] + pc->points[4], pc->origin[1] + pc->points[5], z);
      const double* s = f->direction[k] > 0 ? v0 : v1;
      const double* t = f->direction[k] > 0 ? v1 : v0;
      EXPECT_LT(dist(a, s), 1e-9) << "face " << i << " use " << k;
      EXPECT_LT(dist(z, t), 1e-9) << "face " << i << " use " << k;
      EXPECT_NEAR(pl->a * s[0] + pl->b * s[1] + pl->c * s[2] + pl->d, 0.0, 1e-9);
    }
  }
}

TEST(FsolBrep, CubeBecomesOneClosedShellOfSixPlanarFaces) {
  fsol_fixture fx(cube_points(10.0), kCubeFacets);
  scratch_guard g;
  ASSERT_EQ(build_brep_from_fsol(&fx.slot, &g.b), 0);
  const int F = 6, E = 12, P = 8;
  ASSERT_EQ(g.b.count, 1 + 2 * F + 2 * E + P);
  gco::bsolid* s = rec<gco::bsolid>(g.b, 0);
  EXPECT_EQ(s->complet, 0);
  ASSERT_EQ(s->nshells, 1);
  EXPECT_EQ(s->nfaces[0], 6);
  for (int i = 0; i < F; ++i) EXPECT_EQ(s->faceid[i], 2 * i + 2);
  EXPECT_EQ(g.b.slots[0].header->subordinate, 'n');
  for (int i = 0; i < g.b.count; ++i) {
    EXPECT_EQ(g.b.slots[i].id, 0);
    EXPECT_EQ(g.b.slots[i].header->layer, 12);
    if (i > 0) {
      EXPECT_EQ(g.b.slots[i].header->subordinate, 'g');
    }
  }
  for (int k = 0; k < E; ++k) {
    ASSERT_EQ(g.b.slots[2 * F + 1 + k].header->type, GCO_EDGE);
    gco::edge* e = rec<gco::edge>(g.b, 2 * F + 1 + k);
    EXPECT_EQ(e->nface, 2);
    EXPECT_EQ(e->curvid, 2 * F + E + 1 + k);
    // The string runs from the lower vertex to the higher, as the edge does.
    gco::string* c = rec<gco::string>(g.b, e->curvid);
    EXPECT_LT(dist(c->sections[0].points, rec<gco::vertex>(g.b, e->vertid[0])->org), 1e-12);
    EXPECT_LT(dist(c->sections[0].points + 3, rec<gco::vertex>(g.b, e->vertid[1])->org), 1e-12);
    EXPECT_LT(e->vertid[0], e->vertid[1]);
  }
  const std::vector<double> pts = cube_points(10.0);
  for (int p = 0; p < P; ++p) {
    gco::vertex* v = rec<gco::vertex>(g.b, 2 * F + 2 * E + 1 + p);
    EXPECT_LT(dist(v->org, &pts[3 * p]), 1e-12);
    EXPECT_EQ(v->ncurves, 3);
  }
  expect_uses_on_geometry(g.b, F);

  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&g.b, 0, 1e-7, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  EXPECT_NEAR(occtbrep::occt_volume(shape), 1000.0, 1e-6);
  EXPECT_NEAR(occtbrep::occt_area(shape), 600.0, 1e-6);
}

// A facet with a hole: its face has two loops and the solid's volume loses the tunnel.
TEST(FsolBrep, FacetWithHoleGivesTwoLoopFace) {
  // A square plate 0..10 x 0..10, z 0..1, with a 4x4 square tunnel through it.
  std::vector<double> pts;
  const double outer[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const double inner[4][2] = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
  for (double z : {0.0, 1.0}) {
    for (const auto& q : outer) pts.insert(pts.end(), {q[0], q[1], z});
    for (const auto& q : inner) pts.insert(pts.end(), {q[0], q[1], z});
  }
  // Points: bottom outer 0-3, bottom inner 4-7, top outer 8-11, top inner 12-15.
  std::vector<loops_t> facets = {
      {{0, 3, 2, 1}, {4, 5, 6, 7}},         // bottom, hole running the other way
      {{8, 9, 10, 11}, {12, 15, 14, 13}},   // top
      {{0, 1, 9, 8}}, {{1, 2, 10, 9}}, {{2, 3, 11, 10}}, {{3, 0, 8, 11}},
      {{4, 12, 13, 5}}, {{5, 13, 14, 6}}, {{6, 14, 15, 7}}, {{7, 15, 12, 4}}};
  fsol_fixture fx(pts, facets);
  scratch_guard g;
  ASSERT_EQ(build_brep_from_fsol(&fx.slot, &g.b), 0);
  gco::face* bottom = rec<gco::face>(g.b, 2);
  EXPECT_EQ(bottom->ndom, 2);
  EXPECT_EQ(rec<gco::bsolid>(g.b, 0)->complet, 0);
  expect_uses_on_geometry(g.b, 10);
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&g.b, 0, 1e-7, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  EXPECT_NEAR(occtbrep::occt_volume(shape), 100.0 - 16.0, 1e-6);
}

TEST(FsolBrep, SingleOpenTriangleIsIncomplete) {
  fsol_fixture fx({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{{0, 1, 2}}});
  scratch_guard g;
  ASSERT_EQ(build_brep_from_fsol(&fx.slot, &g.b), 0);
  ASSERT_EQ(g.b.count, 1 + 2 + 6 + 3);
  EXPECT_EQ(rec<gco::bsolid>(g.b, 0)->complet, 1);
  for (int k = 0; k < 3; ++k) {
    gco::edge* e = rec<gco::edge>(g.b, 3 + k);
    EXPECT_EQ(e->nface, 1);
    EXPECT_EQ(e->faceid[1], -1);
  }
  expect_uses_on_geometry(g.b, 1);
}

// Two cubes in one fsol: two shells, the first the one holding the point of least x.
TEST(FsolBrep, DisjointBodiesGiveShellsFromLeastX) {
  std::vector<double> pts = cube_points(1.0);     // x from 3 to 4
  std::vector<double> left = cube_points(1.0);
  for (size_t i = 0; i < left.size(); i += 3) left[i] -= 10.0;  // x from -7 to -6
  pts.insert(pts.end(), left.begin(), left.end());
  std::vector<loops_t> facets = kCubeFacets;
  for (const auto& f : kCubeFacets) {
    loops_t g = f;
    for (int& p : g[0]) p += 8;
    facets.push_back(g);
  }
  fsol_fixture fx(pts, facets);
  scratch_guard g;
  ASSERT_EQ(build_brep_from_fsol(&fx.slot, &g.b), 0);
  gco::bsolid* s = rec<gco::bsolid>(g.b, 0);
  ASSERT_EQ(s->nshells, 2);
  EXPECT_EQ(s->nfaces[0], 6);
  EXPECT_EQ(s->nfaces[1], 6);
  for (int i = 0; i < 6; ++i) EXPECT_GE(s->faceid[i], 2 * 6 + 2) << "first shell is the left cube";
  for (int i = 6; i < 12; ++i) EXPECT_LE(s->faceid[i], 2 * 6);
}

TEST(FsolBrep, FacetColourWordsBecomeFaceColours) {
  fsol_fixture fx(cube_points(1.0), kCubeFacets);
  fx.rec()->facets[2].facet_attr = 0x00FF8000;
  testsupport::run_log_capture cap;
  scratch_guard g;
  ASSERT_EQ(build_brep_from_fsol(&fx.slot, &g.b), 0);
  for (int i = 0; i < 6; ++i) {
    int32_t sys = 0, num = 0;
    const int rc = get_colour_attr(&g.b, 2 * i + 2, &sys, &num);
    if (i == 2) {
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(sys, 100);
      EXPECT_EQ(num, 0x00FF8000);
    } else {
      EXPECT_NE(rc, 0) << "face " << i;
    }
  }
  EXPECT_TRUE(cap.has("facet colour added value 16744448\n"));
}

// A loop running clockwise about its stored normal gets the plane turned over, so the face
// still points along the loop's own right-hand normal.
TEST(FsolBrep, ClockwiseLoopTurnsPlaneOver) {
  fsol_fixture fx(cube_points(1.0), kCubeFacets);
  for (double& c : fx.rec()->facets[1].normal) c = -c;  // top facet's normal now points down
  scratch_guard g;
  ASSERT_EQ(build_brep_from_fsol(&fx.slot, &g.b), 0);
  gco::plane* top = rec<gco::plane>(g.b, 3);
  EXPECT_NEAR(top->c, 1.0, 1e-12);
  EXPECT_NEAR(top->a * 3 + top->b * -2 + top->c * 6 + top->d, 0.0, 1e-12);
  expect_uses_on_geometry(g.b, 6);
}

struct fault_case {
  const char* name;
  std::vector<double> pts;
  std::vector<loops_t> facets;
  const char* message;
};

TEST(FsolBrep, FaultsStopTheBuildAndLeaveOutAlone) {
  std::vector<loops_t> three = kCubeFacets;
  three.push_back({{0, 1, 2}});  // edge 0-1 gets a third face
  std::vector<loops_t> twice = kCubeFacets;
  twice[0] = {{0, 3, 3, 2, 1}};
  std::vector<loops_t> outside = kCubeFacets;
  outside[0] = {{0, 3, 2, 9}};
  const fault_case cases[] = {
      {"third face", cube_points(1.0), three, "Edge with 3 faces\n"},
      {"repeated point", cube_points(1.0), twice, "Sorting error - facet 0 uses point 3 twice\n"},
      {"point outside", cube_points(1.0), outside, "outside the solid"},
  };
  for (const auto& c : cases) {
    fsol_fixture fx(c.pts, c.facets);
    testsupport::run_log_capture cap;
    gco_block out;
    out.count = 5;
    EXPECT_EQ(build_brep_from_fsol(&fx.slot, &out), -1) << c.name;
    EXPECT_EQ(out.count, 5) << c.name;
    EXPECT_EQ(out.slots, nullptr) << c.name;
    EXPECT_TRUE(cap.has(c.message)) << c.name << ": " << cap.str();
  }
  // A zero normal fails at the plane.
  fsol_fixture fx(cube_points(1.0), kCubeFacets);
  for (double& c : fx.rec()->facets[4].normal) c = 0.001;
  testsupport::run_log_capture cap;
  gco_block out;
  EXPECT_EQ(build_brep_from_fsol(&fx.slot, &out), -1);
  EXPECT_TRUE(cap.has("Error - Facet normal too small \n"));
}

TEST(FsolBrep, FindIntSortedBisects) {
  const int64_t a[] = {2, 5, 9, 14, 20, 31};
  for (int i = 0; i < 6; ++i) {
    int pos = -1;
    EXPECT_EQ(find_int_sorted(a[i], a, 6, &pos), 0);
    EXPECT_EQ(pos, i);
  }
  int pos = 99;
  for (int64_t miss : {1, 3, 15, 30, 32}) EXPECT_EQ(find_int_sorted(miss, a, 6, &pos), -1);
  EXPECT_EQ(pos, 99);
}

}  // namespace
