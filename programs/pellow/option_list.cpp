// Appending a publishing configuration's arguments to the user's options file.

#include "programs/pellow/option_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "framework/options.h"

namespace {

// The size of the pieces in which an arguments file has always been read: a "qv_cfile" line
// that does not fit in one held its folder on the same line.
constexpr size_t kPiece = 511;

bool is_cfile_head(const std::string& head) {
  static const char kKeyword[] = "qv_cfile";
  if (head.size() < 8) return false;
  for (int i = 0; i < 8; ++i)
    if (std::tolower(static_cast<unsigned char>(head[i])) != kKeyword[i]) return false;
  return true;
}

}  // namespace

int append_option_list(const char* options_file, const char* arguments_file) {
  if (!options_file || !*options_file || ::access(options_file, F_OK) != 0) return -1;
  FILE* in = arguments_file ? std::fopen(arguments_file, "rb") : nullptr;
  if (!in) return -3;
  FILE* out = std::fopen(options_file, "ab");
  if (!out) {
    std::fclose(in);
    return -4;
  }
  // Only the bytes the arguments file holds now are read, so that appending a file to
  // itself ends.
  struct stat st;
  long long left = ::fstat(::fileno(in), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  const bool interactive = nx_read_options.interactive == 1;
  bool drop_next = false;
  bool write_failed = false;
  auto next = [&]() -> int {
    if (left <= 0) return EOF;
    const int c = std::getc(in);
    if (c != EOF) --left;
    return c;
  };
  for (;;) {
    // A line is judged by its first eight characters, then copied or passed over whole,
    // however long it is.
    std::string head;
    int c = 0;
    bool line_ended = false;
    while (head.size() < 8 && (c = next()) != EOF) {
      head += static_cast<char>(c);
      if (c == '\n') {
        line_ended = true;
        break;
      }
    }
    if (head.empty()) break;
    bool drop = false;
    bool cfile = false;
    if (drop_next) {
      drop = true;
      drop_next = false;
    } else if (interactive && is_cfile_head(head)) {
      drop = true;
      cfile = true;
    }
    if (!drop && std::fwrite(head.data(), 1, head.size(), out) != head.size()) write_failed = true;
    size_t length = head.size();
    while (!line_ended && c != EOF && (c = next()) != EOF) {
      if (!drop && std::fputc(c, out) == EOF) write_failed = true;
      ++length;
      line_ended = c == '\n';
    }
    // The folder after a "qv_cfile" line goes with it; a line longer than a piece holds its
    // value itself, so the line after it stays.
    if (cfile) drop_next = length <= kPiece;
    if (c == EOF) break;
  }
  std::fclose(in);
  if (std::fclose(out) != 0) write_failed = true;
  return write_failed ? -4 : 0;
}
