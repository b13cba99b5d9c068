/*
 * Puts shared edges of a psurface on its constant-parameter lines and cuts a psurface that two
 * faces share across its seam into two open halves. The solver checks the pairing in the
 * constraint table, gathers the edges between the two surfaces and picks a parameter value by edge
 * form. The edge fix then moves the vertices and swaps the edge's curve for the iso curve. Vertex
 * holds (ctype, fix_id1, fix_id2) carry over from one edge fix to the next, so the order of edges
 * matters. In the split case the edges are fixed before the surfaces are trimmed.
 */
#include "brep/solvers/psurface_type10.h"

#include <cmath>
#include <vector>

#include "brep/check/edge_curve_refit.h"
#include "brep/check/sewing_debug.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/point_refinement.h"
#include "brep/solvers/solver_records.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_trim.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Goes from the index to the vertex_data entry and from there to the gco record. The second loop
// of psurf_type10_edge_fix uses the result without a check because its first loop has already
// turned a null into -1 for the same two indices.
gco::vertex* vertex_of(gco_block* block, const std::vector<vertex_data>* vs, int vi) {
  if (vi < 0 || vi >= (int)vs->size()) return nullptr;
  return gco_record_of<gco::vertex>(block, (*vs)[vi].vertex, GCO_VERTEX);
}

// What happens to an end vertex: cross moves it to where its holding curve meets the iso line,
// keep leaves its position alone, free_vertex moves it onto the iso line.
enum class mode { cross, keep, free_vertex };

void reverse_record(void* curve, int type) {
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(curve);
      reverse_conic(&c);
      break;
    }
    case GCO_STRING: {
      auto* s = static_cast<gco::string*>(curve);
      reverse_string(&s);
      break;
    }
    case GCO_PCURVE: {
      auto* p = static_cast<gco::pcurve*>(curve);
      reverse_pcurve_with_cache(&p);
      break;
    }
    default: break;
  }
}

}  // namespace

