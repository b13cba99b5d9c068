/*
 * Cuts the uv grid of a face, two triangles to a cell, along the face's boundary and passes each
 * polygon found to the store as a list of catids. trace_grid_facets puts the boundary crossings in
 * order, spreads those that lie too close and walks the sides of every triangle with one tracer.
 * The walk changes between trace_out outside the face, trace_facet inside it and trace_inbnd along
 * the boundary, which call one another. They share the context of the current path, so start_catid
 * is saved and restored around nested facets. The crossings must be indexed before the first walk.
 */
#include "brep/facet/facet_trace.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <new>

#include "framework/options.h"
#include "framework/run_log.h"

// Node (i, j) has the number 3 * (i * nv + j), and the lines that start there are numbered from
// it: +0 along v, +1 along u, +2 the diagonal. With nv = 4, node 18 is i = 1, j = 2, and code 1
// gives feature 19 and next node 30. Code -1 from node 30 gives feature 19 again with sign -1, so
// both triangles beside a line find the same crossings. A step off the grid or an unknown code
// returns -1 and leaves *step alone.
int grid_path_step(int node, int code, int nuvals, int nvvals, const std::vector<double>& cells,
                   path_step* step) {
  const int nv = nvvals;
  if (nv < 2 || nuvals < 2 || node < 0) return -1;
  const int i = node / (3 * nv), j = node / 3 - nv * i;
  // Nodes in the last row or column start no cell, so the index is held back by one: a side on the
  // far edge of the grid takes its length from the cell beside it.
  const int ci = std::min(i, nuvals - 2), cj = std::min(j, nv - 2);
  auto du = [&](int col) { return cells[25 * (static_cast<std::size_t>(col) * (nv - 1) + cj) + 1]; };
  auto dv = [&](int row) { return cells[25 * (static_cast<std::size_t>(ci) * (nv - 1) + row) + 3]; };
  // This has to come before the switch, because du and dv read cells without a test of their own.
  if (cells.size() < 25 * static_cast<std::size_t>(nuvals - 1) * (nv - 1)) return -1;
  path_step s;
  switch (code) {
    case 1:
      if (i + 1 >= nuvals) return -1;
      s = {node + 1, 1, node + 3 * nv, {du(i), 0.0}};
      break;
    case 2:
      if (i + 1 >= nuvals || j + 1 >= nv) return -1;
      s = {node + 2, 1, node + 3 * nv + 3, {du(i), dv(j)}};
      break;
    case 3:
      if (j + 1 >= nv) return -1;
      s = {node, 1, node + 3, {0.0, dv(j)}};
      break;
    // A backward step takes its line and its length from the node it arrives at, since lines and
    // cells belong to their lower node; only the direction changes sign.
    case -1:
      if (i < 1) return -1;
      s = {node - 3 * nv + 1, -1, node - 3 * nv, {-du(i - 1), 0.0}};
      break;
    case -2:
      if (i < 1 || j < 1) return -1;
      s = {node - 3 * nv - 1, -1, node - 3 * nv - 3, {-du(i - 1), -dv(j - 1)}};
      break;
    case -3:
      if (j < 1) return -1;
      s = {node - 3, -1, node - 3, {0.0, -dv(j - 1)}};
      break;
    default: return -1;
  }
  *step = s;
  return 0;
}

// Tells whether a path along d runs inside the face at a boundary point, the face lying left of
// the boundary. f > 0 puts d left of the outgoing direction, g > 0 left of the incoming one, and h
// > 0 means the boundary turns right, where being left of either is enough. Returns 1 for inside,
// -1 for outside and 2 for inside with the boundary going on to the left of the path. A boundary
// running along (0, 1) both ways and d = (1, 0) give f = g = -1, so -1.
int line_inout(const double* d, const double* from_prev, const double* to_next) {
  const double* a = to_next;
  const double* b = from_prev;
  const double f = a[0] * d[1] - a[1] * d[0];
  const double g = b[0] * d[1] - b[1] * d[0];
  const double h = a[0] * b[1] - a[1] * b[0];
  const double eps = 1e-10;
  if (f > eps) {
    // d lies on the line of the incoming direction. Onward along it is inside, as the boundary
    // must then turn right; back along it counts as outside.
    if (std::fabs(g) < eps) return (b[0] * d[0] + b[1] * d[1] > 0.0) ? 1 : -1;
    return (g > 0.0 || h > 0.0) ? 1 : -1;
  }
  // d lies on the line of the outgoing direction. The same way counts as inside, the opposite way
  // only if d is clearly left of the incoming direction.
  if (std::fabs(f) < eps) return (a[0] * d[0] + a[1] * d[1] > 0.0 || g >= eps) ? 1 : -1;
  if (brep_options.soldiags && g > 0.0 && g < eps)
    progress_warn("line_inout check - possible inconsistency %.12f\n", g);
  // Right of the outgoing direction, d is inside only at a corner that does not turn left. With
  // from_prev (-1, -1), to_next (-1, 1) and d (1, 0), f = -1, g = 1 and h = 2, which gives 2.
  return (g <= eps || h < 0.0) ? -1 : 2;
}

