/*
 * Looks up the name, value kind and flag of an attribute code in one constant table. The name
 * lookup goes through the row lookup, and the rows live as long as the program, so callers keep
 * the pointers without freeing them.
 */
#include "gco/attribute_codes.h"

namespace {
// The rows need no order, since the search is linear. A code without a row, such as the material
// codes, is reported as unknown.
const attribute_code_info kCodes[] = {
    {ATTR_CODE_VIEW_VIS_BITMASK, "VIEW ENT VIS BITMASK", 'i', 'k'},
    {ATTR_CODE_ENT_VIS, "ENT_VIS_ATTR", 'i', 'k'},
    {ATTR_CODE_TAG, "TAG", 't', 'k'},
    {ATTR_CODE_COLOUR, "COLOUR", 'i', 'u'},
    {ATTR_CODE_MPARTNAME, "MPARTNAME", 't', 'k'},
    {ATTR_CODE_NUM_ALLOC, "NUM_ALLOC", 'i', 'k'},
    {ATTR_CODE_FACE_FEATURE, "FACE_FEATURE_ATTR", 'i', 'u'},
    {ATTR_CODE_FACET_POINT, "FACET_POINT", 'd', 'k'},
    {ATTR_CODE_DIM_EXTENTS, "QV_ATTR_DIM_EXTENTS", 'd', 'k'},
    {ATTR_CODE_MTIME, "MTIME", 't', 'u'},
    {ATTR_CODE_BODY_FACET_ASSOC, "QV_BODY_FACET_ASSOCIATION", 'i', 'k'},
    {ATTR_CODE_EXPLODED, "QV_ATTR_EXPLODED", 't', 'k'},
    {ATTR_CODE_FILEOWNER, "FILEOWNER", 't', 'u'},
    {ATTR_CODE_FILESAVETIME, "FILESAVETIME", 't', 'u'},
    {ATTR_CODE_FILENAME, "FILENAME", 't', 'u'},
    {ATTR_CODE_FILESIZE, "FILESIZE", 'i', 'u'},
    {ATTR_CODE_PMI_POLYLINE_LEN, "PMI_POLYLINE_LEN", 'd', 'u'},
    {ATTR_CODE_PMI_POLYLINE_COG, "PMI_POLYLINE_COG", 'd', 'u'},
    {ATTR_CODE_PMI_POLYLINE_UNICODE, "PMI_POLYLINE_UNICODE", 't', 'u'},
};
}  // namespace

const attribute_code_info* find_attribute_code(int32_t code) {
  for (const attribute_code_info& c : kCodes)
    if (c.code == code) return &c;
  return nullptr;
}

// Turns a missing row into an empty text, so the result can be printed without a null test.
const char* attribute_code_name(int32_t code) {
  const attribute_code_info* c = find_attribute_code(code);
  return c ? c->name : "";
}
