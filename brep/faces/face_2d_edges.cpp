/*
 * Prepares a face's edge uses and their uv curves for work in the parameter plane, cutting the
 * face along the seam of a closed surface where its loops need it. The main routine at the end
 * turns the face so that its loop area is not positive, then takes a short path on an open surface
 * and a longer one on a closed surface: order the domains, tidy the pole loops, split at the
 * seams, assemble the pieces and rejoin their loops. Loops are told apart by the sign of a
 * trapezoid sum over their uv curves. Steps that split or reverse may replace the face record, so
 * the face is looked up again by id after them.
 */
#include "brep/faces/face_2d_edges.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/check/pole_seam_split.h"
#include "brep/check/topology_edit.h"
#include "brep/facet/facet_points.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/face_loops.h"
#include "brep/faces/iso_crossings.h"
#include "brep/faces/seam_split.h"
#include "brep/faces/split_assembly.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// The header's type wins; without a header the type is read from the first 32-bit integer of the
// record. An empty slot or a null pointer gives 0.
int slot_type(const gco_slot* s) {
  if (!s) return 0;
  if (s->header) return s->header->type;
  return s->record ? *static_cast<const int32_t*>(s->record) : 0;
}

// Returns null also for a face that counts edge uses but lacks one of the three parallel use
// arrays, so callers can index them up to the use count without further tests. Single uv curves
// may still be null.
gco::face* face_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->record || slot_type(s) != GCO_FACE) return nullptr;
  auto* f = static_cast<gco::face*>(s->record);
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->direction || !f->edgecurve))) return nullptr;
  return f;
}

int use_count(const gco::face* f) {
  const int n = face_edge_use_count(f);
  return n < 0 ? 0 : n;
}

// Uses of all domains lie one after another in the same arrays, so a domain starts at the sum of
// the counts before it: with counts 3, 2, 4, domain 2 starts at use 5.
int domain_start(const gco::face* f, int d) {
  int s = 0;
  for (int i = 0; i < d; ++i) s += f->nedges[i];
  return s;
}

void curve_start(const gco::pcurve* pc, double uv[2]) {
  uv[0] = pc->origin[0] + pc->points[0];
  uv[1] = pc->origin[1] + pc->points[1];
}

// Control points are stored four doubles apart and relative to the curve's origin, so moving the
// origin moves both ends without touching the points.
void curve_end(const gco::pcurve* pc, double uv[2]) {
  const int k = 4 * (pc->npoints - 1);
  uv[0] = pc->origin[0] + pc->points[k];
  uv[1] = pc->origin[1] + pc->points[k + 1];
}

bool usable(const gco::pcurve* pc) { return pc && pc->points && pc->npoints > 0; }

// Reverses the face in its slot (the record may be replaced).
int reverse_face_in_slot(gco_block* block, int face_id) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->record) return -1;
  auto* f = static_cast<gco::face*>(s->record);
  const int r = reverse_face(&f);
  // Stored back whatever the result, since the call may have put another record in f. A face
  // pointer taken before this call must not be used after it.
  s->record = f;
  return r;
}

// The running uv extent of order_closed_face_domains: min u, max u, min v, max v.
struct uv_extent {
  double lo[2], hi[2];
  void add(int k, double x) {
    if (x < lo[k]) lo[k] = x;
    else if (x > hi[k]) hi[k] = x;
  }
};

// Reasons for choosing a domain without comparing sums: it is a vertex loop, or it jumps across
// the seam, where its sum would mean nothing.
enum loop_pick { PICK_NONE = 0, PICK_VERTEX = 1, PICK_SEAM = 2 };

