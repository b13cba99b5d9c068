// NX Open C++: bodies, body collectors and the boolean builder.

#include <algorithm>
#include <memory>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/nxopen_booleans.h"
#include "platform/nxopen/nxopen_views.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_views.h"

namespace NXOpen {

namespace {

// An object the session owns until it is reset.
template <class T, class... A>
T* session_owned(A&&... args) {
  auto v = std::make_shared<T>(std::forward<A>(args)...);
  nxk_state().values.push_back(v);
  return v.get();
}

bool is_solid(tag_t t) {
  nxk_object* o = nullptr;
  return !nxk_object_of(t, &o, nullptr) && o->type == UF_solid_type &&
         o->subtype == UF_solid_body_subtype && o->ps_body;
}

}  // namespace

ScCollectorCollection* Part::ScCollectors() {
  nxk_member m("Part::ScCollectors", Tag());
  m.ok();
  return session_owned<ScCollectorCollection>(Tag());
}

ScCollector* ScCollectorCollection::CreateCollector() {
  nxk_member m("ScCollectorCollection::CreateCollector", part_);
  if (!nxk_part_of_tag(part_)) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return session_owned<ScCollector>();
}

BodyDumbRule* ScRuleFactory::CreateRuleBodyDumb(const std::vector<Body*>& bodies) {
  nxk_member m("ScRuleFactory::CreateRuleBodyDumb", part_);
  std::vector<tag_t> tags;
  for (const Body* b : bodies) {
    if (!b) m.fail(NXK_ERR_BAD_TAG);
    tags.push_back(b->Tag());
  }
  m.ok();
  return session_owned<BodyDumbRule>(tags);
}

void ScCollector::ReplaceRules(const std::vector<SelectionIntentRule*>& rules, bool) {
  nxk_member m("ScCollector::ReplaceRules");
  bodies_.clear();
  for (const SelectionIntentRule* r : rules)
    if (const auto* b = dynamic_cast<const BodyDumbRule*>(r))
      for (tag_t t : b->Bodies())
        if (std::find(bodies_.begin(), bodies_.end(), t) == bodies_.end()) bodies_.push_back(t);
  m.ok();
}

std::vector<Body*> ScCollector::GetObjects() const {
  std::vector<Body*> out;
  for (tag_t t : bodies_)
    if (Body* b = dynamic_cast<Body*>(nxk_wrapper_of(t))) out.push_back(b);
  return out;
}

bool SelectBodyList::Add(Body* body) {
  if (!body || std::find(items_.begin(), items_.end(), body) != items_.end()) return false;
  items_.push_back(body);
  return true;
}

namespace GeometricUtilities {
void BooleanRegionSelectBuilder::AssignTargets(const std::vector<TaggedObject*>& targets) {
  nxk_member m("BooleanRegionSelectBuilder::AssignTargets");
  targets_ = targets;
  m.ok();
}
}  // namespace GeometricUtilities

namespace Features {

BooleanBuilder* FeatureCollection::CreateBooleanBuilderUsingCollector(BooleanFeature* existing) {
  nxk_member m("FeatureCollection::CreateBooleanBuilderUsingCollector", part_);
  if (existing) m.fail(NXK_ERR_NOT_AVAILABLE);
  if (!nxk_part_of_tag(part_)) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return new BooleanBuilder(part_);
}

void BooleanBuilder::SetTolerance(double tolerance) {
  nxk_member m("BooleanBuilder::SetTolerance");
  m.c.num(tolerance);
  if (!(tolerance >= 0)) m.fail(NXK_ERR_INVALID_ARG);
  tolerance_ = tolerance;
  m.ok();
}

void BooleanBuilder::SetOperation(Feature::BooleanType operation) {
  nxk_member m("BooleanBuilder::SetOperation");
  m.c.num(operation);
  if (operation < Feature::BooleanTypeCreate || operation > Feature::BooleanTypeIntersect)
    m.fail(NXK_ERR_INVALID_ARG);
  operation_ = operation;
  m.ok();
}

void BooleanBuilder::SetToolBodyCollector(ScCollector* collector) {
  nxk_member m("BooleanBuilder::SetToolBodyCollector");
  tools_ = collector;
  m.ok();
}

bool BooleanBuilder::Validate() {
  nxk_member m("BooleanBuilder::Validate");
  bool ok = operation_ != Feature::BooleanTypeCreate && targets_.Size() > 0 && tools_ &&
            !tools_->BodyTags().empty();
  for (const Body* b : targets_.GetArray()) ok = ok && is_solid(b->Tag());
  for (tag_t t : ok ? tools_->BodyTags() : std::vector<tag_t>()) ok = ok && is_solid(t);
  m.c.num(ok ? 1 : 0);
  m.ok();
  return ok;
}

int BooleanBuilder::Build(std::vector<tag_t>* made) {
  if (!Validate()) return NXK_ERR_INVALID_ARG;
  nxk_part* p = nxk_part_of_tag(part_);
  if (!p) return NXK_ERR_BAD_TAG;
  int last = 0;
  for (const Body* target : targets_.GetArray())
    for (tag_t tool : tools_->BodyTags()) {
      if (!is_solid(target->Tag()) || !is_solid(tool)) continue;
      int s = 0, n = 0;
      tag_t* result = nullptr;
      if (operation_ == Feature::BooleanTypeUnite) s = UF_MODL_unite_bodies(target->Tag(), tool);
      if (operation_ == Feature::BooleanTypeSubtract)
        s = UF_MODL_subtract_bodies(target->Tag(), tool, &n, &result);
      if (operation_ == Feature::BooleanTypeIntersect)
        s = UF_MODL_intersect_bodies(target->Tag(), tool, &n, &result);
      UF_free(result);
      if (s) {
        last = s;
        continue;
      }
      // The feature the boolean made is the part's newest.
      const std::vector<nxk_object*> order = nxk_feature_order(*p);
      if (!order.empty()) made->push_back(order.back()->tag);
    }
  return made->empty() ? (last ? last : NXK_ERR_INVALID_ARG) : 0;
}

}  // namespace Features
}  // namespace NXOpen

