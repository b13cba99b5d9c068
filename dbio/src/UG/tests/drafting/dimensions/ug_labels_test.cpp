// Labels and GD&T symbols: which text annotations the label writer refuses (so the
// dimension writer falls back), and the NX label or symbol it makes: rows, origin less the
// drawing corner, attach type and the text-above-leader option, read from the saved part.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/labels.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf_drafting.h"
#include "ug_dim_frames_fixture.h"
#include "ug_pt_assoc_fixture.h"

namespace {

using ptassoc::dim_builder;

// Pi/2 cut after eleven decimals, about 5e-12 short, so the base angle the tests hand to the
// writer is close to vertical but not exactly pi/2.
constexpr double kHalfPi = 1.57079632679;

// What the saved part holds of a label or symbol: kind, origin, rows and ints.
struct saved_drf {
  int kind = 0;
  double origin[3] = {0, 0, 0};
  std::vector<std::string> rows;
  // In these tests the first int is the attach type: 1 when the label hangs on a datum, 2 when it
  // stands at the drawing position.
  std::vector<int> ints;
  std::vector<std::string> datum;  // the first datum: object, view, assoc, modifier, object2, x, y
};

// A test calls text() first, since gline() and write() work on the dimension it leaves in db.
// Shapes are added next, then write() runs the label writer, and saved() reads the result back
// from the part file.
struct labels : ptassoc::pt_fixture {
  void SetUp() override {
    pt_fixture::SetUp();
    drawing()->number = 1;
    // The corner that is taken off labels on the drawing: text at (150, 100) is saved at (150 -
    // 10, 100 - 5) = (140, 95).
    drawing()->extents.min_extent = {10, 5};
    // Cleared before each test, so that a value from the shell or an earlier test cannot change
    // which labels are refused.
    for (const char* v : {"QVL_MAX_NUM_LABEL_LEADERS", "QVL_MAX_NUM_FRAMES", "QVL_NO_VERT_LABEL_LEADERS",
                          "QV_TEXT_LEADER", "QVL_ATTACH_LABEL_TO_DWG_POS"})
      env(v, nullptr);
  }
  // A text annotation "text" at (150, 100) (absolute) on drawing 1, or of realm 'm'.
  dim_builder* text(const char* t = "LBL", char realm = 'd') {
    db = std::make_unique<dim_builder>(0, 0, 0, "", 150, 100);
    db->d->dim_type = 9;
    // An annotation carries no values, so the count goes to 0 and the array is released before its
    // pointer is cleared. Count and pointer have to agree.
    db->d->nvals = 0;
    delete[] db->d->value;
    db->d->value = nullptr;
    std::vector<int32_t> codes(t, t + std::string(t).size());
    set_stxt_codes(db->d->text[0]->stxt[0], static_cast<int>(codes.size()), codes.data());
    realm_ = realm;
    return db.get();
  }
  // Adds a line to the current dimension. The tests use type 2 for a leader and type 4 for a frame
  // line.
  gco::graphics* gline(int type, double x1, double y1, double x2, double y2) {
    gco::graphics* g = db->graphic(type, 0);
    g->dim_graphics.dim_line = {{x1, y1}, {x2, y2}};
    return g;
  }
  // Runs the writer on the dimension in db. The header is set after put_dim has placed the
  // dimension at kDim, and realm_id 1 matches the drawing number from SetUp. The call log is
  // cleared last, so called() and args_of() report on this write alone. A drawing_slot of -1
  // stands for no drawing.
  int write(tag_t* tag, int drawing_slot = kDrawing) {
    put_dim(*db);
    blk->hdr(kDim)->realm = realm_;
    blk->hdr(kDim)->realm_id = realm_ == 'd' ? 1 : 0;
    nxk_clear_calls();
    return wr_label_ug(b(), b()->count, kDim, drawing_slot, tag);
  }
  // The D record of the saved part's drafting object.
  saved_drf saved() {
    // The part has to be saved first, because the record is read from the file. Fields are walked
    // with a running index as the lists vary in length: the datum count is field 7, so the row
    // count is field 8 without datums and field 15 with one.
    saved_drf out;
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> all;
    EXPECT_EQ(read_prt(path("p.prt"), &all), 0);
    for (const nxk_prt_record& r : all) {
      // The part's one drafting object.
      if (r.kind != "D" || r.fields.empty()) continue;
      const std::vector<std::string>& f = r.fields;
      size_t i = 1;
      out.kind = std::stoi(f[i++]);
      i += 2;  // view, value
      for (double& o : out.origin) o = std::stod(f[i++]);
      const size_t ndatums = std::stoul(f[i++]);
      // Seven fields make one datum. Without the check the row count and rows would be copied here
      // as if they were a datum.
      if (ndatums > 0) out.datum.assign(f.begin() + static_cast<long>(i), f.begin() + static_cast<long>(i) + 7);
      i += 7 * ndatums;
      const size_t nrows = std::stoul(f[i++]);
      for (size_t k = 0; k < nrows; ++k) out.rows.push_back(f[i++]);
      const size_t napp = std::stoul(f[i++]);
      // The second field of an entry counts the values after its first two, so an entry with 3
      // values is skipped as 5 fields.
      for (size_t k = 0; k < napp; ++k) i += 2 + std::stoul(f[i + 1]);
      const size_t nints = std::stoul(f[i++]);
      for (size_t k = 0; k < nints; ++k) out.ints.push_back(std::stoi(f[i++]));
    }
    return out;
  }
  std::unique_ptr<dim_builder> db;
  // Set by text() and copied into the header by write().
  char realm_ = 'd';
};

// Each row changes a plain text in one way that must make the writer return -1 without creating a
// label or symbol in NX, which leaves the annotation to the fallback.
TEST_F(labels, shapes_that_are_no_standard_label_are_refused) {
  struct row {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and get the fixture as their
    // argument.
    void (*shape)(labels*);
    std::vector<std::pair<const char*, const char*>> env;
    const char* message;  // null: none asked for
  } rows[] = {
      {"two termination symbols",
       [](labels* f) {
         f->gline(2, 148, 100, 120, 80);
         f->db->arrow(120, 80).arrow(120, 85);
       },
       {}, nullptr},
      {"more leaders than QVL_MAX_NUM_LABEL_LEADERS",
       [](labels* f) {
         f->gline(2, 148, 100, 120, 80);
         f->gline(2, 148, 100, 130, 70);
       },
       {{"QVL_MAX_NUM_LABEL_LEADERS", "1"}}, nullptr},
      {"more frame lines than QVL_MAX_NUM_FRAMES",
       [](labels* f) {
         f->gline(2, 148, 100, 120, 80);
         // Two frame lines exceed both 1.9 and its whole part 1. A limit rounded up to 2 would let
         // them through.
         f->gline(4, 145, 95, 165, 95);
         f->gline(4, 165, 95, 165, 105);
       },
       {{"QVL_MAX_NUM_FRAMES", "1.9"}}, nullptr},
      {"vertical leaders under horizontal text",
       [](labels* f) {
         f->gline(2, 140, 100, 140, 80);
         f->gline(4, 145, 95, 165, 95);
       },
       {}, "<DIM_INFO> - Label with vertical leaders => Assorted Parts"},
      {"vertical leaders under text at 90 degrees, QVL_NO_VERT_LABEL_LEADERS set",
       [](labels* f) {
         // Turned text alone would make the vertical leader acceptable, so it is the variable that
         // causes the refusal here.
         f->db->d->text[0]->params.base_angle = kHalfPi;
         f->gline(2, 140, 100, 140, 80);
         f->gline(4, 145, 95, 165, 95);
       },
       {{"QVL_NO_VERT_LABEL_LEADERS", "1"}}, "<DIM_INFO> - Label with vertical leaders => Assorted Parts"},
      {"horizontal leaders and four frame lines",
       [](labels* f) {
         f->gline(2, 120, 80, 148, 80);
         f->gline(4, 145, 95, 165, 95);
         f->gline(4, 165, 95, 165, 105);
         f->gline(4, 165, 105, 145, 105);
         f->gline(4, 145, 105, 145, 95);
       },
       {}, "<DIM_INFO> - Surface Reference symbol ? => Assorted Parts"},
      {"blanks only",
       [](labels* f) {
         // The temporary vector lives until the end of the full expression, so its data stays
         // valid during the call.
         set_stxt_codes(f->db->d->text[0]->stxt[0], 3, std::vector<int32_t>{32, 32, 32}.data());
         f->gline(2, 148, 100, 120, 80);
       },
       {}, "<DIM_INFO> - No text in label"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    text();
    r.shape(this);
    for (const auto& [name, value] : r.env) env(name, value);
    // Starts at 9 so that the 0 expected afterwards proves the writer reset it.
    tag_t tag = 9;
    EXPECT_EQ(write(&tag), -1);
    EXPECT_EQ(tag, 0);
    if (r.message) {
      EXPECT_TRUE(logged(r.message)) << r.message;
    }
    EXPECT_FALSE(called("UF_DRF_create_label"));
    EXPECT_FALSE(called("UF_DRF_create_gdt_symbol"));
    // Unset again, or a limit would carry over into the next row.
    for (const auto& [name, value] : r.env) env(name, nullptr);
  }
}

// The counterpart of the refused rows: two leaders pass when no limit is set, and vertical ones
// pass when the text is vertical too.
TEST_F(labels, limits_unset_and_vertical_leaders_under_vertical_text_give_a_label) {
  text()->d->text[0]->params.base_angle = kHalfPi;
  gline(2, 140, 100, 140, 80);
  gline(2, 140, 80, 140, 60);
  gline(4, 145, 95, 165, 95);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  EXPECT_GT(tag, 0);
  EXPECT_TRUE(called("UF_DRF_create_label"));
}

TEST_F(labels, a_label_stands_at_its_text_less_the_drawing_corner_with_its_rows) {
  // The less-than sign opens a control code in NX text, so it must come out escaped with a dollar
  // sign in the saved row.
  text("A<B");
  gline(2, 148, 100, 120, 80);
  db->arrow(120, 80);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  ASSERT_GT(tag, 0);
  EXPECT_EQ(args_of("UF_DRF_set_text_above_leader"), (std::vector<std::string>{"0"}));
  const saved_drf s = saved();
  EXPECT_EQ(s.kind, 18);
  EXPECT_NEAR(s.origin[0], 140, 1e-9);
  EXPECT_NEAR(s.origin[1], 95, 1e-9);
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_NE(s.rows[0].find("A$<B<C><F>"), std::string::npos) << s.rows[0];
  ASSERT_FALSE(s.ints.empty());
  EXPECT_EQ(s.ints[0], 2);  // not associative: at the drawing position
  char name[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(UF_OBJ_ask_name(tag, name), 0);
  EXPECT_EQ(std::string(name), "ENT" + std::to_string(tag));
}

TEST_F(labels, an_associative_label_hangs_on_its_datum_in_the_datums_view) {
  view(3, "front", 1, 50, 0, 200, 150);
  // The arrow at (120, 60) lies on this line, which runs from x = 110 to 150 at y = 60.
  line(4, 110, 60, 150, 60, 'd', true);
  text();
  gline(2, 148, 100, 120, 60);
  db->arrow(120, 60);
  db->d->associative = 'y';
  db->datums({{104, 3, 0, 1}});
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  ASSERT_GT(tag, 0);
  EXPECT_EQ(args_of("UF_VIEW_ask_tag_of_view_name"), (std::vector<std::string>{"FRONT_1"}));
  const saved_drf s = saved();
  ASSERT_FALSE(s.ints.empty());
  EXPECT_EQ(s.ints[0], 1);
  ASSERT_EQ(s.datum.size(), 7u);
  EXPECT_NE(s.datum[0], "0");  // the line
  EXPECT_NE(s.datum[1], "0");  // its member view
  EXPECT_EQ(s.datum[2], "5");
  EXPECT_NEAR(std::stod(s.datum[5]), 120, 1e-9);  // the arrow, drawing corner kept
  EXPECT_NEAR(std::stod(s.datum[6]), 60, 1e-9);

  // A model datum whose view the block does not hold: at the drawing position.
  blk->hdr(4)->realm = 'm';
  // A new dimension is built, while the line in slot 4 keeps its changed realm. The datum now
  // names view 7 instead of 1, and the missing view is logged without failing the write.
  text();
  gline(2, 148, 100, 120, 60);
  db->arrow(120, 60);
  db->d->associative = 'y';
  db->datums({{104, 3, 0, 7}});
  ASSERT_EQ(write(&tag), 0);
  EXPECT_TRUE(logged("Error - Cannot find datum view for UG label 9"));
}

TEST_F(labels, without_symbol_or_leader_the_text_is_a_gdt_symbol_at_its_origin) {
  text("ABC");
  db->d->text[0]->stxt[0]->frame = dimtext::frame(0);
  gline(4, 145, 95, 165, 95);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  ASSERT_GT(tag, 0);
  EXPECT_TRUE(called("UF_DRF_create_gdt_symbol"));
  EXPECT_FALSE(called("UF_DRF_create_label"));
  const saved_drf s = saved();
  EXPECT_NEAR(s.origin[0], 140, 1e-9);
  EXPECT_NEAR(s.origin[1], 95, 1e-9);
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0].rfind("<&70><+>", 0), 0u) << s.rows[0];
  EXPECT_NE(s.rows[0].find("ABC<C><F><+>"), std::string::npos) << s.rows[0];
  // The closing frame code is five characters long and must end the row, after the codes that end
  // the text.
  EXPECT_EQ(s.rows[0].substr(s.rows[0].size() - 5), "<&90>") << s.rows[0];
}

TEST_F(labels, a_frame_drawn_by_graphics_becomes_frame_codes_of_one_row) {
  dimtext::dim d;
  dimframes::builder fb{d};
  dimframes::single_fcf(fb);
  d.graphic(2, 0, 20, 3, 5, -20);  // the leader
  d.d->dim_type = 10;
  // Put into the block by hand, since write() would use db, which this test does not build.
  blk->put(kDim, 90, GCO_DIMENSION2, d.d, 'd').header->realm_id = 1;
  // The block holds the dimension now, so d gives up its pointer to it.
  d.d = nullptr;
  tag_t tag = 0;
  ASSERT_EQ(wr_label_ug(b(), b()->count, kDim, kDrawing, &tag), 0) << log();
  ASSERT_GT(tag, 0) << log();
  const saved_drf s = saved();
  EXPECT_EQ(s.kind, 18);
  ASSERT_FALSE(s.rows.empty());
  const std::string& row = s.rows.back();
  EXPECT_NE(row.find("<&70><+>"), std::string::npos) << row;
  EXPECT_NE(row.find("0.1"), std::string::npos) << row;
  EXPECT_NE(row.find("<&90>"), std::string::npos) << row;
}

// Unlike the refused shapes this returns 0, so a caller has to look at the tag, which stays 0, to
// see that no label was made.
TEST_F(labels, a_block_frame_drawn_by_graphics_without_frame_lines_makes_no_label) {
  text();
  db->d->text[0]->frame = dimtext::frame(-1);
  gline(2, 148, 100, 120, 80);
  tag_t tag = 0;
  EXPECT_EQ(write(&tag), 0);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("INFO :  unsupported frame graphics in label - reverting to Assorted Part"));
  EXPECT_FALSE(called("UF_DRF_create_label"));
}

