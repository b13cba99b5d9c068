// Associative dimensions on written geometry: datum objects, end tries checked against the
// GCO value, refusals that steer the dispatcher, model text planes and drawing views.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/assoc_dims.h"
#include "dbio/src/UG/drafting/dimensions/dim_dispatch.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/records/conic.h"
#include "gco/records/drawing.h"
#include "gco/records/graphics.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

// Checks the creators of associative dimensions by pairing GCO records with NX geometry in a new
// part and comparing what comes out. Fixture helpers create an NX curve, put the matching GCO
// record in a block slot and tie the two by storing the NX tag in second_id; the dimension goes in
// slot 9 and refers to its datums by id. A test then calls make() and checks the return code, the
// logged NX calls or the dimensions read back from the saved part. Row loops replace the block but
// keep the part, so a dimension must be deleted before a later row counts saved ones.
gco::string* gco_line(double x1, double y1, double x2, double y2) {
  const double p[6] = {x1, y1, 0, x2, y2, 0};
  gco::string_item items[2];
  items[0].mode = 302;
  items[0].points = p;
  items[1].mode = 304;
  return create_string(items, 2);
}

struct datum_spec {
  int he_id;
  int type;
  int dim_point;
  int picture = 0;
};

// A dimension of one value shown with one decimal, its value text at (x, y) in the world
// XY plane (model) or on the sheet.
gco::dimension2* make_dim(int type, int sub, std::vector<double> values, const char* text,
                          std::vector<datum_spec> datums, double x = 15, double y = 10) {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = type;
  d->sub_type = sub;
  d->nvals = static_cast<int>(values.size());
  d->value_factor = 1.0;
  d->value = new double[values.size()];
  for (size_t i = 0; i < values.size(); ++i) d->value[i] = values[i];
  d->appearance = new gco::dim2_appearance;
  d->appearance->first_value = new gco::dim2_value_block;
  d->appearance->first_value->linear_precision = 1;
  std::strcpy(d->appearance->first_value->units, "MM");
  // A null text leaves the dimension without any text block, which the refusal row "no texts: no
  // plane" depends on.
  if (text) {
    gco::Gco_char_block2* t = dimtext::block({dimtext::stxt(text)}, x, y, 'l', 'b', 0.0, 1);
    // The unit matrix lays the text in the world XY plane; model dimensions take their plane from
    // the text.
    for (int i = 0; i < 3; ++i) t->orient[i][i] = 1;
    t->nlines = 1;
    append_dim2_text(d, t);
  }
  d->ndatum = static_cast<int>(datums.size());
  d->datum = new gco::dim_datum*[datums.size()];
  for (size_t i = 0; i < datums.size(); ++i) {
    d->datum[i] = new gco::dim_datum;
    d->datum[i]->he_id = datums[i].he_id;
    d->datum[i]->type = datums[i].type;
    d->datum[i]->dim_point = datums[i].dim_point;
    d->datum[i]->picture = datums[i].picture;
  }
  return d;
}

// The "D" records of the saved part, as fields.
std::vector<std::vector<std::string>> saved_dims(const std::vector<nxk_prt_record>& records) {
  // Callers read the fields by position: 1 is the kind of dimension ("1" horizontal, "7" radius),
  // 3 the measured value, 4 and 5 the origin, 7 the number of datum objects, and from 8 on come
  // seven fields for each object.
  std::vector<std::vector<std::string>> out;
  for (const nxk_prt_record& r : records)
    if (r.kind == "D") out.push_back(r.fields);
  return out;
}

struct assoc_base : ug_fixture {
  tag_t part = 0;
  // Held by pointer so that a row loop can start again with an empty block. After such a swap b()
  // returns the new block, so its result must not be kept across rows.
  std::unique_ptr<ugtest::fixture_block> blk = std::make_unique<ugtest::fixture_block>();
  dimtext::text_state state;
  gco_block* b() { return &blk->b; }
  // Slot of the dimension under test, clear of the geometry and view slots, which run from 1 to 8.
  // Expected messages such as "UG dimension 9" quote this number, so changing it means changing
  // them too.
  static constexpr int kDim = 9;
  void SetUp() override {
    ug_fixture::SetUp();
    write_options.dim_diags = 0;
    // Several tests set kwq to 1 and do not set it back, so the value has to be put to 0 again
    // before each test.
    read_options.kwq = 0;
    reset_non_assoc_ids();
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // An NX line and its GCO string at gco_id (slot id id).
  tag_t line(int gco_id, int id, double x1, double y1, double x2, double y2, char realm = 'm') {
    nx_curve_line l;
    l.start_point[0] = x1;
    l.start_point[1] = y1;
    l.end_point[0] = x2;
    l.end_point[1] = y2;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    // second_id is the link the creators follow from a GCO datum to its NX object. Without the tag
    // stored here the datum would lead to no curve.
    blk->put(gco_id, id, GCO_STRING, gco_line(x1, y1, x2, y2), realm).second_id = static_cast<int>(t);
    return t;
  }
  tag_t point(int gco_id, int id, double x, double y, char realm = 'm') {
    const double p[3] = {x, y, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_point(p, &t), 0);
    // The GCO side of a point is a line string whose two ends coincide, while the NX side is a
    // true point object. The NX object type therefore differs from that of line(), which the
    // perpendicular checks rely on.
    blk->put(gco_id, id, GCO_STRING, gco_line(x, y, x, y), realm).second_id = static_cast<int>(t);
    return t;
  }
  tag_t arc(int gco_id, int id, double cx, double cy, double r) {
    nx_curve_arc a;
    a.arc_center[0] = cx;
    a.arc_center[1] = cy;
    a.radius = r;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The arc refers to its orientation by tag, so the matrix object must exist before the arc is
    // created. The unit matrix puts the circle in the XY plane.
    EXPECT_EQ(UF_CSYS_create_matrix(identity, &a.matrix_tag), 0);
    a.start_angle = 0;
    a.end_angle = 2 * 3.14159265358979323846;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_arc(&a, &t), 0);
    gco::conic* c = create_conic(0);
    c->type = 'a';
    c->vertex[0] = cx;
    c->vertex[1] = cy;
    c->hmajor = r;
    // The conic takes the same end angle as the NX arc, a full turn in radians, so both sides
    // describe one closed circle.
    c->end_angle = a.end_angle;
    blk->put(gco_id, id, GCO_CONIC, c, 'm').second_id = static_cast<int>(t);
    return t;
  }
  // Returns the pointer it stored, so a test can go on changing the record after it is in the
  // slot: the slot refers to the same object. The realm is 'm' for model dimensions and 'd' for
  // drawing ones.
  gco::dimension2* put_dim(gco::dimension2* d, char realm = 'm') {
    blk->put(kDim, 90, GCO_DIMENSION2, d, realm);
    return d;
  }
  std::vector<std::vector<std::string>> saved() {
    // Saving first means the checks see what was written to disk rather than what a creator
    // reported. Each call saves the whole part again, so dimensions left from an earlier row would
    // be returned as well.
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> r;
    EXPECT_EQ(read_prt(path("m.prt"), &r), 0);
    return saved_dims(r);
  }
  static int count_calls(const std::string& routine) {
    int n = 0;
    // The comparison adds 0 or 1 to the count. The log runs on from the last nxk_clear_calls(), so
    // a test that wants the calls of one make() has to clear it just before.
    for (const std::string& r : routines()) n += r == routine;
    return n;
  }
  // The comma-separated arguments of a logged call.
  static std::vector<std::string> fields(const std::string& args) {
    // Starts with one empty field, so an empty argument string gives one field rather than none.
    // Spaces are dropped and empty arguments keep their place: "12, 1, 2" gives "12", "1", "2",
    // and "12,,2" gives "12", "", "2".
    std::vector<std::string> out(1);
    for (char c : args) {
      if (c == ',') out.emplace_back();
      else if (c != ' ') out.back() += c;
    }
    return out;
  }
};

