// Procedure and parameter files: values of a stock number, shape definitions and their
// expansion, sections and library details, the plant configuration, subrecord and
// directories files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

namespace {

struct recorded_call {
  std::string word_keys;  // the keyword text as the builder saw it
  double unit_size;
  double origin0;
};
// Filled by record_shape in call order, including calls that then fail. It outlives a single test,
// so a test or table row that counts calls has to start from an empty list.
std::vector<recorded_call> g_calls;

// Stands in for a builder: records its keyword text and appends a solid (standalone) with
// one subordinate slot, as the real builders leave them. "fail=1" makes it fail.
int record_shape(const shape_call& c) {
  // The call is stored before the fail=1 check, so a refused shape still shows up in g_calls, and
  // origin[0] is stored before it is moved further down.
  g_calls.push_back({c.keywords, c.unit_size, c.place->origin[0]});
  if (std::string(c.keywords).find("fail=1") != std::string::npos) return -1;
  gco_block* b = c.block;
  // Room for both slots is made before any slot reference is taken, because growing the block may
  // move the slot array and leave such a reference dangling.
  if (b->capacity - b->count < 2 && grow_gco_block(b, 10) != 0) return -1;
  gco_slot& sub = b->slots[b->count];
  sub.id = 0;
  sub.header = create_entity_header(600, GCO_FACE, 0, 'm', 'y', 'y', 'g');
  ++b->count;
  // The solid follows its subordinate face, so in a block that starts empty the solids of
  // successive calls land in slots 1, 3 and so on. The library test relies on these positions.
  gco_slot& s = b->slots[b->count];
  s.id = 0;
  s.header = create_entity_header(600, GCO_BSOLID, 0, 'm', 'y', 'y', 'n');
  s.record = create_bsolid(0);
  ++b->count;
  // The step of 1.0 makes chaining visible: a second shape in the same section sees origin0 1.0,
  // while a section that starts afresh sees 0.0.
  c.place->origin[0] += 1.0;  // a builder with a length moves the origin on
  return 0;
}

// Fixture that gives each test a scratch directory, an open progress log and an empty block. The
// block belongs to the fixture and is freed in TearDown. A test that builds more than once frees
// it in between, since new shapes are appended to what is there.
class ProcedureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_plant_design_state();
    g_calls.clear();
    // Just these four words get a builder here. The unknown-word cases count on "blob" and
    // "boxboxboxbox" having none.
    for (const char* w : {"box", "cyl", "cone", "sph"}) set_shape_builder(w, record_shape);
    progress_log.name = dir_.file("progress.log");
    progress_log.debug = 1;
    ASSERT_EQ(open_progress_file(), 0);
  }
  void TearDown() override {
    reset_shape_builders();
    free_gco_block(&block_);
    reset_plant_design_state();
    reset_progress_log();
    reset_options();
    // The search path lives in the process environment, so without this a value set by one search
    // test would leak into the tests run after it.
    unsetenv("QV_REZUR_SEARCH_PATH");
  }
  std::string log() {
    // Log text may still sit in the stream's buffer. Without the flush the file read back could
    // lack the newest messages.
    std::fflush(progress_log.file);
    return testsupport::read_file(dir_.file("progress.log"));
  }
  static int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after the last hit, so overlapping matches would be counted
    // too. The log lines looked for here do not overlap.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  // Creates the parent directories first, so a nested name such as "lib/pipe/params" works, and
  // returns the full path for use in the call under test.
  std::string write(const std::string& name, const std::string& text) {
    const std::string p = dir_.file(name);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    testsupport::write_file(p, text);
    return p;
  }
  testsupport::scratch_dir dir_;
  gco_block block_;
};

