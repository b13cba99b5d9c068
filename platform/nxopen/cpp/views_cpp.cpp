// NX Open C++ views, layouts, cameras, lightweight sections, view settings, the listing
// window and object information, on the view state of the UF layer.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/nxopen_views.h"
#include "platform/nxopen/uf_bodies.h"

namespace NXOpen {

namespace {

using member = nxk_member;

// Fails the caller's member call m when the tag names no part, so callers use the result without a
// null test.
nxk_part* part_or_throw(member& m, tag_t part) {
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) m.fail(NXK_ERR_BAD_TAG);
  return p;
}

// The view data of a view wrapper, or a throw.
nxk_view* view_or_throw(member& m, const TaggedObject* w, nxk_part** p, nxk_object** o) {
  // Tested before w->Tag() is called on it. A null wrapper is an invalid argument, while a tag
  // that isn't a view fails with the status nxk_view_call gives.
  if (!w) m.fail(NXK_ERR_INVALID_ARG);
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(w->Tag(), p, o, &v)) m.fail(s);
  return v;
}

// Splits the view kinds in two: the FindObject methods of the modeling and drafting collections
// use this test and its negation.
bool modelling(const nxk_view& v) { return v.kind == NXK_VIEW_MODEL || v.kind == NXK_VIEW_LW_SECTION; }

template <class T>
T* wrap(tag_t tag) {
  // A wrapper of another class gives null here, not a failed call, so callers check the kind of
  // the object first where it matters.
  return dynamic_cast<T*>(nxk_wrapper_of(tag));
}

// The collections of one part.
struct collections {
  ModelingViewCollection modeling;
  DraftingViewCollection drafting;
  LayoutCollection layouts;
  CameraCollection cameras;
  PmiLightweightSectionCollection sections;
  NXOpen::SettingsManager settings;
  DraftingManager manager;
  // The collections get the part's tag, not a pointer, so their methods look the part up again on
  // each call and fail once it is gone.
  explicit collections(tag_t part)
      : modeling(part), drafting(part), layouts(part), cameras(part), sections(part),
        settings(part), manager(part) {}
};

// Gives the same collections for a part on repeated calls, which matters because the layout and
// section collections own the wrappers they hand out. The part is checked before the cache, so an
// entry left from a part that is gone isn't returned.
collections* collections_of(tag_t part, const char* routine) {
  member m(routine, part);
  if (!nxk_part_of_tag(part)) m.fail(NXK_ERR_BAD_TAG);
  auto& cache = nxk_state().view_collections;
  auto it = cache.find(part);
  if (it == cache.end()) it = cache.emplace(part, std::make_shared<collections>(part)).first;
  m.ok();
  // The struct is local to this file, so the session holds it through another pointer type. The
  // cast is right only for entries made as collections above.
  return static_cast<collections*>(it->second.get());
}

// A NaN component gives a NaN length, which is why callers write their tests as !(length > limit).
double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The result must not share storage with a or b, since out[0] is written while both are still
// being read.
void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Rows with Z along `z` and X nearest `x_hint` (else the model X or Y): 0 or 990008.
int frame(const double z[3], const double x_hint[3], double rows[9]) {
  const double n = norm(z);
  // The negated test also refuses a NaN length, as comparisons with NaN are false.
  if (!(n > 1e-12)) return NXK_ERR_INVALID_ARG;
  const double zu[3] = {z[0] / n, z[1] / n, z[2] / n};
  double y[3];
  // Y is taken across Z and the hint, then X across Y and Z, which removes the hint's part along
  // Z. With z (0,0,5) and hint (1,0,1), zu is (0,0,1), y is (0,1,0) and x is (1,0,0).
  cross(zu, x_hint, y);
  // A zero hint, or one parallel to Z, leaves no direction for Y, so a model axis takes its place.
  if (norm(y) < 1e-9) {
    const double mx[3] = {1, 0, 0}, my[3] = {0, 1, 0};
    // Model X serves unless Z lies close to it. For zu (1,0,0) model Y is used, giving y (0,0,1)
    // and x (0,1,0).
    cross(zu, std::fabs(zu[0]) < 0.9 ? mx : my, y);
  }
  double x[3];
  cross(y, zu, x);
  // x and y are perpendicular by now but only as long as the part of the hint across Z, so unit
  // rows depend on this call.
  return nxk_orthonormal_rows(x, y, rows);
}

// The nine values are stored row by row: the view's X axis, then Y, then Z.
Matrix3x3 to_matrix(const double m[9]) {
  Matrix3x3 r;
  r.Xx = m[0], r.Xy = m[1], r.Xz = m[2];
  r.Yx = m[3], r.Yy = m[4], r.Yz = m[5];
  r.Zx = m[6], r.Zy = m[7], r.Zz = m[8];
  return r;
}

}  // namespace

std::shared_ptr<TaggedObject> nxk_make_view_wrapper(const nxk_object& o) {
  // Cameras are made with subtype 0, so the type has to be tested before the subtype is read as a
  // view kind.
  if (o.type == UF_camera_type) return std::make_shared<Camera>(o.tag);
  switch (o.subtype) {
    case NXK_VIEW_MODEL: return std::make_shared<ModelingView>(o.tag);
    case NXK_VIEW_LW_SECTION: return std::make_shared<LightweightSectionView>(o.tag);
    default: return std::make_shared<DraftingView>(o.tag);
  }
}

// ---- parts and the session ----

ModelingViewCollection* Part::ModelingViews() { return &collections_of(Tag(), "Part::ModelingViews")->modeling; }
// The pointer leads into the cached collections, so the caller doesn't own it and must not delete
// it.
DraftingViewCollection* Part::DraftingViews() { return &collections_of(Tag(), "Part::DraftingViews")->drafting; }
LayoutCollection* Part::Layouts() { return &collections_of(Tag(), "Part::Layouts")->layouts; }
CameraCollection* Part::Cameras() { return &collections_of(Tag(), "Part::Cameras")->cameras; }
PmiLightweightSectionCollection* Part::PmiLightweightSections() {
  return &collections_of(Tag(), "Part::PmiLightweightSections")->sections;
}
NXOpen::SettingsManager* Part::SettingsManager() { return &collections_of(Tag(), "Part::SettingsManager")->settings; }
DraftingManager* Part::Drafting() { return &collections_of(Tag(), "Part::Drafting")->manager; }

