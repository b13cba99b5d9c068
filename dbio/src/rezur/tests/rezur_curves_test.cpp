// Points, conics, strings, splines and hatches read from fixture parts of both precisions,
// checked by sampling the curves made against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_curves.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

// Exercises the curve readers one entity at a time: a test assembles typed sub-records into a
// one-entity part, opens it through open_entity and then calls a reader that takes little more
// than an output pointer. The reader therefore depends on the entity opened just before it, and
// that object has to stay in scope during the call. Conics and splines are judged by evaluating
// them at sample parameters and testing the points against an equation, while points, strings and
// hatches are compared field by field. Refused input must return -1, and successful results are
// freed by the test. The whole set runs once per precision, with tolerances chosen to suit.
constexpr double kPi = 3.14159265358979323846;
// Single-precision reals carry about seven digits.
double tol(int precision) { return precision == 2 ? 1e-9 : 2e-5; }

// Adds nothing to the base fixture, which supplies prec(), folder() and dir; the separate name
// lets the suite be instantiated on its own.
class RezurCurves : public rezur_test::rezur_record_test {};

// Also used for reals that are not points, such as radii, angle ranges and depths: the type number
// decides how the reader takes them, and p sets the width they are stored in.
sub_record pts(int type, const std::vector<double>& v, int p) { return reals_sub(type, v, p); }

// Model-space points of a conic at n parameters spread over its range.
std::vector<double> sample_conic(const gco::conic* c, int n) {
  // The size_t cast makes the product be computed in size_t rather than int.
  std::vector<double> u(n), out(3 * (size_t)n);
  // Takes the middle of n equal steps, so the ends of the range are not sampled: n = 7 gives 1/14,
  // 3/14 and so on up to 13/14.
  for (int k = 0; k < n; ++k) u[k] = (k + 0.5) / n;
  // EXPECT, not ASSERT, because gtest's fatal assertions need a function returning void. After a
  // failure the caller still gets a vector of the full size.
  EXPECT_EQ(eval_conic_points(c, n, u.data(), 1, out.data()), 0);
  return out;
}

// The model point of a local conic point: the orientation's columns are the local axes.
void local_to_model(const gco::conic* c, const double l[3], double m[3]) {
  // Row j of orient gives model coordinate j. In the circle test below, rows (0, 1, 0), (-1, 0,
  // 0), (0, 0, 1) take local (1, 2, 3) to (2, -1, 3).
  for (int j = 0; j < 3; ++j) m[j] = c->orient[j][0] * l[0] + c->orient[j][1] * l[1] + c->orient[j][2] * l[2];
}

// Takes bare pointers so that a point inside a flat x, y, z array can be passed directly, as in
// &s[3 * k].
double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The name has to be set first, since open_progress_file takes no argument. Callers close the log
// before they read it back.
std::string capture_log(const std::string& path) {
  progress_log.name = path;
  open_progress_file();
  return path;
}

}  // namespace

