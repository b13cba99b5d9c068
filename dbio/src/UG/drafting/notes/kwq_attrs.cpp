// Attributes written to NX objects in KWQ mode.
#include "dbio/src/UG/drafting/notes/kwq_attrs.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

// Copies an entity's attributes onto the NX object written for it, under the titles found in the
// attribute map. wr_kwq_attrs_ug can first turn away Chinese notes and dimensions, then reads an
// attribute by its format and assigns it as a real, integer, string or null value. A null
// attribute may also set the object's line font, whose number comes from the environment and is
// kept in one shared state until reset_kwq_attr_state clears it. AUTOANN goes to a writer of its
// own, which may clear the tag and so end the work.
struct line_font_state {
  // Marks that the environment was looked at, even when it held no number; set tells whether it
  // did.
  int read = 0;
  int set = 0;
  int font = 0;
};
line_font_state line_font;

// A note whose first text is in the font "chinesef".
bool chinese_font_note(tag_t tag, bool diags) {
  int type = 0, subtype = 0;
  if (report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(tag, &type, &subtype)))
    return false;
  // Other kinds of object are let through here; a dimension is judged by its GCO record in
  // chinese_dimension instead.
  if (type != UF_drafting_entity_type || subtype != UF_draft_note_subtype) return false;
  int n = 0;
  nx_drf_draft_aid_text_info* info = nullptr;
  if (report_uf_error("UF_DRF_ask_draft_aid_text_info", UF_DRF_ask_draft_aid_text_info(tag, &n, &info)))
    return false;
  bool chinese = false;
  if (n > 0 && info) {
    const int font_id = info[0].text_font;
    tag_t table = 0;
    // The font id means something only together with a font table, so the first one found in the
    // display part is used to turn it into a name.
    UF_OBJ_cycle_objs_in_part(UF_PART_ask_display_part(), UF_font_table_type, &table);
    char* name = nullptr;
    if (report_uf_error("UF_UGFONT_ask_font_name", UF_UGFONT_ask_font_name(table, font_id, &name)) == 0 &&
        name) {
      if (diags)
        progress_debug("<INFO> - Font in attr note (tag = %d, font_id = %d) = '%s'\n", tag, font_id, name);
      chinese = std::strcmp(name, "chinesef") == 0;
    }
    UF_free(name);
  }
  // Gives back the text info of the successful query; it is reached whether or not the font name
  // could be read.
  UF_DRF_free_text(n, &info);
  return chinese;
}

// One sub-text in the font is enough. The name compared is the record's "chinese", not the
// "chinesef" that NX reports for a note, and the match is exact.
bool chinese_dimension(gco_block* block, int gco_id) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_DIMENSION2 || !s->record) return false;
  const auto* d = static_cast<const gco::dimension2*>(s->record);
  for (int t = 0; t < d->ntext && d->text; ++t) {
    const gco::Gco_char_block2* b = d->text[t];
    for (int k = 0; b && b->stxt && k < b->nstxt; ++k)
      if (b->stxt[k] && std::strcmp(b->stxt[k]->params.font_name, "chinese") == 0) return true;
  }
  return false;
}

// Returns the NX error code, 0 when assigned; a failure is reported under the name in what.
int assign(tag_t tag, const char* title, const nx_attr_value& v, const char* what) {
  return report_uf_error(what, UF_ATTR_assign(tag, title, v));
}

void null_line_font(tag_t tag, bool diags) {
  // This switch is asked at each call, while the number below is read once: a later change of the
  // number has no effect until the state is reset.
  if (!std::getenv("QV_ATTR_LINE_FONT")) return;
  if (!line_font.read) {
    line_font.read = 1;
    if (const char* v = std::getenv("QV_ATTR_LINE_FONT_NUM")) {
      line_font.set = 1;
      // Text that does not start with a number gives 0, and that 0 is then set as the font.
      line_font.font = std::atoi(v);
      if (diags) progress_debug("<FONT> - Linefont set to '%d'\n", line_font.font);
    }
  }
  if (line_font.set) report_uf_error("setting line font", UF_OBJ_set_font(tag, line_font.font));
}

}  // namespace

void reset_kwq_attr_state() { line_font = line_font_state{}; }