NXOpen::ListingWindow* Session::ListingWindow() {
  // One window serves all callers and holds no file itself: the chosen device is in the session
  // state, where Information reads it too.
  static NXOpen::ListingWindow window;
  member m("Session::ListingWindow");
  m.ok();
  return &window;
}

NXOpen::Information* Session::Information() {
  static NXOpen::Information information;
  member m("Session::Information");
  m.ok();
  return &information;
}

void Session::ApplicationSwitchImmediate(const NXString& application) {
  member m("Session::ApplicationSwitchImmediate");
  m.c.arg(application.Text());
  const std::string& a = application.Text();
  // The match is exact and case-sensitive, and a refused name leaves the current application as it
  // was.
  if (a != "UG_APP_MODELING" && a != "UG_APP_DRAFTING" && a != "UG_APP_GATEWAY") m.fail(NXK_ERR_INVALID_ARG);
  nxk_state().application = a;
  m.ok();
}

NXString Session::ApplicationName() {
  member m("Session::ApplicationName");
  m.ok();
  return NXString(nxk_state().application);
}

void DraftingManager::EnterDraftingApplication() {
  member m("DraftingManager::EnterDraftingApplication", part_);
  part_or_throw(m, part_);
  // The application belongs to the session, not the part; the part is only checked to exist.
  nxk_state().application = "UG_APP_DRAFTING";
  m.ok();
}

// ---- views ----

View::View(tag_t tag) : NXObject(tag), display_(tag) {}

NXString View::Name() {
  member m("View::Name", Tag());
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  view_or_throw(m, this, &p, &o);
  m.ok();
  return NXString(o->name);
}

Point3d View::Origin() {
  member m("View::Origin", Tag());
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = view_or_throw(m, this, &p, &o);
  m.ok();
  // The origin of a view is its stored centre, the same field that Camera::ApplyToView sets to the
  // camera's target.
  return Point3d(v->centre[0], v->centre[1], v->centre[2]);
}

void View::SetOrigin(const Point3d& origin) {
  member m("View::SetOrigin", Tag());
  m.c.num(origin.X).num(origin.Y).num(origin.Z);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = view_or_throw(m, this, &p, &o);
  // One infinite or NaN coordinate makes the sum infinite or NaN, and opposite infinities add to
  // NaN, so a single test covers all three.
  if (!std::isfinite(origin.X + origin.Y + origin.Z)) m.fail(NXK_ERR_INVALID_ARG);
  v->centre[0] = origin.X, v->centre[1] = origin.Y, v->centre[2] = origin.Z;
  // Set only after the checks, so a refused call doesn't mark the part as modified.
  p->modified = 1;
  m.ok();
}

double View::Scale() {
  member m("View::Scale", Tag());
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = view_or_throw(m, this, &p, &o);
  m.ok();
  return v->scale;
}

void View::SetScale(double scale) {
  member m("View::SetScale", Tag());
  m.c.num(scale);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = view_or_throw(m, this, &p, &o);
  // The first test refuses zero, negative and NaN scales, the second infinity.
  if (!(scale > 0) || !std::isfinite(scale)) m.fail(NXK_ERR_INVALID_ARG);
  v->scale = scale;
  // A scale given by the caller is no longer the result of a fit.
  v->fitted = 0;
  p->modified = 1;
  m.ok();
}

Matrix3x3 View::Matrix() {
  member m("View::Matrix", Tag());
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = view_or_throw(m, this, &p, &o);
  m.ok();
  return to_matrix(v->matrix);
}

void View::Fit() {
  member m("View::Fit", Tag());
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  // Called for its checks and for p and o; the fit itself works from the part and the view's pid.
  view_or_throw(m, this, &p, &o);
  nxk_fit_view(p, o->pid);
  p->modified = 1;
  m.ok();
}

void View::FitAfterShowOrHide(int type) {
  member m("View::FitAfterShowOrHide", Tag());
  m.c.num(type);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  view_or_throw(m, this, &p, &o);
  // Both accepted types lead to the same fit.
  if (type != 0 && type != 1) m.fail(NXK_ERR_INVALID_ARG);
  nxk_fit_view(p, o->pid);
  p->modified = 1;
  m.ok();
}

bool View::SyncViews() {
  member m("View::SyncViews", Tag());
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = view_or_throw(m, this, &p, &o);
  m.ok();
  return v->sync != 0;
}

void View::SetSyncViews(bool sync) {
  member m("View::SetSyncViews", Tag());
  m.c.num(sync);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = view_or_throw(m, this, &p, &o);
  v->sync = sync;
  p->modified = 1;
  m.ok();
}

void ViewDependentDisplayManager::Erase(const std::vector<NXObject*>& objects) {
  member m("ViewDependentDisplayManager::Erase", view_);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  // The manager holds only the view's tag, so it can't go through view_or_throw, which takes a
  // wrapper.
  if (int s = nxk_view_call(view_, &p, &vo, &v)) m.fail(s);
  // Every object is checked before any is erased.
  std::vector<int> pids;
  for (NXObject* w : objects) {
    if (!w) m.fail(NXK_ERR_INVALID_ARG);
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(w->Tag(), &o, &op)) m.fail(s);
    // The objects must belong to the same loaded part as the view, since erasing is recorded by
    // pid and a pid has meaning only inside its part.
    if (op != p) m.fail(NXK_ERR_INVALID_ARG);
    // Features, views and drawings can't be erased in a view; the caller has to pass the displayed
    // objects themselves.
    if (o->type == UF_feature_type || o->type == UF_view_type || o->type == UF_drawing_type) m.fail(NXK_ERR_WRONG_TYPE);
    pids.push_back(o->pid);
  }
  for (int pid : pids) nxk_erase_in_view(p, pid, vo->pid);
  m.ok();
}

