#pragma once
// Expression record (type 42): a named formula of the source system with its value.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct expression {
  int32_t rec_type = GCO_EXPRESSION;
  int32_t type = 0;              // 0 real value, any other value integer value
  char* expression = nullptr;    // owned, as the source gives it
  double value = 0.0;
  double lower_limit = 0.0;      // the NX reader stores -1e20
  double upper_limit = 0.0;      // the NX reader stores 1e20
};
}  // namespace gco

// Modes are compared as whole ints. Mode 0 or -1: the empty record (type 42, all else 0
// or null). Mode 3600: the fields, the text duplicated; a missing text: GCO error 7, null.
// Other modes: GCO error 2 under "create_expression", the empty record. Null also when
// memory runs out (GCO error 6).
gco::expression* create_expression(int mode, int type = 0, const char* expression = nullptr,
                                   double value = 0.0, double lower_limit = 0.0,
                                   double upper_limit = 0.0);
// [in] address of an expression pointer: mode 3600 from its fields. Null with GCO error 1
// ("copy_expression") for a null record or one whose type code is not 42; null with the
// create step's error for a record without text.
gco::expression* copy_expression(gco::expression** src);
// [in/out] releases the text and the record and nulls the pointer; nothing for null.
void free_expression(gco::expression** e);
// Debug listing through progress_info.
void dump_gco_expression(const gco::expression* e);
