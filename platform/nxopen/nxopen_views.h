#pragma once
// NX Open C++ views of the stand-in: modelling and drafting views, layouts, view-dependent
// display, cameras, lightweight sections, the edit-view-settings builder, the listing window
// and object information. The same views as uf_views.h; members throw NXException on a fault.

#include <memory>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {

struct Vector3d {
  double X = 0.0, Y = 0.0, Z = 0.0;
  Vector3d() = default;
  Vector3d(double x, double y, double z) : X(x), Y(y), Z(z) {}
};

class View;

// Erases objects in one view (view-dependent edits, as uc6400).
class ViewDependentDisplayManager {
 public:
  explicit ViewDependentDisplayManager(tag_t view) : view_(view) {}
  // Throws 990002 for an object no view shows (a feature).
  void Erase(const std::vector<NXObject*>& objects);

 private:
  tag_t view_;
};

class View : public NXObject {
 public:
  explicit View(tag_t tag);
  NXString Name();
  // Centre (model coordinates), scale (> 0), orientation rows.
  Point3d Origin();
  void SetOrigin(const Point3d& origin);
  double Scale();
  void SetScale(double scale);
  Matrix3x3 Matrix();
  // Fits the view on what it shows (as uc6432).
  void Fit();
  // Fits after objects were shown or hidden; `type` 0 or 1.
  void FitAfterShowOrHide(int type);
  bool SyncViews();
  void SetSyncViews(bool sync);
  ViewDependentDisplayManager* DependentDisplayManager() { return &display_; }

 private:
  ViewDependentDisplayManager display_;
};

class ModelingView : public View {
 public:
  explicit ModelingView(tag_t tag) : View(tag) {}
};

// A modelling view made by a lightweight section builder (view subtype 17).
class LightweightSectionView : public ModelingView {
 public:
  explicit LightweightSectionView(tag_t tag) : ModelingView(tag) {}
};

class DraftingView : public View {
 public:
  explicit DraftingView(tag_t tag) : View(tag) {}
};

class ModelingViewCollection {
 public:
  explicit ModelingViewCollection(tag_t part) : part_(part) {}
  ModelingView* WorkView();
  // The modelling view of that name; throws 990001 when there is none.
  ModelingView* FindObject(const NXString& name);

 private:
  tag_t part_;
};

class Layout {
 public:
  Layout(tag_t part, const std::string& name) : part_(part), name_(name) {}
  NXString Name() const { return NXString(name_); }
  // The views the layout shows.
  std::vector<View*> GetViews();
  // Shows `new_view` in place of `old_view` (a modelling view of the layout); when the old
  // view is the work view the new one becomes it. `adjust` true fits the new view.
  void ReplaceView(View* old_view, View* new_view, bool adjust);

 private:
  tag_t part_;
  std::string name_;
};

class LayoutCollection {
 public:
  explicit LayoutCollection(tag_t part) : part_(part) {}
  Layout* Current();
  // Throws 990001 when there is no layout of that name.
  Layout* FindObject(const NXString& name);

 private:
  tag_t part_;
  std::vector<std::unique_ptr<Layout>> layouts_;
  Layout* of(const std::string& name);
};

// A camera (type 59): position, target, magnification and field of view.
class Camera : public NXObject {
 public:
  explicit Camera(tag_t tag) : NXObject(tag) {}
  // Orients the view to look from the position at the target (Y kept nearest the view's
  // own Y) with the camera's magnification as its scale; the view's listing names the camera.
  void ApplyToView(View* view);
};

class CameraBuilder : public Builder {
 public:
  CameraBuilder(tag_t part, tag_t camera);
  Point3d CameraPosition() const { return position_; }
  void SetCameraPosition(const Point3d& p) { position_ = p; }
  Point3d TargetPosition() const { return target_; }
  void SetTargetPosition(const Point3d& p) { target_ = p; }
  double Magnification() const { return magnification_; }
  void SetMagnification(double m) { magnification_ = m; }
  // Degrees, 0-180 open.
  double FieldOfViewAngle() const { return fov_; }
  void SetFieldOfViewAngle(double a) { fov_ = a; }
  // True when the settings make a camera: positions apart, magnification > 0, angle in range.
  bool Validate();

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "CameraBuilder"; }

 private:
  tag_t part_, camera_;
  Point3d position_, target_;
  double magnification_ = 1.0, fov_ = 30.0;
};

class CameraCollection {
 public:
  explicit CameraCollection(tag_t part) : part_(part) {}
  // A builder editing `camera`, or making a new one (null).
  CameraBuilder* CreateCameraBuilder(Camera* camera);
  // Throws 990001 when there is no camera of that name.
  Camera* FindObject(const NXString& name);

