/*
 * Makes a tcylinder agree with a neighbouring tcylinder along shared rulings, then refits the
 * edges between them. The type 4 solver turns S to the neighbour's direction and closes the gap at
 * one contact line, or passes to type 4b when two edges join the generator ends of both surfaces.
 * The type 12 solver handles pairs in which one surface is planar and refits the edges through
 * tcyl_type12_curve_fix. Surface work is done on a tcyl_change copy and committed before any edge
 * is touched. The neighbour is only read.
 */
#include "brep/solvers/tcyl_parallel.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/tcyl_conventions.h"
#include "brep/solvers/tcyl_line_shift.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/swept_projection.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Compares component by component, not by distance; a difference of exactly tol still counts as
// equal.
bool differs(const double* a, const double* b, double tol) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > tol) return true;
  return false;
}

// Direction reset of types 4 and 4b with its debug lines.
int reset_type4_direction(tcyl_change* ch, const double nd[3]) {
  // Taken before the reset, while ch->d is still the old direction. The reset is made even when
  // nothing moved by more than 1e-9; moved only selects the debug lines.
  const bool moved = differs(nd, ch->d, 1e-9);
  const double lo = ch->t->low_bound, hi = ch->t->high_bound;
  if (moved && fix_debug)
    progress_debug("tcyl type4 orig vec %-.9f %-.9f %-.9f, %-.9f %-.9f\n", ch->d[0], ch->d[1],
                   ch->d[2], lo, hi);
  if (reset_tcyl_direction(ch, nd) != 0) return -1;
  if (fix_debug) {
    if (moved)
      progress_debug("tcyl type4 reset vec %-.9f %-.9f %-.9f, %-.9f %-.9f\n", nd[0], nd[1], nd[2],
                     lo, hi);
    else
      progress_debug("tcyl type4 vector does not change\n");
  }
  return 0;
}

// The form of the edge on the surface other than S.
int other_form(const edge_data& e, int S) { return e.surf1 == S ? e.form2 : e.form1; }
// The form on S itself; form2 is returned whenever surf1 is not S, without a look at surf2.
int own_form(const edge_data& e, int S) { return e.surf1 == S ? e.form1 : e.form2; }

// Silent unless some component changed by more than 1e-8.
void type12_vec_lines(const double* old, const double* nd, double lo, double hi) {
  if (!fix_debug || !differs(old, nd, 1e-8)) return;
  log_tcyl_vec("tcyl type12 original vec ", old, lo, hi);
  log_tcyl_vec("tcyl type12 reset vec ", nd, lo, hi);
}

void type12_processing_error(int S, int other) {
  if (fix_debug) progress_debug("Error in tcyl type12 processing for tcyls surf %d %d\n", S, other);
}

}  // namespace

