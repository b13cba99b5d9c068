// Edge points of whole solids through edge processing: on every solid fixture and form, at
// two surface facet tolerances, each edge point's uv on both faces gives one 3D point on the
// edge curve, the chords keep to the curve, and all edges at a vertex share its point id; the
// edge tolerance setting, the vertex fix carried into the points, QV_MAX_FACE_UV, the face
// linkage failure, the uv gap warning and the end-vertex choice of a closed edge.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "brep/facet/curve_sampling.h"
#include "brep/facet/edge_points.h"
#include "brep/facet/edge_processing.h"
#include "brep/facet/ogl_edge_attrs.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/point.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "brep/faces/face_boundary.h"
#include "gco/records/plane.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/solid_fixtures.h"

namespace {

class EdgePoints : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_facet_run();
    unsetenv("QV_MAX_FACE_UV");
  }
  void TearDown() override {
    unsetenv("QV_MAX_FACE_UV");
    reset_edge_processing_state();
    reset_options();
  }
};

template <typename T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}
int type_of(gco_block* b, int id) { return b->slots[id].header->type; }

// The count a one-face edge along the pcurve `curve` reaches over its whole range from one
// span, or -1 when the refinement fails.
double one_span_count(gco_block* b, int curve, int face, double tol) {
  ogl_edge_data e;
  e.curve = curve;
  e.face[0] = face;
  double p[2] = {0.0, 0.0}, c[2] = {0.0, 1.0};
  curve_param_range(rec<gco::pcurve>(b, curve), GCO_PCURVE, &p[0], &p[1]);
  return refine_pcurve_edge_counts(b, e, tol, 1, p, c) == 0 ? c[1] : -1.0;
}

std::vector<double> attr_values(gco_block* b, int id, int32_t code) {
  std::vector<double> v;
  int index = 0;
  if (find_attr_by_code(b, id, code, &index) != 0) return v;
  const attribute& a = slot_attributes(b, id)->items[index];
  for (int i = 0; i < a.count; ++i) v.push_back(a.kind == 'i' ? a.values[i].i : a.values[i].d);
  return v;
}

// Points of the curve at relative parameters.
bool curve_points(gco_block* b, int id, const std::vector<double>& t, std::vector<double>* out) {
  out->assign(3 * t.size(), 0.0);
  const int n = static_cast<int>(t.size());
  switch (type_of(b, id)) {
    case GCO_CONIC: return eval_arc_points(rec<gco::conic>(b, id), n, t.data(), 1, out->data()) == 0;
    case GCO_PCURVE:
      return eval_pcurve_points(rec<gco::pcurve>(b, id), n, t.data(), 1, out->data()) == 0;
    case GCO_STRING: {
      const double* p = rec<gco::string>(b, id)->sections[0].points;
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) (*out)[3 * i + c] = p[c] + t[i] * (p[3 + c] - p[c]);
      return true;
    }
    default: return false;
  }
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

double seg_dist(const double* a, const double* b, const double* p) {
  double ab[3], ap[3], l2 = 0.0, t = 0.0;
  for (int c = 0; c < 3; ++c) {
    ab[c] = b[c] - a[c];
    ap[c] = p[c] - a[c];
    l2 += ab[c] * ab[c];
    t += ab[c] * ap[c];
  }
  t = l2 > 0.0 ? std::fmax(0.0, std::fmin(1.0, t / l2)) : 0.0;
  double f[3] = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
  return dist(f, p);
}

