#include "dbio/src/UG/session/ug_output_files.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/output_temporaries.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_parts.h"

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

// An earlier file that a run killed outright left set aside ("<target>.<pid>.earlier", its
// process gone) is the target's last whole part: it goes back over what that run left.
void restore_abandoned_earlier_file(const std::string& target) {
  const fs::path t(target);
  const fs::path dir = t.has_parent_path() ? t.parent_path() : fs::path(".");
  const std::string prefix = t.filename().string() + ".";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t tail = name.size() >= 8 ? name.size() - 8 : 0;
    if (name.size() <= prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(tail, 8, ".earlier") != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), tail - prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(getpid()) || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
      continue;
    std::error_code mv;
    fs::rename(it->path(), target, mv);
    if (!mv) progress_warn("WARNING : NX part file %s given back from an interrupted run\n", target.c_str());
    return;
  }
}

}  // namespace

int free_target_part_name_ug(const std::string& target) {
  restore_abandoned_earlier_file(target);
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(target, ec);
  if (ec || !fs::exists(st)) {
    if (!made_entry(target)) ug_write_state.made_part_files.push_back({target, "", "", false});
    return 0;
  }
  // This run's own earlier output of the name, or something that is no part file: gone,
  // as it always was.
  if (made_entry(target) || !fs::is_regular_file(st)) return std::remove(target.c_str()) == 0 ? 0 : -1;
  // Listed before the rename: an interrupt between the two finds nothing to put back.
  const std::string kept = kept_name(target);
  hold_set_aside_file(kept, target);
  fs::rename(target, kept, ec);
  if (ec) {
    release_set_aside_file(kept);
    return -1;
  }
  ug_write_state.made_part_files.push_back({target, kept, "", false});
  return 0;
}

std::string work_part_name_ug(const std::string& target) {
  restore_abandoned_earlier_file(target);
  remove_stale_output_temporaries(target);
  const std::string work = output_temporary_name(target);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(work, ec)) && (fs::remove_all(work, ec), ec)) return "";
  // Kept in the order the parts are made, children before the parts that place them: a
  // second part of one target in a run (a sub-part name met again) writes over its own and
  // moves to the end, after the parts it places.
  std::vector<ug_made_part_file>& made = ug_write_state.made_part_files;
  ug_made_part_file entry{target, "", "", fs::exists(fs::symlink_status(target, ec))};
  if (ug_made_part_file* m = made_entry(target)) {
    entry.earlier = m->earlier;
    entry.kept = m->kept;
    made.erase(made.begin() + (m - made.data()));
  }
  entry.work = work;
  made.push_back(entry);
  hold_output_temporary(work);
  return work;
}

std::string work_of_target_part_ug(const std::string& name) {
  const bool prt = name.size() >= 4 && name.compare(name.size() - 4, 4, ".prt") == 0;
  for (const ug_made_part_file& m : ug_write_state.made_part_files)
    if (!m.work.empty() && (m.target == name || (!prt && m.target == name + ".prt"))) return m.work;
  return name;
}

std::string target_of_work_part_ug(const std::string& name) {
  for (const ug_made_part_file& m : ug_write_state.made_part_files)
    if (!m.work.empty() && m.work == name) return m.target;
  return name;
}

int save_part_files_ug(bool succeeded) {
  // A failed run saves every part too, so that the parents it saves name their children's
  // targets; an earlier file is set aside first and comes back over its target at the end
  // (end_part_files_ug), as a file a killed run set aside comes back at the next run.
  std::vector<ug_made_part_file*> saving;
  for (ug_made_part_file& m : ug_write_state.made_part_files) {
    std::error_code ec;
    if (!m.work.empty() && fs::exists(fs::symlink_status(m.work, ec))) saving.push_back(&m);
  }
  // Every part is loaded from its work file before any is renamed, so that a part opened
  // for its own save finds its children's work files.
  for (ug_made_part_file* m : saving) {
    if (UF_PART_ask_part_tag(m->work.c_str()) != 0) continue;
    tag_t part = 0;
    nx_load_status st;
    report_uf_error("UF_PART_open", UF_PART_open(m->work.c_str(), &part, &st));
    UF_PART_free_load_status(&st);
  }
  int lost = 0;
  for (ug_made_part_file* m : saving) {
    const tag_t part = UF_PART_ask_part_tag(m->work.c_str());
    std::error_code ec;
    if (!succeeded && m->earlier && m->kept.empty() && fs::exists(fs::symlink_status(m->target, ec))) {
      const std::string kept = kept_name(m->target);
      hold_set_aside_file(kept, m->target);
      fs::rename(m->target, kept, ec);
      if (ec) {
        release_set_aside_file(kept);
        progress_warn("WARNING : NX part file %s not replaced - earlier file left unchanged\n", m->target.c_str());
        drop_output_temporary(m->work);
        m->work.clear();
        continue;
      }
      m->kept = kept;
    }
    int s = part ? UF_PART_set_display_part(part) : NXK_ERR_NO_PART;
    if (s == 0) s = UF_PART_save_as(m->target.c_str());
    if (s != 0) {
      report_uf_error("UF_PART_save_as", s);
      progress_error("ERROR : Error in replacing NX part file %s - earlier file left unchanged\n", m->target.c_str());
      ++lost;
    }
    drop_output_temporary(m->work);
    m->work.clear();
  }
  return lost;
}

int end_part_files_ug(bool succeeded) {
  int lost = 0;
  for (const ug_made_part_file& m : ug_write_state.made_part_files) {
    if (!m.work.empty()) {
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(m.work, ec))) {
        release_output_temporary(m.work);
      } else if (succeeded || !m.earlier) {
        if (commit_output_temporary(m.work, m.target) != 0) {
          progress_error("ERROR : Error in replacing NX part file %s - earlier file left unchanged\n",
                         m.target.c_str());
          ++lost;
        }
      } else {
        drop_output_temporary(m.work);
        progress_warn("WARNING : NX part file %s not replaced - earlier file left unchanged\n",
                      m.target.c_str());
      }
      continue;
    }
    if (m.kept.empty()) continue;
    // Off the list only once it is gone or back: an interrupt before then puts it back.
    std::error_code ec;
    if (succeeded) {
      fs::remove(m.kept, ec);
      release_set_aside_file(m.kept);
      continue;
    }
    fs::rename(m.kept, m.target, ec);  // replaces the new part of the failed run
    release_set_aside_file(m.kept);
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
