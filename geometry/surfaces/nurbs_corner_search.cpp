/*
 * Tries the corners of a surface's parameter box as projections of a point and, from corners that
 * are near but not near enough, walks along the surface for a better one. The facts (clamping,
 * corner points, span hints) come first, because the early rejection and the evaluations read
 * them. The corner loop then measures each kept corner and takes it, walks from it or passes over
 * it. Loop and walk share one search record, which writes straight into the caller's result and
 * uv, so a later candidate replaces an earlier one only when it is nearer. Evaluations go through
 * psurface_point_derivs, which refuses a surface other than the one the evaluation state was set
 * up for.
 */
#include "geometry/surfaces/nurbs_corner_search.h"

#include <algorithm>
#include <cmath>

#include "geometry/surfaces/nurbs_eval_state.h"
#include "geometry/surfaces/psurface_eval.h"

namespace {
double dist2(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}
double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
bool low_code(int c) { return c == 1 || c == 3; }
bool high_code(int c) { return c == 2 || c == 3; }

// One side's across point: the surface at the middle of that side, evaluated once a call
// (A and D are read only once done).
struct across_point {
  // Set only after a successful evaluation, so a failed one leaves A and D unread.
  bool done = false;
  double A[3];
  // Square distance from A to the walk's point at the call that filled this entry; later calls,
  // also from other corners' walks, reuse it.
  double D;
};

struct search {
  const double* P;
  const gco::psurface* s;
  double tol;
  int ucode, vcode, uclosed, vclosed, start_given;
  // uhalf and vhalf are the half-period jumps across a pole, eu and ev the step sizes that count
  // as converged, hu and hv the largest step allowed in one round.
  double umin, vmin, umax, vmax, umid, vmid, uhalf, vhalf, eu, ev, hu, hv;
  double us = 0, vs = 0;  // the caller's start
  double best;
  bool found = false;
  double* result;
  double* uv;
  across_point across[4];  // low u, high u, low v, high v

