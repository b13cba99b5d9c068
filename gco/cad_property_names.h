#pragma once
// Names of entities that the write leg gives to assembly components.

#include <string>

#include "gco/block.h"

// Attribute code of an entity's name.
constexpr int kNameAttributeCode = 21001;

// [out] text: the text of the entity's name attribute (code 21001, kind 't'). Returns 0, or
// -1 when the id is outside the block, the entity has no such attribute, or its attribute
// list fails the pointer check (text cleared).
int get_name_attribute_text(gco_block* block, int gco_id, std::string& text);