// Checks the edge attributes of a processed solid against its geometry at tolerance T.
void check_solid_edges(gco_block* b, int solid, double T, const char* name) {
  const std::vector<double> header = attr_values(b, solid, OGL_SOL_DATA_HEADER);
  ASSERT_EQ(header.size(), 2u) << name;
  const std::vector<double> list = attr_values(b, solid, OGL_SOL_EDGE_LIST);
  ASSERT_EQ(list.size(), static_cast<size_t>(header[1]));
  std::map<int, std::vector<double>> id_point;  // point id -> 3D point
  for (double de : list) {
    const int eid = static_cast<int>(de);
    auto* er = rec<gco::edge>(b, eid);
    std::vector<double> data = attr_values(b, eid, OGL_EDGE_DATA);
    ASSERT_EQ(data.size(), 6u);
    const int n = static_cast<int>(data[0]);
    std::vector<double> t = attr_values(b, eid, OGL_EDGE_CURVE_T);
    std::vector<double> uv = attr_values(b, eid, OGL_EDGE_UV);
    std::vector<double> ids = attr_values(b, eid, OGL_EDGE_IPTS);
    ASSERT_EQ(t.size(), static_cast<size_t>(n));
    ASSERT_EQ(uv.size(), 4u * n);
    ASSERT_GE(n, 2);
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    EXPECT_DOUBLE_EQ(t[n - 1], 1.0);
    std::vector<double> P;
    ASSERT_TRUE(curve_points(b, er->curvid, t, &P)) << name;
    for (int f = 0; f < er->nface; ++f) {
      auto* face = rec<gco::face>(b, er->faceid[f]);
      std::vector<double> S(3 * n);
      ASSERT_EQ(eval_surface_points(b, face->surfid, n, uv.data() + 2 * n * f, S.data()), 0);
      for (int k = 0; k < n; ++k)
        EXPECT_LT(dist(&S[3 * k], &P[3 * k]), T / 10) << name << " edge " << eid << " face " << f
                                                       << " point " << k;
    }
    // Chords within T / 10 of the curve between them.
    for (int k = 0; k + 1 < n; ++k) {
      std::vector<double> ts, Q;
      for (int s = 1; s < 8; ++s) ts.push_back(t[k] + (t[k + 1] - t[k]) * s / 8.0);
      ASSERT_TRUE(curve_points(b, er->curvid, ts, &Q));
      for (int s = 0; s < 7; ++s)
        EXPECT_LT(seg_dist(&P[3 * k], &P[3 * k + 3], &Q[3 * s]), T / 10) << name << " edge " << eid;
    }
    // One point per id, and each end id at the point of that end.
    for (int k = 0; k < n; ++k) {
      const int id = static_cast<int>(ids[k]);
      auto it = id_point.find(id);
      if (it == id_point.end())
        id_point[id] = {P[3 * k], P[3 * k + 1], P[3 * k + 2]};
      else
        EXPECT_LT(dist(it->second.data(), &P[3 * k]), 1e-9) << name << " id " << id;
    }
  }
  // Every vertex of the solid: the edges it lists share one id at the end that touches it.
  int nvert = 0;
  for (int id = 0; id < b->count; ++id) {
    if (!b->slots[id].header || type_of(b, id) != GCO_VERTEX) continue;
    auto* v = rec<gco::vertex>(b, id);
    std::vector<int> at;
    for (int k = 0; k < v->ncurves; ++k) {
      const int eid = v->edgelist[k];
      std::vector<double> ids = attr_values(b, eid, OGL_EDGE_IPTS);
      std::vector<double> t = attr_values(b, eid, OGL_EDGE_CURVE_T);
      if (ids.empty()) continue;
      std::vector<double> P;
      ASSERT_TRUE(curve_points(b, rec<gco::edge>(b, eid)->curvid, {0.0, 1.0}, &P));
      if (dist(P.data(), v->org) < 1e-6) at.push_back(static_cast<int>(ids.front()));
      if (dist(P.data() + 3, v->org) < 1e-6) at.push_back(static_cast<int>(ids.back()));
    }
    if (at.empty()) continue;
    ++nvert;
    for (int x : at) EXPECT_EQ(x, at[0]) << name << " vertex " << id;
  }
  EXPECT_GT(nvert, 0);
}

TEST_F(EdgePoints, SolidFixturesAtTwoTolerances) {
  for (double T : {0.01, 0.002})
    for (const auto& s : solidfix::all_solid_fixtures()) {
      reset_options();
      brep_options.surface_facet_tol = T;
      facefix::fixture_block fb;
      solidfix::solid_fixture f = s.build(&fb.b, s.form);
      ASSERT_GE(f.solid, 0) << s.name;
      ASSERT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0) << s.name;
      EXPECT_EQ(brep_options.surface_facet_tol, T);
      check_solid_edges(&fb.b, f.solid, T, s.name);
    }
}

