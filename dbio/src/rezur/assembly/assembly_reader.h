#pragma once
// The REZUR assembly reader: an assembly folder (`_db` or `_ps`, with an optional
// `root/_pd`) read into one design, a detail per component and a ditto per instance, then
// the parts of the components read into their details.

#include <string>

#include "framework/file_utils.h"
#include "gco/block.h"

// Attribute codes of the assembly structure beside TAG (1001) and MPARTNAME (21001).
constexpr int ATTR_CODE_ALTMPARTNAME = 21002;
constexpr int ATTR_CODE_ORIGDETNAME = 21003;
constexpr int ATTR_CODE_REFASSYTYPE = 21100;
constexpr int ATTR_CODE_REFASSYNAME = 21101;

// Path form of a REZUR part or assembly name: letters lower case, '@' -> '.', '.' -> '/',
// '&' -> '_', and '=' -> '/' as the first character only. [in/out] text.
void rezur_name_to_folder(std::string& text);
// Finds a part or assembly folder: a name beginning with '/' as it stands, else the first
// list folder + "/" + name that is a folder, else (with a run-log error when the list is
// not empty) the name relative to the current folder. [out] path: always the last path
// tried. Returns 1 found, -1 not found.
int locate_rezur_part(const std::string& name, const search_path_list& list, std::string& path);

// The search list of the assembly being read (QV_REZUR_SEARCH_PATH through
// get_search_paths); the structure passes look parts up along it.
search_path_list& rezur_assembly_search_list();
// Fills it anew from QV_REZUR_SEARCH_PATH. Returns the folder count.
int load_rezur_assembly_search_list();

// Reads the assembly `input` (a folder or its structure file) of input kind `kind` (1 text,
// 2 database) into the block, which arrives empty: structure, reference assemblies,
// selection, clean-up passes, parts, explosion, as the reader settings of read_options
// ask. Returns 0, or -1 on a failure that stops the read (the block keeps what was built;
// the caller sets the run's error flag). Failures that do not stop it set the flag here.
int read_rezur_assembly_folder(const char* input, gco_block* block, int kind);

// The structure of the input kind into the block (database or text), then, unless
// "noref", the reference assemblies. 0 or -1.
int read_assembly_structure(const char* input, gco_block* block, int kind);
// Database path (the database open): the design of the first root instance, the root's
// children, then the children of every detail in slot order. 0, or -1 when a child step
// failed for memory.
int read_component_instances(const char* path, gco_block* block);
// The design of the root component (slot id = component id, unit factor 1.0) with TAG and
// MPARTNAME. 0 or -1.
int create_assembly_design(gco_block* block, const std::string& name, int component_id);
// Adds a ditto per instance (set 2) and reference-assembly instance (set 21) whose link
// names parent_instance_id, with the details they use; under a parent other than the root
// (index 0) they become its member list. 0 or -1.
int add_instance_children(int parent_index, int parent_instance_id, gco_block* block,
                          const char* path);
// TAG and MPARTNAME (or, for the design, the name in path form) of the slot from component
// record component_id. 0 or -1 (error flag set).
int create_component_detail(gco_block* block, int index, int component_id);
// TAG = name, REFASSYNAME = assembly name in path form. 0 or -1 (error flag set).
int set_ref_assembly_attributes(gco_block* block, int index, const std::string& name,
                                const std::string& assembly_name);
// -1 when `other` is reachable from `detail` through member dittos, or either slot is not a
// detail; else 0. Each detail is walked once.
int detail_contains(gco_block* block, int detail, int other);
// Reads and merges every reference assembly of the block (also nested ones, and never one
// already on its own chain of references). 0.
int read_ref_assemblies(const char* input, gco_block* block, int kind);
// The structure of the assembly `name` (located along the search list) into the block. 0 or -1.
int read_ref_assembly(const std::string& name, gco_block* block, int kind);
// Makes detail names unique after a reference assembly was appended at `first`. 0.
int resolve_ref_name_clashes(gco_block* block, int first);
// Reads every detail's part into it and reconciles units (the run's unit factor ends as
// the assembly's). 0, or -1 when a member list cannot grow.
int read_assembly_parts(const char* input, gco_block* block);
