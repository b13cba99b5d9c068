// The four NX programs (orvell, dresk, mavrin, quillon) run as a user runs them on bad
// input, shared names and kills: each run ends, its completion and confirm codes tell the
// truth, its run log names what was wrong, and the output it was given is either its whole
// new output or left byte for byte as it was, with no temporary file beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/signal_ps.h"
#include "platform/nxopen/standin.h"
#include "support/fixtures.h"
#include "testsupport/rezur/brep_fixture.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/silent_start.h"
#include "testsupport/test_support.h"

using testsupport::any_line_contains;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

namespace {

const std::string kBin = std::string(CAD_BIN_DIR) + "/";
const std::string kPrt = std::string(CAD_TESTDATA_DIR) + "/fuzz/nx_prt/";
const std::string kSample = std::string(CAD_TESTDATA_DIR) + "/sample/bracket";

// The run log and its completion line of each program.
const std::map<std::string, std::pair<std::string, std::string>> kLogs = {
    {"orvell", {"qvcprogress05.log", "REZUR->NX returning completion code "}},
    {"dresk", {"qvcprogressa5.log", "GCO->NX returning completion code "}},
    {"mavrin", {"qvcprogress50.log", "UG->REZUR returning completion code "}},
    {"quillon", {"qvcprogress5a.log", "NX->VWR returning completion code "}},
};

// A GCO file of points at slot ids from 40 (each coordinate triple one point).
void write_points_file(const std::string& path, const std::vector<std::array<double, 3>>& points) {
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, static_cast<int>(points.size())), 0);
  b.count = static_cast<int>(points.size());
  for (int i = 0; i < b.count; ++i) {
    b.slots[i].id = 40 + i;
    b.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    b.slots[i].record = create_point(101, points[i].data());
  }
  ASSERT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, b.slots, b.count), 0);
  release_scratch_block(&b);
}

// A part file of the stand-in holding instances of the files named.
void write_part_placing(const std::string& path, const std::vector<std::string>& children) {
  std::string t = "NXKPRT 1\nPART 1 0.0254 0.5 " + std::to_string(children.size() + 2) +
                  "\nLAYERS 1 0\nDEFAULTS 1 0 0\nDISPLAY 1 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n";
  for (size_t k = 0; k < children.size(); ++k) {
    const std::string pid = std::to_string(k + 1);
    t += "O " + pid + " 301 0 lay=1 col=1 font=0 wid=0 blank=0 name=1\"I\"\n";
    t += "C " + pid + " " + std::to_string(children[k].size()) + "\"" + children[k] +
         "\" 11\"Entire Part\" 0 0 0 1 0 0 0 1 0 0 0 1\n";
  }
  testsupport::write_file(path, t + "END\n");
}

struct run_case {
  const char* name;
  const char* program;
  std::vector<std::string> args;  // input, output, keywords; run in the scratch folder
  // Made before the run in the scratch folder (inputs, an earlier output).
  std::function<void(const scratch_dir&)> setup;
  int completion;         // as the run log gives it (the shell sees it modulo 256)
  std::string confirm;   // the confirm line
  std::string error;     // a part of an ERROR line of the run log ("" none asked)
  enum { absent, unchanged, written } output;
};

// The files and folders of the scratch folder, without the logs and the confirm file.
std::map<std::string, std::string> outputs_of(const scratch_dir& tmp) {
  std::map<std::string, std::string> out = testsupport::folder_snapshot(tmp.path);
  for (auto it = out.begin(); it != out.end();) {
    const std::string& n = it->first;
    if (n.rfind("qvcprogress", 0) == 0 || n.rfind("qv_confirm", 0) == 0 || n.rfind("nxk_syslog", 0) == 0)
      it = out.erase(it);
    else
      ++it;
  }
  return out;
}

bool any_temporary(const std::map<std::string, std::string>& files) {
  for (const auto& f : files)
    if (f.first.find(".tmp") != std::string::npos || f.first.find(".earlier") != std::string::npos ||
        f.first.find("nxk_tmp") != std::string::npos)
      return true;
  return false;
}

// A part name that reads as /dev/zero, outside the scratch folders (whose files are read).
const std::string& endless_part() {
  static scratch_dir dir;
  static const std::string link = [] {
    const std::string l = dir.file("zero.prt");
    EXPECT_EQ(symlink("/dev/zero", l.c_str()), 0);
    return l;
  }();
  return link;
}

