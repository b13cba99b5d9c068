// The NX reader's object listing: the fixed type order over a shuffled part, the show and
// layer rules, restarts, the type map, the slot estimates and the display information.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// What a single next_entity step filled in. show is kept beside the tag because blanked objects
// are listed as well, only with show 0.
struct listed {
  tag_t tag;
  int type, subtype, layer, show;
};

// A new part for each test. The read state is reset before and after, because it holds the listing
// position, the ditto switch and the collected annotation occurrences, which would otherwise carry
// over into the next listing.
struct ug_object_list : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("l.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  tag_t make(int type, int subtype) {
    tag_t t = 0;
    EXPECT_EQ(nxk_make_object(part, type, subtype, &t), 0) << type << "/" << subtype;
    return t;
  }
  // The whole listing; the end must come with tag 0.
  // A block body (it has faces).
  static tag_t block() {
    // A block of 1 by 2 by 3 with six faces, which the slot estimates further down rely on.
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
    tag_t f = 0, body = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    return body;
  }
  // Drives next_entity the way a reader does: tag 0 starts the listing, and each later call hands
  // back the tag just received to get the one after it.
  static std::vector<listed> list_all() {
    std::vector<listed> out;
    tag_t prev = 0;
    // The bound stops the test from hanging if the end is never reported. The tests using this
    // helper list fewer than 1000 objects.
    for (int guard = 0; guard < 1000; ++guard) {
      listed l{};
      // status starts at 7 so that the check for 0 proves next_entity has written it.
      int end = 0, status = 7;
      next_entity(prev, &l.tag, &l.type, &l.subtype, &l.layer, &l.show, &end, &status);
      EXPECT_EQ(status, 0);
      if (end) {
        EXPECT_EQ(l.tag, 0);
        break;
      }
      out.push_back(l);
      prev = l.tag;
    }
    return out;
  }
  static std::vector<tag_t> tags(const std::vector<listed>& l) {
    std::vector<tag_t> out;
    for (const listed& x : l) out.push_back(x.tag);
    return out;
  }
};

TEST_F(ug_object_list, lists_in_table_order_with_show_and_layer_rules) {
  // Made backwards so that creation order and table order disagree.
  const tag_t body = block();
  const tag_t axis = make(196, 0);
  const tag_t axis2 = make(196, 0);
  const tag_t dplane = make(197, 0);
  const tag_t csys = make(45, 0);
  const tag_t dim = make(26, 1);
  const tag_t gdt_hidden = make(251, 0);
  const tag_t note = make(25, 1);
  const tag_t spline = make(9, 0);
  const tag_t conic = make(6, 2);
  const tag_t arc = make(5, 0);
  const tag_t blanked = make(3, 0);
  const tag_t off_layer = make(3, 0);
  const tag_t line = make(3, 0);
  const tag_t point = make(2, 0);
  ASSERT_EQ(UF_OBJ_set_blank_status(blanked, 1), 0);
  // NX cannot display these: the line drops out, the GD&T object is shown all the same.
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_is_displayable", off_layer, 990008), 0);
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_is_displayable", gdt_hidden, 990008), 0);

  const std::vector<listed> got = list_all();
  // The two axes come as a pair twice, since type 196 has two entries in the table and each entry
  // runs over all objects of its type. off_layer is missing, as NX fails on it.
  const std::vector<tag_t> want = {point, blanked, line, arc, conic, spline, note, gdt_hidden,
                                   dim, csys, dplane, axis, axis2, axis, axis2, body};
  EXPECT_EQ(tags(got), want);
  for (const listed& l : got) {
    // Blanking does not remove an object from the listing, it only sets show to 0. Leaving it out
    // is up to the caller.
    EXPECT_EQ(l.show, l.tag == blanked ? 0 : 1) << l.tag;
    if (l.tag == gdt_hidden) {
      // No layer could be had for this object, so it comes with 0, a layer the mask does not
      // judge.
      EXPECT_EQ(l.layer, 0);
    }
    if (l.tag == conic) {
      EXPECT_EQ(std::make_pair(l.type, l.subtype), std::make_pair(6, 2));
    }
  }
  // Reaching the end puts the position back to 1, which is what lets the next listing begin with
  // the first entry.
  EXPECT_EQ(ug_read_state.listing_position, 1);
  // A second listing starts with the points again.
  EXPECT_EQ(tags(list_all()), want);
}

