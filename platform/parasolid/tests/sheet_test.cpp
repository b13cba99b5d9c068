// Sheets of one face from loops of SP-curves (CRTSFA): the face built, each of its states
// from a fixture, and KABORT ending a call in progress.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/parasolid/core/abort.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"
#include "support/ps_fixtures.h"

namespace {

struct sheet : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override {
    psk_set_checkpoint_hook(nullptr);
    psk_stop_session();
  }
};

using uv = std::array<double, 2>;

int plane_z0() {
  const double P[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
  int s = 0, e = 0;
  CRPLSU(P, Z, &s, &e);
  EXPECT_EQ(e, 0);
  return s;
}

// A straight SP-curve from a to b in uv, trimmed over its interval as the bridge does.
int sp_segment(int surface, uv a, uv b) {
  const int dim = 2, order = 2, n = 2, zero = 0, one = 1;
  const double pts[4] = {a[0], a[1], b[0], b[1]}, knots[4] = {0, 0, 1, 1};
  int sp = 0, e = 0;
  CRSPCU(&surface, &dim, &order, &n, pts, knots, &zero, &one, &sp, &e);
  EXPECT_EQ(e, 0);
  double t0 = 0, t1 = 0;
  ENCUPA(&sp, &t0, &t1, &e);
  int trimmed = 0;
  CRTRCU(&sp, &t0, &t1, &trimmed, &e);
  EXPECT_EQ(e, 0);
  return trimmed;
}

// A closed polygon in uv as one loop list.
int polygon_loop(int surface, const std::vector<uv>& pts) {
  std::vector<int> curves;
  for (size_t i = 0; i < pts.size(); ++i)
    curves.push_back(sp_segment(surface, pts[i], pts[(i + 1) % pts.size()]));
  return fx_tag_list(curves);
}

struct made {
  int body = -1, face = 0, state = 0, ifail = -1;
};

made crtsfa_list(int surface, int orientation, int list, double etol = 1e-7, double ftol = 1e-7) {
  const int one = 1, option = PSK_CRTSFA_OPTION;
  made m;
  CRTSFA(&surface, &orientation, &list, &etol, &ftol, &one, &option, &m.body, &m.face, &m.state,
         &m.ifail);
  return m;
}

made crtsfa(int surface, int orientation, const std::vector<int>& loops, double etol = 1e-7) {
  return crtsfa_list(surface, orientation, fx_tag_list(loops), etol);
}

const std::vector<uv> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

std::vector<int> pk_faces_edges(int body, int which) {
  int n = 0, *items = nullptr;
  int code = which ? PK_BODY_ask_edges(body, &n, &items) : PK_BODY_ask_faces(body, &n, &items);
  EXPECT_EQ(code, 0);
  std::vector<int> v(items, items + n);
  if (items) PK_MEMORY_free(items);
  return v;
}

TEST_F(sheet, square_with_a_hole_makes_one_face_an_edge_per_curve_and_merged_vertices) {
  int s = plane_z0();
  int outer = polygon_loop(s, kSquare);
  int hole = polygon_loop(s, {{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}});
  made m = crtsfa(s, 1, {outer, hole});
  ASSERT_EQ(m.ifail, 0);
  EXPECT_EQ(m.state, PSK_CRTSFA_OK);
  int type = 0, e = 0;
  ENBYTY(&m.body, &type, &e);
  EXPECT_EQ(type, PSK_BODY_SHEET);
  EXPECT_EQ(psk_topology_problems(m.body), "");
  ASSERT_EQ(pk_faces_edges(m.body, 0), std::vector<int>{m.face});
  int surf = 0, sense = 0;
  IDSOFF(&m.face, &surf, &sense, &e);
  EXPECT_EQ(surf, s);
  EXPECT_EQ(sense, 1);
  std::vector<int> edges = pk_faces_edges(m.body, 1);
  ASSERT_EQ(edges.size(), 8u);
  // Every edge runs between its vertices: the curve's ends are the vertex points.
  std::vector<std::array<double, 3>> corners;
  for (int edge : edges) {
    const psk_entity* en = psk_get(edge);
    ASSERT_NE(en, nullptr);
    // A 3D B-curve on the edge, its fin on the SP-curve it came from.
    int gerr = 0;
    EXPECT_EQ(psk_geom_of(en->geom, &gerr)->type, PSK_CURVE_BSPLINE);
    EXPECT_EQ(psk_geom_of(psk_get(en->kids[0])->geom, &gerr)->type, PSK_CURVE_SP);
    EXPECT_EQ(en->tolerance, 0.0);
    for (int end = 0; end < 2; ++end) {
      double t0 = 0, t1 = 0, p[3], q[3];
      ASSERT_EQ(psk_curve_interval(en->geom, &t0, &t1), 0);
      ASSERT_EQ(psk_curve_eval(en->geom, end ? t1 : t0, p, nullptr), 0);
      ASSERT_EQ(psk_point_coords(psk_get(en->link[end])->geom, q), 0);
      EXPECT_LT(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 1e-12);
      EXPECT_EQ(psk_get(en->link[end])->tolerance, 0.0);
    }
    // Midpoints of the curves lie on the square's sides or the hole's (z = 0 plane).
    double t0 = 0, t1 = 0, mid[3];
    psk_curve_interval(en->geom, &t0, &t1);
    psk_curve_eval(en->geom, 0.5 * (t0 + t1), mid, nullptr);
    EXPECT_NEAR(mid[2], 0.0, 1e-12);
    bool on_side = std::fabs(mid[0] - 0.5) < 1e-12 || std::fabs(mid[1] - 0.5) < 1e-12;
    EXPECT_TRUE(on_side);
  }
  int vclass = PSK_CLASS_VERTEX, vlist = 0, nv = 0;
  IDCOEN(&m.body, &vclass, &vlist, &nv, &e);
  EXPECT_EQ(nv, 8);
}

TEST_F(sheet, states_from_fixtures) {
  int s = plane_z0();
  const double P[3] = {0, 0, 1}, Z[3] = {0, 0, 1};
  int other = 0, e = 0;
  CRPLSU(P, Z, &other, &e);
  struct row {
    const char* what;
    std::vector<std::vector<uv>> loops;  // on the plane z = 0
    int orientation;
    double etol;
    int state, ifail;
  } rows[] = {
      {"the unit square", {kSquare}, 1, 1e-7, PSK_CRTSFA_OK, 0},
      {"the unit square on a face against the normal runs clockwise",
       {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
       0,
       1e-7,
       PSK_CRTSFA_OK,
       0},
      {"no loop", {}, 1, 1e-7, PSK_CRTSFA_NO_LOOP, 0},
      {"an empty loop only", {{}}, 1, 1e-7, PSK_CRTSFA_NO_LOOP, 0},
      {"an edge shorter than etol",
       {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.99999}}},
       1,
       1e-4,
       PSK_CRTSFA_BAD_LOOPS,
       PSK_ERR_FACE_NOT_MADE},
      {"a bow tie",
       {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}},
       1,
       1e-7,
       PSK_CRTSFA_BAD_LOOPS,
       PSK_ERR_FACE_NOT_MADE},
      {"an outer loop clockwise",
       {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
       1,
       1e-7,
       PSK_CRTSFA_BAD_LOOPS,
       PSK_ERR_FACE_NOT_MADE},
      {"two outer loops",
       {kSquare, {{2, 0}, {3, 0}, {3, 1}, {2, 1}}},
       1,
       1e-7,
       PSK_CRTSFA_BAD_LOOPS,
       PSK_ERR_FACE_NOT_MADE},
      {"a hole outside the outer loop",
       {kSquare, {{2, 0}, {2, 1}, {3, 1}, {3, 0}}},
       1,
       1e-7,
       PSK_CRTSFA_BAD_LOOPS,
       PSK_ERR_FACE_NOT_MADE},
      {"a hole across the outer loop",
       {kSquare, {{0.5, 0.25}, {0.5, 0.75}, {1.5, 0.75}, {1.5, 0.25}}},
       1,
       1e-7,
       PSK_CRTSFA_BAD_LOOPS,
       PSK_ERR_FACE_NOT_MADE},
  };
  for (const row& r : rows) {
    std::vector<int> loops;
    for (const auto& l : r.loops) loops.push_back(l.empty() ? fx_tag_list({}) : polygon_loop(s, l));
    int list = fx_tag_list(loops);
    std::string before = psk_dump();
    made m = crtsfa_list(s, r.orientation, list, r.etol);
    EXPECT_EQ(m.ifail, r.ifail) << r.what;
    EXPECT_EQ(m.state, r.state) << r.what;
    EXPECT_EQ(psk_calls().back().state, r.state) << r.what;
    if (r.state == PSK_CRTSFA_OK) {
      EXPECT_GT(m.body, 0) << r.what;
      EXPECT_EQ(psk_topology_problems(m.body), "") << r.what;
    } else {
      EXPECT_EQ(m.body, -1) << r.what;
      EXPECT_EQ(m.face, 0) << r.what;
      EXPECT_EQ(psk_dump(), before) << r.what;
    }
  }
  // A curve on another surface spoils its loop.
  int on_other = sp_segment(other, {0, 0}, {1, 0});
  made m = crtsfa(s, 1, {fx_tag_list({on_other})});
  EXPECT_EQ(m.state, PSK_CRTSFA_NO_LOOP);
  EXPECT_EQ(m.body, -1);
  // Not a surface: 914; a bad option: 120.
  m = crtsfa(on_other, 1, {polygon_loop(s, kSquare)});
  EXPECT_EQ(m.ifail, PSK_ERR_INVALID_SURFACE);
  EXPECT_EQ(m.state, 0);
  m = crtsfa(s, 2, {polygon_loop(s, kSquare)});
  EXPECT_EQ(m.ifail, PSK_ERR_BAD_TOKEN);
}

