// Edge points on surfaces of revolution whose lists give each point its one-point bits:
// the counting walk and the uv step evaluate several points per call; every count, uv and
// store point must be that of one call per point, bit for bit, also after a longer edge
// left the kept lists longer, on a thread that never ran, and when the evaluations fail.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "brep/facet/edge_points.h"
#include "brep/facet/edge_processing.h"
#include "brep/tests/support/face_fixtures.h"
#include "brep/tests/support/solid_fixtures.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/srevolution.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"

namespace {

constexpr double kT = 0.01;

std::vector<ogl_edge_data> g_edges;
facet_point_store g_store;

// Keeps the processed edges and store for the test (no corrections).
int keep_records(gco_block*, std::vector<ogl_face_data>&, std::vector<ogl_edge_data>& edges,
                 facet_point_store* store) {
  g_edges = edges;
  g_store = *store;
  return 0;
}

int point_count(const ogl_edge_data& e) { return e.npts2 > 0 ? e.npts2 : e.npts; }

gco::srevolution* srev_of_face(gco_block* b, int face) {
  if (face < 0 || b->slots[face].header->type != GCO_FACE) return nullptr;
  const int s = static_cast<gco::face*>(b->slots[face].record)->surfid;
  return b->slots[s].header->type == GCO_SREVOLUTION && surface_list_is_pointwise(b, s)
             ? static_cast<gco::srevolution*>(b->slots[s].record)
             : nullptr;
}

struct walk {
  int rc;
  std::vector<double> c;
};

// The counting walk over four even spans of the edge's uv curves (through a straight 3D
// pcurve giving the parameter range) at a tolerance that raises counts.
walk count_walk(gco_block* b, const ogl_edge_data& e, int pcurve, int lists) {
  ogl_edge_data x = e;
  x.curve = pcurve;
  const double p[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
  walk w{0, {0.0, 1.0, 2.0, 3.0, 4.0}};
  const int old = set_edge_point_lists(lists);
  w.rc = refine_pcurve_edge_counts(b, x, kT / 50, 4, p, w.c.data());
  set_edge_point_lists(old);
  return w;
}

struct uv_step {
  int rc;
  std::vector<double> uv, points;
  std::string log;
};

// The uv step on the edge with its interior store points pushed 0.6 T off the surface, so
// that every interior uv is replaced by a projection.
uv_step uv_points(gco_block* b, const ogl_edge_data& e, int lists) {
  ogl_edge_data x = e;
  facet_point_store s = g_store;
  const int n = point_count(x);
  for (int k = 1; k + 1 < n; ++k) s.points[3 * (std::size_t)x.point_ids[(std::size_t)k] + 2] += 0.6 * kT;
  std::vector<double> params((std::size_t)n), xyz(3 * (std::size_t)n);
  uv_step r;
  testlog::captured_log log;
  const int old = set_edge_point_lists(lists);
  r.rc = compute_edge_uv_points(b, &x, params.data(), xyz.data(), &s);
  set_edge_point_lists(old);
  r.uv = x.uv;
  r.points = s.points;
  r.log = log.text();
  return r;
}

void same_bits(const std::vector<double>& a, const std::vector<double>& b, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint64_t>(a[i]), std::bit_cast<uint64_t>(b[i])) << what << " " << i;
}

class EdgePointLists : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_facet_run();
    set_overlap_correction(keep_records);
  }
  void TearDown() override {
    set_overlap_correction(nullptr);
    g_edges.clear();
    g_store = facet_point_store();
    reset_edge_processing_state();
    reset_options();
  }
};

}  // namespace

TEST_F(EdgePointLists, ListsMatchOneCallPerPoint) {
  int checked = 0, raised = 0, fixed = 0, failed = 0;
  for (const auto& sf : solidfix::all_solid_fixtures()) {
    if (sf.form != solidfix::surface_form::srevolution) continue;
    SCOPED_TRACE(sf.name);
    reset_options();
    brep_options.surface_facet_tol = kT;
    facefix::fixture_block fb;
    const solidfix::solid_fixture f = sf.build(&fb.b, sf.form);
    ASSERT_GE(f.solid, 0);
    const double line[8] = {0, 0, 0, 1, 1, 0, 0, 1};
    const double knots[2] = {0.0, 1.0}, zero[3] = {0.0, 0.0, 0.0};
    const int pc = facefix::add_entity(&fb.b, GCO_PCURVE, 'g',
                                       create_pcurve(702, 1, 2, line, knots, zero, 0, knots, 0, 0, 0, 0, 0));
    ASSERT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0);
    ASSERT_FALSE(g_edges.empty());
    // The edge with the most points runs first with lists, so the kept lists are longest.
    std::size_t longest = 0;
    for (std::size_t i = 0; i < g_edges.size(); ++i)
      if (point_count(g_edges[i]) > point_count(g_edges[longest])) longest = i;
    uv_points(&fb.b, g_edges[longest], 1);
    for (const ogl_edge_data& e : g_edges) {
      if (!srev_of_face(&fb.b, e.face[0])) continue;
      ++checked;
      const walk plain = count_walk(&fb.b, e, pc, 0);
      const walk listed = count_walk(&fb.b, e, pc, 1);
      EXPECT_EQ(listed.rc, plain.rc);
      same_bits(listed.c, plain.c, "counts");
      raised += plain.c[4] > 4.0;
      const uv_step one = uv_points(&fb.b, e, 0);
      const uv_step list = uv_points(&fb.b, e, 1);
      EXPECT_EQ(list.rc, one.rc);
      same_bits(list.uv, one.uv, "uv");
      same_bits(list.points, one.points, "store points");
      uv_step fresh;
      std::thread([&] { fresh = uv_points(&fb.b, e, 1); }).join();
      same_bits(fresh.uv, one.uv, "uv on a fresh thread");
      fixed += list.uv != e.uv;  // the pushed points were projected
      // A generator that no longer evaluates: every list fails, and each form fails at the
      // same point with the same message and writes the same.
      gco::srevolution* s = srev_of_face(&fb.b, e.face[0]);
      if (s->curve->curve_type == GCO_CONIC) {
        auto* c = static_cast<gco::conic*>(s->curve->curve);
        const char kept = c->type;
        c->type = 'x';
        const walk wp = count_walk(&fb.b, e, pc, 0), wl = count_walk(&fb.b, e, pc, 1);
        const uv_step up = uv_points(&fb.b, e, 0), ul = uv_points(&fb.b, e, 1);
        c->type = kept;
        EXPECT_EQ(wp.rc, -1);
        EXPECT_EQ(wl.rc, wp.rc);
        same_bits(wl.c, wp.c, "counts of a failing walk");
        EXPECT_EQ(up.rc, -1);
        EXPECT_EQ(ul.rc, up.rc);
        EXPECT_EQ(ul.log, up.log);
        EXPECT_NE(up.log.find("Error in calculating surface points"), std::string::npos);
        same_bits(ul.uv, up.uv, "uv of a failing step");
        ++failed;
      }
    }
  }
  EXPECT_GT(checked, 5);
  EXPECT_GT(raised, 0);
  EXPECT_GT(fixed, 0);
  EXPECT_GT(failed, 0);
}
