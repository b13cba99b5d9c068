/*
 * Shoots a ray from a point to a first curve, then walks from meeting to meeting, turning left,
 * and appends a trimmed copy of each curve it used. The walk needs the curves' plane parallel to
 * xy, so the inputs are turned first if necessary and the rotation object turns them back on
 * return. One curve_state per input holds its range and the entry and exit parameters the walk
 * writes; these become the trims of the copies. Slots are looked up through the block each time,
 * because appending copies can grow it.
 */
#include "dbio/src/UG/RD_UG/csol/region_curves.h"

#include <cmath>
#include <cstdlib>

#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/transforms/gco_transform.h"
#include "geometry/transforms/transform_curves_surfaces.h"

namespace {

// Largest gap, as a distance, at which two curves still count as meeting.
constexpr double kDistTol = 0.01;
// Parameter slack: a meeting this close to the walk's present place is the one it has just come
// through and is not taken again.
constexpr double kParamTol = 0.001;
// Bound on the cross product of two unit tangents, which is a sine: 0.001 is about 0.06 degrees.
constexpr double kTangency = 0.001;
// First length of the ray and the amount added before each test, so the first test uses 200 and
// the hundredth 10100.
constexpr double kRayStep = 100.0;
constexpr int kRayTests = 100;
constexpr int kWalkSteps = 100;

bool trace() { return std::getenv("QVL_DEBUG") != nullptr; }

int type_of(gco_block* block, int id) {
  const gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->record ? s->header->type : -1;
}
bool is_curve(gco_block* block, int id) {
  const int t = type_of(block, id);
  return t == GCO_CONIC || t == GCO_STRING || t == GCO_PCURVE;
}
// No check here: the id must have passed is_curve first.
void* record_of(gco_block* block, int id) { return block->slots[id].record; }

// Unit tangent at absolute parameter t. false when it cannot be had.
bool tangent(gco_block* block, int id, double t, double d[3], bool* degenerate) {
  double out[6];
  *degenerate = false;
  if (eval_gco_curve_tangents(block, id, 1, &t, 0, out) != 0) return false;
  const double len = std::sqrt(out[3] * out[3] + out[4] * out[4] + out[5] * out[5]);
  // A derivative shorter than 1e-5 gives no direction; the flag lets the caller report this apart
  // from a failed evaluation.
  if (len * len < 1e-10) {
    *degenerate = true;
    return false;
  }
  for (int j = 0; j < 3; ++j) d[j] = out[3 + j] / len;
  return true;
}

bool point_at(gco_block* block, int id, double t, double p[3]) { return eval_gco_curve(block, id, 1, &t, 0, p) == 0; }

struct curve_state {
  int used = 0;
  // The trim in rising parameter order: walking up sets start on entry and end on exit, walking
  // down the reverse.
  double start = 0.0, end = 0.0;
  int closed = 0;
  double range[2] = {0.0, 0.0};
};

struct hit {
  double here, there;
};

// Rotates the input curves into the plane's axes and back again on every way out.
struct rotation {
  gco_block* block;
  const int* ids;
  int n;
  gco_transform to, back;
  bool on = false;
  ~rotation() {
    // Set before the first curve is turned, so each later return undoes the turn; a plane that
    // needed no turning is left alone.
    if (!on) return;
    for (int i = 0; i < n; ++i)
      if (transform_curve_rigid(back, block, ids[i]) != 0)
        progress_error("ERROR : in region point rotate back : curve %d\n", ids[i]);
  }
};

// Parameter t of a closed curve brought into its range, for evaluation only.
double wrapped(const curve_state& c, double t) {
  const double period = c.range[1] - c.range[0];
  // A period of zero would keep the loops below from ending. With a range of 0 to 6.283, t = 7.283
  // comes back as 1.0.
  if (!c.closed || period <= 0) return t;
  while (t > c.range[1] + 1e-9) t -= period;
  while (t < c.range[0] - 1e-9) t += period;
  return t;
}

// A foot on the curve itself, not on the extension of an open curve's ends.
bool within(const curve_state& c, double t) {
  return c.closed || (t >= c.range[0] - kParamTol && t <= c.range[1] + kParamTol);
}

}  // namespace

