#include "brep/facet/facet_triangulation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "brep/facet/triangulate.h"
#include "gco/entity_header.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace {

double loop_area(const std::vector<double>& uv, int first, int n) {
  double a = 0.0;
  for (int k = 0; k < n; ++k) {
    const int i = first + k, j = first + (k + 1) % n;
    a += uv[2 * i] * uv[2 * j + 1] - uv[2 * j] * uv[2 * i + 1];
  }
  return 0.5 * a;
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Whether direction d leaves vertex k of the loop into its inside (counter-clockwise loop):
// d lies in the wedge from the outgoing edge turning left to the incoming edge.
bool in_wedge(const std::vector<double>& p, int n, int k, double dx, double dy) {
  const int kp = (k + n - 1) % n, kn = (k + 1) % n;
  const double ax = p[2 * kn] - p[2 * k], ay = p[2 * kn + 1] - p[2 * k + 1];
  const double bx = p[2 * kp] - p[2 * k], by = p[2 * kp + 1] - p[2 * k + 1];
  const double ab = cross(ax, ay, bx, by);
  const double ad = cross(ax, ay, dx, dy), db = cross(dx, dy, bx, by);
  if (ab >= 0.0) return ad > 0.0 && db > 0.0;  // convex corner
  return ad > 0.0 || db > 0.0;                  // reflex corner
}

// Whether the open segment a-b crosses or touches an edge of the loop that does not end
// at a point equal to a.
bool segment_blocked(const std::vector<double>& p, int n, double ax, double ay, double bx,
                     double by) {
  for (int k = 0; k < n; ++k) {
    const int j = (k + 1) % n;
    const double px = p[2 * k], py = p[2 * k + 1], qx = p[2 * j], qy = p[2 * j + 1];
    if ((px == ax && py == ay) || (qx == ax && qy == ay)) continue;
    if ((px == bx && py == by) || (qx == bx && qy == by)) continue;
    const double d1 = cross(bx - ax, by - ay, px - ax, py - ay);
    const double d2 = cross(bx - ax, by - ay, qx - ax, qy - ay);
    const double d3 = cross(qx - px, qy - py, ax - px, ay - py);
    const double d4 = cross(qx - px, qy - py, bx - px, by - py);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
      return true;
    // A loop vertex on the open bridge would make the loop touch itself.
    if (d1 == 0.0 && (px - ax) * (bx - px) + (py - ay) * (by - py) > 0.0) return true;
  }
  return false;
}

int bridge_heap_min_points = 64;

struct bridge_candidate {
  int side;  // 0 at or left of the hole's point, 1 right of it
  double d;  // squared distance to it
  int k;
};

// Heap order: the top is the candidate that sorts first.
bool later_candidate(const bridge_candidate& a, const bridge_candidate& b) {
  if (a.side != b.side) return a.side > b.side;
  if (a.d != b.d) return a.d > b.d;
  return a.k > b.k;
}

}  // namespace

int set_bridge_heap_min_points(int points) {
  const int old = bridge_heap_min_points;
  bridge_heap_min_points = points;
  return old;
}

