// Sweeps and offsets on converted copies: SWEENT, SWIENT (in place, the body keeps its tag),
// CRSOFA (a solid from faces) and OFFABY.

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/parasolid/core/abort.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/occt/shapes.h"
#include "platform/parasolid/tokens.h"

namespace {

// Lengths arrive in metres and shapes are in millimetres, so 0.01 becomes 10.
constexpr double kMM = PSK_MM_PER_M;
constexpr double kTwoPi = 6.283185307179586;

// A solid turned outwards, one solid from several by fusing them.
TopoDS_Shape one_solid(const TopoDS_Shape& s) {
  std::vector<TopoDS_Shape> solids;
  for (TopExp_Explorer x(s, TopAbs_SOLID); x.More(); x.Next()) solids.push_back(x.Current());
  // A shape without solids passes through unchanged, leaving its validity to the caller's check.
  if (solids.empty()) return s;
  TopoDS_Shape out = solids[0];
  if (solids.size() > 1) {
    TopTools_ListOfShape args, tools;
    args.Append(solids[0]);
    for (size_t i = 1; i < solids.size(); ++i) tools.Append(solids[i]);
    BRepAlgoAPI_Fuse fuse;
    fuse.SetRunParallel(Standard_False);
    fuse.SetArguments(args);
    fuse.SetTools(tools);
    fuse.Build();
    // Thrown because both callers run this inside a try block: a sweep then answers unsupported,
    // an offset reports its failed state.
    if (!fuse.IsDone() || fuse.HasErrors()) throw Standard_Failure("fuse");
    TopExp_Explorer x(fuse.Shape(), TopAbs_SOLID);
    if (!x.More()) throw Standard_Failure("fuse");
    out = x.Current();
  }
  // A negative volume means the faces point into the material.
  if (psk_occt_volume(out) < 0.0) out.Reverse();
  return out;
}

// The sweep common to SWEENT and SWIENT: `make` builds the swept shape of the converted
// body. [out] the lateral list. 0 or a code; nothing changes on a code.
template <class Maker>
int sweep_in_place(int body, Maker make, int* lateral) {
  int err = 0;
  const psk_entity* b = psk_get_class(body, PSK_CLASS_BODY, &err);
  if (!b) return err;
  const int type = b->type;
  // Solids are refused: a sweep raises the dimension of its input, from vertex to edge, edge to
  // face or face to solid.
  if (type != PSK_BODY_SHEET && type != PSK_BODY_WIRE && type != PSK_BODY_MINIMUM)
    return PSK_ERR_WRONG_CLASS;
  psk_occt_source src;
  TopoDS_Shape S;
  if ((err = psk_occt_from_body(body, &src, &S))) return err;
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  std::vector<TopoDS_Shape> generated;
  try {
    // The maker returns a raw pointer that is owned here. Its type is deduced because prism and
    // revolution are different classes, and it must outlive the history and Generated queries
    // below.
    std::unique_ptr<std::remove_pointer_t<decltype(make(S))>> op(make(S));
    if (!op->IsDone()) return PSK_ERR_UNSUPPORTED;
    result = op->Shape();
    TopTools_ListOfShape args;
    args.Append(S);
    // Records how the parts of S became parts of the result, for the conversion back to match them
    // with existing entities.
    history = new BRepTools_History(args, *op);
    // Lateral entities: faces made by the edges (sheets, wires), edges by a lone vertex.
    const TopAbs_ShapeEnum from = type == PSK_BODY_MINIMUM ? TopAbs_VERTEX : TopAbs_EDGE;
    TopTools_IndexedMapOfShape subs;
    TopExp::MapShapes(S, from, subs);
    for (int i = 1; i <= subs.Extent(); ++i)
      for (TopTools_ListOfShape::Iterator it(op->Generated(subs(i))); it.More(); it.Next())
        generated.push_back(it.Value());
    // Sweeping a sheet gives a solid per face, so three adjoining faces give three solids that
    // must be fused into the one the body can hold.
    if (type == PSK_BODY_SHEET) result = one_solid(result);
    if (!psk_occt_valid(result)) return PSK_ERR_UNSUPPORTED;
  } catch (const Standard_Failure&) {
    return PSK_ERR_UNSUPPORTED;
  }
  // Polled before any entity is created, so an abort here needs no clean-up and leaves the body as
  // it was.
  if (psk_abort_checkpoint(1)) return PSK_ERR_ABORTED;
  std::vector<int> made;
  TopTools_DataMapOfShapeInteger tags;
  if ((err = psk_occt_to_bodies(result, src, history, &made, &tags))) return err;
  // The body's tag can take over exactly one result; none or several means discarding what was
  // made and leaving the body alone.
  if (made.size() != 1) {
    psk_occt_discard(made);
    return PSK_ERR_UNSUPPORTED;
  }
  std::vector<int> side;
  // Generated shapes that got no tag, for example faces replaced by the fuse, are skipped. The
  // search before adding keeps each tag once, in the order first met.
  for (const TopoDS_Shape& g : generated)
    if (tags.IsBound(g)) {
      const int t = tags.Find(g);
      if (std::find(side.begin(), side.end(), t) == side.end()) side.push_back(t);
    }
  // The tags in `side` stay usable because replacing moves the sub-entities under the old body and
  // removes only the new body entity.
  psk_occt_replace_body(body, made[0]);
  *lateral = side.empty() ? 0 : psk_occt_new_list(PSK_LIST_TAG, side);
  return 0;
}

}  // namespace

