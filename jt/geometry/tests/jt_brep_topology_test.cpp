// JT B-rep topology of GCO solids, faces and standalone surfaces: read back from the JT
// stand-in's dump, rebuilt by Open CASCADE (each face valid, its area the closed form) and
// sampled (every coedge's UV curve on its JT surface lies on its JT edge).

#include "jt/geometry/jt_brep_topology.h"

#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/bsolid.h"
#include "gco/records/cylinder.h"
#include "gco/records/plane.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/file_writer.h"
#include "gco/records/design.h"
#include "geometry/surfaces/surface_range.h"
#include "gco/records/psurface.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_recorders.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/geometry/jt_writers.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/face_fixtures.h"
#include "support/occt_oracle.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/jt_dump_geometry.h"
#include "support/jt_dump_topology.h"
#include "support/solid_fixtures.h"
#include "testsupport/occt_import.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kNode = 7;
// Fitting tolerance of the uv curves made again on a face's new surface.
constexpr double kUvFitTol = 5e-5;

using facefix::add_entity;
using facefix::fixture_block;

struct recorded {
  int he_id, kind, node;
};
std::vector<std::pair<int, int>> pairs;
std::vector<recorded> members;

struct Topology : ::testing::Test {
  jt_recorders_rec saved = jt_recorders;
  jt_options_rec saved_options = jt_options;
  fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    jtk_reset();
    reset_jt_run_values();
    reset_run_state();
    pairs.clear();
    members.clear();
    jt_recorders.add_mapping_pair = [](int he, int node) { pairs.push_back({he, node}); };
    jt_recorders.add_to_selection_sets = [](const attributes*, int id, int kind, int node) {
      members.push_back({id, kind, node});
      return 0;
    };
    jt_recorders.face_material = nullptr;
  }
  void TearDown() override {
    jt_recorders = saved;
    jt_options = saved_options;
    reset_jt_run_values();
    reset_run_state();
    jtk_reset();
  }
  gco::face* face(int id) { return static_cast<gco::face*>(b->slots[id].record); }
};