// Works for a curved S, with a conic or pcurve generator. The direction is settled first, because
// the contact point and the remaining gap are then measured against the turned copy.
int tcyl_solver_type4(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr) return -1;
  constraint_entry* ce = solver_entry(table, face, item);
  gco::tcylinder* t = solver_tcyl(block, S);
  if (ce == nullptr || t == nullptr) return -1;
  const int other = ce->surf_gco_id;
  gco::tcylinder* o = solver_tcyl(block, other);
  if (o == nullptr) {
    progress_error("Error in tcyl type 4 surface type\n");
    return -1;
  }

  // 2. The shared edges and their forms.
  std::vector<int> found;
  constraint_edges(faces, face, edges, S, other, &found);
  int pairs[2] = {-1, -1}, forms[2] = {0, 0}, oforms[2] = {0, 0};
  // Only the first two edges are recorded for the type 4b test. Further ones stay in found and are
  // still moved in step 8. An unexpected form is logged but does not stop the solver.
  for (size_t k = 0; k < found.size(); ++k) {
    if (k >= 2) {
      if (fix_debug) progress_debug("Error in tcyl type4 edge processing - multi match\n");
      continue;
    }
    const edge_data& e = (*edges)[found[k]];
    pairs[k] = found[k];
    forms[k] = own_form(e, S);
    oforms[k] = other_form(e, S);
    if (forms[k] != 1 && forms[k] != 2 && fix_debug)
      progress_debug("Error in tcyl type4 edge iso0 processing\n");
    if (oforms[k] != 1 && oforms[k] != 2 && fix_debug)
      progress_debug("Error in tcyl type4 edge iso1 processing\n");
  }
  // 3. One shared ruling at each generator end of both surfaces.
  auto end_form = [](int f) { return f == 1 || f == 2; };
  // With each form known to be 1 or 2, a sum of 3 means one of each, so the edges sit at opposite
  // generator ends. Forms {1, 2} with oforms {2, 1} go to type 4b; forms {1, 1} add up to 2 and
  // stay here.
  if (found.size() == 2 && end_form(forms[0]) && end_form(forms[1]) && end_form(oforms[0]) &&
      end_form(oforms[1]) && forms[0] + forms[1] == 3 && oforms[0] + oforms[1] == 3)
    return tcyl_solver_type4b(block, face, table, S, item, faces, edges, vertices, pairs, forms,
                              oforms);

  // 4. Direction.
  tcyl_change ch;
  double d_o[3], ao = 0.0, bo = 0.0, nd[3];
  if (begin_tcyl_change(t, &ch) != 0 || get_tcyl_axis(o, d_o, &ao, &bo) != 0) return -1;
  aligned_tcyl_direction(ch.d, d_o, nd);
  if (reset_type4_direction(&ch, nd) != 0) return -1;

  // 5. Where the surfaces meet.
  double P[3] = {ce->org[0], ce->org[1], ce->org[2]}, F[3], N[3];
  double uvF[2] = {0.0, 0.0}, uvN[2] = {0.0, 0.0}, r[9];
  for (int pass = 0; pass < 5; ++pass) {
    if (project_point_tcyl(P, ch.work, 1e-9, pass > 0, 1, r, uvF) != 0) return -1;
    for (int i = 0; i < 3; ++i) F[i] = r[i];
    if (project_point_tcyl(F, o, 1e-9, pass > 0, 1, r, uvN) != 0) return -1;
    for (int i = 0; i < 3; ++i) N[i] = r[i];
    // The distance the point travelled in this pass, not the gap between the surfaces. Below 1e-10
    // it has settled; five passes are the limit. F and N of the last pass are used below.
    const double g[3] = {N[0] - P[0], N[1] - P[1], N[2] - P[2]};
    const double d = std::sqrt(dot3(g, g));
    for (int i = 0; i < 3; ++i) P[i] = N[i];
    if (d < 1e-10) break;
    if (d > 0.01) {
      if (fix_debug) progress_debug("Error in tcyl type4 iso definition\n");
      break;
    }
  }

  // 6-7. The generator moved by the last gap.
  const double s[3] = {N[0] - F[0], N[1] - F[1], N[2] - F[2]};
  const double sl = std::sqrt(dot3(s, s));
  if (sl > 1e-9 && fix_debug) progress_debug("Tcyl type 4 generator curve shift %.9f\n", sl);
  const int gk = ch.work->curve->curve_type;
  // A string generator ends here, before the commit, so the turned direction is thrown away with
  // the copy.
  if ((gk != GCO_CONIC && gk != GCO_PCURVE) || move_tcyl_generator(ch.work->curve, s, 0) != 0) {
    if (fix_debug) progress_debug("Error in tcyl type 4 generator type\n");
    return -1;
  }
  commit_tcyl_change(&ch);

  // 8. The shared edges onto the meeting line.
  if (found.empty()) {
    progress_error("Error in location of tcyl type4 constraint edge\n");
    return -1;
  }
  // N is on the neighbour and now on S as well, and nd is the new sweep direction, so the line is
  // the ruling both share. A failed edge is only logged.
  for (const int E : found)
    if (tcyl_type4_shift(block, E, N, nd, edges, vertices) != 0)
      progress_error("Error in refix of tcyl type4 edge %d\n", (*edges)[E].edge);
  return 0;
}

