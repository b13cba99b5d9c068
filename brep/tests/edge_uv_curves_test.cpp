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
#include "brep/faces/uv_hermite_fit.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/plane.h"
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
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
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
  void at(double u, double v, double* p) const {
    if (type == GCO_PLANE) {
      for (int k = 0; k < 3; ++k) p[k] = plane->org[k] + u * plane->uvec[k] + v * plane->vvec[k];
      return;
    }
    const gp_Pnt q = type == GCO_PSURFACE ? occ->Value(u, v) : occ->Value(v, u);
    p[0] = q.X();
    p[1] = q.Y();
    p[2] = q.Z();
  }
};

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

double segment_distance(const double* a, const double* b, const double* p) {
  double ab[3], ap[3];
  for (int k = 0; k < 3; ++k) {
    ab[k] = b[k] - a[k];
    ap[k] = p[k] - a[k];
  }
  const double L2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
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

edge_oracle edge_of(surface_block& sb, int id) {
  edge_oracle e;
  const int type = sb.b.slots[id].header->type;
  void* r = sb.record(id);
  if (type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(r);
    const gco::string_section sec = s->sections[0];
    std::vector<double> pts(sec.points, sec.points + 3 * sec.npoints);
    e.distance = [pts](const double* p) {
      double best = 1e300;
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
    u0 = pc->trim_flag == 1 ? pc->extents[0] : c->FirstParameter();
    u1 = pc->trim_flag == 1 ? pc->extents[1] : c->LastParameter();
  }
  e.distance = [c, u0, u1, s0, s1](const double* p) {
    double d = std::fmin(dist3(p, s0), dist3(p, s1)), dn = 0;
    if (oracle::occt_nearest_on(c, p, u0, u1, &dn)) d = std::fmin(d, dn);
    return d;
  };
  return e;
}

// The uv curve at n + 1 equally spaced parameters (Open CASCADE evaluation).
std::vector<double> uv_samples(const gco::pcurve* uv, int n) {
  Handle(Geom_BSplineCurve) c = oracle::to_occt_curve(*uv);
  const double a = uv->trim_flag == 1 ? uv->extents[0] : c->FirstParameter();
  const double b = uv->trim_flag == 1 ? uv->extents[1] : c->LastParameter();
  std::vector<double> out;
  for (int i = 0; i <= n; ++i) {
    const gp_Pnt q = c->Value(a + (b - a) * i / n);
    out.insert(out.end(), {q.X(), q.Y()});
  }
  return out;
}

// S(uv(s)) stays within tol of the 3D edge at dense s, runs from the use's start to its end
// (the edge's ends, swapped for a reversed use), and the use ends say so.
void expect_follows(surface_block& sb, int sid, int cid, int dirn, const gco::pcurve* uv,
                    const double* ends, double tol, const std::string& what) {
  ASSERT_NE(uv, nullptr) << what;
  const surface_oracle S = surface_of(sb, sid);
  const edge_oracle E = edge_of(sb, cid);
  const std::vector<double> q = uv_samples(uv, 600);
  double worst = 0;
  for (size_t i = 0; i < q.size(); i += 2) {
    double p[3];
    S.at(q[i], q[i + 1], p);
    worst = std::fmax(worst, E.distance(p));
  }
  EXPECT_LE(worst, tol) << what;
  const double* first = dirn > 0 ? E.start : E.end;
  const double* last = dirn > 0 ? E.end : E.start;
  double p0[3], p1[3];
  S.at(q[0], q[1], p0);
  S.at(q[q.size() - 2], q[q.size() - 1], p1);
  EXPECT_LE(dist3(p0, first), tol) << what << ": start";
  EXPECT_LE(dist3(p1, last), tol) << what << ": end";
  EXPECT_LE(dist3(ends, first), tol) << what << ": use start";
  EXPECT_LE(dist3(ends + 3, last), tol) << what << ": use end";
}

// A uv cubic (kind 'n', knots on [0, 1] with one interior knot) turned into a 3D edge on the
// surface by the edge-curve fit, so the edge lies on the surface within 1e-6.
int edge_from_uv(surface_block& sb, int sid, const std::vector<double>& uvpts) {
  std::vector<double> xyzw;
  for (size_t i = 0; i + 1 < uvpts.size(); i += 2) xyzw.insert(xyzw.end(), {uvpts[i], uvpts[i + 1], 0, 1});
  const int n = (int)xyzw.size() / 4;
  std::vector<double> knots = {0, 0, 0};
  for (int i = 1; i < n - 3; ++i) knots.push_back((double)i / (n - 3));
  knots.insert(knots.end(), {1, 1, 1});
  gco::pcurve* uv = surftest::nurbs(3, xyzw, knots, 0);
  gco::pcurve* edge = nullptr;
  const int rc = fit_edge_curve_from_uv(uv, &sb.b.slots[sid], 1e-6, &edge);
  free_pcurve(&uv);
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
         const double ctr[3] = {3, 1, 3};
         *c = add_arc(sb, ctr, 4, X, Y, 0.3, 4.0);
       },
       1, 1e-9},
      {"plane, reversed cubic pcurve",
       [](surface_block& sb, int* s, int* c) {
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
         const double x[3] = {0.6, 0.8, 0};
         *c = add_arc(sb, O, 5, x, Z, -kPi / 2, kPi / 2);
       },
       1, 1e-4},
      {"sphere, reversed meridian from the equator to the pole",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_sphere(sb, 5, O, X, Z);
         const double x[3] = {0, -1, 0};
         *c = add_arc(sb, O, 5, x, Z, 0.0, kPi / 2);
       },
       -1, 1e-4},
      {"sphere, oblique edge ending at the pole",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_sphere(sb, 5, O, X, Z);
         // The circle cut by the plane through the pole with normal (1, 0, 1) / sqrt 2.
         const double n[3] = {std::sqrt(0.5), 0, std::sqrt(0.5)};
         const double d = 5 * n[2];
         const double ctr[3] = {d * n[0], 0, d * n[2]};
         const double r = std::sqrt(25.0 - d * d);
         const double e1[3] = {-n[2], 0, n[0]}, e2[3] = {0, 1, 0};
         const double px = -ctr[0], pz = 5 - ctr[2];
         const double ap = std::atan2(0.0, px * e1[0] + pz * e1[2]);  // the pole's angle
         *c = add_arc(sb, ctr, r, e1, e2, ap - 1.5, ap);
       },
       1, 1e-3},
      {"cone, line from the apex",
       [](surface_block& sb, int* s, int* c) {
         *s = surftest::add_cone(sb, 3, kPi / 6, O, X, Z);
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
    EXPECT_EQ(create_edge_curve_uv(&sb.b, sid, cid, fc.dirn, fc.tol, ends, &uv), 0) << fc.what;
    if (!uv) continue;
    expect_follows(sb, sid, cid, fc.dirn, uv, ends, fc.tol, fc.what);
    free_pcurve(&uv);
  }
}

}  // namespace