int count_of_text(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Largest distance of the coedge's UV curve, carried onto its face's JT surface, from the
// JT edge's XYZ curve.
double coedge_gap(const jttopo::face& f, const jttopo::coedge& c, const std::vector<jtdump::nurbs>& all) {
  Handle(Geom_BSplineSurface) s = jtdump::occt_surface(*jttopo::geometry(all, f.surface));
  Handle(Geom2d_BSplineCurve) uv = jtdump::occt_uv_curve(*jttopo::geometry(all, c.uv));
  Handle(Geom_BSplineCurve) e = jtdump::occt_curve(*jttopo::geometry(all, c.xyz));
  double worst = 0;
  for (int i = 0; i <= 16; ++i) {
    const double t = uv->FirstParameter() + (uv->LastParameter() - uv->FirstParameter()) * i / 16;
    const gp_Pnt2d q = uv->Value(t);
    const gp_Pnt p = s->Value(q.X(), q.Y());
    GeomAPI_ProjectPointOnCurve proj(p, e);
    double d = proj.NbPoints() ? proj.LowerDistance() : 1e9;
    d = std::min({d, p.Distance(e->StartPoint()), p.Distance(e->EndPoint())});
    worst = std::max(worst, d);
  }
  return worst;
}

double face_area(const TopoDS_Face& f) {
  GProp_GProps g;
  BRepGProp::SurfaceProperties(f, g, 1e-9);
  return std::fabs(g.Mass());
}

TEST_F(Topology, CubeAndCylinderRebuildAsValidFacesWithClosedFormAreas) {
  const double r = 0.75, h = 2.0;
  struct {
    const char* name;
    solidfix::solid_fixture fx;
    std::vector<double> areas, tols;  // ascending
  } cases[] = {
      {"cube", solidfix::add_cube(b, 1.0), std::vector<double>(6, 1.0), std::vector<double>(6, 1e-9)},
      // A disc's rim is a fitted uv curve: its area is good to the fit along the rim.
      {"cylinder", solidfix::add_upright_cylinder(b, r, h, solidfix::surface_form::analytic),
       {kPi * r * r, kPi * r * r, 2 * kPi * r * h}, {2 * kPi * r * kUvFitTol, 2 * kPi * r * kUvFitTol, 1e-6}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.fx.solid, 0);
    jtk_reset();
    pairs.clear();
    members.clear();
    // One face turned against its surface: it alone is reversed.
    face(c.fx.faces[0])->dirn = -face(c.fx.faces[0])->dirn;
    // The GCO uses before the writer changes anything.
    std::vector<std::vector<int>> edge_he, dirs;
    std::vector<int> dirn;
    for (int fid : c.fx.faces) {
      const gco::face* f = face(fid);
      std::vector<int> he, d;
      for (int k = 0; k < face_edge_use_count(f); ++k) {
        he.push_back(f->edgeptr[k] > 0 ? b->slots[f->edgeptr[k]].id : -1);
        d.push_back(f->direction[k]);
      }
      edge_he.push_back(he);
      dirs.push_back(d);
      dirn.push_back(f->dirn);
    }
    int status = -5;
    JtkRegion* region = WR_Solid_to_JT(b, c.fx.solid, &status, nullptr, kNode);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(status, 0);
    const std::string dump = jtk_dump();
    const auto all = jtdump::geometry_of(dump);
    const auto regions = jttopo::regions_of(dump);
    ASSERT_EQ(regions.size(), 1u);
    ASSERT_EQ(regions[0].shells.size(), 1u);
    const auto& faces = regions[0].shells[0].faces;
    ASSERT_EQ(faces.size(), c.fx.faces.size());
    std::vector<double> got;
    for (size_t i = 0; i < faces.size(); ++i) {
      const auto& f = faces[i];
      EXPECT_EQ(f.id, b->slots[c.fx.faces[i]].id);
      EXPECT_EQ(f.reversed, dirn[i] < 0) << "face " << i;
      ASSERT_EQ(f.loops.size(), 1u);
      EXPECT_EQ(f.loops[0].type, 1);
      ASSERT_EQ(f.loops[0].coedges.size(), edge_he[i].size());
      for (size_t k = 0; k < edge_he[i].size(); ++k) {
        const auto& ce = f.loops[0].coedges[k];
        EXPECT_EQ(ce.edge_id, edge_he[i][k]);
        EXPECT_EQ(ce.sense, dirs[i][k]);
        // Within the fitting tolerance of the uv curves made on the JT surface.
        EXPECT_LT(coedge_gap(f, ce, all), kUvFitTol) << "face " << i << " use " << k;
      }
      TopoDS_Face of;
      std::string why;
      ASSERT_TRUE(jttopo::occt_face(f, all, &of, &why)) << why;
      EXPECT_TRUE(BRepCheck_Analyzer(of).IsValid()) << "face " << i;
      got.push_back(face_area(of));
    }
    std::sort(got.begin(), got.end());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.areas[i], c.tols[i]);
    // Every face and every edge use recorded with the part's node; the body once.
    std::set<int> face_pairs;
    for (auto [he, node] : pairs) {
      EXPECT_EQ(node, kNode);
      face_pairs.insert(he);
    }
    for (size_t i = 0; i < faces.size(); ++i) EXPECT_TRUE(face_pairs.count(faces[i].id));
    int bodies = 0;
    for (const auto& m : members) bodies += m.kind == JT_BODY_MEMBER_KIND && m.he_id == b->slots[c.fx.solid].id;
    EXPECT_EQ(bodies, 1);
  }
}