// The loop sum of domain d; PICK_VERTEX or PICK_SEAM when the domain is chosen at once.
int loop_sum(const gco::face* f, int d, int cu, int cv, const double box[4], double* sum,
             uv_extent* ext) {
  *sum = 0.0;
  const int a = domain_start(f, d), n = f->nedges[d];
  if (n <= 0) return PICK_NONE;
  // A negative edge pointer on the first use marks a vertex loop, which has no area to measure.
  if (f->edgeptr[a] < 0) return PICK_VERTEX;
  const double Pu = box[2] - box[0], Pv = box[3] - box[1];
  double p[2] = {0.0, 0.0};
  bool have_p = false;
  // The walk starts from the end of the last usable curve, so the first step closes the loop.
  for (int k = n - 1; k >= 0 && !have_p; --k)
    if (usable(f->edgecurve[a + k])) {
      curve_end(f->edgecurve[a + k], p);
      have_p = true;
    }
  if (!have_p) return PICK_NONE;
  for (int k = 0; k < n; ++k) {
    gco::pcurve* pc = f->edgecurve[a + k];
    if (!usable(pc)) continue;
    double s[2];
    curve_start(pc, s);
    // A gap of more than a tenth of the period between one curve's end and the next one's start
    // counts as a seam jump, in closed directions only. With a period of 6.28 the limit is 0.628;
    // smaller gaps are bridged by a straight step in the sum.
    const bool crosses = (cu == 1 && std::fabs(p[0] - s[0]) > 0.1 * Pu) ||
                         (cv == 1 && std::fabs(p[1] - s[1]) > 0.1 * Pv);
    if (!crosses) {
      double area = 0.0;
      // A curve whose area cannot be had adds nothing instead of failing the whole loop.
      if (curve_2d_signed_area(pc, &area) != 0) area = 0.0;
      *sum += (s[1] + p[1]) * (s[0] - p[0]) + area;
      curve_end(pc, p);
    }
    // On a seam jump p is still the previous curve's end, so the extent takes in both sides of the
    // gap.
    if (ext) {
      ext->add(0, s[0]);
      ext->add(1, s[1]);
      ext->add(0, p[0]);
      ext->add(1, p[1]);
    }
    if (crosses) return PICK_SEAM;
  }
  return PICK_NONE;
}

// Moves domain d to the front, its uses first. -1 when memory runs out (face unchanged).
int move_domain_to_front(gco::face* f, int d) {
  if (d <= 0 || d >= f->ndom) return 0;
  const int n = use_count(f), a = domain_start(f, d), m = f->nedges[d];
  // The new order is built in copies first, because the ranges overlap in place. With counts 3, 2,
  // 4 and d = 1, the uses become 3, 4, 0, 1, 2, 5 to 8 and the counts 2, 3, 4; the other domains
  // keep their relative order.
  std::vector<int32_t> ep, dir, ne;
  std::vector<gco::pcurve*> ec;
  ep.reserve(n);
  for (int i = a; i < a + m; ++i) {
    ep.push_back(f->edgeptr[i]);
    dir.push_back(f->direction[i]);
    ec.push_back(f->edgecurve[i]);
  }
  for (int i = 0; i < n; ++i) {
    if (i >= a && i < a + m) continue;
    ep.push_back(f->edgeptr[i]);
    dir.push_back(f->direction[i]);
    ec.push_back(f->edgecurve[i]);
  }
  ne.push_back(m);
  for (int i = 0; i < f->ndom; ++i)
    if (i != d) ne.push_back(f->nedges[i]);
  for (int i = 0; i < n; ++i) {
    f->edgeptr[i] = ep[i];
    f->direction[i] = dir[i];
    f->edgecurve[i] = ec[i];
  }
  for (int i = 0; i < f->ndom; ++i) f->nedges[i] = ne[i];
  return 0;
}

// The split face assembly, its new faces (beyond the face itself) into the growing list.
int assemble_seam_split_faces(gco_block* block, int face_id, int* lowest_id, int* top, int cu,
                              int cv, const double box[4], int* new_count,
                              std::vector<int>* new_faces) {
  int start = lowest_id ? *lowest_id : 0;
  int extra = 0;
  int* ids = nullptr;
  const int r = sort_split_seam_face_edges(block, face_id, &start, top, cu, cv, box, &extra, &ids);
  if (lowest_id) *lowest_id = start;
  for (int i = 0; ids && i < extra; ++i) new_faces->push_back(ids[i]);
  // The id array is handed over by the assembly call and released here once its ids are copied.
  delete[] ids;
  *new_count = (int)new_faces->size();
  return r;
}

}  // namespace

