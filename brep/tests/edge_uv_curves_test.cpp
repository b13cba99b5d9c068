// uv curves of edge uses: the surface image of every uv curve made here is checked against
// the 3D edge at dense parameters (Open CASCADE surfaces, curves and nearest points), on
// planes, cylinders (seam), spheres (poles), cones (apex), tori and NURBS surfaces; strings
// over all their points; the alternate methods; the pole snapping; the failures.
#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/edge_uv_fit.h"
#include "brep/faces/uv_conditioning.h"
#include "brep/faces/uv_hermite_fit.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_range.h"
#include "gco/records/cylinder.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/sphere.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_curves.h"
#include "support/occt_oracle_surfaces.h"
#include "support/occt_oracle_uvfit.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;

const double kPi = 3.14159265358979323846;
const double O[3] = {0, 0, 0};
const double X[3] = {1, 0, 0};
const double Y[3] = {0, 1, 0};
const double Z[3] = {0, 0, 1};

class EdgeUvTest : public ::testing::Test {
 protected:
  // Some tests change the options, the info printer's switch and the forcing flag, so each test
  // starts from a reset run state, options and progress log.
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  // The options and the progress log are put back here too, so a forced option or a silenced info
  // printer can't leak into whatever runs next, even after a failed ASSERT has left the test body
  // early.
  void TearDown() override {
    reset_options();
    reset_progress_log();
  }
};

// The surface point at a GCO (u, v), by Open CASCADE (planes in closed form).
struct surface_oracle {
  int type = 0;
  Handle(Geom_Surface) occ;
  const gco::plane* plane = nullptr;
  // A plane is evaluated directly from its record because surface_of sets no Open CASCADE surface
  // for it. For the other types occ has to be set, otherwise the call goes through a null handle.
  void at(double u, double v, double* p) const {
    if (type == GCO_PLANE) {
      for (int k = 0; k < 3; ++k) p[k] = plane->org[k] + u * plane->uvec[k] + v * plane->vvec[k];
      return;
    }
    // The argument order differs by type. On cylinders, cones, spheres and tori the GCO v is the
    // angle round the axis, which Open CASCADE takes first, so the pair is swapped. On a sphere
    // (u, v) = (pi/2, 0.9) is therefore latitude pi/2, the pole, reached from longitude 0.9. NURBS
    // surfaces keep their own order.
    const gp_Pnt q = type == GCO_PSURFACE ? occ->Value(u, v) : occ->Value(v, u);
    p[0] = q.X();
    p[1] = q.Y();
    p[2] = q.Z();
  }
};

// The plane branch keeps a pointer into the block's record, so the block must outlive the returned
// oracle. The type read from the slot header decides the cast of the record, and a type outside
// the six listed leaves both occ and plane null.
surface_oracle surface_of(surface_block& sb, int id) {
  surface_oracle o;
  o.type = sb.b.slots[id].header->type;
  void* r = sb.record(id);
  switch (o.type) {
    case GCO_PLANE: o.plane = static_cast<gco::plane*>(r); break;
    case GCO_CYLINDER: o.occ = oracle::to_occt_cylinder(*static_cast<gco::cylinder*>(r)); break;
    case GCO_CONE: o.occ = oracle::to_occt_cone(*static_cast<gco::cone*>(r)); break;
    case GCO_SPHERE: o.occ = oracle::to_occt_sphere(*static_cast<gco::sphere*>(r)); break;
    case GCO_TORUS: o.occ = oracle::to_occt_torus(*static_cast<gco::torus*>(r)); break;
    case GCO_PSURFACE: o.occ = oracle::to_occt_surface(*static_cast<gco::psurface*>(r)); break;
    default: break;
  }
  return o;
}

double dist3(const double* a, const double* b) { return surftest::distance(a, b); }

// The point is projected onto the segment's line and the parameter is clamped to [0, 1], so beyond
// an end the distance is to that end. For a = (0,0,0), b = (4,0,0), p = (6,3,0) the raw t is 24 /
// 16 = 1.5, clamped to 1, and the result is sqrt(4 + 9), about 3.61.
double segment_distance(const double* a, const double* b, const double* p) {
  double ab[3], ap[3];
  for (int k = 0; k < 3; ++k) {
    ab[k] = b[k] - a[k];
    ap[k] = p[k] - a[k];
  }
  const double L2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  // Two equal points give a squared length of zero. Taking t = 0 then measures the distance to a
  // and avoids a division by zero.
  double t = L2 > 0 ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / L2 : 0.0;
  t = std::fmax(0.0, std::fmin(1.0, t));
  const double q[3] = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
  return dist3(p, q);
}

// The 3D edge: its end points and the distance of a point from it (Open CASCADE nearest
// points for conics and pcurves, closed form for polylines).
struct edge_oracle {
  std::function<double(const double*)> distance;
  double start[3], end[3];
};

// The distance functions capture their points, curve handle and range by value, so they stay valid
// after this function returns. Start and end are those of the curve itself. The use direction is
// applied later, in expect_follows.
edge_oracle edge_of(surface_block& sb, int id) {
  edge_oracle e;
  const int type = sb.b.slots[id].header->type;
  void* r = sb.record(id);
  if (type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(r);
    // The first section alone is read, so the oracle describes strings that have all their points
    // in one section.
    const gco::string_section sec = s->sections[0];
    std::vector<double> pts(sec.points, sec.points + 3 * sec.npoints);
    e.distance = [pts](const double* p) {
      double best = 1e300;
      // The bound i + 5 keeps both end points of a segment inside the array. Three points make
      // nine doubles, so i takes the values 0 and 3, which are the two segments, and stops before
      // 6.
      for (size_t i = 0; i + 5 < pts.size(); i += 3)
        best = std::fmin(best, segment_distance(&pts[i], &pts[i + 3], p));
      return best;
    };
    std::copy(pts.begin(), pts.begin() + 3, e.start);
    std::copy(pts.end() - 3, pts.end(), e.end);
    return e;
  }
  surftest::curve_point(type, r, 0.0, 1, e.start);
  surftest::curve_point(type, r, 1.0, 1, e.end);
  // The ends are copied into local arrays so that the lambda can hold them by value. A reference
  // to e would dangle once e is returned.
  const double s0[3] = {e.start[0], e.start[1], e.start[2]};
  const double s1[3] = {e.end[0], e.end[1], e.end[2]};
  Handle(Geom_Curve) c;
  double u0 = 0, u1 = 0;
  if (type == GCO_CONIC) {
    const auto* cn = static_cast<const gco::conic*>(r);
    c = oracle::to_occt_conic(*cn);
    oracle::occt_conic_range(*cn, &u0, &u1);
  } else {
    const auto* pc = static_cast<const gco::pcurve*>(r);
    c = oracle::to_occt_curve(*pc);
    // A trimmed pcurve uses just the part between its extents. Without the trim flag the whole
    // knot range counts. Searching the full range of a trimmed curve would accept points that lie
    // beyond the edge's ends.
    u0 = pc->trim_flag == 1 ? pc->extents[0] : c->FirstParameter();
    u1 = pc->trim_flag == 1 ? pc->extents[1] : c->LastParameter();
  }
  e.distance = [c, u0, u1, s0, s1](const double* p) {
    // Both ends are measured before the nearest-point search, because that search can come back
    // without a result, for example when no perpendicular foot lies in the range. The distance to
    // the nearer end then stands.
    double d = std::fmin(dist3(p, s0), dist3(p, s1)), dn = 0;
    if (oracle::occt_nearest_on(c, p, u0, u1, &dn)) d = std::fmin(d, dn);
    return d;
  };
  return e;
}

