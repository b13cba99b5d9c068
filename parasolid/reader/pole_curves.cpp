#include "parasolid/reader/pole_curves.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"

namespace {

// Start and end (u, v, 0) of a pcurve; false when there is none or it cannot be evaluated.
bool uv_ends(gco::pcurve* pc, double ends[6]) {
  return pc && pc->points && pc->npoints >= 2 && get_pcurve_end_points(pc, ends) == 0;
}

// u of control point i (relative to the origin; only differences are used).
double cp_u(const gco::pcurve* pc, int i) { return pc->points[4 * i]; }

// A block view of the caller's slots reaching at least slot `last`.
gco_block view_of(gco_slot* slots, int last) {
  gco_block b;
  b.slots = slots;
  b.count = last + 1;
  b.capacity = last + 1;
  return b;
}

// The side a loop's arrival at a pole votes for: 1 (ua), 2 (ub), 0 none.
int loop_vote(gco::face* face, int first, int count, double half) {
  if (count < 1) return 0;
  const int a = first, z = first + count - 1;
  if (face->edgeptr[a] <= 0 || face->edgeptr[z] <= 0) return 0;
  double s[6], e[6];
  if (!uv_ends(face->edgecurve[a], s) || !uv_ends(face->edgecurve[z], e)) return 0;
  const double t = s[1], c = e[4];
  if (c - t > half) return 1;
  if (t - c > half) return 2;
  return 0;
}

}  // namespace

int make_vertex_loop_pcurve(gco_slot* slots, gco::face* face, int use) {
  if (!slots || !face || !face->edgeptr || !face->edgecurve || use < 0) return -1;
  const int total = face_edge_use_count(face);
  if (use >= total) return -1;
  const int vid = -face->edgeptr[use];
  if (vid <= 0) return -1;
  const gco_slot& vs = slots[vid];
  if (!vs.header || vs.header->type != GCO_VERTEX || !vs.record) return -1;
  const double* org = static_cast<const gco::vertex*>(vs.record)->org;

  gco_block block = view_of(slots, std::max(vid, face->surfid));
  int uflag = 0, vflag = 0;
  double box[4] = {0, 0, 0, 0};
  get_surface_range_tol(&block, face->surfid, 0.01, &uflag, &vflag, box);
  if (uflag == 0 && vflag == 0) return -1;
  const double ua = box[0], va = box[1], ub = box[2], vb = box[3];

  // Pole points: (ua, va) for flag 1, (ub, vb) for flag 2, both otherwise.
  double uv[4] = {ua, va, ub, vb};
  const int first = uflag == 2 ? 1 : 0;
  const int npoles = (uflag == 1 || uflag == 2) ? 1 : 2;
  double pts[6];
  if (eval_surface_points(&block, face->surfid, npoles, uv + 2 * first, pts) != 0) {
    progress_error("Error in evaluation of surface id %d for vertex loop\n", face->surfid);
    return -1;
  }
  bool match[2] = {false, false};
  for (int i = 0; i < npoles; ++i) {
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) d2 += (pts[3 * i + k] - org[k]) * (pts[3 * i + k] - org[k]);
    match[first + i] = std::sqrt(d2) < 0.01;
  }
  if (!match[0] && !match[1]) return -2;

  int side = 0;
  if (uflag == 1 || uflag == 2) {
    side = uflag;
  } else if (uflag == 3) {
    if (match[0] != match[1]) {
      side = match[0] ? 1 : 2;
    } else {
      // Both poles are here: the first loop arriving at one decides, else the use's place.
      int at = 0;
      for (int d = 0; d < face->ndom && side == 0; ++d) {
        side = loop_vote(face, at, face->nedges[d], (vb - va) / 2.0);
        at += face->nedges[d];
      }
      if (side == 0) {
        for (int i = 0; i <= use; ++i) side += face->edgeptr[i] < 0 ? 1 : 0;
      }
    }
  }
  gco::pcurve* line = nullptr;
  if (side == 1)
    create_uv_line(ua, vb, ua, va, &line);
  else
    create_uv_line(ub, va, ub, vb, &line);
  if (!line) {
    progress_error("Error in evaluation of surface id %d for vertex loop\n", face->surfid);
    return -1;
  }
  if (face->edgecurve[use]) free_pcurve(&face->edgecurve[use]);
  face->edgecurve[use] = line;
  return 0;
}

