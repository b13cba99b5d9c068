// Facet point store and the uv polyline operations of edge processing and grid facetting.
#include "brep/facet/facet_work.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "framework/run_log.h"

namespace {

// Every growth of the store's two arrays goes through try_resize below, which asks this hook
// first, so a refused allocation takes the same path as exhausted memory. The pointer is shared by
// all threads and is null unless set_facet_store_alloc_probe sets it.
bool (*alloc_probe)(std::size_t) = nullptr;

// Resizes v to n elements; false (v unchanged) when the probe refuses or memory runs out.
template <typename T>
bool try_resize(std::vector<T>& v, std::size_t n) {
  // The probe is given elements, not bytes or points: room for 100 points asks for 300 doubles.
  if (alloc_probe && !alloc_probe(n)) return false;
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

double cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

bool segments_cross(const double* a0, const double* a1, const double* b0, const double* b1,
                    double* ta, double* tb) {
  const double ax = a1[0] - a0[0], ay = a1[1] - a0[1];
  const double bx = b1[0] - b0[0], by = b1[1] - b0[1];
  const double c = cross2(ax, ay, bx, by);
  const double la = ax * ax + ay * ay, lb = bx * bx + by * by;
  // Dividing out the lengths, this asks for a sine above 1e-5 between the segments, whatever their
  // scale. Written as a negated comparison, it also turns away zero-length segments (0 > 0 is
  // false) and NaN before c is divided by.
  if (!(c * c > 1e-10 * la * lb)) return false;
  const double wx = b0[0] - a0[0], wy = b0[1] - a0[1];
  // From a0 + s A = b0 + t B, crossing with B removes t and crossing with A removes s. For
  // (0,0)-(2,0) and (1,-1)-(1,1), c = 4 and w = (1,-1), which gives s = 2/4 and t = 2/4.
  const double s = cross2(wx, wy, bx, by) / c;
  const double t = cross2(wx, wy, ax, ay) / c;
  if (s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0) return false;
  const bool inner_s = s > 1e-6 && s < 0.999999;
  const bool inner_t = t > 1e-6 && t < 0.999999;
  // Neighbouring segments of a polyline meet at s = 1, t = 0, so demanding an interior hit on at
  // least one keeps shared vertices from counting. A vertex resting on the middle of another
  // segment still counts.
  if (!inner_s && !inner_t) return false;
  *ta = s;
  *tb = t;
  return true;
}

namespace {

// First and one-past-last index of the loop holding point i.
void loop_bounds(const int* loop_start, int count, int i, int* first, int* end) {
  // Needs 0 <= i < count. The ends of the array bound the scan as well as the flags: with flags
  // 1,0,0,1,0 and i = 4 the result is first 3, end 5.
  int f = i;
  while (f > 0 && !loop_start[f]) --f;
  int e = i + 1;
  while (e < count && !loop_start[e]) ++e;
  *first = f;
  *end = e;
}

// The end point id an edge's readers use (npts2 when positive, else npts).
bool edge_end_ids(const ogl_edge_data& e, int* first, int* last) {
  const int n = e.npts2 > 0 ? e.npts2 : e.npts;
  if (n < 1 || e.point_ids.size() < (std::size_t)n) return false;
  *first = e.point_ids[0];
  *last = e.point_ids[(std::size_t)n - 1];
  return true;
}

}  // namespace

void set_facet_store_alloc_probe(bool (*probe)(std::size_t count)) { alloc_probe = probe; }

int init_facet_point_store(facet_point_store* s, int point_capacity, int polygon_capacity,
                           int step) {
  *s = facet_point_store{};
  // The limit keeps 3 * point_capacity, the number of coordinates, within int. A refusal here
  // leaves the store empty with step 0, since the reset above has already dropped the old
  // contents.
  if (point_capacity < 0 || polygon_capacity < 0 || point_capacity > INT_MAX / 3) {
    progress_error("Memory unavailable for reduced number - terminating\n");
    return -1;
  }
  s->step = step;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The capacities are recorded only once both arrays have their size, so a store never claims
    // room that it has in one array alone.
    if (try_resize(s->points, 3 * (std::size_t)point_capacity) &&
        try_resize(s->polygons, (std::size_t)polygon_capacity)) {
      s->point_capacity = point_capacity;
      s->polygon_capacity = polygon_capacity;
      return 0;
    }
    // Points may have been allocated before polygons failed; releasing both first lets the smaller
    // retry use that memory.
    s->points = {};
    s->polygons = {};
    if (attempt == 0) {
      progress_error("Failure to allocate memory for points array\n");
      progress_error("Continuing with reduced points allocation\n");
      // The product is cut to a whole number (7 becomes 5), and the second try works with these
      // reduced values. After a return of 0 the store's own capacities therefore count, not the
      // ones asked for.
      point_capacity = (int)(point_capacity * 0.8);
      polygon_capacity = (int)(polygon_capacity * 0.8);
    }
  }
  progress_error("Memory unavailable for reduced number - terminating\n");
  return -1;
}

int reuse_facet_point_store(facet_point_store* s, int point_capacity, int polygon_capacity,
                            int step) {
  if (point_capacity >= 0 && polygon_capacity >= 0 && point_capacity <= INT_MAX / 3) {
    const std::size_t np = 3 * (std::size_t)point_capacity, ng = (std::size_t)polygon_capacity;
    // An array that is already long enough is left alone, so its size can exceed the recorded
    // capacity: a store of 1000 points reused for 200 keeps 3000 doubles but reports 200.
    if ((s->points.size() >= np || try_resize(s->points, np)) &&
        (s->polygons.size() >= ng || try_resize(s->polygons, ng))) {
      s->npoints = 0;
      s->npolygons = 0;
      s->point_capacity = point_capacity;
      s->polygon_capacity = polygon_capacity;
      s->step = step;
      return 0;
    }
  }
  // Reached for arguments out of range and for a failed growth alike; init starts by replacing the
  // whole store, which frees whatever this attempt had enlarged.
  return init_facet_point_store(s, point_capacity, polygon_capacity, step);
}

int grow_facet_point_store(facet_point_store* s, int n) {
  if (n < 0) n = 0;
  // The sum is taken in long long because npoints + n could overflow int.
  if ((long long)s->point_capacity >= (long long)s->npoints + n) return 0;
  // With capacity and count 100 and step 50, n = 10 gives 150, while n = 80 gives 100 + 50 + 80 =
  // 230. The larger request gets its own room and still leaves a step spare.
  long long cap = (long long)std::max(s->point_capacity, s->npoints) + std::max(s->step, 0) +
                  (n >= s->step ? n : 0);
  // A step that is not positive still makes room for the request.
  cap = std::max(cap, (long long)s->npoints + n);
  // The resize may move the array, so pointers into points taken before this call must be fetched
  // again. Stored catids stay valid because they are indices.
  if (cap > INT_MAX / 3 || !try_resize(s->points, 3 * (std::size_t)cap)) {
    progress_error("Memory allocation error - cannot allocate additional memory");
    progress_error(" for points creation\n");
    return -1;
  }
  s->point_capacity = (int)cap;
  return 0;
}

void free_facet_point_store(facet_point_store* s) {
  // Swapping with a fresh store hands the old arrays to a local, whose destructor frees them at
  // return; clearing the vectors would keep their memory. Only step survives, ready for later
  // growth.
  facet_point_store empty;
  empty.step = s->step;
  std::swap(*s, empty);
}

int grow_facet_polygons(facet_point_store* s, int extra) {
  if (extra < 0) extra = 0;
  if ((long long)s->npolygons + extra <= s->polygon_capacity) return 0;
  const long long base = std::max(s->polygon_capacity, s->npolygons);
  long long growth = (long long)std::max(s->step, 0) + (s->step <= extra ? extra : 0);
  growth = std::max(growth, (long long)s->npolygons + extra - base);
  // Each failed try moves the growth halfway down to the request. With step 40 and extra 10 the
  // six tries add 40, 25, 17, 13, 11 and 10.
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (base + growth <= INT_MAX && try_resize(s->polygons, (std::size_t)(base + growth))) {
      s->polygon_capacity = (int)(base + growth);
      return 0;
    }
    // The bare request has just failed, and a smaller growth is not tried.
    if (growth <= extra) break;
    growth = (growth + extra) / 2;
  }
  progress_error("Memory allocation error - cannot allocate additional memory");
  progress_error(" for facet creation\n");
  progress_error("Current allocation %d facets, require %d additional facets\n",
                 s->polygon_capacity, extra);
  return -1;
}

