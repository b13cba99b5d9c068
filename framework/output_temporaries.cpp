#include "framework/output_temporaries.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kSlots = 64;
constexpr size_t kNameSize = 4096;
// Fixed storage: a signal handler reads it without allocating.
char g_names[kSlots][kNameSize];
volatile sig_atomic_t g_used[kSlots];
volatile sig_atomic_t g_folder[kSlots];  // the temporary is a folder
// Earlier files set aside (kept name, target name), put back at a signal.
char g_kept[kSlots][kNameSize];
char g_targets[kSlots][kNameSize];
volatile sig_atomic_t g_kept_used[kSlots];
volatile sig_atomic_t g_child = 0;
// Name prefixes in a folder whose entries go at a signal.
constexpr size_t kPrefixSize = 256;
char g_prefix_dirs[kSlots][kNameSize];
char g_prefixes[kSlots][kPrefixSize];
volatile sig_atomic_t g_prefix_used[kSlots];
// Name stems in a folder whose entries "<stem><pid of the waited child>..." go once the
// child is killed: the child's own temporaries.
constexpr int kChildSlots = 8;
char g_child_dirs[kChildSlots][kNameSize];
char g_child_stems[kChildSlots][kPrefixSize];
volatile sig_atomic_t g_child_stem_used[kChildSlots];

// Whether `name` is `prefix` or starts with it followed by '.', '-' or '_'.
bool named_by_prefix(const char* name, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (name[i] != prefix[i]) return false;
  return name[i] == 0 || name[i] == '.' || name[i] == '-' || name[i] == '_';
}

// The kernel's directory entry (getdents64).
struct dir_entry {
  uint64_t ino;
  int64_t off;
  unsigned short reclen;
  unsigned char type;
  char name[1];
};

// Async-signal-safe: hands each entry of the open folder fd (less "." and "..") to
// visit, pass after pass, until a pass in which visit acted on none, or `passes` passes.
template <typename Visit>
void sweep_folder(int fd, int passes, Visit visit) {
  for (int pass = 0, acted = 1; acted && pass < passes; ++pass) {
    acted = 0;
    lseek(fd, 0, SEEK_SET);
    alignas(8) char buf[2048];
    for (long n; (n = syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0;) {
      for (long off = 0; off < n;) {
        const dir_entry* d = reinterpret_cast<const dir_entry*>(buf + off);
        off += d->reclen;
        if (d->name[0] == '.' && (d->name[1] == 0 || (d->name[1] == '.' && d->name[2] == 0))) continue;
        if (visit(fd, d->name)) acted = 1;
      }
    }
  }
}

// Async-signal-safe removal of `name` below the folder `at`: system calls only, a bounded
// depth, fixed buffers.
void remove_tree_at(int at, const char* name, int depth) {
  if (unlinkat(at, name, 0) == 0 || depth > 8) return;
  const int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  sweep_folder(fd, 1 << 30, [depth](int dir, const char* entry) {
    remove_tree_at(dir, entry, depth + 1);
    return true;
  });
  close(fd);
  unlinkat(at, name, AT_REMOVEDIR);
}

// Async-signal-safe: removes the entries of the folder named by the prefix.
void remove_prefixed_at(const char* folder, const char* prefix) {
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  sweep_folder(fd, 64, [prefix](int dir, const char* entry) {
    if (!named_by_prefix(entry, prefix)) return false;
    remove_tree_at(dir, entry, 1);
    return true;
  });
  close(fd);
}

void on_termination(int sig) {
  remove_output_temporaries_now();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

std::string output_temporary_name(const std::string& target) {
  return target + "." + std::to_string(static_cast<long>(getpid())) + ".tmp";
}

void remove_stale_output_temporaries(const std::string& target) {
  const fs::path t(target);
  const fs::path dir = t.has_parent_path() ? t.parent_path() : fs::path(".");
  const std::string prefix = t.filename().string() + ".";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // "<target>.<pid>.tmp" or "<target>.<pid>.<six letters or digits>.tmp".
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
    // The temporary of a write into the temporary itself ("<target>.<pid>.tmp.<more>").
    const size_t inner = name.find(".tmp.", prefix.size());
    const std::string own = inner == std::string::npos ? name : name.substr(0, inner + 4);
    if (own.compare(own.size() - 4, 4, ".tmp") != 0) continue;
    const std::string rest = own.substr(prefix.size(), own.size() - 4 - prefix.size());
    const size_t dot = rest.find('.');
    const std::string digits = rest.substr(0, dot);
    const std::string unique = dot == std::string::npos ? "" : rest.substr(dot + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    if (dot != std::string::npos &&
        (unique.size() != 6 || unique.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                        "0123456789") != std::string::npos))
      continue;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(getpid())) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code rm;
    fs::remove_all(it->path(), rm);
  }
}

