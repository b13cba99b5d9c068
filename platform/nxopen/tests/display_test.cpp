// Layers, the palette, object properties, cycling, groups, drawings and lists.

#include <gtest/gtest.h>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// Sets up a new metric part for every test and drives the UF calls for colours, layers, objects,
// groups, drawings and lists against it. The base SetUp has to run first, because the part is
// created under a path the base provides. The tests share no fixture state beyond part: they make
// objects with nxk_make_object, change them through set calls, and read the result back through
// ask calls. Refused values stand next to accepted ones, so a read after a refusal also shows that
// the earlier value was kept. Blocks handed out by the asks go back through UF_free before the
// session report is consulted.
struct display_fixture : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // Returns the palette index for a colour in the RGB model. A refused call is recorded as a
  // failure and execution goes on, so use it with components the call accepts; refusals are
  // checked by calling the routine directly.
  int closest(double r, double g, double b) {
    const double rgb[3] = {r, g, b};
    int c = 0;
    EXPECT_EQ(UF_DISP_ask_closest_color(UF_DISP_rgb_model, rgb, 1, &c), 0);
    return c;
  }
};

// The order matters: the loop over the untouched palette comes first, since entry 200 is
// overwritten afterwards.
TEST_F(display_fixture, closest_colour_exact_tie_and_changed_entry) {
  // Every palette entry answers its own index.
  for (int i = 1; i <= NXK_COLOUR_COUNT; ++i) {
    const char* name = nullptr;
    double rgb[3];
    ASSERT_EQ(UF_DISP_ask_color(i, UF_DISP_rgb_model, &name, rgb), 0);
    // Ties go to the lower index, so two entries of the same colour would both answer the lower
    // one. The loop therefore also requires that the palette colours differ from each other.
    ASSERT_EQ(closest(rgb[0], rgb[1], rgb[2]), i);
  }
  // Midway between blue levels 0 and 0.2 (entries 1 and 2): the lower.
  EXPECT_EQ(closest(0.0, 0.0, 0.1), 1);
  EXPECT_EQ(closest(0.0, 0.0, 0.1000001), 2);
  const double teal[3] = {0.1, 0.5, 0.5};
  // Entry 200 receives exactly the colour asked for next, so its distance is zero and the answer
  // 200 shows that the search uses the changed entry.
  ASSERT_EQ(UF_DISP_set_color(200, UF_DISP_rgb_model, "Teal#", teal), 0);
  EXPECT_EQ(closest(0.1, 0.5, 0.5), 200);
  const char* name = nullptr;
  double rgb[3];
  ASSERT_EQ(UF_DISP_ask_color(200, UF_DISP_rgb_model, &name, rgb), 0);
  EXPECT_STREQ(name, "Teal#");
  int count = 0;
  EXPECT_EQ(UF_DISP_load_color_table(), 0);
  EXPECT_EQ(UF_DISP_ask_color_count(&count), 0);
  EXPECT_EQ(count, 216);
  // The red component 1.5 lies above the range of a component. The index starts at 9, so reading 0
  // afterwards shows that the refused call cleared it.
  const double bad[3] = {1.5, 0, 0};
  int c = 9;
  EXPECT_EQ(UF_DISP_ask_closest_color(UF_DISP_rgb_model, bad, 1, &c), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(UF_DISP_ask_closest_color(1, teal, 1, &c), NXK_ERR_INVALID_ARG);
  // The palette ends at 216, so 217 is the first index past it; the colour itself was accepted
  // above.
  EXPECT_EQ(UF_DISP_set_color(217, UF_DISP_rgb_model, "x", teal), NXK_ERR_INVALID_ARG);
}

TEST_F(display_fixture, layers_set_and_asked) {
  struct step {
    int layer, set, status;
  } steps[] = {
      {10, UF_LAYER_WORK_LAYER, 0},       {20, UF_LAYER_INACTIVE_LAYER, 0},
      {1, UF_LAYER_INACTIVE_LAYER, 0},    {10, UF_LAYER_INACTIVE_LAYER, NXK_ERR_INVALID_ARG},
      {30, UF_LAYER_REFERENCE_LAYER, NXK_ERR_INVALID_ARG}, {257, UF_LAYER_ACTIVE_LAYER, NXK_ERR_INVALID_ARG},
      {20, UF_LAYER_ACTIVE_LAYER, 0},
  };
  // The steps build on each other. Layer 10 becomes the work layer first, which is why making it
  // inactive is refused later although layer 20 accepts the same status; 257 is one past the last
  // layer.
  for (const step& s : steps) EXPECT_EQ(UF_LAYER_set_status(s.layer, s.set), s.status) << s.layer;
  struct ask {
    int layer, status;
  } asks[] = {{10, UF_LAYER_WORK_LAYER}, {1, UF_LAYER_INACTIVE_LAYER}, {20, UF_LAYER_ACTIVE_LAYER},
              {256, UF_LAYER_ACTIVE_LAYER}};
  // The state after all steps: 10 kept its work status through the refusal, 20 went inactive and
  // back to active, and 256 was not touched by a step.
  for (const ask& a : asks) {
    int st = 0;
    EXPECT_EQ(UF_LAYER_ask_status(a.layer, &st), 0);
    EXPECT_EQ(st, a.status) << a.layer;
  }
  // New objects go on the work layer.
  tag_t t = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &t), 0);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(t, &props), 0);
  EXPECT_EQ(props.layer, 10);
  // Many at once: all or nothing.
  int many[NXK_MAX_LAYER + 1] = {};
  many[5] = UF_LAYER_WORK_LAYER;
  many[10] = UF_LAYER_INACTIVE_LAYER;
  // The bad entry sits at layer 6, after the valid change of layer 5. If the call applied entries
  // as it went, layer 5 would already be the work layer when the refusal came.
  many[6] = UF_LAYER_REFERENCE_LAYER;
  EXPECT_EQ(UF_LAYER_set_many_layers_status(many), NXK_ERR_INVALID_ARG);
  int st = 0;
  UF_LAYER_ask_status(5, &st);
  EXPECT_EQ(st, UF_LAYER_ACTIVE_LAYER);
  many[6] = 0;
  // With the bad entry cleared the same array is accepted. Layer 10 can go inactive here because
  // layer 5 takes over as work layer in the same call.
  EXPECT_EQ(UF_LAYER_set_many_layers_status(many), 0);
  UF_LAYER_ask_status(5, &st);
  EXPECT_EQ(st, UF_LAYER_WORK_LAYER);
  UF_LAYER_ask_status(10, &st);
  EXPECT_EQ(st, UF_LAYER_INACTIVE_LAYER);
}

