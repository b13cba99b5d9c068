// orvell on the bundled REZUR sample part: every entity of the part is read and listed,
// the run log names each one, and the write leg (not built) is the only failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "testsupport/test_support.h"

namespace {

const std::string kOrvell = std::string(CAD_BIN_DIR) + "/orvell";

TEST(OrvellRezurSample, ReadsEveryEntityOfTheSamplePart) {
  testsupport::scratch_dir tmp;
  std::vector<std::string> env = testsupport::base_environment();
  env.push_back("QVC_TEMP_DIR=" + tmp.path);
  const std::string part = std::string(CAD_TESTDATA_DIR) + "/sample/bracket";
  const std::string out = tmp.file("bracket.prt");
  testsupport::program_run run = testsupport::run_program(kOrvell, {part, out}, env);
  const std::string log = testsupport::read_file(tmp.file("qvcprogress05.log"));
  EXPECT_EQ(run.exit_code, 0) << log;
  const char* lines[] = {
      "design entity miptr 1 gco id 0 layer 0 read\n",  "point entity miptr 2  gco id 1 layer 5 read\n",
      "conic entity miptr 3  gco id 2 layer 1 read\n",  "line entity miptr 4  gco id 3 layer 1 read\n",
      "string entity miptr 5  gco id 4 layer 1 read\n", "curve entity miptr 6  gco id 5 layer 1 read\n",
      "surface entity miptr 7  gco id 6 layer 1 read\n", "tcyl entity miptr 8  gco id 7 layer 1 read\n",
      "srev entity miptr 9  gco id 8 layer 1 read\n",   "rsurf entity miptr 10  gco id 9 layer 1 read\n",
      "plane entity miptr 11  gco id 10 layer 1 read\n", "conic entity miptr 12  gco id 11 layer 1 read\n",
      "string entity miptr 13  gco id 12 layer 1 read\n"};
  for (const char* l : lines) EXPECT_NE(log.find(l), std::string::npos) << l << log;
  EXPECT_EQ(log.find("Error on read"), std::string::npos);
  // The entity list on the screen and in the log.
  for (const char* row : {"  Points        1        1       \n", "  Arcs          1        1       \n",
                          "  Conics        1        1       \n", "  Lines         1        1       \n",
                          "  Strings       2        2       \n", "  Curves        1        1       \n",
                          "  Surfaces      1        1       \n", "  Srevs         1        1       \n",
                          "  Tcyls         1        1       \n", "  Rsurfs        1        1       \n",
                          "  Planes        1        1       \n"})
    EXPECT_NE(run.out.find(row), std::string::npos) << row << run.out;
  // The block checks run without a word on this part. The write leg makes and saves the
  // part, which opens again (its sheet bodies need a kernel session to read); its curves and
  // surfaces are written and the write completes.
  EXPECT_EQ(log.find("REZUR B-rep checks not available"), std::string::npos);
  EXPECT_NE(log.find("INFO : Processing Gco id 1 C4X miptr 2 type 1 realm m id 0 layer 5 \n"), std::string::npos) << log;
  EXPECT_NE(log.find("INFO : gco id 1 NX id "), std::string::npos);
  EXPECT_EQ(log.find("ERROR : Error in NX write on gco id 1 "), std::string::npos);
  for (const char* made : {"INFO : gco id 6 NX id ", " Type 70 Colour 1  ent type tcyl\n",
                           " Type 205 Colour 2  ent type srev\n", "INFO : gco id 9 NX id ",
                           " Type 46 Colour 1 ent type plane\n"})
    EXPECT_NE(log.find(made), std::string::npos) << made;
  EXPECT_EQ(log.find("ERROR : Error in NX write on gco id"), std::string::npos);
  EXPECT_EQ(log.find("not available in this build"), std::string::npos);
  EXPECT_NE(log.find("* Siemens NX(2506) file successfully created"), std::string::npos);
  std::vector<nxk_prt_record> records;
  std::string fault;
  ASSERT_EQ(UF_initialize(), 0);
  EXPECT_EQ(nxk_read_part_file(out.c_str(), &records, &fault), 0) << fault;
  UF_terminate();
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[1].kind, "PART");
  EXPECT_EQ(records[1].fields.at(0), "1");  // millimetres
  int points = 0;
  for (const nxk_prt_record& rec : records) points += rec.kind == "O" && rec.fields.at(1) == "2";
  EXPECT_EQ(points, 1);
  EXPECT_NE(log.find("REZUR->NX returning completion code 0\n"), std::string::npos);
}

// Master-model mode through orvell: the sample has no drawings, so no drawing part is made,
// the pass ends well and the master is laid out and saved; the run confirms 0.
TEST(OrvellRezurSample, MasterModelWithoutDrawingsMakesNoDrawingPart) {
  testsupport::scratch_dir tmp;
  const std::vector<std::string> env =
      testsupport::scratch_environment(tmp.path, {"QV_MASTER_MODEL=1", "QVL_DEBUG=1"});
  const std::string part = std::string(CAD_TESTDATA_DIR) + "/sample/bracket";
  testsupport::program_run run =
      testsupport::run_program(kOrvell, {part, "bracket.prt", "confirm", "1"}, env, tmp.path);
  const std::vector<std::string> log = testsupport::read_lines(tmp.file("qvcprogress05.log"));
  const std::string text = testsupport::read_file(tmp.file("qvcprogress05.log"));
  EXPECT_EQ(run.exit_code, 0) << text;
  EXPECT_EQ(testsupport::read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"}) << text;
  EXPECT_TRUE(testsupport::has_line(log, "<INFO> - No of dwgs in part = 0")) << text;
  EXPECT_TRUE(testsupport::has_line(log, "Return code from process_master_model = 0")) << text;
  EXPECT_FALSE(testsupport::file_exists(tmp.file("bracket_dr01.prt")));
}

}  // namespace

