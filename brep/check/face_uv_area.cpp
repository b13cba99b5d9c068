// Face loop area, winding and uv regeneration.

#include "brep/check/face_uv_area.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/face_loops.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/curves/curve_length.h"

namespace {

// A point in a surface's parameter plane, with the curve's origin offset already applied.
struct uvp {
  double u = 0.0, v = 0.0;
};
// Points are stored four doubles apart, and the origin is added to the first two. Moving the
// origin therefore moves the whole curve without touching its points. Needs a curve that passes
// usable().
uvp cp(const gco::pcurve* pc, int i) {
  return {pc->points[4 * i] + pc->origin[0], pc->points[4 * i + 1] + pc->origin[1]};
}
bool usable(const gco::pcurve* pc) { return pc && pc->points && pc->npoints > 0; }
uvp first_cp(const gco::pcurve* pc) { return cp(pc, 0); }
uvp last_cp(const gco::pcurve* pc) { return cp(pc, pc->npoints - 1); }
// This and the next helper tell in which direction a curve leaves its start or reaches its end; a
// curve of one point falls back to that point.
uvp second_cp(const gco::pcurve* pc) { return cp(pc, pc->npoints > 1 ? 1 : 0); }
uvp last_but_one_cp(const gco::pcurve* pc) { return cp(pc, pc->npoints > 1 ? pc->npoints - 2 : 0); }

// The cache is dropped because it may hold data for the old position; a zero shift returns early
// and keeps it.
void shift_origin(gco::pcurve* pc, double du, double dv) {
  if (du == 0.0 && dv == 0.0) return;
  pc->origin[0] += du;
  pc->origin[1] += dv;
  free_pcurve_data(&pc->cache);
}

// The uses of all loops lie back to back: with nedges 4, 2, 3, loop 2 starts at index 6.
int loop_first(const gco::face* f, int loop) {
  int s = 0;
  for (int l = 0; l < loop; ++l) s += f->nedges[l];
  return s;
}

gco::face* face_of(gco_slot* slot) {
  if (!slot || !slot->header || slot->header->type != GCO_FACE || !slot->record) return nullptr;
  return static_cast<gco::face*>(slot->record);
}

// Whole periods in a gap, without sign; the caller adds the direction. Gaps up to 1.5 P count as
// one, and the 0.1 P lets a slightly short gap round up: 1.95 P gives trunc(2.05) = 2.
double period_count(double gap, double P) {
  const double a = std::fabs(gap);
  return a > 1.5 * P ? std::trunc((0.1 * P + a) / P) : 1.0;
}

}  // namespace

// Twice the enclosed area as a line integral: mode 1 integrates v du, otherwise u dv. A
// counterclockwise unit square gives -2 in mode 1 and +2 in mode 2, which is why face_uv_loop_area
// flips the sign for mode 2. A face without curves gives 0 and still succeeds.
int face_loop_uv_area(const gco::face* f, int loop, int close, int mode, double* area) {
  if (!f || loop < 0 || loop + 1 > f->ndom || !f->nedges) return -1;
  double sum = 0.0;
  if (f->edgecurve) {
    const int first = loop_first(f, loop), n = f->nedges[loop];
    bool met = false;
    double fu = 0, fv = 0, pu = 0, pv = 0;
    for (int k = 0; k < n; ++k) {
      gco::pcurve* pc = f->edgecurve[first + k];
      if (!usable(pc)) continue;
      double a = 0.0;
      if (pcurve_area_integral(pc, mode == 1 ? 1 : 2, &a) == 0) sum += a;
      const uvp s = first_cp(pc);
      // Adds the straight join from the previous curve's end to this start, so small gaps, or a
      // run along a side between two curves, are part of the integral.
      if (met) sum += mode == 1 ? (s.u - pu) * (pv + s.v) : (pu + s.u) * (s.v - pv);
      else fu = s.u, fv = s.v;
      met = true;
      const uvp e = last_cp(pc);
      pu = e.u, pv = e.v;
    }
    // A loop that runs round a period must not be closed this way: the segment back to the start
    // would cut straight across the parameter range.
    if (close == 1 && met) sum += mode == 1 ? (fu - pu) * (fv + pv) : (fu + pu) * (fv - pv);
  }
  *area = sum;
  return 0;
}

