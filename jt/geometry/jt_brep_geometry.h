#pragma once
// The geometry of JT B-rep topology: a psurface as a JT NURBS surface, an edge as a JT edge
// with its XYZ curve, a lone vertex as a degenerate JT edge, a face's parameter-space
// pcurve as a JT UV curve (knots and points by the conventions of jt_curves.h; a degree
// above 15 reduced within 0.01 first, and written unreduced when that fails); and the
// in-place conversions that make every face surface a psurface and every edge curve a
// pcurve before it is written. The toolkit entities go to the caller, which adds them to
// its B-rep; the conversions change the block for the rest of the run.

#include "gco/block.h"
#include "gco/records/pcurve.h"

class JtkNURBSSurface;
class JtkEdge;
class JtkUVCurve;

// Member kind of an edge in selection sets and the JT reference type of an edge.
constexpr int JT_EDGE_MEMBER_KIND = 48;
// Curve kind of a degenerate edge's XYZ curve.
constexpr int JT_DEGENERATE_CURVE_KIND = 8;

// The psurface at gco_id as a JT NURBS surface; a degree above 15 is reduced in place
// first. Rational (dimension 4) when the record was, before any reduction. Null, with an
// error line, for an id that is no psurface, or when the toolkit refuses the surface.
JtkNURBSSurface* WR_Psurface_to_JT(gco_block* block, int surface_id);

// The edge at gco_id as a JT edge (JT id its he_id, or its gco_id when the he_id is not
// above 0) holding its curve as an XYZ curve; a conic or string curve is made a pcurve in
// place first; a degree above 15 is reduced on a copy. The edge is recorded in its
// selection sets and, unless disable_part_mapping_table, in the part mapping table with
// the part's node id. Null when its curve cannot be made a pcurve ("Failed to convert face
// edge for curve [%d]\n"), the id is no edge, or the toolkit refuses it. use_direction is
// not used.
JtkEdge* WR_Edge_to_JT(gco_block* block, int edge_id, int use_direction, int part_node_id);

// The lone vertex at gco_id as a degenerate JT edge: JT id -1, a degree-1 curve of kind 8
// whose two points are both the vertex. Not recorded anywhere. Null for an id that is no
// vertex or when the toolkit refuses it.
JtkEdge* WR_Degen_Edge_to_JT(gco_block* block, int vertex_id);

// The parameter-space pcurve as a JT UV curve: points (u + ou, v + ov, w), dimension 3.
// Null for no curve or when the toolkit refuses it.
JtkUVCurve* WR_UVCurve_to_JT(const gco::pcurve* pc);

// A cylinder, cone, sphere or torus (types 31-34) at gco_id becomes, in place, the surface
// of revolution that describes it (type 9; the old record freed). Another type: 0,
// unchanged. -1 ("in Conversion of Analytic Surface GCO %d\n") with the entity unchanged
// when the conversion fails.
int analytic_to_srev(gco_block* block, int surface_id);
// A tabulated cylinder, surface of revolution or ruled surface (types 8-10) at gco_id
// becomes, in place, its kind 'n' psurface (type 7; the old record freed). Another type:
// 0, unchanged. -1 (the same error line) with the entity unchanged when it fails.
int surface_to_psurface(gco_block* block, int surface_id);

// A conic or string at gco_id becomes, in place, its pcurve (type 6): a conic exactly (the
// rational quadratic), a string of degree 1. The old record is freed under min_memory (the
// default), else kept aside (jt_recorders.h). A pcurve or another type (debug "Curve Type
// not currently Supported\n") is left as it is: 0. A failed conversion leaves the slot as
// it was and returns its non-zero code after "%d processing CONIC\n" (or "... STRING").
int convertToPCurve(gco_block* block, int curve_id);
