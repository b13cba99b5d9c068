// B-rep topology edits on small solids: edge-use search, slot hand-out, vertex merging,
// domain removal, face deletion and an edge's parameter range on its curve.

#include "brep/check/topology_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brep/layer_services.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/blocks/extents.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/topo_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The cast is unchecked, so T must match the type the slot holds. A slot whose entity has gone
// gives a null pointer, which the tests compare against directly.
template <class T>
T* rec(gco_block& b, int id) {
  return static_cast<T*>(b.slots[id].record);
}

// Returns -1 when the slot has no header. A header that stays behind after its record is gone
// reads as type 0, so the two cases can be told apart.
int type_of(gco_block& b, int id) { return b.slots[id].header ? b.slots[id].header->type : -1; }

// An arc of radius r about the origin in the xy plane, angles a0..a1.
gco::conic* xy_arc(double r, double a0, double a1) {
  const double c[3] = {0, 0, 0};
  // Identity axes put angle a at (r cos a, r sin a, 0), so a vertex placed by its angle has that
  // angle as its parameter, up to whole turns.
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return create_conic(200, c, r, a0, a1, m);
}

// Gives every use of the face a straight uv curve, so moves and frees can be followed.
void add_uv_curves(gco::face* f) {
  const int n = face_edge_use_count(f);
  // Use i gets the line from (i, 0) to (i + 1, 0), so no two uses share a curve.
  for (int i = 0; i < n; ++i) create_uv_line(i, 0, i + 1, 0, &f->edgecurve[i]);
}

}  // namespace