struct assoc_model : assoc_base {
  int make(tag_t* tag) {
    return create_3d_associative_dimension2_ug(b(), b()->count, kDim, -1, tag);
  }
};

TEST_F(assoc_model, a_wrong_first_try_is_deleted_and_the_next_stands_with_the_gco_value) {
  // Horizontal between the first ends: 50 off the GCO 30; the second end of line 2 gives 30.
  line(2, 12, 0, 0, 10, 0);
  line(4, 14, 50, 5, 30, 20);
  put_dim(make_dim(0, 0, {30}, "30.0", {{2, 3, 1}, {4, 3, 1}}));
  tag_t wcs_before = 0;
  // The creator makes a temporary csys the WCS while it works, so the tag is taken beforehand to
  // prove that the old WCS is put back.
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs_before), 0);
  nxk_clear_calls();
  tag_t tag = 0;
  ASSERT_EQ(make(&tag), 0);
  EXPECT_GT(tag, 0);
  const std::vector<std::string> made = args_of("UF_DRF_create_horizontal_dim");
  // The first try joins x 0 with x 50 and measures 50, so it is deleted. The second joins x 0 with
  // x 30, measures the wanted 30 and stands.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(count_calls("UF_OBJ_delete_object"), 2);  // the wrong dimension and the csys
  EXPECT_TRUE(called("uc6401"));
  EXPECT_TRUE(logged("UC6401 for " + std::to_string(tag) + " - return code 0"));
  tag_t wcs_after = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs_after), 0);
  EXPECT_EQ(wcs_after, wcs_before);
  const auto dims = saved();
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0][1], "1");  // horizontal
  EXPECT_NEAR(std::stod(dims[0][3]), 30.0, 1e-9);  // |30 - 0|
}

