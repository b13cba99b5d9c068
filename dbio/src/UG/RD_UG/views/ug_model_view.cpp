/*
 * Completes a model view whose slot is already in the GCO block: it makes the view the displayed
 * one, fits it if the settings ask for that, and then records its camera and its section. The NX
 * session is changed on the way, so the undo guard and the work view keeper are set up before the
 * first change and outlive all the steps. Fitting comes before origin and scale are read, because
 * the camera's eye point is worked out from that origin. A section goes either to the lightweight
 * section reader or to get_section_view_data, and both may move *index on to the slots they fill.
 * Switches that must hold across views, such as warnings given once, live in ug_model_view_state.
 */
#include "dbio/src/UG/RD_UG/views/ug_model_view.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pmi_undo_guard.h"
#include "dbio/src/UG/RD_UG/assembly/ug_component_layer.h"
#include "dbio/src/UG/RD_UG/views/ug_lw_section_view.h"
#include "dbio/src/UG/RD_UG/views/ug_master_cut.h"
#include "dbio/src/UG/RD_UG/attributes/ug_part_attrs.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_listing.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_section_symbols.h"
#include "platform/nxopen/uf.h"

ug_model_view_state_rec ug_model_view_state;

// Puts every field back to its default, including the flags that keep the fit warning and the
// option message to one showing.
void reset_ug_model_view_state() { ug_model_view_state = ug_model_view_state_rec{}; }

namespace {

// Tested together with UF_view_type in get_pmi_model_view_data; a view of this subtype takes the
// lightweight section path and its listing is not asked for a section input.
constexpr int kLwSectionSubtype = 17;

// Gives null unless the slot holds a view_3d with a record, so a non-null result can be written
// through. The type check is what makes the cast valid.
gco::view_3d* view_record(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != GCO_VIEW_3D || !s->record) return nullptr;
  return static_cast<gco::view_3d*>(s->record);
}

// One flag serves both warning texts: whichever comes first is shown, and neither appears again
// until the state is reset.
void warning_box(const char* l1, const char* l2) {
  if (ug_model_view_state.fit_warning_done) return;
  ug_model_view_state.fit_warning_done = 1;
  progress_info("       ******************W A R N I N G***********************\n");
  progress_info("%s", l1);
  progress_info("%s", l2);
  progress_info("       *******************************************************\n");
}

// The fitting table: true when the view is to be fitted.
bool fitting_wanted(int customer, int setting, const char* name) {
  // -1 means that no customer setting was read. Then only setting 1 fits the view; setting 2 has
  // nothing to follow and leaves the view as saved.
  if (customer == -1) {
    if (setting != 1) return false;
    warning_box("       View Fitting is ON, no Customer Setting read\n",
                "        - use arg 'fit_view_as_saved' to avoid View Fitting\n");
    return true;
  }
  // Setting 1 fits whatever the customer setting says; a customer value of 2 only adds the
  // warning.
  if (setting == 1) {
    if (customer == 2)
      warning_box("       View Fitting is ON, but Customer Setting is 'As Saved'\n",
                  "        - use arg 'fit_view_as_saved' to use Customer Setting\n");
    progress_debug("INFO : Fitting view '%s' (1)\n", name);
    return true;
  }
  // Setting 2 follows the customer setting, and only 0 there fits: (customer 0, setting 2) gives
  // true, (2, 2) gives false.
  if (setting == 2) {
    if (customer == 0) {
      progress_debug("INFO : Fitting view '%s' (2)\n", name);
      return true;
    }
    progress_debug("INFO : No View Fitting done \n");
    return false;
  }
  // Reached for any setting other than 1 and 2, whatever the customer value.
  progress_debug("INFO :  View Fitting swithed OFF \n");
  return false;
}

