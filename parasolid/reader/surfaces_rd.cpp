/*
 * Turns kernel surfaces into GCO surface records in the caller's slot array. rd_surface asks the
 * kernel for the type and hands over to a reader for that form, while rd_face_surface chooses for
 * a face between this route and a B-spline that the kernel fits to the face or to a parameter box.
 * A B-spline's lists are copied out, periodic directions are unwrapped, and the resulting psurface
 * is clamped, repaired and, if needed, turned to the face's side. A reader fills slot *top and
 * advances *top only on success, so callers find the new record at *top - 1. Points and radii are
 * multiplied by ps_length_scale; directions, angles, weights and knots are not.
 */
#include "parasolid/reader/surfaces_rd.h"

#include <cmath>
#include <vector>

#include "brep/check/surface_reversal.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/torus.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/psurface_trim.h"
#include "geometry/surfaces/srev_recognition.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_simplify.h"
#include "geometry/surfaces/surface_trim.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/reader_slots.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"

namespace {

// The range tests below (kCylinder to kTorus, kBsurface to kSwung) rely on these codes being
// consecutive.
constexpr int kPlane = 4001, kCylinder = 4002, kCone = 4003, kSphere = 4004, kTorus = 4005,
              kBsurface = 4006, kBlend = 4007, kOffset = 4008, kSwept = 4009, kSwung = 4010;
constexpr int kPeriodicU = 13717, kPeriodicV = 13718;
// Two kernel errors that are not final in rd_face_surface: the first leads to rd_surface, the
// second to looser tolerances or to the analytic form.
constexpr int kErrOwnForm = 914, kErrNoBspline = 993;

// The record into slot top (not advanced); freed again when the slot cannot take it.
template <typename T>
int place(gco_slot* slots, int top, int type, char last, int id, T* rec, void (*freer)(T**)) {
  if (put_read_slot(slots, top, type, last, id, rec) == 0) return 0;
  // The caller's own pointer dangles after this, so a caller has to return without touching the
  // record.
  freer(&rec);
  return -1;
}

void scale3(const double in[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = in[k] * ps_length_scale;
}

// Kernel B-spline read-out: counts, orders and list tags.
struct bspline_lists {
  // dim is 3, or 4 when a weight follows each point; an order is the degree plus one. The four
  // tags below name kernel lists that stay in the kernel until free_all.
  int dim = 0, ncols = 0, nrows = 0, uorder = 0, vorder = 0;
  int points = 0, uknots = 0, vknots = 0, props = 0;
  void free_all() {
    ps_read_delete_list(points), ps_read_delete_list(uknots), ps_read_delete_list(vknots), ps_read_delete_list(props);
    // Clearing the tags lets the struct take another read-out without deleting the same lists
    // twice.
    points = uknots = vknots = props = 0;
  }
};

// Integer properties of a read-out. [out] periodic flags. 0, or the kernel's error.
int read_periodic_props(int props, bool* pu, bool* pv) {
  *pu = *pv = false;
  // No property list means not periodic in either direction. Both flags are already false here, so
  // an early return leaves them defined.
  if (props <= 0) return 0;
  int n = 0, e = 0;
  COLIST(&props, &n, &e);
  if (e || n <= 0) return e;
  std::vector<int> values(static_cast<size_t>(n));
  const int first = 1;
  GTINLI(&props, &first, &n, values.data(), &e);
  if (e) return e;
  for (int v : values) {
    // The codes are looked for at any position in the list; other properties are passed over.
    if (v == kPeriodicU) *pu = true;
    if (v == kPeriodicV) *pv = true;
  }
  return 0;
}

int read_reals(int list, int count, std::vector<double>* out) {
  // The vector gets its full length before the read, filled with zeros, so its size matches the
  // count even after an error. A count of 0 or less gives an empty vector and no kernel call.
  out->assign(static_cast<size_t>(count > 0 ? count : 0), 0.0);
  if (count <= 0) return 0;
  int e = 0;
  // Kernel lists count from 1.
  const int first = 1;
  GTRLLI(&list, &first, &count, out->data(), &e);
  return e;
}

// Psurface of the B-spline rules: the first point (scaled) the origin, points relative to
// it, weights 1 or the kernel's, knots from the second on. Null when the record cannot be
// made.
gco::psurface* make_psurface(int dim, int ncols, int nrows, int degu, int degv,
                             const std::vector<double>& pts4, const std::vector<double>& uk,
                             const std::vector<double>& vk, int uclosed, int vclosed) {
  const int rational = dim == 4 ? 1 : 0;
  std::vector<double> rel(pts4.size());
  // At least one control point is required. Points (10,0,0) and (12,1,0) give the origin (10,0,0)
  // and the relative points (0,0,0) and (2,1,0); weights are copied as they are.
  double origin[3] = {pts4[0], pts4[1], pts4[2]};
  for (size_t i = 0; i + 3 < pts4.size(); i += 4) {
    for (int k = 0; k < 3; ++k) rel[i + k] = pts4[i + k] - origin[k];
    rel[i + 3] = pts4[i + 3];
  }
  // The kernel's vector holds points plus order knots, for instance 8 for degree 3 and 4 columns.
  // The record starts at the second one, which is why clamp_psurface compares with uk[1] and
  // uk[degu + ncols - 1].
  return create_psurface(802, degu, degv, ncols, nrows, rel.data(), 0.0, uk.data() + 1,
                         vk.data() + 1, origin, 0, 0, rational, uclosed, vclosed, 0, 0);
}

// Control points of a read-out as scaled (x, y, z, w) quadruples.
void scaled_points(const std::vector<double>& raw, int dim, std::vector<double>* pts4) {
  const size_t n = raw.size() / static_cast<size_t>(dim);
  // Filling with 1.0 supplies the weight of non-rational points; only x, y and z are scaled.
  pts4->assign(4 * n, 1.0);
  for (size_t i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) (*pts4)[4 * i + k] = raw[dim * i + k] * ps_length_scale;
    if (dim == 4) (*pts4)[4 * i + 3] = raw[dim * i + 3];
  }
}

// Clamping to the knot range that the net covers fully, in u then v (full knot vectors).
int clamp_psurface(gco::psurface* ps, const std::vector<double>& uk, const std::vector<double>& vk,
                   int degu, int degv, int ncols, int nrows, int id) {
  // Degree 3 with 4 columns and knots 0 0 0 0 1 1 1 1 gives 0..1, equal to the record's ends, so
  // nothing is trimmed. Knots 0 to 7 give 3..4 while the record runs from 1 to 6, so it is cut to
  // 3..4.
  const double gu = uk[degu], hu = uk[ncols];
  const double tolu = (hu - gu) * 1e-6;
  if (std::fabs(gu - uk[1]) > tolu || std::fabs(hu - uk[degu + ncols - 1]) > tolu) {
    if (trim_psurface_u(ps, gu, hu))
      return report_ps_error("Error in u parameter trim of surface id %d\n", id);
  }
  // When this direction fails the surface may already be trimmed in u, so the callers give the
  // whole slot up.
  const double gv = vk[degv], hv = vk[nrows];
  const double tolv = (hv - gv) * 1e-6;
  if (std::fabs(gv - vk[1]) > tolv || std::fabs(hv - vk[degv + nrows - 1]) > tolv) {
    if (trim_psurface_v(ps, gv, hv))
      return report_ps_error("Error in v parameter trim of surface id %d\n", id);
  }
  return 0;
}

void log_kind(int top, const char* kind, int tag) { log_ps_entity(top, kind, tag); }

// A name is returned for the kinds that rd_face_surface cannot fall back to reading in analytic
// form; for them it repeats the B-spline request with a looser tolerance.
const char* generated_kind(int type) {
  switch (type) {
    case kBlend: return "blend";
    case kOffset: return "offset";
    case kSwept: return "swept";
    case kSwung: return "swung";
    default: return nullptr;
  }
}

}  // namespace

