/*
 * Sorts a linear dimension into a small integer kind from its type, its subtype and the entities
 * its datums refer to. Classification starts from the type codes alone, then refines one subtype
 * by geometry: with three datums it tests a line's direction against the dimension angle, with two
 * it measures an edge end's distance from a face. Slots are read through a bounds-checked lookup,
 * and the block is only read directly here, with mapped points kept in local storage. A geometric
 * test that cannot be completed leaves the kind chosen before it.
 */
#include "dbio/src/UG/dimensions/dim_datums.h"

#include <cmath>

#include "dbio/src/UG/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/graphics.h"
#include "gco/records/string.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/drafting/drawing_scale.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Null covers an index outside either slot_count or the block's own count, a negative slot id and
// a slot without a record, so callers need only one test.
const gco_slot* slot_at(gco_block* block, int slot_count, int index) {
  if (index < 0 || index >= slot_count || index >= block->count) return nullptr;
  const gco_slot* s = &block->slots[index];
  return s->id >= 0 && s->record ? s : nullptr;
}
// Relies on the record starting with its integer type code; the slot must be non-null with a
// record, as slot_at ensures.
int type_of(const gco_slot* s) { return *static_cast<const int*>(s->record); }

// 1 when the edge end lies the first value from the face's surface.
bool edge_face_distance_fits(gco_block* block, int slot_count, const gco::dimension2* dim,
                             const gco::dim_datum* edge_datum, int face_id) {
  // The casts below are unchecked, so the caller must already know that edge_datum refers to an
  // edge and face_id to a face.
  if (dim->nvals <= 0 || !dim->value) return false;
  const gco_slot* e = slot_at(block, slot_count, edge_datum->he_id);
  const gco_slot* f = slot_at(block, slot_count, face_id);
  if (!e || !f) return false;
  double ends[6];
  if (curve_end_points_by_id(block, static_cast<const gco::edge*>(e->record)->curvid, ends) != 0)
    return false;
  // dim_point 1 selects the first three coordinates; any other value selects the second end.
  const double* p = edge_datum->dim_point == 1 ? ends : ends + 3;
  double result[9] = {}, uv[2] = {0, 0};
  if (project_point_to_surface(p, block, static_cast<const gco::face*>(f->record)->surfid, 0.01, 0,
                               0, result, uv) != 0)
    return false;
  const double d = std::sqrt((p[0] - result[0]) * (p[0] - result[0]) +
                             (p[1] - result[1]) * (p[1] - result[1]) +
                             (p[2] - result[2]) * (p[2] - result[2]));
  // The distance is unsigned and the tolerance absolute: for a value of 12.5, a distance of
  // 12.5004 fits and 12.502 does not.
  return std::fabs(d - dim->value[0]) < 0.001;
}

}  // namespace

// Returns 1 when the line is perpendicular to the dimension angle, 2 when it is not, 0 when the
// slots or the string do not qualify, and -1 when no direction can be obtained. Both ids are slot
// indexes, and the caller must have checked that gco_id holds a dimension2, since only the line's
// type is tested here.
int check_line_datum_direction(gco_block* block, int slot_count, int gco_id, int line_id) {
  const gco_slot* ds = slot_at(block, slot_count, gco_id);
  const gco_slot* ls = slot_at(block, slot_count, line_id);
  if (!ds || !ls || type_of(ls) != GCO_STRING) return 0;
  const auto* dim = static_cast<const gco::dimension2*>(ds->record);
  const auto* line = static_cast<const gco::string*>(ls->record);
  if (line->nsections != 1 || line->sections[0].npoints != 2) return 0;
  const bool debug = ug_diagnostics_on() != 0;
  double pts[6];
  // Works on a copy because the mapping below changes the points in place, and the stored string
  // must keep its model coordinates.
  for (int k = 0; k < 6; ++k) pts[k] = line->sections[0].points[k];
  if (ls->header && ls->header->realm == 'm') {
    if (debug)
      progress_debug("<DIM_INFO> - Mapping Model datum string ends thru view pic %d\n",
                     dim->picture_number);
    if (debug)
      progress_debug("<DIM_INFO> - Model datum string ends (%f %f %f) (%f %f %f)\n", pts[0],
                     pts[1], pts[2], pts[3], pts[4], pts[5]);
    model_point_to_drawing(block, slot_count, dim->picture_number, pts);
    model_point_to_drawing(block, slot_count, dim->picture_number, pts + 3);
    if (debug)
      progress_debug("<DIM_INFO> - Mapped datum string ends (%f %f %f) (%f %f %f)\n", pts[0],
                     pts[1], pts[2], pts[3], pts[4], pts[5]);
  }
  // the mapped ends as a local two-point string: nothing is added to the block
  gco::string_section sec;
  sec.npoints = 2;
  sec.points = pts;
  gco::string temp;
  temp.nsections = 1;
  temp.sections = &sec;
  double ends[6], d[3];
  const int status = get_line_direction(&temp, ends, d);
  // Detaches the stack arrays before the status test, so temp and sec hold no pointers to them on
  // either return path.
  temp.sections = nullptr;
  temp.nsections = 0;
  sec.points = nullptr;
  if (status != 0) return -1;
  const double a = dim->dim_angle * kPi / 180.0;
  // Only x and y enter the dot product. At angle 90, direction (1, 0, 0) gives about 6e-17 rather
  // than exact zero, hence the tolerance, and returns 1; direction (0, 1, 0) gives 1 and returns
  // 2.
  const double p = d[0] * std::cos(a) + d[1] * std::sin(a);
  if (debug)
    progress_debug("<DIM_INFO> - line dir %f %f %f, dim angle %f, dot %f\n", d[0], d[1], d[2],
                   dim->dim_angle, p);
  return std::fabs(p) < 1e-4 ? 1 : 2;
}