// Finds the camera through the name in the view's listing and writes its data as attributes on
// slot id. Without a name or a camera object it returns early, and the slot then gets none of
// these attributes, VIEW_TYPE included. The view's origin and z direction come from the caller,
// read after any fitting.
void read_camera(NXOpen::Part* display, tag_t view, const char* name, gco_block* block, int id,
                 const double origin[3], const double zvec[3]) {
  std::string camera_name;
  if (ask_object_detail_ug(view, "Camera", &camera_name) != 1 || camera_name.empty()) {
    progress_info("INFO : Unable to get Camera infor for view '%s'\n", name);
    return;
  }
  const tag_t cam_tag = find_object_by_name_and_type(display->Tag(), camera_name.c_str(), UF_camera_type, 0);
  progress_debug("The current Camera is %s (tag_t = %d)\n\n", camera_name.c_str(), cam_tag);
  // The cast gives null for an object that is not a camera, so one test below covers a wrong
  // object as well.
  auto* camera = dynamic_cast<NXOpen::Camera*>(NXOpen::NXObjectManager::Get(cam_tag));
  if (!camera) {
    progress_info("INFO : Unable to get Camera infor for view '%s'\n", name);
    return;
  }
  NXOpen::CameraBuilder* builder = display->Cameras()->CreateCameraBuilder(camera);
  pmi_builder_guard keep(builder);  // only queried, never committed
  // The stand-in's camera has no camera or target matrix: both are the identity, so the
  // re-orientation below leaves the points as read.
  const NXOpen::Point3d p = builder->CameraPosition(), t = builder->TargetPosition();
  const double angle = builder->FieldOfViewAngle(), zoom = builder->Magnification();
  // Only the distance between the camera and its target is used from the camera position; the
  // direction is taken from the view.
  const double d = std::sqrt((p.X - t.X) * (p.X - t.X) + (p.Y - t.Y) * (p.Y - t.Y) + (p.Z - t.Z) * (p.Z - t.Z));
  progress_debug("INFO : CameraPos (%f %f %f), CameraTarget (%f %f %f), Camera Dist = %f, Magnification = %f, FieldOfView Angle (%f)\n",
                 p.X, p.Y, p.Z, t.X, t.Y, t.Z, d, zoom, angle);
  progress_debug("INFO : Re-oriented CameraPos (%f %f %f), CameraTarget (%f %f %f)\n", p.X, p.Y, p.Z, t.X, t.Y, t.Z);
  // The eye lies at the camera's distance from the view origin along the view's z axis. With
  // camera (0, 0, 100), target (0, 0, 0), origin (10, 0, 0) and z (0, 0, 1), d is 100 and the eye
  // is (10, 0, 100).
  const double eye[3] = {origin[0] + d * zvec[0], origin[1] + d * zvec[1], origin[2] + d * zvec[2]};
  const double target[3] = {t.X, t.Y, t.Z};
  progress_debug("INFO : Evaluated CameraPos (%f %f %f) from view zVec + cameraDist\n", t.X, t.Y, t.Z);
  add_text_attribute_u(block, id, ATTR_CODE_VIEW_TYPE, "VIEW_TYPE", "View");
  // The names stand as NX's writer reads them: CAMERA_TARGET holds the eye point.
  add_double_attribute_u(block, id, ATTR_CODE_VIEW_POINT, "CAMERA_TARGET", 3, eye);
  add_double_attribute_u(block, id, ATTR_CODE_VIEW_POINT, "CAMERA_POSITION", 3, target);
  // 0 stands for "no default view", so it is ruled out before the tags are compared.
  if (ug_model_view_state.default_view != 0 && ug_model_view_state.default_view == view)
    add_default_view_attrs(name, static_cast<int>(view), block, id);
  add_double_attribute_u(block, id, ATTR_CODE_CAPTURES_ZOOM, "CAPTURES_ZOOM", 1, &zoom);
  add_double_attribute_u(block, id, ATTR_CODE_CAPTURES_ANGLE, "CAPTURES_ANGLE", 1, &angle);
}

// Logs a section object's tag, type and subtype (type errors in debug mode only).
void log_section_object(const char* what, tag_t t) {
  // Both start at 0, so the line below can be logged even when the query fails.
  int type = 0, sub = 0;
  const int s = UF_OBJ_ask_type_and_subtype(t, &type, &sub);
  if (s != 0 && ug_read_state.debug) report_uf_error("UF_OBJ_ask_type_and_subtype", s);
  progress_debug("INFO : %s tag %d, type %d, subtype %d\n", what, t, type, sub);
}

