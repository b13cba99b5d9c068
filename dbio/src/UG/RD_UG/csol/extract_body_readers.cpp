// Copied bodies placed as dittos of the detail that holds them: EXTRACT_BODY, PROMOTION and
// LINKED_BODY features.
#include <string>

#include "dbio/src/UG/RD_UG/csol/body_feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/extract_body_list.h"
#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/ditto.h"
#include "platform/nxopen/uf_assemblies.h"

namespace {

// The ditto of the body copied by feat[index]; promotion says which kind. See the header.
int place_copied_body(bool promotion, tag_t body, tag_t tag, int layer, int index, feat_struc* feat,
                      gco_slot* slots, int* next_gco_id, int capacity) {
  const char* word = promotion ? "PROMOTION" : "EXTRACT_BODY";
  const char* name = feat ? feat[index].fname : "";
  // The entry must have been made by the scan over the body's feature list; this reader does not
  // create one.
  ug_extract_body* entry = find_extract_body_entry(tag);
  if (!entry) {
    progress_debug("<FEAT> - Error - %s '%s' not yet processed\n", word, name);
    return -1;
  }
  int detail = -1;
  // The detail is looked up by tool_ref, the copied body, so references must be resolved before
  // this runs. The first record with that body decides, even if it has no detail yet.
  const int tool = feat ? feat[index].tool_ref : 0;
  for (const ug_part_struc& p : ug_read_state.part_struc)
    if (p.body_tag == tool) {
      detail = p.gco_detail_id;
      break;
    }
  if (detail == -1) {
    progress_info("No matching detail id\n");
    return -1;
  }
  if (feature_trace_on()) {
    progress_debug("<FEAT> - %s '%s' is gco detail %d\n", word, name, entry->detail_id);
    progress_debug("<FEAT> - processing body id %d\n", static_cast<int>(body));
    progress_debug("<FEAT> - detail_id %d\n", detail);
  }
  // An EXTRACT_BODY needs the detail id its entry got when the parent was built, although the
  // ditto below refers to the one found in part_struc. A promotion has no such condition and takes
  // over the id found.
  if (!promotion && entry->detail_id == -1) {
    progress_debug("<FEAT> - Error - No gco detail id for EXTRACT_BODY '%s'\n", name);
    return -1;
  }
  if (promotion && entry->detail_id == -1) entry->detail_id = detail;
  // The ditto names its detail by slot: only a detail slot of the block will do.
  if (detail < 0 || detail >= *next_gco_id || !slots[detail].header || slots[detail].header->type != GCO_DETAIL) {
    progress_error("<FEAT> - ERROR - detail %d of %s '%s' is no detail of the block\n", detail, word, name);
    return -1;
  }
  // Tested before anything is written, so a full block keeps its slots and its count.
  if (*next_gco_id >= capacity) {
    progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
    return -1;
  }
  // The ditto's slot id is the body's tag unless an occurrence of it is known. If body 500 is a
  // prototype and the solid table lists body 730 with prototype 500, the id becomes 730.
  int id = static_cast<int>(body);
  if (!promotion && UF_ASSEM_is_occurrence(body) != 1) {
    if (feature_trace_on()) {
      progress_debug("<FEAT> - Body %d is NOT an occurrence\n", static_cast<int>(body));
      int occs = 0;
      for (const ug_solid_entry& s : solid_table.entries) occs += s.prototype != 0;
      progress_debug("<FEAT> - No of sols = %d, num of sol occurences = %d\n",
                     static_cast<int>(solid_table.entries.size()), occs);
      for (size_t i = 0; i < solid_table.entries.size(); ++i)
        progress_debug("<FEAT> - solids[%d].sol_list = %d, solids[%d].sol_occ_list = %d\n", static_cast<int>(i),
                       static_cast<int>(solid_table.entries[i].body), static_cast<int>(i),
                       static_cast<int>(solid_table.entries[i].prototype));
    }
    // The first entry with this prototype ends the search; if its own body tag is zero, the
    // prototype's tag stays.
    for (const ug_solid_entry& s : solid_table.entries)
      if (s.prototype == body) {
        if (s.body) {
          id = static_cast<int>(s.body);
          if (feature_trace_on())
            progress_debug("<FEAT> - Body %d has occ %d\n", static_cast<int>(body), static_cast<int>(s.body));
        }
        break;
      }
  }
  // Nine numbers of an identity matrix and three zeros of offset: the copy lies exactly where the
  // detail's geometry does.
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const int at = *next_gco_id;
  gco_slot& s = slots[at];
  s.record = create_ditto(2710, detail, 1.0, identity);
  s.header = create_entity_header(600, GCO_DITTO, layer, 'm', 'y', 'y', 'g');
  s.id = id;
  if (feature_trace_on()) progress_debug("Ditto created at gco id %d, referencing detail %d\n", at, detail);
  // Only a promotion records its ditto in the entry here; for an EXTRACT_BODY ditto_id is left as
  // it was.
  if (promotion) entry->ditto_id = at;
  // In single feature mode the feature table is not told about the slot, though the ditto is still
  // made.
  if (feat && !single_feature_mode) feat[index].gco_id = at;
  // Raised last, when the slot is complete, so the count covers filled slots only.
  ++*next_gco_id;
  return 0;
}

}  // namespace

// Fails with -1 unless the entry already has a detail id, so the parent's detail must be built
// first. The unnamed argument is not used.
int get_extract_body_info(tag_t body, tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots,
                          int* next_gco_id, int capacity) {
  return place_copied_body(false, body, tag, layer, index, feat, slots, next_gco_id, capacity);
}

// Differs from the EXTRACT_BODY reader in three ways: a missing detail id in the entry is filled
// in, the occurrence search is skipped so the slot id is always the body's own tag, and the ditto
// is noted in the entry.
int get_promotion_info(tag_t body, tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots,
                       int* next_gco_id, int capacity) {
  return place_copied_body(true, body, tag, layer, index, feat, slots, next_gco_id, capacity);
}
