// Material property attributes and B-rep colouring.
#include "geometry/blocks/material_properties.h"

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/material.h"
#include "gco/typed_attributes.h"

namespace {

constexpr int kCodeBase = 99991000;

// Maps a number or a full code to 1-15: both 5 and 99991005 give 5. The bare base is not above
// itself, so it stays as it is and fails the range test, as does 99991016, which gives 16.
int property_number(int number_or_code) {
  const int n = number_or_code > kCodeBase ? number_or_code - kCodeBase : number_or_code;
  return n >= 1 && n <= 15 ? n : -1;
}

// These properties are added as integers and the others as doubles; the reader accepts an integer
// attribute only for these.
bool is_colour(int n) { return (n >= 1 && n <= 4) || n == 10; }

// The cast is unchecked, so T must be the record type that belongs to the type code passed. Null
// for an id outside the block, a missing header or another type.
template <class T>
T* record_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->header->type == type ? static_cast<T*>(s->record) : nullptr;
}

// Adds first and overwrites only when the add answers -2; any other result is ignored.
void give_colour(gco_block* block, int id, int system, int number) {
  if (!gco_slot_at(block, id)) return;
  if (add_colour_attr(block, id, system, number) == -2) set_colour_attr(block, id, system, number);
}

}  // namespace

int get_material_property_value(gco_block* block, int gco_id, double* value, int number_or_code) {
  const int n = property_number(number_or_code);
  if (n < 0 || !value) return -1;
  const attributes* l = slot_attributes(block, gco_id);
  if (!l) return -1;
  const int code = kCodeBase + n;
  int found = -1;
  // The loop runs on after a match, so a later attribute of the same code replaces the value found
  // before it.
  for (int i = 0; l->items && i < l->count; ++i) {
    const attribute& a = l->items[i];
    // The property's value is the second of the pair, so an attribute with a single value cannot
    // count.
    if (a.code != code || a.count < 2 || !a.values) continue;
    if (a.kind == 'i' && is_colour(n)) {
      *value = (double)a.values[1].i;
      found = 0;
    } else if (a.kind == 'd') {
      *value = a.values[1].d;
      found = 0;
    }
  }
  return found;
}

int set_material_property_value(gco_block* block, int gco_id, int first, double value,
                                int number_or_code) {
  const int n = property_number(number_or_code);
  if (n < 0 || !gco_slot_at(block, gco_id)) return -1;
  if (n == 5 && (value < 0.0 || value > 1.0))
    progress_error("Shininess value %g outside GCO range 0.0 - 1.0\n", value);
  const int code = kCodeBase + n;
  int index = -1;
  if (find_attr_by_code(block, gco_id, code, &index) == 0) {
    attribute& a = slot_attributes(block, gco_id)->items[index];
    // Written in the attribute's own kind, so that it reads back as stored.
    if ((a.kind == 'i' || a.kind == 'd') &&
        (a.count >= 2 || resize_attribute_values(block, gco_id, index, 2, a.kind) == 0)) {
      if (a.count < 2) a.count = 2;
      if (a.kind == 'i') {
        a.values[0].i = first;
        a.values[1].i = (int32_t)value;
      } else {
        a.values[0].d = first;
        // A colour is cut to a whole number here too, so 127.9 reads back as 127 whether the
        // attribute holds integers or doubles.
        a.values[1].d = is_colour(n) ? (double)(int32_t)value : value;
      }
      return 0;
    }
  }
  int status;
  if (is_colour(n)) {
    const int32_t v[2] = {first, (int32_t)value};
    status = add_int_arr_attribute_k_u(block, gco_id, code, material_property_name(n), 2, v, 'k');
  } else {
    const double v[2] = {(double)first, value};
    status = add_double_arr_attribute_k_u(block, gco_id, code, material_property_name(n), 2, v, 'k');
  }
  if (status != 0) progress_error("Failed to add attribute to GCO Entity\n");
  return 1;
}

void colour_brep_solid_parts(gco_block* block, int solid_id, int system, int number) {
  gco_slot* s = gco_slot_at(block, solid_id);
  if (!s || !s->header || !s->record ||
      (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID))
    return;
  auto* solid = static_cast<gco::bsolid*>(s->record);
  const int nfaces = bsolid_face_count(solid);
  for (int i = 0; solid->faceid && i < nfaces; ++i) {
    const int fid = solid->faceid[i];
    auto* f = record_of<gco::face>(block, fid, GCO_FACE);
    // A listed id that is not a face is skipped together with its surface and edges, since those
    // ids can only be read from a face record.
    if (!f) continue;
    give_colour(block, fid, system, number);
    give_colour(block, f->surfid, system, number);
    const int uses = face_edge_use_count(f);
    for (int u = 0; f->edgeptr && u < uses; ++u) {
      const int eid = f->edgeptr[u];
      // Entries of zero or below are passed over, so an edge takes its colour from a positive
      // entry only.
      if (eid <= 0) continue;
      give_colour(block, eid, system, number);
      // The slot must really hold an edge before its curve id is read; give_colour then drops a
      // curve id outside the block.
      if (auto* e = record_of<gco::edge>(block, eid, GCO_EDGE)) give_colour(block, e->curvid, system, number);
    }
  }
}

void fill_material_service_hooks(geometry_services_hooks* hooks) {
  if (!hooks) return;
  hooks->get_material_property_attr = get_material_property_value;
  hooks->set_material_property_attr = set_material_property_value;
  hooks->colour_brep_parts = colour_brep_solid_parts;
}
