/*
 * Copies a facetted solid between its record and a mesh of vectors, and repairs the mesh's
 * topology. massage_fsol drives the work: copy in, merge short edges, run the passes, copy back on
 * success. The merge pairs up the directed edges of the loops, lists the short ones and hands them
 * to the point deletion, which in turn drops collapsed facets. The other functions fill and query
 * the work records, which keep moved positions and planes apart from the mesh until the pass
 * commits them. Deleting moves the last point or facet into the hole, so indexes held across a
 * merge go stale.
 */
#include "parasolid/builder/fsol_massage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/builder/fsol_massage_pass.h"

namespace {

double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// (start, count) of each loop of a mesh facet.
std::vector<std::pair<int, int>> mesh_loops(const fsol_mesh_facet& f) {
  std::vector<std::pair<int, int>> out;
  size_t at = 0;
  for (int l = 0; l < mesh_loop_count(f) && at < f.loops.size(); ++l) {
    const int n = f.loops[at];
    // The start steps over the count itself: a list {3, a, b, c, 4, d, e, f, g} gives (1, 3) and
    // (5, 4).
    out.push_back({static_cast<int>(at) + 1, n});
    at += 1 + n;
  }
  return out;
}

// Bubble sort of the pairs by first point, stopping after a pass without an exchange; the
// second point travels with its first.
void sort_point_pairs(int npairs, std::vector<int>& first, std::vector<int>& second) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < npairs; ++i)
      if (first[i] > first[i + 1]) {
        std::swap(first[i], first[i + 1]);
        std::swap(second[i], second[i + 1]);
        swapped = true;
      }
  }
}

}  // namespace

int fsol_mesh_from_record(const gco::fsol* f, fsol_mesh* m) {
  if (!f || f->npts < 0 || f->nfac < 0 || (f->npts > 0 && !f->points) ||
      (f->nfac > 0 && !f->facets))
    return -1;
  m->pts.assign(f->points, f->points + 3 * static_cast<size_t>(f->npts));
  m->facets.assign(f->nfac, fsol_mesh_facet{});
  for (int i = 0; i < f->nfac; ++i) {
    const gco::fsol_facet& s = f->facets[i];
    fsol_mesh_facet& d = m->facets[i];
    for (int c = 0; c < 3; ++c) d.normal[c] = s.normal[c];
    d.nloops = s.nloops;
    d.attr = s.facet_attr;
    int complete = 0;
    const int n = fsol_facet_loop_ints(s.nloops, s.loops, s.loops_len, &complete);
    // The list is measured before it is copied, so a list that runs short is refused before the
    // walk below reads its counts.
    if (!complete || n < 0) return -1;
    d.loops.assign(s.loops, s.loops + n);
    size_t at = 0;
    for (int l = 0; l < mesh_loop_count(d); ++l) {
      const int cnt = d.loops[at];
      // The merge and the passes index the point arrays with these values without testing them
      // again, so a bad index has to stop here.
      for (int j = 1; j <= cnt; ++j)
        if (d.loops[at + j] < 0 || d.loops[at + j] >= f->npts) return -1;
      at += 1 + cnt;
    }
  }
  return 0;
}

int fsol_mesh_to_record(const fsol_mesh& m, gco::fsol* f) {
  // The new record is completed beside the old one, so a failure part way only has to free n.
  gco::fsol* n = create_fsol(2851, m.npts(), m.nfac());
  if (!n) return -1;
  std::copy(m.pts.begin(), m.pts.end(), n->points);
  for (int i = 0; i < m.nfac(); ++i) {
    const fsol_mesh_facet& s = m.facets[i];
    gco::fsol_facet& d = n->facets[i];
    for (int c = 0; c < 3; ++c) d.normal[c] = s.normal[c];
    d.nloops = s.nloops;
    d.facet_attr = s.attr;
    if (set_facet_loops(&d.loops, &d.loops_len, static_cast<int>(s.loops.size()),
                        s.loops.data()) != 0) {
      free_fsol(&n);
      return -1;
    }
  }
  // The swap exchanges contents, not pointers: the caller's f stays valid and n now holds the old
  // arrays for the free.
  std::swap(*n, *f);
  free_fsol(&n);
  return 0;
}

