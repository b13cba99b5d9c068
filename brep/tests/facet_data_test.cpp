// Facet records (append, free, owner) and the run-wide facet and check-point tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "brep/facet/facet_data.h"
#include "framework/options.h"
#include "framework/run_log.h"

namespace {

// SetUp and TearDown both clear every variable named here, so a value inherited from the shell or
// set by one test cannot reach the next. A test that sets a further variable has to add it to this
// list.
const char* const kEnv[] = {"QVL_SURF_FACET_TOL", "QVL_COPTS_TOL", "QVL_COPTS_SPAN_TOL",
                            "QVL_COPTS_ANG_TOL", "QVL_COPTS_ANG_TOL_DEGREES", "QVL_MAX_COPTS",
                            "QVL_MAX_FACET"};

// Run log to a scratch file; tolerance, units and environment restored afterwards.
class FacetTol : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* e : kEnv) unsetenv(e);
    saved_tol_ = brep_options.surface_facet_tol;
    saved_uf_ = run_options.units_factor;
    progress_log.file = std::tmpfile();
  }
  void TearDown() override {
    for (const char* e : kEnv) unsetenv(e);
    brep_options.surface_facet_tol = saved_tol_;
    run_options.units_factor = saved_uf_;
    reset_progress_log();
  }
  // Flushing comes first so that buffered lines are in the file, and reading runs from the start
  // to end of file, which leaves the stream ready for further writes. The text therefore holds
  // everything logged since the file was opened, not just what came after the previous call.
  std::string log() {
    std::fflush(progress_log.file);
    std::rewind(progress_log.file);
    std::string s;
    char buf[512];
    while (std::fgets(buf, sizeof buf, progress_log.file)) s += buf;
    return s;
  }
  static int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
  }
  double saved_tol_ = 0.0, saved_uf_ = 1.0;
};

// A record of np points (x = base + i) with one triangle per three points.
face_facet_data triangles(int np, double base, int owner) {
  // np should be a multiple of three, or the last points belong to no facet. For np = 6 and base =
  // 100 the x values run from 100 to 105, u runs from 0 to 2.5, and the two facets use points 0 to
  // 2 and 3 to 5.
  face_facet_data d;
  init_facet_data(&d);
  EXPECT_EQ(grow_face_facet_data(&d, np, np / 3), 0);
  for (int i = 0; i < np; ++i) {
    d.points[3 * i] = base + i;
    d.uv[2 * i] = 0.5 * i;
  }
  // The counts in use are kept apart from the room made by grow_face_facet_data, so they are set
  // by hand once the arrays are filled.
  d.npts = np;
  for (int f = 0; f < np / 3; ++f) {
    facet& t = d.facets[(size_t)f];
    t.normal[2] = 1.0;
    t.nloops = 1;
    // A loop starts with its number of points, followed by their indices: the second facet gets
    // {3, 3, 4, 5}.
    t.loops = {3, 3 * f, 3 * f + 1, 3 * f + 2};
    t.owner = owner;
    t.vertex_normals.assign(9, 1.0);
  }
  d.nfacets = np / 3;
  return d;
}

}  // namespace

TEST(FacetRecord, AppendOffsetsIndicesAndMovesLoops) {
  face_facet_data target = triangles(3, 0.0, 4);
  face_facet_data source = triangles(6, 100.0, 9);
  ASSERT_EQ(append_face_facets(&source, &target), 0);
  EXPECT_EQ(target.npts, 9);
  EXPECT_EQ(target.nfacets, 3);
  EXPECT_GE(target.point_capacity, 9);
  EXPECT_GE(target.facet_capacity, 3);
  // Point 3 is the source's first point. Point 8 below is the source's point 5, whose u is 0.5 * 5
  // = 2.5, and the source's loop {3, 3, 4, 5} becomes {3, 6, 7, 8}: the leading count stays and
  // the indices go up by the target's three points.
  EXPECT_EQ(target.points[3 * 3], 100.0);
  EXPECT_EQ(target.uv[2 * 8], 2.5);
  EXPECT_EQ(target.facets[2].loops, (std::vector<int>{3, 6, 7, 8}));
  EXPECT_EQ(target.facets[1].owner, 9);
  EXPECT_EQ(target.facets[2].vertex_normals.size(), 9u);
  EXPECT_TRUE(source.facets[0].loops.empty());  // taken, not copied
  // Every loop index names a point in use, and each facet's points are its source's.
  for (int f = 0; f < target.nfacets; ++f)
    for (int k = 1; k <= 3; ++k) {
      // Entry 0 is skipped because it holds the loop's count, not a point.
      const int p = target.facets[(size_t)f].loops[(size_t)k];
      ASSERT_LT(p, target.npts);
      EXPECT_EQ(target.points[3 * p], f == 0 ? p : 100.0 + (p - 3));
    }
  set_facet_owner(&target, 21);
  for (int f = 0; f < target.nfacets; ++f) EXPECT_EQ(target.facets[(size_t)f].owner, 21);
  free_facet_data(&target);
  free_facet_data(&source);
}

