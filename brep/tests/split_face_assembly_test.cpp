// Split face assembly: a cylinder band cut into halves (with and without a hole), a whole
// torus face cut into quadrants by tracing and one without edges cut through the free-edge
// faces. Each result is checked against the geometry: uv areas and boxes per half or
// quadrant, the split-line edges' two uses, every use's uv curve ends on its vertices, the
// topology check, and the surface area Open CASCADE finds on the converted pieces against
// 2 pi r h or 4 pi^2 R r. The corner tables are checked against the quadrants' corners, and
// failures injected into the steps must leave the face as it was.
#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/check/topology_check.h"
#include "brep/faces/free_edge_faces.h"
#include "brep/faces/split_assembly.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/split_face_fixtures.h"
#include "support/surface_fixtures.h"

namespace {

using splitface::kPi;

template <typename T>
T* rec(gco_block* b, int id, int type) {
  gco_slot* s = gco_slot_at(b, id);
  if (s == nullptr || s->record == nullptr || *static_cast<int32_t*>(s->record) != type)
    return nullptr;
  return static_cast<T*>(s->record);
}

int add_slot(gco_block* b, int type, void* record) {
  if (b->count >= b->capacity) grow_gco_block(b, 16);
  const int id = b->count++;
  gco_slot& s = b->slots[id];
  s.id = 400 + id;
  s.second_id = -1;
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
  s.record = record;
  return id;
}

// The faces become the solid's faces, and the vertices of their edges the solid's (what the
// caller of the split does).
void set_solid_faces(gco_block* b, int solid, const std::vector<int>& faces) {
  auto* s = static_cast<gco::bsolid*>(b->slots[solid].record);
  delete[] s->faceid;
  s->faceid = new int32_t[faces.size()];
  for (size_t i = 0; i < faces.size(); ++i) s->faceid[i] = faces[i];
  s->nfaces[0] = (int)faces.size();
  for (int f : faces) {
    gco::face* r = rec<gco::face>(b, f, GCO_FACE);
    r->solid = solid;
    for (int i = 0; i < face_edge_use_count(r); ++i)
      if (const auto* e = rec<gco::edge>(b, r->edgeptr[i], GCO_EDGE))
        for (int v : e->vertid) rec<gco::vertex>(b, v, GCO_VERTEX)->solid = solid;
  }
}

// uv box of a face's curves (sampled).
void uv_box(gco_block* b, int fid, double box[4]) {
  gco::face* f = rec<gco::face>(b, fid, GCO_FACE);
  box[0] = box[1] = 1e300;
  box[2] = box[3] = -1e300;
  for (int i = 0; i < face_edge_use_count(f); ++i) {
    double lo, hi;
    get_pcurve_extents(f->edgecurve[i], &lo, &hi);
    for (int k = 0; k <= 8; ++k) {
      const double t = lo + (hi - lo) * k / 8.0;
      double q[3];
      eval_pcurve_points(f->edgecurve[i], 1, &t, 0, q);
      box[0] = std::min(box[0], q[0]);
      box[1] = std::min(box[1], q[1]);
      box[2] = std::max(box[2], q[0]);
      box[3] = std::max(box[3], q[1]);
    }
  }
}

// Largest distance between a use's uv curve ends (on the face's surface) and its vertices.
double uv_end_gap(gco_block* b, int fid) {
  gco::face* f = rec<gco::face>(b, fid, GCO_FACE);
  double worst = 0.0;
  for (int i = 0; i < face_edge_use_count(f); ++i) {
    const auto* e = rec<gco::edge>(b, f->edgeptr[i], GCO_EDGE);
    if (e == nullptr) return 1e300;
    double lo, hi;
    get_pcurve_extents(f->edgecurve[i], &lo, &hi);
    for (int end = 0; end < 2; ++end) {
      const double t = end == 0 ? lo : hi;
      double q[3], X[3];
      eval_pcurve_points(f->edgecurve[i], 1, &t, 0, q);
      if (eval_surface_points(b, f->surfid, 1, q, X) != 0) return 1e300;
      const int v = e->vertid[(end == 1) == (f->direction[i] > 0) ? 1 : 0];
      const auto* V = rec<gco::vertex>(b, v, GCO_VERTEX);
      if (V == nullptr) return 1e300;
      worst = std::max(worst, std::hypot(X[0] - V->org[0], X[1] - V->org[1], X[2] - V->org[2]));
    }
  }
  return worst;
}

// Every edge named by the faces is used by each face it names (twice in opposite senses when
// it has two); the edges not in orig_edges (the split-line edges) must have two. Returns
// their number.
void check_edge_uses(gco_block* b, const std::vector<int>& faces, const std::set<int>& orig_edges,
                     int* nfresh) {
  std::map<int, std::vector<int>> uses;
  for (int fid : faces) {
    gco::face* f = rec<gco::face>(b, fid, GCO_FACE);
    for (int i = 0; i < face_edge_use_count(f); ++i)
      uses[f->edgeptr[i]].push_back(f->direction[i] * f->dirn);
  }
  int fresh = 0;
  const std::set<int> fs(faces.begin(), faces.end());
  for (const auto& [e, dirs] : uses) {
    const auto* E = rec<gco::edge>(b, e, GCO_EDGE);
    ASSERT_NE(E, nullptr);
    // Each face the edge names uses it; an edge with two uses runs both ways.
    EXPECT_EQ((int)dirs.size(), E->nface) << "edge " << e;
    for (int k = 0; k < E->nface; ++k) EXPECT_TRUE(fs.count(E->faceid[k])) << "edge " << e;
    if (dirs.size() == 2) {
      EXPECT_EQ(dirs[0] + dirs[1], 0) << "edge " << e;
    }
    if (!orig_edges.count(e)) {
      ++fresh;
      EXPECT_EQ(E->nface, 2) << "split-line edge " << e;
    }
  }
  *nfresh = fresh;
}

double occt_area(gco_block* b, int solid) {
  TopoDS_Shape shape;
  std::string why;
  EXPECT_EQ(occtbrep::to_occt_shape(b, solid, 1e-7, &shape, &why), 0) << why;
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  return props.Mass();
}

// Faces of a split: the face and the extra ids; checks of the result common to all cases.
struct split_result {
  std::vector<int> faces;
};

split_result run_split(gco_block* b, int face, int cu, int cv, const double box[4],
                       std::string* log_text = nullptr) {
  split_result r;
  int ss = b->count, top = b->count, extra = -1, *ids = nullptr;
  testlog::captured_log log;
  EXPECT_EQ(sort_split_seam_face_edges(b, face, &ss, &top, cu, cv, box, &extra, &ids), 0)
      << log.text();
  EXPECT_GE(top, b->count);
  if (log_text != nullptr) *log_text = log.text();
  r.faces.push_back(face);
  for (int i = 0; i < extra; ++i) r.faces.push_back(ids[i]);
  delete[] ids;
  return r;
}

// Each face's uv box lies inside one half or quadrant; returns the pieces (as quadrants).
std::set<int> check_pieces(gco_block* b, const split_result& r, const double box[4], int cu,
                           int cv) {
  std::set<int> seen;
  const double um = (box[0] + box[2]) / 2, vm = (box[1] + box[3]) / 2, e = 1e-9;
  for (int fid : r.faces) {
    double q[4];
    uv_box(b, fid, q);
    int hu = 1, hv = 1;
    if (cu) {
      hu = q[2] <= um + e ? 1 : 2;
      EXPECT_TRUE(hu == 1 ? q[0] >= box[0] - e : (q[0] >= um - e && q[2] <= box[2] + e))
          << "face " << fid;
    }
    if (cv) {
      hv = q[3] <= vm + e ? 1 : 2;
      EXPECT_TRUE(hv == 1 ? q[1] >= box[1] - e : (q[1] >= vm - e && q[3] <= box[3] + e))
          << "face " << fid;
    }
    seen.insert(hu + 2 * hv - 2);
    EXPECT_LT(uv_end_gap(b, fid), 1e-9) << "face " << fid;
  }
  return seen;
}

double total_uv_area(gco_block* b, const std::vector<int>& faces) {
  double sum = 0;
  for (int f : faces) {
    double a = 0;
    EXPECT_EQ(face_uv_loop_area(b, f, &a), 0);
    sum += a;
  }
  return sum;
}

// A clockwise hole u 0.5..1, v 3.5..4 on the band's cylinder (radius 2), as the face's
// second loop.
void add_band_hole(gco_block* b, const splitface::cylinder_band& band) {
  const double R = 2.0, u0 = 0.5, u1 = 1.0, v0 = 3.5, v1 = 4.0;
  auto P = [&](double u, double v, double* p) {
    p[0] = R * std::cos(v), p[1] = R * std::sin(v), p[2] = u;
  };
  double p00[3], p01[3], p10[3], p11[3];
  P(u0, v0, p00), P(u0, v1, p01), P(u1, v0, p10), P(u1, v1, p11);
  auto vtx = [&](const double* p) { return add_slot(b, GCO_VERTEX, create_vertex(2300, p, band.solid, 0, nullptr)); };
  const int A = vtx(p00), B = vtx(p01), C = vtx(p11), D = vtx(p10);
  const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  auto arc_at = [&](double u) {
    const double Z[3] = {0, 0, 1}, c[3] = {0, 0, u};
    const double m[9] = {X[0], Y[0], Z[0], X[1], Y[1], Z[1], X[2], Y[2], Z[2]};
    return add_slot(b, GCO_CONIC, create_conic(200, c, R, v0, v1, m));
  };
  auto line = [&](const double* a, const double* z) {
    return add_slot(b, GCO_STRING, surftest::line(a, z));
  };
  struct piece {
    int curve, v0, v1, dir;
    std::vector<double> uv;
  };
  const piece ps[4] = {{arc_at(u0), A, B, 1, {u0, v0, u0, v1}},
                       {line(p01, p11), B, C, 1, {u0, v1, u1, v1}},
                       {arc_at(u1), D, C, -1, {u1, v1, u1, v0}},
                       {line(p00, p10), A, D, -1, {u1, v0, u0, v0}}};
  gco::face* f = rec<gco::face>(b, band.face, GCO_FACE);
  const int n = face_edge_use_count(f);
  gco::face* g = create_face(2100, f->solid, f->surfid, f->ndom + 1, n + 4, f->dirn);
  for (int d = 0; d < f->ndom; ++d) g->nedges[d] = f->nedges[d];
  g->nedges[f->ndom] = 4;
  for (int i = 0; i < n; ++i) {
    g->edgeptr[i] = f->edgeptr[i];
    g->direction[i] = f->direction[i];
    g->edgecurve[i] = f->edgecurve[i];
    f->edgecurve[i] = nullptr;
  }
  for (int k = 0; k < 4; ++k) {
    const int32_t faces[2] = {band.face, -1}, verts[2] = {ps[k].v0, ps[k].v1};
    const int e = add_slot(b, GCO_EDGE, create_edge(2200, ps[k].curve, 1, faces, verts));
    for (int v : {ps[k].v0, ps[k].v1}) {
      auto* V = rec<gco::vertex>(b, v, GCO_VERTEX);
      auto* l = new int32_t[V->ncurves + 1];
      for (int j = 0; j < V->ncurves; ++j) l[j] = V->edgelist[j];
      l[V->ncurves] = e;
      delete[] V->edgelist;
      V->edgelist = l;
      ++V->ncurves;
    }
    g->edgeptr[n + k] = e;
    g->direction[n + k] = ps[k].dir;
    g->edgecurve[n + k] = splitface::uv_polyline(ps[k].uv);
  }
  free_face(&f);
  b->slots[band.face].record = g;
}

TEST(SplitFaceAssembly, CylinderBandGivesTwoHalves) {
  for (int with_hole = 0; with_hole < 2; ++with_hole) {
    SCOPED_TRACE(with_hole ? "with a hole in the upper half" : "band");
    reset_options();
    splitface::fixture_block fb;
    gco_block* b = &fb.b;
    const auto band = splitface::add_cylinder_band(b);
    if (with_hole) add_band_hole(b, band);
    std::set<int> orig;
    {
      gco::face* f = rec<gco::face>(b, band.face, GCO_FACE);
      for (int i = 0; i < face_edge_use_count(f); ++i) orig.insert(f->edgeptr[i]);
    }
    const double uv_before = total_uv_area(b, {band.face});
    run_options.dev_debug = with_hole ? 0 : 1;  // the trace lines, once
    std::string log;
    const auto r = run_split(b, band.face, 0, 1, band.param_box, &log);
    run_options.dev_debug = 0;
    ASSERT_EQ(r.faces.size(), 2u);
    EXPECT_EQ(r.faces[0], band.face);
    if (!with_hole) {
      const std::string created = "Create 2 faces orig " + std::to_string(band.face) + " " +
                                  std::to_string(r.faces[1]) + " \n";
      EXPECT_NE(log.find(created), std::string::npos) << log;
      EXPECT_NE(log.find("close loop\n"), std::string::npos);
      EXPECT_NE(log.find("closed in v  "), std::string::npos);
    } else {
      EXPECT_EQ(log.find("close loop"), std::string::npos);
    }
    const auto pieces = check_pieces(b, r, band.param_box, 0, 1);
    EXPECT_EQ(pieces, (std::set<int>{1, 3}));
    {
    int fresh = -1;
    check_edge_uses(b, r.faces, orig, &fresh);
    EXPECT_EQ(fresh, 2);
  }  // one on the seam, one on v = pi
    EXPECT_NEAR(total_uv_area(b, r.faces), uv_before, 1e-9);
    for (int fid : r.faces) {
      gco::face* f = rec<gco::face>(b, fid, GCO_FACE);
      EXPECT_NE(f->surfid, band.cylinder);
      double q[4];
      uv_box(b, fid, q);
      // The hole lies in v 3.5..4, in the upper half.
      EXPECT_EQ(f->ndom, with_hole && q[3] > kPi + 1e-9 ? 2 : 1) << "face " << fid;
      if (f->ndom == 2) {
        for (int i = f->nedges[0]; i < face_edge_use_count(f); ++i)
          EXPECT_EQ(rec<gco::edge>(b, f->edgeptr[i], GCO_EDGE)->faceid[0], fid);
      }
    }
    set_solid_faces(b, band.solid, r.faces);
    {
      testlog::captured_log log;
      EXPECT_EQ(check_brep_topology(b, band.solid), 0) << log.text();
    }
    const double hole = with_hole ? 2.0 * 0.5 * 0.5 : 0.0;
    EXPECT_NEAR(occt_area(b, band.solid), 2 * kPi * 2.0 * band.h - hole, 1e-6);
  }
}

TEST(SplitFaceAssembly, TorusFaceGivesFourQuadrants) {
  reset_options();
  splitface::fixture_block fb;
  gco_block* b = &fb.b;
  const auto tf = splitface::add_torus_face(b);
  std::set<int> orig(std::begin(tf.eu), std::end(tf.eu));
  orig.insert(std::begin(tf.ev), std::end(tf.ev));
  const auto r = run_split(b, tf.face, 1, 1, tf.param_box);
  ASSERT_EQ(r.faces.size(), 4u);
  EXPECT_EQ(check_pieces(b, r, tf.param_box, 1, 1), (std::set<int>{1, 2, 3, 4}));
  {
    int fresh = -1;
    check_edge_uses(b, r.faces, orig, &fresh);
    EXPECT_EQ(fresh, 4);
  }
  EXPECT_NEAR(total_uv_area(b, r.faces), -2 * (2 * kPi) * (2 * kPi), 1e-9);
  set_solid_faces(b, tf.solid, r.faces);
  {
    testlog::captured_log log;
    EXPECT_EQ(check_brep_topology(b, tf.solid), 0) << log.text();
  }
  EXPECT_NEAR(occt_area(b, tf.solid), 4 * kPi * kPi * 3.0 * 1.0, 1e-6);
}

// A torus face without edges: the quadrant-1 face, then the free-edge faces fill the others.
TEST(SplitFaceAssembly, TorusWithoutEdgesFillsQuadrantsFromFreeEdges) {
  reset_options();
  splitface::fixture_block fb;
  gco_block* b = &fb.b;
  const auto tf = splitface::add_torus_face(b);  // for its torus and solid
  gco::face* empty = create_face(2100, tf.solid, tf.torus, 1, 0, 1);
  empty->nedges[0] = 0;
  const int face = add_slot(b, GCO_FACE, empty);
  const auto r = run_split(b, face, 1, 1, tf.param_box);
  ASSERT_EQ(r.faces.size(), 4u);
  EXPECT_EQ(r.faces[0], face);
  EXPECT_EQ(check_pieces(b, r, tf.param_box, 1, 1), (std::set<int>{1, 2, 3, 4}));
  {
    int fresh = -1;
    check_edge_uses(b, r.faces, {}, &fresh);
    EXPECT_EQ(fresh, 8);
  }  // 4 per quadrant, each shared
  EXPECT_NEAR(total_uv_area(b, r.faces), -2 * (2 * kPi) * (2 * kPi), 1e-9);
  set_solid_faces(b, tf.solid, r.faces);
  {
    testlog::captured_log log;
    EXPECT_EQ(check_brep_topology(b, tf.solid), 0) << log.text();
  }
  EXPECT_NEAR(occt_area(b, tf.solid), 4 * kPi * kPi * 3.0, 1e-6);
}

// The corner tables against the quadrants' corners: quadrant (qu, qv) in half units has the
// counter-clockwise corners (qu, qv), (qu + 1, qv), (qu + 1, qv + 1), (qu, qv + 1); a point
// (x, y) in 0..2 is corner x % 2 + 2 (y % 2).
TEST(SplitFaceAssembly, CornerTablesAgreeWithTheQuadrants) {
  const double box[6] = {0, 10, 1, 11, 2, 12};  // umin, vmin, umid, vmid, umax, vmax
  auto corner = [](int x, int y) { return x % 2 + 2 * (y % 2); };
  auto side = [&](int ax, int ay, int bx, int by, int* line, int* sense, double* pa, double* pb) {
    if (ax == bx) {
      *line = ax == 0 ? 1 : ax == 1 ? 3 : 5;
      *sense = by > ay ? 1 : -1;
      *pa = box[2 * ay + 1], *pb = box[2 * by + 1];
    } else {
      *line = ay == 0 ? 2 : ay == 1 ? 4 : 6;
      *sense = bx > ax ? 1 : -1;
      *pa = box[2 * ax], *pb = box[2 * bx];
    }
  };
  int corners[4] = {100, 101, 102, 103};
  for (int q = 1; q <= 4; ++q) {
    const int qu = (q - 1) % 2, qv = (q - 1) / 2;
    const int px[4] = {qu, qu + 1, qu + 1, qu}, py[4] = {qv, qv, qv + 1, qv + 1};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE("quadrant " + std::to_string(q) + " side " + std::to_string(k));
      const int a = k, bb = (k + 1) % 4, c = (k + 2) % 4;
      int line, s, nline, ns;
      double pa, pb, nb, nc;
      side(px[a], py[a], px[bb], py[bb], &line, &s, &pa, &pb);
      side(px[bb], py[bb], px[c], py[c], &nline, &ns, &nb, &nc);
      const int P = corner(px[a], py[a]), Q = corner(px[bb], py[bb]);
      int next, dir, quad, l2;
      ASSERT_EQ(free_edge_corner_step(P, Q, s, &next, &dir, &quad, &l2), 0);
      EXPECT_EQ(next, corner(px[c], py[c]));
      EXPECT_EQ(dir, ns);
      EXPECT_EQ(quad, q);
      EXPECT_EQ(l2, nline);
      double f0, f1;
      int fl;
      ASSERT_EQ(free_edge_location(corners, corners[P], corners[Q], s, box, &f0, &f1, &fl), 0);
      EXPECT_EQ(fl, line);
      EXPECT_EQ(f0, pa);
      EXPECT_EQ(f1, pb);
      // At corner bb the boundary arrives along `line` (a start there) and leaves along
      // `nline` (an end there).
      int code;
      double pos;
      ASSERT_EQ(corner_end_line(box, 2 * px[bb], 2 * py[bb] + 1, q, 1, &code, &pos), 0);
      EXPECT_EQ(code, line);
      EXPECT_EQ(pos, pb);
      ASSERT_EQ(corner_end_line(box, 2 * px[bb], 2 * py[bb] + 1, q, 2, &code, &pos), 0);
      EXPECT_EQ(code, nline);
      EXPECT_EQ(pos, nb);
    }
  }
  testlog::captured_log log;
  int next, dir, quad, l2, code;
  double pos, f0, f1;
  EXPECT_EQ(free_edge_corner_step(0, 3, 1, &next, &dir, &quad, &l2), -1);
  EXPECT_NE(log.text().find("Error in corner trace for free edge"), std::string::npos);
  EXPECT_EQ(free_edge_location(corners, 100, 103, 1, box, &f0, &f1, &l2), -1);
  EXPECT_NE(log.text().find("Error in edge location for free edge"), std::string::npos);
  EXPECT_EQ(free_edge_location(corners, 100, 7, 1, box, &f0, &f1, &l2), -1);
  EXPECT_NE(log.text().find("Error in definition of free edge"), std::string::npos);
  EXPECT_EQ(corner_end_line(box, 2, 1, 3, 1, &code, &pos), -1);
  EXPECT_EQ(code, -1);
}