// Hand-made topology: vertices, edges on strings and arcs, faces with their uv curves.
int vtx(gco_block* b, double x, double y, double z) {
  const double p[3] = {x, y, z};
  return add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr));
}
int edge_on(gco_block* b, int type, void* curve, int v0, int v1) {
  const int c = add_entity(b, type, 'g', curve);
  gco::edge* e = create_edge(0);
  e->curvid = c;
  e->nface = 1;
  e->vertid[0] = v0;
  e->vertid[1] = v1;
  return add_entity(b, GCO_EDGE, 'g', e);
}
gco::string* seg(const gco::vertex* a, const gco::vertex* c) {
  const double pts[6] = {a->org[0], a->org[1], a->org[2], c->org[0], c->org[1], c->org[2]};
  return create_string({{301, 2, pts}});
}
int line_edge(gco_block* b, int v0, int v1) {
  return edge_on(b, GCO_STRING,
                 seg(static_cast<gco::vertex*>(b->slots[v0].record), static_cast<gco::vertex*>(b->slots[v1].record)),
                 v0, v1);
}
// Arc of the unit circle about (0, 0, z) from a0 to a1.
int arc_edge(gco_block* b, double z, double a0, double a1, int v0, int v1) {
  const double c[3] = {0, 0, z}, I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return edge_on(b, GCO_CONIC, create_conic(200, c, 1.0, a0, a1, I), v0, v1);
}
gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  const double pts[8] = {u0, v0, 0.0, 1.0, u1, v1, 0.0, 1.0};
  const double knots[2] = {0.0, 1.0};
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {0.0, 1.0};
  return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 1, 0);
}
struct use {
  int edge, dir;
  double u0, v0, u1, v1;
};
int add_face(gco_block* b, int surface, const std::vector<std::vector<use>>& loops, int dirn = 1) {
  int n = 0;
  for (const auto& l : loops) n += static_cast<int>(l.size());
  gco::face* f = create_face(2100, 0, surface, static_cast<int>(loops.size()), n, dirn);
  int k = 0;
  for (size_t i = 0; i < loops.size(); ++i) {
    f->nedges[i] = static_cast<int>(loops[i].size());
    for (const use& u : loops[i]) {
      f->edgeptr[k] = u.edge;
      f->direction[k] = u.dir;
      f->edgecurve[k++] = uv_line(u.u0, u.v0, u.u1, u.v1);
    }
  }
  return add_entity(b, GCO_FACE, 'g', f);
}
int add_sheet(gco_block* b, const std::vector<int>& faces) {
  const int32_t nf[1] = {static_cast<int32_t>(faces.size())};
  const int id = add_entity(b, GCO_OSOLID, 'n', create_bsolid(2400, 1, 1, nf, faces.data()));
  for (int f : faces) static_cast<gco::face*>(b->slots[f].record)->solid = id;
  return id;
}
// A square face [u0, u0 + 1] x [v0, v0 + 1] on the plane z = 0 (uv = xy).
int square_on_plane(gco_block* b, int plane, double u0, double v0) {
  const int a = vtx(b, u0, v0, 0), c = vtx(b, u0 + 1, v0, 0), d = vtx(b, u0 + 1, v0 + 1, 0), e = vtx(b, u0, v0 + 1, 0);
  const int e0 = line_edge(b, a, c), e1 = line_edge(b, c, d), e2 = line_edge(b, d, e), e3 = line_edge(b, e, a);
  return add_face(b, plane, {{{e0, 1, u0, v0, u0 + 1, v0},
                              {e1, 1, u0 + 1, v0, u0 + 1, v0 + 1},
                              {e2, 1, u0 + 1, v0 + 1, u0, v0 + 1},
                              {e3, 1, u0, v0 + 1, u0, v0}}});
}

// Every coedge of every face within tol of its edge; the faces' surfaces.
std::vector<jtdump::nurbs> check_faces_on_edges(const std::string& dump, size_t faces, double tol) {
  const auto all = jtdump::geometry_of(dump);
  const auto regions = jttopo::regions_of(dump);
  std::vector<jtdump::nurbs> surfaces;
  EXPECT_EQ(regions.size(), 1u);
  if (regions.size() != 1 || regions[0].shells.size() != 1) return surfaces;
  EXPECT_EQ(regions[0].shells[0].faces.size(), faces);
  for (const auto& f : regions[0].shells[0].faces) {
    for (const auto& l : f.loops)
      for (const auto& c : l.coedges) EXPECT_LT(coedge_gap(f, c, all), tol) << "face " << f.id;
    surfaces.push_back(*jttopo::geometry(all, f.surface));
  }
  return surfaces;
}

