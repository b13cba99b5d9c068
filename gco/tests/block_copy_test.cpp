// Block copy and move: selection, renumbering inside records and attributes, the detail
// clean-up after a move, refusals, and the plain entity-list copy.
#include "gco/block_copy.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gco/attributes.h"
#include "gco/block_renumber.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/complex.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/tests/support/fixtures.h"
#include "gco/tests/support/fixtures_blockops.h"
#include "gco/tests/support/gco_test_block.h"
#include "gco/tests/support/record_test_log.h"
#include "support/gco_read_fixture.h"
#include "gco/typed_attributes.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using fixtures::add_entity;

// Gives the record of a slot as the type the caller names. Neither the slot number nor the type is
// checked, so a test first has to know what it put there or assert the count, as the tests below
// do with `dst.b.count`.
template <class T>
T* rec(gco_block& b, int id) {
  return static_cast<T*>(b.slots[id].record);
}

// The removed slot sits between two live ones, so the copy has to close the gap: source slots 0
// and 2 become 5 and 6 behind the five points, and the count is 5 + 2 = 7, not 8.
TEST(BlockCopy, RemovedSlotIsNeitherCopiedNorCounted) {
  gcotest::test_block src, dst;
  add_entity(&src.b, GCO_POINT, 'n', create_point(100, 1, 2, 3), 7);
  blockops::add_removed_slot(&src.b);
  add_entity(&src.b, GCO_STRING, 'n', blockops::make_line(0, 0, 0, 1, 0, 0), 9);
  for (int i = 0; i < 5; ++i) add_entity(&dst.b, GCO_POINT, 'n', create_point(100, i, 0, 0));

  ASSERT_EQ(copy_gco_block(&src.b, &dst.b), 0);
  ASSERT_EQ(dst.b.count, 7);
  EXPECT_EQ(dst.b.slots[5].header->type, GCO_POINT);
  // The slot ids 7 and 9 travel unchanged. They are separate from the slot numbers, which do
  // change (0 to 5 and 2 to 6).
  EXPECT_EQ(dst.b.slots[5].id, 7);
  EXPECT_EQ(rec<gco::point>(dst.b, 5)->y, 2.0);
  EXPECT_EQ(dst.b.slots[6].header->type, GCO_STRING);
  EXPECT_EQ(dst.b.slots[6].id, 9);
  // The source is untouched and owns its records still.
  EXPECT_NE(src.b.slots[0].record, dst.b.slots[5].record);
  EXPECT_NE(src.b.slots[0].record, nullptr);
}

// A cube behind a removed slot, one of whose vertices has a negative slot id, with one
// face use naming a lone vertex (-v) and one use without geometry (0).
class CubeTransfer : public ::testing::Test {
 protected:
  gcotest::test_block src, dst;
  fixtures::cube_ids cube;
  int offset = 0;  // new(x) = x + offset
  // The removed slot has to be added before the cube, because it is what makes source and
  // destination numbers differ by one less than the destination's count. With two points in the
  // destination, offset is 1: source slot 1 lands in slot 2.
  void SetUp() override {
    blockops::add_removed_slot(&src.b);
    cube = fixtures::add_cube(&src.b);
    // Puts a negative slot id on a vertex that belongs to the solid. Such an entity is not
    // selected for itself, so its arrival shows that the solid brings its pieces along.
    src.b.slots[cube.vertices[3]].id = -1;
    gco::face* f = rec<gco::face>(src.b, cube.faces[0]);
    // Both special forms of a face use go into one face: a negative value, whose magnitude is the
    // number of a vertex, and 0, which has to stay 0 rather than become 0 + offset.
    f->edgeptr[1] = -cube.vertices[5];
    f->edgeptr[2] = 0;
    add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
    add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
    offset = dst.b.count - 1;  // the removed slot 0 is dropped
  }
  // Shared by the copy and the move test, so both have to give the same numbers. It relies on
  // offset, and therefore on the destination being filled as in SetUp.
  void expect_renumbered() {
    // `cube.count` includes the removed slot, hence the - 1. This is an ASSERT because the lines
    // below index the destination without a range check.
    ASSERT_EQ(dst.b.count, 2 + cube.count - 1);
    for (int f = 0; f < 6; ++f) {
      const gco::face* nf = rec<gco::face>(dst.b, cube.faces[f] + offset);
      EXPECT_EQ(nf->surfid, cube.planes[f] + offset);
      EXPECT_EQ(nf->solid, cube.solid + offset);
    }
    const gco::face* f0 = rec<gco::face>(dst.b, cube.faces[0] + offset);
    // The magnitude is shifted and the sign put back. With offset 1 a use of -9 would become -10;
    // adding the offset to the signed value would give -8, a different vertex.
    EXPECT_EQ(f0->edgeptr[1], -(cube.vertices[5] + offset));
    EXPECT_EQ(f0->edgeptr[2], 0);
    const gco::edge* e0 = rec<gco::edge>(dst.b, cube.edges[0] + offset);
    EXPECT_EQ(e0->curvid, cube.curves[0] + offset);
    EXPECT_EQ(e0->vertid[0], cube.vertices[fixtures::kCubeEdges[0][0]] + offset);
    EXPECT_EQ(e0->vertid[1], cube.vertices[fixtures::kCubeEdges[0][1]] + offset);
    const gco::bsolid* s = rec<gco::bsolid>(dst.b, cube.solid + offset);
    // The solid's face list and each face's `solid` field, checked above, refer to each other, so
    // both directions have to be renumbered alike.
    for (int f = 0; f < 6; ++f) EXPECT_EQ(s->faceid[f], cube.faces[f] + offset);
    // The vertex with a negative slot id came along as a piece of the solid.
    const gco_slot& v3 = dst.b.slots[cube.vertices[3] + offset];
    ASSERT_NE(v3.record, nullptr);
    EXPECT_EQ(v3.id, -1);
    EXPECT_EQ(static_cast<gco::vertex*>(v3.record)->solid, cube.solid + offset);
  }
};

