// The contents of an NX sketch as GCO ids: geometry read once and used again, objects that
// cannot be sketch geometry, failed readers, the sweep primitives of the sketch's features,
// failed dimension readers and the expressions of the block.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/ug_sketch_read.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/string.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Runs the sketch read helpers against a real sketch built in SetUp, with a GCO block that starts
// empty. The sketch holds a line, an arc and a point added in that order, so results list them in
// that order too. Tests seed the block through add_slot, call one helper and check the slot
// indices it hands back. An index is the GCO id, while the slot's own id field holds the NX tag,
// and -1 stands for an object without a slot. The read state is global, so it is reset before and
// after each test.
struct ug_sketch_read : ug_fixture {
  tag_t part = 0, sketch = 0, line = 0, arc = 0, point = 0;
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
    nx_curve_line l;
    l.end_point[0] = 10;
    l.end_point[1] = 5;
    ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
    // The arc lies in the frame of this identity matrix, so its centre (3, 0, 0) and its angles
    // from 0 to 1.5 radians are world values as they stand.
    const double m9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    nx_curve_arc a;
    ASSERT_EQ(UF_CSYS_create_matrix(m9, &a.matrix_tag), 0);
    a.radius = 4;
    a.end_angle = 1.5;
    a.arc_center[0] = 3;
    ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
    const double p[3] = {7, 8, 0};
    ASSERT_EQ(UF_CURVE_create_point(p, &point), 0);
    tag_t none = 0;
    ASSERT_EQ(UF_SKET_initialize_sketch("SK", &none), 0);
    const double plane[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
    const tag_t objs[2] = {0, 0};
    const int refs[2] = {0, 0};
    ASSERT_EQ(UF_SKET_create_sketch("SK", 2, plane, objs, refs, 0, &sketch), 0);
    const tag_t geoms[3] = {line, arc, point};
    // Objects can join the sketch only while it is open, so this comes before the terminate call.
    // The order line, arc, point is the one the tests expect back.
    ASSERT_EQ(UF_SKET_add_objects(sketch, 3, geoms), 0);
    ASSERT_EQ(UF_SKET_terminate_sketch(), 0);
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // A slot at the count with that id, header type and record.
  int add_slot(int id, int type, void* record) {
    // The block grows before the slot reference is taken, so the reference stays valid even if
    // growing moves the slots.
    if (block.count >= block.capacity) grow_gco_block(&block, block.count + 1);
    gco_slot& s = block.slots[block.count];
    s.id = id;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    s.record = record;
    // Returns the index before the increment, which is the GCO id of the new slot.
    return block.count++;
  }
};

TEST_F(ug_sketch_read, geometry_read_before_is_used_again_and_the_rest_is_read) {
  add_slot(77, GCO_POINT, create_point(0));  // ids unlike indices
  const double pts[6] = {0, 0, 0, 10, 5, 0};
  // The line's tag sits at index 1, after a slot whose id is 77, so handing back an id field
  // instead of an index would show up in the result.
  const int old_line = add_slot(static_cast<int>(line), GCO_STRING,
                                create_string({{301, 2, pts}, {304, 0, nullptr}}));
  // The arc's tag on a slot of another type: not the arc's entity.
  add_slot(static_cast<int>(arc), GCO_POINT, create_point(0));
  std::vector<tag_t> tags;
  std::vector<int> ids;
  ASSERT_EQ(RD_sketch_geoms_UG(&block, sketch, &tags, &ids), 0);
  EXPECT_EQ(tags, (std::vector<tag_t>{line, arc, point}));
  // The line is found at index 1. The arc's tag at index 2 belongs to a point, so a match needs
  // both tag and type, and the arc is read into slot 3. The point follows in slot 4.
  ASSERT_EQ(ids, (std::vector<int>{old_line, 3, 4}));
  EXPECT_EQ(block.count, 5);
  for (int g = 3; g < 5; ++g) {
    // Geometry read for a sketch is marked 'g', unlike the 'n' that add_slot gives.
    EXPECT_EQ(block.slots[g].header->subordinate, 'g');
    EXPECT_EQ(block.slots[g].rels, nullptr);
  }
  EXPECT_EQ(block.slots[3].id, static_cast<int>(arc));
  EXPECT_EQ(block.slots[3].header->type, GCO_CONIC);
  // The arc read: its points are those of the NX arc.
  auto* c = static_cast<gco::conic*>(block.slots[3].record);
  for (double t : {0.0, 0.75, 1.5}) {
    // A point of the conic is built in its own frame and then turned by orient. Using hmajor for
    // both axes works because the arc is circular. At t = 0 the world point must be (7, 0, 0), and
    // at t = 1.5 about (3.283, 3.990, 0).
    const double local[3] = {c->vertex[0] + c->hmajor * std::cos(t),
                             c->vertex[1] + c->hmajor * std::sin(t), c->vertex[2]};
    double world[3];
    for (int r = 0; r < 3; ++r)
      world[r] = c->orient[r][0] * local[0] + c->orient[r][1] * local[1] + c->orient[r][2] * local[2];
    EXPECT_NEAR(world[0], 3 + 4 * std::cos(t), 1e-12);
    EXPECT_NEAR(world[1], 4 * std::sin(t), 1e-12);
    EXPECT_NEAR(world[2], 0, 1e-12);
  }
  EXPECT_EQ(block.slots[4].header->type, GCO_POINT);
  EXPECT_EQ(static_cast<gco::point*>(block.slots[4].record)->y, 8.0);
}

TEST_F(ug_sketch_read, objects_that_are_no_sketch_geometry_keep_minus_one) {
  const double corner[3] = {0, 0, 0};
  // The edge lengths go in as expression text, and the parameter is not const, hence the casts.
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t f = 0, body = 0, face = 0, edge = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  nx_list_p faces = nullptr, edges = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(faces, 0, &face), 0);
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(edges, 0, &edge), 0);
  // The face and edge tags were copied out above, so the lists can be released here.
  UF_MODL_delete_list(&faces);
  UF_MODL_delete_list(&edges);
  struct row {
    tag_t tag;
    const char* warning;
  };
  const row cases[] = {{body, "Sketch object is solid type (70, 0) - cannot process"},
                       {face, "Sketch object is solid type (70, 2) - cannot process"},
                       {edge, "Sketch object is solid type (70, 3) - cannot process"},
                       {sketch, "Sketch object is of type 134 - cannot process"}};
  for (const row& r : cases) {
    // Starts at a value other than -1, so the check proves that the reader wrote the -1 itself.
    int id = 5;
    // An unsuitable object is no failure: the call returns 0, logs a warning and leaves the block
    // without a new slot.
    EXPECT_EQ(read_sketch_geom_ug(&block, r.tag, &id), 0);
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(logged(r.warning)) << r.warning;
  }
  EXPECT_EQ(block.count, 0);
  // A face read before (by the body read) is that face's entity.
  const int read_face = add_slot(static_cast<int>(face), GCO_FACE, nullptr);
  int id = -1;
  EXPECT_EQ(read_sketch_geom_ug(&block, face, &id), 0);
  EXPECT_EQ(id, read_face);
}