// Every entry of the listing table but the part occurrences (63/1), one object each, made
// in reverse (two datum axes): the drafting subtypes come in the table's own order (25/10
// before 25/6, 251/1 before 251/0, 197/1 before 197/0), the datum axes twice, the body last.
TEST_F(ug_object_list, every_table_entry_in_table_order) {
  // Subtypes are spelled out because the order within a type is not always numeric. The last three
  // entries, two axes and a body, are handled separately below, so they must stay at the end.
  const std::vector<std::pair<int, int>> table = {
      {2, 0},   {3, 0},   {3, 1},   {3, 101}, {5, 0},   {5, 1},   {6, 0},   {6, 2},   {6, 3},
      {6, 4},   {8, 0},   {9, 0},   {9, 1},   {9, 101}, {16, 0},  {17, 0},  {18, 0},  {19, 0},
      {20, 0},  {21, 0},  {22, 0},  {23, 0},  {24, 0},  {43, 0},  {46, 0},  {46, 1},  {25, 1},
      {25, 2},  {25, 3},  {25, 4},  {25, 10}, {25, 6},  {25, 7},  {25, 13}, {25, 19}, {25, 5},
      {25, 14}, {25, 15}, {25, 20}, {25, 21}, {25, 45}, {25, 16}, {247, 0}, {251, 1}, {251, 0},
      {251, 4}, {26, 1},  {26, 2},  {26, 3},  {26, 4},  {26, 5},  {26, 6},  {26, 7},  {26, 8},
      {26, 9},  {26, 10}, {26, 11}, {26, 12}, {26, 13}, {26, 14}, {26, 15}, {26, 16}, {26, 20},
      {45, 0},  {155, 0}, {155, 1}, {155, 2}, {155, 3}, {155, 4}, {155, 5}, {155, 6}, {155, 7},
      {158, 0}, {158, 1}, {158, 2}, {139, 0}, {139, 3}, {151, 0}, {197, 1}, {197, 0}, {164, 0},
      {164, 1}, {165, 0}, {165, 1}, {196, 0}, {196, 0}, {70, 0}};
  std::vector<tag_t> made(table.size());
  // The test i-- > 0 compares before it decrements, so the body runs from the last index down to 0
  // and the unsigned index is not used after it wraps.
  for (size_t i = table.size(); i-- > 0;) made[i] = make(table[i].first, table[i].second);
  // The two axes by age (the younger was made first), twice.
  const size_t n = made.size();
  // Leaves off the two axes and the body, which are added by hand next.
  std::vector<tag_t> want(made.begin(), made.end() - 3);
  // Within one entry the older object comes first. The loop above ran backwards, so made[n - 2] is
  // older than made[n - 3].
  for (int pass = 0; pass < 2; ++pass) want.insert(want.end(), {made[n - 2], made[n - 3]});
  want.push_back(made[n - 1]);
  std::vector<std::pair<int, int>> want_types = table;
  // Puts a second pair of {196, 0} in front of the body, giving four axis rows for the two axes
  // made.
  want_types.insert(want_types.end() - 1, table.end() - 3, table.end() - 1);
  const std::vector<listed> got = list_all();
  EXPECT_EQ(tags(got), want);
  std::vector<std::pair<int, int>> got_types;
  for (const listed& l : got) got_types.emplace_back(l.type, l.subtype);
  EXPECT_EQ(got_types, want_types);
}

// After the last entry QVL_LIST_ALL_TYPES logs every object of every type, drawings and
// their views among them, with a count per type and subtype.
TEST_F(ug_object_list, every_type_listed_after_the_table) {
  env("QVL_LIST_ALL_TYPES", "1");
  progress_log.info = 1;
  nx_drawing_info info;
  info.size_state = UF_DRAW_METRIC_SIZE;
  info.size_code = 4;
  tag_t sheet = 0;
  ASSERT_EQ(UF_DRAW_create_drawing("SH", &info, &sheet), 0);
  char* row[1] = {const_cast<char*>("N")};
  const double o[3] = {1, 2, 0};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(1, row, o, 0, &note), 0);
  int type = 0, subtype = 0;
  // The note's type and subtype are asked from NX, so the expected log line holds whatever kind of
  // object the call made.
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(note, &type, &subtype), 0);
  const std::vector<listed> got = list_all();
  // The drawing sheet is only logged; the listing itself returns just the note.
  ASSERT_EQ(tags(got), std::vector<tag_t>{note});
  EXPECT_TRUE(logged("Ptype 62  Stype 0 Id " + std::to_string(sheet) + "\n"));
  EXPECT_TRUE(logged("---Ptype 62  Stype 0 Count 1\n"));
  EXPECT_TRUE(logged("---Ptype 60  Stype 1 Count 1\n"));  // the sheet's own view
  EXPECT_TRUE(logged(util_format("Ptype %d  Stype %d Id %d\n", type, subtype, static_cast<int>(note))));
  // The part has no body, and a type without objects gets no count line.
  EXPECT_FALSE(logged("---Ptype 70 "));
}

