// Output folder, run script, child progress merge and options files of pellow's actions.

#include "programs/pellow/session_files.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/options_file.h"
#include "framework/run_log.h"
#include "framework/string_utils.h"
#include "programs/pellow/session_state.h"

int child_progress_missing = 0;

namespace {

constexpr const char* kOutDirCache = "nx_outDir.txt";
constexpr const char* kRunScript = "wendrill.cmd";
// Options files are short keyword lists; a bigger one is not one.
constexpr long long kMaxOptionsFile = 16LL << 20;
// Pieces the child progress file is read in; a longer line goes on in the next piece.
constexpr int kMergePiece = 8192;

// Shared by all calls in the process; while it is true, the cache file is not read again.
bool seeded_out_dir = false;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// stat follows symbolic links, so a link to a folder counts as one.
bool is_folder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string with_separator(std::string folder) {
  if (folder.empty() || !is_separator(folder.back())) folder += '/';
  return folder;
}

// Database names are cut by component, file names at a dot. "@DB/100/A" has its last separators
// around "100" and gives that; "gear.v2.prt" gives "gear".
std::string file_base(const std::string& name) {
  if (!name.empty() && (name[0] == '@' || name[0] == '%')) {
    const size_t last = name.find_last_of("/\\");
    if (last == std::string::npos) return name;
    const size_t before = last == 0 ? std::string::npos : name.find_last_of("/\\", last - 1);
    if (before == std::string::npos) return name.substr(0, last);
    return name.substr(before + 1, last - before - 1);
  }
  const size_t last = name.find_last_of("/\\");
  std::string base = last == std::string::npos ? name : name.substr(last + 1);
  // The search starts at the second character so that a leading dot does not empty the base:
  // ".gear.prt" gives ".gear".
  const size_t dot = base.size() > 1 ? base.find('.', 1) : std::string::npos;
  if (dot != std::string::npos) base.resize(dot);
  return base;
}

// The folder the part's name names, "" when none.
std::string part_folder(const std::string& name) {
  const size_t last = name.find_last_of("/\\");
  if (last == std::string::npos) return "";
  // For a part directly under the root, such as "/gear.prt", the separator itself is the folder;
  // cutting it off would leave an empty name.
  const std::string folder = last == 0 ? name.substr(0, 1) : name.substr(0, last);
  return is_folder(folder) ? folder : "";
}

// The folder of the module this code is in, "" when it cannot be told.
std::string module_folder() {
  Dl_info info;
  // The function passes its own address, so dladdr reports the library this code was loaded from
  // rather than the program that loaded it.
  if (dladdr(reinterpret_cast<void*>(&module_folder), &info) == 0 || !info.dli_fname) return "";
  // With a null second argument realpath allocates the result, so it is copied into a string and
  // then freed here.
  char* real = ::realpath(info.dli_fname, nullptr);
  if (!real) return "";
  const std::string file = real;
  std::free(real);
  const size_t last = file.rfind('/');
  return last == std::string::npos ? std::string(".") : file.substr(0, last);
}

// The first element name of a line "<name ...>" (not "<?" or "<!"), "" when none.
std::string element_name(const std::string& line) {
  // Only the first '<' of the line is examined. "<log id=..." and "<log/>" both give "log", while
  // a closing tag gives "".
  size_t at = line.find('<');
  if (at == std::string::npos || at + 1 >= line.size()) return "";
  const char first = line[at + 1];
  if (first == '?' || first == '!' || first == '/') return "";
  size_t end = at + 1;
  while (end < line.size() && line[end] != ' ' && line[end] != '>' && line[end] != '/' &&
         line[end] != '\t' && line[end] != '\n' && line[end] != '\r')
    ++end;
  return line.substr(at + 1, end - at - 1);
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: an empty text matches everywhere and the loop would
// not end.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The next line of the file with its line end, at most kMergePiece bytes of it (a longer
// line goes on in the next piece); false at the end.
bool read_piece(FILE* f, std::string& line) {
  // The line feed is kept in the line, so an empty line still holds one character and an empty
  // result can only mean that nothing more was read.
  line.clear();
  for (int c; line.size() < static_cast<size_t>(kMergePiece) && (c = std::fgetc(f)) != EOF;) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

// Takes an unsigned char so that bytes from 0x80 up, as in UTF-8 names, are not seen as negative
// and cut.
bool is_trailing_junk(unsigned char c) { return c <= ' ' || c == 0x7f; }

// The file's lines (line ends cut); false when it cannot be read or is too big.
bool read_lines(const char* path, std::vector<std::string>& lines, bool* opened) {
  *opened = false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  *opened = true;
  struct stat st;
  // A folder can be opened for reading on Linux, so the open alone does not prove a usable file.
  // The check uses the open handle, so it concerns the same file that is then read.
  if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxOptionsFile) {
    std::fclose(f);
    return false;
  }
  std::string line;
  bool ok = true;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  // fgetc returns EOF for a read error as well as for the end, and only ferror tells them apart.
  if (std::ferror(f)) ok = false;
  // Keeps a last line that has no line feed. A file that ends in one gets no extra empty line.
  if (!line.empty()) lines.push_back(line);
  std::fclose(f);
  return ok;
}

// The items of one options-file line, appended without surrounding quotes.
void line_items(const std::string& raw, std::vector<std::string>& items) {
  std::string line = raw;
  while (!line.empty() && is_trailing_junk(static_cast<unsigned char>(line.back()))) line.pop_back();
  size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at >= line.size()) return;
  // A line that starts with a quote bypasses the splitting, so blanks inside it stay part of the
  // one item. If the closing quote is missing, only the opening one is removed.
  if (line[at] == '"') {
    std::string item = line.substr(at);
    if (item.size() >= 2 && item.back() == '"')
      util_strip_quotes(item);
    else
      item.erase(0, 1);
    items.push_back(item);
    return;
  }
  std::vector<std::string> entries;
  split_options_line(line.c_str(), entries);
  for (std::string& e : entries) {
    util_strip_quotes(e);
    items.push_back(e);
  }
}

}  // namespace

