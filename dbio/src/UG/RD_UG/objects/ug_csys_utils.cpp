/*
 * Converts between NX or block data and GCO records, reads one attribute back and derives axes
 * from three points. The functions do not call each other. What they share is the slot: one fills
 * its record, one swaps its record for another kind, one reads its attribute list. Each gives up
 * before writing its result when an input or a library call fails, and the return value tells the
 * caller whether there is a result.
 */
#include "dbio/src/UG/RD_UG/objects/ug_csys_utils.h"

#include <cstdlib>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/espace.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/planes_lines.h"
#include "platform/nxopen/uf.h"

int RD_csys_UG(tag_t tag, gco_slot* slot) {
  if (!slot) return -1;
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  tag_t matrix = NULL_TAG;
  double origin[3] = {0, 0, 0};
  if (report_uf_error("UF_CSYS_ask_csys_info", UF_CSYS_ask_csys_info(tag, &matrix, origin)) != 0)
    return -1;
  if (debug) progress_debug("CSYS origin = %f %f %f\n", origin[0], origin[1], origin[2]);
  double m[9] = {};
  if (report_uf_error("UF_CSYS_ask_matrix_values", UF_CSYS_ask_matrix_values(matrix, m)) != 0)
    return -1;
  if (debug) {
    progress_debug("Matrix :-\n");
    for (int r = 0; r < 3; ++r) progress_debug("%f %f %f\n", m[3 * r], m[3 * r + 1], m[3 * r + 2]);
  }
  char name[NXK_TEXT_BUFSIZE] = {};
  if (UF_OBJ_ask_name(tag, name) != 0) name[0] = '\0';
  // The origin is a length like any other: in run units (an inch part read in millimetres
  // keeps its frames where its curves go).
  const double f = ug_part_to_run_factor();
  // The matrix goes in unscaled, since directions carry no length: with a factor of 25.4 an origin
  // x of 2 becomes 50.8 while m stays as read.
  gco::espace* e =
      create_espace(1800, name, origin[0] * f, origin[1] * f, origin[2] * f, 1.0, 1.0, 1.0, m);
  if (!e) return -1;
  slot->record = e;
  return 0;
}

int convert_curve_to_pcurve(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || slot->id < 0 || !slot->header) return -1;
  gco::pcurve* pc = nullptr;
  switch (slot->header->type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(slot->record);
      // All the failing cases return before the slot is touched, so it keeps its conic. The conic
      // is freed only once pc holds the replacement.
      if (!c || conic_to_nurbs_pcurve(c, &pc) != 0 || !pc) return 0;
      free_conic(&c);
      break;
    }
    case GCO_STRING: {
      auto* s = static_cast<gco::string*>(slot->record);
      // The pcurve follows one section: a string of several keeps them all.
      if (!s || s->nsections != 1 || string_to_pcurve(s, &pc) != 0 || !pc) return 0;
      free_string(&s);
      break;
    }
    default:
      return 0;
  }
  // Until this assignment slot->record still points to the freed conic or string, so nothing that
  // reads the slot may come between. Record and header type change together because the type
  // decides which struct the record is cast to.
  slot->record = pc;
  slot->header->type = GCO_PCURVE;
  return 1;
}

int get_section_plane_origin_attr(gco_block* block, int gco_id, double origin[3]) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || check_gco_pointer(GCO_KIND_ATTRIBUTES, &slot->attrs) != 0) return 0;
  const attributes* list = slot->attrs;
  for (int i = 0; i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code != UG_SECTION_PLANE_ORIGIN_CODE) continue;
    // The first attribute with the code settles the result; a later one is not tried when this one
    // has another kind or too few values.
    if (a.kind != 'd' || a.count < 3 || !a.values) return 0;
    for (int k = 0; k < 3; ++k) origin[k] = a.values[k].d;
    return 1;
  }
  return 0;
}

int axis_matrix_from_3_points(const double origin[3], const double p1[3], const double p2[3],
                              double matrix[9]) {
  gco::plane* pl = nullptr;
  if (plane_from_3_points(origin, p1, p2, &pl) != 0 || !pl) return -1;
  if (ug_read_state.debug) dump_gco_plane(pl);
  double w[3];
  vec_cross(pl->uvec, pl->vvec, w);
  // Columns u, v, w, rebuilt square; the rows of its transpose are the axes.
  double m[9];
  for (int r = 0; r < 3; ++r) {
    m[3 * r] = pl->uvec[r];
    m[3 * r + 1] = pl->vvec[r];
    m[3 * r + 2] = w[r];
  }
  orthonormalise_matrix3(m);
  // Column r becomes row r: matrix[1] takes m[3], the y component of the u axis.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) matrix[3 * r + c] = m[3 * c + r];
  free_plane(&pl);
  return 1;
}
