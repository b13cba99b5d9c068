#pragma once
// A block holding an assembly (details and the dittos that place them) written as a REZUR
// assembly folder: the text structure file `_ps`, the validation-properties list
// `_mprops-file-list`, the `_ps` files of reference assemblies, and one REZUR part per
// distinct detail and mirror use. The entry, write_ps_assembly_4x, is declared with the
// write leg (write_leg_4x.h).
//
// Paths are joined with '/'. A component part folder always stays inside the parts folder:
// an item name that in file form is empty, "." or ".." or holds a separator is refused.

#include <cstdio>
#include <string>
#include <vector>

#include "gco/block.h"

namespace rezur_write {

// One distinct pair of detail and mirror use.
struct ps_detail_entry {
  int detail = -1;        // gco id of the detail
  int visits = 1;         // 1 until its first ditto is written, then counted up per ditto
  int instance = 1;       // instance number of the next ditto of this entry
  int kind = 0;           // 0 plain, -1 named by MPARTNAME, -2 reference assembly, > 0 geometry members
  int mirrored = 0;       // 1 when its dittos have a transform of negative determinant
  std::string tag;             // the TAG as read, trailing blanks removed
  std::string item_name;       // name of the REZUR part, lower case, at most 20 characters
  std::string component_name;  // name of its components in `_ps`, lower case
};

struct ps_detail_table {
  std::vector<ps_detail_entry> entries;
};

// The state of one assembly write, reset by write_ps_assembly_4x.
struct ps_assembly_run {
  std::string root_name;      // the root name in REZUR form
  std::string root_file;      // the root name in file form (the root component)
  std::string parts_folder;   // where component parts and reference assemblies go
  std::string node_prefix;    // working folder in REZUR form for NODE lines (c4x_absolute)
  std::string indent;         // run-log indent of the ditto being written
  int attribute_counter = 0;  // run-wide number of ATTRIBUTE lines considered
  std::vector<int> chain;     // details being walked, outermost first
};
extern ps_assembly_run ps_run;

// Writes the text and a line feed. 0, or -1 (null file or text, or a write error).
int print_line_to_file(FILE* file, const char* text);

// Builds the table from the dittos of the block in slot order (see ps_detail_entry), adds
// the entries that members of mirrored uses need (a mirrored parent's mirror passes to its
// members' placements, so a plain member there is a mirrored use), then cuts long item
// names (truncate_detail_names_4x). [out] table: filled. 0; -1 after a
// run-log error when a ditto names no detail, a detail's TAG cannot be read or memory runs
// out (the table then holds the entries made so far).
int build_detail_table_4x(gco_block* block, ps_detail_table& table);
// Cuts every item name longer than 20 characters to its first 20 (warning, write-warning
// flag set); a cut name that equals an entry's item name becomes "det<id>" ("psm-det<id>"
// mirrored), with a further warning. Each cut is reported with the original name.
void truncate_detail_names_4x(ps_detail_table& table);

// Writes one node's lines 1-8 (only with c4x_text_struct 1): the counter goes up by one
// and numbers the lines. item is "NULL" for the run's root (the root name is written), a
// root's own upper-case item name, or a component's item name (root name and '/' before
// it under concat_assy) written in REZUR form; ITEM-NAME only for a root or a non-zero
// kind. With c4x_vprop, instance 1 and a non-zero kind a NODE line goes to props (when
// open). place: translation x, y, z and angles about x, y, z. 0, or -1 on a write error.
int write_ps_node_4x(const char* component, const char* item, int instance, const char* parent,
                     const double place[6], int mirrored, int kind, int* node_counter, FILE* ps,
                     FILE* props);
// The ATTRIBUTE lines of the entity: attributes with a code above 10000 less 21001 and
// 1030300, in ascending code order; each advances the run's attribute counter, and a single
// text, integer or double shorter than its limit (215, 220, 210 characters with the name
// and component) gives a line. Label INSTANCE for a ditto or under c4x_instance_attrs,
// else CLASS. Nothing without c4x_text_struct or an attribute list. 0, or -1 on a write
// error.
int write_ps_attributes_4x(gco_block* block, int entity, const char* component, int instance, FILE* ps);
// The node of a standalone ditto (or one under a parent that is not a mirrored use) and,
// through its detail's member dittos, those below it, each placed relative to its parent's
// unmirrored frame; a reference
// assembly's first use gets a `_ps` file of its own. The walk keeps the chain of details
// being written: a detail that reaches itself is refused. 0; 1 when the angles of a
// placement cannot be found; -1 for a ditto without an entry, a cycle, a write or open
// failure (each reported).
int write_ps_ditto_4x(gco_block* block, int ditto, ps_detail_table& table, const char* parent,
                      int* node_counter, FILE* ps, FILE* props);
// The folder with `_ps` (and `_mprops-file-list` under c4x_vprop), its root named after the
// folder's last name (the target's for a staging folder): root node, design
// attributes and properties, the root geometry node, then every standalone ditto. The
// table's counters advance. 0; 1 after a failed angle calculation; -1 when `_ps` cannot be
// opened or closed, or a ditto failed.
int write_ps_file_4x(const char* folder, gco_block* block, ps_detail_table& table, int has_root_geometry);
// 0 when the file-form item name may name a folder inside the parts folder; else -1 after
// an error line naming the detail (empty, ".", ".." or a separator).
int check_component_folder_name(const std::string& file_name, const ps_detail_entry& entry);
// A REZUR part per entry that holds geometry (mirrored entries mirrored in x), then the
// whole block as the root geometry part when there is one. A part that fails does not stop
// the others: the result is the first failure's and the write status is set to 1 after the
// last part. 0 (or -2 when no part was written), else the first failure's result.
int write_assembly_parts_4x(const char* output, gco_block* block, ps_detail_table& table,
                            int has_root_geometry);

}  // namespace rezur_write