TEST_F(ug_sketch_read, a_failed_reader_takes_no_slot_and_the_others_are_read) {
  // Makes the first line query fail, which hits the sketch's first object.
  ASSERT_EQ(nxk_fault("UF_CURVE_ask_line_data", 1, 1105043, 0), 0);
  std::vector<tag_t> tags;
  std::vector<int> ids;
  EXPECT_EQ(RD_sketch_geoms_UG(&block, sketch, &tags, &ids), -1);
  // The line keeps -1 in its place, so ids stay parallel to tags. As the failed read used no slot,
  // the arc gets index 0 and the point index 1. The overall result is still -1.
  EXPECT_EQ(ids, (std::vector<int>{-1, 0, 1}));
  EXPECT_EQ(block.count, 2);
  EXPECT_EQ(block.slots[0].id, static_cast<int>(arc));
}

TEST_F(ug_sketch_read, only_sweep_primitives_of_the_features_are_listed) {
  std::vector<int> ids;
  ASSERT_EQ(get_sketch_feature_prims(&block, block.count, sketch, &ids), 0);
  EXPECT_TRUE(ids.empty());  // no features yet
  nx_list_p objs = nullptr, feats = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&objs), 0);
  ASSERT_EQ(UF_MODL_put_list_item(objs, line), 0);
  const char* const limit[2] = {"0", "90"};
  const double origin[3] = {0, 0, 0}, axis[3] = {1, 0, 0};
  // Revolving the sketch's own line is what ties a feature to the sketch.
  ASSERT_EQ(UF_MODL_create_revolved(objs, limit, origin, axis, 0, &feats), 0);
  tag_t feature = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(feats, 0, &feature), 0);
  UF_MODL_delete_list(&objs);
  UF_MODL_delete_list(&feats);
  const int fid = static_cast<int>(feature);
  // The kind decides whether a primitive counts as a sweep: here 6 and 8 do, and 2 does not.
  auto psol_of = [](int kind) {
    gco::psol* p = create_psol(0);
    p->kind = kind;
    return p;
  };
  add_slot(fid, GCO_PSOL, psol_of(2));   // a block primitive of the feature
  add_slot(fid + 1, GCO_PSOL, psol_of(6));  // another feature's sweep
  const int sweep = add_slot(fid, GCO_PSOL, psol_of(6));
  add_slot(fid, GCO_PSOL, psol_of(8));  // a second one: the first is taken
  ASSERT_EQ(get_sketch_feature_prims(&block, block.count, sketch, &ids), 0);
  // Index 0 has the right feature but the wrong kind, and index 1 the right kind but another
  // feature. Index 2 is the first to match both, and index 3 is not added because a feature gives
  // one id.
  EXPECT_EQ(ids, (std::vector<int>{sweep}));
  // Slots from the slot count on are not searched.
  ASSERT_EQ(get_sketch_feature_prims(&block, sweep, sketch, &ids), 0);
  EXPECT_TRUE(ids.empty());
}

