/*
 * Turns the edge uses of a face into closed loops of curves in the surface's parameter plane. One
 * curve is made for each use, the curves are moved along the closed directions until they join,
 * the outer loop is put first, and sides where the surface collapses to a point get uses of their
 * own, as the kernel's surface class demands. Every step works in place on the face's parallel use
 * arrays and on the shared slot array, so the order matters: curves, joins, loop order, poles,
 * surface extension. The remaining functions turn a sphere's poles, measure the angle between two
 * faces, or cut a torus B-spline down to its face and run the whole sequence again.
 */
#include "parasolid/reader/face_definition_rd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/face_2d_edges.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/face_loops.h"
#include "brep/faces/face_uv_ops.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/srev_recognition.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_recognition.h"
#include "geometry/surfaces/surface_trim.h"
#include "geometry/surfaces/uv_lines.h"
#include "geometry/transforms/transform_curves_surfaces.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/curve_utils.h"
#include "gco/records/cylinder.h"
#include "gco/records/torus.h"
#include "gco/records/edge.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/surface_dump.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "brep/prep/read_solid_validation.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/pcurve_edges_rd.h"
#include "parasolid/reader/pole_curves.h"
#include "parasolid/reader/reader_slots.h"
#include "parasolid/reader/surfaces_rd.h"

// Values above 0 make rd_face_definition print the face at three stages; -1 keeps it quiet.
int face_definition_trace = -1;