ModelingView* ModelingViewCollection::WorkView() {
  member m("ModelingViewCollection::WorkView", part_);
  nxk_part* p = part_or_throw(m, part_);
  const int work = nxk_views(p).work_view;
  m.ok();
  // work_view is a pid, the key of the part's objects. It must name an existing object, or at()
  // throws std::out_of_range instead of an NXException.
  return wrap<ModelingView>(p->objects.at(work)->tag);
}

ModelingView* ModelingViewCollection::FindObject(const NXString& name) {
  member m("ModelingViewCollection::FindObject", part_);
  m.c.arg(name.Text());
  nxk_part* p = part_or_throw(m, part_);
  nxk_object* o = nxk_view_named(p, name.Text());
  // The null test has to come first, as the second half reads o->pid. A drafting view's name fails
  // just like an unknown one.
  if (!o || !modelling(p->views.views.at(o->pid))) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return wrap<ModelingView>(o->tag);
}

DraftingView* DraftingViewCollection::FindObject(const NXString& name) {
  member m("DraftingViewCollection::FindObject", part_);
  m.c.arg(name.Text());
  nxk_part* p = part_or_throw(m, part_);
  nxk_object* o = nxk_view_named(p, name.Text());
  // The reverse of the test in ModelingViewCollection::FindObject, so a view is found through one
  // of the two collections, not both.
  if (!o || modelling(p->views.views.at(o->pid))) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return wrap<DraftingView>(o->tag);
}

// ---- layouts ----

Layout* LayoutCollection::of(const std::string& name) {
  // A wrapper is made once per name and kept, so asking again for a layout gives the same pointer.
  for (auto& l : layouts_)
    if (l->Name().Text() == name) return l.get();
  // Held by unique_ptr, so Layout pointers already handed out stay valid when the vector grows and
  // moves its elements.
  layouts_.push_back(std::make_unique<Layout>(part_, name));
  return layouts_.back().get();
}

Layout* LayoutCollection::Current() {
  member m("LayoutCollection::Current", part_);
  nxk_part* p = part_or_throw(m, part_);
  const std::string name = nxk_views(p).layout;
  // of() makes a wrapper for whatever name it gets, so the layout has to be checked here first.
  if (!nxk_layout_named(p, name)) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return of(name);
}

Layout* LayoutCollection::FindObject(const NXString& name) {
  member m("LayoutCollection::FindObject", part_);
  m.c.arg(name.Text());
  nxk_part* p = part_or_throw(m, part_);
  if (!nxk_layout_named(p, name.Text())) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return of(name.Text());
}

std::vector<View*> Layout::GetViews() {
  member m("Layout::GetViews", part_);
  nxk_part* p = part_or_throw(m, part_);
  // Called for its effect on the part's view state; the result isn't needed.
  nxk_views(p);
  // Pruning comes before the layout is looked up, so l and the pids read from it reflect the
  // pruned list.
  nxk_prune_views(p);
  nxk_layout* l = nxk_layout_named(p, name_);
  // The wrapper remembers only the part and the name, so it can outlive its layout. That is
  // reported as not alive, unlike the bad tag of FindObject.
  if (!l) m.fail(NXK_ERR_NOT_ALIVE);
  std::vector<View*> out;
  for (int v : l->views) out.push_back(wrap<View>(p->objects.at(v)->tag));
  m.ok();
  return out;
}

void Layout::ReplaceView(View* old_view, View* new_view, bool adjust) {
  member m("Layout::ReplaceView", part_);
  // The arguments are recorded before any check, so a null view is noted as tag 0 and then refused
  // by view_or_throw.
  m.c.arg(name_).tag(old_view ? old_view->Tag() : 0).tag(new_view ? new_view->Tag() : 0).num(adjust);
  nxk_part* p = part_or_throw(m, part_);
  nxk_layout* l = nxk_layout_named(p, name_);
  if (!l) m.fail(NXK_ERR_NOT_ALIVE);
  nxk_part *op = nullptr, *np = nullptr;
  nxk_object *oo = nullptr, *no = nullptr;
  view_or_throw(m, old_view, &op, &oo);
  nxk_view* nv = view_or_throw(m, new_view, &np, &no);
  // Only the new view has to be a modelling view; for the old one, being listed in the layout is
  // the test that follows.
  if (op != p || np != p || !modelling(*nv)) m.fail(NXK_ERR_WRONG_TYPE);
  auto it = std::find(l->views.begin(), l->views.end(), oo->pid);
  if (it == l->views.end()) m.fail(NXK_ERR_INVALID_ARG);
  // Replacing a view by itself changes no list but can still fit the view below.
  if (oo != no) {
    // A view may be in a layout only once: with views 4 and 7, replacing 4 by 7 is refused.
    if (std::find(l->views.begin(), l->views.end(), no->pid) != l->views.end()) m.fail(NXK_ERR_INVALID_ARG);
    *it = no->pid;
    nxk_view_state& vs = p->views;
    // The work view follows the replacement only when the old view held that role and this is the
    // current layout.
    if (vs.work_view == oo->pid && vs.layout == name_) vs.work_view = no->pid;
  }
  if (adjust) nxk_fit_view(p, no->pid);
  p->modified = 1;
  m.ok();
}

// ---- cameras ----

void Camera::ApplyToView(View* view) {
  member m("Camera::ApplyToView", Tag());
  // A null view is recorded as tag 0 here and refused by view_or_throw further down.
  m.c.tag(view ? view->Tag() : 0);
  nxk_object* co = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(Tag(), &co, &p)) m.fail(s);
  if (co->type != UF_camera_type) m.fail(NXK_ERR_WRONG_TYPE);
  nxk_part* vp = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = view_or_throw(m, view, &vp, &vo);
  if (vp != p || !modelling(*v)) m.fail(NXK_ERR_WRONG_TYPE);
  // Cameras are keyed by the pid of their object. The reference is kept because the camera's own
  // record is updated at the end.
  nxk_camera& c = nxk_views(p).cameras[co->pid];
  // View Z points from the target back to the camera: position (0,0,10) and target (0,0,0) give
  // (0,0,10), which frame scales to (0,0,1).
  const double z[3] = {c.position[0] - c.target[0], c.position[1] - c.target[1], c.position[2] - c.target[2]};
  // The view's present X axis is the hint, so the turn about the new Z stays as close as it can to
  // what the view had.
  const double x_hint[3] = {v->matrix[0], v->matrix[1], v->matrix[2]};
  double rows[9];
  // The rows are worked out in a local array, so a camera sitting on its target fails without
  // changing the view.
  if (frame(z, x_hint, rows)) m.fail(NXK_ERR_INVALID_ARG);
  std::copy(rows, rows + 9, v->matrix);
  std::copy(c.target, c.target + 3, v->centre);
  v->scale = c.magnification;
  // A camera remembers only the last view it was applied to; Information::DisplayObjectsDetails
  // lists cameras under a view by this field.
  c.view = vo->pid;
  p->modified = 1;
  m.ok();
}