void sort_intersection_index(const grid_intersection* records, int n, std::vector<int>* index,
                             num_ranges* ranges) {
  index->resize(static_cast<std::size_t>(std::max(n, 0)));
  if (ranges != nullptr) {
    ranges->first.clear();
    // Nums run from negative (nodes) to positive (lines), so their difference is taken in long
    // long, where it cannot overflow.
    long long lo = 0, hi = -1;
    for (int k = 0; k < n; ++k) {
      lo = k == 0 ? records[k].num : std::min<long long>(lo, records[k].num);
      hi = k == 0 ? records[k].num : std::max<long long>(hi, records[k].num);
    }
    // A count per num, in num order and record order within each: the stable order.
    if (n > 0 && hi - lo <= 16LL * n + 4096) {
      // Counting is used only while the span of nums stays in proportion to n, which bounds the
      // table. If it is not used, first stays empty, and next_path_intersection takes that as the
      // sign to bisect the index instead.
      const std::size_t span = static_cast<std::size_t>(hi - lo) + 1;
      std::vector<int>& first = ranges->first;
      first.assign(span + 1, 0);
      ranges->lo = static_cast<int>(lo);
      for (int k = 0; k < n; ++k) ++first[static_cast<std::size_t>(records[k].num - lo) + 1];
      // Nums 5, 3, 5 give lo = 3 and counts {0, 1, 0, 2}, summed to {0, 1, 1, 3}. Num 5 then holds
      // places 1 and 2, and the index comes out as {1, 0, 2}.
      for (std::size_t v = 0; v < span; ++v) first[v + 1] += first[v];
      thread_local std::vector<int> fill;
      // Placing the records advances these starts, so a copy is used; first must keep the bounds
      // for the lookups that follow.
      fill.assign(first.begin(), first.end() - 1);
      for (int k = 0; k < n; ++k)
        (*index)[static_cast<std::size_t>(fill[static_cast<std::size_t>(records[k].num - lo)]++)] = k;
      return;
    }
  }
  for (int k = 0; k < n; ++k) (*index)[k] = k;
  std::stable_sort(index->begin(), index->end(),
                   [&](int a, int b) { return records[a].num < records[b].num; });
}

// Finds the nearest crossing ahead of position f on one side of a path. f and *t are measured in
// walking direction, line_frac in the line's own direction, so a side walked backwards mirrors the
// fraction: a record at 0.6 is met at t = 0.4. Returns the record, or -1 with *t untouched when
// nothing lies ahead.
int next_path_intersection(int feature, int sign, double f, int end_node,
                           const grid_intersection* records, int n, const std::vector<int>& index,
                           int sorted, double* t, const num_ranges* ranges) {
  // The 1e-6 keeps the walk moving: a search that resumes at the crossing just handled must not
  // find that crossing again.
  const double x = sign > 0 ? f + 1e-6 : 1.0 - f - 1e-6;
  int best = -1;
  auto consider = [&](int k) {
    const grid_intersection& r = records[k];
    if (r.num != feature) return;
    if (sign > 0 ? (r.line_frac > x && (best < 0 || r.line_frac < records[best].line_frac))
                 : (r.line_frac < x && (best < 0 || r.line_frac > records[best].line_frac)))
      best = k;
  };
  // An index whose size does not match n is not used; the search then falls back to scanning all
  // records.
  const bool use_index = sorted == 1 && static_cast<int>(index.size()) == n;
  const bool by_range = use_index && ranges != nullptr && !ranges->first.empty();
  // The index positions of num v's records, [*a, *b).
  auto range_of = [&](long long v, int* a, int* b) {
    const long long at = v - ranges->lo;
    if (at < 0 || at + 1 >= static_cast<long long>(ranges->first.size())) {
      *a = *b = 0;
      return;
    }
    *a = ranges->first[static_cast<std::size_t>(at)];
    *b = ranges->first[static_cast<std::size_t>(at) + 1];
  };
  if (by_range) {
    int a = 0, b = 0;
    range_of(feature, &a, &b);
    for (int m = a; m < b; ++m) consider(index[static_cast<std::size_t>(m)]);
    // Records at the end node count only when the line itself has nothing ahead, and they are
    // always met at t = 1. The bound on end_node keeps its negation within int.
    if (best < 0 && end_node > INT_MIN + 1) {
      for (const long long v : {-static_cast<long long>(end_node) - 1, -static_cast<long long>(end_node)}) {
        range_of(v, &a, &b);
        if (a < b) {
          *t = 1.0;
          return index[static_cast<std::size_t>(a)];
        }
      }
      return -1;
    }
  } else if (use_index) {
    auto it = std::lower_bound(index.begin(), index.end(), feature,
                               [&](int k, int v) { return records[k].num < v; });
    // The index orders by num alone, so all records of the line are compared to find the nearest
    // one.
    for (; it != index.end() && records[*it].num == feature; ++it) consider(*it);
  } else {
    for (int k = 0; k < n; ++k) consider(k);
  }
  if (best >= 0) {
    *t = sign > 0 ? records[best].line_frac : 1.0 - records[best].line_frac;
    return best;
  }
  if (use_index && end_node > INT_MIN + 1) {
    // The first in index order of num -end_node - 1 or -end_node: the index runs by
    // ascending num, so the first of -end_node - 1 if any, else the first of -end_node.
    for (const int v : {-end_node - 1, -end_node}) {
      auto it = std::lower_bound(index.begin(), index.end(), v,
                                 [&](int k, int w) { return records[k].num < w; });
      if (it != index.end() && records[*it].num == v) {
        *t = 1.0;
        return *it;
      }
    }
    return -1;
  }
  for (int m = 0; m < n; ++m) {
    const int k = use_index ? index[m] : m;
    if (records[k].num == -end_node || records[k].num == -end_node - 1) {
      *t = 1.0;
      return k;
    }
  }
  return -1;
}

