// Sheets in the kernel stand-in: trimming a B-surface by curve loops (uf5409, its codes), the
// swept and revolved sheets and the plane by three points, measured by the kernel.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/standin.h"
#include "support/nx_fixture.h"
#include "support/nx_geometry.h"

namespace {

// Builds sheets in a part by trimming a flat plate with curve loops, by sweeping a curve and by
// turning one about an axis, then compares what the kernel measures with closed forms. Lengths go
// in as part units while the kernel measures in metres, so one square millimetre shows up as 1e-6.
// plate() and square() fill a trim_call, its run() gives back the trim code, and the same surface
// tag is then measured. The later tests cover saving and opening, repeatable output, inch parts,
// planes and part files that must be refused.
const double kPi = 4.0 * std::atan(1.0);

// A fatal failure in SetUp keeps gtest from running the test body, so the tests can rely on a new
// metric part being there.
struct sheet_fixture : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
  }
};

// One trim call with its arguments as the writer passes them.
struct trim_call {
  // Passed by address and still used after the call: the tests ask this same tag for its type and
  // its measure.
  tag_t surface = 0;
  double tol = 0.001;
  int flag = 1;
  // counts and types hold one entry per loop, curves and dirs one per curve, with the loops'
  // curves laid end to end. With counts {4, 4} the second loop starts at curves[4]. Type 1 marks
  // the outer loop and 2 a hole; a direction is 1, or -1 for a curve run from its end to its
  // start.
  std::vector<int> counts, types, dirs;
  std::vector<tag_t> curves;
  // The loop count comes from counts alone, so clearing counts asks for a trim without loops even
  // while the other arrays stay filled. code has a start value, so a call that writes nothing
  // never hands an uninitialised int to the checks.
  int run() {
    int code = -1;
    const int n = static_cast<int>(counts.size());
    uf5409(&surface, &tol, &flag, &n, counts.data(), types.data(), curves.data(), dirs.data(),
           &code);
    return code;
  }
};

// The 20 x 20 plate z = 0 about the origin, and a square loop of side a about (cx, cy) at
// height z, anticlockwise seen from +z.
tag_t plate() {
  // The corners go in rows, not round the rim: c2 lies above c0 and c3 above c1.
  const double c0[3] = {-10, -10, 0}, c1[3] = {10, -10, 0}, c2[3] = {-10, 10, 0}, c3[3] = {10, 10, 0};
  return nx_bilinear(c0, c1, c2, c3);
}
// Each side starts where the one before it ends, so all four can be passed with direction 1. A gap
// moves only the end of the fourth side: with side 10 about the origin and gap 0.5 it stops at y =
// -4.5, short of the first side's start at y = -5. The default of 0 closes the loop exactly.
std::vector<tag_t> square(double cx, double cy, double a, double z = 0, double gap = 0) {
  const double h = a / 2;
  return {nx_line(cx - h, cy - h, z, cx + h, cy - h, z), nx_line(cx + h, cy - h, z, cx + h, cy + h, z),
          nx_line(cx + h, cy + h, z, cx - h, cy + h, z), nx_line(cx - h, cy + h, z, cx - h, cy - h + gap, z)};
}

// Uses EXPECT because gtest's fatal assertions need a function that returns void. A failed lookup
// is recorded and the test goes on.
int type_of(tag_t t) {
  int type = 0, sub = 0;
  EXPECT_EQ(UF_OBJ_ask_type_and_subtype(t, &type, &sub), 0);
  return type;
}

