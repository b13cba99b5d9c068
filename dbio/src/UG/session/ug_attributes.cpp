/*
 * Writes the attributes of a gco entity to NX as user attributes, with one routine for parts and
 * one for other objects. Both walk the entity's attribute list by index, filter it by
 * write_options.write_attrs, fetch the values by format letter, and send each NX status through
 * report_attr_error_ug or report_uf_error. Parts receive strings only, under titles that the
 * property map may change; objects receive real, integer, null or string attributes under their
 * own names. Failures do not stop the walk, and the status returned belongs to the last write
 * attempted.
 */
#include "dbio/src/UG/session/ug_attributes.h"

#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/cad_property_map.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kPartValueTextMax = 132;

// The entity's attribute record at index, or null.
const attribute* attr_at(gco_block* block, int gco_id, int index) {
  // Any index is allowed, including one past the end, which gives null; the search for a
  // parameter's value relies on this.
  const attributes* list = slot_attributes(block, gco_id);
  if (!list || index < 0 || index >= list->count || !list->items) return nullptr;
  return &list->items[index];
}

// "%f " of a value; empty when it is longer than part attributes take.
std::string part_value_text(double v) {
  // Six decimals and a trailing space, which counts towards the limit: 2.5 becomes "2.500000 ",
  // while 1e124 needs 133 characters and gives an empty string.
  std::string t = util_format("%f ", v);
  return static_cast<int>(t.size()) > kPartValueTextMax ? std::string() : t;
}

// The title of a part attribute and whether it is written (derive mode 1).
bool part_title(const char* name, std::string* title) {
  *title = name;
  // Without a map file, or without an entry for the name, the attribute is written under its own
  // name. Only a mapped entry can rename it or hold it back.
  if (!write_options.cad_prop_map_file_set) return true;
  cad_property_mapping m;
  if (!map_cad_property(write_options.cad_prop_map_file.c_str(), name, &m)) return true;
  *title = m.target_name;
  return m.derive_mode == 1;
}

// Writes numeric values as part strings; the status of the last call, *last_ok set.
int write_part_numbers(tag_t part, const std::string& title, const std::vector<double>& values,
                       const char* label, const char* kind, int gco_id, bool diags, bool* last_ok) {
  int status = 0;
  *last_ok = false;
  // A lone value is stored as a plain attribute, not as element 0 of an array. One that is too
  // long returns 0 but leaves *last_ok false, so the caller does not count it.
  if (values.size() == 1) {
    const std::string text = part_value_text(values[0]);
    if (text.empty()) return 0;
    status = report_attr_error_ug(label, UF_ATTR_set_string_user_attribute(part, title.c_str(), UF_ATTR_NOT_ARRAY, text.c_str(), 1),
                                  title.c_str(), gco_id);
    *last_ok = status == 0;
    if (*last_ok && diags) progress_debug("<ATTR> - string (%s) attr '%s' successfully assigned\n", kind, title.c_str());
    return status;
  }
  // Moves on only after a successful write, so the stored elements have no gaps: if the second of
  // three values fails, the third goes to index 1.
  int index = 0;
  for (size_t v = 0; v < values.size(); ++v) {
    const std::string text = part_value_text(values[v]);
    // A value that is too long ends the array here. Elements already written stay, and status and
    // *last_ok keep the result of the last write.
    if (text.empty()) break;
    if (diags) progress_debug("<ATTR> '%s' - val %d = %f\n", title.c_str(), static_cast<int>(v), values[v]);
    status = report_attr_error_ug(label, UF_ATTR_set_string_user_attribute(part, title.c_str(), index, text.c_str(), 1),
                                  title.c_str(), gco_id);
    *last_ok = status == 0;
    if (*last_ok) {
      ++index;
      if (diags) progress_debug("<ATTR> - string (%s) attr '%s' successfully assigned\n", kind, title.c_str());
    }
  }
  return status;
}

}  // namespace

// Passes the status through unchanged, so calls can be wrapped in place. A reserved or existing
// title is logged as information only, but callers still see a non-zero status and treat the write
// as failed.
int report_attr_error_ug(const char* label, int status, const char* title, int gco_id) {
  if (status == 0) return 0;
  char message[NXK_TEXT_BUFSIZE] = {};
  // Without a message text nothing is logged, and the status alone carries the failure.
  if (UF_get_fail_message(status, message) != 0 || !message[0]) return status;
  if (status == NXK_ATTR_RESERVED_TITLE)
    progress_info("ERROR : %s - %s  %s is an NX reserved attribute title. GCO ID is %d\n", label, message,
                  title ? title : "", gco_id);
  else if (status == NXK_ATTR_TITLE_EXISTS)
    progress_info("INFO : %s - %s  Attribute %s already exist and may contain more than one item. GCO ID is %d\n",
                  label, message, title ? title : "", gco_id);
  else
    progress_error("ERROR : %s - %s\n", label, message);
  return status;
}

