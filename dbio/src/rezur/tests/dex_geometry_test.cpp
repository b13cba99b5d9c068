// Parametric geometry from the Data Exchange heap: every record is sampled and checked
// against the closed form of the curve or surface its data describes, in both byte orders.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/dex/dex_file.h"
#include "dbio/src/rezur/dex/dex_geometry.h"
#include "dbio/src/rezur/read/rezur_entry_readers.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/generator.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "testsupport/rezur/dex_fixture.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

namespace {

namespace dx = dex_fixture;
namespace fx = rezur_fixture;

// Tests fill a dx::content with entities and arrays, load() turns it into an image owned by the
// fixture, and entity(id) gives the handle that a reader turns into a gco record. The test
// evaluates that record, compares it with formulas or numbers written out here, and frees it. Run
// state, options, log and rezur_unit_real are global, so SetUp resets them, and a test that needs
// scaling sets the unit real before it reads. Refused input is checked by return code, by null
// results and by the text left in the log. The last test goes through a part folder on disk and
// the entry readers instead.
constexpr double kTol = 1e-9;

// Words and heap address keep their defaults here; a test that links entities or moves their data
// sets those members afterwards.
dx::entity make(int32_t id, int32_t type, dx::data d) {
  dx::entity e;
  e.id = id;
  e.type = type;
  e.d = std::move(d);
  return e;
}

// A point is three 8-byte reals, 24 bytes, so the second end point starts at byte 24.
dx::data line_data(const std::vector<double>& a, const std::vector<double>& b) {
  dx::data d;
  d.reals(0, a).reals(24, b);
  return d;
}

// A conic's three homogeneous points and form code.
dx::data conic_data(const std::vector<double>& p0, const std::vector<double>& p1, const std::vector<double>& p2,
                    int form) {
  // Homogeneous points take four reals, 32 bytes each, which puts the 16-bit form code at byte 96,
  // right behind the third point.
  dx::data d;
  d.reals(0, p0).reals(32, p1).reals(64, p2).int16(96, form);
  return d;
}

// Points of a curve record at normalised parameters, through a generator.
std::vector<double> sample(int curve_type, void* curve, const std::vector<double>& t) {
  // The generator is handed the address of the local curve pointer and is freed before returning,
  // while the curve itself stays with the caller, who frees it later.
  gco::generator* g = create_generator(1200, curve_type, &curve);
  std::vector<double> out(3 * t.size());
  const int rc = g ? eval_generator_curve(g, static_cast<int>(t.size()), t.data(), 1, out.data()) : -1;
  if (g) free_generator(&g);
  // A failed generator or evaluation gives an empty vector, so callers assert the size before they
  // index the result.
  return rc == 0 ? out : std::vector<double>{};
}

// Gives n + 1 parameters with both ends included: ts(8) has 9 of them, hence the 27 coordinates
// expected from sample().
std::vector<double> ts(int n) {
  std::vector<double> t;
  for (int k = 0; k <= n; ++k) t.push_back(static_cast<double>(k) / n);
  return t;
}

class DexGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_rezur_record_layer();
    progress_log.name = dir_.file("log.txt");
    ASSERT_EQ(open_progress_file(), 0);
    // With 1.0 lengths come through unscaled, which is what tests that never set the unit real
    // rely on.
    rezur_unit_real = 1.0;
  }
  // Runs after a failed assertion too, so the image and the part are released here rather than at
  // the end of the tests.
  void TearDown() override {
    delete fd_;
    close_part();
    reset_rezur_record_layer();
    reset_progress_log();
  }
  std::string log() {
    // The file is read back by name while the log still has it open; without the flush, messages
    // still in the stream buffer would be missing.
    std::fflush(progress_log.file);
    return testsupport::read_file(dir_.file("log.txt"));
  }
  // Loads the content in the byte order; entity(id) then gives its parametric entity.
  void load(const dx::content& c, int native) {
    // The previous image goes away here, so an entity taken before a reload would point at freed
    // memory. Tests call entity() again after each load().
    delete fd_;
    const std::vector<unsigned char> b = dx::build_fd(c, native);
    fd_ = load_fd_image(nullptr, "_fd", b.data(), b.size());
    ASSERT_NE(fd_, nullptr);
  }
  parametric_entity entity(int32_t id, int* index = nullptr) {
    parametric_entity e;
    // Readers of swept surfaces also need the place of the entity in the table, because their
    // generators are named by entity words and not by the heap data. The optional index hands that
    // place out.
    const int i = fd_find_entity(*fd_, id);
    e.type = fd_entity_word(*fd_, i, 1);
    e.file = fd_;
    // Word 15 counts heap addresses from 248, so an address of 248 becomes offset 0, the first
    // heap byte.
    e.data = fd_entity_word(*fd_, i, 15) - 248;
    if (index) *index = i;
    return e;
  }
  // The descriptor must be closed while the part still exists, since its number is stored there.
  // The early return lets tests call this before the first part is opened.
  void close_part() {
    if (!part_) return;
    if (part_->fd >= 0) close(part_->fd);
    free_rezur_part(&part_);
  }
  testsupport::scratch_dir dir_;
  // Owned by the fixture; the entities handed out by entity() only borrow it.
  fd_file* fd_ = nullptr;
  rezur_part* part_ = nullptr;
};