TEST(SplitFaceAssembly, TurnsAndSplitLines) {
  gco::pcurve* up = splitface::uv_polyline({0, 0, 0, 1});
  gco::pcurve* right = splitface::uv_polyline({0, 1, 1, 1});
  gco::pcurve* left = splitface::uv_polyline({0, 1, -1, 1});
  EXPECT_EQ(split_turns_right(up, right), 1);
  EXPECT_EQ(split_turns_right(up, left), 0);
  right->points[4] = std::nan("");
  EXPECT_EQ(split_turns_right(up, right), -1);  // not a number: the sort fails
  for (auto* c : {up, right, left}) free_pcurve(&c);
  const double box[6] = {0, 0, 5, 1, 10, 2};
  int ui, vi;
  const double on_mid[2] = {5.00001, 0.3}, off[2] = {5.001, 0.3};
  EXPECT_EQ(uv_on_split_line(box, 1, 0, on_mid, &ui, &vi), 1);
  EXPECT_EQ(ui, 2);
  EXPECT_EQ(uv_on_split_line(box, 1, 0, off, &ui, &vi), 0);
  EXPECT_EQ(uv_on_split_line(box, 0, 1, on_mid, &ui, &vi), 0);  // u not closed
}
}  // namespace

namespace {

// The curve table as the sort makes it for a face whose loops break at every junction.
void fill_break_table(gco_block* b, int face, split_work* w, int cu, int cv) {
  gco::face* f = rec<gco::face>(b, face, GCO_FACE);
  auto& ct = w->curves;
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i) {
    int hu = 1, hv = 1;
    if (cu) pcurve_split_half(f->edgecurve[i], w->box, 1, &hu);
    if (cv) pcurve_split_half(f->edgecurve[i], w->box, 2, &hv);
    ct.quadrant[i] = split_quadrant(hu, hv);
  }
  for (int d = 0, first = 0; d < f->ndom; first += f->nedges[d], ++d)
    for (int k = 0; k < f->nedges[d]; ++k) {
      const int j = first + k, prev = first + (k + f->nedges[d] - 1) % f->nedges[d];
      const gco::pcurve* a = f->edgecurve[j];
      const gco::pcurve* z = f->edgecurve[prev];
      const double s[2] = {a->points[0] + a->origin[0], a->points[1] + a->origin[1]};
      const int l = 4 * (z->npoints - 1);
      const double e[2] = {z->points[l] + z->origin[0], z->points[l + 1] + z->origin[1]};
      if (classify_split_curve_end(w->box, cu, cv, s, ct.quadrant[j], 1, &ct.start_code[j],
                                   &ct.start_pos[j]) != 0 ||
          classify_split_curve_end(w->box, cu, cv, e, ct.quadrant[prev], 2, &ct.end_code[prev],
                                   &ct.end_pos[prev]) != 0) {
        ct.start_code[j] = -prev;  // a junction off the lines: joined
        ct.end_code[prev] = -j;
      }
    }
}

