// One-face sheets of open surfaces: the slot layout per kind of side (full, pole, short,
// none), the topology check, and sampling: every use's uv line, evaluated on the surface,
// traces its edge's curve; a failure part way leaves the block as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/faces/closed_surface_sheets.h"
#include "brep/shapes/sheet_from_surface.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/srevolution.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/face_fixtures.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// A bilinear patch through four corners (u runs p00 -> p10, v runs p00 -> p01).
int add_patch(gco_block* b, const double* p00, const double* p10, const double* p01,
              const double* p11) {
  const std::vector<double> net = {p00[0], p00[1], p00[2], 1, p10[0], p10[1], p10[2], 1,
                                   p01[0], p01[1], p01[2], 1, p11[0], p11[1], p11[2], 1};
  return facefix::add_entity(b, GCO_PSURFACE, 'n',
                             oracle::make_psurface('n', 1, 1, 2, 2, net, {0, 1}, {0, 1}, nullptr, 0));
}

// A warped patch quadratic in u over knots 0..2, linear in v.
int add_warped_patch(gco_block* b) {
  const std::vector<double> net = {0, 0, 0, 1, 1, -0.5, 0.4, 1, 2, 0, 0, 1,
                                   0, 1.5, 0.2, 1, 1, 2.0, -0.3, 1, 2, 1.5, 0.1, 1};
  return facefix::add_entity(
      b, GCO_PSURFACE, 'n',
      oracle::make_psurface('n', 2, 1, 3, 2, net, {0, 0, 2, 2}, {0, 1}, nullptr, 0));
}

// An eighth of a sphere of radius 2 about (1, 1, 0) as a surface of revolution: the
// meridian from the equator up to the pole (u), turned a quarter turn about z (v). Its
// u-high side is the pole.
int add_sphere_octant(gco_block* b) {
  const double c[3] = {1, 1, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1}, top[3] = {1, 1, 1};
  gco::string* axis = surftest::line(c, top);
  gco::generator* g = surftest::gen(GCO_CONIC, surftest::arc(c, 2.0, x, z, 0.0, kHalfPi));
  gco::srevolution* s = create_srevolution(1300, 0.0, kHalfPi, &axis, &g);
  free_string(&axis);
  free_generator(&g);
  return facefix::add_entity(b, GCO_SREVOLUTION, 'n', s);
}

struct sheet_case {
  const char* name;
  double units_factor;
  std::function<int(gco_block*)> add;
  int kept;        // sides with an edge
  int rank_of[4];  // the edge rank of each side, -1 for none
  double gap;      // how far an edge may end from the next vertex: a dropped short side
};

const double kO[3] = {0, 0, 0};

const sheet_case kCases[] = {
    {"warped psurface", 1.0, add_warped_patch, 4, {0, 1, 2, 3}, 1e-9},
    {"sphere octant, pole at u high", 1.0, add_sphere_octant, 3, {0, -1, 1, 2}, 1e-9},
    // v-low side 0.0005 long: not collapsed at 0.001 / 25.4, but too short for an edge.
    {"short first side", 25.4,
     [](gco_block* b) {
       const double p10[3] = {0.0005, 0, 0}, p01[3] = {0, 1, 0}, p11[3] = {1, 1, 0};
       return add_patch(b, kO, p10, p01, p11);
     },
     3,
     {-1, 0, 1, 2},
     0.001},
    // Only the v-low side is 0.001 or longer: its edge starts and ends at one vertex.
    {"single side", 1000.0,
     [](gco_block* b) {
       const double p10[3] = {0.0025, 0, 0}, p01[3] = {0.0008, 0.0004, 0},
                    p11[3] = {0.0017, 0.0004, 0};
       return add_patch(b, kO, p10, p01, p11);
     },
     1,
     {0, -1, -1, -1},
     0.003},
    {"no side", 1000.0,
     [](gco_block* b) {
       const double p10[3] = {0.0005, 0, 0}, p01[3] = {0, 0.0005, 0}, p11[3] = {0.0005, 0.0005, 0};
       return add_patch(b, kO, p10, p01, p11);
     },
     0,
     {-1, -1, -1, -1},
     0.0},
};

class SheetFromSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override { reset_options(); }
};