// The edges are counted at the edge tolerance of the facet tolerance edge processing is
// given (counting at a tenth of a tenth gave a circle three times its points): the circles
// of a cylinder of radius 1 get the intervals of a chord sag of that tolerance, and a count
// that fails names it.
TEST_F(EdgePoints, EdgeToleranceSetting) {
  struct row {
    double setting, expected;
  } rows[] = {{0.05, 0.001}, {0.004, 0.004}, {-1.0, 0.001}, {0.01, 0.001}, {0.0, 0.001}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.setting);
    brep_options.edge_facet_tol = r.setting;
    EXPECT_DOUBLE_EQ(edge_count_tolerance(0.01), r.expected);
    const int circle = static_cast<int>(std::ceil(2 * M_PI / (2 * std::acos(1.0 - r.expected))));
    for (const bool broken : {false, true}) {
      brep_options.surface_facet_tol = 0.01;
      facefix::fixture_block fb;
      solidfix::solid_fixture f = solidfix::add_upright_cylinder(&fb.b, 1.0, 2.0, solidfix::surface_form::analytic);
      std::vector<int> circles;
      for (int id = 0; id < fb.b.count; ++id)
        if (fb.b.slots[id].header && type_of(&fb.b, id) == GCO_EDGE &&
            type_of(&fb.b, rec<gco::edge>(&fb.b, id)->curvid) == GCO_CONIC)
          circles.push_back(id);
      ASSERT_EQ(circles.size(), 2u);
      if (broken) rec<gco::conic>(&fb.b, rec<gco::edge>(&fb.b, circles[1])->curvid)->type = 'z';
      testlog::captured_log log;
      const int rc = process_solid_edges_ogl(&fb.b, f.solid);
      EXPECT_EQ(brep_options.surface_facet_tol, 0.01);
      if (broken) {
        EXPECT_EQ(rc, -1);
        char tail[96];
        std::snprintf(tail, sizeof tail, " %d to tolerance %f\n",
                      fb.b.slots[rec<gco::edge>(&fb.b, circles[1])->curvid].id, r.expected);
        const std::string text = log.text();
        const std::size_t at = text.find("Error in processing edge curve ");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_NE(text.find(tail, at), std::string::npos) << text;
        continue;
      }
      ASSERT_EQ(rc, 0);
      for (int e : circles)
        EXPECT_EQ(attr_values(&fb.b, e, OGL_EDGE_IPTS).size(), static_cast<std::size_t>(circle + 1));
    }
  }
}

TEST_F(EdgePoints, CubeEdgesOneIntervalAndFixedVertexPoints) {
  brep_options.surface_facet_tol = 0.01;
  facefix::fixture_block fb;
  solidfix::solid_fixture f = solidfix::add_cube(&fb.b, 2.0);
  // A corner 0.001 off its three planes in the model: the edges still meet at one point, the
  // corner on all three planes.
  int moved = -1;
  for (int id = 0; id < fb.b.count && moved < 0; ++id)
    if (type_of(&fb.b, id) == GCO_VERTEX && rec<gco::vertex>(&fb.b, id)->org[0] == 2.0) moved = id;
  ASSERT_GE(moved, 0);
  for (int c = 0; c < 3; ++c) rec<gco::vertex>(&fb.b, moved)->org[c] += 0.001;
  ASSERT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0);
  EXPECT_EQ(attr_values(&fb.b, f.solid, OGL_SOL_DATA_HEADER), (std::vector<double>{6, 12}));
  std::vector<double> list = attr_values(&fb.b, f.solid, OGL_SOL_EDGE_LIST);
  ASSERT_EQ(list.size(), 12u);
  for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1], list[i]);
  for (double de : list) {
    std::vector<double> ids = attr_values(&fb.b, static_cast<int>(de), OGL_EDGE_IPTS);
    ASSERT_EQ(ids.size(), 2u);  // straight edges: the two vertices' ids only
    EXPECT_LT(ids[0], 8);
    EXPECT_LT(ids[1], 8);
  }
  for (int fid : f.faces) {
    EXPECT_EQ(attr_values(&fb.b, fid, OGL_FACE_NEDGES_LIST), std::vector<double>{4});
    EXPECT_EQ(attr_values(&fb.b, fid, OGL_FACE_EDGE_LIST).size(), 8u);
  }
  // The model's vertex is where it was.
  EXPECT_DOUBLE_EQ(rec<gco::vertex>(&fb.b, moved)->org[0], 2.001);
  // Processing again replaces the attributes.
  ASSERT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0);
  int count = 0;
  attributes* l = slot_attributes(&fb.b, f.solid);
  for (int i = 0; i < l->count; ++i) count += l->items[i].code == OGL_SOL_EDGE_LIST;
  EXPECT_EQ(count, 1);
}

TEST_F(EdgePoints, MaxFaceUvCutsOrSkips) {
  // The torus's faces have grids far beyond 50 at this tolerance.
  struct row {
    const char* value;
    int rc;
    const char* message;
  } rows[] = {{"50", 0, "reset to user max (50)"}, {"-50", -1, "- skipping face"}};
  for (const row& r : rows) {
    reset_edge_processing_state();
    setenv("QV_MAX_FACE_UV", r.value, 1);
    brep_options.surface_facet_tol = 0.0005;
    facefix::fixture_block fb;
    solidfix::solid_fixture f = solidfix::add_torus_solid(&fb.b, solidfix::surface_form::srevolution);
    testlog::captured_log log;
    EXPECT_EQ(process_solid_edges_ogl(&fb.b, f.solid), r.rc) << r.value;
    const std::string text = log.text();
    EXPECT_NE(text.find("ERROR: irregular face data (nuvals="), std::string::npos) << text;
    EXPECT_NE(text.find(r.message), std::string::npos) << r.value;
    EXPECT_EQ(attr_values(&fb.b, f.solid, OGL_SOL_DATA_HEADER).empty(), r.rc != 0);
    // Read once a run: a changed variable is not seen until the state is reset.
    setenv("QV_MAX_FACE_UV", "0", 1);
    testlog::captured_log again;
    facefix::fixture_block fb2;
    solidfix::solid_fixture f2 =
        solidfix::add_torus_solid(&fb2.b, solidfix::surface_form::srevolution);
    EXPECT_EQ(process_solid_edges_ogl(&fb2.b, f2.solid), r.rc);
  }
}

