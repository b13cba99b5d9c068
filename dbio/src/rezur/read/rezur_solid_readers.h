#pragma once
// B-rep solids of a REZUR part, as the entity loop's solid pass reads them: one call
// stores a solid (or, faces only, one open solid per face) with everything below it in
// consecutive slots from the block's count on, and the native solids' edge pass.
//
// The entity map is the loop's (entity number -> GCO id, -1 unread, 0 excluded); every
// number taken from a record is looked up only inside it. Faces, edges and vertices take
// their map entries as they are read. The model realm is selected and no record is open
// afterwards.

#include <vector>

#include "gco/block.h"

// Code of the solid's mass-property attribute (five doubles).
constexpr int kAttrMassProps = 80001;

// Solid entity n into slot block->count, whose header (and id) the caller has made. The
// solid record comes from the Data Exchange shell or solid form (parametric entry, type 36
// or 37; another type: "RD_solid_4x hybrid ent type %d NOT IMPLEMENTED") or from the
// native type-91 record; then its mass-property entity ("MPROPS"), the SOLID_NFIG_MIPTR of
// an electrical routed solid, the layer colour (above 0, ecol off; with ecol the faces'
// dominant colour), and every face of its list read with RD_face_data_4x unless read
// before (a face read now gets the solid as owner; one read before keeps its own). Then
// every slot the solid added takes the layer colour, edges' faces and vertices' edges
// become slots (edges without a slot are dropped from a vertex) and every vertex's owner
// is the solid.
// Returns 0 with block->count past the last slot added; or -1 (or the parametric lookup's
// result), every slot from the solid's on emptied (header and attributes freed, map
// entries reset to -1) and block->count set back to that slot.
int read_brep_solid_4x(gco_block* block, int entity, std::vector<int>& map, int layer_colour);

// Faces-only mode: every face of solid entity n becomes an open solid of its own (type 27,
// one shell, id n, the given header values and owner number, mark 'n') after its face,
// surface, edges, curves and vertices. Each edge is single-faced and each vertex owned by
// its face's solid; the map entries of the face's edges, vertices and edge curves are
// reset so that the next face reads its own copies of shared ones (the curves' entries set
// again at the end where still unset). Colour: the layer colour (above 0, ecol off), with
// ecol the face's own ("Warning - Solid gco id %d cannot add colour" when it cannot be
// copied). Edge pass as for a solid. A face that cannot be read is dropped alone (its
// slots emptied, count set back); a solid record that cannot be made ends the list.
// Returns 0, or the last failure (-1 also for a face list that cannot be had).
int read_solid_faces_4x(gco_block* block, int entity, std::vector<int>& map, int layer_colour, int layer,
                        char entity_class, char flag, char visible, int owner);

// Edge pass of a native solid (B-rep or open) in slot: for every live face of its shells
// that lies after the solid's slot (one before it was read for an earlier solid and had
// its pass then), check_face_surfaces_4x (its uv curves into the GCO surface's parameterisation), then
// check_plane_vectors on a plane; a use still without a uv curve gets the face's edge data
// generated (generate_face_edge_data, tolerance 1e-4). Returns the number of failures
// (a face removed by the surface check, an edge-data generation that failed); 0 for a slot
// that holds no solid.
int process_solid_edges(gco_block* block, int slot);

// After every entity is read: check_face_surfaces_4x on every live face that no live solid
// owns (faces of solids had it in their edge pass), then process_planes_4x over the block.
void process_read_faces_4x(gco_block* block);
