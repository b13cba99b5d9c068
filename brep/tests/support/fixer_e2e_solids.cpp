/*
 * Builds three test solids, moves their surfaces and vertices off by around 1e-6, and later
 * measures what geometry they have come to. Each build function takes a ready fixture, lets
 * perturb_solid shift planes and vertices (and a NURBS face when an axis is given) and returns the
 * solid's id. The pipe run alters its revolved surfaces itself first, because perturb_solid
 * handles only psurfaces and planes. Each measure function samples the round faces against a
 * nominal axis written into the code and reads plane positions from their equations. Its result
 * goes to the matching settled_volume, which computes a closed-form volume from the mean radius.
 * The measuring axes and the fixtures' placement therefore have to be changed together.
 */
#include "support/fixer_e2e_solids.h"

#include <algorithm>
#include <cmath>

#include "brep/faces/face_boundary.h"
#include "gco/entity_header.h"
#include "brep/solvers/solver_records.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/solid_fixtures.h"

namespace fixe2e {

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kAxis[2] = {0.4, -0.3};  // the cylinder's axis is parallel to z through here
// Must equal the radius of the fixture's cylinder: perturb_solid turns it into a scale factor,
// which adds 1e-6 only to points at this distance from the axis.
constexpr double kRadius = 1.25;

// Every face surface of the solid: [out] its psurface and planes.
int solid_surfaces(gco_block* b, int solid, int* psurf, int planes[2]) {
  // A wrong id leaves n at -1, so the loop is skipped and the final test returns -1.
  auto* s = gco_record_of<gco::bsolid>(b, solid, GCO_BSOLID);
  const int n = s ? bsolid_face_count(s) : -1;
  int np = 0, npl = 0;
  for (int i = 0; i < n; ++i) {
    auto* f = gco_record_of<gco::face>(b, s->faceid[i], GCO_FACE);
    if (!f) return -1;
    const int t = gco_slot_type(b, f->surfid);
    // Keeps the first psurface but goes on counting, so a second one makes np 2 and fails the test
    // at the end.
    if (t == GCO_PSURFACE && np++ == 0) *psurf = f->surfid;
    if (t == GCO_PLANE && npl < 2) planes[npl++] = f->surfid;
  }
  return np == 1 && npl == 2 ? 0 : -1;
}

// Moves the solid's surfaces and vertices by different amounts, so that they no longer meet
// exactly. With axis null the psurface branch is never entered and radius is unused, which is how
// build_pipe_run calls it. Faces are taken in the solid's face order, and that order decides which
// plane gets which shift.
void perturb_solid(gco_block* b, int solid, const double axis[2], double radius) {
  auto* sol = gco_record_of<gco::bsolid>(b, solid, GCO_BSOLID);
  const int n = sol ? bsolid_face_count(sol) : 0;
  int nplanes = 0;
  for (int i = 0; i < n; ++i) {
    auto* f = gco_record_of<gco::face>(b, sol->faceid[i], GCO_FACE);
    if (!f) continue;
    if (auto* ps = axis ? gco_record_of<gco::psurface>(b, f->surfid, GCO_PSURFACE) : nullptr) {
      // Wider by 1e-6: the net scaled about the axis (control points are Euclidean, so
      // rational circles stay circles).
      const double k = (radius + 1e-6) / radius;
      for (int r = 0; r < ps->nrows; ++r)
        for (int c = 0; c < ps->ncols; ++c)
          for (int j = 0; j < 2; ++j) {
            // Rows hold four doubles per control point; only x and y (j = 0, 1) are scaled, since
            // the axis is parallel to z. The stored values are relative to ps->origin, so it is
            // added before scaling and taken off again afterwards. With radius 1.25 the factor k
            // is 1.0000008, and a point 1.25 from the axis ends 1.250001 from it.
            double& x = ps->rows[r][4 * c + j];
            x = axis[j] + (ps->origin[j] + x - axis[j]) * k - ps->origin[j];
          }
      // Anything cached from the net describes the old shape once the control points have moved,
      // so both caches are dropped.
      free_psurface_iso_cache(&ps->cache);
      ps->closure_cache = 0;
    } else if (auto* p = gco_record_of<gco::plane>(b, f->surfid, GCO_PLANE)) {
      // Counts planes only, not faces: the first, third and fifth plane move 0.9e-6, the others
      // 0.7e-6.
      const double shift = nplanes++ % 2 ? 0.7e-6 : 0.9e-6;
      const double nv[3] = {p->a, p->b, p->c};  // unit, pointing out of the solid
      for (int j = 0; j < 3; ++j) p->org[j] += shift * nv[j];
      // The plane is a x + b y + c z + d = 0 with a unit normal, so moving it by shift along the
      // normal lowers d by the same amount. The point org and d have to change together to
      // describe one plane.
      p->d -= shift;
    }
  }
  // Walks the whole block rather than the solid's own topology, so vertices of any other body in
  // the block would move too.
  for (int i = 0; i < b->count; ++i) {
    auto* v = gco_record_of<gco::vertex>(b, i, GCO_VERTEX);
    if (!v) continue;
    // The slot index picks the direction, which makes the offsets differ between vertices yet
    // repeat from run to run. Dividing by len below makes each offset 1e-6 long.
    const double d[3] = {std::cos(i * 1.3), std::sin(i * 0.7), std::cos(i * 2.1)};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int j = 0; j < 3; ++j) v->org[j] += 1e-6 * d[j] / len;
    // The builder lists a ring edge once per end.
    int m = 0;
    // Compacts the list in place, keeping the first occurrence of each edge: {7, 7} becomes {7}
    // with m = 1. Since m never passes a, no unread entry is overwritten.
    for (int a = 0; a < v->ncurves; ++a)
      if (std::find(v->edgelist, v->edgelist + m, v->edgelist[a]) == v->edgelist + m)
        v->edgelist[m++] = v->edgelist[a];
    v->ncurves = m;
  }
}

}  // namespace

