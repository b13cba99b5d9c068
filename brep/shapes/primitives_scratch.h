#pragma once
// Scratch blocks of the primitive B-rep builders: a fresh slot array sized for one solid,
// filled slot by slot and handed over whole or released whole.

#include <initializer_list>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"

namespace gco {
struct conic;
struct pcurve;
}  // namespace gco

namespace scratch {

// [out] *b: n slots with new headers (layer, realm, status_flag, visible of source, zero
// fields for a null source; realm_id 0; subordinate 'n' on slot 0, 'g' elsewhere; type 0),
// slot 0's id solid_slot_id, every other id and every second id 0. Returns true; false
// when memory runs out (*b then empty).
bool alloc_slots(const entity_header* source, int solid_slot_id, int n, gco_block* b);
// Stores the record in slot pos and sets the slot's type. False (nothing stored) for a
// null record or a slot outside the block.
bool put(gco_block* b, int pos, int type, void* record);
// Slot 0: the bsolid of one shell of the given faces, complete flag 0.
bool put_solid(gco_block* b, std::initializer_list<int> faces);
// An edge (mode 2200) on curve slot `curve` between faces f0, f1 from vertex v0 to v1.
bool put_edge(gco_block* b, int pos, int curve, int f0, int f1, int v0, int v1);
// A vertex (mode 2300) of solid 0 at p with the edges that meet there.
bool put_vertex(gco_block* b, int pos, const double p[3], std::initializer_list<int> edges);
bool put_vertex(gco_block* b, int pos, const double p[3], const int* edges, int count);
// One two-point section from a to b, or null when it cannot be made.
gco::string* line_string(const double a[3], const double b[3]);
// An arc of radius r about C in the frame X, Y, Z (the centre stored in frame coordinates,
// the orientation's columns the frame axes), or null.
gco::conic* frame_arc(const double C[3], double r, double a0, double a1, const double X[3],
                      const double Y[3], const double Z[3]);
// Slot pos: the surface of revolution over the angles a0..a1 of the arc about the line
// O -> O + Z. The arc is taken over (freed here, also on failure). False as put.
bool put_revolution(gco_block* b, int pos, const double O[3], const double Z[3], gco::conic* arc,
                    double a0, double a1);
// A straight uv line from (u0, v0) to (u1, v1) over 0..1, its origin at 0 and its end
// points its control points, or null.
gco::pcurve* uv_line(double u0, double v0, double u1, double v1);
// Releases every record and header of *b and its array; *b becomes empty.
void release(gco_block* b);
// ok: *out = *b, 0. Otherwise *b is released, *out untouched, -1.
int hand_over(bool ok, gco_block* b, gco_block* out);

}  // namespace scratch
