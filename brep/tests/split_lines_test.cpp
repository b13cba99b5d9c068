// Split-line edges and split surfaces: the two halves of a cylinder band and the four
// quadrants of a torus share every edge they make along the split lines (the second face
// to run along a line takes the first one's edge, on the same line or across the seam);
// each edge's curve lies on the surface along its line and ends at its vertices; a run
// breaks where another piece's curve starts on the line and goes round the quadrant when
// its end lies behind it; surface copies sample like the source over their range; a
// failure in any step leaves the block, the table and the new face as they were.
#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "brep/faces/split_lines.h"
#include "brep/faces/split_tables.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/seam_fixtures.h"
#include "support/split_face_fixtures.h"

namespace {

using splitface::kPi;

gco::face* face_rec(gco_block& b, int id) { return static_cast<gco::face*>(b.slots[id].record); }
gco::edge* edge_rec(gco_block& b, int id) { return static_cast<gco::edge*>(b.slots[id].record); }
gco::vertex* vertex_rec(gco_block& b, int id) {
  return static_cast<gco::vertex*>(b.slots[id].record);
}

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// A new face under construction: its record, use count and array length.
struct new_face {
  gco::face* f = nullptr;
  int id = 0;
  int nuse = 0;
  int cap = 1;
  new_face(int surface, int face_id) : f(create_face(2100, 0, surface, 1, 1, 1)), id(face_id) {}
  ~new_face() {
    if (!f) return;  // handed to a slot
    f->nedges[0] = nuse;
    free_face(&f);
  }
  new_face(const new_face&) = delete;
  new_face& operator=(const new_face&) = delete;
  // Takes over use k of the face being split (its uv curve copied).
  void take(const gco::face* old, int k) {
    ASSERT_EQ(reserve_face_uses(f, nuse, &cap, nuse + 1), 0);
    gco::pcurve* c = old->edgecurve[k];
    f->edgecurve[nuse] = copy_pcurve(&c);
    f->edgeptr[nuse] = old->edgeptr[k];
    f->direction[nuse] = old->direction[k];
    ++nuse;
  }
};

void uv_at(const gco::pcurve* c, double s, double uv[2]) {
  const int last = c->npoints - 1;
  for (int t = 0; t < 2; ++t) {
    const double a = c->points[t] + c->origin[t], b = c->points[4 * last + t] + c->origin[t];
    uv[t] = a + s * (b - a);
  }
}

// Every use of the face whose edge is a split-line edge: its 3D curve, sampled at fractions
// of its range, is the surface at the same fractions of the use's straight uv line, and its
// ends are its vertices. Consecutive uv curves join. Returns the uv loop's signed area.
double check_split_face(gco_block& b, int surface, const new_face& nf,
                        const std::vector<int>& split_edges) {
  double area = 0.0;
  for (int k = 0; k < nf.nuse; ++k) {
    const gco::pcurve* c = nf.f->edgecurve[k];
    const gco::pcurve* n = nf.f->edgecurve[(k + 1) % nf.nuse];
    double e[2], s[2];
    uv_at(c, 1.0, e);
    uv_at(n, 0.0, s);
    EXPECT_NEAR(e[0], s[0], 1e-9) << "use " << k;
    EXPECT_NEAR(e[1], s[1], 1e-9) << "use " << k;
    for (int i = 0; i + 1 < c->npoints; ++i) {
      const double* p = c->points + 4 * i;
      const double* q = c->points + 4 * i + 4;
      area += (p[0] + c->origin[0]) * (q[1] + c->origin[1]) -
              (q[0] + c->origin[0]) * (p[1] + c->origin[1]);
    }
    const int eid = nf.f->edgeptr[k];
    bool is_split = false;
    for (int x : split_edges) is_split |= x == eid;
    if (!is_split) continue;
    const gco::edge* ed = edge_rec(b, eid);
    for (int i = 0; i <= 4; ++i) {
      const double frac = i / 4.0;
      double uv[2], S[3], C[3];
      uv_at(c, frac, uv);
      const double t = nf.f->direction[k] > 0 ? frac : 1.0 - frac;
      if (eval_surface_points(&b, surface, 1, uv, S) != 0 ||
          eval_gco_curve(&b, ed->curvid, 1, &t, 1, C) != 0) {
        ADD_FAILURE() << "evaluation of edge " << eid;
        return 0.0;
      }
      EXPECT_LT(dist3(S, C), 1e-9) << "edge " << eid << " at " << frac;
    }
    for (int end = 0; end < 2; ++end) {
      const double t = end;
      double C[3];
      if (eval_gco_curve(&b, ed->curvid, 1, &t, 1, C) != 0) {
        ADD_FAILURE() << "evaluation of edge " << eid;
        return 0.0;
      }
      EXPECT_LT(dist3(C, vertex_rec(b, ed->vertid[end])->org), 1e-9) << "edge " << eid;
    }
  }
  return area * 0.5;
}

// Puts the new faces, each on its surface copy, in place of the face being split (the first
// in its slot) and its solid's face list, with the edges of the face's own uses naming the
// face that took them; then Open CASCADE must find the solid's shell valid and of the area
// given.
void install_split_faces(gco_block& b, split_work& w, int solid_id, std::vector<new_face*>& faces,
                         const std::vector<int>& quadrants, const std::vector<int>& split_edges,
                         double area) {
  std::vector<int32_t> face_ids;
  for (size_t k = 0; k < faces.size(); ++k) {
    new_face& nf = *faces[k];
    int sid = -1;
    split_shift sh;
    ASSERT_EQ(copy_split_surface(&w, quadrants[k], &sid, &sh), 0);
    nf.f->surfid = sid;
    nf.f->solid = solid_id;
    nf.f->nedges[0] = nf.nuse;
    for (int u = 0; u < nf.nuse && k > 0; ++u) {
      bool is_split = false;
      for (int x : split_edges) is_split |= x == nf.f->edgeptr[u];
      if (is_split) continue;
      gco::edge* ed = edge_rec(b, nf.f->edgeptr[u]);
      for (int t = 0; t < 2; ++t)
        if (ed->faceid[t] == w.face_id) {
          ed->faceid[t] = nf.id;
          break;
        }
    }
    if (k == 0) {
      gco::face* gone = face_rec(b, w.face_id);
      free_face(&gone);
    } else {
      ASSERT_EQ(set_split_slot_header(&b, nf.id, GCO_FACE, w.face_id, w.start_top), 0);
    }
    b.slots[nf.id].record = nf.f;
    nf.f = nullptr;
    face_ids.push_back(nf.id);
  }
  auto* solid = static_cast<gco::bsolid*>(b.slots[solid_id].record);
  const int32_t count[1] = {(int32_t)face_ids.size()};
  gco::bsolid* fresh = create_bsolid(2400, solid->complet, 1, count, face_ids.data());
  free_bsolid(&solid);
  b.slots[solid_id].record = fresh;
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&b, solid_id, 1e-7, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  EXPECT_NEAR(props.Mass(), area, 1e-6 * area);
  EXPECT_LT(occtbrep::occt_max_edge_tolerance(shape), 1e-6);
}

class SplitLines : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override { reset_options(); }
};