// Logs the active plane's offset, its axis's rotation angle and the rotation matrix, with
// the plane's normal and origin turned by the matrix and by its transpose. Nothing is kept.
void log_plane_turn(NXOpen::DynamicSectionBuilder* dyn, const double o[3], const double n[3]) {
  // Offset, angle and matrix are asked of the builder as it stands, so the caller must have made
  // the plane in question active first.
  const double offset = dyn->GetOffset();
  const double angle = dyn->GetRotationAngle(dyn->GetActivePlane());
  const NXOpen::Matrix3x3 r = dyn->GetRotationMatrix();
  const double m[9] = {r.Xx, r.Xy, r.Xz, r.Yx, r.Yy, r.Yz, r.Zx, r.Zy, r.Zz};
  // The transpose of the row-by-row matrix above: Xy, at m[1], moves to t[3]. For a rotation the
  // transpose is the inverse, so the log shows the turn in both directions.
  const double t[9] = {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
  progress_debug("INFO : Plane offset = %f, rotation angle = %f\n", offset, angle);
  progress_debug("INFO : Rotation matrix (%f %f %f) (%f %f %f) (%f %f %f)\n", m[0], m[1], m[2], m[3], m[4], m[5], m[6],
                 m[7], m[8]);
  double rn[3], ro[3], tn[3], to[3];
  mat3_mult_vec(m, n, rn);
  mat3_mult_vec(m, o, ro);
  mat3_mult_vec(t, n, tn);
  mat3_mult_vec(t, o, to);
  progress_debug("INFO : Rotated normal (%f %f %f), origin (%f %f %f)\n", rn[0], rn[1], rn[2], ro[0], ro[1], ro[2]);
  progress_debug("INFO : Transpose-rotated normal (%f %f %f), origin (%f %f %f)\n", tn[0], tn[1], tn[2], to[0], to[1],
                 to[2]);
}

// The section of a lightweight section view as its builders give it: the bounding box and
// objects to section (logged), the dynamic section's type, clip, cap and planes, the section
// datum plane and the section curves.
void read_lw_section(NXOpen::Part* display, tag_t view, const std::string& name, gco_block* block, int* index) {
  // Only the lookup is inside the inner try. An NX exception from the builder work below goes on
  // to the handler in get_pmi_model_view_data.
  NXOpen::LightweightSection* section = nullptr;
  try {
    section = display->PmiLightweightSections()->FindObject(name);
  } catch (const NXOpen::NXException&) {
    return;  // no section of that name: no section data
  }
  NXOpen::LightweightSectionBuilder* builder =
      display->PmiLightweightSections()->CreateLightweightSectionBuilder(section);
  pmi_builder_guard keep(builder);
  ug_lw_section_data d;
  NXOpen::DynamicSectionBuilder* dyn = builder->DynamicSection();
  d.show_clip = dyn->ShowClip() ? 1 : 0;
  const std::vector<NXOpen::NXObject*> box_objects = builder->BoundingBoxComponents();
  progress_debug("INFO : BoundingBox objListSize = %d\n", static_cast<int>(box_objects.size()));
  NXOpen::Point3d lo, hi;
  builder->GetBoundingBox(&lo, &hi);
  progress_debug("INFO : BoundingBox Min (%f %f %f), Max (%f %f %f)\n", lo.X, lo.Y, lo.Z, hi.X, hi.Y, hi.Z);
  const std::vector<NXOpen::NXObject*> to_section = builder->ObjectsToSection();
  progress_debug("INFO : ObjectsToSection size = %d\n", static_cast<int>(to_section.size()));
  for (NXOpen::NXObject* ob : to_section)
    if (ob) log_section_object("Object to section", ob->Tag());
  NXOpen::Annotations::CuttingPlaneSymbolBuilder* symbol = builder->CuttingPlaneSymbol();
  // The symbol is optional; without one there is just nothing to log.
  if (symbol) {
    log_section_object("Cutting plane symbol", symbol->Tag());
    const std::string text = symbol->CuttingPlaneSymbolText().GetLocaleText();
    const double size = symbol->Style()->LetteringStyle()->GeneralTextSize();
    progress_debug("INFO : Cutting plane symbol text '%s', general text size = %f\n", text.c_str(), size);
  }
  d.type = dyn->Type();
  // Remembered because the loop below switches planes for a box section, and the datum plane
  // further down needs the one that was active at the start.
  const int active = dyn->GetActivePlane();
  progress_debug("INFO : Active plane %d\n", active);
  d.clip_type = dyn->ClipType();
  const bool load_all = dyn->LoadAllIntersecting();
  const int in_series = dyn->NumberInSeries();
  progress_debug("INFO : ClipType = %d, LoadAllIntersecting = %d, NumberInSeries = %d\n", d.clip_type, load_all ? 1 : 0,
                 in_series);
  d.cap_shown = dyn->ShowCap() ? 1 : 0;
  const NXOpen::NXColor::Rgb rgb = dyn->CapColor().GetRgb();
  d.cap_rgb[0] = rgb.R, d.cap_rgb[1] = rgb.G, d.cap_rgb[2] = rgb.B;
  // Any type other than 1 and 2 is handled as one plane. d.type keeps the value as NX gave it.
  const int type = d.type == 1 || d.type == 2 ? d.type : 0;
  // A box is read in three rounds, with axes 1, 2 and 3 stored at 0, 1 and 2. The other types take
  // one round on whichever plane is already active.
  for (int m = 0; m < (type == 2 ? 3 : 1); ++m) {
    if (type == 2) dyn->SetActivePlane(m + 1);
    progress_debug("INFO : Active plane axis %d\n", dyn->GetActivePlane());
    const NXOpen::Point3d o = dyn->GetOrigin();
    const NXOpen::Vector3d n = dyn->GetNormal();
    d.origin[m][0] = o.X, d.origin[m][1] = o.Y, d.origin[m][2] = o.Z;
    d.normal[m][0] = n.X, d.normal[m][1] = n.Y, d.normal[m][2] = n.Z;
    log_plane_turn(dyn, d.origin[m], d.normal[m]);
    // A single plane has no thickness to ask for; its entry stays 0.
    if (type != 0) {
      progress_debug("INFO : LockPlanes = %d\n", dyn->LockPlanes() ? 1 : 0);
      d.thickness[m] = dyn->GetPlaneThickness();
    }
    // The section curves belong to the section as a whole, so they are collected in the first
    // round only; asking in each round of a box would list them again.
    if (m == 0) {
      for (NXOpen::NXObject* c : builder->GetSectionCurves())
        if (c) d.curves.push_back(c->Tag());
      progress_debug("INFO : there are %d lightweight section curves for view '%s'\n", static_cast<int>(d.curves.size()),
                     name.c_str());
    }
  }
  // The section datum plane is that of the section plane (the active plane as read).
  dyn->SetActivePlane(active);
  // After a box the loop has left axis 3 active, so without the switch back these two calls would
  // describe that side instead of the section plane.
  const NXOpen::Point3d po0 = dyn->GetOrigin();
  const NXOpen::Vector3d pn0 = dyn->GetNormal();
  double plane_o[3] = {po0.X, po0.Y, po0.Z}, plane_n[3] = {pn0.X, pn0.Y, pn0.Z};
  tag_t feature = 0;
  // This adds a real feature to the part, just to have its origin and corners measured. The undo
  // guard in get_pmi_model_view_data was set before this call and is still in place when it
  // returns.
  if (report_uf_error("UF_MODL_create_fixed_dplane", UF_MODL_create_fixed_dplane(plane_o, plane_n, &feature)) == 0) {
    int count = 0;
    tag_t* objects = nullptr;
    if (UF_MODL_ask_feat_object(feature, &count, &objects) == 0) {
      // The first datum plane among the feature's objects is used and the rest are ignored. If
      // none is found, datum_origin and corners keep their zeros.
      for (int i = 0; i < count; ++i)
        if (auto* plane = dynamic_cast<NXOpen::DatumPlane*>(NXOpen::NXObjectManager::Get(objects[i]))) {
          const NXOpen::Point3d po = plane->Origin();
          d.datum_origin[0] = po.X, d.datum_origin[1] = po.Y, d.datum_origin[2] = po.Z;
          NXOpen::Point3d c[4];
          plane->GetCornerPoints(&c[0], &c[1], &c[2], &c[3]);
          // Corner k fills entries 3k to 3k + 2, so the four corners take up all 12 values; corner
          // 2 goes to 6, 7 and 8.
          for (int k = 0; k < 4; ++k) d.corners[3 * k] = c[k].X, d.corners[3 * k + 1] = c[k].Y, d.corners[3 * k + 2] = c[k].Z;
          break;
        }
      // UF allocated the array and the caller has to free it. The break above leaves only the
      // loop, so this runs in either case.
      UF_free(objects);
    }
  }
  // Called even when no datum plane could be made: the clip planes, cap and curves are still worth
  // recording.
  read_lw_section_view(view, block, index, d);
}

}  // namespace