CameraBuilder::CameraBuilder(tag_t part, tag_t camera) : part_(part), camera_(camera) {
  position_ = Point3d(0, 0, 1);
  nxk_part* p = nxk_part_of_tag(part);
  nxk_ref ref;
  // nxk_resolve gives 0 on success. The constructor reports nothing: a tag that can't be read
  // leaves the defaults, and Build fails on it later.
  if (p && camera && !nxk_resolve(camera, &ref) && ref.object) {
    const nxk_camera& c = nxk_views(p).cameras[ref.object->pid];
    position_ = Point3d(c.position[0], c.position[1], c.position[2]);
    target_ = Point3d(c.target[0], c.target[1], c.target[2]);
    magnification_ = c.magnification;
    fov_ = c.field_of_view;
  }
}

bool CameraBuilder::Validate() {
  member m("CameraBuilder::Validate");
  const double d[3] = {position_.X - target_.X, position_.Y - target_.Y, position_.Z - target_.Z};
  // These are the conditions Build tests again for itself, so the two must be changed together.
  const bool ok = norm(d) > 1e-12 && magnification_ > 0 && std::isfinite(magnification_) && fov_ > 0 &&
                  fov_ < 180 && std::isfinite(norm(d));
  // Unusable inputs are an answer, not an error: the call ends as a success and returns false.
  m.ok();
  return ok;
}

int CameraBuilder::Build(std::vector<tag_t>* made) {
  nxk_part* p = nxk_part_of_tag(part_);
  // Build returns a status where the member calls throw, so failures here are left for its caller
  // to report.
  if (!p) return NXK_ERR_BAD_TAG;
  const double d[3] = {position_.X - target_.X, position_.Y - target_.Y, position_.Z - target_.Z};
  if (!(norm(d) > 1e-12) || !std::isfinite(norm(d)) || !(magnification_ > 0) || !std::isfinite(magnification_) ||
      !(fov_ > 0 && fov_ < 180))
    return NXK_ERR_INVALID_ARG;
  nxk_object* o = nullptr;
  // A tag means an edit of that camera. Without one a camera is created and its tag kept, so a
  // second Build on the same builder edits it.
  if (camera_) {
    nxk_part* cp = nullptr;
    if (int s = nxk_object_of(camera_, &o, &cp)) return s;
    if (cp != p || o->type != UF_camera_type) return NXK_ERR_WRONG_TYPE;
  } else {
    // Run for its effect before the camera object is added, because p->views is used directly
    // after this.
    nxk_views(p);
    int n = 0;
    // Counts camera objects whether alive or not, so one that is dead but still in the map keeps
    // its number: with two in the map, the next is Camera3.
    for (auto& kv : p->objects) n += kv.second->type == UF_camera_type;
    o = nxk_add_object(p, UF_camera_type, 0);
    o->name = "Camera" + std::to_string(n + 1);
    camera_ = o->tag;
  }
  nxk_camera& c = p->views.cameras[o->pid];
  c.position[0] = position_.X, c.position[1] = position_.Y, c.position[2] = position_.Z;
  c.target[0] = target_.X, c.target[1] = target_.Y, c.target[2] = target_.Z;
  c.magnification = magnification_;
  c.field_of_view = fov_;
  p->modified = 1;
  // The tag is reported for an edited camera as well as for a new one.
  made->push_back(o->tag);
  return 0;
}

CameraBuilder* CameraCollection::CreateCameraBuilder(Camera* camera) {
  member m("CameraCollection::CreateCameraBuilder", part_);
  nxk_part* p = part_or_throw(m, part_);
  if (camera) {
    nxk_object* o = nullptr;
    nxk_part* cp = nullptr;
    if (int s = nxk_object_of(camera->Tag(), &o, &cp)) m.fail(s);
    if (cp != p || o->type != UF_camera_type) m.fail(NXK_ERR_WRONG_TYPE);
  }
  m.ok();
  // Tag 0 tells the builder to create a camera. The collection keeps no pointer to the builder it
  // returns.
  return new CameraBuilder(part_, camera ? camera->Tag() : 0);
}

Camera* CameraCollection::FindObject(const NXString& name) {
  member m("CameraCollection::FindObject", part_);
  m.c.arg(name.Text());
  nxk_part* p = part_or_throw(m, part_);
  for (auto& kv : p->objects)
    if (kv.second->alive && kv.second->type == UF_camera_type && kv.second->name == name.Text()) {
      m.ok();
      return wrap<Camera>(kv.second->tag);
    }
  // fail throws, so no return value is needed after the search ends without a match.
  m.fail(NXK_ERR_BAD_TAG);
}

// ---- lightweight sections ----

