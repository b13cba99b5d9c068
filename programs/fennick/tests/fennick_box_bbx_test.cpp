// fennick's .bbx line for the bundled REZUR box part: one B-rep solid whose eight vertices
// span (1, -2, 0.5) to (3, 1, 4.5). The solid's slot id (its source id) is not its slot
// index, so the box is only right when the solid is reached by its index.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testsupport/test_support.h"

namespace {

const std::string kFennick = std::string(CAD_BIN_DIR) + "/fennick";
const std::string kBox = std::string(CAD_TESTDATA_DIR) + "/sample/box";

TEST(FennickBoxBbx, LineIsTheBoxOfTheSolidsVertices) {
  testsupport::scratch_dir tmp;
  // A copy of the part: the .bbx line is written beside it.
  const std::string part = tmp.file("box");
  ::mkdir(part.c_str(), 0755);
  testsupport::write_file(part + "/_pd", testsupport::read_file(kBox + "/_pd"));
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
  const std::string out = tmp.file("o.gco");
  testsupport::program_run run =
      testsupport::run_program(kFennick, {part, out, "bounding_box"}, env);
  const std::string log = testsupport::read_file(tmp.file("qvcprogress0a.log"));
  EXPECT_EQ(run.exit_code, 0) << log;
  EXPECT_NE(log.find("solid entity miptr 2 gco id 1 layer 1 read\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  Bsolids       1        1       \n"), std::string::npos) << log;
  EXPECT_NE(log.find("Bounding Box file successfully created for Part " + part + "\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  EXPECT_FALSE(testsupport::file_exists(out));

  const std::vector<std::string> lines = testsupport::read_lines(part + "/_pd.bbx");
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0];
  // part,stamp,elapsed,xmin,ymin,zmin,xmax,ymax,zmax,units
  ASSERT_EQ(line.rfind(part + ",", 0), 0u) << line;
  std::vector<std::string> fields;
  size_t at = part.size() + 1;
  for (size_t comma; (comma = line.find(',', at)) != std::string::npos; at = comma + 1)
    fields.push_back(line.substr(at, comma - at));
  fields.push_back(line.substr(at));
  ASSERT_EQ(fields.size(), 9u) << line;
  EXPECT_EQ(fields[0].size(), 14u) << line;  // yyyymmddhhmmss
  const std::vector<std::string> box(fields.begin() + 2, fields.end());
  const std::vector<std::string> want = {"1.000000", "-2.000000", "0.500000", "3.000000",
                                         "1.000000", "4.500000",  "mm"};
  EXPECT_EQ(box, want) << line;
}

}  // namespace
