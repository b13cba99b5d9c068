#pragma once
// Check-result attributes of a B-rep solid: the codes and names every reader relies on,
// and the writers that turn the edge, vertex and face measurements into attributes. All
// are attached with flag 'u', kind 'd' (EDGE_TYPE_AND_FORM 'i'); lengths in model units.
//
// Writers return 0, or -1 when the attribute could not be attached (entity unchanged).

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

enum check_attr_code : int {
  CHECK_EDGE_TOL = 5001,
  CHECK_VERTEX_TOL = 5002,
  CHECK_FACE_EDGE_TOL = 5003,
  CHECK_VERTEX_CURVE_TOL = 5004,
  CHECK_EDGE_CURVE_LENGTH = 5010,
  CHECK_FACE_EDGE_ANGLES = 5020,
  CHECK_FACE_SLIVER_WIDTH = 5025,
  CHECK_FACE_EDGE_EDGE_WIDTH = 5026,
  CHECK_FACE_SELF_INTERSECT = 5030,
  CHECK_FACE_MIN_WIDTH = 5035,
  CHECK_FACE_SPLIT_DOMAINS = 5040,
  CHECK_EDGE_TYPE_AND_FORM = 5101,
};

// Name of a check-result code ("EDGE_TOL", ...); "" for another code.
const char* check_attr_name(int code);

// Appends a check-result attribute of n doubles with the code's name to entity id.
int attach_check_doubles(gco_block* block, int id, int code, int n, const double* values);

// EDGE_TOL: g = the larger of gap1 (0 when negative) and gap2; the entry's face_gap is
// raised to g when below it; 1.02 g is attached to the edge. [in/out] entry.
int attach_edge_tol(gco_block* block, edge_data* entry);

// FACE_EDGE_TOL: 1.02 face_gap on an edge whose record has more than one face; nothing
// (0) for a one-face edge.
int attach_face_edge_tol(gco_block* block, const edge_data& entry);

// VERTEX_TOL value of vertex entry index: the largest of its surface gaps and its
// distances to the curves of its edges slots (projection at 1e-6 / units_factor); an
// unset slot writes "ERROR : vertex_data[%d].edges[%d] = %d" through progress_debug and
// adds nothing. [out] *value 1.02 times that.
void vertex_tol_value(gco_block* block, const std::vector<vertex_data>& vertices, int index,
                      const std::vector<edge_data>& edges, double* value);
// Attaches the vertex_tol_value of entry index to its vertex.
int attach_vertex_tol(gco_block* block, const std::vector<vertex_data>& vertices, int index,
                      const std::vector<edge_data>& edges);

// EDGE_TYPE_AND_FORM value of a measured edge: 1000 + form1 for an edge record with fewer
// than two faces; with two or more: 1 for crossing surfaces (type 2), 100 + 10 form1 +
// form2 for tangent ones (types 0, 1), 200 + 10 form1 + form2 otherwise (3, 5).
int edge_type_and_form_code(int nface, const edge_data& entry);

// Removes every check-result attribute (codes 5001 to 5101 above) from the faces of the
// solid, the edges they use, those edges' end vertices and the lone vertices of vertex
// loops. Returns 0; -1 when solid is not a B-rep or open solid (nothing changed).
int remove_check_attributes(gco_block* block, int solid);

// Measures solid (type 26 or 27) and attaches its check-result attributes, old ones
// removed first so each appears once: EDGE_TOL, FACE_EDGE_TOL, EDGE_TYPE_AND_FORM,
// VERTEX_TOL, VERTEX_CURVE_TOL, EDGE_CURVE_LENGTH on edges and vertices; per face
// FACE_EDGE_ANGLES, FACE_SLIVER_WIDTH (sliver_tol > 0), FACE_EDGE_EDGE_WIDTH (width_tol > 0),
// FACE_SELF_INTERSECT, FACE_MIN_WIDTH and FACE_SPLIT_DOMAINS (intersect_tol > 0), then the
// clean-up of the face's findings. A tolerance of 0 or less switches its check off.
// Returns the summed status of the edge, vertex and vertex-edge passes (0, -1 or -2); a
// failed measurement still leaves every attribute that could be computed. -1 when solid is
// not a B-rep or open solid (nothing attached).
int check_viewer_tols(gco_block* block, int solid, double sliver_tol, double width_tol,
                      double intersect_tol);

// The pass before solids go to Parasolid, over every B-rep and open solid of the block:
// check attributes cleared and measured at tol / 10, improve_edge_tolerances at tol / 10,
// then every pcurve edge curve (each edge once, from its first face) replaced by the
// two-point string pcurve_to_line makes within tol (header type 3), else by the arc
// pcurve_to_arc makes when its radius is below 100000 / units_factor (type 2). A solid
// whose measurement fails is reported ("Error in analysis for solid id %d") and left
// without repairs; the pass goes on with the next. Returns 0; -1 when any solid failed.
int check_solids_before_ps(gco_block* block, double tol);

// The pcurve edge curve replacement of one solid (each edge once, from its first face)
// within tol. [out] *lines, *arcs replaced, *examined pcurves seen (each may be null).
// diags 1 writes "SIMP : Pcurve entity %d changed to string" / "... to arc". Returns 0.
int replace_solid_edge_pcurves(gco_block* block, int solid, double tol, int diags, int* examined,
                               int* lines, int* arcs);
