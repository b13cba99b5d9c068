/*
 * Turns a facetted solid into linked plane, face, edge, curve and vertex records in one scratch
 * block. build_brep_from_fsol drives the work: list_fsol_edges numbers the edges by sorted key,
 * compute_facet_normals_4x gives a facet its plane and uv points, and find_int_sorted leads from a
 * loop side back to its edge number. The sides met on the way fill two tables, faces per edge and
 * edges per facet, which sort_faces_into_shells_4x then walks. Records refer to each other by slot
 * position, so the counts F, E and P must be final before the first record is made.
 */
#include "brep/shapes/fsol_brep.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "brep/shapes/primitives_scratch.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"

namespace {

// Flag bit in a facet's colour word. With the bit clear the whole word becomes the face's colour,
// so 255 is stored; with it set, as in 0x010000FF, the face gets no colour attribute.
constexpr int32_t NO_OWN_COLOUR = 0x01000000;

// Loops of a facet as (start, count) pairs into its loop list; false when a count runs
// past the list or is negative.
bool facet_loops(const gco::fsol_facet& fc, std::vector<std::pair<int, int>>* out) {
  // The list holds a loop as its length followed by its points. With nloops 2, {4, 0,1,2,3, 3,
  // 4,5,6} gives the pairs (1,4) and (6,3). A negative nloops counts as one loop; zero gives no
  // pairs and still returns true, so a caller that needs an outer loop must test for it.
  out->clear();
  const int nl = fc.nloops < 0 ? 1 : fc.nloops;
  int at = 0;
  for (int l = 0; l < nl; ++l) {
    if (!fc.loops || at >= fc.loops_len) return false;
    const int n = fc.loops[at];
    if (n < 0 || at + 1 + n > fc.loops_len) return false;
    out->push_back({at + 1, n});
    at += 1 + n;
  }
  return true;
}

// The sides of a loop in their order: closing side first.
template <typename F>
void walk_sides(const int32_t* pts, int n, F side) {
  // Points 7, 8, 9 give the sides 9-7, 7-8 and 8-9, so side j ends at point j. A loop of one point
  // gives a side from that point to itself, which list_fsol_edges rejects.
  for (int j = 0; j < n; ++j) {
    const int from = j == 0 ? pts[n - 1] : pts[j - 1];
    side(j, from, pts[j]);
  }
}

}  // namespace

int list_fsol_edges(const gco::fsol* f, int npts, int nfac, int* count, int* unmatched,
                    std::vector<int>* lo, std::vector<int>* hi, std::vector<int64_t>* keys,
                    std::vector<int>* per_point) {
  // Sides from a lower to a higher point go to fwd, the others to bwd, both keyed lower point
  // first. With npts 8, side 5 to 2 goes to bwd as 2*8+5 = 21, and 21/8 and 21%8 give back 2 and
  // 5.
  std::vector<int64_t> fwd, bwd;
  std::vector<std::pair<int, int>> loops;
  for (int i = 0; i < nfac; ++i) {
    if (!facet_loops(f->facets[i], &loops)) {
      progress_error("Error - facet %d has a short loop list\n", i);
      return -1;
    }
    for (const auto& [start, n] : loops) {
      const int32_t* pts = f->facets[i].loops + start;
      // Indexes are checked before keys are made: an index of npts or more would produce the key
      // of some other edge.
      for (int j = 0; j < n; ++j) {
        if (pts[j] < 0 || pts[j] >= npts) {
          progress_error("Error - facet %d uses point %d outside the solid\n", i, pts[j]);
          return -1;
        }
      }
      bool twice = false;
      // walk_sides cannot be left early, so after a repeated point the flag makes the remaining
      // calls do nothing and the return waits until the walk ends.
      walk_sides(pts, n, [&](int, int a, int b) {
        if (twice) return;
        if (a == b) {
          progress_error("Sorting error - facet %d uses point %d twice\n", i, a);
          twice = true;
        } else if (a < b) {
          fwd.push_back(static_cast<int64_t>(a) * npts + b);
        } else {
          bwd.push_back(static_cast<int64_t>(b) * npts + a);
        }
      });
      if (twice) return -1;
    }
  }
  if (static_cast<int64_t>(fwd.size() + bwd.size()) != *count) {
    progress_error("Error - facet sides %d, expected %d\n", static_cast<int>(fwd.size() + bwd.size()),
                   *count);
    return -1;
  }
  std::sort(fwd.begin(), fwd.end());
  std::sort(bwd.begin(), bwd.end());
  lo->clear();
  hi->clear();
  keys->clear();
  per_point->assign(npts, 0);
  *unmatched = 0;
  size_t a = 0, b = 0;
  // Merges the two sorted lists. A pass takes the smallest key left and skips its copies in both,
  // so an edge shared by several sides is listed once and keys come out ascending, as
  // find_int_sorted needs.
  while (a < fwd.size() || b < bwd.size()) {
    int64_t k;
    if (b >= bwd.size() || (a < fwd.size() && fwd[a] < bwd[b])) k = fwd[a];
    else k = bwd[b];
    int nf = 0, nb = 0;
    while (a < fwd.size() && fwd[a] == k) ++a, ++nf;
    while (b < bwd.size() && bwd[b] == k) ++b, ++nb;
    // Only one use each way is matched. An open border gives 1 and 0, two facets running the same
    // way along an edge give 2 and 0; both are flagged here without failing.
    if (nf != 1 || nb != 1) *unmatched = 1;
    const int l = static_cast<int>(k / npts), h = static_cast<int>(k % npts);
    lo->push_back(l);
    hi->push_back(h);
    keys->push_back(k);
    ++(*per_point)[l];
    ++(*per_point)[h];
  }
  *count = static_cast<int>(keys->size());
  return 0;
}

