// One-face sheets of closed surfaces: the records they make, checked against each other
// and by sampling: every edge curve lies on its side of the surface's box (the surface
// evaluated along the face's uv line), every pole use is a point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "brep/faces/closed_surface_sheets.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/face_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

int add_surface(gco_block* b, facefix::closed_kind kind) {
  return facefix::add_closed_surface(b, kind);
}

// One row is one surface and the sheet expected from it. The ranks in use_rank count from the
// first edge made, so rank 0 is a real edge and -1 has to stand for the null edge, which the face
// record itself stores as 0.
struct sheet_case {
  const char* name;
  facefix::closed_kind kind;
  int uclosed, vclosed;
  // ncurves is also the number of edges, since edge e is made on curve e.
  int ncurves, nverts;
  // Loop uses as edge ranks (-1 the null edge) and directions.
  int use_rank[4];
  // 1 where the edge's curve runs the way the loop does, -1 where it runs against it.
  int dirs[4];
  int complet;
};

// The four uses go round the box: v low, u high, v high, u low. A cylinder closes in v, so its
// first and third sides are the same seam, rank 0, used with 1 and then -1; ranks 1 and 2 are its
// circles. The tube closes in u, so its seam is rank 1 on the second and fourth sides. The torus
// closes both ways: two seams that meet in one vertex.
const sheet_case kCases[] = {
    {"cylinder", facefix::closed_kind::cylinder, 0, 1, 3, 2, {0, 1, 0, 2}, {1, 1, -1, 1}, 1},
    {"cone", facefix::closed_kind::cone, 0, 1, 3, 2, {0, 1, 0, 2}, {1, 1, -1, 1}, 1},
    {"sphere", facefix::closed_kind::sphere, 0, 1, 1, 2, {0, -1, 0, -1}, {1, 1, -1, 1}, 1},
    {"torus", facefix::closed_kind::torus, 1, 1, 2, 1, {0, 1, 0, 1}, {1, 1, -1, -1}, 0},
    {"nurbs_tube", facefix::closed_kind::nurbs_tube, 1, 0, 3, 2, {0, 1, 2, 1}, {1, 1, 1, -1}, 1},
};

