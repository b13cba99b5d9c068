// kestrow's keywords with the QV_PROGRESS front end, its mask file and its options table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "programs/kestrow/kestrow.h"
#include "support/record_test_log.h"
#include "testsupport/option_parse.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::scratch_dir;
using testsupport::write_file;

// Holds one environment variable at a given value, or unset, for the guard's lifetime, and puts
// back on destruction the state found on construction. When guards on one name overlap, a later
// one records what an earlier one left, not the value from outside.
class env_guard {
 public:
  env_guard(const char* name, const char* value) : name_(name) {
    // getenv returns a pointer into the environment itself, so the old value is copied into a
    // string before setenv or unsetenv can change what it points at.
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    // A null value means unset. An empty string would still set the variable, which getenv reports
    // as present.
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~env_guard() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  // A copy would run the destructor a second time and restore the variable while the first guard
  // still relies on it.
  env_guard(const env_guard&) = delete;
  env_guard& operator=(const env_guard&) = delete;

 private:
  std::string name_, old_;
  // Tells a variable that was unset from one that was set to an empty value, since old_ is empty
  // in both cases.
  bool had_ = false;
};

// The variables parse() clears before it applies the ones a test names. One the parser reads but
// that is not listed here would let the caller's shell change the expected results.
const char* const kProgressVariables[] = {
    "QV_PROGRESS", "QV_PROGRESS_MESSAGE_HEADER", "QV_PROGRESS_MESSAGE_FOOTER",
    "QV_PROGRESS_MESSAGE_LIST_ENTS", "QV_PROGRESS_MESSAGE_READ_ENTS",
    "QV_PROGRESS_MESSAGE_WRITE_ENTS", "QV_PROGRESS_MESSAGE_ERRORS",
    "QV_PROGRESS_MESSAGE_WARNINGS", "QV_PROGRESS_MESSAGE_INFO", "QV_PROGRESS_MESSAGE_DEBUG",
    "QV_SCREEN_PRINT", "QV_PROGRESS_OPTIONS", "QV_PROGRESS_CLASSIFY", "QV_PROGRESS_XML",
    "QV_TFONT_FILE"};

using parse_result = testsupport::option_parse;

// Parses "kestrow371 in.gco out.xmt <words>" with only the given variables of the front end
// set.
parse_result parse(const std::vector<std::string>& words,
                   const std::vector<std::pair<const char*, const char*>>& env = {},
                   bool with_files = true) {
  // env_guard can be neither copied nor moved, so the vector holds pointers to the guards. They
  // must outlive the parse, which reads the environment.
  std::vector<std::unique_ptr<env_guard>> guards;
  for (const char* v : kProgressVariables) guards.push_back(std::make_unique<env_guard>(v, nullptr));
  // Runs after the clearing loop, so a variable named by the test ends up set although the list
  // above has just unset it.
  for (const auto& [name, value] : env) guards.push_back(std::make_unique<env_guard>(name, value));
  std::vector<std::string> args = {"kestrow371"};
  // Without the two file names the words follow the program name directly, which is how a test
  // gives too few arguments.
  if (with_files) {
    args.push_back("in.gco");
    args.push_back("out.xmt");
  }
  args.insert(args.end(), words.begin(), words.end());
  // The parse finishes before the local guards are destroyed, so it sees exactly the environment
  // set up above.
  return testsupport::parse_command_line(parse_kestrow_options, args);
}

// Adds ten switches that are each 0 or 1, so the sum is the number of message classes that are on.
// By default debug alone is off, which gives 9; with debug it is 10. The xml and progress_bar
// settings are not part of the sum.
int classes_on() {
  const progress_log_rec& p = progress_log;
  return p.header + p.footer + p.listents + p.readents + p.writeents + p.errors + p.warnings +
         p.info + p.debug + p.options;
}

// The options and the run state are globals shared by the whole test binary, so they are reset on
// both sides of each test. Tests that loop over cases also call reset() themselves.
class KestrowOptions : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    reset_options();
    reset_run_state();
  }
};

