/*
 * Dispatches a rotational sweep to one of six builders and holds the geometric steps those
 * builders draw on. Control enters at revolve_to_brep, which validates the request, runs
 * revolve_check_profile on the loops and then picks a builder by closedness and sweep angle. The
 * steps work in axes taken from revolve_profile_directions: rotations, arc frames and winding all
 * rest on the same r and n, so a sign change there reaches everything. Nothing is kept between
 * calls; data travels in the source block, the output blocks and the tolerance scale in
 * run_options. Copies and new slot arrays pass to the caller only on success.
 */
#include "brep/shapes/revolved_profile.h"

#include <cmath>
#include <utility>
#include <new>

#include "brep/shapes/pcurve_origin.h"
#include "brep/shapes/primitives_scratch.h"
#include "brep/shapes/revolved_closed.h"
#include "brep/shapes/revolved_open.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/cont_def.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/transforms/transform_curves_surfaces.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Null stands for every unusable request (no slot, no record, another kind of psol, no prim), so
// revolve_to_brep needs a single test and message.
const gco::prswp* request_vase(const gco_slot* request) {
  if (!request || !request->record) return nullptr;
  const auto* ps = static_cast<const gco::psol*>(request->record);
  if (ps->rec_type != GCO_PSOL || ps->kind != 6 || !ps->prim) return nullptr;
  return static_cast<const gco::prswp*>(ps->prim);
}

// -1 covers a bad id as well as an empty slot, and then matches none of the types supported_curve
// accepts.
int curve_type(gco_block* source, int id) {
  gco_slot* s = gco_slot_at(source, id);
  if (!s || !s->header || !s->record) return -1;
  return s->header->type;
}

// Accepts the same three kinds that revolve_profile_copy can copy; a new kind has to be added in
// both places. The conic cast relies on curve_type having found a record.
bool supported_curve(gco_block* source, int id) {
  const int t = curve_type(source, id);
  if (t == GCO_CONIC) return static_cast<const gco::conic*>(gco_slot_at(source, id)->record)->type == 'a';
  return t == GCO_STRING || t == GCO_PCURVE;
}

}  // namespace

// Both vectors are computed into locals first, so a failure of the second cross product leaves r
// and n as they were. For a = (0, 1, 0) and n = (0, 0, 1) the result is r = (1, 0, 0).
int revolve_profile_directions(const gco::prswp* vase, double r[3], double n[3]) {
  if (!vase || !vase->profile) return -1;
  double nn[3], rr[3];
  if (vec_unit_cross(vase->profile->frame + 3, vase->profile->frame + 6, nn, 0.001) != 0) return -1;
  if (vec_unit_cross(vase->axis_dir, nn, rr, 0.001) != 0) return -1;
  for (int i = 0; i < 3; ++i) {
    r[i] = rr[i];
    n[i] = nn[i];
  }
  return 0;
}

// Works in the basis (r, a, n), where the turn is a plain plane rotation, then changes back.
// Points are row vectors, so the matrices apply from left to right. At theta = pi / 2 the first
// row of Rot is (0, 0, -1), which sends r to -n, and that is a x r.
void revolve_rotation(const double c[3], const double r[3], const double a[3], const double n[3],
                      double theta, gco_transform* G) {
  const double B[3][3] = {{r[0], r[1], r[2]}, {a[0], a[1], a[2]}, {n[0], n[1], n[2]}};
  const double co = std::cos(theta), si = std::sin(theta);
  const double Rot[3][3] = {{co, 0, -si}, {0, 1, 0}, {si, 0, co}};
  double RB[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      RB[i][j] = 0;
      for (int k = 0; k < 3; ++k) RB[i][j] += Rot[i][k] * B[k][j];
    }
  // B[k][i] reads B transposed. That is its inverse only because r, a and n are orthonormal, so
  // axis and profile plane must have passed their checks.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      G->m[i][j] = 0;
      for (int k = 0; k < 3; ++k) G->m[i][j] += B[k][i] * RB[k][j];
    }
  // Chooses the translation that maps c to itself; as the matrix keeps a, the whole axis then
  // stays fixed.
  for (int j = 0; j < 3; ++j) {
    double cm = 0;
    for (int i = 0; i < 3; ++i) cm += c[i] * G->m[i][j];
    G->t[j] = c[j] - cm;
  }
}