void set_row(split_work& w, int k, int q, int sc, double sp, int ec, double ep) {
  w.curves.quadrant[k] = q;
  w.curves.start_code[k] = sc;
  w.curves.start_pos[k] = sp;
  w.curves.end_code[k] = ec;
  w.curves.end_pos[k] = ep;
}

TEST_F(SplitLines, CylinderBandHalvesShareTheirSplitLineEdges) {
  splitface::fixture_block fb;
  gco_block& b = fb.b;
  const auto band = splitface::add_cylinder_band(&b);
  const double h = band.h;
  split_work w;
  ASSERT_EQ(make_split_work(&b, band.face, band.param_box, 0, 1, b.count, b.count, 4, &w), 0);
  EXPECT_EQ(w.closure, 2);
  // Uses 1, 2 in half 1; 0, 3 in half 2 (on the high seam v = 2 pi).
  set_row(w, 0, 3, 6, 0.0, 4, 0.0);
  set_row(w, 1, 1, 4, 0.0, 2, 0.0);
  set_row(w, 2, 1, 2, h, 4, h);
  set_row(w, 3, 3, 4, h, 6, h);
  const gco::face* old = w.old_face;
  const int f2_id = take_split_slot(&b, w.search_start, &w.top);
  w.search_start = w.top;
  new_face a(band.cylinder, band.face), c(band.cylinder, f2_id);
  a.take(old, 1);
  ASSERT_EQ(build_split_line_run(&w, 0.0, h, 2, 2, band.vb[0], band.vt[0], 1, a.id, a.f, &a.nuse,
                                 &a.cap),
            0);
  a.take(old, 2);
  ASSERT_EQ(build_split_line_run(&w, h, 0.0, 4, 4, band.vt[1], band.vb[1], 1, a.id, a.f, &a.nuse,
                                 &a.cap),
            0);
  ASSERT_EQ(w.edges.size(), 2u);
  EXPECT_EQ(w.edges[0].sense, 1);
  EXPECT_EQ(w.edges[1].sense, -1);
  c.take(old, 0);
  ASSERT_EQ(build_split_line_run(&w, 0.0, h, 4, 4, band.vb[1], band.vt[1], 3, c.id, c.f, &c.nuse,
                                 &c.cap),
            0);
  c.take(old, 3);
  ASSERT_EQ(build_split_line_run(&w, h, 0.0, 6, 6, band.vt[0], band.vb[0], 3, c.id, c.f, &c.nuse,
                                 &c.cap),
            0);
  // No new entries: the second half took both edges, the seam one across the seam.
  ASSERT_EQ(w.edges.size(), 2u);
  const int e_seam = w.edges[0].edge_id, e_mid = w.edges[1].edge_id;
  for (const auto& t : w.edges) {
    EXPECT_EQ(t.sense, 0);
    const gco::edge* ed = edge_rec(b, t.edge_id);
    EXPECT_EQ(ed->nface, 2);
    EXPECT_EQ(ed->faceid[0], a.id);
    EXPECT_EQ(ed->faceid[1], c.id);
  }
  EXPECT_EQ(w.edges[0].line, 2);
  EXPECT_EQ(w.edges[1].line, 4);
  ASSERT_EQ(a.nuse, 4);
  ASSERT_EQ(c.nuse, 4);
  EXPECT_EQ(a.f->edgeptr[1], e_seam);
  EXPECT_EQ(a.f->direction[1], 1);
  EXPECT_EQ(c.f->edgeptr[3], e_seam);
  EXPECT_EQ(c.f->direction[3], -1);
  EXPECT_EQ(c.f->edgeptr[1], e_mid);
  EXPECT_EQ(c.f->direction[1], -1);
  EXPECT_GE(a.cap, 4);
  // Each half is a closed counter-clockwise loop over its half of the band.
  EXPECT_NEAR(check_split_face(b, band.cylinder, a, {e_seam, e_mid}), h * kPi, 1e-9);
  EXPECT_NEAR(check_split_face(b, band.cylinder, c, {e_seam, e_mid}), h * kPi, 1e-9);
  // The vertices list the new edges beside their arcs.
  const gco::vertex* v = vertex_rec(b, band.vb[0]);
  ASSERT_EQ(v->ncurves, 3);
  EXPECT_EQ(v->edgelist[2], e_seam);
  // The seam edge runs on v = 0 from the bottom to the top vertex.
  EXPECT_EQ(edge_rec(b, e_seam)->vertid[0], band.vb[0]);
  EXPECT_EQ(edge_rec(b, e_seam)->vertid[1], band.vt[0]);
  // The halves on their surface copies cover the band's area 2 pi R h.
  std::vector<new_face*> list{&a, &c};
  install_split_faces(b, w, band.solid, list, {1, 3}, {e_seam, e_mid}, 2 * kPi * 2.0 * h);
}