int chain_edge_directions(const std::vector<ogl_edge_data>& edges, int a, int b, int* dir_a,
                          int* dir_b) {
  int af = 0, al = 0, bf = 0, bl = 0;
  if (a < 0 || b < 0 || (std::size_t)a >= edges.size() || (std::size_t)b >= edges.size() ||
      !edge_end_ids(edges[(std::size_t)a], &af, &al) ||
      !edge_end_ids(edges[(std::size_t)b], &bf, &bl))
    return -1;
  int da = 0, db = 0;
  // The sign decides which end of a is tried first: its first point when negative, its last
  // otherwise. That matters when both ends are shared: two edges both running from id 1 to id 5
  // give (-1, 1) for a negative *dir_a and (1, -1) for a positive one. If the preferred end does
  // not match, the other is tried, so a direction already set can be turned round.
  if (*dir_a < 0) {
    // A match at a's first point means that a is walked backwards to arrive there; b then runs
    // forwards if it starts at that point and backwards if it ends there.
    if (af == bf) da = -1, db = 1;
    else if (af == bl) da = -1, db = -1;
    else if (al == bf) da = 1, db = 1;
    else if (al == bl) da = 1, db = -1;
  } else {
    if (al == bf) da = 1, db = 1;
    else if (al == bl) da = 1, db = -1;
    else if (af == bf) da = -1, db = 1;
    else if (af == bl) da = -1, db = -1;
  }
  if (da == 0) return -1;
  *dir_a = da;
  *dir_b = db;
  return 0;
}

