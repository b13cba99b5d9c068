// Iso-split face assembly: a rectangle on a flat NURBS patch (S(u, v) = (u, 3 v, 0), u in
// 0..10, v in 0..1) with a square hole, cut along u = 4 by the iso-split driver. The pieces
// are checked by sampling their uv curves on their own trimmed surface copies against the
// closed form, by their uv areas and boxes, by the shared edge along the line, by the
// topology check and by the surface area that Open CASCADE finds on the converted sheet.
#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/check/topology_check.h"
#include "brep/faces/iso_split.h"
#include "brep/faces/iso_split_faces.h"
#include "brep/faces/split_undo.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/occt_oracle.h"
#include "support/split_fixtures.h"
#include "support/surface_fixtures.h"

namespace {

constexpr double kScaleV = 3.0;

struct patch_face {
  splitfix::fixture_block fb;
  int surface = 0, solid = 0, face = 0;
  std::vector<int> edges;
};

// Outer rectangle u 0..10, v 0..1 counter-clockwise; hole u 6..7, v 0.4..0.6 clockwise.
void build_patch(patch_face* p) {
  splitfix::topo_builder tb(&p->fb.b);
  const std::vector<double> net = {0, 0, 0, 1, 10, 0, 0, 1, 0, kScaleV, 0, 1, 10, kScaleV, 0, 1};
  p->surface = tb.add(GCO_PSURFACE, oracle::make_psurface('n', 1, 1, 2, 2, net, {0, 10}, {0, 1},
                                                          nullptr, 0));
  const std::vector<std::vector<double>> loops_uv[2] = {
      {{0, 0}, {10, 0}, {10, 1}, {0, 1}}, {{6, 0.4}, {6, 0.6}, {7, 0.6}, {7, 0.4}}};
  std::vector<std::vector<std::pair<int, int>>> loops;
  std::vector<std::vector<double>> uvs;
  for (const auto& l : loops_uv) {
    std::vector<int> vs;
    for (const auto& q : l) {
      const double x[3] = {q[0], kScaleV * q[1], 0};
      vs.push_back(tb.vertex(x));
    }
    std::vector<std::pair<int, int>> uses;
    for (size_t k = 0; k < l.size(); ++k) {
      const auto& a = l[k];
      const auto& b = l[(k + 1) % l.size()];
      const double A[3] = {a[0], kScaleV * a[1], 0}, B[3] = {b[0], kScaleV * b[1], 0};
      const int e = tb.edge(GCO_STRING, surftest::line(A, B), vs[k], vs[(k + 1) % l.size()]);
      p->edges.push_back(e);
      uses.push_back({e, 1});
      uvs.push_back({a[0], a[1], b[0], b[1]});
    }
    loops.push_back(uses);
  }
  p->face = tb.face(p->surface, loops);
  auto* f = static_cast<gco::face*>(p->fb.b.slots[p->face].record);
  for (size_t k = 0; k < uvs.size(); ++k)
    create_uv_line(uvs[k][0], uvs[k][1], uvs[k][2], uvs[k][3], &f->edgecurve[k]);
  p->solid = tb.build(GCO_OSOLID);
}

// A second face on the patch's surface (outside the solid): the surface is shared.
int add_sharing_face(patch_face* p) {
  splitfix::topo_builder tb(&p->fb.b);
  gco::face* g = create_face(2100, 0, p->surface, 1, 1, 1);
  g->nedges[0] = 0;
  return tb.add(GCO_FACE, g);
}

gco::face* face_rec(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  if (s == nullptr || s->record == nullptr || *static_cast<int32_t*>(s->record) != GCO_FACE)
    return nullptr;
  return static_cast<gco::face*>(s->record);
}

// Adds the faces to the solid's shell and gives them the solid (what the caller of the
// split does).
void adopt_faces(gco_block* b, int solid, const std::vector<int>& faces) {
  auto* s = static_cast<gco::bsolid*>(b->slots[solid].record);
  const int n = bsolid_face_count(s);
  auto* ids = new int32_t[n + faces.size()];
  for (int i = 0; i < n; ++i) ids[i] = s->faceid[i];
  int k = n;
  for (int f : faces) {
    bool have = false;
    for (int i = 0; i < n; ++i) have = have || ids[i] == f;
    if (!have) ids[k++] = f;
  }
  delete[] s->faceid;
  s->faceid = ids;
  s->nfaces[0] = k;
  for (int f : faces) face_rec(b, f)->solid = solid;
}

// Samples every uv curve of the face on its surface (plus shift in u) against the closed
// form at the curve's uv point; returns the largest distance, and the uv box (original
// coordinates).
double sample_face(gco_block* b, int fid, double shift_u, double box[4]) {
  gco::face* f = face_rec(b, fid);
  box[0] = box[1] = 1e300;
  box[2] = box[3] = -1e300;
  double worst = 0.0;
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i) {
    gco::pcurve* pc = f->edgecurve[i];
    double lo = 0, hi = 0;
    get_pcurve_extents(pc, &lo, &hi);
    for (int s = 0; s <= 8; ++s) {
      const double t = lo + (hi - lo) * s / 8.0;
      double q[3];
      EXPECT_EQ(eval_pcurve_points(pc, 1, &t, 0, q), 0);
      double X[3];
      EXPECT_EQ(eval_surface_points(b, f->surfid, 1, q, X), 0);
      const double u = q[0] + shift_u, v = q[1];
      const double want[3] = {u, kScaleV * v, 0};
      worst = std::max(worst, surftest::distance(X, want));
      box[0] = std::min(box[0], u);
      box[1] = std::min(box[1], v);
      box[2] = std::max(box[2], u);
      box[3] = std::max(box[3], v);
    }
  }
  return worst;
}