// 1 is single precision and 2 is double, the same values that tol() and the part builders take.
INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurCurves, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Type 1056 holds x, y, z; 1024 holds x, y, with the depth in a separate 992 that defaults to 0.
// The last two rows carry the same forms in opposite order, so a reader that simply preferred 3D
// would fail the final one.
TEST_P(RezurCurves, PointTakesWhicheverFormComesFirst) {
  const int p = prec();
  struct row {
    const char* name;
    std::vector<sub_record> subs;
    double x, y, z;
  } rows[] = {
      {"3D only", {pts(1056, {1, 2, 3}, p)}, 1, 2, 3},
      {"2D without depth", {pts(1024, {4, 5}, p)}, 4, 5, 0},
      {"2D then depth", {pts(1024, {4, 5}, p), pts(992, {-6}, p)}, 4, 5, -6},
      {"3D before 2D", {pts(1056, {1, 2, 3}, p), pts(1024, {4, 5}, p), pts(992, {6}, p)}, 1, 2, 3},
      {"2D pair before 3D", {pts(1024, {4, 5}, p), pts(992, {6}, p), pts(1056, {1, 2, 3}, p)}, 4, 5, 6},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Declared inside the loop so that each row is read from a part and an opened entity of its
    // own.
    open_entity e(one_entity_part(p, 2, r.subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::point* pt = nullptr;
    ASSERT_EQ(rd_point_pd_4x(&pt), 0);
    EXPECT_NEAR(pt->x, r.x, tol(p));
    EXPECT_NEAR(pt->y, r.y, tol(p));
    EXPECT_NEAR(pt->z, r.z, tol(p));
    free_point(&pt);
  }
  // Only a depth, or a point that is not a number: no point.
  for (const auto& subs : {std::vector<sub_record>{pts(992, {1}, p)},
                           std::vector<sub_record>{pts(1056, {1, NAN, 3}, p)}}) {
    open_entity e(one_entity_part(p, 2, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::point* pt = nullptr;
    EXPECT_EQ(rd_point_pd_4x(&pt), -1);
    // A refusal must leave the output pointer null, so there is nothing for the caller to free.
    EXPECT_EQ(pt, nullptr);
  }
}

// Radius 10 in a frame turned 90 degrees about z; a line width of 2 on either side.
TEST_P(RezurCurves, CircleLiesAtItsRadiusInItsFrame) {
  // Widths are stored in thousandths: 2000 is a width of 2, so the curve moves by 1 and radius 10
  // becomes 11 or 9 depending on the side.
  const int p = prec();
  const std::array<double, 9> turn = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  struct row {
    const char* name;
    std::vector<sub_record> extra;
    double radius;
  } rows[] = {
      {"no width", {}, 10.0},
      // Stored 'r' is 'l' in a kind-4 part: half the width added.
      {"stored right", {line_width_sub(2000, 2)}, 11.0},
      {"stored left", {line_width_sub(2000, 0)}, 9.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<sub_record> subs = {pts(1056, {1, 2, 3}, p), pts(2400, {10}, p),
                                    pts(2432, {0, kPi / 2}, p)};
    subs.insert(subs.end(), r.extra.begin(), r.extra.end());
    // The part holds two frames, the identity and the turn, and the final 2 picks the second,
    // counting from one. Had the identity been used, the centre would stay at (1, 2, 3) and the
    // checks below would fail.
    open_entity e(one_entity_part(p, 5, subs, {{1, 0, 0, 0, 1, 0, 0, 0, 1}, turn}, 2), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::conic* c = nullptr;
    ASSERT_EQ(rd_circle_pd_4x(&c), 0);
    EXPECT_EQ(c->type, 'a');
    // The conic keeps its orientation apart from its local coordinates, so the stored centre must
    // be turned before it can be compared with model points.
    const double centre_local[3] = {1, 2, 3};
    double centre[3];
    local_to_model(c, centre_local, centre);
    EXPECT_NEAR(centre[0], 2, tol(p));
    EXPECT_NEAR(centre[1], -1, tol(p));
    EXPECT_NEAR(centre[2], 3, tol(p));
    const std::vector<double> s = sample_conic(c, 7);
    for (int k = 0; k < 7; ++k) {
      EXPECT_NEAR(dist(&s[3 * k], centre), r.radius, 1e-4);
      // The turn is about z, so the whole circle stays at the centre's height of 3.
      EXPECT_NEAR(s[3 * k + 2], 3.0, tol(p));
    }
    // Angle 0 lies along the frame's first column.
    double start[3];
    // The stored angles run from 0 to pi/2, so parameter 0 is angle 0. Without a width the start
    // is (2, -1 - 10, 3) = (2, -11, 3).
    const double u0 = 0.0;
    ASSERT_EQ(eval_conic_points(c, 1, &u0, 1, start), 0);
    EXPECT_NEAR(start[0], centre[0], 1e-4);
    EXPECT_NEAR(start[1], centre[1] - r.radius, 1e-4);
    free_conic(&c);
  }
}

TEST_P(RezurCurves, CircleFailsWithoutItsPartsOrRadius) {
  const int p = prec();
  // The first three cases each lack one record: centre, radius, angles. The fourth gives a start
  // angle but no end. The last has all its records, but half the width of 2 is taken from radius
  // 0.5, which leaves -0.5.
  const std::vector<sub_record> cases[] = {
      {pts(2400, {10}, p), pts(2432, {0, 1}, p)},
      {pts(1056, {0, 0, 0}, p), pts(2432, {0, 1}, p)},
      {pts(1056, {0, 0, 0}, p), pts(2400, {10}, p)},
      {pts(1056, {0, 0, 0}, p), pts(2400, {10}, p), pts(2432, {0}, p)},
      {pts(1056, {0, 0, 0}, p), pts(2400, {0.5}, p), pts(2432, {0, 1}, p), line_width_sub(2000, 0)},
  };
  for (const auto& subs : cases) {
    open_entity e(one_entity_part(p, 5, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::conic* c = nullptr;
    EXPECT_EQ(rd_circle_pd_4x(&c), -1);
    EXPECT_EQ(c, nullptr);
  }
}

// Ellipse and hyperbola points satisfy their equations about the vertex along the rotated
// axes; the parabola y^2 = a x. The width on side 'l' adds to both half-axes.
TEST_P(RezurCurves, ConicsSatisfyTheirEquations) {
  const int p = prec();
  const double theta = 0.5, vx = 1, vy = -2;
  // Kinds 2, 3 and 4 are ellipse, hyperbola and parabola, as the type letters checked below show.
  for (int kind : {2, 3, 4}) {
    for (int width : {0, 1000}) {
      // Folds both loop variables into one number for failure messages: kind 3 with width 1000
      // prints 1030.
      SCOPED_TRACE(kind * 10 + width);
      // The parabola's range starts above 0 to keep samples off the vertex, where X is 0 and Y * Y
      // / (a * X) could not be evaluated.
      const double a0 = kind == 4 ? 0.5 : -0.7, a1 = kind == 4 ? 2.0 : 0.7;
      std::vector<sub_record> subs = {words_sub(2496, {kind}), pts(2432, {a0, a1}, p),
                                      pts(1056, {vx, vy, 0}, p), pts(2528, {4, 2}, p),
                                      pts(2560, {theta}, p)};
      if (width) subs.push_back(line_width_sub(width, 2));
      open_entity e(one_entity_part(p, 6, subs), folder(), 2);
      ASSERT_TRUE(e.ok);
      gco::conic* c = nullptr;
      ASSERT_EQ(rd_conic_pd_4x(&c), 0);
      EXPECT_EQ(c->type, kind == 2 ? 'e' : kind == 3 ? 'h' : 'p');
      // Half the width in model units: 1000 thousandths adds 0.5, so the half-axes 4 and 2 become
      // 4.5 and 2.5. For the parabola just a enters the equation.
      const double a = 4 + width / 2000.0, b = 2 + width / 2000.0;
      const std::vector<double> s = sample_conic(c, 9);
      for (int k = 0; k < 9; ++k) {
        const double dx = s[3 * k] - vx, dy = s[3 * k + 1] - vy;
        // Undoes the placement: after the vertex is subtracted, the offset is turned back by theta
        // so that X and Y run along the conic's own axes.
        const double X = dx * std::cos(theta) + dy * std::sin(theta);
        const double Y = -dx * std::sin(theta) + dy * std::cos(theta);
        // Each equation is arranged to equal 1, which lets one comparison serve all three kinds.
        const double value = kind == 2   ? X * X / (a * a) + Y * Y / (b * b)
                             : kind == 3 ? X * X / (a * a) - Y * Y / (b * b)
                                         : Y * Y / (a * X);
        EXPECT_NEAR(value, 1.0, 1e-4);
      }
      free_conic(&c);
    }
  }
  // Every record is present and well formed here, so the unknown kind 7 is the sole reason to
  // refuse.
  open_entity e(one_entity_part(p, 6, {words_sub(2496, {7}), pts(2432, {0, 1}, p),
                                       pts(1056, {0, 0, 0}, p), pts(2528, {4, 2}, p),
                                       pts(2560, {0}, p)}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  gco::conic* c = nullptr;
  EXPECT_EQ(rd_conic_pd_4x(&c), -1);
}

// A line along x offset by half its width to either side (kind 4 exchanges the sides).
TEST_P(RezurCurves, LineOffsetByHalfItsWidth) {
  const int p = prec();
  double y[3] = {0, 0, 0};
  // -1 stands for no width record at all; 0 and 2 are the stored side codes.
  const int sides[3] = {-1, 0, 2};
  for (int i = 0; i < 3; ++i) {
    // Three points are given but two are expected back: the trailing (99, 99, 99) must not reach
    // the line.
    std::vector<sub_record> subs = {pts(1056, {0, 0, 0, 10, 0, 0, 99, 99, 99}, p)};
    if (sides[i] >= 0) subs.push_back(line_width_sub(3000, sides[i]));
    open_entity e(one_entity_part(p, 3, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::string* s = nullptr;
    ASSERT_EQ(rd_line_pd_4x(&s), 0);
    ASSERT_EQ(s->nsections, 1);
    ASSERT_EQ(s->sections[0].npoints, 2);
    const double* q = s->sections[0].points;
    EXPECT_NEAR(q[0], 0, tol(p));
    EXPECT_NEAR(q[3], 10, tol(p));
    // Both ends must move by the same amount, so the offset line stays parallel to the original.
    EXPECT_NEAR(q[1], q[4], 1e-12);
    y[i] = q[1];
    free_string(&s);
  }
  EXPECT_NEAR(y[0], 0.0, 1e-12);
  // 3000 thousandths is a width of 3, so the shift is 1.5. The sign is left open here; the next
  // check just requires the other side to mirror it.
  EXPECT_NEAR(std::fabs(y[1]), 1.5, 1e-6);
  EXPECT_NEAR(y[2], -y[1], 1e-9);
  // A single point is too short a list for a line.
  open_entity e(one_entity_part(p, 3, {pts(1056, {0, 0, 0}, p)}), folder(), 2);
  ASSERT_TRUE(e.ok);
  gco::string* s = nullptr;
  EXPECT_EQ(rd_line_pd_4x(&s), -1);
}

TEST_P(RezurCurves, StringSectionsAndRefusals) {
  const int p = prec();
  {
    // Each 1056 list becomes a section of its own, and the unrelated 2400 record between them
    // neither ends the reading nor adds a section.
    open_entity e(one_entity_part(p, 10, {pts(1056, {0, 0, 0, 1, 0, 0, 1, 1, 0}, p),
                                          pts(2400, {5}, p), pts(1056, {5, 5, 5, 6, 6, 6}, p)}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::string* s = nullptr;
    ASSERT_EQ(rd_string_pd_4x(&s), 0);
    ASSERT_EQ(s->nsections, 2);
    EXPECT_EQ(s->sections[0].npoints, 3);
    EXPECT_EQ(s->sections[1].npoints, 2);
    // Points are stored flat, so index 7 is the y of the third point; index 2 in the next section
    // is the z of its first.
    EXPECT_NEAR(s->sections[0].points[7], 1.0, tol(p));
    EXPECT_NEAR(s->sections[1].points[2], 5.0, tol(p));
    free_string(&s);
  }
  // A second list of one point, or no list at all, makes no string.
  for (const auto& subs : {std::vector<sub_record>{pts(1056, {0, 0, 0, 1, 0, 0}, p), pts(1056, {5, 5, 5}, p)},
                           std::vector<sub_record>{pts(2400, {5}, p)}}) {
    // In the first case the opening list is valid, yet the short second list refuses the whole
    // string: no partial result is handed back.
    open_entity e(one_entity_part(p, 11, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::string* s = nullptr;
    EXPECT_EQ(rd_string_pd_4x(&s), -1);
    EXPECT_EQ(s, nullptr);
  }
}

TEST_P(RezurCurves, ToolpathStringMakesNoEntity) {
  const int p = prec();
  // With the option off, a 5088 record turns the string into an empty marker whatever its first
  // word is; that word decides just which log line appears. With the option on, the same record
  // leaves an ordinary string and no CVNC line.
  struct row {
    int head;
    int toolpath_option;
    const char* line;
  } rows[] = {{6656, 0, "CVNC Confirm 6656 found \n"}, {17, 0, "CVNC Failed 6656 check \n"},
              {6656, 1, nullptr}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.head);
    reset_progress_log();
    read_options.toolpath = r.toolpath_option;
    const std::string log = capture_log(dir.file("log.txt"));
    open_entity e(one_entity_part(p, 70, {words_sub(5088, {r.head, 1, 2}),
                                          pts(1056, {0, 0, 0, 1, 1, 1}, p)}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::string* s = nullptr;
    // The marker also returns 0, so a caller has to look at rec_type, not the return value, to
    // tell it from a real string.
    ASSERT_EQ(rd_string_pd_4x(&s), 0);
    // The log must be closed before it is read, or lines still buffered could be missing from the
    // text.
    close_progress_file();
    const std::string text = read_file(log);
    if (r.line) {
      EXPECT_EQ(s->rec_type, REZUR_TOOLPATH_STRING);
      EXPECT_EQ(s->nsections, 0);
      EXPECT_NE(text.find(r.line), std::string::npos) << text;
    } else {
      EXPECT_EQ(s->rec_type, GCO_STRING);
      EXPECT_EQ(s->nsections, 1);
      EXPECT_EQ(text.find("CVNC"), std::string::npos);
    }
    free_string(&s);
  }
}

TEST_P(RezurCurves, PolygonIsClosedByItsFirstPoint) {
  const int p = prec();
  sub_record poly;
  poly.type = 1216;
  // The corner count comes first, followed by two more words, and the coordinates start after
  // those.
  add_word(poly, 3);
  add_word(poly, 0);
  add_word(poly, 0);
  for (double v : {0.0, 0.0, 1.0, 4.0, 0.0, 1.0, 4.0, 3.0, 1.0}) add_real(poly, v, p);
  open_entity e(one_entity_part(p, 24, {poly}), folder(), 2);
  ASSERT_TRUE(e.ok);
  gco::string* s = nullptr;
  ASSERT_EQ(rd_polygon_pd_4x(&s), 0);
  ASSERT_EQ(s->nsections, 1);
  ASSERT_EQ(s->sections[0].npoints, 4);
  const double* q = s->sections[0].points;
  // Exact comparison works because the closing point repeats values already read: q[9] to q[11]
  // equal q[0] to q[2], whatever the precision.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(q[9 + k], q[k]);
  EXPECT_NEAR(q[4], 0.0, tol(p));
  EXPECT_NEAR(q[6], 4.0, tol(p));
  free_string(&s);
}

TEST_P(RezurCurves, HatchPatternBoundariesAndLines) {
  const int p = prec();
  sub_record spacing;
  spacing.type = 4512;
  // The leading word counts the reals that follow, here the spacing 2.5 and the angle 0.25.
  add_word(spacing, 2);
  add_real(spacing, 2.5, p);
  add_real(spacing, 0.25, p);
  // Single-precision reals take fewer words, so the record is padded to stay long enough; one that
  // is too short is ignored, as the next block shows.
  if (p == 1) {
    add_word(spacing, 0);
    add_word(spacing, 0);
    add_word(spacing, 0);
    add_word(spacing, 0);
  }
  {
    // Associative, style 7: two boundaries, two lines.
    open_entity e(one_entity_part(p, 31, {words_sub(4448, {0, 0, 0x100}), words_sub(2720, {5, 7}),
                                          spacing, entity_list_sub(1, 0, {3, 4, 5}, p),
                                          entity_list_sub(1, 0, {9}, p),
                                          pts(1024, {0, 0, 10, 0}, p), pts(1024, {0, 1, 10, 1}, p)}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::xhatch* x = nullptr;
    ASSERT_EQ(rd_xhatch_pd_4x(&x), 0);
    EXPECT_EQ(x->hatch_type, 1);
    EXPECT_NEAR(x->offset, 2.5, tol(p));
    EXPECT_NEAR(x->angle, 0.25, tol(p));
    ASSERT_EQ(x->nbnds, 2);
    // nbnd_graphics holds the entity count of each boundary, and ent_list runs them together as 3,
    // 4, 5, 9. The second boundary therefore starts at index 3.
    EXPECT_EQ(x->nbnd_graphics[0], 3);
    EXPECT_EQ(x->nbnd_graphics[1], 1);
    ASSERT_EQ(x->nents, 4);
    EXPECT_EQ(x->ent_list[0], 3);
    EXPECT_EQ(x->ent_list[3], 9);
    // The style number is carried in the tolerance field with its sign reversed: 7 becomes -7.
    EXPECT_EQ(x->tolerance, -7.0);
    ASSERT_EQ(x->nlines, 2);
    EXPECT_NEAR(x->lines[1]->start.y, 1.0, tol(p));
    EXPECT_NEAR(x->lines[1]->end.x, 10.0, tol(p));
    free_xhatch(&x);
  }
  {
    // Not associative, no 4512: the default pattern; a short 4512 is ignored the same way.
    sub_record short_spacing = spacing;
    // Cutting the record to five words leaves its type and leading count intact, so its length
    // alone gives it away.
    short_spacing.words.resize(5);
    open_entity e(one_entity_part(p, 31, {short_spacing, entity_list_sub(1, 0, {3}, p),
                                          pts(1024, {0, 0, 10, 0}, p)}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::xhatch* x = nullptr;
    ASSERT_EQ(rd_xhatch_pd_4x(&x), 0);
    EXPECT_EQ(x->offset, 6.0);
    // Compared exactly because the default is a constant, not a real read from the part. It is
    // pi/4 rounded to ten decimals, so computing it from kPi would not match.
    EXPECT_EQ(x->angle, 0.7853981634);
    // An entity list is present, but without the 4448 record that marks a hatch associative it
    // makes no boundary.
    EXPECT_EQ(x->nbnds, 0);
    EXPECT_EQ(x->nlines, 1);
    free_xhatch(&x);
  }
  {
    // A line that cannot be read: a plain hatch fails, an associative one drops its lines.
    for (int assoc : {0, 1}) {
      // The second line has one end point instead of two.
      std::vector<sub_record> subs = {pts(1024, {0, 0, 10, 0}, p), pts(1024, {0, 0}, p)};
      if (assoc) {
        subs.push_back(words_sub(4448, {0, 0, 0x100}));
        subs.push_back(entity_list_sub(1, 0, {3}, p));
      }
      open_entity e(one_entity_part(p, 31, subs), folder(), 2);
      ASSERT_TRUE(e.ok);
      gco::xhatch* x = nullptr;
      EXPECT_EQ(rd_xhatch_pd_4x(&x), assoc ? 0 : -1);
      if (x) {
        // The readable first line goes too: an associative hatch keeps its boundary and none of
        // its lines.
        EXPECT_EQ(x->nlines, 0);
        EXPECT_EQ(x->nbnds, 1);
        free_xhatch(&x);
      }
    }
  }
}

// Control points on one straight line: every sampled point lies on it.
TEST_P(RezurCurves, SplinesFromHomogeneousPoints) {
  const int p = prec();
  for (int type : {8, 9}) {
    SCOPED_TRACE(type);
    std::vector<double> poles;
    // Poles are x, y, z, weight with weight 1, and y is twice x: (1, 2), (2, 4) up to (5, 10).
    for (int k = 0; k < 5; ++k) poles.insert(poles.end(), {1.0 + k, 2.0 + 2 * k, -1.0, 1.0});
    // The second word declares 4 poles while 5 are supplied, so the last must be left out.
    open_entity e(one_entity_part(p, type, {words_sub(1664, {3, 4}), pts(1120, poles, p)}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(rd_spline_pd_4x(type, &pc), 0);
    EXPECT_EQ(pc->kind, type == 8 ? 's' : 'z');
    ASSERT_EQ(pc->npoints, 4) << "at most the declared count";
    double u[5] = {0.0, 0.2, 0.5, 0.8, 1.0}, out[15];
    ASSERT_EQ(eval_pcurve_points(pc, 5, u, 1, out), 0);
    for (int k = 0; k < 5; ++k) {
      // Spline weights sum to one, so a point built from collinear poles stays on their line. The
      // check holds for either type without knowing its basis.
      EXPECT_NEAR(out[3 * k + 1], 2.0 * out[3 * k], 1e-4);
      EXPECT_NEAR(out[3 * k + 2], -1.0, 1e-5);
    }
    free_pcurve(&pc);
  }
  // Two refusals: poles with no 1664 record to declare them, and two poles where four are
  // declared.
  for (const auto& subs : {std::vector<sub_record>{pts(1120, {0, 0, 0, 1, 1, 1, 1, 1}, p)},
                           std::vector<sub_record>{words_sub(1664, {3, 4}), pts(1120, {0, 0, 0, 1, 1, 1, 1, 1}, p)}}) {
    open_entity e(one_entity_part(p, 8, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::pcurve* pc = nullptr;
    EXPECT_EQ(rd_spline_pd_4x(8, &pc), -1);
  }
}

// A rational quarter circle of radius 2 in a frame turned 90 degrees about x: every sampled
// point is at radius 2 from the turned origin, in the turned plane, as a circle entity in
// that frame would be (F p).
TEST_P(RezurCurves, NsplineQuarterCircleInItsFrame) {
  const int p = prec();
  const double w = std::sqrt(0.5);
  // Coordinates are stored already multiplied by the weight: the middle pole (2, 2, 0) with weight
  // w is written as (2w, 2w, 0, w). With w = cos 45 degrees the quadratic is an exact quarter
  // circle.
  const std::vector<double> poles = {2, 0, 0, 1, 2 * w, 2 * w, 0, w, 0, 2, 0, 1};
  const std::array<double, 9> about_x = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  // Builds the records for given poles and knots while the header stays fixed at three poles, so
  // the cases below can make the lists disagree with it. The 1056 point (0, 0, 1) shifts the curve
  // before the frame is applied.
  auto subs = [&](std::vector<double> pl, std::vector<double> knots) {
    return std::vector<sub_record>{words_sub(2784, {2, 3, 1, 0, 1, 0, 126, 1, 0, 0}),
                                   pts(1056, {0, 0, 1}, p), pts(1120, pl, p),
                                   reals_sub(3104, knots, p)};
  };
  {
    // Four knots serve three poles: the outermost repeats of a full clamped vector, 0 0 0 1 1 1,
    // are left out.
    open_entity e(one_entity_part(p, 12, subs(poles, {0, 0, 1, 1}),
                                  {{1, 0, 0, 0, 1, 0, 0, 0, 1}, about_x}, 2),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(rd_nspline_pd_4x(&pc), 0);
    EXPECT_EQ(pc->kind, 'n');
    EXPECT_EQ(pc->rational, 1);
    EXPECT_EQ(run_status.read_status, 0);
    double u[6] = {0.0, 0.1, 0.3, 0.5, 0.9, 1.0}, out[18];
    ASSERT_EQ(eval_pcurve_points(pc, 6, u, 1, out), 0);
    const double origin[3] = {0, -1, 0};  // (0, 0, 1) turned
    for (int k = 0; k < 6; ++k) {
      // The curve lies in the plane z = 1 of its own frame, which the turn about x carries to y =
      // -1.
      EXPECT_NEAR(out[3 * k + 1], -1.0, 1e-6);
      EXPECT_NEAR(dist(&out[3 * k], origin), 2.0, 1e-5);
    }
    free_pcurve(&pc);
  }
  {
    // Six poles where three are declared: the first three and a warning.
    std::vector<double> more = poles;
    more.insert(more.end(), poles.begin(), poles.end());
    reset_progress_log();
    const std::string log = capture_log(dir.file("log.txt"));
    // Both lists are too long here, six poles for three and five knots for four, so each must log
    // its own warning.
    open_entity e(one_entity_part(p, 12, subs(more, {0, 0, 1, 1, 7})), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(rd_nspline_pd_4x(&pc), 0);
    close_progress_file();
    EXPECT_EQ(pc->npoints, 3);
    // A surplus is reported through the run status while the read itself still succeeds; the
    // correct curve above left the status at 0.
    EXPECT_EQ(run_status.read_status, 1);
    const std::string text = read_file(log);
    EXPECT_NE(text.find("Error in nspline definition - incorrect number of poles - warning only\n"),
              std::string::npos);
    EXPECT_NE(text.find("Error in nspline definition - incorrect number of knots - warning only\n"),
              std::string::npos);
    free_pcurve(&pc);
  }
  // Too few poles, too few knots, a zero weight.
  const std::vector<double> zero_w = {2, 0, 0, 1, 2, 2, 0, 0, 0, 2, 0, 1};
  // Shortages are refused where a surplus is just trimmed: two poles for three, three knots for
  // four. The zero weight is refused because a rational point is divided by its weight.
  for (const auto& s : {subs({2, 0, 0, 1, 0, 2, 0, 1}, {0, 0, 1, 1}), subs(poles, {0, 0, 1}),
                        subs(zero_w, {0, 0, 1, 1})}) {
    open_entity e(one_entity_part(p, 12, s), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::pcurve* pc = nullptr;
    EXPECT_EQ(rd_nspline_pd_4x(&pc), -1);
    EXPECT_EQ(pc, nullptr);
  }
}
