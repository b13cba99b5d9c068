// Solid bodies of the NX reader: whether a body is to be read (tables of the read, part
// structure, slots already filled), and the Parasolid path on a kestrow-made cube brought
// into NX: NX tags, names, colours and material names of faces and edges, the occurrence
// transform against its closed form, and failures that leave no slot behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brep/tests/support/face_fixtures.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/detail.h"
#include "gco/solid_summary.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"

namespace {

// Makes a 1 x 2 x 3 block with its corner at (x, 0, 0) and returns its body. Callers step x by 5,
// so the blocks stand apart.
tag_t make_block_body(double x) {
  const double corner[3] = {x, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t f = 0, body = 0;
  EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  return body;
}

// Fixture for the decision whether a body is read. The decision depends on shared tables and
// options, so the read state and the solid lists are reset before and after, and debug output is
// on because the tests look for the lines that give the reason.
struct ug_solid_select : ug_bodies_test {
  void SetUp() override {
    ug_bodies_test::SetUp();
    reset_ug_read_state();
    reset_ug_solid_lists();
    progress_log.debug = 1;
    env("QVL_DEBUG", "1");
    ug_read_state.ditto = 1;
  }
  void TearDown() override {
    reset_ug_read_state();
    reset_ug_solid_lists();
    ug_bodies_test::TearDown();
  }
};

// The decision for each arrangement of the tables, with the line that says why.
TEST_F(ug_solid_select, check_solid_processed_table) {
  // The occurrences are ordinary bodies here. What makes them occurrences of the first body is the
  // second field of their table entries, so no assembly is needed.
  const tag_t body = make_block_body(0), occ1 = make_block_body(5), occ2 = make_block_body(10);
  // A detail holding a ditto, and the cube's solid as a B-rep under the body's tag.
  const int ditto = facefix::add_entity(&block, GCO_DITTO, 'g', nullptr);
  const int32_t members[1] = {ditto};
  const int detail = facefix::add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, members));
  ASSERT_EQ(add_tag_attr(&block, detail, "SUB_ASSY"), 0);
  ug_part_struc ps;
  ps.body_tag = static_cast<int>(body);
  ps.start_ngco = 0;
  ps.end_ngco = 3;
  // This link leads from the body to the detail, whose number and SUB_ASSY name the unique_occ 1
  // line reports.
  ps.gco_detail_id = detail;

