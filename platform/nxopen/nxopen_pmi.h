#pragma once
// NX Open C++ of the stand-in: annotations. A custom symbol (a user-defined symbol, 25/10)
// is smashed by its builder into the lines of its strokes, in the symbol's part.

#include <vector>

#include "platform/nxopen/nxopen_booleans.h"
#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {

class View;

// A picked object and the point it was picked at (part units).
class SelectDisplayableObject {
 public:
  SelectDisplayableObject(tag_t object, const Point3d& point) : object_(object), point_(point) {}
  // [out] the object (null when none or gone), the view (the stand-in keeps none: null) and
  // the point.
  void GetValue(DisplayableObject** object, View** view, Point3d* point) const;

 private:
  tag_t object_;
  Point3d point_;
};

// A picked point of a list (a leader's jog).
class SelectObject {
 public:
  explicit SelectObject(const Point3d& point) : point_(point) {}
  // A selected object (a PMI dimension builder's associated object).
  explicit SelectObject(tag_t object) : object_(object) {}
  // [out] no object, no view, the point.
  void GetValue(TaggedObject** object, View** view, Point3d* point) const;
  // The selected object's wrapper: null for none or a dead object.
  TaggedObject* Value() const;

 private:
  Point3d point_;
  tag_t object_ = 0;
};
class SelectObjectList {
 public:
  int Size() const { return static_cast<int>(items_.size()); }
  std::vector<SelectObject*> GetSelectObjectArray();
  std::vector<SelectObject>& Items() { return items_; }

 private:
  std::vector<SelectObject> items_;
};

namespace Annotations {

// A user-defined symbol (25/10; fixture files).
class CustomSymbol : public DisplayableObject {
 public:
  explicit CustomSymbol(tag_t tag) : DisplayableObject(tag) {}
};
// The class the stand-in's custom symbols wrap as (they are PMI custom symbols).
class PmiCustomSymbol : public CustomSymbol {
 public:
  explicit PmiCustomSymbol(tag_t tag) : CustomSymbol(tag) {}
};

// Smashes the one custom symbol of its list: Commit makes a line (3) per drawn stroke, in
// stroke order, with the symbol's layer and colour, and gives them; the symbol stays. The
// strokes' rule: character k of n fills the cell [k L/n, (k+1) L/n] x [0, H] of the symbol's
// frame (length L, height H), a point (x, y) of the 0-127 grid at (k + x/127) L/n, y/127 H;
// the frame lies at the anchor, turned by the angle about Z. A point of status 0 draws from
// the point before it in its character, status 1 moves.
class SmashCustomSymbolBuilder : public Builder {
 public:
  explicit SmashCustomSymbolBuilder(tag_t part) : part_(part) {}
  SelectDisplayableObjectList* Symbol() { return &symbols_; }
  // True when the list holds exactly one alive custom symbol of the builder's part.
  bool Validate();

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "SmashCustomSymbolBuilder"; }

 private:
  tag_t part_;
  SelectDisplayableObjectList symbols_;
};

// A leader of an annotation, as its part keeps it (types.md): the point its arrow touches
// with the object there, the stub's length and side, the arrowhead, the kind of leader and
// its jogs (none are kept: an empty list).
enum ArrowheadType {
  ArrowheadTypeClosedArrow = 0,
  ArrowheadTypeOpenArrow = 2,
  ArrowheadTypeFilledArrow = 3,
  ArrowheadTypeNoArrow = 8,
  ArrowheadTypeOriginSymbol = 9,
  ArrowheadTypeCross = 10,
  ArrowheadTypeDot = 12,
  ArrowheadTypeFilledDot = 13
};
class LeaderData {
 public:
  enum LeaderSide { LeaderSideLeft = 0, LeaderSideRight = 1 };
  enum LeaderType { LeaderTypePlain = 0, LeaderTypeAllAround = 1, LeaderTypePlainNoStub = 2,
                    LeaderTypeFlag = 3, LeaderTypeDatum = 4 };
  LeaderData() = default;
  LeaderData(tag_t object, const Point3d& point, double stub, ArrowheadType arrowhead, LeaderSide side,
             LeaderType terminator)
      : leader_(object, point), stub_(stub), arrowhead_(arrowhead), side_(side), terminator_(terminator) {}
  // The arrow's point and the object it reaches.
  SelectDisplayableObject* Leader() { return &leader_; }
  double StubSize() const { return stub_; }
  ArrowheadType Arrowhead() const { return arrowhead_; }
  LeaderSide StubSide() const { return side_; }
  LeaderType TerminatorType() const { return terminator_; }
  SelectObjectList* Jogs() { return &jogs_; }