// The file cases: a parameter file (or the caller's values), a procedure file, and what
// the builders see.
TEST_F(ProcedureFiles, CaseTable) {
  // One case of the table. A null parameters field leaves the caller's three values in force, and
  // a null procedure field points the call at a path that does not exist.
  struct row {
    const char* name;
    const char* parameters;  // null: the caller gives 2, 4, 6
    const char* procedure;   // null: no procedure file
    const char* stock;
    int result;
    std::vector<std::string> keys;  // keyword texts the builders received
    std::vector<std::string> lines;  // in the log
    int solids;
  };
  // Shared by rows that test the parameter side. It passes t1, t2 and t3 straight through, so the
  // keyword text shows the values after unit conversion.
  const std::string box = "units = MM\nshape=box,l=t1,w=t2,h=t3\n";
  // Some numbers traced: 2 inches for a mm procedure become 2 * 25.4 = 50.800000, and the caller's
  // 2 mm for an inch procedure become 2 / 25.4 = 0.078740. A value that is absent is written as
  // -1.000000 and the shape is still passed to its builder. Substitution is textual: t2*2 turns
  // into 0.157480*2 and the product is left for the builder. Stock numbers match as whole words,
  // so A1 does not pick up the line for A10.
  const row rows[] = {
      {"inch parameters to a mm procedure", "UNITS = IN\nA1 2,4,6\n", box.c_str(), "A1", 0,
       {"l=50.800000,w=101.600000,h=152.400000"}, {"SHAPE = box\n"}, 1},
      {"STK# in column 3", "ID STK# X\nxxxB7 1, 2 ,3\nxxxA1 9\n", box.c_str(), "B7", 0,
       {"l=1.000000,w=2.000000,h=3.000000"}, {}, 1},
      {"22 values", "UNITS = MM\nA1 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22\n",
       "UNITS = MM\nshape=box,l=t20,w=t1,h=t2\n", "A1", 0, {"l=20.000000,w=1.000000,h=2.000000"},
       {"Error, more than 20 parameters found for stockno A1\n"}, 1},
      {"first match ends the search", "UNITS = MM\nA10 5\nA1 7\nA1 8\n", box.c_str(), "A1", 0,
       {"l=7.000000,w=-1.000000,h=-1.000000"}, {"Insufficient parameters"}, 1},
      {"missing stock number", "UNITS = MM\nA1 1,2,3\n",
       "UNITS = MM\nshape=box,l=t1,w=2,h=3\nshape=cyl,d=4,l=5\n", "Z9", 0,
       {"l=-1.000000,w=2,h=3", "d=4,l=5"},
       {"Warning - No parameter values could be found for stockno Z9\n",
        "Insufficient parameters supplied for this shape definition\n"},
       2},
      {"missing procedure file", "UNITS = MM\nA1 1\n", nullptr, "A1", 1, {},
       {"Warning - Procedure File "}, 0},
      {"caller values, inch procedure file", nullptr,
       "* comment\n\nUNITS = IN\nshape=cyl,d=t1,l=t2*2,x=t3\n", "A1", 0,
       {"d=0.078740,l=0.157480*2,x=0.236220"}, {"Information - Opened Procedure File "}, 1},
      {"continuation lines", "UNITS = MM\nA1 1,2,3\n",
       "UNITS = MM\nSHAPE=BOX,L=T1,\n+  W=T2\n+\n+H=T3\n*c\nshape=sph,r=sx+ta\n", "A1", 0,
       {"l=1.000000,w=2.000000,h=3.000000", "r=1.0+ta"}, {}, 2},
      {"blanks in the shape word", "UNITS = MM\nA1 1\n", "UNITS = MM\nshape= c y l ,d=1,l=2\n",
       "A1", 0, {"d=1,l=2"}, {"SHAPE = cyl\n"}, 1},
      {"unknown words", "UNITS = MM\nA1 1\n",
       "UNITS = MM\nshape=blob,l=1\nshape=boxboxboxbox,l=1\nshape=box,l=1,w=1,h=1\n", "A1", 0,
       {"l=1,w=1,h=1"},
       {"Error - Shape blob not yet supported\n", "Error - Shape boxboxboxbox not yet supported\n"},
       1},
      {"a blank before = ends the section", "UNITS = MM\nA1 1\n",
       "UNITS = MM\nshape=box,l=1,w=1,h=1\nshape =box,l=2\nshape=box,l=3\n", "A1", 0,
       {"l=1,w=1,h=1"}, {}, 1},
      {"a failing builder", "UNITS = MM\nA1 1\n",
       "UNITS = MM\nshape=box,fail=1\nshape=cone,l=2\n", "A1", 0, {"fail=1", "l=2"},
       {"Unable to create a BOX for STOCKNO A1\n"}, 1},
      {"references outside t1-t20", "UNITS = MM\nA1 1,2\n",
       "UNITS = MM\nshape=box,l=t0,w=t21,h=t99999\nshape=sph,r=sqrt(t2)\n", "A1", 0,
       {"l=-1.000000,w=-1.000000,h=-1.0000009", "r=sqrt(2.000000)"},
       {"Insufficient parameters"}, 2},
      {"a keyword without a value", "UNITS = MM\nA1 1\n", "UNITS = MM\nshape=sph,r=1,x\n", "A1",
       0, {"r=1"}, {}, 1},
      {"units line without a word", "UNITS = MM\nA1 1\n", "UNITS =\nshape=sph,r=t1\n", "A1", 0,
       {"r=1.000000"}, {}, 1},
  };
  // Each row starts from cleared plant state, call list and block. Otherwise a parameter file name
  // from one row would still be set in a later row that means to use the caller's values.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    reset_plant_design_state();
    g_calls.clear();
    free_gco_block(&block_);
    reset_progress_log();
    progress_log.name = dir_.file("progress.log");
    progress_log.debug = 1;
    ASSERT_EQ(open_progress_file(), 0);
    // The remaining 17 entries are zero, but the count of 3 tells the call how many were given.
    double values[20] = {2, 4, 6};
    int count = 3;
    if (r.parameters) {
      plant_design_files.parameter_file = write("params", r.parameters);
      // With a count of 0 the values come from the parameter file, looked up by stock number. The
      // 2, 4, 6 above then play no part in the result.
      count = 0;
    }
    const std::string proc = r.procedure ? write("proc", r.procedure) : dir_.file("none");
    // Makes sure nothing stands at the path, so the row tests a file that cannot be opened.
    if (!r.procedure) std::filesystem::remove(proc);
    // Caller values are in model units of the figure (mm); an inch procedure file takes
    // them in inches.
    EXPECT_EQ(create_procedure_file_shape(r.stock, proc.c_str(), &block_, 0, count, values, 1.0),
              r.result);
    // The whole list is compared, so order and number of builder calls count as well as their
    // texts. An extra call for a shape that should have been skipped fails the row.
    std::vector<std::string> keys;
    for (const recorded_call& c : g_calls) keys.push_back(c.word_keys);
    EXPECT_EQ(keys, r.keys);
    const std::string text = log();
    for (const std::string& l : r.lines) EXPECT_NE(text.find(l), std::string::npos) << l << text;
    int solids = 0;
    for (int i = 0; i < block_.count; ++i)
      if (block_.slots[i].header && block_.slots[i].header->type == GCO_BSOLID) {
        ++solids;
        // The solid must carry attribute 121213 with the single integer 0. v starts at -1 so that
        // a read which stores nothing cannot pass for the expected 0.
        int index = -1, n = 1;
        int32_t v = -1;
        ASSERT_EQ(find_attr_by_code(&block_, i, 121213, &index), 0);
        EXPECT_EQ(get_attr_ints(&block_, i, index, &n, &v), 0);
        EXPECT_EQ(v, 0);
      }
    EXPECT_EQ(solids, r.solids);
  }
}

