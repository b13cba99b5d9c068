// mavrin's start-up and driver through the read-leg seam (the NX reader is not built: the
// tests hand the driver a block), the write-leg entry and the assembly writer's decision.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/font_map_4x.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "programs/mavrin/mavrin.h"
#include "support/layout_check.h"
#include "support/prep_fixture.h"
#include "testsupport/test_support.h"

namespace {

using prep_fixture::prep_block;
using testsupport::file_exists;
using testsupport::read_file;
using testsupport::scratch_dir;

// The block the read leg hands over, and what the driver gave it.
prep_block* g_source = nullptr;
struct read_call {
  std::string input, output;
  int count = -1, aux = -1;
} g_call;

int hand_over(const char* part_name, gco_block* block, const char* output_name) {
  g_call = {part_name, output_name, block->count, block->aux};
  if (!g_source) return 0;
  const int aux = block->aux;
  *block = g_source->b;
  block->aux = aux;
  g_source->b = gco_block{};
  return 0;
}

bool is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

struct mavrin_run {
  int code = -1;
  std::string log;
  std::string out;  // standard output
};

class MavrinDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    setenv("TEMP", tmp.path.c_str(), 1);
    setenv("QVC_TEMP_DIR", tmp.path.c_str(), 1);
    mavrin_read_leg = hand_over;
  }
  void TearDown() override {
    g_source = nullptr;
    reset();
    unsetenv("QV_INST");
  }
  static void reset() {
    reset_options();
    reset_run_state();
    reset_progress_log();
    reset_masks();
  }
  // Runs mavrin in.prt <folder> <words> with the log in the scratch folder.
  mavrin_run run(prep_block* source, const std::vector<std::string>& words, const std::string& folder = "part") {
    g_source = source;
    std::vector<std::string> args = {"mavrin", "in.prt", tmp.file(folder), "progress_file", log_path()};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    mavrin_run r;
    ::testing::internal::CaptureStdout();
    r.code = mavrin_main(static_cast<int>(args.size()), argv.data());
    r.out = ::testing::internal::GetCapturedStdout();
    r.log = read_file(log_path());
    return r;
  }
  std::string log_path() const { return tmp.file("run.log"); }
  scratch_dir tmp;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Three points whose slot ids are not their indices, read back from the part at their places.
TEST_F(MavrinDriver, OnePartIsWrittenAndTheRunEndsWithZero) {
  prep_block pb;
  pb.point(1, 2, 3);
  pb.point(-4, 5, 6.5);
  pb.point(7, -8, 9);
  // The environment file is shown, not applied.
  testsupport::write_file(tmp.file("site.env"), "setenv MAVRIN_ENV_PROBE yes\n");
  unsetenv("MAVRIN_ENV_PROBE");
  mavrin_run r = run(&pb, {"confirm", "6", "env_file", tmp.file("site.env")});
  EXPECT_EQ(std::getenv("MAVRIN_ENV_PROBE"), nullptr);
  EXPECT_TRUE(has(r.log, "| env_file      | " + tmp.file("site.env"))) << r.log;
  EXPECT_EQ(r.code, 0) << r.log;
  EXPECT_EQ(g_call.input, "in.prt");
  EXPECT_EQ(g_call.output, tmp.file("part"));
  EXPECT_EQ(g_call.count, 0);
  EXPECT_EQ(g_call.aux, 5);
  EXPECT_TRUE(has(r.log, "* Siemens NX(2506) - REZUR Translator Version 28.1.001 *")) << r.log;
  EXPECT_TRUE(has(r.log, "    NX Part       : in.prt\n    REZUR Part    : " + tmp.file("part") + "\n")) << r.log;
  EXPECT_TRUE(has(r.log, "REZUR file successfully created")) << r.log;
  EXPECT_TRUE(r.log.size() > 40 && r.log.substr(r.log.size() - 40).find("UG->REZUR returning completion code 0\n") !=
                                       std::string::npos) << r.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm6")), "0\n");

  write_fixture::layout_expect e;
  e.precision = 2;
  EXPECT_EQ(write_fixture::check_part_layout(tmp.file("part"), e), "");
  gco_block back;
  ASSERT_EQ(read_rezur_part(tmp.file("part").c_str(), &back), 0);
  const double want[3][3] = {{1, 2, 3}, {-4, 5, 6.5}, {7, -8, 9}};
  int found = 0;
  for (int i = 0; i < back.count; ++i) {
    const gco_slot& s = back.slots[i];
    if (!s.header || s.header->type != GCO_POINT) continue;
    const auto* p = static_cast<const gco::point*>(s.record);
    ASSERT_LT(found, 3);
    EXPECT_DOUBLE_EQ(p->x, want[found][0]);
    EXPECT_DOUBLE_EQ(p->y, want[found][1]);
    EXPECT_DOUBLE_EQ(p->z, want[found][2]);
    ++found;
  }
  EXPECT_EQ(found, 3);
  free_gco_block(&back);
}