// Two rulings fix both ends of the generator, so one translation is not enough: each end gets its
// own shift and the curve between is refitted. Index i of pairs, forms and oforms must describe
// the same edge, with one form 1 and one form 2 on each surface; only the edge indices are checked
// here.
int tcyl_solver_type4b(gco_block* block, int face, constraint_table* table, int S, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices, const int pairs[2],
                       const int forms[2], const int oforms[2]) {
  (void)faces;
  if (block == nullptr || edges == nullptr || vertices == nullptr || pairs == nullptr ||
      forms == nullptr || oforms == nullptr)
    return -1;
  constraint_entry* ce = solver_entry(table, face, item);
  gco::tcylinder* t = solver_tcyl(block, S);
  if (ce == nullptr || t == nullptr) return -1;
  gco::tcylinder* o = solver_tcyl(block, ce->surf_gco_id);
  if (o == nullptr) return -1;
  for (int i = 0; i < 2; ++i)
    if (pairs[i] < 0 || pairs[i] >= (int)edges->size()) return -1;

  // 1. Direction.
  tcyl_change ch;
  double d_o[3], ao = 0.0, bo = 0.0, nd[3];
  if (begin_tcyl_change(t, &ch) != 0 || get_tcyl_axis(o, d_o, &ao, &bo) != 0) return -1;
  aligned_tcyl_direction(ch.d, d_o, nd);
  if (reset_type4_direction(&ch, nd) != 0) return -1;

  // 2-3. The edge through this generator's start first; the neighbour's boundary rulings.
  const int first = forms[0] == 1 ? 0 : 1;
  const int order[2] = {first, 1 - first};
  double box[4], N[6];
  tcyl_param_box(o, box);
  for (int i = 0; i < 2; ++i) {
    // box[0] and box[2] are the two u limits of the neighbour and box[1] a v limit. The neighbour
    // may run the other way: with order {1, 0} and oforms {1, 2}, slot 0 reads oforms[1] = 2 and
    // takes box[2].
    const double uv[2] = {oforms[order[i]] == 1 ? box[0] : box[2], box[1]};
    if (eval_tcyl_points(o, 1, uv, N + 3 * i) != 0) return -1;
  }

  // 4. This generator's ends (and a conic's middle).
  gco::generator* g = ch.work->curve;
  // Start and end fill the first six values in both cases; the last three hold the middle and are
  // set for a conic only.
  double Ep[9];
  if (g->curve_type == GCO_PCURVE) {
    if (get_pcurve_end_points(static_cast<gco::pcurve*>(g->curve), Ep) != 0) return -1;
  } else if (g->curve_type == GCO_CONIC) {
    // The middle comes last so that the ends occupy the same places as for a pcurve.
    const double ts[3] = {0.0, 1.0, 0.5};
    if (eval_conic_points(static_cast<gco::conic*>(g->curve), 3, ts, 1, Ep) != 0) return -1;
  } else {
    if (fix_debug) progress_debug("Error in tcyl type 4b generator type\n");
    return -1;
  }

  // 5-6. Feet of the ends on the rulings.
  double foot[6], shift[6], dist[2];
  for (int i = 0; i < 2; ++i) {
    double par = 0.0;
    // The foot is the nearest point of the ruling, so each shift is square to nd and nothing
    // slides along the sweep.
    project_point_on_line_vec(N + 3 * i, nd, Ep + 3 * i, 3, foot + 3 * i, &par, &dist[i]);
    for (int k = 0; k < 3; ++k) shift[3 * i + k] = foot[3 * i + k] - Ep[3 * i + k];
  }
  const bool pc = g->curve_type == GCO_PCURVE;
  if ((std::fabs(dist[0]) > 1e-9 || std::fabs(dist[1]) > 1e-9) && fix_debug) {
    progress_debug(pc ? "tcyl type4b end shifts\n" : "tcyl type4b generator curve end shifts\n");
    progress_debug("%.9f %.9f %.9f,  %.9f %.9f %.9f\n", shift[0], shift[1], shift[2], shift[3],
                   shift[4], shift[5]);
  }

  // 7. The generator through the moved ends.
  if (pc) {
    auto* p = static_cast<gco::pcurve*>(g->curve);
    const int n = p->npoints;
    // At least two points are needed, since the weights below divide by n - 1.
    if (n < 2 || p->points == nullptr) return -1;
    for (int j = 0; j < n; ++j) {
      // The weights add up to 1: the first point takes the whole start shift, the last the whole
      // end shift. For n = 5 and j = 1, a0 is 0.75 and a1 is 0.25. Points are four values apart,
      // and the fourth is left alone.
      const double a1 = (double)j / (n - 1), a0 = (double)(n - 1 - j) / (n - 1);
      for (int k = 0; k < 3; ++k) p->points[4 * j + k] += shift[3 + k] * a1 + shift[k] * a0;
    }
    // The cached data was computed from the old control points.
    if (p->cache != nullptr) free_pcurve_data(&p->cache);
  } else {
    double pts[9];
    // Reorders to start, middle, end. The middle moves by the mean of both shifts, so a start
    // shift of 0.002 and an end shift of 0 lift it by 0.001.
    for (int k = 0; k < 3; ++k) {
      pts[k] = foot[k];
      pts[3 + k] = Ep[6 + k] + 0.5 * (shift[k] + shift[3 + k]);
      pts[6 + k] = foot[3 + k];
    }
    gco::conic* arc = nullptr;
    if (create_arc_3points(pts, &arc) == 0 && arc != nullptr) {
      if (fix_debug) {
        progress_debug("Tcyl type4b original conic\n");
        dump_gco_conic(static_cast<gco::conic*>(g->curve));
        progress_debug("Tcyl type4b modified conic\n");
        dump_gco_conic(arc);
      }
      // The old conic is released only once its replacement exists and after the dump has read it;
      // the copy then owns arc.
      free_conic(reinterpret_cast<gco::conic**>(&g->curve));
      g->curve = arc;
    } else if (fix_debug) {
      progress_debug("Error in type4b conic redefinition\n");
    }
  }
  commit_tcyl_change(&ch);

  // 8. The two edges onto the rulings through the moved ends.
  for (int i = 0; i < 2; ++i) {
    // The same order as above pairs each edge with its own foot. The foot lies on the neighbour's
    // ruling, so the line through it along nd is that ruling.
    const int E = pairs[order[i]];
    if (tcyl_type4_shift(block, E, foot + 3 * i, nd, edges, vertices) != 0)
      progress_error("Error in refix of tcyl type4b edge %d\n", (*edges)[E].edge);
  }
  return 0;
}

