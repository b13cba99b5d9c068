/*
 * Prepares an edge's curve for division and cuts the edge into pieces at the knots where the curve
 * is only C0. The main routine bakes in the trim to the vertices, works on a list of distinct
 * knots to merge tiny spans and lower smooth knots, then calls the splitter for each C0 knot that
 * is left and once more if the remaining piece is closed. The list must be kept in step with the
 * stored knots, or rebuilt, after every change to them. The end span trimming stands apart and
 * works on a bare curve.
 */
#include "brep/prep/edge_c0_division.h"

#include <cmath>
#include <vector>

#include "brep/check/pole_seam_split.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"

namespace {

// Parallel arrays: mults[i] is how often values[i] is stored, so the multiplicities add up to the
// stored knot count. Both are empty when the curve has no knots.
struct distinct {
  std::vector<double> values;
  std::vector<int> mults;
};

distinct distinct_knots(const gco::pcurve* pc) {
  distinct d;
  const int n = pcurve_knot_count(pc->degree, pc->npoints);
  if (!pc->knots || n < 1) return d;
  int count = 0;
  double* v = nullptr;
  int* m = nullptr;
  unique_knots(pc->knots, n, &count, &v, &m);
  d.values.assign(v, v + count);
  d.mults.assign(m, m + count);
  // The two arrays come from unique_knots and are released here once the vectors hold their
  // contents.
  delete[] v;
  delete[] m;
  return d;
}

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Index of the first stored knot (and of the control point) of distinct knot i.
int first_index(const distinct& d, size_t i) {
  // End knots are stored p times, not p + 1, so the same index serves knots and points. For a
  // cubic with multiplicities {3, 1, 3}, distinct knot 2 starts at stored knot 4, and point 4 is
  // the curve's last point.
  int at = 0;
  for (size_t j = 0; j < i; ++j) at += d.mults[j];
  return at;
}

// Takes `count` control points out from index `at`, and `count` knots from index `k_at`.
void drop_points_and_knots(gco::pcurve* pc, int at, int k_at, int count) {
  // The knot count depends on npoints, so it is taken before npoints drops. Points and knots lose
  // the same number, which keeps the two counts matched; the arrays themselves are not
  // reallocated.
  const int nk = pcurve_knot_count(pc->degree, pc->npoints);
  for (int i = at; i + count < pc->npoints; ++i)
    for (int c = 0; c < 4; ++c) pc->points[4 * i + c] = pc->points[4 * (i + count) + c];
  for (int i = k_at; i + count < nk; ++i) pc->knots[i] = pc->knots[i + count];
  pc->npoints = static_cast<int16_t>(pc->npoints - count);
  free_pcurve_data(&pc->cache);
}

// Removes the spans of almost no parameter length between two knots of multiplicity p.
void remove_tiny_spans(gco::pcurve* pc, distinct* d, int* changed) {
  const int p = pc->degree;
  if (d->values.size() < 2) return;
  // The limit is relative to the whole range: a range of 2 gives 1e-5. The end values survive each
  // removal below, so the limit stays right throughout.
  const double T = 5e-6 * (d->values.back() - d->values.front());
  size_t i = 0;
  while (i + 1 < d->values.size()) {
    // The index does not advance after a removal, so a merged knot is compared with its new
    // neighbour too. With two distinct knots left, the span is the whole range and cannot fall
    // below T.
    if (d->mults[i] != p || d->mults[i + 1] != p || d->values[i + 1] - d->values[i] >= T) {
      ++i;
      continue;
    }
    *changed = 1;
    const size_t last = d->values.size() - 1;
    const int at = first_index(*d, i);
    if (i == 0) {
      // The first point stays; the span's other p points and the second knot go.
      drop_points_and_knots(pc, 1, at + p, p);
      d->values.erase(d->values.begin() + 1);
      d->mults.erase(d->mults.begin() + 1);
    } else if (i + 1 == last) {
      const int n = pc->npoints;
      // The last point stays and the p points before it go. With p 3 and 7 points, points 3 to 5
      // are taken out and point 6 closes the curve.
      drop_points_and_knots(pc, n - 1 - p, at, p);
      d->values.erase(d->values.begin() + static_cast<long>(i));
      d->mults.erase(d->mults.begin() + static_cast<long>(i));
    } else {
      // One knot of multiplicity p at the pair's mean, joined at the mean of the span's end
      // points; the points and knots on either side stay as they were.
      const double mean = 0.5 * (d->values[i] + d->values[i + 1]);
      double* P = pc->points + 4 * at;
      const double* Q = pc->points + 4 * (at + p);
      for (int c = 0; c < 4; ++c) P[c] = 0.5 * (P[c] + Q[c]);
      for (int k = 0; k < p; ++k) pc->knots[at + k] = mean;
      drop_points_and_knots(pc, at + 1, at + p, p);
      d->values[i] = mean;
      d->values.erase(d->values.begin() + static_cast<long>(i) + 1);
      d->mults.erase(d->mults.begin() + static_cast<long>(i) + 1);
    }
  }
}

// Split value of a closed curve: the mean of the first two distinct knots when there are at
// most two, else the interior knot nearest the middle by (last - k)(k - first).
double closed_split_value(const distinct& d) {
  if (d.values.size() <= 2) return d.values.size() == 2 ? 0.5 * (d.values[0] + d.values[1]) : 0.0;
  const double a = d.values.front(), b = d.values.back();
  size_t best = 1;
  for (size_t i = 2; i + 1 < d.values.size(); ++i)
    if ((b - d.values[i]) * (d.values[i] - a) > (b - d.values[best]) * (d.values[best] - a)) best = i;
  return d.values[best];
}

// The uses of the edge in the face's loops: list positions and their domains.
void edge_uses(const gco::face* f, int edge_id, std::vector<int>* pos, std::vector<int>* dom) {
  // The position counts on through all loops, so it indexes edgeptr and edgecurve directly, and
  // positions come out in ascending order.
  int at = 0;
  for (int d = 0; d < f->ndom; ++d)
    for (int i = 0; i < f->nedges[d]; ++i, ++at)
      if (f->edgeptr[at] == edge_id) pos->push_back(at), dom->push_back(d);
}

// Cuts a copy to [a, b] and leaves the source alone. On success the caller owns *out; on failure
// the copy is freed and *out is not set.
int pcurve_trimmed_copy(gco::pcurve* src, double a, double b, gco::pcurve** out) {
  gco::pcurve* c = copy_pcurve(&src);
  if (!c) return -1;
  c->trim_flag = 1;
  c->extents[0] = a;
  c->extents[1] = b;
  free_pcurve_data(&c->cache);
  if (trim_pcurve_to_extents2(&c) != 0) {
    free_pcurve(&c);
    return -1;
  }
  *out = c;
  return 0;
}

}  // namespace

