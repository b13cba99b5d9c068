/*
 * Builds the records of revolved and swept surfaces as a chain of sub-records in the entity record
 * buffer. Both writers look up the slot and check its axis or directrix before open_surface starts
 * a new record, so input rejected there leaves the buffer alone. They then add their own
 * parameters and a straight line, and finish_surface appends the generator curve and closes the
 * record. Each curve follows a role record that tells the line from the generator, so the order of
 * the calls is part of the format.
 */
#include "dbio/src/rezur/write/entities/swept_surfaces_4x.h"

#include <cmath>

#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/entities/orientation_4x.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/matrix_table.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"

namespace rezur_write {

namespace {

constexpr int kTcyl = 16, kSrev = 17;
constexpr int kRoleSweepLine = 1, kRoleSweptCurve = 2, kRoleAxis = 3, kRoleGenerating = 4;
constexpr int kKindLine = 3, kKindArc = 5, kKindConic = 6, kKindSpline = 12;

// Guarantees one point, not two: a caller that needs a line tests npoints itself.
const gco::string_section* first_section(const gco::string* s) {
  if (!s || s->nsections < 1 || !s->sections || !s->sections[0].points ||
      s->sections[0].npoints < 1)
    return nullptr;
  return &s->sections[0];
}

int open_surface(int gco_id, gco_block* block, int count) {
  const int w[3] = {1, 1, 0};
  dw_open_entity_4x();
  if (dw_vis_4x(gco_id, block, count) != 0 || dw_srec96(5, 3, w) != 0 ||
      dw_colour_4x(gco_id, block, count) != 0 || dw_srec4640() != 0)
    return -1;
  return 0;
}

int write_generator(const gco::generator* g) {
  if (!g || !g->curve) return 0;
  switch (g->curve_type) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(g->curve);
      int number = 0;
      // The number found here goes into the conic's 4704 record. Its use is counted last, after
      // both sub-records succeeded, so a failed conic adds no use.
      if (orientation_record_4x(&c->orient[0][0], &number) != 0) return -1;
      if (dw_srec4704(c->type == 'a' ? kKindArc : kKindConic, number) != 0 ||
          dw_conic_geom_4x(c) != 0)
        return -1;
      count_matrix_use_4x(number);
      return 0;
    }
    case GCO_STRING: {
      const gco::string_section* s = first_section(static_cast<const gco::string*>(g->curve));
      if (!s) return -1;
      // The points go out as stored, so 4704 carries the fixed number 1 where a conic gives the
      // number of its matrix record.
      return dw_srec4704(kKindLine, 1) != 0 || dw_srec1056(s->npoints, s->points) != 0 ? -1 : 0;
    }
    case GCO_PCURVE:
      return dw_srec4704(kKindSpline, 1) != 0 ||
                     dw_bspline_geom_4x(static_cast<const gco::pcurve*>(g->curve)) != 0
                 ? -1
                 : 0;
    default:
      return 0;
  }
}

int finish_surface(int kind, int role, const gco::generator* g, int gco_id, gco_block* block,
                   int count, int* c4x_id) {
  // The chain stops at the first failure, so a generator that cannot be written never reaches the
  // subordinate mark or the closing of the record.
  if (dw_srec4672(role) != 0 || write_generator(g) != 0 ||
      subordinate_mark(gco_id, block, count, kSubordinateSurface) != 0)
    return -1;
  return close_entity_tagged_4x(kind, gco_id, block, count, 1, c4x_id);
}

}  // namespace

int dw_srev_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_SREVOLUTION);
  if (!slot) return -1;
  const auto* sr = static_cast<const gco::srevolution*>(slot->record);
  const gco::string_section* axis = first_section(sr->axis);
  // The line sub-record below reads two points (six doubles) from the axis, and later points are
  // ignored.
  if (!axis || axis->npoints < 2) return -1;
  if (open_surface(gco_id, block, count) != 0 || dw_srec2432(sr->start_angle, sr->end_angle) != 0 ||
      dw_srec4672(kRoleAxis) != 0 || dw_srec4704(kKindLine, 1) != 0 ||
      dw_srec1056(2, axis->points) != 0)
    return -1;
  return finish_surface(kSrev, kRoleGenerating, sr->curve, gco_id, block, count, c4x_id);
}

int dw_tcyl_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_TCYLINDER);
  if (!slot) return -1;
  const auto* tc = static_cast<const gco::tcylinder*>(slot->record);
  if (!tc->directrix || tc->directrix->curve_type != GCO_STRING) return -1;
  const gco::string_section* d = first_section(static_cast<const gco::string*>(tc->directrix->curve));
  // The high end is read at points + 3, the second point, even when the section has more than two.
  if (!d || d->npoints < 2) return -1;
  const double lo = tc->low_bound, hi = tc->high_bound;
  // The sweep direction is the directrix end divided by its bound: none when both are 0.
  if (lo == 0.0 && hi == 0.0) return -1;
  // The larger magnitude keeps the divisor away from 0, and dividing by a negative bound turns its
  // end back to the positive direction. Bounds -4 and 2 with a first point (0, 0, -4) give b = -4
  // and a line ending at (0, 0, 1).
  const bool high = std::fabs(hi) > std::fabs(lo);
  const double b = high ? hi : lo;
  const double* P = high ? d->points + 3 : d->points;
  const double line[6] = {0.0, 0.0, 0.0, P[0] / b, P[1] / b, P[2] / b};
  if (open_surface(gco_id, block, count) != 0 || dw_srec1504(lo, hi) != 0 ||
      dw_srec4672(kRoleSweepLine) != 0 || dw_srec4704(kKindLine, 1) != 0 ||
      dw_srec1056(2, line) != 0)
    return -1;
  return finish_surface(kTcyl, kRoleSweptCurve, tc->curve, gco_id, block, count, c4x_id);
}

int WR_srev_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  return dw_srev_4x(gco_id, block, count, c4x_id);
}

int WR_tcyl_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  return dw_tcyl_4x(gco_id, block, count, c4x_id);
}

}  // namespace rezur_write