TEST_F(SheetFromSurface, SlotsTopologyAndSampledUses) {
  for (const sheet_case& c : kCases) {
    SCOPED_TRACE(c.name);
    run_options.units_factor = c.units_factor;
    facefix::fixture_block fb;
    gco_block* b = &fb.b;
    facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 9.0, 9.0, 9.0));
    const int s = c.add(b);
    b->slots[s].header->layer = 7;
    b->slots[s].rels = create_relations_1700({{1022, 'k', 0}});
    const int entry = b->count;
    int next = entry, solid = -1;
    ASSERT_EQ(create_sheet_from_surface(b, s, &solid, &next), 0);

    // curves, edges, vertices, open solid, face.
    const int g = c.kept, L = entry + g;
    ASSERT_EQ(solid, L + 2 * g);
    const int face = solid + 1;
    ASSERT_EQ(next, face + 1);
    ASSERT_EQ(b->count, next);
    for (int id = entry; id < next; ++id) {
      SCOPED_TRACE(id);
      const entity_header* h = b->slots[id].header;
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(b->slots[id].id, b->slots[s].id);
      EXPECT_EQ(h->realm, 'm');
      EXPECT_EQ(h->layer, id == face ? 0 : 7);
      EXPECT_EQ(h->subordinate, id == solid ? 'n' : 'g');
      const int want = id < L              ? h->type
                       : id < L + g        ? (int)GCO_EDGE
                       : id < solid        ? (int)GCO_VERTEX
                       : id == solid       ? (int)GCO_OSOLID
                                           : (int)GCO_FACE;
      EXPECT_EQ(h->type, want);
      if (id < L) {
        EXPECT_TRUE(h->type == GCO_CONIC || h->type == GCO_STRING || h->type == GCO_PCURVE);
      }
    }
    EXPECT_EQ(b->slots[s].header->subordinate, 'g');
    ASSERT_NE(b->slots[solid].rels, nullptr);
    EXPECT_EQ(b->slots[solid].rels->entries[0].code, 1022);
    const auto* sol = static_cast<gco::bsolid*>(b->slots[solid].record);
    EXPECT_EQ(sol->complet, 1);
    ASSERT_EQ(sol->nshells, 1);
    EXPECT_EQ(sol->nfaces[0], 1);
    EXPECT_EQ(sol->faceid[0], face);

    const auto* f = static_cast<gco::face*>(b->slots[face].record);
    EXPECT_EQ(f->solid, solid);
    EXPECT_EQ(f->surfid, s);
    EXPECT_EQ(f->dirn, 1);
    ASSERT_EQ(f->ndom, 1);
    ASSERT_EQ(f->nedges[0], 4);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(f->edgeptr[k], c.rank_of[k] < 0 ? 0 : L + c.rank_of[k]) << k;
      EXPECT_EQ(f->direction[k], 1) << k;
    }

    // Edge j on curve j from vertex j to vertex j + 1; vertex j at its curve's start and
    // listing edge j and the one before.
    for (int j = 0; j < g; ++j) {
      const auto* e = static_cast<gco::edge*>(b->slots[L + j].record);
      EXPECT_EQ(e->curvid, entry + j);
      EXPECT_EQ(e->nface, 1);
      EXPECT_EQ(e->faceid[0], face);
      EXPECT_EQ(e->vertid[0], L + g + j);
      EXPECT_EQ(e->vertid[1], L + g + (j + 1) % g);
      const auto* v = static_cast<gco::vertex*>(b->slots[L + g + j].record);
      EXPECT_EQ(v->solid, solid);
      ASSERT_EQ(v->ncurves, 2);
      EXPECT_EQ(v->edgelist[0], L + j);
      EXPECT_EQ(v->edgelist[1], L + (j + g - 1) % g);
      const double ts[2] = {0.0, 1.0};
      double ends[6];
      ASSERT_EQ(eval_gco_curve(b, e->curvid, 2, ts, 1, ends), 0);
      EXPECT_LT(dist(v->org, ends), 1e-12);
      const auto* w = static_cast<gco::vertex*>(b->slots[e->vertid[1]].record);
      EXPECT_LT(dist(w->org, ends + 3), c.gap) << "edge " << j << " ends off its end vertex";
    }

    EXPECT_EQ(check_brep_topology(b, solid), 0);

    // Sampling: the surface along each use's uv line is the edge's curve at the same
    // normalised parameter; a use without edge stays within 0.001 of its start.
    for (int k = 0; k < 4; ++k) {
      gco::pcurve* uv = f->edgecurve[k];
      ASSERT_NE(uv, nullptr);
      double first[3] = {0, 0, 0};
      for (int i = 0; i <= 24; ++i) {
        const double t = i / 24.0;
        double l[3], S[3];
        ASSERT_EQ(eval_pcurve_points(uv, 1, &t, 1, l), 0);
        ASSERT_EQ(eval_surface_points(b, s, 1, l, S), 0);
        if (i == 0) {
          for (int a = 0; a < 3; ++a) first[a] = S[a];
        }
        if (f->edgeptr[k] == 0) {
          EXPECT_LT(dist(S, first), 0.001) << "use " << k;
          continue;
        }
        const auto* e = static_cast<gco::edge*>(b->slots[f->edgeptr[k]].record);
        double P[3];
        ASSERT_EQ(eval_gco_curve(b, e->curvid, 1, &t, 1, P), 0);
        EXPECT_LT(dist(P, S), 1e-9) << "use " << k << " t " << t;
      }
    }
  }
}