// Chains the loop's curves end to start by shifting their origins by whole periods, then tells
// from the net travel whether the loop runs round u (1), round v (2) or neither (0). The shifts
// stay on the face, so a caller that wants the old positions has to save them. In ud and vd, 1
// marks the min side, 2 the max side and 3 both.
int face_loop_winding(gco::face* f, int loop, int uc, int vc, int ud, int vd, const double box[4]) {
  if (uc + vc == 0) return 0;
  if (!f || loop < 0 || loop >= f->ndom || !f->nedges) return -1;
  const int first = loop_first(f, loop), n = f->nedges[loop];
  if (n <= 0 || !f->edgeptr) return -1;
  if (f->edgeptr[first] < 0) return ud > 0 ? 2 : vd > 0 ? 1 : 0;
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  double Pu = umax - umin, Pv = vmax - vmin;
  const double Tu = Pu < 1e-4 ? 1e-5 : 0.2 * Pu, Tv = Pv < 1e-4 ? 1e-5 : 0.2 * Pv;
  // Raised only after the tolerances are set; it keeps period_count from dividing by zero on a
  // collapsed range.
  Pu = std::fmax(Pu, 1e-9), Pv = std::fmax(Pv, 1e-9);
  if (!f->edgecurve || !usable(f->edgecurve[first])) return -1;
  gco::pcurve* prev = f->edgecurve[first];
  int prev_use = f->edgeptr[first];
  const uvp s0 = first_cp(prev);
  uvp end = last_cp(prev);
  for (int k = 1; k < n; ++k) {
    const int use = f->edgeptr[first + k];
    if (use < 0) continue;
    gco::pcurve* pc = f->edgecurve[first + k];
    if (!usable(pc)) return -1;
    const uvp st = first_cp(pc);
    const double P = st.u, N = st.v, I = end.u, J = end.v;
    const double du = I - P, dv = J - N;
    const double ku = period_count(du, Pu), kv = period_count(dv, Pv);
    // Use 0 or a lone vertex is no real edge, so the rule for marked sides applies only where two
    // edges meet directly.
    const bool edges = use > 0 && prev_use > 0;
    if (uc == 1) {
      // Along a marked vmin side the loop must advance in u. With period 6.28, an end at u = 5
      // followed by a start at 1 moves the curve to 7.28, so the join runs forward along the side.
      // At equal u the neighbouring control points decide whether a whole period lies between.
      // Along vmax the travel is backwards.
      if ((vd == 1 || vd == 3) && std::fabs(N - vmin) < 0.01 && std::fabs(J - vmin) < 0.01 &&
          edges) {
        if (I > P) shift_origin(pc, Pu, 0.0);
        else if (I == P && second_cp(pc).u <= last_but_one_cp(prev).u) shift_origin(pc, Pu, 0.0);
      } else if ((vd == 2 || vd == 3) && std::fabs(N - vmax) < 0.01 &&
                 std::fabs(J - vmax) < 0.01 && edges) {
        if (P > I) shift_origin(pc, -Pu, 0.0);
        else if (I == P && second_cp(pc).u >= last_but_one_cp(prev).u) shift_origin(pc, -Pu, 0.0);
      } else if (std::fabs(std::fabs(du) - ku * Pu) < Tu) {
        shift_origin(pc, du > 0 ? ku * Pu : -ku * Pu, 0.0);
      }
    }
    if (vc == 1) {
      // The same rule with the axes swapped: v falls along umin and rises along umax, which keeps
      // the loop counterclockwise.
      if ((ud == 1 || ud == 3) && std::fabs(P - umin) < 0.01 && std::fabs(I - umin) < 0.01 &&
          edges) {
        if (N > J) shift_origin(pc, 0.0, -Pv);
        else if (N == J && second_cp(pc).v >= last_but_one_cp(prev).v) shift_origin(pc, 0.0, -Pv);
      } else if ((ud == 2 || ud == 3) && std::fabs(P - umax) < 0.01 &&
                 std::fabs(I - umax) < 0.01 && edges) {
        if (J > N) shift_origin(pc, 0.0, Pv);
        else if (N == J && second_cp(pc).v <= last_but_one_cp(prev).v) shift_origin(pc, 0.0, Pv);
      } else if (std::fabs(std::fabs(dv) - kv * Pv) < Tv) {
        shift_origin(pc, 0.0, dv > 0 ? kv * Pv : -kv * Pv);
      }
    }
    // Read after the shift, so that the next curve is placed against the moved one.
    end = last_cp(pc);
    prev = pc;
    prev_use = use;
  }
  // The first curve is never moved, so its start is the fixed reference. Travel round u is tested
  // first and wins if both would match.
  if (uc == 1 && std::fabs(std::fabs(s0.u - end.u) - Pu) < Tu) return 1;
  if (vc == 1 && std::fabs(std::fabs(s0.v - end.v) - Pv) < Tv) return 2;
  return 0;
}