TEST(ClosedSurfaceSheet, RecordsAndSamplingByClosure) {
  for (const sheet_case& c : kCases) {
    SCOPED_TRACE(c.name);
    facefix::fixture_block fb;
    gco_block* b = &fb.b;
    facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 9.0, 9.0, 9.0));
    const int s = add_surface(b, c.kind);
    // The solid must end up with exactly one relation of this same code, tested below.
    b->slots[s].rels = create_relations_1700({{1022, 'k', 0}});
    // Starting at -1, a flag that was never written cannot match the row.
    int uclosed = -1, vclosed = -1;
    double box[4];
    ASSERT_EQ(check_surface_closed(b, s, &uclosed, &vclosed, box), 0);
    ASSERT_EQ(uclosed, c.uclosed);
    ASSERT_EQ(vclosed, c.vclosed);
    // The records take consecutive slots from the block's count on, so every expected id below is
    // worked out from entry.
    const int entry = b->count;
    int next = entry, solid = -1;
    ASSERT_EQ(create_sheet_from_closed_surface(b, s, uclosed, vclosed, box, &solid, &next), 0);

    // Layout: curves, edges, vertices, the open solid, the face.
    const int first_edge = entry + c.ncurves, first_vert = first_edge + c.ncurves;
    // For the cylinder, counted from entry: curves 0 to 2, edges 3 to 5, vertices 6 and 7, the
    // solid 8, the face 9, and next ends at 10.
    ASSERT_EQ(solid, first_vert + c.nverts);
    const int face = solid + 1;
    ASSERT_EQ(next, face + 1);
    ASSERT_EQ(b->count, next);
    for (int id = entry; id < next; ++id) {
      const entity_header* h = b->slots[id].header;
      ASSERT_NE(h, nullptr);
      // The id kept inside a slot is not the slot's index: everything made for the sheet carries
      // the surface's own.
      EXPECT_EQ(b->slots[id].id, b->slots[s].id);
      EXPECT_EQ(h->realm, 'm');
      EXPECT_EQ(h->layer, id == face ? 0 : 1);
      EXPECT_EQ(h->subordinate, id == solid ? 'n' : 'g');
      int want = h->type;  // a curve of the type the iso-curve has
      // The tests go up in id order and the last one that holds wins: the solid's slot passes both
      // range tests before its own line sets the type.
      if (id >= first_edge) want = GCO_EDGE;
      if (id >= first_vert) want = GCO_VERTEX;
      if (id == solid) want = GCO_OSOLID;
      if (id == face) want = GCO_FACE;
      EXPECT_EQ(h->type, want);
    }
    EXPECT_EQ(b->slots[s].header->subordinate, 'g');
    ASSERT_NE(b->slots[solid].rels, nullptr);
    EXPECT_EQ(b->slots[solid].rels->count, 1);
    EXPECT_EQ(b->slots[solid].rels->entries[0].code, 1022);
    const auto* sol = static_cast<gco::bsolid*>(b->slots[solid].record);
    EXPECT_EQ(sol->complet, c.complet);
    ASSERT_EQ(sol->nshells, 1);
    EXPECT_EQ(sol->nfaces[0], 1);
    EXPECT_EQ(sol->faceid[0], face);

    auto* f = static_cast<gco::face*>(b->slots[face].record);
    EXPECT_EQ(f->solid, solid);
    EXPECT_EQ(f->surfid, s);
    EXPECT_EQ(f->dirn, 1);
    ASSERT_EQ(f->ndom, 1);
    ASSERT_EQ(f->nedges[0], 4);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(f->edgeptr[k], c.use_rank[k] < 0 ? 0 : first_edge + c.use_rank[k]) << k;
      EXPECT_EQ(f->direction[k], c.dirs[k]) << k;
    }

    // Edges: curve, faces (twice for a seam), ends at vertices on the curve's ends.
    std::vector<int> seen_ends(c.nverts, 0);
    for (int e = 0; e < c.ncurves; ++e) {
      const auto* er = static_cast<gco::edge*>(b->slots[first_edge + e].record);
      EXPECT_EQ(er->curvid, entry + e);
      int uses = 0;
      // Counts how many of the four loop uses name this edge: 2 for a seam, 1 for an edge on one
      // side of the box.
      for (int k = 0; k < 4; ++k) uses += f->edgeptr[k] == first_edge + e;
      EXPECT_EQ(er->nface, uses);
      EXPECT_EQ(er->faceid[0], face);
      // A seam has the same face on both sides, so both entries name it; an edge used once has -1
      // in the second.
      EXPECT_EQ(er->faceid[1], uses == 2 ? face : -1);
      const double ts[2] = {0.0, 1.0};
      double ends[6];
      ASSERT_EQ(eval_gco_curve(b, er->curvid, 2, ts, 1, ends), 0);
      for (int end = 0; end < 2; ++end) {
        const int v = er->vertid[end];
        ASSERT_GE(v, first_vert);
        ASSERT_LT(v, solid);
        // An edge that closes on itself counts twice at its vertex. Each cylinder vertex gets 3:
        // both ends of its circle and one end of the seam.
        ++seen_ends[v - first_vert];
        const auto* vr = static_cast<gco::vertex*>(b->slots[v].record);
        EXPECT_LT(dist(vr->org, ends + 3 * end), 1e-9);
      }
    }
    // A vertex lists an edge once per end there.
    for (int k = 0; k < c.nverts; ++k) {
      const auto* vr = static_cast<gco::vertex*>(b->slots[first_vert + k].record);
      EXPECT_EQ(vr->solid, solid);
      EXPECT_EQ(vr->ncurves, seen_ends[k]);
      for (int i = 0; i < vr->ncurves; ++i) {
        const auto* er = static_cast<gco::edge*>(b->slots[vr->edgelist[i]].record);
        EXPECT_TRUE(er->vertid[0] == first_vert + k || er->vertid[1] == first_vert + k);
      }
    }

    // Sampling: the use's curve is the surface along the face's uv line; a pole use maps
    // its whole line to one point.
    for (int k = 0; k < 4; ++k) {
      gco::pcurve* uv = f->edgecurve[k];
      ASSERT_NE(uv, nullptr);
      for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        double l[3], S[3], start[3];
        ASSERT_EQ(eval_pcurve_points(uv, 1, &t, 1, l), 0);
        // The surface point is taken before the pole branch below, which overwrites l with the
        // line's start.
        ASSERT_EQ(eval_surface_points(b, s, 1, l, S), 0);
        if (f->edgeptr[k] == 0) {
          const double t0 = 0.0;
          ASSERT_EQ(eval_pcurve_points(uv, 1, &t0, 1, l), 0);
          ASSERT_EQ(eval_surface_points(b, s, 1, l, start), 0);
          EXPECT_LT(dist(S, start), 1e-9) << "pole use " << k;
          continue;
        }
        const auto* er = static_cast<gco::edge*>(b->slots[f->edgeptr[k]].record);
        // The uv line follows the loop while the curve keeps its own sense, so a use with
        // direction -1 reads the curve from its far end: t = 0.25 is compared with the curve at
        // 0.75.
        const double ct = f->direction[k] > 0 ? t : 1.0 - t;
        double P[3];
        ASSERT_EQ(eval_gco_curve(b, er->curvid, 1, &ct, 1, P), 0);
        EXPECT_LT(dist(P, S), 1e-7) << "use " << k << " t " << t;
      }
    }
  }
}