TEST_F(KestrowOptions, IdentityNamesTheTranslatorAndTheRunLog) {
  // Cleared so that a value from the outer environment cannot take part in the log name, which is
  // expected to come from the folder set on the next line.
  env_guard prog("QVC_PROG_FILE", nullptr);
  env_guard temp("QVC_TEMP_DIR", "/some/folder");
  init_translator_identity();
  EXPECT_EQ(translator_identity_record.translator_name, "GCO_Parasolid");
  EXPECT_EQ(progress_log.name, "/some/folder/qvcprogressa6.log");
  reset_progress_log();
}

// Both settings are first moved to 0, away from their default of 1. A parser that restored the
// defaults before counting its arguments would leave 1 and fail here.
TEST_F(KestrowOptions, TooFewArgumentsPrintTheUsageAndSetNothing) {
  ps_bridge_options.nocheck = 0;
  progress_log.header = 0;
  parse_result r = parse({"in.gco"}, {}, false);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "  Usage - kestrow gco_file_name ParaSolids-filename\n  e.g. kestrow gco_data ps_file\n");
  EXPECT_EQ(ps_bridge_options.nocheck, 0);
  EXPECT_EQ(progress_log.header, 0);
}

// One command line with its expectations. check reads the global settings, so it has to run right
// after the parse and before the next reset. out is compared whole, so an empty string demands
// that nothing was printed.
struct keyword_case {
  const char* name;
  std::vector<std::string> words;
  std::vector<std::pair<const char*, const char*>> env;
  std::function<void()> check;
  std::string out;  // the whole of standard output
};

