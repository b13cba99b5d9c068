// Whether a view is published for disclosure: its "NX_Disclosure" user attribute.
#include <cctype>
#include <string>

#include "dbio/src/UG/RD_UG/drawings/ug_drawing_views.h"
#include "platform/nxopen/uf.h"

namespace {

// NX keeps a logical as a number or as a word; the stand-in has no logical kind.
int truth_of(const nx_attr_info& info) {
  switch (info.type) {
    case UF_ATTR_integer: return info.integer != 0;
    case UF_ATTR_real: return info.real != 0.0;
    case UF_ATTR_string: {
      std::string v = info.string ? info.string : "";
      for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return v == "true" || v == "yes" || v == "1";
    }
    default: return 0;
  }
}

}  // namespace

int is_publish_for_disclosure(tag_t view) {
  // The first value of the title: the single one, else the array's first element.
  for (int index : {UF_ATTR_NOT_ARRAY, 0}) {
    nx_attr_info info;
    int found = 0;
    if (UF_ATTR_get_user_attribute(view, "NX_Disclosure", index, &info, &found) != 0 || !found) continue;
    const int result = info.no_value ? 0 : truth_of(info);
    UF_ATTR_free_user_attribute_info_strings(&info);
    return result;
  }
  return 0;
}
