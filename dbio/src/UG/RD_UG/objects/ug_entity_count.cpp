/*
 * Lists the objects of a part that are to be read and adds up their slot estimates. Each object
 * from next_entity passes is_ug_object_required (class, blanking, layer), then for bodies the
 * solid table, and then the view-dependency rules; one that still has verdict 1 is listed and
 * weighed. The filters read the global options, entity_mask, layer_mask and solid_table, so these
 * must be set up before the walk. set_part_layer_mask does this for the layers.
 */
#include "dbio/src/UG/RD_UG/objects/ug_entity_count.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/session/ug_3d_view_tests.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

ug_solid_table_rec solid_table;

namespace {

constexpr size_t kFirstRoom = 20000;
constexpr size_t kGrowth = 5000;
constexpr size_t kLeastFree = 10;
constexpr int kSolidBody = 5601;
constexpr int kSheetBody = 5602;

bool env_set(const char* name) { return std::getenv(name) != nullptr; }

// A class of the entity mask as on or off (the curve and surface classes are bit sets).
int mask_on(int cls) { return entity_mask[static_cast<size_t>(cls)] != 0 ? 1 : 0; }

std::string name_of(tag_t tag) {
  char name[NXK_TEXT_BUFSIZE] = "";
  int length = 0;
  get_ug_object_name(tag, name, &length);
  return name;
}

bool reserve(std::vector<tag_t>* list, size_t room) {
  // Both exceptions that vector::reserve raises for lack of room become false, with the list's
  // contents kept, so the caller can report the failure as a return code.
  try {
    list->reserve(room);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// The solid table's word on body `tag`, or `verdict` when no entry decides.
int solid_table_verdict(tag_t tag, int verdict) {
  // The larger of the two counts gives the table's length, clipped to the entries really held so
  // that the index stays inside the vector.
  const size_t n = static_cast<size_t>(
      std::max(solid_table.solid_count, solid_table.occurrence_count));
  const size_t len = std::min(n, solid_table.entries.size());
  for (size_t i = 0; i < len; ++i) {
    const ug_solid_entry& e = solid_table.entries[i];
    if ((e.body != tag && e.prototype != tag) || e.required != 0) continue;
    // A body that is itself not required is still read when it is the prototype of a required
    // instance. With entries (body 7, prototype 5, required 0) and (body 8, prototype 5, required
    // 1), tag 5 gives 1, tag 7 gives 0 and tag 8 keeps the verdict passed in.
    for (size_t j = 0; j < len; ++j)
      if (solid_table.entries[j].prototype == tag && solid_table.entries[j].required == 1) {
        progress_info("<INFO> - Solid '%d' - some instances are required\n", tag);
        return 1;
      }
    progress_info("<INFO> - NOT required (e.g. blanked etc) => Solid '%d' ignored\n", tag);
    return 0;
  }
  return verdict;
}

void note_pmi_occurrence(tag_t tag, int type) {
  // GCO type 37 is what ug_type_to_gco_type gives for NX types 25, 26, 151 and 158; others return
  // here. The pair is recorded whatever the object's verdict is.
  if (ug_type_to_gco_type(type) != 37 || !UF_ASSEM_is_occurrence(tag)) return;
  const tag_t proto = UF_ASSEM_ask_prototype_of_occ(tag);
  progress_debug("INFO : PMI tag %d is an occurrence with  prototype  tag = %d\n", tag, proto);
  ug_read_state.pmi_occurrences.push_back({tag, proto});
}

// The verdict after the view-dependency rules; *error the first failing NX status.
int view_dependency_verdict(tag_t tag, int type, int subtype, bool code_debug, int* error) {
  // Keeps the first failing status and lets the caller carry on. A status left in *error stops the
  // loop of count_ents_ug after the current object, and the count then ends as -2.
  auto note = [error](const char* routine, int status) {
    const int st = report_uf_error(routine, status);
    if (st != 0 && *error == 0) *error = st;
    return st;
  };
  int dependent = 0;
  char view_name[NXK_TEXT_BUFSIZE] = "";
  note("uc6409", uc6409(tag, &dependent, view_name));
  if (type == 70) progress_debug("Body %d has view_dep = %d\n", tag, dependent);
  // An object that depends on no view is through; all the tests below concern view-dependent ones.
  if (dependent != 1) return 1;
  if (read_options.draft_mode > 0 || env_set("QV_NO_MODEL_VIEW_ENTS")) return 0;
  tag_t view = 0;
  if (note("UF_VIEW_ask_tag_of_view_name", UF_VIEW_ask_tag_of_view_name(view_name, &view)) != 0 ||
      view == 0)
    return 0;
  int view_type = -1, view_subtype = -1;
  if (note("UF_VIEW_ask_type", UF_VIEW_ask_type(view, &view_type, &view_subtype)) != 0) return 0;
  if (view_type != 0) {
    if (code_debug)
      progress_debug("ignore view dep ent %d (type %d, %d), view type (%d) - not model realm\n",
                     tag, type, subtype, view_type);
    return 0;
  }
  // By default the objects of any model view pass. With the variable set, the object's view must
  // have the same name as the work view.
  if (!env_set("QV_ONLY_WORK_VIEW_ENTS")) return 1;
  tag_t work = 0;
  char work_name[NXK_TEXT_BUFSIZE] = "";
  note("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&work));
  note("UF_OBJ_ask_name", UF_OBJ_ask_name(work, work_name));
  progress_debug("Entity %d, view dep in view '%s', work_view = '%s'\n", tag, view_name, work_name);
  if (std::strcmp(view_name, work_name) == 0) return 1;
  if (env_set("QVL_DEBUG"))
    progress_debug("<DEBUG> - ignoring ent %d (type %d, stype %d) - view dep in '%s' (work view = '%s')\n",
                   tag, type, subtype, view_name, work_name);
  return 0;
}

int slot_estimate(tag_t tag, int type) {
  switch (type) {
    case 16: case 17: case 18: case 19: case 20: case 43: case 46: case 200:
      return estimate_surface_gco_slots(tag);
    // Type 201 is a body that is_ug_object_required moved to the face class; it is weighed like
    // any other body.
    case 70: case 201:
      return estimate_solid_gco_slots(tag);
    default:
      return 1;
  }
}

}  // namespace

int count_ents_ug(std::vector<tag_t>* list, int* count, int* solids, int max_objects) {
  *count = 0;
  *solids = 0;
  const bool code_debug = env_set("QVL_CODE_DEBUG");
  list->clear();
  if (!reserve(list, kFirstRoom)) {
    progress_error("Error in data allocation for entity list\n");
    return -1;
  }
  int weighted = 0, end = 0, error = 0, seen = 0;
  tag_t tag = 0;
  while (seen < max_objects && end == 0 && error == 0) {
    ++seen;
    int type = 0, subtype = 0, layer = 0, shown = 0;
    tag_t next = 0;
    // The tag of the previous pass goes back in, which is how next_entity knows where to continue;
    // tag 0 starts a new listing.
    next_entity(tag, &next, &type, &subtype, &layer, &shown, &end, &error);
    tag = next;
    if (end != 0 || error != 0) break;
    // The type is passed by address: a body may come back as 201, and then the body branch below,
    // with the solid table and the solid count, is skipped.
    int verdict = is_ug_object_required(tag, &type, layer, shown);
    if (type == 70 && subtype == 0) {
      progress_debug("INFO : Checking body tag %d '%s', layer %d\n", tag, name_of(tag).c_str(), layer);
      // The table can overrule the filter both ways: a body refused above comes back as 1 when one
      // of its instances is required.
      verdict = solid_table_verdict(tag, verdict);
      if (code_debug) {
        nx_obj_disp_props props;
        UF_OBJ_ask_display_properties(tag, &props);
        progress_debug("Object %d is a solid body (blank_status = %d, show = %d, req = %d)\n", tag,
                       props.blank_status, shown, verdict);
      }
      if (tag != 0 && verdict == 1) {
        ++*solids;
        if (code_debug) {
          const int occ = UF_ASSEM_is_occurrence(tag);
          progress_debug("Occurrence status of solid %d = %d\n", tag, occ);
          if (occ)
            progress_debug("body_proto for body %d = %d\n", tag, UF_ASSEM_ask_prototype_of_occ(tag));
        }
      }
    } else if (nx_read_options.read_assy_pmi) {
      note_pmi_occurrence(tag, type);
    }
    if (verdict == 1) verdict = view_dependency_verdict(tag, type, subtype, code_debug, &error);
    // Room is made before the append, so push_back finds at least ten free places and does not
    // reallocate; a failed growth is reported here. With a capacity of 20000 this happens once
    // 19991 tags are listed, and asks for 25000.
    if (list->capacity() - list->size() < kLeastFree && !reserve(list, list->capacity() + kGrowth)) {
      progress_error("Error in data reallocation for entity list\n");
      return -1;
    }
    if (verdict == 1) {
      list->push_back(tag);
      ++*count;
      // A line adds 1; a body for which uf6546 gives 6 adds 50 * 6 + 1 = 301 when there are no
      // section views.
      weighted += slot_estimate(tag, type);
    }
  }
  if (end == 0 && error == 0) {
    progress_error("Error - maximum number of entities exceeded \n");
    return -1;
  }
  if (error != 0) {
    progress_error("Error on entity count error code - %d \n", error);
    return -2;
  }
  return weighted;
}

int is_ug_object_required(tag_t tag, int* type, int layer, int shown) {
  const bool read_blanked = read_options.read_blank != 0 || nx_read_options.read_blank != 0;
  // shown is also 0 for an object on a layer outside 1-256 or not alive, so those are refused here
  // too unless blanked objects are read.
  if (!read_blanked && !shown && *type != 251) return 0;
  if (*type == 196 && !nx_read_options.read_datum_axis) return 0;
  int result = 0;
  switch (*type) {
    case 2: result = mask_on(MASK_POINT); break;
    case 3: result = mask_on(MASK_LINE); break;
    case 5: result = mask_on(MASK_ARC); break;
    case 6: result = mask_on(MASK_CONIC); break;
    case 8: case 9: result = mask_on(MASK_CURVE); break;
    case 10: case 63: case 139: case 158: case 164: case 202: case 251: result = 1; break;
    case 13: case 25: case 151: case 165: result = mask_on(MASK_TEXT); break;
    case 22: result = mask_on(MASK_FACE); break;
    case 26: result = mask_on(MASK_DIMENSION); break;
    case 45: case 196: case 197: result = mask_on(MASK_AXIS); break;
    // B-surfaces too: the dispatch reads them, and a walk that left them out lost them.
    case 43: case 46: result = mask_on(MASK_SURFACE); break;
    case 70: {
      int body_type = 0;
      if (UF_MODL_ask_body_type(tag, &body_type) == 0) {
        // A body of known type is dropped only when its own class is off; a type value other than
        // these two stays accepted.
        result = 1;
        if (body_type == kSolidBody && !mask_on(MASK_SOLID)) result = 0;
        if (body_type == kSheetBody && !mask_on(MASK_SURFACE)) result = 0;
      } else {
        result = mask_on(MASK_SOLID);
        if (result == 0) {
          result = mask_on(MASK_FACE);
          if (result == 1) *type = 201;
        }
      }
      break;
    }
    default: result = 0;
  }
  // The layer can drop an accepted object but not bring back a refused one. Mask value 2, a layer
  // seen through a 3D view, counts as 1; a layer outside the mask's range leaves the result alone.
  if (result == 1 && layer >= 1 && layer < kMaskLayers) {
    const int v = layer_mask[static_cast<size_t>(layer)];
    result = v == 2 ? 1 : v;
  }
  return result;
}

int set_part_layer_mask() {
  const tag_t part = UF_PART_ask_display_part();
  // Both arrays have 257 places so that the layer number is the index; place 0 is unused. Without
  // read_views this one stays zero and no layer gets the value 2.
  int shown_in_views[257] = {};
  if (nx_read_options.read_views > 0) get_visible_layers_in_3d_views(part, shown_in_views);
  int values[257] = {};
  int status = 0;
  std::string line;
  for (int layer = 1; layer <= 256; ++layer) {
    int st = 0;
    status = UF_LAYER_ask_status(layer, &st);
    // The layer's own status goes first: status 2 gives 1 whatever the views show, while status 4
    // gives 2 if a 3D view shows the layer and 0 if none does.
    values[layer] = (st >= 1 && st <= 3) ? 1 : (shown_in_views[layer] ? 2 : 0);
    // The log breaks after layers 9, 19 and so on, so each later row starts at a multiple of ten;
    // layer 256 closes the last, shorter row.
    const bool line_end = layer % 10 == 9 || layer == 256;
    line += util_format("%d(%d)%c", layer, st, line_end ? '\n' : ' ');
    if (line_end) {
      progress_debug("%s", line.c_str());
      line.clear();
    }
  }
  progress_debug("INFO : Setting laymask for part (tag = %d)\n", part);
  for (int layer = 1; layer <= 256; ++layer) layer_mask[static_cast<size_t>(layer)] = values[layer];
  return status;
}