TEST_F(assoc_model, datum_objects_from_one_or_two_datums_arcs_and_tangency) {
  struct row {
    const char* name;
    int sub;
    double value;
    std::vector<datum_spec> datums;
    const char* routine;
    std::vector<int> kinds;  // kind and modifier of object 0, then of object 1
  };
  // Line 2 from (0, 0) to (30, 40), arc 4 centred (10, 0) radius 5, point 6 at (40, 0).
  const row rows[] = {
      {"one datum: its two ends", 2, 50, {{2, 3, 0}}, "UF_DRF_create_parallel_dim", {1, 1, 1, 2}},
      {"two datums on one end: both ends", 0, 30, {{2, 3, 1}, {2, 3, 1}},
       "UF_DRF_create_horizontal_dim", {1, 1, 1, 2}},
      {"arc centre", 0, 30, {{4, 5, -1}, {6, 2, 1}}, "UF_DRF_create_horizontal_dim", {2, 0, 1, 1}},
      {"tangency on the far side", 0, 35, {{4, 5, 0}, {6, 2, 1}}, "UF_DRF_create_horizontal_dim",
       {3, 50, 1, 1}},
      {"a point datum on an arc", 0, 30, {{4, 2, -1}, {6, 2, 1}}, "UF_DRF_create_horizontal_dim",
       {2, 0, 1, 1}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    blk = std::make_unique<ugtest::fixture_block>();
    line(2, 12, 0, 0, 30, 40);
    arc(4, 14, 10, 0, 5);
    point(6, 16, 40, 0);
    char v[32];
    std::snprintf(v, sizeof v, "%.1f", r.value);
    gco::dimension2* d = put_dim(make_dim(0, r.sub, {r.value}, v, r.datums));
    nxk_clear_calls();
    tag_t tag = 0;
    ASSERT_EQ(make(&tag), 0);
    const std::vector<std::string> calls = args_of(r.routine);
    ASSERT_FALSE(calls.empty());
    // The last logged call is the try that stood, since make() has returned 0. Its arguments begin
    // with object, kind and modifier for the first datum object, then the same three for the
    // second.
    const std::vector<std::string> f = fields(calls.back());
    ASSERT_GE(f.size(), 6u);
    // Both object arguments are the same tag exactly when a single datum, or two datums with one
    // he_id, supply both ends.
    EXPECT_EQ(f[0] == f[3], r.datums.size() == 1 || r.datums[0].he_id == r.datums[1].he_id);
    EXPECT_EQ((std::vector<std::string>{f[1], f[2], f[4], f[5]}),
              (std::vector<std::string>{std::to_string(r.kinds[0]), std::to_string(r.kinds[1]),
                                        std::to_string(r.kinds[2]), std::to_string(r.kinds[3])}));
    if (r.datums[0].he_id == 4) {
      // The creator corrects the caller's record: in the row that starts with type 2 on the arc,
      // the datum type has become 5 after the call. The other arc rows have 5 from the start.
      EXPECT_EQ(d->datum[0]->type, 5);  // kept in the record
    }
  }
}


TEST_F(assoc_model, refusals_return_before_any_nx_call_or_after_all_tries) {
  struct row {
    const char* name;
    int type, sub;
    std::vector<datum_spec> datums;
    const char* text;
    int expect;
    int nx_calls;  // -1: some
    const char* message;
  };
  // Lines 2 (0,0)-(10,0) and 4 (50,5)-(30,20), point 6 at (1, 1); GCO value 99 fits no ends.
  const row rows[] = {
      {"a curve parameter as third datum of a horizontal one", 0, 0,
       {{2, 3, 1}, {4, 3, 1}, {2, 3, 7}}, "99.0", -1, 0, ""},
      // An ordinate keeps going past the check (model ordinates are then refused).
      {"a curve parameter as third datum of an ordinate", 8, 0,
       {{2, 3, 1}, {4, 3, 1}, {2, 3, 7}}, "99.0", -1, -1, ""},
      {"a drawing position as third datum of an ordinate", 8, 0,
       {{2, 3, 1}, {4, 3, 1}, {-1, 2, 1}}, "99.0", -1, -1, ""},
      {"a drawing position as third datum of a horizontal one", 0, 0,
       {{2, 3, 1}, {4, 3, 1}, {-1, 2, 1}}, "99.0", -1, 0, ""},
      {"a drawing position as second datum", 0, 0, {{2, 3, 1}, {-1, 2, 1}}, "99.0", -1, 0, ""},
      {"no texts: no plane", 0, 0, {{2, 3, 1}, {4, 3, 1}}, nullptr, -1, 0, ""},
      {"datum type 0", 0, 0, {{2, 0, 1}, {4, 3, 1}}, "99.0", -1, -1,
       "Error - Datum type UNKNOWN for UG dimension 9"},
      {"slope", 5, 0, {{2, 3, 1}, {4, 3, 1}}, "99.0", -1, -1, "- type 5 - DIM2_SLOPE"},
      {"chamfer", 6, 0, {{2, 3, 1}, {4, 3, 1}}, "99.0", -1, -1, "- type 6 - DIM2_CHAMFER"},
      {"thickness", 7, 0, {{2, 3, 1}, {4, 3, 1}}, "99.0", -1, -1, "- type 7 - DIM2_THICKNESS"},
      {"folded", 4, 0, {{2, 3, 1}, {4, 3, 1}}, "99.0", -1, -1, ""},
      {"a point first for a slanted perpendicular", 0, 4, {{6, 2, 1}, {4, 3, 1}}, "99.0", -3, -1,
       "Invalid first Object"},
      {"a linear sub-type past 5", 0, 6, {{2, 3, 1}, {4, 3, 1}}, "99.0", -1, -1,
       "Error - Dim2 Linear sub-type undefined for dimension 9"},
  };
  // The rows fall into two groups. Those with nx_calls 0 are refused from the record alone, before
  // the WCS is touched. The others get as far as the temporary csys and must clean up after
  // themselves whatever the reason for the refusal.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    blk = std::make_unique<ugtest::fixture_block>();
    line(2, 12, 0, 0, 10, 0);
    line(4, 14, 50, 5, 30, 20);
    point(6, 16, 1, 1);
    gco::dimension2* d = put_dim(make_dim(r.type, r.sub, {99}, r.text, r.datums));
    // An angle of 30 degrees lies along neither axis, which makes the perpendicular row a slanted
    // one.
    d->dim_angle = 30;
    tag_t wcs_before = 0;
    ASSERT_EQ(UF_CSYS_ask_wcs(&wcs_before), 0);
    nxk_clear_calls();
    // Starts at a value that is neither 0 nor a result, so the check below proves that a refused
    // call clears the tag itself.
    tag_t tag = 7;
    EXPECT_EQ(make(&tag), r.expect);
    EXPECT_EQ(tag, 0);
    if (r.nx_calls == 0) {
      EXPECT_TRUE(routines().empty());
    } else {
      // The temporary csys made the WCS, then the old WCS back and the csys deleted.
      const std::vector<std::string> set = args_of("UF_CSYS_set_wcs");
      ASSERT_EQ(set.size(), 2u);
      tag_t wcs_after = 0;
      ASSERT_EQ(UF_CSYS_ask_wcs(&wcs_after), 0);
      EXPECT_EQ(wcs_after, wcs_before);
      EXPECT_EQ(args_of("UF_OBJ_delete_object").back(), set.front());
    }
    if (*r.message) {
      EXPECT_TRUE(logged(r.message)) << log();
    }
    // All rows share one part, so a dimension left behind by any earlier refusal would show up
    // here too.
    EXPECT_TRUE(saved().empty());
  }
}