 private:
  SelectDisplayableObject leader_{0, Point3d()};
  double stub_ = 0.0;
  ArrowheadType arrowhead_ = ArrowheadTypeFilledArrow;
  LeaderSide side_ = LeaderSideLeft;
  LeaderType terminator_ = LeaderTypePlain;
  SelectObjectList jogs_;
};
// An annotation's leaders, from index 0.
class LeaderDataList {
 public:
  int Length() const { return static_cast<int>(items_.size()); }
  // The leader at `index`; throws 990008 outside 0 to Length() - 1.
  LeaderData* FindItem(int index);
  std::vector<LeaderData>& Items() { return items_; }

 private:
  std::vector<LeaderData> items_;
};
class LeaderBuilder {
 public:
  LeaderDataList* Leaders() { return &leaders_; }

 private:
  LeaderDataList leaders_;
};

// Lettering of the general text, as the annotation was made (its preference snapshot).
class LetteringStyleBuilder {
 public:
  LetteringStyleBuilder(int color, double size) : color_(color), size_(size) {}
  // The colour (session-owned).
  NXColor* GeneralTextColor();
  double GeneralTextSize() const { return size_; }
  // Font, aspect ratio and character space factor (a table section's; 1, 0, 0 otherwise).
  int GeneralTextFont() const { return font_; }
  double GeneralTextAspectRatio() const { return aspect_; }
  double GeneralTextCharSpaceFactor() const { return spacing_; }
  void SetGeneralText(int font, double aspect, double spacing) { font_ = font, aspect_ = aspect, spacing_ = spacing; }

 private:
  int color_;
  double size_;
  int font_ = 1;
  double aspect_ = 0.0, spacing_ = 0.0;
};
// Symbol settings as the annotation was made: the ID symbol size (its snapshot's MPR 11).
class SymbolStyleBuilder {
 public:
  explicit SymbolStyleBuilder(double id_symbol_size) : id_symbol_size_(id_symbol_size) {}
  double IdSymbolSize() const { return id_symbol_size_; }

 private:
  double id_symbol_size_;
};
// Dimension settings as the annotation was made: tolerance decimal places (MPI 5).
class DimensionStyleBuilder {
 public:
  int ToleranceValuePrecision() const { return precision_; }
  void SetToleranceValuePrecision(int precision) { precision_ = precision; }
  // The upper tolerance in millimetres (a hole callout parameter's; 0 none).
  double UpperToleranceMetric() const { return upper_metric_; }
  void SetUpperToleranceMetric(double tolerance) { upper_metric_ = tolerance; }

 private:
  int precision_ = 0;
  double upper_metric_ = 0.0;
};
// Line and arrow settings: the arrowhead length (a cutting-plane symbol's; 0 otherwise).
class LineArrowStyleBuilder {
 public:
  double ArrowheadLength() const { return arrowhead_length_; }
  void SetArrowheadLength(double length) { arrowhead_length_ = length; }

 private:
  double arrowhead_length_ = 0.0;
};
class HoleCalloutSettingsBuilder;
class StyleBuilder {
 public:
  StyleBuilder(int color, double size, double id_symbol_size = 0.0)
      : lettering_(color, size), symbol_(id_symbol_size) {}
  LetteringStyleBuilder* LetteringStyle() { return &lettering_; }
  SymbolStyleBuilder* SymbolStyle() { return &symbol_; }
  DimensionStyleBuilder* DimensionStyle() { return &dimension_; }
  LineArrowStyleBuilder* LineArrowStyle() { return &line_arrow_; }
  // The hole callout settings of a PMI dimension builder's style (nxopen_pmi_dimensions.h);
  // throws 990008 for any other style.
  HoleCalloutSettingsBuilder* HoleCalloutSettings();
  void SetHoleCalloutSettings(HoleCalloutSettingsBuilder* settings) { callout_ = settings; }

 private:
  HoleCalloutSettingsBuilder* callout_ = nullptr;
  LetteringStyleBuilder lettering_;
  SymbolStyleBuilder symbol_;
  DimensionStyleBuilder dimension_;
  LineArrowStyleBuilder line_arrow_;
};

// A custom symbol's settings as a property bag; Commit changes nothing and makes no object.
class BaseCustomSymbolBuilder : public Builder {
 public:
  BaseCustomSymbolBuilder(int color, double size) : style_(color, size) {}
  StyleBuilder* Style() { return &style_; }
  // The symbol's leaders (a user-defined symbol holds none).
  LeaderBuilder* Leader() { return &leader_; }