namespace {

// From this many boundary crossings on the tracer takes their order from a sorted index
// (measured over the sample parts' facetting).
int boundary_order_min_records = 8;

}  // namespace

// Returns the previous threshold so that a caller can put it back. The value decides only how the
// next crossing is looked up: 0 sorts for every face, a very large value leaves every face to the
// plain scan.
int set_boundary_order_min_records(int records) {
  const int old = boundary_order_min_records;
  boundary_order_min_records = records;
  return old;
}

namespace {

// A negative flag marks the first point of a loop. The search runs back from s to such a point, or
// to point 0, and forward to the last point before the next one. With flags {-1, 0, 0, -1, 0}, s =
// 1 gives the loop 0 to 2.
void loop_of(const int* flags, int nbpts, int s, int* d, int* e) {
  int a = s;
  while (a > 0 && flags[a] >= 0) --a;
  int b = s + 1;
  while (b < nbpts && flags[b] >= 0) ++b;
  *d = a;
  *e = b - 1;
}

}  // namespace

// Scans all records for the first one after hit on the same boundary loop. If none follows, the
// loop's first record is taken, as the loop runs round; if hit is the only record there, hit
// itself is returned and the caller goes round the whole loop.
int next_boundary_intersection(const grid_intersection* records, int n, int hit, const int* flags,
                               int nbpts) {
  const int s = records[hit].seg;
  int d = 0, e = nbpts - 1;
  loop_of(flags, nbpts, s, &d, &e);
  const double sf = records[hit].seg_frac + 1e-6;
  auto less = [&](int a, int b) {
    return records[a].seg < records[b].seg ||
           (records[a].seg == records[b].seg && records[a].seg_frac < records[b].seg_frac);
  };
  int after = -1, wrap = -1;
  for (int k = 0; k < n; ++k) {
    if (k == hit) continue;
    const grid_intersection& r = records[k];
    if (r.seg < d || r.seg > e) continue;
    // A record within 1e-6 after hit on the same segment does not count as following it; it is
    // left as a candidate for the way round.
    if (r.seg > s || (r.seg == s && r.seg_frac > sf)) {
      if (after < 0 || less(k, after)) after = k;
    } else if (r.seg <= s) {
      if (wrap < 0 || less(k, wrap)) wrap = k;
    }
  }
  if (after >= 0) return after;
  if (wrap >= 0) return wrap;
  return hit;
}

namespace {

// std::stable_sort's order (the one order of a stable sort) without its buffer, which it
// takes from the heap on every call: insertion below 33 items, the library's sort above.
// less must be a strict weak order on the items.
template <class Less>
void stable_sort_small(std::vector<int>* v, Less less) {
  if (v->size() > 32) {
    std::stable_sort(v->begin(), v->end(), less);
    return;
  }
  int* a = v->data();
  const std::size_t n = v->size();
  for (std::size_t i = 1; i < n; ++i) {
    const int x = a[i];
    std::size_t j = i;
    // The strict comparison stops at an equal item, which is what keeps equal items in their old
    // order.
    for (; j > 0 && less(x, a[j - 1]); --j) a[j] = a[j - 1];
    a[j] = x;
  }
}

}  // namespace

void boundary_intersection_order(const grid_intersection* records, int n, std::vector<int>* order) {
  order->clear();
  // A fraction that is not a number would break the strict weak order the sort needs. The order is
  // then left empty, and trace_inbnd uses the plain scan.
  for (int k = 0; k < n; ++k)
    if (std::isnan(records[k].seg_frac)) return;
  order->resize(static_cast<std::size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k) (*order)[static_cast<std::size_t>(k)] = k;
  stable_sort_small(order, [&](int a, int b) {
    return records[a].seg < records[b].seg ||
           (records[a].seg == records[b].seg && records[a].seg_frac < records[b].seg_frac);
  });
}

// Finds by bisection what next_boundary_intersection finds by scanning. order must come from
// boundary_intersection_order for the same records, and first and last must be the ends of the
// loop that holds hit.
int next_boundary_intersection_ordered(const grid_intersection* records, int hit,
                                       const std::vector<int>& order, int first, int last) {
  const int s = records[hit].seg;
  const double sf = records[hit].seg_frac + 1e-6;
  // The records after the hit along its loop start where (seg, seg_frac) passes (s, sf);
  // the nearest is the first there, the earliest record among equals.
  auto it = std::partition_point(order.begin(), order.end(), [&](int k) {
    return records[k].seg < s || (records[k].seg == s && !(records[k].seg_frac > sf));
  });
  for (; it != order.end() && records[*it].seg <= last; ++it)
    if (*it != hit) return *it;
  // None after it: the loop's first record wraps round.
  it = std::partition_point(order.begin(), order.end(),
                            [&](int k) { return records[k].seg < first; });
  for (; it != order.end() && records[*it].seg <= last; ++it)
    if (*it != hit) return *it;
  return hit;
}

