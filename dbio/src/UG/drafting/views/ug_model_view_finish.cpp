// The last touches of a new modelling view through NX Open: a lightweight section of its
// visible bodies when the GCO view has a clip plane, origin, scale and zoom, its camera, and
// the layout back on "Dummy".

#include <cctype>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_listing.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/records/view_3d.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

// One code serves all four point attributes of a view, so collect tells them apart by name;
// magnification and field of view each have a code of their own.
constexpr int32_t kPointAttr = 444445;
constexpr int32_t kMagnification = 30306;
constexpr int32_t kFieldOfView = 30307;

// Equal lengths are checked first, which keeps the index inside `b` as well. The casts matter
// because tolower is undefined for negative char values.
bool same_nocase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// Only the whole name counts, in any case: "front" is standard, "Front_#1" is not. The finisher
// relies on this, since a copy made under the suffixed name is then treated as an ordinary view.
bool standard_name(const std::string& name) {
  static const char* const k_names[] = {"Back", "Bottom", "Front", "Left", "Right", "Top", "Isometric", "Trimetric"};
  for (const char* n : k_names)
    if (same_nocase(name, n)) return true;
  return false;
}

// Reads only the first value, so the caller must have checked that there is one. Kinds other than
// d, f and i give 0.
double number(const attribute& a) {
  if (a.kind == 'd') return a.values[0].d;
  if (a.kind == 'f') return a.values[0].f;
  if (a.kind == 'i') return a.values[0].i;
  return 0.0;
}

// What the view_3d's attributes say of its camera and clip plane.
struct view_attrs {
  // Each flag tells that the attribute was present, so a default left below is not mistaken for a
  // given value. The section needs both clip flags.
  bool camera = false, camera_target = false, magnification = false, field_of_view = false;
  bool clip_origin = false, clip_normal = false;
  double position[3] = {0, 0, 0};  // from CAMERA_TARGET: the names are crosswise
  double target[3] = {0, 0, 0};    // from CAMERA_POSITION
  double mag = 1.0, fov = 0.0;
  double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
};

// A view without attributes returns the defaults with every flag false. If an attribute occurs
// twice, the later one wins.
view_attrs collect(const gco_slot& s) {
  view_attrs v;
  const attributes* list = s.attrs;
  for (int k = 0; list && k < list->count; ++k) {
    const attribute& a = list->items[k];
    // Guards the reads of values[0] here and in number().
    if (!a.values || a.count < 1) continue;
    if (a.code == kMagnification && a.kind != 't') {
      v.magnification = true;
      v.mag = number(a);
    } else if (a.code == kFieldOfView && a.kind != 't') {
      v.field_of_view = true;
      v.fov = number(a);
    } else if (a.code == kPointAttr && a.kind == 'd' && a.count >= 3) {
      // Stays null for a point attribute of another name, and the copy loop below then does
      // nothing.
      double* into = nullptr;
      if (std::strcmp(a.name, "CAMERA_TARGET") == 0) {
        v.camera = true;
        into = v.position;
      } else if (std::strcmp(a.name, "CAMERA_POSITION") == 0) {
        v.camera_target = true;
        into = v.target;
      } else if (std::strcmp(a.name, "CLIP_PLANE_ORG") == 0) {
        v.clip_origin = true;
        into = v.origin;
      } else if (std::strcmp(a.name, "CLIP_PLANE_NORM") == 0) {
        v.clip_normal = true;
        into = v.normal;
      }
      for (int j = 0; into && j < 3; ++j) into[j] = a.values[j].d;
    }
  }
  return v;
}

// With `fit` the view finds its own scale and `scale` is ignored; otherwise the scale is set as
// given.
void place(NXOpen::View* view, const NXOpen::Point3d& origin, bool fit, double scale) {
  view->SetOrigin(origin);
  if (fit)
    view->Fit();
  else
    view->SetScale(scale);
}

// Gives null when the tag's object is not a T, so callers can test the result instead of the
// object's type.
template <class T>
T* object_of(tag_t tag) {
  return dynamic_cast<T*>(NXOpen::NXObjectManager::Get(tag));
}