namespace {

int window_cells_min = 64;

// One pair of the window narrowing: points i and j closer than both windows (and not the
// same point) narrow the window they fill more of to 0.9 of their distance.
inline void narrow_windows(const double* uv, int i, int j, double* du, double* dv, double* wu,
                           double* wv) {
  const double eu = std::fabs(uv[2 * j] - uv[2 * i]);
  const double ev = std::fabs(uv[2 * j + 1] - uv[2 * i + 1]);
  // Points within 1e-5 of each other in both u and v count as one. Without this exit a repeated
  // point would shrink a window to almost nothing.
  if (eu * eu <= 1e-10 && ev * ev <= 1e-10) return;
  if (!(eu < *wu && ev < *wv)) return;
  // Cutting the direction that is filled more loses the least. With both windows 1 and distances
  // 0.5 and 0.2, wu becomes 0.45 and du 0.225, and the pair no longer fits because 0.5 >= 0.45.
  if (eu / *wu > ev / *wv) {
    *wu = 0.9 * eu;
    *du = *wu / 2.0;
  } else {
    *wv = 0.9 * ev;
    *dv = *wv / 2.0;
  }
}

// Work arrays of the binned window search, kept from call to call.
struct window_cells_work {
  std::vector<std::pair<long long, int>> keyed;  // (cell key, point), sorted
  std::vector<long long> run_key;                // per run of one key: the key
  std::vector<int> run_start;                    // per run: its first entry (one more at the end)
  std::vector<int> run_of;                       // per point: its run
  std::vector<int> left, right;                  // per run: first run at or above the key of
                                                 // the cell below it in the column before, after
  std::vector<int> partners;
};

// The pairs (i, j), i < j, in the order of the plain double loop, but only those whose
// points share a window: the windows only narrow, so a pair apart by a window at row i
// stays apart. The points are binned in cells twice the windows wide (rebinned when a
// window falls below an eighth of its cells), so a row's partners lie in its 3 x 3 cells.
// A column's three cells have consecutive keys, so each is a stretch of runs found from the
// point's own run (the columns beside it by one sweep over the runs per binning).
// false when a coordinate is not finite (nothing done; the caller runs the plain loop).
bool narrow_windows_binned(const double* uv, int count, double* du, double* dv, double* wu,
                           double* wv) {
  double lo[2] = {0.0, 0.0};
  for (int i = 0; i < 2 * count; ++i) {
    if (!std::isfinite(uv[i])) return false;
    lo[i % 2] = i < 2 ? uv[i] : std::min(lo[i % 2], uv[i]);
  }
  // Distances are never negative, so a window of zero or less admits no pair and finite windows
  // mean there is nothing left to do. A NaN window is passed back to the plain loop.
  if (!(*wu > 0.0 && *wv > 0.0)) return std::isfinite(*wu) && std::isfinite(*wv);
  constexpr long long kMaxCell = 1LL << 30;
  // Cell numbers are shifted by one and capped, so a row and its two neighbours lie in 0 to
  // kMaxCell + 2. A column step of kMaxCell + 3 therefore keeps the cell above or below from
  // running into the next column, and the largest key, near 2^60, fits in long long.
  constexpr long long kColumn = kMaxCell + 3;  // key step from one column to the next
  thread_local window_cells_work w;
  const std::size_t n = static_cast<std::size_t>(count);
  double cu = 0.0, cv = 0.0;
  w.keyed.resize(n);
  w.run_of.resize(n);
  auto cell = [&](double x, double l, double c) {
    const double q = std::floor((x - l) / c);
    // Far points all fall into the last cell. That costs only extra tests, as narrow_windows still
    // checks the real distances.
    return q < static_cast<double>(kMaxCell) ? static_cast<long long>(q) : kMaxCell;
  };
  auto key = [&](long long x, long long y) { return x * kColumn + y; };
  auto bin = [&]() {
    // Points closer than a window differ by at most one cell as long as cells are no narrower than
    // the window. Since windows only shrink, a binning stays valid, and rebinning serves speed
    // alone: cells made for a window of 1 are 2 wide and are redone once it drops below 0.25.
    cu = 2.0 * *wu;
    cv = 2.0 * *wv;
    for (int i = 0; i < count; ++i) {
      w.keyed[static_cast<std::size_t>(i)] = {
          key(cell(uv[2 * i], lo[0], cu) + 1, cell(uv[2 * i + 1], lo[1], cv) + 1), i};
    }
    // Sorting by key and then by point number leaves each run with rising point numbers, which the
    // lower_bound in the row loop relies on.
    std::sort(w.keyed.begin(), w.keyed.end());
    w.run_key.clear();
    w.run_start.clear();
    for (std::size_t e = 0; e < n; ++e) {
      if (e == 0 || w.keyed[e].first != w.keyed[e - 1].first) {
        w.run_key.push_back(w.keyed[e].first);
        w.run_start.push_back(static_cast<int>(e));
      }
      w.run_of[static_cast<std::size_t>(w.keyed[e].second)] =
          static_cast<int>(w.run_key.size()) - 1;
    }
    w.run_start.push_back(count);
    const std::size_t runs = w.run_key.size();
    w.left.resize(runs);
    w.right.resize(runs);
    // The run keys rise, and so do both thresholds, so a and b never step back and the sweep is
    // linear in the runs.
    std::size_t a = 0, b = 0;
    for (std::size_t r = 0; r < runs; ++r) {
      while (a < runs && w.run_key[a] < w.run_key[r] - kColumn - 1) ++a;
      while (b < runs && w.run_key[b] < w.run_key[r] + kColumn - 1) ++b;
      w.left[r] = static_cast<int>(a);
      w.right[r] = static_cast<int>(b);
    }
  };
  bin();
  for (int i = 0; i < count; ++i) {
    if (!(*wu > 0.0 && *wv > 0.0)) return true;  // no pair can pass again
    // This must come before the run of point i is read, because rebinning renumbers the runs.
    if (*wu < 0.125 * cu || *wv < 0.125 * cv) bin();
    w.partners.clear();
    const int r = w.run_of[static_cast<std::size_t>(i)];
    const long long k = w.run_key[static_cast<std::size_t>(r)];
    // The runs are in key order, so if the cell below is occupied it can only be the run just
    // before.
    const int own = r > 0 && w.run_key[static_cast<std::size_t>(r - 1)] == k - 1 ? r - 1 : r;
    const int starts[3] = {w.left[static_cast<std::size_t>(r)], own,
                           w.right[static_cast<std::size_t>(r)]};
    const long long lows[3] = {k - kColumn - 1, k - 1, k + kColumn - 1};
    const int nruns = static_cast<int>(w.run_key.size());
    for (int c = 0; c < 3; ++c)
      for (int t = starts[c]; t < nruns && w.run_key[static_cast<std::size_t>(t)] <= lows[c] + 2;
           ++t) {
        const auto first = w.keyed.begin() + w.run_start[static_cast<std::size_t>(t)];
        const auto end = w.keyed.begin() + w.run_start[static_cast<std::size_t>(t) + 1];
        // Starting at i + 1 skips the point itself and the earlier ones, so each pair is met once,
        // from its lower index.
        auto it = std::lower_bound(first, end, std::make_pair(first->first, i + 1));
        for (; it != end; ++it) w.partners.push_back(it->second);
      }
    // Every narrowing changes what later pairs are measured against, so the result depends on the
    // order. Taking partners by rising j across all nine cells gives the same windows as the plain
    // loop.
    std::sort(w.partners.begin(), w.partners.end());
    for (const int j : w.partners) narrow_windows(uv, i, j, du, dv, wu, wv);
  }
  return true;
}

}  // namespace