// Works in two passes. The first projects both ends and settles a mode for each without changing
// anything; the second moves vertices and records the new holds. With the modes settled
// beforehand, a closed edge whose two ends are one vertex does not see the hold written for its
// first end as a reason to treat the second differently. The curve is replaced last.
int psurf_type10_edge_fix(gco_block* block, int surf, int E, int direction, double value,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  if (E < 0 || E >= (int)edges->size()) return -1;
  const edge_data& e = (*edges)[E];
  auto* edge = gco_record_of<gco::edge>(block, e.edge, GCO_EDGE);
  if (!edge) return -1;
  const int K = edge->curvid;
  gco_slot* ks = gco_slot_at(block, K);
  if (!ks || !ks->header) return -1;
  int itype = 0;
  void* I = nullptr;
  if (get_surface_iso_curve(block, surf, direction, value, 0, &itype, &I) != 0 || !I) return -1;
  // Index of the fixed parameter in a uv pair and of the one that runs: direction 1 gives iso 0
  // (u) and along 1 (v), direction 2 the reverse.
  const int iso = direction == 1 ? 0 : 1, along = 1 - iso;
  const int ends[2] = {e.start, e.end};
  double uvs[2][2];
  mode modes[2];
  int result = 0;
  for (int k = 0; k < 2 && result == 0; ++k) {
    gco::vertex* v = vertex_of(block, vertices, ends[k]);
    vertex_data* vd = v ? &(*vertices)[ends[k]] : nullptr;
    double res[9], uv[2] = {0.0, 0.0};
    if (!v || project_point_to_surface(v->org, block, surf, 1e-10, 0, 0, res, uv) != 0) {
      result = -1;
      break;
    }
    // On a closed surface a vertex at the seam can project to the far end of the range. With value
    // 0 and a projected u of 1, the point at u = 0 is evaluated too; when both lie within 1e-4 of
    // each other (1e-8 is the squared distance), the vertex counts as being on the line, and res
    // takes the derivatives found there.
    if (std::fabs(uv[iso] - value) > 0.01) {
      double at[2] = {uv[0], uv[1]}, d9[9];
      at[iso] = value;
      if (eval_surface_points_derivs(block, surf, 1, at, d9) == 0) {
        const double dd[3] = {d9[0] - res[0], d9[1] - res[1], d9[2] - res[2]};
        if (dot3(dd, dd) < 1e-8) {
          for (int q = 0; q < 9; ++q) res[q] = d9[q];
          uv[iso] = value;
        }
      }
    }
    uvs[k][0] = uv[0];
    uvs[k][1] = uv[1];
    if (vd->ctype == 1) {
      const double* Sd = direction == 1 ? res + 6 : res + 3;
      double foot[3], s, d, out[6];
      const int J = vd->fix_id1;
      if (project_point_to_curve(block, J, v->org, foot, &s, &d) != 0 ||
          eval_gco_curve_tangents(block, J, 1, &s, 0, out) != 0) {
        // The holding curve cannot be had here: the vertex stays where it is.
        progress_info("psurf type10 vertex %d not moved: curve %d cannot be evaluated\n",
                      vd->vertex, J);
        modes[k] = mode::keep;
      } else {
        const double* Jd = out + 3;
        const double ss = dot3(Sd, Sd), jj = dot3(Jd, Jd);
        // When either derivative is too short to have a direction, c is 0. That avoids the
        // division and selects keep.
        const double c = (ss > 1e-8 && jj > 1e-9) ? std::fabs(dot3(Sd, Jd)) / std::sqrt(ss * jj) : 0.0;
        modes[k] = c > 0.1 ? mode::cross : mode::keep;
      }
    } else if (vd->ctype == 2) {
      modes[k] = mode::keep;
    } else {
      modes[k] = mode::free_vertex;
    }
  }
  for (int k = 0; k < 2 && result == 0; ++k) {
    gco::vertex* v = vertex_of(block, vertices, ends[k]);
    vertex_data* vd = &(*vertices)[ends[k]];
    double at[2] = {uvs[k][0], uvs[k][1]}, P[3];
    // The running parameter stays as projected and the fixed one is forced to value, so P lies on
    // the iso line itself, not at the foot of the projection.
    at[iso] = value;
    if (eval_surface_points(block, surf, 1, at, P) != 0) {
      result = -1;
      continue;
    }
    const double from[3] = {v->org[0], v->org[1], v->org[2]};
    switch (modes[k]) {
      case mode::cross: {
        gco_slot* js = gco_slot_at(block, vd->fix_id1);
        double param;
        if (!js || !js->header ||
            refine_point_on_surface(js->record, js->header->type, block, surf, direction, at, P,
                                    1e-10, &param) != 0) {
          free_curve_by_type(&I, itype);
          return -1;
        }
        if (fix_debug) {
          progress_debug("psurf type10 vertex %d constrained to %d and %d\n", vd->vertex,
                         vd->fix_id1, K);
          progress_debug("psurf type10 vertex %d shift %.8f %.8f %.8f \n", vd->vertex,
                         P[0] - from[0], P[1] - from[1], P[2] - from[2]);
        }
        for (int q = 0; q < 3; ++q) v->org[q] = P[q];
        // The vertex now has two holding curves: the one in fix_id1 and this edge's curve K, with
        // k telling which end of K it is.
        vd->ctype = 3;
        vd->fix_id2 = K;
        vd->fix_end2 = k;
        break;
      }
      case mode::keep: {
        if (fix_debug) {
          if (std::fabs(P[0] - from[0]) > 1e-9 || std::fabs(P[1] - from[1]) > 1e-9 ||
              std::fabs(P[2] - from[2]) > 1e-9)
            progress_debug("psurf type10 fixed vertex %d error %.10f %.10f %.10f\n", vd->vertex,
                           P[0] - from[0], P[1] - from[1], P[2] - from[2]);
          else
            progress_debug("psurf type10 fixed vertex %d on curves %d, %d\n", vd->vertex,
                           vd->fix_id1, K);
        }
        // A vertex with one hold gains K as its second without moving. One that already had ctype
        // 2 keeps its entries as they are.
        if (vd->ctype < 2) {
          vd->ctype = 3;
          vd->fix_id2 = K;
          vd->fix_end2 = k;
        }
        break;
      }
      case mode::free_vertex: {
        if (fix_debug) {
          progress_debug("psurf type10 vertex %d constrained to %d\n", vd->vertex, K);
          progress_debug("psurf type10 vertex %d shift %.8f %.8f %.8f \n", vd->vertex,
                         P[0] - from[0], P[1] - from[1], P[2] - from[2]);
        }
        for (int q = 0; q < 3; ++q) v->org[q] = P[q];
        // The first hold of a free vertex. A later fix of another edge at this vertex finds ctype
        // 1 and has to respect K.
        vd->ctype = 1;
        vd->fix_id1 = K;
        vd->fix_end1 = k;
        break;
      }
    }
  }
  if (result != 0) {
    free_curve_by_type(&I, itype);
    return -1;
  }
  const int kt = ks->header->type;
  if (kt != GCO_CONIC && kt != GCO_STRING && kt != GCO_PCURVE) {
    free_curve_by_type(&I, itype);
    return -1;
  }
  if (fix_debug) progress_debug("psurf type10 curve %d fix\n", K);
  // The curve has to run from the edge's start to its end. A start at v = 0.8 and an end at v =
  // 0.2 mean that the iso curve, which runs with rising v, is turned round.
  if (uvs[0][along] > uvs[1][along]) reverse_record(I, itype);
  // The record changes inside its slot, so the id K stays good for the edge and for the fix_id
  // entries written above. The old record is freed under its old type, before the header receives
  // the new one.
  free_curve_by_type(&ks->record, kt);
  ks->record = I;
  ks->header->type = (int8_t)itype;
  return 0;
}

