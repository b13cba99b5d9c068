/*
 * Brings the surfaces of a solid into the few forms the fixer works with and removes tiny
 * misalignments from their defining data. prepare_fix_surfaces runs the passes in a fixed order:
 * convert surfaces to srevolutions, tcylinders or psurfaces, collect and harmonise directions over
 * all faces, apply them and align the generators, and last move far-off plane origins. Records are
 * replaced or edited inside their slots, so cached data must be dropped after an edit and a face's
 * uv curves must follow any change of its surface's parameters.
 */
#include "brep/fixer/surface_prep.h"

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/check/simplify.h"
#include "brep/faces/analytic_srev.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/surface_trim_map.h"
#include "brep/fixer/constraint_model.h"
#include "brep/fixer/face_directions.h"
#include "brep/fixer/fixer_surfaces.h"
#include "brep/prep/tcyl_axis.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/face.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/surfaces/srev_recognition.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace {

gco::face* face_record(gco_block* block, int face_id) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->header || s->header->type != GCO_FACE || !s->record) return nullptr;
  return static_cast<gco::face*>(s->record);
}

// Puts a new record of type `type` into the surface's slot, freeing the old one.
void replace_surface(gco_block* block, int surf, int type, void* record) {
  // The old record goes first, so a converter must have finished reading it, and pointers the
  // caller took from the slot are stale afterwards. The slot's header stays and just gets the new
  // type.
  free_gco_data(block->slots, surf);
  block->slots[surf].record = record;
  block->slots[surf].header->type = (decltype(block->slots[surf].header->type))type;
}

// Frees every uv curve of the face and builds them again.
void rebuild_face_uv_curves(gco_block* block, int face_id, gco::face* f) {
  const int n = face_edge_use_count(f);
  for (int k = 0; k < n && f->edgecurve; ++k)
    if (f->edgecurve[k]) free_pcurve(&f->edgecurve[k]);
  generate_face_edge_data_unit(block, face_id);
}

// Looks at the first edge use of the first domain only and takes it as the answer for the whole
// face.
bool first_use_has_uv(const gco::face* f) {
  return f && f->ndom > 0 && f->nedges && f->nedges[0] > 0 && f->edgecurve && f->edgecurve[0];
}

// Converts the face's surface by its type. [out] *from the type it started from, 0 when
// nothing was converted.
void convert_face_surface(gco_block* block, int surf, double prep_tol, double s, int* from) {
  *from = 0;
  gco_slot* slot = gco_slot_at(block, surf);
  if (!slot || !slot->header || !slot->record) return;
  if (slot->header->type == GCO_RSURFACE) {
    gco::psurface* ps = nullptr;
    if (rsurface_to_psurface_tol(static_cast<gco::rsurface*>(slot->record), s, &ps) == 0) {
      replace_surface(block, surf, GCO_PSURFACE, ps);
      *from = GCO_RSURFACE;
    }
  }
  // The type is read again from the slot, so a psurface just made from a ruled surface is tried
  // here too. If it is recognised *from ends as GCO_PSURFACE, otherwise it stays GCO_RSURFACE.
  if (slot->header->type == GCO_PSURFACE) {
    gco::psurface* ps = static_cast<gco::psurface*>(slot->record);
    gco::tcylinder* tc = nullptr;
    gco::srevolution* sr = nullptr;
    // A tcylinder is tried first; the srevolution test runs only when that fails, so a surface
    // that fits both becomes a tcylinder.
    if (simplify_psurface_to_tcyl(ps, &tc, s) == 0) {
      replace_surface(block, surf, GCO_TCYLINDER, tc);
      *from = GCO_PSURFACE;
      if (fix_debug) progress_debug("Psurface %d defined as tcyl\n", surf);
    } else if (psurface_to_srev(ps, &sr, s) == 0) {
      replace_surface(block, surf, GCO_SREVOLUTION, sr);
      *from = GCO_PSURFACE;
      if (fix_debug) progress_debug("Psurface %d defined as srev\n", surf);
      int uc = 0, vc = 0;
      double box[4];
      // A failure here is reported in debug runs and nothing more: the conversion stands and the
      // range values are dropped.
      if (get_srev_range_tol(sr, prep_tol, &uc, &vc, box) != 0 && fix_debug)
        progress_debug("Error in degen srev calcs\n");
    }
  }
  gco::srevolution* sr = nullptr;
  switch (slot->header->type) {
    case GCO_SPHERE:
      if (sphere_to_srev(static_cast<gco::sphere*>(slot->record), &sr) == 0) {
        replace_surface(block, surf, GCO_SREVOLUTION, sr);
        *from = GCO_SPHERE;
        if (fix_debug) progress_debug("Sphere %d redefined as srev\n", surf);
      }
      break;
    case GCO_TORUS:
      if (torus_to_srev(static_cast<gco::torus*>(slot->record), &sr) == 0) {
        replace_surface(block, surf, GCO_SREVOLUTION, sr);
        *from = GCO_TORUS;
        if (fix_debug) progress_debug("Torus %d redefined as srev\n", surf);
      }
      break;
    case GCO_CONE:
      if (cone_to_srev(static_cast<gco::cone*>(slot->record), &sr) == 0) {
        replace_surface(block, surf, GCO_SREVOLUTION, sr);
        *from = GCO_CONE;
        if (fix_debug) progress_debug("Cone %d redefined as srev\n", surf);
      }
      break;
    case GCO_CYLINDER:
      if (cylinder_to_srev(static_cast<gco::cylinder*>(slot->record), &sr) == 0) {
        replace_surface(block, surf, GCO_SREVOLUTION, sr);
        *from = GCO_CYLINDER;
        if (fix_debug) progress_debug("Cylinder %d redefined as srev\n", surf);
      }
      break;
    default:
      break;
  }
}