TEST_F(CubeTransfer, CopyRenumbersEveryPieceOfTheSolid) {
  ASSERT_EQ(copy_gco_block(&src.b, &dst.b), 0);
  expect_renumbered();
}

// A move hands over records and headers instead of duplicating them, so the source slots must be
// left null; otherwise two blocks would own the same memory. The loop starts at 1 because slot 0
// is the removed slot.
TEST_F(CubeTransfer, MoveRenumbersAndEmptiesTheSource) {
  ASSERT_EQ(move_gco_block(&src.b, &dst.b), 0);
  expect_renumbered();
  for (int i = 1; i < src.b.count; ++i) {
    EXPECT_EQ(src.b.slots[i].record, nullptr);
    EXPECT_EQ(src.b.slots[i].header, nullptr);
  }
  EXPECT_EQ(src.b.count, cube.count);  // the owner frees the emptied array
}

TEST(BlockCopy, VertexDropsEdgesOutsideTheSourceOnCopyOnly) {
  gcotest::test_block src, dst;
  add_entity(&src.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
  const double org[3] = {1, 2, 3};
  // The three values sit around the valid range of a two-slot source: -1 is just below it, 0 is
  // its first number and 2 is just past its last number, 1. Just the 0 survives, so the list
  // shrinks from three entries to one.
  const int32_t edges[3] = {-1, 0, 2};  // 2 is the source count
  const int v = add_entity(&src.b, GCO_VERTEX, 'n', create_vertex(2300, org, -1, 3, edges));
  ASSERT_EQ(src.b.count, 2);
  ASSERT_EQ(copy_gco_block(&src.b, &dst.b), 0);
  // The destination was empty and no source slot is dropped, so old and new numbers agree and `v`
  // can be used for both blocks.
  const gco::vertex* nv = rec<gco::vertex>(dst.b, v);
  ASSERT_EQ(nv->ncurves, 1);
  EXPECT_EQ(nv->edgelist[0], 0);
  // A solid of -1 means that there is none and has to pass through unchanged, unlike the -1 in the
  // edge list, which is dropped.
  EXPECT_EQ(nv->solid, -1);
  EXPECT_EQ(nv->org[2], 3.0);
}

// Two groups with the same three members differ in one point: the first carries a stored
// allocation number of 7. The copy has to replace the 7 by the member count 3, and must not give
// the second group an attribute it did not have.
TEST(BlockCopy, GroupNumAllocFollowsMemberCount) {
  gcotest::test_block src, dst;
  const int32_t members[3] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) add_entity(&src.b, GCO_POINT, 'g', create_point(100, i, 0, 0));
  const int with = add_entity(&src.b, GCO_GROUP, 'n', create_detail(2701, 3, members));
  const int without = add_entity(&src.b, GCO_GROUP, 'n', create_detail(2701, 3, members));
  ASSERT_EQ(set_num_alloc_attr(&src.b, with, 7), 0);
  add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));

  ASSERT_EQ(copy_gco_block(&src.b, &dst.b), 0);
  // The start value -5 is neither the old number 7 nor the expected 3, so a read that finds no
  // attribute and leaves `n` alone fails the check.
  int32_t n = -5;
  get_num_alloc_attr(&dst.b, with + 1, &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(slot_attributes(&dst.b, without + 1), nullptr);
  // One point stands in the destination first, so member 2 becomes 3.
  EXPECT_EQ(rec<gco::detail>(dst.b, with + 1)->ent_ids[2], 3);
}

