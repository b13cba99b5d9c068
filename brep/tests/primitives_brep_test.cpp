// B-rep solids of the procedural box, cone, cylinder and sphere and of the block and
// pyramid primitives. Every shape is checked whole: its slot table and headers, the
// topology check, Euler's formula, every use's uv curve mapped through its surface onto
// its 3D edge, every face's normal against the solid's closed-form inside, and the Open
// CASCADE twin valid with the closed-form volume. Then the layout cases: face senses,
// parallelogram uv curves, the cone and cylinder thresholds, the sphere's fixed seam, the
// pyramid's slots, and the failures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "brep/check/topology_check.h"
#include "brep/shapes/block_pyramid_brep.h"
#include "brep/shapes/primitives_brep.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using vec3 = std::array<double, 3>;

// Returns a + s * b, so a negative s steps backwards; the checks use it to move a point along a
// normal or a fraction of the way along a segment.
vec3 add(vec3 a, vec3 b, double s = 1.0) { return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}; }
vec3 sub(vec3 a, vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
vec3 cross(vec3 a, vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(vec3 a) { return std::sqrt(dot(a, a)); }
// Divides by the length without a check, so a zero vector gives NaN; callers pass directions and
// cross products that are not zero.
vec3 unit(vec3 a) {
  const double n = norm(a);
  return {a[0] / n, a[1] / n, a[2] / n};
}
vec3 at(const double* p) { return {p[0], p[1], p[2]}; }

class PrimitivesBrep : public ::testing::Test {
 protected:
  // Run state, options and the progress log are global to the process, so each test starts from
  // reset ones and does not depend on the order the tests run in.
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override {
    // Frees what a test left in the block, including when a fatal assertion ended it early. Many
    // tests have already freed the block themselves, so this also runs on an emptied one.
    free_gco_block(&out);
    reset_progress_log();
  }
  // The output block shared by a test's builds. A test that builds more than once frees it in
  // between, because the checks address slots by absolute index from 0.
  gco_block out;
};

// A primitive's slot as the callers hand it over; owns its header and record.
struct request {
  gco_slot s;
  // The kinds the builders below pass are 1 for a sphere, 2 for a box or block, 3 for a cylinder,
  // 4 for a cone and 9 for a pyramid. The request takes over prim through its record, so a caller
  // must not free it as well.
  request(int id, int kind, void* prim) {
    s.id = id;
    // Set to a value other than 0 so that a builder carrying it over is noticed: the solid check
    // wants second_id 0 on every output slot, while the layer 7 in the header must reappear on all
    // of them.
    s.second_id = 3;
    s.header = create_entity_header(600, GCO_PSOL, 7, 'm', 'y', 'n', 'n');
    gco::psol* p = create_psol(2600, kind);
    p->prim = prim;
    s.record = p;
  }
  ~request() {
    auto* p = static_cast<gco::psol*>(s.record);
    free_psol(&p);
    free_entity_header(&s.header);
  }
  // A copy would hold the same header and record pointers, and both destructors would free them.
  request(const request&) = delete;
  request& operator=(const request&) = delete;
  template <class T>
  T* prim() { return static_cast<T*>(static_cast<gco::psol*>(s.record)->prim); }
};

gco::ppipd* make_ppipd(vec3 o, vec3 U, vec3 V, vec3 W, vec3 L) {
  // The feature info is freed right after the record is created, so this relies on the record not
  // keeping a pointer to it. The same holds for the other primitives made in these tests.
  gco::feature_info* fi = create_feature_info(0);
  const char* texts[3] = {"a", "b", "c"};
  gco::ppipd* p = create_ppipd(2600, fi, o.data(), U.data(), V.data(), W.data(), L.data(), texts, 0.0, "0.0");
  free_feature_info(&fi);
  return p;
}

gco::prot* make_prot(vec3 S, vec3 E, double r1, double r2) {
  gco::feature_info* fi = create_feature_info(0);
  // The height is derived from the two points, so S equal to E gives height 0. The sphere passes
  // its centre twice, and one failure case uses this to get a cylinder without an axis.
  gco::prot* p = create_prot(2600, fi, S.data(), E.data(), r1, "r1", r2, "r2", norm(sub(E, S)), "h");
  free_feature_info(&fi);
  return p;
}

// Slot types as runs of (type, count).
std::vector<int> runs(std::initializer_list<std::pair<int, int>> r) {
  std::vector<int> t;
  for (const auto& [type, n] : r) t.insert(t.end(), n, type);
  return t;
}
// Slot 0 is the solid, then six surface and face pairs put the faces at even slots 2 to 12. Edges
// follow at 13 to 24, their curves at 25 to 36 and the vertices at 37 to 44, which makes 45 slots.
std::vector<int> box_types() {
  std::vector<int> t = {26};
  for (int i = 0; i < 6; ++i) t.insert(t.end(), {22, 25});
  const std::vector<int> rest = runs({{24, 12}, {3, 12}, {23, 8}});
  t.insert(t.end(), rest.begin(), rest.end());
  return t;
}
// For n sides the curves start at slot 4n + 3 and the vertices at 6n + 3, the apex first. With n =
// 4 that is 19 and 27, and 32 slots in all; with n = 3 it is 15 and 21, and 25 slots. The slot
// numbers in the pyramid tests come from this.
std::vector<int> pyramid_types(int n, int curve_type) {
  std::vector<int> t = {26, 22, 25};
  for (int i = 0; i < n; ++i) t.insert(t.end(), {7, 25});
  const std::vector<int> rest = runs({{24, 2 * n}, {curve_type, n}, {3, n}, {23, n + 1}});
  t.insert(t.end(), rest.begin(), rest.end());
  return t;
}

template <class T>
T* rec(gco_block* b, int id) {
  // The cast is unchecked: T must be the record type that belongs to the slot's header type, and
  // id must be within the block.
  return static_cast<T*>(b->slots[id].record);
}

// Distance from p to the edge curve of slot id: a string segment, or an arc within its
// angle range (a point beyond the range counts as far).
double distance_to_curve(gco_block* b, int id, vec3 p) {
  const int type = b->slots[id].header->type;
  if (type == GCO_STRING || type == GCO_PCURVE) {  // straight: a segment
    double q[6];
    const double t01[2] = {0.0, 1.0};
    if (type == GCO_STRING)
      for (int k = 0; k < 6; ++k) q[k] = rec<gco::string>(b, id)->sections[0].points[k];
    else
      EXPECT_EQ(eval_pcurve_points(rec<gco::pcurve>(b, id), 2, t01, 1, q), 0);
    const vec3 a = at(q), d = sub(at(q + 3), a);
    double t = dot(sub(p, a), d) / dot(d, d);
    // Clamping makes a point past an end measure to that end. On a segment from (0,0,0) to (2,0,0)
    // the point (3,0,0) gives t = 1.5, clamped to 1, so the distance is 1 and not 0.
    t = std::fmin(1.0, std::fmax(0.0, t));
    return norm(sub(p, add(a, d, t)));
  }
  const auto* c = rec<gco::conic>(b, id);
  vec3 X, Y, Z, C = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    // The columns of orient are the conic's axes in model space, with Z normal to its plane.
    X[i] = c->orient[i][0];
    Y[i] = c->orient[i][1];
    Z[i] = c->orient[i][2];
    // The conic stores its centre in its own rotated frame, so it is turned into model space
    // before p is compared with it.
    for (int j = 0; j < 3; ++j) C[i] += c->orient[i][j] * c->vertex[j];
  }
  const vec3 rel = sub(p, C);
  const double h = dot(rel, Z), x = dot(rel, X), y = dot(rel, Y);
  // The angle from atan2 lies between -pi and pi, while the arc may run beyond that. Whole turns
  // are added until it reaches the start, then removed while it is past the end. On an arc from pi
  // to 2 pi, a point at -pi/2 becomes 3 pi/2 and lies on the arc.
  double a = std::atan2(y, x);
  while (a < c->start_angle - 1e-9) a += 2 * kPi;
  while (a > c->end_angle + 1e-9) a -= 2 * kPi;
  // Falling below the start again means no whole turn puts the angle in the range. On an arc from
  // 0 to pi, -pi/2 goes up to 3 pi/2 and back to -pi/2, so the point is off the arc.
  if (a < c->start_angle - 1e-9) return 1e9;
  // Combines the radial error in the plane with the height above it. The single radius hmajor
  // makes this right for circular arcs, not for other conics.
  return std::hypot(std::hypot(x, y) - c->hmajor, h);
}

// One solid to build together with the answers it is checked against, all worked out without the
// builder.
struct shape_case {
  std::string name;
  std::function<int(gco_block*)> build;
  // Expected entity type of each slot, in slot order; its length is also the expected slot count.
  std::vector<int> types;
  // Expected id of slot 0: the request's own id for the procedural shapes, 0 for block and
  // pyramid.
  int solid_id;
  // True strictly inside the solid; points on the boundary count as outside.
  std::function<bool(vec3)> inside;
  double volume;
  // Rough extent of the solid; it scales the small step taken off a face when its normal is
  // tested.
  double size;
};

// Every check of a closed solid in its scratch block.
void check_closed_solid(gco_block* b, const shape_case& c) {
  // Must be fatal: the loop below indexes the expected types by slot number.
  ASSERT_EQ(b->count, static_cast<int>(c.types.size()));
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    ASSERT_TRUE(s.header && s.record) << i;
    EXPECT_EQ(s.header->type, c.types[i]) << "slot " << i;
    EXPECT_EQ(s.header->subordinate, i == 0 ? 'n' : 'g') << i;
    EXPECT_EQ(s.header->layer, 7);
    EXPECT_EQ(s.header->visible, 'n');
    EXPECT_EQ(s.id, i == 0 ? c.solid_id : 0) << i;
    EXPECT_EQ(s.second_id, 0);
    EXPECT_TRUE(!s.rels && !s.attrs);
  }
  EXPECT_EQ(check_brep_topology(b, 0), 0);

  const auto* solid = rec<gco::bsolid>(b, 0);
  ASSERT_EQ(solid->nshells, 1);
  // Edges and vertices are gathered from the face uses, not from the slot table. As sets they
  // count an edge shared by two faces once, which Euler's formula needs.
  std::set<int> edges, verts;
  for (int fi = 0; fi < solid->nfaces[0]; ++fi) {
    const int fid = solid->faceid[fi];
    EXPECT_EQ(fid, 2 * fi + 2);
    const auto* f = rec<gco::face>(b, fid);
    EXPECT_EQ(f->surfid, fid - 1);
    // Every use's uv curve, through the surface, runs along its edge from the vertex it
    // starts at; collapsed uses stay on one point; each use ends where the next begins.
    int first = 0;
    std::vector<vec3> loop_uv;
    for (int d = 0; d < f->ndom; ++d) {
      std::vector<vec3> ends;
      for (int k = first; k < first + f->nedges[d]; ++k) {
        SCOPED_TRACE(c.name + " face " + std::to_string(fid) + " use " + std::to_string(k));
        gco::pcurve* pc = f->edgecurve[k];
        ASSERT_NE(pc, nullptr);
        // 33 samples from t = 0 to t = 1 inclusive, so the first and last are the exact ends of
        // the use and index 16 is its midpoint.
        constexpr int n = 33;
        std::vector<double> t(n), uvw(3 * n), uv(2 * n), P(3 * n);
        for (int i = 0; i < n; ++i) t[i] = i / double(n - 1);
        ASSERT_EQ(eval_pcurve_points(pc, n, t.data(), 1, uvw.data()), 0);
        for (int i = 0; i < n; ++i) {
          uv[2 * i] = uvw[3 * i];
          uv[2 * i + 1] = uvw[3 * i + 1];
          // Samples of the first loop alone are kept, as the point for the normal test below is
          // found from that loop.
          if (d == 0) loop_uv.push_back({uv[2 * i], uv[2 * i + 1], 0});
        }
        ASSERT_EQ(eval_surface_points(b, f->surfid, n, uv.data(), P.data()), 0);
        // A slot number above 0 names the edge. A 0 marks a collapsed use, a side of the parameter
        // rectangle that maps to one point, such as a cone's apex or a sphere's pole; it has
        // length in uv but no edge or vertices to compare with.
        const int e = f->edgeptr[k];
        if (e > 0) {
          edges.insert(e);
          const auto* ed = rec<gco::edge>(b, e);
          ASSERT_EQ(b->slots[e].header->type, GCO_EDGE);
          for (int i = 0; i < n; ++i)
            EXPECT_LT(distance_to_curve(b, ed->curvid, at(&P[3 * i])), 1e-9) << i;
          // A positive direction runs the edge from vertid[0] to vertid[1]. Otherwise the use runs
          // it backwards and the two vertices swap, so P[0] is compared with the vertex where this
          // use starts.
          const int v0 = f->direction[k] > 0 ? ed->vertid[0] : ed->vertid[1];
          const int v1 = f->direction[k] > 0 ? ed->vertid[1] : ed->vertid[0];
          verts.insert(v0);
          verts.insert(v1);
          EXPECT_LT(norm(sub(at(&P[0]), at(rec<gco::vertex>(b, v0)->org))), 1e-9);
          EXPECT_LT(norm(sub(at(&P[3 * (n - 1)]), at(rec<gco::vertex>(b, v1)->org))), 1e-9);
        } else {
          EXPECT_EQ(e, 0);
          for (int i = 0; i < n; ++i) EXPECT_LT(norm(sub(at(&P[3 * i]), at(&P[0]))), 1e-9);
        }
        ends.push_back(at(&P[0]));
        ends.push_back(at(&P[3 * (n - 1)]));
      }
      // ends holds a start and an end per use. The modulo closes the loop: with four uses there
      // are eight points, and at k = 6 the end ends[7] is compared with ends[0].
      for (size_t k = 0; k + 1 < ends.size(); k += 2)
        EXPECT_LT(norm(sub(ends[k + 1], ends[(k + 2) % ends.size()])), 1e-9) << c.name << " chain";
      first += f->nedges[d];
    }
    // The normal at a point inside the first loop points out of the solid.
    vec3 centre = {0, 0, 0};
    // The mean of the samples serves as the loop's centre.
    for (const vec3& q : loop_uv) centre = add(centre, q, 1.0 / loop_uv.size());
    const vec3 mid = loop_uv[16];
    // A point on the boundary is moved a fifth of the way to the centre, which lands inside the
    // loop but stays near its rim. On an end face of the bored cylinder with radius 5, this gives
    // radius 4, still on material; the centre itself would fall in the bore of radius 2.
    const vec3 inner = add(mid, sub(centre, mid), 0.2);
    const double uv[2] = {inner[0], inner[1]};
    // Holds the point, then the derivative along u, then the derivative along v, three numbers
    // each.
    double d9[9];
    ASSERT_EQ(eval_surface_points_derivs(b, f->surfid, 1, uv, d9), 0);
    const vec3 P = at(d9), N = unit(cross(at(d9 + 3), at(d9 + 6)));
    // dirn is 1 or -1 and turns the surface's own normal into the face's outward normal.
    const vec3 out_n = {f->dirn * N[0], f->dirn * N[1], f->dirn * N[2]};
    const double eps = 1e-4 * c.size;
    // Stepping against the outward normal must enter the solid and stepping along it must leave
    // it. With size 4 the step is 0.0004, so a face with the wrong dirn fails both tests.
    EXPECT_TRUE(c.inside(add(P, out_n, -eps))) << c.name << " face " << fid;
    EXPECT_FALSE(c.inside(add(P, out_n, eps))) << c.name << " face " << fid;
    if (b->slots[f->surfid].header->type == GCO_PLANE) {
      const auto* pl = rec<gco::plane>(b, f->surfid);
      // The coefficients stored in the plane must point the same way as the normal from its u and
      // v vectors. This concerns the surface alone, so dirn plays no part.
      EXPECT_GT(dot({pl->a, pl->b, pl->c}, N), 0.0);
    }
  }
  const int V = static_cast<int>(verts.size()), E = static_cast<int>(edges.size());
  // A box gives 8 - 12 + 6 and a sphere 2 - 2 + 2. The bored cylinder gives 8 - 12 + 6 as well:
  // its hole would lower the sum by 2, but the second loop on each of its two end faces raises it
  // by 2 again.
  EXPECT_EQ(V - E + solid->nfaces[0], 2) << c.name;

  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(b, 0, 1e-7, &shape, &why), 0) << c.name << ": " << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape)) << c.name;
  // The tolerance is relative to the expected volume, so large and small solids are held to the
  // same precision.
  EXPECT_NEAR(occtbrep::occt_volume(shape), c.volume, 1e-6 * c.volume) << c.name;
}

