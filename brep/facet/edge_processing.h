#pragma once
// Edge processing for facetting: the edges of a solid in a work block are discretised once,
// so that neighbouring faces meet at the same boundary points, and the result is handed to
// face facetting as OGL attributes (ogl_edge_attrs.h). The model's entities are not changed;
// only attributes are added to the work block's solid, faces and edges.
//
// The map runs over gco ids 0 .. map_size - 1: -10 for ids outside the solid's edges and
// vertices, -1 an edge, -2 a vertex, then the record index of each edge, vertex and face as
// its record is built. Failures are printed on the error printer where they are found.

#include <vector>

#include "brep/facet/facet_work.h"
#include "gco/block.h"

// The whole processing of one solid: work records, edge points counted and computed at a
// tenth of the surface facet tolerance (counted at an edge tolerance setting below the
// facet tolerance when one is given), uv points, face grids (checked against
// QV_MAX_FACE_UV), the one-face cure, the boundary corrections (when installed) and, only
// when all went well, the attributes.
// Returns 0, or -1 after a reported failure (no attribute written).
int process_solid_edges_ogl(gco_block* block, int solid_id);

// While a scope lives on this thread, process_solid_edges_ogl of a one-face solid stops
// after the one-face cure, before the boundary corrections, when a crossing of the face's
// uv polyline was found (uv_polyline_crossings_found rose), and returns
// kEdgesStoppedAtCrossing: a caller that facets such a face again anyway need not finish.
constexpr int kEdgesStoppedAtCrossing = -3;
struct stop_edges_at_uv_crossing_scope {
  stop_edges_at_uv_crossing_scope();
  ~stop_edges_at_uv_crossing_scope();
  stop_edges_at_uv_crossing_scope(const stop_edges_at_uv_crossing_scope&) = delete;
  stop_edges_at_uv_crossing_scope& operator=(const stop_edges_at_uv_crossing_scope&) = delete;
  bool was;
};

// QV_MAX_FACE_UV is read on the first processing of a run; this forgets it, so that the
// next processing reads it again. Called with the run's other resets.
void reset_edge_processing_state();

// Boundary corrections of crossing uv loops, run after the edge points: by default
// correct_overlapping_boundaries (overlapping_boundaries.h); tests put a routine of their
// own in its place, and null puts the default back. [in] records and the point store.
using overlap_correction_fn = int (*)(gco_block* block, std::vector<ogl_face_data>& faces,
                                      std::vector<ogl_edge_data>& edges,
                                      facet_point_store* store);
void set_overlap_correction(overlap_correction_fn fn);

// Marks the faces' edges -1 and their vertices -2 (every other entry -10). [out] map
// (map_size), *nedges, *nvertices: the counts of -1 and -2 entries. Ids outside the map or
// of another type are not marked.
void mark_solid_topology(gco_block* block, int map_size, const int* face_ids, int nfaces,
                         int* map, int* nedges, int* nvertices);
// One record per -1 entry in id order (its map entry becomes the record index): curve,
// faces, their use positions (-1 when a face does not list the edge; a face holding the edge
// twice gives its second face the second use) and vertex gco ids. Returns 0; -1 after "Error
// in face linkage for edge id %d - face not defined" for a face id of 0 or less.
int build_ogl_edges(gco_block* block, int map_size, int* map, ogl_edge_data* edges);
// One record per -2 entry in id order: slot id, position, the edges it lists that belong to
// the solid with the end at this vertex; each such edge's vertex field of that end becomes
// the record index. [in/out] map.
void build_ogl_vertices(gco_block* block, int map_size, int* map, ogl_edge_data* edges,
                        ogl_vertex_data* vertices);
// Links edge ends that no vertex listed: the vertex found by map entry or slot id gets the
// edge and end appended. Returns 0; -1 after "Topology for brep id %d incorrectly
// defined\n" (INFO printer) when an end's vertex is not among the records.
int repair_edge_vertex_links(gco_block* block, int map_size, const int* map,
                             ogl_edge_data* edges, ogl_vertex_data* vertices, int nedges,
                             int nvertices);
// One record per face in order (surface, its type, sense, loops, the kept uses as gco ids
// and record indices); warns of uv gaps between consecutive uses; sets every edge's face
// indices. Returns 0; -1 after "Invalid solid\n" when a face slot was removed.
int build_ogl_faces(gco_block* block, const int* face_ids, int nfaces, int map_size, int* map,
                    int nedges, ogl_edge_data* edges, ogl_face_data* faces);
