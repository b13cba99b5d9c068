// Face loops on surfaces with pole lines.

#include "brep/faces/face_domains.h"

#include <algorithm>
#include <cmath>

#include "brep/faces/face_uv_ops.h"
#include "framework/run_log.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/uv_lines.h"

namespace {

// Coordinate c (0: u, 1: v) of the first or last control point, origin added.
double start_of(const gco::pcurve* pc, int c) { return pc->origin[c] + pc->points[c]; }
// Control points lie four doubles apart, so with npoints = 3 and c = 1 this reads points[9]. The
// curve must have at least one point; usable() is the check for that.
double end_of(const gco::pcurve* pc, int c) {
  return pc->origin[c] + pc->points[4 * (pc->npoints - 1) + c];
}
// Whether the curve leaves its start / arrives at its end increasing in coordinate c.
bool leaves_increasing(const gco::pcurve* pc, int c) {
  // The origin cancels out, so raw control points are compared. A level first leg or a one-point
  // curve counts as not increasing, which the turn tests in walk_domain treat like decreasing.
  return pc->npoints > 1 && pc->points[4 + c] > pc->points[c];
}
bool arrives_increasing(const gco::pcurve* pc, int c) {
  const int n = pc->npoints;
  return n > 1 && pc->points[4 * (n - 1) + c] > pc->points[4 * (n - 2) + c];
}
void snap_start(gco::pcurve* pc, int c, double value) {
  // Points are stored relative to the origin: with origin 2 and value 5 the stored coordinate
  // becomes 3, and start_of then gives back 5.
  pc->points[c] = value - pc->origin[c];
  free_pcurve_data(&pc->cache);
}
void snap_end(gco::pcurve* pc, int c, double value) {
  pc->points[4 * (pc->npoints - 1) + c] = value - pc->origin[c];
  free_pcurve_data(&pc->cache);
}

bool usable(const gco::pcurve* pc) {
  return pc != nullptr && pc->points != nullptr && pc->npoints >= 1;
}

// What walk_domain found at one pole side; in the pair it fills, index 0 is the low line and 1 the
// high line. seg holds start u, start v, end u, end v.
struct pole_segment {
  bool set = false;
  int position = 0;  // face use position the pole use goes before
  double seg[4] = {0, 0, 0, 0};
};

// One loop of one pass. a: the pole coordinate (0 for pole lines u = const), b the other.
// Returns 0, or -1 on a gap that cannot be explained.
int walk_domain(gco::face* f, int first, int nuse, int a, const double lo_hi[2],
                const double other[2], bool low, bool high, double period, pole_segment seg[2],
                bool* again) {
  const int b = 1 - a;
  const double amin = lo_hi[0], amax = lo_hi[1];
  // Three scales: m is how close to a pole line counts as on it, P the smallest gap in b worth
  // examining, U how far off the line one end may lie when the other end is on it. An a range of
  // 0.05 gives m = 5e-5; from 0.1 upwards m stays at 1e-4.
  const double m = std::min(1e-4, 0.001 * (amax - amin));
  const double P = std::min(0.001, 0.001 * (other[1] - other[0]));
  const double U = 0.1 * (amax - amin);
  // Going round the box counter-clockwise: at the low pole line of u the other coordinate
  // runs down, at the low pole line of v it runs up.
  const double low_shift = a == 0 ? -1.0 : 1.0;

  gco::pcurve** ec = f->edgecurve + first;
  // The walk begins at the junction from the last use back to the first, so a loop of one use is
  // its own predecessor. Throughout, o and e are the previous curve's end in a and b, and t is its
  // arrival direction in a.
  gco::pcurve* prev = ec[nuse - 1];
  double o = end_of(prev, a);
  double t = arrives_increasing(prev, a) ? 1.0 : -1.0;
  // An end is snapped only where the loop turns round at the line, arriving towards it and leaving
  // away from it. A curve that merely runs close to the line keeps its control points.
  if (low && !arrives_increasing(prev, a) && leaves_increasing(ec[0], a) &&
      std::fabs(o - amin) < m) {
    snap_end(prev, a, amin);
    o = amin;
    t = -1.0;
  } else if (high && arrives_increasing(prev, a) && !leaves_increasing(ec[0], a) &&
             std::fabs(o - amax) < m) {
    snap_end(prev, a, amax);
    o = amax;
    t = 1.0;
  }
  double e = end_of(prev, b);
  bool failed = false;

  for (int k = 0; k < nuse; ++k) {
    gco::pcurve* D = ec[k];
    double K = start_of(D, a);
    const double E = start_of(D, b);
    double L = leaves_increasing(D, a) ? 1.0 : -1.0;
    if (low && t < 0 && leaves_increasing(D, a) && std::fabs(K - amin) < m) {
      snap_start(D, a, amin);
      K = amin;
      L = 1.0;
    } else if (high && t > 0 && !leaves_increasing(D, a) && std::fabs(K - amax) < m) {
      snap_start(D, a, amax);
      K = amax;
      L = -1.0;
    }
    const double Q = std::fabs(E - e);
    if (Q > P) {
      // S and C are the neighbours' own extents in b. A gap up to W, a fifth of the larger extent
      // but at least 0.025, is put down to inaccuracy: extents 1 and 0.5 give W = 0.2.
      const double S = std::fabs(end_of(D, b) - start_of(D, b));
      const double C = std::fabs(end_of(prev, b) - start_of(prev, b));
      const double V = std::fabs(K - end_of(D, a));
      const double X = std::fabs(o - start_of(ec[nuse - 1], a));
      const double W = std::max(0.025, 0.2 * std::max(C, S));
      const double Vt = (V > U && V > X) ? 0.01 * V : (X > U && X > V) ? 0.01 * X : m;
      const bool jump = !(std::fabs(K - o) < Vt);
      double Y = K;
      // Second chance for ends that missed m: if both lie within Vt of the line and of each other,
      // both curves are snapped. L and t are then set to the turning directions, because the side
      // test below requires them.
      if (low && std::fabs(K - amin) > m && !jump && std::fabs(K - amin) < Vt &&
          std::fabs(o - amin) < Vt) {
        snap_start(D, a, amin);
        snap_end(prev, a, amin);
        o = amin;
        L = 1.0;
        t = -1.0;
        Y = amin;
      } else if (high && std::fabs(K - amax) > m && !jump && std::fabs(K - amax) < Vt &&
                 std::fabs(o - amax) < Vt) {
        snap_start(D, a, amax);
        snap_end(prev, a, amax);
        o = amax;
        L = -1.0;
        t = 1.0;
        Y = amax;
      }
      // One end on the line and the other within U of it: the stray one takes the other's value so
      // that the segment runs straight along the line. This alters the local o or Y, not the
      // curves.
      if (std::fabs(Y - o) > m && Q > W) {
        bool has_pole = false;
        double Z = 0.0;
        if (low && t < 0 && L > 0) {
          has_pole = true;
          Z = amin;
        } else if (high && t > 0 && L < 0) {
          has_pole = true;
          Z = amax;
        }
        if (has_pole) {
          if (std::fabs(Y - Z) < m && std::fabs(o - Z) < U)
            o = Y;
          else if (std::fabs(o - Z) < m && std::fabs(Y - Z) < U)
            Y = o;
        }
      }
      // Without a period G equals Q, so the period can excuse no gap in that case.
      const double G = std::fabs(Q - period);
      const double dy = std::fabs(Y - o);
      int side = -1;
      if (dy < m && low && std::fabs(Y - amin) < m && t < 0 && L > 0)
        side = 0;
      else if (dy < m && high && std::fabs(Y - amax) < m && t > 0 && L < 0)
        side = 1;
      if (side >= 0) {
        // Example at u = umin, where v must run down: period 6, e = 1, E = 2 gives Ep = -4, so the
        // segment goes from 1 down to -4. With period 0 Ep stays E.
        const double shift = side == 0 ? low_shift : -low_shift;
        // The next start is taken one period round when that keeps the segment going the
        // way the box runs at this side.
        double Ep = E;
        if (shift < 0 && E >= e) Ep = E + shift * period;
        if (shift > 0 && E <= e) Ep = E + shift * period;
        // A next start exactly one period ahead is brought back onto e; the curves then already
        // meet at the pole and need no segment.
        if (std::fabs(Ep - e) >= 1e-6) {
          if (seg[side].set) {
            *again = true;
          } else {
            seg[side].set = true;
            // The position counts uses as they stand before insertion, so the caller has to insert
            // the segments of both sides in one call. k = 0 puts the pole use at the head of the
            // loop.
            seg[side].position = first + k;
            double* s = seg[side].seg;
            s[a] = o;
            s[b] = e;
            s[2 + a] = Y;
            s[2 + b] = Ep;
          }
        }
      } else if (dy < m) {
        // Away from a pole crossing, a gap in b is accepted if it matches the period within P or
        // stays within W. Where a differs as well, the next branch allows up to 10 m in a and 5 P
        // around the period.
        if (G > P && Q > W) failed = true;
      } else if (Q > W && (dy > 10 * m || G > 5 * P)) {
        failed = true;
      }
    }
    // D is the previous curve of the next junction.
    prev = D;
    // The last curve looks ahead to the first use again, closing the ring.
    gco::pcurve* next = ec[(k + 1) % nuse];
    o = end_of(D, a);
    e = end_of(D, b);
    t = arrives_increasing(D, a) ? 1.0 : -1.0;
    if (low && !arrives_increasing(D, a) && leaves_increasing(next, a) &&
        std::fabs(o - amin) < m) {
      snap_end(D, a, amin);
      o = amin;
      t = -1.0;
    } else if (high && arrives_increasing(D, a) && !leaves_increasing(next, a) &&
               std::fabs(o - amax) < m) {
      snap_end(D, a, amax);
      o = amax;
      t = 1.0;
    }
  }
  // A failure is reported after the whole loop has been walked, so snaps at later junctions are
  // made even then.
  return failed ? -1 : 0;
}

int process_surface_domain(gco::face* f, const double box[4], int a, int code, int closed,
                           int* count) {
  *count = 0;
  const int b = 1 - a;
  // The box is umin, vmin, umax, vmax, so a picks the low value and 2 + a the high one: a = 1
  // reads box[1] and box[3].
  const double lo_hi[2] = {box[a], box[2 + a]};
  const double other[2] = {box[b], box[2 + b]};
  const bool low = code == 1 || code == 3, high = code == 2 || code == 3;
  const double period = closed == 1 ? other[1] - other[0] : 0.0;
  const int total = face_edge_use_count(f);
  if (total < 0) return -1;
  bool sides[2] = {false, false};
  bool again = true;
  for (int pass = 0; pass < 10 && again; ++pass) {
    again = false;
    // The step reads nedges[d] before d moves on and after the insertion, so first also skips the
    // pole uses just added to this loop.
    for (int d = 0, first = 0; d < f->ndom; first += f->nedges[d], ++d) {
      const int nuse = f->nedges[d];
      if (nuse <= 0 || f->edgeptr[first] < 0) continue;
      bool ok = true;
      // walk_domain dereferences the curves unchecked, including the last one before its loop
      // starts, so they are tested first and the || below stops at a bad one.
      for (int k = 0; k < nuse; ++k) ok = ok && usable(f->edgecurve[first + k]);
      pole_segment seg[2];
      if (!ok ||
          walk_domain(f, first, nuse, a, lo_hi, other, low, high, period, seg, &again) != 0 ||
          insert_pole_uses(f, seg[0].set ? 1 : 0, seg[1].set ? 1 : 0, seg[0].position,
                           seg[1].position, seg[0].seg, seg[1].seg) != 0) {
        progress_warn("WARN : Unable to process surface domain for surface id %d\n", f->surfid);
        return -1;
      }
      // Sides are gathered over loops and passes: three loops crossing at the low line still count
      // as one.
      for (int s = 0; s < 2; ++s) sides[s] = sides[s] || seg[s].set;
    }
  }
  *count = (sides[0] ? 1 : 0) + (sides[1] ? 1 : 0);
  return 0;
}

int face_loop_area(const gco::face* f, int domain, int mode, double* value) {
  if (f == nullptr || domain < 0 || domain >= f->ndom) return -1;
  int first = 0;
  for (int d = 0; d < domain; ++d) first += f->nedges[d];
  double sum = 0.0;
  for (int k = 0; k < f->nedges[domain]; ++k) {
    gco::pcurve* pc = f->edgecurve ? f->edgecurve[first + k] : nullptr;
    double v = 0.0;
    if (pc != nullptr && (mode == 2 ? pcurve_uv_area_v(pc, &v) : pcurve_uv_area(pc, &v)) == 0)
      sum += v;
  }
  *value = sum;
  return 0;
}

}  // namespace

