// Iso-split face services.

#include "brep/faces/iso_split_faces.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "brep/faces/seam_split.h"
#include "brep/faces/split_domains.h"
#include "brep/faces/surface_trim_map.h"
#include "brep/facet/face_extraction.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

// The record's leading type tag is compared before the cast. T and type must name the same record
// kind, since nothing else checks that they agree.
template <typename T>
T* record_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->record == nullptr || *static_cast<const int32_t*>(s->record) != type)
    return nullptr;
  return static_cast<T*>(s->record);
}

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// Judges by the control points, whose hull encloses the curve, instead of evaluating it. Points
// within e of the line are neutral; points beyond e on both sides give -1, which
// sort_iso_split_edges answers by trying again with a larger e.
int pcurve_side_of_iso_line(const gco::pcurve* pc, int d, double a, double e, int* side,
                            int* online) {
  if (pc == nullptr || pc->points == nullptr || pc->npoints < 1 || (d != 1 && d != 2)) return -1;
  const int c = d - 1, n = pc->npoints;
  const double lo = a - e, hi = a + e;
  auto x = [&](int i) { return pc->points[4 * i + c] + pc->origin[c]; };
  enum { below, on, above } state;
  state = lo > x(0) ? below : x(0) < hi ? on : above;
  for (int i = 1; i < n; ++i) {
    const double xi = x(i);
    if (xi < lo) {
      if (state == above) return -1;
      state = below;
    } else if (xi > hi) {
      if (state == below) return -1;
      state = above;
    }
  }
  if (state == on) {
    // A curve lying on the line has no side of its own, so its direction decides, with the face
    // taken to lie on its left. On u = a a curve running up in v gets side 1, the smaller u; on v
    // = a one running towards larger u gets side 2, the larger v.
    const int o = 1 - c;
    const double first = pc->points[o], last = pc->points[4 * (n - 1) + o];
    *side = d == 1 ? (first < last ? 1 : 2) : (last > first ? 2 : 1);
    *online = 1;
  } else {
    *side = state == below ? 1 : 2;
    *online = 0;
  }
  return 0;
}

// Looks at each pair of neighbouring crossings and asks whether the curve really leaves the line
// between them. If not, the earlier of the two is dropped, so a stretch hugging the line is not
// cut out as a piece of its own. At least one parameter remains.
int filter_iso_split_params(gco_block* block, int face_id, int pos, int d, double a, double b,
                            std::vector<double>* params) {
  if (params->size() < 2) return 0;
  gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
  const int n = f ? face_edge_use_count(f) : -1;
  if (f == nullptr || pos < 0 || pos >= n || (d != 1 && d != 2)) return -1;
  // Without a 3D edge there is no curve to measure against, so the parameters stay as they are.
  if (f->edgeptr[pos] <= 0) return 0;
  gco::pcurve* c = f->edgecurve[pos];
  const gco::edge* E = record_of<gco::edge>(block, f->edgeptr[pos], GCO_EDGE);
  if (c == nullptr || E == nullptr) return -1;
  const int ci = d - 1;
  // uv point at t, its surface point, and (with S2) the surface point on the line.
  auto map = [&](double t, double uv[2], double S[3], double T[3]) {
    double q[3];
    if (eval_pcurve_points(c, 1, &t, 0, q) != 0) return -1;
    uv[0] = q[0];
    uv[1] = q[1];
    if (eval_surface_points(block, f->surfid, 1, uv, S) != 0) return -1;
    if (T != nullptr) {
      double on[2] = {uv[0], uv[1]};
      on[ci] = a;
      if (eval_surface_points(block, f->surfid, 1, on, T) != 0) return -1;
    }
    return 0;
  };
  auto to_curve = [&](const double S[3], double tol, double* r) {
    double foot[3], param = 0.0;
    return project_point_to_curve_tol(block, E->curvid, S, tol, foot, &param, r) == 0 ? 0 : -1;
  };
  // 0 means the curve's first control point is within b of the line; the direction rule further
  // down is then not applied.
  const double s0 = c->points[ci] + c->origin[ci];
  const int start_side = s0 < a - b ? -1 : s0 > a + b ? 1 : 0;
  double uv[2], S[3];
  double r_prev = 0.0;
  if (map((*params)[0], uv, S, nullptr) != 0 || to_curve(S, 1e-6, &r_prev) != 0) return -1;
  size_t i = 1;
  while (i < params->size()) {
    const double p0 = (*params)[i - 1], p1 = (*params)[i];
    double r = 0.0;
    if (map(p1, uv, S, nullptr) != 0 || to_curve(S, 1e-6, &r) != 0) return -1;
    // The three samples sit at the quarter points between the two parameters. The projection
    // tolerance is 5 percent of the summed residuals at both ends, but at least 1e-6: residuals of
    // 1e-3 each give 1e-4.
    const double w = (p1 - p0) / 4.0, ptol = std::max(1e-6, 0.05 * (r_prev + r));
    bool keep = false;
    double quv[3][2];
    for (int q = 1; q <= 3; ++q) {
      double T[3], rs = 0.0;
      if (map(p0 + q * w, quv[q - 1], S, T) != 0 || to_curve(S, ptol, &rs) != 0) return -1;
      const double st = dist3(S, T);
      // The distance from the sample to its image on the line must exceed the sample's own misfit
      // to the edge curve. Otherwise the departure cannot be told from the mismatch between uv
      // curve and edge. One such sample out of three is enough.
      if (st > rs && st > 1e-5 && std::fabs(quv[q - 1][ci] - a) > b) keep = true;
    }
    // A stretch along the line takes its side from its direction, by the same rule as in
    // pcurve_side_of_iso_line. If that side differs from the one the curve starts on, the side
    // changes here and the crossing must stay. For d = 1, a curve coming from larger u that runs
    // up the line changes to side 1.
    if (!keep && start_side != 0) {
      if (d == 1) {
        const bool up = quv[2][1] > quv[0][1];
        keep = (up && start_side == 1) || (!up && start_side == -1);
      } else {
        const bool right = quv[2][0] > quv[0][0];
        keep = (right && start_side == -1) || (!right && start_side == 1);
      }
    }
    if (keep) {
      r_prev = r;
      ++i;
    } else {
      // i stays where it is, so the surviving parameter is paired with the one after it. With 0.2,
      // 0.3, 0.7 and a first stretch on the line, 0.2 goes and 0.3 with 0.7 comes next.
      params->erase(params->begin() + static_cast<long>(i - 1));
      r_prev = r;
    }
  }
  return 0;
}

