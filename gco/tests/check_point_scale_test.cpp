// Surface-check points of faces under a change of units: positions scale, parameters stay.
#include <gtest/gtest.h>

#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/check_point_scale.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"

namespace {

TEST(CheckPointScale, FacePositionsScaleAndParametersStay) {
  gco_block b;
  // Growing only makes room: the slots must exist before they are filled, and count is set by
  // hand.
  ASSERT_EQ(grow_gco_block(&b, 2), 0);
  b.count = 2;
  for (int i = 0; i < 2; ++i) {
    b.slots[i].id = 10 + i;
    b.slots[i].header = create_entity_header(601, i == 0 ? GCO_FACE : GCO_PLANE);
    // The first three values are the position and the last two the parameters. With factor 25.4
    // the 2 becomes 50.8 while 0.25 stays 0.25. Both slots get the same data, so only the entity
    // type can explain a different result.
    const double v[5] = {1, 2, 3, 0.25, 0.5};
    ASSERT_EQ(add_double_arr_attribute_k_u(&b, i, ATTR_CODE_FACET_POINT, "FACET_POINT", 5, v, 'k'), 0);
  }
  EXPECT_EQ(scale_surface_check_points(&b, 25.4), 0);
  const double face[5] = {25.4, 50.8, 76.2, 0.25, 0.5};
  const double other[5] = {1, 2, 3, 0.25, 0.5};  // not a face: unchanged
  for (int k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(b.slots[0].attrs->items[0].values[k].d, face[k]);
    EXPECT_DOUBLE_EQ(b.slots[1].attrs->items[0].values[k].d, other[k]);
  }
  free_gco_block(&b);
}

}  // namespace