// Checks how often the surplus-value message is logged, and how the unit factor of the figure
// enters the conversion of parameter values.
TEST_F(ProcedureFiles, CountsOfMessages) {
  plant_design_files.parameter_file =
      write("params", "UNITS = MM\nA1 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22\n");
  const std::string proc = write("proc", "UNITS = MM\nshape=box,l=t1,w=1,h=1\n");
  // Left unset on purpose of the call: with a count of 0 it fills the array from the parameter
  // file, and the caller can read the values back afterwards.
  double values[20];
  EXPECT_EQ(create_procedure_file_shape("A1", proc.c_str(), &block_, 0, 0, values, 1.0), 0);
  // 22 values were given and 20 are kept, so the message comes once for the 21st and once for the
  // 22nd.
  EXPECT_EQ(count_of(log(), "Error, more than 20 parameters found for stockno A1\n"), 2);
  EXPECT_DOUBLE_EQ(values[19], 20.0);

  // The NLINE count picks the figure's unit factor for the conversion: an inch figure in
  // a mm part reads a mm parameter file's 25.4 as one figure unit, in inch procedure units.
  free_gco_block(&block_);
  g_calls.clear();
  plant_design_files.parameter_file = write("params", "UNITS = MM\nA1 25.4\n");
  const std::string inch = write("proc", "UNITS = IN\nshape=sph,r=t1\n");
  EXPECT_EQ(create_procedure_file_shape("A1", inch.c_str(), &block_, 1, 0, values, 25.4), 0);
  // An assertion rather than an expectation, because the lines below index g_calls[0] and would
  // read past the end of an empty list.
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].word_keys, "r=1.000000");
  EXPECT_DOUBLE_EQ(g_calls[0].unit_size, 25.4);
}