int trim_short_end_spans(gco::pcurve* pc, double L) {
  if (!pc || trim_pcurve_to_extents2(&pc) != 0) return -1;
  const int p = pc->degree, n = pc->npoints;
  if (n <= p + 1) return 0;
  double ends[6];
  if (get_pcurve_end_points(pc, ends) != 0) return -1;
  const double* k = pc->knots;
  // The end of the first span, the start of the last, and the middles of both. For the cubic knots
  // {0, 0, 0, 1, 2, 2, 2} with 5 points these are 1, 1, 0.5 and 1.5. They are copies, so the
  // second side does not read knots that the first cut has changed.
  const double t[4] = {k[p], k[n - 2], 0.5 * (k[0] + k[p]), 0.5 * (k[n - 2] + k[n - 1])};
  double pts[12];
  if (eval_pcurve_points(pc, 4, t, 0, pts) != 0) return -1;
  for (int side = 0; side < 2; ++side) {
    const double* P = ends + 3 * side;
    // The middle is tested as well as the far end, because a span that bulges out and comes back
    // near its start is not short.
    if (!(dist3(P, pts + 3 * side) < L && dist3(P, pts + 6 + 3 * side) < L)) continue;
    const int16_t flag = pc->trim_flag;
    double was[2];
    get_pcurve_extents(pc, &was[0], &was[1]);
    pc->trim_flag = 1;
    pc->extents[0] = was[0];
    pc->extents[1] = was[1];
    pc->extents[side] = t[side];
    if (trim_pcurve_to_extents2(&pc) != 0) {
      pc->trim_flag = flag;
      pc->extents[0] = was[0];
      pc->extents[1] = was[1];
      trim_pcurve_to_extents2(&pc);
    }
  }
  return 0;
}