TEST(AssembleIsoSplitFaces, PatchCutAtUFourWithHole) {
  reset_options();
  patch_face p;
  build_patch(&p);
  gco_block* b = &p.fb.b;
  int top = b->count;
  const int f = p.face;
  ASSERT_EQ(split_face_edges_at_iso(b, f, &top, 1, 4.0, 5e-6), 0);
  int extra = -1, *ids = nullptr;
  {
    testlog::captured_log log;
    ASSERT_EQ(sort_iso_split_edges(b, f, &top, 1, 4.0, 5e-6, &extra, &ids), 0) << log.text();
  }
  ASSERT_EQ(extra, 1);
  ASSERT_NE(ids, nullptr);
  const int g = ids[0];
  delete[] ids;
  EXPECT_GE(top, b->count);
  gco::face* F = face_rec(b, f);
  gco::face* G = face_rec(b, g);
  ASSERT_NE(F, nullptr);
  ASSERT_NE(G, nullptr);
  // The first face keeps the id and lies on the low side; the hole went to the high side.
  EXPECT_EQ(F->ndom, 1);
  EXPECT_EQ(G->ndom, 2);
  EXPECT_NE(F->surfid, p.surface);
  EXPECT_NE(G->surfid, p.surface);
  EXPECT_NE(F->surfid, G->surfid);
  // The old surface is gone: no face names it.
  EXPECT_EQ(b->slots[p.surface].record, nullptr);

  double boxF[4], boxG[4];
  EXPECT_LT(sample_face(b, f, 0.0, boxF), 1e-9);
  EXPECT_LT(sample_face(b, g, 4.0, boxG), 1e-9);  // the high copy starts at u = 4
  EXPECT_GE(boxF[0], -1e-9);
  EXPECT_LE(boxF[2], 4.0 + 1e-9);
  EXPECT_GE(boxG[0], 4.0 - 1e-9);
  EXPECT_LE(boxG[2], 10.0 + 1e-9);

  // The line's edges: made by the first face, taken by the second with direction -1.
  int shared = 0;
  for (int i = 0; i < face_edge_use_count(F); ++i) {
    const int e = F->edgeptr[i];
    auto* E = static_cast<gco::edge*>(b->slots[e].record);
    if (E->faceid[0] != f || E->nface != 2 || E->faceid[1] != g) continue;
    bool in_g = false;
    for (int j = 0; j < face_edge_use_count(G); ++j)
      if (G->edgeptr[j] == e) {
        in_g = true;
        EXPECT_EQ(G->direction[j], -1);
      }
    EXPECT_TRUE(in_g);
    EXPECT_EQ(F->direction[i], 1);
    ++shared;
  }
  EXPECT_EQ(shared, 1);

  // uv areas (twice the signed area, clockwise positive) sum to the original's: -2 (10 - 0.2).
  double aF = 0, aG = 0;
  ASSERT_EQ(face_uv_loop_area(b, f, &aF), 0);
  ASSERT_EQ(face_uv_loop_area(b, g, &aG), 0);
  EXPECT_NEAR(aF, -2 * 4.0, 1e-9);
  EXPECT_NEAR(aF + aG, -2 * (10.0 - 0.2), 1e-9);

  adopt_faces(b, p.solid, {f, g});
  {
    testlog::captured_log log;
    EXPECT_EQ(check_brep_topology(b, p.solid), 0) << log.text();
  }
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(b, p.solid, 1e-7, &shape, &why), 0) << why;
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  EXPECT_NEAR(props.Mass(), kScaleV * (10.0 - 0.2), 1e-6);
}

