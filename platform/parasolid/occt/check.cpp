// The body check's tier-2 answers on a converted copy: crossing loops (13804) from
// BRepCheck_Analyzer; self-intersections (13805), faces that interfere (13816) and checks
// that could not be made (13829) from BOPAlgo_ArgumentAnalyzer; an inside-out solid (13801)
// by its signed volume.

#include <BOPAlgo_ArgumentAnalyzer.hxx>
#include <BOPAlgo_CheckResult.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>

#include "platform/parasolid/check/check.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/tokens.h"

namespace {

// Runs three tests on a millimetre copy of a solid or sheet body and appends what they find to the
// caller's fault list, with positions scaled back to metres. BRepCheck_Analyzer is asked about
// loops face by face, then BOPAlgo_ArgumentAnalyzer about shapes that cross, and last the signed
// volume of a solid is taken. The checker struct ties these together: it turns Open CASCADE shapes
// back into entity tags through the conversion source and finds the faces of an edge through a map
// that must be filled before the second test.
constexpr double kM = 1.0 / PSK_MM_PER_M;

bool has(const BRepCheck_ListOfStatus& l, BRepCheck_Status s) {
  for (BRepCheck_ListOfStatus::Iterator it(l); it.More(); it.Next())
    if (it.Value() == s) return true;
  return false;
}

// Centre of the shapes' box, metres.
void centre_of(const TopTools_ListOfShape& shapes, double where[3]) {
  Bnd_Box b;
  for (TopTools_ListOfShape::Iterator it(shapes); it.More(); it.Next())
    BRepBndLib::Add(it.Value(), b);
  where[0] = where[1] = where[2] = 0.0;
  // Shapes without extent leave a void box, on which Get would throw; the position then stays at
  // the origin.
  if (b.IsVoid()) return;
  double x0, y0, z0, x1, y1, z1;
  b.Get(x0, y0, z0, x1, y1, z1);
  where[0] = (x0 + x1) / 2 * kM, where[1] = (y0 + y1) / 2 * kM, where[2] = (z0 + z1) / 2 * kM;
}

// A fault names a single entity, so a pair of interfering faces is wrapped in a new tag list and
// the fault carries the tag of that list.
int face_list(int a, int b) {
  int t = psk_new(PSK_CLASS_LIST);
  psk_entity* e = psk_modify(t);
  e->type = PSK_LIST_TAG;
  e->ints = {a, b};
  return t;
}

struct checker {
  const psk_occt_source& src;
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  std::vector<psk_check_fault>* faults;

  // 0 stands for a shape that has no tag in the conversion. Callers must test for it, as faces_of
  // does before adding a face.
  int tag_of(const TopoDS_Shape& s) const { return src.tags.IsBound(s) ? src.tags.Find(s) : 0; }

  void add(int state, int entity, const TopTools_ListOfShape& where) {
    psk_check_fault f;
    f.state = state;
    f.entity = entity;
    centre_of(where, f.where);
    faults->push_back(f);
  }

  // Face tags of the faulty shapes (faces, or the faces of faulty edges and vertices), in
  // order met, each once.
  std::vector<int> faces_of(const TopTools_ListOfShape& shapes) const {
    std::vector<int> out;
    auto put = [&](const TopoDS_Shape& f) {
      const int t = tag_of(f);
      if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    };
    for (TopTools_ListOfShape::Iterator it(shapes); it.More(); it.Next()) {
      const TopoDS_Shape& s = it.Value();
      // A face stands for itself, while an edge brings in the faces it bounds: an edge between
      // faces 4 and 6 gives {4, 6}.
      if (s.ShapeType() == TopAbs_FACE) {
        put(s);
      } else if (s.ShapeType() == TopAbs_EDGE && edge_faces.Contains(s)) {
        for (TopTools_ListOfShape::Iterator f(edge_faces.FindFromKey(s)); f.More(); f.Next())
          put(f.Value());
      }
    }
    return out;
  }
};

}  // namespace

