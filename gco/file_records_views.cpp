// Record layouts of the design, drawing, view, model view and material types.
#include <climits>
#include <cstdint>
#include <cstring>

#include "framework/run_log.h"
#include "gco/file_records.h"
#include "gco/file_records_drafting.h"
#include "gco/records/design.h"
#include "gco/records/drawing.h"
#include "gco/records/material.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"

namespace {

int put_text(gco_writer* w, const char* s, int* status) {
  return put_gco_char_field(w, s, s ? std::strlen(s) : 0, status);
}

int put_mask(gco_writer* w, const uint16_t* mask, int words, const char* what, int* status) {
  if (check_gco_list(w, words, mask, what, status) != 0) return *status;
  for (int i = 0; i < words && *status == 0; ++i) put_gco_mask_word(w, mask[i], status);
  return *status;
}

// Drawing trace of a writer debug level above 0.
void trace(const gco_writer* w, const char* line) {
  if (w->debug_level > 0) progress_debug("%s", line);
}

int put_property_list(gco_writer* w, int n, gco::material_parameter* const* list,
                      const char* what, int* status) {
  if (check_gco_list(w, n, list, what, status) != 0) return *status;
  put_gco_int(w, n, status);
  for (int i = 0; i < n && *status == 0; ++i) put_gco_material_parameter(w, list[i], status);
  return *status;
}

// The slot's record of the type, or null when the slot has none (the layout then says so
// itself). A record of another type sets the status to -1.
const void* optional_record(gco_writer* w, const gco_slot* slot, int type, const char* what,
                            int* status) {
  if (*status != 0 || !slot || !slot->record) return nullptr;
  return gco_slot_record_of(w, slot, type, 0, what, status);
}

}  // namespace

int put_gco_mask_word(gco_writer* w, uint16_t word, int* status) {
  const int32_t exchanged = (int32_t)(((word & 0xFFu) << 8) | (word >> 8));
  return put_gco_int(w, exchanged, status);
}

int put_gco_material_parameter(gco_writer* w, const gco::material_parameter* p, int* status) {
  if (*status != 0) return *status;
  if (!p) return put_gco_int(w, -1, status);
  if (check_gco_list(w, p->count, p->values, "material property values", status) != 0)
    return *status;
  put_gco_char(w, p->flag, status);
  put_gco_int(w, p->code, status);
  put_text(w, p->name, status);
  put_gco_char(w, p->kind, status);
  put_gco_short(w, p->count, status);
  for (int i = 0; i < p->count && *status == 0; ++i) {
    const attribute_value& v = p->values[i];
    switch (p->kind) {
      case 'c': put_gco_char(w, v.c, status); break;
      case 's': put_gco_short(w, v.s, status); break;
      case 'i': put_gco_int(w, v.i, status); break;
      case 'f': put_gco_double(w, (double)v.f, status); break;
      case 'd': put_gco_double(w, v.d, status); break;
      case 't': put_text(w, v.t, status); break;
      default: break;
    }
  }
  return *status;
}

int put_gco_design_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* d = static_cast<const gco::design*>(
      gco_slot_record_of(w, slot, GCO_DESIGN, 0, "design record", status));
  if (!d) return *status;
  put_gco_int(w, 1, status);
  put_text(w, d->name, status);
  put_gco_char(w, d->source_code, status);
  put_gco_int(w, d->creation_date, status);
  put_gco_int(w, d->last_modification_date, status);
  return put_gco_double(w, d->unit_factor, status);
}

int put_gco_drawing_slot(gco_writer* w, const gco_slot* slot, int* status) {
  trace(w, "DEBUG in put_drawing\n");
  auto* d = static_cast<const gco::drawing*>(
      gco_slot_record_of(w, slot, GCO_DRAWING, 0, "drawing record", status));
  if (!d) return *status;
  if (check_gco_list(w, d->view_count, d->view_ids, "drawing view list", status) != 0)
    return *status;
  put_gco_int(w, 1, status);
  trace(w, "DEBUG version\n");
  if (w->debug_level > 0) progress_debug("DEBUG name is %s\n", d->name ? d->name : "");
  put_text(w, d->name, status);
  trace(w, "DEBUG name\n");
  put_gco_int(w, d->number, status);
  trace(w, "DEBUG number\n");
  put_gco_double(w, d->units, status);
  trace(w, "DEBUG units\n");
  put_gco_double(w, d->extents.min_extent.x, status);
  put_gco_double(w, d->extents.min_extent.y, status);
  put_gco_double(w, d->extents.max_extent.x, status);
  put_gco_double(w, d->extents.max_extent.y, status);
  trace(w, "DEBUG extents\n");
  put_gco_double(w, d->scale, status);
  trace(w, "DEBUG scale\n");
  put_gco_int(w, d->view_count, status);
  trace(w, "DEBUG view_count\n");
  for (int i = 0; i < d->view_count && *status == 0; ++i) put_gco_int(w, d->view_ids[i], status);
  trace(w, "DEBUG view_ids\n");
  put_gco_int(w, d->layer_mask_count, status);
  trace(w, "DEBUG layer_mask_count\n");
  if (d->layer_mask_count > 0) {
    put_mask(w, d->layer_mask, drawing_mask_words(d->layer_mask_count), "drawing layer mask",
             status);
    trace(w, "DEBUG layer_mask\n");
  }
  put_gco_int(w, d->entity_mask_count, status);
  trace(w, "DEBUG entity_mask_count\n");
  if (d->entity_mask_count > 0) {
    put_mask(w, d->entity_mask, drawing_mask_words(d->entity_mask_count), "drawing entity mask",
             status);
    trace(w, "DEBUG entity_mask\n");
  }
  put_gco_int(w, d->creation_date, status);
  trace(w, "DEBUG creation_date\n");
  put_gco_int(w, d->last_modification_date, status);
  trace(w, "DEBUG last_modification_date\n");
  return *status;
}