TEST_F(display_fixture, properties_cycling_and_deletion) {
  tag_t a = 0, b = 0, c = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &a), 0);
  ASSERT_EQ(nxk_make_object(part, UF_line_type, 0, &b), 0);
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &c), 0);
  struct row {
    const char* name;
    int (*set)(tag_t, int);
    int good, bad;
  } rows[] = {{"color", UF_OBJ_set_color, 216, 0},   {"font", UF_OBJ_set_font, 7, 8},
              {"width", UF_OBJ_set_line_width, 13, 14}, {"layer", UF_OBJ_set_layer, 256, 0},
              {"blank", UF_OBJ_set_blank_status, 1, 2}};
  // The refused value follows the accepted one for each property, so the read after the loop also
  // proves that a refusal leaves the property as it was, for example colour 216 after the refused
  // 0.
  for (const row& r : rows) {
    EXPECT_EQ(r.set(b, r.good), 0) << r.name;
    EXPECT_EQ(r.set(b, r.bad), NXK_ERR_INVALID_ARG) << r.name;
  }
  nx_obj_disp_props p;
  ASSERT_EQ(UF_OBJ_ask_display_properties(b, &p), 0);
  EXPECT_EQ(p.color, 216);
  EXPECT_EQ(p.font, 7);
  EXPECT_EQ(p.line_width, 13);
  EXPECT_EQ(p.layer, 256);
  EXPECT_EQ(p.blank_status, 1);
  ASSERT_EQ(UF_OBJ_set_name(c, "PIN"), 0);
  char name[NXK_TEXT_BUFSIZE];
  EXPECT_EQ(UF_OBJ_ask_name(a, name), NXK_ERR_NO_TEXT);
  tag_t t = 0;
  // The tag is both cursor and result: 0 starts the walk, and passing the last answer continues
  // it. The second call steps over the line b and reaches c.
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_point_type, &t), 0);
  EXPECT_EQ(t, a);
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_point_type, &t), 0);
  EXPECT_EQ(t, c);
  t = 0;
  ASSERT_EQ(UF_OBJ_cycle_by_name("PIN", &t), 0);
  EXPECT_EQ(t, c);
  ASSERT_EQ(UF_OBJ_delete_object(a), 0);
  // A deleted object answers 2, a live one 3, and a number that was not handed out as a tag
  // answers 0.
  EXPECT_EQ(UF_OBJ_ask_status(a), 2);
  EXPECT_EQ(UF_OBJ_ask_status(b), 3);
  EXPECT_EQ(UF_OBJ_ask_status(12345), 0);
  EXPECT_EQ(UF_OBJ_set_color(a, 3), NXK_ERR_NOT_ALIVE);
  t = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_point_type, &t), 0);
  EXPECT_EQ(t, c);
}

