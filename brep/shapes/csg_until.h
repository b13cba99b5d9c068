#pragma once
// Until operations of CSG histories, rewritten for the NX feature writer: a primitive run
// up to limiting faces, planes or surfaces, whose result a later boolean combines with the
// body. A limited cylinder subtracted right after its Until, up to a face on a plane
// square to its axis, becomes a hole (Until and Subtract merge into one Add Hole); any
// other limited cylinder becomes a Prism (convert_cylinder_to_extrusion); a Prism limited
// by faces is used by its boolean directly and its Until goes.
//
// Operations are triples (code, operand 1, operand 2); an operand above 0 is a gco_id, -k
// the result of operation k (from 1). Codes met: 3 Subtract (body, tool), 20 Until
// (operand 1 the limited primitive), 100 Add Hole (body, hole). When an operation goes,
// the later ones move down with their oper_ids entry, every reference to a later result
// follows its operation, and a reference to the removed result names what replaced it
// (the Add Hole, or the Prism itself), so every operand still names an earlier operation
// or an entity. The limits are the primitive's feature_info face list (n_faces, face_ids);
// a face stands for its surface.
//
// Diagnostics ("<FEAT> : ..." lines and time stamps) go to the DEBUG printer when diag is 1.

#include "gco/block.h"

// Every CSG solid (type 30) of the block in slot order. Returns the status of the last
// convert_until_operations call, 0 when the block has none.
int convert_csg_untils(gco_block* block, int diag);

// The history of the CSG solid `csol_id`, walked from its first operation: an Until of a
// Cylinder or Prism primitive is rewritten as above; the walk ends at an Until whose result
// no later operation uses, or whose consumer has code -1. Returns 0; -1 for an id that
// names no CSG solid, or when the block cannot grow by 2n slots ("ERROR : unable to extend
// storage - no memory\n"; history unchanged); else the status of the last
// convert_cylinder_to_extrusion (a failed one leaves its cylinder and its Until as they
// were; the walk goes on).
int convert_until_operations(gco_block* block, int csol_id, int diag);