TEST(TopoEditFindFaceEdge, FirstUseOfSeamAndSignedSearch) {
  facefix::fixture_block fb;
  const facefix::fixture cyl = facefix::add_cylinder_seam(&fb.b);
  const gco::face* f = rec<gco::face>(fb.b, cyl.faces[0]);
  const int seam = f->edgeptr[0];
  // 7 is not an expected result for any of the three outputs, so one left unwritten would show.
  int d = 7, pos = 7, lp = 7;
  ASSERT_EQ(find_face_edge(f, seam, &d, &pos, &lp), 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(lp, 0);
  ASSERT_EQ(find_face_edge(f, f->edgeptr[3], &d, &pos, &lp), 0);
  EXPECT_EQ(lp, 3);
  // Ids are matched with their sign: the face lists seam but not -seam, so the search fails and
  // the domain comes back as -1.
  EXPECT_EQ(find_face_edge(f, -seam, &d, &pos, &lp), -1);
  EXPECT_EQ(d, -1);

  // A vertex loop in the second domain is found by its negated vertex id.
  const facefix::fixture cone = facefix::add_cone_apex(&fb.b);
  const gco::face* g = rec<gco::face>(fb.b, cone.faces[0]);
  ASSERT_EQ(g->ndom, 2);
  ASSERT_LT(g->edgeptr[1], 0);
  ASSERT_EQ(find_face_edge(g, g->edgeptr[1], &d, &pos, &lp), 0);
  // The position counts within the domain and the last output counts through the whole edge list.
  // The first domain has one use, so this loop is at position 0 of domain 1 but at entry 1 of the
  // list.
  EXPECT_EQ(d, 1);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(lp, 1);

  gco::face empty;
  EXPECT_EQ(find_face_edge(&empty, 0, &d, &pos, &lp), -1);
  EXPECT_EQ(d, -1);
}

TEST(TopoEditFindFreeSlot, ReusesDeletedAndNeverUsedSlotsThenGrows) {
  facefix::fixture_block fb;
  for (int i = 0; i < 5; ++i) facefix::add_entity(&fb.b, GCO_VERTEX, 'g', create_vertex(0));
  delete_gco_entity(fb.b.slots, 1);  // id -999, reusable
  clear_gco_entity(fb.b.slots, 2);   // header kept: not reusable
  delete_gco_entity(fb.b.slots, 4);
  fb.b.slots[4].id = GCO_SLOT_UNUSED;  // never used: no header, no record
  // start is both input and output: the search begins there and leaves it one past the slot handed
  // out. Slot 1 is still empty at the second call, so only the advanced start keeps it from being
  // handed out twice. That call passes slot 2 (header kept) and slot 3 (live) and takes 4.
  int start = 0, slot = -1;
  ASSERT_EQ(find_free_slot(&fb.b, &start, &slot), 0);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(start, 2);
  ASSERT_EQ(find_free_slot(&fb.b, &start, &slot), 0);
  EXPECT_EQ(slot, 4);
  // Nothing left below the top: the top slot joins the block, growing the array when full.
  while (fb.b.count < fb.b.capacity) facefix::add_entity(&fb.b, GCO_VERTEX, 'g', create_vertex(0));
  // The block is full here, so top equals the old capacity, and a capacity above top proves that
  // the array grew.
  const int top = fb.b.count;
  ASSERT_EQ(find_free_slot(&fb.b, &start, &slot), 0);
  EXPECT_EQ(slot, top);
  EXPECT_EQ(fb.b.count, top + 1);
  EXPECT_GT(fb.b.capacity, top);
  EXPECT_EQ(start, top + 1);
  EXPECT_EQ(fb.b.slots[slot].record, nullptr);
  // A start at or past the top also takes the top.
  start = fb.b.count + 5;
  // The slot comes from the block's count, not from start, so a start far past the end leaves no
  // gap of unused slots.
  ASSERT_EQ(find_free_slot(&fb.b, &start, &slot), 0);
  EXPECT_EQ(slot, top + 1);
}

TEST(TopoEditMergeVertices, DistanceSolidAndEdgeRules) {
  struct merge_case {
    const char* what;
    // The tolerance passed is 0.5 times this factor. A factor of 1.0 gives exactly the distance,
    // which still merges; 1.0 - 1e-12 falls short by 5e-13 and is refused.
    double tol_factor;  // of the 0.5 distance
    int other_solid;
    bool foreign_edge;  // drop lists an edge that does not end at it
    int expected;
  };
  const merge_case cases[] = {
      {"exactly the tolerance apart merges", 1.0, 0, false, 0},
      {"a hair further apart does not", 1.0 - 1e-12, 0, false, -1},
      {"different solids", 2.0, 1, false, -1},
      {"an edge of drop that does not end at it", 2.0, 0, true, -1},
  };
  for (const merge_case& c : cases) {
    facefix::fixture_block fb;
    topofix::builder t(&fb.b);
    const int a = t.vertex(0, 0, 0), b = t.vertex(0.5, 0, 0), x = t.vertex(3, 0, 0);
    const int e = t.line(a, b);
    const int o = t.line(b, x);
    t.build(GCO_OSOLID);
    if (c.other_solid) rec<gco::vertex>(fb.b, b)->solid += 1;
    // The edge stays in b's edge list but now has x at both ends, so the list and the edge
    // disagree. The tolerance in this case is 1.0, so distance cannot be the cause of the refusal.
    if (c.foreign_edge) rec<gco::edge>(fb.b, o)->vertid[0] = x;
    // Taken before the call, so that a refused merge can be shown to leave the kept vertex's list
    // alone.
    const int ncurves_a = rec<gco::vertex>(fb.b, a)->ncurves;
    EXPECT_EQ(merge_vertices(&fb.b, a, b, 0.5 * c.tol_factor), c.expected) << c.what;
    const gco::vertex* ka = rec<gco::vertex>(fb.b, a);
    if (c.expected == 0) {
      // The edge between them now runs keep to keep and is listed twice at keep.
      EXPECT_EQ(rec<gco::edge>(fb.b, e)->vertid[0], a) << c.what;
      EXPECT_EQ(rec<gco::edge>(fb.b, e)->vertid[1], a) << c.what;
      EXPECT_EQ(rec<gco::edge>(fb.b, o)->vertid[0], a) << c.what;
      // The kept vertex listed {e} and the dropped one {e, o}. The second list is appended to the
      // first without removing duplicates, which gives {e, e, o}.
      ASSERT_EQ(ka->ncurves, 3) << c.what;
      EXPECT_EQ(ka->edgelist[0], e);
      EXPECT_EQ(ka->edgelist[1], e);
      EXPECT_EQ(ka->edgelist[2], o);
      // The kept vertex does not move: x stays 0, not the midpoint 0.25.
      EXPECT_EQ(ka->org[0], 0.0);
      EXPECT_EQ(fb.b.slots[b].record, nullptr);
      EXPECT_EQ(fb.b.slots[b].id, -1);
      EXPECT_EQ(type_of(fb.b, b), 0);
    } else {
      EXPECT_EQ(ka->ncurves, ncurves_a) << c.what;
      EXPECT_NE(fb.b.slots[b].record, nullptr) << c.what;
      EXPECT_EQ(rec<gco::edge>(fb.b, e)->vertid[1], b) << c.what;
    }
  }
  // The same id twice, and ids that are no vertices.
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const int a = t.vertex(0, 0, 0);
  const int e = t.line(a, t.vertex(1, 0, 0));
  t.build(GCO_OSOLID);
  // Merging a vertex with itself succeeds without doing anything. Its edge list must not be
  // appended to itself, so the count stays 1.
  EXPECT_EQ(merge_vertices(&fb.b, a, a, 0.0), 0);
  EXPECT_EQ(rec<gco::vertex>(fb.b, a)->ncurves, 1);
  // The wide tolerance rules out distance as the reason: e is an edge, and the id in the next call
  // lies past the end of the block.
  EXPECT_EQ(merge_vertices(&fb.b, a, e, 10.0), -1);
  EXPECT_EQ(merge_vertices(&fb.b, a, fb.b.count + 3, 10.0), -1);
}

TEST(TopoEditRemoveFaceDomain, ClosesTheGapAndRefusesAMissingDomain) {
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_plane_ellipse_hole(&fb.b);
  gco::face* f = rec<gco::face>(fb.b, fx.faces[0]);
  add_uv_curves(f);
  // The hole's edge and curve are noted before the removal, because both move from entry 1 to
  // entry 0 when the first domain's single use goes.
  const int hole = f->edgeptr[1];
  gco::pcurve* hole_curve = f->edgecurve[1];
  {
    testlog::captured_log log;
    EXPECT_EQ(remove_face_domain(2, f), -3);
    EXPECT_EQ(remove_face_domain(-1, f), -3);
    EXPECT_NE(log.text().find("Error - face domain removal is required for a non"),
              std::string::npos);
    EXPECT_NE(log.text().find("existing face domain\n"), std::string::npos);
    EXPECT_EQ(f->ndom, 2);
  }
  ASSERT_EQ(remove_face_domain(0, f), 0);
  EXPECT_EQ(f->ndom, 1);
  EXPECT_EQ(f->nedges[0], 1);
  EXPECT_EQ(f->edgeptr[0], hole);
  EXPECT_EQ(f->direction[0], -1);
  EXPECT_EQ(f->edgecurve[0], hole_curve);
  // The vacated entry must be cleared. Otherwise entries 0 and 1 would both point to the hole's
  // curve.
  EXPECT_EQ(f->edgecurve[1], nullptr);
  // The last domain goes too; the face stays in its solid.
  ASSERT_EQ(remove_face_domain(0, f), 0);
  EXPECT_EQ(f->ndom, 0);
  EXPECT_EQ(rec<gco::bsolid>(fb.b, fx.solid)->faceid[0], fx.faces[0]);
}

TEST(TopoEditDeleteFace, BoxFaceLeavesAnOpenSolid) {
  facefix::fixture_block fb;
  const facefix::fixture box = facefix::add_box(&fb.b);
  const int fid = box.faces[0];
  const gco::face* f = rec<gco::face>(fb.b, fid);
  const int surf = f->surfid;
  int edges[4];
  // The ids are copied out because the face record is gone after the deletion.
  for (int i = 0; i < 4; ++i) edges[i] = f->edgeptr[i];
  ASSERT_EQ(delete_face_from_solid(&fb.b, fid), 0);
  for (int e : edges) {
    const gco::edge* er = rec<gco::edge>(fb.b, e);
    ASSERT_NE(er, nullptr);
    // Each of these edges joined two faces. The remaining face must end up in entry 0, with -1 in
    // entry 1, whichever entry the deleted face held.
    EXPECT_EQ(er->nface, 1);
    EXPECT_NE(er->faceid[0], fid);
    EXPECT_EQ(er->faceid[1], -1);
  }
  const gco::bsolid* s = rec<gco::bsolid>(fb.b, box.solid);
  EXPECT_EQ(s->nfaces[0], 5);
  // The later faces move down one place, so the list keeps its order without a gap.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s->faceid[i], box.faces[i + 1]);
  EXPECT_EQ(s->complet, 1);
  EXPECT_EQ(type_of(fb.b, box.solid), GCO_OSOLID);
  EXPECT_EQ(fb.b.slots[fid].record, nullptr);
  EXPECT_EQ(type_of(fb.b, fid), 0);
  EXPECT_EQ(fb.b.slots[surf].record, nullptr);
  // No vertex or edge goes, since the neighbouring faces still use all those of the deleted face.
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_VERTEX), 8);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 12);

  // Refusals change nothing.
  EXPECT_EQ(delete_face_from_solid(&fb.b, fid), -1);
  EXPECT_EQ(delete_face_from_solid(&fb.b, edges[0]), -1);
  EXPECT_EQ(delete_face_from_solid(&fb.b, fb.b.count), -1);
  gco::face* g = rec<gco::face>(fb.b, box.faces[1]);
  // The face now names another face as its solid, which gives -2 rather than the -1 for an id that
  // is not a face.
  g->solid = box.faces[2];
  EXPECT_EQ(delete_face_from_solid(&fb.b, box.faces[1]), -2);
  g->solid = box.solid;
  // After the first deletion faces[1] sits in entry 0. Overwriting that entry leaves a face that
  // names its solid while the solid no longer lists it, and this too is refused with -2.
  rec<gco::bsolid>(fb.b, box.solid)->faceid[0] = box.faces[3];
  EXPECT_EQ(delete_face_from_solid(&fb.b, box.faces[1]), -2);
  EXPECT_EQ(rec<gco::bsolid>(fb.b, box.solid)->nfaces[0], 5);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 5);
}