TEST(FacetRecord, PointsWithoutFacetsAppendNothingButPointsAppend) {
  face_facet_data target = triangles(3, 0.0, 1);
  face_facet_data points_only;
  init_facet_data(&points_only);
  ASSERT_EQ(grow_face_facet_data(&points_only, 2, 0), 0);
  points_only.npts = 2;
  points_only.points[3] = 7.0;
  // A source without facets is accepted, but its two points are left behind and the target does
  // not even grow. Only append_face_points carries them over, and there the source's second point,
  // with x = 7, becomes point 4.
  ASSERT_EQ(append_face_facets(&points_only, &target), 0);
  EXPECT_EQ(target.npts, 3);
  EXPECT_EQ(target.nfacets, 1);
  EXPECT_EQ(target.point_capacity, 3);
  ASSERT_EQ(append_face_points(&points_only, &target), 0);
  EXPECT_EQ(target.npts, 5);
  EXPECT_EQ(target.nfacets, 1);
  EXPECT_EQ(target.points[3 * 4], 7.0);
  free_facet_data(&target);
  free_facet_data(&points_only);
}

TEST(FacetRecord, FreedRecordIsEmptyAndFillsAgain) {
  face_facet_data d = triangles(6, 0.0, 1);
  free_facet_data(&d);
  EXPECT_EQ(d.npts, 0);
  EXPECT_EQ(d.nfacets, 0);
  EXPECT_EQ(d.point_capacity, 0);
  EXPECT_TRUE(d.points.empty() && d.uv.empty() && d.facets.empty());
  free_facet_data(&d);  // safe twice
  face_facet_data more = triangles(3, 5.0, 2);
  // The freed record serves as a target without another init_facet_data, so freeing has to leave
  // it in a state that can grow again.
  ASSERT_EQ(append_face_facets(&more, &d), 0);
  EXPECT_EQ(d.npts, 3);
  EXPECT_EQ(d.nfacets, 1);
  EXPECT_EQ(d.points[0], 5.0);
  free_facet_data(&d);
  free_facet_data(&more);
}

TEST(FacetRecord, SourceWhoseLoopNamesAMissingPointIsRefused) {
  face_facet_data target = triangles(3, 0.0, 1);
  face_facet_data bad = triangles(3, 0.0, 1);
  // A record of three points has indices 0 to 2, so 3 is the first one out of range.
  bad.facets[0].loops = {3, 0, 1, 3};
  EXPECT_EQ(append_face_facets(&bad, &target), -1);
  EXPECT_EQ(target.npts, 3);
  EXPECT_EQ(target.nfacets, 1);
  // The refusal has to come before any loop is moved or any point added; a loop already taken
  // would be empty here.
  EXPECT_EQ(bad.facets[0].loops.size(), 4u);
}

TEST_F(FacetTol, FaceCheckRulesByCase) {
  // The last two fields are the number of times each message is expected in the row's log, not
  // flags returned by the call.
  struct row {
    double tol, uf;
    const char* env;
    double want;
    int too_small, env_error;
  };
  const row rows[] = {
      {-1.0, 1.0, nullptr, 0.01, 0, 0},             // unset, millimetres
      {-1.0, 25.4, nullptr, 0.01 / 25.4, 0, 0},     // unset, inches
      {-1.0, 1000.0, nullptr, 0.00001, 0, 0},       // unset, metres
      {0.000001, 1.0, nullptr, 0.01, 1, 0},         // given but too small
      {0.000001, 1.0, "0.2", 0.2, 1, 0},            // too small, environment instead
      {-1.0, 1.0, "0", 0.01, 0, 1},                 // environment 0
      {-1.0, 1.0, "abc", 0.01, 0, 1},               // environment text is no number
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.tol);
    SCOPED_TRACE(r.env ? r.env : "no env");
    // Each row gets a log of its own, since log() returns the whole file and the counts below
    // would otherwise add up over the rows.
    std::fclose(progress_log.file);
    progress_log.file = std::tmpfile();
    brep_options.surface_facet_tol = r.tol;
    run_options.units_factor = r.uf;
    if (r.env) setenv("QVL_SURF_FACET_TOL", r.env, 1);
    else unsetenv("QVL_SURF_FACET_TOL");
    EXPECT_NEAR(settle_face_check_facet_tol(), r.want, 1e-12);
    EXPECT_NEAR(brep_options.surface_facet_tol, r.want, 1e-12);
    // A second face uses the stored value without a word.
    EXPECT_NEAR(settle_face_check_facet_tol(), r.want, 1e-12);
    const std::string text = log();
    // The log is read after both calls, so three lines in all means that the second call added
    // none.
    EXPECT_EQ(count(text, "<SURF_CHCK>"), 3);
    EXPECT_EQ(count(text, "<SURF_CHCK>    -  or, env variable 'QVL_SURF_FACET_TOL'\n"), 1);
    EXPECT_EQ(count(text, "<INFO> - facet tol 0.000001 too small, using default '0.01/units'\n"),
              r.too_small);
    // Both "0" and "abc" are reported as 0.000000, so text that is no number ends in the same
    // message as a zero.
    EXPECT_EQ(count(text, "<INFO> - Error - facet tol supplied 0.000000 too small, using "
                          "default '0.01/units' = 0.010000\n"),
              r.env_error);
  }
}

