#pragma once
// Test helpers: run a built program, make a scratch folder, read files, parse XML.

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct program_run {
  int exit_code = -1;   // the program's exit status; 128 + signal for a signal death
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs `program` with `args` (argv[1..]) and exactly the environment `env` (NAME=VALUE
// entries); the current environment is not inherited. Captures stdout and stderr. A
// non-empty `cwd` is the child's working folder, where relative output names land.
program_run run_program(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, const std::string& cwd = "");

// Runs `argv` (argv[0] a path) in `folder` with scratch_environment(folder), whose entries
// `extra` replaces or adds to, its output thrown away. The wait status; -1 when it could
// not be started.
int run_silently_in(const std::string& folder, std::vector<std::string> argv,
                    const std::vector<std::string>& extra = {});

// The environment entries a run under strace needs: the leak checker of a sanitizer build
// cannot work under ptrace and would end every traced run with an abort of its own.
std::vector<std::string> traced_run_environment();

// Whether strace can trace here (the kill tests time their signals by it).
bool strace_works();

// The environment a program test starts from: PATH, HOME and LANG of this process.
std::vector<std::string> base_environment();

// base_environment with the translators' temporary folders (QVC_TEMP_DIR, TEMP) at `folder`,
// so a run's default log and confirm files land there, then `extra` (NAME=VALUE entries, each
// replacing the entry of its name).
std::vector<std::string> scratch_environment(const std::string& folder,
                                             const std::vector<std::string>& extra = {});

// A fresh folder under /tmp, removed by the destructor.
struct scratch_dir {
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

bool file_exists(const std::string& path);
std::string read_file(const std::string& path);
// Every file and folder below folder (links not followed), by relative path: a file's
// content, "dir" for a folder.
std::map<std::string, std::string> folder_snapshot(const std::string& folder);
std::vector<std::string> read_lines(const std::string& path);  // without line ends
void write_file(const std::string& path, const std::string& content);
// The names of the entries of a folder, sorted (empty when it cannot be read).
std::vector<std::string> folder_names(const std::string& folder);
// Whether one of the lines is `line`, or holds `part`.
bool has_line(const std::vector<std::string>& lines, const std::string& line);
bool any_line_contains(const std::vector<std::string>& lines, const std::string& part);

// Parses an XML document with Xerces-C. Returns "" when it is well formed, else the
// parser's message. When `elements` is given it receives the element names in document
// order, and `texts` the trimmed text content of each element.
std::string parse_xml(const std::string& document, std::vector<std::string>* elements = nullptr,
                      std::vector<std::string>* texts = nullptr,
                      std::vector<std::map<std::string, std::string>>* attributes = nullptr);

}  // namespace testsupport
