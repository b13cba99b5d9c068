// The confirm file and the environment file of a run.
#include "framework/run_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

// ---- confirm file ----

int confirm_write_status() {
  // A non-zero write status wins over the dropped mark: -998 stays -998 whatever was dropped,
  // while 0 with something dropped becomes 1, which confirm_code turns into 2 when the read status
  // is 0.
  return run_status.write_status != 0 ? run_status.write_status : run_status.dropped != 0 ? 1 : 0;
}

int confirm_code(int read_status, int write_status) {
  int code;
  switch (read_status) {
    case -999: code = 10; break;
    case -998: code = 13; break;
    case -997: code = 14; break;
    case -996: code = 15; break;
    case 0: code = 0; break;
    default: code = 1; break;
  }
  // Runs after the read switch because -999 and -998 discard its code while other failures build
  // on it: read status -5 with write status 1 gives 1 + 2 = 3.
  if (write_status == -999)
    code = 11;
  else if (write_status == -998)
    code = 12;
  else if (write_status != 0)
    code += 2;
  return code;
}

std::string confirm_file_path(int n) {
  // Without TEMP the name would have no folder at all; use the system's temporary folder.
  const char* temp = std::getenv("TEMP");
  std::string path = (temp && *temp) ? temp : "/tmp";
  path += "/qv_confirm";
  path += std::to_string(n);
  return path;
}

int write_confirm_file(int n) {
  if (n <= 0) return 0;
  // Append mode keeps the lines that earlier runs left under the same number.
  FILE* file = std::fopen(confirm_file_path(n).c_str(), "a");
  if (!file) return -1;
  char line[32];
  std::snprintf(line, sizeof line, "%d", confirm_code(run_status.read_status, confirm_write_status()));
  int written = write_text_line(file, line);
  // The file is closed even after a failed write, and both results count, since buffered text can
  // still fail to reach the disk at closing.
  int closed = close_text_file(file);
  return (written == 0 && closed == 0) ? 0 : -1;
}

void confirm_from_args(int argc, char** argv) {
  if (!argv) return;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!argv[i] || !argv[i + 1] || std::strcmp(argv[i], "confirm") != 0) continue;
    long n = std::strtol(argv[i + 1], nullptr, 10);
    // Text that is not a number reads as 0 and is passed over like a number out of int range, and
    // the search goes on: "confirm x confirm 7" uses 7.
    if (n <= 0 || n > 0x7fffffff) continue;
    // Must precede the write, which takes its code from run_status: both statuses at 0 would give
    // 0, but -997 gives 14. The change stays in run_status afterwards.
    if (run_status.read_status == 0 && run_status.write_status == 0) run_status.read_status = -997;
    write_confirm_file(static_cast<int>(n));
    return;
  }
}

int confirm_code_out(int read_status, int write_status) {
  // Unlike in confirm_code, a write failure hides the read status: read -998 with write 1 gives 2
  // here.
  if (write_status == -998) return 12;
  if (write_status != 0) return 2;
  switch (read_status) {
    case 0: return 0;
    case -998: return 13;
    case -997: return 14;
    case -996: return 15;
    default: return 1;
  }
}

int write_confirm_file_out(const char* output_name) {
  const int n = run_status.confirm_number;
  if (n <= 0) return 0;
  FILE* file = std::fopen(confirm_file_path(n).c_str(), "a");
  if (!file) return -1;
  std::string line = std::to_string(confirm_code_out(run_status.read_status, confirm_write_status()));
  if (output_name) {
    if (std::strlen(output_name) <= 1000) {
      line += ',';
      line += output_name;
    } else {
      std::printf("QV Confirm file name too long !\n");
      std::fflush(stdout);
    }
  }
  std::fputs(line.c_str(), file);
  std::fputs("\n", file);
  close_text_file(file);
  return 0;
}