// The uv curve at n + 1 equally spaced parameters (Open CASCADE evaluation).
std::vector<double> uv_samples(const gco::pcurve* uv, int n) {
  // The result is a flat list of u, v pairs, so n = 600 gives 601 points and 1202 numbers. With n
  // = 1 it holds just the two ends, q[0], q[1] for the start and q[2], q[3] for the end, which the
  // straight-line tests rely on.
  Handle(Geom_BSplineCurve) c = oracle::to_occt_curve(*uv);
  const double a = uv->trim_flag == 1 ? uv->extents[0] : c->FirstParameter();
  const double b = uv->trim_flag == 1 ? uv->extents[1] : c->LastParameter();
  std::vector<double> out;
  for (int i = 0; i <= n; ++i) {
    // The product is formed from the left, so i is converted to double before the division by n.
    // Written as i / n it would be an integer division, zero up to the last sample.
    const gp_Pnt q = c->Value(a + (b - a) * i / n);
    out.insert(out.end(), {q.X(), q.Y()});
  }
  return out;
}

// S(uv(s)) stays within tol of the 3D edge at dense s, runs from the use's start to its end
// (the edge's ends, swapped for a reversed use), and the use ends say so.
void expect_follows(surface_block& sb, int sid, int cid, int dirn, const gco::pcurve* uv,
                    const double* ends, double tol, const std::string& what) {
  // A fatal failure in this helper returns from the helper alone, not from the calling test.
  // Callers that go on to read uv themselves therefore check it, or the return code, first.
  ASSERT_NE(uv, nullptr) << what;
  const surface_oracle S = surface_of(sb, sid);
  const edge_oracle E = edge_of(sb, cid);
  const std::vector<double> q = uv_samples(uv, 600);
  // The distance is measured from the image of the uv curve to the edge and not the other way
  // round. A uv curve that covered just part of the edge would pass this loop, and it is the end
  // checks below that rule such a curve out.
  double worst = 0;
  for (size_t i = 0; i < q.size(); i += 2) {
    double p[3];
    S.at(q[i], q[i + 1], p);
    worst = std::fmax(worst, E.distance(p));
  }
  EXPECT_LE(worst, tol) << what;
  // A direction of 0 counts as reversed, like -1, because the test is for a value above zero.
  const double* first = dirn > 0 ? E.start : E.end;
  const double* last = dirn > 0 ? E.end : E.start;
  double p0[3], p1[3];
  S.at(q[0], q[1], p0);
  S.at(q[q.size() - 2], q[q.size() - 1], p1);
  EXPECT_LE(dist3(p0, first), tol) << what << ": start";
  EXPECT_LE(dist3(p1, last), tol) << what << ": end";
  // ends holds six doubles, the use's start point followed by its end point. They are compared
  // with the edge separately from the uv curve, since the methods return them as a separate
  // result.
  EXPECT_LE(dist3(ends, first), tol) << what << ": use start";
  EXPECT_LE(dist3(ends + 3, last), tol) << what << ": use end";
}

// A uv cubic (kind 'n', knots on [0, 1] with one interior knot) turned into a 3D edge on the
// surface by the edge-curve fit, so the edge lies on the surface within 1e-6.
int edge_from_uv(surface_block& sb, int sid, const std::vector<double>& uvpts) {
  std::vector<double> xyzw;
  // The uv pairs become pole records of four numbers, with a zero third coordinate and weight 1,
  // so the uv curve is non-rational.
  for (size_t i = 0; i + 1 < uvpts.size(); i += 2) xyzw.insert(xyzw.end(), {uvpts[i], uvpts[i + 1], 0, 1});
  const int n = (int)xyzw.size() / 4;
  // The knot list leaves out the usual extra knot at each end, so a cubic on n points has n + 2
  // knots, not n + 4. Five points give 0, 0, 0, 0.5, 1, 1, 1. The loop adds the n - 4 interior
  // knots, none for four points.
  std::vector<double> knots = {0, 0, 0};
  for (int i = 1; i < n - 3; ++i) knots.push_back((double)i / (n - 3));
  knots.insert(knots.end(), {1, 1, 1});
  gco::pcurve* uv = surftest::nurbs(3, xyzw, knots, 0);
  gco::pcurve* edge = nullptr;
  const int rc = fit_edge_curve_from_uv(uv, &sb.b.slots[sid], 1e-6, &edge);
  // The uv curve is a temporary and is freed before the result is looked at, so a failed fit
  // doesn't leak it. The fitted edge is handed to the block instead.
  free_pcurve(&uv);
  // A failed fit gives the id -1, which the tests catch by asserting that the curve id is not
  // negative before they use it.
  if (rc != 0) return -1;
  return sb.add(GCO_PCURVE, edge);
}

int add_arc(surface_block& sb, const double* c, double r, const double* x, const double* y,
            double a0, double a1) {
  return sb.add(GCO_CONIC, surftest::arc(c, r, x, y, a0, a1));
}

int add_polyline(surface_block& sb, const std::vector<double>& xyz) {
  return sb.add(GCO_STRING, surftest::polyline(xyz));
}

// A degree-1 kind 'n' pcurve from a to b.
int add_line_pcurve(surface_block& sb, const double* a, const double* b) {
  return sb.add(GCO_PCURVE,
                surftest::nurbs(1, {a[0], a[1], a[2], 1, b[0], b[1], b[2], 1}, {0, 1}, 0));
}

// The records are built by make inside the test loop, in a block of the case's own, so ids and
// records of one case can't affect another. In the main dispatcher test tol is used twice, as the
// tolerance passed to the fit and as the bound the result is held to.
struct follow_case {
  const char* what;
  std::function<void(surface_block&, int*, int*)> make;  // [out] surface id, curve id
  int dirn;
  double tol;
};

// ---- The main dispatcher on every surface type ---------------------------------------------

