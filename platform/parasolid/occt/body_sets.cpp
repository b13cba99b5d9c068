// UNIBYS, INTBYS and SECTBY by Open CASCADE's fuse, common and splitter on converted copies;
// CLABYS by the least distance between boundaries; ENCONT by the solid classifier.

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/parasolid/core/abort.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/occt/shapes.h"
#include "platform/parasolid/occt/solid_pieces.h"
#include "platform/parasolid/tokens.h"

namespace {

// The entry points here share one pattern: zero the outputs, resolve tags, convert bodies to
// millimetre shapes, compute, and report through psk_leave. One err value runs through a call and
// holds back the later stages once set, so the order of the checks decides which code the caller
// sees. run_boolean and SECTBY hand their result to psk_occt_to_bodies, together with the
// psk_occt_source filled by the conversion and the history of the modelling steps, and delete the
// inputs last. CLABYS and ENCONT measure and leave the bodies in place.
constexpr double kMM = PSK_MM_PER_M;
// Boundaries this near (mm) meet: the session precision.
constexpr double kMeetMM = PSK_SESSION_PRECISION * PSK_MM_PER_M;

enum class op { fuse, common };

// 547 unless the solids are valid manifolds that meet nowhere.
int check_pieces(const std::vector<TopoDS_Shape>& solids) {
  // Validity and manifoldness are asked of one compound, so the pieces are judged together and not
  // one by one. An empty list passes with 0: a common that leaves no solid is not refused here.
  BRep_Builder B;
  TopoDS_Compound all;
  B.MakeCompound(all);
  for (const TopoDS_Shape& f : solids) B.Add(all, f);
  if (!solids.empty() && (!psk_occt_valid(all) || !psk_occt_manifold(all) || psk_occt_touching(solids)))
    return PSK_ERR_NON_MANIFOLD;
  return 0;
}

// Solid bodies of a tag list, each once and not `other`. 0 or a code.
int solid_items(int list, int other, std::vector<int>* out) {
  int err = 0;
  const psk_entity* l = psk_get_class(list, PSK_CLASS_LIST, &err);
  if (!l) return err;
  // An empty list gets the same code as a list of another type, so callers can rely on at least
  // one tool after a 0.
  if (l->type != PSK_LIST_TAG || l->ints.empty()) return PSK_ERR_BAD_LIST_INDEX;
  for (int k : l->ints) {
    const psk_entity* b = psk_get_class(k, PSK_CLASS_BODY, &err);
    if (!b) return err;
    if (b->type != PSK_BODY_SOLID) return PSK_ERR_WRONG_CLASS;
    // A repeated tag would be converted twice and later deleted twice. With other = 5, the list
    // {7, 7} stops at the second 7 and {7, 5} stops at 5. SECTBY passes 0 for other, as it has no
    // separate target. On an error *out keeps the items read so far.
    if (k == other || std::find(out->begin(), out->end(), k) != out->end())
      return PSK_ERR_BAD_VALUE;
    out->push_back(k);
  }
  return 0;
}

int solid_body(int tag) {
  int err = 0;
  const psk_entity* b = psk_get_class(tag, PSK_CLASS_BODY, &err);
  // The type is looked at only when the tag resolved; otherwise the code set by psk_get_class
  // stands.
  if (b && b->type != PSK_BODY_SOLID) err = PSK_ERR_WRONG_CLASS;
  return err;
}

void run_boolean(const char* routine, op kind, const int* target, const int* tools, int* bodies,
                 int* count, int* ifail) {
  psk_call_ctx c = psk_enter(routine, "target %d tools %d", *target, *tools);
  psk_abort_scope scope(routine);
  *bodies = 0;
  *count = 0;
  if (psk_fired(c, ifail)) return;
  std::vector<int> tool_tags;
  int err = solid_body(*target);
  if (!err) err = solid_items(*tools, *target, &tool_tags);
  // All operands are converted into this one source, so its tag and geometry maps cover target and
  // tools alike when the result is turned back into bodies.
  psk_occt_source src;
  TopoDS_Shape T;
  std::vector<TopoDS_Shape> S;
  if (!err) err = psk_occt_from_body(*target, &src, &T);
  for (int k : tool_tags) {
    if (err) break;
    TopoDS_Shape s;
    err = psk_occt_from_body(k, &src, &s);
    // A failed conversion still adds its shape, but err then ends the loop and keeps S out of the
    // boolean.
    S.push_back(s);
  }
  TopoDS_Shape result;
  Handle(BRepTools_History) history = new BRepTools_History();
  if (!err) {
    try {
      TopTools_ListOfShape args, tl;
      args.Append(T);
      for (const TopoDS_Shape& s : S) tl.Append(s);
      std::unique_ptr<BRepAlgoAPI_BooleanOperation> b;
      if (kind == op::fuse) b = std::make_unique<BRepAlgoAPI_Fuse>();
      else b = std::make_unique<BRepAlgoAPI_Common>();
      b->SetRunParallel(Standard_False);
      b->SetArguments(args);
      b->SetTools(tl);
      b->Build();
      // Thrown so that a failure the builder merely reports ends in the same handler as one it
      // raises itself.
      if (!b->IsDone() || b->HasErrors()) throw Standard_Failure("boolean");
      // Faces split by the operation on one surface are joined again.
      b->SimplifyResult();
      // Taken after SimplifyResult, so that the history also covers the faces joined there; read
      // earlier, it would still point at the split faces.
      history->Merge(b->History());
      const std::vector<TopoDS_Shape> found = psk_occt_solids_of(b->Shape());
      err = check_pieces(found);
      if (!err) result = psk_occt_separate(found, history);
    } catch (const Standard_Failure&) {
      err = PSK_ERR_UNSUPPORTED;
    }
  }
  // The last point where an abort costs nothing: no body has been made yet and the operands are
  // untouched.
  if (!err && psk_abort_checkpoint(1)) err = PSK_ERR_ABORTED;
  std::vector<int> made;
  if (!err) err = psk_occt_to_bodies(result, src, history, &made);
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  // A failed call has returned by now with target and tools still present. They are deleted only
  // once their replacements exist.
  psk_delete_entity(*target);
  for (int k : tool_tags) psk_delete_entity(k);
  *bodies = psk_occt_new_list(PSK_LIST_TAG, made);
  *count = static_cast<int>(made.size());
  *ifail = psk_leave(c, 0);
}

// The boundary of a solid body: its shells in one compound.
TopoDS_Shape boundary(const TopoDS_Shape& s) {
  // Shells are measured instead of solids because the distance from a solid to something inside it
  // counts as zero. With shells, a body lying wholly within another keeps its real clearance, and
  // clash_kind answers 0 when that exceeds kMeetMM.
  BRep_Builder B;
  TopoDS_Compound c;
  B.MakeCompound(c);
  for (TopExp_Explorer x(s, TopAbs_SHELL); x.More(); x.Next()) B.Add(c, x.Current());
  return c;
}

// Clash kind of two solids: 0 none, else PSK_CLASH_*. 0 or a code in *err.
int clash_kind(const TopoDS_Shape& a, const TopoDS_Shape& b, int* err) {
  *err = 0;
  try {
    BRepExtrema_DistShapeShape d(boundary(a), boundary(b), Extrema_ExtFlag_MIN);
    if (!d.IsDone()) {
      *err = PSK_ERR_UNSUPPORTED;
      return 0;
    }
    // Bodies that are clear of each other leave here, before the far costlier boolean.
    if (d.Value() > kMeetMM) return 0;
    BRepAlgoAPI_Common common(a, b);
    if (!common.IsDone() || common.HasErrors()) {
      *err = PSK_ERR_UNSUPPORTED;
      return 0;
    }
    // Volume shared beyond what touching faces leave in rounding.
    const double shared = psk_occt_volume(common.Shape());
    // The limit scales with the smaller body: volumes of 1000 and 8000 give 1e-6, so a shared 1e-8
    // is a touch and a shared 0.5 an interference. The absolute values keep the limit positive for
    // a solid whose faces point inward.
    const double least = std::min(std::fabs(psk_occt_volume(a)), std::fabs(psk_occt_volume(b)));
    return shared > 1e-9 * least ? PSK_CLASH_INTERFERE : PSK_CLASH_TOUCH;
  } catch (const Standard_Failure&) {
    *err = PSK_ERR_UNSUPPORTED;
    return 0;
  }
}

}  // namespace

