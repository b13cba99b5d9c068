// The session debug file and the user-defaults cache files of pellow.

#include "programs/pellow/session_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "framework/file_utils.h"
#include "framework/run_log.h"

// The open and close functions below change handle and path together: the path is filled only once
// a stream exists and is cleared on closing.
session_debug_file_rec session_debug_file;
pellow_run_rec pellow_run;

namespace {

// The longest first line a cache file may hold: cache files keep a folder or a name.
constexpr size_t kMaxCacheLine = 65535;

// A variable set to an empty text counts as unset and leaves `value` alone, so APPDATA="" falls
// through to XDG_CONFIG_HOME.
bool env_set(const char* name, std::string& value) {
  const char* v = std::getenv(name);
  if (!v || !*v) return false;
  value = v;
  return true;
}

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_folder(const std::string& path) {
  if (is_folder(path)) return true;
  // Makes the last folder level only, so the parent must exist. The second look accepts a folder
  // that another process made between the first look and mkdir.
  return ::mkdir(path.c_str(), 0700) == 0 || is_folder(path);
}

// A cache file's name is one of pellow's own: a plain file name, never a path.
bool plain_name(const char* name) {
  return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') &&
         std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

void info_line(const std::string& line) {
  screen_message("%s", line.c_str());
  progress_info("%s", line.c_str());
}

}  // namespace

int open_session_debug_file() {
  if (session_debug_file.handle) return 0;
  // Presence alone counts here, unlike in env_set: QVL_DEBUG set to an empty text also turns debug
  // mode on.
  if (!std::getenv("QVL_DEBUG") && !std::getenv("QVC_DEBUG") && !std::getenv("QV_DEBUG"))
    return 1;
  std::string folder;
  get_temp_dir(folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string path = folder + "pellow_debug_" + std::to_string(::getpid()) + ".txt";
  // The temporary folder is shared: never follow a link put in the file's place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // On success the stream owns the descriptor and fclose closes both; on failure fd is still ours
  // to close.
  FILE* f = ::fdopen(fd, "a");
  if (!f) {
    ::close(fd);
    return -1;
  }
  session_debug_file.handle = f;
  session_debug_file.path = path;
  return 0;
}

void close_session_debug_file() {
  if (session_debug_file.handle) std::fclose(session_debug_file.handle);
  session_debug_file.handle = nullptr;
  session_debug_file.path.clear();
}

int user_defaults_folder(std::string& folder) {
  folder.clear();
  std::string base;
  if (!env_set("APPDATA", base) && !env_set("XDG_CONFIG_HOME", base)) {
    std::string home;
    if (!env_set("HOME", home)) return -1;
    base = home + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string path = base + "/Corvane";
  if (!make_folder(base) || !make_folder(path)) return -1;
  folder = path;
  return 0;
}

int read_cache_file(const char* name, std::string& text) {
  text.clear();
  std::string folder;
  if (user_defaults_folder(folder) != 0) {
    info_line("INFO : user defaults folder not set\n");
    return -1;
  }
  const std::string path = folder + "/" + (name ? name : "");
  // The path is built even for a null or refused name, because the message below prints it;
  // plain_name decides whether it is opened.
  FILE* f = plain_name(name) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (!f) {
    info_line(util_format("INFO : cache file '%s' not found\n", path.c_str()));
    return -1;
  }
  std::string line;
  int c = 0;
  bool too_long = false;
  while ((c = std::getc(f)) != EOF && c != '\n') {
    // Tested before the byte is added: a line of exactly 65535 bytes followed by a line end
    // passes, while a 65536th byte marks it too long.
    if (line.size() == kMaxCacheLine) {
      too_long = true;
      break;
    }
    line += static_cast<char>(c);
  }
  // The error flag belongs to the stream, so it must be read before fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // Cuts a Windows line end: "abc\r\n" gives "abc", and a first line of "\r\n" alone is reported
  // as empty.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (failed || too_long) {
    info_line(util_format("INFO : cache file '%s' cannot be read\n", path.c_str()));
    return -1;
  }
  if (line.empty()) {
    info_line(util_format("INFO : cache file '%s' is empty\n", path.c_str()));
    return -1;
  }
  text = line;
  return 0;
}

int write_cache_file(const char* name, const std::string& text) {
  if (text.empty()) return -1;
  std::string folder;
  if (user_defaults_folder(folder) != 0) {
    info_line("INFO : user defaults folder not set\n");
    return -1;
  }
  const std::string path = folder + "/" + (name ? name : "");
  // The process id keeps two sessions from writing the same temporary file, and staying in the
  // same folder lets rename replace the old file in one step.
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  bool ok = plain_name(name);
  if (ok) {
    ::unlink(tmp.c_str());
    // O_EXCL refuses an existing file, hence the unlink first: a leftover from an earlier process
    // with the same id would block the write.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ok = fd >= 0;
    if (ok) {
      size_t done = 0;
      while (ok && done < text.size()) {
        // write may take only part: if 4 of 10 bytes go out, the next turn sends 6 from offset 4.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
      }
      // close stands first so that it runs after a failed write too; its own error also counts,
      // before the rename can replace the old value.
      ok = ::close(fd) == 0 && ok;
      ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
      if (!ok) ::unlink(tmp.c_str());
    }
  }
  if (!ok) {
    info_line(util_format("INFO : cache file '%s' cannot be created\n", path.c_str()));
    return -1;
  }
  return 0;
}
