/*
 * Gathers unit normals and directions from planes, tcylinders and srevolutions, makes nearly equal
 * ones equal and nearly square ones square, and writes the result back into the records.
 * collect_face_directions fills one face_dirs per face, harmonise_directions edits the whole set
 * in place, and apply_face_directions then reshapes one surface from its entry. The generator kind
 * found while collecting (1 flat pcurve, 2 straight pcurve, 0 otherwise) has to be carried to the
 * apply step. The apply functions read plane 0 and direction 0 only, so the order in which the
 * collectors add planes matters. Surfaces of other types pass through untouched with status 0.
 */
#include "brep/fixer/face_directions.h"

#include <array>
#include <cmath>
#include <cstring>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/constraint_model.h"
#include "brep/fixer/fixer_surfaces.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// The two points of a one-section, two-point string, or null.
double* two_point_string(gco::string* s) {
  if (!s || s->nsections != 1 || !s->sections || s->sections[0].npoints != 2 ||
      !s->sections[0].points)
    return nullptr;
  // Six doubles in the record itself, start point at +0 and end point at +3; the apply functions
  // move the axis or sweep by writing through this pointer.
  return s->sections[0].points;
}

// Only a straight two-point sweep is handled; another directrix gives null, which the tcylinder
// functions turn into -1.
double* tcyl_directrix(gco::tcylinder* t) {
  if (!t || !t->directrix || t->directrix->curve_type != GCO_STRING) return nullptr;
  return two_point_string(static_cast<gco::string*>(t->directrix->curve));
}

// Model-space centre and axes of a conic.
void conic_frame(const gco::conic* c, double centre[3], double x[3], double y[3], double n[3]) {
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], centre, x, y, n);
}

// Rebuilds the conic's frame from a model-space centre and x, y directions.
int rebuild_conic(gco::conic* c, const double centre[3], const double x[3], const double y[3]) {
  double xd[3] = {x[0], x[1], x[2]}, yd[3] = {y[0], y[1], y[2]}, local[3], m[9];
  // The record is written only after the new frame has been built, so a failure leaves the conic
  // as it was. The radii are not touched.
  if (build_axis_system(centre, xd, yd, local, m) != 0) return -1;
  std::memcpy(&c->orient[0][0], m, sizeof m);
  std::memcpy(c->vertex, local, sizeof local);
  return 0;
}

void set_plane(dir_plane* p, const double n[3], const double origin[3]) {
  for (int i = 0; i < 3; ++i) {
    p->normal[i] = n[i];
    p->origin[i] = origin[i];
  }
  // Subtracting from 0.0 instead of negating gives +0 for a plane through the model origin, where
  // a plain minus would give -0.
  p->offset = 0.0 - vec_dot(n, origin);
}

void add_plane(face_dirs* d, const double n[3], const double origin[3]) {
  // A fourth plane is dropped silently. The first one added becomes plane 0, the one the generator
  // is later moved onto.
  if (d->nplanes >= 3) return;
  set_plane(&d->planes[d->nplanes++], n, origin);
}

void control_point(const gco::pcurve* pc, int i, double out[3]) {
  // Points are stored in groups of four relative to the curve's origin; the fourth value is not
  // used here. Code that writes a point back must take the origin off again.
  for (int k = 0; k < 3; ++k) out[k] = pc->points[4 * i + k] + pc->origin[k];
}

// Saved points or conic of a dump (mode 1), compared at mode 2.
struct axis_dump {
  double p[6] = {0, 0, 0, 0, 0, 0};
};
struct conic_dump {
  double centre[3] = {0, 0, 0}, orient[9] = {0}, radius = 0.0;
};

// Both calls must happen under the same fix_debug setting, since mode 1 saves nothing while it is
// off. Mode 2 prints only when a coordinate moved by more than 1e-9, which keeps unchanged
// surfaces out of the log.
void dump_axis_change(int mode, const char* label, const double* pts, axis_dump* saved) {
  if (!fix_debug || !pts) return;
  if (mode == 1) {
    std::memcpy(saved->p, pts, sizeof saved->p);
    return;
  }
  bool moved = false;
  for (int i = 0; i < 6; ++i) moved = moved || std::fabs(pts[i] - saved->p[i]) > 1e-9;
  if (!moved) return;
  const double* s = saved->p;
  progress_info("original %s\n   %-.9f, %-.9f, %-.9f   %-.9f, %-.9f, %-.9f\n", label, s[0], s[1],
                s[2], s[3], s[4], s[5]);
  progress_info("modded %s\n   %-.9f, %-.9f, %-.9f   %-.9f, %-.9f, %-.9f\n", label, pts[0],
                pts[1], pts[2], pts[3], pts[4], pts[5]);
}

