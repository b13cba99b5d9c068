#pragma once
// Shared test fixtures built through the create routines: a B-rep unit cube and a detail
// instanced by two dittos. Later tests reuse them; add builders, do not change these.

#include <array>

#include "gco/block.h"

namespace fixtures {

// The unit cube [0,1]^3: 6 planar faces, 12 straight edges (string curves), 8 vertices,
// with one parameter-space line per edge use. Vertex v sits at (v & 1, v >> 1 & 1,
// v >> 2 & 1). Slot 0 holds a standalone point that is not part of the solid, so the
// solid's members do not start at 0.
struct cube_ids {
  int point = 0;                 // the unrelated point
  std::array<int, 6> planes{};   // surface of face f
  std::array<int, 12> curves{};  // curve of edge e
  std::array<int, 8> vertices{};
  std::array<int, 12> edges{};
  std::array<int, 6> faces{};
  int solid = 0;
  int count = 0;                 // slots used
};

// Edge e joins kCubeEdges[e][0] to kCubeEdges[e][1].
extern const int kCubeEdges[12][2];
// Face f runs through the four vertices kCubeFaces[f] in order; its outward normal is
// kCubeNormals[f].
extern const int kCubeFaces[6][4];
extern const double kCubeNormals[6][3];

// Appends the cube to the block (members subordinate 'g', the solid and the point
// standalone 'n'; every slot id is 100 + its GCO id). Returns the ids.
cube_ids add_cube(gco_block* block);

// A detail (TAG "BOLT") of a point and a line, both subordinate, and two dittos of it,
// the second subordinate, moved by (10, 0, 0) and (0, 10, 0) at scale 1 and 2.
struct detail_ids {
  int point = 0;
  int line = 0;
  int detail = 0;
  int ditto1 = 0;
  int ditto2 = 0;
  int count = 0;
};
detail_ids add_detail_with_dittos(gco_block* block);

// A slot at the end of the block with its header (mode 600) and record; returns its id.
int add_entity(gco_block* block, int type, char subordinate, void* record, int slot_id = -2);

}  // namespace fixtures