TEST_F(EdgeUvTest, MainDispatcherFollowsTheEdgeOnEverySurface) {
  const double c5[3] = {0, 0, 5};
  const std::vector<follow_case> cases = {
      {"plane, arc (exact map)",
       [](surface_block& sb, int* s, int* c) {
         const double org[3] = {1, 2, 3};
         *s = surftest::add_plane(sb, org, X, Y);
         // The centre has the plane's height z = 3, so the arc lies in the plane. Relative to the
         // plane's origin (1, 2, 3) the centre maps to uv (2, -1), and the map can be held to
         // 1e-9.
         const double ctr[3] = {3, 1, 3};
         *c = add_arc(sb, ctr, 4, X, Y, 0.3, 4.0);
       },
       1, 1e-9},
      {"plane, reversed cubic pcurve",
       [](surface_block& sb, int* s, int* c) {
         // The control points are combinations of these two axes, so the cubic lies exactly in the
         // plane. The last one, (3, 4, 0.5), is 5 u + 0.5 v and maps to uv (5, 0.5).
         const double u[3] = {0.6, 0.8, 0}, v[3] = {0, 0, 1};
         *s = surftest::add_plane(sb, O, u, v);
         *c = sb.add(GCO_PCURVE, surftest::nurbs(3, {0, 0, 0, 1, 0.6, 0.8, 2, 1, 1.2, 1.6, -1, 1,
                                                     3, 4, 0.5, 1},
                                                 {0, 0, 0, 1, 1, 1}, 0));
       },
       -1, 1e-9},
      {"cylinder, circle at a height",
       [c5](surface_block& sb, int* s, int* c) {
         *s = surftest::add_cylinder(sb, 10, O, X, Z);
         *c = add_arc(sb, c5, 10, X, Y, 0.5, 2.5);
       },
       1, 1e-3},
      {"cylinder, reversed arc across the seam",
       [c5](surface_block& sb, int* s, int* c) {
         *s = surftest::add_cylinder(sb, 10, O, X, Z);
         *c = add_arc(sb, c5, 10, X, Y, -1.0, 1.2);
       },
       -1, 1e-3},
      {"cylinder, seam line",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_cylinder(sb, 10, O, X, Z);
         *c = add_polyline(sb, {10, 0, -2, 10, 0, 6});
       },
       1, 1e-4},
      {"cylinder, helix-like edge",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_cylinder(sb, 4, O, X, Z);
         *c = edge_from_uv(sb, *s, {0, 0.2, 1, 1.0, 3, 2.2, 4, 3.5, 6, 4.0});
       },
       1, 1e-3},
      {"sphere, meridian from pole to pole",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_sphere(sb, 5, O, X, Z);
         // This is the unit vector at longitude atan2(0.8, 0.6), about 0.927. The arc turns from
         // it towards Z, so it runs along one meridian. At both of its ends the longitude is
         // undefined on the sphere and has to come from the edge's interior.
         const double x[3] = {0.6, 0.8, 0};
         *c = add_arc(sb, O, 5, x, Z, -kPi / 2, kPi / 2);
       },
       1, 1e-4},
      {"sphere, reversed meridian from the equator to the pole",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_sphere(sb, 5, O, X, Z);
         // The arc climbs from the equator at (0, -5, 0) to the pole. Used in reverse it starts at
         // the pole, so the start of the uv curve is the degenerate end here.
         const double x[3] = {0, -1, 0};
         *c = add_arc(sb, O, 5, x, Z, 0.0, kPi / 2);
       },
       -1, 1e-4},
      {"sphere, oblique edge ending at the pole",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_sphere(sb, 5, O, X, Z);
         // The circle cut by the plane through the pole with normal (1, 0, 1) / sqrt 2.
         const double n[3] = {std::sqrt(0.5), 0, std::sqrt(0.5)};
         // The plane lies at distance 5 * 0.7071 = 3.54 from the sphere's centre, so the circle's
         // centre is (2.5, 0, 2.5) and its radius sqrt(25 - 12.5), again 3.54.
         const double d = 5 * n[2];
         const double ctr[3] = {d * n[0], 0, d * n[2]};
         const double r = std::sqrt(25.0 - d * d);
         const double e1[3] = {-n[2], 0, n[0]}, e2[3] = {0, 1, 0};
         // The vector from the circle's centre to the pole is (-2.5, 0, 2.5). It points along e1
         // with length 3.54, so the pole's angle is 0 and the arc runs from -1.5 to 0. The
         // longitude changes along the way, unlike on a meridian.
         const double px = -ctr[0], pz = 5 - ctr[2];
         const double ap = std::atan2(0.0, px * e1[0] + pz * e1[2]);  // the pole's angle
         *c = add_arc(sb, ctr, r, e1, e2, ap - 1.5, ap);
       },
       1, 1e-3},
      {"cone, line from the apex",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_cone(sb, 3, kPi / 6, O, X, Z);
         // The radius is 3 at height 0 and shrinks downwards with a half angle of 30 degrees, so
         // it reaches zero at z = -3 / tan(30 degrees), about -5.196. The base point sits on the
         // reference circle at angle 1, which makes the line a ruling.
         const double apex[3] = {0, 0, -3 / std::tan(kPi / 6)};
         const double base[3] = {3 * std::cos(1.0), 3 * std::sin(1.0), 0};
         *c = add_line_pcurve(sb, apex, base);
       },
       1, 1e-4},
      {"cone, reference circle",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_cone(sb, 3, kPi / 6, O, X, Z);
         *c = add_arc(sb, O, 3, X, Y, 1.0, 3.0);
       },
       1, 1e-4},
      {"torus, diagonal edge",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_torus(sb, 6, 2, O, X, Z);
         *c = edge_from_uv(sb, *s, {0.3, 0.1, 1.0, 0.8, 2.0, 1.5, 3.5, 2.0, 4.5, 3.2});
       },
       1, 1e-3},
      {"torus, reversed tube circle",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_torus(sb, 6, 2, O, X, Z);
         // This is the centre of the tube's cross section at longitude 0, at the major radius 6.
         // The circle of radius 2 in the XZ plane lies on the torus, so along it just the tube
         // angle varies.
         const double ctr[3] = {6, 0, 0};
         *c = add_arc(sb, ctr, 2, X, Z, 0.2, 2.9);
       },
       -1, 1e-4},
      {"NURBS patch, edge across its C0 knot line",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_psurface(sb, oracle::c0_line_patch());
         *c = edge_from_uv(sb, *s, {0.1, 0.1, 0.3, 0.5, 0.6, 0.3, 0.8, 0.7, 0.9, 0.9});
       },
       1, 1e-4},
  };
  for (const follow_case& fc : cases) {
    surface_block sb;
    int sid = -1, cid = -1;
    fc.make(sb, &sid, &cid);
    ASSERT_GE(cid, 0) << fc.what;
    double ends[6] = {0};
    gco::pcurve* uv = nullptr;
    // A failure here is recorded without ending the test, so the remaining surface types still
    // run. The null check that follows skips the geometric checks for the failed case.
    EXPECT_EQ(create_edge_curve_uv(&sb.b, sid, cid, fc.dirn, fc.tol, ends, &uv), 0) << fc.what;
    if (!uv) continue;
    expect_follows(sb, sid, cid, fc.dirn, uv, ends, fc.tol, fc.what);
    free_pcurve(&uv);
  }
}

// ---- Strings -------------------------------------------------------------------------------