 private:
  tag_t part_;
};

// A lightweight section of a part (by name).
class LightweightSection {
 public:
  LightweightSection(tag_t part, const std::string& name) : part_(part), name_(name) {}
  NXString Name() const { return NXString(name_); }
  tag_t Part() const { return part_; }

 private:
  tag_t part_;
  std::string name_;
};

class DatumPlane;  // nxopen_features.h
namespace Annotations {
class CuttingPlaneSymbolBuilder;  // nxopen_section_symbols.h
}
// The dynamic section of a lightweight section builder: its type (0 one plane, 1 two parallel
// planes, 2 a box), clip type (1 a clip slice), whether clip and cap show, the cap colour, and
// its planes by the active plane: 0 the section plane (the builder's Origin and Normal), 1-3
// the box's X, Y and Z axes, each an origin, a normal and a thickness (>= 0). A setter given
// a value out of range throws 990003 and keeps the old one.
class DynamicSectionBuilder {
 public:
  int Type() const { return type_; }
  void SetType(int type);
  int ClipType() const { return clip_type_; }
  void SetClipType(int type);
  bool ShowClip() const { return show_clip_; }
  void SetShowClip(bool show) { show_clip_ = show; }
  bool ShowCap() const { return show_cap_; }
  void SetShowCap(bool show) { show_cap_ = show; }
  // The RGB of the cap (index 0: ours, no palette entry).
  NXColor CapColor() const { return NXColor(0, cap_); }
  void SetCapColor(const NXColor::Rgb& rgb);
  int GetActivePlane() const { return active_; }
  void SetActivePlane(int plane);
  Point3d GetOrigin() const { return origin_[active_]; }
  void SetOrigin(const Point3d& origin) { origin_[active_] = origin; }
  Vector3d GetNormal() const { return normal_[active_]; }
  void SetNormal(const Vector3d& normal) { normal_[active_] = normal; }
  double GetPlaneThickness() const { return thickness_[active_]; }
  void SetPlaneThickness(double thickness);
  // Whether the planes move together (two parallel planes, a box).
  bool LockPlanes() const { return lock_planes_; }
  void SetLockPlanes(bool lock) { lock_planes_ = lock; }
  // The offset of the active plane along its normal (finite).
  double GetOffset() const { return offset_[active_]; }
  void SetOffset(double offset);
  // The rotation angle (degrees, finite) about axis 0-3, numbered as the planes; other axes
  // throw 990003.
  double GetRotationAngle(int axis) const;
  void SetRotationAngle(int axis, double degrees);
  // The section's orientation (rows; orthonormal, the identity by default).
  Matrix3x3 GetRotationMatrix() const { return rotation_; }
  void SetRotationMatrix(const Matrix3x3& m);
  // Whether all bodies the section meets are loaded, and the number of sections in the
  // series (1 or more).
  bool LoadAllIntersecting() const { return load_all_; }
  void SetLoadAllIntersecting(bool load) { load_all_ = load; }
  int NumberInSeries() const { return in_series_; }
  void SetNumberInSeries(int n);

 private:
  friend class LightweightSectionBuilder;
  bool lock_planes_ = false, load_all_ = false;
  int in_series_ = 1;
  double offset_[4] = {0, 0, 0, 0}, angle_[4] = {0, 0, 0, 0};
  Matrix3x3 rotation_;
  int type_ = 0, clip_type_ = 0, active_ = 0;
  bool show_clip_ = true, show_cap_ = true;
  NXColor::Rgb cap_{1, 0, 0};
  Point3d origin_[4];
  Vector3d normal_[4] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double thickness_[4] = {0, 0, 0, 0};
};

