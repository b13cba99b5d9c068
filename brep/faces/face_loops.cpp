// Vertex loops, uses without edge geometry and loop alignment.

#include "brep/faces/face_loops.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/face_uv_ops.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"

namespace {

struct uv2 {
  double u = 0.0, v = 0.0;
};

uv2 control_uv(const gco::pcurve* pc, int i) {
  return {pc->points[4 * i] + pc->origin[0], pc->points[4 * i + 1] + pc->origin[1]};
}
bool usable(const gco::pcurve* pc) { return pc && pc->points && pc->npoints > 0; }
uv2 start_uv(const gco::pcurve* pc) { return control_uv(pc, 0); }
uv2 end_uv(const gco::pcurve* pc) { return control_uv(pc, pc->npoints - 1); }
uv2 second_uv(const gco::pcurve* pc) { return control_uv(pc, pc->npoints > 1 ? 1 : 0); }
uv2 last_but_one_uv(const gco::pcurve* pc) {
  return control_uv(pc, pc->npoints > 1 ? pc->npoints - 2 : 0);
}

void shift_origin(gco::pcurve* pc, double du, double dv) {
  if (du == 0.0 && dv == 0.0) return;
  pc->origin[0] += du;
  pc->origin[1] += dv;
  // The samples hold the origin, so they no longer describe the curve.
  free_pcurve_data(&pc->cache);
}

gco::face* face_at(gco_block* block, int face_id) {
  gco_slot* slot = gco_slot_at(block, face_id);
  if (!slot || !slot->header || slot->header->type != GCO_FACE || !slot->record) return nullptr;
  return static_cast<gco::face*>(slot->record);
}

bool low_side(int code) { return code == 1 || code == 3; }
bool high_side(int code) { return code == 2 || code == 3; }

int loop_start(const gco::face* f, int loop) {
  int s = 0;
  for (int l = 0; l < loop; ++l) s += f->nedges[l];
  return s;
}

// How far apart surface points may lie and still count as one point: 0.001, the match used
// for poles, or a thousandth of the surface's extent over its box (a pole that the model's
// own accuracy spreads wider on a small part).
double one_point_reach(gco_block* block, int surface_id, const double box[4]) {
  double reach = 0.001;
  constexpr int m = 5;
  double uv[2 * m * m], p[3 * m * m];
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      uv[2 * (m * i + j)] = box[0] + (box[2] - box[0]) * i / (m - 1);
      uv[2 * (m * i + j) + 1] = box[1] + (box[3] - box[1]) * j / (m - 1);
    }
  if (eval_surface_points(block, surface_id, m * m, uv, p) == 0) {
    double lo[3] = {p[0], p[1], p[2]}, hi[3] = {p[0], p[1], p[2]};
    for (int k = 1; k < m * m; ++k)
      for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], p[3 * k + c]), hi[c] = std::max(hi[c], p[3 * k + c]);
    const double extent = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    if (std::isfinite(extent)) reach = std::max(reach, 1e-3 * extent);
  }
  return reach;
}

// Whether the surface images of n points from (a0, a1) to (b0, b1) in uv lie within reach of
// the first per coordinate.
bool one_point_along(gco_block* block, int surface_id, double a0, double a1, double b0,
                     double b1, double reach) {
  constexpr int n = 17;
  double uv[2 * n], p[3 * n];
  for (int k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) / (n - 1);
    uv[2 * k] = a0 + t * (b0 - a0);
    uv[2 * k + 1] = a1 + t * (b1 - a1);
  }
  if (eval_surface_points(block, surface_id, n, uv, p) != 0) return false;
  for (int k = 1; k < n; ++k)
    for (int j = 0; j < 3; ++j)
      if (!(std::fabs(p[3 * k + j] - p[j]) < reach)) return false;
  return true;
}

// Whether the uv line from (eu, ev) to (su, sv) runs along a side of the surface's box (both
// ends within 0.001 of it) that is one point within one_point_reach.
bool collapsed_along(gco_block* block, int surface_id, double eu, double ev, double su,
                     double sv) {
  int cu = 0, cv = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  get_surface_range(block, surface_id, &cu, &cv, box);
  auto near = [](double a, double b, double side) {
    return std::fabs(a - side) < 0.001 && std::fabs(b - side) < 0.001;
  };
  const double reach = one_point_reach(block, surface_id, box);
  for (int side = 0; side < 4; ++side) {
    const bool along_v = side == 0 || side == 2;  // u fixed at box[side]
    if (along_v ? !near(eu, su, box[side]) : !near(ev, sv, box[side])) continue;
    if (along_v ? one_point_along(block, surface_id, box[side], box[1], box[side], box[3], reach)
                : one_point_along(block, surface_id, box[0], box[side], box[2], box[side], reach))
      return true;
  }
  return false;
}