int bridge_polygon_holes(int nloops, const std::vector<int>& loops, std::vector<double>* uv,
                         std::vector<int>* ids) {
  std::vector<int> counts, starts;
  std::size_t at = 0;
  int total = 0;
  for (int l = 0; l < nloops; ++l) {
    if (at >= loops.size() || loops[at] < 0) return -1;
    const int c = loops[at];
    if (at + 1 + static_cast<std::size_t>(c) > loops.size()) return -1;
    counts.push_back(c);
    starts.push_back(static_cast<int>(at) + 1);
    at += 1 + c;
    total += c;
  }
  if (nloops < 1 || uv->size() < 2 * static_cast<std::size_t>(total)) return -1;
  const std::vector<double>& in = *uv;
  // Work in a frame where the outer loop runs counter-clockwise.
  const double sy = loop_area(in, 0, counts[0]) < 0.0 ? -1.0 : 1.0;
  std::vector<double> mp;
  std::vector<int> mid;
  for (int k = 0; k < counts[0]; ++k) {
    mp.push_back(in[2 * k]);
    mp.push_back(sy * in[2 * k + 1]);
    mid.push_back(loops[starts[0] + k]);
  }
  struct hole { int first, n; double umin; int kmin; };
  std::vector<hole> holes;
  int off = counts[0];
  for (int l = 1; l < nloops; ++l) {
    hole h{off, counts[l], 0.0, 0};
    off += counts[l];
    if (h.n == 0) continue;
    h.umin = in[2 * h.first];
    for (int k = 1; k < h.n; ++k)
      if (in[2 * (h.first + k)] < h.umin) { h.umin = in[2 * (h.first + k)]; h.kmin = k; }
    holes.push_back(h);
  }
  std::stable_sort(holes.begin(), holes.end(),
                   [](const hole& a, const hole& b) { return a.umin < b.umin; });
  for (const hole& h : holes) {
    // The hole's points and ids clockwise in the work frame, from M round to M.
    std::vector<double> hp;
    std::vector<int> hid;
    for (int k = 0; k < h.n; ++k) {
      hp.push_back(in[2 * (h.first + k)]);
      hp.push_back(sy * in[2 * (h.first + k) + 1]);
      hid.push_back(0);
    }
    {  // the hole's ids in list order
      int l = 1, o = counts[0];
      while (l < nloops && o != h.first) o += counts[l++];
      for (int k = 0; k < h.n; ++k) hid[k] = loops[starts[l] + k];
    }
    const bool reverse = loop_area(hp, 0, h.n) > 0.0;
    std::vector<double> rp;
    std::vector<int> rid;
    for (int s = 0; s <= h.n; ++s) {
      int k = reverse ? (h.kmin - s % h.n + h.n) % h.n : (h.kmin + s) % h.n;
      rp.push_back(hp[2 * k]);
      rp.push_back(hp[2 * k + 1]);
      rid.push_back(hid[k]);
    }
    const double mx = rp[0], my = rp[1];
    const int n = static_cast<int>(mid.size());
    // Candidate bridge ends: merged-loop vertices at or left of M, nearest first, that see
    // M inside their corner and whose bridge crosses no edge of the loop or the hole.
    auto d2 = [&](int k) {
      const double dx = mp[2 * k] - mx, dy = mp[2 * k + 1] - my;
      return dx * dx + dy * dy;
    };
    // Large loops take the candidates one by one off a heap keyed as the sort below orders
    // them (left first, nearer first, then by index), when every distance is a number.
    std::vector<bridge_candidate> heap;
    bool heaped = n >= bridge_heap_min_points;
    if (heaped) {
      heap.resize((std::size_t)n);
      for (int k = 0; k < n && heaped; ++k) {
        heap[(std::size_t)k] = {mp[2 * k] <= mx ? 0 : 1, d2(k), k};
        heaped = !std::isnan(heap[(std::size_t)k].d);
      }
    }
    std::vector<int> order;
    if (heaped) {
      std::make_heap(heap.begin(), heap.end(), later_candidate);
    } else {
      order.resize((std::size_t)n);
      for (int k = 0; k < n; ++k) order[k] = k;
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const bool la = mp[2 * a] <= mx, lb = mp[2 * b] <= mx;
        if (la != lb) return la;
        return d2(a) < d2(b);
      });
    }
    const int nearest = heaped ? (n > 0 ? heap.front().k : -1) : (n > 0 ? order[0] : -1);
    std::size_t next = 0;
    auto next_candidate = [&](int* k) {
      if (!heaped) {
        if (next >= order.size()) return false;
        *k = order[next++];
        return true;
      }
      if (heap.empty()) return false;
      std::pop_heap(heap.begin(), heap.end(), later_candidate);
      *k = heap.back().k;
      heap.pop_back();
      return true;
    };
    int best = -1;
    for (int k = 0; next_candidate(&k);) {
      const double vx = mp[2 * k], vy = mp[2 * k + 1];
      if (vx == mx && vy == my) continue;
      if (!in_wedge(mp, n, k, mx - vx, my - vy)) continue;
      if (segment_blocked(mp, n, vx, vy, mx, my)) continue;
      if (segment_blocked(hp, h.n, mx, my, vx, vy)) continue;
      best = k;
      break;
    }
    if (best < 0) best = nearest < 0 ? 0 : nearest;  // no clean bridge: nearest vertex
    std::vector<double> np;
    std::vector<int> nid;
    np.reserve(mp.size() + rp.size() + 2);
    for (int k = 0; k <= best; ++k) {
      np.push_back(mp[2 * k]);
      np.push_back(mp[2 * k + 1]);
      nid.push_back(mid[k]);
    }
    for (std::size_t s = 0; s < rid.size(); ++s) {
      np.push_back(rp[2 * s]);
      np.push_back(rp[2 * s + 1]);
      nid.push_back(rid[s]);
    }
    for (int k = best; k < n; ++k) {
      np.push_back(mp[2 * k]);
      np.push_back(mp[2 * k + 1]);
      nid.push_back(mid[k]);
    }
    mp.swap(np);
    mid.swap(nid);
  }
  for (std::size_t k = 0; k < mid.size(); ++k) mp[2 * k + 1] *= sy;
  *uv = std::move(mp);
  *ids = std::move(mid);
  return 0;
}