// view_visible_pmi naming an entity that is not transferred: a slot with a header but no
// record is not live, so it is not selected.
TEST(BlockCopy, ViewVisiblePmiOfAnEntityNotTakenKeptOnCopyClearedOnMove) {
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    gcotest::test_block src, dst;
    // This takes slot 0, which puts the dimension in slot 1. The attribute value 0 below therefore
    // names exactly the slot that is not taken.
    gco_slot& dead = src.add(5, -1, create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n'));
    (void)dead;  // header without record: not live
    const int dim = add_entity(&src.b, GCO_DIMENSION2, 'n', create_dimension2(-1));
    add_int_attribute_u(&src.b, dim, 30301, "view_visible_pmi", 0);
    add_int_attribute_u(&src.b, dim, 60010, "REF", dim);
    add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));

    ASSERT_EQ(move ? move_gco_block(&src.b, &dst.b) : copy_gco_block(&src.b, &dst.b), 0);
    const attributes* l = slot_attributes(&dst.b, 1);
    ASSERT_NE(l, nullptr);
    // Items keep the order in which they were added: item 0 is `view_visible_pmi`, item 1 is
    // `REF`. The copy leaves the old number 0 in place, while the move writes -1.
    EXPECT_EQ(l->items[0].values[0].i, move ? -1 : 0);
    // The 1 only looks unchanged. The dimension was in source slot 1, loses one place to the slot
    // left behind and gains one from the point already in the destination: 1 - 1 + 1 = 1.
    EXPECT_EQ(l->items[1].values[0].i, 1);  // code 60010 follows its entity
  }
}

TEST(BlockMove, DetailLosesMembersNotMovedAndLogsTheCleanUp) {
  record_test_log log;
  gcotest::test_block src, dst;
  src.add(3, -1, create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'g'));  // not live
  const int p = add_entity(&src.b, GCO_POINT, 'g', create_point(100, 0, 0, 0));
  // Member 0 is the slot without a record and member 1 the live point. After the move the list
  // holds one entry, and its value 1 is the point's new number, 1 - 1 + 1.
  const int32_t members[2] = {0, p};
  add_entity(&src.b, GCO_DETAIL, 'n', create_detail(2700, 2, members));
  add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));

  ASSERT_EQ(move_gco_block(&src.b, &dst.b), 0);
  const gco::detail* d = rec<gco::detail>(dst.b, 2);
  ASSERT_EQ(d->num_ents, 1);
  EXPECT_EQ(d->ent_ids[0], 1);
  EXPECT_THAT(log.text(),
              HasSubstr("copy_move_block_gco_block : Removed Invalid Detail Entities for Detail 2\n"));
  // The slot that was not taken keeps what it owned.
  EXPECT_NE(src.b.slots[0].header, nullptr);
}