// Whether the gap from E = (eu, ev) to S = (su, sv) that a use without edge geometry of face
// f stands for is one point on the surface, within one_point_reach over the face's own uv
// box: a degenerate edge along an ordinary side (between two other uses that meet there, or
// nearly: the model's accuracy may leave it a little long).
bool gap_is_one_point(gco_block* block, const gco::face* f, double eu, double ev, double su,
                      double sv) {
  double box[4];
  if (get_face_uv_box(f, box) != 0) return false;
  return one_point_along(block, f->surfid, eu, ev, su, sv, one_point_reach(block, f->surfid, box));
}

// Depth guard: building uv curves for a winding question may come back here through a use
// without edge geometry; the inner question then cannot be told.
int g_winding_regen_depth = 0;

}  // namespace

int create_vertex_loop_uv(gco_block* block, int surface_id, int vertex_id, gco::pcurve** uv) {
  int cu = 0, cv = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  get_surface_range(block, surface_id, &cu, &cv, box);
  if (cu == 0 && cv == 0) {
    progress_error("Error in definition of vertex loop for non-degenerate surface\n");
    return -1;
  }
  if (cu != 0 && cv != 0) {
    progress_error("Error in definition of vertex loop for doubly--degenerate surface\n");
    return -1;
  }
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  gco_slot* vs = gco_slot_at(block, vertex_id);
  if (!vs || !vs->header || vs->header->type != GCO_VERTEX || !vs->record) {
    progress_error("Error in position of vertex on degenerate surface\n");
    return -1;
  }
  const double* org = static_cast<gco::vertex*>(vs->record)->org;
  double line[4];  // start u, start v, end u, end v
  double eval_uv[4];
  int npts = 1;
  const int code = cu ? cu : cv;
  if (code == 3) {
    npts = 2;
    eval_uv[0] = umin, eval_uv[1] = vmin, eval_uv[2] = umax, eval_uv[3] = vmax;
  } else if (cu == 1) {
    eval_uv[0] = umin, eval_uv[1] = vmax;
  } else if (cv == 1) {
    eval_uv[0] = umin, eval_uv[1] = vmin;
  } else if (cu == 2) {
    eval_uv[0] = umax, eval_uv[1] = vmin;
  } else {
    eval_uv[0] = umax, eval_uv[1] = vmax;
  }
  double pts[6];
  if (eval_surface_points(block, surface_id, npts, eval_uv, pts) != 0) {
    progress_error("Error in evaluation of surface point\n");
    return -1;
  }
  auto matches = [&](const double* p) {
    for (int i = 0; i < 3; ++i)
      if (!(std::fabs(p[i] - org[i]) < 0.001)) return false;
    return true;
  };
  // Lines round the box in one sense, by collapsed side.
  const double low_u[4] = {umin, vmax, umin, vmin}, high_u[4] = {umax, vmin, umax, vmax};
  const double low_v[4] = {umin, vmin, umax, vmin}, high_v[4] = {umax, vmax, umin, vmax};
  const double* chosen = nullptr;
  if (npts == 1) {
    if (matches(pts)) {
      if (cu == 1) chosen = low_u;
      else if (cv == 1) chosen = low_v;
      else if (cu == 2) chosen = high_u;
      else chosen = high_v;
    }
  } else if (matches(pts)) {
    chosen = cu ? low_u : low_v;
  } else if (matches(pts + 3)) {
    chosen = cu ? high_u : high_v;
  }
  if (!chosen) {
    progress_error("Error in position of vertex on degenerate surface\n");
    return -1;
  }
  std::copy(chosen, chosen + 4, line);
  gco::pcurve* made = nullptr;
  create_uv_line(line[0], line[1], line[2], line[3], &made);
  if (!made) return -1;
  *uv = made;
  return 0;
}

