// A dialog-panel plug-in of the installation in tests, built once per panel name
// (FAKE_PANEL_NAME): its entry ufsta reads the load-options file it is given and acts as
// the variables FAKE_<NAME>_* of the process (NAME the panel's name in capitals) script it:
//   LOG        file to which it appends "ufsta <name> length <n>", "path <path>", a line
//              "line <i> <text>" per line of the load-options file (or "no load options
//              file"), then "end"
//   OPTIONS    file whose bytes it writes as the panel options file, the file named on
//              line 2 of the load-options file (unset: it writes none)
//   VARIABLES  file of NAME=VALUE lines, each set in the process environment (a line
//              without "=" unsets that name), as the panel hands its settings on
//   CODE       the result it sets (0 unset)
// The variables it sets live in the calling process only.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string variable(const char* what) {
  std::string name = "FAKE_";
  for (const char* c = FAKE_PANEL_NAME; *c; ++c)
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  name += std::string("_") + what;
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

std::vector<std::string> lines_of(const std::string& path, bool* found) {
  std::vector<std::string> lines;
  std::ifstream f(path);
  *found = static_cast<bool>(f);
  std::string line;
  while (std::getline(f, line)) lines.push_back(line);
  return lines;
}

void append(const std::string& path, const std::string& text) {
  if (path.empty()) return;
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" void ufsta(char* path, int* result, int length) {
  const std::string load_options(path, length > 0 ? strnlen(path, length) : 0);
  bool found = false;
  const std::vector<std::string> lines = lines_of(load_options, &found);
  std::string log = "ufsta " FAKE_PANEL_NAME " length " + std::to_string(length) + "\n";
  log += "path " + load_options + "\n";
  if (!found) log += "no load options file\n";
  for (size_t i = 0; i < lines.size(); ++i)
    log += "line " + std::to_string(i + 1) + " " + lines[i] + "\n";
  log += "end\n";
  append(variable("LOG"), log);

  const std::string options = variable("OPTIONS");
  if (!options.empty() && lines.size() >= 2) {
    std::ifstream in(options, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::ofstream(lines[1], std::ios::binary | std::ios::trunc) << bytes.str();
  }
  const std::string variables = variable("VARIABLES");
  if (!variables.empty()) {
    bool any = false;
    for (const std::string& line : lines_of(variables, &any)) {
      if (line.empty()) continue;
      const size_t eq = line.find('=');
      if (eq == std::string::npos)
        unsetenv(line.c_str());
      else
        setenv(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), 1);
    }
  }
  const std::string code = variable("CODE");
  *result = code.empty() ? 0 : std::atoi(code.c_str());
}
