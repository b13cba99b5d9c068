// A stand-in for the installation's package helper in tests: it appends what it was given
// (arguments, the line on its standard input when an argument is "-", the QV_ variables of
// its environment) to the file FAKE_OSTREL_LOG, makes the package of a "createtdp" run when
// FAKE_OSTREL_PACK is 1, and exits with FAKE_OSTREL_EXIT (0 unset).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  const char* log_path = std::getenv("FAKE_OSTREL_LOG");
  std::string text = "begin\n";
  bool reads_input = false;
  for (int i = 1; i < argc; ++i) {
    text += "arg=" + std::string(argv[i]) + "\n";
    if (std::strcmp(argv[i], "-") == 0) reads_input = true;
  }
  if (reads_input) {
    char line[4096];
    if (std::fgets(line, sizeof line, stdin)) text += "stdin=" + std::string(line);
  }
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QV_", 3) == 0) text += "env=" + std::string(*e) + "\n";
  const char* pack = std::getenv("FAKE_OSTREL_PACK");
  if (argc > 2 && std::strcmp(argv[1], "createtdp") == 0 && pack && std::strcmp(pack, "1") == 0) {
    if (FILE* f = std::fopen(argv[2], "w")) {
      std::fputs("package\n", f);
      std::fclose(f);
    }
  }
  text += "end " + std::string(argc > 1 ? argv[1] : "") + "\n";
  if (log_path) {
    if (FILE* f = std::fopen(log_path, "a")) {
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
  }
  const char* code = std::getenv("FAKE_OSTREL_EXIT");
  return code ? std::atoi(code) : 0;
}