int close_loop_pole_gaps(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  if (!f || !f->edgecurve || !f->nedges) return 0;
  int added = 0;
  // The gap after use i, to the start of use next, gets a use at position at.
  auto close = [&](int i, int next, int at) {
    gco::pcurve* a = f->edgecurve[i];
    gco::pcurve* z = f->edgecurve[next];
    if (!usable(a) || !usable(z)) return 0;
    const uv2 e = end_uv(a), s = start_uv(z);
    if (!(std::fabs(s.u - e.u) + std::fabs(s.v - e.v) > 1e-7)) return 0;
    if (!collapsed_along(block, f->surfid, e.u, e.v, s.u, s.v)) return 0;
    const double line[4] = {e.u, e.v, s.u, s.v};
    if (insert_pole_uses(f, 1, 0, at, 0, line, nullptr) != 0) return -1;
    ++added;
    return 0;
  };
  int start = 0;
  for (int l = 0; l < f->ndom; ++l) {
    const int n = f->nedges[l];
    if (n > 0 && f->edgeptr[start] >= 0) {
      // From the loop's end backwards, so that a use put in moves only uses already seen;
      // the gap from the last use to the first last of all, its use going first.
      for (int pos = n - 2; pos >= 0; --pos)
        if (close(start + pos, start + pos + 1, start + pos + 1) != 0) return -1;
      if (close(start + f->nedges[l] - 1, start, start) != 0) return -1;
    }
    start += f->nedges[l];
  }
  return added;
}

namespace {

constexpr double kJointGap = 1e-4;  // of the face's uv extent: smaller gaps stay as made
constexpr int kJointSamples = 17;

// The vertex where the use ends (at_end) or starts, 0 when the use names no edge.
int use_vertex(gco_block* block, const gco::face* f, int i, bool at_end) {
  gco_slot* es = gco_slot_at(block, f->edgeptr[i]);
  if (!es || !es->header || es->header->type != GCO_EDGE || !es->record) return 0;
  const auto* e = static_cast<gco::edge*>(es->record);
  const bool forward = !f->direction || f->direction[i] > 0;
  return e->vertid[forward == at_end ? 1 : 0];
}

// Whether every control point has coordinate k within eps of the first's while the curve
// moves more than eps in the other: an iso line in k.
bool iso_in(const gco::pcurve* pc, int k, double eps) {
  const double c = pc->points[k];
  for (int p = 1; p < pc->npoints; ++p)
    if (std::fabs(pc->points[4 * p + k] - c) > eps) return false;
  return std::fabs(pc->points[4 * (pc->npoints - 1) + 1 - k] - pc->points[1 - k]) > eps;
}

// The surface images P of kJointSamples points uv of the curve (its ends first and last).
// false when either fails.
bool surface_images(gco_block* block, int surface_id, gco::pcurve* pc, double* P, double* uv) {
  double t[kJointSamples], uvw[3 * kJointSamples];
  for (int j = 0; j < kJointSamples; ++j) t[j] = static_cast<double>(j) / (kJointSamples - 1);
  if (eval_pcurve_points(pc, kJointSamples, t, 1, uvw) != 0) return false;
  for (int j = 0; j < kJointSamples; ++j) uv[2 * j] = uvw[3 * j], uv[2 * j + 1] = uvw[3 * j + 1];
  return eval_surface_points(block, surface_id, kJointSamples, uv, P) == 0;
}

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// A copy of the curve with its start (end) control point moved onto J, when that puts the
// curve's end on J (within eps) and its images stay within tol of the old ones; else null.
gco::pcurve* moved_copy(gco_block* block, int surface_id, gco::pcurve* pc, bool move_start,
                        bool move_end, const double J[2], double tol, double eps) {
  double before[3 * kJointSamples], after[3 * kJointSamples], uv[2 * kJointSamples];
  if (!surface_images(block, surface_id, pc, before, uv)) return nullptr;
  gco::pcurve* c = copy_pcurve(&pc);
  if (!c) return nullptr;
  for (int k = 0; k < 2; ++k) {
    if (move_start) c->points[k] = J[k] - c->origin[k];
    if (move_end) c->points[4 * (c->npoints - 1) + k] = J[k] - c->origin[k];
  }
  free_pcurve_data(&c->cache);
  bool ok = surface_images(block, surface_id, c, after, uv);
  const double* s = uv;
  const double* e = uv + 2 * (kJointSamples - 1);
  if (move_start) ok = ok && std::fabs(s[0] - J[0]) <= eps && std::fabs(s[1] - J[1]) <= eps;
  if (move_end) ok = ok && std::fabs(e[0] - J[0]) <= eps && std::fabs(e[1] - J[1]) <= eps;
  for (int j = 0; ok && j < kJointSamples; ++j)
    ok = dist3(before + 3 * j, after + 3 * j) <= tol;
  if (!ok) free_pcurve(&c);
  return c;
}

bool movable(const gco::pcurve* pc) {
  return pc && pc->points && pc->npoints >= 2 && pc->trim_flag == 0;
}

}  // namespace

