// Runs the built lumbra and reads what it wrote: exit code, screen, run log in its three
// forms, confirm file and the part folder. lumbra ends with 0 on every path; the confirm
// file and the log carry the outcome.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "support/layout_check.h"
#include "support/lumbra_fixture.h"
#include "support/prep_fixture.h"
#include "testsupport/test_support.h"

namespace {

using lumbra_fixture::has;
using lumbra_fixture::lumbra_run;
using lumbra_fixture::run_lumbra;
using testsupport::file_exists;
using testsupport::read_lines;
using testsupport::scratch_dir;

const char* const kUsage = "  Usage - lumbra GCO_file_name Rezur_part_name\n";

// The run log's three forms: the words that choose one, and how one of its error lines
// and option rows look.
struct log_form {
  const char* name;
  std::vector<std::string> words;
  std::string error_prefix;  // before an error text
  std::string error_suffix;
  std::string option_prefix;
};
const log_form kForms[] = {
    {"plain", {}, "", "\n", "\n| "},
    {"classify", {"classify"}, "ERROR: ", "\n", "\nOPTS : | "},
    {"xml", {"progress_xml"}, "<qv_error> ", " </qv_error>\n", "<qv_opt Name=\" "},
};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Element names of an XML log, which must parse.
std::vector<std::string> elements_of(const std::string& log, std::vector<std::map<std::string, std::string>>* attrs) {
  std::vector<std::string> elements, texts;
  EXPECT_EQ(testsupport::parse_xml(log, &elements, &texts, attrs), "") << log;
  return elements;
}

int index_of(const std::vector<std::string>& v, const std::string& s) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == s) return static_cast<int>(i);
  return -1;
}

TEST(LumbraRun, TooFewNamesPrintTheUsageEndWithZeroAndWriteNoConfirm) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"in.gco"}, {"confirm"}, {}}) {
    SCOPED_TRACE(args.size());
    scratch_dir tmp;
    lumbra_run r = run_lumbra(tmp, args);
    EXPECT_EQ(r.run.exit_code, 0);
    EXPECT_EQ(r.run.out, kUsage);
    // The log is opened and closed, with nothing of the run in it.
    EXPECT_TRUE(file_exists(r.log_path));
    EXPECT_EQ(r.log, "");
    EXPECT_FALSE(file_exists(tmp.file("qv_confirm1")));
  }
}

TEST(LumbraRun, LogUnopenableTwiceEndsAtOnceWithoutConfirm) {
  scratch_dir tmp;
  const std::string bad = tmp.file("no/such/folder/run.log");
  const std::string gco = tmp.file("in.gco");
  ASSERT_EQ(lumbra_fixture::write_fixture_gco(gco, 0), 0);
  lumbra_run r = run_lumbra(tmp, {gco, tmp.file("out"), "progress_file", bad, "confirm", "4"});
  EXPECT_EQ(r.run.exit_code, 0);
  const std::string failed = "Failed To Open New Progress File\n";
  const size_t first = r.run.out.find(failed);
  ASSERT_NE(first, std::string::npos) << r.run.out;
  EXPECT_NE(r.run.out.find(failed, first + 1), std::string::npos) << "tried once only:\n" << r.run.out;
  EXPECT_FALSE(file_exists(bad));
  EXPECT_FALSE(file_exists(r.log_path));
  EXPECT_FALSE(file_exists(tmp.file("qv_confirm4")));
  EXPECT_FALSE(file_exists(tmp.file("out")));
}

