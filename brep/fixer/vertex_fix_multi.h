#pragma once
// The first vertex-fix stage of the solid fixer: a vertex where more than three surfaces
// and more than three crossing edges meet is over-determined. Three defining surfaces place
// it; the others are psurfaces made to pass through it: a psurface with the vertex on a
// corner of its box has that corner moved onto it, one with the vertex inside or on a side
// is turned rigidly about an axis through a pivot.
//
// Work arrays of one stage call, per vertex (index in vertex_data) and per face (index in
// face_data). A face's rotation list holds its rotation vertices then its extra vertices
// (already placed on three surfaces, one of them this face's); it never grows past the
// face's edge count, and a face with more than two vertices to pass through is left as
// far as it got. Trace lines only while fix_debug is on.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

struct multi_vertex_plan {
  std::vector<int> defining;    // surface gco ids placing the vertex
  std::vector<int> adjustable;  // psurfaces made to pass through it (corners first)
  int ndef = 0;                 // 0: the stage leaves the vertex alone; 3 when planned
};

struct multi_face_plan {
  std::vector<int> list;  // vertex_data indices: nrot rotation vertices, then nextra extras
  int nrot = 0;
  int nextra = 0;
  int room = 0;  // the face's edge count; the list never holds more
};

struct multi_vertex_work {
  std::vector<multi_vertex_plan> vertices;
  std::vector<multi_face_plan> faces;
};

// The stage. heal_tol is not used. Returns 0.
int fix_multi_surface_vertices(gco_block* block, double fix_tol, double heal_tol, int nverts,
                               int nfaces, std::vector<vertex_data>* vertices,
                               std::vector<edge_data>* edges, std::vector<face_data>* faces);

// Plans vertex index: defining and adjustable surfaces, rotation lists. Returns 0.
int plan_multi_surface_vertex(gco_block* block, int index, int nfaces,
                              const std::vector<vertex_data>& vertices,
                              const std::vector<edge_data>& edges,
                              const std::vector<face_data>& faces, multi_vertex_work* work);
// Places the planned vertices, rotates the faces' psurfaces, moves the corners. Returns 0.
int apply_multi_surface_plan(gco_block* block, int nverts, const std::vector<vertex_data>& vertices,
                             int nfaces, const std::vector<face_data>& faces,
                             multi_vertex_work* work);

// Psurfaces of vertex index inside or on a side of their box (codes 0, 5-8) whose edges
// among its first nsurf slots are all crossing edges, in surfaces order. [out] out
// (replaced). Returns their number.
int find_rotatable_surfaces(gco_block* block, int index, const std::vector<vertex_data>& vertices,
                            const std::vector<edge_data>& edges, std::vector<int>* out);
// Number of distinct vertices other than index at the ends of face's edges whose nsurf is
// above 3. scratch is reused storage.
int count_face_multi_vertices(int index, int face, const std::vector<vertex_data>& vertices,
                              const std::vector<edge_data>& edges,
                              const std::vector<face_data>& faces, std::vector<int>* scratch);
// Turns face's psurface through vertex list[k - 1] about a pivot (depth 0: the face box
// corner farthest from it; 1: vertex list[k]; deeper: refused), then through the entries
// before it. Nothing when the surface is not a psurface.
void rotate_surface_through_vertices(gco_block* block, const std::vector<face_data>& faces,
                                     int face, int k, int depth, const std::vector<int>& list,
                                     const std::vector<vertex_data>& vertices);
// Moves corner code (1-4) of psurface surf onto point, its near neighbours by 1/2 and 1/4
// of the move; nothing when another corner is nearer the point or surf is no psurface.
void move_surface_corner_to_vertex(gco_block* block, int surf, const double point[3], int corner);

// out = p + offset.
void offset_point(const double p[3], const double offset[3], double out[3]);
// to = from (x, y, z).
void copy_point3(const double from[3], double to[3]);
