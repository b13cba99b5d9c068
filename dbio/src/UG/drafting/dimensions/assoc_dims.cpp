/*
 * Turns a GCO dimension record into an associative NX dimension, through one entry for model space
 * and one for drawings. Both entries fill an assoc_run, choose the working record (the record
 * itself or an adjusted copy) and hand it to run_core. That resolves the datums into NX objects
 * one by one and, at the last usable datum, computes the text origin, sets the drafting
 * preferences, creates the dimension and adds its appended texts. The order matters: preferences
 * are set before creation, and appended texts need the tag of the finished dimension. A dimension
 * that NX creates but check_created_dim turns down is deleted again, and the caller gets a
 * negative or NX result code instead of a tag.
 */
#include "dbio/src/UG/drafting/dimensions/assoc_dims.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/appended_texts.h"
#include "dbio/src/UG/drafting/dimensions/assorted_dims_3d.h"
#include "dbio/src/UG/drafting/dimensions/dim_checks.h"
#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "dbio/src/UG/drafting/dimensions/dim_datums.h"
#include "dbio/src/UG/drafting/dimensions/dim_frames.h"
#include "dbio/src/UG/drafting/dimensions/dim_ordinates.h"
#include "dbio/src/UG/drafting/dimensions/dim_text_prepare.h"
#include "dbio/src/UG/drafting/dimensions/drafting_pref_names.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "dbio/src/UG/drafting/dimensions/text_rows.h"
#include "dbio/src/UG/drafting/drawings/ug_view_erase.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/drafting/ug_gdt_setup.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/assembly/ug_sub_parts.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf_drawings.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_types.h"
#include "platform/nxopen/uf_views.h"

