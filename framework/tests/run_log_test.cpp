/*
 * Checks the run log, a global record with switches, a form (plain, classified or XML), a current
 * section and the open stream. A message printer looks at its switch, drops lead-ins such as "INFO
 * : " where the form asks for it, and writes a prefixed line, an XML element or the text as it is.
 * Tests set the record, open the log, print and then read the file back, since log_text closes it
 * first. Further tests cover the default file name, the audit file, the screen and small helpers
 * for text and colours.
 */
#include "framework/run_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "run_log_fixture.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;

// ---- default name --------------------------------------------------------------------

class ProgressFileName : public RunLogTest {
 protected:
  // Starts from an environment without the four variables and remembers what they held, because
  // the default name depends on them.
  void SetUp() override {
    RunLogTest::SetUp();
    for (const char* v : kVars) {
      // Copies the text before unsetenv, after which the pointer from getenv may no longer be
      // valid.
      if (const char* s = std::getenv(v)) saved[v] = s;
      unsetenv(v);
    }
  }
  void TearDown() override {
    for (const char* v : kVars) {
      unsetenv(v);
      // Restores just the variables that existed before. Asking saved[v] without the count check
      // would add an empty string and set the variable to it.
      if (saved.count(v)) setenv(v, saved[v].c_str(), 1);
    }
    RunLogTest::TearDown();
  }
  // In the order in which the name is looked for: a full file name first, then three folders. If
  // none is usable, the folder is /tmp.
  static constexpr const char* kVars[] = {"QVC_PROG_FILE", "QVC_TEMP_DIR", "TEMP", "TMP"};
  std::map<std::string, std::string> saved;
};

TEST_F(ProgressFileName, FollowsVariablesLengthsAndIdentity) {
  const std::string kId = "CTR4XQ05UG";  // 7th and 8th characters: read 0, write 5
  // The process number replaces the two identity characters when they cannot be used in a file
  // name.
  const std::string pid_name = "/tmp/qvcprogress_" + std::to_string(getpid()) + ".log";
  struct name_case {
    std::map<std::string, std::string> env;
    std::string identity;
    std::string expected;
  };
  // A full name may have up to 32767 characters; one more and it is ignored. The long folder has
  // 32753 characters, and the 18 of "/qvcprogress05.log" would bring the path to 32771, so /tmp is
  // used. A folder that already ends in a slash or backslash gets no second separator.
  const std::vector<name_case> cases = {
      {{}, kId, "/tmp/qvcprogress05.log"},
      {{{"QVC_PROG_FILE", "/x/run.log"}, {"QVC_TEMP_DIR", "/d"}}, kId, "/x/run.log"},
      // one character is too short to be a name
      {{{"QVC_PROG_FILE", "a"}, {"QVC_TEMP_DIR", "/d"}}, kId, "/d/qvcprogress05.log"},
      {{{"QVC_PROG_FILE", std::string(32767, 'p')}}, kId, std::string(32767, 'p')},
      {{{"QVC_PROG_FILE", std::string(32768, 'p')}}, kId, "/tmp/qvcprogress05.log"},
      {{{"QVC_TEMP_DIR", "x"}, {"TEMP", "/t/"}, {"TMP", "/m"}}, kId, "/t/qvcprogress05.log"},
      {{{"TMP", "/m"}}, kId, "/m/qvcprogress05.log"},
      {{{"TMP", "/w\\"}}, kId, "/w\\qvcprogress05.log"},
      {{{"TMP", std::string(32753, 'd')}}, kId, "/tmp/qvcprogress05.log"},
      {{}, "CTR4XQ0aUG", "/tmp/qvcprogress0a.log"},
      {{}, "CTR4XQ0/UG", pid_name},   // '/' would leave the folder
      {{}, "CTR4XQ\t5UG", pid_name},  // not printable
      {{}, "", pid_name},
  };
  for (const name_case& c : cases) {
    // Variables of the case before must go first, as a case names just the ones it sets.
    for (const char* v : kVars) unsetenv(v);
    for (const auto& [k, v] : c.env) setenv(k.c_str(), v.c_str(), 1);
    translator_identity_record.identity = c.identity;
    set_progress_file_name();
    EXPECT_EQ(progress_log.name, c.expected) << "identity " << c.identity;
  }
}

// ---- opening -------------------------------------------------------------------------

TEST_F(RunLogTest, AppendToMissingFileFailsWithoutCreatingIt) {
  progress_log.append = 1;
  // In append mode the file has to exist already. The failure is told on the screen, since there
  // is no open log that could take it.
  std::string out = captured_stdout([] { EXPECT_EQ(open_progress_file(), -1); });
  EXPECT_EQ(out, "Failed To Append Progress File [" + progress_log.name + "] (dosnt exists)\n");
  EXPECT_EQ(progress_log.file, nullptr);
  EXPECT_FALSE(testsupport::file_exists(progress_log.name));
}

