// Around the Parasolid read of an NX body: regeneration from a copy of its topology (the
// stand-in refuses topology, so the copy and the start-node search run on hand-made trees),
// healing with scripted states, feature primitives of a face as its attribute, a body read
// face by face as sheets, and two aids of the object reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/solids/body_regeneration.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/session/ug_read_aids.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_leaders.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/psol.h"
#include "gco/records/string.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/parasolid/tokens.h"

namespace {

// Gives the body readers an output block of 200 slots with three in use, and real NX blocks and
// cylinders to read. The used slots have ids 700 to 702 at indices 0 to 2, so code that takes an
// id for an index shows up. Tests hand the readers a local copy of the count; slots added by a
// read belong to the block only once that count is stored back in out.count. Attributes are then
// looked up by slot index through face_attr().
struct ug_body_regen : ug_bodies_test {
  gco_block out;
  void SetUp() override {
    ug_bodies_test::SetUp();
    reset_ug_read_state();
    progress_log.debug = 1;
    ASSERT_EQ(grow_gco_block(&out, 200), 0);
    // Slots in use before, ids unlike their indices.
    for (int i = 0; i < 3; ++i) {
      out.slots[i].id = 700 + i;
      out.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    }
    out.count = 3;
  }
  void TearDown() override {
    free_gco_block(&out);
    // The read and write options and the read status are shared by the whole process, so a
    // regen_brep or face_feat_attr left on would change the tests that follow.
    nx_read_options = nx_read_options_rec{};
    write_options.face_feat_attr = 0;
    run_status.read_status = 0;
    reset_ug_read_state();
    ug_bodies_test::TearDown();
  }
  static tag_t block_feature(double x) {
    const double corner[3] = {x, 0, 0};
    // NX takes the edge lengths as expression texts through non-const pointers, hence the casts.
    // The result is the tag of the feature; body_of() leads from it to the body.
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    return f;
  }
  static tag_t body_of(tag_t feature) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &b), 0);
    return b;
  }
  static tag_t first_face(tag_t body) {
    nx_list_p faces = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
    tag_t f = 0;
    UF_MODL_ask_list_item(faces, 0, &f);
    // The list comes from NX and has to be deleted by its user; the face tag was copied out
    // before.
    UF_MODL_delete_list(&faces);
    return f;
  }
  // A psol slot at gco_id standing for feature `feature`.
  void place_primitive(int gco_id, tag_t feature) {
    // Fills the gap with point slots so that the block has no holes below gco_id. With 3 slots in
    // use and gco_id 12, slots 3 to 12 are made, the count becomes 13 and slot 12 is then turned
    // into the psol. Nothing checks the capacity here, so gco_id must stay below the 200 slots
    // grown in SetUp.
    while (out.count <= gco_id) {
      out.slots[out.count].id = 900 + out.count;
      out.slots[out.count].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
      ++out.count;
    }
    // The feature tag as slot id is what ties a primitive to its feature; the search for an
    // existing primitive depends on it.
    out.slots[gco_id].id = static_cast<int>(feature);
    // The point header made above, or by SetUp, is owned by the slot and would leak if it were
    // just overwritten.
    free_entity_header(&out.slots[gco_id].header);
    out.slots[gco_id].header = create_entity_header(600, GCO_PSOL, 1, 'm', 'y', 'y', 'g');
  }
  std::vector<int> face_attr(int gco_id) {
    // Values are gathered in stored order with repeats kept, so tests can check both. A slot
    // without attributes and one without this code both give an empty vector.
    std::vector<int> ids;
    const attributes* list = slot_attributes(&out, gco_id);
    for (int i = 0; list && i < list->count; ++i)
      if (list->items[i].code == 88888)
        for (int k = 0; k < list->items[i].count; ++k) ids.push_back(list->items[i].values[k].i);
    return ids;
  }
};