// --- closed-form insides ---

std::function<bool(vec3)> in_parallelepiped(vec3 o, vec3 a, vec3 b, vec3 c) {
  return [=](vec3 p) {
    // Solves p - o = x a + y b + z c by Cramer's rule. The sign of det cancels in the quotients,
    // so a left-handed set of sides works too; parallel sides would divide by zero.
    const double det = dot(a, cross(b, c));
    const vec3 r = sub(p, o);
    const double x = dot(r, cross(b, c)) / det, y = dot(a, cross(r, c)) / det,
                 z = dot(a, cross(b, r)) / det;
    return x > 0 && x < 1 && y > 0 && y < 1 && z > 0 && z < 1;
  };
}
std::function<bool(vec3)> in_frustum(vec3 S, vec3 E, double r1, double r2, double bore = 0.0) {
  return [=](vec3 p) {
    const vec3 ax = sub(E, S);
    // t is the position along the axis, 0 at S and 1 at E, and rho the distance from the axis. The
    // radius runs linearly between the ends: with 3 and 1.5, the limit at t = 0.5 is 2.25.
    const double t = dot(sub(p, S), ax) / dot(ax, ax);
    const double rho = norm(sub(sub(p, S), {t * ax[0], t * ax[1], t * ax[2]}));
    return t > 0 && t < 1 && rho < r1 + t * (r2 - r1) && rho > bore;
  };
}
// Pyramid over a convex base polygon (in order) with apex A.
std::function<bool(vec3)> in_pyramid(std::vector<vec3> base, vec3 A) {
  return [=](vec3 p) {
    // The normal follows the order of the corners, so reversing the base reverses N. Both uses of
    // N below cancel this: t is a quotient, and the edge test turns with the same order.
    const vec3 N = unit(cross(sub(base[1], base[0]), sub(base[2], base[0])));
    const double t = dot(sub(p, base[0]), N) / dot(sub(A, base[0]), N);
    // Ends the test before the division by 1 - t, which is zero at the apex's height.
    if (!(t > 0 && t < 1)) return false;
    // Projects p from the apex onto the base plane. As p = (1 - t) Q + t A, removing t A and
    // dividing by 1 - t gives Q, which must lie on the inner side of each base edge.
    const vec3 q = add(p, A, -t);
    const vec3 Q = {q[0] / (1 - t), q[1] / (1 - t), q[2] / (1 - t)};
    for (size_t i = 0; i < base.size(); ++i) {
      const vec3 e = sub(base[(i + 1) % base.size()], base[i]);
      if (dot(cross(e, sub(Q, base[i])), N) <= 0) return false;
    }
    return true;
  };
}

