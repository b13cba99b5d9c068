#pragma once
// What the solid readers take from a native REZUR solid record (type 91) besides its
// faces: its face list, the exclusion of the hidden-line "limb" entities stored with it,
// its mass-property entity and values, and the figure entity of an electrical routed
// solid.
//
// The entity map is the reader's (entity number -> GCO id, -1 unread, 0 excluded); a
// number outside it is ignored. Property sub-records are 2304s: a code word, then values.
// Routines leave the model realm selected.

#include <vector>

#include "gco/block.h"

// List codes of the solid's property sub-records, as signed 16-bit words.
constexpr int kListMassProps = -23296;   // 0xA500
constexpr int kListMassProps2 = -23294;  // 0xA502
constexpr int kListFigure = -24577;      // 0x9FFF

// Face list of the open solid record: from its 1248 header, per shell the next 2304 of
// code 0xA014, all values appended in shell order (as read; the caller bounds them).
// Under kwq the remaining 0xA02E and 0xA02F lists exclude (map entry 0) the entities they
// name, values read as hlr_limb_removal_4x reads them. [out] faces. 0, or -1 (faces
// emptied) when the header is missing or a shell's list has another code.
int rd_solid_face_list_4x(std::vector<int>& faces, std::vector<int>& map);

// Limb removal of solid `entity` (its record is opened here and is open again, on its
// first sub-record, at the end): every value above 0 of its 0xA02E lists (double: the
// 32-bit words after the first word; single: the 16-bit words after the code word) is
// looked at in ascending order: an unreadable record gets map entry 0; a curve (REZUR 3,
// 5-9, 12, 70) 0, or -1 under wireframe_edges; anything else "Error in hlr limb removal
// for miptr %d (%s)" (the dimension's name or "Unknown type %d"), -1 and the read error
// flag. Returns 0.
int hlr_limb_removal_4x(int entity, std::vector<int>& map);

// From the cursor, the first 2304 of code 0xA500 or 0xA502: its first value (double: a
// sub-record of 4 or 5 words, else -1). Returns the entity number, or -1 when none.
int find_mass_props_entity_4x();

// Mass-property entity n (REZUR type 75 with a 2912): when the 2912's first word is above
// 1, [out] values[0] the first real of 2976, values[1] of 3008, values[2..4] the first
// point of 1056 (those present); otherwise values stay as given. 0, or -1 (untouched).
int rd_mass_props_4x(int entity, double values[5]);

// For an electrical routed solid: the last positive value of the 0x9FFF properties of
// solid `entity` becomes attribute "SOLID_NFIG_MIPTR" (code 130111, flag 'u', one
// integer) of the slot, appended to its list. 0 (also when there is none), or -1 when the
// record cannot be opened or the attribute cannot be added.
int add_solid_nfig_miptr_attr(int entity, gco_block* block, int slot);

// ---- solids once read (slots hold GCO ids) ---------------------------------------------

// Topology check of the B-rep or open solid in slot (nothing for any other slot): the
// solid is invalid when a face, an edge of a face or a face's surface has been removed
// (or lies outside the block), when a loop's uses do not run vertex to vertex round the
// loop ("Error in face miptr %d edge-vertex connectivity"; uses without an edge are not
// followed), or when an edge does not name the face as one of its faces ("Error in face
// miptr %d edge-face relationship"). An invalid solid is reported ("Error in solid miptr
// %d - solid not valid - deleted"), marked removed with everything it uses and the read
// error flag set. Returns 0.
int check_solid_topology(gco_block* block, int slot);
// The same check, quiet and changing nothing: 1 when the solid in slot holds together (or
// slot holds no solid), 0 when check_solid_topology would delete it.
int solid_topology_holds(gco_block* block, int slot);

// A B-rep solid in slot with more than one shell ("Warning : solid miptr %d has separate
// shells via \"UNION SOLID JOIN\"", warning flag): every shell after the first becomes a
// new solid at the end of the block (the solid's id, copies of its header and attributes,
// its complete flag, that shell's faces), owner of those faces and of the vertices of
// their edges; the solid keeps its first shell. Summary line "solid miptr %d, gco id %d -
// %d new solids created from shells" (or "1 new solid created"). [out] *next_slot the
// block's count afterwards. 0 (also for a solid of one shell), or -1 when a copy or a
// record cannot be made (the solids made so far stay, the solid keeps the shells not yet
// split off).
int split_union_solid_join(gco_block* block, int slot, int* next_slot);