TEST_F(sheet, gap_within_etol_merges_into_a_tolerant_vertex) {
  int s = plane_z0(), e = 0;
  // The last side ends 1e-5 short of the first corner.
  std::vector<int> curves = {sp_segment(s, {0, 0}, {1, 0}), sp_segment(s, {1, 0}, {1, 1}),
                             sp_segment(s, {1, 1}, {0, 1}), sp_segment(s, {0, 1}, {0, 1e-5})};
  int loop = fx_tag_list(curves);
  std::string before = psk_dump();
  int list = fx_tag_list({loop});
  const int orientation = 1, one = 1, option = PSK_CRTSFA_OPTION;
  const double tight = 1e-7;
  made m;
  CRTSFA(&s, &orientation, &list, &tight, &tight, &one, &option, &m.body, &m.face, &m.state,
         &m.ifail);
  EXPECT_EQ(m.state, PSK_CRTSFA_GAP);
  EXPECT_EQ(m.ifail, PSK_ERR_FACE_NOT_MADE);
  EXPECT_EQ(m.body, -1);
  DELENT(&list, &e);
  EXPECT_EQ(psk_dump(), before);
  m = crtsfa(s, 1, {fx_tag_list(curves)}, 1e-4);
  ASSERT_EQ(m.state, PSK_CRTSFA_OK);
  std::vector<int> edges = pk_faces_edges(m.body, 1);
  ASSERT_EQ(edges.size(), 4u);
  int v = psk_get(edges[0])->link[0];  // where the last side meets the first
  double p[3];
  ASSERT_EQ(psk_point_coords(psk_get(v)->geom, p), 0);
  EXPECT_NEAR(p[1], 0.5e-5, 1e-15);
  EXPECT_NEAR(psk_get(v)->tolerance, 1e-5, 1e-15);
}

