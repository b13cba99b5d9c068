// Runs of the built lumbra whose write leg fails: entities with reals a REZUR part cannot
// hold are refused, and a write that fails (every entity refused, or the disk full while
// the part file is assembled) leaves an earlier part in the folder as it was, with nothing
// temporary beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "support/layout_check.h"
#include "support/lumbra_fixture.h"
#include "testsupport/test_support.h"

namespace {

namespace fs = std::filesystem;
using lumbra_fixture::has;
using lumbra_fixture::lumbra_run;
using lumbra_fixture::run_lumbra;
using testsupport::read_lines;
using testsupport::scratch_dir;

std::string fixture(const std::string& name) { return std::string(CAD_TESTDATA_DIR) + "/lumbra/" + name; }


// The folder's entries but the run logs and confirm files.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("qv", 0) != 0) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// lumbra with no file of it allowed past limit bytes (writes past it fail), like a disk
// that fills up; its log is read as run_lumbra reads it.
lumbra_run run_lumbra_limited(const scratch_dir& tmp, const std::vector<std::string>& args, rlim_t limit) {
  const std::string program = std::string(CAD_BIN_DIR) + "/lumbra";
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  lumbra_run r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit lim{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of ending the process
    ::freopen("/dev/null", "w", stdout);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    r.run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.log_path = tmp.file("qvcprogressa0.log");
  r.log = testsupport::file_exists(r.log_path) ? testsupport::read_file(r.log_path) : "";
  return r;
}

// tmp/in.gco: a point at gco id 0 and an entity of the type holding record at gco id 1,
// their slot ids first_id and first_id + 7.
void write_point_and(const scratch_dir& tmp, int type, void* record, int first_id) {
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 2), 0);
  for (int i = 0; i < 2; ++i) {
    b.slots[i].id = first_id + 7 * i;
    b.slots[i].header = create_entity_header(600, i == 0 ? GCO_POINT : type, 1, 'm', 'y', 'y', 'n');
  }
  b.slots[0].record = create_point(100, 1, 2, 3);
  b.slots[1].record = record;
  b.count = 2;
  const int quiet = run_options.quiet;
  run_options.quiet = 1;
  ASSERT_EQ(write_gco_file(tmp.file("in.gco").c_str(), 0, b.slots, b.count), 0);
  run_options.quiet = quiet;
  free_gco_block(&b);
}

// A point appended to the block; its gco id.
int add_point(gco_block* b) {
  if (grow_gco_block(b, 1) != 0) return -1;
  const int id = b->count++;
  b->slots[id].id = 900;
  b->slots[id].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
  b->slots[id].record = create_point(100, 1, 2, 3);
  return id;
}

// A 32-bit big-endian integer of the file at byte at.
long long be32_at(const std::string& bytes, size_t at) {
  long long v = 0;
  for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
  return v;
}

// A point whose x is nan, inf, -inf or 1e400 (too large for a double): the point is
// refused with its gco id, and with no entity written the run's confirm code says the
// write failed (2).
TEST(LumbraFailedWrite, NonFiniteCoordinatesAreRefused) {
  int number = 0;
  for (const char* name : {"point_nan.vwr", "point_inf.vwr", "point_minus_inf.vwr", "point_1e400.vwr"}) {
    SCOPED_TRACE(name);
    scratch_dir tmp;
    const std::string n = std::to_string(++number);
    lumbra_run r = run_lumbra(tmp, {fixture(name), tmp.file("part"), "confirm", n});
    EXPECT_EQ(r.run.exit_code, 0);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm" + n)), std::vector<std::string>{"2"}) << r.log;
    EXPECT_TRUE(has(r.log, "gco id 0 - point entity read\n")) << r.log;
    EXPECT_TRUE(has(r.log, "Error - gco id 0 holds a non-finite real - entity not written\n")) << r.log;
    EXPECT_TRUE(has(r.log, "Error -1 gco id 0    ent type point\n")) << r.log;
    EXPECT_TRUE(has(r.log, "  Failure to write any entities to REZUR part\n")) << r.log;
    EXPECT_FALSE(has(r.log, "C4X id")) << r.log;
    EXPECT_FALSE(has(r.log, "successfully created")) << r.log;
  }
}

