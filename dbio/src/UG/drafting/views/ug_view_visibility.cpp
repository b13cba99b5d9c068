// Annotations per view: hidden in the drawing views that hide them, and each PMI annotation
// shown only in the 3D model views that list it.

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/drawings/ug_view_erase.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/view_3d.h"
#include "platform/nxopen/uf.h"

namespace {

// Two passes work on slots already written to NX, where a positive second_id is the NX tag. The
// drawing pass goes through the visible created views, puts each view's name into
// ug_current_view_name, erases annotations there and then applies their visibility edits under
// that name. The model pass creates the missing 3D views first, then reads each dimension's view
// list from attribute 30301 and erases the dimension, by view name, in the collected views it does
// not list. Dimensions already handled are remembered, so that a view created late can be cleared
// of them too.
constexpr int32_t kView3dAttr = 30301;

bool live(const gco_slot& s) { return s.id >= 0 && s.header != nullptr; }

bool annotation(const gco_slot& s) {
  return live(s) && s.header->realm == 'm' &&
         (s.header->type == GCO_TEXT || s.header->type == GCO_DIMENSION2 || s.header->type == GCO_XHATCH);
}

// The NX name of a 3D view (its record's name when NX gives none).
std::string view_name(gco_block* block, int view_id, tag_t view) {
  char name[NXK_TEXT_BUFSIZE] = {0};
  // The erase calls address a view by its name, so the name NX itself holds is tried first.
  if (UF_OBJ_ask_name(view, name) == 0 && name[0]) return name;
  const auto* rec = static_cast<const gco::view_3d*>(block->slots[view_id].record);
  return rec && rec->name ? rec->name : "";
}

// Erases annotation `id` (NX object `tag`) in the named 3D view; whole block or detail lines.
void blank_in_view(gco_block* block, int id, tag_t tag, const std::string& name, bool is_new, bool whole) {
  const gco_slot& s = block->slots[id];
  if (whole)
    progress_info("Blank %d (he_id %d) gco_id %d (type %d) from new view %s)\n", static_cast<int>(tag), s.id, id,
                  s.header->type, name.c_str());
  else
    progress_info(is_new ? "Blank %d from new view %s\n" : "Blank %d from view %s\n", static_cast<int>(tag),
                  name.c_str());
  const int st = uc6400(name.c_str(), tag);
  // In detail mode a failed erase in an existing view stays silent; whole-block runs and newly
  // created views report it.
  if (st == 0 || (!whole && !is_new)) return;
  progress_info("Error %d erasing dimension %d from view %s\n", st, static_cast<int>(tag), name.c_str());
  if (st == 1) {
    progress_info("View does not exist\n");
  } else if (st == 2) {
    progress_info("Invalid character in view name\n");
  } else if (st == 3) {
    progress_info("Invalid object type  ");
    int t = 0, sub = 0;
    if (UF_OBJ_ask_type_and_subtype(tag, &t, &sub) == 0)
      progress_info(":ptype %d, stype %d\n", t, sub);
    else
      progress_info(": type not available\n");
  }
}

}  // namespace

int wr_view_annotation_visibility_ug(gco_block* block, int first, int end) {
  if (!block || !block->slots) return 0;
  auto& ws = ug_write_state;
  ug_member_view_count() = 0;
  // Clipped to the capacity rather than the count, so slots past the count are visited as well.
  const int stop = std::min(end, block->capacity);
  const bool debug = ug_diagnostics_on();
  int status = 0;
  for (int v = first < 0 ? 0 : first; v < stop; ++v) {
    if (ws.write_error_count >= run_options.max_nerr) break;
    // A failed view is counted when the loop reaches the next slot, as one error however many
    // edits it had. A status still set when the loop ends is returned uncounted.
    if (status != 0) {
      ++ws.write_error_count;
      status = 0;
    }
    const gco_slot& vs = block->slots[v];
    if (!live(vs) || vs.header->type != GCO_VIEW || vs.second_id <= 0 || vs.header->visible != 'y') continue;
    char name[NXK_TEXT_BUFSIZE] = {0};
    report_uf_error("UF_OBJ_ask_name", UF_OBJ_ask_name(static_cast<tag_t>(vs.second_id), name));
    // wr_visattr_ug edits in the view named here when it is given a view's slot, so the name must
    // be set before the loops below.
    ug_current_view_name() = name;
    if (debug) progress_debug("<INFO> - View tag '%d', obj name '%s'\n", vs.second_id, name);
    for (int i = first; i < stop; ++i)
      if (annotation(block->slots[i])) erase_ent_in_view_ug(block, v, i, first);
    for (int i = first; i < stop; ++i) {
      const gco_slot& s = block->slots[i];
      if (annotation(s) && s.second_id > 0)
        status = wr_visattr_ug(static_cast<tag_t>(s.second_id), block, end, i, v);
    }
  }
  return status;
}