const std::vector<run_case>& cases() {
  static const std::vector<run_case> rows = {
      // A patch read by its feature history: no crash, the part is written.
      {"quillon_smart_patch", "quillon", {kPrt + "patch_body.prt", "out.gco", "smart"}, nullptr, 0, "0,out.gco", "",
       run_case::written},
      {"mavrin_smart_patch", "mavrin", {kPrt + "patch_body.prt", "out", "smart"}, nullptr, 0, "0", "",
       run_case::written},
      // An assembly read from another folder: its child beside it is found there, as NX does.
      {"quillon_assembly_from_another_folder", "quillon", {"sub/asm.prt", "out.gco"},
       [](const scratch_dir&) {
         std::filesystem::create_directory("sub");
         std::filesystem::copy_file(kPrt + "spline.prt", "sub/leaf.prt");
         write_part_placing("sub/asm.prt", {"leaf.prt"});
       },
       0, "0,out.gco", "", run_case::written},
      // Parts that place themselves: refused at once with the reason.
      {"quillon_self_placing", "quillon", {"self.prt", "out.gco"},
       [](const scratch_dir&) { write_part_placing("self.prt", {"self.prt"}); }, 0, "14,out.gco",
       "Part file is not valid - instance 1 of self.prt places self.prt, which holds it", run_case::absent},
      {"mavrin_pair_placing_each_other", "mavrin", {"pa.prt", "out"},
       [](const scratch_dir&) {
         write_part_placing("pa.prt", {"pb.prt"});
         write_part_placing("pb.prt", {"pa.prt"});
       },
       0, "14", "Part file is not valid - instance 1 of pb.prt places pa.prt, which holds it", run_case::absent},
      // A part file that never ends.
      {"quillon_endless_part", "quillon", {endless_part(), "out.gco"}, nullptr, 0, "14,out.gco",
       "Part file is not valid - line 1: byte 0x00 is not printable ASCII", run_case::absent},
      {"mavrin_broken_part_keeps_earlier", "mavrin", {"bad.prt", "out"},
       [](const scratch_dir&) {
         testsupport::write_file("bad.prt", "NXKPRT 1\nPART 9 0.0254 0.5 4\n");
         std::filesystem::create_directory("out");
         testsupport::write_file("out/_pd", "earlier part");
       },
       0, "14", "Part file is not valid - line 2:", run_case::unchanged},
      // Input with no entity: 14, no output.
      {"quillon_empty_part", "quillon", {kPrt + "empty.prt", "out.gco"}, nullptr, 0, "14,out.gco", "",
       run_case::absent},
      {"mavrin_empty_part", "mavrin", {kPrt + "empty.prt", "out"}, nullptr, 0, "14", "", run_case::absent},
      {"orvell_part_without_entities", "orvell", {"bare", "out.prt"},
       [](const scratch_dir&) {
         ASSERT_EQ(rezur_fixture::write_part_folder("bare", rezur_fixture::build_pd(rezur_fixture::part{})), 0);
         testsupport::write_file("out.prt", "earlier part");
       },
       0, "14", "", run_case::unchanged},
      // Nothing of the GCO file can be written: no part replaces the earlier one.
      {"dresk_only_unwritable_points", "dresk", {"nan.gco", "out.prt"},
       [](const scratch_dir&) {
         const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
         write_points_file("nan.gco", {{nan, 0, 0}, {0, inf, 0}});
         write_points_file("good.gco", {{1, 2, 3}});
       },
       1, "2,out.prt", "", run_case::unchanged},
      // mavrin cannot write its part: the write status is set.
      {"mavrin_existing_part_without_overwrite", "mavrin", {kPrt + "spline.prt", "out"},
       [](const scratch_dir&) {
         std::filesystem::create_directory("out");
         testsupport::write_file("out/_pd", "earlier part");
       },
       1, "2", "", run_case::unchanged},
      {"mavrin_folder_missing", "mavrin", {kPrt + "spline.prt", "nowhere/out"}, nullptr, 1, "2", "",
       run_case::absent},
      {"mavrin_name_too_long", "mavrin", {kPrt + "spline.prt", std::string(250, 'n')}, nullptr, 1, "2", "",
       run_case::absent},
      {"mavrin_empty_name", "mavrin", {kPrt + "spline.prt", ""}, nullptr, 1, "2", "", run_case::absent},
      // Empty names are refused; a folder of the target's name stays.
      {"dresk_empty_name", "dresk", {"good.gco", ""},
       [](const scratch_dir&) {
         write_points_file("good.gco", {{1, 2, 3}});
         std::filesystem::create_directory(".prt");
       },
       -1, "2,", "ERROR : No NX part name given", run_case::absent},
      {"orvell_empty_name", "orvell", {kSample, ""},
       [](const scratch_dir&) { std::filesystem::create_directory(".prt"); }, 1, "2", "ERROR : No NX part name given",
       run_case::absent},
      // Solids of every kind, the shared file of the facetted ones made before a B-rep
      // solid's: the solid step's files all go with the run's end.
      {"dresk_every_kind_leaves_no_solid_files", "dresk",
       {std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur/writer_every_kind.gco", "out.prt"},
       [](const scratch_dir&) { testsupport::write_file("out.prt", "earlier part"); }, 1, "2,out.prt", "",
       run_case::unchanged},
      {"dresk_target_is_a_folder", "dresk", {"good.gco", "out.prt"},
       [](const scratch_dir&) {
         write_points_file("good.gco", {{1, 2, 3}});
         std::filesystem::create_directory("out.prt");
       },
       1, "2,out.prt", "ERROR : Error in replacing NX part file out.prt", run_case::unchanged},
  };
  return rows;
}

TEST(BadInputRuns, EachRunEndsWithTrueCodesAndLeavesItsOutputWholeOrAsItWas) {
  for (const run_case& c : cases()) {
    SCOPED_TRACE(c.name);
    scratch_dir tmp;
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(tmp.path);
    if (c.setup) c.setup(tmp);
    // The earlier output of the rows that keep it: a good run's (dresk) or the fixture's.
    if (std::string(c.name) == "dresk_only_unwritable_points") {
      const auto good = testsupport::run_program(kBin + "dresk", {"good.gco", "out.prt"},
                                                 testsupport::scratch_environment(tmp.path), tmp.path);
      ASSERT_EQ(good.exit_code, 0);
    }
    std::filesystem::current_path(here);
    const auto before = outputs_of(tmp);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"confirm", "4"});
    const auto run = testsupport::run_program(kBin + c.program, args, testsupport::scratch_environment(tmp.path),
                                              tmp.path);
    const auto& [log_name, completion_line] = kLogs.at(c.program);
    const std::vector<std::string> log = read_lines(tmp.file(log_name));
    EXPECT_EQ(run.exit_code, c.completion & 0xff) << run.out;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), completion_line + std::to_string(c.completion));
    EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), std::vector<std::string>{c.confirm});
    if (!c.error.empty()) {
      EXPECT_TRUE(any_line_contains(log, c.error)) << read_file(tmp.file(log_name));
    }
    const auto after = outputs_of(tmp);
    EXPECT_FALSE(any_temporary(after));
    // The output the run was given: its name among the arguments.
    const std::string target = c.args.size() > 1 ? c.args[1] : "";
    auto named = [&](const std::map<std::string, std::string>& files) {
      std::map<std::string, std::string> out;
      for (const auto& f : files)
        if (!target.empty() && (f.first == target || f.first.rfind(target + "/", 0) == 0)) out.insert(f);
      return out;
    };
    switch (c.output) {
      case run_case::unchanged:
        EXPECT_FALSE(named(before).empty());
        EXPECT_EQ(after, before);
        break;
      case run_case::absent:
        EXPECT_TRUE(named(after).empty()) << testing::PrintToString(named(after));
        EXPECT_EQ(after, before);
        break;
      case run_case::written: {
        // Only the output is new, and it reads back as what the program writes.
        auto rest = after;
        for (const auto& f : named(after)) rest.erase(f.first);
        EXPECT_EQ(rest, before);
        const auto out = named(after);
        ASSERT_FALSE(out.empty());
        if (std::string(c.program) == "quillon") {
          gco_block back;
          EXPECT_GT(read_gco_file(tmp.file(target).c_str(), &back), 0);
          free_gco_block(&back);
        } else {
          // A part folder whose part file holds records beyond its header.
          EXPECT_TRUE(out.count(target + "/_pd")) << testing::PrintToString(out);
          EXPECT_GT(out.count(target + "/_pd") ? out.at(target + "/_pd").size() : 0u, 512u);
        }
        break;
      }
    }
  }
}