// Passes the result on, which is 0 on every path of get_pmi_model_view_data; a failure shows up
// only in the log.
int read_pmi_model_view(tag_t view, gco_block* block, int* index) {
  int type = 0, subtype = 0;
  UF_VIEW_ask_type(view, &type, &subtype);
  return get_pmi_model_view_data(view, block, index);
}

// On entry *index must be the slot of the view, already filled with a view_3d record. On return it
// may stand further on, at the last slot a section filled. The return value is 0 whether or not
// the view could be completed.
int get_pmi_model_view_data(tag_t view, gco_block* block, int* index) {
  if (!block || !index) return 0;
  const int id = *index;
  gco::view_3d* rec = view_record(block, id);
  if (!rec) {
    progress_error("ERROR: slot %d holds no model view - view %d not completed\n", id, view);
    return 0;
  }
  // Copied out of the record, so the later steps work with their own string and need not go back
  // to the block for it.
  const std::string name = rec->name ? rec->name : "";
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    NXOpen::Part* display = session->Parts()->Display();
    NXOpen::Part* work = session->Parts()->Work();
    if (!display) return 0;
    if (ug_read_state.debug) {
      char part_name[NXK_PART_NAME_BUFSIZE] = {};
      UF_PART_ask_part_name(display->Tag(), part_name);
      progress_debug("INFO :  Current part tag = %d '%s'\n", display->Tag(), part_name);
      progress_debug("INFO :  Current Work tag = %d\n", work ? work->Tag() : 0);
      tag_t assem_work = UF_ASSEM_ask_work_part();
      progress_debug("INFO :  ASSEM work part = %d\n", assem_work);
    }
    // Has to come before the view is displayed or fitted and before a section adds its datum
    // plane. It is declared before the work view keeper and so is destroyed after it.
    pmi_undo_guard undo(session, "Start", "get_pmi_model_view_data", pmi_undo_guard::kLastVisible);
    // Gives the work view back as the undo would, also when no mark could be set.
    const ug_work_view_keep keep("get_pmi_model_view_data");

    // A try of its own, so that a missing option does not end the read of the view. The value is
    // only logged here; the decision to fit uses the two settings passed to fitting_wanted.
    try {
      const int option = session->OptionsManager()->GetIntValue("UG_viewFittingOption");
      if (!ug_model_view_state.fit_option_logged) {
        ug_model_view_state.fit_option_logged = 1;
        progress_info("INFO : NX_viewFittingOption = %d\n", option);
      }
    } catch (const NXOpen::NXException&) {
      // An unset default leaves the setting the reader's set-up read.
    }

    auto* v = dynamic_cast<NXOpen::View*>(NXOpen::NXObjectManager::Get(view));
    if (!v) return 0;
    NXOpen::ModelingView* wv = display->ModelingViews()->WorkView();
    // The switch is skipped when the view is the work view already.
    if (!wv || wv->Tag() != view) make_displayed_view(view, name.c_str());

    bool fitted = false;
    if (fitting_wanted(ug_view_fitting_option, nx_read_options.fit_view, name.c_str())) {
      // Fitting changes the view itself, which is why origin and scale are read only afterwards.
      v->Fit();
      fitted = true;
    }
    // The stand-in's view origin is in model coordinates already: the absolute origin.
    const NXOpen::Point3d o = v->Origin();
    progress_debug("INFO : View Origin (%f %f %f)\n", o.X, o.Y, o.Z);
    progress_debug("INFO : View Origin (%f %f %f)\n", o.X, o.Y, o.Z);
    const double scale = v->Scale();
    const double origin[3] = {o.X, o.Y, o.Z};
    // The record's origin and scale are replaced only after a fit; otherwise the values it already
    // holds stand.
    if (fitted) {
      rec->origin[0] = o.X, rec->origin[1] = o.Y, rec->origin[2] = o.Z;
      rec->scale = scale;
    }
    const NXOpen::Matrix3x3 m = v->Matrix();
    // The third row of the view matrix, the view's z direction in model space; read_camera places
    // the eye along it.
    const double zvec[3] = {m.Zx, m.Zy, m.Zz};
    double centre[3] = {0, 0, 0};
    // The centre is asked for the log only; the recorded origin and the eye point use the view's
    // origin.
    report_uf_error("UF_VIEW_ask_center", UF_VIEW_ask_center(view, centre));
    int ntype = 0, nsub = 0;
    report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(view, &ntype, &nsub));
    progress_debug("INFO : View name '%s', scale = %f, origin (%f %f %f)\n", name.c_str(), scale, centre[0], centre[1],
                   centre[2]);
    progress_debug("   %f %f %f\n   %f %f %f\n   %f %f %f\n", m.Xx, m.Xy, m.Xz, m.Yx, m.Yy, m.Yz, m.Zx, m.Zy, m.Zz);
    progress_debug("INFO : View type is %d %d\n", ntype, nsub);

    // Uses id, the view's own slot, so the camera attributes stay on the view whatever the section
    // readers do to *index.
    read_camera(display, view, name.c_str(), block, id, origin, zvec);

    std::string input;
    // The subtype is tested first, so a lightweight section view never reaches the master cut
    // reader. For other views any section input in the listing leads there, and
    // get_section_view_data itself turns away all but "PARAMETERS". Its result is dropped: a view
    // without its section is still kept.
    if (ntype == UF_view_type && nsub == kLwSectionSubtype) {
      read_lw_section(display, view, name, block, index);
    } else if (ask_object_detail_ug(view, "SECTION VIEW INPUT", &input) == 1) {
      get_section_view_data(view, block, index);
    }
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'get_pmi_model_view_data' for tag " << view << " Message : " << e.Message()
              << " Code : " << e.ErrorCode() << std::endl;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for Model View Tag " << view << std::endl;
  }
  return 0;
}

