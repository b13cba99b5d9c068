/*
 * Places a visible instance of a GD&T feature in the work view, attached to a given NX object. It
 * works only when an environment variable switches it on. The WCS is moved to the text's axes for
 * the creation and put back afterwards; between those two steps there is no early return, so a
 * failed creation still reaches the restoring code. Most of the remaining calls only feed the log.
 */
#include "dbio/src/UG/drafting/gdt/gdt_display_instance.h"

#include <cstdlib>
#include <string>

#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/slot_access.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_views.h"

namespace {

// M·v, M by rows.
void by_rows(const double m[3][3], const double v[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
}

// The format must take the status as an int first and the fail text as a string second.
void error_with_text(const char* format, int status) {
  char message[NXK_TEXT_BUFSIZE];
  progress_error(format, status, uf_fail_text(status, message));
}

// Purely diagnostic: failures are logged and nothing is returned, so the instance is attempted
// whatever these queries say.
void log_feature_types(tag_t feature, int type) {
  int n = 0;
  int* types = nullptr;
  const int s = UF_GDT_ask_tolerance_types(feature, &n, &types);
  if (s) {
    progress_debug("Ask tol types returns %d\n", s);
    error_with_text("Error %d asking tol types - %s \n", s);
  } else {
    std::string line = util_format("%d feature types ", n);
    for (int i = 0; i < n; ++i) line += util_format(": %d ", types[i]);
    progress_debug("%s \n", line.c_str());
    progress_debug("Instance type requested %d\n", type);
  }
  UF_free(types);
  int feature_type = 0;
  const int f = UF_GDT_ask_feature_type(feature, &feature_type);
  if (f) {
    progress_debug("Ask feature type returns %d\n", f);
    error_with_text("Error %d asking feature type - %s \n", f);
  } else {
    progress_debug("Feature type %d\n", feature_type);
  }
}

}  // namespace

int create_gdt_display_instance_ug(gco_block* block, int gco_id, int attach, tag_t feature,
                                   int type) {
  // Only the presence of the variable counts, not its value. The 0 returned here means that no
  // instance was asked for, unlike the -1 of a failure.
  if (!std::getenv("QV_CREATE_DISPLAY_INSTANCE")) return 0;
  auto* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  const gco::Gco_char_block2* text = d && d->ntext > 0 && d->text ? d->text[0] : nullptr;
  if (!text) return -1;
  log_feature_types(feature, type);

  // The WCS on the text's axes while the instance is made.
  int csys = 0;
  tag_t saved_wcs = 0;
  // If no coordinate system can be made, the instance is still created under the current WCS;
  // saved_wcs then stays 0, which skips the restoring step at the end.
  if (create_text_csys_ug(text, &csys) == 0 && csys) {
    // Nothing has been switched yet at this point, so removing the temporary coordinate system is
    // all the cleanup needed.
    if (const int s = UF_CSYS_ask_wcs(&saved_wcs)) {
      error_with_text("Error %d asking WCS - %s \n", s);
      run_status.write_status = 1;
      UF_OBJ_delete_object(static_cast<tag_t>(csys));
      return -1;
    }
    progress_info("Change to dim2 id %d WCS\n", gco_id);
    UF_CSYS_set_wcs(static_cast<tag_t>(csys));
  }

  const double* origin = text->origin;
  // Starts at the text origin, which remains the anchor when there is neither a terminator symbol
  // nor a usable closest point.
  double anchor[3] = {origin[0], origin[1], origin[2]};
  // A terminator symbol supplies only x and y; z stays that of the text origin, which keeps the
  // anchor in the text's plane.
  if (d->nsymbols > 0 && d->term_symbols && d->term_symbols[0]) {
    anchor[0] = d->term_symbols[0]->position.x;
    anchor[1] = d->term_symbols[0]->position.y;
  } else {
    double q[3];
    // The columns of orient are the text's axes, so this turns text coordinates into model ones:
    // with axes (0,1,0), (0,0,1), (1,0,0), the origin (20,5,10) becomes (10,20,5).
    by_rows(text->orient, origin, q);
    nx_eval_p eval = nullptr;
    // The evaluator is freed whether or not the closest point was found; if it cannot be made for
    // this object, the anchor is left alone.
    if (UF_EVAL_initialize(static_cast<tag_t>(attach), &eval) == 0) {
      double parm = 0.0, closest[3];
      if (UF_EVAL_evaluate_closest_point(eval, q, &parm, closest) == 0)
        for (int i = 0; i < 3; ++i) anchor[i] = closest[i];
      UF_EVAL_free(eval);
    }
  }
  double attach_point[3];
  by_rows(text->orient, anchor, attach_point);

  tag_t view = 0;
  UF_VIEW_ask_work_view(&view);
  char view_name[NXK_TEXT_BUFSIZE] = "";
  UF_OBJ_ask_name(view, view_name);
  progress_debug("Work View %d name %s\n", static_cast<int>(view), view_name);
  int pt = 0, ps = 0, at = 0, as = 0;
  UF_OBJ_ask_type_and_subtype(feature, &pt, &ps);
  UF_OBJ_ask_type_and_subtype(static_cast<tag_t>(attach), &at, &as);
  progress_debug("PMI Entity %d ptype %d stype %d\n", static_cast<int>(feature), pt, ps);
  progress_debug("Attach Point Entity %d ptype %d stype %d\n", attach, at, as);
  progress_debug("Attach point %f, %f, %f\n", attach_point[0], attach_point[1], attach_point[2]);
  progress_debug("Origin point %f, %f, %f\n", origin[0], origin[1], origin[2]);
  progress_debug("View tag %d\n", static_cast<int>(view));
  progress_debug("att tag %d\n", attach);
  int shown = 0;
  UF_GDT_ask_instance_display(&shown);
  progress_debug("Instance display information %d\n", shown);
  // The call that switches instance display on sits in the log line's argument, so removing this
  // line as mere logging would also remove the call.
  progress_debug("Set Instance display information returns %d\n", UF_GDT_set_instance_display(1));

  progress_info("Create instance for p_tag %d\n", static_cast<int>(feature));
  tag_t instance = 0;
  const int s = UF_GDT_create_instance(type, feature, view, static_cast<tag_t>(attach), origin,
                                       attach_point, &instance);
  progress_info("Create instance returns %d inst_tag %d\n", s, static_cast<int>(instance));
  int result = static_cast<int>(instance);
  // No return here, because the WCS still has to be put back.
  if (s) {
    report_uf_error("calling UF_GDT_create_instance", s);
    result = -1;
  }

  // A non-zero saved_wcs means the switch was made. The old WCS is set again before the temporary
  // coordinate system is deleted, so the one in use is not the one removed. Failures here mark the
  // run's write status but leave the instance tag as the result.
  if (saved_wcs) {
    if (const int w = UF_CSYS_set_wcs(saved_wcs)) {
      error_with_text("Error %d resetting WCS - %s \n", w);
      run_status.write_status = 1;
    }
    if (const int x = UF_OBJ_delete_object(static_cast<tag_t>(csys))) {
      progress_error("Error %d deleting coordinate system UG tag %d \n", x, csys);
      run_status.write_status = 1;
    }
    progress_info("Csys restored to original and dim2 csys deleted\n");
  }
  return result;
}
