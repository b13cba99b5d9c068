/*
 * Runs repairs over a whole block in place, finding records by slot index and changing knots,
 * points or slot ids where they lie. Each check walks the slots, and `in_use` filters out what is
 * empty or of another type, so a slot whose id was set to -1 drops out of later lookups here.
 * Findings go to the run log and into `run_status.read_status`; the return value stays 0 and tells
 * a caller nothing. The vertex check also rewrites edge curves, following vertex to edge to curve
 * by slot index.
 */
#include "dbio/src/rezur/read/rezur_block_checks.h"

#include <cmath>

#include "dbio/src/rezur/read/rezur_cleanup.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"

namespace {

// The record of slot id when it is in use and of the type, else null.
template <typename T>
T* in_use(gco_block* block, int id, int type) {
  // The range test has to come before the slot is indexed, because ids stored in other records are
  // passed in as they were read.
  if (!block || !block->slots || id < 0 || id >= block->count) return nullptr;
  gco_slot& s = block->slots[id];
  if (s.id < 0 || !s.header || !s.record || s.header->type != type) return nullptr;
  // The cast is checked only through the header type, so a caller must pair `T` with its own code,
  // such as `gco::string` with `GCO_STRING`.
  return static_cast<T*>(s.record);
}

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Repairs a surface whose knots repeat too often. 0 kept, -1 to be removed.
int repair_multiplicity(gco::psurface* s, double t, bool error_printer) {
  // A successful reduction is not enough: the surface is tested again and kept only if no knot is
  // still over-repeated. With t = 0.001 the reduction works at 0.01.
  if (psurface_reduce_knots(s, 10.0 * t) == 0 && check_psurface_knot_multiplicity(s) == 0) {
    // The flag only picks the log channel; the repair is the same either way.
    if (error_printer)
      progress_error("The surface has been modified to remove the incorrect definition\n");
    else
      progress_info("The surface has been modified to remove the incorrect definition\n");
    return 0;
  }
  return -1;
}

// Moves the curve end at vertex v onto it when within a tenth of the end-to-end length.
// end: 0 the curve's start, 1 its end.
void snap_curve_end(gco_block* block, int curve_id, int end, const double v[3]) {
  if (gco::string* s = in_use<gco::string>(block, curve_id, GCO_STRING)) {
    // Only the first two points of the first section count as the curve's ends.
    if (s->nsections < 1 || !s->sections || s->sections[0].npoints < 2 || !s->sections[0].points) return;
    double* p = s->sections[0].points;
    const double ref = distance(p, p + 3);
    double* at = p + 3 * end;
    // For ends 10 apart the limit is 1: a vertex 0.5 away pulls the end over, one exactly 1 away
    // does not. Coincident ends give a limit of 0, so nothing moves.
    if (distance(at, v) < 0.1 * ref)
      for (int k = 0; k < 3; ++k) at[k] = v[k];
    return;
  }
  gco::pcurve* pc = in_use<gco::pcurve>(block, curve_id, GCO_PCURVE);
  if (!pc) return;
  // The end control points of a trimmed curve need not be where its used part ends, so it is cut
  // to its extents first. The slot must then take the resulting pointer, even if no end is moved
  // afterwards.
  if (pc->trim_flag == 1) {
    gco::pcurve* trimmed = pc;
    if (trim_pcurve_to_extents(&trimmed) != 0 || !trimmed) return;
    block->slots[curve_id].record = trimmed;
    pc = trimmed;
  }
  if (!pc || pc->npoints < 2 || !pc->points) return;
  double* first = pc->points;
  double* last = pc->points + 4 * (pc->npoints - 1);
  double* at = end == 0 ? first : last;
  // Control points are stored relative to the origin, so it is added before comparing with the
  // vertex and subtracted again when writing back. The length between the two ends needs no such
  // step, as the origin cancels out.
  const double pt[3] = {at[0] + pc->origin[0], at[1] + pc->origin[1], at[2] + pc->origin[2]};
  if (distance(pt, v) < 0.1 * distance(first, last)) {
    for (int k = 0; k < 3; ++k) at[k] = v[k] - pc->origin[k];
    // The cached data belongs to the curve before its end moved.
    free_pcurve_data(&pc->cache);
  }
}

}  // namespace