// Checks for one psurface and two planes before perturbing, so a fixture of another make-up is
// refused while still unchanged. The ids found here are not used further.
int build_psurface_cylinder(gco_block* b) {
  const solidfix::solid_fixture fx =
      solidfix::add_cylinder_solid(b, solidfix::surface_form::psurface);
  int psurf = -1, planes[2] = {-1, -1};
  if (fx.solid < 0 || solid_surfaces(b, fx.solid, &psurf, planes) != 0) return -1;
  perturb_solid(b, fx.solid, kAxis, kRadius);
  return fx.solid;
}

int build_rounded_block(gco_block* b) {
  const solidfix::solid_fixture fx =
      solidfix::add_rounded_block(b, solidfix::surface_form::psurface);
  if (fx.solid < 0) return -1;
  // The fillet's axis in x and y; measure_rounded_block takes its distances from the same point.
  const double axis[2] = {2.5, 1.5};
  perturb_solid(b, fx.solid, axis, 0.5);
  return fx.solid;
}

namespace {

// Distance of p from the srevolution's axis line; -1 without an axis.
double axis_distance(const gco::srevolution* sr, const double* p) {
  if (!sr->axis || sr->axis->nsections < 1 || sr->axis->sections[0].npoints < 2) return -1.0;
  const double* a = sr->axis->sections[0].points;
  double d[3], w[3], dd = 0.0, wd = 0.0;
  for (int j = 0; j < 3; ++j) {
    d[j] = a[3 + j] - a[j];
    w[j] = p[j] - a[j];
    dd += d[j] * d[j];
    wd += w[j] * d[j];
  }
  double r2 = 0.0;
  for (int j = 0; j < 3; ++j) {
    const double x = w[j] - wd / dd * d[j];
    r2 += x * x;
  }
  return std::sqrt(r2);
}

}  // namespace