// The record owns its name as a new[] array, so the old one must be null or allocated the same
// way. The new text is allocated before the old is freed: if the allocation throws, the record
// keeps a valid name.
void set_name(gco::view_3d* rec, const std::string& name) {
  char* text = new char[name.size() + 1];
  std::memcpy(text, name.c_str(), name.size() + 1);
  delete[] rec->name;
  rec->name = text;
}

// The section of the work view `view` (renamed "XXX" meanwhile) made and put in its place in
// layout "L1". [out] *section_view. False when the builder does not take the plane (the view
// gets its name back).
bool make_section(NXOpen::Part* display, tag_t view, const char* name, const view_attrs& a, tag_t* section_view) {
  *section_view = 0;
  // The bodies must be listed before the rename below, because the listing finds the view by
  // `name`. It also leaves the view as the work view, which the later steps depend on.
  int count = 0;
  tag_t* bodies = nullptr;
  list_vis_bodies_in_created_view(view, name, &count, &bodies);
  std::vector<NXOpen::NXObject*> objects;
  for (int k = 0; k < count; ++k)
    if (auto* o = object_of<NXOpen::NXObject>(bodies[k])) objects.push_back(o);
  // The listing hands over a new[] array; it is null when no body was found, which delete[]
  // accepts.
  delete[] bodies;
  // Frees the name so that the section view can take it while the old view still exists.
  report_uf_error("UF_VIEW_rename", UF_VIEW_rename(view, "XXX"));
  NXOpen::LightweightSectionBuilder* builder =
      display->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
  builder->SetViewName(name);
  builder->SetOrigin(NXOpen::Point3d(a.origin[0], a.origin[1], a.origin[2]));
  builder->SetNormal(NXOpen::Vector3d(a.normal[0], a.normal[1], a.normal[2]));
  builder->AddObjectsToSection(objects);
  // On refusal *section_view stays 0 and the old view is neither replaced nor deleted, so the
  // caller can go on with it.
  if (!builder->Validate()) {
    builder->Destroy();
    progress_error("ERROR : Lightweight section of view '%s' not valid - view kept without section\n", name);
    report_uf_error("UF_VIEW_rename", UF_VIEW_rename(view, name));
    return false;
  }
  builder->Commit();
  // Matrix, view and section name are taken from the builder after Commit and before Destroy, as
  // they cannot be asked of it afterwards.
  const NXOpen::Matrix3x3 r = builder->RotationMatrix();
  progress_info("INFO : lightweight Section Rot matrix\n");
  progress_info("%f %f %f\n", r.Xx, r.Xy, r.Xz);
  progress_info("%f %f %f\n", r.Yx, r.Yy, r.Yz);
  progress_info("%f %f %f\n", r.Zx, r.Zy, r.Zz);
  NXOpen::LightweightSectionView* sv = builder->SectionView();
  const std::string section_name = builder->SectionName().Text();
  builder->Destroy();
  // The section view takes the old view's place in the layout first; only then is the old view
  // deleted.
  NXOpen::Layout* layout = display->Layouts()->FindObject("L1");
  layout->ReplaceView(object_of<NXOpen::View>(view), sv, false);
  *section_view = sv->Tag();
  int type = 0, subtype = 0;
  report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(*section_view, &type, &subtype));
  if (UF_VIEW_delete(view) != 0)
    progress_error("Error deleting old view (Tag %d '%s') for replacement with LightweightSectionView\n",
                   static_cast<int>(view), "XXX");
  // The committed section is found again by name and opened in a second builder just to log the
  // origin and normal NX holds. Nothing is committed through this one.
  NXOpen::LightweightSection* section = display->PmiLightweightSections()->FindObject(section_name);
  NXOpen::LightweightSectionBuilder* reader =
      display->PmiLightweightSections()->CreateLightweightSectionBuilder(section);
  const NXOpen::Point3d o = reader->Origin();
  const NXOpen::Vector3d n = reader->Normal();
  progress_info("INFO : LightweightSection Origin = (%f %f %f)\n", o.X, o.Y, o.Z);
  progress_info("INFO : LightweightSection Normal = (%f %f %f)\n", n.X, n.Y, n.Z);
  reader->Destroy();
  return true;
}