// Projects both vertices onto surf, takes the mean of their fixed parameters as the line and the
// span of their running parameters as the trim. The curve runs with the rising parameter whichever
// vertex comes first.
int psurf_side_iso_curve(gco_block* block, int surf, int direction, int v0, int v1,
                         const std::vector<vertex_data>* vertices, int* type, void** curve) {
  double uv[2][2];
  for (int k = 0; k < 2; ++k) {
    gco::vertex* v = vertex_of(block, vertices, k == 0 ? v0 : v1);
    double res[9];
    uv[k][0] = uv[k][1] = 0.0;
    if (!v || project_point_to_surface(v->org, block, surf, 1e-9, 0, 0, res, uv[k]) != 0)
      return -1;
  }
  const int iso = direction == 1 ? 0 : 1, along = 1 - iso;
  if (std::fabs(uv[0][iso] - uv[1][iso]) > 0.01) return -1;
  const double c = 0.5 * (uv[0][iso] + uv[1][iso]);
  const double lo = std::min(uv[0][along], uv[1][along]), hi = std::max(uv[0][along], uv[1][along]);
  int itype = 0;
  void* I = nullptr;
  if (get_surface_iso_curve(block, surf, direction, c, 0, &itype, &I) != 0 || !I) return -1;
  if (itype != GCO_PCURVE) {
    free_curve_by_type(&I, itype);
    return -1;
  }
  auto* pc = static_cast<gco::pcurve*>(I);
  pc->trim_flag = 1;
  pc->extents[0] = lo;
  pc->extents[1] = hi;
  // The trim takes the address of pc and may put another record there, so the outputs are read
  // from pc afterwards. They are set whatever rc is.
  const int rc = trim_pcurve_to_extents(&pc);
  *type = GCO_PCURVE;
  *curve = pc;
  return rc;
}