// Sums (u1 - u0) * (v0 + v1) over a polyline, twice the signed area between it and the u axis: a
// line from (0, 1) to (2, 3) gives 2 * 4 = 8. A counterclockwise unit square gives -2, so a
// negative loop sum means counterclockwise. The curve is only approximated, by its control polygon
// or by five samples.
int curve_2d_signed_area(gco::pcurve* pc, double* sum) {
  if (!pc || !sum || !pc->points || pc->npoints < 1) return -1;
  std::vector<double> uv;
  // The control polygon would cover the untrimmed curve and ignore weights, so trimmed and
  // rational curves are sampled at five evenly spaced parameters instead. Without a trim flag of 1
  // the range is the first to the last knot.
  if (pc->trim_flag != 0 || pc->rational == 1) {
    double t0 = pc->extents[0], t1 = pc->extents[1];
    if (pc->trim_flag != 1) {
      const int m = pcurve_knot_count(pc->degree, pc->npoints);
      if (!pc->knots || m < 1) return -1;
      t0 = pc->knots[0];
      t1 = pc->knots[m - 1];
    }
    double t[5], out[15];
    for (int k = 0; k < 5; ++k) t[k] = t0 + (t1 - t0) * k / 4.0;
    if (eval_nurbs_pcurve_points(pc, 5, t, 0, out) != 0) return -1;
    for (int k = 0; k < 5; ++k) {
      uv.push_back(out[3 * k]);
      uv.push_back(out[3 * k + 1]);
    }
  } else {
    for (int k = 0; k < pc->npoints; ++k) {
      uv.push_back(pc->origin[0] + pc->points[4 * k]);
      uv.push_back(pc->origin[1] + pc->points[4 * k + 1]);
    }
  }
  double s = 0.0;
  for (size_t i = 2; i < uv.size(); i += 2) s += (uv[i] - uv[i - 2]) * (uv[i - 1] + uv[i + 1]);
  *sum = s;
  return 0;
}

// The first vertex loop or seam-crossing domain goes to the front; failing that, the one with the
// most negative sum, that is the largest counterclockwise loop. Sums of -2, -50 and 8 choose
// domain 1. With no negative sum the order stays.
int order_face_domains(gco::face* f, int cu, int cv, const double box[4]) {
  if (!f || f->ndom < 2) return 0;
  int chosen = -1, best = -1;
  double lowest = 0.0;
  for (int d = 0; d < f->ndom && chosen < 0; ++d) {
    double sum = 0.0;
    if (loop_sum(f, d, cu, cv, box, &sum, nullptr) != PICK_NONE) {
      chosen = d;
    } else if (sum < 0.0 && (best < 0 || sum < lowest)) {
      best = d;
      lowest = sum;
    }
  }
  if (chosen < 0) chosen = best;
  if (chosen > 0) move_domain_to_front(f, chosen);
  return 0;
}