// The supported point comes first on purpose. If types were checked while entities were being
// transferred, the point would already be in the destination, or gone from the source in a move,
// when the second entity is refused.
TEST(BlockMove, UnsupportedTypeRefusedBeforeAnythingIsHandedOver) {
  for (const bool move : {false, true}) {
    record_test_log log;
    gcotest::test_block src, dst;
    add_entity(&src.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
    add_entity(&src.b, GCO_COMPLEX, 'n', create_complex(2003, "C"));
    EXPECT_EQ(move ? move_gco_block(&src.b, &dst.b) : copy_gco_block(&src.b, &dst.b), -1);
    EXPECT_EQ(dst.b.count, 0);
    EXPECT_NE(src.b.slots[0].header, nullptr);
    EXPECT_NE(src.b.slots[0].record, nullptr);
    EXPECT_THAT(log.text(), HasSubstr(move ? "Error in move block - unsupported type 12\n"
                                           : "Error in copy block - unsupported type 12\n"));
  }
}

// The source holds one entity, so 99 cannot name anything in it. This is not a refusal: the copy
// still returns 0, the ditto is transferred, and the bad number is logged and replaced by -1.
TEST(BlockCopy, IdOutsideTheSourceIsReportedAndBecomesMinusOne) {
  record_test_log log;
  gcotest::test_block src, dst;
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const int d = add_entity(&src.b, GCO_DITTO, 'n', create_ditto(2710, 99, 1.0, t));
  ASSERT_EQ(copy_gco_block(&src.b, &dst.b), 0);
  EXPECT_EQ(rec<gco::ditto>(dst.b, d)->detail_id, -1);
  EXPECT_THAT(log.text(), HasSubstr("gco id 99 out of range"));
}

// The ids of every record kind the transfer renumbers, and the entities that its
// 'g' column marks subordinate, the same in a copy and a move. Source slots 0-7 are
// points, slot 8 a header without record (not taken), the records under test from slot
// 9; the destination holds 3 points first, so new(x) = x + 3 below 8 and new(9) = 11.
namespace idcase {

constexpr int kFirst = 9;

// Has to run on an empty block before a case builds its records, since the ids in the table and
// `kFirst` count on exactly nine slots being filled: eight points and the one that is not taken.
void add_points(gcotest::test_block& b) {
  for (int i = 0; i < 8; ++i) add_entity(&b.b, GCO_POINT, 'n', create_point(100, i, 0, 0));
  b.add(108, -1, create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n'));  // no record: not live
}

// Fills the feature lists of a primitive of the given kind with known source points. The profile,
// path and guide lists stay as `psol_of` made them, and the lists must already have room for the
// entries written here.
gco::psol* swept(int kind) {
  gco::psol* p = gcoread::psol_of(kind);
  // Reads the first pointer of the primitive's structure as its feature info. That holds only
  // while the structures used here (kinds 6, 7, 8 and 27) begin with that pointer; a member placed
  // before it would break this and `feature_ids`.
  gco::feature_info* f = *static_cast<gco::feature_info**>(p->prim);
  f->edge_ids[0] = 5, f->edge_ids[1] = 6;
  f->face_ids[0] = 6, f->face_ids[1] = 5;
  f->extra_ids[0] = 7;
  f->base_face_ids[0] = 5;
  if (kind == 27) {
    auto* g = static_cast<gco::pswgd*>(p->prim);
    g->guide_ref1 = 0;  // not positive: kept
    g->guide_ref2 = 3;
  }
  return p;
}

// Gives the six entries that `swept` set, in a fixed order. They form the start of each list from
// `psol_ids`, so the expected lists in the table depend on this order.
std::vector<int> feature_ids(const gco::psol* p) {
  const gco::feature_info* f = *static_cast<gco::feature_info* const*>(p->prim);
  return {f->edge_ids[0], f->edge_ids[1], f->face_ids[0], f->face_ids[1], f->extra_ids[0], f->base_face_ids[0]};
}

// Flattens the nested profile into one list: solutions, then their domains, then the curves of
// each domain. Repeated curves are kept, so the fixture's profile reads as 1, 2, 1.
std::vector<int> profile_ids(const gco::cont_def* d) {
  std::vector<int> ids;
  for (int s = 0; s < d->n_sols; ++s)
    for (int k = 0; k < d->sols[s]->n_doms; ++k)
      for (int c = 0; c < d->sols[s]->doms[k]->n_curves; ++c) ids.push_back(d->sols[s]->doms[k]->curve_ids[c]);
  return ids;
}

// Joins the id fields of one primitive in the order the table uses: six feature ids, the profile
// curves, then the path for kind 7, or the guides and both guide references for kind 27. Kind 27
// thus gives 5 6 6 5 7 5, 1 2 1, 2 1, 0 3. Kind 7 has no profile, so that pointer stays null and
// is skipped.
std::vector<int> psol_ids(gco_block& b, int at) {
  const auto* p = static_cast<const gco::psol*>(b.slots[at].record);
  std::vector<int> ids = feature_ids(p);
  const gco::cont_def* profile = nullptr;
  if (p->kind == 6) profile = static_cast<const gco::prswp*>(p->prim)->profile;
  if (p->kind == 8) profile = static_cast<const gco::plswp*>(p->prim)->profile;
  if (p->kind == 27) profile = static_cast<const gco::pswgd*>(p->prim)->profile;
  if (profile)
    for (int id : profile_ids(profile)) ids.push_back(id);
  if (p->kind == 7) {
    const auto* r = static_cast<const gco::ppipe*>(p->prim);
    ids.insert(ids.end(), r->path_ids, r->path_ids + r->n_path);
  }
  if (p->kind == 27) {
    const auto* r = static_cast<const gco::pswgd*>(p->prim);
    ids.insert(ids.end(), r->guide_ids, r->guide_ids + r->n_guides);
    ids.push_back(r->guide_ref1);
    ids.push_back(r->guide_ref2);
  }
  return ids;
}

// Builds a dimension with three graphics of different sub types. The first two hold an entity
// number, and the third is a line with coordinates, so a transfer that treated each graphic as a
// number would damage the line.
gco::dimension2* dim2_with(int first_graphic, int second_graphic, int datum) {
  gco::dimension2* d = create_dimension2(-1);
  const int sub_types[3] = {2, 5, 0};
  d->ngraphics = 3;
  d->graphics = new gco::graphics*[3];
  for (int k = 0; k < 3; ++k) {
    d->graphics[k] = gcoread::graphic(sub_types[k]);
    if (k < 2) d->graphics[k]->dim_graphics.dim_conic = k == 0 ? first_graphic : second_graphic;
  }
  d->ndatum = 1;
  d->datum = new gco::dim_datum*[1]{new gco::dim_datum{datum, 0, 2, 0}};
  return d;
}

// Gives the two graphic ids, the datum and, if there are attributes, the first value of the first
// one. It runs on the source before the transfer and on the destination after it, so the check of
// the line is made on both sides.
std::vector<int> dim2_ids(gco_block& b, int at) {
  const auto* d = static_cast<const gco::dimension2*>(b.slots[at].record);
  std::vector<int> ids = {d->graphics[0]->dim_graphics.dim_conic, d->graphics[1]->dim_graphics.dim_conic,
                          d->datum[0]->he_id};
  const attributes* l = b.slots[at].attrs;
  if (l) ids.push_back(l->items[0].values[0].i);
  // The line keeps its geometry.
  EXPECT_EQ(d->graphics[2]->dim_graphics.dim_line.start.x, 1.0);
  return ids;
}

void add_dim2(gco_block* b, int semantic) {
  const int at = add_entity(b, GCO_DIMENSION2, 'n', dim2_with(3, 4, 2));
  add_int_attribute_u(b, at, 30311, "QV_ATTR_SEMANTIC_PMI", semantic);
}

// One row of the table. `source` is compared before the transfer, so a wrong fixture fails there
// and is not mistaken for wrong renumbering; `want` and `marked` are compared afterwards.
struct id_case {
  const char* name;
  void (*build)(gco_block* src);             // the records from slot 9
  std::vector<int> (*ids)(gco_block& b, int at);  // their id fields, the first record at at
  std::vector<int> source;                   // those fields before the transfer
  std::vector<int> want;                     // and after it
  std::vector<int> marked;                   // source points whose copies become 'g'
};

// In the first row feature ids 5, 6 and 7 become 8, 9 and 10, and profile curves 1, 2, 1 become 4,
// 5, 4; points 1 and 2 are marked because the profile uses them. Kind 27 also marks point 3, named
// by its second guide reference, while the reference 0 marks nothing. Being named in a feature
// list or in the path of kind 7 does not mark a point.
const id_case kCases[] = {
    {"kind 6 profile and feature lists",
     [](gco_block* b) { add_entity(b, GCO_PSOL, 'n', swept(6)); }, psol_ids,
     {5, 6, 6, 5, 7, 5, 1, 2, 1}, {8, 9, 9, 8, 10, 8, 4, 5, 4}, {1, 2}},
    {"kind 8 profile", [](gco_block* b) { add_entity(b, GCO_PSOL, 'n', swept(8)); }, psol_ids,
     {5, 6, 6, 5, 7, 5, 1, 2, 1}, {8, 9, 9, 8, 10, 8, 4, 5, 4}, {1, 2}},
    {"kind 27 profile, guides and guide references",
     [](gco_block* b) { add_entity(b, GCO_PSOL, 'n', swept(27)); }, psol_ids,
     {5, 6, 6, 5, 7, 5, 1, 2, 1, 2, 1, 0, 3}, {8, 9, 9, 8, 10, 8, 4, 5, 4, 5, 4, 0, 6}, {1, 2, 3}},
    {"kind 7 path, no marks", [](gco_block* b) { add_entity(b, GCO_PSOL, 'n', swept(7)); }, psol_ids,
     {5, 6, 6, 5, 7, 5, 2, 1}, {8, 9, 9, 8, 10, 8, 5, 4}, {}},
    {"CSG operands and B-reps",
     [](gco_block* b) {
       // The six numbers are two groups of three, an operation followed by two operands. The
       // leading 1 and 2 are valid entity numbers but must stay, while operands 2 and 3 become 5
       // and 6. The operands -1 and 0 are not positive and are kept; the B-rep 5 becomes 8.
       const int32_t ops[6] = {1, 2, 3, 2, -1, 0}, ids[2] = {0, 0}, breps[1] = {5};
       add_entity(b, GCO_CSOL, 'n', create_csol(2800, 2, ops, ids, 1, breps));
     },
     [](gco_block& b, int at) {
       const auto* c = static_cast<const gco::csol*>(b.slots[at].record);
       return std::vector<int>{c->opers[0], c->opers[1], c->opers[2], c->opers[3], c->opers[4], c->opers[5],
                               c->brep_ids[0]};
     },
     {1, 2, 3, 2, -1, 0, 5}, {1, 5, 6, 2, -1, 0, 8}, {}},
    {"sketch lists and the datums of its dimensions",
     [](gco_block* b) {
       // The dimension has to be added before the sketch so that it takes slot 9, the number the
       // sketch lists as `kFirst`; the sketch is then found at `at + 1`. Because a sketch lists
       // this dimension, its datum is renumbered too, from 2 to 5.
       add_dim2(b, 4);
       const double cpln[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
       const int32_t prims[1] = {1}, geoms[2] = {2, 3}, dims[1] = {kFirst}, exps[1] = {4}, cons[1] = {5};
       add_entity(b, GCO_SKETCH, 'n', create_sketch(3400, cpln, 1, prims, 2, geoms, 1, dims, exps, 1, cons));
     },
     [](gco_block& b, int at) {
       const auto* s = static_cast<const gco::sketch*>(b.slots[at + 1].record);
       std::vector<int> ids = {s->prim_ids[0], s->geom_ids[0], s->geom_ids[1], s->dim2_ids[0], s->exp_ids[0],
                               s->con_ids[0]};
       ids.push_back(static_cast<const gco::dimension2*>(b.slots[at].record)->datum[0]->he_id);
       return ids;
     },
     {1, 2, 3, kFirst, 4, 5, 2}, {4, 5, 6, 11, 7, 8, 5}, {}},
    {"constraint geometry",
     [](gco_block* b) {
       const double h[3] = {0, 0, 0};
       gco::Constraint_geometry* g[2] = {create_constraint_geometry(3500, 3, 1, 0, 0, h, 0),
                                         create_constraint_geometry(3500, 6, 1, 0, 0, h, 0)};
       add_entity(b, GCO_CONSTRAINT, 'n', create_gco_constraint(3500, 16, 2, g));
       // The two geometries made for the case are released here, after the constraint has been
       // built from them.
       free_constraint_geometry(&g[0]);
       free_constraint_geometry(&g[1]);
     },
     [](gco_block& b, int at) {
       const auto* k = static_cast<const gco::constraint*>(b.slots[at].record);
       return std::vector<int>{k->con_geoms[0]->geom_id, k->con_geoms[1]->geom_id};
     },
     {3, 6}, {6, 9}, {}},
    {"composite curve",
     [](gco_block* b) {
       // Uses 1 and the last point, 7, which become 4 and 10. The direction -1 stands next to the
       // ids in its own list.
       const int32_t ids[2] = {1, 7}, dirs[2] = {1, -1}, cont[2] = {0, 0};
       add_entity(b, GCO_COMP_CRV, 'n', create_comp_crv(3700, 2, ids, dirs, cont, 0, 1e-6));
     },
     [](gco_block& b, int at) {
       const auto* k = static_cast<const gco::comp_crv*>(b.slots[at].record);
       return std::vector<int>{k->curve_ids[0], k->curve_ids[1]};
     },
     {1, 7}, {4, 10}, {}},
    // A dimension2 no sketch lists keeps its datum; 30311 follows an entity taken.
    {"dimension2 graphics, 30311 of an entity taken", [](gco_block* b) { add_dim2(b, 4); }, dim2_ids,
     {3, 4, 2, 4}, {6, 7, 2, 7}, {}},
    {"30311 of an entity not taken", [](gco_block* b) { add_dim2(b, 8); }, dim2_ids, {3, 4, 2, 8},
     {6, 7, 2, -1}, {}},
    {"30311 outside the source", [](gco_block* b) { add_dim2(b, 99); }, dim2_ids, {3, 4, 2, 99},
     {6, 7, 2, 99}, {}},
};

}  // namespace idcase

// Runs each row as a copy and as a move against the same expected values. Fresh blocks are made
// for each run, since a move empties its source.
TEST(BlockTransfer, RenumbersEveryIdKindAndMarksSweptProfiles) {
  for (const idcase::id_case& c : idcase::kCases) {
    for (const bool move : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (move ? " (move)" : " (copy)"));
      record_test_log log;
      gcotest::test_block src, dst;
      idcase::add_points(src);
      c.build(&src.b);
      ASSERT_EQ(c.ids(src.b, idcase::kFirst), c.source);
      for (int i = 0; i < 3; ++i) add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));

      ASSERT_EQ(move ? move_gco_block(&src.b, &dst.b) : copy_gco_block(&src.b, &dst.b), 0) << log.text();
      // A move leaves the source's count as it was, so it can be read after either transfer. One
      // is subtracted for slot 8, which is not taken.
      ASSERT_EQ(dst.b.count, 3 + src.b.count - 1);
      EXPECT_EQ(c.ids(dst.b, 11), c.want);
      for (int p = 0; p < 8; ++p) {
        // The points were created with 'n', so a 'g' found here was set by the transfer. Checking
        // all eight also catches marks on points that should have none.
        const bool g = std::find(c.marked.begin(), c.marked.end(), p) != c.marked.end();
        EXPECT_EQ(dst.b.slots[p + 3].header->subordinate, g ? 'g' : 'n') << "point " << p;
      }
      // The special values have to pass quietly: 0 and -1 among the operands, and the attribute
      // value 99, which is outside the source yet kept without a message.
      EXPECT_THAT(log.text(), Not(HasSubstr("out of range"))) << log.text();
    }
  }
}

