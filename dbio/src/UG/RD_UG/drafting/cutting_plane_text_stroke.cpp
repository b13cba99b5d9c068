// Cutting-plane letters: their attribute, and their strokes as pcurves of the block.
#include "dbio/src/UG/RD_UG/drafting/cutting_plane_text_stroke.h"

#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/drafting/text_strokes.h"
#include "dbio/src/UG/RD_UG/drafting/ug_cutting_plane_text.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/uf.h"

namespace {

// Attribute code that has_attr_code looks for and add_section_plane_text_attr writes; both must
// use the same value, or the duplicate test stops working.
constexpr int32_t kSectionPlaneText = 20161221;

bool trace_on() { return ug_read_state.trace != 0 || run_options.dev_debug; }

// Hands its argument back unchanged, so each exit of add_pmi_cutting_plane_stroke_text can log the
// end message and return in one statement.
int done(int result) {
  if (trace_on()) progress_debug("DEBG : End add_pmi_cutting_plane_stroke_text [%d]\n", result);
  return result;
}

}  // namespace

void shape_cutting_plane_text_block(nx_drf_draft_aid_text_info* b, const char* text, double size, int font) {
  if (!b) return;
  b->text_type = 1;
  b->text_font = font;
  b->size = size;
  // The length counts bytes, as strlen does, and a null text gives 0. With "AB" at size 3.5 the
  // length is 7 and the height 5.25.
  b->length = static_cast<double>(text ? std::strlen(text) : 0) * size;
  b->height = 1.5 * size;
  // NX's field after the height (1.5 x size) has no counterpart in the stand-in's record.
  b->num_lines = 1;
}

int add_section_plane_text_attr(gco_block* block, int gco_id, const char* text) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot) {
    progress_error("Error - no entity %d for the cutting plane text\n", gco_id);
    return -1;
  }
  // Tested before anything is allocated, so an entity that already has the attribute is left as it
  // was and nothing has to be freed.
  if (has_attr_code(block, gco_id, kSectionPlaneText) == -2) return -2;
  attribute_value cell;
  cell.t = const_cast<char*>(text ? text : "");
  attribute_group group;
  group.code = kSectionPlaneText;
  group.flag = ATTR_KNOWN;
  group.name = "QV_ATTR_SECTION_PLANE_TEXT";
  group.kind = 't';
  group.count = 1;
  group.cells = &cell;
  attributes* list = create_attributes(1900, 1, &group);
  if (!list) {
    progress_error("Error - no memory for the cutting plane text of entity %d\n", gco_id);
    return -1;
  }
  // The operation depends on what the slot holds: '=' when it has no attributes yet, 'c' when
  // there are some already.
  if (!slot->attrs)
    modify_attributes(&slot->attrs, '=', &list);
  else
    modify_attributes(&slot->attrs, 'c', &list);
  // The local list is still this function's to free after either modify_attributes call.
  free_attributes(&list);
  return 0;
}

