// NX Open C++: the modelling views that show an annotation.

#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/drafting/view_state.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/nxopen_pmi.h"
#include "platform/nxopen/nxopen_views.h"

namespace NXOpen {
namespace Annotations {

std::vector<NXOpen::View*> Annotation::GetViews() {
  nxk_member m("Annotation::GetViews", Tag());
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(Tag(), &o, &p)) m.fail(s);
  if (o->type != UF_drafting_entity_type && o->type != UF_dimension_type && o->type != 151 &&
      o->type != 158)  // smart PMI
    m.fail(NXK_ERR_WRONG_TYPE);
  nxk_views(p);
  nxk_prune_views(p);
  std::vector<int> pids;
  for (const auto& kv : p->views.views)
    if ((kv.second.kind == NXK_VIEW_MODEL || kv.second.kind == NXK_VIEW_LW_SECTION) &&
        nxk_view_live(*p, kv.first))
      pids.push_back(kv.first);
  std::vector<NXOpen::View*> out;
  for (int v : pids)
    for (nxk_object* shown : nxk_visible_in_view(p, v))
      if (shown == o) {
        if (auto* w = dynamic_cast<NXOpen::View*>(nxk_wrapper_of(p->objects.at(v)->tag))) out.push_back(w);
        break;
      }
  m.c.num(static_cast<int>(out.size()));
  m.ok();
  return out;
}

}  // namespace Annotations
}  // namespace NXOpen