namespace {

// Attribute code that marks a record whose step character widths were already adjusted, so that a
// second call on the same record does not adjust them again.
constexpr int kAdjustedCode = 5430101;
// Size of the per-datum arrays in assoc_run; run_core clamps the datum count to it before indexing
// them.
constexpr int kMaxObjects = 3;

// Ids listed in QV_NON_ASSOC_IDS. They are compared with the id stored in a slot, not with the
// slot's index in the block.
std::vector<int> non_assoc_ids;
// Set once the variable has been found and parsed. From then on a changed value goes unnoticed
// until reset_non_assoc_ids.
bool non_assoc_ids_read = false;

// Marks the whole run as having a write error; nothing here sets the status back, so one failed
// dimension is enough to leave it at 1.
void flag_error() { run_status.write_status = 1; }

bool diags() { return write_options.dim_diags != 0; }

// The range test lets callers pass -1 for "not found" and get null back instead of indexing
// outside the block.
const gco_slot* slot_at(gco_block* block, int slot_count, int id) {
  if (id < 0 || id >= slot_count) return nullptr;
  return gco_slot_at(block, id);
}

// The cast of the untyped record rests on the header type, so a slot of another type, or one
// without a header or record, gives null.
gco::dimension2* dim_of(gco_block* block, int slot_count, int gco_id) {
  const gco_slot* s = slot_at(block, slot_count, gco_id);
  if (!s || !s->header || s->header->type != GCO_DIMENSION2 || !s->record) return nullptr;
  return static_cast<gco::dimension2*>(s->record);
}

// The outcome of the deletion is reported but not returned; callers go on with their own result
// either way.
void delete_dim(tag_t tag, const char* what) { report_uf_error(what, UF_OBJ_delete_object(tag)); }

// Gives the other end of an end-point object: 1 becomes 2 and 2 becomes 1. 0 means there is no
// other end to try, as for an arc centre or a tangency.
int alt_modifier(const nx_drf_object& o) {
  if (o.object_assoc_type != UF_DRF_end_point) return 0;
  if (o.object_assoc_modifier == 1) return 2;
  if (o.object_assoc_modifier == 2) return 1;
  return 0;
}

// One call of either entry: the record worked on and what the drawing entry adds.
struct assoc_run {
  // Chooses between the two entries' rules throughout: how datums are looked up, which view they
  // get, where the text origin comes from and how strict the checks are.
  bool model = true;
  gco_block* block = nullptr;
  int slot_count = 0;
  // Index of the dimension's slot in the block, which differs from the id stored in that slot.
  int gco_id = 0;
  int drawing = -1;
  // Not owned by this struct: a copy belongs to the model entry's guard or to the drawing caller's
  // copy_holder.
  gco::dimension2* dim = nullptr;  // the working record
  bool framed = false;             // dim is the frame analysis' copy
  int frame_kind = 0;
  int frame_lines = 0;
  tag_t work_view = NULL_TAG;
  // Drawing entry.
  bool kwq = false;
  tag_t drawing_tag = NULL_TAG;
  int num_views = 0;
  // Lower left corner of the drawing's extents, subtracted from the text origin: a text at x = 120
  // with a minimum of 20 is placed at x = 100.
  double min_extent[2] = {0, 0};
  bool tol_adjust_on = false;
  double tol_adjust = 0.0;
  double tol_angle = 0.0;
  bool reapply_prefs = false;
  // Result of check_datum_views. -99 ends the linear tries; 1 makes a failed try that still left a
  // tag regenerate the preferences from it.
  int datum_views_rc = 0;
  // Datum objects.
  nx_drf_object objects[kMaxObjects];
  // Block indexes of the entities the datums refer to, -1 until find_datum_object has run for that
  // place.
  int entity[kMaxObjects] = {-1, -1, -1};
  // The entity's block index when it lies in the drawing realm ('d'), else -1.
  int drawing_datums[kMaxObjects] = {-1, -1, -1};
  int view_slot[kMaxObjects] = {-1, -1, -1};
};

// Step 2: the number of usable datums, or -1 when a datum cannot be attached.
int usable_datums(const gco::dimension2* d, int gco_id) {
  // Dropping a datum is possible just for the third of exactly three, which leaves the first two
  // to work with. A fault in another place, or in a record with four datums, gives -1.
  int usable = d->ndatum;
  for (int i = 0; i < d->ndatum; ++i) {
    const gco::dim_datum* dt = d->datum ? d->datum[i] : nullptr;
    if (!dt) return -1;
    const bool third = d->ndatum == 3 && i == 2;
    // run_core understands dim_point -1 to 2. A third datum outside that range is dropped for type
    // 8 and for linear sub-type 3; other dimensions fail here.
    if (dt->dim_point > 2 || dt->dim_point < -1) {
      progress_debug("<DIM_INFO> - param values exist for dim '%d'\n", gco_id);
      if (third && (d->dim_type == 8 || (d->dim_type == 0 && d->sub_type == 3))) usable = 2;
      else return -1;
    } else if (dt->he_id == -1 && dt->type == 2) {
      // For datum type 2 a missing entity is forgiven in type 8 alone, stricter than the next
      // branch, which drops a third datum of the other datum types whatever the dimension type.
      progress_debug("<DIM_INFO> - datum_he_id = -1 for dim '%d'\n", gco_id);
      if (third && d->dim_type == 8) usable = 2;
      else return -1;
    } else if (dt->he_id == -1) {
      if (third) usable = 2;
      else return -1;
    }
  }
  return usable;
}

// Step 1.3: the frame analysis' copy becomes the working record. [out] *copy.
void frame_copy(const gco::dimension2* d, gco::dimension2** copy, int* kind, int* lines) {
  *copy = nullptr;
  int leaders = 0, frames = 0, dim_lines = 0, others = 0;
  count_dim_graphics(d, &leaders, &frames, &dim_lines, &others);
  // A copy is made when there are appended texts, graphic frames and more than four frame
  // graphics; with exactly four the original record stays in use.
  if (count_appended_texts(d) <= 0 || frames <= 4 || count_graphic_frames(d) <= 0) return;
  gco::dimension2* c = nullptr;
  const int rc = adjust_dim_frames(d, &c, kind, lines, frames);
  if (rc != 0 || !c) {
    // The analysis may have allocated a record before it failed, so it is released here; *copy
    // stays null and the caller keeps the original.
    free_dimension2(&c);
    return;
  }
  progress_debug("<DEBUG> - Copy of dim after frame adjust\n");
  dump_gco_dimension2(c);
  *copy = c;
}

// Angles are in degrees. The model accepts either sense, so a dimension angle of 180 with a
// projection angle of -90 counts as horizontal; a drawing accepts 0 with 90 and nothing else.
bool horizontal_dir(const assoc_run& r) {
  const double a = r.dim->dim_angle, p = r.dim->proj_angle;
  if (r.model)
    return (std::fabs(a) < 1e-5 || std::fabs(std::fabs(a) - 180) < 1e-5) &&
           std::fabs(std::fabs(p) - 90) < 1e-5;
  return std::fabs(a) < 1e-5 && std::fabs(p - 90) < 1e-5;
}

// Counterpart of horizontal_dir: the model takes 90 or -90 with a projection of 0 or 180 of either
// sign, a drawing just 90 with 0.
bool vertical_dir(const assoc_run& r) {
  const double a = r.dim->dim_angle, p = r.dim->proj_angle;
  if (r.model)
    return std::fabs(std::fabs(a) - 90) < 1e-5 &&
           (std::fabs(p) < 1e-5 || std::fabs(std::fabs(p) - 180) < 1e-5);
  return std::fabs(a - 90) < 1e-5 && std::fabs(p) < 1e-5;
}

// Step 7: the linear tries. 0 with *tag, else the routine's result.
int linear_tries(assoc_run& r, const nx_drf_text* text, const double origin[3], tag_t* tag) {
  const gco::dimension2* d = r.dim;
  if (!r.model && r.kwq) {
    // With the variable at "2", a dimension of three lines that has gaps returns -2 before NX is
    // called; one of exactly two lines passes without the gap test.
    if (const char* v = std::getenv("QVL_MAX_NUM_DIM_LINE")) {
      int leaders = 0, frames = 0, lines = 0, others = 0;
      count_dim_graphics(d, &leaders, &frames, &lines, &others);
      if (lines > std::atoi(v)) {
        if (dim_line_has_gaps(d, lines)) {
          progress_debug("<DIM_INFO> - Split dim line (%d) with gaps ==> Assorted Part\n", lines);
          return -2;
        }
        progress_debug("<DIM_INFO> - Split dim line (%d) with NO gaps\n", lines);
      }
    }
    if (r.num_views > 0 && std::getenv("QV_MASTER_MODEL") &&
        !std::getenv("QV_ALLOW_ALL_DATUM_VIEWS")) {
      // Has to run before the tries are built, because they are copied from r.objects, which this
      // check is handed.
      r.datum_views_rc = check_datum_views(r.block, r.slot_count, r.drawing, r.entity, 2, r.objects);
      progress_debug("<DIM_INFO> - rc from 'check_datum_views' = %d\n", r.datum_views_rc);
      if (r.datum_views_rc == -99) return -99;
    }
  }
  const int sub = d->sub_type;
  if (sub < 0 || sub > 5) {
    progress_error("Error - Dim2 Linear sub-type undefined for dimension %d \n", r.gco_id);
    flag_error();
    return -1;
  }
  int kind = 0;
  if (sub == 3) {
    // For sub-type 3 the datum kind decides the call: 4 gives a parallel dimension, 3 a
    // perpendicular one with object a first, 5 a perpendicular one with b first. Kind 5 is
    // accepted in the model entry alone.
    kind = classify_linear_datums(r.block, r.slot_count, r.gco_id);
    if (kind != 3 && kind != 4 && !(kind == 5 && r.model)) {
      progress_error("Error - Dim2 Linear sub-type variable axis for dimension %d \n", r.gco_id);
      flag_error();
      return -1;
    }
  }
  // Eight is the exact upper bound: four combinations of ends, doubled by the swapped order for
  // sub-type 3.
  datum_try tries[8];
  const int n = build_linear_datum_tries(d, tries, r.objects);
  // Working copies that the tries overwrite; r.objects keeps the resolved datums until a try has
  // been accepted.
  nx_drf_object a = r.objects[0], b = r.objects[1];
  int invalid_perp = 0;
  const bool debug = ug_diagnostics_on() != 0;
  for (int i = 0; i < n; ++i) {
    apply_datum_try(i, tries, &a, &b);
    progress_debug("<DIM_INFO> - Datum objects - cycle_num = %d\n", i);
    print_datum_object_ug(&a);
    print_datum_object_ug(&b);
    // Cleared for each try, so that a tag from an earlier failure cannot be taken for this one's.
    tag_t made = NULL_TAG;
    int status = 0;
    int type = 0;
    const char* routine = "UF_DRF_create_parallel_dim";
    switch (sub) {
      case 0:
        routine = "UF_DRF_create_horizontal_dim";
        status = UF_DRF_create_horizontal_dim(&a, &b, text, origin, &made);
        break;
      case 1:
        if (diags() && b.object_tag == NULL_TAG)
          progress_error("<ERROR> - Dim %d has null 2nd object\n", r.gco_id);
        routine = "UF_DRF_create_vertical_dim";
        status = UF_DRF_create_vertical_dim(&a, &b, text, origin, &made);
        break;
      case 2:
        status = UF_DRF_create_parallel_dim(&a, &b, text, origin, &made);
        break;
      case 3:
        if (kind == 4) {
          status = UF_DRF_create_parallel_dim(&a, &b, text, origin, &made);
        } else {
          const nx_drf_object& first = kind == 3 ? a : b;
          routine = "UF_DRF_create_perpendicular_dim";
          // The first object of a perpendicular dimension must not be a point or a circle. When it
          // is, NX is not called and the next try may bring another object to the front, since
          // sub-type 3 also tries the swapped order.
          if (!check_perp_object_ug(3, first.object_tag, &type)) {
            progress_debug("Invalid first object (Tag %d) datum type (%d) for perp dim\n",
                           first.object_tag, type);
            continue;
          }
          status = kind == 3 ? UF_DRF_create_perpendicular_dim(&a, &b, text, origin, &made)
                             : UF_DRF_create_perpendicular_dim(&b, &a, text, origin, &made);
        }
        break;
      default:  // 4 and 5
        // Sub-types 4 and 5 do not fix the direction, so the record's angles choose: horizontal,
        // then vertical, and otherwise parallel for 5 or perpendicular for 4.
        if (horizontal_dir(r)) {
          routine = "UF_DRF_create_horizontal_dim";
          status = UF_DRF_create_horizontal_dim(&a, &b, text, origin, &made);
        } else if (vertical_dir(r)) {
          routine = "UF_DRF_create_vertical_dim";
          status = UF_DRF_create_vertical_dim(&a, &b, text, origin, &made);
        } else if (sub == 5) {
          status = UF_DRF_create_parallel_dim(&a, &b, text, origin, &made);
        } else {
          routine = "UF_DRF_create_perpendicular_dim";
          if (!check_perp_object_ug(3, a.object_tag, &type)) {
            progress_debug("Invalid first Object (Tag %d) datum type (%d) for perp dim\n",
                           a.object_tag, type);
            // Counted so that the caller can tell "first object unsuitable" (-3) from "no try
            // worked" (-1) after the loop.
            ++invalid_perp;
            continue;
          }
          status = UF_DRF_create_perpendicular_dim(&a, &b, text, origin, &made);
        }
        break;
    }
    if (status != 0) {
      // A failing try is normal while ends are being guessed, so it is reported with diagnostics
      // on and does not mark the run as failed.
      if (debug) report_uf_error(routine, status);
      if (r.kwq && r.datum_views_rc == 1 && made != NULL_TAG)
        regenerate_drf_preferences_ug(static_cast<int>(made));
      continue;
    }
    if (made == NULL_TAG) continue;
    // NX may create a dimension from the wrong pair of ends, so the result is compared with the
    // record. Code 0 is accepted, and -2 too in the model. In a drawing -2 deletes the dimension
    // and stops; another code deletes it and moves on to the next try.
    const int code = check_created_dim(d, made);
    progress_debug("<DIM_INFO> - return code %d from check_created_dim\n", code);
    if (code == 0 || (code == -2 && r.model)) {
      // The accepted pair may have other ends or another order than the resolved datums, so it
      // replaces them in the run.
      r.objects[0] = a;
      r.objects[1] = b;
      *tag = made;
      return 0;
    }
    delete_dim(made, "deleting incorrect linear_dim");
    if (code == -2) return -2;
  }
  return invalid_perp > 0 ? -3 : -1;
}

// The radius procedure. 0 with *tag, else -1 (or ensure_object_is_arc's result).
int radius_dim(assoc_run& r, int last_entity, const nx_drf_text* text, const double origin[3],
               tag_t* tag) {
  nx_drf_object& o = r.objects[0];
  if (diags() && o.object_tag == NULL_TAG)
    progress_error("<ERROR> - Rad Dim %d has null object\n", r.gco_id);
  if (!r.model && r.kwq && std::getenv("QVL_NO_DOGLEG_RDIM")) {
    int leaders = 0, frames = 0, lines = 0, others = 0;
    count_dim_graphics(r.dim, &leaders, &frames, &lines, &others);
    // A leader or a second dimension line is taken as a dogleg, and the dimension is refused
    // before anything is created.
    if (leaders > 0 || lines > 1) {
      progress_debug("<DIM_INFO> - Warning - radius dim with dogleg leader - not supported\n");
      return -1;
    }
  }
  // The object is passed by address and used for the creation below. A non-zero result ends the
  // procedure; -1 in place of the drawing index marks the model case.
  if (const int rc = ensure_object_is_arc(r.block, last_entity, r.model ? -1 : r.drawing, &o);
      rc != 0) {
    progress_debug(
        "<DIM_INFO> - object type is not an arc - radius dim creation not possible\n");
    return rc;
  }
  // Taken with tag 0 before creation and handed to the new dimension afterwards, so the pair of
  // calls has to stay around the creation.
  const int centre_pref = radius_to_centre_pref_ug(0, 0);
  double a0 = 0.0;
  // The text angle in force before creation is the expected one; the angle read back from the new
  // dimension is measured against it below.
  ask_text_angle_pref_ug(0, &a0);
  tag_t made = NULL_TAG;
  int status = report_uf_error("UF_DRF_create_radius_dim",
                               UF_DRF_create_radius_dim(&o, text, origin, &made));
  if (ug_diagnostics_on()) {
    int type = 0, subtype = 0;
    if (status != 0) progress_debug("<DIM_INFO> - UF_DRF_create_radius_dim failed, rc = %d\n", status);
    print_datum_object_ug(&o);
    UF_OBJ_ask_type_and_subtype(o.object_tag, &type, &subtype);
    progress_debug("<DIM_INFO> - object[0] - type = %d, subtype = %d, status = %d\n", type,
                   subtype, UF_OBJ_ask_status(o.object_tag));
    if (status != 0 && type == UF_solid_type && subtype == UF_solid_edge_subtype) {
      const gco_slot* s = slot_at(r.block, r.slot_count, last_entity);
      if (s && s->second_id > 0) {
        progress_debug("<DIM_INFO> - gco_id = %d, curve_id = %d, type %d, tg_id = %d\n",
                       r.gco_id, last_entity, s->header ? s->header->type : 0, s->second_id);
        o.object_tag = static_cast<tag_t>(s->second_id);
        progress_debug("<DIM_INFO> - Retry with object_tag = %d\n", o.object_tag);
        status = UF_DRF_create_radius_dim(&o, text, origin, &made);
        if (status != 0)
          progress_debug("<DIM_INFO> - UF_DRF_create_radius_dim failed, rc = %d\n", status);
      }
    }
  }
  // Success without a tag is turned into -1, so the caller cannot mistake it for a created
  // dimension.
  if (status != 0 || made == NULL_TAG) return status != 0 ? status : -1;
  radius_to_centre_pref_ug(static_cast<int>(made), centre_pref);
  double a1 = 0.0;
  ask_text_angle_pref_ug(static_cast<int>(made), &a1);
  // Tolerance in degrees for the text angle; in a drawing with kwq set, QVL_MIN_RAD_TEXT_ANGLE
  // replaces the default.
  double limit = 30.0;
  if (!r.model && r.kwq)
    if (const char* v = std::getenv("QVL_MIN_RAD_TEXT_ANGLE")) limit = std::atof(v);
  // Accepts the new angle when it is within the limit of the expected one or when the two add up
  // to nearly 360. With expected 0 and limit 30, an angle of 25 passes by the difference and 355
  // by the sum, while 45 fails both and the dimension is deleted.
  if (std::fabs(360.0 - (a0 + a1)) < limit || std::fabs(a0 - a1) <= limit) {
    *tag = made;
    return 0;
  }
  progress_debug("<DIM_INFO> - Warning - radial dim text angle '%f', expected '%f'\n", a1, a0);
  if (diags()) print_drf_preferences_ug(r.gco_id, static_cast<int>(made), 0);
  delete_dim(made, "deleting rad_dim with incorrect text angle");
  return -1;
}

// Steps 6 and 8: one dimension from objects 0 and 1. 0 with *tag, else the result.
int create_by_type(assoc_run& r, int value_index, int last_entity, double origin[3],
                   const nx_drf_text* text, int usable, tag_t* tag) {
  const gco::dimension2* d = r.dim;
  nx_drf_object* o = r.objects;
  // Stays -1 where no NX call was made, which the failure report below uses to leave out the NX
  // error text.
  int status = -1;
  tag_t made = NULL_TAG;
  switch (d->dim_type) {
    case 0:
      // linear_tries checks and deletes its own candidates, so its result skips the common check
      // after the switch.
      return linear_tries(r, text, origin, tag);
    case 1:
      switch (d->sub_type) {
        case 1: case 3: case 7: case 8: case 9:
          status = UF_DRF_create_diameter_dim(&o[0], text, origin, &made);
          break;
        case 4:
          status = UF_DRF_create_hole_dim(&o[0], text, origin, &made);
          break;
        case 5:
          status = UF_DRF_create_concir_dim(&o[0], &o[1], text, origin, &made);
          break;
        case 6:
          status = UF_DRF_create_cylindrical_dim(&o[0], &o[1], text, origin, &made);
          break;
        case 0: case 2: case 10: case 11: case 12: case 13: case 14:
          // radius_dim checks just the text angle; the dimension it returns in made still goes
          // through the common check below.
          status = radius_dim(r, last_entity, text, origin, &made);
          break;
        default:
          progress_error("Error - Dim2 Rad-dia sub-type invalid for dimension %d \n", r.gco_id);
          flag_error();
          return -1;
      }
      break;
    case 2: {
      if (diags() && o[1].object_tag == NULL_TAG)
        progress_error("<ERROR> - Ang Dim %d has null 2nd object\n", r.gco_id);
      const int ids[2] = {r.entity[0], r.entity[1]};
      // The angular writer sets *tag itself. Its various failures are reduced to -1, and a 0
      // without a tag counts as a failure too.
      const int rc = create_angular_dimension2_ug(r.block, d, r.model ? -1 : r.drawing,
                                                  value_index, origin, text, ids, o, tag);
      return rc == 0 && *tag != NULL_TAG ? 0 : -1;
    }
    case 3:
      status = UF_DRF_create_arclength_dim(&o[0], text, origin, &made);
      break;
    case 5: case 6: case 7: {
      // Indexed by dim_type - 5, so type 6 gives "DIM2_CHAMFER"; the order has to follow the three
      // case labels.
      static const char* const names[] = {"DIM2_SLOPE", "DIM2_CHAMFER", "DIM2_THICKNESS"};
      progress_error("Error - Cannot create associative UG dimension ");
      progress_blank("- type %d - %s \n", d->dim_type, names[d->dim_type - 5]);
      return -1;
    }
    case 8:
      if (r.model) return -1;  // the assorted-parts writer takes model ordinates
      // Runs on the resolved objects before the ordinate is created from them, with drawing_datums
      // telling which of them lie on the drawing itself.
      check_datum_objects(r.block, r.slot_count, r.drawing, r.drawing_datums, o, usable);
      status = create_ordinate_dimension2_ug(d, value_index, origin, text, o, &made);
      break;
    case 4:
      return -1;
    default:
      progress_debug("<DIM_INFO> - Error - Cannot create associative UG dimension ");
      progress_blank("- type %d \n", d->dim_type);
      return -1;
  }
  if (status == 0 && made != NULL_TAG) {
    // Stricter than the linear path: -2 is not accepted here even in the model. It is passed on
    // after the deletion, while other codes become -1 and reach the error report.
    const int code = check_created_dim(d, made);
    progress_debug("<DIM_INFO> - return code %d from check_created_dim\n", code);
    if (code == 0) {
      *tag = made;
      return 0;
    }
    delete_dim(made, "deleting incorrect dim");
    if (code == -2) return -2;
    status = -1;
  }
  char buf[NXK_TEXT_BUFSIZE];
  progress_debug("<DIM_INFO> - Error - Cannot create UG dimension - return code %d %s \n", status,
                 status != -1 ? uf_fail_text(status, buf) : "");
  if (ug_diagnostics_on()) dump_gco_dimension2(d);
  flag_error();
  return -1;
}

// Steps 5 to 9 at datum j. 0 with *tag, else the result.
int make_dimension(assoc_run& r, int j, int usable, int last_entity, tag_t* tag) {
  nx_drf_object* o = r.objects;
  // Both objects are the same end of the same entity, which would measure a point against itself.
  // They are set to ends 1 and 2: the pair 1 and 1 becomes 1 and 2, and so does 2 and 2.
  if (o[0].object_tag == o[1].object_tag && o[0].object_assoc_type == UF_DRF_end_point &&
      o[1].object_assoc_type == UF_DRF_end_point &&
      o[0].object_assoc_modifier == o[1].object_assoc_modifier) {
    if (o[0].object_assoc_modifier == 1) o[1].object_assoc_modifier = 2;
    else o[0].object_assoc_modifier = 1;
  }
  int rows = 0, site = 0;
  text_row_table table;
  double site_origin[2] = {0, 0};
  // The rows and the table are not used further here. What counts is the site, which the
  // preference change needs, and the origin, which places a drawing dimension.
  associative_text_site_ug(r.dim, 10, &rows, &site, &table, site_origin);
  progress_debug("<DIM_INFO> : ug_text_pos = %d\n", site);
  // With three datums the creation happens at j = 2, so value 1 is taken and the record must hold
  // at least two values. With one or two datums it is value 0.
  const int value_index = usable >= 3 ? j - 1 : 0;
  if (value_index >= r.dim->nvals || value_index < 0) {
    progress_error("Error - Datum/Dimension inconsistency for UG dimension %d\n", r.gco_id);
    flag_error();
    return -1;
  }
  double origin[3] = {0, 0, 0};
  if (r.model) {
    // In the model the origin lies in the plane of the temporary work coordinate system, so its
    // third coordinate stays 0.
    compute_3d_text_origin(r.dim, origin);
    progress_debug("<DIM_INFO> - Dim origin = (%f %f %f)\n", origin[0], origin[1], origin[2]);
  } else {
    origin[0] = site_origin[0] - r.min_extent[0];
    origin[1] = site_origin[1] - r.min_extent[1];
    progress_debug("<DIM_INFO> - Dim origin = (%f %f %f)\n", origin[0], origin[1], origin[2]);
    if (r.tol_adjust_on) {
      // Moves the origin by tol_adjust at right angles to the text direction: at angle 0 the sine
      // is 0 and the cosine 1, so y drops by tol_adjust and x stays.
      origin[0] += r.tol_adjust * std::sin(r.tol_angle);
      origin[1] -= r.tol_adjust * std::cos(r.tol_angle);
      progress_debug("<DIM_INFO> - Dim origin (tol adjusted) = (%f %f %f)\n", origin[0],
                     origin[1], origin[2]);
    }
    if (report_uf_error("UF_DRAW_set_display_state", UF_DRAW_set_display_state(2)) != 0) {
      progress_error("Error in setting drawing mode- %d\n", r.gco_id);
      flag_error();
      return -1;
    }
  }
  // Has to come before the creation, which takes no settings of its own beyond objects, text and
  // origin. A failure is logged and the dimension is still attempted.
  if (change_drafting_dimension2_ug(r.block, r.gco_id, value_index, last_entity, site, r.dim) != 0)
    progress_error("Error in changing drafting parameters\n");
  if (diags()) {
    progress_debug("<DIM_INFO> - new drafting parameters :-\n");
    if (print_drf_preferences_ug(r.gco_id, 0, 0) != 0)
      progress_error("Error in printing old drafting parameters\n");
  }
  if (const gco_slot* s = slot_at(r.block, r.slot_count, r.gco_id); s && s->header) {
    const ug_layer_table& t = ug_maps.layer_width;
    const int layer = s->header->layer;
    // The layer map can give dimensions on a layer their own width. Layers outside the table, and
    // entries of -1, leave the width as the preferences set it.
    if (!t.file.empty() && layer >= 0 && layer < kUgMapLayers) {
      const int w = t.value[static_cast<size_t>(layer)];
      if (w != -1) set_dim2_width_ug(w);
    }
  }
  // An empty user text leaves the composing of the value to NX. The buffer is pointed to, not
  // copied, at this point, so it must live until create_by_type returns.
  char empty[1] = {0};
  nx_drf_text text;
  text.user_dim_text = empty;
  if (const int rc = create_by_type(r, value_index, last_entity, origin, &text, usable, tag);
      rc != 0)
    return rc;
  if (!r.model && r.kwq && r.reapply_prefs) {
    reapply_extension_display_ug(static_cast<int>(*tag));
    progress_debug("<DIM_INFO> - Dim preferences reapplied\n");
  }
  // A framed copy needs the kind and row count found by the frame analysis. The plain writer
  // re-kinds the record's texts in place, so r.dim may differ after this call.
  if (r.framed) set_framed_appended_texts_ug(static_cast<int>(*tag), r.dim, r.frame_kind, r.frame_lines);
  else set_appended_texts_ug(static_cast<int>(*tag), r.dim);
  if (diags()) {
    progress_debug("<DIM_INFO> - drafting parameters of created dimension :-\n");
    if (print_drf_preferences_ug(r.gco_id, static_cast<int>(*tag), 0) != 0)
      progress_error("Error in printing new drafting parameters\n");
  }
  return 0;
}

// The first argument is used as a format string and must contain exactly one %s, for the view
// name.
void ask_view_tag_error(const char* what, const std::string& name, int status) {
  char buf[NXK_TEXT_BUFSIZE];
  progress_error(what, name.c_str());
  progress_error("Error code %d, %s\n", status, uf_fail_text(status, buf));
  flag_error();
}

// The drawing's own view "<NAME>@0". 0 with *view, else the status (reported).
int drawing_view(const assoc_run& r, tag_t* view) {
  const gco_slot* s = slot_at(r.block, r.slot_count, r.drawing);
  const auto* dw = s ? static_cast<const gco::drawing*>(s->record) : nullptr;
  std::string name = dw && dw->name ? dw->name : "";
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII letters.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A drawing named "Sheet1" is looked up as "SHEET1@0"; one without a name as "@0".
  name += "@0";
  const int status = UF_VIEW_ask_tag_of_view_name(name.c_str(), view);
  if (status != 0) ask_view_tag_error("Error in getting view tag for drawing view %s\n", name, status);
  return status;
}

// The member view written for GCO view slot v. 0 with *view; -1 or -2.
int member_view(const assoc_run& r, int v, tag_t* view) {
  // v must be the index of a view slot with a record, as found by the scan in find_datum_object;
  // neither the slot nor the record is tested here.
  const gco_slot* vs = slot_at(r.block, r.slot_count, v);
  const auto* gv = static_cast<const gco::view*>(vs->record);
  std::string g = gv->name ? gv->name : "";
  std::string key = g;
  fix_name_chars_ug(key);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int n = 0;
  tag_t* views = nullptr;
  // The array of view tags is allocated by NX and has to be released with UF_free, so the loop
  // below leaves by break and not by return.
  if (UF_DRAW_ask_views(r.drawing_tag, &n, &views) != 0) {
    progress_error("<ERROR> - Unable to get views for drawing tg_id = %d\n", r.drawing_tag);
    return -1;
  }
  std::string found;
  int rc = -2;
  for (int i = 0; i < n; ++i) {
    char name[NXK_TEXT_BUFSIZE] = {0};
    if (report_uf_error("UF_OBJ_ask_name for view tag", UF_OBJ_ask_name(views[i], name)) != 0) {
      flag_error();
      rc = -1;
      break;
    }
    progress_debug("<INFO> - view %d = '%s'\n", i, name);
    const std::string nx = name;
    // A match needs the cleaned, upper-case name, then "_D@", then at least one more character:
    // view "Front" matches "FRONT_D@3" but not "FRONT2_D@3". The position of "_D@" comes from the
    // uncleaned name, so this relies on both having the same length. The first match wins.
    if (nx.size() > g.size() + 3 && nx.compare(g.size(), 3, "_D@") == 0 &&
        nx.compare(0, key.size(), key) == 0) {
      found = nx;
      rc = 0;
      break;
    }
  }
  UF_free(views);
  // Distinguishes "no view matched", which has not been reported yet, from the -1 of a failed name
  // query.
  if (rc == -2) {
    progress_error("Error in finding view name for dimension %d in dwg %d\n", r.gco_id, r.drawing);
    flag_error();
  }
  if (rc != 0) return rc;
  const int status = UF_VIEW_ask_tag_of_view_name(found.c_str(), view);
  if (status != 0) {
    ask_view_tag_error("Error in getting view tag for view %s\n", found, status);
    return -1;
  }
  progress_debug("<INFO> - datum - using view '%s', tag %d\n", found.c_str(), *view);
  return 0;
}

// Step 4.1 (model) or 7.1-7.4 (drawing) for object l. 0, or the result.
int find_datum_object(assoc_run& r, const gco::dim_datum* dt, int l) {
  nx_drf_object& o = r.objects[l];
  o.object_tag = NULL_TAG;
  int found = -1;
  if (r.model) {
    // In the model he_id is itself the slot index, whereas the drawing branch searches for the
    // slot whose stored id equals he_id.
    if (const gco_slot* s = slot_at(r.block, r.slot_count, dt->he_id); s && s->header) found = dt->he_id;
  } else {
    // The datum's own picture number counts from 1 up; with 0 or less the dimension's picture
    // number is used instead.
    const int picture = dt->picture >= 1 ? dt->picture : r.dim->picture_number;
    int view = -1;
    // One pass looks for both the entity and the view and stops when it has the two. The first
    // match of each is kept, and a missing view is not yet an error.
    for (int i = 0; i < r.slot_count && (found < 0 || view < 0); ++i) {
      const gco_slot* s = gco_slot_at(r.block, i);
      if (!s || !s->header) continue;
      if (found < 0 && s->id == dt->he_id) found = i;
      if (view < 0 && s->header->type == GCO_VIEW && s->record &&
          static_cast<const gco::view*>(s->record)->number == picture)
        view = i;
    }
    r.view_slot[l] = view;
  }
  if (found < 0) {
    if (ug_diagnostics_on())
      progress_debug("<DIM_INFO> - Error - Cannot find datum object (iobj %d, datum id '%d')  for "
                     "UG dimension %d\n", l, dt->he_id, r.gco_id);
    else
      progress_debug("<DIM_INFO> - Error - Cannot find datum object for UG dimension %d\n", r.gco_id);
    flag_error();
    return -1;
  }
  const gco_slot* s = gco_slot_at(r.block, found);
  // second_id of the entity's slot is used as its NX tag, so the entity must have been written to
  // NX before its dimensions.
  o.object_tag = static_cast<tag_t>(s->second_id);
  r.entity[l] = found;
  if (r.model) {
    o.object_view_tag = r.work_view;
    return 0;
  }
  const bool draw_realm = s->header->realm == 'd';
  r.drawing_datums[l] = draw_realm ? found : -1;
  // An entity in the drawing realm whose datum names no picture is taken to lie on the sheet.
  // Dropping the view found through the dimension's picture sends it to the drawing's own view
  // below, unless QV_USE_DIM_VIEW_FOR_DATUM is set.
  if (draw_realm && dt->picture == 0 && !std::getenv("QV_USE_DIM_VIEW_FOR_DATUM") &&
      r.view_slot[l] >= 0) {
    progress_debug("<DIM_INFO> - draw datum (%d), and datum->picture==0, assume draw view\n",
                   found);
    r.view_slot[l] = -1;
  }
  tag_t view = NULL_TAG;
  if (r.view_slot[l] < 0 && draw_realm) {
    if (drawing_view(r, &view) != 0) return -1;
  } else if (r.view_slot[l] < 0) {
    // The first datum has no earlier one to borrow a view from, so it fails; later datums fall
    // back on the view of object 0.
    if (l == 0) {
      progress_error("Error - Cannot find datum view for UG dimension %d\n", r.gco_id);
      flag_error();
      return -1;
    }
    view = r.objects[0].object_view_tag;
    if (dt->picture == -1 && r.dim->picture_number == 0) {
      tag_t sheet = NULL_TAG;
      // Here the first datum is a drawing entity that was given another view than the sheet. It is
      // moved to the sheet's view and its former view goes to the present datum, so the old tag
      // has to be read before it is overwritten.
      if (drawing_view(r, &sheet) == 0 && r.drawing_datums[0] >= 0 &&
          r.objects[0].object_view_tag != sheet) {
        view = r.objects[0].object_view_tag;
        r.objects[0].object_view_tag = sheet;
        progress_debug("<DEBUG> - setting datum view [0] to drawing view (tag %d)\n", sheet);
        progress_debug("<DEBUG> - setting datum view [1] to view (tag %d)\n", view);
      }
    }
  } else {
    const int rc = member_view(r, r.view_slot[l], &view);
    if (rc != 0) return rc;
  }
  o.object_view_tag = view;
  return 0;
}

// Steps 4 to 9 of the core. 0 with *tag, else the result.
int run_core(assoc_run& r, int usable, tag_t* tag) {
  *tag = NULL_TAG;
  usable = std::min(usable, kMaxObjects);  // further datums have no object to go to
  // l is the object place and j the datum. They run together, except that a single end-point datum
  // fills both places and moves l to 1.
  int l = 0;
  int last_entity = -1;
  bool made = false;
  for (int j = 0; j < usable; ++j) {
    // Not null here, because usable_datums has already turned down a record with an empty datum
    // entry.
    gco::dim_datum* dt = r.dim->datum[j];
    if (const int rc = find_datum_object(r, dt, l); rc != 0) return rc;
    nx_drf_object& o = r.objects[l];
    last_entity = r.entity[l];
    if ((dt->dim_point == -1 || dt->dim_point == 0) && dt->type != 5) {
      int type = 0, subtype = 0;
      UF_OBJ_ask_type_and_subtype(o.object_tag, &type, &subtype);
      if (diags())
        progress_debug("<DIM_INFO> - %d object[%d] - type = %d, subtype = %d, gco type = %d\n",
                       r.gco_id, l, type, subtype, dt->type);
      // The NX object decides over the record: a circle makes the datum type 5, so that the centre
      // and tangency cases below apply. The change is made in the working record and outlasts this
      // call.
      if (type == UF_circle_type) dt->type = 5;
    }
    // For an arc, dim_point -1 means its centre and 0 a tangency; with 1 or 2 it falls through to
    // the end-point case.
    if (dt->type == 5 && dt->dim_point == -1) {
      o.object_assoc_type = UF_DRF_arc_center;
      o.object_assoc_modifier = 0;
    } else if (dt->type == 5 && dt->dim_point == 0) {
      o.object_assoc_type = UF_DRF_tangency;
      o.object_assoc_modifier = 50;
    } else if (dt->type == 0) {
      progress_error("Error - Datum type UNKNOWN for UG dimension %d\n", r.gco_id);
      flag_error();
      return -1;
    } else {
      o.object_assoc_type = UF_DRF_end_point;
      // The NX edge may run against the GCO entity, and then the ends change places: dim_point 1
      // becomes modifier 1 with direction 1, but 2 with another result.
      const int dir = match_edge_ends_ug(r.block, r.entity[l], o.object_tag);
      if (dir == -1) progress_debug("<DIM_INFO> - datum %d direction reversed\n", j);
      if (dt->dim_point == 1) o.object_assoc_modifier = dir == 1 ? 1 : 2;
      else if (dt->dim_point == 2) o.object_assoc_modifier = dir == 1 ? 2 : 1;
      else if (dt->dim_point == 0) o.object_assoc_modifier = l == 0 ? 1 : 2;
      // A lone datum means the entity is measured by its own two ends. Object 0 is copied to place
      // 1, and make_dimension then sets the two to different ends.
      if (l == 0 && j == usable - 1) {
        r.objects[1] = r.objects[0];
        r.entity[1] = r.entity[0];
        r.drawing_datums[1] = r.drawing_datums[0];
        l = 1;
      }
    }
    // Collects objects until the last usable datum has been resolved, so creation sees the
    // complete set.
    if (l < usable - 1 || made) {
      ++l;
      continue;
    }
    if (const int rc = make_dimension(r, j, usable, last_entity, tag); rc != 0) return rc;
    made = true;
  }
  // With no usable datum the loop does not run and the result is -1.
  return made ? 0 : -1;
}

}  // namespace