TEST_F(SplitLines, ParallelLineDoesNotTakeAnEdge) {
  splitface::fixture_block fb;
  gco_block& b = fb.b;
  const auto band = splitface::add_cylinder_band(&b);
  split_work w;
  ASSERT_EQ(make_split_work(&b, band.face, band.param_box, 0, 1, b.count, b.count, 4, &w), 0);
  new_face a(band.cylinder, band.face), c(band.cylinder, 99);
  ASSERT_EQ(add_split_line_edge(&w, 0.0, band.h, 2, band.vb[0], -1, band.vt[0], a.id, a.f, 0,
                                &a.cap),
            0);
  a.nuse = 1;
  // Between the same vertices the other way, but along v = pi: a new edge.
  ASSERT_EQ(add_split_line_edge(&w, band.h, 0.0, 4, band.vt[0], -1, band.vb[0], c.id, c.f, 0,
                                &c.cap),
            0);
  c.nuse = 1;
  ASSERT_EQ(w.edges.size(), 2u);
  EXPECT_EQ(w.edges[0].sense, 1);
  EXPECT_NE(c.f->edgeptr[0], a.f->edgeptr[0]);
  // Along the twin seam v = 2 pi it is the same edge.
  new_face d(band.cylinder, 98);
  ASSERT_EQ(add_split_line_edge(&w, band.h, 0.0, 6, band.vt[0], -1, band.vb[0], d.id, d.f, 0,
                                &d.cap),
            0);
  d.nuse = 1;
  EXPECT_EQ(d.f->edgeptr[0], a.f->edgeptr[0]);
  EXPECT_EQ(d.f->direction[0], -1);
  EXPECT_EQ(w.edges[0].sense, 0);
}