int triangulate_face_facets(face_facet_data* d) {
  std::vector<facet> out;
  int failures = 0;
  try {
    std::size_t expected = 0;
    for (int f = 0; f < d->nfacets; ++f) {
      const facet& fa = d->facets[f];
      int n = 0;
      std::size_t at = 0;
      for (int l = 0; l < fa.nloops && at < fa.loops.size(); ++l) {
        n += fa.loops[at];
        at += 1 + std::max(fa.loops[at], 0);
      }
      expected += static_cast<std::size_t>(std::max(n + 2 * fa.nloops - 4, 0));
    }
    out.reserve(expected);
    // Work lists kept per thread from facet to facet and call to call (nothing below comes
    // back here); each is emptied before it is filled.
    thread_local std::vector<polygon_triangle> tris;
    thread_local std::vector<double> uv;
    thread_local std::vector<int> ids;
    for (int f = 0; f < d->nfacets && failures < 50; ++f) {
      facet& fa = d->facets[f];
      // Gather the (u, v) of the loops; a bad id or a short list counts as a failure.
      uv.clear();
      uv.reserve(2 * fa.loops.size());
      bool bad = fa.nloops < 1;
      std::size_t at = 0;
      for (int l = 0; l < fa.nloops && !bad; ++l) {
        if (at >= fa.loops.size() || fa.loops[at] < 0 ||
            at + 1 + fa.loops[at] > fa.loops.size()) {
          bad = true;
          break;
        }
        for (int k = 0; k < fa.loops[at]; ++k) {
          const int id = fa.loops[at + 1 + k];
          if (id < 0 || id >= d->npts) { bad = true; break; }
          uv.push_back(d->uv[2 * id]);
          uv.push_back(d->uv[2 * id + 1]);
        }
        at += 1 + fa.loops[at];
      }
      ids.clear();
      // One loop has no hole to bridge: the bridging would give back its uv to the bit (v
      // mirrored twice) and its ids, whose checks the gathering above has made.
      if (bad || (fa.nloops > 1 && bridge_polygon_holes(fa.nloops, fa.loops, &uv, &ids) != 0)) {
        failures += 5;
        continue;
      }
      if (fa.nloops == 1) ids.assign(fa.loops.begin() + 1, fa.loops.begin() + 1 + fa.loops[0]);
      // The triangulator wants a counter-clockwise loop of modest size: mirror v for a
      // clockwise loop (the triangles keep the loop's turning) and scale to a unit box.
      const int n = static_cast<int>(ids.size());
      const double sy = loop_area(uv, 0, n) < 0.0 ? -1.0 : 1.0;
      double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
      for (int k = 0; k < n; ++k)
        for (int c = 0; c < 2; ++c) {
          lo[c] = std::min(lo[c], uv[2 * k + c]);
          hi[c] = std::max(hi[c], uv[2 * k + c]);
        }
      const double ext = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-300});
      for (int k = 0; k < n; ++k) {
        uv[2 * k] = (uv[2 * k] - lo[0]) / ext;
        uv[2 * k + 1] = sy * (uv[2 * k + 1] - lo[1]) / ext;
      }
      tris.clear();
      const int r = triangulate_polygon_in_place(&uv, &ids, &tris);
      if (r != 0) failures += tris.empty() ? 5 : 1;
      // The polygon's own list, read into ids above, holds its first triangle: one
      // allocation fewer a polygon.
      bool first = true;
      for (const polygon_triangle& t : tris) {
        facet tri;
        for (int c = 0; c < 3; ++c) tri.normal[c] = fa.normal[c];
        tri.nloops = 1;
        if (first) tri.loops = std::move(fa.loops);
        first = false;
        tri.loops.assign({3, t[0], t[1], t[2]});
        tri.owner = fa.owner;
        out.push_back(std::move(tri));
      }
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (out.size() > static_cast<std::size_t>(INT32_MAX)) return -1;
  d->nfacets = static_cast<int>(out.size());
  d->facet_capacity = d->nfacets;
  d->facets = std::move(out);
  return failures > 49 ? -1 : 0;
}

