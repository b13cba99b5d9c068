// Record readers of the surface types and of the generator curve they carry: psurface,
// tabulated cylinder, surface of revolution, ruled surface, plane and the analytic
// surfaces. The create routines tidy frames and axes; the values then stand as written,
// so a record reads back exactly as the file holds it.
#include <climits>
#include <cstring>
#include <vector>

#include "framework/run_log.h"
#include "gco/file_reader_records.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"

namespace {

int creation_failed(const char* message) {
  progress_error("%s", message);
  return -1;
}

// Gives n + degree - 1, two fewer than the textbook n + degree + 1: degree 3 with 4 control points
// has 6 knots in the file. Degree 0 with one point gives 0, and a negative sum is raised to 0 so
// the result can serve as a read count.
int knot_count(int degree, int n) {
  long long m = (long long)n + degree - 1;
  return m > 0 ? (int)m : 0;
}

void set3(double* dst, const double* src) { std::memcpy(dst, src, 3 * sizeof(double)); }

// A generator read into a local record, freed on every path.
struct held_generator {
  // Starts as null, so a holder whose read was never reached releases nothing. The readers below
  // pass the address of this member as the place of the nested record, which puts even a partly
  // read one under the holder's care.
  gco::generator* g = nullptr;
  ~held_generator() {
    if (g) free_generator(&g);
  }
};

// The same arrangement for a string record, used for the axis of a surface of revolution and the
// corners of a ruled surface.
struct held_string {
  gco::string* s = nullptr;
  ~held_string() {
    if (s) free_string(&s);
  }
};

// The radius values and the frame (point, reference axis, axis) of an analytic surface.
int read_frame(gco_file_reader* r, double point[3], double ref_axis[3], double axis[3]) {
  // Point, reference axis, axis is the file order shared by cylinder, cone, sphere and torus.
  // Their radius and angle values come earlier in the file and are read by the callers before this
  // call.
  int rc = read_gco_double3(r, point);
  if (rc == 0) rc = read_gco_double3(r, ref_axis);
  if (rc == 0) rc = read_gco_double3(r, axis);
  return rc;
}

}  // namespace

// The letter in kind selects the layout and the create mode: 's' is 800, 'z' is 801 and 'n' is
// 802. All three share the degrees, sizes, spare value and control points; only 'n' goes on with
// knots, origin and flags.
int read_psurface_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of psurface object\n";
  int format = 0, kind = 0, du = 0, dv = 0, ncols = 0, nrows = 0;
  double spare = 0.0;
  if (read_gco_int(r, &format) != 0 || read_gco_int(r, &kind) != 0 ||
      read_gco_count(r, &du, 0, INT16_MAX, 0, "psurface u degree") != 0 ||
      read_gco_count(r, &dv, 0, INT16_MAX, 0, "psurface v degree") != 0 ||
      read_gco_count(r, &ncols, 0, INT16_MAX, 0, "psurface column") != 0 ||
      read_gco_count(r, &nrows, 0, INT16_MAX, 0, "psurface row") != 0 ||
      read_gco_double(r, &spare) != 0)
    return creation_failed(message);
  // Multiplied as long long, then tested before anything is allocated. A surface with zero columns
  // or zero rows is refused here, as is an unknown letter.
  const long long npoints = (long long)ncols * nrows;
  if (npoints <= 0 || (kind != 's' && kind != 'z' && kind != 'n')) return creation_failed(message);
  // Each control point takes four doubles, and the limit INT_MAX / 4 keeps 4 * npoints within an
  // int. Two sizes of 32767 would give over four thousand million values, so the limits on the
  // single sizes are not enough.
  if (check_gco_count(r, npoints, 1, INT_MAX / 4, 32, "psurface control point") != 0)
    return creation_failed(message);
  std::vector<double> points;
  if (read_gco_doubles(r, (int)(4 * npoints), &points) != 0) return creation_failed(message);
  gco::psurface* ps = nullptr;
  if (kind != 'n') {
    ps = create_psurface(kind == 's' ? 800 : 801, du, dv, ncols, nrows, points.data(), spare);
  } else {
    std::vector<double> uknots, vknots;
    double origin[3];
    int16_t flags[7];
    // The knot numbers are not stored in the file; they follow from degree and size in each
    // direction. A wrong formula would shift the origin and flags that come after.
    int rc = read_gco_doubles(r, knot_count(du, ncols), &uknots);
    if (rc == 0) rc = read_gco_doubles(r, knot_count(dv, nrows), &vknots);
    if (rc == 0) rc = read_gco_double3(r, origin);
    // The loop ends at the first failed flag, and the test after it returns before any unread flag
    // is used.
    for (int k = 0; k < 7 && rc == 0; ++k) rc = read_gco_short(r, &flags[k]);
    if (rc != 0) return creation_failed(message);
    // Stands in for an empty knot list, whose data() may be null, so the create routine gets a
    // valid address in either direction. Degree 0 with a single column is such a case.
    double none = 0.0;
    ps = create_psurface(802, du, dv, ncols, nrows, points.data(), spare,
                         uknots.empty() ? &none : uknots.data(), vknots.empty() ? &none : vknots.data(),
                         origin, flags[0], flags[1], flags[2], flags[3], flags[4], flags[5], flags[6]);
  }
  if (!ps) return creation_failed(message);
  *place = ps;
  return 0;
}

