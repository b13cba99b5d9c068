#pragma once
// NX Open C++ of the stand-in: points, directions, coordinate systems, curves, sections and
// rules, and the datum axis, composite curve and datum csys builders. A part's collections
// make objects in that part; a builder's Commit makes a feature (205) with its objects.
// Every member logs a call "Class::Member" and throws NXException on a fault or failure.

#include <vector>

#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {

class SmartObject : public DisplayableObject {
 public:
  enum UpdateOption {
    UpdateOptionDontUpdate = 0,
    UpdateOptionWithinModeling = 1,
    UpdateOptionAfterModeling = 2,
    UpdateOptionAfterParentBody = 3,
  };
  explicit SmartObject(tag_t tag) : DisplayableObject(tag) {}
};

// A point object (type 2).
class Point : public SmartObject {
 public:
  explicit Point(tag_t tag) : SmartObject(tag) {}
  // Its coordinates (part units).
  Point3d Coordinates() const;
};

// A direction from one point towards another: a value of the session (its tag names no
// part object).
class Direction : public SmartObject {
 public:
  Direction(tag_t tag, const Point3d& origin, const Point3d& vector);
  const Point3d& Origin() const { return origin_; }
  const Point3d& Vector() const { return vector_; }

 private:
  Point3d origin_, vector_;
};

// A coordinate system object (type 45).
class CoordinateSystem : public SmartObject {
 public:
  explicit CoordinateSystem(tag_t tag) : SmartObject(tag) {}
};
class CartesianCoordinateSystem : public CoordinateSystem {
 public:
  explicit CartesianCoordinateSystem(tag_t tag) : CoordinateSystem(tag) {}
};

// A curve a rule may hold.
class IBaseCurve {
 public:
  virtual ~IBaseCurve() = default;
  virtual tag_t CurveTag() const = 0;
};
// Lines, arcs, conics and splines (types 3, 5, 6, 9).
class Curve : public DisplayableObject, public IBaseCurve {
 public:
  explicit Curve(tag_t tag) : DisplayableObject(tag) {}
  tag_t CurveTag() const override { return Tag(); }
};

class PointCollection {
 public:
  explicit PointCollection(tag_t part) : part_(part) {}
  // A point object at `coordinates` in the collection's part.
  Point* CreatePoint(const Point3d& coordinates);

 private:
  tag_t part_;
};

class DirectionCollection {
 public:
  explicit DirectionCollection(tag_t part) : part_(part) {}
  // The direction from `origin` towards `destination` (distinct points).
  Direction* CreateDirection(Point* origin, Point* destination, SmartObject::UpdateOption update);

 private:
  tag_t part_;
};

class CoordinateSystemCollection {
 public:
  explicit CoordinateSystemCollection(tag_t part) : part_(part) {}
  // A coordinate system at `origin` on the rows X, Y of `axes` made orthonormal (as
  // UF_MTX3_initialize), a matrix object (55) under it. 990008 for a zero X, a Y along X or a
  // Z on the other side of X x Y; `temporary` false only.
  CartesianCoordinateSystem* CreateCoordinateSystem(const Point3d& origin, const Matrix3x3& axes,
                                                    bool temporary);

 private:
  tag_t part_;
};

// A selection rule: the curves it names.
class SelectionIntentRule {
 public:
  virtual ~SelectionIntentRule() = default;
  const std::vector<tag_t>& Curves() const { return curves_; }

 protected:
  std::vector<tag_t> curves_;
};
class CurveDumbRule : public SelectionIntentRule {
 public:
  explicit CurveDumbRule(const std::vector<tag_t>& curves) { curves_ = curves; }
};

class Body;
// A rule of exactly these bodies (cpp/booleans.cpp).
class BodyDumbRule : public SelectionIntentRule {
 public:
  explicit BodyDumbRule(const std::vector<tag_t>& bodies) : bodies_(bodies) {}
  const std::vector<tag_t>& Bodies() const { return bodies_; }

 private:
  std::vector<tag_t> bodies_;
};

class ScRuleFactory {
 public:
  explicit ScRuleFactory(tag_t part) : part_(part) {}
  // A rule of exactly these curves (session-owned).
  CurveDumbRule* CreateRuleBaseCurveDumb(const std::vector<IBaseCurve*>& curves);
  // A rule of exactly these bodies (session-owned); throws 990001 for a null body.
  BodyDumbRule* CreateRuleBodyDumb(const std::vector<Body*>& bodies);