// ---- points, lines, planes --------------------------------------------------------------------

TEST_F(DexGeometry, LengthsAreDividedByTheUnitRealInBothByteOrders) {
  dx::content c;
  // The plane of entity 3 is laid out as origin, U axis and V axis, 24 bytes apart. All lengths
  // are multiples of 2.54 so that the expected results are round numbers: 25.4 / 2.54 = 10 and
  // -5.08 / 2.54 = -2.
  c.entities = {make(1, 11, dx::data().reals(0, {25.4, 0, -5.08})),
                make(2, 20, line_data({2.54, 0, 0}, {2.54, 7.62, 0})),
                make(3, 26, dx::data().reals(0, {0, 0, 2.54}).reals(24, {5.08, 0, 0}).reals(48, {0, 2.54, 0}))};
  rezur_unit_real = 2.54;
  for (int native = 0; native < 2; ++native) {
    SCOPED_TRACE(native);
    load(c, native);
    gco::point* p = nullptr;
    ASSERT_EQ(rd_point_fd_4x(entity(1), &p), 0);
    EXPECT_NEAR(p->x, 10.0, kTol);
    EXPECT_NEAR(p->z, -2.0, kTol);
    free_point(&p);

    gco::string* s = nullptr;
    ASSERT_EQ(rd_line_fd_4x(entity(2), &s), 0);
    ASSERT_EQ(s->nsections, 1);
    ASSERT_EQ(s->sections[0].npoints, 2);
    // Coordinates are packed x y z, so index 4 is the y of the second point: 7.62 / 2.54 = 3.
    EXPECT_NEAR(s->sections[0].points[4], 3.0, kTol);
    std::vector<double> pts = sample(GCO_STRING, s, {0.0, 0.5, 1.0});
    free_string(&s);
    // The same entity is read a second time as a parametric curve; both records must trace the
    // same segment.
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(rd_line_curve_fd_4x(entity(2), &pc), 0);
    EXPECT_EQ(pc->degree, 1);
    EXPECT_EQ(pc->planar, 1);
    std::vector<double> cpts = sample(GCO_PCURVE, pc, {0.0, 0.5, 1.0});
    free_pcurve(&pc);
    ASSERT_EQ(cpts.size(), 9u);
    ASSERT_EQ(pts.size(), 9u);
    // x stays at 2.54 / 2.54 = 1 and y runs linearly from 0 to 3, so t = 0.5 must give y = 1.5 in
    // both records.
    for (int k = 0; k < 3; ++k) {
      const double t = 0.5 * k;
      EXPECT_NEAR(cpts[3 * k], 1.0, kTol);
      EXPECT_NEAR(cpts[3 * k + 1], 3.0 * t, kTol);
      EXPECT_NEAR(pts[3 * k + 1], 3.0 * t, kTol);
    }

    gco::plane* pl = nullptr;
    ASSERT_EQ(rd_plane_fd_4x(entity(3), &pl), 0);
    // U cross V points along +z and the scaled origin has z = 1, so the plane equation is z - 1 =
    // 0, with c = 1 and d = -1.
    EXPECT_NEAR(pl->c, 1.0, kTol);
    EXPECT_NEAR(pl->d, -1.0, kTol);
    // The axes stay as read: U is 2 long after scaling.
    EXPECT_NEAR(pl->uvec[0], 2.0, kTol);
    // Parameters multiply the axes as they are, without normalising: origin (0, 0, 1) plus 1 times
    // (2, 0, 0) plus 3 times (0, 1, 0) gives (2, 3, 1).
    const double uv[2] = {1.0, 3.0};
    double at[3];
    ASSERT_EQ(eval_plane_points(pl, 1, uv, at), 0);
    EXPECT_NEAR(at[0], 2.0, kTol);
    EXPECT_NEAR(at[1], 3.0, kTol);
    EXPECT_NEAR(at[2], 1.0, kTol);
    free_plane(&pl);
  }
}

// ---- circles and conics ---------------------------------------------------------------------

