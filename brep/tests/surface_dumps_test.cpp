// The detailed psurface and pcurve listings of the face diagnostics dump, against surfaces
// and curves whose derivatives are known in closed form.

#include <gtest/gtest.h>

#include <string>

#include "brep/prep/face_dump.h"
#include "brep/prep/surface_dumps.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

// Degree 1 in both directions, 2 rows of ncols points (x, y, z) at y = 0 and y = 1.
gco::psurface* ruled_net(int degree_u, int ncols, const double* xz, const double* uknots) {
  std::vector<double> net;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < ncols; ++i) {
      // A point's y is its row, and v runs from 0 to 1 over the two rows, so y = v. The fourth
      // value is the weight.
      net.push_back(xz[2 * i]);
      net.push_back(row);
      net.push_back(xz[2 * i + 1]);
      net.push_back(1.0);
    }
  const double vk[2] = {0, 1}, o[3] = {0, 0, 0};
  // The u knots number ncols + degree_u - 1, with the end value stored degree_u times when
  // clamped: two values for two columns at degree 1, four for three columns at degree 2.
  return create_psurface(802, degree_u, 1, ncols, 2, net.data(), 0.0, uknots, vk, o, 0, 0, 0, 0, 0, 0, 0);
}

// The capture lasts for this one call, so the text of one listing does not run into the next.
std::string listing(gco::psurface* s, double tol) {
  testsupport::run_log_capture log;
  dump_psurface_derivatives(s, tol);
  return log.str();
}

// The run is reset on both sides of a test, so that nothing carries over from an earlier test or
// into a later one.
class SurfaceDumps : public ::testing::Test {
 protected:
  void SetUp() override { freshrun::reset_run(); }
  void TearDown() override { freshrun::reset_run(); }
};

TEST_F(SurfaceDumps, FlatPatchGolden) {
  // S(u, v) = (2u, v, 0): du = (2, 0, 0), dv = (0, 1, 0), no second derivatives.
  const double xz[4] = {0, 0, 2, 0}, uk[2] = {0, 1};
  gco::psurface* s = ruled_net(1, 2, xz, uk);
  // The text is compared whole, spaces at line ends included. Both knot lists are checked before
  // the first patch is listed.
  std::string want =
      "----------- GCO PSURFACE DERIVATIVES -----------\n"
      "Checking Uknotslist:\n"
      "  Uknotslist OK\n"
      "Checking Vknotslist:\n"
      "  Vknotslist OK\n"
      "Derivative equality tolerance being used = 0.001000\n"
      "Degree in u-direction:  1\n"
      "Degree in v-direction:  1\n"
      "# of rows in control polygon:  2\n"
      "# of cols in control polygon:  2\n"
      "# of patches in u-direction:  1\n"
      "# of patches in v-direction:  1\n"
      "\n"
      "Patch corners numbered as follows:\n"
      "     +--------+\n"
      "  ^  |2      3|\n"
      "  |  |        |\n"
      "  v  |        |\n"
      "     |0      1|\n"
      "     +--------+\n"
      "         u->\n"
      "\n"
      "Patch (0,0):\n";
  // u grows from corner 0 to 1 and v from 0 to 2, so x = 2u is 2 at corners 1 and 3, and y = v is
  // 1 at corners 2 and 3.
  const char* pnt[4] = {"X0.000000 Y0.000000 Z0.000000", "X2.000000 Y0.000000 Z0.000000",
                        "X0.000000 Y1.000000 Z0.000000", "X2.000000 Y1.000000 Z0.000000"};
  // du and dv are constant over this patch, so the corners differ in their point alone. A zero
  // second derivative gives curvature 0 and a radius printed as Infinite; the zero dudv gets a
  // zero direction, not the result of dividing by its length.
  for (int c = 0; c < 4; ++c)
    want += "  Corner " + std::to_string(c) + ":\n    Pnt  =  " + pnt[c] +
            "\n"
            "    du   =  2.000000 0.000000 0.000000\n"
            "            Magnitude = 2.000000, Unit dirn = 1.000000 0.000000 0.000000\n"
            "    d2u  =  0.000000 0.000000 0.000000  (Cur = 0.000000, Rad = Infinite)\n"
            "    dv   =  0.000000 1.000000 0.000000\n"
            "            Magnitude = 1.000000, Unit dirn = 0.000000 1.000000 0.000000\n"
            "    d2v  =  0.000000 0.000000 0.000000  (Cur = 0.000000, Rad = Infinite)\n"
            "    dudv =  0.000000 0.000000 0.000000\n"
            "            Magnitude = 0.000000, Unit dirn = 0.000000 0.000000 0.000000\n";
  // Widths and heights are distances between corner points, 2 along u and 1 along v. The parameter
  // range is 1 each way, so the distance per unit of parameter is the same number, and equal
  // opposite sides give a ratio of 1.
  want +=
      "      Patch width corners  0 -> 1 =  2.000000\n"
      "      Patch width corners  2 -> 3 =  2.000000\n"
      "      Patch height corners 0 -> 2 =  1.000000\n"
      "      Patch height corners 1 -> 3 =  1.000000\n"
      "      Dist per unit param along vmin =  2.000000\n"
      "      Dist per unit param along vmax =  2.000000\n"
      "         Ratio =  1.000000\n"
      "      Dist per unit param along umin =  1.000000\n"
      "      Dist per unit param along umax =  1.000000\n"
      "         Ratio =  1.000000\n"
      "\n"
      "U knots  0.000000 1.000000 \n"
      " \nV knots  0.000000 1.000000 \n"
      " \n";
  EXPECT_EQ(listing(s, 0.001), want);
  free_psurface(&s);
}

