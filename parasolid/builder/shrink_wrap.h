#pragma once
// Shrink wrapping of B-rep solids before JT output: the small holes of a solid close. A hole
// is the ring of wall faces that starts at an inner loop of a face and runs into the
// material; the face loses the loop and the walls go. Holes of the hole limit's size or more
// and openings that run outward (bosses) stay, as solids of their own. In the hole-tag modes
// (tess_options.tag_holes) the solid is left alone and a green point marks each hole.
//
// All topology work happens on a compact copy of the solid (copy_brep_block); the result is
// copied to the end of the block and the solid's old slot is removed (id -1). New slots come
// from find_free_slot at the block's count, which grows the block: slot pointers taken
// before a call that adds an entity are stale after it.
//
// Hole limit L: -1 when QV_LIMIT_HOLE_SIZE_OFF is set, else max(10, faces / 5). Strip value:
// brep_options.strip_val (used when above 0). Parent detail: prep_pass_state.
//
// Results of the wrap routines: [out] *count the number of solids that replace the solid (0
// unchanged, -1 removed); *list a new[] array of their gco_ids in slot order (null when
// none), owned by the caller.

#include "gco/block.h"

// A solid of several shells: every shell after the first becomes a B-rep solid of its own
// (its faces and vertices name it), then each is wrapped as a shell. Returns 0; -1 after
// "Memory allocation error", "Error: Unable to copy solid gco %d to local block" or "Error:
// Unable to copy shrink wrapped solids to original block" (the block as it was).
int shrink_wrap_solid(gco_block* block, int solid, int* count, int** list);

// One shell (the solid's first). Returns 0 (also when the solid has no inner loop: nothing
// is copied, count 0); -1 after a copy failure, a surface that cannot be evaluated at a hole
// ("Error: Unable to evaluate surface for Face gco %d") or a failed copy back, with the
// block as it was.
int shrink_wrap_shell(gco_block* block, int solid, int* count, int** list);

// A new open solid (header type 27, a B-rep solid record, complet 1, one shell of the
// faces) in the block's next free
// slot, with source's header layer, subordinate flag and slot id; the faces and the vertices
// of their uses name it. [out] *new_id. 0, or -1 ("Memory allocation error") with nothing
// added.
int make_solid_from_faces(gco_block* block, int source, const int* faces, int count,
                          int* new_id);

// Open (type 27, complet 1) when an edge of a positive use of any face has fewer than two
// faces, else closed (type 26, complet 0); the header type follows, the record stays a
// B-rep solid record (type 26) as the GCO file writer takes it. 0, or -1 when the slot
// holds no B-rep or open solid.
int classify_solid_open_closed(gco_block* block, int solid);

// A green hole point (COLOUR 100 / 0x00FF00, TAG "Hole-Location-%d" from the shrink wrap's
// own counter) at xyz. Returns its gco_id, or -1 when the block cannot grow.
int add_hole_point(gco_block* block, const double xyz[3]);

// Appends the point to the member list of prep_pass_state.parent_detail and marks it 'g';
// nothing when that is -1, not a detail or group, or has no members. 0, or -1 when memory
// runs out.
int add_to_parent_detail(gco_block* block, int point);

// Hole limit for a solid of `faces` faces (see above).
int shrink_wrap_hole_limit(int faces);
