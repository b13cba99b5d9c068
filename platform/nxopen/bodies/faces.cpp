// Face and edge questions through the kernel: types, data, parameter boxes, closest points,
// properties (derivatives and curvature by differences of the kernel's points).

#include <algorithm>
#include <cmath>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr int k_face_cylinder = 16, k_face_cone = 17, k_face_sphere = 18, k_face_torus = 19,
              k_face_swept = 20, k_face_plane = 22, k_face_bsurface = 43, k_face_other = 66;

// Kernel types can share a code: a spun surface is reported as 19, like a torus, and a type with
// no case of its own becomes 66.
int face_type_of(int surface_type) {
  switch (surface_type) {
    case PSK_SURF_PLANE: return k_face_plane;
    case PSK_SURF_CYLINDER: return k_face_cylinder;
    case PSK_SURF_CONE: return k_face_cone;
    case PSK_SURF_SPHERE: return k_face_sphere;
    case PSK_SURF_TORUS:
    case PSK_SURF_SPUN: return k_face_torus;
    case PSK_SURF_SWEPT: return k_face_swept;
    case PSK_SURF_BSPLINE: return k_face_bsurface;
    default: return k_face_other;
  }
}

// What a face call needs after open_face: the object and its part, the kernel surface with its
// sense, and f, the metres in one part unit. Lengths from the kernel are divided by f, lengths to
// it are multiplied.
struct face_ctx {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  int surface = 0, sense = 1;
  double f = 0.001;
};

// Common start of the face calls. It checks the tag, finds the surface and replaces the default f
// with the part's own; on a nonzero status the caller returns it through c.done and leaves x
// unused.
int open_face(nxk_call& c, tag_t face, face_ctx* x) {
  c.tag(face);
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_topo_arg(face, UF_solid_face_subtype, &x->o, &x->p)) return s;
  int err = 0;
  IDSOFF(&x->o->ps_topo, &x->surface, &x->sense, &err);
  if (err) return NXK_ERR_INVALID_ARG;
  x->f = nxk_part_metres(x->p);
  return 0;
}

// Scales v to length 1, so {3, 4, 0} becomes {0.6, 0.8, 0}. A zero vector stays as it is, which
// avoids a division by zero.
void unit(double v[3]) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n > 0)
    for (int i = 0; i < 3; ++i) v[i] /= n;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

int UF_MODL_ask_face_type(tag_t face, int* type) {
  *type = 0;
  nxk_call c("UF_MODL_ask_face_type", face);
  face_ctx x;
  if (int s = open_face(c, face, &x)) return c.done(s);
  int st = 0, sense = 0, err = 0;
  double pt[3], dir[3], v1 = 0, v2 = 0;
  OUTSUR(&x.surface, &st, pt, dir, &v1, &v2, &sense, &err);
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  *type = face_type_of(st);
  return c.done(0);
}

int UF_MODL_ask_face_data(tag_t face, int* type, double point[3], double dir[3],
                          double box[6], double* radius, double* rad_data, int* norm_dir) {
  *type = 0;
  std::fill(point, point + 3, 0.0);
  std::fill(dir, dir + 3, 0.0);
  std::fill(box, box + 6, 0.0);
  *radius = *rad_data = 0.0;
  *norm_dir = 0;
  nxk_call c("UF_MODL_ask_face_data", face);
  face_ctx x;
  if (int s = open_face(c, face, &x)) return c.done(s);
  int st = 0, sense = 0, err = 0;
  double pt[3], d[3], v1 = 0, v2 = 0, b[6];
  OUTSUR(&x.surface, &st, pt, d, &v1, &v2, &sense, &err);
  if (!err) ENBXEN(&x.o->ps_topo, b, &err);
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  *type = face_type_of(st);
  for (int i = 0; i < 3; ++i) point[i] = pt[i] / x.f;
  std::copy(d, d + 3, dir);
  unit(dir);
  for (int i = 0; i < 6; ++i) box[i] = b[i] / x.f;
  // Goes by the kernel type, not the reported code: a spun surface is reported as 19 yet has both
  // radii left at 0. A cone's v2 is no length and so isn't divided by f.
  switch (st) {
    case PSK_SURF_CYLINDER:
    case PSK_SURF_SPHERE: *radius = v1 / x.f; break;
    case PSK_SURF_CONE:
      *radius = v1 / x.f;
      *rad_data = v2;
      break;
    case PSK_SURF_TORUS:
      *radius = v1 / x.f;
      *rad_data = v2 / x.f;
      break;
    default: break;
  }
  *norm_dir = x.sense ? 1 : -1;
  return c.done(0);
}