namespace {

// The face record of face index fi, with its uv curves made when missing.
gco::face* face_with_uv(gco_block* block, const std::vector<face_data>* faces, int fi) {
  if (fi < 0 || fi >= (int)faces->size()) return nullptr;
  const int id = (*faces)[fi].face;
  auto* f = gco_record_of<gco::face>(block, id, GCO_FACE);
  if (!f) return nullptr;
  // Without uv curves no parameter box can be had. The record is fetched again after they are made
  // instead of trusting the earlier pointer.
  if (!f->edgecurve || !f->edgecurve[0]) {
    if (generate_face_edge_data_unit(block, id) != 0) return nullptr;
    f = gco_record_of<gco::face>(block, id, GCO_FACE);
  }
  return f;
}

// w moved onto the first knot (stored indices p .. n - 1) within 0.001 of the knot range.
double snap_to_knot(const double* knots, int p, int n, double w) {
  // With degree 3, 6 points and knots 0 0 0 0.4 0.7 1 1 1, indices 3 to 5 are tested: 0.4005
  // becomes 0.4, while 0.41 is returned unchanged. Splitting at an existing knot avoids a sliver
  // span beside it.
  const double range = knots[n - 1] - knots[0];
  for (int i = p; i <= n - 1; ++i)
    if (std::fabs(knots[i] - w) <= 0.001 * std::fabs(range)) return knots[i];
  return w;
}

}  // namespace

