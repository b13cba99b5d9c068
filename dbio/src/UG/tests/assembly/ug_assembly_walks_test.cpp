// Assembly walks and occurrence operations on assemblies built through the stand-in's
// UF_ASSEM calls: top holds sub (ditto 3) and leaf (ditto 5); sub holds leaf twice (ditto
// 17, and one whose DITTO_ID is 0). Part occurrences carry the negated ditto id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/assembly/ug_assembly_walks.h"
#include "dbio/src/UG/assembly/ug_occurrences.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen_core.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

// SetUp saves a leaf part and a sub-assembly, then puts both under a top part that stays open, so
// that the tests can walk two levels. The part occurrences are linked to gco dittos by DITTO_ID
// attributes, and the dittos point back through second_id once a walk has set it. The other
// helpers read back what the walks did to colours, children and the log.
struct ug_assembly : ug_fixture {
  ug_block b;
  tag_t top_part = 0, leaf_body = 0;
  tag_t occ_sub = 0, occ_leaf = 0, occ_deep = 0, occ_zero = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    // Dittos at gco ids 3, 5 and 17 (slot ids 1000 + gco id).
    while (b.block.count < 18) b.add(GCO_DITTO, create_ditto(0));
    tag_t p = 0, f = 0;
    ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &p), 0);
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &leaf_body), 0);
    // The part is saved before the sub-assembly is built, because components are added by the path
    // of their part file.
    ASSERT_EQ(UF_PART_save(), 0);
    const double o[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
    nx_load_status st;
    tag_t sp = 0, i = 0;
    ASSERT_EQ(UF_PART_new(path("sub.prt").c_str(), UF_PART_metric, &sp), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, path("leaf.prt").c_str(), "", "DEEP", o, m, 0, &i, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, path("leaf.prt").c_str(), "", "ZERO", o, m, 0, &i, &st), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top_part), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top_part, path("sub.prt").c_str(), "", "SUB", o, m, 0, &i, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top_part, path("leaf.prt").c_str(), "", "LEAF", o, m, 0, &i, &st), 0);
    const tag_t root = UF_ASSEM_ask_root_part_occ(top_part);
    ASSERT_NE(root, 0);
    // Children come in the order they were added: SUB and LEAF below the root, DEEP and ZERO below
    // SUB. Reading them with at() turns a missing child into an exception instead of a read past
    // the end.
    std::vector<tag_t> first = kids(root), second = kids(first.at(0));
    occ_sub = first.at(0), occ_leaf = first.at(1), occ_deep = second.at(0), occ_zero = second.at(1);
    // The values cover three forms a walk may meet: negative (-3, -17), positive (5) and zero.
    // Only the size of the number matters for the ditto, so -17 leads to gco id 17.
    ditto_id(occ_sub, -3);
    ditto_id(occ_leaf, 5);
    ditto_id(occ_deep, -17);
    ditto_id(occ_zero, 0);
    // The component writer's form: the instance holds the ditto id, its occurrence the negation.
    ditto_id(UF_ASSEM_ask_inst_of_part_occ(occ_sub), 3);
    ditto_id(UF_ASSEM_ask_inst_of_part_occ(occ_deep), 17);
    // The -1 marks a ditto that has no occurrence yet, so a test can tell a ditto that a walk has
    // reached from one it has left alone.
    for (int d : {3, 5, 17}) b.slot(d).second_id = -1;
  }
  static std::vector<tag_t> kids(tag_t occ) {
    tag_t* k = nullptr;
    const int n = UF_ASSEM_ask_part_occ_children(occ, &k);
    // With no children, or a negative status, the range is empty and the pointer is not read. The
    // copy is made before the array goes back to NX, so callers own nothing that needs freeing.
    std::vector<tag_t> out(k, k + (n > 0 ? n : 0));
    UF_free(k);
    return out;
  }
  // The function returns void because gtest's fatal assertions contain a plain return. A failure
  // here leaves only this helper; the caller goes on.
  static void ditto_id(tag_t occ, int id) {
    ASSERT_EQ(UF_ATTR_set_integer_user_attribute(occ, "DITTO_ID", UF_ATTR_NOT_ARRAY, id, 0), 0);
  }
  static int colour_of(tag_t object) {
    nx_obj_disp_props props;
    EXPECT_EQ(UF_OBJ_ask_display_properties(object, &props), 0);
    return props.color;
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(ug_assembly, ditto_id_of_an_occurrence) {
  EXPECT_EQ(ask_occ_ditto_id(occ_deep), 17);  // -17 on the part occurrence
  EXPECT_EQ(ask_occ_ditto_id(occ_leaf), 5);
  EXPECT_EQ(ask_occ_ditto_id(occ_zero), 0);
  const tag_t root = UF_ASSEM_ask_root_part_occ(top_part);
  EXPECT_EQ(ask_occ_ditto_id(root), 0);  // no DITTO_ID at all
  // A failing "has" call gives 0; attributes that cannot be read give -1; both are reported.
  EXPECT_EQ(ask_occ_ditto_id(123), 0);
  EXPECT_TRUE(logged("UF_ATTR_has_user_attribute_with_title_and_type")) << log();
  // The fault hits one call only. The look-up gives -1 once and then 17 again, which shows that a
  // failure leaves nothing behind in the occurrence or the reader.
  ASSERT_EQ(nxk_fault("UF_ATTR_ask_part_attrs", 1, 990008, 0), 0);
  EXPECT_EQ(ask_occ_ditto_id(occ_deep), -1);
  EXPECT_TRUE(logged("UF_ATTR_ask_part_attrs")) << log();
  EXPECT_EQ(ask_occ_ditto_id(occ_deep), 17);
}

TEST_F(ug_assembly, reset_gives_listed_dittos_their_occurrences_at_any_depth) {
  // The order of the list does not matter, and 9, a ditto without an occurrence, is passed over.
  // SUB is not listed, but the walk still goes through it to reach 17 below.
  EXPECT_EQ(reset_assembly_occ_tg_ids(top_part, &b.block, {17, 5, 9}), 0);
  EXPECT_EQ(b.slot(17).second_id, static_cast<int>(occ_deep));
  EXPECT_EQ(b.slot(5).second_id, static_cast<int>(occ_leaf));
  EXPECT_EQ(b.slot(3).second_id, -1);  // not listed
  // The information line is for the first level only.
  EXPECT_TRUE(logged("tg_id reset for gco id 5]"));
  EXPECT_FALSE(logged("tg_id reset for gco id 17]"));
  EXPECT_TRUE(logged("     :     Child 'DEEP' Tag "));
  // The number counts direct children only, so it is 2 for SUB and LEAF although four occurrences
  // hang below the top part.
  EXPECT_TRUE(logged("INFO : Processing Assembly from Node 'top' (2 child components) "));
}

TEST_F(ug_assembly, colouring_visits_children_and_keeps_defaults_without_a_colour) {
  // The second value of the pair is the one used as colour: 186 ends up on the occurrence, while
  // -1 means that its colour is to be left alone.
  const int32_t red[2] = {5, 186}, negative[2] = {5, -1};
  ASSERT_EQ(add_int_arr_attribute_u(&b.block, 3, 1002, "COLOUR", 2, negative), 0);
  ASSERT_EQ(add_int_arr_attribute_u(&b.block, 17, 1002, "COLOUR", 2, red), 0);
  // The colours are noted before the walk, since the test has no fixed default to compare with;
  // unchanged is all it asks for.
  const int before_sub = colour_of(occ_sub), before_leaf = colour_of(occ_leaf);
  EXPECT_EQ(cycle_and_colour_assembly_occs(top_part, &b.block, {3, 5, 17}), 0);
  EXPECT_EQ(colour_of(occ_deep), 186);         // below a listed occurrence
  EXPECT_EQ(colour_of(occ_sub), before_sub);   // negative colour value
  EXPECT_EQ(colour_of(occ_leaf), before_leaf); // no COLOUR
  EXPECT_TRUE(logged("Child 'SUB' Tag "));
  EXPECT_TRUE(logged("has been coloured in the assembly]"));
  // One uncommitted builder per listed component (3, 5, 17), specific colour on, ended.
  EXPECT_EQ(args_of("AssembliesGeneralPropertiesBuilder::SetSpecificColor"),
            (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_FALSE(called("AssembliesGeneralPropertiesBuilder::Commit"));
  EXPECT_TRUE(called("AssembliesGeneralPropertiesBuilder::Destroy"));
  // The session report shows that each builder was ended even though none was committed.
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
  // A tag of 0 stands for a ditto that has a colour but no occurrence. That is logged and still
  // gives status 0.
  EXPECT_EQ(colour_ditto_occurrence(&b.block, 17, 0), 0);
  EXPECT_TRUE(logged("set, but tg_id invalid"));
}

TEST_F(ug_assembly, blanking_does_not_look_below_a_blanked_occurrence) {
  // Both SUB and DEEP, its child, are listed. Once SUB is blanked the walk does not enter it, so
  // there is one blanking line and DEEP does not appear in the log, whereas the colouring walk
  // does go below a listed occurrence.
  EXPECT_EQ(cycle_and_blank_assembly_occs(top_part, &b.block, {3, 17}), 0);
  const std::string text = log();
  EXPECT_EQ(count(text, "has been BLANKED in the assembly]"), 1);
  EXPECT_EQ(count(text, "INFO : Occ => Tag "), 1);
  EXPECT_EQ(text.find("Child 'DEEP'"), std::string::npos);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(occ_sub, &props), 0);
  EXPECT_EQ(props.blank_status, 1);
  // DEEP's own blank status stays 0: the status belongs to the single occurrence and is not passed
  // down by the walk.
  ASSERT_EQ(UF_OBJ_ask_display_properties(occ_deep, &props), 0);
  EXPECT_EQ(props.blank_status, 0);
  ASSERT_EQ(UF_OBJ_ask_display_properties(occ_leaf, &props), 0);
  EXPECT_EQ(props.blank_status, 0);
  // The one blank refits the work view once.
  EXPECT_EQ(args_of("View::FitAfterShowOrHide").size(), 1u);
}

TEST_F(ug_assembly, an_exception_in_a_walk_goes_to_standard_output) {
  using walk = int (*)(tag_t, gco_block*, const std::vector<int>&);
  // The three walks share one signature, so a table can run each of them with the same fault and
  // compare only the name in the message.
  const struct { walk run; const char* name; } rows[] = {
      {reset_assembly_occ_tg_ids, "reset_assembly_occ_tg_ids"},
      {cycle_and_colour_assembly_occs, "cycle_and_colour_assembly_occs"},
      {cycle_and_blank_assembly_occs, "cycle_and_blank_assembly_occs"}};
  for (const auto& r : rows) {
    // The fault waits for the second GetChildren call. The first one lists the children of the top
    // part, the second those of SUB, so the exception comes from one level down and has to pass
    // through the recursion.
    ASSERT_EQ(nxk_fault("Component::GetChildren", 2, 990001, 0), 0);
    testing::internal::CaptureStdout();
    // The status is 0 in spite of the exception, so a caller learns of it only from the printed
    // line.
    EXPECT_EQ(r.run(top_part, &b.block, {5}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string("ERROR : Exception thrown in '") + r.name + "' - Message : "),
              std::string::npos) << out;
    EXPECT_NE(out.find(" Code : 990001\n"), std::string::npos) << out;
    // Leftover faults are cleared so that the next row starts with its own count of calls.
    nxk_clear_faults();
  }
  // The fault below SUB ended the walk before LEAF, ditto 5's occurrence, was reached.
  EXPECT_EQ(b.slot(5).second_id, -1);
  // A throwing general-properties builder ends the colour walk and is still ended itself.
  ASSERT_EQ(nxk_fault("AssembliesGeneralPropertiesBuilder::SetSpecificColor", 1, 990002, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(cycle_and_colour_assembly_occs(top_part, &b.block, {5}), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'cycle_and_colour_assembly_occs' - Message : "),
            std::string::npos) << out;
  EXPECT_NE(out.find(" Code : 990002\n"), std::string::npos) << out;
  // No builder is left open, although the exception came between its creation and its normal end.
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

tag_t work_view() {
  tag_t v = 0;
  EXPECT_EQ(UF_VIEW_ask_work_view(&v), 0);
  return v;
}

tag_t view_named(const char* name) {
  tag_t v = 0;
  EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0) << name;
  return v;
}

// How the call log writes `t` (the stand-in logs objects by their place in the part).
std::string as_logged(tag_t t) {
  // The call log is emptied and then holds one harmless query on the object, whose arguments are
  // the text wanted. Because this wipes the log, tests have to call it before the operation they
  // want to look at.
  nxk_clear_calls();
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(t, &type, &subtype);
  const std::vector<nxk_call_record>& calls = nxk_calls();
  return calls.empty() ? "" : calls.back().args;
}

TEST_F(ug_assembly, the_named_view_replaces_the_work_view_in_the_current_layout) {
  const tag_t trimetric = work_view(), top = view_named("Top");
  ASSERT_NE(trimetric, top);
  // The expected arguments are the part, the layout, the old view, the new view and a 0. The text
  // is put together first, as each as_logged call clears the log.
  const std::string replace = as_logged(top_part) + ",L1," + as_logged(trimetric) + "," + as_logged(top) + ",0";
  nxk_clear_calls();
  EXPECT_EQ(change_work_view(top, "Top"), 0);
  EXPECT_EQ(work_view(), top);
  EXPECT_EQ(args_of("Layout::ReplaceView"), std::vector<std::string>{replace});
  // The old work view has to be asked for before the replacement, since afterwards the call would
  // return the new one.
  EXPECT_LT(call_index("UF_VIEW_ask_work_view"), call_index("Layout::ReplaceView"));
  EXPECT_TRUE(logged("INFO : Current work view (Tag " + std::to_string(trimetric) + ") is 'Trimetric'"));
  EXPECT_TRUE(logged("INFO : Current View Layout 'L1'"));
  EXPECT_TRUE(logged("INFO : New work view (Tag " + std::to_string(top) + ") is 'Top'"));
  // The view is the work view already: nothing is replaced.
  nxk_clear_calls();
  EXPECT_EQ(change_work_view(top, "Top"), 0);
  EXPECT_FALSE(called("Layout::ReplaceView"));
  EXPECT_EQ(work_view(), top);
  // Without a displayed part there is no work view: nothing is asked of a null part.
  ASSERT_EQ(UF_PART_close_all(), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(change_work_view(0, "Top"), 0);
  // Nothing on standard output means that no exception was thrown and caught on the way.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ug_assembly, hiding_in_the_work_view_commits_one_builder_for_the_component) {
  EXPECT_EQ(hide_instance_in_view(0, occ_leaf), 0);
  // Only the given component is hidden; its sibling SUB stays visible.
  EXPECT_EQ(nxk_component_hidden(occ_leaf), 1);
  EXPECT_EQ(nxk_component_hidden(occ_sub), 0);
  EXPECT_TRUE(called("HideComponentBuilder::Commit"));
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
  // Hidden in that view only: the next work view shows it, as the 3D-view pass relies on.
  EXPECT_EQ(change_work_view(view_named("Front"), "Front"), 0);
  // The hidden state belongs to the view in which it was set, so it is gone once Front is the work
  // view.
  EXPECT_EQ(nxk_component_hidden(occ_leaf), 0);
}

TEST_F(ug_assembly, blanking_refits_the_work_view_after_the_blank) {
  const tag_t front = view_named("Front");
  // Front is made the work view first, so that the refit's argument can be told apart from the
  // view the part starts with.
  ASSERT_EQ(change_work_view(front, "Front"), 0);
  const std::string fitted = as_logged(front) + ",1";
  nxk_clear_calls();
  EXPECT_EQ(hide_assembly_occ(occ_leaf), 0);
  // The refit has to follow the blank; the other way round the view would be fitted to a scene
  // that still holds the component.
  EXPECT_LT(call_index("DisplayManager::BlankObjects"), call_index("View::FitAfterShowOrHide"));
  // The work view, Front, is the one refitted.
  const std::vector<std::string> fit = args_of("View::FitAfterShowOrHide");
  ASSERT_EQ(fit.size(), 1u);
  EXPECT_EQ(fit[0], fitted);
}

// NX exceptions in the single-occurrence operations go to standard output; the caller goes on.
TEST_F(ug_assembly, an_exception_in_an_occurrence_operation_goes_to_standard_output) {
  // Each row names the routine that throws, the operation that reaches it and the start of the
  // line it prints. The lambdas capture nothing, so they convert to the plain function pointer and
  // bring operations with other parameters into the same form.
  const struct {
    const char* routine;
    int (*run)(tag_t);
    std::string line;
  } rows[] = {
      {"DisplayManager::BlankObjects", hide_assembly_occ,
       "ERROR : Exception thrown in 'hide_assembly_occ' for inst tag " +
           std::to_string(occ_sub) + " Message : "},
      {"NXObjectManager::Get", hide_assembly_occ,
       "ERROR : Exception thrown in 'hide_assembly_occ' for inst tag " +
           std::to_string(occ_sub) + " Message : "},
      {"HideComponentBuilder::Commit", [](tag_t o) { return hide_instance_in_view(0, o); },
       "ERROR : Exception thown in 'hide_instance_in_view' Message : "},
      {"AssemblyManager::CreateHideComponentBuilder",
       [](tag_t o) { return hide_instance_in_view(0, o); },
       "ERROR : Exception thown in 'hide_instance_in_view' Message : "},
      {"ModelingViewCollection::WorkView", [](tag_t) { return change_work_view(0, "Top"); },
       "ERROR : Exception thrown in 'change_work_view' Message : "},
      {"Layout::ReplaceView", [](tag_t) { return change_work_view(0, "Top"); },
       "ERROR : Exception thrown in 'change_work_view' Message : "},
  };
  const tag_t work = work_view();
  for (const auto& r : rows) {
    ASSERT_EQ(nxk_fault(r.routine, 1, 990001, 0), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(r.run(occ_sub), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // Position 0 is required: the message must be the first thing printed, with nothing before it.
    EXPECT_EQ(out.find(r.line), 0u) << r.routine << ": " << out;
    EXPECT_NE(out.find(" Code : 990001\n"), std::string::npos) << out;
    nxk_clear_faults();
    // A failed operation must leave the occurrence as it was: not hidden, not blanked, and with
    // the same work view. Each row therefore also gives the next one a clean start.
    EXPECT_EQ(nxk_component_hidden(occ_sub), 0) << r.routine;
    nx_obj_disp_props props;
    ASSERT_EQ(UF_OBJ_ask_display_properties(occ_sub, &props), 0);
    EXPECT_EQ(props.blank_status, 0) << r.routine;
    EXPECT_EQ(work_view(), work) << r.routine;
  }
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
  // A view of no such name is NX's exception too; the work view stays.
  testing::internal::CaptureStdout();
  // The tag passed is 0 and only the name is wrong, so it is the look-up by name that fails here.
  EXPECT_EQ(change_work_view(0, "NOSUCH"), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("ERROR : Exception thrown in 'change_work_view' Message : "), 0u) << out;
  EXPECT_EQ(work_view(), work);
  // A failed refit comes after the blank, which stays.
  ASSERT_EQ(nxk_fault("View::FitAfterShowOrHide", 1, 990002, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(hide_assembly_occ(occ_sub), 0);
  out = testing::internal::GetCapturedStdout();
  nxk_clear_faults();
  // The whole output is compared this time, so the operation prints this one line and no more. The
  // message text comes from the exception class itself and is not written out here.
  EXPECT_EQ(out, "ERROR : Exception thrown in 'hide_assembly_occ' for inst tag " +
                     std::to_string(occ_sub) + " Message : " + NXOpen::NXException(990002).Message() +
                     " Code : 990002\n");
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(occ_sub, &props), 0);
  // The blank had been done when the refit threw, and it is not taken back.
  EXPECT_EQ(props.blank_status, 1);
}

TEST_F(ug_assembly, layer_states_from_a_mask) {
  std::vector<int> mask(256, 0);
  // Statuses are indexed by layer number, so the array has one element more than there are layers
  // and element 0 is not used. The mask is indexed by layer - 1.
  int statuses[NXK_MAX_LAYER + 1];
  layer_statuses_from_list(mask, statuses);
  for (int layer = 1; layer <= NXK_MAX_LAYER; ++layer) ASSERT_EQ(statuses[layer], 4) << layer;
  // NX keeps a work layer: the all-invisible mask is refused, reported and nothing changes.
  int s = 0;
  EXPECT_EQ(set_layer_status_from_list(mask), NXK_ERR_INVALID_ARG);
  EXPECT_TRUE(logged("ERROR : set_layer_status_from_list - "));
  ASSERT_EQ(UF_LAYER_ask_status(1, &s), 0);
  EXPECT_EQ(s, 1);
  // The first entry of 1 makes its layer the work layer and later ones are only made selectable:
  // index 2 gives layer 3 status 1, index 6 gives layer 7 status 2. The 3 at index 9 does not
  // count as visible, so layer 10 gets 4, as does layer 1, the work layer until now.
  mask[2] = 1, mask[6] = 1, mask[9] = 3;
  EXPECT_EQ(set_layer_status_from_list(mask), 0);
  const struct { int layer, status; } rows[] = {{3, 1}, {7, 2}, {10, 4}, {1, 4}, {256, 4}};
  for (const auto& r : rows) {
    ASSERT_EQ(UF_LAYER_ask_status(r.layer, &s), 0);
    EXPECT_EQ(s, r.status) << r.layer;
  }
}

TEST_F(ug_assembly, model_reference_set_of_the_bodies) {
  tag_t part = 0, f = 0, body = 0;
  ASSERT_EQ(UF_PART_new(path("bodies.prt").c_str(), UF_PART_metric, &part), 0);
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  // The cycle starts at 0 and ends when NX hands back 0. Calling the lambda again gives the state
  // of the part at that moment, so it can be used before and after a check.
  auto sets = [&]() {
    std::vector<tag_t> out;
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_reference_set_type, &t) == 0 && t;)
      out.push_back(t);
    return out;
  };
  std::vector<std::string> names;
  // A body in no set yields the single name "None" and not an empty list, so callers cannot use
  // the list's size to test for membership.
  ASSERT_EQ(ask_ref_set_membership_ug(body, &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"None"});
  EXPECT_FALSE(body_in_ref_set(body, "MODEL"));
  // Unset customer default.
  nxk_set_customer_default("Assemblies_ModelReferenceSet", nullptr);
  EXPECT_EQ(check_solid_ref_sets(part), 1);
  EXPECT_TRUE(logged("ERROR - rc 1 from UF_get_customer_default (Model Reference Set) "));
  EXPECT_TRUE(logged("ERROR : No customer Model reference set has been supplied"));
  // An empty default and no model reference set.
  nxk_set_customer_default("Assemblies_ModelReferenceSet", "");
  EXPECT_EQ(check_solid_ref_sets(part), 1);
  EXPECT_TRUE(logged("No Model Reference sets exist, and no default name specified"));
  EXPECT_TRUE(logged("==> No reference set body processing done"));
  EXPECT_TRUE(sets().empty());
  // A default name: the set is made and holds the body; a second check adds nothing.
  nxk_set_customer_default("Assemblies_ModelReferenceSet", "MODEL");
  EXPECT_EQ(check_solid_ref_sets(part), 0);
  ASSERT_EQ(sets().size(), 1u);
  char name[NXK_TEXT_BUFSIZE];
  double o[3], m[9];
  int n = 0;
  tag_t* members = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_ref_set_data(sets()[0], name, o, m, &n, &members), 0);
  EXPECT_STREQ(name, "MODEL");
  ASSERT_EQ(n, 1);
  EXPECT_EQ(members[0], body);
  UF_free(members);
  EXPECT_TRUE(body_in_ref_set(body, "MODEL"));
  EXPECT_FALSE(body_in_ref_set(body, "OTHER"));
  // The log is cleared so that only the second check is seen. It must find the set and the body in
  // it and neither create nor add anything.
  nxk_clear_calls();
  EXPECT_EQ(check_solid_ref_sets(part), 0);
  EXPECT_FALSE(called("UF_ASSEM_add_ref_set_members"));
  EXPECT_FALSE(called("UF_ASSEM_create_ref_set"));
  EXPECT_EQ(sets().size(), 1u);
  // Saved: the part file holds the set.
  ASSERT_EQ(UF_PART_save(), 0);
  std::vector<nxk_prt_record> records;
  ASSERT_EQ(read_prt(path("bodies.prt"), &records), 0);
  // "O <pid> 64 ... name=MODEL" and its "G <pid> REFSET" with one member, the body (pid 4).
  std::string set_pid, body_pid;
  // The records are searched twice: first for the ids the file gave to the set and the body, then
  // for the set's group record, which refers to its member by that id and not by the session tag.
  // The sizes are tested before fields are read, as records differ in length.
  for (const auto& r : records) {
    if (r.kind == "O" && r.fields.size() > 1 && r.fields[1] == "64" && r.fields.back() == "name=MODEL")
      set_pid = r.fields[0];
    if (r.kind == "G" && r.fields.size() > 1 && r.fields[1] == "BODY") body_pid = r.fields[0];
  }
  ASSERT_FALSE(set_pid.empty());
  // The flag makes sure that the loop really met the set's record; without it a file that lacks
  // the record would pass.
  bool found = false;
  for (const auto& r : records)
    if (r.kind == "G" && r.fields.size() > 4 && r.fields[0] == set_pid) {
      EXPECT_EQ(r.fields[1], "REFSET");
      EXPECT_EQ(r.fields[3], "1");  // member count
      EXPECT_EQ(r.fields[4], body_pid);
      found = true;
    }
  EXPECT_TRUE(found);
}

// The assembly's bodies are occurrences of the leaf's block: the model reference set takes
// the top part's own body only.
TEST_F(ug_assembly, body_occurrences_stay_out_of_the_model_reference_set) {
  tag_t f = 0, own = 0;
  const double corner[3] = {5, 5, 5};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
  // The top part was the last one created by SetUp, so the new block goes into it and becomes its
  // own body beside the occurrences.
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &own), 0);
  nxk_set_customer_default("Assemblies_ModelReferenceSet", "MODEL");
  // The skipping line checked below is debug output. The switch is global, so it goes back to 0
  // directly after the call, and the check in between is a non-fatal one so that the reset is
  // reached.
  ug_write_state.diagnostics = 1;
  EXPECT_EQ(check_solid_ref_sets(top_part), 0);
  ug_write_state.diagnostics = 0;
  const tag_t leaf_occ = UF_ASSEM_cycle_ents_in_part_occ(occ_leaf, 0);
  ASSERT_NE(leaf_occ, 0);
  EXPECT_TRUE(logged("<DEBUG> - solid tag " + std::to_string(leaf_occ) + " is an occurence - skipping"))
      << log();
  // One call to add members, for the own body, although the part also shows three occurrences of
  // the leaf's body.
  EXPECT_EQ(args_of("UF_ASSEM_add_ref_set_members").size(), 1u);
  tag_t set = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(top_part, UF_reference_set_type, &set), 0);
  char name[NXK_TEXT_BUFSIZE];
  double o[3], m[9];
  int n = 0;
  tag_t* members = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_ref_set_data(set, name, o, m, &n, &members), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(members[0], own);
  UF_free(members);
}

TEST_F(ug_assembly, instance_attributes_onto_the_occurrence) {
  const tag_t inst = UF_ASSEM_ask_inst_of_part_occ(occ_leaf);
  ASSERT_NE(inst, 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(inst, "A", UF_ATTR_NOT_ARRAY, 7, 0), 0);
  // An array attribute is set element by element, with indices 0 to 2; each element has to arrive
  // at the same index on the occurrence.
  for (int i = 0; i < 3; ++i) {
    const std::string v = "v" + std::to_string(i);
    ASSERT_EQ(UF_ATTR_set_string_user_attribute(inst, "ARR", i, v.c_str(), 0), 0);
  }
  // An attribute without a value is only logged. The copy must go on after it, which is why R and
  // others are set as well and looked for later.
  ASSERT_EQ(UF_ATTR_set_null_user_attribute(inst, "N", UF_ATTR_NOT_ARRAY, 0), 0);
  // This title is changed on the way: the occurrence gets MATERIAL_ and no attribute called
  // MATERIAL.
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(inst, "MATERIAL", UF_ATTR_NOT_ARRAY, "steel", 0), 0);
  ASSERT_EQ(UF_ATTR_set_real_user_attribute(inst, "R", UF_ATTR_NOT_ARRAY, 2.5, nullptr, 0), 0);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(inst, "LOCKED", UF_ATTR_NOT_ARRAY, "new", 0), 0);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(occ_leaf, "LOCKED", UF_ATTR_NOT_ARRAY, "keep", 0), 0);
  // The lock comes after the value, as it would otherwise refuse the value itself. The copy cannot
  // overwrite a locked title, keeps the old "keep" and still returns 0.
  ASSERT_EQ(nxk_set_attribute_lock(occ_leaf, "LOCKED", 1), 0);
  EXPECT_EQ(copy_instance_attrs_to_occ(inst, occ_leaf), 0);
  // The lambda reports whether the attribute exists, while the call itself must succeed either
  // way. The strings in info belong to the caller and are freed before info is used again, also
  // when nothing was found.
  auto get = [&](const char* title, int index, nx_attr_info* info) {
    int found = 0;
    EXPECT_EQ(UF_ATTR_get_user_attribute(occ_leaf, title, index, info, &found), 0);
    return found;
  };
  nx_attr_info info;
  ASSERT_EQ(get("A", UF_ATTR_NOT_ARRAY, &info), 1);
  EXPECT_EQ(info.integer, 7);
  UF_ATTR_free_user_attribute_info_strings(&info);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(get("ARR", i, &info), 1) << i;
    EXPECT_EQ(std::string(info.string), "v" + std::to_string(i));
    UF_ATTR_free_user_attribute_info_strings(&info);
  }
  ASSERT_EQ(get("MATERIAL_", UF_ATTR_NOT_ARRAY, &info), 1);
  EXPECT_STREQ(info.string, "steel");
  UF_ATTR_free_user_attribute_info_strings(&info);
  EXPECT_EQ(get("MATERIAL", UF_ATTR_NOT_ARRAY, &info), 0);
  UF_ATTR_free_user_attribute_info_strings(&info);
  ASSERT_EQ(get("R", UF_ATTR_NOT_ARRAY, &info), 1);  // after the null attribute
  EXPECT_DOUBLE_EQ(info.real, 2.5);
  UF_ATTR_free_user_attribute_info_strings(&info);
  ASSERT_EQ(get("LOCKED", UF_ATTR_NOT_ARRAY, &info), 1);
  EXPECT_STREQ(info.string, "keep");
  UF_ATTR_free_user_attribute_info_strings(&info);
  EXPECT_TRUE(logged("INFO :    NULL value"));
  // An instance tag of 0 is accepted as nothing to copy.
  EXPECT_EQ(copy_instance_attrs_to_occ(0, occ_leaf), 0);
  const std::string report = nxk_session_report();
  EXPECT_NE(report.find("iterators 0\n"), std::string::npos) << report;
  // The unfreed count covers the whole session, so each string taken by this test has to be freed
  // before this point or the check on the copy would fail for the wrong reason.
  EXPECT_NE(report.find("memory unfreed 0 blocks"), std::string::npos) << report;
}

