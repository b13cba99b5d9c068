// Modelling views made from GCO 3D views: the neutral "Dummy" view they start from, their
// names, shape and layers, the section, camera and zoom they are finished with, PMI erased
// from the standard views, and the object listings read for one value.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/ug_writer.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/session/ug_listing.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

// Checks how GCO 3D view records become NX modelling views, and which annotations are erased in
// them. A test puts a view record in the block, adds clip or camera attributes, and calls the code
// that shapes the "Dummy" view, saves it under the cleaned name and stores its tag in the slot's
// second_id; section, camera and zoom follow, and some tests call that last step directly.
// Outcomes are read from NX queries, the recorded calls, the log or the saved part. The write
// state and the count of dropped items outlive a call, so they are reset where a test depends on
// them.
struct window {
  double xmin = 1000, xmax = 1000, ymin = 1000, ymax = 1000;
};

struct model_views_test : ug_fixture {
  ugtest::fixture_block block;
  tag_t part = 0;
  char work[NXK_TEXT_BUFSIZE] = {0};
  void SetUp() override {
    ug_fixture::SetUp();
    // The write state is global; without the reset, a dummy-view flag from an earlier test would
    // still be set.
    reset_ug_write_state();
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // A view_3d at gco_id (slot id gco_id + 700) looking along -Y (X (1,0,0), Y (0,0,1)).
  gco::view_3d* view_3d(int gco_id, const char* name, int autofit = 1, double scale = 1.0, window w = {},
                        int zclip = 0, double zmin = 0, double zmax = 0) {
    // The record pointer is returned so that a test can read the name after the code under test
    // has rewritten it in place.
    const double origin[3] = {10, 20, 30}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
    auto* r = create_view_3d(3403, name, origin, x, y, autofit, scale, zclip, zmin, zmax, 0, 1000, w.xmin, w.xmax,
                             w.ymin, w.ymax);
    block.put(gco_id, gco_id + 700, GCO_VIEW_3D, r);
    return r;
  }
  void point_attr(int gco_id, const char* name, double x, double y, double z) {
    const double v[3] = {x, y, z};
    ASSERT_GE(add_double_attribute_u(&block.b, gco_id, 444445, name, 3, v), 0);
  }
  // Gives 0 when the part has no view of that name; the lookup itself still reports success, so
  // this doubles as the test for absence.
  static tag_t view_named(const char* name) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0);
    return v;
  }
  // The zeroed buffer makes a failed query read as an empty name.
  static std::string name_of(tag_t t) {
    char n[NXK_TEXT_BUFSIZE] = {0};
    UF_OBJ_ask_name(t, n);
    return n;
  }
  static std::string work_view_name() {
    char n[NXK_TEXT_BUFSIZE] = {0};
    EXPECT_EQ(uc6448(n), 0);
    return n;
  }
  tag_t body() {
    tag_t b = 0;
    EXPECT_EQ(nxk_make_object(part, UF_solid_type, UF_solid_body_subtype, &b), 0);
    return b;
  }
  // Saves and reads the file back, so the checks see what was really written. This holds only
  // while m.prt is the part that UF_PART_save writes.
  std::vector<nxk_prt_record> saved() {
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> r;
    EXPECT_EQ(read_prt(path("m.prt"), &r), 0);
    return r;
  }
  // The result points into r, so r has to outlive it. Callers keep the saved records in a local,
  // or use the result within the same expression, as with empty().
  static std::vector<const nxk_prt_record*> v_records(const std::vector<nxk_prt_record>& r, const char* what) {
    std::vector<const nxk_prt_record*> out;
    for (const auto& x : r)
      if (x.kind == "V" && !x.fields.empty() && x.fields[0] == what) out.push_back(&x);
    return out;
  }
  static int count_of(const std::string& routine) {
    int n = 0;
    for (const auto& r : routines()) n += r == routine;
    return n;
  }
};

// ---- making the view ----

TEST_F(model_views_test, a_standard_name_becomes_imp_and_a_second_call_gives_the_stored_tag) {
  // The trailing blank is cut and "top" matches the standard view Top despite its case. The prefix
  // keeps the standard view untouched, and the record's own spelling stays.
  gco::view_3d* r = view_3d(3, "top ", 0, 2.0);
  int created = -1;
  const tag_t t = create_model_view_ug(&block.b, 3, &created, work);
  ASSERT_GT(static_cast<int>(t), 0) << log();
  EXPECT_EQ(created, 1);
  EXPECT_STREQ(r->name, "imp-top");
  EXPECT_EQ(view_named("imp-top"), t);
  EXPECT_EQ(block.b.slots[3].second_id, static_cast<int>(t));
  EXPECT_STREQ(work, "Dummy");
  EXPECT_EQ(ug_write_state.dummy_view_created, 1);
  // Shaped from the record: centre, orientation, scale; the layout shows Dummy again.
  double c[3], m[9], scale = 0;
  ASSERT_EQ(UF_VIEW_ask_center(t, c), 0);
  ASSERT_EQ(UF_VIEW_ask_rotation(t, m), 0);
  ASSERT_EQ(uc6430("imp-top", c, &scale), 0);
  EXPECT_NEAR(c[0], 10, 1e-9);
  EXPECT_NEAR(c[1], 20, 1e-9);
  EXPECT_NEAR(c[2], 30, 1e-9);
  EXPECT_NEAR(scale, 2.0, 1e-9);
  // Rows are the view's axes. The third is X cross Y: (1,0,0) x (0,0,1) = (0,-1,0).
  const double want[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], want[k], 1e-9) << k;
  EXPECT_EQ(work_view_name(), "Dummy");

  // Cleared here so that a missing uc6450, the call that saves a view, speaks for the second call
  // alone. That call answers from second_id and reports created as 0.
  nxk_clear_calls();
  created = -1;
  EXPECT_EQ(create_model_view_ug(&block.b, 3, &created, work), t);
  EXPECT_EQ(created, 0);
  EXPECT_TRUE(logged("INFO : view (gco id 3) 'imp-top' already exists\n"));
  EXPECT_FALSE(called("uc6450"));
}

