#pragma once
// Attribute lists: named, coded, typed values that travel with an entity.

#include <cstdint>

#include "gco/entity_header.h"

// One value cell: room for a double or a text, whatever the kind.
union attribute_value {
  char c;
  int16_t s;
  int32_t i;
  float f;
  double d;
  char* t;               // owned text of a 't' attribute
  unsigned char* bits;   // owned mask bytes of a code-1 attribute (value 1)
};

struct attribute {
  char flag = ATTR_KNOWN;  // 'k' or 'u'
  int32_t code = 0;
  char name[80] = {0};     // at most 79 characters
  char kind = 'n';         // 'c' 's' 'i' 'f' 'd' 't' 'n'
  int16_t count = 0;
  attribute_value* values = nullptr;  // owned, count cells
};

struct attributes {
  int16_t count = 0;
  attribute* items = nullptr;  // owned; absent in an empty list
};

attributes* copy_attributes(attributes** src);
void free_attributes(attributes** list);
void free_attribute(attribute* attr);
