#include "gco/attributes.h"

#include <cstddef>
#include <new>

#include "gco/block.h"

void free_attribute(attribute* attr) {
  if (!attr) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_attribute");
    return;
  }
  if (attr->values) {
    // The bit mask is known by its code, whatever kind a copy gave it.
    if (attr->code == 1) {
      if (attr->count >= 2) delete[] attr->values[1].bits;
    } else if (attr->kind == 't') {
      for (int i = 0; i < attr->count; ++i) delete[] attr->values[i].t;
    }
    delete[] attr->values;
  }
  attr->values = nullptr;
  attr->count = 0;
}

void free_attributes(attributes** list) {
  if (!list || !*list) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_attributes");
    return;
  }
  attributes* l = *list;
  if (l->items)
    for (int i = 0; i < l->count; ++i) free_attribute(&l->items[i]);
  delete[] l->items;
  delete l;
  *list = nullptr;
}

attributes* copy_attributes(attributes** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_attributes");
    return nullptr;
  }
  return nullptr;
}