// With ugdiags each call, query, object and entry change is traced.
TEST_F(ug_object_list, ugdiags_trace_the_walk) {
  nx_read_options.ugdiags = 1;
  progress_log.debug = 1;
  const tag_t point = make(2, 0);
  ASSERT_EQ(UF_OBJ_set_name(point, "P"), 0);
  ASSERT_EQ(tags(list_all()), std::vector<tag_t>{point});
  const std::string p = std::to_string(point);
  // The lines follow a part with one point: the first call starts from 0 and finds it, the second
  // starts from the point, finds no more of type 2, moves on to type 3 and in the end runs out of
  // entries.
  for (const std::string& line :
       {std::string("next_entity call jadp 0 type index 1 type 2, name ''\n"),
        "   loop type 2 jadf " + p + " \n",
        "  read entity jadf " + p + " ptype 2 stype 0 layer 1 show 1\n",
        "  end next entity jadf " + p + " ptype 2 stype 0 layer 1 show 1\n",
        "next_entity call jadp " + p + " type index 1 type 2, name 'P'\n",
        std::string("   loop jadf = 0, type index 1  next type 3\n"),
        std::string("   loop jadf = 0, type index 88 end\n")})
    EXPECT_TRUE(logged(line)) << line;
  nx_read_options.ugdiags = 0;
}

TEST_F(ug_object_list, listing_after_an_abandoned_one_starts_with_points) {
  const tag_t body = make(70, 0);
  const tag_t point = make(2, 0);
  tag_t t = 0;
  int type = 0, subtype = 0, layer = 0, show = 0, end = 0, status = 0;
  // The first step returns the point and the second jumps over all the empty entries to the body,
  // so the position is left at the far end of the table.
  next_entity(0, &t, &type, &subtype, &layer, &show, &end, &status);
  ASSERT_EQ(t, point);
  next_entity(t, &t, &type, &subtype, &layer, &show, &end, &status);
  ASSERT_EQ(t, body);  // abandoned at the last entry
  // Starting with tag 0 has to put the position back, otherwise this listing would miss the point.
  EXPECT_EQ(tags(list_all()), (std::vector<tag_t>{point, body}));
}

TEST_F(ug_object_list, empty_part_ends_at_once) {
  // With no objects the very first call reports the end with tag 0.
  EXPECT_TRUE(list_all().empty());
  EXPECT_EQ(ug_read_state.listing_position, 1);
}

TEST_F(ug_object_list, components_are_kept_by_the_occurrence_rules) {
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t child = 0;
  ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &child), 0);
  tag_t cpoint = 0;
  ASSERT_EQ(nxk_make_object(child, 2, 0, &cpoint), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  // The new child became the current part, so the parent is made both display and work part again
  // before the component is added and the point is created in it.
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(part), 0);
  const double o[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
  tag_t inst = 0;
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, path("c.prt").c_str(), "", "C", o, m, 0, &inst,
                                          &st), 0);
  UF_PART_free_load_status(&st);
  const tag_t point = make(2, 0);
  ug_read_state.ditto = 1;
  // With dittos on, both selection modes give the same two objects, the part's own point and the
  // component. The child's point is not listed on its own.
  for (const int mode : {0, 1}) {
    read_options.selection_mode = mode;
    const std::vector<listed> got = list_all();
    ASSERT_EQ(got.size(), 2u) << mode;
    EXPECT_EQ(got[0].tag, point);
    EXPECT_EQ(got[1].type, 63);
    EXPECT_EQ(UF_ASSEM_is_occurrence(got[1].tag), 1);
  }
  read_options.selection_mode = 0;
  // NX lists the component's point occurrence too: without the rules (reference sets read,
  // no dittos) it is read with the part's own objects.
  ug_read_state.ditto = 0;
  const std::vector<listed> flat = list_all();
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[0].tag, point);
  // The extra object is the occurrence of the child's point, recognised by its prototype, and it
  // comes after the part's own point.
  EXPECT_EQ(UF_ASSEM_ask_prototype_of_occ(flat[1].tag), cpoint);
  EXPECT_EQ(flat[2].type, 63);
}