// The cylinder's rulings run from u = 0 to 1: its face spans that, not the box's 20000.
TEST(ClosedSurfaceSheet, CylinderFaceSpansItsRulings) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const int s = add_surface(b, facefix::closed_kind::cylinder);
  int uc = 0, vc = 0;
  double box[4];
  ASSERT_EQ(check_surface_closed(b, s, &uc, &vc, box), 0);
  // Makes sure the box really is far longer than the rulings; otherwise the values below would not
  // tell the two apart.
  ASSERT_LT(box[0], -1000.0);
  int next = b->count, solid = -1;
  ASSERT_EQ(create_sheet_from_closed_surface(b, s, uc, vc, box, &solid, &next), 0);
  // The face is the last record made, so it sits just before the counter.
  const auto* f = static_cast<gco::face*>(b->slots[next - 1].record);
  EXPECT_DOUBLE_EQ(f->edgecurve[0]->origin[0], 0.0);
  // The second side starts where the first ends, at the high end of u.
  EXPECT_DOUBLE_EQ(f->edgecurve[1]->origin[0], 1.0);
  EXPECT_DOUBLE_EQ(f->edgecurve[0]->points[4], 1.0);
}

TEST(ClosedSurfaceSheet, RefusesWithoutMakingAnything) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int pl = facefix::add_entity(b, GCO_PLANE, 'n', create_plane(2500, 0, 0, 1, 0, org, u, v));
  const int cyl = add_surface(b, facefix::closed_kind::cylinder);
  const double box[4] = {0, 0, 1, 2 * kPi};
  const int count = b->count;
  // No call below may write solid or move next, so -7 and the starting count must survive all of
  // them.
  int next = count, solid = -7;
  // Closed in neither direction.
  EXPECT_EQ(create_sheet_from_closed_surface(b, cyl, 0, 0, box, &solid, &next), -1);
  // A plane has no iso-curves.
  EXPECT_EQ(create_sheet_from_closed_surface(b, pl, 0, 1, box, &solid, &next), -1);
  // Missing arguments and an id outside the block.
  EXPECT_EQ(create_sheet_from_closed_surface(b, cyl, 0, 1, nullptr, &solid, &next), -1);
  EXPECT_EQ(create_sheet_from_closed_surface(b, 99, 0, 1, box, &solid, &next), -1);
  EXPECT_EQ(b->count, count);
  EXPECT_EQ(next, count);
  EXPECT_EQ(solid, -7);
  // A taken slot at the counter is left alone.
  const int taken = facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 1.0, 2.0, 3.0));
  // The counter now points at an occupied slot instead of the first free one.
  next = taken;
  EXPECT_EQ(create_sheet_from_closed_surface(b, cyl, 0, 1, box, &solid, &next), -1);
  EXPECT_EQ(next, taken);
  EXPECT_EQ(b->count, taken + 1);
  // Type and coordinate together show that the point's record was not replaced.
  ASSERT_EQ(b->slots[taken].header->type, GCO_POINT);
  EXPECT_DOUBLE_EQ(static_cast<gco::point*>(b->slots[taken].record)->y, 2.0);
}