TEST(brep_states, texts_by_list) {
  struct row {
    int code, list;
    // The same code can have a text in one list and none in the other: 228 has one in list 0 only.
    // A pair without a text gives an empty string and not a null pointer, which EXPECT_STREQ would
    // tell apart.
    const char* text;
  } rows[] = {{209, 0, "Bad loop"},       {225, 1, "not G1 continuous"},
              {226, 0, ""},               {226, 1, ""},
              {228, 0, "Inconsistent geometry"}, {228, 1, ""},
              {229, 0, "Geometry does not pass checks"}, {230, 0, ""},
              {208, 1, ""}};
  for (const row& r : rows) EXPECT_STREQ(brep_state_text(r.code, r.list), r.text) << r.code << " " << r.list;
}

// Root -> shell -> two faces that share one edge (with a vertex): the copy shares it too,
// keeps types and orientations, and has no tags.
TEST(brep_topology_copy, shared_nodes_stay_shared) {
  // The nodes and their child arrays live on the stack, so they stay with the test; only the copy
  // is released at the end.
  nx_brep_topology root, shell, face1, face2, edge, vertex;
  root.type = 1;
  root.tag = 11;
  shell.type = 3;
  face1.type = face2.type = 5;
  face1.tag = 51;
  edge.type = 8;
  edge.tag = 81;
  vertex.type = 9;
  nx_brep_child root_kids[1] = {{&shell, 1}};
  nx_brep_child shell_kids[2] = {{&face1, 1}, {&face2, -1}};
  // Orientation belongs to the link from parent to child and not to the node. That lets one edge
  // be used as 1 by the first face and as -1 by the second, and the copy has to keep both.
  nx_brep_child f1_kids[1] = {{&edge, 1}};
  nx_brep_child f2_kids[1] = {{&edge, -1}};
  nx_brep_child edge_kids[1] = {{&vertex, 1}};
  root.children = root_kids, root.num_children = 1;
  shell.children = shell_kids, shell.num_children = 2;
  face1.children = f1_kids, face1.num_children = 1;
  face2.children = f2_kids, face2.num_children = 1;
  edge.children = edge_kids, edge.num_children = 1;

  nx_brep_topology* copy = nullptr;
  copy_brep_topology(nullptr, &root, 0, nullptr, &copy);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &root);
  // Copying writes to the source tree: each copied node points to its copy. When the edge is
  // reached again through the second face, this mark leads to the existing copy and no second one
  // is made.
  EXPECT_EQ(root.user_data, copy);  // the copied mark
  EXPECT_EQ(copy->type, 1);
  EXPECT_EQ(copy->tag, 0);
  ASSERT_EQ(copy->num_children, 1);
  nx_brep_topology* s = copy->children[0].child;
  ASSERT_EQ(s->num_children, 2);
  EXPECT_EQ(s->children[1].orientation, -1);
  nx_brep_topology* f1 = s->children[0].child;
  nx_brep_topology* f2 = s->children[1].child;
  EXPECT_EQ(f1->type, 5);
  EXPECT_EQ(f1->tag, 0);
  EXPECT_NE(f1, f2);
  ASSERT_EQ(f1->num_children, 1);
  ASSERT_EQ(f2->num_children, 1);
  EXPECT_EQ(f1->children[0].child, f2->children[0].child);  // one edge for both faces
  EXPECT_NE(f1->children[0].child, &edge);
  EXPECT_EQ(f1->children[0].orientation, 1);
  EXPECT_EQ(f2->children[0].orientation, -1);
  EXPECT_EQ(f1->children[0].child->children[0].child->type, 9);
  // The mark is set on the source only; in the copy the field stays null.
  EXPECT_EQ(f1->user_data, nullptr);
  // The copied edge hangs under two faces, so the release meets it twice and must free it once.
  free_brep_topology_copy(copy);
}