TEST_F(RunLogTest, AppendKeepsContentAndAddsNoXmlStart) {
  // Append assumes that the start of the document was written by the earlier run. A second
  // declaration in the middle would break the XML, so the element follows the old text directly.
  write_file(progress_log.name, "earlier run\n");
  progress_log.append = 1;
  open_log(/*xml=*/true);
  progress_error("later\n");
  EXPECT_EQ(log_text(), "earlier run\n<qv_error> later </qv_error>\n");
}

TEST_F(RunLogTest, NewFileIsEmptiedAndXmlStartsWithDeclaration) {
  write_file(progress_log.name, "stale\n");
  // Without append the old content goes, and an XML log gets its declaration and root tag at once.
  open_log(/*xml=*/true);
  EXPECT_EQ(log_text(), "<?xml version=\"1.0\" ?>\n<qv_progress>\n");
  // Same name, other form: the plain log starts out empty and has no opening lines of its own.
  open_log(/*xml=*/false);
  EXPECT_EQ(log_text(), "");
}

TEST_F(RunLogTest, OpenFailuresSayNewOrExisting) {
  // A folder exists but cannot be opened as a file; a name in a missing folder is new.
  struct open_case {
    std::string name;
    int append;
    std::string expected;
  };
  // The parent folders are missing, so the open fails even though the name itself is free.
  const std::string missing = dir.file("no/such/p.log");
  // Whether the name exists decides between "New" and "Existing". In append mode a folder passes
  // the check for existence, so its message points to permissions.
  const std::vector<open_case> cases = {
      {missing, 0, "Failed To Open New Progress File\nCheck permissions on file [" + missing + "]\n"},
      {dir.path, 0, "Failed To Open Existing Progress File\nCheck permissions on file [" + dir.path + "]\n"},
      {dir.path, 1, "Failed To Append Progress File [" + dir.path + "] (permissions ?)\n"},
  };
  for (const open_case& c : cases) {
    progress_log.name = c.name;
    progress_log.append = c.append;
    std::string out = captured_stdout([] { EXPECT_EQ(open_progress_file(), -1); });
    EXPECT_EQ(out, c.expected);
    // A null stream is what the printers take for "no log", so a failed open must not leave
    // another value here.
    EXPECT_EQ(progress_log.file, nullptr);
  }
}

// ---- plain form ----------------------------------------------------------------------

TEST_F(RunLogTest, PlainFormWritesMessagesUnchangedAndHonoursSwitches) {
  open_log();
  // The return value is the message class's switch, not a count of characters: 1 here, and 0 for
  // the two switched-off calls below.
  EXPECT_EQ(progress_info("INFO : %d parts\n", 3), 1);
  EXPECT_EQ(progress_warn("Warning - %s\n", "x"), 1);
  EXPECT_EQ(progress_debug("hidden\n"), 0);  // debug is off by default
  progress_log.errors = 0;
  EXPECT_EQ(progress_error("hidden too\n"), 0);
  // A null format is accepted: the switch comes back and nothing is written.
  EXPECT_EQ(progress_info(nullptr), 1);
  progress_footer("FTR line\n");
  EXPECT_EQ(log_text(), "INFO : 3 parts\nWarning - x\nFTR line\n");
}

TEST_F(RunLogTest, PrintersWithoutFileWriteNothingAndReturnTheirSwitch) {
  // No open_log in this test, so the stream is null from the fixture's reset.
  EXPECT_EQ(progress_info("x\n"), 1);
  EXPECT_EQ(progress_debug("x\n"), 0);
  EXPECT_EQ(progress_blank("\n"), 0);  // follows the debug switch
}

// ---- classified form -----------------------------------------------------------------

struct message_case {
  const char* what;
  // Held back as a function, because it must run after the loop has opened the log in the form
  // under test.
  std::function<void()> print;
  std::string expected;
};