TEST_F(SurfaceDumps, KinkAcrossAPatchJoinIsReported) {
  // Two patches in u: x runs 0 -> 1 -> 2 while z bends down by 1 on the second, so du is
  // (2, 0, 0) on the left of u = 0.5 and (2, 0, -2) on the right.
  const double xz[6] = {0, 0, 1, 0, 2, -1}, uk[3] = {0, 0.5, 1};
  gco::psurface* s = ruled_net(1, 3, xz, uk);
  const std::string out = listing(s, 0.001);
  // du is the column step over the knot span 0.5: (1, 0, -1) gives (2, 0, -2), of length 2.828427,
  // against 2 on the left, hence 0.828427. The unit directions (1, 0, 0) and (0.707107, 0,
  // -0.707107) differ by (0.292893, 0, 0.707107), of length 0.765367. The maximum of 2.000000 is
  // the length of the vector difference (0, 0, 2). The two corner pairs tie, and the first is
  // named.
  const std::string across =
      "Comparing derivatives across adjacent patches in u-direction\n"
      "Differences between patches (0,0) & (0,1):\n"
      "    du for (0,0) corner 1  =  2.000000 0.000000 0.000000\n"
      "    du for (0,1) corner 0  =  2.000000 0.000000 -2.000000\n"
      "       Magnitude difference = 0.828427\n"
      "       Unit dirn difference = 0.292893 0.000000 0.707107\n"
      "                  Magnitude = 0.765367\n"
      "\n"
      "    du for (0,0) corner 3  =  2.000000 0.000000 0.000000\n"
      "    du for (0,1) corner 2  =  2.000000 0.000000 -2.000000\n"
      "       Magnitude difference = 0.828427\n"
      "       Unit dirn difference = 0.292893 0.000000 0.707107\n"
      "                  Magnitude = 0.765367\n"
      "\n"
      "   Max du magnitude difference found ................ = 2.000000\n"
      "       across patches (0,0) & (0,1), corners 1 & 0\n"
      "   Max du unit directions difference magnitude found  = 0.765367\n"
      "       across patches (0,0) & (0,1), corners 1 & 0\n"
      "\n";
  // Without this check a shorter listing would wrap the unsigned difference below and make substr
  // throw.
  ASSERT_GE(out.size(), across.size());
  EXPECT_EQ(out.substr(out.size() - across.size()), across) << out;
  EXPECT_EQ(out.find("v-direction\n"), std::string::npos);  // one patch in v: no comparison
  // Starts at neither answer, so a check that writes nothing fails the test.
  int flag = -1;
  check_psurface_c1(s, &flag);
  EXPECT_EQ(flag, 0);
  free_psurface(&s);
  // The same knots with the columns in line: smooth, no difference found.
  const double line[6] = {0, 0, 1, 0, 2, 0};
  // Both spans now step by (1, 0, 0) over 0.5, so du is (2, 0, 0) on either side of the join. The
  // flag still holds 0, so the 1 expected below has to be written by the check.
  s = ruled_net(1, 3, line, uk);
  EXPECT_NE(listing(s, 0.001).find("   No differences beyond tol found\n\n"), std::string::npos);
  check_psurface_c1(s, &flag);
  EXPECT_EQ(flag, 1);
  free_psurface(&s);
}