int add_pole_segments(gco::face* face, const double box[4], int uflag, int closed_v,
                      int* added) {
  if (added) *added = 0;
  if (!face || face->ndom < 1 || !face->nedges || face->nedges[0] < 1) return 0;
  const int n = face->nedges[0];
  const double ua = box[0], va = box[1], ub = box[2], vb = box[3];
  const double m = closed_v == 1 ? vb - va : 2.0 * (vb - va);
  auto fail = [face]() {
    progress_error("Error in processing sphere domain - error for surface %d\n", face->surfid);
    return -1;
  };
  if (!face->edgecurve) return fail();
  for (int i = 0; i < n; ++i) {
    const gco::pcurve* pc = face->edgecurve[i];
    if (!pc || !pc->points || pc->npoints < 2) return fail();
  }

  // The scan starts at the end of the last use.
  double e[6];
  if (!uv_ends(face->edgecurve[n - 1], e)) return fail();
  const gco::pcurve* last = face->edgecurve[n - 1];
  double prev_u = e[3], prev_v = e[4];
  double A = std::fabs(cp_u(last, last->npoints - 1) - cp_u(last, 0));
  int w = cp_u(last, last->npoints - 1) > cp_u(last, last->npoints - 2) ? 1 : -1;

  // Due segments: position (use they precede) and end points; -1 none.
  int start_at = -1, end_at = -1;
  double start_seg[4] = {0, 0, 0, 0}, end_seg[4] = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    gco::pcurve* pc = face->edgecurve[i];
    double s[6];
    if (!uv_ends(pc, s)) return fail();
    const double I = s[1], L = s[0];
    const double K = std::fabs(cp_u(pc, pc->npoints - 1) - cp_u(pc, 0));
    const int sd = cp_u(pc, 1) > cp_u(pc, 0) ? 1 : -1;
    const double J = std::fabs(I - prev_v);
    if (J > 0.01 && std::fabs(J - m) > 0.01) {
      const double M = std::max(0.1 * std::max(A, K), 1e-4);
      bool due = false;
      if (std::fabs(L - prev_u) < M) {
        if ((uflag == 1 || uflag == 3) && std::fabs(L - ua) < M && w < 0 && sd > 0) {
          start_at = i;
          const double b = prev_v > I ? I : I - m;
          start_seg[0] = prev_u, start_seg[1] = prev_v, start_seg[2] = L, start_seg[3] = b;
          due = true;
        } else if ((uflag == 2 || uflag == 3) && std::fabs(L - ub) < M && w > 0 && sd < 0) {
          end_at = i;
          const double c = I > prev_v ? I : I + m;
          end_seg[0] = prev_u, end_seg[1] = prev_v, end_seg[2] = L, end_seg[3] = c;
          due = true;
        }
      }
      if (!due && J > 0.025) return fail();
    }
    double f[6];
    if (!uv_ends(pc, f)) return fail();
    prev_u = f[3];
    prev_v = f[4];
    A = K;
    w = cp_u(pc, pc->npoints - 1) > cp_u(pc, pc->npoints - 2) ? 1 : -1;
  }
  const int count = (start_at >= 0) + (end_at >= 0);
  if (count == 0) return 0;

  // Everything is made before the face is touched.
  // Final places: the start-pole use goes in first, a due end-pole place behind it moves
  // up by one (one in front of it moves the start-pole use up instead).
  gco::pcurve* segs[2] = {nullptr, nullptr};
  int where[2] = {-1, -1};
  int k = 0;
  if (start_at >= 0) {
    create_uv_line(start_seg[0], start_seg[1], start_seg[2], start_seg[3], &segs[k]);
    where[k++] = start_at + (end_at >= 0 && end_at < start_at ? 1 : 0);
  }
  if (end_at >= 0) {
    create_uv_line(end_seg[0], end_seg[1], end_seg[2], end_seg[3], &segs[k]);
    where[k++] = end_at + (start_at >= 0 && start_at < end_at ? 1 : 0);
  }
  if (count == 2 && where[1] < where[0]) {
    std::swap(where[0], where[1]);
    std::swap(segs[0], segs[1]);
  }
  const int total = face_edge_use_count(face);
  int32_t* ids = new (std::nothrow) int32_t[static_cast<size_t>(total + count)];
  int32_t* dirs = new (std::nothrow) int32_t[static_cast<size_t>(total + count)];
  gco::pcurve** curves = new (std::nothrow) gco::pcurve*[static_cast<size_t>(total + count)];
  if (!ids || !dirs || !curves || !segs[0] || (count == 2 && !segs[1]) || total < n) {
    delete[] ids;
    delete[] dirs;
    delete[] curves;
    for (gco::pcurve*& sg : segs)
      if (sg) free_pcurve(&sg);
    return fail();
  }
  // Old uses with the new ones at their final positions.
  int from = 0;
  for (int to = 0, j = 0; to < total + count; ++to) {
    if (j < count && to == where[j]) {
      ids[to] = 0;
      dirs[to] = 1;
      curves[to] = segs[j++];
    } else {
      ids[to] = face->edgeptr[from];
      dirs[to] = face->direction[from];
      curves[to] = face->edgecurve[from];
      ++from;
    }
  }
  delete[] face->edgeptr;
  delete[] face->direction;
  delete[] face->edgecurve;
  face->edgeptr = ids;
  face->direction = dirs;
  face->edgecurve = curves;
  face->nedges[0] += count;
  if (added) *added = count;
  return 0;
}
