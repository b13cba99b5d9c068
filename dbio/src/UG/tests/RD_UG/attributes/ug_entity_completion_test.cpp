// Completing the entities the NX reader reads, on stand-in parts: header and visibility,
// line type and width, colour and material name, names as TAGs, the semantic-PMI link, the
// read-leg lines; the material name adder and the PMI region entry.

#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_regions.h"
#include "framework/options.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/dimension2.h"
#include "gco/records/fsol2.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Each test makes an NX object in a new metric part, puts a record into the slot at block.count,
// runs complete_ug_entity on it and reads the header and attributes back from the block.
// Completion raises the count, so a helper notes the index first and returns it as the GCO id. The
// read options, write options and read state are shared by the whole process; SetUp resets the
// read state, and TearDown puts back all three. The last two tests skip completion and call the
// material name adder and the PMI region entry directly.
struct ug_completion : ug_fixture {
  gco_block block;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("e.prt").c_str(), UF_PART_metric, &part), 0);
    // The helpers below write to the slot at the count without growing the block, so that slot
    // must already lie within the capacity.
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
    // Slots in use before, with ids unlike their indices.
    for (int i = 0; i < 2; ++i) {
      // Slot 1 gets id 801, so a result of 1 can only be an index; the companion test relies on
      // this difference.
      block.slots[i].id = 800 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
      block.slots[i].record = create_point(0);
    }
    // With two slots used, the first entity a test completes becomes GCO id 2, the number the
    // expected log lines carry.
    block.count = 2;
  }
  void TearDown() override {
    free_gco_block(&block);
    // Tests switch read_name and read_attrs on this global, so the defaults are restored here or
    // the next test would run with the changed options.
    nx_read_options = nx_read_options_rec{};
    write_options.pmi_attr = 0;
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  tag_t line(int font, int width, int colour) {
    nx_curve_line l;
    l.end_point[0] = 1;
    tag_t t = 0;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and this helper
    // must return a tag.
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    EXPECT_EQ(UF_OBJ_set_font(t, font), 0);
    EXPECT_EQ(UF_OBJ_set_line_width(t, width), 0);
    EXPECT_EQ(UF_OBJ_set_color(t, colour), 0);
    return t;
  }
  // Reads a line into the slot at the count and completes it; its GCO id.
  int complete_line(tag_t t, int extents = -1, int companion = 0) {
    // The index is taken before the call because completion moves the count on; read afterwards,
    // it would name the next free slot.
    const int id = block.count;
    const double a[6] = {0, 0, 0, 1, 0, 0};
    block.slots[id].record = create_string({{301, 2, a}, {304, 0, nullptr}});
    EXPECT_EQ(complete_ug_entity(t, &block, id, GCO_STRING, "line", extents, -1, companion), 0);
    return id;
  }
  // A dimension2 of one text read at the count and completed; its GCO id.
  int complete_dim2(tag_t t, int extents) {
    const int id = block.count;
    gco::dimension2* d = create_dimension2(0);
    // ntext must agree with the length of the array below. One text is enough for NX to be asked
    // for a text box when the extents are put.
    d->ntext = 1;
    d->text = new gco::Gco_char_block2*[1];
    d->text[0] = create_dim2_char_block(0);
    block.slots[id].record = d;
    EXPECT_EQ(complete_ug_entity(t, &block, id, GCO_DIMENSION2, "note", extents, -1, 0), 0);
    return id;
  }
  // Runs `add` on the slot at the count, as a reader leaves it before completion.
  template <class F>
  void at_count(F add) {
    // The slot counts as in use while `add` runs, so that calls taking a GCO id find it within the
    // block. The count then goes back down, and the next completion takes this same slot with the
    // attributes already on it.
    block.count++;
    add(block.count - 1);
    block.count--;
  }
  // has_attr_code answers -2 when the code is present, so a plain test for nonzero or for 0 would
  // not say the same.
  bool has(int id, int code) { return has_attr_code(&block, id, code) == -2; }
  const attribute* find(int id, int code) {
    int i = 0;
    if (find_attr_by_code(&block, id, code, &i) != 0) return nullptr;
    // The pointer leads into the slot's own attribute list and is no copy, so use it before the
    // list changes.
    return &block.slots[id].attrs->items[i];
  }
  std::string text(int id, int code) {
    std::string t;
    // The result code is dropped, so an entity without the attribute reads as an empty string. The
    // read_attrs test counts on that.
    get_text_attribute(&block, id, code, t);
    return t;
  }
};