// The columns of F are the local axes: x points from the axis toward the side q is on, y is s n, z
// is the axis. Both signs of s give a right-handed frame, and angle 0 falls on the profile. For q
// on the +r side, s = -1, x = r and y = -n, the same sense of turning as revolve_rotation.
void revolve_arc_frame(const gco::prswp* vase, const double r[3], const double n[3],
                       const double q[3], double F[9], int* s) {
  double v[3];
  vec_sub(q, vase->axis_point, v);
  *s = vec_dot(v, r) > 0 ? -1 : 1;
  for (int i = 0; i < 3; ++i) {
    F[3 * i] = -*s * r[i];
    F[3 * i + 1] = *s * n[i];
    F[3 * i + 2] = vase->axis_dir[i];
  }
}

// Uses only G.m and adds the pivot c back itself, so G.t is ignored. The offset v is taken before
// out is written, which lets p and out be the same point.
static void rotate_about(const double* p, const double c[3], const gco_transform& G, double* out) {
  const double v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  for (int j = 0; j < 3; ++j) out[j] = v[0] * G.m[0][j] + v[1] * G.m[1][j] + v[2] * G.m[2][j] + c[j];
}

// The order inside the loop matters: station 0 is overwritten in place first, and stations 1 and 2
// are each built from the station before. With count = 4, point 1 goes to indices 1, 5 and 9.
void revolve_station_points(double* points, int count, const double c[3],
                            const gco_transform& Rstart, const gco_transform& Rhalf) {
  for (int i = 0; i < count; ++i) {
    double* p0 = points + 3 * i;
    rotate_about(p0, c, Rstart, p0);
    rotate_about(p0, c, Rhalf, points + 3 * (count + i));
    rotate_about(points + 3 * (count + i), c, Rhalf, points + 3 * (2 * count + i));
  }
}

// The distance is a difference along r only, so the height along the axis has no influence. With
// units_factor 1 an end at 0.2 gives 0 and one at -0.3 gives 1.
void revolve_ends_on_axis(const gco::prswp* vase, const double r[3], const double first[3],
                          const double last[3], int flags[2]) {
  const double tol = 0.25 / run_options.units_factor;
  const double* ends[2] = {first, last};
  for (int k = 0; k < 2; ++k) {
    double v[3];
    vec_sub(ends[k], vase->axis_point, v);
    flags[k] = std::fabs(vec_dot(v, r)) < tol ? 0 : 1;
  }
}

int snap_profile_end_to_axis(int end, gco_block* source, int curve_id, const gco::prswp* vase,
                             double point[3]) {
  gco_slot* s = gco_slot_at(source, curve_id);
  if (!s || !s->header) return -1;
  const double* c = vase->axis_point;
  // A second point on the axis, because the projection takes the line as two points.
  const double b[3] = {c[0] + vase->axis_dir[0], c[1] + vase->axis_dir[1], c[2] + vase->axis_dir[2]};
  double foot[3], t = 0, dist = 0;
  vec_project_point_to_line(c, b, point, 3, foot, &t, &dist);
  if (s->header->type == GCO_STRING && s->record) {
    auto* st = static_cast<gco::string*>(s->record);
    if (st->nsections < 1 || !st->sections) return -1;
    gco::string_section& sec = st->sections[end == 0 ? 0 : st->nsections - 1];
    if (sec.npoints < 1 || !sec.points) return -1;
    double* p = sec.points + (end == 0 ? 0 : 3 * (sec.npoints - 1));
    for (int i = 0; i < 3; ++i) p[i] = foot[i];
  } else if (s->header->type == GCO_PCURVE && s->record) {
    auto* pc = static_cast<gco::pcurve*>(s->record);
    // Trimming comes first so that the end control points belong to the part of the curve in use.
    // It takes the pointer by address and may replace the record, hence the slot is pointed at the
    // result at once.
    if (pc->trim_flag == 1) {
      if (trim_pcurve_to_extents(&pc) != 0) return -1;
      s->record = pc;
    }
    if (pc->npoints < 1 || !pc->points) return -1;
    double* p = pc->points + (end == 0 ? 0 : 4 * (pc->npoints - 1));
    // Control points are stored relative to the curve's origin, four values apiece; the fourth is
    // left alone. The cached data was derived from the old point and is dropped with it.
    for (int i = 0; i < 3; ++i) p[i] = foot[i] - pc->origin[i];
    free_pcurve_data(&pc->cache);
  }
  for (int i = 0; i < 3; ++i) point[i] = foot[i];
  return 0;
}