void face_facet_bbox(face_facet_data* d) {
  for (int c = 0; c < 6; ++c) d->box[c] = 0.0;
  for (int k = 0; k < d->npts; ++k)
    for (int c = 0; c < 3; ++c) {
      const double x = d->points[3 * k + c];
      if (k == 0 || x < d->box[c]) d->box[c] = x;
      if (k == 0 || x > d->box[3 + c]) d->box[3 + c] = x;
    }
}

int triangle_unit_normal(const double* a, const double* b, const double* c, double tol,
                         double* n) {
  const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return vec_unit_cross_inline(e1, e2, n, tol);
}

namespace {

// 1 when no interior distinct knot of the full knot vector reaches multiplicity degree,
// 0 when one does, -1 when memory runs out.
int knots_smooth(const double* knots, int count, int degree) {
  if (knots == nullptr || count <= 0 || degree <= 0) return 1;
  int nd = 0;
  double* values = nullptr;
  int* mults = nullptr;
  unique_knots(knots, count, &nd, &values, &mults);
  if (values == nullptr && count > 0) return -1;
  int smooth = 1;
  for (int k = 1; k + 1 < nd; ++k)
    if (mults[k] >= degree) smooth = 0;
  delete[] values;
  delete[] mults;
  return smooth;
}

int pcurve_is_smooth(const gco::pcurve* c) {
  if (c->kind != 'n') return 1;
  if (c->cache != nullptr && c->cache->distinct_knots != nullptr) {
    for (int k = 1; k + 1 < c->cache->distinct_count; ++k)
      if (c->cache->multiplicities[k] >= c->degree) return 0;
    return 1;
  }
  return knots_smooth(c->knots, c->degree + c->npoints - 1, c->degree);
}

int curve_is_smooth(int type, const void* curve) {
  switch (type) {
    case 2:
    case 3: return 1;
    case 6: return pcurve_is_smooth(static_cast<const gco::pcurve*>(curve));
    default: return -1;
  }
}

int generator_smooth(const gco::generator* g) {
  if (g == nullptr || g->curve == nullptr) return -1;
  return curve_is_smooth(g->curve_type, g->curve);
}

}  // namespace