// A mirrored body written by mavrin reads back through fennick with every face whole.
TEST(BadInputRuns, AMirroredBodyWrittenByMavrinReadsBackWhole) {
  scratch_dir tmp;
  const auto env = testsupport::scratch_environment(tmp.path);
  const auto written =
      testsupport::run_program(kBin + "mavrin", {kPrt + "mirror_body.prt", "mb", "confirm", "1"}, env, tmp.path);
  ASSERT_EQ(written.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"});
  const auto back = testsupport::run_program(kBin + "fennick", {"mb", "mb.gco", "confirm", "2"}, env, tmp.path);
  const std::vector<std::string> log = read_lines(tmp.file("qvcprogress0a.log"));
  EXPECT_FALSE(any_line_contains(log, "connectivity")) << read_file(tmp.file("qvcprogress0a.log"));
  EXPECT_FALSE(any_line_contains(log, "solid not valid"));
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0"});
}

// A REZUR box with one value infinite (a line's end, a plane's offset, a plane's origin, a
// vertex): the solid cannot be read, which is a read error and a loss (confirm 3, the
// completion code kept), named in the run log with the entity that holds the value; the
// part orvell writes holds the rest and reads back whole through quillon.
TEST(BadInputRuns, AnInfiniteValueInAREZURSolidIsALossNamedInTheRunLog) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    int entity;
    int sub;
    std::vector<double> reals;
    int type;
    const char* said;
  } cases[] = {
      {"line end", rezur_fixture::kBoxFirstLine, 0, {inf, -2, 0.5, 3, -2, 0.5}, 1056, "Error on read - string entity miptr 35"},
      {"plane offset", rezur_fixture::kBoxFirstPlane, 1, {0, 0, -1, inf}, 4320, "Error on read - plane entity miptr 29"},
      {"plane origin", rezur_fixture::kBoxFirstPlane, 2, {1, -2, inf, 0, 1, 0, 1, 0, 0}, 1472,
       "Error on read - plane entity miptr 29"},
      {"vertex", rezur_fixture::kBoxFirstVertex, 0, {1, -2, -inf}, 1056,
       "Error on read - vertex entity miptr 21 has a coordinate that is not finite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir tmp;
    rezur_fixture::part box = rezur_fixture::box_part(2);
    box.model[static_cast<size_t>(c.entity - 1)].subs[static_cast<size_t>(c.sub)] =
        rezur_fixture::reals_sub(c.type, c.reals, 2);
    ASSERT_EQ(rezur_fixture::write_part_folder(tmp.file("inf"), rezur_fixture::build_pd(box)), 0);
    const auto env = testsupport::scratch_environment(tmp.path);
    const auto run = testsupport::run_program(kBin + "orvell", {"inf", "out.prt", "confirm", "1"}, env, tmp.path);
    const std::vector<std::string> log = read_lines(tmp.file("qvcprogress05.log"));
    const std::string text = read_file(tmp.file("qvcprogress05.log"));
    EXPECT_EQ(run.exit_code, 0) << text;
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"3"}) << text;
    EXPECT_TRUE(any_line_contains(log, c.said)) << text;
    EXPECT_TRUE(any_line_contains(log, "Error on read - solid entity miptr 2")) << text;
    EXPECT_TRUE(any_line_contains(log, "REZUR->NX returning completion code 0")) << text;
    ASSERT_TRUE(std::filesystem::exists(tmp.file("out.prt"))) << text;
    testsupport::run_program(kBin + "quillon", {"out.prt", "back.gco", "confirm", "2"}, env, tmp.path);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0,back.gco"})
        << read_file(tmp.file("qvcprogress5a.log"));
    // fennick's read leg is the same: the solid left out of its GCO file is a loss too.
    testsupport::run_program(kBin + "fennick", {"inf", "inf.gco", "confirm", "3"}, env, tmp.path);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"3"})
        << read_file(tmp.file("qvcprogress0a.log"));
  }
}

// The same box with a line's end huge but finite (1e200 .. 1e306): fennick reads it, and
// the solid that kestrow371 makes of fennick's GCO file, alone, inside dresk and inside
// orvell, keeps every face or names the faces it loses (confirm 2), never a smaller solid
// confirmed as whole.
TEST(BadInputRuns, AHugeValueInABoxEdgeKeepsEveryFaceOrNamesTheLoss) {
  const std::regex face_record("^E [0-9]+ 5004 ");
  // The first line runs along x from (1, -2, 0.5) to (3, -2, 0.5); the ninth along z from
  // (1, -2, 0.5) to (1, -2, 4.5), which a huge end x turns away from its edge.
  const struct {
    const char* name;
    int line;
    bool end;
  } lines[] = {{"x line start", 0, false}, {"z line end", 8, true}};
  for (const auto& line : lines)
  for (const double huge : {1e200, 1e250, 1e306}) {
    SCOPED_TRACE(std::string(line.name) + " " + std::to_string(huge));
    scratch_dir tmp;
    rezur_fixture::part box = rezur_fixture::box_part(2);
    const std::array<double, 3> a = {1, -2, 0.5}, b = line.line == 0 ? std::array<double, 3>{3, -2, 0.5}
                                                                          : std::array<double, 3>{1, -2, 4.5};
    std::vector<double> ends = {a[0], a[1], a[2], b[0], b[1], b[2]};
    ends[line.end ? 3 : 0] = huge;
    box.model[static_cast<size_t>(rezur_fixture::kBoxFirstLine + line.line - 1)].subs[0] =
        rezur_fixture::reals_sub(1056, ends, 2);
    ASSERT_EQ(rezur_fixture::write_part_folder(tmp.file("huge"), rezur_fixture::build_pd(box)), 0);
    const auto env = testsupport::scratch_environment(tmp.path);
    testsupport::run_program(kBin + "fennick", {"huge", "huge.gco", "confirm", "1"}, env, tmp.path);
    ASSERT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"})
        << read_file(tmp.file("qvcprogress0a.log"));

    // kestrow371: the faces in the transmit file and the faces named lost make the box's six.
    testsupport::run_program(kBin + "kestrow371", {"huge.gco", "huge_ps", "confirm", "2"}, env, tmp.path);
    const std::vector<std::string> klog = read_lines(tmp.file("qvcprogressa6.log"));
    const std::string ktext = read_file(tmp.file("qvcprogressa6.log"));
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"2"}) << ktext;
    ASSERT_FALSE(klog.empty());
    EXPECT_EQ(klog.back(), "GCO->PS returning completion code 1") << ktext;
    int lost = 0, written = 0;
    for (const std::string& l : klog) lost += l.rfind("INFO : Failure to create face for solid face", 0) == 0;
    for (const std::string& l : read_lines(tmp.file("huge_ps.xmt_txt"))) written += std::regex_search(l, face_record);
    EXPECT_GT(lost, 0) << ktext;
    EXPECT_EQ(written + lost, 6) << ktext;
    EXPECT_TRUE(any_line_contains(klog, "Failed Brep Solid with NOT ALL faces successfully translated separately"))
        << ktext;

    // dresk and orvell hand the solid to kestrow371 and say what it said.
    const struct {
      const char* program;
      std::vector<std::string> args;
      std::string confirm;
    } legs[] = {{"dresk", {"huge.gco", "dresk.prt", "confirm", "3"}, "2,dresk.prt"},
                {"orvell", {"huge", "orvell.prt", "confirm", "3"}, "2"}};
    for (const auto& leg : legs) {
      SCOPED_TRACE(leg.program);
      std::remove(tmp.file("qv_confirm3").c_str());
      testsupport::run_program(kBin + leg.program, leg.args, env, tmp.path);
      const auto& [log_name, completion] = kLogs.at(leg.program);
      const std::vector<std::string> log = read_lines(tmp.file(log_name));
      const std::string text = read_file(tmp.file(log_name));
      EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{leg.confirm}) << text;
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), completion + "1") << text;
      EXPECT_TRUE(any_line_contains(log, "Write errors number 1 in KESTROW for solid conversion")) << text;
      EXPECT_TRUE(any_line_contains(log, "INFO : Failure to create face for solid face")) << text;
    }
  }
}

