#pragma once
// Open solids built in NX's own Parasolid session: the bridge makes sheet or solid bodies
// from the solid's faces in a fresh partition, each becomes an NX body that is merged,
// checked and healed, named, coloured (whole, or face by face from the kernel colour
// attribute), reported and tied back to the GCO faces and edges.

#include <string>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// With the run's consistency check: the body's faults before and after healing it with
// tolerance heal_tol (part units) and the heal states, to the debug printer.
void check_and_heal_body_ug(tag_t body, double heal_tol);
// Names body i of a solid: the cleaned TAG `base`, with "#i" from the second body on, 128
// characters at most; "ENT<tag>" when base is empty or NX refuses the name.
void name_body_ug(tag_t body, const std::string& base, int i);

// Colours each face of body from its kernel colour attribute (NX's closest colour);
// [in/out] uncoloured counts the faces without one.
void colour_faces_from_attrs_ug(tag_t body, int* uncoloured);

// Room reserved for the bodies of one open solid, by the slots in use: 20000 up to 999,
// 10 n up to 9999, 2 n up to 49999, else n. The lists grow past it when a solid needs more.
int open_solid_list_capacity(int count);

// Writes open solid gco_id (count: slots in use). [out] tag: the NX body that stands for
// it (also its tg_id); with two or more bodies the slot gains QV_ATTR_MULT_BODIES_CREATED
// (20190226) holding every body's NX tag in kernel order, 0 for a body that gave none.
// 0, or -1 after a reported failure (write status set). Switches create_wire off for the
// rest of the run.
int wr_open_solid_ug(gco_block* block, int count, int gco_id, tag_t* tag);
// The same as an entity writer of the dispatch.
int wr_open_solid_ug(const ug_entity_call& call, tag_t* tag);