TEST_F(SplitLines, TorusQuadrantsShareEveryEdgeAlongTheMiddleLines) {
  splitface::fixture_block fb;
  gco_block& b = fb.b;
  const auto tor = splitface::add_torus_face(&b);
  const double P = 2 * kPi;
  split_work w;
  ASSERT_EQ(make_split_work(&b, tor.face, tor.param_box, 1, 1, b.count, b.count, 8, &w), 0);
  EXPECT_EQ(w.closure, 3);
  set_row(w, 0, 1, -7, 0, 3, 0.0);
  set_row(w, 7, 1, 4, 0.0, 0, 0);
  set_row(w, 1, 2, 3, 0.0, -2, 0);
  set_row(w, 2, 2, -1, 0, 4, P);
  set_row(w, 3, 4, 4, P, -4, 0);
  set_row(w, 4, 4, -3, 0, 3, P);
  set_row(w, 5, 3, 3, P, -6, 0);
  set_row(w, 6, 3, -5, 0, 4, 0.0);
  w.corners[0] = tor.corner0, w.corners[1] = tor.corner1, w.corners[2] = tor.corner2;
  const gco::face* old = w.old_face;
  struct run {
    int q;
    std::vector<int> uses;  // the curves of the face being split, in loop order
    int c0, c1;
    double x0, x1;
    int v, wv;
  };
  const run runs[] = {
      {1, {7, 0}, 3, 4, 0.0, 0.0, tor.corner1, tor.corner2},
      {2, {1, 2}, 4, 3, P, 0.0, tor.corner2, tor.corner1},
      {4, {3, 4}, 3, 4, P, P, tor.corner1, tor.corner2},
      {3, {5, 6}, 4, 3, 0.0, P, tor.corner2, tor.corner1},
  };
  std::vector<std::unique_ptr<new_face>> faces;
  for (const run& r : runs) {
    const int id = faces.empty() ? tor.face : take_split_slot(&b, w.search_start, &w.top);
    w.search_start = w.top;
    faces.push_back(std::make_unique<new_face>(tor.torus, id));
    new_face& nf = *faces.back();
    // The loop: the two curves, then the run from the second's end to the first's start.
    nf.take(old, r.uses[0]);
    nf.take(old, r.uses[1]);
    ASSERT_EQ(build_split_line_run(&w, r.x0, r.x1, r.c0, r.c1, r.v, r.wv, r.q, nf.id, nf.f,
                                   &nf.nuse, &nf.cap),
              0)
        << "quadrant " << r.q;
    EXPECT_EQ(nf.nuse, 4);
  }
  // One vertex made, at the middle of the torus' parameter box.
  ASSERT_GT(w.corners[3], 0);
  const double* p3 = vertex_rec(b, w.corners[3])->org;
  const double mid[3] = {-(3.0 - 1.0), 0.0, 0.0};
  EXPECT_LT(dist3(p3, mid), 1e-12);
  // Four edges (two on u = pi, two on v = pi), each with both faces.
  ASSERT_EQ(w.edges.size(), 4u);
  std::vector<int> ids;
  for (const auto& t : w.edges) {
    EXPECT_EQ(t.sense, 0);
    EXPECT_EQ(edge_rec(b, t.edge_id)->nface, 2);
    EXPECT_TRUE(t.line == 3 || t.line == 4);
    ids.push_back(t.edge_id);
  }
  for (const auto& nf : faces)
    EXPECT_NEAR(check_split_face(b, tor.torus, *nf, ids), kPi * kPi, 1e-9);

  // The four faces on their surface copies, in place of the whole face: Open CASCADE finds
  // a valid shell of the torus' whole area 4 pi^2 R r.
  std::vector<new_face*> list;
  std::vector<int> quadrants;
  for (size_t k = 0; k < faces.size(); ++k) list.push_back(faces[k].get()), quadrants.push_back(runs[k].q);
  install_split_faces(b, w, tor.solid, list, quadrants, ids, 4 * kPi * kPi * 3.0 * 1.0);
}

TEST_F(SplitLines, RunBehindItsStartGoesRoundTheQuadrant) {
  splitface::fixture_block fb;
  gco_block& b = fb.b;
  const auto tor = splitface::add_torus_face(&b);
  split_work w;
  ASSERT_EQ(make_split_work(&b, tor.face, tor.param_box, 1, 1, b.count, b.count, 0, &w), 0);
  // Two vertices on v = 0 at u = 1 and u = 0.5.
  double uv[4] = {1.0, 0.0, 0.5, 0.0}, p[6];
  ASSERT_EQ(eval_surface_points(&b, tor.torus, 2, uv, p), 0);
  const int v = take_split_slot(&b, 1, &w.top);
  b.slots[v].record = create_vertex(2300, p, 0, 0, nullptr);
  const int wv = take_split_slot(&b, 1, &w.top);
  b.slots[wv].record = create_vertex(2300, p + 3, 0, 0, nullptr);
  set_split_slot_header(&b, v, GCO_VERTEX, tor.torus, 0);
  set_split_slot_header(&b, wv, GCO_VERTEX, tor.torus, 0);
  w.search_start = w.top;
  new_face nf(tor.torus, tor.face);
  ASSERT_EQ(build_split_line_run(&w, 1.0, 0.5, 2, 2, v, wv, 1, nf.id, nf.f, &nf.nuse, &nf.cap), 0);
  // Four corner edges and the last stretch.
  ASSERT_EQ(nf.nuse, 5);
  const int lines[5] = {2, 3, 4, 1, 2};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(w.edges[k].line, lines[k]);
  const double cu[4] = {0, kPi, 0, kPi}, cv[4] = {0, 0, kPi, kPi};
  for (int k = 0; k < 4; ++k) {
    ASSERT_GT(w.corners[k], 0);
    double S[3];
    const double q[2] = {cu[k], cv[k]};
    ASSERT_EQ(eval_surface_points(&b, tor.torus, 1, q, S), 0);
    EXPECT_LT(dist3(S, vertex_rec(b, w.corners[k])->org), 1e-12);
  }
  EXPECT_EQ(edge_rec(b, nf.f->edgeptr[4])->vertid[1], wv);
  std::vector<int> ids;
  for (int k = 0; k < 5; ++k) ids.push_back(nf.f->edgeptr[k]);
  // The loop is open only between wv and v (u 0.5 .. 1 on v = 0).
  double uvs[2];
  uv_at(nf.f->edgecurve[0], 0.0, uvs);
  EXPECT_NEAR(uvs[0], 1.0, 1e-12);
  uv_at(nf.f->edgecurve[4], 1.0, uvs);
  EXPECT_NEAR(uvs[0], 0.5, 1e-12);
}

