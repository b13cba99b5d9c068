// Sewing sheets made face by face (CRSPTC + CRTSFA) into solids and sheets, the problem
// groups, curves projected onto surfaces, and KABORT ending a sew in progress.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/parasolid/core/abort.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/ps_fixtures.h"

namespace {

struct sew : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override {
    psk_set_checkpoint_hook(nullptr);
    psk_stop_session();
  }
};

using v3 = std::array<double, 3>;

// Unit cube corner i (x + 2y + 4z), moved by up to 1e-7 m in each coordinate.
v3 corner(int i) {
  v3 p{double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)};
  for (int k = 0; k < 3; ++k) p[k] += 1e-7 * ((i * 3 + k * 5) % 3 - 1);
  return p;
}

struct face_def {
  v3 point, normal;
  std::vector<v3> corners;  // anticlockwise about the outward normal
};

std::vector<face_def> cube_faces() {
  auto c = [](std::vector<int> ids) {
    std::vector<v3> out;
    for (int i : ids) out.push_back(corner(i));
    return out;
  };
  return {{{0, 0, 0}, {0, 0, -1}, c({0, 2, 3, 1})}, {{0, 0, 1}, {0, 0, 1}, c({4, 5, 7, 6})},
          {{0, 0, 0}, {0, -1, 0}, c({0, 1, 5, 4})}, {{0, 1, 0}, {0, 1, 0}, c({2, 6, 7, 3})},
          {{0, 0, 0}, {-1, 0, 0}, c({0, 4, 6, 2})}, {{1, 0, 0}, {1, 0, 0}, c({1, 3, 7, 5})}};
}

// The straight edge from a to b, bounded.
int segment(const v3& a, const v3& b) {
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), zero = 0;
  int line = 0, trimmed = 0, e = 0;
  CRLICU(a.data(), d, &line, &e);
  EXPECT_EQ(e, 0);
  CRTRCU(&line, &zero, &len, &trimmed, &e);
  EXPECT_EQ(e, 0);
  return trimmed;
}

// A one-face sheet as the bridge makes it: the plane, each side projected onto it (CRSPTC
// at 1e-5 m), its SP-curves trimmed, one loop, CRTSFA. [out] the plane's tag.
int sheet_of(const face_def& f, int* plane = nullptr) {
  int s = 0, e = 0;
  CRPLSU(f.point.data(), f.normal.data(), &s, &e);
  EXPECT_EQ(e, 0);
  if (plane) *plane = s;
  std::vector<int> curves;
  int orientation = 1;
  for (size_t i = 0; i < f.corners.size(); ++i) {
    int edge = segment(f.corners[i], f.corners[(i + 1) % f.corners.size()]);
    const double tol = 1e-5;
    int count = 0, list = 0;
    CRSPTC(&s, &edge, &tol, &orientation, &count, &list, &e);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(count, 1);
    for (int sp : fx_list_items(list)) {
      double t0 = 0, t1 = 0;
      int trimmed = 0;
      ENCUPA(&sp, &t0, &t1, &e);
      CRTRCU(&sp, &t0, &t1, &trimmed, &e);
      EXPECT_EQ(e, 0);
      curves.push_back(trimmed);
    }
  }
  int loops = fx_tag_list({fx_tag_list(curves)});
  const int one = 1, option = PSK_CRTSFA_OPTION;
  const double etol = 1e-7, ftol = 1e-7;
  int body = -1, face = 0, state = 0;
  CRTSFA(&s, &orientation, &loops, &etol, &ftol, &one, &option, &body, &face, &state, &e);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(state, PSK_CRTSFA_OK);
  return body;
}

struct sewn_result {
  int code = -1;
  std::vector<int> sewn, unsewn;
  std::vector<std::pair<int, std::vector<int>>> groups;
};

