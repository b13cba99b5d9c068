#include "gco/cad_property_names.h"

#include <gtest/gtest.h>

#include <string>

#include "gco/attributes.h"
#include "gco/entity_header.h"

namespace {

attribute_group group(int32_t code, const char* name, char kind, int count, const void* values) {
  attribute_group g;
  g.code = code;
  g.name = name;
  g.kind = kind;
  g.count = count;
  g.values = values;
  return g;
}

// A block of three slots: 0 without attributes, 1 with a name attribute after a numeric
// one of the same code, 2 with other attributes only.
struct named_block {
  gco_block block;
  named_block() {
    grow_gco_block(&block, 3);
    block.count = 3;
    for (int i = 0; i < 3; ++i) {
      block.slots[i].id = 1000 + i;  // a source id, never the slot's index
      block.slots[i].header = create_entity_header(601, 1);
    }
    const int32_t number = 7;
    const char* name[] = {"BRACKET-01"};
    attribute_group named[2] = {group(kNameAttributeCode, "NAME", 'i', 1, &number),
                                group(kNameAttributeCode, "NAME", 't', 1, name)};
    block.slots[1].attrs = create_attributes(1902, 2, named);
    const char* other[] = {"x"};
    attribute_group g = group(1001, "TAG", 't', 1, other);
    block.slots[2].attrs = create_attributes(1902, 1, &g);
  }
  ~named_block() { free_gco_block(&block); }
};

TEST(NameAttributeText, FindsTheTextNameOfAnEntity) {
  named_block b;
  std::string text = "stale";
  EXPECT_EQ(get_name_attribute_text(&b.block, 1, text), 0);
  EXPECT_EQ(text, "BRACKET-01");

  for (int id : {0, 2, 3, -1}) {
    text = "stale";
    EXPECT_EQ(get_name_attribute_text(&b.block, id, text), -1) << id;
    EXPECT_EQ(text, "");
  }
  EXPECT_EQ(get_name_attribute_text(nullptr, 1, text), -1);
}

}  // namespace