TEST(brep_topology_copy, sheet_start_is_the_first_face_down_the_first_children) {
  nx_brep_topology body, shell, face, edge;
  body.type = 1, shell.type = 3, face.type = 5, edge.type = 8;
  nx_brep_child b_kids[1] = {{&shell, 1}};
  nx_brep_child s_kids[2] = {{&face, 1}, {&edge, 1}};
  body.children = b_kids, body.num_children = 1;
  shell.children = s_kids, shell.num_children = 2;
  // The way down is body, shell, face, taking the first child each time. The edge beside the face
  // is not looked at.
  EXPECT_EQ(find_sheet_start_node(&body), &face);
  // No face on the chain of first children: nothing to start from.
  s_kids[0].child = &edge;
  EXPECT_EQ(find_sheet_start_node(&body), nullptr);
  // A chain that loops back ends too.
  nx_brep_child loop[1] = {{&body, 1}};
  // The chain is now body, shell, edge and body again. Without an end to the search this would run
  // forever.
  edge.children = loop, edge.num_children = 1;
  EXPECT_EQ(find_sheet_start_node(&body), nullptr);
  EXPECT_EQ(find_sheet_start_node(nullptr), nullptr);
}

TEST_F(ug_body_regen, regeneration_applies_to_bodies_with_the_keyword_only) {
  const tag_t body = body_of(block_feature(0));
  // 77 stands for an old value in the caller's variable. The output must be set to 0 on every path
  // that makes no body, so a caller can tell by it whether there is a new body to use.
  tag_t made = 77;
  // Off: untouched, no topology asked.
  nx_read_options.regen_brep = 0;
  EXPECT_EQ(regenerate_brep_from_topology(body, &made), 0);
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(called("UF_BREP_ask_topology"));
  // On, but a face is not an NX body: untouched.
  nx_read_options.regen_brep = 1;
  made = 77;
  // The result is 0 as for the switched-off case: a tag of the wrong kind is passed over and not
  // treated as an error.
  EXPECT_EQ(regenerate_brep_from_topology(first_face(body), &made), 0);
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(called("UF_BREP_ask_topology"));
  // On, a body: the stand-in refuses the topology, the original body stays.
  EXPECT_EQ(regenerate_brep_from_topology(body, &made), 990003);
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(logged("INFO : Can't regenerate brep (Tag " + std::to_string(body) + ") toplogy processing error\n"))
      << log();
  // After the failed topology query no body may be built; the NX code is returned and the output
  // stays 0.
  EXPECT_FALSE(called("UF_BREP_make_body"));
}

TEST_F(ug_body_regen, heal_states_are_listed_fixed_or_not) {
  const tag_t body = body_of(block_feature(0));
  // The answer is read as pairs of a state code and a fixed flag: 209 with 1, 226 with 0 and 228
  // with 0. Six numbers therefore make the three states expected below.
  ASSERT_EQ(nxk_answer("UF_BREP_heal_body", {209, 1, 226, 0, 228, 0}), 0);
  heal_ug_body(body);
  EXPECT_TRUE(logged("INFO : UF_BREP_heal_body returns 3 problem states\n")) << log();
  EXPECT_TRUE(logged("INFO: state 0 code 209 (Bad loop) is fixed\n"));
  EXPECT_TRUE(logged("INFO: state 1 code 226 () is NOT fixed\n"));
  // 228 has a text for validation only.
  EXPECT_TRUE(logged("INFO: state 2 code 228 () is NOT fixed\n"));
  // Millimetres: the tolerance as given; an inch part's is divided by 25.4.
  const std::vector<std::string> args = args_of("UF_BREP_heal_body");
  ASSERT_EQ(args.size(), 1u);
  EXPECT_NE(args[0].find("0.0095"), std::string::npos) << args[0];
  // Drops the recorded millimetre call, so that the arguments read next are those of the second
  // healing alone.
  nxk_clear_calls();
  // 0.0095 divided by 25.4 is about 0.000374, the same length expressed in inches.
  ug_read_state.unit_factor = 25.4;
  heal_ug_body(body);
  ASSERT_EQ(args_of("UF_BREP_heal_body").size(), 1u);
  EXPECT_NE(args_of("UF_BREP_heal_body")[0].find("0.000374"), std::string::npos) << args_of("UF_BREP_heal_body")[0];
}