// Moves crossings of one grid line apart until they lie gap from each other, keeping their
// sequence. Crossings nearer than the 1e-6 that next_path_intersection steps ahead would otherwise
// be passed over by the walk. Only line_frac changes, so the index by num stays valid.
void separate_close_crossings(grid_intersection* records, int n_snapped,
                              const std::vector<int>& by_num, double gap) {
  thread_local std::vector<int> on;
  const std::size_t n = by_num.size();
  for (std::size_t g = 0; g < n;) {
    // One feature's records: [g, h) of the index by num.
    std::size_t h = g + 1;
    const int num = records[by_num[g]].num;
    while (h < n && records[by_num[h]].num == num) ++h;
    // Records with a negative num sit at nodes and have no place along a line to shift; a single
    // record has no neighbour to be parted from.
    if (num < 0 || h - g < 2) {
      g = h;
      continue;
    }
    on.assign(by_num.begin() + static_cast<std::ptrdiff_t>(g),
              by_num.begin() + static_cast<std::ptrdiff_t>(h));
    g = h;
    auto by_frac = [&](int a, int b) { return records[a].line_frac < records[b].line_frac; };
    // A fraction that is not a number orders nothing: the library's sort decides then.
    bool numbers = true;
    for (const int k : on) numbers = numbers && !std::isnan(records[k].line_frac);
    if (numbers) stable_sort_small(&on, by_frac);
    else std::stable_sort(on.begin(), on.end(), by_frac);
    auto lf = [&](std::size_t k) { return records[on[k]].line_frac; };
    for (std::size_t a = 0; a < on.size();) {
      // A run: records each closer than gap to the one before.
      std::size_t b = a;
      // Records below n_snapped are snapped ones. A run made up of these alone keeps its
      // fractions; one unsnapped crossing is enough for the whole run to be spread.
      bool crossing = on[a] >= n_snapped;
      while (b + 1 < on.size() && lf(b + 1) - lf(b) < gap) {
        ++b;
        crossing = crossing || on[b] >= n_snapped;
      }
      const std::size_t m = b - a + 1;
      // Runs are maximal, so the neighbours lie a gap away at least; a run near a node is
      // not pushed closer to it.
      const double lo = a > 0 ? lf(a - 1) + gap : std::min(lf(a), gap);
      const double hi = b + 1 < on.size() ? lf(b + 1) - gap : std::max(lf(b), 1.0 - gap);
      const double span = static_cast<double>(m - 1) * gap;
      // When the run does not fit between its neighbours at this spacing it stays as it is, which
      // also keeps the upper bound of the clamp from falling below the lower one.
      if (m >= 2 && crossing && std::isfinite(lf(a)) && std::isfinite(lf(b)) && span <= hi - lo) {
        // The run is spread about its middle and then held within lo and hi. With gap 0.01,
        // fractions 0.500 and 0.504 become 0.497 and 0.507, while 0.002 and 0.006 near a node
        // become 0.002 and 0.012.
        const double start = std::clamp(0.5 * (lf(a) + lf(b)) - 0.5 * span, lo, hi - span);
        for (std::size_t k = 0; k < m; ++k)
          records[on[a + k]].line_frac = start + static_cast<double>(k) * gap;
      }
      a = b + 1;
    }
  }
}

namespace {

// One face's tracing: the data every path reads and the context of the path in work.
struct tracer {
  trace_ctx ctx;
  // One flag per boundary point, negative at the first point of a loop.
  const int* flags;
  const boundary_point_lists& lists;
  const grid_intersection* rec;
  // Two values per node: its state, then its catid. State -1 is a node inside the face, 0 or more
  // is the record that lies at the node, and trace_start treats anything else as outside.
  const std::vector<int>& node_state;
  const std::vector<double>& cells;
  facet_point_store* store;
  int depth = 0;
  // The records along the boundary and each boundary point's loop (first and last point),
  // for next_boundary_intersection_ordered; order empty: the plain scan.
  std::vector<int> boundary_order{}, loop_first{}, loop_last{};
  // Outline lists by nesting depth, kept from path to path: a nested trace runs one level
  // deeper than every trace still holding its list, and a deque keeps the lists in place.
  std::deque<std::vector<int>> outlines{};
  std::vector<int>& outline_list(int level) {
    while (outlines.size() <= static_cast<std::size_t>(level)) outlines.emplace_back();
    std::vector<int>& o = outlines[static_cast<std::size_t>(level)];
    o.clear();
    return o;
  }

  // An outline holds each catid of its facet once at most; more means the walk cycles.
  std::size_t outline_capacity() const {
    return static_cast<std::size_t>(ctx.nbpts) + ctx.n_isect + 4;
  }
  bool full(const std::vector<int>& outline) const {
    if (outline.size() < outline_capacity()) return false;
    progress_error("Tracing error 206\n");
    return true;
  }
  bool diag() const { return brep_options.soldiags != 0; }

