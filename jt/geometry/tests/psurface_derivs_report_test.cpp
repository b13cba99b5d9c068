// The surface derivative report, line for line: a two-patch surface with a C0 knot, and
// knot lists that stay invalid however far the merge tolerance is tightened. The expected
// values are those of the bilinear patches (their derivatives are pole differences).

#include "jt/geometry/psurface_derivs_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/run_log.h"
#include "testsupport/run_log_capture.h"

namespace {

// Owns one surface for the length of a test body, so a failed ASSERT, which returns early, still
// frees it. Copying is deleted because two holders of one pointer would both free it.
struct psurface_holder {
  gco::psurface* s;
  explicit psurface_holder(gco::psurface* p) : s(p) {}
  ~psurface_holder() {
    // A null pointer, as a failed creation would leave, is passed over.
    if (s) free_psurface(&s);
  }
  psurface_holder(const psurface_holder&) = delete;
  psurface_holder& operator=(const psurface_holder&) = delete;
};

// Degree 1 x 1 on absolute points (rows along u, 4 doubles each), stored relative to origin.
gco::psurface* bilinear(int ncols, int nrows, std::vector<double> xyzw,
                        const std::vector<double>& uk, const std::vector<double>& vk,
                        const double origin[3]) {
  // xyzw is taken by value, so the shift works on the helper's own copy. The step of 4 with k
  // below 3 leaves the fourth double of each pole, its weight, as it was.
  for (size_t i = 0; i < xyzw.size(); i += 4)
    for (int k = 0; k < 3; ++k) xyzw[i + k] -= origin[k];
  // Each knot list holds poles + degree - 1 values: 3 columns of degree 1 take {0, 1, 2}, and 2
  // rows take {0, 1}. A caller has to keep uk and vk at these lengths, since no count for them is
  // passed.
  return create_psurface(802, 1, 1, ncols, nrows, xyzw.data(), 0.0, uk.data(), vk.data(), origin, 0,
                         0, 0, 0, 0, 0, 0);
}

// A degree 1 direction has no second derivative, so this line is the same for each corner. Zero
// curvature is expected to print its radius as the word Infinite, not as a number.
const char* kCorner = "    d2u  =  0.000000 0.000000 0.000000  (Cur = 0.000000, Rad = Infinite)\n";

// Lines of one corner with du, dv = (0, 0, 1) and no second or cross derivatives.
std::string corner(int i, const char* pnt, const char* du, const char* du_unit,
                   const char* du_mag) {
  // Position and u tangent vary by corner; the v tangent and the zero twist are fixed here, so the
  // helper fits just those patches whose v side is the unit z step. The zero dudv is expected to
  // give a zero unit direction, not the result of dividing by its length.
  return std::string("  Corner ") + std::to_string(i) + ":\n" + "    Pnt  =  " + pnt + "\n" +
         "    du   =  " + du + "\n" + "            Magnitude = " + du_mag +
         ", Unit dirn = " + du_unit + "\n" + kCorner + "    dv   =  0.000000 0.000000 1.000000\n" +
         "            Magnitude = 1.000000, Unit dirn = 0.000000 0.000000 1.000000\n" +
         "    d2v  =  0.000000 0.000000 0.000000  (Cur = 0.000000, Rad = Infinite)\n" +
         "    dudv =  0.000000 0.000000 0.000000\n" +
         "            Magnitude = 0.000000, Unit dirn = 0.000000 0.000000 0.000000\n";
}

// Compares the whole log, so line order, blanks and line ends all count. Patches are named (v
// index, u index): the second patch along u is (0,1).
TEST(ReportPsurfaceDerivatives, TwoPatchesWithACorner) {
  // Rows v = 0 and v = 1 of (0,0), (1,0), (1,2): the u tangent turns at u = 1 from (1,0,0) to
  // (0,2,0).
  const double origin[3] = {1.0, 0.0, 0.0};
  // The origin is off zero so that the expected points also prove it is added back: the pole
  // (0,0,0) is stored as (-1,0,0) and must print as X0.000000.
  psurface_holder h(bilinear(3, 2, {0, 0, 0, 1, 1, 0, 0, 1, 1, 2, 0, 1,  //
                                    0, 0, 1, 1, 1, 0, 1, 1, 1, 2, 1, 1},
                             {0, 1, 2}, {0, 1}, origin));
  ASSERT_NE(h.s, nullptr);
  testsupport::run_log_capture log;
  EXPECT_EQ(report_psurface_derivatives(h.s, 0.01), 0);
  // u1 has length 1 and serves as both tangent and unit direction; u2 has length 2 and needs its
  // own unit vector.
  const char* u1 = "1.000000 0.000000 0.000000";
  const char* u2 = "0.000000 2.000000 0.000000";
  const char* u2unit = "0.000000 1.000000 0.000000";
  // Corner 1 of patch (0,0) meets corner 0 of patch (0,1), and corner 3 meets corner 2, each pair
  // at the knot u = 1. Their tangents differ by (1,-2,0), of length sqrt 5 = 2.236068, far above
  // the tolerance 0.01. With one patch in v there is no v comparison. A line holding one blank
  // follows each knot list.
  const std::string want =
      std::string("----------- GCO PSURFACE DERIVATIVES -----------\n") +
      "Checking Uknotslist:\n  Uknotslist OK\n" + "Checking Vknotslist:\n  Vknotslist OK\n" +
      "Derivative equality tolerance being used = 0.010000\n" + "Degree in u-direction:  1\n" +
      "Degree in v-direction:  1\n" + "# of rows in control polygon:  2\n" +
      "# of cols in control polygon:  3\n" + "# of patches in u-direction:  2\n" +
      "# of patches in v-direction:  1\n" + "\n" + "Patch corners numbered as follows:\n" +
      "     +--------+\n" + "  ^  |2      3|\n" + "  |  |        |\n" + "  v  |        |\n" +
      "     |0      1|\n" + "     +--------+\n" + "         u->\n" + "\n" + "Patch (0,0):\n" +
      corner(0, "X0.000000 Y0.000000 Z0.000000", u1, u1, "1.000000") +
      corner(1, "X1.000000 Y0.000000 Z0.000000", u1, u1, "1.000000") +
      corner(2, "X0.000000 Y0.000000 Z1.000000", u1, u1, "1.000000") +
      corner(3, "X1.000000 Y0.000000 Z1.000000", u1, u1, "1.000000") +
      "      Chordal width corners  0 -> 1 =  1.000000\n" +
      "      Chordal width corners  2 -> 3 =  1.000000\n" +
      "      Chordal height corners 0 -> 2 =  1.000000\n" +
      "      Chordal height corners 1 -> 3 =  1.000000\n" + "Patch (0,1):\n" +
      corner(0, "X1.000000 Y0.000000 Z0.000000", u2, u2unit, "2.000000") +
      corner(1, "X1.000000 Y2.000000 Z0.000000", u2, u2unit, "2.000000") +
      corner(2, "X1.000000 Y0.000000 Z1.000000", u2, u2unit, "2.000000") +
      corner(3, "X1.000000 Y2.000000 Z1.000000", u2, u2unit, "2.000000") +
      "      Chordal width corners  0 -> 1 =  2.000000\n" +
      "      Chordal width corners  2 -> 3 =  2.000000\n" +
      "      Chordal height corners 0 -> 2 =  1.000000\n" +
      "      Chordal height corners 1 -> 3 =  1.000000\n" + "\n" +
      "U knots  0.000000 1.000000 2.000000 \n" + " \nV knots  0.000000 1.000000 \n" + " \n" +
      "Comparing derivatives across adjacent patches in u-direction\n" +
      "Differences between patches (0,0) & (0,1):\n" +
      "    du for (0,0) corner 1  =  1.000000 0.000000 0.000000\n" +
      "       Magnitude = 1.000000\n" + "       Unit dirn = 1.000000 0.000000 0.000000\n" +
      "    du for (0,1) corner 0  =  0.000000 2.000000 0.000000\n" +
      "       Magnitude = 2.000000\n" + "       Unit dirn = 0.000000 1.000000 0.000000\n" + "\n" +
      "    du for (0,0) corner 3  =  1.000000 0.000000 0.000000\n" +
      "       Magnitude = 1.000000\n" + "       Unit dirn = 1.000000 0.000000 0.000000\n" +
      "    du for (0,1) corner 2  =  0.000000 2.000000 0.000000\n" +
      "       Magnitude = 2.000000\n" + "       Unit dirn = 0.000000 1.000000 0.000000\n" + "\n" +
      "   Max first derivative difference found    = 2.236068\n" + "\n";
  EXPECT_EQ(log.str(), want);
}

TEST(ReportPsurfaceDerivatives, KnotListErrorEnd) {
  // The knot 1 twice in both directions of degree 1: no merge tolerance separates the
  // copies. The factor starts at 2e-7 (1e-7 of the range 2) and is tightened to 2e-11.
  const double origin[3] = {0, 0, 0};
  // Four poles of degree 1 take four knots, so {0, 1, 1, 2} has the right length and creation is
  // expected to succeed; it is the report that rejects the list.
  std::vector<double> xyzw;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) xyzw.insert(xyzw.end(), {(double)c, (double)r, 0.0, 1.0});
  psurface_holder h(bilinear(4, 4, xyzw, {0, 1, 1, 2}, {0, 1, 1, 2}, origin));
  ASSERT_NE(h.s, nullptr);
  testsupport::run_log_capture log;
  // With classify set, each expected line below starts with its severity, which lets the test tell
  // a warning from plain information.
  progress_log.classify = 1;
  // The expected return is 0 although the report stops at the knot lists, so the bad lists show in
  // the log and not in the result.
  EXPECT_EQ(report_psurface_derivatives(h.s, 0.01), 0);
  std::string want = "INFO : ----------- GCO PSURFACE DERIVATIVES -----------\n";
  // V is checked even though U has failed already, and the one ERROR line comes after both.
  for (const char* dir : {"U", "V"}) {
    const bool u = dir[0] == 'U';
    want += std::string("INFO : Checking ") + dir + "knotslist:\n";
    // The text is the same in both directions but the severity is not: U logs these lines as WARN,
    // V as INFO.
    for (int i = 0; i < 5; ++i)
      want += std::string(u ? "WARN : " : "INFO : ") +
              "  Warning: Having to tighten tol to resolve multiplicity > degree\n";
    want += std::string("INFO :   Possible invalid ") + dir + "knotslist:\n";
    // Breakpoints are the distinct knot values counted from 0, so in {0, 1, 1, 2} the doubled
    // value 1 is breakpoint 1. Its multiplicity 2 exceeds the degree 1.
    want += std::string("INFO :     Breakpoint [1] has multiplicity 2 but deg") + (u ? "u" : "v") +
            " = 1\n";
    want += "INFO :     Tolerance checked to = 0.000000000020000\n";
    want += "INFO :     Multiple knot value = 1.000000000000000\n";
  }
  want += "ERROR: Unable to continue due to knotlist error\n";
  EXPECT_EQ(log.str(), want);
}