// The square about (1, 2) spans x from -4 to 6 and y from -3 to 7, wholly inside the plate, so the
// loop alone bounds the face.
TEST_F(sheet_fixture, a_closed_square_trims_the_surface_into_one_face_of_four_edges) {
  trim_call t;
  t.surface = plate();
  t.curves = square(1, 2, 10);
  t.counts = {4};
  t.types = {1};
  t.dirs = {1, 1, 1, 1};
  ASSERT_EQ(t.run(), NXK_TRIM_OK);
  // The surface's tag is the sheet's now.
  int type = 0, sub = -1;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(t.surface, &type, &sub), 0);
  EXPECT_EQ(type, UF_solid_type);
  EXPECT_EQ(sub, UF_solid_body_subtype);
  const nx_body_measure m = nx_measure(t.surface);
  // Fatal, since the counts and the area below say nothing if the measuring itself failed.
  ASSERT_EQ(m.ifail, 0);
  EXPECT_EQ(m.faces, 1);
  EXPECT_EQ(m.edges, 4);
  EXPECT_EQ(m.vertices, 4);
  EXPECT_EQ(m.check_faults, 0);
  // 10 x 10 mm is 100 square mm, or 100e-6 square metres; the margin is a millionth of a square
  // millimetre.
  EXPECT_NEAR(m.area, 100e-6, 1e-12);
}

TEST_F(sheet_fixture, holes_and_reversed_curves_trim_to_the_ring_between_them) {
  // The outer square given clockwise with its curves reversed; the hole given anticlockwise.
  trim_call t;
  t.surface = plate();
  const std::vector<tag_t> outer = square(0, 0, 16), hole = square(0, 0, 4);
  // Reversing a loop takes two changes together: the curves in backward order and each direction
  // -1. outer[3] run backwards goes from (-8, -8) to (-8, 8), which is where outer[2] run
  // backwards begins. With only one of the two changes the ends would not meet.
  t.curves = {outer[3], outer[2], outer[1], outer[0], hole[0], hole[1], hole[2], hole[3]};
  t.counts = {4, 4};
  // The types tell the outer loop from the hole. The windings here are clockwise outside and
  // anticlockwise inside, and the trim has to accept them.
  t.types = {1, 2};
  t.dirs = {-1, -1, -1, -1, 1, 1, 1, 1};
  ASSERT_EQ(t.run(), NXK_TRIM_OK);
  const nx_body_measure m = nx_measure(t.surface);
  ASSERT_EQ(m.ifail, 0);
  EXPECT_EQ(m.faces, 1);
  // Four edges from each loop; the loops share none, as the hole lies well inside.
  EXPECT_EQ(m.edges, 8);
  EXPECT_EQ(m.check_faults, 0);
  EXPECT_NEAR(m.area, (256 - 16) * 1e-6, 1e-12);
}

// A circle closes on itself, so its single edge starts and ends at the same vertex: one curve
// gives one edge and one vertex.
TEST_F(sheet_fixture, a_whole_circle_is_a_loop_of_one_edge) {
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  // Centre (1, -1) and radius 5 reach x from -4 to 6 and y from -6 to 4, so the circle stays on
  // the plate.
  nx_curve_arc a{nx_matrix(x, y), 0, 2 * kPi, {1, -1, 0}, 5};
  trim_call t;
  t.surface = plate();
  // Makes the slot that the new arc's tag is written into; without it &t.curves[0] would point at
  // nothing.
  t.curves = {0};
  ASSERT_EQ(UF_CURVE_create_arc(&a, &t.curves[0]), 0);
  t.counts = {1};
  t.types = {1};
  t.dirs = {1};
  ASSERT_EQ(t.run(), NXK_TRIM_OK);
  const nx_body_measure m = nx_measure(t.surface);
  ASSERT_EQ(m.ifail, 0);
  EXPECT_EQ(m.edges, 1);
  EXPECT_EQ(m.vertices, 1);
  EXPECT_EQ(m.check_faults, 0);
  // The kernel integrates a circle's trace on a B-surface to a few parts in a million.
  EXPECT_NEAR(m.area, 25 * kPi * 1e-6, 25 * kPi * 1e-6 * 1e-5);
}

