#pragma once
// B-rep topology records of a REZUR part: faces (REZUR type 92), edges (93), vertices (94)
// and solids (91) from their native `_pd` records, and the small topology sub-records they
// are made of.
//
// Conventions shared by every routine here:
// - The entity record is open (rezur_part_file.h); readers search its sub-records in order
//   from the cursor and leave the cursor wherever they stopped.
// - Topology lists are 2304 sub-records whose first word is a list code (kList*) and whose
//   list holds entity numbers.
// - The entity map gives an entity number its GCO id (-1 unread, 0 excluded). With the
//   mapping switch 1 every number a record refers to is replaced by its map entry; a
//   number outside the map maps to -1. With the switch 0 the numbers stay as read.
// - Readers return 0 with a new record in *out, or -1 with *out untouched and nothing
//   left allocated.

#include <vector>

#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"

// List codes of the 2304 topology lists, as signed 16-bit words.
constexpr int kListSolid = -24557;     // 0xA013 the owning solid (first entry)
constexpr int kListFaceEdges = -24555; // 0xA015 edges of one face loop, or of a vertex
constexpr int kListFaces = -24556;     // 0xA014 faces of an edge, or of one shell
constexpr int kListVertices = -24554;  // 0xA016 vertices of an edge
constexpr int kListSurface = -24553;   // 0xA017 the face's base surface (first entry)
constexpr int kListCurve = -24552;     // 0xA018 the curve of an edge (first entry)
constexpr int kListLimbs = -24530;     // 0xA02E entities belonging to a solid
constexpr int kListLimbs2 = -24529;    // 0xA02F

// Map entry of entity number n: map[n], or -1 when map is null or n lies outside it.
int rezur_map_entry(const std::vector<int>* map, int n);

// ---- topology sub-records (the next one of its type from the cursor) ------------------

// 1280 face header. [out] w[0..5] words 0-5, w[6] word 6 when the data holds 7 words,
// else -1. 0, or -1 when absent or shorter than 6 words (w untouched).
int rd_face_header_rec_4x(int w[7]);
// 3136 edge direction flags of a loop. [out] flags: every data word. 0 or -1 (absent).
int rd_edge_flags_rec_4x(std::vector<int>& flags);
// 1312 edge header. [out] w[0..2]. 0 or -1 (absent or short).
int rd_edge_header_rec_4x(int w[3]);
// 1248 solid header: words 0-2, a real, two words, a shell count n, then 3 words per
// shell (the first the shell's face count). [out] w: the five words in order (w[3] the
// complete flag); real; shells: the 3n words. 0, or -1 when absent, n is negative or the
// data is shorter than the count asks (outputs untouched).
int rd_solid_header_rec_4x(int w[5], double* real, std::vector<int>& shells);

// Parameter-space curve of the current edge use of a native face from the next 1344
// (degree, point count, rational flag), an optional 3040 (two reals: the range, trim flag
// set) before the 3104 (n + degree - 1 knots) and the 1408 (n (u, v) or (u, v, w)
// points). [out] *out a NURBS pcurve of points (u, v, 0, w), origin 0, IGES type 126,
// planar. -1 (untouched) when a sub-record is missing, a count does not match, a value is
// not finite or the degree and count make no curve.
int rd_edge_use_curve_pd_4x(gco::pcurve** out);

// ---- records ---------------------------------------------------------------------------