TEST_F(KestrowOptions, KeywordsAndTheFrontEnd) {
  const keyword_case cases[] = {
      {"NONE without a keyword is not applied", {}, {{"QV_PROGRESS", "NONE"}},
       [] { EXPECT_EQ(classes_on(), 9); }, ""},
      {"NONE with a keyword", {"verbose"}, {{"QV_PROGRESS", "NONE"}},
       [] { EXPECT_EQ(classes_on(), 0); }, ""},
      {"FULL keeps debug off", {"verbose"}, {{"QV_PROGRESS", "FULL"}},
       [] {
         // Nine classes on with debug at 0 means that each of the other nine is on; the count
         // alone could not say which one is missing.
         EXPECT_EQ(classes_on(), 9);
         EXPECT_EQ(progress_log.debug, 0);
       },
       ""},
      {"FULL with the debug variable", {"verbose"},
       {{"QV_PROGRESS", "FULL"}, {"QV_PROGRESS_MESSAGE_DEBUG", "ON"}},
       [] { EXPECT_EQ(classes_on(), 10); }, ""},
      {"SUMMARY, then a keyword wins", {"info"}, {{"QV_PROGRESS", "SUMMARY"}},
       [] {
         // The switches are 0 or 1, so a sum of 0 proves all three off, and the sum of 3 below
         // proves all three on. info is on because the keyword is applied after the SUMMARY
         // setting.
         EXPECT_EQ(progress_log.readents + progress_log.writeents + progress_log.warnings, 0);
         EXPECT_EQ(progress_log.info, 1);
         EXPECT_EQ(progress_log.header + progress_log.errors + progress_log.options, 3);
       },
       ""},
      {"noprogress then debug", {"noprogress", "debug"}, {},
       [] {
         // Words act from left to right: noprogress clears the classes, then debug turns its own
         // back on, leaving a count of 1.
         EXPECT_EQ(classes_on(), 1);
         EXPECT_EQ(progress_log.debug, 1);
       },
       ""},
      {"psver 37.1", {"psver", "37.1"}, {}, [] { EXPECT_EQ(ps_bridge_options.psversion, 370); }, ""},
      {"psver 371", {"PSVERSION", "371"}, {}, [] { EXPECT_EQ(ps_bridge_options.psversion, 371); }, ""},
      {"progress bar words", {"progress_bar_wr"}, {}, [] { EXPECT_EQ(progress_log.progress_bar, 21); }, ""},
      {"progress bar words in lower case only", {"PROGRESS_BAR_RD"}, {},
       [] { EXPECT_EQ(progress_log.progress_bar, 0); }, ""},
      {"psver 5 is refused and used up", {"psver", "5", "check"}, {},
       [] {
         // The refused 5 is still consumed as the value of psver. psversion keeps 0, and check is
         // then read as a keyword of its own, which sets nocheck to 0.
         EXPECT_EQ(ps_bridge_options.psversion, 0);
         EXPECT_EQ(ps_bridge_options.nocheck, 0);
       },
       " INVALID Parasolid version supplied - ignored"},
      {"psver before a keyword takes nothing", {"psver", "check"}, {},
       [] {
         // Here the word after psver is a keyword, so it is not taken as a value. It still acts,
         // as nocheck at 0 shows, and nothing is printed.
         EXPECT_EQ(ps_bridge_options.psversion, 0);
         EXPECT_EQ(ps_bridge_options.nocheck, 0);
       },
       ""},
      {"sew_increm 1 then check", {"sew_increm", "1", "check"}, {},
       [] {
         // A value of 1 is stored as 0, while the rows below show that 4 is stored as given and a
         // missing value becomes -1. The 1 is consumed, so check still acts.
         EXPECT_EQ(ps_bridge_options.sew_increm, 0);
         EXPECT_EQ(ps_bridge_options.nocheck, 0);
       },
       ""},
      {"sew_increm 4", {"sew_increm", "4"}, {}, [] { EXPECT_EQ(ps_bridge_options.sew_increm, 4); }, ""},
      {"sew_increm last", {"sew_increm"}, {}, [] { EXPECT_EQ(ps_bridge_options.sew_increm, -1); }, ""},
      {"confirm last", {"confirm"}, {}, [] { EXPECT_EQ(run_status.confirm_number, 1); }, ""},
      {"confirm 0 uses up the 0", {"confirm", "0", "from", "3"}, {},
       [] {
         // The 0 is stored as 1, the same number confirm gets with no value. It is also consumed;
         // otherwise it would stand in the way of from, which has to pick up the 3.
         EXPECT_EQ(run_status.confirm_number, 1);
         EXPECT_EQ(run_options.first_gco_id, 3);
       },
       ""},
      {"units inches", {"units", "inches"}, {}, [] { EXPECT_EQ(run_options.units_factor, 25.4); }, ""},
      {"a value is used up", {"mask", "debug", "progress_file", "nocheck"}, {},
       [] {
         // mask and progress_file take whatever word comes next, even one that is a keyword
         // elsewhere. So debug becomes the mask name and leaves the debug switch off, and nocheck
         // becomes the log name.
         EXPECT_EQ(progress_log.debug, 0);
         EXPECT_EQ(progress_log.name, "nocheck");
         EXPECT_EQ(run_options.mask_file_name, "debug");
       },
       ""},
      {"entity_colour short of three", {"entity_colour", "1", "2"}, {},
       [] { EXPECT_EQ(write_options.entity_colour[0], -1); },
       "ENTITY_COLOUR command line argument specified requires 3 integer args [0-255] - ignored"},
      {"missing values mark the read", {"scale", "-2", "from"}, {},
       [] {
         // The refused -2 leaves the scale at 1000.0, and from, being last, has no value. Each
         // prints a line and read_status becomes 1, yet the parse itself still returns 0, as the
         // loop below expects of every row.
         EXPECT_EQ(run_options.scale_factor, 1000.0);
         EXPECT_EQ(run_status.read_status, 1);
       },
       "Error - Scale value invalid - -2\nError - FROM option specified but no value supplied\n"},
      {"REZUR and NX rows are not kestrow's",
       {"textassy", "no_poly_sol", "no_heal_ug", "keep_all_bodies", "e2d", "soltol", "2"}, {},
       [] {
         // The words have no effect on these settings and, since the expected output is empty,
         // they are passed over without a message.
         EXPECT_EQ(read_options.assembly_kind, -1);
         EXPECT_EQ(write_options.poly_sol, 6297);
         EXPECT_EQ(write_options.heal_ug, 1);
         EXPECT_EQ(write_options.keep_all_bodies, 0);
         EXPECT_EQ(read_options.kwq, 0);
         EXPECT_EQ(brep_options.surface_facet_tol, -1.0);
       },
       ""},
      {"Parasolid words", {"nomergen", "create_wire", "ps_assy", "face_monikers", "isolate_face", "0"}, {},
       [] {
         // face_monikers works by switching surface_monikers off, and isolate_face takes the 0 as
         // its value without touching keep_bodies.
         EXPECT_EQ(ps_bridge_options.mergen, 0);
         EXPECT_EQ(ps_bridge_options.create_wire_code, 1505);
         EXPECT_EQ(ps_bridge_options.ps_assy_code, 100397);
         EXPECT_EQ(ps_bridge_options.surface_monikers, 0);
         EXPECT_EQ(ps_bridge_options.isolate_face, 0);
         EXPECT_EQ(ps_bridge_options.keep_bodies, 0);
       },
       ""},
  };
  for (const keyword_case& c : cases) {
    // Puts the row's name in each failure message, as the checks inside the lambdas would
    // otherwise not say which command line they belong to.
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, not once for each row, so the rows are separated here.
    reset();
    parse_result r = parse(c.words, c.env);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, c.out);
    c.check();
  }
}

