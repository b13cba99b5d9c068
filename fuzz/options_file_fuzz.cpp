// Options file reader and the dresk keyword parser on arbitrary file contents.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/keyword_dresk.h"
#include "framework/options_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = "/tmp/options_file_fuzz_" + std::to_string(getpid());
  static const bool made = (mkdir(dir.c_str(), 0700), true);
  (void)made;
  const std::string path = dir + "/qv_cfile.5a";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::vector<std::string> entries;
  if (read_options_file(dir.c_str(), kOptionsFileSuffix, entries) != 0) return 0;
  entries.push_back("in.gco");
  entries.push_back("out.prt");
  std::string mask;
  reset_options_dresk();
  parse_options_dresk(entries, mask);
  return 0;
}
