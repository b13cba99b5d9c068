#pragma once
// Attribute codes with a fixed meaning in the GCO model, and the table of their names.
// Codes are plain integers chosen by the subsystem that introduced them.

#include <cstdint>

constexpr int32_t ATTR_CODE_VIEW_VIS_BITMASK = 1;        // "VIEW ENT VIS BITMASK"
constexpr int32_t ATTR_CODE_ENT_VIS = 2;                 // "ENT_VIS_ATTR"
constexpr int32_t ATTR_CODE_TAG = 1001;                  // "TAG"
constexpr int32_t ATTR_CODE_COLOUR = 1002;               // "COLOUR"
constexpr int32_t ATTR_CODE_MPARTNAME = 21001;           // "MPARTNAME"
constexpr int32_t ATTR_CODE_MODEL_XHATCH_ORIENT = 31101; // "MODEL_XHATCH_ORIENT" (not in the table)
constexpr int32_t ATTR_CODE_NUM_ALLOC = 50704;           // "NUM_ALLOC"
constexpr int32_t ATTR_CODE_FACE_FEATURE = 88888;        // "FACE_FEATURE_ATTR"
constexpr int32_t ATTR_CODE_FACET_POINT = 241103;        // "FACET_POINT"
constexpr int32_t ATTR_CODE_DIM_EXTENTS = 444445;        // "QV_ATTR_DIM_EXTENTS"
constexpr int32_t ATTR_CODE_MTIME = 20010904;            // "MTIME"
constexpr int32_t ATTR_CODE_BODY_FACET_ASSOC = 20110804; // "QV_BODY_FACET_ASSOCIATION"
constexpr int32_t ATTR_CODE_EXPLODED = 20160805;         // "QV_ATTR_EXPLODED"
constexpr int32_t ATTR_CODE_FILEOWNER = 33300000;        // "FILEOWNER"
constexpr int32_t ATTR_CODE_FILESAVETIME = 33300001;     // "FILESAVETIME"
constexpr int32_t ATTR_CODE_FILENAME = 33300005;         // "FILENAME"
constexpr int32_t ATTR_CODE_FILESIZE = 33300006;         // "FILESIZE"
constexpr int32_t ATTR_CODE_MATERIAL_FIRST = 99991001;   // material properties 99991001-15
constexpr int32_t ATTR_CODE_MATERIAL_LAST = 99991015;
constexpr int32_t ATTR_CODE_PMI_POLYLINE_LEN = 201002021;      // "PMI_POLYLINE_LEN"
constexpr int32_t ATTR_CODE_PMI_POLYLINE_COG = 201002022;      // "PMI_POLYLINE_COG"
constexpr int32_t ATTR_CODE_PMI_POLYLINE_UNICODE = 201002023;  // "PMI_POLYLINE_UNICODE"

// One row of the table: the name, value kind and flag an attribute of the code is made
// with ('i' stands for the mixed cells of code 2 and the mask of code 1).
struct attribute_code_info {
  int32_t code;
  const char* name;
  char kind;
  char flag;
};

// The row of a code with a fixed meaning, or null.
const attribute_code_info* find_attribute_code(int32_t code);
// Name of a code with a fixed meaning, or "" for any other code.
const char* attribute_code_name(int32_t code);
