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
