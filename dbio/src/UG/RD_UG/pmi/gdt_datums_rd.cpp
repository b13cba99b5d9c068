/*
 * Reads NX datums, their targets and multiple-datum references into the slots of a gco block. The
 * tolerance type decides between a single datum and a group; a group reads the datums it lacks
 * through the single-datum path. Entries refer to each other by slot index, so targets are written
 * before their datum and datums before their group. The block and *count are shared by all steps:
 * *count is the next slot to fill, and a slot's id keeps the NX tag by which a datum is found
 * again.
 */
#include "dbio/src/UG/RD_UG/pmi/gdt_datums_rd.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/gdt_display_instances.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_session.h"

namespace {

bool debug2() {
  const char* v = std::getenv("QVL_DEBUG");
  return v && std::strcmp(v, "2") == 0;
}

void point_of(tag_t point, double out[3]) {
  // The point is zeroed first, so a null tag yields the origin.
  out[0] = out[1] = out[2] = 0.0;
  if (point != NULL_TAG) report_uf_error("UF_CURVE_ask_point_data", UF_CURVE_ask_point_data(point, out));
}

// The gco_id of one target of the datum labelled `label`, or -1 when it makes no entity.
int read_target(tag_t target, const std::string& label, gco_block* block, int* count) {
  // The calls below receive count by pointer and may advance it, so the starting slot is
  // remembered in order to tag it afterwards.
  const int noted = *count;
  double size1 = -1.0, size2 = -1.0;
  double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
  int n = 0;
  int* types = nullptr;
  report_uf_error("UF_GDT_ask_tolerance_types", UF_GDT_ask_tolerance_types(target, &n, &types));
  // The first type alone decides the kind, and it is copied out before the array is freed.
  const int kind = n > 0 && types ? types[0] : -1;
  UF_free(types);
  int number = 0, subtype = -1, code = -1;
  if (kind == 0) {
    nx_gdt_target_point* tp = nullptr;
    report_uf_error("UF_GDT_ask_target_point_parms", UF_GDT_ask_target_point_parms(target, &tp));
    if (!tp) return -1;
    number = tp->number;
    for (int k = 0; k < 3; ++k) p1[k] = tp->position[k];
    UF_GDT_free(UF_GDT_TARGET_POINT, tp);
    // The two numbers go different ways: subtype to the display instances, code to the target's
    // own entry.
    subtype = 2, code = 5207;
  } else if (kind == 1) {
    nx_gdt_target_line* tl = nullptr;
    report_uf_error("UF_GDT_ask_target_line_parms", UF_GDT_ask_target_line_parms(target, &tl));
    if (!tl) return -1;
    number = tl->number;
    point_of(tl->point1, p1);
    point_of(tl->point2, p2);
    UF_GDT_free(UF_GDT_TARGET_LINE, tl);
    subtype = 3, code = 5206;
  } else if (kind == 7 || kind == 8) {
    nx_gdt_target_area* ta = nullptr;
    // Diameter and rectangle targets share one structure, but the query and the constant passed to
    // UF_GDT_free must both match the kind.
    const int s = kind == 7 ? UF_GDT_ask_target_dia_parms(target, &ta) : UF_GDT_ask_target_rect_parms(target, &ta);
    report_uf_error(kind == 7 ? "UF_GDT_ask_target_dia_parms" : "UF_GDT_ask_target_rect_parms", s);
    if (!ta) return -1;
    number = ta->number;
    size1 = ta->size1;
    size2 = ta->size2;
    point_of(ta->point, p1);
    UF_GDT_free(kind == 7 ? UF_GDT_TARGET_DIA : UF_GDT_TARGET_RECT, ta);
    subtype = kind == 7 ? 6 : 5, code = kind == 7 ? 5204 : 5205;
  } else {
    if (kind == 10) {
      nx_gdt_target_cyl* tc = nullptr;
      report_uf_error("UF_GDT_ask_target_cyl_parms", UF_GDT_ask_target_cyl_parms(target, &tc));
      if (tc) UF_GDT_free(UF_GDT_TARGET_CYL, tc);
    }
    return -1;
  }
  // Label "A" with target number 1 gives the name "A1".
  const std::string name = label + std::to_string(number);
  util_gdt_tol_feat_instances(target, block, count, subtype);
  const int id = add_datum_target_dim2(block, count, code, name.c_str(), size1, size2, p1, p2);
  // The tag is written if the remembered slot has a header and its id is still negative, so an id
  // already set there is kept.
  if (id >= 0 && noted < block->count && block->slots[noted].header && block->slots[noted].id < 0)
    block->slots[noted].id = static_cast<int>(target);
  return id;
}

}  // namespace