TEST_F(RunLogTest, ClassifiedFormPrefixesAndDropsLeadIns) {
  // A known lead-in is removed and the class prefix put in its place, so "<INFO> - oops" becomes
  // "ERROR: oops". For warnings the case of the letters does not matter. <FEAT> is a lead-in for
  // read messages but stays in write messages. Headers, options and lists keep their text whole. A
  // format made of nothing but the lead-in writes no line for errors and warnings, while info
  // still writes "INFO : ".
  const std::vector<message_case> cases = {
      {"warning lead-in", [] { progress_warn("Warning - x\n"); }, "WARN : x\n"},
      {"warning fail", [] { progress_warn("WARNING FAILED to close\n"); }, "WARN : ED to close\n"},
      {"warning any case", [] { progress_warn("warn: %d left\n", 2); }, "WARN : 2 left\n"},
      {"warning first match", [] { progress_warn("INFO : Warning - y\n"); }, "WARN : y\n"},
      {"error nested", [] { progress_error("<DIM_INFO> - Error - bad\n"); }, "ERROR: bad\n"},
      {"error info", [] { progress_error("<INFO> - oops\n"); }, "ERROR: oops\n"},
      {"error plain", [] { progress_error("no lead\n"); }, "ERROR: no lead\n"},
      // the lead-in is measured on the format, not on the arguments
      {"error in argument", [] { progress_error("%s", "Error - x\n"); }, "ERROR: Error - x\n"},
      {"info", [] { progress_info("INFO - %s\n", "a"); }, "INFO : a\n"},
      {"info dim", [] { progress_info("<DIM_INFO> : d\n"); }, "INFO : d\n"},
      {"info only lead-in", [] { progress_info("INFO : "); }, "INFO : "},
      {"info newline", [] { progress_info("\n"); }, "INFO : \n"},
      {"error only lead-in", [] { progress_error("Error - "); }, ""},
      {"warning only lead-in", [] { progress_warn("WARN : "); }, ""},
      {"debug", [] {
         progress_log.debug = 1;
         progress_debug("<PATTERN_INFO> - p\n");
       }, "DEBUG: p\n"},
      {"debug info", [] {
         progress_log.debug = 1;
         progress_debug("INFO : q\n");
       }, "DEBUG: q\n"},
      {"read feat", [] { progress_read("<FEAT> - f %d\n", 7); }, "READ : f 7\n"},
      {"write", [] { progress_write("INFO : w\n"); }, "WRITE: w\n"},
      {"write keeps feat", [] { progress_write("<FEAT> - w\n"); }, "WRITE: <FEAT> - w\n"},
      {"option", [] { progress_option("| from | %-3d | first |\n", 5); }, "OPTS : | from | 5   | first |\n"},
      {"header", [] { progress_header("INFO : h\n"); }, "HDR : INFO : h\n"},
      {"list", [] { progress_list("  Points        %-8d\n", 4); }, "LIST :   Points        4       \n"},
      {"blank", [] {
         progress_info("a\n");
         progress_blank("\n");
       }, "INFO : a\n\n"},
  };
  for (const message_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some cases switch debug on and open_log leaves the switches alone, so it is turned off again
    // for the next case.
    progress_log.debug = 0;
    open_log(false, true);
    c.print();
    EXPECT_EQ(log_text(), c.expected);
  }
}

TEST_F(RunLogTest, ClassifiedEmptyFormats) {
  // An empty option or header format is written unchanged (nothing); the footer still gets
  // its prefix. A variable format with a spare argument keeps the format checks quiet.
  const char* empty = "";
  open_log(false, true);
  progress_header(empty, 0);
  progress_option(empty, 0);
  progress_footer(empty, 0);
  // The one prefix comes from the footer; header and option add nothing.
  EXPECT_EQ(log_text(), "FTR  : ");
}

TEST_F(RunLogTest, ClassifyAndXmlTogether) {
  // Header and option rows take the classified form first, the other classes the XML form;
  // the classified rows are escaped so that the document stays sound.
  open_log(true, true);
  progress_log.section = 3;
  progress_option("| seed | %s |\n", "<&>");
  progress_header("h\n");
  progress_error("Error - x\n");
  // Closes the root element, which the parse at the end of the test needs.
  progress_end();
  const std::string doc = log_text();
  EXPECT_EQ(doc, "<?xml version=\"1.0\" ?>\n<qv_progress>\nOPTS : | seed | &lt;&amp;&gt; |\n"
                 "HDR : h\n<qv_error> x </qv_error>\n</qv_progress>\n");
  // parse_xml returns an empty text when it finds no error. The classified rows are then plain
  // text inside the root element.
  EXPECT_EQ(testsupport::parse_xml(doc), "");
}

// ---- XML form ------------------------------------------------------------------------

