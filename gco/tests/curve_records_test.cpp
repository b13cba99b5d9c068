// Curve records: create modes, copies, changes, frees and dumps of points, conics,
// strings, pcurves and composite curves, and the curve routines built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/curve_utils.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "support/record_test_log.h"

namespace {

// Takes curve records through creation by mode number, copying, modification, dumping and freeing,
// then tests the geometry routines that work on them. Reports of refused calls are compared as
// exact standard output, rebuilt by gco_error and joined in call order, while dumps and the
// projection error are read from a record_test_log. Copies of records that own arrays are checked
// for equal values and for separate pointers. Offsets, projections and rotations are compared with
// coordinates worked out by hand, within 1e-12 where rounding can enter.
constexpr double kPi = 3.14159265358979323846;

// Rebuilds one whole report, leading newline included, so comparing it with captured output also
// catches a missing, extra or reordered report.
std::string gco_error(int code, const char* routine) {
  return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + routine + "]\n [" +
         gco_error_text(code) + "]\n";
}

// Copies the coordinates out, three per point, so that sections compare by value and the result
// does not depend on the section staying alive.
std::vector<double> points_of(const gco::string_section& s) {
  return std::vector<double>(s.points, s.points + 3 * s.npoints);
}

TEST(Point, Modes) {
  const double xyz[3] = {1, 2, 3};
  // Mode 100 takes three numbers, 101 a pointer to three, and -1 needs no coordinates and gives
  // the origin.
  gco::point* a = create_point(100, 4.0, 5.0, 6.0);
  gco::point* b = create_point(101, xyz);
  gco::point* o = create_point(-1);
  ASSERT_TRUE(a && b && o);
  EXPECT_EQ(a->rec_type, GCO_POINT);
  EXPECT_EQ(a->z, 6.0);
  EXPECT_EQ(b->y, 2.0);
  EXPECT_EQ(o->x, 0.0);
  testing::internal::CaptureStdout();
  gco::point* bad = create_point(-2, 1.0, 1.0, 1.0);
  // The cast makes the argument a coordinate pointer. Null coordinates yield no record at all,
  // unlike the unknown mode before it.
  EXPECT_EQ(create_point(101, static_cast<const double*>(nullptr)), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(2, "create_point") + gco_error(7, "create_point"));
  ASSERT_NE(bad, nullptr);  // the record still comes back, with only its type
  EXPECT_EQ(bad->x, 0.0);
  gco::point* copy = qv_copy_point(&a);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_EQ(copy->y, 5.0);
  for (gco::point** p : {&a, &b, &o, &bad, &copy}) {
    free_point(p);
    EXPECT_EQ(*p, nullptr);
  }
  testing::internal::CaptureStdout();
  // The loop above has already set this pointer to null, so both the free and the copy report code
  // 1 instead of touching a record.
  free_point(&a);
  EXPECT_EQ(qv_copy_point(&a), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(1, "free_point") + gco_error(1, "qv_copy_point"));
}

// Point of an arc at angle t in model space: orient applied to vertex + r (cos t, sin t, 0).
void arc_point(const gco::conic* c, double t, double* out) {
  // The vertex is added before orient is applied, so it is held in the conic's own frame and not
  // in model space. The angle is in radians, and hmajor serves as the radius.
  double local[3] = {c->vertex[0] + c->hmajor * std::cos(t), c->vertex[1] + c->hmajor * std::sin(t),
                     c->vertex[2]};
  mat3_mult_vec(&c->orient[0][0], local, out);
}

TEST(Conic, DefaultAndEmptyRecords) {
  gco::conic* unit = create_conic(-1);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->type, 'a');
  EXPECT_EQ(unit->hmajor, 1.0);
  // The default conic is a full unit circle, so its end angle is two pi.
  EXPECT_EQ(unit->end_angle, 6.283185307179586);
  EXPECT_EQ(unit->orient[1][1], 1.0);
  gco::conic* empty = create_conic(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->type, 0);
  EXPECT_EQ(empty->orient[2][2], 1.0);
  gco::conic* copy = copy_conic(&empty);
  // Type 0 is the empty record and can be copied, whereas an unknown letter is refused by
  // copy_conic further down.
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->type, 0);
  free_conic(&copy);
  free_conic(&empty);
  free_conic(&unit);
  EXPECT_EQ(unit, nullptr);

  testing::internal::CaptureStdout();
  // An unknown mode gives no conic at all, while create_point hands back a record for the same
  // mode number.
  EXPECT_EQ(create_conic(-2), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(2, "create_conic"));
}

