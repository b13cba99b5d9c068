// The drawing-view pass: every GCO drawing view of the write range as a member view of its
// NX drawing (or, when it shows nothing, its entities straight onto the drawing's sheet),
// with its erased entities and its view-dependent entities.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/drawings/ug_member_views.h"
#include "dbio/src/UG/drafting/drawings/ug_view_erase.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "geometry/transforms/gco_transform.h"
#include "platform/nxopen/uf.h"

namespace {

// An unused slot has a negative id or no header, so this test must come before any use of the
// header.
bool live(const gco_slot& s) { return s.id >= 0 && s.header != nullptr; }

// Leaves out drawings, views and entities marked 'g', so that they do not decide whether a view
// shows anything.
bool counted(const gco_slot& s) {
  return live(s) && s.header->subordinate != 'g' && s.header->type != GCO_DRAWING && s.header->type != GCO_VIEW;
}

// One view of the pass; the status of its last step.
int write_view(gco_block* block, int first, int end, int extra, int view_id) {
  const int count = block->count;
  const int last = std::min(end + extra, block->capacity);
  gco_slot& vs = block->slots[view_id];
  auto* v = static_cast<gco::view*>(vs.record);
  const bool debug = ug_diagnostics_on();
  if (debug)
    progress_debug("<INFO> View id %d, name = '%s', visible = %c\n", view_id, v->name ? v->name : "",
                   vs.header->visible);
  const int ignore_empty = write_options.skip_empty_views;
  if (vs.header->visible != 'y' && ignore_empty) return 0;
  // Starts nonzero only when empty views are to be skipped. One model entity in the range that is
  // not erased in this view is enough to clear it, and the loop then stops.
  int model_invisible = ignore_empty;
  if (debug) progress_debug("ignore_empty_views = %d\n", ignore_empty);
  for (int i = first; i < last && model_invisible; ++i) {
    const gco_slot& s = block->slots[i];
    if (counted(s) && s.header->realm == 'm' && is_ent_erased_in_view(vs.attrs, i) != 1) model_invisible = 0;
  }
  // Entities of realm 'v' belong to the view whose number equals their realm_id.
  int dependents = 0;
  for (int i = first; i < last; ++i) {
    const gco_slot& s = block->slots[i];
    if (counted(s) && s.header->realm == 'v' && s.header->realm_id == v->number) ++dependents;
  }
  progress_debug("model_invisible = %d\n", model_invisible);
  progress_debug("No. of view dep ents = %d\n", dependents);
  // A view that shows no model entity is still created when it has entities of its own and either
  // assoc_code is 0 or pt_assoc is set. Otherwise those entities go to the sheet.
  if (model_invisible && dependents > 0 && (write_options.assoc_code == 0 || write_options.pt_assoc)) {
    progress_debug("model_invisible reset to 0, view not deleted\n");
    model_invisible = 0;
  }
  int status = 0;
  int drawing_id = -1;
  if (model_invisible) {
    // The view refers to its drawing by id, while the calls further down need the slot index,
    // hence the search.
    for (int i = first; i < end && i < block->capacity && drawing_id < 0; ++i) {
      const gco_slot& s = block->slots[i];
      if (live(s) && s.header->type == GCO_DRAWING && s.record && s.id == v->drawing_id) drawing_id = i;
    }
    // Leaves before anything is converted, so no entity ends up in a view without a sheet to go
    // to.
    if (drawing_id < 0) {
      // No sheet to receive them: the view's entities keep their model placement.
      progress_error("Error - Cannot find Drawing for View %d - its entities stay in place\n", view_id);
      run_status.write_status = 1;
      return -1;
    }
    // The conversion below works by view name, so the name is switched to the drawing's own one,
    // such as "A@0" for a drawing whose NX name is A.
    ug_current_view_name() =
        ug_drawing_nx_name(static_cast<const gco::drawing*>(block->slots[drawing_id].record)->name) + "@0";
  } else {
    progress_debug("creating view '%s'\n", ug_current_view_name().c_str());
    const gco_transform identity;
    // The view itself is processed before its erasures and attributes, which refer to it; a
    // failure ends the work on this view.
    status = process_entity("", block, count, view_id, 1.0, &identity);
    if (status != 0) return status;
    // A view of type 1 is counted but not added to the drawing as a member view.
    if (v->view_type == 1) {
      ++ug_member_view_count();
    } else {
      status = add_member_view_ug(block, count, view_id);
      if (status != 0) return status;
    }
    // Runs for the written solids of the model realm unless KWQ mode and the variable together
    // turn it off. A result of 1 ends the loop for this view.
    if (!(read_options.kwq && std::getenv("QVL_NO_SET_VIEW_HLR"))) {
      for (int i = first; i < end && i < block->capacity; ++i) {
        const gco_slot& s = block->slots[i];
        if (!live(s) || s.header->realm != 'm' || s.second_id <= 0) continue;
        if (s.header->type != GCO_BSOLID && s.header->type != GCO_OSOLID) continue;
        if (debug) {
          progress_debug("<DIAGS> : view %s, gco_id = %d, gco_data[%d].tg_id = %d\n",
                         ug_current_view_name().c_str(), i, i, s.second_id);
          progress_debug("<DIAGS> : entity_type = %d\n", s.header->type);
        }
        if (apply_hlrerase_ug(block, view_id, i, first, end) == 1) break;
      }
    }
    // second_id holds the NX tag, so entities that were not written, with 0 or less, are passed
    // over.
    for (int i = first; i < end && i < block->capacity; ++i) {
      const gco_slot& s = block->slots[i];
      if (live(s) && s.header->realm == 'm' && s.second_id > 0 && s.header->type != GCO_DRAWING &&
          s.header->type != GCO_VIEW)
        erase_ent_in_view_ug(block, view_id, i, first);
    }
    // Goes on after a failure, so status keeps the result of the last entity handled.
    for (int i = first; i < last; ++i) {
      const gco_slot& s = block->slots[i];
      if (live(s) && s.header->realm == 'm' && s.second_id > 0 && s.header->type != GCO_DRAWING &&
          s.header->type != GCO_VIEW)
        status = wr_visattr_ug(static_cast<tag_t>(s.second_id), block, count + extra, i, view_id);
    }
  }
  // The view's own entities, the write range first, then the extra slots.
  auto convert = [&](int from, int to, bool extra_slots) {
    // Shared by both ranges: each written entity of the view is first made view dependent by name,
    // then moved to the sheet if the view was not created, and last given its attributes. The
    // capacity test keeps the index within the slots when the range reaches further.
    for (int i = from; i < to && i < block->capacity; ++i) {
      const gco_slot& s = block->slots[i];
      if (!live(s) || s.header->realm != 'v' || s.header->realm_id != v->number || s.second_id <= 0) continue;
      const tag_t tag = static_cast<tag_t>(s.second_id);
      const std::string& name = ug_current_view_name();
      const int st = uc6402(name.c_str(), tag);
      // The attributes refer to the view unless the entity is moved to the sheet, in which case
      // they refer to the drawing.
      int target = view_id;
      if (st != 0) {
        progress_error(extra_slots ? "Error %d converting Extra entity %d, UG tag %d to view dependent\n"
                                   : "Error %d converting gco entity %d, UG tag %d to view dependent\n",
                       st, i, static_cast<int>(tag));
        // A failed conversion marks the whole run but does not stop the loop; the entity is not
        // moved to the sheet.
        run_status.write_status = 1;
        status = st;
      } else {
        if (debug) {
          if (extra_slots)
            progress_debug("Extra gco entity %d moved to view %s\n", i, name.c_str());
          else
            progress_debug("gco entity %d, UG tag %d, moved to view %s\n", i, static_cast<int>(tag), name.c_str());
        }
        // drawing_id is a valid slot here, since a view without a drawing has already returned.
        if (model_invisible) {
          move_view_dep_ent_to_sheet_ug(block, i, view_id, drawing_id);
          target = drawing_id;
        }
      }
      status = wr_visattr_ug(tag, block, extra_slots ? count + extra : count, i, target);
    }
  };
  convert(first, end, false);
  // The extra slots begin at count, behind the block's regular entities.
  convert(count, count + extra, true);
  return status;
}

}  // namespace

int wr_drawing_views_ug(gco_block* block, int first, int end, int extra) {
  if (!block || !block->slots) return 0;
  auto& ws = ug_write_state;
  // The count of member views starts again with each call.
  ug_member_view_count() = 0;
  const int stop = std::min(end, block->capacity);
  int previous = 0;
  for (int i = first < 0 ? 0 : first; i < stop; ++i) {
    if (ws.write_error_count >= run_options.max_nerr) break;
    // The result of a view is counted on the next turn and then cleared, so each failed view
    // counts once. The last one has no further turn and is counted after the loop.
    if (previous != 0) {
      ++ws.write_error_count;
      previous = 0;
    }
    const gco_slot& s = block->slots[i];
    // Slots that hold no view, or a view without a record, are skipped, so write_view can use the
    // record without a test.
    if (!live(s) || s.header->type != GCO_VIEW || !s.record) continue;
    previous = write_view(block, first, end, extra, i);
  }
  if (previous != 0) ++ws.write_error_count;
  return 0;
}