void remove_smooth_c0_knots(gco::pcurve* pc, double tol) {
  if (!pc || pc->degree < 2 || !pc->points || !pc->knots) return;
  const int p = pc->degree;
  distinct d = distinct_knots(pc);
  for (size_t i = 1; i + 1 < d.values.size(); ++i) {
    if (d.mults[i] != p) continue;
    const int at = first_index(d, i);
    if (at < 1 || at + 1 >= pc->npoints) continue;
    const double* Pp = pc->points + 4 * (at - 1);
    const double* P = pc->points + 4 * at;
    const double* Pn = pc->points + 4 * (at + 1);
    const double a = dist3(P, Pp), b = dist3(Pn, P);
    // A leg of zero length gives no ratio, and M below divides by it.
    if (a == 0.0) continue;
    // For points at 0, 1 and 3 on a line the legs are 1 and 2, J is 1/3, and the chord point 3 *
    // 1/3 falls on the middle point, so D is zero and the knot can be lowered.
    const double J = a / (a + b);
    double D[3];
    for (int c = 0; c < 3; ++c) D[c] = (Pn[c] - Pp[c]) * J - (P[c] - Pp[c]);
    if (!(std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]) < tol)) continue;
    if (pc->rational && !(std::fabs((Pn[3] - Pp[3]) * J - (P[3] - Pp[3])) < 1e-8)) continue;
    const double k = d.values[i];
    // With legs 1 and 2 and both spans of length 1, M is 2: the following span is stretched to 2,
    // so the spans stand in the ratio of the legs.
    const double M = (b / a) * (k - d.values[i - 1]) / (d.values[i + 1] - k);
    // The knot loses one copy; the knots after it are rescaled so the legs' parameter
    // lengths keep the ratio of the legs.
    drop_points_and_knots(pc, at, at, 1);
    const int nk = pcurve_knot_count(pc->degree, pc->npoints);
    // One copy is gone, so p - 1 copies remain from index at, and the first knot after them is at
    // + p - 1.
    for (int j = at + p - 1; j < nk; ++j) pc->knots[j] = k + (pc->knots[j] - k) * M;
    for (int e = 0; e < 2; ++e)
      if (pc->extents[e] > k) pc->extents[e] = k + (pc->extents[e] - k) * M;
    // The list follows the rescaled knots, and the lowered multiplicity keeps first_index right
    // for the knots still to come.
    for (size_t j = i + 1; j < d.values.size(); ++j) d.values[j] = k + (d.values[j] - k) * M;
    --d.mults[i];
  }
}

