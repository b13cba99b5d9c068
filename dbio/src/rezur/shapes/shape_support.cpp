/*
 * Supplies the common steps for building a shape's geometry inside a block: filling slots, making
 * arcs and ruled surfaces, and closing two curved halves into a solid. The append helpers go
 * through put_shape_slot, which takes the record over even when it fails, so callers never free it
 * afterwards. sew_two_half_solid chains the others: a sheet face for each half, copies of their
 * section curves, planar end faces from those curves, and finally the sewing. Slot indices, not
 * pointers, are passed between the steps, because the block may grow in between.
 */
#include "dbio/src/rezur/shapes/shape_support.h"

#include <cmath>
#include <vector>

#include "brep/shapes/sheet_from_surface.h"
#include "dbio/src/rezur/shapes/procedural_edges.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/planes_lines.h"

int put_shape_slot(gco_block* b, int at, int type, char subordinate, void* record, int layer, int grow) {
  if (b->capacity <= at && grow_gco_block(b, grow) != 0) {
    // A slot of our own, so the record is freed as its type wants.
    gco_slot lost;
    lost.header = create_entity_header(600, type, layer, 'm', 'y', 'y', subordinate);
    lost.record = record;
    delete_gco_entity(&lost, 0);
    return -1;
  }
  // The old header and record pointers are overwritten without being freed, so the slot must be
  // empty when it is filled.
  gco_slot& s = b->slots[at];
  s.header = create_entity_header(600, type, layer, 'm', 'y', 'y', subordinate);
  s.record = record;
  if (!s.header || !record) {
    delete_gco_entity(b->slots, at);
    b->slots[at] = gco_slot();
    return -1;
  }
  s.id = 0;
  if (b->count <= at) b->count = at + 1;
  return at;
}

bool unit3(double* v) {
  const double l = std::sqrt(vec_dot(v, v));
  // Written as a negated comparison so that a NaN length is refused too.
  if (!(l > 1e-12)) return false;
  for (int i = 0; i < 3; ++i) v[i] /= l;
  return true;
}

void dir3(const double* from, const double* to, double* d) {
  for (int i = 0; i < 3; ++i) d[i] = to[i] - from[i];
  unit3(d);
}

int put_line_string(gco_block* b, const double* p, const double* q, int grow) {
  const double pts[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
  return put_shape_slot(
      b, b->count, GCO_STRING, 'g',
      create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}}), 0, grow);
}

int sheet_face_of(gco_block* b, int surface, int* face) {
  int solid = -1, at = b->count;
  if (create_sheet_from_surface(b, surface, &solid, &at) != 0) return -1;
  // `at` now is the first free slot after the sheet's entities, and the face is taken from the
  // slot just before it.
  b->count = at;
  *face = at - 1;
  // The sewing makes the solid; the sheet's own is not wanted.
  delete_gco_entity(b->slots, solid);
  // The slot stays behind as an empty one instead of being closed up, so the indices of the other
  // entities remain valid.
  b->slots[solid] = gco_slot();
  return 0;
}

int copy_face_edge_curve(gco_block* b, int face, int edge, int min_edges, int grow) {
  const auto* f = static_cast<const gco::face*>(b->slots[face].record);
  // `edge` is not checked itself, so it must be below min_edges; the caller here asks for edges 0
  // and 2 with a minimum of 3.
  const int eid = f && f->ndom > 0 && f->nedges[0] >= min_edges ? f->edgeptr[edge] : 0;
  gco_slot* es = gco_slot_at(b, eid);
  gco_slot* cs = es && es->record && es->header && es->header->type == GCO_EDGE
                     ? gco_slot_at(b, static_cast<gco::edge*>(es->record)->curvid)
                     : nullptr;
  if (!cs || !cs->header || cs->header->type != GCO_PCURVE || !cs->record) return -1;
  gco::pcurve* src = static_cast<gco::pcurve*>(cs->record);
  const int at = put_shape_slot(b, b->count, GCO_PCURVE, 'g', copy_pcurve(&src), 0, grow);
  return at < 0 ? -2 : at;
}