LightweightSectionBuilder::LightweightSectionBuilder(tag_t part, LightweightSection* existing) : part_(part) {
  nxk_part* p = nxk_part_of_tag(part);
  // Without a section the defaults stay and existing_ stays empty, which makes Build add a new
  // section.
  if (!existing || !p) return;
  existing_ = existing->Name().Text();
  for (const nxk_lw_section& s : nxk_views(p).sections)
    if (s.name == existing_) {
      DynamicSectionBuilder& d = dynamic_;
      // Slot 0 of the builder's arrays is the section plane and slots 1 to 3 are the box axes,
      // while the stored section keeps the axes in arrays of their own, counted from 0.
      d.origin_[0] = Point3d(s.origin[0], s.origin[1], s.origin[2]);
      d.normal_[0] = Vector3d(s.normal[0], s.normal[1], s.normal[2]);
      d.type_ = s.type, d.clip_type_ = s.clip_type, d.show_clip_ = s.show_clip, d.show_cap_ = s.show_cap;
      d.cap_ = NXColor::Rgb{s.cap_rgb[0], s.cap_rgb[1], s.cap_rgb[2]};
      for (int m = 0; m < 3; ++m) {
        // Stored axis 0 goes to slot 1, axis 1 to slot 2 and axis 2 to slot 3; Build reverses this
        // shift.
        d.origin_[m + 1] = Point3d(s.axis_origin[m][0], s.axis_origin[m][1], s.axis_origin[m][2]);
        d.normal_[m + 1] = Vector3d(s.axis_normal[m][0], s.axis_normal[m][1], s.axis_normal[m][2]);
      }
      std::copy(s.thickness, s.thickness + 4, d.thickness_);
      d.lock_planes_ = s.lock_planes != 0, d.load_all_ = s.load_all != 0, d.in_series_ = s.in_series;
      std::copy(s.offset, s.offset + 4, d.offset_);
      std::copy(s.angle, s.angle + 4, d.angle_);
      const double* r = s.rotation;
      d.rotation_ = Matrix3x3{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]};
      // The section stores pids and the builder works with tags, so curves, bodies and view are
      // translated here and back again in Build.
      for (int c : s.curves) curves_.push_back(p->objects.at(c)->tag);
      // View pid 0 means that the section has no view yet.
      if (s.view) {
        view_name_ = p->objects.at(s.view)->name;
        section_view_ = p->objects.at(s.view)->tag;
      }
      for (int b : s.bodies) objects_.push_back(p->objects.at(b)->tag);
    }
}

void DynamicSectionBuilder::SetType(int type) {
  member m("DynamicSectionBuilder::SetType");
  // Type 2 is the box, the only type for which section_inputs checks the axis normals as well.
  if (type < 0 || type > 2) m.fail(NXK_ERR_INVALID_ARG);
  type_ = type;
  m.ok();
}

void DynamicSectionBuilder::SetClipType(int type) {
  member m("DynamicSectionBuilder::SetClipType");
  if (type < 0 || type > 1) m.fail(NXK_ERR_INVALID_ARG);
  clip_type_ = type;
  m.ok();
}

void DynamicSectionBuilder::SetCapColor(const NXColor::Rgb& rgb) {
  member m("DynamicSectionBuilder::SetCapColor");
  for (double c : {rgb.R, rgb.G, rgb.B})
    if (!(c >= 0 && c <= 1)) m.fail(NXK_ERR_INVALID_ARG);
  cap_ = rgb;
  m.ok();
}

void DynamicSectionBuilder::SetActivePlane(int plane) {
  member m("DynamicSectionBuilder::SetActivePlane");
  if (plane < 0 || plane > 3) m.fail(NXK_ERR_INVALID_ARG);
  // Selects the slot that SetPlaneThickness and SetOffset write to, so it has to be called before
  // them for any plane but the current one.
  active_ = plane;
  m.ok();
}

void DynamicSectionBuilder::SetPlaneThickness(double thickness) {
  member m("DynamicSectionBuilder::SetPlaneThickness");
  // Zero is a valid thickness; negative, NaN and infinite values are not.
  if (!(thickness >= 0) || !std::isfinite(thickness)) m.fail(NXK_ERR_INVALID_ARG);
  thickness_[active_] = thickness;
  m.ok();
}

void DynamicSectionBuilder::SetOffset(double offset) {
  member m("DynamicSectionBuilder::SetOffset");
  // Unlike a thickness, an offset may be negative.
  if (!std::isfinite(offset)) m.fail(NXK_ERR_INVALID_ARG);
  offset_[active_] = offset;
  m.ok();
}

double DynamicSectionBuilder::GetRotationAngle(int axis) const {
  member m("DynamicSectionBuilder::GetRotationAngle");
  m.c.num(axis);
  // The axis is an index into four stored angles and is given by the caller; the active plane
  // plays no part here.
  if (axis < 0 || axis > 3) m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  return angle_[axis];
}

void DynamicSectionBuilder::SetRotationAngle(int axis, double degrees) {
  member m("DynamicSectionBuilder::SetRotationAngle");
  m.c.num(axis);
  if (axis < 0 || axis > 3 || !std::isfinite(degrees)) m.fail(NXK_ERR_INVALID_ARG);
  angle_[axis] = degrees;
  m.ok();
}

void DynamicSectionBuilder::SetRotationMatrix(const Matrix3x3& r) {
  member m("DynamicSectionBuilder::SetRotationMatrix");
  const double rows[9] = {r.Xx, r.Xy, r.Xz, r.Yx, r.Yy, r.Yz, r.Zx, r.Zy, r.Zz};
  // The matrix is checked before it is stored, so a refused one leaves the previous rotation in
  // place.
  if (!nxk_matrix_valid(rows)) m.fail(NXK_ERR_INVALID_ARG);
  rotation_ = r;
  m.ok();
}

void DynamicSectionBuilder::SetNumberInSeries(int n) {
  member m("DynamicSectionBuilder::SetNumberInSeries");
  m.c.num(n);
  // The count starts at 1, so a single section is a series of one.
  if (n < 1) m.fail(NXK_ERR_INVALID_ARG);
  in_series_ = n;
  m.ok();
}

std::vector<NXObject*> LightweightSectionBuilder::ObjectsToSection() const {
  std::vector<NXObject*> out;
  // An entry whose wrapper isn't an NXObject stays in the list as null, so results match objects_
  // by position. GetSectionCurves leaves such entries out.
  for (tag_t t : objects_) out.push_back(dynamic_cast<NXObject*>(nxk_wrapper_of(t)));
  return out;
}