// A face use of -1 names lone vertex 1 and a use of 0 has no geometry, so a use whose
// edge or lone vertex stays behind, or would become entity 0, has no faithful new value.
namespace faceuse {

// A face with a single loop holding a single use, so `edgeptr[0]` is the one value a case is
// about. A positive use names an edge.
gco::face* face_using(int solid, int surface, int32_t use) {
  gco::face* f = create_face(2100, solid, surface, 1, 1, 1);
  f->nedges[0] = 1;
  f->edgeptr[0] = use;
  return f;
}

int add_vertex(gco_block* b, int slot_id) {
  const double org[3] = {1, 2, 3};
  return add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, org, -1, 0, nullptr), slot_id);
}

struct use_case {
  const char* name;
  void (*build)(gco_block* src);
  bool into_empty;      // the destination holds nothing before
  const char* message;  // %s: the transfer's name
};

// In the first two rows slot 0 holds a point, which puts the vertex or edge in slot 1 and the face
// in slot 2, the numbers in the messages. The vertex and edge have negative slot ids and no solid
// brings them along. The third row names 40 in a source of one entity.
const use_case kCases[] = {
    {"lone vertex not taken",
     [](gco_block* b) {
       add_entity(b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
       add_vertex(b, -23);  // a B-rep piece, taken only with its solid
       add_entity(b, GCO_FACE, 'n', face_using(-1, 0, -1));
     },
     false, "Error in %s - face 2 uses lone vertex 1, which is not taken\n"},
    {"edge not taken",
     [](gco_block* b) {
       add_entity(b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
       const int32_t faces[2] = {2, -1}, verts[2] = {0, 0};
       add_entity(b, GCO_EDGE, 'g', create_edge(2200, 0, 1, faces, verts), -24);
       add_entity(b, GCO_FACE, 'n', face_using(-1, 0, 1));
     },
     false, "Error in %s - face 2 uses edge 1, which is not taken\n"},
    {"lone vertex outside the source",
     [](gco_block* b) { add_entity(b, GCO_FACE, 'n', face_using(-1, 0, -40)); },
     false, "Error in %s - gco id 40 out of range in entity 0\n"},
    {"lone vertex that would become entity 0",
     [](gco_block* b) {
       // The removed slot puts the vertex in slot 1, so in an empty destination its new number is
       // 0. A lone vertex is written as its negated number, and -0 is plain 0, which already means
       // no geometry. Here the solid in slot 3 owns the face, so the vertex is taken and just its
       // new number is the obstacle.
       blockops::add_removed_slot(b);
       add_vertex(b, -23);
       add_entity(b, GCO_FACE, 'g', face_using(3, 4, -1));
       const int32_t nfaces[1] = {1}, faceids[1] = {2};
       add_entity(b, GCO_BSOLID, 'n', create_bsolid(2400, 0, 1, nfaces, faceids));
       const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
       add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, o, u, v), -1);
     },
     true, "Error in %s - face 2 uses lone vertex 1, whose new gco id 0 a face cannot name\n"},
};

}  // namespace faceuse

