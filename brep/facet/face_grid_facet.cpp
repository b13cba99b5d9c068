#include "brep/facet/face_grid_facet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "brep/facet/facet_data.h"
#include "brep/facet/facet_refine.h"
#include "brep/facet/facet_trace.h"
#include "brep/facet/facet_triangulation.h"
#include "brep/facet/surface_mesh.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace {

bool diags() { return brep_options.soldiags == 1; }

// "%f " per value, a line break after the twelfth and then after every eleventh.
void print_grid_values(const std::vector<double>& vals, int n) {
  for (int k = 1; k <= n; ++k) {
    progress_info("%f ", vals[(std::size_t)(k - 1)]);
    if (k == 12 || (k > 12 && (k - 12) % 11 == 0)) progress_info(" \n");
  }
}

void print_boundary(const ogl_face_data& face, const boundary_polygon& poly,
                    const std::vector<double>& offset) {
  const int first = face.edges_per_loop.empty() ? 0 : face.edges_per_loop[0];
  progress_info("Boundary definition\nNbounds %d nedges %d\n", face.nloops, first);
  for (int l = 1; l < face.nloops && l < (int)face.edges_per_loop.size(); ++l)
    progress_info(" %d", face.edges_per_loop[(std::size_t)l]);
  progress_info("\n");
  for (int i = 0; i < poly.npoints; ++i)
    progress_info("%2d u %8.5f, v %8.5f, off u %8.5f, v %8.5f\n", poly.flags[(std::size_t)i],
                  poly.points[(std::size_t)(2 * i)], poly.points[(std::size_t)(2 * i + 1)],
                  offset[(std::size_t)(2 * i)], offset[(std::size_t)(2 * i + 1)]);
  for (int i = 0; i < poly.npoints; ++i)
    progress_info("X %8.5f Y %8.5f,\n", offset[(std::size_t)(2 * i)],
                  offset[(std::size_t)(2 * i + 1)]);
}

void print_intersections(const ogl_face_data& face, const std::vector<grid_intersection>& recs,
                         int n_snapped) {
  progress_info("Grid - nuvals %d nvvals %d\nuvals ", face.nuvals, face.nvvals);
  print_grid_values(face.u_values, face.nuvals);
  progress_info("\nvvals ");
  print_grid_values(face.v_values, face.nvvals);
  progress_info("\n");
  progress_info("Intersects of boundary with grid - first %d snapped\n", n_snapped);
  progress_info("num = (i*nvval+j)*3+lntype, i,j lower left corner in grid\n");
  progress_info("ln type = 0, const u, 1 const v, 2 diag\n");
  for (std::size_t k = 0; k < recs.size(); ++k)
    progress_info("%d num %4d  seg %4d   u %8.5f, v %8.5f  catid %d\n", (int)k, recs[k].num,
                  recs[k].seg, recs[k].u, recs[k].v, recs[k].catid);
}

// Moves the end values of one grid direction over the boundary's range lo..hi (step 9);
// box_lo, box_hi: the surface's range, k its degenerate code.
void stretch_grid_values(std::vector<double>* vals, int n, double lo, double hi, double box_lo,
                         double box_hi, int k) {
  double m = n - 1 > 20 ? (hi - lo) * 0.002 : (hi - lo) * 0.04 / (n - 1);
  if ((k == 1 || k == 3) && lo < box_lo + 3.0 * m && lo > box_lo + 1e-6) m = (lo - box_lo) / 3.0;
  if ((k == 2 || k == 3) && hi > box_hi - 3.0 * m && box_hi > hi + 1e-6) m = (box_hi - hi) / 3.0;
  double& first = (*vals)[0];
  double& last = (*vals)[(std::size_t)(n - 1)];
  if (first > lo - m) first = lo - m;
  if (k == 1) first = box_lo;
  if (k == 3 && box_lo > first) first = box_lo;
  if (last < hi + m) last = hi + m;
  if (k == 2) last = box_hi;
  if (k == 3 && box_hi < last) last = box_hi;
}

void stretch_grid(ogl_face_data* face, const boundary_polygon& poly, const double box[4], int ku,
                  int kv) {
  double lo[2] = {poly.points[0], poly.points[1]}, hi[2] = {lo[0], lo[1]};
  for (int i = 1; i < poly.npoints; ++i)
    for (int c = 0; c < 2; ++c) {
      lo[c] = std::min(lo[c], poly.points[(std::size_t)(2 * i + c)]);
      hi[c] = std::max(hi[c], poly.points[(std::size_t)(2 * i + c)]);
    }
  stretch_grid_values(&face->u_values, face->nuvals, lo[0], hi[0], box[0], box[2], ku);
  stretch_grid_values(&face->v_values, face->nvvals, lo[1], hi[1], box[1], box[3], kv);
}

// Surface positions of catids, evaluated once each when asked for; without a surface every
// question is answered "no position".
struct surface_points {
  gco_block* block = nullptr;
  int surface = 0;
  std::vector<double> xyz;
  std::vector<signed char> state;  // 0 not asked, 1 evaluated, -1 failed
  const double* at(const face_facet_data& out, int id) {
    if (block == nullptr || id < 0 || id >= out.npts) return nullptr;
    if (state.size() < (std::size_t)out.npts) {
      state.resize((std::size_t)out.npts, 0);
      xyz.resize(3 * (std::size_t)out.npts, 0.0);
    }
    signed char& s = state[(std::size_t)id];
    if (s == 0)
      s = eval_surface_points(block, surface, 1, &out.uv[(std::size_t)(2 * id)],
                              &xyz[(std::size_t)(3 * id)]) == 0 ? 1 : -1;
    return s == 1 ? &xyz[(std::size_t)(3 * id)] : nullptr;
  }
};