int box_build(gco_block* o, vec3 org, vec3 U, vec3 V, vec3 W, vec3 L) {
  // The request is destroyed when this function returns, so the finished block is checked after
  // its primitive is gone. The other builders here work the same way.
  request r(41, 2, make_ppipd(org, U, V, W, L));
  return create_proc_box_brep(&r.s, o);
}
int cone_build(gco_block* o, vec3 S, vec3 E, double r1, double r2) {
  request r(42, 4, make_prot(S, E, r1, r2));
  return create_proc_cone_brep(&r.s, o);
}
// r1 is the radius of the bore and r2 that of the cylinder; r1 = 0 makes a solid one.
int cyl_build(gco_block* o, vec3 S, vec3 E, double r1, double r2) {
  request r(43, 3, make_prot(S, E, r1, r2));
  return create_proc_cyl_brep(&r.s, o);
}
int sph_build(gco_block* o, vec3 C, double radius) {
  // A sphere uses the same record as cone and cylinder, with its centre as both points and its
  // radius as the second radius.
  request r(44, 1, make_prot(C, C, 0.0, radius));
  return create_proc_sph_brep(&r.s, o);
}
int block_build(gco_block* o, vec3 org, vec3 U, vec3 V, vec3 W, vec3 L) {
  request r(45, 2, make_ppipd(org, U, V, W, L));
  return block_to_brep(&r.s, o);
}