int join_loop_uv_gaps(gco_block* block, int face_id, double tol) {
  gco::face* f = face_at(block, face_id);
  if (!f || !f->edgecurve || !f->nedges || !f->edgeptr) return 0;
  double box[4];
  if (get_face_uv_box(f, box) != 0) return 0;
  const double extent = std::max({box[2] - box[0], box[3] - box[1], 1e-12});
  const double allowance = kJointGap * extent, eps = 1e-9 * extent;
  int joined = 0;
  int start = 0;
  for (int l = 0; l < f->ndom; start += f->nedges[l], ++l) {
    const int n = f->nedges[l];
    if (n < 1 || f->edgeptr[start] < 0) continue;
    for (int k = 0; k < n; ++k) {
      const int i = start + (k + n - 1) % n, j = start + k;  // i ends where j starts
      if (f->edgeptr[i] <= 0 || f->edgeptr[j] <= 0) continue;
      gco::pcurve* prev = f->edgecurve[i];
      gco::pcurve* cur = f->edgecurve[j];
      if (!movable(prev) || !movable(cur)) continue;
      const uv2 a = end_uv(prev), b = start_uv(cur);
      if (!(std::hypot(a.u - b.u, a.v - b.v) > allowance)) continue;
      const int vid = use_vertex(block, f, i, true);
      if (vid == 0 || vid != use_vertex(block, f, j, false)) continue;
      gco_slot* vs = gco_slot_at(block, vid);
      if (!vs || !vs->header || vs->header->type != GCO_VERTEX || !vs->record) continue;
      const double* V = static_cast<gco::vertex*>(vs->record)->org;
      const double ends[4] = {a.u, a.v, b.u, b.v};
      double P[6];
      if (eval_surface_points(block, f->surfid, 2, ends, P) != 0) continue;
      const bool a_nearer = dist3(P, V) <= dist3(P + 3, V);
      const double nearer[2] = {a_nearer ? a.u : b.u, a_nearer ? a.v : b.v};
      double by_iso[2];
      for (int c = 0; c < 2; ++c) {
        const bool pi = iso_in(prev, c, eps), ci = iso_in(cur, c, eps);
        by_iso[c] = pi && !ci ? ends[c] : ci && !pi ? ends[2 + c] : nearer[c];
      }
      const double* candidates[2] = {by_iso, nearer};
      for (const double* J : candidates) {
        double X[3];
        if (eval_surface_points(block, f->surfid, 1, J, X) != 0 || dist3(X, V) > tol) continue;
        gco::pcurve* np = moved_copy(block, f->surfid, prev, i == j, true, J, tol, eps);
        if (!np) continue;
        gco::pcurve* nc =
            i == j ? nullptr : moved_copy(block, f->surfid, cur, true, false, J, tol, eps);
        if (i != j && !nc) {
          free_pcurve(&np);
          continue;
        }
        free_pcurve(&f->edgecurve[i]);
        f->edgecurve[i] = np;
        if (nc) {
          free_pcurve(&f->edgecurve[j]);
          f->edgecurve[j] = nc;
        }
        ++joined;
        break;
      }
    }
  }
  return joined;
}

