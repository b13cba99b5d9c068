// The note writers' shared steps.
#include "dbio/src/UG/drafting/notes/note_common.h"

#include <cmath>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_prefs_seams.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_views.h"

namespace {

// Shared by the ask and set failures, so that each gets the same message form and also marks the
// run as failed.
void wcs_error(const char* what, int status) {
  char buf[NXK_TEXT_BUFSIZE];
  progress_error("Error %d %s WCS - %s \n", status, what, uf_fail_text(status, buf));
  run_status.write_status = 1;
}

}  // namespace

int begin_note_wcs(const double orient[3][3], note_wcs* w) {
  *w = note_wcs{};
  const double origin[3] = {0, 0, 0};
  double m[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[3 * r + c] = orient[r][c];
  tag_t csys = 0;
  // A zero tag counts as a failure even with a good status, because end_note_wcs() reads csys 0 as
  // nothing to undo.
  if (create_csys_ug(origin, m, &csys) != 0 || !csys) return -1;
  tag_t saved = 0;
  if (int s = UF_CSYS_ask_wcs(&saved)) {
    wcs_error("asking", s);
    // The new system is not yet recorded in w, so it has to be deleted here; nobody could find it
    // later.
    UF_OBJ_delete_object(csys);
    return -1;
  }
  if (int s = UF_CSYS_set_wcs(csys)) {
    wcs_error("setting", s);
    UF_OBJ_delete_object(csys);
    return -1;
  }
  // Filled only after every step has succeeded. After a failure w is empty, and end_note_wcs() on
  // it does nothing.
  w->csys = csys;
  w->saved = saved;
  return 0;
}

int end_note_wcs(note_wcs* w, const char* word) {
  // Covers drawing entities, which never begin a WCS, and a second call, since w is emptied at the
  // end.
  if (!w->csys) return 0;
  int result = 0;
  // The old WCS goes back first, because the temporary system is still the current one and is
  // deleted next. If this fails, the deletion is tried all the same and the result is -1.
  if (int s = UF_CSYS_set_wcs(w->saved)) {
    wcs_error("setting", s);
    result = -1;
  }
  if (int s = UF_OBJ_delete_object(w->csys)) {
    progress_error("Error %d deleting coordinate system %s tag %d \n", s, word, w->csys);
    run_status.write_status = 1;
    result = -1;
  }
  *w = note_wcs{};
  return result;
}

bool note_tag_text(gco_block* block, int gco_id, std::string* text) {
  text->clear();
  std::string raw;
  if (get_tag_attr(block, gco_id, raw) != 0) return false;
  // The cleaning works in place on a C string, so it gets a writable copy closed with a null.
  std::vector<char> buf(raw.begin(), raw.end());
  buf.push_back('\0');
  clean_name_ug(buf.data());
  *text = buf.data();
  return true;
}

void name_note_ug(tag_t note, const std::string& tag_text, bool has_tag, int number) {
  if (has_tag) {
    const std::string suffix = "#" + std::to_string(number);
    std::string name = tag_text;
    // The text is cut, not the suffix, since the number keeps the notes of one entity apart: "#12"
    // leaves 125 characters for the text.
    if (name.size() + suffix.size() > 128) name.resize(128 - suffix.size());
    name += suffix;
    if (UF_OBJ_set_name(note, name.c_str()) == 0) return;
  }
  // Reached without a TAG attribute and also when NX refused the name built above.
  set_ent_name_ug(note);
}

int make_note_model_ug(tag_t note, const char* word) {
  if (int s = uc6401("", note)) {
    progress_error("Error %d removing view dependency from %s entity %d \n", s, word, note);
    run_status.write_status = 1;
    return -1;
  }
  return 0;
}

void colour_note_ug(tag_t note, int scheme, int value) {
  // Starts at -1 so that a colour the mapping leaves alone is not set; 0 and above are passed to
  // NX.
  int colour = -1;
  map_colour_ug(scheme, value, &colour);
  if (colour >= 0) report_uf_error("UF_OBJ_set_color", UF_OBJ_set_color(note, colour));
}

double justification_factor(char c, char middle, char last) {
  // With 'c' and 'r', a centred text gives 0.5 and a right-justified one 1; any other letter, not
  // only 'l', gives 0.
  if (c == middle) return 0.5;
  if (c == last) return 1.0;
  return 0.0;
}

void note_origin_for_site_ug(int rows, double origin[3]) {
  ug_drf_pref_arrays p;
  if (rows < 2 || ask_old_drf_preferences_seam(&p) != 0) return;
  const int site = p.mpi[30];
  // Only sites 1 to 9 make sense of the integer division below: it gives 0 for 1-3, 1 for 4-6 and
  // 2 for 7-9. Site 7 with 3 rows, size 2 and spacing 0.5 drops by 0.5 * 2 * 2 * 2 * 1.5 = 6.
  if (site < 1 || site > 9) return;
  // Drafting-aid text size and line spacing (MPR 45, 48), the text angle (MPR 4, degrees).
  const double drop = 0.5 * ((site - 1) / 3) * (rows - 1) * p.mpr[44] * (1 + p.mpr[47]);
  const double a = p.mpr[3] * std::acos(-1.0) / 180.0;
  // Down in the text's own direction: at angle 0 only y falls, at 90 degrees only x grows.
  origin[0] += drop * std::sin(a);
  origin[1] -= drop * std::cos(a);
}

void note_alignment_ug(char horiz_just) {
  const int a = horiz_just == 'l' ? 1 : horiz_just == 'c' ? 2 : horiz_just == 'r' ? 3 : 0;
  ug_drf_pref_arrays p;
  // An alignment already in force is not written again, and nothing is set when the preferences
  // could not be read, since p would then hold no valid values to send back.
  if (a == 0 || ask_drf_preferences_seam(0, &p) != 0 || p.mpi[10] == a) return;
  p.mpi[10] = a;
  report_uf_error("UF_DRF_set_preferences", set_drf_preferences_seam(0, p));
}

void drawing_offset(gco_block* block, int drawing_id, double* dx, double* dy) {
  *dx = *dy = 0.0;
  // A negative id means no drawing and is never looked up; like an entity of another type, it
  // leaves the offset at (0, 0).
  const gco_slot* s = drawing_id >= 0 ? gco_slot_at(block, drawing_id) : nullptr;
  if (!s || !s->header || s->header->type != GCO_DRAWING || !s->record) return;
  const auto* d = static_cast<const gco::drawing*>(s->record);
  *dx = d->extents.min_extent.x;
  *dy = d->extents.min_extent.y;
}