double point_distance(const double* a, const double* b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// True only where std::hypot of the differences is at least d: their sum of squares beyond
// d squared by a margin far above both roundings (no test for d outside 1e-100..1e100, where
// squares lose digits). Spares the three-way hypot, several times dearer, on the far pairs
// that most tests meet.
bool surely_apart(const double* a, const double* b, double d) {
  if (!(d > 1e-100 && d < 1e100)) return false;
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z > d * d * (1.0 + 1e-12);
}

// True only where std::hypot of the differences is below d (the same margin as above).
bool surely_closer(const double* a, const double* b, double d) {
  if (!(d > 1e-100 && d < 1e100)) return false;
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z < d * d * (1.0 - 1e-12);
}

// point_distance(a, b) < d, the hypot taken only where the squares leave it open.
bool closer_than(const double* a, const double* b, double d) {
  return surely_closer(a, b, d) || (!surely_apart(a, b, d) && point_distance(a, b) < d);
}

// One loop of a store polygon, cleaned (step 16): repeated catids and points closer than
// close to the last kept one go, and a closing repeat of the first. The positions here are
// those of the grid triangles, and a triangle with a collapsed side maps all its points at
// one distance from that side to one position: such a point goes only when its surface
// position is close as well (when the surface is known), or the polygon would lose a corner
// and leave a slit in the mesh. [out] *kept.
bool same_point(int id, int other, const face_facet_data& out, double close,
                surface_points* surf) {
  if (id < 0 || id >= out.npts || other < 0 || other >= out.npts ||
      !closer_than(&out.points[(std::size_t)(3 * id)], &out.points[(std::size_t)(3 * other)], close))
    return false;
  const double* a = surf->at(out, id);
  const double* b = a ? surf->at(out, other) : nullptr;
  return !a || !b || closer_than(a, b, close);
}

// The closing corner counts as well: a triangle with two corners at a pole (two grid
// columns' points both at the apex) would otherwise stay as a zero-area sliver, and its
// doubled side hides the mesh's border along the edge there.
// [out] *merged: (dropped, kept) for each catid dropped as close to another.
void clean_loop(const int* ids, int count, const face_facet_data& out, double close,
                surface_points* surf, std::vector<int>* kept,
                std::vector<std::pair<int, int>>* merged) {
  kept->clear();
  for (int k = 0; k < count; ++k) {
    const int id = ids[k];
    if (k > 0 && id == ids[k - 1]) continue;
    if (k > 0 && same_point(id, kept->back(), out, close, surf)) {
      if (id != kept->back()) merged->push_back({id, kept->back()});
      continue;
    }
    kept->push_back(id);
  }
  while (kept->size() > 1 && (kept->back() == kept->front() ||
                              same_point(kept->back(), kept->front(), out, close, surf))) {
    if (kept->back() != kept->front()) merged->push_back({kept->back(), kept->front()});
    kept->pop_back();
  }
}

// A catid one polygon dropped as close to another may stay in the polygon beside it, which
// shares the grid line: a boundary point a hair from a crossing on that line, the one
// polygon keeping the point and the other the crossing, leaves a crack between the two
// (from the pair to the far side of the triangles). Each such group becomes its least
// catid (a grid node or crossing before a boundary point) in every facet, where it lies
// within close of it; the loops then lose repeats, and a facet whose outer loop is left
// with fewer than three goes, as an inner loop does.
void weld_dropped_catids(const std::vector<std::pair<int, int>>& merged, const face_facet_data& out,
                         double close, int nf, std::vector<facet>* facets, int* kept_facets) {
  std::vector<int> root((std::size_t)out.npts);
  for (int i = 0; i < out.npts; ++i) root[(std::size_t)i] = i;
  auto find = [&](int x) {
    while (root[(std::size_t)x] != x) x = root[(std::size_t)x] = root[(std::size_t)root[(std::size_t)x]];
    return x;
  };
  for (const auto& [a, b] : merged) {
    if (a < 0 || b < 0 || a >= out.npts || b >= out.npts) continue;
    const int ra = find(a), rb = find(b);
    if (ra != rb) root[(std::size_t)std::max(ra, rb)] = std::min(ra, rb);
  }
  auto to = [&](int id) {
    if (id < 0 || id >= out.npts) return id;
    const int r = find(id);
    return closer_than(&out.points[(std::size_t)(3 * id)], &out.points[(std::size_t)(3 * r)], close)
               ? r
               : id;
  };
  int kept = 0;
  std::vector<int> loops, ids;
  for (int f = 0; f < nf; ++f) {
    facet& fa = (*facets)[(std::size_t)f];
    bool moved = false;
    for (std::size_t at = 0; at < fa.loops.size() && !moved;) {
      const int count = fa.loops[at];
      if (count < 0 || at + 1 + (std::size_t)count > fa.loops.size()) break;
      for (int k = 0; k < count && !moved; ++k) {
        const int id = fa.loops[at + 1 + (std::size_t)k];
        moved = to(id) != id;
      }
      at += 1 + (std::size_t)count;
    }
    if (!moved) {
      if (kept != f) (*facets)[(std::size_t)kept] = std::move(fa);
      ++kept;
      continue;
    }
    loops.clear();
    int nloops = 0;
    bool keep = true;
    for (std::size_t at = 0; at < fa.loops.size() && keep;) {
      const int count = fa.loops[at];
      if (count < 0 || at + 1 + (std::size_t)count > fa.loops.size()) break;
      ids.clear();
      for (int k = 0; k < count; ++k) {
        const int id = to(fa.loops[at + 1 + (std::size_t)k]);
        if (ids.empty() || id != ids.back()) ids.push_back(id);
      }
      while (ids.size() > 1 && ids.back() == ids.front()) ids.pop_back();
      if (ids.size() >= 3) {
        loops.push_back((int)ids.size());
        loops.insert(loops.end(), ids.begin(), ids.end());
        ++nloops;
      } else if (at == 0) {
        keep = false;
      }
      at += 1 + (std::size_t)count;
    }
    if (!keep || nloops == 0) continue;
    fa.loops = loops;
    fa.nloops = nloops;
    if (kept != f) (*facets)[(std::size_t)kept] = std::move(fa);
    ++kept;
  }
  *kept_facets = kept;
}

}  // namespace