TEST_F(SplitLines, AnotherPiecesCurveStartBreaksTheRun) {
  struct tcase {
    int line;       // the run's line (from h to 0 on 4, from 0 to h on 2)
    int row_code;   // the start code of the other piece's curve
    double frac;    // its start position as a fraction of h
    bool lone;      // the use is a lone vertex
    int expect;     // edges in the run
  };
  const double tol_frac = 1e-5 * 2 * kPi / 1.5;  // 1e-5 of the larger range, over h
  const tcase cases[] = {
      {4, 4, 0.5, false, 2},  {4, 4, 0.5, true, 1},         {4, 4, 1.0 - tol_frac / 2, false, 1},
      {4, 4, tol_frac / 2, false, 1}, {2, 6, 0.5, false, 2}, {2, 4, 0.5, false, 1},
  };
  for (const tcase& tc : cases) {
    SCOPED_TRACE(testing::Message() << "line " << tc.line << " code " << tc.row_code << " at "
                                    << tc.frac << (tc.lone ? " lone" : ""));
    splitface::fixture_block fb;
    gco_block& b = fb.b;
    const auto band = splitface::add_cylinder_band(&b);
    const double h = band.h;
    split_work w;
    ASSERT_EQ(make_split_work(&b, band.face, band.param_box, 0, 1, b.count, b.count, 1, &w), 0);
    // The other piece's use: an edge starting at X on the line at the given position.
    const double pos = tc.frac * h;
    const double d = tc.line == 4 ? kPi : 0.0;
    const double uv[2] = {pos, d};
    double px[3];
    ASSERT_EQ(eval_surface_points(&b, band.cylinder, 1, uv, px), 0);
    const int x = take_split_slot(&b, 1, &w.top);
    b.slots[x].record = create_vertex(2300, px, 0, 0, nullptr);
    set_split_slot_header(&b, x, GCO_VERTEX, band.cylinder, 0);
    const int32_t fids[2] = {band.face, -1}, vids[2] = {x, band.vb[1]};
    const int xe = take_split_slot(&b, 1, &w.top);
    b.slots[xe].record = create_edge(2200, 1, 1, fids, vids);
    set_split_slot_header(&b, xe, GCO_EDGE, band.cylinder, 0);
    w.search_start = w.top;
    gco::face* other = create_face(2100, 0, band.cylinder, 1, 1, 1);
    other->nedges[0] = 1;
    other->edgeptr[0] = tc.lone ? -x : xe;
    w.old_face = other;
    set_row(w, 0, 3, tc.row_code, pos, 4, 0.0);
    new_face nf(band.cylinder, band.face);
    const bool down = tc.line == 4;
    const int v = down ? band.vt[1] : band.vb[0], wv = down ? band.vb[1] : band.vt[0];
    ASSERT_EQ(build_split_line_run(&w, down ? h : 0.0, down ? 0.0 : h, tc.line, tc.line, v, wv, 1,
                                   nf.id, nf.f, &nf.nuse, &nf.cap),
              0);
    EXPECT_EQ(nf.nuse, tc.expect);
    if (tc.expect == 2) {
      EXPECT_EQ(edge_rec(b, nf.f->edgeptr[0])->vertid[1], x);
      EXPECT_EQ(edge_rec(b, nf.f->edgeptr[1])->vertid[0], x);
    }
    EXPECT_EQ(edge_rec(b, nf.f->edgeptr[nf.nuse - 1])->vertid[1], wv);
    free_face(&other);
  }
}

