/*
 * Writes strings and conics into the current part as line, string, arc and conic entities. The WR_
 * entries choose the form and reduce the result to 0 or -1; the dw_ writers do the work. Each of
 * those checks its record first, opens the entity with its attributes, writes the geometry
 * sub-records in a fixed order and closes it. Lines and strings close on matrix record 1, while
 * arcs and conics close on the record of their own orientation, so their close goes through an
 * extra step.
 */
#include "dbio/src/rezur/write/entities/lines_conics.h"

#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/entities/orientation_4x.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/matrix_table.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "gco/records/conic.h"
#include "gco/records/string.h"

namespace rezur_write {

namespace {

constexpr int kLine = 3, kString = 70, kArc = 5, kConic = 6;

const gco::string* string_of(gco_block* block, int gco_id, int count) {
  gco_slot* s = entity_slot_4x(block, gco_id, count, GCO_STRING);
  return s ? static_cast<const gco::string*>(s->record) : nullptr;
}

const gco::conic* conic_of(gco_block* block, int gco_id, int count) {
  gco_slot* s = entity_slot_4x(block, gco_id, count, GCO_CONIC);
  return s ? static_cast<const gco::conic*>(s->record) : nullptr;
}

// Starts the entity and writes realm, visibility and colour, in that order, ahead of any geometry.
// Call it after the record has been checked, because the entity is already open when it returns.
int open_with_realm(int gco_id, gco_block* block, int count) {
  dw_open_entity_4x();
  if (dw_realm_4x(gco_id, block, count) != 0 || dw_vis_4x(gco_id, block, count) != 0 ||
      dw_colour_4x(gco_id, block, count) != 0)
    return -1;
  return 0;
}

// The subordinate mark and the datum target reservation must succeed before the entity is closed;
// if either fails, no close is made.
int close_curve(int kind, int gco_id, gco_block* block, int count, int matrix, int* c4x_id) {
  if (subordinate_mark(gco_id, block, count, kSubordinateCurve) != 0 ||
      datum_target_reserve(gco_id, count) != 0)
    return -1;
  return close_entity_tagged_4x(kind, gco_id, block, count, matrix, c4x_id);
}

// Called once the conic's geometry is written: finds or appends its orientation record,
// closes the entity on it, and counts a use of the record only when the close succeeds.
int close_oriented(int kind, const gco::conic* c, int gco_id, gco_block* block, int count,
                   int* c4x_id) {
  int number = 0;
  if (orientation_record_4x(&c->orient[0][0], &number) != 0) return -1;
  // The id is held locally, so the caller's value changes only after a successful close, and
  // c4x_id may be null.
  int id = 0;
  if (close_curve(kind, gco_id, block, count, number, &id) != 0) return -1;
  count_matrix_use_4x(number);
  if (c4x_id) *c4x_id = id;
  return 0;
}

}  // namespace

int dw_line_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::string* s = string_of(block, gco_id, count);
  // Checked in full before the entity is opened, so a bad string writes nothing. Points past the
  // second and further sections are ignored; WR_string_4x sends such strings to dw_string_4x.
  if (!s || s->nsections < 1 || !s->sections || s->sections[0].npoints < 2 ||
      !s->sections[0].points)
    return -1;
  if (open_with_realm(gco_id, block, count) != 0) return -1;
  if (dw_srec1056(2, s->sections[0].points) != 0) return -1;
  return close_curve(kLine, gco_id, block, count, 1, c4x_id);
}

int dw_string_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::string* s = string_of(block, gco_id, count);
  if (!s || s->nsections < 1 || !s->sections) return -1;
  // All sections are checked before the first is written: a bad third section must not leave two
  // already in the entity.
  for (int k = 0; k < s->nsections; ++k)
    if (s->sections[k].npoints < 1 || !s->sections[k].points) return -1;
  if (open_with_realm(gco_id, block, count) != 0) return -1;
  for (int k = 0; k < s->nsections; ++k)
    if (dw_srec1056(s->sections[k].npoints, s->sections[k].points) != 0) return -1;
  return close_curve(kString, gco_id, block, count, 1, c4x_id);
}

int dw_arc_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::conic* c = conic_of(block, gco_id, count);
  if (!c) return -1;
  if (open_with_realm(gco_id, block, count) != 0) return -1;
  // For an arc hmajor is the radius. Position and radius come before the angles, whereas
  // dw_conic_4x writes the angles before the vertex.
  if (dw_srec1056(1, c->vertex) != 0 || dw_srec2400(c->hmajor) != 0 ||
      dw_srec2432(c->start_angle, c->end_angle) != 0)
    return -1;
  return close_oriented(kArc, c, gco_id, block, count, c4x_id);
}

int dw_conic_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::conic* c = conic_of(block, gco_id, count);
  if (!c || (c->type != 'e' && c->type != 'h' && c->type != 'p')) return -1;
  if (open_with_realm(gco_id, block, count) != 0) return -1;
  const int kind = c->type == 'e' ? 2 : c->type == 'h' ? 3 : 4;
  // The kind code leads, as it tells how the sizes that follow are meant. hminor is not used for a
  // parabola; 0 is written in its place.
  if (dw_srec2496(kind) != 0 || dw_srec2432(c->start_angle, c->end_angle) != 0 ||
      dw_srec1056(1, c->vertex) != 0 ||
      dw_srec2528(c->hmajor, c->type == 'p' ? 0.0 : c->hminor) != 0 || dw_srec2560(c->theta) != 0)
    return -1;
  return close_oriented(kConic, c, gco_id, block, count, c4x_id);
}

int WR_string_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::string* s = string_of(block, gco_id, count);
  if (!s) return -1;
  // One section of two points is a line. One section of three points, or two sections of two
  // points each, goes out as a string.
  const bool line = s->nsections == 1 && s->sections && s->sections[0].npoints == 2;
  const int rc = line ? dw_line_4x(gco_id, block, count, c4x_id)
                      : dw_string_4x(gco_id, block, count, c4x_id);
  return rc < 0 ? -1 : 0;
}

int WR_conic_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::conic* c = conic_of(block, gco_id, count);
  if (!c) return -1;
  // A kind that is neither 'a' nor 'e', 'h' or 'p' is refused inside dw_conic_4x before the entity
  // is opened.
  const int rc = c->type == 'a' ? dw_arc_4x(gco_id, block, count, c4x_id)
                                : dw_conic_4x(gco_id, block, count, c4x_id);
  return rc < 0 ? -1 : 0;
}

}  // namespace rezur_write