void dump_conic_change(int mode, const char* label, const gco::conic* c, conic_dump* saved) {
  if (!fix_debug || !c) return;
  if (mode == 1) {
    std::memcpy(saved->centre, c->vertex, sizeof saved->centre);
    std::memcpy(saved->orient, &c->orient[0][0], sizeof saved->orient);
    saved->radius = c->hmajor;
    return;
  }
  // The major half-axis stands for the radius in this trace; a change of the minor one alone is
  // not reported.
  bool moved = std::fabs(c->hmajor - saved->radius) > 1e-9;
  for (int i = 0; i < 3; ++i) moved = moved || std::fabs(c->vertex[i] - saved->centre[i]) > 1e-9;
  for (int i = 0; i < 9; ++i)
    moved = moved || std::fabs((&c->orient[0][0])[i] - saved->orient[i]) > 1e-9;
  if (!moved) return;
  progress_info("%s start origin %-.9f %-.9f %-.9f  radius %.9f\n", label, saved->centre[0],
                saved->centre[1], saved->centre[2], saved->radius);
  for (int r = 0; r < 3; ++r)
    progress_info("conic orient start %-.9f %-.9f %-.9f\n", saved->orient[3 * r],
                  saved->orient[3 * r + 1], saved->orient[3 * r + 2]);
  progress_info("%s modded origin %-.9f %-.9f %-.9f  radius %.9f\n", label, c->vertex[0],
                c->vertex[1], c->vertex[2], c->hmajor);
  for (int r = 0; r < 3; ++r)
    progress_info("conic orient modded %-.9f %-.9f %-.9f\n", c->orient[r][0], c->orient[r][1],
                  c->orient[r][2]);
}

int small_components(const double v[3]) {
  int k = 0;
  for (int i = 0; i < 3; ++i) k += std::fabs(v[i]) < 1e-10 ? 1 : 0;
  return k;
}
// Exactly two components must be below 1e-10, so a zero vector, with three of them, does not count
// as aligned.
bool axis_aligned(const double v[3]) { return small_components(v) == 2; }
// Valid only after axis_aligned: each larger component becomes a full 1 or -1, so (0.6, 0.8, 0)
// would turn into (1, 1, 0), which is no unit vector.
void snap_axis(double v[3]) {
  for (int i = 0; i < 3; ++i) v[i] = std::fabs(v[i]) < 1e-10 ? 0.0 : (v[i] > 0 ? 1.0 : -1.0);
}

}  // namespace

// Classifies the control points, not sampled curve points. Returns 2 for a line (values 0 to 2
// hold its direction, value 3 is not set), 1 for a plane (normal and offset), 0 for neither and -1
// for unusable input. For points (0,0,2), (1,0,2), (1,1,2) the direction is (1,0,0), the farthest
// residual (0,1,0), and the plane comes out as normal (0,0,1) with offset -2.
int pcurve_plane_or_line(const gco::pcurve* pc, double tol, double values[4]) {
  if (!pc || !pc->points || pc->npoints < 2) return -1;
  const int n = pc->npoints;
  double P0[3], M[3], u[3];
  control_point(pc, 0, P0);
  // The middle control point gives the trial direction because the last one coincides with the
  // first on a closed curve. If the middle one coincides with the first as well, the normalise
  // below fails and the result is -1.
  control_point(pc, n >= 3 ? n / 2 : 1, M);
  vec_sub(M, P0, u);
  if (vec_normalize(u) != 0) return -1;
  double worst = -1.0, far[3] = {0, 0, 0};
  for (int i = 1; i < n; ++i) {
    double P[3], d[3];
    control_point(pc, i, P);
    vec_sub(P, P0, d);
    const double k = vec_dot(d, u);
    double r[3] = {d[0] - k * u[0], d[1] - k * u[1], d[2] - k * u[2]};
    const double q = vec_dot(r, r);
    // Keeps the largest squared distance from the trial line together with its residual vector;
    // that vector later spans the plane with u, and the farthest point gives the best conditioned
    // normal.
    if (q > worst) {
      worst = q;
      std::memcpy(far, r, sizeof far);
    }
  }
  if (worst < tol * tol) {
    std::memcpy(values, u, 3 * sizeof(double));
    return 2;
  }
  double w[3] = {far[0], far[1], far[2]}, nrm[3];
  if (vec_normalize(w) != 0) return -1;
  if (vec_unit_cross(u, w, nrm, tol) != 0) return -1;
  for (int i = 1; i < n; ++i) {
    double P[3], d[3];
    control_point(pc, i, P);
    vec_sub(P, P0, d);
    // One control point farther than tol from the candidate plane makes the curve a space curve,
    // and values is left unwritten.
    if (std::fabs(vec_dot(d, nrm)) > tol) return 0;
  }
  double abs0[3];
  control_point(pc, 0, abs0);
  std::memcpy(values, nrm, 3 * sizeof(double));
  values[3] = -vec_dot(nrm, abs0);
  return 1;
}

