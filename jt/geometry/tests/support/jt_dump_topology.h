#pragma once
// The B-rep topology the JT stand-in recorded, read back from its dump: faces with their
// surface, reversal, loops (type) and coedges (sense, edge id, the edge's XYZ curve, the UV
// curve), and each face rebuilt by Open CASCADE from what the dump holds alone: its surface,
// one wire per loop of edges made from the UV curves on it (the two uses of a seam one edge
// with both curves), so that BRepCheck_Analyzer and the area see what a JT reader would.

#include <TopoDS_Face.hxx>
#include <string>
#include <vector>

#include "support/jt_dump_geometry.h"

namespace jttopo {

struct coedge {
  int sense = 0;
  int edge_id = 0;
  int xyz = -1;  // ordinals of the curves, -1 when none
  int uv = -1;
};
struct loop {
  int type = 0;
  std::vector<coedge> coedges;
};
struct face {
  int id = 0;
  int surface = -1;
  bool reversed = false;
  std::vector<loop> loops;
};
struct shell {
  std::vector<face> faces;
};
struct region {
  std::vector<shell> shells;
};

// Every region of the dump in the order written.
std::vector<region> regions_of(const std::string& dump);
// The geometry of the dump by ordinal.
const jtdump::nurbs* geometry(const std::vector<jtdump::nurbs>& all, int ordinal);

// The face rebuilt (outer wire counter-clockwise on its surface). false with the reason.
bool occt_face(const face& f, const std::vector<jtdump::nurbs>& all, TopoDS_Face* out, std::string* why);

}  // namespace jttopo