TEST_F(Topology, OneSurfaceHoldsEveryFaceOnIt) {
  // With no_fixup_face too: the later face's curves are made again on the converted surface.
  for (int fixup : {1, 0}) {
    SCOPED_TRACE(fixup);
    jt_options.fixup_face = fixup;
    jtk_reset();
    fixture_block local;
    gco_block* b = &local.b;
    // Two squares with disjoint uv boxes on one plane.
    const double org[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    const int plane = add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, org, X, Y));
    const int fa = square_on_plane(b, plane, 0, 0), fb = square_on_plane(b, plane, 2, 0.5);
    const int sheet = add_sheet(b, {fa, fb});
    int status = -5;
    ASSERT_NE(WR_Solid_to_JT(b, sheet, &status, nullptr, kNode), nullptr);
    auto surfaces = check_faces_on_edges(jtk_dump(), 2, 1e-7);
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[0].points, surfaces[1].points);

    // Two half faces on one cylinder (radius 1 about the z axis, height 0..1).
    jtk_reset();
    const double x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    const int cyl = add_entity(b, GCO_CYLINDER, 'g', create_cylinder(3000, 1.0, org, x, z));
    const int p0 = vtx(b, 1, 0, 0), q0 = vtx(b, -1, 0, 0), p1 = vtx(b, 1, 0, 1), q1 = vtx(b, -1, 0, 1);
    const int lo_a = arc_edge(b, 0, 0, kPi, p0, q0), lo_b = arc_edge(b, 0, kPi, 2 * kPi, q0, p0);
    const int hi_a = arc_edge(b, 1, 0, kPi, p1, q1), hi_b = arc_edge(b, 1, kPi, 2 * kPi, q1, p1);
    const int at0 = line_edge(b, p0, p1), atpi = line_edge(b, q0, q1);
    const int ha = add_face(b, cyl, {{{lo_a, 1, 0, 0, 0, kPi}, {atpi, 1, 0, kPi, 1, kPi}, {hi_a, -1, 1, kPi, 1, 0},
                                      {at0, -1, 1, 0, 0, 0}}});
    const int hb = add_face(b, cyl, {{{lo_b, 1, 0, kPi, 0, 2 * kPi}, {at0, 1, 0, 2 * kPi, 1, 2 * kPi},
                                      {hi_b, -1, 1, 2 * kPi, 1, kPi}, {atpi, -1, 1, kPi, 0, kPi}}});
    const int band = add_sheet(b, {ha, hb});
    ASSERT_NE(WR_Solid_to_JT(b, band, &status, nullptr, kNode), nullptr);
    surfaces = check_faces_on_edges(jtk_dump(), 2, 1e-7);
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[0].points, surfaces[1].points);
  }
}

// The shell's faces in the dump (one region, one shell).
std::vector<jttopo::face> shell_faces(const std::string& dump) {
  const auto regions = jttopo::regions_of(dump);
  if (regions.size() != 1 || regions[0].shells.size() != 1) return {};
  return regions[0].shells[0].faces;
}

TEST_F(Topology, FacesThatCannotBeMadeAreLeftOutAndReported) {
  const double org[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  const int plane = add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, org, X, Y));
  const int good = square_on_plane(b, plane, 0, 0);
  // No uv curves, and an edge whose curve is a point: every rung fails.
  const int ladder = square_on_plane(b, plane, 2, 0);
  gco::face* f = face(ladder);
  for (int k = 0; k < face_edge_use_count(f); ++k) free_pcurve(&f->edgecurve[k]);
  static_cast<gco::edge*>(b->slots[f->edgeptr[0]].record)->curvid = add_entity(b, GCO_POINT, 'g', create_point(0));
  // A face whose surface is no surface at all.
  const int unknown = square_on_plane(b, plane, 4, 0);
  face(unknown)->surfid = add_entity(b, GCO_POINT, 'g', create_point(0));
  const int sheet = add_sheet(b, {good, ladder, unknown});
  testsupport::run_log_capture log;
  int status = -5;
  ASSERT_NE(WR_Solid_to_JT(b, sheet, &status, nullptr, kNode), nullptr);
  EXPECT_EQ(status, -1);  // the solid lost two faces
  const auto faces = shell_faces(jtk_dump());
  ASSERT_EQ(faces.size(), 1u) << log.str();
  EXPECT_EQ(faces[0].id, b->slots[good].id);
  const std::string id = std::to_string(ladder);
  for (const char* tol : {"1e-6", "1e-4", "1e-2"})
    EXPECT_TRUE(log.has("failed to generate face " + id + " curves tol " + tol + " mm \n")) << log.str();
  EXPECT_TRUE(log.has("Unable to make 2D curves omit face " + id + "\n"));
  for (int left_out : {ladder, unknown})
    EXPECT_TRUE(log.has("Face " + std::to_string(left_out) + " of solid " + std::to_string(sheet) +
                        " left out of the JT B-rep\n"))
        << log.str();
  EXPECT_FALSE(log.has("successfully generated face"));
  EXPECT_EQ(run_status.write_status, 1);  // from the face on no surface
}

