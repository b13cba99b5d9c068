// Iso-line split of faces: edge uses split at the line, sides sorted, faces rebuilt.

#include "brep/faces/iso_split.h"

#include <algorithm>
#include <cmath>

#include "brep/faces/iso_crossings.h"
#include "brep/faces/iso_split_faces.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/face.h"
#include "geometry/curves/curve_range.h"

namespace {

bool debug_on() { return run_options.dev_debug == 1; }

// Gives null for an unusable slot, for a record whose leading type tag is not a face, and for a
// face whose use count comes back negative, so one null test covers all three.
gco::face* face_of(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->record == nullptr || *static_cast<const int32_t*>(s->record) != GCO_FACE)
    return nullptr;
  gco::face* f = static_cast<gco::face*>(s->record);
  return face_edge_use_count(f) < 0 ? nullptr : f;
}

int side_of(double q, double x, double t) { return std::fabs(q - x) < t ? 0 : q < x ? -1 : 1; }

// Strictly on opposite sides of x.
bool opposite(double a, double b, double x) { return (a - x) * (b - x) < 0.0; }

}  // namespace

// Walks the Bezier spans in order, carrying D (the last side seen) and an open touch (touch, with
// its place F) from span to span. When no span yields a crossing, a second pass looks at the
// breakpoints with the tighter tolerance 0.1 t.
int find_iso_split_params(gco::pcurve* pc, int type, double x, double t,
                          std::vector<double>* params, double* t0, double* t1) {
  params->clear();
  if (pc == nullptr || (type != 1 && type != 2)) return -1;
  const int c = type - 1;
  // This edits the caller's curve, even when no parameter is returned in the end.
  snap_pcurve_points_to_seam(pc, x, 4.0 * t, type);
  int reaches = 0;
  if (pcurve_reaches_value(pc, x, type, &reaches) != 0) return -1;
  if (!reaches) {
    get_pcurve_extents(pc, t0, t1);
    return 0;
  }
  std::vector<double> Q, tau;
  int S = 0, n = 0;
  if (pcurve_to_bezier_spans(pc, &Q, &tau, &S, &n) != 0) return -1;
  *t0 = tau.front();
  *t1 = tau.back();
  // Returns a reference into Q, so setting q(l, 0) or q(l, n) to x below changes the points handed
  // to find_bezier_crossings. With type 2, n = 3, l = 1 and m = 2 the index is 3 * (4 + 2) + 1 =
  // 19.
  auto q = [&](int l, int m) -> double& { return Q[3 * (l * (n + 1) + m) + c]; };
  const std::vector<double> ones(n + 1, 1.0);

  int D = side_of(q(0, 0), x, t);
  bool touch = false;
  double F = 0.0;
  // Compares with the last value taken, so a joint reported at the end of one span and again at
  // the start of the next is kept once.
  auto take = [&](double v) {
    if (params->empty() || std::fabs(v - params->back()) > 1e-8) params->push_back(v);
  };
  for (int l = 0; l < S; ++l) {
    const double a = tau[l], b = tau[l + 1];
    const size_t before = params->size();
    // Opens a touch at the first control point near the line. F is a linear estimate from the
    // point's index, not a point solved on the curve: on the span 2..4 with n = 4, point m = 1
    // gives 2.5.
    if (!touch)
      for (int m = 0; m <= n; ++m)
        if (std::fabs(q(l, m) - x) < t) {
          touch = true;
          F = a + (b - a) * m / n;
          break;
        }
    // Crossings at the joints with the neighbouring spans.
    if (l > 0 && n >= 2 && std::fabs(q(l, 0) - x) < t) {
      const double before_joint = q(l - 1, n - 1);
      // The points on both sides of the joint decide. When the direct neighbour lies on the line
      // itself the product is 0, so from degree 4 the third point from the joint is tried as well.
      if (opposite(before_joint, q(l, 1), x) || (n >= 4 && opposite(before_joint, q(l, 3), x))) {
        take(a);
        q(l, 0) = x;
      }
    }
    if (l + 1 < S && n >= 2 && std::fabs(q(l, n) - x) < t) {
      const double after_joint = q(l + 1, 1);
      if (opposite(q(l, n - 1), after_joint, x) || (n >= 4 && opposite(q(l, n - 3), after_joint, x))) {
        take(b);
        touch = false;
        // With the end exactly on x, the tests at the bottom of the loop leave the D set next
        // untouched.
        q(l, n) = x;
        D = after_joint > x ? 1 : -1;
      }
    }
    std::vector<double> roots;
    const double* span = &Q[3 * static_cast<size_t>(l * (n + 1))];
    find_bezier_crossings(span, ones.data(), n, 0, x, t, type, &roots);
    // reach is the span's extent across the line. If its ends lie on opposite sides but no root
    // came back, t may be too coarse for so short a span: with reach 1e-5 and t 5e-6 the second
    // search uses 5e-7.
    const double reach = std::fabs(q(l, n) - q(l, 0));
    if (roots.empty() && opposite(q(l, 0), q(l, n), x) && t > 0.05 * reach)
      find_bezier_crossings(span, ones.data(), n, 0, x, 0.05 * reach, type, &roots);
    for (double r : roots) take(a + (b - a) * r);
    const bool added = params->size() > before;
    const double end = q(l, n);
    // The span touched the line and ended on the other side without a root, so the touch itself
    // becomes the crossing. D is 0 for a curve that began on the line; the product is then 0 and
    // no crossing is made.
    if (!added && touch && std::fabs(end - x) > t && (end - x) * D < 0) {
      take(F);
      D = end > x ? 1 : -1;
    }
    if (std::fabs(end - x) < t) {
      if (!added && !touch) {
        touch = true;
        // A touch at the span's end stays open into the next span, which shows whether the curve
        // passes or turns back.
        F = b;
      }
      if (std::fabs(end - x) > 1e-5 * t) D = end > x ? 1 : -1;
    } else {
      touch = false;
      D = end > x ? 1 : -1;
    }
  }
  if (!params->empty()) return 0;

  // No crossing inside a span: look at the span bounds.
  const double first = q(0, 0), last = q(S - 1, n);
  // The curve's ends lie on opposite sides, so it must cross somewhere; the first inner breakpoint
  // within 0.1 t of the line is taken.
  if (opposite(first, last, x) && std::fabs(first - x) > t && std::fabs(last - x) > t && S > 1)
    for (int k = 1; k < S; ++k)
      if (std::fabs(q(k, 0) - x) < 0.1 * t) {
        params->push_back(tau[k]);
        return 0;
      }
  // A touch of the line followed by a pass to the other side.
  int start = -1;
  bool pending = false;
  double cand = 0.0;
  // A start on the line counts as a touch at tau[0], and D comes from the first control point more
  // than 1e-9 off the line. Otherwise the first inner breakpoint near the line is the touch.
  if (std::fabs(first - x) < 0.1 * t) {
    if (S < 2) return 0;
    for (int l = 0; l < S && start < 0; ++l)
      for (int m = 0; m <= n; ++m)
        if (std::fabs(q(l, m) - x) > 1e-9) {
          D = q(l, m) > x ? 1 : -1;
          start = l + 1;
          break;
        }
    if (start < 0) return 0;
    pending = true;
    cand = tau[0];
  } else {
    D = first > x ? 1 : -1;
    for (int k = 1; k < S; ++k)
      if (std::fabs(q(k, 0) - x) < 0.1 * t) {
        pending = true;
        cand = tau[k];
        start = k;
        break;
      }
    if (S < 2 || start < 0) return 0;
  }
  for (int l = start; l < S; ++l) {
    for (int m = 0; m <= n; ++m) {
      const double v = q(l, m);
      // A pending touch becomes a crossing once a control point appears on the side opposite to D;
      // the parameter given is that of the touch, not of this point.
      if (pending && (v - x) * D < 0 && std::fabs(v - x) > 1e-9) {
        params->push_back(cand);
        pending = false;
        D = v > x ? 1 : -1;
      }
    }
    if (!pending && std::fabs(q(l, n) - x) < 0.1 * t) {
      pending = true;
      cand = tau[l + 1];
    }
  }
  return 0;
}