// For each piece of a split use, finds the side on which its control points stray farthest from
// the line and pulls back those lying more than b beyond it on the other side.
int clamp_split_pieces_to_iso_side(gco_block* block, int face_id, int first, int added, int d,
                                   double a, double b) {
  gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
  const int n = f ? face_edge_use_count(f) : -1;
  if (f == nullptr || first < 0 || added < 0 || first + added >= n || (d != 1 && d != 2))
    return -1;
  const int c = d - 1;
  // Pulled points land at 0.9 b past the line, not on it, which keeps them inside the tolerance b.
  // With a = 1 and b = 0.01, a point at 1.05 of a piece lying below moves to 1.009.
  const double fv = 0.9 * b;
  for (int i = first; i <= first + added; ++i) {
    gco::pcurve* pc = f->edgecurve[i];
    if (pc == nullptr || pc->points == nullptr) continue;
    // Both start at 0, so they hold the largest excursions to either side of the line, and 0 for a
    // side the piece does not visit.
    double lo = 0.0, hi = 0.0;
    for (int j = 0; j < pc->npoints; ++j) {
      const double x = pc->points[4 * j + c] + pc->origin[c] - a;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    const bool below = hi < std::fabs(lo);
    bool moved = false;
    for (int j = 0; j < pc->npoints; ++j) {
      double& x = pc->points[4 * j + c];
      const double off = x + pc->origin[c] - a;
      if (below && off > b) {
        x = a + fv - pc->origin[c];
        moved = true;
      } else if (!below && off < -b) {
        x = a - fv - pc->origin[c];
        moved = true;
      }
    }
    // The cached data was derived from the old control points and must go once one of them has
    // moved.
    if (moved) free_pcurve_data(&pc->cache);
  }
  return 0;
}

// At 1, check_iso_split_param lets a split near an end through after all when the short piece it
// cuts off collapses to a point on the surface.
int degenerate_surface_split_mode = 0;

int split_iso_edge_use_at_params(gco_block* block, int face_id, int* top, int* count,
                                 const double* params, int domain, int pos, int d, double a) {
  use_split_rules rules;
  rules.iso = 1;
  rules.a = a;
  return split_use_at_params(block, face_id, top, count, params, domain, pos, d, rules, nullptr);
}

// Takes five points at equal parameter steps and measures four of them against the first. The
// inner samples matter: a piece that leaves and returns to its start would pass a test of the ends
// alone. Returns 1 when all are within dist, 0 when not, -1 when an evaluation fails.
int uv_piece_is_degenerate_on_surface(gco_block* block, int surface_id, gco::pcurve* pc,
                                      double t0, double t1, double dist) {
  if (!block || !pc) return -1;
  double ts[5], q[15], uv[10], S[15];
  for (int k = 0; k < 5; ++k) ts[k] = t0 + k * (t1 - t0) / 4.0;
  if (eval_pcurve_points(pc, 5, ts, 0, q) != 0) return -1;
  for (int k = 0; k < 5; ++k) uv[2 * k] = q[3 * k], uv[2 * k + 1] = q[3 * k + 1];
  if (eval_surface_points(block, surface_id, 5, uv, S) != 0) return -1;
  for (int k = 4; k >= 1; --k)
    if (dist3(S, S + 3 * k) > dist) return 0;
  return 1;
}

int pcurve_is_degenerate_on_surface(gco_block* block, int surface_id, gco::pcurve* pc,
                                    double dist) {
  if (!pc) return -1;
  double lo = 0.0, hi = 0.0;
  get_pcurve_extents(pc, &lo, &hi);
  return uv_piece_is_degenerate_on_surface(block, surface_id, pc, lo, hi, dist);
}

namespace {

// Trims pc to start (end 0) or end (end 1) at x, keeping its knot values. 0 or -1 (pc as
// it was).
int trim_uv_end(gco::pcurve** pc, int end, double x) {
  gco::pcurve* g = *pc;
  double lo = 0.0, hi = 0.0;
  get_pcurve_extents(g, &lo, &hi);
  // The trim request is written into the record itself, so flag and extents are saved first and
  // put back if the trim fails. The trim takes the address of the pointer and may replace the
  // curve, so callers read the pointer again afterwards.
  const int16_t flag = g->trim_flag;
  const double ext[2] = {g->extents[0], g->extents[1]};
  g->trim_flag = 1;
  g->extents[0] = end == 0 ? x : lo;
  g->extents[1] = end == 0 ? hi : x;
  if (trim_pcurve_to_extents2(pc) != 0) {
    g->trim_flag = flag;
    g->extents[0] = ext[0];
    g->extents[1] = ext[1];
    return -1;
  }
  return 0;
}

}  // namespace

// Returns 1 when the use may be split at t (tc on the 3D curve), 0 when the split falls on an end,
// and -1 on bad input or a failed evaluation. A 0 is not free of effects: the use's curve and its
// neighbour in the loop are trimmed or have their ends moved onto q, so the loop stays joined
// there.
int check_iso_split_param(gco_block* block, int face_id, int domain, int pos, double t,
                          int curve_id, double tc, double r, const double q[3]) {
  gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
  const int n = f ? face_edge_use_count(f) : -1;
  if (!f || pos < 0 || pos >= n || domain < 0 || domain >= f->ndom) return -1;
  int first = 0;
  for (int i = 0; i < domain; ++i) first += f->nedges[i];
  const int nd = f->nedges[domain];
  if (pos < first || pos >= first + nd) return -1;
  const bool has_edge = f->edgeptr[pos] > 0 && curve_id >= 0;
  // 1 accepts the split and 0 refuses it; 2 means close to an end, to be settled by a distance in
  // space, with noted as the curve parameter of that end.
  int value = 1;
  double lo = 0.0, hi = 0.0, noted = 0.0;
  if (has_edge) {
    gco_slot* cs = gco_slot_at(block, curve_id);
    const bool is_pcurve = cs && cs->record && *static_cast<int32_t*>(cs->record) == GCO_PCURVE;
    if (is_pcurve) {
      get_pcurve_extents(static_cast<gco::pcurve*>(cs->record), &lo, &hi);
    } else if (get_curve_extents(block, curve_id, &lo, &hi) != 0) {
      return -1;
    }
    // On an edge range 0..10 this is 1e-5: a tc nearer than that to an end is refused, and for a
    // uv curve used as edge curve one nearer than 1e-3 is looked at more closely.
    const double e3 = 1e-6 * (hi - lo);
    // A parameter outside the curve is an error, with a little slack for rounding.
    if (tc < lo - 1e-12 * (hi - lo) || tc > hi + 1e-12 * (hi - lo)) return -1;
    // Every curve type gets the end test: a split at the very end would leave a piece of
    // no length.
    if (std::fabs(tc - lo) < e3 || std::fabs(tc - hi) < e3) {
      value = 0;
    } else if (is_pcurve) {
      if (std::fabs(tc - lo) < 100 * e3) {
        value = 2, noted = lo;
      } else if (std::fabs(tc - hi) < 100 * e3) {
        value = 2, noted = hi;
      }
    }
  }
  gco::pcurve* c = f->edgecurve[pos];
  double lo2 = 0.0, hi2 = 0.0, e2 = 0.0;
  if (c) {
    get_pcurve_extents(c, &lo2, &hi2);
    e2 = 1e-6 * (hi2 - lo2);
    // The uv test runs after the 3D one and may overrule it, so a t at the very end of the uv
    // curve refuses the split whatever tc said.
    const bool fwd = f->direction[pos] > 0;
    if (std::fabs(t - lo2) < e2 || std::fabs(t - hi2) < e2) {
      value = 0;
    } else if (has_edge && std::fabs(t - lo2) < 100 * e2) {
      // A forward use starts where the 3D curve starts, a reversed one where it ends, hence lo or
      // hi for the same uv end.
      value = 2, noted = fwd ? lo : hi;
    } else if (has_edge && std::fabs(t - hi2) < 100 * e2) {
      value = 2, noted = fwd ? hi : lo;
    }
  }
  if (value == 2) {
    double A[3], B[3];
    if (eval_gco_curve(block, curve_id, 1, &noted, 0, A) != 0 ||
        eval_gco_curve(block, curve_id, 1, &tc, 0, B) != 0)
      return -1;
    // The cut-off piece must span at least 2.2 r in a straight line between its ends; with r =
    // 0.001 a piece of 0.002 is refused.
    value = dist3(A, B) >= 2.2 * r ? 1 : 0;
  }
  if (degenerate_surface_split_mode == 1 && c) {
    if (value == 1) return 1;
    // The piece toward the end of the 3D curve nearer tc; a forward use's start meets the
    // curve's start.
    const bool near_start = !has_edge || std::fabs(tc - lo) <= std::fabs(tc - hi);
    const bool fwd = f->direction[pos] > 0;
    // The short piece lies at the uv start when a forward use is cut near the curve's start or a
    // reversed use near its end.
    const bool to_uv_start = near_start == fwd;
    // The limit of 0.01 is converted by the unit factor: a factor of 2 gives 0.005. Factors too
    // small to divide by leave it at 0.01.
    const double dist =
        run_options.units_factor > 0.0001 ? 0.01 / run_options.units_factor : 0.01;
    const int deg = uv_piece_is_degenerate_on_surface(block, f->surfid, c, to_uv_start ? lo2 : t,
                                                      to_uv_start ? t : hi2, dist);
    if (deg < 0) return -1;
    if (deg == 1) return 1;
  }
  if (value == 1) return 1;
  if (!c) return 0;
  // No split: the ends move onto the split point.
  const bool at_start = std::fabs(t - lo2) <= std::fabs(t - hi2);
  const int end = at_start ? 0 : 1;
  // Within e2 of the end moving the control point is enough; farther in, the curve is trimmed
  // first, or its last stretch would be bent back to q.
  if (std::fabs(t - (at_start ? lo2 : hi2)) > e2) trim_uv_end(&f->edgecurve[pos], end, t);
  c = f->edgecurve[pos];
  set_pcurve_end_control_point(c, q, end);
  // The neighbour is sought cyclically inside the domain: with first = 4 and nd = 3, the use
  // before 4 is 6 and the use after 6 is 4.
  const int nb = at_start ? (pos > first ? pos - 1 : first + nd - 1)
                          : (pos < first + nd - 1 ? pos + 1 : first);
  gco::pcurve* g = f->edgecurve[nb];
  // In a loop of one use the neighbour is the curve itself, whose other end must not be moved.
  if (g && g != c) {
    const int nb_end = at_start ? 1 : 0;
    double glo = 0.0, ghi = 0.0;
    get_pcurve_extents(g, &glo, &ghi);
    const double en = 1e-6 * (ghi - glo);
    const double X[3] = {q[0], q[1], 0.0};
    double foot[3], tn = 0.0, dd = 0.0;
    if (pcurve_point_inversion(g, X, 0.01 * en, foot, &tn, &dd) == 0) {
      const double near_end = nb_end == 0 ? glo : ghi, far_end = nb_end == 0 ? ghi : glo;
      // The neighbour is trimmed when the foot of q lies clear of its near end but ten times
      // closer to it than to the far end. On 0..1 with near end 1, a foot at 0.95 trims, while one
      // at 0.8 does not and the end point alone moves.
      if (std::fabs(tn - near_end) > en && std::fabs(tn - near_end) < 0.1 * std::fabs(tn - far_end))
        trim_uv_end(&f->edgecurve[nb], nb_end, tn);
    }
    set_pcurve_end_control_point(f->edgecurve[nb], q, nb_end);
  }
  return 0;
}


// ---- Face assembly after the iso split -------------------------------------------------

namespace {

bool iso_diags() { return run_options.dev_debug == 1; }

// Vertex at the start (end 0) or the end (end 1) of use c of f: an edge's vertex by the
// use's direction, a lone vertex itself; 0 for a use without edge geometry.
int use_end_vertex(gco_block* block, const gco::face* f, int c, int end) {
  const int e = f->edgeptr[c];
  if (e < 0) return lone_vertex_id(e);
  if (e == 0) return 0;
  const gco::edge* E = record_of<gco::edge>(block, e, GCO_EDGE);
  if (E == nullptr) return 0;
  const bool fwd = f->direction[c] > 0;
  // A reversed use swaps the edge's vertices, so its end is vertid[0].
  return E->vertid[(end == 1) == fwd ? 1 : 0];
}

}  // namespace

// Finds where a loop that has reached the line at x re-enters the face: the nearest start on the
// same side, in the direction that keeps the face on the left. *next is left alone when there is
// none.
int find_next_iso_curve(double x, int side, const int* start_codes, const double* start_pos,
                        const int* sides, int n, int d, int* next) {
  // Side 1 of a u line and side 2 of a v line run towards larger positions, the other two towards
  // smaller ones. On side 1 with d = 1 and x = 0.3, starts at 0.1, 0.5 and 0.9 give -0.2, 0.2 and
  // 0.6, so 0.5 wins.
  const double f = (side == 1 && d == 1) || (side == 2 && d == 2) ? 1.0 : -1.0;
  int found = -1;
  double best = 1000000.0;
  for (int j = 0; j < n; ++j) {
    if (sides[j] != side || start_codes[j] != 1) continue;
    const double t = (start_pos[j] - x) * f;
    // A start exactly at x is not accepted, so no edge of zero length is laid.
    if (t > 0.0 && t < best) {
      best = t;
      found = j;
    }
  }
  if (found < 0) return -1;
  *next = found;
  return 0;
}

// Follows the loop from use s until it returns there, collecting the uses in order and counting in
// nedges the new edges needed along the line. A rectangle cut across gives three uses and one new
// edge on each side. used is raised as the uses are visited, and stays raised after a failure.
int trace_iso_split_loop(int s, const int* start_codes, const int* end_codes,
                         const double* start_pos, const double* end_pos, const int* sides,
                         int n, int d, int* used, std::vector<int>* list, int* nedges) {
  list->clear();
  if (s < 0 || s >= n) return -1;
  list->push_back(s);
  ++used[s];
  int k = 0;
  if (iso_diags()) progress_info("face %d start curve %d\n", sides[s], s);
  int c = s;
  // There are n uses, so a walk that has not come back to s after n steps will not close.
  for (int step = 0; step < n; ++step) {
    int x = -1;
    if (end_codes[c] <= 0) {
      x = -end_codes[c];
      if (iso_diags()) progress_info("next curve continuous %d\n", x);
      if (x >= n) break;
    } else {
      if (iso_diags())
        progress_info("new edge curve to boundary %d at param %f\n", end_codes[c], end_pos[c]);
      if (find_next_iso_curve(end_pos[c], sides[s], start_codes, start_pos, sides, n, d, &x) !=
          0) {
        progress_error("Error in split face assembly - unlinked gap in boundary\n");
        return -1;
      }
      ++k;
      if (iso_diags()) progress_info("next edge %d at %f\n", x, start_pos[x]);
    }
    // Tested after the count, so an edge on the line that leads back to s is included.
    if (x == s) {
      if (iso_diags()) progress_info("close loop\n");
      *nedges = k;
      return 0;
    }
    list->push_back(x);
    ++used[x];
    c = x;
  }
  progress_error("Error in split face assembly - face not closed\n");
  return -1;
}

// Gives one new face its own surface, cut at the line. Side 1 ends at a and side 2 begins there: a
// range of 0..10 cut at 4 gives 0..4 and 4..10. Surface types other than the three handled here
// are refused.
int copy_iso_split_surface(int side, int d, double a, gco_block* block, int* top, int surface_id,
                           int* copy_id, double shift[2], split_undo* undo) {
  gco_slot* ss = gco_slot_at(block, surface_id);
  if (ss == nullptr || ss->header == nullptr || ss->record == nullptr || (d != 1 && d != 2))
    return -1;
  double box[4];
  get_surface_param_box(block, surface_id, box);
  double u0 = box[0], u1 = box[2], v0 = box[1], v1 = box[3];
  if (d == 1) (side == 1 ? u1 : u0) = a;
  else (side == 1 ? v1 : v0) = a;
  const int type = ss->header->type;
  void* rec = nullptr;
  if (type == GCO_PSURFACE)
    rec = copy_partial_psurface(static_cast<gco::psurface*>(ss->record), u0, u1, v0, v1);
  else if (type == GCO_TCYLINDER) {
    auto* t = static_cast<gco::tcylinder*>(ss->record);
    rec = copy_tcylinder(&t);
  } else if (type == GCO_SREVOLUTION) {
    auto* r = static_cast<gco::srevolution*>(ss->record);
    rec = copy_srevolution(&r);
  } else {
    return -1;
  }
  const int id = *top;
  if (split_place_record(undo, id, type, ss->header->layer, rec, ss->id) != 0) return -1;
  *top = id + 1;
  const int r = d == 1 ? trim_surface_u_raw(block, id, u0, u1) : trim_surface_v_raw(block, id, v0, v1);
  if (r != 0) {
    progress_error("Error in trimming of split surface\n");
    return -1;
  }
  // Cut in this direction, the copy no longer meets itself there.
  if (type == GCO_PSURFACE) {
    auto* p = static_cast<gco::psurface*>(block->slots[id].record);
    (d == 1 ? p->uclosed : p->vclosed) = 0;
  }
  // The low corner of the copied range. Its coordinate in d is what the caller takes off the uv
  // curves of a psurface face: for side 2 of 0..10 cut at 4, u = 6 becomes 2.
  shift[0] = d == 1 ? u0 : box[0];
  shift[1] = d == 1 ? box[1] : v0;
  *copy_id = id;
  return 0;
}

// Takes the surface's curve at value, trims it between a and b and wraps it in an edge from v0 to
// v1. The curve and the edge take two ids from top, which is advanced after each, so ids already
// used are not handed out again if a later step fails.
int create_iso_surface_edge_curve(double a, double b, double value, int d, int surface_id,
                                  gco_block* block, int* edge_id, int* top, int nface, int v0,
                                  int v1, int f0, int f1, split_undo* undo) {
  int type = 0;
  void* curve = nullptr;
  if (get_surface_iso_curve(block, surface_id, d, value, 0, &type, &curve) != 0 ||
      curve == nullptr) {
    progress_error("Error in generation of surface edge curve\n");
    return -1;
  }
  const int layer = split_slot_layer(block, surface_id);
  const int cid = *top;
  if (split_place_record(undo, cid, type, layer, curve, 0) != 0) return -1;
  *top = cid + 1;
  if (set_curve_trim(block, cid, std::min(a, b), std::max(a, b)) != 0) {
    progress_error("Error in trim of surface edge curve\n");
    return -1;
  }
  // The trim needs its limits in ascending order, so the direction from a to b is restored here;
  // otherwise the curve would run from v1 to v0.
  if (a > b) reverse_curve(&block->slots[cid]);
  const int32_t faces[2] = {f0, f1}, verts[2] = {v0, v1};
  gco::edge* e = create_edge(2200, cid, nface, faces, verts);
  const int eid = *top;
  if (split_place_record(undo, eid, GCO_EDGE, layer, e, 1) != 0) return -1;
  *top = eid + 1;
  if (iso_diags()) progress_info("Create curve %d edge %d\n", cid, eid);
  // The vertices are recorded before their edge lists change, so that a rollback can restore them.
  split_undo_vertex(undo, v0);
  split_undo_vertex(undo, v1);
  // A closed edge is listed at its vertex once per end, as a split of it takes one of them.
  if (add_vertex_edge(block, v0, eid) != 0 || add_vertex_edge(block, v1, eid) != 0) return -1;
  *edge_id = eid;
  return 0;
}

// Adds one use along the line to a new face. The first face to need a stretch creates the edge and
// lists it in table; the face across the line runs the same stretch backwards and takes the listed
// edge as its second face.
int add_iso_split_edge(double a, double b, int va, int vb, double value, int d, gco::face* face,
                       int* index, int face_id, int surface_id, gco_block* block, int* top,
                       std::vector<split_edge_entry>* table, split_undo* undo) {
  const int i = *index;
  if (i < 0 || face == nullptr) return -1;
  gco::pcurve* uv = nullptr;
  if (d == 1) create_uv_line(value, a, value, b, &uv);
  else create_uv_line(a, value, b, value, &uv);
  if (uv == nullptr) return -1;
  // Stored before the edge is found or made, so after a failure the curve belongs to the face and
  // goes when the caller frees it.
  face->edgecurve[i] = uv;
  // The sense of a matching entry is opposite to that of this use. An entry from vertex 5 to 7
  // made with a = 0.2, b = 0.8 has sense 1; the use from 7 to 5 with a = 0.8, b = 0.2 looks for
  // from 5, to 7 and sense 1.
  const int want = b > a ? -1 : 1;
  for (auto& t : *table) {
    if (t.from_vertex != vb || t.to_vertex != va || t.sense != want) continue;
    gco::edge* e = record_of<gco::edge>(block, t.edge_id, GCO_EDGE);
    if (e == nullptr) continue;
    split_undo_edge(undo, t.edge_id);
    face->edgeptr[i] = t.edge_id;
    face->direction[i] = -1;
    e->faceid[1] = face_id;
    e->nface = 2;
    // Marks the entry as used up: an edge joins two faces here, so a third use must not find it.
    t.sense = 0;
    *index = i + 1;
    return 0;
  }
  int eid = 0;
  if (create_iso_surface_edge_curve(a, b, value, d, surface_id, block, &eid, top, 1, va, vb,
                                    face_id, -1, undo) != 0)
    return -1;
  face->edgeptr[i] = eid;
  face->direction[i] = 1;
  table->push_back({va, vb, b > a ? 1 : -1, eid, 1});
  *index = i + 1;
  return 0;
}

// Builds one new face from the loop through start: traces it, takes a slot, copies and cuts the
// surface, then copies the uses and lays an edge on the line wherever the loop leaves along it.
// With *entry 0 the face takes the original slot; otherwise it gets a new one and *entry returns
// its id.
int assemble_split_domain(gco_block* block, int face_id, int* top, int n, const int* sides,
                          const int* start_codes, const int* end_codes, const double* start_pos,
                          const double* end_pos, int d, double value, int start, int* used,
                          int* entry, const gco::face* old, std::vector<split_edge_entry>* table,
                          double shift[2], split_undo* undo) {
  std::vector<int> L;
  int k = 0;
  if (trace_iso_split_loop(start, start_codes, end_codes, start_pos, end_pos, sides, n, d, used,
                           &L, &k) != 0)
    return -1;
  const int m = (int)L.size();
  gco_slot* fs = gco_slot_at(block, face_id);
  const int surf = old->surfid;
  gco_slot* ss = gco_slot_at(block, surf);
  if (fs == nullptr || ss == nullptr) return -1;
  int fid = face_id;
  if (*entry != 0) {
    fid = *top;
    const int sid = fs->id >= 0 ? fs->id : ss->id;
    const int layer = split_slot_layer(block, face_id);
    // The record comes later; an empty face holds the slot meanwhile.
    if (split_place_record(undo, fid, GCO_FACE, layer, create_face(0), sid) != 0) return -1;
    *top = fid + 1;
    // Looked up again after the placement, so that no slot pointer from before it is used.
    fs = &block->slots[face_id];
    if (fs->attrs != nullptr) {
      block->slots[fid].attrs = copy_attributes(&fs->attrs);
      if (block->slots[fid].attrs == nullptr) return -1;
    }
    *entry = fid;
  }
  int copy = 0;
  if (copy_iso_split_surface(sides[start], d, value, block, top, surf, &copy, shift, undo) != 0)
    return -1;
  ss = &block->slots[surf];
  if (ss->attrs != nullptr) {
    block->slots[copy].attrs = copy_attributes(&ss->attrs);
    if (block->slots[copy].attrs == nullptr) return -1;
    // first starts at 0, so the attribute is removed from the copy when its first integer was
    // really read as 6. The original surface keeps its own.
    int at = -1, cnt = 1;
    int32_t first = 0;
    if (find_attr_by_code(block, copy, 200108, &at) == 0 &&
        (get_attr_ints(block, copy, at, &cnt, &first) == 0 || cnt >= 1) && first == 6)
      delete_attribute(block, copy, at);
  }
  // Room for the m old uses and the k new edges that the trace counted; the checks on idx below
  // hold the filling to that.
  gco::face* nf = create_face(2100, 0, copy, 1, m + k, old->dirn);
  if (nf == nullptr) return -1;
  auto give_up = [&]() {
    nf->nedges[0] = m + k;  // every use it has room for (unfilled ones hold no curve)
    free_face(&nf);
    return -1;
  };
  int idx = 0;
  for (int i = 0; i < m; ++i) {
    const int c = L[i];
    gco::pcurve* src = old->edgecurve[c];
    gco::pcurve* pc = src != nullptr ? copy_pcurve(&src) : nullptr;
    if (pc == nullptr) {
      progress_error("Error - Out of Memory in Assemble Split Domain\n");
      return give_up();
    }
    // The curve is not yet in the face, so it is freed here and not by give_up.
    if (idx >= m + k) {
      free_pcurve(&pc);
      return give_up();
    }
    nf->edgecurve[idx] = pc;
    nf->edgeptr[idx] = old->edgeptr[c];
    nf->direction[idx] = old->direction[c];
    ++idx;
    // Edges still name the original face. For the face that keeps that id nothing changes; for a
    // new one the reference moves to fid.
    if (old->edgeptr[c] > 0 && fid != face_id)
      if (auto* e = record_of<gco::edge>(block, old->edgeptr[c], GCO_EDGE)) {
        // One entry per use: a seam edge used twice by the face keeps the other for the
        // face that takes its other use.
        split_undo_edge(undo, old->edgeptr[c]);
        for (int j = 0; j < 2; ++j)
          if (e->faceid[j] == face_id) {
            e->faceid[j] = fid;
            break;
          }
      }
    // A code of 0 or less means the next use follows directly, with no edge on the line between
    // them.
    if (end_codes[c] <= 0) continue;
    const int x = L[(i + 1) % m];
    // A use without edge geometry takes the vertex of its neighbour in the loop.
    int va = use_end_vertex(block, old, c, 1);
    if (va == 0) va = use_end_vertex(block, old, L[(i + m - 1) % m], 1);
    int vb = use_end_vertex(block, old, x, 0);
    if (vb == 0) vb = use_end_vertex(block, old, L[(i + 2) % m], 0);
    if (va <= 0 || vb <= 0 || idx >= m + k) return give_up();
    // The new edge runs from where this use reaches the line to where the next use in the list
    // leaves it; after the last use that is the first one again.
    if (add_iso_split_edge(end_pos[c], start_pos[x], va, vb, value, d, nf, &idx, fid, surf,
                           block, top, table, undo) != 0)
      return give_up();
  }
  nf->nedges[0] = idx;
  gco_slot& slot = block->slots[fid];
  // For the first loop this frees the record in the original slot, while later loops still read
  // old. That is why old comes from the undo data and must not be the record in the slot.
  if (slot.record != nullptr) free_gco_data(block->slots, fid);
  slot.record = nf;
  return 0;
}

namespace {

// Shifts every uv curve of the face by -s in coordinate c (0 u, 1 v).
void shift_face_uv(gco::face* f, int c, double s) {
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i)
    if (gco::pcurve* pc = f->edgecurve[i]) {
      // Control points are stored relative to the origin, so one subtraction moves the whole
      // curve; the cached data no longer fits and is dropped.
      pc->origin[c] -= s;
      if (pc->cache != nullptr) free_pcurve_data(&pc->cache);
    }
}

// Whether any face of the block other than those listed still names the surface.
bool surface_named_elsewhere(gco_block* block, int surface_id) {
  // The new faces name their own copies by now, so a match means some other face still needs the
  // old surface.
  for (int id = 0; id < block->count; ++id) {
    const gco::face* f = record_of<gco::face>(block, id, GCO_FACE);
    if (f != nullptr && f->surfid == surface_id) return true;
  }
  return false;
}

}  // namespace

