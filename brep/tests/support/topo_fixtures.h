#pragma once
// Small B-rep solids for the topology edit and repair tests: a builder that appends
// vertices, straight (two-point string) and curved edges, plane faces and the solid, and
// fills in what names them (edge faces, vertex edge lists, owning solids); and a few
// solids made with it. Slots get headers through facefix::add_entity. Test targets only.

#include <utility>
#include <vector>

#include "gco/block.h"

namespace topofix {

using loop = std::vector<std::pair<int, int>>;  // (edgeptr, direction) per use

struct solid_ids {
  int solid = -1;
  std::vector<int> faces;
};

struct builder {
  explicit builder(gco_block* block) : b(block) {}
  gco_block* b;
  struct edge_ends {
    int id, v0, v1;
  };
  std::vector<int> vertices;
  std::vector<edge_ends> edges;
  struct face_spec {
    int surface;
    std::vector<loop> loops;
  };
  std::vector<face_spec> faces;

  int vertex(double x, double y, double z);
  // A two-point string from v0's position to v1's.
  int line(int v0, int v1);
  // An edge on the given curve record (conic, string or pcurve), owned by the block.
  int curve_edge(int curve_type, void* curve, int v0, int v1);
  // A plane through org with axes u, v (normal u x v).
  int plane(const double org[3], const double u[3], const double v[3]);
  void face(int surface, std::vector<loop> loops);
  // The plane face of a loop of vertices (at least three, not collinear), normal by the
  // right-hand rule; edges are made on first use and taken in reverse by the second face.
  void polygon_face(const std::vector<int>& vs);
  // Makes the faces and the solid (type 26 or 27) and links everything.
  solid_ids build(int solid_type);
};

// The unit cube whose corner (1, 1, 1) is split into itself (top) and (1, 1, 1 - delta)
// (lower): the vertical edge at that corner ends at lower, and the short edge lower -> top
// lies in the faces x = 1 and y = 1. Nine vertices, thirteen edges, six faces.
struct split_corner_box {
  solid_ids s;
  int short_edge = -1;
  int top = -1;
  int lower = -1;
  int vertical = -1;  // (1, 1, 0) -> lower
};
split_corner_box add_split_corner_box(gco_block* b, double delta);

// A lune of the sphere of radius 1.5 about (0.5, 0.5, 0.5) (u latitude, v longitude)
// between the meridians v = 0 and v = pi/2: the v = 0 meridian stops eps short of the north
// pole (vertex near), a short arc near -> north completes it; the other meridian runs
// from the south pole to the north pole; a use without edge geometry closes the loop at the
// south pole. Every use has its straight uv curve. An open solid of one face.
struct pole_lune {
  solid_ids s;
  int meridian0 = -1, short_edge = -1, meridian1 = -1;
  int south = -1, near = -1, north = -1;
  double centre[3] = {0.5, 0.5, 0.5};
  double radius = 1.5;
};
pole_lune add_pole_lune(gco_block* b, double eps);

// Number of slots holding a record of the type (27 counted with 26).
int count_live(gco_block* b, int type);

}  // namespace topofix
