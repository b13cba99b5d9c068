#pragma once
// Figure map and NFIG report handles that the figure and relation readers use, in the form
// this build has: the figure passes and the report files come later. Everything here does
// what the full routines do when their option or input is absent; with it present they say
// "not available in this build" and fail.

#include <cstdio>
#include <string>
#include <vector>

// The loaded figure map: keys (figure names or converted paths) and their mapped names.
struct figure_map {
  std::vector<std::string> keys;
  std::vector<std::string> values;
};

// Open while the entity loop reads a part for a routed system, null otherwise; a writer
// writes nothing to a null handle.
extern std::FILE* nfig_report_file;
extern std::FILE* relation_report_file;

// [out] map. Only with figure mapping on (read_options.figure_mapping > 0): neither
// QV_PATTERN_MAP_FILE nor QV_EXTREF_MAP_FILE set gives the three "not set" error lines and
// the run's error flag; a named file gives "read_figure_map_file - figure map files not
// available in this build". 0 loaded, -1 not loaded (map left empty; always -1 here).
int read_figure_map_file(figure_map* map);
// [out] mapped: the value of the first key equal to name. 0, or -1 when none (untouched).
int lookup_figure_map(const figure_map& map, const std::string& name, std::string& mapped);
// Empties the map.
void free_figure_map(figure_map* map);