sewn_result sew_all(const std::vector<int>& bodies, double tol = 1e-4) {
  PK_BODY_sew_bodies_options o;
  o.n_iterations = 5;
  int ns = 0, nu = 0, np = 0, *s = nullptr, *u = nullptr;
  PK_BODY_problem_group* p = nullptr;
  sewn_result r;
  r.code = PK_BODY_sew_bodies(static_cast<int>(bodies.size()), bodies.data(), tol, &o, &ns, &s, &nu,
                              &u, &np, &p);
  if (s) r.sewn.assign(s, s + ns);
  if (u) r.unsewn.assign(u, u + nu);
  for (int i = 0; i < np; ++i)
    r.groups.push_back({p[i].type, {p[i].edges, p[i].edges + p[i].n_edges}});
  EXPECT_EQ(s ? PK_MEMORY_free(s) : 0, 0);
  EXPECT_EQ(u ? PK_MEMORY_free(u) : 0, 0);
  EXPECT_EQ(p ? PK_MEMORY_free(p) : 0, 0);
  return r;
}

std::vector<int> pk_items(int code, int n, int* items) {
  EXPECT_EQ(code, 0);
  std::vector<int> v(items, items + n);
  if (items) PK_MEMORY_free(items);
  return v;
}
std::vector<int> faces_of(int body) {
  int n = 0, *f = nullptr;
  const int code = PK_BODY_ask_faces(body, &n, &f);
  return pk_items(code, n, f);
}
std::vector<int> edges_of(int body) {
  int n = 0, *f = nullptr;
  const int code = PK_BODY_ask_edges(body, &n, &f);
  return pk_items(code, n, f);
}
int vertex_count(int body) {
  int cls = PSK_CLASS_VERTEX, list = 0, n = 0, e = 0;
  IDCOEN(&body, &cls, &list, &n, &e);
  return e ? -1 : n;
}
int body_type(int body) {
  int t = 0, e = 0;
  ENBYTY(&body, &t, &e);
  return e ? -e : t;
}
// Volume as Open CASCADE's integration finds it on the converted body.
double volume_of(int body) {
  psk_occt_report r;
  EXPECT_EQ(psk_occt_convert_report(body, &r), 0);
  EXPECT_EQ(r.valid, 1);
  return r.volume;
}

// Each face's normal, its sense applied, points away from the cube's centre.
void expect_outward(int body) {
  for (int f : faces_of(body)) {
    int surf = 0, sense = 0, e = 0, cls = PSK_CLASS_VERTEX, list = 0, n = 0;
    IDSOFF(&f, &surf, &sense, &e);
    IDCOEN(&f, &cls, &list, &n, &e);
    double c[3] = {0, 0, 0};
    for (int v : fx_list_items(list)) {
      double p[3];
      ASSERT_EQ(psk_point_coords(psk_get(v)->geom, p), 0);
      for (int k = 0; k < 3; ++k) c[k] += p[k] / n;
    }
    double uv[2], foot[3], d = 0, normal[3];
    ASSERT_EQ(psk_surface_project(surf, c, uv, foot, &d), 0);
    ASSERT_EQ(psk_surface_eval(surf, uv[0], uv[1], nullptr, nullptr, nullptr, normal), 0);
    double dot = 0;
    for (int k = 0; k < 3; ++k) dot += normal[k] * (c[k] - 0.5) * (sense ? 1 : -1);
    EXPECT_GT(dot, 0.4) << "face " << f;
  }
}

// Routine, error and state of every call, then the bodies' text: free of session tags.
std::string run_text(const std::vector<int>& bodies) {
  std::string out;
  for (const psk_call_record& r : psk_calls())
    out += r.routine + " " + std::to_string(r.error) + " " + std::to_string(r.state) + "\n";
  std::string text;
  EXPECT_EQ(psk_write_bodies(bodies.data(), static_cast<int>(bodies.size()), &text), 0);
  return out + text;
}

