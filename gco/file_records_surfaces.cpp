// Record layouts of the surface types and of the generator sub-record.
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/file_records_shapes.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"

namespace {
int put_kind(gco_writer* w, char kind, int* status) {
  return put_gco_int(w, (int32_t)(signed char)kind, status);
}

int knot_count(int degree, int n) {
  int m = n + degree - 1;
  return m > 0 ? m : 0;
}
}  // namespace

int put_gco_generator_record(gco_writer* w, const gco::generator* g, int* status) {
  if (*status != 0) return *status;
  if (!g) return report_missing_gco_data(w, "generator", status);
  put_gco_int(w, 1, status);
  put_gco_int(w, (int32_t)(signed char)g->curve_type, status);
  if (*status != 0) return *status;
  switch (g->curve_type) {
    case GCO_POINT:
      return put_gco_point_record(w, static_cast<const gco::point*>(g->curve), status);
    case GCO_CONIC:
      return put_gco_conic_record(w, static_cast<const gco::conic*>(g->curve), status);
    case GCO_STRING:
      return put_gco_string_record(w, static_cast<const gco::string*>(g->curve), status);
    case GCO_PCURVE:
      return put_gco_pcurve_record(w, static_cast<const gco::pcurve*>(g->curve), status);
    case GCO_PSURFACE:
      return put_gco_psurface_record(w, static_cast<const gco::psurface*>(g->curve), status);
    default:
      progress_error("Error - entity %d: generator curve type %d cannot be written\n", w->slot,
                     (int)(signed char)g->curve_type);
      *status = GCO_STATUS_BAD_GENERATOR;
      return *status;
  }
}

int put_gco_psurface_record(gco_writer* w, const gco::psurface* ps, int* status) {
  if (*status != 0) return *status;
  if (!ps) return report_missing_gco_data(w, "psurface record", status);
  if (ps->nrows > 0 && ps->ncols > 0 && !ps->rows)
    return report_missing_gco_data(w, "psurface control points", status);
  for (int r = 0; ps->rows && r < ps->nrows; ++r)
    if (!ps->rows[r]) return report_missing_gco_data(w, "psurface control point row", status);
  const bool nurbs = ps->kind == 'n';
  const int mu = knot_count(ps->degree_u, ps->ncols);
  const int mv = knot_count(ps->degree_v, ps->nrows);
  if (nurbs && ((mu > 0 && !ps->uknots) || (mv > 0 && !ps->vknots)))
    return report_missing_gco_data(w, "psurface knots", status);
  put_gco_int(w, 1, status);
  put_kind(w, ps->kind, status);
  put_gco_count16(w, ps->degree_u, "psurface u degree", status);
  put_gco_count16(w, ps->degree_v, "psurface v degree", status);
  put_gco_count16(w, ps->ncols, "psurface column", status);
  put_gco_count16(w, ps->nrows, "psurface row", status);
  put_gco_double(w, ps->spare_value, status);
  for (int r = 0; r < ps->nrows && *status == 0; ++r)
    for (int i = 0; i < 4 * (int)ps->ncols && *status == 0; ++i)
      put_gco_double(w, ps->rows[r][i], status);
  if (!nurbs) return *status;
  for (int i = 0; i < mu && *status == 0; ++i) put_gco_double(w, ps->uknots[i], status);
  for (int i = 0; i < mv && *status == 0; ++i) put_gco_double(w, ps->vknots[i], status);
  put_gco_point(w, ps->origin, status);
  put_gco_short(w, ps->uniform_u, status);
  put_gco_short(w, ps->uniform_v, status);
  put_gco_short(w, ps->rational, status);
  put_gco_short(w, ps->uclosed, status);
  put_gco_short(w, ps->vclosed, status);
  put_gco_short(w, ps->iges_type, status);
  put_gco_short(w, ps->planar, status);
  return *status;
}