// Returns the axis's own storage, start point then end point as six doubles, so writing through it
// moves the axis. Null for any axis that is not a single segment.
double* axis_points(gco::srevolution* s) {
  gco::string* a = s ? s->axis : nullptr;
  if (!a || a->nsections != 1 || !a->sections || a->sections[0].npoints != 2 ||
      !a->sections[0].points)
    return nullptr;
  return a->sections[0].points;
}

void conic_frame(const gco::conic* c, double centre[3], double x[3], double y[3], double n[3]) {
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], centre, x, y, n);
}

int rebuild_conic(gco::conic* c, const double centre[3], const double x[3], const double y[3]) {
  // Works on local copies and writes to the conic after success, so a failed axis system leaves
  // the conic as it was.
  double xd[3] = {x[0], x[1], x[2]}, yd[3] = {y[0], y[1], y[2]}, local[3], m[9];
  if (build_axis_system(centre, xd, yd, local, m) != 0) return -1;
  std::memcpy(&c->orient[0][0], m, sizeof m);
  std::memcpy(c->vertex, local, sizeof local);
  return 0;
}

// The string or pcurve generator's points of an srevolution put onto one plane through the
// axis P0 + k m (m unit).
int align_point_generator(std::vector<double>* pts, const std::vector<int>& first_compare,
                          const double P0[3], const double P1[3], const double m[3],
                          double prep_tol, double a) {
  const int n = (int)pts->size() / 3;
  double worst = -1.0;
  int far = -1;
  // Finds the point farthest from the axis: the part of d along m is removed and what remains is
  // the radial offset. The farthest point fixes the plane through the axis with the least
  // influence of small errors.
  for (int i = 0; i < n; ++i) {
    const double* P = pts->data() + 3 * i;
    double d[3];
    vec_sub(P, P0, d);
    const double k = vec_dot(d, m);
    const double r[3] = {d[0] - k * m[0], d[1] - k * m[1], d[2] - k * m[2]};
    const double q = vec_dot(r, r);
    if (q > worst) {
      worst = q;
      far = i;
    }
  }
  if (far < 0 || !(worst > prep_tol)) return 0;
  // All moves are made on a copy, so any early return below leaves the caller's points unchanged.
  std::vector<double> work = *pts;
  double* F = work.data() + 3 * far;
  // Coordinates of the chosen point that nearly equal an axis end's are made equal to it before
  // the plane is built, which lets the plane settle exactly on a coordinate plane where it almost
  // was one.
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(F[k] - P0[k]) < a)
      F[k] = P0[k];
    else if (std::fabs(F[k] - P1[k]) < a)
      F[k] = P1[k];
  }
  double t[3], nrm[3], r[3];
  vec_sub(F, P0, t);
  // nrm is the normal of the plane through the axis and the chosen point; r, built from it, is the
  // unit direction in that plane pointing away from the axis.
  if (vec_unit_cross(m, t, nrm, prep_tol) != 0) return 0;
  if (vec_unit_cross(nrm, m, r, prep_tol) != 0) return -1;
  for (int i = 0; i < n; ++i) {
    double d[3];
    vec_sub(work.data() + 3 * i, P0, d);
    // One point farther than a from the plane means the generator is not a nearly flat profile,
    // and nothing is moved.
    if (std::fabs(vec_dot(d, nrm)) > a) return 0;
  }
  double h_prev = 0.0;
  for (int i = 0; i < n; ++i) {
    double* P = work.data() + 3 * i;
    double d[3];
    vec_sub(P, P0, d);
    const double w = vec_dot(d, nrm);
    for (int k = 0; k < 3; ++k) P[k] -= w * nrm[k];
    vec_sub(P, P0, d);
    const double h = vec_dot(d, r);
    if (std::fabs(h) < a) {
      // On the axis; a second correction toward the predecessor's offset would take it off.
      for (int k = 0; k < 3; ++k) P[k] -= h * r[k];
    } else if (first_compare[i] && std::fabs(h - h_prev) < a) {
      // Nearly equal neighbours get the same distance from the axis, so the piece between them
      // runs exactly parallel to it: with a 0.0001, offsets 5 and 5.00004 both become 5. h_prev
      // holds the offset measured before the neighbour's own adjustment.
      for (int k = 0; k < 3; ++k) P[k] -= (h - h_prev) * r[k];
    }
    h_prev = h;
  }
  *pts = work;
  return 0;
}

}  // namespace