TEST_F(assoc_model, linear_tries_stop_at_four_or_eight_and_at_the_first_that_checks) {
  struct row {
    int sub;
    double value;
    int calls;
  };
  // Line 2 (0,0)-(10,0), line 4 (50,5)-(30,20): horizontal ends 50, 30, 40, 20; the
  // variable-axis ones (parallel) cover both orders.
  const row rows[] = {{0, 99, 4}, {0, 40, 3}, {3, 99, 8}};
  for (const row& r : rows) {
    // One number identifies the row: sub-type 3 with value 99 shows as 3099.
    SCOPED_TRACE(r.sub * 1000 + r.value);
    blk = std::make_unique<ugtest::fixture_block>();
    line(2, 12, 0, 0, 10, 0);
    line(4, 14, 50, 5, 30, 20);
    char v[32];
    std::snprintf(v, sizeof v, "%.1f", r.value);
    // A third, curve-parameter datum is dropped for variable axis.
    std::vector<datum_spec> datums = {{2, 3, 1}, {4, 3, 1}};
    // For a horizontal dimension the same third datum is a refusal before any NX call. Here the
    // eight tries still have to happen, which shows that the datum was dropped rather than
    // refused.
    if (r.sub == 3) datums.push_back({2, 3, 7});
    put_dim(make_dim(0, r.sub, {r.value}, v, datums));
    nxk_clear_calls();
    tag_t tag = 0;
    EXPECT_EQ(make(&tag), r.value == 99 ? -1 : 0);
    const char* routine = r.sub == 0 ? "UF_DRF_create_horizontal_dim" : "UF_DRF_create_parallel_dim";
    EXPECT_EQ(count_calls(routine), r.calls);
    const auto dims = saved();
    ASSERT_EQ(dims.size(), r.value == 99 ? 0u : 1u);
    if (!dims.empty()) {
      EXPECT_NEAR(std::stod(dims[0][3]), 40.0, 1e-9);  // |10 - 50|
    }
    // A refused row leaves tag at 0 and has nothing to delete.
    if (tag) UF_OBJ_delete_object(tag);  // the next row saves the same part
  }
}

TEST_F(assoc_model, datums_past_the_third_have_no_object) {
  line(2, 12, 0, 0, 10, 0);
  line(4, 14, 50, 5, 30, 20);
  line(6, 16, 0, 0, 0, 10);
  line(8, 18, 0, 0, 0, 20);
  // Made at the third datum from objects 0 and 1; the fourth is passed over.
  put_dim(make_dim(0, 0, {50, 50}, "50.0", {{2, 3, 1}, {4, 3, 1}, {6, 3, 1}, {8, 3, 1}}));
  tag_t tag = 0;
  ASSERT_EQ(make(&tag), 0);
  EXPECT_EQ(count_calls("UF_DRF_create_horizontal_dim"), 1);
  const auto dims = saved();
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_NEAR(std::stod(dims[0][3]), 50.0, 1e-9);
}