int set_window_cells_min_points(int points) {
  const int old = window_cells_min;
  window_cells_min = points;
  return old;
}

void limit_grid_steps(const double* uv, const int* loop_start, int count, double* du,
                      double* dv) {
  // A window is the full width 2 * step. The windows and half steps are carried side by side, and
  // every narrowing updates both.
  double wu = 2.0 * *du, wv = 2.0 * *dv;
  if (count < window_cells_min || !narrow_windows_binned(uv, count, du, dv, &wu, &wv))
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j) narrow_windows(uv, i, j, du, dv, &wu, &wv);
  // Each point's loop, from one pass each way.
  thread_local std::vector<int> firsts, ends;
  firsts.resize(static_cast<std::size_t>(std::max(count, 0)));
  ends.resize(firsts.size());
  for (int i = 0; i < count; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    firsts[k] = i > 0 && !loop_start[i] ? firsts[k - 1] : i;
  }
  for (int i = count - 1; i >= 0; --i) {
    const std::size_t k = static_cast<std::size_t>(i);
    ends[k] = i + 1 < count && !loop_start[i + 1] ? ends[k + 1] : i + 1;
  }
  for (int i = 0; i < count; ++i) {
    const int first = firsts[static_cast<std::size_t>(i)], end = ends[static_cast<std::size_t>(i)];
    // With fewer than three points the previous and next points coincide, so there is no turn to
    // split.
    if (end - first < 3) continue;
    const int p = i == first ? end - 1 : i - 1;
    const int n = i == end - 1 ? first : i + 1;
    for (int d = 0; d < 2; ++d) {
      // d 0: u turns back, v window narrowed; d 1 the other way round.
      const int a = d, o = 1 - d;
      double& w = d == 0 ? wv : wu;
      double& h = d == 0 ? *dv : *du;
      const double x = uv[2 * i + a], xp = uv[2 * p + a], xn = uv[2 * n + a];
      // The comparison is strict: a point level with either neighbour in this coordinate is not
      // taken as a turn.
      const bool turns = x < std::min(xp, xn) || x > std::max(xp, xn);
      if (!turns) continue;
      const double y = uv[2 * i + o], yp = uv[2 * p + o], yn = uv[2 * n + o];
      const double d1 = std::fabs(yp - yn), d2 = std::fabs(y - yp), d3 = std::fabs(y - yn);
      if (!(d1 < w && d2 < w && d3 < w)) continue;
      // The gap between the two neighbours sets the window, unless they are practically level;
      // then the larger gap to the turning point does. For v values 0, 0.1, 0.4 around a turn in u
      // and a window of 1, wv becomes 0.36 and dv 0.18. As w and h are references, later points
      // see the narrowed values.
      w = 0.9 * (d1 > 1e-6 ? d1 : std::max(d2, d3));
      h = w / 2.0;
    }
  }
}

