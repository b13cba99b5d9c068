// The write leg's view finishing steps: the isometric work view and its settings, the
// layers and erasures of 3D model views, PMI shown only in the 3D views that list it,
// annotations per drawing view, datum and sketch blanking and the SET groups.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

// Each test starts with a new metric part, v.prt. The helpers pair a GCO slot in the block with an
// NX object by storing its tag in the slot's second_id. The test then runs one finishing step on
// the block and checks the result in the call log, the run log or the records of the saved part.
struct views_test : ug_fixture {
  ugtest::fixture_block block;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    // The part is created last, after the base fixture and start() have run. It becomes the work
    // part, so the objects the helpers make land in v.prt.
    ASSERT_EQ(UF_PART_new(path("v.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // The line runs from x 0 to 10 at height y. Tests pass different y values to keep their lines
  // apart.
  tag_t line(double y = 0) {
    nx_curve_line l;
    l.start_point[1] = y;
    l.end_point[0] = 10;
    l.end_point[1] = y;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // A GCO string at gco_id (slot id gco_id + 500) standing for NX object tag.
  gco_slot& entity(int gco_id, tag_t tag, int type = GCO_STRING) {
    const double pts[6] = {0, 0, 0, 10, 0, 0};
    // Annotations need no record here.
    gco_slot& s = block.put(gco_id, gco_id + 500, type, type == GCO_STRING ? create_string({{302, 2, pts}}) : nullptr);
    // This link is what ties the GCO entity to the NX object the steps act on. Without it a step
    // would have no object to erase or group.
    s.second_id = static_cast<int>(tag);
    return s;
  }
  // A modelling view named `name` (copied from the work view) and its view_3d slot.
  tag_t view_3d(int gco_id, const char* name) {
    // The copy is taken from whatever view is the work view at that moment, so tests make their
    // views before running a step that may change it.
    tag_t work = 0, v = 0;
    EXPECT_EQ(UF_VIEW_ask_work_view(&work), 0);
    EXPECT_EQ(UF_VIEW_copy_view(work, name, &v), 0);
    block.put(gco_id, gco_id + 500, GCO_VIEW_3D, create_view_3d(3401, name, nullptr, nullptr, nullptr))
        .second_id = static_cast<int>(v);
    return v;
  }
  // A second call for the same entity adds another group and leaves the first in place; the PMI
  // tests use this to list two views under code 30301. A failed ASSERT leaves the helper only, and
  // the test itself runs on without the attribute.
  void int_attr(int gco_id, int code, const std::vector<int32_t>& values, const char* name = "") {
    attribute_group g;
    g.code = code;
    g.name = name;
    g.kind = 'i';
    g.count = static_cast<int>(values.size());
    g.values = values.data();
    attributes* list = create_attributes(1902, 1, &g);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(attach_attributes(&block.b, gco_id, list), 0);
    free_attributes(&list);
  }
  void text_attr(int gco_id, int code, const char* name, const char* text) {
    attribute_group g;
    g.code = code;
    g.name = name;
    g.kind = 't';
    g.count = 1;
    const char* texts[1] = {text};
    g.values = texts;
    attributes* list = create_attributes(1902, 1, &g);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(attach_attributes(&block.b, gco_id, list), 0);
    free_attributes(&list);
  }
  // Erase bits on view slot v: the listed gco ids erased.
  void erase_bits(int v, const std::vector<int>& erased) {
    // The mask has 32 bits that start at 1, and a 0 marks the entity as erased in view v. Gco ids
    // passed here must fit that size.
    ASSERT_EQ(add_view_vis_bitmask(&block.b, v, 32, 1), 0);
    for (int id : erased) ASSERT_EQ(set_view_vis_bit(&block.b, v, id, 0), 0);
  }
  // The saved part's records.
  std::vector<nxk_prt_record> saved() {
    // UF_PART_save writes the work part, while the records are read from v.prt. A test that has
    // created another part must make v.prt the work part again before it calls this.
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> r;
    EXPECT_EQ(read_prt(path("v.prt"), &r), 0);
    return r;
  }
  // (object, view) pairs of the saved erase edits (font 0), as "#<object pid> #<view pid>".
  static std::vector<std::string> erasures(const std::vector<nxk_prt_record>& r) {
    // The parameter range of an edit is not looked at, so a font 0 edit over part of a curve would
    // be counted as well.
    std::vector<std::string> out;
    for (const auto& x : r)
      if (x.kind == "V" && x.fields.size() >= 6 && x.fields[0] == "EDIT" && x.fields[4] == "0")
        out.push_back(x.fields[1] + " " + x.fields[2]);
    return out;
  }
  // The erasures outside the eight standard views (which lose every PMI annotation).
  static std::vector<std::string> in_own_views(const std::vector<std::string>& e) {
    // The standard views are looked up by name on each call, because their pids belong to the
    // current part. An entry is then kept when the text after its space, the view pid, is not
    // among them.
    std::vector<std::string> std_pids;
    for (const char* n : {"Isometric", "Trimetric", "Bottom", "Front", "Left", "Right", "Top", "Back"}) {
      tag_t v = 0;
      EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(n, &v), 0);
      std_pids.push_back(pid_of(v));
    }
    std::vector<std::string> out;
    for (const std::string& x : e)
      if (std::find(std_pids.begin(), std_pids.end(), x.substr(x.find(' ') + 1)) == std_pids.end()) out.push_back(x);
    return out;
  }
  // The V VIEW record of view pid.
  static const nxk_prt_record* view_record(const std::vector<nxk_prt_record>& r, const std::string& pid) {
    // The result points into r, so the caller has to keep the records alive while using it. Null
    // means that the view has no record.
    for (const auto& x : r)
      if (x.kind == "V" && x.fields.size() > 2 && x.fields[0] == "VIEW" && x.fields[1] == pid) return &x;
    return nullptr;
  }
  // The object pid of a tag as the part file writes it (the call log's "#<pid>").
  static std::string pid_of(tag_t t) {
    // This empties the call log, so a test must read the calls it wants to check before it asks
    // for a pid.
    nxk_clear_calls();
    int a = 0, b = 0;
    UF_OBJ_ask_type_and_subtype(t, &a, &b);
    const std::string args = args_of("UF_OBJ_ask_type_and_subtype").at(0);
    const size_t h = args.find('#');
    size_t e = h + 1;
    while (e < args.size() && std::isdigit(static_cast<unsigned char>(args[e]))) ++e;
    return args.substr(h + 1, e - h - 1);
  }
};

// ---- work view ----

TEST_F(views_test, work_view_is_isometric_fitted_and_takes_setting_digits) {
  // The starting settings are kept so that the test can ask for a value that differs from them and
  // show that the other five stay as they were.
  int before[6];
  ASSERT_EQ(uc6444("", before), 0);
  nxk_clear_calls();
  EXPECT_EQ(set_default_view_ug(&block.b), 0) << log();
  double m[9];
  ASSERT_EQ(uc6433("", m), 0);
  // With a = 0.7071 and b = 0.4082 the first two rows are (0.7071, 0.7071, 0) and (-0.4082,
  // 0.4082, 0.8165). The third is their cross product, (0.5774, -0.5774, 0.5774), the direction of
  // an isometric view.
  const double a = std::sqrt(0.5), b = std::sqrt(1.0 / 6.0);
  const double want[9] = {a, a, 0, -b, b, 2 * b, a * 2 * b, -a * 2 * b, a * b + a * b};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], want[k], 1e-9) << k;
  // Centring has to follow the orientation, since the extent of the model on the screen depends on
  // the viewing direction.
  EXPECT_GT(call_index("uc6432"), call_index("uc6434"));
  EXPECT_FALSE(called("uc6445")) << "no setting asked for";

  // 7 is outside the first setting's range: nothing written.
  env("QVC_UG_VIEW_SETTINGS", "7");
  nxk_clear_calls();
  EXPECT_EQ(set_default_view_ug(&block.b), 0);
  EXPECT_FALSE(called("uc6445"));

  // "2" changes only the first setting, and only while it is not 2.
  const int first = before[0] == 2 ? 3 : 2;
  // The digit is 3 if the setting starts at 2 and 2 otherwise, so the request differs from the
  // current value and a write is certain to be needed.
  const std::string digit = std::to_string(first);
  env("QVC_UG_VIEW_SETTINGS", digit.c_str());
  nxk_clear_calls();
  EXPECT_EQ(set_default_view_ug(&block.b), 0);
  // A single call writes the change.
  EXPECT_EQ(args_of("uc6445").size(), 1u);
  int after[6];
  ASSERT_EQ(uc6444("", after), 0);
  EXPECT_EQ(after[0], first);
  for (int k = 1; k < 6; ++k) EXPECT_EQ(after[k], before[k]) << k;
  nxk_clear_calls();
  EXPECT_EQ(set_default_view_ug(&block.b), 0);
  EXPECT_FALSE(called("uc6445")) << "already so";

  // Silhouettes off: the fifth setting 2, on the saved work view too.
  env("QVC_UG_VIEW_SETTINGS", nullptr);
  env("QVC_UG_SILHOUETTE_OFF", "");
  EXPECT_EQ(set_default_view_ug(&block.b), 0);
  tag_t work = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  const auto r = saved();
  const nxk_prt_record* v = view_record(r, pid_of(work));
  ASSERT_NE(v, nullptr);
  // The six settings fill fields 22 to 27 of the view record, so the first is field 22 and the
  // fifth is field 26. The first still holds the digit set earlier, which shows that turning
  // silhouettes off leaves it alone.
  ASSERT_GT(v->fields.size(), 27u);
  EXPECT_EQ(v->fields[22], digit);
  EXPECT_EQ(v->fields[26], "2");
}

TEST_F(views_test, work_view_failures) {
  // A failed orientation is only logged.
  ASSERT_EQ(nxk_fault("uc6434", 1, 990002, 0), 0);
  // The step returns 0 here because a view with its default orientation is still usable. The
  // failures in the table below end the step with the NX code instead.
  EXPECT_EQ(set_default_view_ug(&block.b), 0);
  EXPECT_TRUE(logged("Error in defining isometric view - 990002\n"));
  EXPECT_TRUE(logged("Continuing with default view\n"));
  // Call number k of the routine is made to fail while the settings variable holds the given text,
  // or is unset for null.
  struct row {
    const char* routine;
    int k;
    const char* settings;
    const char* message;
  };
  // The reading of the settings is reached even when none are asked for, but the write needs a
  // digit that changes something. The last row lets the first uc6444 call pass and fails the
  // second, which reads the settings back after the write.
  const row rows[] = {
      {"uc6432", 1, nullptr, "Error in defining centred view - 990003\n"},
      {"uc6444", 1, nullptr, "Error in reading work view settings- 990003\n"},
      {"uc6445", 1, "6", "Error in setting work view settings- 990003\n"},
      {"uc6444", 2, "5", "Error in reading new work view settings- 990003\n"},
  };
  for (const row& r : rows) {
    env("QVC_UG_VIEW_SETTINGS", r.settings);
    // The fault of the row before is dropped, so that it cannot end the step before the routine
    // under test is reached.
    nxk_clear_faults();
    ASSERT_EQ(nxk_fault(r.routine, r.k, 990003, 0), 0);
    EXPECT_EQ(set_default_view_ug(&block.b), 990003) << r.message;
    EXPECT_TRUE(logged(r.message)) << r.message;
  }
}

// ---- 3D model views: layers and erasures ----

TEST_F(views_test, a_3d_view_gets_its_layers_and_erasures) {
  const tag_t all = view_3d(1, "ALL3D");
  const tag_t some = view_3d(2, "SOME3D");
  int_attr(2, 20141222, {3, 5}, "QV_GCO_VIEW_3D_LAYMASK");
  // The first three lines all belong to gco id 4: own is its linked object, and b1 and b2 are
  // further bodies listed in an attribute. Erasing the entity has to reach them too. The fourth
  // line is not erased in either view.
  const tag_t own = line(), b1 = line(1), b2 = line(2), kept = line(3);
  entity(4, own);
  int_attr(4, 20190226, {static_cast<int32_t>(b1), static_cast<int32_t>(b2)}, "QV_ATTR_MULT_BODIES_CREATED");
  entity(6, kept);
  erase_bits(1, {4});
  erase_bits(2, {4});
  int_attr(2, 30301, {9});  // the view keeps the entity's own object
  EXPECT_EQ(process_ent_visibility_in_3d_views(&block.b), 0) << log();
  // These calls are read before pid_of is used, because that helper clears the log. One call is
  // expected for each 3D view.
  const auto flags = args_of("uc6447");
  ASSERT_EQ(flags.size(), 2u);
  tag_t work = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  EXPECT_EQ(work, some) << "the last view stays the work view";
  const auto r = saved();
  const std::string pa = pid_of(all), ps = pid_of(some);
  // All 256 layers in the first view (no mask of its own), layers 3 and 5 in the second.
  const nxk_prt_record* va = view_record(r, pa);
  const nxk_prt_record* vs = view_record(r, ps);
  ASSERT_NE(va, nullptr);
  ASSERT_NE(vs, nullptr);
  // Field 28 tells whether the view has layers of its own. If so, field 29 holds their number and
  // the layers follow, so the mask {3, 5} is saved as 1, 2, 3, 5.
  EXPECT_EQ(va->fields[28], "0");
  ASSERT_GT(vs->fields.size(), 32u);
  EXPECT_EQ(vs->fields[28], "1");
  EXPECT_EQ(vs->fields[29], "2");
  EXPECT_EQ(vs->fields[30], "3");
  EXPECT_EQ(vs->fields[31], "5");
  const auto e = erasures(r);
  const std::string o = pid_of(own), x1 = pid_of(b1), x2 = pid_of(b2), k = pid_of(kept);
  auto has = [&](const std::string& obj, const std::string& view) {
    for (const auto& s : e)
      if (s == obj + " " + view) return true;
    return false;
  };
  EXPECT_TRUE(has(o, pa));
  EXPECT_TRUE(has(x1, pa));
  EXPECT_TRUE(has(x2, pa));
  EXPECT_FALSE(has(o, ps)) << "30301 on the view keeps the object";
  EXPECT_TRUE(has(x1, ps));
  EXPECT_TRUE(has(x2, ps));
  for (const auto& s : e) EXPECT_EQ(s.find(k + " "), std::string::npos) << "not erased: " << s;
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(views_test, a_component_nx_cannot_erase_is_hidden_the_component_way) {
  tag_t leaf = 0, f = 0;
  ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  // The leaf is saved first because the assembly call below takes it by its file path.
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t top = 0, inst = 0;
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  const double o[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("leaf.prt").c_str(), "", "LEAF", o, m, 0, &inst, &st), 0);
  // What is hidden is the component, the occurrence under the top part's root, so its tag goes
  // into the ditto's slot and not the instance tag.
  const tag_t comp = UF_ASSEM_ask_part_occ_of_inst(UF_ASSEM_ask_root_part_occ(top), inst);
  ASSERT_NE(comp, 0);
  view_3d(1, "C3D");
  block.put(3, 503, GCO_DITTO, create_ditto(0)).second_id = static_cast<int>(comp);
  block.hdr(3)->subordinate = 'g';  // a ditto counts whatever its usage
  erase_bits(1, {3});
  // The erase call is made to fail for this one tag, which forces the step to take its other way
  // of hiding a component.
  ASSERT_EQ(nxk_fault_tag("uc6400", comp, 3), 0);
  progress_log.debug = 0;  // the failure is a debug line only
  EXPECT_EQ(process_ent_visibility_in_3d_views(&block.b), 0);
  EXPECT_EQ(nxk_component_hidden(comp), 1) << log();
  EXPECT_FALSE(logged("erasing gco ent 3")) << log();
  EXPECT_EQ(run_status.write_status, 0);
}

// ---- PMI in 3D views ----

TEST_F(views_test, pmi_listed_in_views_is_erased_in_the_others) {
  view_3d(1, "A3D");
  view_3d(2, "B3D");
  const tag_t c = view_3d(3, "C3D");
  const tag_t listed = line(), open = line(1);
  entity(5, listed, GCO_DIMENSION2);
  // Each group names one view by its gco id. The annotation is thus listed in A3D and B3D, and C3D
  // is the one own view it must leave.
  int_attr(5, 30301, {1});
  int_attr(5, 30301, {2});
  entity(7, open, GCO_DIMENSION2);  // no 3D view attribute: shown everywhere
  EXPECT_EQ(wr_3d_views_ug(&block.b), 0) << log();
  const auto all = erasures(saved());
  // The total is 17: one erasure of the listed annotation in C3D, and two annotations erased in
  // each of the eight standard views.
  EXPECT_EQ(all.size(), 1u + 2 * 8) << "both annotations leave the standard views";
  const auto e = in_own_views(all);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0], pid_of(listed) + " " + pid_of(c));
  EXPECT_TRUE(logged("Blank " + std::to_string(static_cast<int>(listed)) + " (he_id 505) gco_id 5 (type 37) from new view C3D)\n"));
}

