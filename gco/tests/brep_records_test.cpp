// B-rep records and whole-B-rep operations: vertex, edge, face and solid records, the id
// range, the compact copy with its renumbering, marking removed, and the checks that keep
// a bad id from being followed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/brep_ops.h"
#include "gco/check_services.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "support/fixtures.h"
#include "support/record_test_log.h"

namespace {

// Builds the text an error call is expected to print, so code 2 from create_edge gives a blank
// line, "%GCO_ERR% 2 in Function [create_edge]" and the bracketed message. The message comes from
// gco_error_text, so these tests fix the frame and the code but not the wording.
std::string gco_error(int code, const char* routine) {
  return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + routine + "]\n [" +
         gco_error_text(code) + "]\n";
}

// Frees the block when the scope ends, which also covers the early return a failed ASSERT makes. A
// block that a refused copy left with null slots goes through the same release.
struct block_owner {
  gco_block b;
  ~block_owner() { free_gco_block(&b); }
};

// Neither the id nor the record's type is checked here: the caller must name a slot that exists
// and the type it really holds.
template <typename T>
T* rec(gco_block& b, int id) {
  return static_cast<T*>(b.slots[id].record);
}

TEST(BrepRecords, CreateCopyAndFree) {
  const double org[3] = {1, 2, 3};
  const int32_t edges[3] = {7, 8, 9};
  gco::vertex* v = create_vertex(2300, org, 5, 3, edges);
  ASSERT_NE(v, nullptr);
  gco::vertex* vc = copy_vertex(&v);
  ASSERT_NE(vc, nullptr);
  // The copy must have its own edge list, because v and vc are both freed at the end and a shared
  // list would be released twice.
  EXPECT_NE(vc->edgelist, v->edgelist);
  EXPECT_EQ(std::vector<int32_t>(vc->edgelist, vc->edgelist + 3), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(vc->solid, 5);

  // With nface 1 the face array has one entry, so create_edge may read only that one and must fill
  // the other place itself.
  const int32_t face[1] = {4}, verts[2] = {2, 3};
  gco::edge* e = create_edge(2200, 11, 1, face, verts);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->faceid[0], 4);
  EXPECT_EQ(e->faceid[1], -1);  // beyond nface
  // A copy does not carry the reserved words over: the 5 set here comes back as 0.
  e->reserved[2] = 5;
  gco::edge* ec = copy_edge(&e);
  ASSERT_NE(ec, nullptr);
  EXPECT_EQ(ec->reserved[2], 0);
  EXPECT_EQ(ec->vertid[1], 3);

  gco::face* f = create_face(2100, 1, 2, 2, 3, -1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->direction[2], 1);
  EXPECT_EQ(f->edgeptr[2], 0);
  // The uses of all loops lie end to end in edgeptr. With counts 2 and 1, entries 0 and 1 belong
  // to the first loop and entry 2 to the second, which fills the three places the face was created
  // with.
  f->nedges[0] = 2;
  f->nedges[1] = 1;
  f->edgeptr[0] = 10;
  f->edgeptr[1] = 11;
  // A negative entry stands for a lone vertex, here vertex 6, so a plain record copy has to keep
  // the sign.
  f->edgeptr[2] = -6;
  // Only the first use gets a curve. The copy must duplicate that one and leave the null entries
  // null.
  create_line_pcurve(0, 0, 0, 1, 0, 0, &f->edgecurve[0]);
  gco::face* fc = copy_face(&f);
  ASSERT_NE(fc, nullptr);
  EXPECT_EQ(face_edge_use_count(fc), 3);
  EXPECT_EQ(fc->edgeptr[2], -6);
  ASSERT_NE(fc->edgecurve[0], nullptr);
  EXPECT_NE(fc->edgecurve[0], f->edgecurve[0]);
  EXPECT_EQ(fc->edgecurve[1], nullptr);
  EXPECT_EQ(fc->dirn, -1);

  // The counts 2 and 1 share one face list, so the total is 3 and faceid[2] is the only face of
  // the second group.
  const int32_t nfaces[2] = {2, 1}, faces[3] = {4, 5, 6};
  gco::bsolid* s = create_bsolid(2400, 1, 2, nfaces, faces);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bsolid_face_count(s), 3);
  EXPECT_EQ(s->faceid[2], 6);