int sew_two_half_solid(gco_block* b, const int sides[2], const int planes[2], double unit_factor,
                       const half_solid_messages& say, bool* faces_left) {
  auto fail = [&](const char* message) {
    progress_error("%s", message);
    free_gco_block(b);
    return -1;
  };
  int faces[2];
  for (int half = 0; half < 2; ++half)
    if (sheet_face_of(b, sides[half], &faces[half]) != 0) return fail(say.sheet);
  // Section curves: face 1 start, face 2 start, face 1 end, face 2 end.
  int curves[4];
  for (int use = 0; use < 2; ++use)
    for (int half = 0; half < 2; ++half) {
      const int at = copy_face_edge_curve(b, faces[half], 2 * use, 3);
      if (at == -1) return fail(say.edge_curve);
      if (at < 0) return fail("Memory allocation error\n");
      // The curves are grouped by end, not by half: slots 0 and 1 bound the first plane, 2 and 3
      // the second, which matches counts = {2, 2}.
      curves[2 * use + half] = at;
    }
  const int counts[2] = {2, 2}, senses[4] = {-1, -1, -1, -1};
  int next = b->count;
  std::vector<int> made;
  if (rebuild_face_edges(b, &next, planes, 2, curves, senses, counts, &made) != 0)
    return fail(say.planar);
  b->count = next;
  int id = -1;
  // The sewing changes the block only on success, so after a failure b still holds the two halves
  // and two end faces. That is why this path does not free it.
  if (sew_faces_into_solid(b, 4, unit_factor, &id) != 0) {
    progress_error("%s", say.sewn);
    if (faces_left) *faces_left = true;
    return -1;
  }
  return 0;
}

gco::pcurve* arc_pcurve_3points(const double pts[9]) {
  gco::conic* arc = nullptr;
  if (create_arc_3points(pts, &arc) != 0 || !arc) return nullptr;
  gco::pcurve* pc = nullptr;
  const int rc = conic_to_nurbs_pcurve(arc, &pc);
  free_conic(&arc);
  return rc == 0 ? pc : nullptr;
}

gco::pcurve* half_circle_about(const double* c, const double* a, const double* b, double r) {
  double pts[9];
  // a and b must be perpendicular unit vectors for r to be the radius. With c = 0, a = (1, 0, 0),
  // b = (0, 1, 0) and r = 2 the points are (2, 0, 0), (0, 2, 0) and (-2, 0, 0).
  for (int i = 0; i < 3; ++i) {
    pts[i] = c[i] + r * a[i];
    pts[3 + i] = c[i] + r * b[i];
    pts[6 + i] = c[i] - r * a[i];
  }
  return arc_pcurve_3points(pts);
}

gco::psurface* ruled_across(const gco::pcurve* s, const gco::pcurve* e) {
  // Degree and point count are compared here but the knots are not: those of s serve both curves,
  // so the caller must see that they agree.
  if (!s || !e || s->npoints != e->npoints || s->degree != e->degree || s->npoints < 2)
    return nullptr;
  const int n = s->npoints;
  std::vector<double> net((size_t)8 * n);
  // The net is stored relative to the first point of s. A first point (1, 0, 0) with curve origin
  // (10, 0, 0) gives the origin (11, 0, 0) and a first net point of (0, 0, 0).
  const double origin[3] = {s->points[0] + s->origin[0], s->points[1] + s->origin[1],
                            s->points[2] + s->origin[2]};
  for (int r = 0; r < n; ++r)
    for (int col = 0; col < 2; ++col) {
      const gco::pcurve* c = col ? e : s;
      for (int k = 0; k < 3; ++k)
        net[4 * (2 * r + col) + k] = c->points[4 * r + k] + c->origin[k] - origin[k];
      net[4 * (2 * r + col) + 3] = c->points[4 * r + 3];
    }
  const double uknots[2] = {0.0, 1.0};
  return create_psurface(802, 1, s->degree, 2, n, net.data(), 0.0, uknots, s->knots, origin, 0,
                         0, 1, 0, 0, 128, 0);
}

void report_missing_nline(const char* kind) {
  if (kind) progress_error("No Nline for %s to follow\n", kind);
  progress_error("NLINE following procedural shape could not be created\n");
  if (read_options.plant_library_kind == 1 || read_options.plant_library_kind == 2)
    progress_error("Not valid for library parts\n");
}

gco::conic* nline_arc(const std::vector<double>& p, int gco_id) {
  const size_t np = p.size() / 3;
  gco::conic* arc = nullptr;
  if (np >= 1) {
    // Five points use indices 0, 2 and 4. With two points the middle index 1 is also the last, so
    // at least three points are needed for an arc.
    const double three[9] = {p[0], p[1], p[2], p[3 * (np / 2)], p[3 * (np / 2) + 1],
                             p[3 * (np / 2) + 2], p[3 * (np - 1)], p[3 * (np - 1) + 1],
                             p[3 * (np - 1) + 2]};
    if (create_arc_3points(three, &arc) != 0 && arc) free_conic(&arc);
  }
  if (!arc) progress_error("Error: Unable to create Arc from Nline gco %d\n", gco_id);
  return arc;
}
