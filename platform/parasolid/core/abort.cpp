// KABORT and the checkpoints of the calls it can end.

#include "platform/parasolid/core/abort.h"

#include <signal.h>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

psk_abort_scope* volatile g_innermost = nullptr;
volatile sig_atomic_t g_requested = 0;
psk_checkpoint_hook_f g_hook = nullptr;

// KABORT runs in signal handlers, perhaps while the interrupted code is inside malloc: it
// only notes the call here, and the log takes it at the next checkpoint or call.
struct taken_abort {
  int input;
  int error;
  const char* running;
};
constexpr int kTaken = 16;
taken_abort g_taken[kTaken];
volatile sig_atomic_t g_taken_written = 0;  // written by KABORT only
volatile sig_atomic_t g_taken_logged = 0;   // written by psk_log_taken_aborts only
int g_logging = 0;

}  // namespace

void psk_log_taken_aborts() {
  if (g_logging) return;
  g_logging = 1;
  while (g_taken_logged != g_taken_written) {
    const taken_abort a = g_taken[g_taken_logged % kTaken];
    psk_call_ctx c = psk_enter("KABORT", "input %d running %s", a.input, a.running);
    // Answered already: an armed fault cannot change it.
    psk_leave(c, a.error);
    g_taken_logged = g_taken_logged + 1;
  }
  g_logging = 0;
}

psk_abort_scope::psk_abort_scope(const char* name) : routine(name), outer(g_innermost) {
  g_innermost = this;
  g_requested = 0;
}

psk_abort_scope::~psk_abort_scope() {
  g_innermost = outer;
  g_requested = 0;
}

int psk_abort_checkpoint(int checkpoint) {
  if (g_hook && g_innermost) g_hook(g_innermost->routine, checkpoint);
  psk_log_taken_aborts();
  if (!g_requested) return 0;
  g_requested = 0;
  return 1;
}

void psk_set_checkpoint_hook(psk_checkpoint_hook_f hook) { g_hook = hook; }

int PK_SESSION_is_in_kernel(int* in_kernel) {
  *in_kernel = g_innermost != nullptr;
  return 0;
}

// Async-signal-safe: no allocation, no lock, only plain words written.
void KABORT(const int* input, int* ifail) {
  psk_abort_scope* const running = g_innermost;
  int error = 0;
  if (!psk_session_running()) error = PSK_ERR_NOT_STARTED;
  else if (*input != PSK_KABORT_INPUT) error = PSK_ERR_BAD_TOKEN;
  else if (running) g_requested = 1;
  *ifail = error;
  if (error == PSK_ERR_NOT_STARTED) return;  // nothing is logged without a session
  const int at = g_taken_written;
  if (at - g_taken_logged >= kTaken) return;  // a storm of them: the log keeps the first
  g_taken[at % kTaken] = taken_abort{*input, error, running ? running->routine : "-"};
  g_taken_written = at + 1;
}
