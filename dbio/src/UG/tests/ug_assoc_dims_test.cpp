// Associative dimensions on written geometry: datum objects, end tries checked against the
// GCO value, refusals that steer the dispatcher, model text planes and drawing views.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbio/src/UG/dimensions/assoc_dims.h"
#include "framework/options.h"
#include "gco/records/drawing.h"
#include "gco/records/graphics.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

// Both ends travel in one array hung on the first item; the second item carries only its mode.
// Equal ends are allowed: point() and arc() pass the same position twice to get a string of zero
// length.
gco::string* gco_line(double x1, double y1, double x2, double y2) {
  const double p[6] = {x1, y1, 0, x2, y2, 0};
  gco::string_item items[2];
  items[0].mode = 302;
  items[0].points = p;
  items[1].mode = 304;
  return create_string(items, 2);
}

// One datum of a dimension. he_id is the gco id of the geometry (2), not its slot id (12). In the
// tests below type 3 goes with lines, 5 with arcs and 2 with points. For dim_point, 1 on a line
// starts from its first end, while on an arc -1 gives the centre and 0 a tangency.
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
  // The value and datum arrays are sized from the vectors, so nvals and ndatum must stay equal to
  // those lengths.
  d->value = new double[values.size()];
  for (size_t i = 0; i < values.size(); ++i) d->value[i] = values[i];
  d->appearance = new gco::dim2_appearance;
  d->appearance->first_value = new gco::dim2_value_block;
  d->appearance->first_value->linear_precision = 1;
  std::strcpy(d->appearance->first_value->units, "MM");
  // A null text leaves the dimension without any text block.
  if (text) {
    gco::Gco_char_block2* t = dimtext::block({dimtext::stxt(text)}, x, y, 'l', 'b', 0.0, 1);
    for (int i = 0; i < 3; ++i) t->orient[i][i] = 1;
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
  // File order is kept, so index 0 is the first dimension written to the part.
  std::vector<std::vector<std::string>> out;
  for (const nxk_prt_record& r : records)
    if (r.kind == "D") out.push_back(r.fields);
  return out;
}

// Each test pairs NX objects in a new part with GCO records in blk. The tie between the two is the
// slot's second_id, which holds the NX tag; geometry must therefore be placed through line(),
// point() or arc() before the dimension that refers to it is made.
struct assoc_base : ug_fixture {
  tag_t part = 0;
  // Held by pointer because a fixture_block can be neither copied nor assigned: a test that needs
  // an empty block replaces the whole object.
  std::unique_ptr<ugtest::fixture_block> blk = std::make_unique<ugtest::fixture_block>();
  dimtext::text_state state;
  gco_block* b() { return &blk->b; }
  static constexpr int kDim = 9;
  void SetUp() override {
    ug_fixture::SetUp();
    // The options and the non-associative ids live outside the fixture, so they are set here for
    // every test instead of being carried over from the one before.
    write_options.dim_diags = 0;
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
    // put() returns the slot, which lets the NX tag be stored as second_id in the same statement.
    blk->put(gco_id, id, GCO_STRING, gco_line(x1, y1, x2, y2), realm).second_id = static_cast<int>(t);
    return t;
  }
  // The GCO side of a point is a string whose two ends coincide.
  tag_t point(int gco_id, int id, double x, double y, char realm = 'm') {
    const double p[3] = {x, y, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_point(p, &t), 0);
    blk->put(gco_id, id, GCO_STRING, gco_line(x, y, x, y), realm).second_id = static_cast<int>(t);
    return t;
  }
  tag_t arc(int gco_id, int id, double cx, double cy, double r) {
    nx_curve_arc a;
    a.arc_center[0] = cx;
    a.arc_center[1] = cy;
    a.radius = r;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(UF_CSYS_create_matrix(identity, &a.matrix_tag), 0);
    a.start_angle = 0;
    a.end_angle = 2 * 3.14159265358979323846;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_arc(&a, &t), 0);
    blk->put(gco_id, id, GCO_STRING, gco_line(cx + r, cy, cx + r, cy), 'm').second_id =
        static_cast<int>(t);
    return t;
  }
  // Slot kDim (9) lies above the gco ids the tests give to geometry, so the block's count becomes
  // 10 here.
  gco::dimension2* put_dim(gco::dimension2* d, char realm = 'm') {
    blk->put(kDim, 90, GCO_DIMENSION2, d, realm);
    return d;
  }
  // Saves the part and reads the file again, so the checks see what was written and not what the
  // session holds.
  std::vector<std::vector<std::string>> saved() {
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> r;
    EXPECT_EQ(read_prt(path("m.prt"), &r), 0);
    return saved_dims(r);
  }
  static int count_calls(const std::string& routine) {
    int n = 0;
    for (const std::string& r : routines()) n += r == routine;
    return n;
  }
  // The comma-separated arguments of a logged call.
  static std::vector<std::string> fields(const std::string& args) {
    // Starting with one empty field means that "7, 1, 2" gives three fields and an empty text
    // gives one. Spaces are dropped wherever they stand.
    std::vector<std::string> out(1);
    for (char c : args) {
      if (c == ',') out.emplace_back();
      else if (c != ' ') out.back() += c;
    }
    return out;
  }
};

