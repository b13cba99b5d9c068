#pragma once
// Test-only: GCO files made with the GCO writer from small blocks whose slot ids differ
// from their gco ids, and runs of the built lumbra with its own temporary folders.

#include <string>
#include <vector>

#include "testsupport/test_support.h"

namespace lumbra_fixture {

// One point of the fixture block, as written.
struct fixture_point {
  int gco_id;
  double x, y, z;
  int layer;
  const char* tag;  // null: none
};

// The points of the fixture file (an axis system stands between the second and the third).
const std::vector<fixture_point>& fixture_points();
// Writes the fixture block (three points, an axis system) to path in the form (1 text,
// 0 binary) with the unit factor `units`. 0, or -1.
int write_fixture_gco(const std::string& path, int form, double units = 1.0);
// A GCO file with a header (version 9, unit factor 1) and no entity.
void write_empty_gco(const std::string& path);

struct lumbra_run {
  testsupport::program_run run;
  std::string log_path;  // the default run log in the temporary folder
  std::string log;       // its text ("" when there is none)
};

// Runs lumbra with QVC_TEMP_DIR and TEMP at tmp, so the default log (qvcprogressa0.log)
// and the confirm files land there; extra_env entries are added (NAME=VALUE).
lumbra_run run_lumbra(const testsupport::scratch_dir& tmp, const std::vector<std::string>& args,
                      const std::vector<std::string>& extra_env = {});

bool has(const std::string& text, const std::string& part);

}  // namespace lumbra_fixture