// A surface that another face still names is kept.
TEST(AssembleIsoSplitFaces, SharedSurfaceIsKept) {
  reset_options();
  patch_face p;
  build_patch(&p);
  const int other = add_sharing_face(&p);
  gco_block* b = &p.fb.b;
  int top = b->count;
  ASSERT_EQ(split_face_edges_at_iso(b, p.face, &top, 1, 4.0, 5e-6), 0);
  int extra = -1, *ids = nullptr;
  ASSERT_EQ(sort_iso_split_edges(b, p.face, &top, 1, 4.0, 5e-6, &extra, &ids), 0);
  delete[] ids;
  EXPECT_EQ(extra, 1);
  EXPECT_NE(b->slots[p.surface].record, nullptr);
  EXPECT_EQ(b->slots[p.surface].header->type, GCO_PSURFACE);
  EXPECT_EQ(face_rec(b, other)->surfid, p.surface);
}

// A failure in each step of the assembly leaves the face as it was, and top covers what
// was written.
TEST(AssembleIsoSplitFaces, FailureInEachStepLeavesTheFace) {
  reset_options();
  struct fault {
    const char* what;
    int kind;
  };
  const fault faults[] = {{"trace: a gap on the line", 0},
                          {"surface copy: unsupported surface", 1},
                          {"uv curve copy: a use without curve", 2}};
  for (const auto& c : faults) {
    SCOPED_TRACE(c.what);
    patch_face p;
    build_patch(&p);
    gco_block* b = &p.fb.b;
    int top = b->count;
    ASSERT_EQ(split_face_edges_at_iso(b, p.face, &top, 1, 4.0, 5e-6), 0);
    gco::face* F = face_rec(b, p.face);
    const int n = face_edge_use_count(F);
    // The table as the sort makes it, then the fault.
    std::vector<int> side(n), sc(n), ec(n);
    std::vector<double> sp(n), ep(n);
    for (int k = 0; k < n; ++k) {
      int on = 0;
      ASSERT_EQ(pcurve_side_of_iso_line(F->edgecurve[k], 1, 4.0, 5e-6, &side[k], &on), 0);
    }
    int first = 0;
    for (int d = 0; d < F->ndom; first += F->nedges[d], ++d)
      for (int k = 0; k < F->nedges[d]; ++k) {
        const int cur = first + k, prev = first + (k + F->nedges[d] - 1) % F->nedges[d];
        if (side[cur] == side[prev]) {
          sc[cur] = -prev;
          ec[prev] = -cur;
        } else {
          gco::pcurve* a = F->edgecurve[cur];
          gco::pcurve* z = F->edgecurve[prev];
          sc[cur] = ec[prev] = 1;
          sp[cur] = a->points[1] + a->origin[1];
          ep[prev] = z->points[4 * (z->npoints - 1) + 1] + z->origin[1];
        }
      }
    gco::pcurve* saved = nullptr;
    int saved_use = -1;
    std::vector<int> faceids;
    for (int e : p.edges) faceids.push_back(static_cast<gco::edge*>(b->slots[e].record)->faceid[0]);
    if (c.kind == 0) {
      for (int k = 0; k < n; ++k) if (sc[k] == 1 && side[k] == 2) sp[k] = 1e7;  // nothing ahead
    } else if (c.kind == 1) {
      b->slots[p.surface].header->type = GCO_CYLINDER;
    } else if (c.kind == 2) {
      for (int k = 0; k < n && saved_use < 0; ++k)
        if (side[k] == 1) {
          saved_use = k;
          saved = F->edgecurve[k];
          F->edgecurve[k] = nullptr;
        }
    }
    const int top0 = top;
    int extra = -1, *ids = nullptr;
    testlog::captured_log log;
    EXPECT_EQ(assemble_iso_split_faces(b, p.face, &top, n, side.data(), sc.data(), ec.data(),
                                       sp.data(), ep.data(), 1, 4.0, &extra, &ids),
              -1);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(ids, nullptr);
    EXPECT_EQ(face_rec(b, p.face), F);  // the same record back in the slot
    EXPECT_EQ(F->surfid, p.surface);
    EXPECT_EQ(face_edge_use_count(F), n);
    EXPECT_GE(top, top0);
    EXPECT_GE(top, b->count);
    for (size_t i = 0; i < p.edges.size(); ++i)
      EXPECT_EQ(static_cast<gco::edge*>(b->slots[p.edges[i]].record)->faceid[0], faceids[i]);
    for (int id = top0; id < b->count; ++id) EXPECT_EQ(b->slots[id].record, nullptr) << id;
    if (c.kind == 0) {
      EXPECT_NE(log.text().find("Error in split face assembly - unlinked gap in boundary"),
                std::string::npos);
    }
    if (c.kind == 1) b->slots[p.surface].header->type = GCO_PSURFACE;
    if (c.kind == 2) {
      EXPECT_NE(log.text().find("Error - Out of Memory in Assemble Split Domain"),
                std::string::npos);
      F->edgecurve[saved_use] = saved;
    }
    // The vertices list only their original edges plus the split's own.
    {
      testlog::captured_log log2;
      EXPECT_EQ(check_brep_topology(b, p.solid), 0) << log2.text();
    }
  }
}