void UNIBYS(const int* target, const int* tools, int* bodies, int* count, int* ifail) {
  run_boolean("UNIBYS", op::fuse, target, tools, bodies, count, ifail);
}

void INTBYS(const int* target, const int* tools, int* bodies, int* count, int* ifail) {
  run_boolean("INTBYS", op::common, target, tools, bodies, count, ifail);
}

// Splits all the listed solids in one operation and sorts the pieces by the side of the plane they
// lie on, front being the side its normal points to. A solid the plane misses comes out whole on
// its own side. The targets are replaced by the new bodies on success.
void SECTBY(const int* targets, const int* plane, int* front, int* nfront, int* back,
            int* nback, int* ifail) {
  psk_call_ctx c = psk_enter("SECTBY", "targets %d plane %d", *targets, *plane);
  psk_abort_scope scope("SECTBY");
  *front = *back = 0;
  *nfront = *nback = 0;
  if (psk_fired(c, ifail)) return;
  std::vector<int> tags;
  int err = solid_items(*targets, 0, &tags);
  const psk_geom* g = err ? nullptr : psk_geom_of(*plane, &err);
  if (g && (g->cls != PSK_CLASS_SURFACE || g->type != PSK_SURF_PLANE)) err = PSK_ERR_WRONG_CLASS;
  psk_occt_source src;
  TopoDS_Shape all;
  if (!err) err = psk_occt_from_bodies(tags, &src, &all);
  Handle(BRepTools_History) history = new BRepTools_History();
  TopoDS_Shape sides[2];
  if (!err) {
    try {
      // The first three reals are a point in metres and need scaling; the next three are a
      // direction and do not.
      const gp_Pnt p(g->reals[0] * kMM, g->reals[1] * kMM, g->reals[2] * kMM);
      const gp_Dir n(g->reals[3], g->reals[4], g->reals[5]);
      Bnd_Box box;
      BRepBndLib::Add(all, box);
      // The cutter is a finite square centred on p that must reach past every target. No point of
      // the box is farther from p than the distance to one corner plus the diagonal. For a 10 x 20
      // x 20 box with p 5 from the corner that is 5 + 30 = 35, and the square's half side is 36.
      const double reach = std::sqrt(box.SquareExtent()) + p.Distance(box.CornerMin()) + 1.0;
      const TopoDS_Shape cutter =
          BRepBuilderAPI_MakeFace(gp_Pln(p, n), -reach, reach, -reach, reach).Shape();
      TopTools_ListOfShape args, tl;
      // One target converts to a shape of its own and several to a compound; exploring for solids
      // serves both.
      for (TopExp_Explorer x(all, TopAbs_SOLID); x.More(); x.Next()) args.Append(x.Current());
      tl.Append(cutter);
      BRepAlgoAPI_Splitter split;
      split.SetRunParallel(Standard_False);
      split.SetArguments(args);
      split.SetTools(tl);
      split.Build();
      if (!split.IsDone() || split.HasErrors()) throw Standard_Failure("split");
      history->Merge(split.History());
      const std::vector<TopoDS_Shape> found = psk_occt_solids_of(split.Shape());
      // Unlike in run_boolean, touching pieces are no error here: the two halves of a solid share
      // their cut face until psk_occt_separate parts them.
      if (psk_occt_valid(split.Shape()) == 0 || !psk_occt_manifold(split.Shape()))
        err = PSK_ERR_NON_MANIFOLD;
      // A piece's side: where its centre of volume lies.
      std::vector<TopoDS_Shape> by_side[2];
      for (const TopoDS_Shape& s : found) {
        GProp_GProps props;
        BRepGProp::VolumeProperties(s, props);
        // The cutter spans the whole box, so a piece lies on one side of the plane and its centre
        // does too. With the plane z = 0 and normal +z, a centre at z = 5 gives 5 and goes to the
        // front; zero or less goes to the back.
        const gp_Vec d(p, props.CentreOfMass());
        by_side[d.Dot(gp_Vec(n)) > 0 ? 0 : 1].push_back(s);
      }
      for (int k = 0; k < 2 && !err; ++k) sides[k] = psk_occt_separate(by_side[k], history);
    } catch (const Standard_Failure&) {
      err = PSK_ERR_UNSUPPORTED;
    }
  }
  if (!err && psk_abort_checkpoint(1)) err = PSK_ERR_ABORTED;
  std::vector<int> made[2];
  if (!err) err = psk_occt_to_bodies(sides[0], src, history, &made[0]);
  if (!err) {
    err = psk_occt_to_bodies(sides[1], src, history, &made[1]);
    // The front bodies already exist when the back fails, so they are removed to leave nothing
    // behind from a failed call.
    if (err) psk_occt_discard(made[0]);
  }
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  for (int k : tags) psk_delete_entity(k);
  *front = psk_occt_new_list(PSK_LIST_TAG, made[0]);
  *back = psk_occt_new_list(PSK_LIST_TAG, made[1]);
  *nfront = static_cast<int>(made[0].size());
  *nback = static_cast<int>(made[1].size());
  *ifail = psk_leave(c, 0);
}

