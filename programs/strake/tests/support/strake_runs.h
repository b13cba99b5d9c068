// What the strake run tests share: the GCO file fennick makes of the bundled REZUR box part,
// the sample's note shown by a saved view, and a run of the built strake with the run log it
// wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "support/fixtures.h"
#include "testsupport/test_support.h"

namespace strake_runs {

inline const std::string kStrake = std::string(CAD_BIN_DIR) + "/strake";
inline const std::string kFennick = std::string(CAD_BIN_DIR) + "/fennick";
inline const std::string kBox = std::string(CAD_TESTDATA_DIR) + "/sample/box";

struct strake_run {
  testsupport::program_run run;
  std::string log;
  std::vector<std::string> lines;
};

// tmp/box.gco from the REZUR box part (one B-rep solid at GCO id 1, in millimetres).
inline void make_box_gco(const testsupport::scratch_dir& tmp) {
  const std::string part = tmp.file("src");
  ::mkdir(part.c_str(), 0755);
  ::mkdir((part + "/box").c_str(), 0755);
  testsupport::write_file(part + "/box/_pd", testsupport::read_file(kBox + "/_pd"));
  testsupport::program_run f = testsupport::run_program(kFennick, {part + "/box", tmp.file("box.gco")},
                                                        testsupport::scratch_environment(tmp.path), tmp.path);
  ASSERT_EQ(f.exit_code, 0) << f.out;
  ASSERT_TRUE(testsupport::file_exists(tmp.file("box.gco")));
}

// The first slot of the type in the block; -1 when none.
inline int first_slot_of_type(const gco_block& block, int type) {
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == type) return i;
  return -1;
}

// The PMI sample read into the block. [out] *note: the slot of its note (a dimension2).
inline void read_pmi_sample(gco_block* block, int* note) {
  const std::string sample = std::string(CAD_TESTDATA_DIR) + "/sample/jt/pmi.gco";
  ASSERT_GT(read_gco_file(sample.c_str(), block), 0);
  *note = first_slot_of_type(*block, GCO_DIMENSION2);
  ASSERT_GE(*note, 0);
}

// tmp/pmi_view.gco: the PMI sample with a saved "View" (id 90) whose visible PMI is the
// sample's note.
inline void make_pmi_view_gco(const testsupport::scratch_dir& tmp) {
  gco_block block;
  int note = -1;
  ASSERT_NO_FATAL_FAILURE(read_pmi_sample(&block, &note));
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const int view = fixtures::add_entity(&block, GCO_VIEW_3D, 'n', create_view_3d(3401, "Front", nullptr, x, y), 90);
  add_text_attribute_u(&block, view, 30312, "VIEW_TYPE", "View");
  add_int_attribute_u(&block, view, 30301, "view_visible_pmi", note);
  ASSERT_EQ(write_gco_file(tmp.file("pmi_view.gco").c_str(), 0, block.slots, block.count), 0);
  free_gco_block(&block);
}

// strake `args` in tmp, and the run log it left there.
inline strake_run run_strake(const testsupport::scratch_dir& tmp, const std::vector<std::string>& args) {
  strake_run r;
  r.run = testsupport::run_program(kStrake, args, testsupport::scratch_environment(tmp.path), tmp.path);
  r.log = testsupport::read_file(tmp.file("qvcprogressai.log"));
  r.lines = testsupport::read_lines(tmp.file("qvcprogressai.log"));
  return r;
}

}  // namespace strake_runs
