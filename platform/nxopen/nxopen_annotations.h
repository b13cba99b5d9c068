#pragma once
// NX Open C++ of the stand-in: drafting annotations as the PMI readers take them. Notes,
// labels, GD&T symbols (a feature control frame or a datum feature symbol), datum targets,
// welds, dimensions, 3D centrelines, table sections and smart PMI by class; their builders
// as property bags over what the part keeps (lettering, leaders, settings); and an
// annotation's components (its lines, arcs and texts placed in its plane). types.md gives
// the rules.

#include <vector>

#include "platform/nxopen/nxopen_pmi.h"

namespace NXOpen {

namespace Annotations {

// A drafting aid with text: notes (25/1) and labels (25/2).
class SimpleDraftingAid : public Annotation {
 public:
  explicit SimpleDraftingAid(tag_t tag) : Annotation(tag) {}
};
class Note : public SimpleDraftingAid {
 public:
  explicit Note(tag_t tag) : SimpleDraftingAid(tag) {}
};
// A note made as PMI: the stand-in makes notes as drafting notes only (`Note`), so no
// object wraps as this class; readers may still test for it.
class PmiNote : public SimpleDraftingAid {
 public:
  explicit PmiNote(tag_t tag) : SimpleDraftingAid(tag) {}
};
class Label : public SimpleDraftingAid {
 public:
  explicit Label(tag_t tag) : SimpleDraftingAid(tag) {}
};
// A GD&T symbol (25/4), by its GD&T kind: a feature control frame or a datum feature symbol.
class Gdt : public Annotation {
 public:
  explicit Gdt(tag_t tag) : Annotation(tag) {}
};
class Fcf : public Gdt {
 public:
  explicit Fcf(tag_t tag) : Gdt(tag) {}
};
class Datum : public Gdt {
 public:
  explicit Datum(tag_t tag) : Gdt(tag) {}
  // Its label: its first row. Throws 990010 once it is dead.
  NXString Label();
};
// A dimension (26). Each member throws 990010 once it is dead.
class Dimension : public Annotation {
 public:
  explicit Dimension(tag_t tag) : Annotation(tag) {}
  // True when it is a reference dimension (appended "(" before and ")" after).
  bool ReferenceDimensionFlag();
  // Its tolerance type: its snapshot's MPI 7 (the preference numbering, 1 none).
  int ToleranceType();
};

// What the annotation builders share: the lettering the annotation was made with (the
// drafting-aid colour and text size of its preference snapshot) and its leaders. Commit
// changes nothing and makes no object.
class AnnotationReadBuilder : public Builder {
 public:
  AnnotationReadBuilder(int color, double size, double id_symbol_size) : style_(color, size, id_symbol_size) {}
  StyleBuilder* Style() { return &style_; }
  LeaderBuilder* Leader() { return &leader_; }

 protected:
  int Build(std::vector<tag_t>*) override { return 0; }

 private:
  StyleBuilder style_;
  LeaderBuilder leader_;
};
class PmiNoteBuilder : public AnnotationReadBuilder {
 public:
  using AnnotationReadBuilder::AnnotationReadBuilder;

 protected:
  const char* ClassName() const override { return "PmiNoteBuilder"; }
};
class PmiFeatureControlFrameBuilder : public AnnotationReadBuilder {
 public:
  using AnnotationReadBuilder::AnnotationReadBuilder;

 protected:
  const char* ClassName() const override { return "PmiFeatureControlFrameBuilder"; }
};
class PmiDatumFeatureSymbolBuilder : public AnnotationReadBuilder {
 public:
  using AnnotationReadBuilder::AnnotationReadBuilder;