// A polyline edge gets a uv curve over all its points, not only its first segment: by the
// string method when its points run straight, else (a corner) by the sampled method, whose
// spans end at the polyline's vertices.
TEST_F(EdgeUvTest, StringEdgeIsSampledOverAllItsPoints) {
  struct string_case {
    follow_case fc;
    int string_method;  // result of the string method itself
  };
  const double a = 1.0;  // the cylinder line's angle
  // The first two cases have collinear points and the last two a corner, which is what separates
  // the results 0 and -1. The bilinear patch satisfies z = x y / 4, so its polyline lies on it: at
  // (2, 1) the height is 0.5 and at (2, 2) it is 1. Two straight rulings meet at (2, 0, 0).
  const std::vector<string_case> cases = {
      {{"cylinder, reversed axial line of four points",
        [a](surface_block& sb, int* s, int* c) {
          *s = surftest::add_cylinder(sb, 10, O, X, Z);
          // The line stands at (5.40, 8.41) on the cylinder. Its points have uneven heights 0, 2,
          // 3 and 7, so the uv curve has to reach the last point and not stop at 2, where the
          // first segment ends.
          const double x = 10 * std::cos(a), y = 10 * std::sin(a);
          *c = add_polyline(sb, {x, y, 0, x, y, 2, x, y, 3, x, y, 7});
        },
        -1, 1e-4},
       0},
      {{"cone, ruling of three points",
        [](surface_block& sb, int* s, int* c) {
          *s = surftest::add_cone(sb, 3, kPi / 6, O, X, Z);
          // Along the ruling at angle 0: out by t sin(a), up by t cos(a).
          std::vector<double> xyz;
          // For t = 4 the point is (5, 0, 3.464). The cone's radius at that height is 3 + 3.464 *
          // tan(30 degrees) = 5, so the points lie on the surface.
          for (double t : {0.0, 1.5, 4.0}) xyz.insert(xyz.end(), {3 + 0.5 * t, 0, t * std::sqrt(0.75)});
          *c = add_polyline(sb, xyz);
        },
        1, 1e-4},
       0},
      {{"plane, bent polyline of three points",
        [](surface_block& sb, int* s, int* c) {
          *s = surftest::add_plane(sb, O, X, Y);
          *c = add_polyline(sb, {0, 0, 0, 4, 1, 0, 7, 5, 0});
        },
        1, 1e-9},
       -1},
      {{"twisted bilinear patch, two rulings meeting at a corner",
        [](surface_block& sb, int* s, int* c) {
          *s = surftest::add_psurface(
              sb, oracle::make_psurface('n', 1, 1, 2, 2, {0, 0, 0, 1, 2, 0, 0, 1, 0, 2, 0, 1, 2, 2, 1, 1},
                                        {0, 1}, {0, 1}, nullptr, 0));
          *c = add_polyline(sb, {0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 1, 0.5, 2, 2, 1});
        },
        -1, 1e-3},
       -1},
  };
  for (const string_case& sc : cases) {
    const follow_case& fc = sc.fc;
    surface_block sb;
    int sid = -1, cid = -1;
    fc.make(sb, &sid, &cid);
    double ends[6] = {0};
    gco::pcurve* uv = nullptr;
    // The string method is called on its own first, since the dispatcher hides which method
    // produced its curve. A refusal is an expected result here, so uv may be null and is checked
    // just when it is set.
    EXPECT_EQ(create_edge_curve_uv_string(&sb.b, sid, cid, fc.dirn, ends, &uv), sc.string_method)
        << fc.what;
    if (uv) {
      expect_follows(sb, sid, cid, fc.dirn, uv, ends, fc.tol, fc.what);
      free_pcurve(&uv);
    }
    EXPECT_EQ(create_edge_curve_uv(&sb.b, sid, cid, fc.dirn, fc.tol, ends, &uv), 0) << fc.what;
    if (!uv) continue;
    expect_follows(sb, sid, cid, fc.dirn, uv, ends, fc.tol, fc.what);
    free_pcurve(&uv);
    // Planes have an exact map of their own, so the sampled method is called directly just for the
    // cylinder, the cone and the patch.
    if (sb.b.slots[sid].header->type == GCO_PLANE) continue;
    EXPECT_EQ(create_edge_curve_uv_sampled(&sb.b, sid, cid, fc.dirn, fc.tol, ends, &uv), 0)
        << fc.what;
    if (!uv) continue;
    expect_follows(sb, sid, cid, fc.dirn, uv, ends, fc.tol, fc.what);
    free_pcurve(&uv);
  }
}

// A closed string always falls through to the sampled method (here the plane map).
TEST_F(EdgeUvTest, ClosedStringFallsThroughToTheSampledMethod) {
  surface_block sb;
  const int sid = surftest::add_plane(sb, O, X, Y);
  // The fifth point repeats the first, which is what closes the string. Start and end of the use
  // are then the same 3D point.
  const int cid = add_polyline(sb, {0, 0, 0, 3, 0, 0, 3, 2, 0, 0, 2, 0, 0, 0, 0});
  double ends[6] = {0};
  gco::pcurve* uv = nullptr;
  EXPECT_EQ(create_edge_curve_uv_string(&sb.b, sid, cid, 1, ends, &uv), -1);
  EXPECT_EQ(uv, nullptr);
  ASSERT_EQ(create_edge_curve_uv(&sb.b, sid, cid, 1, 1e-3, ends, &uv), 0);
  // The fit was asked for 1e-3 but the result is held to 1e-9, because the plane map transforms
  // the points exactly instead of fitting them. A sampled fit that merely met its tolerance would
  // fail here.
  expect_follows(sb, sid, cid, 1, uv, ends, 1e-9, "closed square");
  free_pcurve(&uv);
}

// ---- Pole lines ------------------------------------------------------------------------------

TEST_F(EdgeUvTest, PoleLineAlongAMeridian) {
  surface_block sb;
  const int sid = surftest::add_sphere(sb, 5, O, X, Z);
  const double x[3] = {0.6, 0.8, 0};
  const int cid = add_arc(sb, O, 5, x, Z, -kPi / 2, kPi / 2);
  // Every point of this arc has the longitude 0.927, so the uv line must keep v constant while u,
  // the latitude, runs over its full range.
  const double v = std::atan2(0.8, 0.6);
  for (int dirn : {1, -1}) {
    double ends[6] = {0};
    gco::pcurve* uv = nullptr;
    ASSERT_EQ(create_pole_edge_uv_line(&sb.b, sid, cid, 3, 0, 0.001, dirn, ends, &uv), 0);
    ASSERT_EQ(uv->degree, 1);
    const std::vector<double> q = uv_samples(uv, 1);
    // The sign turns the expected line round: forward it climbs from -pi/2 to pi/2, reversed it
    // descends. The v at both ends must still be the meridian's, although a pole itself would fit
    // any v.
    const double s = dirn > 0 ? 1.0 : -1.0;
    EXPECT_NEAR(q[0], -s * kPi / 2, 1e-12) << dirn;
    EXPECT_NEAR(q[2], s * kPi / 2, 1e-12) << dirn;
    EXPECT_NEAR(q[1], v, 1e-9) << dirn;
    EXPECT_NEAR(q[3], v, 1e-9) << dirn;
    expect_follows(sb, sid, cid, dirn, uv, ends, 1e-9, "meridian");
    free_pcurve(&uv);
  }
}

// An edge that ends at the pole off any meridian fails the line check (the sampled method
// takes it, see the main dispatcher's cases).
TEST_F(EdgeUvTest, PoleLineRefusesAnEdgeOffTheIsoLine) {
  surface_block sb;
  const int sid = surftest::add_sphere(sb, 5, O, X, Z);
  // The circle has centre (2.5, 0, 2.5) and reaches the pole at angle 0. Its other end, near
  // (2.32, -3.53, 2.68), has a longitude of about -57 degrees, while the circle enters the pole
  // along Y, at -90 degrees. No single v can serve both ends.
  const double n = std::sqrt(0.5), d = 5 * n;
  const double ctr[3] = {d * n, 0, d * n}, e1[3] = {-n, 0, n};
  const int cid = add_arc(sb, ctr, std::sqrt(25 - d * d), e1, Y, -1.5, 0.0);
  double ends[6] = {0};
  gco::pcurve* uv = nullptr;
  EXPECT_EQ(create_pole_edge_uv_line(&sb.b, sid, cid, 3, 0, 0.001, 1, ends, &uv), -1);
  EXPECT_EQ(uv, nullptr);
}