TEST_F(FacetTol, GivenToleranceIsUsedSilently) {
  brep_options.surface_facet_tol = 0.05;
  // A usable tolerance wins over the environment here: 0.05 stays although the variable says 3.
  setenv("QVL_SURF_FACET_TOL", "3", 1);
  EXPECT_EQ(settle_face_check_facet_tol(), 0.05);
  EXPECT_EQ(log(), "");
}

TEST_F(FacetTol, CoptsEnvironmentToleranceStaysForTheRun) {
  brep_options.surface_facet_tol = 0.01;  // from facet_tol
  // Unlike QVL_SURF_FACET_TOL in the test above, this variable overrides a tolerance that is
  // already usable, and the 0.5 is written back to brep_options. The span and angle keep their
  // defaults of 1000000 and pi / 6 because their variables are unset.
  setenv("QVL_COPTS_TOL", "0.5", 1);
  double span = 0.0, ang = 0.0;
  EXPECT_EQ(copts_tolerances(&span, &ang), 0.5);
  EXPECT_EQ(span, 1000000.0);
  EXPECT_NEAR(ang, M_PI / 6.0, 1e-15);
  EXPECT_EQ(brep_options.surface_facet_tol, 0.5);
  // Later facetting of the run sees 0.5 too, even with the variable gone.
  unsetenv("QVL_COPTS_TOL");
  EXPECT_EQ(settle_face_check_facet_tol(), 0.5);
  EXPECT_EQ(copts_tolerances(&span, &ang), 0.5);
  EXPECT_EQ(log(), "");
}

TEST_F(FacetTol, CoptsDefaultsAndAngles) {
  double span = 0.0, ang = 0.0;
  // This value is given but too small, so the default applies in the run's units: 0.01 / 25.4,
  // about 0.00039. Ten degrees come back as 0.174533 radians.
  brep_options.surface_facet_tol = 0.00005;
  run_options.units_factor = 25.4;
  setenv("QVL_COPTS_ANG_TOL_DEGREES", "10", 1);
  setenv("QVL_COPTS_SPAN_TOL", "4.5", 1);
  EXPECT_NEAR(copts_tolerances(&span, &ang), 0.01 / 25.4, 1e-15);
  EXPECT_NEAR(ang, 0.174533, 1e-6);
  EXPECT_EQ(span, 4.5);
  std::string text = log();
  EXPECT_EQ(count(text, "<INFO> - facet tol 0.000050 too small, using default '0.01/units'\n"), 1);
  EXPECT_EQ(count(text, "<CURVE_CHCK>"), 3);
  setenv("QVL_COPTS_ANG_TOL", "0.25", 1);  // radians win over degrees
  copts_tolerances(&span, &ang);
  EXPECT_EQ(ang, 0.25);
  // A too small environment value falls back to the default with the two error lines.
  brep_options.surface_facet_tol = 0.02;
  setenv("QVL_SURF_FACET_TOL", "0.000001", 1);
  setenv("QVL_COPTS_TOL", "0.3", 1);  // read only without QVL_SURF_FACET_TOL
  run_options.units_factor = 1.0;
  // The mere presence of QVL_SURF_FACET_TOL keeps the 0.3 from being read, and its too small value
  // displaces the given 0.02 as well, which leaves 0.01 / 1.0.
  EXPECT_EQ(copts_tolerances(&span, &ang), 0.01);
  text = log();
  EXPECT_EQ(count(text, "<INFO> - Error - chordal deviation tol supplied 0.000001 too small\n"), 1);
  EXPECT_EQ(count(text, "<INFO>       using default '0.01/units' = 0.010000\n"), 1);
}

TEST_F(FacetTol, CheckPointLimit) {
  EXPECT_EQ(facet_check_point_limit(500), 500);
  setenv("QVL_MAX_FACET", "40", 1);
  EXPECT_EQ(facet_check_point_limit(500), 40);
  // Once both variables are set QVL_MAX_COPTS decides, even though its 100 is larger than the 40
  // of QVL_MAX_FACET. It is an upper limit, so a request for 60 passes unchanged.
  setenv("QVL_MAX_COPTS", "100", 1);
  EXPECT_EQ(facet_check_point_limit(500), 100);
  EXPECT_EQ(facet_check_point_limit(60), 60);
  // Zero counts as a limit of no points, not as an unset variable.
  setenv("QVL_MAX_COPTS", "0", 1);
  EXPECT_EQ(facet_check_point_limit(500), 0);
  setenv("QVL_MAX_COPTS", "50000", 1);
  // With 50000 in the variable the result is 1000, neither the variable's value nor the 40000
  // asked for.
  EXPECT_EQ(facet_check_point_limit(40000), 1000);
}
