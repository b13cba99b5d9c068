#pragma once
// Open CASCADE's sample parts (occt-misc) as test input: reading one, taking its size and
// telling whether an imported face got its boundary.
// Header only: the targets that include it link the test-only importer.

#include <cmath>
#include <string>
#include <sys/stat.h>

#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>

#include "gco/block.h"
#include "gco/records/face.h"
#include "testsupport/occt_import.h"

namespace sampleparts {

inline const char* const kDataDir = "/usr/share/opencascade/data";

// The part (a path under kDataDir, e.g. "occ/bottle.brep") read into *shape. Returns 0;
// 1 when it is not installed, -1 when it cannot be read, *why saying which.
inline int read_sample_part(const std::string& file, TopoDS_Shape* shape, std::string* why) {
  const std::string path = std::string(kDataDir) + "/" + file;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    *why = path + " is not installed (occt-misc)";
    return 1;
  }
  return occtimport::read_occt_file(path, shape, why) == 0 ? 0 : -1;
}

// The model's size: the diagonal of its vertices' box (a surface's box may run far past
// its faces); where the vertices are one point (a whole torus has a single vertex) or none,
// the diagonal of the shape's own box.
inline double vertex_box_size(const TopoDS_Shape& shape) {
  Bnd_Box box;
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next())
    box.Add(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())));
  const double size = box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
  if (size > 0.0) return size;
  Bnd_Box whole;
  BRepBndLib::AddOptimal(shape, whole, false, false);
  return whole.IsVoid() ? 0.0 : std::sqrt(whole.SquareExtent());
}

// Whether the face's edge processing left it unmarked with a uv curve on every edge use.
inline bool has_uv_curves(gco_block* b, int fid) {
  auto* f = static_cast<gco::face*>(b->slots[fid].record);
  if (b->slots[fid].id == -9999 || !f->edgecurve) return false;
  const int nuses = face_edge_use_count(f);
  for (int i = 0; i < nuses; ++i)
    if (!f->edgecurve[i]) return false;
  return true;
}

}  // namespace sampleparts