  // The errors go to stdout and are compared as one joined string, so the order of the calls below
  // has to match the order of the expected pieces.
  testing::internal::CaptureStdout();
  // An unknown form is reported but still yields an empty edge, which has to be freed. A face
  // count of 3 is reported with the same code and yields null.
  gco::edge* bad = create_edge(2201);
  EXPECT_EQ(create_edge(2200, 1, 3, face, verts), nullptr);
  gco::vertex wrong;
  wrong.rec_type = GCO_EDGE;
  gco::vertex* wrongp = &wrong;
  EXPECT_EQ(copy_vertex(&wrongp), nullptr);
  // The pointer really leads to a vertex, so copy_edge has to refuse it by its record type before
  // using it as an edge.
  gco::edge* bad_as_edge = reinterpret_cast<gco::edge*>(v);
  EXPECT_EQ(copy_edge(&bad_as_edge), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(2, "create_edge") + gco_error(2, "create_edge") +
                gco_error(1, "copy_vertex") + gco_error(1, "copy_edge"));
  // Asserted only after the capture has ended, since a return from inside it would leave stdout
  // captured for later tests.
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->nface, 0);

  // The free routines take the address of the pointer and null it, which is what makes the second
  // free_face(&f) below a call on null.
  free_vertex(&v);
  free_vertex(&vc);
  free_edge(&e);
  free_edge(&ec);
  free_edge(&bad);
  free_face(&f);
  free_face(&fc);
  free_bsolid(&s);
  EXPECT_EQ(s, nullptr);
  free_face(&f);  // null: nothing
}

TEST(BrepRecords, FaceDump) {
  gco::face* f = create_face(2100, 3, 4, 1, 2, 1);
  f->nedges[0] = 2;
  f->edgeptr[0] = 9;
  // The second use has no edge and no curve, so the dump shows its pointer and direction and then
  // the null geometry line instead of curve data.
  f->edgeptr[1] = 0;
  f->direction[1] = -1;
  create_line_pcurve(0, 0, 0, 1, 0.5, 0, &f->edgecurve[0]);
  // The log starts after the face is built, so the compared text holds only what dump_face writes.
  record_test_log log;
  dump_face(f);
  EXPECT_EQ(log.text(),
            "----------- GCO FACE OBJECT STRUCTURE -----------\n"
            "face->solid  3\n"
            "face->surfid 4\n"
            "face->dirn   1\n"
            "face->ndom   1\n"
            "domain 0\n"
            "   face->nedges[0] 2\n"
            "   edge   0\n"
            "     edgeptr 9, direction 1\n"
            "     edgecurve degree 1\n"
            "     edgecurve npts 2\n"
            "      origin 0.000000 0.000000 0.000000\n"
            "      0   0.000000 0.000000\n"
            "      1   1.000000 0.500000\n"
            "      knot 0  0.000000 \n"
            "      knot 1  1.000000 \n"
            "   edge   1\n"
            "     edgeptr 0, direction -1\n"
            "   null geometry edge\n"
            "---------------------- END ---------------------------\n");
  free_face(&f);
}