void segment_intersection_params(const double* a0, const double* a1, const double* b0,
                                 const double* b1, double* ta, double* tb, double* cross) {
  const double ax = a1[0] - a0[0], ay = a1[1] - a0[1];
  const double bx = b1[0] - b0[0], by = b1[1] - b0[1];
  const double wx = b0[0] - a0[0], wy = b0[1] - a0[1];
  const double c = cross2(ax, ay, bx, by);
  const double na = cross2(wx, wy, bx, by), nb = cross2(wx, wy, ax, ay);
  // This holds when both parameters would be 10 or more in size, so the lines meet at least ten
  // segment lengths away on each. With c = 0.1, na = 2 and nb = 3, 0.01 <= 0.04 reports no
  // meeting. Otherwise the parameters are returned even outside [0, 1]; a *cross of 0 marks the
  // rejected case.
  if (c * c <= 0.01 * std::min(na * na, nb * nb) || c == 0.0) {
    *ta = -10.0;
    *tb = -10.0;
    *cross = 0.0;
    return;
  }
  *ta = na / c;
  *tb = nb / c;
  *cross = c;
}

void boundary_direction_at_point(const double* uv, const int* loop_start, int count, int i,
                                 double s, int* first, int* second) {
  int f = 0, e = 0;
  *first = 0;
  *second = 0;
  if (i < 0 || i >= count) return;
  loop_bounds(loop_start, count, i, &f, &e);
  const int p = i == f ? e - 1 : i - 1;
  const int n = i == e - 1 ? f : i + 1;
  const double du1 = uv[2 * i] - uv[2 * p], dv1 = uv[2 * i + 1] - uv[2 * p + 1];
  const double du2 = uv[2 * n] - uv[2 * i], dv2 = uv[2 * n + 1] - uv[2 * i + 1];
  auto set = [&](int a, int b) { *first = a, *second = b; };
  // Past the start of the segment only its own direction counts: rising u gives (-1, 1), falling u
  // gives (1, -1), and a segment of constant u leaves both 0.
  if (s > 1e-4) {
    if (du2 > 0) set(-1, 1);
    else if (du2 < 0) set(1, -1);
    return;
  }
  const double prod = du1 * du2;
  if (prod > 0) {
    du1 > 0 ? set(-1, 1) : set(1, -1);
  } else if (prod < 0) {
    // At a turn in u both signs agree and tell which way the boundary bends: 1 for clockwise, -1
    // otherwise. For (0,0), (1,0), (0,1) the cross product is 1, giving (-1, -1).
    dv2 * du1 - du2 * dv1 < 0 ? set(1, 1) : set(-1, -1);
  } else if (du1 > 0) {
    // When one neighbouring segment has constant u, the pair for the other's direction is used
    // with one entry set to 0: a clockwise bend keeps the 1, a counterclockwise one the -1. If
    // both have constant u, no branch applies and both signs stay 0.
    dv2 <= 0 ? set(0, 1) : set(-1, 0);
  } else if (du1 < 0) {
    dv2 > 0 ? set(1, 0) : set(0, -1);
  } else if (du2 > 0) {
    dv1 > 0 ? set(0, 1) : set(-1, 0);
  } else if (du2 < 0) {
    dv1 <= 0 ? set(1, 0) : set(0, -1);
  }
}

