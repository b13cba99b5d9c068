#pragma once
// The NX read's root (RD_part_UG): the size rule of its block and the stages it runs, through
// a table tests may change. What it keeps for the whole read (the input part's name, the
// model extents, the work view) is in session/ug_read_state.h.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drawings/ug_kanji_patterns.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"


// Slots of the block for the weighted count n: n times 100 below 100, 10 below 2000, 5 below
// 10000, 4 below 25000, 3 below 50000, 2 below 100000, else 1.
int ug_block_capacity(int n);

// The stages the root calls. Each points at the routine of that name; tests put their own in
// place and call reset_rd_part_ug_stages afterwards.
struct rd_part_ug_stage_table {
  int (*collect_valid_refsets)(tag_t part);
  int (*build_solid_table)(tag_t part, int listed_solids, int* n);
  int (*process_assembly_struct)(tag_t part_occ, gco_block* block, int* used, const char* refset_name);
  int (*upload_tdp)(const char* input_part, const char* output_name);
  int (*apply_ref_set_transforms)(gco_block* block);
  int (*process_assembly_tag)(const char* part_file, tag_t part_occ, tag_t parent_tag, int* capacity,
                              gco_slot** slots, int* used, const char* refset_name,
                              const char* arrangement_name, tag_t arrangement_tag);
  int (*read_ug_gco)(gco_block* block, tag_t* tags, int count, const char* part_name);
  int (*read_drawings)(gco_block* block, int* used);
  int (*read_pattern_parts)(gco_block* block, int* used, const std::vector<pattern_record>& patterns);
  int (*process_pmi_cutting_plane_symbols)(gco_block* items, int* top, int first_view_slot);
  int (*process_3d_view_dep_ents)(gco_block* items, int first_view_slot, int top);
  int (*print_view_vis_bitmask)(gco_block* items, int slot);
  int (*mark_exploded_dittos)(gco_block* block, int first_view_slot);
  int (*add_pmi_datum_attributes)(gco_block* items, int start, int end);
  int (*explode_details)(gco_block* block);
};
extern rd_part_ug_stage_table rd_part_ug_stages;
void reset_rd_part_ug_stages();

// Empties the solid lists of the body readers (ug_solid_lists).
void reset_rd_part_ug_solid_lists();
