// An edge's parameter range on its curve for closed edges: a table of closed edges on
// circles, closed and nearly closed pcurves and strings (checked by sampling the range
// against the closed curve), open edges as before, the extents of a closed pcurve edge, and
// the closed edges of sewn bodies, whose ranges stay on their curves and whose solids facet
// without gaps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "brep/check/sewing_prep.h"
#include "brep/check/topo_records.h"
#include "brep/check/topology_edit.h"
#include "brep/facet/solid_facet.h"
#include "brep/faces/face_boundary.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/blocks/extents.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/loose_faces.h"
#include "support/mesh_borders.h"
#include "support/solid_fixtures.h"
#include "support/topo_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// An arc of radius r about the origin in the xy plane, angles a0..a1.
gco::conic* circle_arc(double r, double a0, double a1) {
  const double c[3] = {0, 0, 0};
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return create_conic(200, c, r, a0, a1, m);
}

// The unit square (0,0) (1,0) (1,1) (0,1) back to (end_x, 0) as a degree-1 pcurve on knots
// k0 .. k0 + 4: closed when end_x is 0, nearly closed (too far apart to be recognised) else.
gco::pcurve* square_pcurve(double k0, double end_x) {
  const double pts[20] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, end_x, 0, 0, 1};
  const double knots[5] = {k0, k0 + 1, k0 + 2, k0 + 3, k0 + 4}, o[3] = {0, 0, 0}, ext[2] = {0, 0};
  return create_pcurve(702, 1, 5, pts, knots, o, 0, ext, 0, 0, 0, 0, 0);
}

// The same square as a closed five-point string (parameters 0 .. 4).
gco::string* square_string() {
  static const double pts[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
  return create_string({gco::string_item{301, 5, pts}, gco::string_item{304, 0, nullptr}});
}

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// n + 1 curve points evenly over [r0, r1] (absolute parameters); empty when evaluation fails.
std::vector<double> sample_range(gco_block* b, int curve, double r0, double r1, int n) {
  std::vector<double> t(static_cast<std::size_t>(n + 1)), xyz(3 * t.size());
  for (int i = 0; i <= n; ++i) t[static_cast<std::size_t>(i)] = r0 + (r1 - r0) * i / n;
  if (eval_gco_curve(b, curve, n + 1, t.data(), 0, xyz.data()) != 0) xyz.clear();
  return xyz;
}

double polyline_length(const std::vector<double>& xyz) {
  double len = 0.0;
  for (std::size_t i = 3; i < xyz.size(); i += 3) len += distance(&xyz[i - 3], &xyz[i]);
  return len;
}

int curve_of(gco_block* b, int edge) { return static_cast<gco::edge*>(b->slots[edge].record)->curvid; }

}  // namespace

