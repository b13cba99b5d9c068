#pragma once
// Faces in the plane z = 0 for the loop repair tests: built with topofix::builder (vertices,
// straight string edges, links filled in), each face on a plane of its own with u = x,
// v = y, and every edge use given its straight uv curve in the loop's direction. And two
// readings of a block for the checks: the loops of a face as text, and a byte image of every
// B-rep record, to show that a refusal changed nothing. Test targets only.

#include <string>
#include <vector>

#include "gco/block.h"
#include "support/topo_fixtures.h"

namespace planesheet {

struct sheet {
  // An empty block gets a spare entity in slot 0 first: an id of 0 names no B-rep entity.
  explicit sheet(gco_block* block);
  topofix::builder t;
  int vertex(double x, double y) { return t.vertex(x, y, 0.0); }
  int line(int v0, int v1) { return t.line(v0, v1); }
  // A face of the given loops (edge, direction per use) on a new plane z = 0.
  void face(std::vector<topofix::loop> loops);
  // Builds the solid (26 or 27) and the uv curves of every use.
  topofix::solid_ids build(int solid_type);
};

// The face's loops as "[e1+ e2- ...] [...]" with the edges' gco ids; "no face" when the slot
// holds none.
std::string face_loops(gco_block* block, int face_id);
// The loops of a face as the test expects them, in the same form.
std::string loops_text(const std::vector<topofix::loop>& loops);

// Bytes of every face (loops, directions, uv control points), edge, vertex and solid record
// of the block, and the type of every slot.
std::string brep_image(gco_block* block);

// The largest distance in the plane between an end of a use's uv curve and the vertex its
// edge has there (u = x, v = y): 0 for a face whose uv curves follow its loops; a large
// value when a use has no uv curve, its edge or vertex is missing, or the slot holds no face.
double uv_vertex_gap(gco_block* block, int face_id);

// Slot is emptied (no record, type 0).
bool slot_empty(gco_block* block, int id);

}  // namespace planesheet
