/*
 * Classifies one vertex of an edge use by a chain of tests: record links, distance to its end of
 * the edge curve, then distance to the uv curve's end mapped onto the surface. The first failing
 * test decides the code, so a vertex off the edge curve is not tested against the surface.
 * Distances are compared squared; a root is taken just for the reported value.
 */
#include "brep/prep/vertex_use_check.h"

#include <cmath>

#include "brep/check/topology_check.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"

namespace {
double squared_distance(const double a[3], const double b[3]) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return s;
}
}  // namespace

int check_vertex_on_edge_use(gco_block* block, int vertex_id, int edge_id, int face_id,
                             int solid_id, double tol, int use_index, double* distance) {
  int link = check_vertex_links(block, vertex_id, edge_id, solid_id);
  if (link != 0) return link;
  const gco::edge* e = gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!e || !f) return -1;
  int nuses = face_edge_use_count(f);
  if (use_index < 0 || use_index >= nuses || !f->edgeptr || !f->direction) return -1;
  const gco::vertex* v = gco_record_of<gco::vertex>(block, vertex_id, GCO_VERTEX);
  const double tol2 = tol * tol;

  double e0 = e->vertid[0] == vertex_id ? 0.0 : 1.0;
  double p[3];
  if (eval_gco_curve(block, e->curvid, 1, &e0, 1, p) == 0) {
    double d2 = squared_distance(v->org, p);
    if (d2 > tol2) {
      *distance = std::sqrt(d2);
      return VERTEX_USE_OFF_CURVE;
    }
  }

  gco::pcurve* uvc = f->edgecurve ? f->edgecurve[use_index] : nullptr;
  if (!uvc) return VERTEX_USE_OK;
  // The uv curve runs along the loop, not along the edge: for the edge's second vertex, e0 = 1,
  // and direction -1 this gives s = 0.
  double s = f->direction[use_index] > 0 ? e0 : 1.0 - e0;
  double uvw[3], sp[3];
  if (eval_pcurve_points(uvc, 1, &s, 1, uvw) != 0) return VERTEX_USE_OK;
  double uv[2] = {uvw[0], uvw[1]};
  if (eval_surface_points(block, f->surfid, 1, uv, sp) != 0) return VERTEX_USE_OK;
  double d2 = squared_distance(v->org, sp);
  if (d2 <= tol2) return VERTEX_USE_OK;

  // The nearest surface point separates the two causes: with the vertex within tol of the surface,
  // the uv curve is off. A failed projection ends in the same code, with d2 as the distance.
  double foot[9];
  if (project_point_to_surface(v->org, block, f->surfid, 1e-6, 1, 0, foot, uv) == 0) {
    double f2 = squared_distance(v->org, foot);
    if (f2 > tol2) {
      *distance = std::sqrt(f2);
      return VERTEX_USE_OFF_SURFACE;
    }
  }
  *distance = std::sqrt(d2);
  return VERTEX_USE_OFF_UV_CURVE;
}