TEST_F(ug_completion, a_blanked_curve_gets_header_line_style_and_colour) {
  const tag_t t = line(2, 7, 6);
  // Blanking alone must turn the header's visible flag to 'n': font 2 is otherwise a shown line,
  // and its line type is still stored.
  ASSERT_EQ(UF_OBJ_set_blank_status(t, 1), 0);
  ASSERT_EQ(UF_OBJ_set_layer(t, 12), 0);
  const int id = complete_line(t);
  // The count goes from 2 to 3 inside completion; the helper never raises it.
  EXPECT_EQ(block.count, 3);
  const gco_slot& s = block.slots[id];
  // The slot's id is the NX tag, while the id returned by the helper is the slot's index.
  EXPECT_EQ(s.id, static_cast<int>(t));
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_STRING);
  EXPECT_EQ(s.header->layer, 12);
  EXPECT_EQ(s.header->realm, 'm');
  EXPECT_EQ(s.header->visible, 'n');
  EXPECT_EQ(s.header->subordinate, 'n');
  const attribute* lt = find(id, UG_LINE_TYPE_CODE);
  ASSERT_NE(lt, nullptr);
  EXPECT_EQ(lt->values[0].i, 2);
  // The flags differ by attribute: line type and colour carry 'k', the material name carries 'u'.
  EXPECT_EQ(lt->flag, 'k');
  const attribute* w = find(id, UG_LINE_WIDTH_MM_CODE);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->values[0].d, 0.25);
  int32_t system = 0, rgb = 0;
  ASSERT_EQ(get_colour_attr(&block, id, &system, &rgb), 0);
  EXPECT_EQ(system, 100);
  EXPECT_EQ(rgb, get_ug_colour_rgb(6));
  EXPECT_EQ(find(id, 1002)->flag, 'k');
  // Without this check an unnamed colour would let the next comparison pass on two empty strings,
  // since text() also gives "" when nothing was added.
  ASSERT_FALSE(get_ug_colour_name(6).empty());
  EXPECT_EQ(text(id, UG_MATERIAL_NAME_CODE), get_ug_colour_name(6));
  EXPECT_EQ(find(id, UG_MATERIAL_NAME_CODE)->flag, 'u');
}

TEST_F(ug_completion, fonts_and_widths) {
  struct row {
    int font, width;
    char visible;
    int line_type;     // -1 none
    double width_mm;   // 0 none
  };
  // Font 0 hides the curve and leaves out the line type; fonts 1 and 7 are stored as they are.
  // Widths 0, 1 and 2 give no width in mm, while 5, 6 and 8 to 13 do. Width 7, giving 0.25, is
  // checked in the test above.
  const row cases[] = {{0, 1, 'n', -1, 0},   {1, 0, 'y', 1, 0},     {7, 2, 'y', 7, 0},
                       {1, 5, 'y', 1, 0.13}, {1, 6, 'y', 1, 0.18},  {1, 8, 'y', 1, 0.35},
                       {1, 9, 'y', 1, 0.5},  {1, 10, 'y', 1, 0.7},  {1, 11, 'y', 1, 1.0},
                       {1, 12, 'y', 1, 1.4}, {1, 13, 'y', 1, 2.0}};
  for (const row& r : cases) {
    // The widths differ in all rows, so the width alone tells which row failed.
    SCOPED_TRACE(r.width);
    const int id = complete_line(line(r.font, r.width, 1));
    EXPECT_EQ(block.slots[id].header->visible, r.visible);
    const attribute* lt = find(id, UG_LINE_TYPE_CODE);
    // An absent attribute is turned into -1 here, and into 0.0 for the width, so one comparison
    // covers both a value and its absence.
    EXPECT_EQ(lt ? lt->values[0].i : -1, r.line_type);
    const attribute* w = find(id, UG_LINE_WIDTH_MM_CODE);
    EXPECT_EQ(w ? w->values[0].d : 0.0, r.width_mm);
  }
  EXPECT_TRUE(logged("INFO : curve gco id 2 has width 1 thin/normal/thick\n"));
  EXPECT_TRUE(logged("UF_OBJ_WIDTH_9\n"));
}

