/*
 * Turns outlines of catids, traced through a grid cell, into polygons of a facet point store. The
 * cell data supplies a plane and a normal; loops of boundary points found inside the outline may
 * join it as holes, and an outline without holes is cut where it touches itself. All paths end in
 * one routine that checks the counted loop lists, orients them by sense and raises npolygons last.
 * Catids index the store's points, which must be there before an outline is projected.
 */
#include "brep/facet/facet_polygons.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "brep/facet/grid_intersections.h"
#include "framework/options.h"
#include "framework/run_log.h"

int add_facet_polygon(const int* catids, int count, const double* normal, int sense,
                      facet_point_store* store) {
  if (count < 3) return 0;
  // Per-thread list: the polygon copies it, and nothing below adds polygons in turn.
  thread_local std::vector<int> list;
  list.resize(static_cast<std::size_t>(count) + 1);
  list[0] = count;
  std::copy(catids, catids + count, list.begin() + 1);
  return add_holed_facet_polygon(1, list.data(), count + 1, normal, sense, store);
}

int add_holed_facet_polygon(int nloops, const int* list, int len, const double* normal,
                            int sense, facet_point_store* store) {
  // Each loop is its count followed by its catids: [4, a, b, c, d, 3, e, f, g] moves at from 0 to
  // 5 to 9. Checking each count against what is left keeps the reversal below inside the list;
  // entries after the last loop are not stored.
  int at = 0;
  for (int l = 0; l < nloops; ++l) {
    if (at >= len || list[at] < 0 || list[at] > len - at - 1) return -1;
    at += 1 + list[at];
  }
  if (store->npolygons >= store->polygon_capacity && grow_facet_polygons(store, store->step > 0 ? store->step : 1) != 0)
    return -1;
  if (static_cast<int>(store->polygons.size()) <= store->npolygons) return -1;
  // Filled in its slot, whose list keeps the memory of a polygon a kept store had there
  // (the slot counts only once npolygons takes it in).
  facet_polygon& p = store->polygons[store->npolygons];
  try {
    p.loops.assign(list, list + at);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // A sense of 0 or less turns every loop and the normal together, so the winding keeps its
  // relation to the normal: [3, 7, 8, 9] is stored as [3, 9, 8, 7]. The counts stay in place.
  if (sense <= 0) {
    for (int a = 0; a < at; a += 1 + p.loops[a])
      std::reverse(p.loops.begin() + a + 1, p.loops.begin() + a + 1 + p.loops[a]);
  }
  const double s = sense > 0 ? 1.0 : -1.0;
  for (int c = 0; c < 3; ++c) p.normal[c] = s * normal[c];
  p.nloops = nloops;
  ++store->npolygons;
  return 0;
}

namespace {

void project_point(const facet_point_store& store, int catid, const double* o,
                   const double* a1, const double* a2, double* xy) {
  const double* p = &store.points[3 * static_cast<std::size_t>(catid)];
  const double d[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
  xy[0] = d[0] * a1[0] + d[1] * a1[1] + d[2] * a1[2];
  xy[1] = d[0] * a2[0] + d[1] * a2[1] + d[2] * a2[2];
}

}  // namespace

int project_facet_outline(const facet_point_store& store, const int* catids, int count,
                          const double* origin, const double* axis1, const double* axis2,
                          std::vector<double>* out) {
  for (int k = 0; k < count; ++k)
    if (catids[k] < 0 || catids[k] >= store.npoints) return -1;
  std::vector<double> pts(2 * (static_cast<std::size_t>(count) + 1));
  for (int k = 0; k < count; ++k) project_point(store, catids[k], origin, axis1, axis2, &pts[2 * k]);
  if (count > 0) {
    pts[2 * count] = pts[0];
    pts[2 * count + 1] = pts[1];
  }
  *out = std::move(pts);
  return 0;
}

// Counts where the outline crosses the line through the point along axis1, to its right and to its
// left; inside needs an odd count on both sides. For the square (0,0), (2,0), (2,2), (0,2) the
// point (1,1) has one crossing each way and gives 1, while (3,1) has two on its left and gives 0.
int point_in_facet_outline(const std::vector<double>& outline, int count,
                           const facet_point_store& store, const double* origin,
                           const double* axis1, const double* axis2, int catid) {
  if (catid < 0 || catid >= store.npoints || count < 3 ||
      outline.size() < 2 * static_cast<std::size_t>(count))
    return 0;
  double q[2];
  project_point(store, catid, origin, axis1, axis2, q);
  auto y = [&](int k) { return outline[2 * k + 1]; };
  auto x = [&](int k) { return outline[2 * k]; };
  auto on_line = [&](int k) { return std::fabs(y(k) - q[1]) < 1e-4; };
  // The walk has to start at a corner off the line, as the sign at prev decides a crossing. When
  // corner 0 is on it the search runs backwards from the last; an outline wholly within 1e-4 of
  // the line gives 0.
  int s0 = 0;
  if (on_line(0)) {
    s0 = -1;
    for (int k = count - 1; k > 0; --k)
      if (!on_line(k)) {
        s0 = k;
        break;
      }
    if (s0 < 0) return 0;
  }
  int prev = s0, skipped = -1, right = 0, left = 0;
  for (int m = 1; m <= count; ++m) {
    const int cur = (s0 + m) % count;
    // Corners on the line are passed over and the last one is kept as the crossing place. If the
    // neighbours off the line are on the same side, the outline just touches it and nothing is
    // counted.
    if (on_line(cur)) {
      skipped = cur;
      continue;
    }
    const double a = y(prev) - q[1], b = y(cur) - q[1];
    if ((a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0)) {
      const double cx = skipped >= 0 ? x(skipped) : x(prev) + (x(cur) - x(prev)) * a / (a - b);
      if (cx > q[0])
        ++right;
      else
        ++left;
    }
    skipped = -1;
    prev = cur;
  }
  return (right % 2 == 1 && left % 2 == 1) ? 1 : 0;
}

namespace {

// Twice the signed area of the projected outline points at positions at[0 .. n-1].
double turned_area(const std::vector<double>& xy, const int* at, int n) {
  // Positive when the points run counterclockwise seen with axis1 to the right and axis2 up; the
  // last point joins the first.
  double a = 0.0;
  for (int k = 0; k < n; ++k) {
    const double* p = &xy[2 * static_cast<std::size_t>(at[k])];
    const double* q = &xy[2 * static_cast<std::size_t>(at[(k + 1) % n])];
    a += p[0] * q[1] - q[0] * p[1];
  }
  return a;
}

// Adds a traced outline as a polygon. An outline that comes back to a catid it holds is
// pinched there (the boundary touched the path at that point): a loop cut off at the pinch
// that turns as the whole outline does is a piece of the facet on its own, which the
// triangles of the pinched outline lost; one turning the other way (a hole touching the
// path) stays in the outline. origin, axis1, axis2: the cell's plane for the turning sense.
int add_traced_outline(const std::vector<int>& outline, const double* origin, const double* axis1,
                       const double* axis2, const double* normal, int sense,
                       facet_point_store* store) {
  const int count = static_cast<int>(outline.size());
  thread_local std::vector<int> sorted, at, ids;
  sorted.assign(outline.begin(), outline.end());
  std::sort(sorted.begin(), sorted.end());
  std::vector<double> xy;
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() ||
      project_facet_outline(*store, outline.data(), count, origin, axis1, axis2, &xy) != 0)
    return add_facet_polygon(outline.data(), count, normal, sense, store);
  at.resize(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) at[static_cast<std::size_t>(k)] = k;
  const double whole = turned_area(xy, at.data(), count);
  at.clear();
  const int before = store->npolygons;  // a failure takes back the pieces stored
  // at is a stack of outline positions not yet stored. For catids 1, 2, 3, 4, 2, 5 the second 2
  // closes the loop 2, 3, 4; if that turns as the whole does it becomes a polygon, the stack
  // shrinks to 1, 2, and 1, 2, 5 is left for the end. A loop of fewer than three points stays in.
  for (int k = 0; k < count; ++k) {
    auto it = std::find_if(at.begin(), at.end(), [&](int p) { return outline[p] == outline[k]; });
    const int n = static_cast<int>(at.end() - it);
    if (it != at.end() && n >= 3 && turned_area(xy, &*it, n) * whole > 0.0) {
      ids.clear();
      for (auto p = it; p != at.end(); ++p) ids.push_back(outline[*p]);
      if (add_facet_polygon(ids.data(), n, normal, sense, store) != 0) {
        store->npolygons = before;
        return -1;
      }
      at.erase(it + 1, at.end());
    } else {
      at.push_back(k);
    }
  }
  ids.clear();
  for (const int p : at) ids.push_back(outline[p]);
  if (add_facet_polygon(ids.data(), static_cast<int>(ids.size()), normal, sense, store) != 0) {
    store->npolygons = before;
    return -1;
  }
  return 0;
}

}  // namespace

int emit_traced_facet(const trace_ctx& ctx, const std::vector<int>& outline,
                      const std::vector<double>& cells, const boundary_point_lists& lists,
                      const int* flags, facet_point_store* store) {
  const int count = static_cast<int>(outline.size());
  if (count > ctx.n_isect + ctx.nbpts + 3)
    progress_error("#################### Error n catids used %d, malloced %d\n", count + 1,
                   ctx.n_isect + ctx.nbpts + 4);
  const int nv = ctx.nvvals;
  int i = 0, j = 0, lt = 0;
  decode_grid_num(ctx.start, nv, &i, &j, &lt);
  const bool upper = ctx.steps[1] < 0;
  // Cells come nv - 1 to a row with 25 values each, whereas facet_number below counts nv to a row
  // and two triangles to a cell. With nv 5, i 2 and j 3 the cell starts at 25 * 11 = 275 and its
  // facets are 26 and 27. A negative i or j is refused before cell is used as an index.
  const std::size_t cell = 25 * (static_cast<std::size_t>(i) * (nv - 1) + j);
  if (i < 0 || j < 0 || i >= ctx.nuvals - 1 || j >= nv - 1 || cell + 25 > cells.size()) return -1;
  const double* c = &cells[cell];
  const double* normal = c + (upper ? 22 : 13);
  const int facet_number = (i * nv + j) * 2 + (upper ? 1 : 0);
  if (lists.single_facet != 2)
    return add_traced_outline(outline, c + 4, c + 7, c + 10, normal, ctx.sense, store);

  std::vector<int> list;
  list.push_back(count);
  list.insert(list.end(), outline.begin(), outline.end());
  int nloops = 1;
  std::vector<double> projected;
  bool have_projection = false;
  // Runs of boundary points start at a negative flag and end before the next one or at n. The
  // search begins at 1, so a run that starts at point 0 is not tried as a hole.
  const int n = std::min<int>(ctx.nbpts, static_cast<int>(std::min(lists.catid.size(), lists.facet.size())));
  int a = 1;
  while (a < n && flags[a] >= 0) ++a;
  while (a < n) {
    int b = a + 1;
    while (b < n && flags[b] >= 0) ++b;
    // A run becomes a hole only if each of its points is listed for this triangle; then just its
    // first point is tested against the outline.
    bool inside_triangle = true;
    for (int p = a; p < b; ++p)
      if (lists.facet[p] != facet_number) inside_triangle = false;
    if (inside_triangle) {
      if (!have_projection) {
        if (project_facet_outline(*store, outline.data(), count, c + 4, c + 7, c + 10,
                                  &projected) != 0)
          return -1;
        have_projection = true;
      }
      if (point_in_facet_outline(projected, count, *store, c + 4, c + 7, c + 10,
                                 lists.catid[a]) == 1) {
        list.push_back(b - a);
        for (int p = a; p < b; ++p) list.push_back(lists.catid[p]);
        ++nloops;
        if (brep_options.soldiags)
          progress_info("Included inner loop facet %d from %d to %d\n", facet_number, a, b - 1);
      }
    }
    a = b;
  }
  // Only an outline with no holes is cut at its pinches; with holes it goes in uncut.
  if (nloops == 1) return add_traced_outline(outline, c + 4, c + 7, c + 10, normal, ctx.sense, store);
  return add_holed_facet_polygon(nloops, list.data(), static_cast<int>(list.size()), normal,
                                 ctx.sense, store);
}