int compute_3d_text_origin(const gco::dimension2* dim, double origin[3]) {
  origin[0] = origin[1] = origin[2] = 0.0;
  // A record without a first text keeps the zero origin and still returns 0, so the caller cannot
  // tell this from a real origin at zero.
  if (!dim || dim->ntext <= 0 || !dim->text || !dim->text[0]) return 0;
  origin[0] = dim->text[0]->origin[0];
  origin[1] = dim->text[0]->origin[1];
  // Starts from the first text and lets a text of type 1 replace it; with several of them the last
  // one decides.
  for (int i = 1; i < dim->ntext; ++i)
    if (dim->text[i] && dim->text[i]->text_type == 1) {
      origin[0] = dim->text[i]->origin[0];
      origin[1] = dim->text[i]->origin[1];
    }
  // Moves the origin left to include texts standing before it. Type 6 counts at any height;
  // another text must lie within 0.1 of the same line and have one of the three codes as its
  // second character.
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    if (!t) continue;
    if (t->text_type == 6) {
      origin[0] = std::min(origin[0], t->origin[0]);
      continue;
    }
    if (std::fabs(t->origin[1] - origin[1]) > 0.1 || t->origin[0] >= origin[0] || t->nstxt <= 0 ||
        !t->stxt || !t->stxt[0] || !t->stxt[0]->string)
      continue;
    const gco::dim2_string* s = t->stxt[0]->string;
    if (s->nchars >= 2 && s->gco_chars &&
        (s->gco_chars[1] == 131 || s->gco_chars[1] == 133 || s->gco_chars[1] == 137))
      origin[0] = t->origin[0];
  }
  const gco::dim2_appearance* ap = dim->appearance;
  // For tolerance type 9 the origin drops by half the height of the first text, for example from y
  // = 50 to 48 at height 4, and the search for lower texts is skipped.
  if (ap && ap->first_value && ap->first_value->tolerance_type == 9) {
    const gco::Gco_char_block2* t = dim->text[0];
    if (t && t->nstxt > 0 && t->stxt && t->stxt[0]) origin[1] -= t->stxt[0]->params.height / 2;
    return 0;
  }
  // Takes the lowest text, and a further half text height when it has a framed sub-text. Starting
  // at y = 50, a framed text at 40 of height 4 gives 38, after which a text at 39 changes nothing.
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    if (!t || t->origin[1] >= origin[1]) continue;
    origin[1] = t->origin[1];
    for (int k = 0; k < t->nstxt && t->stxt; ++k)
      if (t->stxt[k] && t->stxt[k]->frame) {
        origin[1] -= t->stxt[k]->params.height / 2;
        break;
      }
  }
  return 0;
}