int create_degenerate_edge_uv(gco_block* block, int face_id, int loop, int pos, int index) {
  gco::face* f = face_at(block, face_id);
  if (!f || loop < 0 || loop >= f->ndom || !f->edgecurve || !f->nedges) return -1;
  const int total = face_edge_use_count(f);
  const int n = f->nedges[loop];
  if (total < 0 || n <= 0 || pos < 0 || pos >= n || index < 0 || index >= total ||
      index != loop_start(f, loop) + pos)
    return -1;
  const bool single = n == 1;
  int prev = pos == 0 ? index + n - 1 : index - 1;
  int next = pos == n - 1 ? index - n + 1 : index + 1;
  if (single && index == 0 && f->ndom > 1 && f->nedges[1] > 0) {
    prev = f->nedges[1];
    next = 1;
  }
  if (prev >= total || next >= total) return -1;
  gco::pcurve* pc_prev = f->edgecurve[prev];
  gco::pcurve* pc_next = f->edgecurve[next];
  if (!pc_prev || !pc_next) return -1;
  double ep[6], en[6];
  if (get_pcurve_end_points(pc_prev, ep) != 0 || get_pcurve_end_points(pc_next, en) != 0)
    return -1;
  double Eu = ep[3], Ev = ep[4], Su = en[0], Sv = en[1];

  int cu = 0, cv = 0, uc = 0, vc = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  get_surface_range(block, f->surfid, &cu, &cv, box);
  if (check_surface_closed(block, f->surfid, &uc, &vc, box) != 0) return -1;
  if (cu != 0 && cv != 0) return -1;
  // A side collapsed only to the model's accuracy has no code at the range routine's
  // tolerance, and a degenerate edge may lie along an ordinary side between two other uses:
  // the gap is still bridged (or the use taken out) when the surface along its side, or
  // along the gap itself, is one point.
  if (cu == 0 && cv == 0 && !collapsed_along(block, f->surfid, Eu, Ev, Su, Sv) &&
      (prev == next || !gap_is_one_point(block, f, Eu, Ev, Su, Sv)))
    return -1;
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  const double Pu = umax - umin, Pv = vmax - vmin;
  enum { none, low, high } side = none;
  bool matched = false;
  if (cu > 0 && vc) {
    if (low_side(cu) && std::fabs(Eu - umin) < 0.001 && std::fabs(Su - umin) < 0.001) {
      side = low;
      matched = true;
      const double r = (Ev - Sv) / Pv;
      if (r <= 0) Ev -= std::trunc(r - 1) * Pv;
      else if (r > 1.01) Ev -= std::trunc(r) * Pv;
    } else if (low_side(cu) && single) {
      side = low;
      Eu = umin, Ev = vmax, Su = umin, Sv = vmin;
    }
    if (high_side(cu) && std::fabs(Eu - umax) < 0.001 && std::fabs(Su - umax) < 0.001) {
      side = high;
      matched = true;
      const double r = (Sv - Ev) / Pv;
      if (r <= 0) Ev += std::trunc(r - 1) * Pv;
      else if (r > 1.01) Ev += std::trunc(r) * Pv;
    } else if (high_side(cu) && single && side == none) {
      side = high;
      Eu = umax, Ev = vmin, Su = umax, Sv = vmax;
    }
    if (side == none) return -1;
  }
  if (cv > 0 && uc) {
    if (low_side(cv) && std::fabs(Ev - vmin) < 0.001 && std::fabs(Sv - vmin) < 0.001) {
      side = low;
      matched = true;
      const double r = (Su - Eu) / Pu;
      if (r <= 0) Eu += std::trunc(r - 1) * Pu;
      else if (r > 1.01) Eu += std::trunc(r) * Pu;
    } else if (low_side(cv) && single) {
      side = low;
      Eu = umin, Ev = vmin, Su = umax, Sv = vmin;
    }
    if (high_side(cv) && std::fabs(Ev - vmax) < 0.001 && std::fabs(Sv - vmax) < 0.001) {
      side = high;
      matched = true;
      const double r = (Eu - Su) / Pu;
      if (r <= 0) Eu -= std::trunc(r - 1) * Pu;
      else if (r > 1.01) Eu -= std::trunc(r) * Pu;
    } else if (high_side(cv) && single && side == none) {
      side = high;
      Eu = umax, Ev = vmax, Su = umin, Sv = vmax;
    }
    if (side == none) return -1;
  }
  if ((cu == 3 || cv == 3) && single && !matched) {
    // Which end of the box the band's pole lies at follows from how the other loops wrap.
    for (int l = 0; l < f->ndom; ++l) {
      if (l == loop) continue;
      const int w = loop_winding_direction(block, face_id, l);
      if (w == 0) continue;
      if (cu == 3 && vc && w == -2) Eu = umax, Ev = vmin, Su = umax, Sv = vmax;
      else if (cv == 3 && uc && w == 1) Eu = umax, Ev = vmax, Su = umin, Sv = vmax;
      break;
    }
  }
  if (std::fabs(Su - Eu) + std::fabs(Sv - Ev) > 1e-7) {
    gco::pcurve* line = nullptr;
    create_uv_line(Eu, Ev, Su, Sv, &line);
    if (!line) return -1;
    if (f->edgecurve[index]) free_pcurve(&f->edgecurve[index]);
    f->edgecurve[index] = line;
    return 0;
  }
  if (f->edgecurve[index]) free_pcurve(&f->edgecurve[index]);
  for (int k = index; k + 1 < total; ++k) {
    f->edgeptr[k] = f->edgeptr[k + 1];
    if (f->direction) f->direction[k] = f->direction[k + 1];
    f->edgecurve[k] = f->edgecurve[k + 1];
  }
  // The vacated last entry must not share the curve now held one place down.
  f->edgeptr[total - 1] = 0;
  if (f->direction) f->direction[total - 1] = 1;
  f->edgecurve[total - 1] = nullptr;
  f->nedges[loop] -= 1;
  return 0;
}