// A line that runs 1 % past the apex of a cone is cut at the apex.
TEST_F(EdgeUvTest, CurveRangeFromPoleCutsAnOvershoot) {
  surface_block sb;
  const int sid = surftest::add_cone(sb, 3, kPi / 6, O, X, Z);
  const double apex[3] = {0, 0, -3 / std::tan(kPi / 6)};
  const double base[3] = {3, 0, 0};
  double before[3];
  // The start lies one hundredth of the ruling's length behind the apex. The ruling is 3 / sin(30
  // degrees) = 6 long, so the overshoot is 0.06, far more than the tolerance of 1e-3.
  for (int k = 0; k < 3; ++k) before[k] = apex[k] - 0.01 * (base[k] - apex[k]);
  const int over = add_line_pcurve(sb, before, base);
  // This line rises from the reference circle and stays clear of the apex. The temporary vector
  // lives until the end of the full statement, so its data pointer is valid during the call.
  const int clear = add_line_pcurve(sb, base, std::vector<double>{3, 0, 2}.data());
  int found = -1;
  double range[2] = {0, 0};
  ASSERT_EQ(curve_range_from_pole(&sb.b, sid, over, 1, 0, 1e-3, &found, range), 0);
  EXPECT_EQ(found, 1);
  // The line is 1.01 rulings long and the apex lies 0.01 from its start, so the cut falls at
  // parameter 0.01 / 1.01, about 0.0099.
  EXPECT_NEAR(range[0], 0.01 / 1.01, 1e-6);
  EXPECT_NEAR(range[1], 1.0, 1e-12);
  // Finding no pole is not an error: the call still returns 0 and reports the outcome through
  // found. Callers have to look at both.
  ASSERT_EQ(curve_range_from_pole(&sb.b, sid, clear, 1, 0, 1e-3, &found, range), 0);
  EXPECT_EQ(found, 0);
  // The uv curve is the pole line from the apex.
  double ends[6] = {0};
  gco::pcurve* uv = nullptr;
  // expect_follows can't be used here, because it would compare the start with the line's own
  // start, 0.06 behind the apex. The ends are compared with the apex and the base instead.
  ASSERT_EQ(create_edge_curve_uv(&sb.b, sid, over, 1, 1e-3, ends, &uv), 0);
  ASSERT_EQ(uv->degree, 1);
  const surface_oracle S = surface_of(sb, sid);
  const std::vector<double> q = uv_samples(uv, 1);
  double p0[3], p1[3];
  S.at(q[0], q[1], p0);
  S.at(q[2], q[3], p1);
  EXPECT_LE(dist3(p0, apex), 1e-9);
  EXPECT_LE(dist3(p1, base), 1e-9);
  free_pcurve(&uv);
}

// ---- Use direction 0 -----------------------------------------------------------------------

// Every uv-curve method reverses a use of direction 0 as it reverses one of direction -1:
// the same uv curve, from the edge's end to its start, with the use ends swapped.
TEST_F(EdgeUvTest, UseDirectionZeroIsReversedByEveryMethod) {
  using method = std::function<int(gco_block*, int, int, int, double*, gco::pcurve**)>;
  // Here tol is just the bound for the check. Whatever tolerance a method needs is fixed inside
  // run, which brings the different signatures to a common one.
  struct dirn_case {
    const char* what;
    std::function<void(surface_block&, int*, int*)> make;  // [out] surface id, curve id
    method run;
    double tol;
  };
  const double c5[3] = {0, 0, 5};
  auto plane_arc = [](surface_block& sb, int* s, int* c) {
    const double org[3] = {1, 2, 3}, ctr[3] = {3, 1, 3};
    *s = surftest::add_plane(sb, org, X, Y);
    *c = add_arc(sb, ctr, 4, X, Y, 0.3, 4.0);
  };
  auto cylinder_arc = [c5](surface_block& sb, int* s, int* c) {
    *s = surftest::add_cylinder(sb, 10, O, X, Z);
    *c = add_arc(sb, c5, 10, X, Y, 0.5, 2.5);
  };
  auto cylinder_pcurve = [](surface_block& sb, int* s, int* c) {
    *s = surftest::add_cylinder(sb, 4, O, X, Z);
    *c = edge_from_uv(sb, *s, {0, 0.2, 1, 1.0, 3, 2.2, 4, 3.5, 6, 4.0});
  };
  auto meridian = [](surface_block& sb, int* s, int* c) {
    *s = surftest::add_sphere(sb, 5, O, X, Z);
    const double x[3] = {0.6, 0.8, 0};
    *c = add_arc(sb, O, 5, x, Z, -kPi / 2, kPi / 2);
  };
  auto axial_string = [](surface_block& sb, int* s, int* c) {
    *s = surftest::add_cylinder(sb, 10, O, X, Z);
    const double x = 10 * std::cos(1.0), y = 10 * std::sin(1.0);
    *c = add_polyline(sb, {x, y, 0, x, y, 2, x, y, 3, x, y, 7});
  };
  auto off_apex = [](surface_block& sb, int* s, int* c) {
    *s = surftest::add_cone(sb, 3, kPi / 6, O, X, Z);
    const double apex[3] = {0, 0, -3 / std::tan(kPi / 6)};
    // The start is moved sideways by 0.001, so the line misses the apex by less than the snapping
    // distance of 0.01 used in the pole snapping case.
    const double start[3] = {apex[0], apex[1] + 0.001, apex[2]}, base[3] = {3, 0, 0};
    *c = add_line_pcurve(sb, start, base);
  };
  // A method that takes a tolerance, run at 1e-3.
  auto at_1e3 = [](auto f) -> method {
    // The method is captured by value, since the returned function is stored in the case table and
    // called after this adapter has returned.
    return [f](gco_block* b, int s, int c, int d, double* e, gco::pcurve** o) {
      return f(b, s, c, d, 1e-3, e, o);
    };
  };
  // Some bounds are sums. The pcurve alternate gets 5e-5 for its fit plus 1e-6 for the edge, which
  // itself may lie that far off the surface. Pole snapping gets 2e-3: 1e-3 for the fit and 1e-3
  // for the distance by which the start was moved.
  const std::vector<dirn_case> cases = {
      {"plane map", plane_arc, create_edge_curve_on_plane, 1e-9},
      {"main dispatcher on a plane", plane_arc, at_1e3(create_edge_curve_uv), 1e-9},
      {"pole line", meridian,
       [](gco_block* b, int s, int c, int d, double* e, gco::pcurve** o) {
         return create_pole_edge_uv_line(b, s, c, 3, 0, 0.001, d, e, o);
       },
       1e-9},
      {"sampled, conic", cylinder_arc, at_1e3(create_edge_curve_uv_sampled), 1e-3},
      {"sampled, pcurve", cylinder_pcurve, at_1e3(create_edge_curve_uv_pcurve), 1e-3},
      {"string", axial_string, create_edge_curve_uv_string, 1e-4},
      {"conic alternate", cylinder_arc, create_edge_curve_uv_conic_alt, 5e-5},
      {"pcurve alternate", cylinder_pcurve, create_edge_curve_uv_pcurve_alt, 5e-5 + 1e-6},
      {"alternate dispatcher", cylinder_arc, create_edge_curve_uv_alt, 5e-5},
      {"projected polyline", cylinder_arc, project_edge_curve_uv, 0.04},
      {"pole snapping", off_apex,
       [](gco_block* b, int s, int c, int d, double* e, gco::pcurve** o) {
         return fix_edge_curve_ends_uv(b, s, c, d, 0.01, 1e-3, e, o);
       },
       2e-3},
  };
  for (const dirn_case& dc : cases) {
    surface_block sb;
    int sid = -1, cid = -1;
    dc.make(sb, &sid, &cid);
    ASSERT_GE(cid, 0) << dc.what;
    double ends0[6] = {0}, ends1[6] = {0};
    gco::pcurve* zero = nullptr;
    gco::pcurve* minus = nullptr;
    ASSERT_EQ(dc.run(&sb.b, sid, cid, 0, ends0, &zero), 0) << dc.what;
    ASSERT_EQ(dc.run(&sb.b, sid, cid, -1, ends1, &minus), 0) << dc.what;
    // The curve made for direction 0 is checked against the reversed edge first. Comparing it with
    // the -1 curve alone would also pass if both ran the wrong way.
    expect_follows(sb, sid, cid, -1, zero, ends0, dc.tol, dc.what);
    EXPECT_EQ(zero->npoints, minus->npoints) << dc.what;
    if (zero->npoints == minus->npoints) {
      // The points are compared for exact equality, four doubles each, because both directions
      // should follow the same computation. A tolerance would let two different fits pass as one.
      const std::vector<double> a(zero->points, zero->points + 4 * zero->npoints);
      const std::vector<double> b(minus->points, minus->points + 4 * minus->npoints);
      EXPECT_EQ(a, b) << dc.what;
    }
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ends0[k], ends1[k]) << dc.what << " " << k;
    free_pcurve(&zero);
    free_pcurve(&minus);
  }
}