TEST(TopoEditDeleteFace, OnlyFaceWithSeamTakesItsEdgesAndVertices) {
  facefix::fixture_block fb;
  const facefix::fixture cyl = facefix::add_cylinder_seam(&fb.b);
  ASSERT_EQ(delete_face_from_solid(&fb.b, cyl.faces[0]), 0);
  // The seam loses the face at its first use and goes at its second.
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_VERTEX), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_STRING), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_CONIC), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_CYLINDER), 0);
  const gco::bsolid* s = rec<gco::bsolid>(fb.b, cyl.solid);
  EXPECT_EQ(s->nshells, 1);
  // The shell itself stays, with a face count of 0.
  EXPECT_EQ(s->nfaces[0], 0);
  EXPECT_EQ(s->complet, 1);
  EXPECT_EQ(type_of(fb.b, cyl.solid), GCO_OSOLID);

  // A vertex loop's vertex goes with its face.
  const facefix::fixture cone = facefix::add_cone_apex(&fb.b);
  // The loop stores the vertex id negated, so the sign is turned back to get the slot. It is read
  // before the deletion frees the face.
  const int apex = -rec<gco::face>(fb.b, cone.faces[0])->edgeptr[1];
  ASSERT_EQ(delete_face_from_solid(&fb.b, cone.faces[0]), 0);
  EXPECT_EQ(fb.b.slots[apex].record, nullptr);
}

