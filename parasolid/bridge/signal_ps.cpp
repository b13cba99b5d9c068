// The signal handler: async-signal-safe output (write only) and the kernel abort.

#include "parasolid/bridge/signal_ps.h"

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>

#include "framework/output_temporaries.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

// Appends the decimal form of v to buf at *len (buf has room for the line).
void put_int(char* buf, size_t* len, long v) {
  char digits[24];
  int n = 0;
  unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) buf[(*len)++] = '-';
  while (n) buf[(*len)++] = digits[--n];
}

void put_text(char* buf, size_t* len, const char* text) {
  size_t n = strlen(text);
  memcpy(buf + *len, text, n);
  *len += n;
}

void write_all(int fd, const char* buf, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, buf, len);
    if (n <= 0) return;
    buf += n;
    len -= static_cast<size_t>(n);
  }
}

// One line to the screen and as a report.
void say(const char* buf, size_t len) {
  if (progress_log.screenprint) write_all(STDOUT_FILENO, buf, len);
  if (progress_log.errors && progress_log.file)
    write_all(fileno_unlocked(progress_log.file), buf, len);
}

// "<before><value><after>"; no value when `with_value` is 0.
void say_line(const char* before, int with_value, long value, const char* after) {
  char buf[160];
  size_t len = 0;
  put_text(buf, &len, before);
  if (with_value) put_int(buf, &len, value);
  put_text(buf, &len, after);
  say(buf, len);
}

// An interrupt or a termination the handler took; the run ends at its next safe point.
volatile sig_atomic_t g_interrupt = 0;

void on_signal(int signal_number, siginfo_t* info, void*) {
  ps_signal_handler(signal_number, info ? info->si_code : 0);
}

}  // namespace

void ps_signal_handler(int signal_number, int code) {
  {
    char buf[160];
    size_t len = 0;
    put_text(buf, &len, "SIGNAL ");
    put_int(buf, &len, signal_number);
    put_text(buf, &len, " CODE ");
    put_int(buf, &len, code);
    put_text(buf, &len, " caught by Parasolid signal handler \n");
    say(buf, len);
  }
  int in_kernel = 0;
  PK_SESSION_is_in_kernel(&in_kernel);
  const int fault = signal_number == SIGILL || signal_number == SIGFPE;
  // A termination (a batch queue's SIGTERM) is taken as an interrupt is.
  const int resume = signal_number == SIGINT || signal_number == SIGTERM || (fault && in_kernel && code <= 0);
  if (resume) {
    const int two = PSK_KABORT_INPUT;
    int ifail = 0;
    KABORT(&two, &ifail);
    say_line("Error - KABORT failure ", 1, ifail, "\n");
    say_line("Attempt to resume after system error code ", 1, signal_number, "\n");
    run_status.write_status = 1;
    if (signal_number == SIGINT || signal_number == SIGTERM) g_interrupt = signal_number;
    return;
  }
  say_line("Attempt to restart after catastrophic error has failed\n", 0, 0, "");
  say_line("Program terminating\n", 0, 0, "");
  remove_output_temporaries_now();
  _exit(-999);
}

void set_ps_signal_handlers() {
  if constexpr (!ps_signal_handlers_built) return;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = on_signal;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  const int signals[5] = {SIGSEGV, SIGINT, SIGTERM, SIGILL, SIGFPE};
  // One handler at a time: a second signal waits for the first one's lines and KABORT.
  for (int s : signals) sigaddset(&sa.sa_mask, s);
  for (int s : signals) sigaction(s, &sa, nullptr);
}

int ps_interrupt_taken() { return g_interrupt; }

void ps_end_interrupted_run() {
  const int sig = g_interrupt;
  if (sig == 0) return;
  remove_output_temporaries_now();
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}
