#pragma once
// Attributes from outside the model: the user attribute table (source attribute names
// mapped to attribute codes) and the part-file attributes; byte-order helpers of the
// REZUR readers.

#include <cstdint>
#include <string>
#include <vector>

#include "gco/block.h"

// The loaded user attribute table; entry i is (codes[i], names[i], mapped_names[i]).
struct attr_table {
  int count = 0;
  std::vector<std::string> names;
  std::vector<std::string> mapped_names;
  std::vector<int32_t> codes;
};

// Fills the table from STEP_ATTR_TABLE, else KVR_USER_ATTR_TABLE, else
// $QV_INST/data/step/step_attr_xref (must exist), else the built-in file. 0, or -1 (the
// table is left empty; opening failures are reported).
int load_attr_table(attr_table* table);
// [out] code, name: of the first entry whose mapped name is text (case-sensitive). 0, or
// -1 with code -1 and name cleared.
int find_attr_table_entry(const attr_table* table, const char* text, int32_t* code,
                          std::string& name);
// Empties the table.
void free_attr_table(attr_table* table);
// Parses one table line into an entry. 1 when the line makes one, 0 for a comment or a
// line without a colon.
int parse_attr_table_line(const char* line, int32_t* code, std::string& name,
                          std::string& mapped_name);

// Records FILEOWNER, FILESAVETIME, FILENAME, FILESIZE and MTIME of the file on the entity.
// 1 when added; 0 when the entity had an owner or save-time attribute already (only MTIME
// is added); -1 for a missing name or a file that cannot be inspected.
int add_part_file_attrs(const char* file_name, gco_block* block, int gco_id);
// 1 when the directory bit (0x4000) of the mode is set, else 0.
int is_directory_mode(unsigned int mode);
// The four bytes in reverse order.
int32_t swap_bytes32(int32_t value);
// The double whose eight bytes are those of *value in reverse order.
double swap_double_bytes(const double* value);
