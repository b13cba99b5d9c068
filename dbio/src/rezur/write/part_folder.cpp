#include "dbio/src/rezur/write/part_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "dbio/src/rezur/write/entity_records.h"
#include "framework/options.h"
#include "framework/run_log.h"

namespace rezur_write {

int c4x_part_counter = 0;
int& c4x_delete_parts = write_options.delete_parts;
int csg_history_state = kCsgNoFile;
FILE* csg_history_file = nullptr;

namespace {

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

}  // namespace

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

int c4x_make_part_directory(c4x_part* part) {
  const std::string& folder = part->folder;
  if (folder.size() > static_cast<size_t>(kMaxPartFolderLength)) {
    screen_message("  Part folder name longer than %d characters: %s\n", kMaxPartFolderLength,
                   folder.c_str());
    progress_error("  Part folder name longer than %d characters: %s\n", kMaxPartFolderLength,
                   folder.c_str());
    return -1;
  }
  if (!entry_exists(folder)) ::mkdir(folder.c_str(), 0777);
  // A plain file of that name is no folder to write into either.
  if (!is_directory(folder) || ::access(folder.c_str(), R_OK | W_OK) != 0) {
    both_error("  User does not have access to the specified directory\n");
    both_error("  Check directory permissions\n");
    return -1;
  }
  if (entry_exists(c4x_part_path(folder, "_pd"))) {
    if (!c4x_delete_parts) {
      screen_message("  Specified part '%s' already exists\n", folder.c_str());
      progress_info("  Specified part '%s' already exists\n", folder.c_str());
      screen_message("  rerun translation with overwrite flag to replace\n");
      progress_info("  rerun translation with overwrite flag to replace\n");
      return -1;
    }
    screen_message("  Specified part '%s' already exists - Overwriting\n", folder.c_str());
    progress_info("  Specified part '%s'  already exists - Overwriting\n", folder.c_str());
    if (!remove_part_files(folder)) {
      both_error("  Unable to overwrite part - aborting REZUR Write\n");
      return -1;
    }
  }
  return c4x_create_list_files(part);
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
