// Trim analysis of linear sweeps ending at faces or surfaces, and trim-face selection.

#include <cmath>

#include "dbio/src/UG/features/trim_analysis_ug.h"
#include "gco/records/cylinder.h"
#include "ug_feature_fixture.h"

namespace {

// Builds small sweeps, boxes and reference faces in a new NX part, runs the trim analysis and the
// trim-face selection on them, and checks the numbers, tags and log text that come back. In the
// first half sweep() turns a list of limits into a primitive, analyse() runs it, and the result is
// read together with the contour, which the analysis can move inside the block. In the second half
// select() passes reference faces and two bodies to the selection and copies the faces out of the
// NX lists. Injected faults stay set until cleared, so they are cleared before the next run.
struct trim_test : ug_feature_test {
  std::vector<int> contour;  // the profile's curves: a 10 mm square at z = 0 from (0, 0, 0)

  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    nxk_clear_calls();
  }
  // A sweep along +z with the given limits (ids and kinds) and stored limit frames.
  int sweep(const std::vector<int>& limits, const std::vector<int>& kinds, const double frame1[9],
            const double frame2[9], double limit1 = 0, double limit2 = 100, int limit_type = 1) {
    const vec3 c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // A test may call sweep() several times; contour_start() must read the curves of the latest
    // one, so the old ids go first.
    contour.clear();
    // The modulo closes the loop: for i = 3 the line runs from (0, 10, 0) back to (0, 0, 0).
    for (int i = 0; i < 4; ++i) contour.push_back(line(c[i], c[(i + 1) % 4]));
    const int32_t ids[4] = {contour[0], contour[1], contour[2], contour[3]};
    const double values[4] = {0, 0, 0, 0};
    const char* texts[4] = {"0.0", "0.0", "0.0", "0.0"};
    gco::cont_dom* dom = create_cont_dom(2600, 4, ids, values, texts);
    gco::cont_sol* sol = create_cont_sol(2600, 1, &dom, 1);
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    gco::cont_def* def = create_cont_def(2600, 1, &sol, frame);
    // The definition is built from the solution list, and that from the domain, so both are
    // released after create_cont_def has read them.
    free_cont_dom_list(&sol);
    free_cont_dom(&dom);
    auto* s = create_plswp(-1);
    s->feature = info({}, limits, kinds, {});
    s->profile = def;
    // With the direction along +z, distances along the sweep are plain z values, which is what the
    // expected limits in the tests count on.
    s->direction[2] = 1;
    s->limit_type = limit_type;
    s->limit1 = limit1;
    s->limit2 = limit2;
    for (int i = 0; i < 9; ++i) s->frame1[i] = frame1[i], s->frame2[i] = frame2[i];
    return psol(8, s);
  }
  // The contour's first point.
  vec3 contour_start() {
    auto* s = static_cast<gco::string*>(block.slots[contour[0]].record);
    return {s->sections[0].points[0], s->sections[0].points[1], s->sections[0].points[2]};
  }
  // Where a line along z through (x, y) meets the NX plane (distance check by the stand-in).
  bool plane_holds(tag_t pl, const vec3& p) {
    tag_t pt = 0;
    EXPECT_EQ(UF_CURVE_create_point(p.data(), &pt), 0);
    int n = 0;
    nx_intersect_info* info_out = nullptr;
    // The point itself is intersected with the plane, so one intersection means that it lies
    // within 1e-6 of it and none means that it lies off it.
    EXPECT_EQ(UF_MODL_intersect_objects(pt, pl, 1e-6, &n, &info_out), 0);
    if (info_out) UF_free(info_out);
    // The helper point is removed again, so that it does not show in later object counts.
    UF_OBJ_delete_object(pt);
    return n == 1;
  }
  // Only the sign of nz counts. Swapping the two axes turns the normal round: (0, 1, 0) x (1, 0,
  // 0) = (0, 0, -1).
  int zplane(double z, double nz = 1) {
    return nz > 0 ? plane({0, 0, z}, {1, 0, 0}, {0, 1, 0}) : plane({0, 0, z}, {0, 1, 0}, {1, 0, 0});
  }
  // Everything starts at 0, which differs from the directions of 1 and limits of +-5000 that the
  // analysis sets at first; a check for those values therefore proves that they were written.
  struct result {
    int status = 0;
    tag_t tags[2] = {0, 0};
    int dirs[2] = {0, 0};
    double limits[2] = {0, 0};
  };
  result analyse(int prim) {
    result r;
    r.status = trim_analysis_ug(&block, prim, r.tags, r.dirs, r.limits);
    return r;
  }
};

