#include "dbio/src/rezur/figures/figure_thin.h"

#include <cstdlib>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

std::FILE* nfig_report_file = nullptr;
std::FILE* relation_report_file = nullptr;

int read_figure_map_file(figure_map* map) {
  if (map) free_figure_map(map);
  if (read_options.figure_mapping <= 0) return -1;
  const char* pattern = std::getenv("QV_PATTERN_MAP_FILE");
  const char* extref = std::getenv("QV_EXTREF_MAP_FILE");
  if ((!pattern || !*pattern) && (!extref || !*extref)) {
    progress_error("Error in figure mapping file access\n");
    progress_error("QV_PATTERN_MAP_FILE not set - no mapping definitions available\n");
    progress_error("QV_EXTREF_MAP_FILE  not set - no mapping definitions available\n");
    run_status.read_status = 1;
    return -1;
  }
  progress_error("read_figure_map_file - figure map files not available in this build\n");
  run_status.read_status = 1;
  return -1;
}

int lookup_figure_map(const figure_map& map, const std::string& name, std::string& mapped) {
  for (size_t k = 0; k < map.keys.size() && k < map.values.size(); ++k) {
    if (map.keys[k] == name) {
      mapped = map.values[k];
      return 0;
    }
  }
  return -1;
}

void free_figure_map(figure_map* map) {
  if (!map) return;
  map->keys.clear();
  map->values.clear();
}
