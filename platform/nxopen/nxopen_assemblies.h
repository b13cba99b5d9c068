#pragma once
// NX Open C++ assemblies: a part's component assembly and its components (the occurrences
// of uf_assemblies.h, one wrapper per occurrence tag). Members throw NXException on a fault.

#include <vector>

#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {
namespace Assemblies {

class Component : public DisplayableObject {
 public:
  explicit Component(tag_t tag) : DisplayableObject(tag) {}
  // The instance's name; for the root component the part's file name without folder and
  // extension.
  NXString DisplayName();
  // The child components in instance order.
  std::vector<Component*> GetChildren();
  // -1 when the component shows on the layers of its own part, else the layer it is put on.
  int GetLayerOption();
};

class ComponentAssembly {
 public:
  explicit ComponentAssembly(tag_t part) : part_(part) {}
  // The root component, null when the part holds no instances.
  Component* RootComponent();

 private:
  tag_t part_;
};

// Hides components in the work view of the part whose assembly manager made it: Commit
// hides each listed component, a part occurrence of that part's tree (990002 for anything
// else, nothing hidden), in the view that is the work view then; it makes no object and
// other views still show them. nxk_component_hidden tells the state.
class HideComponentBuilder : public Builder {
 public:
  explicit HideComponentBuilder(tag_t part) : part_(part) {}
  SelectTaggedObjectList* Components() { return &components_; }

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "HideComponentBuilder"; }

 private:
  tag_t part_;
  SelectTaggedObjectList components_;
};

class AssemblyManager {
 public:
  explicit AssemblyManager(tag_t part) : part_(part) {}
  // A new builder (ended by Destroy).
  HideComponentBuilder* CreateHideComponentBuilder();

 private:
  tag_t part_;
};

// General display properties of components: with specific colour on, a component shows its
// own colour (UF_OBJ_set_color on the occurrence) in place of its part's. A new builder's
// specific colour is on when its first object is a part occurrence coloured on its own
// (UF_OBJ_set_color on it, or a commit with specific colour on). Commit checks that every
// object is a part occurrence (990002), marks them so when specific colour is on, and makes
// no object.
class AssembliesGeneralPropertiesBuilder : public Builder {
 public:
  explicit AssembliesGeneralPropertiesBuilder(const std::vector<NXObject*>& objects);
  void SetSpecificColor(bool on);
  bool SpecificColor() const { return specific_; }
  // The layer of the first component (throws 990002 when it is no part occurrence).
  int Layer();

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "AssembliesGeneralPropertiesBuilder"; }

 private:
  std::vector<NXObject*> objects_;
  bool specific_ = false;
};

}  // namespace Assemblies

class PropertiesManager {
 public:
  explicit PropertiesManager(tag_t part) : part_(part) {}
  // A new builder for the objects (ended by Destroy); throws 990001 for a null object.
  Assemblies::AssembliesGeneralPropertiesBuilder* CreateAssembliesGeneralPropertiesBuilder(
      const std::vector<NXObject*>& objects);

 private:
  tag_t part_;
};

}  // namespace NXOpen