TEST_F(assoc_model, a_radius_stands_at_the_default_text_angle_and_is_deleted_off_it) {
  struct row {
    const char* name;
    bool lose_angle;  // the created dimension's text angle reads as 0
    int expect;
  } rows[] = {{"same angle", false, 0}, {"90 degrees off", true, -1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    blk = std::make_unique<ugtest::fixture_block>();
    arc(4, 14, 10, 0, 5);
    gco::dimension2* d = put_dim(make_dim(1, 0, {5}, "5.0", {{4, 5, 0}}));
    // The record holds radians and the warning reports degrees, so pi / 2 appears there as
    // 90.000000. The block is changed after put_dim(), which works because the slot shares the
    // record.
    d->text[0]->params.base_angle = 3.14159265358979323846 / 2;
    if (r.lose_angle) nxk_fault("UF_DRF_ask_object_preferences", 2, 1, 0);
    tag_t tag = 0;
    EXPECT_EQ(make(&tag), r.expect) << log();
    // The fault has to be gone before the part is saved and before the next row, which would
    // otherwise run under it as well.
    nxk_clear_faults();
    const auto dims = saved();
    ASSERT_EQ(dims.size(), r.expect == 0 ? 1u : 0u);
    if (r.expect == 0) {
      EXPECT_EQ(dims[0][1], "7");
      EXPECT_NEAR(std::stod(dims[0][3]), 5.0, 1e-9);  // the arc's radius
      UF_OBJ_delete_object(tag);
    } else {
      // The angle read back is 0 where 90 was expected, so the dimension is deleted even though
      // its value of 5 matches the arc.
      EXPECT_TRUE(logged("Warning - radial dim text angle '0.000000', expected '90.000000'"));
    }
  }
}

TEST_F(assoc_model, length_dimensions_follow_their_direction_and_trace_their_result) {
  struct row {
    double dim_angle, proj_angle;
    const char* routine;
    double value;  // closed form between (0, 0) and (30, 40)
  } rows[] = {
      {180, -90, "UF_DRF_create_horizontal_dim", 30},
      {-90, 180, "UF_DRF_create_vertical_dim", 40},
      {30, 0, "UF_DRF_create_parallel_dim", 50},
  };
  // Tracing is switched on for the loop only. The loop uses EXPECT and no ASSERT, so a failing row
  // does not return early and leave it on.
  run_options.dev_debug = 1;
  for (const row& r : rows) {
    SCOPED_TRACE(r.routine);
    blk = std::make_unique<ugtest::fixture_block>();
    line(2, 12, 0, 0, 30, 40);
    char v[32];
    std::snprintf(v, sizeof v, "%.1f", r.value);
    gco::dimension2* d = put_dim(make_dim(0, 5, {r.value}, v, {{2, 3, 1}, {2, 3, 2}}));
    d->dim_angle = r.dim_angle;
    d->proj_angle = r.proj_angle;
    nxk_clear_calls();
    tag_t tag = 0;
    EXPECT_EQ(make(&tag), 0);
    EXPECT_EQ(count_calls(r.routine), 1);
    UF_OBJ_delete_object(tag);
  }
  run_options.dev_debug = 0;
  EXPECT_TRUE(logged("DEBG : Begin create_3d_associative_dimension2_ug"));
  EXPECT_TRUE(logged("DEBG : End create_3d_associative_dimension2_ug [0]"));
}

TEST_F(assoc_model, step_text_widths_are_adjusted_once_per_dimension) {
  env("QV_ADJUST_STEP_CHAR_WIDTH", "1");
  line(2, 12, 0, 0, 10, 0);
  line(4, 14, 50, 5, 30, 20);
  put_dim(make_dim(0, 0, {30}, "30.0", {{2, 3, 1}, {4, 3, 1}}));
  // The same record is converted twice. The second pass must notice the mark left by the first, or
  // the widths would be adjusted again and a second attribute added.
  for (int call = 0; call < 2; ++call) {
    tag_t tag = 0;
    EXPECT_EQ(make(&tag), 0);
    UF_OBJ_delete_object(tag);
  }
  int first = -1, next = -1;
  ASSERT_EQ(find_attr_by_code(b(), kDim, 5430101, &first), 0);
  // The next search continues from the position of the first hit, so -1 means that no further
  // attribute with this code follows it.
  next = first;
  EXPECT_EQ(find_next_attribute(b(), kDim, 5430101, &next), -1);  // only one "adjusted"
}

TEST(assoc_text_origin, value_text_before_texts_and_lowered_rows) {
  auto with = [](std::vector<gco::Gco_char_block2*> blocks) {
    dimtext::dim d;
    for (gco::Gco_char_block2* t : blocks) d.add(t);
    // Filled with 9 so that each coordinate has to be written by the function, z included, which
    // is expected to be 0.
    double o[3] = {9, 9, 9};
    compute_3d_text_origin(d.d, o);
    return std::vector<double>{o[0], o[1], o[2]};
  };
  using dimtext::block;
  using dimtext::stxt;
  // The last value text wins over the first block.
  EXPECT_EQ(with({block({stxt("A")}, 1, 8), block({stxt("10")}, 5, 6, 'l', 'b', 0, 1),
                  block({stxt("11")}, 7, 6, 'l', 'b', 0, 1)}),
            (std::vector<double>{7, 6, 0}));
  // A before text moves x left; a diameter-like prefix on the line does too, a plain one not.
  EXPECT_EQ(with({block({stxt("10")}, 5, 6, 'l', 'b', 0, 1), block({stxt("X")}, 2, 30, 'l', 'b', 0, 6)}),
            (std::vector<double>{2, 6, 0}));
  gco::stxt* sign = stxt("xx");
  // This one character decides the case. With 133 as its second character the block at (3, 6.05)
  // counts as a prefix and x moves from 5 to 3, while the plain "xy" at the same place leaves x at
  // 5. In both cases y stays at 6 and is not taken from the prefix.
  sign->string->gco_chars[1] = 133;
  EXPECT_EQ(with({block({stxt("10")}, 5, 6, 'l', 'b', 0, 1), block({sign}, 3, 6.05)}),
            (std::vector<double>{3, 6, 0}));
  EXPECT_EQ(with({block({stxt("10")}, 5, 6, 'l', 'b', 0, 1), block({stxt("xy")}, 3, 6.05)}),
            (std::vector<double>{5, 6, 0}));
  // A lower block takes y, less half its first framed sub-text's height.
  gco::stxt* framed = stxt("T", 1, 0, 0, 0, 4.0);
  // The frame is on the second sub-text, so the unframed "L" before it is passed over when the
  // height is looked up. The result is y = 2 - 4.0 / 2 = 0.
  framed->frame = dimtext::frame(1);
  EXPECT_EQ(with({block({stxt("10")}, 5, 6, 'l', 'b', 0, 1), block({stxt("L"), framed}, 5, 2)}),
            (std::vector<double>{5, 0, 0}));
  // Basic tolerance: half the first sub-text's height down, lower blocks ignored.
  dimtext::dim basic;
  basic.add(block({stxt("10", 1, 0, 0, 0, 3.0)}, 5, 6, 'l', 'b', 0, 1));
  basic.add(block({stxt("L")}, 5, 2));
  basic.d->appearance = new gco::dim2_appearance;
  basic.d->appearance->first_value = new gco::dim2_value_block;
  // Tolerance type 9 is the basic case. With a sub-text height of 3.0 the origin drops to 6 - 3.0
  // / 2 = 4.5, and the block at y 2 no longer counts.
  basic.d->appearance->first_value->tolerance_type = 9;
  double o[3];
  compute_3d_text_origin(basic.d, o);
  EXPECT_EQ((std::vector<double>{o[0], o[1], o[2]}), (std::vector<double>{5, 4.5, 0}));
}

TEST_F(assoc_model, perpendicular_first_objects_are_anything_but_points_and_arcs) {
  const tag_t l = line(2, 12, 0, 0, 10, 0);
  const tag_t p = point(4, 14, 1, 1);
  const tag_t a = arc(6, 16, 0, 0, 2);
  int type = 0;
  EXPECT_TRUE(check_perp_object_ug(3, l, &type));
  EXPECT_EQ(type, UF_line_type);
  // The same line that passes in mode 3 is refused in mode 2, so the answer depends on the mode as
  // well as on the object.
  EXPECT_FALSE(check_perp_object_ug(2, l, &type));  // another mode
  EXPECT_FALSE(check_perp_object_ug(3, p, &type));
  // The type is reported for a refused object too, so a caller can tell what it was given.
  EXPECT_EQ(type, UF_point_type);
  EXPECT_FALSE(check_perp_object_ug(3, a, &type));
  EXPECT_FALSE(check_perp_object_ug(3, 123456, &type));  // no such object
  EXPECT_FALSE(check_perp_object_ug(3, NULL_TAG, &type));
  EXPECT_TRUE(logged("Error - datum object tag is NULL_TAG"));
}

// Returns a new[] copy including the terminating zero, since the name fields of the records are
// plain char pointers and need storage of their own.
char* dup(const char* s) {
  char* out = new char[std::strlen(s) + 1];
  std::strcpy(out, s);
  return out;
}

// A sheet SHEET1 (GCO drawing 1, id 21, lower-left extent (10, 5)) with member view
// FRONT_D@3 of GCO view 3 (id 23, "front", number 1); drawing lines 2 (id 12) and 4 (id 14).
struct assoc_drawing : assoc_base {
  tag_t sheet = 0, member = 0;
  // Receives a changed copy of the dimension when the creator needs one, and stays null otherwise.
  // It is separate from the record in the slot.
  gco::dimension2* holder = nullptr;
  int frame[3] = {0, 0, 0};
  void SetUp() override {
    // The base set-up creates the part, which has to exist before a drawing or a member view can
    // be added to it.
    assoc_base::SetUp();
    nx_drawing_info info;
    info.size_state = UF_DRAW_METRIC_SIZE;
    info.size_code = 4;
    ASSERT_EQ(UF_DRAW_create_drawing("SHEET1", &info, &sheet), 0);
    tag_t front = 0;
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &front), 0);
    nx_view_info vi;
    UF_DRAW_initialize_view_info(&vi);
    const double ref[2] = {100, 100};
    ASSERT_EQ(UF_DRAW_import_view_nocheck(sheet, front, ref, &vi, &member), 0);
    ASSERT_EQ(UF_VIEW_rename(member, "FRONT_D@3"), 0);
    // Comes last because the slots store the tags of the sheet and the member view.
    sheet_slots();
  }
  void TearDown() override {
    free_dimension2(&holder);  // the caller's to free
    assoc_base::TearDown();
  }
  // Fills the current block and must be called again after each swap of blk. The sheet and member
  // view are reused through their tags, while the two lines are created anew in the part.
  void sheet_slots() {
    auto* d = new gco::drawing;
    d->name = dup("sheet1");
    // The lower-left corner is subtracted from positions on the sheet, and it is not (0, 0) so
    // that a forgotten subtraction shows in the saved origin.
    d->extents.min_extent = {10, 5};
    d->extents.max_extent = {400, 300};
    blk->put(1, 21, GCO_DRAWING, d, 'd').second_id = static_cast<int>(sheet);
    auto* v = new gco::view;
    v->name = dup("front");
    // Datums and dimensions find their view by this number, not by the slot: picture_number 1
    // leads to slot 3.
    v->number = 1;
    blk->put(3, 23, GCO_VIEW, v, 'd').second_id = static_cast<int>(member);
    line(2, 12, 0, 0, 10, 0, 'd');
    line(4, 14, 50, 5, 30, 20, 'd');
  }
  int make(tag_t* tag) {
    // The argument 1 is the slot of the drawing the dimension belongs to.
    return create_associative_dimension2_ug(b(), b()->count, kDim, 1, tag, &holder, frame);
  }
  // The horizontal dimension of 30 between the drawing lines (he_id: slot ids), value text
  // at (100, 50) on the sheet.
  gco::dimension2* horizontal(int picture = 0) {
    gco::dimension2* d = make_dim(0, 0, {30}, "30.0", {{12, 3, 1, picture}, {14, 3, 1, picture}},
                                  100, 50);
    d->text[0]->stxt[0]->origin_in_use = 1;
    d->text[0]->stxt[0]->origin = {100, 50};
    d->picture_number = 1;
    return put_dim(d, 'd');
  }
};

