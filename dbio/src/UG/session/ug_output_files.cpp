#include "dbio/src/UG/session/ug_output_files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"

namespace fs = std::filesystem;

namespace {

// Beside the target, unique to this process, so that a kept copy left by a run that died
// is never overwritten.
std::string kept_name(const std::string& target) {
  return target + "." + std::to_string(static_cast<long>(getpid())) + ".earlier";
}

ug_made_part_file* made_entry(const std::string& target) {
  for (ug_made_part_file& m : ug_write_state.made_part_files)
    if (m.target == target) return &m;
  return nullptr;
}

}  // namespace

int free_target_part_name_ug(const std::string& target) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(target, ec);
  if (ec || !fs::exists(st)) {
    if (!made_entry(target)) ug_write_state.made_part_files.push_back({target, ""});
    return 0;
  }
  // This run's own earlier output of the name, or something that is no part file: gone,
  // as it always was.
  if (made_entry(target) || !fs::is_regular_file(st)) return std::remove(target.c_str()) == 0 ? 0 : -1;
  const std::string kept = kept_name(target);
  fs::rename(target, kept, ec);
  if (ec) return -1;
  ug_write_state.made_part_files.push_back({target, kept});
  return 0;
}

int end_part_files_ug(bool succeeded) {
  int lost = 0;
  for (const ug_made_part_file& m : ug_write_state.made_part_files) {
    if (m.kept.empty()) continue;
    std::error_code ec;
    if (succeeded) {
      fs::remove(m.kept, ec);
      continue;
    }
    fs::rename(m.kept, m.target, ec);  // replaces the new part of the failed run
    if (ec) {
      progress_error("ERROR : Error in restoring NX part file %s - earlier file kept as %s\n",
                     m.target.c_str(), m.kept.c_str());
      ++lost;
    } else {
      progress_warn("WARNING : NX part file %s not replaced - earlier file left unchanged\n",
                    m.target.c_str());
    }
  }
  ug_write_state.made_part_files.clear();
  return lost;
}