TEST_F(ug_completion, a_curve_made_with_the_creation_defaults_is_solid_and_shown) {
  // The line() helper is not used because it sets font, width and colour, and this test needs the
  // values NX gives a new curve.
  nx_curve_line l;
  l.end_point[1] = 1;
  tag_t plain = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &plain), 0);
  const int id = complete_line(plain);
  EXPECT_EQ(block.slots[id].header->visible, 'y');
  ASSERT_NE(find(id, UG_LINE_TYPE_CODE), nullptr);
  EXPECT_EQ(find(id, UG_LINE_TYPE_CODE)->values[0].i, 1);
}

TEST_F(ug_completion, names_become_tags_once) {
  const tag_t t = line(1, 0, 1);
  ASSERT_EQ(UF_OBJ_set_name(t, "EDGE_A"), 0);
  int id = complete_line(t);
  std::string tag;
  ASSERT_EQ(get_tag_attr(&block, id, tag), 0);
  EXPECT_EQ(tag, "EDGE_A");
  EXPECT_TRUE(logged("line NX id " + std::to_string(t) + " ident EDGE_A layer 1 colour 1 "
                     "processed - gco id 2\n"));
  // An entity holding a TAG keeps it.
  const int again = block.count;
  // The TAG must be on the slot before completion runs, so that the object's name EDGE_A meets one
  // already there. Completion still returns 0; only the log tells of the refused name.
  at_count([&](int i) { ASSERT_EQ(add_tag_attr(&block, i, "OWN"), 0); });
  complete_line(t);
  ASSERT_EQ(get_tag_attr(&block, again, tag), 0);
  EXPECT_EQ(tag, "OWN");
  EXPECT_TRUE(logged("Error - Adding name 'EDGE_A' as tag attr to gco ent 3\n"));
  // no_read_names.
  nx_read_options.read_name = 0;
  id = complete_line(t);
  EXPECT_NE(get_tag_attr(&block, id, tag), 0);
  // An unnamed object, and no object.
  const tag_t plain = line(1, 0, 1);
  // This is the fourth completed line, after ids 2, 3 and 4, hence id 5 in the message. With no
  // name to show, the text goes from the NX id straight to the layer.
  complete_line(plain);
  EXPECT_TRUE(logged("line NX id " + std::to_string(plain) + " layer 1 colour 1 processed - "
                     "gco id 5\n"));
  // Tag 0 means no object: neither an NX id nor an ident is printed, and the name is padded with
  // blanks before the layer.
  log_processed_ug_entity(0, 4, "group", 9, 3);
  EXPECT_TRUE(logged("group            layer 4 colour 3 processed - gco id 9\n"));
}