 protected:
  const char* ClassName() const override { return "PmiDatumFeatureSymbolBuilder"; }
};

// A datum target: an ID symbol (25/3) of type 9.
class DatumTarget : public Annotation {
 public:
  explicit DatumTarget(tag_t tag) : Annotation(tag) {}
};
class DatumTargetBuilder : public AnnotationReadBuilder {
 public:
  using AnnotationReadBuilder::AnnotationReadBuilder;
  // The number ending the target's lower text (0 when it ends in none).
  int Index() const { return index_; }
  // Whether the target is drawn as an X: the stand-in keeps no such mark (false).
  bool DrawX() const { return false; }
  void SetIndex(int index) { index_ = index; }

 private:
  int index_ = 0;
};
class PmiDatumTargetBuilder : public DatumTargetBuilder {
 public:
  using DatumTargetBuilder::DatumTargetBuilder;

 protected:
  const char* ClassName() const override { return "PmiDatumTargetBuilder"; }
};

// A weld symbol (25/2 of the weld kind).
class PmiLineWeld : public Annotation {
 public:
  explicit PmiLineWeld(tag_t tag) : Annotation(tag) {}
};
// An annotation's origin: its text origin, with no object.
class OriginBuilder {
 public:
  explicit OriginBuilder(const Point3d& origin) : origin_(0, origin) {}
  SelectDisplayableObject* Origin() { return &origin_; }

 private:
  SelectDisplayableObject origin_;
};
class LineWeldBuilder : public AnnotationReadBuilder {
 public:
  LineWeldBuilder(int color, double size, double id_symbol_size, const Point3d& origin)
      : AnnotationReadBuilder(color, size, id_symbol_size), origin_(origin) {}
  OriginBuilder* Origin() { return &origin_; }

 private:
  OriginBuilder origin_;
};
class PmiLineWeldBuilder : public LineWeldBuilder {
 public:
  using LineWeldBuilder::LineWeldBuilder;

 protected:
  const char* ClassName() const override { return "PmiLineWeldBuilder"; }
};
class WeldCollection {
 public:
  explicit WeldCollection(tag_t part) : part_(part) {}
  // A builder reading `weld`: throws as the annotation builders do.
  PmiLineWeldBuilder* CreatePmiLineWeldBuilder(PmiLineWeld* weld);

 private:
  tag_t part_;
};

// A 3D centreline (25/19) and its builder: its settings' colour is the centreline's.
class Centerline3d : public Annotation {
 public:
  explicit Centerline3d(tag_t tag) : Annotation(tag) {}
};
class CenterlineSettingsBuilder {
 public:
  explicit CenterlineSettingsBuilder(int color) : color_(color) {}
  // The colour (session-owned).
  NXColor* Color();

 private:
  int color_;
};
class BaseCenterline3dBuilder : public Builder {
 public:
  explicit BaseCenterline3dBuilder(int color) : settings_(color) {}
  CenterlineSettingsBuilder* Settings() { return &settings_; }

 protected:
  int Build(std::vector<tag_t>*) override { return 0; }

 private:
  CenterlineSettingsBuilder settings_;
};
class PmiCenterline3dBuilder : public BaseCenterline3dBuilder {
 public:
  using BaseCenterline3dBuilder::BaseCenterline3dBuilder;

 protected:
  const char* ClassName() const override { return "PmiCenterline3dBuilder"; }
};
class CenterlineCollection {
 public:
  explicit CenterlineCollection(tag_t part) : part_(part) {}
  // A builder reading `centerline`: throws as the annotation builders do.
  PmiCenterline3dBuilder* CreatePmiCenterline3dBuilder(Centerline3d* centerline);

 private:
  tag_t part_;
};

// A tabular note's section (165/1) and its builder: the section's lettering (text height,
// font, aspect ratio, character space factor), its alignment position and cell alignment;
// the column width and row height of its note's first column and first row (0 when none).
class TableSection : public Annotation {
 public:
  explicit TableSection(tag_t tag) : Annotation(tag) {}
};
class TableSectionStyleBuilder {
 public:
  explicit TableSectionStyleBuilder(int position) : position_(position) {}
  int AlignmentPosition() const { return position_; }