// Each row starts from the same good trim and changes it before the call, so a wrong code points
// at that change. The sheet column tells the codes that still make a body from those that must
// leave the plate as it was.
TEST_F(sheet_fixture, each_trim_code_and_what_it_leaves) {
  struct row {
    const char* name;
    // Gets the filled call by pointer, so a change can touch any argument or, as the answered rows
    // do, set up the answer for the call that follows.
    std::function<void(trim_call*)> change;
    int code;
    // True where the surface has to become a body although the code is not NXK_TRIM_OK.
    bool sheet;
  } rows[] = {
      {"gap", [](trim_call* t) { t->curves = square(0, 0, 10, 0, 0.5); }, NXK_TRIM_LOOPS_INVALID, false},
      {"crossing", [](trim_call* t) {
         // A bow tie: the second and fourth sides swapped ends.
         t->curves = {nx_line(-5, -5, 0, 5, -5, 0), nx_line(5, -5, 0, -5, 5, 0),
                      nx_line(-5, 5, 0, 5, 5, 0), nx_line(5, 5, 0, -5, -5, 0)}; },
       NXK_TRIM_LOOPS_INVALID, false},
      {"loops_crossing", [](trim_call* t) {
         // This hole spans x from 3 to 7 while the outer square ends at x = 5, so the two loops
         // cut each other.
         const std::vector<tag_t> hole = square(5, 0, 4);
         t->curves.insert(t->curves.end(), hole.begin(), hole.end());
         t->counts = {4, 4};
         t->types = {1, 2};
         t->dirs.insert(t->dirs.end(), {1, 1, 1, 1}); },
       NXK_TRIM_LOOPS_INVALID, false},
      {"curve_off_surface", [](trim_call* t) { t->curves = square(0, 0, 10, 0.5); }, NXK_TRIM_CURVES_OFF, true},
      {"bad_surface", [](trim_call* t) { t->surface = t->curves[0]; }, NXK_TRIM_BAD_SURFACE, false},
      {"bad_tolerance", [](trim_call* t) { t->tol = 0; }, NXK_TRIM_BAD_TOLERANCE, false},
      {"bad_flag", [](trim_call* t) { t->flag = 2; }, NXK_TRIM_BAD_FLAG, false},
      {"no_loop", [](trim_call* t) { t->counts.clear(); }, NXK_TRIM_BAD_LOOP_COUNT, false},
      {"empty_loop", [](trim_call* t) { t->counts = {0}; }, NXK_TRIM_BAD_EDGE_COUNT, false},
      {"outer_loop_typed_hole", [](trim_call* t) { t->types = {2}; }, NXK_TRIM_BAD_LOOP_TYPE, false},
      {"surface_as_curve", [](trim_call* t) { t->curves[2] = t->surface; }, NXK_TRIM_BAD_CURVE, false},
      {"bad_direction", [](trim_call* t) { t->dirs[1] = 0; }, NXK_TRIM_BAD_DIRECTION, false},
      // The first bad argument in the order of the codes wins.
      {"tolerance_before_flag", [](trim_call* t) { t->tol = -1; t->flag = 0; }, NXK_TRIM_BAD_TOLERANCE, false},
      {"answered_code", [](trim_call*) { ASSERT_EQ(nxk_answer("uf5409", {5}), 0); }, 5, false},
      {"answered_warning", [](trim_call*) { ASSERT_EQ(nxk_answer("uf5409", {13}), 0); }, 13, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    trim_call t;
    t.surface = plate();
    // Kept apart because a row may overwrite t.surface: bad_surface puts a line's tag there, and
    // the type check below must still look at the plate.
    const tag_t surface = t.surface;
    t.curves = square(0, 0, 10);
    t.counts = {4};
    t.types = {1};
    t.dirs = {1, 1, 1, 1};
    // Runs after the arrays are filled, since some changes read or extend them: bad_surface takes
    // curves[0], and loops_crossing appends to curves and dirs.
    r.change(&t);
    EXPECT_EQ(t.run(), r.code);
    // A refused trim must leave the plate a B-surface, not something half changed.
    EXPECT_EQ(type_of(surface), r.sheet ? UF_solid_type : UF_bsurface_type);
    if (r.sheet) {
      const nx_body_measure m = nx_measure(surface);
      EXPECT_EQ(m.faces, 1);
      EXPECT_EQ(m.edges, 4);
    }
  }
  // A curve off the surface still bounds the face: its sheet measures as the square.
  trim_call t;
  t.surface = plate();
  // The square lies 0.5 above the plate, far more than the 0.001 tolerance.
  t.curves = square(0, 0, 10, 0.5);
  t.counts = {4};
  t.types = {1};
  t.dirs = {1, 1, 1, 1};
  ASSERT_EQ(t.run(), NXK_TRIM_CURVES_OFF);
  // The margin of 1e-9 is a thousandth of a square millimetre, wider than the 1e-12 used for a
  // square lying on the plate.
  EXPECT_NEAR(nx_measure(t.surface).area, 100e-6, 1e-9);
}

TEST_F(sheet_fixture, swept_and_revolved_sheets_have_their_closed_form_areas) {
  // A 10-long line in the xy plane swept along z from 5 to 15.
  const tag_t line = nx_line(0, 0, 0, 6, 8, 0);
  // Only the direction of up counts, not its length of 2: limits 5 and 15 give a height of 10, and
  // 10 x 10 is 100 square mm. Limits scaled by the vector would give 200.
  const double up[3] = {0, 0, 2}, from = 5, to = 15;
  tag_t sheet = 0;
  uf5340(&line, &from, &to, up, &sheet);
  ASSERT_NE(sheet, 0);
  EXPECT_EQ(type_of(sheet), UF_solid_type);
  nx_body_measure m = nx_measure(sheet);
  ASSERT_EQ(m.ifail, 0);
  EXPECT_EQ(m.faces, 1);
  EXPECT_NEAR(m.area, 100e-6, 1e-12);
  // Starts non-zero, so the check shows that a sweep with its limits the wrong way round, 15 to 5,
  // writes 0 over the tag.
  tag_t none = 7;
  uf5340(&line, &to, &from, up, &none);
  EXPECT_EQ(none, 0);
  // A 10-long line parallel to the axis, 5 off it, turned from 0 to 360 degrees.
  const tag_t generator = nx_line(5, 0, 0, 5, 0, 10);
  nx_list_p objects = nullptr, features = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&objects), 0);
  ASSERT_EQ(UF_MODL_put_list_item(objects, generator), 0);
  // The limits are passed as text, in degrees.
  const char* limits[2] = {"0.0", "360.0"};
  const double origin[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
  ASSERT_EQ(UF_MODL_create_revolved(objects, limits, origin, axis, 0, &features), 0);
  tag_t feature = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(features, 0, &feature), 0);
  EXPECT_EQ(type_of(feature), UF_feature_type);
  int n = 0;
  tag_t* bodies = nullptr;
  // The list holds the feature and not the body, so the body to measure has to be asked of the
  // feature.
  ASSERT_EQ(UF_MODL_ask_feat_object(feature, &n, &bodies), 0);
  ASSERT_EQ(n, 1);
  m = nx_measure(bodies[0]);
  ASSERT_EQ(m.ifail, 0);
  // A cylinder of radius 5 and height 10: 2 pi x 5 x 10 = 100 pi square mm.
  EXPECT_NEAR(m.area, 100 * kPi * 1e-6, 1e-12);
  // The array is the caller's to free, and it has to go before bodies is filled again for the
  // quarter turn.
  UF_free(bodies);
  // A quarter turn from 90 to 180 degrees: a quarter of the area.
  const char* quarter[2] = {"90", "180"};
  // A list of its own, so the first feature list is not lost and both can be deleted below.
  nx_list_p more = nullptr;
  ASSERT_EQ(UF_MODL_create_revolved(objects, quarter, origin, axis, 0, &more), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(more, 0, &feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_object(feature, &n, &bodies), 0);
  EXPECT_NEAR(nx_measure(bodies[0]).area, 25 * kPi * 1e-6, 1e-12);
  UF_free(bodies);
  // Two refusals: an end angle below the start, then good limits with 1 instead of 0 as the fifth
  // argument. Neither may make a list, so refused stays null and is left out of the clean-up.
  const char* backwards[2] = {"90", "0"};
  nx_list_p refused = nullptr;
  EXPECT_EQ(UF_MODL_create_revolved(objects, backwards, origin, axis, 0, &refused), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_MODL_create_revolved(objects, limits, origin, axis, 1, &refused), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(refused, nullptr);
  for (nx_list_p* l : {&objects, &features, &more}) ASSERT_EQ(UF_MODL_delete_list(l), 0);
  // The sheets survive a save and an open, their kernel bodies with them.
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("s.prt").c_str(), &again, &st), 0);
  tag_t body = 0;
  std::vector<double> areas;
  do {
    // body is both the place in the cycle and the stop sign: it starts at 0, each call moves it
    // on, and 0 coming back ends the loop. The zero is tested before measuring because it names no
    // body.
    ASSERT_EQ(UF_MODL_ask_object(UF_solid_type, UF_solid_body_subtype, &body), 0);
    if (body) areas.push_back(nx_measure(body).area * 1e6);
  } while (body);
  // The swept sheet, the full turn and the quarter turn, in the order they were made. A refused
  // call that left a body behind would show up as a fourth.
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_NEAR(areas[0], 100, 1e-6);
  EXPECT_NEAR(areas[1], 100 * kPi, 1e-6);
  EXPECT_NEAR(areas[2], 25 * kPi, 1e-6);
}