int UF_MODL_ask_face_uv_minmax(tag_t face, double uv[4]) {
  std::fill(uv, uv + 4, 0.0);
  nxk_call c("UF_MODL_ask_face_uv_minmax", face);
  face_ctx x;
  if (int s = open_face(c, face, &x)) return c.done(s);
  int err = 0;
  ENPBEN(&x.o->ps_topo, uv, &err);
  // The kernel writes straight into the caller's array, so it is cleared again on failure.
  if (err) {
    std::fill(uv, uv + 4, 0.0);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  return c.done(0);
}

int UF_MODL_ask_face_parm(tag_t face, const double ref_point[3], double parm[2],
                          double face_point[3]) {
  // The outputs are cleared before ref_point is read, so ref_point must not be the same array as
  // face_point.
  parm[0] = parm[1] = 0.0;
  std::fill(face_point, face_point + 3, 0.0);
  nxk_call c("UF_MODL_ask_face_parm", face);
  face_ctx x;
  if (int s = open_face(c, face, &x)) return c.done(s);
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(ref_point[i])) return c.done(NXK_ERR_INVALID_ARG);
  // In a millimetre part f is 0.001, so a coordinate of 25 goes to the kernel as 0.025, and the
  // answer is divided by the same factor.
  const double q[3] = {ref_point[0] * x.f, ref_point[1] * x.f, ref_point[2] * x.f};
  double distance = 0, closest[3], params[2];
  int option = 0, nearest = 0, err = 0;
  CLPTEN(q, &x.o->ps_topo, &option, &distance, closest, params, &nearest, &err);
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  parm[0] = params[0];
  parm[1] = params[1];
  for (int i = 0; i < 3; ++i) face_point[i] = closest[i] / x.f;
  return c.done(0);
}