TEST_F(sheet, band_round_a_cylinder_and_a_single_closed_curve) {
  const double P[3] = {0, 0, 0}, A[3] = {0, 0, 1}, r = 0.5;
  int cyl = 0, e = 0;
  CRCYSU(P, A, &r, &cyl, &e);
  ASSERT_EQ(e, 0);
  const double two_pi = 2 * M_PI;
  // (height, angle): a circle at height 0 and one at height 1, each one closed curve.
  int low = fx_tag_list({sp_segment(cyl, {0, 0}, {0, two_pi})});
  int high = fx_tag_list({sp_segment(cyl, {1, two_pi}, {1, 0})});
  made m = crtsfa(cyl, 0, {low, high});
  ASSERT_EQ(m.ifail, 0);
  EXPECT_EQ(m.state, PSK_CRTSFA_OK);
  EXPECT_EQ(psk_topology_problems(m.body), "");
  std::vector<int> edges = pk_faces_edges(m.body, 1);
  ASSERT_EQ(edges.size(), 2u);
  for (int edge : edges) {
    const psk_entity* en = psk_get(edge);
    EXPECT_EQ(en->link[0], en->link[1]);
    // The edge's 3D curve runs round the circle at its height.
    double t0 = 0, t1 = 0, first[3] = {0, 0, 0};
    ASSERT_EQ(psk_curve_interval(en->geom, &t0, &t1), 0);
    for (int i = 0; i <= 16; ++i) {
      double p[3];
      ASSERT_EQ(psk_curve_eval(en->geom, t0 + (t1 - t0) * i / 16, p, nullptr), 0);
      if (i == 0) std::copy(p, p + 3, first);
      EXPECT_NEAR(std::hypot(p[0], p[1]), r, 1e-7);
      EXPECT_NEAR(p[2], first[2], 1e-7);
    }
    EXPECT_LT(en->tolerance, 1e-6);
  }
}