 private:
  tag_t part_;
};

// The curves of a builder's section.
class Section {
 public:
  enum Mode { ModeCreate = 0 };
  void SetAllowSelfIntersection(bool allow);
  void SetAllowDegenerateCurves(bool allow);
  // Adds the rules' curves. Seed, connectors are null, mode 0, chaining off.
  void AddToSection(const std::vector<SelectionIntentRule*>& rules, NXObject* seed,
                    NXObject* start_connector, NXObject* end_connector, const Point3d& help_point,
                    Mode mode, bool chain_within_feature);
  const std::vector<tag_t>& Curves() const { return curves_; }
  bool AllowSelfIntersection() const { return self_intersection_; }
  bool AllowDegenerateCurves() const { return degenerate_; }

 private:
  std::vector<tag_t> curves_;
  bool self_intersection_ = false, degenerate_ = true;
};

namespace GeometricUtilities {
class CurveFitData {
 public:
  void SetTolerance(double tolerance);
  void SetAngleTolerance(double tolerance);
  double Tolerance() const { return tolerance_; }
  double AngleTolerance() const { return angle_tolerance_; }

 private:
  double tolerance_ = 0.0254, angle_tolerance_ = 0.5;
};
}  // namespace GeometricUtilities

namespace Features {
class BooleanBuilder;
class BooleanFeature;
class MasterCut;
class MasterCutBuilder;
class HolePackage;
class HolePackageBuilder;

// A feature object (type 205).
class Feature : public NXObject {
 public:
  // How a boolean meets its target (BooleanBuilder::SetOperation).
  enum BooleanType { BooleanTypeCreate = 0, BooleanTypeUnite = 1, BooleanTypeSubtract = 2, BooleanTypeIntersect = 3 };
  explicit Feature(tag_t tag) : NXObject(tag) {}
  // Its name and kind word (as UF_MODL_ask_feat_name and UF_MODL_ask_feat_type give them).
  NXString GetFeatureName();
  NXString FeatureType();
  // Whether it holds other features (a feature set).
  bool ContainerFeature();
  // The objects it made (alive ones, in order): a datum plane feature its plane, a block its
  // body, a feature set its features.
  std::vector<NXObject*> GetEntities();
};

// A feature set: its children are the features it holds, in order; its members those
// features with every set among them opened in its place, depth first.
class FeatureGroup : public Feature {
 public:
  explicit FeatureGroup(tag_t tag) : Feature(tag) {}
  std::vector<Feature*> GetChildren();
  std::vector<Feature*> GetMembers();
};

// A fixed datum axis: type 7 (point and direction) only.
class DatumAxisBuilder : public Builder {
 public:
  enum Types { TypesPointAndDir = 7 };
  explicit DatumAxisBuilder(tag_t part) : part_(part) {}
  void SetType(Types type);
  void SetPoint(Point* point);
  void SetVector(Direction* direction);
  // The axis length (> 0).
  void SetResizedEndDistance(double distance);

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "DatumAxisBuilder"; }

 private:
  tag_t part_;
  int type_ = 0;
  Point* point_ = nullptr;
  Direction* direction_ = nullptr;
  double length_ = 0.0;
};

// A composite curve of its section's curves (at least one); the feature's inputs are the
// curves, its settings kept on it.
class CompositeCurveBuilder : public Builder {
 public:
  enum PartType { PartTypeWorkPart = 0, PartTypeOtherPart = 1 };
  explicit CompositeCurveBuilder(tag_t part) : part_(part) {}
  GeometricUtilities::CurveFitData* CurveFitData() { return &fit_; }
  void SetAllowSelfIntersection(bool allow);
  void SetParentPart(PartType type);
  void SetAssociative(bool associative);
  NXOpen::Section* Section() { return &section_; }

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "CompositeCurveBuilder"; }

 private:
  tag_t part_;
  GeometricUtilities::CurveFitData fit_;
  NXOpen::Section section_;
  bool self_intersection_ = false, associative_ = false;
  int parent_ = 0;
};

