// Feature classes by NX type and name, sequence numbers from feature names, and the user
// parent-type file.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/feature_classes.h"
#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "dbio/src/UG/RD_UG/features/parent_type_file.h"
#include "testsupport/run_log_capture.h"

namespace {

// Checks three lookups: a feature's class from its NX type and name, its sequence number from its
// name, and a parent's kind code from a text file. The code under test reads its switches from the
// environment when called, so the fixture clears them around each test and a test sets them
// halfway through. Messages gather in the captured log for the length of a test. ParentTypeFile
// adds a temporary file that each test writes before it asks for codes.
struct FeatureClasses : testing::Test {
  void SetUp() override {
    unsetenv("QVL_DEBUG");
    unsetenv("QVL_OFF_EXTRACT_BODY");
    // progress_log is global; both switches are set so that each test starts from the same state,
    // whatever ran before it.
    progress_log.debug = 1;
    progress_log.errors = 1;
  }
  void TearDown() override {
    unsetenv("QVL_DEBUG");
    unsetenv("QVL_OFF_EXTRACT_BODY");
  }
  testsupport::run_log_capture log;
};

struct class_case {
  const char* type;
  // Decides the class for some types: SWP104 is a primitive or unsupported depending on it.
  const char* name;
  int code;
};

// Feature tag 0: none of these asks NX anything (only a first instance does).
const class_case kClasses[] = {
    {"CYLINDER", "CYLINDER(1)", FEAT_PRIM},
    {"SWP104", "REVOLVED(4)", FEAT_PRIM},
    {"SWP104", "SWEEP_ALONG_GUIDE(7)", FEAT_PRIM},
    {"SWP104", "CABLE(2)", FEAT_PRIM},
    {"SWP104", "EXTRUDED(3)", FEAT_PRIM},
    {"SWP104", "REVOLVE(3)", FEAT_UNSUPPORTED},  // eight characters compared
    {"SWP104", "EXTRUDE(3)", FEAT_UNSUPPORTED},
    {"SWP104", "SWEE", FEAT_UNSUPPORTED},
    {"SWP104", "", FEAT_UNSUPPORTED},
    {"EXTRUDE", "EXTRUDE(5)", FEAT_PRIM},
    {"THRU_CURVE_MESH", "THRU_CURVE_MESH(2)", FEAT_PRIM},
    {"BLOCK", "BLOCK(0)", FEAT_PRIM},
    {"META", "UNITE(6)", FEAT_BOOL},
    {"PATCH", "PATCH(6)", FEAT_BOOL},
    {"SIMPLE HOLE", "SIMPLE HOLE(3)", FEAT_OPER},
    {"simple hole", "SIMPLE HOLE(3)", FEAT_UNSUPPORTED},
    {"SIMPLE_HOLE", "SIMPLE HOLE(3)", FEAT_UNSUPPORTED},
    {"CHAMFER", "CHAMFER(9)", FEAT_OPER},
    {"LINEAR_ISET", "LINEAR_ISET(9)", FEAT_OPER},
    {"INSTANCE", "INSTANCE[1](4)/CYLINDER(1)", FEAT_OPER},  // a later instance
    {"SUBDIVIDE_FACE", "SUBDIVIDE_FACE(2)", FEAT_NOPROCESS},
    {"TRIM_BODY", "TRIM_BODY(2)", FEAT_UNSUPPORTED},
    {"CYLINDER ", "CYLINDER(1)", FEAT_UNSUPPORTED},
    {"", "", FEAT_UNSUPPORTED},
};

// Types must match exactly, in case, spaces and length: "CYLINDER " with a trailing space is
// unsupported. For SWP104 the start of the name counts: "REVOLVED(4)" begins with the eight
// characters REVOLVED, while "REVOLVE(3)" begins with "REVOLVE(" and fails.
TEST_F(FeatureClasses, TypesAndNamesGiveTheirClass) {
  for (const class_case& c : kClasses)
    EXPECT_EQ(classify_feature_type(0, c.type, c.name), c.code) << "'" << c.type << "' '" << c.name << "'";
  EXPECT_EQ(classify_feature_type(0, nullptr, nullptr), FEAT_UNSUPPORTED);
}

TEST_F(FeatureClasses, ExtractBodyIsAPrimitiveUnlessSwitchedOff) {
  EXPECT_EQ(classify_feature_type(0, "EXTRACT_BODY", "EXTRACT_BODY(3)"), FEAT_PRIM);
  setenv("QVL_OFF_EXTRACT_BODY", "", 1);  // any value, even empty
  EXPECT_EQ(classify_feature_type(0, "EXTRACT_BODY", "EXTRACT_BODY(3)"), FEAT_UNSUPPORTED);
  // The switch takes out EXTRACT_BODY alone; LINKED_BODY stays a primitive while it is set.
  EXPECT_EQ(classify_feature_type(0, "LINKED_BODY", "LINKED_BODY(4)"), FEAT_PRIM);
}

TEST_F(FeatureClasses, DebugTellsTheClassAndWarnsOfAnUnsupportedType) {
  EXPECT_EQ(classify_feature_type(0, "TRIM_BODY", "TRIM_BODY(2)"), FEAT_UNSUPPORTED);
  // Must come before setenv, as the log keeps what is written to it.
  EXPECT_EQ(log.str(), "");  // quiet without QVL_DEBUG
  setenv("QVL_DEBUG", "1", 1);
  EXPECT_EQ(classify_feature_type(0, "TRIM_BODY", "TRIM_BODY(2)"), FEAT_UNSUPPORTED);
  EXPECT_TRUE(log.has("feat_type = 'TRIM_BODY', feat_name = 'TRIM_BODY(2)'")) << log.str();
  EXPECT_TRUE(log.has(" - feat_type id returned  = -1")) << log.str();
  EXPECT_TRUE(log.has("Warning - feat_type = 'TRIM_BODY' unsupported")) << log.str();
  EXPECT_EQ(classify_feature_type(0, "BLOCK", "BLOCK(1)"), FEAT_PRIM);
  // The TRIM_BODY warning is still in the log, so the check has to name BLOCK.
  EXPECT_FALSE(log.has("'BLOCK' unsupported"));
}

// Every failure gives -1, because 0 is a real number, as in "BLOCK(0)". In "INSTANCE[0](5)/SIMPLE
// HOLE(3)" the last parentheses win and give 3.
TEST_F(FeatureClasses, SequenceNumberIsTheLastParenthesisedNumber) {
  const struct {
    const char* name;
    int seq;
  } cases[] = {
      {"CYLINDER(12)", 12},
      {"BLOCK(0)", 0},
      {"INSTANCE[0](5)/SIMPLE HOLE(3)", 3},
      {"A(1)(23)", 23},
      {"BLOCK", -1},
      {"BLOCK()", -1},
      {"BLOCK(", -1},
      {"BLOCK(x2)", -1},
      {"BLOCK(-2)", -1},
      {"BLOCK(99999999999999)", -1},  // no overflow into a plausible number
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(get_feature_seq_no(c.name), c.seq) << c.name;
  EXPECT_EQ(get_feature_seq_no(nullptr), -1);
  setenv("QVL_DEBUG", "1", 1);
  EXPECT_EQ(get_feature_seq_no("BLOCK"), -1);
  EXPECT_TRUE(log.has("Error - determining sequence number for feature 'BLOCK'")) << log.str();
}

struct ParentTypeFile : FeatureClasses {
  // The process id keeps test processes running at the same time from writing each other's file.
  std::string path = testing::TempDir() + "parent_types_" + std::to_string(::getpid()) + ".txt";
  // Binary mode keeps "\r\n" as written. The temporary stream closes at the end of the statement,
  // so the text is on disk before a reader opens the file.
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  void TearDown() override {
    std::remove(path.c_str());
    FeatureClasses::TearDown();
  }
};

// The quoted text must occur inside the parent text, not the other way round: "an odd target here"
// contains "odd target" and gives 2, "odd targe" gives 0. A line without quotes is reported and
// passed over, and an unknown kind name such as MYSTERY gives 0 even when its text matches.
TEST_F(ParentTypeFile, FirstLineWhoseTextOccursGivesItsKind) {
  write("TARGET_BODY 'odd target'\n"
        "TOOL_BODY 'odd target'\n"  // never read for the same text
        "no quote on this line\n"
        "ROTATION_AXIS 'spin axis'\r\n"
        "MYSTERY 'strange'\n"
        "EDGE_REF '\n"  // an empty text matches nothing
        "ATTACHMENT_FACE 'last line'");
  const struct {
    const char* parent;
    int code;
  } cases[] = {
      {"an odd target here", 2}, {"odd target", 2}, {"the spin axis", 13}, {"spin axis\r", 13},
      {"strange thing", 0},      {"ends on last line", 21}, {"odd targe", 0},  {"nothing", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(get_parent_type_code(c.parent, path.c_str()), c.code) << c.parent;
  EXPECT_TRUE(log.has("Error - delimit the parent type string with single quotes")) << log.str();
}

TEST_F(ParentTypeFile, EveryKindNameHasItsCode) {
  const char* names[] = {"TOOL_BODY",     "TARGET_BODY", "BLEND_DEF_EDGE", "CHAMFER_DEF_EDGE", "BOSS_PARMS",
                         "EXTRUDED_REF",  "TRIM_FACE",   "RPO_TARGET",     "EID_REFS",         "PLANAR_FACE",
                         "SWEEP_GUIDE",   "PLACEMENT_FACE", "ROTATION_AXIS", "FACE_REF",       "SMART_POINT",
                         "PIERCED_FACE",  "MIRROR_PLANE", "EDGE_REF",      "RETAINED",         "SUBDIV_CURVE",
                         "ATTACHMENT_FACE"};
  std::string text;
  // The code is the place in the list counted from 1. The closing 'x' keeps the texts apart: "p1"
  // would occur in "p10x", "p1x" does not.
  for (int i = 0; i < 21; ++i) text += std::string(names[i]) + " 'p" + std::to_string(i + 1) + "x'\n";
  write(text);
  for (int i = 0; i < 21; ++i)
    EXPECT_EQ(get_parent_type_code(("p" + std::to_string(i + 1) + "x").c_str(), path.c_str()), i + 1) << names[i];
}

TEST_F(ParentTypeFile, LongLinesAreReadWholeAndAMissingFileGivesNone) {
  const std::string long_text(1000, 'q');
  write("FACE_REF '" + long_text + "'\n");
  EXPECT_EQ(get_parent_type_code(("a" + long_text).c_str(), path.c_str()), 14);
  // These 300 characters do not contain the 1000 of the file; they would match if the reader had
  // cut the line short.
  EXPECT_EQ(get_parent_type_code(long_text.substr(0, 300).c_str(), path.c_str()), 0);
  // A missing file gives the same 0 as no match, so only the log tells them apart.
  EXPECT_EQ(get_parent_type_code("x", "/nonexistent/parent_types.txt"), 0);
  EXPECT_TRUE(log.has("Error - Unable to open file '/nonexistent/parent_types.txt'")) << log.str();
}

}  // namespace