  // One arrangement and its outcome. Result 0 means the body is to be read, 1 that it is left out,
  // and 2 that the block already holds it as a B-rep.
  struct row {
    const char* what;
    int ditto, ref_set, unique_occ, smart;
    std::vector<ug_solid_entry> table;
    // with_struc adds the part structure above, extract and promote_occ fill the solid lists, and
    // as_brep gives the cube's solid the body's tag as its id.
    bool with_struc, extract, promote_occ, as_brep;
    tag_t asked;
    int result;
    // When empty, the log is not looked at for this row.
    std::string line;
  };
  const std::string b = std::to_string(body);
  // A table entry is the tag, its prototype (0 for none) and whether it is required. So {occ1,
  // body, 0} with {occ2, body, 1} is one blanked and one shown occurrence, and the prototype is
  // still read because one of them needs it.
  const std::vector<row> rows = {
      {"ditto off", 0, 1, 0, 0, {{body, 0, 0}}, false, false, false, false, body, 0, ""},
      {"blanked", 1, 1, 0, 0, {{body, 0, 0}}, false, false, false, false, body, 1,
       "<INFO> - NOT Required (e.g. blanked etc) => Solid '" + b + "' ignored\n"},
      {"prototype, one occurrence blanked, one shown", 1, 1, 0, 0,
       {{occ1, body, 0}, {occ2, body, 1}}, false, false, false, false, body, 0,
       "Warning - Some instances of solid " + b + " are reqd\n"},
      {"outside the reference sets", 1, 1, 0, 0, {}, false, false, false, false, body, 1,
       "<FEAT> - Reference Set processing => Solid '" + b + "' ignored\n"},
      {"held as a B-rep", 1, 1, 0, 0, {{body, 0, 1}}, false, false, false, true, body, 2,
       "<FEAT> - Solid '" + b + "' already processed in gco at pos '" +
           std::to_string(cube.solid) + "'\n"},
      {"prototype read at its node", 1, 1, 0, 0, {{occ1, body, 1}}, true, false, false, false,
       body, 1, "<FEAT> - Solid '" + std::to_string(occ1) + "' already processed as '" + b + "'\n"},
      {"unique_occ 1 under a detail with a ditto", 1, 1, 1, 0, {{occ1, body, 1}}, true, false,
       false, false, body, 0,
       "INFO : Solid " + b + " at intermediate node (detail " + std::to_string(detail) +
           ", 'SUB_ASSY') requires reading to support unique occ logic\n"},
      {"unique_occ 2", 1, 1, 2, 0, {{occ1, body, 1}}, true, false, false, false, body, 0,
       "INFO : Solid " + b + " at intermediate node requires reading to support unique occ logic\n"},
      {"smart, referenced by EXTRACT_BODY", 1, 1, 0, 1, {{occ1, body, 1}}, true, true, false,
       false, body, 0, "<FEAT> - Solid is referenced EXTRACT_BODY\n"},
      {"occurrence, reference sets on", 1, 1, 0, 0, {{occ1, body, 1}}, false, false, false,
       false, occ1, 1,
       "<FEAT> - Reference Set processing => Solid '" + std::to_string(occ1) + "' ignored\n"},
      {"occurrence reached by a promotion", 1, 1, 0, 0, {{occ1, body, 1}}, false, false, true,
       false, occ1, 0, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    ug_read_state.ditto = r.ditto;
    nx_read_options.ref_set = r.ref_set;
    nx_read_options.unique_occ = r.unique_occ;
    write_options.smart = r.smart;
    // The lists are emptied before the row's own entries go in, otherwise an extract or promotion
    // entry from one row would still count in the next.
    reset_ug_solid_lists();
    solid_table.entries = r.table;
    ug_read_state.part_struc.clear();
    if (r.with_struc) ug_read_state.part_struc.push_back(ps);
    if (r.extract) {
      ug_extract_body e;
      e.feature_type = "EXTRACT_BODY";
      e.body = body;
      ug_solid_lists.extract_bodies.push_back(e);
    }
    if (r.promote_occ) {
      // A promotion takes two entries: the prototype among the promotions and the occurrence among
      // the promoted bodies.
      ug_solid_lists.promotions.push_back(body);
      ug_promote_body promoted;
      promoted.body = occ1;
      ug_solid_lists.promote_bodies.push_back(promoted);
    }
    // Written for every row, so the B-rep row's id does not stay behind: in the others the solid
    // has 100 + cube.solid and is not taken for the body.
    block.slots[cube.solid].id = r.as_brep ? static_cast<int>(body) : 100 + cube.solid;
    // The log grows from row to row; searching from its old length keeps a line of an earlier row
    // from satisfying this one.
    const std::string before = log();
    EXPECT_EQ(check_solid_processed_ug(r.asked, block.slots, block.count), r.result);
    if (!r.line.empty()) {
      EXPECT_NE(log().find(r.line, before.size()), std::string::npos) << log();
    }
  }
  // These options are not part of ug_read_state, so they are put back by hand.
  write_options.smart = 0;
  nx_read_options.unique_occ = 0;
}

TEST_F(ug_solid_select, solid_faces_of_a_non_solid_are_not_read) {
  tag_t point = 0;
  ASSERT_EQ(nxk_make_object(part, 2, 0, &point), 0);
  // A copy of the block's count, so the comparison at the end shows that no slot was taken.
  int count = block.count;
  EXPECT_EQ(RD_solid_faces_UG(point, 1, block.slots, block.capacity, &count, nullptr), -99);
  EXPECT_EQ(count, block.count);
}

// A kestrow-made 10 mm cube brought into NX, read back through the Parasolid path.
struct ug_ps_solid : ug_bodies_test {
  // Receives what is read back; the fixture's own block holds the cube that is written to NX.
  gco_block out;
  tag_t body = 0;