namespace {

// These are compared with the surface_class argument, not with the GCO type in the slot: a sphere
// may well be held as a B-spline surface, and make_face_edge_pcurves tests both.
constexpr int CLASS_SPHERE = 4004;
constexpr int CLASS_TORUS = 4005;
constexpr int CLASS_BLEND = 4007;

// Gives 0 for a negative id or an empty slot, but has no upper bound to test against, so the id
// must lie inside the slot array.
int slot_type(const gco_slot* slots, int id) {
  return id >= 0 && slots[id].header && slots[id].record ? slots[id].header->type : 0;
}

gco::face* face_at(gco_slot* slots, int id) {
  return slot_type(slots, id) == GCO_FACE ? static_cast<gco::face*>(slots[id].record) : nullptr;
}

// First index of each loop's uses.
std::vector<int> loop_starts(const gco::face* f) {
  // The result has ndom + 1 entries, the last being the total: nedges {4, 1} gives {0, 4, 5}, so
  // loop l always covers st[l] .. st[l + 1] - 1. It is out of date as soon as a loop or use is
  // added or removed.
  std::vector<int> s;
  int k = 0;
  for (int l = 0; l < f->ndom; ++l) {
    s.push_back(k);
    k += f->nedges[l];
  }
  s.push_back(k);
  return s;
}

// uv points of a curve at normalised t (origin included).
bool uv_at(gco::pcurve* pc, double t, double uv[2]) {
  // The evaluator writes three coordinates per point even for a curve in uv, hence the larger
  // buffer.
  double out[3];
  if (!pc || eval_pcurve_points(pc, 1, &t, 1, out) != 0) return false;
  uv[0] = out[0];
  uv[1] = out[1];
  return true;
}

// Moves the curve by its origin alone and leaves the control points as they are. The cached data
// is dropped because it belongs to the old position.
void shift_curve(gco::pcurve* pc, int k, double d) {
  if (!pc || d == 0.0) return;
  pc->origin[k] += d;
  free_pcurve_data(&pc->cache);
}

// Control point i (negative: from the end) of a curve in uv, origin included.
double control_coord(const gco::pcurve* pc, int i, int k) {
  // With 5 points, i = -2 means point 3, the last but one. The clamp makes a curve with too few
  // points answer with its nearest end point.
  const int j = i < 0 ? pc->npoints + i : i;
  return pc->points[4 * std::clamp(j, 0, pc->npoints - 1) + k] + pc->origin[k];
}

// The face's use arrays as vectors, and back.
struct use_lists {
  // ned has one entry per loop; ep, dir and cv run in parallel with one entry per use. An ep above
  // 0 is an edge slot, below 0 the negated slot of a lone vertex, and 0 a line along a collapsed
  // side that has no edge.
  std::vector<int> ned, ep, dir;
  std::vector<gco::pcurve*> cv;
};

// Only the curve pointers are copied, so the curves still belong to the face while a new list is
// put together.
use_lists take_uses(const gco::face* f) {
  use_lists u;
  const int n = face_edge_use_count(f);
  u.ned.assign(f->nedges, f->nedges + f->ndom);
  for (int i = 0; i < n; ++i) {
    u.ep.push_back(f->edgeptr[i]);
    u.dir.push_back(f->direction[i]);
    u.cv.push_back(f->edgecurve[i]);
  }
  return u;
}

// All four arrays are allocated before an old one is released, so a failure leaves the face as it
// was. The old arrays are deleted but not their curves: a curve left out of u has to be freed by
// the caller.
int put_uses(gco::face* f, const use_lists& u) {
  const size_t n = std::max<size_t>(u.ep.size(), 1), l = std::max<size_t>(u.ned.size(), 1);
  auto* ned = new (std::nothrow) int32_t[l]();
  auto* ep = new (std::nothrow) int32_t[n]();
  auto* dir = new (std::nothrow) int32_t[n]();
  auto* cv = new (std::nothrow) gco::pcurve*[n]();
  if (!ned || !ep || !dir || !cv) {
    delete[] ned;
    delete[] ep;
    delete[] dir;
    delete[] cv;
    return -1;
  }
  for (size_t i = 0; i < u.ned.size(); ++i) ned[i] = u.ned[i];
  for (size_t i = 0; i < u.ep.size(); ++i) {
    ep[i] = u.ep[i];
    dir[i] = u.dir[i];
    cv[i] = u.cv[i];
  }
  delete[] f->nedges;
  delete[] f->edgeptr;
  delete[] f->direction;
  delete[] f->edgecurve;
  f->nedges = ned;
  f->edgeptr = ep;
  f->direction = dir;
  f->edgecurve = cv;
  f->ndom = static_cast<int32_t>(u.ned.size());
  return 0;
}

// Turns a base tolerance into model units: 0.01 with a factor of 25.4 becomes about 0.0004. A
// factor of 0 or less, or of 1000 and more, leaves the base unchanged.
double unit_tolerance(double base) {
  const double uf = run_options.units_factor;
  return uf > 0 && uf < 1000 ? base / uf : base;
}

// A junction at a pole whose jump along it came out half a period: it could as well have
// gone the other way.
struct pole_tie {
  // Index into the face's use arrays of the use that starts after the jump; jump is its start
  // minus the end of the use before it.
  int use;
  double jump;
};

// The collapsed sides across direction k: at lo and hi of the other parameter.
struct pole_sides {
  double lo, hi;
  bool lo_c, hi_c;
  // The 0.01 is an absolute distance in the parameter, not a share of the range.
  bool at(double x) const {
    return (lo_c && std::fabs(x - lo) < 0.01) || (hi_c && std::fabs(x - hi) < 0.01);
  }
};

// Turns the half-period pole jumps of loop [a, a + n) the other way, as many as its closing
// junction (off a pole) is whole periods apart, when that is two or more: no loop turns more
// than once round, and at a half period the side rule's way is no nearer than the other.
void close_by_pole_ties(gco::face* f, int a, int n, int k, double P, double tol,
                        const std::vector<pole_tie>& ties, const pole_sides& poles) {
  double fs[2], le[2];
  if (ties.empty() || !uv_at(f->edgecurve[a], 0.0, fs) || !uv_at(f->edgecurve[a + n - 1], 1.0, le))
    return;
  const int o = 1 - k;
  // When the loop closes on a pole, a gap there is allowed and says nothing about the turns.
  if (poles.at(fs[o]) && poles.at(le[o])) return;
  // For P = 6.28, a loop that starts at 12.57 and ends at 0 has c = 12.57 and q = 2. Two ties with
  // a jump of -3.14 are then turned to +3.14, which lifts the end by 12.57 and closes the loop.
  const double c = fs[k] - le[k];
  const long q = std::lround(c / P);
  if (std::labs(q) < 2 || std::fabs(c - static_cast<double>(q) * P) > tol) return;
  const double s = q > 0 ? 1.0 : -1.0;
  std::vector<int> turn;
  for (const pole_tie& t : ties)
    if (t.jump * s < 0 && static_cast<long>(turn.size()) < std::labs(q)) turn.push_back(t.use);
  // It is all or nothing: turning fewer ties than needed would still leave the loop open.
  if (static_cast<long>(turn.size()) < std::labs(q)) return;
  // Each shift runs from the tie to the end of the loop, so the junctions behind it stay joined.
  // The first use is never a tie, so the loop's start stays where it is.
  for (int u : turn)
    for (int i = u; i < a + n; ++i) shift_curve(f->edgecurve[i], k, s * P);
}

// One direction k of the joining step of align_face_pcurves.
void join_direction(gco::face* f, int k, double P, double tol, int dflag, const double* box) {
  // k is the direction being joined and o the other one. The box is laid out as u low, v low, u
  // high, v high, so box[o] and box[o + 2] are the two sides that may collapse; dflag 1 means the
  // low one, 2 the high one and 3 both.
  const int o = 1 - k;
  const double lo = box[o], hi = box[o + 2];
  const bool lo_c = dflag == 1 || dflag == 3, hi_c = dflag == 2 || dflag == 3;
  const pole_sides poles{lo, hi, lo_c, hi_c};
  const std::vector<int> st = loop_starts(f);
  for (int l = 0; l < f->ndom; ++l) {
    const int a = st[l], n = f->nedges[l];
    if (n < 2 || f->edgeptr[a] <= 0) continue;
    std::vector<pole_tie> ties;
    // The first use is compared with the end of the last one, and each later use with its
    // predecessor in the place that one has just been given.
    int prev = a + n - 1;
    for (int j = 0; j < n; ++j) {
      const int cur = a + j;
      gco::pcurve *pp = f->edgecurve[prev], *pc = f->edgecurve[cur];
      double pe[2], cs[2];
      if (!uv_at(pp, 1.0, pe) || !uv_at(pc, 0.0, cs)) {
        // A use without a curve is passed over, so the next one is compared with the last use that
        // had one.
        if (pc) prev = cur;
        continue;
      }
      const double d = pe[k] - cs[k], w = std::fabs(d);
      // m is the nearest count of whole periods, at least 1. For w = 1.98 P the added tenth gives
      // 2.08, cut to 2, where a plain division would give 1. With w = 0 the test below compares P
      // with tol and leaves the curve alone.
      const int m = w > 1.5 * P ? static_cast<int>((w + 0.1 * P) / P) : 1;
      const bool real = f->edgeptr[prev] > 0 && f->edgeptr[cur] > 0;
      if (std::fabs(w - m * P) < tol) {
        // The shift is the measured gap d and not m * P, so the two ends meet exactly.
        shift_curve(pc, k, d);
        // On a collapsed side a gap of a whole period can be genuine, the boundary running once
        // along that side. The join is kept only if the curve goes on in the direction belonging
        // to the side, judged by the control points next to the junction: upwards at the low side,
        // downwards at the high side. Otherwise the shift is taken back.
        if (real && lo_c && std::fabs(pe[o] - lo) < 0.01 && std::fabs(cs[o] - lo) < 0.01) {
          if (!(control_coord(pc, 1, k) > control_coord(pp, -2, k))) shift_curve(pc, k, -d);
        } else if (real && hi_c && std::fabs(pe[o] - hi) < 0.01 && std::fabs(cs[o] - hi) < 0.01) {
          if (!(control_coord(pc, 1, k) < control_coord(pp, -2, k))) shift_curve(pc, k, -d);
        }
      } else if (w > P && dflag != 0 && real) {
        // Here the gap exceeds a period without being a multiple of one. The shift leaves less
        // than one period, with the sign the side calls for: at the low side d = 1.5 P moves the
        // curve by 2 P and d = -1.5 P by -P, and both times it starts 0.5 P above the previous
        // end.
        double move = 0.0;
        if (lo_c && std::fabs(pe[o] - lo) < 0.01)
          move = d > 0 ? static_cast<int>(d / P + 1) * P : -static_cast<int>(-d / P) * P;
        else if (hi_c && std::fabs(pe[o] - hi) < 0.01)
          move = d < 0 ? -static_cast<int>(-d / P + 1) * P : static_cast<int>(d / P) * P;
        shift_curve(pc, k, move);
      }
      // The start is evaluated again because the shifts above may have moved it. A remaining jump
      // of half a period is ambiguous and is noted for close_by_pole_ties.
      double cn[2];
      if (real && j > 0 && poles.at(pe[o]) && poles.at(cs[o]) && uv_at(pc, 0.0, cn) &&
          std::fabs(std::fabs(cn[k] - pe[k]) - 0.5 * P) < tol)
        ties.push_back({cur, cn[k] - pe[k]});
      prev = cur;
    }
    close_by_pole_ties(f, a, n, k, P, tol, ties, poles);
  }
}

// The placement step of align_face_pcurves in direction k.
void place_direction(gco::face* f, int k, double p, const double* box) {
  // The margin of a thousandth of a period makes a point on the border count as neither inside nor
  // outside, so a curve running along a seam does not decide by itself.
  const double g = 0.001 * p, lo = box[k], hi = box[k + 2];
  const std::vector<int> st = loop_starts(f);
  for (int l = 0; l < f->ndom; ++l) {
    const int a = st[l], n = f->nedges[l];
    if (n < 1 || f->edgeptr[a] < 0) continue;
    int cls = 0;
    for (int i = a; i < a + n; ++i) {
      if (f->edgeptr[i] <= 0 || !f->edgecurve[i]) continue;
      double s[2], e[2], m[2];
      if (!uv_at(f->edgecurve[i], 0.0, s) || !uv_at(f->edgecurve[i], 1.0, e) ||
          !uv_at(f->edgecurve[i], 0.5, m))
        continue;
      // Start, end and middle are tested because a curve can begin and end on the border and still
      // bulge across it. In a range of 0 to 6.28, samples at 6.28, 12.57 and 9.42 put the loop
      // above the range, and it moves down by one period.
      const double v3[3] = {s[k], e[k], m[k]};
      for (double v : v3)
        if (v > lo + g && v < hi - g) return;  // a loop inside ends the placement
      cls = 0;
      for (double v : v3) {
        if (v > hi + g) { cls = 1; break; }
        if (v < lo - g) { cls = -1; break; }
      }
    }
    if (cls == 0) continue;
    // The loop moves as a whole, lines without an edge included, so its junctions stay joined.
    // Uses of lone vertices keep their place.
    for (int i = a; i < a + n; ++i)
      if (f->edgeptr[i] >= 0) shift_curve(f->edgecurve[i], k, cls > 0 ? -p : p);
  }
}

double loop_area(const gco::face* f, int a, int n, bool* ok) {
  double sum = 0.0;
  *ok = true;
  // A curve whose area cannot be found clears *ok but does not stop the sum; a use without a curve
  // adds nothing.
  for (int i = a; i < a + n; ++i) {
    gco::pcurve* pc = f->edgecurve[i];
    if (!pc) continue;
    double s = 0.0;
    const int r = pc->rational > 0 ? pcurve_uv_area(pc, &s) : curve_2d_signed_area(pc, &s);
    if (r != 0) *ok = false;
    sum += s;
  }
  return sum;
}

// Gives the slot of the new vertex and advances *top. The vertex belongs to the slot array only
// once put_read_slot has taken it, so until then a failure has to free it here.
int new_apex_vertex(gco_slot* slots, int capacity, int* top, int solid, const double p[3]) {
  if (*top + 1 > capacity) return report_slot_overflow(capacity, *top + 1);
  gco::vertex* v = create_vertex(2300, p, solid, 0, nullptr);
  if (!v) return -1;
  v->ncurves = 0;
  if (put_read_slot(slots, *top, GCO_VERTEX, 'g', 0, v)) {
    free_vertex(&v);
    return -1;
  }
  return (*top)++;
}

}  // namespace