TEST_F(ug_sketch_read, failed_dimensions_keep_minus_one_and_expressions_are_found) {
  nx_sket_dim_object obj{};
  obj.object = arc;
  obj.assoc_type = 1;
  const double text[3] = {1, 1, 0};
  tag_t con = 0, none = 0;
  // The sketch was closed in SetUp and must be opened again before a constraint can be added.
  ASSERT_EQ(UF_SKET_initialize_sketch("SK", &none), 0);
  ASSERT_EQ(UF_SKET_create_dimensional_constraint(sketch, 22, 1, &obj, text, &con), 0);
  ASSERT_EQ(UF_SKET_terminate_sketch(), 0);
  std::vector<int> dim_ids;
  std::vector<tag_t> expr_tags;
  ASSERT_EQ(nxk_fault("UF_SKET_read_dimension", 1, 990002, 0), 0);
  EXPECT_NE(RD_sketch_dimensions_UG(&block, sketch, {}, {}, &dim_ids, &expr_tags), 0);
  // The failed dimension still has an entry, so the list keeps one element per dimension, and no
  // slot is taken.
  EXPECT_EQ(dim_ids, (std::vector<int>{-1}));
  EXPECT_EQ(block.count, 0);
  add_slot(61, GCO_POINT, create_point(0));
  const int expr = add_slot(61, GCO_EXPRESSION, nullptr);
  std::vector<int> ids;
  EXPECT_EQ(get_sketch_expression_ids(&block, block.count, {61, 62}, &ids), 0);
  // Tag 61 is on a point at index 0 and on an expression at index 1, and only the latter matches.
  // Tag 62 is in no slot and gives -1, while the call itself still returns 0.
  EXPECT_EQ(ids, (std::vector<int>{expr, -1}));
}

}  // namespace