int wr_3d_views_ug(gco_block* block, int detail) {
  if (!block || !block->slots) return 0;
  // Zero and below select the whole block, so slot 0 cannot be picked as a detail.
  const bool whole = detail <= 0;
  const gco::detail* d = nullptr;
  if (!whole) {
    if (detail >= block->count || !live(block->slots[detail]) || block->slots[detail].header->type != GCO_DETAIL)
      return 0;
    d = static_cast<const gco::detail*>(block->slots[detail].record);
    if (!d) return 0;
  }
  const int length = whole ? block->count : d->num_ents;
  std::vector<int> views, handled, showing;
  try {
    // A negative member count is raised to 0, because as a size_t it would ask for an enormous
    // buffer.
    views.reserve(static_cast<size_t>(std::max(length, 0)));
    handled.reserve(static_cast<size_t>(std::max(length, 0)));
    showing.reserve(static_cast<size_t>(std::max(length, 0)));
  } catch (const std::bad_alloc&) {
    progress_error("Error in allocation of view list for view dependent pmi\n");
    run_status.write_status = 1;
    return -1;
  }
  // The candidates in order: the detail's members, or the whole block.
  std::vector<int> ids;
  if (whole) {
    for (int i = 0; i < block->count; ++i) ids.push_back(i);
  } else {
    for (int k = 0; k < d->num_ents && d->ent_ids; ++k)
      if (d->ent_ids[k] >= 0 && d->ent_ids[k] < block->count) ids.push_back(d->ent_ids[k]);
  }
  for (int i : ids) {
    const gco_slot& s = block->slots[i];
    // In whole mode subordinate views are left out here; they are reached only when an annotation
    // lists them.
    if (live(s) && s.header->type == GCO_VIEW_3D && (!whole || s.header->subordinate == 'n')) views.push_back(i);
  }
  if (views.empty()) return 0;
  char work[NXK_TEXT_BUFSIZE] = {0};
  for (int v : views) {
    const gco_slot& s = block->slots[v];
    // A positive second_id means the view exists. The rest are made before any annotation is read,
    // since erasing needs the view and its name.
    if (!s.record || s.second_id > 0) continue;
    int created = 0;
    const tag_t t = create_model_view_ug(block, v, &created, work);
    // tag_t is unsigned, so the cast is what makes the failure value -1 test as negative.
    if (static_cast<int>(t) > 0)
      progress_info("INFO : 3D View '%s' created\n", view_name(block, v, t).c_str());
  }
  std::vector<tag_t> pmi;
  for (int a : ids) {
    const gco_slot& s = block->slots[a];
    if (!live(s) || s.header->type != GCO_DIMENSION2 || s.header->realm != 'm' || s.second_id <= 0) continue;
    if (whole && s.header->subordinate != 'n') continue;
    if (pmi.size() == pmi.capacity()) pmi.reserve(pmi.size() + 100);
    pmi.push_back(static_cast<tag_t>(s.second_id));
    showing.clear();
    bool listed = false;
    int index = -1;
    while (find_next_attribute(block, a, kView3dAttr, &index) == 0) {
      const attribute& at = block->slots[a].attrs->items[index];
      if (at.count < 1 || !at.values || (at.kind != 'i' && at.kind != 's' && at.kind != 'c')) continue;
      const int vid = at.kind == 'i' ? at.values[0].i : at.kind == 's' ? at.values[0].s : at.values[0].c;
      // Set before the view itself is checked. An annotation that lists only unusable views, or
      // views outside the detail, is therefore still erased in every created view of `views`,
      // while one with no readable list is left alone there.
      listed = true;
      if (!whole && std::find(views.begin(), views.end(), vid) == views.end()) continue;
      if (vid < 0 || vid >= block->count || !live(block->slots[vid]) || block->slots[vid].header->type != GCO_VIEW_3D)
        continue;
      int created = 0;
      const tag_t t = create_model_view_ug(block, vid, &created, work);
      if (static_cast<int>(t) <= 0) continue;
      // The view did not exist when the earlier annotations were handled. Had one of them listed
      // it, the view would have been requested then, so all of `handled` is erased without reading
      // their lists again.
      if (created) {
        const std::string name = view_name(block, vid, t);
        for (int h : handled)
          if (block->slots[h].second_id > 0)
            blank_in_view(block, h, static_cast<tag_t>(block->slots[h].second_id), name, true, whole);
      }
      showing.push_back(vid);
    }
    if (listed) {
      // With views 4 and 7 and an annotation that lists only 7, `showing` holds 7 and the
      // annotation is erased in view 4.
      for (int v : views) {
        const gco_slot& vs = block->slots[v];
        if (vs.second_id <= 0 || std::find(showing.begin(), showing.end(), v) != showing.end()) continue;
        blank_in_view(block, a, static_cast<tag_t>(s.second_id),
                      view_name(block, v, static_cast<tag_t>(vs.second_id)), false, whole);
      }
    }
    handled.push_back(a);
  }
  // Takes every collected annotation, including those that list no view.
  if (!pmi.empty()) blank_pmi_from_std_views(pmi.data(), static_cast<int>(pmi.size()));
  return 0;
}
