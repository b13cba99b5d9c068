/*
 * Gives block-building tests a log on a scratch file, and turns a solid checker's report into
 * separate expectations, so one failure does not hide the others.
 */
#include "logged_block_test.h"

#include <cstdio>
#include <cstring>

#include "framework/run_log.h"
#include "scratch_log.h"

namespace rezur_test {

void logged_block_test::SetUp() { open_scratch_log(dir_.file("progress.log")); }

void logged_block_test::TearDown() {
  free_gco_block(&block_);
  reset_progress_log();
}

std::string logged_block_test::log() {
  std::fflush(progress_log.file);
  return testsupport::read_file(dir_.file("progress.log"));
}

void logged_block_test::expect_sound_report(const sweepcheck::solid_report& r, double volume, double rel,
                                            double uv_tol) {
  EXPECT_EQ(r.topology, 0) << log();
  EXPECT_EQ(r.euler, 2);
  EXPECT_LT(r.uv_gap, uv_tol);
  EXPECT_EQ(r.inward_faces, 0);
  EXPECT_TRUE(r.converted) << r.why;
  EXPECT_TRUE(r.valid);
  // The tolerance is relative: volume 8 with rel 1e-6 allows 8e-6 either way.
  EXPECT_NEAR(r.volume, volume, rel * volume);
}

std::vector<char> key_buffer(const char* keys) {
  // The + 1 takes in the NUL: "ab" gives three chars.
  return std::vector<char>(keys, keys + std::strlen(keys) + 1);
}

}  // namespace rezur_test