int store_polygons_to_facets(const facet_point_store& store, int degenerate, double close,
                             face_facet_data* out, gco_block* block, int surface_id) {
  if (out == nullptr) return -1;
  surface_points surf;
  surf.block = block;
  surf.surface = surface_id;
  const int need = store.npolygons - out->facet_capacity;
  if (need > 0 && grow_face_facet_data(out, 0, need) != 0) return -1;
  // Work lists only: nothing below calls back into here.
  thread_local std::vector<int> kept;
  thread_local std::vector<std::pair<int, int>> merged;
  merged.clear();
  int nf = 0;
  for (int p = 0; p < store.npolygons; ++p) {
    const facet_polygon& fp = store.polygons[(std::size_t)p];
    facet f;
    for (int c = 0; c < 3; ++c) f.normal[c] = fp.normal[c];
    bool keep = true;
    std::size_t at = 0;
    for (int l = 0; l < fp.nloops && keep; ++l) {
      if (at >= fp.loops.size()) break;
      const int count = fp.loops[at];
      if (count < 0 || at + 1 + (std::size_t)count > fp.loops.size()) break;
      clean_loop(&fp.loops[at + 1], count, *out, close, &surf, &kept, &merged);
      at += 1 + (std::size_t)count;
      if (kept.size() >= 3) {
        // Most polygons have one loop: its list is then made at its size in one allocation.
        if (f.loops.empty()) f.loops.reserve(1 + kept.size());
        f.loops.push_back((int)kept.size());
        f.loops.insert(f.loops.end(), kept.begin(), kept.end());
        ++f.nloops;
      } else if (l > 0) {
        progress_error(degenerate ? "OGL facetting - invalid domain data for degenerate surface\n"
                                  : "OGL facetting - invalid domain data for surface\n");
      } else {
        if (fp.nloops > 1 || (int)kept.size() == count)
          progress_error("OGL facetting - invalid outer domain data for surface\n");
        keep = false;
      }
    }
    if (!keep || f.nloops == 0) continue;
    out->facets[(std::size_t)nf++] = std::move(f);
  }
  if (!merged.empty()) weld_dropped_catids(merged, *out, close, nf, &out->facets, &nf);
  out->nfacets = nf;
  return 0;
}

