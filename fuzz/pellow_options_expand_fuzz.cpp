// pellow's options-file expansion of a leg's arguments on any options file: it expands,
// keeps the program slot first and the arguments after the pair last, and gives at most two
// items a line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/pellow/session_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/pellow_options_expand_fuzz_" + std::to_string(getpid());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::string a0 = "prog", a1 = "qv_ifile", a2 = path, a3 = "tail";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  std::vector<std::string> out;
  if (expand_options_list(4, argv, 1, 0, out) != 0) __builtin_trap();
  size_t lines = 1;
  for (char c : bytes) lines += c == '\n' ? 1 : 0;
  if (out.size() < 2 || out.front() != "prog" || out.back() != "tail") __builtin_trap();
  if (out.size() - 2 > 2 * lines) __builtin_trap();
  return 0;
}