TEST_F(sew, six_sheets_of_a_jittered_cube_sew_into_one_outward_solid_of_volume_one) {
  auto one_run = [] {
    std::vector<int> sheets, planes;
    for (const face_def& f : cube_faces()) {
      int plane = 0;
      sheets.push_back(sheet_of(f, &plane));
      planes.push_back(plane);
    }
    const std::string report = psk_session_report();
    sewn_result r = sew_all(sheets);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.unsewn.empty());
    EXPECT_TRUE(r.groups.empty());
    EXPECT_EQ(psk_session_report(), report);  // every array freed
    if (r.sewn.size() != 1) {
      ADD_FAILURE() << "sewn " << r.sewn.size();
      return std::string();
    }
    const int solid = r.sewn[0];
    EXPECT_EQ(body_type(solid), PSK_BODY_SOLID);
    EXPECT_EQ(faces_of(solid).size(), 6u);
    EXPECT_EQ(edges_of(solid).size(), 12u);
    EXPECT_EQ(vertex_count(solid), 8);
    EXPECT_NEAR(volume_of(solid), 1.0, 1e-5);
    expect_outward(solid);
    // The planes were not changed: the faces keep them, tags and all.
    std::set<int> kept(planes.begin(), planes.end());
    for (int f : faces_of(solid)) {
      int surf = 0, sense = 0, e = 0;
      IDSOFF(&f, &surf, &sense, &e);
      EXPECT_EQ(kept.count(surf), 1u);
    }
    // The sheets are gone.
    for (int s : sheets) EXPECT_EQ(psk_get(s), nullptr);
    // Sewn again: nothing to sew, the same body and tags.
    const std::string dump = psk_dump();
    sewn_result again = sew_all({solid});
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(again.sewn.empty());
    EXPECT_EQ(again.unsewn, std::vector<int>{solid});
    EXPECT_EQ(psk_dump(), dump);
    return run_text({solid});
  };
  const std::string first = one_run();
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  EXPECT_EQ(one_run(), first);
}

// Runs a case in this session and again in a fresh one: the logs and texts must agree.
template <class F>
void twice(F run) {
  const std::string first = run();
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  EXPECT_EQ(run(), first);
}

// Sheets whose edges the kernel holds only as SP-curves (as CRTSFA leaves an edge whose
// 3D curve it cannot make, a seam that bends across knots): the edges' 3D curves come from
// their surfaces, and the six sew into the unit solid.
TEST_F(sew, sheets_with_edges_on_sp_curves_sew_into_a_solid) {
  std::vector<int> sheets;
  for (const face_def& f : cube_faces()) {
    const int sheet = sheet_of(f);
    for (int edge : edges_of(sheet)) {
      const psk_entity* e = psk_get(edge);
      ASSERT_TRUE(e && e->kids.size() == 1u);
      const psk_entity* fin = psk_get(e->kids[0]);
      ASSERT_TRUE(fin && fin->geom);
      psk_modify(edge)->geom = fin->geom;
    }
    sheets.push_back(sheet);
  }
  const sewn_result r = sew_all(sheets);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.unsewn.empty());
  ASSERT_EQ(r.sewn.size(), 1u);
  EXPECT_EQ(body_type(r.sewn[0]), PSK_BODY_SOLID);
  EXPECT_EQ(faces_of(r.sewn[0]).size(), 6u);
  EXPECT_NEAR(volume_of(r.sewn[0]), 1.0, 1e-5);
}

TEST_F(sew, a_face_missing_gives_a_sheet_and_a_far_sheet_stays_unsewn) {
  twice([] {
    std::vector<face_def> faces = cube_faces();
    std::vector<int> sheets;
    for (size_t i = 0; i + 1 < faces.size(); ++i) sheets.push_back(sheet_of(faces[i]));
    face_def far{{5, 5, 5}, {0, 0, 1}, {{5, 5, 5}, {6, 5, 5}, {6, 6, 5}, {5, 6, 5}}};
    const int lone = sheet_of(far);
    sheets.push_back(lone);
    sewn_result r = sew_all(sheets);
    EXPECT_EQ(r.code, 0);
    if (r.sewn.size() != 1) {
      ADD_FAILURE() << "sewn " << r.sewn.size();
      return std::string();
    }
    EXPECT_EQ(body_type(r.sewn[0]), PSK_BODY_SHEET);
    EXPECT_EQ(faces_of(r.sewn[0]).size(), 5u);
    EXPECT_EQ(edges_of(r.sewn[0]).size(), 12u);
    EXPECT_EQ(r.unsewn, std::vector<int>{lone});
    EXPECT_EQ(body_type(lone), PSK_BODY_SHEET);
    EXPECT_TRUE(r.groups.empty());
    std::vector<int> all = r.sewn;
    all.push_back(lone);
    return run_text(all);
  });
}

