// The signal handler in child processes: a signal raised while a kernel call runs ends
// that call with 9006 and the run goes on with its error flag set; a segmentation fault,
// or a fault outside a kernel call, ends the process with -999 (25) after two lines. Sanitizer
// and fuzz builds install no handler, so that the sanitizer reports a fault.

#include "parasolid/bridge/signal_ps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <sstream>
#include <string>

#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/parasolid/core/abort.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"

// Allocations made while the handler runs (it may interrupt the kernel inside malloc): a
// sanitizer build counts through the allocator's hooks, another through operator new.
volatile sig_atomic_t g_in_handler = 0;
volatile sig_atomic_t g_handler_allocations = 0;
volatile sig_atomic_t g_handled = 0;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIGNAL_TEST_SANITIZER_HOOKS 1
#endif
#endif
#if defined(SIGNAL_TEST_SANITIZER_HOOKS)
#include <sanitizer/allocator_interface.h>
namespace {
void on_malloc(const volatile void*, size_t) {
  if (g_in_handler) g_handler_allocations = g_handler_allocations + 1;
}
void on_free(const volatile void*) {}
void count_allocations() { __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free); }
}  // namespace
#else
namespace {
void count_allocations() {}
}  // namespace
void* operator new(size_t size) {
  if (g_in_handler) g_handler_allocations = g_handler_allocations + 1;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#endif

namespace {

// The handler as set_ps_signal_handlers installs it, with the allocations it makes counted
// (installed by the tests in every build).
void counting_handler(int sig, siginfo_t* info, void*) {
  g_in_handler = 1;
  ps_signal_handler(sig, info ? info->si_code : 0);
  g_in_handler = 0;
  g_handled = g_handled + 1;
}

void install_counting_handler() {
  count_allocations();
  struct sigaction sa {};
  sa.sa_sigaction = counting_handler;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

int g_signal = 0;
void raise_hook(const char*, int checkpoint) {
  if (checkpoint == 1 && g_signal) raise(g_signal);
}

// A CRTSFA whose loop list holds one empty loop: it reaches its first checkpoint.
int crtsfa_once() {
  const double p[3] = {0, 0, 0}, n[3] = {0, 0, 1};
  int surface = 0, e = 0;
  CRPLSU(p, n, &surface, &e);
  int loops = fx_tag_list({fx_tag_list({})});
  const int orientation = 1, one = 1, option = PSK_CRTSFA_OPTION;
  const double tol = 1e-7;
  int body = -1, face = 0, state = 0, ifail = -1;
  CRTSFA(&surface, &orientation, &loops, &tol, &tol, &one, &option, &body, &face, &state,
         &ifail);
  return ifail;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct child_run {
  int status = -1;  // exit status, or 128 + signal
  std::string log, screen;
};

// Runs in a child: handlers installed, the signal raised inside a kernel call (in_call) or
// outside; the child then writes what its calls answered and exits 0.
child_run run_child(int sig, int in_call) {
  const std::string base = "/tmp/signal_ps_test_" + std::to_string(getpid());
  const std::string log_path = base + ".log", screen_path = base + ".out";
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    FILE* screen = fopen(screen_path.c_str(), "w");
    if (!screen) _exit(90);
    dup2(fileno(screen), STDOUT_FILENO);
    progress_log.file = fopen(log_path.c_str(), "w");
    if (!progress_log.file) _exit(91);
    run_status.write_status = 0;
    if (psk_session_running()) psk_stop_session();
    if (psk_start_session(PSK_ENV_PS) != 0) _exit(92);
    set_ps_signal_handlers();
    int first = 0;
    if (in_call) {
      g_signal = sig;
      psk_set_checkpoint_hook(raise_hook);
      first = crtsfa_once();
      psk_set_checkpoint_hook(nullptr);
    } else {
      raise(sig);
    }
    // The run goes on: the same call again runs to its own answer.
    int second = crtsfa_once();
    fprintf(progress_log.file, "first %d second %d write_status %d\n", first, second,
            run_status.write_status);
    fflush(progress_log.file);
    _exit(0);
  }
  child_run r;
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.log = read_file(log_path);
  r.screen = read_file(screen_path);
  remove(log_path.c_str());
  remove(screen_path.c_str());
  return r;
}

std::string caught(int sig) {
  return "SIGNAL " + std::to_string(sig) + " CODE " + std::to_string(SI_TKILL) +
         " caught by Parasolid signal handler \n";
}

TEST(signal_ps, a_signal_in_a_kernel_call_ends_the_call_with_9006_and_the_run_goes_on) {
  if (!ps_signal_handlers_built) GTEST_SKIP() << "no handler in a sanitizer build";
  const int signals[] = {SIGFPE, SIGINT, SIGILL};
  for (int sig : signals) {
    SCOPED_TRACE(sig);
    child_run r = run_child(sig, 1);
    EXPECT_EQ(r.status, 0);
    const std::string lines = caught(sig) + "Error - KABORT failure 0\n" +
                              "Attempt to resume after system error code " +
                              std::to_string(sig) + "\n";
    // The second call is not ended: an empty loop list makes no face (state 16402, error 0).
    EXPECT_EQ(r.log, lines + "first " + std::to_string(PSK_ERR_ABORTED) +
                         " second 0 write_status 1\n");
    EXPECT_EQ(r.screen, lines);
  }
}

TEST(signal_ps, a_segmentation_fault_or_a_fault_outside_a_call_ends_the_process_with_25) {
  if (!ps_signal_handlers_built) GTEST_SKIP() << "no handler in a sanitizer build";
  struct row {
    int sig, in_call;
  };
  const row rows[] = {{SIGSEGV, 1}, {SIGSEGV, 0}, {SIGFPE, 0}, {SIGILL, 0}};
  for (const row& c : rows) {
    SCOPED_TRACE(std::to_string(c.sig) + " in call " + std::to_string(c.in_call));
    child_run r = run_child(c.sig, c.in_call);
    EXPECT_EQ(r.status, 25);  // -999 as an exit status
    const std::string lines = caught(c.sig) +
                              "Attempt to restart after catastrophic error has failed\n"
                              "Program terminating\n";
    EXPECT_EQ(r.log, lines);
    EXPECT_EQ(r.screen, lines);
  }
}

TEST(signal_ps, an_interrupt_outside_a_call_lets_the_run_go_on) {
  if (!ps_signal_handlers_built) GTEST_SKIP() << "no handler in a sanitizer build";
  child_run r = run_child(SIGINT, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.log, caught(SIGINT) + "Error - KABORT failure 0\n" +
                       "Attempt to resume after system error code 2\n" +
                       "first 0 second 0 write_status 1\n");
}

// The handler runs inside a kernel call (raised from the call's checkpoint hook, where the
// call is under way with its log line made): it allocates nothing, the call answers 9006,
// the KABORT is logged inside it, and the heap serves the run on.
TEST(signal_ps, the_handler_allocates_nothing_and_the_heap_serves_the_run_on) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      progress_log.file = fopen("/dev/null", "w");
      progress_log.screenprint = 0;
      if (psk_session_running()) psk_stop_session();
      if (psk_start_session(PSK_ENV_PS) != 0) _exit(92);
      install_counting_handler();
      g_signal = sig;
      psk_set_checkpoint_hook(raise_hook);
      const int first = crtsfa_once();
      psk_set_checkpoint_hook(nullptr);
      const auto& calls = psk_calls();
      const bool logged = calls.size() >= 2 && calls[calls.size() - 2].routine == "CRTSFA" &&
                          calls.back().routine == "KABORT" && calls.back().error == 0;
      // The heap is whole: many allocations and the same call again.
      std::vector<std::string> many;
      for (int i = 0; i < 20000; ++i) many.push_back(std::string(static_cast<size_t>(i % 300), 'x'));
      const int second = crtsfa_once();
      if (g_handled != 1) _exit(93);
      if (g_handler_allocations != 0) _exit(94);
      if (first != PSK_ERR_ABORTED) _exit(95);
      if (!logged) _exit(96);
      if (second != 0) _exit(97);
      if (ps_interrupt_taken() != sig) _exit(98);
      _exit(0);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 0) << "93 handler runs, 94 allocations, 95 first call, 96 log, "
                                     "97 second call, 98 interrupt not taken";
  }
}

