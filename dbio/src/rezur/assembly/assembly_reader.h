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
