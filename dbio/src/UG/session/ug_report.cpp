#include "dbio/src/UG/session/ug_report.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "gco/solid_summary.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace {

constexpr int kTooManyErrors = 50;  // the banner's threshold, whatever max_nerr says
constexpr int kNxVersion = 2506;
constexpr int kDefaultColour = 2;
constexpr size_t kShownNameMax = 99;

std::string without_prt(const char* name) {
  std::string s = name ? name : "";
  if (s.size() >= 4 && s.compare(s.size() - 4, 4, ".prt") == 0) s.resize(s.size() - 4);
  return s;
}

void screen_and_error(const char* text) {
  screen_message("%s", text);
  progress_error("%s", text);
}

}  // namespace

const char* uf_fail_text(int status, char buf[NXK_TEXT_BUFSIZE]) {
  if (UF_get_fail_message(status, buf) != 0)
    std::snprintf(buf, NXK_TEXT_BUFSIZE, "%s", "Unable to obtain UF error message");
  return buf;
}

int report_uf_error(const char* routine, int status) {
  if (status == 0) return 0;
  char message[NXK_TEXT_BUFSIZE];
  if (UF_get_fail_message(status, message) == 0)
    progress_error("ERROR : %s - %s\n", routine ? routine : "", message);
  else  // a code NX has no text for is still an error the log names
    progress_error("ERROR : %s - NX error code %d\n", routine ? routine : "", status);
  return status;
}

void get_ug_object_name(tag_t tag, char name[NXK_TEXT_BUFSIZE], int* length) {
  if (UF_OBJ_ask_name(tag, name) != 0) name[0] = '\0';
  *length = static_cast<int>(std::strlen(name));
}

void report_created_object(int gco_id, tag_t tag, int status, const char* type_word) {
  const char* word = type_word ? type_word : "";
  if (status != 0) {
    progress_error("ERROR : Error in NX write on gco id %d   type %s\n", gco_id, word);
    return;
  }
  if (tag <= 0) return;
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  int colour = kDefaultColour;
  int displayable = 0;
  if (type != 0 && UF_OBJ_is_type_displayable(type, &displayable) == 0 && displayable) {
    nx_obj_disp_props props;
    const int s = UF_OBJ_ask_display_properties(tag, &props);
    if (s == 0) {
      colour = props.color;
    } else {
      progress_error("ERROR : Error %d asking for display properties for id %d\n", s, tag);
      char message[NXK_TEXT_BUFSIZE];
      if (UF_get_fail_message(s, message) == 0)
        progress_error("ERROR : %s\n", message);
      else
        progress_error("ERROR : Unable to obtain UF error message\n");
    }
  }
  char name[NXK_TEXT_BUFSIZE];
  int length = 0;
  get_ug_object_name(tag, name, &length);
  if (static_cast<size_t>(length) > kShownNameMax) name[kShownNameMax] = '\0';
  if (length > 0)
    progress_write("INFO : gco id %d NX id %d Ident %s Type %d Colour %d", gco_id, tag, name, type,
                   colour);
  else
    progress_write("INFO : gco id %d NX id %d No Ident Type %d Colour %d ", gco_id, tag, type,
                   colour);
  progress_blank(" ent type %s\n", word);
}

void report_write_outcome(const char* part_name, int objects_written, int failure_flag,
                          int close_status, int write_error_count) {
  const std::string name = without_prt(part_name);
  const bool top = name == ug_write_state.top_part_name;
  if (write_options.print_solid_summary && top) print_solid_summary();
  if (write_error_count > 0) screen_message(" \n  Write errors found - see progress file\n \n");
  if (failure_flag) {
    if (objects_written <= 0) {
      screen_and_error("  Failure to write entities to Siemens NX file  \n");
      return;
    }
    screen_and_error("  Siemens NX write failure during part conversion\n");
    if (write_error_count >= kTooManyErrors) screen_and_error("  Too many errors encountered\n");
    screen_and_error("  Not all of part has been converted\n");
  }
  int state;
  if (close_status != 0)
    state = 3;
  else if (objects_written <= 0 && top)
    state = 2;
  else if (!failure_flag && write_error_count == 0)
    state = 1;
  else
    state = 0;
  char version[16];
  std::snprintf(version, sizeof version, "(%d)", kNxVersion);
  print_output_file_result("Siemens NX", version, part_name, 1, state);
}
