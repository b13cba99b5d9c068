#pragma once
// Run-wide entity-property state of the writers and the tag-map line that reports every GCO
// entity that became a kernel entity. The source identifier label the messages print is
// translator_identity_record.source_id_label (framework/run_state.h).

#include <vector>

// On only in the JT translator: writers then carry a solid's row of entity_property_table
// into the attributes they attach (else they hand on row -1).
extern int entity_property_mode;

// One entry of the entity-property table: a GCO id and a slot (header) id, whether the id
// has been handed out once, and the replacement ids handed out after that.
struct entity_property_entry {
  int gco_id = 0;
  int slot_id = 0;
  int used = 0;
  std::vector<int> new_ids;
};

// One row per solid: the solid's own entry, then its face and edge entries.
struct entity_property_row {
  entity_property_entry solid;
  std::vector<entity_property_entry> faces;
  std::vector<entity_property_entry> edges;
};

// Built and owned by the JT translator; empty when absent. The table ends at the first row
// whose solid slot id is 0 or less.
extern std::vector<entity_property_row> entity_property_table;

// Index of the first row whose solid slot id equals slot_id; -1 when the table is empty or
// the id is not found before its end.
int find_entity_property_index(int slot_id);

// Reports a GCO entity written to the kernel. A source_id_label longer than 19 characters is
// emptied first (for the rest of the run). With gco_tag_map on, a "GCO_TAG_MAP" line is
// written through the information printer even when information messages are off ("PS Tag
// [??]" for a tag of 0 or less). A nonzero status is reported as an error; otherwise a
// positive tag gets its "INFO : gco id ..." line. kind: the curve, surface or body kind word.
void write_gco_tag_map_line(int gco_id, int slot_id, int tag, int status, const char* kind);

// Sets entity_property_mode off and empties the table (tests, start of a run).
void reset_entity_property_state();