TEST_F(model_views_test, an_existing_imp_view_is_taken_as_made_now) {
  tag_t w = 0, mine = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&w), 0);
  // The prefixed view is in the part before the record is handled. It is adopted: its tag is
  // returned and stored, and created is 1 although no view was added.
  ASSERT_EQ(UF_VIEW_copy_view(w, "imp-Front", &mine), 0);
  gco::view_3d* r = view_3d(2, "Front");
  int created = 0;
  EXPECT_EQ(create_model_view_ug(&block.b, 2, &created, work), mine);
  EXPECT_EQ(created, 1);
  EXPECT_STREQ(r->name, "imp-Front");
  EXPECT_EQ(block.b.slots[2].second_id, static_cast<int>(mine));
}

TEST_F(model_views_test, an_existing_imp_view_made_a_section_is_stored_as_the_section_view) {
  body();
  tag_t w = 0, mine = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&w), 0);
  ASSERT_EQ(UF_VIEW_copy_view(w, "imp-Top", &mine), 0);
  ASSERT_EQ(uc6449("imp-Top"), 0);
  view_3d(2, "Top");
  point_attr(2, "CLIP_PLANE_ORG", 0, 0, 0);
  point_attr(2, "CLIP_PLANE_NORM", 1, 0, 0);
  int created = 0;
  const tag_t t = create_model_view_ug(&block.b, 2, &created, work);
  EXPECT_EQ(created, 1);
  // Making the section replaces the view, so the tag changes. The slot must hold the new tag, as
  // the old one no longer stands for the view named imp-Top.
  ASSERT_NE(t, mine) << "the view was replaced by its section view";
  EXPECT_EQ(block.b.slots[2].second_id, static_cast<int>(t));
  int type = -1, subtype = -1;
  ASSERT_EQ(UF_VIEW_ask_type(t, &type, &subtype), 0);
  EXPECT_EQ(subtype, UF_VIEW_LW_SECTION_SUBTYPE);
  EXPECT_EQ(name_of(t), "imp-Top");
}

TEST_F(model_views_test, view_names_are_cleaned) {
  struct row {
    const char* in;
    const char* out;
  };
  // Blanks at both ends are cut, and each of : * ? | becomes an underscore, while slashes,
  // brackets and inner blanks stay. The return value is the new length: 8 for "Sect/A_1", and 0
  // for a name of blanks only.
  const row rows[] = {
      {"  Sect/A:1  ", "Sect/A_1"}, {"a*b?c|d", "a_b_c_d"}, {"x{1}(2)[3]~'#.,-_ z", "x{1}(2)[3]~'#.,-_ z"},
      {"   ", ""},
  };
  for (const row& r : rows) {
    // The name is cleaned in place, so it needs a writable copy and not the literal.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", r.in);
    EXPECT_EQ(clean_view_name(buf), static_cast<int>(std::strlen(r.out))) << r.in;
    EXPECT_STREQ(buf, r.out) << r.in;
  }
  gco::view_3d* r = view_3d(4, "Sect/A:1");
  int created = 0;
  const tag_t t = create_model_view_ug(&block.b, 4, &created, work);
  ASSERT_GT(static_cast<int>(t), 0) << log();
  EXPECT_EQ(name_of(t), "Sect/A_1");
  EXPECT_STREQ(r->name, "Sect/A_1");
}

TEST_F(model_views_test, a_window_fits_the_view_unless_unset_or_autofitted) {
  struct row {
    window w;
    int autofit;
    int fits;  // uc6432 calls
  };
  // A window counts only if each maximum lies above its minimum: 50 to -50 is no range and gives
  // no fit. With a good window and autofit together there is still one call, not two.
  const row rows[] = {
      {{1000, 1000, 1000, 1000}, 0, 0},  // unset
      {{-50, 50, -40, 40}, 0, 1},
      {{-50, 50, -40, 40}, 1, 1},  // the autofit only
      {{50, -50, -40, 40}, 0, 0},  // max not above min
  };
  int id = 1;
  for (const row& r : rows) {
    // The position doubles as the number in the name, W1 to W4, so no row runs into a view made by
    // an earlier one.
    view_3d(id, ("W" + std::to_string(id)).c_str(), r.autofit, 3.0, r.w);
    nxk_clear_calls();
    int created = 0;
    ASSERT_GT(static_cast<int>(create_model_view_ug(&block.b, id, &created, work)), 0) << log();
    EXPECT_EQ(count_of("uc6432"), r.fits) << id;
    ++id;
  }
}

TEST_F(model_views_test, clipping_and_layers_go_onto_the_new_view) {
  view_3d(5, "CLIP", 0, 1.0, {}, 1, -5.0, 25.0);
  // Three flags for layers 1 to 3: off, on, on. Layer 4 lies past the end of the mask and is
  // expected off, as flags[3] shows below.
  ASSERT_GE(add_int_arr_attribute_u(&block.b, 5, 20141222, "QV_GCO_VIEW_3D_LAYMASK", 3,
                                    std::vector<int32_t>{0, 1, 1}.data()), 0);
  view_3d(6, "ALL");
  int created = 0;
  const tag_t clip = create_model_view_ug(&block.b, 5, &created, work);
  const tag_t all = create_model_view_ug(&block.b, 6, &created, work);
  ASSERT_GT(static_cast<int>(clip), 0);
  ASSERT_GT(static_cast<int>(all), 0);
  int status[2] = {0, 0};
  double distance[2] = {0, 0};
  ASSERT_EQ(uc6436("CLIP", status, distance), 0);
  EXPECT_EQ(status[0], 2);
  EXPECT_EQ(status[1], 2);
  // The front distance comes first and is the record's zmax, 25; the back distance is its zmin,
  // -5.
  EXPECT_DOUBLE_EQ(distance[0], 25.0);
  EXPECT_DOUBLE_EQ(distance[1], -5.0);
  int mode = 0;
  std::vector<int> flags(NXK_MAX_LAYER);
  ASSERT_EQ(uc6446("CLIP", &mode, flags.data()), 0);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[2], 1);
  EXPECT_EQ(flags[3], 0);
  ASSERT_EQ(uc6446("ALL", &mode, flags.data()), 0);
  // Mode 1 is the global layer mask, used for a view without a mask attribute; mode 2 above is a
  // mask of the view's own.
  EXPECT_EQ(mode, 1);
  EXPECT_TRUE(logged("GLOBAL view layer mask (uc6447) set OK on view 'ALL'\n"));
  // The clipping went with CLIP: Dummy, and so the view made after it, are not clipped.
  for (const char* name : {"ALL", "Dummy"}) {
    ASSERT_EQ(uc6436(name, status, distance), 0);
    EXPECT_EQ(status[0], 1) << name;
    EXPECT_EQ(status[1], 1) << name;
  }
}

