// Test-only: the one attribute a REZUR read adds to a block written as GCO and read back.
// Header-only.

#pragma once

#include <gtest/gtest.h>

#include "gco/attributes.h"
#include "gco/block.h"

namespace fennick_test {

constexpr int kCadSourceCode = 30317;

// [in] written: the block as written, whose first slot has no CAD_SOURCE attribute.
// [in,out] back: the block read back, whose first slot has one as a text; it is removed so
// that `back` compares field by field with `written`. A missing or extra attribute fails the
// test fatally (use under ASSERT_NO_FATAL_FAILURE); `back` is then left as it was.
inline void expect_and_strip_cad_source(gco_block* written, gco_block* back) {
  int index = -1;
  ASSERT_NE(find_attr_by_code(written, 0, kCadSourceCode, &index), 0);
  ASSERT_EQ(find_attr_by_code(back, 0, kCadSourceCode, &index), 0);
  EXPECT_EQ(back->slots[0].attrs->items[index].kind, 't');
  EXPECT_GE(remove_attributes_by_code(back, 0, kCadSourceCode), 0);
}

}  // namespace fennick_test