  // Does no comparison itself: callers test the distance first. Distance, parameters and
  // derivatives are written together, so best belongs to what uv and result hold.
  void take(double u, double v, const double* e, double d2) {
    found = true;
    best = d2;
    uv[0] = u;
    uv[1] = v;
    std::copy(e, e + 9, result);
  }
  // Across test: true when the point lies nearer the middle of the side than the walk does.
  bool across_test(int side, const double* S, double d2) {
    across_point& a = across[side];
    if (!a.done) {
      double q[2];
      if (side == 0) { q[0] = umin; q[1] = vmid; }
      else if (side == 1) { q[0] = umax; q[1] = vmid; }
      else if (side == 2) { q[0] = umid; q[1] = vmin; }
      else { q[0] = umid; q[1] = vmax; }
      if (eval_psurface_points(s, 1, q, a.A) != 0) return false;  // tried again next time
      a.D = dist2(a.A, S);
      a.done = true;
    }
    // The factor 0.25 on squares is half the distance: the side's middle is considered only when
    // the point is farther from the walk than half the way from the walk to that middle.
    return d2 > 0.25 * a.D && d2 > dist2(a.A, P);
  }
};

int eval_at(const gco::psurface* s, double u, double v, double* e, int* uh, int* vh) {
  const double q[2] = {u, v};
  return psurface_point_derivs(q, s, e, uh, vh);
}

// Walks at most ten rounds from corner n. Each round projects the residual on both derivatives at
// e, moves one parameter, and evaluates the new place back into e and d2 for the next round. The
// hints come by value, so the walk moves its own copies.
void boundary_search(search& c, int n, double T, double u, double v, double* e, double d2,
                     int uh, int vh) {
  const bool on_low_u = (n == 0 || n == 1), on_low_v = (n == 0 || n == 2);
  const bool collapsed_u_side = on_low_u ? low_code(c.ucode) : high_code(c.ucode);
  const bool collapsed_v_side = on_low_v ? low_code(c.vcode) : high_code(c.vcode);
  for (int j = 0; j < 10; ++j) {
    bool end = false;
    const double* S = e;
    double r[3] = {c.P[0] - S[0], c.P[1] - S[1], c.P[2] - S[2]};
    double ru = dot3(r, S + 3), rv = dot3(r, S + 6);
    const double gu = dot3(S + 3, S + 3), gv = dot3(S + 6, S + 6);
    bool nudged = false;
    if (j == 0) {
      // On the first round of a surface closed one way only, zeroing the other projection forces
      // the step along the closed direction, provided the residual has a noticeable part there and
      // the derivative does not vanish.
      if (c.vclosed && !c.uclosed && std::fabs(rv) > 1e-4 * std::fabs(ru) && gv > 1e-8)
        ru = 0;
      else if (c.uclosed && !c.vclosed && std::fabs(ru) > 1e-4 * std::fabs(rv) && gu > 1e-8)
        rv = 0;
      // Tested after the zeroing above. With both projections near zero a step would go nowhere,
      // so 1% of the way to the middle is taken instead: in a range 0 to 1, u goes from 0 to
      // 0.005.
      if (std::fabs(ru) < 1e-9 && std::fabs(rv) < 1e-9 && (gu > 1e-9 || gv > 1e-9)) {
        // A stationary corner: move off it towards the middle.
        if (c.uclosed) u += 0.01 * (c.umid - u);
        else if (c.vclosed) v += 0.01 * (c.vmid - v);
        else { u += 0.01 * (c.umid - u); v += 0.01 * (c.vmid - v); }
        nudged = true;
      }
    }
    if (!nudged) {
      if (std::fabs(rv) < std::fabs(ru)) {
        // First-order step along the parameter with the larger projection. No test of gu is needed
        // against a zero derivative: ru is strictly larger in size than rv, hence not zero, and so
        // neither is dS/du.
        double du = std::clamp(ru / gu, -c.hu, c.hu);
        double u1 = u + du;
        // The order of these cases matters, since a collapsed side may also be a closed one. A
        // case that changes u1 must change du with it, because the move below adds du.
        if (u1 < c.umin) {
          if (low_code(c.ucode) && c.vclosed) {
            // Over a pole: u stays and v jumps half a period to the opposite side. Subtracting
            // above the middle and adding below keeps v in the box: with 0 to 1, 0.7 becomes 0.2
            // and 0.3 becomes 0.8.
            v += (v > c.vmid) ? -c.vhalf : c.vhalf;
            u1 = u;
            du = 0;
          } else if (c.ucode == 3 && c.uclosed) {
            // Both ends are collapsed, so the walk lands just inside the far one and not on it:
            // with a range 0 to 10, at 9.999.
            u1 = c.umax - 1e-4 * (c.umax - c.umin);
            du = u1 - u;
          } else if (low_code(c.ucode)) {
            u1 = c.umin;
            du = c.umin - u;
          } else if (c.uclosed) {
            // Wraps by one period: in a range 0 to 1, u = 0.1 with du = -0.25 gives -0.15, wrapped
            // to 0.85, and du becomes 0.75.
            u1 += c.umax - c.umin;
            du = u1 - u;
          } else if (c.vclosed) {
            if (c.across_test(0, S, d2)) {
              v += (v > c.vmid) ? -c.vhalf : c.vhalf;
              u1 = u;
              du = 0;
            }
          } else if ((c.start_given == 1 && c.us > c.umid) || u1 < c.umin - 0.2 * c.hu) {
            // An open side does not stop the step. A small overshoot walks on; the walk ends when
            // the caller's start lies in the other half or the overshoot passes a fifth of hu
            // (with a range 0 to 1 and hu = 0.5, below -0.1). Either way the step is still made
            // and evaluated, so u can lie outside the box.
            end = true;
          }
        } else if (u1 > c.umax) {
          if (high_code(c.ucode) && c.vclosed) {
            v += (v > c.vmid) ? -c.vhalf : c.vhalf;
            u1 = u;
            du = 0;
          } else if (c.ucode == 3 && c.uclosed) {
            u1 = c.umin + 1e-4 * (c.umax - c.umin);
            du = u1 - u;
          } else if (high_code(c.ucode)) {
            u1 = c.umax;
            du = c.umax - u;
          } else if (c.uclosed) {
            u1 -= c.umax - c.umin;
            du = u1 - u;
          } else if (c.vclosed) {
            if (c.across_test(1, S, d2)) {
              v += (v > c.vmid) ? -c.vhalf : c.vhalf;
              u1 = u;
              du = 0;
            }
          } else if ((c.start_given == 1 && c.us < c.umid) || u1 > c.umax + 0.2 * c.hu) {
            end = true;
          }
        } else if (std::fabs(du) < c.eu && j > 0) {
          double t[9];
          if (eval_at(c.s, u1, v, t, &uh, &vh) == 0) {
            // While nothing has been found, a converged step is taken whatever its distance, so a
            // found point need not lie within T.
            const double dd = dist2(t, c.P);
            if (dd < c.best || !c.found) c.take(u1, v, t, dd);
          }
          end = true;
        }
        u += du;
      } else if (gv > 1e-9) {
        // The v step mirrors the u step with the roles exchanged; a change to the side cases of
        // one belongs in the other too. Here gv is tested beforehand, because rv may be zero
        // together with dS/dv.
        double dv = std::clamp(rv / gv, -c.hv, c.hv);
        double v1 = v + dv;
        if (v1 < c.vmin) {
          if (low_code(c.vcode) && c.uclosed) {
            u += (u > c.umid) ? -c.uhalf : c.uhalf;
            v1 = v;
            dv = 0;
          } else if (c.vcode == 3 && c.vclosed) {
            v1 = c.vmax - 1e-4 * (c.vmax - c.vmin);
            dv = v1 - v;
          } else if (low_code(c.vcode)) {
            v1 = c.vmin;
            dv = c.vmin - v;
          } else if (c.vclosed) {
            v1 += c.vmax - c.vmin;
            dv = v1 - v;
          } else if (c.uclosed) {
            if (c.across_test(2, S, d2)) {
              u += (u > c.umid) ? -c.uhalf : c.uhalf;
              v1 = v;
              dv = 0;
            }
          } else if ((c.start_given == 1 && c.vs > c.vmid) || v1 < c.vmin - 0.2 * c.hv) {
            end = true;
          }
        } else if (v1 > c.vmax) {
          if (high_code(c.vcode) && c.uclosed) {
            u += (u > c.umid) ? -c.uhalf : c.uhalf;
            v1 = v;
            dv = 0;
          } else if (c.vcode == 3 && c.vclosed) {
            v1 = c.vmin + 1e-4 * (c.vmax - c.vmin);
            dv = v1 - v;
          } else if (high_code(c.vcode)) {
            v1 = c.vmax;
            dv = c.vmax - v;
          } else if (c.vclosed) {
            v1 -= c.vmax - c.vmin;
            dv = v1 - v;
          } else if (c.uclosed) {
            if (c.across_test(3, S, d2)) {
              u += (u > c.umid) ? -c.uhalf : c.uhalf;
              v1 = v;
              dv = 0;
            }
          } else if ((c.start_given == 1 && c.vs < c.vmid) || v1 > c.vmax + 0.2 * c.hv) {
            end = true;
          }
        } else if (std::fabs(dv) < c.ev && j > 0) {
          double t[9];
          if (eval_at(c.s, u, v1, t, &uh, &vh) == 0) {
            const double dd = dist2(t, c.P);
            if (dd < c.best || !c.found) c.take(u, v1, t, dd);
          }
          end = true;
        }
        v += dv;
      } else {
        // dS/dv vanishes and u has no larger projection, so there is no step to compute. The
        // present point is recorded before moving off it.
        if (d2 < c.best || !c.found) c.take(u, v, e, d2);
        if (collapsed_u_side) {
          // Along the collapsed side only the sign of the projection is used: v goes half of the
          // remaining way to that end (0.4 towards 1 gives 0.7), or half a period back once it is
          // at the end of a closed range.
          if (rv > 0 && v < c.vmax) v += 0.5 * (c.vmax - v);
          else if (rv > 0 && c.vclosed) v -= c.vhalf;
          else if (rv < 0 && v > c.vmin) v -= 0.5 * (v - c.vmin);
          else if (rv < 0 && c.vclosed) v += c.vhalf;
          else end = true;
        } else if (collapsed_v_side) {
          if (ru > 0 && u < c.umax) u += 0.5 * (c.umax - u);
          else if (ru > 0 && c.uclosed) u -= c.uhalf;
          else if (ru < 0 && u > c.umin) u -= 0.5 * (u - c.umin);
          else if (ru < 0 && c.uclosed) u += c.uhalf;
          else end = true;
        } else {
          end = true;
        }
      }
    }
    double t[9];
    if (eval_at(c.s, u, v, t, &uh, &vh) == 0) {
      std::copy(t, t + 9, e);
      d2 = dist2(t, c.P);
      // The first round's point is not taken here, only walked on from. Later ones must lie within
      // T as well as beat the best; once the best is within tol, the walk stops from the fourth
      // round on.
      if (d2 < T && j > 0 && (d2 < c.best || !c.found)) {
        c.take(u, v, e, d2);
        if (c.best < c.tol * c.tol && j > 2) end = true;
      }
    }
    if (end) break;
  }
}
}  // namespace