int rsurface_to_psurface_tol(const gco::rsurface* r, double tol, gco::psurface** out) {
  if (!r || !r->generators || !r->generators[0] || !r->generators[1]) return -1;
  gco::pcurve* c[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k)
    if (curve_to_polynomial_pcurve(r->generators[k], tol, &c[k]) != 0) {
      // The second curve can fail after the first was made, so the first has to be released before
      // leaving.
      if (c[0]) free_pcurve(&c[0]);
      return -1;
    }
  // The ruled surface is built from two curves of one degree. The lower one is discarded and made
  // again from its generator at the higher degree: degrees 1 and 3 become 3 and 3.
  if (c[0]->degree != c[1]->degree) {
    const int low = c[0]->degree < c[1]->degree ? 0 : 1;
    const int degree = c[1 - low]->degree;
    free_pcurve(&c[low]);
    if (curve_to_pcurve(r->generators[low], degree, &c[low]) != 0) {
      free_pcurve(&c[1 - low]);
      return -1;
    }
  }
  // With jdir 1 the start of one generator is joined to the end of the other, so one curve is
  // turned round before ruling.
  if (r->jdir == 1) reverse_pcurve_with_cache(&c[0]);
  gco::psurface* ps = nullptr;
  const int rc = ruled_psurface(c[0], c[1], &ps);
  // Both curves are temporary and are released whether or not the ruled surface was made.
  free_pcurve(&c[0]);
  free_pcurve(&c[1]);
  if (rc != 0) {
    progress_error("Error in conversion of ruled surface to psurface %d\n", rc);
    return -1;
  }
  *out = ps;
  return 0;
}