  int node_catid(int node) const {
    const std::size_t at = 2 * static_cast<std::size_t>(node / 3) + 1;
    return at < node_state.size() ? node_state[at] : -1;
  }
  int node_state_of(int node) const {
    const std::size_t at = 2 * static_cast<std::size_t>(node / 3);
    return at < node_state.size() ? node_state[at] : -2;
  }
  // A code of 0 ends a path, so asking for side 3 of a three-sided path fails here.
  int step(int node, int side, path_step* s) const {
    if (side < 0 || side > 3 || ctx.steps[side] == 0) return -1;
    return grid_path_step(node, ctx.steps[side], ctx.nuvals, ctx.nvvals, cells, s);
  }
  int hit_on_side(const path_step& s, double f, double* t) const {
    return next_path_intersection(s.feature, s.sign, f, s.next_node, rec, ctx.n_isect, ctx.index,
                                  ctx.sorted, t, &ctx.ranges);
  }
  // Node at the start of side k of the path.
  int node_before(int k) const {
    // A stretch is given by side numbers only, so its first node is found by replaying the steps
    // from the start of the path.
    int node = ctx.start;
    for (int s = 0; s < k; ++s) {
      path_step st;
      if (step(node, s, &st) != 0) return -1;
      node = st.next_node;
    }
    return node;
  }
  // A polygon that could not be stored becomes -2, which trace_grid_facets keeps apart from the -1
  // of a failed trace.
  int emit(const std::vector<int>& outline) {
    return emit_traced_facet(ctx, outline, cells, lists, flags, store) == 0 ? 0 : -2;
  }
  // Boundary catids passed from hit to next, then next's catid.
  void append_boundary_catids(int hit, int next, std::vector<int>* outline) const {
    const int s = rec[hit].seg, t = rec[next].seg;
    // With next further along the same segment, no boundary point lies between the two. When next
    // is hit itself this must not apply, as the whole loop is then walked.
    if (s == t && next != hit && rec[next].seg_frac > rec[hit].seg_frac) {
      outline->push_back(rec[next].catid);
      return;
    }
    if (t > s) {
      for (int p = s + 1; p <= t; ++p) outline->push_back(lists.catid[p]);
    } else {
      // Only a walk round the loop's end needs the loop; its ends are tabled when the
      // records are ordered (both tables filled once the second is sized).
      int d = 0, e = ctx.nbpts - 1;
      if (!loop_last.empty()) {
        d = loop_first[static_cast<std::size_t>(s)];
        e = loop_last[static_cast<std::size_t>(s)];
      } else {
        loop_of(flags, ctx.nbpts, s, &d, &e);
      }
      // On a loop of points 4 to 7, going from segment 6 to segment 5 appends points 7, 4 and 5.
      for (int p = s + 1; p <= e; ++p) outline->push_back(lists.catid[p]);
      for (int p = d; p <= t; ++p) outline->push_back(lists.catid[p]);
    }
    // A crossing at the very start of its segment coincides with boundary point t, which has just
    // been appended; adding it too would repeat the corner.
    if (rec[next].seg_frac > 1e-6) outline->push_back(rec[next].catid);
  }

