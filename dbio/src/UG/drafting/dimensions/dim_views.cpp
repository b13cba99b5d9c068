/*
 * Links NX drawings and their member views to GCO view slots by name, and maps drawing points back
 * into model space. The view list is built from the NX side: each NX view name is cut at its last
 * underscore and compared with the cleaned, upper-cased names of the GCO views. A caller can then
 * use a slot index from that list as the view_id of draw_to_model_point, after skipping the -1
 * entries. Arrays handed out by NX are released here before returning.
 */
#include "dbio/src/UG/drafting/dimensions/dim_views.h"

#include <cctype>
#include <cstring>
#include <string>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/assembly/ug_sub_parts.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/uf_drawings.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace {

bool is_view_slot(const gco_slot& s) {
  // The first int of a record is its type, so it is tested before anything casts the record to a
  // view.
  return s.id >= 0 && s.header && s.record && *static_cast<const int*>(s.record) == GCO_VIEW;
}

std::string upper_clean(const char* name) {
  std::string text = name ? name : "";
  fix_name_chars_ug(text);
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int get_drawing_views_ug(gco_block* block, int count, int drawing_id, std::vector<int>* list) {
  list->clear();
  const bool debug = ug_diagnostics_on() != 0;
  const gco_slot& ds = block->slots[drawing_id];
  const auto* drawing = static_cast<const gco::drawing*>(ds.record);
  const tag_t tag = static_cast<tag_t>(ds.second_id);
  int status = 0;
  int old_count = 0;
  // This count and the next one serve the diagnostics only; the list is sized by
  // UF_DRAW_ask_views.
  uc6498(drawing && drawing->name ? drawing->name : "", &old_count);
  if (debug)
    progress_debug("Drawing has %d views (uc6498), %d view (gco)\n", old_count,
                   drawing ? drawing->view_count : 0);
  int nx_count = 0;
  status = UF_DRAW_ask_num_views(tag, &nx_count);
  if (status) report_uf_error("UF_DRAW_ask_num_views", status);
  if (debug) progress_debug("Drawing has %d views (UF_DRAW_ask_num_views)\n", nx_count);
  int n = 0;
  tag_t* views = nullptr;
  status = UF_DRAW_ask_views(tag, &n, &views);
  if (status) {
    report_uf_error("UF_DRAW_ask_views", status);
    progress_error("<ERROR> - Unable to get views for drawing tg_id = %d\n", static_cast<int>(tag));
    // Zero entries make the list empty and keep the loop below away from the array.
    n = 0;
  }
  list->assign(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    char name[NXK_TEXT_BUFSIZE] = "";
    status = UF_OBJ_ask_name(views[i], name);
    if (status) report_uf_error("UF_OBJ_ask_name", status);
    std::string key = name;
    // Only the last underscore cuts, so "TOP_A_3" becomes "TOP_A" and underscores inside the
    // view's own name survive.
    const size_t cut = key.rfind('_');
    if (cut != std::string::npos) key.resize(cut);
    if (debug) {
      progress_debug("View %d, name '%s'\n", i, name);
      progress_debug("View %d, truncated name '%s'\n", i, key.c_str());
    }
    // Bounded by both counts, so a count larger than the block cannot read past its slots.
    for (int k = 0; k < count && k < block->count; ++k) {
      const gco_slot& s = block->slots[k];
      if (!is_view_slot(s)) continue;
      const auto* v = static_cast<const gco::view*>(s.record);
      const std::string gco_name = upper_clean(v->name);
      if (debug)
        progress_debug("View found at gco id %d, name = '%s', number = %d, mod_name = '%s'\n", k,
                       v->name ? v->name : "", v->number, gco_name.c_str());
      if (gco_name != key) continue;
      (*list)[static_cast<size_t>(i)] = k;
      if (debug) {
        progress_debug("View %d, id %d, gco id %d, name '%s', number = %d\n", i, s.id, k,
                       v->name ? v->name : "", v->number);
        progress_debug("View Extents (%f, %f)  (%f, %f)\n", v->extents.min_extent.x,
                       v->extents.min_extent.y, v->extents.max_extent.x, v->extents.max_extent.y);
        progress_debug("View Tag = %d\n", static_cast<int>(views[i]));
      }
      // The lowest matching slot wins when several GCO views share a name. Slots are not marked as
      // taken, so two NX views can pair with the same one.
      break;
    }
  }
  UF_free(views);
  return status;
}

int find_drawing_by_name_ug(const char* name, tag_t* tag) {
  *tag = NULL_TAG;
  int n = 0;
  tag_t* drawings = nullptr;
  int status = UF_DRAW_ask_drawings(&n, &drawings);
  if (status) {
    report_uf_error("UF_DRAW_ask_drawings", status);
    UF_free(drawings);
    return 1;
  }
  int found = 1;
  for (int i = 0; i < n; ++i) {
    char text[NXK_TEXT_BUFSIZE] = "";
    status = UF_OBJ_ask_name(drawings[i], text);
    if (status) {
      report_uf_error("UF_OBJ_ask_name", status);
      // A drawing whose name cannot be read is passed over; a later one may still match.
      continue;
    }
    if (name && std::strcmp(text, name) == 0) {
      *tag = drawings[i];
      found = 0;
      break;
    }
  }
  UF_free(drawings);
  return found;
}

// Undoes the view's placement: origin off, scale out, then rotation back. With an identity matrix,
// origin (100,50) and scale.x 2, the point (120,60,0) becomes (10,5,0).
int draw_to_model_point(gco_block* block, int view_id, double* point) {
  const auto* v = static_cast<const gco::view*>(block->slots[view_id].record);
  const bool debug = ug_diagnostics_on() != 0;
  if (debug)
    progress_debug("<DIAGS> - Orig (draw) pt coords = %f %f %f\n", point[0], point[1], point[2]);
  // The untransposed matrix is kept for the diagnostic print; the calculation uses mt, which is
  // the inverse as long as the matrix is a pure rotation.
  double m[9];
  double mt[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      m[r * 3 + c] = v->model_to_draw[r][c];
      mt[c * 3 + r] = v->model_to_draw[r][c];
    }
  if (debug) {
    progress_debug("Orient matrix : -\n");
    for (int r = 0; r < 3; ++r) progress_blank(" %f %f %f\n", m[r * 3], m[r * 3 + 1], m[r * 3 + 2]);
    progress_info("Transpose Orient matrix : -\n");
    for (int r = 0; r < 3; ++r)
      progress_blank(" %f %f %f\n", mt[r * 3], mt[r * 3 + 1], mt[r * 3 + 2]);
  }
  // A separate vector is needed because point is both the input and the place the result goes.
  double p[3] = {(point[0] - v->model_origin.x) / v->scale.x,
                 (point[1] - v->model_origin.y) / v->scale.x, point[2] / v->scale.x};
  mat3_mult_vec(mt, p, point);
  if (debug)
    progress_debug("<DIAGS> - New pt (model) coords = %f %f %f\n", point[0], point[1], point[2]);
  return 0;
}
