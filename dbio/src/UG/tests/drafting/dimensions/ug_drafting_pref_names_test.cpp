// The printout of drafting preferences: every slot by name with its value name, colour
// name or bare value, against a printout written out by hand from the slot lists; and what
// a failed read prints.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "dbio/src/UG/drafting/dimensions/drafting_pref_names.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "support/ug_fixture.h"

namespace {

// Colour 126 has no name; the others are "colour<n>".
int fake_colour_name(int colour, std::string* name) {
  if (colour == 126) return 1;
  *name = "colour" + std::to_string(colour);
  return 0;
}

ug_drf_pref_arrays golden_arrays() {
  const int mpi[95] = {2, 1,   0,   12,  15,  18,  12, 1,   5,   1,   3,  3,   2,   5,   4,   1,
                       2, 3,   4,   1,   2,   3,   69, 72,  75,  1,   81, 84,  3,   1,   5,   1,
                       2, 0,   1,   0,   1,   3,   2,  1,   3,   126, 2,  3,   135, 5,   3,   144,
                       1, 3,   153, 4,   3,   162, 7,  3,   171, 3,   3,  180, 6,   3,   189, 2,
                       3, 198, 2,   204, 1,   210, 2,  1,   219, 5,   1,  228, 1,   1,   237, 240,
                       1, 246, 249, 1,   255, 258, 1,  264, 267, 1,   1,  0,   4,   282, 1};
  ug_drf_pref_arrays a;
  for (int n = 1; n <= 95; ++n) a.mpi[n - 1] = mpi[n - 1];
  for (int n = 1; n <= 52; ++n) a.mpr[n - 1] = n * 0.25;
  a.mpr[3] = -1.0;
  a.mpr[4] = 1e-7;
  // Slots past the printed ones are not printed.
  a.mpi[95] = 77777;
  a.mpr[52] = 88888.0;
  return a;
}

std::string golden() {
  std::ifstream in(std::string(CAD_TESTDATA_DIR) + "/ug_write/drf_prefs_printout.txt",
                   std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct drf_names_test : ug_fixture {};

TEST_F(drf_names_test, printout_matches_the_golden_text) {
  const std::string want = golden();
  ASSERT_FALSE(want.empty());
  print_drf_pref_arrays(golden_arrays(), 0, fake_colour_name);
  EXPECT_EQ(log(), want);

  // To the screen: the same lines, on standard output only.
  const std::string before = log();
  progress_log.screenprint = 1;
  testing::internal::CaptureStdout();
  print_drf_pref_arrays(golden_arrays(), 1, fake_colour_name);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
  EXPECT_EQ(log(), before);
}

TEST_F(drf_names_test, names_of_slots_and_values_at_their_edges) {
  EXPECT_STREQ(drf_mpi_name(1), "Text/Arrow Placement");
  EXPECT_STREQ(drf_mpi_name(95), "Angular Dimension Move");
  EXPECT_STREQ(drf_mpi_name(27), "");
  EXPECT_STREQ(drf_mpi_name(96), "");
  EXPECT_STREQ(drf_mpr_name(52), "Area Fill Tolerance");
  EXPECT_STREQ(drf_mpr_name(53), "");
  // Lists that start at 0 and at 1, the text font slots without line font names.
  EXPECT_STREQ(drf_mpi_value_name(92, 0), "No Line Between Arrows");
  EXPECT_STREQ(drf_mpi_value_name(92, 1), "Line Between Arrows");
  EXPECT_EQ(drf_mpi_value_name(92, 2), nullptr);
  EXPECT_EQ(drf_mpi_value_name(30, 0), nullptr);
  EXPECT_STREQ(drf_mpi_value_name(30, 7), nullptr);
  EXPECT_STREQ(drf_mpi_value_name(38, 6), "None");
  EXPECT_STREQ(drf_mpi_value_name(77, 7), "Dotted Dashed");
  EXPECT_STREQ(drf_mpi_value_name(67, 3), "Thin");
  EXPECT_EQ(drf_mpi_has_value_names(80), 0);
  EXPECT_EQ(drf_mpi_has_value_names(66), 0);
}

TEST_F(drf_names_test, failed_reads) {
  // The defaults: the error line, the error flag, nothing printed.
  EXPECT_EQ(print_drf_preferences_ug(9, 0, 0), -1);
  EXPECT_TRUE(logged("Error in getting default drafting parameters for dimension 9\n"));
  EXPECT_FALSE(logged("MPI["));
  EXPECT_EQ(run_status.write_status, 1);

  // An object: not checked, so the zeroed arrays are printed.
  run_status.write_status = 0;
  EXPECT_EQ(print_drf_preferences_ug(9, 55, 0), 0);
  EXPECT_TRUE(logged(
      "MPI[ 1] Text/Arrow Placement                     =   0 - Error - value out of range\n"));
  EXPECT_TRUE(logged("MPI[ 4] Dimension Value Decimal Places           =   0\n"));
  EXPECT_TRUE(logged(
      "MPI[91] Suppress Trailing Zeros                  =   0 - Do not suppress trailing zeros\n"));
  EXPECT_TRUE(logged("MPR[52] Area Fill Tolerance                      = 0\n"));
  EXPECT_EQ(run_status.write_status, 0);
}

}  // namespace
