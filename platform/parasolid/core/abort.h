#pragma once
// Aborting a kernel call in progress (KABORT, called from a signal handler while the call
// runs): the call polls at its checkpoints, before it changes anything, and answers 9006.
// Internal to platform/parasolid; tests reach the checkpoint hook.

// Marks a call that polls for an abort, for its lifetime. A request made while no such call
// runs has nothing to end and is dropped.
struct psk_abort_scope {
  explicit psk_abort_scope(const char* routine);
  ~psk_abort_scope();
  psk_abort_scope(const psk_abort_scope&) = delete;
  psk_abort_scope& operator=(const psk_abort_scope&) = delete;
  const char* routine;
  psk_abort_scope* outer;
};

// A checkpoint of the innermost polling call: runs the test hook, then answers 1 (and drops
// the request) when an abort was asked for. The caller then returns 9006, changing nothing.
int psk_abort_checkpoint(int checkpoint);

// Logs the KABORT calls taken since the last checkpoint or call (KABORT itself only notes
// them: it runs in signal handlers).
void psk_log_taken_aborts();

// Test hook run at every checkpoint with the routine's name and the checkpoint's number (a
// test calls KABORT from it, as a signal handler would); null removes it.
typedef void (*psk_checkpoint_hook_f)(const char* routine, int checkpoint);
void psk_set_checkpoint_hook(psk_checkpoint_hook_f hook);