// Twice the face's (u, v) area, negative for a face whose outer loop runs counterclockwise. Curves
// the face lacks are built for the measurement and freed again; on existing ones the shifted
// origins are put back.
int face_uv_loop_area(gco_block* block, int face_id, double* area) {
  gco::face* f = face_of(gco_slot_at(block, face_id));
  if (!f || !area) return -1;
  int uc = 0, vc = 0, ud = 0, vd = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0}, rbox[4];
  if (check_surface_closed(block, f->surfid, &uc, &vc, box) != 0) return -1;
  get_surface_range(block, f->surfid, &ud, &vd, rbox);
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  // True where the surface can be a complete face with no boundary: closed both ways, or closed
  // one way with both sides marked in the other.
  const bool torus_like = uc + vc == 2 || (uc == 1 && vd == 3) || (vc == 1 && ud == 3);
  const int total = face_edge_use_count(f);
  if (total < 0) return -1;
  if (f->ndom == 0 || (f->ndom == 1 && f->nedges[0] == 0)) {
    if (torus_like) {
      *area = -2.0 * (umax - umin) * (vmax - vmin);
      return 0;
    }
    *area = 0.0;
    return -1;
  }
  bool built = false;
  std::vector<double> saved;
  if (!f->edgecurve || !f->edgecurve[0]) {
    if (regen_face_uv_data(block, face_id) != 0) return -1;
    f = face_of(gco_slot_at(block, face_id));
    if (!f) return -1;
    built = true;
  } else if (uc + vc > 0) {
    // The winding calls below move origins, so the present ones are kept for the restore at the
    // end.
    saved.assign(2 * (size_t)total, 0.0);
    for (int i = 0; i < total; ++i)
      if (f->edgecurve[i]) saved[2 * i] = f->edgecurve[i]->origin[0], saved[2 * i + 1] = f->edgecurve[i]->origin[1];
  }
  auto winding = [&](int l) { return face_loop_winding(f, l, uc, vc, ud, vd, box); };
  int W = 0, positive = 0;
  if (uc + vc == 1) {
    W = winding(0);
    if (ud == 3 || vd == 3) {
      for (int l = 0; l < f->ndom; ++l) {
        W = winding(l);
        if (W > 0) ++positive;
      }
    } else if (vc == 1) {
      W = 2;
    }
  } else if (uc + vc == 2) {
    for (int l = 0; l < f->ndom; ++l) {
      W = winding(l);
      if (W > 0) ++positive;
    }
  } else {
    W = ud > 0 ? 2 : vd > 0 ? 1 : 0;
  }
  // The integral follows the direction the loops run round. Loops round v need u dv, since v du
  // would not measure the strip beside them.
  const int mode = W == 2 ? 2 : 1;
  const double sign = W == 2 ? -1.0 : 1.0;
  double sum = 0.0;
  int wrapping = 0;
  bool any_negative = false;
  for (int l = 0; l < f->ndom; ++l) {
    int close = 1;
    // Two open loops round u bound a strip between them: with period 6.28, v = 0 run forward gives
    // 0 and v = 2 run backward gives -25.13, minus twice the area 12.57.
    if (uc + vc != 0 && winding(l) >= 1) {
      close = 0;
      ++wrapping;
    }
    double a = 0.0;
    if (face_loop_uv_area(f, l, close, mode, &a) == 0) {
      sum += sign * a;
      if (sign * a < 0.0) any_negative = true;
    }
  }
  const double S = 2.0 * (umax - umin) * (vmax - vmin);
  if (sum > 0.0 && torus_like) {
    // A positive sum means the loops bound the part left out, so the full surface S is taken off.
    // With both sides marked, each loop that runs round counts for half of S: for u over 6.28 and
    // v from -pi/2 to pi/2, a forward loop at v = 0.5 sums to 6.28, and less 19.74 gives -13.46,
    // minus twice the strip above it.
    if (uc + vc == 2) sum -= S;
    else if (positive > 0) sum -= S * positive / 2.0;
    else if (!any_negative) sum -= S;
  } else if (sum > 0.0 && wrapping == 1 && ud + vd > 0) {
    // One loop round the surface leaves the marked side as the other boundary, so the integral
    // along that side is added.
    for (int l = 0; l < f->ndom; ++l) {
      const int w = winding(l);
      if (w <= 0) continue;
      const int first = loop_first(f, l), n = f->nedges[l];
      if (n > 0 && usable(f->edgecurve[first]) && usable(f->edgecurve[first + n - 1])) {
        const uvp s = first_cp(f->edgecurve[first]), e = last_cp(f->edgecurve[first + n - 1]);
        if (w == 1 && vd > 0) {
          // The travel direction tells which side closes the face. A forward loop at v = 1 with u
          // over 6.28 sums to 12.57; a marked vmax of 3 adds -37.70, leaving -25.13, minus twice
          // the 6.28 by 2 strip.
          if (e.u > s.u && (vd == 2 || vd == 3)) sum += 2.0 * sign * vmax * (umin - umax);
          else if (s.u > e.u && (vd == 1 || vd == 3)) sum += 2.0 * sign * vmin * (umax - umin);
        } else if (w == 2 && ud > 0) {
          if (s.v > e.v && (ud == 2 || ud == 3)) sum += 2.0 * sign * umax * (vmax - vmin);
          else if (e.v > s.v && (ud == 1 || ud == 3)) sum += 2.0 * sign * umin * (vmin - vmax);
        }
      }
      break;
    }
  }
  *area = sum;
  if (built) {
    free_face_uv_curves(f);
  } else if (!saved.empty()) {
    for (int i = 0; i < total; ++i) {
      gco::pcurve* pc = f->edgecurve[i];
      if (!pc) continue;
      // Only curves that were moved lose their cache.
      if (pc->origin[0] != saved[2 * i] || pc->origin[1] != saved[2 * i + 1]) {
        pc->origin[0] = saved[2 * i];
        pc->origin[1] = saved[2 * i + 1];
        free_pcurve_data(&pc->cache);
      }
    }
  }
  if (built && *area > -0.001 && *area < 0.1) {
    // A near-zero area from projected curves is worth a second look with the alternate
    // methods.
    gco_slot* slot = gco_slot_at(block, face_id);
    const int id_before = slot->id;
    if (generate_face_edge_data_unit(block, face_id) == 0) {
      double again = 0.0;
      // The inner call finds the curves just generated, so built stays false there and it does not
      // retry again.
      if (face_uv_loop_area(block, face_id, &again) == 0) *area = again;
    } else {
      // The retry was only a second opinion: its failure leaves no mark behind.
      slot->id = id_before;
    }
    gco::face* g = face_of(slot);
    if (g) free_face_uv_curves(g);
  }
  return 0;
}