TEST_F(SplitLines, StringRulingIsTrimmedByRelativePositions) {
  // Rulings of constant u are straight strings whose parameter runs over the surface's v range.
  for (auto build : {facefix::add_tcylinder, facefix::add_rsurface}) {
    facefix::fixture_block fb;
    gco_block& b = fb.b;
    const auto fx = build(&b);
    const int surf = face_rec(b, fx.faces[0])->surfid;
    // A directrix range other than 0..1, so that relative and absolute positions differ.
    if (b.slots[surf].header->type == GCO_TCYLINDER) {
      auto* t = static_cast<gco::tcylinder*>(b.slots[surf].record);
      t->low_bound = -1.0;
      t->high_bound = 2.0;
    }
    double box[4];
    get_surface_param_box(&b, surf, box);
    if (b.slots[surf].header->type == GCO_TCYLINDER) {
      EXPECT_DOUBLE_EQ(box[1], -1.0);
      EXPECT_DOUBLE_EQ(box[3], 2.0);
    }
    SCOPED_TRACE(testing::Message() << "v range " << box[1] << " .. " << box[3]);
    split_work w;
    ASSERT_EQ(make_split_work(&b, fx.faces[0], box, 1, 0, b.count, b.count, 0, &w), 0);
    const double a = box[1] + 0.25 * (box[3] - box[1]), c = box[1] + 0.75 * (box[3] - box[1]);
    const double uva[2] = {box[0], a}, uvc[2] = {box[0], c};
    double pa[3], pc[3];
    ASSERT_EQ(eval_surface_points(&b, surf, 1, uva, pa), 0);
    ASSERT_EQ(eval_surface_points(&b, surf, 1, uvc, pc), 0);
    const int va = take_split_slot(&b, 1, &w.top);
    b.slots[va].record = create_vertex(2300, pa, 0, 0, nullptr);
    const int vc = take_split_slot(&b, 1, &w.top);
    b.slots[vc].record = create_vertex(2300, pc, 0, 0, nullptr);
    set_split_slot_header(&b, va, GCO_VERTEX, surf, 0);
    set_split_slot_header(&b, vc, GCO_VERTEX, surf, 0);
    w.search_start = w.top;
    // From c down to a: the curve runs from the first vertex to the second.
    int eid = 0;
    ASSERT_EQ(create_surface_edge_curve(&w, c, a, 1, 1, vc, va, fx.faces[0], -1, &eid), 0);
    const gco::edge* ed = edge_rec(b, eid);
    for (int end = 0; end < 2; ++end) {
      const double t = end;
      double C[3];
      ASSERT_EQ(eval_gco_curve(&b, ed->curvid, 1, &t, 1, C), 0);
      EXPECT_LT(dist3(C, end == 0 ? pc : pa), 1e-9);
    }
  }
}

TEST_F(SplitLines, NewEntitiesTakeFreeSlotsAndTheirHeaders) {
  splitface::fixture_block fb;
  gco_block& b = fb.b;
  const auto tor = splitface::add_torus_face(&b);
  // Slot 0 never held anything; a deleted slot above it keeps a header whose type is -1.
  const int gone = tor.corner2;
  delete_gco_entity(b.slots, gone);
  b.slots[gone].header = create_entity_header(600, 0, 7, 'm', 'y', 'y', 'g');
  b.slots[gone].header->type = -1;
  int top = b.count;
  EXPECT_EQ(take_split_slot(&b, 0, &top), 0);
  EXPECT_EQ(take_split_slot(&b, 1, &top), gone);
  ASSERT_EQ(set_split_slot_header(&b, gone, GCO_VERTEX, tor.torus, b.count), 0);
  EXPECT_EQ(b.slots[gone].header->type, GCO_VERTEX);
  EXPECT_EQ(b.slots[gone].header->layer, 7);  // kept: the slot lay below the start's top
  const int n = b.count;
  EXPECT_EQ(take_split_slot(&b, gone + 1, &top), n);
  EXPECT_EQ(top, n + 1);
  EXPECT_GE(b.count, n + 1);
  // The vertex at a uv curve's start: the surface point there, the surface slot's id.
  split_work w;
  ASSERT_EQ(make_split_work(&b, tor.face, tor.param_box, 1, 1, n + 1, n + 1, 8, &w), 0);
  gco::pcurve* c = splitface::uv_polyline({0.5, 2.0, 1.0, 2.0});
  int v = -1;
  ASSERT_EQ(create_curve_start_vertex(&w, tor.solid, c, &v), 0);
  const double uv[2] = {0.5, 2.0};
  double S[3];
  ASSERT_EQ(eval_surface_points(&b, tor.torus, 1, uv, S), 0);
  EXPECT_LT(dist3(vertex_rec(b, v)->org, S), 1e-12);
  EXPECT_EQ(vertex_rec(b, v)->solid, tor.solid);
  EXPECT_EQ(b.slots[v].id, b.slots[tor.torus].id);
  int v2 = -5;
  EXPECT_EQ(create_curve_start_vertex(&w, tor.solid, nullptr, &v2), -1);
  EXPECT_EQ(v2, -5);
  free_pcurve(&c);
}

