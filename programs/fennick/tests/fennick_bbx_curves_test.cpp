// The .bbx box of a part holding a pcurve: the curve's own extremes, not its control polygon.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "programs/fennick/fennick.h"
#include "support/fixtures.h"
#include "testsupport/test_support.h"

namespace {

// A quadratic arch from (0, 0, 0) to (2, 0, 0) whose middle control point (1, 2, 0) lies
// twice as high as the curve: y(t) = 4 t (1 - t), highest (1) at t = 1/2.
TEST(FennickBbxCurves, PcurveIsMeasuredOnTheCurve) {
  reset_options();
  unsetenv("QV_APPEND_TO_CONFIRM_FILE");
  testsupport::scratch_dir tmp;
  const std::string part = tmp.file("arch");
  ::mkdir(part.c_str(), 0755);
  testsupport::write_file(part + "/_pd", "x");
  const double pts[12] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 0, 0, 1};
  const double knots[4] = {0, 0, 1, 1};
  const double origin[3] = {0, 0, 0}, ext[2] = {0, 0};
  gco_block block;
  fixtures::add_entity(&block, GCO_PCURVE, 'n',
                       create_pcurve(702, 2, 3, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0));
  ASSERT_EQ(write_bbx_file(&block, part.c_str(), 0), 0);
  const std::vector<std::string> lines = testsupport::read_lines(part + "/_pd.bbx");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(",0.000000,0.000000,0.000000,2.000000,1.000000,0.000000,mm"),
            std::string::npos)
      << lines[0];
  free_gco_block(&block);
  reset_options();
}

}  // namespace
