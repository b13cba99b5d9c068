/*
 * Writes an assembly through a hidden staging folder, so that the earlier one stays in place until
 * the new one is complete. begin_assembly_stage checks the target and makes the folder beside it;
 * the new output goes into stage->folder, and commit_assembly_stage swaps it in or
 * discard_assembly_stage removes it. check_assembly_overwrite and report_earlier_parts work from
 * the list of earlier parts that begin collected. The assembly_stage carries the state between the
 * calls, and an empty folder field means that nothing is staged.
 */
#include "dbio/src/rezur/write/assembly/assembly_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/part_folder.h"
#include "framework/output_temporaries.h"
#include "framework/run_log.h"

#ifndef RENAME_EXCHANGE
// The exchange is a direct system call, so the flag is given its kernel value where the headers do
// not define it.
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace rezur_write {

namespace {

// The text goes in as an argument, not as the format, so a percent sign in a folder name is
// printed as it is.
void both_error(const std::string& text) {
  screen_message("%s", text.c_str());
  progress_error("%s", text.c_str());
}

bool ends_with(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// What a write of this writer leaves behind when it is killed: staging folders of parts and
// assemblies, and the temporaries of the structure files.
bool is_writer_temporary(const std::string& n) {
  if (n.rfind(".c4x_new.", 0) == 0) return true;
  // The search starts at 1 so that a name must stand between the first dot and ".new.":
  // ".asm.new.4711.x" matches, ".new.1" does not.
  if (n.size() > 1 && n[0] == '.' && n.find(".new.", 1) != std::string::npos) return true;
  for (const char* f : {"_ps.", "_mprops-file-list."})
    if (n.rfind(f, 0) == 0 && ends_with(n, ".tmp")) return true;
  return false;
}

// A folder that cannot be opened gives the same empty list as an empty one, which is why
// holds_only_writer_output tests access first. Sorting makes the reported entry and the order of
// parts independent of the directory order.
std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Whether the folder (the assembly folder at depth 0, a component part or reference
// assembly folder at depth 1) holds only what the writer makes; the first other entry goes
// to *other. Parts found ("_pd" in a folder) are added to *parts by their folder below the
// assembly ("" for the assembly folder itself).
bool holds_only_writer_output(const std::string& folder, const std::string& below, int depth,
                              std::vector<std::string>* parts, std::string* other) {
  if (::access(folder.c_str(), R_OK | X_OK) != 0) {
    *other = folder;
    return false;
  }
  for (const std::string& name : entries_of(folder)) {
    const std::string path = folder + "/" + name;
    struct stat st;
    // lstat does not follow links, so a link counts as a foreign entry even when it points to a
    // part file. An entry that vanished since the listing is passed over.
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (is_writer_temporary(name)) continue;
    if (S_ISREG(st.st_mode) &&
        (c4x_is_part_file_name(name.c_str()) || name == "_ps" || name == "_mprops-file-list")) {
      if (name == "_pd") parts->push_back(below);
      continue;
    }
    // A "_bcd" folder passes when it holds nothing but a regular file "csghist", or nothing at
    // all. With other content it is reported as foreign and is not tried as a component folder.
    if (S_ISDIR(st.st_mode) && name == "_bcd") {
      bool history_only = true;
      for (const std::string& n : entries_of(path)) {
        struct stat h;
        if (n != "csghist" || ::lstat((path + "/" + n).c_str(), &h) != 0 || !S_ISREG(h.st_mode)) history_only = false;
      }
      if (history_only) continue;
    } else if (S_ISDIR(st.st_mode) && depth == 0) {
      // Goes one level down only: asm/bolt/_pd adds "bolt" to the parts, while a folder asm/bolt/x
      // is foreign.
      if (!holds_only_writer_output(path, name, 1, parts, other)) return false;
      continue;
    }
    *other = path;
    return false;
  }
  return true;
}

// "asm" gives "." and "asm", "/asm" gives "/" and "asm", and "/" gives an empty base, which
// begin_assembly_stage refuses.
void split_path(const std::string& path, std::string* parent, std::string* base) {
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos) {
    *parent = ".";
    *base = path;
  } else {
    *parent = cut == 0 ? "/" : path.substr(0, cut);
    *base = path.substr(cut + 1);
  }
}

std::string shown_part(const assembly_stage& stage, const std::string& part) {
  return part.empty() ? stage.shown : stage.shown + "/" + part;
}

// Swaps two existing paths in one step, so neither name is ever absent. Returns 0, or -1 with
// errno set.
int exchange(const std::string& a, const std::string& b) {
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE));
}

}  // namespace