TEST_F(DexGeometry, CirclesLieOnTheirClosedForm) {
  // The stored point p lies at angle zero, not at the start angle, so the centre is p minus r
  // along the unit a. In the second case y is 9 - 5 = 4, although the arc starts at -1.
  struct circle {
    std::vector<double> p, a, b;
    double r, start, end;
    std::vector<double> centre, x, y;  // expected centre and unit axes
  };
  const circle cases[] = {
      {{10, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0, M_PI / 2, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      // A tilted plane and vectors that are not unit length.
      {{3, 9, 6}, {0, 2, 0}, {0, 0, 3}, 5, -1, 2, {3, 4, 6}, {0, 1, 0}, {0, 0, 1}},
  };
  for (int native = 0; native < 2; ++native)
    for (const circle& k : cases) {
      dx::content c;
      dx::data d;
      // Three vectors fill bytes 0 to 71, followed by radius, start angle and end angle as reals
      // at 72, 80 and 88.
      d.reals(0, k.p).reals(24, k.a).reals(48, k.b).real(72, k.r).real(80, k.start).real(88, k.end);
      c.entities = {make(5, 21, d)};
      load(c, native);
      gco::conic* arc = nullptr;
      ASSERT_EQ(rd_circle_fd_4x(entity(5), &arc), 0);
      // An exact comparison holds because the unit real is 1.0 here and dividing by it changes
      // nothing.
      EXPECT_EQ(arc->hmajor, k.r);
      const std::vector<double> pts = sample(GCO_CONIC, arc, ts(8));
      free_conic(&arc);
      gco::pcurve* pc = nullptr;
      ASSERT_EQ(rd_circle_curve_fd_4x(entity(5), &pc), 0);
      const std::vector<double> cpts = sample(GCO_PCURVE, pc, ts(8));
      free_pcurve(&pc);
      ASSERT_EQ(pts.size(), 27u);
      ASSERT_EQ(cpts.size(), 27u);
      for (int i = 0; i <= 8; ++i) {
        // The conic record runs evenly in angle, so its samples can be compared point by point: in
        // the first case i = 4 means an angle of pi / 4.
        const double a = k.start + (k.end - k.start) * i / 8.0;
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(pts[3 * i + j], k.centre[j] + k.r * (std::cos(a) * k.x[j] + std::sin(a) * k.y[j]), 1e-9);
        // The rational form keeps the circle, not the angle parameter.
        double d[3], along_x = 0, along_y = 0, len = 0;
        // The curve record is judged by shape instead. If the distance from the centre is r and
        // the part of it along the two axes is also r, nothing is left over at right angles to
        // their plane.
        for (int j = 0; j < 3; ++j) {
          d[j] = cpts[3 * i + j] - k.centre[j];
          along_x += d[j] * k.x[j];
          along_y += d[j] * k.y[j];
          len += d[j] * d[j];
        }
        EXPECT_NEAR(std::sqrt(len), k.r, 1e-9);
        EXPECT_NEAR(std::hypot(along_x, along_y), k.r, 1e-9);  // in the plane of the axes
      }
    }
}

// Rational quadratic Bezier of Euclidean points with weights, at t.
void rational_bezier(const double p[3][3], const double w[3], double t, double out[3]) {
  // Bernstein weights of degree 2. With weights 1, 0.5, 1 and t = 0.5 the terms are 0.25 each and
  // the divisor is 0.75, so the points used below give (2/3, 2/3, 0).
  const double b[3] = {(1 - t) * (1 - t), 2 * t * (1 - t), t * t};
  double den = 0;
  for (int i = 0; i < 3; ++i) den += b[i] * w[i];
  for (int j = 0; j < 3; ++j) {
    out[j] = 0;
    for (int i = 0; i < 3; ++i) out[j] += b[i] * w[i] * p[i][j];
    out[j] /= den;
  }
}

// Five entities take the readers through their separate branches: an ellipse, a weighted curve, a
// form that the conic copy refuses, weights close enough to 1 to be dropped, and a middle point at
// infinity.
TEST_F(DexGeometry, ConicFormsBecomeHalfEllipsesOrRationalQuadratics) {
  for (int native = 0; native < 2; ++native) {
    SCOPED_TRACE(native);
    dx::content c;
    // Points are homogeneous, with coordinates already multiplied by the weight. In entity 2 the
    // middle point (1, 1, 0) with weight 0.5 becomes 1 / 2 / 0.5 = 1 in x and y once the unit real
    // is applied as well.
    c.entities = {make(1, 22, conic_data({8, 0, 0, 1}, {0, 4, 0, 0}, {-8, 0, 0, 1}, 2)),
                  make(2, 22, conic_data({2, 0, 0, 1}, {1, 1, 0, 0.5}, {0, 2, 0, 1}, 2)),
                  make(3, 22, conic_data({0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, 3)),
                  make(4, 22, conic_data({0, 0, 0, 1.00005}, {1, 1, 0, 1}, {2, 0, 0, 0.99995}, 5)),
                  make(5, 22, conic_data({2, 0, 0, 1}, {0, 2, 0, 0}, {-2, 0, 0, 1}, 1))};
    rezur_unit_real = 2.0;
    load(c, native);

    // Form 2 with h1 = 0: the half ellipse of half-axes 2 and 1 (after the unit real).
    gco::conic* e = nullptr;
    ASSERT_EQ(copy_fdconic_conic(entity(1), &e), 0);
    EXPECT_EQ(e->type, 'e');
    // The end point at x = 8 and the middle vector with y = 4 are divided by the unit real 2,
    // giving half-axes 4 and 2.
    EXPECT_NEAR(e->hmajor, 4.0, kTol);
    EXPECT_NEAR(e->hminor, 2.0, kTol);
    EXPECT_NEAR(e->end_angle, M_PI, kTol);
    std::vector<double> pts = sample(GCO_CONIC, e, ts(6));
    free_conic(&e);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(rd_conic_curve_fd_4x(entity(1), &pc), 0);
    std::vector<double> cpts = sample(GCO_PCURVE, pc, ts(6));
    free_pcurve(&pc);
    ASSERT_EQ(pts.size(), 21u);
    ASSERT_EQ(cpts.size(), 21u);
    // Both records must satisfy the same ellipse equation and stay on the side where y is not
    // negative; a curve bulging through the other half would pass the equation but fail the second
    // check.
    for (const std::vector<double>* v : {&pts, &cpts})
      for (int i = 0; i <= 6; ++i) {
        const double x = (*v)[3 * i], y = (*v)[3 * i + 1];
        EXPECT_NEAR(x * x / 16 + y * y / 4, 1.0, 1e-9);
        EXPECT_GE(y, -1e-9);
      }
    // The shape alone does not fix the direction. The first and last x values, at indices 0 and 3
    // * 6 = 18, show that the arc runs from +4 to -4.
    EXPECT_NEAR(pts[0], 4.0, kTol);
    EXPECT_NEAR(pts[18], -4.0, kTol);

    // h1 = 0.5: no conic, but a rational quadratic through the weighted points.
    gco::conic* none = nullptr;
    // A refused copy must leave the caller's pointer null, which lets the same variable serve for
    // entity 3 below.
    EXPECT_EQ(copy_fdconic_conic(entity(2), &none), -1);
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(rd_conic_curve_fd_4x(entity(2), &pc), 0);
    EXPECT_EQ(pc->rational, 1);
    EXPECT_EQ(pc->iges_type, 2);
    cpts = sample(GCO_PCURVE, pc, ts(4));
    free_pcurve(&pc);
    const double p[3][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};  // x y z / unit / weight
    const double w[3] = {1, 0.5, 1};
    for (int i = 0; i <= 4; ++i) {
      double want[3];
      rational_bezier(p, w, i / 4.0, want);
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(cpts[3 * i + j], want[j], 1e-9);
    }

    // Form 3 is no ellipse.
    EXPECT_EQ(copy_fdconic_conic(entity(3), &none), -1);
    // Weights within 1e-4 of 1: not rational.
    ASSERT_EQ(rd_conic_curve_fd_4x(entity(4), &pc), 0);
    // Both end weights are off by 0.00005, half of the 0.0001 allowed, so the curve becomes a
    // plain quadratic with its three points.
    EXPECT_EQ(pc->rational, 0);
    EXPECT_EQ(pc->npoints, 3);
    free_pcurve(&pc);

    // A middle point at infinity: two spans of the unit semicircle.
    ASSERT_EQ(rd_conic_curve_fd_4x(entity(5), &pc), 0);
    // A pole with weight zero has no finite position, so the arc is split. Four poles at degree 2
    // make 4 - 2 = 2 spans.
    EXPECT_EQ(pc->npoints, 4);
    cpts = sample(GCO_PCURVE, pc, ts(10));
    free_pcurve(&pc);
    ASSERT_EQ(cpts.size(), 33u);
    for (int i = 0; i <= 10; ++i) {
      EXPECT_NEAR(std::hypot(cpts[3 * i], cpts[3 * i + 1]), 1.0, 1e-9);
      EXPECT_GE(cpts[3 * i + 1], -1e-9);
    }
  }
  // The log gathers the messages of both byte orders, so it is read once after the loop.
  const std::string text = log();
  EXPECT_NE(text.find("Error, copy_fdconic_conic non zero p1.h\n"), std::string::npos);
  EXPECT_NE(text.find("hybrid conic -> non-ellipse conic NOT IMPLEMENTED\n"), std::string::npos);
}

// ---- B-splines ------------------------------------------------------------------------------

TEST_F(DexGeometry, BsplineKnotsArePaddedToAClampedVector) {
  // Degree 3, 5 poles, stored knots 0 0.5 1, pad 0: the pad becomes 2. Poles at the Greville
  // points of the clamped vector give x(t) = t and z(t) = 2t + 1 exactly.
  const double greville[5] = {0, 1.0 / 6, 0.5, 5.0 / 6, 1};
  std::vector<double> poles;
  // The poles are multiplied by 2.54 to cancel the unit real. Their parameters are averages of
  // three neighbouring knots, for example (0 + 0 + 0.5) / 3 = 1/6, which is why x reproduces t.
  for (double g : greville) poles.insert(poles.end(), {2.54 * g, 0, 2.54 * (2 * g + 1), 1});
  auto spline = [](int32_t id, int32_t poles_id, int32_t knots_id, int degree, int rational, int pad) {
    // Bytes 0 and 4 hold the ids of the pole and knot arrays. A knot id of 0 means no knots are
    // stored, while pole id 99 names an array that does not exist.
    dx::data d;
    d.int32(0, poles_id).int32(4, knots_id).int16(8, degree).int16(10, rational).int16(14, pad);
    return make(id, 23, d);
  };
  dx::content c;
  c.entities = {spline(1, 10, 11, 3, 0, 0), spline(2, 10, 0, 3, 0, 0), spline(3, 99, 0, 3, 0, 0),
                spline(4, 12, 0, 1, 0, 0), spline(5, 10, 13, 3, 0, 0), spline(6, 14, 0, 1, 1, 0)};
  c.arrays = {{10, -1, 4, poles}, {11, -1, 1, {0, 0.5, 1}}, {12, -1, 4, {1, 2, 3, 1}}, {13, -1, 1, {0, 1}},
              {14, -1, 4, {2, 0, 0, 2, 0, 3, 0, 0}}};
  rezur_unit_real = 2.54;
  for (int native = 0; native < 2; ++native) {
    SCOPED_TRACE(native);
    load(c, native);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(rd_bspline_fd_4x(entity(1), &pc), 0);
    ASSERT_EQ(pc->npoints, 5);
    // Five poles at degree 3 use 5 + 3 - 1 = 7 knots in this record. Two extra copies at each end
    // turn the three stored values into seven; they are parameters, so the unit real leaves them
    // alone.
    const std::vector<double> knots(pc->knots, pc->knots + 7);
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
    const std::vector<double> pts = sample(GCO_PCURVE, pc, ts(10));
    free_pcurve(&pc);
    ASSERT_EQ(pts.size(), 33u);
    for (int i = 0; i <= 10; ++i) {
      EXPECT_NEAR(pts[3 * i], i / 10.0, 1e-9);
      EXPECT_NEAR(pts[3 * i + 2], 2 * i / 10.0 + 1, 1e-9);
    }
    // No knots: uniform (mode 700).
    ASSERT_EQ(rd_bspline_fd_4x(entity(2), &pc), 0);
    EXPECT_EQ(pc->kind, 's');
    free_pcurve(&pc);
    // A zero weight is refused; weights otherwise divide the poles.
    ASSERT_EQ(rd_bspline_fd_4x(entity(6), &pc), -1);
    // For entity 5 the two stored knots grow to 2 + 4 = 6 after padding, one short of the 7 that
    // five poles need.
    for (int id : {3, 4, 5}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(rd_bspline_fd_4x(entity(id), &pc), -1);  // no poles, one pole, knots too few
    }
  }
  EXPECT_NE(log().find("insufficient bspline data found in _fd \n"), std::string::npos);
}

TEST_F(DexGeometry, BsplineSurfacePolesAreTakenByColumnsAndCounted) {
  // 2 poles in u by 3 in v, degree 1 both ways, stored column by column: z = x y is
  // bilinear, so the surface is exactly (u, v, u v) over u in [0, 1], v in [0, 2].
  std::vector<double> poles;
  // The v index runs fastest, so pole (i, j) sits at 3 * i + j. Swapping the loops would transpose
  // the net. Coordinates are doubled to cancel the unit real of 2: i = 1, j = 2 stores (2, 4, 4)
  // and must read as (1, 2, 2).
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) poles.insert(poles.end(), {2.0 * i, 2.0 * j, 2.0 * i * j, 1});
  auto surface = [](int32_t id, int32_t poles_id, int32_t uk, int32_t vk, int du, int dv, int c, int r, int upad) {
    // Ids of the poles, u knots and v knots come first, then 16-bit fields with the degrees at 14
    // and 16 and the column and row counts at 26 and 28.
    dx::data d;
    d.int32(0, poles_id).int32(4, uk).int32(8, vk).int16(12, 0).int16(14, du).int16(16, dv);
    d.int16(22, upad).int16(24, 0).int16(26, c).int16(28, r);
    return make(id, 30, d);
  };
  dx::content c;
  c.entities = {surface(1, 10, 0, 0, 1, 1, 2, 3, 0), surface(2, 10, 0, 0, 1, 1, 3, 4, 0),
                surface(3, 10, 11, 12, 1, 1, 2, 3, 0), surface(4, 10, 99, 0, 1, 1, 2, 3, 0)};
  c.arrays = {{10, -1, 4, poles}, {11, -1, 1, {0, 1}}, {12, -1, 1, {0, 1, 2}}};
  // 11 elements for 3 x 4.
  dx::content wrong = c;
  // The count and the values must agree, four reals per pole: 11 * 4 = 44. A net of 3 by 4 needs
  // 12 poles, so this one is one short.
  wrong.arrays[0].count = 11;
  wrong.arrays[0].values.resize(44);
  rezur_unit_real = 2.0;
  for (int native = 0; native < 2; ++native) {
    SCOPED_TRACE(native);
    load(c, native);
    // Surface 1 has no knots and surface 3 stores 0 1 and 0 1 2. Both must give the same result,
    // so the uniform default has to match those stored vectors.
    for (int id : {1, 3}) {
      gco::psurface* s = nullptr;
      ASSERT_EQ(rd_bsurface_fd_4x(entity(id), &s), 0);
      EXPECT_EQ(s->ncols, 2);
      EXPECT_EQ(s->nrows, 3);
      std::vector<double> uv;
      for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.7, 1.5, 2.0}) uv.insert(uv.end(), {u, v});
      // The evaluator writes nine doubles per point, the position first and derivatives behind it.
      // The 12 parameter pairs therefore need 108 doubles, and the checks use the first three of
      // each nine.
      std::vector<double> out(9 * uv.size() / 2);
      ASSERT_EQ(eval_psurface_points_derivs(s, static_cast<int>(uv.size() / 2), uv.data(), out.data()), 0);
      for (size_t k = 0; k < uv.size() / 2; ++k) {
        const double u = uv[2 * k], v = uv[2 * k + 1];
        EXPECT_NEAR(out[9 * k], u, 1e-9);
        EXPECT_NEAR(out[9 * k + 1], v, 1e-9);
        EXPECT_NEAR(out[9 * k + 2], u * v, 1e-9);
      }
      free_psurface(&s);
    }
    gco::psurface* s = nullptr;
    EXPECT_EQ(rd_bsurface_fd_4x(entity(2), &s), -1);  // 6 poles for 3 x 4
    EXPECT_EQ(rd_bsurface_fd_4x(entity(4), &s), -1);  // u knots not found
    // This replaces the image for the rest of the pass; the next pass loads the good content
    // again.
    load(wrong, native);
    EXPECT_EQ(rd_bsurface_fd_4x(entity(2), &s), -1);
    EXPECT_EQ(s, nullptr);
  }
  const std::string text = log();
  // The two counts in the messages tell the cases apart: 11 comes from the altered array and 6
  // from the intact one, read with the same 3 by 4 entity.
  EXPECT_NE(text.find("fd bsurf control point count wrong 3 x 4 != 11\n"), std::string::npos);
  EXPECT_NE(text.find("fd bsurf control point count wrong 3 x 4 != 6\n"), std::string::npos);
  EXPECT_NE(text.find("insufficient bsurf data found in _fd \n"), std::string::npos);
}