void LightweightSectionBuilder::GetBoundingBox(Point3d* min, Point3d* max) const {
  member m("LightweightSectionBuilder::GetBoundingBox");
  if (!min || !max) m.fail(NXK_ERR_INVALID_ARG);
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool any = false;
  for (tag_t t : objects_) {
    double box[6];
    // Objects without a box are skipped. If none has one, both points come back as (0,0,0).
    if (UF_MODL_ask_bounding_box(t, box) != 0) continue;
    for (int k = 0; k < 3; ++k) {
      // The first box is taken as it is, because merging it with the zero start would pull the
      // origin in: X ranges 5 to 8 and 2 to 6 give 2 to 8, not 0 to 8.
      lo[k] = any ? std::min(lo[k], box[k]) : box[k];
      hi[k] = any ? std::max(hi[k], box[3 + k]) : box[3 + k];
    }
    any = true;
  }
  *min = Point3d(lo[0], lo[1], lo[2]);
  *max = Point3d(hi[0], hi[1], hi[2]);
  m.ok();
}

void LightweightSectionBuilder::AddSectionCurves(const std::vector<NXObject*>& curves) {
  member m("LightweightSectionBuilder::AddSectionCurves");
  for (NXObject* o : curves) {
    if (!o) m.fail(NXK_ERR_INVALID_ARG);
    // Only the tag is stored. Whether it is a usable curve of this part is decided by
    // section_curves, when Validate or Build runs.
    curves_.push_back(o->Tag());
  }
  m.ok();
}

std::vector<NXObject*> LightweightSectionBuilder::GetSectionCurves() const {
  member m("LightweightSectionBuilder::GetSectionCurves");
  std::vector<NXObject*> out;
  for (tag_t t : curves_)
    if (auto* o = dynamic_cast<NXObject*>(nxk_wrapper_of(t))) out.push_back(o);
  m.ok();
  return out;
}

void LightweightSectionBuilder::AddObjectsToSection(const std::vector<NXObject*>& objects) {
  member m("LightweightSectionBuilder::AddObjectsToSection");
  for (NXObject* o : objects) {
    if (!o) m.fail(NXK_ERR_INVALID_ARG);
    // Appended to what is already there; section_inputs later refuses anything but solid bodies of
    // this part.
    objects_.push_back(o->Tag());
  }
  m.ok();
}

namespace {
// 0 when the builder's inputs make a section: the work view's pid and the bodies' pids.
bool usable(const Vector3d& n) {
  const double nv[3] = {n.X, n.Y, n.Z};
  // The length must be finite and not near zero, since Build divides by it.
  return norm(nv) > 1e-12 && std::isfinite(norm(nv));
}

// The pids of the section curves: lines, arcs, conics or splines of the part.
int section_curves(nxk_part* p, const std::vector<tag_t>& curves, std::vector<int>* pids) {
  // Stops at the first curve that fails, with the earlier pids already in the list, so the list is
  // only good when 0 is returned.
  for (tag_t t : curves) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(t, &o, &op)) return s;
    if (op != p || (o->type != UF_line_type && o->type != UF_circle_type && o->type != UF_conic_type &&
                    o->type != UF_spline_type))
      return NXK_ERR_WRONG_TYPE;
    pids->push_back(o->pid);
  }
  return 0;
}

// `normals`: the section plane's, then the box axes' (used by a box only).
int section_inputs(nxk_part* p, const std::string& view_name, int type, const Vector3d normals[4],
                   const std::vector<tag_t>& objects, int* view, std::vector<int>* bodies) {
  if (!nxk_view_name_ok(view_name)) return NXK_ERR_INVALID_ARG;
  *view = nxk_views(p).work_view;
  // Types 0 and 1 have just the plane's normal checked; type 2 has all four, so unused axis
  // normals can't make a plane section fail.
  for (int m = 0; m <= (type == 2 ? 3 : 0); ++m)
    if (!usable(normals[m])) return NXK_ERR_INVALID_ARG;
  for (tag_t t : objects) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(t, &o, &op)) return s;
    // Sheets of other types, curves or bodies from another part give the wrong-type status, not a
    // partial list.
    if (op != p || o->type != UF_solid_type || o->subtype != UF_solid_body_subtype) return NXK_ERR_WRONG_TYPE;
    bodies->push_back(o->pid);
  }
  return 0;
}
}  // namespace

bool LightweightSectionBuilder::Validate() {
  member m("LightweightSectionBuilder::Validate");
  // A part that is gone makes Validate throw, while bad inputs only make it return false.
  nxk_part* p = part_or_throw(m, part_);
  int view = 0;
  std::vector<int> bodies;
  std::vector<int> curves;
  // The pid lists are thrown away here; Build collects them again for itself.
  const bool ok = section_inputs(p, view_name_, dynamic_.type_, dynamic_.normal_, objects_, &view, &bodies) == 0 &&
                  section_curves(p, curves_, &curves) == 0;
  m.ok();
  return ok;
}