void SWEENT(const int* body, const double vector[3], int* lateral, int* ifail) {
  psk_call_ctx c = psk_enter("SWEENT", "body %d vector %g %g %g", *body, vector[0], vector[1],
                             vector[2]);
  psk_abort_scope scope("SWEENT");
  *lateral = 0;
  if (psk_fired(c, ifail)) return;
  const double len = std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]);
  // Written as a negated comparison so that NaN is refused along with zero; the second test
  // catches overflow to infinity.
  if (!(len > 0.0) || !std::isfinite(len)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_VALUE);
    return;
  }
  const gp_Vec v(vector[0] * kMM, vector[1] * kMM, vector[2] * kMM);
  *ifail = psk_leave(c, sweep_in_place(
                            *body,
                            [&](const TopoDS_Shape& s) {
                              // The flags ask for a copy of the base shape and for simple surfaces
                              // where possible, such as a plane from a straight edge.
                              return new BRepPrimAPI_MakePrism(s, v, Standard_True, Standard_True);
                            },
                            lateral));
}

void SWIENT(const int* body, const double point[3], const double direction[3],
            const double* angle, int* lateral, int* ifail) {
  psk_call_ctx c = psk_enter("SWIENT", "body %d axis %g %g %g dir %g %g %g angle %g", *body,
                             point[0], point[1], point[2], direction[0], direction[1], direction[2],
                             *angle);
  psk_abort_scope scope("SWIENT");
  *lateral = 0;
  if (psk_fired(c, ifail)) return;
  const double len = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                               direction[2] * direction[2]);
  // A NaN or infinite direction component makes the length non-finite, so the direction needs no
  // test of its own, unlike the point.
  bool finite = std::isfinite(*angle) && std::isfinite(len);
  for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(point[k]);
  // A turn may have either sign but at most one full circle, with 1e-12 radians of slack: 3.5 and
  // -3.5 pass, -6.3 is refused.
  if (!finite || !(len > 0.0) || *angle == 0.0 || std::fabs(*angle) > kTwoPi + 1e-12) {
    *ifail = psk_leave(c, PSK_ERR_BAD_VALUE);
    return;
  }
  // A turn within 1e-12 of a full circle is snapped to it, keeping its sign, so rounding leaves no
  // sliver gap or overlap. For example 6.2831853071796 becomes kTwoPi, while 3.5 stays as given.
  const double turn = std::fabs(std::fabs(*angle) - kTwoPi) <= 1e-12 ? (*angle > 0 ? kTwoPi : -kTwoPi)
                                                                       : *angle;
  // gp_Dir normalises the direction and raises an exception for zero length, which the check above
  // has already excluded.
  const gp_Ax1 axis(gp_Pnt(point[0] * kMM, point[1] * kMM, point[2] * kMM),
                    gp_Dir(direction[0], direction[1], direction[2]));
  *ifail = psk_leave(c, sweep_in_place(
                            *body,
                            [&](const TopoDS_Shape& s) {
                              return new BRepPrimAPI_MakeRevol(s, axis, turn, Standard_True);
                            },
                            lateral));
}

