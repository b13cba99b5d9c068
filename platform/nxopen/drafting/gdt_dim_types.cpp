// The kind of a GD&T symbol: feature control frame or datum feature symbol.

#include <string>
#include <vector>

#include "platform/nxopen/drafting/drafting.h"

namespace {

// Whether a row holds a characteristic symbol: "<&1>" to "<&13>", or "$a" to "$m" ("$$" is
// a dollar sign).
bool has_characteristic(const std::string& r) {
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i] == '$' && i + 1 < r.size()) {
      if (r[i + 1] >= 'a' && r[i + 1] <= 'm') return true;
      ++i;  // the escaped character is read as itself
      continue;
    }
    if (r[i] != '<' || r.compare(i, 2, "<&") != 0) continue;
    const size_t end = r.find('>', i + 2);
    if (end == std::string::npos || end == i + 2 || end > i + 4) continue;
    int code = 0;
    bool digits = true;
    for (size_t k = i + 2; k < end; ++k) {
      if (r[k] < '0' || r[k] > '9') digits = false;
      code = code * 10 + (r[k] - '0');
    }
    if (digits && code >= 1 && code <= 13) return true;
  }
  return false;
}

}  // namespace

int nxk_drf_gdt_dim_type(const std::vector<std::string>& rows) {
  for (const std::string& r : rows)
    if (has_characteristic(r)) return NXK_GDT_DIM_FCF;
  return NXK_GDT_DIM_DATUM;
}
