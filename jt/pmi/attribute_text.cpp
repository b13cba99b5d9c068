/*
 * Turns an attribute's stored values into text for JT properties, and tells which attribute names
 * are kept out of them. The code is looked at before the kind, because a bit mask and an
 * eight-field value have a fixed layout that the kind does not describe. An attribute without
 * values, or of a kind not handled, gives an empty text.
 */
#include "jt/pmi/attribute_text.h"

#include <cstdio>
#include <cstring>

#include "gco/attributes.h"

namespace {

// Code 2: eight fields by place whatever the kind, doubles in fields 2 and 4, ints elsewhere.
constexpr int32_t kEightFieldCode = 2;

const char* const kKnownAttributes[] = {
    "TAG",           "REFASSYNAME", "EXT_REF_PART",   "Area",         "Volumn",
    "NUM_ALLOC",     "view entity visibility attribute", "ORIGINAL_SUBASSY", "ORIGINAL_LEAF",
    "PARENT DITTO",  "BOM_PROPERTY", "MPROPS",        "DENSITY",      "CAD_SOURCE",
    "COLOUR",        "MPARTNAME",   "SELECTION_SET",
};

}  // namespace

std::string attribute_value_text(const attribute& a) {
  std::string out;
  if (!a.values) return out;
  char cell[40];
  if (a.code == ATTR_CODE_BITMASK) {
    // Known by its code whatever its kind: the bit count, then the mask bytes.
    if (a.count < 1) return out;
    const int nbits = a.values[0].i;
    out = std::to_string(nbits);
    const unsigned char* bits = a.count >= 2 ? a.values[1].bits : nullptr;
    for (int k = 0; bits && k < bitmask_bytes(nbits); ++k) out += ' ' + std::to_string(bits[k]);
    return out;
  }
  // All eight places must be present, as each is read by position; kind 't' is left to the text
  // branch.
  if (a.code == kEightFieldCode && a.count == 8 && a.kind != 't') {
    for (int i = 0; i < 8; ++i) {
      if (i == 2 || i == 4)
        std::snprintf(cell, sizeof cell, "%.16g", a.values[i].d);
      else
        std::snprintf(cell, sizeof cell, "%d", a.values[i].i);
      if (i) out += ' ';
      out += cell;
    }
    return out;
  }
  if (a.kind == 't') {
    for (int i = 0; i < a.count; ++i) {
      // The blank depends on position, so a null text still holds its place: "a", null, "b" gives
      // two blanks between a and b.
      if (i) out += ' ';
      if (a.values[i].t) out += a.values[i].t;
    }
    return out;
  }
  if (a.kind == 'c') {
    // Characters join without blanks, so 'a' and 'b' give "ab".
    for (int i = 0; i < a.count; ++i) out += a.values[i].c;
    return out;
  }
  for (int i = 0; i < a.count; ++i) {
    if (a.kind == 'd')
      std::snprintf(cell, sizeof cell, "%.16g", a.values[i].d);
    else if (a.kind == 'f')
      std::snprintf(cell, sizeof cell, "%.6g", static_cast<double>(a.values[i].f));
    else if (a.kind == 'i')
      std::snprintf(cell, sizeof cell, "%d", a.values[i].i);
    else if (a.kind == 's')
      std::snprintf(cell, sizeof cell, "%d", static_cast<int>(a.values[i].s));
    else
      continue;
    if (!out.empty()) out += ' ';
    out += cell;
  }
  return out;
}

int is_known_attribute(const char* name) {
  if (!name) return 0;
  // The match is exact, case included: "Area" is known, "AREA" is not.
  for (const char* k : kKnownAttributes)
    if (std::strcmp(name, k) == 0) return 1;
  return 0;
}
