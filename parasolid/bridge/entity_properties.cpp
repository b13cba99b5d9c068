/*
 * Looks up a solid's row in the run-wide property table and logs the outcome of each entity
 * written, with the table and its mode held as globals that one reset clears.
 */
#include "parasolid/bridge/entity_properties.h"

#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

int entity_property_mode = 0;
std::vector<entity_property_row> entity_property_table;

int find_entity_property_index(int slot_id) {
  for (size_t i = 0; i < entity_property_table.size(); ++i) {
    const int id = entity_property_table[i].solid.slot_id;
    // With solid ids 12, 0, 15 a search for 15 gives -1, as does a search for 0.
    if (id <= 0) break;
    if (id == slot_id) return static_cast<int>(i);
  }
  return -1;
}

void write_gco_tag_map_line(int gco_id, int slot_id, int tag, int status, const char* kind) {
  std::string& label = translator_identity_record.source_id_label;
  // The messages were sized for a label of at most 19 characters.
  if (label.size() > 19) label.clear();
  if (kind == nullptr) kind = "";

  if (ps_bridge_options.gco_tag_map) {
    // The switch is saved and put back after the line, so later messages keep the user's setting;
    // a return added in between would have to restore it too.
    const int info = progress_log.info;
    progress_log.info = 1;
    if (tag > 0)
      progress_info("GCO_TAG_MAP [%s] : GCO Id [%d] HeId [%d] PS Tag [%d]\n", kind, gco_id, slot_id,
                    tag);
    else
      progress_info("GCO_TAG_MAP [%s] : GCO Id [%d] HeId [%d] PS Tag [??]\n", kind, gco_id,
                    slot_id);
    progress_log.info = info;
  }

  // Status goes before tag: a nonzero status gives the error line even with a positive tag.
  if (status != 0) {
    progress_error("Error in Parasolids write on gco id %d %s %d type %s\n", gco_id, label.c_str(),
                   slot_id, kind);
  } else if (tag > 0) {
    progress_write("INFO : gco id %d %s %d Parasolids tag %d ", gco_id, label.c_str(), slot_id,
                   tag);
    progress_blank("    ent type %s\n", kind);
  }
}

void reset_entity_property_state() {
  entity_property_mode = 0;
  entity_property_table.clear();
}
