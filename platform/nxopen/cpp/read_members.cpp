// NX Open C++ members the readers use: the display part, session preferences and the
// expression groups of a part.

#include <memory>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/nxopen_core.h"
#include "platform/nxopen/nxopen_features.h"

namespace NXOpen {

namespace {

using member = nxk_member;

}  // namespace

// Reads and sets the display part and session preferences, and lists a part's expressions and the
// features held in feature sets. The flags and current parts live in nxk_state(), so a setter's
// value is seen by the matching getter through whichever wrapper is used. Expression groups are
// reached from Part through a collection kept per part tag, and feature groups are read from the
// set's stored pids. A PartLoadStatus from SetActiveDisplay is a heap object that its receiver
// ends with Dispose, after which the pointer must not be used.
void PartLoadStatus::Dispose() { delete this; }

void PartCollection::SetActiveDisplay(Part* part, DisplayPartOption display_option,
                                      PartDisplayPartWorkPartOption work_option,
                                      PartLoadStatus** load_status) {
  // Cleared before the checks, so a caller finds null here if the call fails.
  if (load_status) *load_status = nullptr;
  member m("PartCollection::SetActiveDisplay", part ? part->Tag() : 0);
  m.c.num(display_option).num(work_option);
  nxk_ref ref;
  // The tag must resolve to a part itself. A non-null ref.object means it names an object inside a
  // part, which cannot be displayed.
  if (!part || nxk_resolve(part->Tag(), &ref) || ref.object) m.fail(NXK_ERR_BAD_TAG);
  if (display_option != DisplayPartOptionAllowAdditional && display_option != DisplayPartOptionReplaceExisting)
    m.fail(NXK_ERR_INVALID_ARG);
  if (work_option != PartDisplayPartWorkPartOptionSameAsDisplay && work_option != PartDisplayPartWorkPartOptionUseLast)
    m.fail(NXK_ERR_INVALID_ARG);
  // Both options have been checked by now, so a refused call leaves the display and work parts as
  // they were.
  nxk_session& ss = nxk_state();
  ss.display_part = part->Tag();
  // UseLast keeps the current work part, unless there is none. With work part A and new display
  // part B, UseLast leaves A and SameAsDisplay makes it B.
  if (work_option == PartDisplayPartWorkPartOptionSameAsDisplay || !ss.work_part) ss.work_part = part->Tag();
  if (load_status) *load_status = new PartLoadStatus();
  m.c.done(0);
}

void PartCollection::SetAllowMultipleDisplayedParts(bool allow) {
  member m("PartCollection::SetAllowMultipleDisplayedParts");
  m.c.num(allow ? 1 : 0);
  nxk_state().allow_multiple_displayed = allow ? 1 : 0;
  m.c.done(0);
}

bool PartCollection::AllowMultipleDisplayedParts() {
  member m("PartCollection::AllowMultipleDisplayedParts");
  m.c.done(0);
  return nxk_state().allow_multiple_displayed != 0;
}

SessionPreferences* Session::Preferences() {
  // One static object serves each call, so the returned pointer stays the same and must not be
  // deleted. SessionPreferences::Modeling in turn returns a member of it.
  static SessionPreferences preferences;
  member m("Session::Preferences");
  m.c.done(0);
  return &preferences;
}

SessionModeling* SessionPreferences::Modeling() {
  member m("SessionPreferences::Modeling");
  m.c.done(0);
  return &modeling_;
}

void SessionModeling::SetUpdatePending(bool pending) {
  member m("SessionModeling::SetUpdatePending");
  m.c.num(pending ? 1 : 0);
  nxk_state().update_pending = pending ? 1 : 0;
  m.c.done(0);
}

bool SessionModeling::UpdatePending() {
  member m("SessionModeling::UpdatePending");
  m.c.done(0);
  return nxk_state().update_pending != 0;
}

ExpressionGroupCollection* Part::ExpressionGroups() {
  member m("Part::ExpressionGroups", Tag());
  auto& groups = nxk_state().expression_groups;
  // The collection is created on the first call for a part tag and reused later, which keeps the
  // returned pointer the same between calls while the entry stays in the map.
  auto it = groups.find(Tag());
  if (it == groups.end()) it = groups.emplace(Tag(), std::make_shared<ExpressionGroupCollection>(Tag())).first;
  m.c.done(0);
  return static_cast<ExpressionGroupCollection*>(it->second.get());
}

std::vector<ExpressionGroup*> ExpressionGroupCollection::GetAllExpressionGroupsInPart() {
  member m("ExpressionGroupCollection::GetAllExpressionGroupsInPart", part_);
  if (!nxk_part_of_tag(part_)) m.fail(NXK_ERR_BAD_TAG);
  m.c.done(0);
  // A part answers with exactly one group, a member of the collection, so its pointer is good for
  // as long as the collection lives.
  return {&group_};
}

std::vector<Expression*> ExpressionGroup::GetExpressions() {
  member m("ExpressionGroup::GetExpressions", part_);
  const nxk_part* p = nxk_part_of_tag(part_);
  if (!p) m.fail(NXK_ERR_BAD_TAG);
  std::vector<Expression*> out;
  // Walks the part's whole object map and keeps live expressions, so they come out in the map's
  // order.
  for (const auto& kv : p->objects)
    if (kv.second->alive && kv.second->type == UF_expression_type)
      out.push_back(dynamic_cast<Expression*>(nxk_wrapper_of(kv.second->tag)));
  m.c.done(0);
  return out;
}

namespace Features {

namespace {
// The features a set holds (alive), or a status.
int held(tag_t set, std::vector<nxk_object*>* out) {
  // A set is a FEATURE record with NXK_FEATURE_SET in ints[0], the number of members in ints[1]
  // and the members' pids in refs. On an error status nothing has been added to out.
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(set, &f, &p)) return s;
  if (f->geom.kind != "FEATURE" || f->geom.ints.size() < 2 || f->geom.ints[0] != NXK_FEATURE_SET)
    return NXK_ERR_WRONG_TYPE;
  // Bounded by the stored count and by the refs present: a count of 3 with two refs reads two.
  // Pids that are missing or belong to dead objects are skipped.
  for (int i = 0; i < f->geom.ints[1] && i < static_cast<int>(f->geom.refs.size()); ++i) {
    auto it = p->objects.find(f->geom.refs[static_cast<size_t>(i)]);
    if (it != p->objects.end() && it->second->alive) out->push_back(it->second.get());
  }
  return 0;
}

// Flattens nested sets depth first. A nested set is replaced by its contents and not listed
// itself.
void open_sets(tag_t set, int depth, std::vector<Feature*>* out) {
  std::vector<nxk_object*> kids;
  // The depth limit ends the recursion if sets contain each other. A branch that is too deep or
  // cannot be read adds nothing and reports nothing.
  if (depth > 64 || held(set, &kids)) return;
  for (nxk_object* k : kids) {
    if (k->geom.ints[0] == NXK_FEATURE_SET) open_sets(k->tag, depth + 1, out);
    else out->push_back(dynamic_cast<Feature*>(nxk_wrapper_of(k->tag)));
  }
}
}  // namespace

// Gives the direct members, nested sets included. For a set holding A and a set S of B and C, this
// returns A and S, while GetMembers returns A, B and C.
std::vector<Feature*> FeatureGroup::GetChildren() {
  member m("FeatureGroup::GetChildren", Tag());
  std::vector<nxk_object*> kids;
  if (int s = held(Tag(), &kids)) m.fail(s);
  std::vector<Feature*> out;
  for (nxk_object* k : kids) out.push_back(dynamic_cast<Feature*>(nxk_wrapper_of(k->tag)));
  m.c.done(0);
  return out;
}

std::vector<Feature*> FeatureGroup::GetMembers() {
  member m("FeatureGroup::GetMembers", Tag());
  std::vector<nxk_object*> kids;
  // Called for its status, since open_sets drops errors and would turn a wrong tag into an empty
  // list.
  if (int s = held(Tag(), &kids)) m.fail(s);
  std::vector<Feature*> out;
  open_sets(Tag(), 0, &out);
  m.c.done(0);
  return out;
}

Feature* FeatureCollection::FindObject(const NXString& name) {
  member m("FeatureCollection::FindObject", part_);
  m.c.arg(name.Text());
  const nxk_part* p = nxk_part_of_tag(part_);
  if (!p) m.fail(NXK_ERR_BAD_TAG);
  // Names are compared exactly, in feature order, so the first match wins if two features share a
  // name. No match is an error, not a null result.
  const std::vector<nxk_object*> order = nxk_feature_order(*p);
  for (size_t i = 0; i < order.size(); ++i) {
    if (nxk_feature_name(*p, *order[i]) == name.Text()) {
      m.c.done(0);
      return dynamic_cast<Feature*>(nxk_wrapper_of(order[i]->tag));
    }
  }
  m.fail(NXK_ERR_BAD_TAG);
}

}  // namespace Features

}  // namespace NXOpen