// The keywords' precision reaches the part; a REZUR 5 part is double whatever was asked.
TEST_F(MavrinDriver, SingleGivesASinglePartUnlessItIsRezur5) {
  const std::string inst = tmp.file("inst");
  for (const std::string& d : {inst, inst + "/data", inst + "/data/rezur"}) ::mkdir(d.c_str(), 0755);
  testsupport::write_file(inst + "/data/rezur/rezur5_fdata.mm", std::string(6000, 'x'));
  setenv("QV_INST", inst.c_str(), 1);
  struct precision_case {
    std::vector<std::string> words;
    int precision, rezur5;
  } cases[] = {{{"single"}, 1, 0}, {{"single", "rezur5"}, 2, 1}, {{}, 2, 0}};
  int n = 0;
  for (const precision_case& c : cases) {
    SCOPED_TRACE(n);
    prep_block pb;
    pb.point(1, 2, 3);
    const std::string folder = "p" + std::to_string(n++);
    mavrin_run r = run(&pb, c.words, folder);
    EXPECT_EQ(r.code, 0) << r.log;
    write_fixture::layout_expect e;
    e.precision = c.precision;
    e.rezur5 = c.rezur5;
    EXPECT_EQ(write_fixture::check_part_layout(tmp.file(folder), e), "");
    // The keyword's value stays for the next part.
    EXPECT_EQ(rezur_write_options.c4x_precision, c.words.empty() ? 2 : 1);
    reset();
  }
}

// A solid the preparation cannot accept: reported, the rest written, completion code 1.
TEST_F(MavrinDriver, PreparationErrorsEndWithOne) {
  prep_block pb;
  pb.point(0, 0, 5);
  const int surf = pb.psurface(1, 1, 2, 2, {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0}, {0, 1}, {0, 1});
  std::vector<int> v, e;
  const double corners[3][3] = {{1, 1, 0}, {9, 1, 0}, {5, 9, 0}};
  for (const auto& c : corners) v.push_back(pb.vertex(c[0], c[1], c[2]));
  for (int i = 0; i < 3; ++i)
    e.push_back(pb.edge(pb.add(GCO_POINT, create_point(100, 0, 0, 0), 1, 'g'), v[i], v[(i + 1) % 3]));
  const int face = pb.face(0, surf, e, {1, 1, 1}, {});
  const int solid = pb.solid({face});
  mavrin_run r = run(&pb, {});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(has(r.log, "Error - solid " + std::to_string(solid) + " is not acceptably defined\n")) << r.log;
  EXPECT_TRUE(has(r.log, "UG->REZUR returning completion code 1\n")) << r.log;
  EXPECT_TRUE(is_file(tmp.file("part/_pd")));
}

// With assembly structure kept, a block with a detail goes to the assembly writer: its
// standalone points make the root geometry part beside the structure file; noditto writes
// the block as one part.
TEST_F(MavrinDriver, NodittoWritesAnAssemblyBlockAsOnePart) {
  for (bool noditto : {false, true}) {
    SCOPED_TRACE(noditto);
    prep_block pb;
    const int p = pb.point(1, 1, 1);
    const int32_t members[] = {p};
    pb.add(GCO_DETAIL, create_detail(2700, 1, members));
    pb.point(2, 2, 2);
    const std::string folder = noditto ? "one" : "assy";
    mavrin_run r = run(&pb, noditto ? std::vector<std::string>{"noditto"} : std::vector<std::string>{}, folder);
    EXPECT_EQ(r.code, 0) << r.log;
    EXPECT_EQ(has(r.log, "REZUR _ps Assembly File file successfully created"), !noditto) << r.log;
    EXPECT_EQ(is_file(tmp.file(folder + "/_pd")), noditto);
    EXPECT_EQ(is_file(tmp.file(folder + "/_ps")), !noditto);
    EXPECT_EQ(is_file(tmp.file(folder + "/geom-assy/_pd")), !noditto);
    reset();
  }
}