 private:
  int position_;
};
class TableCellStyleBuilder {
 public:
  explicit TableCellStyleBuilder(int alignment) : alignment_(alignment) {}
  int TextAlignment() const { return alignment_; }

 private:
  int alignment_;
};
class TableStyleBuilder : public StyleBuilder {
 public:
  TableStyleBuilder(int color, double size, int position, int alignment)
      : StyleBuilder(color, size), section_(position), cell_(alignment) {}
  TableSectionStyleBuilder* TableSectionStyle() { return &section_; }
  TableCellStyleBuilder* TableCellStyle() { return &cell_; }

 private:
  TableSectionStyleBuilder section_;
  TableCellStyleBuilder cell_;
};
class TableSectionBuilder : public Builder {
 public:
  TableSectionBuilder(int color, double size, int position, int alignment, double column_width, double row_height)
      : style_(color, size, position, alignment), column_width_(column_width), row_height_(row_height) {}
  TableStyleBuilder* Style() { return &style_; }
  double ColumnWidth() const { return column_width_; }
  double RowHeight() const { return row_height_; }

 protected:
  int Build(std::vector<tag_t>*) override { return 0; }
  const char* ClassName() const override { return "TableSectionBuilder"; }

 private:
  TableStyleBuilder style_;
  double column_width_, row_height_;
};
// The table sections of a part in pid order, as they stood when asked.
class TableSectionCollection {
 public:
  using iterator = std::vector<TableSection*>::iterator;
  TableSectionCollection(tag_t part, std::vector<TableSection*> items) : part_(part), items_(std::move(items)) {}
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  // A builder reading `section`: throws as the annotation builders do.
  TableSectionBuilder* CreateTableSectionBuilder(TableSection* section);

 private:
  tag_t part_;
  std::vector<TableSection*> items_;
};

// The datum feature symbols of a part, in pid order, as they stood when asked.
class GdtDatumCollection {
 public:
  using iterator = std::vector<Datum*>::iterator;
  GdtDatumCollection(tag_t part, std::vector<Datum*> items) : part_(part), items_(std::move(items)) {}
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  // A builder reading `datum`: 990001 for a null one, 990010 for a dead one, 990002 for
  // another object, 990008 for another part's.
  PmiDatumFeatureSymbolBuilder* CreatePmiDatumFeatureSymbolBuilder(Datum* datum);

 private:
  tag_t part_;
  std::vector<Datum*> items_;
};
// The feature control frames of a part, in pid order, as they stood when asked.
class FcfCollection {
 public:
  using iterator = std::vector<Fcf*>::iterator;
  explicit FcfCollection(std::vector<Fcf*> items) : items_(std::move(items)) {}
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }

 private:
  std::vector<Fcf*> items_;
};

// One line of an annotation, between two model points.
class LineComponent {
 public:
  LineComponent(const Point3d& start, const Point3d& end) : start_(start), end_(end) {}
  Point3d StartPoint() const { return start_; }
  Point3d EndPoint() const { return end_; }

 private:
  Point3d start_, end_;
};
// One arc of an annotation in its plane: centre (model point), radius, angles in radians
// from the plane's X axis, end above start.
class ArcComponent {
 public:
  ArcComponent(const Point3d& center, double radius, double start, double end)
      : center_(center), radius_(radius), start_(start), end_(end) {}
  Point3d CenterPoint() const { return center_; }
  double Radius() const { return radius_; }
  double StartAngle() const { return start_; }
  double EndAngle() const { return end_; }

 private:
  Point3d center_;
  double radius_, start_, end_;
};
// One text of an annotation: its lines and its origin (a model point).
class TextComponent {
 public:
  TextComponent(std::vector<NXString> lines, const Point3d& origin) : lines_(std::move(lines)), origin_(origin) {}
  std::vector<NXString> GetText() const { return lines_; }
  Point3d Origin() const { return origin_; }