void print_face_definition(const gco::face* f) {
  if (!f) return;
  progress_info("face->solid  %d\n", f->solid);
  progress_info("face->surfid %d\n", f->surfid);
  progress_info("face->ndom   %d\n", f->ndom);
  // k counts uses through all the loops, since the use arrays are flat and nedges alone divides
  // them.
  int k = 0;
  for (int l = 0; l < f->ndom; ++l) {
    progress_info("domain %d\n", l);
    progress_info("   face->nedges[%d] %d\n", l, f->nedges[l]);
    for (int j = 0; j < f->nedges[l]; ++j, ++k) {
      progress_info("   edge   %d\n", j);
      progress_info("     edgeptr %d, direction %d\n", f->edgeptr[k], f->direction[k]);
      const gco::pcurve* pc = f->edgecurve[k];
      if (f->edgeptr[k] <= 0 || !pc) continue;
      progress_info("     edgecurve degree %d\n", pc->degree);
      progress_info("     edgecurve npts %d\n", pc->npoints);
      progress_info("      origin %f %f %f\n", pc->origin[0], pc->origin[1], pc->origin[2]);
      for (int i = 0; pc->points && i < pc->npoints; ++i) {
        const double* q = pc->points + 4 * i;
        if (pc->rational > 0)
          progress_info("      %d   %f %f %f\n", i, q[0], q[1], q[3]);
        else
          progress_info("      %d   %f %f\n", i, q[0], q[1]);
      }
      // The knot vector holds npoints + degree - 1 values, for example 6 for a cubic with 4
      // points.
      for (int i = 0; pc->knots && i < pc->npoints + pc->degree - 1; ++i)
        progress_info("      knot %d  %f \n", i, pc->knots[i]);
      if (pc->trim_flag == 1) progress_info("      trim params %f %f\n", pc->extents[0], pc->extents[1]);
    }
  }
}