// Samples the copy against the source over the quadrant's range, the copy's parameters
// shifted by `shift`.
void expect_samples_match(gco_block& b, int src, int copy, const double lo[2], const double hi[2],
                          const split_shift& shift) {
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      const double u = lo[0] + (hi[0] - lo[0]) * (0.05 + 0.9 * i / 4.0);
      const double v = lo[1] + (hi[1] - lo[1]) * (0.05 + 0.9 * j / 4.0);
      const double a[2] = {u, v}, c[2] = {u - shift.u, v - shift.v};
      double A[3], C[3];
      ASSERT_EQ(eval_surface_points(&b, src, 1, a, A), 0);
      ASSERT_EQ(eval_surface_points(&b, copy, 1, c, C), 0);
      EXPECT_LT(dist3(A, C), 1e-9) << u << ", " << v;
    }
}

TEST_F(SplitLines, SplitSurfacesSampleLikeTheSource) {
  {
    splitface::fixture_block fb;
    gco_block& b = fb.b;
    const auto tor = splitface::add_torus_face(&b);
    split_work w;
    ASSERT_EQ(make_split_work(&b, tor.face, tor.param_box, 1, 1, b.count, b.count, 8, &w), 0);
    for (int q = 1; q <= 4; ++q) {
      int id = -1;
      split_shift s;
      ASSERT_EQ(copy_split_surface(&w, q, &id, &s), 0);
      EXPECT_EQ(b.slots[id].header->type, GCO_TORUS);
      EXPECT_EQ(b.slots[id].id, b.slots[tor.torus].id);
      const double lo[2] = {q == 2 || q == 4 ? kPi : 0.0, q >= 3 ? kPi : 0.0};
      const double hi[2] = {lo[0] + kPi, lo[1] + kPi};
      EXPECT_DOUBLE_EQ(s.u, lo[0]);
      EXPECT_DOUBLE_EQ(s.v, lo[1]);
      // An analytic copy keeps the source's parameters.
      expect_samples_match(b, tor.torus, id, lo, hi, split_shift{});
    }
  }
  {
    facefix::fixture_block fb;
    gco_block& b = fb.b;
    const auto sheet = facefix::add_closed_sheet(&b, facefix::closed_kind::nurbs_tube);
    const int face = sheet.faces[0];
    const int surf = face_rec(b, face)->surfid;
    double box[4];
    get_surface_param_box(&b, surf, box);
    split_work w;
    ASSERT_EQ(make_split_work(&b, face, box, 1, 0, b.count, b.count, 0, &w), 0);
    for (int q = 1; q <= 2; ++q) {
      int id = -1;
      split_shift s;
      ASSERT_EQ(copy_split_surface(&w, q, &id, &s), 0);
      const double lo[2] = {q == 2 ? w.box[2] : w.box[0], box[1]};
      const double hi[2] = {q == 2 ? w.box[4] : w.box[2], box[3]};
      EXPECT_DOUBLE_EQ(s.u, lo[0]);
      EXPECT_DOUBLE_EQ(s.v, 0.0);
      EXPECT_EQ(static_cast<gco::psurface*>(b.slots[id].record)->uclosed, 0);
      // A NURBS copy's trimmed parameters start at 0.
      expect_samples_match(b, surf, id, lo, hi, s);
    }
    // A quadrant of a direction that is not closed is refused.
    int id = -1;
    split_shift s;
    EXPECT_EQ(copy_split_surface(&w, 3, &id, &s), -1);
  }
}

// The block's B-rep state over its first n slots, and whether every later slot is empty.
std::string state_below(gco_block& b, int n) {
  const int count = b.count;
  b.count = n;
  std::string s = seamfix::brep_state(&b);
  b.count = count;
  for (int id = n; id < count; ++id)
    if (b.slots[id].record) s += "\n(slot " + std::to_string(id) + " filled)";
  return s;
}

