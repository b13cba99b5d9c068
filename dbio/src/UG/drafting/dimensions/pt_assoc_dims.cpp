/*
 * Builds an NX dimension between helper objects derived from what the drawing dimension shows. The
 * record is prepared first, then its datum kind selects a creator that fills an array of NX datum
 * objects, then text origin and preferences are set, and finally the dimension is created, checked
 * and given its appended text. The order matters: preferences must be in force before the create
 * call, and text is added only to a dimension that passed its check. Two small functions at the
 * end set and test the attribute that marks such dimensions.
 */
#include "dbio/src/UG/drafting/dimensions/pt_assoc_dims.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/appended_texts.h"
#include "dbio/src/UG/drafting/dimensions/assoc_dims.h"
#include "dbio/src/UG/drafting/dimensions/dim_angular.h"
#include "dbio/src/UG/drafting/dimensions/dim_checks.h"
#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "dbio/src/UG/drafting/dimensions/dim_datums.h"
#include "dbio/src/UG/drafting/dimensions/dim_frames.h"
#include "dbio/src/UG/drafting/dimensions/dim_ordinates.h"
#include "dbio/src/UG/drafting/dimensions/dim_text_prepare.h"
#include "dbio/src/UG/drafting/dimensions/dim_views.h"
#include "dbio/src/UG/drafting/dimensions/drafting_pref_names.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "dbio/src/UG/drafting/dimensions/pt_datums.h"
#include "dbio/src/UG/drafting/dimensions/text_rows.h"
#include "dbio/src/UG/drafting/ug_gdt_setup.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "platform/nxopen/uf_attributes.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_objects.h"

namespace {

bool debug() { return ug_diagnostics_on() != 0; }

void flag_error() { run_status.write_status = 1; }

// The id is checked against the caller's slot count and the block's own count, so the smaller one
// limits it. A slot without record or header counts as absent, because callers read the header
// type at once and then cast the record.
const gco_slot* slot_at(gco_block* block, int slot_count, int id) {
  if (!block || id < 0 || id >= slot_count || id >= block->count) return nullptr;
  const gco_slot* s = &block->slots[id];
  return s->record && s->header ? s : nullptr;
}

const char* dim_type_label(int dim_type) {
  static const char* const names[] = {"Linear",       "Radius/Diam", "Angular",
                                      "Arc Length",   "Folded radius", "Slope",
                                      "Chamfer",      "Thickness",   "Ordinate"};
  return dim_type >= 0 && dim_type <= 8 ? names[dim_type] : "";
}

// The frame analysis' copy of d, or null when it has none to give.
gco::dimension2* frame_adjusted_copy(const gco::dimension2* d, int* kind, int* lines) {
  // A copy is made only for a dimension with appended text, more than four frame graphics and at
  // least one graphic frame. Otherwise null comes back and the caller goes on with the original
  // record.
  if (count_appended_texts(d) <= 0) return nullptr;
  int leaders = 0, frames = 0, dim_lines = 0, others = 0;
  count_dim_graphics(d, &leaders, &frames, &dim_lines, &others);
  if (frames <= 4 || count_graphic_frames(d) <= 0) return nullptr;
  gco::dimension2* c = nullptr;
  // A failed adjustment may already have allocated the copy, so it is released here before null is
  // returned.
  if (adjust_dim_frames(d, &c, kind, lines, frames) != 0 || !c) {
    free_dimension2(&c);
    return nullptr;
  }
  if (debug()) {
    progress_debug("<DEBUG> - Copy of dim after frame adjust\n");
    dump_gco_dimension2(c);
  }
  return c;
}

// The NX dimension's check code: a wrong one is deleted. 0, or -1 with *made cleared.
int checked(int code, bool angular, tag_t* made) {
  if (debug()) {
    if (angular) progress_debug("<DIM_INFO> - return code %d from check_created_angular_dim\n", code);
    else progress_debug("<DIM_INFO> - return code %d from check_created_dim\n", code);
  }
  if (code == 0) return 0;
  const char* deletion = angular ? "deleting incorrect ang_dim" : "deleting incorrect linear_dim";
  report_uf_error(deletion, UF_OBJ_delete_object(*made));
  *made = NULL_TAG;
  return -1;
}

}  // namespace