void write_confirm_file_early(int argc, char** argv, const char* output_name) {
  // A confirm number set earlier stands; the arguments are searched only while it is 0.
  if (run_status.confirm_number == 0 && argv && argc >= 2) {
    for (int i = 1; i + 1 < argc; ++i) {
      if (!argv[i] || !argv[i + 1] || std::strcmp(argv[i], "confirm") != 0) continue;
      long n = std::strtol(argv[i + 1], nullptr, 10);
      // Both limits keep the value within int before the cast below.
      if (n > 0x7fffffffL) n = 0x7fffffffL;
      if (n < -0x7fffffffL) n = -0x7fffffffL;
      // The loop runs on, so a later pair replaces this one: "confirm 3 confirm 0" ends at 0 and
      // writes nothing.
      run_status.confirm_number = static_cast<int>(n);
    }
  }
  if (run_status.confirm_number <= 0) return;
  if (run_status.read_status == 0 && run_status.write_status == 0) run_status.read_status = -997;
  write_confirm_file_out(output_name);
}

// ---- environment file ----

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first three blank-separated words of a piece.
std::vector<std::string> first_words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (words.size() < 3) {
    while (i < line.size() && is_blank(line[i])) ++i;
    // Trailing blanks end here, so no empty word is added and callers must check how many words
    // came back.
    if (i >= line.size()) break;
    size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string without_line_end(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

int read_env_assignments(const std::string& path, std::vector<std::string>& assignments) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return -1;
  std::vector<std::string> found;
  char buf[256];
  while (std::fgets(buf, sizeof buf, file)) {
    std::string line(buf);
    // These marks count only in the first column; an indented comment passes on but matches
    // neither setenv nor set below.
    if (line.empty() || line[0] == '#' || line.compare(0, 3, "rem") == 0) continue;
    if (without_line_end(line).empty()) continue;
    std::vector<std::string> words = first_words(line);
    // The value is a single word: "setenv A b c" gives "A=b".
    if (words.size() >= 3 && words[0] == "setenv") {
      found.push_back(words[1] + "=" + words[2]);
    } else if (!words.empty() && words[0] == "set" && line.find('=') != std::string::npos) {
      // Dropping the four characters of "set " keeps the rest whole, blanks included: "set A=b c"
      // gives "A=b c". The line end that fgets leaves in is cut off.
      found.push_back(without_line_end(line.size() > 4 ? line.substr(4) : std::string()));
    }
  }
  std::fclose(file);
  // Handed over only once the reading is done, so the caller's list is replaced, not added to.
  assignments = std::move(found);
  return 0;
}

int apply_env_file(std::vector<std::string>& saved) {
  saved.clear();
  // A reference, so clearing it on failure empties the run's own option and a later call finds
  // nothing to do.
  std::string& name = run_options.env_file_name;
  if (name.empty()) return 0;

  struct stat st;
  // Folders are refused here because fopen can open one for reading on Linux.
  if (::stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    progress_error("env_file '%s' does not exist or is not accessible\n", name.c_str());
    name.clear();
    return 1;
  }
  // Being set is enough, even to an empty value.
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  if (debug) progress_option("Opening env file '%s'\n", name.c_str());

  try {
    std::vector<std::string> assignments;
    if (read_env_assignments(name, assignments) != 0) {
      progress_error("Error opening user specified env_file '%s'\n", name.c_str());
      name.clear();
      return 1;
    }
    int last = 0;
    for (const std::string& a : assignments) {
      if (debug) progress_option("setting '%s'\n", a.c_str());
      // Splits at the first '=', so the value may hold more of them: "A=b=c" sets A to "b=c".
      size_t eq = a.find('=');
      std::string var = a.substr(0, eq);
      std::string value = eq == std::string::npos ? std::string() : a.substr(eq + 1);
      // setenv copies both texts, so releasing the saved list later leaves them intact.
      errno = 0;
      // The final 1 replaces a variable that already exists. A failure is reported and the loop
      // goes on to the next assignment.
      last = ::setenv(var.c_str(), value.c_str(), 1);
      if (last != 0) progress_error("Error %d setting env var '%s'\n", errno, a.c_str());
    }
    if (last == 0) saved = std::move(assignments);
    return last;
  } catch (const std::bad_alloc&) {
    // Assignments made before memory ran out stay in the environment, and the file name is kept.
    progress_error("Fatal error performing 'malloc' for env file '%s'\n", name.c_str());
    saved.clear();
    return 2;
  }
}

void release_env_assignments(std::vector<std::string>& saved) {
  saved.clear();
  // clear alone keeps the list's storage; this asks for it to be given back.
  saved.shrink_to_fit();
}
