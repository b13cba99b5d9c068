#pragma once
// Geometry of one layer (one wall radius) of a pipe: the two half surfaces of every
// centre-line piece, the edge curves between them, the vertex points and the two end
// planes; pipe_brep.h builds the topology on it.
//
// Layout of a layer of m pieces: surfaces 2k (half 0, angle 0..pi) and 2k + 1 (half 1,
// pi..2 pi) of piece k; edge curves 0, 1 the half circles of the first section, then per
// piece 4k + 2 the seam at angle 0, 4k + 3 the seam at pi, 4k + 4 and 4k + 5 the half
// circles of its last section; vertex points 2j (angle 0) and 2j + 1 (pi) of section j.
// Angles are measured from the seam direction u of the section frame (P, u, v) about the
// tangent n = u x v; the section plane has normal n, d = -n . P, origin P, axes u, v.
//
// Spline way: psurfaces (kind 'n', degree 3 along the pipe by 2 around, rational) through
// the sections of rational half circles (arc_to_rational_pcurve); seams and half circles
// are pcurves. Analytic way: surfaces of revolution about lines (cylinders) and arcs (torus
// segments); seams are strings or arcs, half circles arcs (conics).

#include <cstdint>
#include <vector>

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psol_subrecords.h"

// One layer's records, owned by the holder until handed on (free_pipe_layer releases all).
struct pipe_layer {
  int surface_type = 0;             // GCO_PSURFACE or GCO_SREVOLUTION
  std::vector<void*> surfaces;      // 2m
  std::vector<void*> curves;        // 4m + 2
  std::vector<int> curve_types;     // 4m + 2: GCO_PCURVE, GCO_CONIC or GCO_STRING
  std::vector<double> vertices;     // 3 (2m + 2)
  gco::plane* planes[2] = {nullptr, nullptr};  // first and last section
};

// Releases every record of the layer and empties it.
void free_pipe_layer(pipe_layer* layer);

// Spline-way start frame at point_tangent (P, then t): e_k the axis of the smallest |t_k|
// (x, y, z order), u = unit(e_k x t), v = unit(t x u), n = unit(u x v) (tolerance 0.001).
// [out] u, v, *plane, arcs[2] (half circles 0..pi and pi..2 pi of the radius). Returns 0;
// -1 (nothing made, outputs untouched) when a product fails or a record cannot be made.
int pipe_start_section(const double point_tangent[6], double radius, double u[3], double v[3],
                       gco::plane** plane, gco::pcurve* arcs[2]);

// The frame carried to the next point: v' = unit(t x u), u' = unit(v' x t); when t is
// parallel to u, u' = unit(v x t), v' = unit(t x u'). [in/out] u, v (replaced on success).
// [out] *plane, arcs[2]. Returns 0; -1 (nothing made, u and v untouched) when neither way
// gives a frame or a record cannot be made.
int pipe_next_section(const double point_tangent[6], double radius, double u[3], double v[3],
                      gco::plane** plane, gco::pcurve* arcs[2]);

// Inverse of the collocation matrix of a cubic at n positions: row 0 and row n - 1 pick the
// end points, row i the basis values at positions[i] over knots (stored, n + 2 values).
// [out] *inverse (n x n by rows). Returns 0; -1 (inverse untouched) when a basis cannot be
// evaluated or the inversion fails, after "Pipe primitive surface matrix inversion
// failed\n" with the "input mat\n" rows and an "output mat\n" (nothing below it: a failed
// inversion writes no output).
int pipe_interpolation_matrix(int n, const double* positions, int degree, const double* knots,
                              std::vector<double>* inverse);

// Spline-way layer of the given radius along the pieces of split_pipe_centre_line, with
// the positions of pipe_piece_positions at pipe->tolerance. [out] *layer (replaced).
// Returns 0; -1 (*layer untouched, nothing left allocated) after "Error in evaluating pipe
// calculation positions\n", "Error in evaluating pipe centre line points\n", "Error in
// calculating pipe starting plane\n", or a failed later frame or matrix.
int build_pipe_spline_surfaces(const gco::ppipe* pipe, double radius,
                               const std::vector<gco::pcurve*>& pieces, pipe_layer* layer);

// Analytic-way layer along the centre-line curves ids[0..n-1] of the block (straight
// strings of one section of two points, conics taken as circular arcs). [out] *layer
// (replaced). Returns 0; nonzero (*layer untouched, nothing left allocated) after "Error in
// evaluating pipe centre line points\n", "Error in calculating pipe starting plane\n" or
// "Error in generation of pipe surfaces\n" (also for a surface that cannot be made: a
// curve that is neither conic nor straight string).
int build_pipe_analytic_surfaces(const gco::ppipe* pipe, double radius, int n,
                                 const int32_t* ids, gco_block* block, pipe_layer* layer);