TEST_F(SurfaceDumps, KnotListsTightenedOrRefused) {
  {
    // Two u knots 5e-9 of the range apart: one warning, then fit at 1e-9.
    const double xz[8] = {0, 0, 1, 0, 1 + 1e-8, 0, 2, 0}, uk[4] = {0, 0.5, 0.5 + 5e-9, 1};
    // At a wider tolerance the two middle values read as one double knot, more than degree 1
    // allows; at 1e-9 they are apart and the list passes.
    gco::psurface* s = ruled_net(1, 4, xz, uk);
    const std::string out = listing(s, 0.001);
    // Both sides are cut at 180 characters, which falls inside the last line given here.
    EXPECT_EQ(out.substr(0, 180),
              std::string("----------- GCO PSURFACE DERIVATIVES -----------\n"
                          "Checking Uknotslist:\n"
                          "  Warning: Having to tighten tol to resolve multiplicity > degree\n"
                          "  Uknotslist OK\n"
                          "Checking Vknotslist:\n"
                          "  Vknotslist OK\n")
                  .substr(0, 180));
    // Its middle patch is 1e-8 wide: marked.
    EXPECT_NE(out.find("Patch (0,1):"), std::string::npos);
    // A width of 1e-8 prints as 0.000000 with six decimals, so the asterisk is what shows that the
    // patch was marked.
    EXPECT_NE(out.find("*     Patch width corners  0 -> 1 =  0.000000\n"), std::string::npos) << out;
    free_psurface(&s);
  }
  {
    // Degree 2 whose stored u knots start with a single value: not clamped.
    const double xz[6] = {0, 0, 1, 0, 2, 0}, uk[4] = {0, 0.2, 0.8, 1};
    gco::psurface* s = ruled_net(2, 3, xz, uk);
    // The v knots are still checked after the u knots fail; the dump stops after both, before a
    // patch is listed.
    EXPECT_EQ(listing(s, 0.001),
              "----------- GCO PSURFACE DERIVATIVES -----------\n"
              "Checking Uknotslist:\n"
              "* Multiplicity < deg found at one end of Uknot vector\n"
              "* Possible invalid Uknotslist:\n"
              "Checking Vknotslist:\n"
              "  Vknotslist OK\n"
              "Unable to continue due to knotlist error\n");
    free_psurface(&s);
  }
}

// Both knot lists have the right length, npoints + degree - 1, so the multiplicities are what
// fail.
TEST_F(SurfaceDumps, PcurveKnotVectorsThatCannotBeListed) {
  struct pc_case {
    const char* what;
    int degree, npoints;
    std::vector<double> knots;
    std::string want;
  };
  // Degree 2 needs the end value twice, and the first list has 0 once. In the second the three 0.5
  // are equal, so tightening down to 1e-12 cannot part them and the dump gives up, printing 1e-11
  // as the tolerance checked. Knots print five to a line, so the sixth wraps.
  const std::vector<pc_case> cases = {
      {"unclamped", 2, 4, {0, 0.1, 0.5, 1, 1},
       "*      Multiplicity < deg found at one end of knot vector\n"
       "*      Possible invalid knot vector. Terminating dump.\n"
       "         Tolerance checked to = 0.000000010000000\n"
       "     \n"
       "     Knots       0.0000000000000      0.1000000000000      0.5000000000000      1.0000000000000      "
       "1.0000000000000 \n"
       "-------------------------------------------------\n"},
      {"triple knot of a degree-1 curve", 1, 6, {0, 0.5, 0.5, 0.5, 1, 1},
       "* Multiplicity > deg found. Tightening knot tol to 0.000000001000000\n"
       "* Multiplicity > deg found. Tightening knot tol to 0.000000000100000\n"
       "* Multiplicity > deg found. Tightening knot tol to 0.000000000010000\n"
       "* Multiplicity > deg found. Tightening knot tol to 0.000000000001000\n"
       "*      Possible invalid knot vector. Terminating dump.\n"
       "         Tolerance checked to = 0.000000000010000\n"
       "     \n"
       "     Knots       0.0000000000000      0.5000000000000      0.5000000000000      0.5000000000000      "
       "1.0000000000000 \n"
       "      1.0000000000000 \n"
       "-------------------------------------------------\n"},
  };
  for (const auto& c : cases) {
    std::vector<double> pts;
    for (int i = 0; i < c.npoints; ++i) pts.insert(pts.end(), {double(i), 0.0, 0.0, 1.0});
    const double o[3] = {0, 0, 0}, ext[2] = {0, 1};
    gco::pcurve* pc = create_pcurve(702, c.degree, c.npoints, pts.data(), c.knots.data(), o, 0, ext, 0, 0, 0, 0, 0);
    // The record has to be made even with such knots, since refusing them is the dump's part here.
    ASSERT_NE(pc, nullptr);
    testsupport::run_log_capture log;
    dump_pcurve_structure(nullptr, -1, pc, 0.001);
    EXPECT_EQ(log.str(), std::string("----------- GCO PCURVE OBJECT STRUCTURE -----------\n"
                                     "     Pcurve degree    = ") +
                             std::to_string(c.degree) + "\n     # of control pts = " + std::to_string(c.npoints) +
                             "\n" + c.want)
        << c.what;
    free_pcurve(&pc);
  }
}

}  // namespace