// The return value is 0 on all paths; findings are read from *faults, to which entries are added
// without clearing it. Bodies that are neither solid nor sheet add nothing.
int psk_occt_check(int entity, std::vector<psk_check_fault>* faults) {
  const psk_entity* b = psk_get(entity);
  if (!b || b->cls != PSK_CLASS_BODY || (b->type != PSK_BODY_SOLID && b->type != PSK_BODY_SHEET))
    return 0;
  psk_occt_source src;
  TopoDS_Shape shape;
  // Geometry tier 2 cannot take is left to tier 1's answers.
  if (psk_occt_from_body(entity, &src, &shape)) return 0;
  checker ck{src, {}, faults};
  try {
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, ck.edge_faces);
    BRepCheck_Analyzer an(shape);
    // Faces as they lie in the shape (the analyser keeps sub-shapes with their orientation).
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    // The analyser throws for a shape it holds no result for. That becomes a null handle, which
    // the tests below read as no finding, so one such shape does not end the whole check.
    auto result = [&](const TopoDS_Shape& s) {
      try {
        return an.Result(s);
      } catch (const Standard_Failure&) {
        return Handle(BRepCheck_Result)();
      }
    };
    for (int i = 1; i <= faces.Extent(); ++i) {
      const TopoDS_Shape& F = faces(i);
      bool crossing = false;
      const Handle(BRepCheck_Result) fr = result(F);
      // Loops that cross one another are recorded on the face, but a loop that crosses itself is
      // recorded on the wire in the context of its face. Hence both places are read, and one fault
      // is added per face however many loops cross.
      if (!fr.IsNull() && has(fr->Status(), BRepCheck_IntersectingWires)) crossing = true;
      for (TopoDS_Iterator w(F); w.More(); w.Next()) {
        const Handle(BRepCheck_Result) wr = result(w.Value());
        if (!wr.IsNull() && has(wr->StatusOnShape(F), BRepCheck_SelfIntersectingWire))
          crossing = true;
      }
      if (crossing && ck.tag_of(F)) {
        TopTools_ListOfShape l;
        l.Append(F);
        ck.add(PSK_CHECK_FACE_SELF_INT, ck.tag_of(F), l);
      }
    }
    BOPAlgo_ArgumentAnalyzer aa;
    aa.SetShape1(shape);
    aa.SetRunParallel(Standard_False);
    // Self-interference is the one test left on. The loop below reads only its findings and the
    // checks that could not finish, so the other modes would cost time for results nobody looks
    // at.
    aa.ArgumentTypeMode() = Standard_False;
    aa.SelfInterMode() = Standard_True;
    aa.SmallEdgeMode() = Standard_False;
    aa.RebuildFaceMode() = Standard_False;
    aa.TangentMode() = Standard_False;
    aa.MergeVertexMode() = Standard_False;
    aa.MergeEdgeMode() = Standard_False;
    aa.ContinuityMode() = Standard_False;
    aa.CurveOnSurfaceMode() = Standard_False;
    aa.Perform();
    if (aa.HasFaulty()) {
      for (BOPAlgo_ListOfCheckResult::Iterator it(aa.GetCheckResult()); it.More(); it.Next()) {
        const BOPAlgo_CheckResult& r = it.Value();
        const TopTools_ListOfShape& shapes = r.GetFaultyShapes1();
        const std::vector<int> faces = ck.faces_of(shapes);
        if (r.GetCheckStatus() == BOPAlgo_SelfIntersect) {
          // Shapes of one face crossing each other: the face's geometry crosses itself;
          // shapes of two faces: the faces interfere.
          bool one_face = faces.size() == 1;
          // Looks for a face that all the crossing shapes belong to. An edge of faces 4 and 6
          // crossing an edge of faces 4 and 5 gives {4, 6, 5}; only 4 holds both edges, so it is
          // reported as crossing itself. For the faces 4 and 6 themselves no tag fits, common
          // stays 0, and the pair is reported instead.
          if (!one_face && faces.size() >= 2) {
            // Edges shared by both faces put both in the list; an edge of one face alone
            // crossing its own face's edges is still one face's fault.
            int common = 0;
            for (int f : faces) {
              bool in_all = true;
              for (TopTools_ListOfShape::Iterator s(shapes); s.More(); s.Next()) {
                if (s.Value().ShapeType() == TopAbs_FACE) {
                  in_all = in_all && ck.tag_of(s.Value()) == f;
                } else if (s.Value().ShapeType() == TopAbs_EDGE && ck.edge_faces.Contains(s.Value())) {
                  bool found = false;
                  for (TopTools_ListOfShape::Iterator a(ck.edge_faces.FindFromKey(s.Value())); a.More(); a.Next())
                    found = found || ck.tag_of(a.Value()) == f;
                  in_all = in_all && found;
                }
              }
              if (in_all) common = f;
            }
            if (common) {
              ck.add(PSK_CHECK_GEOM_SELF_INT, common, shapes);
              continue;
            }
          }
          if (one_face) {
            ck.add(PSK_CHECK_GEOM_SELF_INT, faces[0], shapes);
          } else if (faces.size() >= 2) {
            // The list names the first two faces met, even when more are involved. A finding
            // without any tagged face adds no fault.
            ck.add(PSK_CHECK_FACE_FACE, face_list(faces[0], faces[1]), shapes);
          }
        } else if (r.GetCheckStatus() == BOPAlgo_OperationAborted ||
                   r.GetCheckStatus() == BOPAlgo_CheckUnknown) {
          // A check that broke off is reported only when it can name two faces.
          if (faces.size() >= 2) ck.add(PSK_CHECK_FACE_FACE_CHECK_FAIL, face_list(faces[0], faces[1]), shapes);
        }
      }
    }
    if (b->type == PSK_BODY_SOLID) {
      GProp_GProps vp;
      BRepGProp::VolumeProperties(shape, vp, PSK_MASS_EPSILON, Standard_False);
      // Outward faces give a positive volume and inward ones a negative: a 10 mm cube turned
      // inside out measures -1000. A sheet encloses nothing, so its sign would carry no meaning
      // and it is not measured.
      if (vp.Mass() < 0.0) {
        psk_check_fault f;
        f.state = PSK_CHECK_INSIDE_OUT;
        f.entity = entity;
        const gp_Pnt g = vp.CentreOfMass();
        f.where[0] = g.X() * kM, f.where[1] = g.Y() * kM, f.where[2] = g.Z() * kM;
        faults->push_back(f);
      }
    }
  } catch (const Standard_Failure&) {
    // An exception in any of the tests becomes one fault on the body as a whole. Faults found
    // before it stay in the list, and the tests after it are not run.
    psk_check_fault f;
    f.state = PSK_CHECK_FACE_FACE_CHECK_FAIL;
    f.entity = entity;
    faults->push_back(f);
  }
  return 0;
}