void CLABYS(const int* target, const int* tools, int* nclash, int* kinds, int* clashing,
            int* ifail) {
  psk_call_ctx c = psk_enter("CLABYS", "target %d tools %d", *target, *tools);
  *nclash = 0;
  *kinds = *clashing = 0;
  if (psk_fired(c, ifail)) return;
  int err = solid_body(*target);
  std::vector<int> tool_tags;
  if (!err) {
    // psk_get is used because *tools may be a single body or a list; asking for one class would
    // make the other an error.
    const psk_entity* e = psk_get(*tools);
    if (e && e->cls == PSK_CLASS_BODY) {
      err = solid_body(*tools);
      if (!err && *tools == *target) err = PSK_ERR_BAD_VALUE;
      tool_tags.push_back(*tools);
    } else {
      err = solid_items(*tools, *target, &tool_tags);
    }
  }
  psk_occt_source src;
  TopoDS_Shape T;
  if (!err) err = psk_occt_from_body(*target, &src, &T);
  // Parallel arrays: entry n of the kinds belongs to entry n of the tags, in the order of the
  // tools. Tools that do not clash are left out of both.
  std::vector<int> found_kinds, found_tools;
  for (int k : tool_tags) {
    if (err) break;
    TopoDS_Shape S;
    err = psk_occt_from_body(k, &src, &S);
    const int kind = err ? 0 : clash_kind(T, S, &err);
    if (kind) found_kinds.push_back(kind), found_tools.push_back(k);
  }
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  // Without a clash no list is created, and both outputs stay 0.
  if (!found_tools.empty()) {
    *kinds = psk_occt_new_list(PSK_LIST_INT, found_kinds);
    *clashing = psk_occt_new_list(PSK_LIST_TAG, found_tools);
  }
  *nclash = static_cast<int>(found_tools.size());
  *ifail = psk_leave(c, 0);
}

