/*
 * Reads two kinds of NX annotation data. One routine gathers the consecutive elements of an array
 * attribute into a single GCO attribute, working on the caller's info and iterator and moving both
 * past the array; after a success the caller must therefore use info as it stands before advancing
 * again. The other reads a tabular note's lettering and alignment through a temporary NXOpen
 * builder, which has to be destroyed on every path.
 */
#include "dbio/src/UG/RD_UG/attributes/ug_array_attrs.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_annotations.h"
#include "platform/nxopen/uf.h"

namespace {

const char* text_of(const nx_attr_info& info) { return info.string ? info.string : ""; }

}  // namespace

int add_ug_array_attribute(gco_block* block, int gco_id, nx_attr_info* info,
                           nx_attr_iterator* iterator, tag_t) {
  // The title is copied because the strings in info are freed during the loop, while each
  // following element is still compared with it.
  const std::string title = info->title ? info->title : "";
  progress_debug("INFO :    Attr title = '%s'\n", title.c_str());
  // A missing value overrides the declared type: the attribute is then stored as kind 'n' with no
  // values, so its title is still kept.
  const int type = info->no_value == 1 ? UF_ATTR_null : info->type;
  char kind = 'n';
  switch (type) {
    case UF_ATTR_integer:
      progress_debug("INFO :    Integer value = %d\n", info->integer);
      kind = 'i';
      break;
    case UF_ATTR_real:
      progress_debug("INFO :    Double value = %f\n", info->real);
      kind = 'd';
      break;
    case UF_ATTR_time:
      progress_debug("INFO :    Date/Time value = %s\n", text_of(*info));
      kind = 't';
      break;
    case UF_ATTR_null:
      progress_debug("INFO :    NULL value\n");
      break;
    case UF_ATTR_string:
      progress_debug("INFO :    String value = '%s'\n", text_of(*info));
      kind = 't';
      break;
    case UF_ATTR_reference:
      progress_debug("INFO :    Reference value = '%s'\n", text_of(*info));
      kind = 't';
      break;
    default:
      progress_debug("INFO :    No attribute\n");
      return -1;
  }
  std::vector<attribute_value> cells;
  std::vector<std::string> texts;
  int status = 0;  // the first element came with the caller's successful call
  // A different title ends the array and leaves that element in info for the caller. The kind is
  // fixed by the first element: an integer array with three elements of one title becomes one
  // attribute of kind 'i' with count 3.
  while (info->title && title == info->title) {
    // A value count is 16 bits: further elements are dropped, not wrapped.
    if (status == 0 && kind != 'n' && cells.size() < INT16_MAX) {
      attribute_value v;
      std::memset(&v, 0, sizeof v);
      if (kind == 'i') v.i = info->integer;
      if (kind == 'd') v.d = info->real;
      // The text is copied because info's strings are freed just below. The cell's pointer is not
      // set yet, since growing the vector can move its strings, and short ones hold their
      // characters inside the object.
      if (kind == 't') texts.emplace_back(text_of(*info));
      cells.push_back(v);
    }
    // The strings must go before the next call overwrites the pointers to them.
    UF_ATTR_free_user_attribute_info_strings(info);
    int found = 0;
    // An element delivered with an error status is not stored, but the loop still moves on past
    // it.
    status = report_uf_error("UF_ATTR_get_next_user_attribute",
                             UF_ATTR_get_next_user_attribute(iterator, info, &found));
    if (!found) {
      UF_ATTR_free_user_attribute_info_strings(info);
      *info = nx_attr_info{};
      break;
    }
  }
  // Texts are referenced only while the append copies them.
  for (size_t k = 0, t = 0; kind == 't' && k < cells.size(); ++k) cells[k].t = texts[t++].data();
  attribute a;
  a.flag = ATTR_UNKNOWN;
  a.code = 0;
  std::strncpy(a.name, title.c_str(), sizeof a.name - 1);
  // strncpy writes no terminator when the title fills the buffer, so the last byte is set by hand.
  a.name[sizeof a.name - 1] = '\0';
  a.kind = kind;
  a.count = static_cast<int16_t>(cells.size());
  a.values = cells.empty() ? nullptr : cells.data();
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot) return -1;
  return append_attribute(&slot->attrs, &a) == 0 ? 0 : -1;
}

int get_tabular_note_data(tag_t section, int, gco_block*, void*, int* alignment_position,
                          double* text_size, double* aspect_ratio, double* char_space_factor,
                          int* text_alignment, int* font) {
  NXOpen::Annotations::TableSectionBuilder* builder = nullptr;
  // The builder is declared outside the try block so that the handlers can still destroy it when a
  // read throws.
  try {
    NXOpen::Part* part = NXOpen::Session::GetSession()->Parts()->Display();
    // The cast gives null for a tag that is not a table section, and the outputs then keep the
    // caller's values.
    auto* table = dynamic_cast<NXOpen::Annotations::TableSection*>(NXOpen::NXObjectManager::Get(section));
    if (!part || !table) return 0;
    builder = part->Annotations()->TableSections()->CreateTableSectionBuilder(table);
    progress_debug("INFO : ColWidth = %f, rowHeight = %f\n", builder->ColumnWidth(), builder->RowHeight());
    NXOpen::Annotations::TableStyleBuilder* style = builder->Style();
    NXOpen::Annotations::LetteringStyleBuilder* lettering = style->LetteringStyle();
    // Read in full before any output is set.
    const int position = style->TableSectionStyle()->AlignmentPosition();
    const double size = lettering->GeneralTextSize();
    const int text_font = lettering->GeneralTextFont();
    const double aspect = lettering->GeneralTextAspectRatio();
    const double spacing = lettering->GeneralTextCharSpaceFactor();
    const int alignment = style->TableCellStyle()->TextAlignment();
    NXOpen::Annotations::TableSectionBuilder* done = builder;
    // Cleared before Destroy is called, so that a throw from Destroy itself does not make a
    // handler destroy the same builder twice.
    builder = nullptr;
    done->Destroy();
    *alignment_position = position;
    *text_size = size;
    *font = text_font;
    *aspect_ratio = aspect;
    *char_space_factor = spacing;
    *text_alignment = alignment;
  } catch (const NXOpen::NXException& e) {
    if (builder) builder->Destroy();
    pmi_report_nx_exception("ERROR : Exception thrown in 'get_tabular_note_data' for tag ",
                            static_cast<long long>(section), e);
  } catch (...) {
    if (builder) builder->Destroy();
    pmi_report_unknown_exception("ERROR : Unknown Exception thrown for Tabular Note Tag ",
                                 static_cast<long long>(section));
  }
  return 0;
}