// Gives a vector at right angles to a by dropping a's smallest component and swapping the other
// two with one sign changed: (0.6, 0.8, 0) gives (0.8, -0.6, 0) and (0, 0, 1) gives (0, 1, 0). The
// result is not normalised, but for a unit axis its length is at least about 0.816, so it cannot
// vanish. The callers therefore normalise the axis first.
void ps_reference_axis(const double a[3], double r[3]) {
  const double ax = std::fabs(a[0]), ay = std::fabs(a[1]), az = std::fabs(a[2]);
  if (az < ax && az < ay) {
    r[0] = a[1], r[1] = -a[0], r[2] = 0.0;
  } else if (ax > ay) {
    r[0] = a[2], r[1] = 0.0, r[2] = -a[0];
  } else {
    r[0] = 0.0, r[1] = a[2], r[2] = -a[1];
  }
}

// ---- analytic readers ----

int rd_plane_ps(int surface, const double point[3], const double normal[3], gco_slot* slots,
                int* top) {
  const int id = ps_read_identifier(surface);
  double P[3];
  scale3(point, P);
  double range[4];
  int e = 0;
  ENSUPA(&surface, range, &e);
  if (e) return report_ps_error("Error in determination of parameter limits for plane id %d\n", id);
  // The range is ordered u low, u high, v low, v high. Both samples share the middle v, so their
  // difference runs along the kernel's u: a u range of 0..8 is sampled at 4 and 6.
  const double uv1[2] = {(range[0] + range[1]) / 2, (range[2] + range[3]) / 2};
  const double uv2[2] = {0.25 * range[0] + 0.75 * range[1], (range[2] + range[3]) / 2};
  double p1[3], p2[3], n1[3], n2[3];
  ENPOPS(&surface, uv1, p1, n1, &e);
  if (!e) ENPOPS(&surface, uv2, p2, n2, &e);
  if (e) return report_ps_error("Error in evaluation of point for plane id %d\n", id);
  // The samples stay in kernel units, as only their direction is used.
  double u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  if (vec_normalize(u)) return report_ps_error("Error in evaluation of u vector for plane id %d\n", id);
  double v[3], n[3];
  // v is normal x u and n is u x v, which gives a right-handed set of unit vectors with n on the
  // side of the kernel's normal.
  if (vec_unit_cross(normal, u, v, 1e-6))
    return report_ps_error("Error in evaluation of v vector for plane id %d\n", id);
  if (vec_unit_cross(u, v, n, 1e-6))
    return report_ps_error("Error in evaluation of normal vector for plane id %d\n", id);
  // Solves n . x + d = 0 for the scaled point: normal (0,0,1) through (0,0,5) gives d = -5.
  const double d = -(n[0] * P[0] + n[1] * P[1] + n[2] * P[2]);
  gco::plane* pl = create_plane(2500, n[0], n[1], n[2], d, P, u, v);
  if (!pl) return report_ps_error("Error in creation of plane for surface id %d\n", id);
  if (place(slots, *top, GCO_PLANE, 'n', id, pl, free_plane)) return -1;
  log_kind(*top, "plane", surface);
  ++*top;
  return 0;
}