// Uses lie in one flat array, domain after domain, and first is the position where domain d
// begins. Splits lengthen the domain, so nedges is read again for each use and in the step to the
// next domain.
int split_face_edges_at_iso(gco_block* block, int face_id, int* top, int type, double x,
                            double t) {
  gco::face* f = face_of(block, face_id);
  if (f == nullptr || (type != 1 && type != 2)) return -1;
  for (int d = 0, first = 0; d < f->ndom; first += f->nedges[d], ++d) {
    for (int k = 0; k < f->nedges[d]; ++k) {
      const int pos = first + k, nd = f->nedges[d];
      if (f->edgecurve[pos] == nullptr) continue;
      std::vector<double> params;
      double t0 = 0.0, t1 = 0.0;
      if (find_iso_split_params(f->edgecurve[pos], type, x, t, &params, &t0, &t1) != 0) return -1;
      if (params.empty()) continue;
      gco::pcurve* prev = f->edgecurve[first + (k + nd - 1) % nd];
      gco::pcurve* next = f->edgecurve[first + (k + 1) % nd];
      // A loop with a single use is its own neighbour; null is passed then, so the curve is not
      // treated as its own previous or next one.
      const int left = filter_split_params(&params, t0, t1, type, x, &f->edgecurve[pos],
                                           prev == f->edgecurve[pos] ? nullptr : prev,
                                           next == f->edgecurve[pos] ? nullptr : next);
      if (left >= 2 && filter_iso_split_params(block, face_id, pos, type, x, 4.0 * t, &params) != 0)
        return -1;
      if (params.empty()) continue;
      int made = (int)params.size();
      if (split_iso_edge_use_at_params(block, face_id, top, &made, params.data(), d, pos, type, x) !=
          0)
        return -1;
      f = face_of(block, face_id);
      if (f == nullptr) return -1;
      // left was counted before the second filter, so this runs when that filter dropped a
      // crossing or the split made fewer pieces than asked. A piece may then still stray over the
      // line and is pushed back to its main side.
      if (made >= 1 && made < left) clamp_split_pieces_to_iso_side(block, face_id, pos, made, type, x, t);
      k += made;  // the new pieces follow the use
    }
  }
  return 0;
}