int read_gdt_datum_ug(tag_t datum, gco_block* block, int* count) {
  if (!block || !count || *count < 0) return -1;
  char* label = nullptr;
  report_uf_error("UF_GDT_ask_label_of_datum", UF_GDT_ask_label_of_datum(datum, &label));
  const std::string name = label ? label : "";
  UF_free(label);
  std::vector<int> faces;
  nx_gdt_feature* parms = nullptr;
  report_uf_error("UF_GDT_ask_feature_parms", UF_GDT_ask_feature_parms(datum, &parms));
  if (parms) {
    // Face tags are stored without their sign, and they are copied because the structure that
    // holds them is freed next.
    for (int i = 0; parms->faces && i < parms->num_faces; ++i) faces.push_back(std::abs(static_cast<int>(parms->faces[i])));
    UF_GDT_free(UF_GDT_FEATURE, parms);
  }
  int ntargets = 0;
  tag_t* targets = nullptr;
  report_uf_error("UF_GDT_ask_targets_of_datum", UF_GDT_ask_targets_of_datum(datum, &ntargets, &targets));
  std::vector<int> target_ids;
  for (int i = 0; targets && i < ntargets; ++i) {
    const int id = read_target(targets[i], name, block, count);
    // A target that made no entity is left out, so the datum refers to existing slots alone.
    if (id >= 0) target_ids.push_back(id);
  }
  UF_free(targets);
  util_gdt_tol_feat_instances(datum, block, count, 1);
  if (*count < block->capacity) {
    // The slot at *count can already hold a record that is not yet counted. It is marked with
    // dim_type 11, the value by which RD_GDT_datum_UG recognises a datum, and gets a header if it
    // has none. The capacity test above keeps the index within the slots.
    gco_slot& pending = block->slots[*count];
    if (pending.record) {
      static_cast<gco::dimension2*>(pending.record)->dim_type = 11;
      if (!pending.header) pending.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    }
  }
  const int id = add_datum_feature_dim2(block, count, faces.data(), static_cast<int>(faces.size()), name.c_str(),
                                        static_cast<int>(target_ids.size()), target_ids.data());
  // Storing the datum's tag here lets a later group reuse this entry.
  if (id >= 0) block->slots[id].id = static_cast<int>(datum);
  return id;
}

int RD_GDT_datum_UG(tag_t object, gco_block* block, int* count) {
  const bool debug = debug2();
  if (debug) progress_info("DEBG : Begin RD_GDT_datum_UG\n");
  if (!block || !count || *count < 0) return -1;
  int n = 0;
  int* types = nullptr;
  report_uf_error("UF_GDT_ask_tolerance_types", UF_GDT_ask_tolerance_types(object, &n, &types));
  int kind = -1;
  // If both types occur, the last one in the list wins.
  for (int i = 0; types && i < n; ++i)
    if (types[i] == 3 || types[i] == 4) kind = types[i];
  UF_free(types);
  if (kind < 0) {
    if (debug) progress_info("DEBG : End RD_GDT_datum_UG [-1]\n");
    return -1;
  }
  int result = -1;
  if (kind == 3) {
    result = read_gdt_datum_ug(object, block, count);
  } else {
    int nd = 0, flag = 0;
    tag_t* datums = nullptr;
    report_uf_error("UF_GDT_ask_datum_multiple_parms", UF_GDT_ask_datum_multiple_parms(object, &nd, &datums, &flag));
    std::vector<int32_t> ids;
    for (int i = 0; datums && i < nd; ++i) {
      int found = -1;
      // Slots filled earlier are searched first, so a datum used by several groups, or listed
      // twice in one, is not read again. The header type is checked before the cast because the
      // record pointer carries no type of its own.
      for (int s = 0; s < *count && s < block->count && found < 0; ++s) {
        const gco_slot& slot = block->slots[s];
        if (slot.id == static_cast<int>(datums[i]) && slot.header && slot.header->type == GCO_DIMENSION2 &&
            slot.record && static_cast<const gco::dimension2*>(slot.record)->dim_type == 11)
          found = s;
      }
      if (found < 0) found = read_gdt_datum_ug(datums[i], block, count);
      // A datum that cannot be read is skipped, and the group is still made from the others.
      if (found >= 0) ids.push_back(found);
    }
    UF_free(datums);
    // The block grows by just the shortfall: with *count and capacity both 8 it asks for 1. The
    // slot reference is taken afterwards, since growth that moved the slots would leave it
    // dangling.
    if (*count >= block->capacity && grow_gco_block(block, *count + 1 - block->capacity) != 0) return -1;
    gco_slot& slot = block->slots[*count];
    if (slot.record) {
      gco::dimension2* stale = static_cast<gco::dimension2*>(slot.record);
      // A leftover record without a header is taken to be a dimension2.
      if (!slot.header || slot.header->type == GCO_DIMENSION2) free_dimension2(&stale);
      slot.record = nullptr;
    }
    if (slot.header) free_entity_header(&slot.header);
    slot.record = create_detail(2701, static_cast<int>(ids.size()), ids.data());
    slot.header = create_entity_header(600, GCO_GROUP, 0, 'm', 'y', 'y', 'g');
    slot.id = static_cast<int>(object);
    // The result is the group's own index, taken before the increment. The block's count is then
    // raised if it lags behind, but not lowered.
    result = (*count)++;
    if (block->count < *count) block->count = *count;
  }
  if (debug) progress_info("DEBG : End RD_GDT_datum_UG [0]\n");
  return result;
}
