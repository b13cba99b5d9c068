// NX Open C++ assemblies on the occurrences of the UF layer.

#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/nxopen_assemblies.h"

namespace NXOpen {

namespace {
struct member {
  nxk_call c;
  explicit member(const char* routine, tag_t t = 0) : c(routine, t) {
    c.tag(t);
    nxk_enter(c);
  }
  [[noreturn]] void fail(int s) {
    c.done(s);
    throw NXException(s);
  }
};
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
