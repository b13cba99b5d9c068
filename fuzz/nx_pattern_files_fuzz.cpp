// The drafting pattern mapping and transform readers on arbitrary contents: a mapping gives
// at most five named files exactly when it reports success, and a transform read leaves the
// placement as it was or resets it to the identity at the origin.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/ug_patterns.h"
#include "framework/run_log.h"

namespace {

std::string g_file;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void read_both(const std::string& name) {
  const double t[3] = {3, 4, 5};
  std::vector<pattern_entry> list;
  const int r = read_pattern_map_file(g_file.c_str(), t, name.c_str(), &list);
  check((r == 0) == !list.empty() && list.size() <= 5);
  for (const pattern_entry& e : list) check(!e.text.empty());

  double w[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, tr[3] = {3, 4, 5};
  check(read_pattern_transform_file(g_file.c_str(), name.c_str(), w, tr) == 0);
  const bool reset = w[0] == 1 && w[1] == 0 && tr[0] == 0 && tr[1] == 0 && tr[2] == 0;
  const bool kept = w[0] == 0 && w[1] == 1 && tr[0] == 3 && tr[1] == 4 && tr[2] == 5;
  check(reset || kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_file.empty()) {
    char tmpl[] = "/tmp/nx_pattern_files_fuzz_XXXXXX";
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

  // The name of the input's first word, so that lines are matched, and one rarely there.
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string first;
  in >> first;
  if (!first.empty()) read_both(first);
  read_both("FRAME");
  return 0;
}