int rd_cylinder_ps(int surface, const double point[3], const double axis[3], double radius,
                   gco_slot* slots, int* top) {
  double P[3], A[3] = {axis[0], axis[1], axis[2]}, R[3];
  scale3(point, P);
  // An axis that cannot be normalised ends the read before a record exists, so there is nothing to
  // free.
  if (vec_normalize(A)) return -1;
  ps_reference_axis(A, R);
  gco::cylinder* c = create_cylinder(3000, radius * ps_length_scale, P, R, A);
  if (!c) return -1;
  if (place(slots, *top, GCO_CYLINDER, 'n', ps_read_identifier(surface), c, free_cylinder))
    return -1;
  log_kind(*top, "cylinder", surface);
  ++*top;
  return 0;
}

int rd_cone_ps(int surface, const double point[3], const double axis[3], double radius,
               double angle, gco_slot* slots, int* top) {
  // The record's axis runs against the kernel's, while point, radius and angle keep their meaning.
  // Dropping the signs would mirror the cone about the plane through its point.
  double P[3], A[3] = {-axis[0], -axis[1], -axis[2]}, R[3];
  scale3(point, P);
  if (vec_normalize(A)) return -1;
  ps_reference_axis(A, R);
  gco::cone* c = create_cone(3100, radius * ps_length_scale, angle, P, R, A);
  if (!c) return -1;
  if (place(slots, *top, GCO_CONE, 'n', ps_read_identifier(surface), c, free_cone)) return -1;
  log_kind(*top, "cone", surface);
  ++*top;
  return 0;
}