// The rules asked directly of object occurrences.
TEST_F(ug_object_list, occurrence_rules_for_bodies) {
  progress_log.debug = 1;
  env("QVL_DEBUG", "1");
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t child = 0;
  ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &child), 0);
  const tag_t proto = block();
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(part), 0);
  const double o[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
  tag_t inst = 0;
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, path("c.prt").c_str(), "", "C", o, m, 0, &inst,
                                          &st), 0);
  UF_PART_free_load_status(&st);
  // The way down to the body: the root occurrence and the instance give the component's part
  // occurrence, and cycling from 0 gives the first object inside it, which is checked against its
  // prototype.
  const tag_t part_occ = UF_ASSEM_ask_part_occ_of_inst(UF_ASSEM_ask_root_part_occ(part), inst);
  ASSERT_NE(part_occ, 0);
  const tag_t body_occ = UF_ASSEM_cycle_ents_in_part_occ(part_occ, 0);
  ASSERT_NE(body_occ, 0);
  ASSERT_EQ(UF_ASSEM_ask_prototype_of_occ(body_occ), proto);
  // Made in the parent itself, so it is no occurrence and serves as the contrast to body_occ.
  const tag_t own = block();
  ug_read_state.ditto = 1;
  // The verdict is 1 for objects to read here, and 0 for those to leave out. The part's own body
  // and the component pass, the body inside the component does not.
  EXPECT_EQ(ug_occurrence_verdict(own, 70, 1), 1);
  EXPECT_EQ(ug_occurrence_verdict(part_occ, 63, 1), 1);
  EXPECT_EQ(ug_occurrence_verdict(body_occ, 70, 1), 0);
  EXPECT_TRUE(logged("<FEAT> - solid - ent '" + std::to_string(body_occ) + "' (proto " +
                     std::to_string(proto) + ") is an occurrence - processed elsewhere\n"))
      << log();
  read_options.selection_mode = 1;
  // Selection mode 1 leaves both verdicts as they were.
  EXPECT_EQ(ug_occurrence_verdict(part_occ, 63, 1), 1);
  EXPECT_EQ(ug_occurrence_verdict(body_occ, 70, 1), 0);
  read_options.selection_mode = 0;

  // Occurrences of annotations (asked by type: the stand-in's occurrences hold modelling
  // objects only) give one pair each with read_assy_pmi and are read elsewhere.
  for (const int pmi : {0, 1}) {
    nx_read_options.read_assy_pmi = pmi;
    // Emptied for each pass, so that the count below belongs to one setting only.
    ug_read_state.pmi_occurrences.clear();
    for (const int type : {25, 26, 151, 158, 3})
      EXPECT_EQ(ug_occurrence_verdict(body_occ, type, 1), 0) << type;
    // Five types are asked but only 25, 26, 151 and 158 are annotations. Type 3 is refused like
    // them without leaving a pair, hence 4 and not 5.
    EXPECT_EQ(ug_read_state.pmi_occurrences.size(), pmi ? 4u : 0u);
    for (const ug_pmi_occurrence& o : ug_read_state.pmi_occurrences) {
      EXPECT_EQ(o.occurrence, body_occ);
      EXPECT_EQ(o.prototype, proto);
    }
  }
  nx_read_options.read_assy_pmi = 0;
}

TEST_F(ug_object_list, type_map) {
  // Different NX types can share one result, such as lines and datum axes with 3, or planes and
  // datum planes with 22. A type without a counterpart gives -1, and so do 251 and 0.
  const std::vector<std::pair<int, int>> cases = {
      {2, 1},   {3, 3},   {196, 3}, {5, 2},   {6, 2},   {9, 6},   {25, 37}, {26, 37},
      {151, 37}, {158, 37}, {45, 16}, {46, 22}, {197, 22}, {63, 36}, {70, 26}, {4, -1},
      {251, -1}, {0, -1}};
  for (const auto& c : cases) EXPECT_EQ(ug_type_to_gco_type(c.first), c.second) << c.first;
  // Type 139 is the one checked here whose result depends on an option: 28 without fsol2, 47 with
  // it.
  nx_read_options.fsol2 = 0;
  EXPECT_EQ(ug_type_to_gco_type(139), 28);
  nx_read_options.fsol2 = 1;
  EXPECT_EQ(ug_type_to_gco_type(139), 47);
  nx_read_options.fsol2 = 0;
}