TEST_F(views_test, a_detail_ignores_3d_views_outside_it) {
  view_3d(1, "A3D");
  const tag_t b = view_3d(2, "B3D");
  view_3d(3, "OUT3D");
  const tag_t pmi = line();
  entity(5, pmi, GCO_DIMENSION2);
  int_attr(5, 30301, {1});
  int_attr(5, 30301, {3});
  // The detail holds views 1 and 2 and the annotation 5, but not view 3, although the annotation
  // lists views 1 and 3.
  const int32_t members[3] = {1, 2, 5};
  block.put(8, 508, GCO_DETAIL, create_detail(2700, 3, members));
  // The second argument is the gco id of the detail the run is limited to.
  EXPECT_EQ(wr_3d_views_ug(&block.b, 8), 0) << log();
  const auto e = in_own_views(erasures(saved()));
  ASSERT_EQ(e.size(), 1u) << "shown in A3D, erased in B3D, OUT3D not touched";
  EXPECT_EQ(e[0], pid_of(pmi) + " " + pid_of(b));
}

// ---- annotations per drawing view ----

TEST_F(views_test, annotations_are_edited_in_each_visible_view) {
  tag_t work = 0, shown = 0, hidden = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  ASSERT_EQ(UF_VIEW_copy_view(work, "SHOWN", &shown), 0);
  ASSERT_EQ(UF_VIEW_copy_view(work, "HIDDEN", &hidden), 0);
  block.put(1, 501, GCO_VIEW, create_view(0)).second_id = static_cast<int>(shown);
  // Both views get number 4, the number the edit names, so the visible flag is all that decides
  // which of them receives it.
  block.rec<gco::view>(1)->number = 4;
  block.put(2, 502, GCO_VIEW, create_view(0)).second_id = static_cast<int>(hidden);
  block.rec<gco::view>(2)->number = 4;
  block.hdr(2)->visible = 'n';
  const tag_t text = line();
  entity(6, text, GCO_TEXT);
  // The values are view number, start segment and parameter, end segment and parameter, font and
  // thickness. This one asks for font 0 in view 4, which erases the curve.
  int_attr(6, 2, {4, 0, 0, 0, 0, 0, 1}, "ENT_VIS_ATTR");
  // Whole-curve parameters as reals in their cells.
  block.b.slots[6].attrs->items[0].values[2].d = 0.0;
  block.b.slots[6].attrs->items[0].values[4].d = 1.0;
  EXPECT_EQ(wr_view_annotation_visibility_ug(&block.b, 0, block.b.count), 0) << log();
  EXPECT_EQ(ug_current_view_name(), "SHOWN");
  const auto e = erasures(saved());
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0], pid_of(text) + " " + pid_of(shown));
}