int sort_iso_split_edges(gco_block* block, int face_id, int* top, int type, double x, double t,
                         int* extra, int** ids) {
  *extra = 0;
  *ids = nullptr;
  gco::face* f = face_of(block, face_id);
  if (f == nullptr || (type != 1 && type != 2)) return -1;
  const int n = face_edge_use_count(f);
  const int c = type - 1, o = 1 - c;
  std::vector<int> side(n, 0), online(n, 0);
  for (int k = 0; k < n; ++k) {
    // Starts non-zero so that the first try runs; the tolerance then grows tenfold up to 10000 t,
    // five tries in all, the factor 1.0000001 absorbing rounding.
    int r = -1;
    for (double tt = t; r != 0 && tt <= 10000.0 * t * 1.0000001; tt *= 10.0)
      r = pcurve_side_of_iso_line(f->edgecurve[k], type, x, tt, &side[k], &online[k]);
    if (r != 0) {
      progress_error("Error in face identification for edges\n");
      return -1;
    }
  }
  // A code of 1 marks a junction on the line, with its position along the line in sp or ep.
  // Otherwise the code is minus the position of the adjoining use, so 0 means use 0 and readers
  // must test for <= 0.
  std::vector<int> sc(n, -10000), ecd(n, -10000);
  std::vector<double> sp(n, -10000.0), ep(n, -10000.0);
  std::vector<int> meets(f->ndom, 0);
  bool fail = false;
  auto start_pt = [&](int k, int i) {
    const gco::pcurve* pc = f->edgecurve[k];
    return pc->points[i] + pc->origin[i];
  };
  auto end_pt = [&](int k, int i) {
    const gco::pcurve* pc = f->edgecurve[k];
    return pc->points[4 * (pc->npoints - 1) + i] + pc->origin[i];
  };
  for (int d = 0, first = 0; d < f->ndom; first += f->nedges[d], ++d) {
    const int nd = f->nedges[d];
    for (int k = 0; k < nd; ++k) {
      const int cur = first + k, prev = first + (k + nd - 1) % nd;
      if (side[cur] == side[prev]) {
        sc[cur] = -prev;
        ecd[prev] = -cur;
        continue;
      }
      // Where the side changes, both meeting ends must lie on the line. Their other coordinate is
      // stored, as it orders the junctions when new edges are laid along the line.
      if (!fail && std::fabs(start_pt(cur, c) - x) < t && std::fabs(end_pt(prev, c) - x) < t) {
        meets[d] = 1;
        sc[cur] = 1;
        ecd[prev] = 1;
        sp[cur] = start_pt(cur, o);
        ep[prev] = end_pt(prev, o);
        continue;
      }
      fail = true;
      progress_error("Error in sort of iso split face edges\n");
      if (debug_on())
        progress_error("uv0 %f, %f   uv1 %f,%f\n", end_pt(prev, 0), end_pt(prev, 1),
                       start_pt(cur, 0), start_pt(cur, 1));
    }
  }
  if (debug_on()) {
    progress_info("fail = %d\n", fail ? 1 : 0);
    for (int d = 0, first = 0; d < f->ndom; first += f->nedges[d], ++d) {
      progress_info("Domain flag %d\n", meets[d]);
      for (int k = first; k < first + f->nedges[d]; ++k) {
        progress_info("curvends  %d %d, ", sc[k], ecd[k]);
        if (sc[k] == 1)
          progress_info(" curveuv  %f ", sp[k]);
        else
          progress_info(" uv  %f %f ", start_pt(k, 0), start_pt(k, 1));
        if (ecd[k] == 1)
          progress_info(" curveuv  %f ", ep[k]);
        else
          progress_info(" uv  %f %f ", end_pt(k, 0), end_pt(k, 1));
        progress_info("  faceid %d\n", side[k]);
      }
    }
  }
  if (std::none_of(meets.begin(), meets.end(), [](int m) { return m != 0; })) return fail ? -1 : 0;
  // Up to here the face has only been read, so a failure leaves it as it was.
  if (fail) return -1;
  return assemble_iso_split_faces(block, face_id, top, n, side.data(), sc.data(), ecd.data(),
                                  sp.data(), ep.data(), type, x, extra, ids);
}