int build_linear_datum_tries(const gco::dimension2* dim, datum_try tries[8],
                             const nx_drf_object* objects) {
  const nx_drf_object& a = objects[0];
  const nx_drf_object& b = objects[1];
  // The original ends are read once, so each combination is built from the resolved objects and
  // not from an earlier try.
  const int m0 = a.object_assoc_modifier, m1 = b.object_assoc_modifier;
  const int alt0 = alt_modifier(a), alt1 = alt_modifier(b);
  int n = 0;
  // There is no bounds check: the conditions around the calls keep the count at eight or less, so
  // a further combination needs a larger array in the caller too.
  auto add = [&](tag_t t0, int x0, tag_t t1, int x1) {
    tries[n].tag0 = t0;
    tries[n].mod0 = x0;
    tries[n].tag1 = t1;
    tries[n].mod1 = x1;
    ++n;
  };
  // The resolved ends go first, then the other end of b, of a, and of both. Two end-point objects
  // with modifiers 1 and 1 give (1,1), (1,2), (2,1), (2,2); an arc centre has no other end and
  // shortens the list.
  add(a.object_tag, m0, b.object_tag, m1);
  if (alt1) add(a.object_tag, m0, b.object_tag, alt1);
  if (alt0) add(a.object_tag, alt0, b.object_tag, m1);
  if (alt0 && alt1) add(a.object_tag, alt0, b.object_tag, alt1);
  // A perpendicular dimension depends on which object comes first, so sub-type 3 repeats the same
  // combinations with a and b exchanged.
  if (dim && dim->dim_type == 0 && dim->sub_type == 3) {
    add(b.object_tag, m1, a.object_tag, m0);
    if (alt1) add(b.object_tag, alt1, a.object_tag, m0);
    if (alt0) add(b.object_tag, m1, a.object_tag, alt0);
    if (alt0 && alt1) add(b.object_tag, alt1, a.object_tag, alt0);
  }
  return n;
}

