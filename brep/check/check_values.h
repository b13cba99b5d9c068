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
