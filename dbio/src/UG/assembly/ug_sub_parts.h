#pragma once
// Details as sub-parts: every detail a ditto instances becomes an NX part file of its own,
// named from the detail and the ditto's signed scale, written depth first (or an existing
// file reused) and listed in the run's sub-part list, which the component writers read.

#include <string>
#include <vector>

#include "gco/block.h"

// Name limits, counted after the last folder separator.
constexpr size_t UG_SUB_PART_FILE_LIMIT = 3441;
constexpr size_t UG_INSTANCE_NAME_LIMIT = 30;

// One sub-part file: its name with ".prt" (a reused file: the full path found), the detail,
// the scale and mirror sign (+1, or -1 for a negative determinant) it was made with, state
// 0 "New" or 1 "Old", and the dittos using it with one instance name each.
struct sub_part_entry {
  std::string file_name;
  int detail_id = 0;
  double scale = 1.0;
  int mirror = 1;
  int state = 0;
  std::vector<int> ditto_ids;
  std::vector<std::string> instance_names;
};
// The run's list, in the order made; the driver empties it at writer start.
extern std::vector<sub_part_entry> sub_part_list;
void clear_sub_part_list();

// The first entry that lists ditto_id, whose scale matches (|scale / entry - 1| < 1e-6) and
// whose mirror sign is `mirror`; [out] instance: the name for that ditto. Null when none.
const sub_part_entry* find_sub_part(int ditto_id, double scale, int mirror, std::string* instance);

// A trailing blank becomes '_', then every character other than an ASCII letter, digit or
// one of "-_. " becomes '_'.
void fix_name_chars_ug(std::string& text);
void fix_name_chars_ug(char* text);

// False for an empty text and for '#' followed only by digits.
bool is_geom_part_name(const std::string& text);

// One sub-part name from `text` within `limit` characters (last component): the text's
// last component, cleaned, after `prefix`, with "_<s*m>" unless the factor is 1 or the
// names keep no scale; else the numbered form from the detail's gco id. [out] numbered.
std::string build_sub_part_name(const std::string& text, bool* numbered, const std::string& prefix,
                                const std::string& output_name, int detail_id, bool named,
                                double scale, int mirror, size_t limit);

// The file name (with ".prt") and instance name of ditto_id's detail at scale and mirror
// sign; the naming messages are written only when the file is not yet listed.
void name_detail_sub_part(gco_block* block, int count, int ditto_id, int mirror, double scale,
                          std::string* file_name, std::string* instance_name);

// Writes detail_id as the sub-part of ditto_id at matrix X (3 x 3, rows; also the mirror
// test) and scale, nested dittos first, and lists it; a file already listed, or found on
// the search path (without overwrite), is reused. macro 1 for a CSG operand. A detail met
// again inside itself is refused. 0 on success or reuse, else the failing step's status.
int write_detail_sub_part(gco_block* block, int count, int ditto_id, int detail_id,
                          const double X[9], double scale, int macro);

// The sub-part table of the run log (or the progress file with progress_xml); nothing for
// an empty list.
void print_part_processing_summary();

// One pass of the driver over [first, *end): macro 1 the CSG operand dittos of the live CSG
// solids, macro 0 the standalone dittos (not drawing patterns). *end follows the slots it
// adds. 0, or -1 at the first sub-part that failed.
int write_detail_sub_parts_ug(const char* output_name, gco_block* block, int first, int* end,
                              int macro);

// The details of [first, end) that no ditto places: NX holds a detail only as the sub-part
// of a component. One whose members all reach the part anyway (usage 'n', or with smart an
// expression the part gets too) is counted in one warning line; any other is named in the
// run log with the members that nothing else writes. The number of those named.
int report_unplaced_details_ug(gco_block* block, int first, int end);
