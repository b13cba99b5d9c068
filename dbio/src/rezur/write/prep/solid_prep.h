#pragma once
// B-rep solids before the REZUR write: the check a solid must pass to be written as a solid,
// its break-up into one open solid ("tsurf") per valid face when it cannot be, and the C0
// preparation of the prep_sols option. solid_id is a gco id (slot index).

struct gco_block;

namespace rezur_write {

// Every face of the solid whose slot id is not -9999 becomes an open solid (type 27) of its
// own, appended at the end of the block: at base n the open solid, at n + 1 a copy of the
// face, at n + 2 a copy of its surface, then copies of its edges and vertices (ids kept, the
// curves shared). Slots are taken through grow_gco_block. A solid of one shell with one face
// is left alone. 0; -1 after "Error trying to copy surface id %d for face id %d" or when memory
// runs out (the face being split leaves nothing behind; open solids made before stay).
int split_solid_to_tsurfs_4x(gco_block* block, int solid_id);

// Pole splits of the faces on surfaces of revolution of a conic (their problem count when
// any), else the face validation of the solid. 0 when the solid can be written as one.
int check_solid_4x(gco_block* block, int solid_id);

// The C0 preparation of the solid's faces, vertices and edge curves (pole splits, edge data,
// face splits at C0 knot lines, edge division at multiple knots). [out] *changed: 1 when
// faces or slots were added. 0, or the first failure's code.
int prepare_brep_solid_4x(gco_block* block, int solid_id, int* changed);

}  // namespace rezur_write