// Reads a small header of format and curve type, then hands over to the reader of that type, so
// the nested curve has the same layout as a record of its own. A type outside the five listed is
// refused before anything more is read.
int read_gco_generator(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of generator object\n";
  int format = 0;
  int type = 0;
  if (read_gco_int(r, &format) != 0 || read_gco_int(r, &type) != 0) return creation_failed(message);
  gco_record_reader read = nullptr;
  switch (type) {
    case GCO_POINT: read = read_point_record; break;
    case GCO_CONIC: read = read_conic_record; break;
    case GCO_STRING: read = read_string_record; break;
    case GCO_PCURVE: read = read_pcurve_record; break;
    case GCO_PSURFACE: read = read_psurface_record; break;
    default: return creation_failed(message);
  }
  void* curve = nullptr;
  if (read(r, &curve) != 0) {
    // A failed reader may still have left a partial curve, and the type is needed to choose the
    // matching release.
    if (curve) free_generator_curve(type, &curve);
    return creation_failed(message);
  }
  gco::generator* g = create_generator(1200, type, &curve);
  // The local curve is released whether or not the generator was made, so it has to come after the
  // create call and before any return.
  free_generator_curve(type, &curve);
  // A generator without its curve counts as a failure. The readers that use curve_type and curve
  // of a generator rely on a successful read having filled both.
  if (!g || !g->curve) {
    if (g) free_generator(&g);
    return creation_failed(message);
  }
  *place = g;
  return 0;
}

// The two limits come first, then the directrix, then the curve. Both are generators of the same
// layout, so swapping the two reads would raise no error but exchange their roles.
int read_tcylinder_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of tcylinder object\n";
  int format = 0;
  double low = 0.0, high = 0.0;
  held_generator directrix, curve;
  if (read_gco_int(r, &format) != 0 || read_gco_double(r, &low) != 0 ||
      read_gco_double(r, &high) != 0 || read_gco_generator(r, (void**)&directrix.g) != 0 ||
      read_gco_generator(r, (void**)&curve.g) != 0)
    return creation_failed(message);
  gco::tcylinder* tc = create_tcylinder(1100, low, high, directrix.g->curve_type,
                                        &directrix.g->curve, curve.g->curve_type, &curve.g->curve);
  // The create routine can return a cylinder lacking one of its generators; that partial record is
  // released and reported as a failure instead of being stored.
  if (!tc || !tc->directrix || !tc->curve) {
    if (tc) free_tcylinder(&tc);
    return creation_failed(message);
  }
  *place = tc;
  return 0;
}

// The axis string comes between the format and the two limits, and the generator is last.
int read_srevolution_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of srevolution object\n";
  int format = 0;
  double start = 0.0, end = 0.0;
  held_string axis;
  held_generator curve;
  if (read_gco_int(r, &format) != 0 || read_string_record(r, (void**)&axis.s) != 0 ||
      read_gco_double(r, &start) != 0 || read_gco_double(r, &end) != 0 ||
      read_gco_generator(r, (void**)&curve.g) != 0)
    return creation_failed(message);
  // Takes the addresses of the holders' pointers. Whatever remains in them afterwards is released
  // on return, and a pointer set to null is skipped.
  gco::srevolution* sr = create_srevolution(1300, start, end, &axis.s, &curve.g);
  if (!sr) return creation_failed(message);
  *place = sr;
  return 0;
}

// The corner string precedes both generators, and their order decides which becomes the first and
// which the second rail passed to the create routine.
int read_rsurface_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of rsurface object\n";
  int format = 0, jdir = 0, pform = 0;
  double vstart = 0.0, vend = 0.0;
  held_string corners;
  held_generator one, two;
  if (read_gco_int(r, &format) != 0 || read_gco_int(r, &jdir) != 0 || read_gco_int(r, &pform) != 0 ||
      read_gco_double(r, &vstart) != 0 || read_gco_double(r, &vend) != 0 ||
      read_string_record(r, (void**)&corners.s) != 0 || read_gco_generator(r, (void**)&one.g) != 0 ||
      read_gco_generator(r, (void**)&two.g) != 0)
    return creation_failed(message);
  gco::rsurface* rs = create_rsurface(1400, jdir, pform, vstart, vend, &corners.s, &one.g, &two.g);
  if (!rs) return creation_failed(message);
  *place = rs;
  return 0;
}