TEST_F(assoc_drawing, a_wrong_first_try_is_deleted_and_the_next_stands_at_the_sheet_origin) {
  horizontal();
  nxk_clear_calls();
  tag_t tag = 0;
  ASSERT_EQ(make(&tag), 0);
  EXPECT_GT(tag, 0);
  EXPECT_EQ(count_calls("UF_DRF_create_horizontal_dim"), 2);
  // Only the wrong first try is deleted. The model creator deletes a csys as well, so its count
  // for the same geometry is 2.
  EXPECT_EQ(count_calls("UF_OBJ_delete_object"), 1);
  EXPECT_EQ(args_of("UF_VIEW_ask_tag_of_view_name").front(), "SHEET1@0");
  EXPECT_EQ(args_of("UF_DRAW_set_display_state").front(), "2");
  const auto dims = saved();
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0][1], "1");
  EXPECT_NEAR(std::stod(dims[0][3]), 30.0, 1e-9);
  // (100, 50) less the drawing's lower-left (10, 5).
  EXPECT_NEAR(std::stod(dims[0][4]), 90.0, 1e-9);
  EXPECT_NEAR(std::stod(dims[0][5]), 45.0, 1e-9);
}

TEST_F(assoc_drawing, listed_ids_are_refused_in_kwq_mode_only) {
  env("QV_NON_ASSOC_IDS", "12 40 7");
  gco::dimension2* d = horizontal();
  (void)d;
  // put_dim() gives the slot the id 90, so it is changed to 40, the middle entry of the list. The
  // match is made on this id and not on slot 9.
  blk->b.slots[kDim].id = 40;
  tag_t tag = 0;
  EXPECT_EQ(make(&tag), 0);  // outside KWQ mode the list is not read
  UF_OBJ_delete_object(tag);
  read_options.kwq = 1;
  nxk_clear_calls();
  EXPECT_EQ(make(&tag), -2);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(routines().empty());
  EXPECT_TRUE(logged("<INFO> - Dim gco id 9 (he_id 40) to be processed as NON ASSOC"));
  // Reading the list must leave the environment string whole, because splitting it in place would
  // cut it off after the first id.
  EXPECT_STREQ(std::getenv("QV_NON_ASSOC_IDS"), "12 40 7");
}