int wr_part_attrs_ug(gco_block* block, int gco_id, tag_t part, int* written) {
  *written = 0;
  const gco_slot* slot = gco_slot_at(block, gco_id);
  // A missing slot or header gives -1 here, which is the type the message below then shows.
  const int type = slot && slot->header ? slot->header->type : -1;
  // Entity 0 has to be the DESIGN and any other id a DETAIL. A mismatch is logged and returns 0
  // with *written at 0, so the status alone does not show that nothing was written.
  const bool design = gco_id == 0;
  if (type != (design ? GCO_DESIGN : GCO_DETAIL)) {
    if (design) progress_error("INFO : Invalid gco entity type (%d), DESIGN expected\n", type);
    else progress_error("INFO : Invalid gco entity type (%d), DETAIL expected\n", type);
    return 0;
  }
  const attributes* list = slot->attrs;
  if (!list || list->count <= 0) {
    if (design) progress_info("INFO : No attributes in DESIGN entity\n");
    else progress_info("INFO : No attributes in DETAIL entity %d\n", gco_id);
    return 0;
  }
  const bool diags = ug_diagnostics_on();
  int status = 0;
  try {
    for (int i = 0; i < list->count; ++i) {
      int32_t code = 0;
      char kind = 0;
      int count = 0;
      if (get_attribute_by_index(block, gco_id, i, &code, &kind, &count) != 0) continue;
      const attribute* a = attr_at(block, gco_id, i);
      progress_debug("INFO : attr %d is of format %d (%c), name '%s', type = %d, size = %d\n", i, kind, kind,
                     a->name, code, count);
      // With write_attrs at 1, attributes flagged as known are left out; other settings let them
      // through. This routine does not test for 0, unlike wr_entity_attrs_ug.
      if (a->flag == ATTR_KNOWN && write_options.write_attrs == 1) continue;
      std::string title;
      if (!part_title(a->name, &title)) continue;
      bool last_ok = false;
      if (kind == 'd' || kind == 'i') {
        std::vector<double> values;
        // Goes in as the room available and comes back as the number of values read, to which the
        // vector is then cut.
        int n = count;
        if (kind == 'd') {
          values.resize(count);
          get_attr_doubles(block, gco_id, i, &n, values.data());
          values.resize(n);
          if (diags) progress_debug("<ATTR> - <Double> - %d values returned\n", n);
        } else {
          std::vector<int32_t> ints(count);
          get_attr_ints(block, gco_id, i, &n, ints.data());
          // Widened to double, which holds any 32-bit integer exactly, so both formats share one
          // writer. The integer 7 therefore reaches the part as "7.000000 ".
          values.assign(ints.begin(), ints.begin() + n);
          if (diags) progress_debug("<ATTR> - <Integer> - %d values returned\n", n);
        }
        // Leaves status as the previous attribute set it.
        if (values.empty()) continue;
        status = kind == 'd'
                     ? write_part_numbers(part, title, values, "UF_ATTR_set_string_user_attribute for double ", "double",
                                          gco_id, diags, &last_ok)
                     : write_part_numbers(part, title, values, "UF_ATTR_set_string_user_attribute for integer ",
                                          "integer", gco_id, diags, &last_ok);
      } else if (kind == 'n') {
        if (diags) {
          progress_debug("<ATTR> - <NULL>\n");
          progress_debug("<ATTR> name '%s'\n", title.c_str());
        }
        // A null attribute becomes an empty string on a part, whereas objects get a real null
        // attribute.
        status = report_uf_error("UF_ATTR_set_string_user_attribute for string (null) ",
                                    UF_ATTR_set_string_user_attribute(part, title.c_str(), UF_ATTR_NOT_ARRAY, "", 1));
        last_ok = status == 0;
        if (last_ok && diags) progress_debug("<ATTR> - null attr successfully assigned\n");
      } else if (kind == 't') {
        std::vector<std::string> texts;
        int n = count;
        get_attr_texts(block, gco_id, i, &n, texts);
        if (diags) progress_debug("<ATTR> - <Text> - %d values returned\n", static_cast<int>(texts.size()));
        for (size_t v = 0; v < texts.size(); ++v) {
          if (diags) progress_debug("<ATTR> '%s' - val %d = %s\n", title.c_str(), static_cast<int>(v), texts[v].c_str());
          // The index is the position in the list, whatever happened to earlier values: if the
          // second of three texts fails, the others are still at 0 and 2. Numeric values close
          // such gaps instead.
          const int index = texts.size() == 1 ? UF_ATTR_NOT_ARRAY : static_cast<int>(v);
          status = report_attr_error_ug("UF_ATTR_set_string_user_attribute for string ",
                                        UF_ATTR_set_string_user_attribute(part, title.c_str(), index, texts[v].c_str(), 1),
                                        title.c_str(), gco_id);
          last_ok = status == 0;
          if (last_ok && diags) progress_debug("<ATTR> - Part string attr '%s' successfully assigned\n", title.c_str());
        }
      } else {
        progress_info("INFO : Attr type '%c' not supported\n", kind);
      }
      // Counts attributes, not values, and the last value attempted decides: three texts that all
      // succeed add 1, and a failure on the third adds nothing.
      if (last_ok) ++*written;
    }
  } catch (const std::bad_alloc&) {
    // Attributes written before memory ran out stay on the part and remain counted in *written.
    return -1;
  }
  // A later success overwrites an earlier failure, so 0 does not prove that each attribute was
  // stored; compare *written for that.
  return status;
}