int put_gco_view_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* v = static_cast<const gco::view*>(
      gco_slot_record_of(w, slot, GCO_VIEW, 0, "view record", status));
  if (!v) return *status;
  put_gco_int(w, 3, status);
  put_text(w, v->name, status);
  put_gco_int(w, v->number, status);
  put_gco_int(w, v->drawing_id, status);
  put_gco_double(w, v->extents.min_extent.x, status);
  put_gco_double(w, v->extents.min_extent.y, status);
  put_gco_double(w, v->extents.max_extent.x, status);
  put_gco_double(w, v->extents.max_extent.y, status);
  put_gco_double(w, v->zmin, status);
  put_gco_double(w, v->zmax, status);
  put_gco_double(w, v->scale.x, status);
  put_gco_double(w, v->scale.y, status);
  put_gco_double(w, v->model_origin.x, status);
  put_gco_double(w, v->model_origin.y, status);
  put_gco_matrix(w, v->model_to_draw, status);
  // A negative layer mask count still has its words.
  put_gco_int(w, v->layer_mask_count, status);
  put_mask(w, v->layer_mask, view_layer_mask_words(v->layer_mask_count), "view layer mask",
           status);
  put_gco_int(w, v->entity_mask_count, status);
  if (v->entity_mask_count > 0)
    put_mask(w, v->entity_mask, drawing_mask_words(v->entity_mask_count), "view entity mask",
             status);
  put_gco_int(w, v->draw_data, status);
  put_gco_double(w, v->draw_angle, status);
  put_gco_double(w, v->draw_tr[0], status);
  put_gco_double(w, v->draw_tr[1], status);
  // Default views have no parameter block; the file always holds one, so they write the
  // block of unset values that the filling modes make.
  const gco::view_parms unset;
  const gco::view_parms& p = v->parms ? *v->parms : unset;
  put_gco_int(w, p.hidden_line, status);
  put_gco_int(w, p.hidden_line_colour, status);
  put_gco_int(w, p.hidden_line_font, status);
  put_gco_int(w, p.hidden_line_density, status);
  put_gco_double(w, p.hidden_line_width, status);
  put_gco_int(w, p.smooth_edges, status);
  put_gco_int(w, p.smooth_edge_colour, status);
  put_gco_int(w, p.smooth_edge_font, status);
  put_gco_int(w, p.smooth_edge_density, status);
  put_gco_double(w, p.smooth_edge_width, status);
  put_gco_int(w, p.silhouettes, status);
  put_gco_int(w, p.section_background, status);
  put_gco_int(w, p.section_xhatch, status);
  put_gco_int(w, v->view_type, status);
  put_gco_int(w, v->parent_view, status);
  return put_gco_int(w, v->section_line, status);
}

int put_gco_view_3d_slot(gco_writer* w, const gco_slot* slot, int* status) {
  if (*status != 0) return *status;
  auto* v = static_cast<const gco::view_3d*>(
      optional_record(w, slot, GCO_VIEW_3D, "model view record", status));
  if (*status != 0) return *status;
  put_gco_int(w, 4, status);
  if (!v) return put_gco_int(w, -1, status);
  put_text(w, v->name, status);
  put_gco_point(w, v->origin, status);
  put_gco_point(w, v->xvec, status);
  put_gco_point(w, v->yvec, status);
  put_gco_int(w, v->autofit, status);
  put_gco_double(w, v->scale, status);
  put_gco_int(w, v->zclip, status);
  put_gco_double(w, v->zmin, status);
  put_gco_double(w, v->zmax, status);
  put_gco_int(w, v->perspective, status);
  put_gco_double(w, v->pdist, status);
  put_gco_double(w, v->xmin, status);
  put_gco_double(w, v->xmax, status);
  put_gco_double(w, v->ymin, status);
  return put_gco_double(w, v->ymax, status);
}

int put_gco_material_slot(gco_writer* w, const gco_slot* slot, int* status) {
  if (*status != 0) return *status;
  auto* m = static_cast<const gco::material*>(
      optional_record(w, slot, GCO_MATERIAL, "material record", status));
  if (*status != 0) return *status;
  put_gco_int(w, 4, status);
  if (!m) return put_gco_int(w, -1, status);
  put_text(w, m->name, status);
  put_text(w, m->description, status);
  put_gco_short(w, m->material_code, status);
  put_property_list(w, m->nproperties, m->properties, "material properties", status);
  return put_property_list(w, m->nproperties2, m->properties2, "material properties", status);
}