// A planar S is fitted to a ruling of the neighbour; a curved S needs a planar neighbour and is
// laid against its plane.
int tcyl_solver_type12(gco_block* block, int face, constraint_table* table, int S, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr) return -1;
  constraint_entry* ce = solver_entry(table, face, item);
  gco::tcylinder* t = solver_tcyl(block, S);
  if (ce == nullptr || t == nullptr) return -1;
  const int other = ce->surf_gco_id;
  gco::tcylinder* o = solver_tcyl(block, other);
  if (o == nullptr) return -1;
  tcyl_change ch;
  double d_o[3], ao = 0.0, bo = 0.0;
  if (begin_tcyl_change(t, &ch) != 0 || get_tcyl_axis(o, d_o, &ao, &bo) != 0) return -1;
  const double lo = t->low_bound, hi = t->high_bound;
  gco::generator* g = ch.work->curve;
  // Which surface carries the shared ruling, and at which generator parameter;
  // tcyl_type12_curve_fix rebuilds the edges from this pair.
  int iso = -1;
  double w = 0.0;

  if (g->curve_type == GCO_STRING) {
    auto* gs = static_cast<gco::string*>(g->curve);
    double nd[3];
    if (ce->iso_type == 1) {
      for (int i = 0; i < 3; ++i) nd[i] = d_o[i];
    } else {
      double E[6], gd[3], n[3], wv[3], f[3];
      if (get_line_direction(gs, E, gd) != 0 || vec_unit_cross(gd, ch.d, n, 1e-9) != 0) {
        type12_processing_error(S, other);
        return -1;
      }
      // Tilts the plane of S just enough to contain d_o: n loses its part along d_o, f is the new
      // sweep direction square to the generator, and gd is the generator direction laid into the
      // new plane. With gd = (1, 0, 0), ch.d = (0, 1, 0) and d_o = (0.8, 0, 0.6), n becomes (-0.6,
      // 0, 0.8), f is (0, 1, 0) and gd turns to (0.8, 0, 0.6).
      if (vec_unit_cross(n, d_o, wv, 1e-9) != 0 || vec_unit_cross(d_o, wv, n, 1e-9) != 0 ||
          vec_unit_cross(n, gd, f, 1e-9) != 0 || vec_unit_cross(f, n, gd, 1e-9) != 0)
        return -1;
      for (int i = 0; i < 3; ++i) nd[i] = f[i];
      double P[3], Q[3];
      if (line_string_points(gs, P, Q) == 0) {
        const double q[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
        // P stays and Q goes to its foot on the new line. P at the origin, Q = (10, 0, 0) and gd =
        // (0.8, 0, 0.6) give s = 8 and NQ = (6.4, 0, 4.8).
        const double s = dot3(q, gd);
        double NQ[3];
        for (int i = 0; i < 3; ++i) NQ[i] = P[i] + s * gd[i];
        if (differs(Q, NQ, 1e-8) && fix_debug) {
          progress_debug("tcyl type12 original string %-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n",
                         P[0], P[1], P[2], Q[0], Q[1], Q[2]);
          progress_debug("tcyl type12 modified string %-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n",
                         P[0], P[1], P[2], NQ[0], NQ[1], NQ[2]);
        }
        for (int i = 0; i < 3; ++i) gs->sections[0].points[3 + i] = NQ[i];
      }
    }
    if (reset_tcyl_direction(&ch, nd) != 0) return -1;
    type12_vec_lines(ch.d, nd, lo, hi);
    // The generator onto the neighbour's ruling at value2.
    double N[3], r[9], uv[2] = {0.0, 0.0};
    if (eval_generator_curve(o->curve, 1, &ce->value2, 0, N) != 0 ||
        project_point_tcyl(N, ch.work, 1e-9, 0, 1, r, uv) != 0)
      return -1;
    // From the foot on S to the neighbour's point, as S is the one to move. The foot is taken on
    // the copy after its turn, so the shift accounts for it.
    const double s[3] = {N[0] - r[0], N[1] - r[1], N[2] - r[2]};
    if ((std::fabs(s[0]) > 1e-8 || std::fabs(s[1]) > 1e-8 || std::fabs(s[2]) > 1e-8) && fix_debug)
      progress_debug("tcyl type 12 generator string shift %.8f %.8f %.8f\n", s[0], s[1], s[2]);
    if (move_tcyl_generator(g, s, 1) != 0) return -1;
    iso = other;
    w = ce->value2;
  } else {
    if (o->curve->curve_type != GCO_STRING) {
      type12_processing_error(S, other);
      return -1;
    }
    double Eo[6], go[3], n[3], wv[3], f[3];
    if (get_line_direction(static_cast<gco::string*>(o->curve->curve), Eo, go) != 0 ||
        vec_unit_cross(go, d_o, n, 1e-9) != 0) {
      type12_processing_error(S, other);
      return -1;
    }
    // Takes the part along the neighbour's normal n out of the direction of S, so its rulings run
    // parallel to that plane. A direction along n is refused.
    if (vec_unit_cross(ch.d, n, wv, 1e-9) != 0 || vec_unit_cross(n, wv, f, 1e-9) != 0) return -1;
    if (reset_tcyl_direction(&ch, f) != 0) return -1;
    type12_vec_lines(ch.d, f, lo, hi);
    // This generator's point at value1 onto the neighbour's plane.
    double G[3], r[9], uv[2] = {0.0, 0.0};
    if (eval_generator_curve(g, 1, &ce->value1, 0, G) != 0 ||
        project_point_tcyl(G, o, 1e-9, 0, 1, r, uv) != 0)
      return -1;
    // The opposite order to the planar case: here the point G belongs to S and r to the neighbour,
    // and S again moves towards the neighbour.
    const double s[3] = {r[0] - G[0], r[1] - G[1], r[2] - G[2]};
    if ((std::fabs(s[0]) > 1e-8 || std::fabs(s[1]) > 1e-8 || std::fabs(s[2]) > 1e-8) && fix_debug)
      progress_debug("tcyl type 12 generator curve shift %.8f %.8f %.8f\n", s[0], s[1], s[2]);
    if (move_tcyl_generator(g, s, 1) != 0) return -1;
    iso = S;
    w = ce->value1;
  }
  // Has to come before the edge fix, which looks the surface up in the block by iso and would
  // otherwise build the ruling from the old S.
  commit_tcyl_change(&ch);

  std::vector<int> found;
  if (constraint_edges(faces, face, edges, S, other, &found) == 0) {
    progress_error("Error in location of tcyl type12 constraint edge\n");
    return -1;
  }
  for (const int E : found)
    if (tcyl_type12_curve_fix(block, iso, w, E, edges, vertices) != 0)
      progress_error("Error in refix of tcyl type12 edge %d\n", (*edges)[E].edge);
  return 0;
}

