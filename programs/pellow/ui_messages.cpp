// Panel return codes, NX Open failure lines and message dialogs of the in-session actions.

#include "programs/pellow/ui_messages.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_ui.h"
#include "programs/pellow/session_state.h"

// Turns panel return codes into text, reports NX Open failures to the debug file or standard
// error, and shows message dialogs. The two reporting functions hand the status back, so a caller
// can wrap a call and still test its result. show_message_dialog only gathers its arguments and
// leaves the showing and freeing to run_message_dialog.
std::string panel_return_message(int code, const char* panel_options_file,
                                 const char* load_options_file) {
  const std::string err = "[ERR=" + std::to_string(code) + "] - ";
  // A std::string must not be built from a null pointer, so a missing path becomes empty text.
  const std::string load = load_options_file ? load_options_file : "";
  switch (code) {
    case 1:
      return err + "Can't open load options file '" + load + "'";
    case 2:
      return err + "Can't access load options file '" + load + "'";
    case 3:
      return err + "No options file defined";
    case 4:
      return err + "Can't open options file " + (panel_options_file ? panel_options_file : "");
    case 5:
      return err + "Specified output directory does not exist";
    case 99:
      return "Translation Cancelled by User";
    default:
      return std::string();
  }
}

int log_uf_failure(const char* routine, int status) {
  if (status == 0) return status;
  char text[NXK_TEXT_BUFSIZE] = {};
  if (UF_get_fail_message(status, text) != 0) return status;
  if (session_debug_file.handle) {
    std::fprintf(session_debug_file.handle, "Error %s - %s\n", routine ? routine : "", text);
    std::fflush(session_debug_file.handle);
  }
  return status;
}

int print_uf_error(const char* routine, int status, FILE* file) {
  if (status == 0) return status;
  char text[NXK_TEXT_BUFSIZE] = {};
  if (UF_get_fail_message(status, text) != 0) return status;
  const char* name = routine ? routine : "";
  std::fprintf(stderr, "ERROR : %s - %s\n", name, text);
  std::fflush(stderr);
  if (file) {
    std::fprintf(file, "ERROR : %s - %s\n", name, text);
    std::fflush(file);
  }
  return status;
}

int run_message_dialog(const char* title, char** lines, int count, int type) {
  int response = 0;
  const int status = UF_UI_message_dialog(title, type, lines, count, 0, nullptr, &response);
  // The test of lines covers a null array with a positive count; null entries need no test, since
  // free accepts them.
  for (int i = 0; lines && i < count; ++i) std::free(lines[i]);
  std::free(lines);
  return status;
}

int show_message_dialog(const char* title, int type, int count, ...) {
  char** lines = nullptr;
  if (count > 0) {
    lines = static_cast<char**>(std::calloc(static_cast<size_t>(count), sizeof(char*)));
    // Returns before va_start, so no va_end is owed.
    if (!lines) return NXK_ERR_INVALID_ARG;
    va_list ap;
    va_start(ap, count);
    for (int i = 0; i < count; ++i) {
      const char* line = va_arg(ap, const char*);
      // Each line is copied because run_message_dialog frees it, and the caller's text may be a
      // literal. If strdup fails, the line is passed on as null.
      lines[i] = line ? strdup(line) : nullptr;
    }
    va_end(ap);
  }
  // A negative count reaches the dialog, which refuses it.
  return run_message_dialog(title, lines, count, type);
}