TEST(ClosedSurfaceSheet, BoxFaceLinesRunAroundTheBox) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const int s = add_surface(b, facefix::closed_kind::torus);
  // These edge numbers and the solid id 42 must come back unchanged in the face record.
  const int edges[4] = {7, 0, 8, 9}, dirs[4] = {1, 1, -1, -1};
  int next = b->count + 3;  // the block grows to the slot
  const int id = next;
  // The limits go in as u low, u high, v low, v high, unlike the box array, which holds both lows
  // before both highs.
  ASSERT_EQ(create_box_face(b, 42, s, edges, dirs, 1.0, 4.0, -2.0, 0.5, &next), 0);
  EXPECT_EQ(next, id + 1);
  EXPECT_EQ(b->count, id + 1);
  const entity_header* h = b->slots[id].header;
  EXPECT_EQ(h->type, GCO_FACE);
  EXPECT_EQ(h->layer, 0);
  EXPECT_EQ(h->subordinate, 'g');
  EXPECT_EQ(b->slots[id].id, b->slots[s].id);
  const auto* f = static_cast<gco::face*>(b->slots[id].record);
  EXPECT_EQ(f->solid, 42);
  EXPECT_EQ(f->surfid, s);
  const double starts[4][2] = {{1.0, -2.0}, {4.0, -2.0}, {4.0, 0.5}, {1.0, 0.5}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(f->edgeptr[k], edges[k]);
    // A direction of -1 does not turn the uv line round: the third line still runs on from (4,
    // 0.5) to (1, 0.5).
    EXPECT_EQ(f->direction[k], dirs[k]);
    gco::pcurve* pc = f->edgecurve[k];
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->kind, 'n');
    EXPECT_EQ(pc->degree, 1);
    EXPECT_EQ(pc->iges_type, 1);
    const double ts[2] = {0.0, 1.0};
    double p[6];
    ASSERT_EQ(eval_pcurve_points(pc, 2, ts, 0, p), 0);
    EXPECT_DOUBLE_EQ(p[0], starts[k][0]);
    EXPECT_DOUBLE_EQ(p[1], starts[k][1]);
    // The evaluator writes three doubles a point, so the line's end begins at p[3]. The remainder
    // sends the fourth line back to the first corner, closing the loop.
    EXPECT_DOUBLE_EQ(p[3], starts[(k + 1) % 4][0]);
    EXPECT_DOUBLE_EQ(p[4], starts[(k + 1) % 4][1]);
  }
  // A taken slot or a missing surface: nothing made.
  next = id;
  // Slot id holds the face just made.
  EXPECT_EQ(create_box_face(b, 42, s, edges, dirs, 0, 1, 0, 1, &next), -1);
  next = id + 1;
  // The counter is at a free slot again, so only the missing surface can cause this refusal.
  EXPECT_EQ(create_box_face(b, 42, 500, edges, dirs, 0, 1, 0, 1, &next), -1);
  EXPECT_EQ(next, id + 1);
  EXPECT_EQ(b->count, id + 1);
}

}  // namespace