// ---- kills ----

std::vector<std::string> with(std::vector<std::string> env, const std::string& more) {
  env.push_back(more);
  return env;
}

// Waits for the run started as pid to stop itself, sends it sig and lets it go on. Its wait
// status, -2 when it ended without stopping, -1 when it did not start or a wait failed.
int signal_when_stopped(pid_t pid, int sig) {
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, WUNTRACED) != pid) return -1;
  if (!WIFSTOPPED(status)) return -2;
  kill(pid, sig);
  kill(pid, SIGCONT);
  if (waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

// Runs `program` on `input` into `output` ("out..."; `keywords` after it) and signals it at
// a known moment: a first run into "dry..." with the NX call log in a file finds the number
// of the `nth` call of `routine`; the second run stops itself after that call
// (NXK_STOP_AFTER_CALL), gets the signal, and goes on. The wait status, or -2 when the run
// ended before the moment.
int run_killed(const std::string& program, const scratch_dir& tmp, const std::string& input,
               const std::string& routine, int nth, int sig, const std::string& output = "out.prt",
               const std::vector<std::string>& keywords = {}, const std::vector<std::string>& extra_env = {}) {
  const std::string calls = tmp.file("calls.log");
  const std::string dry = "dry" + output.substr(3);
  std::remove(calls.c_str());
  std::vector<std::string> dry_args = {input, dry};
  dry_args.insert(dry_args.end(), keywords.begin(), keywords.end());
  testsupport::run_program(kBin + program, dry_args,
                           testsupport::scratch_environment(tmp.path, with(extra_env, "NXK_CALL_LOG=" + calls)),
                           tmp.path);
  long moment = -1;
  int count = 0;
  for (const std::string& line : read_lines(calls))
    if (line.find(" " + routine + "(") != std::string::npos && ++count == nth) moment = std::atol(line.c_str());
  std::remove(calls.c_str());
  std::error_code ec;
  std::filesystem::remove_all(tmp.file(dry), ec);
  if (moment < 0) return -1;
  std::vector<std::string> env =
      testsupport::scratch_environment(tmp.path, with(extra_env, "NXK_STOP_AFTER_CALL=" + std::to_string(moment)));
  std::vector<std::string> args = {kBin + program, input, output};
  args.insert(args.end(), keywords.begin(), keywords.end());
  args.insert(args.end(), {"confirm", "4"});
  const pid_t pid = testsupport::start_silently_in(tmp.path, std::move(args), std::move(env));
  return signal_when_stopped(pid, sig);
}

// Runs `program` with `args` under strace, which sends `sig` as the run makes its `nth`
// `syscall` (the signal arrives as that call returns): the moments after the NX session,
// while the output is written, that no NX call marks. The wait status; -1 when it cannot
// be run.
int run_signalled_at_syscall(const std::string& program, const scratch_dir& tmp, std::vector<std::string> args,
                             const std::string& syscall, int nth, int sig) {
  const std::string inject = syscall + ":signal=" + (sig == SIGKILL ? "SIGKILL" : "SIGTERM") +
                             ":when=" + std::to_string(nth);
  args.insert(args.begin(), {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", "trace=" + syscall, "-e",
                             "inject=" + inject, kBin + program});
  return testsupport::run_silently_in(tmp.path, std::move(args), testsupport::traced_run_environment());
}

// Names in the folder other than the inputs, the part, the logs and the confirm file.
std::vector<std::string> left_beside(const scratch_dir& tmp) {
  std::vector<std::string> left;
  for (const std::string& n : testsupport::folder_names(tmp.path))
    if (n != "out.prt" && n.find(".gco") == std::string::npos && n.rfind("qv", 0) != 0 && n.rfind("nxk_syslog", 0) != 0)
      left.push_back(n);
  return left;
}

// A termination once the kernel's signal handler is in (an open solid): the handler ends no
// call, the solid is built, and the run ends there by the signal, the earlier part as it was
// and none of the solid step's files left.
TEST(BadInputRuns, ATerminationTheKernelsHandlerTakesEndsTheRunAfterTheSolid) {
  scratch_dir tmp;
  const std::string every_kind = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur/writer_every_kind.gco";
  testsupport::write_file(tmp.file("out.prt"), "the earlier part\n");
  const int status = run_killed("dresk", tmp, every_kind, "UF_PS_set_current_partition", 1, SIGTERM);
  ASSERT_GE(status, 0) << "the run ended before the moment";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(read_file(tmp.file("out.prt")), "the earlier part\n");
  EXPECT_EQ(left_beside(tmp), std::vector<std::string>{});
  const std::vector<std::string> log = read_lines(tmp.file("qvcprogressa5.log"));
  if (ps_signal_handlers_built) {
    EXPECT_TRUE(testsupport::has_line(log, "Attempt to resume after system error code 15"));
  }
  EXPECT_FALSE(testsupport::any_line_contains(log, "GCO->NX returning completion code"));
}

// A temporary stays on the run's list until it is gone: a termination as its removal fails
// (strace answers the unlink with an error and sends the signal) removes it.
TEST(BadInputRuns, ATerminationAsATemporarysRemovalFailsRemovesIt) {
  if (!testsupport::strace_works()) GTEST_SKIP() << "no strace: the moment cannot be reached";
  scratch_dir tmp;
  write_points_file(tmp.file("good.gco"), {{1, 2, 3}});
  testsupport::write_file(tmp.file("out.prt"), "the earlier part\n");
  std::vector<std::string> args = {"/usr/bin/strace", "-o", "/dev/null", "-e", "trace=unlink,unlinkat", "-e",
                                   "inject=unlink,unlinkat:error=EIO:signal=SIGTERM:when=1", kBin + "dresk",
                                   "good.gco", "out.prt"};
  const int status = testsupport::run_silently_in(tmp.path, args, testsupport::traced_run_environment());
  ASSERT_GE(status, 0);
  // The part was saved before the work file's removal: it is the new one, whole.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(read_file(tmp.file("out.prt")).rfind("NXKPRT 1\n", 0), 0u);
  EXPECT_EQ(left_beside(tmp), std::vector<std::string>{});
}

// A failed run sets the earlier part aside and puts it back: a termination as any of its
// renames fails (strace answers it with an error and sends the signal) leaves the earlier
// part in its place and nothing beside it.
TEST(BadInputRuns, ATerminationAsAnyRenameOfAFailedRunFailsKeepsTheEarlierPart) {
  if (!testsupport::strace_works()) GTEST_SKIP() << "no strace: the moments cannot be reached";
  scratch_dir tmp;
  write_points_file(tmp.file("nan.gco"), {{std::numeric_limits<double>::quiet_NaN(), 0, 0}, {4, 5, 6}});
  int moments = 0;
  for (int nth = 1; nth < 20; ++nth) {
    SCOPED_TRACE(nth);
    testsupport::write_file(tmp.file("out.prt"), "the earlier part\n");
    const std::string inject = "inject=rename,renameat,renameat2:error=EIO:signal=SIGTERM:when=" + std::to_string(nth);
    std::vector<std::string> args = {"/usr/bin/strace", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2",
                                     "-e", inject, kBin + "dresk", "nan.gco", "out.prt"};
    const int status = testsupport::run_silently_in(tmp.path, args, testsupport::traced_run_environment());
    ASSERT_GE(status, 0);
    EXPECT_EQ(read_file(tmp.file("out.prt")), "the earlier part\n");
    EXPECT_EQ(left_beside(tmp), std::vector<std::string>{});
    if (!WIFSIGNALED(status)) break;  // no rename left to fail
    ++moments;
  }
  EXPECT_GE(moments, 2);  // the setting aside and the putting back at least
}

// A kill at several moments after the target part is made: the earlier part stays as it
// was. A termination leaves nothing beside it; a kill outright leaves at most the run's own
// temporary, which the next run of the target removes.
TEST(BadInputRuns, KillsAfterThePartIsMadeLeaveTheEarlierPart) {
  scratch_dir tmp;
  write_points_file(tmp.file("one.gco"), {{1, 2, 3}});
  write_points_file(tmp.file("two.gco"), {{1, 2, 3}, {4, 5, 6}});
  ASSERT_EQ(testsupport::run_program(kBin + "dresk", {"one.gco", "out.prt"},
                                     testsupport::scratch_environment(tmp.path), tmp.path)
                .exit_code,
            0);
  const std::string earlier = read_file(tmp.file("out.prt"));
  const struct {
    const char* routine;
    int nth;
  } moments[] = {{"UF_PART_new", 1},          {"UF_PART_save", 1}, {"UF_PART_open", 1},
                 {"UF_CURVE_create_point", 2}, {"UF_PART_save", 3}};
  for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
    for (const auto& m : moments) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " after " + m.routine);
      const int status = run_killed("dresk", tmp, "two.gco", m.routine, m.nth, sig);
      ASSERT_GE(status, 0) << "the run ended before the moment";
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      EXPECT_EQ(read_file(tmp.file("out.prt")), earlier);
      std::vector<std::string> left;
      for (const std::string& n : testsupport::folder_names(tmp.path))
        if (n != "out.prt" && n.find(".gco") == std::string::npos && n.rfind("qv", 0) != 0 &&
            n.rfind("nxk_syslog", 0) != 0)
          left.push_back(n);
      if (sig != SIGKILL) {
        EXPECT_EQ(left, std::vector<std::string>{});
      } else {
        for (const std::string& n : left) EXPECT_EQ(n.rfind("out.prt.", 0), 0u) << n;
      }
    }
  }
  // The next run of the target removes what the killed runs left, and replaces the part.
  const auto next = testsupport::run_program(kBin + "dresk", {"two.gco", "out.prt", "confirm", "6"},
                                             testsupport::scratch_environment(tmp.path), tmp.path);
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm6")), std::vector<std::string>{"0,out.prt"});
  EXPECT_NE(read_file(tmp.file("out.prt")), earlier);
  for (const std::string& n : testsupport::folder_names(tmp.path)) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
}

