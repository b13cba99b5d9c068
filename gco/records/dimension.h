#pragma once
// Older dimension record (type 11), kept for its layout, release, dump and file form.
// It has no create or copy routine: readers allocate it (new, arrays new[]) and fill every
// field; the text lists hold 4 * nvals entries each (text: 10), a null entry an absent text.

#include <cstdint>

#include "gco/block.h"
#include "gco/records/graphics.h"
#include "gco/records/text.h"

namespace gco {
struct dimension_appearance {
  int32_t standard = 0;
  char value_show = 0;
  char prefix_show = 0;
  char suffix_show = 0;
  char text_show = 0;
  int32_t linear_precision = 0;
  int32_t toler_precision = 0;
  char angular_precision = 0;
  char decimal_separator = 0;
  char tolerance_show = 0;
  char tolerance_type[8] = {0};
  char dual_mode = 0;
  char first_mode[8] = {0};
  char second_mode[8] = {0};
  int32_t arrow_type = 0;
  char arrows_in = 0;
  double arrow_diam = 0.0;
  double arrow_length = 0.0;
};

struct dimension_line {
  char visible = 0;
  char start_arrow = 0;
  char end_arrow = 0;
  drafting_xy start = {0.0, 0.0};
  drafting_xy end = {0.0, 0.0};
};

struct dimension_arc {
  char visible = 0;
  char start_arrow = 0;
  char end_arrow = 0;
  drafting_xy origin = {0.0, 0.0};
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
};

struct dimension {
  int32_t rec_type = GCO_DIMENSION;
  int32_t dim_type = 0;
  int32_t sub_type = 0;
  dimension_appearance* appearance = nullptr;  // owned
  int32_t picture_number = 0;
  int32_t nvals = 0;
  double value_factor = 0.0;
  double* value = nullptr;            // owned, nvals each
  double* lower_tol_value = nullptr;
  double* upper_tol_value = nullptr;
  ::gco::text** value_text = nullptr;  // owned lists of 4 * nvals owned texts
  ::gco::text** upper_tol_text = nullptr;
  ::gco::text** lower_tol_text = nullptr;
  ::gco::text** prefix = nullptr;
  ::gco::text** suffix = nullptr;
  ::gco::text** text = nullptr;        // owned list of 10 owned texts
  double dim_angle = 0.0;
  double proj_angle = 0.0;
  char associative = 0;
  int32_t ndimline = 0;
  dimension_line** dimline = nullptr;  // owned entries
  int32_t nextline = 0;
  dimension_line** extline = nullptr;
  int32_t ndimarc = 0;
  dimension_arc** dimarc = nullptr;
  int32_t ndatum = 0;
  dim_datum** datum = nullptr;
};
}  // namespace gco

// Entries in each of the five value text lists (4 per value) and in the free text list.
int dimension_text_list_size(int nvals);
constexpr int DIMENSION_FREE_TEXTS = 10;

// [in/out] releases every array, text, entry and list and the appearance, then the
// record; nulls the pointer. Null entries are passed over. Null: nothing.
void free_dimension(gco::dimension** d);
// Object dump through progress_info (at most 20 entries of each line, arc and datum list;
// each text list up to its first null entry). The record is not changed. Null: nothing.
void dump_gco_dimension(const gco::dimension* d);
