// orvell on the bundled REZUR box part (one B-rep solid): the solid is read with every
// face, edge, vertex, plane and line below it, nothing is refused, and kestrow's file comes
// back into the part as one solid body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/test_support.h"

namespace {

const std::string kOrvell = std::string(CAD_BIN_DIR) + "/orvell";

TEST(OrvellRezurBox, ReadsTheBoxSolidWithEverythingBelowIt) {
  testsupport::scratch_dir tmp;
  std::vector<std::string> env = testsupport::base_environment();
  env.push_back("QVC_TEMP_DIR=" + tmp.path);
  const std::string part = std::string(CAD_TESTDATA_DIR) + "/sample/box";
  const std::string out = tmp.file("box.prt");
  testsupport::program_run run = testsupport::run_program(kOrvell, {part, out}, env);
  const std::string log = testsupport::read_file(tmp.file("qvcprogress05.log"));
  EXPECT_EQ(run.exit_code, 0) << log;
  // The solid's line comes after everything it read, which starts right after its slot.
  const size_t first_face = log.find("face entity miptr 3 gco id 2 layer 1 read\n");
  const size_t solid = log.find("solid entity miptr 2 gco id 1 layer 1 read\n");
  EXPECT_NE(first_face, std::string::npos) << log;
  EXPECT_NE(solid, std::string::npos) << log;
  EXPECT_LT(first_face, solid) << log;
  for (const char* l : {"plane entity miptr 29  gco id 3 layer 1 read\n", "face entity miptr 8 gco id 44 layer 1 read\n"})
    EXPECT_NE(log.find(l), std::string::npos) << l << log;
  for (const char* bad : {"Error on read", "Error on edge processing", "Error in face miptr", "not valid - deleted",
                          "REZUR B-rep solids not available"})
    EXPECT_EQ(log.find(bad), std::string::npos) << bad << log;
  for (const char* row : {"  Lines         12                   12      \n", "  Planes        6                    6       \n",
                          "  Faces         6                    6       \n", "  Edges         12                   12      \n",
                          "  Vertices      8                    8       \n", "  Bsolids       1        1       \n"}) {
    EXPECT_NE(run.out.find(row), std::string::npos) << row << run.out;
    EXPECT_NE(log.find(row), std::string::npos) << row << log;
  }
  // The solid goes through kestrow and back into the part as one solid body.
  EXPECT_EQ(log.find("ERROR : Error in NX write on gco id 1   type brep solid\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" : Type SOLID BODY : Ident "), std::string::npos) << log;
  std::vector<nxk_prt_record> records;
  std::string fault;
  ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0);
  const int read = nxk_read_part_file(out.c_str(), &records, &fault);
  psk_stop_session();
  EXPECT_EQ(read, 0) << fault;
  int bodies = 0;
  for (const nxk_prt_record& rec : records) {
    if (rec.kind != "O" || rec.fields.size() < 3 || rec.fields[1] != "70") continue;
    bodies += rec.fields[2] == "0";
  }
  EXPECT_EQ(bodies, 1);
  EXPECT_NE(log.find("REZUR->NX returning completion code 0\n"), std::string::npos);
}

}  // namespace
