/*
 * Serves the JT export with independent helpers that share no state. Those that take a block id
 * look the slot up first and give up when it is missing. The solid copy and the mass sums are
 * built in locals and handed to the caller's output at the very end, so a failure leaves that
 * output as it was. Mass properties run through mprops_sum, which folds in one solid at a time,
 * whether the solids come from a detail's member list or from a scan of the whole block.
 */
#include "jt/geometry/export_prep.h"

#include <cstring>
#include <string>

#include "framework/run_log.h"
#include "framework/string_utils.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/slot_access.h"
#include "gco/records/detail.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "geometry/blocks/mass_properties.h"

// Tests equality only and gives no ordering: a mismatch is -1 whichever text would sort first, so
// it cannot drive a sort.
int util_str_compare_ci(const char* a, const char* b) {
  if (!a || !b) return -1;
  return util_str_equal_ci(a, b) == 1 ? 0 : -1;
}

int copy_fsol_block(gco_block* block, int gco_id, gco_block* out) {
  gco_slot* src = gco_slot_at(block, gco_id);
  if (!src || !src->header || !out) return -1;
  // A solid retyped for tessellated output holds its B-rep record: no facetted solid.
  const int type = src->record ? gco_slot_record_kind(src) : (int)src->header->type;
  if (type != GCO_FSOL && type != GCO_FSOL2) {
    progress_error("Error in copy fsol block - unsupported type %d\n", type);
    return -1;
  }
  // Allocated as an array of one because it becomes the block's slot array; the failure path below
  // releases it with delete[] to match.
  gco_slot* slot = new gco_slot[1];
  slot->id = src->id;
  slot->second_id = src->second_id;
  slot->header = copy_entity_header(&src->header);
  if (src->rels) slot->rels = copy_relations(&src->rels);
  if (check_gco_pointer(GCO_KIND_ATTRIBUTES, &src->attrs) == 0) slot->attrs = copy_attributes(&src->attrs);
  if (type == GCO_FSOL) {
    auto* f = static_cast<gco::fsol*>(src->record);
    slot->record = copy_fsol(&f);
  } else {
    auto* f = static_cast<gco::fsol2*>(src->record);
    slot->record = copy_fsol2(&f);
  }
  // Only the header and the record are essential. Relations or attributes that did not copy are
  // tolerated, and the copy is returned without them.
  if (!slot->header || !slot->record) {
    delete_gco_entity(slot, 0);
    delete[] slot;
    return -1;
  }
  out->slots = slot;
  out->count = 1;
  out->capacity = 1;
  out->aux = -1;
  out->fixed = 0;
  return 0;
}

int mark_expanded_node(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot) return 0;
  if (slot->attrs)
    for (int i = 0; i < slot->attrs->count; ++i)
      if (slot->attrs->items[i].code == EXPAND_NODE_ATTR_CODE) return 0;
  char text[] = "IS_EXPANDED_NODE";
  attribute_value cell;
  cell.t = text;
  attribute_group group;
  group.code = EXPAND_NODE_ATTR_CODE;
  group.flag = ATTR_UNKNOWN;
  group.name = "EXPAND_NODE";
  group.kind = 't';
  group.count = 1;
  group.cells = &cell;
  attributes* marker = create_attributes(1900, 1, &group);
  if (!marker) return 0;
  // Ownership differs between the two ways out: a slot without attributes takes the marker over,
  // while an existing list is merged with it and the marker, still owned here, is freed.
  if (!slot->attrs) {
    slot->attrs = marker;
    return 0;
  }
  modify_attributes(&slot->attrs, 99, &marker);
  free_attributes(&marker);
  return 0;
}

