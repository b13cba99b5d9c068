// Crosshatch: the boundaries become closed polygons (arcs by chords within the preference
// tolerance) and are filled by the even-odd rule with lines at the preference angle and
// distance.

#include <algorithm>
#include <cmath>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/geom/geom.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;

struct pt {
  double x, y;
};

// The points of a line or arc in its own direction (XY only); false for other objects.
bool curve_points(const nxk_part& p, const nxk_object& o, double tol, std::vector<pt>* out) {
  const std::vector<double>& g = o.geom.reals;
  if (o.geom.kind == "LINE") {
    *out = {{g[0], g[1]}, {g[3], g[4]}};
    return true;
  }
  if (o.geom.kind != "ARC" || o.geom.refs.empty()) return false;
  const double* m = nxk_matrix_of(p, o.geom.refs[0]);
  if (!m) return false;
  const double r = g[5], sweep = g[1] - g[0];
  const double step = r > tol ? 2 * std::acos(1 - tol / r) : k_pi / 2;
  const int n = std::max(2, std::min(100000, static_cast<int>(std::ceil(sweep / step))));
  out->clear();
  for (int i = 0; i <= n; ++i) {
    const double a = g[0] + sweep * i / n;
    double q[2];
    for (int k = 0; k < 2; ++k)
      q[k] = g[2] * m[k] + g[3] * m[3 + k] + g[4] * m[6 + k] +
             r * (std::cos(a) * m[k] + std::sin(a) * m[3 + k]);
    out->push_back({q[0], q[1]});
  }
  return true;
}

bool near(const pt& a, const pt& b, double tol) { return std::hypot(a.x - b.x, a.y - b.y) <= tol; }

}  // namespace

int UF_DRF_create_crosshatch(int n, const int counts[], const tag_t curves[], tag_t view,
                             tag_t* hatch) {
  if (hatch) *hatch = 0;
  nxk_call c("UF_DRF_create_crosshatch");
  c.num(n).tag(view);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!hatch || n < 1 || n > 1000 || !counts || !curves) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf_prefs& prefs = nxk_drf_part_prefs(p);
  // MPR 12 angle (degrees), 13 distance, 14 tolerance (counted from 1).
  const double angle = prefs.mpr[11] * k_pi / 180.0, d = prefs.mpr[12];
  const double tol = prefs.mpr[13] > 0 ? prefs.mpr[13] : 1e-3;
  if (!(d > 0)) return c.done(NXK_ERR_INVALID_ARG);
  int view_pid = 0;
  if (view) {
    nxk_object* v = nullptr;
    nxk_part* vp = nullptr;
    if (int s = nxk_object_of(view, &v, &vp)) return c.done(s);
    if (vp != p) return c.done(NXK_ERR_BAD_TAG);
    if (v->type != UF_view_type) return c.done(NXK_ERR_WRONG_TYPE);
    view_pid = v->pid;
  }
  std::vector<std::vector<pt>> loops;
  std::vector<int> pids;
  int at = 0;
  for (int b = 0; b < n; ++b) {
    if (counts[b] < 1 || counts[b] > 100000) return c.done(NXK_ERR_INVALID_ARG);
    std::vector<pt> loop;
    for (int k = 0; k < counts[b]; ++k, ++at) {
      nxk_object* o = nullptr;
      nxk_part* op = nullptr;
      if (int s = nxk_object_of(curves[at], &o, &op)) return c.done(s);
      if (op != p) return c.done(NXK_ERR_BAD_TAG);
      std::vector<pt> q;
      if (!curve_points(*p, *o, tol, &q)) return c.done(NXK_ERR_WRONG_TYPE);
      pids.push_back(o->pid);
      if (loop.empty()) {
        // The first curve turns round when the second meets its start.
        loop = q;
        continue;
      }
      if (k == 1 && !near(loop.back(), q.front(), tol) && !near(loop.back(), q.back(), tol) &&
          (near(loop.front(), q.front(), tol) || near(loop.front(), q.back(), tol)))
        std::reverse(loop.begin(), loop.end());
      if (near(loop.back(), q.back(), tol) && !near(loop.back(), q.front(), tol))
        std::reverse(q.begin(), q.end());
      if (!near(loop.back(), q.front(), tol)) return c.done(NXK_ERR_INVALID_ARG);
      loop.insert(loop.end(), q.begin() + 1, q.end());
    }
    if (loop.size() < 3 || !near(loop.front(), loop.back(), tol)) return c.done(NXK_ERR_INVALID_ARG);
    loop.pop_back();
    loops.push_back(std::move(loop));
  }
  // Lines s = k d (s along the normal of the hatch direction, from the absolute origin)
  // strictly inside the region's extent; crossings by the half-open rule, paired in order.
  const double ux = std::cos(angle), uy = std::sin(angle), nx = -uy, ny = ux;
  double lo = 1e300, hi = -1e300;
  for (const auto& l : loops)
    for (const pt& q : l) lo = std::min(lo, q.x * nx + q.y * ny), hi = std::max(hi, q.x * nx + q.y * ny);
  std::vector<double> segs;
  // Bound the line count in doubles first: a huge extent or a tiny spacing must not overflow the index.
  const double flo = std::floor(lo / d), chi = std::ceil(hi / d);
  if (!std::isfinite(flo) || !std::isfinite(chi) || std::fabs(flo) > 1e15 || std::fabs(chi) > 1e15 ||
      chi - flo > 1000002.0)
    return c.done(NXK_ERR_INVALID_ARG);
  const long first = static_cast<long>(flo) + 1, last = static_cast<long>(chi) - 1;
  for (long k = first; k <= last; ++k) {
    const double s = static_cast<double>(k) * d;
    if (s <= lo || s >= hi) continue;
    std::vector<double> ts;
    for (const auto& l : loops)
      for (size_t i = 0; i < l.size(); ++i) {
        const pt& a = l[i];
        const pt& b = l[(i + 1) % l.size()];
        const double sa = a.x * nx + a.y * ny, sb = b.x * nx + b.y * ny;
        if ((sa <= s) == (sb <= s)) continue;
        const double f = (s - sa) / (sb - sa);
        ts.push_back((a.x + f * (b.x - a.x)) * ux + (a.y + f * (b.y - a.y)) * uy);
      }
    std::sort(ts.begin(), ts.end());
    for (size_t i = 0; i + 1 < ts.size(); i += 2) {
      if (ts[i + 1] - ts[i] < 1e-9) continue;
      segs.insert(segs.end(), {s * nx + ts[i] * ux, s * ny + ts[i] * uy, s * nx + ts[i + 1] * ux,
                               s * ny + ts[i + 1] * uy});
    }
  }
  nxk_object* o = nxk_drf_add(p, NXK_DRF_CROSSHATCH);
  o->drf->ints.assign(counts, counts + n);
  o->drf->refs = pids;
  o->drf->reals = std::move(segs);
  o->drf->view = view_pid;
  *hatch = o->tag;
  return c.done(0);
}