TEST_F(ug_body_regen, consistency_issues_are_logged_before_and_after) {
  env("QVL_DEBUG", "1");
  const tag_t body = body_of(block_feature(0));
  ASSERT_EQ(nxk_answer("UF_MODL_ask_body_consistency", {PSK_CHECK_INSIDE_OUT}), 0);
  heal_ug_body(body);
  EXPECT_TRUE(logged("INFO : consistency issues BEFORE healing\n")) << log();
  EXPECT_TRUE(logged("  Tag " + std::to_string(body) + ", type 70, stype 0 - ")) << log();
  const size_t before = log().find("BEFORE"), heal = log().find("UF_BREP_heal_body returns");
  // Compares positions in the log: the first listing must come ahead of the healing result, or it
  // would describe a body already changed.
  EXPECT_LT(before, heal);
}

TEST_F(ug_body_regen, face_feature_attribute_lists_the_primitives_of_its_features) {
  const tag_t f1 = block_feature(0);
  const tag_t body = body_of(f1);
  const tag_t face = first_face(body);
  // A face of two features: the block and an offset of the face.
  nx_list_p one = nullptr;
  UF_MODL_create_list(&one);
  UF_MODL_put_list_item(one, face);
  tag_t offset = 0;
  ASSERT_EQ(UF_MODL_create_face_offset("0.1", one, &offset), 0);
  UF_MODL_delete_list(&one);
  nx_list_p feats = nullptr;
  ASSERT_EQ(UF_MODL_ask_face_feats(face, &feats), 0);
  int n = 0;
  UF_MODL_ask_list_count(feats, &n);
  std::vector<tag_t> tags;
  for (int i = 0; i < n; ++i) {
    tag_t t = 0;
    UF_MODL_ask_list_item(feats, i, &t);
    tags.push_back(t);
  }
  UF_MODL_delete_list(&feats);
  // The expected attribute {12, 40} relies on this order, block first and offset second, so it is
  // made sure of before the primitives are placed.
  ASSERT_EQ(tags, (std::vector<tag_t>{f1, offset}));
  place_primitive(12, f1);
  place_primitive(40, offset);
  // Slot 5 is one of the point slots that place_primitive() made while filling up to 12.
  const int face_slot = 5;
  struct run {
    const char* debug;
    std::vector<int> want;
  } runs[] = {{nullptr, {}}, {"1", {12, 40}}};
  for (const run& r : runs) {
    env("QVL_DEBUG", r.debug);
    int count = out.count;
    const int result = add_face_feature_attribute(face_slot, face, 1, out.slots, out.capacity, &count, 0, nullptr);
    EXPECT_EQ(result, r.debug ? 0 : -1);
    EXPECT_EQ(count, out.count);  // nothing read: every primitive was there
    EXPECT_EQ(face_attr(face_slot), r.want) << log();
  }
}

// Instances of the offset stand on its face: each lists the offset's primitive, and none
// is read for the instance's own tag.
TEST_F(ug_body_regen, an_instance_face_lists_the_masters_primitive) {
  env("QVL_DEBUG", "1");
  const tag_t f1 = block_feature(0);
  const tag_t face = first_face(body_of(f1));
  nx_list_p l = nullptr;
  UF_MODL_create_list(&l);
  UF_MODL_put_list_item(l, face);
  tag_t offset = 0;
  ASSERT_EQ(UF_MODL_create_face_offset("0.1", l, &offset), 0);
  UF_MODL_delete_list(&l);
  UF_MODL_create_list(&l);
  UF_MODL_put_list_item(l, offset);
  const double at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
  tag_t set = 0;
  // The set is built on the offset feature, so its instances also count among the features of the
  // same face.
  ASSERT_EQ(UF_MODL_create_circular_iset(0, at, up, "2", "180", l, &set), 0);
  UF_MODL_delete_list(&l);
  place_primitive(12, f1);
  place_primitive(40, offset);
  int count = out.count;
  EXPECT_EQ(add_face_feature_attribute(5, face, 1, out.slots, out.capacity, &count, 0, nullptr), 0) << log();
  EXPECT_EQ(count, out.count);
  // 12 is the block and the first 40 the offset itself; the other two stand for the instances,
  // which lead back to their master. Repeated entries are kept and not merged.
  EXPECT_EQ(face_attr(5), (std::vector<int>{12, 40, 40, 40})) << log();
  EXPECT_TRUE(logged(" Type = INSTANCE Name = INSTANCE[1]"));
  // A search by an instance's own tag would find no slot and log this text.
  EXPECT_FALSE(logged("NOT FOUND"));
}