// A datum coordinate system on a coordinate system: its objects the origin point, the
// coordinate system, the X, Y and Z axes and the XY, YZ and ZX planes.
class DatumCsysBuilder : public Builder {
 public:
  explicit DatumCsysBuilder(tag_t part) : part_(part) {}
  void SetCsys(CoordinateSystem* csys);
  // The axes' length (> 0).
  void SetDisplayScaleFactor(double factor);

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "DatumCsysBuilder"; }

 private:
  tag_t part_;
  CoordinateSystem* csys_ = nullptr;
  double scale_ = 1.0;
};

class FeatureCollection {
 public:
  explicit FeatureCollection(tag_t part) : part_(part) {}
  // New builders (Destroy ends them); `existing` must be null (editing is not served).
  DatumAxisBuilder* CreateDatumAxisBuilder(Feature* existing);
  CompositeCurveBuilder* CreateCompositeCurveBuilder(Feature* existing);
  DatumCsysBuilder* CreateDatumCsysBuilder(Feature* existing);
  // A boolean builder (cpp/booleans.cpp; `existing` must be null).
  BooleanBuilder* CreateBooleanBuilderUsingCollector(BooleanFeature* existing);
  // A builder reading a master cut (cpp/booleans.cpp); throws 990001 for a null one.
  MasterCutBuilder* CreateMasterCutBuilder(MasterCut* master_cut);
  // The feature of the part named `name` (as UF_MODL_ask_feat_name gives it, e.g.
  // "FEATURE_SET(4)"); throws 990001 when none.
  Feature* FindObject(const NXString& name);
  // The part's features in feature order.
  std::vector<Feature*> GetFeatures();
  // A builder reading a hole package (cpp/hole_package.cpp): 990001 for a null one, 990002
  // for another feature, 990008 for another part's.
  HolePackageBuilder* CreateHolePackageBuilder(HolePackage* hole);

 private:
  tag_t part_;
};

}  // namespace Features
}  // namespace NXOpen

namespace NXOpen {

// A datum plane object (type 197).
class DatumPlane : public DisplayableObject {
 public:
  explicit DatumPlane(tag_t tag) : DisplayableObject(tag) {}
  // Its unit normal (X, Y, Z) and its origin.
  Point3d Normal();
  Point3d Origin();
  // The corners of its display square (types.md): side 100 in part units about the origin,
  // along U and V = normal x U, anticlockwise from origin - 50 U - 50 V.
  void GetCornerPoints(Point3d* p1, Point3d* p2, Point3d* p3, Point3d* p4);
};

// A traceline object (type 164; fixture files only): its shape is a curve of its part.
class Traceline : public DisplayableObject {
 public:
  explicit Traceline(tag_t tag) : DisplayableObject(tag) {}
  // The curve (throws 990010 when it is gone).
  Curve* AskShape();
};
class AutomaticTraceline : public Traceline {
 public:
  explicit AutomaticTraceline(tag_t tag) : Traceline(tag) {}
};

}  // namespace NXOpen

namespace NXOpen {
namespace Features {

// A hole package (fixtures: nxk_make_hole_package).
class HolePackage : public Feature {
 public:
  explicit HolePackage(tag_t tag) : Feature(tag) {}
};

// The hole package's settings as a property bag; Commit changes nothing and makes no object.
class HolePackageBuilder : public Builder {
 public:
  enum Types { TypesGeneralHole, TypesDrillSizeHole, TypesScrewClearanceHole, TypesThreadedHole };
  enum HoleDepthLimitOptions {
    HoleDepthLimitOptionsValue,
    HoleDepthLimitOptionsUntilSelected,
    HoleDepthLimitOptionsUntilNext,
    HoleDepthLimitOptionsThroughBody
  };
  explicit HolePackageBuilder(tag_t feature) : feature_(feature) {}
  Types Type();
  HoleDepthLimitOptions HoleDepthLimitOption();
  // The depth expression of a drill-size hole, of a threaded hole and the thread depth of a
  // threaded hole; each null for another hole type, throws 990010 when the expression is gone.
  Expression* DrillSizeHoleDepth();
  Expression* ThreadedHoleDepth();
  Expression* ThreadDepth();
  // A threaded hole's thread size, else "".
  NXString ThreadSize();

 protected:
  int Build(std::vector<tag_t>*) override { return 0; }
  const char* ClassName() const override { return "HolePackageBuilder"; }

 private:
  // The expression of input i of the feature when the hole is of `type`, else null.
  Expression* depth(const char* member, int type, size_t i);
  tag_t feature_;
};

}  // namespace Features
}  // namespace NXOpen