// Makes the curve of each edge use in uv, with a second method by surface class if the first one
// fails, and then handles the lone vertices. The first use that cannot be given a curve ends the
// work with -1, and the uses before it keep their new curves.
int make_face_edge_pcurves(gco_slot* slots, int face_id, int surface_class) {
  gco::face* f = face_at(slots, face_id);
  if (!f) return -1;
  const int surf = f->surfid;
  const double t = unit_tolerance(0.01);
  const int n = face_edge_use_count(f);
  // The reader's top is not passed in, so the block's size is taken from the highest slot the face
  // refers to.
  int top_id = std::max(face_id, surf);
  for (int i = 0; i < n; ++i) top_id = std::max(top_id, std::abs(f->edgeptr[i]));
  gco_block blk = fixed_block_view(slots, top_id + 1, top_id + 1);
  int du = 0, dv = 0;
  double box[4] = {0, 0, 0, 0};
  get_surface_range(&blk, surf, &du, &dv, box);
  const int stype = slot_type(slots, surf);
  for (int i = 0; i < n; ++i) {
    const int e = f->edgeptr[i];
    if (e <= 0) continue;
    if (slot_type(slots, e) != GCO_EDGE) {
      report_ps_error2("Error in generation of face edge curve for edge %d of face id %d\n", i + 1,
                       slots[face_id].id);
      return -1;
    }
    const int curve = static_cast<gco::edge*>(slots[e].record)->curvid;
    // The edge's curve can lie in a higher slot than the face, surface and edges, so the view is
    // widened for each use before the curve is looked up.
    blk.count = blk.capacity = std::max(top_id, curve) + 1;
    const int ctype = slot_type(slots, curve);
    if (ps_read_tracing())
      progress_read("      surftype = %d, curveid = %d, curvetype  = %d\n", surface_class, curve, ctype);
    double ends[6];
    gco::pcurve* pc = nullptr;
    int r;
    if (surface_class == CLASS_BLEND && ctype == GCO_PCURVE)
      r = pcurve_edge_uv_curve(slots, surf, curve, f->direction[i], ends, &pc);
    else
      r = create_edge_curve_uv_alt(&blk, surf, curve, f->direction[i], ends, &pc);
    if (r != 0) {
      if (pc) free_pcurve(&pc);
      pc = nullptr;
      if (surface_class == CLASS_SPHERE && stype == GCO_PSURFACE) {
        // A sphere held as a B-spline surface gets its poles fitted first, and the curve is then
        // tried again on the changed surface. Only B-spline edge curves can take this way.
        r = fit_sphere_psurface_poles(static_cast<gco::psurface*>(slots[surf].record));
        if (r == 0) {
          if (ctype == GCO_PCURVE) {
            r = pcurve_edge_uv_curve(slots, surf, curve, f->direction[i], ends, &pc);
          } else {
            progress_error("Error - PS surftype = %d, gco surftype = PSURF, but curve type %d\n",
                           CLASS_SPHERE, ctype);
            r = -1;
          }
        }
      } else if (surface_class == CLASS_BLEND) {
        r = -1;
      } else if (du != 0 || dv != 0) {
        r = ctype == GCO_PCURVE
                ? pcurve_edge_uv_curve(slots, surf, curve, f->direction[i], ends, &pc)
                : fix_edge_curve_ends_uv(&blk, surf, curve, f->direction[i], t, 5e-5, ends, &pc);
      } else {
        r = -1;
      }
    }
    if (r != 0 || !pc) {
      if (pc) free_pcurve(&pc);
      progress_read("curve %d surface %d\n", curve, surf);
      dump_curve_entity(slots, curve);
      dump_surface_entity(&blk, surf);
      report_ps_error2("Error in generation of face edge curve for edge %d of face id %d\n", i + 1,
                       slots[face_id].id);
      return -1;
    }
    // The old curve is released only now that its replacement exists.
    if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
    f->edgecurve[i] = pc;
  }
  // Lone vertices.
  for (int l = 0; l < f->ndom;) {
    // The starts are worked out anew on every pass because remove_face_domain changes the loops.
    // After a removal l stays the same, as the next loop has moved into its place.
    const std::vector<int> st = loop_starts(f);
    bool removed = false;
    for (int i = st[l]; i < st[l + 1]; ++i) {
      if (f->edgeptr[i] >= 0) continue;
      const int r = make_vertex_loop_pcurve(slots, f, i);
      if (r >= 0) continue;
      // A result of -2 on a loop made of this one vertex drops the loop and goes on; any other
      // negative result fails the face.
      if (r == -2 && f->nedges[l] == 1) {
        if (remove_face_domain(l, f) != 0) {
          report_ps_error("Error in identification of loop vertex edge for surface id %d\n", surf);
          report_ps_error2("Error in generation of vertex loop edge curve for edge %d of face id %d\n",
                           i + 1, slots[face_id].id);
          return -1;
        }
        removed = true;
        break;
      }
      report_ps_error2("Error in generation of vertex loop edge curve for edge %d of face id %d\n",
                       i + 1, slots[face_id].id);
      return -1;
    }
    if (!removed) ++l;
  }
  return 0;
}

// Has work to do only on a surface closed in u or v, where one point has several parameters a
// period apart. It returns 0 in every case, also when the closure test fails, and the curves are
// then left as they were.
int align_face_pcurves(gco::face* f, gco_slot* slots) {
  if (!f || f->ndom < 1) return 0;
  const int s = f->surfid;
  gco_block blk = fixed_block_view(slots, s + 1, s + 1);
  int cu = 0, cv = 0, du = 0, dv = 0;
  double box[4] = {0, 0, 0, 0}, rbox[4];
  if (check_surface_closed(&blk, s, &cu, &cv, box) != 0) return 0;
  if (cu != 1 && cv != 1) return 0;
  get_surface_range(&blk, s, &du, &dv, rbox);
  const double pu = box[2] - box[0], pv = box[3] - box[1];
  // Joining is generous, a tenth of the period: for 6.28 a gap between about 5.65 and 6.91 counts
  // as one period.
  const double tu = pu < 1e-4 ? 1e-5 : 0.1 * pu, tv = pv < 1e-4 ? 1e-5 : 0.1 * pv;
  // join_direction divides by the period, so it is kept above zero.
  const double Pu = std::max(pu, 1e-9), Pv = std::max(pv, 1e-9);
  // The flags are crossed on purpose: a jump in u is free only where a side of constant v
  // collapses, so joining in u takes dv and joining in v takes du.
  if (cu == 1) join_direction(f, 0, Pu, tu, dv, box);
  if (cv == 1) join_direction(f, 1, Pv, tv, du, box);
  // Placement comes after all joins because it moves complete loops and relies on their being in
  // one piece.
  if (cu == 1) place_direction(f, 0, pu, box);
  if (cv == 1) place_direction(f, 1, pv, box);
  return 0;
}

