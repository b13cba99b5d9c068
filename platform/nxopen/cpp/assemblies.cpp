// NX Open C++ assemblies on the occurrences of the UF layer.

#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/nxopen_assemblies.h"
#include "platform/nxopen/standin.h"

namespace NXOpen {

namespace {
using member = nxk_member;
}  // namespace

Assemblies::ComponentAssembly* Part::ComponentAssembly() {
  member m("Part::ComponentAssembly", Tag());
  if (!nxk_part_of_tag(Tag())) m.fail(NXK_ERR_BAD_TAG);
  auto& cache = nxk_state().assemblies;
  auto it = cache.find(Tag());
  if (it == cache.end())
    it = cache.emplace(Tag(), std::make_shared<Assemblies::ComponentAssembly>(Tag())).first;
  m.c.done(0);
  return static_cast<Assemblies::ComponentAssembly*>(it->second.get());
}

namespace Assemblies {

Component* ComponentAssembly::RootComponent() {
  member m("ComponentAssembly::RootComponent", part_);
  nxk_part* p = nxk_part_of_tag(part_);
  if (!p) m.fail(NXK_ERR_BAD_TAG);
  const tag_t root = nxk_root_occ(p);
  m.c.done(0);
  return root ? dynamic_cast<Component*>(nxk_wrapper_of(root)) : nullptr;
}

NXString Component::DisplayName() {
  member m("Component::DisplayName", Tag());
  const std::string name = nxk_occ_name(Tag());
  nxk_ref ref;
  if (nxk_resolve(Tag(), &ref)) m.fail(NXK_ERR_BAD_TAG);
  m.c.done(0);
  return NXString(name);
}

std::vector<Component*> Component::GetChildren() {
  member m("Component::GetChildren", Tag());
  nxk_ref ref;
  if (nxk_resolve(Tag(), &ref)) m.fail(NXK_ERR_BAD_TAG);
  std::vector<Component*> out;
  for (tag_t t : nxk_occ_children(Tag())) out.push_back(dynamic_cast<Component*>(nxk_wrapper_of(t)));
  m.c.done(0);
  return out;
}

}  // namespace Assemblies
}  // namespace NXOpen

// ---- managers and their builders ----

