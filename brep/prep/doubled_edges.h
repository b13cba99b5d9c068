#pragma once
// Repairs of a face loop that runs out along an edge A and straight back along its loop
// neighbour E, which lies on A's curve (a slit in face F):
// - E covers all of A: A goes, E takes A's place in A's other face G, both leave F;
// - E covers part of A: A is cut where E ends; A keeps the rest, the covered part and E
//   leave F, and in G the covered part becomes E.
//
// Names: V the vertex A and E share (A's vertid[v_end]), Y A's other vertex, X E's other
// vertex, G the face of A's faceid that is not F (none when A has one face). Use positions
// are positions in the face's whole use list (loop after loop). Entities that go are
// emptied in place (clear_gco_entity); nothing is compacted. Every id read from a record
// is checked against the block's count before it is followed.
// Everything a repair needs (the records, the uses in F and G, the cut point's parameters)
// is found before its first edit, so a refusal changes nothing; each record is written
// whole, and records completed before a later failure stay as written.

#include "gco/block.h"

// E covers part of A. [in] e_use: E's use in F; a_side -1 when A's use comes just before
// E's in the loop, +1 just after; a_loop, a_use: A's loop and use in F; v_end: which
// vertid of A is V (0 or 1); the cut point is samples[3 cut_index ..] of the n_samples
// points the caller took along E (the one nearest E's far end). A's use in F is split at
// the cut point (eval_face_edge_points, split_face_edge_uv), A is moved from V to X and its
// curve trimmed to its vertices; E and the covered part leave F. Without G, E drops F
// (E with F alone goes, with any vertex left without edges). With G, E borders G in F's
// place and takes the covered part of A's use in G. Returns 0; -1 with nothing changed
// for a bad entry (ids, positions, V not shared by A and E, A and E not next to each other
// on that side, F not a face of both) or when a parameter cannot be had or the split in F
// fails; -1 when the split in G fails, with F and E as already written.
int cut_back_overlapped_edge(gco_block* block, int face_id, int e_use, int a_edge, int a_side,
                             int a_loop, int a_use, int v_end, int cut_index, int n_samples,
                             const double* samples);

// E covers all of A. [in] e_use, a_use: their uses in F; v_end: which vertid of A is V.
// A leaves V and Y; when V is left with E alone, E leaves it too and V goes (with E's entry
// at X); X is joined into Y; A's and E's uses leave F. When V went, A and E go, after
// their uses left G when E borders G too. When V stays, E takes A's use in G (and G's place
// in E's faces), or without G leaves F (E with F alone goes, leaving its vertices' lists);
// A goes. Returns 0; -1 with nothing changed for a bad entry, when G does not use A, or
// when V would go while A and E border different faces besides F.
int remove_overlapping_edge_pair(gco_block* block, int face_id, int e_use, int a_edge, int a_use,
                                 int v_end);
