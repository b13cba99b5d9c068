/*
 * Turns 3D view entities into JT model views in two stages. captureModelView is called once per
 * view and appends its camera, target and clip plane to a linked list; writeModelViews then walks
 * that list, makes the views with their set membership, design groups, PMI members and sections,
 * and marks the list consumed. A consumed list is not written again, and the next call of
 * captureModelView replaces it. The PMI has to be written before the views, since members are
 * found through the node id and PMI id that writing left in the slots.
 */
#include "jt/pmi/model_views.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/view_3d.h"
#include "geometry/blocks/extents.h"
#include "jt/geometry/export_prep.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/geometry/jt_writers.h"
#include "jt/pmi/jt_pmi_writers.h"
#include "jt/pmi/pmi_properties.h"
#include "jt/pmi/reference_paths.h"
#include "platform/jt/jtk.h"

namespace {

constexpr int kVisiblePmiCode = 30301;
constexpr int kCaptureViewTypeCode = 30305;
constexpr int kCaptureZoomCode = 30306;
constexpr int kCaptureAngleCode = 30307;
constexpr int kManagedCode = 30308;
constexpr int kViewTypeCode = 30312;
constexpr int kNamedTripleCode = 444445;
constexpr int kDefaultViewCode = 20150216;
constexpr int kRefModelView = 98;
constexpr int kRefNode = 55;
constexpr double kPi = 3.14159265358979323846;

// The captures of the current list, and unique names derived from them. The names are built once,
// on first use, so a capture added afterwards has no entry until they are cleared.
ModelViewCaptureList* g_list = nullptr;
std::vector<std::string> g_unique;
bool g_unique_built = false;
int g_unique_counter = 1;

// A capture's number is its position in the list, found by walking from the head; a number outside
// the list gives null. The function found does the same lookup but also reports the miss.
ModelViewCapture* capture_at(int c) {
  if (!g_list || c < 0 || c >= g_list->count) return nullptr;
  ModelViewCapture* p = g_list->first;
  for (int i = 0; p && i < c; ++i) p = p->next;
  return p;
}
ModelViewCapture* found(int c) {
  ModelViewCapture* p = capture_at(c);
  if (!p) screen_message("Capture %d not found ...\n", c);
  return p;
}
void free_list() {
  if (!g_list) return;
  for (ModelViewCapture* p = g_list->first; p;) {
    ModelViewCapture* n = p->next;
    delete p;
    p = n;
  }
  delete g_list;
  g_list = nullptr;
}

// A vector shorter than 1e-5 becomes zero instead of being divided by its tiny length, so later
// dot products with it are 0.
void unit(double v[3]) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n < 1e-5) {
    v[0] = v[1] = v[2] = 0;
    return;
  }
  for (int i = 0; i < 3; ++i) v[i] /= n;
}
void cross(const double a[3], const double b[3], double r[3]) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double a[3]) { return std::sqrt(dot(a, a)); }

const attribute* first_of(const attributes* list, int code, char kind) {
  if (!list || !list->items) return nullptr;
  for (int i = 0; i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code == code && a.kind == kind) return &a;
  }
  return nullptr;
}
// Only the first attribute with this code and kind counts: when that one holds no value the result
// is null, even if a later one has a text.
const char* text_of(const attributes* list, int code) {
  const attribute* a = first_of(list, code, 't');
  return a && a->count > 0 && a->values ? a->values[0].t : nullptr;
}
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// A slot id that names a slot of the block being written.
bool in_block(int id) { return id >= 0 && (jt_run.initial_entity_count <= 0 || id < jt_run.initial_entity_count); }

// Gives one id per attribute: a view names several PMI entities by repeating the attribute, and
// only the first value of each is read.
std::vector<int> visible_pmi(const attributes* list) {
  std::vector<int> ids;
  if (!list || !list->items) return ids;
  for (int i = 0; i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code == kVisiblePmiCode && a.kind == 'i' && a.count > 0 && a.values) ids.push_back(a.values[0].i);
  }
  return ids;
}

// getPmiExtents indexes the slots with these ids without checking them, so ids outside the block
// or with a negative slot id are dropped here.
std::vector<int> getViewPmiIds(gco_slot* slots, int view) {
  std::vector<int> ids;
  for (int v : visible_pmi(slots[view].attrs)) {
    if (!in_block(v) || slots[v].id < 0) {
      progress_debug("Associated PMI %d is invalid\n", v);
      continue;
    }
    ids.push_back(v);
  }
  return ids;
}