// Rebuilds the (u, v) curve of each use, then the degenerate uses, and aligns the loops last.
// slot->id doubles as a status: -9999 marks a use left without a usable result. The return can be
// -1 with the loops aligned, when a failed edge projection fell back on the curve it already had.
int regen_face_uv_data(gco_block* block, int face_id) {
  gco_slot* slot = gco_slot_at(block, face_id);
  gco::face* f = face_of(slot);
  if (!f) return -1;
  const int total = face_edge_use_count(f);
  if (total < 0 || (total > 0 && (!f->edgeptr || !f->nedges))) return -1;
  // An old failure mark is lifted first, or the test before the alignment would take it for a
  // failure of this run.
  if (slot->id == -9999) slot->id = -9998;
  if (!f->edgecurve) {
    // Zero-filled, so an empty entry reads as no curve yet; a face without uses still gets one
    // entry.
    f->edgecurve = new (std::nothrow) gco::pcurve*[total > 0 ? total : 1]();
    if (!f->edgecurve) return -1;
  }
  int result = 0;
  for (int i = 0; i < total; ++i) {
    const int use = f->edgeptr[i];
    if (use > 0) {
      gco_slot* es = gco_slot_at(block, use);
      gco::pcurve* pc = nullptr;
      double ends[6];
      int rc = -1;
      if (es && es->header && es->header->type == GCO_EDGE && es->record) {
        const int dir = f->direction ? f->direction[i] : 1;
        rc = project_edge_curve_uv(block, f->surfid, static_cast<gco::edge*>(es->record)->curvid,
                                   dir, ends, &pc);
      }
      if (rc == 0 && pc) {
        // The old curve is freed only once its replacement exists, so a failed projection leaves
        // the face with what it had.
        if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
        f->edgecurve[i] = pc;
      } else {
        if (pc) free_pcurve(&pc);
        result = -1;
        if (!f->edgecurve[i]) {
          progress_error("Error in generation of face %d edge data\n", face_id);
          slot->id = -9999;
        }
      }
    } else if (use < 0) {
      gco::pcurve* pc = nullptr;
      // Unlike an edge, a failed lone vertex marks the face even when an older curve is present.
      if (create_vertex_loop_uv(block, f->surfid, lone_vertex_id(use), &pc) == 0 && pc) {
        if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
        f->edgecurve[i] = pc;
      } else {
        progress_error("Error in generation of face %d vertex loop data\n", face_id);
        slot->id = -9999;
        result = -1;
      }
    }
  }
  if (build_degenerate_uses(block, face_id, 1) != 0) result = -1;
  // The alignment is skipped for a marked face, where some uses may have no curve.
  if (slot->id == -9999) return -1;
  align_face_uv_loops(f, block);
  return result;
}