int corner_boundary_step(const double point[3], const gco::psurface* s, int ucode, int vcode,
                         int uclosed, int vclosed, const double box[4], double eval[9],
                         double uv[2], double hu, double hv, double* d2) {
  const double r[3] = {point[0] - eval[0], point[1] - eval[1], point[2] - eval[2]};
  const double ru = dot3(r, eval + 3), rv = dot3(r, eval + 6);
  const double gu = dot3(eval + 3, eval + 3), gv = dot3(eval + 6, eval + 6);
  double u = uv[0], v = uv[1];
  if (std::fabs(ru) > std::fabs(rv)) {
    const double du = std::clamp(ru / gu, -hu, hu);
    // A closed side stops the step here just as a collapsed one does, without wrapping; past a
    // side that is neither, u leaves the box.
    if ((low_code(ucode) || uclosed) && u + du < box[0]) u = box[0];
    else if ((high_code(ucode) || uclosed) && u + du > box[2]) u = box[2];
    else u += du;
  } else if (std::fabs(rv) > 1e-9) {
    const double dv = std::clamp(rv / gv, -hv, hv);
    if ((low_code(vcode) || vclosed) && v + dv < box[1]) v = box[1];
    else if ((high_code(vcode) || vclosed) && v + dv > box[3]) v = box[3];
    else v += dv;
  }
  // uv is moved even if the evaluation below fails; eval and *d2 then still describe the place
  // before the step.
  uv[0] = u;
  uv[1] = v;
  int uh = -1, vh = -1;
  double t[9];
  if (eval_at(s, u, v, t, &uh, &vh) == 0) {
    std::copy(t, t + 9, eval);
    *d2 = dist2(t, point);
  }
  return 0;
}