// 0 with the staging folder made, -1 after a message. The staging folder comes last, so a failed
// call leaves none to discard.
int begin_assembly_stage(const std::string& output, assembly_stage* stage) {
  *stage = assembly_stage{};
  std::string out = output;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  stage->shown = out;
  auto no_structure_file = [&]() {
    progress_error("Error - failure to open _ps file for write access\n");
    progress_error("File name %s/_ps\n", out.c_str());
    return -1;
  };
  if (out.empty()) return no_structure_file();
  if (out.size() > static_cast<size_t>(kMaxPartFolderLength)) {
    both_error("  Part folder name longer than " + std::to_string(kMaxPartFolderLength) + " characters: " + out + "\n");
    return -1;
  }
  std::string target = out;
  struct stat st;
  // lstat also finds a dangling link, which then fails in realpath instead of passing for a free
  // name.
  if (::lstat(out.c_str(), &st) == 0) {
    char resolved[PATH_MAX];
    if (!::realpath(out.c_str(), resolved) || ::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode))
      return no_structure_file();
    // With a link as output, the folder behind it is replaced and the link itself stays.
    target = resolved;
    if (::access(target.c_str(), R_OK | W_OK | X_OK) != 0) {
      both_error("  User does not have access to the specified directory\n");
      both_error("  Check directory permissions\n");
      return -1;
    }
    std::string other;
    if (!holds_only_writer_output(target, "", 0, &stage->earlier_parts, &other)) {
      // Puts the path as the user gave it in place of the resolved one: for output "asm" at
      // /data/asm, "/data/asm/x" is shown as "asm/x".
      const std::string shown = out + other.substr(target.size());
      both_error("Error - " + shown + " is not part of a REZUR assembly - folder " + out + " not replaced\n");
      return -1;
    }
    stage->replaces = true;
  }
  std::string parent, base;
  split_path(target, &parent, &base);
  if (base.empty() || base == "." || base == "..") return no_structure_file();
  stage->target = target;
  // Named for the target and this process, so the next run of the target removes what a
  // killed one left; beside the target, so the exchange stays on one file system.
  c4x_remove_stale_stages(parent, "." + base + ".new.");
  // Example: target /data/asm and process 4711 give /data/.asm.new.4711.XXXXXX, a form that
  // is_writer_temporary also recognises.
  std::string pattern = parent + "/." + base + ".new." + std::to_string(static_cast<long>(::getpid())) + ".XXXXXX";
  if (make_held_folder(&pattern) != 0) {  // removed at an interrupt or a termination
    both_error("Error - cannot make the new assembly folder beside " + out + ": " + std::strerror(errno) + "\n");
    return -1;
  }
  stage->folder = pattern;
  // The mode of the folder it replaces, or of a folder made for it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(stage->folder.c_str(), stage->replaces ? (st.st_mode & 07777) : (0777 & ~mask));
  // The alias stays set until commit or discard clears it with two empty strings.
  c4x_set_folder_alias(stage->folder, stage->shown);
  return 0;
}

// Refuses only when the earlier assembly holds parts and overwriting is off; an earlier folder
// without parts passes. The staging folder is not removed here, so after -1 the caller still has
// to discard it.
int check_assembly_overwrite(const assembly_stage& stage) {
  if (stage.earlier_parts.empty() || c4x_delete_parts) return 0;
  for (const std::string& p : stage.earlier_parts) {
    const std::string shown = shown_part(stage, p);
    screen_message("  Specified part '%s' already exists\n", shown.c_str());
    progress_info("  Specified part '%s' already exists\n", shown.c_str());
  }
  screen_message("  rerun translation with overwrite flag to replace\n");
  progress_info("  rerun translation with overwrite flag to replace\n");
  both_error("  Existing assembly '" + stage.shown + "' left unchanged\n");
  return -1;
}

// Only writes messages; the earlier parts go when commit removes the old folder. Names in parts
// must have the form of earlier_parts, "" for the assembly itself. With earlier parts "" and
// "bolt" and new parts "" and "nut", the first is reported as overwritten and "bolt" as removed.
void report_earlier_parts(const assembly_stage& stage, const std::vector<std::string>& parts) {
  for (const std::string& p : stage.earlier_parts) {
    const std::string shown = shown_part(stage, p);
    if (std::find(parts.begin(), parts.end(), p) != parts.end()) {
      screen_message("  Specified part '%s' already exists - Overwriting\n", shown.c_str());
      progress_info("  Specified part '%s'  already exists - Overwriting\n", shown.c_str());
    } else {
      progress_info("  Part '%s' of the earlier assembly is not in this one - removed\n", shown.c_str());
    }
  }
}

// On failure the staging folder is discarded and the earlier assembly stays. Either way
// stage->folder ends empty, so a second call returns -1 without touching the disk.
int commit_assembly_stage(assembly_stage* stage) {
  c4x_set_folder_alias("", "");
  if (stage->folder.empty()) return -1;
  const std::string& from = stage->folder;
  const std::string& to = stage->target;
  bool placed = false;
  if (stage->replaces) {
    placed = exchange(from, to) == 0;
    if (placed) {
      // The staging name now holds the earlier folder.
      c4x_remove_tree(from);
    } else if (errno != ENOENT) {
      both_error("Error - the file system refuses to exchange " + stage->shown + " with its new folder (" +
                 std::strerror(errno) + ") - earlier assembly kept\n");
      // The message is built first, because discarding clears stage->folder, to which from refers.
      discard_assembly_stage(stage);
      return -1;
    }
  }
  // No earlier folder (or it went meanwhile): the new one takes its name.
  if (!placed && ::rename(from.c_str(), to.c_str()) != 0) {
    both_error("Error - cannot move " + from + " to " + stage->shown + ": " + std::strerror(errno) + "\n");
    discard_assembly_stage(stage);
    return -1;
  }
  // Comes after the swap, so the folder stays registered for removal until then, and before the
  // clear, which would empty from.
  release_output_temporary(from);
  stage->folder.clear();
  return 0;
}

// May be called with null, or after a commit or an earlier discard; it then only clears the alias.
void discard_assembly_stage(assembly_stage* stage) {
  c4x_set_folder_alias("", "");
  if (!stage || stage->folder.empty()) return;
  c4x_remove_tree(stage->folder);
  release_output_temporary(stage->folder);
  stage->folder.clear();
}

}  // namespace rezur_write
