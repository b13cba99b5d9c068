#pragma once
// The OGL edge-list attributes: edge processing hands its results to face facetting as GCO
// attributes (flag 'u') on the solid, its faces and its edges in the work block. Codes:
//   11101 BREP_SOL_OGL_DATA_HEADER  solid  i 2    face count F, edge count E
//   11102 BREP_SOL_OGL_EDGE_LIST    solid  i E    edge gco ids, increasing (record order)
//   11011 BREP_FACE_OGL_NEDGES_LIST face   i L    kept uses per loop
//   11012 BREP_FACE_OGL_EDGE_LIST   face   i 2K   K edge gco ids, then their record indices
//   11021 BREP_EDGE_OGL_DATA        edge   i 6    npts, npts2, position 1, 2, face index 1, 2
//   11022 BREP_FACE_OGL_EDGE_CURVE_T edge  d npts curve parameter per point
//   11023 BREP_FACE_OGL_EDGE_UV     edge   d 4npts (u, v) per point on face 1, then face 2
//   11024 BREP_FACE_OGL_EDGE_TPT    edge   d 10   end parameters (4), start and end xyz
//   11025 BREP_FACE_OGL_EDGE_IPTS   edge   i npts point id per point
// An attribute of the same code already on the entity is replaced, so a second run leaves
// one copy holding its values. An edge whose lists pass the 32,767 values an attribute
// holds (8,192 points or more) has each of its five lists in pieces of at most 32,767
// values, attributes of the same code in order; a reader joins them. Every writer returns
// 0, or -1 at the first attribute that could not be written (those before it stay; nothing
// is half-written): an id outside the block, a solid or face value count past 32,767, or a
// record shorter than its counts say.

#include <cstdint>

#include "brep/facet/facet_work.h"
#include "gco/block.h"

constexpr int32_t OGL_SOL_DATA_HEADER = 11101;
constexpr int32_t OGL_SOL_EDGE_LIST = 11102;
constexpr int32_t OGL_FACE_NEDGES_LIST = 11011;
constexpr int32_t OGL_FACE_EDGE_LIST = 11012;
constexpr int32_t OGL_EDGE_DATA = 11021;
constexpr int32_t OGL_EDGE_CURVE_T = 11022;
constexpr int32_t OGL_EDGE_UV = 11023;
constexpr int32_t OGL_EDGE_TPT = 11024;
constexpr int32_t OGL_EDGE_IPTS = 11025;

// 11101 {nfaces, nedges} and 11102 (nedges edge ids) on the solid. [in] edge_ids.
int put_solid_ogl_attributes(gco_block* block, int solid_id, int nfaces, int nedges,
                             const int* edge_ids);
// 11011 and 11012 on face_ids[i] from faces[i], i = 0..nfaces-1, in that order.
int put_face_ogl_attributes(gco_block* block, const int* face_ids, const ogl_face_data* faces,
                            int nfaces);
// 11021-11025 on edge_ids[i] from edges[i], i = 0..nedges-1, in that order.
int put_edge_ogl_attributes(gco_block* block, const int* edge_ids, const ogl_edge_data* edges,
                            int nedges);