int wr_kwq_attrs_ug(gco_block* block, int gco_id, tag_t* tag) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  // Nothing to copy or no object to copy to counts as success.
  if (!s || !s->attrs || s->attrs->count <= 0 || !tag || *tag == 0) return 0;
  const bool diags = ug_diagnostics_on();
  if (std::getenv("QVL_NO_CHINESE_ATTRS")) {
    // The note test asks NX about the written object, the next one reads the GCO record; either
    // ends the call with 0 and no attribute written.
    if (chinese_font_note(*tag, diags)) return 0;
    if (chinese_dimension(block, gco_id)) {
      progress_info("<INFO> - Chinese text in string - attributes not applicable\n");
      return 0;
    }
  }
  // Holds the code of the latest assignment or AUTOANN call, so a failure followed by a success
  // shows only in the error report.
  int result = 0;
  const int count = s->attrs->count;
  try {
    for (int i = 0; i < count; ++i) {
      const attribute& a = block->slots[gco_id].attrs->items[i];
      const std::string name = a.name;
      if (!is_valid_attr_name(name.c_str())) continue;
      // Handled before the map is consulted, so it is written even when the map is empty or has no
      // entry for it.
      if (name == "AUTOANN") {
        result = wr_autoann_attr_ug(block, gco_id, i, tag);
        // With the tag cleared there is no object left for the remaining attributes.
        if (*tag == 0) return result;
        continue;
      }
      if (ug_maps.attribute_map.entries.empty()) continue;
      std::string title;
      // The map decides both what is written and under which title; an attribute it does not list
      // is skipped.
      if (lookup_attr_map(ug_maps.attribute_map, name.c_str(), &title) != 0) continue;
      int32_t code = 0;
      char kind = 0;
      int n = 0;
      if (get_attribute_by_index(block, gco_id, i, &code, &kind, &n) != 0) continue;
      if (diags) {
        progress_debug("<ATTR> - valid attr name = '%s'\n", name.c_str());
        progress_debug("<ATTR> - attr %d (of %d), type %d, format %d, size %d\n", i, count, code, kind, n);
      }
      nx_attr_value v;
      if (kind == 'd') {
        std::vector<double> values(n > 0 ? n : 0);
        int got = n;
        get_attr_doubles(block, gco_id, i, &got, values.data());
        if (diags) progress_debug("<ATTR> - <Double> - %d values returned\n", got);
        v.type = UF_ATTR_real;
        // got is set by the reader, so the loop is bounded by n as well and cannot run past the
        // buffer. The values go out one by one under the same title.
        for (int k = 0; k < got && k < n; ++k) {
          if (diags) progress_debug("<ATTR> '%s' - val %d = %f\n", title.c_str(), k, values[k]);
          v.real = values[k];
          result = assign(*tag, title.c_str(), v, "UF_ATTR_assign for double ");
          if (result == 0 && diags) progress_debug("<ATTR> - double attr '%f' successfully assigned\n", values[k]);
        }
      } else if (kind == 'i') {
        std::vector<int32_t> values(n > 0 ? n : 0);
        int got = n;
        get_attr_ints(block, gco_id, i, &got, values.data());
        if (diags) progress_debug("<ATTR> - <Integer> - %d values returned\n", got);
        v.type = UF_ATTR_integer;
        for (int k = 0; k < got && k < n; ++k) {
          if (diags) progress_debug("<ATTR> '%s' - val %d = %d\n", title.c_str(), k, values[k]);
          v.integer = values[k];
          result = assign(*tag, title.c_str(), v, "UF_ATTR_assign for integer ");
          if (result == 0 && diags) progress_debug("<ATTR> - integer attr '%d' successfully assigned\n", values[k]);
        }
      } else if (kind == 't') {
        std::vector<std::string> values;
        int got = n;
        get_attr_texts(block, gco_id, i, &got, values);
        if (diags) progress_debug("<ATTR> - <Text> - %d values returned\n", static_cast<int>(values.size()));
        // Skipped without touching result, so the code of the attribute before it stands.
        if (values.empty()) continue;
        if (diags) progress_debug("<ATTR> '%s' - val %d = %s\n", title.c_str(), 0, values[0].c_str());
        // Only the first text is written. v.string points into this terminated copy, which must
        // live until the assignment returns.
        std::vector<char> text(values[0].begin(), values[0].end());
        text.push_back('\0');
        v.type = UF_ATTR_string;
        v.string = text.data();
        result = assign(*tag, title.c_str(), v, "UF_ATTR_assign for string ");
        if (result == 0 && diags) progress_debug("<ATTR> - string attr '%s' successfully assigned\n", text.data());
      } else if (kind == 'n') {
        if (diags) {
          progress_debug("<ATTR> - <NULL>\n");
          progress_debug("<ATTR> name '%s'\n", title.c_str());
        }
        v.type = UF_ATTR_null;
        result = assign(*tag, title.c_str(), v, "UF_ATTR_assign for null ");
        if (result == 0 && diags) progress_debug("<ATTR> - null attr successfully assigned\n");
        // Runs whether or not the null attribute could be assigned, and leaves result alone.
        null_line_font(*tag, diags);
      } else if (diags) {
        progress_debug("<ATTR> '%s' - format %d currently not read\n", name.c_str(), kind);
      }
    }
  } catch (const std::bad_alloc&) {
    // Attributes assigned before memory ran out stay on the object.
    return -1;
  }
  return result;
}