// Finds the nearest polygon edges above and below the point at its u and judges by their
// direction. For the counter-clockwise unit square and (0.5, 0.5), the top edge runs to smaller u
// and the bottom one to larger u, so the result is 0.
int uv_point_in_loop(int n, const double* pts, const double uv[2]) {
  if (n < 2 || pts == nullptr) return -1;
  double umin = pts[0], umax = pts[0], vmin = pts[1], vmax = pts[1];
  for (int i = 1; i < n; ++i) {
    umin = std::min(umin, pts[2 * i]);
    umax = std::max(umax, pts[2 * i]);
    vmin = std::min(vmin, pts[2 * i + 1]);
    vmax = std::max(vmax, pts[2 * i + 1]);
  }
  const double u = uv[0], v = uv[1];
  if (u < umin || u > umax || v < vmin || v > vmax) return -1;
  double above = vmax + 1.0, below = vmin - 1.0;
  bool above_flag = false, below_flag = false;
  const double f = 1e-5 * (umax - umin);
  for (int k = 1; k < n; ++k) {
    const double u0 = pts[2 * k - 2], v0 = pts[2 * k - 1], u1 = pts[2 * k], v1 = pts[2 * k + 1];
    if (u0 == u1) {
      if (u == u0 && v >= std::min(v0, v1) && v <= std::max(v0, v1)) return 1;
      continue;
    }
    double lo = std::min(u0, u1), hi = std::max(u0, u1);
    // Widening lets a point at a vertex's u meet an edge despite rounding; edges no wider than 10
    // f are left alone, as the margin would be large against their own width.
    if (hi - lo > 10.0 * f) {
      lo -= f;
      hi += f;
    }
    if (u < lo || u > hi) continue;
    const double vs = v0 + (v1 - v0) * (u - u0) / (u1 - u0);
    if (vs == v) return 1;
    if (vs > v && vs < above) {
      above = vs;
      above_flag = u1 < u0;
    } else if (vs < v && vs > below) {
      below = vs;
      below_flag = u1 > u0;
    }
  }
  return above_flag && below_flag ? 0 : -1;
}