namespace {

struct align_ctx {
  int cu = 0, cv = 0, uc = 0, vc = 0;
  double umin = 0, vmin = 0, umax = 0, vmax = 0;
  double Pu = 0, Pv = 0, Pu1 = 0, Pv1 = 0, tol_u = 0, tol_v = 0;
};

// Whole periods between gap and a multiple of the period, by the 1.5-period rule.
double period_count(double gap, double P) {
  const double a = std::fabs(gap);
  return a <= 1.5 * P ? 1.0 : std::trunc((a + 0.1 * P) / P);
}

// One position of pass 1: cur follows prev. Returns 1 when the position is a pole crossing.
int align_position(const align_ctx& c, gco::pcurve* prev, int prev_use, gco::pcurve* cur,
                   int cur_use, int j) {
  const uv2 pe = end_uv(prev), cs0 = start_uv(cur);
  const double h = pe.u, o = pe.v, A = cs0.u, w = cs0.v;
  const double gu = h - A, gv = o - w;
  const bool both_pos = prev_use > 0 && cur_use > 0;
  int crossing = 0;
  if (c.uc) {
    const double k = period_count(gu, c.Pu1);
    if (std::fabs(std::fabs(gu) - k * c.Pu1) < c.tol_u) {
      // Whole periods only: the rest of the gap stays a gap, so the curve still maps onto
      // its edge.
      const double shift = (gu > 0 ? 1.0 : -1.0) * k * c.Pu1;
      shift_origin(cur, shift, 0.0);
      const uv2 pl = last_but_one_uv(prev), cs = second_uv(cur);
      if (low_side(c.cv) && std::fabs(w - c.vmin) < 0.01 && std::fabs(o - c.vmin) < 0.01 &&
          both_pos) {
        if (pl.v > o && cs.v > w && pl.u >= cs.u) {
          shift_origin(cur, -shift, 0.0);
          crossing = 1;
        }
      } else if (high_side(c.cv) && std::fabs(w - c.vmax) < 0.01 &&
                 std::fabs(o - c.vmax) < 0.01 && both_pos) {
        if (o > pl.v && w > cs.v && cs.u >= pl.u) {
          shift_origin(cur, -shift, 0.0);
          crossing = 1;
        }
      } else if (j == 0) {
        if ((std::fabs(A - c.umin) < c.tol_u && std::fabs(h - c.umin) > std::fabs(A - c.umin)) ||
            (std::fabs(A - c.umax) < c.tol_u && std::fabs(h - c.umax) > std::fabs(A - c.umax)))
          shift_origin(cur, -shift, 0.0);
      }
    } else if (std::fabs(gu) > 0.001 && c.cv > 0) {
      const uv2 pl = last_but_one_uv(prev), cs = second_uv(cur);
      if (low_side(c.cv) && std::fabs(w - c.vmin) < 0.01 && std::fabs(o - c.vmin) < 0.01 &&
          cs.v > w && pl.v > o && both_pos) {
        if (h > A) shift_origin(cur, std::trunc(gu / c.Pu1 + 1) * c.Pu1, 0.0);
        else shift_origin(cur, -std::trunc((A - h) / c.Pu1) * c.Pu1, 0.0);
      } else if (high_side(c.cv) && std::fabs(w - c.vmax) < 0.01 &&
                 std::fabs(o - c.vmax) < 0.01 && w > cs.v && o > pl.v && both_pos) {
        if (A > h) shift_origin(cur, -std::trunc((A - h) / c.Pu1 + 1) * c.Pu1, 0.0);
        else shift_origin(cur, std::trunc(gu / c.Pu1) * c.Pu1, 0.0);
      }
    }
  }
  if (c.vc) {
    const double k = period_count(gv, c.Pv1);
    if (std::fabs(std::fabs(gv) - k * c.Pv1) < c.tol_v) {
      const double shift = (gv > 0 ? 1.0 : -1.0) * k * c.Pv1;
      shift_origin(cur, 0.0, shift);
      const uv2 pl = last_but_one_uv(prev), cs = second_uv(cur);
      if (low_side(c.cu) && std::fabs(A - c.umin) < 0.01 && std::fabs(h - c.umin) < 0.01 &&
          both_pos) {
        if (pl.u > h && cs.u > A && cs.v >= pl.v) {
          shift_origin(cur, 0.0, -shift);
          crossing = 1;
        }
      } else if (high_side(c.cu) && std::fabs(A - c.umax) < 0.01 &&
                 std::fabs(h - c.umax) < 0.01 && both_pos) {
        if (h > pl.u && A > cs.u && pl.v >= cs.v) {
          shift_origin(cur, 0.0, -shift);
          crossing = 1;
        }
      } else if (j == 0) {
        if ((std::fabs(w - c.vmin) < c.tol_v && std::fabs(o - c.vmin) > std::fabs(w - c.vmin)) ||
            (std::fabs(w - c.vmax) < c.tol_v && std::fabs(o - c.vmax) > std::fabs(w - c.vmax)))
          shift_origin(cur, 0.0, -shift);
      }
    } else if (std::fabs(gv) > 0.001 && c.cu > 0) {
      const uv2 pl = last_but_one_uv(prev), cs = second_uv(cur);
      if (high_side(c.cu) && std::fabs(A - c.umax) < 0.01 && std::fabs(h - c.umax) < 0.01 &&
          A > cs.u && h > pl.u && both_pos) {
        if (o > w) shift_origin(cur, 0.0, std::trunc(gv / c.Pv1 + 1) * c.Pv1);
        else shift_origin(cur, 0.0, -std::trunc((w - o) / c.Pv1) * c.Pv1);
      } else if (low_side(c.cu) && std::fabs(A - c.umin) < 0.01 &&
                 std::fabs(h - c.umin) < 0.01 && cs.u > A && pl.u > h && both_pos) {
        if (w > o) shift_origin(cur, 0.0, -std::trunc((w - o) / c.Pv1 + 1) * c.Pv1);
        else shift_origin(cur, 0.0, std::trunc(gv / c.Pv1) * c.Pv1);
      }
    }
  }
  return crossing;
}

void rotate_loop_left(gco::face* f, int first, int n, int by) {
  std::rotate(f->edgeptr + first, f->edgeptr + first + by, f->edgeptr + first + n);
  if (f->direction) std::rotate(f->direction + first, f->direction + first + by, f->direction + first + n);
  std::rotate(f->edgecurve + first, f->edgecurve + first + by, f->edgecurve + first + n);
}

// Pass 2 (dir 0, u) or 3 (dir 1, v): the first loops lying wholly beyond one end of the box
// are brought back by one period, until a loop inside is met.
void recentre_loops(gco::face* f, int dir, double lo, double hi, double P) {
  const double m = 0.001 * P;
  int first = 0;
  for (int l = 0; l < f->ndom; first += f->nedges[l], ++l) {
    const int n = f->nedges[l];
    if (n <= 0 || f->edgeptr[first] < 0) continue;
    int vote = 0;  // -1 low, 1 high
    bool inside = false;
    for (int k = 0; k < n && !inside; ++k) {
      const gco::pcurve* pc = f->edgecurve[first + k];
      if (!usable(pc)) continue;
      const double s = dir == 0 ? start_uv(pc).u : start_uv(pc).v;
      const double e = dir == 0 ? end_uv(pc).u : end_uv(pc).v;
      const double mean = 0.5 * (s + e);
      for (double x : {s, e, mean})
        if (x > lo + m && x < hi - m) inside = true;
      if (inside) break;
      if (s > hi + m) vote = 1;
      else if (s < lo - m) vote = -1;
      else if (e > hi + m) vote = 1;
      else if (e < lo - m) vote = -1;
      else if (mean > hi + m) vote = 1;
      else if (mean < lo - m) vote = -1;
    }
    if (inside) break;
    if (vote == 0) continue;
    const double shift = vote < 0 ? P : -P;
    for (int k = 0; k < n; ++k) {
      gco::pcurve* pc = f->edgecurve[first + k];
      if (f->edgeptr[first + k] < 0 || !pc) continue;
      if (dir == 0) shift_origin(pc, shift, 0.0);
      else shift_origin(pc, 0.0, shift);
    }
  }
}

}  // namespace