TEST_F(ug_assembly, component_data_copies_attributes_at_every_level) {
  const tag_t deep_inst = UF_ASSEM_ask_inst_of_part_occ(occ_deep);
  // The attribute is set on the instance inside the sub-assembly, two levels below the top part,
  // so it reaches the occurrence only if the listing goes down into SUB.
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(deep_inst, "PARTNO", UF_ATTR_NOT_ARRAY, "P17", 0), 0);
  EXPECT_EQ(list_component_data(top_part), 0);
  nx_attr_info info;
  int found = 0;
  ASSERT_EQ(UF_ATTR_get_user_attribute(occ_deep, "PARTNO", UF_ATTR_NOT_ARRAY, &info, &found), 0);
  ASSERT_EQ(found, 1);
  EXPECT_STREQ(info.string, "P17");
  UF_ATTR_free_user_attribute_info_strings(&info);
  EXPECT_TRUE(logged("INFO : leaf node '"));
  EXPECT_TRUE(logged("DEBUG: UF_ASSEM_ask_component_data for comp "));
  tag_t lone = 0;
  ASSERT_EQ(UF_PART_new(path("lone.prt").c_str(), UF_PART_metric, &lone), 0);
  // A part with no components is no error: the listing returns 0.
  EXPECT_EQ(list_component_data(lone), 0);
}

}  // namespace
