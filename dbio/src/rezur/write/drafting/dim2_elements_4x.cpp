/*
 * Sorts the graphics and texts of a dimension2 into lists by role, and separately sends each
 * dimension to the writer for its type. The lists hold indices into the record's own arrays, so
 * they are valid only while those arrays stay as they are. A type without a writer is not a
 * failure: it is logged and recorded in run_status, and the run continues.
 */
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"

#include <cmath>

#include "dbio/src/rezur/write/drafting/cross_hatch_4x.h"
#include "dbio/src/rezur/write/drafting/dim_kinds_4x.h"
#include "dbio/src/rezur/write/drafting/texts_4x.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/dimension2.h"

namespace rezur_write {

namespace {

// Largest gap, in x and in y separately, at which two leader lines still count as joined.
constexpr double kLeaderJoin = 1e-4;

// Returns a pointer into l, so it lives as long as the lists do. Null means the text is left out
// of every list.
std::vector<int>* text_list(int text_type, dim2_element_lists* l) {
  switch (text_type) {
    case 0: case 6: case 8: case 9: return &l->simple_texts;
    case 1: case 11: return &l->value_texts;
    case 4: return &l->prefix_texts;
    case 5: return &l->suffix_texts;
    case 7: case 10: return &l->after_texts;
    case 2: return &l->upper_tol_texts;
    case 3: return &l->lower_tol_texts;
    case 12: case 21: return &l->dual_value_texts;
    case 13: return &l->dual_upper_tol_texts;
    case 14: return &l->dual_lower_tol_texts;
    case 22: return &l->upper_limit_texts;
    case 23: return &l->lower_limit_texts;
    case 24: return &l->dual_upper_limit_texts;
    case 25: return &l->dual_lower_limit_texts;
    default: return nullptr;  // 15-20, 26: no REZUR form
  }
}

}  // namespace

int classify_dim2_record(const gco::dimension2* d, dim2_element_lists* lists) {
  if (!lists) return 0;
  // Cleared before the null test, so a missing record leaves empty lists rather than those of the
  // previous dimension.
  free_dim2_element_lists(lists);
  if (!d) return 0;
  const gco::graphics* previous_leader = nullptr;
  for (int i = 0; d->graphics && i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    if (!g) continue;
    // Dimension and extension graphics that are neither line nor arc get into no list, which keeps
    // later readers of their geometry to those two forms.
    const bool line_or_arc = g->sub_type == 0 || g->sub_type == 1;
    if (g->type == 0 && line_or_arc) lists->dimension_lines.push_back(i);
    else if (g->type == 1 && line_or_arc) lists->extension_lines.push_back(i);
    else if (g->type >= 7 && g->type <= 10) lists->text_graphics.push_back(i);
    if (g->type != 2) continue;
    // A leader graphic starting where the one before it ended continues that leader.
    bool joins = false;
    if (previous_leader && previous_leader->sub_type == 0 && g->sub_type == 0) {
      const gco::drafting_xy& e = previous_leader->dim_graphics.dim_line.end;
      const gco::drafting_xy& s = g->dim_graphics.dim_line.start;
      joins = std::fabs(s.x - e.x) <= kLeaderJoin && std::fabs(s.y - e.y) <= kLeaderJoin;
    }
    // leader_sizes cuts leader_graphics into runs. If graphics 3, 4 and 7 are leaders and 4 starts
    // where 3 ends, the lists are {3, 4, 7} and {2, 1}; the sizes add up to the number of leader
    // graphics.
    lists->leader_graphics.push_back(i);
    if (joins && !lists->leader_sizes.empty()) ++lists->leader_sizes.back();
    else lists->leader_sizes.push_back(1);
    // Set for leaders only, so other graphics in between don't break a chain. An arc does, as
    // joining needs two straight pieces.
    previous_leader = g;
  }
  for (int i = 0; d->text && i < d->ntext; ++i) {
    if (!d->text[i]) continue;
    std::vector<int>* l = text_list(d->text[i]->text_type, lists);
    if (l) l->push_back(i);
  }
  return 0;
}

// A slot that isn't found is passed on as a null record: the result is empty lists and 0, not an
// error.
int classify_dim2_elements(int gco_id, gco_block* block, dim2_element_lists* lists) {
  gco_slot* s = entity_slot_4x(block, gco_id, block ? block->count : 0, GCO_DIMENSION2);
  return classify_dim2_record(s ? static_cast<const gco::dimension2*>(s->record) : nullptr, lists);
}

void free_dim2_element_lists(dim2_element_lists* lists) {
  if (lists) *lists = dim2_element_lists();
}

dim2_writer_4x choose_dim2_writer_4x(const gco::dimension2* d) {
  if (!d) return dim2_writer_4x::none;
  switch (d->dim_type) {
    case 0: return dim2_writer_4x::linear;
    case 1: return dim2_writer_4x::radial;
    case 2: return dim2_writer_4x::angular;
    // Types 9 and 10 depend on their graphics: with at least one they are written as a label, with
    // none as plain text or a GDT note.
    case 9: return d->ngraphics != 0 ? dim2_writer_4x::label : dim2_writer_4x::text;
    case 10: return d->ngraphics != 0 ? dim2_writer_4x::label : dim2_writer_4x::gdt_note;
    case 17: return dim2_writer_4x::pattern;
    default: return dim2_writer_4x::none;
  }
}

int dw_dim2_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  // Zeroed before any lookup, so the caller sees 0 when the slot is missing or the type has no
  // writer.
  if (c4x_id) *c4x_id = 0;
  gco_slot* s = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!s) return -1;
  const auto* d = static_cast<const gco::dimension2*>(s->record);
  // Writers may return other non-negative values; these are folded to 0, and the written id
  // travels through c4x_id alone.
  switch (choose_dim2_writer_4x(d)) {
    case dim2_writer_4x::text: return dw_text2_4x(gco_id, block, count, c4x_id) < 0 ? -1 : 0;
    case dim2_writer_4x::linear: return dw_ldim2_4x(gco_id, block, count, c4x_id) < 0 ? -1 : 0;
    case dim2_writer_4x::radial: return dw_rdim2_4x(gco_id, block, count, c4x_id) < 0 ? -1 : 0;
    case dim2_writer_4x::angular: return dw_adim2_4x(gco_id, block, count, c4x_id) < 0 ? -1 : 0;
    case dim2_writer_4x::label: return dw_label2_4x(gco_id, block, count, c4x_id) < 0 ? -1 : 0;
    case dim2_writer_4x::gdt_note: return dw_gdtnote2_4x(gco_id, block, count, c4x_id) < 0 ? -1 : 0;
    case dim2_writer_4x::pattern: return dw_pattern2_4x(gco_id, block, count, c4x_id) < 0 ? -1 : 0;
    case dim2_writer_4x::none: break;
  }
  progress_warn("Warning, unrecognised dimension type %d\n", d->dim_type);
  // The type alone does not say which entity the run lost.
  progress_warn("Warning, dimension gco id %d not written\n", gco_id);
  ++run_status.write_warning;
  run_status.write_status = 1;  // an entity read and not written: the run does not confirm 0
  return 0;
}

}  // namespace rezur_write
