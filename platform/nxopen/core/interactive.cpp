// The interactive session NX runs a module in: the session NX holds, managed part names,
// message dialogs and NX Manager's answers from its table.

#include <cstdio>
#include <cstring>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_ui.h"

namespace {

// Runs the interactive side of the session: nxk_start_interactive initialises it and sets the
// interactive mark, without which the message dialog refuses to run. An accepted dialog is
// recorded in the session and answered with a queued answer or the default response. The NX
// Manager look-ups read a table that nxk_ugmgr_table checks and installs, and they report not
// available until it is set. Table texts and managed names must be shorter than
// NXK_PART_NAME_BUFSIZE, which leaves room for the closing null.
bool fits(const std::string& s) { return s.size() < static_cast<size_t>(NXK_PART_NAME_BUFSIZE); }

// The caller's buffer must hold NXK_PART_NAME_BUFSIZE characters. Nothing is cut, since
// nxk_ugmgr_table lets in only texts that fit.
void copy_out(char* out, const std::string& s) {
  std::snprintf(out, NXK_PART_NAME_BUFSIZE, "%s", s.c_str());
}

// An exact match. At most one row can match, because the table refuses a repeated spec. The
// pointer is into the session's own rows, so it is good only until the table is replaced or
// cleared.
const nxk_ugmgr_entry* row_of_spec(const char* spec) {
  for (const nxk_ugmgr_entry& r : nxk_state().ugmgr_rows)
    if (r.spec == spec) return &r;
  return nullptr;
}

// The opening of an NX Manager routine: the call's status, 990003 while NX Manager is not
// active, 990008 for a null argument.
int ugmgr_begin(nxk_call& c, bool args_given) {
  // An injected fault or a missing initialize outranks the later checks, and a null argument is
  // reported only while NX Manager is active.
  if (int s = nxk_begin(c)) return s;
  if (!nxk_state().ugmgr_active) return NXK_ERR_NOT_AVAILABLE;
  if (!args_given) return NXK_ERR_INVALID_ARG;
  return 0;
}

}  // namespace

// ---- the session ----

int nxk_start_interactive(const char* part) {
  nxk_session& ss = nxk_state();
  // Refused once anything has initialised the session, so the count of 1 taken here is the
  // session's own and a module's initialize nests on top of it.
  if (ss.init_count > 0) return NXK_ERR_INVALID_ARG;
  if (int s = UF_initialize()) return s;
  ss.interactive = 1;
  if (part && *part) {
    tag_t opened = 0;
    nx_load_status st;
    const int s = UF_PART_open(part, &opened, &st);
    UF_PART_free_load_status(&st);
    if (s) {
      // The mark must be cleared before UF_terminate: with it set and the count at 1, terminate
      // would return 0 and leave the session running.
      ss.interactive = 0;
      UF_terminate();
      return s;
    }
  }
  return 0;
}

int nxk_is_interactive() { return nxk_state().interactive; }

int nxk_set_managed_name(tag_t part, const char* name) {
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return NXK_ERR_BAD_TAG;
  const std::string n = name ? name : "";
  // A null or empty name takes the managed name away and is not an error.
  if (n.empty()) {
    p->managed_name.clear();
    return 0;
  }
  // The name needs its leading sign and at least one character more: "%a" passes, "%" alone does
  // not.
  if ((n[0] != '%' && n[0] != '@') || n.size() < 2 || !fits(n)) return NXK_ERR_INVALID_ARG;
  nxk_part* other = nxk_part_by_name(n);
  // Giving a part the name it already has is allowed; only another part holding the name is a
  // conflict.
  if (other && other != p) return NXK_ERR_NAME_IN_USE;
  p->managed_name = n;
  nxk_part_named(p, n);
  return 0;
}

// ---- message dialogs ----