// The sphere octant's pole side: the two meridian edges meet at the pole vertex.
TEST_F(SheetFromSurface, PoleVertexJoinsTheMeridians) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const int s = add_sphere_octant(b);
  int next = b->count, solid = -1;
  ASSERT_EQ(create_sheet_from_surface(b, s, &solid, &next), 0);
  const double pole[3] = {1, 1, 2};
  const auto* v1 = static_cast<gco::vertex*>(b->slots[s + 1 + 3 + 3 + 1].record);
  EXPECT_LT(dist(v1->org, pole), 1e-12);
}

TEST_F(SheetFromSurface, ClosedSurfacesTakeTheClosedPath) {
  for (facefix::closed_kind kind : {facefix::closed_kind::cylinder, facefix::closed_kind::sphere}) {
    facefix::fixture_block one, two;
    const int s1 = facefix::add_closed_surface(&one.b, kind);
    const int s2 = facefix::add_closed_surface(&two.b, kind);
    int uc = 0, vc = 0;
    double box[4];
    ASSERT_EQ(check_surface_closed(&two.b, s2, &uc, &vc, box), 0);
    int n1 = one.b.count, n2 = two.b.count, sol1 = -1, sol2 = -1;
    ASSERT_EQ(create_sheet_from_surface(&one.b, s1, &sol1, &n1), 0);
    ASSERT_EQ(create_sheet_from_closed_surface(&two.b, s2, uc, vc, box, &sol2, &n2), 0);
    EXPECT_EQ(sol1, sol2);
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(check_brep_topology(&one.b, sol1), 0);
  }
}

TEST_F(SheetFromSurface, FailureLeavesTheBlockAsItWas) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int pl = facefix::add_entity(b, GCO_PLANE, 'n', create_plane(2500, 0, 0, 1, 0, kO, u, v));
  const int s = add_warped_patch(b);
  // A hole at the counter and a taken slot right after it: the second side curve has no
  // room, so the first one is taken out again.
  const int hole = facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
  delete_gco_entity(b->slots, hole);
  b->slots[hole] = gco_slot{};
  const int taken = facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 1.0, 2.0, 3.0));
  const int count = b->count;

  int next = hole, solid = -7;
  EXPECT_EQ(create_sheet_from_surface(b, s, &solid, &next), -1);
  EXPECT_EQ(next, hole);
  EXPECT_EQ(solid, -7);
  EXPECT_EQ(b->count, count);
  EXPECT_EQ(b->slots[hole].header, nullptr);
  EXPECT_EQ(b->slots[hole].record, nullptr);
  ASSERT_EQ(b->slots[taken].header->type, GCO_POINT);
  EXPECT_DOUBLE_EQ(static_cast<gco::point*>(b->slots[taken].record)->y, 2.0);
  EXPECT_EQ(b->slots[s].header->subordinate, 'n');

  // A plane has no iso-curves; ids outside the block and missing outputs.
  next = count;
  EXPECT_EQ(create_sheet_from_surface(b, pl, &solid, &next), -1);
  EXPECT_EQ(create_sheet_from_surface(b, 99, &solid, &next), -1);
  EXPECT_EQ(create_sheet_from_surface(b, s, nullptr, &next), -1);
  EXPECT_EQ(create_sheet_from_surface(b, s, &solid, nullptr), -1);
  EXPECT_EQ(next, count);
  EXPECT_EQ(b->count, count);
  EXPECT_EQ(solid, -7);

  // The block grows for a sheet made past its capacity.
  next = b->capacity + 2;
  ASSERT_EQ(create_sheet_from_surface(b, s, &solid, &next), 0);
  EXPECT_EQ(b->count, next);
  EXPECT_EQ(check_brep_topology(b, solid), 0);
}

}  // namespace