TEST_F(RunLogTest, XmlElementsEscapeAndDropLeadIns) {
  // In this form the lead-in is looked for in the finished text, so "Error - " is dropped even
  // when it comes from an argument. One line end is removed: "a\n\n" keeps its second one, a lone
  // "\n" still gives an element and an empty message gives none. Text that is already valid UTF-8
  // is kept, and other text is converted from Latin-1. Info messages need a section, and a header
  // outside section 1 turns into qv_info.
  const std::vector<message_case> cases = {
      {"warning", [] { progress_warn("Warning - x\n"); }, "<qv_warn> x </qv_warn>\n"},
      {"lead-in in argument", [] { progress_error("%s", "Error - x\n"); }, "<qv_error> x </qv_error>\n"},
      {"less-than inside", [] { progress_error("a<b"); }, "<qv_error> a&lt;b </qv_error>\n"},
      {"less-than at end", [] { progress_error("a<\n"); }, "<qv_error> a&lt;</qv_error>\n"},
      {"only newline", [] { progress_error("\n"); }, "<qv_error>  </qv_error>\n"},
      {"empty", [] { progress_error("%s", ""); }, ""},
      {"all five", [] { progress_warn("%s", "&<>'\"x"); },
       "<qv_warn> &amp;&lt;&gt;&apos;&quot;x </qv_warn>\n"},
      {"leading entity", [] { progress_error("%s", "<a"); }, "<qv_error> &lt;a </qv_error>\n"},
      {"one newline dropped", [] { progress_error("a\n\n"); }, "<qv_error> a\n </qv_error>\n"},
      {"latin-1 both sides", [] { progress_error("%s", "\xE9<\xE8"); },
       "<qv_error> \xC3\xA9&lt;\xC3\xA8 </qv_error>\n"},
      // already UTF-8: converting it again would garble it
      {"utf-8 kept", [] { progress_error("%s", "caf\xC3\xA9 & th\xC3\xA9"); },
       "<qv_error> caf\xC3\xA9 &amp; th\xC3\xA9 </qv_error>\n"},
      {"tab kept", [] { progress_error("a\tb"); }, "<qv_error> a\tb </qv_error>\n"},
      {"debug", [] {
         progress_log.debug = 1;
         progress_debug("<DIM> - d\n");
       }, "<qv_debug> d </qv_debug>\n"},
      {"read", [] { progress_read("<FEAT> - r\n"); }, "<qv_read> r </qv_read>\n"},
      {"write", [] { progress_write("INFO : w\n"); }, "<qv_write> w </qv_write>\n"},
      {"footer", [] { progress_footer("f\n"); }, "<qv_footer> f </qv_footer>\n"},
      {"header outside its section", [] { progress_header("h\n"); }, "<qv_info> h </qv_info>\n"},
      {"header in its section", [] {
         progress_log.section = 1;
         progress_header("  Input \n");
       }, "<qv_head>   Input  </qv_head>\n"},
      {"info outside a section", [] { progress_info("dropped\n"); }, ""},
      {"info in a section", [] {
         progress_log.section = 4;
         progress_info("\nINFO : x\n");
       }, "<qv_info> x </qv_info>\n"},
      {"info newline only", [] {
         progress_log.section = 4;
         progress_info("\n");
       }, "<qv_info>  </qv_info>\n"},
      {"blank", [] {
         progress_error("e\n");
         progress_blank("\n");
       }, "<qv_error> e </qv_error>\n<qv_blank>  </qv_blank>\n"},
  };
  for (const message_case& c : cases) {
    SCOPED_TRACE(c.what);
    progress_log.debug = 0;
    // The section survives open_log just like the switches, and several cases set it, so it is
    // cleared for each one.
    progress_log.section = 0;
    open_log(true);
    c.print();
    EXPECT_EQ(log_text(), "<?xml version=\"1.0\" ?>\n<qv_progress>\n" + c.expected);
  }
}

TEST_F(RunLogTest, XmlControlCharactersBecomeSpacesAndAreReported) {
  open_log(true);
  // The literal is split because a hex escape takes as many digits as follow: "\x01b" would be the
  // single character 1B.
  std::string out = captured_stdout([] { progress_error("%s", "a\x01" "b\x1F"); });
  // One report for each bad character, with its code in decimal: 1F is 31. The text in the report
  // is the original message, still with its control characters.
  EXPECT_EQ(out, "Invalid character code \"1\" found in a\x01" "b\x1F\n"
                 "Invalid character code \"31\" found in a\x01" "b\x1F\n");
  // The b is followed by two blanks: the replaced character and the one before the closing tag.
  EXPECT_EQ(log_text(), "<?xml version=\"1.0\" ?>\n<qv_progress>\n<qv_error> a b  </qv_error>\n");
}

TEST_F(RunLogTest, XmlMessageIsCutToItsBuffer) {
  open_log(true);
  progress_error("%s", std::string(5000, 'x').c_str());
  // A cut inside a UTF-8 character would turn the rest into Latin-1 garble.
  progress_error("%s", (std::string(4094, 'y') + "\xC3\xA9").c_str());
  std::vector<std::string> lines = log_lines();
  // Declaration, root tag and the two messages.
  ASSERT_EQ(lines.size(), 4u);
  // 4095 of the 5000 characters fit.
  EXPECT_EQ(lines[2], "<qv_error> " + std::string(4095, 'x') + " </qv_error>");
  // 4094 plus the two bytes of the last character make 4096, one too many. Cutting at 4095 would
  // leave a lone C3, so the whole character is dropped and 4094 remain.
  EXPECT_EQ(lines[3], "<qv_error> " + std::string(4094, 'y') + " </qv_error>");
}