namespace {

void negate_u(face_facet_data* out) {
  for (int k = 0; k < out->npts; ++k) out->uv[(std::size_t)(2 * k)] = -out->uv[(std::size_t)(2 * k)];
}

// Step 20: boundary points projected back onto their edges' curves. A point that is one of
// the edge's own points takes that point (the curve at its parameter, the vertex at an end)
// instead: the surface at its uv can lie farther from the edge than the projection reaches,
// and the neighbouring face, which shares the edge's points, would then find no border
// beside its own. Where an edge along a parameter line (a chord of constant u or v, as the
// line a face is split along) starts at the end of one that is not, the point takes the
// latter's end: the line's curve ends on the surface, the split's vertex on the other
// edge's curve, and the piece of the face on the far side of the split, where that edge
// starts, takes the edge's end too.
void project_boundary_onto_edges(gco_block* block, const ogl_face_data& face,
                                 const std::vector<ogl_edge_data>& edges,
                                 const boundary_polygon& poly, const boundary_point_lists& lists,
                                 face_facet_data* out) {
  const int K = (int)face.edge_list.size() / 2;
  const double tol = brep_options.surface_facet_tol;
  // Per edge its points as (id, place) sorted, kept per thread: the first place of an id is
  // the first of its run (nothing below comes back here).
  thread_local std::vector<std::pair<int, int>> at;
  thread_local std::vector<int> hit_at;
  thread_local std::vector<double> want, got;
  const int nk = std::min(poly.nedges, K), n = poly.npoints;
  // Per edge its run, the point after it (round its loop) and whether it runs along a
  // parameter line; per point the edge whose run ends before it.
  thread_local std::vector<int> run_first, run_last, ends_before;
  thread_local std::vector<char> along_line;
  run_first.assign((std::size_t)std::max(nk, 0), -1);
  run_last.assign(run_first.size(), -1);
  along_line.assign(run_first.size(), 0);
  ends_before.assign((std::size_t)std::max(n, 0), -1);
  const double flat[2] = {
      face.nuvals > 1 ? 1e-6 * std::fabs(face.u_values[(std::size_t)(face.nuvals - 1)] - face.u_values[0]) : 0.0,
      face.nvvals > 1 ? 1e-6 * std::fabs(face.v_values[(std::size_t)(face.nvvals - 1)] - face.v_values[0]) : 0.0};
  auto after = [&](int i) {
    if (i + 1 < n && poly.flags[(std::size_t)(i + 1)] >= 0) return i + 1;
    while (i > 0 && poly.flags[(std::size_t)i] >= 0) --i;
    return i;
  };
  for (int k = 0; k < nk; ++k) {
    int first = 0, last = -1;
    if (boundary_edge_run(poly, k, &first, &last) != 0 || first < 0 || last < first || last >= n)
      continue;
    run_first[(std::size_t)k] = first, run_last[(std::size_t)k] = last;
    const int end = after(last);
    ends_before[(std::size_t)end] = k;
    if (first == last)
      for (int c = 0; c < 2; ++c)
        if (std::fabs(poly.points[(std::size_t)(2 * end + c)] - poly.points[(std::size_t)(2 * first + c)]) <= flat[c])
          along_line[(std::size_t)k] = 1;
  }
  // The end of edge k2's own points that is point id `id`, or null.
  auto own_end = [&](int k2, int id) -> const double* {
    const int e2 = face.edge_list[(std::size_t)(K + k2)];
    if (e2 < 0 || e2 >= (int)edges.size()) return nullptr;
    const ogl_edge_data& o = edges[(std::size_t)e2];
    const int m = std::min({o.npts2 > 0 ? o.npts2 : o.npts, (int)o.point_ids.size(), (int)o.params.size()});
    if (m < 1) return nullptr;
    if (o.point_ids[0] == id) return o.start_point;
    if (o.point_ids[(std::size_t)(m - 1)] == id) return o.end_point;
    return nullptr;
  };
  for (int k = 0; k < nk; ++k) {
    const int e = face.edge_list[(std::size_t)(K + k)];
    if (e < 0 || e >= (int)edges.size()) continue;
    const int first = run_first[(std::size_t)k], last = run_last[(std::size_t)k];
    if (first < 0) continue;
    const ogl_edge_data& ed = edges[(std::size_t)e];
    const int ne = std::min({ed.npts2 > 0 ? ed.npts2 : ed.npts, (int)ed.point_ids.size(),
                             (int)ed.params.size()});
    at.clear();
    for (int j = 0; j < ne; ++j) at.emplace_back(ed.point_ids[(std::size_t)j], j);
    // The pairs differ (each has its own place), so any sort gives the one order. An edge's
    // interior ids mostly rise along it: then only its two ends need placing.
    if (at.size() > 3 && std::is_sorted(at.begin() + 1, at.end() - 1)) {
      std::rotate(at.begin(), at.begin() + 1,
                  std::upper_bound(at.begin() + 1, at.end() - 1, at.front()));
      const auto last = at.end() - 1;
      std::rotate(std::upper_bound(at.begin(), last, *last), last, at.end());
    } else {
      std::sort(at.begin(), at.end());
    }
    // Each point's place among the edge's own (-1 for none). The curve at the edge's interior
    // points is evaluated as one list, all of them in the edge's order whatever this face
    // takes (point by point should the list fail): a list evaluation of a point can differ
    // in the last bits with its neighbours in the list, and the face across the edge, which
    // takes the same points, must meet them exactly. A lone point is listed twice.
    hit_at.clear();
    bool interior = false;
    for (int i = first; i <= last && i < poly.npoints; ++i) {
      if (i >= (int)lists.catid.size()) break;
      hit_at.push_back(-1);
      const int c = lists.catid[(std::size_t)i];
      if (c < 0 || c >= out->npts || i >= (int)poly.ids.size()) continue;
      const int id = poly.ids[(std::size_t)i];
      const auto hit = std::lower_bound(at.begin(), at.end(), std::make_pair(id, INT_MIN));
      if (hit == at.end() || hit->first != id) continue;
      hit_at.back() = (int)(hit - at.begin());
      interior = interior || (hit->second != 0 && hit->second != ne - 1);
    }
    bool listed = false;
    if (interior) {
      want.assign(ed.params.begin() + 1, ed.params.begin() + (ne - 1));
      if (want.size() == 1) want.push_back(want[0]);
      got.resize(3 * want.size());
      listed = eval_gco_curve(block, ed.curve, (int)want.size(), want.data(), 1, got.data()) == 0;
    }
    for (int i = first; i <= last && i < poly.npoints; ++i) {
      if (i >= (int)lists.catid.size()) break;
      const int c = lists.catid[(std::size_t)i];
      if (c < 0 || c >= out->npts) continue;
      double* p = &out->points[(std::size_t)(3 * c)];
      const int h = hit_at[(std::size_t)(i - first)];
      if (h >= 0) {
        const auto hit = at.begin() + h;
        const int j = hit->second;
        double q[3];
        const double* got_q = nullptr;
        if (j != 0 && j != ne - 1 && listed) got_q = &got[3 * (std::size_t)(j - 1)];
        const int before = i == first ? ends_before[(std::size_t)i] : -1;
        const double* src = (j == 0 || j == ne - 1) && along_line[(std::size_t)k] && before >= 0 &&
                                    before != k && !along_line[(std::size_t)before]
                                ? own_end(before, hit->first)
                                : nullptr;
        if (src == nullptr || !closer_than(p, src, 10.0 * tol)) {
          src = nullptr;
          if (j == 0)
            src = ed.start_point;
          else if (j == ne - 1)
            src = ed.end_point;
          else if (got_q != nullptr)
            src = got_q;
          else if (eval_gco_curve(block, ed.curve, 1, &ed.params[(std::size_t)j], 1, q) == 0)
            src = q;
        }
        if (src != nullptr && closer_than(p, src, 10.0 * tol)) {
          for (int a = 0; a < 3; ++a) p[a] = src[a];
          if (diags()) progress_info("X %f Y %f Z %f\n", p[0], p[1], p[2]);
          continue;
        }
      }
      double foot[3], param = 0.0, dist = 0.0;
      if (project_point_to_curve(block, edges[(std::size_t)e].curve, p, foot, &param, &dist) != 0)
        continue;
      if (!(dist < tol)) continue;
      for (int a = 0; a < 3; ++a) p[a] = foot[a];
      if (diags()) progress_info("X %f Y %f Z %f\n", foot[0], foot[1], foot[2]);
    }
  }
  if (diags() && !lists.catid.empty()) {
    const int c = lists.catid[0];
    if (c >= 0 && c < out->npts)
      progress_info("X %f Y %f Z %f\n", out->points[(std::size_t)(3 * c)],
                    out->points[(std::size_t)(3 * c + 1)], out->points[(std::size_t)(3 * c + 2)]);
  }
}

// A facet point's parameter value to put back once the facets are triangulated.
struct uv_restore {
  int catid;
  int c;  // 0 u, 1 v
  double value;
};

// Snapping a boundary point onto a grid line or a cell diagonal moves one of its parameters.
// A chord of constant u or v (an edge along a parameter line, kept as its end points) whose
// end moved so leaves that line, and so leaves its edge: its end and its crossings would be
// evaluated off the edge, the end then pulled back onto the edge in 3D alone. The snapped
// values keep the tracing consistent; the chord's points get its own value back after
// triangulation. Moves within 1e-6 of the grid's extent (rounding) are left alone.
// A crossing of any other chord with a moved end lies on the moved chord, off the edge by
// as much as the move (up to a hundredth of a cell, which on a steep surface and a fine
// tolerance is more than the tolerance): it gets the uv where the chord as it was crosses
// the same grid line (its place along it, for a diagonal).
std::vector<uv_restore> iso_chord_restores(const ogl_face_data& f, const boundary_polygon& poly,
                                           const std::vector<double>& offset, int n,
                                           const std::vector<grid_intersection>& records,
                                           const boundary_point_lists& lists) {
  std::vector<uv_restore> out;
  const double flat[2] = {
      1e-6 * std::fabs(f.u_values[(std::size_t)(f.nuvals - 1)] - f.u_values[0]),
      1e-6 * std::fabs(f.v_values[(std::size_t)(f.nvvals - 1)] - f.v_values[0])};
  const double* P = poly.points.data();
  const double* Q = offset.data();
  // Work lists kept per thread (nothing below comes back here); each is sized and every
  // slot read is written first.
  thread_local std::vector<int> next, prev, node_uses;
  thread_local std::vector<signed char> seg_iso;
  next.resize((std::size_t)n);
  prev.resize((std::size_t)n);
  for (int first = 0; first < n;) {
    int end = first + 1;
    while (end < n && poly.flags[(std::size_t)end] >= 0) ++end;
    for (int i = first; i < end; ++i) {
      next[(std::size_t)i] = i + 1 < end ? i + 1 : first;
      prev[(std::size_t)i] = i > first ? i - 1 : end - 1;
    }
    first = end;
  }
  auto moved = [&](int i, int c) { return std::fabs(Q[2 * i + c] - P[2 * i + c]) > flat[c]; };
  // Segment i -> next(i) held at constant parameter c, with an end moved in c.
  auto iso = [&](int i, int c) {
    const int j = next[(std::size_t)i];
    return j != i && std::fabs(P[2 * i + c] - P[2 * j + c]) <= flat[c] &&
           std::fabs(P[2 * i + 1 - c] - P[2 * j + 1 - c]) > flat[1 - c] &&
           (moved(i, c) || moved(j, c));
  };
  seg_iso.assign((std::size_t)n, -1);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 2; ++c)
      if (iso(i, c)) seg_iso[(std::size_t)i] = (signed char)c;
  for (int i = 0; i < n && i < (int)lists.catid.size(); ++i)
    for (int c = 0; c < 2; ++c)
      if (moved(i, c) && lists.catid[(std::size_t)i] >= 0 &&
          (seg_iso[(std::size_t)i] == c || seg_iso[(std::size_t)prev[(std::size_t)i]] == c))
        out.push_back({lists.catid[(std::size_t)i], c, P[2 * i + c]});
  // A crossing met within the snap distance of a node is that node's point: it sits on the
  // node, off the chord by up to the snap distance, and so off a curved edge by more than
  // the tolerance where cells are large beside it. When no other boundary point or record
  // holds that point, it gets the uv of the chord as it was at the crossing's place.
  // Counted per catid in a list (a tree of nodes cost more than the rest of this).
  int most = -1;
  for (int i = 0; i < n && i < (int)lists.catid.size(); ++i) most = std::max(most, lists.catid[(std::size_t)i]);
  for (const grid_intersection& r : records)
    if (r.num < 0) most = std::max(most, r.catid);
  node_uses.assign((std::size_t)(most + 1), 0);
  for (int i = 0; i < n && i < (int)lists.catid.size(); ++i)
    if (lists.catid[(std::size_t)i] >= 0) ++node_uses[(std::size_t)lists.catid[(std::size_t)i]];
  for (const grid_intersection& r : records)
    if (r.num < 0 && r.catid >= 0) ++node_uses[(std::size_t)r.catid];
  for (const grid_intersection& r : records) {
    if (r.num < 0 && r.catid >= 0 && r.seg >= 0 && r.seg < n && r.seg_frac > 0.0 &&
        r.seg_frac < 1.0 && node_uses[(std::size_t)r.catid] == 1) {
      const int i = r.seg, j = next[(std::size_t)i];
      const double at[2] = {r.u, r.v};
      for (int k = 0; k < 2 && j != i; ++k) {
        const double value = P[2 * i + k] + r.seg_frac * (P[2 * j + k] - P[2 * i + k]);
        if (value != at[k]) out.push_back({r.catid, k, value});
      }
      continue;
    }
    if (r.num < 0 || r.catid < 0 || r.seg < 0 || r.seg >= n || r.seg_frac <= 0.0) continue;
    const int c = seg_iso[(std::size_t)r.seg];
    if (c >= 0) {
      out.push_back({r.catid, c, P[2 * r.seg + c]});
      continue;
    }
    const int i = r.seg, j = next[(std::size_t)i];
    if (j == i || !(moved(i, 0) || moved(i, 1) || moved(j, 0) || moved(j, 1))) continue;
    // The line kept: u for a u-line (type 0), v for a v-line (1); neither for a diagonal.
    const int line = r.num % 3;
    const double at[2] = {r.u, r.v};
    double t = r.seg_frac;
    if (line < 2) {
      const double d = P[2 * j + line] - P[2 * i + line];
      if (std::fabs(d) > flat[line]) t = (at[line] - P[2 * i + line]) / d;
    }
    t = std::clamp(t, 0.0, 1.0);
    for (int k = 0; k < 2; ++k) {
      const double value = k == line ? at[k] : P[2 * i + k] + t * (P[2 * j + k] - P[2 * i + k]);
      if (value != at[k]) out.push_back({r.catid, k, value});
    }
  }
  return out;
}