int UF_UI_message_dialog(const char* title, int type, char** lines, int n_lines, int translate,
                         const nx_ui_message_buttons* buttons, int* response) {
  // Cleared before any check, so that a refused call leaves 0 and not an old value.
  if (response) *response = 0;
  nxk_call c("UF_UI_message_dialog");
  c.arg(title ? title : "(null)").num(type).num(n_lines).num(translate);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_session& ss = nxk_state();
  if (!ss.interactive) return c.done(NXK_ERR_NOT_AVAILABLE);
  // No lines at all is a valid dialog, and only then may the array be null.
  if (type < UF_UI_MESSAGE_ERROR || type > UF_UI_MESSAGE_QUESTION || n_lines < 0 ||
      (n_lines > 0 && !lines) || (translate != 0 && translate != 1) || !response)
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_dialog d;
  d.title = title ? title : "";
  d.title_null = title ? 0 : 1;
  d.type = type;
  d.count = n_lines;
  d.translate = translate;
  for (int i = 0; i < n_lines; ++i) {
    d.lines.push_back(lines[i] ? lines[i] : "");
    // Kept in step with lines, so that the report can tell a null line from an empty one.
    d.null_lines.push_back(lines[i] ? 0 : 1);
  }
  d.response = UF_UI_OK;
  if (buttons) {
    const int shown[3] = {buttons->button1, buttons->button2, buttons->button3};
    const char* labels[3] = {buttons->label1, buttons->label2, buttons->label3};
    const int responses[3] = {buttons->response1, buttons->response2, buttons->response3};
    int first = -1;
    // The first button shown gives the default response: with button 1 hidden and 2 and 3 shown,
    // first becomes 1 and the response is response2.
    for (int k = 0; k < 3; ++k) {
      if (shown[k] != 0 && shown[k] != 1) return c.done(NXK_ERR_INVALID_ARG);
      d.shown[k] = shown[k];
      d.labels[k] = shown[k] && labels[k] ? labels[k] : "";
      d.responses[k] = responses[k];
      if (shown[k] && first < 0) first = k;
    }
    // A button structure that shows no button is refused, while a null structure means a plain
    // dialog answered with UF_UI_OK.
    if (first < 0) return c.done(NXK_ERR_INVALID_ARG);
    d.has_buttons = 1;
    d.response = responses[first];
  }
  std::vector<double> v;
  // A queued answer replaces the default. nxk_answer accepts exactly one value for this routine,
  // so v[0] exists.
  if (nxk_take_answer("UF_UI_message_dialog", &v)) d.response = static_cast<int>(v[0]);
  *response = d.response;
  // Only a dialog that passed the checks above gets here, so a refused call leaves no record.
  ss.dialogs.push_back(std::move(d));
  c.num(*response);
  return c.done(0);
}

const std::vector<nxk_dialog>& nxk_dialogs() { return nxk_state().dialogs; }

void nxk_clear_dialogs() { nxk_state().dialogs.clear(); }

std::string nxk_dialogs_text() {
  std::string s;
  int n = 0;
  for (const nxk_dialog& d : nxk_state().dialogs) {
    s += "dialog " + std::to_string(++n) + " type " + std::to_string(d.type) + " count " +
         std::to_string(d.count) + " translate " + std::to_string(d.translate) + " response " +
         std::to_string(d.response) + "\n";
    s += d.title_null ? std::string("title (null)\n") : "title " + d.title + "\n";
    for (size_t i = 0; i < d.lines.size(); ++i)
      s += "line " + std::to_string(i + 1) + " " + (d.null_lines[i] ? "(null)" : d.lines[i]) + "\n";
    // A button keeps its own position, so a dialog that shows only the second one prints "button
    // 2".
    for (int k = 0; k < 3; ++k)
      if (d.shown[k])
        s += "button " + std::to_string(k + 1) + " " + d.labels[k] + " " +
             std::to_string(d.responses[k]) + "\n";
  }
  return s;
}

// ---- NX Manager ----

int nxk_ugmgr_table(const std::vector<nxk_ugmgr_entry>* rows) {
  nxk_session& ss = nxk_state();
  // Null rows switch NX Manager off. An empty table is different: it is switched on, and look-ups
  // then fail with NXK_ERR_NO_FILE.
  if (!rows) {
    ss.ugmgr_active = 0;
    ss.ugmgr_rows.clear();
    return 0;
  }
  // The whole table is checked before the session is touched, so a refused table leaves the
  // earlier one in force.
  for (size_t i = 0; i < rows->size(); ++i) {
    const nxk_ugmgr_entry& r = (*rows)[i];
    if (r.spec.size() < 2 || r.spec[0] != '%') return NXK_ERR_INVALID_ARG;
    for (size_t j = 0; j < i; ++j)
      if ((*rows)[j].spec == r.spec) return NXK_ERR_INVALID_ARG;
    for (const std::string* t : {&r.spec, &r.cli_name, &r.part_number, &r.revision, &r.file_type,
                                 &r.file_name, &r.db_part_name, &r.description, &r.loaded_part})
      if (!fits(*t)) return NXK_ERR_INVALID_ARG;
  }
  ss.ugmgr_active = 1;
  ss.ugmgr_rows = *rows;
  return 0;
}