// Nine numbers: a point, then two axes lying in the plane. Their cross product is the normal, here
// (1, 0, 0) x (0, 1, 0) = (0, 0, 1), so both stored planes face along the sweep.
const double kStart[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const double kEnd[9] = {0, 0, 100, 1, 0, 0, 0, 1, 0};

TEST_F(trim_test, OnePlaneLimitCutOnceGoesFiftyMillimetresBeyond) {
  const int limit = zplane(40);
  const result r = analyse(sweep({limit}, {0}, kStart, kEnd));
  ASSERT_EQ(r.status, 0);
  ASSERT_NE(r.tags[0], 0);
  // With one limit the other side gets no trim object, yet its limit and direction are still
  // filled in.
  EXPECT_EQ(r.tags[1], 0);
  EXPECT_TRUE(plane_holds(r.tags[0], {3, 7, 40}));
  // The far side takes the end plane (nearer to nothing: |Q - S0| = 40 < |Q - S1| = 60).
  EXPECT_NEAR(r.limits[0], 40 - 50, 1e-6);
  EXPECT_NEAR(r.limits[1], 100 + 50, 1e-6);
  EXPECT_EQ(r.dirs[0], 1);
  EXPECT_EQ(r.dirs[1], 1);
  EXPECT_EQ(alive(UF_line_type), 0);  // the sweep line went
  EXPECT_NEAR(contour_start()[2], 0, 1e-12);
}

TEST_F(trim_test, SidesMetInTheWrongOrderSwapWithTheirDirections) {
  // The first limit lies at z = 80 facing down, the second at z = 30 facing up.
  const int far = zplane(80, -1), near = zplane(30, 1);
  // The limits are passed in the order far, near. The result must be ordered along the sweep, so
  // tags, limits and directions all have to change places together; a swap of the limits alone
  // would leave the plane at z = 80 on side 0.
  const result r = analyse(sweep({far, near}, {0, 0}, kStart, kEnd));
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(plane_holds(r.tags[0], {0, 0, 30}));
  EXPECT_TRUE(plane_holds(r.tags[1], {0, 0, 80}));
  // The lower cut gives 30 - 50 = -20 and the upper one 80 + 50 = 130, both measured from the
  // profile at z = 0.
  EXPECT_NEAR(r.limits[0], 30 - 50, 1e-6);
  EXPECT_NEAR(r.limits[1], 80 + 50, 1e-6);
  // Side 0 now faces along the sweep (+1), side 1 against it (+1); unswapped both were -1.
  EXPECT_EQ(r.dirs[0], 1);
  EXPECT_EQ(r.dirs[1], 1);
}

TEST_F(trim_test, FaceLimitMovesTheContourOnlyOntoAPlaneAcrossTheSweep) {
  struct row {
    const char* name;
    double cos;  // N . d of the stored end plane
    double z;    // where the contour ends up
  } rows[] = {{"across", 1.0, 100}, {"tilted", 0.99, 0}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    const double s = std::sqrt(1 - w.cos * w.cos);
    // The axes (1, 0, 0) and (0, cos, s) give the normal (0, -s, cos), so its product with the +z
    // sweep is cos itself. For 0.99 the plane leans about 8 degrees, which is already enough to
    // leave the contour where it was.
    const double end[9] = {0, 0, 100, 1, 0, 0, 0, w.cos, s};
    const int limit = square_face({0, 0, 40}, 2);
    // sweep() draws a new contour at z = 0 for each row, so the move to z = 100 in the first row
    // cannot pass for a result of the second.
    const result r = analyse(sweep({limit}, {0}, kStart, end));
    ASSERT_EQ(r.status, 0);
    // The limit comes from the face at z = 40, giving 40 - 50 = -10, while the contour goes to the
    // stored end plane at z = 100. The two results have different sources.
    EXPECT_NEAR(r.limits[0], -10, 1e-6);
    EXPECT_NEAR(contour_start()[2], w.z, 1e-6);
    auto* last = static_cast<gco::string*>(block.slots[contour[2]].record);
    // points holds x, y, z of the start and then of the end, so index 5 is the z of the line's
    // second point. Checking the third curve as well shows that the move is not confined to the
    // first one.
    EXPECT_NEAR(last->sections[0].points[5], w.z, 1e-6);
  }
}

TEST_F(trim_test, UnusableLimitsKeepTheInitialResult) {
  // A cylinder stands for a limit of a type that yields no trim plane; the rows below add an empty
  // list, an id outside the block and a plane that the sweep line runs beside.
  auto* cyl = create_cylinder(-1);
  const int bad = add(GCO_CYLINDER, cyl);
  struct row {
    const char* name;
    double units;
    std::vector<int> limits;
  } rows[] = {{"cylinder, mm", 1.0, {bad}},
              {"cylinder, inch", 25.4, {bad}},
              {"no limits", 1.0, {}},
              {"id beyond the block", 1.0, {7000}},
              {"plane along the sweep, never met", 1.0, {plane({5, 0, 0}, {0, 1, 0}, {0, 0, 1})}}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    // The factor has to be set before the analysis, because the initial limits are converted with
    // it.
    run_options.units_factor = w.units;
    // The rows share one part, so the counts are compared with those before the run rather than
    // with 0. Equal counts mean that the sweep line and any plane made on the way were removed.
    const int lines = alive(UF_line_type), planes = alive(UF_plane_type);
    const result r = analyse(sweep(w.limits, {0}, kStart, kEnd));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.tags[0], 0);
    EXPECT_EQ(r.tags[1], 0);
    EXPECT_EQ(r.dirs[0], 1);
    EXPECT_EQ(r.dirs[1], 1);
    // The initial limits are 5000 mm either way in part units: with a factor of 25.4 they become
    // about -196.85 and 196.85.
    EXPECT_DOUBLE_EQ(r.limits[0], -5000 / w.units);
    EXPECT_DOUBLE_EQ(r.limits[1], 5000 / w.units);
    EXPECT_EQ(alive(UF_line_type), lines);
    EXPECT_EQ(alive(UF_plane_type), planes);
    EXPECT_NEAR(contour_start()[2], 0, 1e-12);
  }
  run_options.units_factor = 1.0;
}