TEST_F(Topology, DegenerateUsesTakeTheirVertexFromTheirOwnLoop) {
  solidfix::solid_fixture cube = solidfix::add_cube(b, 1.0);
  ASSERT_GE(cube.solid, 0);
  // The faces lie on a NURBS patch on 0..1 and keep their uv curves as given: a point use
  // whose neighbours meet would otherwise be taken out of its loop when curves are made.
  ASSERT_EQ(prepare_face_surface(b, cube.faces[2]), 0);
  reset_jt_brep_topology();
  jt_options.fixup_face = 0;
  const gco::face* src = face(cube.faces[2]);
  ASSERT_EQ(face_edge_use_count(src), 4);
  // A use of the source face, and a point use at the start of its curve.
  auto real = [&](int k) {
    const gco::pcurve* c = src->edgecurve[k];
    const double u0 = c->points[0] + c->origin[0], v0 = c->points[1] + c->origin[1];
    const int n = c->npoints - 1;
    return use{src->edgeptr[k], src->direction[k], u0, v0, c->points[4 * n] + c->origin[0],
               c->points[4 * n + 1] + c->origin[1]};
  };
  auto point = [&](int k) {
    const use u = real(k);
    return use{0, 1, u.u0, u.v0, u.u0, u.v0};
  };
  auto start_vertex = [&](int k) {
    const auto* e = static_cast<gco::edge*>(b->slots[src->edgeptr[k]].record);
    const int v = src->direction[k] < 0 ? e->vertid[1] : e->vertid[0];
    return static_cast<gco::vertex*>(b->slots[v].record)->org;
  };
  const int plane = src->surfid;
  const int two_first = add_face(b, plane, {{point(0), point(0), real(0), real(1), real(2), real(3)}});
  const int inner = add_face(b, plane, {{real(0), real(1), real(2), real(3)}, {point(1), real(1), real(2), real(3), real(0)}});
  const int lone = add_face(b, plane, {{real(0), real(1), real(2), real(3)}, {point(0)}});
  const int sheet = add_sheet(b, {two_first, inner, lone});
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  int status = -5;
  ASSERT_NE(WR_Solid_to_JT(b, sheet, &status, nullptr, kNode), nullptr);
  const std::string dump = jtk_dump();
  const auto all = jtdump::geometry_of(dump);
  const auto faces = shell_faces(dump);
  ASSERT_EQ(faces.size(), 2u) << log.str();
  // Two point uses before an edge: one degenerate edge at that edge's start, one coedge fewer.
  ASSERT_EQ(faces[0].loops[0].coedges.size(), 5u);
  EXPECT_EQ(count_of_text(log.str(), "SKIP next NON degenerate edge index "), 1);
  auto degenerate_at = [&](const jttopo::coedge& c, const double* p) {
    const jtdump::nurbs* n = jttopo::geometry(all, c.xyz);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->curve_kind, 8);
    EXPECT_EQ(c.edge_id, -1);
    ASSERT_EQ(n->points.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(n->points[k], p[k % 3]);
  };
  degenerate_at(faces[0].loops[0].coedges[0], start_vertex(0));
  // The inner loop's point use takes the start of the next use in that loop, not the end of
  // the outer loop (which is the start of use 0).
  ASSERT_EQ(faces[1].loops.size(), 2u);
  EXPECT_EQ(faces[1].loops[1].type, 2);
  degenerate_at(faces[1].loops[1].coedges[0], start_vertex(1));
  // A point use alone in its loop has nothing to look back to.
  EXPECT_TRUE(log.has("unable to look back for NON degenerate edge face " + std::to_string(lone) + "\n"));
  EXPECT_TRUE(log.has("unable find vertex for degenerate edge - omit face\n"));
  // Nothing of the faces left out stays behind: the region alone is held by no one yet.
  EXPECT_NE(jtk_session_report().find("loose entities 1\n  Region #"), std::string::npos) << jtk_session_report();
}