// A view whose last edit failed adds one error when the next slot comes up; at the limit
// the walk stops.
TEST_F(views_test, a_failed_edit_counts_once_against_the_error_limit) {
  tag_t work = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  // The views sit at gco ids 1 to 3 and are walked in that order; the third is the one given
  // number 4 below.
  const char* names[3] = {"FIRST", "SECOND", "THIRD"};
  for (int k = 0; k < 3; ++k) {
    tag_t v = 0;
    ASSERT_EQ(UF_VIEW_copy_view(work, names[k], &v), 0);
    block.put(1 + k, 501 + k, GCO_VIEW, create_view(0)).second_id = static_cast<int>(v);
  }
  block.rec<gco::view>(3)->number = 4;
  // Gco id 6: an erasure in view number 4 (THIRD); gco id 7, the last: an unreadable edit.
  const tag_t t = line(1);
  entity(6, t, GCO_TEXT);
  int_attr(6, 2, {4, 0, 0, 0, 1, 0, 1}, "ENT_VIS_ATTR");
  block.b.slots[6].attrs->items[0].values[2].d = 0.0;
  block.b.slots[6].attrs->items[0].values[4].d = 1.0;
  entity(7, line(), GCO_TEXT);
  // A text where integers are expected cannot be read as an edit. Being on the last entity, its
  // failure is the result the view ends with.
  text_attr(7, 2, "ENT_VIS_ATTR", "x");
  const int limit = run_options.max_nerr;
  run_options.max_nerr = 1;
  EXPECT_EQ(wr_view_annotation_visibility_ug(&block.b, 0, block.b.count), -1);
  // The options are shared by the whole program, so the old limit is put back before the checks
  // and later tests do not inherit a limit of 1.
  run_options.max_nerr = limit;
  EXPECT_EQ(ug_write_state.write_error_count, 1);
  EXPECT_EQ(ug_current_view_name(), "SECOND") << "THIRD is not reached";
  // The readable erasure belongs to THIRD, so an empty list confirms that the walk stopped before
  // that view.
  EXPECT_TRUE(erasures(saved()).empty());
}