// A pyramid's contour as strings (pcurves when asked, each with an origin away from its
// first point) in a block of its own.
struct pyramid_fixture {
  facefix::fixture_block fb;
  std::vector<int32_t> ids;
  std::vector<vec3> base;
  pyramid_fixture(std::vector<vec3> corners, bool pcurves) : base(corners) {
    for (size_t i = 0; i < corners.size(); ++i) {
      // The modulo joins the last corner to the first, so n corners give a closed contour of n
      // curves.
      const vec3 a = corners[i], b = corners[(i + 1) % corners.size()];
      if (pcurves) {
        // Each control point is stored relative to the origin (1, 2, 3) with a fourth number 1.
        // The corner (0, 0, 1) is stored as (-1, -2, -2), and adding the origin gives the corner
        // back.
        const double pts[8] = {a[0] - 1, a[1] - 2, a[2] - 3, 1, b[0] - 1, b[1] - 2, b[2] - 3, 1};
        const double knots[2] = {0, 1}, origin[3] = {1, 2, 3}, ext[2] = {0, 1};
        ids.push_back(facefix::add_entity(&fb.b, GCO_PCURVE, 'g',
                                          create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0)));
      } else {
        const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
        ids.push_back(facefix::add_entity(&fb.b, GCO_STRING, 'g', create_string({{302, 2, pts}})));
      }
    }
  }
  int build(gco_block* o, vec3 B, vec3 U, vec3 V, vec3 A) {
    gco::feature_info* fi = create_feature_info(0);
    const double frame[9] = {B[0], B[1], B[2], U[0], U[1], U[2], V[0], V[1], V[2]};
    // The pyramid names its contour by slot numbers that are valid in fb.b, which is why that
    // block goes to the builder next to the output and must outlive the call.
    request r(46, 9, create_prmd(2600, fi, static_cast<int>(ids.size()), ids.data(), A.data(), frame));
    free_feature_info(&fi);
    return pyramid_to_brep(&r.s, &fb.b, o);
  }
};

double parallelepiped_volume(vec3 U, vec3 V, vec3 W, vec3 L) {
  // The absolute value keeps a left-handed set of directions at a positive volume. Sides 2, 3 and
  // 4 with 60 degrees between the first two give 24 sin 60, about 20.78.
  return std::fabs(dot({L[0] * U[0], L[0] * U[1], L[0] * U[2]},
                       cross({L[1] * V[0], L[1] * V[1], L[1] * V[2]}, {L[2] * W[0], L[2] * W[1], L[2] * W[2]})));
}

