#pragma once
// Figure processing shared by the figure passes: the figure map file that renames figures
// or turns them into external references.

#include <string>
#include <vector>

// The loaded figure map: keys (figure names or converted paths) and their mapped names, in
// file order. Each name holds at most 255 characters.
struct figure_map {
  std::vector<std::string> keys;
  std::vector<std::string> values;
};

// [out] map (emptied first). Only with figure mapping on (read_options.figure_mapping > 0):
// QV_PATTERN_MAP_FILE names the file and sets the mapping mode 1, else QV_EXTREF_MAP_FILE
// names it and sets mode 2 (the choice logged once per run). Each line other than "*" holds
// a key and its mapped name separated by white space; lines of at most 512 characters are
// read, and a line without two words is passed over. Neither variable set, or a file that
// cannot be opened: error lines, the run's error flag, map left empty. 0 loaded, -1 not.
int read_figure_map_file(figure_map* map);
// [out] mapped: the value of the first key equal to name. 0, or -1 when none (untouched).
int lookup_figure_map(const figure_map& map, const std::string& name, std::string& mapped);
// Empties the map.
void free_figure_map(figure_map* map);

struct gco_block;

// The figure pass with procedural solids off: every figure detail (a live detail without
// members) is named by its TAG (a STOCKNO text takes over with routed geometry on), mapped
// through the figure map, found along QV_REZUR_SEARCH_PATH and read with read_rezur_part;
// each of its instances is then replaced by a copy of the figure's entities placed by the
// instance (scale times matrix, then translation), layer-shifted by the instance's layer,
// coloured by layer_colours (256 entries, may be null) and named by the figure path. The
// detail and its instances leave the block (record freed, header type 0, id -1). A figure
// in other units is scaled to the part's first. A figure that is not found, refused as
// recursive or reads empty leaves its detail and instances as they are. Recursive: its
// path is the part's master name or that of a part whose pass is further out, or its
// folder is being read further out. Only the slots the block holds when the pass starts
// are looked at, so details that come in with a figure's entities are never read again.
// 0, or -1 when a mapped external figure file named under QV_EXTREF_PATH is missing (pass
// ended there).
int find_and_read_nfig_parts(gco_block* block, const int* layer_colours);
// The figure name attribute (code 11001, "set") of the slot: replaced or added. 0, or the
// result of adding it.
int set_figure_name_attr(gco_block* block, int index, const char* name);