// ---- datums, sketches, groups ----

TEST_F(views_test, datums_and_sketches_are_blanked) {
  // The types made below are two datum planes (197), one datum axis (196) and one sketch (134),
  // matching the counts expected in the log.
  std::vector<tag_t> made;
  for (int type : {197, 197, 196, 134}) {
    tag_t t = 0;
    ASSERT_EQ(nxk_make_object(part, type, 0, &t), 0) << type;
    made.push_back(t);
  }
  // This plain line has to stay visible, which shows that the blanking picks objects by type.
  const tag_t other = line();
  EXPECT_EQ(blank_datums_and_sketches_ug(&block.b), 0);
  EXPECT_TRUE(logged("<FEAT> : 2 datum planes blanked\n"));
  EXPECT_TRUE(logged("<FEAT> : 1 datum axes blanked\n"));
  EXPECT_TRUE(logged("<FEAT> : 1 sketches blanked\n"));
  const auto r = saved();
  for (const auto& x : r) {
    if (x.kind != "O" || x.fields.size() < 7) continue;
    bool is_made = false;
    for (tag_t t : made) is_made = is_made || x.fields[0] == pid_of(t);
    if (is_made) {
      EXPECT_EQ(x.fields[7], "blank=1") << x.fields[0];
    }
    if (x.fields[0] == pid_of(other)) {
      EXPECT_EQ(x.fields[7], "blank=0");
    }
  }
}