TEST_F(sheet, state_16404_by_injection_changes_nothing) {
  int s = plane_z0();
  int loop = polygon_loop(s, kSquare);
  ASSERT_EQ(psk_fault("CRTSFA", 1, 0, PSK_CRTSFA_STATE_16404, 0), 0);
  made m = crtsfa(s, 1, {loop});
  EXPECT_EQ(m.ifail, 0);
  EXPECT_EQ(m.state, PSK_CRTSFA_STATE_16404);
  EXPECT_EQ(m.body, -1);
  EXPECT_EQ(psk_calls().back().injected, 1);
  made again = crtsfa(s, 1, {loop});
  EXPECT_EQ(again.state, PSK_CRTSFA_OK);
}

int g_abort_at = -1;
void abort_hook(const char*, int checkpoint) {
  if (checkpoint != g_abort_at) return;
  const int two = PSK_KABORT_INPUT;
  int e = -1;
  KABORT(&two, &e);
  EXPECT_EQ(e, 0);
}

// Every call's routine, error and state, and the bodies' text: free of session tags.
std::string run_text(const std::vector<int>& bodies) {
  std::string out;
  for (const psk_call_record& r : psk_calls())
    out += r.routine + " " + std::to_string(r.error) + " " + std::to_string(r.state) + "\n";
  if (!bodies.empty()) {
    std::string text;
    EXPECT_EQ(psk_write_bodies(bodies.data(), static_cast<int>(bodies.size()), &text), 0);
    out += text;
  }
  return out;
}

TEST_F(sheet, kabort_ends_the_call_in_progress_with_9006_and_the_session_goes_on) {
  auto one_run = [] {
    int s = plane_z0();
    int loop = polygon_loop(s, kSquare);
    int list = fx_tag_list({loop});
    std::string before = psk_dump();
    g_abort_at = 1;
    psk_set_checkpoint_hook(abort_hook);
    const int orientation = 1, one = 1, option = PSK_CRTSFA_OPTION;
    const double tol = 1e-7;
    made m;
    CRTSFA(&s, &orientation, &list, &tol, &tol, &one, &option, &m.body, &m.face, &m.state,
           &m.ifail);
    psk_set_checkpoint_hook(nullptr);
    EXPECT_EQ(m.ifail, PSK_ERR_ABORTED);
    EXPECT_EQ(m.body, -1);
    EXPECT_EQ(psk_dump(), before);
    // The KABORT ran inside the call: logged before the call's answer.
    const auto& calls = psk_calls();
    EXPECT_EQ(calls[calls.size() - 2].routine, "CRTSFA");
    EXPECT_EQ(calls.back().routine, "KABORT");
    // The session goes on: the same call again makes the face.
    CRTSFA(&s, &orientation, &list, &tol, &tol, &one, &option, &m.body, &m.face, &m.state,
           &m.ifail);
    EXPECT_EQ(m.ifail, 0);
    EXPECT_EQ(m.state, PSK_CRTSFA_OK);
    // With no call to end, KABORT does nothing; another input is refused.
    const int two = 2, three = 3;
    int e = -1;
    before = psk_dump();
    KABORT(&two, &e);
    EXPECT_EQ(e, 0);
    KABORT(&three, &e);
    EXPECT_EQ(e, PSK_ERR_BAD_TOKEN);
    EXPECT_EQ(psk_dump(), before);
    return run_text({m.body});
  };
  std::string first = one_run();
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  EXPECT_EQ(one_run(), first);
}

}  // namespace