// Records the plane holding the generator and the direction of the axis. A pcurve that is neither
// flat nor straight adds no plane but still gives 0, and apply_srev_directions then answers -1 for
// the missing plane.
int srev_directions(gco_block* block, int surf_id, double tol, face_dirs* dirs, int* gen_kind) {
  *gen_kind = 0;
  gco::srevolution* s = fixer_srev(block, surf_id);
  double* ax = s ? two_point_string(s->axis) : nullptr;
  if (!ax || !s->curve || !s->curve->curve) return -1;
  const double* P0 = ax;
  double a[3];
  vec_sub(ax + 3, ax, a);
  if (vec_normalize(a) != 0) return -1;
  const gco::generator* g = s->curve;
  if (gco::pcurve* pc = generator_pcurve(g)) {
    double v[4];
    const int r = pcurve_plane_or_line(pc, tol, v);
    double Q[3];
    if (pc->points) control_point(pc, 0, Q);
    if (r == 1) {
      add_plane(dirs, v, Q);
      *gen_kind = 1;
    } else if (r == 2) {
      double n[3], q[3];
      // A straight generator parallel to the axis, as on a cylinder, has no cross product with it,
      // so the plane is spanned with the vector from the axis start to the generator. With the
      // axis along z through the origin and the line through (1,0,0), z cross x gives the normal
      // (0,1,0), whose plane holds both lines.
      if (vec_unit_cross(v, a, n, tol) != 0) {
        vec_sub(Q, P0, q);
        if (vec_unit_cross(v, q, n, tol) != 0) return -1;
      }
      add_plane(dirs, n, Q);
      *gen_kind = 2;
    }
  } else if (gco::string* st = generator_string(g)) {
    if (st->nsections < 1 || !st->sections || st->sections[0].npoints < 2) return -1;
    const double* p0 = st->sections[0].points;
    const double* p1 = p0 + 3;
    double e[3], n[3], q[3];
    vec_sub(p1, p0, e);
    if (vec_unit_cross(e, a, n, tol) != 0) {
      vec_sub(p0, P0, q);
      if (vec_unit_cross(e, q, n, tol) != 0) return -1;
    }
    const double mid[3] = {(p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2, (p0[2] + p1[2]) / 2};
    add_plane(dirs, n, mid);
    // The normal is perpendicular to the segment, so its start and its midpoint give the same
    // offset up to rounding. harmonise_directions computes the offset again from the origin, here
    // the midpoint.
    dirs->planes[dirs->nplanes - 1].offset = -vec_dot(n, p0);
  } else if (gco::conic* c = generator_conic(g)) {
    double ctr[3], x[3], y[3], n[3];
    conic_frame(c, ctr, x, y, n);
    add_plane(dirs, n, ctr);
  } else {
    return -1;
  }
  dirs->ndirs = 1;
  std::memcpy(dirs->dirs[0], a, sizeof a);
  return 0;
}

// Curved generators record their own plane, up to two end planes and the sweep direction. Straight
// ones record only the single plane of the flat surface and no direction, so the apply step has no
// harmonised sweep for them and fits the sweep to that plane instead.
int tcyl_directions(gco_block* block, int surf_id, double tol, face_dirs* dirs, int* gen_kind) {
  *gen_kind = 0;
  gco::tcylinder* t = fixer_tcyl(block, surf_id);
  double* dx = tcyl_directrix(t);
  if (!dx || !t->curve || !t->curve->curve) return -1;
  // The generator is placed in space at the directrix's start.
  const double* D0 = dx;
  double a[3];
  vec_sub(dx + 3, dx, a);
  if (vec_normalize(a) != 0) return -1;
  bool keep_dir = false;
  // Planes 2 and 3: through the generator's ends, along its end tangents and the sweep.
  auto end_planes = [&](const double* tq) {
    for (int k = 0; k < 2; ++k) {
      const double* Q = tq + 6 * k;
      const double* T = Q + 3;
      double n[3], Qs[3];
      for (int i = 0; i < 3; ++i) Qs[i] = Q[i] + D0[i];
      if (vec_unit_cross(T, a, n, tol) == 0) add_plane(dirs, n, Qs);
    }
  };
  const double ends[2] = {0.0, 1.0};
  if (gco::pcurve* pc = generator_pcurve(t->curve)) {
    double v[4];
    const int r = pcurve_plane_or_line(pc, tol, v);
    double Q[3];
    if (pc->points) control_point(pc, 0, Q);
    for (int i = 0; i < 3; ++i) Q[i] += D0[i];
    if (r == 1) {
      add_plane(dirs, v, Q);
      *gen_kind = 1;
      keep_dir = true;
      double tq[12];
      if (eval_pcurve_tangents(pc, 2, ends, 1, tq) == 0) end_planes(tq);
    } else if (r == 2) {
      double n[3];
      if (vec_unit_cross(v, a, n, tol) != 0) return -1;
      add_plane(dirs, n, Q);
      *gen_kind = 2;
    } else {
      // A space curve contributes nothing at all, not even the sweep, and the surface keeps its
      // shape in the apply step.
      return 0;
    }
  } else if (gco::string* st = generator_string(t->curve)) {
    if (st->nsections < 1 || !st->sections || st->sections[0].npoints < 2) return -1;
    const double* p0 = st->sections[0].points;
    const double* p1 = p0 + 3;
    double e[3], n[3];
    vec_sub(p1, p0, e);
    if (vec_unit_cross(e, a, n, tol) != 0) return -1;
    const double mid[3] = {(p0[0] + p1[0]) / 2 + D0[0], (p0[1] + p1[1]) / 2 + D0[1],
                           (p0[2] + p1[2]) / 2 + D0[2]};
    add_plane(dirs, n, mid);
  } else if (gco::conic* c = generator_conic(t->curve)) {
    double ctr[3], x[3], y[3], n[3];
    conic_frame(c, ctr, x, y, n);
    // Only the centre needs the shift to the directrix start; the axes are directions and do not
    // change under a translation.
    for (int i = 0; i < 3; ++i) ctr[i] += D0[i];
    add_plane(dirs, n, ctr);
    keep_dir = true;
    double tq[12];
    if (eval_conic_tangents(c, 2, ends, 1, tq) == 0) end_planes(tq);
  } else {
    return -1;
  }
  if (keep_dir) {
    dirs->ndirs = 1;
    std::memcpy(dirs->dirs[0], a, sizeof a);
  }
  return 0;
}

int plane_directions(gco_block* block, int face_id, double tol, face_dirs* dirs) {
  gco_slot* fs = gco_slot_at(block, face_id);
  const gco::face* f = fs ? static_cast<const gco::face*>(fs->record) : nullptr;
  gco::plane* p = (f && fs->header && fs->header->type == GCO_FACE) ? fixer_plane(block, f->surfid) : nullptr;
  if (!p) return -1;
  double n[3];
  // The normal comes from the u and v vectors and the offset from the origin point; the stored a,
  // b, c, d are not read.
  if (vec_unit_cross(p->uvec, p->vvec, n, tol) != 0) return -1;
  add_plane(dirs, n, p->org);
  return 0;
}

// Clears the output first, so the entry of a face without a usable surface is empty and takes no
// part in the grouping. A status of 0 therefore does not mean that anything was collected.
int collect_face_directions(gco_block* block, int face_id, double tol, face_dirs* dirs,
                            int* gen_kind) {
  *dirs = face_dirs();
  *gen_kind = 0;
  gco_slot* fs = gco_slot_at(block, face_id);
  if (!fs || !fs->header || fs->header->type != GCO_FACE || !fs->record) return 0;
  const int surf = static_cast<const gco::face*>(fs->record)->surfid;
  switch (fixer_surface_type(block, surf)) {
    case GCO_TCYLINDER:
      return tcyl_directions(block, surf, tol, dirs, gen_kind);
    case GCO_SREVOLUTION:
      return srev_directions(block, surf, tol, dirs, gen_kind);
    case GCO_PLANE:
      return plane_directions(block, face_id, tol, dirs);
    default:
      return 0;
  }
}

// Works in four passes: group parallel vectors, square nearly perpendicular groups, write the
// group vectors back, and merge offsets of coplanar planes. The order matters, because offsets can
// be compared only once the normals in a group are equal up to sign. a is the wide tolerance, used
// for angles and for offset distances, b the narrow one that decides what already counts as zero
// or as a round value.
int harmonise_directions(std::vector<face_dirs>* dirs, int count, double a, double b) {
  struct entry {
    double* v;           // the record's normal or direction
    dir_plane* plane;    // null for a direction
    int leader = -1;     // -1 unassigned; itself for a leader
    double sign = 1.0;
    bool done = false;
    int count = 0;
  };
  std::vector<entry> list;
  // The list points into the face_dirs records, so the vector must not be resized while the list
  // is in use.
  for (int f = 0; f < count && f < (int)dirs->size(); ++f) {
    face_dirs& d = (*dirs)[f];
    for (int k = 0; k < d.nplanes; ++k) list.push_back({d.planes[k].normal, &d.planes[k]});
    for (int k = 0; k < d.ndirs; ++k) list.push_back({d.dirs[k], nullptr});
  }
  const int n = (int)list.size();
  // For a small angle t, 1 - cos t is about t*t/2, so this limit admits angles up to roughly 4.5
  // a. With a = 0.001 it is 1e-5, about 0.0045 rad.
  const double u = 10.0 * a * a;
  std::vector<std::array<double, 3>> group(n);
  // Grouping.
  for (int i = 0; i < n; ++i) {
    if (list[i].leader >= 0) continue;
    list[i].leader = i;
    list[i].count = 1;
    list[i].sign = 1.0;
    double g[3] = {list[i].v[0], list[i].v[1], list[i].v[2]};
    if (axis_aligned(g)) snap_axis(g);
    // The group vector shifts while members join, so a second sweep tests the later entries
    // against the refined vector and can take in one that was just out of reach before.
    for (int sweep = 0; sweep < 2; ++sweep)
      for (int w = i + 1; w < n; ++w) {
        double* v = list[w].v;
        const double d = vec_dot(g, v);
        double s;
        // Opposite vectors share a group too; the sign remembers the sense, so that the write-back
        // does not flip a normal or an axis.
        if (std::fabs(d - 1.0) < u)
          s = 1.0;
        else if (std::fabs(d + 1.0) < u)
          s = -1.0;
        else
          continue;
        // A group vector that already lies on a coordinate axis is exact and is not averaged away;
        // the new member is only counted.
        if (small_components(g) >= 2) {
        } else if (!axis_aligned(v)) {
          const double c = list[i].count;
          for (int k = 0; k < 3; ++k) g[k] = (c * g[k] + s * v[k]) / (c + 1.0);
          vec_normalize(g);
        } else {
          // One axis-aligned member outweighs the mean gathered so far: the group takes its exact
          // direction, turned into the leader's sense.
          snap_axis(v);
          for (int k = 0; k < 3; ++k) g[k] = s * v[k];
        }
        list[i].count += 1;
        list[w].leader = i;
        list[w].sign = s;
      }
    for (int k = 0; k < 3; ++k)
      if (std::fabs(g[k]) < b) g[k] = 0.0;
    vec_normalize(g);
    group[i] = {g[0], g[1], g[2]};
  }
  // Squaring of nearly perpendicular groups.
  for (int h = 0; h < n; ++h) {
    if (list[h].leader != h) continue;
    list[h].done = true;
    std::vector<int> near;
    // Only group leaders are compared, and a group already handled is not bent again as the second
    // partner. For unit vectors a dot product below a means they are within about a radians of a
    // right angle.
    for (int k = h + 1; k < n; ++k)
      if (list[k].leader == k && !list[k].done &&
          std::fabs(vec_dot(group[h].data(), group[k].data())) < a)
        near.push_back(k);
    for (int k : near) {
      double* gh = group[h].data();
      double* gk = group[k].data();
      double c[3], r[3];
      // An axis-aligned partner stays fixed and the current group is turned square to it; if both
      // are aligned, nothing changes.
      if (axis_aligned(gk)) {
        if (!axis_aligned(gh) && vec_unit_cross(gk, gh, c, a) == 0 &&
            vec_unit_cross(c, gk, r, a) == 0)
          std::memcpy(gh, r, sizeof r);
      } else if (vec_unit_cross(gh, gk, c, a) == 0 && vec_unit_cross(c, gh, r, a) == 0) {
        std::memcpy(gk, r, sizeof r);
      }
      list[k].done = true;
    }
  }
  // Write back.
  for (int i = 0; i < n; ++i) {
    const double* g = group[list[i].leader].data();
    // + 0.0: a zero stays +0, so untouched geometry keeps its bits.
    for (int k = 0; k < 3; ++k) list[i].v[k] = list[i].sign * g[k] + 0.0;
    // The normal has turned about the plane's origin point, so the old offset no longer fits it.
    if (list[i].plane)
      list[i].plane->offset = 0.0 - vec_dot(list[i].plane->normal, list[i].plane->origin);
  }
  // Coplanar planes: one offset for the planes of a group that lie within a of each other,
  // snapped to a multiple of 0.01 when one of them sits on it.
  std::vector<bool> taken(n, false);
  for (int i = 0; i < n; ++i) {
    if (!list[i].plane || taken[i]) continue;
    // Offsets are compared in the leader's sense. Normal (0,0,1) with offset -5 and normal
    // (0,0,-1) with offset 5 and sign -1 are the same plane, and both give -5 here.
    double E = list[i].sign * list[i].plane->offset;
    const double moved = E + (E >= 0 ? 0.1 * a : -0.1 * a);
    // The nudge of 0.1 a away from zero keeps a value just under a round one from being cut to the
    // step below. With a = 1e-5, E = 0.2499995 becomes 0.2500005 and truncates to 0.25; without
    // the nudge it would give 0.24.
    const double G = std::trunc(moved * 100.0) * 0.01;
    bool H = std::fabs(E - G) < b;
    std::vector<int> joined;
    int k = 1;
    for (int j = i + 1; j < n; ++j) {
      if (!list[j].plane || taken[j] || list[j].leader != list[i].leader) continue;
      const double value = list[j].sign * list[j].plane->offset;
      // The distance is taken to the running mean, so the result can depend on the order of the
      // planes in the list.
      if (std::fabs(value - E) >= a) continue;
      taken[j] = true;
      joined.push_back(j);
      if (std::fabs(value - G) < b) H = true;
      E = (E * k + value) / (k + 1);
      ++k;
    }
    // A plane with no partner keeps its own offset, even when it lies close to a round value.
    if (joined.empty()) continue;
    // Snapping needs both a member within b of the round value and a mean within 0.1 a of it;
    // otherwise the mean is used as it is.
    if (H && std::fabs(E - G) < 0.1 * a) E = G;
    list[i].plane->offset = E * list[i].sign + 0.0;
    for (int j : joined) list[j].plane->offset = E * list[j].sign + 0.0;
  }
  return 0;
}

int apply_srev_directions(gco_block* block, int surf_id, double tol, const face_dirs& dirs,
                          int gen_kind) {
  gco::srevolution* s = fixer_srev(block, surf_id);
  double* ax = s ? two_point_string(s->axis) : nullptr;
  if (!ax || dirs.nplanes < 1 || dirs.ndirs < 1 || !s->curve || !s->curve->curve) return -1;
  const double* N = dirs.planes[0].normal;
  const double F = dirs.planes[0].offset;
  // The point of plane 0 nearest the model origin. It is built from the offset, so a merged or
  // snapped offset reaches the control points.
  const double O[3] = {-F * N[0], -F * N[1], -F * N[2]};
  const double* d = dirs.dirs[0];
  double* P0 = ax;
  double* P1 = ax + 3;
  axis_dump saved_axis;
  dump_axis_change(1, "srev axis", ax, &saved_axis);
  const gco::generator* g = s->curve;
  if (gco::pcurve* pc = generator_pcurve(g)) {
    if (gen_kind == 1 || gen_kind == 2) {
      for (int i = 0; i < pc->npoints; ++i) {
        double P[3], q[3];
        control_point(pc, i, P);
        vec_sub(P, O, q);
        const double A = vec_dot(q, N);
        const double before[3] = {pc->points[4 * i], pc->points[4 * i + 1], pc->points[4 * i + 2]};
        // Takes off the distance along the normal and returns to the curve's local coordinates.
        for (int k = 0; k < 3; ++k) pc->points[4 * i + k] = P[k] - A * N[k] - pc->origin[k];
        if (fix_debug && std::fabs(A) > 1e-9) {
          progress_debug("srev pcurve start point %-.9f, %-.9f, %-.9f\n", before[0], before[1],
                         before[2]);
          progress_debug("           modded point %-.9f, %-.9f, %-.9f\n", pc->points[4 * i],
                         pc->points[4 * i + 1], pc->points[4 * i + 2]);
        }
      }
      // Whatever was cached for the curve belongs to the old control points and must go once they
      // have moved.
      free_pcurve_data(&pc->cache);
      // The axis start stays and the end is placed one unit along the harmonised direction; the
      // old length of the axis is not kept.
      for (int k = 0; k < 3; ++k) P1[k] = P0[k] + d[k];
    }
  } else if (generator_string(g)) {
    for (int k = 0; k < 3; ++k) P1[k] = P0[k] + d[k];
  } else if (gco::conic* c = generator_conic(g)) {
    conic_dump saved;
    dump_conic_change(1, "srev conic", c, &saved);
    double ctr[3], x[3], y[3], n[3];
    conic_frame(c, ctr, x, y, n);
    double t[3], n2[3], y2[3];
    bool rebuilt = false;
    // When the axis already lies in the conic's plane direction to within 1e-7, the double cross
    // product takes the remaining axis component out of the normal, which makes the two exactly
    // square. Otherwise the conic takes the harmonised normal.
    if (std::fabs(vec_dot(d, n)) < 1e-7 && vec_unit_cross(d, n, t, tol) == 0 &&
        vec_unit_cross(t, d, n2, tol) == 0 && vec_unit_cross(n2, x, y2, tol) == 0) {
      rebuilt = rebuild_conic(c, ctr, x, y2) == 0;
    } else if (vec_unit_cross(N, x, y2, tol) == 0) {
      rebuilt = rebuild_conic(c, ctr, x, y2) == 0;
    }
    dump_conic_change(2, "srev conic", c, &saved);
    for (int k = 0; k < 3; ++k) P1[k] = P0[k] + d[k];
    double nn[3];
    if (rebuilt)
      conic_frame(c, ctr, x, y, nn);
    else
      std::memcpy(nn, n, sizeof nn);
    double q[3];
    vec_sub(P0, ctr, q);
    const double w0 = vec_dot(q, nn);
    // The axis is pulled into the conic's plane only if both its points are within 10 tol of it;
    // with tol = 0.001, distances of 0.004 and 0.006 are removed. A larger distance counts as a
    // real offset and stays.
    if (std::fabs(w0) < 10.0 * tol) {
      vec_sub(P1, ctr, q);
      const double w1 = vec_dot(q, nn);
      if (std::fabs(w1) < 10.0 * tol)
        for (int k = 0; k < 3; ++k) {
          P0[k] -= w0 * nn[k];
          P1[k] -= w1 * nn[k];
        }
    }
  } else {
    return -1;
  }
  free_srevolution_cache(&s->cache);
  dump_axis_change(2, "srev axis", ax, &saved_axis);
  int uc = 0, vc = 0;
  double box[4];
  // The range is computed on every call, after the cache has been dropped, and its values are
  // discarded here. A failure is only traced and does not change the status.
  if (get_srev_range_tol(s, 10.0 * tol, &uc, &vc, box) != 0 && fix_debug)
    progress_debug("Error in surface degeneracy constraint for surface %d\n", surf_id);
  return 0;
}

int apply_tcyl_directions(gco_block* block, int surf_id, double tol, const face_dirs& dirs,
                          int gen_kind) {
  gco::tcylinder* t = fixer_tcyl(block, surf_id);
  double* dx = tcyl_directrix(t);
  if (!dx || !t->curve || !t->curve->curve) return -1;
  double* P0 = dx;
  double* P1 = dx + 3;
  axis_dump saved_axis;
  dump_axis_change(1, "tcyl vector", dx, &saved_axis);
  if (dirs.ndirs > 0) {
    // The sweep takes the harmonised direction; its start stays where the generator is
    // placed, so the surface does not move sideways.
    const double* d = dirs.dirs[0];
    // The sweep keeps its length, which sets the extent of the surface; only its direction
    // changes.
    double e[3];
    vec_sub(P1, P0, e);
    const double L = vec_norm(e);
    for (int k = 0; k < 3; ++k) P1[k] = P0[k] + L * d[k];
  }
  dump_axis_change(2, "tcyl vector", dx, &saved_axis);
  free_tcylinder_cache(&t->cache);
  if (dirs.nplanes < 1) return 0;
  const double* N = dirs.planes[0].normal;
  const double* O = dirs.planes[0].origin;
  // Distance of a model-space point from plane 0.
  auto off = [&](const double* P) {
    double q[3];
    vec_sub(P, O, q);
    return vec_dot(q, N);
  };
  const gco::generator* g = t->curve;
  if (gco::pcurve* pc = generator_pcurve(g)) {
    if (gen_kind != 1 && gen_kind != 2) return 0;
    for (int i = 0; i < pc->npoints; ++i) {
      double P[3];
      control_point(pc, i, P);
      for (int k = 0; k < 3; ++k) P[k] += P0[k];
      const double A = off(P);
      const double before[3] = {pc->points[4 * i], pc->points[4 * i + 1], pc->points[4 * i + 2]};
      // The stored point and its model-space place differ by translations only, so the correction
      // applies unchanged to the stored values. With the directrix start at z = 5, a stored z of
      // 0.002 and the plane z = 5, A is 0.002 and the stored z becomes 0.
      for (int k = 0; k < 3; ++k) pc->points[4 * i + k] -= A * N[k];
      if (fix_debug) {
        progress_debug("pcurve start point %-.8f, %-.8f, %-.8f\n", before[0], before[1], before[2]);
        progress_debug("       modded point %-.8f, %-.8f, %-.8f\n", pc->points[4 * i],
                       pc->points[4 * i + 1], pc->points[4 * i + 2]);
      }
    }
    free_pcurve_data(&pc->cache);
    if (gen_kind == 2) {
      // A flat tcylinder: the sweep keeps within the plane.
      dump_axis_change(1, "tcyl vector", dx, &saved_axis);
      double e[3];
      vec_sub(P1, P0, e);
      const double k = vec_dot(e, N);
      for (int i = 0; i < 3; ++i) P1[i] -= k * N[i];
    }
  } else if (gco::conic* c = generator_conic(g)) {
    conic_dump saved;
    dump_conic_change(1, "tcyl conic", c, &saved);
    double ctr[3], x[3], y[3], n[3], y2[3], x2[3];
    conic_frame(c, ctr, x, y, n);
    // The second product is the old x axis laid into the plane, so the conic's start direction
    // changes as little as possible. The centre and the radii stay.
    if (vec_unit_cross(N, x, y2, tol) == 0 && vec_unit_cross(y2, N, x2, tol) == 0)
      rebuild_conic(c, ctr, x2, y2);
    dump_conic_change(2, "tcyl conic", c, &saved);
    return 0;
  } else if (gco::string* st = generator_string(g)) {
    if (st->nsections < 1 || !st->sections || st->sections[0].npoints < 2) return -1;
    axis_dump saved_gen;
    double* gp = st->sections[0].points;
    dump_axis_change(1, "tcyl generator", gp, &saved_gen);
    // First both generator ends go onto the plane, as placed at the directrix start. The loop over
    // the directrix ends then relies on the first generator point being there already: its start
    // hardly moves, and its end loses the part of the sweep that leaves the plane.
    for (int j = 0; j < 2; ++j) {
      double P[3];
      for (int k = 0; k < 3; ++k) P[k] = gp[3 * j + k] + P0[k];
      const double A = off(P);
      for (int k = 0; k < 3; ++k) gp[3 * j + k] -= A * N[k];
    }
    dump_axis_change(2, "tcyl generator", gp, &saved_gen);
    dump_axis_change(1, "tcyl vector", dx, &saved_axis);
    for (int e = 0; e < 2; ++e) {
      double* P = dx + 3 * e;
      double Q[3];
      for (int k = 0; k < 3; ++k) Q[k] = gp[k] + P[k];
      const double A = off(Q);
      for (int k = 0; k < 3; ++k) P[k] -= A * N[k];
    }
  } else {
    return -1;
  }
  dump_axis_change(2, "tcyl vector", dx, &saved_axis);
  return 0;
}

int apply_plane_direction(gco_block* block, int surf_id, const face_dirs& dirs) {
  gco::plane* p = fixer_plane(block, surf_id);
  // A plane without exactly one collected plane is left alone and counts as success.
  if (!p || dirs.nplanes != 1) return 0;
  const double* n = dirs.planes[0].normal;
  const double off = dirs.planes[0].offset;
  if (fix_debug) {
    const double was[4] = {p->a, p->b, p->c, p->d}, now[4] = {n[0], n[1], n[2], off};
    bool moved = false;
    for (int i = 0; i < 4; ++i) moved = moved || std::fabs(was[i] - now[i]) > 1e-10;
    if (moved) {
      progress_debug(" Plane %d\n", surf_id);
      progress_debug(" Plane fixes a %-.9f to %-.9f\n", was[0], now[0]);
      progress_debug("             b %-.9f to %-.9f\n", was[1], now[1]);
      progress_debug("             c %-.9f to %-.9f\n", was[2], now[2]);
      progress_debug("             d %-.9f to %-.9f\n", was[3], now[3]);
    }
  }
  double v[3], u[3];
  // v is made square to the new normal and the old u, then u is laid into the plane. Both are
  // ready before the first write, so a failure here leaves the record as it was.
  if (vec_unit_cross(n, p->uvec, v, 1e-6) != 0 || vec_unit_cross(v, n, u, 1e-6) != 0) return -1;
  // Values equal to the stored ones are not written, so a plane that needs nothing keeps
  // its bits (a stored -0 stays -0).
  auto set = [](double* at, double value) {
    if (*at != value) *at = value;
  };
  set(&p->a, n[0]);
  set(&p->b, n[1]);
  set(&p->c, n[2]);
  set(&p->d, off);
  // Signed distance of the origin from the new plane, taken before the loop starts to change the
  // origin. For normal (0,0,1), offset -5 and origin height 5.002 it is 0.002, and the origin
  // drops to 5.
  const double k = vec_dot(n, p->org) + off;
  for (int i = 0; i < 3; ++i) {
    set(&p->org[i], p->org[i] - k * n[i]);
    set(&p->uvec[i], u[i]);
    set(&p->vvec[i], v[i]);
  }
  return 0;
}

// Takes a surface index, whereas collect_face_directions takes a face index; dirs and gen_kind
// must come from a face on this same surface.
int apply_face_directions(gco_block* block, int surf_id, double tol, const face_dirs& dirs,
                          int gen_kind) {
  switch (fixer_surface_type(block, surf_id)) {
    case GCO_TCYLINDER:
      return apply_tcyl_directions(block, surf_id, tol, dirs, gen_kind);
    case GCO_SREVOLUTION:
      return apply_srev_directions(block, surf_id, tol, dirs, gen_kind);
    case GCO_PLANE:
      return apply_plane_direction(block, surf_id, dirs);
    default:
      return 0;
  }
}
