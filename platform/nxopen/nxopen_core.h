#pragma once
// NX Open C++ core of the stand-in: the session, parts, tagged objects, strings, exceptions
// and builders. A facade on the same store as the UF routines: each object is a wrapper of
// its tag, made once per tag; a failed call throws NXException with the UF status.

#include <exception>
#include <string>
#include <vector>

#include "platform/nxopen/uf_types.h"

namespace NXOpen {

struct Point3d {
  double X = 0.0, Y = 0.0, Z = 0.0;
  Point3d() = default;
  Point3d(double x, double y, double z) : X(x), Y(y), Z(z) {}
};

// A colour of the palette: its index and RGB (0 to 1).
class NXColor {
 public:
  struct Rgb {
    double R = 0.0, G = 0.0, B = 0.0;
  };
  NXColor(int index, const Rgb& rgb) : index_(index), rgb_(rgb) {}
  int Handle() const { return index_; }
  Rgb GetRgb() const { return rgb_; }

 private:
  int index_;
  Rgb rgb_;
};

// Rows X, Y, Z.
struct Matrix3x3 {
  double Xx = 1.0, Xy = 0.0, Xz = 0.0;
  double Yx = 0.0, Yy = 1.0, Yz = 0.0;
  double Zx = 0.0, Zy = 0.0, Zz = 1.0;
};

// A text.
class NXString {
 public:
  NXString() = default;
  NXString(const char* text) : text_(text ? text : "") {}  // NOLINT: as NX Open converts
  NXString(const std::string& text) : text_(text) {}       // NOLINT
  const char* GetText() const { return text_.c_str(); }
  // The text in the session's locale (the stand-in's texts are UTF-8 throughout).
  const char* GetLocaleText() const { return text_.c_str(); }
  const char* GetUTF8Text() const { return text_.c_str(); }
  const std::string& Text() const { return text_; }
  bool operator==(const NXString& o) const { return text_ == o.text_; }

 private:
  std::string text_;
};

// A failed call: its status and the status's text.
class NXException : public std::exception {
 public:
  explicit NXException(int code);
  int ErrorCode() const { return code_; }
  const char* Message() const { return message_.c_str(); }
  const char* what() const noexcept override { return message_.c_str(); }
  // Throws this exception again unless its code is `code`.
  void AssertErrorCode(int code) const;

 private:
  int code_;
  std::string message_;
};

class TaggedObject {
 public:
  virtual ~TaggedObject() = default;
  tag_t Tag() const { return tag_; }

 protected:
  explicit TaggedObject(tag_t tag) : tag_(tag) {}

 private:
  tag_t tag_;
};

class NXObject : public TaggedObject {
 public:
  explicit NXObject(tag_t tag) : TaggedObject(tag) {}
};

// An object that can be shown: curves, bodies, components.
class DisplayableObject : public NXObject {
 public:
  explicit DisplayableObject(tag_t tag) : NXObject(tag) {}
  // Whether the object is blanked (UF_OBJ_set_blank_status, DisplayManager::BlankObjects).
  bool IsBlanked();
};

// A list of selected objects a builder works on.
class SelectTaggedObjectList {
 public:
  // Adds an object once: true when added, false when null or held already.
  bool Add(TaggedObject* object);
  std::vector<TaggedObject*> GetArray() const { return items_; }