int psurf_solver_type10(gco_block* block, int face, constraint_table* table,
                        std::vector<face_data>* faces, std::vector<edge_data>* edges,
                        std::vector<vertex_data>* vertices, double fix_tol) {
  if (!table || face < 0 || face >= (int)table->size()) return -1;
  const constraint_set& me = (*table)[face];
  // The work is done from the dependent face of the pair: this one has one dependency, the
  // neighbour none, and both carry a single item of type 10.
  if (me.nbefore != 1 || me.nconstraint != 1 || me.constraints.empty() ||
      me.constraints[0].type != 10)
    return -1;
  const int nf = me.constraints[0].face_id;
  if (nf < 0 || nf >= (int)table->size()) return -1;
  const constraint_set& nb = (*table)[nf];
  if (nb.nbefore != 0 || nb.nconstraint != 1 || nb.constraints.empty() ||
      nb.constraints[0].type != 10)
    return -1;
  const int f = me.surf_gco_id, e = nb.surf_gco_id;
  auto* ps = gco_record_of<gco::psurface>(block, f, GCO_PSURFACE);
  if (!ps) return -1;
  const face_data& fd = (*faces)[face];
  int found[2] = {-1, -1}, form[2] = {0, 0}, count = 0;
  for (int i = 0; i < fd.nreal && i < (int)fd.list.size(); ++i) {
    const int E = fd.list[i];
    if (E < 0 || E >= (int)edges->size()) continue;
    const edge_data& ed = (*edges)[E];
    const int other = edge_other_surface(ed, f);
    if (other != f && other != e) continue;
    // A split has one seam edge and one interior edge, so a third shared edge does not fit the
    // pattern.
    if (count == 2) return -1;
    found[count] = E;
    form[count] = other == f ? ed.form1 : ed.form2;
    ++count;
  }
  int uc = 0, vc = 0;
  double box[4] = {0, 0, 1, 1};
  psurface_closed(ps, &uc, &vc, box);
  if (count == 2) {
    const int m = form[0], l = form[1];
    // One edge must lie on a boundary of the closed direction and the other on an interior line of
    // the same direction: forms 1 or 2 with 5 for u, 3 or 4 with 6 for v.
    const bool ucase = uc && (((m == 1 || m == 2) && l == 5) || ((l == 1 || l == 2) && m == 5));
    const bool vcase = !ucase && vc && (((m == 3 || m == 4) && l == 6) || ((l == 3 || l == 4) && m == 6));
    if (!ucase && !vcase) return 0;
    gco::face* fr = face_with_uv(block, faces, face);
    gco::face* nr = face_with_uv(block, faces, nf);
    double fb[4], nbx[4];
    if (!fr || !nr || get_face_uv_box(fr, fb) != 0 || get_face_uv_box(nr, nbx) != 0) return -1;
    const int k = ucase ? 0 : 1;  // box index of the split parameter
    // The face whose box starts lower ends at the split. With this face over u 0 to 0.4 and the
    // neighbour over 0.4 to 1, nb_after holds and w is 0.4; f is then cut to 0..0.4 and e to
    // 0.4..1.
    const bool nb_after = nbx[k] > fb[k];
    double w = nb_after ? fb[k + 2] : nbx[k + 2];
    if (ucase)
      w = snap_to_knot(ps->uknots, ps->degree_u, ps->ncols, w);
    else
      w = snap_to_knot(ps->vknots, ps->degree_v, ps->nrows, w);
    const int side_form = ucase ? 5 : 6;
    const int iso_dir = ucase ? 1 : 2;
    // Both edges are placed while f still has its full range; once f is cut to w..hi, the line at
    // box[k] is no longer on it. A seam edge of form 2 or 4 also goes to the low end, since the
    // two ends of a closed direction are the same line in space.
    for (int j = 0; j < 2; ++j)
      psurf_type10_edge_fix(block, f, found[j], iso_dir, form[j] == side_form ? w : box[k], edges,
                            vertices);
    const double lo = box[k], hi = box[k + 2];
    auto trim = ucase ? trim_surface_u : trim_surface_v;
    if (nb_after) {
      trim(block, f, lo, w);
      trim(block, e, w, hi);
    } else {
      trim(block, e, lo, w);
      trim(block, f, w, hi);
    }
    // Each half is now open in the split direction, so its closed flag and the cached closure
    // result no longer hold.
    for (int id : {f, e}) {
      auto* s = gco_record_of<gco::psurface>(block, id, GCO_PSURFACE);
      if (!s) continue;
      if (ucase)
        s->uclosed = 0;
      else
        s->vclosed = 0;
      s->closure_cache = 0;
    }
    return 0;
  }
  // A single shared edge needs no cut: boundary forms take their value from the surface's box,
  // interior ones the iso value stored with the edge.
  if (count == 1) {
    const int h = form[0], E = found[0];
    const edge_data& ed = (*edges)[E];
    int rc = 0;
    switch (h) {
      case 1: rc = psurf_type10_edge_fix(block, f, E, 1, box[0], edges, vertices); break;
      case 2: rc = psurf_type10_edge_fix(block, f, E, 1, box[2], edges, vertices); break;
      case 5: rc = psurf_type10_edge_fix(block, f, E, 1, ed.iso1, edges, vertices); break;
      case 3: rc = psurf_type10_edge_fix(block, f, E, 2, box[1], edges, vertices); break;
      case 4: rc = psurf_type10_edge_fix(block, f, E, 2, box[3], edges, vertices); break;
      case 6: rc = psurf_type10_edge_fix(block, f, E, 2, ed.iso1, edges, vertices); break;
      // The edge follows no iso line, so its curve is remade by massage_edge_curve on f and stored
      // in the same slot.
      default: {
        auto* edge = gco_record_of<gco::edge>(block, ed.edge, GCO_EDGE);
        gco::pcurve* out = nullptr;
        rc = -1;
        if (edge) {
          gco_slot* ks = gco_slot_at(block, edge->curvid);
          rc = massage_edge_curve(block, edge->curvid, 3, 1, f, -1, fix_tol, &out);
          if (rc == 0 && out && ks && ks->header) {
            if (ks->record) free_curve_by_type(&ks->record, ks->header->type);
            ks->record = out;
            ks->header->type = GCO_PCURVE;
            // Cleared once the slot owns the curve, so the free below reaches just a curve that
            // was not stored.
            out = nullptr;
          }
          if (out) free_pcurve(&out);
        }
        break;
      }
    }
    // A failed edge fix is logged and does not fail the solver.
    if (rc != 0 && fix_debug)
      progress_debug("Error - processing unfinished option for psurf type10\n");
    return 0;
  }
  return 0;
}