// A whole-turn face on a cylinder whose seam is at a quarter turn, with a hole given round
// angle `hole_at`: the hole's uv curves may lie a turn from the outer loop's span and are
// the same hole. One that lies outside the span of a part-turn face is still refused.
TEST_F(sheet, hole_a_turn_from_the_outer_loop_of_a_cylinder_face) {
  const double P[3] = {0, 0, 0}, A[3] = {0, 0, 1}, r = 0.5;
  int cyl = 0, e = 0;
  CRCYSU(P, A, &r, &cyl, &e);
  ASSERT_EQ(e, 0);
  const double q = M_PI / 2, turn = 2 * M_PI, w = 0.2;
  struct row {
    double from, to;  // the outer loop's span of angle
    double hole_at;
    bool made;
  };
  const row rows[] = {
      {q, q + turn, turn, true},   // inside the span as given
      {q, q + turn, 0.0, true},    // a turn below it
      {q, q + turn, 2 * turn, true},
      {q, M_PI, 0.0, false},       // outside a part-turn face in every turn
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.hole_at);
    SCOPED_TRACE(c.to);
    // (height, angle)
    const int outer = polygon_loop(cyl, {{0, c.from}, {0, c.to}, {1, c.to}, {1, c.from}});
    const int hole = polygon_loop(cyl, {{0.4, c.hole_at - w}, {0.6, c.hole_at - w}, {0.6, c.hole_at + w},
                                        {0.4, c.hole_at + w}});
    made m = crtsfa(cyl, 1, {outer, hole});
    if (!c.made) {
      EXPECT_EQ(m.state, PSK_CRTSFA_BAD_LOOPS);
      EXPECT_EQ(m.ifail, PSK_ERR_FACE_NOT_MADE);
      continue;
    }
    ASSERT_EQ(m.ifail, 0);
    ASSERT_EQ(m.state, PSK_CRTSFA_OK);
    EXPECT_EQ(psk_topology_problems(m.body), "");
    const psk_entity* face = psk_get(m.face);
    ASSERT_EQ(face->kids.size(), 2u);
    // The hole's edges lie on the cylinder round angle 0 between heights 0.4 and 0.6.
    std::vector<int> edges = pk_faces_edges(m.body, 1);
    int hole_edges = 0;
    for (int edge : edges) {
      const psk_entity* en = psk_get(edge);
      double t0 = 0, t1 = 0, mid[3];
      ASSERT_EQ(psk_curve_interval(en->geom, &t0, &t1), 0);
      ASSERT_EQ(psk_curve_eval(en->geom, 0.5 * (t0 + t1), mid, nullptr), 0);
      if (std::fabs(std::atan2(mid[1], mid[0])) > 1.0) continue;  // the seam and the circles
      ++hole_edges;
      for (int i = 0; i <= 8; ++i) {
        double p[3];
        ASSERT_EQ(psk_curve_eval(en->geom, t0 + (t1 - t0) * i / 8, p, nullptr), 0);
        EXPECT_NEAR(std::hypot(p[0], p[1]), r, 1e-7);
        EXPECT_LE(std::fabs(std::atan2(p[1], p[0])), w + 1e-7);
        EXPECT_GE(p[2], 0.4 - 1e-7);
        EXPECT_LE(p[2], 0.6 + 1e-7);
      }
    }
    EXPECT_EQ(hole_edges, 4);
  }
}