// Puts both vertices of edge E on the ruling of surface iso at parameter w, then makes the edge's
// curve run straight between them. An edge string is edited in place, a conic or pcurve is
// replaced by a new string.
int tcyl_type12_curve_fix(gco_block* block, int iso, double w, int E,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr || E < 0 ||
      E >= (int)edges->size())
    return -1;
  const gco::tcylinder* t = solver_tcyl(block, iso);
  if (t == nullptr) return -1;
  const edge_data& ed = (*edges)[E];
  int C = -1;
  gco_slot* cs = tcyl_edge_curve_slot(block, ed, &C);
  if (cs == nullptr) return -1;
  const int ctyp = cs->header->type;
  // Refused before the vertices move, so an unsuitable curve leaves the edge as it was.
  if (ctyp != GCO_STRING && ctyp != GCO_CONIC && ctyp != GCO_PCURVE) return -1;
  if (shift_edge_vertices_iso_fixed(block, iso, E, 1, w, "tcyl type12", edges, vertices) != 0)
    return -1;
  // Read after the shift, because the curve must end at the new positions.
  const double* v0 = tcyl_vertex_org(block, vertices, ed.start);
  const double* v1 = tcyl_vertex_org(block, vertices, ed.end);
  if (v0 == nullptr || v1 == nullptr) return -1;
  if (fix_debug) progress_debug("tcyl type1/2 curve %d fix\n", C);
  int type = 0;
  void* rec = nullptr;
  // rec belongs to this function until it is freed or handed to the slot, so every return below
  // has to settle it.
  if (tcyl_iso_curve(t, 1, w, 0, &type, &rec) != 0 || rec == nullptr) return -1;
  if (type != GCO_STRING) {
    free_tcyl_curve_record(&rec, type);
    return 0;
  }
  gco::string* s = nullptr;
  // The existing string keeps its record and only its points change, so the fresh ruling is no
  // longer needed.
  if (ctyp == GCO_STRING) {
    free_tcyl_curve_record(&rec, type);
    s = static_cast<gco::string*>(cs->record);
  } else {
    s = static_cast<gco::string*>(rec);
  }
  if (s->nsections < 1 || s->sections == nullptr || s->sections[0].npoints < 2 ||
      s->sections[0].points == nullptr) {
    // s equals rec only when the fresh ruling is in use; the edge's own record must not be freed
    // here.
    if (s == rec) free_tcyl_curve_record(&rec, type);
    return -1;
  }
  for (int i = 0; i < 3; ++i) {
    s->sections[0].points[i] = v0[i];
    s->sections[0].points[3 + i] = v1[i];
  }
  // The slot takes over rec, which is why it is not freed afterwards.
  if (s == rec) replace_edge_curve(cs, rec, GCO_STRING);
  return 0;
}