int put_outer_loop_first(gco::face* f) {
  if (!f || f->ndom < 2) return 0;
  const std::vector<int> st = loop_starts(f);
  int chosen = -1;
  double best = 0.0;
  for (int l = 0; l < f->ndom; ++l) {
    const int a = st[l], n = f->nedges[l];
    if (n < 1 || f->edgeptr[a] <= 0) continue;
    bool ok = true;
    const double sum = loop_area(f, a, n, &ok);
    double gap = 0.0;
    for (int j = 0; j < n; ++j) {
      double e[2], s[2];
      if (uv_at(f->edgecurve[a + j], 1.0, e) && uv_at(f->edgecurve[a + (j + 1) % n], 0.0, s))
        gap = std::max(gap, std::fabs(e[0] - s[0]) + std::fabs(e[1] - s[1]));
    }
    // The outer loop is the one with the most negative area. Areas of 2, -30 and 1 pick loop 1 and
    // give the order 1, 0, 2. Until a negative one turns up, the first loop with open ends, such
    // as one running round a closed surface, is the candidate.
    if (ok && sum < best) {
      chosen = l;
      best = sum;
    } else if (chosen < 0 && gap > 0.01) {
      chosen = l;
    }
  }
  // 0 means the loop is already in front, -1 that none was found.
  if (chosen <= 0) return 0;
  use_lists u = take_uses(f), w;
  w.ned.push_back(u.ned[chosen]);
  for (int i = st[chosen]; i < st[chosen + 1]; ++i) {
    w.ep.push_back(u.ep[i]);
    w.dir.push_back(u.dir[i]);
    w.cv.push_back(u.cv[i]);
  }
  for (int l = 0; l < f->ndom; ++l) {
    if (l == chosen) continue;
    w.ned.push_back(u.ned[l]);
    for (int i = st[l]; i < st[l + 1]; ++i) {
      w.ep.push_back(u.ep[i]);
      w.dir.push_back(u.dir[i]);
      w.cv.push_back(u.cv[i]);
    }
  }
  put_uses(f, w);
  return 0;
}

// Adds a one-vertex loop for each end in u at which the torus closes to a point and which the face
// reaches. Collapsed sides in v are reported as an error.
int add_torus_apex_loops(gco::face* f, gco_slot* slots, int capacity, int* top) {
  const int s = f->surfid;
  gco_block blk = fixed_block_view(slots, std::max(*top, s + 1), capacity);
  int du = 0, dv = 0, cu = 0, cv = 0;
  double box[4] = {0, 0, 0, 0}, cbox[4];
  get_surface_range(&blk, s, &du, &dv, box);
  if (du == 0 && dv == 0) return 0;
  if (dv != 0) return report_ps_error("Error in processing for torus bounds - inconsistency for surface id %d\n", s);
  if (check_surface_closed(&blk, s, &cu, &cv, cbox) != 0) return -1;
  int state = 0;
  if (add_pole_segments(f, box, du, cv, &state) != 0) return -1;
  // The new pole segments change which ends meet, so the loops are joined again before they are
  // measured below.
  if (state > 0) align_face_pcurves(f, slots);
  if (state == 2) return 0;
  if (cu != 1 && cv != 1) return 0;
  const std::vector<int> st = loop_starts(f);
  const double pv = box[3] - box[1];
  bool vertex_loop = false, noted = false;
  double umin_seen = 0, umax_seen = 0;
  int s_min = 0, s_max = 0;
  for (int l = 0; l < f->ndom; ++l) {
    const int a = st[l], n = f->nedges[l];
    if (n < 1) continue;
    if (f->edgeptr[a] < 0) {
      vertex_loop = true;
      continue;
    }
    double p0[2], p1[2];
    if (!uv_at(f->edgecurve[a], 0.0, p0) || !uv_at(f->edgecurve[a + n - 1], 1.0, p1)) continue;
    const double dvv = p1[1] - p0[1];
    // Only loops that go once round in v matter here, as they cut the face off from one end in u.
    // The lowest and the highest of them are kept with their direction.
    if (std::fabs(std::fabs(dvv) - pv) > 1e-5) continue;
    const int sign = dvv > 0 ? 1 : -1;
    if (!noted || p0[0] < umin_seen) { umin_seen = p0[0]; s_min = sign; }
    if (!noted || p0[0] > umax_seen) { umax_seen = p0[0]; s_max = sign; }
    noted = true;
  }
  // A lone vertex already stands for the apex, so no second one is added.
  if (vertex_loop) return 0;
  bool want_min = false, want_max = false;
  if (noted) {
    // The face lies to the left of its loops. If the loop with the smallest u runs up in v, the
    // face is on its low side and reaches box[0]; if the one with the largest u runs down, the
    // face reaches box[2]. A single loop at u = 1 running up therefore asks for the low apex only.
    want_min = s_min == 1;
    want_max = s_max <= 0;
    if (want_min && want_max && du == 1)
      return report_ps_error("Error 2 in processing torus edges - inconsistency for surface id %d\n", s);
    if (!want_min && !want_max) return 0;
  } else {
    if (state > 0) return 0;
    bool ok = true;
    double sum = 0.0;
    // With no loop going round, loop 0 decides, since put_outer_loop_first has run before. A
    // negative area means it bounds the face by itself; otherwise the face takes in both ends and
    // both have to be collapsed.
    for (int i = 0; i < f->nedges[0]; ++i) {
      double a = 0.0;
      if (f->edgecurve[i] && pcurve_uv_area(f->edgecurve[i], &a) != 0) ok = false;
      sum += a;
    }
    if (ok && sum < 0) return 0;
    if (du != 3) return report_ps_error("Error 1 in processing torus edges - inconsistency for surface id %d\n", s);
    want_min = want_max = true;
  }
  use_lists u = take_uses(f), w;
  auto add_apex = [&](double uu, double v_from, double v_to, const char* msg) {
    const double uv[2] = {uu, box[1]};
    double p[3];
    // An earlier apex may have advanced *top, so the view's count is brought up to date before
    // each evaluation.
    blk.count = std::max(*top, s + 1);
    if (eval_surface_points(&blk, s, 1, uv, p) != 0) return report_ps_error(msg, s);
    gco::pcurve* line = nullptr;
    create_uv_line(uu, v_from, uu, v_to, &line);
    if (!line) return -1;
    const int vid = new_apex_vertex(slots, capacity, top, f->solid, p);
    if (vid < 0) {
      free_pcurve(&line);
      return -1;
    }
    // The loop is one use: the negated vertex slot, with a line over the full v range that is a
    // single point in space.
    w.ned.push_back(1);
    w.ep.push_back(-vid);
    w.dir.push_back(1);
    w.cv.push_back(line);
    return 0;
  };
  auto undo = [&]() {
    for (auto* c : w.cv) free_pcurve(&c);
    return -1;
  };
  // The line runs up at the high end and down at the low end, which keeps the face to the left of
  // both. Apex loops go ahead of the face's own.
  if (want_max && add_apex(box[2], box[1], box[3], "Error 1 in evaluation of suface with gco id %d\n")) return undo();
  if (want_min && add_apex(box[0], box[3], box[1], "Error 2 in evaluation of suface with gco id %d\n")) return undo();
  w.ned.insert(w.ned.end(), u.ned.begin(), u.ned.end());
  w.ep.insert(w.ep.end(), u.ep.begin(), u.ep.end());
  w.dir.insert(w.dir.end(), u.dir.begin(), u.dir.end());
  w.cv.insert(w.cv.end(), u.cv.begin(), u.cv.end());
  if (put_uses(f, w) != 0) return undo();
  return 0;
}