TEST_F(views_test, set_texts_make_one_group_each) {
  // This line lives in other.prt. A group in v.prt must leave it out even though its slot carries
  // the same SET text as others.
  tag_t elsewhere = 0, other_part = 0;
  ASSERT_EQ(UF_PART_new(path("other.prt").c_str(), UF_PART_metric, &other_part), 0);
  elsewhere = line();
  ASSERT_EQ(UF_PART_save(), 0);
  // Creating other.prt made it the current part. Both the display and the work part go back to
  // v.prt, so the next lines are made there and saved() writes the right file.
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(part), 0);
  const tag_t a1 = line(), a2 = line(1), b1 = line(2), a3 = line(3);
  entity(2, a1);
  text_attr(2, 11001, "SET", "A");
  entity(3, elsewhere);
  text_attr(3, 11001, "SET", "A");
  entity(5, a2);
  // The lower case title must still count as SET, otherwise a2 would be missing from group A.
  text_attr(5, 11001, "set", "A");
  entity(6, b1);
  text_attr(6, 11001, "SET", "B");
  entity(9, a3);
  text_attr(9, 11001, "SET", "A");
  EXPECT_EQ(wr_set_groups_ug(&block.b), 0) << log();
  // Four entities carry the text A, at gco ids 2, 3, 5 and 9. Id 3 stands for the line in the
  // other part, which leaves three members.
  EXPECT_TRUE(logged("successfully created (3 ents)\n"));
  EXPECT_TRUE(logged("successfully created (1 ents)\n"));
  const auto r = saved();
  std::vector<std::string> groups;
  for (const auto& x : r)
    if (x.kind == "G" && x.fields.size() > 2 && x.fields[1] == "GROUP") {
      std::string g;
      // Field 2 is the member count and the pids follow, so a group of one reads as "1", its pid
      // and a trailing space.
      for (size_t k = 2; k < x.fields.size(); ++k) g += x.fields[k] + " ";
      groups.push_back(g);
    }
  ASSERT_EQ(groups.size(), 2u);
  // Groups come in the order in which their texts first appear, and members in the order of their
  // gco ids, although B at id 6 lies between two entities of A.
  EXPECT_EQ(groups[0], "3 " + pid_of(a1) + " " + pid_of(a2) + " " + pid_of(a3) + " ");
  EXPECT_EQ(groups[1], "1 " + pid_of(b1) + " ");
  EXPECT_EQ(run_status.write_status, 0);
}

}  // namespace