TEST_F(SplitLines, FailedStepLeavesEverythingAsItWas) {
  // A surface without a copy, and a trim that fails.
  {
    facefix::fixture_block fb;
    gco_block& b = fb.b;
    const auto box = facefix::add_box(&b);
    const double pbox[4] = {0, 0, 1, 1};
    split_work w;
    ASSERT_EQ(make_split_work(&b, box.faces[0], pbox, 1, 0, b.count, b.count, 0, &w), 0);
    const std::string before = state_below(b, b.count);
    const int n = b.count;
    testlog::captured_log log;
    int id = -1;
    split_shift s{7, 7};
    EXPECT_EQ(copy_split_surface(&w, 1, &id, &s), -1);
    EXPECT_NE(log.text().find("Failure to copy surface"), std::string::npos);
    EXPECT_EQ(state_below(b, n), before);
    EXPECT_DOUBLE_EQ(s.u, 7.0);
    // The iso curve of a plane cannot be made: no edge, no entry, no use.
    new_face nf(w.surface_id, box.faces[0]);
    auto* e0 = edge_rec(b, face_rec(b, box.faces[0])->edgeptr[0]);
    EXPECT_EQ(add_split_line_edge(&w, 0.0, 0.5, 1, e0->vertid[0], -1, e0->vertid[1], nf.id, nf.f, 0,
                                  &nf.cap),
              -1);
    EXPECT_NE(log.text().find("Error in generation of surface edge curve"), std::string::npos);
    EXPECT_EQ(state_below(b, n), before);
    EXPECT_TRUE(w.edges.empty());
    EXPECT_EQ(nf.f->edgecurve[0], nullptr);
    EXPECT_GE(w.top, n);
  }
  {
    facefix::fixture_block fb;
    gco_block& b = fb.b;
    const auto rs = facefix::add_rsurface(&b);
    const double pbox[4] = {0, 0, 1, 1};
    split_work w;
    ASSERT_EQ(make_split_work(&b, rs.faces[0], pbox, 0, 1, b.count, b.count, 0, &w), 0);
    const int n = b.count;
    const std::string before = state_below(b, n);
    testlog::captured_log log;
    int id = -1;
    split_shift s;
    EXPECT_EQ(copy_split_surface(&w, 1, &id, &s), -1);
    EXPECT_NE(log.text().find("Error in trimming of split surface"), std::string::npos);
    EXPECT_EQ(state_below(b, n), before);
    EXPECT_GT(w.top, n);  // the copy's slot stays covered
  }
  // The corner vertex cannot be evaluated.
  {
    splitface::fixture_block fb;
    gco_block& b = fb.b;
    const auto tor = splitface::add_torus_face(&b);
    split_work w;
    ASSERT_EQ(make_split_work(&b, tor.face, tor.param_box, 1, 1, b.count, b.count, 8, &w), 0);
    w.surface_id = tor.corner0;  // not a surface
    const int n = b.count;
    const std::string before = state_below(b, n);
    testlog::captured_log log;
    new_face nf(tor.torus, tor.face);
    EXPECT_EQ(add_split_line_edge(&w, 0.0, kPi, 2, tor.corner0, 1, 0, nf.id, nf.f, 0, &nf.cap), -1);
    EXPECT_NE(log.text().find("Error in evaluation of vertex coordinates"), std::string::npos);
    EXPECT_EQ(create_corner_vertices(&w), -1);
    EXPECT_NE(log.text().find("Error in evaluation of surface for vertex definition"),
              std::string::npos);
    EXPECT_EQ(state_below(b, n), before);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w.corners[k], -1);
  }
  // A run that fails at its last edge after taking a neighbour's edge and making a corner
  // edge: the neighbour's edge, the table and the vertices are as before the run.
  {
    splitface::fixture_block fb;
    gco_block& b = fb.b;
    const auto tor = splitface::add_torus_face(&b);
    split_work w;
    ASSERT_EQ(make_split_work(&b, tor.face, tor.param_box, 1, 1, b.count, b.count, 8, &w), 0);
    w.corners[0] = tor.corner0, w.corners[1] = tor.corner1, w.corners[2] = tor.corner2;
    new_face q1(tor.torus, tor.face);
    ASSERT_EQ(build_split_line_run(&w, 0.0, 0.0, 3, 4, tor.corner1, tor.corner2, 1, q1.id, q1.f,
                                   &q1.nuse, &q1.cap),
              0);
    const int n = b.count;
    const std::string before = state_below(b, n);
    const auto table = w.edges;
    const int corner3 = w.corners[3];
    new_face q3(tor.torus, 77);
    // The far vertex of the last stretch is not a vertex.
    EXPECT_EQ(build_split_line_run(&w, 0.0, 2 * kPi, 4, 3, tor.corner2, tor.torus, 3, q3.id, q3.f,
                                   &q3.nuse, &q3.cap),
              -1);
    EXPECT_EQ(state_below(b, n), before);
    ASSERT_EQ(w.edges.size(), table.size());
    for (size_t k = 0; k < table.size(); ++k) EXPECT_EQ(w.edges[k].sense, table[k].sense);
    EXPECT_EQ(w.corners[3], corner3);
    EXPECT_EQ(q3.nuse, 0);
    EXPECT_EQ(q3.f->edgecurve[0], nullptr);
  }
}

}  // namespace