TEST_F(trim_test, ASideNeverMetLeavesTheOtherSideGoingOn) {
  // The second plane is x = 5, spanned by y and z. It contains the sweep direction, so a line at x
  // = 0 stays 5 mm away from it for its whole length.
  const int met = zplane(40), missed = plane({5, 0, 0}, {0, 1, 0}, {0, 0, 1});
  const result r = analyse(sweep({met, missed}, {0, 0}, kStart, kEnd));
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(plane_holds(r.tags[0], {0, 0, 40}));
  EXPECT_EQ(r.tags[1], 0);
  EXPECT_NEAR(r.limits[0], -10, 1e-6);
  // The side that is never met keeps the initial 5000, without the 50 mm that a cut would add.
  EXPECT_DOUBLE_EQ(r.limits[1], 5000);
  EXPECT_EQ(r.dirs[1], 1);
  // The one plane left is the trim plane of side 0; nothing remains from the attempt on side 1.
  EXPECT_EQ(alive(UF_plane_type), 1);
}

TEST_F(trim_test, LimitsFromSideDataInClosedForm) {
  // Intersections 30 mm apart give h = 15 mm; a single cut or none within 0.01 mm gives 50.
  struct row {
    const char* name;
    double near0, far0, q0, near1, far1, q1;  // q: z of the nearest intersection
    double limit0, limit1;
  } rows[] = {
      {"start limit met twice", 20, 50, 20, 100, 100, 100, 20 - 15, 100 + 50},
      {"end limit met twice", 0, 0, 0, 60, 90, 60, 0 - 50, 60 + 15},
      {"start behind the profile", 20, 20, -20, 70, 70, 70, -20 - 50, 70 + 50},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    // With the profile point at the origin and a unit direction along z, the z of q is the signed
    // distance along the sweep.
    const double p[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    ug_trim_side sides[2];
    // nearest and farthest carry no sign, so q has to tell on which side of the profile the cut
    // lies. In the third row the distance is 20 but q is at -20, and the limit becomes -20 - 50 =
    // -70.
    sides[0].nearest = w.near0, sides[0].farthest = w.far0, sides[0].has_q = true;
    sides[0].q[2] = w.q0;
    sides[1].nearest = w.near1, sides[1].farthest = w.far1, sides[1].has_q = true;
    sides[1].q[2] = w.q1;
    tag_t tags[2] = {0, 0};
    int dirs[2] = {1, 1};
    double limits[2] = {-5000, 5000};
    // Called on its own with plain numbers. In the first row 50 - 20 = 30 gives h = 15 and a limit
    // of 20 - 15 = 5, while the single cut at 100 gives 150.
    trim_side_limits_ug(p, d, sides, tags, dirs, limits);
    EXPECT_NEAR(limits[0], w.limit0, 1e-12);
    EXPECT_NEAR(limits[1], w.limit1, 1e-12);
  }
}

TEST_F(trim_test, NonParallelLimitsInClosedForm) {
  // Start plane through (0, 0, -10) tilted about x by 30 degrees; end plane z = 100 facing
  // down. The sweep line x = y = 0 meets them at z = -10 and z = 100.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  // The normal is (0, -sin 30, cos 30), so the plane faces partly along the sweep.
  const double start[9] = {0, 0, -10, 1, 0, 0, 0, c, s};
  const double end[9] = {0, 0, 100, 0, 1, 0, 1, 0, 0};
  tag_t tags[2] = {0, 0};
  int dirs[2] = {0, 0};
  double limits[2] = {0, 0};
  // Limit type 2 is passed with no limit ids and both distances 0: the two stored frames alone
  // must produce the planes.
  ASSERT_EQ(non_parallel_limits_ug(&block, sweep({}, {}, start, end, 0, 0, 2), tags, dirs, limits), 0);
  // The margin here is 5000, not the 50 of a cut by a limit object, so the sides end at -5010 and
  // 5100.
  EXPECT_NEAR(limits[0], -10 - 5000, 1e-9);
  EXPECT_NEAR(limits[1], 100 + 5000, 1e-9);
  // N0 . d = cos 30 > 0: side 0 +1; N1 . d = -1 < 0: side 1 +1.
  EXPECT_EQ(dirs[0], 1);
  EXPECT_EQ(dirs[1], 1);
  EXPECT_TRUE(plane_holds(tags[0], {0, 0, -10}));
  // The point lies 20 mm up the tilted axis, at about (0, 17.32, 0). A level plane through z = -10
  // would pass the check above but not this one.
  EXPECT_TRUE(plane_holds(tags[0], {0, c * 20, -10 + s * 20}));
  EXPECT_TRUE(plane_holds(tags[1], {7, 3, 100}));
  // Given the other way round, the sides swap.
  ASSERT_EQ(non_parallel_limits_ug(&block, sweep({}, {}, end, start, 0, 0, 2), tags, dirs, limits), 0);
  EXPECT_NEAR(limits[0], -10 - 5000, 1e-9);
  EXPECT_TRUE(plane_holds(tags[0], {0, 0, -10}));
  // A sweep along a limit plane has no limit there.
  const double along[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The axes x and z give the normal (0, -1, 0), whose product with the sweep direction is 0.
  // There is no crossing to compute, and the call reports -1.
  EXPECT_EQ(non_parallel_limits_ug(&block, sweep({}, {}, along, end, 0, 0, 2), tags, dirs, limits), -1);
}

TEST_F(trim_test, SweepLineGoesWhenACallFails) {
  const int limit = zplane(40);
  const int prim = sweep({limit}, {0}, kStart, kEnd);
  // Makes the first intersection call return 990008, at a point where the sweep line already
  // exists and still has to be deleted.
  ASSERT_EQ(nxk_fault("UF_MODL_intersect_objects", 1, 990008, 0), 0);
  const result r = analyse(prim);
  nxk_clear_faults();
  EXPECT_EQ(r.status, 990008);
  EXPECT_TRUE(logged("Failure to intersect plane with sweep line")) << log();
  EXPECT_EQ(alive(UF_line_type), 0);
  EXPECT_EQ(leftovers(), kClean);
  ASSERT_EQ(nxk_fault("uf5374", 1, 990008, 0), 0);
  // A failure in making the trim object comes back as -1, unlike the failed intersection above,
  // whose NX code is passed on unchanged. The same primitive is used again.
  EXPECT_EQ(analyse(prim).status, -1);
  nxk_clear_faults();
  EXPECT_TRUE(logged("ERROR : -1 in creation of prism trimming object")) << log();
}

// Holds two boxes 100 mm apart in x: a covers 100 x 50 x 20 from the origin, b is a 50 mm cube
// starting at x = 200. Their top faces are centred on (50, 25, 20) and (225, 25, 50), the points
// that the references below are placed on or near.
struct select_test : ug_feature_test {
  tag_t a = 0, b = 0;
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    a = box({0, 0, 0}, {100, 50, 20});
    b = box({200, 0, 0}, {50, 50, 50});
    nxk_clear_calls();
  }
  struct result {
    // The status starts at -1, so a 0 read later was written by the selection.
    int rc = 0, status = -1;
    std::vector<std::vector<tag_t>> faces;
  };
  // Wraps the reference faces in a primitive of type 16, runs the selection and returns the chosen
  // faces as one vector for each list handed over.
  result select(const std::vector<int>& limits, const std::vector<tag_t>& bodies) {
    result r;
    auto* h = new gco::phole();
    h->feature = info({}, limits, {}, {});
    const int prim = psol(16, h);
    int first_free = block.count;
    std::vector<nx_list_p> lists;
    r.rc = select_trim_faces_ug(&block, &first_free, prim, static_cast<int>(bodies.size()), bodies.data(),
                                &r.status, &lists);
    // The lists belong to the caller once they are handed over, also when the call fails. Deleting
    // them here means that leftovers() reports just what the selection itself failed to release.
    for (nx_list_p l : lists) {
      r.faces.push_back(items(l));
      UF_MODL_delete_list(&l);
    }
    return r;
  }
};

TEST_F(select_test, StatusesOfTheSelection) {
  const tag_t a_top = face_at(a, {50, 25, 20}), b_top = face_at(b, {225, 25, 50});
  {
    SCOPED_TRACE("good");
    // The references lie 0.005 mm apart and share one face, yet the status is 0. Further down a
    // reference 1 mm from its neighbour does count as an extra one and gives status 2.
    const int refs[2] = {square_face({50, 25, 20}, 2), square_face({50.005, 25, 20}, 2)};
    const int slots = block.count + 1;  // and the psol
    const result r = select({refs[0], refs[1]}, {a, b});
    // Without diagnostics: no points, no reference solids in the block.
    EXPECT_EQ(alive(UF_point_type), 0);
    EXPECT_EQ(block.count, slots);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, 0);
    // There is one list for each body, in the order the bodies were given, and it is empty for a
    // body without a chosen face.
    EXPECT_EQ(r.faces, (std::vector<std::vector<tag_t>>{{a_top}, {}}));
  }
  {
    SCOPED_TRACE("far");
    // The reference floats 20 mm above the top of the box. The nearest face is still chosen, and
    // status 1 tells that it was far away.
    const result r = select({square_face({50, 25, 40}, 2)}, {a, b});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.faces, (std::vector<std::vector<tag_t>>{{a_top}, {}}));
  }
  {
    SCOPED_TRACE("fewer faces than references");
    // One reference on each face of the box and a seventh 1 mm beside the top one: every
    // face selected lies near a reference.
    const std::vector<int> refs = {square_face({50, 25, 0}, 2),  square_face({50, 25, 20}, 2),
                                   square_face({0, 25, 10}, 0),  square_face({100, 25, 10}, 0),
                                   square_face({50, 0, 10}, 1),  square_face({50, 50, 10}, 1),
                                   square_face({51, 25, 20}, 2)};
    const result r = select(refs, {a});
    // Seven references lead to six faces.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.faces.size(), 1u);
    EXPECT_EQ(r.faces[0].size(), 6u);
    EXPECT_TRUE(logged("WARNING : Mismatch in the number of faces selected for feature"));
    EXPECT_TRUE(logged("WARNING : This may cause a modelling error - check output part"));
  }
  {
    SCOPED_TRACE("faces on two bodies");
    const result r = select({square_face({50, 25, 20}, 2), square_face({225, 25, 50}, 2)}, {a, b});
    EXPECT_EQ(r.status, 3);
    // Status 3 is a warning: both faces are still returned, each under its own body.
    EXPECT_EQ(r.faces, (std::vector<std::vector<tag_t>>{{a_top}, {b_top}}));
    EXPECT_TRUE(logged("WARNING : Trim faces belong to more than one body - not allowed in UG"));
  }
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(select_test, AFailedCallStopsTheSelectionAndFreesTheCombinedList) {
  const int ref = square_face({50, 25, 20}, 2);
  struct row {
    const char* fault;
    // Number of the call that fails. For the first row it is 2, so the first body's faces are
    // already in hand when the second body's request fails.
    int k;
    const char* logged;
    // Faces are gathered from both bodies before the choice is made, so the first two faults hand
    // over nothing. The owning body is asked later, when both lists exist.
    size_t lists;  // per-body lists already handed over
  } rows[] = {{"UF_MODL_ask_body_faces", 2, "Failure to ask body faces", 0},
              {"UF_MODL_ask_bounding_box", 3, "Failure to ask body face bounding box", 0},
              {"UF_MODL_ask_face_body", 1, "Failure to ask face body", 2}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.fault);
    ASSERT_EQ(nxk_fault(w.fault, w.k, 990008, 0), 0);
    const result r = select({ref}, {a, b});
    nxk_clear_faults();
    EXPECT_EQ(r.rc, 990008);
    EXPECT_EQ(r.faces.size(), w.lists);
    EXPECT_TRUE(logged(w.logged)) << log();
    EXPECT_EQ(leftovers(), kClean);
  }
}