int wr_entity_attrs_ug(gco_block* block, int gco_id, tag_t object) {
  const attributes* list = slot_attributes(block, gco_id);
  const int total = list ? list->count : 0;
  int nx_type = 0, nx_subtype = 0;
  // The type and subtype serve only the log line below. A failed query is reported and does not
  // stop the writing.
  if (total > 0)
    report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(object, &nx_type, &nx_subtype));
  progress_debug("\n<ATTR> - Adding %d attrs to ent %d (tag %d) (type %d, %d)\n", total, gco_id, object, nx_type,
                 nx_subtype);
  const int sw = write_options.write_attrs;
  const bool diags = ug_diagnostics_on();
  int status = 0;
  try {
    for (int i = 0; i < total; ++i) {
      const attribute* a = attr_at(block, gco_id, i);
      // A write_attrs of 0 writes nothing, though the line above is still logged.
      if (!a || sw == 0) continue;
      // With write_attrs at 1 an attribute passes if its code is 0 or its flag is ATTR_UNKNOWN.
      // For example, code 5 with ATTR_KNOWN is skipped, but code 0 with the same flag is written.
      if (sw == 1 && a->code != 0 && a->flag != ATTR_UNKNOWN) continue;
      int32_t code = 0;
      char kind = 0;
      int count = 0;
      if (get_attribute_by_index(block, gco_id, i, &code, &kind, &count) != 0) continue;
      const char* title = a->name;
      if (diags) {
        progress_debug("<ATTR> - valid attr name = '%s'\n", title);
        progress_debug("<ATTR> - attr %d (of %d), type %d, format %d, size %d\n", i, total, code, kind, count);
      }
      if (kind == 'd') {
        std::vector<double> values(count);
        int n = count;
        get_attr_doubles(block, gco_id, i, &n, values.data());
        if (diags) progress_debug("<ATTR> - <Double> - %d values returned\n", n);
        if (n > 1) progress_debug("INFO : size from util_attr_get_double = %d (%d)\n", n, count);
        // Next array element, advanced only on success so that stored elements stay contiguous. It
        // is ignored for a single value, which is written as a plain attribute.
        int index = 0;
        for (int v = 0; v < n; ++v) {
          if (diags) progress_debug("<ATTR> '%s' - val %d = %f\n", title, v, values[v]);
          status = report_attr_error_ug(
              "UF_ATTR_set_real_user_attribute for double ",
              UF_ATTR_set_real_user_attribute(object, title, n == 1 ? UF_ATTR_NOT_ARRAY : index, values[v], nullptr, 1),
              title, gco_id);
          if (status == 0) {
            ++index;
            if (diags) progress_debug("<ATTR> - double attr '%f' successfully assigned\n", values[v]);
          }
        }
      } else if (kind == 'i') {
        std::vector<int32_t> values(count);
        int n = count;
        get_attr_ints(block, gco_id, i, &n, values.data());
        if (diags) progress_debug("<ATTR> - <Integer> - %d values returned\n", n);
        if (n > 1) progress_debug("INFO : size from util_attr_get_integer = %d (%d)\n", n, count);
        // Same numbering as for doubles: of 4, 5 and 6, with 5 refused, 6 is stored at index 1.
        int index = 0;
        for (int v = 0; v < n; ++v) {
          if (diags) progress_debug("<ATTR> '%s' - val %d = %d\n", title, v, values[v]);
          status = report_attr_error_ug(
              "wr_entity_attrs_ug - UF_ATTR_set_integer_user_attribute for integer ",
              UF_ATTR_set_integer_user_attribute(object, title, n == 1 ? UF_ATTR_NOT_ARRAY : index, values[v], 1),
              title, gco_id);
          if (status == 0) {
            ++index;
            if (diags) progress_debug("<ATTR> - integer attr '%d' successfully assigned\n", values[v]);
          }
        }
      } else if (kind == 'n') {
        if (diags) {
          progress_debug("<ATTR> - <NULL>\n");
          progress_debug("<ATTR> name '%s'\n", title);
        }
        status = report_attr_error_ug("UF_ATTR_set_null_user_attribute for null ",
                                      UF_ATTR_set_null_user_attribute(object, title, UF_ATTR_NOT_ARRAY, 1), "", 0);
        if (status == 0 && diags) progress_debug("<ATTR> - null attr successfully assigned\n");
      } else if (kind == 't' && code == kAttrCodeParameterName) {
        // A parameter is held as two neighbouring text attributes, the name and then its value,
        // and becomes one NX attribute. The order in the list matters, since only the very next
        // entry is looked at.
        const attribute* next = attr_at(block, gco_id, i + 1);
        // The name is dropped with a warning, and the entry after it is handled as an ordinary
        // attribute on the next pass.
        if (!next || next->code != kAttrCodeParameterValue || next->kind != 't') {
          progress_warn("PARAMETER_NAME attribute found without PARAMETER_VALUE\n");
          continue;
        }
        std::vector<std::string> names, values;
        // One text is asked for from each, as the pair makes a single title and value.
        int n = 1, m = 1;
        get_attr_texts(block, gco_id, i, &n, names);
        get_attr_texts(block, gco_id, i + 1, &m, values);
        ++i;  // the value is written with its name
        // Comes after the step over the value, so an incomplete pair is dropped as a whole. The
        // value entry never goes through the write_attrs test itself.
        if (names.empty() || values.empty()) continue;
        // The title is the text stored in the name attribute, not that attribute's own name: the
        // texts "WIDTH" and "12" give an NX attribute WIDTH with the string 12.
        status = report_attr_error_ug(
            "UF_ATTR_set_string_user_attribute for string ",
            UF_ATTR_set_string_user_attribute(object, names[0].c_str(), UF_ATTR_NOT_ARRAY, values[0].c_str(), 1),
            names[0].c_str(), gco_id);
        if (status == 0 && diags) progress_debug("<ATTR> - string attr '%s' successfully assigned\n", names[0].c_str());
      } else if (kind == 't') {
        std::vector<std::string> texts;
        int n = count;
        get_attr_texts(block, gco_id, i, &n, texts);
        const int got = static_cast<int>(texts.size());
        if (diags) progress_debug("<ATTR> - <Text> - %d values returned\n", got);
        if (got > 1) progress_debug("INFO : size from util_attr_get_text_array = %d (%d)\n", got, count);
        // Advances on success only, unlike the text branch for parts, which numbers by position.
        int index = 0;
        for (int v = 0; v < got; ++v) {
          if (diags) progress_debug("<ATTR> '%s' - val %d = %s\n", title, v, texts[v].c_str());
          status = report_attr_error_ug(
              "UF_ATTR_set_string_user_attribute for string ",
              UF_ATTR_set_string_user_attribute(object, title, got == 1 ? UF_ATTR_NOT_ARRAY : index, texts[v].c_str(), 1),
              title, gco_id);
          if (status == 0) {
            ++index;
            if (diags) progress_debug("<ATTR> - string attr '%s' successfully assigned\n", title);
          }
        }
      } else if (diags) {
        // Other formats are passed over, leave status alone and are mentioned only with
        // diagnostics on.
        progress_debug("<ATTR> '%s' - format %d currently not read\n", title, kind);
      }
    }
  } catch (const std::bad_alloc&) {
    // Attributes already assigned stay on the object; nothing is rolled back.
    return -1;
  }
  // Stays 0 when the list is empty or each attribute was filtered out, so 0 can also mean that
  // there was nothing to write.
  return status;
}
