// CAD property mapping file: loading and lookups on arbitrary file contents.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/cad_property_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/cad_property_map_fuzz_" + std::to_string(getpid()) + ".map";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  reset_cad_property_map();
  cad_property_mapping out;
  for (const char* name : {"Part,No", "NULL", "Mass", ""})
    map_cad_property(path.c_str(), name, &out);
  // The first line also as a line on its own, and as a name written back and read again.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string line = text.substr(0, text.find('\n'));
  cad_property_entry entry;
  parse_cad_property_line(line, entry);
  std::string n = escape_cad_property_name(line);
  if (parse_cad_property_line(n + "," + n + ",1,0,0,0", entry) != 0) __builtin_trap();
  std::string expected = line;
  for (char& c : expected)
    if (c == '\r' || c == '\n') c = ' ';
  if (entry.source_name != (expected.empty() ? "NULL" : expected)) __builtin_trap();
  return 0;
}