TEST(BrepOps, CubeCopiesIntoACompactRenumberedBlock) {
  block_owner src;
  const fixtures::cube_ids ids = fixtures::add_cube(&src.b);
  int low = 0, high = 0;
  ASSERT_EQ(get_brep_id_range(&src.b, ids.solid, &low, &high), 0);
  EXPECT_EQ(low, ids.planes[0]);
  EXPECT_EQ(high, ids.solid);
  // The cube's solid follows its members, so its own id is the highest.
  EXPECT_EQ(get_solid_max_id(&src.b, ids.solid), ids.solid);

  block_owner out;
  ASSERT_EQ(copy_brep_block(&src.b, ids.solid, &out.b), 0);
  // Six planes, 12 curves, 8 vertices, 12 edges and 6 faces make 44 members. With the solid the
  // copy holds 45 slots, and its capacity is twice that, 90.
  const int m = 6 + 12 + 8 + 12 + 6;
  EXPECT_EQ(out.b.count, m + 1);
  EXPECT_EQ(out.b.capacity, 2 * (m + 1));
  EXPECT_EQ(out.b.aux, -1);
  // Old ids keep their order: the members were contiguous from low, so each moved down by
  // low - 1, and the solid took slot 0.
  auto renum = [&](int old) { return old - low + 1; };
  EXPECT_EQ(out.b.slots[0].header->type, GCO_BSOLID);
  EXPECT_EQ(out.b.slots[0].id, src.b.slots[ids.solid].id);
  const gco::bsolid* s = rec<gco::bsolid>(out.b, 0);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(s->faceid[f], renum(ids.faces[f]));
  for (int f = 0; f < 6; ++f) {
    const gco::face* fc = rec<gco::face>(out.b, renum(ids.faces[f]));
    // Links back to the solid become 0, the slot the solid takes in the copy, and do not follow
    // the renum formula.
    EXPECT_EQ(fc->solid, 0);
    EXPECT_EQ(fc->surfid, renum(ids.planes[f]));
    for (int k = 0; k < 4; ++k) {
      // The expected edge is read from the source face, so the test does not depend on the order
      // of edges around it. The renum formula fits only positive entries; the lone vertex test
      // covers negative ones.
      const int old = rec<gco::face>(src.b, ids.faces[f])->edgeptr[k];
      EXPECT_EQ(fc->edgeptr[k], renum(old));
      EXPECT_NE(fc->edgecurve[k], nullptr);
    }
  }
  for (int e = 0; e < 12; ++e) {
    const gco::edge* ed = rec<gco::edge>(out.b, renum(ids.edges[e]));
    EXPECT_EQ(ed->curvid, renum(ids.curves[e]));
    EXPECT_EQ(ed->vertid[0], renum(ids.vertices[fixtures::kCubeEdges[e][0]]));
    EXPECT_EQ(ed->faceid[1], renum(rec<gco::edge>(src.b, ids.edges[e])->faceid[1]));
  }
  for (int v = 0; v < 8; ++v) {
    const gco::vertex* vx = rec<gco::vertex>(out.b, renum(ids.vertices[v]));
    EXPECT_EQ(vx->solid, 0);
    // Three edges meet at each corner of a cube and all of them belong to this solid, so no list
    // gets shorter.
    EXPECT_EQ(vx->ncurves, 3);
    EXPECT_EQ(vx->edgelist[0], renum(rec<gco::vertex>(src.b, ids.vertices[v])->edgelist[0]));
  }
  // Records are deep copies, headers and ids travel with them.
  EXPECT_NE(out.b.slots[1].record, src.b.slots[low].record);
  EXPECT_EQ(out.b.slots[1].header->subordinate, 'g');
  EXPECT_EQ(out.b.slots[1].id, src.b.slots[low].id);
}

// A solid of one face whose single loop is the lone vertex v, beside a second solid; the
// vertex lists an edge of the other solid inside the id range and one outside it.
TEST(BrepOps, LoneVertexAndForeignEdges) {
  block_owner b;
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane =
      fixtures::add_entity(&b.b, GCO_PLANE, 'g', create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v));
  // This edge belongs to no face of the solid, but its id falls between the plane and the vertex
  // and so inside the solid's id range.
  const int foreign_edge = fixtures::add_entity(&b.b, GCO_EDGE, 'g', create_edge(0));
  // The id is taken before the vertex is added, because the next entity goes to slot count.
  const int vertex = b.b.count;
  const int far_edge = 50;
  const int32_t vertex_edges[2] = {foreign_edge, far_edge};
  fixtures::add_entity(&b.b, GCO_VERTEX, 'g', create_vertex(2300, org, 0, 2, vertex_edges));
  gco::face* f = create_face(2100, 0, plane, 1, 1, 1);
  f->nedges[0] = 1;
  // The loop's one use is the negated vertex id. This works only for an id above 0, which holds
  // because the plane and the edge were added first.
  f->edgeptr[0] = -vertex;
  const int face = fixtures::add_entity(&b.b, GCO_FACE, 'g', f);
  const int32_t nfaces[1] = {1}, faces[1] = {face};
  const int solid =
      fixtures::add_entity(&b.b, GCO_OSOLID, 'n', create_bsolid(2400, 1, 1, nfaces, faces));

  block_owner out;
  ASSERT_EQ(copy_brep_block(&b.b, solid, &out.b), 0);
  // plane, vertex and face are used: 1, 2, 3; the foreign edge between them is not.
  ASSERT_EQ(out.b.count, 4);
  EXPECT_EQ(out.b.slots[0].header->type, GCO_OSOLID);
  // The vertex moves to slot 2 and the negative sign survives the renumbering, giving -2.
  EXPECT_EQ(rec<gco::face>(out.b, 3)->edgeptr[0], -2);
  const gco::vertex* vx = rec<gco::vertex>(out.b, 2);
  ASSERT_EQ(vx->ncurves, 1);  // the edge outside the range is dropped
  // The foreign edge inside the range keeps its place in the list but has no copy to point to, so
  // its entry becomes -1.
  EXPECT_EQ(vx->edgelist[0], -1);
  EXPECT_EQ(rec<gco::bsolid>(out.b, 0)->complet, 1);

  EXPECT_EQ(mark_brep_deleted(&b.b, face), -1);  // not a solid: nothing marked
  EXPECT_EQ(b.b.slots[face].id, 100 + face);
  ASSERT_EQ(mark_brep_deleted(&b.b, solid), 0);
  for (int id : {plane, vertex, face, solid}) EXPECT_EQ(b.b.slots[id].id, -1);
  // Marking goes by membership and not by the id range, so an unrelated entity lying between the
  // members keeps its slot id.
  EXPECT_EQ(b.b.slots[foreign_edge].id, 100 + foreign_edge);
}

