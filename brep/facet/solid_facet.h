#pragma once
// Drivers that facet the B-rep faces of a block. A face is never facetted in place: each
// driver copies it into a private work block (aux 6, face_extraction.h), prepares it
// (face_prep.h), processes its edges into OGL attributes (edge_processing.h), reads those
// back into work records (below), facets each face record on its grid (face_grid_facet.h)
// or collects its check points (face_check_points.h), and appends the result to the
// caller's record (facet_data.h). The work block and work records are freed before a
// driver returns, on every path; the model is only read.
//
// Face records are read in the work solid's face order, edge records in the order of its
// BREP_SOL_OGL_EDGE_LIST (increasing gco id); every index a record carries (edge indices of
// a face's edge list, face indices of an edge) is checked against the counts read. Failures
// go to the error printer, the solid driver's progress lines to the information printer.

#include <vector>

#include "brep/facet/facet_work.h"
#include "gco/block.h"
#include "gco/facet_services.h"

// Facets face face_id of block into *out (emptied first). A negative surface facet
// tolerance becomes 0.01 / unit factor (kept for the run). A face record whose facetting
// fails or is partial is reported and the next one facetted; the facets made so far stay.
// A face whose stages or records fail, or whose uv boundary crossed itself, is facetted
// once more with uv curves within a thousandth of the facet tolerance (a tenth of it can
// pass the size of a small face and fold its loop); that result replaces the first only
// when it is whole and crossed nowhere ("Warning - face %d facetted again with uv curves
// within %g"). When neither is whole and crossed nowhere, or neither has facets, it is
// facetted at a tenth of the tolerance with those finer uv curves, and a whole result with
// facets replaces it ("Warning - face %d facetted at %g, finer than the tolerance %g").
// A failed append empties *out. [out] *unfacetted (when given): the face records whose
// facetting failed outright (a partial one with facets does not count) or whose append
// failed. Returns 0; -1 when the slot is no face (type 25; *out untouched) or extraction,
// preparation, edge processing or re-initialisation fails (*out left empty); *unfacetted
// is untouched after -1.
int facet_brep_face(gco_block* block, int face_id, face_facet_data* out,
                    int* unfacetted = nullptr);

// Facets face face_id twice: at the grid make_face_grid gives (*fine) and at that grid
// thinned to its first, middle and last values in each direction holding more than 4
// (*coarse); a face whose surface the preparation turned into a surface of revolution keeps
// its full grid in the coarse pass. Both records are emptied first. Returns 0; -1 as
// facet_brep_face, or when an append fails (that record emptied).
int facet_brep_face_fine_coarse(gco_block* block, int face_id, face_facet_data* fine,
                                face_facet_data* coarse);

// As facet_brep_face, collecting the face's check points (points and uv, no facets) into
// *out; the surface facet tolerance is read as it stands.
int facet_face_for_check_points(gco_block* block, int face_id, face_facet_data* out);

// Appends the facets of every face of the B-rep or open solid solid_id (all shells, in
// order) to *out. A face whose preparation, edge processing or facetting fails is left out
// (the other faces keep their facets) and named in the run log, and so is one that gives
// no facets; a face record whose facetting is partial
// keeps its facets. A face whose preparation, edge processing or records fail, or whose uv
// boundary crossed itself, is first facetted once more as facet_brep_face does ("Warning -
// face gco id %d of solid %d facetted again with uv curves within %g"); when that gives no
// whole result or no facets, at a tenth of the facet tolerance (the same finer uv curves)
// ("Warning - face gco id %d facetted at %g, finer than the tolerance %g"). A first pass
// whose uv boundary is found crossing itself stops there (before the boundary corrections)
// and is finished only when the second pass is not whole: the facets are those of running
// both in full, the run log lacks the stopped pass's later lines. Returns 0; -1 when
// the slot is no such solid or a face cannot be extracted (that face is named too); after
// -1 *out is empty.
int facet_brep_solid(gco_block* block, int solid_id, face_facet_data* out);
// Whether facet_brep_solid stops a first pass at its uv crossing (1, the start) or runs it
// in full (0), for tests. Returns the previous value.
int set_first_pass_stops_at_uv_crossing(int on);
// Whether facet_brep_solid's preparation keeps the uv curves its first making gave a face
// (1, the start) or makes them again at its own tolerance (0), for tests. Returns the
// previous value.
int set_first_uv_curves_kept(int on);

// Re-initialisation from the OGL attributes of the work solid solid_id: one face record per
// face (surface, type, sense, loops, edges per loop, edge list; no grid) and one edge
// record per listed edge. [out] *faces, *edges, *nfaces, *nedges (replaced). Returns 0;
// -1 when a reader fails or memory runs out ("OGL fsurf re-initialisation - memory
// allocation failure\n"); the outputs are then untouched.
int reinit_ogl_fsurf_data(gco_block* block, int solid_id, std::vector<ogl_face_data>* faces,
                          std::vector<ogl_edge_data>* edges, int* nfaces, int* nedges);

// BREP_SOL_OGL_DATA_HEADER and BREP_SOL_OGL_EDGE_LIST of the solid. [out] *nfaces,
// *nedges, *edge_ids (nedges ids). Returns 0; -1 (outputs untouched) when an attribute is
// missing, holds another count than it should, or a count is negative.
int read_ogl_solid_header(gco_block* block, int solid_id, int* nfaces, int* nedges,
                          std::vector<int>* edge_ids);
// Edge record of edge edge_id: curve, vertex and face gco ids from the edge (face -1 where
// it has fewer than two), then 11021 to 11025. nfaces bounds the face indices (-1 or below
// nfaces). [out] *e. Returns 0; -1 (*e untouched) when the slot is no edge, an attribute is
// missing or holds another count than its npts asks, or an index is out of range.
int read_ogl_edge_data(gco_block* block, int edge_id, int nfaces, ogl_edge_data* e);
// Face record of face face_id: surface id and type, sense, loop count, then 11011 and
// 11012; grid counts 0, no grid values. nedges bounds the edge indices of the edge list.
// [out] *f. Returns 0; -1 (*f untouched) when the slot is no face, its surface slot is
// missing, an attribute is missing or holds another count than the loops ask, or an edge
// index is out of range.
int read_ogl_face_data(gco_block* block, int face_id, int nedges, ogl_face_data* f);

// Releases every list the records own (parameters, point ids, uv; edges per loop, edge
// list, grid values) and empties both arrays. [in/out] faces, edges.
void free_ogl_work_data(std::vector<ogl_face_data>* faces, std::vector<ogl_edge_data>* edges);