TEST_F(sheet_fixture, arcs_sweep_and_turn_into_their_closed_forms) {
  // A half circle of radius 5 in the xy plane swept 10 along z: half a cylinder, 50 pi.
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  nx_curve_arc half{nx_matrix(x, y), 0, kPi, {0, 0, 0}, 5};
  tag_t arc = 0, sheet = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&half, &arc), 0);
  // The start may be negative: -4 to 6 is a height of 10, and half a circumference, 5 pi, times 10
  // gives 50 pi.
  const double up[3] = {0, 0, 1}, from = -4, to = 6;
  uf5340(&arc, &from, &to, up, &sheet);
  ASSERT_NE(sheet, 0);
  EXPECT_NEAR(nx_measure(sheet).area, 50 * kPi * 1e-6, 1e-11);
  // The same half circle stood in the xz plane and turned about z: a sphere, 100 pi.
  const double xz_y[3] = {0, 0, 1};
  // With x and z as the arc's axes, the angles -90 to 90 degrees run from (0, 0, -5) through (5,
  // 0, 0) to (0, 0, 5). Both ends lie on the axis, so the full turn closes into a sphere of 4 pi x
  // 25 = 100 pi.
  nx_curve_arc meridian{nx_matrix(x, xz_y), -kPi / 2, kPi / 2, {0, 0, 0}, 5};
  tag_t m = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&meridian, &m), 0);
  nx_list_p objects = nullptr, features = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&objects), 0);
  ASSERT_EQ(UF_MODL_put_list_item(objects, m), 0);
  const char* limits[2] = {"0.000000", "360.000000"};
  const double origin[3] = {0, 0, 0};
  ASSERT_EQ(UF_MODL_create_revolved(objects, limits, origin, up, 0, &features), 0);
  tag_t feature = 0, *bodies = nullptr;
  int n = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(features, 0, &feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_object(feature, &n, &bodies), 0);
  ASSERT_EQ(n, 1);
  EXPECT_NEAR(nx_measure(bodies[0]).area, 100 * kPi * 1e-6, 1e-10);
  UF_free(bodies);
  ASSERT_EQ(UF_MODL_delete_list(&objects), 0);
  ASSERT_EQ(UF_MODL_delete_list(&features), 0);
}