int split_edge_at_param(gco_block* block, int edge_id, double s) {
  gco::edge* e = gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
  if (!e) return -1;
  const int curve_id = e->curvid;
  gco::pcurve* C = gco_record_of<gco::pcurve>(block, curve_id, GCO_PCURVE);
  if (!C) return -1;
  double r0, r1;
  get_pcurve_extents(C, &r0, &r1);
  gco::pcurve *before = nullptr, *after = nullptr;
  if (pcurve_trimmed_copy(C, r0, s, &before) != 0) return -1;
  if (pcurve_trimmed_copy(C, s, r1, &after) != 0) {
    free_pcurve(&before);
    return -1;
  }
  double X[3];
  // Control points are stored relative to the origin, and the first one is the start of the curve
  // after the cut, which gives the new vertex its position.
  for (int c = 0; c < 3; ++c) X[c] = after->origin[c] + after->points[c];

  // Every use's uv parameter is settled before anything is cut.
  struct use_split {
    int face, domain, pos;
    double t;
  };
  std::vector<use_split> splits;
  for (int k = 0; k < 2 && k < e->nface; ++k) {
    const int fid = e->faceid[k];
    if (fid < 0) continue;
    const gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
    std::vector<int> pos, dom;
    if (f) edge_uses(f, edge_id, &pos, &dom);
    // An edge that names the same face twice has two uses there; the second face entry takes the
    // second use.
    const size_t which = (k == 1 && e->faceid[0] == fid) ? 1 : 0;
    bool ok = f && pos.size() > which && f->edgecurve[pos[which]];
    double t = 0.0;
    if (ok) ok = eval_face_edge_points(block, f->surfid, f->edgecurve[pos[which]], X, &t) == 0;
    if (ok) {
      double g, h;
      get_pcurve_extents(f->edgecurve[pos[which]], &g, &h);
      // A parameter that lands almost on an end of the uv curve is moved inside, so that neither
      // part is empty. For a range of 0 to 2, m is 2e-6 and a t of 0 becomes 2e-4.
      const double m = 1e-6 * (h - g);
      if (t - g < m) t = g + 100 * m;
      else if (h - t < m) t = h - 100 * m;
      ok = check_face_edge_uv_split(block, fid, pos[which], t) == 0;
    }
    if (!ok) {
      free_pcurve(&before);
      free_pcurve(&after);
      return -1;
    }
    splits.push_back({fid, dom[which], pos[which], t});
  }
  if (splits.size() == 2 && splits[1].face == splits[0].face && splits[1].pos > splits[0].pos)
    ++splits[1].pos;  // the first split inserts a use before it

  // The three new slots are N for the curve, N + 1 for the vertex and N + 2 for the edge. Growing
  // comes before the slot references below are taken, since it can move the slots.
  const int N = block->count;
  if (block->capacity < N + 3 && grow_gco_block(block, N + 3 - block->capacity) != 0) {
    free_pcurve(&before);
    free_pcurve(&after);
    return -1;
  }
  gco_slot& src = block->slots[curve_id];
  gco_slot& dst = block->slots[N];
  entity_header* h = src.header ? copy_entity_header(&src.header) : nullptr;
  if (src.header && !h) {
    free_pcurve(&before);
    free_pcurve(&after);
    return -1;
  }
  dst = gco_slot{};
  dst.id = src.id;
  dst.header = h;
  dst.record = after;
  block->slots[N + 1] = gco_slot{};
  block->slots[N + 2] = gco_slot{};
  // The count is raised first so that the new ids are within range for create_split_edge; a
  // failure there sets it back to N.
  block->count = N + 3;
  if (create_split_edge(block, edge_id, N, X, N + 2, N + 1) != 0) {
    if (dst.header) free_entity_header(&dst.header);
    free_pcurve(&after);
    dst = gco_slot{};
    block->count = N;
    free_pcurve(&before);
    return -1;
  }
  // The old curve is replaced only once the new edge exists, so every failure up to here leaves
  // the edge with its whole curve. The uv splits that follow are not rolled back.
  gco::pcurve* old = static_cast<gco::pcurve*>(block->slots[curve_id].record);
  block->slots[curve_id].record = before;
  free_pcurve(&old);
  for (const use_split& u : splits)
    if (split_face_edge_uv(block, u.face, u.domain, u.pos, u.t, N + 2) != 0) return -1;
  return 0;
}

