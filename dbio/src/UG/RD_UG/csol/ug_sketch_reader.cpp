/*
 * Builds one GCO sketch record from an NX sketch: it reserves a slot, checks the type, opens the
 * sketch in NX, gathers the ids of its contents and writes the record last. Because the slot is
 * taken first, entities read for the sketch get higher ids than the sketch itself. Once it is
 * taken, a path that ends in failure passes through give_back, and the caller's *count leaves
 * equal to the block's count. A sketch that was opened is terminated on success and failure alike.
 */
#include "dbio/src/UG/RD_UG/csol/ug_sketch_reader.h"

#include <cstdlib>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/ug_sketch_read.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/records/sketch.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_sketch.h"

namespace {

constexpr int kSketchType = 134;

// The variable only has to exist; its value is not looked at.
bool trace_on() { return std::getenv("QVL_DEBUG") != nullptr; }

const char* status_name(int status) {
  switch (status) {
    case 1: return "Not evaluated";
    case 2: return "Under constrained";
    case 3: return "Well constrained";
    case 4: return "Over constrained";
    case 5: return "Inconsistently constrained";
    default: return "Unknown";
  }
}

// Releases the entities of slots [from, block->count) and puts the count back at from.
void give_back(gco_block* block, int from) {
  // With from 10 and a count of 14, slots 10 to 13 are released and reset before the count returns
  // to 10. Ids from that range must not be used afterwards.
  for (int i = from; i < block->count && i < block->capacity; ++i) {
    gco_slot& s = block->slots[i];
    if (s.record || s.header || s.attrs || s.rels) delete_gco_entity(block->slots, i);
    s = gco_slot{};
  }
  block->count = from;
}

// Drops the -1 entries and closes the gaps, so {12, -1, 14} becomes {12, 14}. Positions no longer
// match the tags, which is why dimensions, paired with expressions, are filtered separately.
std::vector<int32_t> valid_ids(const std::vector<int>& ids) {
  std::vector<int32_t> out;
  for (int id : ids)
    if (id >= 0) out.push_back(id);
  return out;
}

}  // namespace