// ---- master cuts ----

namespace NXOpen {
namespace Features {

MasterCutBuilder* FeatureCollection::CreateMasterCutBuilder(MasterCut* master_cut) {
  nxk_member m("FeatureCollection::CreateMasterCutBuilder", part_);
  if (!master_cut) m.fail(NXK_ERR_BAD_TAG);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(master_cut->Tag(), &f, &p)) m.fail(s);
  if (f->geom.kind != "FEATURE" || f->geom.ints[0] != NXK_FEATURE_MASTER_CUT) m.fail(NXK_ERR_WRONG_TYPE);
  if (p->tag != part_) m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  return new MasterCutBuilder(master_cut->Tag());
}

MasterCutBuilder::MasterCutBuilder(tag_t feature) {
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (nxk_object_of(feature, &f, &p)) return;
  const std::vector<int>& in = f->geom.refs;  // no objects: the view, then the targets
  auto tag_of = [&](int pid) {
    auto it = p->objects.find(pid);
    return it != p->objects.end() && it->second->alive ? it->second->tag : 0;
  };
  if (!in.empty()) view_ = tag_of(in[0]);
  for (size_t i = 1; i < in.size(); ++i)
    if (auto* d = dynamic_cast<DisplayableObject*>(nxk_wrapper_of(tag_of(in[i])))) targets_.Add(d);
}

View* MasterCutBuilder::CutView() {
  nxk_member m("MasterCutBuilder::CutView");
  m.ok();
  return view_ ? dynamic_cast<View*>(nxk_wrapper_of(view_)) : nullptr;
}

}  // namespace Features
}  // namespace NXOpen

int nxk_make_master_cut(tag_t part, tag_t view, const tag_t* targets, int n, tag_t* feature) {
  *feature = 0;
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return NXK_ERR_BAD_TAG;
  if (n < 1 || !targets) return NXK_ERR_INVALID_ARG;
  std::vector<int> inputs;
  for (int i = -1; i < n; ++i) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(i < 0 ? view : targets[i], &o, &op)) return s;
    const bool ok = i < 0 ? o->type == UF_view_type
                          : o->type == UF_solid_type && o->subtype == UF_solid_body_subtype;
    if (!ok) return NXK_ERR_WRONG_TYPE;
    if (op != p) return NXK_ERR_INVALID_ARG;
    inputs.push_back(o->pid);
  }
  *feature = nxk_add_feature(p, NXK_FEATURE_MASTER_CUT, {}, inputs, {})->tag;
  return 0;
}
