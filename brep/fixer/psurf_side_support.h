#pragma once
// Shared pieces of the psurface edge fixes: a side of a psurface's net by boundary form,
// the corner numbers at its ends, the edge's vertex records and the edge curve's slot.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"

// Side of form 1..4: n points along it, degree p and stored knots of its parameter;
// point(i) and adjacent(i) are the stored (relative) points of the side and of the next
// row or column inward.
struct psurf_side {
  gco::psurface* ps = nullptr;
  int form = 0;
  int n = 0, p = 0;
  double* knots = nullptr;
  double* point(int i) const;
  double* adjacent(int i) const;
};
// False for a null or empty record, a form outside 1..4, no knots or fewer than 2 points.
bool get_psurf_side(gco::psurface* ps, int form, psurf_side* side);

// Iso-curve direction of the side (1: u held, forms 1 and 2; 2: v held) and its
// normalised iso value (0 forms 1 and 3, 1 forms 2 and 4).
int side_iso_direction(int form);
double side_iso_value(int form);
// Corner index 0..3 at the side's start and end ((umin, vmin), (umax, vmin), (umin, vmax),
// (umax, vmax)), and the matching vertex position codes 1..4.
int side_start_corner(int form);
int side_end_corner(int form);
int side_start_code(int form);
int side_end_code(int form);

// The GCO vertex record of the edge's start (k 0) or end (k 1), through the edge record;
// null when missing.
gco::vertex* edge_vertex_record(gco_block* block, const edge_data& edge, int k);
// Position code of vertex entry `index` on surface `surf` (0 when not listed).
int vertex_code_on(const std::vector<vertex_data>& vertices, int index, int surf);

// Frees the curve slot's record and stores pc there as a pcurve (type 6).
void install_edge_pcurve(gco_block* block, int curve, gco::pcurve* pc);
// Frees a conic, string or pcurve record by its type code.
void free_curve_record(void* rec, int type);