// Unlike the ordering for open surfaces, this takes the first domain with a negative sum, not the
// lowest, and stops there. The seam flag starts at 1 and drops to 0 only if domain 0 is chosen by
// its sum and none of the extent tests below sets it again.
int order_closed_face_domains(gco::face* f, int cu, int cv, int du, int dv, const double box[4],
                              int* seam) {
  if (!f || !seam) return -1;
  *seam = 1;
  // Starts inverted, low at the box maximum and high at the box minimum, so an extent that
  // received no points fails the tests below. Only domains scanned before the choice, and the
  // chosen one, contribute.
  uv_extent ext{{box[2], box[3]}, {box[0], box[1]}};
  int chosen = -1;
  bool by_sum = false;
  for (int d = 0; d < f->ndom && chosen < 0; ++d) {
    double sum = 0.0;
    if (loop_sum(f, d, cu, cv, box, &sum, &ext) != PICK_NONE) {
      chosen = d;
    } else if (sum < 0.0) {
      chosen = d;
      by_sum = true;
    }
  }
  if (chosen == 0 && by_sum) *seam = 0;
  // On a surface closed both ways a face may have no outer loop at all. An empty domain then
  // stands first for it, an existing one or a new one; the use arrays need no change, as it owns
  // no uses.
  if (chosen < 0 && cu > 0 && cv > 0) {
    for (int d = 0; d < f->ndom && chosen < 0; ++d)
      if (f->nedges[d] == 0) chosen = d;
    if (chosen < 0) {
      int32_t* ne = new (std::nothrow) int32_t[f->ndom + 1];
      if (!ne) return -1;
      ne[0] = 0;
      for (int d = 0; d < f->ndom; ++d) ne[d + 1] = f->nedges[d];
      delete[] f->nedges;
      f->nedges = ne;
      f->ndom += 1;
      chosen = 0;
    }
  }
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  const double Pu = umax - umin, Pv = vmax - vmin;
  const double mnu = ext.lo[0], mxu = ext.hi[0], mnv = ext.lo[1], mxv = ext.hi[1];
  // Codes 1 and 3 refer to the low side of the box, 2 and 3 to the high side; an extent beyond
  // such a side asks for seam processing.
  if (((du == 1 || du == 3) && umin > mnu) || ((du == 2 || du == 3) && mxu > umax) ||
      ((dv == 1 || dv == 3) && vmin > mnv) || ((dv == 2 || dv == 3) && mxv > vmax))
    *seam = 1;
  // True when the extent passes a box side by more than 0.01 both ways, or covers nearly the whole
  // period. For a box from 0 to 6.28, an extent of -0.5 to 1 qualifies, while -0.005 to 1 does
  // not.
  auto straddles = [](double mn, double mx, double lo, double hi, double P) {
    return (mn < lo - 0.01 && mx > lo + 0.01) || (mn < hi - 0.01 && mx > hi + 0.01) ||
           mx - mn > 0.9999 * P;
  };
  if (cu == 1 && straddles(mnu, mxu, umin, umax, Pu)) *seam = 1;
  if (cv == 1 && straddles(mnv, mxv, vmin, vmax, Pv)) *seam = 1;
  if (f->ndom >= 2 && chosen > 0) move_domain_to_front(f, chosen);
  return 0;
}

// Drops a vertex loop lying on a pole side when a real edge of another domain starts or ends on
// that same side, within 0.001. The index stays put after a removal, because the next domain has
// moved into its place.
int remove_pole_vertex_loops(gco::face* f, const double box[4], int du, int dv) {
  if (!f) return 0;
  int d = 0;
  while (d < f->ndom) {
    const int a = domain_start(f, d);
    if (f->nedges[d] != 1 || f->edgeptr[a] >= 0 || !usable(f->edgecurve[a])) {
      ++d;
      continue;
    }
    double p[2];
    curve_start(f->edgecurve[a], p);
    // k 0: u against the u sides (du), 1: v against the v sides (dv).
    bool removed = false;
    for (int k = 0; k < 2 && !removed; ++k) {
      const int code = k == 0 ? du : dv;
      const double lo = box[k], hi = box[k + 2];
      const bool at_pole = ((code == 1 || code == 3) && std::fabs(p[k] - lo) < 0.001) ||
                           ((code == 2 || code == 3) && std::fabs(p[k] - hi) < 0.001);
      if (!at_pole) continue;
      bool reached = false;
      int b = 0;
      for (int o = 0; o < f->ndom && !reached; ++o) {
        for (int i = b; i < b + f->nedges[o] && !reached; ++i) {
          if (o == d || f->edgeptr[i] <= 0 || !usable(f->edgecurve[i])) continue;
          double s[2], e[2];
          curve_start(f->edgecurve[i], s);
          curve_end(f->edgecurve[i], e);
          reached = std::fabs(s[k] - p[k]) < 0.001 || std::fabs(e[k] - p[k]) < 0.001;
        }
        b += f->nedges[o];
      }
      if (reached && remove_face_domain(d, f) == 0) removed = true;
    }
    if (!removed) ++d;
  }
  return 0;
}

int add_face_pole_vertex_loops(gco::face* f, int du, int dv, gco_block* block, int* top) {
  if (!f || !block) return -1;
  const int n = use_count(f);
  // With a uv curve missing on even one use, nothing is added and the result is 0.
  for (int i = 0; i < n; ++i)
    if (!f->edgecurve[i]) return 0;
  int r = 0;
  if (du != 0) r = add_pole_vertex_loops_u(du, f, block);
  if (dv != 0) r += add_pole_vertex_loops_v(dv, f, block);
  if (top && *top < block->count) *top = block->count;
  return r;
}