// The two values set first differ from the defaults, so finding 1 and 0 afterwards shows that the
// parse restores the settings before it reads any word. With no mask keyword the returned mask
// name is empty.
TEST_F(KestrowOptions, ParsingResetsTheSettingsAndTheMaskName) {
  ps_bridge_options.nocheck = 0;
  run_status.write_status = 5;
  parse_result r = parse({});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.mask, "");
  EXPECT_EQ(ps_bridge_options.nocheck, 1);
  EXPECT_EQ(run_status.write_status, 0);
}

// The Parasolid settings the NX writer hands kestrow on its command line.
struct ps_words {
  // The members are filled by position in words_now(), so their order must match the list there.
  // Two neighbouring ints swapped in one place only would still compile and compare the wrong
  // settings under each name.
  int nocheck, filefail, csg_prep;
  double csg_prep_tol, csg_shift;
  int heal;
  double heal_tol;
  int pstolmodel, split_brep, brep_prep_code, create_osol_topol, sew_increm, csgfix_code,
      pssew_code;
  double pssew_tol;
  int pssimp_code, pstrim, mergen, mprops_code, create_wire_code, fsol_fix, ps_fix_small,
      ps_fix_osol, fix_degen;
  double face_edge_tol;
  int fix_pdegen, assoc_code, xml;
  // Compares member by member and exactly, doubles included, so a tolerance must come back from
  // its text on the command line as the identical number.
  bool operator==(const ps_words&) const = default;
};

// Takes a snapshot of the settings by value, so it stays valid after a reset. Two values come from
// outside the bridge record: assoc_code from the write options and xml from the progress log. A
// setting added to the command line is compared only once it is added both here and in ps_words.
ps_words words_now() {
  const ps_bridge_options_rec& p = ps_bridge_options;
  return {p.nocheck,      p.filefail,     p.csg_prep,         p.csg_prep_tol, p.csg_shift,
          p.heal,         p.heal_tol,     p.pstolmodel,       p.split_brep,   p.brep_prep_code,
          p.create_osol_topol, p.sew_increm, p.csgfix_code,   p.pssew_code,   p.pssew_tol,
          p.pssimp_code,  p.pstrim,       p.mergen,           p.mprops_code,  p.create_wire_code,
          p.fsol_fix,     p.ps_fix_small, p.ps_fix_osol,      p.fix_degen,    p.face_edge_tol,
          p.fix_pdegen,   write_options.assoc_code, progress_log.xml};
}

