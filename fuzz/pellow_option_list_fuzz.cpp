// pellow's option list append on any arguments file: the options file afterwards holds what
// it held, then the arguments less the lines dropped (in an interactive run a line that
// begins with "qv_cfile" in any case, and the line after it).
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/options.h"
#include "programs/pellow/option_list.h"

namespace {

void write_bytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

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

bool cfile_line(const std::string& line) {
  static const char kKeyword[] = "qv_cfile";
  if (line.size() < 8) return false;
  for (int i = 0; i < 8; ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != kKeyword[i]) return false;
  return true;
}

// The arguments less the dropped lines.
std::string kept_lines(const std::string& arguments, bool interactive) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < arguments.size()) {
    size_t end = arguments.find('\n', at);
    end = end == std::string::npos ? arguments.size() : end + 1;
    lines.push_back(arguments.substr(at, end - at));
    at = end;
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (interactive && cfile_line(lines[i])) {
      ++i;
      continue;
    }
    out += lines[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string stem = "/tmp/pellow_option_list_fuzz_" + std::to_string(getpid());
  static const std::string options = stem + ".options";
  static const std::string arguments = stem + ".arguments";
  const bool interactive = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string before = "user_option\nvalue\n";
  write_bytes(options, before);
  write_bytes(arguments, bytes);
  nx_read_options.interactive = interactive ? 1 : -1;
  if (append_option_list(options.c_str(), arguments.c_str()) != 0) __builtin_trap();
  if (read_bytes(options) != before + kept_lines(bytes, interactive)) __builtin_trap();
  return 0;
}