int check_surface_knots(gco_block* block) {
  if (!block || !block->slots) return 0;
  const double f = run_options.units_factor;
  const double t = f <= 1e-6 ? 0.001 : 0.001 / f;
  for (int i = 0; i < block->count; ++i) {
    gco::psurface* s = in_use<gco::psurface>(block, i, GCO_PSURFACE);
    if (!s) continue;
    // Knots are set before the next two steps because both skip a surface that has no knot arrays.
    if (!read_options.keep_bez && (s->kind == 'z' || s->kind == 's') && psurface_set_uniform_knots(s) != 0) {
      progress_error("Error in addition of knot vector to basic surface %d\n", i);
      run_status.read_status = 1;
    }
    trim_degenerate_psurface_ends(s, t);
    // Surfaces that are not standalone wait for the second loop, where they are reported together
    // with the face that uses them.
    if (block->slots[i].header->subordinate != 'n' || check_psurface_knot_multiplicity(s) == 0) continue;
    run_status.read_status = 1;
    progress_error("Error with knot multiplicity for surface %d miptr %d", i, block->slots[i].id);
    progress_error(" - invalid surface\n");
    if (repair_multiplicity(s, t, false) != 0) block->slots[i].id = -1;
  }
  for (int i = 0; i < block->count; ++i) {
    gco::face* fc = in_use<gco::face>(block, i, GCO_FACE);
    if (!fc) continue;
    const int sid = fc->surfid;
    gco::psurface* s = in_use<gco::psurface>(block, sid, GCO_PSURFACE);
    if (!s || check_psurface_knot_multiplicity(s) == 0) continue;
    run_status.read_status = 1;
    // The messages are written before the ids are overwritten, so they show the ids as read. When
    // several faces share a surface, a successful repair at the first lets the others pass without
    // a message.
    progress_error("Error with knot multiplicity for surface %d miptr %d", sid, block->slots[sid].id);
    progress_error(" - invalid surface\n");
    progress_error("Error with surface for face %d miptr %d", i, block->slots[i].id);
    progress_error(" - invalid face\n");
    if (repair_multiplicity(s, t, true) != 0) {
      block->slots[sid].id = -1;
      block->slots[i].id = -1;
    }
  }
  return 0;
}

int check_pcurve_knots(gco_block* block) {
  if (!block || !block->slots) return 0;
  for (int i = 0; i < block->count; ++i)
    if (gco::pcurve* c = in_use<gco::pcurve>(block, i, GCO_PCURVE)) trim_degenerate_pcurve_ends(c, 0.001);
  return 0;
}

int check_face_records(gco_block* block) {
  if (!block || !block->slots) return 0;
  for (int i = 0; i < block->count; ++i)
    if (in_use<gco::face>(block, i, GCO_FACE)) check_face_degenerate_edges(block, i);
  return 0;
}

int check_vertex_pointers(gco_block* block) {
  if (!block || !block->slots) return 0;
  for (int i = 0; i < block->count; ++i) {
    gco::vertex* v = in_use<gco::vertex>(block, i, GCO_VERTEX);
    if (!v || v->ncurves <= 0 || !v->edgelist) continue;
    for (int k = 0; k < v->ncurves; ++k) {
      const int eid = v->edgelist[k];
      gco::edge* e = in_use<gco::edge>(block, eid, GCO_EDGE);
      if (!e) continue;
      // A mismatched edge is only reported; its curve is left where it is.
      if (e->vertid[0] != i && e->vertid[1] != i) {
        progress_error("Error in vertex pointers for vertex %d edge %d\n", i, eid);
        run_status.read_status = 1;
        continue;
      }
      // A closed edge has both ends here.
      for (int end = 0; end < 2; ++end)
        if (e->vertid[end] == i) snap_curve_end(block, e->curvid, end, v->org);
    }
  }
  return 0;
}