// A round trip: put settings in place, have kestrow_arguments turn them into words, clear
// everything, parse the words, and compare the two snapshots. Each set of settings is sent with
// and without an entity number.
TEST_F(KestrowOptions, EveryCommandLineOfTheNxWriterParsesCleanly) {
  // The first entry leaves the defaults alone, the second changes nearly all the compared
  // settings, and the third mixes changed ones with related ones left at their defaults.
  const std::function<void()> settings[] = {
      [] {},
      [] {
        ps_bridge_options_rec& p = ps_bridge_options;
        p.nocheck = 0;
        p.filefail = 1;
        p.csg_prep = 1;
        p.csg_prep_tol = 0.5;
        p.csg_shift = 0.125;
        p.heal = 1;
        p.heal_tol = 0.01;
        p.pstolmodel = 0;
        p.split_brep = 1;
        p.brep_prep_code = 0;
        p.create_osol_topol = 1;
        p.sew_increm = 0;
        p.csgfix_code = 2496;
        p.pssew_code = 0;
        p.pssimp_code = 140598;
        p.pstrim = 1;
        p.mergen = 0;
        p.mprops_code = 11295;
        p.create_wire_code = 1505;
        p.fsol_fix = 0;
        p.ps_fix_small = 1;
        p.ps_fix_osol = 1;
        p.fix_degen = 0;
        p.face_edge_tol = -1;
        p.fix_pdegen = 1;
        write_options.assoc_code = 0;
        progress_log.xml = 1;
      },
      [] {
        ps_bridge_options_rec& p = ps_bridge_options;
        p.csg_prep = 1;  // without a tolerance
        p.heal = 1;
        p.pstolmodel = 7;
        p.sew_increm = 5;
        p.pssew_tol = 0.002;
        p.face_edge_tol = 1e-5;
      },
  };
  // The bound is written out, so it has to grow with the settings array or a new entry would not
  // run.
  for (int k = 0; k < 3; ++k) {
    // -1 stands for no entity range; 12 asks for a single entity and is expected back as both the
    // first and the last id.
    for (int from_to : {-1, 12}) {
      // The number encodes both loops: 21 is the third set of settings with an entity number, 20
      // the same set without one.
      SCOPED_TRACE(k * 10 + (from_to >= 0));
      reset();
      settings[k]();
      // Taken before the arguments are built and before the reset below, while the globals still
      // hold the writer's settings.
      const ps_words want = words_now();
      // The settings are not passed in, so they reach this call through the globals. It therefore
      // has to come before the second reset.
      const std::vector<std::string> args =
          kestrow_arguments("kestrow371", "in.gco", "base", "child.log", from_to);
      // Clears the settings again so that a match afterwards can come only from the words and not
      // from values left standing.
      reset();
      // Drops the program name and the two file names, since parse() puts its own in front.
      std::vector<std::string> words(args.begin() + 3, args.end());
      parse_result r = parse(words);
      // A word or value the parser refused would show up as a printed line here, or as a read
      // status other than 0 below.
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(run_status.read_status, 0);
      EXPECT_TRUE(words_now() == want);
      EXPECT_EQ(progress_log.name, "child.log");
      // psversion is not part of ps_words, and none of the settings above assign it. The other
      // tests leave it at 0 under the same program name, so 371 has to come from the words.
      EXPECT_EQ(ps_bridge_options.psversion, 371);
      EXPECT_EQ(run_options.first_gco_id, from_to);
      EXPECT_EQ(run_options.last_gco_id, from_to);
    }
  }
}

// ---- mask file ----