// The counter holds the last id handed out: at 7 the next entity gets 8.
int next_pmi_id() { return ++jt_run.running_pmi_id; }

// The cast matters where char is signed, because there no plain char would ever exceed 127.
bool has_high_byte(const char* s) {
  for (; s && *s; ++s)
    if (static_cast<unsigned char>(*s) > 127) return true;
  return false;
}

}  // namespace

// The list stays readable after writeModelViews; the pointer ends with the next captureModelView
// or a reset.
ModelViewCaptureList* model_view_captures() { return g_list; }
void reset_model_view_captures() {
  free_list();
  g_unique.clear();
  g_unique_built = false;
  g_unique_counter = 1;
}

// The count before the increment is the new capture's number, so the first one is 0. A missing
// name is remembered apart from an empty one.
int addCapture(const char* name) {
  if (!g_list) g_list = new ModelViewCaptureList();
  auto* c = new ModelViewCapture();
  c->has_name = name != nullptr;
  c->name = name ? name : "";
  if (g_list->last)
    g_list->last->next = c;
  else
    g_list->first = c;
  g_list->last = c;
  return g_list->count++;
}
int setViewSlot(int c, int slot) {
  ModelViewCapture* p = found(c);
  if (!p) return -1;
  p->view_slot = slot;
  return 0;
}
int getViewSlot(int c) {
  ModelViewCapture* p = found(c);
  return p ? p->view_slot : -1;
}
int setModelViewId(int c, int id) {
  ModelViewCapture* p = found(c);
  if (!p) return -1;
  p->model_view_id = id;
  return 0;
}
// Null both for an unknown number and for a capture without a name. The text belongs to the
// capture and lasts only as long as it does.
const char* getName(int c) {
  ModelViewCapture* p = capture_at(c);
  return p && p->has_name ? p->name.c_str() : nullptr;
}
int setCaptureEyeDirection(int c, double x, double y, double z, double angle) {
  ModelViewCapture* p = found(c);
  if (!p) return -1;
  p->eye_direction[0] = x;
  p->eye_direction[1] = y;
  p->eye_direction[2] = z;
  p->eye_direction[3] = angle;
  return 0;
}
// The extra statement runs after the copy. Only the clip origin uses it, to mark that the capture
// has a clip plane, so setting a normal alone leads to no section.
#define CAPTURE_SETTER(fn, field, extra)        \
  int fn(int c, const double v[3]) {            \
    ModelViewCapture* p = found(c);             \
    if (!p) return -1;                          \
    for (int i = 0; i < 3; ++i) p->field[i] = v[i]; \
    extra;                                      \
    return 0;                                   \
  }
CAPTURE_SETTER(setCaptureEyePosition, eye_position, )
CAPTURE_SETTER(setCaptureTarget, target, )
CAPTURE_SETTER(setCaptureClipOrigin, clip_origin, p->has_clip_plane = 1)
CAPTURE_SETTER(setCaptureClipNormal, clip_normal, )
#undef CAPTURE_SETTER
int hasClipPlane(int c) {
  ModelViewCapture* p = capture_at(c);
  return p ? p->has_clip_plane : 0;
}
// The eye direction needs room for four doubles, the fourth being the angle in degrees; the other
// vectors need three. When the result is 0 the values are left untouched.
int getVector(int c, capture_vector which, double* values) {
  ModelViewCapture* p = capture_at(c);
  if (!p) return 0;
  const double* src = which == kEyeDirection ? p->eye_direction
                      : which == kEyePosition ? p->eye_position
                      : which == kTarget      ? p->target
                      : which == kClipOrigin  ? p->clip_origin
                                              : p->clip_normal;
  const int n = which == kEyeDirection ? 4 : 3;
  for (int i = 0; i < n; ++i) values[i] = src[i];
  return 1;
}