// Feeds five unusable parameter files in turn: no name, no such file, an empty file, one that ends
// after its UNITS line and one that ends after its STK# header. Each must return -1 and leave its
// own message in the log.
TEST_F(ProcedureFiles, ParameterFileErrors) {
  double values[20];
  int n = 0;
  double u = 0;
  EXPECT_EQ(read_parameter_values("", "A", values, &n, &u), -1);
  EXPECT_EQ(read_parameter_values(dir_.file("nothing").c_str(), "A", values, &n, &u), -1);
  const std::string empty = write("empty", "");
  EXPECT_EQ(read_parameter_values(empty.c_str(), "A", values, &n, &u), -1);
  const std::string one = write("one", "UNITS = FT\n");
  EXPECT_EQ(read_parameter_values(one.c_str(), "A", values, &n, &u), -1);
  const std::string hdr = write("hdr", "STK# header\n");
  EXPECT_EQ(read_parameter_values(hdr.c_str(), "A", values, &n, &u), -1);
  const std::string text = log();
  EXPECT_NE(text.find("Error - Parameter File not set\n"), std::string::npos);
  EXPECT_NE(text.find("Error - Unable to open Parameter File "), std::string::npos);
  EXPECT_NE(text.find("Error - failed to read text from parameter file "), std::string::npos);
  EXPECT_NE(text.find("Error reading next line in parameter file (after UNITS)\n"), std::string::npos);
  EXPECT_NE(text.find("Error reading next line in parameter file (after #STK)\n"), std::string::npos);
  // The array was not initialised above, so finding -1.0 in all twenty places shows that it is
  // filled with the "not given" value even though no call succeeded.
  for (double v : values) EXPECT_EQ(v, -1.0);

  // Units words and lines.
  struct units_row {
    const char* line;
    int kind;
    double factor;
  } rows[] = {{"UNITS = KM", 1, 1e6}, {"x=MI y", 1, 1609344.0}, {"u = in", 1, 1.0},
              {"u = CM", 1, 10.0},    {"STK# a", 0, -5.0},      {"u =  ", 0, -5.0}};
  for (const units_row& r : rows) {
    // -5.0 is no possible unit size, so finding it unchanged after a 0 result proves that the
    // output is left alone when the line names no unit.
    double f = -5.0;
    EXPECT_EQ(read_units_line(r.line, &f), r.kind) << r.line;
    EXPECT_DOUBLE_EQ(f, r.factor) << r.line;
  }
}

// Checks that an expansion which outgrows its limit is reported and cut off, both directly and
// through a procedure file.
TEST_F(ProcedureFiles, ExpansionIsBounded) {
  double values[20];
  for (int i = 0; i < 20; ++i) values[i] = i + 1;
  std::string line = "shape=box,";
  // Sixty keywords of the form k0=t1 take about 420 characters. Each two-character t1 becomes
  // 1.000000, which brings the expanded text to 770.
  for (int i = 0; i < 60; ++i) line += "k" + std::to_string(i) + "=t1,";
  std::string out;
  // 10 is the length of "shape=box,", the place where the keywords begin. That is why the output
  // starts with k0 and not with the shape word. The result -2 reports the overflow.
  EXPECT_EQ(expand_shape_definition(nullptr, values, line, 10, out), -2);
  EXPECT_LE(out.size(), kShapeDefinitionMax);
  EXPECT_EQ(out.compare(0, 12, "k0=1.000000,"), 0);
  // The line is passed by reference and used up by the call, so it comes back empty even when the
  // expansion was refused.
  EXPECT_EQ(line, "");

  // Through the procedure file: refused, not built from a part of it.
  std::string many = "UNITS = MM\nshape=box,";
  // A hundred times a=t1, expands to a hundred times a=1.000000, or 1100 characters.
  for (int i = 0; i < 100; ++i) many += "a=t1,";
  const std::string proc = write("proc", many + "\n");
  double given[20] = {1};
  // Outside library mode a refused shape is logged and skipped, so the call as a whole still
  // returns 0. The empty call list shows that the builder was not reached.
  EXPECT_EQ(create_procedure_file_shape("A1", proc.c_str(), &block_, 0, 1, given, 1.0), 0);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_NE(log().find("Unable to create a BOX for STOCKNO A1\n"), std::string::npos);
}