int massage_fsol(gco::fsol* f) {
  fsol_mesh m;
  if (fsol_mesh_from_record(f, &m) != 0) {
    progress_error("Error - facetted solid record is inconsistent\n");
    return -1;
  }
  const double s = ps_length_scale;
  // With s = 1000 this tolerance is 5e-5 and the later ones are 1e-5. A result of 0 becomes 1 so
  // that at least one pass runs; a result below zero skips the passes and the write-back.
  int r = merge_fsol_short_edges(&m, s * 5e-8);
  if (r == 0) r = 1;
  for (int pass = 0; r > 0 && pass < 4; ++pass) {
    // A pass returns 1 after a snap, which gives a point its neighbour's working position. The
    // merge after it can then collapse the edge between them, and the next pass tests the planes
    // again.
    r = massage_fsol_pass(&m, s);
    if (r >= 0 && merge_fsol_short_edges(&m, s * 1e-8) != 0) r = -1;
  }
  if (r >= 0 && fsol_mesh_to_record(m, f) != 0) r = -1;
  return r;
}

int merge_fsol_short_edges(fsol_mesh* m, double tol) {
  const int npts = m->npts();
  std::vector<std::pair<int, int>> fwd, bwd;
  std::vector<int> used(npts, 0);
  for (int i = 0; i < m->nfac(); ++i) {
    const fsol_mesh_facet& f = m->facets[i];
    for (const auto& [start, n] : mesh_loops(f)) {
      for (int j = 0; j < n; ++j) {
        const int a = f.loops[start + j], b = f.loops[start + (j + 1) % n];
        ++used[a];
        // The next index wraps round at n, so a loop of a single point meets itself and is refused
        // here as well.
        if (a == b) {
          progress_error("Sorting error - facet %d uses point %d twice\n", i, a);
          return -1;
        }
        // Both lists hold the lower index first, and the list tells the direction. Loop 4, 7, 2
        // gives fwd (4, 7), bwd (2, 7) and fwd (2, 4). When each edge is used once each way, the
        // sorted lists are equal.
        if (a < b) fwd.push_back({a, b});
        else bwd.push_back({b, a});
      }
    }
  }
  int fault = 0;
  // A mismatch is noted but does not stop the check; the comparison below covers the length of the
  // shorter list.
  if (fwd.size() != bwd.size()) {
    progress_error("Error - topology edges mismatch %d,%d\n", static_cast<int>(2 * fwd.size()),
                   static_cast<int>(2 * bwd.size()));
    fault = 1;
  }
  // The key orders by first point, then second. It needs 64 bits: with 100000 points, the pair
  // (99999, 5) gives 9999900005.
  auto key = [npts](const std::pair<int, int>& e) {
    return static_cast<int64_t>(e.first) * npts + e.second;
  };
  auto by_key = [&](const std::pair<int, int>& x, const std::pair<int, int>& y) {
    return key(x) < key(y);
  };
  std::sort(fwd.begin(), fwd.end(), by_key);
  std::sort(bwd.begin(), bwd.end(), by_key);
  std::vector<int> first, second;
  const size_t len = std::min(fwd.size(), bwd.size());
  int in_a_row = 0;
  for (size_t k = 0; k < len; ++k) {
    if (fwd[k] != bwd[k]) {
      progress_error("Warning - Error in solid topology \n");
      progress_error("%d %d - %d %d\n", fwd[k].first, fwd[k].second, bwd[k].first, bwd[k].second);
      progress_error("Previous and next pairs\n");
      if (k > 0)
        progress_error("%d %d - %d %d\n", fwd[k - 1].first, fwd[k - 1].second, bwd[k - 1].first,
                       bwd[k - 1].second);
      if (k + 1 < len)
        progress_error("%d %d - %d %d\n", fwd[k + 1].first, fwd[k + 1].second, bwd[k + 1].first,
                       bwd[k + 1].second);
      const double* c = m->pt(fwd[k].first);
      progress_error("  Coords %f, %f, %f\n", c[0], c[1], c[2]);
      fault = 1;
      // One missing edge shifts the pairs after it and can make them all differ, so five
      // mismatches in a row end the comparison. Short edges further on stay unlisted, which does
      // no harm as the fault already makes the result negative.
      if (++in_a_row >= 5) break;
    } else {
      in_a_row = 0;
    }
    if (std::sqrt(dist2(m->pt(fwd[k].first), m->pt(fwd[k].second))) < tol &&
        std::find(first.begin(), first.end(), fwd[k].first) == first.end()) {
      // The lower point is the one merged away, and it can go only once: with (3, 5) and (3, 9)
      // both short, only (3, 5) is listed.
      first.push_back(fwd[k].first);
      second.push_back(fwd[k].second);
    }
  }
  for (int p = 0; p < npts; ++p)
    if (used[p] == 0) progress_info("Point reference check - %d not used\n", p);
  // The merge runs even after a fault, but the result is then below zero and massage_fsol discards
  // the mesh.
  const int r = delete_fsol_points(m, static_cast<int>(first.size()), first, second);
  return r - fault;
}

