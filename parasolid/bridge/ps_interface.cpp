/*
 * Holds the scale, error word and mark flags that the bridge routines share, and wraps the
 * kernel's list and error-report calls. Both public list makers run through create_list_ps, which
 * leaves the kernel's code in ps_error_word and reports failures through report_ps_error. Mark
 * flags start unknown and keep their answer until reset_ps_interface_state clears them.
 */
#include "parasolid/bridge/ps_interface.h"

#include "framework/run_log.h"
#include "platform/parasolid/ki.h"

double ps_length_scale = 1000.0;
int ps_error_word = 0;
int ps_face_mark_env = PS_MARKS_UNKNOWN;
int ps_sew_mark_env = PS_MARKS_UNKNOWN;

int report_ps_error(const char* fmt, int value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  progress_error(fmt, value);
#pragma GCC diagnostic pop
  return -1;
}

int report_ps_error2(const char* fmt, int value1, int value2) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  progress_error(fmt, value1, value2);
#pragma GCC diagnostic pop
  return -1;
}

// Opens the list, then fills it in one call. A count of zero or less still gives a valid empty
// list and returns 0. After a failed fill, *list keeps the tag of the opened list.
static int create_list_ps(int type, const int* values, int count, int* list,
                          const char* fill_message) {
  *list = 0;
  CRLIST(&type, list, &ps_error_word);
  if (ps_error_word != 0)
    return report_ps_error("Error %d in opening list entity\n", ps_error_word);
  if (count <= 0) return 0;
  const int first = 1;
  if (type == PS_LIST_TAG)
    PTTGLI(list, &first, &count, values, &ps_error_word);
  else
    PTINLI(list, &first, &count, values, &ps_error_word);
  if (ps_error_word != 0) return report_ps_error(fill_message, ps_error_word);
  return 0;
}

int create_tag_list_ps(const int* tags, int count, int* list) {
  return create_list_ps(PS_LIST_TAG, tags, count, list, "Error %d in creating tag list entity\n");
}

int create_int_list_ps(const int* values, int count, int* list) {
  return create_list_ps(PS_LIST_INTEGER, values, count, list,
                        "Error %d in creating integer list entity\n");
}

int find_ps_mark_env(int* flag) {
  // A settled flag is returned without touching the kernel, so the trial mark is set once per
  // flag.
  if (*flag != PS_MARKS_UNKNOWN) return *flag;
  int ifail = 0;
  ROLSMK(&ifail);
  if (ifail == 0) {
    ROLBLM(&ifail);
    *flag = PS_MARKS_INTERFACE;
  } else {
    *flag = PS_MARKS_PK;
  }
  return *flag;
}

void reset_ps_interface_state() {
  ps_length_scale = 1000.0;
  ps_error_word = 0;
  ps_face_mark_env = PS_MARKS_UNKNOWN;
  ps_sew_mark_env = PS_MARKS_UNKNOWN;
}