// Each range is checked by value and by what it covers: the curve sampled over it has the
// closed curve's length (a range past a pcurve's or string's end, or an empty one, falls
// short), and where the vertex sits at the curve's end the range's ends are at the vertex.
TEST(EdgeParamRangeClosedEdge, CirclesPcurvesAndStringsCoverTheirWholeCurve) {
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  struct range_case {
    const char* what;
    int edge;
    double start, end;
    double length;     // of the whole closed curve
    bool ends_at_vertex;
  };
  std::vector<range_case> cases;
  const double turn = 2 * kPi;
  {
    const int a = t.vertex(std::cos(1.0), std::sin(1.0), 0);
    cases.push_back({"full circle, vertex inside", t.curve_edge(GCO_CONIC, circle_arc(1, 0, turn), a, a),
                     1.0, 1.0 + turn, turn, true});
    const int z = t.vertex(2, 0, 0);
    cases.push_back({"full circle, vertex at its ends", t.curve_edge(GCO_CONIC, circle_arc(2, 0, turn), z, z),
                     0.0, turn, 2 * turn, true});
    // Span 0.02 short of a turn: not closed as a conic, but the edge is.
    const int n = t.vertex(3, 0, 0);
    cases.push_back({"nearly full arc", t.curve_edge(GCO_CONIC, circle_arc(3, 0, turn - 0.02), n, n), 0.0,
                     turn - 0.02, 3 * (turn - 0.02), false});
  }
  {
    // The circle as an exact rational pcurve; its vertex at the knot end.
    gco::pcurve* pc = nullptr;
    gco::conic* c = circle_arc(1.5, 0, turn);
    ASSERT_EQ(conic_to_nurbs_pcurve(c, &pc), 0);
    free_conic(&c);
    double k0 = 0, k1 = 0;
    get_pcurve_extents(pc, &k0, &k1);
    const int v = t.vertex(1.5, 0, 0);
    cases.push_back({"circle pcurve, vertex at the knot end", t.curve_edge(GCO_PCURVE, pc, v, v), k0, k1,
                     1.5 * turn, true});
  }
  {
    const double near_length = 3 + std::hypot(0.004, 1.0);
    const int corner = t.vertex(0, 0, 0), mid = t.vertex(1, 0.5, 0), far_end = t.vertex(0.004, 0, 0);
    cases.push_back({"closed pcurve, vertex at the knot end",
                     t.curve_edge(GCO_PCURVE, square_pcurve(0.5, 0), corner, corner), 0.5, 4.5, 4.0, true});
    cases.push_back({"closed pcurve, vertex inside",
                     t.curve_edge(GCO_PCURVE, square_pcurve(0.5, 0), mid, mid), 0.5, 4.5, 4.0, false});
    cases.push_back({"nearly closed pcurve, vertex at its start",
                     t.curve_edge(GCO_PCURVE, square_pcurve(0, 0.004), corner, corner), 0, 4, near_length, false});
    cases.push_back({"nearly closed pcurve, vertex at its end",
                     t.curve_edge(GCO_PCURVE, square_pcurve(0, 0.004), far_end, far_end), 0, 4, near_length, false});
    cases.push_back({"closed string", t.curve_edge(GCO_STRING, square_string(), corner, corner), 0, 4, 4.0,
                     true});
  }
  t.build(GCO_OSOLID);

  for (const range_case& c : cases) {
    double r[2] = {0, 0};
    ASSERT_EQ(get_edge_param_range(&fb.b, c.edge, r), 0) << c.what;
    EXPECT_NEAR(r[0], c.start, 1e-7) << c.what;
    EXPECT_NEAR(r[1], c.end, 1e-7) << c.what;
    const std::vector<double> xyz = sample_range(&fb.b, curve_of(&fb.b, c.edge), r[0], r[1], 400);
    ASSERT_FALSE(xyz.empty()) << c.what;
    EXPECT_NEAR(polyline_length(xyz), c.length, 1e-4 * c.length) << c.what;
    if (c.ends_at_vertex) {
      const double* org = static_cast<gco::vertex*>(
          fb.b.slots[static_cast<gco::edge*>(fb.b.slots[c.edge].record)->vertid[0]].record)->org;
      EXPECT_LT(distance(&xyz[0], org), 1e-9) << c.what;
      EXPECT_LT(distance(&xyz[xyz.size() - 3], org), 1e-9) << c.what;
    }
  }
}