// One of three component parts cannot be written (its name would leave the folder): the
// other two are, under their final names, the run log says which failed, and mavrin ends
// with 1.
TEST_F(MavrinDriver, AFailedComponentPartEndsWithOne) {
  prep_block pb;
  const char* tags[] = {"ALPHA", "..", "GAMMA"};
  std::vector<int> details;
  for (int i = 0; i < 3; ++i) {
    const int32_t member = pb.add(GCO_POINT, create_point(100, i, 0, 0), 1, 'g');
    details.push_back(pb.add(GCO_DETAIL, create_detail(2700, 1, &member), 1, 'g'));
    add_tag_attr(&pb.b, details.back(), tags[i]);
  }
  const double place[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (int d : details) pb.add(GCO_DITTO, create_ditto(2710, d, 1.0, place));
  mavrin_run r = run(&pb, {"confirm", "4"}, "assy");
  EXPECT_EQ(r.code, 1) << r.log;
  EXPECT_TRUE(has(r.log, "UG->REZUR returning completion code 1\n")) << r.log;
  EXPECT_TRUE(has(r.log, "* " + tmp.file("assy/alpha"))) << r.log;
  EXPECT_TRUE(has(r.log, "* " + tmp.file("assy/gamma"))) << r.log;
  EXPECT_TRUE(is_file(tmp.file("assy/alpha/_pd")));
  EXPECT_TRUE(is_file(tmp.file("assy/gamma/_pd")));
  EXPECT_TRUE(has(r.log, "of detail .. would leave the assembly folder - part not written")) << r.log;
  EXPECT_TRUE(has(read_file(tmp.file("assy/_ps")), "4 COMPONENT-NAME gamma_1\n"));
  EXPECT_FALSE(has(r.log, ".assy.new.")) << r.log;
  EXPECT_NE(read_file(tmp.file("qv_confirm4")), "0\n");
}

// The write-leg element surrounds the write leg unless quiet, also for a block with nothing
// in it; the completion line goes through the information printer, outside any section.
TEST_F(MavrinDriver, QuietDropsTheWriteLegElementAndNoinfoTheCompletionLine) {
  struct xml_case {
    std::vector<std::string> words;
    bool write_leg;
  } cases[] = {{{"progress_xml"}, true}, {{"progress_xml", "quiet"}, false}};
  for (const xml_case& c : cases) {
    SCOPED_TRACE(c.words.size());
    mavrin_run r = run(nullptr, c.words);
    EXPECT_EQ(r.code, 0);
    std::vector<std::string> elements;
    ASSERT_EQ(testsupport::parse_xml(r.log, &elements), "") << r.log;
    const bool write_leg = std::find(elements.begin(), elements.end(), "qv_write_leg") != elements.end();
    EXPECT_EQ(write_leg, c.write_leg);
    EXPECT_NE(std::find(elements.begin(), elements.end(), "qv_read_leg"), elements.end());
    EXPECT_FALSE(has(r.log, "returning completion code"));
    reset();
  }
  prep_block pb;
  pb.point(1, 2, 3);
  mavrin_run r = run(&pb, {"noinfo"});
  EXPECT_EQ(r.code, 0);
  EXPECT_FALSE(has(r.log, "returning completion code")) << r.log;
  EXPECT_TRUE(is_file(tmp.file("part/_pd")));
}

// draft asks for every drawing and the content walk is skipped; without it a standalone
// drawing or dimension2 turns drafting output on (the layer execute file is written) and a
// subordinate one does not.
TEST_F(MavrinDriver, DraftingFromTheKeywordOrFromTheContent) {
  struct draft_case {
    std::vector<std::string> words;
    int type;
    char subordinate;
    int draft_mode;
  } cases[] = {{{"draft"}, GCO_DIMENSION2, 'g', 2}, {{}, GCO_DIMENSION2, 'n', 1}, {{}, GCO_DIMENSION2, 'g', -1},
               {{}, GCO_DRAWING, 'n', 1},          {{}, GCO_DRAWING, 'g', -1}};
  int n = 0;
  for (const draft_case& c : cases) {
    SCOPED_TRACE(n);
    prep_block pb;
    pb.point(1, 2, 3);
    if (c.type == GCO_DRAWING)
      pb.add(GCO_DRAWING, create_drawing(1000, "D1", 1, 1, 0, 0, 100, 80, 1, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0),
             1, c.subordinate);
    else
      pb.add(GCO_DIMENSION2, create_dimension2(-1), 1, c.subordinate);
    const std::string folder = "d" + std::to_string(n++);
    mavrin_run r = run(&pb, c.words, folder);
    EXPECT_EQ(r.code, 0) << r.log;
    EXPECT_EQ(read_options.draft_mode, c.draft_mode);
    EXPECT_EQ(is_file(tmp.file(folder + "/layexec")), c.draft_mode > 0);
    reset();
  }
}

// The writer's headroom: a block with room for 5 x count + 200 slots keeps its array.
TEST_F(MavrinDriver, HeadroomIsAddedOnlyWhenShort) {
  for (int spare : {0, -1}) {
    SCOPED_TRACE(spare);
    reset_options();
    prep_block pb;
    for (int i = 0; i < 4; ++i) pb.point(i, 0, 0);
    const int want = 5 * 4 + 200 + spare;
    ASSERT_EQ(grow_gco_block(&pb.b, want - pb.b.capacity), 0);
    ASSERT_GE(pb.b.capacity, want);
    // Exactly the capacity wanted: give back what the growth rule added beyond it.
    pb.b.capacity = want;
    const gco_slot* before = pb.b.slots;
    ASSERT_EQ(rezur_write::put_4x_gco_block(tmp.file("h" + std::to_string(-spare)).c_str(), &pb.b), 0);
    if (spare == 0) {
      EXPECT_EQ(pb.b.slots, before);
      EXPECT_EQ(pb.b.capacity, want);
    } else {
      EXPECT_EQ(pb.b.capacity, want + 2 * (4 * 4 + 100));
    }
  }
}

TEST(MavrinAssemblyDecision, OrdinaryPartOrAssembly) {
  struct assembly_case {
    int details, designs, ps_attr;
    int result;
  } cases[] = {{0, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 2, 0, 0}};
  int n = 0;
  for (const assembly_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.details << " " << c.designs << " " << c.ps_attr);
    reset_options();
    reset_run_state();
    write_options.concat_assy = 1;
    rezur_write_options.c4x_ps_attr = c.ps_attr;
    prep_block pb;
    pb.point(1, 2, 3);
    for (int i = 0; i < c.details; ++i) pb.add(GCO_DETAIL, create_detail(0));
    for (int i = 0; i < c.designs; ++i) pb.add(GCO_DESIGN, create_design(0));
    // A slot emptied of a detail does not count.
    const int gone = pb.add(GCO_DETAIL, create_detail(0));
    pb.b.slots[gone].id = -1;
    scratch_dir tmp;
    const std::string name = "out" + std::to_string(n++);
    const std::string out = tmp.file(name);
    EXPECT_EQ(rezur_write::write_ps_assembly_4x(out.c_str(), &pb.b), c.result);
    EXPECT_EQ(run_status.write_status, 0);
    // An assembly: the structure file and the point as root geometry.
    EXPECT_EQ(is_file(out + "/_ps"), c.result == 0);
    EXPECT_EQ(is_file(out + "/geom-" + name + "/_pd"), c.result == 0);
  }
}