int split_single_edge_domains_on_seam(gco_block* block, int face_id, int* top, int cu, int cv,
                                      const double box[4]) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  const int before = use_count(f);
  if (split_single_edge_domain(block, face_id, top) != 0) return -1;
  f = face_at(block, face_id);
  if (!f) return -1;
  const int n = use_count(f);
  // No new uses means no domain was split, so the curves stay where they are.
  if (n <= before) return 0;
  const double Pu = box[2] - box[0], Pv = box[3] - box[1];
  for (int i = 0; i < n; ++i) {
    gco::pcurve* pc = f->edgecurve[i];
    if (!pc) continue;
    // After a split every curve is brought into the base period, not just the new ones. The
    // tolerance scales with the period: 6.28 gives about 3.1e-5.
    if (cu == 1) shift_pcurve_into_period(pc, box[0], box[2], 5e-6 * Pu, 1);
    if (cv == 1) shift_pcurve_into_period(pc, box[1], box[3], 5e-6 * Pv, 2);
  }
  return 0;
}

// Walks each loop and moves any curve starting one period away from the previous end, so that the
// loop becomes continuous in uv. The first use stays fixed as the reference until the final shift
// of the whole loop.
int join_face_loops_across_seam(gco::face* f, int cu, int cv, const double box[4]) {
  if (!f) return -1;
  for (int k = 0; k < 2; ++k) {
    if ((k == 0 ? cu : cv) != 1) continue;
    const double lo = box[k], hi = box[k + 2], P = hi - lo;
    int a = 0;
    for (int d = 0; d < f->ndom; a += f->nedges[d], ++d) {
      const int n = f->nedges[d];
      if (n <= 0) continue;
      for (int i = a; i < a + n; ++i)
        if (!usable(f->edgecurve[i])) return -1;
      double uv[2];
      curve_end(f->edgecurve[a], uv);
      double g = uv[k], total = 0.0;
      bool shifted = false;
      for (int i = a + 1; i < a + n; ++i) {
        gco::pcurve* pc = f->edgecurve[i];
        curve_start(pc, uv);
        const double s = uv[k];
        if (std::fabs(std::fabs(s - g) - P) < 0.001) {
          // Example: the previous end is at 6.28 and this start at 0, so the origin gains 6.28.
          // The end is read again afterwards, which lets the shift carry on to the following
          // curves. The cache is dropped because it belongs to the old position.
          pc->origin[k] += g - s;
          free_pcurve_data(&pc->cache);
          shifted = true;
        }
        curve_end(pc, uv);
        total += (uv[k] + g) / 2.0;
        g = uv[k];
      }
      curve_start(f->edgecurve[a], uv);
      // If the chained loop ends one period away from its own start, it runs round the surface and
      // no shifting can close it.
      if (std::fabs(std::fabs(uv[k] - g) - P) < 0.001) {
        progress_error("Error - disconnected face edges\n");
        return -1;
      }
      if (shifted) {
        const double m = total / n;
        // Moves the whole loop by one period when m lies outside the box: with a box from 0 to
        // 6.28 and m = -1.2 the shift is +6.28. All curves move together, so the joins made above
        // survive.
        const double by = lo > m ? P : (hi < m ? -P : 0.0);
        if (by != 0.0)
          for (int i = a; i < a + n; ++i) {
            f->edgecurve[i]->origin[k] += by;
            free_pcurve_data(&f->edgecurve[i]->cache);
          }
      }
    }
  }
  return 0;
}