 private:
  std::vector<NXString> lines_;
  Point3d origin_;
};
// The components of an annotation as its layout walks them (types.md): each line segment,
// arc and text, a point (x, y) of the layout at origin + (x - ox) X + (y - oy) Y of the
// annotation's plane. Taken when made.
class ComponentData {
 public:
  std::vector<LineComponent*> GetLineComponents();
  std::vector<ArcComponent*> GetArcComponents();
  std::vector<TextComponent*> GetTextComponents();
  std::vector<LineComponent>& Lines() { return lines_; }
  std::vector<ArcComponent>& Arcs() { return arcs_; }
  std::vector<TextComponent>& Texts() { return texts_; }

 private:
  std::vector<LineComponent> lines_;
  std::vector<ArcComponent> arcs_;
  std::vector<TextComponent> texts_;
};


// ---- smart PMI by class ----

// A smart PMI (158) typed by the first attribute of its product definition (types.md): the
// classes below, or this one when its attribute types no class.
class PmiAttribute : public Annotation {
 public:
  explicit PmiAttribute(tag_t tag) : Annotation(tag) {}
};
class GeneralNote : public PmiAttribute {
 public:
  explicit GeneralNote(tag_t tag) : PmiAttribute(tag) {}
};
class SpecificNote : public PmiAttribute {
 public:
  explicit SpecificNote(tag_t tag) : PmiAttribute(tag) {}
};
class BalloonNote : public PmiAttribute {
 public:
  explicit BalloonNote(tag_t tag) : PmiAttribute(tag) {}
};
class EnterpriseIdentification : public PmiAttribute {
 public:
  explicit EnterpriseIdentification(tag_t tag) : PmiAttribute(tag) {}
};
class PartIdentification : public PmiAttribute {
 public:
  explicit PartIdentification(tag_t tag) : PmiAttribute(tag) {}
};
class MaterialSpecification : public PmiAttribute {
 public:
  explicit MaterialSpecification(tag_t tag) : PmiAttribute(tag) {}
};
class ProcessSpecification : public PmiAttribute {
 public:
  explicit ProcessSpecification(tag_t tag) : PmiAttribute(tag) {}
};
class PmiInteger : public PmiAttribute {
 public:
  explicit PmiInteger(tag_t tag) : PmiAttribute(tag) {}
};
class PmiString : public PmiAttribute {
 public:
  explicit PmiString(tag_t tag) : PmiAttribute(tag) {}
};
class PmiNumber : public PmiAttribute {
 public:
  explicit PmiNumber(tag_t tag) : PmiAttribute(tag) {}
};
class PmiUrlNote : public PmiAttribute {
 public:
  explicit PmiUrlNote(tag_t tag) : PmiAttribute(tag) {}
};
class ExportControl : public PmiAttribute {
 public:
  explicit ExportControl(tag_t tag) : PmiAttribute(tag) {}
};
class GovernmentSecurityInformation : public PmiAttribute {
 public:
  explicit GovernmentSecurityInformation(tag_t tag) : PmiAttribute(tag) {}
};
class CompanyProprietaryInformation : public PmiAttribute {
 public:
  explicit CompanyProprietaryInformation(tag_t tag) : PmiAttribute(tag) {}
};
class SurfaceFinish : public PmiAttribute {
 public:
  explicit SurfaceFinish(tag_t tag) : PmiAttribute(tag) {}
};
class LocatorDesignator : public PmiAttribute {
 public:
  explicit LocatorDesignator(tag_t tag) : PmiAttribute(tag) {}
};
class CoordinateNote : public PmiAttribute {
 public:
  explicit CoordinateNote(tag_t tag) : PmiAttribute(tag) {}
};

// A smart PMI's builder: its lettering and leaders as the annotation builders give them.
class PmiAttributeBuilder : public AnnotationReadBuilder {
 public:
  using AnnotationReadBuilder::AnnotationReadBuilder;
};
class GeneralNoteBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "GeneralNoteBuilder"; }
};
class SpecificNoteBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "SpecificNoteBuilder"; }
};
class BalloonNoteBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "BalloonNoteBuilder"; }
};
class EnterpriseIdentificationBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "EnterpriseIdentificationBuilder"; }
};
class PartIdentificationBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "PartIdentificationBuilder"; }
};
class MaterialSpecificationBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "MaterialSpecificationBuilder"; }
};
class ProcessSpecificationBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "ProcessSpecificationBuilder"; }
};
class PmiIntegerBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "PmiIntegerBuilder"; }
};
class PmiStringBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "PmiStringBuilder"; }
};
class PmiNumberBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
  // The number of the first value of the attribute.
  double NumberValue() const { return number_; }
  void SetNumberValue(double v) { number_ = v; }

 private:
  double number_ = 0.0;

 protected:
  const char* ClassName() const override { return "PmiNumberBuilder"; }
};
class PmiUrlNoteBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "PmiUrlNoteBuilder"; }
};
class ExportControlBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "ExportControlBuilder"; }
};
class GovernmentSecurityInformationBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "GovernmentSecurityInformationBuilder"; }
};
class CompanyProprietaryInformationBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "CompanyProprietaryInformationBuilder"; }
};
// The symbol's settings: the attribute's values titled "Finish" (its finish type),
// "ToleranceType" (integers), "Tolerance" (the upper), "LowerTolerance" (numbers) and "E"
// (a string); 0 or empty when the attribute holds no such value.
class SurfaceFinishBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
  int Finish() const { return finish_; }
  int ToleranceType() const { return tolerance_type_; }
  double Tolerance() const { return upper_; }
  double LowerTolerance() const { return lower_; }
  NXString E() const { return e_; }
  void Set(int finish, int tolerance_type, double upper, double lower, const NXString& e) {
    finish_ = finish, tolerance_type_ = tolerance_type, upper_ = upper, lower_ = lower, e_ = e;
  }
  // The drafting standard (integer value "Standard") and the symbol's angle in degrees
  // (number value "Angle").
  int Standard() const { return standard_; }
  double Angle() const { return angle_; }
  void SetPlacement(int standard, double angle) { standard_ = standard, angle_ = angle; }

 private:
  int standard_ = 0;
  double angle_ = 0.0;
  int finish_ = 0, tolerance_type_ = 0;
  double upper_ = 0.0, lower_ = 0.0;
  NXString e_;

 protected:
  const char* ClassName() const override { return "SurfaceFinishBuilder"; }
};
class LocatorDesignatorBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
 protected:
  const char* ClassName() const override { return "LocatorDesignatorBuilder"; }
};
// A coordinate note's settings, by value title: "DecimalPlace" and the toggles "ToggleX",
// "ToggleY", "ToggleZ", "ToggleI", "ToggleJ", "ToggleK", "ToggleLabel", "ToggleLevel"
// (integers, 0 off), the texts "StringPrefixX" ... and "StringSuffixX" ... (strings); 0 or
// empty when absent. The tracking point is the note's attachment when that is a point
// object (else a point of no object, at the origin).
class CoordinateNoteBuilder : public PmiAttributeBuilder {
 public:
  using PmiAttributeBuilder::PmiAttributeBuilder;
  enum Component { X = 0, Y, Z, I, J, K, Label, Level };
  int DecimalPlace() const { return decimals_; }
  void SetDecimalPlace(int decimals) { decimals_ = decimals; }
  bool ToggleX() const { return toggle_[X]; }
  bool ToggleY() const { return toggle_[Y]; }
  bool ToggleZ() const { return toggle_[Z]; }
  bool ToggleI() const { return toggle_[I]; }
  bool ToggleJ() const { return toggle_[J]; }
  bool ToggleK() const { return toggle_[K]; }
  bool ToggleLabel() const { return toggle_[Label]; }
  bool ToggleLevel() const { return toggle_[Level]; }
  NXString StringPrefixX() const { return prefix_[X]; }
  NXString StringPrefixY() const { return prefix_[Y]; }
  NXString StringPrefixZ() const { return prefix_[Z]; }
  NXString StringPrefixI() const { return prefix_[I]; }
  NXString StringPrefixJ() const { return prefix_[J]; }
  NXString StringPrefixK() const { return prefix_[K]; }
  NXString StringPrefixLabel() const { return prefix_[Label]; }
  NXString StringPrefixLevel() const { return prefix_[Level]; }
  NXString StringSuffixX() const { return suffix_[X]; }
  NXString StringSuffixY() const { return suffix_[Y]; }
  NXString StringSuffixZ() const { return suffix_[Z]; }
  NXString StringSuffixI() const { return suffix_[I]; }
  NXString StringSuffixJ() const { return suffix_[J]; }
  NXString StringSuffixK() const { return suffix_[K]; }
  NXString StringSuffixLabel() const { return suffix_[Label]; }
  NXString StringSuffixLevel() const { return suffix_[Level]; }
  // The point whose coordinates the note shows (session-owned).
  Point* TrackingPoint() const { return tracking_; }
  void SetComponent(int c, bool on, const NXString& prefix, const NXString& suffix) {
    if (c < X || c > Level) return;
    toggle_[c] = on, prefix_[c] = prefix, suffix_[c] = suffix;
  }
  void SetTrackingPoint(Point* p) { tracking_ = p; }