// Only mode 3 can return true. *out_type is 0 for a null tag, and otherwise holds the NX type for
// the caller's message.
bool check_perp_object_ug(int mode, tag_t tag, int* out_type) {
  *out_type = 0;
  if (tag == NULL_TAG) {
    progress_info("Error - datum object tag is NULL_TAG\n");
    return false;
  }
  int subtype = 0;
  if (UF_OBJ_ask_type_and_subtype(tag, out_type, &subtype) != 0) return false;
  return mode == 3 && *out_type != UF_point_type && *out_type != UF_circle_type;
}

int create_3d_associative_dimension2_ug(gco_block* block, int slot_count, int gco_id,
                                        int drawing, tag_t* out_tag) {
  *out_tag = NULL_TAG;
  const bool trace = run_options.dev_debug != 0;
  if (trace) progress_debug("DEBG : Begin create_3d_associative_dimension2_ug\n");
  auto end = [&](int rc) {
    if (trace) progress_debug("DEBG : End create_3d_associative_dimension2_ug [%d]\n", rc);
    return rc;
  };
  gco::dimension2* own = dim_of(block, slot_count, gco_id);
  if (!own) return end(-1);
  // This and the width adjustment work on the original record, so they come before frame_copy,
  // which then copies the adjusted state.
  if (own->dim_type == 0) detect_edge_to_face_distance(block, gco_id);
  int marker = 0;
  // A non-zero search result means the marker is missing; the adjustment is then made and the
  // marker added, so it happens once per record.
  if (std::getenv("QV_ADJUST_STEP_CHAR_WIDTH") &&
      find_attr_by_code(block, gco_id, kAdjustedCode, &marker) != 0) {
    adjust_step_char_width(own);
    add_int_attribute_u(block, gco_id, kAdjustedCode, "adjusted", kAdjustedCode);
  }
  assoc_run r;
  r.model = true;
  r.block = block;
  r.slot_count = slot_count;
  r.gco_id = gco_id;
  r.drawing = drawing;
  gco::dimension2* copy = nullptr;
  frame_copy(own, &copy, &r.frame_kind, &r.frame_lines);
  r.dim = copy ? copy : own;
  r.framed = copy != nullptr;
  // Frees the frame copy on each of the returns below. r.dim may point into it, so r must not be
  // used after this function ends.
  struct copy_guard {
    gco::dimension2** p;
    ~copy_guard() { free_dimension2(p); }
  } guard{&copy};
  const int usable = usable_datums(r.dim, gco_id);
  if (usable < 0) return end(-1);
  // Without texts there is no plane to put the dimension in.
  if (own->ntext <= 0 || !own->text || !own->text[0]) return end(-1);
  for (nx_drf_object& o : r.objects) UF_DRF_init_object_structure(&o);
  UF_VIEW_ask_work_view(&r.work_view);
  const gco::Gco_char_block2* t = own->text[0];
  double origin[3] = {0, 0, 0}, m[9];
  // The text's z is its distance along the normal of the text plane, the third column of orient.
  // With z = 5 and normal (0, 0, 1) the system is put at (0, 0, 5), while x and y stay for
  // compute_3d_text_origin.
  if (std::fabs(t->origin[2]) > 1e-6)
    for (int k = 0; k < 3; ++k) origin[k] = t->origin[2] * t->orient[k][2];
  // The orientation is passed row by row as nine numbers.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) m[3 * i + k] = t->orient[i][k];
  tag_t csys = NULL_TAG, saved = NULL_TAG;
  if (create_csys_ug(origin, m, &csys) == -1) return end(-1);
  char buf[NXK_TEXT_BUFSIZE];
  // The user's work coordinate system has to be known before it is replaced. If asking or setting
  // fails, the temporary one is deleted and nothing else needs undoing.
  if (int s = UF_CSYS_ask_wcs(&saved); s != 0) {
    progress_error("Error %d asking WCS - %s \n", s, uf_fail_text(s, buf));
    flag_error();
    UF_OBJ_delete_object(csys);
    return end(-1);
  }
  if (int s = UF_CSYS_set_wcs(csys); s != 0) {
    progress_error("Error %d setting WCS - %s \n", s, uf_fail_text(s, buf));
    flag_error();
    UF_OBJ_delete_object(csys);
    return end(-1);
  }
  tag_t tag = NULL_TAG;
  // No return may be added between here and the restoring of the work coordinate system, or a
  // failed dimension would leave the part in the text plane.
  int rc = run_core(r, usable, &tag);
  if (rc == 0) {
    *out_tag = tag;
    // The uc6401 call is an argument of the log line, so removing the message removes the call as
    // well.
    progress_info("UC6401 for %d - return code %d\n", tag, uc6401("", tag));
  }
  // The temporary system is deleted after the old one is back in force; if that fails it is left
  // in the part. Neither failure changes the result for the dimension.
  if (int s = UF_CSYS_set_wcs(saved); s != 0) {
    progress_error("Error %d resetting WCS - %s \n", s, uf_fail_text(s, buf));
    flag_error();
  } else if (int d = UF_OBJ_delete_object(csys); d != 0) {
    progress_error("Error %d deleting coordinate system UG tag %d \n", d, csys);
    flag_error();
  }
  if (rc != 0) return end(rc);
  if (tag <= 0) {
    flag_error();
    return end(-1);
  }
  return end(0);
}

