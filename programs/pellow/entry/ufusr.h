#pragma once
// pellow's entry, which NX calls from a menu button, and the actions it dispatches to.

#include "programs/pellow/dispatch.h"

// The actions of this build.
pellow_actions pellow_built_actions();

// NX's entry: `param` (`length` bytes, or up to a null) "CORVANE_" and "TO_LOAD_..." (the
// part as loaded), another "TO..." (the saved part) or "FROM..." (an import). The displayed
// part's name is resolved for the translators, the dispatcher runs the action, and its
// result is shown in a "Translation Summary" dialog; *rc is that result, -1 for a parameter
// without that form or when NX gives no session.
extern "C" void ufusr(char* param, int* rc, int length);
