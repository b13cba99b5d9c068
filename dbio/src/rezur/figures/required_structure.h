#pragma once
// The assembly structure a routed-system run needs: the loose geometry of a part packed
// into named nodes, each a ditto slot and its detail slot appended at the end of the block
// (slot id 1 both; ditto: type 36, layer 0, 'm', 'y', 'y', standalone 'n', identity
// placement, scale 1; detail: type 35, its layer, 'm', 'y', 'y', grouped 'g'; both with a
// TAG of the node name). Members are referred to by slot index and become grouped ('g').
// The block grows as slots are appended.

#include <string>
#include <vector>

#include "gco/block.h"

// Standalone solids of the running pass (slot indexes), emptied at the start of each pass.
extern std::vector<int> standalone_solids;
// Copy of the NFIG file path of the running pass.
extern std::string assembly_nfig_path;

// The pass: figure-instance nodes (equipment, structure; electrical with grouping style 1),
// then the remaining solids, points, wireframe and surfaces per layer; empty dittos
// emptied; equipment and structure dittos named from their details. Returns 1.
int add_required_assembly_structure(gco_block* block, const char* nfig_path, int route_kind, int solid_library);

// Root name of the part: MPARTNAME of the first design entity with a positive id ("root"
// without one), "/_pd" or "\\_pd" cut, cut at its last '.', the text after the last '\\'
// (or, without one, the last '/').
std::string assembly_root_name_of(gco_block* block);
// Fills standalone_solids with the standalone B-rep and open solids (id 0 or more).
void locate_standalone_solids(gco_block* block);
// One node per NFIG-file node with its member entities.
void group_nfig_nodes(gco_block* block);
// One node "<root>_qv_solids" for the solids left in standalone_solids.
void group_standalone_solids(gco_block* block);
// Nodes "<root>_points", "<root>_wireframe" and "<root>_surfaces_on_layer_<n>".
void group_points_wireframe_surfaces(gco_block* block);
// Empties each standalone ditto whose detail has no members and neither EXT_GCO_FILE nor
// EXT_REF_PART (ditto freed, type 0, id 0).
void remove_empty_dittos(gco_block* block);
// Unnamed dittos take their detail's TAG; every other standalone entity becomes grouped.
void name_dittos_from_details(gco_block* block);
// 1 when the NFIG file path is set and the file opens, else 0.
int check_nfig_file();
// Index of the first slot with the id, -1 when none.
int find_slot_by_id(gco_block* block, int id);

// Node builders. index must be the block's count: the slot is filled, counted and its index
// returned; -1 (block unchanged) for another index or when memory runs out.
int add_ditto_slot(gco_block* block, int index, const std::string& name);
int add_detail_slot(gco_block* block, int index, const std::string& name, int layer);
// Sets the ditto's detail reference: 1, or 0 (nothing changed) when an index is not below
// the count or the first slot is not a ditto.
int link_ditto_detail(gco_block* block, int ditto_index, int detail_index);
// The detail's members (slot indexes), each made grouped; nothing for an empty list.
// 0, or -1 when the slot is not a detail (unchanged).
int set_detail_members(gco_block* block, int detail_index, const std::vector<int>& members);
// [in] pairs: name, value, ... Each complete pair becomes a one-value text attribute (code
// 4455, 'u'); a name over 80 characters stops the list with an error. On a detail LAYNUM
// also sets the layer.
void set_detail_attributes(gco_block* block, int index, const std::vector<std::string>& pairs);
void set_ditto_attributes(gco_block* block, int index, const std::vector<std::string>& pairs);

namespace rezur_structure {
// Figure-instance nodes from the NFIG file (the routine of that name; a leading underscore
// is reserved only at global scope).
void _processNfigFile(gco_block* block);
}  // namespace rezur_structure