// Open edges keep their vertices' parameters, also on the curves above; a trimmed pcurve's
// trim state survives closed and open edges alike.
TEST(EdgeParamRangeClosedEdge, OpenEdgesAndTrimUnchanged) {
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const int a = t.vertex(std::cos(5.0), std::sin(5.0), 0), b = t.vertex(std::cos(1.0), std::sin(1.0), 0);
  const int across = t.curve_edge(GCO_CONIC, circle_arc(1, 0, 2 * kPi), a, b);
  const int p = t.vertex(1, 0.5, 0), q = t.vertex(0.5, 1, 0), s = t.vertex(0, 0.5, 0);
  const int on_square = t.curve_edge(GCO_PCURVE, square_pcurve(0, 0.004), p, q);
  const int on_string = t.curve_edge(GCO_STRING, square_string(), p, s);
  gco::pcurve* trimmed = square_pcurve(0, 0);
  trimmed->trim_flag = 1;
  trimmed->extents[0] = 0.5;
  trimmed->extents[1] = 3.5;
  const int corner = t.vertex(0.5, 0, 0);
  const int closed_trimmed = t.curve_edge(GCO_PCURVE, trimmed, corner, corner);
  const int open_trimmed = t.curve_edge(GCO_PCURVE, copy_pcurve(&trimmed), p, q);
  t.build(GCO_OSOLID);
  const struct {
    int edge;
    double start, end;
  } cases[] = {{across, 5.0, 1.0 + 2 * kPi}, {on_square, 1.5, 2.5}, {on_string, 1.5, 3.5},
               {closed_trimmed, 0.5, 3.5}, {open_trimmed, 1.5, 2.5}};
  for (const auto& c : cases) {
    double r[2] = {0, 0};
    ASSERT_EQ(get_edge_param_range(&fb.b, c.edge, r), 0) << c.edge;
    EXPECT_NEAR(r[0], c.start, 1e-9) << c.edge;
    EXPECT_NEAR(r[1], c.end, 1e-9) << c.edge;
  }
  for (int e : {closed_trimmed, open_trimmed}) {
    const auto* pc = static_cast<gco::pcurve*>(fb.b.slots[curve_of(&fb.b, e)].record);
    EXPECT_EQ(pc->trim_flag, 1);
    EXPECT_EQ(pc->extents[0], 0.5);
    EXPECT_EQ(pc->extents[1], 3.5);
  }
}

// The installed range measures a closed pcurve edge whose vertex is at the knot end by the
// whole square, not by the clamped or extrapolated curve past its end.
TEST(EdgeParamRangeClosedEdge, ExtentsOfAClosedPcurveEdge) {
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const int v = t.vertex(0, 0, 0);
  const int e = t.curve_edge(GCO_PCURVE, square_pcurve(0, 0), v, v);
  t.build(GCO_OSOLID);
  install_layer_services();
  double box[6];
  extents_set_empty(box);
  extent_edge(&fb.b, e, box);
  const double want[6] = {0, 0, 0, 1, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-9) << i;
  install_edge_param_range(nullptr);
}

namespace {

struct sew_case {
  const solidfix::named_solid* solid;
  double jitter;
};

// The fixtures of more than one face (a sphere or torus is one closed face: nothing to sew).
std::vector<sew_case> sewn_cases() {
  std::vector<sew_case> cases;
  for (const solidfix::named_solid& ns : solidfix::all_solid_fixtures()) {
    facefix::fixture_block fb;
    if (ns.build(&fb.b, ns.form).faces.size() < 2) continue;
    for (double j : {0.0, 0.03}) cases.push_back({&ns, j});
  }
  return cases;
}

std::string sewn_case_name(const ::testing::TestParamInfo<sew_case>& info) {
  return std::string(info.param.solid->name) + (info.param.jitter > 0 ? "_jittered" : "_exact");
}

class EdgeParamRangeSewn : public ::testing::TestWithParam<sew_case> {
 protected:
  void SetUp() override {
    freshrun::reset_run();
    progress_log.file = std::tmpfile();
    install_layer_services();
  }
  void TearDown() override {
    install_edge_param_range(nullptr);
    reset_options();
    reset_progress_log();
  }
};

}  // namespace