TEST_F(ug_body_regen, a_missing_primitive_is_read_and_listed) {
  env("QVL_DEBUG", "1");
  const tag_t f1 = block_feature(0);
  const tag_t face = first_face(body_of(f1));
  int count = out.count;
  EXPECT_EQ(add_face_feature_attribute(1, face, 1, out.slots, out.capacity, &count, 0, nullptr), 0) << log();
  ASSERT_GT(count, out.count);
  // New slots are added at the old count, which is 3 here, so the attribute must hold 3. The index
  // has to be saved before out.count is moved on in the next step.
  const int made = out.count;  // the block's psol, read in single-feature mode
  out.count = count;
  EXPECT_EQ(out.slots[made].header->type, GCO_PSOL);
  EXPECT_EQ(out.slots[made].id, static_cast<int>(f1));
  EXPECT_EQ(face_attr(1), std::vector<int>{made});
  // The log shows the two steps: the search finds no slot for the feature, then the read supplies
  // one and its index is logged.
  EXPECT_TRUE(logged(" Gco id = NOT FOUND\n"));
  EXPECT_TRUE(logged("<FEAT> : Read Gco id = " + std::to_string(made) + "\n"));
  // The mode is a global switch used during the read of the missing primitive. Left on, it would
  // also govern later reads.
  EXPECT_EQ(single_feature_mode, 0);
}

TEST_F(ug_body_regen, a_failed_face_query_adds_no_attribute) {
  env("QVL_DEBUG", "1");
  const tag_t f1 = block_feature(0);
  const tag_t face = first_face(body_of(f1));
  // The primitive is in place, so the fault set next is the only reason for the call to fail.
  place_primitive(6, f1);
  ASSERT_EQ(nxk_fault("UF_MODL_ask_feature_boolean", 1, 990001, 1), 0);
  int count = out.count;
  // The attribute is added for the whole face or not at all; one feature that cannot be queried
  // leaves no partial list.
  EXPECT_EQ(add_face_feature_attribute(1, face, 1, out.slots, out.capacity, &count, 0, nullptr), -1);
  EXPECT_TRUE(face_attr(1).empty());
  EXPECT_TRUE(logged("Failure to ask feature boolean status")) << log();
  nxk_clear_faults();
}

// A cylinder of three faces whose second fails to extract: the third's result, an error
// line for the second and read status 1; the sheets of the others are read.
TEST_F(ug_body_regen, faces_read_as_sheets_go_on_past_a_failed_face) {
  tag_t cyl = 0;
  const double origin[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, origin, "2", "1", dir, &cyl), 0);
  const tag_t body = body_of(cyl);
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  int n = 0;
  UF_MODL_ask_list_count(faces, &n);
  UF_MODL_delete_list(&faces);
  ASSERT_EQ(n, 3);
  // The fault hits the second extraction. Faces are logged from 0, so it shows up as face 1, with
  // faces 0 and 2 read as usual.
  ASSERT_EQ(nxk_fault("UF_MODL_extract_face", 2, 990008, 0), 0);
  int count = out.count, word = 0;
  EXPECT_EQ(read_body_faces_as_sheets(body, 1, out.slots, out.capacity, &count, &word), 0) << log();
  EXPECT_TRUE(logged("Error in creating solid surface for face 1\n")) << log();
  // The return value of 0 does not reveal the lost face; the read status does, so a caller has to
  // look at both.
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_TRUE(logged("Solid " + std::to_string(body) + " face 0 surface id "));
  EXPECT_TRUE(logged("Solid " + std::to_string(body) + " face 2 surface id "));
  int sheets = 0;
  // Only slots added by this read are searched, from the old count up to the new one. Slots
  // without a header are skipped before the type is looked at.
  for (int i = out.count; i < count; ++i)
    if (out.slots[i].header && out.slots[i].header->type == GCO_OSOLID) ++sheets;
  EXPECT_EQ(sheets, 2) << log();
  // Takes over the added slots, so the next read goes on behind them.
  out.count = count;
  nxk_clear_faults();
  // Faces that cannot be asked: -1.
  EXPECT_EQ(read_body_faces_as_sheets(first_face(body), 1, out.slots, out.capacity, &count, &word), -1);
  out.count = count;
}