class KestrowMask : public KestrowOptions {
 protected:
  scratch_dir dir;
  // Writes the text to one fixed name in the test's folder, replacing the previous mask file, and
  // returns the reader's own result. The outcome is left in entity_mask and layer_mask.
  int read_text(const std::string& text) {
    const std::string path = dir.file("m.msk");
    write_file(path, text);
    return read_kestrow_mask_file(path);
  }
};

// Counts entity classes that are on, both ends included, relying on entries of 0 or 1. The range 0
// to 32 covers 33 classes; the entry MASK_FILE_GIVEN lies outside it.
int entities_on(int from, int to) {
  int n = 0;
  for (int i = from; i <= to; ++i) n += entity_mask[i];
  return n;
}

// Covers the whole layer array, so a result of kMaskLayers means that no layer is off.
int layers_on() {
  int n = 0;
  for (int l : layer_mask) n += l;
  return n;
}

// The cases are not reset in between. Each read has to start from everything on, or the classes
// and layers an earlier case turned off would spoil the counts of the next one.
TEST_F(KestrowMask, Lines) {
  struct mask_case {
    const char* name;
    std::string text;
    std::function<void()> check;
  } cases[] = {
      {"surfaces off", "OFF SURFACES\n",
       [] {
         // One class off leaves 32 of the 33, and the layers are not touched by an entity line.
         EXPECT_EQ(entity_mask[MASK_SURFACE], 0);
         EXPECT_EQ(entities_on(0, 32), 32);
         EXPECT_EQ(layers_on(), kMaskLayers);
       }},
      {"layer ranges", "on all lay\nOFF LAYER 3-5\n",
       [] {
         // Both ends of 3-5 belong to the range: 3, 4 and 5 go off, while 2 and 6 on either side
         // stay on, so the total drops by three.
         EXPECT_EQ(layer_mask[2] + layer_mask[6], 2);
         EXPECT_EQ(layer_mask[3] + layer_mask[4] + layer_mask[5], 0);
         EXPECT_EQ(layers_on(), kMaskLayers - 3);
       }},
      {"two blanks make an empty second word", "OFF ALL\nON  ALL\n",
       [] {
         // The second word of the second line is empty, so that line changes nothing and the
         // effect of OFF ALL remains for classes and layers alike.
         EXPECT_EQ(entities_on(0, 32), 0);
         EXPECT_EQ(layers_on(), 0);
       }},
      {"ALL ENT and an unknown third word", "OFF ALL\nON ALL ENTITIES\nON ALL DRAFTS\n",
       [] {
         // The ENTITIES line brings back the 33 classes but no layer. With layers still at 0, the
         // line with the unknown word cannot have been taken for a plain ON ALL.
         EXPECT_EQ(entities_on(0, 32), 33);
         EXPECT_EQ(layers_on(), 0);
       }},
      {"solids leave the B-rep class alone", "off solids\nOFF points\nOFF LINES\n",
       [] {
         // Three named classes go off, so 30 of 33 remain. The B-rep class is separate from the
         // solid class and keeps its 1.
         EXPECT_EQ(entity_mask[MASK_SOLID] + entity_mask[MASK_POINT] + entity_mask[MASK_LINE], 0);
         EXPECT_EQ(entity_mask[MASK_BREP], 1);
         EXPECT_EQ(entities_on(0, 32), 30);
       }},
      {"only the eight classes by name", "OFF AXIS\nOFF BREP\nOF SURFACES\nOFF\nXX OFF FACES\n",
       [] { EXPECT_EQ(entities_on(0, 32), 33); }},
      {"a one-letter word before a blank is passed over", "X OFF FACES\nON X\n",
       [] {
         // The first line acts as OFF FACES once the X is passed over. ON X names no class and
         // does nothing, so only the face class is off.
         EXPECT_EQ(entity_mask[MASK_FACE], 0);
         EXPECT_EQ(entities_on(0, 32), 32);
       }},
      {"a long line is read in pieces of 79", "ON " + std::string(76, 'x') + "OFF FACES\n",
       [] {
         // ON, a blank and 76 letters fill exactly 79 characters. The next piece then begins at
         // OFF FACES and is obeyed as if it were a line of its own.
         EXPECT_EQ(entity_mask[MASK_FACE], 0);
         EXPECT_EQ(entities_on(0, 32), 32);
       }},
      {"later lines override", "OFF CURVES\nON CURVES\nOFF ARCS\n",
       [] {
         // Lines are applied in file order, so the last one to name a class decides: curves end
         // on, arcs end off.
         EXPECT_EQ(entity_mask[MASK_CURVE], 1);
         EXPECT_EQ(entity_mask[MASK_ARC], 0);
       }},
  };
  for (const mask_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The result is 0 even for texts with lines that mean nothing to the reader; it reports on the
    // file, not on its words.
    EXPECT_EQ(read_text(c.text), 0);
    EXPECT_EQ(entity_mask[MASK_FILE_GIVEN], 1);
    c.check();
  }
}