int put_gco_plane_record(gco_writer* w, const gco::plane* p, int* status) {
  if (*status != 0) return *status;
  if (!p) return report_missing_gco_data(w, "plane record", status);
  put_gco_int(w, 1, status);
  put_gco_double(w, p->a, status);
  put_gco_double(w, p->b, status);
  put_gco_double(w, p->c, status);
  put_gco_double(w, p->d, status);
  put_gco_point(w, p->org, status);
  put_gco_point(w, p->uvec, status);
  put_gco_point(w, p->vvec, status);
  return *status;
}

int put_gco_psurface_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::psurface*>(
      gco_slot_record_of(w, slot, GCO_PSURFACE, 0, "psurface record", status));
  return r ? put_gco_psurface_record(w, r, status) : *status;
}

int put_gco_tcylinder_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::tcylinder*>(
      gco_slot_record_of(w, slot, GCO_TCYLINDER, 0, "tcylinder record", status));
  if (!r) return *status;
  put_gco_int(w, 1, status);
  put_gco_double(w, r->low_bound, status);
  put_gco_double(w, r->high_bound, status);
  put_gco_generator_record(w, r->directrix, status);
  put_gco_generator_record(w, r->curve, status);
  return *status;
}

int put_gco_srevolution_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::srevolution*>(
      gco_slot_record_of(w, slot, GCO_SREVOLUTION, 0, "srevolution record", status));
  if (!r) return *status;
  put_gco_int(w, 1, status);
  put_gco_string_record(w, r->axis, status);
  put_gco_double(w, r->start_angle, status);
  put_gco_double(w, r->end_angle, status);
  put_gco_generator_record(w, r->curve, status);
  return *status;
}

int put_gco_rsurface_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::rsurface*>(
      gco_slot_record_of(w, slot, GCO_RSURFACE, 0, "rsurface record", status));
  if (!r) return *status;
  if (!r->generators) return report_missing_gco_data(w, "rsurface generators", status);
  put_gco_int(w, 1, status);
  put_gco_int(w, r->jdir, status);
  put_gco_int(w, r->pform, status);
  put_gco_double(w, r->vstart, status);
  put_gco_double(w, r->vend, status);
  put_gco_string_record(w, r->corners, status);
  put_gco_generator_record(w, r->generators[0], status);
  put_gco_generator_record(w, r->generators[1], status);
  return *status;
}

int put_gco_plane_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::plane*>(
      gco_slot_record_of(w, slot, GCO_PLANE, 0, "plane record", status));
  return r ? put_gco_plane_record(w, r, status) : *status;
}

namespace {
// The frame of an analytic surface after its radii.
void put_frame(gco_writer* w, const double* point, const double* ref_axis, const double* axis,
               int* status) {
  put_gco_point(w, point, status);
  put_gco_point(w, ref_axis, status);
  put_gco_point(w, axis, status);
}
}  // namespace

int put_gco_cylinder_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::cylinder*>(
      gco_slot_record_of(w, slot, GCO_CYLINDER, 0, "cylinder record", status));
  if (!r) return *status;
  put_gco_int(w, 1, status);
  put_gco_double(w, r->radius, status);
  put_frame(w, r->point, r->ref_axis, r->axis, status);
  return *status;
}

int put_gco_cone_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::cone*>(
      gco_slot_record_of(w, slot, GCO_CONE, 0, "cone record", status));
  if (!r) return *status;
  put_gco_int(w, 1, status);
  put_gco_double(w, r->radius, status);
  put_gco_double(w, r->angle, status);
  put_frame(w, r->point, r->ref_axis, r->axis, status);
  return *status;
}

int put_gco_sphere_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::sphere*>(
      gco_slot_record_of(w, slot, GCO_SPHERE, 0, "sphere record", status));
  if (!r) return *status;
  put_gco_int(w, 1, status);
  put_gco_double(w, r->radius, status);
  put_frame(w, r->point, r->ref_axis, r->axis, status);
  return *status;
}

int put_gco_torus_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* r = static_cast<const gco::torus*>(
      gco_slot_record_of(w, slot, GCO_TORUS, 0, "torus record", status));
  if (!r) return *status;
  put_gco_int(w, 1, status);
  put_gco_double(w, r->major_radius, status);
  put_gco_double(w, r->minor_radius, status);
  put_frame(w, r->point, r->ref_axis, r->axis, status);
  return *status;
}
