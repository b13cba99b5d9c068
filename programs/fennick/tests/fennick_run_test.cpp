// Runs the built fennick and reads what it wrote: run log, screen, confirm file, GCO file.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/file_reader.h"
#include "programs/fennick/fennick.h"
#include "testsupport/rezur/brep_fixture.h"
#include "testsupport/test_support.h"

using testsupport::file_exists;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

namespace {

const std::string kFennick = std::string(CAD_BIN_DIR) + "/fennick";
const std::string kSample = std::string(CAD_TESTDATA_DIR) + "/sample/bracket";

struct fennick_run {
  testsupport::program_run run;
  std::string log;
  std::string confirm;  // the confirm file numbered 7 ("" when absent)
  bool confirm_exists = false;
};

// Runs fennick with the temporary folders pointing at tmp (run log, confirm file 7).
fennick_run run_fennick(const scratch_dir& tmp, const std::vector<std::string>& args,
                        const std::vector<std::string>& extra_env = {}) {
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path, extra_env);
  fennick_run r;
  r.run = testsupport::run_program(kFennick, args, env);
  r.log = read_file(tmp.file("qvcprogress0a.log"));
  r.confirm_exists = file_exists(tmp.file("qv_confirm7"));
  if (r.confirm_exists) r.confirm = read_file(tmp.file("qv_confirm7"));
  return r;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Entity count of a GCO file read back, -1 when it does not read.
int gco_entities(const std::string& path) {
  gco_block block;
  const progress_log_rec saved = progress_log;
  progress_log.file = nullptr;
  progress_log.screenprint = 0;
  int n = read_gco_file(path.c_str(), &block);
  free_gco_block(&block);
  progress_log = saved;
  return n;
}

TEST(FennickRun, OneArgumentGivesUsageAnEmptyLogAndStatusZero) {
  scratch_dir tmp;
  fennick_run r = run_fennick(tmp, {kSample});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_TRUE(has(r.run.out, "  Usage - fennick 4x-partname GCO-filename\n"));
  EXPECT_TRUE(has(r.run.out, "  e.g. fennick input/_pd gco_file\n"));
  ASSERT_TRUE(file_exists(tmp.file("qvcprogress0a.log")));
  EXPECT_EQ(r.log, "");
}

TEST(FennickRun, RejectedLineWritesCodeThirteen) {
  scratch_dir tmp;
  fennick_run r = run_fennick(tmp, {kSample, tmp.file("o.gco"), "pd_piping_lib", "confirm", "7"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_TRUE(has(r.run.out, "  Error - MUST have a Config File and Stockno for library Nfigs\n"));
  EXPECT_EQ(r.confirm, "13\n");
  EXPECT_FALSE(file_exists(tmp.file("o.gco")));
}

// The sample part end to end in both forms; the file reads back with every entity.
TEST(FennickRun, SamplePartBecomesAGcoFileInBothForms) {
  struct form_case {
    const char* keyword;
    bool text;
  } cases[] = {{nullptr, false}, {"binary", false}, {"ascii", true}};
  for (const form_case& c : cases) {
    SCOPED_TRACE(c.keyword ? c.keyword : "default");
    scratch_dir tmp;
    const std::string out = tmp.file("bracket.gco");
    std::vector<std::string> args = {kSample, out, "confirm", "7"};
    if (c.keyword) args.push_back(c.keyword);
    fennick_run r = run_fennick(tmp, args);
    EXPECT_EQ(r.run.exit_code, 0);
    EXPECT_EQ(r.confirm, "0\n") << r.log;
    EXPECT_TRUE(has(r.log, "REZUR Part    : " + kSample)) << r.log;
    EXPECT_TRUE(has(r.log, "GCO File      : " + out));
    EXPECT_TRUE(has(r.log, "string entity miptr 13  gco id 12 layer 1 read\n"));
    EXPECT_TRUE(has(r.log, c.text ? "| ascii         | ON                 | Produce ASCII GCO file"
                                  : "| binary        | ON                 | Produce BINARY GCO file"));
    const std::string bytes = read_file(out);
    ASSERT_GT(bytes.size(), 16u);
    // The text form holds no zero bytes; the binary form starts its counts with them.
    EXPECT_EQ(bytes.find('\0') == std::string::npos, c.text);
    EXPECT_EQ(gco_entities(out), 13);
    EXPECT_FALSE(file_exists(out + ".assembly"));
  }
}

TEST(FennickRun, OutcomesGiveTheirConfirmCodes) {
  struct outcome_case {
    const char* name;
    std::vector<std::string> extra;  // after input, output
    bool bad_input;
    bool bad_output;
    const char* code;
    bool written;
  } cases[] = {
      {"keyword without value", {"from"}, false, false, "1\n", true},
      {"not a REZUR part", {}, true, false, "14\n", false},
      {"writer failure", {}, false, true, "2\n", false},
      {"writer failure after errors", {"to"}, false, true, "3\n", false},
  };
  for (const outcome_case& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir tmp;
    const std::string out = c.bad_output ? tmp.file("no/such/folder/o.gco") : tmp.file("o.gco");
    std::vector<std::string> args = {c.bad_input ? tmp.file("missing") : kSample, out,
                                     "confirm", "7"};
    for (const auto& e : c.extra) args.push_back(e);
    fennick_run r = run_fennick(tmp, args);
    EXPECT_EQ(r.run.exit_code, 0);
    EXPECT_EQ(r.confirm, c.code) << r.log;
    EXPECT_EQ(file_exists(out), c.written);
    if (c.bad_input) {
      EXPECT_TRUE(has(r.run.out, "\n    Error - Part selected is not a REZUR Parts\n"));
    }
  }
}

// An input that cannot be read, or a REZUR part without entities: nothing to write (14),
// no GCO file; a reader's first error is in the run log as well as on the screen.
TEST(FennickRun, InputThatGivesNothingConfirmsFourteenWithTheReadErrorInTheLog) {
  rezur_fixture::part header_only;
  header_only.model.push_back(rezur_fixture::part_header());
  struct input_case {
    const char* what;
    std::vector<unsigned char> pd;  // bytes of <input>/_pd, or none for no input at all
    std::string error;              // "" for none
  } cases[] = {
      {"missing", {}, "    Error - Part selected is not a REZUR Parts"},
      {"part file of junk", {'j', 'u', 'n', 'k', '\n'}, "  Error in format of REZUR part"},
      {"part without entities", rezur_fixture::build_pd(header_only), ""},
  };
  for (const input_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir tmp;
    const std::string input = tmp.file("part"), out = tmp.file("o.gco");
    if (!c.pd.empty()) {
      ASSERT_EQ(rezur_fixture::write_part_folder(input, c.pd), 0);
    }
    fennick_run r = run_fennick(tmp, {input, out, "confirm", "7"});
    EXPECT_EQ(r.run.exit_code, 0);
    EXPECT_EQ(r.confirm, "14\n");
    if (c.error.empty()) {
      EXPECT_FALSE(has(r.log, "Error")) << r.log;
    } else {
      EXPECT_TRUE(has(r.run.out, c.error + "\n")) << r.run.out;
      EXPECT_TRUE(has(r.log, "\n" + c.error + "\n")) << r.log;
    }
    EXPECT_FALSE(file_exists(out));
  }
}

// The part's one entity is a solid whose face list names an entity outside the part: the
// read drops it and has nothing left (the solid's reader grows the block on the way, so the
// slot it had is gone). The loss is the code, not "nothing to write" on top.
TEST(FennickRun, APartWhoseOnlySolidIsDroppedConfirmsTheLoss) {
  using namespace rezur_fixture;
  part p;
  p.precision = 2;
  p.model.push_back(part_header());
  entity solid;
  solid.type = 91;
  solid.subs = {solid_header_sub(0, 0, {1}, p.precision), entity_list_sub(kCodeFaces, 0, {9999}, p.precision)};
  p.model.push_back(std::move(solid));
  scratch_dir tmp;
  const std::string folder = tmp.file("lone_solid");
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
  const std::string out = tmp.file("o.gco");
  fennick_run r = run_fennick(tmp, {folder, out, "confirm", "7"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(r.confirm, "3\n") << r.log;
  EXPECT_TRUE(has(r.log, "Error on read - solid entity miptr 2\n")) << r.log;
  EXPECT_FALSE(file_exists(out));
}

TEST(FennickRun, DebugWritesTheAssemblyDumpBesideTheGcoFile) {
  scratch_dir tmp;
  const std::string out = tmp.file("o.gco");
  fennick_run r = run_fennick(tmp, {kSample, out, "debug"});
  EXPECT_EQ(r.run.exit_code, 0);
  ASSERT_TRUE(file_exists(out + ".assembly"));
  EXPECT_EQ(read_file(out + ".assembly"), "Assembly structure of input file " + kSample + "\n");
  EXPECT_EQ(gco_entities(out), 13);
}

// A copy of the sample part in a folder of its own (the .bbx line goes beside the part).
std::string copy_sample(const scratch_dir& tmp) {
  const std::string folder = tmp.file("bracket");
  ::mkdir(folder.c_str(), 0755);
  testsupport::write_file(folder + "/_pd", read_file(kSample + "/_pd"));
  return folder;
}

TEST(FennickRun, BoundingBoxWritesOnlyTheBbxLine) {
  scratch_dir tmp;
  const std::string part = copy_sample(tmp);
  const std::string out = tmp.file("o.gco");
  fennick_run r = run_fennick(tmp, {part, out, "bounding_box", "confirm", "7", "debug"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_FALSE(file_exists(out));
  EXPECT_FALSE(file_exists(out + ".assembly"));
  EXPECT_FALSE(r.confirm_exists);
  EXPECT_TRUE(has(r.log, "Bounding Box file successfully created for Part " + part + "\n"));
  EXPECT_TRUE(has(r.log, "| Bounding box  | ON                 | Calculate Part bounding box"));
  std::vector<std::string> lines = read_lines(part + "/_pd.bbx");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(part + ",", 0), 0u);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 3), ",mm");
}

// The handler in a forked child: the confirm line prepared before, the shell's status 25.
// Sanitizer builds leave the fault handler out (the sanitizer reports a fault), so there
// only the interrupt and the termination are handled.
TEST(FennickRun, FatalSignalsEndWithStatusTwentyFiveAndTheirCodes) {
  struct signal_case {
    int sig;
    const char* code;
  };
  std::vector<signal_case> cases = {{SIGINT, "12\n"}, {SIGTERM, "12\n"}};
#ifndef CAD_SANITIZER_BUILD
  cases.push_back({SIGSEGV, "11\n"});
  cases.push_back({SIGFPE, "11\n"});
#endif
  for (const signal_case& c : cases) {
    SCOPED_TRACE(c.sig);
    scratch_dir tmp;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("TEMP", tmp.path.c_str(), 1);
      run_status.confirm_number = 7;
      install_fatal_signal_handler();
      raise(c.sig);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 25);
    EXPECT_EQ(read_file(tmp.file("qv_confirm7")), c.code);
  }
}

TEST(FennickConfirm, FatalStatusesHaveTheirCodes) {
  EXPECT_EQ(confirm_code(0, -999), 11);
  EXPECT_EQ(confirm_code(1, -999), 11);
  EXPECT_EQ(confirm_code(-999, 0), 10);
  EXPECT_EQ(confirm_code(0, -998), 12);
  EXPECT_EQ(confirm_code(1, 1), 3);
}

}  // namespace

namespace {

// A library part named with dots is looked up with '\' between its components.
TEST(FennickRun, LibraryPartIsFoundAlongTheSearchPath) {
  scratch_dir tmp;
  const std::string lib = tmp.file("lib");
  ::mkdir(lib.c_str(), 0755);
  const std::string folder = lib + "/valves\\gate\\v2";
  ::mkdir(folder.c_str(), 0755);
  testsupport::write_file(folder + "/_pd", read_file(kSample + "/_pd"));
  const std::string out = tmp.file("o.gco");
  fennick_run r = run_fennick(tmp,
                              {"valves.gate.v2", out, "pd_piping_lib", "pd_config", "c.cfg",
                               "pd_stockno", "S1", "confirm", "7"},
                              {"QV_REZUR_SEARCH_PATH=" + lib});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_TRUE(has(r.log, "REZUR part found in search path " + folder + "\n")) << r.log;
  EXPECT_TRUE(file_exists(out)) << r.log;
  // No configuration or procedure file exists here: the reader reports it, the part is
  // written all the same.
  EXPECT_TRUE(has(r.log, "Error - Given Config File does not exist: c.cfg"));
  EXPECT_EQ(r.confirm, "1\n") << r.log;
}

TEST(FennickRun, QuietXmlLogHasNoWriteLeg) {
  scratch_dir tmp;
  const std::string out = tmp.file("o.gco");
  fennick_run r = run_fennick(tmp, {kSample, out, "quiet"}, {"QV_PROGRESS_XML=ON"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_TRUE(file_exists(out));
  EXPECT_EQ(testsupport::parse_xml(r.log), "") << r.log;
  std::vector<std::string> elements;
  testsupport::parse_xml(r.log, &elements);
  for (const std::string& e : elements) EXPECT_EQ(e.find("write"), std::string::npos) << e;
}

TEST(FennickRun, RenderingPreparationLastKeepsTheFacetTolerance) {
  scratch_dir tmp;
  const std::string out = tmp.file("o.gco");
  fennick_run r = run_fennick(tmp, {kSample, out, "soltol", "0.5", "vwr_prep"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_TRUE(has(r.log, "| vwr_prep tol  | 0.5                | Prepare rendering data           |\n"))
      << r.log;
  EXPECT_FALSE(has(r.log, "ON (default tol)"));
  EXPECT_EQ(gco_entities(out), 13);
}

// The output folder has room for the earlier file but for no other: no temporary can be
// made beside it. The write is refused by name and the earlier file stays byte for byte.
TEST(FennickRun, NoRoomBesideAnEarlierFileKeepsItWhole) {
  scratch_dir tmp;
  const std::string folder = tmp.file("out");
  ::mkdir(folder.c_str(), 0755);
  const std::string out = folder + "/bracket.gco";
  const std::string earlier = "QVC GCO 9,1,1\nthe earlier file\n";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Its own mounts: one inode for the folder and one for the earlier file.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m,nr_inodes=2") != 0)
      _exit(99);
    testsupport::write_file(out, earlier);
    if (read_file(out) != earlier) _exit(99);
    fennick_run r = run_fennick(tmp, {kSample, out, "confirm", "7"});
    testsupport::write_file(tmp.file("after"), read_file(out));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) (void)e, ++entries;
    _exit(r.run.exit_code != 0 ? 1 : entries != 1 ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "mounting is not permitted here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: fennick failed, 2: files left beside the earlier one";
  const std::string log = read_file(tmp.file("qvcprogress0a.log"));
  EXPECT_EQ(read_file(tmp.file("after")), earlier);
  EXPECT_TRUE(has(log, "Error - failure to open binary file for write access\nFile name " + out + "\n")) << log;
  EXPECT_TRUE(has(log, "WARNING : GCO file " + out + " not replaced - earlier file left unchanged\n")) << log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm7")), "2\n") << log;
}

// A name that is no regular file has no replacement beside it and is written in place.
TEST(FennickRun, ANameThatIsNoRegularFileIsWrittenInPlace) {
  scratch_dir tmp;
  fennick_run r = run_fennick(tmp, {kSample, "/dev/null", "confirm", "7"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(r.confirm, "0\n") << r.log;
  EXPECT_FALSE(has(r.log, "Error")) << r.log;
}

}  // namespace
