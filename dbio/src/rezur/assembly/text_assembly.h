#pragma once
// The REZUR text assembly file `_ps` and the passes that reshape an assembly structure in
// the block before its parts are read.
//
// A `_ps` file is lines "number KEYWORD value..." (fields split at blanks), read up to the
// first blank line. A record is the run of lines after a line whose number is greater than
// the record before (ATTRIBUTE lines never start one). The orientation carries over to a
// record without an ORIENTATION line.
//
// Structure in the block (both structure readers): a design (13) per root, a detail (35)
// per class / component with TAG (1001) and MPARTNAME (21001) or REFASSYNAME (21101), a
// ditto (36) per instance with TAG and its placement; 'n' marks a standalone entity, 'g'
// a member of a detail. Slots with an id below 0 are removed entities.
//
// Sound forms kept by the reader: values longer than their fields (instance names and
// parent instances 27 characters, names 255) and ORIENTATION lines of other than 6 or 12
// numbers are refused with a run-log message and the line is not used.

#include <string>
#include <vector>

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"

// Keyword code: COMPONENT-NAME 1, CLASS-NAME 2, PARENT-NAME 3, ITEM-NAME 4, ORIENTATION 5,
// INSTANCE 6, TYPE 7, ATTRIBUTE 8, REVISION 9; -1 for any other word.
int ps_keyword_code(const char* word);
// [in/out] text: cut at its last '_' (keeps the class part). [out] instance: the part after
// it, "" when the text has no '_' (text then unchanged).
void split_parent_name(std::string& text, std::string& instance);

// Reads the text assembly at path ("_ps" appended to a folder; a path ending in "_db" reads
// the "_ps" beside it with a warning) into the block, which must have no slot array yet.
// Returns 0, or -1 when the file cannot be opened or memory runs out (message in the run
// log; the block may hold a partial structure, which the caller frees).
int read_text_assembly(const char* path, gco_block* block);

// ATTRIBUTE lines ("n ATTRIBUTE owner:name:CLASS|INSTANCE:value") as text attributes (flag
// 'u') of the design, detail (owner without its "_instance") or ditto whose TAG is the
// owner, when the user attribute table (load_attr_table) lists the name; each line is used
// once. Nothing without the table. 0.
int add_text_assembly_attributes(gco_block* block, const std::vector<std::string>& lines);

// Shared with the assembly reader: appends an entity to the block, growing it by `grow`
// (grow_gco_block rule) when full. header (type, first integer, 'm', 'y', visible,
// subordinate); record is owned by the slot from then on (freed on failure). Returns the
// new gco_id, or -1 when memory runs out.
int append_assembly_entity(gco_block* block, int type, int first_int, char visible,
                           char subordinate, int slot_id, void* record, int grow);
// A ditto record of the detail with scale 1 and the placement; null when memory runs out.
void* make_assembly_ditto(int detail_id, const gco_transform& placement);

// 1 when the TAG of the detail, design or ditto at index equals name.
int entity_tag_is(gco_block* block, int index, const std::string& name);

// Selection: the block becomes the sub-tree of the first detail whose TAG is name (plus a
// standalone ditto of it at the identity when its part is found). 0; -1 no such detail; -2
// memory exhausted; -3 the copy failed. The block is unchanged on failure.
int prune_to_component(gco_block* block, const char* name);
// 1 when the detail stays (no members, no member ditto, or its REFASSYNAME / MPARTNAME
// names a folder along the search list), else 0.
int node_has_geometry(gco_block* block, int detail_index);
// Rebuilds the block without structure-only details; their dittos are hoisted into the
// parent with composed placements. Entities that no standalone ditto reaches (other than a
// design in slot 0) are dropped. 0, or -1 when memory runs out (block unchanged).
int remove_empty_nodes(gco_block* block);
// Components take the names of their items (then merge_duplicate_details). 0, or -1 when
// memory runs out.
int rename_components_to_items(gco_block* block);
// Details with the same TAG become one: dittos of a later one refer to the earliest, the
// later one is removed (id -1). 0.
int merge_duplicate_details(gco_block* block);
// The item-name convention: 11 or 12 characters, digits except '/' or '\\' at positions 5
// and 9, which become '-'. [in/out] name rewritten when it meets it (0); otherwise a
// warning line, the run's warning flag, the name unchanged and -1.
int check_item_name_convention(std::string& name);