// The line's edge curve on a surface without iso curves fails with its message, and the
// slots it took are covered.
TEST(AssembleIsoSplitFaces, EdgeCurveOfAPlaneFails) {
  reset_options();
  splitfix::fixture_block fb;
  splitfix::topo_builder tb(&fb.b);
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  gco::plane* pl = create_plane(-1);
  (void)o, (void)x, (void)y;
  const int plane = tb.add(GCO_PLANE, pl);
  const int v0 = tb.vertex(o), v1 = tb.vertex(x);
  split_undo u;
  u.block = &fb.b;
  u.first_new = u.top = fb.b.count;
  int top = fb.b.count, eid = 0;
  testlog::captured_log log;
  EXPECT_EQ(create_iso_surface_edge_curve(0.0, 1.0, 0.5, 1, plane, &fb.b, &eid, &top, 1, v0, v1,
                                          5, -1, &u),
            -1);
  EXPECT_NE(log.text().find("Error in generation of surface edge curve"), std::string::npos);
  EXPECT_EQ(top, u.top > top ? u.top : top);
}

TEST(IsoSplitLoopSearch, NextCurveAlongTheLine) {
  // Side 1 of u = a runs up the line (f +1), side 2 down (f -1); nearest ahead wins.
  const int sides[] = {1, 1, 2, 2, 1};
  const int sc[] = {1, 1, 1, 1, 0};
  const double sp[] = {0.5, 0.8, 0.2, 0.6, 0.55};
  int next = -1;
  ASSERT_EQ(find_next_iso_curve(0.3, 1, sc, sp, sides, 5, 1, &next), 0);
  EXPECT_EQ(next, 0);
  ASSERT_EQ(find_next_iso_curve(0.7, 2, sc, sp, sides, 5, 1, &next), 0);
  EXPECT_EQ(next, 3);
  EXPECT_EQ(find_next_iso_curve(0.9, 1, sc, sp, sides, 5, 1, &next), -1);
  // v lines: side 2 runs towards larger u.
  ASSERT_EQ(find_next_iso_curve(0.3, 2, sc, sp, sides, 5, 2, &next), 0);
  EXPECT_EQ(next, 3);
}

}  // namespace
