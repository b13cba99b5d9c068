/*
 * Shifts the uv curves of a face's loops by whole periods so that they lie together in one turn of
 * a closed surface. order_cyclic_closed_domains takes loop 0 as the reference and brings the
 * others into its box, but hands the face to order_wrapping_loops as soon as a loop's winding is
 * not zero. That function finds the two loops around the surface, decides from their running
 * direction which is the low one, and then fits the rest between them. Both address a loop's edge
 * uses through the running sums of loop_starts.
 */
#include "jt/geometry/loop_order.h"

#include <cfloat>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/faces/face_boundary.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "geometry/surfaces/surface_range.h"

namespace {

struct closure {
  int uc = 0, vc = 0, ud = 0, vd = 0;
  double box[4] = {0, 0, 0, 0};    // as check_surface_closed gives it
  double range[4] = {0, 0, 0, 0};  // umin, vmin, umax, vmax
};

// 0, 1 closed in neither direction, -1 failure.
int surface_closure(gco_block* block, const gco::face* f, closure* c) {
  if (check_surface_closed(block, f->surfid, &c->uc, &c->vc, c->box) != 0) return -1;
  if (!c->uc && !c->vc) return 1;
  get_surface_range(block, f->surfid, &c->ud, &c->vd, c->range);
  return 0;
}

// First edge use of each loop, and past the last.
std::vector<int> loop_starts(const gco::face* f) {
  // One entry more than there are loops, so s[i + 1] is a valid end for the last loop too: edge
  // counts {4, 3} give {0, 4, 7}.
  std::vector<int> s(f->ndom + 1, 0);
  for (int i = 0; i < f->ndom; ++i) s[i + 1] = s[i] + f->nedges[i];
  return s;
}

// The shift goes into the origin and leaves the control points alone. The cached data belongs to
// the old position, so it has to go with each move.
void move_loop(gco::face* f, int first, int count, int dir, double by) {
  for (int k = first; k < first + count; ++k) {
    gco::pcurve* pc = f->edgecurve[k];
    if (!pc) continue;
    pc->origin[dir] += by;
    free_pcurve_data(&pc->cache);
  }
}

// Looks at the first edge use only; a null curve further on is skipped by move_loop and
// widen_box_by_pcurve.
bool has_curves(const gco::face* f) {
  return f->ndom > 0 && f->nedges && f->edgecurve && face_edge_use_count(f) > 0 && f->edgecurve[0];
}

// Negative counts and a missing edge count array are refused here, because loop_starts sizes its
// vector from ndom and reads nedges unchecked.
gco::face* face_of(gco_block* block, int face_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (f && (f->ndom < 0 || (f->ndom > 0 && !f->nedges) || face_edge_use_count(f) < 0)) return nullptr;
  return f;
}

// The curve's start (first control point) or end (last) plus origin, in direction dir.
double curve_end(const gco::pcurve* pc, bool last, int dir) {
  // Control points are stored four doubles apart, the coordinates first, so dir 0 is u and dir 1
  // is v.
  const int i = last ? pc->npoints - 1 : 0;
  return pc->points[4 * i + dir] + pc->origin[dir];
}

}  // namespace

void init_empty_box(double box[6]) {
  for (int k = 0; k < 3; ++k) {
    box[k] = DBL_MAX;
    box[k + 3] = -DBL_MAX;
  }
}

void widen_box_by_pcurve(const gco::pcurve* pc, double box[6]) {
  if (!pc || !pc->points) return;
  for (int i = 0; i < pc->npoints; ++i)
    for (int k = 0; k < 3; ++k) {
      const double x = pc->points[4 * i + k] + pc->origin[k];
      if (x < box[k]) box[k] = x;
      if (x > box[k + 3]) box[k + 3] = x;
    }
}

int order_cyclic_closed_domains(gco_block* block, int face_id) {
  gco::face* f = face_of(block, face_id);
  if (!f) return -1;
  closure c;
  const int r = surface_closure(block, f, &c);
  if (r != 0) return r < 0 ? -1 : 0;
  if (!has_curves(f)) return 0;
  // A negative winding, which is a failure, also takes this way out: order_wrapping_loops asks
  // again and returns -1 for it.
  for (int i = 0; i < f->ndom; ++i)
    if (face_loop_winding(f, i, c.uc, c.vc, c.ud, c.vd, c.box) != 0) return order_wrapping_loops(block, face_id);
  double period[2] = {0, 0};
  const int closed[2] = {c.uc, c.vc};
  for (int d = 0; d < 2; ++d) {
    if (!closed[d]) continue;
    period[d] = c.range[d + 2] - c.range[d];
    if (period[d] < 0.001) return -1;
  }
  double ref[4];
  if (get_face_loop_uv_box(f, 0, ref) != 0) return -1;
  const std::vector<int> start = loop_starts(f);
  for (int i = 1; i < f->ndom; ++i) {
    double b[4];
    if (get_face_loop_uv_box(f, i, b) != 0) return -1;
    for (int d = 0; d < 2; ++d) {
      if (!closed[d]) continue;
      const double P = period[d];
      const double lo = b[d], hi = b[d + 2], rlo = ref[d], rhi = ref[d + 2];
      // Strict on both sides: a loop that would touch the reference box after its move is left
      // where it is.
      auto inside = [&](double x) { return x > rlo && x < rhi; };
      if (lo > rhi) {
        // The smallest number of whole turns that brings lo below rhi. With period 10, reference
        // 0..9 and loop 21..22, 12 / 10 truncates to 1, plus 1 gives 2 turns, and the loop lands
        // at 1..2.
        const double s = (static_cast<int>((lo - rhi) / P) + 1) * P;
        if (inside(lo - s) && inside(hi - s)) move_loop(f, start[i], f->nedges[i], d, -s);
      } else if (rlo > hi) {
        const double s = (static_cast<int>((rlo - hi) / P) + 1) * P;
        if (inside(lo + s) && inside(hi + s)) move_loop(f, start[i], f->nedges[i], d, s);
      }
    }
  }
  return 0;
}