// Expects a unit vector: two components must lie within t of 0 and the third within t of 1 or -1.
// With t = 0.01, (0.001, -0.002, -0.9999) becomes (0, 0, -1), keeping the sign; any other vector
// stays as it is.
void snapViewAxis(double v[3], double t) {
  const double was[3] = {v[0], v[1], v[2]};
  auto sign = [](double x) { return x < 0 ? -1.0 : 1.0; };
  bool snapped = true;
  if (std::fabs(v[0]) < t && std::fabs(v[1]) < t && 1 - std::fabs(v[2]) < t) {
    v[2] = sign(v[2]);
    v[0] = v[1] = 0;
  } else if (std::fabs(v[0]) < t && std::fabs(v[2]) < t && 1 - std::fabs(v[1]) < t) {
    v[1] = sign(v[1]);
    v[0] = v[2] = 0;
  } else if (std::fabs(v[1]) < t && std::fabs(v[2]) < t && 1 - std::fabs(v[0]) < t) {
    v[0] = sign(v[0]);
    v[1] = v[2] = 0;
  } else {
    snapped = false;
  }
  if (snapped) {
    progress_debug("Vector %f %f %f ", was[0], was[1], was[2]);
    progress_debug("snapped to %f %f %f \n", v[0], v[1], v[2]);
  }
}

// When several attributes carry the name, the values of the last one stand, and the result is how
// many matched. With no match the output is not touched.
int getNamedDoubleTriple(const attributes* list, const char* name, double values[3]) {
  int n = 0;
  if (!list || !list->items) return 0;
  for (int i = 0; i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code != kNamedTripleCode || a.kind != 'd' || a.count != 3 || !a.values || std::strcmp(a.name, name) != 0)
      continue;
    for (int j = 0; j < 3; ++j) values[j] = a.values[j].d;
    ++n;
  }
  return n;
}

const char* getCaptureViewType(const attributes* list) { return text_of(list, kCaptureViewTypeCode); }
const char* getViewType(const attributes* list) { return text_of(list, kViewTypeCode); }
// A view without a usable attribute counts as managed; otherwise the first usable value is
// returned unchanged.
int isViewManaged(const attributes* list) {
  if (!list || !list->items) return 1;
  for (int i = 0; i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code == kManagedCode && a.kind == 'i' && a.count > 0 && a.values) return a.values[0].i;
  }
  return 1;
}

