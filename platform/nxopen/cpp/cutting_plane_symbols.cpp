// Cutting plane symbols: drafting objects the fixture marks wrap as CuttingPlaneSymbol.

#include <memory>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/nxopen_pmi_kinds.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

int nxk_set_cutting_plane_symbol(tag_t annotation) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (nxk_object_of(annotation, &o, &p)) return NXK_ERR_BAD_TAG;
  if (!o->alive || o->type != UF_drafting_entity_type) return NXK_ERR_WRONG_TYPE;
  auto& wrappers = nxk_state().wrappers;
  // Callers may hold the wrapper already made; it is not swapped under them.
  if (wrappers.count(annotation)) return NXK_ERR_IN_USE;
  wrappers[annotation] = std::make_shared<NXOpen::Annotations::CuttingPlaneSymbol>(annotation);
  return 0;
}