int revolve_curve_point(gco_block* source, int curve_id, double t, double P[3]) {
  return eval_gco_curve(source, curve_id, 1, &t, 1, P);
}

// Samples the profile as a polygon and takes its shoelace sum, twice the signed area. Samples that
// fail are skipped, and 1 is the answer when directions or samples are missing or the area is
// zero.
int revolve_profile_winding(const gco::prswp* vase, gco_block* source, const int* ids, int n,
                            bool closed) {
  double r[3], nrm[3];
  if (revolve_profile_directions(vase, r, nrm) != 0) return 1;
  std::vector<double> x, h;
  const double* c = vase->axis_point;
  auto add = [&](const double* P) {
    double v[3];
    vec_sub(P, c, v);
    x.push_back(vec_dot(v, r));
    h.push_back(vec_dot(v, vase->axis_dir));
  };
  // Parameter 1 is left out because the next curve's start supplies that point; for an open chain
  // the last end is added below.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 16; ++k) {
      double P[3];
      if (revolve_curve_point(source, ids[i], k / 16.0, P) == 0) add(P);
    }
  if (x.empty()) return 1;
  if (!closed) {
    double P[3];
    if (revolve_curve_point(source, ids[n - 1], 1.0, P) == 0) {
      // Closes an open chain along the axis: last point, its foot at the same height, then the
      // first point's foot. The wrap-around in the area sum leads from there to the first sample.
      add(P);
      x.push_back(0.0);
      h.push_back(h.back());
    }
    if (revolve_curve_point(source, ids[0], 0.0, P) == 0) {
      add(P);
      x.back() = 0.0;
    }
  }
  // The signed offset of largest size tells the side the profile lies on. On the -r side the area
  // changes sign, and the product with far undoes that. A unit square over offsets 1 to 2,
  // counter-clockwise, gives 2 * 2 = 4; its mirror image gives -2 * -2 = 4, so both return 1.
  double far = 0;
  for (double v : x)
    if (std::fabs(v) > std::fabs(far)) far = v;
  double area = 0;
  const size_t m = x.size();
  for (size_t i = 0; i < m; ++i) area += x[i] * h[(i + 1) % m] - x[(i + 1) % m] * h[i];
  return area * far < 0 ? -1 : 1;
}

int revolve_reversed_profile(gco_block* source, const int* ids, int n, gco_block* out,
                              std::vector<int>* out_ids) {
  if (!scratch::alloc_slots(nullptr, 0, n, out)) return -1;
  out_ids->clear();
  for (int i = 0; i < n; ++i) {
    // With ids {7, 8, 9} slots 0, 1, 2 receive curves 9, 8, 7. Reversing both the order and each
    // curve keeps the chain head to tail.
    const int from = ids[n - 1 - i];
    gco_slot* s = gco_slot_at(source, from);
    if (!s || !s->header) {
      scratch::release(out);
      return -1;
    }
    // Whatever header the fresh slot carries is freed before the copy fills the slot.
    free_entity_header(&out->slots[i].header);
    if (copy_gco_data(source->slots, from, out->slots, i) != 0) {
      scratch::release(out);
      return -1;
    }
    out->slots[i].id = 0;
    reverse_curve(&out->slots[i]);
    out_ids->push_back(i);
  }
  return 0;
}

