#pragma once
// An account in the run log of the faults that the kernel's body check (CHCKEN) found in a
// body the solid writer built, tied back to the GCO faces, edges and vertices of the working
// solid, and the decision whether the body is kept all the same.
//
// The tag array is the one create_brep_topology_ps lays out: tags[first_face + k] is the
// tag of the solid's k-th face (face list order, face_count of them), tags[first_edge + k]
// the tag of the edge whose gco id is edge_ids[k] (edge_count of them). Positions and
// lengths read from the kernel are printed in model units (times ps_length_scale).

#include <vector>

#include "gco/block.h"

// Answer of analyse_check_faults_ps for a body that is kept.
constexpr int PS_CHECK_FAULTS_KEEP = 10;

// state_list, entity_list, position_list: the three lists CHCKEN made (fault states;
// entity at fault per fault; per fault the tag of a list of three reals, its position in
// metres), fault_count faults. Reports every fault; returns 10 (keep the body) when every
// fault is a face - face inconsistency or checking problem (13816, 13829, known to be
// raised wrongly), or when a lone inside-out fault (13801) is met on a body of volume 0 or
// more or whose faces NEGENT reversed; else 0. A list that cannot be read (reported) or a
// negative count answers 0.
int analyse_check_faults_ps(int body, int state_list, int entity_list, int position_list,
                            int fault_count, gco_block* block, int solid_id,
                            const std::vector<int>& tags, int first_face, int face_count,
                            int first_edge, int edge_count, const std::vector<int>& edge_ids);

// With DEBUG_PRINT_FACE set: for each solid face whose tag is entity, a dump of the face,
// its surface and its edges' tolerances and vertices near position (metres). Prints only.
void debug_print_fault_face(int entity, const double position[3], gco_block* block,
                            int solid_id, const std::vector<int>& tags, int first_face,
                            int face_count, int first_edge, int edge_count,
                            const std::vector<int>& edge_ids);