TEST_F(RunLogTest, XmlOptionRowsBecomeOptElements) {
  // The bars split a row into name, value and description. A row without a third cell gets no
  // Description attribute, and a line without cells, such as a table rule, becomes a qv_info
  // element. Blanks inside the cells are kept in the name and the value.
  const std::vector<message_case> cases = {
      {"four cells", [] { progress_option("| from          | %-7d            | GCO id to start output from      |\n", 5); },
       "<qv_opt Name=\" from          \"  Description=\" GCO id to start output from     \"> 5                  </qv_opt>\n"},
      {"three cells", [] { progress_option("| mask          | %-6s |\n", "m.txt"); },
       "<qv_opt Name=\" mask          \" > m.txt  </qv_opt>\n"},
      {"outside text escaped", [] { progress_option("| env_file | %s |\n", "a<b&\"c\".env"); },
       "<qv_opt Name=\" env_file \" > a&lt;b&amp;&quot;c&quot;.env </qv_opt>\n"},
      {"description escaped", [] { progress_option("| a&b | ON | x<y> |\n"); },
       "<qv_opt Name=\" a&amp;b \"  Description=\" x&lt;y&gt;\"> ON </qv_opt>\n"},
      {"rule becomes info", [] { progress_option("+-----+\n"); }, "<qv_info> +-----+ </qv_info>\n"},
  };
  for (const message_case& c : cases) {
    SCOPED_TRACE(c.what);
    open_log(true);
    // Option rows are written only while a section is set, as the end of this test shows.
    progress_log.section = 3;
    c.print();
    EXPECT_EQ(log_text(), "<?xml version=\"1.0\" ?>\n<qv_progress>\n" + c.expected);
  }
  // Outside a section option rows are dropped.
  progress_log.section = 0;
  open_log(true);
  progress_option("| a | b | c |\n");
  EXPECT_EQ(log_text(), "<?xml version=\"1.0\" ?>\n<qv_progress>\n");
}

TEST_F(RunLogTest, XmlDescriptionReportsBytesItCannotCarry) {
  open_log(true);
  progress_log.section = 3;
  std::string out = captured_stdout([] { progress_option("| a | b | d\xE9s |\n"); });
  // E9 is 233. The message texts convert this byte from Latin-1, but the description replaces it
  // by a blank and reports it.
  EXPECT_EQ(out, "Invalid character code \"233\" found\n");
  EXPECT_EQ(log_lines().back(), "<qv_opt Name=\" a \"  Description=\" d s\"> b </qv_opt>");
}

TEST_F(RunLogTest, XmlListRowsAreCutAtTheTableColumns) {
  // The values are told apart by column, counted from 0: the total starts at 16, Standalone at 25,
  // Subordinate at 37. In the last row the second number starts at 16 + 8 + 13 = 37, so it is the
  // subordinate count and the blank middle column reads as 0. Changing the widths in a list format
  // would shift numbers to another attribute.
  const std::vector<message_case> cases = {
      {"three values", [] { progress_list("  Points        %-8d %-8d    %-8d\n", 10, 4, 6); },
       "<qv_list Type=\"Points\" Total=\"10\" Standalone=\"4\" Subordinate=\"6\" />\n"},
      {"total only", [] { progress_list("  Details       %-8d\n", 3); },
       "<qv_list Type=\"Details\" Total=\"3\" Standalone=\"0\" Subordinate=\"0\" />\n"},
      {"total twice", [] { progress_list("  Drawings      %-8d %-8d\n", 2, 2); },
       "<qv_list Type=\"Drawings\" Total=\"2\" Standalone=\"2\" Subordinate=\"0\" />\n"},
      {"standalone blank", [] { progress_list("  Roughness     %-8d             %-8d\n", 5, 5); },
       "<qv_list Type=\"Roughness\" Total=\"5\" Standalone=\"0\" Subordinate=\"5\" />\n"},
  };
  for (const message_case& c : cases) {
    SCOPED_TRACE(c.what);
    open_log(true);
    c.print();
    EXPECT_EQ(log_text(), "<?xml version=\"1.0\" ?>\n<qv_progress>\n" + c.expected);
  }
}