 protected:
  int Build(std::vector<tag_t>*) override { return 0; }
  const char* ClassName() const override { return "PmiCustomSymbolBuilder"; }

 private:
  StyleBuilder style_;
  LeaderBuilder leader_;
};
class PmiCustomSymbolBuilder : public BaseCustomSymbolBuilder {
 public:
  using BaseCustomSymbolBuilder::BaseCustomSymbolBuilder;
};

class CustomSymbolCollection {
 public:
  explicit CustomSymbolCollection(tag_t part) : part_(part) {}
  // A builder reading custom symbol `symbol`: its general text colour and size from the
  // preferences it was made with. Throws 990001 for a null or dead symbol, 990002 for
  // another object, 990008 for another part's.
  PmiCustomSymbolBuilder* CreatePmiCustomSymbolBuilder(CustomSymbol* symbol);
  // A new smash builder (`existing` must be null: 990003 otherwise).
  SmashCustomSymbolBuilder* CreateSmashCustomSymbolBuilder(CustomSymbol* existing);

 private:
  tag_t part_;
};

class AssociatedObject;
// A PMI object of a part: a tolerance feature (251) or a smart PMI (158) that inherits from
// no live parent.
class Pmi : public NXObject {
 public:
  explicit Pmi(tag_t tag) : NXObject(tag) {}
  // Its associated objects (session-owned; cpp/pmi_assoc.cpp): a tolerance feature's faces,
  // then the faces of its sets; a smart PMI's attachment. Throws 990010 once it is dead.
  AssociatedObject* GetAssociatedObject();
  // The annotations showing it, in pid order: a tolerance feature's alive display instances
  // (248); a smart PMI itself, then the alive smart PMI inherited from it. Throws 990010 once
  // the object is dead.
  std::vector<NXObject*> GetDisplayInstances();
};

// The PMI objects of a part in pid order, as they stood when the collection was asked.
class PmiCollection {
 public:
  using iterator = std::vector<Pmi*>::iterator;
  explicit PmiCollection(std::vector<Pmi*> items) : items_(std::move(items)) {}
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }

 private:
  std::vector<Pmi*> items_;
};

// A plane of an annotation: its orientation (rows X, Y, Z) and origin.
class Xform {
 public:
  Xform(const Matrix3x3& orientation, const Point3d& origin, tag_t tag = NULL_TAG)
      : orientation_(orientation), origin_(origin), tag_(tag) {}
  Matrix3x3 Orientation() const { return orientation_; }
  Point3d Origin() const { return origin_; }
  // An annotation plane's: its annotation's matrix object (NULL_TAG when it has none).
  tag_t Tag() const { return tag_; }

 private:
  Matrix3x3 orientation_;
  Point3d origin_;
  tag_t tag_ = NULL_TAG;
};

// The objects an annotation is associated with.
class AssociatedObject {
 public:
  explicit AssociatedObject(std::vector<tag_t> tags) : tags_(std::move(tags)) {}
  // Their wrappers, alive ones in order.
  std::vector<NXObject*> GetObjects();

 private:
  std::vector<tag_t> tags_;
};

// An annotation: a PMI region or another drafting object (types.md gives the frame of
// each); an object that is none throws 990003. Each throws 990010 once the annotation is
// dead.
class Annotation;
// An annotation's associative origin: its type (1 an ordinate origin), the annotation it
// refers to and that one's view (null: none).
struct AssociativeOriginData {
  int OriginType = 0;
  NXOpen::Annotations::Annotation* Annotation = nullptr;
  NXOpen::View* View = nullptr;
  // A PMI origin stacked on another annotation (type 8): that annotation and the alignment
  // (1 below). The stand-in's ordinate origins give none (null, 0).
  NXOpen::Annotations::Annotation* OffsetAnnotation = nullptr;
  int AlignmentPosition = 0;
};

// One associativity of an annotation: the point it is attached at (part units).
class Associativity {
 public:
  explicit Associativity(const Point3d& pick) : pick_(pick) {}
  Point3d PickPoint() const { return pick_; }

 private:
  Point3d pick_;
};