// The box starts inside out, with its minimum above its maximum. If it is still so at the end, no
// entity contributed and the result is -1.
int getPmiExtents(gco_slot* slots, int count, const int* ids, double box[6]) {
  for (int i = 0; i < 3; ++i) {
    box[i] = 100000;
    box[i + 3] = -100000;
  }
  for (int k = 0; k < count; ++k) {
    const gco_slot& s = slots[ids[k]];
    if (!s.header || s.header->type != GCO_DIMENSION2 || !s.record) continue;
    // This box is inside out as well, so an entity for which the extents call leaves it unchanged
    // is recognised below and skipped.
    double b[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    extents_dimension2_3d(&s, b);
    if (b[0] > b[3]) continue;
    for (int i = 0; i < 3; ++i) {
      box[i] = std::fmin(box[i], b[i]);
      box[i + 3] = std::fmax(box[i + 3], b[i + 3]);
    }
  }
  return box[0] > box[3] ? -1 : 0;
}

int captureModelView(JtkUnitHierarchy*, gco_slot* slots, int id) {
  // A list that was already written is dropped here and not when writing ends, so the first
  // capture after a write starts a new list numbered from 0.
  if (g_list && g_list->consumed) free_list();
  if (!g_list) g_list = new ModelViewCaptureList();
  if (!slots || id < 0) return -1;
  gco_slot& s = slots[id];
  if (!s.header || s.id < 0 || s.header->type != GCO_VIEW_3D || !s.record) return -1;
  const auto* v = static_cast<const gco::view_3d*>(s.record);
  const attributes* attrs = s.attrs;
  // All checks on the entity come before this call, so a rejected one leaves no capture behind.
  const int c = addCapture(v->name);
  setViewSlot(c, id);
  setCaptureEyePosition(c, v->origin);

  double X[3] = {v->xvec[0], v->xvec[1], v->xvec[2]};
  double Y[3] = {v->yvec[0], v->yvec[1], v->yvec[2]};
  unit(X);
  unit(Y);
  // Snapping comes before V is computed, so that V is built from the snapped axes and not from
  // slightly tilted ones. A tolerance of 0 turns it off.
  if (jt_options.view_axis_tol > 0) {
    snapViewAxis(X, jt_options.view_axis_tol);
    snapViewAxis(Y, jt_options.view_axis_tol);
  }
  double V[3];
  // V is the viewing direction, pointing away from the eye: X = (1, 0, 0) and Y = (0, 1, 0) give V
  // = (0, 0, -1).
  cross(Y, X, V);
  double U[3] = {0, 1, 0};
  double t[3];
  cross(V, U, t);
  // U is the up direction from which the roll angle is measured. World Y cannot serve when V runs
  // along it, because nothing of it would remain across V. Z takes its place then: -Z for V = (0,
  // 1, 0) and +Z for V = (0, -1, 0).
  if (norm(t) < 1e-5) {
    const double z = dot(V, U) > 0 ? -1 : 1;
    U[0] = U[1] = 0;
    U[2] = z;
  } else {
    progress_info("View issues %d\n", id);
  }
  // Taking away the part of U along V leaves an up direction in the view plane, where Y lies too,
  // so the angle between the two is a pure roll about V.
  const double vu = dot(V, U);
  for (int i = 0; i < 3; ++i) U[i] -= vu * V[i];
  unit(U);
  double W[3];
  cross(Y, U, W);
  // The sine alone cannot tell 60 from 120 degrees, so the sign of the cosine picks the formula:
  // asin up to 90, acos above. The clamps keep rounding from pushing an argument out of range,
  // which would give NaN. For X = (0, -1, 0) and Y = (1, 0, 0), V is (0, 0, -1), U is (0, 1, 0)
  // and W is (0, 0, 1), which makes 90 degrees.
  const double sn = std::fmin(norm(W), 1.0);
  const double k = std::fmax(-1.0, std::fmin(1.0, dot(Y, U)));
  double a = k >= 0 ? std::asin(sn) : std::acos(k);
  a = a * 180 / kPi;
  unit(W);
  // The sign tells to which side Y is rolled: in the example above the dot product of V and W is
  // -1, so the angle becomes -90. When Y and U are parallel or opposite, W is zero and the 0 or
  // 180 degrees stay positive.
  if (dot(V, W) < 0) a = -a;
  setCaptureEyeDirection(c, V[0], V[1], V[2], a);
  progress_debug("VIEW : %s\n", v->name ? v->name : "");
  progress_debug("XVEC : %f %f %f\n", v->xvec[0], v->xvec[1], v->xvec[2]);
  progress_debug("YVEC : %f %f %f\n", v->yvec[0], v->yvec[1], v->yvec[2]);
  progress_debug("QUAT : %f %f %f %f\n", V[0], V[1], V[2], a);

  double target[3];
  // Without this attribute the capture keeps its initial target, unless the recomputation below
  // supplies one.
  if (getNamedDoubleTriple(attrs, "CAMERA_TARGET", target) > 0)
    setCaptureTarget(c, target);
  else
    progress_warn("Warning! No Camera Target found for Model View %s\n", v->name ? v->name : "");

  const char* view_type = getViewType(attrs);
  const char* camera = getCaptureViewType(attrs);
  // For these view types, a missing type, an unknown camera or view_calc 2, the eye position and
  // target stored above are replaced by ones that frame the PMI or the model. The eye direction
  // and its angle stay.
  if (!view_type || same(view_type, "View") || same(view_type, "Capture Without Camera") ||
      same(view_type, "Offset Section View") || same(camera, "3DUnknownCamera") || jt_options.view_calc == 2) {
    progress_info("Recomputing eye_origin and camera target for Model View %s\n", v->name ? v->name : "");
    double g = 15;
    const attribute* ang = nullptr;
    if (attrs && attrs->items)
      for (int i = 0; i < attrs->count && !ang; ++i)
        if (attrs->items[i].code == kCaptureAngleCode) ang = &attrs->items[i];
    // The angle is half the opening of the view, in degrees. It stays 15 unless the first
    // attribute with this code holds exactly one double.
    if (ang && ang->kind == 'd' && ang->count == 1 && ang->values) g = ang->values[0].d;
    const std::vector<int> ids = getViewPmiIds(slots, id);
    double box[6];
    if (!ids.empty() && getPmiExtents(slots, static_cast<int>(ids.size()), ids.data(), box) == 0) {
      progress_info("PMI x,y,z extents in absolute coords %f %f %f\n", box[3] - box[0], box[4] - box[1],
                    box[5] - box[2]);
    } else {
      const double* m = jt_run.model_box;
      progress_info("Model x,y,z extents in absolute coords %f %f %f\n", m[3] - m[0], m[4] - m[1], m[5] - m[2]);
      // A view without usable PMI extents is framed on the run's camera box instead.
      for (int i = 0; i < 6; ++i) box[i] = jt_run.camera_box[i];
    }
    double lo[3], hi[3];
    // Row vector times M, whose rows are (X[i], Y[i], V[i]): the corner's coordinates along X, Y and V.
    for (int j = 0; j < 3; ++j) {
      const double* axis = j == 0 ? X : j == 1 ? Y : V;
      lo[j] = box[0] * axis[0] + box[1] * axis[1] + box[2] * axis[2];
      hi[j] = box[3] * axis[0] + box[4] * axis[1] + box[5] * axis[2];
    }
    progress_info("x,y,z extents in view coords %f %f %f\n", hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    progress_info("View vector %f %f %f\n", V[0], V[1], V[2]);
    double C[3], d2 = 0;
    for (int j = 0; j < 3; ++j) {
      C[j] = (box[j] + box[j + 3]) / 2;
      d2 += (hi[j] - lo[j]) * (hi[j] - lo[j]);
    }
    // Turning the box into perpendicular unit axes keeps lengths, so d is then the box's own
    // diagonal. The distance e is where half of it fills the half angle: d = 100 and 15 degrees
    // give 50 / 0.268, about 187.
    const double d = std::sqrt(d2);
    const double e = (d / 2) / std::tan(g * kPi / 180);
    progress_info("Model diagonal %f eye_distance %f\n", d, e);
    double eye[3];
    // V points from the eye into the scene, so the eye lies at distance e from the centre, against
    // V.
    for (int j = 0; j < 3; ++j) eye[j] = C[j] - e * V[j];
    setCaptureEyePosition(c, eye);
    setCaptureTarget(c, C);
  }
  double org[3], nrm[3];
  // Both attributes are needed; with only one of them the capture stays without a clip plane.
  if (getNamedDoubleTriple(attrs, "CLIP_PLANE_ORG", org) > 0 && getNamedDoubleTriple(attrs, "CLIP_PLANE_NORM", nrm) > 0) {
    setCaptureClipOrigin(c, org);
    setCaptureClipNormal(c, nrm);
  }
  return c;
}

// Works on the eye and target read back from the view, so both must have been set on it before. Of
// several zoom attributes the last one counts.
void applyCaptureZoom(JtkPMIModelView* view, const attributes* list) {
  if (!jt_options.capture_zoom || !list || !list->items) return;
  double z = 1;
  for (int i = 0; i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code == kCaptureZoomCode && a.kind == 'd' && a.count > 0 && a.values) z = a.values[0].d;
    // A conic camera cancels the zoom whether its attribute comes before or after the zoom's,
    // because the loop ends here with z at 1.
    if (a.code == kCaptureViewTypeCode && a.kind == 't' && a.count > 0 && a.values && same(a.values[0].t, "3DConicCamera")) {
      z = 1;
      break;
    }
  }
  if (z == 1) return;
  progress_info("capture : camera zoom [%g]\n", z);
  double T[3], E[3];
  view->getTargetPoint(T[0], T[1], T[2]);
  view->getEyePosition(E[0], E[1], E[2]);
  if (z > 1e-6) {
    double N[3];
    // The eye moves on its line to the target and the distance is divided by z: a target at 0, an
    // eye at 100 and zoom 2 put the eye at 50. Factors of 1e-6 or less, negative ones included,
    // leave it where it was.
    for (int i = 0; i < 3; ++i) N[i] = T[i] + (E[i] - T[i]) / z;
    progress_debug("Capture target point [%g %g %g]\n", T[0], T[1], T[2]);
    progress_debug("Capture orig eye pnt [%g %g %g]\n", E[0], E[1], E[2]);
    progress_debug("Capture zoom eye pnt [%g %g %g]\n", N[0], N[1], N[2]);
    view->setEyePosition(N[0], N[1], N[2]);
  } else {
    progress_error("capture zoom factor too small - near infinity !\n");
  }
}

// The returned id is what ties the view's geometry to the group: writeModelViews passes it on to
// associateViewGeometry.
int createDesignGroup(JtkUnitHierarchy* part, const char* name, JtkPMIDesignGroup** entity) {
  auto* g = static_cast<JtkPMIDesignGroup*>(JtkEntityFactory::createPMI(JtkPMI_DESIGN_GROUP, part));
  const char* n = name ? name : "NO_NAME";
  const int id = next_pmi_id();
  if (g) {
    g->setName(n);
    g->setId(id);
  }
  progress_info("create design group [%s]\n", n);
  if (entity) *entity = g;
  return id;
}

// The first call builds the names for the whole list: a name equal to an earlier one gets a suffix
// from a counter shared by all names, so A, A, B, A becomes A, A_1, B, A_2. A capture without a
// name counts as an empty text. The returned pointer holds until the names are cleared, which
// writeModelViews does at its end.
const char* getUniqueViewName(int i) {
  if (!g_list) return nullptr;
  if (!g_unique_built) {
    g_unique.clear();
    for (int c = 0; c < g_list->count; ++c) g_unique.push_back(getName(c) ? getName(c) : "");
    for (int a = 1; a < g_list->count; ++a)
      for (int b = 0; b < a; ++b)
        if (g_unique[a] == g_unique[b]) g_unique[a] += "_" + std::to_string(g_unique_counter++);
    g_unique_built = true;
  }
  if (i < 0 || i >= static_cast<int>(g_unique.size())) return nullptr;
  progress_info("View Name Unique [%s]\n", g_unique[i].c_str());
  return g_unique[i].c_str();
}

// Relies on what writing the PMI left in the slot: second_id is the PMI id and id the node that
// received it. The result is -1 only when the view names no PMI; entries that cannot be resolved
// are passed over and still give 0.
int addViewPmiMembers(JtkUnitHierarchy* part, JtkPMIModelView* view, gco_slot* slots, const attributes* list) {
  const std::vector<int> ids = visible_pmi(list);
  if (ids.empty()) return -1;
  progress_info("Found %d associated pmi for view\n", static_cast<int>(ids.size()));
  for (int p : ids) {
    if (!in_block(p) || slots[p].second_id < 0) continue;
    const int pmi = slots[p].second_id;
    const int holder = slots[p].id;
    std::string path;
    JtkUnitHierarchy* node = part;
    JtkEntityList* list_to = nullptr;
    // The last node on the root path is the one holding the entity. When that is not the part
    // receiving the view, the reference needs the chain of nodes from the part to the holder, and
    // the entity must be looked up in the holder.
    if (holder > 0 && getRootPathToNode(holder, &list_to) && list_to && list_to->size() > 0) {
      auto* last = static_cast<JtkHierarchy*>((*list_to)[list_to->size() - 1]);
      if (last && (last->isOfType(JtkPART) || last->isOfType(JtkASSEMBLY))) node = static_cast<JtkUnitHierarchy*>(last);
      if (holder != part->getId()) getNgidChainBetween(part->getId(), holder, path);
    }
    if (list_to) list_to->unref();
    // With no path to put on the reference, the entity is looked up in the receiving part itself.
    if (path.empty()) node = part;
    auto add = [&](int id) {
      // The entity is fetched for its type, which the reference carries along with the id.
      const int k = findPMIEntityIndex(node, id);
      JtkPMIEntity* e = k < 0 ? nullptr : node->getPMIEntity(JtkPMI_ENTITY, k);
      if (!e) {
        progress_error("Unable to locate PMI entity created from gco id %d entity id = %d\n", p, id);
        return false;
      }
      JtkPMIReference* r = JtkEntityFactory::createPMIReference();
      r->setEntityId(id);
      r->setEntityType(e->getCadType());
      if (!path.empty()) r->setPath(JtkString(path.c_str(), static_cast<int>(path.size())));
      view->addMember(r, -1);
      r->unref();
      return true;
    };
    if (!add(pmi)) continue;
    // One annotation can have further PMI entities: the two tables pair its GCO id with each
    // further PMI id, and these become members too. They are passed over when the main entity was
    // not found.
    for (size_t k = 0; k < jt_run.stroke_split_a.size() && k < jt_run.stroke_split_b.size(); ++k)
      if (jt_run.stroke_split_a[k] == p) add(jt_run.stroke_split_b[k]);
  }
  return 0;
}

// Both entities are looked up again by id in the part, and the section joins the view only if
// view_id names a model view there. The result is 0 in either case.
int addViewSection(JtkUnitHierarchy* part, int view_id, const char* name, const double origin[3],
                   const double normal[3]) {
  const std::string section_name = std::string(name ? name : "") + "-Section";
  const int id = next_pmi_id();
  auto* s = static_cast<JtkPMISection*>(JtkEntityFactory::createPMI(JtkPMI_SECTION, part));
  if (!s) return 0;
  s->setId(id);
  s->setName(section_name.c_str());
  s->setPosition(origin[0], origin[1], origin[2], 1);
  s->setNormal(normal[0], normal[1], normal[2], 1);
  const int vi = findPMIEntityIndex(part, view_id);
  const int si = findPMIEntityIndex(part, id);
  auto* view = vi < 0 ? nullptr : static_cast<JtkPMIModelView*>(part->getPMIEntity(JtkPMI_ENTITY, vi));
  JtkPMIEntity* sec = si < 0 ? nullptr : part->getPMIEntity(JtkPMI_ENTITY, si);
  if (view && sec && view->getCadType() == JtkPMI_MODEL_VIEW) {
    progress_info("Adding SECTION id %d index %d to View id %d index %d\n", id, si, view_id, vi);
    JtkPMIReference* r = JtkEntityFactory::createPMIReference();
    r->setEntityId(id);
    r->setEntityType(sec->getCadType());
    view->addMember(r, 10);
    r->unref();
  }
  return 0;
}

// Only slot 0 is looked at, and it must be a live design entity; -1 means that no default view is
// named.
int default_view_he_id(gco_slot* slots, int count) {
  if (!slots || count <= 0) return -1;
  const gco_slot& s = slots[0];
  if (s.id < 0 || !s.header || s.header->type != GCO_DESIGN || !s.attrs || !s.attrs->items) return -1;
  for (int i = 0; i < s.attrs->count; ++i) {
    const attribute& a = s.attrs->items[i];
    if (a.code == kDefaultViewCode && a.kind == 'i' && a.count > 0 && a.values) return a.values[0].i;
  }
  return -1;
}
int default_view_he_id(gco_block* block) { return block ? default_view_he_id(block->slots, block->count) : -1; }

int writeModelViews(JtkUnitHierarchy* part, gco_slot* slots, int slot_count) {
  gco_block view_of_slots;  // the caller's slots, for the count properties
  view_of_slots.slots = slots;
  view_of_slots.count = slot_count >= 0 ? slot_count : jt_run.initial_entity_count;
  view_of_slots.capacity = view_of_slots.count;
  view_of_slots.fixed = 1;
  int def_view = default_view_he_id(slots, slots ? 1 : 0);
  // Refusing a consumed list keeps its views from being written twice.
  if (!g_list || g_list->consumed) return -1;
  const char* set_names[3] = {
      jt_options.saved_views_name_set ? jt_options.saved_views_name.c_str() : "SavedViews",
      jt_options.annotation_planes_name_set ? jt_options.annotation_planes_name.c_str() : "AnnotationPlanes",
      jt_options.general_views_name_set ? jt_options.general_views_name.c_str() : "General"};
  JtkPMIViewSet* sets[3];
  for (int k = 0; k < 3; ++k) {
    // The sets are made even if they stay empty, and each one advances the counter. Starting from
    // 10 they use up 11 to 13, the first view gets 14 and its design group, if it has one, 15.
    sets[k] = static_cast<JtkPMIViewSet*>(JtkEntityFactory::createPMI(JtkPMI_VIEW_SET, part));
    if (sets[k]) sets[k]->setName(set_names[k]);
    ++jt_run.running_pmi_id;
  }
  for (int i = 0; i < g_list->count; ++i) {
    ModelViewCapture* cap = capture_at(i);
    progress_debug("Capture name [%s]\n", cap->has_name ? cap->name.c_str() : "NULL");
    auto* mv = static_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, part));
    if (!mv) {
      progress_error("Error - model view %d could not be made\n", i);
      continue;
    }
    const double* D = cap->eye_direction;
    const auto f = jt_single;
    mv->setEyeDirection(f(D[0]), f(D[1]), f(D[2]), f(D[3]));
    mv->setEyePosition(f(cap->eye_position[0]), f(cap->eye_position[1]), f(cap->eye_position[2]));
    mv->setTargetPoint(f(cap->target[0]), f(cap->target[1]), f(cap->target[2]));
    mv->setBClip(0);
    mv->setClipThickness(0);
    mv->setBActive(0);
    const char* unique = getUniqueViewName(i);
    const std::string unique_name = unique ? unique : "";
    const int id = next_pmi_id();
    std::string name = unique_name;
    // Only the view's own name is replaced; its design group below keeps the unique name. With id
    // 14 in a part named Bracket the view becomes Bracket-14.
    if (jt_options.view_name_fix && has_high_byte(name.c_str())) {
      JtkString pn;
      part->getName(pn);
      const std::string part_name = pn.bytes().empty() ? "dummy" : pn.bytes();
      const std::string fixed = part_name + "-" + std::to_string(id);
      progress_info("View name [%s] replaced By [%s]\n", name.c_str(), fixed.c_str());
      name = fixed;
    }
    mv->setName(name.c_str());
    mv->setId(id);
    const int slot = cap->view_slot;
    const attributes* attrs = slot > 0 ? slots[slot].attrs : nullptr;
    if (slot > 0 && jt_options.capture_zoom) applyCaptureZoom(mv, attrs);
    const char* vt = getViewType(attrs);
    // Captures go to the first set, plain and offset section views to the second, and all others
    // to the third, including views whose type is missing, since same is false for null.
    const int set = same(vt, "Capture") ? 0 : (same(vt, "View") || same(vt, "Offset Section View")) ? 1 : 2;
    JtkPMIReference* ref = JtkEntityFactory::createPMIReference();
    ref->setEntityId(id);
    ref->setEntityType(kRefModelView);
    if (sets[set]) sets[set]->addModelView(ref, -1);
    ref->unref();
    const int managed = isViewManaged(attrs);
    if (!managed)
      progress_info("View %s is not managed - VIS ENT mask will be ignore and all GEOM shown\n", name.c_str());
    if (jt_options.modelviews && managed) {
      const int group = createDesignGroup(part, unique_name.c_str(), nullptr);
      int r = 0;
      if (associateViewGeometry(part, id, group, slot, mv, slots, &r) < 0) run_status.write_status = 1;
      // With -1 in r the part node itself is associated with the view.
      if (r == -1) {
        JtkPMIReference* src = JtkEntityFactory::createPMIReference();
        JtkPMIReference* dst = JtkEntityFactory::createPMIReference();
        src->setEntityId(part->getId());
        src->setEntityType(kRefNode);
        dst->setEntityId(id);
        dst->setEntityType(kRefModelView);
        if (part->addPMIAssociation(100, src, dst) != 1) progress_error("Error associating Part Instance to Model View\n");
        src->unref();
        dst->unref();
      }
    }
    progress_info("Added model view %s id %d pmi index %d\n", name.c_str(), id, findPMIEntityIndex(part, id));
    setModelViewId(i, id);
    // The id goes into the view's slot, where the section pass below reads it back; a capture
    // without such a slot uses the id stored in the capture.
    if (slot > 0) slots[slot].second_id = id;
    addViewPmiMembers(part, mv, slots, attrs);
    if (jt_options.pmi_if_level > 0 && slot > 0 && slots) add_pmi_count_properties(&view_of_slots, slot, mv);
    // The default is matched by the slot's id, not by its index. After a match def_view becomes
    // -1, so at most one view is made the default.
    if (def_view != -1 && slot > 0 && def_view == slots[slot].id) {
      progress_info("Default View HE ID %d\n", def_view);
      JtkPMIReference* d = JtkEntityFactory::createPMIReference();
      d->setEntityType(kRefModelView);
      d->setEntityId(id);
      JtkEntityList* path = nullptr;
      if (getRootPathToNode(def_view, &path) && path) {
        d->setPath(path);
        path->unref();
      }
      part->setDefaultModelView(d);
      JtkPMIReference* back = JtkEntityFactory::createPMIReference();
      part->getDefaultModelView(back);
      progress_info("Default View ID %d\n", back->getEntityId());
      d->unref();
      back->unref();
      def_view = -1;
    }
  }
  // Sections get a pass of their own, so their ids follow those of all views and design groups.
  for (int j = 0; j < g_list->count; ++j) {
    ModelViewCapture* cap = capture_at(j);
    progress_debug("Capture name [%s]\n", cap->has_name ? cap->name.c_str() : "NULL");
    const int id = cap->view_slot > 0 ? slots[cap->view_slot].second_id : cap->model_view_id;
    if (hasClipPlane(j)) addViewSection(part, id, cap->has_name ? cap->name.c_str() : nullptr, cap->clip_origin, cap->clip_normal);
  }
  // The list is marked but kept, so its captures can still be read. Clearing the names lets the
  // next list build its own, with suffixes starting again at 1.
  g_list->consumed = 1;
  g_unique.clear();
  g_unique_built = false;
  g_unique_counter = 1;
  return jt_run.running_pmi_id;
}
