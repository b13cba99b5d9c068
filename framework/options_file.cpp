/*
 * Builds the keyword parser's argument list by putting the words of an options file ahead of the
 * command line's own. The merge looks for the options-file keyword, the reader then picks a path
 * and feeds each piece of text to the line splitter, which appends to the caller's vector. A
 * failed read is reported and the command line then stands alone.
 */
#include "framework/options_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

constexpr int kPiece = 512;  // 511 characters and the terminator

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\n' || c == '\r'; }

}  // namespace

std::string find_options_file(const char* candidate, const char* suffix) {
  if (!candidate || !*candidate) return "";
  std::string path = candidate;
  while (!path.empty() && path.back() == ' ') path.pop_back();
  // One separator goes so that /cfg/ and /cfg give the same joined name. The root folder / becomes
  // empty here and yields no file.
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  if (path.empty()) return "";
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) return "";
  if (fs::is_directory(st)) {
    path += "/qv_cfile.";
    path += suffix ? suffix : "";
    st = fs::status(path, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return "";
  }
  return path;
}

void split_options_line(const char* line, std::vector<std::string>& entries) {
  if (!line) return;
  std::string text = line;
  // The first character always stays, so a bare line end survives as an entry of its own.
  while (text.size() > 1 && (text.back() == ' ' || is_line_end(text.back()))) text.pop_back();
  if (text.empty()) return;
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  // A star marks a comment only as the first non-blank character; later in the line it is ordinary
  // text.
  if (i >= text.size() || text[i] == '*') return;
  size_t end = i;
  while (end < text.size() && !is_blank(text[end])) ++end;
  entries.push_back(text.substr(i, end - i));
  size_t v = end;
  while (v < text.size() && is_blank(text[v])) ++v;
  if (v >= text.size()) return;
  std::string value = text.substr(v);
  bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  // Everything after the keyword is one value: tol 0.5 mm gives the entries tol and "0.5 mm", the
  // second with its quotes.
  if (value.find(' ') != std::string::npos && !quoted) value = "\"" + value + "\"";
  entries.push_back(value);
}

int read_options_file(const char* path, const char* suffix, std::vector<std::string>& entries) {
  entries.clear();
  std::string found = find_options_file(path, suffix);
  // Each fallback runs only while no path is found; a file that exists but cannot be opened ends
  // the search with no entries.
  if (found.empty()) found = find_options_file(std::getenv("QV_CFILE"), suffix);
  if (found.empty()) {
    char cwd[kPiece];
    if (getcwd(cwd, sizeof cwd)) found = find_options_file(cwd, suffix);
  }
  if (found.empty()) found = find_options_file(std::getenv("HOME"), suffix);
  if (found.empty()) return 0;

  FILE* file = std::fopen(found.c_str(), "r");
  if (!file) return 0;
  char buf[kPiece];
  size_t lines = 0;
  while (std::fgets(buf, sizeof buf, file)) ++lines;
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return 103;
  }
  std::clearerr(file);
  try {
    // A piece yields at most a keyword and a value, so two slots per counted piece are enough for
    // the second pass.
    entries.reserve(2 * lines);
    while (std::fgets(buf, sizeof buf, file)) split_options_line(buf, entries);
  } catch (const std::bad_alloc&) {
    entries.clear();
    entries.shrink_to_fit();
    std::fclose(file);
    return 102;
  }
  std::fclose(file);
  return 0;
}

int merge_options_file_arguments(int argc, char** argv, const char* suffix,
                                 std::vector<std::string>& list) {
  list.clear();
  try {
    for (int i = 1; argv && i < argc; ++i) {
      if (!argv[i] || (std::strcmp(argv[i], "QV_CFILE") != 0 && std::strcmp(argv[i], "qv_cfile") != 0))
        continue;
      const char* candidate = i + 1 < argc ? argv[i + 1] : nullptr;
      std::vector<std::string> entries;
      int rc = read_options_file(candidate, suffix, entries);
      if (rc != 0) {
        std::printf("Error: processing config file %s\n", candidate ? candidate : "");
        std::fflush(stdout);
      } else if (!entries.empty()) {
        list = std::move(entries);
      }
      break;
    }
    // The options-file keyword and its path are copied too. With a file line tol 0.5, the
    // arguments in qv_cfile /cfg give tol, 0.5, in, qv_cfile, /cfg. A null argument becomes an
    // empty entry.
    for (int i = 1; argv && i < argc; ++i) list.emplace_back(argv[i] ? argv[i] : "");
  } catch (const std::bad_alloc&) {
    list.clear();
    std::printf("Memory allocation error\n");
    std::fflush(stdout);
    return -1;
  }
  return 0;
}