int align_face_uv_loops(gco::face* f, gco_block* block) {
  if (!f || !f->nedges || !f->edgeptr || !f->edgecurve || face_edge_use_count(f) < 0) return 0;
  align_ctx c;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  get_surface_range(block, f->surfid, &c.cu, &c.cv, box);
  if (check_surface_closed(block, f->surfid, &c.uc, &c.vc, box) != 0) c.uc = c.vc = 0;
  if (!c.uc && !c.vc) return 0;
  c.umin = box[0], c.vmin = box[1], c.umax = box[2], c.vmax = box[3];
  c.Pu = c.umax - c.umin, c.Pv = c.vmax - c.vmin;
  c.tol_u = c.Pu < 0.0001 ? 1e-5 : 0.1 * c.Pu;
  c.tol_v = c.Pv < 0.0001 ? 1e-5 : 0.1 * c.Pv;
  c.Pu1 = std::max(1e-9, c.Pu), c.Pv1 = std::max(1e-9, c.Pv);

  int first = 0;
  for (int l = 0; l < f->ndom; first += f->nedges[l], ++l) {
    const int n = f->nedges[l];
    if (n <= 0 || f->edgeptr[first] < 0) continue;
    gco::pcurve* prev = f->edgecurve[first + n - 1];
    int prev_use = f->edgeptr[first + n - 1];
    int crossings = 0, cross_pos = -1;
    for (int j = 0; j < n; ++j) {
      gco::pcurve* cur = f->edgecurve[first + j];
      const int cur_use = f->edgeptr[first + j];
      if (usable(prev) && usable(cur) && align_position(c, prev, prev_use, cur, cur_use, j)) {
        ++crossings;
        cross_pos = j;
      }
      prev = cur;
      prev_use = cur_use;
    }
    if (crossings == 1 && cross_pos > 0) rotate_loop_left(f, first, n, cross_pos);
  }
  if (c.uc) recentre_loops(f, 0, c.umin, c.umax, c.Pu);
  if (c.vc) recentre_loops(f, 1, c.vmin, c.vmax, c.Pv);
  return 0;
}

