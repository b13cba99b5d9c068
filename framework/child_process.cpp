#include "framework/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "framework/output_temporaries.h"
#include "framework/run_log.h"
#include "framework/string_utils.h"

extern char** environ;

namespace {

// Children started by run_async_process that have not been reaped yet.
std::vector<pid_t> async_children;

void reap_finished_async_children() {
  async_children.erase(std::remove_if(async_children.begin(), async_children.end(),
                                      [](pid_t pid) {
                                        int status = 0;
                                        return waitpid(pid, &status, WNOHANG) != 0;
                                      }),
                       async_children.end());
}

int exit_code_of(int status) {
  if (WIFEXITED(status)) return static_cast<signed char>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Starts args[0] with args as its argv. Returns 0 and the pid, or the error number.
int spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions,
          const posix_spawnattr_t* attributes, pid_t& pid) {
  if (args.empty() || args[0].empty()) return EINVAL;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& word : args) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // Buffered output of ours must reach shared files before the child writes to them.
  std::fflush(nullptr);
  return posix_spawnp(&pid, argv[0], actions, attributes, argv.data(), environ);
}

// The program's path: args[0] when it holds a '/', else the first executable of that name
// in PATH (as posix_spawnp looks); empty when there is none.
std::string program_path(const std::string& word) {
  if (word.find('/') != std::string::npos) return word;
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "/bin:/usr/bin";
  for (size_t start = 0; start <= path.size();) {
    size_t colon = path.find(':', start);
    if (colon == std::string::npos) colon = path.size();
    std::string folder = path.substr(start, colon - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + word;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = colon + 1;
  }
  return "";
}

// Starts a child the run waits for, tied to the run: it is killed when the run's process
// ends, however it ends (PR_SET_PDEATHSIG, and a check that the parent did not end before
// that took hold), and a termination of the run from the moment it exists kills it first
// (SIGINT and SIGTERM are held back until the child is noted). Standard streams on
// /dev/null with `quiet`. Returns 0 and the pid, or the error number of the failed start.
int spawn_tied(const std::vector<std::string>& args, bool quiet, pid_t& pid) {
  if (args.empty() || args[0].empty()) return EINVAL;
  const std::string path = program_path(args[0]);
  if (path.empty()) return ENOENT;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& word : args) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  std::fflush(nullptr);
  sigset_t held, old;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  sigprocmask(SIG_BLOCK, &held, &old);
  const pid_t parent = getpid();
  pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    for (int sig : {SIGINT, SIGTERM}) {
      struct sigaction sa;
      if (sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler != SIG_IGN) signal(sig, SIG_DFL);
    }
    int error = 0;
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) error = errno;
    if (getppid() != parent) _exit(127);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (!error && quiet) {
      for (int fd = 0; fd <= 2 && !error; ++fd) {
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null < 0 || dup2(null, fd) < 0) error = errno;
        if (null > 2) close(null);
      }
    }
    if (!error) {
      execve(path.c_str(), argv.data(), environ);
      error = errno;
    }
    while (write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
  }
  const int fork_error = pid < 0 ? errno : 0;
  if (pid > 0) note_waited_child(pid);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  close(report[1]);
  if (fork_error) {
    close(report[0]);
    return fork_error;
  }
  int error = 0;
  ssize_t n;
  while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error) && error != 0) {
    note_waited_child(0);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error;
  }
  return 0;
}

int wait_for(pid_t pid) {
  int status = 0;
  // A termination while the child runs ends the child too (output_temporaries.h).
  note_waited_child(pid);
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      note_waited_child(0);
      return -1;
    }
  }
  note_waited_child(0);
  return exit_code_of(status);
}

// The caller may have closed the progress file so that the child could write to it.
bool reopen_progress_file_if_closed() {
  if (progress_log.file) return true;
  progress_log.append = 1;
  return open_progress_file() == 0;
}

void report_to_screen_and_log(const char* text) {
  screen_message("%s", text);
  progress_error("%s", text);
}

// Starts the program in a new process group, remembered for reaping. 1, or 6 logged.
int start_detached(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  int error = spawn(args, actions, &attributes, pid);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    progress_error("ERROR: %d invoking CreateProcess\n", error);
    return 6;
  }
  async_children.push_back(pid);
  progress_debug("IFO : Asynch process launched OK\n");
  return 1;
}

}  // namespace