namespace {
thread_local long polyline_crossings = 0;
}  // namespace

long uv_polyline_crossings_found() { return polyline_crossings; }

void note_uv_polyline_crossing(const double* uv, int n, int i, int j, int* seg1, int* seg2,
                               int* ncross, double* point) {
  double ta = 0.0, tb = 0.0;
  // Points i + 1 and j + 1 are read without wrapping round, so both must be below n.
  if (!segments_cross(uv + 2 * i, uv + 2 * i + 2, uv + 2 * j, uv + 2 * j + 2, &ta, &tb)) return;
  ++*ncross;
  ++polyline_crossings;
  progress_error("Number of points = %d\n", n);
  progress_error("Number of intersections = %d\n", *ncross);
  progress_error("  i1 = %d, i2 = %d\n", i, j);
  for (int k = 0; k < n; ++k) progress_error("INS POI: X%f Y%f Z0.0\n", uv[2 * k], uv[2 * k + 1]);
  // The first crossing is recognised by the running count, so the caller has to set *ncross to 0
  // before its first pair.
  if (*ncross == 1) {
    *seg1 = i;
    *seg2 = j;
    point[0] = uv[2 * i] + ta * (uv[2 * i + 2] - uv[2 * i]);
    point[1] = uv[2 * i + 1] + ta * (uv[2 * i + 3] - uv[2 * i + 1]);
  }
}

void find_uv_polyline_crossings(const double* uv, int n, int* seg1, int* seg2, int* ncross,
                                double* point) {
  *ncross = 0;
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 1; j + 1 < n; ++j)
      note_uv_polyline_crossing(uv, n, i, j, seg1, seg2, ncross, point);
}

int find_loop_self_crossing(const double* uv, int n, int* seg1, int* seg2) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      // The wrap supplies the closing segment, so here the first point need not be repeated at the
      // end, unlike in the polyline search.
      const int i1 = (i + 1) % n, j1 = (j + 1) % n;
      double ta = 0.0, tb = 0.0;
      if (segments_cross(uv + 2 * i, uv + 2 * i1, uv + 2 * j, uv + 2 * j1, &ta, &tb)) {
        *seg1 = i;
        *seg2 = j;
        return -1;
      }
    }
  return 0;
}

int find_loops_crossing(const double* uv1, int n1, const double* uv2, int n2, int* seg1,
                        int* seg2) {
  // A 0 says only that no segments cross: a loop lying wholly inside the other gives 0 too. An
  // empty loop skips the body, so the modulo never divides by zero.
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) {
      const int i1 = (i + 1) % n1, j1 = (j + 1) % n2;
      double ta = 0.0, tb = 0.0;
      if (segments_cross(uv1 + 2 * i, uv1 + 2 * i1, uv2 + 2 * j, uv2 + 2 * j1, &ta, &tb)) {
        *seg1 = i;
        *seg2 = j;
        return -1;
      }
    }
  return 0;
}