int get_output_dir_spec(const char* part_name, std::string& folder, std::string& base) {
  const std::string name = part_name ? part_name : "";
  const bool upload = nx_read_options.upload_tdp == 2;
  if (!upload && !seeded_out_dir) {
    // Set before the attempt, so a missing or unreadable cache file is not tried again on later
    // calls.
    seeded_out_dir = true;
    const char* set = std::getenv("QV_OUT_DIR");
    std::string cached;
    // A variable that is set but empty is treated like an unset one.
    if ((!set || !*set) && read_cache_file(kOutDirCache, cached) == 0)
      ::setenv("QV_OUT_DIR", cached.c_str(), 1);
  }
  folder.clear();
  // This function sets the variable itself at its end, so later calls find the earlier folder here
  // and keep it, even for a part stored elsewhere, as long as that folder exists.
  const char* out = std::getenv("QV_OUT_DIR");
  if (out && *out && is_folder(out)) folder = with_separator(out);
  if (folder.empty() && !upload) {
    const std::string own = part_folder(name);
    if (!own.empty()) folder = with_separator(own);
  }
  if (folder.empty()) {
    get_temp_dir(folder);
    folder = with_separator(folder);
  }
  base = file_base(name);
  ::setenv("QV_OUT_DIR", folder.c_str(), 1);
  // The result concerns the cache file only: folder and base are filled in even when it is -1.
  return write_cache_file(kOutDirCache, folder);
}

void reset_output_dir_seed() { seeded_out_dir = false; }

int locate_run_script(std::string& path) {
  std::string folder;
  const char* load_lib = std::getenv("QVC_LOAD_LIB");
  const char* inst = std::getenv("QV_INST");
  // The first variable that is not empty decides alone. If the script is not in that folder, the
  // other places are not tried.
  if (load_lib && *load_lib)
    folder = load_lib;
  else if (inst && *inst)
    folder = std::string(inst) + "/bin";
  else
    folder = module_folder() + "/bin";
  path = with_separator(folder) + kRunScript;
  if (util_file_exists(path.c_str()) == 1) return 0;
  screen_message("ERROR : run script '%s' not found\n", path.c_str());
  return -1;
}

// When nothing is found at the path, present stays false and the numbers stay 0, which is a valid
// "before" for written_since.
output_stamp stamp_output(const std::string& path) {
  output_stamp s;
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return s;
  s.present = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = static_cast<unsigned long long>(st.st_size);
  s.modified_s = st.st_mtim.tv_sec;
  s.modified_ns = st.st_mtim.tv_nsec;
  s.changed_s = st.st_ctim.tv_sec;
  s.changed_ns = st.st_ctim.tv_nsec;
  return s;
}

bool written_since(const output_stamp& before, const std::string& path) {
  const output_stamp now = stamp_output(path);
  // An output that has been removed, or was never made, does not count as written.
  if (!now.present) return false;
  // A write in place changes the times; a whole replacement is another file.
  return !before.present || now.device != before.device || now.inode != before.inode ||
         now.size != before.size || now.modified_s != before.modified_s ||
         now.modified_ns != before.modified_ns || now.changed_s != before.changed_s ||
         now.changed_ns != before.changed_ns;
}