TEST_F(KestrowMask, NoNameAndAnUnopenableFileLeaveEverythingOn) {
  // Turns everything off first, so that the full counts below can only be the work of the next
  // call.
  read_text("OFF ALL\n");
  EXPECT_EQ(read_kestrow_mask_file(""), 0);
  EXPECT_EQ(entity_mask[MASK_FILE_GIVEN], 0);
  EXPECT_EQ(entities_on(0, 32) + layers_on(), 33 + kMaskLayers);

  read_text("OFF ALL\n");
  ::testing::internal::CaptureStdout();
  // An unopenable file still counts as given: the flag is 1 and the result -1, whereas an empty
  // name leaves the flag 0 and returns 0. In both cases the masks end with everything on.
  EXPECT_EQ(read_kestrow_mask_file(dir.file("none.msk")), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "    Mask file defined - cannot be opened => " + dir.file("none.msk") + "\n");
  EXPECT_EQ(entity_mask[MASK_FILE_GIVEN], 1);
  EXPECT_EQ(entities_on(0, 32) + layers_on(), 33 + kMaskLayers);
}

// ---- options table ----

std::string table_of(const std::string& mask = "") {
  // The recorder must exist before the table is printed, because the table goes to the run log and
  // is not returned.
  record_test_log log;
  print_kestrow_options(mask);
  return log.text();
}

// Compares the entire table, so the order of rows, the column widths and the blank lines all
// count. The rows for mask, units, check, sew_increm and psver are absent here and appear only
// when their keywords were given.
TEST_F(KestrowOptions, DefaultTable) {
  const std::string rule = "+---------------+--------------------+----------------------------------+\n";
  const std::string want =
      "\n  System Information   : " + run_system_name() + "\n\n" +
      "+-----------------------------------------------------------------------+\n"
      "|     Print of Selected and Default Options                             |\n"
      "+-----------------------------------------------------------------------+\n"
      "| Option        | Value              | Description                      |\n" +
      rule +
      "| concat_assy   | OFF                | Assy toplevel name NOT prefixed  |\n"
      "| delete_parts  | OFF                | Use pre-existing assembly parts  |\n"
      "| Polys to tris | ON                 | Convert polygons to tristrips    |\n"
      "| create_       | OFF                | Dont create material entities -  |\n"
      "| materials     |                    | store colours on solids          |\n"
      "| remove_axis_  | OFF                | Create file listing attributes   |\n"
      "| system_groups |                    |                                  |\n"
      "| no_match      | OFF                | Match curves and edges           |\n"
      "| nocheck       | ON                 | Suppress Parasolid Checking      |\n"
      "| fix small feat| OFF (default)      | Don't fix small features in solid|\n"
      "| fix opensolid | OFF (default)      | Don't fix opensolids             |\n"
      "| pstolmodel    | 3                  | Tolerant Modelling factor        |\n"
      "| no_brep_prep  | ON                 | Do not prepare brep solids       |\n"
      "| pssew         | -1                 | Tolerance for Sewing failed brep |\n"
      "| PS fixup      | ON (default)       | Fix data for PS write            |\n"
      "| fix degen     | ON (default)       | Fix degenerate faces/edges       |\n"
      "| face_edge_tol |  0.0000060 Metres  | Face/edge creation tolerance val |\n"
      "| fix pdegen    | OFF (default)      | Dont fix partially degen surfaces|\n"
      "|validate_solid | OFF (default)      | Dont Run validate solid          |\n"
      "| keep bodies   | OFF                | Remove any extra sewn bodies     |\n"
      "| repair bodies | ON                 | Attempt PS repair on bodies      |\n"
      "| Surf Monikers | ON                 | Use surface ids for face monikers|\n" +
      rule + "\n";
  EXPECT_EQ(table_of(), want);
}