  void SetUp() override {
    ug_bodies_test::SetUp();
    env("QVC_LOAD_LIB", CAD_BIN_DIR);
    env("QVC_TEMP_DIR", dir().c_str());
    env("QVC_PROG_FILE", path("k.log").c_str());
    // A null value clears the variable, so a setting in the environment the tests run in does not
    // reach them.
    env("QVC_RETAIN_GCO", nullptr);
    env("QVC_NO_DEL_PS_FILES", nullptr);
    // Solid results and the shared file name outlive a single test, so they are emptied before the
    // cube is written.
    reset_solid_results();
    shared_solid_file_name.clear();
    reset_ug_read_state();
    reset_ug_solid_lists();
    ASSERT_EQ(grow_gco_block(&out, 400), 0);
  }
  void TearDown() override {
    free_gco_block(&out);
    reset_solid_results();
    reset_ug_read_state();
    ug_bodies_test::TearDown();
  }
  // The cube into the work part, every GCO face carrying a colour of its own first.
  tag_t import_cube() {
    // The colour goes on before the write so that faces come back from Parasolid already coloured;
    // the read must then replace that colour, not add a second one.
    for (int f : cube.faces) EXPECT_EQ(add_colour_attr(&block, f, 100, 0x123456), 0);
    tag_t t = 0;
    EXPECT_EQ(wr_solid_ug(&block, cube.solid, &t), 0) << log();
    return t;
  }
  // Layer 0 means the body's own layer, another value is used as given. Colour 0 keeps the NX
  // colours, another value is the colour index for the body and all its faces. New entities go in
  // after out.count, which the read moves on.
  int read(tag_t b, int layer, int colour) {
    int word = 0;
    return RD_ps_solid_UG(b, layer, out.slots, out.capacity, &out.count, &word, colour);
  }
  std::vector<int> slots_of(int type) {
    std::vector<int> ids;
    for (int i = 0; i < out.count; ++i)
      if (out.slots[i].header && out.slots[i].header->type == type && out.slots[i].id >= 0)
        ids.push_back(i);
    return ids;
  }
  int count_code(int gco_id, int code) {
    const attributes* list = slot_attributes(&out, gco_id);
    int n = 0;
    // Counts each occurrence of the code, which shows a doubled attribute that a plain lookup
    // would hide. A slot without attributes gives 0.
    for (int i = 0; list && i < list->count; ++i)
      if (list->items[i].code == code) ++n;
    return n;
  }
  int colour(int gco_id) {
    int32_t system = 0, number = -7;
    // The -7 stands for no colour; a missing attribute thus fails the comparison with an expected
    // colour.
    if (get_colour_attr(&out, gco_id, &system, &number) != 0) return -7;
    EXPECT_EQ(system, 100);
    return number;
  }
  std::string material(int gco_id) {
    std::string text;
    get_text_attribute(&out, gco_id, UG_MATERIAL_NAME_CODE, text);
    return text;
  }
  std::vector<std::array<double, 3>> vertices() {
    std::vector<std::array<double, 3>> v;
    for (int id : slots_of(GCO_VERTEX)) {
      const auto* r = static_cast<const gco::vertex*>(out.slots[id].record);
      v.push_back({r->org[0], r->org[1], r->org[2]});
    }
    // Sorted by x, then y, then z, so that two reads compare corner by corner whatever order the
    // slots have.
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(ug_ps_solid, faces_and_edges_are_tied_back_to_nx_with_names_and_colours) {
  body = import_cube();
  ASSERT_NE(body, 0);
  const std::vector<tag_t> faces = faces_of(body);
  ASSERT_EQ(faces.size(), 6u);
  nx_list_p el = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &el), 0);
  const std::vector<tag_t> edges = items(el);
  // Three cases in one body: faces[0] has its own colour 186, faces[1] has a colour that cannot be
  // asked for, and the body's 36 is what the second falls back on.
  ASSERT_EQ(UF_OBJ_set_color(body, 36), 0);
  ASSERT_EQ(UF_OBJ_set_color(faces[0], 186), 0);
  ASSERT_EQ(UF_OBJ_set_name(faces[0], "TOP_FACE"), 0);
  ASSERT_EQ(UF_OBJ_set_name(edges[0], "KNIFE_EDGE"), 0);
  // The second face's colour cannot be read: it takes the body's.
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_ask_display_properties", faces[1], 990001), 0);
  ASSERT_EQ(UF_OBJ_set_layer(body, 7), 0);
  progress_log.debug = 1;
  env("QVL_DEBUG", "1");