std::vector<shape_case> shape_cases() {
  std::vector<shape_case> cases;
  const vec3 o = {1, -2, 0.5}, L = {2, 3, 4};
  // The build functions stored in the cases capture by value, as they run after this function and
  // its locals are gone.
  const auto box = [&](std::string name, vec3 U, vec3 V, vec3 W, bool block) {
    const vec3 a = {L[0] * U[0], L[0] * U[1], L[0] * U[2]}, b = {L[1] * V[0], L[1] * V[1], L[1] * V[2]},
               c = {L[2] * W[0], L[2] * W[1], L[2] * W[2]};
    cases.push_back({name,
                     [=](gco_block* out) { return block ? block_build(out, o, U, V, W, L) : box_build(out, o, U, V, W, L); },
                     box_types(), block ? 0 : 41, in_parallelepiped(o, a, b, c),
                     parallelepiped_volume(U, V, W, L), 4});
  };
  const double c60 = 0.5, s60 = std::sqrt(3.0) / 2;
  box("box", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, false);
  box("left-handed box", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, false);
  box("60 degree box", {1, 0, 0}, {c60, s60, 0}, {0, 0, 1}, false);
  box("120 degree box", {1, 0, 0}, {-c60, s60, 0}, {0.2, 0.1, 1}, false);
  // The directions are not unit vectors and their lengths count: the sides are 2 * 2, 3 * 0.5 and
  // 4 * 3, that is 4, 1.5 and 12, with volume 72.
  box("box of long directions", {2, 0, 0}, {0, 0.5, 0}, {0, 0, 3}, false);
  box("block", unit({1, 0.2, 0}), unit({-0.3, 1, 0.1}), unit({0.1, 0, 1}), true);

  const vec3 S = {1, 2, 3}, E = {2, 4, 7};
  const double H = norm(sub(E, S));
  // 25 slots: faces at 2, 4, 6 and 8, edges at 9 to 14, curves at 15 to 20 with arcs at 15, 16, 19
  // and 20, and vertices at 21 to 24.
  const std::vector<int> frustum_types =
      runs({{26, 1}, {22, 1}, {25, 1}, {22, 1}, {25, 1}, {9, 1}, {25, 1}, {9, 1}, {25, 1},
            {24, 6}, {2, 2}, {3, 2}, {2, 2}, {23, 4}});
  // One end plane fewer than the frustum: 18 slots, with edges at 7 to 10, curves at 11 to 14 and
  // vertices at 15 to 17.
  const std::vector<int> apex_types =
      runs({{26, 1}, {22, 1}, {25, 1}, {9, 1}, {25, 1}, {9, 1}, {25, 1}, {24, 4}, {2, 2}, {3, 2}, {23, 3}});
  const auto frustum_volume = [&](double r1, double r2) { return kPi * H * (r1 * r1 + r1 * r2 + r2 * r2) / 3; };
  cases.push_back({"frustum", [=](gco_block* out) { return cone_build(out, S, E, 3.0, 1.5); }, frustum_types,
                   42, in_frustum(S, E, 3.0, 1.5), frustum_volume(3.0, 1.5), 5});
  // Just above the threshold of 0.01, so the tiny top circle is kept with its own plane and the
  // volume counts it.
  cases.push_back({"frustum at top radius 0.0101", [=](gco_block* out) { return cone_build(out, S, E, 3.0, 0.0101); },
                   frustum_types, 42, in_frustum(S, E, 3.0, 0.0101), frustum_volume(3.0, 0.0101), 5});
  // At 0.01 the top becomes a point. The expected inside and volume therefore use a top radius of
  // 0, not 0.01.
  cases.push_back({"apex cone at top radius 0.01", [=](gco_block* out) { return cone_build(out, S, E, 3.0, 0.01); },
                   apex_types, 42, in_frustum(S, E, 3.0, 0.0), frustum_volume(3.0, 0.0), 5});
  cases.push_back({"apex cone with the apex at the base", [=](gco_block* out) { return cone_build(out, S, E, 0.0, 2.0); },
                   apex_types, 42, in_frustum(S, E, 0.0, 2.0), frustum_volume(0.0, 2.0), 5});
  // The axis runs down from z = 3 to z = -4, a height of 7, so the frame is also tried on a
  // negative direction.
  cases.push_back({"cylinder", [=](gco_block* out) { return cyl_build(out, S, {1, 2, -4}, 0.0, 2.5); }, frustum_types,
                   43, in_frustum(S, {1, 2, -4}, 2.5, 2.5), kPi * 2.5 * 2.5 * 7, 7});
  // 45 slots: two planar and four rotational faces, edges at 13 to 24, curves at 25 to 36 and
  // vertices at 37 to 44.
  const std::vector<int> tube_types =
      runs({{26, 1}, {22, 1}, {25, 1}, {22, 1}, {25, 1}, {9, 1}, {25, 1}, {9, 1}, {25, 1}, {9, 1}, {25, 1}, {9, 1},
            {25, 1}, {24, 12}, {2, 2}, {3, 2}, {2, 4}, {3, 2}, {2, 2}, {23, 8}});
  cases.push_back({"bored cylinder", [=](gco_block* out) { return cyl_build(out, S, E, 2.0, 5.0); }, tube_types, 43,
                   in_frustum(S, E, 5.0, 5.0, 2.0), kPi * (25.0 - 4.0) * H, 5});
  const vec3 C = {3, -1, 2};
  cases.push_back({"sphere", [=](gco_block* out) { return sph_build(out, C, 2.5); },
                   runs({{26, 1}, {9, 1}, {25, 1}, {9, 1}, {25, 1}, {24, 2}, {2, 2}, {23, 2}}), 44,
                   [=](vec3 p) { return norm(sub(p, C)) < 2.5; }, 4.0 / 3.0 * kPi * 2.5 * 2.5 * 2.5, 2.5});

  const std::vector<vec3> square = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
  const auto pyramid = [&](std::string name, vec3 A, bool pcurves) {
    cases.push_back({name,
                     [=](gco_block* out) {
                       // Made inside the build function, so the contour block lives just as long
                       // as the build that reads it.
                       pyramid_fixture px(square, pcurves);
                       return px.build(out, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, A);
                     },
                     pyramid_types(4, pcurves ? GCO_PCURVE : GCO_STRING), 0, in_pyramid(square, A), 4.0 * std::fabs(A[2] - 1) / 3, 2});
  };
  pyramid("pyramid over a square", {0.5, 1.5, 4}, false);
  pyramid("pyramid with its apex below", {1, 1, -2}, false);
  pyramid("pyramid over pcurves", {1, 0.5, 3}, true);
  // The same square in the opposite order. It must give the same solid, so its inside test and
  // volume are those of the other square: area 4 times height 3, divided by 3, is 4.
  const std::vector<vec3> clockwise = {{0, 0, 1}, {0, 2, 1}, {2, 2, 1}, {2, 0, 1}};
  cases.push_back({"pyramid over a clockwise square",
                   [=](gco_block* out) {
                     pyramid_fixture px(clockwise, false);
                     return px.build(out, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0.5, 1.5, 4});
                   },
                   pyramid_types(4, GCO_STRING), 0, in_pyramid(square, {0.5, 1.5, 4}), 4.0, 2});
  return cases;
}

TEST_F(PrimitivesBrep, EveryShapeIsAClosedSolidOfItsLayout) {
  for (const shape_case& c : shape_cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.build(&out), 0);
    check_closed_solid(&out, c);
    // The next shape is built into the same block and expects its solid at slot 0 again.
    free_gco_block(&out);
  }
}

std::vector<int> face_senses(gco_block* b) {
  std::vector<int> d;
  const auto* s = rec<gco::bsolid>(b, 0);
  for (int i = 0; i < s->nfaces[0]; ++i) d.push_back(rec<gco::face>(b, s->faceid[i])->dirn);
  return d;
}

TEST_F(PrimitivesBrep, UnitCubeFacesAndTheirParameterRectangles) {
  ASSERT_EQ(box_build(&out, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}), 0);
  EXPECT_EQ(face_senses(&out), std::vector<int>(6, 1));
  for (int fid = 2; fid <= 12; fid += 2) {
    const auto* f = rec<gco::face>(&out, fid);
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      const gco::pcurve* pc = f->edgecurve[k];
      EXPECT_EQ(pc->planar, 1);
      EXPECT_EQ(pc->iges_type, 1);
      // The uv curve starts at its origin, and points[4] and points[5] are the offset of its
      // second control point. The side k = 1 starts at (1, 0) and adds (0, 1) to reach (1, 1), so
      // the four sides run counterclockwise around the unit square.
      EXPECT_NEAR(pc->origin[0], corners[k][0], 1e-15);
      EXPECT_NEAR(pc->origin[1], corners[k][1], 1e-15);
      EXPECT_NEAR(pc->origin[0] + pc->points[4], corners[(k + 1) % 4][0], 1e-15);
      EXPECT_NEAR(pc->origin[1] + pc->points[5], corners[(k + 1) % 4][1], 1e-15);
    }
  }
  free_gco_block(&out);
  ASSERT_EQ(box_build(&out, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 1, 1}), 0);
  // Reversing W makes the directions left-handed; all six senses turn while the solid remains a
  // proper closed one.
  EXPECT_EQ(face_senses(&out), std::vector<int>(6, -1));
}