namespace {
void hold(const std::string& path, bool folder) {
  if (path.empty() || path.size() >= kNameSize) return;
  for (int i = 0; i < kSlots; ++i)
    if (g_used[i] && path == g_names[i]) return;
  for (int i = 0; i < kSlots; ++i)
    if (!g_used[i]) {
      std::memcpy(g_names[i], path.c_str(), path.size() + 1);
      g_folder[i] = folder ? 1 : 0;
      g_used[i] = 1;
      return;
    }
}
}  // namespace

void hold_output_temporary(const std::string& path) { hold(path, false); }
void hold_output_folder(const std::string& path) { hold(path, true); }

void release_output_temporary(const std::string& path) {
  for (int i = 0; i < kSlots; ++i)
    if (g_used[i] && path == g_names[i]) g_used[i] = 0;
}

namespace {
// Runs make() with SIGINT and SIGTERM held back: a temporary is made and listed as one step,
// since an interrupt between the two would leave it.
template <typename Make>
int without_interrupts(Make make) {
  sigset_t block, was;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  sigprocmask(SIG_BLOCK, &block, &was);
  const int rc = make();
  const int e = errno;
  sigprocmask(SIG_SETMASK, &was, nullptr);
  errno = e;
  return rc;
}

volatile sig_atomic_t g_commits = 0;
}  // namespace

int rename_output_over_target(const char* temporary, const char* target) {
  // The rename and its count are one step for a signal handler.
  return without_interrupts([&] {
    const int rc = std::rename(temporary, target);
    if (rc == 0) g_commits = g_commits + 1;
    return rc;
  });
}

int committed_outputs() { return g_commits; }

int make_held_temporary(std::string* name, int suffix_length) {
  return without_interrupts([&] {
    const int fd = mkstemps(name->data(), suffix_length);
    if (fd >= 0) hold_output_temporary(*name);
    return fd;
  });
}

int make_held_folder(std::string* name) {
  return without_interrupts([&] {
    if (!mkdtemp(name->data())) return -1;
    hold_output_folder(*name);
    return 0;
  });
}

int open_held_temporary(const std::string& name, int flags, int mode) {
  return without_interrupts([&] {
    const int fd = open(name.c_str(), flags, mode);
    if (fd >= 0) hold_output_temporary(name);
    return fd;
  });
}

// Each takes the temporary off the list only once it is gone: an interrupt before then
// removes it.
int commit_output_temporary(const std::string& temporary, const std::string& target) {
  const int rc = rename_output_over_target(temporary.c_str(), target.c_str());
  std::error_code ec;
  if (rc != 0) fs::remove_all(temporary, ec);
  release_output_temporary(temporary);
  return rc == 0 ? 0 : -1;
}

void drop_output_temporary(const std::string& temporary) {
  std::error_code ec;
  fs::remove_all(temporary, ec);
  release_output_temporary(temporary);
}

void hold_set_aside_file(const std::string& kept, const std::string& target) {
  if (kept.size() >= kNameSize || target.size() >= kNameSize) return;
  for (int i = 0; i < kSlots; ++i)
    if (!g_kept_used[i]) {
      std::memcpy(g_kept[i], kept.c_str(), kept.size() + 1);
      std::memcpy(g_targets[i], target.c_str(), target.size() + 1);
      g_kept_used[i] = 1;
      return;
    }
}

void release_set_aside_file(const std::string& kept) {
  for (int i = 0; i < kSlots; ++i)
    if (g_kept_used[i] && kept == g_kept[i]) g_kept_used[i] = 0;
}

void hold_output_prefix(const std::string& folder, const std::string& prefix) {
  if (folder.empty() || prefix.empty() || folder.size() >= kNameSize || prefix.size() >= kPrefixSize ||
      prefix.find('/') != std::string::npos)
    return;
  for (int i = 0; i < kSlots; ++i)
    if (!g_prefix_used[i]) {
      std::memcpy(g_prefix_dirs[i], folder.c_str(), folder.size() + 1);
      std::memcpy(g_prefixes[i], prefix.c_str(), prefix.size() + 1);
      g_prefix_used[i] = 1;
      return;
    }
}

