// pellow's conversion of a panel's options file on any file: every line is kept, with its
// trailing blanks and control characters cut, however many and long the lines are.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "programs/pellow/session_files.h"

namespace {

std::string read_bytes(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

std::string converted(const std::string& bytes) {
  std::string out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    while (!line.empty() && (static_cast<unsigned char>(line.back()) <= ' ' ||
                             static_cast<unsigned char>(line.back()) == 0x7f))
      line.pop_back();
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/pellow_java_options_fuzz_" + std::to_string(getpid());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (conv_java_options_to_qvifile2(path.c_str()) != 0) __builtin_trap();
  if (read_bytes(path) != converted(bytes)) __builtin_trap();
  return 0;
}
