/*
 * Compares the axes of a PMI annotation with those of each view that shows it, and records whether
 * it is flipped, matching or oblique there, with a corrected matrix for a flipped one. Both public
 * checks run one shared routine that throws on NX trouble; they catch, report and hand back empty
 * results. The comparison also changes the session, since a flipped view can be made the work
 * view. The remaining probes ask NX single questions about origin, reference value or weld type,
 * and the box probe strokes into a scratch slot while guards hold a global read option off.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/vector_algebra.h"
#include "geometry/transforms/transform_solids.h"
#include "platform/nxopen/nxopen_annotations.h"
#include "platform/nxopen/nxopen_pmi.h"
#include "platform/nxopen/nxopen_views.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_views.h"

namespace {

// Row angles beyond this quarter turn mark an axis as pointing the wrong way.
constexpr double k_half_pi = std::numbers::pi / 2;

// Written once per run, one per check.
bool g_tol_written = false;
bool g_tol2_written = false;

// Rows are the X, Y and Z axes; iso is set as soon as one of them is oblique.
struct classified {
  bool iso = false;
  bool row[3] = {false, false, false};  // oblique rows
};

// An element counts as aligned when its size is within t of 0 or of 1. With t = 0.2, 0.866 passes
// (0.134 from 1) and 0.5 does not.
bool aligned(double m, double t) { return std::fabs(m) < t || std::fabs(1.0 - std::fabs(m)) < t; }

// A single element that is not aligned makes its whole row oblique. A turn of 30 degrees about X
// with t = 0.2 leaves row 0 straight and makes rows 1 and 2 oblique, because both hold a 0.5.
classified classify(const double m[9], double t) {
  classified c;
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k)
      if (!aligned(m[3 * r + k], t)) c.row[r] = true;
    if (c.row[r]) c.iso = true;
  }
  return c;
}

// d[j] is the angle between axis j of the annotation and the same axis of the view, so the two
// matrices must list their axes in the same order.
void row_angles(const double a[9], const double v[9], double d[3]) {
  for (int j = 0; j < 3; ++j) d[j] = vec_angle(a + 3 * j, v + 3 * j);
}

// Puts the NX members in the row order that the rest of the code indexes as 3 * row + column.
void to_rows(const NXOpen::Matrix3x3& m, double out[9]) {
  const double v[9] = {m.Xx, m.Xy, m.Xz, m.Yx, m.Yy, m.Yz, m.Zx, m.Zy, m.Zz};
  for (int i = 0; i < 9; ++i) out[i] = v[i];
}

void log_rows(const double m[9], const char* fmt) {
  for (int r = 0; r < 3; ++r) progress_debug(fmt, m[3 * r], m[3 * r + 1], m[3 * r + 2]);
}

const char* k_sep = "INFO : ----------------------------------------------------------\n";

// The environment is read on every call, but the line is logged only until *written is set. Text
// that is not a number makes atof give 0, and with 0 no element counts as aligned.
double view_tolerance(bool* written) {
  double t = 0.5;
  if (const char* e = std::getenv("QV_VIEW_MATRIX_TOL")) t = std::atof(e);
  if (!*written) {
    progress_info("INFO : Tol used for deciding flip = %f\n", t);
    *written = true;
  }
  return t;
}

// The check of both variants; `base` is null for the plain one.
int orient_in_views(tag_t tag, double a[9], std::vector<PMI_view_struct>* views, int* count,
                    const double* base) {
  // A non-null base selects the dimension variant, which has its own log flag and may turn a in
  // place.
  const bool second = base != nullptr;
  const double t = view_tolerance(second ? &g_tol2_written : &g_tol_written);
  NXOpen::Session* session = NXOpen::Session::GetSession();
  NXOpen::Part* display = session->Parts()->Display();
  // Throwing sends this case through the callers' NX exception path, which empties the outputs and
  // returns 0.
  if (!display) throw NXOpen::NXException(NXK_ERR_NO_PART);
  NXOpen::ModelingView* work = display->ModelingViews()->WorkView();
  const tag_t w_tag = work->Tag();
  const std::string w_name = work->Name().GetLocaleText();
  tag_t uf_work = 0;
  report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&uf_work));
  if (!second) {
    double angles[3] = {0, 0, 0};
    matrix_to_rot_angles(a, angles);
    progress_debug("INFO : Ann matrix rot angles = %f %f %f\n", angles[0], angles[1], angles[2]);
  }
  // The annotation is classified once at the full tolerance, whereas each view is classified again
  // at the tolerance of the current pass.
  const classified ac = classify(a, t);

  auto* ann = dynamic_cast<NXOpen::Annotations::Annotation*>(NXOpen::NXObjectManager::Get(tag));
  if (!ann) throw NXOpen::NXException(NXK_ERR_WRONG_TYPE);
  const std::vector<NXOpen::View*> list = ann->GetViews();
  const int n = static_cast<int>(list.size());
  *count = n;
  if (n == 0) return 0;
  // With several views the tolerance grows in three steps, and the search ends after the first
  // pass that finds a flip. From 0.5 the steps are 0.167, 0.333 and 0.5; a single view is tried at
  // 0.5 only.
  const int passes = n == 1 ? 1 : 3;
  // Filled locally and moved to the caller at the end, so a throw part way leaves the caller's
  // list empty.
  std::vector<PMI_view_struct> recs;
  try {
    recs.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    progress_error("Error: malloc'ing PMI_view_struct for PMI tag %d\n", static_cast<int>(tag));
    *count = 0;
    return -1;
  }
  int flips = 0;
  for (int p = 0; p < passes && flips == 0; ++p) {
    const double tp = (p + 1) * t / passes;
    for (int m = 0; m < n; ++m) {
      // Each pass writes the record anew, so the result is that of the last pass run.
      PMI_view_struct& r = recs[static_cast<size_t>(m)];
      NXOpen::View* view = list[static_cast<size_t>(m)];
      r.view_name = view->Name().GetLocaleText();
      r.view_tag = view->Tag();
      double v[9];
      to_rows(view->Matrix(), v);
      for (int i = 0; i < 9; ++i) r.view_matrix[i] = v[i];
      progress_debug("INFO : Ann Tag %d is in view '%s'\n", static_cast<int>(tag), r.view_name.c_str());
      progress_debug("INFO : View Matrix is\n");
      log_rows(v, "%f %f %f\n");
      if (second) {
        progress_debug("INFO :  aMatrix\n");
        log_rows(a, "%f %f %f \n");
      } else {
        double angles[3] = {0, 0, 0};
        matrix_to_rot_angles(v, angles);
        progress_debug("INFO : View matrix rot angles = %f %f %f\n", angles[0], angles[1], angles[2]);
      }
      double d[3];
      row_angles(a, v, d);
      progress_debug("%s", k_sep);
      progress_debug("INFO : Orig Ann-View '%s' Vector angle diff (X Y Z) = %f %f %f\n",
                     r.view_name.c_str(), d[0], d[1], d[2]);
      progress_debug("%s", k_sep);
      if (second) {
        // Both products, the base turn applied before and after a, are logged for comparison; only
        // ra can be written back to a.
        double rz[9], ra[9], ar[9], e[3];
        make_z_rotation_matrix(*base, rz);
        mat3_multiply(rz, a, ra);
        progress_debug("INFO : base_angle x aMatrix\n");
        log_rows(ra, "%f %f %f \n");
        row_angles(ra, v, e);
        progress_debug("%s", k_sep);
        progress_debug("INFO : Rot Ann-View Vector angle diff (X Y Z) = %f %f %f\n", e[0], e[1], e[2]);
        progress_debug("%s", k_sep);
        mat3_multiply(a, rz, ar);
        progress_debug("INFO : aMatrix x base_angle\n");
        log_rows(ar, "%f %f %f \n");
        row_angles(ar, v, e);
        progress_debug("%s", k_sep);
        progress_debug("INFO : Ann Rot-View Vector angle diff (X Y Z) = %f %f %f\n", e[0], e[1], e[2]);
        progress_debug("%s", k_sep);
        // Limited to the first view of the first pass, because a keeps the turn and any further
        // round would add it again.
        if (p == 0 && m == 0 && std::fabs(*base) > 0.001) {
          progress_debug("INFO : Applying base_angle rot to aMatrix\n");
          for (int i = 0; i < 9; ++i) a[i] = ra[i];
        }
      }
      // A view element of 0.7 is oblique at 0.167, being 0.3 away from 1, but counts as aligned at
      // 0.333.
      const classified vc = classify(v, tp);
      progress_debug("INFO : ann_iso = %d (%d %d %d), View iso = %d (%d %d %d)\n", ac.iso,
                     ac.row[0], ac.row[1], ac.row[2], vc.iso, vc.row[0], vc.row[1], vc.row[2]);
      int status;
      if (ac.iso || vc.iso) {
        status = PMI_VIEW_ISO;
        progress_debug("\n");
        // Only the annotation is oblique here. It stays iso when both its X and Y rows are
        // oblique; one straight row among them makes it a candidate for a flip.
        if (!vc.iso) {
          if (!ac.row[0] || !ac.row[1]) status = PMI_VIEW_FLIPPED;
        } else if (!ac.iso) {
          // Only the view is oblique here, and the same test is made on its rows. When both X and
          // Y are oblique, a lone view is still a candidate if either axis is more than a quarter
          // turn off. When annotation and view are both oblique, the status stays iso.
          if (!vc.row[0] || !vc.row[1]) {
            status = PMI_VIEW_FLIPPED;
          } else if (n == 1) {
            row_angles(a, v, d);
            if (std::fabs(d[0]) > k_half_pi || std::fabs(d[1]) > k_half_pi) status = PMI_VIEW_FLIPPED;
          }
        }
      } else {
        // The 0 or 1 returned is used directly as PMI_VIEW_FLIPPED or PMI_VIEW_OK, so those
        // constants must keep these values.
        status = matrices_match(a, v, tp);
      }
      // So far this is only a candidate. Annotation axes more than a quarter turn from the view's
      // are reversed, and the flip stands only if that changed the matrix beyond tp. An annotation
      // along the model axes in a view turned 80 degrees about Z fails the match (1 against
      // 0.174), but no axis is reversed, so it ends as ok. In a view turned 180 degrees, X and Y
      // are reversed, 1 differs from -1 by 2, and it stays flipped.
      if (status == PMI_VIEW_FLIPPED) {
        // Measured again because a may have been turned by the base angle since d was first
        // filled.
        row_angles(a, v, d);
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k)
            r.view_matrix[3 * j + k] = std::fabs(d[j]) > k_half_pi ? -a[3 * j + k] : a[3 * j + k];
        status = matrices_match(a, r.view_matrix, tp);
        if (status == PMI_VIEW_FLIPPED) ++flips;
        progress_debug("INFO : Current work view (Tag %d) is '%s'\n", static_cast<int>(w_tag), w_name.c_str());
      }
      r.orient_status = status;
      // w_tag is the work view at entry, so that view is never brought in by this branch, even
      // after another has replaced it.
      if (status == PMI_VIEW_FLIPPED && flips > 0 && r.view_tag != w_tag) {
        NXOpen::Layout* layout = display->Layouts()->Current();
        progress_debug("INFO : Current View Layout '%s'\n", layout->Name().GetLocaleText());
        // Asked afresh, since an earlier flipped view may already have taken the place of the work
        // view read at entry.
        NXOpen::ModelingView* present = display->ModelingViews()->WorkView();
        progress_debug("INFO : Current work view (Tag %d) is '%s'\n", static_cast<int>(present->Tag()),
                       present->Name().GetLocaleText());
        NXOpen::ModelingView* next = display->ModelingViews()->FindObject(r.view_name);
        layout->ReplaceView(present, next, false);
        NXOpen::ModelingView* now = display->ModelingViews()->WorkView();
        progress_debug("INFO : New work view (Tag %d) is '%s'\n", static_cast<int>(now->Tag()),
                       now->Name().GetLocaleText());
      }
    }
  }
  *views = std::move(recs);
  return 0;
}

// The PMI pcurves switch off for a scope, restored when it ends.
struct pcurves_off {
  // Holds the caller's setting, which need not have been on, so the destructor puts back exactly
  // what was there.
  int saved;
  pcurves_off() : saved(nx_read_options.pmi_pcurves) { nx_read_options.pmi_pcurves = 0; }
  ~pcurves_off() { nx_read_options.pmi_pcurves = saved; }
  pcurves_off(const pcurves_off&) = delete;
  pcurves_off& operator=(const pcurves_off&) = delete;
};

// A scratch slot, released when the scope ends.
struct scratch_slot {
  // An array of one, because the strokers and delete_gco_entity take a slot array with an index;
  // index 0 is the one in use.
  gco_slot slot[1];
  scratch_slot() {
    slot[0].id = -1;
    slot[0].second_id = -1;
    slot[0].header = create_entity_header(600, GCO_DIMENSION2, 0, 'm', 'y', 'y', 'n');
  }
  ~scratch_slot() { delete_gco_entity(slot, 0); }
  scratch_slot(const scratch_slot&) = delete;
  scratch_slot& operator=(const scratch_slot&) = delete;
};

}  // namespace

// The comparison is written as a negated "<=" so that a NaN element counts as a mismatch.
int matrices_match(const double a[9], const double b[9], double tol) {
  for (int i = 0; i < 9; ++i)
    if (!(std::fabs(a[i] - b[i]) <= tol)) return 0;
  return 1;
}

// Works on a copy because the shared routine takes a writable matrix; with a null base it does not
// write to it.
int check_pmi_orient_in_views(tag_t tag, const double a[9], std::vector<PMI_view_struct>* views,
                              int* count) {
  *count = 0;
  views->clear();
  double m[9];
  for (int i = 0; i < 9; ++i) m[i] = a[i];
  try {
    return orient_in_views(tag, m, views, count, nullptr);
  } catch (const NXOpen::NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thrown in 'check_pmi_orient_in_views' for tag ", tag, e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thrown for PMI Tag ", tag);
  }
  // The count is set before the views are examined, so after a throw it has to be cleared along
  // with the list.
  views->clear();
  *count = 0;
  return 0;
}

// Passes the caller's matrix itself, so the caller sees a turned by the base angle afterwards.
int check_pmi_orient_in_views2(tag_t tag, double a[9], std::vector<PMI_view_struct>* views,
                               int* count, double base_angle) {
  *count = 0;
  views->clear();
  try {
    return orient_in_views(tag, a, views, count, &base_angle);
  } catch (const NXOpen::NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thown in 'check_pmi_orient_in_views2' for tag ", tag, e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thown for PMI Tag ", tag);
  }
  views->clear();
  *count = 0;
  return 0;
}

// Any type other than the drafting entity type goes to dim_stroke, so the caller must rule out
// further types first, as check_pmi_aligned_origin does.
int stroke_offset_annotation_box(tag_t offset, int type, int subtype, double box[8],
                                 pmi_stroke_fn aid_stroke, pmi_stroke_fn dim_stroke) {
  pcurves_off off;
  scratch_slot scratch;
  int index = 0;
  const int st = type == UF_drafting_entity_type ? aid_stroke(offset, subtype, scratch.slot, &index)
                                                 : dim_stroke(offset, subtype, scratch.slot, &index);
  // Read into a local so that box keeps its old values unless the stroker returned 0, left a
  // record and stored extents.
  double found[8];
  if (st != 0 || !scratch.slot[0].record || get_dim_extents_attr(scratch.slot[0].attrs, found) != 1)
    return -1;
  for (int i = 0; i < 8; ++i) box[i] = found[i];
  return 0;
}

// The outputs are written together in one place, after every test has passed. Each early return
// and each caught exception leaves them alone and gives -1.
int check_pmi_aligned_origin(tag_t tag, tag_t* offset, int* position, double box[8]) {
  int result = -1;
  try {
    auto* ann = dynamic_cast<NXOpen::Annotations::Annotation*>(NXOpen::NXObjectManager::Get(tag));
    if (!ann) return -1;
    if (!ann->HasAssociativeOrigin()) return -1;
    NXOpen::Point3d at;
    const NXOpen::Annotations::AssociativeOriginData origin = ann->GetAssociativeOrigin(&at);
    const tag_t stacked = origin.OffsetAnnotation ? origin.OffsetAnnotation->Tag() : 0;
    if (stacked) progress_debug("INFO : offset Tag = %d\n", static_cast<int>(stacked));
    if (origin.OriginType != 8 || origin.AlignmentPosition != 1) return -1;
    int type = 0, subtype = 0;
    if (report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(stacked, &type, &subtype)) != 0)
      return -1;
    // Only these two types have a stroker to produce a box.
    if (type != UF_drafting_entity_type && type != UF_dimension_type) return -1;
    double found[8];
    if (stroke_offset_annotation_box(stacked, type, subtype, found, RD_drafting_aid2_stroke_UG,
                                     RD_dimension2_stroke_UG) == 0) {
      for (int i = 0; i < 8; ++i) box[i] = found[i];
      *offset = stacked;
      *position = origin.AlignmentPosition;
      result = 0;
    }
  } catch (const NXOpen::NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thown in 'check_pmi_aligned_origin' for tag ", tag, e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thown for PMI Tag ", tag);
  }
  return result;
}

// The flag is left as it was for a non-dimension, so the caller must set a default beforehand.
int check_dim_reference_type(tag_t tag, int* flag) {
  try {
    if (auto* dim = dynamic_cast<NXOpen::Annotations::Dimension*>(NXOpen::NXObjectManager::Get(tag))) {
      // Tolerance type 13 reads as a reference value too.
      const bool reference = dim->ReferenceDimensionFlag() || dim->ToleranceType() == 13;
      *flag = reference ? 1 : 0;
    }
  } catch (const NXOpen::NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thown in 'check_dim_reference_type' for tag ", tag, e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thown for PMI Tag ", tag);
  }
  return 0;
}

int is_weld_symbol(tag_t tag) {
  try {
    return dynamic_cast<NXOpen::Annotations::PmiLineWeld*>(NXOpen::NXObjectManager::Get(tag)) ? 1 : 0;
  } catch (const NXOpen::NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thrown in 'is_weld_symbol' for draft aid tag ", tag, e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thrown for draft aid Tag in 'is_weld_symbol'", tag);
  }
  return 0;
}

// Only the sub-type decides; the type is fetched with it but not tested, so the caller must
// already know that the tag is a drafting object.
int is_orientable_draft_aid(tag_t tag) {
  int type = 0, subtype = 0;
  if (report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(tag, &type, &subtype)) != 0)
    return 0;
  return subtype == 1 || subtype == 2 || subtype == 3 || subtype == 4 || subtype == 10 ? 1 : 0;
}

void reset_pmi_view_orient_state() {
  g_tol_written = false;
  g_tol2_written = false;
}