// Face 2 is spanned by V (u, length l1) and U (v, length l0): its v vector is square to V
// and the slanted side's offset is (l0 cos a, l0 sin a), a the angle from V to U.
TEST_F(PrimitivesBrep, SlantedBoxFacesAreParallelograms) {
  for (double deg : {60.0, 120.0}) {
    const double a = deg * kPi / 180;
    const vec3 U = {std::cos(a), std::sin(a), 0}, V = {1, 0, 0}, W = {0, 0, 1}, L = {2, 3, 4};
    ASSERT_EQ(box_build(&out, {0, 0, 0}, U, V, W, L), 0);
    const auto* pl = rec<gco::plane>(&out, 1);
    EXPECT_NEAR(dot(at(pl->uvec), at(pl->vvec)), 0.0, 1e-15);
    EXPECT_NEAR(dot(at(pl->uvec), V), 1.0, 1e-15);
    const gco::pcurve* side = rec<gco::face>(&out, 2)->edgecurve[1];
    // With l0 = 2, the second side's offset is (1, 1.732) at 60 degrees and (-1, 1.732) at 120.
    // The negative u shows that an obtuse angle leans the parallelogram backwards.
    EXPECT_NEAR(side->points[4], L[0] * std::cos(a), 1e-14) << deg;
    EXPECT_NEAR(side->points[5], L[0] * std::sin(a), 1e-14) << deg;
    free_gco_block(&out);
  }
}

TEST_F(PrimitivesBrep, ConeAndCylinderThresholds) {
  const vec3 S = {0, 0, 0}, E = {0, 0, 5};
  {
    request r(9, 4, make_prot(S, E, 2.0, 0.01));
    ASSERT_EQ(create_proc_cone_brep(&r.s, &out), 0);
    EXPECT_EQ(out.count, 18);
    // The driver writes the collapsed radius back into the request's primitive, so the caller's
    // record changes from 0.01 to 0.
    EXPECT_EQ(r.prim<gco::prot>()->radius2, 0.0);
    free_gco_block(&out);
  }
  {
    request r(9, 4, make_prot(S, E, 2.0, 0.0101));
    ASSERT_EQ(create_proc_cone_brep(&r.s, &out), 0);
    EXPECT_EQ(out.count, 25);
    EXPECT_EQ(r.prim<gco::prot>()->radius2, 0.0101);
    free_gco_block(&out);
  }
  {
    request r(9, 3, make_prot(S, E, 0.0, 1.5));
    ASSERT_EQ(create_proc_cyl_brep(&r.s, &out), 0);
    EXPECT_EQ(out.count, 25);
    // A bore of 0 stays 0 in the record, although both end circles, at slots 15 and 19, get the
    // radius 1.5.
    EXPECT_EQ(r.prim<gco::prot>()->radius1, 0.0);
    EXPECT_EQ(rec<gco::conic>(&out, 15)->hmajor, 1.5);
    EXPECT_EQ(rec<gco::conic>(&out, 19)->hmajor, 1.5);
    free_gco_block(&out);
  }
  // Small radii that still bound something keep their own layout.
  {
    // The threshold of 0.01 applies to a cone's top radius; a base radius below it still gives a
    // frustum.
    request r(9, 4, make_prot(S, E, 0.005, 3.0));
    ASSERT_EQ(create_proc_cone_brep(&r.s, &out), 0);
    EXPECT_EQ(out.count, 25);
    free_gco_block(&out);
  }
  {
    request r(9, 3, make_prot(S, E, 0.0, 0.005));
    ASSERT_EQ(create_proc_cyl_brep(&r.s, &out), 0);
    EXPECT_EQ(out.count, 25);
    free_gco_block(&out);
  }
  {
    request r(9, 3, make_prot(S, E, 2.0, 5.0));
    ASSERT_EQ(create_proc_cyl_brep(&r.s, &out), 0);
    EXPECT_EQ(out.count, 45);
    // The wall of the bore faces the axis and the outer wall faces away from it, so the four
    // rotational faces come in two pairs of opposite sense.
    EXPECT_EQ(face_senses(&out), (std::vector<int>{-1, 1, -1, -1, 1, 1}));
  }
}

// Whether the block's solid is one Open CASCADE accepts as a valid solid with a volume.
bool bounds_a_volume(gco_block* b) {
  TopoDS_Shape shape;
  std::string why;
  // The order matters: the shape is judged only after the conversion has succeeded. The volume
  // limit is absolute, so a solid with a radius near 1e-12 would fail here; the tiny radii further
  // down are checked by slot count instead.
  return occtbrep::to_occt_shape(b, 0, 1e-7, &shape, &why) == 0 && occtbrep::occt_valid(shape) &&
         occtbrep::occt_volume(shape) > 1e-6;
}