int process_surface_domain_u(gco::face* f, const double box[4], int ucode, int vclosed,
                             int* count) {
  // The shared routine writes *count and reads the face at once, so null is turned away here,
  // before *count is set.
  if (f == nullptr || count == nullptr) return -1;
  return process_surface_domain(f, box, 0, ucode, vclosed, count);
}

int process_surface_domain_v(gco::face* f, const double box[4], int vcode, int uclosed,
                             int* count) {
  if (f == nullptr || count == nullptr) return -1;
  return process_surface_domain(f, box, 1, vcode, uclosed, count);
}

int process_vertex_loop_domains(gco_block* block, gco::face* f, const double box[4],
                                int direction) {
  if (f == nullptr || face_edge_use_count(f) < 0) return -1;
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  for (int d = 0, first = 0; d < f->ndom; first += f->nedges[d], ++d) {
    if (f->nedges[d] != 1 || f->edgeptr[first] >= 0) continue;
    // One corner lies on each pair of candidate sides: (umin, vmin) is on both low sides and
    // (umax, vmax) on both high ones. A collapsed side is a single point, so one sample stands for
    // it, whichever the direction.
    const double corners[4] = {umin, vmin, umax, vmax};
    double pts[6];
    gco_slot* vs = gco_slot_at(block, lone_vertex_id(f->edgeptr[first]));
    // The record's kind is read from its leading int32_t before the cast to gco::vertex further
    // down.
    const bool is_vertex = vs != nullptr && vs->record != nullptr &&
                           *static_cast<const int32_t*>(vs->record) == GCO_VERTEX;
    if (!is_vertex || eval_surface_points(block, f->surfid, 2, corners, pts) != 0) {
      progress_error("Error in processing vertex loop domain surface id %d\n", f->surfid);
      return -1;
    }
    const double* org = static_cast<const gco::vertex*>(vs->record)->org;
    double dd = 0.0, tt = 0.0;
    for (int c = 0; c < 3; ++c) {
      dd += (org[c] - pts[c]) * (org[c] - pts[c]);
      tt += (org[c] - pts[3 + c]) * (org[c] - pts[3 + c]);
    }
    gco::pcurve*& old = f->edgecurve[first];
    bool lowside;
    // dd and tt are squared distances. With 1 and 1.05 the left side is 0.1025 against 0.05, a
    // tie, so the old curve's start picks the side; with 1 and 2 it is 0.15 against 1 and the
    // nearer corner wins.
    if ((dd + tt) * 0.05 > std::fabs(dd - tt) && usable(old)) {
      const int c = direction == 1 ? 0 : 1;
      const double s = start_of(old, c), lo = box[c], hi = box[2 + c];
      lowside = std::fabs(s - lo) < std::fabs(s - hi);
    } else {
      lowside = dd < tt;
    }
    gco::pcurve* line = nullptr;
    if (direction == 1)
      lowside ? create_uv_line(umin, vmax, umin, vmin, &line)
              : create_uv_line(umax, vmin, umax, vmax, &line);
    else
      lowside ? create_uv_line(umin, vmin, umax, vmin, &line)
              : create_uv_line(umax, vmax, umin, vmax, &line);
    if (line == nullptr) {
      progress_error("Error in processing vertex loop domain surface id %d\n", f->surfid);
      return -1;
    }
    // The old curve is released after its replacement exists, so a failed line leaves the loop
    // with the curve it had. old refers to the face's own slot, so the assignment stores the new
    // line there.
    if (old != nullptr) free_pcurve(&old);
    old = line;
  }
  return 0;
}