TEST_F(EdgePoints, FaceLinkageFailureWritesNothing) {
  brep_options.surface_facet_tol = 0.01;
  facefix::fixture_block fb;
  solidfix::solid_fixture f = solidfix::add_cube(&fb.b, 1.0);
  int eid = -1;
  for (int id = 0; id < fb.b.count && eid < 0; ++id)
    if (type_of(&fb.b, id) == GCO_EDGE) eid = id;
  rec<gco::edge>(&fb.b, eid)->faceid[1] = 0;
  testlog::captured_log log;
  EXPECT_EQ(process_solid_edges_ogl(&fb.b, f.solid), -1);
  EXPECT_NE(log.text().find("Error in face linkage for edge id " + std::to_string(eid) +
                            " - face not defined"),
            std::string::npos)
      << log.text();
  EXPECT_TRUE(attr_values(&fb.b, f.solid, OGL_SOL_DATA_HEADER).empty());
  for (int id = 0; id < fb.b.count; ++id) EXPECT_EQ(slot_attributes(&fb.b, id) == nullptr ||
                                                        slot_attributes(&fb.b, id)->count == 0,
                                                    true);
}

TEST_F(EdgePoints, UnlistedEdgeEndIsRepaired) {
  brep_options.surface_facet_tol = 0.01;
  facefix::fixture_block fb;
  solidfix::solid_fixture f = solidfix::add_cube(&fb.b, 1.0);
  // Drop the first edge from its start vertex's list.
  int eid = -1;
  for (int id = 0; id < fb.b.count && eid < 0; ++id)
    if (type_of(&fb.b, id) == GCO_EDGE) eid = id;
  auto* v = rec<gco::vertex>(&fb.b, rec<gco::edge>(&fb.b, eid)->vertid[0]);
  int k = 0;
  for (int i = 0; i < v->ncurves; ++i)
    if (v->edgelist[i] != eid) v->edgelist[k++] = v->edgelist[i];
  ASSERT_EQ(k, v->ncurves - 1);
  v->ncurves = k;
  ASSERT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0);
  check_solid_edges(&fb.b, f.solid, 0.01, "cube without one link");
}

TEST_F(EdgePoints, ClosedEdgeTakesItsStartFromTheLoop) {
  // The cylinder's circles start and end at their vertex: both distances are 0.
  brep_options.surface_facet_tol = 0.01;
  facefix::fixture_block fb;
  solidfix::solid_fixture f =
      solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0);
  check_solid_edges(&fb.b, f.solid, 0.01, "cylinder");
}

// A sheet of one disc face bounded by two half circles of the unit circle (z = 0, uv = xy).
struct disc_sheet {
  int solid = -1, face = -1, e1 = -1, e2 = -1;
};

disc_sheet add_disc_sheet(gco_block* b) {
  disc_sheet d;
  facefix::add_entity(b, GCO_POINT, 'g', create_point(0));  // ids from 1
  const int plane = facefix::add_entity(b, GCO_PLANE, 'g', create_plane(0));
  const double c[3] = {0, 0, 0}, I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double kPi = 3.14159265358979323846;
  const int a1 = facefix::add_entity(b, GCO_CONIC, 'g', create_conic(200, c, 1.0, 0.0, kPi, I));
  const int a2 = facefix::add_entity(b, GCO_CONIC, 'g', create_conic(200, c, 1.0, kPi, 2 * kPi, I));
  const double p0[3] = {1, 0, 0}, p1[3] = {-1, 0, 0};
  const int first = b->count;  // vertices first + 0, 1; edges + 2, 3; face + 4; solid + 5
  const int32_t el[2] = {first + 2, first + 3};
  facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p0, first + 5, 2, el));
  facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p1, first + 5, 2, el));
  const int32_t f[1] = {first + 4}, v01[2] = {first, first + 1}, v10[2] = {first + 1, first};
  d.e1 = facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, a1, 1, f, v01));
  d.e2 = facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, a2, 1, f, v10));
  gco::face* fr = create_face(2100, first + 5, plane, 1, 2, 1);
  fr->nedges[0] = 2;
  fr->edgeptr[0] = d.e1;
  fr->edgeptr[1] = d.e2;
  d.face = facefix::add_entity(b, GCO_FACE, 'g', fr);
  const int32_t nf[1] = {1};
  d.solid = facefix::add_entity(b, GCO_BSOLID, 'n', create_bsolid(2400, 1, 1, nf, f));
  return d;
}