// count is both the slot to use on entry and the next free id on return. name must be a buffer
// large enough for an NX object name; it is emptied first and then serves to open the sketch.
int RD_sketch_UG(gco_block* block, int* count, tag_t sketch, char* name) {
  if (!block || !count || !name || *count < 0) return -1;
  name[0] = '\0';
  const int slot = *count;
  if (slot >= block->capacity && grow_gco_block(block, slot + 1) != 0) {
    progress_error("ERROR : RD_sketch_UG - no slot left for sketch %d\n", static_cast<int>(sketch));
    return -1;
  }
  if (slot >= block->capacity) return -1;
  // Reserves the sketch's slot while it is still empty, so that the readers below append after it.
  block->count = slot + 1;
  *count = block->count;
  int status = 0;
  int type = 0, subtype = 0;
  // The name is asked for only when the type query succeeded, and status keeps the first failure.
  if ((status = report_uf_error("Failure to ask sketch type", UF_OBJ_ask_type_and_subtype(sketch, &type, &subtype))) ||
      (status = report_uf_error("Failure to ask sketch name", UF_OBJ_ask_name(sketch, name)))) {
    give_back(block, slot);
    *count = slot;
    return status;
  }
  // Only subtype 1 is read. Other objects return -1 with the slot given back, before the sketch is
  // opened.
  if (type != kSketchType || subtype != 1) {
    if (type == kSketchType && subtype == 0)
      progress_debug("<FEAT> SKETCH INFO : name %s : Pre-V13 Sketch REJECTED\n", name);
    else if (type == kSketchType && subtype == 2)
      progress_debug("<FEAT> SKETCH INFO : name %s : Extracted Sketch REJECTED\n", name);
    give_back(block, slot);
    *count = slot;
    return -1;
  }
  tag_t active = 0;
  nx_sket_info info;
  int sk_status = 0, needed = 0;
  // Closed again on every path once opened (and only then: another sketch may be active).
  const bool opened = !(status = report_uf_error("Failure to initialize sketch", UF_SKET_initialize_sketch(name, &active)));
  if (opened) {
    if (trace_on())
      progress_debug("<FEAT> SKETCH : (Type %d,%d) Tag = %d Name = %s\n", type, subtype, static_cast<int>(sketch), name);
    status = report_uf_error("Failure to ask sketch info", UF_SKET_ask_sketch_info(sketch, &info));
  }
  if (!status && trace_on()) {
    progress_debug("<FEAT> SKETCH INFO : sub_type %d : name %s : csys_tag %d\n", info.subtype, info.name,
                   static_cast<int>(info.csys_tag));
    for (int r = 0; r < 4; ++r)
      progress_debug("<FEAT> SKETCH INFO : csys : %f : %f : %f\n", info.csys[3 * r], info.csys[3 * r + 1],
                     info.csys[3 * r + 2]);
  }
  if (!status) status = report_uf_error("Failure to ask sketch status", UF_SKET_ask_sketch_status(sketch, &sk_status, &needed));
  if (status) {
    // Only the sketch's own slot is taken at this point, so this just empties it.
    give_back(block, slot);
    *count = slot;
    if (opened) report_uf_error("Failure to terminate sketch", UF_SKET_terminate_sketch());
    return status;
  }
  progress_info("SKETCH %s STATUS : %s - %d constraints required\n", name, status_name(sk_status), needed);
  // Origin from the csys's last three values, then its X and Y axes.
  const double cpln[9] = {info.csys[9], info.csys[10], info.csys[11], info.csys[0], info.csys[1],
                          info.csys[2], info.csys[3], info.csys[4], info.csys[5]};
  std::vector<int> prims, geom_ids, dim_ids, exp_ids, con_ids;
  std::vector<tag_t> geom_tags, expr_tags;
  // The bound is the sketch's own slot, so only primitives read before this sketch are found.
  get_sketch_feature_prims(block, slot, sketch, &prims);
  RD_sketch_geoms_UG(block, sketch, &geom_tags, &geom_ids);
  RD_sketch_dimensions_UG(block, sketch, geom_tags, geom_ids, &dim_ids, &expr_tags);
  // The bound here is the current count, which takes in slots filled since this sketch began.
  get_sketch_expression_ids(block, block->count, expr_tags, &exp_ids);
  // Objects that failed in the earlier reads show up as -1 ids and are filtered below; the
  // constraint status decides whether a record is made.
  status = RD_sketch_constraints_UG(block, sketch, geom_tags, geom_ids, &con_ids);
  // Ids of entities that could not be read are left out (a dimension with its expression).
  std::vector<int32_t> dims, exps;
  for (size_t i = 0; i < dim_ids.size(); ++i)
    if (dim_ids[i] >= 0) {
      dims.push_back(dim_ids[i]);
      // Pushed together with the dimension to keep both lists parallel, even when the expression
      // is -1. dim_ids {20, -1, 22} with exp_ids {5, 6, -1} give dims {20, 22} and exps {5, -1}.
      exps.push_back(i < exp_ids.size() ? exp_ids[i] : -1);
    }
  const std::vector<int32_t> p = valid_ids(prims), g = valid_ids(geom_ids), c = valid_ids(con_ids);
  if (status == 0) {
    gco::sketch* rec = create_sketch(3400, cpln, static_cast<int>(p.size()), p.data(), static_cast<int>(g.size()),
                                     g.data(), static_cast<int>(dims.size()), dims.data(), exps.data(),
                                     static_cast<int>(c.size()), c.data());
    if (!rec) status = -1;
    // Addressed by index at this late point, because the block may have grown while the contents
    // were read.
    block->slots[slot].record = rec;
    if (rec && trace_on()) dump_gco_sketch(rec);
  }
  // Takes back the entities read for the sketch together with its own slot.
  if (status != 0) give_back(block, slot);
  *count = block->count;
  // Reached only with the sketch open; a failure here is reported but does not change the returned
  // status.
  report_uf_error("Failure to terminate sketch", UF_SKET_terminate_sketch());
  return status;
}