int rd_sphere_ps(int surface, const double centre[3], double radius, gco_slot* slots, int* top) {
  double C[3];
  scale3(centre, C);
  // The axes are fixed, whatever axes the kernel's sphere has, so u and v of the record need not
  // match the kernel's parameters.
  const double R[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  gco::sphere* s = create_sphere(3200, radius * ps_length_scale, C, R, A);
  if (!s) return -1;
  if (place(slots, *top, GCO_SPHERE, 'n', ps_read_identifier(surface), s, free_sphere)) return -1;
  log_kind(*top, "sphere", surface);
  ++*top;
  return 0;
}

int rd_torus_ps(int surface, const double centre[3], const double axis[3], double major,
                double minor, gco_slot* slots, int* top) {
  double C[3], A[3] = {axis[0], axis[1], axis[2]}, R[3];
  scale3(centre, C);
  // Both radii are lengths and are scaled below; their signs pass through unchanged.
  if (vec_normalize(A)) return -1;
  ps_reference_axis(A, R);
  gco::torus* t =
      create_torus(3300, major * ps_length_scale, minor * ps_length_scale, C, R, A);
  if (!t) return -1;
  if (place(slots, *top, GCO_TORUS, 'n', ps_read_identifier(surface), t, free_torus)) return -1;
  log_kind(*top, "torus", surface);
  ++*top;
  return 0;
}

int rd_bsurface_ps(int surface, gco_slot* slots, int* top) {
  const int id = ps_read_identifier(surface);
  if (ps_read_tracing()) progress_read("      rd_surface id %d\n", id);
  bspline_lists b;
  int e = 0;
  OUBSPS(&surface, &b.dim, &b.ncols, &b.nrows, &b.uorder, &b.vorder, &b.points, &b.uknots,
         &b.vknots, &b.props, &e);
  if (e) return report_ps_error2("Error %d in read of surface id %d\n", e, id);
  bool pu = false, pv = false;
  read_periodic_props(b.props, &pu, &pv);
  // Periodic surfaces are refused here; rd_face_surface is the route that unwraps them.
  if (pu || pv) {
    b.free_all();
    return report_ps_error("Error in processing for periodic surface %d\n", id);
  }
  std::vector<double> raw, uk, vk, pts4;
  if ((e = read_reals(b.points, b.dim * b.ncols * b.nrows, &raw))) {
    b.free_all();
    return report_ps_error2("Error %d in reading control points for surface id %d\n", e, id);
  }
  // A full knot vector has order plus points entries: order 4 with 6 columns gives 10.
  e = read_reals(b.uknots, b.uorder + b.ncols, &uk);
  if (!e) e = read_reals(b.vknots, b.vorder + b.nrows, &vk);
  b.free_all();
  if (e) return report_ps_error2("Error %d in reading knot values for surface id %d\n", e, id);
  const int degu = b.uorder - 1, degv = b.vorder - 1;
  scaled_points(raw, b.dim, &pts4);
  gco::psurface* ps = make_psurface(b.dim, b.ncols, b.nrows, degu, degv, pts4, uk, vk, 0, 0);
  if (!ps) return report_ps_error("Error in creation of surface id %d\n", id);
  if (place(slots, *top, GCO_PSURFACE, 'n', id, ps, free_psurface)) return -1;
  // The surface is clamped when it already sits in the slot, so a failure has to empty the slot
  // again; *top has not moved yet.
  if (clamp_psurface(ps, uk, vk, degu, degv, b.ncols, b.nrows, id)) {
    free_read_slot(slots, *top);
    return -1;
  }
  log_kind(*top, "bsurface", surface);
  ++*top;
  if (ps_read_tracing()) progress_read("      rd_surface end\n");
  return 0;
}

int rd_surface(int surface, gco_slot* slots, int* top, int* sense) {
  const int id = ps_read_identifier(surface);
  if (ps_read_tracing()) progress_read("      rd_surface id %d\n", id);
  int type = 0, e = 0;
  double point[3] = {0, 0, 0}, dir[3] = {0, 0, 0}, v1 = 0, v2 = 0;
  *sense = 0;
  // v1 and v2 depend on the type: cylinder and sphere use v1 as radius, the cone takes radius and
  // angle, the torus its major and minor radius.
  OUTSUR(&surface, &type, point, dir, &v1, &v2, sense, &e);
  if (e) return report_ps_error2(" Error %d in read of PS surface id %d\n", e, id);
  int r = 0;
  switch (type) {
    case kPlane: r = rd_plane_ps(surface, point, dir, slots, top); break;
    case kCylinder: r = rd_cylinder_ps(surface, point, dir, v1, slots, top); break;
    case kCone: r = rd_cone_ps(surface, point, dir, v1, v2, slots, top); break;
    case kSphere: r = rd_sphere_ps(surface, point, v1, slots, top); break;
    case kTorus: r = rd_torus_ps(surface, point, dir, v1, v2, slots, top); break;
    case kBsurface: r = rd_bsurface_ps(surface, slots, top); break;
    default:
      report_ps_error("Error in read of surface id %d ", id);
      return report_ps_error(" => unsupported type %d\n", type);
  }
  // A sense of 0 turns the new record round. The sense is also handed back, because
  // rd_face_surface has to combine it with the face's own sense for cylinders to tori.
  if (r == 0 && *sense == 0) reverse_surface(&slots[*top - 1]);
  if (ps_read_tracing()) progress_read("      rd_surface end\n");
  return r;
}

// ---- face surfaces ----

namespace {

// The face's box, widened by E per side where it stays inside the surface's box S.
void widen_face_box(PK_UVBOX_t* F, const PK_UVBOX_t& S, double E) {
  double* f = F->param;
  const double* s = S.param;
  // E is a fraction of the face's own span: a box of 0..10 with E = 0.1 grows to -1..11. A side
  // moves by the full amount or not at all, so with a surface starting at -0.5 the lower end stays
  // at 0. Both amounts are taken before the box changes.
  const double du = std::fabs(f[2] - f[0]) * E, dv = std::fabs(f[3] - f[1]) * E;
  if (f[0] - du > s[0]) {
    progress_debug("INFO : Face u[0] <<extended from %f to ", f[0]);
    f[0] -= du;
    progress_debug("%f\n", f[0]);
  } else {
    progress_debug("INFO : Face u[0] not <<extended\n");
  }
  if (s[2] > f[2] + du) {
    progress_debug("INFO : Face u[2] extended>> from %f to ", f[2]);
    f[2] += du;
    progress_debug("%f\n", f[2]);
  } else {
    progress_debug("INFO : Face u[2] not extended>>\n");
  }
  if (f[1] - dv > s[1]) {
    progress_debug("INFO : Face v[1] <<extended from %f to ", f[1]);
    f[1] -= dv;
    progress_debug("%f\n", f[1]);
  } else {
    progress_debug("INFO : Face v[1] not <<extended \n");
  }
  if (s[3] > f[3] + dv) {
    progress_debug("INFO : Face v[3] extended>> from %f to ", f[3]);
    f[3] += dv;
    progress_debug("%f\n", f[3]);
  } else {
    progress_debug("INFO : Face v[3] not extended>>\n");
  }
}

// One request together with its current read-out. Each new call frees the lists of the one before,
// so the fallbacks and repeated tries below leave none behind.
struct face_bspline {
  int face = 0, surface = 0;
  double tol = 1e-6;
  bspline_lists b;
  int oubsfa() {
    b.free_all();
    const int zero = 0;
    int e = 0;
    OUBSFA(&face, &tol, &zero, &b.dim, &b.ncols, &b.nrows, &b.uorder, &b.vorder, &b.points,
           &b.uknots, &b.vknots, &b.props, &e);
    return e;
  }
  int oubssu(const PK_UVBOX_t& box) {
    b.free_all();
    const int zero = 0;
    // The box interleaves u and v (u low, v low, u high, v high), while OUBSSU wants one pair per
    // direction.
    const double ur[2] = {box.param[0], box.param[2]}, vr[2] = {box.param[1], box.param[3]};
    int e = 0;
    OUBSSU(&surface, ur, vr, &tol, &zero, &b.dim, &b.ncols, &b.nrows, &b.uorder, &b.vorder,
           &b.points, &b.uknots, &b.vknots, &b.props, &e);
    return e;
  }
};

// The B-spline over the surface's box, or the face's when that box cannot be had.
int surface_box_bspline(face_bspline* fb, bool* boxed) {
  // *boxed records where the B-spline came from. One made from the surface does not take the
  // face's side into account, so rd_face_surface turns it later; one made from the face is left as
  // it is.
  PK_UVBOX_t S;
  const int r = PK_SURF_ask_uvbox(fb->surface, &S);
  if (r == 0) {
    *boxed = true;
    return fb->oubssu(S);
  }
  report_ps_error("Error %d calling 'PK_SURF_ask_uvbox'\n", r);
  *boxed = false;
  return fb->oubsfa();
}

}  // namespace

int rd_face_surface(int face, int type, gco_slot* slots, int* top, int* direction) {
  const ps_reader_options_rec& o = ps_reader_options;
  int M = o.face_trim_mode;
  double E = o.face_trim_extension;
  // Mode 0 uses the box of the whole surface, which can be unbounded for cylinders, cones and
  // swept surfaces. With an extension of 0 or more these switch to the face's box, widened by that
  // fraction; a negative value leaves mode 0 in force.
  if (M == 0 && o.infinite_trim_extension >= 0.0 &&
      (type == kCylinder || type == kCone || type == kSwept)) {
    M = 2;
    E = o.infinite_trim_extension;
  }
  const int fid = ps_read_identifier(face);
  const char* gen = generated_kind(type);
  if (ps_read_tracing()) {
    progress_read("      rd_face_surface id %d", fid);
    if (type == kBlend) progress_blank(";      blend surface\n");
    else if (type == kOffset) progress_blank(";      offest surface\n");
    else if (type == kSwept) progress_blank(";      swept surface\n");
    else if (type == kSwung) progress_blank(";      swung surface\n");
    else progress_blank(";      surface type %d\n", type);
  }
  double T = 1e-6;
  if (o.surface_fit_tol_set) {
    // A tolerance set by the user applies from B-surfaces to swung surfaces; a cylinder keeps 1e-6
    // even then. The looser value for blends holds only when none was set.
    if (type >= kBsurface && type <= kSwung) T = o.surface_fit_tol;
  } else if (type == kBlend) {
    T = 5e-5;
  }
  *direction = 1;

  int surf = 0, fsense = 0, ssense = 0, e = 0;
  if (type == kPlane) {
    IDSOFF(&face, &surf, &fsense, &e);
    if (!e && rd_surface(surf, slots, top, &ssense) == 0) {
      // A plane is turned round itself, so *direction stays 1. rd_surface may have turned it once
      // already for its own sense, and the two turns then cancel. A failed read falls through to
      // the B-spline route.
      if (fsense == 1) reverse_surface(&slots[*top - 1]);
      return 0;
    }
  }
  if (o.read_nurbs_mode == 0 && type >= kCylinder && type <= kTorus) {
    e = 0;
    IDSOFF(&face, &surf, &fsense, &e);
    if (!e && rd_surface(surf, slots, top, &ssense) == 0) {
      // Face and surface senses of 1 and 0, or 0 and 1, give -1; equal senses leave 1.
      if ((fsense == 1 && ssense == 0) || (fsense == 0 && ssense == 1)) *direction = -1;
      return 0;
    }
  }

  // The kernel's B-spline of the face, or of a box of its surface.
  bool boxed = false;
  e = 0;
  surf = 0, fsense = 0;
  IDSOFF(&face, &surf, &fsense, &e);
  face_bspline fb;
  fb.face = face, fb.surface = surf, fb.tol = T;
  int err = 0;
  if (M == 1) {
    err = fb.oubsfa();
    if (err) {
      report_ps_error("Error %d calling OUBSFA\n", err);
      // When the kernel reports that no B-spline can be made of the face, the surface's box is
      // tried directly. After other errors the face's box comes first, and the surface's box only
      // if that cannot be had.
      if (err != kErrNoBspline) {
        report_ps_error("Error %d calling OUBSFA\n", err);
        PK_UVBOX_t F;
        const int r = PK_FACE_find_uvbox(face, &F);
        if (r == 0) {
          boxed = true;
          err = fb.oubssu(F);
        } else {
          report_ps_error("Error %d calling 'PK_FACE_find_uvbox', uvbox of surface will be used\n",
                          r);
          err = surface_box_bspline(&fb, &boxed);
        }
      } else {
        err = surface_box_bspline(&fb, &boxed);
      }
    }
  } else if (M == 2) {
    PK_UVBOX_t S, F;
    bool have_s = false;
    // An extension of 1e-4 or less counts as none, and the surface's box is then not asked for.
    const bool widen = std::fabs(E) > 1e-4;
    if (widen) {
      const int r = PK_SURF_ask_uvbox(surf, &S);
      if (r == 0) have_s = true;
      else report_ps_error("Error %d calling 'PK_SURF_find_uvbox', trimming to face (no tol)\n", r);
    }
    const int r = PK_FACE_find_uvbox(face, &F);
    if (r != 0) {
      report_ps_error("Error %d calling 'PK_FACE_find_uvbox', uvbox of surface will be used\n", r);
      err = surface_box_bspline(&fb, &boxed);
    } else {
      boxed = true;
      // S is filled only when its enquiry succeeded; without it the face's box is used unwidened.
      if (have_s) widen_face_box(&F, S, E);
      err = fb.oubssu(F);
    }
  } else {
    err = surface_box_bspline(&fb, &boxed);
  }

  // The read-out is dropped and the surface is read directly, so the record may be of an analytic
  // type instead of a psurface.
  if (err == kErrOwnForm) {
    fb.b.free_all();
    e = 0;
    IDSOFF(&face, &surf, &fsense, &e);
    return rd_surface(surf, slots, top, &ssense);
  }
  if (err == kErrNoBspline) {
    if (gen) {
      progress_info("Parasolid can't make a bspline surface for %s surface\n", gen);
      // The first retry is ten times looser, the second twice that for blends and five times for
      // the others: a blend goes from 5e-5 to 5e-4 and 1e-3, an offset surface from 1e-6 to 1e-5
      // and 5e-5. Both ask for the face itself, so boxed is cleared.
      fb.tol *= 10.0;
      for (int tries = 0; tries < 2 && err == kErrNoBspline; ++tries) {
        progress_info("Trying again with tolerance of %f\n", fb.tol);
        boxed = false;
        err = fb.oubsfa();
        fb.tol *= type == kBlend ? 2.0 : 5.0;
      }
      if (err == kErrNoBspline) {
        progress_info("Parasolid still can't make a bspline surface for the surface\n");
        double box[6];
        int be = 0;
        // The box only helps to find the place in the log. The error is kept, and the function
        // fails just below.
        ENBXEN(&face, box, &be);
        if (be) {
          report_ps_error("Error getting box coordinates - %d\n", be);
        } else {
          const double k = ps_length_scale;
          progress_info("BOX Surrounding this surface is :- \n");
          progress_info("BOX Corner 1 : X = %f , Y = %f, Z = %f \n", box[0] * k, box[1] * k,
                        box[2] * k);
          progress_info("BOX Corner 2 : X = %f , Y = %f, Z = %f \n", box[3] * k, box[4] * k,
                        box[5] * k);
          progress_info("BOX Centre   : X = %f , Y = %f, Z = %f \n", (box[0] + box[3]) / 2 * k,
                        (box[1] + box[4]) / 2 * k, (box[2] + box[5]) / 2 * k);
        }
      }
    } else {
      // Types outside the generated kinds still have a form that rd_surface can read, so it is
      // used here even when the options asked for B-splines.
      fb.b.free_all();
      e = 0;
      IDSOFF(&face, &surf, &fsense, &e);
      if (e) return report_ps_error2("Error %d in read of surface for face id %d\n", e, fid);
      if (rd_surface(surf, slots, top, &ssense)) return -1;
      if (type >= kCylinder && type <= kTorus) {
        // These keep their form when turned round: the face's side goes to the direction.
        if ((fsense == 1 && ssense == 0) || (fsense == 0 && ssense == 1)) *direction = -1;
      } else if (fsense == 1) {
        // rd_surface has already advanced *top, hence the slot before it.
        reverse_surface(&slots[*top - 1]);
      }
      return 0;
    }
  }
  if (err) {
    fb.b.free_all();
    return report_ps_error2("Error %d in read of surface for face id %d\n", err, fid);
  }

  // The B-spline's lists.
  bspline_lists& b = fb.b;
  bool pu = false, pv = false;
  read_periodic_props(b.props, &pu, &pv);
  const int degu = b.uorder - 1, degv = b.vorder - 1;
  std::vector<double> raw, uk, vk, pts4;
  if ((e = read_reals(b.points, b.dim * b.ncols * b.nrows, &raw))) {
    b.free_all();
    return report_ps_error2("Error %d in reading control points for surface id %d\n", e, fid);
  }
  e = read_reals(b.uknots, b.uorder + b.ncols - (pu ? degu : 0), &uk);
  // A periodic direction comes with points plus one knots, which is the degree fewer than usual:
  // degree 3 with 6 columns has 7 knots, not 10.
  if (!e) e = read_reals(b.vknots, b.vorder + b.nrows - (pv ? degv : 0), &vk);
  int ncols = b.ncols, nrows = b.nrows;
  const int dim = b.dim;
  b.free_all();
  if (e) return report_ps_error2("Error %d in reading knot values for surface id %d\n", e, fid);
  scaled_points(raw, dim, &pts4);
  // u goes first: unwrap_periodic_v measures a row by ncols, which must already be the enlarged
  // count. With degree 3, 6 columns and 7 knots become 9 columns and 13 knots, again order plus
  // points.
  if (pu) unwrap_periodic_u(&pts4, &uk, nrows, &ncols, degu);
  if (pv) unwrap_periodic_v(&pts4, &vk, &nrows, ncols, degv);
  gco::psurface* ps =
      make_psurface(dim, ncols, nrows, degu, degv, pts4, uk, vk, pu ? 1 : 0, pv ? 1 : 0);
  if (!ps) return report_ps_error("Error in creation of surface id %d\n", fid);
  // The slot carries the face's identifier, unlike the records of rd_surface, which carry the
  // surface's.
  if (place(slots, *top, GCO_PSURFACE, 'g', fid, ps, free_psurface)) return -1;
  {
    // A psurface no longer shows which kernel surface it came from, so the type is kept as an
    // attribute. If the attribute cannot be created the surface stays without it.
    const int32_t value = type;
    attribute_group g;
    g.code = PS_SURFTYPE_ATTR;
    g.flag = ATTR_UNKNOWN;
    g.name = "PSSURFTYPE";
    g.kind = 'i';
    g.count = 1;
    g.values = &value;
    attributes* list = create_attributes(1902, 1, &g);
    // *top has not been advanced, so the block has to count one slot more to include the new
    // surface.
    gco_block view{slots, *top + 1, *top + 1, 0};
    if (list) {
      attach_attributes(&view, *top, list);
      free_attributes(&list);
    }
  }
  // A psurface that fails its checks is given up again: nothing is left in slot *top.
  if (clamp_psurface(ps, uk, vk, degu, degv, ncols, nrows, fid)) {
    free_read_slot(slots, *top);
    return -1;
  }
  // Only the mode that wants every form but planes as B-splines reduces the knots; a failure gives
  // up the slot as above.
  if (o.read_nurbs_mode == 1 && psurface_reduce_knots(ps, 1e-4)) {
    free_read_slot(slots, *top);
    return report_ps_error("Error in multiple knot check surface id %d\n", fid);
  }
  // A sphere whose poles are not adjusted is no error: the surface is kept and only the trace line
  // is missing.
  if (type == kSphere && fit_sphere_psurface_poles(ps) == 0 && ps_read_tracing())
    progress_read("      rd_face_surface processed spherical surface\n");
  if (type >= kCylinder && type <= kTorus) {
    int uc = 0, vc = 0;
    double box[4];
    psurface_closed(ps, &uc, &vc, box);
    // Where the surface is found closed, its last column or row is set exactly on the first, which
    // removes small gaps left by the fit.
    if (uc || vc) close_psurface_seams(ps, uc, vc);
  }
  // Must come before *top advances, since the surface is still in slot *top here.
  if (boxed && fsense == 1) reverse_surface(&slots[*top]);
  if (ps_read_tracing()) progress_read("      rd_face_surface end\n");
  log_kind(*top, "face surface", face);
  ++*top;
  return 0;
}

// ---- nets ----

namespace {

// Knots continued by their period at both ends: `deg` in front, `deg` behind.
void extend_periodic_knots(std::vector<double>* k, int deg) {
  // Works on a copy, since *k is replaced only at the end. Knots 0 1 3 4 with deg 2 become -3 -1 0
  // 1 3 4 5 7: the spacing before the last knot is repeated in front, the spacing after the first
  // behind. The vector needs more than deg knots. clamp_psurface later cuts the surface back to
  // the original period.
  const std::vector<double> w = *k;
  const size_t m = w.size() - 1;
  const double first = w[0], last = w[m];
  std::vector<double> out;
  out.reserve(w.size() + 2 * static_cast<size_t>(deg));
  for (int j = deg; j >= 1; --j) out.push_back(first - (last - w[m - j]));
  out.insert(out.end(), w.begin(), w.end());
  for (int j = 1; j <= deg; ++j) out.push_back(last + (w[j] - first));
  *k = out;
}

}  // namespace

void unwrap_periodic_u(std::vector<double>* points, std::vector<double>* uknots, int nrows,
                       int* ncols, int degree_u) {
  // c % n repeats the first degree_u columns at the end of each row: with 6 columns and degree 3,
  // columns 6, 7 and 8 equal 0, 1 and 2. Weights are copied along with the points.
  const int n = *ncols, m = n + degree_u;
  std::vector<double> out(static_cast<size_t>(4 * m * nrows));
  for (int r = 0; r < nrows; ++r)
    for (int c = 0; c < m; ++c)
      for (int k = 0; k < 4; ++k)
        out[4 * (r * m + c) + k] = (*points)[4 * (r * n + c % n) + k];
  *points = out;
  *ncols = m;
  extend_periodic_knots(uknots, degree_u);
}

void unwrap_periodic_v(std::vector<double>* points, std::vector<double>* vknots, int* nrows,
                       int ncols, int degree_v) {
  const size_t row = 4 * static_cast<size_t>(ncols);
  for (int r = 0; r < degree_v; ++r) {
    // Rows lie one after another, so the first rows can simply be appended. The separate copy is
    // needed because a vector must not insert a range of its own elements. *nrows stays unchanged
    // until the loop is done.
    const std::vector<double> copy(points->begin() + r * row, points->begin() + (r + 1) * row);
    points->insert(points->end(), copy.begin(), copy.end());
  }
  *nrows += degree_v;
  extend_periodic_knots(vknots, degree_v);
}

// Extends a spherical psurface to its poles. The surface is recognised as a surface of revolution
// within 0.001, its pole ends are projected back on the psurface, and where an end lies outside
// the present u range the range is stretched to it and the side collapsed. Returns 0 only when the
// surface was changed this way; otherwise -1.
int fit_sphere_psurface_poles(gco::psurface* s) {
  int uc = 0, vc = 0;
  double box[4];
  psurface_degenerate_ends(s, &uc, &vc, box);
  gco::srevolution* sr = nullptr;
  if (psurface_to_srev(s, &sr, 0.001) || !sr) return -1;
  int result = -1;
  if (sr->curve && sr->curve->curve_type == GCO_CONIC && sr->curve->curve) {
    const gco::conic* cn = static_cast<const gco::conic*>(sr->curve->curve);
    int pole = 0, second = 0;
    double corners[4];
    // The tolerance follows the size of the conic: an hmajor of 50 gives 5.
    const int r = get_srev_range_tol(sr, 0.1 * cn->hmajor, &pole, &second, corners);
    if (r == 0 && pole != 0) {
      double ua = box[0], ub = box[2];
      bool changed = false;
      auto project = [&](double u, double v, double* pu) {
        const double uv[2] = {u, v};
        double p[3], res[9], puv[2] = {0, 0};
        // If either step fails, that end keeps its present limit.
        if (eval_srev_points(sr, 1, uv, p)) return false;
        if (project_point_psurface(p, s, 1e-5, 0, 0, res, puv)) return false;
        *pu = puv[0];
        return true;
      };
      double pu = 0;
      // An end that is already degenerate is skipped, and a projected value is taken only when it
      // lies outside the range, so the surface is extended here and not cut. Codes 1 and 2 stand
      // for the low and the high end, 3 for both.
      if ((pole == 1 || pole == 3) && uc != 1 && uc != 3 && project(corners[0], corners[1], &pu) &&
          pu < ua) {
        ua = pu, changed = true;
      }
      if ((pole == 2 || pole == 3) && uc != 2 && uc != 3 && project(corners[2], corners[3], &pu) &&
          pu > ub) {
        ub = pu, changed = true;
      }
      if (changed && psurface_trim_u(s, ua, ub) == 0) {
        collapse_psurface_sides(s, pole, second);
        result = 0;
      }
    }
    // The cached closure may no longer fit the changed control points, so it is cleared.
    s->closure_cache = 0;
  }
  free_srevolution(&sr);
  return result;
}

void close_psurface_seams(gco::psurface* s, int uclosed, int vclosed) {
  if (!s || !s->rows) return;
  const int nc = s->ncols, nr = s->nrows;
  // Only x, y and z are copied; each weight stays. Columns are closed before rows, so with both
  // directions closed the four corners end up at the same point.
  if (uclosed)
    for (int r = 0; r < nr; ++r)
      for (int k = 0; k < 3; ++k) s->rows[r][4 * (nc - 1) + k] = s->rows[r][k];
  if (vclosed)
    for (int c = 0; c < nc; ++c)
      for (int k = 0; k < 3; ++k) s->rows[nr - 1][4 * c + k] = s->rows[0][4 * c + k];
}

void dump_psurface_rows(const gco::psurface* s) {
  if (!s || !s->rows) return;
  progress_info("psurface  degree u %d,  v %d\n", s->degree_u, s->degree_v);
  progress_info("psurface  ncols %d,  nrows %d\n", s->ncols, s->nrows);
  progress_info("psurface  uclosed %d,  vclosed %d\n", s->uclosed, s->vclosed);
  // The rows printed below are relative to this origin; add it to get model coordinates.
  progress_info("      origin %f %f %f\n", s->origin[0], s->origin[1], s->origin[2]);
  for (int r = 0; r < s->nrows; ++r) {
    progress_info("Row %d\n", r);
    for (int c = 0; c < s->ncols; ++c) {
      const double* p = s->rows[r] + 4 * c;
      if (s->rational > 0)
        progress_info("      %d   %f %f %f %f\n", c, p[0], p[1], p[2], p[3]);
      else
        progress_info("      %d   %f %f %f\n", c, p[0], p[1], p[2]);
    }
  }
  // Flushed at once so that the listing is in the log even if the program stops soon after.
  if (progress_log.file) std::fflush(progress_log.file);
}
