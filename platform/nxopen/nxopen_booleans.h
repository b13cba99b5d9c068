#pragma once
// NX Open C++ of the stand-in: bodies, body collectors and the boolean builder, a property bag
// whose Commit runs the boolean through the kernel stand-in (as UF_MODL_unite_bodies,
// _subtract_bodies and _intersect_bodies do, a feature per target).

#include <vector>

#include "platform/nxopen/nxopen_core.h"
#include "platform/nxopen/nxopen_features.h"

namespace NXOpen {

// A solid or sheet body (70/0).
class Body : public DisplayableObject {
 public:
  explicit Body(tag_t tag) : DisplayableObject(tag) {}
};

// The bodies a collector's rules name, in rule order, none twice.
class ScCollector {
 public:
  // Replaces the rules (body rules only; others add nothing).
  void ReplaceRules(const std::vector<SelectionIntentRule*>& rules, bool create_rule_groups);
  std::vector<Body*> GetObjects() const;
  const std::vector<tag_t>& BodyTags() const { return bodies_; }

 private:
  std::vector<tag_t> bodies_;
};
class ScCollectorCollection {
 public:
  explicit ScCollectorCollection(tag_t part) : part_(part) {}
  // A new empty collector (session-owned).
  ScCollector* CreateCollector();

 private:
  tag_t part_;
};

// A list of bodies a builder works on.
class SelectBodyList {
 public:
  // Adds a body once: true when added, false when null or held already.
  bool Add(Body* body);
  int Size() const { return static_cast<int>(items_.size()); }
  std::vector<Body*> GetArray() const { return items_; }

 private:
  std::vector<Body*> items_;
};

namespace GeometricUtilities {
// The targets whose regions a boolean keeps (kept, not acted on: every region stays).
class BooleanRegionSelectBuilder {
 public:
  void AssignTargets(const std::vector<TaggedObject*>& targets);
  const std::vector<TaggedObject*>& Targets() const { return targets_; }

 private:
  std::vector<TaggedObject*> targets_;
};
}  // namespace GeometricUtilities

class View;
// A list of displayable objects a builder holds.
class SelectDisplayableObjectList {
 public:
  int Size() const { return static_cast<int>(items_.size()); }
  std::vector<DisplayableObject*> GetArray() const { return items_; }
  void Add(DisplayableObject* o) { items_.push_back(o); }
  void Clear() { items_.clear(); }

 private:
  std::vector<DisplayableObject*> items_;
};

namespace Features {

// A master cut (fixtures: nxk_make_master_cut): the view it sections and its target bodies.
class MasterCut : public Feature {
 public:
  explicit MasterCut(tag_t tag) : Feature(tag) {}
};
// The master cut's settings as a property bag; Commit changes nothing and makes no object.
class MasterCutBuilder : public Builder {
 public:
  explicit MasterCutBuilder(tag_t feature);
  // The view it sections (null when gone) and its target bodies that are alive, in order.
  View* CutView();
  SelectDisplayableObjectList* TargetComponents() { return &targets_; }

 protected:
  int Build(std::vector<tag_t>*) override { return 0; }
  const char* ClassName() const override { return "MasterCutBuilder"; }

 private:
  tag_t view_ = 0;
  SelectDisplayableObjectList targets_;
};

class BooleanFeature : public Feature {
 public:
  explicit BooleanFeature(tag_t tag) : Feature(tag) {}
};

// Targets (solids of the builder's part) met by the tool collector's bodies with the
// operation (unite, subtract or intersect; the tolerance is kept). Commit makes, per target
// and tool, the boolean feature UF_MODL_* makes and gives those features; 670030 when a tool
// shares no volume with its target (nothing changed for that pair, the others done).
class BooleanBuilder : public Builder {
 public:
  explicit BooleanBuilder(tag_t part) : part_(part) {}
  void SetTolerance(double tolerance);
  double Tolerance() const { return tolerance_; }
  void SetOperation(Feature::BooleanType operation);
  Feature::BooleanType Operation() const { return operation_; }
  SelectBodyList* Targets() { return &targets_; }
  void SetToolBodyCollector(ScCollector* collector);
  ScCollector* ToolBodyCollector() { return tools_; }
  GeometricUtilities::BooleanRegionSelectBuilder* BooleanRegionSelect() { return &regions_; }
  // True when the builder has a target, a tool and an operation that combines them.
  bool Validate();

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "BooleanBuilder"; }

 private:
  tag_t part_;
  double tolerance_ = 0.0;
  Feature::BooleanType operation_ = Feature::BooleanTypeCreate;
  SelectBodyList targets_;
  ScCollector* tools_ = nullptr;
  GeometricUtilities::BooleanRegionSelectBuilder regions_;
};

}  // namespace Features
}  // namespace NXOpen
