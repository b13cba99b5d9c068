// The dimension writer's entry: which NX object each dimension2 becomes and which writers
// are tried on the way, read from the call log and the run log; the merge of framed text
// blocks and the leader stub of labels.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_dispatch.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf_drafting.h"
#include "ug_pt_assoc_fixture.h"

namespace {

using ptassoc::dim_builder;

// Writes one dimension2 at a time through wr_dimension_ug and reads the route it took from the
// recorded NX calls and the run log. Tests build a record with dim_builder, put it into the block
// with place, then call write; options and environment variables set before that steer which
// writers are tried. Depending on realm, texts, graphics and mode the result is a note, a label or
// an assorted-parts dimension. The last tests call the text block merge and the leader stub
// directly.
struct dispatch : ptassoc::pt_fixture {
  // Starts in non-associative mode, 25497, and clears the variables that steer the writer, so
  // settings of the surrounding shell cannot change a route. Tests of the associative route set
  // assoc_code to 0 themselves.
  void SetUp() override {
    pt_fixture::SetUp();
    write_options.assoc_code = 25497;
    drawing()->number = 1;
    for (const char* v : {"QV_UG_CREATE_NON_ASSOCIATIVE", "QVL_USE_FRAME_GRAPHICS", "QV_CREATE_ABC_FONT_FILE",
                          "QVL_MAX_NUM_LABEL_LEADERS", "QVL_NO_VERT_LABEL_LEADERS", "QV_TEXT_LEADER"})
      env(v, nullptr);
  }
  // The write options are global and a write can itself change assoc_code, so the mode is put back
  // for the next test.
  void TearDown() override {
    write_options.assoc_code = 25497;
    pt_fixture::TearDown();
  }
  // The builder's record at kDim, of realm 'd' on drawing 1 or of realm 'm'.
  gco::dimension2* place(dim_builder& db, char realm = 'd') {
    // The header is changed only after put_dim, because the entity has to be in the block before
    // hdr can reach it.
    gco::dimension2* d = put_dim(db);
    blk->hdr(kDim)->realm = realm;
    blk->hdr(kDim)->realm_id = realm == 'd' ? 1 : 0;
    return d;
  }
  int write(tag_t* tag, int gco_id = kDim) {
    ug_entity_call call;
    call.block = b();
    call.count = b()->count;
    call.gco_id = gco_id;
    // Clearing here limits call checks to the latest write. The run log is not cleared, so
    // messages of earlier writes in the same test are still found.
    nxk_clear_calls();
    return wr_dimension_ug(call, tag);
  }
  static bool any_call_from(const std::string& prefix) {
    for (const std::string& r : routines())
      if (r.rfind(prefix, 0) == 0) return true;
    return false;
  }
  int occurrences(const std::string& text) {
    const std::string l = log();
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches would count as well.
    for (size_t at = l.find(text); at != std::string::npos; at = l.find(text, at + 1)) ++n;
    return n;
  }
  static bool route_tried() {
    return called("UF_DRF_create_horizontal_dim") || called("UF_DRF_create_vertical_dim") ||
           called("UF_DRF_create_parallel_dim");
  }
};

// A text annotation at (150, 100): dim_type 9, no value.
void make_text(dim_builder& db, const char* text = "NOTE") {
  db.d->dim_type = 9;
  db.d->nvals = 0;
  // The pointer is nulled along with the delete, so freeing the record later does not release the
  // array twice.
  delete[] db.d->value;
  db.d->value = nullptr;
  gco::stxt* s = db.d->text[0]->stxt[0];
  // The codes are taken up to the string's size, without the terminator, so an empty text gives
  // zero codes.
  std::vector<int32_t> codes(text, text + std::string(text).size());
  set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
}

gco::graphics* leader(dim_builder& db, double x1, double y1, double x2, double y2) {
  gco::graphics* g = db.graphic(2, 0);
  g->dim_graphics.dim_line = {{x1, y1}, {x2, y2}};
  return g;
}

gco::graphics* frame_line(dim_builder& db, double x1, double y1, double x2, double y2) {
  gco::graphics* g = db.graphic(4, 0);
  g->dim_graphics.dim_line = {{x1, y1}, {x2, y2}};
  return g;
}

TEST_F(dispatch, an_entity_that_is_no_dimension2_is_refused_with_the_error_flag) {
  // The tag starts at 7 to show that a refused entity sets it to 0 rather than leaving the
  // caller's value.
  tag_t tag = 7;
  EXPECT_EQ(write(&tag, kDrawing), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(logged("Error - Dimension 1 does not have correct type"));
}

TEST_F(dispatch, model_annotation_becomes_a_3d_note_or_a_3d_dimension) {
  struct row {
    const char* name;
    bool texts, line;
    char associative;
    int assoc_code;
    int expect;
    std::vector<const char*> logs;
    const char* creator;  // the NX routine of the object, null none
  } rows[] = {
      {"texts only", true, false, 'y', 0, 0, {}, "UF_DRF_create_note"},
      {"no text at all", false, false, 'y', 0, -1,
       {"Error Creating UG 3D note entity 9", "Error - Only 3D text is supported and this dimension has no text"},
       nullptr},
      {"associative 'n'", true, true, 'n', 0, 0, {}, "UF_DRF_create_assortpart_dim"},
      {"non-associative mode", true, true, 'y', 25497, 0, {}, "UF_DRF_create_assortpart_dim"},
      {"associative datums that name nothing", true, true, 'y', 0, 0,
       {"Error creating 3D associative dimension 9", "Assorted parts dimension created successfully"},
       "UF_DRF_create_assortpart_dim"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    dim_builder db(0, 0, 20, "20.0", 120, 95);
    db.d->associative = r.associative;
    // The texts are freed and ntext set to 0 together, so that the count never covers a released
    // block.
    if (!r.texts) {
      free_dim2_texts(&db.d->text[0]);
      db.d->ntext = 0;
    }
    if (r.line) {
      db.graphic(0, 0)->dim_graphics.dim_line = {{110, 90}, {130, 90}};
      // Neither 9999 nor 9998 names an entity in the block, so the associative attempt has datums
      // but cannot resolve them.
      db.datums({{9999, 3, 1}, {9998, 3, 1}});
    }
    place(db, 'm');
    write_options.assoc_code = r.assoc_code;
    tag_t tag = 0;
    EXPECT_EQ(write(&tag), r.expect) << log();
    for (const char* m : r.logs) EXPECT_TRUE(logged(m)) << m;
    if (r.creator) {
      EXPECT_GT(tag, 0);
      EXPECT_TRUE(called(r.creator));
    } else {
      EXPECT_EQ(tag, 0);
    }
    // The associative attempt shows either as an NX creation call or, if it fails before reaching
    // NX, only as a log message, so both are looked for.
    const bool tried = called("UF_DRF_create_horizontal_dim") || called("UF_DRF_create_parallel_dim") ||
                       log().find("Error creating 3D associative dimension 9") != std::string::npos;
    if (r.associative == 'n' || r.assoc_code != 0) {
      EXPECT_FALSE(tried);
    }
  }
}

TEST_F(dispatch, the_default_mode_writes_drawing_dimensions_as_assorted_parts_without_trying_routes) {
  // pt_assoc is on but assoc_code is still 25497 from SetUp, and that keeps the datum and
  // created-point routes from being tried.
  write_options.pt_assoc = 1;
  dim_builder db(0, 0, 40, "40.0", 120, 95);
  db.ext(110, 60, 110, 90).ext(130, 60, 130, 90);
  db.graphic(0, 0)->dim_graphics.dim_line = {{110, 85}, {130, 85}};
  db.arrow(110, 85).arrow(130, 85);
  db.d->associative = 'y';
  db.datums({{9999, 2, 1}, {9998, 2, 1}});
  place(db);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  EXPECT_GT(tag, 0);
  EXPECT_TRUE(called("UF_DRF_create_assortpart_dim"));
  EXPECT_FALSE(route_tried());
  EXPECT_FALSE(any_call_from("UF_CURVE_create_point"));  // no datum points made
  EXPECT_FALSE(logged("<NON ASSOC>"));
  EXPECT_FALSE(logged("<DIM_INFO> - Warning"));
}

TEST_F(dispatch, an_associative_run_falls_from_the_datums_to_created_points_to_assorted_parts) {
  write_options.assoc_code = 0;
  write_options.pt_assoc = 1;
  view(3, "front", 1, 50, 0, 200, 150);
  // Feet 40 apart in the model; the GCO value 25 does not match, so the points fail too.
  dim_builder db(0, 0, 25, "25.0", 120, 95);
  db.ext(110, 60, 110, 90).ext(130, 60, 130, 90);
  db.d->associative = 'y';
  db.datums({{9999, 2, 1}, {9998, 2, 1}});
  place(db);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  EXPECT_GT(tag, 0);
  const std::string l = log();
  // Only the offsets of the messages show the order of the attempts: supplied datums, then created
  // points, then the notice, then assorted parts.
  const size_t a = l.find("Unable to create UG Associative Dimension 9 using supplied datum(s) (");
  const size_t p = l.find("Unable to create UG Associative Dimension 9 using created points as datums");
  const size_t n = l.find("Dimension will be created as a non-associative UG dimension");
  const size_t s = l.find("<INFO> - <NON ASSOC> - Creating dimension as 'Assorted Parts Dimension'");
  ASSERT_NE(a, std::string::npos) << l;
  ASSERT_NE(p, std::string::npos);
  ASSERT_NE(n, std::string::npos);
  ASSERT_NE(s, std::string::npos);
  EXPECT_LT(a, p);
  EXPECT_LT(p, n);
  EXPECT_LT(n, s);
  EXPECT_TRUE(called("UF_DRF_create_assortpart_dim"));
}

TEST_F(dispatch, forcing_non_associative_mode_holds_for_every_later_dimension) {
  write_options.assoc_code = 0;
  write_options.pt_assoc = 1;
  env("QV_UG_CREATE_NON_ASSOCIATIVE", "ON");
  dim_builder db(0, 0, 40, "40.0", 120, 95);
  db.ext(110, 60, 110, 90).ext(130, 60, 130, 90);
  db.d->associative = 'y';
  db.datums({{9999, 2, 1}, {9998, 2, 1}});
  place(db);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  // The first write stores the forced mode in the global options. That is why the second write,
  // made with the variable cleared and an associative record, still tries no route.
  EXPECT_EQ(write_options.assoc_code, 25497);
  env("QV_UG_CREATE_NON_ASSOCIATIVE", nullptr);
  ASSERT_EQ(write(&tag), 0);
  EXPECT_FALSE(route_tried());
  EXPECT_FALSE(logged("<DIM_INFO> - Warning"));
  EXPECT_TRUE(called("UF_DRF_create_assortpart_dim"));
}

TEST_F(dispatch, a_text_dimension_nx_makes_nothing_of_fails_unless_its_texts_are_empty) {
  // Only a dimension line: neither a note nor a label; NX refuses the assorted part.
  struct row {
    const char* text;
    int expect;
    const char* message;
  } rows[] = {{"", 0, "Warning - Dimension 9 is a text dim with no text"},
              {"T", -1, "Error - Creating UG Non-associative Dimension 9"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    dim_builder db(0, 0, 0, "", 120, 95);
    make_text(db, r.text);
    db.graphic(0, 0)->dim_graphics.dim_line = {{100, 90}, {140, 90}};
    place(db);
    // Makes the assorted-parts call fail, so the result depends on the text alone: an empty one is
    // a warning with status 0, "T" an error with -1. The tag is 0 in both cases, so status 0 does
    // not promise an object.
    ASSERT_EQ(nxk_fault("UF_DRF_create_assortpart_dim", 1, 1, 1), 0);
    tag_t tag = 0;
    EXPECT_EQ(write(&tag), r.expect) << log();
    EXPECT_EQ(tag, 0);
    EXPECT_TRUE(logged(r.message));
    EXPECT_TRUE(called("UF_DRF_create_assortpart_dim"));
    // Removes the fault so that it does not carry over into the next row or a later test.
    nxk_clear_faults();
  }
}

TEST_F(dispatch, a_drawing_text_without_graphics_is_a_note) {
  dim_builder db(0, 0, 0, "", 120, 95);
  make_text(db, "HELLO");
  place(db);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  EXPECT_GT(tag, 0);
  EXPECT_TRUE(called("UF_DRF_create_note"));
  EXPECT_FALSE(called("UF_DRF_create_label"));
}

TEST_F(dispatch, a_framed_label_that_no_label_writer_takes_becomes_one_coloured_assorted_part) {
  write_options.assoc_code = 0;
  dim_builder db(0, 0, 0, "", 150, 100);
  make_text(db, "A1");
  db.d->text[0]->stxt[0]->frame = dimtext::frame(0);
  db.d->text[0]->stxt[0]->origin_in_use = 0;
  // Two leaders on one vertical line with horizontal text: no label; a relative first
  // sub-text: no frame-graphics label either.
  leader(db, 140, 100, 140, 80);
  leader(db, 140, 80, 140, 60);
  frame_line(db, 145, 95, 165, 95);
  frame_line(db, 165, 95, 165, 105);
  place(db);
  // The attribute carries colour 11, which is read back from the NX object below to show that the
  // fallback object gets the entity's colour too.
  ASSERT_EQ(add_colour_attr(b(), kDim, 5, 11), 0);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  EXPECT_GT(tag, 0);
  EXPECT_TRUE(logged("<DIM_INFO> - Label with vertical leaders => Assorted Parts"));
  EXPECT_TRUE(logged("<INFO> - <NON ASSOC> - Creating label as 'Assorted Parts Dimension'"));
  EXPECT_TRUE(logged("Error processing label, expecting absolute origins"));
  // The label fallback already made the object, so the general dimension fallback must not make a
  // second one.
  EXPECT_EQ(count_calls("UF_DRF_create_assortpart_dim"), 1);
  EXPECT_FALSE(called("UF_DRF_create_label"));
  EXPECT_FALSE(logged("Creating dimension as 'Assorted Parts Dimension'"));
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(tag, &props), 0);
  EXPECT_EQ(props.color, 11);
  // With frame graphics asked for, the frame-graphics writer is not tried.
  env("QVL_USE_FRAME_GRAPHICS", "1");
  ASSERT_EQ(write(&tag), 0);
  // The run log spans both writes, so a count still at 1 means the second write did not reach the
  // frame-graphics writer. The call log was cleared, so its count of 1 belongs to the second
  // write.
  EXPECT_EQ(occurrences("expecting absolute origins"), 1);
  EXPECT_EQ(count_calls("UF_DRF_create_assortpart_dim"), 1);
}

TEST_F(dispatch, a_label_with_a_leader_and_an_arrow_is_an_nx_label) {
  dim_builder db(0, 0, 0, "", 150, 100);
  make_text(db, "LBL");
  leader(db, 148, 100, 120, 80);
  db.arrow(120, 80);
  place(db);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  EXPECT_GT(tag, 0);
  EXPECT_TRUE(called("UF_DRF_create_label"));
  EXPECT_FALSE(called("UF_DRF_create_assortpart_dim"));
  EXPECT_FALSE(called("UF_DRF_set_object_preferences"));
  // The label's own preferences written back onto it when asked.
  env("QV_REAPPLY_LABEL_PREFS", "1");
  ASSERT_EQ(write(&tag), 0);
  // The preferences have to be read after the label exists and before they are set, or they would
  // not be the label's own; the call positions prove that order.
  const int asked = call_index("UF_DRF_ask_object_preferences");
  EXPECT_GT(asked, call_index("UF_DRF_create_label"));
  EXPECT_GT(call_index("UF_DRF_set_object_preferences"), asked);
  env("QV_REAPPLY_LABEL_PREFS", nullptr);
}

TEST_F(dispatch, framed_blocks_a_line_apart_merge_with_the_upper_first) {
  // Makes a block at x 50 with one sub-text, whose frame lets the block take part in a merge.
  auto framed = [](const char* text, double y) {
    gco::stxt* s = dimtext::stxt(text, 1, 0, 0, 0, 3.5);
    s->frame = dimtext::frame(0);
    return dimtext::block({s}, 50, y);
  };
  dimtext::dim lower_first;
  lower_first.add(framed("LOW", 10));
  lower_first.add(framed("UP", 15));
  lower_first.add(framed("FAR", 80));
  ASSERT_EQ(merge_framed_text_blocks(lower_first.d), 0);
  ASSERT_EQ(lower_first.d->ntext, 2);
  const gco::Gco_char_block2* t = lower_first.d->text[0];
  ASSERT_EQ(t->nstxt, 2);
  EXPECT_EQ(t->stxt[0]->string->gco_chars[0], 'U');
  EXPECT_EQ(t->stxt[0]->nline, 1);
  EXPECT_EQ(t->stxt[1]->string->gco_chars[0], 'L');
  EXPECT_EQ(t->stxt[1]->nline, 2);
  EXPECT_DOUBLE_EQ(t->origin[1], 10.0);  // the lower block's
  EXPECT_EQ(lower_first.d->text[1]->stxt[0]->string->gco_chars[0], 'F');
  EXPECT_TRUE(logged("Merge frame 0 and 1 for dim2"));

  // A block with an unframed sub-text, or one too far across, stays as it is.
  dimtext::dim apart;
  apart.add(framed("A", 10));
  apart.add(framed("B", 10))->origin[0] = 60;  // 10 across, wider than 2.8
  gco::Gco_char_block2* mixed = apart.add(framed("C", 14));
  // The block at y 14 is only 4 above the first, so it is the unframed sub-text that keeps it out
  // of the merge.
  append_dim2_stxt(mixed, dimtext::stxt("D"));
  ASSERT_EQ(merge_framed_text_blocks(apart.d), 0);
  EXPECT_EQ(apart.d->ntext, 3);
}

TEST_F(dispatch, the_leader_stub_is_the_leader_reaching_farthest_from_the_symbol) {
  dim_builder db(0, 0, 0, "", 200, 200);
  make_text(db, "X");
  db.d->text[0]->origin[0] = 500;  // a text anchor far away plays no part
  leader(db, 100, 100, 120, 100);  // starts at the symbol
  leader(db, 120, 100, 120, 130);  // far end 36.1 from it
  leader(db, 120, 100, 125, 105);  // far end 26.9 from it
  db.arrow(100, 100);
  place(db);
  ASSERT_EQ(set_leader_stub_ug(b(), kDim), 0);
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char r[32], dia[32];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, r, dia), 0);
  // The chosen leader runs from (120, 100) to (120, 130), so the stub is its length, 30, and not
  // the distance of about 36.1 from the symbol.
  EXPECT_NEAR(mpr[9], 30.0, 1e-9);

  // A horizontal stub the text stands across is no stub; one leader sets nothing.
  dim_builder across(0, 0, 0, "", 110, 100);
  make_text(across, "X");
  across.d->text[0]->stxt[0]->origin_in_use = 1;
  // The text starts at x 110 on y 100, between the ends of the horizontal leader from 100 to 120.
  across.d->text[0]->stxt[0]->origin = {110, 100};
  leader(across, 100, 100, 120, 100);
  leader(across, 120, 100, 150, 60);
  place(across);
  ASSERT_EQ(set_leader_stub_ug(b(), kDim), 0);
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, r, dia), 0);
  // The first record set this preference to 30, so reading 0 shows that the call clears an earlier
  // stub when it finds none.
  EXPECT_EQ(mpr[9], 0.0);
}

}  // namespace