int delete_fsol_points(fsol_mesh* m, int npairs, std::vector<int> first,
                       std::vector<int> second) {
  progress_info("Delete points %d to delete\n", npairs);
  if (npairs <= 0) return 0;
  sort_point_pairs(npairs, first, second);
  // In the merge's pairs the first is below its second, so in sorted order the links of a chain
  // lie further on and one sweep follows them: (2, 5), (5, 8), (8, 9) become (2, 9), (5, 9), (8,
  // 9).
  for (int i = 0; i < npairs; ++i)
    for (int j = i + 1; j < npairs; ++j)
      if (first[j] == second[i]) second[i] = second[j];

  int npts = m->npts();
  // The facets using each point, so that a merge rewrites only the loops it touches. The lists
  // must follow each rename below.
  std::vector<std::vector<int>> pf(npts);
  for (int i = 0; i < m->nfac(); ++i)
    for (const auto& [start, n] : mesh_loops(m->facets[i]))
      for (int j = 0; j < n; ++j) {
        auto& l = pf[m->facets[i].loops[start + j]];
        if (std::find(l.begin(), l.end(), i) == l.end()) l.push_back(i);
      }
  auto join = [](std::vector<int>& l, int f) {
    if (std::find(l.begin(), l.end(), f) == l.end()) l.push_back(f);
  };
  // Going from the highest first point down keeps the slots of the pairs still to come below the
  // end of the array.
  for (int k = npairs - 1; k >= 0; --k) {
    const int f = first[k], g = second[k], last = npts - 1;
    if (f == g || f < 0 || f > last || g < 0 || g > last) continue;
    for (int c = 0; c < 3; ++c) m->pts[3 * f + c] = m->pts[3 * last + c];
    for (int fc : pf[f]) {
      for (const auto& [start, n] : mesh_loops(m->facets[fc])) {
        bool done = false;
        for (int j = 0; j < n && !done; ++j)
          if (m->facets[fc].loops[start + j] == f) {
            m->facets[fc].loops[start + j] = g;
            done = true;
          }
        if (done) break;
      }
      // The surviving point takes over these facets, because a later step may move or merge it and
      // must then find all the loops that name it.
      join(pf[g], fc);
    }
    // This also covers a target that is itself the last point. For pair (2, 9) with last 9, the
    // loops first say 9 instead of 2, then each 9 becomes 2, and slot 2 already holds the position
    // of point 9.
    if (last != f) {
      for (int fc : pf[last])
        for (const auto& [start, n] : mesh_loops(m->facets[fc]))
          for (int j = 0; j < n; ++j)
            if (m->facets[fc].loops[start + j] == last) m->facets[fc].loops[start + j] = f;
      pf[f] = pf[last];
      // The pairs still to come must follow the move as well, or they would name a slot that no
      // longer exists.
      for (int q = 0; q < k; ++q) {
        if (first[q] == last) first[q] = f;
        if (second[q] == last) second[q] = f;
      }
    }
    pf.pop_back();
    --npts;
  }
  m->pts.resize(3 * static_cast<size_t>(npts));

  std::vector<int> gone;
  for (int i = 0; i < m->nfac(); ++i) {
    fsol_mesh_facet& fc = m->facets[i];
    std::vector<int> out;
    bool degenerate = false;
    for (const auto& [start, n] : mesh_loops(fc)) {
      std::vector<int> l(fc.loops.begin() + start, fc.loops.begin() + start + n);
      // Point 0 is compared with the back of the loop, so a repeat across the seam goes too. {4,
      // 4, 7, 9} becomes {4, 7, 9}, while {4, 4, 7} becomes {4, 7} and counts as degenerate.
      for (int j = 0; j < static_cast<int>(l.size()) && l.size() > 1;) {
        const int pred = j == 0 ? l.back() : l[j - 1];
        if (l[j] == pred) l.erase(l.begin() + j);
        else ++j;
      }
      if (l.size() <= 2) degenerate = true;
      out.push_back(static_cast<int>(l.size()));
      out.insert(out.end(), l.begin(), l.end());
    }
    if (degenerate) {
      // A facet of one loop can go when that loop collapses. A facet with holes still has other
      // loops to bound, so the whole merge fails instead.
      if (mesh_loop_count(fc) > 1) {
        progress_error("Error - Degenerate edge deletion causes non-manifold solid\n");
        return -1;
      }
      gone.push_back(i);
    }
    fc.loops = out;
  }
  // An index left past the points (a point a loop held twice) is no mesh at all.
  for (const fsol_mesh_facet& fc : m->facets)
    for (const auto& [start, n] : mesh_loops(fc))
      for (int j = 0; j < n; ++j)
        if (fc.loops[start + j] >= npts) {
          progress_error("Error - Degenerate edge deletion causes non-manifold solid\n");
          return -1;
        }
  if (!gone.empty()) delete_fsol_facets(m, static_cast<int>(gone.size()), gone, 0);
  return 0;
}