int build_pipe_run(gco_block* b) {
  const solidfix::solid_fixture fx =
      solidfix::add_pipe_run(b, solidfix::surface_form::srevolution);
  if (fx.solid < 0) return -1;
  // Section radii: the bend 1e-6 wider, the first run 0.8e-6 wider, the second 0.6e-6
  // narrower (its line generator moved from the axis).
  const double line_offsets[2] = {0.8e-6, -0.6e-6};
  int nlines = 0;
  for (int i = 0; i < b->count; ++i) {
    // Surfaces are found by slot order, not through the solid's faces, so line_offsets go to the
    // straight runs in the order their surfaces lie in the block.
    auto* sr = gco_record_of<gco::srevolution>(b, i, GCO_SREVOLUTION);
    if (!sr || !sr->curve) continue;
    // A conic generator belongs to the bend, whose section radius is the conic's half axis; a
    // string generator belongs to a straight run.
    if (sr->curve->curve_type == GCO_CONIC) {
      static_cast<gco::conic*>(sr->curve->curve)->hmajor += 1e-6;
    } else if (sr->curve->curve_type == GCO_STRING && nlines < 2) {
      auto* g = static_cast<gco::string*>(sr->curve->curve);
      const double delta = line_offsets[nlines++];
      const double* a = sr->axis->sections[0].points;
      for (int k = 0; k < g->nsections; ++k)
        for (int q = 0; q < g->sections[k].npoints; ++q) {
          double* p = g->sections[k].points + 3 * q;
          // The distance equals the length of p - foot below, so dividing by it gives a unit
          // radial vector and the point moves by exactly delta. A generator 0.5 from the axis with
          // delta -0.6e-6 ends at 0.4999994.
          const double r = axis_distance(sr, p);
          double d[3], dd = 0.0, wd = 0.0;
          for (int j = 0; j < 3; ++j) {
            d[j] = a[3 + j] - a[j];
            dd += d[j] * d[j];
            wd += (p[j] - a[j]) * d[j];
          }
          for (int j = 0; j < 3; ++j) {
            const double foot = a[j] + wd / dd * d[j];
            p[j] += delta * (p[j] - foot) / r;
          }
        }
    }
    // Comes after the generator has been edited, so that the shape is committed with the moved
    // curve.
    commit_srev_shape(sr, nullptr, nullptr);
  }
  // No axis is passed, so only the end planes and the vertices move here; the round faces already
  // have their new radii.
  perturb_solid(b, fx.solid, nullptr, 0.0);
  return fx.solid;
}

// Relies on the face order and on the nominal centre lines: the first run along x at y = -3, z =
// 0, the second along y at x = 3, z = 0, and the bend on a circle of radius 3 about the origin in
// the plane z = 0.
int measure_pipe_run(gco_block* b, int solid, settled_pipe* out) {
  auto* sol = gco_record_of<gco::bsolid>(b, solid, GCO_BSOLID);
  if (!sol || bsolid_face_count(sol) != 5) return -1;
  out->rmin = 1e300;
  out->rmax = -1e300;
  // Faces in the builder's order: first run, bend, second run, the two ends. The round
  // faces are sampled over their own uv boxes (the fixer may have changed their type).
  for (int i = 0; i < 5; ++i) {
    auto* f = gco_record_of<gco::face>(b, sol->faceid[i], GCO_FACE);
    if (!f) return -1;
    if (i >= 3) {
      auto* p = gco_record_of<gco::plane>(b, f->surfid, GCO_PLANE);
      if (!p) return -1;
      // The first end must still face -x and the second +y. With a = -1 and d = -2 the plane lies
      // at x = 2 / -1 = -2.
      if (i == 3 && std::fabs(p->a + 1.0) < 1e-12) out->xstart = -p->d / p->a;
      else if (i == 4 && std::fabs(p->b - 1.0) < 1e-12) out->yend = -p->d / p->b;
      else return -1;  // an end turned
      continue;
    }
    double box[4];
    if (get_face_uv_box(f, box) != 0) return -1;
    for (int iu = 0; iu <= 8; ++iu)
      for (int iv = 0; iv <= 8; ++iv) {
        const double uv[2] = {box[0] + (box[2] - box[0]) * iu / 8.0,
                              box[1] + (box[3] - box[1]) * iv / 8.0};
        double P[3];
        if (eval_surface_points(b, f->surfid, 1, uv, P) != 0) return -1;
        // For the bend the inner hypot is the distance from the z axis; less 3 it gives the offset
        // from the centre circle within the plane, which is then combined with the height P[2].
        const double r = i == 0   ? std::hypot(P[1] + 3.0, P[2])
                         : i == 2 ? std::hypot(P[0] - 3.0, P[2])
                                  : std::hypot(std::hypot(P[0], P[1]) - 3.0, P[2]);
        out->rmin = std::min(out->rmin, r);
        out->rmax = std::max(out->rmax, r);
      }
  }
  return 0;
}

// Section area times centre line length. The runs meet the bend at x = 0 and y = 0, so they are
// -xstart and yend long, and the quarter bend of radius 3 adds 3 pi / 2. With xstart = -2 and yend
// = 4 the length is 6 + 4.712 = 10.712.
double settled_volume(const settled_pipe& s) {
  const double r = 0.5 * (s.rmin + s.rmax);
  return kPi * r * r * (-s.xstart + s.yend + 3.0 * kPi / 2);
}