// Each row has to be refused with -1 in both modes. The check must come before the first entity is
// transferred, because a half-done move could not leave the source complete.
TEST(BlockTransfer, FaceUseWithoutAFaithfulNewValueRefusesTheTransfer) {
  for (const faceuse::use_case& c : faceuse::kCases) {
    for (const bool move : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (move ? " (move)" : " (copy)"));
      record_test_log log;
      gcotest::test_block src, dst;
      c.build(&src.b);
      if (!c.into_empty) add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
      const int before = dst.b.count;
      EXPECT_EQ(move ? move_gco_block(&src.b, &dst.b) : copy_gco_block(&src.b, &dst.b), -1);
      char expected[200];
      std::snprintf(expected, sizeof expected, c.message, move ? "move block" : "copy block");
      EXPECT_THAT(log.text(), HasSubstr(expected));
      // Nothing was made or handed over.
      EXPECT_EQ(dst.b.count, before);
      // Looks through the whole capacity, not just up to the count, so a header written into a
      // slot that was not yet counted is found as well.
      for (int i = before; i < dst.b.capacity; ++i) EXPECT_EQ(dst.b.slots[i].header, nullptr);
      for (int i = 0; i < src.b.count; ++i) {
        // A removed slot has no record to begin with, so it says nothing about whether records
        // were handed over.
        if (src.b.slots[i].id == GCO_SLOT_DELETED) continue;
        EXPECT_NE(src.b.slots[i].record, nullptr);
      }
    }
  }
}