// A depth range gives manual planes; none (front and back at one distance, as the reader
// gives NX's automatic clipping) gives automatic clipping; a back plane before the front one
// is refused by NX, and the view lost.
TEST_F(model_views_test, depth_clipping_by_the_range) {
  struct row {
    const char* name;
    double zmin, zmax;
    int status;  // 0: not made
  };
  // The front plane is zmax and the back plane zmin. 25 and -5 give manual planes; 0 and 0
  // coincide and give automatic clipping; -5 and 5 put the back plane in front of the front one.
  const row rows[] = {{"MANUAL", -5, 25, 2}, {"AUTO", 0, 0, 3}, {"BACKWARD", 5, -5, 0}};
  for (int k = 0; k < 3; ++k) {
    const row& r = rows[k];
    SCOPED_TRACE(r.name);
    view_3d(1 + k, r.name, 0, 1.0, {}, 1, r.zmin, r.zmax);
    // The count of dropped items is global, so it is zeroed around each row to read exactly 0 or
    // 1.
    run_status.dropped = 0;
    int created = 0;
    const tag_t v = create_model_view_ug(&block.b, 1 + k, &created, work);
    EXPECT_EQ(run_status.dropped, r.status == 0 ? 1 : 0);
    run_status.dropped = 0;
    if (r.status == 0) {
      // A view that could not be made is told by -1, not by 0, which is why the tag type is cast
      // for the comparison.
      EXPECT_EQ(v, static_cast<tag_t>(-1));
      EXPECT_EQ(view_named(r.name), 0);
      EXPECT_TRUE(logged("Error 31 modifying view z clipping planes\n"));
      continue;
    }
    ASSERT_GT(static_cast<int>(v), 0) << log();
    int status[2] = {0, 0};
    double distance[2] = {0, 0};
    ASSERT_EQ(uc6436(r.name, status, distance), 0);
    EXPECT_EQ(status[0], r.status);
    EXPECT_EQ(status[1], r.status);
    EXPECT_DOUBLE_EQ(distance[0], r.zmax);
    EXPECT_DOUBLE_EQ(distance[1], r.zmin);
  }
}

TEST_F(model_views_test, a_deleted_dummy_is_made_again_from_the_work_view) {
  view_3d(1, "A3D");
  view_3d(2, "B3D");
  int created = 0;
  ASSERT_GT(static_cast<int>(create_model_view_ug(&block.b, 1, &created, work)), 0);
  const tag_t first = view_named("Dummy");
  ASSERT_NE(first, 0);
  // A3D becomes the work view first, so Dummy is no longer the work view when it is deleted. The
  // flag in the write state still says that Dummy exists, so the code has to look for the view
  // itself.
  ASSERT_EQ(uc6449("A3D"), 0);
  ASSERT_EQ(UF_VIEW_delete(first), 0);
  ASSERT_EQ(view_named("Dummy"), 0);
  nxk_clear_calls();
  ASSERT_GT(static_cast<int>(create_model_view_ug(&block.b, 2, &created, work)), 0) << log();
  EXPECT_NE(view_named("Dummy"), 0);
  // The first view saved is Dummy and the first one placed in the layout is Dummy too; only then
  // can B3D be shaped from it.
  EXPECT_EQ(args_of("uc6449").at(0), "Dummy");
  EXPECT_NE(args_of("uc6450").at(0).find("Dummy"), std::string::npos);
  EXPECT_STREQ(work, "Dummy");
  EXPECT_EQ(ug_write_state.dummy_view_created, 1);
  EXPECT_FALSE(logged("creating dummy view"));
}

TEST_F(model_views_test, failures_before_the_save_leave_the_slot_for_another_try) {
  struct row {
    const char* routine;
    int k;
    int status;
    const char* line;  // "" for none
  };
  // Each row makes the k-th call of one routine fail. For uc6450 it is the second, because the
  // first saves Dummy and the second saves the view itself. Status 4 means that the name is taken
  // and has a message of its own; 9 gets the general one.
  const row rows[] = {
      {"uc6431", 1, 7, "Error 7 modifying view centre definition\n"},
      {"uc6434", 1, 7, "Error 7 modifying view matrix definition\n"},
      {"uc6437", 1, 7, "Error 7 modifying view z clipping planes\n"},
      {"uc6450", 2, 4, "Error - 3D view (gco id 1) 'F' not created: the part has a view of that name\n"},
      {"uc6450", 2, 9, "Error 9 saving new view 'F'"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.routine) + " " + std::to_string(r.status));
    ugtest::fixture_block b;
    const double origin[3] = {0, 0, 0};
    b.put(1, 701, GCO_VIEW_3D, create_view_3d(3403, "F", origin, nullptr, nullptr, 1, 1.0, 1, -1.0, 1.0, 0, 1000,
                                              1000, 1000, 1000, 1000));
    reset_ug_write_state();
    tag_t d = view_named("Dummy");
    // Dummy is removed between rows so that every row makes it again. Otherwise the first uc6450
    // call would already be the one for F, and the fault set on the second would miss it. Top is
    // shown first so that Dummy isn't the work view.
    if (d) {
      ASSERT_EQ(uc6449("Top"), 0);
      ASSERT_EQ(UF_VIEW_delete(d), 0);
    }
    // The log keeps growing over the rows, so only the text added after this point is searched.
    const std::string before = log();
    ASSERT_EQ(nxk_fault(r.routine, r.k, r.status, 0), 0);
    // Starting at 5 proves that a failure writes 0 to created.
    int created = 5;
    run_status.dropped = 0;
    EXPECT_EQ(create_model_view_ug(&b.b, 1, &created, work), static_cast<tag_t>(-1));
    nxk_clear_faults();
    EXPECT_EQ(run_status.dropped, 1) << "a view not made is a loss";
    run_status.dropped = 0;
    EXPECT_EQ(created, 0);
    // second_id stays -1, so a later call tries again and doesn't return a stored tag.
    EXPECT_EQ(b.b.slots[1].second_id, -1);
    EXPECT_EQ(view_named("F"), 0);
    const std::string added = log().substr(before.size());
    if (r.line[0])
      EXPECT_NE(added.find(r.line), std::string::npos) << added;
    else
      EXPECT_EQ(added.find("Error"), std::string::npos) << added;
  }
}