  ASSERT_EQ(read(body, 0, 0), 0) << log();
  EXPECT_TRUE(logged("already has colour attr\n")) << log();
  const std::vector<int> solids = slots_of(GCO_BSOLID);
  ASSERT_EQ(solids.size(), 1u);
  EXPECT_EQ(out.slots[solids[0]].id, static_cast<int>(body));
  EXPECT_EQ(colour(solids[0]), get_ug_colour_rgb(36));
  EXPECT_EQ(material(solids[0]), get_ug_colour_name(36));
  for (int i = 0; i < out.count; ++i)
    if (out.slots[i].header) {
      // The read was given layer 0, so the 7 set on the body must reach each entity.
      EXPECT_EQ(out.slots[i].header->layer, 7) << i;
    }

  const std::vector<int> gfaces = slots_of(GCO_FACE);
  ASSERT_EQ(gfaces.size(), 6u);
  int seen = 0;
  for (int f : gfaces) {
    const tag_t t = static_cast<tag_t>(out.slots[f].id);
    // The id must be the tag of exactly one face of the body, which ties the GCO face back to NX.
    ASSERT_EQ(std::count(faces.begin(), faces.end(), t), 1) << f;
    EXPECT_EQ(count_code(f, 1002), 1) << f;  // the colour kestrow brought, replaced
    EXPECT_EQ(count_code(f, UG_MATERIAL_NAME_CODE), 1) << f;
    std::string tag_text;
    if (t == faces[0]) {
      ++seen;
      EXPECT_EQ(colour(f), get_ug_colour_rgb(186));
      EXPECT_EQ(material(f), get_ug_colour_name(186));
      ASSERT_EQ(get_tag_attr(&out, f, tag_text), 0);
      EXPECT_EQ(tag_text, "TOP_FACE");
    } else if (t == faces[1]) {
      ++seen;
      EXPECT_EQ(colour(f), get_ug_colour_rgb(36));
      // Its material name names the colour it took, not the face read before it.
      EXPECT_EQ(material(f), get_ug_colour_name(36));
      EXPECT_NE(get_tag_attr(&out, f, tag_text), 0);
    }
  }
  // The colour and name checks sit in branches; this proves that both faces came by and the checks
  // were run.
  EXPECT_EQ(seen, 2);
  const std::vector<int> gedges = slots_of(GCO_EDGE);
  ASSERT_EQ(gedges.size(), 12u);
  bool named = false;
  for (int e : gedges) {
    const tag_t t = static_cast<tag_t>(out.slots[e].id);
    EXPECT_EQ(std::count(edges.begin(), edges.end(), t), 1) << e;
    // Edges take over names but no colour attribute, unlike faces.
    EXPECT_EQ(count_code(e, 1002), 0) << e;
    std::string tag_text;
    if (t == edges[0]) {
      named = get_tag_attr(&out, e, tag_text) == 0 && tag_text == "KNIFE_EDGE";
    }
  }
  EXPECT_TRUE(named);
  // Parasolid works in metres and the run in millimetres: an edge of 0.01 becomes 10.
  EXPECT_EQ(ps_length_scale, 1000.0);
}

TEST_F(ug_ps_solid, a_given_colour_index_colours_the_body_and_every_face) {
  body = import_cube();
  // A colour that must lose: the index passed to the read overrides what NX has for the face.
  ASSERT_EQ(UF_OBJ_set_color(faces_of(body)[0], 186), 0);
  ASSERT_EQ(read(body, 3, 5), 0) << log();
  const int rgb = get_ug_colour_rgb(5);
  // Guards the comparisons below: a negative value from the table could otherwise equal the -7
  // that colour() gives for a missing attribute.
  ASSERT_GE(rgb, 0);
  for (int f : slots_of(GCO_FACE)) {
    EXPECT_EQ(colour(f), rgb);
    EXPECT_EQ(material(f), get_ug_colour_name(5));
    EXPECT_EQ(out.slots[f].header->layer, 3);
  }
  EXPECT_EQ(colour(slots_of(GCO_BSOLID)[0]), rgb);
}

// Faces NX gives no tag for (id 0) take the body's colour and its name, and NX is asked
// about no object for them.
TEST_F(ug_ps_solid, faces_without_an_nx_tag_take_the_body_colour) {
  body = import_cube();
  ASSERT_EQ(UF_OBJ_set_color(body, 36), 0);
  ASSERT_EQ(UF_OBJ_set_color(faces_of(body)[0], 186), 0);
  // NX finds no object for any Parasolid tag.
  ASSERT_EQ(nxk_fault("UF_PS_ask_object_of_ps_tag", 1, 990001, 1), 0);
  // With debug output on, the absence of the line about entity 0 means something.
  progress_log.debug = 1;
  env("QVL_DEBUG", "1");
  ASSERT_EQ(read(body, 0, 0), 0) << log();
  const std::vector<int> gfaces = slots_of(GCO_FACE);
  ASSERT_EQ(gfaces.size(), 6u);
  for (int f : gfaces) {
    EXPECT_EQ(out.slots[f].id, 0) << f;
    EXPECT_EQ(colour(f), get_ug_colour_rgb(36)) << f;
    EXPECT_EQ(material(f), get_ug_colour_name(36)) << f;
  }
  EXPECT_FALSE(logged("entity (0) has col")) << log();
  EXPECT_TRUE(logged("Information - unable to get NX tag for face ps tag ")) << log();
}

// An occurrence of the cube placed at (10, 20, 30) turned a quarter about z: read outside
// dittos it lies at its place, T(p) = (10 - y, 20 + x, 30 + z); inside dittos it stays in
// the prototype's frame.
TEST_F(ug_ps_solid, an_occurrence_is_moved_by_its_transform_outside_dittos) {
  // The assembly part is saved before the new part takes over as the one being worked in, which is
  // where import_cube() then puts the cube.
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t child = 0;
  ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &child), 0);
  const tag_t proto = import_cube();
  ASSERT_NE(proto, 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(part), 0);
  // The matrix gives the X axis as (0,1,0) and the Y axis as (-1,0,0). The corner (10,0,0) lands
  // at (10,20,30) + 10 * (0,1,0) = (10,30,30), as the formula above gives.
  const double o[3] = {10, 20, 30}, m[6] = {0, 1, 0, -1, 0, 0};
  tag_t inst = 0;
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, path("c.prt").c_str(), "", "C", o, m, 0, &inst,
                                          &st), 0);
  UF_PART_free_load_status(&st);
  const tag_t part_occ = UF_ASSEM_ask_part_occ_of_inst(UF_ASSEM_ask_root_part_occ(part), inst);
  tag_t occ = 0;
  // Steps through the occurrence's entities, each call taking the previous tag, until 0 comes
  // back. Type 70 with subtype 0 picks out the solid body.
  for (tag_t e = UF_ASSEM_cycle_ents_in_part_occ(part_occ, 0); e != 0;
       e = UF_ASSEM_cycle_ents_in_part_occ(part_occ, e)) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(e, &type, &subtype);
    if (type == 70 && subtype == 0) occ = e;
  }
  ASSERT_NE(occ, 0);

  ug_read_state.ditto = 1;
  ASSERT_EQ(read(occ, 1, 0), 0) << log();
  const auto proto_v = vertices();
  ASSERT_EQ(proto_v.size(), 8u);
  // In the prototype's frame each coordinate of the 10 mm cube is either 0 or 10.
  for (const auto& v : proto_v)
    for (double c : v) EXPECT_TRUE(std::abs(c) < 1e-9 || std::abs(c - 10.0) < 1e-9) << c;
  EXPECT_EQ(out.slots[slots_of(GCO_BSOLID)[0]].id, static_cast<int>(occ));

  // A fresh block, so that the second read is not mixed with the slots of the first.
  free_gco_block(&out);
  ASSERT_EQ(grow_gco_block(&out, 400), 0);
  ug_read_state.ditto = 0;
  nx_read_options.ref_set = 1;
  ASSERT_EQ(read(occ, 1, 0), 0) << log();
  std::vector<std::array<double, 3>> expected;
  // The expected corners come from the first read and the closed form, not from the NX transform:
  // (10,10,0) goes to (0,30,30).
  for (const auto& p : proto_v) expected.push_back({10.0 - p[1], 20.0 + p[0], 30.0 + p[2]});
  std::sort(expected.begin(), expected.end());
  const auto moved = vertices();
  ASSERT_EQ(moved.size(), 8u);
  for (size_t i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(moved[i][k], expected[i][k], 1e-9) << i;
  // Each face sampled: the middle of its NX face, placed, lies on the moved face's plane.
  const std::vector<int> moved_faces = slots_of(GCO_FACE);
  ASSERT_EQ(moved_faces.size(), 6u);
  for (int f : moved_faces) {
    // The slot's id names the NX face. Its middle comes in the prototype's frame and has to be
    // placed by the same formula before it is compared.
    const std::vector<double> p = face_middle(static_cast<tag_t>(out.slots[f].id));
    const double q[3] = {10.0 - p[1], 20.0 + p[0], 30.0 + p[2]};
    const auto* face = static_cast<const gco::face*>(out.slots[f].record);
    const auto* pl = static_cast<const gco::plane*>(out.slots[face->surfid].record);
    ASSERT_EQ(out.slots[face->surfid].header->type, GCO_PLANE);
    // Dividing by the normal's length turns the plane equation into a distance, so the tolerance
    // holds even if a, b and c are not of unit length.
    const double len = std::sqrt(pl->a * pl->a + pl->b * pl->b + pl->c * pl->c);
    EXPECT_NEAR((pl->a * q[0] + pl->b * q[1] + pl->c * q[2] + pl->d) / len, 0.0, 1e-9) << f;
  }

  // A transform that cannot be had: the error, the read status, nothing left behind.
  free_gco_block(&out);
  ASSERT_EQ(grow_gco_block(&out, 400), 0);
  run_status.read_status = 0;
  ASSERT_EQ(nxk_fault("UF_ASSEM_ask_transform_of_occ", 1, 990002, 0), 0);
  EXPECT_EQ(read(occ, 1, 0), -1);
  EXPECT_TRUE(logged("Error obtaining occurrence transform following PS read\n")) << log();
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(out.count, 0);
  // Runs over the capacity: with a count of 0, a loop up to the count would check nothing and miss
  // slots left filled.
  for (int i = 0; i < out.capacity; ++i) EXPECT_EQ(out.slots[i].header, nullptr) << i;
}

TEST_F(ug_ps_solid, a_body_without_a_kernel_tag_leaves_no_slot) {
  body = import_cube();
  out.count = 2;  // slots in use before the read stay as they are
  ASSERT_EQ(nxk_fault("UF_PS_ask_ps_tag_of_object", 1, 990002, 0), 0);
  EXPECT_EQ(read(body, 0, 0), -1);
  EXPECT_TRUE(logged("Error asking PS tag of UG body, code is 990002\n")) << log();
  // The failure is reported once, by its cause, without the general geometry message on top.
  EXPECT_FALSE(logged("Error reading geometry objects from ParaSolids body\n"));
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(out.count, 2);
  for (int i = 2; i < out.capacity; ++i) EXPECT_EQ(out.slots[i].header, nullptr) << i;
  // The two slots were in use by count alone and hold nothing, so the count goes back to 0 before
  // the block is freed.
  out.count = 0;
}

}  // namespace