namespace NXOpen {

namespace {

template <class T>
T* manager_of(std::map<tag_t, std::shared_ptr<void>>& cache, tag_t part) {
  auto it = cache.find(part);
  if (it == cache.end()) it = cache.emplace(part, std::make_shared<T>(part)).first;
  return static_cast<T*>(it->second.get());
}

// A part occurrence (of a part's tree when `root_part` is not 0): its object, or null.
nxk_object* part_occurrence(tag_t tag, tag_t root_part) {
  nxk_ref ref;
  if (nxk_resolve(tag, &ref) || !ref.object || !ref.object->alive) return nullptr;
  const nxk_object* o = ref.object;
  if (o->pid >= 0 || o->type != UF_component_type || o->occ_proto) return nullptr;
  if (root_part && (!ref.part || ref.part->tag != root_part)) return nullptr;
  return ref.object;
}

}  // namespace

Assemblies::AssemblyManager* Part::AssemblyManager() {
  member m("Part::AssemblyManager", Tag());
  if (!nxk_part_of_tag(Tag())) m.fail(NXK_ERR_BAD_TAG);
  m.c.done(0);
  return manager_of<Assemblies::AssemblyManager>(nxk_state().assembly_managers, Tag());
}

NXOpen::PropertiesManager* Part::PropertiesManager() {
  member m("Part::PropertiesManager", Tag());
  if (!nxk_part_of_tag(Tag())) m.fail(NXK_ERR_BAD_TAG);
  m.c.done(0);
  return manager_of<NXOpen::PropertiesManager>(nxk_state().properties_managers, Tag());
}

Assemblies::AssembliesGeneralPropertiesBuilder*
PropertiesManager::CreateAssembliesGeneralPropertiesBuilder(const std::vector<NXObject*>& objects) {
  member m("PropertiesManager::CreateAssembliesGeneralPropertiesBuilder", part_);
  for (const NXObject* o : objects) m.c.tag(o ? o->Tag() : 0);
  if (!nxk_part_of_tag(part_)) m.fail(NXK_ERR_BAD_TAG);
  for (const NXObject* o : objects)
    if (!o) m.fail(NXK_ERR_BAD_TAG);
  m.c.done(0);
  return new Assemblies::AssembliesGeneralPropertiesBuilder(objects);
}

namespace Assemblies {

HideComponentBuilder* AssemblyManager::CreateHideComponentBuilder() {
  member m("AssemblyManager::CreateHideComponentBuilder", part_);
  if (!nxk_part_of_tag(part_)) m.fail(NXK_ERR_BAD_TAG);
  m.c.done(0);
  return new HideComponentBuilder(part_);
}

int HideComponentBuilder::Build(std::vector<tag_t>*) {
  std::vector<nxk_object*> occs;
  for (const TaggedObject* t : components_.GetArray()) {
    nxk_object* o = part_occurrence(t->Tag(), part_);
    if (!o) return NXK_ERR_WRONG_TYPE;
    occs.push_back(o);
  }
  nxk_part* p = nxk_part_of_tag(part_);
  if (!p) return NXK_ERR_BAD_TAG;
  const int work = nxk_views(p).work_view;
  for (nxk_object* o : occs) o->occ_hidden_in.insert(work);
  return 0;
}

void AssembliesGeneralPropertiesBuilder::SetSpecificColor(bool on) {
  nxk_call c("AssembliesGeneralPropertiesBuilder::SetSpecificColor");
  c.num(on ? 1 : 0);
  nxk_enter(c);
  specific_ = on;
  c.done(0);
}

int AssembliesGeneralPropertiesBuilder::Layer() {
  nxk_member m("AssembliesGeneralPropertiesBuilder::Layer");
  const nxk_object* o = objects_.empty() ? nullptr : part_occurrence(objects_[0]->Tag(), 0);
  if (!o) m.fail(NXK_ERR_WRONG_TYPE);
  m.c.done(0);
  return o->layer;
}

AssembliesGeneralPropertiesBuilder::AssembliesGeneralPropertiesBuilder(
    const std::vector<NXObject*>& objects)
    : objects_(objects) {
  const nxk_object* o = objects_.empty() || !objects_[0] ? nullptr : part_occurrence(objects_[0]->Tag(), 0);
  specific_ = o && o->occ_specific_colour;
}

int AssembliesGeneralPropertiesBuilder::Build(std::vector<tag_t>*) {
  for (const NXObject* o : objects_)
    if (!part_occurrence(o->Tag(), 0)) return NXK_ERR_WRONG_TYPE;
  if (specific_)
    for (const NXObject* o : objects_) part_occurrence(o->Tag(), 0)->occ_specific_colour = 1;
  return 0;
}

}  // namespace Assemblies
}  // namespace NXOpen

int NXOpen::Assemblies::Component::GetLayerOption() {
  nxk_member m("Component::GetLayerOption", Tag());
  const nxk_object* o = NXOpen::part_occurrence(Tag(), 0);
  if (!o) m.fail(NXK_ERR_WRONG_TYPE);
  m.c.done(0);
  return o->occ_layer_option;
}

int nxk_set_component_layer_option(tag_t component, int option) {
  nxk_object* o = NXOpen::part_occurrence(component, 0);
  if (!o) return NXK_ERR_WRONG_TYPE;
  if (option != -1 && (option < 1 || option > 256)) return NXK_ERR_INVALID_ARG;
  o->occ_layer_option = option;
  return 0;
}

int nxk_component_hidden(tag_t component) {
  const nxk_object* o = NXOpen::part_occurrence(component, 0);
  if (!o) return -1;
  nxk_ref ref;
  nxk_resolve(component, &ref);
  return ref.part && o->occ_hidden_in.count(nxk_views(ref.part).work_view) ? 1 : 0;
}
