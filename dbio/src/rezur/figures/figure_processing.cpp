#include "dbio/src/rezur/figures/figure_processing.h"

#include <cstdio>
#include <cstdlib>

#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

constexpr size_t kNameMax = 255;
constexpr int kLineMax = 512;

// The run logs its choice of map file once.
bool map_choice_logged = false;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The two first words of line, each cut to the name bound. False with fewer than two.
bool split_two_words(const char* line, std::string& key, std::string& value) {
  const char* p = line;
  std::string* out[2] = {&key, &value};
  for (std::string* w : out) {
    while (*p && is_blank(*p)) ++p;
    const char* start = p;
    while (*p && !is_blank(*p)) ++p;
    if (p == start) return false;
    const size_t n = static_cast<size_t>(p - start);
    w->assign(start, n < kNameMax ? n : kNameMax);
  }
  return true;
}

int map_error() {
  run_status.read_status = 1;
  return -1;
}

}  // namespace

int read_figure_map_file(figure_map* map) {
  if (!map) return -1;
  free_figure_map(map);
  if (read_options.figure_mapping <= 0) return -1;
  const char* pattern = std::getenv("QV_PATTERN_MAP_FILE");
  const char* extref = std::getenv("QV_EXTREF_MAP_FILE");
  const char* file_name = nullptr;
  if (pattern) {
    file_name = pattern;
    read_options.figure_mapping = 1;
    if (!map_choice_logged)
      progress_debug("QV_PATTERN_MAP_FILE is set - using mapping file %s\n", pattern);
  } else if (extref) {
    file_name = extref;
    read_options.figure_mapping = 2;
    if (!map_choice_logged)
      progress_debug("QV_EXTREF_MAP_FILE is set - using mapping file %s\n", extref);
  } else {
    progress_error("Error in figure mapping file access\n");
    progress_error("QV_PATTERN_MAP_FILE not set - no mapping definitions available\n");
    progress_error("QV_EXTREF_MAP_FILE  not set - no mapping definitions available\n");
    return map_error();
  }
  map_choice_logged = true;

  FILE* file = nullptr;
  if (open_text_file_read(file_name, &file) != 0 || !file) {
    progress_error("Error in figure mapping file access\n");
    progress_error("file %s cannot be opened\n", file_name);
    return map_error();
  }
  char line[kLineMax + 1];
  std::string key, value;
  while (read_text_line(file, line, sizeof line) == 0) {
    if (line[0] == '*' && line[1] == '\0') continue;
    if (!split_two_words(line, key, value)) continue;
    map->keys.push_back(key);
    map->values.push_back(value);
  }
  close_text_file_read(file);
  return 0;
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