int select_region_point_curves(const double frame[9], const double region_point[3], gco_block* block, int n,
                               const int* ids, std::vector<int>* region) {
  if (!block || !ids || n < 1 || !region) return -1;
  // The whole list is checked before anything is turned or appended.
  for (int i = 0; i < n; ++i)
    if (!is_curve(block, ids[i])) {
      progress_error("ERROR : region point curve %d is no curve of the block\n", ids[i]);
      return -1;
    }
  const double* u = frame + 3;
  const double* v = frame + 6;
  double nrm[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
  if (len * len < 1e-10) {
    progress_error("ERROR : in region point rotate\n");
    return -1;
  }
  for (double& c : nrm) c /= len;
  rotation rot{block, ids, n, {}, {}};
  // The columns of to are u, v and the normal. back is the transpose, which is the inverse only
  // while u and v are perpendicular unit vectors; just the normal is normalised here.
  for (int k = 0; k < 3; ++k) {
    rot.to.m[k][0] = u[k], rot.to.m[k][1] = v[k], rot.to.m[k][2] = nrm[k];
    for (int j = 0; j < 3; ++j) rot.back.m[j][k] = rot.to.m[k][j];
    if (trace()) progress_debug("<FEAT> : region point rotate : %f %f %f\n", rot.to.m[k][0], rot.to.m[k][1], rot.to.m[k][2]);
  }
  double R[3] = {region_point[0], region_point[1], region_point[2]};
  // With the normal already along z, up or down, nothing is turned, and the ray below runs along
  // the block's own y axis.
  if (!(std::fabs(nrm[2]) > 0.99999 && std::fabs(nrm[2]) < 1.00001)) {
    rot.on = true;
    for (int i = 0; i < n; ++i)
      if (transform_curve_rigid(rot.to, block, ids[i]) != 0) progress_error("ERROR : in region point rotate : curve %d\n", ids[i]);
    apply_transform_point(rot.to, R);
  }

  // The ray: the nearest crossing along +v.
  const double ray_pts[6] = {R[0], R[1], R[2], R[0], R[1] + kRayStep, R[2]};
  gco::string* ray = create_string({{302, 2, ray_pts}});
  if (!ray || ray->nsections != 1) {
    if (ray) free_string(&ray);
    progress_error("ERROR : Failed to find region point start curve\n");
    return -1;
  }
  int start = -1;
  double start_param = 0.0, best_s = 0.0;
  for (int test = 0; test < kRayTests && start < 0; ++test) {
    ray->sections[0].points[4] += kRayStep;
    if (trace()) {
      const double* p = ray->sections[0].points;
      progress_debug("<FEAT> : region point line point 1 : %f %f %f\n", p[0], p[1], p[2]);
      progress_debug("<FEAT> : region point line point 2 : %f %f %f\n", p[3], p[4], p[5]);
    }
    for (int i = 0; i < n; ++i) {
      int count = 0;
      double *pc = nullptr, *ps = nullptr;
      if (intersect_curve_with_string(record_of(block, ids[i]), type_of(block, ids[i]), ray, kDistTol, &count, &pc, &ps) == 0 &&
          count > 0) {
        if (trace()) {
          progress_debug("<FEAT> : START Curve %d : Nint = %d : Ints : ", ids[i], count);
          for (int k = 0; k < count; ++k) progress_debug("%f ", ps[k]);
          progress_debug("\n");
        }
        // Ray parameters compare only at one ray length, so each curve is tried before the ray
        // grows again. Equal values keep the earlier curve.
        for (int k = 0; k < count; ++k)
          if (start < 0 || ps[k] < best_s) start = i, start_param = pc[k], best_s = ps[k];
      }
      delete[] pc;
      delete[] ps;
    }
  }
  free_string(&ray);
  if (start < 0) {
    progress_error("ERROR : Failed to find region point start curve\n");
    return -1;
  }
  progress_debug("<FEAT> : Start found on curve %d : Int : %f \n", ids[start], start_param);

  std::vector<curve_state> cs(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    curve_state& c = cs[static_cast<size_t>(i)];
    if (check_curve_closed(&block->slots[ids[i]], &c.closed, c.range) != 0) {
      progress_error("ERROR : Failed to check region point curve %d closed \n", ids[i]);
      return -1;
    }
    // A slot the walk does not set keeps the curve's own range end.
    c.start = c.range[0], c.end = c.range[1];
  }
  double t[3];
  bool degenerate = false;
  if (!tangent(block, ids[start], start_param, t, &degenerate)) {
    progress_error(degenerate ? "ERROR : Failed to find region point start curve %d unit vec\n"
                              : "ERROR : Failed to find region point start curve %d deriv\n",
                   ids[start]);
    return -1;
  }
  // The ray rose in y to this curve, so the point lies below it, and keeping the point on the left
  // means heading towards -x. A tangent of (-1, 0) is followed up in parameter, (1, 0) down.
  int sense = t[0] < 0 ? 1 : -1;
  int current = start, step = 1, next = -1;
  double cur_param = start_param;

  for (int steps = 0; next != start && steps < kWalkSteps; ++steps) {
    curve_state& c = cs[static_cast<size_t>(current)];
    const double period = c.closed ? c.range[1] - c.range[0] : 0.0;
    bool reversed = false, found = false;
    double exit_param = 0.0, entry_param = 0.0;
    int cand = -1;
    while (!found) {
      // The furthest the walk can go here: one full turn on a closed curve, the range end on an
      // open one.
      const double far = c.closed ? cur_param + sense * period : (sense > 0 ? c.range[1] : c.range[0]);
      double best = far;
      const int a = ids[current];
      // The neighbour at the list step first, then the others in list order from there, and
      // last the curve itself (a closed curve meets itself where its far end comes round):
      // a later candidate wins only when nearer.
      for (int k = 1; k <= n; ++k) {
        // The second % n brings negative places back into the list: n = 4, current = 0, step = -1,
        // k = 1 gives 3. At k = n this is the current curve itself.
        const int nb = ((current + k * step) % n + n) % n;
        const int b = ids[nb];
        const bool self = nb == current;
        const curve_state& o = cs[static_cast<size_t>(nb)];
        std::vector<hit> hits;
        if (!self) {
          int count = 0;
          double *p1 = nullptr, *p2 = nullptr;
          if (intersect_curves(record_of(block, a), type_of(block, a), record_of(block, b), type_of(block, b), kDistTol,
                               &count, &p1, &p2) == 0)
            for (int h = 0; h < count; ++h) hits.push_back({p1[h], p2[h]});
          delete[] p1;
          delete[] p2;
        }
        double p[3], foot[3], param = 0.0, dist = 0.0;
        // Ends that merely touch or stop just short may give no intersection, so the far end is
        // projected onto the candidate, and below the candidate's two ends onto this curve.
        if ((!self || c.closed) && point_at(block, a, wrapped(c, far), p) &&
            project_point_curve_data(record_of(block, b), type_of(block, b), p, 1e-6, foot, &param, &dist) == 0 &&
            dist < kDistTol && within(o, param))
          hits.push_back({far, param});
        if (!self)
          for (int e = 0; e < 2; ++e)
            if (point_at(block, b, o.range[e], p) &&
                project_point_curve_data(record_of(block, a), type_of(block, a), p, 1e-6, foot, &param, &dist) == 0 &&
                dist < kDistTol && within(c, param))
              hits.push_back({param, o.range[e]});
        // Nearest meeting of the earlier candidates. A new candidate must be strictly nearer,
        // which settles ties for the earlier curve; with nothing found yet, a meeting exactly at
        // far still counts.
        const double bound = best;
        for (const hit& h : hits) {
          double x = h.here;
          if (sense > 0) {
            // A meeting behind the walk on a closed curve is reached after coming round: period
            // 6.283, place 5.0, meeting at 1.0 gives 7.283. exit_param can therefore lie outside
            // the range.
            if (c.closed && x < cur_param - kParamTol) x += period;
            if (!(x > cur_param + kParamTol && x <= best && (cand == nb || !found || x < bound))) continue;
          } else {
            if (c.closed && x > cur_param + kParamTol) x -= period;
            if (!(x < cur_param - kParamTol && x >= best && (cand == nb || !found || x > bound))) continue;
          }
          best = x;
          exit_param = x;
          entry_param = h.there;
          cand = nb;
          found = true;
        }
      }
      if (found) break;
      if (reversed) {
        progress_error("ERROR : Failed to correctly process region point\n");
        return -1;
      }
      // On the first step the list direction flips before the walk's sense does. step then stays
      // -1, so later ties favour the curve listed before the current one.
      if (step == 1 && next < 0) {
        step = -1;
        continue;
      }
      // Nothing lies ahead, so the walk goes back from the same entry: that parameter moves to the
      // other end of the trim, and the exit found next overwrites the end it left.
      if (sense > 0)
        c.end = c.start;
      else
        c.start = c.end;
      sense = -sense;
      reversed = true;
    }
    if (trace()) {
      progress_debug("<FEAT> : Current Curve %d : Int : %f \n", ids[current], exit_param);
      progress_debug("<FEAT> : Next Curve %d : Int : %f \n", ids[cand], entry_param);
    }
    // The walk began somewhere inside the first curve, so that one gets its exit now and its entry
    // when the walk comes back to it.
    c.used = 1;
    (sense > 0 ? c.end : c.start) = exit_param;
    double dc[3], dn[3];
    if (!tangent(block, ids[current], wrapped(c, exit_param), dc, &degenerate)) {
      progress_error(degenerate ? "ERROR : Failed to find region point curve %d unit vec\n"
                                : "ERROR : Failed to find curve %d derivatives \n",
                     ids[current]);
      return -1;
    }
    const curve_state& nc = cs[static_cast<size_t>(cand)];
    if (!tangent(block, ids[cand], wrapped(nc, entry_param), dn, &degenerate)) {
      progress_error(degenerate ? "ERROR : Failed to find region point curve %d unit vec\n"
                                : "ERROR : Failed to find curve %d derivatives \n",
                     ids[cand]);
      return -1;
    }
    // A left turn needs old sense * new sense * z > 0. Heading along (1, 0) with sense 1 and
    // meeting tangent (0, -1) gives z = -1, so the next curve is walked down in parameter, along
    // (0, 1). Where the curves are tangent there is no left, and the walk keeps its heading.
    const double z = dc[0] * dn[1] - dc[1] * dn[0];
    if (std::fabs(z) < kTangency)
      sense = dc[0] * dn[0] + dc[1] * dn[1] + dc[2] * dn[2] < 0 ? -sense : sense;
    else
      sense = sense * z > 0 ? 1 : -1;
    curve_state& ns = cs[static_cast<size_t>(cand)];
    (sense > 0 ? ns.start : ns.end) = entry_param;
    next = cand;
    current = cand;
    cur_param = entry_param;
  }

  const int B = block->count;
  for (int i = 0; i < n; ++i) {
    const curve_state& c = cs[static_cast<size_t>(i)];
    if (!c.used) {
      if (trace()) progress_debug("<FEAT> : %d : Curve %d : NOT Used\n", i, ids[i]);
      continue;
    }
    // A full block must be able to grow, and the slot at the count must be empty, before a copy
    // goes in.
    if ((block->count >= block->capacity && (block->fixed || grow_gco_block(block, block->count + 1) != 0)) ||
        block->slots[block->count].record || copy_gco_data(block, ids[i], block->slots, block->count) != 0) {
      progress_error("ERROR : in region point copy : curve %d\n", ids[i]);
      return -1;
    }
    const int copy = block->count++;
    block->slots[copy].id = 0;
    double s = c.start, e = c.end;
    // Exit and entry of the first curve come from different steps, so the arc may pass the range
    // end: start 6.0 and end 1.0 become 6.0 to 7.283.
    if (type_of(block, copy) == GCO_CONIC && s > e) e += 2 * M_PI;
    set_curve_trim(block, copy, s, e);
    if (trace()) progress_debug("<FEAT> : %d : Curve %d : Used between %f and %f\n", i, ids[i], s, e);
    // The copy was made from a turned curve and is not in ids, so the rotation object would not
    // bring it back.
    if (rot.on && transform_curve_rigid(rot.back, block, copy) != 0) {
      progress_error("ERROR : in region point rotate back : curve %d\n", ids[i]);
      return -1;
    }
  }
  // Written after the last step that can fail, so an error return leaves the caller's list alone.
  region->clear();
  for (int id = B; id < block->count; ++id) region->push_back(id);
  if (trace()) progress_debug("<FEAT> : Original curves : %d Used in region %d\n", n, block->count - B);
  return 0;
}