// Returns 0 for a slot that is not a dimension2 or a type with no kind assigned.
int classify_linear_datums(gco_block* block, int slot_count, int gco_id) {
  const gco_slot* ds = slot_at(block, slot_count, gco_id);
  if (!ds || type_of(ds) != GCO_DIMENSION2) return 0;
  const auto* dim = static_cast<const gco::dimension2*>(ds->record);
  int kind = 0;
  if (dim->dim_type == 2) kind = 2;
  else if (dim->dim_type == 8) kind = 5;
  else if (dim->dim_type == 0 && dim->sub_type >= 0 && dim->sub_type <= 5) kind = 1;
  // Only type 0 with subtype 3 is refined; it arrives here as kind 1 and keeps that if neither
  // datum count matches or the two-datum test fails.
  if (dim->dim_type == 0 && dim->sub_type == 3 && dim->datum) {
    if (dim->ndatum == 3) {
      const gco::dim_datum* l = dim->datum[2];
      kind = 4;
      // Kind 4 becomes 3 only if the third datum has type 3, shares its entity with one of the
      // first two, and that entity is a string perpendicular to the dimension angle. A result of
      // 0, 2 or -1 from the direction check leaves 4.
      if ((l->he_id == dim->datum[0]->he_id || l->he_id == dim->datum[1]->he_id) && l->type == 3) {
        int found = -1;
        // Converts the entity id to the slot index that check_line_datum_direction takes; the
        // first slot with that id wins.
        for (int i = 0; i < slot_count && i < block->count; ++i)
          if (block->slots[i].id == l->he_id && block->slots[i].record) {
            found = i;
            break;
          }
        if (found >= 0) {
          const int t = type_of(&block->slots[found]);
          if (t == GCO_STRING) {
            if (check_line_datum_direction(block, slot_count, gco_id, found) == 1) kind = 3;
          } else if (ug_diagnostics_on()) {
            progress_debug("<DIM_INFO> - Line datum (gco id %d) is type '%d', not a string\n",
                           found, t);
          }
        }
      }
    } else if (dim->ndatum == 2) {
      const gco::dim_datum* a = dim->datum[0];
      const gco::dim_datum* b = dim->datum[1];
      const gco_slot* sa = slot_at(block, slot_count, a->he_id);
      const gco_slot* sb = slot_at(block, slot_count, b->he_id);
      const int ta = sa ? type_of(sa) : 0, tb = sb ? type_of(sb) : 0;
      // The order of the datums decides the kind: edge then face gives 5, face then edge gives 3.
      // Either needs a positive dim_point, so that an edge end is named, and a measured distance
      // matching the dimension's first value.
      if (ta == GCO_EDGE && a->dim_point > 0 && tb == GCO_FACE) {
        if (edge_face_distance_fits(block, slot_count, dim, a, b->he_id)) kind = 5;
      } else if (tb == GCO_EDGE && b->dim_point > 0 && ta == GCO_FACE) {
        if (edge_face_distance_fits(block, slot_count, dim, b, a->he_id)) kind = 3;
      }
    }
  }
  if (ug_diagnostics_on()) progress_debug("<DIM_INFO> - Datum type '%d' returned\n", kind);
  return kind;
}
