// Feature parent strings into reference kinds: the prefix table, its order, the word search
// and the switches that govern them.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "testsupport/run_log_capture.h"

namespace {

// Checks classify_parent_string, which turns a feature's parent text into an integer kind, with 0
// for a text it does not recognise. The tests follow its order of attempts: a case-sensitive
// prefix table, then a user file named by QVL_PARENT_TYPE_FILE, then a word search that ignores
// case and that QVL_NO_EXTRA_LOGIC turns off. The switches are environment variables shared by the
// whole process, so the fixture clears them before and after a test. Warnings and trace lines go
// to the log capture, where some tests compare them word for word.
class ParentStrings : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVars) unsetenv(v);
    // The warning for an unrecognised text is written only while this is set, and one test turns
    // it off, so it is set afresh for each test.
    progress_log.debug = 1;
  }
  void TearDown() override {
    for (const char* v : kVars) unsetenv(v);
  }
  // A switch that a test sets has to be listed here, or its value would carry over into later
  // tests.
  static constexpr const char* kVars[] = {"QVL_DEBUG", "QVL_NO_EXTRA_LOGIC",
                                          "QVL_PARENT_TYPE_FILE"};
  testsupport::run_log_capture log;
};

struct kind_case {
  const char* text;
  int kind;
};

// Every pattern of the prefix table, in its order, with the kind it gives.
const kind_case kPrefixRows[] = {
    {"Tool Body", 1},
    {"Target Body", 2},         {" target sheet body", 2},     {" target", 2},
    {"Target", 2},
    {" tools", 1},              {"Body f", 1},                 {" sheet_Body  f", 1},
    {" tool sheet body", 1},    {"Tool", 1},
    {"blend_def edge", 3},      {" edge  f", 3},               {"blend_def cliff_edge", 3},
    {" Seed Edge", 3},
    {" Reference", 4},          {" edge_refs", 4},
    {"Planar Placement ", 10},
    {"Placement ", 12},
    {"Horizontal Ref", 5},
    {"RPO Target ", 8},         {"Positioning Target ", 8},
    {"profile entire_ref ", 6}, {" Curve  from ", 6},          {" Section  for", 6},
    {"Extrude Section", 6},     {" Collected Edge", 6},        {"profile String Object ", 6},
    {"guide String Object ", 11}, {"trajectory String Object ", 11},
    {" Face  from TRIM", 7},    {" Trim Face  f", 7},          {" trim_Face  f", 7},
    {"Face_ref", 14},           {" face_refs  f", 14},         {" Face  f", 14},
    {"wall1 Face  f", 14},      {"wall2 Face  f", 14},         {" Face  from TAPER", 14},
    {" Face  from SUBDIV", 14},
    {" curve  from SUBDIV", 20},
    {" Edge  from", 18},        {"edge_def edge  from", 18},   {"Bend Edge", 18},
    {" smart_point", 15},
    {"Select faces for", 22},
    {"Mirror Plane f", 17},
    {"Rotation Axis f ", 13},
    {" eids  f", 9},
    {" retained_entity  f", 19},
    {" pierced_face  f", 16},
    {"Attachment Face f ", 21},
};

// With and without the word search, so only the prefix can have answered.
TEST_F(ParentStrings, EveryPrefixWithATailGivesItsKind) {
  // Guards the table itself: the loop below would pass just as well with rows missing.
  EXPECT_EQ(std::size(kPrefixRows), 51u);
  // The pass with the word search on must come first, because nothing unsets the variable inside
  // the loop. The cast gives both list elements one type, without which the list would not
  // compile.
  for (const char* no_extra : {static_cast<const char*>(nullptr), "1"}) {
    if (no_extra) setenv("QVL_NO_EXTRA_LOGIC", no_extra, 1);
    for (const kind_case& c : kPrefixRows) {
      // The third tail is full of words that the search knows, so a right kind with it shows that
      // the prefix decided.
      for (const char* tail : {"", "3", "face  target tool edge", " xyz "}) {
        const std::string text = std::string(c.text) + tail;
        EXPECT_EQ(classify_parent_string(text.c_str()), c.kind)
            << "'" << text << "' word search " << (no_extra ? "off" : "on");
      }
    }
  }
  EXPECT_FALSE(log.has("unable to recognise"));
}