int create_face_uv_edges(gco_block* block, int face_id, int* lowest_id, int* top,
                         int* new_count, std::vector<int>* new_faces) {
  if (new_count) *new_count = 0;
  if (new_faces) new_faces->clear();
  if (!block || !top || !new_count || !new_faces) return -1;
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  const int surf = f->surfid;
  int cu = 0, cv = 0, du = 0, dv = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  if (check_surface_closed(block, surf, &cu, &cv, box) != 0) return -1;
  get_surface_range(block, surf, &du, &dv, box);
  if (*top < block->count) *top = block->count;

  double area = 0.0;
  int status = face_uv_loop_area(block, face_id, &area);
  bool reversed = false;
  // The orientation is turned only for the work below, and the flag remembers to turn it back
  // before the results are handed over.
  if (status == 0 && area > 0.0) {
    if (reverse_face_in_slot(block, face_id) != 0) return -1;
    reversed = true;
  }
  f = face_at(block, face_id);
  if (!f) return -1;

  if (cu == 0 && cv == 0) {
    bool pole_ran = false;
    int r = 0;
    if (status == 0) {
      if (du != 0 || dv != 0) {
        r = add_face_pole_vertex_loops(f, du, dv, block, top);
        pole_ran = true;
      }
      if (split_single_edge_domain(block, face_id, top) == -1) status = -1;
    }
    if (reversed) reverse_face_in_slot(block, face_id);
    // A failed split still goes on to the domain ordering if the pole loops were added; its status
    // is returned at the end.
    if (status != 0 && !(pole_ran && r == 0)) return status;
    f = face_at(block, face_id);
    if (!f) return -1;
    if (f->ndom > 1 && use_count(f) > 0) {
      if (f->edgecurve[0]) {
        order_face_domains(f, cu, cv, box);
      } else {
        // The curves are needed only to choose the order, so they are built, used and freed again,
        // leaving the face without uv curves as it came.
        const int rs = regen_face_uv_data(block, face_id);
        if (rs != 0) return rs;
        f = face_at(block, face_id);
        if (!f) return -1;
        order_face_domains(f, cu, cv, box);
        free_face_uv_curves(f);
      }
    }
    return status;
  }

  bool built = false;
  if (use_count(f) > 0 && !f->edgecurve[0]) {
    if (regen_face_uv_data(block, face_id) != 0) {
      progress_error("Error in creating 2D edges for face %d\n", face_id);
      if (reversed) reverse_face_in_slot(block, face_id);
      return -1;
    }
    built = true;
    f = face_at(block, face_id);
    if (!f) return -1;
  }
  // A face whose area could not be had goes the way of a seam flag of 1 (without the
  // seam processing), so that curves built here are freed again.
  int seam = 1;
  if (status == 0) {
    align_face_uv_loops(f, block);
    if (order_closed_face_domains(f, cu, cv, du, dv, box, &seam) != 0) status = -1;
  }
  // No loop touches a seam, so the face stays whole. Curves built above are kept on this path.
  if (status == 0 && seam == 0) {
    if (split_single_edge_domain(block, face_id, top) == -1) status = -1;
    if (reversed) reverse_face_in_slot(block, face_id);
    return status;
  }
  f = face_at(block, face_id);
  if (!f) return -1;
  // Superfluous pole loops go before new ones are added, and both steps come before the seam cuts,
  // which work on the resulting set of loops.
  remove_pole_vertex_loops(f, box, du, dv);
  if (status == 0 && (du != 0 || dv != 0)) status = add_face_pole_vertex_loops(f, du, dv, block, top);
  if (status == 0 && (cu == 1 || cv == 1)) {
    if (run_options.dev_debug == 1) progress_info("Process face %d\n", face_id);
    // The v cuts and the single-edge split run even if the u cuts fail, but the assembly needs all
    // of them to have succeeded.
    if (cu == 1 && split_face_seam_edges(block, face_id, top, 1, box) == -1) status = -1;
    if (cv == 1 && split_face_seam_edges(block, face_id, top, 2, box) == -1) status = -1;
    if (split_single_edge_domains_on_seam(block, face_id, top, cu, cv, box) == -1) {
      status = -1;
    } else if (status == 0) {
      if (assemble_seam_split_faces(block, face_id, lowest_id, top, cu, cv, box, new_count,
                                    new_faces) == -1) {
        status = -1;
      } else {
        f = face_at(block, face_id);
        if (!f || join_face_loops_across_seam(f, cu, cv, box) == -1) status = -1;
      }
    }
  } else {
    if (split_single_edge_domain(block, face_id, top) == -1) status = -1;
  }
  if (*top < block->count) *top = block->count;
  f = face_at(block, face_id);
  if (built && f) free_face_uv_curves(f);
  // The new faces were cut from the turned face and share its orientation, so they are turned back
  // with it.
  if (reversed) {
    reverse_face_in_slot(block, face_id);
    for (int id : *new_faces) reverse_face_in_slot(block, id);
  }
  return status;
}
