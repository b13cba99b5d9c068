// KABORT and the checkpoints of the calls it can end.

#include "platform/parasolid/core/abort.h"

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

psk_abort_scope* g_innermost = nullptr;
int g_requested = 0;
psk_checkpoint_hook_f g_hook = nullptr;

}  // namespace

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
  if (!g_requested) return 0;
  g_requested = 0;
  return 1;
}

void psk_set_checkpoint_hook(psk_checkpoint_hook_f hook) { g_hook = hook; }

int PK_SESSION_is_in_kernel(int* in_kernel) {
  *in_kernel = g_innermost != nullptr;
  return 0;
}

void KABORT(const int* input, int* ifail) {
  psk_call_ctx c =
      psk_enter("KABORT", "input %d running %s", *input, g_innermost ? g_innermost->routine : "-");
  if (psk_fired(c, ifail)) return;
  if (*input != PSK_KABORT_INPUT) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  if (g_innermost) g_requested = 1;
  *ifail = psk_leave(c, 0);
}