TEST_F(model_views_test, a_view_without_a_name_is_refused_before_dummy_is_shaped_and_is_a_loss) {
  // Blanks only, which cleaning reduces to an empty name.
  view_3d(1, "   ");
  run_status.dropped = 0;
  int created = 5;
  EXPECT_EQ(create_model_view_ug(&block.b, 1, &created, work), static_cast<tag_t>(-1));
  EXPECT_EQ(created, 0);
  EXPECT_EQ(block.b.slots[1].second_id, -1);
  EXPECT_TRUE(logged("Error - 3D view (gco id 1) has no name - not created\n"));
  EXPECT_EQ(run_status.dropped, 1) << "a view not made is a loss";
  run_status.dropped = 0;
  // One save and no uc6434, the matrix call, show that the refusal comes after Dummy is made but
  // before it is turned to the record's orientation.
  EXPECT_EQ(args_of("uc6450").size(), 1u) << "only Dummy was saved";
  EXPECT_FALSE(called("uc6434"));
}

// The part already has a view of the name: the GCO view is not made, which the run log names
// and the run counts as a loss (its confirm code says so).
TEST_F(model_views_test, a_name_that_names_a_view_gives_minus_one_and_a_loss) {
  tag_t w = 0, mine = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&w), 0);
  // Unlike an existing imp- view, which is taken over, an existing view with an ordinary name is
  // refused and left as it is.
  ASSERT_EQ(UF_VIEW_copy_view(w, "Mine", &mine), 0);
  view_3d(1, "Mine");
  run_status.dropped = 0;
  int created = 5;
  EXPECT_EQ(create_model_view_ug(&block.b, 1, &created, work), static_cast<tag_t>(-1));
  EXPECT_EQ(block.b.slots[1].second_id, -1);
  EXPECT_TRUE(logged("Error - 3D view (gco id 1) 'Mine' not created: the part has a view of that name\n"));
  EXPECT_EQ(run_status.dropped, 1);
  run_status.dropped = 0;
}

// ---- finishing: section, camera, zoom ----

TEST_F(model_views_test, a_clip_origin_alone_is_no_section) {
  // With a body in the part, the lack of a section comes from the missing normal and not from
  // having nothing to cut.
  body();
  view_3d(1, "HALF");
  point_attr(1, "CLIP_PLANE_ORG", 0, 0, 0);
  int created = 0;
  const tag_t t = create_model_view_ug(&block.b, 1, &created, work);
  ASSERT_GT(static_cast<int>(t), 0);
  EXPECT_FALSE(called("PmiLightweightSectionCollection::CreateLightweightSectionBuilder"));
  EXPECT_EQ(name_of(t), "HALF");
  EXPECT_TRUE(v_records(saved(), "SECTION").empty());
}

TEST_F(model_views_test, a_clip_plane_makes_a_section_view_of_the_visible_bodies) {
  const tag_t b1 = body(), b2 = body();
  gco::view_3d* r = view_3d(1, "CUT");
  point_attr(1, "CLIP_PLANE_ORG", 1, 2, 3);
  // The length 2 is deliberate in effect: the saved normal must come out as (0, 0, 1), which the
  // check on field 8 shows.
  point_attr(1, "CLIP_PLANE_NORM", 0, 0, 2);
  int created = 0;
  const tag_t t = create_model_view_ug(&block.b, 1, &created, work);
  ASSERT_GT(static_cast<int>(t), 0) << log();
  int type = -1, subtype = -1;
  ASSERT_EQ(UF_VIEW_ask_type(t, &type, &subtype), 0);
  EXPECT_EQ(subtype, UF_VIEW_LW_SECTION_SUBTYPE);
  EXPECT_EQ(name_of(t), "CUT");
  EXPECT_STREQ(r->name, "CUT");
  // The slot holds the section view, not the work view "Dummy" shown again by now.
  EXPECT_EQ(block.b.slots[1].second_id, static_cast<int>(t));
  EXPECT_EQ(work_view_name(), "Dummy");
  // XXX is the passing name the old view gets so that the section view can take over CUT. If it
  // were still there, the replaced view would stay in the part.
  EXPECT_EQ(view_named("XXX"), 0) << "the replaced view is deleted";
  EXPECT_TRUE(logged("INFO : view tag recreated as lightweight section view\n"));
  const auto rec = saved();
  const auto sections = v_records(rec, "SECTION");
  ASSERT_EQ(sections.size(), 1u);
  // Fields 3 to 5 hold the plane's origin, 6 to 8 its normal and 9 the number of bodies cut, here
  // both of them.
  const auto& f = sections[0]->fields;
  ASSERT_GE(f.size(), 12u);
  EXPECT_EQ(std::stod(f[3]), 1.0);
  EXPECT_EQ(std::stod(f[5]), 3.0);
  EXPECT_EQ(std::stod(f[8]), 1.0) << "unit normal";
  EXPECT_EQ(f[9], "2");
  (void)b1;
  (void)b2;
}