TEST_F(sew, three_sheets_on_an_edge_give_a_multiple_edge_group) {
  twice([] {
    std::vector<int> sheets;
    for (const face_def& f : cube_faces()) sheets.push_back(sheet_of(f));
    // A flap on the edge from corner 0 to corner 1, beside the bottom and the front faces.
    face_def flap{{0, 0, 0}, {0, 0, -1}, {{0, -1, 0}, corner(0), corner(1), {1, -1, 0}}};
    sheets.push_back(sheet_of(flap));
    sewn_result r = sew_all(sheets);
    EXPECT_EQ(r.code, 0);
    bool multiple = false;
    for (const auto& g : r.groups)
      if (g.first == PSK_SEW_MULTIPLE_EDGES) {
        multiple = true;
        EXPECT_FALSE(g.second.empty());
        // Its edges lie along the shared edge: both ends at y = z = 0.
        for (int e : g.second) {
          const psk_entity* en = psk_get(e);
          if (!en) {
            ADD_FAILURE() << "edge " << e;
            continue;
          }
          for (int end = 0; end < 2; ++end) {
            double p[3] = {0, 0, 0};
            EXPECT_EQ(psk_point_coords(psk_get(en->link[end])->geom, p), 0);
            EXPECT_NEAR(p[1], 0.0, 1e-6);
            EXPECT_NEAR(p[2], 0.0, 1e-6);
          }
        }
      }
    EXPECT_TRUE(multiple);
    std::string groups;
    for (const auto& g : r.groups)
      groups += std::to_string(g.first) + " " + std::to_string(g.second.size()) + "\n";
    return groups + run_text(r.sewn);
  });
}

TEST_F(sew, a_face_made_inside_out_is_turned_and_told_and_coincident_faces_are_told) {
  std::vector<face_def> faces = cube_faces();
  faces[1] = {{0, 0, 1}, {0, 0, -1}, {corner(4), corner(6), corner(7), corner(5)}};  // top, inwards
  std::vector<int> sheets;
  for (const face_def& f : faces) sheets.push_back(sheet_of(f));
  sewn_result r = sew_all(sheets);
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(r.sewn.size(), 1u);
  EXPECT_EQ(body_type(r.sewn[0]), PSK_BODY_SOLID);
  EXPECT_NEAR(volume_of(r.sewn[0]), 1.0, 1e-5);
  expect_outward(r.sewn[0]);
  ASSERT_EQ(r.groups.size(), 1u);
  EXPECT_EQ(r.groups[0].first, PSK_SEW_TURNED_FACES);
  // The top face's four edges, all at z = 1.
  ASSERT_EQ(r.groups[0].second.size(), 4u);
  for (int e : r.groups[0].second) {
    double p[3];
    ASSERT_EQ(psk_point_coords(psk_get(psk_get(e)->link[0])->geom, p), 0);
    EXPECT_NEAR(p[2], 1.0, 1e-6);
  }
  // Two copies of one square lie on each other.
  face_def square{{0, 0, 5}, {0, 0, 1}, {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}}};
  r = sew_all({sheet_of(square), sheet_of(square)});
  EXPECT_EQ(r.code, 0);
  bool coincident = false;
  for (const auto& g : r.groups) coincident |= g.first == PSK_SEW_COINCIDENT_FACES;
  EXPECT_TRUE(coincident);
}

