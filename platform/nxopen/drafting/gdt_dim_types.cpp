// The kind of a GD&T symbol: feature control frame or datum feature symbol.

#include <string>
#include <vector>

#include "platform/nxopen/drafting/drafting.h"

int nxk_drf_gdt_dim_type(const std::vector<std::string>& rows) {
  for (const std::string& r : rows)
    for (size_t at = r.find("<&"); at != std::string::npos; at = r.find("<&", at + 2)) {
      const size_t end = r.find('>', at + 2);
      if (end == std::string::npos || end == at + 2 || end > at + 4) continue;
      int code = 0;
      bool digits = true;
      for (size_t i = at + 2; i < end; ++i) {
        if (r[i] < '0' || r[i] > '9') digits = false;
        code = code * 10 + (r[i] - '0');
      }
      if (digits && code >= 1 && code <= 13) return NXK_GDT_DIM_FCF;
    }
  return NXK_GDT_DIM_DATUM;
}