TEST_F(sheet_fixture, reruns_give_equal_call_logs_and_part_files) {
  auto run = [&](const std::string& name) {
    // Each run begins with a reset, so that the second does not carry on from the tags and the log
    // of the first.
    nxk_reset();
    EXPECT_EQ(UF_initialize(), 0);
    tag_t p = 0;
    EXPECT_EQ(UF_PART_new(path(name).c_str(), UF_PART_metric, &p), 0);
    trim_call t;
    t.surface = plate();
    t.curves = square(0, 0, 10);
    t.counts = {4};
    t.types = {1};
    t.dirs = {1, 1, 1, 1};
    EXPECT_EQ(t.run(), NXK_TRIM_OK);
    const double up[3] = {0, 0, 1}, from = 1, to = 2;
    tag_t sheet = 0;
    uf5340(&t.curves[0], &from, &to, up, &sheet);
    EXPECT_EQ(UF_PART_save(), 0);
    return std::make_pair(nxk_call_log_text(), read(path(name)));
  };
  // The two initialisers run in the order written, so r1 is complete, with its log taken, before
  // r2 resets the session.
  const auto first = run("r1.prt"), second = run("r2.prt");
  // The files must match in full although their names differ, so the part's name must not find its
  // way into the saved text.
  EXPECT_EQ(first.second, second.second);
  // The logs differ only in the part names.
  std::string a = first.first, b = second.first;
  // Cuts three characters at each "/r", so "/r1.prt" and "/r2.prt" both become ".prt". Every pass
  // shortens the text, which ends the loop.
  for (std::string* s : {&a, &b})
    for (size_t at; (at = s->find("/r")) != std::string::npos;) s->erase(at, 3);
  EXPECT_EQ(a, b);
}

