// One view-dependent object of a drawing view, sheet or pattern part into the block.
#include <string>

#include "dbio/src/UG/RD_UG/drafting/dimension_read.h"
#include "dbio/src/UG/RD_UG/drafting/drafting_aid_read.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/objects/ug_entity_count.h"
#include "dbio/src/UG/RD_UG/drawings/ug_kanji_patterns.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/drawings/ug_section_lines.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_dep_objects.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

// Says which NX types are handled, the word the log uses for them and the type their header gets.
// A type needs both a row here and a case in the switch below: without a row it is turned away,
// and without a case no record is made and the slot is cleared.
struct reader_row {
  int nx_type;
  const char* word;
  int gco_type;
};
// Type 10 has a row so that it passes the lookup; its case returns before the null word or the 0
// is used.
const reader_row k_readers[] = {
    {2, "point", GCO_POINT},          {3, "line", GCO_STRING},           {5, "circle", GCO_CONIC},
    {6, "conic", GCO_CONIC},          {9, "b-curve", GCO_PCURVE},        {10, nullptr, 0},
    {13, "kanji note", GCO_DIMENSION2}, {25, "drafting aid2", GCO_DIMENSION2},
    {26, "dimension2", GCO_DIMENSION2}, {202, "section_line", GCO_DIMENSION2},
};

const reader_row* row_of(int type) {
  for (const reader_row& r : k_readers)
    if (r.nx_type == type) return &r;
  return nullptr;
}

// A failed reader's leftovers go, so the next object starts from an empty slot.
void clear_slot(gco_block* block, int index) {
  gco_slot& s = block->slots[index];
  if (s.record) free_gco_data(block->slots, index);
  s.record = nullptr;
  if (s.attrs) free_attributes(&s.attrs);
  if (s.rels) free_relations(&s.rels);
  if (s.header) free_entity_header(&s.header);
  s.id = GCO_SLOT_UNUSED;
  s.second_id = -1;
}

}  // namespace

// Returns 0 on every path, so a caller can tell that an object was stored only by *count having
// moved. That happens once the record and its header are both in place; earlier exits leave the
// index as it was.
int RD_view_dependent_entity_UG(tag_t tag, int* count, gco_block* block, tag_t view,
                                const char* view_name, tag_t drawing, int units_code,
                                std::vector<tag_t>* segments) {
  if (!count || !block || *count < 0) return 0;
  int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
  ask_ug_object_display_info(tag, &type, &subtype, &layer, &shown, &colour, &font, &width);
  const bool diags = nx_read_options.rddim_diags != 0;
  if (diags)
    progress_debug("UG tag %d Type %d Subtype %d View Dependent in View %s\n", static_cast<int>(tag), type, subtype,
                   view_name ? view_name : "");
  // The filter takes a pointer, so it gets a copy: nothing written there can change the `type`
  // that picks the reader.
  int asked = type;
  if (!is_ug_object_required(tag, &asked, layer, shown)) return 0;
  const reader_row* row = row_of(type);
  if (!row) {
    if (diags) progress_error("Entity %d not processed into GCO data\n", static_cast<int>(tag));
    return 0;
  }
  const int at = *count;
  // At index 100 with capacity 100 this asks for 1 more slot. The reference to the slot is taken
  // only afterwards, as growing may move the array.
  if (at >= block->capacity && grow_gco_block(block, at + 1 - block->capacity) != 0) {
    progress_error("Error - No more GCO space for view dependent entity %d\n", static_cast<int>(tag));
    return 0;
  }
  gco_slot& s = block->slots[at];
  if (s.header || s.record) {
    progress_error("Error - GCO slot %d in use for view dependent entity %d\n", at, static_cast<int>(tag));
    return 0;
  }
  int st = 0;
  switch (type) {
    case 2: st = RD_point_UG(tag, &s); break;
    case 3: st = RD_line_UG(tag, &s); break;
    case 5: st = RD_arc_UG(tag, &s); break;
    case 6: st = RD_conic_UG(tag, &s); break;
    case 9: st = RD_spline_UG(tag, &s); break;
    // Only noted in the pattern list, so no slot is used and *count stays put; a failed query
    // shows in the read-error flag, not in the result.
    case 10: RD_drafting_pattern_UG(tag, view_name, view, drawing, units_code); return 0;
    case 13: st = RD_kanji_note_UG(tag, colour != 0 ? get_ug_colour_rgb(colour) : 0, &s); break;
    case 25: {
      // A local copy, so that whatever index the reader leaves in it, *count is moved only at the
      // end of this function.
      int slot = at;
      st = RD_drafting_aid2_UG(tag, subtype, block, &slot);
      break;
    }
    case 26: {
      int slot = at;
      st = RD_dimension2_UG(tag, block->slots, &slot);
      break;
    }
    case 202: st = RD_section_line_UG(tag, block, at, segments); break;
    default: break;
  }
  if (st != 0 || !block->slots[at].record) {
    clear_slot(block, at);
    return 0;
  }
  gco_slot& done = block->slots[at];
  // A view of -1 stands for the sheet itself: the header then gets 'd' and the drawing's tag as
  // its realm, otherwise 'v' and the view's tag.
  const bool sheet = view == -1;
  if (done.header) free_entity_header(&done.header);
  done.header = create_entity_header(600, row->gco_type, layer, sheet ? 'd' : 'v', 'y', shown ? 'y' : 'n', 'n');
  if (!done.header) {
    clear_slot(block, at);
    return 0;
  }
  done.header->realm_id = static_cast<int32_t>(sheet ? drawing : view);
  // Relations and attributes left by the reader go before the colour and visibility attributes are
  // added; done later, this would delete those too.
  if (done.rels) free_relations(&done.rels);
  if (done.attrs) free_attributes(&done.attrs);
  done.id = static_cast<int>(tag);
  done.second_id = 0;
  *count = at + 1;
  if (block->count < *count) block->count = *count;
  if (colour != 0) {
    const int rgb = get_ug_colour_rgb(colour);
    if (rgb >= 0) add_colour_attr(block, at, 100, rgb);
  }
  // Font 1 with width 0 gets no attribute; any other pair is attached over the full 0 to 1 range.
  if (font != 1 || width != 0) {
    const double whole[2] = {0.0, 1.0};
    add_ent_vis_attr_nx(block, at, view, whole, font, width, -1);
  }
  log_processed_ug_entity(tag, layer, row->word, at, colour);
  return 0;
}