// Without a drawing there is no corner to take off, so the origin stays (150, 100). The datum's
// view cannot be found either, so the label falls back to attach type 2, and write_status stays 0.
TEST_F(labels, a_model_label_keeps_its_origin_and_loses_its_view_dependency) {
  text("M", 'm');
  // Ones on the diagonal give the text block its axes, from which the coordinate system for the
  // label is made.
  for (int i = 0; i < 3; ++i) db->d->text[0]->orient[i][i] = 1;
  gline(2, 148, 100, 120, 80);
  db->arrow(120, 80);
  // Associative with a datum that exists, but no drawing to find its view in.
  db->d->associative = 'y';
  db->datums({{21, 2, 1, 1}});
  tag_t tag = 0;
  ASSERT_EQ(write(&tag, -1), 0) << log();
  ASSERT_GT(tag, 0);
  EXPECT_TRUE(called("uc6401"));
  EXPECT_TRUE(called("UF_CSYS_set_wcs"));
  const saved_drf s = saved();
  EXPECT_NEAR(s.origin[0], 150, 1e-9);
  EXPECT_NEAR(s.origin[1], 100, 1e-9);
  ASSERT_FALSE(s.ints.empty());
  EXPECT_EQ(s.ints[0], 2);
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(labels, kwq_mode_sets_the_text_above_leader_option) {
  read_options.kwq = 1;
  env("QVL_NOPREPROCESS_LABEL", "1");
  text();
  gline(2, 148, 100, 120, 80);
  db->arrow(120, 80);
  env("QV_TEXT_LEADER", "5");
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  EXPECT_EQ(args_of("UF_DRF_set_text_above_leader"), (std::vector<std::string>{"5"}));
  // Unset so that the values below come from the geometry and not from the variable.
  env("QV_TEXT_LEADER", nullptr);

  // By where the frame lies beyond the last leader's end on the line axis.
  struct row {
    double frame_y;
    const char* expect;
  } rows[] = {{100, "3"}, {50, "7"}};
  // The leader ends at (120, 80). A frame line at y = 100 lies above that end and gives 3, one at
  // y = 50 lies below it and gives 7.
  for (const row& r : rows) {
    SCOPED_TRACE(r.expect);
    dimtext::dim d;
    d.add(dimtext::block({dimtext::stxt("T")}, 150, 100));
    d.graphic(2, 0, 150, 100, 120, 80);
    d.graphic(4, 0, 140, r.frame_y, 160, r.frame_y);
    nxk_clear_calls();
    EXPECT_EQ(set_text_leader_ug(d.d), 0);
    EXPECT_EQ(args_of("UF_DRF_set_text_above_leader"), (std::vector<std::string>{r.expect}));
  }
  // The options are global, so the mode is switched off for the tests that follow.
  read_options.kwq = 0;
}

}  // namespace