// Works on one record throughout, reached through work: the caller's copy, a frame-adjusted copy
// made here, or the entity's own record. Most refusals before the display change only return -1,
// while failures from that point on also set the write error flag. Datum objects already created
// are not removed on a later failure.
int create_pt_assoc_dimension2_ug(gco_block* block, int slot_count, int gco_id, int drawing_id,
                                  tag_t* out_tag, gco::dimension2* copy,
                                  const int frame_result[3]) {
  *out_tag = NULL_TAG;
  const double pi = 4.0 * std::atan(1.0);
  const gco_slot* self = slot_at(block, slot_count, gco_id);
  const gco_slot* ds = slot_at(block, slot_count, drawing_id);
  if (!self || self->header->type != GCO_DIMENSION2) {
    progress_error("Error - gco id %d is not a dimension\n", gco_id);
    return -1;
  }
  if (!ds || ds->header->type != GCO_DRAWING) {
    progress_error("Error - gco id %d is not a drawing\n", drawing_id);
    return -1;
  }
  auto* own = static_cast<gco::dimension2*>(self->record);
  const auto* drawing = static_cast<const gco::drawing*>(ds->record);
  const bool kwq = read_options.kwq != 0;

  gco::dimension2* work = own;
  // The frame-adjusted copy made here is ours: released once the appended text is written.
  gco::dimension2* framed = nullptr;
  // Releases the local copy on every return path, of which there are many below. It watches framed
  // only, so a copy supplied by the caller is never freed here.
  struct copy_guard {
    gco::dimension2** p;
    ~copy_guard() { free_dimension2(p); }
  } guard{&framed};
  const gco::dimension2* kept = nullptr;
  int kept_kind = 0, kept_lines = 0;
  // The caller's copy counts as already prepared, so text preprocessing and frame analysis are
  // skipped for it. If neither KWQ mode nor pt_assoc is on, a supplied copy is ignored and the
  // entity's own record is prepared instead.
  if ((kwq || write_options.pt_assoc) && copy) {
    work = copy;
    if (debug()) dump_gco_dimension2(copy);
    // kept marks a record whose appended text has to be written together with its frames. Without
    // the flag it stays null and the plain text writer is used at the end.
    if (frame_result && frame_result[0]) {
      kept = copy;
      kept_kind = frame_result[1];
      kept_lines = frame_result[2];
    }
  } else {
    // Both preparation calls receive the entity's own record, not a copy, so they come before the
    // frame analysis, which has to see the arranged texts.
    if (preprocess_dim2_text(own) == -1) {
      progress_debug("<DIM_INFO> - Fake dim text - Assorted parts dim to be created\n");
      return -1;
    }
    const int multi = arrange_appended_texts_dim2(own);
    if (multi < 0) return -1;
    if (multi > 0 && debug()) {
      progress_debug("<DIM_INFO> - modified multi-line dim :\n");
      dump_gco_dimension2(own);
    }
    framed = frame_adjusted_copy(own, &kept_kind, &kept_lines);
    if (framed) {
      work = framed;
      kept = framed;
    }
  }

  // Classification looks at the entity in the block, not at work. The result selects the datum
  // creator below, and 0 means that no creator fits.
  const int kind = classify_linear_datums(block, slot_count, gco_id);
  if (kind == 0) {
    progress_debug("<DIM_INFO> - Creation of datums based on extension line ends, etc\n");
    progress_debug("<DIM_INFO> - is not supported for this dimension type ('%s')\n",
                   dim_type_label(work->dim_type));
    return -1;
  }
  int n_ext = 0, n_arrows = 0;
  count_ext_lines_and_arrows(work, &n_ext, &n_arrows);
  // Two extension lines or two arrows are needed, and they do not add up: one of each is refused,
  // while no lines and two arrows go on.
  if (kind == 1 && n_ext < 2 && n_arrows < 2) {
    progress_debug("<DIM_INFO> - There are insufficient extension lines/arrow symbols in this "
                   "dimension\n");
    progress_debug("<DIM_INFO> - Creation of datums is not possible\n");
    return -1;
  }
  std::vector<int> views;
  get_drawing_views_ug(block, slot_count, drawing_id, &views);
  const int nviews = static_cast<int>(views.size());

  nx_drf_object objects[kPtDatumObjects];
  // Each entry is initialised even if no creator reaches it, because a creator may fill only the
  // entries it needs and only some of their fields.
  for (nx_drf_object& o : objects) UF_DRF_init_object_structure(&o);
  int filled = 0;
  int rc = 0;
  // Each creator appends to objects and advances filled. Kinds without a case of their own, such
  // as 2, go to the datum line creator, which alone needs the extension line count.
  switch (kind) {
    case 1:
      rc = create_datum_points(block, slot_count, drawing_id, work, views.data(), nviews, objects,
                               &filled);
      break;
    case 3:
      rc = create_datums_for_perp_dim(block, slot_count, drawing_id, work, views.data(), nviews,
                                      objects, &filled);
      break;
    case 4:
      rc = create_datum_param_points(block, slot_count, drawing_id, work, views.data(), nviews,
                                     objects, &filled);
      break;
    case 5:
      rc = create_datums_for_ordinate_dim(block, slot_count, drawing_id, work, views.data(),
                                          nviews, objects, &filled);
      break;
    default:
      rc = create_datum_lines(block, drawing_id, work, views.data(), nviews, n_ext, objects,
                              &filled);
      break;
  }
  if (debug())
    for (int i = 0; i < filled && i < kPtDatumObjects; ++i) print_datum_object_ug(&objects[i]);
  if (rc != 0) return -1;
  // Every create call below takes a first and a second object, so a creator that succeeded with
  // fewer than two still ends the attempt.
  if (filled < 2) {
    progress_info("Only %d datum objects populated, 2 (at least) needed\n", filled);
    return -1;
  }

  // Runs only for linear dimensions in KWQ mode with QV_MASTER_MODEL set, and
  // QV_ALLOW_ALL_DATUM_VIEWS turns it off. The -99 is passed on unchanged so that the caller can
  // tell a view conflict from an ordinary failure.
  if (work->dim_type == 0 && kwq && nviews >= 1 && std::getenv("QV_MASTER_MODEL") &&
      !std::getenv("QV_ALLOW_ALL_DATUM_VIEWS")) {
    // One -1 entry is passed per datum. The max keeps a negative datum count from becoming a huge
    // vector size.
    const std::vector<int> unset(static_cast<size_t>(std::max(work->ndatum, 0)), -1);
    if (check_datum_views(block, slot_count, drawing_id, unset.data(), work->ndatum, objects) ==
        -99)
      return -99;
  }

  bool tol_adjust = false;
  double tol_angle = 0.0, adjust = 0.0;
  // The shift is prepared only when QVL_USE_TOL_ORIGIN is set and the first value shows its
  // tolerance. It is dropped again if the tolerance text origin cannot be found, leaving the plain
  // text origin in use.
  if (std::getenv("QVL_USE_TOL_ORIGIN")) {
    tol_angle = work->ntext > 0 && work->text && work->text[0] ? work->text[0]->params.base_angle
                                                               : 0.0;
    tol_adjust = work->appearance && work->appearance->first_value &&
                 work->appearance->first_value->tolerance_show == 'y';
    double tol_origin[3] = {0, 0, 0};
    if (tolerance_text_origin(block, drawing_id, work, tol_origin, &adjust) != 0)
      tol_adjust = false;
    else
      progress_debug("<DIM_INFO> - Tol origin = (%f %f %f), tol_adjust = %f, ang = %f\n",
                     tol_origin[0], tol_origin[1], tol_origin[2], adjust, tol_angle);
  }

  int rows = 0, site = 0;
  text_row_table table;
  double text_origin[2] = {0, 0};
  associative_text_site_ug(work, 10, &rows, &site, &table, text_origin);
  progress_debug("<DIM_INFO> : ug_text_pos = %d\n", site);
  // The lower left corner of the drawing extents is subtracted, so the origin is relative to the
  // sheet corner. Text at (120, 80) on a drawing whose minimum is (20, 10) gives (100, 70).
  double origin[3] = {text_origin[0] - drawing->extents.min_extent.x,
                      text_origin[1] - drawing->extents.min_extent.y, 0.0};
  if (tol_adjust) {
    // Shifts at right angles to the text direction. With adjust = 2, a base angle of 0 lowers y by
    // 2, and a base angle of 90 degrees raises x by 2.
    origin[0] += adjust * std::sin(tol_angle);
    origin[1] -= adjust * std::cos(tol_angle);
  }
  progress_debug("<DIM_INFO> - Dim origin = (%f %f %f)\n", origin[0], origin[1], origin[2]);

  // The origin is in sheet coordinates, so the drawing display has to be current before the
  // dimension is made. This is the first failure that sets the write error flag.
  if (const int s = report_uf_error("UF_DRAW_set_display_state", UF_DRAW_set_display_state(2));
      s != 0) {
    progress_error("Error in setting drawing mode - %d\n", s);
    flag_error();
    return -1;
  }
  // NX takes the drafting preferences when it creates the object, so they are changed beforehand.
  // A failure here is only logged, and the dimension is then made with whatever preferences are in
  // force.
  if (change_drafting_dimension2_ug(block, gco_id, 0, -1, site, work) != 0)
    progress_error("Error in changing drafting parameters\n");
  if (write_options.dim_diags) {
    if (debug()) progress_debug("<DIM_INFO> - drafting parameters :-\n");
    if (print_drf_preferences_ug(gco_id, 0, 0) != 0)
      progress_error("Error in printing old drafting parameters\n");
  }
  // A line width is set only when a layer width mapping file was named. The range test protects
  // the table lookup, so a layer outside the table keeps the current width.
  if (const ug_layer_table& t = ug_maps.layer_width; !t.file.empty()) {
    const int layer = self->header->layer;
    if (layer >= 0 && layer < kUgMapLayers) set_dim2_width_ug(t.value[static_cast<size_t>(layer)]);
  }

  // The text structure keeps a pointer to this buffer, which therefore has to outlive all the
  // create calls below.
  char empty[1] = {0};
  nx_drf_text text;
  text.user_dim_text = empty;
  nx_drf_object& o0 = objects[0];
  nx_drf_object& o1 = objects[1];
  tag_t made = NULL_TAG;
  // Starts as a failure, so a sub type without a branch, or a rejected first object, reaches the
  // error exit without any NX call having been made.
  int status = 1;
  switch (work->dim_type) {
    case 0: {
      const int sub = work->sub_type;
      if (sub == 0) {
        status = UF_DRF_create_horizontal_dim(&o0, &o1, &text, origin, &made);
      } else if (sub == 1) {
        status = UF_DRF_create_vertical_dim(&o0, &o1, &text, origin, &made);
      } else if (sub == 4 || (sub == 3 && kind == 3)) {
        if (o0.object_tag == NULL_TAG) {
          progress_error("<ERROR> - Dim %d has null 1st object\n", gco_id);
          dump_gco_dimension2(work);
        }
        int type = 0;
        // A perpendicular dimension needs a suitable first object. If its type is rejected, the
        // create call is skipped and status stays 1.
        if (check_perp_object_ug(kind, o0.object_tag, &type))
          status = UF_DRF_create_perpendicular_dim(&o0, &o1, &text, origin, &made);
        else
          progress_debug("Invalid first object (Tag %d) datum type (%d) for perp dim\n",
                         static_cast<int>(o0.object_tag), type);
      } else if (sub == 2 || sub == 3 || sub == 5) {
        status = UF_DRF_create_parallel_dim(&o0, &o1, &text, origin, &made);
      }
      // NX measures the value from the datum objects, so a successful create call can still give a
      // wrong dimension. The check compares it with the record and may delete it.
      if (status == 0 && made != NULL_TAG)
        status = checked(check_created_dim(work, made), false, &made);
      break;
    }
    case 2: {
      // The stored value is in radians and picks the angle variant: 1.57 (90 degrees) gives 1, and
      // 4.71 (270 degrees) gives 2. A record without values gets 1.
      const int angle_kind = work->nvals > 0 && work->value && work->value[0] > pi ? 2 : 1;
      status = UF_DRF_create_angular_dim(angle_kind, &o0, &o1, &text, origin, &made);
      if (status == 0 && made != NULL_TAG) {
        // The adjustment works on a copy, so origin keeps the position that was passed to NX.
        double reference[3] = {origin[0], origin[1], origin[2]};
        double text_distance = 0.0;
        adjust_angular_text_origin(work, reference, &text_distance);
        const double offset[2] = {drawing->extents.min_extent.x, drawing->extents.min_extent.y};
        status = checked(check_created_angular_dim(work, made, text_distance, offset), true, &made);
      }
      break;
    }
    case 8:
      // Ordinate creation receives the whole object array rather than only the first two entries.
      status = create_ordinate_dimension2_ug(work, 0, origin, &text, objects, &made);
      if (status == 0 && made != NULL_TAG)
        status = checked(check_created_dim(work, made), false, &made);
      break;
    default:
      progress_error("Error - Cannot create pt associative UG dimension ");
      progress_blank("- type %d \n", work->dim_type);
      status = -1;
      break;
  }
  // Reached only with a live tag: a dimension deleted by its check has a null tag and a status of
  // -1.
  if (made != NULL_TAG && status == 0) {
    if (kept) set_framed_appended_texts_ug(static_cast<int>(made), work, kept_kind, kept_lines);
    else set_appended_texts_ug(static_cast<int>(made), work);
  }
  if (status != 0) {
    char buf[NXK_TEXT_BUFSIZE];
    // A status of -1 comes from this code rather than from NX, so no NX message is looked up for
    // it.
    progress_error("Error - Cannot create UG dimension - return code %d %s \n", status,
                   status != -1 ? uf_fail_text(status, buf) : "");
    flag_error();
    return -1;
  }
  if (write_options.dim_diags) {
    if (debug()) progress_debug("<DIM_INFO> - new drafting parameters :-\n");
    if (print_drf_preferences_ug(gco_id, static_cast<int>(made), 0) != 0)
      progress_error("Error in printing new drafting parameters\n");
  }
  progress_debug(
      "<DIM_INFO> - <PT ASSOC> - dimension created successfully using graphic positions\n");
  *out_tag = made;
  // A zero status alone is not enough. If NX reported success without returning an object, the
  // attempt still counts as failed.
  if (made <= 0) {
    flag_error();
    return -1;
  }
  return 0;
}