TEST_F(Topology, BrepRangeCountsSolidsOnlyWithBothEnds) {
  solidfix::solid_fixture cube = solidfix::add_cube(b, 1.0);
  ASSERT_GE(cube.solid, 0);
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  int status = -5;
  jt_options.start_brep_range = 2;
  EXPECT_NE(WR_Solid_to_JT(b, cube.solid, &status, nullptr, kNode), nullptr);
  EXPECT_NE(WR_Solid_to_JT(b, cube.solid, &status, nullptr, kNode), nullptr);
  EXPECT_FALSE(log.has("OMIT BREP RANGE"));
  // The counter starts only now: the first solid is number 1, below the range.
  jt_options.end_brep_range = 2;
  EXPECT_EQ(WR_Solid_to_JT(b, cube.solid, &status, nullptr, kNode), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(log.has("DEBUG OPTION OMIT BREP RANGE 2 - 2 [1]  GCO ID " + std::to_string(cube.solid) + "\n"));
  EXPECT_NE(WR_Solid_to_JT(b, cube.solid, &status, nullptr, kNode), nullptr);
  EXPECT_EQ(WR_Solid_to_JT(b, cube.solid, &status, nullptr, kNode), nullptr);
  EXPECT_TRUE(log.has("[3]  GCO ID "));
}

TEST_F(Topology, StandaloneSurfaceFacesTakeIdsAboveTheEntityCount) {
  const double org[3] = {0.5, 0.5, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int cyl = add_entity(b, GCO_CYLINDER, 'g', create_cylinder(3000, 1.5, org, x, z));
  jt_run.initial_entity_count = 40;
  testsupport::run_log_capture log;
  int status = -5;
  for (int k = 0; k < 2; ++k) {
    ASSERT_NE(WR_Surface_to_JT(b, cyl, &status, nullptr, kNode), nullptr) << log.str();
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(gco_slot_type(b, cyl), GCO_PSURFACE);
  std::vector<int> ids;
  for (const auto& r : jttopo::regions_of(jtk_dump()))
    for (const auto& f : r.shells.at(0).faces) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<int>{1000041, 1000042}));
  std::string text;
  ASSERT_EQ(get_text_attribute(b, cyl, 30304, text), 0);
  EXPECT_EQ(text, "1000041,1000042");
  EXPECT_TRUE(log.has("record cad id [1000041] (face) on original surface [" + std::to_string(cyl) + "]\n"));
  EXPECT_EQ(jt_source_surface_id(), -1);
  EXPECT_EQ(b->count, cyl + 1);  // the sheet was built aside
  // Without model views the sheet's face keeps the surface's id.
  jtk_reset();
  jt_options.modelviews = 0;
  ASSERT_NE(WR_Surface_to_JT(b, cyl, &status, nullptr, kNode), nullptr);
  EXPECT_EQ(jttopo::regions_of(jtk_dump()).at(0).shells.at(0).faces.at(0).id, b->slots[cyl].id);
  // A surface that cannot become NURBS.
  const int pt = add_entity(b, GCO_POINT, 'g', create_point(0));
  EXPECT_EQ(WR_Surface_to_JT(b, pt, &status, nullptr, kNode), nullptr);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(log.has("in converting to NURBS - GCO Surface " + std::to_string(pt) + "\n"));
}

TEST_F(Topology, PlaneCurvesAreMadeAgainAndUnitNurbsCurvesAreKept) {
  solidfix::solid_fixture cube = solidfix::add_cube(b, 1.0);
  ASSERT_GE(cube.solid, 0);
  jt_options.fixup_face = 0;
  const int fid = cube.faces[0];
  const gco::pcurve* before = face(fid)->edgecurve[0];
  ASSERT_EQ(prepare_face_surface(b, fid), 0);
  const gco::pcurve* made = face(fid)->edgecurve[0];
  EXPECT_NE(made, before);
  const int sid = face(fid)->surfid;
  ASSERT_EQ(gco_slot_type(b, sid), GCO_PSURFACE);
  double box[4];
  psurface_param_box(static_cast<gco::psurface*>(b->slots[sid].record), box);
  EXPECT_EQ(box[0], 0.0);
  EXPECT_EQ(box[2], 1.0);
  // Now a NURBS surface on 0..1: nothing to make again.
  ASSERT_EQ(prepare_face_surface(b, fid), 0);
  EXPECT_EQ(face(fid)->edgecurve[0], made);
}

TEST_F(Topology, ClosureToleranceLeavesOutAFaceWithAGap) {
  solidfix::solid_fixture cube = solidfix::add_cube(b, 1.0);
  ASSERT_GE(cube.solid, 0);
  const int fid = cube.faces[0];
  gco::pcurve* c = face(fid)->edgecurve[1];
  // The second use's uv curve moved by 0.002 along the plane's first direction.
  c->origin[0] += 0.002;
  free_pcurve_data(&c->cache);
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  const std::string id = std::to_string(fid);
  jt_options.face_closure_tol = 0.001;
  EXPECT_EQ(WR_Face_to_JT(b, fid, kNode), nullptr);
  EXPECT_TRUE(log.has("Error on face " + id + " between uv curves 0 & 1 = 0.002000\n")) << log.str();
  EXPECT_TRUE(log.has("Error on face " + id + " between uv curves 1 & 2 = 0.002000\n"));
  EXPECT_TRUE(log.has("end and uv curve end = 0.002000\n"));
  EXPECT_FALSE(log.has("between curves"));  // the edges themselves meet
  EXPECT_TRUE(log.has("Face " + id + " not closed (tolerance 0.001000) - omit face\n"));
  jt_options.face_closure_tol = 0.003;
  EXPECT_NE(WR_Face_to_JT(b, fid, kNode), nullptr);
  EXPECT_TRUE(log.has("Face " + id + " is closed (tolerance 0.003000)\n"));
}

TEST_F(Topology, PrimitiveSolidGoesThroughItsBrep) {
  const double origin[3] = {1, 2, 3}, x[3] = {0.6, 0.8, 0}, y[3] = {-0.8, 0.6, 0}, z[3] = {0, 0, 1};
  const double sizes[3] = {2, 1, 0.5};
  const char* exps[3] = {"a", "b", "c"};
  gco::psol* p = create_psol(2600, 2);
  gco::feature_info* fi = create_feature_info(0);
  p->prim = create_ppipd(2600, fi, origin, x, y, z, sizes, exps, 0.0, "p");
  free_feature_info(&fi);
  const int box = add_entity(b, GCO_PSOL, 'n', p);
  const int count = b->count;
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  int status = -5;
  ASSERT_NE(WR_Primsol_to_JT(b, box, &status, nullptr, kNode), nullptr) << log.str();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b->count, count);
  const std::string dump = jtk_dump();
  const auto all = jtdump::geometry_of(dump);
  const auto faces = shell_faces(dump);
  ASSERT_EQ(faces.size(), 6u);
  double area = 0;
  for (const auto& f : faces) {
    TopoDS_Face of;
    std::string why;
    ASSERT_TRUE(jttopo::occt_face(f, all, &of, &why)) << why;
    EXPECT_TRUE(BRepCheck_Analyzer(of).IsValid());
    area += face_area(of);
  }
  EXPECT_NEAR(area, 2 * (2 * 1 + 2 * 0.5 + 1 * 0.5), 1e-9);
  // A kind with no B-rep of its own.
  const int bare = add_entity(b, GCO_PSOL, 'n', create_psol(2600, 10));
  EXPECT_EQ(WR_Primsol_to_JT(b, bare, &status, nullptr, kNode), nullptr);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(log.has("PRIM SOLID : gco sub type [10] not supported\n"));
}