// Makes the next drawing call with kwq set read QV_NON_ASSOC_IDS again.
void reset_non_assoc_ids() {
  non_assoc_ids.clear();
  non_assoc_ids_read = false;
}

int create_associative_dimension2_ug(gco_block* block, int slot_count, int gco_id, int drawing,
                                     tag_t* out_tag, gco::dimension2** copy_holder,
                                     int frame_result[3]) {
  *out_tag = NULL_TAG;
  gco::dimension2* own = dim_of(block, slot_count, gco_id);
  const gco_slot* ds = slot_at(block, slot_count, drawing);
  // copy_holder and frame_result are required. *copy_holder must be null or a record that may be
  // freed, since it is released before a new copy is stored in it.
  if (!own || !ds || !copy_holder || !frame_result || !ds->header || ds->header->type != GCO_DRAWING || !ds->record) return -1;
  assoc_run r;
  r.model = false;
  r.block = block;
  r.slot_count = slot_count;
  r.gco_id = gco_id;
  r.drawing = drawing;
  r.kwq = read_options.kwq != 0;
  r.dim = own;
  const gco_slot* self = gco_slot_at(block, gco_id);
  if (r.kwq) {
    if (const char* v = std::getenv("QV_NON_ASSOC_IDS"); v && !non_assoc_ids_read) {
      // Reads whole numbers separated by white space and stops at the first thing that is not one:
      // "12 40 x 7" gives 12 and 40.
      std::istringstream in(v);
      for (int id = 0; in >> id;) non_assoc_ids.push_back(id);
      non_assoc_ids_read = true;
    }
    if (std::find(non_assoc_ids.begin(), non_assoc_ids.end(), self->id) != non_assoc_ids.end()) {
      progress_info("<INFO> - Dim gco id %d (he_id %d) to be processed as NON ASSOC\n", gco_id,
                    self->id);
      return -2;
    }
    // Works on the original record in place. -1 ends the call; another non-zero result means that
    // the texts were changed and the work goes on.
    if (const int rc = preprocess_dim2_text(own); rc != 0) {
      progress_debug("<DIM_INFO> - preprocess text returns '%d'\n", rc);
      if (rc == -1) return -1;
      progress_debug("<DIM_INFO> - modified dim :\n");
      dump_gco_dimension2(own);
    }
    if (!std::getenv("QVL_NO_SUFFIX_PROCESS")) {
      gco::dimension2* c = nullptr;
      // Yields a separate record when a suffix was turned into a tolerance, and null otherwise.
      // The copy goes to the caller's holder and becomes the working record.
      suffix_to_tolerance_dim2(own, &c);
      if (c) {
        free_dimension2(copy_holder);
        *copy_holder = c;
        if (ug_diagnostics_on()) dump_gco_dimension2(c);
        r.dim = c;
      }
    }
  }
  gco::dimension2* framed = nullptr;
  frame_copy(r.dim, &framed, &r.frame_kind, &r.frame_lines);
  if (framed) {
    // This may free the tolerance copy that r.dim still points to, so r.dim has to be set to the
    // framed copy before it is used again.
    free_dimension2(copy_holder);
    *copy_holder = framed;
    r.dim = framed;
    r.framed = true;
    // Written when a framed copy exists and left untouched otherwise, so the caller has to set the
    // three values beforehand.
    frame_result[0] = 1;
    frame_result[1] = r.frame_kind;
    frame_result[2] = r.frame_lines;
  }
  // Runs on the final working record, after both copies, because it changes the kinds and line
  // numbers of the texts in place.
  if (r.kwq && !std::getenv("QVL_NO_APPTEXT_PROCESS") && arrange_appended_texts_dim2(r.dim) == 1) {
    progress_debug("<DIM_INFO> - modified multi-line dim :\n");
    dump_gco_dimension2(r.dim);
  }
  const int usable = usable_datums(r.dim, gco_id);
  if (usable < 0) return -1;
  const auto* dw = static_cast<const gco::drawing*>(ds->record);
  r.min_extent[0] = dw->extents.min_extent.x;
  r.min_extent[1] = dw->extents.min_extent.y;
  if (r.kwq && std::getenv("QVL_USE_TOL_ORIGIN")) {
    const gco::dimension2* d = r.dim;
    r.tol_angle = d->ntext > 0 && d->text && d->text[0] ? d->text[0]->params.base_angle : 0.0;
    // Without a first value there is no tolerance to place.
    r.tol_adjust_on = d->appearance && d->appearance->first_value &&
                      d->appearance->first_value->tolerance_show == 'y';
    if (r.tol_adjust_on) {
      double tol_origin[3] = {0, 0, 0};
      // Without a tolerance origin the shift is switched off and the dimension is placed at the
      // plain text origin.
      if (tolerance_text_origin(block, drawing, d, tol_origin, &r.tol_adjust) != 0)
        r.tol_adjust_on = false;
      else
        progress_debug("<DIM_INFO> - Tol origin = (%f %f %f), tol_adjust = %f, ang = %f\n",
                       tol_origin[0], tol_origin[1], tol_origin[2], r.tol_adjust, r.tol_angle);
    }
  }
  r.reapply_prefs = r.kwq && std::getenv("QVL_REAPPLY_DIM_PREFS");
  r.drawing_tag = static_cast<tag_t>(ds->second_id);
  // A failure is reported but does not stop the call; with a count of 0, linear_tries leaves out
  // the datum view check.
  report_uf_error("UF_DRAW_ask_num_views", UF_DRAW_ask_num_views(r.drawing_tag, &r.num_views));
  for (nx_drf_object& o : r.objects) UF_DRF_init_object_structure(&o);
  tag_t tag = NULL_TAG;
  const int rc = run_core(r, usable, &tag);
  // A copy made above stays in *copy_holder even when the creation fails, and releasing it is up
  // to the caller.
  if (rc != 0) return rc;
  *out_tag = tag;
  if (tag <= 0) {
    flag_error();
    return -1;
  }
  return 0;
}