TEST_F(RunLogTest, XmlDocumentStaysWellFormedWithOutsideText) {
  open_log(true);
  // Name and version go into attributes, where a bare quote, "<" or "&" would break the tag.
  progress_begin_read_leg("RE<Z\"UR", "28&1");
  progress_info("Reading %s\n", "part<1>&\"q\".prt");
  progress_read("INFO : entity %s\n", "a&b");
  progress_warn("Warning - %s\n", "x < y");
  progress_end_read_leg();
  // The read leg has ended, so no section is set and this text must not appear. The error and the
  // list row below do not need one.
  progress_info("dropped: no section\n");
  progress_error("%s", "Error - caf\xE9 <\n");
  progress_list("  Points        %-8d %-8d    %-8d\n", 3, 1, 2);
  progress_begin_write_leg("NX", "28.1.001");
  progress_log.section = 6;
  progress_option("| seed | %s |\n", "<&\">");
  progress_write("w\x02 done\n");
  progress_end_write_leg();
  // All legs must be closed before the root element, or the tags would not nest.
  progress_end();
  std::string doc = log_text();
  std::vector<std::string> names, texts;
  std::vector<std::map<std::string, std::string>> attrs;
  // Parsed instead of compared as text: the parser undoes the escapes, so the values below can be
  // checked against the original arguments.
  ASSERT_EQ(testsupport::parse_xml(doc, &names, &texts, &attrs), "") << doc;
  // A single qv_info stands here, from inside the read leg; it shows that the later one was
  // dropped.
  const std::vector<std::string> expected_names = {
      "qv_progress", "qv_read_leg", "qv_info", "qv_read", "qv_warn", "qv_error",
      "qv_list", "qv_write_leg", "qv_opt", "qv_write"};
  ASSERT_EQ(names, expected_names);
  EXPECT_EQ(attrs[1]["Name"], "RE<Z\"UR");
  EXPECT_EQ(attrs[1]["Version"], "28&1");
  EXPECT_EQ(texts[2], "Reading part<1>&\"q\".prt");
  EXPECT_EQ(texts[3], "entity a&b");
  EXPECT_EQ(texts[4], "x < y");
  EXPECT_EQ(texts[5], "caf\xC3\xA9 <");
  EXPECT_EQ(attrs[6]["Type"], "Points");
  EXPECT_EQ(attrs[8]["Name"], " seed ");
  EXPECT_EQ(texts[8], "<&\">");
  // The control character has become a blank next to the one already there, hence two blanks.
  EXPECT_EQ(texts[9], "w  done");
}

TEST_F(RunLogTest, SectionMarkersWriteNothingOutsideXml) {
  open_log();
  progress_begin_read_leg("REZUR", "1");
  progress_end_read_leg();
  progress_begin_write_leg("NX", "1");
  progress_end_write_leg();
  progress_end();
  EXPECT_EQ(log_text(), "");
  // In a plain log the markers leave the section at 0 too, not just the file untouched.
  EXPECT_EQ(progress_log.section, 0);
}

TEST_F(RunLogTest, SectionMarkersSetTheSection) {
  open_log(true);
  progress_begin_read_leg("REZUR", "28.1.001");
  // The read leg is section 4 and the write leg section 6. Ending a leg goes back to 0, and from
  // then on info messages are dropped.
  EXPECT_EQ(progress_log.section, 4);
  progress_end_read_leg();
  EXPECT_EQ(progress_log.section, 0);
  progress_begin_write_leg("NX", "28.1.001");
  EXPECT_EQ(progress_log.section, 6);
  progress_end_write_leg();
  progress_end();
  // Nothing is printed inside the legs, so the file shows the bare tags in the order of the calls.
  EXPECT_EQ(log_text(),
            "<?xml version=\"1.0\" ?>\n<qv_progress>\n<qv_read_leg Name=\"REZUR\" Version=\"28.1.001\">\n"
            "</qv_read_leg>\n<qv_write_leg Name=\"NX\" Version=\"28.1.001\">\n</qv_write_leg>\n"
            "</qv_progress>\n");
}

// ---- last switch, progress bar, screen -----------------------------------------------

TEST_F(RunLogTest, BlankFollowsTheSwitchOfTheLastPrinter) {
  struct blank_case {
    int errors;
    std::string expected;
  };
  // With the error switch on, the blank text follows the message into the log. With it off, both
  // stay out, although the blank printer has no switch of its own.
  for (const blank_case& c : std::vector<blank_case>{{1, "e\n--\n"}, {0, ""}}) {
    progress_log.errors = c.errors;
    open_log();
    progress_error("e\n");
    EXPECT_EQ(progress_blank("--\n"), c.errors);
    EXPECT_EQ(log_text(), c.expected);
  }
  // A switched-off screen message also silences the next blank.
  open_log();
  // A screen message counts as the last printer even though it never goes to the log, so the "--"
  // after it is held back. The info message then brings a switch that is on, and "++" is written.
  progress_log.screenprint = 0;
  screen_message("s\n");
  progress_blank("--\n");
  progress_info("i\n");
  progress_blank("++\n");
  EXPECT_EQ(log_text(), "i\n++\n");
}

