#pragma once
// String record (type 3): a polyline of one or more sections.

#include <cstdint>
#include <initializer_list>

#include "gco/block.h"

namespace gco {
struct string_section {
  int16_t npoints = 0;
  double* points = nullptr;  // owned, 3 * npoints doubles (x, y, z per point)
};

struct string {
  int32_t rec_type = GCO_STRING;
  int16_t nsections = 0;               // 0 when empty
  string_section* sections = nullptr;  // owned, nsections entries
};

// One item of create_string. Modes 300/301: a section of npoints points at points
// (3 * npoints doubles); 302/303: a two-point section at points (six doubles); 304 ends
// the list; 0 or -1 as the first item: the empty or the default string.
struct string_item {
  int32_t mode = 304;
  int32_t npoints = 0;
  const double* points = nullptr;
};
}  // namespace gco

// Reads the items until 304 or the end of the list. First item 0: the empty string;
// -1: one section (0,0,0)-(1,1,1). An unknown mode prints GCO error 2 and is skipped; a
// section without points (GCO error 7), with a count outside 1..32,767 or past 32,767
// sections (GCO error 2) is skipped too. Null only when memory runs out (GCO error 6).
gco::string* create_string(std::initializer_list<gco::string_item> items);
gco::string* create_string(const gco::string_item* items, int count);
// op 1: appends a section of npoints points (3 * npoints doubles at points); null record:
// null result; null points: GCO error 7; more than 32,767 sections or points: GCO error 3;
// the string is unchanged on any failure.
gco::string* modify_string(gco::string** s, int op, int npoints, const double* points);
// op 61: replaces *s by a copy of *other when *other is set (the old record freed).
// Any other op of either form: GCO error 3. Returns the (possibly new) *s.
gco::string* modify_string(gco::string** s, int op, gco::string** other);
// [in] address of a string pointer. Deep copy; null on a null pointer (GCO error 1) or a
// negative section count.
gco::string* copy_string(gco::string** src);
// [in/out] frees every section, the record, nulls the pointer. 0, or -1 with GCO error 1
// when either is null.
int free_string(gco::string** s);
// Debug listing through progress_info.
void dump_gco_string(const gco::string* s);
// Moves every point sideways by width / 2 to side 'l' or 'r' ('c' or width <= 0: no
// change). -1 when the pointer is null or the work fails (string unchanged), else 0.
// Sections of fewer than two points are left as they are.
int offset_string_width(gco::string** s, double width, char side);