  int trace_out(double from, double to);
  int trace_facet(double from, double to);
  int trace_inbnd(double to, int hit, int leave, int r, std::vector<int>* outline, int* side,
                  double* frac, int* node);
  int trace_start();
};

// A stretch as sides: [kf + ff, kt + ft]; false when it is empty.
bool split_stretch(double from, double to, double threshold, int* kf, double* ff, int* kt,
                   double* ft) {
  *kf = static_cast<int>(std::floor(from));
  *ff = from - *kf;
  *kt = static_cast<int>(std::floor(to));
  *ft = to - *kt;
  // An end that falls on a node belongs to the side before it: a stretch from 1.25 to 2.0 becomes
  // side 1 from 0.25 to 1.0, so the walk does not begin side 2.
  if (*ft < threshold) {
    *ft = 1.0;
    *kt -= 1;
  }
  return to - from >= 1e-6;
}

// Nested traces are bounded by the intersections on a path; a deeper nest means the
// records do not describe a consistent boundary.
bool too_deep(const tracer& tr) { return tr.depth > 4 * (tr.ctx.n_isect + 4); }

// Walks a stretch outside the face and emits nothing itself. At the first crossing where the path
// enters the face, all that is left of the stretch goes to trace_facet, which also deals with any
// later exits. Reaching the end without entering is a success with no facet.
int tracer::trace_out(double from, double to) {
  if (diag()) progress_info("Trace_out from %f to %f\n", from, to);
  int kf, kt;
  double ff, ft;
  if (!split_stretch(from, to, 1e-7, &kf, &ff, &kt, &ft)) return 0;
  int node = node_before(kf);
  if (node < 0) return -1;
  double f = ff;
  for (int k = kf; k <= kt;) {
    path_step s;
    if (step(node, k, &s) != 0) return -1;
    double t = 0.0;
    const int hit = hit_on_side(s, f, &t);
    if (diag()) progress_info("trace out i %d inext %d parameter %f\n", k, hit, t);
    if (hit < 0) {
      node = s.next_node;
      ++k;
      f = 0.0;
      continue;
    }
    // A crossing at the end of the stretch is where the calling trace picks up the path, so it is
    // not handled here as well.
    if (k == kt && t >= ft - 1e-6) break;
    const grid_intersection& h = rec[hit];
    if (h.num >= 0) {
      const int r = line_inout(s.dir, h.from_prev, h.to_next);
      if (r < 0 && hit >= ctx.n_snapped && diag())
        progress_error("fsol_trace_out inout err 1\n%f %f %f %f %f %f\n", s.dir[0], s.dir[1],
                       h.from_prev[0], h.from_prev[1], h.to_next[0], h.to_next[1]);
      if (r > 0) {
        // trace_facet takes the first corner of its polygon from start_catid. An outer trace may
        // still be using the old value, so it is put back afterwards.
        const int saved = ctx.start_catid;
        ctx.start_catid = h.catid;
        const int res = trace_facet(k + t, to);
        ctx.start_catid = saved;
        return res;
      }
      f = t;
      continue;
    }
    // At a node the path turns, so the direction of the next side decides whether it enters the
    // face, not that of the side just walked.
    int r = -1;
    path_step nx;
    if (k + 1 <= 3 && step(s.next_node, k + 1, &nx) == 0) r = line_inout(nx.dir, h.from_prev, h.to_next);
    if (r > 0) {
      const int saved = ctx.start_catid;
      ctx.start_catid = h.catid;
      const int res = trace_facet(k + 1, to);
      ctx.start_catid = saved;
      return res;
    }
    node = s.next_node;
    ++k;
    f = 0.0;
  }
  return 0;
}

// Collects one polygon, starting from ctx.start_catid, along the stretch from one
// side-and-fraction position to another. Inner nodes and crossings are appended as the path meets
// them; where the path leaves the face, trace_inbnd follows the boundary and reports where to
// resume. Returns 0, -1 for a failed trace or -2 for a facet that was not stored.
int tracer::trace_facet(double from, double to) {
  if (++depth, too_deep(*this)) {
    --depth;
    progress_error("Tracing error 203\n");
    return -1;
  }
  struct depth_guard {
    int* d;
    ~depth_guard() { --*d; }
  } guard{&depth};
  int kf, kt;
  double ff, ft;
  if (!split_stretch(from, to, 1e-6, &kf, &ff, &kt, &ft)) return 0;
  std::vector<int>& outline = outline_list(depth);
  outline.reserve(static_cast<std::size_t>(ctx.nbpts + ctx.n_isect + 4));
  outline.push_back(ctx.start_catid);
  // Only a stretch over the whole path can close by coming back to its start node. A partial one
  // starts at a crossing and has to close along the boundary in trace_inbnd.
  const bool whole = from < 1e-6 && to > 2.999995;
  if (diag()) progress_info("Trace facet from %f to %f\n", from, to);
  int node = node_before(kf);
  if (node < 0) return -1;
  double f = ff;
  for (int k = kf; k <= kt;) {
    path_step s;
    if (step(node, k, &s) != 0) return -1;
    double t = 0.0;
    const int hit = hit_on_side(s, f, &t);
    if (diag()) progress_info("trace facet next point inext %d, parameter %f\n", hit, t);
    if (hit < 0) {
      // No crossing up to the next node means that the node lies inside the face too, so it must
      // have a catid to serve as a corner.
      const int c = node_catid(s.next_node);
      if (c < 0) {
        progress_error("Tracing error 208\n");
        return -1;
      }
      if (full(outline)) return -1;
      outline.push_back(c);
      if (k == kt) {
        if (!whole) {
          progress_error("Tracing facet error 204\n");
          return -1;
        }
        if (diag()) progress_info("facet closed\n");
        // The node just appended is the start node once more, and the outline lists each corner
        // once.
        outline.pop_back();
        return emit(outline);
      }
      node = s.next_node;
      ++k;
      f = 0.0;
      continue;
    }
    if (k == kt && whole && t > ft - 1e-6) {
      if (diag()) progress_info("facet closed\n");
      return emit(outline);
    }
    const grid_intersection& h = rec[hit];
    int r;
    if (full(outline)) return -1;
    if (h.num < 0) {
      outline.push_back(h.catid);
      r = -1;
      path_step nx;
      // On the last side of the stretch there is no further side to judge by, so r stays -1 and
      // the outline turns onto the boundary.
      if (k != kt && step(s.next_node, k + 1, &nx) == 0) r = line_inout(nx.dir, h.from_prev, h.to_next);
      if (r >= 0) {
        node = s.next_node;
        ++k;
        f = 1e-6;
        continue;
      }
      f = 1.0;
    } else {
      outline.push_back(h.catid);
      r = line_inout(s.dir, h.from_prev, h.to_next);
      if (r != -1 && hit >= ctx.n_snapped && diag())
        progress_error("fsol_trace_facet inout err 1\n%f %f %f %f %f %f\n", s.dir[0], s.dir[1],
                       h.from_prev[0], h.from_prev[1], h.to_next[0], h.to_next[1]);
      // If this point is already in the outline, the boundary from here has been followed before.
      // Staying on the path avoids going round it again.
      if (r == 2 && std::find(outline.begin(), outline.end() - 1, h.catid) != outline.end() - 1)
        r = 1;
      if (r == 1) {
        f = t;
        continue;
      }
      f = t;
    }
    int side = k;
    int rnode = node;
    double frac = f;
    const int res = trace_inbnd(to, hit, hit, r, &outline, &side, &frac, &rnode);
    if (res != 0) return res;
    // trace_inbnd returns the side before the one to resume on. After a polygon has closed it
    // returns a side past the end of the stretch, which ends this loop.
    k = side + 1;
    f = frac;
    node = rnode;
  }
  return 0;
}

// Follows the boundary from hit to the next crossing, which either closes the polygon or lies on
// the path again. The stretch of path cut off in between gets a trace of its own. leave is the
// crossing where the path was left and stays fixed through the recursion, while hit moves on. r
// tells what the path enters beyond leave: outside if negative, otherwise another facet.
int tracer::trace_inbnd(double to, int hit, int leave, int r, std::vector<int>* outline,
                        int* side, double* frac, int* node) {
  if (++depth, too_deep(*this)) {
    --depth;
    progress_error("Tracing error 203\n");
    return -1;
  }
  struct depth_guard {
    int* d;
    ~depth_guard() { --*d; }
  } guard{&depth};
  const int k = *side;
  const double f = *frac;
  const int s_hit = rec[hit].seg;
  const std::size_t at = static_cast<std::size_t>(s_hit);
  const int next = !boundary_order.empty() && s_hit >= 0 && s_hit < ctx.nbpts
                       ? next_boundary_intersection_ordered(rec, hit, boundary_order,
                                                            loop_first[at], loop_last[at])
                       : next_boundary_intersection(rec, ctx.n_isect, hit, flags, ctx.nbpts);
  if (diag())
    progress_info("Trace_inbnd from %f to %f, last intsect %d, next %d\n", k + f, to, hit, next);
  append_boundary_catids(hit, next, outline);
  // Reaching the limit means the boundary walk is going in circles, so the trace is given up.
  if (outline->size() >= outline_capacity()) {
    progress_error("Tracing error 207\n");
    return -1;
  }
  // With r = 2 the boundary splits the triangle and the path beyond leave is still inside the
  // face, so the rest is a second facet starting at leave.
  auto trace_rest = [&](double a, double b) {
    if (r < 0) return trace_out(a, b);
    const int saved = ctx.start_catid;
    ctx.start_catid = rec[leave].catid;
    const int res = trace_facet(a, b);
    ctx.start_catid = saved;
    return res;
  };
  // The first corner has been reached again, so the polygon is complete. Its repeated catid is
  // dropped before storing, and the path beyond the exit is then traced up to the end of the
  // stretch.
  if (rec[next].catid == (*outline)[0]) {
    outline->pop_back();
    const int res = emit(*outline);
    if (diag()) progress_info("Inbnd closes facet\n");
    if (res != 0) return res;
    const int rest = trace_rest(k + f, to);
    *side = static_cast<int>(std::floor(to)) + 1;
    return rest;
  }
  const int kto = static_cast<int>(std::floor(to));
  const grid_intersection& nx = rec[next];
  int j = -1;
  double fp = 0.0;
  path_step sj;
  // Searches the sides of the path from its start for the one that carries the next crossing; j +
  // fp is then its position along the path. A crossing on none of them means the records do not
  // fit together, and the trace fails.
  if (kto >= 0) {
    int n0 = ctx.start;
    for (int jj = 0; jj <= kto && jj <= 3; ++jj) {
      path_step st;
      if (step(n0, jj, &st) != 0) break;
      // Nums are compared without their sign, so a node record can match a line by its number and
      // take its fraction there; otherwise it matches the side that ends at its node, at fraction
      // 1.
      if ((nx.num >= 0 ? nx.num : -nx.num) == st.feature) {
        fp = st.sign > 0 ? nx.line_frac : 1.0 - nx.line_frac;
      } else if (nx.num < 0 && -nx.num == st.next_node) {
        fp = 1.0;
      } else {
        n0 = st.next_node;
        continue;
      }
      j = jj;
      sj = st;
      *node = n0;  // start node of side j for now
      break;
    }
  }
  if (j < 0) {
    progress_error("Tracing error 203\n");
    return -1;
  }
  // Back at the intersection where the path left (a loop that meets the grid only where it
  // touches the path), the boundary has been followed round whole: the path goes on there.
  if (next < ctx.n_snapped && next != leave) {
    // Touching the path at a snapped crossing does not mean going back to it. If the path runs
    // outside from there, or the boundary goes on to its left, the outline stays on the boundary
    // and the search repeats from this crossing.
    const int r2 = line_inout(sj.dir, nx.from_prev, nx.to_next);
    if (r2 == -1 || r2 == 2) {
      if (diag()) progress_info("Inbnd continues\n");
      *node = -1;
      *side = k;
      *frac = f;
      int rnode = 0;
      const int res = trace_inbnd(to, next, leave, r, outline, side, frac, &rnode);
      *node = rnode;
      return res;
    }
  } else if (j < k) {
    progress_error("Tracing error 205\n");
    return -1;
  }
  const int start_j = *node;
  // The skipped part of the path, from the exit to the place of return, may hold facets of its
  // own; they are traced before the outline goes on.
  const int res = trace_rest(k + f, j + fp);
  if (res != 0) return res;
  // The caller resumes at side + 1, so a return at fraction 0.4 of side 2 is reported as side 1
  // with 0.4. A return at the very end of a side moves on to the start of the next one.
  if (fp < 0.999999) {
    *side = j - 1;
    *frac = fp;
    *node = start_j;
  } else {
    *side = j;
    *frac = 0.0;
    *node = sj.next_node;
  }
  return 0;
}

// Starts the walk of one triangle as a facet or as an outside stretch, depending on its first
// node. A start node on the boundary is judged by the direction of the first side.
int tracer::trace_start() {
  // Ending just short of the whole number keeps the last side as the final one, at fraction
  // 0.999999, and still counts as a whole path in trace_facet.
  const double end = ctx.steps[3] == 0 ? 2.999999 : 3.999999;
  const int state = node_state_of(ctx.start);
  int res;
  bool facet = false;
  double from = 0.0;
  if (state == -1) {
    facet = true;
  } else if (state >= 0 && state < ctx.n_isect) {
    path_step s;
    if (step(ctx.start, 0, &s) != 0) return -1;
    const int r = line_inout(s.dir, rec[state].from_prev, rec[state].to_next);
    if (r >= 1)
      facet = true;
    else
      from = 1e-6;
  }
  if (diag())
    progress_info("******* start trace %s ip %d, first line type %d\n", facet ? "facet" : "out",
                  ctx.start / 3, ctx.start);
  if (facet) {
    ctx.start_catid = node_catid(ctx.start);
    res = trace_facet(0.0, end);
  } else {
    res = trace_out(from, end);
  }
  return res;
}

}  // namespace