TEST(Conic, FrameIsMadeOrthonormalOrTheConicRefused) {
  const double centre[3] = {1, 2, 0};
  // A sheared frame with a tiny stray element: x keeps its plane with z, z its direction.
  const double sheared[9] = {2, 0, 0, 1e-16, 0, -1, 0.5, 3, 0};
  // The axes are the columns: x = (2, 1e-16, 0.5), y = (0, 0, 3), z = (0, -1, 0). They are not of
  // unit length, and x and y have dot product 1.5, so the frame has to be corrected before it can
  // be stored.
  gco::conic* arc = create_conic(200, centre, 5.0, 0.0, kPi, sheared);
  ASSERT_NE(arc, nullptr);
  double m[9];
  // Flattens the matrix row by row; index 5, for example, is orient[1][2], the second component of
  // the z axis.
  for (int i = 0; i < 9; ++i) m[i] = arc->orient[i / 3][i % 3];
  // Takes the dot product of columns i and j. The comparison i == j converts to 1 or 0, so unit
  // length and right angles are tested by the same line.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(m[i] * m[j] + m[3 + i] * m[3 + j] + m[6 + i] * m[6 + j], i == j, 1e-15);
  double det;
  // Orthonormal columns still allow a determinant of -1, which would be a mirrored frame; +1
  // proves it right-handed.
  matrix_determinant3(m, &det);
  EXPECT_NEAR(det, 1.0, 1e-15);
  EXPECT_NEAR(m[2], 0.0, 1e-15);
  EXPECT_NEAR(m[5], -1.0, 1e-15);  // z = (0, -1, 0)
  EXPECT_EQ(m[3], 0.0);            // the stray 1e-16 was dropped
  // Every point of the arc lies at the radius from the model-space centre.
  double c_model[3];
  // The stored vertex is in the conic's frame, so it must go through the same matrix before
  // distances to model-space points mean anything.
  mat3_mult_vec(m, arc->vertex, c_model);
  for (double t : {0.0, 0.7, 2.0}) {
    double p[3];
    arc_point(arc, t, p);
    double d[3];
    vec_sub(p, c_model, d);
    EXPECT_NEAR(vec_norm(d), 5.0, 1e-12);
  }
  free_conic(&arc);

  // The x column is (1, 0, 0) and the z column (2, 0, 0). Being parallel, they span no plane from
  // which a frame could be made, and the conic is refused without a report.
  const double parallel[9] = {1, 0, 2, 0, 1, 0, 0, 0, 0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(create_conic(200, centre, 1.0, 0.0, 1.0, parallel), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Conic, CopiesEveryKindAndRefusesUnknownKinds) {
  const double v[3] = {0, 0, 2};
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The numbers passed depend on the mode: 200 takes a radius and two angles, while 204 takes
  // theta, two half-lengths and two angles. Distinct values keep a mix-up between fields visible
  // in the copies.
  gco::conic* kinds[4] = {create_conic(200, v, 3.0, 0.1, 0.2, id),
                          create_conic(204, v, 0.5, 4.0, 2.0, 0.0, 1.0, id),
                          create_conic(206, v, 0.25, 4.0, 2.0, -1.0, 1.0, id),
                          create_conic(208, v, 0.75, 4.0, -2.0, 2.0, id)};
  const char letters[4] = {'a', 'e', 'h', 'p'};
  for (int k = 0; k < 4; ++k) {
    ASSERT_NE(kinds[k], nullptr);
    EXPECT_EQ(kinds[k]->type, letters[k]);
    gco::conic* c = copy_conic(&kinds[k]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, letters[k]);
    EXPECT_EQ(c->theta, kinds[k]->theta);
    EXPECT_EQ(c->hmajor, kinds[k]->hmajor);
    EXPECT_EQ(c->hminor, kinds[k]->hminor);
    EXPECT_EQ(c->start_angle, kinds[k]->start_angle);
    EXPECT_EQ(c->end_angle, kinds[k]->end_angle);
    EXPECT_EQ(c->vertex[2], 2.0);
    free_conic(&c);
  }
  // Neither 'a' nor 'p' is given a second half-length, so hminor is 0 for both.
  EXPECT_EQ(kinds[0]->hminor, 0.0);
  EXPECT_EQ(kinds[3]->hminor, 0.0);
  // copy_conic chooses by this letter, so an unknown one yields null and code 4. The altered
  // record is still freed by the loop at the end.
  kinds[0]->type = 'x';
  testing::internal::CaptureStdout();
  EXPECT_EQ(copy_conic(&kinds[0]), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(4, "copy_conic"));
  for (auto& c : kinds) free_conic(&c);
}

TEST(String, ItemListsAndSkippedWords) {
  const double two[6] = {0, 0, 0, 1, 0, 0};
  const double other[6] = {5, 5, 5, 6, 6, 6};
  testing::internal::CaptureStdout();
  // Modes 302 and 303 read two points although the count is 0. The unknown word 299 is reported
  // and skipped, and reading goes on, so the section after it still arrives; 304 ends the list.
  gco::string* s = create_string({{302, 0, two}, {299, 0, nullptr}, {303, 0, other}, {304}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(2, "create_string"));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nsections, 2);
  EXPECT_EQ(points_of(s->sections[0]), std::vector<double>(two, two + 6));
  EXPECT_EQ(points_of(s->sections[1]), std::vector<double>(other, other + 6));
  // The section holds its own copy of the points, so the caller's array may change or go away
  // afterwards.
  EXPECT_NE(s->sections[1].points, other);

  const double three[9] = {0, 0, 0, 1, 1, 0, 2, 0, 0};
  // Mode 300 uses the count it is given, here 3 points or nine doubles.
  gco::string* t = create_string({{300, 3, three}, {304}, {302, 0, two}});  // stops at 304
  ASSERT_EQ(t->nsections, 1);
  EXPECT_EQ(t->sections[0].npoints, 3);
  // Operation 1 appends a section, here of two points, and takes the string from one section to
  // two.
  modify_string(&t, 1, 2, two);
  ASSERT_EQ(t->nsections, 2);
  gco::string* copy = copy_string(&t);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->nsections, 2);
  EXPECT_EQ(points_of(copy->sections[0]), std::vector<double>(three, three + 9));
  EXPECT_NE(copy->sections[0].points, t->sections[0].points);

  // Operation 61 replaces the contents instead of appending, since 2 + 2 sections would give 4.
  // The first coordinate 5 comes from the second section of the source. Both strings are freed
  // later, so they must not share point arrays.
  modify_string(&copy, 61, &s);
  ASSERT_EQ(copy->nsections, 2);
  EXPECT_EQ(copy->sections[1].points[0], 5.0);

  // Mode 0 gives a string without sections and a null section array; mode -1 gives one section,
  // the line from (0, 0, 0) to (1, 1, 1).
  gco::string* empty = create_string({{0}});
  gco::string* line = create_string({{-1}});
  EXPECT_EQ(empty->nsections, 0);
  EXPECT_EQ(empty->sections, nullptr);
  ASSERT_EQ(line->nsections, 1);
  EXPECT_EQ(points_of(line->sections[0]), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  gco::string* empty_copy = copy_string(&empty);
  EXPECT_EQ(empty_copy->nsections, 0);
  for (gco::string** p : {&s, &t, &copy, &empty, &line, &empty_copy}) {
    EXPECT_EQ(free_string(p), 0);
    EXPECT_EQ(*p, nullptr);
  }
}

TEST(String, ModifyRefusals) {
  const double two[6] = {0, 0, 0, 1, 0, 0};
  gco::string* s = create_string({{303, 0, two}});
  gco::string* none = nullptr;
  testing::internal::CaptureStdout();
  // Null points give code 7, and the unknown operation 2 gives code 3. Neither call may change the
  // section count, which is checked at the end.
  modify_string(&s, 1, 2, nullptr);
  modify_string(&s, 2, 2, two);
  // A null target returns null, and a null source for operation 61 returns the target as it was.
  // Neither is reported, so the expected text holds just three reports.
  EXPECT_EQ(modify_string(&none, 1, 2, two), nullptr);
  EXPECT_EQ(modify_string(&s, 61, &none), s);
  EXPECT_EQ(free_string(&none), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(7, "modify_string") +
                                                        gco_error(3, "modify_string") +
                                                        gco_error(1, "free_string"));
  EXPECT_EQ(s->nsections, 1);
  free_string(&s);
}

// 16-bit counts refuse to wrap: no section past 32,767, no section of more points.
TEST(String, CountsStopAtTheSixteenBitLimit) {
  const double two[6] = {0, 0, 0, 1, 0, 0};
  // 32767 is the largest signed 16-bit value, so the string is exactly full and one more section
  // must be refused.
  std::vector<gco::string_item> items(32767, gco::string_item{303, 0, two});
  gco::string* s = create_string(items.data(), (int)items.size());
  ASSERT_EQ(s->nsections, 32767);
  // The buffer really holds 32768 points, so even a create that accepted the count would read
  // inside it.
  std::vector<double> many(3 * 32768, 0.0);
  testing::internal::CaptureStdout();
  modify_string(&s, 1, 2, two);
  // The oversized item is dropped, but a string record still comes back, with no sections, and
  // needs freeing.
  gco::string* big = create_string({{301, 32768, many.data()}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(3, "modify_string") + gco_error(2, "create_string"));
  EXPECT_EQ(s->nsections, 32767);
  EXPECT_EQ(big->nsections, 0);
  free_string(&s);
  free_string(&big);
}

TEST(String, WidthOffsetMitresCorners) {
  // The path runs 10 along x and then 10 along y. A width of 2 shifts it by 1, half the width, and
  // the corner lands where the shifted lines cross: (10, 0) goes to (9, 1) for 'r' and to (11, -1)
  // for 'l'.
  const double path[9] = {0, 0, 0, 10, 0, 0, 10, 10, 0};
  const struct {
    char side;
    std::vector<double> want;
  } cases[] = {{'r', {0, 1, 0, 9, 1, 0, 9, 10, 0}}, {'l', {0, -1, 0, 11, -1, 0, 11, 10, 0}}};
  for (const auto& c : cases) {
    gco::string* s = create_string({{301, 3, path}});
    ASSERT_EQ(offset_string_width(&s, 2.0, c.side), 0);
    std::vector<double> got = points_of(s->sections[0]);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-12) << c.side << i;
    free_string(&s);
  }
  gco::string* s = create_string({{301, 3, path}});
  // Side 'c' and a zero width both succeed without moving anything, so the points are compared
  // exactly rather than within a tolerance.
  EXPECT_EQ(offset_string_width(&s, 2.0, 'c'), 0);
  EXPECT_EQ(offset_string_width(&s, 0.0, 'r'), 0);
  EXPECT_EQ(points_of(s->sections[0]), std::vector<double>(path, path + 9));
  free_string(&s);
  EXPECT_EQ(offset_string_width(nullptr, 1.0, 'r'), -1);

  // A path that turns back on itself and a one-point section stay finite.
  const double back[9] = {0, 0, 0, 10, 0, 0, 0, 0, 0};
  const double lone[3] = {4, 4, 4};
  s = create_string({{301, 3, back}, {301, 1, lone}});
  ASSERT_EQ(offset_string_width(&s, 2.0, 'r'), 0);
  for (double v : points_of(s->sections[0])) EXPECT_TRUE(std::isfinite(v));
  // A single point has no direction to offset across, so it stays where it was.
  EXPECT_EQ(points_of(s->sections[1]), std::vector<double>(lone, lone + 3));
  free_string(&s);
}

TEST(Pcurve, UniformKnotModesAndDefault) {
  std::vector<double> pts(5 * 4, 1.0);
  // Each point is four doubles, the last being its weight. Degree 3 with 5 points needs 3 + 5 - 1
  // = 7 knots: the end values three times each and one interior knot between the 5 - 3 = 2 spans.
  gco::pcurve* bs = create_pcurve(700, 3, 5, pts.data());
  ASSERT_NE(bs, nullptr);
  EXPECT_EQ(bs->kind, 's');
  EXPECT_EQ(std::vector<double>(bs->knots, bs->knots + 7),
            (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
  EXPECT_EQ(bs->extents[0], 0.0);
  EXPECT_EQ(bs->extents[1], 2.0);
  EXPECT_EQ(bs->cache, nullptr);
  // Mode 701 makes a single span, so its 3 + 4 - 1 = 6 knots are just the two end values, three
  // times each.
  gco::pcurve* bz = create_pcurve(701, 3, 4, pts.data());
  EXPECT_EQ(bz->kind, 'z');
  EXPECT_EQ(std::vector<double>(bz->knots, bz->knots + 6),
            (std::vector<double>{0, 0, 0, 1, 1, 1}));
  gco::pcurve* def = create_pcurve(-1);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->kind, 'z');
  EXPECT_EQ(def->degree, 2);
  EXPECT_EQ(def->npoints, 4);
  // The default curve has points but no knot array, so code that reads knots must allow for null.
  EXPECT_EQ(def->knots, nullptr);
  // Index 13 is the second coordinate of the fourth point (4 * 3 + 1), and index 15 is that
  // point's weight.
  EXPECT_EQ(def->points[13], -1.0);
  EXPECT_EQ(def->points[15], 1.0);

  testing::internal::CaptureStdout();
  // An unknown mode is reported but returns a record with kind 0, which must be freed; null points
  // give no record.
  gco::pcurve* bad = create_pcurve(703);
  EXPECT_EQ(create_pcurve(700, 3, 5, nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(2, "create_pcurve") + gco_error(7, "create_pcurve"));
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->kind, 0);
  for (gco::pcurve** p : {&bs, &bz, &def, &bad}) free_pcurve(p);
}

TEST(Pcurve, NurbsExtentsFollowTheTrimFlag) {
  const double pts[12] = {0, 0, 0, 1, 1, 1, 0, 0.5, 2, 0, 0, 1};
  const double knots[4] = {0.5, 0.5, 3, 3};
  const double origin[3] = {10, 20, 30};
  const double given[2] = {1, 2};
  // With trim flag 0 the given extents are ignored and the first and last knots, 0.5 and 3, are
  // used. With flag 1 the given 1 and 2 are taken.
  gco::pcurve* untrimmed = create_pcurve(702, 2, 3, pts, knots, origin, 0, given, 0, 1, 0, 126, 1);
  ASSERT_NE(untrimmed, nullptr);
  EXPECT_EQ(untrimmed->extents[0], 0.5);
  EXPECT_EQ(untrimmed->extents[1], 3.0);
  gco::pcurve* trimmed = create_pcurve(702, 2, 3, pts, knots, origin, 1, given, 0, 1, 0, 126, 1);
  EXPECT_EQ(trimmed->extents[0], 1.0);
  EXPECT_EQ(trimmed->extents[1], 2.0);
  EXPECT_EQ(trimmed->origin[2], 30.0);
  EXPECT_EQ(trimmed->iges_type, 126);
  testing::internal::CaptureStdout();
  EXPECT_EQ(create_pcurve(702, 2, 3, pts, nullptr, origin, 0, given, 0, 0, 0, 0, 0), nullptr);
  // The extents pointer is required even though trim flag 0 makes no use of its values.
  EXPECT_EQ(create_pcurve(702, 2, 3, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(7, "create_pcurve") + gco_error(7, "create_pcurve"));
  // Refilled in place, the untrimmed record takes the trimmed one's fields and loses its
  // cache; its points stay. A null argument leaves it as it was.
  untrimmed->cache = new gco::pcurve_cache();
  double* points_before = untrimmed->points;
  // Only the fields are refilled, and the point array keeps its address. The attached cache must
  // go, because it would otherwise outlive the knots and extents it belongs to.
  EXPECT_EQ(refill_pcurve_fields(untrimmed, knots, origin, 1, given, 0, 1, 0, 126, 1), 0);
  EXPECT_EQ(untrimmed->cache, nullptr);
  EXPECT_EQ(untrimmed->points, points_before);
  EXPECT_EQ(untrimmed->trim_flag, trimmed->trim_flag);
  EXPECT_EQ(untrimmed->extents[0], 1.0);
  EXPECT_EQ(untrimmed->extents[1], 2.0);
  EXPECT_EQ(untrimmed->origin[2], 30.0);
  EXPECT_EQ(untrimmed->iges_type, 126);
  // The refused call asks for trim flag 0, so finding the flag still 1 afterwards shows the
  // arguments are checked before anything is written.
  EXPECT_EQ(refill_pcurve_fields(untrimmed, knots, origin, 0, nullptr, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(refill_pcurve_fields(nullptr, knots, origin, 0, given, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(untrimmed->trim_flag, 1);
  free_pcurve(&untrimmed);
  free_pcurve(&trimmed);
}

TEST(Pcurve, CopiesByKind) {
  const double pts[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1};
  const double odd_knots[5] = {0, 0, 0.3, 1, 1};
  const double origin[3] = {1, 1, 1};
  const double ext[2] = {0.1, 0.9};
  // The interior knot 0.3 is uneven, so the copy can match only if the knots are carried over and
  // not generated again.
  gco::pcurve* n = create_pcurve(702, 2, 4, pts, odd_knots, origin, 1, ext, 0, 0, 1, 126, 0);
  gco::pcurve* s = create_pcurve(700, 2, 4, pts);
  s->knots[2] = 0.3;  // non-uniform knots on a B-spline: the copy makes them uniform again
  s->cache = new gco::pcurve_cache();
  gco::pcurve* nc = copy_pcurve(&n);
  gco::pcurve* sc = copy_pcurve(&s);
  ASSERT_TRUE(nc && sc);
  EXPECT_EQ(std::vector<double>(nc->knots, nc->knots + 5),
            std::vector<double>(odd_knots, odd_knots + 5));
  EXPECT_EQ(nc->extents[1], 0.9);
  EXPECT_EQ(nc->closed, 1);
  EXPECT_EQ(nc->origin[0], 1.0);
  // For degree 2 and 4 points the uniform knots are 0, 0, 1, 2, 2, so the altered 0.3 becomes 1 in
  // the copy. The cache is not copied either.
  EXPECT_EQ(std::vector<double>(sc->knots, sc->knots + 5), (std::vector<double>{0, 0, 1, 2, 2}));
  EXPECT_EQ(sc->cache, nullptr);
  EXPECT_NE(sc->points, s->points);
  EXPECT_EQ(sc->points[8], 2.0);
  gco::pcurve* empty = create_pcurve(0);
  gco::pcurve* ec = copy_pcurve(&empty);
  EXPECT_EQ(ec->points, nullptr);
  // The copy is chosen by kind, so an unknown letter gives null and code 4; the record itself can
  // still be freed.
  s->kind = 'q';
  testing::internal::CaptureStdout();
  EXPECT_EQ(copy_pcurve(&s), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(4, "copy_pcurve"));
  for (gco::pcurve** p : {&n, &s, &nc, &sc, &empty, &ec}) free_pcurve(p);
}

// The cache's sample parameters may be the distinct-knot array itself; it is freed once.
TEST(Pcurve, CacheFreedWithSharedOrSeparateArrays) {
  for (int shared = 0; shared < 2; ++shared) {
    gco::pcurve* pc = create_pcurve(-1);
    auto* c = new gco::pcurve_cache();
    c->distinct_count = 2;
    c->distinct_knots = new double[2]{0, 1};
    c->multiplicities = new int32_t[2]{2, 2};
    c->sample_count = 2;
    // The flag must agree with the aliasing: if shared arrays were marked separate, the same
    // memory would be freed twice, and the reverse would leak the sample parameters. Nothing here
    // asserts this directly; a double free would show as a crash or in a memory checker.
    c->sample_params = shared ? c->distinct_knots : new double[2]{0, 1};
    c->params_shared = shared;
    c->samples = new double[12]();
    pc->cache = c;
    free_pcurve(&pc);
    EXPECT_EQ(pc, nullptr);
  }
  gco::pcurve_cache* none = nullptr;
  free_pcurve_data(&none);
}

TEST(Pcurve, LineAndProjectionAlongAVector) {
  gco::pcurve* line = nullptr;
  // The points are stored relative to the origin, which is the start (1, 2, 3), so the end (4, 6,
  // 3) is held as (3, 4, 0) with weight 1. Degree 1 with 2 points needs just two knots, 0 and 1.
  ASSERT_EQ(create_line_pcurve(1, 2, 3, 4, 6, 3, &line), 0);
  EXPECT_EQ(line->kind, 'n');
  EXPECT_EQ(line->degree, 1);
  EXPECT_EQ(line->origin[1], 2.0);
  EXPECT_EQ(std::vector<double>(line->points, line->points + 8),
            (std::vector<double>{0, 0, 0, 1, 3, 4, 0, 1}));
  EXPECT_EQ(line->knots[1], 1.0);
  EXPECT_EQ(line->extents[1], 1.0);
  EXPECT_EQ(line->iges_type, 1);

  // Projection onto the plane x + z = 2 along (1, 0, 1) from a point (px, py, pz): the
  // closed form is p + t (1, 0, 1) with t = (2 - px - pz) / 2.
  const double point[3] = {2, 0, 0}, normal[3] = {1, 0, 1}, dir[3] = {1, 0, 1};
  gco::pcurve* proj = nullptr;
  ASSERT_EQ(project_pcurve_along_vector(line, point, normal, dir, &proj), 0);
  EXPECT_EQ(proj->iges_type, 126);
  EXPECT_EQ(proj->planar, 1);
  // For the start, t = (2 - 1 - 3) / 2 = -1, giving (0, 2, 2); for the end, t = -2.5, giving (1.5,
  // 6, 0.5). Both satisfy x + z = 2. The origin is added back before comparing, because the points
  // are held relative to it.
  const double ends[2][3] = {{1, 2, 3}, {4, 6, 3}};
  for (int i = 0; i < 2; ++i) {
    double t = (2 - ends[i][0] - ends[i][2]) / 2;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(proj->points[4 * i + k] + proj->origin[k], ends[i][k] + t * dir[k], 1e-12);
    EXPECT_EQ(proj->points[4 * i + 3], 1.0);
  }
  EXPECT_EQ(proj->points[0], 0.0);  // the first projected point is the new origin
  free_pcurve(&proj);

  record_test_log log;
  // The dot product with the normal is 1 - 1 = 0, so no finite step along this vector reaches the
  // plane. The output pointer stays null.
  const double flat[3] = {1, 0, -1};
  gco::pcurve* none = nullptr;
  EXPECT_EQ(project_pcurve_along_vector(line, point, normal, flat, &none), -1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(log.text(), "Error: Projection vector is parallel to plane\n");
  free_pcurve(&line);
}

TEST(CompCrv, ModesCopyAndFree) {
  const int32_t ids[3] = {4, 5, 6}, dirs[3] = {1, -1, 1}, cont[3] = {0, 1, 2};
  gco::comp_crv* cc = create_comp_crv(3700, 3, ids, dirs, cont, 1, 0.01);
  ASSERT_NE(cc, nullptr);
  gco::comp_crv* copy = copy_comp_crv(&cc);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->curve_ids, cc->curve_ids);
  EXPECT_EQ(std::vector<int32_t>(copy->directions, copy->directions + 3),
            std::vector<int32_t>(dirs, dirs + 3));
  EXPECT_EQ(copy->continuity[2], 2);
  EXPECT_EQ(copy->closed, 1);
  EXPECT_EQ(copy->tolerance, 0.01);

  gco::comp_crv* empty = create_comp_crv(0);
  EXPECT_EQ(empty->tolerance, -1.0);
  EXPECT_EQ(empty->curve_ids, nullptr);
  // A copy of an empty record is not identical to it: the null arrays become allocated ones.
  // Emptiness must therefore be judged by ncurves and not by a null pointer.
  gco::comp_crv* from_empty = copy_comp_crv(&empty);
  ASSERT_NE(from_empty, nullptr);
  EXPECT_EQ(from_empty->ncurves, 0);
  ASSERT_NE(from_empty->curve_ids, nullptr);  // arrays of one element
  EXPECT_EQ(from_empty->curve_ids[0], 0);
  EXPECT_EQ(from_empty->tolerance, -1.0);

  testing::internal::CaptureStdout();
  gco::comp_crv* bad = create_comp_crv(3701);
  // With a count of 2 the directions array is required, so its absence gives code 7 and no record.
  EXPECT_EQ(create_comp_crv(3700, 2, ids, nullptr, cont, 0, 0.0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(2, "create_comp_crv") + gco_error(7, "create_comp_crv"));
  ASSERT_NE(bad, nullptr);
  for (gco::comp_crv** p : {&cc, &copy, &empty, &from_empty, &bad}) {
    free_comp_crv(p);
    EXPECT_EQ(*p, nullptr);
  }
  free_comp_crv(&cc);  // a null record is left alone
}

TEST(CurveUtils, CopyCurveRotateAndSwap) {
  gco::conic* arc = create_conic(-1);
  // The starting value is a dummy that must not be dereferenced or freed; copy_curve has to treat
  // this argument purely as output.
  void* out = reinterpret_cast<void*>(1);
  copy_curve(reinterpret_cast<void**>(&arc), GCO_CONIC, &out);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(static_cast<gco::conic*>(out)->type, 'a');
  gco::conic* copied = static_cast<gco::conic*>(out);
  free_conic(&copied);
  testing::internal::CaptureStdout();
  // The record is a conic but is announced as a point, so it is refused. Freeing the copy cleared
  // only the variable copied, so out still held the old address; the null found afterwards shows
  // that a refusal clears the output.
  copy_curve(reinterpret_cast<void**>(&arc), GCO_POINT, &out);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(1, "copy_curve"));
  EXPECT_EQ(out, nullptr);
  free_conic(&arc);

  // Frame whose axes are model y, z, x: its third axis is model x.
  const double frame[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  // The axes are the rows of this frame, unlike the conic frames above, whose columns are the
  // axes.
  const double centre[3] = {0, 1, 1};
  const double p[3] = {5, 2, 1};
  double r[3];
  ASSERT_EQ(rotate_point_about_frame_axis(p, centre, frame, kPi / 2, 3, 1, r), 0);
  // About model x through (0,1,1): (y, z) - (1, 1) = (1, 0) turns to (0, 1).
  EXPECT_NEAR(r[0], 5, 1e-12);
  EXPECT_NEAR(r[1], 1, 1e-12);
  EXPECT_NEAR(r[2], 2, 1e-12);
  // The last argument sets the sense of the turn. With 0, the offset (1, 0) in y and z goes to (0,
  // -1) instead of (0, 1), so z becomes 1 - 1 = 0.
  ASSERT_EQ(rotate_point_about_frame_axis(p, centre, frame, kPi / 2, 3, 0, r), 0);
  EXPECT_NEAR(r[2], 0, 1e-12);
  // Axes are numbered from 1, so 4 is past the third one and is refused.
  EXPECT_EQ(rotate_point_about_frame_axis(p, centre, frame, 1.0, 4, 1, r), -1);

  int a = 1, b = 2;
  void* pa = &a;
  void* pb = &b;
  swap_ptrs(&pa, &pb);
  EXPECT_EQ(pa, &b);
  EXPECT_EQ(pb, &a);
}

TEST(Dump, ConicLines) {
  const double v[3] = {1, 2, 3};
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  gco::conic* c = create_conic(204, v, 0.5, 4.0, 2.0, 0.0, 1.0, id);
  record_test_log log;
  dump_gco_conic(c);
  std::string want =
      "----------- GCO CONIC OBJECT STRUCTURE -----------\n"
      "<char>\t\t conic->type = 'e'\n"
      "<double>\t conic->vertex.x = 1.00000000\n"
      "<double>\t conic->vertex.y = 2.00000000\n"
      "<double>\t conic->vertex.z = 3.00000000\n"
      "<double>\t conic->theta = 0.50000000\n"
      "<double>\t conic->hmajor = 4.00000000\n"
      "<double>\t conic->hminor = 2.00000000\n"
      "<double>\t conic->start_angle = 0.00000000\n"
      "<double>\t conic->end_angle = 1.00000000\n";
  // The nine matrix lines follow row by row, and the identity frame gives ones only where the
  // indices are equal.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      want += "<double>\t conic->orient[" + std::to_string(i) + "][" + std::to_string(j) +
              "] = " + (i == j ? "1.00000000" : "0.00000000") + "\n";
  want += "---------------------- END ---------------------------\n";
  EXPECT_EQ(log.text(), want);
  free_conic(&c);
}

TEST(Dump, StringNumbersSectionsOnlyWhenSeveral) {
  const double a[6] = {0, 0, 0, 1, 2, 3};
  gco::string* one = create_string({{303, 0, a}});
  // The second section takes one point from the same array, so its segment has a single line and
  // its point number starts again at 1.
  gco::string* two = create_string({{303, 0, a}, {301, 1, a}});
  record_test_log log;
  // Both dumps go into the same log, so the expected text is the two outputs joined. The lone
  // section gets no "Segment" line.
  dump_gco_string(one);
  dump_gco_string(two);
  const std::string head = "----------- GCO STRING OBJECT STRUCTURE -----------\n";
  const std::string end = "---------------------- END ---------------------------\n";
  const std::string p1 = "      1   0.00000000 0.00000000 0.00000000\n";
  const std::string p2 = "      2   1.00000000 2.00000000 3.00000000\n";
  EXPECT_EQ(log.text(), head + "number of sections 1\n" + p1 + p2 + " \n" + end + head +
                            "number of sections 2\n" + "Segment 1\n" + p1 + p2 + " \n" +
                            "Segment 2\n" + p1 + " \n" + end);
  free_string(&one);
  free_string(&two);
}

TEST(Dump, PcurveKnotLinesAndWeights) {
  std::vector<double> pts(11 * 4, 0.0);
  pts[3] = 0.5;
  std::vector<double> knots(12);
  for (int i = 0; i < 12; ++i) knots[i] = i;
  const double origin[3] = {0, 0, 0}, ext[2] = {0, 0};
  // The trim flag is 0, so the extents {0, 0} are ignored and the dump shows the knot range 0 to
  // 11. Degree 2 with 11 points accounts for the 12 knots.
  gco::pcurve* n = create_pcurve(702, 2, 11, pts.data(), knots.data(), origin, 0, ext, 0, 1, 0, 0, 0);
  record_test_log log;
  dump_gco_pcurve(n);
  std::string text = log.text();
  EXPECT_NE(text.find("Nurbs curve\npcurve  degree u 2\npcurve  npoints 11\n"), std::string::npos);
  EXPECT_NE(text.find("      0   0.000000000 0.000000000 0.000000000 0.500000\n"),
            std::string::npos);
  // A line break after the fifth knot and then after every sixth; the last line closed.
  std::string k;
  for (int i = 0; i < 12; ++i) {
    k += " " + std::to_string(i) + ".000000000";
    if (i == 4 || i == 10) k += " \n";
  }
  EXPECT_NE(text.find(" \nknots     " + k + " \n  trim flag not set\n  extents 0.000000000 "
                      "11.000000000\n  uniform 0\n  rational 1\n"),
            std::string::npos)
      << text;
  const std::string tail = "  planar 0\n \n---------------------- END ---------------------------\n";
  // The size is checked first because the subtraction below is unsigned and would wrap around for
  // a shorter text.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  n->kind = 'w';
  // A second log keeps this dump apart from the first, so it can be compared as a whole. The
  // unknown kind still prints the frame lines around its message.
  record_test_log other;
  dump_gco_pcurve(n);
  EXPECT_EQ(other.text(),
            "----------- GCO PCURVE OBJECT STRUCTURE -----------\nUnknown curve type\n \n"
            "---------------------- END ---------------------------\n");
  free_pcurve(&n);
}

TEST(Dump, CurveEntityBySlotType) {
  gco_block block;
  grow_gco_block(&block, 2);
  // The slots are filled directly and not through an add routine, so the count is set by hand
  // after the block has grown.
  block.count = 2;
  block.slots[0].header = create_entity_header(601, GCO_STRING);
  block.slots[0].record = create_string({{-1}});
  block.slots[1].header = create_entity_header(601, GCO_POINT);
  block.slots[1].record = create_point(0);
  record_test_log log;
  // The slot holds a point, for which this routine prints nothing.
  dump_curve_entity(block.slots, 1);
  EXPECT_EQ(log.text(), "");
  dump_curve_entity(block.slots, 0);
  // Searching backwards from position 0 can match only at the start, so this tests how the text
  // begins.
  EXPECT_EQ(log.text().rfind("----------- GCO STRING OBJECT STRUCTURE", 0), 0u);
  free_gco_block(&block);
}

TEST(RecordChecks, PointerAndEmptinessByKind) {
  gco::conic* c = create_conic(0);
  gco::string* s = create_string({{0}});
  gco::pcurve* p = create_pcurve(0);
  entity_header* h = create_entity_header(0);
  EXPECT_EQ(check_gco_pointer(GCO_CONIC, &c), 0);
  EXPECT_EQ(check_gco_pointer(GCO_KIND_HEADER, &h), -1);  // type 0 reads as unset
  EXPECT_EQ(check_gco_pointer(GCO_DIMENSION, &c), -1);    // kind 11 is never accepted
  EXPECT_EQ(check_gco_pointer(GCO_COMP_CRV, &c), -1);
  EXPECT_EQ(check_gco_pointer(GCO_CONIC, nullptr), -1);
  // Here 0 means the record is empty and -1 that it holds data, while for check_gco_pointer 0
  // means the pointer is accepted.
  EXPECT_EQ(check_null_structure(GCO_CONIC, &c), 0);
  EXPECT_EQ(check_null_structure(GCO_STRING, &s), 0);
  EXPECT_EQ(check_null_structure(GCO_PCURVE, &p), 0);
  EXPECT_EQ(check_null_structure(GCO_KIND_HEADER, &h), 0);
  gco::point* pt = create_point(0);
  EXPECT_EQ(check_null_structure(GCO_POINT, &pt), -1);  // a point always holds data
  gco::conic* arc = create_conic(-1);
  EXPECT_EQ(check_null_structure(GCO_CONIC, &arc), -1);
  testing::internal::CaptureStdout();
  // The conic holds data, yet asking with the wrong kind returns 0 along with a report. A result
  // of 0 therefore proves emptiness only when the kind matches the record.
  EXPECT_EQ(check_null_structure(GCO_COMP_CRV, &arc), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(1, "check_null_structure"));
  free_conic(&c);
  free_conic(&arc);
  free_string(&s);
  free_pcurve(&p);
  free_point(&pt);
  free_entity_header(&h);
}

}  // namespace