// ---- swept surfaces ------------------------------------------------------------------------

TEST_F(DexGeometry, SweptSurfacesTakeTheirGeneratorsFromTheEntityTable) {
  // Word 28 of a swept surface holds the id of its generator. A ruled surface needs two, and finds
  // the second through word 20 of the first: 3 leads to 12, and 12 leads to 13.
  dx::content c;
  dx::entity srev = make(1, 27, dx::data().reals(0, {0, 0, 2.54}).reals(24, {0, 0, 1}));
  srev.words[28] = 10;
  dx::entity tcyl = make(2, 28, dx::data().reals(0, {0, 0, 3}).real(24, 2));
  tcyl.words[28] = 11;
  dx::entity rsurf = make(3, 29, dx::data().int32(0, -1));
  rsurf.words[28] = 12;
  dx::entity lonely = make(4, 29, dx::data().int32(0, 0));
  lonely.words[28] = 14;  // its first generator names no second one
  // Generator 77 is not in the table, so the lookup itself has to fail.
  dx::entity lost = make(5, 27, dx::data().reals(0, {0, 0, 0}).reals(24, {0, 0, 1}));
  lost.words[28] = 77;
  // Here the generator exists but is a point, type 11, which cannot be swept; this produces the
  // type number in the message checked at the end.
  dx::entity odd = make(6, 28, dx::data().reals(0, {0, 0, 1}).real(24, 1));
  odd.words[28] = 15;
  dx::entity g1 = make(12, 20, line_data({0, 0, 0}, {2.54, 0, 0}));
  g1.words[20] = 13;
  dx::data circle;
  // The point at angle zero is one radius from the origin along x, so the circle is centred on the
  // origin, with radius 2.54 / 2.54 = 1.
  circle.reals(0, {2.54, 0, 0}).reals(24, {1, 0, 0}).reals(48, {0, 1, 0}).real(72, 2.54).real(80, 0).real(88, 2 * M_PI);
  c.entities = {srev, tcyl, rsurf, lonely, lost, odd,
                make(10, 20, line_data({5.08, 0, 0}, {5.08, 0, 12.7})),
                make(11, 21, circle),
                g1,
                make(13, 20, line_data({0, 2.54, 0}, {2.54, 2.54, 2.54})),
                make(14, 20, line_data({0, 0, 0}, {1, 1, 1})),
                make(15, 11, dx::data().reals(0, {0, 0, 0}))};
  rezur_unit_real = 2.54;
  for (int native = 0; native < 2; ++native) {
    SCOPED_TRACE(native);
    load(c, native);
    int index = 0;
    // A full turn of the line x = 2 about the z axis: the cylinder of radius 2.
    gco::srevolution* s = nullptr;
    parametric_entity e = entity(1, &index);
    ASSERT_EQ(rd_srev_fd_4x(e, index, &s), 0);
    EXPECT_EQ(s->start_angle, 0.0);
    EXPECT_EQ(s->end_angle, 6.283185307179586);
    // The axis is a two-point string. Its origin is scaled to z = 1, but the direction is added
    // unscaled, which puts the second point at z = 2.
    EXPECT_NEAR(s->axis->sections[0].points[2], 1.0, kTol);
    EXPECT_NEAR(s->axis->sections[0].points[5], 2.0, kTol);
    const double suv[6] = {0.0, 0.0, 0.5, M_PI / 2, 1.0, 4.0};
    double sp[9];
    ASSERT_EQ(eval_srev_points(s, 3, suv, sp), 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(std::hypot(sp[3 * k], sp[3 * k + 1]), 2.0, 1e-9);
      // atan2 answers between -pi and pi, so the angle 4.0 is folded to 4 - 2 pi, about -2.283,
      // before comparing.
      EXPECT_NEAR(std::atan2(sp[3 * k + 1], sp[3 * k]), std::remainder(suv[2 * k + 1], 2 * M_PI), 1e-9);
    }
    free_srevolution(&s);

    // The unit circle about the origin swept along (0, 0, 3) over 0..2 (both unscaled).
    gco::tcylinder* t = nullptr;
    e = entity(2, &index);
    ASSERT_EQ(rd_tcyl_fd_4x(e, index, &t), 0);
    EXPECT_EQ(t->low_bound, 0.0);
    EXPECT_EQ(t->high_bound, 2.0);
    const double tuv[4] = {0.0, 2.0, 1.0, 1.0};
    double tp[6];
    ASSERT_EQ(eval_tcyl_points(t, 2, tuv, tp), 0);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(std::hypot(tp[3 * k], tp[3 * k + 1]), 1.0, 1e-9);
      // The sweep vector of length 3 is spread over the parameter range 0 to 2, so one unit of v
      // raises z by 1.5 and v = 2 reaches 3.
      EXPECT_NEAR(tp[3 * k + 2], 1.5 * tuv[2 * k + 1], 1e-9);
    }
    free_tcylinder(&t);

    // Ruled between two lines; the leading -1 gives direction flag 1.
    gco::rsurface* r = nullptr;
    e = entity(3, &index);
    ASSERT_EQ(rd_rsurf_fd_4x(e, index, &r), 0);
    EXPECT_EQ(r->jdir, 1);
    // The corners alternate between the lines: start of the first, start of the second, end of the
    // first, end of the second.
    const std::vector<double> corners(r->corners->sections[0].points, r->corners->sections[0].points + 12);
    EXPECT_EQ(corners, (std::vector<double>{0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1}));
    free_rsurface(&r);

    e = entity(4, &index);
    EXPECT_EQ(rd_rsurf_fd_4x(e, index, &r), -1);
    e = entity(5, &index);
    EXPECT_EQ(rd_srev_fd_4x(e, index, &s), -1);
    e = entity(6, &index);
    EXPECT_EQ(rd_tcyl_fd_4x(e, index, &t), -1);
  }
  const std::string text = log();
  EXPECT_NE(text.find("Error identifying srev generator entity\n"), std::string::npos);
  EXPECT_NE(text.find("Hybrid Tcylinder generator type 11 NOT IMPLEMENTED\n"), std::string::npos);
  // The ruled surface lacking its second generator fails without leaving any text with this
  // fragment in the log.
  EXPECT_EQ(text.find("rsur"), std::string::npos);
}