// A missing file and a file without entities: the reader's message or the empty report,
// confirm code 14, no write leg and no part, in each form of the log.
TEST(LumbraRun, NoEntityGivesFourteenAndNoWriteLeg) {
  for (const log_form& form : kForms) {
    for (const bool missing : {true, false}) {
      SCOPED_TRACE(std::string(form.name) + (missing ? " missing" : " empty"));
      scratch_dir tmp;
      const std::string gco = tmp.file(missing ? "missing.gco" : "empty.gco");
      if (!missing) lumbra_fixture::write_empty_gco(gco);
      const std::string out = tmp.file("out");
      lumbra_run r = run_lumbra(tmp, with({gco, out, "confirm", "3"}, form.words));
      EXPECT_EQ(r.run.exit_code, 0);
      EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"14"});
      EXPECT_FALSE(file_exists(out));
      if (missing) {
        EXPECT_TRUE(has(r.log, form.error_prefix + "Error in opening gco file " + gco + form.error_suffix)) << r.log;
      } else if (std::string(form.name) != "xml") {
        EXPECT_TRUE(has(r.log, "No entities found\n")) << r.log;
      }
      EXPECT_FALSE(has(r.log, "REZUR file")) << r.log;
      if (std::string(form.name) == "xml") {
        std::vector<std::map<std::string, std::string>> attrs;
        const std::vector<std::string> el = elements_of(r.log, &attrs);
        const int read = index_of(el, "qv_read_leg");
        ASSERT_GE(read, 0) << r.log;
        EXPECT_EQ(attrs[read]["Name"], "GCO");
        EXPECT_EQ(attrs[read]["Version"], "28.1.001");
        EXPECT_GT(index_of(el, "qv_entities"), read) << r.log;
        EXPECT_EQ(index_of(el, "qv_write_leg"), -1) << r.log;
      }
    }
  }
}

// The part is written; the run log has the header, the table, the read leg, the report and
// the write leg with every point's line and the banner.
TEST(LumbraRun, GcoFileBecomesAPartWithZeroInEveryLogForm) {
  for (const log_form& form : kForms) {
    SCOPED_TRACE(form.name);
    scratch_dir tmp;
    const std::string gco = tmp.file("in.gco");
    ASSERT_EQ(lumbra_fixture::write_fixture_gco(gco, 0), 0);
    const std::string out = tmp.file("part");
    lumbra_run r = run_lumbra(tmp, with({gco, out, "confirm", "6"}, form.words));
    EXPECT_EQ(r.run.exit_code, 0);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm6")), std::vector<std::string>{"0"});
    write_fixture::layout_expect expect;
    expect.precision = 2;
    EXPECT_EQ(write_fixture::check_part_layout(out, expect), "");
    EXPECT_TRUE(has(r.log, "GCO - REZUR Translator Version 28.1.001")) << r.log;
    EXPECT_TRUE(has(r.log, "GCO File      : " + gco)) << r.log;
    EXPECT_TRUE(has(r.log, "REZUR4X Part  : " + out)) << r.log;
    EXPECT_TRUE(has(r.log, form.option_prefix + "confirm       ")) << r.log;
    EXPECT_TRUE(has(r.log, "gco id 0 C4X id 2 tag PT1")) << r.log;
    EXPECT_TRUE(has(r.log, "gco id 3 C4X id 4 ")) << r.log;
    EXPECT_TRUE(has(r.log, "REZUR file successfully created")) << r.log;
    EXPECT_FALSE(has(r.log, "returning completion code")) << r.log;
    if (std::string(form.name) == "classify") {
      EXPECT_FALSE(has(r.log, "\nERROR: ")) << r.log;
      EXPECT_TRUE(has(r.log, "\nWRITE: gco id 1 C4X id 3 tag CORNER")) << r.log;
    }
    if (std::string(form.name) == "xml") {
      std::vector<std::map<std::string, std::string>> attrs;
      const std::vector<std::string> el = elements_of(r.log, &attrs);
      const int read = index_of(el, "qv_read_leg"), write = index_of(el, "qv_write_leg");
      ASSERT_GE(read, 0) << r.log;
      ASSERT_GT(write, read) << r.log;
      EXPECT_EQ(attrs[write]["Name"], "REZUR");
      EXPECT_EQ(attrs[write]["Version"], "28.1.001");
      EXPECT_GT(index_of(el, "qv_options"), -1);
      EXPECT_EQ(index_of(el, "qv_error"), -1) << r.log;
    }
  }
}