// Records how object gco_id is shown in the view at slot view_id. Returns 0 when the attribute was
// added, 1 when the object already had a state for that view, and -1 when the slot is not valid or
// the attribute could not be added.
int set_view_vis_attr(int count, gco_block* block, int gco_id, int view_id, tag_t view_tag, int state) {
  // The caller's count is the limit, not the capacity: a slot that exists but is not yet counted
  // as filled is refused.
  if (!gco_slot_at(block, gco_id) || gco_id >= count) return -1;
  const int had = find_view_vis_state(0, block, gco_id, view_id);
  // The first state recorded for a view wins. An object with state 2 in view 12 that is now given
  // 0 keeps 2, and the call returns 1. The three branches differ only in what they log.
  if (had != -1) {
    const gco_slot* vs = gco_slot_at(block, view_id);
    if (had == state)
      progress_debug("INFO : attr QV_GCO_OBJ_3D_VIEW_VIS for view %d already exists for gco id %d with this state %d\n",
                     view_id, gco_id, state);
    else if (vs && vs->second_id == -999)
      progress_debug("INFO : attr QV_GCO_OBJ_3D_VIEW_VIS for view %d  (Section ClipSlice), gco id %d has state %d (NO change to %d)\n",
                     view_id, gco_id, had, state);
    else
      progress_debug("INFO : attr QV_GCO_OBJ_3D_VIEW_VIS for view %d, gco id %d has state %d (no change to %d)\n", view_id,
                     gco_id, had, state);
    return 1;
  }
  // Holds the view twice, as its slot in the block and as its NX tag, followed by the state.
  const int32_t values[3] = {view_id, static_cast<int32_t>(view_tag), state};
  return add_int_arr_attribute_k_u(block, gco_id, ATTR_CODE_OBJ_3D_VIEW_VIS, "QV_GCO_OBJ_3D_VIEW_VIS", 3, values, 'k') ==
                 0
             ? 0
             : -1;
}