// The fixture solids taken apart into loose faces (jittered by 0.3 of the sewing tolerance
// 0.1) and sewn again: every edge's range lies on its curve with its ends at its vertices, a
// closed edge's is its curve's whole range, and the sewn solid facets at 0.01 with its faces'
// borders no farther apart than two jitters (neighbours moved apart) and the tolerance.
TEST_P(EdgeParamRangeSewn, ClosedEdgesCoverTheirCurvesAndTheSolidFacets) {
  const sew_case& c = GetParam();
  constexpr double kSewTol = 0.1, kFacetTol = 0.01;
  facefix::fixture_block src, dst;
  const solidfix::solid_fixture fx = c.solid->build(&src.b, c.solid->form);
  ASSERT_GE(fx.solid, 0);
  facefix::add_entity(&dst.b, GCO_VERTEX, 'n', create_vertex(0));  // no vertex at gco id 0
  std::vector<int> bodies;
  ASSERT_EQ(loosefix::add_loose_faces(&src.b, fx.solid, c.jitter, &dst.b, &bodies), 0);
  ASSERT_GE(bodies.size(), 2u);
  int count = static_cast<int>(bodies.size());
  ASSERT_EQ(prepare_solids_for_sewing(&dst.b, bodies.data(), &count, kSewTol), 0);
  ASSERT_EQ(count, 1);
  const int body = bodies[0];
  gco::bsolid* sewn = topo::solid_at(&dst.b, body);
  ASSERT_NE(sewn, nullptr);
  for (int i = 0; i < bsolid_face_count(sewn); ++i)
    ASSERT_EQ(generate_face_edge_data(&dst.b, sewn->faceid[i], solidfix::kUvTol, 0), 0) << i;

  int closed_edges = 0;
  for (int id = 0; id < dst.b.count; ++id) {
    const gco::edge* e = topo::edge_at(&dst.b, id);
    if (!e || !dst.b.slots[id].header) continue;
    double r[2] = {0, 0}, c0 = 0, c1 = 0;
    ASSERT_EQ(get_edge_param_range(&dst.b, id, r), 0) << id;
    ASSERT_EQ(get_curve_extents(&dst.b, e->curvid, &c0, &c1), 0) << id;
    const int type = dst.b.slots[e->curvid].header->type;
    EXPECT_LT(r[0], r[1]) << id;
    if (type == GCO_PCURVE) {
      EXPECT_GE(r[0], c0 - 1e-12) << id;
      EXPECT_LE(r[1], c1 + 1e-12) << id;
    }
    const std::vector<double> xyz = sample_range(&dst.b, e->curvid, r[0], r[1], 64);
    ASSERT_FALSE(xyz.empty()) << id;
    const double* v0 = topo::vertex_at(&dst.b, e->vertid[0])->org;
    const double* v1 = topo::vertex_at(&dst.b, e->vertid[1])->org;
    EXPECT_LT(distance(&xyz[0], v0), kSewTol) << id;
    EXPECT_LT(distance(&xyz[xyz.size() - 3], v1), kSewTol) << id;
    if (e->vertid[0] == e->vertid[1]) {
      ++closed_edges;
      if (type == GCO_PCURVE) {
        EXPECT_DOUBLE_EQ(r[0], c0) << id;
        EXPECT_DOUBLE_EQ(r[1], c1) << id;
      }
      // A closed edge of these solids is a circle of radius 1 or more: it goes round.
      EXPECT_GT(polyline_length(xyz), 6.0) << id;
    }
  }
  const std::string name = c.solid->name;
  if (name.find("cube") == std::string::npos) {
    EXPECT_GT(closed_edges, 0);
  }

  brep_options.surface_facet_tol = kFacetTol;
  face_facet_data d;
  ASSERT_EQ(facet_brep_solid(&dst.b, body, &d), 0);
  ASSERT_GT(d.nfacets, 0);
  EXPECT_LE(meshfix::mesh_border_gap(d), 2 * c.jitter + kFacetTol);
}

INSTANTIATE_TEST_SUITE_P(SolidFixtures, EdgeParamRangeSewn, ::testing::ValuesIn(sewn_cases()),
                         sewn_case_name);
