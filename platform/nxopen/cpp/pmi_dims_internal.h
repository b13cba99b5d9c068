#pragma once
// PMI dimensions (cpp/pmi_dimensions.cpp): their wrappers and their part-file record (R7I).
// Internal to platform/nxopen.

#include <memory>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {
// The wrapper of a dimension carrying a PMI record (by its subtype), or null for any other
// object.
std::shared_ptr<TaggedObject> nxk_make_pmi_dimension_wrapper(const nxk_object& o);
}  // namespace NXOpen

// The R7I line of object o ("" when it carries no PMI record); objects gone are left out.
std::string nxk_write_r7i(const nxk_part& p, const nxk_object& o);
// Reads an R7I line (words from `at`) onto `current`; false with *why.
bool nxk_read_r7i(const std::string& line, size_t at, nxk_part* p, const nxk_object* current,
                  std::vector<std::string>* fields, std::string* why);
// After the last object: "" or what is wrong (an object pid that names no object).
std::string nxk_finish_r7i(const nxk_part& p);