// Library mode: each section's solids form a detail and a ditto, TAGged with the stock
// number and, for named sections, the name; a shape error fails the call.
TEST_F(ProcedureFiles, LibrarySectionsAndTags) {
  // Turns on library mode. TearDown resets the options, so the setting does not reach other tests.
  read_options.plant_library_kind = 1;
  // "Flange" has no shape= in it and so starts a second, named section. The name is folded to
  // lower case, which gives the tag P100_flange below.
  const std::string proc = write(
      "proc", "UNITS = MM\nshape=box,l=1,w=1,h=1\nshape=cyl,d=1,l=1\nFlange\n\nshape=sph,r=1\n");
  double values[20] = {1};
  ASSERT_EQ(create_procedure_file_shape("P100", proc.c_str(), &block_, 0, 1, values, 1.0), 0);
  // Two solids (4 slots), detail, ditto; then one solid (2 slots), detail, ditto.
  ASSERT_EQ(block_.count, 10);
  struct expect {
    int slot;
    int type;
    const char* tag;
  } e[] = {{4, GCO_DETAIL, "P100"}, {5, GCO_DITTO, "P100"}, {8, GCO_DETAIL, "P100_flange"},
           {9, GCO_DITTO, "P100_flange"}};
  for (const expect& x : e) {
    ASSERT_NE(block_.slots[x.slot].header, nullptr);
    EXPECT_EQ(block_.slots[x.slot].header->type, x.type);
    std::string tag;
    EXPECT_EQ(get_tag_attr(&block_, x.slot, tag), 0);
    EXPECT_EQ(tag, x.tag);
  }
  const auto* d1 = static_cast<gco::detail*>(block_.slots[4].record);
  ASSERT_EQ(d1->num_ents, 2);
  // Members are given as slot indices. The solids in 1 and 3 are listed, while their faces in 0
  // and 2 are not.
  EXPECT_EQ(d1->ent_ids[0], 1);
  EXPECT_EQ(d1->ent_ids[1], 3);
  EXPECT_EQ(block_.slots[4].header->subordinate, 'g');
  // The builder left this solid standalone with 'n'. Being taken into the detail is what turned it
  // into 'g'.
  EXPECT_EQ(block_.slots[1].header->subordinate, 'g');
  const auto* t1 = static_cast<gco::ditto*>(block_.slots[5].record);
  // The ditto refers to its detail by slot index too, here slot 4, and places it at full size.
  EXPECT_EQ(t1->detail_id, 4);
  EXPECT_EQ(t1->scale, 1.0);
  const auto* d2 = static_cast<gco::detail*>(block_.slots[8].record);
  ASSERT_EQ(d2->num_ents, 1);
  EXPECT_EQ(d2->ent_ids[0], 7);

  // A named section: only it is built, its TAG carries the name; upper case never matches.
  free_gco_block(&block_);
  read_options.parameter_section_set = true;
  read_options.parameter_section = "flange";
  ASSERT_EQ(create_procedure_file_shape("P100", proc.c_str(), &block_, 0, 1, values, 1.0), 0);
  // Face, solid, detail and ditto of the one sphere, so the detail now sits in slot 2.
  ASSERT_EQ(block_.count, 4);
  std::string tag;
  EXPECT_EQ(get_tag_attr(&block_, 2, tag), 0);
  EXPECT_EQ(tag, "P100_flange");
  free_gco_block(&block_);
  read_options.parameter_section = "FLANGE";
  EXPECT_EQ(create_procedure_file_shape("P100", proc.c_str(), &block_, 0, 1, values, 1.0), -1);
  EXPECT_NE(log().find("Warning - Section FLANGE not found in Procedure File "), std::string::npos);
  // "DEFAULT": the first section only, TAG the stock number alone.
  read_options.parameter_section = "DEFAULT";
  ASSERT_EQ(create_procedure_file_shape("P100", proc.c_str(), &block_, 0, 1, values, 1.0), 0);
  // Two shapes of two slots each, plus detail and ditto, make 6. The sphere of the named section
  // is left out.
  EXPECT_EQ(block_.count, 6);

  // A failed shape: -1 at the section's end, solids kept, no detail.
  free_gco_block(&block_);
  read_options.parameter_section_set = false;
  // The first shape fails and the second is built. The two slots expected below are the sphere's
  // face and solid.
  const std::string bad = write("bad", "UNITS = MM\nshape=box,fail=1\nshape=sph,r=1\n");
  EXPECT_EQ(create_procedure_file_shape("P1", bad.c_str(), &block_, 0, 1, values, 1.0), -1);
  EXPECT_EQ(block_.count, 2);
  EXPECT_NE(log().find("Error - 1 Library part shape errors found\n"), std::string::npos);
}

