/*
 * Splits a point where more than three facet planes meet into several points, so that each facet
 * can pass through points on its own plane. The facets around the point are linked into a ring by
 * shared edges, then retired one at a time; each retired facet leaves a position where its two
 * neighbours start a new common edge. When three remain, they meet in one point or are joined by a
 * new triangle. The positions then become points, and the facet loops and the point and facet
 * records are rewritten to use them. These steps edit the mesh and work records directly, so the
 * public entry keeps copies and restores them on failure.
 */
#include "parasolid/builder/fsol_point_split.h"

#include <algorithm>
#include <cmath>

#include "framework/run_log.h"
#include "parasolid/builder/fsol_massage_pass.h"

namespace {

double dist(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// A retired facet has its position V settled and is out of the ring; an active one gets a new V
// each round.
enum life { active, retired };

// Records that a facet's loop passes through the V of another facet, or its own. orient is -1 on
// the side of the facet's previous point, +1 on the side of its next point and 0 in between.
struct link {
  int facet;  // local index of the retired (or final) facet
  int orient;
};

// Adds f once; off has one entry per entry of facets, so both lists must grow together.
void add_facet_to_point(fsol_massage_work* w, int q, int f) {
  auto& l = w->pts[q].facets;
  if (std::find(l.begin(), l.end(), f) == l.end()) {
    l.push_back(f);
    w->pts[q].off.push_back(0);
  }
}

// Replaces p's one occurrence in facet f's mesh loop and record list by seq, then drops
// cyclic repeats in that loop. false when p is not in the facet.
bool splice(fsol_massage_work* w, int f, int p, const std::vector<int>& seq) {
  // loops is flat: each loop is its point count followed by its indexes, so {3, a, b, c} is one
  // triangle and the next loop starts 1 + n further on.
  fsol_mesh_facet& fc = w->mesh->facets[f];
  size_t at = 0;
  bool found = false;
  for (int l = 0; l < mesh_loop_count(fc) && at < fc.loops.size() && !found; ++l) {
    const int n = fc.loops[at];
    for (int j = 0; j < n; ++j) {
      if (fc.loops[at + 1 + j] != p) continue;
      std::vector<int> loop(fc.loops.begin() + static_cast<long>(at + 1),
                            fc.loops.begin() + static_cast<long>(at + 1 + n));
      loop.erase(loop.begin() + j);
      loop.insert(loop.begin() + j, seq.begin(), seq.end());
      // The predecessor of the first entry is the last one, so a repeat across the loop's end goes
      // too. The index stays put after an erase because the next entry has moved into its place.
      for (size_t q = 0; q < loop.size() && loop.size() > 1;) {
        const int pred = q == 0 ? loop.back() : loop[q - 1];
        if (loop[q] == pred) loop.erase(loop.begin() + static_cast<long>(q));
        else ++q;
      }
      fc.loops.erase(fc.loops.begin() + static_cast<long>(at),
                     fc.loops.begin() + static_cast<long>(at + 1 + n));
      // The count is written after the repeats are gone, so it matches what is stored.
      loop.insert(loop.begin(), static_cast<int>(loop.size()));
      fc.loops.insert(fc.loops.begin() + static_cast<long>(at), loop.begin(), loop.end());
      found = true;
      break;
    }
    if (!found) at += 1 + n;
  }
  if (!found) return false;
  // The record's point list follows the loops.
  auto& rp = w->facs[f].points;
  rp.clear();
  at = 0;
  for (int l = 0; l < mesh_loop_count(fc) && at < fc.loops.size(); ++l) {
    const int n = fc.loops[at];
    for (int j = 0; j < n; ++j) rp.push_back(fc.loops[at + 1 + j]);
    at += 1 + n;
  }
  return true;
}

}  // namespace

// Entries start at -1, which order_point_facets treats as no neighbour.
void find_point_loop_neighbours(const fsol_massage_work* w, const std::vector<int>& facets,
                                int p, std::vector<int>* prev, std::vector<int>* next) {
  prev->assign(facets.size(), -1);
  next->assign(facets.size(), -1);
  for (size_t i = 0; i < facets.size(); ++i)
    mesh_loop_neighbours(w->mesh, facets[i], p, &(*prev)[i], &(*next)[i]);
}

// Facet i lies right of j when i leaves the point along the edge by which j arrives: prev[0] = 7
// and next[2] = 7 give right[0] = 2 and left[2] = 0. Success means left and right are inverse
// pairings and no prev or next is -1, which the caller needs before using them as indexes. An open
// fan fails.
int order_point_facets(int k, const std::vector<int>& prev, const std::vector<int>& next,
                       std::vector<int>* left, std::vector<int>* right) {
  left->assign(k, -1);
  right->assign(k, -1);
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i)
      if (i != j && next[i] >= 0 && next[i] == prev[j]) {
        (*right)[j] = i;
        (*left)[i] = j;
        break;
      }
  for (int j = 0; j < k; ++j)
    if ((*left)[j] < 0 || (*right)[j] < 0) {
      progress_warn("Warning in facet ordering definition\n");
      return -1;
    }
  return 0;
}

