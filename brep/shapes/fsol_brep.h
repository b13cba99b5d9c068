#pragma once
// A facetted solid (fsol, type 28) as a B-rep solid of planar faces, one face per facet,
// built in a scratch slot array, with the edge-list, plane and shell services it uses.
//
// Point indexes of the loops count the solid's vertex positions (get_fsol_vertex_layout);
// an index outside them, or a loop list shorter than its counts, fails the build with a
// message. Edge keys are smaller point * point count + larger point, held in 64 bits so
// large meshes do not wrap.

#include <cstdint>
#include <vector>

#include "gco/block.h"
#include "gco/records/fsol.h"
#include "gco/records/plane.h"

// The distinct edges of the facets' loops. Every loop of n points gives n directed sides,
// the closing one (last point to first) first. [in/out] *count: in the number of sides (a
// check: a different number is a failure), out the number of distinct edges. [out]
// *unmatched 1 when some edge is not used once in each direction; lo, hi, keys: per edge in
// ascending key; per_point: edges meeting each of the npts points. Returns 0; -1 with
// "Sorting error - facet %d uses point %d twice\n" when a loop holds a point twice in a
// row, or with an error line for an index outside npts or a short loop list.
int list_fsol_edges(const gco::fsol* f, int npts, int nfac, int* count, int* unmatched,
                    std::vector<int>* lo, std::vector<int>* hi, std::vector<int64_t>* keys,
                    std::vector<int>* per_point);

// Position of value in the ascending array of count keys by bisection. [out] *pos. 0, or
// -1 when it is not there (*pos untouched).
int find_int_sorted(int64_t value, const int64_t* sorted, int count, int* pos);

// The plane of a facet and the plane coordinates of its loop points in loop order. Origin
// and u axis from the longest side of the outer loop (the closing side first, the first on
// ties); v = n x u. An outer loop running clockwise about the normal turns the plane over
// (normal, d and v negated). [out] *plane (new record), u, v, *npoints; *sense 1. Returns
// 0; -1 with "Error - Facet normal too small \n" when |normal|^2 < 1e-5 (or silently for an
// outer loop without a side); -2 when the plane record cannot be made (*plane null).
int compute_facet_normals_4x(const gco::fsol_facet* facet, const double* points,
                             gco::plane** plane, std::vector<double>* u, std::vector<double>* v,
                             int* npoints, int* sense);

// Groups the facets into shells of facets joined through shared edges, breadth first,
// starting with the first facet that uses the point of least x (facet 0 when none does).
// edge_faces: per edge its facet indexes (one or two). [out] *nshells, *order (facet
// indexes shell by shell), *starts (position of each shell's first facet). Returns 0; -1
// with "Error in sort of faces for shells\n" when some facet is never reached.
int sort_faces_into_shells_4x(const gco::fsol* f, int npts, int nfac,
                              const std::vector<std::vector<int>>& facet_edges,
                              const std::vector<std::vector<int>>& edge_faces, int* nshells,
                              std::vector<int>* order, std::vector<int>* starts);

// [in] fsol_slot: a slot holding an fsol. [out] *out: 1 + 2F + 2E + P slots: 0 the solid
// (complet 1 when an edge is not used once each way); 2i + 1, 2i + 2 facet i's plane and
// face (sense 1, one use per loop point, direction +1 from the lower point to the higher,
// degree-1 uv pcurves); 2F + 1 + k edge k in key order (curve E slots on: a one-section
// string, lower point first; faces in the order met; vertices lower, higher);
// 2F + 2E + 1 + p the vertex of point p (its edges in edge order). Headers from the fsol's
// (subordinate 'g' but on the solid, 'n'); every slot id 0. A facet whose colour word
// lacks bit 24 gives its face COLOUR (100, word) with "facet colour added value %d\n".
// Returns 0; -1 with the failing step's error line ("Edge with 3 faces\n", "Edge with no
// faces\n", "Failure to match an edge in the list \n", ...), *out untouched.
int build_brep_from_fsol(const gco_slot* fsol_slot, gco_block* out);
