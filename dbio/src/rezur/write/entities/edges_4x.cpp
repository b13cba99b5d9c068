/*
 * Writes the pieces of solid topology: the curve under an edge, the edge itself and the vertex.
 * dw_curve_4x picks a writer by record type and reports a curve type along with the C4X id, the
 * two values dw_edge_4x takes for its curve. Edge and vertex records refer to each other by C4X
 * ids that the caller supplies and that are written as given.
 */
#include "dbio/src/rezur/write/entities/edges_4x.h"

#include "dbio/src/rezur/write/entities/curves_4x.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/entities/lines_conics.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"

namespace rezur_write {

namespace {
constexpr int kEdge = 93, kVertex = 94;
constexpr int kFacesLink = 40980, kVerticesLink = 40982, kCurveLink = 40984;
constexpr int kSolidLink = 40979, kEdgesLink = 40981;
}  // namespace

int dw_curve_4x(int gco_id, gco_block* block, int count, int* curve_type, int* c4x_id) {
  // Type 0 instead of one GCO type, as the switch below sorts out the kinds itself.
  gco_slot* s = entity_slot_4x(block, gco_id, count, 0);
  if (!s || !curve_type) return -1;
  switch (s->header->type) {
    case GCO_STRING: {
      const auto* st = static_cast<const gco::string*>(s->record);
      *curve_type = kEdgeCurveLine;
      // One section of two points becomes a line entity. Three points, or two sections, become a
      // string, yet the curve type reported is still the line one.
      const bool line = st->nsections == 1 && st->sections && st->sections[0].npoints == 2;
      return line ? dw_line_4x(gco_id, block, count, c4x_id)
                  : dw_string_4x(gco_id, block, count, c4x_id);
    }
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(s->record);
      if (c->type == 'a') {
        *curve_type = kEdgeCurveArc;
        return dw_arc_4x(gco_id, block, count, c4x_id);
      }
      *curve_type = kEdgeCurveConic;
      return dw_conic_4x(gco_id, block, count, c4x_id);
    }
    case GCO_PCURVE: {
      const auto* pc = static_cast<const gco::pcurve*>(s->record);
      // The writers are called directly and not through WR_curve_4x, whose ASD option can turn one
      // curve into several Beziers while an edge links a single curve id.
      switch (pc->kind) {
        case 's':
          *curve_type = kEdgeCurveSpline;
          return dw_bspline_4x(gco_id, block, count, c4x_id);
        case 'z':
          *curve_type = kEdgeCurveSpline;
          return dw_bezier_4x(gco_id, block, count, c4x_id);
        case 'n':
          *curve_type = kEdgeCurveNspline;
          // Can return step codes from -101 to -109, so callers must test for nonzero and not for
          // -1 alone.
          return dw_nspline_4x(gco_id, block, count, c4x_id);
        default:
          // kind is a character printed as a number: 'q' would show as 113.
          progress_info("unsupported pcurve type %d\n", pc->kind);
          return -1;
      }
    }
    default:
      return -1;
  }
}

int dw_edge_4x(int gco_id, gco_block* block, int count, int curve_type, int curve_c4x,
               int vertex1, int vertex2, int face_count, const int* faces, int* c4x_id) {
  // Checked before the entity is opened, so a bad face count leaves nothing begun.
  if (face_count < 1 || face_count > 2 || !faces) return -1;
  const int words[3] = {1, curve_type, 0};
  // The link holds two values in either case; with one face the second is 0 and faces[1] is not
  // read.
  const int face_values[2] = {faces[0], face_count == 2 ? faces[1] : 0};
  const int vertices[2] = {vertex1, vertex2};
  dw_open_entity_4x();
  // The first sub-record that fails ends the chain, and the entity is then not closed.
  if (dw_srec1312(3, words) != 0 || dw_srec2304(kFacesLink, 0, 2, face_values) != 0 ||
      dw_srec2304(kVerticesLink, 0, 2, vertices) != 0 ||
      dw_srec2304(kCurveLink, 0, 1, &curve_c4x) != 0)
    return -1;
  return close_entity_tagged_4x(kEdge, gco_id, block, count, 1, c4x_id);
}

int dw_vertex_4x(int gco_id, gco_block* block, int count, int solid_c4x, int edge_count,
                 const int* edges, int* c4x_id) {
  gco_slot* s = entity_slot_4x(block, gco_id, count, GCO_VERTEX);
  // A vertex without edges is accepted, and edges may then be null.
  if (!s || edge_count < 0 || (edge_count > 0 && !edges)) return -1;
  const auto* v = static_cast<const gco::vertex*>(s->record);
  dw_open_entity_4x();
  if (dw_srec1056(1, v->org) != 0 || dw_srec2304(kSolidLink, 0, 1, &solid_c4x) != 0 ||
      dw_srec2304(kEdgesLink, 0, edge_count, edges) != 0)
    return -1;
  return close_entity_tagged_4x(kVertex, gco_id, block, count, 1, c4x_id);
}

}  // namespace rezur_write