// A radius that is not positive: the layout it would go to makes no solid (its circles
// collapse onto one point, or a bore as wide as the cylinder leaves no wall), so the
// drivers refuse it, or give a cone without base radius its apex at the base. Positive
// radii, however small, keep their layouts.
TEST_F(PrimitivesBrep, RadiiThatBoundNothing) {
  testlog::captured_log log;
  const vec3 S = {1, 2, 3}, E = {1, 2, 8};
  struct degenerate_case {
    const char* name;
    int kind;
    double r1, r2;
    // The layout builder that would receive these radii; it is called directly, without the
    // driver's checks.
    int (*layout)(const gco_slot*, gco_block*);
    int v0, v1;           // two vertices of the layout that coincide (0: none)
    const char* refusal;  // the driver's message; null: it builds the apex cone at the base
  } cases[] = {
      {"cone without base radius", 4, 0.0, 2.0, build_frustum_brep, 21, 22, nullptr},
      {"cone without radii", 4, 0.0, 0.0, build_apex_cone_brep, 15, 16,
       "Error: cone with no base or top radius\n"},
      {"cone of negative base radius", 4, -1.0, 0.005, build_apex_cone_brep, 0, 0,
       "Error: cone with no base or top radius\n"},
      {"cylinder without radius", 3, 0.0, 0.0, build_frustum_brep, 21, 22,
       "Error: cylinder radius 0 is not positive\n"},
      {"bore as wide as the cylinder", 3, 2.0, 2.0, build_tube_brep, 0, 0,
       "Error: cylinder bore radius 2 not below its radius 2\n"},
      {"bore wider than the cylinder", 3, 3.0, 2.0, build_tube_brep, 0, 0,
       "Error: cylinder bore radius 3 not below its radius 2\n"},
      {"sphere without radius", 1, 0.0, 0.0, build_sphere_brep, 9, 10,
       "Error: sphere radius 0 is not positive\n"},
  };
  for (const degenerate_case& c : cases) {
    SCOPED_TRACE(c.name);
    const vec3 top = c.kind == 1 ? S : E;
    {
      // A cone's top radius of 0.01 or less is passed as 0, which is what the driver turns it into
      // before it calls the apex layout. The case with 0.005 depends on this.
      request r(9, c.kind, make_prot(S, top, c.r1, c.kind == 4 && c.r2 <= 0.01 ? 0.0 : c.r2));
      // The layout itself reports success and fills its slots; that the result bounds nothing
      // shows only when it is measured.
      ASSERT_EQ(c.layout(&r.s, &out), 0);
      EXPECT_FALSE(bounds_a_volume(&out));
      if (c.v0 > 0) {
        EXPECT_EQ(norm(sub(at(rec<gco::vertex>(&out, c.v0)->org), at(rec<gco::vertex>(&out, c.v1)->org))), 0.0);
      }
      free_gco_block(&out);
    }
    // Marks the end of the log before the driver runs, so the comparisons below see this driver's
    // messages and nothing from earlier cases.
    const size_t logged = log.text().size();
    request r(9, c.kind, make_prot(S, top, c.r1, c.r2));
    const int rc = c.kind == 4 ? create_proc_cone_brep(&r.s, &out)
                   : c.kind == 3 ? create_proc_cyl_brep(&r.s, &out)
                                 : create_proc_sph_brep(&r.s, &out);
    if (c.refusal) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(out.slots, nullptr);
      EXPECT_EQ(log.text().substr(logged), c.refusal);
    } else {
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(out.count, 18);
      // Slot 17 is the apex in the 18-slot layout. Its position at S shows that the cone was built
      // from the other end.
      EXPECT_EQ(norm(sub(at(rec<gco::vertex>(&out, 17)->org), S)), 0.0);
      EXPECT_TRUE(bounds_a_volume(&out));
      EXPECT_EQ(log.text().substr(logged), "");
    }
    free_gco_block(&out);
  }
  // Tiny radii that still bound something.
  struct small_case {
    int kind;
    double r1, r2;
    int count;
  } small[] = {{4, 1e-12, 2.0, 25}, {4, 1e-12, 0.005, 18}, {3, 0.0, 1e-12, 25}, {1, 0.0, 1e-12, 11}};
  // The slot count tells which layout was chosen: 25 for a frustum or cylinder, 18 for an apex
  // cone and 11 for a sphere. The cone with radii 1e-12 and 0.005 has its top collapsed and keeps
  // its tiny base.
  for (const small_case& c : small) {
    request r(9, c.kind, make_prot(S, c.kind == 1 ? S : E, c.r1, c.r2));
    const int rc = c.kind == 4 ? create_proc_cone_brep(&r.s, &out)
                   : c.kind == 3 ? create_proc_cyl_brep(&r.s, &out)
                                 : create_proc_sph_brep(&r.s, &out);
    ASSERT_EQ(rc, 0) << c.kind << " " << c.r1 << " " << c.r2;
    EXPECT_EQ(out.count, c.count);
    free_gco_block(&out);
  }
}

// The seam meridian lies in the plane through the centre spanned by (1, 1, 1) and
// (1, -1, 0), the poles on the line along (1, 1, 1).
TEST_F(PrimitivesBrep, SphereSeamIsFixed) {
  const vec3 C = {1, 2, -3};
  const double r = 2.0;
  ASSERT_EQ(sph_build(&out, C, r), 0);
  const vec3 Z = unit({1, 1, 1}), X = unit({1, -1, 0});
  EXPECT_LT(norm(sub(at(rec<gco::vertex>(&out, 9)->org), add(C, Z, -r))), 1e-12);
  EXPECT_LT(norm(sub(at(rec<gco::vertex>(&out, 10)->org), add(C, Z, r))), 1e-12);
  // Slots 7 and 8 hold the two half meridians that run between the poles.
  for (int id : {7, 8}) {
    std::vector<double> t(9), p(27);
    for (int i = 0; i < 9; ++i) t[i] = i / 8.0;
    ASSERT_EQ(eval_gco_curve(&out, id, 9, t.data(), 1, p.data()), 0);
    // The cross product is the normal of the seam plane, so a zero dot product keeps the sample in
    // that plane.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(dot(sub(at(&p[3 * i]), C), cross(Z, X)), 0.0, 1e-12);
    // p[12] starts the fifth of nine samples, at t = 0.5, where the meridian crosses the equator.
    // One half passes through +X and the other through -X.
    EXPECT_LT(norm(sub(at(&p[12]), add(C, X, id == 7 ? r : -r))), 1e-12);
  }
  double Xf[3], Yf[3], Zf[3];
  const double c0[3] = {0, 0, 0}, c1[3] = {1, 1, 1};
  ASSERT_EQ(rotation_axis_frame(c0, c1, Xf, Yf, Zf), 0);
  // Y is Z cross X: (1, 1, 1) cross (1, -1, 0) is (1, 1, -2), scaled to length 1.
  const vec3 Yexp = unit({1, 1, -2});
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(Xf[k], X[k], 1e-15);
    EXPECT_NEAR(Yf[k], Yexp[k], 1e-15);
    EXPECT_NEAR(Zf[k], Z[k], 1e-15);
  }
}

TEST_F(PrimitivesBrep, AxisFramesAreRightHanded) {
  const double A[3] = {1, 2, 3};
  // Includes each coordinate axis, where a helper vector for the frame could be parallel to the
  // direction, as well as negative and oblique directions.
  for (vec3 d : {vec3{0, 0, 2}, vec3{0, -3, 0}, vec3{5, 0, 0}, vec3{1, -2, 0.5}, vec3{-0.1, 0.2, -3}}) {
    const double B[3] = {A[0] + d[0], A[1] + d[1], A[2] + d[2]};
    double X[3], Y[3], Z[3];
    ASSERT_EQ(rotation_axis_frame(A, B, X, Y, Z), 0);
    EXPECT_LT(norm(sub(at(Z), unit(d))), 1e-15);
    EXPECT_NEAR(dot(at(X), at(Y)), 0.0, 1e-15);
    // X cross Y equal to the unit vector Z, with X square to Y, fixes the handedness and makes the
    // product of their lengths 1.
    EXPECT_LT(norm(sub(cross(at(X), at(Y)), at(Z))), 1e-15);
  }
}