void CRSOFA(const int* faces, const int* option, int* bodies, int* count, int* states,
            int* ifail) {
  psk_call_ctx c = psk_enter("CRSOFA", "faces %d option %d", *faces, *option);
  psk_abort_scope scope("CRSOFA");
  *bodies = 0;
  *count = 0;
  *states = 0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  // From here `err` carries the first failure, and each later stage runs only while it is 0, down
  // to the single clean-up near the end.
  int err = *option == PSK_CRSOFA_OPTION ? 0 : PSK_ERR_BAD_TOKEN;
  const psk_entity* l = err ? nullptr : psk_get_class(*faces, PSK_CLASS_LIST, &err);
  if (l && (l->type != PSK_LIST_TAG || l->ints.empty())) err = PSK_ERR_BAD_LIST_INDEX;
  std::vector<int> owners;
  const std::vector<int> face_tags = l ? l->ints : std::vector<int>{};
  for (int f : face_tags) {
    if (err) break;
    const psk_entity* fe = psk_get_class(f, PSK_CLASS_FACE, &err);
    // Each owning body is listed once, so several faces of one body share one conversion and thus
    // their common edges.
    if (fe && std::find(owners.begin(), owners.end(), fe->body) == owners.end())
      owners.push_back(fe->body);
  }
  // Sorting makes the conversion order independent of the order of the faces in the list.
  std::sort(owners.begin(), owners.end());
  psk_occt_source src;
  TopoDS_Shape all;
  if (!err) err = psk_occt_from_bodies(owners, &src, &all);
  std::vector<TopoDS_Shape> made_shapes;
  std::vector<int> made_states;
  if (!err) {
    try {
      // The faces as they are (sharing their edges), sewn only when they do not close.
      BRep_Builder B;
      TopoDS_Shell shell;
      B.MakeShell(shell);
      std::vector<TopoDS_Shape> fs;
      for (int f : face_tags) {
        TopoDS_Shape F;
        if ((err = psk_occt_shape_of(src, f, &F))) break;
        // As oriented in its converted body.
        for (TopExp_Explorer x(all, TopAbs_FACE); x.More(); x.Next())
          if (x.Current().IsSame(F)) {
            F = x.Current();
            break;
          }
        B.Add(shell, F);
        fs.push_back(F);
      }
      if (!err) {
        std::vector<TopoDS_Shape> shells;
        // Closed when its faces leave no free edge, as with the six faces of one box. Faces from
        // separate bodies share no edges, so even touching ones go to sewing.
        if (BRep_Tool::IsClosed(shell)) {
          shell.Closed(Standard_True);
          shells.push_back(shell);
        } else {
          // The sewing tolerance is 1e-6 metres, which is 0.001 mm here.
          BRepBuilderAPI_Sewing sew(1e-6 * kMM);
          for (const TopoDS_Shape& F : fs) sew.Add(F);
          sew.Perform();
          for (TopExp_Explorer x(sew.SewedShape(), TopAbs_SHELL); x.More(); x.Next())
            shells.push_back(x.Current());
          // Sewing may give no shell, as for a lone face; its result then goes on as an open
          // shape.
          if (shells.empty()) shells.push_back(sew.SewedShape());
        }
        for (const TopoDS_Shape& sh : shells) {
          if (sh.ShapeType() == TopAbs_SHELL && BRep_Tool::IsClosed(sh)) {
            BRepBuilderAPI_MakeSolid ms(TopoDS::Shell(sh));
            TopoDS_Shape so = ms.IsDone() ? ms.Shape() : TopoDS_Shape();
            // Turned outwards before the validity check, so that the solid tested is the one
            // stored.
            if (!so.IsNull() && psk_occt_volume(so) < 0.0) so.Reverse();
            if (!so.IsNull() && psk_occt_valid(so)) {
              made_shapes.push_back(so);
              made_states.push_back(PSK_CRSOFA_SOLID);
              continue;
            }
          }
          // Reached by open shells and also by closed ones that made no valid solid; these are
          // kept as sheets and reported open, not as an error.
          made_shapes.push_back(sh);
          made_states.push_back(PSK_CRSOFA_OPEN);
        }
      }
    } catch (const Standard_Failure&) {
      err = PSK_ERR_UNSUPPORTED;
    }
  }
  if (!err && psk_abort_checkpoint(1)) err = PSK_ERR_ABORTED;
  std::vector<int> made;
  std::vector<int> made_state_per_body;
  // Each shape is converted separately with a null history, so no modification record links it to
  // the source.
  for (size_t i = 0; i < made_shapes.size() && !err; ++i) {
    std::vector<int> one;
    err = psk_occt_to_bodies(made_shapes[i], src, Handle(BRepTools_History)(), &one);
    // The state is repeated for each body a shape yields, keeping both lists in step: one solid
    // shape giving 1 body and an open one giving 2 produce solid, open, open. Bodies are collected
    // even when the call failed, so the discard below reaches them.
    for (int b : one) {
      made.push_back(b);
      made_state_per_body.push_back(made_states[i]);
    }
  }
  if (err) {
    psk_occt_discard(made);
    *ifail = psk_leave(c, err);
    return;
  }
  *bodies = psk_occt_new_list(PSK_LIST_TAG, made);
  *count = static_cast<int>(made.size());
  *states = psk_occt_new_list(PSK_LIST_INT, made_state_per_body);
  *ifail = psk_leave(c, 0, made_state_per_body.empty() ? 0 : made_state_per_body[0]);
}

