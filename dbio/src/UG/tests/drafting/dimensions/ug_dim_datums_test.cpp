// The kinds of a dimension's datums.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_datums.h"
#include "gco/records/dimension2.h"
#include "gco/records/graphics.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "ug_block_fixture.h"

namespace {

// Places strings, a point, a view and a dimension2 in a fixture block and asserts how the
// dimension's datums are classified. The type alone decides the angular, ordinate and unknown
// cases; with type 0 and sub_type 3 a line shared by two datums is compared with the dimension
// angle, after mapping through the view if it is a model line. The direction check is also called
// directly on strings that give no usable direction.
gco::string* line(double x1, double y1, double z1, double x2, double y2, double z2) {
  const double p[6] = {x1, y1, z1, x2, y2, z2};
  gco::string_item items[2];
  items[0].mode = 302;
  items[0].points = p;
  items[1].mode = 304;
  return create_string(items, 2);
}

// Each datum is copied to its own allocation, so the caller's vector may go away. Picture number 6
// must match the number of the view in the block, through which model lines are mapped.
gco::dimension2* dim(int type, int sub_type, double angle, std::vector<gco::dim_datum> ds) {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = type;
  d->sub_type = sub_type;
  d->dim_angle = angle;
  d->picture_number = 6;
  d->ndatum = static_cast<int>(ds.size());
  d->datum = new gco::dim_datum*[ds.size() + 1];
  for (size_t i = 0; i < ds.size(); ++i) d->datum[i] = new gco::dim_datum(ds[i]);
  return d;
}

TEST(dim_datums, kinds_by_type_and_by_a_shared_line_datum) {
  // slot ids differ from indices: the line datum is found by slot id
  struct row {
    const char* name;
    int type, sub_type;
    double angle;
    int line_slot_id;  // he_id of the third datum
    int third_type;
    int expect;
  } rows[] = {
      {"angular", 2, 0, 0, 0, 3, 2},
      {"ordinate", 8, 0, 0, 0, 3, 5},
      {"plain linear", 0, 0, 0, 0, 3, 1},
      {"unknown", 5, 0, 0, 0, 3, 0},
      {"drawing line square to the dimension", 0, 3, 0, 105, 3, 3},
      {"drawing line at 30 degrees", 0, 3, 30, 105, 3, 4},
      {"model line mapped through its view", 0, 3, 90, 107, 3, 4},
      {"model line square once mapped", 0, 3, 0, 107, 3, 3},
      {"third datum not a line", 0, 3, 0, 105, 2, 4},
      {"third datum not shared", 0, 3, 0, 999, 3, 4},
      {"shared datum not a string", 0, 3, 0, 108, 3, 4},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ugtest::fixture_block fb;
    fb.put(5, 105, GCO_STRING, line(0, 0, 0, 0, 10, 0), 'd');
    fb.put(7, 107, GCO_STRING, line(0, 0, 0, 0, 0, 10), 'm');  // along z: drawing y
    fb.put(8, 108, GCO_POINT, new gco::point, 'm');
    gco::view* v = new gco::view;
    v->number = 6;
    v->scale = {1, 1};
    // The second row takes drawing y from model z, so the model line from z 0 to 10 becomes a line
    // along drawing y. That is square to a dimension at angle 0, giving 3, and parallel to one at
    // 90 degrees, giving 4.
    const double front[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    std::memcpy(v->model_to_draw, front, sizeof front);
    fb.put(2, 102, GCO_VIEW, v, 'd');
    std::vector<gco::dim_datum> ds(3);
    // The first and third datum normally name the same entity, which makes it the shared line. For
    // 999 the first names 105 instead, so nothing is shared; 42 matches no entity in the block.
    ds[0].he_id = r.line_slot_id == 999 ? 105 : r.line_slot_id;
    ds[1].he_id = 42;
    ds[2].he_id = r.line_slot_id;
    ds[2].type = r.third_type;
    fb.put(9, 109, GCO_DIMENSION2, dim(r.type, r.sub_type, r.angle, ds), 'd');
    EXPECT_EQ(classify_linear_datums(&fb.b, fb.b.count, 9), r.expect);
  }
}

TEST(dim_datums, line_direction_needs_one_two_point_section) {
  ugtest::fixture_block fb;
  const double p[9] = {0, 0, 0, 0, 5, 0, 0, 10, 0};
  gco::string_item items[2];
  items[0].mode = 300;
  items[0].npoints = 3;
  items[0].points = p;
  items[1].mode = 304;
  fb.put(3, 50, GCO_STRING, create_string(items, 2), 'd');
  fb.put(4, 51, GCO_STRING, line(1, 1, 0, 1, 1, 0), 'd');  // no direction
  fb.put(6, 52, GCO_DIMENSION2, dim(0, 3, 0, {}), 'd');
  // A section of three points gives 0 although its points lie on one line, and a line whose two
  // ends coincide gives -1.
  EXPECT_EQ(check_line_datum_direction(&fb.b, fb.b.count, 6, 3), 0);
  EXPECT_EQ(check_line_datum_direction(&fb.b, fb.b.count, 6, 4), -1);
}

}  // namespace