int revolve_check_profile(const gco::prswp* vase, gco_block* source, const gco::cont_dom* loop,
                          bool closed) {
  const double tol = 0.001 / run_options.units_factor;
  if (!loop || loop->n_curves < 1 || !loop->curve_ids) {
    progress_error("Error in revolved profile - profile has no curves\n");
    return -1;
  }
  for (int i = 0; i < loop->n_curves; ++i)
    if (!supported_curve(source, loop->curve_ids[i])) {
      progress_error("Error in revolved profile - unsupported curve %d\n", loop->curve_ids[i]);
      return -1;
    }
  double r[3], n[3];
  if (revolve_profile_directions(vase, r, n) != 0) {
    progress_error("Error in revolved profile - axis and profile plane are not defined\n");
    return -1;
  }
  double v[3];
  vec_sub(vase->axis_point, vase->profile->frame, v);
  if (std::fabs(vec_dot(vase->axis_dir, n)) > 1e-6 || std::fabs(vec_dot(v, n)) > tol) {
    progress_error("Error in revolved profile - axis is not in the profile plane\n");
    return -1;
  }
  // The gap and side tests below apply to closed loops only.
  if (!closed) return 0;
  const int m = loop->n_curves;
  double lo = 0, hi = 0;
  for (int i = 0; i < m; ++i) {
    double end[3], next[3];
    // The modulus compares the last curve with the first; a loop of one curve is tested against
    // its own start.
    if (revolve_curve_point(source, loop->curve_ids[i], 1.0, end) != 0 ||
        revolve_curve_point(source, loop->curve_ids[(i + 1) % m], 0.0, next) != 0) {
      progress_error("Error in revolved profile - curve %d cannot be evaluated\n", loop->curve_ids[i]);
      return -1;
    }
    double gap = 0;
    vec_distance(end, next, &gap);
    if (gap > tol) {
      progress_error("Error in revolved profile - profile is not a closed loop at curve %d\n",
                     loop->curve_ids[i]);
      return -1;
    }
    for (int k = 0; k <= 16; ++k) {
      double P[3];
      if (revolve_curve_point(source, loop->curve_ids[i], k / 16.0, P) != 0) return -1;
      vec_sub(P, vase->axis_point, v);
      const double d = vec_dot(v, r);
      lo = std::fmin(lo, d);
      hi = std::fmax(hi, d);
    }
  }
  // lo and hi began at 0, so a profile on one side leaves the other bound there. With tol 0.001,
  // offsets from -0.0005 to 10 pass and -0.5 to 10 fail.
  if (lo < -tol && hi > tol) {
    progress_error("Error in revolved profile - profile crosses the axis\n");
    return -1;
  }
  return 0;
}

// The type handed back can differ from the source's, since a pcurve may come out as a conic, so
// callers must go by *type. A copy whose transform fails is freed here and the outputs stay unset.
int revolve_profile_copy(gco_block* source, int curve_id, const gco_transform* G, bool arc_test,
                         void** record, int* type) {
  gco_slot* s = gco_slot_at(source, curve_id);
  const int t = s && s->header && s->record ? s->header->type : -1;
  if (t == GCO_CONIC && static_cast<gco::conic*>(s->record)->type == 'a') {
    auto* src = static_cast<gco::conic*>(s->record);
    gco::conic* c = copy_conic(&src);
    if (!c || (G && rotate_conic(*G, &c) != 0)) {
      if (c) free_conic(&c);
      return -1;
    }
    *record = c;
    *type = GCO_CONIC;
    return 0;
  }
  if (t == GCO_STRING) {
    auto* src = static_cast<gco::string*>(s->record);
    gco::string* c = copy_string(&src);
    if (!c || (G && transform_string(*G, &c) != 0)) {
      if (c) free_string(&c);
      return -1;
    }
    *record = c;
    *type = GCO_STRING;
    return 0;
  }
  if (t == GCO_PCURVE) {
    auto* src = static_cast<gco::pcurve*>(s->record);
    gco::pcurve* c = copy_pcurve(&src);
    if (!c || (G && transform_pcurve(*G, &c) != 0) || pcurve_origin_to_first_point(c) != 0) {
      if (c) free_pcurve(&c);
      return -1;
    }
    gco::conic* arc = nullptr;
    // Finding no arc is no error: the pcurve copy is then the result. When one is found it takes
    // over and the copy is freed.
    if (arc_test && pcurve_to_arc(c, 0.001 / run_options.units_factor, &arc) == 0 && arc) {
      free_pcurve(&c);
      *record = arc;
      *type = GCO_CONIC;
      return 0;
    }
    *record = c;
    *type = GCO_PCURVE;
    return 0;
  }
  progress_error("Unsupported curve type %d\n", t < 0 ? 0 : t);
  return -1;
}

