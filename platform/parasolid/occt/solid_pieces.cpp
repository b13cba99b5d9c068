/*
 * Pulls the solids out of a shape, tests how they meet at edges and vertices, and gives each one
 * topology of its own. The extracted list is what both the touching test and the separation take;
 * separation also writes to the caller's history.
 */
#include "platform/parasolid/occt/solid_pieces.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>

int psk_occt_manifold(const TopoDS_Shape& s) {
  for (TopExp_Explorer x(s, TopAbs_SOLID); x.More(); x.Next()) {
    TopTools_IndexedDataMapOfShapeListOfShape faces_of;
    TopExp::MapShapesAndAncestors(x.Current(), TopAbs_EDGE, TopAbs_FACE, faces_of);
    for (int i = 1; i <= faces_of.Extent(); ++i) {
      // A seam edge lists its face twice, as on a cylinder, so faces are counted once each: a seam
      // gives 1, an ordinary edge 2.
      TopTools_IndexedMapOfShape distinct;
      for (TopTools_ListOfShape::Iterator it(faces_of(i)); it.More(); it.Next())
        distinct.Add(it.Value());
      if (distinct.Extent() > 2) return 0;
    }
  }
  return 1;
}

bool psk_occt_touching(const std::vector<TopoDS_Shape>& solids) {
  TopTools_IndexedMapOfShape seen;
  for (const TopoDS_Shape& s : solids) {
    TopTools_IndexedMapOfShape mine;
    TopExp::MapShapes(s, TopAbs_VERTEX, mine);
    for (int i = 1; i <= mine.Extent(); ++i)
      if (seen.Contains(mine(i))) return true;
    // Added after the test, so a vertex is compared with earlier solids only.
    for (int i = 1; i <= mine.Extent(); ++i) seen.Add(mine(i));
  }
  return false;
}

std::vector<TopoDS_Shape> psk_occt_solids_of(const TopoDS_Shape& s) {
  std::vector<TopoDS_Shape> found;
  for (TopExp_Explorer x(s, TopAbs_SOLID); x.More(); x.Next()) found.push_back(x.Current());
  return found;
}

TopoDS_Shape psk_occt_separate(const std::vector<TopoDS_Shape>& solids,
                               const Handle(BRepTools_History)& history) {
  BRep_Builder B;
  TopoDS_Compound pieces;
  B.MakeCompound(pieces);
  for (const TopoDS_Shape& f : solids) {
    // False shares the geometry; only the topology is new.
    BRepBuilderAPI_Copy copy(f, Standard_False);
    TopTools_ListOfShape arg;
    arg.Append(f);
    // Without this merge, history lookups would end at the solid and miss its copy.
    history->Merge(arg, copy);
    B.Add(pieces, copy.Shape());
  }
  return pieces;
}