int loop_winding_direction(gco_block* block, int face_id, int loop) {
  gco::face* f = face_at(block, face_id);
  if (!f || loop < 0 || loop >= f->ndom || !f->nedges) return 0;
  int uc = 0, vc = 0, cu = 0, cv = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  if (check_surface_closed(block, f->surfid, &uc, &vc, box) != 0 || (!uc && !vc)) return 0;
  double rbox[4];
  get_surface_range(block, f->surfid, &cu, &cv, rbox);
  const int first = loop_start(f, loop);
  const int n = f->nedges[loop];
  bool built = false;
  // The question needs the loop's own curves; building the face's curves only when the
  // loop has none keeps a face under construction (its other loops built) as it is.
  if (!f->edgecurve || n <= 0 || !f->edgecurve[first]) {
    if (g_winding_regen_depth > 0) return 0;
    ++g_winding_regen_depth;
    const int rc = regen_face_uv_data(block, face_id);
    --g_winding_regen_depth;
    f = face_at(block, face_id);
    if (!f) return 0;
    built = true;
    if (rc != 0) {
      free_face_uv_curves(f);
      return 0;
    }
  }
  int w = face_loop_winding(f, loop, uc, vc, cu, cv, box);
  if (w < 0) w = 0;
  const int first_now = loop_start(f, loop);
  const int n_now = f->nedges[loop];
  if (w != 0 && n_now > 0 && usable(f->edgecurve[first_now]) &&
      usable(f->edgecurve[first_now + n_now - 1])) {
    const uv2 s = start_uv(f->edgecurve[first_now]);
    const uv2 e = end_uv(f->edgecurve[first_now + n_now - 1]);
    if (w == 1 && s.u > e.u) w = -1;
    else if (w == 2 && s.v > e.v) w = -2;
  }
  if (built) free_face_uv_curves(f);
  return w;
}