// Where the renumbering itself meets such a use (the detail copy), it reports it and
// leaves a use without geometry, never one that names another entity.
TEST(BlockTransfer, RenumberingTurnsAUseWithoutANewValueIntoNoGeometry) {
  record_test_log log;
  gcotest::test_block src;
  add_entity(&src.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
  const double org[3] = {0, 0, 0};
  add_entity(&src.b, GCO_VERTEX, 'g', create_vertex(2300, org, -1, 0, nullptr), -23);
  renumber_context c;
  c.src = &src.b;
  c.routine = "copy detail block";
  c.mode = renumber_mode::detail;
  // The map is indexed by source number: 0 becomes 1, 1 is not taken, and 2 becomes 2. It has an
  // entry for the face although the face is not in the source block, which holds just the point
  // and the vertex.
  c.map = {1, -1, 2};  // the vertex (1) is not taken
  c.entity = 2;
  gco::face* f = faceuse::face_using(0, 0, -1);
  // The call returns 0 although the use was lost. The loss shows in `c.errors` and in the log, so
  // a caller has to look at the counter as well as the result.
  ASSERT_EQ(renumber_record(c, GCO_FACE, f), 0);
  EXPECT_EQ(f->edgeptr[0], 0);
  EXPECT_EQ(c.errors, 1);
  EXPECT_THAT(log.text(), HasSubstr("Error in copy detail block - face 2 uses lone vertex 1, which is not taken\n"));
  // The face was not put into any block, so the test frees it itself.
  free_face(&f);
}

// The list sets the order, not the source slots. The face in the middle is logged and skipped
// without failing the call or leaving a gap, so the line follows the point directly: 1 + 2 = 3
// entities.
TEST(EntityListCopy, CopiesGeometryInListOrderAndSkipsOtherTypes) {
  record_test_log log;
  gcotest::test_block src, dst;
  fixtures::cube_ids cube = fixtures::add_cube(&src.b);
  const int line = cube.curves[0];
  const int ids[3] = {cube.point, cube.faces[0], line};
  add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
  ASSERT_EQ(copy_entity_list(&src.b, ids, 3, &dst.b), 0);
  ASSERT_EQ(dst.b.count, 3);
  EXPECT_EQ(dst.b.slots[1].header->type, GCO_POINT);
  EXPECT_EQ(dst.b.slots[2].header->type, GCO_STRING);
  EXPECT_EQ(dst.b.slots[2].id, src.b.slots[line].id);
  EXPECT_THAT(log.text(), HasSubstr("Error in copy entity list - unsupported type 25 for this option\n"));
}

}  // namespace
