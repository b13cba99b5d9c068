// The options manager of the NX Open session (customer defaults).

#include <cstdlib>
#include <string>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {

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
  // An empty value is refused here because strtol would leave end at the terminator for it and the
  // text would pass as 0.
  if (it == defaults.end() || it->second.empty()) m.fail(NXK_ERR_INVALID_ARG);
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  // strtol stops at the first character it can't use, so "12" passes and "12mm" is refused.
  if (*end != '\0') m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  return static_cast<int>(v);
}

}  // namespace NXOpen