 private:
  std::vector<TaggedObject*> items_;
};

class PointCollection;
class DirectionCollection;
class CoordinateSystemCollection;
class ScRuleFactory;
namespace Features {
class FeatureCollection;
}
namespace Assemblies {
class ComponentAssembly;
class AssemblyManager;
}
class PropertiesManager;
// Views (nxopen_views.h).
class ModelingViewCollection;
class DraftingViewCollection;
class LayoutCollection;
class CameraCollection;
class PmiLightweightSectionCollection;
class SettingsManager;
class DraftingManager;
class ListingWindow;
class Information;
class ExpressionGroupCollection;
class ScCollectorCollection;
namespace Annotations {
class AnnotationManager;
class DimensionCollection;
}
class PmiManager;

class Part : public NXObject {
 public:
  explicit Part(tag_t tag);
  ~Part() override;
  Features::FeatureCollection* Features();
  PointCollection* Points();
  DirectionCollection* Directions();
  CoordinateSystemCollection* CoordinateSystems();
  NXOpen::ScRuleFactory* ScRuleFactory();
  // The part's assembly, its manager and its properties manager (nxopen_assemblies.h).
  Assemblies::ComponentAssembly* ComponentAssembly();
  Assemblies::AssemblyManager* AssemblyManager();
  NXOpen::PropertiesManager* PropertiesManager();
  // Views, layouts, cameras, lightweight sections, drafting (nxopen_views.h).
  ModelingViewCollection* ModelingViews();
  DraftingViewCollection* DraftingViews();
  LayoutCollection* Layouts();
  CameraCollection* Cameras();
  PmiLightweightSectionCollection* PmiLightweightSections();
  NXOpen::SettingsManager* SettingsManager();
  DraftingManager* Drafting();
  // The part's expression groups (nxopen_core.h, read members).
  ExpressionGroupCollection* ExpressionGroups();
  // The part's body collectors (nxopen_booleans.h).
  ScCollectorCollection* ScCollectors();
  // The part's annotations (nxopen_pmi.h).
  NXOpen::Annotations::AnnotationManager* Annotations();
  // The part's dimension builders (nxopen_pmi_dimensions.h; session-owned).
  NXOpen::Annotations::DimensionCollection* Dimensions();
  // The part's PMI collections (nxopen_pmi.h).
  NXOpen::PmiManager* PmiManager();

 private:
  struct collections;
  collections* c_;
};

enum DisplayPartOption { DisplayPartOptionAllowAdditional, DisplayPartOptionReplaceExisting };
enum PartDisplayPartWorkPartOption {
  PartDisplayPartWorkPartOptionSameAsDisplay,
  PartDisplayPartWorkPartOptionUseLast
};
// What making a part the display part loaded: the stand-in loads nothing more.
class PartLoadStatus {
 public:
  int NumberUnloadedParts() const { return 0; }
  // Frees the status (and `this`).
  void Dispose();
};

// The loaded parts.
class PartCollection {
 public:
  // Makes a loaded part the display part; the work part becomes it too (SameAsDisplay) or
  // stays (UseLast). [out] a load status (Dispose). Throws 990001 for a null part.
  void SetActiveDisplay(Part* part, DisplayPartOption display_option,
                        PartDisplayPartWorkPartOption work_option, PartLoadStatus** load_status);
  // Whether several parts may be displayed at once (true until set; kept, not acted on).
  void SetAllowMultipleDisplayedParts(bool allow);
  bool AllowMultipleDisplayedParts();
  // The display part, or null.
  Part* Display();
  // The work part, or null.
  Part* Work();
  // The loaded part of file `name`; throws 990001 when none is loaded.
  Part* FindObject(const NXString& name);
};

// Display of objects in the session.
class DisplayManager {
 public:
  // Blanks every object (as UF_OBJ_set_blank_status 1); throws 990001 for a null object or
  // one whose tag names nothing, 990010 for a deleted one, before changing any.
  void BlankObjects(const std::vector<DisplayableObject*>& objects);
};

class SessionPreferences;
namespace Options {
// The session's options: customer defaults by name.
class OptionsManager {
 public:
  // The customer default `name` as an integer; throws 990008 when it is unset or no integer.
  int GetIntValue(const NXString& name);
};
}  // namespace Options

class Session {
 public:
  // The session (starting it when none runs).
  static Session* GetSession();
  NXOpen::SessionPreferences* Preferences();
  PartCollection* Parts();
  NXOpen::DisplayManager* DisplayManager();
  // The listing window, object information and the application (nxopen_views.h).
  NXOpen::ListingWindow* ListingWindow();
  NXOpen::Information* Information();
  // 990008 for a name other than "UG_APP_MODELING", "UG_APP_DRAFTING", "UG_APP_GATEWAY".
  void ApplicationSwitchImmediate(const NXString& application);
  NXString ApplicationName();
  Options::OptionsManager* OptionsManager();

