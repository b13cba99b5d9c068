// Linked into every test program: the NX stand-in's syslog of the tests' sessions (and of the
// programs they start) goes to a folder of this test process, removed when it ends, so that
// test runs leave nothing in /tmp.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

struct process_tmp {
  std::string folder;
  pid_t owner = getpid();  // a forked child that exits leaves the folder to its parent
  process_tmp() {
    if (const char* set = getenv("UGII_TMP_DIR"); set && *set) return;
    char name[] = "/tmp/cadtest-ugii.XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    setenv("UGII_TMP_DIR", name, 1);
  }
  ~process_tmp() {
    if (folder.empty() || getpid() != owner) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

process_tmp the_folder;

}  // namespace
