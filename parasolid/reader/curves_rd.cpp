/*
 * Turns kernel curves into conic, string and pcurve records, one per slot of the caller's array.
 * rd_curve asks OUTCUR for the type and hands its values to the line, circle and ellipse readers;
 * the three spline readers fetch lists of their own instead and meet in spline_to_slot, which
 * takes over those lists and deletes them on each way out. A reader moves *top as its last step,
 * after the record is in the slot, so a failure leaves the caller's count as it was. Lengths are
 * multiplied by ps_length_scale on the way; angles and spline knots are not.
 */
#include "parasolid/reader/curves_rd.h"

#include <cmath>
#include <cstdarg>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_range.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/reader_slots.h"
#include "platform/parasolid/ki.h"

namespace {

constexpr int kLine = 3001, kCircle = 3002, kEllipse = 3003, kBcurve = 3005, kSpcurve = 3006,
              kTrimmed = 3009;
constexpr int kPeriodic = 13701;
// The limit is tested twice: on the kernel's count, and again on n + p when a periodic curve is
// unwrapped.
constexpr int kMaxPoints = 32767;  // a pcurve's point count is 16-bit

void trace(const char* fmt, ...) CAD_PRINTF(1, 2);
void trace(const char* fmt, ...) {
  // The test comes before the formatting, so a run without tracing does not pay for building the
  // text.
  if (!ps_reader_options.read_trace) return;
  va_list args;
  va_start(args, fmt);
  std::string text;
  util_vformat(text, fmt, args);
  va_end(args);
  progress_read("%s", text.c_str());
}

// A tag of 0 means the list was not given and is skipped. The result of DELENT is dropped, so that
// the error already being reported stays the one the caller sees.
void delete_lists(std::initializer_list<int> lists) {
  for (int list : lists) {
    if (list == 0) continue;
    int ifail = 0;
    DELENT(&list, &ifail);
  }
}

// Slot *top takes the record with a free-standing curve header; the trace line; *top moves.
int store_curve(gco_slot* slots, int* top, int type, int identifier, void* record,
                const char* kind, int curve) {
  // When the slot refuses the record, ownership stays with the caller, which must free it; *top
  // has not moved.
  if (put_read_slot(slots, *top, type, 'n', identifier, record) != 0) return -1;
  log_ps_entity(*top, kind, curve);
  ++*top;
  return 0;
}

// Works component by component, so in and out may be the same array; spline_to_slot scales a point
// in place this way.
void scaled(const double* in, double* out) {
  for (int k = 0; k < 3; ++k) out[k] = in[k] * ps_length_scale;
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A conic of mode 200 (arc) or 204 (ellipse) in the frame u, v, n (columns of orient).
gco::conic* frame_conic(int mode, const double C[3], const double u[3], const double v[3],
                        const double n[3], double major, double minor, double t0, double t1) {
  // The centre is expressed in the frame's own coordinates. With C = (5, 0, 0), u = (0, 1, 0), v =
  // (-1, 0, 0) and n = (0, 0, 1) the vertex is (0, -5, 0), and u, v, n weighted by it add up to C
  // again.
  const double vertex[3] = {dot3(C, u), dot3(C, v), dot3(C, n)};
  double orient[9];
  for (int i = 0; i < 3; ++i) {
    orient[3 * i + 0] = u[i];
    orient[3 * i + 1] = v[i];
    orient[3 * i + 2] = n[i];
  }
  // An arc takes major as its radius and leaves minor unused, which is why the circle reader can
  // pass 0.
  if (mode == 200) return create_conic(200, vertex, major, t0, t1, orient);
  // The rotation is 0 because u already points along the major axis.
  return create_conic(204, vertex, 0.0, major, minor, t0, t1, orient);
}

// Messages and words of the three B-spline readers.
struct spline_texts {
  const char* read;      // "Error %d in read of ... id %d\n"
  const char* points;    // control-point read
  const char* knots;     // knot read
  const char* trim;      // trim failure (one %d)
  const char* extents;   // ENCUPA failure (one %d)
  const char* end;       // closing trace
  const char* kind;      // kind word
};

// The strings are matched to the fields by position. The first three formats take two integers and
// the trim and extents formats one, as the calls in spline_to_slot pass them.
const spline_texts kBcurveTexts = {
    "Error %d in read of curve id %d\n", "Error %d in reading control points for curve id %d\n",
    "Error %d in reading knot values for curve id %d\n", "Error in trim of curve id %d\n",
    "Error in read for trimming extents for curve id %d\n", "      rd_curve end\n", "bspline"};
const spline_texts kTrimmedTexts = {
    "Error %d in read of trimmed curve id %d\n",
    "Error %d in reading control points for trimmed curve id %d\n",
    "Error %d in reading knot values for trimmed curve id %d\n",
    "Error in trim of trimmed curve id %d\n",
    "Error in read for trimming extents for trim curve id %d\n", "      rd_trcurve end\n",
    "trcurve"};
const spline_texts kSpTexts = {
    "Error %d in read of SP curve id %d\n",
    "Error %d in reading control points for SP curve id %d\n",
    "Error %d in reading knot values for SP curve id %d\n", "Error in trim of SP curve id %d\n",
    "Error in read for trimming extents for SP curve id %d\n", "      rd_spcurve end\n",
    "spcurve"};

// What OUBSPC, OUBSCU or OUSPCU gave.
struct spline_lists {
  // dim counts the reals per control point, a weight included: 4 for a rational curve in model
  // space, 3 for a rational one in (u, v).
  int dim = 0, order = 0, n = 0;
  int points = 0, knots = 0, props = 0;
  int surface = 0;  // SP-curves
};

// A count of 0 gives an empty vector and success without a kernel call.
int read_reals(int list, int count, std::vector<double>* out) {
  out->assign(static_cast<size_t>(count), 0.0);
  int first = 1, ifail = 0;
  if (count > 0) GTRLLI(&list, &first, &count, out->data(), &ifail);
  return ifail;
}

// 1 when the property list holds the periodic mark; a read error goes to *ifail.
int periodic_mark(int props, int* ifail) {
  *ifail = 0;
  if (props == 0) return 0;
  int count = 0;
  COLIST(&props, &count, ifail);
  if (*ifail != 0 || count <= 0) return 0;
  std::vector<int> values(static_cast<size_t>(count));
  int first = 1;
  GTINLI(&props, &first, &count, values.data(), ifail);
  if (*ifail != 0) return 0;
  // The mark may stand anywhere among the properties, so the whole list is searched.
  for (int v : values)
    if (v == kPeriodic) return 1;
  return 0;
}

// The kernel's spline lists into slot *top as a pcurve 'n'. uv: parameter-space points
// (not scaled, z 0; dimension 2 or 3) else model-space (scaled; dimension 3 or 4).
int spline_to_slot(int curve, int identifier, const spline_lists& L, bool uv,
                   const spline_texts& tx, gco_slot* slots, int* top) {
  const int edim = uv ? 2 : 3;
  // One real more than the space needs is the weight. Dimension 3 is therefore rational for a (u,
  // v) curve but plain for a model-space one.
  const bool rational = L.dim == edim + 1;
  const int p = L.order - 1;
  // Checked before any size is computed: it gives a degree of at least 1 and keeps dim * n small,
  // at most 4 * 32767.
  if ((L.dim != edim && !rational) || L.order < 2 || L.n < 1 || L.n > kMaxPoints) {
    delete_lists({L.points, L.knots, L.props});
    return report_ps_error2(tx.read, 0, identifier);
  }
  int ifail = 0;
  // OUSPCU hands back no property list, so an SP-curve is taken as not periodic.
  const int periodic = uv ? 0 : periodic_mark(L.props, &ifail);
  if (ifail != 0) {
    delete_lists({L.points, L.knots, L.props});
    return report_ps_error2(tx.read, ifail, identifier);
  }
  std::vector<double> P, K;
  ifail = read_reals(L.points, L.dim * L.n, &P);
  if (ifail != 0) {
    delete_lists({L.points, L.knots, L.props});
    return report_ps_error2(tx.points, ifail, identifier);
  }
  // A periodic curve lists p knots fewer. For order 4 and 8 points that is 9 knots instead of 12.
  ifail = read_reals(L.knots, L.order + L.n - p * periodic, &K);
  delete_lists({L.points, L.knots, L.props});
  if (ifail != 0) return report_ps_error2(tx.knots, ifail, identifier);

  int n = L.n;
  if (periodic) {
    // Unwrapped: the first p points again at the end, the knots continued by the period.
    const int m = static_cast<int>(K.size());
    // The unwrapping below reads p knots inward from either end and copies p points, so both lists
    // must be long enough for it.
    if (m < p + 2 || n < p || n + p > kMaxPoints) return report_ps_error2(tx.read, 0, identifier);
    // Copies the raw reals, so weights travel with their points.
    for (int i = 0; i < p * L.dim; ++i) P.push_back(P[static_cast<size_t>(i)]);
    const double period = K.back() - K.front();
    std::vector<double> full;
    // With degree 2, 3 points and knots 0, 1, 2, 3 the period is 3: -2 and -1 go in front, 4 and 5
    // behind. The 8 knots then fit the 5 unwrapped points (5 + 2 + 1).
    for (int j = m - 1 - p; j <= m - 2; ++j) full.push_back(K[static_cast<size_t>(j)] - period);
    full.insert(full.end(), K.begin(), K.end());
    for (int j = 1; j <= p; ++j) full.push_back(K[static_cast<size_t>(j)] + period);
    K.swap(full);
    n += p;
  }

  double origin[3] = {0.0, 0.0, 0.0};
  std::vector<double> pts(4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double* q = &P[static_cast<size_t>(L.dim) * static_cast<size_t>(i)];
    double x[3] = {q[0], q[1], uv ? 0.0 : q[2]};
    if (!uv) scaled(x, x);
    // The origin has to be set before the subtraction below; the first control point is then
    // stored as zero.
    if (i == 0)
      for (int k = 0; k < 3; ++k) origin[k] = x[k];
    for (int k = 0; k < 3; ++k) pts[4 * static_cast<size_t>(i) + k] = x[k] - origin[k];
    // The weight is a plain ratio and takes neither the length scale nor the shift by the origin.
    pts[4 * static_cast<size_t>(i) + 3] = rational ? q[edim] : 1.0;
  }
  // Knots p and n bound the range where the curve is defined. In the unwrapped example above these
  // are K[2] = 0 and K[5] = 3, exactly one period.
  const double ext[2] = {K[static_cast<size_t>(p)], K[static_cast<size_t>(n)]};
  // Passing K.data() + 1 skips the first knot, since the record holds n + p - 1 knots without the
  // outermost at each end.
  gco::pcurve* pc = create_pcurve(702, p, n, pts.data(), K.data() + 1, origin, 1, ext, 0,
                                  rational ? 1 : 0, 0, 0, 0);
  if (!pc) return report_ps_error2(tx.read, 0, identifier);
  // This is the kernel's tag, not a slot index; rd_fin_curve_ps turns it into an identifier to
  // find the surface.
  if (uv) pc->basis_surface = L.surface;
  if (put_read_slot(slots, *top, GCO_PCURVE, 'n', identifier, pc) != 0) {
    free_pcurve(&pc);
    return report_ps_error2(tx.read, 0, identifier);
  }
  // Trimmed keeping the knot values, so that the kernel's range stays a range of the curve.
  gco::pcurve* rec = pc;
  if (trim_pcurve_to_extents2(&rec) != 0) {
    // From here on the slot holds the record, so a failure releases the slot and not the pointer.
    free_read_slot(slots, *top);
    return report_ps_error(tx.trim, identifier);
  }
  double t0 = 0.0, t1 = 0.0;
  ENCUPA(&curve, &t0, &t1, &ifail);
  if (ifail != 0) {
    free_read_slot(slots, *top);
    return report_ps_error(tx.extents, identifier);
  }
  double e0 = 0.0, e1 = 0.0;
  get_pcurve_extents(rec, &e0, &e1);
  // The tolerance is relative to the range: for 0 to 2 a difference up to 2e-6 leaves the extents
  // from the trim in place, and a larger one puts the kernel's range in.
  const double tol = (e1 - e0) * 1e-6;
  if (std::fabs(t0 - e0) > tol || std::fabs(t1 - e1) > tol) {
    rec->trim_flag = 1;
    rec->extents[0] = t0;
    rec->extents[1] = t1;
  }
  trace("%s", tx.end);
  log_ps_entity(*top, tx.kind, curve);
  ++*top;
  return 0;
}

}  // namespace

int rd_curve(int curve, gco_slot* slots, int* top) {
  const int identifier = ps_read_identifier(curve);
  trace("      rd_curve id %d\n", identifier);
  int type = 0, ifail = 0;
  double point[3], dir1[3], dir2[3], value1 = 0.0, value2 = 0.0;
  // What the vectors and values mean depends on the type returned. The spline types make no use of
  // them and are passed the tag alone.
  OUTCUR(&curve, &type, point, dir1, dir2, &value1, &value2, &ifail);
  if (ifail != 0) {
    progress_info("  Error %d in read of PS curve id %d\n", ifail, identifier);
    return -1;
  }
  trace("      curve is type %d\n", type);
  int rc;
  switch (type) {
    case kLine: rc = rd_line_ps(curve, point, dir1, slots, top); break;
    case kCircle: rc = rd_circle_ps(curve, point, dir1, value1, slots, top); break;
    case kEllipse:
      rc = rd_ellipse_ps(curve, point, dir1, dir2, value1, value2, slots, top);
      break;
    case kBcurve: rc = rd_bcurve_ps(curve, slots, top); break;
    case kSpcurve: rc = rd_spcurve(curve, slots, top); break;
    case kTrimmed: rc = rd_trcurve(curve, slots, top); break;
    default:
      report_ps_error("Error in read of curve id %d ", identifier);
      return report_ps_error(" => unsupported type %d\n", type);
  }
  trace("      rd_curve end\n");
  return rc;
}

int rd_line_ps(int curve, const double point[3], const double direction[3], gco_slot* slots,
               int* top) {
  const int identifier = ps_read_identifier(curve);
  double t0 = 0.0, t1 = 0.0;
  int ifail = 0;
  ENCUPA(&curve, &t0, &t1, &ifail);
  if (ifail != 0)
    return report_ps_error("Error in determination of parametric extents for line id %d\n",
                           identifier);
  // The parameters are lengths along the unit direction: they scale like the point.
  double pts[6];
  // With a scale of 1000, a point at x = 0.01, direction x and a range of 0 to 0.05, the ends lie
  // at x = 10 and x = 60. Scaling the sum covers the parameter as well as the point.
  for (int k = 0; k < 3; ++k) {
    pts[k] = (point[k] + t0 * direction[k]) * ps_length_scale;
    pts[3 + k] = (point[k] + t1 * direction[k]) * ps_length_scale;
  }
  gco::string* s = create_string({{302, 2, pts}, {304, 0, nullptr}});
  // A line must come out as exactly one section; a string with any other count is freed and
  // refused.
  if (!s || s->nsections != 1) {
    if (s) free_string(&s);
    return report_ps_error("Error in determination of parametric extents for line id %d\n",
                           identifier);
  }
  if (store_curve(slots, top, GCO_STRING, identifier, s, "line", curve) != 0) {
    free_string(&s);
    return -1;
  }
  return 0;
}

int rd_circle_ps(int curve, const double centre[3], const double axis[3], double radius,
                 gco_slot* slots, int* top) {
  const int identifier = ps_read_identifier(curve);
  double C[3];
  scaled(centre, C);
  const double r = radius * ps_length_scale;
  double q[3];
  const double zero = 0.0;
  int ifail = 0;
  // Centre and axis do not say where angle 0 lies, so the point at parameter 0 is asked for.
  // Without it the start and end angles would be measured from the wrong direction.
  ENPOPC(&curve, &zero, q, &ifail);
  if (ifail != 0)
    return report_ps_error("Error in evaluation of x axis position for circle id %d\n",
                           identifier);
  double u[3], v[3], n[3];
  scaled(q, u);
  for (int k = 0; k < 3; ++k) u[k] -= C[k];
  if (vec_normalize(u) != 0)
    return report_ps_error("Error in evaluation of u vector for circle id %d\n", identifier);
  if (vec_unit_cross(axis, u, v, 1e-6) != 0)
    return report_ps_error("Error in evaluation of v vector for circle id %d\n", identifier);
  // The normal is computed from u and v, not copied from the axis, so the three vectors form a
  // right-handed frame: axis z and u = x give v = y and n = z.
  if (vec_unit_cross(u, v, n, 1e-6) != 0)
    return report_ps_error("Error in evaluation of normal vector for circle id %d\n",
                           identifier);
  double t0 = 0.0, t1 = 0.0;
  ENCUPA(&curve, &t0, &t1, &ifail);
  if (ifail != 0)
    return report_ps_error("Error in determination of parametric extents for circle id %d\n",
                           identifier);
  gco::conic* c = frame_conic(200, C, u, v, n, r, 0.0, t0, t1);
  if (!c) return report_ps_error("Error in creation of circle id %d\n", identifier);
  if (store_curve(slots, top, GCO_CONIC, identifier, c, "circle", curve) != 0) {
    free_conic(&c);
    return -1;
  }
  return 0;
}

int rd_ellipse_ps(int curve, const double centre[3], const double major_direction[3],
                  const double minor_direction[3], double major_radius, double minor_radius,
                  gco_slot* slots, int* top) {
  const int identifier = ps_read_identifier(curve);
  double C[3];
  scaled(centre, C);
  // The directions arrive as const input and are normalised in place, hence the copies.
  double u[3] = {major_direction[0], major_direction[1], major_direction[2]};
  double v[3] = {minor_direction[0], minor_direction[1], minor_direction[2]};
  double n[3];
  if (vec_normalize(u) != 0)
    return report_ps_error("Error in evaluation of u vector for ellipse id %d\n", identifier);
  if (vec_normalize(v) != 0)
    return report_ps_error("Error in evaluation of v vector for ellipse id %d\n", identifier);
  if (vec_unit_cross(u, v, n, 1e-6) != 0)
    return report_ps_error("Error in evaluation of normal vector for ellipse id %d\n",
                           identifier);
  double t0 = 0.0, t1 = 0.0;
  int ifail = 0;
  ENCUPA(&curve, &t0, &t1, &ifail);
  if (ifail != 0)
    return report_ps_error("Error in determination of parametric extents for ellipse id %d\n",
                           identifier);
  // The radii are still in kernel units here and are scaled on the way in; t0 and t1 are angles
  // and stay as they are.
  gco::conic* c = frame_conic(204, C, u, v, n, major_radius * ps_length_scale,
                              minor_radius * ps_length_scale, t0, t1);
  if (!c) return report_ps_error("Error in creation of ellipse id %d\n", identifier);
  if (store_curve(slots, top, GCO_CONIC, identifier, c, "ellipse", curve) != 0) {
    free_conic(&c);
    return -1;
  }
  return 0;
}

int rd_bcurve_ps(int curve, gco_slot* slots, int* top) {
  const int identifier = ps_read_identifier(curve);
  trace("      rd_curve id %d\n", identifier);
  spline_lists L;
  int ifail = 0;
  OUBSPC(&curve, &L.dim, &L.order, &L.n, &L.points, &L.knots, &L.props, &ifail);
  if (ifail != 0) return report_ps_error2(kBcurveTexts.read, ifail, identifier);
  return spline_to_slot(curve, identifier, L, false, kBcurveTexts, slots, top);
}

int rd_trcurve(int curve, gco_slot* slots, int* top) {
  const int identifier = ps_read_identifier(curve);
  trace("      rd_curve id %d\n", identifier);
  spline_lists L;
  const double tol = 1e-4;
  const int zero = 0;
  int ifail = 0;
  // The kernel converts the curve to a B-curve within tol, so from here it follows the same path
  // as rd_bcurve_ps.
  OUBSCU(&curve, &tol, &zero, &L.dim, &L.order, &L.n, &L.points, &L.knots, &L.props, &ifail);
  if (ifail != 0) return report_ps_error2(kTrimmedTexts.read, ifail, identifier);
  return spline_to_slot(curve, identifier, L, false, kTrimmedTexts, slots, top);
}

int rd_spcurve(int curve, gco_slot* slots, int* top) {
  const int identifier = ps_read_identifier(curve);
  trace("      rd_curve %d\n", identifier);
  spline_lists L;
  int ifail = 0;
  // No property list is asked for: L.props stays 0, which delete_lists skips.
  OUSPCU(&curve, &L.surface, &L.dim, &L.order, &L.n, &L.points, &L.knots, &ifail);
  if (ifail != 0) return report_ps_error2(kSpTexts.read, ifail, identifier);
  return spline_to_slot(curve, identifier, L, true, kSpTexts, slots, top);
}