// A failed run sets the earlier part aside ("out.prt.<pid>.earlier") while it saves its own
// part under the name, and gives it back at its end. Signalled at that moment, before and
// after the save: a termination gives it back byte for byte and leaves nothing of the run;
// after a kill outright, the next run gives it back before it writes.
TEST(BadInputRuns, ARunSignalledWhileItsEarlierPartIsSetAsideGivesItBack) {
  scratch_dir tmp;
  const std::string failing = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_ps/curves.gco";
  write_points_file(tmp.file("one.gco"), {{1, 2, 3}});
  ASSERT_EQ(testsupport::run_program(kBin + "dresk", {"one.gco", "out.prt"},
                                     testsupport::scratch_environment(tmp.path), tmp.path)
                .exit_code,
            0);
  const std::string earlier = read_file(tmp.file("out.prt"));
  // The folder's files other than the part, the inputs and the run logs.
  auto left = [&] {
    std::vector<std::string> out;
    for (const std::string& n : testsupport::folder_names(tmp.path))
      if (n != "out.prt" && n.find(".gco") == std::string::npos && n.rfind("qvcprogress", 0) != 0 &&
          n.rfind("nxk_syslog", 0) != 0)
        out.push_back(n);
    return out;
  };
  // Set aside, then NX sets the display part and saves it under the target.
  for (const char* routine : {"UF_PART_set_display_part", "UF_PART_save_as"}) {
    for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " after " + routine);
      const int status = run_killed("dresk", tmp, failing, routine, 1, sig);
      ASSERT_GE(status, 0) << "the run ended before the moment";
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      EXPECT_FALSE(std::filesystem::exists(tmp.file("qv_confirm4")));
      if (sig != SIGKILL) {
        EXPECT_EQ(read_file(tmp.file("out.prt")), earlier);
        EXPECT_EQ(left(), std::vector<std::string>{});
        continue;
      }
      int aside = 0;
      for (const std::string& n : left()) {
        EXPECT_EQ(n.rfind("out.prt.", 0), 0u) << n;
        if (n.size() > 8 && n.compare(n.size() - 8, 8, ".earlier") == 0) {
          ++aside;
          EXPECT_EQ(read_file(tmp.file(n)), earlier);
        }
      }
      EXPECT_EQ(aside, 1);
      // The next run (failing too) finds the killed run's files: the earlier part comes back
      // over the target, and stays when the run ends.
      const auto next = testsupport::run_program(kBin + "dresk", {failing, "out.prt", "confirm", "6"},
                                                 testsupport::scratch_environment(tmp.path), tmp.path);
      EXPECT_EQ(next.exit_code, 1);
      EXPECT_TRUE(any_line_contains(read_lines(tmp.file(kLogs.at("dresk").first)),
                                    "WARNING : NX part file out.prt given back from an interrupted run"))
          << read_file(tmp.file(kLogs.at("dresk").first));
      EXPECT_EQ(read_lines(tmp.file("qv_confirm6")), std::vector<std::string>{"2,out.prt"});
      EXPECT_EQ(read_file(tmp.file("out.prt")), earlier);
      EXPECT_EQ(left(), std::vector<std::string>{"qv_confirm6"});
      std::remove(tmp.file("qv_confirm6").c_str());
    }
  }
}

