// The reader's walk over a part: blanked objects and GD&T, bodies by the entity classes,
// layer mask values, view-dependent objects, the solid table's word, the list's growth, the
// walk's failures, and the layer mask from the part's layer states.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/objects/ug_entity_count.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "support/ug_fixture.h"

namespace {

// What one count_ents_ug call gave back. result is the summed weight of the listed objects, or a
// negative code when the walk fails; count and solids are the walk's own counters, and list holds
// the tags in the order they were met.
struct walk {
  int result = 0, count = 0, solids = 0;
  std::vector<tag_t> list;
};

// Each test works on a new, empty metric part. The masks, the options, solid_table and the read
// state are globals that the walk reads, so a value left behind by one test would change what the
// next one lists.
struct ug_entity_count : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    solid_table = ug_solid_table_rec{};
    // These variables change which objects the walk keeps or what it logs, so they are cleared in
    // case the shell that runs the tests has set them.
    for (const char* v : {"QV_NO_MODEL_VIEW_ENTS", "QV_ONLY_WORK_VIEW_ENTS", "QVL_CODE_DEBUG"})
      env(v, nullptr);
    start();
    ASSERT_EQ(UF_PART_new(path("w.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    solid_table = ug_solid_table_rec{};
    reset_ug_read_state();
    // Several tests write to entity_mask and layer_mask, and the SetUp above has no reset_masks
    // call of its own, so the masks are put back here.
    reset_masks();
    ug_fixture::TearDown();
  }
  // Makes an object in the test's part and moves it to the layer. The checks are EXPECT because an
  // ASSERT would need a function returning void.
  tag_t make(int type, int subtype = 0, int layer = 1) {
    tag_t t = 0;
    EXPECT_EQ(nxk_make_object(part, type, subtype, &t), 0) << type;
    EXPECT_EQ(UF_OBJ_set_layer(t, layer), 0);
    return t;
  }
  static tag_t block() {
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
    tag_t f = 0, body = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    return body;
  }
  // Wraps a Parasolid sheet in an NX tag, which gives the tests a body that the surface class
  // judges, where block() gives one for the solid class.
  static tag_t sheet() {
    const fx_body b = fx_square_sheet(0.01);
    EXPECT_EQ(b.ifail, 0);
    tag_t t = 0;
    EXPECT_EQ(UF_PS_create_obj_from_ps_tag(b.body, &t), 0);
    return t;
  }
  // The list starts empty on every call, so its capacity afterwards tells how far this walk alone
  // made it grow.
  static walk run(int max_objects = UG_MAX_WALK_OBJECTS) {
    walk w;
    w.result = count_ents_ug(&w.list, &w.count, &w.solids, max_objects);
    return w;
  }
};

TEST_F(ug_entity_count, blanked_objects_are_left_unless_asked_and_gdt_always_read) {
  std::vector<tag_t> blanked = {make(2), make(2, 0, 3), make(3)};
  for (const tag_t t : blanked) ASSERT_EQ(UF_OBJ_set_blank_status(t, 1), 0);
  walk w = run();
  EXPECT_EQ(w.result, 0);
  EXPECT_EQ(w.count, 0);
  const tag_t gdt = make(251, 1);
  w = run();
  EXPECT_EQ(w.result, 1);
  EXPECT_EQ(w.list, std::vector<tag_t>{gdt});
  // Either option is enough by itself. The flag goes back to 0 at the end of each pass, so the
  // second pass tests nx_read_options alone.
  for (int* flag : {&read_options.read_blank, &nx_read_options.read_blank}) {
    *flag = 1;
    w = run();
    // Three blanked objects and the GD&T object, each with a weight of 1.
    EXPECT_EQ(w.result, 4);
    // The order is by type first (2, 3, 251), and by creation within type 2, whatever the layer.
    EXPECT_EQ(w.list, (std::vector<tag_t>{blanked[0], blanked[1], blanked[2], gdt}));
    *flag = 0;
  }
  // The filter itself: GD&T is read when not shown, other objects are not.
  int type = 251;
  EXPECT_EQ(is_ug_object_required(gdt, &type, 5, 0), 1);
  type = 2;
  EXPECT_EQ(is_ug_object_required(blanked[0], &type, 5, 0), 0);
}

TEST_F(ug_entity_count, bodies_by_the_entity_classes) {
  const tag_t solid = block();
  const tag_t sheet_body = sheet();
  // The expected weights come from the same estimators as the walk's, so this test checks which
  // bodies are summed and not the size of an estimate.
  const int solid_slots = estimate_solid_gco_slots(solid);
  const int sheet_slots = estimate_solid_gco_slots(sheet_body);
  struct class_case {
    const char* name;
    int solid_class, surface_class;
    bool solid_read, sheet_read;
  };
  // Each class switches its own kind of body without touching the other. A surface class of 2
  // still lets the sheet through, just as 1 does.
  const class_case cases[] = {
      {"all", 1, 1, true, true},
      {"no surfaces", 1, 0, true, false},
      {"no solids", 0, 1, false, true},
      {"B-spline surfaces only", 1, 2, true, true},
  };
  for (const class_case& c : cases) {
    entity_mask[MASK_SOLID] = c.solid_class;
    entity_mask[MASK_SURFACE] = c.surface_class;
    const walk w = run();
    std::vector<tag_t> want;
    int weight = 0;
    if (c.solid_read) {
      want.push_back(solid);
      weight += solid_slots;
    }
    if (c.sheet_read) {
      want.push_back(sheet_body);
      weight += sheet_slots;
    }
    EXPECT_EQ(w.list, want) << c.name;
    // The solids counter takes in sheet bodies too: with both classes on it is 2.
    EXPECT_EQ(w.solids, static_cast<int>(want.size())) << c.name;
    EXPECT_EQ(w.result, weight) << c.name;
  }
  // A body NX cannot type: the solid class, else the face class as type 201.
  ASSERT_EQ(nxk_fault_tag("UF_MODL_ask_body_type", solid, 990008), 0);
  struct untyped_case {
    int solid_class, face_class, result, type;
  };
  // In the second row the body is kept through the face class and its type is rewritten from 70 to
  // 201. When neither class is on it is refused and the type stays 70.
  const untyped_case untyped[] = {{1, 0, 1, 70}, {0, 1, 1, 201}, {0, 0, 0, 70}};
  for (const untyped_case& c : untyped) {
    entity_mask[MASK_SOLID] = c.solid_class;
    entity_mask[MASK_FACE] = c.face_class;
    // The type is both input and output, so it has to be set again for each row.
    int type = 70;
    EXPECT_EQ(is_ug_object_required(solid, &type, 1, 1), c.result) << c.solid_class << c.face_class;
    EXPECT_EQ(type, c.type);
  }
}

TEST_F(ug_entity_count, weights_by_type) {
  const tag_t point = make(2);
  const tag_t plane = make(46);
  const tag_t body = block();
  const walk w = run();
  EXPECT_EQ(w.list, (std::vector<tag_t>{point, plane, body}));
  // The point adds 1, while the plane and the body add their slot estimates.
  EXPECT_EQ(w.result, 1 + estimate_surface_gco_slots(plane) + estimate_solid_gco_slots(body));
  // Without this check a plane weighing 1 like the point would pass the sum above unnoticed.
  EXPECT_GT(estimate_surface_gco_slots(plane), 1);
}

// B-surfaces (43) are read like planes, by the surface class.
TEST_F(ug_entity_count, b_surfaces_by_the_surface_class) {
  const tag_t bsurface = make(43);
  const tag_t plane = make(46);
  EXPECT_EQ(run().list, (std::vector<tag_t>{bsurface, plane}));
  entity_mask[MASK_SURFACE] = 0;
  EXPECT_TRUE(run().list.empty());
}

TEST_F(ug_entity_count, layer_mask_values_and_datum_axes) {
  const tag_t on2 = make(2, 0, 5), on0 = make(2, 0, 6), on1 = make(2, 0, 7);
  layer_mask[5] = 2;
  layer_mask[6] = 0;
  layer_mask[7] = 1;
  // Any of the nonzero values used here, 1 or 2, lets the layer through; only the point on layer
  // 6, whose entry is 0, is dropped.
  EXPECT_EQ(run().list, (std::vector<tag_t>{on2, on1}));
  (void)on0;
  // Layers outside 1-1024 are not judged by the mask.
  layer_mask[0] = 0;
  // Entry 1024 is the last one that counts. With it at 0 an object on layer 1024 is refused, while
  // layers 0 and 1025 pass, even though entry 0 is 0 as well.
  layer_mask[1024] = 0;
  int type = 2;
  EXPECT_EQ(is_ug_object_required(on1, &type, 0, 1), 1);
  EXPECT_EQ(is_ug_object_required(on1, &type, 1025, 1), 1);
  EXPECT_EQ(is_ug_object_required(on1, &type, 1024, 1), 0);
  // Datum axes only with read_datum_axis, then by the axis class.
  type = 196;
  // Layer 7 has mask value 1 and the object is shown, so neither of these can be the reason for
  // the refusal.
  EXPECT_EQ(is_ug_object_required(on1, &type, 7, 1), 0);
  nx_read_options.read_datum_axis = 1;
  EXPECT_EQ(is_ug_object_required(on1, &type, 7, 1), 0);  // axis class off by default
  entity_mask[MASK_AXIS] = 1;
  EXPECT_EQ(is_ug_object_required(on1, &type, 7, 1), 1);
}

TEST_F(ug_entity_count, view_dependent_objects) {
  const tag_t free_line = make(3);
  const tag_t in_top = make(3);
  const tag_t in_work = make(3);
  ASSERT_EQ(uc6402("Top", in_top), 0);
  char work[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(uc6448(work), 0);
  // If the work view were Top, both lines would depend on the same view and the last row of the
  // table could not tell them apart.
  ASSERT_STRNE(work, "Top");
  ASSERT_EQ(uc6402(work, in_work), 0);
  struct dep_case {
    const char* name;
    int draft;
    const char* env_name;
    std::vector<tag_t> listed;
  };
  // The line tied to no view is listed in every row. Draft mode and QV_NO_MODEL_VIEW_ENTS drop
  // both dependent lines, and QV_ONLY_WORK_VIEW_ENTS drops just the one in Top.
  const dep_case cases[] = {
      {"model views", -1, nullptr, {free_line, in_top, in_work}},
      {"draft", 1, nullptr, {free_line}},
      {"no model view objects", -1, "QV_NO_MODEL_VIEW_ENTS", {free_line}},
      {"only the work view", -1, "QV_ONLY_WORK_VIEW_ENTS", {free_line, in_work}},
  };
  for (const dep_case& c : cases) {
    read_options.draft_mode = c.draft;
    if (c.env_name) env(c.env_name, "1");
    EXPECT_EQ(run().list, c.listed) << c.name;
    if (c.env_name) env(c.env_name, nullptr);
  }
  read_options.draft_mode = -1;
  // A failing view call ends the walk after that object: -2, the list so far kept (the
  // object itself in, as no view dependency came back).
  ASSERT_EQ(nxk_fault("uc6409", 2, 990008, 0), 0);
  // The fault is set for the second uc6409 call, which falls on in_top, so in_work is never
  // reached.
  const walk w = run();
  EXPECT_EQ(w.result, -2);
  EXPECT_EQ(w.list, (std::vector<tag_t>{free_line, in_top}));
  EXPECT_TRUE(logged("Error on entity count error code - 990008 \n"));
}

TEST_F(ug_entity_count, solid_table_decides_for_its_bodies) {
  const tag_t body = block();
  solid_table.solid_count = 1;
  // The only entry has the body in its first field and 0 in its last, and that keeps the body out
  // although it is not blanked.
  solid_table.entries = {{body, 0, 0}};
  walk w = run();
  EXPECT_TRUE(w.list.empty());
  EXPECT_EQ(w.solids, 0);
  EXPECT_TRUE(logged("<INFO> - NOT required (e.g. blanked etc) => Solid '" + std::to_string(body) +
                     "' ignored\n"));
  solid_table.occurrence_count = 2;  // the search covers the larger count
  // This entry names the body in its second field and has 1 in its last. It sits beyond
  // solid_count, which is still 1, so it is found only because occurrence_count is 2. One such
  // entry outweighs the refusing one before it.
  solid_table.entries.push_back({body + 1000, body, 1});
  w = run();
  EXPECT_EQ(w.list, std::vector<tag_t>{body});
  EXPECT_EQ(w.solids, 1);
  EXPECT_TRUE(logged("<INFO> - Solid '" + std::to_string(body) + "' - some instances are required\n"));
}

TEST_F(ug_entity_count, list_grows_by_5000_when_fewer_than_10_are_free) {
  // At the 19991st append 19990 places are used and 10 are free, which is not yet fewer than 10,
  // so the capacity stays 20000. The next append would find 9 free and grow the list.
  for (int i = 0; i < 19991; ++i) make(2);
  walk w = run();
  EXPECT_EQ(w.count, 19991);
  EXPECT_EQ(w.list.capacity(), 20000u);
  for (int i = 0; i < 9; ++i) make(2);
  w = run();
  EXPECT_EQ(w.count, 20000);
  EXPECT_EQ(w.result, 20000);
  // One step of 5000 covers all nine further points, since after it the free places are far above
  // 10 again.
  EXPECT_EQ(w.list.capacity(), 25000u);
}

TEST_F(ug_entity_count, walk_over_its_object_limit_fails) {
  for (int i = 0; i < 3; ++i) make(2);
  const walk w = run(2);
  // The third point goes over the limit of 2. The walk returns -1 instead of a weight but leaves
  // the two tags it had already taken in the list.
  EXPECT_EQ(w.result, -1);
  EXPECT_EQ(w.list.size(), 2u);
  EXPECT_TRUE(logged("Error - maximum number of entities exceeded \n"));
  EXPECT_EQ(run(3).result, -1);  // the end comes only with a further step
  // Three objects need four steps, the last of which only finds the end, so a limit has to be at
  // least one above the number of objects.
  EXPECT_EQ(run(4).result, 3);
}

TEST_F(ug_entity_count, layer_mask_from_the_layer_states) {
  ASSERT_EQ(UF_LAYER_set_status(10, UF_LAYER_INACTIVE_LAYER), 0);
  ASSERT_EQ(UF_LAYER_set_status(20, UF_LAYER_ACTIVE_LAYER), 0);
  ASSERT_EQ(UF_LAYER_set_status(30, UF_LAYER_WORK_LAYER), 0);
  // 5 is a value that the expected results do not contain, so an entry that still holds it was not
  // written.
  layer_mask.fill(5);
  EXPECT_EQ(set_part_layer_mask(), 0);
  // The log shows NX's raw status numbers, not the mask values, so the expected text is built from
  // what NX answers for these layers.
  int status10 = 0, status1 = 0;
  UF_LAYER_ask_status(10, &status10);
  UF_LAYER_ask_status(1, &status1);
  EXPECT_EQ(layer_mask[10], 0);
  EXPECT_EQ(layer_mask[20], 1);
  EXPECT_EQ(layer_mask[30], 1);
  EXPECT_EQ(layer_mask[1], 1);
  EXPECT_EQ(layer_mask[0], 5);  // entries outside 1-256 stay
  EXPECT_EQ(layer_mask[257], 5);
  const std::string s1 = std::to_string(status1), s10 = std::to_string(status10);
  EXPECT_TRUE(logged("1(" + s1 + ") 2(" + s1 + ") ")) << log();
  // The log line breaks after layer 9, so that 10 begins a new one.
  EXPECT_TRUE(logged("9(" + s1 + ")\n10(" + s10 + ") "));
  EXPECT_TRUE(logged(" 256(" + s1 + ")\n"));
  EXPECT_TRUE(logged("INFO : Setting laymask for part (tag = " + std::to_string(part) + ")\n"));
  EXPECT_FALSE(logged("get_visible_layers_in_3d_views"));
  // With 3D views read, an inactive layer a view shows by a mask of its own is marked 2.
  int flags[256] = {};
  // The flags count from 0, so flags[9] stands for layer 10.
  flags[9] = 1;
  ASSERT_EQ(UF_LAYER_set_status(12, UF_LAYER_INACTIVE_LAYER), 0);
  ASSERT_EQ(uc6447("Top", 2, flags), 0);
  nx_read_options.read_views = 1;
  EXPECT_EQ(set_part_layer_mask(), 0);
  EXPECT_TRUE(logged("INFO : Cycling 3D views for layer status\n"));
  EXPECT_EQ(layer_mask[10], 2);
  // Layer 12 is inactive like layer 10 but has no flag in the view, so it stays 0. This shows that
  // the 2 comes from the view's flags and not from the status.
  EXPECT_EQ(layer_mask[12], 0);
  // The status of the last layer asked.
  ASSERT_EQ(nxk_fault("UF_LAYER_ask_status", 256, 990008, 0), 0);
  EXPECT_EQ(set_part_layer_mask(), 990008);
}

}  // namespace
