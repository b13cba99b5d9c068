// The B-rep record listing and points placed along a 2D segment.

#include <gtest/gtest.h>

#include <cstdint>

#include "brep/prep/brep_dump.h"
#include "brep/prep/point_interpolation.h"
#include "gco/records/bsolid.h"
#include "testsupport/run_log_capture.h"

namespace {

// Compares the text that dump_gco_brep writes for a solid record with the exact expected lines,
// then checks interpolate_points_2d by geometry. The dump tests build a record with create_bsolid,
// capture the log around one dump at a time and release the record with free_bsolid. The
// interpolation test needs no record and works on plain arrays.
TEST(brep_dump, two_shells_list_every_face_in_shell_order) {
  const int32_t nfaces[2] = {3, 4};
  const int32_t faceid[7] = {12, 5, 140, 7, 9, 1003, 21};
  gco::bsolid* s = create_bsolid(2400, 1, 2, nfaces, faceid);
  ASSERT_NE(s, nullptr);
  testsupport::run_log_capture log;
  dump_gco_brep(s);
  // The face index runs on across the shells: the 3 faces of shell 0 fill [0] to [2], the 4 of
  // shell 1 fill [3] to [6]. It is padded to three places, the shell index is not.
  EXPECT_EQ(log.str(),
            "----------- GCO BREP OBJECT STRUCTURE -----------\n"
            "<int>   brep->complet  = 1\n"
            "<int>   brep->nshells  = 2\n"
            "<int>   brep->nfaces[0]  = 3\n"
            "<int>   brep->nfaces[1]  = 4\n"
            "<int>   brep->faceid[  0]  = 12\n"
            "<int>   brep->faceid[  1]  = 5\n"
            "<int>   brep->faceid[  2]  = 140\n"
            "<int>   brep->faceid[  3]  = 7\n"
            "<int>   brep->faceid[  4]  = 9\n"
            "<int>   brep->faceid[  5]  = 1003\n"
            "<int>   brep->faceid[  6]  = 21\n"
            "-------------------------------------------------\n");
  free_bsolid(&s);
}

TEST(brep_dump, empty_null_and_inconsistent_records) {
  gco::bsolid* empty = create_bsolid(2400, 0, 0, nullptr, nullptr);
  ASSERT_NE(empty, nullptr);
  {
    testsupport::run_log_capture log;
    dump_gco_brep(empty);
    EXPECT_EQ(log.str(),
              "----------- GCO BREP OBJECT STRUCTURE -----------\n"
              "<int>   brep->complet  = 0\n"
              "<int>   brep->nshells  = 0\n"
              "-------------------------------------------------\n");
  }
  {
    testsupport::run_log_capture log;
    // A null record leaves the log empty, without even the heading.
    dump_gco_brep(nullptr);
    EXPECT_EQ(log.str(), "");
  }
  // A shell count without face arrays: the heading lines only, nothing read.
  empty->nshells = 2;
  {
    testsupport::run_log_capture log;
    dump_gco_brep(empty);
    EXPECT_EQ(log.str(),
              "----------- GCO BREP OBJECT STRUCTURE -----------\n"
              "<int>   brep->complet  = 0\n"
              "<int>   brep->nshells  = 2\n"
              "-------------------------------------------------\n");
  }
  // The count has to agree with the absent face arrays again before the record is released.
  empty->nshells = 0;
  free_bsolid(&empty);
}

TEST(point_interpolation, points_lie_on_the_segment_at_their_parameters) {
  const double a[2] = {1.5, -2.0}, b[2] = {-3.0, 4.0};
  double t[13], out[13][2];
  for (int i = 0; i < 9; ++i) t[i] = 0.1 * (i + 1);
  t[9] = 0.0;
  t[10] = 1.0;
  t[11] = -0.5;
  t[12] = 2.0;
  interpolate_points_2d(a, b, 13, t, out);
  // The ends at t = 0 and t = 1 must come back exactly, so no tolerance is allowed here.
  EXPECT_EQ(out[9][0], a[0]);
  EXPECT_EQ(out[9][1], a[1]);
  EXPECT_EQ(out[10][0], b[0]);
  EXPECT_EQ(out[10][1], b[1]);
  for (int i = 0; i < 13; ++i) {
    // On the line through a and b, at distance |t| |ab| from a, on the side t's sign says.
    const double dx = out[i][0] - a[0], dy = out[i][1] - a[1];
    const double ux = b[0] - a[0], uy = b[1] - a[1];
    // The cross product with ab vanishes on the line, and the dot product over |ab|^2 gives back
    // t. With ab = (-4.5, 6) and t = -0.5 the point is (3.75, -5), its offset (2.25, -3), and
    // -28.125 / 56.25 = -0.5.
    EXPECT_NEAR(dx * uy - dy * ux, 0.0, 1e-12) << i;
    EXPECT_NEAR((dx * ux + dy * uy) / (ux * ux + uy * uy), t[i], 1e-15) << i;
  }
  // Nothing written for a count of zero or below.
  double keep[1][2] = {{7.0, 8.0}};
  interpolate_points_2d(a, b, 0, t, keep);
  interpolate_points_2d(a, b, -3, t, keep);
  EXPECT_EQ(keep[0][0], 7.0);
  EXPECT_EQ(keep[0][1], 8.0);
}

}  // namespace