TEST_F(assoc_drawing, datum_views_sheet_member_and_shared) {
  struct row {
    const char* name;
    const char* use_dim_view;  // QV_USE_DIM_VIEW_FOR_DATUM
    const char* member_name;
    char realm0;
    int picture_number;
    int expect;
    const char* view_asked;  // second view name asked, "" none
    const char* message;
  };
  const row rows[] = {
      {"drawing datums of picture 0: the sheet view", nullptr, "FRONT_D@3", 'd', 1, 0, "", ""},
      {"unless the dimension's view is wanted", "1", "FRONT_D@3", 'd', 1, 0, "FRONT_D@3", ""},
      {"a name without the suffix", "1", "FRONT3", 'd', 1, -2, "",
       "Error in finding view name for dimension 9 in dwg 1"},
      {"another name with the suffix", "1", "FRONTX_D@3", 'd', 1, -2, "",
       "Error in finding view name for dimension 9 in dwg 1"},
      {"a model datum without a view", nullptr, "FRONT_D@3", 'm', 7, -1, "",
       "Error - Cannot find datum view for UG dimension 9"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    env("QV_USE_DIM_VIEW_FOR_DATUM", r.use_dim_view);
    // The member view keeps its tag and changes only its name. The view is thus still reachable
    // from slot 3, and the row tests whether the name is accepted.
    ASSERT_EQ(UF_VIEW_rename(member, r.member_name), 0);
    blk = std::make_unique<ugtest::fixture_block>();
    sheet_slots();
    // Only the first datum changes its realm. With 'm' and picture 0 it depends on the dimension's
    // own view, and as no view has number 7 the result is -1.
    blk->hdr(2)->realm = r.realm0;
    gco::dimension2* d = horizontal();
    d->picture_number = r.picture_number;
    nxk_clear_calls();
    tag_t tag = 0;
    EXPECT_EQ(make(&tag), r.expect);
    const std::vector<std::string> asked = args_of("UF_VIEW_ask_tag_of_view_name");
    if (*r.view_asked) {
      ASSERT_FALSE(asked.empty());
      // The first name asked for shows which view was chosen for the datums: the sheet view
      // SHEET1@0 or the member view.
      EXPECT_EQ(asked.front(), r.view_asked);
    } else if (r.expect == 0) {
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked.front(), "SHEET1@0");
    }
    if (*r.message) {
      EXPECT_TRUE(logged(r.message)) << log();
    }
    if (tag) UF_OBJ_delete_object(tag);
  }
}

TEST_F(assoc_drawing, a_model_second_datum_shares_the_first_datum_view) {
  blk->hdr(4)->realm = 'm';
  gco::dimension2* d = horizontal();
  // This number is enough to refuse a dimension whose first datum is a model one. Here the first
  // datum is a drawing one and gets the sheet view, and the second takes over that view instead of
  // looking for its own.
  d->picture_number = 7;  // no such view
  tag_t tag = 0;
  ASSERT_EQ(make(&tag), 0);
  const std::vector<std::string> made = args_of("UF_DRF_create_horizontal_dim");
  ASSERT_FALSE(made.empty());
  const auto dims = saved();
  ASSERT_EQ(dims.size(), 1u);
  // Datum objects: count, then (object, view, assoc, modifier, object2, x, y) each.
  const auto& f = dims[0];
  // Two objects of seven fields each after the first eight make 8 + 2 * 7 = 22. The view is the
  // second field of each group, hence positions 9 and 16.
  ASSERT_GE(f.size(), 22u);
  EXPECT_EQ(f[7], "2");
  EXPECT_EQ(f[9], f[16]);
  EXPECT_NE(f[9], "0");
}

TEST_F(assoc_drawing, split_dimension_lines_with_a_gap_go_non_associative_in_kwq_mode) {
  read_options.kwq = 1;
  // With a limit of one dimension line, the two lines below are enough to bring on the check for
  // gaps.
  env("QVL_MAX_NUM_DIM_LINE", "1");
  env("QVL_NO_SUFFIX_PROCESS", "1");
  struct row {
    const char* name;
    double gap;
    int expect;
  } rows[] = {{"touching", 0, 0}, {"a gap", 10, -2}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    blk = std::make_unique<ugtest::fixture_block>();
    sheet_slots();
    gco::dimension2* d = horizontal();
    dimtext::dim holder_of_lines;
    // The gap is split evenly around x = 100. For 10 the lines end at 95 and start again at 105;
    // for 0 both meet at 100.
    holder_of_lines.graphic(0, 0, 60, 55, 100 - r.gap / 2, 55);
    holder_of_lines.graphic(0, 0, 100 + r.gap / 2, 55, 140, 55);
    d->ngraphics = holder_of_lines.d->ngraphics;
    d->graphics = holder_of_lines.d->graphics;
    // The graphics now belong to the dimension, so the helper is emptied and no longer refers to
    // them when it goes out of scope.
    holder_of_lines.d->ngraphics = 0;
    holder_of_lines.d->graphics = nullptr;
    tag_t tag = 0;
    EXPECT_EQ(make(&tag), r.expect) << log();
    EXPECT_TRUE(logged(r.expect == -2 ? "Split dim line (2) with gaps ==> Assorted Part"
                                      : "Split dim line (2) with NO gaps"));
    if (tag) UF_OBJ_delete_object(tag);
  }
}