std::string make_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& word : args) {
    line += word;
    line += ' ';
  }
  return line;
}

int run_child_process(const std::vector<std::string>& args) {
  reap_finished_async_children();
  std::string line = make_command_line(args);
  if (progress_log.file) progress_debug("Command: %s", line.c_str());

  pid_t pid = 0;
  int error = spawn_tied(args, false, pid);
  if (error != 0) {
    reopen_progress_file_if_closed();
    progress_error("ERROR: %d invoking CreateProcess\n", error);
    return 6;
  }
  int code = wait_for(pid);
  if (reopen_progress_file_if_closed()) progress_info("Brundell process returned exit code %d\n", code);
  return code;
}

int spawn_and_wait(const std::vector<std::string>& args, int* exit_status) {
  reap_finished_async_children();
  pid_t pid = 0;
  int error = spawn_tied(args, false, pid);
  if (error != 0) return error;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      note_waited_child(0);
      return errno;
    }
  }
  note_waited_child(0);
  int code = -1;
  if (WIFEXITED(status)) code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) code = 128 + WTERMSIG(status);
  if (exit_status) *exit_status = code;
  return 0;
}

int run_converter(const std::vector<std::string>& args) {
  reap_finished_async_children();
  std::vector<std::string> words = args;
  if (!words.empty()) util_strip_quotes(words[0]);
  std::string program = words.empty() ? std::string() : words[0];

  pid_t pid = 0;
  int error = spawn_tied(words, true, pid);

  int code = error == 0 ? wait_for(pid) : -1;
  if (code == -1) {
    screen_message("Error converter '%s' cannot be invoked - system error\n", program.c_str());
    progress_error("Error converter '%s' cannot be invoked - system error\n", program.c_str());
    report_to_screen_and_log("This is usually caused by lack of processes ");
    report_to_screen_and_log("- try closing some processes and resubmit job.\n");
  } else if (code > 0) {
    screen_message("Error %d converter '%s'\n", code, program.c_str());
    progress_error("Error %d converter '%s'\n", code, program.c_str());
  }
  return error != 0 ? error : code;
}

int run_async_process(const std::vector<std::string>& args) {
  reap_finished_async_children();
  return start_detached(args, nullptr);
}

int run_async_process_with_input(const std::vector<std::string>& args, const std::string& input) {
  reap_finished_async_children();
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) != 0) {
    progress_error("ERROR: %d invoking CreateProcess\n", errno);
    return 6;
  }
  // The line goes in before the start: the read end is still ours, so writing cannot raise
  // SIGPIPE when the program ends without reading, and one line fits the pipe's buffer.
  const std::string line = input + "\n";
  size_t written = 0;
  while (written < line.size()) {
    ssize_t n = write(ends[1], line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(ends[1]);
  if (written < line.size()) {
    close(ends[0]);
    progress_error("ERROR: %d invoking CreateProcess\n", EPIPE);
    return 6;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  int started = start_detached(args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  return started;
}

int report_run_script_error(int code) {
  auto say = [](const char* text) {
    screen_message("%s", text);
    progress_info("%s", text);
  };
  switch (code) {
    case 0:
      break;
    case 6:
    case 9009:
      say("ERROR: Executable not found\n");
      break;
    case -101:
      say("ERROR: Env QV_INST not set\n");
      break;
    case -102:
      say("ERROR: Input arguments not correct format\n");
      say("ERROR: Incorrect/no Brundell specified\n");
      break;
    case -103:
      say("ERROR: Incorrect/no Brundell specified\n");
      break;
    case -104:
    case -109:
      say("ERROR: Unable to read Input file\n");
      break;
    case -105:
      say("ERROR: Unable to access Output file\n");
      break;
    case -106:
      say("ERROR: Unable to access CorvaneProps file\n");
      break;
    case -107:
      say("ERROR: Config file missing or not of the correct Corvane format\n");
      break;
    case -108:
      say("ERROR: Unable to find translator in the registry\n");
      break;
    default:
      screen_message("ERROR: Unrecognised error code %d\n", code);
      progress_info("ERROR: Unrecognised error code %d\n", code);
      break;
  }
  return 0;
}