void psurface_corner_facts(const gco::psurface* s, const double box[4], corner_facts* f) {
  const double* U = psurface_eval.U;
  const double* V = psurface_eval.V;
  const int p = s->degree_u, q = s->degree_v, nc = s->ncols, nr = s->nrows;
  const double eu = 1e-7 * (box[2] - box[0]), ev = 1e-7 * (box[3] - box[1]);
  // The vector has ncols + degree - 1 knots, so a clamped end repeats its knot degree times.
  // Comparing the first and last of that run is enough for ascending knots: degree 3 with 4
  // columns has 6 knots, U[0] to U[2] and U[3] to U[5]. The box side must also coincide with them,
  // so a trimmed box is not clamped.
  f->u_clamped_side[0] = std::fabs(box[0] - U[0]) < eu && std::fabs(box[0] - U[p - 1]) < eu;
  f->u_clamped_side[1] =
      std::fabs(box[2] - U[nc - 1]) < eu && std::fabs(box[2] - U[nc + p - 2]) < eu;
  f->v_clamped_side[0] = std::fabs(box[1] - V[0]) < ev && std::fabs(box[1] - V[q - 1]) < ev;
  f->v_clamped_side[1] =
      std::fabs(box[3] - V[nr - 1]) < ev && std::fabs(box[3] - V[nr + q - 2]) < ev;
  const double* lo = s->rows[0];
  const double* hi = s->rows[nr - 1];
  // Ordered as the corners are numbered: rows run along v, and a row holds four doubles per point,
  // the weight last. The coordinates are not premultiplied by the weight, so they serve as the
  // point directly.
  const double* cps[4] = {lo, hi, lo + 4 * (nc - 1), hi + 4 * (nc - 1)};
  const double* o = s->origin;
  for (int n = 0; n < 4; ++n)
    for (int k = 0; k < 3; ++k) f->corner[n][k] = cps[n][k] + o[k];
  // A hint is the first control point of a span, here the first and the last span of the vector.
  // Where the knots there do not spread by more than 0.001, -1 asks for a full span search.
  f->uh_side[0] = U[p] > U[0] + 0.001 ? 0 : -1;
  f->uh_side[1] = U[nc + p - 2] > U[nc - 2] + 0.001 ? nc - p - 1 : -1;
  f->vh_side[0] = V[q] > V[0] + 0.001 ? 0 : -1;
  f->vh_side[1] = V[nr + q - 2] > V[nr - 2] + 0.001 ? nr - q - 1 : -1;
  // Marks all corner evaluations as not made; eval and its hints are read only where their bit is
  // set.
  f->evaluated = 0;
}