class Annotation : public DisplayableObject {
 public:
  explicit Annotation(tag_t tag) : DisplayableObject(tag) {}
  // Whether it has an associative origin: an ordinate dimension while its margin and origin
  // live, or an annotation stacked on another (nxk_set_stacked_origin; origin type 8, the
  // annotation's own origin as point); false for any other annotation.
  bool HasAssociativeOrigin();
  // Its associative origin, [out] the origin's point; throws 990008 when it has none.
  AssociativeOriginData GetAssociativeOrigin(Point3d* origin);
  Point3d AnnotationOrigin();
  // Its plane (session-owned), at its origin; its tag is the annotation's matrix object.
  Xform* AnnotationPlane();
  // Its associated objects (session-owned).
  AssociatedObject* GetAssociatedObject();
  // The modelling views that show it, in rising pid order (any drafting object or
  // dimension; cpp/annotation_views.cpp).
  std::vector<NXOpen::View*> GetViews();
  // Its associativities as the associativity records give them (types.md), numbered from
  // 1 (session-owned); GetAssociativity throws 990008 outside 1 to the count.
  int NumberOfAssociativities();
  Associativity* GetAssociativity(int index);
};

// A PMI region (151/0, fixture files).
class Region : public Annotation {
 public:
  explicit Region(tag_t tag) : Annotation(tag) {}
  // Its alive boundary and hatch curves, in the file's order. Throws 990010 once it is dead.
  std::vector<Curve*> GetBoundaryCurves();
  std::vector<Curve*> GetHatchCurves();
};

// A region's settings as a property bag; Commit changes nothing and makes no object.
class RegionBuilder : public Builder {
 public:
  enum Types { TypesRectangular = 0, TypesCircular = 1, TypesAnnular = 2, TypesCylindrical = 3, TypesArbitrary = 4 };
  RegionBuilder(int type, const Point3d& origin) : type_(type), origin_(origin) {}
  Types Type() const { return static_cast<Types>(type_); }
  // The region's origin (part units).
  Point3d OriginPoint() const { return origin_; }

 protected:
  int Build(std::vector<tag_t>*) override { return 0; }
  const char* ClassName() const override { return "RegionBuilder"; }

 private:
  int type_;
  Point3d origin_;
};

class PmiRegionCollection {
 public:
  explicit PmiRegionCollection(tag_t part) : part_(part) {}
  // A builder reading `region`: 990001 for a null one, 990010 for a dead one, 990002 for
  // another object, 990008 for another part's.
  RegionBuilder* CreateRegionBuilder(Region* region);

 private:
  tag_t part_;
};

class GdtDatumCollection;
class FcfCollection;
class Fcf;
class SimpleDraftingAid;
class PmiFeatureControlFrameBuilder;
class PmiNoteBuilder;
class ComponentData;
class DatumTarget;
class PmiDatumTargetBuilder;
class WeldCollection;
class CenterlineCollection;
class TableSectionCollection;
class AnnotationManager {
 public:
  explicit AnnotationManager(tag_t part) : symbols_(part), part_(part) {}
  CustomSymbolCollection* CustomSymbols() { return &symbols_; }
  // The part's datum feature symbols and feature control frames (GD&T symbols by their
  // kind; session-owned; nxopen_annotations.h).
  GdtDatumCollection* Datums();
  FcfCollection* Fcfs();
  // A builder reading a frame, or a note or label. Throw 990001 for a null object, 990010
  // for a dead one, 990002 for another kind, 990008 for another part's.
  PmiFeatureControlFrameBuilder* CreatePmiFeatureControlFrameBuilder(Fcf* frame);
  PmiNoteBuilder* CreatePmiNoteBuilder(SimpleDraftingAid* note);
  PmiDatumTargetBuilder* CreatePmiDatumTargetBuilder(DatumTarget* target);
  // The part's welds, 3D centrelines and table sections (session-owned).
  WeldCollection* Welds();
  CenterlineCollection* Centerlines();
  TableSectionCollection* TableSections();
  // The components of a drafting object or dimension of the part (session-owned); throws
  // as the builders do.
  ComponentData* CreateComponentData(Annotation* annotation);

 private:
  CustomSymbolCollection symbols_;
  tag_t part_;
};

}  // namespace Annotations

namespace Annotations {
class PmiAttributeCollection;
}
class PmiLightweightSectionCollection;
// The PMI collections of a part: its lightweight sections are the part's own collection.
class PmiManager {
 public:
  explicit PmiManager(tag_t part) : part_(part) {}
  PmiLightweightSectionCollection* PmiLightweightSections();
  // The part's PMI objects (session-owned).
  Annotations::PmiCollection* Pmis();
  Annotations::PmiRegionCollection* PmiRegions();
  // The builders of the part's smart PMI by class (session-owned; nxopen_annotations.h).
  Annotations::PmiAttributeCollection* PmiAttributes();

 private:
  tag_t part_;
};

}  // namespace NXOpen