// A degree 16 x 3 patch over 0..1 x 0..1, 4 by 2, its height a smooth bump.
gco::psurface* degree16_patch() {
  const int nc = 17, nr = 4;
  std::vector<double> pts;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) pts.insert(pts.end(), {c / 16.0 * 4, r / 3.0 * 2, 0.3 * std::sin(0.4 * c) * std::cos(0.7 * r), 1.0});
  std::vector<double> uk(16, 0.0), vk = {0, 0, 0, 1, 1, 1};
  uk.insert(uk.end(), 16, 1.0);
  const double o[3] = {0, 0, 0};
  return oracle::make_psurface('n', 16, 3, 17, 4, pts, uk, vk, o, 0);
}

// Makes testdata/jt/degree16_sheet.gco, the strake sample of a free degree-16 surface:
// run with --gtest_also_run_disabled_tests --gtest_filter='*WriteDegreeSixteenSample'.
TEST_F(Topology, DISABLED_WriteDegreeSixteenSample) {
  add_entity(b, GCO_DESIGN, 'n', create_design(0));
  add_entity(b, GCO_PSURFACE, 'n', degree16_patch());
  ASSERT_EQ(write_gco_file(CAD_SOURCE_DIR "/testdata/jt/degree16_sheet.gco", 1, b->slots, b->count), 0);
}

TEST_F(Topology, DegreeSixteenFaceBecomesBicubic) {
  gco::psurface* src = degree16_patch();
  gco::psurface* keep = copy_psurface(&src);
  const int id = add_entity(b, GCO_PSURFACE, 'g', src);
  fixture_block ref;
  const int rid = add_entity(&ref.b, GCO_PSURFACE, 'g', keep);
  int status = -5;
  ASSERT_NE(WR_Surface_to_JT(b, id, &status, nullptr, kNode), nullptr);
  const std::string dump = jtk_dump();
  const auto faces = shell_faces(dump);
  ASSERT_EQ(faces.size(), 1u);
  const auto all = jtdump::geometry_of(dump);
  const jtdump::nurbs* n = jttopo::geometry(all, faces[0].surface);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->create.at(0), 3);
  EXPECT_EQ(n->create.at(1), 3);
  EXPECT_FALSE(n->over_limit);
  Handle(Geom_BSplineSurface) jt = jtdump::occt_surface(*n);
  double worst = 0;
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      const double uv[2] = {i / 20.0, j / 20.0};
      double p[3];
      ASSERT_EQ(eval_surface_points(&ref.b, rid, 1, uv, p), 0);
      worst = std::max(worst, jt->Value(uv[0], uv[1]).Distance(gp_Pnt(p[0], p[1], p[2])));
    }
  EXPECT_LT(worst, 0.01);
}