// ---- Alternate methods, forcing, failures --------------------------------------------------

// The alternates fit to 5e-5 whatever tolerance the caller would have used.
TEST_F(EdgeUvTest, AlternatesFitToTheirOwnTolerance) {
  const std::vector<follow_case> cases = {
      {"cylinder of radius 1000, circle",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_cylinder(sb, 1000, O, X, Z);
         const double h[3] = {0, 0, 30};
         *c = add_arc(sb, h, 1000, X, Y, 0.2, 1.4);
       },
       1, 5e-5},
      {"torus, reversed diagonal pcurve",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_torus(sb, 6, 2, O, X, Z);
         *c = edge_from_uv(sb, *s, {0.3, 0.1, 1.0, 0.8, 2.0, 1.5, 3.5, 2.0, 4.5, 3.2});
       },
       -1, 5e-5 + 1e-6},
      {"sphere, arc towards the pole",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_sphere(sb, 5, O, X, Z);
         const double n = std::sqrt(0.5), d = 5 * n;
         // The circle meets the pole at angle 0 and the arc stops at -0.2, so its end stays about
         // 0.7 away from the pole. The longitude turns quickly there but remains defined.
         const double ctr[3] = {d * n, 0, d * n}, e1[3] = {-n, 0, n};
         *c = add_arc(sb, ctr, std::sqrt(25 - d * d), e1, Y, -1.5, -0.2);
       },
       1, 5e-5},
  };
  for (const follow_case& fc : cases) {
    surface_block sb;
    int sid = -1, cid = -1;
    fc.make(sb, &sid, &cid);
    ASSERT_GE(cid, 0) << fc.what;
    double ends[6] = {0};
    gco::pcurve* uv = nullptr;
    EXPECT_EQ(create_edge_curve_uv_alt(&sb.b, sid, cid, fc.dirn, ends, &uv), 0) << fc.what;
    if (!uv) continue;
    expect_follows(sb, sid, cid, fc.dirn, uv, ends, fc.tol, fc.what);
    free_pcurve(&uv);
  }
}

// A pcurve over both poles of a sphere of radius 50: the main method cannot fit it within
// 1e-4 (and dumps its samples under DEBUG_FIX_SOLID); the pcurve alternate ends with its
// forced fit and logs the distances of the failed spans. No forcing is left switched on.
TEST_F(EdgeUvTest, MainFailsOverThePolesWhereTheAlternateForces) {
  surface_block sb;
  const int sid = surftest::add_sphere(sb, 50, O, X, Z);
  gco::pcurve* pc = nullptr;
  // The arc passes a pole at -pi/2 and again at pi/2, running on by 1.1 before the first and 0.9
  // after the second. The conversion below makes it a pcurve, so the pcurve methods are the ones
  // tested.
  gco::conic* cn = surftest::arc(O, 50, X, Z, -kPi / 2 - 1.1, kPi / 2 + 0.9);
  ASSERT_EQ(conic_to_nurbs_pcurve(cn, &pc), 0);
  // The conic served just as input for the conversion and is not added to the block, so it is
  // freed here.
  free_conic(&cn);
  const int cid = sb.add(GCO_PCURVE, pc);
  // Both settings of the option are tried, since a method that forces for a while must restore the
  // value it found. Resetting to 0 would go unnoticed with the first setting but not with the
  // second.
  for (int force : {0, 1}) {
    brep_options.make_face_force = force;
    edge_fit_forcing = 0;
    double ends[6] = {0};
    gco::pcurve* uv = nullptr;
    {
      // The environment belongs to the whole process, so the variable is set just round this call.
      // The checks before unsetenv are EXPECTs for that reason: an ASSERT would return and leave
      // the dump switched on for later tests.
      setenv("DEBUG_FIX_SOLID", "ON", 1);
      testlog::captured_log log;
      EXPECT_EQ(create_edge_curve_uv(&sb.b, sid, cid, 1, 1e-4, ends, &uv), -1);
      unsetenv("DEBUG_FIX_SOLID");
      EXPECT_EQ(uv, nullptr);
      EXPECT_NE(log.text().find("Curve and surface normal points relative to surface origin"),
                std::string::npos);
    }
    EXPECT_EQ(brep_options.make_face_force, force);
    EXPECT_EQ(edge_fit_forcing, 0);
    {
      testlog::captured_log log;
      ASSERT_EQ(create_edge_curve_uv_alt(&sb.b, sid, cid, 1, ends, &uv), 0);
      const std::string text = log.text();
      EXPECT_NE(text.find("dist to curve "), std::string::npos);
      EXPECT_NE(text.find("      at "), std::string::npos);
      // This message belongs to the unfitted polyline that the dispatcher takes when its fits
      // fail. Its absence shows that the curve came from the forced fit and not from that last
      // resort.
      EXPECT_EQ(text.find("Alternate method OK"), std::string::npos);
    }
    EXPECT_EQ(brep_options.make_face_force, force);
    EXPECT_EQ(edge_fit_forcing, 0);
    // Forced, so only its use ends are held to the edge.
    const edge_oracle E = edge_of(sb, cid);
    EXPECT_LE(dist3(ends, E.start), 1e-6);
    EXPECT_LE(dist3(ends + 3, E.end), 1e-6);
    free_pcurve(&uv);
  }
}