TEST_F(sew, injected_group_and_error_change_nothing) {
  std::vector<int> sheets;
  for (const face_def& f : cube_faces()) sheets.push_back(sheet_of(f));
  const std::string dump = psk_dump();
  ASSERT_EQ(psk_fault("PK_BODY_sew_bodies", 1, 0, PSK_SEW_OTHER_PROBLEM, 0), 0);
  sewn_result r = sew_all(sheets);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.sewn.empty());
  EXPECT_EQ(r.unsewn, sheets);
  ASSERT_EQ(r.groups.size(), 1u);
  EXPECT_EQ(r.groups[0].first, PSK_SEW_OTHER_PROBLEM);
  EXPECT_EQ(psk_dump(), dump);
  ASSERT_EQ(psk_fault("PK_BODY_sew_bodies", 1, PSK_ERR_UNSUPPORTED, 0, 0), 0);
  r = sew_all(sheets);
  EXPECT_EQ(r.code, PSK_ERR_UNSUPPORTED);
  EXPECT_TRUE(r.sewn.empty() && r.unsewn.empty() && r.groups.empty());
  EXPECT_EQ(psk_dump(), dump);
  // Bad inputs.
  EXPECT_EQ(sew_all(sheets, 0.0).code, PSK_ERR_BAD_VALUE);
  EXPECT_EQ(sew_all({sheets[0], sheets[0]}).code, PSK_ERR_BAD_VALUE);
  PK_BODY_sew_bodies_options o;
  o.token1 = 1;
  int ns = 0, nu = 0, np = 0, *s = nullptr, *u = nullptr;
  PK_BODY_problem_group* p = nullptr;
  EXPECT_EQ(PK_BODY_sew_bodies(6, sheets.data(), 1e-4, &o, &ns, &s, &nu, &u, &np, &p),
            PSK_ERR_BAD_TOKEN);
  EXPECT_EQ(psk_dump(), dump);
}

