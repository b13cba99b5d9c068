/*
 * Makes toolkit curves, edges and surfaces from block records, and converts records in place to
 * the B-spline forms those makers need. An edge first has its curve turned into a pcurve in the
 * block, then works on a private copy of it; a surface is read from the block directly. The
 * converters build the new record completely before they touch the slot, so a failure leaves the
 * entity usable. A toolkit object that was refused is given back by unref, and one that is
 * returned still carries its maker's reference.
 */
#include "jt/geometry/jt_brep_geometry.h"

#include <vector>

#include "brep/faces/analytic_srev.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "jt/geometry/hermite_pieces.h"
#include "jt/geometry/jt_curves.h"
#include "jt/geometry/jt_recorders.h"
#include "jt/geometry/psurface_degree.h"
#include "platform/jt/jtk.h"

namespace {

constexpr double kReduceTol = 0.01;

// The slot's record replaced by a new one of another type, the old one freed.
void replace_record(gco_slot* s, int type, void* record) {
  // The free works on a copy of the slot struct, so what it clears there does not reach the real
  // slot. The header is shared with the copy, and its type is changed only after the free, while
  // it still names the old record.
  gco_slot one = *s;
  free_gco_data(&one, 0);
  s->record = record;
  s->header->type = static_cast<int8_t>(type);
}

// A JT XYZ curve for the pcurve (knots and points set); null when the toolkit refuses it.
JtkXYZCurve* xyz_curve_of(const gco::pcurve* pc, int rational) {
  JtkXYZCurve* c = JtkEntityFactory::createXYZCurve(pc->degree, pc->npoints);
  if (!c) return nullptr;
  if (!jt_set_curve_geometry(c, pc, rational, 0)) {
    c->unref();
    return nullptr;
  }
  return c;
}

}  // namespace

JtkNURBSSurface* WR_Psurface_to_JT(gco_block* block, int surface_id) {
  gco::psurface* s = gco_record_of<gco::psurface>(block, surface_id, GCO_PSURFACE);
  if (!s || !s->rows) {
    progress_error("Psurface [%d] is not a psurface with a control net\n", surface_id);
    return nullptr;
  }
  // Read before the reduction, because that can change the record's own rational flag; the value
  // decides the dimension of the points written further down.
  const int rational = jt_psurface_is_rational(s);
  if (s->degree_u > JtkMAX_DEGREE || s->degree_v > JtkMAX_DEGREE) {
    progress_debug("Psurface [%d] degree exceeds JT limit U[%d] V[%d] - reduce it\n", surface_id,
                   s->degree_u, s->degree_v);
    if (reduce_psurface_degree(s, kReduceTol) == 0)
      progress_debug("PSurface reduced degree UV(%d %d) and new control points UV(%d %d)\n",
                     s->degree_u, s->degree_v, s->ncols, s->nrows);
    else
      progress_error("failed to reduce PSurface degree\n");
  }
  // The sizes are read after the reduction, so that they match the knots and points collected
  // next.
  JtkNURBSSurface* j =
      JtkEntityFactory::createNURBSSurface(s->degree_u, s->degree_v, s->ncols, s->nrows);
  if (!j) return nullptr;
  const std::vector<double> uk = jt_knot_vector(evaluation_stored_knots(s, true));
  const std::vector<double> vk = jt_knot_vector(evaluation_stored_knots(s, false));
  int dim = 3;
  const std::vector<double> pts = jt_surface_points(s, rational, &dim);
  const int a = j->setKnotVectors(uk.data(), static_cast<int>(uk.size()), vk.data(),
                                  static_cast<int>(vk.size()));
  const int b = j->setControlPoints(pts.data(), static_cast<int>(pts.size()), dim);
  // The toolkit answers 1 for success, unlike the zero-for-success functions of the block.
  if (a != 1 || b != 1) {
    progress_error("Psurface [%d]: the JT surface refused the knots or control points\n", surface_id);
    j->unref();
    return nullptr;
  }
  return j;
}

