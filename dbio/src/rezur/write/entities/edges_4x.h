#pragma once
// The three entities of a B-rep edge: its curve (written by the curve record writers, a
// NURBS curve always as an nspline), the edge (REZUR type 93) and its vertices (94). The
// solid writers decide the order and pass the C4X ids that the pointers hold.

struct gco_block;

namespace rezur_write {

// Curve type codes handed back by dw_curve_4x.
constexpr int kEdgeCurveLine = 1, kEdgeCurveArc = 2, kEdgeCurveConic = 3,
              kEdgeCurveSpline = 4, kEdgeCurveNspline = 5;

// [out] *curve_type (set before the writer runs; untouched for an unknown GCO type or
// pcurve kind), *c4x_id. The record writer's result unchanged: 0, -1 or a step code of
// dw_nspline_4x; -1 for a GCO type other than 2, 3, 6, and for another pcurve kind (after
// "unsupported pcurve type %d").
int dw_curve_4x(int gco_id, gco_block* block, int count, int* curve_type, int* c4x_id);
// Edge entity: curve type code, the two faces (an edge of one face has 0 as its second),
// the two vertices and the curve. faces: face_count values. 0 or -1.
int dw_edge_4x(int gco_id, gco_block* block, int count, int curve_type, int curve_c4x,
               int vertex1, int vertex2, int face_count, const int* faces, int* c4x_id);
// Vertex entity: its position, the owning solid and the edges that meet there. 0 or -1.
int dw_vertex_4x(int gco_id, gco_block* block, int count, int solid_c4x, int edge_count,
                 const int* edges, int* c4x_id);

}  // namespace rezur_write