void OFFABY(const int* body, const double* offset, const int* one, const int* zero1,
            const int* zero2, const int* zero3, const double* tol, const int* max, int* state,
            int* ifail) {
  psk_call_ctx c = psk_enter("OFFABY", "body %d offset %g tol %g max %d", *body, *offset, *tol,
                             *max);
  psk_abort_scope scope("OFFABY");
  *state = 0;
  // An armed fault reports its state twice, in the state argument and through the leave call.
  if (c.fired) {
    *state = c.fault_state;
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  int err = 0;
  // The first four arguments accept one fixed value each. The offset may be negative or zero but
  // must be finite, and the negated test on the tolerance also refuses NaN.
  if (*one != 1 || *zero1 != 0 || *zero2 != 0 || *zero3 != 0 || !(*tol > 0.0) || *max < 1 ||
      !std::isfinite(*offset) || !std::isfinite(*tol))
    err = PSK_ERR_BAD_TOKEN;
  const psk_entity* b = err ? nullptr : psk_get_class(*body, PSK_CLASS_BODY, &err);
  if (b && b->type != PSK_BODY_SOLID && b->type != PSK_BODY_SHEET) err = PSK_ERR_WRONG_CLASS;
  psk_occt_source src;
  TopoDS_Shape S;
  if (!err) err = psk_occt_from_body(*body, &src, &S);
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  bool made_offset = false;
  try {
    BRepOffsetAPI_MakeOffsetShape off;
    // Skin mode offsets the boundary without hollowing the shape, and arc joins fill the gaps that
    // open between neighbouring faces with rounded pieces.
    off.PerformByJoin(S, *offset * kMM, *tol * kMM, BRepOffset_Skin, Standard_False,
                      Standard_False, GeomAbs_Arc);
    if (off.IsDone()) {
      result = off.Shape();
      // Only a solid is fused and turned outwards; a sheet keeps the shape and orientation the
      // offset gave it.
      if (b->type == PSK_BODY_SOLID) result = one_solid(result);
      TopTools_ListOfShape args;
      args.Append(S);
      history = new BRepTools_History(args, off);
      made_offset = psk_occt_valid(result) == 1;
    }
  } catch (const Standard_Failure&) {
    // A geometric failure is no error code here: the routine still returns 0 and tells the caller
    // through the state.
    made_offset = false;
  }
  if (psk_abort_checkpoint(1)) {
    *ifail = psk_leave(c, PSK_ERR_ABORTED);
    return;
  }
  std::vector<int> made;
  // The order matters: nothing is converted unless the offset is valid, and the body is replaced
  // only when exactly one new body came back. Otherwise the new bodies are discarded and the
  // original stays.
  if (made_offset && psk_occt_to_bodies(result, src, history, &made) == 0 && made.size() == 1) {
    psk_occt_replace_body(*body, made[0]);
    *state = PSK_OFFSET_DONE;
  } else {
    psk_occt_discard(made);
    *state = PSK_OFFSET_FAILED;
  }
  *ifail = psk_leave(c, 0, *state);
}