TEST_F(sheet_fixture, an_inch_part_sends_its_lengths_to_the_kernel_in_metres) {
  tag_t inch = 0;
  ASSERT_EQ(UF_PART_new(path("i.prt").c_str(), UF_PART_english, &inch), 0);
  const tag_t line = nx_line(0, 0, 0, 1, 0, 0);
  const double up[3] = {0, 0, 1}, from = 0, to = 2;
  tag_t sheet = 0;
  uf5340(&line, &from, &to, up, &sheet);
  ASSERT_NE(sheet, 0);
  // The sheet is 1 x 2 inches and an inch is 0.0254 m. Taken as millimetres it would measure only
  // 2e-6.
  EXPECT_NEAR(nx_measure(sheet).area, 2 * 0.0254 * 0.0254, 1e-15);
}

TEST_F(sheet_fixture, a_plane_by_three_points_holds_them) {
  const double p1[3] = {1, 2, 3}, p2[3] = {4, -1, 3.5}, p3[3] = {0, 7, -2};
  tag_t plane = 0;
  uf5374(p1, p2, p3, &plane);
  ASSERT_NE(plane, 0);
  EXPECT_EQ(type_of(plane), UF_plane_type);
  // The plane's origin and normal are checked through the saved file, so the part has to be
  // written first.
  ASSERT_EQ(UF_PART_save(), 0);
  std::vector<std::string> f;
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(path("s.prt").c_str(), &recs, &fault), 0) << fault;
  for (const nxk_prt_record& r : recs)
    if (r.kind == "G" && r.fields[1] == "PLANE") f = r.fields;
  // G pid PLANE 0 0 6 origin normal
  ASSERT_EQ(f.size(), 11u);
  // fields[0] is the pid, so the origin sits in fields 5 to 7 and the normal in 8 to 10, which
  // makes the 11 fields asserted above.
  double o[3], n[3];
  for (int k = 0; k < 3; ++k) {
    o[k] = std::stod(f[5 + static_cast<size_t>(k)]);
    n[k] = std::stod(f[8 + static_cast<size_t>(k)]);
  }
  // The normal has to be of unit length for the dot products below to be distances from the plane.
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-15);
  for (const double* p : {p1, p2, p3})
    EXPECT_NEAR((p[0] - o[0]) * n[0] + (p[1] - o[1]) * n[1] + (p[2] - o[2]) * n[2], 0, 1e-12);
  // q is p1 + 2 (p2 - p1) = (1 + 6, 2 - 6, 3 + 1). Three points on one line fix no plane, so the
  // tag has to be set to 0.
  const double q[3] = {7, -4, 4};  // on the line through p1 and p2
  tag_t none = 5;
  uf5374(p1, p2, q, &none);
  EXPECT_EQ(none, 0);
}

}  // namespace

