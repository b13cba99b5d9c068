/*
 * Reads the displayed part's expressions and sketches through NX and appends them as GCO slots,
 * each with a record, a header and the object's tag as slot id. Both readers fill the caller's
 * slot array at a cursor, *next_gco_id, which names the next free slot. An expression's record is
 * built here directly, while a sketch is handed to RD_sketch_UG, which moves the cursor itself.
 */
#include "dbio/src/UG/RD_UG/csol/smart_part_reads.h"

#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/csol/ug_sketch_reader.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/expression.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"

namespace {

bool debugging() { return ug_read_state.debug || std::getenv("QVL_DEBUG") != nullptr; }

entity_header* smart_header(int type) { return create_entity_header(600, type, 0, 'm', 'y', 'y', 'n'); }

}  // namespace

// The cursor moves at the end of each pass, after the slot is filled, so a stop midway leaves the
// finished slots in place and the cursor just past them.
int RD_expressions_UG(gco_slot* slots, int capacity, int* next_gco_id) {
  if (!slots || !next_gco_id) return -1;
  const tag_t part = UF_PART_ask_display_part();
  int n = 0;
  tag_t* exps = nullptr;
  int status = UF_MODL_ask_exps_of_part(part, &n, &exps);
  if (status != 0) {
    report_uf_error("Getting expressions of part", status);
    UF_free(exps);
    return status;
  }
  for (int i = 0; i < n; ++i) {
    const tag_t e = exps[i];
    char* text = nullptr;
    double value = 0.0;
    status = report_uf_error("Getting expression tag string", UF_MODL_ask_exp_tag_string(e, &text));
    if (status == 0) status = report_uf_error("Getting expression value", UF_MODL_ask_exp_tag_value(e, &value));
    // Tested once an expression needs the slot, so a block that the last expression fills exactly
    // is no error: with capacity 10 a cursor at 9 still fits, one at 10 fails.
    if (status == 0 && (*next_gco_id < 0 || *next_gco_id >= capacity)) {
      progress_error("<FEAT> - Error - no slot left for expression %d\n", static_cast<int>(e));
      status = -1;
    }
    if (status != 0) {
      UF_free(text);
      break;
    }
    progress_debug("<FEAT> EXPRESSION : tag = %d string = '%s' value = %f\n", static_cast<int>(e), text ? text : "",
                   value);
    const int at = *next_gco_id;
    gco_slot& s = slots[at];
    s.record = create_expression(3600, 0, text ? text : "", value, -1e20, 1e20);
    s.header = smart_header(GCO_EXPRESSION);
    s.id = static_cast<int>(e);
    s.second_id = 0;
    UF_free(text);
    if (debugging()) {
      dump_gco_expression(static_cast<const gco::expression*>(s.record));
      dump_gco_header(s.header);
    }
    progress_read("expression NX id %d processed - gco id %d\n", static_cast<int>(e), at);
    *next_gco_id = at + 1;
  }
  UF_free(exps);
  return status;
}

int RD_sketches_UG(gco_slot* slots, int capacity, int* next_gco_id) {
  if (!slots || !next_gco_id) return -1;
  const tag_t part = UF_PART_ask_display_part();
  if (part == NULL_TAG) return 0;
  int result = 0;
  // NX takes the previous tag and gives back the next one; NULL_TAG both starts and ends the
  // cycle.
  for (tag_t sketch = NULL_TAG;;) {
    const int s = UF_OBJ_cycle_objs_in_part(part, UF_sketch_type, &sketch);
    if (s != 0) {
      result = report_uf_error("Failure to cycle sketches", s);
      break;
    }
    if (sketch == NULL_TAG) break;
    // The prototype is read with its own part.
    if (ug_read_state.ditto && UF_ASSEM_is_occurrence(sketch)) continue;
    gco_block view = fixed_block_view(slots, *next_gco_id, capacity);
    // Kept because the reader moves the cursor past every slot it takes, while the sketch itself
    // sits in the first of them.
    const int at = *next_gco_id;
    char name[NXK_TEXT_BUFSIZE] = {};
    result = RD_sketch_UG(&view, next_gco_id, sketch, name);
    if (result != 0) continue;
    gco_slot& slot = slots[at];
    if (!slot.header) slot.header = smart_header(GCO_SKETCH);
    slot.id = static_cast<int>(sketch);
    slot.second_id = 0;
    // Built anew, since the first view carries the count from before the sketch was read.
    gco_block read = fixed_block_view(slots, *next_gco_id, capacity);
    if (name[0]) add_tag_attr(&read, at, name);
    log_processed_ug_entity(sketch, 0, "sketch", at, 0);
  }
  return result;
}