// A one-face sheet on the plane z = 0 facing +z, a loop per circle about the origin: a
// radius above 0 runs round anticlockwise (the outer loop), below 0 clockwise (a hole).
// Each loop is one circle, its edge starting and ending at its one vertex. With `gap`
// (metres) the circles stop that short of a whole turn and each vertex sits on its curve's
// end, within a tolerance of 1e-7 of its start.
int circles_sheet(const std::vector<double>& radii, double gap = 0) {
  const double P[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  int plane = 0, e = 0;
  CRPLSU(P, Z, &plane, &e);
  EXPECT_EQ(e, 0);
  std::vector<int> loops;
  for (double r : radii) {
    const double radius = std::fabs(r);
    int circle = 0, orientation = 1, count = 0, list = 0;
    CRCICU(P, r > 0 ? Z : down, &radius, &circle, &e);
    EXPECT_EQ(e, 0);
    const double tol = 1e-5;
    CRSPTC(&plane, &circle, &tol, &orientation, &count, &list, &e);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(count, 1);
    std::vector<int> curves;
    for (int sp : fx_list_items(list)) {
      double t0 = 0, t1 = 0;
      int trimmed = 0;
      ENCUPA(&sp, &t0, &t1, &e);
      t1 -= gap / radius;
      CRTRCU(&sp, &t0, &t1, &trimmed, &e);
      EXPECT_EQ(e, 0);
      curves.push_back(trimmed);
    }
    loops.push_back(fx_tag_list(curves));
  }
  const int all = fx_tag_list(loops), one = 1, option = PSK_CRTSFA_OPTION, orientation = 1;
  const double etol = 1e-7, ftol = 1e-7;
  int body = -1, face = 0, state = 0;
  CRTSFA(&plane, &orientation, &all, &etol, &ftol, &one, &option, &body, &face, &state, &e);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(state, PSK_CRTSFA_OK);
  if (gap > 0 && body > 0)
    for (int edge : edges_of(body)) {
      const psk_entity* en = psk_get(edge);
      double t0 = 0, t1 = 0, end[3];
      ENCUPA(&en->geom, &t0, &t1, &e);
      EXPECT_EQ(psk_curve_eval(en->geom, t1, end, nullptr), 0);
      int point = 0, list = 0, vertex = en->link[0];
      CRCAPO(&end[0], &end[1], &end[2], &point, &e);
      EXPECT_EQ(e, 0);
      psk_modify(vertex)->geom = point;
      const double tol = 1e-7;
      SETLEN(&vertex, &tol, &list, &e);
      EXPECT_EQ(e, 0);
    }
  return body;
}

double tolerance_of(int entity) {
  double tol = -1;
  int e = 0;
  OUTLEN(&entity, &tol, &e);
  EXPECT_EQ(e, 0);
  return tol;
}

// The disc of radius 1 sewn from a disc of 0.5 and its ring.
void expect_disc_sewn(const sewn_result& r) {
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.unsewn.empty());
  ASSERT_EQ(r.sewn.size(), 1u);
  const int sheet = r.sewn[0];
  EXPECT_EQ(body_type(sheet), PSK_BODY_SHEET);
  EXPECT_EQ(faces_of(sheet).size(), 2u);
  const std::vector<int> edges = edges_of(sheet);
  ASSERT_EQ(edges.size(), 2u);
  std::vector<size_t> fins;
  for (int edge : edges) {
    fins.push_back(psk_get(edge)->kids.size());
    EXPECT_LE(tolerance_of(edge), 1e-4) << edge;
    // On its circle: radius 0.5 or 1 at z = 0.
    double t0 = 0, t1 = 0;
    int e = 0;
    ENCUPA(&psk_get(edge)->geom, &t0, &t1, &e);
    ASSERT_EQ(e, 0);
    double first[3];
    ASSERT_EQ(psk_curve_eval(psk_get(edge)->geom, t0, first, nullptr), 0);
    const double radius = std::hypot(first[0], first[1]);
    for (int k = 0; k <= 16; ++k) {
      double p[3];
      ASSERT_EQ(psk_curve_eval(psk_get(edge)->geom, t0 + (t1 - t0) * k / 16, p, nullptr), 0);
      EXPECT_NEAR(std::hypot(p[0], p[1]), radius, 1e-6);
      EXPECT_NEAR(p[2], 0.0, 1e-9);
    }
  }
  std::sort(fins.begin(), fins.end());
  EXPECT_EQ(fins, (std::vector<size_t>{1, 2}));
  psk_occt_report rep;
  ASSERT_EQ(psk_occt_convert_report(sheet, &rep), 0);
  EXPECT_EQ(rep.valid, 1);
  EXPECT_NEAR(rep.area, M_PI, 1e-6);
}

// A disc and the ring round it, each bounded by whole circles: their common circle is sewn
// within the sewing tolerance into one sheet of the ring's outer radius, the circles' ends
// met exactly or within their vertices' tolerance (a vertex nearer its curve's end than its
// start must not turn the face's uv curve of the circle against its edge).
TEST_F(sew, a_disc_and_its_ring_sew_along_a_whole_circle_within_the_tolerance) {
  for (const double gap : {0.0, 4e-8}) {
    SCOPED_TRACE(gap);
    const int disc = circles_sheet({0.5}, gap), ring = circles_sheet({1.0, -0.5}, gap);
    expect_disc_sewn(sew_all({disc, ring}));
  }
}