int LightweightSectionBuilder::Build(std::vector<tag_t>* made) {
  nxk_part* p = nxk_part_of_tag(part_);
  if (!p) return NXK_ERR_BAD_TAG;
  nxk_view_state& vs = nxk_views(p);
  int view = 0;
  std::vector<int> bodies;
  // View name, normals, bodies and curves are all checked before any stored section is touched, so
  // a failure leaves the part as it was.
  if (int s = section_inputs(p, view_name_, dynamic_.type_, dynamic_.normal_, objects_, &view, &bodies)) return s;
  std::vector<int> curves;
  if (int s = section_curves(p, curves_, &curves)) return s;
  const Vector3d& normal = dynamic_.normal_[0];
  const double n[3] = {normal.X, normal.Y, normal.Z};
  const double len = norm(n);
  const double nu[3] = {n[0] / len, n[1] / len, n[2] / len};
  // The work view gives the X hint and, when a view has to be made, its starting data.
  const nxk_view source = vs.views.at(view);
  double rows[9];
  const double x_hint[3] = {source.matrix[0], source.matrix[1], source.matrix[2]};
  if (frame(nu, x_hint, rows)) return NXK_ERR_INVALID_ARG;
  // Computed from the plane's normal. It is separate from the rotation of dynamic_, set by
  // SetRotationMatrix, which is what the section stores below.
  rotation_ = to_matrix(rows);
  nxk_lw_section* sec = nullptr;
  for (nxk_lw_section& s : vs.sections)
    if (!existing_.empty() && s.name == existing_) sec = &s;
  if (!sec) {
    vs.sections.push_back(nxk_lw_section());
    // Taken after push_back, which may move the elements and leave earlier pointers into the
    // vector dangling.
    sec = &vs.sections.back();
    // The size already includes the new entry, so the first section is LW_SECTION1.
    sec->name = "LW_SECTION" + std::to_string(vs.sections.size());
    // Remembered so that a second Build with this builder edits the section just made.
    existing_ = sec->name;
  }
  std::copy(nu, nu + 3, sec->normal);
  const Point3d& origin = dynamic_.origin_[0];
  sec->origin[0] = origin.X, sec->origin[1] = origin.Y, sec->origin[2] = origin.Z;
  sec->bodies = bodies;
  const DynamicSectionBuilder& d = dynamic_;
  sec->type = d.type_, sec->clip_type = d.clip_type_, sec->show_clip = d.show_clip_, sec->show_cap = d.show_cap_;
  sec->cap_rgb[0] = d.cap_.R, sec->cap_rgb[1] = d.cap_.G, sec->cap_rgb[2] = d.cap_.B;
  for (int m = 0; m < 3; ++m) {
    const Vector3d& a = d.normal_[m + 1];
    const double an[3] = {a.X, a.Y, a.Z};
    // The axes of a plane section were never checked, so a zero length is possible here and must
    // not be divided by.
    const double len_a = norm(an);
    // Only a box uses its axes; unused ones keep a unit normal.
    for (int k = 0; k < 3; ++k) sec->axis_normal[m][k] = len_a > 1e-12 ? an[k] / len_a : (k == m ? 1 : 0);
    const Point3d& ao = d.origin_[m + 1];
    sec->axis_origin[m][0] = ao.X, sec->axis_origin[m][1] = ao.Y, sec->axis_origin[m][2] = ao.Z;
  }
  std::copy(d.thickness_, d.thickness_ + 4, sec->thickness);
  sec->lock_planes = d.lock_planes_ ? 1 : 0, sec->load_all = d.load_all_ ? 1 : 0, sec->in_series = d.in_series_;
  std::copy(d.offset_, d.offset_ + 4, sec->offset);
  std::copy(d.angle_, d.angle_ + 4, sec->angle);
  const Matrix3x3& r = d.rotation_;
  const double turn[9] = {r.Xx, r.Xy, r.Xz, r.Yx, r.Yy, r.Yz, r.Zx, r.Zy, r.Zz};
  std::copy(turn, turn + 9, sec->rotation);
  sec->curves = curves;
  if (sec->view) {
    // An edited section keeps its view.
  } else if (source.kind == NXK_VIEW_LW_SECTION) {
    // When the work view is already a section view it is used as it is, with no new view made.
    sec->view = view;
  } else {
    std::string name = view_name_;
    // This copy hides the builder reference d of the outer scope until the end of the block.
    nxk_view d = source;
    d.kind = NXK_VIEW_LW_SECTION;
    // Tries the plain name, then numbered ones until one is free: if TOP is taken, TOP_LWS1 is
    // next, then TOP_LWS2.
    for (int k = 1; nxk_view_named(p, name); ++k) name = view_name_ + "_LWS" + std::to_string(k);
    sec->view = nxk_add_view(p, name, NXK_VIEW_LW_SECTION, d)->pid;
  }
  section_view_ = p->objects.at(sec->view)->tag;
  p->modified = 1;
  // A section is kept by name, so the tag reported is that of its view.
  made->push_back(section_view_);
  return 0;
}

LightweightSectionView* LightweightSectionBuilder::SectionView() {
  member m("LightweightSectionBuilder::SectionView");
  m.ok();
  // Null until Build has run, unless the builder was opened on a section that already had a view.
  return section_view_ ? wrap<LightweightSectionView>(section_view_) : nullptr;
}

LightweightSectionBuilder* PmiLightweightSectionCollection::CreateLightweightSectionBuilder(
    LightweightSection* existing) {
  member m("PmiLightweightSectionCollection::CreateLightweightSectionBuilder", part_);
  part_or_throw(m, part_);
  if (existing && existing->Part() != part_) m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  return new LightweightSectionBuilder(part_, existing);
}

LightweightSection* PmiLightweightSectionCollection::FindObject(const NXString& name) {
  member m("PmiLightweightSectionCollection::FindObject", part_);
  m.c.arg(name.Text());
  nxk_part* p = part_or_throw(m, part_);
  std::string section;
  // Section names are tried first, so a section called X wins over another whose view is called X.
  for (const nxk_lw_section& s : nxk_views(p).sections)
    if (s.name == name.Text()) section = s.name;
  // NX names a section after its view: the section view's name finds it too.
  for (const nxk_lw_section& s : nxk_views(p).sections)
    if (section.empty() && s.view && p->objects.count(s.view) && p->objects.at(s.view)->alive &&
        p->objects.at(s.view)->name == name.Text())
      section = s.name;
  if (section.empty()) m.fail(NXK_ERR_BAD_TAG);
  for (auto& s : found_)
    if (s->Name().Text() == section) return m.ok(), s.get();
  // Owned by the collection and kept for later calls, so the caller must not delete it.
  found_.push_back(std::make_unique<LightweightSection>(part_, section));
  m.ok();
  return found_.back().get();
}

// ---- view settings ----

