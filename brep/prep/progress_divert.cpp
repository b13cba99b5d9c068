#include "brep/prep/progress_divert.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/file_utils.h"
#include "framework/output_temporaries.h"
#include "framework/run_log.h"

int divert_progress_log(FILE** kept, std::string* path) {
  *kept = nullptr;
  path->clear();
  // mkstemp makes the name and the file in one step, so no other process can take the name
  // between the two.
  // Named for this process, so that what a kill leaves can be told from a running run's.
  const std::string folder = get_temp_dir_path();
  remove_stale_pid_named(folder, "tstmp");
  // Listed as it is made, so that an interrupt or a termination removes it.
  std::string name = folder + pid_named_stem("tstmp") + "XXXXXX";
  const int fd = make_held_temporary(&name, 0);
  if (fd < 0) return -1;
  FILE* file = fdopen(fd, "w");
  if (!file) {
    close(fd);
    drop_output_temporary(name);
    return -1;
  }
  *kept = progress_log.file;
  *path = name;
  progress_log.file = file;
  return 0;
}

namespace {

// Puts kept back as the run log's stream and closes the temporary one; with copy, its text
// goes to kept first. The file is removed whatever the close gave, so no "tstmp" file is
// left behind.
void restore(FILE* kept, std::string* path, bool copy) {
  FILE* temp = progress_log.file;
  progress_log.file = kept;
  const bool closed = temp && temp != kept && std::fclose(temp) == 0;
  if (path->empty()) return;
  if (closed && copy) {
    if (FILE* in = std::fopen(path->c_str(), "r")) {
      char piece[256];
      while (std::fgets(piece, sizeof piece, in)) std::fprintf(kept ? kept : stdout, "%s", piece);
      std::fclose(in);
    }
  }
  drop_output_temporary(*path);
  path->clear();
}

}  // namespace

int restore_progress_log_keep(FILE* kept, std::string* path) {
  restore(kept, path, true);
  if (kept) std::fflush(kept);
  return 0;
}

int restore_progress_log_discard(FILE* kept, std::string* path) {
  restore(kept, path, false);
  return 0;
}