TEST_F(PrimitivesBrep, BlockAndPyramidSlots) {
  ASSERT_EQ(block_build(&out, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}), 0);
  EXPECT_EQ(out.count, 45);
  EXPECT_EQ(out.slots[0].id, 0);
  EXPECT_EQ(face_senses(&out), std::vector<int>(6, 1));
  EXPECT_LT(norm(sub(at(rec<gco::vertex>(&out, 44)->org), {1, 1, 1})), 1e-15);
  free_gco_block(&out);
  ASSERT_EQ(block_build(&out, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 1, 1}), 0);
  EXPECT_EQ(face_senses(&out), std::vector<int>(6, -1));
  free_gco_block(&out);

  const std::vector<vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (double apex_z : {2.0, -2.0}) {
    pyramid_fixture px(square, false);
    const vec3 A = {0.5, 0.5, apex_z};
    ASSERT_EQ(px.build(&out, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, A), 0);
    EXPECT_EQ(out.count, 32);
    // The contour runs counterclockwise seen from above. With the apex above, the base looks down
    // and has sense -1 while the sides have 1; moving the apex below turns all five.
    EXPECT_EQ(face_senses(&out), apex_z > 0 ? (std::vector<int>{-1, 1, 1, 1, 1})
                                            : (std::vector<int>{1, -1, -1, -1, -1}));
    EXPECT_EQ(out.slots[27].header->type, GCO_VERTEX);
    EXPECT_LT(norm(sub(at(rec<gco::vertex>(&out, 27)->org), A)), 1e-15);
    // The four lateral edges meet at the apex.
    EXPECT_EQ(rec<gco::vertex>(&out, 27)->ncurves, 4);
    for (int i = 0; i < 4; ++i)
      EXPECT_LT(norm(sub(at(rec<gco::vertex>(&out, 28 + i)->org), square[i])), 1e-15);
    free_gco_block(&out);
  }
}

// A pcurve contour curve is copied with its control points re-based on the first one; the
// copy traces the same curve.
TEST_F(PrimitivesBrep, PyramidPcurveEdgesAreRebasedCopies) {
  pyramid_fixture px({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, true);
  ASSERT_EQ(px.build(&out, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}), 0);
  EXPECT_EQ(out.count, 25);
  for (int i = 0; i < 3; ++i) {
    // With three sides the curves start at slot 4 * 3 + 3 = 15, in the order of the contour.
    auto* copy = rec<gco::pcurve>(&out, 4 * 3 + 3 + i);
    auto* src = rec<gco::pcurve>(&px.fb.b, px.ids[i]);
    EXPECT_EQ(copy->points[0], 0.0);
    EXPECT_EQ(copy->points[1], 0.0);
    EXPECT_EQ(copy->points[2], 0.0);
    const double t[3] = {0.0, 0.3, 1.0};
    double a[9], b[9];
    ASSERT_EQ(eval_pcurve_points(copy, 3, t, 1, a), 0);
    ASSERT_EQ(eval_pcurve_points(src, 3, t, 1, b), 0);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(a[k], b[k], 1e-15);
    EXPECT_EQ(src->origin[0], 1.0);  // the contour is not touched
  }
}

TEST_F(PrimitivesBrep, FailuresReleaseWhatWasBuilt) {
  testlog::captured_log log;
  const vec3 X = {1, 0, 0}, Y = {0, 1, 0}, Z = {0, 0, 1};
  out.count = 77;  // left as it is on failure
  // U parallel to V fails at the first face, W parallel to V at the second.
  EXPECT_EQ(box_build(&out, {0, 0, 0}, X, X, Z, {1, 1, 1}), -1);
  EXPECT_EQ(box_build(&out, {0, 0, 0}, X, Y, Y, {1, 1, 1}), -1);
  EXPECT_EQ(block_build(&out, {0, 0, 0}, X, Y, Y, {1, 1, 1}), -1);
  // Both axis points are equal, so there is no direction to build a frame from; the radius of 2 is
  // valid and keeps the failure on the axis.
  EXPECT_EQ(cyl_build(&out, {1, 1, 1}, {1, 1, 1}, 0.0, 2.0), -1);
  EXPECT_EQ(cone_build(&out, {0, 0, 0}, {0, 0, 1}, 0.0, 0.0), -1);
  EXPECT_EQ(cyl_build(&out, {0, 0, 0}, {0, 0, 1}, 3.0, 2.0), -1);
  EXPECT_EQ(sph_build(&out, {0, 0, 0}, 0.0), -1);
  {
    facefix::fixture_block fb;
    const double pts[6] = {0, 0, 0, 1, 0, 0};
    const double centre[3] = {0, 0, 0};
    const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<int32_t> ids = {facefix::add_entity(&fb.b, GCO_STRING, 'g', create_string({{302, 2, pts}})),
                                facefix::add_entity(&fb.b, GCO_CONIC, 'g', create_conic(200, centre, 1.0, 0.0, kPi, orient)),
                                999};
    gco::feature_info* fi = create_feature_info(0);
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, apex[3] = {0, 0, 1};
    request r(1, 9, create_prmd(2600, fi, 3, ids.data(), apex, frame));
    free_feature_info(&fi);
    EXPECT_EQ(pyramid_to_brep(&r.s, &fb.b, &out), -1);
  }
  EXPECT_EQ(out.count, 77);
  EXPECT_EQ(out.slots, nullptr);
  // The slot array is null, so the count must be 0 again before TearDown frees the block.
  out.count = 0;
  const std::string text = log.text();
  EXPECT_NE(text.find("  Degenerate plane defined\n"), std::string::npos) << text;
  EXPECT_NE(text.find("rotation axis calculation failure\n"), std::string::npos);
  EXPECT_NE(text.find("Unsupported curve type 2 for pyramid\n"), std::string::npos);
  EXPECT_NE(text.find("Error: cone with no base or top radius\n"), std::string::npos);
  EXPECT_NE(text.find("Error: cylinder bore radius 3 not below its radius 2\n"), std::string::npos);
}

}  // namespace
