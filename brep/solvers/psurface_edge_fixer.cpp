/*
 * Builds, for each side of a psurface face that borders an earlier-settled neighbour, the curve
 * that side must follow, and collects these in one psurf_side_table that owns them. A constraint's
 * iso_type picks the side, and its type picks how the curve is made. The corner fix then reshapes
 * the net from the filled table, and the vertex snap runs after it for corners whose sides stayed
 * free. Early exits while the table is being filled release it first, since its curves have no
 * other owner.
 */
#include "brep/solvers/psurface_edge_fixer.h"

#include <algorithm>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/faces/edge_uv_curves.h"
#include "brep/fixer/psurf_row_fit.h"
#include "brep/solvers/psurface_corner_fixes.h"
#include "brep/solvers/psurface_type10.h"
#include "brep/solvers/solver_records.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/slot_access.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_pcurves.h"

void psurf_iso_side(int form, int* direction, double* value) {
  switch (form) {
    case 1: *direction = 1; *value = 0.0; break;
    case 2: *direction = 1; *value = 1.0; break;
    case 3: *direction = 2; *value = 0.0; break;
    case 4: *direction = 2; *value = 1.0; break;
    default: break;
  }
}

namespace {

void debug(const char* fmt, int a = 0, int b = 0, int c = 0) {
  if (fix_debug) progress_debug(fmt, a, b, c);
}

// Puts a new curve into side s, releasing the one there.
void set_side(psurf_side_table* t, int s, int type, void* curve, int surf, int dir, double value) {
  // The old curve goes by its own type, so this must run before curve_type is overwritten. The
  // table owns the new curve from here on. The side's edge entry is left alone; the caller sets
  // it.
  if (t->curve[s]) free_curve_by_type(&t->curve[s], t->curve_type[s]);
  t->fixed[s] = 1;
  t->curve_type[s] = type;
  t->curve[s] = curve;
  t->surf[s] = surf;
  t->iso_dir[s] = dir;
  t->iso_value[s] = value;
}

// This surface's form of the edge and the other's form and iso value.
void edge_forms(const edge_data& e, int S, int* mine, int* other, double* other_iso) {
  // When S is not surf1 it is taken to be surf2, so callers pass edges that border S. The iso
  // value returned belongs to the other surface.
  const bool first = e.surf1 == S;
  *mine = first ? e.form1 : e.form2;
  *other = first ? e.form2 : e.form1;
  *other_iso = first ? e.iso2 : e.iso1;
}

}  // namespace