TEST_F(ug_object_list, solid_and_surface_estimates) {
  const tag_t body = block();
  struct solid_case {
    int views;
    const char* factor;
    int flag;
    int want;
  };
  // More than ten lightweight sections take the larger estimate: ten do not, eleven do.
  const solid_case cases[] = {{0, nullptr, 0, 151},  {12, nullptr, 0, 451}, {10, nullptr, 0, 151},
                              {11, nullptr, 0, 451}, {1, "2", 0, 302},      {12, "2", 0, 302},
                              {0, "5", 0, 151},      {0, nullptr, 1, 0}};
  for (const solid_case& c : cases) {
    ug_read_state.lw_section_views = c.views;
    // A row without a factor passes nullptr, which clears the value left by the row before.
    env("QV_XSEC_GCO_FAC", c.factor);
    ASSERT_EQ(nxk_answer("uf6546", {static_cast<double>(c.flag), 3}), 0);
    EXPECT_EQ(estimate_solid_gco_slots(body), c.want) << c.views << " " << c.flag;
  }
  // A face list NX cannot give is logged and the estimate stands.
  ug_read_state.lw_section_views = 0;
  ASSERT_EQ(nxk_fault("UF_MODL_ask_body_faces", 1, 990002, 0), 0);
  // The result is 301, neither 0 nor the 151 this block gave above, so a failing face call does
  // not leave the body without slots.
  EXPECT_EQ(estimate_solid_gco_slots(body), 50 * 6 + 1);
  EXPECT_TRUE(logged("ask body faces error 990002 for solid " + std::to_string(body) + "\n"));
  const tag_t surface = make(43, 0);
  ASSERT_EQ(nxk_answer("uf5411", {0}), 0);
  ASSERT_EQ(nxk_answer("uf5363", {2, 0}), 0);
  ASSERT_EQ(nxk_answer("uf5364", {3}), 0);
  ASSERT_EQ(nxk_answer("uf5364", {5}), 0);
  // With 0 from uf5411 and the answers set for uf5363 and uf5364 the estimate is 153. With 1 from
  // uf5411 it is 57, and the other two need no new answers.
  EXPECT_EQ(estimate_surface_gco_slots(surface), 153);
  ASSERT_EQ(nxk_answer("uf5411", {1}), 0);
  EXPECT_EQ(estimate_surface_gco_slots(surface), 57);
}

TEST_F(ug_object_list, display_info_rules) {
  const tag_t line = make(3, 0);
  int type, subtype, layer, shown, colour, font, width;
  ASSERT_EQ(UF_OBJ_set_layer(line, 7), 0);
  ASSERT_EQ(UF_OBJ_set_color(line, 186), 0);
  ASSERT_EQ(UF_OBJ_set_blank_status(line, 1), 0);
  ask_ug_object_display_info(line, &type, &subtype, &layer, &shown, &colour, &font, &width);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(layer, 7);
  // A blanked object still gets its layer and colour reported, only shown turns to 0.
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(colour, 186);
  ASSERT_EQ(UF_OBJ_set_blank_status(line, 0), 0);
  ask_ug_object_display_info(line, &type, &subtype, &layer, &shown, &colour, &font, &width);
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_is_displayable", line, 990008), 0);
  ask_ug_object_display_info(line, &type, &subtype, &layer, &shown, &colour, &font, &width);
  EXPECT_EQ(type, 3);
  // When NX fails, the type is still given but the other values are set to 0. The layer 7 and
  // colour 186 of the call before would show up in this sum if they were left in place.
  EXPECT_EQ(layer + shown + colour + font + width, 0);
}

TEST_F(ug_object_list, tag_list_grows) {
  std::vector<tag_t> list;
  // 250 tags from 1000 to 1249 go in one by one. Each append must return 0, and the first and last
  // tag show that the order is kept while the list grows.
  for (tag_t t = 1000; t < 1250; ++t) ASSERT_EQ(append_tag_to_list(t, &list), 0);
  EXPECT_EQ(list.front(), 1000);
  EXPECT_EQ(list.back(), 1249);
  EXPECT_EQ(list.size(), 250u);
}

}  // namespace