int delete_fsol_facets(fsol_mesh* m, int n, std::vector<int> list, int print) {
  progress_info("Delete facets %d to delete\n", n);
  for (int i = 0; i < n; ++i) {
    const int f = list[i];
    if (f < 0 || f >= m->nfac()) continue;
    // Clears listed facets off the end first, so that slot f is never filled with a facet due to
    // go. With 6 facets and list {1, 5, 4}, facets 5 and 4 are popped and marked -1, then facet 3
    // moves into slot 1.
    for (bool again = true; again;) {
      again = false;
      const int last = m->nfac() - 1;
      if (last == f) break;
      for (int j = i + 1; j < n; ++j)
        if (list[j] == last) {
          if (print) progress_debug("delete last facet %d loop 2\n", last);
          m->facets.pop_back();
          list[j] = -1;
          again = true;
          break;
        }
    }
    const int last = m->nfac() - 1;
    if (f == last) {
      if (print) progress_debug("Last facet to be deleted %d\n", f);
      m->facets.pop_back();
      continue;
    }
    if (print) progress_debug("delete facet %d, overwrite with %d\n", f, last);
    m->facets[f] = std::move(m->facets[last]);
    m->facets.pop_back();
  }
  return 0;
}

int check_fsol_planarity(const fsol_mesh* m, double tol) {
  for (const fsol_mesh_facet& fc : m->facets) {
    const auto loops = mesh_loops(fc);
    // A facet without points has no plane point to measure from and is passed over.
    if (loops.empty() || loops[0].second < 1) continue;
    const double* S = &m->pts[3 * static_cast<size_t>(fc.loops[loops[0].first])];
    for (const auto& [start, n] : loops)
      for (int j = 0; j < n; ++j) {
        const double* P = &m->pts[3 * static_cast<size_t>(fc.loops[start + j])];
        const double d = (P[0] - S[0]) * fc.normal[0] + (P[1] - S[1]) * fc.normal[1] +
                         (P[2] - S[2]) * fc.normal[2];
        if (std::fabs(d) > tol) return -1;
      }
  }
  return 0;
}

int build_fsol_work_records(fsol_massage_work* w) {
  fsol_mesh* m = w->mesh;
  w->pts.assign(m->npts(), fsol_point_record{});
  w->facs.assign(m->nfac(), fsol_facet_record{});
  for (int i = 0; i < m->nfac(); ++i) {
    fsol_facet_record& r = w->facs[i];
    const fsol_mesh_facet& fc = m->facets[i];
    // Points of hole loops count as well, so an outer loop of 4 with a hole of 3 gives 7, and the
    // pass treats the facet as a large one.
    for (const auto& [start, n] : mesh_loops(fc))
      for (int j = 0; j < n; ++j) r.points.push_back(fc.loops[start + j]);
    if (!r.points.empty())
      for (int c = 0; c < 3; ++c) r.org[c] = m->pts[3 * static_cast<size_t>(r.points[0]) + c];
    for (int c = 0; c < 3; ++c) r.normal[c] = fc.normal[c];
    for (int p : r.points) {
      auto& l = w->pts[p].facets;
      if (std::find(l.begin(), l.end(), i) == l.end()) l.push_back(i);
    }
  }
  for (int p = 0; p < m->npts(); ++p) {
    fsol_point_record& r = w->pts[p];
    for (int c = 0; c < 3; ++c) r.pos[c] = m->pts[3 * static_cast<size_t>(p) + c];
    // One flag per entry of facets, at the same position; whoever adds a facet to the point must
    // add a flag too.
    r.off.assign(r.facets.size(), 0);
    if (r.facets.empty()) progress_error("Error - point usage zero - point %d\n", p);
  }
  return 0;
}

