// pellow's merge of a child progress file into the session's on any file: in a plain log
// the merge is the file with its first run of "gco id " lines made one count line; in an
// XML log no "xml version" line comes through.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/run_log.h"
#include "programs/pellow/session_files.h"

namespace {

void write_bytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The plain merge of lines (each with its line end).
std::string plain_merge(const std::string& bytes) {
  std::string out;
  int state = 0, count = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    const std::string line = bytes.substr(at, end - at);
    at = end;
    const bool id = line.find("gco id ") != std::string::npos;
    if (state == 0 && id) state = 1;
    if (state == 1) {
      if (id) {
        ++count;
        continue;
      }
      out += "........... " + std::to_string(count) + " GCO Read messages have been suppressed \n";
      state = 2;
    }
    out += line;
  }
  if (state == 1)
    out += "........... " + std::to_string(count) + " GCO Read messages have been suppressed \n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Lines stay below the merge's piece length, so the plain model holds line for line.
  if (size == 0 || size > 8000) return 0;
  static const std::string path = "/tmp/pellow_child_progress_fuzz_" + std::to_string(getpid());
  const bool xml = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  write_bytes(path, bytes);
  char* text = nullptr;
  size_t length = 0;
  progress_log.file = open_memstream(&text, &length);
  progress_log.xml = xml ? 1 : 0;
  progress_log.section = 6;
  progress_log.screenprint = 0;
  if (merge_child_progress_file(path.c_str(), 65) != 0) __builtin_trap();
  std::fclose(progress_log.file);
  progress_log.file = nullptr;
  const std::string merged(text, length);
  std::free(text);
  if (xml) {
    if (merged.find("xml version") != std::string::npos) __builtin_trap();
  } else if (merged != plain_merge(bytes)) {
    __builtin_trap();
  }
  return 0;
}