int divide_edge_curve_at_c0(gco_block* block, int edge_id, int* changed) {
  gco::edge* e = gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
  if (!e) return -1;
  const int curve_id = e->curvid;
  gco::pcurve* C = gco_record_of<gco::pcurve>(block, curve_id, GCO_PCURVE);
  if (!C || !C->knots || !C->points) return -1;
  const int p = C->degree;
  distinct d = distinct_knots(C);
  auto c0_count = [&]() {
    int z = 0;
    for (size_t i = 1; i + 1 < d.values.size(); ++i) z += d.mults[i] == p ? 1 : 0;
    return z;
  };
  // Without an interior C0 knot the vertex trim and the knot clean-up are skipped: an open curve
  // is left as it is, and a closed one is divided once.
  if (c0_count() == 0) {
    int closed = 0;
    double range[2];
    check_pcurve_closed(C, &closed, range);
    if (!closed) return 0;
    *changed = 1;
    return split_edge_at_param(block, edge_id, closed_split_value(d)) == 0 ? 0 : -1;
  }
  const int16_t old_flag = C->trim_flag;
  const double old_extents[2] = {C->extents[0], C->extents[1]};
  // Equal vertex ids mean a closed edge, where both ends would project to one point and give no
  // range.
  if (e->vertid[0] != e->vertid[1]) {
    const gco::vertex* v0 = gco_record_of<gco::vertex>(block, e->vertid[0], GCO_VERTEX);
    const gco::vertex* v1 = gco_record_of<gco::vertex>(block, e->vertid[1], GCO_VERTEX);
    if (!v0 || !v1) return -1;
    double foot[3], p0, p1, dist;
    if (project_point_to_pcurve(C, v0->org, foot, &p0, &dist) != 0) return -1;
    if (project_point_to_pcurve(C, v1->org, foot, &p1, &dist) != 0) return -1;
    double s0, s1;
    get_pcurve_extents(C, &s0, &s1);
    if (p0 > s0 || p1 < s1) {
      *changed = 1;
      C->trim_flag = 1;
      C->extents[0] = p0;
      C->extents[1] = p1;
    }
  }
  if (C->trim_flag) {
    *changed = 1;
    if (trim_pcurve_to_extents(&C) != 0) {
      // A failed trim leaves the curve as it was; so do its extents.
      C->trim_flag = old_flag;
      C->extents[0] = old_extents[0];
      C->extents[1] = old_extents[1];
      return -1;
    }
    d = distinct_knots(C);
  }
  remove_tiny_spans(C, &d, changed);
  // Each lowered knot takes one control point with it, so a changed point count shows that the
  // knots have changed and the list must be rebuilt.
  const int points_before = C->npoints;
  remove_smooth_c0_knots(C, ps_bridge_options.pstolmodel >= 1 && ps_bridge_options.pstolmodel <= 99
                                ? 1e-4
                                : 1e-8);
  if (C->npoints != points_before) {
    d = distinct_knots(C);
    *changed = 1;
    const int nk = pcurve_knot_count(C->degree, C->npoints);
    C->extents[0] = C->knots[0];
    C->extents[1] = C->knots[nk - 1];
  }
  std::vector<double> c0;
  for (size_t i = 1; i + 1 < d.values.size(); ++i)
    if (d.mults[i] == p) c0.push_back(d.values[i]);
  // The edge keeps the part before each cut, so cutting from the last knot back leaves the smaller
  // values on it. For 1, 2 and 3 the cut at 3 comes first, and 2 and 1 still lie on what remains.
  for (size_t i = c0.size(); i-- > 0;) {
    *changed = 1;
    if (split_edge_at_param(block, edge_id, c0[i]) != 0) return -1;
  }
  // Each split puts a new record in the curve's slot and frees the old one, so the pointer must be
  // fetched again.
  C = gco_record_of<gco::pcurve>(block, curve_id, GCO_PCURVE);
  if (!C) return -1;
  int closed = 0;
  double range[2];
  check_pcurve_closed(C, &closed, range);
  if (closed) {
    double s = closed_split_value(d);
    const double w = range[1] - range[0];
    // The knot list still describes the curve before the cuts, so the value may lie outside this
    // piece. On a piece from 0 to 1, a value of 2 is past 0.75 and is replaced by 0.5.
    if (s - range[0] < 0.25 * w || s - range[0] > 0.75 * w) s = 0.5 * (range[0] + range[1]);
    *changed = 1;
    if (split_edge_at_param(block, edge_id, s) != 0) return -1;
  }
  return 0;
}
