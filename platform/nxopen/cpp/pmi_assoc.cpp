// NX Open C++: the associated objects of PMI objects.

#include <memory>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/nxopen_pmi.h"
#include "platform/nxopen/uf_drafting.h"

namespace NXOpen {
namespace Annotations {

namespace {

// The faces a tolerance feature holds: its own, then those of its sets (ints: type, flag,
// faces, modifiers with their count, sets with their sizes).
size_t feature_face_count(const nxk_drf& d) {
  const std::vector<int>& v = d.ints;
  if (v.size() < 5 || v[2] < 0 || v[3] < 0) return 0;
  size_t n = static_cast<size_t>(v[2]);
  const size_t sets_at = 4 + static_cast<size_t>(v[3]);
  if (sets_at >= v.size() || v[sets_at] < 0) return n;
  for (size_t i = 0; i < static_cast<size_t>(v[sets_at]) && sets_at + 1 + i < v.size(); ++i)
    if (v[sets_at + 1 + i] > 0) n += static_cast<size_t>(v[sets_at + 1 + i]);
  return n;
}

tag_t tag_at(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second->tag : NULL_TAG;
}

}  // namespace

AssociatedObject* Pmi::GetAssociatedObject() {
  nxk_member m("Pmi::GetAssociatedObject", Tag());
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(Tag(), &o, &p)) m.fail(s);
  if (!o->drf) m.fail(NXK_ERR_WRONG_TYPE);
  const nxk_drf& d = *o->drf;
  std::vector<tag_t> tags;
  if (d.kind == NXK_GDT_FEATURE) {
    const size_t n = feature_face_count(d);
    for (size_t i = 0; i < n && i < d.refs.size(); ++i)
      if (tag_t t = tag_at(*p, d.refs[i])) tags.push_back(t);
  } else if (d.kind == NXK_PMI_SMART) {
    if (d.refs.size() > 2)
      if (tag_t t = tag_at(*p, d.refs[2])) tags.push_back(t);
  } else {
    m.fail(NXK_ERR_WRONG_TYPE);
  }
  m.c.num(static_cast<int>(tags.size()));
  m.ok();
  auto v = std::make_shared<AssociatedObject>(std::move(tags));
  nxk_state().values.push_back(v);
  return v.get();
}

}  // namespace Annotations
}  // namespace NXOpen
