#include "dbio/src/rezur/write/part_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/entity_records.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/run_log.h"

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace rezur_write {

int c4x_part_counter = 0;
int& c4x_delete_parts = write_options.delete_parts;
int csg_history_state = kCsgNoFile;
FILE* csg_history_file = nullptr;

namespace {

// The staging folder an assembly is written in, and the target it stands for.
std::string g_alias_staged, g_alias_target;

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Existence of the name itself, a symbolic link counting as there.
bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_digits(const char* s, size_t n) {
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// "_TMP4<digits>_LF<digits>".
bool is_list_file_name(const char* name) {
  if (std::strncmp(name, "_TMP4", 5) != 0) return false;
  const char* rest = name + 5;
  const char* lf = std::strstr(rest, "_LF");
  if (!lf) return false;
  return is_digits(rest, static_cast<size_t>(lf - rest)) && is_digits(lf + 3, std::strlen(lf + 3));
}

// Removes one name in the folder; a link goes, never its target. A missing name is fine.
bool unlink_in(int dir_fd, const char* name) {
  return ::unlinkat(dir_fd, name, 0) == 0 || errno == ENOENT;
}

// The history file "_bcd/csghist" (only inside a real "_bcd" folder), then "_bcd" itself
// when it is empty and asked for.
bool remove_bcd_history(int dir_fd, bool remove_folder) {
  const int bcd = ::openat(dir_fd, "_bcd", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (bcd < 0) return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
  const bool ok = unlink_in(bcd, "csghist");
  ::close(bcd);
  if (remove_folder && ::unlinkat(dir_fd, "_bcd", AT_REMOVEDIR) != 0 && errno != ENOTEMPTY &&
      errno != EEXIST && errno != ENOENT)
    return false;
  return ok;
}

// Removes the files a part of this writer consists of and keeps everything else.
bool remove_part_files(const std::string& folder) {
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return false;
  bool ok = true;
  for (const char* name : {"_pd", "_fd", "_pd.attr", "layexec"}) ok = unlink_in(dir_fd, name) && ok;
  const int scan_fd = ::dup(dir_fd);
  DIR* dir = scan_fd >= 0 ? ::fdopendir(scan_fd) : nullptr;
  if (!dir) {
    if (scan_fd >= 0) ::close(scan_fd);
    ::close(dir_fd);
    return false;
  }
  std::vector<std::string> lists;
  while (const dirent* e = ::readdir(dir))
    if (is_list_file_name(e->d_name)) lists.emplace_back(e->d_name);
  ::closedir(dir);
  for (const std::string& name : lists) ok = unlink_in(dir_fd, name.c_str()) && ok;
  struct stat st;
  if (::fstatat(dir_fd, "_bcd", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
    ok = remove_bcd_history(dir_fd, true) && ok;
  else
    ok = unlink_in(dir_fd, "csghist") && ok;
  ::close(dir_fd);
  return ok;
}

void both_error(const char* text) {
  screen_message("%s", text);
  progress_error("%s", text);
}

int open_list_file(const std::string& path, int flags) {
  // A link in the folder under a list file's name is not followed.
  return ::open(path.c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool name_fits(const std::string& staged) {
  const std::string folder = c4x_shown_path(staged);
  if (folder.size() <= static_cast<size_t>(kMaxPartFolderLength)) return true;
  screen_message("  Part folder name longer than %d characters: %s\n", kMaxPartFolderLength, folder.c_str());
  progress_error("  Part folder name longer than %d characters: %s\n", kMaxPartFolderLength, folder.c_str());
  return false;
}

void access_refused() {
  both_error("  User does not have access to the specified directory\n");
  both_error("  Check directory permissions\n");
}

// A folder to write into: a folder (a plain file of that name is none) we may read and write.
bool usable_folder(const std::string& folder) {
  return is_directory(folder) && ::access(folder.c_str(), R_OK | W_OK) == 0;
}

// 0 when the folder holds no part, 1 when it holds one that overwrite replaces, -1 when it
// holds one and overwrite is off. Writes the messages of each case.
int existing_part(const std::string& staged) {
  if (!entry_exists(c4x_part_path(staged, "_pd"))) return 0;
  const std::string folder = c4x_shown_path(staged);
  if (!c4x_delete_parts) {
    screen_message("  Specified part '%s' already exists\n", folder.c_str());
    progress_info("  Specified part '%s' already exists\n", folder.c_str());
    screen_message("  rerun translation with overwrite flag to replace\n");
    progress_info("  rerun translation with overwrite flag to replace\n");
    return -1;
  }
  screen_message("  Specified part '%s' already exists - Overwriting\n", folder.c_str());
  progress_info("  Specified part '%s'  already exists - Overwriting\n", folder.c_str());
  return 1;
}

// A real "_bcd" folder (a link to one does not count).
bool bcd_is_folder(const std::string& folder) {
  struct stat st;
  return ::lstat(c4x_part_path(folder, "_bcd").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_real_directory(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> list_file_names_in(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir))
    if (is_list_file_name(e->d_name)) names.emplace_back(e->d_name);
  ::closedir(dir);
  return names;
}

// Whether every part file of the folder can be replaced or removed: none is a folder.
bool part_files_replaceable(const std::string& folder) {
  std::vector<std::string> names = {"_pd", "_fd", "_pd.attr", "layexec",
                                    bcd_is_folder(folder) ? "_bcd/csghist" : "csghist"};
  for (std::string& n : list_file_names_in(folder)) names.push_back(std::move(n));
  for (const std::string& n : names)
    if (is_real_directory(c4x_part_path(folder, n))) return false;
  return true;
}

// The folder holding path (".", or "/" for a name right below the root) and its last name.
void split_folder(const std::string& path, std::string* parent, std::string* base) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t cut = p.rfind('/');
  if (cut == std::string::npos) {
    *parent = ".";
    *base = p;
  } else {
    *parent = cut == 0 ? "/" : p.substr(0, cut);
    *base = p.substr(cut + 1);
  }
}

bool same_device(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}


// Removes the tree below and at path; links are removed, never followed.
void remove_tree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
      while (const dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
      ::closedir(dir);
    }
    for (const std::string& n : names) remove_tree(path + "/" + n);
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

// Removes the staging folders "<prefix><pid>.<six>" in `dir` whose process has ended (a run
// killed while it wrote): named for their target, they are the next run's to remove.
void remove_stale_stages(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> stale;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      const size_t dot = name.find('.', prefix.size());
      if (dot == std::string::npos || dot == prefix.size() || name.size() - dot != 7) continue;
      const std::string digits = name.substr(prefix.size(), dot - prefix.size());
      if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
      const long pid = std::strtol(digits.c_str(), nullptr, 10);
      if (pid > 0 && pid != static_cast<long>(::getpid()) && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        stale.push_back(dir + "/" + name);
    }
    ::closedir(d);
  }
  for (const std::string& p : stale) remove_tree(p);
}

bool move_into(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  progress_error("Error - cannot move %s to %s: %s\n", from.c_str(), to.c_str(), std::strerror(errno));
  return false;
}

void unlink_if_there(const std::string& path) {
  if (entry_exists(path)) ::unlink(path.c_str());
}

}  // namespace

void c4x_remove_tree(const std::string& path) { remove_tree(path); }

void c4x_remove_stale_stages(const std::string& folder, const std::string& prefix) {
  remove_stale_stages(folder, prefix);
}

bool c4x_is_part_file_name(const char* name) {
  for (const char* n : {"_pd", "_fd", "_pd.attr", "layexec", "csghist"})
    if (std::strcmp(name, n) == 0) return true;
  return is_list_file_name(name);
}

void c4x_set_folder_alias(const std::string& staged, const std::string& target) {
  g_alias_staged = staged;
  g_alias_target = target;
}

std::string c4x_shown_path(const std::string& path) {
  const std::string& s = g_alias_staged;
  if (s.empty() || path.compare(0, s.size(), s) != 0 || (path.size() > s.size() && path[s.size()] != '/'))
    return path;
  return g_alias_target + path.substr(s.size());
}

std::string c4x_part_path(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

std::string c4x_list_file_name(int list_number, int slot) {
  return "_TMP4" + std::to_string(list_number) + "_LF" + std::to_string(slot);
}

c4x_part* c4x_new_part(const std::string& folder) {
  try {
    c4x_part* part = new c4x_part;
    part->folder = folder;
    return part;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The last steps of opening a part for writing: it becomes the current part and gets its
// record buffers; on failure what the open made goes again.
static int c4x_begin_part_buffers(c4x_part* part, c4x_part** out) {
  c4x_set_current_part(part);
  if (c4x_alloc_record_buffers(part) != 0) {
    c4x_close_csg_history_file();
    c4x_close_list_files(part);
    c4x_remove_list_files(part);
    c4x_free_part(&part);
    return -1;
  }
  if (out) *out = part;
  return 0;
}

int c4x_open_part(const std::string& folder, c4x_part** out) {
  if (out) *out = nullptr;
  ++c4x_part_counter;
  c4x_part* part = c4x_new_part(folder);
  if (!part) return -1;
  part->mode = 'W';
  if (c4x_make_part_directory(part) != 0) {
    c4x_free_part(&part);
    return -1;
  }
  return c4x_begin_part_buffers(part, out);
}

int c4x_make_part_directory(c4x_part* part) {
  const std::string& folder = part->folder;
  if (!name_fits(folder)) return -1;
  if (!entry_exists(folder)) ::mkdir(folder.c_str(), 0777);
  if (!usable_folder(folder)) {
    access_refused();
    return -1;
  }
  const int existing = existing_part(folder);
  if (existing < 0) return -1;
  if (existing == 1 && !remove_part_files(folder)) {
    both_error("  Unable to overwrite part - aborting REZUR Write\n");
    return -1;
  }
  return c4x_create_list_files(part);
}

int c4x_begin_stage(const std::string& folder, c4x_stage* stage) {
  stage->target = folder;
  stage->folder.clear();
  stage->replaces_part = false;
  if (!name_fits(folder)) return -1;
  const bool exists = entry_exists(folder);
  if (exists) {
    if (!usable_folder(folder)) {
      access_refused();
      return -1;
    }
    const int existing = existing_part(folder);
    if (existing < 0) return -1;
    if (existing == 1) {
      if (!part_files_replaceable(folder)) {
        both_error("  Unable to overwrite part - aborting REZUR Write\n");
        return -1;
      }
      stage->replaces_part = true;
    }
    if (entry_exists(c4x_part_path(folder, "_bcd")) && !bcd_is_folder(folder)) {
      progress_error("Error - _bcd file exists and is not directory\n");
      progress_error("        no _bcd directory level for csghist\n");
    }
  }
  // Beside the part folder on its file system, so the finished files move by renaming;
  // inside it when its parent takes no folder or lies elsewhere.
  std::string parent, base;
  split_folder(folder, &parent, &base);
  std::vector<std::string> patterns;
  const bool beside = !exists || same_device(parent, folder);
  // Named for the target and this process, so the next run of the target removes what a
  // killed one left.
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + ".";
  if (beside && base != "." && base != ".." && !base.empty()) {
    remove_stale_stages(parent.empty() ? "." : parent, "." + base + ".new.");
    patterns.push_back(c4x_part_path(parent, "." + base + ".new." + pid + "XXXXXX"));
    patterns.push_back(c4x_part_path(parent, ".c4x_new.XXXXXX"));
  }
  if (exists) {
    remove_stale_stages(folder, ".c4x_new.");
    patterns.push_back(c4x_part_path(folder, ".c4x_new." + pid + "XXXXXX"));
  }
  for (const std::string& p : patterns) {
    std::string name = p;
    if (make_held_folder(&name) == 0) {  // removed at an interrupt or a termination
      stage->folder = name;
      return 0;
    }
  }
  access_refused();
  return -1;
}

int c4x_open_staged_part(const c4x_stage& stage, c4x_part** out) {
  if (out) *out = nullptr;
  if (stage.folder.empty()) return -1;
  ++c4x_part_counter;
  c4x_part* part = c4x_new_part(stage.folder);
  if (!part) return -1;
  part->mode = 'W';
  c4x_create_list_files(part);
  return c4x_begin_part_buffers(part, out);
}

namespace {

// The part folder replaced in one step: the staging folder takes, as links, the files of the
// target that are not part files, and is exchanged with it, so a kill at any moment leaves
// the earlier folder or the new one whole. False, with nothing changed, when the stage lies
// inside the target, the target holds a folder (other than a "_bcd" holding only its
// history) or something that cannot be linked, or the file system refuses the exchange: the
// caller then moves the files one by one.
bool exchange_part_folder(const c4x_stage& stage) {
  const std::string& from = stage.folder;
  const std::string& to = stage.target;
  if (from.compare(0, to.size() + 1, to + "/") == 0 || !is_real_directory(to)) return false;
  std::vector<std::string> carried;
  auto undo = [&]() {
    for (const std::string& n : carried) ::unlink(c4x_part_path(from, n).c_str());
    return false;
  };
  DIR* dir = ::opendir(to.c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  ::closedir(dir);
  for (const std::string& n : names) {
    if (c4x_is_part_file_name(n.c_str())) continue;  // the earlier part's: replaced
    const std::string path = c4x_part_path(to, n);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return undo();
    if (S_ISDIR(st.st_mode)) {
      if (n != "_bcd") return undo();
      bool history_only = true;
      if (DIR* b = ::opendir(path.c_str())) {
        while (const dirent* e = ::readdir(b))
          if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
              std::strcmp(e->d_name, "csghist") != 0)
            history_only = false;
        ::closedir(b);
      }
      if (!history_only) return undo();
      continue;
    }
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, c4x_part_path(from, n).c_str(), 0) != 0) return undo();
    carried.push_back(n);
  }
  struct stat st;
  if (::stat(to.c_str(), &st) == 0) ::chmod(from.c_str(), st.st_mode & 07777);
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) return undo();
  // The staging name now holds the earlier folder (c4x_discard_stage removes it).
  return true;
}

}  // namespace

int c4x_commit_stage(const c4x_stage& stage, int list_number) {
  const std::string& from = stage.folder;
  const std::string& to = stage.target;
  if (from.empty()) return -1;
  if (entry_exists(to) && exchange_part_folder(stage)) return 0;
  if (!entry_exists(to)) {
    // The new folder takes the mode a folder made for the part would have had.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(from.c_str(), 0777 & ~mask);
    return move_into(from, to) ? 0 : -1;
  }
  const bool history = entry_exists(c4x_part_path(from, "_bcd/csghist"));
  const bool bcd_folder = bcd_is_folder(to);
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(from.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string n = e->d_name;
      if (n != "." && n != ".." && n != "_bcd" && n != "_pd") names.push_back(n);
    }
    ::closedir(dir);
  }
  bool ok = true;
  if (history) {
    if (!entry_exists(c4x_part_path(to, "_bcd")))
      ok = move_into(c4x_part_path(from, "_bcd"), c4x_part_path(to, "_bcd"));
    else
      ok = move_into(c4x_part_path(from, "_bcd/csghist"),
                     c4x_part_path(to, bcd_folder ? "_bcd/csghist" : "csghist"));
  }
  for (const std::string& n : names) ok = ok && move_into(c4x_part_path(from, n), c4x_part_path(to, n));
  // The part file last: until it moves, the old part file stands.
  ok = ok && move_into(c4x_part_path(from, "_pd"), c4x_part_path(to, "_pd"));
  if (!ok) {
    both_error("  Unable to overwrite part - aborting REZUR Write\n");
    return -1;
  }
  // What writing in place would have removed or emptied goes.
  if (stage.replaces_part) {
    for (const char* n : {"_fd", "_pd.attr", "layexec"})
      if (std::find(names.begin(), names.end(), n) == names.end()) unlink_if_there(c4x_part_path(to, n));
    for (const std::string& n : list_file_names_in(to)) unlink_if_there(c4x_part_path(to, n));
  } else {
    for (int slot = 0; slot < 20; ++slot) unlink_if_there(c4x_part_path(to, c4x_list_file_name(list_number, slot)));
  }
  if (!history) {
    if (bcd_folder) {
      unlink_if_there(c4x_part_path(to, "_bcd/csghist"));
      if (stage.replaces_part) ::rmdir(c4x_part_path(to, "_bcd").c_str());
    } else {
      unlink_if_there(c4x_part_path(to, "csghist"));
    }
  }
  return 0;
}

void c4x_discard_stage(c4x_stage* stage) {
  if (!stage || stage->folder.empty()) return;
  remove_tree(stage->folder);
  release_output_temporary(stage->folder);
  stage->folder.clear();
}

int c4x_create_list_files(c4x_part* part) {
  part->list_number = c4x_part_counter;
  auto create = [&](int slot) {
    const std::string path = c4x_part_path(part->folder, c4x_list_file_name(part->list_number, slot));
    const int fd = open_list_file(path, O_CREAT | O_TRUNC);
    part->handles[slot] = fd < 0 ? -1 : fd;
  };
  // A failed first write shows again at the record layer's first write to that file.
  create(kLfIndex);
  part->index_count = 2;
  const unsigned char zeros[16] = {};
  c4x_write_at(part, kLfIndex, 0, zeros, sizeof zeros);
  create(kLfRecords);
  c4x_init_lf2(part);
  create(kLfMatrices);
  c4x_init_lf3(part);
  create(kLfGraphicsIndex);
  create(kLfGraphics);
  part->graphics_words = 0;

  c4x_close_csg_history_file();
  const std::string bcd = c4x_part_path(part->folder, "_bcd");
  std::string history = c4x_part_path(part->folder, "_bcd/csghist");
  struct stat st;
  if (::lstat(bcd.c_str(), &st) != 0) {
    ::mkdir(bcd.c_str(), 0777);
    csg_history_state = kCsgBcdCreated;
  } else if (S_ISDIR(st.st_mode)) {
    csg_history_state = kCsgBcdExisted;
  } else {
    progress_error("Error - _bcd file exists and is not directory\n");
    progress_error("        no _bcd directory level for csghist\n");
    csg_history_state = kCsgInPartFolder;
    history = c4x_part_path(part->folder, "csghist");
  }
  csg_history_file = std::fopen(history.c_str(), "w");
  if (!csg_history_file) {
    progress_error("Failure to create CSG history file\n");
    csg_history_state = kCsgNoFile;
  }
  return 0;
}

int c4x_set_current_part(c4x_part* part) {
  if (c4x_current_part && part && c4x_current_part->list_number == part->list_number) return 0;
  if (c4x_current_part) c4x_close_list_files(c4x_current_part);
  if (part) c4x_reopen_list_files(part);
  c4x_current_part = part;
  return 0;
}

void c4x_reopen_list_files(c4x_part* part) {
  for (int slot = 0; slot < 20; ++slot) {
    if (part->handles[slot] != -1) continue;
    const std::string path = c4x_part_path(part->folder, c4x_list_file_name(part->list_number, slot));
    const int fd = open_list_file(path, 0);
    if (fd >= 0) part->handles[slot] = fd;
  }
}

void c4x_close_list_files(c4x_part* part) {
  for (int& h : part->handles)
    if (h >= 0) {
      ::close(h);
      h = -1;
    }
}

void c4x_close_csg_history_file() {
  if (csg_history_file) std::fclose(csg_history_file);
  csg_history_file = nullptr;
}

int c4x_remove_list_files(c4x_part* part) {
  const std::string& folder = part->folder;
  for (int slot = 0; slot < 20; ++slot) {
    const std::string path = c4x_part_path(folder, c4x_list_file_name(part->list_number, slot));
    if (entry_exists(path)) ::unlink(path.c_str());
  }
  switch (csg_history_state) {
    case kCsgBcdCreated:
    case kCsgBcdExisted: {
      const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir_fd >= 0) {
        remove_bcd_history(dir_fd, csg_history_state == kCsgBcdCreated);
        ::close(dir_fd);
      }
      break;
    }
    case kCsgInPartFolder: {
      const std::string path = c4x_part_path(folder, "csghist");
      if (entry_exists(path)) ::unlink(path.c_str());
      break;
    }
    default:
      break;
  }
  return 0;
}

int c4x_alloc_record_buffers(c4x_part* part) {
  if (c4x_buffer_create(&part->subrecord_buffer) != 0) return -1;
  if (c4x_buffer_create(&part->record_buffer) != 0) {
    c4x_buffer_free(&part->subrecord_buffer);
    return -1;
  }
  return 0;
}

void c4x_free_record_buffers(c4x_part* part) {
  c4x_buffer_free(&part->subrecord_buffer);
  c4x_buffer_free(&part->record_buffer);
}

void c4x_free_part(c4x_part** part) {
  if (!part || !*part) return;
  c4x_free_record_buffers(*part);
  if (c4x_current_part == *part) c4x_current_part = nullptr;
  delete *part;
  *part = nullptr;
}

}  // namespace rezur_write