JtkEdge* WR_Edge_to_JT(gco_block* block, int edge_id, int /*use_direction*/, int part_node_id) {
  progress_debug("processing Edge GCO Id %d\n", edge_id);
  gco::edge* e = gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
  if (!e) {
    progress_error("Edge GCO Id %d is not an edge\n", edge_id);
    return nullptr;
  }
  const int curve_id = e->curvid;
  // convertToPCurve also returns 0 for a curve type it does not handle, so the type is tested
  // again; without that the cast below could meet another kind of record.
  if (gco_slot_type(block, curve_id) != GCO_PCURVE &&
      (convertToPCurve(block, curve_id) != 0 || gco_slot_type(block, curve_id) != GCO_PCURVE)) {
    progress_error("Failed to convert face edge for curve [%d]\n", curve_id);
    return nullptr;
  }
  gco::pcurve* source = static_cast<gco::pcurve*>(block->slots[curve_id].record);
  // The copy keeps the degree reduction out of the block, where other users of the curve still
  // find its full degree.
  gco::pcurve* pc = copy_pcurve(&source);
  if (!pc || !pc->points || pc->npoints < 1) {
    progress_error("Failed to convert face edge for curve [%d]\n", curve_id);
    if (pc) free_pcurve(&pc);
    return nullptr;
  }
  const gco_slot& slot = block->slots[edge_id];
  // An edge with slot id 812 at index 40 gets JT id 812; with slot id 0 or below it gets 40. The
  // recorder below is given the slot id itself in both cases.
  const int he_id = slot.id;
  int jt_id = edge_id;
  if (he_id > 0) {
    progress_debug("WR_Edge_to_JT (CAD ID) [%d] pmi\n", he_id);
    jt_id = he_id;
  }
  JtkEdge* edge = JtkEntityFactory::createEdge(jt_id);
  if (!edge) {
    free_pcurve(&pc);
    return nullptr;
  }
  // Taken before the reduction, which turns a rational curve into a non-rational one with unit
  // weights; the JT curve keeps the form the edge had.
  const int rational = jt_pcurve_is_rational(pc);
  if (pc->degree > JtkMAX_DEGREE) {
    progress_debug("WR_Edge_to_JT curve degree  [%d] > 15 exceeds JT limit \n", pc->degree);
    if (reduce_pcurve_degree(pc, kReduceTol) == 0)
      progress_debug("WR_Edge_to_JT curve degree reduced to [%d]\n", pc->degree);
    else
      progress_error("WR_Edge_to_JT failed to reduce degree !\n");
  }
  JtkXYZCurve* curve = xyz_curve_of(pc, rational);
  free_pcurve(&pc);
  if (!curve || edge->setCurve(curve) != 1) {
    progress_error("Edge GCO Id %d: the JT edge curve could not be made\n", edge_id);
    if (curve) curve->unref();
    edge->unref();
    return nullptr;
  }
  // Reached only once the curve is attached, so an edge that failed leaves no entry in the sets or
  // the table.
  record_written_entity(slot.attrs, he_id, JT_EDGE_MEMBER_KIND, part_node_id);
  progress_debug("Completed Edge GCO Id %d\n", edge_id);
  return edge;
}

JtkEdge* WR_Degen_Edge_to_JT(gco_block* block, int vertex_id) {
  gco::vertex* v = gco_record_of<gco::vertex>(block, vertex_id, GCO_VERTEX);
  if (!v) {
    progress_error("Vertex GCO Id %d is not a vertex\n", vertex_id);
    return nullptr;
  }
  // The same point twice gives the string two points, enough for a degree-1 curve of zero length.
  const double pts[6] = {v->org[0], v->org[1], v->org[2], v->org[0], v->org[1], v->org[2]};
  gco::string* str = create_string({{301, 2, pts}});
  gco::pcurve* pc = nullptr;
  const int r = str ? string_to_pcurve(str, &pc) : -1;
  if (str) free_string(&str);
  if (r != 0 || !pc) {
    progress_error("Vertex GCO Id %d: its degenerate edge curve could not be made\n", vertex_id);
    return nullptr;
  }
  JtkEdge* edge = JtkEntityFactory::createEdge(-1);
  JtkXYZCurve* curve = edge ? xyz_curve_of(pc, 0) : nullptr;
  free_pcurve(&pc);
  // The curve is null whenever the edge is, so the test stops before edge is used; the clean-up
  // then has to check both.
  if (!curve || curve->setCurveKind(JT_DEGENERATE_CURVE_KIND) != 1 || edge->setCurve(curve) != 1) {
    progress_error("Vertex GCO Id %d: the JT degenerate edge could not be made\n", vertex_id);
    if (curve) curve->unref();
    if (edge) edge->unref();
    return nullptr;
  }
  progress_debug("Completed Edge GCO Id %d\n", vertex_id);
  return edge;
}