namespace Drawings {

EditViewSettingsBuilder::EditViewSettingsBuilder(tag_t part, const std::vector<View*>& views) : part_(part) {
  // Keeps tags, not wrapper pointers. The views must not be null, which
  // CreateDrawingEditViewSettingsBuilder has checked.
  for (View* v : views) views_.push_back(v->Tag());
  nxk_part* p = nxk_part_of_tag(part);
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  // The first view supplies the starting value. Build writes one value to all the views, so those
  // that differed take it over.
  if (p && !views_.empty() && !nxk_view_call(views_[0], &p, &o, &v)) perspective_ = v->perspective != 0;
}

void EditViewSettingsBuilder::ProcessForMultipleObjectsSettings() {
  member m("EditViewSettingsBuilder::ProcessForMultipleObjectsSettings");
  // Nothing needs preparing, as Build handles several views in one go.
  m.ok();
}

int EditViewSettingsBuilder::Build(std::vector<tag_t>* made) {
  nxk_part* p = nxk_part_of_tag(part_);
  if (!p) return NXK_ERR_BAD_TAG;
  std::vector<nxk_view*> views;
  // The views are resolved in a first pass and changed in a second, so one bad tag leaves them all
  // unchanged.
  for (tag_t t : views_) {
    nxk_part* vp = nullptr;
    nxk_object* o = nullptr;
    nxk_view* v = nullptr;
    if (int s = nxk_view_call(t, &vp, &o, &v)) return s;
    if (vp != p) return NXK_ERR_INVALID_ARG;
    views.push_back(v);
  }
  for (nxk_view* v : views) v->perspective = perspective_;
  p->modified = 1;
  made->insert(made->end(), views_.begin(), views_.end());
  return 0;
}

}  // namespace Drawings

Drawings::EditViewSettingsBuilder* SettingsManager::CreateDrawingEditViewSettingsBuilder(
    const std::vector<View*>& views) {
  member m("SettingsManager::CreateDrawingEditViewSettingsBuilder", part_);
  nxk_part* p = part_or_throw(m, part_);
  if (views.empty()) m.fail(NXK_ERR_INVALID_ARG);
  for (View* w : views) {
    nxk_part* vp = nullptr;
    nxk_object* o = nullptr;
    // Also refuses a null view, before the builder's constructor reads its tag.
    view_or_throw(m, w, &vp, &o);
    if (vp != p) m.fail(NXK_ERR_INVALID_ARG);
  }
  m.ok();
  return new Drawings::EditViewSettingsBuilder(part_, views);
}

// ---- listing and information ----

void ListingWindow::SelectDevice(DeviceType device, const NXString& file) {
  member m("ListingWindow::SelectDevice");
  m.c.num(device).arg(file.Text());
  if (device == DeviceTypeWindow) {
    // With no listing file set, WriteLine and DisplayObjectsDetails succeed without writing
    // anything.
    nxk_state().listing_file.clear();
  } else if (device == DeviceTypeFile) {
    // Opening with trunc empties the file and shows that it can be written; later writes append to
    // it.
    std::ofstream out(file.Text(), std::ios::binary | std::ios::trunc);
    if (file.Text().empty() || !out) m.fail(NXK_ERR_NO_FILE);
    // Stored only once the file has opened, so a failed choice keeps the previous device.
    nxk_state().listing_file = file.Text();
  } else {
    m.fail(NXK_ERR_INVALID_ARG);
  }
  m.ok();
}

void ListingWindow::WriteLine(const NXString& line) {
  member m("ListingWindow::WriteLine");
  const std::string& f = nxk_state().listing_file;
  if (!f.empty()) {
    // The file is opened for each line and closed again at the end of the block. Binary mode keeps
    // the line end a single byte on Windows.
    std::ofstream out(f, std::ios::binary | std::ios::app);
    out << line.Text() << "\n";
    if (!out) m.fail(NXK_ERR_NO_FILE);
  }
  m.ok();
}

void Information::DisplayObjectsDetails(const std::vector<NXObject*>& objects) {
  member m("Information::DisplayObjectsDetails");
  // The text is gathered first and written in one piece, so a null or dead object fails the call
  // with nothing listed.
  std::string text;
  for (NXObject* w : objects) {
    if (!w) m.fail(NXK_ERR_INVALID_ARG);
    nxk_object* o = nullptr;
    nxk_part* p = nullptr;
    if (int s = nxk_object_of(w->Tag(), &o, &p)) m.fail(s);
    text += "Name: " + o->name + "\nType: " + std::to_string(o->type) + "\nSubtype: " +
            std::to_string(o->subtype) + "\n";
    // A component put on a layer of its own lists none: its layers are its part's.
    const bool part_occ = o->pid < 0 && o->type == UF_component_type && !o->occ_proto;
    // For a component occurrence without a prototype occurrence the layer is listed only when its
    // layer option is -1; other objects list theirs regardless.
    if (!part_occ || o->occ_layer_option == -1) text += "Layer: " + std::to_string(o->layer) + "\n";
    if (nxk_view* v = nxk_view_of(p, o)) {
      // Indexed by view kind, so the order must follow the kinds' numbering. A lightweight section
      // is caught before the lookup and listed as Modeling.
      static const char* k_kinds[] = {"Modeling", "Drawing Sheet", "Drawing Member", "Section"};
      text += std::string("View Type: ") + (v->kind == NXK_VIEW_LW_SECTION ? "Modeling" : k_kinds[v->kind]) +
              "\nScale: " + nxk_real_text(v->scale) + "\n";
      for (auto& kv : p->views.cameras)
        if (kv.second.view == o->pid) text += "Camera: " + p->objects.at(kv.first)->name + "\n";
      if (v->kind == NXK_VIEW_LW_SECTION) text += "Lightweight Section View: Yes\n";
      // A view a master cut sections: PARAMETERS when a section cut (numbered) made it.
      for (const nxk_object* f : nxk_feature_order(*p))
        if (f->alive && f->geom.ints[0] == NXK_FEATURE_MASTER_CUT && !f->geom.refs.empty() &&
            f->geom.refs[0] == o->pid) {
          // The first live master cut whose first reference is this view decides the line; the
          // loop then stops, so a view gets at most one.
          text += f->geom.reals.empty() ? "SECTION VIEW INPUT: BODIES\n" : "SECTION VIEW INPUT: PARAMETERS\n";
          break;
        }
    }
    text += nxk_drf_listing(*o);
  }
  const std::string& f = nxk_state().listing_file;
  // Without a listing file the text is dropped, though the objects have still been checked.
  if (!f.empty()) {
    std::ofstream out(f, std::ios::binary | std::ios::app);
    out << text;
    if (!out) m.fail(NXK_ERR_NO_FILE);
  }
  m.ok();
}

}  // namespace NXOpen