// The recording builder moves the origin by 1.0 per shape, so origin0 tells whether a shape
// continues its section's chain or starts over.
TEST_F(ProcedureFiles, SectionsRestartThePlacement) {
  read_options.plant_library_kind = 2;
  const std::string proc =
      write("proc", "UNITS = MM\nshape=box,l=1\nshape=box,l=1\nnext\nshape=box,l=1\n");
  double values[20] = {1};
  ASSERT_EQ(create_procedure_file_shape("S", proc.c_str(), &block_, 0, 1, values, 1.0), 0);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].origin0, 0.0);
  EXPECT_EQ(g_calls[1].origin0, 1.0);  // the chain goes on
  EXPECT_EQ(g_calls[2].origin0, 0.0);  // a new section starts at the origin
}

// The second argument picks the block of the file: 1 for PIPING, 2 for HVAC. Five values follow
// the heading in fixed order, comment and blank lines are passed over, and the line "extra" after
// the fifth is not used.
TEST_F(ProcedureFiles, ConfigurationFile) {
  const std::string cfg =
      write("cfg", "HEAD\nPIPING\n# c\n\n/d/dirs\nc:\\hvac\nspec\nroot\n/p/params\nextra\nHVAC\n");
  ASSERT_EQ(read_plant_config_file(cfg.c_str(), 1), 0);
  EXPECT_EQ(plant_design_files.directories_file, "/d/dirs");
  // The file has c:\hvac; backslashes are turned into forward slashes.
  EXPECT_EQ(plant_design_files.aec_hvac_dir, "c:/hvac");
  EXPECT_EQ(plant_design_files.spec_files_dir, "spec");
  EXPECT_EQ(plant_design_files.spec_root, "root");
  EXPECT_EQ(plant_design_files.parameter_file, "/p/params");
  reset_plant_design_state();
  EXPECT_EQ(read_plant_config_file(cfg.c_str(), 2), -1);  // HVAC has no five values
  // A block that is too short leaves the parameter file name empty as after the reset.
  EXPECT_EQ(plant_design_files.parameter_file, "");
  EXPECT_EQ(read_plant_config_file(dir_.file("none").c_str(), 1), -1);
  const std::string none = write("nohead", "HVAC\n");
  EXPECT_EQ(read_plant_config_file(none.c_str(), 1), -1);
  const std::string text = log();
  EXPECT_NE(text.find("Data successfully retrieved from Config File: "), std::string::npos);
  EXPECT_NE(text.find("Error - Data missing from Config File: "), std::string::npos);
  EXPECT_NE(text.find("Error - Given Config File does not exist: "), std::string::npos);
  EXPECT_NE(text.find("Error - Unable to locate PIPING data in Config File: "), std::string::npos);

  // Through the look-up, in library mode with a configuration file.
  reset_plant_design_state();
  read_options.procedural_sols = 1;
  read_options.plant_library_kind = 1;
  read_options.plant_config_file_set = true;
  read_options.plant_config_file = cfg;
  EXPECT_EQ(plant_design_files_lookup(), 0);
  EXPECT_EQ(plant_design_files.parameter_file, "/p/params");
  EXPECT_TRUE(plant_design_files.layer_parameter_files.empty());
  // With procedural_sols off the look-up succeeds without reading the configuration file, although
  // its name is still set.
  read_options.procedural_sols = 0;
  reset_plant_design_state();
  EXPECT_EQ(plant_design_files_lookup(), 0);
  EXPECT_EQ(plant_design_files.parameter_file, "");
}

// Builds the subrecord by hand: word 0 is the kind, word 68 the length of the directories name
// with its characters from word 69, word 150 the length of the parameter name with its characters
// from word 151.
TEST_F(ProcedureFiles, PlantDesignSubrecord) {
  // Packs each value as a 16-bit word, high byte first. The bytes are a copy, so they must be
  // packed again after every change to w.
  auto words = [](std::vector<int> w) {
    std::vector<unsigned char> b;
    for (int v : w) {
      b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
      b.push_back(static_cast<unsigned char>(v & 0xff));
    }
    return b;
  };
  std::vector<int> w(200, 0);
  w[0] = 21;
  const std::string dn = "PLANT.DIRS", pn = "A.Param";
  w[68] = static_cast<int>(dn.size());
  for (size_t i = 0; i < dn.size(); ++i) w[69 + i] = dn[i];
  w[150] = static_cast<int>(pn.size());
  for (size_t i = 0; i < pn.size(); ++i) w[151 + i] = pn[i];
  std::vector<unsigned char> b = words(w);
  std::string d, p;
  ASSERT_EQ(decode_plant_design_subrecord(b.data(), 200, d, p), 0);
  // Names are stored with dots between their parts. Decoding lowers the case, turns dots into
  // slashes and puts a slash in front.
  EXPECT_EQ(d, "/plant/dirs");
  EXPECT_EQ(p, "/a/param");
  // Lengths past the words present are clipped; another kind is not read.
  w[150] = 30000;
  b = words(w);
  // With 155 words present, words 151 to 154 hold four characters, "A.Pa", which decode to "/a/pa"
  // despite the stated length of 30000.
  ASSERT_EQ(decode_plant_design_subrecord(b.data(), 155, d, p), 0);
  EXPECT_EQ(p, "/a/pa");
  w[0] = 20;
  b = words(w);
  d = "kept";
  // Result 1 means "not this kind of subrecord" and leaves the outputs as they were, so a caller
  // can go on to the next one.
  EXPECT_EQ(decode_plant_design_subrecord(b.data(), 200, d, p), 1);
  EXPECT_EQ(d, "kept");
  EXPECT_EQ(decode_plant_design_subrecord(b.data(), 0, d, p), 1);
}