int order_wrapping_loops(gco_block* block, int face_id) {
  gco::face* f = face_of(block, face_id);
  if (!f) return -1;
  closure c;
  const int r = surface_closure(block, f, &c);
  if (r != 0) return r < 0 ? -1 : 0;
  if (!has_curves(f)) return 0;
  const int n = f->ndom;
  const std::vector<int> start = loop_starts(f);
  std::vector<int> wind(n, 0);
  std::vector<bool> up(n, true);
  std::vector<std::vector<double>> box(n, std::vector<double>(6));
  bool any = false;
  for (int i = 0; i < n; ++i) {
    wind[i] = face_loop_winding(f, i, c.uc, c.vc, c.ud, c.vd, c.box);
    if (wind[i] < 0) return -1;
    any = any || wind[i] != 0;
  }
  if (!any) return 0;
  std::vector<int> round_u, round_v;
  for (int i = 0; i < n; ++i) {
    init_empty_box(box[i].data());
    for (int k = start[i]; k < start[i + 1]; ++k) widen_box_by_pcurve(f->edgecurve[k], box[i].data());
    if (!wind[i]) continue;
    const gco::pcurve* first = f->edgecurve[start[i]];
    const gco::pcurve* last = f->edgecurve[start[i + 1] - 1];
    if (!first || !last || !first->points || !last->points || first->npoints < 1 || last->npoints < 1)
      return -1;
    const int dir = wind[i] == 1 ? 0 : 1;
    // Compares the start of the first edge use with the end of the last; equal values count as
    // running up.
    up[i] = !(curve_end(first, false, dir) > curve_end(last, true, dir));
    (wind[i] == 1 ? round_u : round_v).push_back(i);
  }
  if (!round_u.empty() && !round_v.empty()) return -1;
  const std::vector<int>& pair = round_u.empty() ? round_v : round_u;
  // With one such loop, or three and more, there is no low and high pair to order, and the face
  // stays as it is.
  if (pair.size() != 2) return 0;
  if (up[pair[0]] == up[pair[1]]) return -1;
  const bool around_u = !round_u.empty();
  const int d = around_u ? 1 : 0;  // the ordering coordinate
  const int upward = up[pair[0]] ? pair[0] : pair[1];
  const int downward = up[pair[0]] ? pair[1] : pair[0];
  // This fits a face lying to the left of its loops: left of a loop running up in u is higher v,
  // so it is the low one, while left of a loop running up in v is lower u, so it is the high one.
  const int L = around_u ? upward : downward;
  const int H = around_u ? downward : upward;
  // Zero when the surface is not closed across the loops, as on a cylinder closed in u alone.
  // Neither order test below can then hold, and nothing is moved.
  const double P = (d == 0 ? c.uc : c.vc) ? c.range[d + 2] - c.range[d] : 0.0;
  auto mn = [&](int i) { return box[i][d]; };
  auto mx = [&](int i) { return box[i][d + 3]; };
  // The stored box moves with the curves, so mn and mx stay true for the steps that follow.
  auto shift = [&](int i, double by) {
    move_loop(f, start[i], f->nedges[i], d, by);
    box[i][d] += by;
    box[i][d + 3] += by;
  };
  bool in_order = mn(H) > mx(L) && mn(L) > mx(H) - P;
  // H lies below L but one period up would clear it: with P 10, L at 8 and H at 2, H goes to 12.
  if (!in_order && mx(H) < mn(L) && mx(L) < mn(H) + P) {
    shift(H, P);
    in_order = true;
  }
  if (!in_order || n <= 2 || P <= 0) return 0;
  for (int g = 0; g < n; ++g) {
    if (g == L || g == H) continue;
    if (mn(g) > mx(L) && mn(H) > mx(g)) continue;
    if (mn(g) < mn(L)) {
      // With P 10, L at 8, H at 12 and a hole at 0.5..1, 1 + 7.5 / 10 truncates to one turn,
      // giving 10.5..11. A hole that would not fit strictly between the two is not moved.
      const double s = static_cast<int>(1 + (mn(L) - mn(g)) / P) * P;
      if (mx(L) < mn(g) + s && mn(H) > mx(g) + s) shift(g, s);
    } else if (mx(g) > mx(H)) {
      const int k = static_cast<int>(1 + (mx(g) - mx(H)) / P);
      if (mn(H) > mx(g) - k * P && mx(L) < mn(g) - k * P) shift(g, -k * P);
    }
  }
  return 0;
}