// orvell on the sample part (curves, B-surfaces, open solids through the kernel): a
// termination or a kill after the part is made, before and after its solids, leaves the
// earlier part and none of the solid step's files.
TEST(BadInputRuns, OrvellKilledAroundItsSolidStepLeavesTheEarlierPart) {
  scratch_dir tmp;
  ASSERT_EQ(testsupport::run_program(kBin + "orvell", {kSample, "out.prt"}, testsupport::scratch_environment(tmp.path),
                                     tmp.path)
                .exit_code,
            0);
  const std::string earlier = read_file(tmp.file("out.prt"));
  for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
    for (const auto& m : std::vector<std::pair<const char*, int>>{
             {"UF_PART_open", 1}, {"UF_MODL_create_bsurf", 1}, {"UF_MODL_ask_body_type", 2}}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " after " + m.first);
      const int status = run_killed("orvell", tmp, kSample, m.first, m.second, sig);
      ASSERT_GE(status, 0) << "the run ended before the moment";
      // Once the kernel's handler is in (open solids), a termination ends the kernel call and
      // the run ends at its next solid or its end, by the signal; past that it fails
      // (completion code 1).
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == sig) ||
                  (sig != SIGKILL && WIFEXITED(status) && WEXITSTATUS(status) == 1))
          << status;
      EXPECT_EQ(read_file(tmp.file("out.prt")), earlier);
      for (const std::string& n : testsupport::folder_names(tmp.path)) {
        EXPECT_EQ(n.find("qvcug"), std::string::npos) << n;
        if (sig != SIGKILL) {
          EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
        }
      }
    }
  }
}

// A GCO file of a point and a drawing with a view of the model on it.
void write_drawing_file(const std::string& path) {
  static const uint16_t all[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                   0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 3), 0);
  b.count = 3;
  gco::view_parms parms;
  for (int i = 0; i < 3; ++i) b.slots[i].id = 70 + i;
  b.slots[0].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
  b.slots[0].record = create_point(100, 50, 40, 0);
  b.slots[1].header = create_entity_header(600, GCO_DRAWING, 1, 'm', 'y', 'y', 'n');
  b.slots[1].record = create_drawing(1000, "Sheet", 1, 1.0, 0, 0, 420, 297, 1.0, 0, nullptr, 256, all, 256, all, 0, 0);
  b.slots[2].header = create_entity_header(600, GCO_VIEW, 1, 'm', 'y', 'y', 'n');
  b.slots[2].record = create_view(1602, "Main", 2, b.slots[1].id, 20, 20, 200, 150, -1e4, 1e4, 1, 1, 100, 80,
                                  nullptr, 256, all, 256, all, 0, 0, 0, 0, &parms, 0, -1, -1);
  ASSERT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, b.slots, b.count), 0);
  free_gco_block(&b);
}

// A master-model run killed once its drawing part is made and saved: the earlier top and
// drawing parts stay as they were, and the next run replaces both, the drawing part placing
// the top part under its own name.
TEST(BadInputRuns, AMasterModelRunKilledLeavesTheEarlierDrawingPart) {
  scratch_dir tmp;
  write_drawing_file(tmp.file("dwg.gco"));
  const std::vector<std::string> master = {"QV_MASTER_MODEL=1"};
  ASSERT_EQ(testsupport::run_program(kBin + "dresk", {"dwg.gco", "out.prt"},
                                     testsupport::scratch_environment(tmp.path, master), tmp.path)
                .exit_code,
            0);
  ASSERT_TRUE(std::filesystem::exists(tmp.file("out_dr01.prt")));
  testsupport::write_file(tmp.file("out_dr01.prt"), "the earlier drawing part\n");
  testsupport::write_file(tmp.file("out.prt"), "the earlier top part\n");
  for (int sig : {SIGTERM, SIGKILL}) {
    for (const auto& m : std::vector<std::pair<const char*, int>>{{"UF_ASSEM_add_part_to_assembly", 1},
                                                                   {"UF_PART_export_with_options", 1}}) {
      SCOPED_TRACE(std::string(sig == SIGTERM ? "SIGTERM after " : "SIGKILL after ") + m.first);
      const int status = run_killed("dresk", tmp, "dwg.gco", m.first, m.second, sig, "out.prt", {}, master);
      ASSERT_GE(status, 0) << "the run ended before the moment";
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      EXPECT_EQ(read_file(tmp.file("out_dr01.prt")), "the earlier drawing part\n");
      EXPECT_EQ(read_file(tmp.file("out.prt")), "the earlier top part\n");
      for (const std::string& n : testsupport::folder_names(tmp.path)) {
        if (n.rfind("out_dr01.prt.", 0) == 0 || n.rfind("out.prt.", 0) == 0) {
          EXPECT_EQ(sig, SIGKILL) << n;
        }
      }
    }
  }
  const auto next = testsupport::run_program(kBin + "dresk", {"dwg.gco", "out.prt", "confirm", "6"},
                                             testsupport::scratch_environment(tmp.path, master), tmp.path);
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm6")), std::vector<std::string>{"0,out.prt"});
  const std::string drawing = read_file(tmp.file("out_dr01.prt"));
  EXPECT_NE(drawing.find(" 7\"out.prt\" 11\"Entire Part\" "), std::string::npos) << drawing;
  std::vector<nxk_prt_record> records;
  std::string fault;
  EXPECT_EQ(nxk_read_part_file(tmp.file("out.prt").c_str(), &records, &fault), 0) << fault;
  for (const std::string& n : testsupport::folder_names(tmp.path)) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
}