// The forced fit's distance report is a report only: the same samples give the same curve
// whether the spans are reported or not, with the info printer on or off, and when a
// reported distance cannot be evaluated (the "edge curve" is a surface).
TEST_F(EdgeUvTest, ForcedFitDoesNotDependOnItsReport) {
  surface_block sb;
  const int sid = surftest::add_cylinder(sb, 10, O, X, Z);
  const double h[3] = {0, 0, 5};
  const int cid = add_arc(sb, h, 10, X, Y, 0.5, 2.5);
  double t0 = 0, t1 = 0;
  ASSERT_EQ(get_curve_extents(&sb.b, cid, &t0, &t1), 0);
  // Two spans of four intervals share their middle sample, so there are 2 * 4 + 1 = 9 samples: 0
  // to 4 for the first span and 4 to 8 for the second. The buffers follow from that, with six
  // doubles per sample for the curve point and tangent, and two for uv and its derivative.
  const int m = 4, S = 2, N = m * S + 1;
  std::vector<double> params(N), curve(6 * N), pts(3 * N), surf(9 * N), uv(2 * N), derivs(2 * N);
  for (int i = 0; i < N; ++i) params[i] = t0 + (t1 - t0) * i / (N - 1);
  ASSERT_EQ(eval_gco_curve_tangents(&sb.b, cid, N, params.data(), 0, curve.data()), 0);
  // The projection takes bare points, so the first three of each six doubles are copied and the
  // tangent is left behind.
  for (int i = 0; i < N; ++i) std::copy(&curve[6 * i], &curve[6 * i] + 3, &pts[3 * i]);
  ASSERT_EQ(project_samples_to_surface(pts.data(), N, &sb.b, sid, 1e-7, surf.data(), uv.data()), 0);
  int ucode = 0, vcode = 0;
  double box[4];
  get_surface_range(&sb.b, sid, &ucode, &vcode, box);
  ASSERT_EQ(compute_uv_tangents(curve.data(), surf.data(), uv.data(), params.data(), N, ucode,
                                vcode, box, derivs.data()),
            0);

  struct report_case {
    const char* what;
    // There is one entry per span: -1 marks a span whose distances are to be reported and 0 one
    // that is passed over.
    std::vector<int> failed;
    int info;       // the info printer's switch
    int curve;      // the curve the distances are measured to
    bool reported;  // distance lines expected
  };
  const std::vector<report_case> cases = {
      {"no span reported", {0, 0}, 1, cid, false},
      {"both spans reported", {-1, -1}, 1, cid, true},
      {"info printer off", {-1, -1}, 0, cid, false},
      {"distances cannot be had", {-1, -1}, 1, sid, false},
  };
  // The first case, which reports nothing, supplies the reference points and knots. The other
  // cases must reproduce them exactly.
  std::vector<double> first_points, first_knots;
  for (const report_case& rc : cases) {
    testlog::captured_log log;
    progress_log.info = rc.info;
    gco::pcurve* fit = nullptr;
    // All cases pass the same samples, so just the curve id, the failure marks and the printer's
    // switch differ. In the last case the surface's id stands in for the curve, and the fit must
    // still return 0.
    ASSERT_EQ(fit_uv_edge_curve_forced(&sb.b, sid, rc.curve, uv.data(), derivs.data(),
                                       surf.data(), curve.data(), params.data(), N, m, 1e-9, 0,
                                       11, &fit, rc.failed.data()),
              0)
        << rc.what;
    ASSERT_NE(fit, nullptr) << rc.what;
    EXPECT_EQ(brep_options.make_face_force, 0) << rc.what;
    EXPECT_EQ(edge_fit_forcing, 0) << rc.what;
    EXPECT_EQ(log.text().find("dist to curve ") != std::string::npos, rc.reported) << rc.what;
    const std::vector<double> points(fit->points, fit->points + 4 * fit->npoints);
    const std::vector<double> knots(fit->knots,
                                    fit->knots + pcurve_knot_count(fit->degree, fit->npoints));
    if (first_points.empty()) {
      first_points = points;
      first_knots = knots;
    } else {
      EXPECT_EQ(points, first_points) << rc.what;
      EXPECT_EQ(knots, first_knots) << rc.what;
    }
    free_pcurve(&fit);
  }
}

// A pcurve whose middle sample sits exactly on a pole has no uv derivative there: both fits
// fail and the alternate dispatcher takes the unfitted polyline, saying so.
TEST_F(EdgeUvTest, PolylineWhenEveryFitFails) {
  surface_block sb;
  const int sid = surftest::add_sphere(sb, 5, O, X, Z);
  gco::pcurve* pc = nullptr;
  // The arc extends 1.0 to either side of the pole, so by symmetry the pole is its midpoint and
  // falls on the middle sample.
  gco::conic* cn = surftest::arc(O, 5, X, Z, kPi / 2 - 1.0, kPi / 2 + 1.0);
  ASSERT_EQ(conic_to_nurbs_pcurve(cn, &pc), 0);
  free_conic(&cn);
  const int cid = sb.add(GCO_PCURVE, pc);
  double ends[6] = {0};
  gco::pcurve* uv = nullptr;
  // Both fits are called on their own first to show that they refuse this edge. The log is
  // captured after them, so the message searched for below can come just from the dispatcher.
  EXPECT_EQ(create_edge_curve_uv(&sb.b, sid, cid, 1, 1e-3, ends, &uv), -1);
  EXPECT_EQ(create_edge_curve_uv_pcurve_alt(&sb.b, sid, cid, 1, ends, &uv), -1);
  testlog::captured_log log;
  ASSERT_EQ(create_edge_curve_uv_alt(&sb.b, sid, cid, -1, ends, &uv), 0);
  EXPECT_NE(log.text().find("  - Alternate method OK, ignore last error(s)"), std::string::npos);
  ASSERT_EQ(uv->degree, 1);
  const surface_oracle S = surface_of(sb, sid);
  const edge_oracle E = edge_of(sb, cid);
  // Just the vertices are measured, because an unfitted polyline promises nothing between its
  // samples. The stored points are relative to the curve's origin, which is added back before the
  // surface is evaluated.
  for (int i = 0; i < uv->npoints; ++i) {
    double p[3];
    S.at(uv->points[4 * i] + uv->origin[0], uv->points[4 * i + 1] + uv->origin[1], p);
    EXPECT_LE(E.distance(p), 1e-5) << i;
  }
  // The dispatcher was called with direction -1, so the use starts at the edge's end.
  EXPECT_LE(dist3(ends, E.end), 1e-9);
  EXPECT_LE(dist3(ends + 3, E.start), 1e-9);
  free_pcurve(&uv);
}

// Off a sample at the pole, an edge across it keeps failing in one span only, so the
// alternate forces the fit of pass 9; the curve still follows the edge.
TEST_F(EdgeUvTest, RepeatedSingleSpanFailureIsForcedForOneFit) {
  surface_block sb;
  const int sid = surftest::add_sphere(sb, 5, O, X, Z);
  gco::pcurve* pc = nullptr;
  // The arc reaches 0.7 before the pole and 0.3 beyond it, so the pole is not its midpoint and the
  // middle sample misses it.
  gco::conic* cn = surftest::arc(O, 5, X, Z, kPi / 2 - 0.7, kPi / 2 + 0.3);
  ASSERT_EQ(conic_to_nurbs_pcurve(cn, &pc), 0);
  free_conic(&cn);
  const int cid = sb.add(GCO_PCURVE, pc);
  double ends[6] = {0};
  gco::pcurve* uv = nullptr;
  ASSERT_EQ(create_edge_curve_uv_alt(&sb.b, sid, cid, 1, ends, &uv), 0);
  // Forcing is meant for a single fit, so both switches must be back at 0 afterwards. Left on,
  // they would change later fits.
  EXPECT_EQ(brep_options.make_face_force, 0);
  EXPECT_EQ(edge_fit_forcing, 0);
  expect_follows(sb, sid, cid, 1, uv, ends, 1e-3, "through the pole");
  free_pcurve(&uv);
}

