// Undo marks: a mark keeps copies of the loaded parts' stores, the display and work parts, and
// sets a kernel mark; undoing to it puts them back, so a part dumps as it did when the mark
// was set. Tags of objects made since then name nothing afterwards. Parts loaded since the
// mark are closed; parts closed since it stay closed.

#include <algorithm>
#include <string>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/nxopen_core.h"
#include "platform/nxopen/uf_session.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

bool in_mark(const nxk_undo_mark& m, tag_t part) {
  for (const nxk_part& saved : m.parts)
    if (saved.tag == part) return true;
  return false;
}

// Puts the session's parts and kernel back as mark m found them. Parts loaded since the mark
// are closed first (their kernel bodies came after the kernel's mark); parts closed since it
// stay closed, their kernel bodies, which the kernel's undo brings back, deleted again.
void restore(const nxk_undo_mark& m) {
  nxk_session& ss = nxk_state();
  nxk_tree_changed();
  for (size_t i = ss.parts.size(); i-- > 0;) {
    nxk_part* later = ss.parts[i].get();
    if (in_mark(m, later->tag)) continue;
    nxk_unbind_part(later);
    nxk_drop_bodies(later);
    ss.parts.erase(ss.parts.begin() + static_cast<long>(i));
  }
  if (m.pk_mark && psk_session_running()) {
    PK_MARK_goto_2_options g;
    g.token = PSK_MARK_GOTO_TOKEN;
    PK_MARK_goto_2(m.pk_mark, &g);
  }
  for (const nxk_part& saved : m.parts) {
    nxk_part* live = nxk_part_of_tag(saved.tag);
    if (!live) {
      nxk_part gone = saved;
      nxk_drop_bodies(&gone);
      continue;
    }
    nxk_unbind_part(live);
    *live = saved;
    nxk_bind_tag(live->tag, live, nullptr);
    nxk_part_named(live, live->file);
    nxk_part_named(live, live->managed_name);
    for (const std::string& name : live->placed_as) nxk_part_named(live, name);
    for (auto& kv : live->objects) nxk_bind_tag(kv.second->tag, live, kv.second.get());
    for (auto& o : live->occurrences) nxk_bind_tag(o->tag, live, o.get());
  }
  ss.ps_objects = m.ps_objects;
  ss.display_part = nxk_part_of_tag(m.display_part) ? m.display_part : 0;
  ss.work_part = nxk_part_of_tag(m.work_part) ? m.work_part : 0;
  // Wrappers of objects that no longer exist, or that changed kind, are made again.
  for (auto it = ss.wrappers.begin(); it != ss.wrappers.end();) {
    nxk_ref ref;
    it = nxk_resolve(it->first, &ref) ? ss.wrappers.erase(it) : std::next(it);
  }
}

// Forgets the kernel mark of mark m.
void drop_kernel_mark(const nxk_undo_mark& m) {
  if (m.pk_mark && psk_session_running()) psk_drop_pk_mark(m.pk_mark);
}

// The place of mark `id`, or -1.
int find_mark(unsigned id) {
  const auto& marks = nxk_state().undo_marks;
  for (size_t i = 0; i < marks.size(); ++i)
    if (marks[i].id == id) return static_cast<int>(i);
  return -1;
}

[[noreturn]] void fail(nxk_call& c, int status) {
  c.done(status);
  throw NXOpen::NXException(status);
}

}  // namespace

std::string nxk_undo_report() {
  const auto& marks = nxk_state().undo_marks;
  std::string s = "undo marks " + std::to_string(marks.size());
  for (const nxk_undo_mark& m : marks)
    s += " " + std::to_string(m.id) + (m.visible ? ":visible:" : ":invisible:") + m.name;
  return s + "\n";
}

void nxk_undo_clear() {
  for (const nxk_undo_mark& m : nxk_state().undo_marks) drop_kernel_mark(m);
  nxk_state().undo_marks.clear();
}

namespace NXOpen {

Session::UndoMarkId Session::SetUndoMark(MarkVisibility visibility, const NXString& name) {
  nxk_call c("Session::SetUndoMark");
  c.num(visibility).arg(name.Text());
  nxk_enter(c);
  if (!UF_is_initialized()) fail(c, NXK_ERR_NOT_INITIALISED);
  if (visibility != MarkVisibilityVisible && visibility != MarkVisibilityInvisible)
    fail(c, NXK_ERR_INVALID_ARG);
  nxk_session& ss = nxk_state();
  nxk_undo_mark m;
  m.id = ss.next_undo_mark++;
  m.visible = visibility == MarkVisibilityVisible;
  m.name = name.Text();
  if (psk_session_running()) {
    PK_MARK_create_2_options o;
    if (PK_MARK_create_2(&o, &m.pk_mark)) m.pk_mark = 0;
  }
  for (const auto& p : ss.parts) m.parts.push_back(*p);
  m.ps_objects = ss.ps_objects;
  m.display_part = ss.display_part;
  m.work_part = ss.work_part;
  ss.undo_marks.push_back(std::move(m));
  c.num(ss.undo_marks.back().id);
  c.done(0);
  return ss.undo_marks.back().id;
}

namespace {
// Undoes to mark `mark` for member `routine`; later marks go, this one stays.
void undo_to(const char* routine, Session::UndoMarkId mark, const NXString& name) {
  nxk_call c(routine);
  c.num(mark).arg(name.Text());
  nxk_enter(c);
  auto& marks = nxk_state().undo_marks;
  const int at = find_mark(mark);
  if (at < 0 || (!name.Text().empty() && marks[at].name != name.Text()))
    fail(c, NXK_ERR_INVALID_ARG);
  restore(marks[at]);
  marks.erase(marks.begin() + at + 1, marks.end());
  c.done(0);
}
}  // namespace

int Session::UndoToMarkWithStatus(UndoMarkId mark, const NXString& name) {
  undo_to("Session::UndoToMarkWithStatus", mark, name);
  return 0;
}

void Session::UndoToMark(UndoMarkId mark, const NXString& name) {
  undo_to("Session::UndoToMark", mark, name);
}

void Session::UndoLastNVisibleMarks(int n) {
  nxk_call c("Session::UndoLastNVisibleMarks");
  c.num(n);
  nxk_enter(c);
  auto& marks = nxk_state().undo_marks;
  int at = static_cast<int>(marks.size());
  for (int left = n; left > 0 && at > 0;)
    if (marks[--at].visible) --left;
  int visible_after = 0;
  for (size_t i = at; i < marks.size(); ++i) visible_after += marks[i].visible;
  if (n < 1 || visible_after < n) fail(c, NXK_ERR_INVALID_ARG);
  restore(marks[at]);
  drop_kernel_mark(marks[at]);
  marks.erase(marks.begin() + at, marks.end());
  c.done(0);
}

void Session::DeleteUndoMark(UndoMarkId mark, const NXString& name) {
  nxk_call c("Session::DeleteUndoMark");
  c.num(mark).arg(name.Text());
  nxk_enter(c);
  auto& marks = nxk_state().undo_marks;
  const int at = find_mark(mark);
  if (at < 0 || (!name.Text().empty() && marks[at].name != name.Text()))
    fail(c, NXK_ERR_INVALID_ARG);
  drop_kernel_mark(marks[at]);
  marks.erase(marks.begin() + at);
  c.done(0);
}

}  // namespace NXOpen
