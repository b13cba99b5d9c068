// pellow's menu dispatchers on any parameter, the actions stubbed: an action runs only for a
// parameter of the dispatcher's table or of its CATIA V5 release form with an installation
// (here release 28 only), and it runs once; anything else is refused with -1 and leaves the
// names as they were.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/nxopen/standin.h"
#include "programs/pellow/dispatch.h"

namespace {

int ran = 0;

int saved(const char*, const char*, tag_t, const char*) { return ++ran, 0; }
int loaded(const char*, int, int, const char*, tag_t, const char*) { return ++ran, 0; }
int imported(const char*, const char*, const char*) { return ++ran, 0; }

const char* const kSaved[] = {"CORVANE_TO_VWR", "CORVANE_TO_REZUR", "CORVANE_TO_CATIA4",
                              "CORVANE_TO_CATIA5I", "CORVANE_TO_3DPDF", "CORVANE_TO_XR"};
const char* const kLoaded[] = {"CORVANE_TO_LOAD_VWR", "CORVANE_TO_LOAD_REZUR",
                               "CORVANE_TO_LOAD_CATIA4", "CORVANE_TO_LOAD_CATIA5I",
                               "CORVANE_TO_LOAD_3DPDF", "CORVANE_TO_LOAD_XR"};
const char* const kImport[] = {"CORVANE_FROM_VWR", "CORVANE_FROM_REZUR", "CORVANE_FROM_CATIA4",
                               "CORVANE_FROM_CATIA5I"};

template <size_t N>
bool in_table(const std::string& p, const char* const (&table)[N]) {
  for (const char* t : table)
    if (p == t) return true;
  return false;
}

// The release form with release 28: the first n - 2 characters lead the form.
bool release_28(const std::string& p, const std::string& form) {
  if (p.size() < 2 || p.compare(p.size() - 2, 2, "28") != 0) return false;
  const size_t head = p.size() - 2;
  return head <= form.size() && form.compare(0, head, p, 0, head) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    nxk_start_interactive("");
    setenv("CATIAV5R28_INST", "/", 1);
    pellow_action_table = {saved, saved, saved, loaded, loaded, loaded, imported};
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const int which = data[0] % 3;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string param = bytes.substr(0, bytes.find('\0'));
  // The stand-in logs every call and dialog; one input's worth at a time keeps memory bounded.
  nxk_clear_dialogs();
  nxk_clear_calls();
  pellow_run.leg_name = "before";
  ran = 0;
  int result = 0;
  bool acts = false;
  if (which == 0) {
    result = dispatch_export_saved("/p/a.prt", 1, param.c_str(), "NX2506");
    acts = in_table(param, kSaved) || release_28(param, "CORVANE_TO_CATIA5");
  } else if (which == 1) {
    result = dispatch_export_loaded("/p/a.prt", 1, param.c_str(), "NX2506");
    acts = in_table(param, kLoaded) || (release_28(param, "CORVANE_TO_LOAD_CATIA5") &&
                                        param.find("CATIA5") != std::string::npos);
  } else {
    result = dispatch_import("/p/a.prt", param.c_str(), "NX2506");
    acts = in_table(param, kImport) || release_28(param, "CORVANE_FROM_CATIA5");
  }
  if (acts != (ran == 1) || ran > 1) std::abort();
  if (!acts && (result != -1 || pellow_run.leg_name != "before" || nxk_dialogs().size() != 1)) std::abort();
  return 0;
}