TEST_F(EdgePoints, OneFaceSheetCrossingCutAtTheJunction) {
  brep_options.surface_facet_tol = 0.01;
  facefix::fixture_block fb;
  disc_sheet d = add_disc_sheet(&fb.b);
  ASSERT_EQ(generate_face_edge_data(&fb.b, d.face, 1e-6, 0), 0);
  ASSERT_EQ(process_solid_edges_ogl(&fb.b, d.solid), 0);
  const int n1 = static_cast<int>(attr_values(&fb.b, d.e1, OGL_EDGE_DATA)[0]);
  const int n2 = static_cast<int>(attr_values(&fb.b, d.e2, OGL_EDGE_DATA)[0]);
  ASSERT_GT(n1, 4);
  // The second half circle's uv curve turned back by one and a half steps of the first: its
  // first chord crosses the first's last but one, next to their junction.
  const double a = -1.5 * 3.14159265358979323846 / (n1 - 1), ca = std::cos(a), sa = std::sin(a);
  gco::pcurve* uc = rec<gco::face>(&fb.b, d.face)->edgecurve[1];
  auto turn = [&](double* p) {
    const double x = p[0], y = p[1];
    p[0] = ca * x - sa * y;
    p[1] = sa * x + ca * y;
  };
  turn(uc->origin);
  for (int i = 0; i < uc->npoints; ++i) turn(uc->points + 4 * i);
  testlog::captured_log log;
  ASSERT_EQ(process_solid_edges_ogl(&fb.b, d.solid), 0);
  EXPECT_NE(log.text().find("Number of intersections = 1"), std::string::npos) << log.text();
  std::vector<double> d1 = attr_values(&fb.b, d.e1, OGL_EDGE_DATA);
  std::vector<double> ids1 = attr_values(&fb.b, d.e1, OGL_EDGE_IPTS);
  std::vector<double> t1 = attr_values(&fb.b, d.e1, OGL_EDGE_CURVE_T);
  EXPECT_EQ(d1[0], n1 - 1);  // the point before the junction is dropped
  EXPECT_EQ(d1[1], n1 - 1);
  EXPECT_EQ(attr_values(&fb.b, d.e2, OGL_EDGE_DATA)[0], n2);
  ASSERT_EQ(ids1.size(), static_cast<size_t>(n1 - 1));
  EXPECT_EQ(t1.back(), 1.0);  // the junction keeps its parameter and point id
  EXPECT_EQ(ids1.back(), attr_values(&fb.b, d.e2, OGL_EDGE_IPTS).front());
  EXPECT_EQ(attr_values(&fb.b, d.e1, OGL_EDGE_UV).size(), 4u * (n1 - 1));
}