// One directories file mixes good and bad LAYER/ lines. A bad line is logged and the rest is still
// read, so the call returns 0.
TEST_F(ProcedureFiles, DirectoriesFileLayers) {
  write("lib/pipe/params", "UNITS = MM\n");
  const std::string dirs = write("lib/dirs",
                                 "SPEC SPECS.PIPE.\nLAYER/10-12,20 PIPE.PARAMS\nLAYER/ 0-1 PIPE.PARAMS\n"
                                 "LAYER/5\nOTHER line\nLAYER/x PIPE.PARAMS\n");
  search_path_list list;
  // count and paths are separate fields and have to be kept in step by hand.
  list.count = 1;
  list.paths = {dir_.file("lib")};
  plant_design_files.aec_hvac_dir = "/aec";
  ASSERT_EQ(read_plant_directories_file(dirs.c_str(), false, list), 0);
  const auto& t = plant_design_files.layer_parameter_files;
  // Indexed directly by layer number, 0 to 255, with an empty string where no line named the
  // layer.
  ASSERT_EQ(t.size(), 256u);
  const std::string found = dir_.file("lib") + "/pipe/params";
  // Layer 1 comes from the range 0-1: its 0 is refused as out of range, but the other end of the
  // range is still taken.
  for (int layer : {1, 10, 11, 12, 20}) EXPECT_EQ(t[layer], found) << layer;
  for (int layer : {0, 2, 9, 13, 19, 21, 255}) EXPECT_EQ(t[layer], "") << layer;
  // SPECS.PIPE. ends in a dot, and that open end is filled with _bcd/. The root is the directory
  // set in aec_hvac_dir with a slash added.
  EXPECT_EQ(plant_design_files.spec_files_dir, "/specs/pipe/_bcd/");
  EXPECT_EQ(plant_design_files.spec_root, "/aec/");
  const std::string text = log();
  EXPECT_NE(text.find("Error LAYER/0-1 lays[0] out of range = 0\n"), std::string::npos);
  EXPECT_NE(text.find("Warning - no LAYER numbers found. Expected LAYERS/mm-nn\n"), std::string::npos);
  EXPECT_NE(text.find("ERROR - no LAYER/ file name token defined\n"), std::string::npos);
  EXPECT_NE(text.find("Error interpreting layers string x\n"), std::string::npos);
  EXPECT_NE(text.find("NFIGS on LAYER/10-12,20 will use parameter file " + found), std::string::npos);

  const std::string missing = write("lib/dirs2", "LAYER/3 NO.SUCH\n");
  // A layer line naming a parameter file that cannot be found is an error, whereas a directories
  // file that is itself absent gives 0.
  EXPECT_EQ(read_plant_directories_file(missing.c_str(), false, list), -1);
  EXPECT_EQ(read_plant_directories_file(dir_.file("nope").c_str(), false, list), 0);
}