int add_pmi_cutting_plane_stroke_text(gco_block* block, int* next_slot, int gco_id, const double origin[3],
                                      const double matrix[9], double text_size, int text_font, const char* text) {
  if (trace_on()) progress_debug("DEBG : Begin add_pmi_cutting_plane_stroke_text\n");
  // Comes before the argument checks, because everything below borrows this note; without one the
  // result is -1 whatever the arguments are.
  if (default_text_tag == NULL_TAG) {
    progress_error("ERROR: can't process Cutting Plane Text  -no text default (Contact Corvane)\n");
    return done(-1);
  }
  gco_slot* slot = gco_slot_at(block, gco_id);
  auto* target = slot ? static_cast<gco::dimension2*>(slot->record) : nullptr;
  // A null target covers both a slot outside the block and a slot with no record. The record type
  // is read last, since the cast above proves nothing about what the record is.
  if (!next_slot || *next_slot < 0 || !origin || !matrix || !text || !target || target->rec_type != GCO_DIMENSION2) {
    progress_error("Error - no cutting plane dimension2 in entity %d for its text\n", gco_id);
    return done(-1);
  }
  const tag_t vehicle = default_text_tag;
  double m[9];
  std::memcpy(m, matrix, sizeof m);
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char rad[NXK_DRF_SYMBOL_BUFSIZE] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE] = {};
  // These three values stand when the preferences cannot be read; otherwise all three are replaced
  // together.
  int cfw[3] = {ug_read_state.default_object_colour, 1, 1};
  if (report_uf_error("UF_DRF_ask_object_preferences", UF_DRF_ask_object_preferences(vehicle, mpi, mpr, rad, dia)) ==
      0) {
    cfw[0] = mpi[87];
    cfw[1] = mpi[88];
    cfw[2] = mpi[89];
  }
  // The vehicle's present matrix has to be asked for before the edit below, or there would be
  // nothing to restore. If the query gives nothing, own stays NULL_TAG and restore only logs that.
  tag_t own = NULL_TAG;
  report_uf_error("UF_CSYS_ask_matrix_of_object (def_tag)", UF_CSYS_ask_matrix_of_object(vehicle, &own));
  progress_info("INFO :\tProcessing CuttingPlane Symbol Text '%s'\n", text);

  tag_t plane = NULL_TAG;
  report_uf_error("UF_CSYS_create_matrix for CuttingPlane Text", UF_CSYS_create_matrix(m, &plane));
  // Nothing to restore yet: the vehicle is edited only further down.
  if (plane == NULL_TAG) return done(-1);
  bool changed = true;
  // From here until restore runs, the shared note is turned into the cutting plane, so the calls
  // below that take the vehicle work with this orientation.
  report_uf_error("UF_CSYS_edit_matrix_of_object for CuttingPlane Text", UF_CSYS_edit_matrix_of_object(vehicle, plane));
  // Every return from here gives the vehicle its own matrix back.
  auto restore = [&]() {
    // The flag makes the restore happen once; a second call does nothing.
    if (!changed) return;
    changed = false;
    if (own == NULL_TAG) {
      progress_debug("INFO : default text tag %d had no matrix of its own to restore\n", static_cast<int>(vehicle));
      return;
    }
    report_uf_error("UF_CSYS_edit_matrix_of_object (reset def)", UF_CSYS_edit_matrix_of_object(vehicle, own));
  };

  int ntexts = 0;
  nx_drf_draft_aid_text_info* texts = nullptr;
  const int ts = UF_DRF_ask_draft_aid_text_info(vehicle, &ntexts, &texts);
  // A text record without lines counts as a failure too. Whatever was handed out is freed first,
  // with a count of at least 0.
  if (ts != 0 || ntexts < 1 || !texts || texts[0].num_lines < 1) {
    report_uf_error("UF_DRF_ask_draft_aid_text_info", ts);
    if (texts) UF_DRF_free_text(ntexts > 0 ? ntexts : 0, &texts);
    progress_error("ERROR: can't process CuttingPlane Symbol Text - no def parms - (Contact Corvane)\n");
    restore();
    return done(-1);
  }
  // A reference into texts, not a copy: the shaping and the origin set below change the very
  // record that is rendered, so texts must stay allocated until the rendering is done.
  nx_drf_draft_aid_text_info& b = texts[0];
  shape_cutting_plane_text_block(&b, text, text_size, text_font);

  double plane_origin[3];
  // The plane coordinates of the 3D origin; the stroked texts and the rendered record both take
  // this point.
  mat3_mult_vec(m, origin, plane_origin);
  if (ug_diagnostics_on() || ug_read_state.debug) {
    progress_debug("INFO : PMI Cutting Plane Text 3D org = (%f %f %f)\n", origin[0], origin[1], origin[2]);
    progress_debug("INFO :  PMI Cutting Plane Text 2D org = (%f %f %f)\n", plane_origin[0], plane_origin[1],
                   plane_origin[2]);
  }
  // A temporary dimension2 that only collects the strokes. add_cutting_plane_text_pcurves takes
  // them from it for the block, and it is freed before the return.
  gco::dimension2* stroked = create_dimension2(0);
  if (!stroked) {
    UF_DRF_free_text(ntexts, &texts);
    progress_error("Error - no memory for the cutting plane text of entity %d\n", gco_id);
    restore();
    return done(-1);
  }
  stroked->rec_type = GCO_DIMENSION2;
  stroked->dim_type = 23;
  stroked->sub_type = 99;
  dr_ug_dim2_origin_params(vehicle, stroked);
  // Done after dr_ug_dim2_origin_params, so that the vehicle's own parameters cannot replace the
  // plane point.
  for (int i = 0; i < stroked->ntext; ++i)
    if (stroked->text && stroked->text[i])
      for (int k = 0; k < 3; ++k) stroked->text[i]->origin[k] = plane_origin[k];
  for (int k = 0; k < 3; ++k) b.origin[k] = plane_origin[k];

  pen_data* pen = make_text_stroke_data();
  if (pen) {
    // The text goes in as a single line, which matches the line count of 1 set by the shaping.
    render_text_lines_ug(UF_PART_ask_display_part(), vehicle, &b, std::vector<std::string>{text}, pen);
    finish_text_strokes_ug(&pen, stroked, cfw);
  } else {
    progress_error("Error - no memory for the strokes of the cutting plane text of entity %d\n", gco_id);
  }
  // Freed only now, because b points into this array.
  UF_DRF_free_text(ntexts, &texts);
  add_cutting_plane_text_pcurves(block, next_slot, target, stroked);
  free_dimension2(&stroked);
  restore();
  // The result is 0 from here on even when no pen could be made; that case is only logged.
  return done(0);
}