TEST_F(ug_body_regen, text_extents_only_for_a_dimension2_slot) {
  const double a[6] = {0, 0, 0, 1, 0, 0};
  out.slots[1].record = create_string({{301, 2, a}, {304, 0, nullptr}});
  // The slot owns the point header from SetUp, which is released before the string header takes
  // its place.
  free_entity_header(&out.slots[1].header);
  out.slots[1].header = create_entity_header(600, GCO_STRING, 1, 'm', 'y', 'y', 'n');
  // The slot is valid but holds a string, so the call is refused and no extents attribute may be
  // left on it.
  EXPECT_EQ(put_dim2_text_extents(1000, &out, 1), -1);
  EXPECT_EQ(has_attr_code(&out, 1, ATTR_CODE_DIM_EXTENTS), 0);
  // Out of the block.
  EXPECT_EQ(put_dim2_text_extents(1000, &out, out.count), -1);
  EXPECT_EQ(put_dim2_text_extents(1000, &out, -1), -1);
  EXPECT_EQ(put_dim2_text_extents(1000, nullptr, 0), -1);
}

TEST_F(ug_body_regen, valid_refsets_need_both_names) {
  ug_read_state.valid_refsets.push_back({"MODEL", "a.prt", 0, 0});
  ug_read_state.valid_refsets.push_back({"LIGHT", "b.prt", 0, 0});
  struct row {
    const char *refset, *part;
    int valid;
  } rows[] = {{"MODEL", "a.prt", 1}, {"MODEL", "b.prt", 0}, {"LIGHT", "b.prt", 1},
              {"model", "a.prt", 0}, {nullptr, "a.prt", 0}};
  for (const row& r : rows) EXPECT_EQ(is_valid_refset(r.refset, r.part), r.valid) << (r.refset ? r.refset : "null");
  env("QVL_DEBUG", "1");
  // Called for its log line only, now that debug output is on; the result for this pair was
  // checked above.
  is_valid_refset("MODEL", "b.prt");
  EXPECT_TRUE(logged("<INFO> - Refset 'MODEL' in part 'b.prt is NOT a valid refset\n")) << log();
}

}  // namespace

namespace {

// The Parasolid read of a block with face_feat_attr on: every face slot mapped back to its
// NX face lists the block's primitive (with QVL_DEBUG set).
TEST_F(ug_body_regen, parasolid_read_gives_faces_their_feature_primitive) {
  env("QVL_DEBUG", "1");
  const tag_t f1 = block_feature(0);
  const tag_t body = body_of(f1);
  // Fills the block up to slot 7, so the slots read from the body start at index 8 in the first
  // round.
  place_primitive(7, f1);
  // The body is read twice into the same block, first with the option off. Each round looks only
  // at the slots it added, so faces of the first round do not disturb the second.
  for (int on = 0; on < 2; ++on) {
    write_options.face_feat_attr = on;
    int count = out.count, word = 0;
    ASSERT_EQ(RD_ps_solid_UG(body, 1, out.slots, out.capacity, &count, &word, 0), 0) << log();
    const int from = out.count;
    // The count is taken over before the attributes are looked up, so that the new face slots
    // belong to the block by then.
    out.count = count;
    int faces = 0;
    for (int i = from; i < count; ++i) {
      if (!out.slots[i].header || out.slots[i].header->type != GCO_FACE) continue;
      ++faces;
      EXPECT_EQ(face_attr(i), on ? std::vector<int>{7} : std::vector<int>{}) << i;
    }
    // A block has six faces. Without this check the loop would also pass if the read had produced
    // no face slots at all.
    EXPECT_EQ(faces, 6);
  }
}

}  // namespace