TEST_F(model_views_test, a_plane_the_builder_refuses_keeps_the_view_and_its_name) {
  body();
  view_3d(1, "FLAT");
  point_attr(1, "CLIP_PLANE_ORG", 0, 0, 0);
  // A normal of zero length gives no plane, so the builder refuses. The view must then have its
  // own name and tag, with no XXX left behind.
  point_attr(1, "CLIP_PLANE_NORM", 0, 0, 0);
  int created = 0;
  const tag_t t = create_model_view_ug(&block.b, 1, &created, work);
  ASSERT_GT(static_cast<int>(t), 0);
  EXPECT_EQ(name_of(t), "FLAT");
  EXPECT_EQ(view_named("XXX"), 0);
  EXPECT_TRUE(v_records(saved(), "SECTION").empty());
}

TEST_F(model_views_test, a_section_on_a_standard_view_is_built_on_its_copy) {
  body();
  gco::view_3d* r = view_3d(1, "Front");
  point_attr(1, "CLIP_PLANE_ORG", 0, 0, 0);
  point_attr(1, "CLIP_PLANE_NORM", 0, 1, 0);
  const tag_t front = view_named("Front");
  // The tag goes in and comes out: the call starts from Front and hands back the section view made
  // from its copy, so t has to differ from front afterwards.
  tag_t t = front;
  EXPECT_EQ(set_pmi_model_view_data(&t, &block.b, 1), 0) << log();
  ASSERT_NE(t, front);
  EXPECT_EQ(name_of(t), "Front_#1");
  // The record takes the copy's name too, so record and view still match.
  EXPECT_STREQ(r->name, "Front_#1");
  int type = -1, subtype = -1;
  ASSERT_EQ(UF_VIEW_ask_type(t, &type, &subtype), 0);
  EXPECT_EQ(subtype, UF_VIEW_LW_SECTION_SUBTYPE);
  EXPECT_EQ(view_named("Front"), front) << "the standard view stays";
  EXPECT_EQ(view_named("XXX"), 0);
  EXPECT_EQ(args_of("UF_VIEW_rename").at(0).find("XXX") != std::string::npos, true);
}

TEST_F(model_views_test, camera_attributes_are_read_crosswise) {
  struct row {
    bool with_position;
    double target[3];
  };
  const row rows[] = {{true, {4, 5, 6}}, {false, {10, 20, 30}}};  // else the view's origin
  for (const row& w : rows) {
    SCOPED_TRACE(w.with_position);
    ugtest::fixture_block b;
    const double origin[3] = {10, 20, 30};
    b.put(1, 701, GCO_VIEW_3D, create_view_3d(3401, "CAM", origin, nullptr, nullptr));
    // Named for their part in NX, not for the attribute: the camera's position is stored under
    // CAMERA_TARGET and the point it looks at under CAMERA_POSITION. Putting the names "right" in
    // either place would swap eye and target.
    const double pos[3] = {1, 2, 3}, tgt[3] = {4, 5, 6};
    ASSERT_GE(add_double_attribute_u(&b.b, 1, 444445, "CAMERA_TARGET", 3, pos), 0);
    if (w.with_position) {
      ASSERT_GE(add_double_attribute_u(&b.b, 1, 444445, "CAMERA_POSITION", 3, tgt), 0);
    }
    // The zoom is stored as it stands and comes back as field 8 of the saved camera.
    ASSERT_GE(attach_double_attr(&b.b, 1, 30306, "CAPTURE_ZOOM", 2.5), 0);
    tag_t v = 0, work_view = 0;
    ASSERT_EQ(UF_VIEW_ask_work_view(&work_view), 0);
    v = work_view;
    EXPECT_EQ(set_pmi_model_view_data(&v, &b.b, 1), 0) << log();
    const auto records = saved();
    const auto cams = v_records(records, "CAMERA");
    ASSERT_FALSE(cams.empty());
    // Fields 2 to 4 are the camera's position and 5 to 7 its target. The last record is taken
    // because both rows work in the same part, where an earlier camera may be saved as well.
    const auto& f = cams.back()->fields;
    ASSERT_GE(f.size(), 10u);
    EXPECT_EQ(std::stod(f[2]), 1.0);
    EXPECT_EQ(std::stod(f[3]), 2.0);
    EXPECT_EQ(std::stod(f[4]), 3.0);
    EXPECT_EQ(std::stod(f[5]), w.target[0]);
    EXPECT_EQ(std::stod(f[6]), w.target[1]);
    EXPECT_EQ(std::stod(f[7]), w.target[2]);
    EXPECT_EQ(std::stod(f[8]), 2.5);
  }
}