gco::conic* revolve_arc(const gco::prswp* vase, const double P[3], const double F[9], double th0,
                        double th1) {
  const double* c = vase->axis_point;
  const double* a = vase->axis_dir;
  double v[3];
  vec_sub(P, c, v);
  const double t = vec_dot(v, a);
  const double centre[3] = {c[0] + t * a[0], c[1] + t * a[1], c[2] + t * a[2]};
  double rho = 0;
  vec_distance(P, centre, &rho);
  double vertex[3];
  // Multiplying c by F expresses the centre in the frame's own coordinates; the height t then only
  // adds to the local z.
  for (int j = 0; j < 3; ++j) vertex[j] = c[0] * F[j] + c[1] * F[3 + j] + c[2] * F[6 + j];
  vertex[2] += t;
  return create_conic(200, vertex, rho, th0, th1, F);
}

int revolve_assemble(bool ok, std::vector<gco_block>& parts, gco_block* out) {
  int total = 0;
  for (const gco_block& p : parts) total += p.count;
  gco_slot* slots = nullptr;
  if (ok && total > 0) slots = new (std::nothrow) gco_slot[total];
  if (!ok || (total > 0 && !slots)) {
    for (gco_block& p : parts) scratch::release(&p);
    parts.clear();
    return -1;
  }
  int k = 0;
  for (gco_block& p : parts) {
    for (int i = 0; i < p.count; ++i) {
      // Slots are moved, not duplicated. Blanking the old slot keeps the release below from
      // freeing records the new array now owns. For parts of 3 and 5 slots, slot 0 of the second
      // lands at 3.
      slots[k++] = p.slots[i];
      p.slots[i] = gco_slot{};
    }
    scratch::release(&p);
  }
  parts.clear();
  *out = gco_block{};
  out->slots = slots;
  out->count = total;
  out->capacity = total;
  return 0;
}

int revolve_to_brep(const gco_slot* request, gco_block* source, gco_block* out) {
  const gco::prswp* vase = request_vase(request);
  if (!vase || !vase->profile || !source || !out) {
    progress_error("Error in revolved profile - no rotational sweep record\n");
    return -1;
  }
  // A NaN sweep would fail both angle comparisons further down and end up as a narrow turn.
  if (!std::isfinite(vase->angle1) || !std::isfinite(vase->angle2)) {
    progress_error("Error in revolved profile - sweep angle not finite\n");
    return -1;
  }
  const gco::cont_def* def = vase->profile;
  if (def->n_sols < 1 || !def->sols) return 0;
  // The first contour solid decides for all of them.
  const bool closed = def->sols[0] && def->sols[0]->cont_flag > 0;
  // Every loop is checked before anything is built or moved.
  for (int k = 0; k < def->n_sols; ++k) {
    const gco::cont_sol* cs = def->sols[k];
    if (!cs || cs->n_doms != 1 || !cs->doms) continue;
    if (revolve_check_profile(vase, source, cs->doms[0], closed) != 0) return -1;
  }
  const double sweep = vase->angle2 - vase->angle1;
  // 6.28 is about 0.003 short of 2 pi and counts as full; 3.5 is wide; exactly pi is narrow.
  const bool full = std::fabs(sweep - 2 * kPi) < 0.01;
  const bool wide = !full && sweep > kPi;
  if (closed)
    return full ? revolve_closed_full(request, source, out)
           : wide ? revolve_closed_wide(request, source, out)
                  : revolve_closed_narrow(request, source, out);
  return full ? revolve_open_full(request, source, out)
         : wide ? revolve_open_wide(request, source, out)
                : revolve_open_narrow(request, source, out);
}