// Replaces the face by one face per loop formed at the line. Loops that meet the line are
// assembled one after another, then the remaining ones are handed out, the uv curves are shifted
// to the cut surfaces and the old surface is freed if unused. Until the commit a failure rolls
// everything back through the undo record.
int assemble_iso_split_faces(gco_block* block, int face_id, int* top, int n, const int* sides,
                             const int* start_codes, const int* end_codes,
                             const double* start_pos, const double* end_pos, int d, double a,
                             int* extra, int** ids) {
  if (extra != nullptr) *extra = 0;
  if (ids != nullptr) *ids = nullptr;
  const gco::face* f0 = record_of<gco::face>(block, face_id, GCO_FACE);
  if (f0 == nullptr || top == nullptr || extra == nullptr || ids == nullptr || sides == nullptr ||
      start_codes == nullptr || end_codes == nullptr || start_pos == nullptr ||
      end_pos == nullptr || (d != 1 && d != 2) || n < 1 || face_edge_use_count(f0) != n ||
      *top < block->count || gco_slot_at(block, f0->surfid) == nullptr)
    return -1;
  split_undo u;
  if (split_undo_begin(&u, block, face_id, *top) != 0) return -1;
  // The face as it was before the split. The loops read their uses from here, since the original
  // slot is refilled by the first one.
  const gco::face* F = u.old_face;
  const int surf = F->surfid;
  // Ids are counted in a local copy; *top is written on success and in fail, there too no lower
  // than the ids reached.
  int t = *top;
  std::vector<int> used(n, 0), faces, fsides;
  std::vector<std::array<double, 2>> shifts;
  std::vector<split_edge_entry> table;
  auto on_line = [&](int j) { return start_codes[j] > 0 || end_codes[j] > 0; };
  auto fail = [&]() {
    split_undo_rollback(&u);
    *top = std::max(t, u.top);
    return -1;
  };
  // A use on side 1 is preferred as the start, so the part on side 1 keeps the original face id
  // when it has a junction on the line.
  int start = -1;
  for (int j = 0; j < n && start < 0; ++j)
    if (on_line(j) && sides[j] == 1) start = j;
  for (int j = 0; j < n && start < 0; ++j)
    if (on_line(j)) start = j;
  int entry = 0;
  while (start >= 0 && (int)faces.size() < 2 * n) {
    // The callee overwrites this with the new id, so entry itself stays a plain flag: 0 for the
    // first loop, -1 for the later ones.
    int fid = entry;
    std::array<double, 2> sh = {0.0, 0.0};
    if (assemble_split_domain(block, face_id, &t, n, sides, start_codes, end_codes, start_pos,
                              end_pos, d, a, start, used.data(), &fid, F, &table, sh.data(),
                              &u) != 0)
      return fail();
    faces.push_back(entry == 0 ? face_id : fid);
    fsides.push_back(sides[start]);
    shifts.push_back(sh);
    start = -1;
    for (int j = 0; j < n && start < 0; ++j)
      if (used[j] == 0 && on_line(j)) start = j;
    entry = -1;
  }
  if (faces.empty()) {  // no curve reaches the line: the face stays whole
    split_undo_rollback(&u);
    return 0;
  }
  // Uses still unmarked lie on loops away from the line, such as holes. They must be placed before
  // the uv shift below, so that their curves are moved along with the rest.
  for (int j = 0; j < n; ++j)
    if (used[j] == 0 &&
        assemble_internal_domain(block, faces.data(), fsides.data(), (int)faces.size(), F, sides,
                                 used.data(), n, j, start_codes, end_codes) != 0)
      return fail();
  gco_slot* ss = gco_slot_at(block, surf);
  if (ss->header != nullptr && ss->header->type == GCO_PSURFACE)
    for (size_t i = 0; i < faces.size(); ++i)
      if (auto* nf = record_of<gco::face>(block, faces[i], GCO_FACE))
        shift_face_uv(nf, d - 1, shifts[i][d - 1]);
  // Surfaces may be shared: the old one goes only when no face names it any more.
  if (!surface_named_elsewhere(block, surf)) {
    free_gco_data(block->slots, surf);
    ss = &block->slots[surf];
    ss->record = nullptr;
    ss->id = -1;
    if (ss->header != nullptr) ss->header->type = 0;
  }
  // F belongs to the undo data, so nothing after this point reads it.
  split_undo_commit(&u);
  if (iso_diags()) {
    progress_info("Create %d faces orig %d", (int)faces.size(), faces[0]);
    for (size_t i = 1; i < faces.size(); ++i) progress_info(" %d", faces[i]);
    progress_info(" \n");
  }
  *extra = (int)faces.size() - 1;
  if (*extra > 0) {
    *ids = new int[(size_t)*extra];
    // The first face is left out, as it keeps the original id: faces 12, 40, 41 give *extra = 2
    // and the ids 40 and 41.
    for (int i = 0; i < *extra; ++i) (*ids)[i] = faces[i + 1];
  }
  *top = std::max(t, u.top);
  return 0;
}