JtkUVCurve* WR_UVCurve_to_JT(const gco::pcurve* pc) {
  if (!pc || !pc->points || pc->npoints < 1) return nullptr;
  JtkUVCurve* c = JtkEntityFactory::createUVCurve(pc->degree, pc->npoints);
  if (!c) return nullptr;
  if (!jt_set_curve_geometry(c, pc, 0, 1)) {
    c->unref();
    return nullptr;
  }
  return c;
}

int analytic_to_srev(gco_block* block, int surface_id) {
  gco_slot* s = gco_slot_at(block, surface_id);
  const int type = gco_slot_type(block, surface_id);
  // The range test relies on the four type codes being consecutive, and the switch treats what is
  // left after three cases as a torus.
  if (type < GCO_CYLINDER || type > GCO_TORUS) return 0;
  gco::srevolution* sr = nullptr;
  int r = -1;
  switch (type) {
    case GCO_CYLINDER: r = cylinder_to_srev(static_cast<gco::cylinder*>(s->record), &sr); break;
    case GCO_CONE: r = cone_to_srev(static_cast<gco::cone*>(s->record), &sr); break;
    case GCO_SPHERE: r = sphere_to_srev(static_cast<gco::sphere*>(s->record), &sr); break;
    default: r = torus_to_srev(static_cast<gco::torus*>(s->record), &sr); break;
  }
  // The slot is touched only after this test, so a failed conversion leaves the analytic record in
  // place.
  if (r != 0 || !sr) {
    progress_error("in Conversion of Analytic Surface GCO %d\n", surface_id);
    return -1;
  }
  replace_record(s, GCO_SREVOLUTION, sr);
  return 0;
}

int surface_to_psurface(gco_block* block, int surface_id) {
  gco_slot* s = gco_slot_at(block, surface_id);
  const int type = gco_slot_type(block, surface_id);
  // This takes up where analytic_to_srev ends: a sphere becomes type 9 there and type 7 here, so
  // calling both in that order covers types 8 to 10 and 31 to 34.
  if (type < GCO_TCYLINDER || type > GCO_RSURFACE) return 0;
  gco::psurface* ps = nullptr;
  int r = -1;
  switch (type) {
    case GCO_TCYLINDER: r = tcyl_to_psurface(static_cast<gco::tcylinder*>(s->record), &ps); break;
    case GCO_SREVOLUTION: r = srev_to_psurface(static_cast<gco::srevolution*>(s->record), &ps); break;
    default: r = rsurface_to_psurface(static_cast<gco::rsurface*>(s->record), &ps); break;
  }
  if (r != 0 || !ps) {
    progress_error("in Conversion of Analytic Surface GCO %d\n", surface_id);
    return -1;
  }
  replace_record(s, GCO_PSURFACE, ps);
  return 0;
}

int convertToPCurve(gco_block* block, int curve_id) {
  gco_slot* s = gco_slot_at(block, curve_id);
  const int type = gco_slot_type(block, curve_id);
  if (type == GCO_PCURVE) return 0;
  if (type != GCO_CONIC && type != GCO_STRING) {
    progress_debug("Curve Type not currently Supported\n");
    return 0;
  }
  gco::pcurve* pc = nullptr;
  int r = 0;
  if (type == GCO_CONIC) {
    r = conic_to_nurbs_pcurve(static_cast<gco::conic*>(s->record), &pc);
    if (r != 0 || !pc) {
      // A zero code without a curve is turned into -1, so that the caller does not take it for
      // success.
      if (r == 0) r = -1;
      progress_error("%d processing CONIC\n", r);
      return r;
    }
  } else {
    r = string_to_pcurve(static_cast<gco::string*>(s->record), &pc);
    if (r != 0 || !pc) {
      if (r == 0) r = -1;
      progress_error("%d processing STRING\n", r);
      return r;
    }
  }
  if (jt_options.min_memory) {
    replace_record(s, GCO_PCURVE, pc);
  } else {
    // The record is handed over with its old type before the slot is overwritten; after that the
    // slot no longer tells what it was.
    keep_replaced_record(type, s->record);
    s->record = pc;
    s->header->type = GCO_PCURVE;
  }
  return 0;
}