int psurface_corner_search(const double point[3], const gco::psurface* s, double tol,
                           int ucode, int vcode, int uclosed, int vclosed, int start_given,
                           const double box[4], double result[9], double uv[2],
                           corner_facts* facts) {
  corner_facts own;
  if (!facts) {
    psurface_corner_facts(s, box, &own);
    facts = &own;
  }
  const double t2 = tol * tol;
  // Clamped corners are their control points: when all four are and each lies beyond a
  // hundred tolerances (the loop below would pass over every one), nothing is found, and
  // the search's setup is not made.
  const bool* u_clamped_side = facts->u_clamped_side;
  const bool* v_clamped_side = facts->v_clamped_side;
  double corner_d2[4];
  bool corner_known = false;
  // corner_d2 is filled only when corner_known comes back true; otherwise the loop measures the
  // distances itself.
  if (!corner_search_may_find(point, tol, ucode, vcode, *facts, corner_d2, &corner_known))
    return -1;
  search c;  // every field without a default is set below
  c.P = point;
  c.s = s;
  c.tol = tol;
  c.ucode = ucode;
  c.vcode = vcode;
  c.uclosed = uclosed;
  c.vclosed = vclosed;
  c.start_given = start_given;
  c.umin = box[0];
  c.vmin = box[1];
  c.umax = box[2];
  c.vmax = box[3];
  c.umid = 0.5 * (c.umin + c.umax);
  c.vmid = 0.5 * (c.vmin + c.vmax);
  c.uhalf = 0.5 * (c.umax - c.umin);
  c.vhalf = 0.5 * (c.vmax - c.vmin);
  c.eu = 1e-7 * (c.umax - c.umin);
  c.ev = 1e-7 * (c.vmax - c.vmin);
  // A closed direction gets a smaller cap, a quarter of its period.
  c.hu = (uclosed ? 0.25 : 0.5) * (c.umax - c.umin);
  c.hv = (vclosed ? 0.25 : 0.5) * (c.vmax - c.vmin);
  c.best = 1e4 * tol * tol;
  c.result = result;
  c.uv = uv;

  // Corners on the low u side, high u side, low v side, high v side.
  bool keep[4] = {true, true, true, true};
  // Calls add up: a pair by v half and a pair by u half leave their one common corner, as (1, 3)
  // and (2, 3) leave 3. The tests below choose the same half each time, so at least one corner
  // stays.
  auto keep_only = [&keep](int a, int b) {
    for (int i = 0; i < 4; ++i)
      if (i != a && i != b) keep[i] = false;
  };
  if (start_given == 1) {
    // uv is input and output at once: the start is read out here because the first point taken
    // overwrites it. The walk needs it for its end test.
    const double us = uv[0], vs = uv[1];
    c.us = us;
    c.vs = vs;
    if (low_code(ucode) && us < c.umid) { if (vs > c.vmid) keep_only(1, 3); else keep_only(0, 2); }
    if (high_code(ucode) && us > c.umid) { if (vs > c.vmid) keep_only(1, 3); else keep_only(0, 2); }
    if (low_code(vcode) && vs < c.vmid) { if (us > c.umid) keep_only(2, 3); else keep_only(0, 1); }
    if (high_code(vcode) && vs > c.vmid) {
      if (us > c.umid) keep_only(2, 3);
      else if (us < c.umid) keep_only(0, 1);
    }
    if (uclosed) { if (us > c.umid) keep_only(2, 3); else if (us < c.umid) keep_only(0, 1); }
    if (vclosed) { if (vs > c.vmid) keep_only(1, 3); else if (vs < c.vmid) keep_only(0, 2); }
  }
  // Span hints of the four sides, each shared by two corners.
  const int* uh_side = facts->uh_side;
  const int* vh_side = facts->vh_side;
  for (int n = 0; n < 4; ++n) {
    if (!keep[n]) continue;
    const bool hi_u = n >= 2, hi_v = (n == 1 || n == 3);
    const double u = hi_u ? c.umax : c.umin, v = hi_v ? c.vmax : c.vmin;
    const bool collapsed = (hi_u ? high_code(ucode) : low_code(ucode)) ||
                           (hi_v ? high_code(vcode) : low_code(vcode));
    // Squares again: 2500 is fifty tolerances. With tol = 0.001 a plain corner is accepted within
    // 0.001 and walked from within 0.1, a collapsed one within 0.05 and 5.
    const double T = collapsed ? 2500.0 * t2 : t2;
    int uh = uh_side[hi_u], vh = vh_side[hi_v];

    // A clamped corner is its control point: the derivatives wait until they are needed.
    const bool u_clamped = u_clamped_side[hi_u], v_clamped = v_clamped_side[hi_v];
    double e[9];
    // The evaluation at the corner from the side hints, the same at every call: kept once
    // made (a failed one, with its message, is made again).
    auto corner_eval = [&]() {
      const int bit = 1 << n;
      if (!(facts->evaluated & bit)) {
        if (eval_at(s, u, v, e, &uh, &vh) != 0) return false;
        std::copy(e, e + 9, facts->eval[n]);
        facts->eval_uh[n] = uh;
        facts->eval_vh[n] = vh;
        facts->evaluated |= bit;
        return true;
      }
      std::copy(facts->eval[n], facts->eval[n] + 9, e);
      uh = facts->eval_uh[n];
      vh = facts->eval_vh[n];
      return true;
    };
    bool complete = true;
    if (u_clamped && v_clamped) {
      // Only the first three entries of e are valid until completed() has run.
      std::copy(facts->corner[n], facts->corner[n] + 3, e);
      complete = false;
    } else if (!corner_eval()) {
      // Ends the whole search, even if an earlier corner has already been written to result and
      // uv.
      return -1;
    }
    const double d2 = corner_known ? corner_d2[n] : dist2(e, point);
    // Must run before e's derivatives are used. It also replaces the control point in e by the
    // evaluated point, while d2 keeps its value.
    auto completed = [&]() {
      if (!complete) {
        complete = true;
        return corner_eval();
      }
      return true;
    };
    if (d2 < T) {
      if (d2 < c.best || !c.found) {
        if (!completed()) return -1;
        // Taken before the steps below, which overwrite e.
        c.take(u, v, e, d2);
        if (collapsed) {
          double w[2] = {u, v};
          // Starts at the corner's own distance, which is now the best, so if neither step can be
          // evaluated the corner stands.
          double dd = d2;
          corner_boundary_step(point, s, ucode, vcode, uclosed, vclosed, box, e, w, c.hu, c.hv, &dd);
          corner_boundary_step(point, s, ucode, vcode, uclosed, vclosed, box, e, w, c.hu, c.hv, &dd);
          if (dd < c.best) c.take(w[0], w[1], e, dd);
        }
      }
    } else if (d2 < 1e4 * T) {
      if (!completed()) return -1;
      boundary_search(c, n, T, u, v, e, d2, uh, vh);
    }
  }
  return c.found ? 0 : -1;
}
