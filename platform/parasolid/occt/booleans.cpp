// SUBBYS: Open CASCADE's cut (solid tools) and splitter (sheet tools) on converted copies.

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <vector>

#include "platform/parasolid/core/abort.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/occt/shapes.h"
#include "platform/parasolid/occt/solid_pieces.h"
#include "platform/parasolid/tokens.h"

// Cuts a solid target with a mixed list of solid and sheet tools and replaces it with the
// resulting solids. The list is checked and sorted by tool kind before anything is converted, so a
// bad entry costs no modelling work. Solid tools are subtracted first in one operation, then the
// sheets split what remains, and the histories of both steps are merged so that the final shapes
// can be traced to the input tags. New bodies are made before the old ones are deleted, so an
// error on the way leaves the target and tools in place.
void SUBBYS(const int* target, const int* tools, int* bodies, int* count, int* ifail) {
  psk_call_ctx c = psk_enter("SUBBYS", "target %d tools %d", *target, *tools);
  psk_abort_scope scope("SUBBYS");
  *bodies = 0;
  *count = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* t = psk_get_class(*target, PSK_CLASS_BODY, &err);
  if (t && t->type != PSK_BODY_SOLID) err = PSK_ERR_WRONG_CLASS;
  const psk_entity* l = err ? nullptr : psk_get_class(*tools, PSK_CLASS_LIST, &err);
  if (l && (l->type != PSK_LIST_TAG || l->ints.empty())) err = PSK_ERR_BAD_LIST_INDEX;
  std::vector<int> solid_tools, sheet_tools;
  if (!err) {
    // Starting with the target refuses it as its own tool by the same test that catches
    // duplicates: for target 3, both {3} and {8, 8} give PSK_ERR_BAD_VALUE.
    std::vector<int> seen{*target};
    for (int k : l->ints) {
      const psk_entity* b = psk_get_class(k, PSK_CLASS_BODY, &err);
      // psk_get_class has already set err here, and the check after the loop reports it.
      if (!b) break;
      if (std::find(seen.begin(), seen.end(), k) != seen.end()) {
        err = PSK_ERR_BAD_VALUE;
        break;
      }
      seen.push_back(k);
      if (b->type == PSK_BODY_SOLID) {
        solid_tools.push_back(k);
      } else if (b->type == PSK_BODY_SHEET) {
        sheet_tools.push_back(k);
      } else {
        err = PSK_ERR_WRONG_CLASS;
        break;
      }
    }
  }
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  psk_occt_source src;
  TopoDS_Shape T;
  std::vector<TopoDS_Shape> solids, sheets;
  err = psk_occt_from_body(*target, &src, &T);
  for (int k : solid_tools) {
    if (err) break;
    TopoDS_Shape S;
    err = psk_occt_from_body(k, &src, &S);
    solids.push_back(S);
  }
  for (int k : sheet_tools) {
    if (err) break;
    TopoDS_Shape S;
    err = psk_occt_from_body(k, &src, &S);
    sheets.push_back(S);
  }
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  if (!err) {
    try {
      // With sheet tools alone the cut is skipped and the splitter works on the target itself.
      result = T;
      history = new BRepTools_History();
      if (!solids.empty()) {
        TopTools_ListOfShape args, tl;
        args.Append(result);
        for (const TopoDS_Shape& s : solids) tl.Append(s);
        BRepAlgoAPI_Cut cut;
        cut.SetRunParallel(Standard_False);
        cut.SetArguments(args);
        cut.SetTools(tl);
        cut.Build();
        if (!cut.IsDone() || cut.HasErrors()) throw Standard_Failure("cut");
        history->Merge(cut.History());
        result = cut.Shape();
      }
      if (!sheets.empty()) {
        TopTools_ListOfShape args, tl;
        args.Append(result);
        for (const TopoDS_Shape& s : sheets) tl.Append(s);
        BRepAlgoAPI_Splitter split;
        split.SetRunParallel(Standard_False);
        split.SetArguments(args);
        split.SetTools(tl);
        split.Build();
        if (!split.IsDone() || split.HasErrors()) throw Standard_Failure("split");
        // Merged after the cut's history, never before: the splitter's inputs are the cut's
        // outputs, so a face of the target is followed through the cut first and then through the
        // split.
        history->Merge(split.History());
        result = split.Shape();
      }
      // Only the solids of the result are bodies of the target's kind. Solids of a cut that
      // touch at an edge or a vertex would be one body that is not a manifold.
      const std::vector<TopoDS_Shape> found = psk_occt_solids_of(result);
      TopoDS_Compound all;
      BRep_Builder B;
      B.MakeCompound(all);
      for (const TopoDS_Shape& f : found) B.Add(all, f);
      // Touching is tested only without sheets, as split pieces meet along their cut faces by
      // nature. A cut that leaves two blocks joined along one edge is refused, while two halves
      // parted by a sheet pass.
      if (!psk_occt_valid(all) || !psk_occt_manifold(all) || (sheets.empty() && psk_occt_touching(found)))
        err = PSK_ERR_NON_MANIFOLD;
      // Each piece on its own topology (the pieces of a split share their cut faces).
      result = psk_occt_separate(found, history);
    } catch (const Standard_Failure&) {
      err = PSK_ERR_UNSUPPORTED;
    }
  }
  // Before anything changes: an abort ends the call here.
  if (!err && psk_abort_checkpoint(1)) err = PSK_ERR_ABORTED;
  std::vector<int> made;
  // Nothing in the session has been replaced up to here; the return below on an error is what
  // protects the operands from the deletions that follow.
  if (!err) err = psk_occt_to_bodies(result, src, history, &made);
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  // The target and the tools are used up.
  psk_delete_entity(*target);
  for (int k : solid_tools) psk_delete_entity(k);
  for (int k : sheet_tools) psk_delete_entity(k);
  *bodies = psk_occt_new_list(PSK_LIST_TAG, made);
  *count = static_cast<int>(made.size());
  *ifail = psk_leave(c, 0);
}
