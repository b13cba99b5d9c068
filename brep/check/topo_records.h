#pragma once
// Checked access to the B-rep records of a block and the small face-use edits that the
// topology repairs share. Every id is checked against the block's count (gco_slot_at) and
// the slot's type before its record is used; a failed check gives null or -1.

#include "gco/block.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"

namespace topo {

// The slot's entity type: its header's type code, else (no header) the record's leading
// code; 0 for an empty slot.
int slot_type(const gco_slot* s);
// The slot of id when it holds a record of that type (26 also accepts 27), else null.
gco_slot* typed_slot(gco_block* block, int id, int type);

gco::vertex* vertex_at(gco_block* block, int id);
gco::edge* edge_at(gco_block* block, int id);
gco::face* face_at(gco_block* block, int id);
// A B-rep (26) or open (27) solid.
gco::bsolid* solid_at(gco_block* block, int id);
// A face whose use arrays are there for its use count (the uv curve array too when
// need_curves), else null.
gco::face* face_with_uses(gco_block* block, int id, bool need_curves);
// A vertex whose edge list is there for its edge count, else null.
gco::vertex* vertex_with_edges(gco_block* block, int id);

// Clears a slot that held a record (id in the block): clear_gco_entity; nothing otherwise.
void clear_entity(gco_block* block, int id);
// The merged-away form of a slot: record already freed by the caller; record pointer
// cleared, id -1, header type 0, attributes and relations freed.
void empty_freed_slot(gco_slot* s);

// First list position of domain d (the sum of the counts before it); -1 when the face's
// counts are inconsistent or d is out of range.
int domain_start(const gco::face* f, int d);
// The domain holding list position pos; -1 when none.
int domain_of(const gco::face* f, int pos);
// Removes the use at list position pos of domain d: its uv curve freed, later uses moved
// forward (the freed tail entry nulled), the domain's count one less; a domain left empty
// leaves nedges and ndom drops (remove_empty 1). 0; -1 for bad positions.
int remove_use(gco::face* f, int d, int pos, int remove_empty);
// Makes the use at pos of domain d a use without edge geometry (edgeptr 0); a uv curve it
// had becomes a straight uv line from the previous use's curve end to the next use's curve
// start (neighbours cyclic in the domain; a missing neighbour curve: the old curve's own
// end). 0; -1 when the line cannot be made (the use is then edgeptr 0 without a curve).
int make_pole_use(gco::face* f, int d, int pos);

// Pole corners of a surface at tol: [out] low/high flags and the corner points (surface at
// (umin, vmin) and (umax, vmax)). A corner that cannot be evaluated is not a corner.
void surface_pole_corners(gco_block* block, int surf_id, double tol, int* has_low, double low[3],
                          int* has_high, double high[3]);

double dist3(const double a[3], const double b[3]);
void copy3(const double src[3], double dst[3]);

// A deep copy of a pcurve that keeps every field (origin, trim, flags) whatever its kind;
// null when it cannot be made.
gco::pcurve* copy_curve_pcurve(const gco::pcurve* pc);
// Deep copy and free of a conic, string or pcurve record by type code; null (nothing) for
// other types.
void* copy_curve_record(void* record, int type);
void free_curve_record(void* record, int type);

}  // namespace topo