struct block_state {
  std::vector<std::array<int, 4>> edges;  // id, nface, faceid 0, 1
  std::vector<std::array<int, 2>> vertices;
};
block_state state_of(gco_block* b) {
  block_state s;
  for (int id = 0; id < b->count; ++id) {
    if (auto* e = rec<gco::edge>(b, id, GCO_EDGE)) s.edges.push_back({id, e->nface, e->faceid[0], e->faceid[1]});
    if (auto* v = rec<gco::vertex>(b, id, GCO_VERTEX)) s.vertices.push_back({id, v->ncurves});
  }
  return s;
}

}  // namespace

// A failure injected into each step of the assembly (after other faces were made, where the
// step allows) leaves the face, its edges and the vertices as they were, and the work's top
// still covers every slot written.
TEST(SplitFaceAssembly, FailureInEachStepLeavesTheFace) {
  struct fault {
    const char* what;
    const char* message;
  };
  const fault faults[] = {
      {"trace of the second face", "Error in split face assembly - unlinked gap in boundary"},
      {"split-line edge curve", "Error in generation of surface edge curve"},
      {"free-edge faces after the quadrant face", "no initial corner located"},
      {"hole that does not close", "Error in close of internal domain for split face"},
      {"surface copy", "Failure to copy surface"},
  };
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(faults[k].what);
    reset_options();
    splitface::fixture_block fb;
    gco_block* b = &fb.b;
    int face = 0, solid = 0, surface = 0, cu = 0, cv = 1;
    const double* pbox = nullptr;
    splitface::cylinder_band band{};
    splitface::torus_face tf{};
    if (k == 2) {
      tf = splitface::add_torus_face(b);
      gco::face* empty = create_face(2100, tf.solid, tf.torus, 1, 0, 1);
      empty->nedges[0] = 0;
      face = add_slot(b, GCO_FACE, empty);
      solid = tf.solid, surface = tf.torus, cu = 1, pbox = tf.param_box;
    } else {
      band = splitface::add_cylinder_band(b);
      if (k == 3) add_band_hole(b, band);
      face = band.face, solid = band.solid, surface = band.cylinder, pbox = band.param_box;
    }
    gco::face* F = rec<gco::face>(b, face, GCO_FACE);
    const int n = face_edge_use_count(F);
    const block_state before = state_of(b);
    const int top0 = b->count;
    split_work w;
    ASSERT_EQ(make_split_work(b, face, pbox, cu, cv, top0, top0, n, &w), 0);
    fill_break_table(b, face, &w, cu, cv);
    if (k == 0) w.curves.start_code[2] = 4;  // the quadrant-1 loop finds no way back
    if (k == 1) b->slots[surface].header->type = GCO_PLANE;
    if (k == 2) w.edges.push_back({9990, 9991, 1, 0, 2});
    if (k == 3) w.curves.end_code[n - 1] = -(n + 5);
    auto* surf_type = static_cast<int32_t*>(b->slots[surface].record);
    if (k == 4) *surf_type = GCO_PLANE;
    int extra = -1, *ids = nullptr;
    testlog::captured_log log;
    EXPECT_EQ(assemble_split_faces(&w, &extra, &ids), -1);
    EXPECT_NE(log.text().find(faults[k].message), std::string::npos) << log.text();
    if (k == 1) b->slots[surface].header->type = GCO_CYLINDER;
    if (k == 4) *surf_type = GCO_CYLINDER;
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(ids, nullptr);
    EXPECT_EQ(rec<gco::face>(b, face, GCO_FACE), F);
    EXPECT_EQ(F->surfid, surface);
    EXPECT_EQ(face_edge_use_count(F), n);
    if (k != 4) {
      EXPECT_GT(w.top, top0);  // something was written before the failure
    }
    EXPECT_GE(w.top, b->count);
    for (int id = top0; id < b->count; ++id) EXPECT_EQ(b->slots[id].record, nullptr) << id;
    const block_state after = state_of(b);
    EXPECT_EQ(after.edges, before.edges);
    EXPECT_EQ(after.vertices, before.vertices);
    testlog::captured_log log2;
    EXPECT_EQ(check_brep_topology(b, solid), 0) << log2.text();
  }
}