void free_fsol_work_records(fsol_massage_work* w) {
  w->pts.clear();
  w->facs.clear();
}

int mesh_loop_neighbours(const fsol_mesh* m, int f, int p, int* prev, int* next) {
  if (f < 0 || f >= m->nfac()) return -1;
  const fsol_mesh_facet& fc = m->facets[f];
  // Adding n before the step back keeps the index from going negative: for j = 0 and n = 4 the
  // previous place is 3.
  for (const auto& [start, n] : mesh_loops(fc))
    for (int j = 0; j < n; ++j)
      if (fc.loops[start + j] == p) {
        *prev = fc.loops[start + (j + n - 1) % n];
        *next = fc.loops[start + (j + 1) % n];
        return 0;
      }
  return -1;
}

int snap_moved_point(fsol_massage_work* w, int p, double d2) {
  fsol_mesh* m = w->mesh;
  const double* old = m->pt(p);
  const double* now = w->pts[p].pos;
  const double mv[3] = {now[0] - old[0], now[1] - old[1], now[2] - old[2]};
  for (int f : w->pts[p].facets) {
    int prev = -1, next = -1;
    if (mesh_loop_neighbours(m, f, p, &prev, &next) != 0) return -1;
    for (int q : {prev, next}) {
      // The pass commits points in index order, so a neighbour below p already shows its new
      // position here, while one above p still shows its old one.
      const double* Q = m->pt(q);
      const double toward = mv[0] * (Q[0] - old[0]) + mv[1] * (Q[1] - old[1]) +
                            mv[2] * (Q[2] - old[2]);
      // Both sides are squares, so 0.9 stands for about 0.949 of the edge length. On an edge of
      // length 1 a move of 0.95 snaps (0.9025) and one of 0.94 does not (0.8836).
      if (d2 > 0.9 * dist2(Q, old) && toward > 0.0) {
        for (int c = 0; c < 3; ++c) w->pts[p].pos[c] = w->pts[q].pos[c];
        return -1;
      }
    }
  }
  return 0;
}

int plane_normal_3pts(const double* P0, const double* P1, const double* P2, double* n) {
  // Both edges are taken backwards, which leaves the sign of the cross product as it is: (0,0,0),
  // (1,0,0), (0,1,0) give (0,0,1).
  double u[3] = {P0[0] - P1[0], P0[1] - P1[1], P0[2] - P1[2]};
  double v[3] = {P0[0] - P2[0], P0[1] - P2[1], P0[2] - P2[2]};
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (lu < 1e-8 || lv < 1e-8) return -1;
  // With unit edges the length of the cross product is the sine of the angle between them, so the
  // in-line test does not depend on the facet's size.
  for (int c = 0; c < 3; ++c) u[c] /= lu, v[c] /= lv;
  double out[3];
  if (vec_unit_cross(u, v, out, 1e-8) != 0) return -1;
  for (int c = 0; c < 3; ++c) n[c] = out[c];
  return 0;
}

int replane_3pt_facet(fsol_massage_work* w, int f) {
  fsol_facet_record& r = w->facs[f];
  if (r.points.size() < 3) return -1;
  const double* a = w->pts[r.points[0]].pos;
  double n[3];
  if (plane_normal_3pts(a, w->pts[r.points[1]].pos, w->pts[r.points[2]].pos, n) != 0) return -1;
  // The plane point is a copy, so the plane does not follow when a corner moves later; the facet
  // must then be re-planed. Only the record changes here, not the mesh.
  for (int c = 0; c < 3; ++c) r.normal[c] = n[c], r.org[c] = a[c];
  return 0;
}

void fsol_point_distance(const fsol_mesh* m, int a, int b, double* d) {
  *d = std::sqrt(dist2(&m->pts[3 * static_cast<size_t>(a)], &m->pts[3 * static_cast<size_t>(b)]));
}

double facet_plane_distance(const fsol_massage_work* w, int f, const double* P) {
  // Positive on the side the normal points to; the value is a true distance only while the normal
  // has unit length.
  const fsol_facet_record& r = w->facs[f];
  return (P[0] - r.org[0]) * r.normal[0] + (P[1] - r.org[1]) * r.normal[1] +
         (P[2] - r.org[2]) * r.normal[2];
}
