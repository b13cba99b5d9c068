// Roll marks as an undo log, interface parameters, behaviours, error callbacks, PK memory.

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

// Undoes every change logged after `length`, newest first.
void roll_back_to(size_t length) {
  psk_session_state& s = psk_state();
  // Positions count from 0 and a mark holds the count of changes before it, so a mark at 3 undoes
  // positions 3, 4 and on.
  while (!s.undo.empty() && s.undo.back().position >= length) {
    psk_undo u = std::move(s.undo.back());
    s.undo.pop_back();
    size_t i = static_cast<size_t>(u.tag - s.tag_base);
    // Forgets that the entity was recorded, so its next change is logged with its state again.
    if (i < s.undo_seen.size()) s.undo_seen[i] = {};
    if (i >= s.ents.size()) continue;
    // The model size follows entities that come and go again. A record stands for every
    // change to its entity up to the next record: an entity is made only by its first
    // record (previous empty) and removed at most once after it.
    if (!u.previous) s.bytes_freed += 64.0;
    // An empty slot was removed after this record and is about to come back. For an entity both
    // made and removed since the mark, this and the line above add 64 each and cancel out.
    if (!s.ents[i].cls) s.bytes_made += 64.0;
    // Undoing a creation empties the slot but keeps it in the table, because slots are found by
    // tag.
    s.ents[i] = u.previous ? std::move(*u.previous) : psk_entity{};
    // This write does not go through psk_modify, so the indexes have to be told here.
    psk_note_changed(i);
  }
  // The length also counts changes that got no record, so it is set from the mark and not from the
  // number of records left.
  if (s.undo_length > length) s.undo_length = length;
}

// A mode of 0 or more set by psk_set_interface_marks decides; otherwise only the PSK_ENV_PS
// environment has interface marks.
bool interface_marks_work() {
  const psk_session_state& s = psk_state();
  if (s.interface_marks_mode >= 0) return s.interface_marks_mode == 1;
  return s.env == PSK_ENV_PS;
}

// Drops marks set after log position `length`, and the log when no mark is left.
void drop_marks_after(size_t length) {
  psk_session_state& s = psk_state();
  while (!s.ki_marks.empty() && s.ki_marks.back() > length) s.ki_marks.pop_back();
  // The test is strict: a mark exactly at `length` stays, which lets ROLBLM go back to the same
  // mark again.
  while (!s.pk_marks.empty() && s.pk_marks.back().log_length > length) {
    int tag = s.pk_marks.back().tag;
    s.pk_marks.pop_back();
    size_t i = static_cast<size_t>(tag - s.tag_base);
    if (i < s.ents.size()) {
      // Mark entities are made outside the undo log, so they are emptied directly and not by
      // rolling back.
      s.ents[i] = psk_entity{};
      psk_note_changed(i);
    }
  }
  if (s.ki_marks.empty() && s.pk_marks.empty()) psk_clear_undo();
}

}  // namespace

void ROLSMK(int* ifail) {
  psk_call_ctx c = psk_enter("ROLSMK", "%s", "");
  if (psk_fired(c, ifail)) return;
  if (!interface_marks_work()) {
    *ifail = psk_leave(c, PSK_ERR_UNSUPPORTED);
    return;
  }
  // Setting a mark copies no entity; it only notes the log position, and entities are saved as
  // they are changed later.
  psk_state().ki_marks.push_back(psk_state().undo_length);
  if (psk_rollback_follow_marks()) {
    // The mark must not stay in the session when the roll-back file could not take its record.
    psk_state().ki_marks.pop_back();
    *ifail = psk_leave(c, PSK_ERR_UNSUPPORTED);
    return;
  }
  *ifail = psk_leave(c, 0);
}

void ROLBLM(int* ifail) {
  psk_call_ctx c = psk_enter("ROLBLM", "%s", "");
  if (psk_fired(c, ifail)) return;
  psk_session_state& s = psk_state();
  if (s.ki_marks.empty()) {
    *ifail = psk_leave(c, PSK_ERR_UNSUPPORTED);
    return;
  }
  // Goes to the newest interface mark. That mark survives drop_marks_after, so a second ROLBLM
  // undoes what was done since the first.
  size_t length = s.ki_marks.back();
  roll_back_to(length);
  drop_marks_after(length);
  psk_rollback_follow_marks();
  *ifail = psk_leave(c, 0);
}

static int create_pk_mark(const char* routine, int* mark) {
  psk_call_ctx c = psk_enter(routine, "%s", "");
  if (mark) *mark = 0;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!mark) return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  psk_session_state& s = psk_state();
  // Unlogged: a mark goes when the code dropping marks removes it, and creating it does not move
  // the log position it records.
  int tag = psk_new_unlogged(PSK_CLASS_MARK);
  s.pk_marks.push_back({tag, s.undo_length});
  *mark = tag;
  return psk_leave(c, 0);
}

static int goto_pk_mark(const char* routine, int mark) {
  psk_call_ctx c = psk_enter(routine, "mark %d", mark);
  if (c.fired) return psk_leave(c, c.fault_error);
  psk_session_state& s = psk_state();
  // The list size stands for "not found".
  size_t at = s.pk_marks.size();
  for (size_t i = 0; i < s.pk_marks.size(); ++i)
    if (s.pk_marks[i].tag == mark) at = i;
  if (at == s.pk_marks.size()) return psk_leave(c, PSK_ERR_BAD_TAG);
  size_t length = s.pk_marks[at].log_length;
  roll_back_to(length);
  // The mark itself stays; every later mark goes.
  while (s.pk_marks.size() > at + 1) {
    // Later marks go by their place in the list, not by log length: two marks set with no change
    // between them share a length, and going to the first must still drop the second.
    int tag = s.pk_marks.back().tag;
    s.pk_marks.pop_back();
    size_t i = static_cast<size_t>(tag - s.tag_base);
    if (i < s.ents.size()) {
      s.ents[i] = psk_entity{};
      psk_note_changed(i);
    }
  }
  while (!s.ki_marks.empty() && s.ki_marks.back() > length) s.ki_marks.pop_back();
  // Interface marks may have gone in the line above, so the roll-back file is moved back to match.
  psk_rollback_follow_marks();
  return psk_leave(c, 0);
}