int fit_srev_to_face(gco_block* block, int face_id) {
  gco::face* f = face_record(block, face_id);
  if (!f) return -1;
  gco::srevolution* s = fixer_srev(block, f->surfid);
  if (!s || !s->curve || (!generator_conic(s->curve) && !generator_string(s->curve))) return -1;
  const bool conic = generator_conic(s->curve) != nullptr;
  // The box below is taken from the face's uv curves, so they are made first when the face has
  // none.
  if (!first_use_has_uv(f) && generate_face_edge_data_unit(block, face_id) != 0) return -1;
  f = face_record(block, face_id);
  double box[4];
  if (!f || get_face_uv_box(f, box) != 0) return -1;
  // Only u decides: a face at u 0.2 to 0.8 leaves the surface as it is, while one that reaches or
  // passes 0 or 1 has it trimmed. The box is ordered umin, vmin, umax, vmax.
  if (box[0] > 0.0 && box[2] < 1.0) return 0;
  if (trim_surface_u_raw(block, f->surfid, box[0], box[2]) != 0) return -1;
  if (conic && trim_surface_v_raw(block, f->surfid, box[1], box[3]) != 0) return -1;
  // The trim maps the kept range onto the whole parameter range: the face's uv curves are
  // made again on the trimmed surface.
  rebuild_face_uv_curves(block, face_id, f);
  return 0;
}

int align_srev_generator(gco_block* block, int surf_id, double prep_tol, double s) {
  (void)s;
  gco::srevolution* sr = fixer_srev(block, surf_id);
  double* ax = axis_points(sr);
  if (!ax || !sr->curve) return 0;
  // The snapping distance is a hundredth of prep_tol: 0.0001 for a prep_tol of 0.01.
  const double a = 0.01 * prep_tol;
  double* P0 = ax;
  double* P1 = ax + 3;
  for (int k = 0; k < 6; ++k)
    if (std::fabs(ax[k]) < a) ax[k] = 0.0;
  // An axis that almost keeps a coordinate is made to keep it exactly, taking the start point's
  // value: x 12 and 12.00005 both become 12.
  for (int k = 0; k < 3; ++k)
    if (std::fabs(P1[k] - P0[k]) < a) P1[k] = P0[k];
  // The axis has been edited in place, so the cache goes now, before the early returns below can
  // skip it.
  free_srevolution_cache(&sr->cache);
  if (gco::conic* c = generator_conic(sr->curve)) {
    double ctr[3], x[3], y[3], n[3];
    conic_frame(c, ctr, x, y, n);
    // An error in a unit vector moves a point of the conic by that error times hmajor, so the
    // limit is scaled down: a 0.0001 on a radius of 50 gives 0.000002. A zero hmajor gives limit 0
    // and nothing is snapped.
    const double lim = c->hmajor != 0.0 ? a / std::fabs(c->hmajor) : 0.0;
    for (double* v : {x, y, n})
      for (int k = 0; k < 3; ++k)
        if (std::fabs(v[k]) < lim) v[k] = 0.0;
    double q[3];
    vec_sub(P0, ctr, q);
    const double A = vec_dot(q, n);
    vec_sub(P1, ctr, q);
    const double W = vec_dot(q, n);
    // A and W are the signed distances of the axis ends from the conic's plane. When both are
    // small the conic is turned to contain the axis; when just one is small, that axis end is slid
    // onto the plane instead.
    if (std::fabs(A) < a && std::fabs(W) < a) {
      double m[3], t[3], n2[3], y2[3], x2[3];
      vec_sub(P1, P0, m);
      // n2 is the old normal without its part along the axis, and x2 is the old x direction laid
      // into the new plane, so the conic turns as little as possible and its angles keep their
      // meaning.
      if (vec_unit_cross(m, n, t, prep_tol) != 0 || vec_unit_cross(t, m, n2, prep_tol) != 0 ||
          vec_unit_cross(n2, x, y2, prep_tol) != 0 || vec_unit_cross(y2, n2, x2, prep_tol) != 0)
        return 0;
      vec_sub(ctr, P0, q);
      const double k = vec_dot(q, n2);
      // Turning alone is not enough: the centre is also shifted along n2 so that the new plane
      // passes through the axis.
      for (int i = 0; i < 3; ++i) ctr[i] -= k * n2[i];
      rebuild_conic(c, ctr, x2, y2);
    } else if (std::fabs(A) < a) {
      for (int i = 0; i < 3; ++i) P0[i] -= A * n[i];
    } else if (std::fabs(W) < a) {
      for (int i = 0; i < 3; ++i) P1[i] -= W * n[i];
    }
    return 0;
  }
  double m[3];
  vec_sub(P1, P0, m);
  if (vec_normalize(m) != 0) return 0;
  std::vector<double> pts;
  std::vector<int> compare;
  if (gco::string* st = generator_string(sr->curve)) {
    for (int sec = 0; sec < st->nsections && st->sections; ++sec)
      for (int i = 0; i < st->sections[sec].npoints; ++i) {
        for (int k = 0; k < 3; ++k) pts.push_back(st->sections[sec].points[3 * i + k]);
        // The first point of a section has no predecessor within it, so it is not evened out
        // against the last point of the section before.
        compare.push_back(i >= 1 ? 1 : 0);
      }
    const int rc = align_point_generator(&pts, compare, P0, P1, m, prep_tol, a);
    size_t at = 0;
    // Written back in the order of collection. When the alignment was refused the list is
    // unchanged and the points keep their values.
    for (int sec = 0; sec < st->nsections && st->sections; ++sec)
      for (int i = 0; i < 3 * st->sections[sec].npoints; ++i) st->sections[sec].points[i] = pts[at++];
    return rc;
  }
  if (sr->curve->curve_type == GCO_PCURVE && sr->curve->curve) {
    gco::pcurve* pc = static_cast<gco::pcurve*>(sr->curve->curve);
    if (!pc->points) return 0;
    for (int i = 0; i < pc->npoints; ++i) {
      // The origin is added because the axis is given in space; it is taken off again on the way
      // back, and the weights are not touched.
      for (int k = 0; k < 3; ++k) pts.push_back(pc->points[4 * i + k] + pc->origin[k]);
      compare.push_back(i >= 2 ? 1 : 0);
    }
    const int rc = align_point_generator(&pts, compare, P0, P1, m, prep_tol, a);
    for (int i = 0; i < pc->npoints; ++i)
      for (int k = 0; k < 3; ++k) pc->points[4 * i + k] = pts[3 * i + k] - pc->origin[k];
    free_pcurve_data(&pc->cache);
    return rc;
  }
  return 0;
}