// Samples the surface on a 3 by 3 grid around parm and takes the derivatives from differences of
// the points. radii gets the smaller radius of curvature first, and 0 where the surface is flat in
// that direction.
int UF_MODL_ask_face_props(tag_t face, const double parm[2], double point[3], double du[3],
                           double dv[3], double duu[3], double dvv[3], double unit_normal[3],
                           double radii[2]) {
  for (double* v : {point, du, dv, duu, dvv, unit_normal}) std::fill(v, v + 3, 0.0);
  radii[0] = radii[1] = 0.0;
  nxk_call c("UF_MODL_ask_face_props", face);
  face_ctx x;
  if (int s = open_face(c, face, &x)) return c.done(s);
  c.num(parm[0]).num(parm[1]);
  if (!std::isfinite(parm[0]) || !std::isfinite(parm[1])) return c.done(NXK_ERR_INVALID_ARG);
  double range[4];
  int err = 0;
  ENSUPA(&x.surface, range, &err);
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  // Steps of a ten-thousandth of the face's box (its surface's when that is empty).
  double fbox[4];
  ENPBEN(&x.o->ps_topo, fbox, &err);
  if (err) std::copy(range, range + 4, fbox);
  // A box 2 wide in u gives a step of 0.0002. The floor keeps the steps above zero, since both are
  // divisors below.
  const double hu = std::max(1e-4 * (fbox[1] - fbox[0]), 1e-9);
  const double hv = std::max(1e-4 * (fbox[3] - fbox[2]), 1e-9);
  double s[3][3][3];  // s[i][j]: at u + (i - 1) hu, v + (j - 1) hv, part units
  double n[3];
  for (int i = 0; i < 3 && !err; ++i)
    for (int j = 0; j < 3 && !err; ++j) {
      const double uv[2] = {parm[0] + (i - 1) * hu, parm[1] + (j - 1) * hv};
      double nn[3];
      ENPOPS(&x.surface, uv, s[i][j], nn, &err);
      // Converted before the differences are taken, so the derivatives come out in part units per
      // parameter unit.
      for (int k = 0; k < 3; ++k) s[i][j][k] /= x.f;
      if (i == 1 && j == 1) std::copy(nn, nn + 3, n);
    }
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  double duv[3];
  for (int k = 0; k < 3; ++k) {
    point[k] = s[1][1][k];
    du[k] = (s[2][1][k] - s[0][1][k]) / (2 * hu);
    dv[k] = (s[1][2][k] - s[1][0][k]) / (2 * hv);
    duu[k] = (s[2][1][k] - 2 * s[1][1][k] + s[0][1][k]) / (hu * hu);
    dvv[k] = (s[1][2][k] - 2 * s[1][1][k] + s[1][0][k]) / (hv * hv);
    // The mixed derivative comes from the four corners of the grid, which no other difference
    // uses.
    duv[k] = (s[2][2][k] - s[2][0][k] - s[0][2][k] + s[0][0][k]) / (4 * hu * hv);
    unit_normal[k] = x.sense ? n[k] : -n[k];
  }
  unit(unit_normal);
  // Principal curvatures: roots of (EG - F^2) k^2 - (EN - 2FM + GL) k + (LN - M^2).
  const double E = dot(du, du), F = dot(du, dv), G = dot(dv, dv);
  const double L = dot(duu, unit_normal), M = dot(duv, unit_normal), N = dot(dvv, unit_normal);
  const double a = E * G - F * F, b = E * N - 2 * F * M + G * L, cc = L * N - M * M;
  if (a > 0) {
    // Rounding can bring the value under the root just below zero where both curvatures are equal,
    // as on a sphere; the clamp keeps sqrt from giving NaN.
    const double mean = b / (2 * a), disc = std::sqrt(std::max(mean * mean - cc / a, 0.0));
    const double k1 = mean + disc, k2 = mean - disc;
    const double flat = 1e-9;
    // For a cylinder of radius 5 the curvatures are 0.2 and 0 in size, so radii becomes {5, 0}.
    // Only sizes count, so a reversed face gives the same radii.
    const double big = std::fabs(k1) >= std::fabs(k2) ? k1 : k2, small = big == k1 ? k2 : k1;
    radii[0] = std::fabs(big) > flat ? 1.0 / std::fabs(big) : 0.0;
    radii[1] = std::fabs(small) > flat ? 1.0 / std::fabs(small) : 0.0;
  }
  return c.done(0);
}

int UF_MODL_ask_edge_type(tag_t edge, int* type) {
  *type = 0;
  nxk_call c("UF_MODL_ask_edge_type", edge);
  c.tag(edge);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  if (int s = nxk_topo_arg(edge, UF_solid_edge_subtype, &o, nullptr)) return c.done(s);
  int curve = 0, err = 0, t = 0;
  IDCOFE(&o->ps_topo, &curve, &err);
  double p[3], d1[3], d2[3], v1 = 0, v2 = 0;
  if (!err) OUTCUR(&curve, &t, p, d1, d2, &v1, &v2, &err);
  // A trimmed curve is looked through to its basis curve, so the caller gets the type of the
  // underlying geometry. The code is the kernel's own, not mapped as face types are.
  if (!err && t == PSK_CURVE_TRIMMED) {
    int basis = 0;
    double pts[6], params[2];
    OUTRCU(&curve, &basis, pts, params, &err);
    if (!err) OUTCUR(&basis, &t, p, d1, d2, &v1, &v2, &err);
  }
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  *type = t;
  return c.done(0);
}