TEST_F(KestrowOptions, TableRowsFollowTheKeywords) {
  // Mixes kestrow's own keywords with read_rev, textassy and no_poly_sol, so the absence checks at
  // the end run against a command line that did mention them.
  parse({"psver", "371", "mask", "m.msk", "check", "units", "inches", "textassy", "read_rev",
         "no_poly_sol", "sew_increm", "6"});
  // Kept in a string because the parse further down changes the settings, while the absence checks
  // still refer to this first table.
  const std::string t = table_of("m.msk");
  // Each row is searched for on its own, with its closing newline, so widths are checked but the
  // order is not. The version is shown divided by ten: 371 gives 37.1.
  for (const char* row : {
           "| mask          | m.msk                                                 |\n",
           "| units         | 25.4               | Units Factor (1.0 = mm.)         |\n",
           "| check         | ON                 | Parasolid Checking ON            |\n",
           "| sew_increm    | 6                  | Incremental sewing specified     |\n",
           "| psver         | 37.1               | Parasolid transmit file version  |\n"})
    EXPECT_NE(t.find(row), std::string::npos) << row << t;
  // 37.1 is taken as 37: the row shows 37.0.
  parse({"psver", "37.1"});
  EXPECT_NE(table_of().find("| psver         | 37.0               | Parasolid transmit file version  |\n"),
            std::string::npos);
  // Neither the REZUR reader's nor the NX writer's rows.
  for (const char* absent : {"read_rev", "textassy", "poly_sol", "Heal NX", "Solid Summary"})
    EXPECT_EQ(t.find(absent), std::string::npos) << absent;
}

TEST_F(KestrowOptions, XmlTableIsOneElementOfRows) {
  // Declared outside the block so that the text survives the recorder, which has to be gone before
  // the second one is made below.
  std::string doc;
  {
    record_test_log log;
    progress_log.xml = 1;
    print_kestrow_options("");
    doc = log.text();
  }
  std::vector<std::string> elements;
  std::vector<std::map<std::string, std::string>> attrs;
  // The added r element gives the text a single root for the parser. It becomes element 0, which
  // is why the table is looked for at index 1.
  ASSERT_EQ(testsupport::parse_xml("<r>" + doc + "</r>", &elements, nullptr, &attrs), "") << doc;
  ASSERT_GE(elements.size(), 3u);
  EXPECT_EQ(elements[1], "qv_options");
  EXPECT_EQ(attrs[1]["Description"], "Print of Selected and Default Options");
  int rows = 0;
  for (const std::string& e : elements) rows += e == "qv_opt";
  // One qv_opt for each printed line of the default text table, not for each option: 20 options,
  // two of which (create_materials and remove_axis_system_groups) need a second line.
  EXPECT_EQ(rows, 22);

  record_test_log log;
  progress_log.xml = 1;
  // With the options class off the XML form writes nothing at all, not even the system
  // information.
  progress_log.options = 0;
  print_kestrow_options("");
  EXPECT_EQ(log.text(), "");
}

}  // namespace