TEST_F(model_views_test, the_camera_a_view_names_is_edited_and_applied) {
  tag_t w = 0, v = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&w), 0);
  ASSERT_EQ(UF_VIEW_copy_view(w, "SHOT", &v), 0);
  ASSERT_EQ(uc6449("SHOT"), 0);
  NXOpen::Part* p = NXOpen::Session::GetSession()->Parts()->Display();
  // A null argument starts a new camera. It is committed before the builder is destroyed, then
  // applied to SHOT, so that the call under test finds a camera the view already names.
  NXOpen::CameraBuilder* cb = p->Cameras()->CreateCameraBuilder(nullptr);
  cb->SetCameraPosition(NXOpen::Point3d(0, 0, 50));
  auto* camera = dynamic_cast<NXOpen::Camera*>(cb->Commit());
  cb->Destroy();
  ASSERT_NE(camera, nullptr);
  camera->ApplyToView(dynamic_cast<NXOpen::View*>(NXOpen::NXObjectManager::Get(v)));
  const double origin[3] = {0, 0, 0};
  block.put(1, 701, GCO_VIEW_3D, create_view_3d(3401, "SHOT", origin, nullptr, nullptr));
  // Crosswise again: this is where the camera stands, and CAMERA_POSITION below is the point it
  // looks at.
  point_attr(1, "CAMERA_TARGET", 30, 0, 0);
  point_attr(1, "CAMERA_POSITION", 0, 0, 0);
  nxk_clear_calls();
  tag_t t = v;
  EXPECT_EQ(set_pmi_model_view_data(&t, &block.b, 1), 0) << log();
  EXPECT_TRUE(logged("The current Camera is " + name_of(camera->Tag()) + " (tag_t = " +
                     std::to_string(static_cast<int>(camera->Tag())) + ")\n\n"));
  EXPECT_TRUE(called("Camera::ApplyToView"));
  // The view now looks from (30, 0, 0) at the origin: its Z is +X.
  double m[9];
  ASSERT_EQ(UF_VIEW_ask_rotation(v, m), 0);
  // The third row of the matrix is the view's Z, from the target towards the camera: (30,0,0) -
  // (0,0,0), scaled to length 1, is (1,0,0).
  EXPECT_NEAR(m[6], 1.0, 1e-9);
  EXPECT_NEAR(m[7], 0.0, 1e-9);
  EXPECT_NEAR(m[8], 0.0, 1e-9);
  EXPECT_EQ(work_view_name(), "SHOT") << "no Dummy view: the layout stays";
}

TEST_F(model_views_test, an_autofit_view_is_zoomed_by_one_over_its_zoom_scale) {
  tag_t w = 0, v = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&w), 0);
  ASSERT_EQ(UF_VIEW_copy_view(w, "ZOOM", &v), 0);
  ASSERT_EQ(uc6449("ZOOM"), 0);
  const double c[3] = {0, 0, 0};
  // The scale must be known before the call: 4.0 gives a zoom factor of 1 / 4 = 0.25, and 4.0 *
  // 0.25 leaves the view at 1.0.
  ASSERT_EQ(uc6431("ZOOM", c, 4.0), 0);
  const double origin[3] = {0, 0, 0};
  block.put(1, 701, GCO_VIEW_3D, create_view_3d(3402, "ZOOM", origin, nullptr, nullptr, {1}));
  nxk_clear_calls();
  tag_t t = v;
  EXPECT_EQ(set_pmi_model_view_data(&t, &block.b, 1), 0);
  ASSERT_EQ(args_of("UF_VIEW_zoom_view").size(), 1u);
  EXPECT_NE(args_of("UF_VIEW_zoom_view")[0].find("0.25"), std::string::npos) << args_of("UF_VIEW_zoom_view")[0];
  double scale = 0;
  double centre[3];
  ASSERT_EQ(uc6430("ZOOM", centre, &scale), 0);
  EXPECT_NEAR(scale, 1.0, 1e-12);
}

TEST_F(model_views_test, an_exception_in_the_camera_builder_is_printed_and_passed_over) {
  tag_t v = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&v), 0);
  const double origin[3] = {0, 0, 0};
  block.put(1, 701, GCO_VIEW_3D, create_view_3d(3401, "X", origin, nullptr, nullptr));
  ASSERT_EQ(nxk_fault("CameraCollection::CreateCameraBuilder", 1, NXK_ERR_INVALID_ARG, 0), 0);
  // The message goes to standard output and not to the run log, so the output is captured around
  // this one call. The status is still 0: a failed camera doesn't fail the view.
  testing::internal::CaptureStdout();
  tag_t t = v;
  const int st = set_pmi_model_view_data(&t, &block.b, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(st, 0);
  // The middle of the text is taken from an exception with the same code, so this check doesn't
  // depend on how NX words it.
  const std::string want = "ERROR : Exception thrown in 'set_pmi_model_view_data' for view tag " +
                           std::to_string(static_cast<int>(v)) + " Message : " +
                           NXOpen::NXException(NXK_ERR_INVALID_ARG).Message() + " Code : 990008\n";
  EXPECT_NE(out.find(want), std::string::npos) << out;
}

TEST_F(model_views_test, visible_bodies_are_listed_past_two_hundred) {
  std::vector<tag_t> made;
  for (int k = 0; k < 203; ++k) made.push_back(body());
  // The line is in the part too, but the count below stays at 203, so objects other than bodies
  // are left out.
  tag_t line = 0;
  nx_curve_line l;
  l.end_point[0] = 1;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  tag_t w = 0, other = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&w), 0);
  ASSERT_EQ(UF_VIEW_copy_view(w, "OTHER", &other), 0);
  int n = 0;
  tag_t* bodies = nullptr;
  EXPECT_EQ(list_vis_bodies_in_created_view(other, "OTHER", &n, &bodies), 0) << log();
  ASSERT_EQ(n, 203);
  EXPECT_EQ(std::vector<tag_t>(bodies, bodies + n), made);
  // The list belongs to the caller and is released with delete[], unlike the arrays from UF calls,
  // which go to UF_free.
  delete[] bodies;
  EXPECT_EQ(work_view_name(), "OTHER") << "the named view replaces the work view";
  EXPECT_TRUE(logged("INFO : there are 203 visible bodies in view 'OTHER'\n"));
}

