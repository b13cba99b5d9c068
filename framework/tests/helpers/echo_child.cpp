// Test helper for the child-process launchers.
//   echo_child <record file> <action> [words...]
// Writes "<pid> <process group>\n" and then every argument from argv[0] on, each ended
// by a NUL byte, to the record file; then performs the action: "exit:N" exits with N,
// "signal:N" ends itself with signal N, "sleep:S" sleeps S seconds and exits 0.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  if (FILE* out = std::fopen(argv[1], "wb")) {
    std::fprintf(out, "%d %d\n", static_cast<int>(getpid()), static_cast<int>(getpgrp()));
    for (int i = 0; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
    std::fclose(out);
  }
  const char* action = argv[2];
  if (std::strncmp(action, "exit:", 5) == 0) return std::atoi(action + 5);
  if (std::strncmp(action, "signal:", 7) == 0) {
    signal(std::atoi(action + 7), SIG_DFL);
    raise(std::atoi(action + 7));
    return 70;
  }
  if (std::strncmp(action, "sleep:", 6) == 0) {
    sleep(static_cast<unsigned>(std::atoi(action + 6)));
    return 0;
  }
  return 65;
}