// The view's camera (named in its listing) edited by the camera attributes and applied.
void set_camera(NXOpen::Part* display, tag_t display_tag, tag_t view, const view_attrs& a,
                const NXOpen::Point3d& origin) {
  // The camera stays null when the listing names none or the name finds no object; the builder is
  // then opened without an existing camera.
  std::string camera_name;
  NXOpen::Camera* camera = nullptr;
  if (ask_object_detail_ug(view, "Camera", &camera_name) && !camera_name.empty()) {
    const std::string shown = camera_name;
    const tag_t c = find_object_by_name_and_type_ug(display_tag, shown.c_str(), UF_camera_type);
    const std::string line = "The current Camera is " + shown + " (tag_t = " + std::to_string(static_cast<int>(c)) + ")\n\n";
    progress_info("%s", line.c_str());
    if (c) camera = object_of<NXOpen::Camera>(c);
  }
  NXOpen::CameraBuilder* builder = display->Cameras()->CreateCameraBuilder(camera);
  if (builder->Validate()) builder->Commit();
  // Spares a second commit when no attribute asks for an edit.
  bool changed = false;
  if (a.magnification) {
    builder->SetMagnification(a.mag);
    changed = true;
  }
  if (a.field_of_view) {
    builder->SetFieldOfViewAngle(a.fov);
    changed = true;
  }
  // CAMERA_TARGET decides whether the camera is moved at all; CAMERA_POSITION alone changes
  // nothing. When only CAMERA_TARGET is given, the camera looks at the view's origin.
  if (a.camera) {
    builder->SetCameraPosition(NXOpen::Point3d(a.position[0], a.position[1], a.position[2]));
    builder->SetTargetPosition(a.camera_target ? NXOpen::Point3d(a.target[0], a.target[1], a.target[2]) : origin);
    changed = true;
  }
  if (changed && builder->Validate()) builder->Commit();
  builder->Destroy();
  // Only a camera found through the listing is applied, and it goes to the work view. The caller
  // must therefore not have put "Dummy" back yet.
  if (camera) camera->ApplyToView(display->ModelingViews()->WorkView());
}

}  // namespace