TEST_F(model_views_test, a_body_occurrence_counts_as_itself_or_as_its_promotion_mapped_down) {
  tag_t leaf = 0, f = 0;
  ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
  const double corner[3] = {0, 0, 0}, o[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  // The leaf is saved before it is added to the assembly by its path, and the assembly part is
  // then made display and work part again.
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(part), 0);
  nx_load_status st;
  tag_t inst = 0;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, path("leaf.prt").c_str(), "", "A", o, m, 0, &inst, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, path("leaf.prt").c_str(), "", "B", o, m, 0, &inst, &st), 0);
  tag_t* kids = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(UF_ASSEM_ask_root_part_occ(part), &kids), 2);
  std::vector<tag_t> occ;
  for (int k = 0; k < 2; ++k) {
    tag_t e = 0;
    // Cycling starts from 0 and gives 0 at the end, so e is nonzero only if the loop stopped at a
    // solid body; the ASSERT below relies on that.
    while ((e = UF_ASSEM_cycle_ents_in_part_occ(kids[k], e)) != 0) {
      int t = 0, sub = 0;
      if (UF_OBJ_ask_type_and_subtype(e, &t, &sub) == 0 && t == UF_solid_type && sub == 0) break;
    }
    ASSERT_NE(e, 0);
    occ.push_back(e);
  }
  UF_free(kids);
  const tag_t own = body(), down = body();
  // The view shows the two body occurrences and a body of the part; B's prototype is a promotion.
  ASSERT_EQ(nxk_answer("UF_VIEW_ask_visible_objects",
                       {static_cast<double>(occ[0]), static_cast<double>(occ[1]), static_cast<double>(own)}), 0);
  // Answers are used in call order: no promotion for the first occurrence, a promotion for the
  // second. The part's own body is no occurrence and needs no answer, so two are enough.
  ASSERT_EQ(nxk_answer("UF_OBJ_is_object_a_promotion", {0}), 0);
  ASSERT_EQ(nxk_answer("UF_OBJ_is_object_a_promotion", {1}), 0);
  ASSERT_EQ(nxk_answer("UF_MODL_prom_map_object_down", {static_cast<double>(down)}), 0);
  tag_t w = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&w), 0);
  int n = 0;
  tag_t* bodies = nullptr;
  EXPECT_EQ(list_vis_bodies_in_created_view(w, name_of(w).c_str(), &n, &bodies), 0) << log();
  ASSERT_EQ(n, 3);
  // The order of the visible objects is kept, and only the promoted occurrence is replaced, by the
  // body it maps down to.
  EXPECT_EQ(std::vector<tag_t>(bodies, bodies + n), (std::vector<tag_t>{occ[0], down, own}));
  delete[] bodies;
  EXPECT_TRUE(logged("INFO : Body occ tag " + std::to_string(static_cast<int>(occ[1])) + " is a promotion (tag " +
                     std::to_string(static_cast<int>(down)) + ")\n"));
}

// ---- PMI off the standard views ----

TEST_F(model_views_test, pmi_is_erased_from_the_eight_standard_views_in_order) {
  tag_t line = 0;
  nx_curve_line l;
  l.end_point[0] = 1;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  nxk_clear_calls();
  EXPECT_EQ(blank_pmi_from_std_views(&line, 1), 0) << log();
  int n = 0;
  nx_vde_data* edits = nullptr;
  ASSERT_EQ(UF_VIEW_ask_vde_data(line, &n, &edits), 0);
  std::vector<std::string> views;
  // Font 0 in a view-dependent edit stands for erased, so this collects the views where the line
  // is hidden, in the order of the edits.
  for (int k = 0; k < n; ++k)
    if (edits[k].font == 0) views.push_back(name_of(edits[k].view));
  UF_free(edits);
  const std::vector<std::string> want = {"Isometric", "Trimetric", "Bottom", "Front", "Left", "Right", "Top", "Back"};
  EXPECT_EQ(views, want);
  const auto apps = args_of("Session::ApplicationSwitchImmediate");
  // The first switch goes to drafting and the last to modelling, so the session is left in
  // modelling once the eight views are done.
  ASSERT_EQ(apps.size(), 9u);
  EXPECT_NE(apps[0].find("UG_APP_DRAFTING"), std::string::npos);
  EXPECT_NE(apps.back().find("UG_APP_MODELING"), std::string::npos);
  EXPECT_TRUE(logged("INFO : Current View Layout 'L1'\n"));
}

TEST_F(model_views_test, an_object_no_view_can_erase_is_reported_on_the_standard_output) {
  tag_t f = 0;
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
  // The tag of a block feature is used in place of an annotation. NX refuses to erase it, and the
  // exception is printed while the call still returns 0.
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(blank_pmi_from_std_views(&f, 1), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'blank_pmi_from_std_views' Message : "), std::string::npos) << out;
  EXPECT_NE(out.find(" Code : 990002\n"), std::string::npos) << out;
}

TEST_F(model_views_test, a_view_made_at_annotation_n_erases_the_ones_before) {
  view_3d(1, "LATE");
  std::vector<tag_t> lines;
  for (int k = 0; k < 3; ++k) {
    nx_curve_line l;
    l.start_point[1] = k;
    l.end_point[0] = 10;
    l.end_point[1] = k;
    tag_t t = 0;
    ASSERT_EQ(UF_CURVE_create_line(&l, &t), 0);
    lines.push_back(t);
    // The annotations stand at positions 3, 4 and 5. second_id holds the NX tag of the line that
    // plays each one, which is how the view code finds what to erase.
    block.put(3 + k, 703 + k, GCO_DIMENSION2, nullptr).second_id = static_cast<int>(t);
  }
  // Only the annotation at position 5 names the view at position 1, so LATE is made when that one
  // is reached.
  ASSERT_GE(add_int_attribute_u(&block.b, 5, 30301, "view_visible_pmi", 1), 0);
  // The first try (before the annotations) finds the name taken.
  ASSERT_EQ(nxk_fault("uc6450", 2, NXK_VIEW_NAME_EXISTS, 0), 0);
  EXPECT_EQ(wr_3d_views_ug(&block.b), 0) << log();
  const tag_t late = view_named("LATE");
  ASSERT_NE(late, 0);
  EXPECT_EQ(block.b.slots[1].second_id, static_cast<int>(late));
  for (int k = 0; k < 3; ++k) {
    int n = 0;
    nx_vde_data* edits = nullptr;
    ASSERT_EQ(UF_VIEW_ask_vde_data(lines[k], &n, &edits), 0);
    bool in_late = false;
    for (int e = 0; e < n; ++e) in_late = in_late || (edits[e].view == late && edits[e].font == 0);
    UF_free(edits);
    EXPECT_EQ(in_late, k < 2) << "annotation " << k;
  }
}

TEST_F(model_views_test, pmi_listed_in_made_views_is_erased_in_the_others) {
  view_3d(1, "A3D");
  view_3d(2, "B3D");
  view_3d(3, "C3D");
  nx_curve_line l;
  l.end_point[0] = 10;
  tag_t pmi = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &pmi), 0);
  block.put(5, 705, GCO_DIMENSION2, nullptr).second_id = static_cast<int>(pmi);
  // Two attributes of the same name list two views, positions 1 and 2. C3D at position 3 isn't
  // listed, so the annotation has to vanish there.
  ASSERT_GE(add_int_attribute_u(&block.b, 5, 30301, "view_visible_pmi", 1), 0);
  ASSERT_GE(add_int_attribute_u(&block.b, 5, 30301, "view_visible_pmi", 2), 0);
  EXPECT_EQ(wr_3d_views_ug(&block.b), 0) << log();
  int n = 0;
  nx_vde_data* edits = nullptr;
  ASSERT_EQ(UF_VIEW_ask_vde_data(pmi, &n, &edits), 0);
  std::vector<std::string> erased;
  for (int e = 0; e < n; ++e)
    if (edits[e].font == 0) erased.push_back(name_of(edits[e].view));
  UF_free(edits);
  // The made view comes first, then the eight standard views in their fixed order. A3D and B3D are
  // absent because they show the annotation.
  const std::vector<std::string> want = {"C3D",  "Isometric", "Trimetric", "Bottom", "Front",
                                         "Left", "Right",     "Top",       "Back"};
  EXPECT_EQ(erased, want);
}