// Sections bodies by the plane at Origin with Normal in the work view: commit makes the
// lightweight section and its section view, a modelling view like the work view named
// ViewName ("<ViewName>_LWS<n>" when that is taken), which the caller puts in the work view's
// place. Editing an existing section keeps its view.
class LightweightSectionBuilder : public Builder {
 public:
  // A datum plane (197, made with its feature in the section's part) through the section's
  // origin with its normal (nxopen_section_symbols.h, cpp/section_symbols.cpp).
  DatumPlane* CreateDatumPlane();
  // The section's cutting-plane symbol settings (session-owned).
  Annotations::CuttingPlaneSymbolBuilder* CuttingPlaneSymbol();
  LightweightSectionBuilder(tag_t part, LightweightSection* existing);
  NXString ViewName() const { return NXString(view_name_); }
  void SetViewName(const NXString& name) { view_name_ = name.Text(); }
  Point3d Origin() const { return dynamic_.origin_[0]; }
  void SetOrigin(const Point3d& p) { dynamic_.origin_[0] = p; }
  Vector3d Normal() const { return dynamic_.normal_[0]; }
  void SetNormal(const Vector3d& n) { dynamic_.normal_[0] = n; }
  void AddObjectsToSection(const std::vector<NXObject*>& objects);
  std::vector<NXObject*> ObjectsToSection() const;
  // The objects the section's bounding box is made of (the stand-in: the objects to section)
  // and that box: their bodies' extents, both points 0 when there is none.
  std::vector<NXObject*> BoundingBoxComponents() const { return ObjectsToSection(); }
  void GetBoundingBox(Point3d* min, Point3d* max) const;
  DynamicSectionBuilder* DynamicSection() { return &dynamic_; }
  // Section curves (ours: NX computes them, the stand-in keeps the curves it is given).
  void AddSectionCurves(const std::vector<NXObject*>& curves);
  std::vector<NXObject*> GetSectionCurves() const;
  // True when ViewName can name a view, the normals in use are not 0, every object is a body
  // and every section curve a curve of the part.
  bool Validate();
  // After a commit: the section view, and its orientation (the section plane's normal as Z).
  LightweightSectionView* SectionView();
  Matrix3x3 RotationMatrix() const { return rotation_; }
  // The section it edits, or after a commit the one it made ("" before).
  NXString SectionName() const { return NXString(existing_); }

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "LightweightSectionBuilder"; }
  // The section's part, name ("" before a commit) and plane.
  void SectionOfBuilder(tag_t* part, std::string* name, double origin[3], double normal[3]) const;

 private:
  tag_t part_;
  std::string existing_;
  std::string view_name_;
  DynamicSectionBuilder dynamic_;
  std::vector<tag_t> objects_;
  std::vector<tag_t> curves_;
  tag_t section_view_ = 0;
  Matrix3x3 rotation_;
};

class PmiLightweightSectionCollection {
 public:
  explicit PmiLightweightSectionCollection(tag_t part) : part_(part) {}
  LightweightSectionBuilder* CreateLightweightSectionBuilder(LightweightSection* existing);
  // The section of that name or, failing one, the section whose view has that name. Throws
  // 990001 when there is neither.
  LightweightSection* FindObject(const NXString& name);

 private:
  tag_t part_;
  std::vector<std::unique_ptr<LightweightSection>> found_;
};

namespace Drawings {
// Edits settings of drafting views; the perspective style is the only one kept.
class EditViewSettingsBuilder : public Builder {
 public:
  EditViewSettingsBuilder(tag_t part, const std::vector<View*>& views);
  // Applies the settings to every view (no effect in the stand-in but the log).
  void ProcessForMultipleObjectsSettings();
  bool Perspective() const { return perspective_; }
  void SetPerspective(bool on) { perspective_ = on; }

 protected:
  int Build(std::vector<tag_t>* made) override;
  const char* ClassName() const override { return "EditViewSettingsBuilder"; }

 private:
  tag_t part_;
  std::vector<tag_t> views_;
  bool perspective_ = false;
};
}  // namespace Drawings

class DraftingViewCollection {
 public:
  explicit DraftingViewCollection(tag_t part) : part_(part) {}
  // Throws 990001 when there is no member view of that name.
  DraftingView* FindObject(const NXString& name);

 private:
  tag_t part_;
};

class SettingsManager {
 public:
  explicit SettingsManager(tag_t part) : part_(part) {}
  Drawings::EditViewSettingsBuilder* CreateDrawingEditViewSettingsBuilder(const std::vector<View*>& views);

 private:
  tag_t part_;
};

// The part's drafting application.
class DraftingManager {
 public:
  explicit DraftingManager(tag_t part) : part_(part) {}
  // The session's application becomes "UG_APP_DRAFTING" (the display state stays).
  void EnterDraftingApplication();

 private:
  tag_t part_;
};

// Where listings go: the window (lost in the stand-in) or a file (made new).
class ListingWindow {
 public:
  enum DeviceType { DeviceTypeWindow = 0, DeviceTypeFile = 1 };
  void SelectDevice(DeviceType device, const NXString& file);
  void Open() {}
  // A line to the device.
  void WriteLine(const NXString& line);
  void Close() {}
};

class Information {
 public:
  // Lines "<key>: <value>" per object to the listing window: "Name", "Type", "Subtype",
  // "Layer"; for views also "View Type", "Scale", "Camera" (the camera last applied) and
  // "Lightweight Section View: Yes" for a lightweight section view.
  void DisplayObjectsDetails(const std::vector<NXObject*>& objects);
};

}  // namespace NXOpen