// A dimension of a type the REZUR writer has no writer for (assorted parts, 16) beside a
// point: the point is written, the dimension is a loss named by its gco id, and the run
// confirms 2 (the completion code stays 0).
TEST(LumbraFailedWrite, ADimensionOfATypeNotWrittenIsALossNamedInTheRunLog) {
  scratch_dir tmp;
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 16;
  write_point_and(tmp, GCO_DIMENSION2, d, 300);
  lumbra_run r = run_lumbra(tmp, {tmp.file("in.gco"), tmp.file("part"), "confirm", "4"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), std::vector<std::string>{"2"}) << r.log;
  EXPECT_TRUE(has(r.log, "Warning, unrecognised dimension type 16\nWarning, dimension gco id 1 not written\n")) << r.log;
  EXPECT_TRUE(has(r.log, "gco id 0 C4X id ")) << r.log;
  EXPECT_TRUE(has(r.log, "Incomplete REZUR file created")) << r.log;
  EXPECT_TRUE(testsupport::file_exists(tmp.file("part/_pd")));
}

// A NURBS curve whose first knot lies above all the others, beside a point: its knots hold
// no span, which the REZUR reader refuses, so lumbra names the curve as not written and
// confirms 2, and fennick reads the part back with the point.
TEST(LumbraFailedWrite, ACurveWhoseKnotsDecreaseIsALossNamedAndThePartReadsBack) {
  scratch_dir tmp;
  const double pts[16] = {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 1, 1, 4, 0, 2, 1};
  const double knots[5] = {5, 0.5, 1, 2, 2}, origin[3] = {0, 0, 0}, ext[2] = {5, 2};
  gco::pcurve* pc = create_pcurve(702, 2, 4, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
  ASSERT_NE(pc, nullptr);
  write_point_and(tmp, GCO_PCURVE, pc, 410);
  lumbra_run r = run_lumbra(tmp, {tmp.file("in.gco"), tmp.file("part"), "confirm", "5"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm5")), std::vector<std::string>{"2"}) << r.log;
  EXPECT_TRUE(has(r.log, "gco id 1 - pcurve entity read\n")) << r.log;
  EXPECT_TRUE(has(r.log, "Error - gco id 1: its knots hold no span - entity not written\n")) << r.log;
  EXPECT_TRUE(has(r.log, "gco id 0 C4X id ")) << r.log;
  EXPECT_FALSE(has(r.log, "gco id 1 C4X id ")) << r.log;
  EXPECT_TRUE(has(r.log, "Incomplete REZUR file created")) << r.log;
  ASSERT_TRUE(testsupport::file_exists(tmp.file("part/_pd")));
  const testsupport::program_run f =
      testsupport::run_program(std::string(CAD_BIN_DIR) + "/fennick", {tmp.file("part"), tmp.file("back.gco"), "confirm", "6"},
                               testsupport::scratch_environment(tmp.path), tmp.path);
  const std::string flog = testsupport::read_file(tmp.file("qvcprogress0a.log"));
  EXPECT_EQ(f.exit_code, 0) << flog;
  EXPECT_EQ(read_lines(tmp.file("qv_confirm6")), std::vector<std::string>{"0"}) << flog;
  EXPECT_FALSE(has(flog, "Error on read")) << flog;
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << flog;
  int points = 0, curves = 0;
  for (int i = 0; i < back.count; ++i) {
    const int type = back.slots[i].header ? back.slots[i].header->type : -1;
    points += type == GCO_POINT;
    curves += type == GCO_PCURVE;
  }
  EXPECT_EQ(points, 1);
  EXPECT_EQ(curves, 0);
  free_gco_block(&back);
}

// fennick's GCO file of the bundled box with one edge saying it has one face where two use
// it, and a point beside the box: the REZUR reader would delete such a solid, so lumbra
// names it as not written and confirms 2, and fennick reads back the part with the point.
TEST(LumbraFailedWrite, ASolidWhoseEdgesDisownAFaceIsALossNamedAndThePartReadsBack) {
  scratch_dir tmp;
  ::mkdir(tmp.file("src").c_str(), 0755);
  ::mkdir(tmp.file("src/box").c_str(), 0755);
  testsupport::write_file(tmp.file("src/box/_pd"), testsupport::read_file(std::string(CAD_TESTDATA_DIR) + "/sample/box/_pd"));
  const auto env = testsupport::scratch_environment(tmp.path);
  const std::string kFennick = std::string(CAD_BIN_DIR) + "/fennick";
  ASSERT_EQ(testsupport::run_program(kFennick, {tmp.file("src/box"), tmp.file("box.gco")}, env, tmp.path).exit_code, 0);
  gco_block b;
  ASSERT_GT(read_gco_file(tmp.file("box.gco").c_str(), &b), 0);
  int solid = -1;
  for (int i = 0; i < b.count && solid < 0; ++i)
    if (b.slots[i].header && b.slots[i].header->type == GCO_BSOLID) solid = i;
  ASSERT_GE(solid, 0);
  const auto* body = static_cast<gco::bsolid*>(b.slots[solid].record);
  const auto* face = static_cast<gco::face*>(b.slots[body->faceid[0]].record);
  auto* edge = static_cast<gco::edge*>(b.slots[face->edgeptr[0]].record);
  ASSERT_EQ(edge->nface, 2);
  edge->nface = 1;
  edge->faceid[0] = edge->faceid[1] == body->faceid[0] ? edge->faceid[0] : edge->faceid[1];
  edge->faceid[1] = -1;
  const int point = add_point(&b);
  const int quiet = run_options.quiet;
  run_options.quiet = 1;
  ASSERT_EQ(write_gco_file(tmp.file("in.gco").c_str(), 0, b.slots, b.count), 0);
  run_options.quiet = quiet;
  free_gco_block(&b);
  lumbra_run r = run_lumbra(tmp, {tmp.file("in.gco"), tmp.file("part"), "confirm", "7"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm7")), std::vector<std::string>{"2"}) << r.log;
  EXPECT_TRUE(has(r.log, "Error - gco id " + std::to_string(solid) +
                             ": its faces, edges and vertices do not hold together - solid not written\n"))
      << r.log;
  EXPECT_TRUE(has(r.log, "gco id " + std::to_string(point) + " C4X id ")) << r.log;
  EXPECT_TRUE(has(r.log, "Incomplete REZUR file created")) << r.log;
  testsupport::run_program(kFennick, {tmp.file("part"), tmp.file("back.gco"), "confirm", "8"}, env, tmp.path);
  const std::string flog = testsupport::read_file(tmp.file("qvcprogress0a.log"));
  EXPECT_EQ(read_lines(tmp.file("qv_confirm8")), std::vector<std::string>{"0"}) << flog;
  EXPECT_FALSE(has(flog, "Error")) << flog;
  EXPECT_TRUE(has(flog, "point entity miptr")) << flog;
}

// An earlier part survives every failed rerun with overwrite: one whose only entity is
// refused (confirm 2), and one whose part file cannot be written whole (confirm 11). Then
// One of two points refused: the part is written with the other, its banner says
// incomplete, and the run confirms 2 (the completion code stays 0, as always).
TEST(LumbraFailedWrite, AnEntityRefusedAmongOthersConfirmsTwo) {
  scratch_dir tmp;
  lumbra_run r = run_lumbra(tmp, {fixture("points_one_nan.vwr"), tmp.file("part"), "confirm", "3"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"2"}) << r.log;
  EXPECT_TRUE(has(r.log, "gco id 0 C4X id ")) << r.log;
  EXPECT_TRUE(has(r.log, "Error -1 gco id 1    ent type point\n")) << r.log;
  EXPECT_TRUE(has(r.log, "Incomplete REZUR file created")) << r.log;
  EXPECT_TRUE(testsupport::file_exists(tmp.file("part/_pd")));
}

// a run that succeeds replaces it.
TEST(LumbraFailedWrite, AFailedRunLeavesTheEarlierPart) {
  scratch_dir tmp;
  const std::string out = tmp.file("part");
  const std::string strings = fixture("strings.vwr");
  lumbra_run first = run_lumbra(tmp, {strings, out, "confirm", "1"});
  ASSERT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"}) << first.log;
  ASSERT_EQ(write_fixture::check_part_layout(out, write_fixture::layout_expect{}), "");
  const auto before = testsupport::folder_snapshot(out);
  const std::vector<std::string> names = names_in(tmp.path);
  ASSERT_EQ(names, (std::vector<std::string>{"part"}));

  lumbra_run refused = run_lumbra(tmp, {fixture("point_nan.vwr"), out, "overwrite", "confirm", "2"});
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"2"}) << refused.log;
  EXPECT_TRUE(has(refused.log, "  Existing part '" + out + "' left unchanged\n")) << refused.log;
  EXPECT_EQ(testsupport::folder_snapshot(out), before);
  EXPECT_EQ(names_in(tmp.path), names);

  // A file limit between the entity records' list file and the part file that holds them:
  // the entities are written, the part file is not.
  // The length of segment 2 (double precision: the second 32-byte directory entry at byte
  // 64 + 32, its length in words at byte 12 of it).
  const std::string pd = testsupport::read_file(out + "/_pd");
  const long long records = 2 * be32_at(pd, 64 + 32 + 12);
  const long long limit = (records + static_cast<long long>(pd.size())) / 2;
  ASSERT_GT(limit, records + 2000) << "the limit lies too close to the records";
  ASSERT_LT(static_cast<long long>(first.log.size()) + 2000, limit) << "the run log would not fit";
  lumbra_run full = run_lumbra_limited(tmp, {strings, out, "overwrite", "confirm", "3"}, static_cast<rlim_t>(limit));
  EXPECT_EQ(full.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"11"}) << full.log;
  EXPECT_TRUE(has(full.log, "gco id 3 C4X id 5 ")) << full.log;
  EXPECT_TRUE(has(full.log, "Failure to write data to part file\n")) << full.log;
  EXPECT_TRUE(has(full.log, "Failure to write file data to REZUR")) << full.log;
  EXPECT_EQ(testsupport::folder_snapshot(out), before);
  EXPECT_EQ(names_in(tmp.path), names);

  const std::string points = tmp.file("points.gco");
  ASSERT_EQ(lumbra_fixture::write_fixture_gco(points, 0), 0);
  lumbra_run replaced = run_lumbra(tmp, {points, out, "overwrite", "confirm", "4"});
  EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), std::vector<std::string>{"0"}) << replaced.log;
  EXPECT_TRUE(has(replaced.log, "gco id 0 C4X id 2 tag PT1")) << replaced.log;
  EXPECT_NE(testsupport::read_file(out + "/_pd"), pd);
  EXPECT_EQ(write_fixture::check_part_layout(out, write_fixture::layout_expect{}), "");
  std::vector<std::string> in_part;
  for (const auto& [name, content] : testsupport::folder_snapshot(out)) in_part.push_back(name);
  EXPECT_EQ(in_part, (std::vector<std::string>{"_pd", "_pd.attr"}));
  EXPECT_EQ(names_in(tmp.path), (std::vector<std::string>{"part", "points.gco"}));
}

// A staging folder that a killed run left beside the part (its process gone) is removed by
// the next run that writes the part; one of a running process stays.
TEST(LumbraFailedWrite, TheNextRunRemovesTheStagingFolderOfAKilledRun) {
  scratch_dir tmp;
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stale = ".part.new." + std::to_string(gone) + ".Xy12ab";
  const std::string live = ".part.new." + std::to_string(getppid()) + ".Xy12ab";
  std::filesystem::create_directories(tmp.file(stale + "/inner"));
  testsupport::write_file(tmp.file(stale + "/_pd"), "half");
  std::filesystem::create_directories(tmp.file(live));
  lumbra_run r = run_lumbra(tmp, {fixture("strings.vwr"), tmp.file("part"), "confirm", "1"});
  EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"}) << r.log;
  EXPECT_EQ(names_in(tmp.path), (std::vector<std::string>{live, "part"}));
}

}  // namespace
