#pragma once
// NX Open C++ of the stand-in: PMI dimensions and the dimension builders that read them. A
// dimension (26) that carries a PMI record (types.md, "PMI dimensions"; the part file's R7I)
// wraps by its subtype as a PMI hole, diameter, radius or cylindrical dimension; its builder
// gives the record's measurement method, the dimension's associated objects and the hole
// callout settings. Builders are property bags: Commit changes nothing and makes no object.

#include <memory>
#include <vector>

#include "platform/nxopen/nxopen_hole_callout.h"
#include "platform/nxopen/nxopen_pmi_kinds.h"

namespace NXOpen {

// The objects a builder is associated with, each as a selected object.
class SelectNXObjectList {
 public:
  int Size() const { return static_cast<int>(items_.size()); }
  std::vector<SelectObject*> GetSelectObjectArray();
  std::vector<SelectObject>& Items() { return items_; }

 private:
  std::vector<SelectObject> items_;
};

namespace Annotations {

class BaseCylindricalDimension : public Dimension {
 public:
  explicit BaseCylindricalDimension(tag_t tag) : Dimension(tag) {}
};
class PmiHoleDimension : public BaseHoleDimension {
 public:
  explicit PmiHoleDimension(tag_t tag) : BaseHoleDimension(tag) {}
};
class PmiDiameterDimension : public BaseDiameterDimension {
 public:
  explicit PmiDiameterDimension(tag_t tag) : BaseDiameterDimension(tag) {}
};
class PmiRadiusDimension : public BaseRadiusDimension {
 public:
  explicit PmiRadiusDimension(tag_t tag) : BaseRadiusDimension(tag) {}
};
class PmiCylindricalDimension : public BaseCylindricalDimension {
 public:
  explicit PmiCylindricalDimension(tag_t tag) : BaseCylindricalDimension(tag) {}
};

class AssociatedObjectsBuilder {
 public:
  SelectNXObjectList* Nxobjects() { return &objects_; }

 private:
  SelectNXObjectList objects_;
};

class DimensionMeasurementBuilder {
 public:
  // The stand-in's methods: 0 inferred, 9 hole callout (the value a fixture records).
  enum MeasurementMethod { MeasurementMethodInferred = 0, MeasurementMethodHoleCallout = 9 };
  explicit DimensionMeasurementBuilder(int method) : method_(method) {}
  MeasurementMethod Method() const { return static_cast<MeasurementMethod>(method_); }

 private:
  int method_;
};

// What the PMI dimension builders share: the dimension's associated objects, its
// measurement and its style with the hole callout settings.
class PmiDimensionBuilder : public Builder {
 public:
  PmiDimensionBuilder(int method, std::unique_ptr<HoleCalloutSettingsBuilder> callout);
  ~PmiDimensionBuilder() override;
  AssociatedObjectsBuilder* AssociatedObjects() { return &associated_; }
  DimensionMeasurementBuilder* Measurement() { return &measurement_; }
  StyleBuilder* Style() { return &style_; }

 protected:
  int Build(std::vector<tag_t>*) override { return 0; }

 private:
  AssociatedObjectsBuilder associated_;
  DimensionMeasurementBuilder measurement_;
  std::unique_ptr<HoleCalloutSettingsBuilder> callout_;
  StyleBuilder style_;
};
class PmiRadialDimensionBuilder : public PmiDimensionBuilder {
 public:
  using PmiDimensionBuilder::PmiDimensionBuilder;

 protected:
  const char* ClassName() const override { return "PmiRadialDimensionBuilder"; }
};
class PmiLinearDimensionBuilder : public PmiDimensionBuilder {
 public:
  using PmiDimensionBuilder::PmiDimensionBuilder;

 protected:
  const char* ClassName() const override { return "PmiLinearDimensionBuilder"; }
};

// The dimension builders of a part (Part::Dimensions).
class DimensionCollection {
 public:
  explicit DimensionCollection(tag_t part) : part_(part) {}
  // A builder reading a PMI hole, diameter or radius dimension (radial), or a PMI
  // cylindrical dimension (linear). Throw 990001 for a null dimension, 990010 for a dead
  // one, 990002 for a dimension of another class, 990008 for another part's.
  PmiRadialDimensionBuilder* CreatePmiRadialDimensionBuilder(Dimension* dimension);
  PmiLinearDimensionBuilder* CreatePmiLinearDimensionBuilder(Dimension* dimension);

 private:
  tag_t part_;
};

}  // namespace Annotations
}  // namespace NXOpen