// Ids from records are checked before they are followed: a face naming an edge beyond the
// block, an edge naming a vertex beyond it, a face link to a slot of another type.
TEST(BrepOps, OutOfRangeIdsAreReportedNotFollowed) {
  // Each case damages a fresh cube through spoil and names a piece of the message that must appear
  // in the log. The lambdas capture nothing, which lets them convert to plain function pointers.
  struct bad_case {
    const char* what;
    void (*spoil)(gco_block&, const fixtures::cube_ids&);
    const char* message;
  };
  const bad_case cases[] = {
      {"face names an edge beyond the block",
       [](gco_block& b, const fixtures::cube_ids& ids) {
         rec<gco::face>(b, ids.faces[2])->edgeptr[1] = 5000;
       },
       "names edge 5000 outside the block"},
      {"edge names a vertex beyond the block",
       [](gco_block& b, const fixtures::cube_ids& ids) {
         // The count is the first id past the end, so this tests the exact limit. The number
         // depends on the fixture, so the expected message leaves it out.
         rec<gco::edge>(b, ids.edges[3])->vertid[1] = b.count;
       },
       "names vertex"},
      {"lone vertex beyond the block",
       [](gco_block& b, const fixtures::cube_ids& ids) {
         rec<gco::face>(b, ids.faces[0])->edgeptr[0] = -7000;
       },
       "names vertex 7000 outside the block"},
      {"face link to a curve slot",
       [](gco_block& b, const fixtures::cube_ids& ids) {
         // This id lies inside the block, so a range check alone would accept it; the type of the
         // slot has to be compared too.
         rec<gco::bsolid>(b, ids.solid)->faceid[4] = ids.curves[0];
       },
       "which is of type 3"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    block_owner b;
    const fixtures::cube_ids ids = fixtures::add_cube(&b.b);
    c.spoil(b.b, ids);
    record_test_log log;
    // The value -5 is neither a valid id nor the error result -1, so it shows that a failed call
    // leaves its outputs alone.
    int low = -5, high = -5;
    EXPECT_EQ(get_brep_id_range(&b.b, ids.solid, &low, &high), -1);
    EXPECT_EQ(low, -5);
    block_owner out;
    EXPECT_EQ(copy_brep_block(&b.b, ids.solid, &out.b), -1);
    EXPECT_EQ(out.b.slots, nullptr);
    EXPECT_EQ(mark_brep_deleted(&b.b, ids.solid), -1);
    // All links must be checked before the first slot is marked. Marking during the walk could
    // already have changed this face by the time a bad link further on was found.
    EXPECT_EQ(b.b.slots[ids.faces[0]].id, 100 + ids.faces[0]);  // nothing marked
    EXPECT_EQ(get_solid_max_id(&b.b, ids.solid), -1);
    // Several calls above may each report the fault, so the message is searched for in the whole
    // log and not compared with it.
    EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text();
  }
}

TEST(BrepOps, UnsupportedMemberTypeFailsTheCopy) {
  block_owner b;
  const fixtures::cube_ids ids = fixtures::add_cube(&b.b);
  // A face on a point "surface": the copy stops there and keeps nothing.
  rec<gco::face>(b.b, ids.faces[1])->surfid = ids.point;
  record_test_log log;
  block_owner out;
  EXPECT_EQ(copy_brep_block(&b.b, ids.solid, &out.b), -1);
  // The bad surface id is a valid slot, so it is the type that stops the copy, and the output
  // block must still end up empty.
  EXPECT_EQ(out.b.count, 0);
  EXPECT_NE(log.text().find("Error in copy brep block - unsupported type 1\n"), std::string::npos);
}

}  // namespace