TEST(TopoEditRemoveVertexEdge, EveryOccurrenceInOrder) {
  gco::vertex* v = create_vertex(0);
  v->ncurves = 5;
  // Edge 4 stands first, in the middle and last, so the removal has to close gaps at each of these
  // places and keep 9 before 7.
  v->edgelist = new int32_t[5]{4, 9, 4, 7, 4};
  EXPECT_EQ(remove_vertex_edge(v, 4), 0);
  ASSERT_EQ(v->ncurves, 2);
  EXPECT_EQ(v->edgelist[0], 9);
  EXPECT_EQ(v->edgelist[1], 7);
  // An edge that is not listed, like the null vertex below, also returns 0, so the result does not
  // tell whether anything was removed.
  EXPECT_EQ(remove_vertex_edge(v, 5), 0);
  EXPECT_EQ(v->ncurves, 2);
  EXPECT_EQ(remove_vertex_edge(nullptr, 5), 0);
  free_vertex(&v);
}

TEST(TopoEditEdgeParamRange, LinesArcsClosedCurvesAndPcurves) {
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  auto on_circle = [&](double r, double a) { return t.vertex(r * std::cos(a), r * std::sin(a), 0); };
  struct range_case {
    const char* what;
    int edge;
    double start, end;
  };
  std::vector<range_case> cases;
  {
    const int a = t.vertex(0.5, 0, 0), b = t.vertex(1.5, 0, 0);
    // The line runs from x = 0 to 2 over parameters 0 to 1, so the vertices at 0.5 and 1.5 give
    // 0.25 and 0.75.
    const double pts[6] = {0, 0, 0, 2, 0, 0};
    gco::string* s = create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}});
    cases.push_back({"part of a line", t.curve_edge(GCO_STRING, s, a, b), 0.25, 0.75});
  }
  {
    // Across the 0 angle: the end vertex's angle is below the start vertex's.
    const int a = on_circle(2.0, -0.5), b = on_circle(2.0, 0.5);
    const int e = t.curve_edge(GCO_CONIC, xy_arc(2.0, 2 * kPi - 0.5, 2 * kPi + 0.5), a, b);
    cases.push_back({"arc across 0", e, 2 * kPi - 0.5, 2 * kPi + 0.5});
  }
  {
    // The range of a closed edge starts at its vertex, not at the start of the circle: from 1 for
    // a full turn to 1 + 2 pi.
    const int a = on_circle(1.0, 1.0);
    cases.push_back({"closed edge on a full circle",
                     t.curve_edge(GCO_CONIC, xy_arc(1.0, 0.0, 2 * kPi), a, a), 1.0, 1.0 + 2 * kPi});
  }
  {
    // The end angle 1.0 lies below the start angle 5.0, so it gets a full turn added and the range
    // keeps increasing.
    const int a = on_circle(1.0, 5.0), b = on_circle(1.0, 1.0);
    cases.push_back({"open edge across the seam of a full circle",
                     t.curve_edge(GCO_CONIC, xy_arc(1.0, 0.0, 2 * kPi), a, b), 5.0, 1.0 + 2 * kPi});
  }
  // Degree 1 from x = 0 to 4 over parameters 0 to 1 gives x = 4t, so the vertices at 1.2 and 2.4
  // lie at 0.3 and 0.6, both inside the trim 0.2 to 0.8.
  const double pts[8] = {0, 0, 0, 1, 4, 0, 0, 1};
  const double knots[2] = {0, 1}, o[3] = {0, 0, 0}, ext[2] = {0.2, 0.8};
  gco::pcurve* pc = create_pcurve(702, 1, 2, pts, knots, o, 1, ext, 0, 0, 0, 0, 0);
  const int pe = t.curve_edge(GCO_PCURVE, pc, t.vertex(1.2, 0, 0), t.vertex(2.4, 0, 0));
  cases.push_back({"trimmed pcurve", pe, 0.3, 0.6});
  {
    // A closed square polygon as a degree-1 pcurve, parameter 0..4 round the square.
    const double sq[20] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1};
    const double sk[5] = {0, 1, 2, 3, 4}, sext[2] = {0, 4};
    // Each call makes a new curve, so the two edges below do not share a record.
    auto square = [&]() { return create_pcurve(702, 1, 5, sq, sk, o, 0, sext, 0, 0, 0, 0, 0); };
    // On the square, a lies halfway along the last side at 3.5 and b halfway along the first at
    // 0.5, which becomes 4.5 across the seam. c lies at 1.5, yet its closed edge gets the curve's
    // whole range 0 to 4: unlike on the circle, the range does not start at the vertex.
    const int a = t.vertex(0, 0.5, 0), b = t.vertex(0.5, 0, 0), c = t.vertex(1, 0.5, 0);
    cases.push_back({"closed pcurve across its seam", t.curve_edge(GCO_PCURVE, square(), a, b), 3.5, 4.5});
    cases.push_back({"closed edge on a closed pcurve", t.curve_edge(GCO_PCURVE, square(), c, c), 0.0, 4.0});
  }
  t.build(GCO_OSOLID);

  for (const range_case& c : cases) {
    double r[2] = {0, 0};
    ASSERT_EQ(get_edge_param_range(&fb.b, c.edge, r), 0) << c.what;
    EXPECT_NEAR(r[0], c.start, 1e-9) << c.what;
    EXPECT_NEAR(r[1], c.end, 1e-9) << c.what;
  }
  // The pcurve's trim is as it was.
  EXPECT_EQ(pc->trim_flag, 1);
  EXPECT_EQ(pc->extents[0], 0.2);
  EXPECT_EQ(pc->extents[1], 0.8);
  double r[2];
  EXPECT_EQ(get_edge_param_range(&fb.b, fb.b.count + 1, r), -1);
  EXPECT_EQ(get_edge_param_range(&fb.b, cases[0].edge - 1, r), -1);  // the string itself
}

TEST(TopoEditEdgeParamRange, InstalledForEdgeExtents) {
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const int a = t.vertex(1, 0, 0), b = t.vertex(0, 1, 0);
  const int e = t.curve_edge(GCO_CONIC, xy_arc(1.0, 0.0, 2 * kPi), a, b);
  t.build(GCO_OSOLID);
  // Must come before extent_edge, which gets the edge's parameter range through the installed
  // function. The null install at the end takes it out again, so it does not carry over into later
  // tests.
  install_layer_services();
  double box[6];
  extents_set_empty(box);
  extent_edge(&fb.b, e, box);
  // The quarter from angle 0 to pi/2, not the whole circle.
  EXPECT_NEAR(box[0], 0.0, 1e-6);
  // Entries 0 to 2 hold the minimum and 3 to 5 the maximum. The whole circle would give -1 for
  // both the x and y minimum, so the zeros show that the edge's own range was used.
  EXPECT_NEAR(box[1], 0.0, 1e-6);
  EXPECT_NEAR(box[3], 1.0, 1e-6);
  EXPECT_NEAR(box[4], 1.0, 1e-6);
  install_edge_param_range(nullptr);
}
