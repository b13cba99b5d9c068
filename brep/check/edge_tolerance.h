#pragma once
// Gaps between a solid's topology and its geometry: how far each edge curve lies from the
// surfaces of its faces and the two surfaces from each other along it, how the two faces
// meet and where the edge runs on each surface, how far each vertex lies from its surfaces
// and from its edges' curves, and the length of each edge curve.
//
// Work tables of one solid, linked by entry index (never by gco id):
// - face_data: one entry per face in shell order; list holds one slot per edge use (all
//   domains), its first nreal slots the edge_data index of each positive edge use in loop
//   order, the rest -1.
// - edge_data: one entry per distinct edge (gaps -1 until measured).
// - vertex_data: one entry per distinct vertex; its four arrays have room for the vertex's
//   ncurves values (`room`).
// Edge types: 0 tangent along the whole edge, 1 nearly tangent, 2 intersecting, 3 tangent
// along part of the edge, 5 one face only. Forms: 0 general, 1 u-min side, 2 u-max side,
// 3 v-min side, 4 v-max side, 5 interior constant u, 6 interior constant v.
// Vertex position codes in a surface box (1e-4 of the box extent): 0 interior, 1..4 the
// corners (umin vmin, umax vmin, umin vmax, umax vmax), 5 u = umin, 6 u = umax, 7 v = vmin,
// 8 v = vmax.
// Gaps are lengths in model units. One that reaches 0.1 mm (0.1 / units_factor) is kept as
// measured and logged through progress_debug as a large tolerance.

#include <vector>

#include "gco/block.h"

struct face_data {
  int face = -1;
  int nreal = 0;
  std::vector<int> list;
};

struct edge_data {
  int edge = -1;
  int start = -1, end = -1;  // vertex_data indices
  int surf1 = -1, surf2 = -1;
  int type = 2;
  int form1 = 0, form2 = 0;
  double iso1 = 0.0, iso2 = 0.0;
  double gap1 = -1.0, gap2 = -1.0, face_gap = -1.0;
};

struct vertex_data {
  int vertex = -1;
  int nsurf = 0;
  int room = 0;  // capacity of the four arrays (the vertex's ncurves)
  std::vector<int> surfaces;
  std::vector<double> gaps;
  std::vector<int> codes;
  std::vector<int> edges;
  void* spare_ptr[2] = {nullptr, nullptr};
  double spare[2] = {-1.0, -1.0};
  // Marks of the solid fixer's stages, reset at every rebuild of the entry: how the vertex
  // was placed in the current stage (0 until set), what placed it (faces or entities
  // named by that stage; 0 until set) and numbers of the placement (-1 until set).
  int ctype = 0;
  int fix_id1 = 0, fix_id2 = 0, fix_id3 = 0;
  double fix_end1 = -1.0, fix_end2 = -1.0;
};

// Faces, distinct edges and distinct vertices of solid (type 26 or 27), in shell order.
// [out] face table, edge ids, vertex ids (replaced). Returns 0; -1 when solid is not a
// B-rep or open solid (outputs empty). Faces, edges and vertices that are not what their
// ids say are passed over.
int collect_solid_topology(gco_block* block, int solid, std::vector<face_data>* faces,
                           std::vector<int>* edges, std::vector<int>* vertices);

// Measures every edge of the list into table[i] (table resized to the list). An edge
// record with two faces whose second face id is -1 gets its face count set to 1.
// Returns 0; -1 when any edge failed ("Error %d in evaluation of edge for surfaces %d,%d
// curve %d" written, the entry keeps its gaps at -1, the others are still measured).
int calc_edge_tolerances(gco_block* block, const std::vector<int>& edge_ids,
                         std::vector<edge_data>* table);

// Samples curve (gco id) over range (r0, r1; no range when r1 <= r0) and projects the
// samples onto surf1 and surf2 (surf2 < 0: one surface). [out] type, forms, iso values,
// face_gap, gap1, gap2 and uv_box (umin, vmin, umax, vmax on surf1, then on surf2).
// Returns 0; -1 when the curve cannot be evaluated or a projection fails; 1 or 2 when no
// surface normal can be had at the first or a later sample; the classification's code
// when it fails; 10 when the work arrays cannot be had. Outputs not reached stay as
// they were.
int edge_surface_gap(gco_block* block, int curve, int surf1, int surf2, const double range[2],
                     int* type, int* form1, int* form2, double* iso1, double* iso2,
                     double* face_gap, double* gap1, double* gap2, double uv_box[8]);

// Surfaces around every vertex of the list with its gap to each and its position code
// there; edges slots -1 (table resized to the list). Returns 0; -1 when a surface list
// overflowed ("Error in vertex %d surface identification" written, the surface dropped).
int calc_vertex_tolerances(gco_block* block, const std::vector<int>& vertex_ids,
                           std::vector<vertex_data>* table);

// Links the tables: start and end of every edge entry, its index into the first free edges
// slot of each end (both of the first two free ones for a closed edge), then the corner
// codes of vertices where two boundary edges of one surface meet. Returns 0.
int build_vertex_edge_table(gco_block* block, std::vector<vertex_data>* vertices,
                            std::vector<edge_data>* edges);

// gaps[0] of every vertex entry becomes its largest distance to its surfaces (projection
// at 1e-7; failed projections left out; no large-gap rule). Returns 0.
int recheck_vertex_surface_gaps(gco_block* block, std::vector<vertex_data>* vertices);

// gaps[j] (j below nsurf) becomes the distance from the vertex to the curve of edge entry
// edges[j] (0 when the projection fails); slots with edges[j] < 0 keep their value.
// "error in vertex-edge ids" when the vertex is not an end of that entry. Returns 0.
int calc_vertex_curve_gaps(gco_block* block, std::vector<vertex_data>* vertices,
                           const std::vector<edge_data>& edges);

// [out] *length of the edge's curve between its end vertices (conic, string, pcurve).
// Returns 0; -1 when the range cannot be had or for another curve type (untouched).
int get_edge_curve_length(gco_block* block, int edge, double* length);

// A gap of the tables as the fixer's stages read it: one kept as measured because it
// reaches 0.1 mm (0.1 / units_factor; 0.1 when the factor is not positive) is too large to
// fix and reads as 0, as does one not measured (-1); any other reads as itself.
double read_work_gap(double gap);

// Position code of (u, v) in box (umin, vmin, umax, vmax) by the table above.
int vertex_position_code(const double uv[2], const double box[4]);

// Sample parameters of a curve record for the gap measurement (before clipping): pcurves
// degree + 1 per distinct knot span ((degree + 2) / 2 above five simple spans), other
// curves ten over their extents. [out] params (replaced). Returns 0; -1 for an empty or
// unsupported curve.
int edge_gap_sample_params(gco_block* block, int curve, std::vector<double>* params);