TEST_F(RunLogTest, ProgressBarMarkersGoToStandardError) {
  struct bar_case {
    int state;
    std::string expected;
  };
  // State 1 announces both the read and the write phase, 11 just the read and 21 just the write.
  // Each marker comes once, at the first message of its kind, although the loop prints two of
  // each.
  const std::vector<bar_case> cases = {
      {0, ""},
      {1, "QV_Translation_Read\nQV_Translation_Write\n"},
      {11, "QV_Translation_Read\n"},
      {21, "QV_Translation_Write\n"},
  };
  for (const bar_case& c : cases) {
    // Set anew for each case, since the printers have to remember in the log record that a marker
    // is out.
    progress_log.progress_bar = c.state;
    progress_log.readents = 0;  // markers come whether or not the message is written
    std::string err = captured_stderr([] {
      progress_read("r\n");
      progress_read("r\n");
      progress_write("w\n");
      progress_write("w\n");
    });
    EXPECT_EQ(err, c.expected) << "state " << c.state;
  }
}

TEST_F(RunLogTest, ScreenMessageFollowsItsSwitch) {
  std::string out = captured_stdout([] { EXPECT_EQ(screen_message("hello %d\n", 5), 1); });
  EXPECT_EQ(out, "hello 5\n");
  progress_log.screenprint = 0;
  out = captured_stdout([] { EXPECT_EQ(screen_message("hidden\n"), 0); });
  EXPECT_EQ(out, "");
  // Nothing printed counts as a failed write.
  progress_log.screenprint = 1;
  // The empty format is passed through a variable with a spare argument, which avoids a compiler
  // warning about an empty format text.
  const char* empty = "";
  out = captured_stdout([&] { screen_message(empty, 0); });
  EXPECT_EQ(out, "ERROR: using vprintf, return val 0\n");
}

// ---- feature audit file ---------------------------------------------------------------

class FeatureAuditFile : public RunLogTest {
 protected:
  // Removes the variable even after a failed check, so it cannot reach a later test. The base
  // class then resets the log record.
  void TearDown() override {
    unsetenv("QV_FEATURE_AUDIT_FILE");
    RunLogTest::TearDown();
  }
};

TEST_F(FeatureAuditFile, UnsetDoesNothing) {
  unsetenv("QV_FEATURE_AUDIT_FILE");
  EXPECT_EQ(open_feature_audit_file(), 0);
  // Not naming an audit file is no error, and the stream stays null.
  EXPECT_EQ(progress_log.audit_file, nullptr);
}

TEST_F(FeatureAuditFile, ExistingRecordsAreKept) {
  const std::string audit = dir.file("audit.txt");
  write_file(audit, "old record 1\nold record 2\n");
  setenv("QV_FEATURE_AUDIT_FILE", audit.c_str(), 1);
  ASSERT_EQ(open_feature_audit_file(), 0);
  // Written straight to the stream, which shows that open_feature_audit_file leaves it open for
  // appending.
  std::fputs("new\n", progress_log.audit_file);
  // The reset closes the audit stream, so the buffered text is in the file before it is read.
  reset_progress_log();
  EXPECT_EQ(read_file(audit), "old record 1\nold record 2\nnew\n");
}

TEST_F(FeatureAuditFile, MissingFileIsCreated) {
  const std::string audit = dir.file("new_audit.txt");
  setenv("QV_FEATURE_AUDIT_FILE", audit.c_str(), 1);
  // Unlike the progress file in append mode, a missing audit file is created.
  ASSERT_EQ(open_feature_audit_file(), 0);
  std::fputs("first\n", progress_log.audit_file);
  reset_progress_log();
  EXPECT_EQ(read_file(audit), "first\n");
}

TEST_F(FeatureAuditFile, FailureIsReportedInTheLog) {
  setenv("QV_FEATURE_AUDIT_FILE", dir.path.c_str(), 1);  // a folder
  // The log has to be open first, because this failure is reported there and not on the screen.
  open_log();
  EXPECT_EQ(open_feature_audit_file(), -1);
  EXPECT_EQ(log_text(), "ERROR : No feature audit file available\nERROR : Check permissions on file " +
                            dir.path + "\n");
}

// ---- small helpers -------------------------------------------------------------------

TEST(RunLogUtf8, Latin1ToUtf8) {
  // E9 needs two bytes: C0 plus its top two bits (3) gives C3, and 80 plus its low six bits (29)
  // gives A9. ASCII stays one byte, and the limits 80 and FF become C2 80 and C3 BF.
  EXPECT_EQ(util_latin1_to_utf8("\xE9"), "\xC3\xA9");
  EXPECT_EQ(util_latin1_to_utf8("plain ASCII ~"), "plain ASCII ~");
  EXPECT_EQ(util_latin1_to_utf8("\x80\xFF"), "\xC2\x80\xC3\xBF");
  EXPECT_EQ(util_latin1_to_utf8(nullptr), "");
}

