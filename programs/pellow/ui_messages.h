#pragma once
// Fixed texts of the in-session actions' failures (dialog-panel return codes, NX Open
// failures) and the message dialogs they show.

#include <cstdio>
#include <string>

// The line an action shows for a panel's non-zero return code: codes 1-5 and 99 have a
// text, any other code gives an empty text (shown by nobody).
std::string panel_return_message(int code, const char* panel_options_file,
                                 const char* load_options_file);

// For a non-zero status of NX Open routine `routine`: "Error <routine> - <NX's text>" in the
// session debug file, when NX has a text and debug mode is on. Returns the status.
int log_uf_failure(const char* routine, int status);
// For a non-zero status: "ERROR : <routine> - <NX's text>" on standard error and in `file`
// when one is given; nothing when NX has no text for the status. Returns the status.
int print_uf_error(const char* routine, int status, FILE* file);

// Shows an NX message dialog of `type` (0 errors, 2 summaries and notices) titled `title`
// with `count` lines, the const char* arguments that follow (a line may be null), and
// returns when the user has closed it. Returns the dialog's status (0 shown).
int show_message_dialog(const char* title, int type, int count, ...);
// Shows `lines` (`count` of them, each allocated with malloc, a line may be null) untranslated
// without buttons of its own, waits for the user, then frees every line and the array.
// Returns the dialog's status (0 shown).
int run_message_dialog(const char* title, char** lines, int count, int type);
