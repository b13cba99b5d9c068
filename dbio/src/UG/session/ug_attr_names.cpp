/*
 * Checks attribute names and translates AUTOANN values with the list and tables held in ug_maps,
 * which have to be filled before these calls. wr_autoann_attr_ug reads the texts of one attribute,
 * looks each up with lookup_attr_map, and by the result code either assigns the mapped text to the
 * NX object or deletes the object. Deletion clears the caller's tag, so the tag has to be looked
 * at again after the call.
 */
#include "dbio/src/UG/session/ug_attr_names.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

int is_valid_attr_name(const char* name) {
  if (!name) return 0;
  for (const std::string& valid : ug_maps.valid_attr_list)
    if (valid == name) {
      if (ug_diagnostics_on()) progress_debug("<ATTR> - attrname '%s' is valid\n", name);
      return 1;
    }
  return 0;
}

// A null name counts as unmapped. On -1 the target keeps what it held before.
int lookup_attr_map(const attr_map& table, const char* name, std::string* target) {
  if (!name) return -1;
  for (const attr_map_entry& e : table.entries)
    if (e.from == name) {
      *target = e.to;
      return e.to == "NO_TRANSLATE" ? -2 : 0;
    }
  return -1;
}

namespace {
// Deletes the object; -99 with *object 0, or the NX status after its line.
int delete_autoann_object(tag_t* object) {
  const int s = UF_OBJ_delete_object(*object);
  if (s) {
    progress_debug("<ATTR> - Error attempting to delete ent tag %d\n", *object);
    return s;
  }
  progress_debug("<ATTR> - entity tag %d deleted\n", *object);
  *object = 0;
  // Non-zero although the deletion worked, so that a caller can tell a deleted object from an
  // assigned attribute, which gives 0.
  return -99;
}
}  // namespace

int wr_autoann_attr_ug(gco_block* block, int gco_id, int index, tag_t* object) {
  int32_t code = 0;
  char kind = 0;
  int count = 0;
  const bool diags = ug_diagnostics_on();
  if (get_attribute_by_index(block, gco_id, index, &code, &kind, &count) != 0) {
    progress_debug("<ATTR> - Error - AUTOANN not stored\n");
    return 1;
  }
  if (diags) progress_debug("<ATTR> - AUTOANN attr %d, type %d, format %d, size %d\n", index, code, kind, count);
  if (kind != 't') {
    progress_debug("<ATTR> - AUTOANN attr value is incorrect format '%d'\n", kind);
    progress_debug("<ATTR> - Error - AUTOANN not stored\n");
    return 1;
  }
  // Tested before any lookup: with an empty table each value would count as unmapped, and with
  // QV_DEL_IF_NO_AUTOANN_MAP set that would delete the object.
  if (ug_maps.autoann_map.entries.empty()) {
    progress_debug("<ATTR> - Error - No AUTOANN mapping file defined\n");
    progress_debug("<ATTR> - Error - AUTOANN not stored\n");
    return 1;
  }
  std::vector<std::string> values;
  int n = count;
  get_attr_texts(block, gco_id, index, &n, values);
  if (values.empty()) {
    progress_debug("<ATTR> - Error - AUTOANN value is NULL\n");
    progress_debug("<ATTR> - Error - AUTOANN not stored\n");
    return 1;
  }
  if (diags) {
    progress_debug("<ATTR> - <Text> - %d values returned\n", static_cast<int>(values.size()));
    for (size_t v = 0; v < values.size(); ++v)
      progress_debug("<ATTR> '%s' - val %d = %s\n", "AUTOANN", static_cast<int>(v), values[v].c_str());
  }
  int result = 1;
  // All values go to the same title. With "A" mapped to "X" and "B" to "Y", "X" is assigned first,
  // then "Y", and the status of "Y" is returned.
  for (const std::string& value : values) {
    std::string target;
    const int found = lookup_attr_map(ug_maps.autoann_map, value.c_str(), &target);
    if (found == 0) {
      nx_attr_value v;
      v.type = UF_ATTR_string;
      // Points into target, which lives until the end of this pass and so outlasts the assignment
      // call.
      v.string = target.data();
      result = report_uf_error("UF_ATTR_assign for AUTOANN ", UF_ATTR_assign(*object, "AUTOANN", v));
      if (result == 0) progress_debug("<ATTR> - AUTOANN attr '%s' successfully assigned\n", target.c_str());
    } else if (found == -2) {
      progress_debug("<ATTR> - Entity with AUTOANN attr '%s' to be deleted\n", value.c_str());
      result = delete_autoann_object(object);
    } else {
      progress_debug("<ATTR> - Error - No mapping for AUTOANN attr '%s'\n", value.c_str());
      // Only the presence of the variable counts: set to "0" it still deletes.
      result = std::getenv("QV_DEL_IF_NO_AUTOANN_MAP") ? delete_autoann_object(object) : 1;
    }
  }
  return result;
}

int set_blanked_attr_ug(tag_t object) {
  nx_attr_value v;
  v.type = UF_ATTR_null;
  const int s = report_uf_error("UF_ATTR_assign for null ", UF_ATTR_assign(object, "QV_BLANKED", v));
  if (s == 0 && ug_diagnostics_on()) progress_debug("<ATTR> - null attr successfully assigned\n");
  return s;
}