int align_tcyl_conic(gco_block* block, int surf_id, double prep_tol, double s) {
  gco::tcylinder* t = fixer_tcyl(block, surf_id);
  double sweep[3], lo = 0.0, hi = 0.0;
  if (!t || get_tcyl_axis(t, sweep, &lo, &hi) != 0) return 0;
  gco::conic* c = generator_conic(t->curve);
  if (!c) return 0;
  double ctr[3], x[3], y[3], n[3];
  conic_frame(c, ctr, x, y, n);
  double cs = vec_dot(sweep, n);
  // Rounding can push the dot product of unit vectors just past 1, which would put a negative
  // number under the square root below.
  cs = std::fmax(-1.0, std::fmin(1.0, cs));
  // The sine of the tilt times hmajor is how far the conic's rim leaves the plane square to the
  // sweep. With cs 0.99999 the sine is about 0.0045: hmajor 2 gives 0.009 and is straightened at
  // prep_tol 0.01, hmajor 10 gives 0.045 and is left alone.
  if (!(prep_tol > std::sqrt(1.0 - cs * cs) * std::fabs(c->hmajor))) return 0;
  // The sweep is turned to the side of the old normal, so the conic keeps its sense of travel
  // after the rebuild.
  if (cs < 0)
    for (double& v : sweep) v = -v;
  double y2[3], x2[3];
  if (vec_unit_cross(sweep, x, y2, s) == 0 && vec_unit_cross(y2, sweep, x2, s) == 0 &&
      rebuild_conic(c, ctr, x2, y2) == 0)
    free_tcylinder_cache(&t->cache);
  return 0;
}