int add_bsurface_seam_uses(gco::face* f, gco_slot* slots) {
  if (slot_type(slots, f->surfid) != GCO_PSURFACE) return 0;
  auto* ps = static_cast<gco::psurface*>(slots[f->surfid].record);
  int du = 0, dv = 0;
  double box[4] = {0, 0, 0, 0};
  psurface_degenerate_ends(ps, &du, &dv, box);
  if (du == 0 && dv == 0) return 0;
  // Across the side the ends must agree to 1e-4, while along it a gap counts only above 0.001, so
  // rounding noise does not produce a line.
  auto on = [](double x, double side) { return std::fabs(x - side) <= 1e-4; };
  const use_lists u = take_uses(f);
  use_lists w;
  int a = 0;
  bool added = false;
  for (int l = 0; l < f->ndom; ++l) {
    const int n = u.ned[l];
    int count = n;
    for (int j = 0; j < n; ++j) {
      // For j = 0 this is the last use of the loop, so a gap at the closing junction is filled by
      // a line at the loop's front.
      const int cur = a + j, prev = a + (j + n - 1) % n;
      double pe[2], cs[2];
      if (n > 0 && uv_at(u.cv[prev], 1.0, pe) && uv_at(u.cv[cur], 0.0, cs)) {
        const bool along_v_side =
            std::fabs(pe[0] - cs[0]) > 0.001 && std::fabs(pe[1] - cs[1]) <= 1e-4 &&
            ((on(pe[1], box[1]) && (dv == 1 || dv == 3)) || (on(pe[1], box[3]) && (dv == 2 || dv == 3)));
        const bool along_u_side =
            std::fabs(pe[1] - cs[1]) > 0.001 && std::fabs(pe[0] - cs[0]) <= 1e-4 &&
            ((on(pe[0], box[0]) && (du == 1 || du == 3)) || (on(pe[0], box[2]) && (du == 2 || du == 3)));
        if (along_v_side || along_u_side) {
          gco::pcurve* line = nullptr;
          // The line joins the end of the previous curve to the start of this one, for example (1,
          // 0) to (0, 0) along a collapsed low v side. Its edge entry is 0 because no kernel edge
          // lies there.
          create_uv_line(pe[0], pe[1], cs[0], cs[1], &line);
          if (line) {
            w.ep.push_back(0);
            w.dir.push_back(1);
            w.cv.push_back(line);
            ++count;
            added = true;
          }
        }
      }
      w.ep.push_back(u.ep[cur]);
      w.dir.push_back(u.dir[cur]);
      w.cv.push_back(u.cv[cur]);
    }
    w.ned.push_back(count);
    a += n;
  }
  if (added && put_uses(f, w) != 0) {
    // If the store fails, the face still holds its old curves, so only the lines made here are
    // freed.
    for (size_t i = 0; i < w.cv.size(); ++i)
      if (w.ep[i] == 0 && std::find(u.cv.begin(), u.cv.end(), w.cv[i]) == u.cv.end()) free_pcurve(&w.cv[i]);
  }
  return 0;
}

int rd_face_definition(gco_slot* slots, int capacity, int* top, int face_id, int surface_class) {
  gco::face* f = face_at(slots, face_id);
  if (!f) return -1;
  const int s = f->surfid;
  if (face_definition_trace > 0 && slot_type(slots, s) == GCO_PSURFACE)
    dump_psurface_rows(static_cast<const gco::psurface*>(slots[s].record));
  if (make_face_edge_pcurves(slots, face_id, surface_class) != 0) return -1;
  if (face_definition_trace > 0) {
    progress_info("Initial face definition\n");
    print_face_definition(f);
  }
  // Joining has to come before the loop order, because areas and gaps mean little while
  // neighbouring curves lie a period apart.
  align_face_pcurves(f, slots);
  put_outer_loop_first(f);
  if (face_definition_trace > 0) {
    progress_info("Second face definition\n");
    print_face_definition(f);
  }
  int r = 0;
  if (surface_class == CLASS_SPHERE) {
    gco_block blk = fixed_block_view(slots, std::max(*top, s + 1), capacity);
    int du = 0, dv = 0;
    double box[4];
    get_surface_range(&blk, s, &du, &dv, box);
    r = add_face_pole_vertex_loops(f, du, dv, &blk, top);
  } else if (surface_class == CLASS_TORUS) {
    r = add_torus_apex_loops(f, slots, capacity, top);
  } else if (surface_class == CLASS_BLEND) {
    r = add_bsurface_seam_uses(f, slots);
  }
  if (r != 0) return -1;
  // The extension comes last since it looks at the face with all its loops, those added at poles
  // included.
  if (extend_surface_for_trim(slots, capacity, top, face_id) != 0) return -1;
  if (face_definition_trace > 0) {
    progress_info("Third face definition\n");
    print_face_definition(f);
  }
  return 0;
}

// Turns the frame about its axis by the angle with cosine c and sine s, then tips the axis towards
// the new reference direction by 0.05 * range. A range of 3.14 gives 0.157 radians, about 9
// degrees. Both steps are rotations, so unit axes at right angles stay so.
void rotate_sphere_frame(gco::sphere* sp, double c, double s, double range) {
  const double* x = sp->ref_axis;
  const double* z = sp->axis;
  const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  double x1[3], nx[3], nz[3];
  for (int i = 0; i < 3; ++i) x1[i] = c * x[i] + s * y[i];
  const double b = 0.05 * range, cb = std::cos(b), sb = std::sin(b);
  for (int i = 0; i < 3; ++i) {
    nx[i] = cb * x1[i] - sb * z[i];
    nz[i] = sb * x1[i] + cb * z[i];
  }
  for (int i = 0; i < 3; ++i) {
    sp->ref_axis[i] = nx[i];
    sp->axis[i] = nz[i];
  }
}