// mavrin and quillon terminated or killed while they read the part, and after: the output
// of the earlier run stays byte for byte, no confirm line is written, the run log claims no
// completion; a termination leaves nothing beside the output, a kill at most temporaries
// named for it, which the next run of the target removes.
TEST(BadInputRuns, ReadersKilledLeaveTheEarlierOutput) {
  // A moment: after the nth NX call of a routine, or (syscall) the nth such system call.
  struct moment {
    bool syscall;
    const char* name;
    int nth;
  };
  const struct {
    const char* program;
    const char* output;
    std::vector<std::string> keywords;
    const char* temporary;  // what a temporary of the output starts with
    const char* confirm;    // of the next good run
    std::vector<moment> moments;
  } readers[] = {
      // The staging folder made and being filled; filled, before it moves onto the part.
      {"mavrin", "out", {"overwrite"}, ".out.new.", "0",
       {{false, "UF_PART_open", 1}, {false, "UF_MODL_ask_object", 20}, {true, "mkdir", 2}, {true, "unlink", 3}}},
      // The temporary GCO file part written; whole and synced, before it is renamed.
      {"quillon", "out.gco", {}, "out.gco.", "0,out.gco",
       {{false, "UF_PART_open", 1}, {false, "UF_MODL_ask_object", 20}, {true, "fchmod", 1}, {true, "fsync", 1}}},
  };
  const bool tracing = testsupport::strace_works();
  for (const auto& r : readers) {
    SCOPED_TRACE(r.program);
    scratch_dir tmp;
    const auto env = testsupport::scratch_environment(tmp.path);
    std::vector<std::string> args = {kPrt + "spline.prt", r.output};
    args.insert(args.end(), r.keywords.begin(), r.keywords.end());
    ASSERT_EQ(testsupport::run_program(kBin + r.program, args, env, tmp.path).exit_code, 0);
    const auto earlier = outputs_of(tmp);
    ASSERT_FALSE(earlier.empty());
    const auto& [log_name, completion_line] = kLogs.at(r.program);
    for (int sig : {SIGTERM, SIGKILL}) {
      for (const moment& m : r.moments) {
        SCOPED_TRACE(std::string(sig == SIGTERM ? "SIGTERM at " : "SIGKILL at ") + m.name + " " +
                     std::to_string(m.nth));
        if (m.syscall && !tracing) continue;
        std::remove(tmp.file(log_name).c_str());
        std::vector<std::string> run_args = {kPrt + "patch_body.prt", r.output};
        run_args.insert(run_args.end(), r.keywords.begin(), r.keywords.end());
        run_args.insert(run_args.end(), {"confirm", "4"});
        const int status = m.syscall ? run_signalled_at_syscall(r.program, tmp, run_args, m.name, m.nth, sig)
                                     : run_killed(r.program, tmp, kPrt + "patch_body.prt", m.name, m.nth, sig,
                                                  r.output, r.keywords);
        ASSERT_GE(status, 0) << "the run ended before the moment";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_FALSE(std::filesystem::exists(tmp.file("qv_confirm4")));
        EXPECT_FALSE(any_line_contains(read_lines(tmp.file(log_name)), completion_line));
        auto after = outputs_of(tmp);
        for (auto it = after.begin(); it != after.end();) {
          const bool temporary = it->first.rfind(r.temporary, 0) == 0;
          if (temporary) {
            EXPECT_EQ(sig, SIGKILL) << it->first;
          }
          it = temporary ? after.erase(it) : std::next(it);
        }
        EXPECT_EQ(after, earlier);
      }
    }
    // The next run removes what the killed runs left and writes its output.
    args = {kPrt + "patch_body.prt", r.output};
    args.insert(args.end(), r.keywords.begin(), r.keywords.end());
    args.insert(args.end(), {"confirm", "6"});
    EXPECT_EQ(testsupport::run_program(kBin + r.program, args, env, tmp.path).exit_code, 0);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm6")), std::vector<std::string>{r.confirm});
    const auto next = outputs_of(tmp);
    EXPECT_NE(next, earlier);
    for (const auto& f : next) EXPECT_NE(f.first.rfind(r.temporary, 0), 0u) << f.first;
  }
  if (!tracing) GTEST_SKIP() << "no strace: the moments while the output is written were not tried";
}

// A part's records as lines, less its save time.
std::vector<std::string> part_lines(const std::string& path) {
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_file(path.c_str(), &recs, &fault), 0) << fault;
  std::vector<std::string> lines;
  for (const auto& r : recs) {
    std::string line = r.kind;
    for (const std::string& f : r.fields) line += " " + f;
    if (line.find("\"MTIME\"") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

// Six runs at once writing one part name: the part left is exactly one run's whole output,
// and every run's confirm line says it wrote.
TEST(BadInputRuns, SixRunsAtOnceLeaveOneWholePart) {
  scratch_dir tmp;
  std::vector<std::vector<std::string>> wholes;
  for (int k = 0; k < 6; ++k) {
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i <= k; ++i) points.push_back({double(i), double(k), 0});
    write_points_file(tmp.file("in" + std::to_string(k) + ".gco"), points);
    // Each run's output, made alone under the same name.
    const std::string alone = tmp.file("alone" + std::to_string(k));
    std::filesystem::create_directories(alone);
    ASSERT_EQ(testsupport::run_program(kBin + "dresk",
                                       {tmp.file("in" + std::to_string(k) + ".gco"), alone + "/shared.prt"},
                                       testsupport::scratch_environment(alone), alone)
                  .exit_code,
              0);
    wholes.push_back(part_lines(alone + "/shared.prt"));
    ASSERT_FALSE(wholes.back().empty());
    std::filesystem::remove_all(alone);
  }
  for (int k = 1; k < 6; ++k) ASSERT_NE(wholes[k], wholes[k - 1]);
  const auto before = testsupport::folder_names(tmp.path);
  for (int round = 0; round < 3; ++round) {
    std::vector<pid_t> kids;
    for (int k = 0; k < 6; ++k) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // Each run its own log folder; all share the part's folder.
        const std::string own = tmp.file("log" + std::to_string(k));
        std::filesystem::create_directories(own);
        const auto r = testsupport::run_program(
            kBin + "dresk", {tmp.file("in" + std::to_string(k) + ".gco"), tmp.file("shared.prt"), "confirm", "1"},
            testsupport::scratch_environment(own), own);
        _exit(r.exit_code);
      }
      kids.push_back(pid);
    }
    for (pid_t pid : kids) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::string> left = part_lines(tmp.file("shared.prt"));
    int matches = 0;
    for (const auto& whole : wholes) matches += left == whole;
    EXPECT_EQ(matches, 1) << testing::PrintToString(left);
    for (int k = 0; k < 6; ++k) {
      const auto lines = read_lines(tmp.file("log" + std::to_string(k) + "/qv_confirm1"));
      ASSERT_EQ(lines.size(), static_cast<size_t>(round + 1));
      EXPECT_EQ(lines.back(), "0," + tmp.file("shared.prt"));
    }
    // The inputs, the part, the log folders: nothing else.
    std::vector<std::string> expected = before;
    expected.push_back("shared.prt");
    for (int k = 0; k < 6; ++k) expected.push_back("log" + std::to_string(k));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testsupport::folder_names(tmp.path), expected);
  }
}