TEST_F(ug_completion, an_open_solid_of_one_face_names_its_face) {
  const tag_t t = line(1, 0, 1);
  ASSERT_EQ(UF_OBJ_set_name(t, "SKIN"), 0);
  // Faces at slots 2 and 3; the solids at 4 and 5 over one face each.
  for (int f = 2; f < 4; ++f) {
    block.slots[f].id = 600 + f;
    block.slots[f].header = create_entity_header(600, GCO_FACE, 1, 'm', 'y', 'y', 'n');
  }
  // The count is raised before the TAG is added, so that slot 3 is already in use at that point.
  block.count = 4;
  ASSERT_EQ(add_tag_attr(&block, 3, "FACE_OWN"), 0);
  const int32_t one[1] = {1};
  for (int face : {2, 3}) {
    // The solid refers to its face by slot index, not by slot id: face 2 here is the slot whose id
    // is 602.
    const int32_t ids[1] = {face};
    const int id = block.count;
    block.slots[id].record = create_bsolid(2400, 1, 1, one, ids);
    ASSERT_NE(block.slots[id].record, nullptr);
    ASSERT_EQ(complete_ug_entity(t, &block, id, GCO_OSOLID, "open solid", -1, -1, 0), 0);
  }
  std::string tag;
  // The solid's name went on to its single face, which had no TAG. Face 3 had its own, and the
  // name of the second solid leaves it alone.
  ASSERT_EQ(get_tag_attr(&block, 2, tag), 0);
  EXPECT_EQ(tag, "SKIN");
  ASSERT_EQ(get_tag_attr(&block, 3, tag), 0);
  EXPECT_EQ(tag, "FACE_OWN");
}

TEST_F(ug_completion, colours_extents_and_companions) {
  // No RGB for the colour: neither COLOUR nor MATERIAL_NAME.
  const tag_t t = line(1, 0, 3);
  // Only the colour query is made to fail, so completion has to go on without an RGB value. The
  // faults are cleared below or later completions could meet them too.
  ASSERT_EQ(nxk_fault("UF_DISP_ask_color", 1, NXK_ERR_BAD_TAG, 1), 0);
  int id = complete_line(t);
  EXPECT_FALSE(has(id, 1002));
  EXPECT_FALSE(has(id, UG_MATERIAL_NAME_CODE));
  nxk_clear_faults();
  // Extents: mode 0 only when the entity has none; -1 never. A dimension2 with a text asks
  // NX for the text box when its extents are put.
  const char* asked = "UF_DRF_ask_annotation_text_box";
  // called() looks back over the calls recorded since this point, so the two cases that expect no
  // query must come before the one that does.
  nxk_clear_calls();
  complete_dim2(t, -1);
  EXPECT_FALSE(called(asked));
  const double box[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  at_count([&](int i) {
    ASSERT_EQ(add_double_attribute_u(&block, i, ATTR_CODE_DIM_EXTENTS, "QV_ATTR_DIM_EXTENTS", 8,
                                     box),
              0);
  });
  // This completes the slot that already holds the extents added above, so mode 0 leaves them and
  // NX is not asked. The next dimension2 sits in a fresh slot without them, and the same mode does
  // ask.
  complete_dim2(t, 0);
  EXPECT_FALSE(called(asked));
  complete_dim2(t, 0);
  EXPECT_TRUE(called(asked));
  // A companion: linked, and marked a member.
  id = complete_line(t, -1, 1);
  const attribute* link = find(id, UG_SEMANTIC_PMI_CODE);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->values[0].i, 1);
  EXPECT_EQ(link->flag, 'u');
  EXPECT_EQ(block.slots[1].header->subordinate, 'g');
  EXPECT_EQ(block.slots[0].header->subordinate, 'n');
}

TEST_F(ug_completion, a_facet_solid_takes_its_first_facets_colour) {
  tag_t model = 0;
  ASSERT_EQ(UF_FACET_create_model(part, &model), 0);
  ASSERT_EQ(UF_OBJ_set_color(model, 6), 0);
  struct row {
    int32_t facet_colour;
    int want;  // -1: the model's own
  };
  // 0x00FF00 fits in 24 bits and is taken from the facet. 0x01000000 has a bit above them, so the
  // model's colour 6 is expected instead.
  const row cases[] = {{0x00FF00, 0x00FF00}, {0x01000000, -1}};
  for (const row& r : cases) {
    const int id = block.count;
    gco::fsol2* f = create_fsol2(2861, 3, 1);
    ASSERT_NE(f, nullptr);
    f->facets[0].colour = r.facet_colour;
    block.slots[id].record = f;
    ASSERT_EQ(complete_ug_entity(model, &block, id, GCO_FSOL2, "fsol2", -1, -1, 0), 0);
    int32_t system = 0, rgb = 0;
    ASSERT_EQ(get_colour_attr(&block, id, &system, &rgb), 0);
    EXPECT_EQ(rgb, r.want >= 0 ? r.want : get_ug_colour_rgb(6));
  }
}