// An unfitted polyline through four projected samples per span; on a cylinder its uv runs on
// across the seam.
TEST_F(EdgeUvTest, ProjectedPolylineOfTheCurveSamples) {
  surface_block sb;
  const int sid = surftest::add_cylinder(sb, 10, O, X, Z);
  const double h[3] = {0, 0, 2};
  const int arc = add_arc(sb, h, 10, X, Y, -kPi / 2, kPi / 2);
  const int str = add_polyline(sb, {10, 0, 0, 10, 0, 1, 10, 0, 5});
  const surface_oracle S = surface_of(sb, sid);
  struct poly_case {
    int cid, dirn, npoints;
  };
  // The point counts are four per span plus one: the half circle's 17 points come from four spans,
  // and the string's 9 from its two segments.
  for (const poly_case pcase : {poly_case{arc, 1, 17}, poly_case{arc, -1, 17}, poly_case{str, 1, 9}}) {
    double ends[6] = {0};
    gco::pcurve* uv = nullptr;
    ASSERT_EQ(project_edge_curve_uv(&sb.b, sid, pcase.cid, pcase.dirn, ends, &uv), 0);
    ASSERT_EQ(uv->degree, 1);
    ASSERT_EQ(uv->npoints, pcase.npoints);
    EXPECT_EQ(uv->trim_flag, 0);
    const edge_oracle E = edge_of(sb, pcase.cid);
    for (int i = 0; i < uv->npoints; ++i) {
      const double* q = uv->points + 4 * i;
      double p[3];
      S.at(q[0] + uv->origin[0], q[1] + uv->origin[1], p);
      EXPECT_LE(E.distance(p), 1e-6) << i;
      if (i > 0) {
        // q[1 - 4] is the second coordinate of the previous point. Seventeen points over pi give
        // steps of about pi / 16 = 0.196. An angle wrapped back at the seam would show as a jump
        // of about 6.09 instead. The shared origin cancels in the difference.
        EXPECT_LT(std::fabs(q[1] - q[1 - 4]), 0.5) << "jump at " << i;
      }
    }
    // The vertices were held to 1e-6 above, being projected samples. Between them the curve is
    // just straight in uv, so the whole of it gets the wider bound.
    expect_follows(sb, sid, pcase.cid, pcase.dirn, uv, ends, 0.04, "polyline");
    free_pcurve(&uv);
  }
}

// A pcurve that starts 0.001 off the apex of a cone is snapped onto it when the snapping
// distance allows; the curve's slot keeps its own record.
TEST_F(EdgeUvTest, PcurveEndSnappedOntoThePole) {
  surface_block sb;
  const int sid = surftest::add_cone(sb, 3, kPi / 6, O, X, Z);
  const int plane = surftest::add_plane(sb, O, X, Y);
  const double apex[3] = {0, 0, -3 / std::tan(kPi / 6)};
  const double start[3] = {apex[0], apex[1] + 0.001, apex[2]};
  const double base[3] = {3, 0, 0};
  const int cid = add_line_pcurve(sb, start, base);
  const int conic = add_arc(sb, O, 3, X, Y, 0.0, 1.0);
  // The record's address is kept to show that snapping works on other data than the stored curve:
  // slot and start point must both be unchanged, and must stay so after the refused calls.
  void* own = sb.record(cid);
  double ends[6] = {0};
  gco::pcurve* uv = nullptr;
  ASSERT_EQ(fix_edge_curve_ends_uv(&sb.b, sid, cid, 1, 0.01, 1e-3, ends, &uv), 0);
  EXPECT_EQ(sb.record(cid), own);
  EXPECT_EQ(static_cast<gco::pcurve*>(own)->points[1], 0.001 + apex[1]);
  const std::vector<double> q = uv_samples(uv, 1);
  double p0[3];
  surface_of(sb, sid).at(q[0], q[1], p0);
  EXPECT_LE(dist3(p0, apex), 1e-9);
  // The snapped curve starts at the apex while the edge starts 0.001 away from it, so the bound
  // has to cover that shift as well as the fit's 1e-3.
  expect_follows(sb, sid, cid, 1, uv, ends, 2e-3, "snapped line");
  free_pcurve(&uv);
  // The start is 0.001 from the apex, beyond a snapping distance of 0.0005, so the call is
  // refused. The conic and the plane, which has no pole, are refused too.
  EXPECT_EQ(fix_edge_curve_ends_uv(&sb.b, sid, cid, 1, 0.0005, 1e-3, ends, &uv), -1);
  EXPECT_EQ(fix_edge_curve_ends_uv(&sb.b, sid, conic, 1, 0.01, 1e-3, ends, &uv), -1);
  EXPECT_EQ(fix_edge_curve_ends_uv(&sb.b, plane, cid, 1, 0.01, 1e-3, ends, &uv), -1);
  // The curve made above was freed, so a null pointer here shows that none of the three refused
  // calls handed one out.
  EXPECT_EQ(uv, nullptr);
  EXPECT_EQ(sb.record(cid), own);
}

TEST_F(EdgeUvTest, UnsupportedCurveTypeFailsWithItsMessage) {
  surface_block sb;
  const int sid = surftest::add_plane(sb, O, X, Y);
  const int pid = sb.add(GCO_POINT, create_point(100, 1.0, 2.0, 0.0));
  double ends[6] = {0};
  // This is a marker and is not dereferenced, merely compared. It is not null so that a method
  // which clears its output on failure can be told from one that leaves it alone, which is what is
  // required.
  gco::pcurve* const untouched = reinterpret_cast<gco::pcurve*>(&ends);
  const std::vector<std::function<int(gco::pcurve**)>> calls = {
      [&](gco::pcurve** o) { return create_edge_curve_uv(&sb.b, sid, pid, 1, 1e-3, ends, o); },
      [&](gco::pcurve** o) { return create_edge_curve_uv_alt(&sb.b, sid, pid, 1, ends, o); },
      [&](gco::pcurve** o) { return create_edge_curve_on_plane(&sb.b, sid, pid, 1, ends, o); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    testlog::captured_log log;
    gco::pcurve* uv = untouched;
    EXPECT_EQ(calls[i](&uv), -1) << i;
    EXPECT_EQ(uv, untouched) << i;
    const std::string text = log.text();
    const size_t first = text.find("Error in creation of edge curve ");
    EXPECT_NE(first, std::string::npos) << i;
    // The second search starts where the first text was found, so the two parts must appear in
    // that order. If the first is missing, the start is npos and this search fails as well.
    EXPECT_NE(text.find("- unsupported curve type 1", first), std::string::npos) << i;
  }
}

}  // namespace