void ENCONT(const int* point, const int* body, int* containment, int* ifail) {
  psk_call_ctx c = psk_enter("ENCONT", "point %d body %d", *point, *body);
  *containment = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  double p[3] = {0, 0, 0};
  const psk_entity* e = psk_get_class(*point, PSK_CLASS_POINT, &err);
  if (e) err = psk_point_coords(*point, p);
  if (!err) err = solid_body(*body);
  psk_occt_source src;
  TopoDS_Shape S;
  if (!err) err = psk_occt_from_body(*body, &src, &S);
  if (!err) {
    try {
      // The stored point is in metres and the shape in millimetres. The tolerance makes a point
      // within kMeetMM of a face count as on the boundary.
      BRepClass3d_SolidClassifier classify(S, gp_Pnt(p[0] * kMM, p[1] * kMM, p[2] * kMM), kMeetMM);
      switch (classify.State()) {
        case TopAbs_IN: *containment = PSK_CONTAINED_INSIDE; break;
        case TopAbs_OUT: *containment = PSK_CONTAINED_OUTSIDE; break;
        case TopAbs_ON: *containment = PSK_CONTAINED_BOUNDARY; break;
        // A state the classifier cannot decide is an error, with *containment left at 0.
        default: err = PSK_ERR_UNSUPPORTED; break;
      }
    } catch (const Standard_Failure&) {
      err = PSK_ERR_UNSUPPORTED;
    }
  }
  *ifail = psk_leave(c, err);
}