int face_loop_u_dv_area(const gco::face* f, int domain, double* value) {
  return face_loop_area(f, domain, 2, value);
}

int face_loop_v_du_area(const gco::face* f, int domain, double* value) {
  return face_loop_area(f, domain, 1, value);
}

int close_seam_only_loop(gco::face* f, const double box[4]) {
  // A seam shows as the same edge number in both uses; their directions are not compared.
  if (f == nullptr || f->ndom != 1 || f->nedges == nullptr || f->nedges[0] != 2 ||
      f->edgeptr == nullptr || f->edgeptr[0] != f->edgeptr[1] || f->edgecurve == nullptr)
    return -1;
  const gco::pcurve* A = f->edgecurve[0];
  const gco::pcurve* B = f->edgecurve[1];
  if (!usable(A) || !usable(B)) return -1;
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  const double tol = 0.01 * (vmax - vmin);
  // 0: no junction on a side, 1: at vmin, 2: at vmax.
  auto side_of = [&](double v0, double v1) {
    // Both ends of a junction must be near the same side. For v from 0 to 2 the tolerance is 0.02,
    // so ends at 0.01 and 0.015 give 1, while 0.01 and 1.99 give 0.
    if (std::fabs(v0 - vmin) < tol && std::fabs(v1 - vmin) < tol) return 1;
    if (std::fabs(v0 - vmax) < tol && std::fabs(v1 - vmax) < tol) return 2;
    return 0;
  };
  // j1 is the junction that wraps from the second use to the first, j2 the one between them; hence
  // insert positions 0 and 1 below, both counted in the loop of two.
  const int j1 = side_of(end_of(B, 1), start_of(A, 1));
  const int j2 = side_of(end_of(A, 1), start_of(B, 1));
  if (j1 == 0 && j2 == 0) return 0;
  const double at_vmin[4] = {umin, vmin, umax, vmin}, at_vmax[4] = {umax, vmax, umin, vmax};
  // For a junction on no side the flag is 0 and the at_vmax line is merely a filler argument.
  return insert_pole_uses(f, j1 ? 1 : 0, j2 ? 1 : 0, 0, 1, j1 == 1 ? at_vmin : at_vmax,
                          j2 == 1 ? at_vmin : at_vmax) == 0
             ? 0
             : -1;
}
