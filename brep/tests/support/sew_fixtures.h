#pragma once
// Bodies for the sewing tests: faces read one by one, whose edges run between shared or
// nearby vertices but are not yet shared. Built with topofix::builder (headers of mode 600,
// slot id 100 + gco id); an empty block first gets a spare plane, so that
// no vertex takes gco id 0. Every edge is an open (one-face) edge until sewing merges it.
// Test targets only.

#include <vector>

#include "gco/block.h"

namespace sewfix {

// The unit cube [0,1]^3 as six one-face open solids (type 27), each face on the exact plane
// of its side with its own four corner vertices and four straight edges, outward normals.
// Every vertex is moved by a fixed pseudo-random offset of length `jitter` (seeded, so every
// run gets the same block). With `with_uv`, each face's uv curves are generated
// (generate_face_edge_data_unit). Faces, solids and edges in the order -z, +z, -y, +y, -x, +x.
struct cube_bodies {
  std::vector<int> solids;
  std::vector<int> faces;
  std::vector<std::vector<int>> edges;     // per face, in loop order
  std::vector<std::vector<int>> vertices;  // per face, the loop's vertices in order
};
cube_bodies add_jittered_cube_bodies(gco_block* b, double jitter, bool with_uv);

// Rectangular plane faces of width w that all hang off the line v0 = (0,0,0) -> v1 = (len,0,0)
// in one open solid: face k extends in the direction (0, cos a_k, sin a_k) (angles in
// degrees) and uses its own straight edge v0 -> v1 on that line with direction use_dir[k]
// (its outward side follows: the face's interior lies to the left of its use). The outer
// vertices and edges are the face's own.
struct edge_fan {
  int solid = -1;
  int v0 = -1, v1 = -1;
  std::vector<int> faces;
  std::vector<int> common;  // the faces' own edges on the line, in face order
};
edge_fan add_edge_fan(gco_block* b, double len, double w, const std::vector<double>& angles_deg,
                      const std::vector<int>& use_dir);

// Two plane faces bent at a right angle along the x axis, each bounded by its own edge
// between v0 = (0,0,0) and v1 = (len,0,0): face A in z = 0 at y in [-len, 0] (normal +z) on
// edge a, face B in y = 0 at z in [0, len] (normal -y) on edge b; A's use runs v1 -> v0 and
// B's v0 -> v1, as in one sheet. The curves are the caller's (type and record; the fixture
// takes them over): a runs v0 -> v1; b runs v0 -> v1 when b_forward, else v1 -> v0 (vertid
// swapped, B's use then negative).
struct edge_pair {
  int solid = -1;
  int v0 = -1, v1 = -1;
  int face_a = -1, face_b = -1;
  int a = -1, b = -1;
};
edge_pair add_edge_pair(gco_block* b, double len, int a_type, void* a_curve, int b_type,
                        void* b_curve, bool b_forward);

// Discs of radius r about the origin in z = 0, one open solid: disc k is bounded by its own
// full circle, a closed edge at the one vertex (r, 0, 0); even k run counter-clockwise about
// +z on a plane of normal +z, odd k clockwise on a plane of normal -z, so two of them form a
// closed two-face body.
struct disc_stack {
  int solid = -1;
  int vertex = -1;
  std::vector<int> faces;
  std::vector<int> circles;  // the closed edges, in disc order
};
disc_stack add_disc_stack(gco_block* b, double r, int count);

// An n x n sheet of unit squares in the plane through the origin with unit axes u and v
// (a tilted plane leaves no coordinate flat), each square its own one-face open solid with
// its own corner vertices and straight edges, normal u x v. Row `wide_row` (none when -1;
// n even) is made of 2 x 1 rectangles, whose long edges have the corners of the rows beside
// it in their middles (T-junctions). With jitter > 0 every vertex is moved by its own fixed
// pseudo-random offset of length up to `jitter`. With `with_uv`, uv curves are generated.
// [out] the open solids in row order.
std::vector<int> add_square_grid(gco_block* b, int n, const double u[3], const double v[3],
                                 int wide_row, double jitter, bool with_uv);

// A straight two-point string from p to q.
void* line_string(const double p[3], const double q[3]);
// A three-point string p, m, q.
void* bent_string(const double p[3], const double m[3], const double q[3]);
// A degree-3 kind 'n' pcurve through a quadratic bow: from p to q, bulging by `bow` along
// `side` (unit) at its middle, as a Bezier of four control points.
void* bowed_pcurve(const double p[3], const double q[3], const double side[3], double bow);

}  // namespace sewfix