// Gives a B-spline sphere the same turn as rotate_sphere_frame. The surface is recognised first,
// as a surface of revolution and then as a sphere, to get its centre and frame; if either step
// fails, it is left alone.
void tilt_sphere_psurface_pole(gco_slot* slots, int surface_id, double c, double s, double range) {
  if (slot_type(slots, surface_id) != GCO_PSURFACE) return;
  auto* ps = static_cast<gco::psurface*>(slots[surface_id].record);
  int cu = 0, cv = 0, du = 0, dv = 0;
  double box[4];
  psurface_closed(ps, &cu, &cv, box);
  psurface_degenerate_ends(ps, &du, &dv, box);
  // A full sphere in this layout is closed in v and collapsed at both ends of u.
  if (cv != 1 || du != 3) return;
  const double tol = run_options.units_factor > 0 ? 0.001 / run_options.units_factor : 0.001;
  gco::srevolution* sr = nullptr;
  if (psurface_to_srev(ps, &sr, tol) != 0 || !sr) return;
  void* an = nullptr;
  int type = 0, sense = 0;
  const int r = srev_to_analytic(sr, tol, &an, &type, &sense);
  free_srevolution(&sr);
  if (r != 0 || !an) return;
  if (type == GCO_SPHERE) {
    auto* sp = static_cast<gco::sphere*>(an);
    gco::sphere turned = *sp;
    rotate_sphere_frame(&turned, c, s, range);
    const double* ox = sp->ref_axis;
    const double* oz = sp->axis;
    const double oy[3] = {oz[1] * ox[2] - oz[2] * ox[1], oz[2] * ox[0] - oz[0] * ox[2], oz[0] * ox[1] - oz[1] * ox[0]};
    const double* nx = turned.ref_axis;
    const double* nz = turned.axis;
    const double ny[3] = {nz[1] * nx[2] - nz[2] * nx[1], nz[2] * nx[0] - nz[0] * nx[2], nz[0] * nx[1] - nz[1] * nx[0]};
    // Row vectors: p' = p M with M = O^T N (old frame rows O, new frame rows N).
    gco_transform G;
    const double* O[3] = {ox, oy, oz};
    const double* N[3] = {nx, ny, nz};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        G.m[i][j] = 0.0;
        // The sum over k sends each old axis O[k] to the new axis N[k], so a point keeps its
        // coordinates relative to the frame.
        for (int k = 0; k < 3; ++k) G.m[i][j] += O[k][i] * N[k][j];
      }
    // The matrix is a pure rotation, so the sphere's centre is brought to the origin for the turn
    // and put back afterwards; otherwise the surface would swing away from its place.
    for (int i = 0; i < 3; ++i) ps->origin[i] -= sp->point[i];
    transform_psurface(G, &ps);
    for (int i = 0; i < 3; ++i) ps->origin[i] += sp->point[i];
  }
  // The recogniser returns an untyped record that may be something other than a sphere, so it is
  // released according to its type.
  switch (type) {
    case GCO_SPHERE: { auto* r2 = static_cast<gco::sphere*>(an); free_sphere(&r2); break; }
    case GCO_CONE: { auto* r2 = static_cast<gco::cone*>(an); free_cone(&r2); break; }
    case GCO_CYLINDER: { auto* r2 = static_cast<gco::cylinder*>(an); free_cylinder(&r2); break; }
    case GCO_TORUS: { auto* r2 = static_cast<gco::torus*>(an); free_torus(&r2); break; }
    default: break;
  }
}

// Tips the poles of a sphere whose face touches one end of the u range. It returns 0 whether or
// not anything was turned.
int tilt_sphere_face_pole(int face_id, gco_slot* slots) {
  gco::face* f = face_at(slots, face_id);
  if (!f) return 0;
  const int s = f->surfid;
  int hi = std::max(face_id, s);
  const int nu = face_edge_use_count(f);
  for (int i = 0; i < nu; ++i) hi = std::max(hi, std::abs(f->edgeptr[i]));
  gco_block blk = fixed_block_view(slots, hi + 1, hi + 1);
  bool made = false;
  bool any = false;
  for (int i = 0; i < nu; ++i) any = any || f->edgecurve[i];
  if (!any) {
    // The face's extent can only be measured from uv curves, so a face without them gets temporary
    // ones, which are released at the end.
    if (regen_face_uv_data(&blk, face_id) != 0) return 0;
    made = true;
  }
  double F[4], S[4];
  const bool have = get_face_uv_box(f, F) == 0;
  get_surface_param_box(&blk, s, S);
  if (have) {
    const double su = S[2] - S[0], sv = S[3] - S[1];
    // A face covering more than nine tenths of the range in either direction is left alone.
    if (!(F[3] - F[1] > 0.9 * sv || F[2] - F[0] > 0.9 * su)) {
      // Touching means within a twentieth of the u range. The angle is the middle of the face in
      // v, with half a period added at the high end so that the tilt goes the opposite way: for v
      // from 1 to 2 it is 1.5 at the low end and 1.5 + 3.14 at the high one.
      const double h = 0.05 * su;
      bool turn = true;
      double a = 0.0;
      if (std::fabs(F[0] - S[0]) <= h)
        a = (F[1] + F[3]) / 2.0;
      else if (std::fabs(F[2] - S[2]) <= h)
        a = (F[1] + sv + F[3]) / 2.0;
      else
        turn = false;
      if (turn) {
        const int type = slot_type(slots, s);
        if (type == GCO_SPHERE)
          rotate_sphere_frame(static_cast<gco::sphere*>(slots[s].record), std::cos(a), std::sin(a), su);
        else if (type == GCO_PSURFACE)
          tilt_sphere_psurface_pole(slots, s, std::cos(a), std::sin(a), su);
      }
    }
  }
  if (made)
    for (int i = 0; i < nu; ++i)
      if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
  return 0;
}

// Gives the angle in radians, from 0 to pi, between the surface normals at the projections of the
// point onto both faces. The normals come from the surfaces' derivatives alone, so the faces'
// orientation does not enter. An edge without exactly two faces gives -1.
int edge_face_normal_angle(gco_slot* slots, int edge_id, const double point[3], double* angle) {
  if (slot_type(slots, edge_id) != GCO_EDGE) return -1;
  const auto* e = static_cast<const gco::edge*>(slots[edge_id].record);
  if (e->nface != 2) return -1;
  const double tol = run_options.units_factor > 0 ? 0.001 / run_options.units_factor : 0.001;
  double n[2][3];
  for (int k = 0; k < 2; ++k) {
    const gco::face* f = face_at(slots, e->faceid[k]);
    if (!f) return -1;
    gco_block blk = fixed_block_view(slots, f->surfid + 1, f->surfid + 1);
    double res[9], uv[2] = {0, 0};
    if (project_point_to_surface(point, &blk, f->surfid, tol, 0, 0, res, uv) != 0) return -1;
    // Fails where the two derivatives vanish or are parallel, as at a pole, because no normal is
    // defined there.
    if (vec_unit_cross(res + 3, res + 6, n[k], 1e-12) != 0) return -1;
  }
  // Rounding can take the product of two unit vectors slightly past 1, where acos has no value, so
  // it is clamped below.
  const double d = n[0][0] * n[1][0] + n[0][1] * n[1][1] + n[0][2] * n[1][2];
  *angle = std::fabs(std::acos(std::clamp(d, -1.0, 1.0)));
  return 0;
}

