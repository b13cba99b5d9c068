#pragma once
// NX Open C++ assemblies: a part's component assembly and its components (the occurrences
// of uf_assemblies.h, one wrapper per occurrence tag). Members throw NXException on a fault.

#include <vector>

#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {
namespace Assemblies {

class Component : public NXObject {
 public:
  explicit Component(tag_t tag) : NXObject(tag) {}
  // The instance's name; for the root component the part's file name without folder and
  // extension.
  NXString DisplayName();
  // The child components in instance order.
  std::vector<Component*> GetChildren();
};

class ComponentAssembly {
 public:
  explicit ComponentAssembly(tag_t part) : part_(part) {}
  // The root component, null when the part holds no instances.
  Component* RootComponent();

 private:
  tag_t part_;
};

}  // namespace Assemblies
}  // namespace NXOpen