// The search form without a part open: the default name along the search path; every
// layer takes the file found.
TEST_F(ProcedureFiles, SearchFormDefaultName) {
  read_options.procedural_sols = 1;
  // Directories are separated by semicolons. At first neither holds the default file, so the
  // look-up must fail before the file is written under b.
  setenv("QV_REZUR_SEARCH_PATH", (dir_.file("a") + ";" + dir_.file("b")).c_str(), 1);
  EXPECT_EQ(plant_design_files_lookup(), -1);
  EXPECT_NE(log().find("Error - Unable to find Default Parameter File in search path\n"),
            std::string::npos);
  reset_plant_design_state();
  write("b/plant/_bcd/parameters", "UNITS = MM\n");
  EXPECT_EQ(plant_design_files_lookup(), 0);
  const std::string found = dir_.file("b") + "/plant/_bcd/parameters";
  EXPECT_EQ(plant_design_files.parameter_file, found);
  ASSERT_EQ(plant_design_files.layer_parameter_files.size(), 256u);
  EXPECT_EQ(plant_design_files.layer_parameter_files[0], found);
  EXPECT_EQ(plant_design_files.layer_parameter_files[255], found);
  // A parameter file set by an earlier part stops the search.
  plant_design_files.layer_parameter_files.clear();
  EXPECT_EQ(plant_design_files_lookup(), -1);
  EXPECT_NE(log().find("DEBUG - Using current parameter file "), std::string::npos);
}

// The search form with a part whose header carries a Plant Design subrecord (after one
// of another kind): the directories file and the parameter file's _bcd form along the
// search path, and the directories file's LAYER/ line for one layer.
TEST_F(ProcedureFiles, SearchFormFromThePlantDesignSubrecord) {
  namespace fx = rezur_fixture;
  // Same word layout as in PlantDesignSubrecord. The vector is sized from the parameter name so
  // that its last character, at word 150 + size, still fits.
  auto names = [](int kind, const std::string& dirs, const std::string& params) {
    std::vector<int> w(160 + params.size(), 0);
    w[0] = kind;
    w[68] = static_cast<int>(dirs.size());
    for (size_t i = 0; i < dirs.size(); ++i) w[69 + i] = dirs[i];
    w[150] = static_cast<int>(params.size());
    for (size_t i = 0; i < params.size(); ++i) w[151 + i] = params[i];
    return fx::words_sub(4000, w);
  };
  fx::part p;
  fx::entity header = fx::part_header();
  // Comes first on purpose: a look-up that took the first subrecord without checking its kind
  // would search for the WRONG names and fail.
  header.subs.push_back(names(20, "WRONG.ONE", "WRONG.TWO"));
  header.subs.push_back(names(21, "PLANT.DIRS", "PIPE.PARAMS"));
  p.model.push_back(header);
  const std::string folder = dir_.file("part");
  ASSERT_EQ(fx::write_part_folder(folder, fx::build_pd(p)), 0);
  rezur_part* part = nullptr;
  ASSERT_EQ(open_rezur_part(folder.c_str(), &part), 0);
  set_current_rezur_part(part);
  int length = 0, status = -1;
  // The look-up reads the header's subrecords from the current part, so the part must be open,
  // made current and have entity 1 open before it is called.
  ASSERT_EQ(open_entity_record(1, &length, &status), 0);

  write("lib/plant/dirs", "SPEC X.\nLAYER/5 PIPE.OTHER\n");
  write("lib/pipe/_bcd/params", "UNITS = MM\n");
  write("lib/pipe/other", "UNITS = MM\n");
  read_options.procedural_sols = 1;
  setenv("QV_REZUR_SEARCH_PATH", dir_.file("lib").c_str(), 1);
  EXPECT_EQ(plant_design_files_lookup(), 0) << log();
  const std::string lib = dir_.file("lib");
  EXPECT_EQ(plant_design_files.directories_file, lib + "/plant/dirs");
  EXPECT_EQ(plant_design_files.aec_hvac_dir, lib);
  EXPECT_EQ(plant_design_files.parameter_file, lib + "/pipe/_bcd/params");
  ASSERT_EQ(plant_design_files.layer_parameter_files.size(), 256u);
  // Layers not named in the directories file fall back to the general parameter file, as layer 4
  // does, while layer 5 takes the file from its own line.
  EXPECT_EQ(plant_design_files.layer_parameter_files[4], lib + "/pipe/_bcd/params");
  EXPECT_EQ(plant_design_files.layer_parameter_files[5], lib + "/pipe/other");
  EXPECT_EQ(plant_design_files.spec_files_dir, "/x/_bcd/");
  EXPECT_NE(log().find("Directories File name found in PPE name /plant/dirs\n"), std::string::npos);
  // Once the directories file is set, later parts find everything in place.
  plant_design_files.parameter_file = "kept";
  EXPECT_EQ(plant_design_files_lookup(), 0);
  EXPECT_EQ(plant_design_files.parameter_file, "kept");

  close_entity_record();
  // The global pointer is cleared before the part is freed, so nothing can reach the freed part
  // through it.
  set_current_rezur_part(nullptr);
  if (part->fd >= 0) close(part->fd);
  free_rezur_part(&part);
}

}  // namespace