// A disc whose face holds its circle's uv curve 2 mm outside the edge (the edge's own
// tolerance the session precision): the sewing cannot close that within 0.1 mm and is
// refused, nothing changed, rather than giving the edge a tolerance of 2 mm.
TEST_F(sew, a_uv_curve_off_its_edge_past_the_tolerance_is_refused) {
  const int disc = circles_sheet({0.5}), ring = circles_sheet({1.0, -0.5});
  const std::vector<int> edges = edges_of(disc);
  ASSERT_EQ(edges.size(), 1u);
  const int fin = psk_get(edges[0])->kids[0];
  int surface = 0, sense = 0, e = 0;
  const int face = faces_of(disc)[0];
  IDSOFF(&face, &surface, &sense, &e);
  const double P[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, wide = 0.502, tol = 1e-5;
  int circle = 0, orientation = 1, count = 0, list = 0;
  CRCICU(P, Z, &wide, &circle, &e);
  CRSPTC(&surface, &circle, &tol, &orientation, &count, &list, &e);
  ASSERT_EQ(e, 0);
  ASSERT_EQ(count, 1);
  psk_modify(fin)->geom = fx_list_items(list)[0];
  const std::string dump = psk_dump();
  const sewn_result r = sew_all({disc, ring});
  EXPECT_EQ(r.code, PSK_ERR_UNSUPPORTED);
  EXPECT_TRUE(r.sewn.empty() && r.unsewn.empty() && r.groups.empty());
  EXPECT_EQ(psk_dump(), dump);
}

void abort_now(const char* routine, int checkpoint) {
  if (std::string(routine) != "PK_BODY_sew_bodies" || checkpoint != 2) return;
  const int two = PSK_KABORT_INPUT;
  int e = -1;
  KABORT(&two, &e);
  EXPECT_EQ(e, 0);
}

TEST_F(sew, kabort_ends_a_sew_in_progress_and_the_session_goes_on) {
  std::vector<int> sheets;
  for (const face_def& f : cube_faces()) sheets.push_back(sheet_of(f));
  const std::string dump = psk_dump(), report = psk_session_report();
  psk_set_checkpoint_hook(abort_now);
  sewn_result r = sew_all(sheets);
  psk_set_checkpoint_hook(nullptr);
  EXPECT_EQ(r.code, PSK_ERR_ABORTED);
  EXPECT_EQ(psk_dump(), dump);
  EXPECT_EQ(psk_session_report(), report);
  r = sew_all(sheets);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.sewn.size(), 1u);
}

TEST_F(sew, projection_follows_the_curve_or_fails_with_1063) {
  const double P[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
  int plane = 0, e = 0;
  CRPLSU(P, Z, &plane, &e);
  // A segment 1e-7 off the plane: within 1e-5, not within 2e-8.
  int edge = segment({0.1, 0.2, 1e-7}, {0.7, 0.5, 1e-7});
  int orientation = 1, count = 0, list = 0;
  double tol = 1e-5;
  CRSPTC(&plane, &edge, &tol, &orientation, &count, &list, &e);
  ASSERT_EQ(e, 0);
  EXPECT_EQ(orientation, 1);
  ASSERT_EQ(count, 1);
  const int sp = fx_list_items(list)[0];
  double t0 = 0, t1 = 0, s0 = 0, s1 = 0;
  ENCUPA(&edge, &t0, &t1, &e);
  ENCUPA(&sp, &s0, &s1, &e);
  EXPECT_NEAR(s0, t0, 1e-12);
  EXPECT_NEAR(s1, t1, 1e-12);
  for (int i = 0; i <= 8; ++i) {
    const double t = t0 + (t1 - t0) * i / 8;
    double a[3], b[3];
    ASSERT_EQ(psk_curve_eval(edge, t, a, nullptr), 0);
    ASSERT_EQ(psk_curve_eval(sp, t, b, nullptr), 0);
    EXPECT_NEAR(b[0], a[0], 1e-12);
    EXPECT_NEAR(b[1], a[1], 1e-12);
    EXPECT_NEAR(b[2], 0.0, 1e-15);
  }
  // An arc on a cylinder: its SP-curve stays on the circle.
  const double A[3] = {0, 0, 1}, r = 0.5, half = M_PI / 2, zero = 0;
  int cyl = 0, circle = 0, arc = 0;
  CRCYSU(P, A, &r, &cyl, &e);
  const double C[3] = {0, 0, 0.25};
  CRCICU(C, A, &r, &circle, &e);
  CRTRCU(&circle, &zero, &half, &arc, &e);
  CRSPTC(&cyl, &arc, &tol, &orientation, &count, &list, &e);
  ASSERT_EQ(e, 0);
  const int on_cyl = fx_list_items(list)[0];
  for (int i = 0; i <= 8; ++i) {
    const double t = half * i / 8;
    double a[3], b[3];
    ASSERT_EQ(psk_curve_eval(arc, t, a, nullptr), 0);
    ASSERT_EQ(psk_curve_eval(on_cyl, t, b, nullptr), 0);
    EXPECT_NEAR(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]), 0.0, 1e-7);
  }
  // Tighter than the curve's distance from the plane: 1063, nothing made.
  const std::string dump = psk_dump();
  tol = 2e-8;
  CRSPTC(&plane, &edge, &tol, &orientation, &count, &list, &e);
  EXPECT_EQ(e, PSK_ERR_PROJECTION_FAILED);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, 0);
  EXPECT_EQ(psk_dump(), dump);
}