int PK_MARK_create_2(const PK_MARK_create_2_options* options, int* mark) {
  // Null options are accepted. A wrong version is still entered as a call, so it shows in the log
  // and an armed fault can answer in its place.
  if (options && options->version != 1) {
    psk_call_ctx c = psk_enter("PK_MARK_create_2", "version %d", options->version);
    if (mark) *mark = 0;
    return psk_leave(c, c.fired ? c.fault_error : PSK_ERR_BAD_TOKEN);
  }
  return create_pk_mark("PK_MARK_create_2", mark);
}

int PK_MARK_goto_2(int mark, const PK_MARK_goto_2_options* options) {
  // The token may be 0 or PSK_MARK_GOTO_TOKEN; anything else is refused before any rolling back.
  if (options && (options->version != 1 ||
                  (options->token != 0 && options->token != PSK_MARK_GOTO_TOKEN))) {
    psk_call_ctx c = psk_enter("PK_MARK_goto_2", "mark %d token %d", mark, options->token);
    return psk_leave(c, c.fired ? c.fault_error : PSK_ERR_BAD_TOKEN);
  }
  return goto_pk_mark("PK_MARK_goto_2", mark);
}

int PK_MARK_create(int* mark) { return create_pk_mark("PK_MARK_create", mark); }

int PK_MARK_goto(int mark) { return goto_pk_mark("PK_MARK_goto", mark); }

void OUINTP(const int* param, int* ivalue, double* rvalue, int* ifail) {
  psk_call_ctx c = psk_enter("OUINTP", "param %d", *param);
  *ivalue = 0;
  *rvalue = 0.0;
  if (psk_fired(c, ifail)) return;
  *ifail = psk_leave(c, psk_param_get(*param, ivalue, rvalue));
}

void SEINTP(const int* param, const int* ivalue, const double* rvalue, int* ifail) {
  // Both values are read for the log line, so both pointers must be valid even when the parameter
  // uses one of them.
  psk_call_ctx c = psk_enter("SEINTP", "param %d value %d %g", *param, *ivalue, *rvalue);
  if (psk_fired(c, ifail)) return;
  *ifail = psk_leave(c, psk_param_set(*param, *ivalue, *rvalue));
}

int PK_SESSION_set_behaviour(int behaviour, int value, int* previous) {
  psk_call_ctx c = psk_enter("PK_SESSION_set_behaviour", "behaviour %d value %d", behaviour,
                             value);
  if (previous) *previous = 0;
  if (c.fired) return psk_leave(c, c.fault_error);
  auto& b = psk_state().behaviours;
  auto it = b.find(behaviour);
  // A behaviour missing from the session's table is refused, not added.
  if (it == b.end()) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  if (previous) *previous = it->second;
  it->second = value;
  return psk_leave(c, 0);
}

int PK_ERROR_ask_callbacks(PK_ERROR_callbacks* callbacks) {
  psk_call_ctx c = psk_enter("PK_ERROR_ask_callbacks", "%s", "");
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!callbacks) return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  // With nothing registered both fields come back null, and they can be passed to
  // PK_ERROR_register_callbacks as they are.
  callbacks->handler = psk_state().callbacks.handler;
  callbacks->context = psk_state().callbacks.context;
  return psk_leave(c, 0);
}

int PK_ERROR_register_callbacks(const PK_ERROR_callbacks* callbacks) {
  psk_call_ctx c = psk_enter("PK_ERROR_register_callbacks", "%s",
                             callbacks && callbacks->handler ? "handler" : "none");
  if (c.fired) return psk_leave(c, c.fault_error);
  // Replaces the earlier handler instead of chaining to it; null callbacks remove it.
  psk_state().callbacks.handler = callbacks ? callbacks->handler : nullptr;
  psk_state().callbacks.context = callbacks ? callbacks->context : nullptr;
  return psk_leave(c, 0);
}

int PK_MEMORY_free(void* array) {
  psk_call_ctx c = psk_enter("PK_MEMORY_free", "%s", array ? "array" : "null");
  if (c.fired) return psk_leave(c, c.fault_error);
  // Freeing null succeeds and does nothing; any other pointer must be one that psk_pk_alloc handed
  // out and that is not freed yet.
  if (!array) return psk_leave(c, 0);
  return psk_leave(c, psk_pk_free(array));
}

// Forgets one mark without undoing anything: the changes made since stay, and so do the marks on
// either side of it.
int psk_drop_pk_mark(int mark) {
  psk_session_state& s = psk_state();
  for (size_t at = 0; at < s.pk_marks.size(); ++at) {
    if (s.pk_marks[at].tag != mark) continue;
    s.pk_marks.erase(s.pk_marks.begin() + static_cast<long>(at));
    const size_t i = static_cast<size_t>(mark - s.tag_base);
    if (i < s.ents.size()) {
      s.ents[i] = psk_entity{};
      psk_note_changed(i);
    }
    // As in drop_marks_after, the log has no use once no mark of either kind is left.
    if (s.ki_marks.empty() && s.pk_marks.empty()) psk_clear_undo();
    return 0;
  }
  return PSK_ERR_BAD_TAG;
}
