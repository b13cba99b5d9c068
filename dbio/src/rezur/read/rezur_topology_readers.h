#pragma once
// Face, edge and vertex readers: one call stores an entity with everything below it (a
// face with its surface and edges, an edge with its curve and vertices), each in its own
// slot of the block from its count (top) on, with an entity header (mark 'g') from the
// entity's header values, its entity number as slot id and a "... entity miptr %d ...
// read" line (with the TAG attribute for a tag of 1 to 6 characters).
//
// The entity map (entity number -> GCO id, -1 unread, 0 excluded) is the caller's; every
// number taken from a record is looked up only inside it, and a number outside it fails
// the read. Faces keep their solid, edges their faces and vertices their solid and edges
// as entity numbers (the solid reader turns them into slots once every face is read).
//
// With the REZUR 5 data setting on, an entity whose index entry carries the parametric flag
// is read from the Data Exchange data (rezur_topology.h): the lookup's failure is returned
// as it is, and a type the reader does not take gets the "<reader> hybrid ent type %d NOT
// IMPLEMENTED" information line and -1.
//
// Each returns 0, or -1 (or the non-zero result of the parametric lookup). A face whose
// surface cannot be read leaves the block's count as it was at entry; a face whose edge
// cannot be read is removed from its slot (id -1, map entry -1), the slots read for it
// after it staying for the caller to clear. The model realm is selected and no record is
// open afterwards.

#include <vector>

#include "gco/block.h"

// Face entity n (REZUR type 92) at slot top, then its surface (read when its map entry is
// below 0, or 0 under kwq) and every edge use's edge whose map entry is 0 or less. Before
// reading, the block grows by 3 x uses + 2 when top + 3 x uses + 2 reaches its capacity.
// With ecol: the surface's colour, else the edges' dominant colour, is added to the face
// ("Warning - Face gco id %d is already coloured - cannot override" on a clash).
int RD_face_data_4x(int entity, gco_block* block, std::vector<int>& map);
// A face read from the Data Exchange data is then brought into the parameterisation of its
// GCO surface: on a tabulated cylinder by fix_fd_tcyl_face_extents (a failure writes
// "Error in processing Tcylinder extents for _fd face" and the read error flag; the face
// stays); on a ruled surface the face is reversed and u and v exchanged in every uv
// curve; on a surface of revolution whose generator is a line and whose uv box passes
// u = 0 or 1 the generator is extended over the box and u mapped onto 0 .. 1.
//
// Edge entity n (REZUR type 93) at slot top, then its curve (map entry below 1) and its
// vertices (map entry 0 or less; numbers of 0 or less stay as they are). With ecol the
// curve's colour goes to the edge. A failed Data Exchange edge gives "Error for edge
// miptr %d".
int RD_edge_data_4x(int entity, gco_block* block, std::vector<int>& map);
// Vertex entity n (REZUR type 94) at slot top.
int RD_vertex_4x(int entity, gco_block* block, std::vector<int>& map);

// That step for the face in slot face_id (by the type of its surface). 0, or -1 when the
// slot holds no face.
int adjust_fd_face_parameters(gco_block* block, int face_id);

// The Data Exchange face in slot face_id on its tabulated cylinder: the face reversed, u and
// v exchanged in every uv curve with v scaled by the cylinder's old high bound (over the
// part's unit real), the high bound set to 1, and the cylinder re-trimmed with
// trim_tcylinder to the v range [d, e] of the curves (d < 0: e at least d + 1; then e > 1:
// d at most e - 1) when that range leaves 0 .. 1. Returns 0, -1 when the slot holds no face
// on a tabulated cylinder, or trim_tcylinder's status.
int fix_fd_tcyl_face_extents(gco_block* block, int face_id);

// The most frequent colour over a face's edge uses or a solid's faces (the children that
// carry a colour attribute), packed as trunc(255 r) x 65536 + trunc(255 g) x 256 +
// trunc(255 b); on a tie the one seen first. [out] *packed. 0, or -1 when none has a
// colour or gco_id names no face or solid in the block (packed untouched).
int dominant_child_colour(gco_block* block, int gco_id, int* packed);

// ---- after every entity is read ----------------------------------------------------------

// A live face in slot: when QVC_C4X_EDGES is set, check_face_edge_curves first; then by
// its surface's type adjust_tcyl_face_curves,
// adjust_srev_face_curves or adjust_plane_face_curves (rezur_face_curves.h), a failure of
// which sets the read error flag and removes the face (id -1). Returns 0.
int check_face_surfaces_4x(gco_block* block, int slot);
// check_plane_vectors on every live plane of the first `count` slots, except planes whose
// subordinate flag is 'n' while the run's write format is 'e'.
void process_planes_4x(gco_block* block, int count);

// ---- entities that dimensions and cross hatches refer to (kwq) -----------------------------

// Entity n read on demand into slot top through the entity loop's reader: nothing for the
// part header or an empty entry (0); -1 for a number that names no entity. The block grows
// by 100 when full ("Error in memory increase for gco_block", "      processing entity
// miptr %d" and -1 when it cannot). A stored entity takes its map entry when that is 0 or
// less, and the colour of its layer from colours (kRezurLayers values; null for none) when
// positive and ecol is off; 0. A failed read sets the read error flag and, when the
// reader had taken the entity, writes "Error on read - %s entity miptr %d" (and "  Entity
// is hybrid entity from a parametric model" for a part with Data Exchange data read
// without them); -1.
int rd_referenced_entity_4x(gco_block* block, int entity, std::vector<int>& map, const int* colours);
