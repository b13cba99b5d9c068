// Record layouts of the curve types: point, conic, string, pcurve and composite curve.
#include <cstdint>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/file_records.h"

namespace {

// A char field that the file holds as an int (the conic and pcurve kinds).
int put_kind(gco_writer* w, char kind, int* status) {
  // The cast through signed char gives the same int on hosts where plain char is unsigned: 'n' is
  // written as 110, and a byte of 0xFF as -1.
  return put_gco_int(w, (int32_t)(signed char)kind, status);
}

}  // namespace

int put_gco_point_record(gco_writer* w, const gco::point* p, int* status) {
  // An earlier failure is returned before the pointer is looked at, so it is not reported a second
  // time as a missing record.
  if (*status != 0) return *status;
  if (!p) return report_missing_gco_data(w, "point record", status);
  put_gco_int(w, 1, status);
  put_gco_double(w, p->x, status);
  put_gco_double(w, p->y, status);
  put_gco_double(w, p->z, status);
  return *status;
}

// Serves the conic slot and conics nested in other records alike, so it takes the bare record and
// the type check is left to the slot writer.
int put_gco_conic_record(gco_writer* w, const gco::conic* c, int* status) {
  if (*status != 0) return *status;
  if (!c) return report_missing_gco_data(w, "conic record", status);
  put_gco_int(w, 1, status);
  put_kind(w, c->type, status);
  put_gco_point(w, c->vertex, status);
  put_gco_double(w, c->theta, status);
  put_gco_double(w, c->hmajor, status);
  put_gco_double(w, c->hminor, status);
  put_gco_double(w, c->start_angle, status);
  put_gco_double(w, c->end_angle, status);
  put_gco_matrix(w, c->orient, status);
  return *status;
}

int put_gco_string_record(gco_writer* w, const gco::string* s, int* status) {
  if (*status != 0) return *status;
  if (!s) return report_missing_gco_data(w, "string record", status);
  // Tested before the leading 1 goes out, so a string without its sections writes nothing. A count
  // of zero needs no list.
  if (s->nsections > 0 && !s->sections)
    return report_missing_gco_data(w, "string sections", status);
  put_gco_int(w, 1, status);
  put_gco_count16(w, s->nsections, "string section", status);
  // The status is tested before each section, so a failed count also keeps the loop from starting.
  for (int i = 0; i < s->nsections && *status == 0; ++i)
    put_gco_section(w, &s->sections[i], status);
  return *status;
}

// Writes the points of every kind of curve, but the knots and the fields after them only for kind
// 'n'.
int put_gco_pcurve_record(gco_writer* w, const gco::pcurve* pc, int* status) {
  if (*status != 0) return *status;
  if (!pc) return report_missing_gco_data(w, "pcurve record", status);
  if (pc->npoints > 0 && !pc->points)
    return report_missing_gco_data(w, "pcurve control points", status);
  const bool nurbs = pc->kind == 'n';
  // The count is derived, not stored: 4 points of degree 3 have 4 + 3 - 1 = 6 knots. It is not
  // written either, so readers must use the same sum.
  const int nknots = (int)pc->npoints + (int)pc->degree - 1;
  // Missing knots matter only to a NURBS curve, as the other kinds do not write them.
  if (nurbs && nknots > 0 && !pc->knots) return report_missing_gco_data(w, "pcurve knots", status);
  put_gco_int(w, 1, status);
  put_kind(w, pc->kind, status);
  put_gco_count16(w, pc->degree, "pcurve degree", status);
  put_gco_count16(w, pc->npoints, "pcurve point", status);
  // Each point takes four doubles, so 4 points write 16 values.
  for (int i = 0; i < 4 * (int)pc->npoints && *status == 0; ++i)
    put_gco_double(w, pc->points[i], status);
  // B-spline and Bezier curves end with their points: readers rebuild uniform knots.
  if (!nurbs) return *status;
  for (int i = 0; i < nknots && *status == 0; ++i) put_gco_double(w, pc->knots[i], status);
  put_gco_point(w, pc->origin, status);
  put_gco_short(w, pc->trim_flag, status);
  put_gco_double(w, pc->extents[0], status);
  put_gco_double(w, pc->extents[1], status);
  put_gco_short(w, pc->uniform, status);
  put_gco_short(w, pc->rational, status);
  put_gco_short(w, pc->closed, status);
  put_gco_short(w, pc->iges_type, status);
  put_gco_short(w, pc->planar, status);
  return *status;
}

// Writes the member lists one after the other, not member by member: two curves give both ids,
// then both directions, then both continuity values.
int put_gco_comp_crv_record(gco_writer* w, const gco::comp_crv* cc, int* status) {
  if (*status != 0) return *status;
  if (!cc) return report_missing_gco_data(w, "composite curve record", status);
  // A negative count gets its own message with the slot number and the count, since no list is
  // missing in that case.
  if (cc->ncurves < 0) {
    progress_error("Error - composite curve %d has a negative member count %d\n", w->slot,
                   cc->ncurves);
    *status = -1;
    return *status;
  }
  // The three lists run in parallel under one count, so all of them must be there before the first
  // value is written.
  if (cc->ncurves > 0 && (!cc->curve_ids || !cc->directions || !cc->continuity))
    return report_missing_gco_data(w, "composite curve member list", status);
  // This record leads with 9, where the other curve records lead with 1.
  put_gco_int(w, 9, status);
  put_gco_int(w, cc->ncurves, status);
  for (int i = 0; i < cc->ncurves && *status == 0; ++i) put_gco_int(w, cc->curve_ids[i], status);
  for (int i = 0; i < cc->ncurves && *status == 0; ++i) put_gco_int(w, cc->directions[i], status);
  for (int i = 0; i < cc->ncurves && *status == 0; ++i) put_gco_int(w, cc->continuity[i], status);
  put_gco_int(w, cc->closed, status);
  put_gco_double(w, cc->tolerance, status);
  return *status;
}

int put_gco_point_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::point*>(gco_slot_record_of(w, slot, GCO_POINT, 0, "point record", status));
  // When the type check gives null it has already set the status, so that status is the result.
  // The other slot writers here work the same way.
  return r ? put_gco_point_record(w, r, status) : *status;
}

int put_gco_conic_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::conic*>(gco_slot_record_of(w, slot, GCO_CONIC, 0, "conic record", status));
  return r ? put_gco_conic_record(w, r, status) : *status;
}

int put_gco_string_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r =
      static_cast<const gco::string*>(gco_slot_record_of(w, slot, GCO_STRING, 0, "string record", status));
  return r ? put_gco_string_record(w, r, status) : *status;
}

int put_gco_pcurve_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r =
      static_cast<const gco::pcurve*>(gco_slot_record_of(w, slot, GCO_PCURVE, 0, "pcurve record", status));
  return r ? put_gco_pcurve_record(w, r, status) : *status;
}

// Checks the slot's type code first, so that the record is not read through the wrong structure.
int put_gco_comp_crv_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::comp_crv*>(
      gco_slot_record_of(w, slot, GCO_COMP_CRV, 0, "composite curve record", status));
  return r ? put_gco_comp_crv_record(w, r, status) : *status;
}