TEST_F(Topology, SplitFaceWritesTheSplitCopyAndLeavesTheBlock) {
  // A NURBS face with a C0 ridge along u = 0.5: cut there into two faces.
  facefix::fixture ridge = facefix::add_nurbs_c0(b);
  ASSERT_GE(ridge.solid, 0);
  const int count = b->count;
  jt_options.split_face = 1;
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  int status = -5;
  ASSERT_NE(WR_Solid_to_JT(b, ridge.solid, &status, nullptr, kNode), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(log.has("Brep [" + std::to_string(ridge.solid) + "] was successfully split\n")) << log.str();
  // Both halves on their own surfaces, every coedge on its edge; the block as it was.
  check_faces_on_edges(jtk_dump(), 2, kUvFitTol);
  EXPECT_EQ(b->count, count);
}

}  // namespace

namespace {

// A face of a bottle's thread: on a cylinder of radius 10, the region between half an
// ellipse in (angle, height) running two turns round and the straight line joining its
// ends: two helical B-spline edges (the curves Open CASCADE builds from the uv ones).
TopoDS_Face thread_band() {
  Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 10.0);
  const double H = 10.0;
  const gp_Ax2d axis(gp_Pnt2d(2 * kPi, H / 2), gp_Dir2d(2 * kPi, H / 4));
  Handle(Geom2d_Ellipse) ellipse = new Geom2d_Ellipse(axis, 2 * kPi, H / 10);
  Handle(Geom2d_TrimmedCurve) arc = new Geom2d_TrimmedCurve(ellipse, 0, kPi);
  const gp_Pnt2d a = ellipse->Value(0), b = ellipse->Value(kPi);
  Handle(Geom2d_TrimmedCurve) chord = GCE2d_MakeSegment(a, b);
  TopoDS_Edge e1 = BRepBuilderAPI_MakeEdge(arc, cyl), e2 = BRepBuilderAPI_MakeEdge(chord, cyl);
  TopoDS_Wire w = BRepBuilderAPI_MakeWire(e1, e2);
  BRepLib::BuildCurves3d(w);
  return BRepBuilderAPI_MakeFace(cyl, w, Standard_True).Face();
}

}  // namespace

// The uv curves made for the thread band put the surface, over each curve's whole range,
// no farther from its edge than the rung the log names (the helices' curves came out
// 0.023 mm off at mid-range while the 1e-6 mm rung was claimed).
TEST_F(Topology, HelicalBandUvCurvesHoldTheToleranceTheLogClaims) {
  const TopoDS_Face band = thread_band();
  occtimport::imported_model model;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(b, band, &model, &why), 0) << why;
  ASSERT_EQ(model.faces.size(), 1u);
  const int fid = model.faces[0].gco_id;
  testsupport::run_log_capture log;
  ASSERT_EQ(make_face_2d_curves(b, fid), 1) << log.str();
  double claimed = 1e-6;
  for (const char* rung : {"1e-4", "1e-2"})
    if (log.has("successfully generated face " + std::to_string(fid) + " curves tol " + rung + " mm"))
      claimed = std::atof(rung);
  gco::face* f = face(fid);
  ASSERT_EQ(face_edge_use_count(f), 2);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ASSERT_GT(f->edgeptr[k], 0);
    ASSERT_NE(f->edgecurve[k], nullptr);
    const TopoDS_Edge& E = model.edges.at(f->edgeptr[k]);
    double a = 0, c = 0;
    Handle(Geom_Curve) C = BRep_Tool::Curve(E, a, c);
    double worst = 0;
    for (int i = 0; i <= 400; ++i) {
      const double t = i / 400.0;
      double uvw[3], P[3];
      ASSERT_EQ(eval_pcurve_points(f->edgecurve[k], 1, &t, 1, uvw), 0);
      ASSERT_EQ(eval_surface_points(b, f->surfid, 1, uvw, P), 0);
      const gp_Pnt p(P[0], P[1], P[2]);
      GeomAPI_ProjectPointOnCurve proj(p, C, a, c);
      double d = proj.NbPoints() ? proj.LowerDistance() : 1e9;
      d = std::min({d, p.Distance(C->Value(a)), p.Distance(C->Value(c))});
      worst = std::max(worst, d);
    }
    EXPECT_LE(worst, claimed) << log.str();
  }
}