  // Undo marks. A mark keeps the loaded parts and the kernel as they are; undoing to it puts
  // them back (objects made since then are gone, their tags name nothing).
  // A mark is visible or invisible; any visibility is refused (990008).
  enum MarkVisibility : int {
    MarkVisibilityVisible = 0,
    MarkVisibilityInvisible = 1,
    MarkVisibilityAnyVisibility = 2
  };
  typedef unsigned int UndoMarkId;
  // A new mark, the last. Throws 990008 for another visibility, 990009 without a session.
  UndoMarkId SetUndoMark(MarkVisibility visibility, const NXString& name);
  // Undoes to mark `mark` (a non-empty name must be its name); the marks after it go, it
  // stays. 0; throws 990008 for an unknown mark or another name.
  int UndoToMarkWithStatus(UndoMarkId mark, const NXString& name);
  // The same undo, giving nothing back; throws as UndoToMarkWithStatus.
  void UndoToMark(UndoMarkId mark, const NXString& name);
  // Undoes to the n-th last visible mark; it and the marks after it go. Throws 990008 for n
  // below 1 or fewer visible marks.
  void UndoLastNVisibleMarks(int n);
  // Forgets a mark, undoing nothing. Throws as UndoToMarkWithStatus.
  void DeleteUndoMark(UndoMarkId mark, const NXString& name);

 private:
  PartCollection parts_;
  NXOpen::DisplayManager display_;
};

class NXObjectManager {
 public:
  // The wrapper of `tag` (a part object for a part tag); null for 0; throws 990001 for a tag that
  // names nothing, 990010 for a deleted object.
  static TaggedObject* Get(tag_t tag);
};

// A builder: properties set, then Commit makes its objects. Builders are made with new by
// their factories and ended by Destroy (nxk_session_report counts the ones not destroyed).
class Builder : public TaggedObject {
 public:
  // Makes the objects; the first, or null when it made none. Throws the status of a failure.
  NXObject* Commit();
  // Every object the last Commit made, in order.
  std::vector<NXObject*> GetCommittedObjects() const;
  // Frees the builder (and `this`).
  void Destroy();

 protected:
  Builder();
  ~Builder() override;
  // Makes the objects of the builder: 0 with their tags, or a status.
  virtual int Build(std::vector<tag_t>* made) = 0;
  // The class name the call log and faults use ("<name>::Commit").
  virtual const char* ClassName() const { return "Builder"; }

 private:
  std::vector<tag_t> committed_;
};

// ---- read members ----
// Modelling preferences of the session: update pending (true until set; kept, not acted on).
class SessionModeling {
 public:
  void SetUpdatePending(bool pending);
  bool UpdatePending();
};
class SessionPreferences {
 public:
  SessionModeling* Modeling();

 private:
  SessionModeling modeling_;
};

// An expression of a part (type 300).
class Expression : public NXObject {
 public:
  explicit Expression(tag_t tag) : NXObject(tag) {}
  // Its kind: "Number" (the stand-in's expressions are numbers).
  NXString Type();
  // Its value (part units; throws 990011 when it cannot be computed).
  double Value();
  // "name=formula".
  NXString Equation();
};
// A group of a part's expressions: the stand-in keeps one per part, holding every
// expression of the part in pid order.
class ExpressionGroup {
 public:
  explicit ExpressionGroup(tag_t part) : part_(part) {}
  std::vector<Expression*> GetExpressions();

 private:
  tag_t part_;
};
class ExpressionGroupCollection {
 public:
  explicit ExpressionGroupCollection(tag_t part) : group_(part), part_(part) {}
  std::vector<ExpressionGroup*> GetAllExpressionGroupsInPart();

 private:
  ExpressionGroup group_;
  tag_t part_;
};

}  // namespace NXOpen