int surface_is_smooth(gco_block* block, int surface_id, int* smooth) {
  gco_slot* slot = gco_slot_at(block, surface_id);
  if (slot == nullptr || slot->record == nullptr) return -1;
  const int type = *static_cast<const int32_t*>(slot->record);
  int s = -1;
  switch (type) {
    case GCO_PSURFACE: {
      const auto* p = static_cast<const gco::psurface*>(slot->record);
      if (p->kind != 'n') {
        s = 1;
        break;
      }
      // The iso cache holds both directions' distinct knots, grouped as knots_smooth groups
      // them: read there, the knots are not grouped again face after face.
      if (const gco::psurface_iso_cache* c = p->cache;
          c != nullptr && c->u_mults != nullptr && c->v_mults != nullptr && c->nu >= 2 && c->nv >= 2) {
        s = 1;
        for (int k = 1; k + 1 < c->nu; ++k)
          if (c->u_mults[k] >= p->degree_u) s = 0;
        for (int k = 1; k + 1 < c->nv; ++k)
          if (c->v_mults[k] >= p->degree_v) s = 0;
        break;
      }
      s = knots_smooth(p->uknots, p->degree_u + p->ncols - 1, p->degree_u);
      if (s == 1) s = knots_smooth(p->vknots, p->degree_v + p->nrows - 1, p->degree_v);
      break;
    }
    case GCO_TCYLINDER:
      s = generator_smooth(static_cast<const gco::tcylinder*>(slot->record)->curve);
      break;
    case GCO_SREVOLUTION:
      s = generator_smooth(static_cast<const gco::srevolution*>(slot->record)->curve);
      break;
    case GCO_RSURFACE: {
      const auto* r = static_cast<const gco::rsurface*>(slot->record);
      if (r->generators == nullptr) return -1;
      s = generator_smooth(r->generators[0]);
      if (s == 1) s = generator_smooth(r->generators[1]);
      break;
    }
    case GCO_PLANE:
    case 31:
    case 32:
    case 33:
    case 34: s = 1; break;
    default: return -1;
  }
  if (s < 0) return -1;
  *smooth = s;
  return 0;
}

namespace {
int g_point_lists = 1;

// The NURBS record of a surface id whose lists are split so; null for any other.
const gco::psurface* listed_nurbs(gco_block* block, int surface_id) {
  const gco_slot* slot = gco_slot_at(block, surface_id);
  if (slot == nullptr || slot->header == nullptr || slot->record == nullptr ||
      slot->header->type != GCO_PSURFACE)
    return nullptr;
  const auto* s = static_cast<const gco::psurface*>(slot->record);
  if (s->kind != 'n' || s->uknots == nullptr || s->vknots == nullptr || s->degree_u < 1 ||
      s->degree_v < 1 || s->ncols <= s->degree_u || s->nrows <= s->degree_v)
    return nullptr;
  return s;
}

// A NURBS surface's list keeps a direction's basis while its parameter moves by less than a
// small part of the range, which one-point calls never do. Where each parameter either
// repeats bit for bit or moves by more than a millionth of its range from the point before,
// no basis is kept that the point's own call would not make: such a run gets the one-point
// bits. [out] *starts: the first index of each run of the m points, and m at the end.
// False for a record without a parameter range.
bool nurbs_pointwise_runs(const gco::psurface* s, const double* uv, int m,
                          std::vector<int>* starts) {
  const double* K[2] = {s->uknots, s->vknots};
  const int last[2] = {s->ncols + s->degree_u - 2, s->nrows + s->degree_v - 2};
  const bool wrap[2] = {s->uclosed == 1, s->vclosed == 1};
  double lo[2], hi[2], step[2];
  for (int c = 0; c < 2; ++c) {
    lo[c] = K[c][0];
    hi[c] = K[c][last[c]];
    step[c] = 1e-6 * (hi[c] - lo[c]);
    if (!(step[c] > 0.0)) return false;
  }
  starts->clear();
  double prev[2] = {0.0, 0.0};
  for (int k = 0; k < m; ++k) {
    double x[2];
    for (int c = 0; c < 2; ++c) {
      x[c] = uv[2 * static_cast<std::size_t>(k) + c];
      if (wrap[c]) wrap_periodic_param(x[c], lo[c], hi[c], &x[c]);
    }
    bool joins = k > 0;
    for (int c = 0; c < 2 && joins; ++c)
      joins = std::bit_cast<std::uint64_t>(x[c]) == std::bit_cast<std::uint64_t>(prev[c]) ||
              std::fabs(x[c] - prev[c]) > step[c];
    if (!joins) starts->push_back(k);
    prev[0] = x[0], prev[1] = x[1];
  }
  starts->push_back(m);
  return true;
}

// Bits no arithmetic result has (a signalling NaN): marks list slots not yet written.
constexpr std::uint64_t kUnwritten = 0x7ff4c0ffee000001ULL;
}  // namespace