int read_plane_record(gco_file_reader* r, void** place) {
  int format = 0;
  // The zeros matter because the plane is created even after a failed read: if uvec cannot be
  // read, vvec is never reached and goes in as 0, 0, 0.
  double abcd[4] = {0, 0, 0, 0};
  double org[3] = {0, 0, 0}, uvec[3] = {0, 0, 0}, vvec[3] = {0, 0, 0};
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_double4(r, abcd);
  if (rc == 0) rc = read_gco_double3(r, org);
  if (rc == 0) rc = read_gco_double3(r, uvec);
  if (rc == 0) rc = read_gco_double3(r, vvec);
  // Runs without looking at rc, which is what makes a plane out of a partial read.
  gco::plane* p = create_plane(2500, abcd[0], abcd[1], abcd[2], abcd[3], org, uvec, vvec);
  if (!p) {
    // With no plane to keep, an earlier read failure returns its own code, and the creation
    // message is reserved for the case where all values were read.
    if (rc != 0) return rc;
    return creation_failed("Error in creation of plane object\n");
  }
  // Origin and both directions are put back as read, undoing any adjustment made on creation; the
  // four coefficients stay as the create routine left them.
  set3(p->org, org);
  set3(p->uvec, uvec);
  set3(p->vvec, vvec);
  *place = p;
  // A non-zero result can come with a plane in *place, so a caller must not take failure to mean
  // that there is no record.
  return rc;
}

int read_cylinder_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of cylinder object\n";
  int format = 0;
  double radius = 0.0, point[3], ref_axis[3], axis[3];
  if (read_gco_int(r, &format) != 0 || read_gco_double(r, &radius) != 0 ||
      read_frame(r, point, ref_axis, axis) != 0)
    return creation_failed(message);
  gco::cylinder* c = create_cylinder(3000, radius, point, ref_axis, axis);
  if (!c) return creation_failed(message);
  // Both axes are overwritten with the file's values after creation, so an axis written as 0, 0, 2
  // keeps its length of 2. The point and the radius are not rewritten.
  set3(c->ref_axis, ref_axis);
  set3(c->axis, axis);
  *place = c;
  return 0;
}

// The angle follows the radius in the file and is passed on without any conversion.
int read_cone_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of cone object\n";
  int format = 0;
  double radius = 0.0, angle = 0.0, point[3], ref_axis[3], axis[3];
  if (read_gco_int(r, &format) != 0 || read_gco_double(r, &radius) != 0 ||
      read_gco_double(r, &angle) != 0 || read_frame(r, point, ref_axis, axis) != 0)
    return creation_failed(message);
  gco::cone* c = create_cone(3100, radius, angle, point, ref_axis, axis);
  if (!c) return creation_failed(message);
  set3(c->ref_axis, ref_axis);
  set3(c->axis, axis);
  *place = c;
  return 0;
}

// A sphere carries the full frame like the other analytic surfaces, so its axes have to be read
// even though the radius and point alone fix its shape.
int read_sphere_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of sphere object\n";
  int format = 0;
  double radius = 0.0, point[3], ref_axis[3], axis[3];
  if (read_gco_int(r, &format) != 0 || read_gco_double(r, &radius) != 0 ||
      read_frame(r, point, ref_axis, axis) != 0)
    return creation_failed(message);
  gco::sphere* s = create_sphere(3200, radius, point, ref_axis, axis);
  if (!s) return creation_failed(message);
  set3(s->ref_axis, ref_axis);
  set3(s->axis, axis);
  *place = s;
  return 0;
}

// The major radius comes before the minor one. No comparison is made between them here, so a
// swapped pair would not be noticed by this reader.
int read_torus_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of torus object\n";
  int format = 0;
  double major = 0.0, minor = 0.0, point[3], ref_axis[3], axis[3];
  if (read_gco_int(r, &format) != 0 || read_gco_double(r, &major) != 0 ||
      read_gco_double(r, &minor) != 0 || read_frame(r, point, ref_axis, axis) != 0)
    return creation_failed(message);
  gco::torus* t = create_torus(3300, major, minor, point, ref_axis, axis);
  if (!t) return creation_failed(message);
  // As for the other analytic surfaces, the copies follow the null check and precede the handover,
  // so the stored record already holds the directions as read.
  set3(t->ref_axis, ref_axis);
  set3(t->axis, axis);
  *place = t;
  return 0;
}