// `view_tag` is read and written: it may come back as a copy of the view or as the section view
// that replaced it. The result is -1 only when the copy or the reading of its name fails; unusable
// arguments and caught exceptions give 0, so 0 does not prove that every step was done.
int set_pmi_model_view_data(tag_t* view_tag, gco_block* block, int view_id) {
  if (!view_tag || !block || !block->slots || view_id < 0 || view_id >= block->count) return 0;
  gco_slot& slot = block->slots[view_id];
  auto* rec = static_cast<gco::view_3d*>(slot.record);
  if (!rec || !slot.header || slot.header->type != GCO_VIEW_3D) return 0;
  // Kept for the messages, since *view_tag may change on the way.
  const int given = static_cast<int>(*view_tag);
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    NXOpen::Part* display = session->Parts()->Display();
    const tag_t display_tag = UF_PART_ask_display_part();
    // Thrown rather than returned, so that a missing part is reported by the same handler as NX's
    // own errors.
    if (!display) throw NXOpen::NXException(NXK_ERR_NO_PART);
    NXOpen::View* view = object_of<NXOpen::View>(*view_tag);
    if (!view) throw NXOpen::NXException(NXK_ERR_WRONG_TYPE);
    std::string name = view->Name().Text();
    const view_attrs a = collect(slot);
    const NXOpen::Point3d origin(rec->origin[0], rec->origin[1], rec->origin[2]);
    const bool fit = rec->autofit == 1;
    // autofit 0 takes the record's scale; 1 fits the view, and any other value sets scale 1.
    const double s = rec->autofit == 0 ? rec->scale : 1.0;
    progress_info("INFO : View Org (%f %f %f)\n", origin.X, origin.Y, origin.Z);
    bool sectioned = false;
    if (a.clip_origin && a.clip_normal) {
      tag_t work = 0;
      report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&work));
      // make_section renames and deletes the view it is given, so a standard view is copied first
      // and the copy is used up instead. "Front" gives "Front_#1", and the record's name follows.
      if (standard_name(name)) {
        const std::string copy_name = name + "_#1";
        tag_t copy = 0;
        const int st = UF_VIEW_copy_view(*view_tag, copy_name.c_str(), &copy);
        if (st != 0) {
          report_uf_error("UF_VIEW_copy_view", st);
          return -1;
        }
        *view_tag = copy;
        set_name(rec, copy_name);
      }
      progress_info("INFO : '%s' is a section view\n", name.c_str());
      // Read from NX again because `name` still holds the original's name when a copy was made.
      char nx_name[NXK_TEXT_BUFSIZE] = {0};
      if (const int st = UF_OBJ_ask_name(*view_tag, nx_name)) {
        report_uf_error("UF_OBJ_ask_name of view", st);
        return -1;
      }
      tag_t section_view = 0;
      if (make_section(display, *view_tag, nx_name, a, &section_view)) {
        sectioned = true;
        NXOpen::View* nv = object_of<NXOpen::View>(section_view);
        const NXOpen::Point3d o = nv->Origin();
        progress_info("INFO : View name (Re-read) '%s', scale = %f, origin (%f %f %f)\n", nv->Name().GetText(),
                      nv->Scale(), o.X, o.Y, o.Z);
        // The section view is a new object, so origin and scale are set on it rather than carried
        // over from the old view.
        place(nv, origin, fit, s);
        *view_tag = section_view;
      }
      // The old view may be deleted by now, so the pointer is fetched again from the current tag.
      // The name is read again too: after a refused section a copy such as "Front_#1" no longer
      // counts as standard and is placed below.
      view = object_of<NXOpen::View>(*view_tag);
      name = view->Name().Text();
    }
    // A standard view that was not sectioned keeps its own origin and scale here; a sectioned one
    // has been placed already.
    if (!sectioned && !standard_name(name)) place(view, origin, fit, s);
    // UF zooms by a factor relative to the present scale, hence the division: for a wanted scale
    // of 2 and a present 0.5 the factor is 4.
    double z = 0.0;
    report_uf_error("UF_VIEW_ask_zoom_scale", UF_VIEW_ask_zoom_scale(*view_tag, &z));
    // A zoom of 0 cannot be divided by.
    if (z > 0) report_uf_error("UF_VIEW_zoom_view", UF_VIEW_zoom_view(*view_tag, s / z));
    report_uf_error("UF_VIEW_update_view", UF_VIEW_update_view(*view_tag));
    set_camera(display, display_tag, *view_tag, a, origin);
    if (!view->SyncViews()) {
      view->SetSyncViews(true);
      progress_info("\n");
    }
    // Comes last because set_camera works on the work view: with "Dummy" back in the layout
    // earlier, the camera would land on it. Without a "Dummy" view the layout stays as it is.
    tag_t dummy = 0;
    report_uf_error("UF_VIEW_ask_tag_of_view_name for Dummy view\n", UF_VIEW_ask_tag_of_view_name("Dummy", &dummy));
    if (dummy != 0)
      display->Layouts()->FindObject("L1")->ReplaceView(display->ModelingViews()->WorkView(),
                                                        object_of<NXOpen::View>(dummy), false);
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'set_pmi_model_view_data' for view tag " << given
              << " Message : " << e.Message() << " Code : " << e.ErrorCode() << "\n";
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for View Tag " << given << "\n";
  }
  return 0;
}