// rezur5 names the part so in the header; quiet leaves out the write-leg element only.
TEST(LumbraRun, RezurFiveHeaderAndQuietWriteLeg) {
  scratch_dir tmp;
  const std::string gco = tmp.file("in.gco");
  ASSERT_EQ(lumbra_fixture::write_fixture_gco(gco, 1), 0);
  // The REZUR 5 part's _fd comes from the installation's data file.
  const std::string inst = tmp.file("inst");
  for (const std::string& d : {inst, inst + "/data", inst + "/data/rezur"}) ::mkdir(d.c_str(), 0755);
  const std::string fdata(7000, 'f');
  testsupport::write_file(inst + "/data/rezur/rezur5_fdata.mm", fdata);
  lumbra_run r = run_lumbra(tmp, {gco, tmp.file("p5"), "rezur5", "quiet", "progress_xml", "confirm", "2"},
                            {"QV_INST=" + inst});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0"}) << r.log;
  EXPECT_TRUE(has(r.log, "REZUR5 Part   : " + tmp.file("p5"))) << r.log;
  std::vector<std::map<std::string, std::string>> attrs;
  const std::vector<std::string> el = elements_of(r.log, &attrs);
  EXPECT_EQ(index_of(el, "qv_write_leg"), -1) << r.log;
  write_fixture::layout_expect expect;
  expect.rezur5 = 1;
  EXPECT_EQ(write_fixture::check_part_layout(tmp.file("p5"), expect), "");
  EXPECT_EQ(testsupport::read_file(tmp.file("p5/_fd")), fdata);
}

