#include "framework/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/generic_lists.h"
#include "framework/int_sort.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "framework/string_utils.h"

namespace fs = std::filesystem;

namespace {

const char* const default_temp = "/tmp";

std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// A real folder, not a link to one.
bool is_real_folder(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string with_extension(std::string name, const char* extension) {
  if (extension) {
    name += '.';
    name += extension;
  }
  return name;
}

// Into the progress file directly, outside the printers, while it is open.
void write_to_progress_file(const char* text) {
  if (progress_log.file) {
    std::fputs(text, progress_log.file);
    std::fflush(progress_log.file);
  }
}

std::optional<std::string> temp_subdir(const char* subdir) {
  std::optional<std::string> temp = get_temp_dir_cached();
  if (!temp || !subdir) return std::nullopt;
  std::string folder = join_path(*temp, subdir);
  if (!util_is_directory(folder.c_str())) make_dir(folder.c_str());
  if (!util_is_directory(folder.c_str())) return std::nullopt;
  return folder;
}

std::string pid_name(const char* name) { return std::to_string(getpid()) + "_" + name; }

bool write_all(int fd, const void* data, size_t count) {
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    ssize_t n = ::write(fd, p, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Writes `bytes` and then the file's old content into a new file beside it, and renames
// that over the original, so a failure at any step leaves the original as it was.
int prepend_data(const char* path, const void* bytes, size_t count) {
  if (!path || !bytes || !util_file_exists(path)) return 0;
  // Through a link, the file it names gets the text and the link stays.
  char resolved[PATH_MAX];
  if (!realpath(path, resolved)) return 0;
  struct stat st;
  if (stat(resolved, &st) != 0) return 0;

  std::string temp = std::string(resolved) + ".prepend.XXXXXX";
  int out = mkstemp(temp.data());
  if (out < 0) return 0;
  int in = ::open(resolved, O_RDONLY);
  bool ok = in >= 0 && write_all(out, bytes, count);
  char chunk[65536];
  while (ok) {
    ssize_t n = ::read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    ok = write_all(out, chunk, static_cast<size_t>(n));
  }
  if (in >= 0) ::close(in);
  if (ok) ok = fchmod(out, st.st_mode & 07777) == 0;
  if (ok) ok = fsync(out) == 0;
  if (::close(out) != 0) ok = false;
  if (ok) ok = std::rename(temp.c_str(), resolved) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok ? 1 : 0;
}

int read_lines_into(const char* path, Generic_Char_Big_Buffer& buffer, int limit) {
  buffer.clear();
  if (!path) return 0;
  FILE* file = std::fopen(path, "r");
  if (!file) return 0;
  char line[1023];
  while ((limit < 0 || static_cast<int>(buffer.getCount()) < limit) && std::fgets(line, sizeof line, file))
    buffer.addTo(line);
  std::fclose(file);
  return static_cast<int>(buffer.getCount());
}

long long folder_size_kb(const std::string& folder, const char* ending, int recurse) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  long long total = 0;
  while (struct dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    std::string path = join_path(folder, name);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (recurse) total += folder_size_kb(path, ending, recurse);
    } else if (S_ISREG(st.st_mode)) {
      if (ending && !util_str_ends_with(name, ending, 1)) continue;
      if (st.st_size > 1000) total += st.st_size / 1000;
    }
  }
  closedir(dir);
  return total;
}

// A word: a run of non-blank bytes.
const char* scan_word(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return nullptr;
  while (*p && *p != ' ' && *p != '\t') ++p;
  return p;
}

// An int with optional sign; null when there are no digits or it does not fit.
const char* scan_int(const char* p, int& value) {
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return nullptr;
  value = static_cast<int>(v);
  return end;
}

}  // namespace

// ---- temporary folders ----------------------------------------------------------------

std::string get_temp_dir_copy() {
  for (const char* name : {"QV_TEMP_DIR", "QVC_TEMP_DIR", "TEMP", "TMP"})
    if (std::optional<std::string> value = env_value(name)) return *value;
  return default_temp;
}

namespace {
std::optional<std::string> cached_temp_dir;
}

std::optional<std::string> get_temp_dir_cached() {
  if (cached_temp_dir) return cached_temp_dir;
  for (const char* name : {"QVC_TEMP_DIR", "QV_TEMP_DIR", "QV_TMP_DIR", "TEMP", "TMP"}) {
    if (std::optional<std::string> value = env_value(name)) {
      cached_temp_dir = value;
      return cached_temp_dir;
    }
  }
  if (util_is_directory(default_temp)) cached_temp_dir = default_temp;
  return cached_temp_dir;
}

void reset_temp_dir_cache() { cached_temp_dir.reset(); }

std::string get_temp_dir_path() {
  std::string folder = default_temp;
  for (const char* name : {"QVC_TEMP_DIR", "TEMP", "TMP"}) {
    std::optional<std::string> value = env_value(name);
    if (value && value->size() > 1) {
      folder = *value;
      break;
    }
  }
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

int get_env_temp_dir(const char* name, std::string& folder) {
  folder.clear();
  std::optional<std::string> value = name ? env_value(name) : std::nullopt;
  if (!value || value->size() <= 1) return 0;
  if (!util_is_directory(value->c_str())) {
    progress_debug("Error - tmp dir '%s' set via env '%s' does not exist\n", value->c_str(), name);
    return 0;
  }
  folder = *value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.back() != '/') folder += '/';
  return 1;
}

int get_temp_dir(std::string& folder) {
  for (const char* name : {"QVC_TEMP_DIR", "QVC_TMP_DIR", "QV_TEMP_DIR", "QV_TMP_DIR", "TEMP", "TMP"})
    if (get_env_temp_dir(name, folder)) return 0;
  folder = std::string(default_temp) + "/";
  return 0;
}

std::optional<std::string> get_install_dir() {
  std::optional<std::string> value = env_value("QV_INST");
  if (!value || !util_is_directory(value->c_str())) return std::nullopt;
  return value;
}

std::optional<std::string> make_temp_path(const char* name, const char* extension) {
  std::optional<std::string> temp = get_temp_dir_cached();
  if (!temp || !name) return std::nullopt;
  return join_path(*temp, with_extension(name, extension));
}

std::optional<std::string> make_temp_subdir_path(const char* subdir, const char* name, const char* extension) {
  if (!name) return std::nullopt;
  std::optional<std::string> folder = temp_subdir(subdir);
  if (!folder) return std::nullopt;
  return join_path(*folder, with_extension(name, extension));
}

std::optional<std::string> make_temp_file_name(const char* name, const char* extension) {
  std::optional<std::string> temp = get_temp_dir_cached();
  if (!temp || !name) return std::nullopt;
  return join_path(*temp, with_extension(pid_name(name), extension));
}

std::optional<std::string> make_temp_subdir_file_name(const char* subdir, const char* name,
                                                      const char* extension) {
  if (!name) return std::nullopt;
  std::optional<std::string> folder = temp_subdir(subdir);
  if (!folder) return std::nullopt;
  return join_path(*folder, with_extension(pid_name(name), extension));
}

std::optional<std::string> make_process_temp_dir(const char* name) {
  std::optional<std::string> temp = get_temp_dir_cached();
  if (!temp) return std::nullopt;
  std::string folder = join_path(*temp, pid_name(name ? name : ""));
  if (is_real_folder(folder.c_str())) remove_dir_tree(folder.c_str());
  make_dir(folder.c_str());
  if (!is_real_folder(folder.c_str())) return std::nullopt;
  return folder;
}

// ---- files and folders ------------------------------------------------------------

int util_file_exists(const char* path) {
  if (!path) return 0;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  return folder ? 0 : 1;
}

int util_stat_file(const char* path) {
  struct stat st;
  return path && ::stat(path, &st) == 0 ? 0 : -1;
}

int util_is_directory(const char* path) {
  if (!path || !*path) return 0;
  std::string copy = path;
  while (copy.size() > 1 && is_separator(copy.back())) copy.pop_back();
  struct stat st;
  if (stat(copy.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 1;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return 1;
  return 0;
}

int is_drive_spec(const char* text) {
  if (!text) return 0;
  char c = text[0];
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return (letter && text[1] == ':' && text[2] == '\0') ? 1 : 0;
}

int make_dir(const char* path) {
  if (!path) return 0;
  if (util_is_directory(path)) return 0;
  ::mkdir(path, 0777);
  return util_is_directory(path);
}

Generic_Char_String& report_last_windows_error(Generic_Char_String& text) {
  int code = errno;
  if (code == 0)
    text.assign("");
  else
    text.assign(std::strerror(code));
  return text;
}

int qv_create_dir(const char* path) {
  errno = 0;
  if (!path) errno = EINVAL;
  if (path && ::mkdir(path, 0777) == 0) {
    std::printf("Dir created OK \n");
    return 0;
  }
  Generic_Char_String reason;
  report_last_windows_error(reason);
  progress_error("%s\n", reason.getText() ? reason.getText() : "");
  return 1;
}

int remove_dir_tree(const char* path) {
  if (!path || !*path) return 0;
  std::error_code ec;
  fs::path normal = fs::path(path).lexically_normal();
  if (normal == "/" || normal.empty()) return 0;
  std::string copy = path;
  while (copy.size() > 1 && is_separator(copy.back())) copy.pop_back();
  if (copy == "/" || !is_real_folder(copy.c_str())) return 0;
  // However it is spelled, the root folder itself is never removed.
  struct stat target, root;
  if (stat(copy.c_str(), &target) != 0 || stat("/", &root) != 0) return 0;
  if (target.st_dev == root.st_dev && target.st_ino == root.st_ino) return 0;
  fs::remove_all(copy, ec);  // removes links inside, never what they point at
  return is_real_folder(copy.c_str()) ? 0 : 1;
}

int copy_file(const char* source, const char* target) {
  if (!source || !target || !util_file_exists(source)) return 0;
  std::error_code ec;
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return 1;
  bool copied = fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  return (copied && !ec) ? 1 : 0;
}

int copy_dir_tree(const char* source, const char* target) {
  if (!source || !target) return 0;
  std::string both = std::string(source) + " " + target;
  progress_debug("copyDirTree %s\n", both.c_str());
  if (!util_is_directory(source)) return 0;
  std::error_code ec;
  fs::copy(source, target,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks, ec);
  return ec ? 0 : 1;
}

int move_file(const char* source, const char* target) {
  if (!source || !target || !util_file_exists(source)) return 0;
  if (std::rename(source, target) == 0) return 1;
  if (errno != EXDEV) return 0;
  // Another file system: copy, then remove the source only once the copy is complete.
  if (!copy_file(source, target)) return 0;
  return ::unlink(source) == 0 ? 1 : 0;
}

std::optional<std::string> get_file_folder(const char* path) {
  if (!path || !util_file_exists(path)) return std::nullopt;
  std::string folder = path;
  size_t at = folder.find_last_of("/\\");
  if (at == std::string::npos) return std::nullopt;
  folder.resize(at);
  while (!folder.empty() && is_separator(folder.back())) folder.pop_back();
  if (folder.empty() && path[0] == '/') folder = "/";
  if (!util_is_directory(folder.c_str())) return std::nullopt;
  return folder;
}

Generic_Char_String get_current_dir_string() {
  std::error_code ec;
  std::string folder = fs::current_path(ec).string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return Generic_Char_String(folder.c_str());
}

int list_dir_entries(const char* folder, Generic_Str_List& list) {
  DIR* dir = folder ? opendir(folder) : nullptr;
  if (!dir) {
    std::printf("ERROR : Unable to open Directory [%s]\n", folder ? folder : "");
    return 0;
  }
  while (struct dirent* entry = readdir(dir)) list.addTo(entry->d_name);
  closedir(dir);
  return 1;
}

long long get_dir_size_kb(const char* folder, const char* ending, int recurse) {
  if (!folder || !util_is_directory(folder)) return 0;
  return folder_size_kb(folder, ending, recurse);
}

long long get_file_size(const char* path) {
  if (!path) return 0;
  struct stat st;
  if (stat(path, &st) != 0) return 0;
  return static_cast<long long>(st.st_size);
}

long long get_file_size_kb(const char* path) {
  long long size = get_file_size(path);
  return size > 1000 ? size / 1000 : 0;
}

long get_file_time(const char*) { return 0; }

long get_file_age(const char* path) {
  long stamp = get_file_time(path);
  if (stamp <= 0) return -1;
  return static_cast<long>(std::time(nullptr)) - stamp;
}

// ---- whole files ------------------------------------------------------------------

int append_text_to_file(const char* path, const char* text) {
  if (!path || !text) return 0;
  FILE* file = std::fopen(path, "a");
  if (!file) return 0;
  bool ok = std::fputs(text, file) >= 0;
  if (std::fclose(file) != 0) ok = false;
  return ok ? 1 : 0;
}

int prepend_text_to_file(const char* path, const char* text) {
  if (!text) return 0;
  return prepend_data(path, text, std::strlen(text));
}

int prepend_bytes_to_file(const char* path, const void* bytes, size_t count) {
  return prepend_data(path, bytes, count);
}

int open_replacement_file(const char* path, replacement_file* r) {
  *r = replacement_file{};
  if (!path || !*path) {
    errno = EINVAL;
    return -1;
  }
  std::string target = path;
  struct stat st;
  char resolved[PATH_MAX];
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && realpath(path, resolved)) target = resolved;
  // A folder of the name is no file the rename could replace.
  if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  // Beside the target, so the rename stays on one file system; the name's last component
  // keeps within the longest file name.
  const size_t slash = target.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  // Named for the target and this process, so the next write of the target can tell the
  // temporary a killed run left from one a running process writes.
  remove_stale_output_temporaries(target);
  const std::string tail = "." + std::to_string(static_cast<long>(getpid())) + ".XXXXXX.tmp";
  std::string temp = target;
  if (temp.size() - base + tail.size() > NAME_MAX) temp.resize(base + NAME_MAX - tail.size());
  temp += tail;
  const int fd = make_held_temporary(&temp, 4);
  if (fd < 0) return -1;
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    release_output_temporary(temp);
    errno = e;
    return -1;
  }
  r->file = file;
  r->temp = std::move(temp);
  r->target = std::move(target);
  return 0;
}

int commit_replacement_file(replacement_file* r) {
  if (!r->file) return -1;
  mode_t mode;
  struct stat st;
  if (stat(r->target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = std::fflush(r->file) == 0;
  if (ok) ok = fchmod(fileno(r->file), mode) == 0;
  if (ok) ok = fsync(fileno(r->file)) == 0;
  if (std::fclose(r->file) != 0) ok = false;
  if (ok) ok = rename_output_over_target(r->temp.c_str(), r->target.c_str()) == 0;
  if (!ok) ::unlink(r->temp.c_str());
  release_output_temporary(r->temp);
  *r = replacement_file{};
  return ok ? 0 : -1;
}

void drop_replacement_file(replacement_file* r) {
  if (r->file) std::fclose(r->file);
  if (!r->temp.empty()) ::unlink(r->temp.c_str());
  release_output_temporary(r->temp);
  *r = replacement_file{};
}

int read_text_file_lines(const char* path, Generic_Char_Big_Buffer& buffer) {
  return read_lines_into(path, buffer, -1);
}

int read_text_file_head(const char* path, Generic_Char_Big_Buffer& buffer, int n) {
  return read_lines_into(path, buffer, n < 0 ? 0 : n);
}

std::optional<std::string> read_text_file_whole(const char* path) {
  if (!path || !util_file_exists(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || content.empty()) return std::nullopt;
  return content;
}

std::optional<std::vector<unsigned char>> read_binary_file(const char* path) {
  if (!path || !util_file_exists(path)) return std::nullopt;
  FILE* file = std::fopen(path, "rb");
  if (!file) return std::nullopt;
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

int count_file_lines(const char* path) {
  if (!path) return 0;
  FILE* file = std::fopen(path, "r");
  if (!file) return 0;
  char line[1023];
  int n = 0;
  while (std::fgets(line, sizeof line, file)) n++;
  std::fclose(file);
  return n;
}

// ---- text files read line by line -------------------------------------------------

int open_text_file_read(const char* path, FILE** handle) {
  FILE* file = path ? std::fopen(path, "r") : nullptr;
  if (handle) *handle = file;
  if (file) return 0;
  write_to_progress_file("Error - failure to open text file for read access\n");
  if (progress_log.file) {
    std::fprintf(progress_log.file, "File name %s\n", path ? path : "");
    std::fflush(progress_log.file);
  }
  return -1;
}

int read_text_line(FILE* handle, char* buffer, int size) {
  if (!handle || !buffer || size < 2) return -2;
  if (!std::fgets(buffer, size, handle)) {
    buffer[0] = '\0';
    return std::ferror(handle) ? -2 : -1;
  }
  buffer[std::strcspn(buffer, "\r\n")] = '\0';
  return 0;
}

int read_text_line81(FILE* handle, char buffer[83]) {
  if (!handle || !buffer) return -2;
  if (!std::fgets(buffer, 83, handle)) {
    buffer[0] = '\0';
    return std::ferror(handle) ? -2 : -1;
  }
  size_t n = std::strlen(buffer);
  char* end = std::strchr(buffer, '\n');
  if (!end && n == 82) return 0;  // longer line: the rest comes with the next call
  if (!end) end = buffer + n;
  if (end > buffer && end[-1] == '\r') --end;
  *end = '\0';
  return 0;
}

int rewind_text_file(FILE* handle) {
  if (!handle || std::fseek(handle, 0, SEEK_SET) != 0) {
    write_to_progress_file("Error in rewind of text file\n");
    return -1;
  }
  std::clearerr(handle);
  return 0;
}

int close_text_file_read(FILE* handle) {
  if (!handle || std::fclose(handle) != 0) {
    write_to_progress_file("Error in close of text file\n");
    return -1;
  }
  return 0;
}

// ---- paths, search paths, fonts ---------------------------------------------------

int split_file_path(char* path, char** folder, char** base, char** extension) {
  if (!path || !*path) return -1;
  char* found_folder = nullptr;
  char* found_base = path;
  char* found_extension = nullptr;
  for (char* p = path + std::strlen(path); p-- > path;) {
    if (*p == '.' && !found_extension) {
      *p = '\0';
      found_extension = p + 1;
    } else if (is_separator(*p)) {
      *p = '\0';
      found_base = p + 1;
      found_folder = path;
      break;
    }
  }
  if (folder) *folder = found_folder;
  if (base) *base = found_base;
  if (extension) *extension = found_extension;
  return 0;
}

int split_path_components(const char* path, Generic_Str_List& list) {
  list.clear();
  if (!path) return 0;
  const char* p = path;
  for (;;) {
    const char* stop = p;
    while (*stop && !is_separator(*stop)) ++stop;
    const char* first = p;
    const char* last = stop;
    while (first < last && (static_cast<unsigned char>(*first) < 32 || static_cast<unsigned char>(*first) > 126))
      ++first;
    while (last > first &&
           (static_cast<unsigned char>(last[-1]) < 32 || static_cast<unsigned char>(last[-1]) > 126))
      --last;
    if (last > first) list.addTo(std::string(first, last - first).c_str());
    if (!*stop) break;
    p = stop + 1;
  }
  return static_cast<int>(list.getCount());
}

int get_search_paths(const char* variable, search_path_list& list) {
  list.count = 0;
  list.capacity = 10;
  list.paths.clear();

  std::optional<std::string> source;
  if (run_options.search_path_set) source = run_options.search_path;
  if (!source && variable) source = util_getenv(variable);
  if (!source) source = util_getenv("QV_SEARCH_PATH");
  if (!source) source = util_getenv("RMQ_PATH");
  if (!source) {
    progress_warn("No search path defined\n");
    progress_warn("          Will attempt to find Parts in current directory\n\n");
    progress_warn("          Refer to Brundell documentation on setting search path\n");
    return 0;
  }

  const char* separators = ";";
  struct stat st;
  if (stat(source->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    FILE* file = std::fopen(source->c_str(), "rb");
    if (!file) return -2;
    std::string content(static_cast<size_t>(st.st_size), '\0');
    size_t n = std::fread(content.data(), 1, content.size(), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return -2;
    if (n < content.size()) return -3;
    source = content;
    separators = "\r\n";
  }

  const std::string& text = *source;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      if (list.count == list.capacity) list.capacity += 10;
      list.paths.push_back(text.substr(start, end - start));
      list.count++;
    }
    start = end + 1;
  }

  progress_option("\nSearch paths are (in order):\n");
  for (const std::string& path : list.paths) progress_option("    %s\n", path.c_str());
  progress_option("\n");
  return list.count;
}

int read_font_map_file(std::vector<int>& source_fonts, std::vector<int>& target_fonts, int& count) {
  source_fonts.clear();
  target_fonts.clear();
  count = 0;
  std::optional<std::string> name = util_getenv("QV_FONT_MAP_FILE");
  if (!name) {
    progress_error("Error in font mapping file access\n");
    progress_error("QV_FONT_MAP_FILE not set - no font mapping definitions available\n");
    run_status.read_status = 1;
    return -1;
  }
  FILE* file = std::fopen(name->c_str(), "r");
  if (!file) {
    progress_error("Error in font mapping file access\n");
    progress_error("file %s cannot be opened\n", name->c_str());
    run_status.read_status = 1;
    return -1;
  }

  char line[256];
  while (read_text_line(file, line, sizeof line) == 0) {
    if (line[0] == '*') continue;
    util_replace_char(line, ',', ' ');
    int source = 0, target = 0;
    const char* p = scan_word(line);
    if (p) p = scan_int(p, source);
    if (p) p = scan_word(p);
    if (p) p = scan_int(p, target);
    if (!p || source < -1 || target < 0) continue;
    source_fonts.push_back(source);
    target_fonts.push_back(target);
  }
  std::fclose(file);

  count = static_cast<int>(source_fonts.size());
  progress_debug("INFO : %d fontmappings\n", count);
  for (int i = 0; i < count; ++i) progress_debug("     : Font %d to %d\n", source_fonts[i], target_fonts[i]);
  if (count > 0) util_sort_int_pairs(source_fonts.data(), target_fonts.data(), count);
  progress_debug("INFO : %d fontmappings (after sort) \n", count);
  for (int i = 0; i < count; ++i) progress_debug("     : Font %d to %d\n", source_fonts[i], target_fonts[i]);
  return 0;
}