 private:
  int decimals_ = 0;
  bool toggle_[8] = {};
  NXString prefix_[8], suffix_[8];
  Point* tracking_ = nullptr;

 protected:
  const char* ClassName() const override { return "CoordinateNoteBuilder"; }
};

// The builders of a part's smart PMI. Each throws 990001 for a null object, 990010 for a
// dead one, 990002 for an object of another class, 990008 for another part's.
class PmiAttributeCollection {
 public:
  explicit PmiAttributeCollection(tag_t part) : part_(part) {}
  GeneralNoteBuilder* CreateGeneralNoteBuilder(GeneralNote* object);
  SpecificNoteBuilder* CreateSpecificNoteBuilder(SpecificNote* object);
  BalloonNoteBuilder* CreateBalloonNoteBuilder(BalloonNote* object);
  EnterpriseIdentificationBuilder* CreateEnterpriseIdentificationBuilder(EnterpriseIdentification* object);
  PartIdentificationBuilder* CreatePartIdentificationBuilder(PartIdentification* object);
  MaterialSpecificationBuilder* CreateMaterialSpecificationBuilder(MaterialSpecification* object);
  ProcessSpecificationBuilder* CreateProcessSpecificationBuilder(ProcessSpecification* object);
  PmiIntegerBuilder* CreatePmiIntegerBuilder(PmiInteger* object);
  PmiStringBuilder* CreatePmiStringBuilder(PmiString* object);
  PmiNumberBuilder* CreatePmiNumberBuilder(PmiNumber* object);
  PmiUrlNoteBuilder* CreatePmiUrlNoteBuilder(PmiUrlNote* object);
  ExportControlBuilder* CreateExportControlBuilder(ExportControl* object);
  GovernmentSecurityInformationBuilder* CreateGovernmentSecurityInformationBuilder(GovernmentSecurityInformation* object);
  CompanyProprietaryInformationBuilder* CreateCompanyProprietaryInformationBuilder(CompanyProprietaryInformation* object);
  SurfaceFinishBuilder* CreateSurfaceFinishBuilder(SurfaceFinish* object);
  LocatorDesignatorBuilder* CreateLocatorDesignatorBuilder(LocatorDesignator* object);
  CoordinateNoteBuilder* CreateCoordinateNoteBuilder(CoordinateNote* object);

 private:
  tag_t part_;
};

}  // namespace Annotations
}  // namespace NXOpen