// The mark is the attribute's presence; being of null type, it carries no value. The title must
// match the one searched for in is_pt_assoc_dim_ug.
int set_pt_assoc_attr_ug(tag_t dimension) {
  nx_attr_value v;
  v.type = UF_ATTR_null;
  const int s = report_uf_error("UF_ATTR_assign for pt_assoc ",
                                UF_ATTR_assign(dimension, "QV_PT_ASSOC", v));
  if (s == 0 && debug()) progress_debug("<ATTR> - pt_assoc attr successfully assigned\n");
  return s;
}

int is_pt_assoc_dim_ug(tag_t dimension) {
  int found = 0;
  report_uf_error("UF_ATTR_find_attribute",
                  UF_ATTR_find_attribute(dimension, UF_ATTR_null, "QV_PT_ASSOC", &found));
  // The query hands back the type of the attribute it found, so this is a type comparison and not
  // a yes/no flag.
  if (found != UF_ATTR_null) return 0;
  // The object name is fetched for the log only, so failing to read it does not change the answer.
  if (debug()) {
    char name[NXK_TEXT_BUFSIZE] = "";
    if (const int s = UF_OBJ_ask_name(dimension, name); s != 0) {
      progress_debug("Error %d trying to obtain Pt name\n", s);
      report_uf_error("UF_OBJ_ask_name", s);
    }
    progress_debug("Dim Tag %d, name '%s' is a PT_ASSOC dim\n", static_cast<int>(dimension), name);
  }
  return 1;
}
