#pragma once
// Where the JT B-rep writers record what they wrote: the run's part mapping table (kept by
// the structure writer) and its selection sets (kept by the PMI side). Both live in layers
// above this one, which connect them here when a run's tables are made; while nothing is
// connected, nothing is recorded.

struct attributes;
struct gco_block;
class JtkMaterial;

struct jt_recorders_rec {
  // Adds the pair (he_id, JT node id of the part or assembly that holds the entity).
  void (*add_mapping_pair)(int he_id, int node_id) = nullptr;
  // Adds the entity (JT id, member kind 48 edge / 49 face / 50 body, node id) to the sets
  // its SELECTION_SET attributes name.
  int (*add_to_selection_sets)(const attributes* attrs, int entity_id, int kind, int node_id) = nullptr;
  // [out] the JT material of the face's appearance, null for none (the face record given).
  // 0, or -1 when it cannot be made.
  int (*face_material)(gco_block* block, int face_id, JtkMaterial** material, const void* face) = nullptr;
};
extern jt_recorders_rec jt_recorders;

// A written face or edge: its selection sets, then, unless disable_part_mapping_table is
// given, the pair (he_id, node id).
void record_written_entity(const attributes* attrs, int he_id, int kind, int node_id);

// The records a conversion replaced while min_memory_off asks to keep them: they stay
// allocated, reachable, until free_kept_gco_records (the start of the next run's tables,
// tests).
void keep_replaced_record(int type, void* record);
int kept_gco_record_count();
void* kept_gco_record(int index);
void free_kept_gco_records();