TEST(RunLogUtf8, ValidityByTheSystemRule) {
  struct utf8_case {
    const char* text;
    int valid;
  };
  // Valid are the empty text and characters of one to four bytes. Not valid are a lead byte
  // without its followers, a following byte on its own, and a sequence that the end of the text
  // cuts short.
  const std::vector<utf8_case> cases = {
      {"", 1},           {"abc", 1},         {"caf\xC3\xA9", 1}, {"\xE2\x82\xAC", 1},
      {"\xF0\x9F\x98\x80", 1}, {"\xE9", 0},  {"\xC3", 0},        {"\xC3x", 0},
      {"\x80", 0},       {"\xE2\x82", 0},    {"\xF0\x9F\x98", 0}, {"a\xA9", 0},
  };
  for (const utf8_case& c : cases) EXPECT_EQ(util_is_valid_utf8(c.text), c.valid) << c.text;
  // Null counts as valid, in line with the conversion above, which turns null into an empty text.
  EXPECT_EQ(util_is_valid_utf8(nullptr), 1);
}

TEST(RunLogHelpers, UnpackRgb) {
  int rgb[3];
  // The highest of the three bytes goes to index 0.
  util_unpack_rgb(0x123456, rgb);
  EXPECT_EQ(rgb[0], 0x12);
  EXPECT_EQ(rgb[1], 0x34);
  EXPECT_EQ(rgb[2], 0x56);
  // -1 has all bits set, so each part must be masked to its eight bits to give 255 and not a
  // negative number.
  util_unpack_rgb(-1, rgb);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 255);
  EXPECT_EQ(rgb[2], 255);
}

// Declared separately to carry the format attribute, which GCC does not accept on a definition.
// The numbers say that the format is the second parameter and its arguments start at the third.
int format_into(std::string& out, const char* fmt, ...) CAD_PRINTF(2, 3);
// util_vformat takes a va_list, and only a function with variable arguments can make one, so the
// tests call it through this wrapper.
int format_into(std::string& out, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = util_vformat(out, fmt, ap);
  va_end(ap);
  return n;
}

TEST(RunLogHelpers, VformatHasNoFixedLimit) {
  std::string out;
  const std::string long_text(10000, 'z');
  // 10000 characters and the two brackets. The returned length matches the whole text, so nothing
  // was cut.
  EXPECT_EQ(format_into(out, "<%s>", long_text.c_str()), 10002);
  EXPECT_EQ(out, "<" + long_text + ">");
  // A null format gives -1 and also clears the long text left in out by the call before.
  EXPECT_EQ(format_into(out, nullptr), -1);
  EXPECT_EQ(out, "");
}

TEST_F(RunLogTest, TimeStampErrorsAndTextFiles) {
  open_log();
  print_time_stamp();
  // Logs the message and returns -1, so a caller can pass the result straight on as its own
  // failure.
  EXPECT_EQ(report_error_fail("could not read\n"), -1);
  FILE* text = std::fopen(dir.file("t.txt").c_str(), "w");
  ASSERT_NE(text, nullptr);
  // The line end is added by write_text_line, as the file content at the end shows.
  EXPECT_EQ(write_text_line(text, "line"), 0);
  EXPECT_EQ(close_text_file(text), 0);
  EXPECT_EQ(close_text_file(nullptr), -1);
  std::vector<std::string> lines = log_lines();
  // The time stamp, the reported error, and the message from closing a null stream. The successful
  // close writes nothing.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(is_asctime_line(lines[0])) << lines[0];
  EXPECT_EQ(lines[1], "could not read");
  EXPECT_EQ(lines[2], "Error in close of text file");
  EXPECT_EQ(read_file(dir.file("t.txt")), "line\n");
}

TEST_F(RunLogTest, ClosingTheProgressFileAsATextFileForgetsIt) {
  open_log();
  // The stream belongs to the global log record, so closing it here must also clear
  // progress_log.file. Otherwise the next message would go to a closed stream.
  EXPECT_EQ(close_text_file(progress_log.file), 0);
  EXPECT_EQ(progress_log.file, nullptr);
  EXPECT_EQ(progress_info("after\n"), 1);  // no file: nothing written, no crash
  // Closing the log when it has no open file counts as success.
  EXPECT_EQ(close_progress_file(), 0);
}

TEST_F(RunLogTest, ResetRestoresDefaults) {
  open_log(true, true);
  progress_log.section = 3;
  progress_log.info = 0;
  progress_log.debug = 1;
  progress_log.progress_bar = 11;
  reset_progress_log();
  // A new record supplies the expected defaults, so the test holds even if a default switch
  // changes.
  const progress_log_rec fresh;
  EXPECT_EQ(progress_log.file, nullptr);
  EXPECT_EQ(progress_log.xml, 0);
  EXPECT_EQ(progress_log.classify, 0);
  EXPECT_EQ(progress_log.section, 0);
  EXPECT_EQ(progress_log.info, fresh.info);
  EXPECT_EQ(progress_log.debug, fresh.debug);
  EXPECT_EQ(progress_log.progress_bar, 0);
  // The name is cleared as well, which is why a log name has to be set after a reset and not
  // before it.
  EXPECT_EQ(progress_log.name, "");
}

}  // namespace
