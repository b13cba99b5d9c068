// NX Open C++ undo marks and the options manager of the session.

#include <cstdlib>
#include <string>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {

Session::UndoMarkId Session::SetUndoMark(MarkVisibility visibility, const NXString& name) {
  nxk_member m("Session::SetUndoMark");
  m.c.num(visibility).arg(name.Text());
  if (visibility != MarkVisibilityVisible && visibility != MarkVisibilityInvisible)
    m.fail(NXK_ERR_INVALID_ARG);
  std::vector<std::pair<std::string, int>>& marks = nxk_state().undo_marks;
  marks.emplace_back(name.Text(), static_cast<int>(visibility));
  m.ok();
  return static_cast<UndoMarkId>(marks.size());
}

void Session::UndoToLastVisibleMark() {
  nxk_member m("Session::UndoToLastVisibleMark");
  std::vector<std::pair<std::string, int>>& marks = nxk_state().undo_marks;
  size_t i = marks.size();
  while (i > 0 && marks[i - 1].second != MarkVisibilityVisible) --i;
  if (i == 0) m.fail(NXK_ERR_INVALID_ARG);
  marks.resize(i - 1);
  m.ok();
}

Options::OptionsManager* Session::OptionsManager() {
  static Options::OptionsManager manager;
  nxk_member m("Session::OptionsManager");
  m.ok();
  return &manager;
}

int Options::OptionsManager::GetIntValue(const NXString& name) {
  nxk_member m("OptionsManager::GetIntValue");
  m.c.arg(name.Text());
  const std::map<std::string, std::string>& defaults = nxk_state().customer_defaults;
  auto it = defaults.find(name.Text());
  if (it == defaults.end() || it->second.empty()) m.fail(NXK_ERR_INVALID_ARG);
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  if (*end != '\0') m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  return static_cast<int>(v);
}

}  // namespace NXOpen