TEST_F(DexGeometry, DataPastTheHeapFailsEveryReader) {
  // Each entity's data address is the last heap byte: nothing of its layout is there.
  dx::content c;
  // The type doubles as the id, so entity(21) below is the circle.
  for (int type : {11, 20, 21, 22, 23, 26, 27, 28, 29, 30}) c.entities.push_back(make(type, type, dx::data()));
  load(c, 1);
  // The heap size is known only after a first load, so the content is built once to measure it and
  // again with the moved addresses. Taking off 248 in entity() leaves an offset of size - 1.
  for (auto& e : c.entities) e.heap_address = 248 + static_cast<int32_t>(fd_->heap.size()) - 1;
  load(c, 1);
  gco::point* pt = nullptr;
  gco::conic* k = nullptr;
  gco::string* s = nullptr;
  gco::pcurve* pc = nullptr;
  gco::psurface* ps = nullptr;
  gco::plane* pl = nullptr;
  gco::tcylinder* t = nullptr;
  gco::srevolution* sr = nullptr;
  gco::rsurface* r = nullptr;
  int i = 0;
  EXPECT_EQ(rd_point_fd_4x(entity(11), &pt), -1);
  EXPECT_EQ(rd_line_fd_4x(entity(20), &s), -1);
  EXPECT_EQ(rd_circle_fd_4x(entity(21), &k), -1);
  EXPECT_EQ(rd_conic_curve_fd_4x(entity(22), &pc), -1);
  EXPECT_EQ(rd_bspline_fd_4x(entity(23), &pc), -1);
  EXPECT_EQ(rd_plane_fd_4x(entity(26), &pl), -1);
  EXPECT_EQ(rd_srev_fd_4x(entity(27, &i), i, &sr), -1);
  EXPECT_EQ(rd_tcyl_fd_4x(entity(28, &i), i, &t), -1);
  EXPECT_EQ(rd_rsurf_fd_4x(entity(29, &i), i, &r), -1);
  EXPECT_EQ(rd_bsurface_fd_4x(entity(30), &ps), -1);
  // A reader that fails must not leave a partly built record behind, or the caller would have to
  // free it after an error.
  EXPECT_TRUE(!pt && !k && !s && !pc && !ps && !pl && !t && !sr && !r);
}