TEST_F(assoc_drawing, datums_in_two_member_views_of_a_master_model_drawing_are_refused) {
  read_options.kwq = 1;
  env("QV_MASTER_MODEL", "1");
  env("QVL_NO_SUFFIX_PROCESS", "1");
  tag_t top = 0, second = 0;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top), 0);
  nx_view_info vi;
  UF_DRAW_initialize_view_info(&vi);
  const double ref[2] = {300, 100};
  ASSERT_EQ(UF_DRAW_import_view_nocheck(sheet, top, ref, &vi, &second), 0);
  ASSERT_EQ(UF_VIEW_rename(second, "TOP_D@4"), 0);
  auto* v = new gco::view;
  v->name = dup("top");
  v->number = 2;
  // The view sits in slot 5 although its name ends in @4, and the expected lookups still include
  // TOP_D@4, since second_id leads to the view.
  blk->put(5, 25, GCO_VIEW, v, 'd').second_id = static_cast<int>(second);
  blk->hdr(2)->realm = 'm';
  blk->hdr(4)->realm = 'm';
  gco::dimension2* d = horizontal();
  // The pictures match the numbers of the two view records, so each datum resolves to a different
  // member view.
  d->datum[0]->picture = 1;
  d->datum[1]->picture = 2;
  nxk_clear_calls();
  tag_t tag = 0;
  // The code -99 is distinct from the -1 and -2 of other refusals, which lets a caller treat this
  // case differently. Both views are looked up first, and no dimension is created.
  EXPECT_EQ(make(&tag), -99);
  EXPECT_EQ(tag, 0);
  EXPECT_FALSE(called("UF_DRF_create_horizontal_dim"));
  const std::vector<std::string> asked = args_of("UF_VIEW_ask_tag_of_view_name");
  EXPECT_EQ(asked, (std::vector<std::string>{"FRONT_D@3", "TOP_D@4"}));
}

TEST_F(assoc_drawing, the_suffix_copy_goes_to_the_callers_holder_and_the_slot_keeps_its_record) {
  read_options.kwq = 1;
  gco::dimension2* d = horizontal();
  gco::Gco_char_block2* suffix =
      dimtext::block({dimtext::stxt("+0.1", 1, 1, 108, 50, 2.5)}, 108, 50, 'l', 'b', 0, 5);
  suffix->nlines = 1;
  append_dim2_text(d, suffix);
  tag_t tag = 0;
  // The return code is left unchecked; the point is who owns which record afterwards.
  make(&tag);
  ASSERT_NE(holder, nullptr);  // freed by the fixture, as a caller does
  EXPECT_NE(holder, d);
  EXPECT_EQ(b()->slots[kDim].record, d);
  // The suffix is still the second text of the original, so the removal was done on the copy
  // alone.
  ASSERT_EQ(d->ntext, 2);
  EXPECT_EQ(d->text[1]->text_type, 5);
}

TEST_F(assoc_drawing, without_a_first_value_there_is_no_tolerance_origin) {
  read_options.kwq = 1;
  env("QVL_USE_TOL_ORIGIN", "1");
  env("QVL_NO_SUFFIX_PROCESS", "1");
  gco::dimension2* d = horizontal();
  delete d->appearance->first_value;
  // Set to null after the delete, so that later code sees an absent value and not a dangling
  // pointer.
  d->appearance->first_value = nullptr;
  tag_t tag = 0;
  ASSERT_EQ(make(&tag), 0);
  EXPECT_FALSE(logged("Tol origin"));
  const auto dims = saved();
  ASSERT_EQ(dims.size(), 1u);
  // With the tolerance origin wanted but no value block to take it from, the ordinary origin is
  // used: 100 - 10 = 90 and 50 - 5 = 45.
  EXPECT_NEAR(std::stod(dims[0][4]), 90.0, 1e-9);
  EXPECT_NEAR(std::stod(dims[0][5]), 45.0, 1e-9);
}
// Through the dimension writer's entry: the refusal ends in an assorted-parts dimension
// without the point-associative try, even with pt_assoc on.
TEST_F(assoc_drawing, in_the_dispatch_datums_in_two_views_give_assorted_parts_without_a_point_try) {
  read_options.kwq = 1;
  write_options.assoc_code = 0;
  // Point association is switched on so that the dispatcher could try it; the two log checks near
  // the end then prove that it was skipped.
  write_options.pt_assoc = 1;
  env("QV_MASTER_MODEL", "1");
  env("QVL_NO_SUFFIX_PROCESS", "1");
  tag_t top = 0, second = 0;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top), 0);
  nx_view_info vi;
  UF_DRAW_initialize_view_info(&vi);
  const double ref[2] = {300, 100};
  ASSERT_EQ(UF_DRAW_import_view_nocheck(sheet, top, ref, &vi, &second), 0);
  ASSERT_EQ(UF_VIEW_rename(second, "TOP_D@4"), 0);
  auto* v = new gco::view;
  v->name = dup("top");
  v->number = 2;
  blk->put(5, 25, GCO_VIEW, v, 'd').second_id = static_cast<int>(second);
  blk->hdr(2)->realm = 'm';
  blk->hdr(4)->realm = 'm';
  gco::dimension2* d = horizontal();
  d->datum[0]->picture = 1;
  d->datum[1]->picture = 2;
  d->associative = 'y';
  // A dimension line: without graphics the dispatch writes a note.
  d->graphics = new gco::graphics*[1];
  d->graphics[0] = new gco::graphics;
  d->graphics[0]->type = 0;
  d->graphics[0]->dim_graphics.dim_line = {{60, 45}, {140, 45}};
  d->ngraphics = 1;
  blk->rec<gco::drawing>(1)->number = 1;
  // The call below carries only the block, the count and the slot, unlike make(), which passes the
  // drawing. The dimension's realm_id and the drawing's number are therefore both set to 1 to
  // connect them.
  blk->hdr(kDim)->realm_id = 1;
  ug_entity_call call;
  call.block = b();
  call.count = b()->count;
  call.gco_id = kDim;
  nxk_clear_calls();
  tag_t tag = 0;
  // The refusal inside becomes a success here, because the dispatcher falls back to another kind
  // of dimension and returns the tag of that one.
  ASSERT_EQ(wr_dimension_ug(call, &tag), 0) << log();
  EXPECT_GT(tag, 0);
  EXPECT_TRUE(logged("<DIM_INFO> - Warning - dims with datum objects in different views are not exported")) << log();
  EXPECT_FALSE(logged("using created points as datums"));
  EXPECT_FALSE(logged("using supplied datum(s)"));
  EXPECT_TRUE(logged("<INFO> - <NON ASSOC> - Creating dimension as 'Assorted Parts Dimension'"));
  EXPECT_TRUE(called("UF_DRF_create_assortpart_dim"));
}
}  // namespace