// A keyword without its value: the parser's message on the screen, the part still
// written (its banner says incomplete), confirm code 1.
TEST(LumbraRun, KeywordWithoutValueGivesOne) {
  scratch_dir tmp;
  const std::string gco = tmp.file("in.gco");
  ASSERT_EQ(lumbra_fixture::write_fixture_gco(gco, 0), 0);
  lumbra_run r = run_lumbra(tmp, {gco, tmp.file("part"), "confirm", "5", "units"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_TRUE(has(r.run.out, "Error - Units option specified but no value supplied\n")) << r.run.out;
  EXPECT_EQ(read_lines(tmp.file("qv_confirm5")), std::vector<std::string>{"1"});
  EXPECT_EQ(write_fixture::check_part_layout(tmp.file("part"), write_fixture::layout_expect{}), "");
  // The writer counts the read status among its errors.
  EXPECT_TRUE(has(r.log, "Incomplete REZUR file created")) << r.log;
}

// A part that exists is kept unless overwrite is given: the write leg fails (code 11) and
// the part is as it was; with overwrite it is written anew (code 0).
TEST(LumbraRun, ExistingPartNeedsOverwrite) {
  scratch_dir tmp;
  const std::string gco = tmp.file("in.gco");
  ASSERT_EQ(lumbra_fixture::write_fixture_gco(gco, 0), 0);
  const std::string out = tmp.file("part");
  ASSERT_EQ(run_lumbra(tmp, {gco, out}).run.exit_code, 0);
  const std::string before = testsupport::read_file(out + "/_pd");
  ASSERT_FALSE(before.empty());

  lumbra_run again = run_lumbra(tmp, {gco, out, "confirm", "7", "classify"});
  EXPECT_EQ(again.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm7")), std::vector<std::string>{"11"});
  EXPECT_TRUE(has(again.log, "\nINFO :   Specified part '" + out + "' already exists\n")) << again.log;
  EXPECT_FALSE(has(again.log, "REZUR file successfully created")) << again.log;
  EXPECT_EQ(testsupport::read_file(out + "/_pd"), before);

  lumbra_run replaced = run_lumbra(tmp, {gco, out, "confirm", "8", "overwrite"});
  EXPECT_EQ(replaced.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm8")), std::vector<std::string>{"0"});
  EXPECT_TRUE(has(replaced.log, "REZUR file successfully created")) << replaced.log;
  EXPECT_EQ(write_fixture::check_part_layout(out, write_fixture::layout_expect{}), "");
}

// An assembly is handed to the assembly writer; this file's ditto places an entity that is
// not a detail, so nothing is written: confirm code 11.
TEST(LumbraRun, AssemblyGoesToTheAssemblyWriter) {
  scratch_dir tmp;
  const std::string gco = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_reader/every_type.gco";
  lumbra_run r = run_lumbra(tmp, {gco, tmp.file("assy"), "confirm", "9"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm9")), std::vector<std::string>{"11"});
  EXPECT_TRUE(has(r.log, "Error in scan for detail 1\n")) << r.log;
  EXPECT_FALSE(file_exists(tmp.file("assy/_pd")));
  EXPECT_FALSE(file_exists(tmp.file("assy/_ps")));
}

}  // namespace

namespace {

// A square face of a B-rep solid on a bilinear psurface, with a point beside it.
struct brep_square {
  prep_fixture::prep_block pb;
  int surface = -1, face = -1, solid = -1;
  std::vector<int> edges, vertices;
  brep_square() {
    surface = pb.psurface(1, 1, 2, 2, {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0}, {0, 1}, {0, 1});
    const double c[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const auto& p : c) vertices.push_back(pb.vertex(p[0], p[1], 0));
    for (int i = 0; i < 4; ++i) {
      const auto& a = c[i];
      const auto& b = c[(i + 1) % 4];
      const int curve = pb.pcurve(1, {a[0], a[1], 0, b[0], b[1], 0}, {0, 1});
      edges.push_back(pb.edge(curve, vertices[i], vertices[(i + 1) % 4]));
    }
    face = pb.face(-1, surface, edges, {1, 1, 1, 1}, {});
    solid = pb.solid({face});
    pb.point(1, 2, 3);
  }
  template <class T>
  T* at(int gco_id) {
    return static_cast<T*>(pb.b.slots[gco_id].record);
  }
};

struct bad_id_case {
  const char* what;
  void (*spoil)(brep_square&);
};

// Ids inside records are data: the GCO file keeps them as written and lumbra's write leg
// checks each before it reaches a slot. Whatever it makes of the solid, the run ends
// cleanly with its confirm line and a whole log.
TEST(LumbraRun, IdsNamingNoSlotAreRefusedWhereUsed) {
  const bad_id_case cases[] = {
      {"edge curve", [](brep_square& s) { s.at<gco::edge>(s.edges[1])->curvid = 9999; }},
      {"edge vertex", [](brep_square& s) { s.at<gco::edge>(s.edges[2])->vertid[1] = -3; }},
      {"edge face", [](brep_square& s) { s.at<gco::edge>(s.edges[0])->faceid[0] = 5000; }},
      {"face surface", [](brep_square& s) { s.at<gco::face>(s.face)->surfid = 77777; }},
      {"face edge use", [](brep_square& s) { s.at<gco::face>(s.face)->edgeptr[3] = 123456; }},
      {"face lone vertex", [](brep_square& s) { s.at<gco::face>(s.face)->edgeptr[0] = -654321; }},
      {"solid face", [](brep_square& s) { s.at<gco::bsolid>(s.solid)->faceid[0] = 8888; }},
      {"face solid", [](brep_square& s) { s.at<gco::face>(s.face)->solid = -40; }},
  };
  int n = 10;
  for (const bad_id_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir tmp;
    brep_square square;
    c.spoil(square);
    const std::string gco = tmp.file("bad.gco");
    ASSERT_EQ(write_gco_file(gco.c_str(), 0, square.pb.b.slots, square.pb.b.count), 0);
    const std::string number = std::to_string(++n);
    lumbra_run r = run_lumbra(tmp, {gco, tmp.file("part"), "confirm", number, "progress_xml"});
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    // Written, with or without write errors.
    const std::vector<std::string> confirm = read_lines(tmp.file("qv_confirm" + number));
    ASSERT_EQ(confirm.size(), 1u);
    EXPECT_TRUE(confirm[0] == "0" || confirm[0] == "2") << confirm[0] << "\n" << r.log;
    std::vector<std::map<std::string, std::string>> attrs;
    const std::vector<std::string> el = elements_of(r.log, &attrs);
    EXPECT_GT(index_of(el, "qv_write_leg"), index_of(el, "qv_read_leg")) << r.log;
    // The point beside the solid is written whatever became of the solid (after it when the
    // solid is written: a face's owning-solid id is not followed).
    EXPECT_TRUE(has(r.log, "<qv_write> gco id 15 C4X id ")) << r.log;
    EXPECT_EQ(write_fixture::check_part_layout(tmp.file("part"), write_fixture::layout_expect{}), "");
  }
}

}  // namespace