int psurf_edge_fixer(gco_block* block, int face, constraint_table* table,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices, double fix_tol) {
  if (!table || face < 0 || face >= (int)table->size() || face >= (int)faces->size()) return -1;
  const constraint_set& me = (*table)[face];
  const int S = me.surf_gco_id;
  // A lone type 10 constraint bypasses the side table: with no settled neighbour there is nothing
  // to follow, with one the special solver takes over. With more, the general path below runs.
  if (me.nconstraint == 1 && !me.constraints.empty() && me.constraints[0].type == 10) {
    if (me.nbefore == 0) return 0;
    if (me.nbefore == 1)
      return psurf_solver_type10(block, face, table, faces, edges, vertices, fix_tol);
  }
  psurf_side_table t;
  int result = 0;
  const face_data& fd = (*faces)[face];
  // nreal and the list length may differ, so the smaller bounds the loops over the face's edges.
  const int nlist = std::min(fd.nreal, (int)fd.list.size());
  auto edge_ok = [&](int E) { return E >= 0 && E < (int)edges->size(); };

  for (int b = 0; b < me.nbefore && b < (int)me.before_list.size(); ++b) {
    const int bf = me.before_list[b];
    const constraint_entry* item = nullptr;
    for (int k = 0; k < me.nconstraint && k < (int)me.constraints.size(); ++k)
      if (me.constraints[k].face_id == bf) {
        item = &me.constraints[k];
        break;
      }
    if (!item) continue;
    if (item->iso_type <= 0 || item->iso_type > 4) {
      debug("psurf constraint isurface %d type %d not supported\n", S, item->iso_type);
      // The remaining neighbours are still processed, but a nonzero result keeps the corner fix
      // from running, so the net is left as it was.
      result = -1;
      continue;
    }
    const int s = item->iso_type - 1;
    const int nbr = item->surf_gco_id;
    // An edge whose form on S equals the wanted side wins; another edge shared with the same
    // neighbour is only the fallback. Among equals the last one in the list is kept.
    int side_edge = -1, fallback = -1;
    for (int i = 0; i < nlist; ++i) {
      const int E = fd.list[i];
      if (!edge_ok(E) || edge_other_surface((*edges)[E], S) != nbr) continue;
      int mine, other;
      double iso;
      edge_forms((*edges)[E], S, &mine, &other, &iso);
      if (mine == item->iso_type)
        side_edge = E;
      else
        fallback = E;
    }
    if (side_edge < 0) side_edge = fallback;
    int mine = 0, other = 0, curve_id = 0;
    double other_iso = 0.0;
    if (side_edge >= 0) {
      t.edge[s] = side_edge;
      edge_forms((*edges)[side_edge], S, &mine, &other, &other_iso);
      auto* er = gco_record_of<gco::edge>(block, (*edges)[side_edge].edge, GCO_EDGE);
      if (er) curve_id = er->curvid;
    }
    debug("psurf fix edge %d type %d to surface %d\n", s, item->type, nbr);
    int type = item->type;
    // Without a form on the neighbour there is no iso direction to extract, so the curve comes
    // from the shared edge in the default case instead.
    if ((type == 3 || type == 4) && other <= 0) {
      debug("psurf psurf type %d match required\n", type);
      type = 0;  // built from the shared edge
    }
    int ctype = 0;
    void* curve = nullptr;
    switch (type) {
      case 1:
      case 2:
      case 5:
      case 6: {
        if (t.fixed[s]) debug("Error in psurf repeat edge constraint type %d\n", type);
        // Types 5 and 6 dictate the direction; types 1 and 2 take it from the edge's form on the
        // neighbour. Form 3 gives direction 2, while form 2, or 0 when no edge was found, gives 1.
        const int d = (type == 5) ? 2 : (type == 6) ? 1 : (other < 3 ? 1 : 2);
        if (get_surface_iso_curve(block, nbr, d, item->value2, 0, &ctype, &curve) != 0 || !curve) {
          debug(type == 5 ? "iso gen error for psurf 5\n"
                : type == 6 ? "iso gen error for psurf 6\n"
                            : "iso gen error for psurf %d\n",
                type);
          free_psurf_side_table(&t);
          return -1;
        }
        set_side(&t, s, ctype, curve, nbr, d, item->value2);
        break;
      }
      case 3:
      case 4: {
        debug("psurf psurf type %d match required\n", type);
        if (t.fixed[s]) debug("Error in psurf repeat edge constraint type %d\n", type);
        // Forms 1 and 2 give direction 1, forms 3 and 4 direction 2, and higher forms are shifted
        // down by 4, so 5 gives 1 and 6 gives 2.
        const int d = (other == 1 || other == 2) ? 1 : (other == 3 || other == 4) ? 2 : other - 4;
        const edge_data* se = side_edge >= 0 ? &(*edges)[side_edge] : nullptr;
        if (!se || psurf_side_iso_curve(block, nbr, d, se->start, se->end, vertices, &ctype,
                                        &curve) != 0) {
          debug("iso gen error for psurf 6\n");
          free_psurf_side_table(&t);
          return -1;
        }
        set_side(&t, s, ctype, curve, nbr, d, other_iso);
        break;
      }
      case 7: {
        auto* pl = solver_plane(block, nbr);
        // A side that already has a curve keeps it, whether or not the planes coincide; the
        // comparison only chooses the debug line.
        if (t.fixed[s]) {
          auto* was = solver_plane(block, t.surf[s]);
          debug(was && pl && planes_coincide(was, pl, fix_tol) != 0
                    ? "psurf constraint - matching plane\n"
                    : "psurf constraint - non match edge\n");
          break;
        }
        // An edge whose form here is no side: the side's own boundary line.
        int d = 0;
        double v = 0.0;
        psurf_iso_side(item->iso_type, &d, &v);
        // Overrides the first call only when the edge's form is 1 to 4. With mine 0 and iso_type
        // 4, d and v stay 2 and 1.
        psurf_iso_side(mine, &d, &v);
        if (get_surface_iso_curve(block, S, d, v, 1, &ctype, &curve) != 0 || !curve) {
          debug("iso gen error for psurf 6\n");
          free_psurf_side_table(&t);
          return -1;
        }
        // Only a pcurve is projected into the plane. The curve is not yet in the table here, so a
        // failure has to free it separately.
        if (ctype == GCO_PCURVE &&
            (!pl || project_pcurve_to_plane(static_cast<gco::pcurve*>(curve), pl) != 0)) {
          free_curve_by_type(&curve, ctype);
          free_psurf_side_table(&t);
          return -1;
        }
        set_side(&t, s, ctype, curve, nbr, 0, 0.0);
        break;
      }
      default: {
        if (t.fixed[s]) {
          debug("Error in psurf repeat edge constraint type 0\n");
          break;
        }
        // The shared edge's curve is mapped to the neighbour's parameter space and back to a
        // model-space pcurve. A failure here is not fatal: the side stays unfixed and the loop
        // goes on.
        gco::pcurve* uv = nullptr;
        gco::pcurve* pc = nullptr;
        double ends[6];
        int rc = curve_id > 0 ? create_edge_curve_uv_alt(block, nbr, curve_id, 1, ends, &uv) : -1;
        // A tenth of the fixing tolerance leaves most of it for the later refit of the side.
        if (rc == 0 && uv) rc = uv_curve_to_3d_pcurve(uv, gco_slot_at(block, nbr), 0.1 * fix_tol, &pc);
        if (uv) free_pcurve(&uv);
        if (rc != 0 || !pc) {
          if (pc) free_pcurve(&pc);
          debug("Error in psurf edge constraint type 0\n");
          break;
        }
        // The tag makes the side refit take its general fit rather than copy this curve's control
        // points, and massage_surface names the surface the curve was made on.
        pc->massage_surface = nbr;
        pc->massage_tag = kMassageSurfaceTag;
        set_side(&t, s, GCO_PCURVE, pc, nbr, 0, 0.0);
        break;
      }
    }
  }
  // Sides with no neighbour item keep the face's own edge there.
  for (int i = 0; i < nlist; ++i) {
    const int E = fd.list[i];
    if (!edge_ok(E)) continue;
    int mine, other;
    double iso;
    edge_forms((*edges)[E], S, &mine, &other, &iso);
    // Fixed sides keep the edge chosen above. The entry recorded here lets the vertex snap find
    // the vertices of a free side.
    if (mine >= 1 && mine <= 4 && !t.fixed[mine - 1]) t.edge[mine - 1] = E;
  }
  const bool any = t.fixed[0] || t.fixed[1] || t.fixed[2] || t.fixed[3];
  if (result == 0 && any)
    result = psurf_corner_fix(block, face, table, faces, edges, vertices, &t, fix_tol);
  // The vertex snap needs the flags and edges after the curves are gone. This copy drops the curve
  // pointers, so the curves keep a single owner and nothing points at freed memory.
  psurf_side_table kept = t;
  for (int s = 0; s < 4; ++s) kept.curve[s] = nullptr;
  free_psurf_side_table(&t);
  if (result != 0) return result;
  // Reached even when no side was fixed, since free corners can still be snapped.
  return psurf_vertex_corner_fix(block, S, edges, vertices, &kept);
}