TEST_F(EdgePoints, BulgingFaceRaisesTheCount) {
  // A straight pcurve chord 20.5 x long across a cylinder whose surface between the chord's
  // ends lies 4.2 x off it: sqrt(4.2) and 0.1 x 20.5 both give two more points.
  const double x = 0.001, half = 10.25 * x, sag = 4.2 * x;
  const double R = (half * half + sag * sag) / (2 * sag), h = std::asin(half / R);
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const double C[3] = {0, 0, 0}, X[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  const int cyl = facefix::add_entity(&fb.b, GCO_CYLINDER, 'g', create_cylinder(3000, R, C, X, A));
  const double pts[8] = {R * std::cos(h), -R * std::sin(h), 0.5, 1,
                         R * std::cos(h), R * std::sin(h), 0.5, 1};
  const int line = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', create_pcurve(700, 1, 2, pts));
  gco::face* fr = create_face(2100, 0, cyl, 1, 1, 1);
  const int face = facefix::add_entity(&fb.b, GCO_FACE, 'g', fr);
  EXPECT_DOUBLE_EQ(one_span_count(&fb.b, line, face, x), 3.0);
  // Within the tolerance of the chord: nothing added.
  EXPECT_DOUBLE_EQ(one_span_count(&fb.b, line, face, 5 * x), 1.0);
}

namespace {
// A cylinder of radius R (after a point, so that its id is not its index) and the uv and
// model points (four values each) of an arc round it: K short steps, then one long one of
// 2 half.
void add_sag_arc_cylinder(facefix::fixture_block* fb, double R, int K, double half, int* cyl,
                          std::vector<double>* uv4, std::vector<double>* xyz4) {
  facefix::add_entity(&fb->b, GCO_POINT, 'g', create_point(0));
  const double C[3] = {0, 0, 0}, X[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  *cyl = facefix::add_entity(&fb->b, GCO_CYLINDER, 'g', create_cylinder(3000, R, C, X, A));
  for (int i = 0; i <= K; ++i) {
    const double uv[2] = {0.0, i < K ? 0.05 * i : 0.05 * (K - 1) + 2 * half};
    double q[3];
    ASSERT_EQ(eval_surface_points(&fb->b, *cyl, 1, uv, q), 0);
    uv4->insert(uv4->end(), {uv[0], uv[1], 0.0, 1.0});
    xyz4->insert(xyz4->end(), {q[0], q[1], q[2], 1.0});
  }
}
}  // namespace

TEST_F(EdgePoints, PointsAddedForASagGoWhereTheFaceSags) {
  // An arc round a cylinder face whose model-space curve is a coarse polyline through
  // points of it: nine short chords within the tolerance, then one long chord whose face
  // lies 16.5 x off it. The points asked for there must land there, not be spread over the
  // whole edge: the face's border through the edge's points keeps within the tolerance of
  // the edge (its uv curve on the surface) along its whole length.
  const double x = 0.001, R = 1.0, half = std::acos(1.0 - 16.5 * x);
  facefix::fixture_block fb;
  const int K = 10;
  std::vector<double> uv4, xyz4;
  int cyl = -1;
  ASSERT_NO_FATAL_FAILURE(add_sag_arc_cylinder(&fb, R, K, half, &cyl, &uv4, &xyz4));
  const int curve = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', create_pcurve(700, 1, K + 1, xyz4.data()));
  gco::face* fr = create_face(2100, 0, cyl, 1, 1, 1);
  fr->nedges[0] = 1;
  fr->edgecurve[0] = create_pcurve(700, 1, K + 1, uv4.data());
  const int face = facefix::add_entity(&fb.b, GCO_FACE, 'g', fr);
  ogl_edge_data e;
  e.curve = curve;
  e.face[0] = face;
  std::vector<double> V, P;
  std::vector<int> F;
  int n = 0;
  brep_options.surface_facet_tol = x;  // as counting sets it
  ASSERT_EQ(sample_nurbs_curve(rec<gco::pcurve>(&fb.b, curve), &V, &P, &F, &n), 0);
  ASSERT_EQ(refine_pcurve_edge_counts(&fb.b, e, x, n, P.data(), V.data()), 0);
  const int m = static_cast<int>(std::ceil(V[n] - 0.01));
  std::vector<double> pts(3 * (m + 1)), t(m + 1);
  ASSERT_EQ(compute_pcurve_edge_points(&fb.b, e, x, m, pts.data(), t.data()), 0);
  // The border on the face: the surface at the uv curve's points of the edge parameters.
  auto on_face = [&](double s, double* q) {
    double uv[3];
    ASSERT_EQ(eval_pcurve_points(fr->edgecurve[0], 1, &s, 1, uv), 0);
    ASSERT_EQ(eval_surface_points(&fb.b, cyl, 1, uv, q), 0);
  };
  std::vector<double> border(3 * (m + 1));
  for (int i = 0; i <= m; ++i) on_face(t[i], &border[3 * i]);
  double worst = 0.0, at = 0.0;
  for (int i = 0; i < m; ++i)
    for (int j = 1; j < 16; ++j) {
      const double s = t[i] + j / 16.0 * (t[i + 1] - t[i]);
      double q[3];
      on_face(s, q);
      const double d = seg_dist(&border[3 * i], &border[3 * i + 3], q);
      if (d > worst) worst = d, at = s;
    }
  EXPECT_LE(worst, x) << "at relative parameter " << at << " of " << m << " intervals";
}

TEST_F(EdgePoints, PlacingTakesTheCountsWalkOnlyWhileWhatItReadIsUnchanged) {
  // The count keeps its walk of the span table for the placing, and the face grids' surface
  // fitting between them may change the face's surface or its uv curves while the edge's
  // own curve, and so its table, stays: the placing from the kept walk gives the bits of a
  // walk of its own on the records as they are then. Arc of the sag test above; the edge's
  // curve a quadratic through its points with a double knot, whose table the sampler's
  // tolerance and continuity switch change.
  const double x = 0.001, half = std::acos(1.0 - 16.5 * x);
  const int K = 10;
  enum change { none, radius, uv_point, tolerance, sampler_tolerance, force };
  for (const change c : {none, radius, uv_point, tolerance, sampler_tolerance, force}) {
    SCOPED_TRACE(c);
    facefix::fixture_block fb;
    std::vector<double> uv4, xyz4;
    int cyl = -1;
    ASSERT_NO_FATAL_FAILURE(add_sag_arc_cylinder(&fb, 1.0, K, half, &cyl, &uv4, &xyz4));
    const double knots[K + 2] = {0, 0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 8}, origin[3] = {0, 0, 0},
                 ext[2] = {0, 8};
    const int curve = facefix::add_entity(
        &fb.b, GCO_PCURVE, 'g',
        create_pcurve(702, 2, K + 1, xyz4.data(), knots, origin, 0, ext, 0, 0, 0, 0, 0));
    gco::face* fr = create_face(2100, 0, cyl, 1, 1, 1);
    fr->nedges[0] = 1;
    fr->edgecurve[0] = create_pcurve(700, 1, K + 1, uv4.data());
    const int face = facefix::add_entity(&fb.b, GCO_FACE, 'g', fr);
    const int32_t ef[1] = {face}, ev[2] = {0, 0};
    fr->edgeptr[0] = facefix::add_entity(&fb.b, GCO_EDGE, 'g', create_edge(2200, curve, 1, ef, ev));
    ogl_edge_data e;
    e.curve = curve;
    e.face[0] = face;
    brep_options.force = 0;
    brep_options.surface_facet_tol = x;  // as counting sets it
    kept_edge_walk kept;
    const int m = count_pcurve_edge_points(&fb.b, e, x, &kept);
    ASSERT_GT(m, K);
    ASSERT_EQ(kept.tol, x);
    std::vector<double> before(3 * (m + 1)), bt(m + 1);
    ASSERT_EQ(compute_pcurve_edge_points(&fb.b, e, x, m, before.data(), bt.data(), &kept), 0);

    double place_tol = x;
    if (c == radius) rec<gco::cylinder>(&fb.b, cyl)->radius = 2.0;
    if (c == uv_point) fr->edgecurve[0]->points[4 * K + 1] += half;
    if (c == tolerance) place_tol = 0.5 * x;
    if (c == force) brep_options.force = 1;
    brep_options.surface_facet_tol = c == sampler_tolerance ? 0.25 * x : place_tol;
    std::vector<double> kp(before.size()), kt(bt.size()), fp(before.size()), ft(bt.size());
    ASSERT_EQ(compute_pcurve_edge_points(&fb.b, e, place_tol, m, kp.data(), kt.data(), &kept), 0);
    ASSERT_EQ(compute_pcurve_edge_points(&fb.b, e, place_tol, m, fp.data(), ft.data()), 0);
    brep_options.force = 0;
    EXPECT_EQ(kp, fp);
    EXPECT_EQ(kt, ft);
    // Each change moves the walk's points: a walk kept across it would place them wrongly.
    if (c != none) {
      EXPECT_NE(ft, bt);
    }
  }
}

TEST_F(EdgePoints, EveryChordOfALongWalkGetsThePointsItAsksFor) {
  // A helix of about twelve turns round a cylinder face, walked as one table interval of 400
  // points: the face lies 4.5 x off every chord, each asking for two more points. The last
  // chords get theirs as the first do: the border through the raised table's points keeps
  // within the tolerance of the edge along its whole length.
  const double x = 0.001, R = 1.0, theta = 2 * std::acos(1.0 - 4.5 * x);
  const int N = 400;
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const double C[3] = {0, 0, 0}, X[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  const int cyl = facefix::add_entity(&fb.b, GCO_CYLINDER, 'g', create_cylinder(3000, R, C, X, A));
  const double uv4[8] = {0.0, 0.0, 0.0, 1.0, 2.0, N * theta, 0.0, 1.0};
  double xyz4[8] = {0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(eval_surface_points(&fb.b, cyl, 1, uv4, xyz4), 0);
  ASSERT_EQ(eval_surface_points(&fb.b, cyl, 1, uv4 + 4, xyz4 + 4), 0);
  const int curve = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', create_pcurve(700, 1, 2, xyz4));
  gco::face* fr = create_face(2100, 0, cyl, 1, 1, 1);
  fr->nedges[0] = 1;  // one use, so the walk takes the points through its uv curve
  fr->edgecurve[0] = create_pcurve(700, 1, 2, uv4);
  const int face = facefix::add_entity(&fb.b, GCO_FACE, 'g', fr);
  ogl_edge_data e;
  e.curve = curve;
  e.face[0] = face;
  e.position[0] = 0;
  double p[2] = {0.0, 1.0}, c[2] = {0.0, static_cast<double>(N)};
  curve_param_range(rec<gco::pcurve>(&fb.b, curve), GCO_PCURVE, &p[0], &p[1]);
  std::vector<double> fine;
  ASSERT_EQ(refine_pcurve_edge_counts(&fb.b, e, x, 1, p, c, &fine), 0);
  const int nf = static_cast<int>(fine.size() / 2);
  ASSERT_GE(nf, 2);
  std::vector<double> fp(nf), fc(nf);
  for (int i = 0; i < nf; ++i) fp[i] = fine[2 * i], fc[i] = fine[2 * i + 1];
  EXPECT_DOUBLE_EQ(fc.back(), c[1]);
  const int m = static_cast<int>(std::ceil(c[1] - 0.01));
  std::vector<double> t(m + 1);
  invert_sample_counts(nf - 1, fc.data(), fp.data(), m, t.data());
  auto on_face = [&](double s, double* q) {
    const double r = (s - p[0]) / (p[1] - p[0]);
    double uv[3];
    ASSERT_EQ(eval_pcurve_points(fr->edgecurve[0], 1, &r, 1, uv), 0);
    ASSERT_EQ(eval_surface_points(&fb.b, cyl, 1, uv, q), 0);
  };
  std::vector<double> border(3 * (m + 1));
  for (int i = 0; i <= m; ++i) on_face(t[i], &border[3 * i]);
  double worst = 0.0, at = 0.0;
  for (int i = 0; i < m; ++i)
    for (int j = 1; j < 8; ++j) {
      const double s = t[i] + j / 8.0 * (t[i + 1] - t[i]);
      double q[3];
      on_face(s, q);
      const double d = seg_dist(&border[3 * i], &border[3 * i + 3], q);
      if (d > worst) worst = d, at = s;
    }
  EXPECT_LE(worst, x) << "at parameter " << at << " of " << m << " intervals";
}

TEST_F(EdgePoints, PlaneFaceRaisesTheCountByItsCurvesOwnSag) {
  // A plane's middle between two edge points lies on their chord, so on a plane the count
  // rises by the curve's own sag, measured at the walk's tolerance: a Bezier arc 205 x long
  // whose middle lies 42 x off its chord gets min(sqrt(42), 20.5) = 6 points more, one 9 x
  // off min(3, 20.5) = 3; an arc within x, or a straight Bezier, none.
  const double x = 0.001, L = 205 * x;
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane = facefix::add_entity(&fb.b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, o, u, v));
  const int face = facefix::add_entity(&fb.b, GCO_FACE, 'g', create_face(2100, 0, plane, 1, 1, 1));
  const struct {
    double sag;
    double count;
  } cases[] = {{42 * x, 7.0}, {9 * x, 4.0}, {0.9 * x, 1.0}, {0.0, 1.0}};
  for (const auto& k : cases) {
    // The middle control point twice the sag off the chord puts the arc's middle at the sag.
    const double pts[12] = {0, 0, 0, 1, L / 2, 2 * k.sag, 0, 1, L, 0, 0, 1};
    const int arc = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', create_pcurve(701, 2, 3, pts));
    EXPECT_DOUBLE_EQ(one_span_count(&fb.b, arc, face, x), k.count) << "sag " << k.sag;
  }
}

TEST_F(EdgePoints, UvGapBetweenUsesIsWarned) {
  // The cube's first face with its second use's uv curve moved off its neighbour's end: a gap
  // of 0.15 beside curves of length 1 is warned, one of 0.05 is not.
  for (double gap : {0.15, 0.05}) {
    brep_options.surface_facet_tol = 0.01;
    facefix::fixture_block fb;
    solidfix::solid_fixture f = solidfix::add_cube(&fb.b, 1.0);
    gco::pcurve* uc = rec<gco::face>(&fb.b, f.faces[0])->edgecurve[1];
    uc->origin[0] += 0.6 * gap;
    uc->origin[1] += 0.8 * gap;
    std::vector<ogl_edge_data> edges(12);
    std::vector<ogl_face_data> faces(6);
    std::vector<int> map(static_cast<size_t>(fb.b.count), -10);
    int E = 0, V = 0;
    mark_solid_topology(&fb.b, fb.b.count, f.faces.data(), 6, map.data(), &E, &V);
    ASSERT_EQ(E, 12);
    ASSERT_EQ(V, 8);
    ASSERT_EQ(build_ogl_edges(&fb.b, fb.b.count, map.data(), edges.data()), 0);
    testlog::captured_log log;
    ASSERT_EQ(build_ogl_faces(&fb.b, f.faces.data(), 6, fb.b.count, map.data(), 12,
                              edges.data(), faces.data()),
              0);
    const std::string t = log.text();
    const bool warned =
        t.find("Warning - face parametric edge curve discontuity - face") != std::string::npos;
    EXPECT_EQ(warned, gap > 0.1) << t;
    if (gap > 0.1) {
      EXPECT_NE(t.find(" edge 2\n"), std::string::npos) << t;
    }
    for (const ogl_edge_data& e : edges)
      for (int k = 0; k < 2; ++k) EXPECT_TRUE(e.face_index[k] >= 0 && e.face_index[k] < 6);
  }
}

}  // namespace