// Copies the child's lines while a small state machine drops the first run of "gco id " lines. For
// the lines A, three with "gco id ", B, one with "gco id ", C, the result is A, a message with the
// count 3, B, the later "gco id " line and C.
int merge_child_progress_file(const char* path, int write_leg_code) {
  FILE* child = path ? std::fopen(path, "r") : nullptr;
  if (!child) {
    progress_info("Error opening %d progress file '%s'\n", write_leg_code, path ? path : "");
    child_progress_missing = 1;
    // This return comes before progress_end, so the session's log is not ended when there is
    // nothing to merge.
    return 0;
  }
  child_progress_missing = 0;
  const bool xml = progress_log.xml != 0;
  std::string root;
  bool root_seen = false;
  int run_state = 0;  // 0 before the first "gco id " run, 1 in it, 2 after it
  int suppressed = 0;
  std::string line;
  while (read_piece(child, line)) {
    const bool gco_id = line.find("gco id ") != std::string::npos;
    if (run_state == 0 && gco_id) run_state = 1;
    if (run_state == 1) {
      if (gco_id) {
        ++suppressed;
        continue;
      }
      // The count is given when the first other line arrives and before that line is written, so
      // the message stands where the dropped lines were. State 2 is final, and no second run is
      // dropped.
      progress_info("........... %d GCO Read messages have been suppressed \n", suppressed);
      run_state = 2;
    }
    if (xml) {
      // XML allows its declaration only at the very start of a document, so the child's must not
      // land in the middle of the session's file.
      if (line.find("xml version") != std::string::npos) continue;
      if (!root_seen) {
        // Lines are tried until one yields a name. With the root "log", "<log>" becomes
        // "<log_write>" here, and a later "</log>" becomes "</log_write>" in the other branch.
        root = element_name(line);
        if (!root.empty()) {
          root_seen = true;
          line.replace(line.find('<') + 1, root.size(), root + "_write");
        }
      } else {
        // The pattern includes "</" and ">", so an element whose name merely begins like the root,
        // such as "</logs>", is not changed.
        replace_all(line, "</" + root + ">", "</" + root + "_write>");
      }
    }
    // Writes by length, so a zero byte in the child's text does not cut the line short.
    if (progress_log.file) std::fwrite(line.data(), 1, line.size(), progress_log.file);
  }
  // The file ended while the run was still going, so no other line has triggered the message yet.
  if (run_state == 1)
    progress_info("........... %d GCO Read messages have been suppressed \n", suppressed);
  std::fclose(child);
  if (progress_log.file) std::fflush(progress_log.file);
  progress_end();
  return 0;
}

// With argv "p", "qv_ifile", "f", "quiet", index 1 and a file holding the line "xml 1", out
// becomes "p", "xml", "1", "quiet". Arguments between argv[0] and index are not carried over, and
// a "qv_ifile" among the file's items is not expanded.
int expand_options_list(int argc, char** argv, int index, int messages,
                        std::vector<std::string>& out) {
  out.clear();
  // The bounds are tested before argv[index] and argv[index + 1] are read, and index 0 is refused
  // because it is the program slot. out is already empty at this point.
  if (!argv || index < 1 || index + 1 >= argc || !argv[index] || !argv[index + 1] ||
      (std::strcmp(argv[index], "qv_ifile") != 0 && std::strcmp(argv[index], "QV_IFILE") != 0))
    return 104;
  const char* file = argv[index + 1];
  try {
    std::vector<std::string> lines;
    bool opened = false;
    if (!read_lines(file, lines, &opened)) {
      if (!opened && messages) screen_message("File %s cannot be opened\n", file);
      // read_lines fails for several reasons; opened separates a file that could not be opened
      // (101) from one that was opened but not usable (103).
      return opened ? 103 : 101;
    }
    out.push_back(argv[0] ? argv[0] : "");
    for (const std::string& line : lines) line_items(line, out);
    // The command line's remaining arguments come after the file's items, so their order relative
    // to the file is kept.
    for (int i = index + 2; i < argc; ++i) out.push_back(argv[i] ? argv[i] : "");
  } catch (const std::bad_alloc&) {
    out.clear();
    // clear alone would keep the vector's storage, and this asks for it to be given back when
    // memory has run out.
    out.shrink_to_fit();
    return 102;
  }
  return 0;
}

int conv_java_options_to_qvifile2(const char* path) {
  if (!path) return -1;
  std::vector<std::string> lines;
  bool opened = false;
  try {
    // The whole file is in memory before the replacement is opened, so a read failure ends the
    // work with nothing written.
    if (!read_lines(path, lines, &opened)) return -1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
  replacement_file r;
  if (open_replacement_file(path, &r) != 0) return -1;
  for (std::string& line : lines) {
    while (!line.empty() && is_trailing_junk(static_cast<unsigned char>(line.back()))) line.pop_back();
    // For an empty line fwrite is asked for 0 bytes and returns 0, which passes the test. The line
    // feed is written for every line, so a last line without one gains it.
    if (std::fwrite(line.data(), 1, line.size(), r.file) != line.size() ||
        std::fputc('\n', r.file) == EOF) {
      // Once the replacement is open, each way out must either drop it or commit it.
      drop_replacement_file(&r);
      return -1;
    }
  }
  // The original is replaced only here, after all lines have been written.
  return commit_replacement_file(&r) == 0 ? 0 : -1;
}