// Does not go through ugmgr_begin, because an inactive NX Manager is a proper answer here: 0 with
// status 0.
int UF_is_ugmanager_active(int* is_active) {
  if (is_active) *is_active = 0;
  nxk_call c("UF_is_ugmanager_active");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!is_active) return c.done(NXK_ERR_INVALID_ARG);
  *is_active = nxk_state().ugmgr_active;
  c.num(*is_active);
  return c.done(0);
}

int UF_UGMGR_convert_name_to_cli(const char* spec, char cli_name[NXK_PART_NAME_BUFSIZE]) {
  if (cli_name) cli_name[0] = '\0';
  nxk_call c("UF_UGMGR_convert_name_to_cli");
  c.arg(spec ? spec : "(null)");
  if (int s = ugmgr_begin(c, spec && cli_name)) return c.done(s);
  const nxk_ugmgr_entry* r = row_of_spec(spec);
  if (!r) return c.done(NXK_ERR_NO_FILE);
  copy_out(cli_name, r->cli_name);
  return c.done(0);
}

int UF_UGMGR_decode_part_filename(const char* spec, char part_number[NXK_PART_NAME_BUFSIZE],
                                  char revision[NXK_PART_NAME_BUFSIZE],
                                  char file_type[NXK_PART_NAME_BUFSIZE],
                                  char file_name[NXK_PART_NAME_BUFSIZE]) {
  // Each buffer given is emptied before the arguments are checked, so one null among the four
  // still leaves the others as empty texts.
  for (char* out : {part_number, revision, file_type, file_name})
    if (out) out[0] = '\0';
  nxk_call c("UF_UGMGR_decode_part_filename");
  c.arg(spec ? spec : "(null)");
  if (int s = ugmgr_begin(c, spec && part_number && revision && file_type && file_name))
    return c.done(s);
  const nxk_ugmgr_entry* r = row_of_spec(spec);
  if (!r) return c.done(NXK_ERR_NO_FILE);
  copy_out(part_number, r->part_number);
  copy_out(revision, r->revision);
  copy_out(file_type, r->file_type);
  copy_out(file_name, r->file_name);
  return c.done(0);
}

int UF_UGMGR_ask_part_tag(const char* part_number, tag_t* db_part) {
  if (db_part) *db_part = 0;
  nxk_call c("UF_UGMGR_ask_part_tag");
  c.arg(part_number ? part_number : "(null)");
  if (int s = ugmgr_begin(c, part_number && db_part)) return c.done(s);
  // Part numbers, unlike specs, may repeat in the table. The first row with the number decides,
  // even if its part is not loaded.
  for (const nxk_ugmgr_entry& r : nxk_state().ugmgr_rows) {
    if (r.part_number != part_number) continue;
    // A known part number whose part is not loaded gives tag 0 with status 0.
    const nxk_part* p = nxk_part_by_name(r.loaded_part);
    *db_part = p ? p->tag : 0;
    c.tag(*db_part);
    return c.done(0);
  }
  return c.done(NXK_ERR_NO_FILE);
}

int UF_UGMGR_ask_part_name_desc(tag_t db_part, char part_name[NXK_PART_NAME_BUFSIZE],
                                char description[NXK_PART_NAME_BUFSIZE]) {
  if (part_name) part_name[0] = '\0';
  if (description) description[0] = '\0';
  nxk_call c("UF_UGMGR_ask_part_name_desc", db_part);
  c.tag(db_part);
  if (int s = ugmgr_begin(c, part_name && description)) return c.done(s);
  const nxk_part* p = nxk_part_of_tag(db_part);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  // The reverse of UF_UGMGR_ask_part_tag: each row's loaded part is looked up and compared by
  // pointer. A row whose part is not found cannot match, since p is not null here.
  for (const nxk_ugmgr_entry& r : nxk_state().ugmgr_rows)
    if (nxk_part_by_name(r.loaded_part) == p) {
      copy_out(part_name, r.db_part_name);
      copy_out(description, r.description);
      return c.done(0);
    }
  return c.done(NXK_ERR_NO_FILE);
}