// A wavy B-surface 0.2 mm across, z = f(x) (cubic in u, straight in v), and a cubic on it whose
// y strays from a straight line by 1.7 micrometres: x = L t, y = g(t), z = f(t) lies on the
// surface exactly. Asked for 1e-5 m, the SP-curve still lies on the curve to the session
// precision, as a kernel's projection of a curve already on its surface does; a projection
// taking the whole tolerance made it a straight line in uv, and a small part's B-surface
// edges moved by up to 7.7 micrometres, its faces' areas by up to 4 %.
TEST_F(sew, projection_of_a_curve_on_a_bsurface_stays_on_the_curve) {
  const double L = 2e-4, W = 1e-4;
  const double z[4] = {0, 4e-5, -3e-5, 2e-5}, g[4] = {2e-5, 3e-5 + 6e-6, 4e-5 - 6e-6, 5e-5};
  double net[24];
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) {
      double* p = net + 3 * (4 * j + i);
      p[0] = L * i / 3, p[1] = W * j, p[2] = z[i];
    }
  const double uk[8] = {0, 0, 0, 0, 1, 1, 1, 1}, vk[4] = {0, 0, 1, 1};
  int dim = 3, four = 4, two = 2, zero = 0, result = 0, surf = 0, e = 0;
  CRBSPS(&dim, &four, &two, &four, &two, net, uk, vk, &zero, &result, &surf, &e);
  ASSERT_EQ(e, 0);
  double poles[12];
  for (int i = 0; i < 4; ++i) poles[3 * i] = L * i / 3, poles[3 * i + 1] = g[i], poles[3 * i + 2] = z[i];
  int curve = 0;
  CRBSPC(&dim, &four, &four, poles, uk, &zero, &result, &curve, &e);
  ASSERT_EQ(e, 0);
  auto bezier = [](const double* c, double t) {
    const double s = 1 - t;
    return s * s * s * c[0] + 3 * s * s * t * c[1] + 3 * s * t * t * c[2] + t * t * t * c[3];
  };
  const double tol = 1e-5;
  int orientation = 1, count = 0, list = 0;
  CRSPTC(&surf, &curve, &tol, &orientation, &count, &list, &e);
  ASSERT_EQ(e, 0);
  ASSERT_EQ(count, 1);
  const int sp = fx_list_items(list)[0];
  double s0 = 0, s1 = 0;
  ENCUPA(&sp, &s0, &s1, &e);
  ASSERT_EQ(e, 0);
  // A point of the surface at x is on the curve when its y is g(x / L); its z is f(x / L).
  double worst = 0;
  for (int i = 0; i <= 200; ++i) {
    double p[3];
    ASSERT_EQ(psk_curve_eval(sp, s0 + (s1 - s0) * i / 200, p, nullptr), 0);
    const double t = p[0] / L;
    ASSERT_GE(t, -1e-9);
    ASSERT_LE(t, 1 + 1e-9);
    EXPECT_NEAR(p[2], bezier(z, t), 1e-12);
    worst = std::max(worst, std::fabs(p[1] - bezier(g, t)));
  }
  EXPECT_LT(worst, PSK_SESSION_PRECISION);
}

}  // namespace