// The earlier row wins where two patterns fit: " Face  from TRIM sheet" begins with the patterns
// of kinds 7 and 14 and gives 7. Patterns count only at the start of the text, so "Target Tool
// Body" is 2 although "Tool Body" occurs further on.
TEST_F(ParentStrings, OverlappingTextsGoByTheTableOrder) {
  const kind_case cases[] = {
      {"Planar Placement Face", 10},
      {"Placement Planar Placement ", 12},
      {" Face  from SUBDIV", 14},
      {" curve  from SUBDIV", 20},
      {" Face  from TRIM sheet", 7},   // also begins " Face  f"
      {" Face  from TAPER", 14},
      {"Tool Body Target", 1},         // the word search would say target
      {"Tool target", 1},
      {"Target Tool Body", 2},
      {" target tools", 2},
      {" tools target", 1},
      {"PlacementFace", 14},           // "Placement " needs its blank: a face by the words
  };
  for (const kind_case& c : cases) EXPECT_EQ(classify_parent_string(c.text), c.kind) << c.text;
}

// Case and every blank count; a near miss falls to the word search (off here).
TEST_F(ParentStrings, PrefixesMatchExactly) {
  // With the search on, "tool body" would still get 1 from its words and hide the failed prefix.
  setenv("QVL_NO_EXTRA_LOGIC", "1", 1);
  for (const char* text : {"tool body", "TARGET", " Face f", " face  f", "  Face  f", "Face_Ref",
                           "Planar Placement", "Placement", "Rotation Axis f", " eids f",
                           "Select Faces for", " Retained_entity  f", "Attachment Face f"})
    EXPECT_EQ(classify_parent_string(text), 0) << "'" << text << "'";
}

// None of these begins with a table pattern, so the words decide. Target goes before tool, tool
// before edge, and edge before face. An edge is 3 with blend, else 4 with chamfer, else 18; a face
// is 7 with trim, else 16 with pierce, else 21 with attach, else 14.
TEST_F(ParentStrings, WordSearchOrder) {
  const kind_case cases[] = {
      {"Cut by TRIM sheet FACE", 7},
      {"Blend EDGE", 3},
      {"edge of CHAMFER", 4},
      {"EDGE", 18},
      {"PIERCE the face", 16},
      {"face to Attach", 21},
      {"a Face", 14},
      {"tool and target", 2},
      {"the ToOl", 1},
      {"TARGETS", 2},
      {"face edge", 18},
      {"chamfer blend edge", 3},
      {"attach pierce trim face", 7},
      {"attach pierce face", 16},
      {"tool face edge", 1},
      {"", 0},
      {"plain words", 0},
  };
  for (const kind_case& c : cases) EXPECT_EQ(classify_parent_string(c.text), c.kind) << c.text;
  EXPECT_EQ(classify_parent_string(nullptr), 0);

  // A writable array, so a search that changed case in place would be caught by the comparison
  // after the call.
  char text[] = "A Long TRIM Face";
  EXPECT_EQ(classify_parent_string(text), 7);
  EXPECT_STREQ(text, "A Long TRIM Face");

  // The words sit behind 5000 other characters, so cutting the text to a short buffer would lose
  // them and give 0.
  const std::string long_text = std::string(5000, 'x') + "Pierced FACE" + std::string(5000, 'y');
  EXPECT_EQ(classify_parent_string(long_text.c_str()), 16);
}

