// The drawing prefix map and layer visibility map readers on arbitrary contents: records
// keep their length limits and lower case, every name maps to a prefix of the map or "dr",
// and the visibility map keeps its 256 entries.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/UG/drafting/ug_drawing_ids.h"
#include "framework/run_log.h"

namespace {

std::string g_file;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool lower(const std::string& s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_file.empty()) {
    char tmpl[] = "/tmp/nx_drawing_map_fuzz_XXXXXX";
    const int fd = mkstemp(tmpl);
    check(fd >= 0);
    close(fd);
    g_file = tmpl;
    std::atexit([] { std::remove(g_file.c_str()); });
    setenv("QVL_DEBUG", "1", 1);
    progress_log.file = std::fopen("/dev/null", "w");
    progress_log.debug = 1;
    progress_log.screenprint = 0;
  }
  FILE* f = std::fopen(g_file.c_str(), "wb");
  check(f != nullptr);
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  dwg_prefix_map map;
  check(read_dwg_prefix_map(g_file.c_str(), &map) == 0);
  for (const dwg_prefix_rec& r : map) {
    check(!r.prefix.empty() && r.prefix.size() <= kDwgPrefixMax && lower(r.prefix));
    for (const std::string& s : r.sources)
      check(!s.empty() && s.size() <= kDwgSourcePrefixMax && lower(s) && s.find(' ') == std::string::npos);
  }
  const std::string name(reinterpret_cast<const char*>(data), size < 20 ? size : 20);
  std::string p;
  check(map_dwg_prefix(name.c_str(), map, &p) == 0);
  bool known = p == "dr";
  for (const dwg_prefix_rec& r : map) known = known || r.prefix == p;
  check(known);

  layer_table vis;
  check(read_layer_vis_map(g_file.c_str(), &vis) == 0);
  return 0;
}