namespace {

// The ids of facet f's loop, when it has exactly one and each id names a point of d.
bool facet_loop_ids(const face_facet_data* d, int f, const int** ids, int* n) {
  const facet& fa = d->facets[f];
  if (fa.nloops != 1 || fa.loops.empty() || fa.loops[0] < 0 ||
      static_cast<std::size_t>(fa.loops[0]) + 1 > fa.loops.size())
    return false;
  *n = fa.loops[0];
  *ids = fa.loops.data() + 1;
  for (int k = 0; k < *n; ++k)
    if ((*ids)[k] < 0 || (*ids)[k] >= d->npts) return false;
  return true;
}

}  // namespace

int set_facet_point_lists(int on) {
  const int old = g_point_lists;
  g_point_lists = on;
  return old;
}

int facet_points_and_normals(face_facet_data* d, gco_block* block, int surface_id) {
  gco_slot* slot = gco_slot_at(block, surface_id);
  if (slot == nullptr || slot->record == nullptr) return -1;
  const int type = *static_cast<const int32_t*>(slot->record);
  double box[4] = {0.0, 0.0, 1.0, 1.0};  // umin, vmin, umax, vmax
  get_surface_param_box(block, surface_id, box);
  int smooth = 1;
  if (surface_is_smooth(block, surface_id, &smooth) != 0) return -1;
  const double a = type == GCO_PLANE ? 0.0 : 1e-6 * std::fabs(box[2] - box[0]);
  const double b = type == GCO_PLANE ? 0.0 : 1e-6 * std::fabs(box[3] - box[1]);
  // Per-thread work arrays (the surface evaluations never call back into here); each way
  // clears only the arrays it reads, and a point normal is read only once it is written.
  thread_local std::vector<char> done, has_normal;
  thread_local std::vector<int> uses;
  thread_local std::vector<double> pnormal;
  const std::size_t np = static_cast<std::size_t>(std::max(d->npts, 0));
  if (smooth) {
    done.assign(np, 0);
    has_normal.assign(np, 0);
    if (pnormal.size() < 3 * np) pnormal.resize(3 * np);
  } else {
    uses.assign(np, 0);
  }
  // Where a list gives each point its one-point bits, the points are evaluated in one call
  // beforehand, in the order of their first use, and each is taken where the loop below
  // would have evaluated it. Facets the loop rejects, or a failing list, leave the loop to
  // evaluate point by point as before.
  thread_local std::vector<int> first_use;
  thread_local std::vector<double> listed_uv, listed;
  // A smooth surface's points in the order of their first use.
  auto list_first_uses = [&](const int* ids, int n) {
    for (int k = 0; k < n; ++k) {
      if (done[ids[k]]) continue;
      done[ids[k]] = 1;
      first_use.push_back(ids[k]);
      listed_uv.insert(listed_uv.end(), {d->uv[2 * ids[k]], d->uv[2 * ids[k] + 1]});
    }
  };
  bool have_list = false;
  if (g_point_lists == 1 && smooth && d->nfacets > 0 && surface_list_is_pointwise(block, surface_id)) {
    first_use.clear();
    listed_uv.clear();
    bool valid = true;
    for (int f = 0; f < d->nfacets && valid; ++f) {
      const int* ids = nullptr;
      int n = 0;
      valid = facet_loop_ids(d, f, &ids, &n);
      if (valid) list_first_uses(ids, n);
    }
    for (const int id : first_use) done[id] = 0;
    const int m = static_cast<int>(first_use.size());
    if (valid && m > 0) {
      if (listed.size() < 9 * static_cast<std::size_t>(m)) listed.resize(9 * static_cast<std::size_t>(m));
      have_list = eval_surface_points_derivs(block, surface_id, m, listed_uv.data(), listed.data()) == 0;
    }
  }
  // A facet's corners on a creased surface are evaluated inside its uv box shrunk by the
  // margin (a box narrower than twice the margin shrinks to its middle).
  auto shrunk_box = [&](const int* ids, int n, double lo[2], double hi[2]) {
    lo[0] = lo[1] = 1e300;
    hi[0] = hi[1] = -1e300;
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < 2; ++c) {
        lo[c] = std::min(lo[c], d->uv[2 * ids[k] + c]);
        hi[c] = std::max(hi[c], d->uv[2 * ids[k] + c]);
      }
    const double m[2] = {a, b};
    for (int c = 0; c < 2; ++c) {
      if (hi[c] - lo[c] > 2.0 * m[c]) {
        lo[c] += m[c];
        hi[c] -= m[c];
      } else {
        lo[c] = hi[c] = 0.5 * (lo[c] + hi[c]);
      }
    }
  };
  // A NURBS surface: the points the loop evaluates, in its order (a smooth surface's points
  // at their first use, a creased one's corners facet by facet), in runs that each give the
  // one-point bits. A run that fails has written the points before the failing one and
  // logged the failure that point's own call would log; the loop stops there as it would
  // have stopped at that call.
  std::size_t fail_at = SIZE_MAX;
  thread_local std::vector<int> run_starts;
  const gco::psurface* nurbs =
      g_point_lists == 1 && d->nfacets > 0 && !have_list ? listed_nurbs(block, surface_id) : nullptr;
  thread_local std::vector<int> corner_slot;  // a creased surface's corner's place in the list
  corner_slot.clear();
  int prev_n = 0;
  if (nurbs != nullptr) {
    first_use.clear();
    listed_uv.clear();
    bool valid = true;
    for (int f = 0; f < d->nfacets && valid; ++f) {
      const int* ids = nullptr;
      int n = 0;
      valid = facet_loop_ids(d, f, &ids, &n);
      if (!valid) break;
      if (!smooth) {
        // The loop stops at a facet it rejects: the corners before it are listed. The two
        // triangles of a grid cell share its box, so the corners on their common side come
        // out at one (u, v): such a corner takes the previous facet's point, which is its
        // own call's.
        double lo[2], hi[2];
        shrunk_box(ids, n, lo, hi);
        const std::size_t prev_from = corner_slot.size() - static_cast<std::size_t>(prev_n);
        for (int k = 0; k < n; ++k) {
          const double uc[2] = {std::clamp(d->uv[2 * ids[k]], lo[0], hi[0]),
                                std::clamp(d->uv[2 * ids[k] + 1], lo[1], hi[1])};
          int slot = -1;
          for (std::size_t q = prev_from; q < prev_from + static_cast<std::size_t>(prev_n) && slot < 0; ++q) {
            const double* w = &listed_uv[2 * static_cast<std::size_t>(corner_slot[q])];
            if (std::bit_cast<std::uint64_t>(w[0]) == std::bit_cast<std::uint64_t>(uc[0]) &&
                std::bit_cast<std::uint64_t>(w[1]) == std::bit_cast<std::uint64_t>(uc[1]))
              slot = corner_slot[q];
          }
          if (slot < 0) {
            slot = static_cast<int>(listed_uv.size() / 2);
            listed_uv.insert(listed_uv.end(), {uc[0], uc[1]});
          }
          corner_slot.push_back(slot);
        }
        prev_n = n;
        continue;
      }
      list_first_uses(ids, n);
    }
    for (const int id : first_use) done[id] = 0;
    const int m = static_cast<int>(listed_uv.size() / 2);
    if (m > 0 && nurbs_pointwise_runs(nurbs, listed_uv.data(), m, &run_starts)) {
      if (listed.size() < 9 * static_cast<std::size_t>(m)) listed.resize(9 * static_cast<std::size_t>(m));
      have_list = true;
      for (std::size_t r = 0; r + 1 < run_starts.size(); ++r) {
        const std::size_t a0 = static_cast<std::size_t>(run_starts[r]);
        const std::size_t b0 = static_cast<std::size_t>(run_starts[r + 1]);
        for (std::size_t k = a0; k < b0; ++k) listed[9 * k] = std::bit_cast<double>(kUnwritten);
        if (eval_surface_points_derivs(block, surface_id, static_cast<int>(b0 - a0),
                                       &listed_uv[2 * a0], &listed[9 * a0]) == 0)
          continue;
        fail_at = a0;
        while (fail_at < b0 && std::bit_cast<std::uint64_t>(listed[9 * fail_at]) != kUnwritten) ++fail_at;
        // Every point written and still a failure: one call per point decides.
        if (fail_at == b0) have_list = false, fail_at = SIZE_MAX;
        break;
      }
    }
  }
  std::size_t next_listed = 0;
  for (int f = 0; f < d->nfacets; ++f) {
    facet& fa = d->facets[f];
    if (fa.nloops != 1 || fa.loops.empty() || fa.loops[0] < 0 ||
        static_cast<std::size_t>(fa.loops[0]) + 1 > fa.loops.size())
      return -1;
    const int n = fa.loops[0];
    const int* ids = fa.loops.data() + 1;
    for (int k = 0; k < n; ++k)
      if (ids[k] < 0 || ids[k] >= d->npts) return -1;
    fa.owner = surface_id;
    if (n >= 3) {
      double nn[3];
      if (triangle_unit_normal(&d->points[3 * ids[0]], &d->points[3 * ids[1]],
                               &d->points[3 * ids[2]], 1e-6, nn) == 0)
        for (int c = 0; c < 3; ++c) fa.normal[c] = nn[c];
    }
    fa.vertex_normals.assign(3 * static_cast<std::size_t>(n), 0.0);
    if (smooth) {
      for (int k = 0; k < n; ++k) {
        const int id = ids[k];
        if (!done[id]) {
          double local[9];
          const double* e = local;
          if (have_list) {
            if (next_listed == fail_at) return -1;
            e = &listed[9 * next_listed++];
          }
          else if (eval_surface_points_derivs(block, surface_id, 1, &d->uv[2 * id], local) != 0)
            return -1;
          for (int c = 0; c < 3; ++c) d->points[3 * id + c] = e[c];
          has_normal[id] = vec_unit_cross_inline(e + 3, e + 6, &pnormal[3 * id], 1e-6) == 0;
          done[id] = 1;
        }
        for (int c = 0; c < 3; ++c)
          fa.vertex_normals[3 * k + c] = has_normal[id] ? pnormal[3 * id + c] : fa.normal[c];
      }
      continue;
    }
    double lo[2], hi[2];
    shrunk_box(ids, n, lo, hi);
    for (int k = 0; k < n; ++k) {
      const int id = ids[k];
      const double u = d->uv[2 * id], v = d->uv[2 * id + 1];
      const double uc[2] = {std::clamp(u, lo[0], hi[0]), std::clamp(v, lo[1], hi[1])};
      double local[9];
      const double* e = local;
      if (have_list) {
        const std::size_t slot = static_cast<std::size_t>(corner_slot[next_listed++]);
        if (slot == fail_at) return -1;
        e = &listed[9 * slot];
      } else if (eval_surface_points_derivs(block, surface_id, 1, uc, local) != 0) {
        return -1;
      }
      double est[3];
      for (int c = 0; c < 3; ++c) est[c] = e[c] + (u - uc[0]) * e[3 + c] + (v - uc[1]) * e[6 + c];
      const int w = ++uses[id];
      for (int c = 0; c < 3; ++c)
        d->points[3 * id + c] = w == 1 ? est[c] : d->points[3 * id + c] + (est[c] - d->points[3 * id + c]) / w;
      double nn[3];
      const bool ok = vec_unit_cross_inline(e + 3, e + 6, nn, 1e-6) == 0;
      for (int c = 0; c < 3; ++c) fa.vertex_normals[3 * k + c] = ok ? nn[c] : fa.normal[c];
    }
  }
  return 0;
}
