// The NX writer's text font file readers on arbitrary contents: the text font mapping file
// (REZUR numbers and source names) keeps its entry limits, and the name it gives is empty
// only for an empty source name; the font width file gives finite rows, or leaves the
// built-in table.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/text/ug_font_widths.h"
#include "dbio/src/UG/drafting/text/ug_text_fonts.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"

namespace {

std::string g_dir;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_entries(const std::vector<text_font_map_entry>& entries, int convention) {
  check(entries.size() <= static_cast<size_t>(TEXT_FONT_MAP_MAX));
  for (const text_font_map_entry& e : entries) {
    check(!e.source.empty() && e.source.size() <= 15 && !e.target.empty() && e.target.size() <= 47);
    check(e.source_number >= 0 && e.source_number <= 29);
    for (const std::string* w : {&e.source, &e.target})
      for (char ch : *w) check(ch != ' ' && ch != '\t' && ch != '\n' && !(ch >= 'A' && ch <= 'Z'));
    if (convention == 0) check(e.source.find_first_not_of("0123456789") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/text_font_files_fuzz_XXXXXX";
    check(mkdtemp(tmpl) != nullptr);
    g_dir = tmpl;
    std::atexit([] {
      std::remove((g_dir + "/f.txt").c_str());
      rmdir(g_dir.c_str());
    });
    setenv("QV_TFONT_DIR", g_dir.c_str(), 1);
    setenv("QVL_TFONT_DEBUG", "1", 1);
    unsetenv("QV_TFONT_FILE");
    progress_log.file = std::fopen("/dev/null", "w");
    progress_log.debug = 1;
    progress_log.screenprint = 0;
  }
  const std::string file = g_dir + "/f.txt";
  FILE* f = std::fopen(file.c_str(), "wb");
  check(f != nullptr);
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  // The mapping file, in the REZUR-number and a source-name convention, and the names it
  // gives through the first call of a run.
  for (int convention : {0, 5}) {
    std::vector<text_font_map_entry> entries;
    check(read_text_font_map_file(file.c_str(), convention, &entries) == 0);
    check_entries(entries, convention);
    reset_text_font_map();
    write_options.tfont_mapping = 1;
    write_options.tfont_file = file;
    ug_write_state.block_source = convention;
    for (int id : {1, 12, 29, 40}) {
      char name[16] = "abc";
      if (!entries.empty()) std::snprintf(name, sizeof name, "%s", entries[0].source.c_str());
      std::string nx;
      check(map_text_font_ug(id, name, &nx, 0) == 0);
      // Only a source name of its own may be empty: it is used as it is.
      check(!nx.empty() || (convention == 5 && name[0] == 0));
    }
    check(text_font_map.entries.size() == entries.size());
  }
  reset_text_font_map();

  // The width file of font "f".
  font_width_row t[FONT_WIDTH_ROWS];
  for (auto& r : t) r[0] = r[1] = r[2] = -1;
  load_font_width_table("f", t);
  f = std::fopen(file.c_str(), "r");
  check(f != nullptr);
  font_width_row u[FONT_WIDTH_ROWS];
  const int complete = read_font_width_file(f, u);
  std::fclose(f);
  const font_width_row* block = block_font_width_table();
  for (int i = 0; i < FONT_WIDTH_ROWS; ++i)
    for (int k = 0; k < 3; ++k) {
      check(std::isfinite(t[i][k]));
      check(complete ? t[i][k] == u[i][k] : t[i][k] == block[i][k]);
    }
  double a = 0, g = 0, b = 0;
  for (int code : {-1, 0, 65, 200, 255, 256}) {
    char_width_from_table(code, t, 1.5, 1, &a, &g, &b);
    check(std::isfinite(a) && std::isfinite(g) && std::isfinite(b));
  }
  return 0;
}