// Traces every triangle of the grid, going on after a triangle that fails so that the others still
// give their facets. Returns 0, -1 when the input does not fit or a trace failed, and -2 when a
// facet could not be stored or memory ran out during a trace.
int trace_grid_facets(const ogl_face_data& face, int sense, int nbpts, const int* flags,
                      const boundary_point_lists& lists, std::vector<grid_intersection>* records,
                      int n_isect, int n_snapped, const std::vector<int>& node_state,
                      const std::vector<double>& cells, facet_point_store* store) {
  const int nu = face.nuvals, nv = face.nvvals;
  if (nu < 2 || nv < 2 || nbpts < 0 || n_isect < 0 || n_snapped < 0 || n_snapped > n_isect ||
      static_cast<int>(records->size()) < n_isect ||
      static_cast<int>(lists.catid.size()) < nbpts ||
      cells.size() < 25 * static_cast<std::size_t>(nu - 1) * (nv - 1) ||
      node_state.size() < 2 * static_cast<std::size_t>(nu) * nv)
    return -1;
  // The segment of a record is later used as an index into the catid list, the flags and the loop
  // tables, so it is checked once for all of them.
  for (int k = 0; k < n_isect; ++k)
    if ((*records)[k].seg < 0 || (*records)[k].seg >= nbpts) return -1;
  // This takes both counts by address and may change them, so it has to run before the index is
  // built and before the counts are copied to the context.
  order_snapped_intersections(records->data(), &n_snapped, &n_isect, cells.data(), nv);
  tracer tr{trace_ctx{}, flags, lists, records->data(), node_state, cells, store};
  // The tracer's lists are kept per thread from face to face (no trace comes back here):
  // each is cleared or sized and written before it is read; the boundary order and the loop
  // tables are read as absent while empty, so they start empty.
  struct kept_lists {
    std::vector<int> index, first, boundary_order, loop_first, loop_last;
    std::deque<std::vector<int>> outlines;
  };
  thread_local kept_lists kept;
  // Swaps the kept lists into the tracer and back out when the function is left, by any return, so
  // their storage serves the next face on this thread.
  struct lend {
    tracer& t;
    kept_lists& k;
    void swap_all() {
      t.ctx.index.swap(k.index);
      t.ctx.ranges.first.swap(k.first);
      t.boundary_order.swap(k.boundary_order);
      t.loop_first.swap(k.loop_first);
      t.loop_last.swap(k.loop_last);
      t.outlines.swap(k.outlines);
    }
    lend(tracer& tr_, kept_lists& k_) : t(tr_), k(k_) { swap_all(); }
    ~lend() { swap_all(); }
    lend(const lend&) = delete;
    lend& operator=(const lend&) = delete;
  } lent{tr, kept};
  tr.boundary_order.clear();
  tr.loop_first.clear();
  tr.loop_last.clear();
  try {
    sort_intersection_index(records->data(), n_isect, &tr.ctx.index, &tr.ctx.ranges);
    // Needs the index by num just built, to find the records of each line; it has to run before
    // the first walk reads the fractions.
    separate_close_crossings(records->data(), n_snapped, tr.ctx.index, kCrossingGap);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  tr.ctx.sorted = 1;
  if (n_isect >= boundary_order_min_records) {
    try {
      boundary_intersection_order(records->data(), n_isect, &tr.boundary_order);
      tr.loop_first.resize(static_cast<std::size_t>(nbpts));
      tr.loop_last.resize(static_cast<std::size_t>(nbpts));
      for (int i = 0; i < nbpts; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // Flags {-1, 0, 0, -1, 0} give first points {0, 0, 0, 3, 3}, and the backward pass gives
        // last points {2, 2, 2, 4, 4}.
        tr.loop_first[k] = i > 0 && flags[i] >= 0 ? tr.loop_first[k - 1] : i;
      }
      for (int i = nbpts - 1; i >= 0; --i) {
        const std::size_t k = static_cast<std::size_t>(i);
        tr.loop_last[k] = i + 1 < nbpts && flags[i + 1] >= 0 ? tr.loop_last[k + 1] : i;
      }
    } catch (const std::bad_alloc&) {
      // The order only saves time. Without it trace_inbnd scans the records, so running out of
      // memory here does not fail the face.
      tr.boundary_order.clear();
    }
  }
  // Two triangles to a cell: a grid of 4 by 3 values has 6 cells and asks for 12 polygons.
  if (grow_facet_polygons(store, 2 * (nu - 1) * (nv - 1)) != 0) return -1;
  tr.ctx.sense = sense;
  tr.ctx.nuvals = nu;
  tr.ctx.nvvals = nv;
  tr.ctx.n_isect = n_isect;
  tr.ctx.n_snapped = n_snapped;
  tr.ctx.nbpts = nbpts;
  bool failed = false, unstored = false;
  for (int i = 0; i + 1 < nu; ++i)
    for (int j = 0; j + 1 < nv; ++j) {
      // The sides of the two triangles, both going the same way round in uv. The first runs along
      // u, then along v and back down the diagonal; the second runs up the diagonal, back along u
      // and back along v. The closing 0 marks a path of three sides.
      static const int paths[2][4] = {{1, 3, -2, 0}, {2, -1, -3, 0}};
      for (const auto& p : paths) {
        tr.ctx.start = (i * nv + j) * 3;
        std::copy(p, p + 4, tr.ctx.steps);
        tr.depth = 0;
        int res;
        try {
          res = tr.trace_start();
        } catch (const std::bad_alloc&) {
          res = -2;
        }
        if (res == -2) unstored = true;
        if (res == -1) failed = true;
      }
    }
  // A facet that could not be stored outranks a failed trace when both happened on the same face.
  if (unstored) return -2;
  return failed ? -1 : 0;
}