// Cuts a torus B-spline down to the band between two loops that go round it, then rebuilds the
// face's uv curves on the smaller surface. If the face does not fit this pattern, it returns 0 and
// leaves the surface as it is.
int trim_torus_psurface_face(gco_slot* slots, int capacity, int* top, int face_id,
                             int surface_class) {
  gco::face* f = face_at(slots, face_id);
  if (!f || surface_class != CLASS_TORUS || slot_type(slots, f->surfid) != GCO_PSURFACE) return 0;
  auto* ps = static_cast<gco::psurface*>(slots[f->surfid].record);
  if (!ps->rows || ps->nrows < 1 || ps->ncols < 1) return 0;
  // The size is the diagonal of the box round the control points, which encloses the surface;
  // small surfaces are not trimmed.
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int r = 0; r < ps->nrows; ++r)
    for (int c = 0; c < ps->ncols; ++c)
      for (int i = 0; i < 3; ++i) {
        const double x = ps->rows[r][4 * c + i] + ps->origin[i];
        lo[i] = std::min(lo[i], x);
        hi[i] = std::max(hi[i], x);
      }
  const double diag = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                (hi[2] - lo[2]) * (hi[2] - lo[2]));
  if (diag < 10.0 * ps_length_scale) return 0;
  gco_block blk = fixed_block_view(slots, std::max(*top, f->surfid + 1), capacity);
  int cu = 0, cv = 0;
  double box[4];
  if (check_surface_closed(&blk, f->surfid, &cu, &cv, box) != 0) return -1;
  if (cu != 1 && cv != 1) return 0;
  // The test below compares the start of a loop with its end, so the curves must follow one
  // another without jumps of a period.
  align_face_uv_loops(f, &blk);
  const double pu = box[2] - box[0], pv = box[3] - box[1];
  const std::vector<int> st = loop_starts(f);
  // nA and nB count loops round u running up and down, mA and mB the same round v; vA, vB, uA and
  // uB are their positions. A second loop of the same kind ends the work, as the band would not be
  // unique.
  int nA = 0, nB = 0, mA = 0, mB = 0;
  double vA = 0, vB = 0, uA = 0, uB = 0;
  for (int l = 0; l < f->ndom; ++l) {
    const int a = st[l], n = f->nedges[l];
    if (n < 1 || f->edgeptr[a] < 0) continue;
    double s0[2], e1[2];
    if (!uv_at(f->edgecurve[a], 0.0, s0) || !uv_at(f->edgecurve[a + n - 1], 1.0, e1)) continue;
    const double du = e1[0] - s0[0], dv = e1[1] - s0[1];
    if (std::fabs(std::fabs(du) - pu) <= 0.001 && std::fabs(dv) <= 0.001) {
      if (du > 0) { if (nA++) return 0; vA = s0[1]; }
      else { if (nB++) return 0; vB = s0[1]; }
    } else if (std::fabs(std::fabs(dv) - pv) <= 0.001 && std::fabs(du) <= 0.001) {
      if (dv > 0) { if (mA++) return 0; uA = s0[0]; }
      else { if (mB++) return 0; uB = s0[0]; }
    }
  }
  if (nA + nB + mA + mB != 2) return 0;
  auto trim_dir = [&](bool in_v, double a, double b, double extent) {
    const int k = in_v ? 1 : 0;
    double c = 1e-7 * extent;
    // A very narrow band is approached in steps. With extent 1 and a band 1e-6 wide, c is 1e-4, so
    // the surface is first cut to about 2e-4; in the next pass c is only 2e-8 and the loop ends.
    // The widened limits never leave the surface's range.
    for (int pass = 0; pass < 3; ++pass) {
      c *= 1000.0;
      if (!(b - a < c)) break;
      const double s0 = a - c >= box[k] ? a - c : a, s1 = b + c <= box[k + 2] ? b + c : b;
      if ((in_v ? psurface_trim_v(ps, s0, s1) : psurface_trim_u(ps, s0, s1)) != 0) return -1;
      c = 1e-7 * (s1 - s0);
    }
    if ((in_v ? psurface_trim_v(ps, a, b) : psurface_trim_u(ps, a, b)) != 0) return -1;
    double* kn = in_v ? ps->vknots : ps->uknots;
    // The counts are read after trimming, which changes the rows and columns. The knots are then
    // mapped to 0 .. 1: with a = 0.25 and b = 0.75, a knot at 0.5 stays 0.5.
    const int nk = in_v ? ps->nrows + ps->degree_v - 1 : ps->ncols + ps->degree_u - 1;
    if (kn)
      for (int i = 0; i < nk; ++i) kn[i] = (kn[i] - a) / (b - a);
    return 0;
  };
  if (nA == 1 && nB == 1) {
    // With the face to the left, the loop running up in u must be the lower one. The other order
    // means the band crosses the seam, and it is not trimmed.
    if (!(vA < vB)) return 0;
    if (trim_dir(true, vA, vB, pv) != 0) return -1;
  } else if (mA == 1 && mB == 1) {
    // In the other direction the loop running down in v must have the smaller u.
    if (!(uB < uA)) return 0;
    if (trim_dir(false, uB, uA, pu) != 0) return -1;
  } else {
    return 0;
  }
  // The first control point becomes the origin and the points are made relative to it, so
  // positions in space do not change: origin 10 and point 5 with first = 2 become 12 and 3. The
  // copy is needed because the loop sets that point itself to zero.
  double first[3] = {ps->rows[0][0], ps->rows[0][1], ps->rows[0][2]};
  for (int r = 0; r < ps->nrows; ++r)
    for (int c = 0; c < ps->ncols; ++c)
      for (int i = 0; i < 3; ++i) ps->rows[r][4 * c + i] -= first[i];
  for (int i = 0; i < 3; ++i) ps->origin[i] += first[i];
  free_psurface_iso_cache(&ps->cache);
  // The old uv curves refer to the parameters before the trim and the new knot range, so they are
  // dropped and the definition is made again from the edges.
  const int nu = face_edge_use_count(f);
  for (int i = 0; i < nu; ++i)
    if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
  return rd_face_definition(slots, capacity, top, face_id, CLASS_TORUS);
}