int find_int_sorted(int64_t value, const int64_t* sorted, int count, int* pos) {
  if (!sorted || count < 1) return -1;
  if (value == sorted[0]) {
    *pos = 0;
    return 0;
  }
  if (value == sorted[count - 1]) {
    *pos = count - 1;
    return 0;
  }
  if (value < sorted[0] || value > sorted[count - 1]) return -1;
  int low = 0, high = count - 1;
  // The end values were ruled out above, so sorted[low] < value < sorted[high] holds throughout,
  // and a gap of 1 means the value is absent. Looking for 21 in {3, 9, 21, 40}: mid 1 holds 9, so
  // low becomes 1, and mid 2 is the hit.
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    if (sorted[mid] == value) {
      *pos = mid;
      return 0;
    }
    if (sorted[mid] < value) low = mid;
    else high = mid;
  }
  return -1;
}

int compute_facet_normals_4x(const gco::fsol_facet* facet, const double* points,
                             gco::plane** plane, std::vector<double>* u, std::vector<double>* v,
                             int* npoints, int* sense) {
  *plane = nullptr;
  double n[3] = {facet->normal[0], facet->normal[1], facet->normal[2]};
  const double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  // The test is on the squared length, so it rejects normals shorter than about 0.0032, before the
  // division below.
  if (nn < 0.00001) {
    progress_error("Error - Facet normal too small \n");
    return -1;
  }
  const double len = std::sqrt(nn);
  for (double& c : n) c /= len;
  std::vector<std::pair<int, int>> loops;
  if (!facet_loops(*facet, &loops) || loops.empty() || loops[0].second < 2) return -1;
  const int32_t* outer = facet->loops + loops[0].first;
  const int no = loops[0].second;
  int best_from = -1;
  // best starts below zero so that the first side is taken even at zero length; the strict
  // comparison then keeps the earlier of equally long sides.
  double best = -1.0, ud[3] = {0, 0, 0};
  walk_sides(outer, no, [&](int, int a, int b) {
    const double* A = points + 3 * a;
    const double* B = points + 3 * b;
    const double d[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double l = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (l > best) {
      best = l;
      best_from = a;
      for (int c = 0; c < 3; ++c) ud[c] = d[c];
    }
  });
  // A longest side of zero length means the outer points all coincide, which leaves no direction
  // for the u axis.
  if (best <= 0.0) return -1;
  const double ul = std::sqrt(best);
  for (double& c : ud) c /= ul;
  const double* o = points + 3 * best_from;
  double vd[3] = {n[1] * ud[2] - n[2] * ud[1], n[2] * ud[0] - n[0] * ud[2],
                  n[0] * ud[1] - n[1] * ud[0]};
  double d = -(o[0] * n[0] + o[1] * n[1] + o[2] * n[2]);
  u->clear();
  v->clear();
  // Loops are taken in list order, so the first `no` entries of u and v belong to the outer loop.
  // The area sum below and the uv indexing in build_brep_from_fsol both rely on this.
  for (const auto& [start, cnt] : loops) {
    for (int j = 0; j < cnt; ++j) {
      const double* p = points + 3 * facet->loops[start + j];
      const double r[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
      u->push_back(r[0] * ud[0] + r[1] * ud[1] + r[2] * ud[2]);
      v->push_back(r[0] * vd[0] + r[1] * vd[1] + r[2] * vd[2]);
    }
  }
  // This sums to minus twice the enclosed area: the counterclockwise unit square (0,0), (1,0),
  // (1,1), (0,1) gives -2. A positive sum therefore means clockwise.
  double s = 0.0;
  for (int j = 0; j < no; ++j) {
    const int p = j == 0 ? no - 1 : j - 1;
    s += ((*u)[j] - (*u)[p]) * ((*v)[j] + (*v)[p]);
  }
  if (s > 0.0) {
    // Negating the v values together with the v axis leaves the points where they are in space,
    // and negating n too keeps the axes right-handed.
    for (double& w : *v) w = -w;
    for (int c = 0; c < 3; ++c) n[c] = -n[c], vd[c] = -vd[c];
    d = -d;
  }
  *plane = create_plane(2500, n[0], n[1], n[2], d, o, ud, vd);
  // A separate code, because the caller prints the memory message for -2 only.
  if (!*plane) return -2;
  *npoints = static_cast<int>(u->size());
  *sense = 1;
  return 0;
}

int sort_faces_into_shells_4x(const gco::fsol* f, int npts, int nfac,
                              const std::vector<std::vector<int>>& facet_edges,
                              const std::vector<std::vector<int>>& edge_faces, int* nshells,
                              std::vector<int>* order, std::vector<int>* starts) {
  int least = -1;
  for (int p = 0; p < npts; ++p)
    if (least < 0 || f->points[3 * p] < f->points[3 * least]) least = p;
  int start = 0;
  std::vector<std::pair<int, int>> loops;
  for (int i = 0; i < nfac && least >= 0; ++i) {
    bool uses = false;
    if (facet_loops(f->facets[i], &loops))
      for (const auto& [s, n] : loops)
        for (int j = 0; j < n; ++j) uses = uses || f->facets[i].loops[s + j] == least;
    if (uses) {
      start = i;
      break;
    }
  }
  std::vector<char> reached(nfac, 0);
  order->clear();
  starts->clear();
  *nshells = 0;
  // Moves forward only, since a reached facet stays reached; finding the starts of all further
  // shells costs one pass over the facets.
  int next_unreached = 0;
  while (nfac > 0) {
    starts->push_back(static_cast<int>(order->size()));
    ++*nshells;
    std::deque<int> queue{start};
    reached[start] = 1;
    while (!queue.empty()) {
      const int i = queue.front();
      queue.pop_front();
      order->push_back(i);
      for (int e : facet_edges[i])
        for (int g : edge_faces[e])
          if (!reached[g]) {
            // Marked when queued, not when taken out. Otherwise a facet met through two edges
            // before its turn would enter the order twice.
            reached[g] = 1;
            queue.push_back(g);
          }
    }
    while (next_unreached < nfac && reached[next_unreached]) ++next_unreached;
    if (next_unreached >= nfac) break;
    start = next_unreached;
  }
  if (static_cast<int>(order->size()) != nfac) {
    progress_error("Error in sort of faces for shells\n");
    return -1;
  }
  return 0;
}

int build_brep_from_fsol(const gco_slot* fsol_slot, gco_block* out) {
  if (!fsol_slot || !fsol_slot->record || !fsol_slot->header ||
      *static_cast<const int32_t*>(fsol_slot->record) != GCO_FSOL)
    return -1;
  const gco::fsol* f = static_cast<const gco::fsol*>(fsol_slot->record);
  const int F = f->nfac;
  const int P = fsol_position_count(get_fsol_vertex_layout(fsol_slot), f->npts);
  if (F < 1 || P < 1 || !f->facets || !f->points) return -1;

  // Step 1: the edge uses.
  int uses = 0;
  std::vector<std::pair<int, int>> loops;
  for (int i = 0; i < F; ++i) {
    if (!facet_loops(f->facets[i], &loops)) {
      progress_error("Error - facet %d has a short loop list\n", i);
      return -1;
    }
    for (const auto& l : loops) uses += l.second;
  }
  // E goes in as the number of sides and comes back as the number of distinct edges.
  int E = uses, unmatched = 0;
  std::vector<int> lo, hi, per_point;
  std::vector<int64_t> keys;
  if (list_fsol_edges(f, P, F, &E, &unmatched, &lo, &hi, &keys, &per_point) != 0) return -1;

  // For a tetrahedron F = 4, E = 6 and P = 4 give 25 slots: solid 0, planes and faces 1-8, edges
  // 9-14, their curves 15-20, vertices 21-24.
  const int N = 1 + 2 * F + 2 * E + P;
  gco_block b;
  if (!scratch::alloc_slots(fsol_slot->header, 0, N, &b)) return -1;
  int filled = 0;
  std::vector<std::vector<int>> edge_faces(E), facet_edges(F);
  // Releases the block with what has been put in it so far. A record that did not get into its
  // slot is not covered, so the callers below free it first.
  auto fail = [&](const char* msg) {
    if (msg) progress_error("%s", msg);
    release_scratch_block(&b);
    return -1;
  };

  std::vector<double> u, v;
  for (int i = 0; i < F; ++i) {
    const gco::fsol_facet& fc = f->facets[i];
    const int p = 2 * i + 1;
    gco::plane* pl = nullptr;
    int npoints = 0, sense = 0;
    const int rc = compute_facet_normals_4x(&fc, f->points, &pl, &u, &v, &npoints, &sense);
    if (rc == -2) return fail("Error in plane creation - memory exhausted\n");
    if (rc != 0) return fail(nullptr);
    if (!scratch::put(&b, p, GCO_PLANE, pl)) {
      free_plane(&pl);
      return fail("Error in plane creation - memory exhausted\n");
    }
    ++filled;
    // The result needs no test, as step 1 has already read this facet's list successfully.
    facet_loops(fc, &loops);
    gco::face* face = create_face(2100, 0, p, static_cast<int>(loops.size()), npoints, 1);
    if (!face) return fail("Error in face creation - memory exhausted\n");
    if (!scratch::put(&b, p + 1, GCO_FACE, face)) {
      free_face(&face);
      return fail("Error in face creation - memory exhausted\n");
    }
    ++filled;
    if ((fc.facet_attr & NO_OWN_COLOUR) == 0) {
      progress_info("facet colour added value %d\n", fc.facet_attr);
      set_colour_attr(&b, p + 1, 100, fc.facet_attr);
    }
    // use counts sides over the whole face, while j restarts in each loop; first is where the
    // current loop's points begin in u and v.
    int use = 0, first = 0;
    for (int l = 0; l < static_cast<int>(loops.size()); ++l) {
      const int start = loops[l].first, n = loops[l].second;
      face->nedges[l] = n;
      const int32_t* pts = fc.loops + start;
      int failed = 0;
      walk_sides(pts, n, [&](int j, int F0, int I0) {
        if (failed) return;
        const int at = use++;
        // For a hole of 3 points after an outer loop of 4, first is 4, so the closing side runs
        // from uv point 6 to uv point 4.
        const int from_k = first + (j == 0 ? n - 1 : j - 1), to_k = first + j;
        face->direction[at] = F0 < I0 ? 1 : -1;
        // Must be the same formula, with the same point count, as in list_fsol_edges, or the
        // lookup fails.
        const int64_t key = static_cast<int64_t>(std::min(F0, I0)) * P + std::max(F0, I0);
        int k = 0;
        if (find_int_sorted(key, keys.data(), E, &k) != 0) {
          progress_error("Failure to match an edge in the list \n");
          failed = 1;
          return;
        }
        face->edgeptr[at] = 2 * F + 1 + k;
        // The limit is on uses, not on different facets: a facet that runs along an edge twice
        // fills both places by itself.
        if (edge_faces[k].size() >= 2) {
          progress_error("Edge with 3 faces\n");
          progress_error(" ii %d i %d j %d edge %d n %d\n", i, l, j, k,
                         static_cast<int>(edge_faces[k].size()));
          progress_error(" Facet Points (%d) :\n", n);
          for (int q = 0; q < n; ++q) {
            const double* X = f->points + 3 * pts[q];
            progress_error("x=%f y=%f z=%f\n", X[0], X[1], X[2]);
          }
          failed = 1;
          return;
        }
        edge_faces[k].push_back(i);
        facet_edges[i].push_back(k);
        // The poles are relative to the origin, which is the side's start point. The curve follows
        // the loop, not the edge, so its parameter runs against the edge where direction is -1.
        const double cps[8] = {0.0, 0.0, 0.0, 1.0, u[to_k] - u[from_k], v[to_k] - v[from_k], 0.0,
                               1.0};
        const double knots[2] = {0.0, 1.0}, origin[3] = {u[from_k], v[from_k], 0.0},
                     ext[2] = {0.0, 1.0};
        face->edgecurve[at] = create_pcurve(702, 1, 2, cps, knots, origin, 0, ext, 0, 0, 0, 1, 1);
        if (!face->edgecurve[at]) {
          progress_error("Error in edge creation - memory exhausted\n");
          failed = 1;
        }
      });
      if (failed) return fail(nullptr);
      first += n;
    }
  }

  for (int k = 0; k < E; ++k) {
    if (edge_faces[k].empty()) return fail("Edge with no faces\n");
    // Faces sit in the even slots, facet i at 2i + 2. The second entry is -1 on an edge with a
    // single use.
    const int32_t faces[2] = {2 * edge_faces[k][0] + 2,
                              edge_faces[k].size() > 1 ? 2 * edge_faces[k][1] + 2 : -1};
    const int32_t verts[2] = {2 * F + 2 * E + 1 + lo[k], 2 * F + 2 * E + 1 + hi[k]};
    gco::edge* e = create_edge(2200, 2 * F + E + 1 + k, static_cast<int>(edge_faces[k].size()),
                               faces, verts);
    if (!scratch::put(&b, 2 * F + 1 + k, GCO_EDGE, e)) {
      free_edge(&e);
      return fail("Error in edge creation - memory exhausted\n");
    }
    ++filled;
    gco::string* s = scratch::line_string(f->points + 3 * lo[k], f->points + 3 * hi[k]);
    if (!scratch::put(&b, 2 * F + E + 1 + k, GCO_STRING, s)) {
      free_string(&s);
      return fail("Error in edge creation - memory exhausted\n");
    }
    ++filled;
  }

  // Filled in ascending edge number, which fixes the order of edges at a vertex. A point that no
  // loop uses still gets a vertex, with no edges, so the slot positions of the others hold.
  std::vector<std::vector<int32_t>> point_edges(P);
  for (int k = 0; k < E; ++k) {
    point_edges[lo[k]].push_back(2 * F + 1 + k);
    point_edges[hi[k]].push_back(2 * F + 1 + k);
  }
  for (int p = 0; p < P; ++p) {
    gco::vertex* vx = create_vertex(2300, f->points + 3 * p, 0,
                                    static_cast<int>(point_edges[p].size()),
                                    point_edges[p].empty() ? nullptr : point_edges[p].data());
    if (!scratch::put(&b, 2 * F + 2 * E + 1 + p, GCO_VERTEX, vx)) {
      free_vertex(&vx);
      return fail("Error in vertex creation - memory exhausted\n");
    }
    ++filled;
  }

  int nshells = 0;
  std::vector<int> order, starts;
  if (sort_faces_into_shells_4x(f, P, F, facet_edges, edge_faces, &nshells, &order, &starts) != 0)
    return fail(nullptr);
  std::vector<int32_t> counts, ids;
  // A single shell keeps the facets in their input order; only with several shells does the
  // breadth-first order decide the face list.
  if (nshells == 1) {
    counts.push_back(F);
    for (int i = 0; i < F; ++i) ids.push_back(2 * i + 2);
  } else {
    for (int s = 0; s < nshells; ++s) {
      // The last shell has no successor in starts and ends at F, which is the length of order once
      // the sort has succeeded.
      const int end = s + 1 < nshells ? starts[s + 1] : F;
      counts.push_back(end - starts[s]);
      for (int q = starts[s]; q < end; ++q) ids.push_back(2 * order[q] + 2);
    }
  }
  gco::bsolid* solid = create_bsolid(2400, unmatched, nshells, counts.data(), ids.data());
  if (!scratch::put(&b, 0, GCO_BSOLID, solid)) {
    free_bsolid(&solid);
    return fail(nullptr);
  }
  ++filled;
  // Compares the records put with the slots allocated, so a slot left empty by a change to the
  // layout shows up here, before *out is written.
  if (filled != N) return fail("Error in entity count \n");
  *out = b;
  return 0;
}
