// kestrow371 on GCO files whose records name slots outside the block: the run reports the
// bad ids, writes what it can, and ends with its completion line and confirm file (before,
// the first two files ended the process on a segmentation fault, exit 25, with no confirm
// file; the third negated INT32_MIN, which a sanitizer build reports).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/test_support.h"

using testsupport::file_exists;
using testsupport::has_line;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

namespace {

const std::string kKestrow = std::string(CAD_BIN_DIR) + "/kestrow371";
const std::string kSeeds = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_ps/";

TEST(KestrowBadIds, RecordIdsOutsideTheBlockAreReportedAndTheRunEnds) {
  struct bad_file {
    std::string name;
    std::vector<std::string> said;  // lines of the run log
    int faces = -1;                 // faces in the transmit file, when checked
  } files[] = {
      // A face of a B-rep solid names edge 100000 in a block of a few dozen slots.
      {"writer_bad_solids.gco",
       {"Error - B-rep solid 14: entity 12 names edge 100000 outside the block",
        "Error - face 12: edge use 100000 is not an edge of the block"}},
      // The box from the sample part with one edge's curve id 5 made 32795: the two faces
      // of that edge are named as lost, the other four still made.
      {"box_bad_curve.gco",
       {"Error - B-rep solid 1: entity 4 names curve 32795 outside the block",
        "Error in copy gco_data entity - gco id 32795 is not in the block",
        "Error trying to copy curve id 32795 for face id 2 edge",
        "Error trying to copy curve id 32795 for face id 30 edge",
        "Error detected in separation of brep solid faces",
        "Error : face 3 of solid 2 could not be separated - left out",
        "Error : face 5 of solid 2 could not be separated - left out"}},
      // The box as an open solid whose fourth face (slot 36, id 6) names surface 9999: that
      // face is lost and named, the five others make one sheet (before, the faces after it
      // were dropped too and the run confirmed 0).
      {"box_open_bad_surface.gco",
       {"Error trying to copy surface id 9999 for face id 36",
        "Error detected in separation of brep solid faces",
        "Error : face 6 of solid 2 could not be separated - left out"},
       5},
      // The box with a face's first use INT32_MIN: a lone-vertex use whose negation is no
      // int (the vertex id of such a use is taken as -1, which names no slot).
      {"box_min_use.gco",
       {"Error - B-rep solid 1: entity 2 names vertex -1 outside the block",
        "Error - face id 2 edge (id 8) to previous edge vertex linkage error"}},
  };
  for (const bad_file& f : files) {
    SCOPED_TRACE(f.name);
    scratch_dir tmp;
    const std::string out = tmp.file("out");
    const testsupport::program_run run = testsupport::run_program(
        kKestrow, {kSeeds + f.name, out, "confirm", "4"}, testsupport::scratch_environment(tmp.path));
    const std::string log_path = tmp.file("qvcprogressa6.log");
    const std::vector<std::string> log = read_lines(log_path);
    EXPECT_EQ(run.exit_code, 1) << read_file(log_path);
    for (const std::string& l : f.said) EXPECT_TRUE(has_line(log, l)) << l << "\n" << read_file(log_path);
    EXPECT_FALSE(testsupport::any_line_contains(log, "caught by Parasolid signal handler"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "GCO->PS returning completion code 1");
    EXPECT_TRUE(file_exists(out + ".xmt_txt"));
    if (f.faces >= 0) {
      int faces = 0;
      for (const std::string& l : read_lines(out + ".xmt_txt"))
        if (l.rfind("E ", 0) == 0 && l.find(" 5004 ") != std::string::npos) ++faces;
      EXPECT_EQ(faces, f.faces) << read_file(out + ".xmt_txt");
    }
    // Write errors: status 2, as for any run whose write leg set its error flag.
    EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), std::vector<std::string>{"2"});
  }
}

}  // namespace