TEST(MavrinFontMap, NxFontsByNumberOrName) {
  using rezur_write::find_rezur_font_4x;
  rezur_write::set_rezur_font_map_4x(nullptr);
  ASSERT_EQ(rezur_write::rezur_font_map_4x(), rezur_write::nx_font_map_4x());
  struct font_case {
    int font;
    const char* name;
    int result, rezur_font;
    const char* rezur_name;
  } cases[] = {
      {1, nullptr, 0, 1, "STANDARD"}, {5, "nosuch", 0, 6, "NEWSGOTHIC"}, {9, nullptr, 0, 17, "DIN"},
      {0, "greek", 0, 14, "GREEK"},   {-3, "helvet", 0, 15, "HELVET"},   {10, nullptr, -1, 0, ""},
      {0, "GREEK", -1, 0, ""},        {0, nullptr, -1, 0, ""},
      // A part's font table holds its fonts in the order they were added: the name tells.
      {5, "greek", 0, 14, "GREEK"},   {2, "blockvar", 0, 1, "STANDARD"}, {2, "blockfont", 0, 1, "STANDARD"},
      {10, "helvet", 0, 15, "HELVET"},
  };
  for (const font_case& c : cases) {
    SCOPED_TRACE(c.font);
    int number = 0;
    const char* name = "";
    EXPECT_EQ(find_rezur_font_4x(c.font, c.name, &number, &name), c.result);
    EXPECT_EQ(number, c.rezur_font);
    EXPECT_STREQ(name, c.rezur_name);
  }
  const rezur_write::rezur_font_map_row own[] = {{3, "own", 8, "CLEARFACE"}, {-1, "", -1, ""}};
  rezur_write::set_rezur_font_map_4x(own);
  int number = 0;
  EXPECT_EQ(find_rezur_font_4x(3, nullptr, &number, nullptr), 0);
  EXPECT_EQ(number, 8);
  EXPECT_EQ(find_rezur_font_4x(1, nullptr, &number, nullptr), -1);
  rezur_write::set_rezur_font_map_4x(nullptr);
}

}  // namespace