namespace {

// Returns -1 at the first step it cannot settle, possibly with loops already rewritten, so it must
// be called through split_fsol_point. A point with no facets is left as it is with result 0; one
// with two facets fails.
int split_point_in_place(fsol_massage_work* w, int p) {
  std::vector<int> F;
  for (int f : w->pts[p].facets)
    if (std::find(F.begin(), F.end(), f) == F.end()) F.push_back(f);
  const int k = static_cast<int>(F.size());
  // Y is the furthest a computed position may lie from its starting point; b is the distance under
  // which two positions count as one.
  const double Y = w->s * 1e-4, b = w->s * 1e-8;
  std::vector<int> prev, next, left, right;
  find_point_loop_neighbours(w, F, p, &prev, &next);
  if (order_point_facets(k, prev, next, &left, &right) != 0) return -1;

  // A and B hold the far ends of each facet's two edges at the point, on the previous and next
  // side; V holds its candidate position.
  std::vector<double> A(3 * k), B(3 * k), V(3 * k);
  for (int i = 0; i < k; ++i)
    for (int c = 0; c < 3; ++c)
      A[3 * i + c] = w->pts[prev[i]].pos[c], B[3 * i + c] = w->pts[next[i]].pos[c];
  std::vector<int> state(k, active), rep(k, -1);
  std::vector<std::vector<link>> links(k);
  std::vector<int> retired_order;
  int nactive = k;
  const double P0[3] = {w->pts[p].pos[0], w->pts[p].pos[1], w->pts[p].pos[2]};

  // Puts in V the crossing of facet i with its current ring neighbours. Nearly parallel planes may
  // give no crossing or a distant one; then the old position is dropped square onto facet i's
  // plane, and a neighbour lying off that spot brings a warning but no failure.
  auto candidate = [&](int i) {
    double* v = &V[3 * i];
    for (int c = 0; c < 3; ++c) v[c] = P0[c];
    if (solve_point_3_facets(w, F[i], F[right[i]], F[left[i]], v, p) != 0 || dist(v, P0) > Y) {
      const double e = facet_plane_distance(w, F[i], P0);
      for (int c = 0; c < 3; ++c) v[c] = P0[c] - e * w->facs[F[i]].normal[c];
      if (std::fabs(facet_plane_distance(w, F[right[i]], v)) > 0.1 * b ||
          std::fabs(facet_plane_distance(w, F[left[i]], v)) > 0.1 * b)
        progress_warn("Warning for 3 parallel facet intersection point\n");
    }
  };

  // Each round retires one facet, and the rounds stop at three because three planes can still
  // share a single point.
  for (int round = 0; round < k && nactive >= 4; ++round) {
    for (int i = 0; i < k; ++i)
      if (state[i] == active) candidate(i);
    for (int i = 0; i < k; ++i) {
      if (state[i] != active) continue;
      for (int j = 0; j < k; ++j)
        if (state[j] == retired && dist(&V[3 * i], &V[3 * j]) < b) {
          // The coordinates are copied exactly and rep names the earlier facet, so both end up
          // with the same point index instead of two almost equal points.
          for (int c = 0; c < 3; ++c) V[3 * i + c] = V[3 * j + c];
          rep[i] = j;
          break;
        }
    }
    std::vector<double> wd(k, 0.0), cd(k, 0.0);
    for (int i = 0; i < k; ++i)
      if (state[i] == active) wd[i] = dist(&A[3 * i], &V[3 * i]), cd[i] = dist(&B[3 * i], &V[3 * i]);
    const double m = 0.01 * b;
    int K = -1;
    double best = -b;
    for (int i = 0; i < k; ++i) {
      if (state[i] != active) continue;
      // Facet i and its right neighbour share the edge at A[i], so wd[i] and cd[right[i]] are
      // measured from the same far end. The test holds when i's position comes first on both its
      // edges, that is, when the facet shrinks to nothing before its neighbours do.
      if (wd[i] < cd[right[i]] + m && cd[i] < wd[left[i]] + m) {
        // The gain is summed over both edges: wd 1.0 against 1.2 and cd 1.0 against 1.3 give 0.5.
        // A facet passing the test scores above -0.02 b, so the start value of -b cannot shut it
        // out.
        const double v = cd[right[i]] - wd[i] + wd[left[i]] - cd[i];
        if (v > best) best = v, K = i;
      }
    }
    // Reached when no facet passes on both edges. Among those passing on one, the facet that
    // overshoots least on the other is taken.
    if (K < 0) {
      best = 100000.0;
      for (int i = 0; i < k; ++i) {
        if (state[i] != active) continue;
        const bool wr = wd[i] < cd[right[i]] + m;
        if (!(cd[i] < wd[left[i]] + m || wr)) continue;
        const double v = wr ? cd[i] - wd[left[i]] : wd[i] - cd[right[i]];
        if (v < best) best = v, K = i;
      }
    }
    if (K < 0) break;  // nothing to retire: the rounds change nothing more
    --nactive;
    state[K] = retired;
    retired_order.push_back(K);
    const int rK = right[K], lK = left[K];
    // The two neighbours now border each other, and their new common edge starts at K's position,
    // which replaces the old far end on that side.
    left[rK] = lK;
    right[lK] = rK;
    for (int c = 0; c < 3; ++c) B[3 * rK + c] = V[3 * K + c], A[3 * lK + c] = V[3 * K + c];
    links[K].push_back({K, 0});
    links[rK].push_back({K, +1});
    links[lK].push_back({K, -1});
    // Active facets get new candidates next round, so their matches are dropped; a retired facet
    // keeps its match for good.
    for (int i = 0; i < k; ++i)
      if (state[i] == active) rep[i] = -1;
  }

  // Points standing for the facets: an index once known, -1 for a new position to make.
  std::vector<int> point_of(k, -1);
  bool closing = false;
  int tri[3] = {-1, -1, -1};
  std::vector<int> act;
  for (int i = 0; i < k; ++i)
    if (state[i] == active) act.push_back(i);
  // More than three remain when a round found nothing to retire.
  if (act.size() > 3 || (k >= 3 && act.size() < 3 && act.size() != 1 && act.size() != 2)) {
    progress_warn("Warning at identification of remaining 3 fix facets\n");
    return -1;
  }
  if (act.size() == 3) {
    const int F1 = act[0], F2 = act[1], F3 = act[2];
    double X[3];
    int start = F1;
    for (int i : {left[F1], right[F1]})
      if (state[i] == retired) start = i;
    for (int c = 0; c < 3; ++c) X[c] = V[3 * start + c];
    double X0[3] = {X[0], X[1], X[2]};
    if (solve_point_3_facets(w, F[F1], F[F2], F[F3], X, p) != 0 || dist(X, X0) > Y) {
      closing = true;
      // The last link with orient -1 is the innermost point on the facet's previous side and
      // serves as its triangle corner. Without such a link that edge was never cut, and the
      // original previous point is the corner.
      for (int i : act) {
        int r = -1;
        for (const link& l : links[i])
          if (l.orient == -1) r = l.facet;
        rep[i] = r;
        if (r < 0) point_of[i] = prev[i];
      }
      // The triangle runs the way the ring does, so its edges pair with the facets'.
      tri[0] = left[F1], tri[1] = F1, tri[2] = right[F1];
    } else {
      int same = -1;
      for (int j : retired_order)
        if (dist(X, &V[3 * j]) < b) {
          same = j;
          break;
        }
      // If the common point falls on a retired position, that one is reused; otherwise F1 stands
      // for the new point and the other two refer to it.
      for (int c = 0; c < 3; ++c) V[3 * F1 + c] = same >= 0 ? V[3 * same + c] : X[c];
      rep[F1] = same;
      rep[F2] = rep[F3] = same >= 0 ? same : F1;
      for (int i : act) links[i].push_back({F1, 0});
    }
  } else {
    for (int i : act) {
      int r = -1;
      for (const link& l : links[i])
        if (l.orient == -1) r = l.facet;
      if (r < 0) {
        progress_warn("Warning at identification of remaining 2 fix facets\n");
        return -1;
      }
      rep[i] = r;
    }
  }

  // New points in facet order; p itself takes the first.
  bool p_used = false;
  for (int i = 0; i < k; ++i) {
    if (rep[i] >= 0 || point_of[i] >= 0) continue;
    if (closing && state[i] == active) continue;
    if (!p_used) {
      for (int c = 0; c < 3; ++c) w->pts[p].pos[c] = V[3 * i + c], w->mesh->pts[3 * p + c] = V[3 * i + c];
      point_of[i] = p;
      p_used = true;
    } else {
      // The mesh and the record list grow together, so q indexes both. The record's facet list is
      // filled once the loops are rewritten.
      const int q = w->mesh->npts();
      w->mesh->pts.insert(w->mesh->pts.end(), &V[3 * i], &V[3 * i] + 3);
      fsol_point_record r;
      for (int c = 0; c < 3; ++c) r.pos[c] = V[3 * i + c];
      w->pts.push_back(r);
      point_of[i] = q;
    }
  }
  // Follows rep from match to match until a facet with a point index is found; the guard bounds
  // the walk, and -1 is left for the range check below.
  auto resolve = [&](int i) {
    for (int guard = 0; guard <= k && point_of[i] < 0 && rep[i] >= 0; ++guard) i = rep[i];
    return point_of[i];
  };

  const int npts = w->mesh->npts();
  for (int m = 0; m < k; ++m) {
    std::vector<int> seq;
    std::vector<int> tail;
    // Links were added from the outer ends inward, so the next side must be reversed: -1 a, +1 c,
    // -1 b, +1 d, 0 e gives a, b, e, d, c.
    for (const link& l : links[m]) {
      const int q = resolve(l.facet);
      (l.orient == +1 ? tail : seq).push_back(q);
    }
    seq.insert(seq.end(), tail.rbegin(), tail.rend());
    // With the previous point in front the list cannot be empty, even for a facet without links;
    // splice then removes the repeat, and p simply drops out of the loop.
    if (closing && state[m] == active && point_of[m] == prev[m]) seq.insert(seq.begin(), prev[m]);
    std::vector<int> merged;
    for (int q : seq)
      if (merged.empty() || merged.back() != q) merged.push_back(q);
    // Neighbouring repeats are already merged, so any repeat left would make the loop touch
    // itself.
    for (size_t i = 0; i < merged.size(); ++i)
      for (size_t j = i + 1; j < merged.size(); ++j)
        if (merged[i] == merged[j]) {
          progress_warn("Warning at facet reconstruction - loop defined\n");
          return -1;
        }
    if (merged.empty()) {
      progress_warn("Warning for facet reconstruction - no points defined\n");
      return -1;
    }
    for (int q : merged)
      if (q < 0 || q >= npts) {
        progress_warn("Warning for type 5 solution\n");
        return -1;
      }
    // The facet keeps p, which may have a new position, so neither its loop nor p's facet list
    // needs a change.
    if (merged.size() == 1 && merged[0] == p) continue;
    if (!splice(w, F[m], p, merged)) {
      progress_warn("Warning for facet reconstruction - point not found\n");
      return -1;
    }
    for (int q : merged) add_facet_to_point(w, q, F[m]);
  }

  if (closing) {
    int q[3];
    for (int t = 0; t < 3; ++t) q[t] = resolve(tri[t]);
    double N[3];
    if (q[0] < 0 || q[1] < 0 || q[2] < 0 ||
        plane_normal_3pts(w->pts[q[0]].pos, w->pts[q[1]].pos, w->pts[q[2]].pos, N) != 0)
      return -1;
    fsol_mesh_facet mf;
    mf.nloops = 1;
    mf.loops = {3, q[0], q[1], q[2]};
    for (int c = 0; c < 3; ++c) mf.normal[c] = N[c];
    // Mesh facet and facet record are appended as a pair so that index g fits both.
    w->mesh->facets.push_back(mf);
    fsol_facet_record fr;
    fr.points = {q[0], q[1], q[2]};
    for (int c = 0; c < 3; ++c) fr.normal[c] = N[c], fr.org[c] = w->pts[q[0]].pos[c];
    w->facs.push_back(fr);
    const int g = static_cast<int>(w->facs.size()) - 1;
    for (int t = 0; t < 3; ++t) add_facet_to_point(w, q[t], g);
  }

  // p keeps only the facets that still use it.
  fsol_point_record& pr = w->pts[p];
  std::vector<int> keep, keep_off;
  for (size_t i = 0; i < pr.facets.size(); ++i) {
    const auto& fp = w->facs[pr.facets[i]].points;
    if (std::find(fp.begin(), fp.end(), p) != fp.end()) {
      keep.push_back(pr.facets[i]);
      keep_off.push_back(pr.off[i]);
    }
  }
  pr.facets = keep;
  pr.off = keep_off;
  return 0;
}

}  // namespace

// Returns 0 when the point was split and -1 with everything as before. Mesh and records share
// indexes, so they are restored together. References into these lists should not be kept across
// the call, since they may be reallocated either way.
int split_fsol_point(fsol_massage_work* w, int p) {
  // A split that cannot settle every facet is dropped whole: half-rewritten loops would
  // leave edges unpaired.
  const fsol_mesh saved_mesh = *w->mesh;
  const std::vector<fsol_point_record> saved_pts = w->pts;
  const std::vector<fsol_facet_record> saved_facs = w->facs;
  if (split_point_in_place(w, p) == 0) return 0;
  *w->mesh = saved_mesh;
  w->pts = saved_pts;
  w->facs = saved_facs;
  return -1;
}