TEST(ReportPsurfaceDerivatives, OnePatchEachWayHasNoComparison) {
  const double origin[3] = {0, 0, 0};
  // The fourth pole is lifted to z = 0.5 out of the plane of the other three, which gives the
  // patch a twist that is not zero.
  psurface_holder h(
      bilinear(2, 2, {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0.5, 1}, {0, 1}, {0, 1}, origin));
  testsupport::run_log_capture log;
  EXPECT_EQ(report_psurface_derivatives(h.s, 0.01), 0);
  EXPECT_TRUE(log.has("# of patches in u-direction:  1\n"));
  // The u and v headings share these words, so one search rules out both.
  EXPECT_FALSE(log.has("Comparing derivatives"));
  // The twist of this patch: (P11 - P10) - (P01 - P00) = (0, 0, 0.5).
  EXPECT_TRUE(log.has("    dudv =  0.000000 0.000000 0.500000\n"));
}

TEST(ReportPsurfaceDerivatives, VDirectionBlocksAndFiniteRadius) {
  // Columns u = 0 and u = 1 through (0,0,0), (0,1,0), (0,1,2): the v tangent turns at v = 1
  // from (0,1,0) to (0,0,2).
  const double origin[3] = {0, 0, 0};
  // Three rows of two poles with v knots {0, 1, 2} give patches (0,0) and (1,0). They meet at v =
  // 1, where corners 2 and 3 of the first are corners 0 and 1 of the second.
  psurface_holder h(
      bilinear(2, 3, {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 2, 1, 1, 1, 2, 1},
               {0, 1}, {0, 1, 2}, origin));
  testsupport::run_log_capture log;
  EXPECT_EQ(report_psurface_derivatives(h.s, 0.01), 0);
  const std::string text = log.str();
  // The block covers the whole corner 2 to corner 0 pair and ends with the first line of the next
  // pair, which fixes the order of the pairs.
  const std::string block =
      std::string("Comparing derivatives across adjacent patches in v-direction\n") +
      "Differences between patches (0,0) & (1,0):\n" +
      "    dv for (0,0) corner 2  =  0.000000 1.000000 0.000000\n" +
      "       Magnitude = 1.000000\n" + "       Unit dirn = 0.000000 1.000000 0.000000\n" +
      "    dv for (1,0) corner 0  =  0.000000 0.000000 2.000000\n" +
      "       Magnitude = 2.000000\n" + "       Unit dirn = 0.000000 0.000000 1.000000\n" + "\n" +
      "    dv for (0,0) corner 3  =  0.000000 1.000000 0.000000\n";
  EXPECT_NE(text.find(block), std::string::npos) << text;
  // The tangents differ by (0,1,-2), so the length is again sqrt 5.
  EXPECT_NE(text.find("   Max first derivative difference found    = 2.236068\n\n"),
            std::string::npos);
  // The newline matters: the counts and degrees also say "in u-direction" but go on with a colon,
  // so this matches just the comparison heading, which one patch in u must not produce.
  EXPECT_EQ(text.find("in u-direction\n"), std::string::npos);

  // A quadratic in u with poles (0,0), (1,1), (2,0): C' = (2, 2 - 4u), C'' = (0, -4), so the
  // curvature at both ends is 8 / (2 sqrt 2)^3.
  gco::psurface* q = create_psurface(802, 2, 1, 3, 2,
                                     std::vector<double>{0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1,  //
                                                         0, 0, 1, 1, 1, 1, 1, 1, 2, 0, 1, 1}
                                         .data(),
                                     0.0, std::vector<double>{0, 0, 1, 1}.data(),
                                     std::vector<double>{0, 1}.data(), origin, 0, 0, 0, 0, 0, 0, 0);
  psurface_holder hq(q);
  testsupport::run_log_capture log2;
  report_psurface_derivatives(q, 0.01);
  // At u = 0, C' = (2,2) and C'' = (0,-4): the cross product has size 8 and |C'| is 2.828427, so
  // the curvature is 8 / 22.627417 = 0.353553 and the radius is its inverse, 2.828427.
  EXPECT_TRUE(
      log2.has("    d2u  =  0.000000 -4.000000 0.000000  (Cur = 0.353553, Rad = 2.828427)\n"))
      << log2.str();
}

}  // namespace