// Face of the open type-92 record (mode 2100): 1280, then a 0xA013 list (solid) and a
// 0xA017 list (surface), or the 0xA017 list alone (solid -1); per loop a 0xA015 list of
// its edges, its 3136 flags and one edge-use curve per edge. Fewer flags than edges: the
// "Inconsistent face data" error lines, read error flag, -1; more: the same lines and
// "Continuing....." as warnings. Edges read other than the header's count: the three
// "header defines" error lines; the count read is kept. With mapping, an edge that maps
// to -1 becomes 0, and a surface below 0 after mapping gives "Error - face base surface
// not processed" and -1.
int rd_face_pd_4x(const std::vector<int>* map, int mapping, gco::face** out);
// Edge of the open type-93 record (mode 2200): 1312 required, then 0xA014 (faces; a
// second face of 0 or less does not count), 0xA016 (vertices) and 0xA018 (curve) lists
// in any order; curve 0 without its list. More than two faces: -1.
int rd_edge_pd_4x(const std::vector<int>* map, int mapping, gco::edge** out);
// Vertex of the open type-94 record (mode 2300): the first point of 1056, then 0xA013
// (solid; 0 when the record has none) and 0xA015 (edges, any number) lists. -2 when a
// coordinate of the point is not finite, -1 for any other fault.
int rd_vertex_pd_4x(const std::vector<int>* map, int mapping, gco::vertex** out);
// Solid of the open type-91 record (mode 2400): 1248, then per shell a 0xA014 list of
// exactly its face count. Complete flag 2 for a kind-20 solid of several shells stored
// as 0, else as stored. With kwq on and wireframe_edges off, the map entry of every entity
// that a 0xA02E or 0xA02F list names (a number that is nonzero in single precision,
// positive in double, and inside the map) is set to 0; otherwise the debug line "INFO :
// reading solid limbS". [in/out] map (may be null: no exclusion).
int rd_solid_pd_4x(std::vector<int>* map, int mapping, gco::bsolid** out);

// Sorts the entity numbers descending and cuts the list at the first 0 or -1. [in/out]
// list and *count (count entries). Returns the new count (0 for a null list).
int sort_entity_list(int* list, int* count);

// ---- records from the Data Exchange data (dex_file.h) ----------------------------------
// `e` is the entity find_parametric_entity found, table_index its entity-table index. An
// id becomes an entity number through the section's entity-number table (-1 when absent);
// heap arrays are found through the last data-ID entry of their id, and every element is
// read inside the heap.

struct parametric_entity;

// Entity number of Data Exchange id `id` in the current part, or -1.
int dex_entity_number(int id);

// Parameter-space curve of the edge-use element at heap byte `element` (56 bytes): the uv
// array (id at 36; none: "Error, no vedge uv data found"), the optional range array (id
// at 40; other than 2 values: "Error , vedge parm %d , (!= 2 ) not expected."), the sense
// at 48 (-1 reverses it). [out] *out a degree-1 NURBS pcurve of the (u, v) points, knots
// 0 .. m - 1, extents the range (0, 1 without one). 0, or -1 (untouched).
int rd_edge_use_curve_fd_4x(long long element, gco::pcurve** out);
// Face (type 35): the loop list (id at data byte 32; "Error finding face loop list"), each
// loop's edge-use array, the solid (the parent's entity number, else the first entity
// number without an id), the surface (first record whose parent is the face), direction at
// 38; per use its direction (48), edge (32, 0 for none) and curve ("Error creating face
// edge uv curve").
int rd_face_fd_4x(const parametric_entity& e, int table_index, const std::vector<int>* map, int mapping,
                  gco::face** out);
// Edge (type 31): the curve of the record's geometry id ("Error in edge definition -
// curve missing"), faces of the ids at data bytes 0 and 4 that are 1 or more, vertices of
// the ids at 8 and 12 (0 below 1).
int rd_edge_fd_4x(const parametric_entity& e, int table_index, const std::vector<int>* map, int mapping,
                  gco::edge** out);
// Vertex (type 11): the point divided by the unit real, the parent's entity number as
// solid, and every edge record of the same parent that starts or ends at it, in table
// order.
int rd_vertex_fd_4x(const parametric_entity& e, int table_index, const std::vector<int>* map, int mapping,
                    gco::vertex** out);
// Solid (type 37): its shells (type-36 records whose parent it is) and their faces (type-35
// records whose parent is the shell), in table order; complete flag 0. No shell or face:
// "Error locating faces in solid fd dbid %d". A face id without an entity number is
// refused as the shell reader refuses it: "Error processing face for shell miptr %d,
// face[%d] = %d" (shell id, face index, face id).
int copy_fdsolid_brep(int table_index, const std::vector<int>* map, int mapping, gco::bsolid** out);
// Shell (type 36): one shell of its faces; complete flag 3 when closed (data byte 34
// nonzero), else 1. No face: "Error locating faces in shell fd dbid %d"; a face id without
// an entity number: the message above.
int copy_fdshell_brep(int table_index, const std::vector<int>* map, int mapping, gco::bsolid** out);