struct assoc_model : assoc_base {
  // Call put_dim() first: the dimension is looked up at kDim, and the block's count is passed
  // along with it.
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
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs_before), 0);
  // Drops the calls made while setting up, so that the counts below belong to the dimension alone.
  nxk_clear_calls();
  tag_t tag = 0;
  ASSERT_EQ(make(&tag), 0);
  EXPECT_GT(tag, 0);
  const std::vector<std::string> made = args_of("UF_DRF_create_horizontal_dim");
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(count_calls("UF_OBJ_delete_object"), 2);  // the wrong dimension and the csys
  EXPECT_TRUE(called("uc6401"));
  EXPECT_TRUE(logged("UC6401 for " + std::to_string(tag) + " - return code 0"));
  tag_t wcs_after = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs_after), 0);
  // The work coordinate system must be the same object as before, although a csys was made and
  // deleted on the way.
  EXPECT_EQ(wcs_after, wcs_before);
  const auto dims = saved();
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0][1], "1");  // horizontal
  EXPECT_NEAR(std::stod(dims[0][3]), 30.0, 1e-9);  // |30 - 0|
}

TEST_F(assoc_model, datum_objects_from_one_or_two_datums_arcs_and_tangency) {
  // One case: the datums given, and the NX routine and object modifiers they must lead to. The
  // values follow from the geometry: the line is 50 long (30, 40), the arc centre is 40 - 10 = 30
  // from the point, and the far tangent is 40 - 5 = 35 from it, where the near one would give 25.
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
    // Gco ids are reused from row to row, so each row starts with an empty block. The NX part is
    // shared, and its objects pile up.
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
    // The last call counts, since earlier tries may have been deleted. Its fields are tag, kind
    // and modifier of object 0, then the same for object 1.
    const std::vector<std::string> f = fields(calls.back());
    ASSERT_GE(f.size(), 6u);
    // Both objects carry the same tag exactly when there is a single datum or both datums name one
    // entity.
    EXPECT_EQ(f[0] == f[3], r.datums.size() == 1 || r.datums[0].he_id == r.datums[1].he_id);
    EXPECT_EQ((std::vector<std::string>{f[1], f[2], f[4], f[5]}),
              (std::vector<std::string>{std::to_string(r.kinds[0]), std::to_string(r.kinds[1]),
                                        std::to_string(r.kinds[2]), std::to_string(r.kinds[3])}));
    if (r.datums[0].he_id == 4) {
      // The last row gives the arc datum as type 2, so this also shows that the type is rewritten
      // to 5.
      EXPECT_EQ(d->datum[0]->type, 5);  // kept in the record
    }
  }
}

}  // namespace