TEST_F(ug_completion, a_type_165_object_keeps_the_callers_id) {
  const std::string file = path("tabular_note.prt");
  // The part is opened from a copy in the test's own directory, so the shared test data stays as
  // it is.
  std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/tabular_note.prt", file);
  tag_t opened = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(file.c_str(), &opened, &st), 0);
  UF_PART_free_load_status(&st);
  // The cycle starts from tag 0 and gives the first object of the type, so one call is enough.
  tag_t note = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(opened, 165, &note), 0);
  ASSERT_NE(note, 0u);
  gco_slot& s = block.slots[block.count];
  // Elsewhere completion sets the slot id to the NX tag. For this type the caller's id must
  // survive, and 4242 shows that; the count still goes up by one.
  s.id = 4242;
  s.record = create_point(0);
  ASSERT_EQ(complete_ug_entity(note, &block, block.count, GCO_POINT, "note", -1, -1, 0), 0);
  EXPECT_EQ(s.id, 4242);
  EXPECT_EQ(block.count, 3);
}

TEST_F(ug_completion, user_attributes_with_read_attrs_only) {
  const tag_t t = line(1, 0, 1);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(t, "PART_NO", UF_ATTR_NOT_ARRAY, "X-1", 0), 0);
  int id = complete_line(t);
  EXPECT_EQ(text(id, 0), "");
  // Both completions read the same line with the same attribute, so the option is the only thing
  // that changes between "" and "X-1".
  nx_read_options.read_attrs = 1;
  id = complete_line(t);
  EXPECT_EQ(text(id, 0), "X-1");
  // Reading the attributes uses an iterator, and the session report must show none left over.
  EXPECT_NE(nxk_session_report().find("iterators 0\n"), std::string::npos);
}

TEST_F(ug_completion, material_names_kept_unless_replaced) {
  EXPECT_EQ(set_material_name_attr(&block, 0, "steel", 0), 0);
  // The results tell three cases apart: 0 for a name added, 1 for one replaced, -1 for a refusal.
  // Here replacing is off, so "steel" stays.
  EXPECT_EQ(set_material_name_attr(&block, 0, "brass", 0), -1);
  EXPECT_EQ(text(0, UG_MATERIAL_NAME_CODE), "steel");
  EXPECT_EQ(set_material_name_attr(&block, 0, "brass", 1), 1);
  EXPECT_EQ(text(0, UG_MATERIAL_NAME_CODE), "brass");
  // Still one attribute: replacing changes the entry and does not append a second one.
  EXPECT_EQ(block.slots[0].attrs->count, 1);
  EXPECT_EQ(set_material_name_attr(&block, -1, "x", 0), -1);
  EXPECT_EQ(set_material_name_attr(&block, 1, nullptr, 0), -1);
  EXPECT_EQ(set_material_name_attr(nullptr, 1, "x", 0), -1);
}

TEST_F(ug_completion, pmi_regions_of_subtype_0_only) {
  EXPECT_EQ(RD_pmi_region_UG(123, 1, &block), -1);
  EXPECT_TRUE(logged("INFO : UF_drafting_region_subtype supported only (this type = 1) - "
                     "contact Corvane\n"));
  // This must be checked before the next call, whose own message contains that function name. It
  // shows that subtype 1 is turned away before any region data is read.
  EXPECT_FALSE(logged("get_pmi_region_data"));
  // The result is 0 although tag 123 names no region; the failure shows only in the log and in the
  // unchanged count.
  EXPECT_EQ(RD_pmi_region_UG(123, 0, &block), 0);
  // A tag that names no region is reported by the region reader and adds nothing.
  EXPECT_TRUE(logged("Exception thrown in 'get_pmi_region_data' for tag 123 Message : "));
  EXPECT_EQ(block.count, 2);
}

}  // namespace