TEST_F(model_views_test, a_written_part_keeps_its_model_views_and_drops_dummy) {
  install_test_writers();
  ug_block b;
  b.point();
  const double origin[3] = {0, 0, 0};
  b.add(GCO_VIEW_3D, create_view_3d(3401, "top", origin, nullptr, nullptr));
  b.add(GCO_VIEW_3D, create_view_3d(3401, "Detail A", origin, nullptr, nullptr));
  EXPECT_EQ(put_UG_gco_block(path("out").c_str(), &b.block), 0) << log();
  EXPECT_FALSE(logged("deleting Dummy view")) << log();
  EXPECT_FALSE(logged("not available in this build"));
  std::ifstream in(path("out.prt"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The names are looked for with their quotes, so a longer name that merely contains one of them
  // doesn't count.
  EXPECT_NE(text.str().find("\"imp-top\""), std::string::npos);
  EXPECT_NE(text.str().find("\"Detail A\""), std::string::npos);
  EXPECT_EQ(text.str().find("\"Dummy\""), std::string::npos);
  std::vector<nxk_prt_record> records;
  EXPECT_EQ(read_prt(path("out.prt"), &records), 0);
}

// ---- listings ----

TEST_F(model_views_test, a_listing_gives_the_value_of_the_first_line_with_the_key) {
  struct row {
    std::string text;
    int found;
    std::string value;
  };
  // Longer than the 395 characters read of a line. "Camera " takes 7 of them, which leaves 395 - 7
  // = 388 characters of the value; the rest of the line is skipped.
  const std::string long_tail(600, 'x');
  const std::vector<row> rows = {
      {"Name: V\nCamera   MyCam\n", 1, "MyCam"},
      {"Camera: First\nCamera: Second\n", 1, "First"},
      {"Type: 60\n", 0, "stale"},  // not found: untouched
      {"xxCamera\n", 1, ""},            // the key ends the line: nothing read past it
      {"Camera: Last", 1, "Last"},      // no line end: nothing lost
      {"Camera " + long_tail + "\nCamera B\n", 1, std::string(395 - 7, 'x')},
      // A key past the first 395 characters of a line is in the skipped rest, not a line.
      {std::string(450, 'y') + " Camera Z\nCamera B\n", 1, "B"},
  };
  for (size_t k = 0; k < rows.size(); ++k) {
    const std::string file = path("l" + std::to_string(k) + ".txt");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before it is read.
    std::ofstream(file, std::ios::binary) << rows[k].text;
    // A value that is already set shows the difference between a key that isn't found, which
    // leaves it alone, and a key with nothing after it, which empties it.
    std::string value = "stale";
    EXPECT_EQ(read_listing_value(file.c_str(), "Camera", &value), rows[k].found) << k;
    EXPECT_EQ(value, rows[k].value) << k;
  }
  std::string value;
  EXPECT_EQ(read_listing_value(path("none.txt").c_str(), "Camera", &value), 0);
}

TEST_F(model_views_test, an_object_listing_leaves_no_file_behind) {
  // Temporary listings now go to the test's own directory, where the loops below can look for
  // leftovers.
  env("UGII_TMP_DIR", dir().c_str());
  tag_t v = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&v), 0);
  std::string value;
  EXPECT_EQ(ask_object_detail_ug(v, "View Type", &value), 1);
  EXPECT_EQ(value, "Modeling");
  // The second listing fails with an exception. The file must go on this path too, and the result
  // is 0.
  ASSERT_EQ(nxk_fault("Information::DisplayObjectsDetails", 1, NXK_ERR_BAD_TAG, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ask_object_detail_ug(v, "View Type", &value), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'ask_object_detail_ug'"), std::string::npos) << out;
  for (const auto& e : std::filesystem::directory_iterator(dir()))
    EXPECT_NE(e.path().extension(), ".txt") << e.path();
  // The listing went back to the window.
  nxk_clear_calls();
  // If the listing were still directed to a file, this line would create one in the directory just
  // searched.
  NXOpen::Session::GetSession()->ListingWindow()->WriteLine("after");
  for (const auto& e : std::filesystem::directory_iterator(dir())) EXPECT_NE(e.path().extension(), ".txt");
}

}  // namespace