namespace {

TEST_F(sheet_fixture, a_part_file_with_bad_geometry_or_bodies_loads_nothing) {
  // pids: 1 matrix, 2 arc, 3 the trimmed sheet, 4-7 its lines, 8 and 9 the WCS.
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  nx_curve_arc a{nx_matrix(x, y), 0, 1, {0, 0, 0}, 2};
  tag_t arc = 0, wcs = 0;
  // The order of creation decides the pids listed above, and the rows find their text by those
  // pids. An object added earlier would shift them and make the searches miss.
  ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
  trim_call t;
  t.surface = plate();
  t.curves = square(0, 0, 10);
  t.counts = {4};
  t.types = {1};
  t.dirs = {1, 1, 1, 1};
  ASSERT_EQ(t.run(), NXK_TRIM_OK);
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string good = read(path("s.prt"));
  ASSERT_EQ(UF_PART_close_all(), 0);
  // Taken once the part is closed, so it shows the kernel without this part's bodies; each refused
  // load has to end in this same state.
  const std::string kernel_before = psk_dump();
  // Works on a copy of the good text and changes only the first match, so a row differs from a
  // valid file in one place. Text that is not found is recorded as a failure, since the row would
  // otherwise load a valid file.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  // Cuts the text at the first kernel line and puts the END line back, so the file is whole except
  // for the bodies that its BODY record needs.
  const size_t psk = good.find("PSK ");
  const std::string no_kernel = good.substr(0, psk) + "END\n";
  struct row {
    const char* name;
    std::string text;
    // Only a part of the message, looked up with find, so "the kernel bodies: " matches whatever
    // detail follows it.
    const char* fault;
  } rows[] = {
      {"matrix_names_a_line", with("G 2 ARC 0 1 1 ", "G 2 ARC 0 1 4 "), "a matrix pid names no matrix"},
      {"payload_of_another_type", with("G 2 ARC", "G 2 LINE"), "unknown payload kind LINE for type 5"},
      {"short_payload", with("G 4 LINE 0 0 6", "G 4 LINE 0 0 7"), "a field is missing"},
      {"zero_radius", with(" 0 0 0 2\n", " 0 0 0 0\n"), "an ARC's angles or radius are not valid"},
      {"wcs_names_a_line", with("WCS 9", "WCS 4"), "the WCS names no coordinate system"},
      {"kernel_lines_missing", with("PSK ", "PSK 9"), "the kernel bodies end early"},
      {"kernel_text_corrupt", with("E 1 5006", "E 1 5099"), "the kernel bodies: "},
      {"body_of_no_kernel_body", with("G 3 BODY 1 1", "G 3 BODY 1 2"), "kernel body 2 that is missing"},
      {"body_without_kernel", no_kernel, "a body without kernel bodies"},
  };
  const std::string file = path("bad.prt");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The temporary stream is destroyed at the end of the statement, which writes out and closes
    // the file before it is read below.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << r.text;
    std::vector<nxk_prt_record> recs;
    std::string fault;
    // The same file goes through the reader, which gives the message, and then through the open
    // call, which gives only the code.
    EXPECT_EQ(nxk_read_part_file(file.c_str(), &recs, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_NE(fault.find(r.fault), std::string::npos) << fault;
    // Starts at 7, so the check below proves that a failed open sets the tag to 0.
    tag_t part = 7;
    nx_load_status st;
    EXPECT_EQ(UF_PART_open(file.c_str(), &part, &st), NXK_ERR_BAD_PART_FILE);
    EXPECT_EQ(part, 0);
    // Bodies read before the fault was found are gone again.
    EXPECT_EQ(psk_dump(), kernel_before);
  }
  // The good text reads, and reading it for its records leaves the kernel as it was.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(file.c_str(), &recs, &fault), 0) << fault;
  EXPECT_EQ(psk_dump(), kernel_before);
}

}  // namespace