// ---- through the entry readers --------------------------------------------------------------

TEST_F(DexGeometry, EntryReadersTakeParametricEntitiesFromTheOpenPart) {
  dx::content c;
  c.entities = {make(101, 11, dx::data().reals(0, {25.4, 0, 0})),
                make(102, 20, line_data({0, 0, 0}, {0, 25.4, 0})),
                make(103, 24, line_data({0, 0, 0}, {0, 25.4, 0}))};
  for (int precision = 1; precision <= 2; ++precision)
    for (int native = 0; native < 2; ++native) {
      SCOPED_TRACE(precision * 10 + native);
      close_part();
      fx::part p;
      p.precision = precision;
      // The scale comes from the part here: this test never sets rezur_unit_real, and 25.4 must
      // still read as 10.
      p.unit_real = 2.54;
      p.dex_section = 1;
      p.model.push_back(fx::part_header());
      for (int k = 0; k < 3; ++k) {
        fx::entity e;
        // The header takes entry 1, so these become entries 2, 3 and 4: a point, a line and a
        // polygon.
        e.type = k == 0 ? 2 : k == 1 ? 3 : 24;
        e.flag_word = 1 << 12;
        p.model.push_back(e);
      }
      fx::layout where;
      std::vector<unsigned char> pd = fx::build_pd(p, &where);
      dx::section sec;
      // Ids are listed by entry number, with -1 for entries 0 and 1, so entry 2 leads to entity
      // 101.
      sec.ids = {-1, -1, 101, 102, 103};
      // The section is placed with the layout that build_pd() filled in, so it can be attached
      // only after that call and must be in place before the folder is written.
      dx::attach_section(pd, where, precision, dx::build_section(sec));
      const std::string folder = dir_.file("part" + std::to_string(precision * 10 + native));
      fx::write_part_folder(folder, pd);
      dx::write_fd(folder, dx::build_fd(c, native));
      ASSERT_EQ(open_rezur_part(folder.c_str(), &part_), 0);
      // The entry readers take an entry number and no part, so the part has to be made current
      // first.
      set_current_rezur_part(part_);

      gco::point* pt = nullptr;
      ASSERT_EQ(RD_point_4x(2, &pt), 0);
      EXPECT_NEAR(pt->x, 10.0, 1e-9);
      free_point(&pt);
      gco::pcurve* pc = nullptr;
      ASSERT_EQ(RD_pcurve_4x(3, &pc), 0);
      // Poles are stored relative to the origin, four values each, so index 4 is the x of the
      // second pole and index 5 its y.
      EXPECT_NEAR(pc->origin[0] + pc->points[4], 0.0, 1e-9);
      EXPECT_NEAR(pc->points[5], 10.0, 1e-9);
      free_pcurve(&pc);
      EXPECT_EQ(RD_pcurve_4x(2, &pc), -1);
      // A parametric polygon has a line of its own in place of the common one.
      gco::string* poly = nullptr;
      EXPECT_EQ(RD_string_4x(4, &poly), -1);
      EXPECT_EQ(poly, nullptr);
    }
  const std::string text = log();
  EXPECT_NE(text.find("RD_pcurve_4x hybrid ent type 11 NOT IMPLEMENTED\n"), std::string::npos);
  EXPECT_NE(text.find("RD_string_4x hybrid ent Polypt NOT IMPLEMENTED\n"), std::string::npos) << text;
  // The polygon must be turned away by its own message, not by the general one that reports an
  // entity type.
  EXPECT_EQ(text.find("RD_string_4x hybrid ent type"), std::string::npos);
}

}  // namespace