void print_attribute(const attribute& attr, const char* prefix) {
  if (!prefix) prefix = "";
  const char* word;
  switch (attr.kind) {
    case 'c': word = "character attribute"; break;
    case 's': word = "short integer attribute"; break;
    case 'i': word = "integer attribute"; break;
    case 'f': word = "float attribute"; break;
    case 'd': word = "double attribute"; break;
    case 't': word = "text attribute"; break;
    default: word = "undefined attribute"; break;
  }
  progress_info("%sAttribute type %5d %s : %s\n", prefix, attr.code, attr.name, word);
  if (!attr.values) return;
  const char q = '"';
  for (int i = 0; i < attr.count; ++i) {
    const attribute_value& v = attr.values[i];
    const int n = i + 1;
    switch (attr.kind) {
      case 'c': progress_info("%sAttribute item %d %c%c%c\n", prefix, n, q, v.c, q); break;
      case 's': progress_info("%sAttribute item %d %c%d%c\n", prefix, n, q, v.s, q); break;
      case 'i': progress_info("%sAttribute item %d %c%d%c\n", prefix, n, q, v.i, q); break;
      case 'f':
        progress_info("%sAttribute item %d %c%f%c\n", prefix, n, q, static_cast<double>(v.f), q);
        break;
      case 'd': progress_info("%sAttribute item %d %c%f%c\n", prefix, n, q, v.d, q); break;
      case 't': progress_info("%sAttribute item %d %c%s%c\n", prefix, n, q, v.t ? v.t : "", q); break;
      // The kind is the same for all values, so an unknown one ends the listing at the first
      // value.
      default: return;
    }
  }
}

namespace {

struct mprops_sum {
  int solids = 0;
  double volume = 0, area = 0, centre[3] = {0, 0, 0};

  // Keeps the centre as a running mean weighted by volume, mp being volume, area, x, y, z. The
  // first solid's centre is taken as it is, so a lone solid of zero volume still reports one.
  void add(const double mp[5]) {
    volume += mp[0];
    area += mp[1];
    if (solids++ == 0) {
      for (int k = 0; k < 3; ++k) centre[k] = mp[2 + k];
      return;
    }
    // A total volume of zero leaves the centre where it is.
    if (volume == 0) return;
    // The volume already includes this solid. Volume 1 at x = 0 followed by volume 3 at x = 4
    // gives w = 3 / 4 and a centre of x = 3.
    const double w = mp[0] / volume;
    for (int k = 0; k < 3; ++k) centre[k] += (mp[2 + k] - centre[k]) * w;
  }
};

bool is_bsolid(gco_block* block, int id) {
  const gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->header->type == GCO_BSOLID;
}

}  // namespace

int sum_solid_mprops(gco_block* block, int gco_id, double mprops[5]) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !mprops) return -1;
  mprops_sum sum;
  double mp[5];
  if (slot->header->type == GCO_DETAIL) {
    const auto* d = static_cast<const gco::detail*>(slot->record);
    if (!d || d->num_ents < 1 || !d->ent_ids) return -1;
    for (int i = 0; i < d->num_ents; ++i) {
      const int m = d->ent_ids[i];
      // Members that are not B-rep solids, or that have no mass properties, are passed over, so
      // the totals cover just the solids that answered.
      if (is_bsolid(block, m) && get_solid_mprops(block, m, mp) == 0) sum.add(mp);
    }
  } else if (slot->header->type == GCO_DESIGN) {
    for (int i = 0; i < block->count; ++i) {
      const gco_slot& s = block->slots[i];
      if (!s.header || s.header->subordinate != 'n') continue;
      // A ditto ends the sum even after solids were added; the totals are still local, so nothing
      // partial gets out.
      if (s.header->type == GCO_DITTO) return -1;
      if (s.header->type == GCO_BSOLID && get_solid_mprops(block, i, mp) == 0) sum.add(mp);
    }
  } else {
    return -1;
  }
  if (sum.solids == 0) return -1;
  mprops[0] = sum.volume;
  mprops[1] = sum.area;
  for (int k = 0; k < 3; ++k) mprops[2 + k] = sum.centre[k];
  return 0;
}

// For example 0.1 comes back as about 0.1000000015, the value a reader of the file will see.
double jt_single(double v) {
  volatile float f = static_cast<float>(v);
  return f;
}