TEST_F(ParentStrings, NoExtraLogicLeavesTheUnrecognisedLine) {
  setenv("QVL_NO_EXTRA_LOGIC", "", 1);  // any value, even none
  EXPECT_EQ(classify_parent_string("Cut by TRIM sheet FACE"), 0);
  EXPECT_EQ(classify_parent_string(""), 0);
  EXPECT_EQ(log.str(),
            "<FEAT> - Warning - unable to recognise parent string 'Cut by TRIM sheet FACE' - "
            "contact Corvane\n"
            "<FEAT> - Warning - unable to recognise parent string '' - contact Corvane\n");

  const std::string before = log.str();
  // Only the line depends on debug, not the result. The capture keeps its earlier lines, hence the
  // comparison with a copy.
  progress_log.debug = 0;
  EXPECT_EQ(classify_parent_string("Cut by TRIM sheet FACE"), 0);
  EXPECT_EQ(log.str(), before);
}

TEST_F(ParentStrings, TraceLinesOnlyWithQvlDebug) {
  EXPECT_EQ(classify_parent_string(" Face  f 1"), 14);
  EXPECT_EQ(classify_parent_string("trim face"), 7);
  // The percent sign has to come out as plain text, so the parent string must reach the log as an
  // argument and not as part of the format.
  EXPECT_EQ(classify_parent_string("100% new"), 0);
  EXPECT_EQ(log.str(),
            "<FEAT> - Warning - unable to recognise parent string '100% new' - contact Corvane\n");

  // A second capture starts empty, so the comparison below does not include the warning logged
  // above. Debug is set after it is built, in the same order as for the fixture's own capture.
  testsupport::run_log_capture traced;
  progress_log.debug = 1;
  setenv("QVL_DEBUG", "1", 1);
  EXPECT_EQ(classify_parent_string(" Face  f 1"), 14);
  EXPECT_EQ(classify_parent_string("trim face"), 7);
  EXPECT_EQ(classify_parent_string("100% new"), 0);
  // A prefix hit leaves one trace line. A text that the table misses adds two more even when the
  // words then answer, as "trim face" does; the last warning comes only when they fail as well.
  EXPECT_EQ(traced.str(),
            "<FEAT> - parent string = ' Face  f 1'\n"
            "<FEAT> - parent string = 'trim face'\n"
            "<FEAT> - Warning - initially unrecognised parent string 'trim face'\n"
            "<FEAT> - Warning - attempting additional matching logic\n"
            "<FEAT> - parent string = '100% new'\n"
            "<FEAT> - Warning - initially unrecognised parent string '100% new'\n"
            "<FEAT> - Warning - attempting additional matching logic\n"
            "<FEAT> - Warning - unable to recognise parent string '100% new' - contact Corvane\n");
}

// The user file is asked only after the table; a file it cannot use lets the word search
// answer.
TEST_F(ParentStrings, UserFileStepFallsThroughToTheWordSearch) {
  setenv("QVL_PARENT_TYPE_FILE", "/nonexistent/parent_types.txt", 1);
  EXPECT_EQ(classify_parent_string("TRIM face"), 7);
  EXPECT_EQ(classify_parent_string("Tool Body"), 1);
  EXPECT_EQ(classify_parent_string("nothing known"), 0);
}

// A line of the user file answers before the word search, never before the table.
TEST_F(ParentStrings, UserFileAnswersBeforeTheWordSearch) {
  const std::string file = testing::TempDir() + "parent_strings_types.txt";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the classifier opens it.
  std::ofstream(file) << "TARGET_BODY 'odd trim'\nTOOL_BODY 'Body'\n";
  setenv("QVL_PARENT_TYPE_FILE", file.c_str(), 1);
  // The quoted text may stand anywhere in the string: 'odd trim' gives 2 where the words alone
  // would give 7. "Target Body" contains 'Body' from the second line, yet stays 2 by the table
  // instead of becoming 1.
  EXPECT_EQ(classify_parent_string("an odd trim face"), 2);
  EXPECT_EQ(classify_parent_string("trim face"), 7);
  EXPECT_EQ(classify_parent_string("Target Body"), 2);
  std::remove(file.c_str());
}

}  // namespace