// A storm: hundreds of SIGINT and SIGTERM at random moments of a child that makes kernel
// calls without pause. It never aborts, its handler never allocates, and its calls go on
// answering (a call ended by KABORT answers 9006).
TEST(signal_ps, a_storm_of_interrupts_and_terminations_never_breaks_the_heap) {
  int done[2], ready[2];
  ASSERT_EQ(pipe(done), 0);
  ASSERT_EQ(pipe(ready), 0);
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(done[1]);
    close(ready[0]);
    fcntl(done[0], F_SETFL, O_NONBLOCK);
    progress_log.file = fopen("/dev/null", "w");
    progress_log.screenprint = 0;
    if (psk_session_running()) psk_stop_session();
    if (psk_start_session(PSK_ENV_PS) != 0) _exit(92);
    install_counting_handler();
    if (write(ready[1], "r", 1) != 1) _exit(91);
    for (long calls = 0;; ++calls) {
      const int e = crtsfa_once();
      if (e != 0 && e != PSK_ERR_ABORTED) _exit(95);
      if (calls % 64 == 0) psk_clear_calls();
      char c;
      if (read(done[0], &c, 1) == 0) break;
    }
    _exit(g_handler_allocations != 0 ? 94 : g_handled == 0 ? 93 : 0);
  }
  close(done[0]);
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  std::mt19937 random(269);
  for (int i = 0; i < 400; ++i) {
    const struct timespec pause = {0, static_cast<long>(random() % 300000)};
    nanosleep(&pause, nullptr);
    kill(pid, i % 2 ? SIGTERM : SIGINT);
  }
  close(done[1]);
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
  EXPECT_EQ(WEXITSTATUS(st), 0) << "93 no signal taken, 94 allocations, 95 a call failed";
}

// In a child: the dispositions of the four signals before and after the install, and
// whether each changed.
TEST(signal_ps, the_handlers_are_installed_only_outside_sanitizer_builds) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    const int signals[] = {SIGSEGV, SIGINT, SIGILL, SIGFPE};
    struct sigaction before[4], after[4];
    for (int i = 0; i < 4; ++i) sigaction(signals[i], nullptr, &before[i]);
    set_ps_signal_handlers();
    int changed = 0;
    for (int i = 0; i < 4; ++i) {
      sigaction(signals[i], nullptr, &after[i]);
      if (after[i].sa_sigaction != before[i].sa_sigaction) ++changed;
    }
    _exit(changed);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), ps_signal_handlers_built ? 4 : 0);
}

}  // namespace