// Sorts the faces by surface type, not by order: planes give the extents along the axes and the
// one remaining face is sampled as the fillet. The result is valid only with six planes and one
// other face.
int measure_rounded_block(gco_block* b, int solid, settled_block* out) {
  auto* sol = gco_record_of<gco::bsolid>(b, solid, GCO_BSOLID);
  const int n = sol ? bsolid_face_count(sol) : 0;
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  int nplanes = 0, npsurf = 0;
  out->rmin = 1e300;
  out->rmax = -1e300;
  for (int i = 0; i < n; ++i) {
    auto* f = gco_record_of<gco::face>(b, sol->faceid[i], GCO_FACE);
    if (!f) return -1;
    if (auto* p = gco_record_of<gco::plane>(b, f->surfid, GCO_PLANE)) {
      const double nv[3] = {p->a, p->b, p->c};
      int k = 0;
      while (k < 3 && std::fabs(std::fabs(nv[k]) - 1.0) > 1e-12) ++k;
      if (k == 3) return -1;  // no longer along an axis
      // Dividing by the signed component gives the coordinate for either facing: normal +1 with d
      // = -1.5 and normal -1 with d = 1.5 both lie at 1.5.
      const double x = -p->d / nv[k];
      lo[k] = std::min(lo[k], x);
      hi[k] = std::max(hi[k], x);
      ++nplanes;
    } else {  // the fillet, whatever type the fixer left it
      ++npsurf;
      double face_box[4];
      get_surface_param_box(b, f->surfid, face_box);
      for (int iu = 0; iu <= 12; ++iu)
        for (int iv = 0; iv <= 12; ++iv) {
          const double uv[2] = {face_box[0] + (face_box[2] - face_box[0]) * iu / 12.0,
                                face_box[1] + (face_box[3] - face_box[1]) * iv / 12.0};
          double P[3];
          if (eval_surface_points(b, f->surfid, 1, uv, P) != 0) return -1;
          const double r = std::hypot(P[0] - 2.5, P[1] - 1.5);
          out->rmin = std::min(out->rmin, r);
          out->rmax = std::max(out->rmax, r);
        }
    }
  }
  if (nplanes != 6 || npsurf != 1) return -1;
  for (int k = 0; k < 3; ++k) out->size[k] = hi[k] - lo[k];
  return 0;
}

// Rounding a corner removes a square of side r less a quarter disc, (1 - pi / 4) r^2, along the z
// height. For 3 x 2 x 1.5 with r = 0.5 that is 9 - 0.0805 = 8.9195.
double settled_volume(const settled_block& s) {
  const double r = 0.5 * (s.rmin + s.rmax);
  return s.size[0] * s.size[1] * s.size[2] - (1.0 - kPi / 4) * r * r * s.size[2];
}

int measure_psurface_cylinder(gco_block* b, int solid, settled_cylinder* out) {
  int psurf = -1, planes[2] = {-1, -1};
  if (solid_surfaces(b, solid, &psurf, planes) != 0) return -1;
  double box[4];
  get_surface_param_box(b, psurf, box);
  out->rmin = 1e300;
  out->rmax = -1e300;
  for (int i = 0; i <= 24; ++i)
    for (int j = 0; j <= 6; ++j) {
      const double uv[2] = {box[0] + (box[2] - box[0]) * i / 24.0,
                            box[1] + (box[3] - box[1]) * j / 6.0};
      double P[3];
      if (eval_surface_points(b, psurf, 1, uv, P) != 0) return -1;
      // Measured from the nominal axis, so a cylinder that has drifted sideways shows as a spread
      // between rmin and rmax.
      const double r = std::hypot(P[0] - kAxis[0], P[1] - kAxis[1]);
      out->rmin = std::min(out->rmin, r);
      out->rmax = std::max(out->rmax, r);
    }
  double z[2];
  for (int k = 0; k < 2; ++k) {
    auto* p = gco_record_of<gco::plane>(b, planes[k], GCO_PLANE);
    if (std::fabs(std::fabs(p->c) - 1.0) > 1e-12) return -1;  // no longer across the axis
    z[k] = -p->d / p->c;
  }
  // The planes come in face order, which need not be bottom first, so the heights are sorted here.
  out->zbottom = std::min(z[0], z[1]);
  out->ztop = std::max(z[0], z[1]);
  return 0;
}

double settled_volume(const settled_cylinder& c) {
  const double r = 0.5 * (c.rmin + c.rmax);
  return kPi * r * r * (c.ztop - c.zbottom);
}

}  // namespace fixe2e
