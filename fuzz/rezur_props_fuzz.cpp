// Feeds arbitrary bytes to the REZUR property definitions reader as the QVCDATAPROP file,
// then looks every code it defined up again. Any crash, overrun or undefined behaviour is a
// finding; a file that defines nothing is not.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/rezur/read/rezur_figure_records.h"
#include "dbio/src/rezur/read/rezur_properties.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  g_path = "/tmp/rezur_props_fuzz_" + std::to_string(static_cast<long long>(getpid())) + ".txt";
  std::atexit([] { ::unlink(g_path.c_str()); });
  setenv("QVCDATAPROP", g_path.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  reset_run_state();
  if (read_property_definitions() == 0) {
    const rezur_property_definitions& d = rezur_property_defs;
    if (d.codes.size() != d.names.size()) std::abort();
    for (size_t k = 0; k < d.codes.size(); ++k) {
      if (d.codes[k] < 1 || (k > 0 && d.codes[k - 1] > d.codes[k])) std::abort();
      std::string name;
      if (find_property_definition(d.codes[k], name) != 0) std::abort();
    }
  }
  free_property_definitions();
  return 0;
}