// ---- an assembly killed while its parts are written ----

// A top part with a line and two sub-parts ("bolt", "nut"), each a detail of one line.
void write_assembly_file(const std::string& path) {
  gco_block b;
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const double at[3][6] = {{0, 0, 0, 1, 1, 1}, {0, 0, 0, 2, 0, 0}, {0, 0, 0, 0, 3, 0}};
  auto line = [&](const double* p, char usage, int id) {
    return fixtures::add_entity(&b, GCO_STRING, usage, create_string({{302, 2, p}, {304, 0, nullptr}}), id);
  };
  line(at[0], 'n', 7);
  const char* names[2] = {"bolt", "nut"};
  for (int k = 0; k < 2; ++k) {
    const int32_t members[1] = {line(at[k + 1], 'g', 9 + 4 * k)};
    const int det = fixtures::add_entity(&b, GCO_DETAIL, 'g', create_detail(2700, 1, members), 10 + 4 * k);
    add_tag_attr(&b, det, names[k]);
    fixtures::add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, det, 1.0, identity), 11 + 4 * k);
  }
  ASSERT_EQ(write_gco_file(path.c_str(), 0, b.slots, b.count), 0);
  free_gco_block(&b);
}

// run_killed for a run whose sub-parts take names of their own: the moment is found by a
// run in a folder of its own holding the same earlier files.
int run_assembly_killed(const scratch_dir& tmp, const std::map<std::string, std::string>& earlier,
                        const std::string& routine, int nth, int sig) {
  scratch_dir dry;
  for (const auto& kv : earlier) testsupport::write_file(dry.file(kv.first), kv.second);
  std::filesystem::copy_file(tmp.file("asm.gco"), dry.file("asm.gco"));
  testsupport::run_program(kBin + "dresk", {"asm.gco", "out.prt", "delete_parts"},
                           testsupport::scratch_environment(dry.path, {"NXK_CALL_LOG=" + dry.file("calls.log")}),
                           dry.path);
  long moment = -1;
  int count = 0;
  for (const std::string& line : read_lines(dry.file("calls.log")))
    if (line.find(" " + routine + "(") != std::string::npos && ++count == nth) moment = std::atol(line.c_str());
  if (moment < 0) return -1;
  const pid_t pid = testsupport::start_silently_in(
      tmp.path, {kBin + "dresk", "asm.gco", "out.prt", "delete_parts", "confirm", "4"},
      testsupport::scratch_environment(tmp.path, {"NXK_STOP_AFTER_CALL=" + std::to_string(moment)}));
  return signal_when_stopped(pid, sig);
}

// Killed at moments while the sub-parts and the top part are written: every target keeps
// its earlier file byte for byte, and while they are saved under their names each holds its
// earlier file or a whole part; a termination leaves nothing else, a kill outright only
// temporaries named for a target, which the next run removes before it replaces all three.
TEST(BadInputRuns, AnAssemblyKilledWhileWrittenKeepsEveryEarlierPart) {
  scratch_dir tmp;
  write_assembly_file(tmp.file("asm.gco"));
  const std::vector<std::string> targets = {"out.prt", "bolt.prt", "nut.prt"};
  std::map<std::string, std::string> earlier;
  for (const std::string& t : targets) earlier[t] = "the earlier " + t + "\n";
  const struct {
    const char* routine;
    int nth;
    bool saving;  // while the parts are saved under their names
  } moments[] = {{"UF_PART_save", 1, false},      {"UF_PART_open", 1, false},
                 {"UF_PART_save", 3, false},      {"UF_ASSEM_add_part_to_assembly", 1, false},
                 {"UF_PART_save", 5, false},      {"UF_PART_save_as", 1, true},
                 {"UF_PART_save_as", 2, true}};
  for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
    for (const auto& m : moments) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " after " + m.routine + " " + std::to_string(m.nth));
      for (const std::string& t : targets) testsupport::write_file(tmp.file(t), earlier[t]);
      const int status = run_assembly_killed(tmp, earlier, m.routine, m.nth, sig);
      ASSERT_GE(status, 0) << "the run ended before the moment";
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      int replaced = 0;
      for (const std::string& t : targets) {
        if (read_file(tmp.file(t)) == earlier[t]) continue;
        ++replaced;
        std::vector<nxk_prt_record> records;
        std::string fault;
        EXPECT_TRUE(m.saving) << t;
        EXPECT_EQ(nxk_read_part_file(tmp.file(t).c_str(), &records, &fault), 0) << t << ": " << fault;
      }
      if (m.saving) {
        EXPECT_EQ(replaced, m.nth);
      }
      for (const std::string& n : testsupport::folder_names(tmp.path)) {
        if (std::find(targets.begin(), targets.end(), n) != targets.end() || n == "asm.gco" ||
            n.rfind("qv", 0) == 0)
          continue;
        EXPECT_EQ(sig, SIGKILL) << n;
        bool named = false;
        for (const std::string& t : targets) named = named || n.rfind(t + ".", 0) == 0;
        EXPECT_TRUE(named) << n;
      }
    }
  }
  const auto next = testsupport::run_program(kBin + "dresk", {"asm.gco", "out.prt", "delete_parts", "confirm", "6"},
                                             testsupport::scratch_environment(tmp.path), tmp.path);
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm6")), std::vector<std::string>{"0,out.prt"});
  std::vector<std::string> left;
  for (const std::string& n : testsupport::folder_names(tmp.path))
    if (n.rfind("qv", 0) != 0) left.push_back(n);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"asm.gco", "bolt.prt", "nut.prt", "out.prt"}));
  for (const std::string& t : targets) {
    std::vector<nxk_prt_record> records;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(tmp.file(t).c_str(), &records, &fault), 0) << t << ": " << fault;
  }
}

}  // namespace