// The sort alone: loops inside one half leave the face whole; a change of half off the
// split lines is a sort failure that changes nothing.
TEST(SplitFaceAssembly, SortWithoutSplitOrWithAnUnsortableJunction) {
  reset_options();
  splitface::fixture_block fb;
  gco_block* b = &fb.b;
  const auto band = splitface::add_cylinder_band(b);
  struct sort_case {
    const char* what;
    std::vector<std::vector<double>> loop;  // uv polylines, counter-clockwise
    int result;
  };
  const sort_case cases[] = {
      {"inside half 1", {{0.2, 0.5, 0.8, 0.5}, {0.8, 0.5, 0.8, 1.0}, {0.8, 1.0, 0.2, 1.0},
                         {0.2, 1.0, 0.2, 0.5}}, 0},
      {"across v = pi uncut", {{0.2, 2.0, 0.8, 2.0}, {0.8, 2.0, 0.8, 4.0}, {0.8, 4.0, 0.2, 4.0},
                               {0.2, 4.0, 0.2, 2.0}}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gco::face* f = create_face(2100, band.solid, band.cylinder, 1, (int)c.loop.size(), 1);
    f->nedges[0] = (int)c.loop.size();
    for (size_t k = 0; k < c.loop.size(); ++k) f->edgecurve[k] = splitface::uv_polyline(c.loop[k]);
    const int face = add_slot(b, GCO_FACE, f);
    int ss = b->count, top = b->count, extra = -7, *ids = nullptr;
    const int count0 = b->count;
    testlog::captured_log log;
    EXPECT_EQ(sort_split_seam_face_edges(b, face, &ss, &top, 0, 1, band.param_box, &extra, &ids),
              c.result);
    EXPECT_EQ(extra, -7);
    EXPECT_EQ(ids, nullptr);
    EXPECT_EQ(rec<gco::face>(b, face, GCO_FACE), f);
    EXPECT_EQ(b->count, count0);
    EXPECT_EQ(log.text().find("Error in sort of split seam face edges") != std::string::npos,
              c.result != 0)
        << log.text();
  }
  // Closed in one direction with an empty first domain: nothing traced, the hole finds no
  // face, the face stays as it was.
  gco::face* f = create_face(2100, band.solid, band.cylinder, 2, 4, 1);
  f->nedges[0] = 0;
  f->nedges[1] = 4;
  const std::vector<double> hole[4] = {{0.2, 0.5, 0.2, 1.0}, {0.2, 1.0, 0.8, 1.0},
                                       {0.8, 1.0, 0.8, 0.5}, {0.8, 0.5, 0.2, 0.5}};
  for (int k = 0; k < 4; ++k) f->edgecurve[k] = splitface::uv_polyline(hole[k]);
  const int face = add_slot(b, GCO_FACE, f);
  int ss = b->count, top = b->count, extra = -7, *ids = nullptr;
  testlog::captured_log log;
  EXPECT_EQ(sort_split_seam_face_edges(b, face, &ss, &top, 0, 1, band.param_box, &extra, &ids), 0);
  EXPECT_NE(log.text().find("Error in locating split face external domain for internal domain"),
            std::string::npos)
      << log.text();
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(ids, nullptr);
  EXPECT_EQ(rec<gco::face>(b, face, GCO_FACE), f);
  EXPECT_EQ(f->ndom, 2);
}