// Triangles whose three points lie on one line once the snapped boundary points are
// back where they belong (two points of one hole's boundary and one of the next hole along a
// row of holes at 45 degrees): each is flipped with the triangle across its longest side, so
// that its middle point joins that triangle's far corner. The two new triangles take their
// points' normals from the old ones. Returns how many were flipped.
int flip_flat_triangles(face_facet_data* d) {
  auto uv = [&](int i) { return &d->uv[2 * static_cast<std::size_t>(i)]; };
  auto is_tri = [&](const facet& f) {
    if (f.nloops != 1 || f.loops.size() < 4 || f.loops[0] != 3) return false;
    for (int k = 1; k <= 3; ++k)
      if (f.loops[k] < 0 || f.loops[k] >= d->npts) return false;
    return true;
  };
  auto xyz = [&](int i) { return &d->points[3 * static_cast<std::size_t>(i)]; };
  // The loop place (0..2) of the middle point of a triangle without area in space, or -1.
  auto flat_middle = [&](const facet& f) {
    const double* a = xyz(f.loops[1]);
    const double* b = xyz(f.loops[2]);
    const double* c = xyz(f.loops[3]);
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    double longest = 0.0;
    int mid = -1;
    for (int k = 0; k < 3; ++k) {
      const double* p = xyz(f.loops[1 + (k + 1) % 3]);
      const double* q = xyz(f.loops[1 + (k + 2) % 3]);
      const double s2 = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                        (p[2] - q[2]) * (p[2] - q[2]);
      if (s2 > longest) longest = s2, mid = k;
    }
    if (!(longest > 0.0)) return -1;
    // The hypot only where the square of the area does not already say it is too large.
    const double bound = 1e-12 * longest;
    if (bound > 1e-100 && bound < 1e100 &&
        n[0] * n[0] + n[1] * n[1] + n[2] * n[2] > bound * bound * (1.0 + 1e-12))
      return -1;
    return std::hypot(n[0], n[1], n[2]) <= bound ? mid : -1;
  };
  std::map<std::pair<int, int>, int> sides;  // (from, to) -> facet, made at the first flat one
  auto add_sides = [&](const facet& F, int f) {
    for (int k = 0; k < 3; ++k) sides[{F.loops[1 + k], F.loops[1 + (k + 1) % 3]}] = f;
  };
  auto drop_sides = [&](const facet& F, int f) {
    for (int k = 0; k < 3; ++k) {
      const auto it = sides.find({F.loops[1 + k], F.loops[1 + (k + 1) % 3]});
      if (it != sides.end() && it->second == f) sides.erase(it);
    }
  };
  bool indexed = false;
  int flipped = 0;
  for (int t = 0; t < d->nfacets; ++t) {
    facet& T = d->facets[static_cast<std::size_t>(t)];
    if (!is_tri(T)) continue;
    const int m = flat_middle(T);
    if (m < 0) continue;
    const int B = T.loops[1 + m], C = T.loops[1 + (m + 1) % 3], A = T.loops[1 + (m + 2) % 3];
    if (!indexed)
      for (int f = 0; f < d->nfacets; ++f)
        if (is_tri(d->facets[static_cast<std::size_t>(f)])) add_sides(d->facets[static_cast<std::size_t>(f)], f);
    indexed = true;
    // T runs A -> B -> C; the triangle across C -> A runs A -> C.
    const auto at = sides.find({A, C});
    if (at == sides.end() || at->second == t) continue;
    const int nt = at->second;
    facet& N = d->facets[static_cast<std::size_t>(nt)];
    if (!is_tri(N)) continue;
    int kA = 0;
    while (kA < 3 && N.loops[1 + kA] != A) ++kA;
    if (kA == 3 || N.loops[1 + (kA + 1) % 3] != C) continue;
    const int X = N.loops[1 + (kA + 2) % 3];
    // Both new triangles must turn as the face does.
    auto turn = [&](int p, int q, int r) {
      const double* a = uv(p);
      const double* b = uv(q);
      const double* c = uv(r);
      return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    const double sense = turn(A, C, X);
    if (!(turn(A, B, X) * sense > 0.0 && turn(B, C, X) * sense > 0.0)) continue;
    auto normal_of = [&](const facet& F, int id, double* out) {
      if (F.vertex_normals.size() < 9) return false;
      for (int k = 0; k < 3; ++k)
        if (F.loops[1 + k] == id) {
          std::copy(&F.vertex_normals[3 * k], &F.vertex_normals[3 * k] + 3, out);
          return true;
        }
      return false;
    };
    double nA[3] = {0, 0, 0}, nB[3] = {0, 0, 0}, nC[3] = {0, 0, 0}, nX[3] = {0, 0, 0};
    const bool normals = normal_of(N, A, nA) && normal_of(T, B, nB) && normal_of(N, C, nC) &&
                         normal_of(N, X, nX);
    drop_sides(T, t);
    drop_sides(N, nt);
    T.loops = {3, A, B, X};
    N.loops = {3, B, C, X};
    add_sides(T, t);
    add_sides(N, nt);
    std::copy(N.normal, N.normal + 3, T.normal);
    if (normals) {
      T.vertex_normals = {nA[0], nA[1], nA[2], nB[0], nB[1], nB[2], nX[0], nX[1], nX[2]};
      N.vertex_normals = {nB[0], nB[1], nB[2], nC[0], nC[1], nC[2], nX[0], nX[1], nX[2]};
    }
    ++flipped;
  }
  return flipped;
}

// After the boundary points are put back onto their edges, two catids of one corner (a
// corner snapped onto a grid line and a crossing at that line's end, say) can land on one
// position: the triangle between them has no area, and the border along the edge there
// runs through two points. Corners of a triangle closer than `close` become one point (the
// one whose uv lies nearer its position on the surface) in every facet, and the facets left
// with a repeated point go. So do the corners of a triangle's shortest side when the
// triangle has no area and that side is shorter than flat_close: a grid triangle's
// diagonal that crosses a hole's edge a hair from one of the edge's points, both on the
// line through the holes' centres with a corner of the plate, leaves the crossing, that
// point and the corner in a row (their uv, off the edge by the uv curve's error, are not).
// Returns the number of facets removed.
int merge_collapsed_corners(face_facet_data* out, double close, gco_block* block, int surface,
                            double flat_close) {
  auto P = [&](int i) { return &out->points[(std::size_t)(3 * i)]; };
  std::vector<int> to;  // made only when a triangle collapses
  for (int f = 0; f < out->nfacets; ++f) {
    const std::vector<int>& l = out->facets[(std::size_t)f].loops;
    if (l.size() != 4 || l[0] != 3) continue;
    // The side to collapse on a triangle without area: its shortest, under flat_close.
    int flat_side = -1;
    if (flat_close > 0.0) {
      const int c0 = l[1], c1 = l[2], c2 = l[3];
      // A triangle whose three sides are all surely flat_close or longer has no side to
      // collapse, whatever its area: its shortest is not under flat_close.
      if (c0 >= 0 && c1 >= 0 && c2 >= 0 && c0 < out->npts && c1 < out->npts && c2 < out->npts &&
          !(surely_apart(P(c0), P(c1), flat_close) && surely_apart(P(c1), P(c2), flat_close) &&
            surely_apart(P(c2), P(c0), flat_close))) {
        const double* A = P(c0);
        const double* B = P(c1);
        const double* C = P(c2);
        const double u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
        const double w[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
        const double cross = std::hypot(u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                        u[0] * w[1] - u[1] * w[0]);
        const double side[3] = {point_distance(A, B), point_distance(B, C), point_distance(C, A)};
        const double longest = std::max({side[0], side[1], side[2]});
        const int shortest = side[0] <= side[1] ? (side[0] <= side[2] ? 0 : 2) : (side[1] <= side[2] ? 1 : 2);
        if (cross <= 1e-9 * longest * longest && side[shortest] < flat_close) flat_side = shortest;
      }
    }
    for (int k = 0; k < 3; ++k) {
      int a = l[(std::size_t)(1 + k)], b = l[(std::size_t)(1 + (k + 1) % 3)];
      if (a == b || a < 0 || b < 0 || a >= out->npts || b >= out->npts ||
          (k != flat_side && !closer_than(P(a), P(b), close)))
        continue;
      if (to.empty()) {
        to.resize((std::size_t)out->npts);
        for (int i = 0; i < out->npts; ++i) to[(std::size_t)i] = i;
      }
      while (to[(std::size_t)a] != a) a = to[(std::size_t)a];
      while (to[(std::size_t)b] != b) b = to[(std::size_t)b];
      if (a == b) continue;
      double uv[4] = {out->uv[(std::size_t)(2 * a)], out->uv[(std::size_t)(2 * a + 1)],
                      out->uv[(std::size_t)(2 * b)], out->uv[(std::size_t)(2 * b + 1)]};
      double q[6];
      const bool b_nearer = eval_surface_points(block, surface, 2, uv, q) == 0 &&
                            point_distance(&q[3], P(b)) < point_distance(&q[0], P(a));
      if (b_nearer) std::swap(a, b);
      to[(std::size_t)b] = a;
    }
  }
  if (to.empty()) return 0;
  int nf = 0;
  for (int f = 0; f < out->nfacets; ++f) {
    facet& fa = out->facets[(std::size_t)f];
    bool repeated = false;
    if (fa.loops.size() == 4 && fa.loops[0] == 3) {
      for (int k = 1; k < 4; ++k) {
        int& id = fa.loops[(std::size_t)k];
        if (id < 0 || id >= out->npts) continue;
        while (to[(std::size_t)id] != id) id = to[(std::size_t)id];
      }
      repeated = fa.loops[1] == fa.loops[2] || fa.loops[2] == fa.loops[3] || fa.loops[3] == fa.loops[1];
    }
    if (repeated) continue;
    if (nf != f) out->facets[(std::size_t)nf] = std::move(fa);
    ++nf;
  }
  const int removed = out->nfacets - nf;
  out->nfacets = nf;
  return removed;
}

bool grid_usable(const ogl_face_data& f) {
  return f.nuvals >= 2 && f.nvvals >= 2 && (int)f.u_values.size() >= f.nuvals &&
         (int)f.v_values.size() >= f.nvvals;
}

// Work sizes of the store and output (step 7), refused past int range.
bool work_sizes(const ogl_face_data& f, int n, int* points, int* polygons, int* step) {
  const long long nu = f.nuvals, nv = f.nvvals;
  const long long E = (long long)f.edge_list.size() / 2;
  const long long P = nu * nv + 5 * (nu + nv) + 2LL * n;
  const long long G = nu * nv * (E + 4);
  if (P > INT_MAX / 3 || G > INT_MAX / 4) return false;
  *points = (int)P;
  *polygons = (int)G;
  *step = (int)(nu * nv);
  return true;
}

// The grid store's arrays, kept per thread from face to face: the grid facetting reads only
// the points and polygons a face adds, so what an earlier face left is never read. Its
// largest part is the polygon array, about nu * nv * (edges + 4) slots, which a fresh store
// clears on every face.
facet_point_store& kept_grid_store() {
  thread_local facet_point_store kept;
  return kept;
}
std::vector<grid_intersection>& kept_grid_records() {
  thread_local std::vector<grid_intersection> kept;
  return kept;
}

}  // namespace

int free_face_facet_work(int status, int grid_made, ogl_face_data* face, face_grid_work* work) {
  if (work != nullptr) {
    if (work->store_kept) std::swap(work->store, kept_grid_store());
    free_facet_point_store(&work->store);
    *work = face_grid_work{};
  }
  if (grid_made == 1 && face != nullptr) {
    face->nuvals = 0;
    face->nvvals = 0;
    face->u_values.clear();
    face->v_values.clear();
  }
  return status;
}

namespace {

int facet_face_on_grid_once(gco_block* block, ogl_face_data* face, int face_index,
                            const std::vector<ogl_edge_data>& edges, face_facet_data* out) {
  if (block == nullptr || face == nullptr || out == nullptr) return -1;
  const double tol = brep_options.surface_facet_tol;
  // The caller's loops stay as they are; only a grid it came with is stretched for it.
  ogl_face_data f = *face;
  face_grid_work w;
  // The grid's lists and the boundary copy are taken from the last face and given back
  // below: the stages swap in lists of their own, so no face makes new ones.
  struct kept_lists {
    std::vector<double> nodes, cells, offset;
    std::vector<int> node_state;
  };
  thread_local kept_lists kept;
  auto swap_kept = [&] {
    w.nodes.swap(kept.nodes);
    w.cells.swap(kept.cells);
    w.offset.swap(kept.offset);
    w.node_state.swap(kept.node_state);
  };
  swap_kept();
  int grid_made = 0;
  if (f.nuvals == 0) {
    grid_made = 1;
    if (make_face_grid(block, 0, &f, tol) != 0 || !grid_usable(f)) {
      progress_error("Failure to create facet definition for base surface\n");
      return free_face_facet_work(-1, grid_made, &f, &w);
    }
  } else if (!grid_usable(f)) {
    progress_error("Failure to create facet definition for base surface\n");
    return -1;
  }
  if (build_boundary_polygon(f, face_index, edges, &w.poly) != 0)
    return free_face_facet_work(-1, grid_made, &f, &w);
  if (w.poly.npoints < 3) return free_face_facet_work(0, grid_made, &f, &w);
  remove_boundary_self_intersections(&w.poly, &f);
  const int s = (f.sense < 0 ? -1 : 1) * orient_boundary_polygon(&w.poly);
  // Refined points get ids of their own past the edge points'; catids come later.
  if (refine_boundary_with_new_ids(block, f, edges, tol, &w.poly) != 0)
    return free_face_facet_work(-1, grid_made, &f, &w);
  const int n = w.poly.npoints;
  if (n < 3) return free_face_facet_work(0, grid_made, &f, &w);

  int P = 0, G = 0, step = 0;
  bool sized = work_sizes(f, n, &P, &G, &step);
  if (sized) {
    std::swap(w.store, kept_grid_store());
    w.store_kept = true;
    sized = reuse_facet_point_store(&w.store, P, G, step) == 0;
  }
  if (!sized || init_face_facet_data(out, P) != 0) {
    progress_error("Initial error allocation failure\n");
    return free_face_facet_work(-1, grid_made, &f, &w);
  }

  int ku = 0, kv = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  get_surface_range_tol(block, f.surface, 0.01 * tol, &ku, &kv, box);
  if (ku != 0 || kv != 0) clamp_boundary_to_degenerate_sides(ku, kv, box, w.poly.points.data(), n);
  stretch_grid(&f, w.poly, box, ku, kv);
  if (!grid_made) {
    face->u_values = f.u_values;
    face->v_values = f.v_values;
  }
  if (evaluate_grid_cells(block, f, &w.nodes, &w.cells) != 0)
    return free_face_facet_work(-1, grid_made, &f, &w);
  const int nu = f.nuvals, nv = f.nvvals;
  const double su =
      std::min(0.02, 0.01 * (f.u_values[(std::size_t)(nu - 1)] - f.u_values[0]) / (nu - 1));
  const double sv =
      std::min(0.02, 0.01 * (f.v_values[(std::size_t)(nv - 1)] - f.v_values[0]) / (nv - 1));

  w.offset.assign(w.poly.points.begin(), w.poly.points.begin() + 2 * n);
  if (diags()) print_boundary(f, w.poly, w.offset);

  int n_snapped = 0;
  const int* flags = w.poly.flags.data();
  // The crossing records in a list kept per thread from face to face (given back below).
  std::swap(w.records, kept_grid_records());
  if (intersect_boundary_with_grid(f, w.offset.data(), n, flags, su, sv, nullptr, &w.records,
                                   &n_snapped) != 0 ||
      classify_grid_nodes(f, w.offset.data(), flags, n, w.records, &w.node_state) != 0 ||
      add_grid_node_points(f, &w.records, &w.node_state, &w.store, out, w.nodes) != 0 ||
      add_crossing_points(f, w.nodes, &w.records, &w.store, out) != 0)
    return free_face_facet_work(-1, grid_made, &f, &w);
  if (diags()) print_intersections(f, w.records, n_snapped);

  if (add_boundary_offset_points(f, w.records, n_snapped, w.offset.data(), n, w.cells, &w.lists,
                                 &w.store, out) != 0)
    return free_face_facet_work(-1, grid_made, &f, &w);
  int result = 0;
  find_single_facet_face(&w.lists, flags, n, nv);
  if (w.lists.single_facet == 1) {
    if (add_single_facet_polygon(w.lists, flags, n, f, s, w.cells, &w.store) != 0)
      return free_face_facet_work(-1, grid_made, &f, &w);
  } else if (trace_grid_facets(f, s, n, flags, w.lists, &w.records, (int)w.records.size(),
                               n_snapped, w.node_state, w.cells, &w.store) != 0) {
    result = -2;
  }

  const std::vector<uv_restore> restores =
      iso_chord_restores(f, w.poly, w.offset, n, w.records, w.lists);
  std::swap(w.records, kept_grid_records());
  swap_kept();
  if (w.store.npolygons <= 0) {
    result = -1;
  } else {
    if (store_polygons_to_facets(w.store, ku != 0 || kv != 0 ? 1 : 0, 0.01 * tol, out, block,
                                 f.surface) != 0)
      return free_face_facet_work(-1, grid_made, &f, &w);
    // Triangulated in the mirrored plane, so the triangles keep the face's turning sense.
    if (s < 0) negate_u(out);
    const int tri = triangulate_face_facets(out);
    if (s < 0) negate_u(out);
    if (tri != 0) return free_face_facet_work(-1, grid_made, &f, &w);
    for (const uv_restore& r : restores)
      if (r.catid < out->npts) out->uv[(std::size_t)(2 * r.catid + r.c)] = r.value;
    face_facet_bbox(out);
    if (facet_points_and_normals(out, block, f.surface) != 0) {
      progress_error("Error in generation of fsurf points and normals\n");
      result = -1;
    } else if (s < 0) {
      for (int k = 0; k < out->nfacets; ++k)
        for (double& c : out->facets[(std::size_t)k].vertex_normals) c = -c;
    }
  }
  project_boundary_onto_edges(block, f, edges, w.poly, w.lists, out);
  if (result != -1) merge_collapsed_corners(out, 1e-9 * tol, block, f.surface, 0.01 * tol);
  if (result != -1) flip_flat_triangles(out);
  return free_face_facet_work(result, grid_made, &f, &w);
}

}  // namespace

int facet_face_on_grid(gco_block* block, ogl_face_data* face, int face_index,
                       const std::vector<ogl_edge_data>& edges, face_facet_data* out, int refine) {
  if (block == nullptr || face == nullptr || out == nullptr) return -1;
  if (refine == 0) return facet_face_on_grid_once(block, face, face_index, edges, out);
  const double tol = brep_options.surface_facet_tol;
  // The grid is made here when the caller has none, so that lines can be added to it; the
  // first pass then facets exactly as it would have made the grid itself.
  ogl_face_data g = *face;
  if (g.nuvals == 0 && (make_face_grid(block, 0, &g, tol) != 0 || !grid_usable(g)))
    return facet_face_on_grid_once(block, face, face_index, edges, out);
  int rc = facet_face_on_grid_once(block, &g, face_index, edges, out);
  if (face->nuvals != 0) {
    face->u_values = g.u_values, face->v_values = g.v_values;
  }
  // The rounds and the grid's size are bounded, so a face with a folded or degenerate
  // parametrisation still finishes.
  constexpr int kRounds = 6;
  constexpr long long kMaxNodes = 250000;
  std::vector<double> off;
  for (int round = 0; round < kRounds && rc == 0; ++round) {
    const int found = find_off_surface_points(*out, block, g.surface, tol, &off);
    if (found < 0 || find_iso_edge_sags(*out, g, face_index, edges, block, tol, &off) < 0 ||
        off.empty())
      break;
    // A finer grid whose facetting fails (a new line can pass too near a boundary point for
    // the trace) is made again with one, then two more parts per cut interval: its lines lie
    // elsewhere. Keeping the coarser facets left them off the surface.
    ogl_face_data h;
    face_facet_data finer;
    int r2 = -1;
    for (int more = 0; more < 3 && r2 != 0; ++more) {
      h = g;
      if (split_grid_at_points(&h, off, more) == 0 || (long long)h.nuvals * h.nvvals > kMaxNodes)
        break;
      free_facet_data(&finer);
      r2 = facet_face_on_grid_once(block, &h, face_index, edges, &finer);
    }
    // Then with the new lines of one direction only, u first (a bicubic cap's finer grid
    // failed every time, its facets kept 1.07 x the tolerance off): the next round asks for
    // the other direction's again.
    for (int dir = 0; dir < 2 && r2 != 0; ++dir) {
      h = g;
      if (split_grid_at_points(&h, off, 0) == 0) break;
      if (dir == 0) h.nvvals = g.nvvals, h.v_values = g.v_values;
      else h.nuvals = g.nuvals, h.u_values = g.u_values;
      if ((h.nuvals == g.nuvals && h.nvvals == g.nvvals) || (long long)h.nuvals * h.nvvals > kMaxNodes)
        continue;
      free_facet_data(&finer);
      r2 = facet_face_on_grid_once(block, &h, face_index, edges, &finer);
    }
    if (r2 != 0) {
      // The facets kept leave the surface by more than the tolerance: the facetting failed
      // part-way, and the face is named so.
      free_facet_data(&finer);
      rc = -2;
      break;
    }
    free_facet_data(out);
    *out = std::move(finer);
    g = std::move(h);
  }
  return rc;
}