TEST_F(display_fixture, groups_members_and_owners) {
  tag_t a = 0, b = 0, g = 0, h = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &a), 0);
  ASSERT_EQ(nxk_make_object(part, UF_line_type, 0, &b), 0);
  ASSERT_EQ(UF_GROUP_create_group(&a, 1, &g), 0);
  ASSERT_EQ(UF_GROUP_add_member_to_group(b, g), 0);
  ASSERT_EQ(UF_GROUP_create_group(&a, 1, &h), 0);
  // Not displayable, yet it answers the layer, colour and blank state it was given.
  int displayable = 1;
  ASSERT_EQ(UF_OBJ_is_displayable(g, &displayable), 0);
  EXPECT_EQ(displayable, 0);
  ASSERT_EQ(UF_OBJ_set_layer(g, 9), 0);
  ASSERT_EQ(UF_OBJ_set_color(g, 36), 0);
  ASSERT_EQ(UF_OBJ_set_blank_status(g, 1), 0);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(g, &props), 0);
  EXPECT_EQ(props.layer, 9);
  EXPECT_EQ(props.color, 36);
  EXPECT_EQ(props.blank_status, 1);
  EXPECT_EQ(UF_GROUP_add_member_to_group(g, g), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_GROUP_add_member_to_group(a, b), NXK_ERR_WRONG_TYPE);
  int n = 0;
  tag_t* owners = nullptr;
  // The owners come in the order the groups were made, g before h, in a block the caller frees.
  ASSERT_EQ(UF_GROUP_ask_all_owning_groups(a, &n, &owners), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(owners[0], g);
  EXPECT_EQ(owners[1], h);
  UF_free(owners);
  ASSERT_EQ(UF_GROUP_del_member_from_group(a, g), 0);
  tag_t of = 0;
  ASSERT_EQ(UF_GROUP_ask_group_of_tag(a, &of), 0);
  EXPECT_EQ(of, h);
  ASSERT_EQ(UF_OBJ_delete_object(b), 0);  // leaves its groups
  tag_t* members = nullptr;
  // The group g held a and b; a was removed by hand and b left on its deletion, so the group
  // remains with no members.
  ASSERT_EQ(UF_GROUP_ask_group_data(g, &members, &n), 0);
  EXPECT_EQ(n, 0);
  UF_free(members);
  ASSERT_EQ(UF_GROUP_ungroup_all(h), 0);
  EXPECT_EQ(UF_OBJ_ask_status(a), 3);
  ASSERT_EQ(UF_GROUP_ask_group_of_tag(a, &of), 0);
  EXPECT_EQ(of, 0);
}

TEST_F(display_fixture, drawings_state_and_lists) {
  tag_t d = 0;
  ASSERT_EQ(nxk_make_object(part, UF_drawing_type, 0, &d), 0);
  int n = 0;
  tag_t* dwgs = nullptr;
  ASSERT_EQ(UF_DRAW_ask_drawings(&n, &dwgs), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(dwgs[0], d);
  UF_free(dwgs);
  nx_drawing_info info;
  ASSERT_EQ(UF_DRAW_ask_drawing_info(d, &info), 0);
  EXPECT_EQ(info.projection_angle, 1);
  EXPECT_EQ(UF_DRAW_set_display_state(3), NXK_ERR_INVALID_ARG);
  int state = 0;
  ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
  EXPECT_EQ(state, UF_DRAW_MODELING_STATE);

  nx_list_p list = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&list), 0);
  ASSERT_EQ(UF_MODL_put_list_item(list, d), 0);
  ASSERT_EQ(UF_MODL_put_list_item(list, part), 0);
  // The refused tag is not added: the list still holds d at index 0 and part at index 1, so index
  // 2 is past its end.
  EXPECT_EQ(UF_MODL_put_list_item(list, 5), NXK_ERR_BAD_TAG);
  tag_t item = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(list, 1, &item), 0);
  EXPECT_EQ(item, part);
  EXPECT_EQ(UF_MODL_ask_list_item(list, 2, &item), NXK_ERR_INVALID_ARG);
  EXPECT_NE(nxk_session_report().find("lists 1\n"), std::string::npos);
  // Items are removed by tag and not by index, which leaves part as the one remaining item.
  ASSERT_EQ(UF_MODL_delete_list_item(&list, d), 0);
  ASSERT_EQ(UF_MODL_ask_list_count(list, &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(UF_MODL_delete_list(&list), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_NE(nxk_session_report().find("lists 0\n"), std::string::npos);
  nx_string_list sl;
  ASSERT_EQ(UF_MODL_create_string_list(2, 5, &sl), 0);
  ASSERT_EQ(UF_MODL_free_string_list(&sl), 0);
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

}  // namespace
