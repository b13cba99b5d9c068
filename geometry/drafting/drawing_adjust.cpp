// Drawing origins, layer range, integer attribute values and face split tags.
#include "geometry/drafting/drawing_adjust.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/block_transform.h"

namespace {

void shift_view(gco::view* v, double dx, double dy) {
  v->extents.min_extent.x += dx;
  v->extents.max_extent.x += dx;
  v->model_origin.x += dx;
  v->extents.min_extent.y += dy;
  v->extents.max_extent.y += dy;
  v->model_origin.y += dy;
}

}  // namespace

int reset_drawing_origins(gco_block* block, double ox, double oy) {
  if (!block) return 0;
  for (int dw = 0; dw < block->count; ++dw) {
    gco_slot& ds = block->slots[dw];
    if (ds.id < 0 || !ds.header || ds.header->type != GCO_DRAWING || !ds.record) continue;
    auto* drawing = static_cast<gco::drawing*>(ds.record);
    const double mx = drawing->extents.min_extent.x, my = drawing->extents.min_extent.y;
    if (std::fabs(mx - ox) <= 1e-6 && std::fabs(my - oy) <= 1e-6) continue;
    const double dx = ox - mx, dy = oy - my;
    gco_transform T;
    T.t[0] = dx;
    T.t[1] = dy;
    for (int i = 0; i < block->count; ++i) {
      gco_slot& e = block->slots[i];
      if (e.id < 0 || !e.header) continue;
      const int type = e.header->type;
      const bool on_drawing = e.header->realm == 'd' && e.header->realm_id == drawing->number;
      // A view names its drawing by the drawing slot's id, as readers fill it.
      if (type == GCO_VIEW && e.record &&
          (on_drawing || static_cast<gco::view*>(e.record)->drawing_id == ds.id)) {
        shift_view(static_cast<gco::view*>(e.record), dx, dy);
        continue;
      }
      if (!on_drawing || type == GCO_DETAIL || type == GCO_DRAWING || !e.record) continue;
      if (transform_entity_scaled(block, i, T) != 0) {
        progress_error(
            "Error in transformation for id %d (type %d) to reset drawing origin (dwg id %d)\n", i,
            type, dw);
        run_status.write_status = 1;
      }
    }
    drawing->extents.min_extent.x = 0;
    drawing->extents.min_extent.y = 0;
    drawing->extents.max_extent.x -= mx;
    drawing->extents.max_extent.y -= my;
  }
  return 0;
}

int map_layers_into_range(gco_block* block, int count, int lo, int hi) {
  const int base = write_options.base_layer;
  if (lo < 0 || lo >= hi || (base >= 0 && (base < lo || base > hi))) return -1;
  const int stray = base >= 0 ? base : hi;
  for (int i = 0; block && i < count && i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header) continue;
    int& n = s.header->layer;
    if (write_options.cycle_layer)
      n = n >= lo ? lo + (n - lo) % (hi - lo + 1) : stray;
    else if (n < lo || n > hi)
      n = stray;
  }
  return 0;
}

int get_int_attr_values(gco_block* block, int gco_id, int code, std::vector<int>& values) {
  values.clear();
  const attributes* l = slot_attributes(block, gco_id);
  for (int i = 0; l && l->items && i < l->count; ++i) {
    const attribute& a = l->items[i];
    if (a.code != code || a.kind != 'i') continue;
    for (int k = 0; a.values && k < a.count; ++k) values.push_back(a.values[k].i);
    return (int)values.size();
  }
  return 0;
}

int add_face_split_tag(gco_block* block, int face_id, int tag) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s) return -1;
  if (!s->attrs) {
    progress_error("<ATTR> - Face tag not stored - no facet points\n");
    return 1;
  }
  int index = -1;
  if (find_attr_by_code(block, face_id, 121203, &index) != 0) {
    if (add_int_attribute_k_u(block, face_id, 121203, "FACE_SPLIT_LIST", tag, 'k') != 0) {
      progress_error("Error: in malloc/realloc for face_tag_list attr\n");
      return -1;
    }
  } else {
    attribute& a = s->attrs->items[index];
    const int c = a.count;
    if (c == 0 || a.kind != 'i') {
      progress_error("<ATTR> - Error - malloc problem - Zero items in FACE_SPLIT_LIST attr\n");
      return -1;
    }
    attribute_value* grown = c < 32767 ? new (std::nothrow) attribute_value[(size_t)c + 1] : nullptr;
    if (!grown) {
      progress_error("Error: in malloc/realloc for face_tag_list attr\n");
      return -1;
    }
    for (int k = 0; k < c; ++k) grown[k] = a.values[k];
    grown[c].i = tag;
    delete[] a.values;
    a.values = grown;
    a.count = (int16_t)(c + 1);
  }
  if (std::getenv("QVL_DEBUG"))
    progress_error("<ATTR> - Face tag (%d) added as attr to gco face %d (he_id %d, tg_id %d)\n", tag,
                   face_id, s->id, s->second_id);
  return 0;
}