// Lists the solid bodies visible in the view, making it the work view first if needed. The caller
// releases *body_tags with delete[]; no bodies means count 0 and a null array. The result is 0
// even after an exception, so the count is what to test.
int list_vis_bodies_in_created_view(tag_t view_tag, const char* view_name, int* count, tag_t** body_tags) {
  *count = 0;
  *body_tags = nullptr;
  const bool trace = run_options.dev_debug != 0;
  if (trace) progress_debug("DEBG : Begin list_vis_bodies_in_created_view\n");
  std::vector<tag_t> found;
  try {
    tag_t work = 0;
    report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&work));
    char work_name[NXK_TEXT_BUFSIZE] = {0};
    UF_OBJ_ask_name(work, work_name);
    progress_info("INFO : Current work view (Tag %d) is '%s'\n", static_cast<int>(view_tag), work_name);
    NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
    if (!display) throw NXOpen::NXException(NXK_ERR_NO_PART);
    if (view_tag != work) {
      NXOpen::Layout* layout = display->Layouts()->Current();
      const std::string layout_name = layout->Name().Text();
      progress_info("INFO : Current View Layout '%s'\n", layout_name.c_str());
      const std::vector<NXOpen::View*> views = layout->GetViews();
      progress_info("INFO : No of views in Layout '%s' = %d\n", layout_name.c_str(), static_cast<int>(views.size()));
      for (size_t k = 0; k < views.size(); ++k)
        progress_info("INFO : View %d, Tag %d, Name '%s'\n", static_cast<int>(k), static_cast<int>(views[k]->Tag()),
                      views[k]->Name().GetText());
      // The view is looked up by name, not by tag, so `view_name` must be the present name of
      // `view_tag`.
      NXOpen::ModelingView* wanted = display->ModelingViews()->FindObject(view_name ? view_name : "");
      layout->ReplaceView(display->ModelingViews()->WorkView(), wanted, false);
      progress_info("INFO : New work view (Tag %d) is '%s'\n", static_cast<int>(wanted->Tag()), wanted->Name().GetText());
    }
    NXOpen::ModelingView* current = display->ModelingViews()->WorkView();
    // Changes the view's scale, so a caller that wants its own must set it after this call.
    current->Fit();
    progress_info("INFO : Processing visible bodies in view '%s'\n", current->Name().GetText());
    int n = 0;
    tag_t* objects = nullptr;
    report_uf_error("UF_VIEW_ask_visible_objects", UF_VIEW_ask_visible_objects(current->Tag(), &n, &objects));
    for (int k = 0; k < n; ++k) {
      const tag_t o = objects[k];
      int type = 0, subtype = 0;
      if (UF_OBJ_ask_type_and_subtype(o, &type, &subtype) != 0) continue;
      // Sheet bodies, curves and other visible objects are passed over; an object whose type
      // cannot be read is skipped just above.
      if (!is_view_vis_type_ug(type, subtype) || type != UF_solid_type || subtype != UF_solid_body_subtype) continue;
      if (UF_ASSEM_is_occurrence(o)) {
        progress_info("INFO : Body occ  tag %d (%d) Type (%d, %d)\n", static_cast<int>(o), k, type, subtype);
        // An occurrence whose prototype is a promotion is replaced by the body that was promoted.
        // If there is no prototype, no promotion or the mapping fails, the occurrence itself is
        // listed.
        const tag_t proto = UF_ASSEM_ask_prototype_of_occ(o);
        int promotion = 0;
        if (proto != 0) UF_OBJ_is_object_a_promotion(proto, &promotion);
        tag_t down = 0;
        if (promotion && report_uf_error("UF_MODL_prom_map_object_down", UF_MODL_prom_map_object_down(proto, &down)) == 0 &&
            down != 0) {
          progress_info("INFO : Body occ tag %d is a promotion (tag %d)\n", static_cast<int>(o), static_cast<int>(down));
          found.push_back(down);
        } else {
          found.push_back(o);
        }
      } else {
        progress_info("INFO : Body  tag %d Type (%d, %d)\n", static_cast<int>(o), type, subtype);
        found.push_back(o);
      }
    }
    // This array was allocated by UF and goes back through UF_free, unlike the new[] array handed
    // to the caller.
    UF_free(objects);
    progress_info("INFO : there are %d visible bodies in view '%s'\n", static_cast<int>(found.size()),
                  current->Name().GetText());
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'list_vis_bodies_in_created_view' for view tag "
              << static_cast<int>(view_tag) << " Message : " << e.Message() << " Code : " << e.ErrorCode() << "\n";
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for View Tag " << static_cast<int>(view_tag) << "\n";
  }
  // Stands after the handlers, so bodies gathered before an exception are still handed over.
  if (!found.empty()) {
    *body_tags = new tag_t[found.size()];
    std::copy(found.begin(), found.end(), *body_tags);
    *count = static_cast<int>(found.size());
  }
  if (trace) progress_debug("DEBG : End list_vis_bodies_in_created_view [0]\n");
  return 0;
}

// Starting from 0, the cycle gives the first object of that name and type; further matches are not
// looked at. A null name, an error or no match gives 0.
tag_t find_object_by_name_and_type_ug(tag_t part, const char* name, int type) {
  tag_t object = 0;
  if (!name || UF_OBJ_cycle_by_name_and_type(part, name, type, 0, &object) != 0) return 0;
  return object;
}

// Returns its argument, so the call can stand inside an expression.
double* zero_vec3(double v[3]) {
  v[0] = v[1] = v[2] = 0.0;
  return v;
}