TEST_F(select_test, DiagnosticFaceSolidNeedsRoomInTheBlock) {
  write_options.feat_diags = 1;
  const int ref = square_face({50, 25, 20}, 2);
  // A fixed block cannot grow: the diagnostic solid is skipped, the selection goes on.
  gco_block fixed = fixed_block_view(block.slots, block.count, block.count);
  auto* h = new gco::phole();
  h->feature = info({}, {ref}, {}, {});
  const int prim = psol(16, h);
  // psol() has added a slot since the view was taken, so the count is brought up to date. Capacity
  // is set to the same number, which leaves no room for another slot.
  fixed.count = block.count;
  fixed.capacity = block.count;
  int first_free = block.count;
  int status = -1;
  std::vector<nx_list_p> lists;
  ASSERT_EQ(select_trim_faces_ug(&fixed, &first_free, prim, 1, &a, &status, &lists), 0);
  EXPECT_EQ(status, 0);
  // An unchanged index shows that no slot was taken for the diagnostic solid.
  EXPECT_EQ(first_free, block.count);
  EXPECT_EQ(items(lists[0]), std::vector<tag_t>{face_at(a, {50, 25, 20})});
  UF_MODL_delete_list(&lists[0]);
  // The reference centre point is a diagnostic object.
  EXPECT_EQ(alive(UF_point_type), 1);
}

}  // namespace