int centre_plane_origin(gco_block* block, int face_id) {
  gco::face* f = face_record(block, face_id);
  gco::plane* p = f ? fixer_plane(block, f->surfid) : nullptr;
  double box[4];
  if (!p || get_face_uv_box(f, box) != 0) return 0;
  const double du = box[2] - box[0], dv = box[3] - box[1];
  // The origin moves only if the face lies farther from it than its own size in u or v: a u range
  // of 100 to 110 qualifies (100 > 10), one of -5 to 5 does not (5 < 10).
  if (!(std::fmin(std::fabs(box[0]), std::fabs(box[2])) > du ||
        std::fmin(std::fabs(box[1]), std::fabs(box[3])) > dv))
    return 0;
  const double uc = (box[0] + box[2]) / 2, vc = (box[1] + box[3]) / 2;
  double org[3];
  for (int k = 0; k < 3; ++k) org[k] = p->org[k] + uc * p->uvec[k] + vc * p->vvec[k];
  if (fix_debug) {
    progress_debug("Plane definition - face extents shift of org\n");
    progress_debug("                   From %-.8f, %-.8f, %-.8f\n", p->org[0], p->org[1], p->org[2]);
    progress_debug("                    to  %-.8f, %-.8f, %-.8f\n", org[0], org[1], org[2]);
  }
  std::memcpy(p->org, org, sizeof org);
  const int n = face_edge_use_count(f);
  for (int k = 0; k < n && f->edgecurve; ++k) {
    gco::pcurve* pc = f->edgecurve[k];
    if (!pc) continue;
    // The uv curves shift by the opposite amount so that they trace the same points in space: with
    // the origin moved to u 105, a curve point at 105 is now at 0. Curve points are relative to
    // the origin, so changing it moves them all.
    pc->origin[0] -= uc;
    pc->origin[1] -= vc;
    free_pcurve_data(&pc->cache);
  }
  return 0;
}

int prepare_fix_surfaces(gco_block* block, int solid, double prep_tol) {
  gco_slot* ss = gco_slot_at(block, solid);
  if (!ss || !ss->header || !ss->record ||
      (ss->header->type != GCO_BSOLID && ss->header->type != GCO_OSOLID))
    return 0;
  const gco::bsolid* b = static_cast<const gco::bsolid*>(ss->record);
  const int nf = bsolid_face_count(b);
  if (nf <= 0 || !b->faceid) return 0;
  std::vector<int> faces(b->faceid, b->faceid + nf);
  const double s = 0.1 * prep_tol;
  std::set<int> converted;
  for (int face_id : faces) {
    gco::face* f = face_record(block, face_id);
    // Several faces can lie on one surface; once it has been converted, later faces skip it.
    if (!f || converted.count(f->surfid)) continue;
    const int surf = f->surfid;
    int from = 0;
    convert_face_surface(block, surf, prep_tol, s, &from);
    if (!from) continue;
    converted.insert(surf);
    // The old uv curves refer to the replaced surface's parameters, so they are made again on the
    // new one.
    if (first_use_has_uv(f)) rebuild_face_uv_curves(block, face_id, f);
    if (from == GCO_CYLINDER || from == GCO_CONE || from == GCO_TORUS) fit_srev_to_face(block, face_id);
  }
  std::vector<face_dirs> dirs(faces.size());
  std::vector<int> kinds(faces.size(), 0);
  // Directions are gathered from all faces after the conversions and before any is changed, so
  // that harmonise_directions compares the whole solid at once.
  for (size_t i = 0; i < faces.size(); ++i)
    collect_face_directions(block, faces[i], s, &dirs[i], &kinds[i]);
  harmonise_directions(&dirs, (int)dirs.size(), s, 1e-12);
  int sum = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    gco::face* f = face_record(block, faces[i]);
    if (!f) continue;
    const int surf = f->surfid;
    sum += apply_face_directions(block, surf, s, dirs[i], kinds[i]);
    // The type is read after the directions were applied, and the aligning steps then work on the
    // record as it stands now.
    const int type = fixer_surface_type(block, surf);
    if (type == GCO_TCYLINDER) sum += align_tcyl_conic(block, surf, prep_tol, s);
    if (type == GCO_SREVOLUTION) sum += align_srev_generator(block, surf, prep_tol, s);
  }
  // Planes come last because the shift of the origin is computed from uvec and vvec, which should
  // have their final values by then.
  for (int face_id : faces) {
    gco::face* f = face_record(block, face_id);
    if (f && fixer_surface_type(block, f->surfid) == GCO_PLANE) sum += centre_plane_origin(block, face_id);
  }
  return sum;
}