void release_output_prefix(const std::string& folder, const std::string& prefix) {
  for (int i = 0; i < kSlots; ++i)
    if (g_prefix_used[i] && folder == g_prefix_dirs[i] && prefix == g_prefixes[i]) g_prefix_used[i] = 0;
}

namespace {
// The pid of a name "<stem><...>" whose digits start at `at` and end at the end or at '.',
// '-' or '_' (then `*end` is there); 0 when there are none.
long pid_in_name(const std::string& name, size_t at, size_t* end) {
  size_t e = at;
  while (e < name.size() && name[e] >= '0' && name[e] <= '9' && e - at < 10) ++e;
  if (e == at || (e < name.size() && name[e] != '.' && name[e] != '-' && name[e] != '_')) return 0;
  *end = e;
  return std::strtol(name.c_str() + at, nullptr, 10);
}

bool process_gone(long pid) {
  if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
}  // namespace

void remove_stale_prefixed_outputs(const std::string& folder, const std::string& stem) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // "<stem><six>_<pid>" and whatever follows it after '.', '-' or '_'.
    const std::string name = it->path().filename().string();
    if (name.compare(0, stem.size(), stem) != 0 || name.size() < stem.size() + 8) continue;
    const size_t under = stem.size() + 6;
    if (name[under] != '_') continue;
    size_t digits_end = 0;
    if (!process_gone(pid_in_name(name, under + 1, &digits_end))) continue;
    std::error_code rm;
    fs::remove_all(it->path(), rm);
  }
}

void remove_stale_pid_named(const std::string& folder, const std::string& stem) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, stem.size(), stem) != 0) continue;
    size_t digits_end = 0;
    if (!process_gone(pid_in_name(name, stem.size(), &digits_end)) || digits_end >= name.size()) continue;
    std::error_code rm;
    fs::remove_all(it->path(), rm);
  }
}

std::string pid_named_stem(const std::string& stem) { return stem + std::to_string(static_cast<long>(getpid())) + "_"; }

void hold_child_temporaries(const std::string& folder, const std::string& stem) {
  if (folder.empty() || stem.empty() || folder.size() >= kNameSize || stem.size() + 24 >= kPrefixSize ||
      stem.find('/') != std::string::npos)
    return;
  for (int i = 0; i < kChildSlots; ++i)
    if (g_child_stem_used[i] && folder == g_child_dirs[i] && stem == g_child_stems[i]) return;
  for (int i = 0; i < kChildSlots; ++i)
    if (!g_child_stem_used[i]) {
      std::memcpy(g_child_dirs[i], folder.c_str(), folder.size() + 1);
      std::memcpy(g_child_stems[i], stem.c_str(), stem.size() + 1);
      g_child_stem_used[i] = 1;
      return;
    }
}

void note_waited_child(int pid) { g_child = pid; }

void remove_output_temporaries_now() {
  if (const pid_t child = static_cast<pid_t>(g_child)) {
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    g_child = 0;
    // The child's own temporaries: "<stem><pid>_...".
    for (int i = 0; i < kChildSlots; ++i) {
      if (!g_child_stem_used[i]) continue;
      char prefix[kPrefixSize];
      size_t n = 0;
      for (; g_child_stems[i][n] && n + 1 < kPrefixSize; ++n) prefix[n] = g_child_stems[i][n];
      char digits[24];
      int d = 0;
      for (unsigned long v = static_cast<unsigned long>(child); v; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
      while (d && n + 1 < kPrefixSize) prefix[n++] = digits[--d];
      prefix[n] = 0;
      remove_prefixed_at(g_child_dirs[i], prefix);
    }
  }
  for (int i = 0; i < kSlots; ++i)
    if (g_used[i]) {
      if (g_folder[i])
        remove_tree_at(AT_FDCWD, g_names[i], 0);
      else
        unlink(g_names[i]);
    }
  for (int i = 0; i < kSlots; ++i)
    if (g_prefix_used[i]) remove_prefixed_at(g_prefix_dirs[i], g_prefixes[i]);
  for (int i = 0; i < kSlots; ++i)
    if (g_kept_used[i]) rename(g_kept[i], g_targets[i]);
}

void install_output_cleanup_handlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_termination;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM}) sigaction(sig, &sa, nullptr);
  ignore_file_size_signal();
}

void ignore_file_size_signal() { signal(SIGXFSZ, SIG_IGN); }
