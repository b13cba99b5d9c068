/*
 * Checks the header printed at the start of a run, the system line, and the result banner at its
 * end, in plain, classified and XML form. A test opens the log, prints under stdout capture and
 * then closes the log to read it back, so screen and log copies of one call can be compared.
 * Expected frames are built by border and framed from one shared width, the longest text inside
 * the frame. run_options.viewer, run_status and the switches of progress_log steer the output and
 * are set before the call.
 */
#include "framework/run_header.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_log_fixture.h"

namespace {

const std::string kMaker = "Corvane Translators - batch CAD data translation";

// Line ends are dropped, and the one that closes the text adds no empty entry, so the expected
// lists below have none either.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A frame of width w: border of w + 4 asterisks, each text padded so its closing asterisk
// stands under the border's last one.
std::string border(std::size_t w) { return "  " + std::string(w + 4, '*'); }
// The text must not be longer than w, since the unsigned subtraction would wrap. With w 52 and a
// text of 48, five blanks follow it and the line is 4 + 48 + 5 + 1 = 58 long, the same as the
// border's 2 + 56.
std::string framed(const std::string& text, std::size_t w) {
  return "  * " + text + std::string(w - text.size() + 1, ' ') + "*";
}

// Builds on the log fixture. print_orvell returns just the screen text; a test that wants the log
// copy must open the log before the call.
class RunHeader : public RunLogTest {
 protected:
  // orvell's header call.
  std::string print_orvell(const char* in = "in.prt", const char* out = "out.prt") {
    const char* labels[] = {"REZUR Part", "NX Part"};
    const char* values[] = {in, out};
    return captured_stdout([&] {
      // The 2 is the length of both arrays, whose entries pair up by index.
      print_run_header("REZUR", "", "Siemens NX", "(2506)", "28.1.001", 2, labels, values);
    });
  }
};

TEST_F(RunHeader, PlainLogAndScreenOfOrvell) {
  open_log();
  // Print before reading the log: log_lines closes the file, and later output would no longer
  // reach it.
  const std::vector<std::string> screen = split_lines(print_orvell());
  const std::vector<std::string> log = log_lines();

  const std::string title = "REZUR - Siemens NX(2506) Translator Version 28.1.001";
  const std::size_t w = std::max(title.size(), kMaker.size());
  ASSERT_EQ(w, title.size());  // the title is the wider line here and widens the frame
  const std::vector<std::string> frame = {"", border(w), framed(kMaker, w), framed(title, w),
                                          border(w), ""};
  // The Progress File row is not among the caller's labels; the header adds it after them from
  // progress_log.name.
  const std::vector<std::string> inputs = {
      "  Input ", "    REZUR Part    : in.prt", "    NX Part       : out.prt",
      "    Progress File : " + progress_log.name, " "};

  for (const auto* lines : {&log, &screen}) {
    // The 2 stands for the time line at index 6 and the line with a single blank at index 7. The
    // input rows therefore start at 8.
    ASSERT_EQ(lines->size(), frame.size() + 2 + inputs.size());
    for (std::size_t i = 0; i < frame.size(); ++i) EXPECT_EQ((*lines)[i], frame[i]);
    EXPECT_TRUE(is_asctime_line((*lines)[6])) << (*lines)[6];
    EXPECT_EQ((*lines)[7], " ");
    for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ((*lines)[8 + i], inputs[i]);
  }
  // Every right-hand asterisk in the border's column; colons in the 15th column after the indent.
  for (int i : {1, 2, 3, 4}) EXPECT_EQ(log[i].size(), border(w).size());
  // Labels are padded to 14 characters after an indent of 4, which puts the colon at index 18.
  for (int i : {9, 10, 11}) EXPECT_EQ(log[i][4 + 14], ':') << log[i];
}

TEST_F(RunHeader, ClassifiedLogPrefixesHeaderLines) {
  open_log(false, true);
  print_orvell();
  const std::vector<std::string> log = log_lines();
  // 6 frame lines, 2 for time and blank, and 5 input lines, as in the plain form. Empty lines get
  // the prefix too, so the first one reads "HDR : ".
  ASSERT_EQ(log.size(), 13u);
  EXPECT_EQ(log[0], "HDR : ");
  EXPECT_EQ(log[8], "HDR :   Input ");
  EXPECT_EQ(log[9], "HDR :     REZUR Part    : in.prt");
}

TEST_F(RunHeader, LongerLabelsWidenTheLabelColumn) {
  open_log();
  const char* labels[] = {"A much longer label", "NX Part"};
  const char* values[] = {"a", "b"};
  captured_stdout([&] { print_run_header("REZUR", "", "NX", "", "1", 2, labels, values); });
  const std::vector<std::string> log = log_lines();
  ASSERT_GE(log.size(), 4u);
  // The last four lines are the two arguments, the progress file and the closing blank. The size
  // check above keeps the iterator inside the list.
  const std::vector<std::string> tail(log.end() - 4, log.end());
  // The label has 19 characters, so the other two are padded to 19 as well and the colons stay in
  // one column.
  EXPECT_EQ(tail[0], "    A much longer label : a");
  EXPECT_EQ(tail[1], "    NX Part             : b");
  EXPECT_EQ(tail[2], "    Progress File       : " + progress_log.name);
  EXPECT_EQ(tail[3], " ");
}

TEST_F(RunHeader, TitleVariants) {
  struct title_case {
    const char* what;
    int viewer;
    const char* read_name;
    const char* version;
    std::string title;
    bool maker_in_log;
  };
  // The word "Translator" in the title decides whether the log shows the maker line. For one
  // reader it depends on the version: 19 leaves the word out, 20 has it. In the viewer the title
  // names a single side, either the reading or the writing one.
  const std::vector<title_case> cases = {
      {"product word", 0, "REZUR", "28.1.001", "REZUR - Siemens NX(2506) Translator Version 28.1.001", true},
      {"old Creo", 0, "Creo", "19", "Creo - Siemens NX(2506) Version 19", false},
      {"newer Creo", 0, "Creo", "20", "Creo - Siemens NX(2506) Translator Version 20", true},
      // viewer titles carry no product word either, so the log leaves the maker line out
      {"viewer read", 1, "REZUR", "28.1.001", "REZUR Read Version 28.1.001", false},
      {"viewer write", 1, "GCO", "28.1.001", "Siemens NX(2506) Write Version 28.1.001", false},
  };
  for (const title_case& c : cases) {
    SCOPED_TRACE(c.what);
    run_options.viewer = c.viewer;
    // Opens the same file again for each case; without append the open empties it, so lines of the
    // case before cannot match.
    open_log();
    const char* labels[] = {"GCO File", "NX Part"};
    const char* values[] = {"g.gco", "out.prt"};
    const std::vector<std::string> screen = split_lines(captured_stdout(
        [&] { print_run_header(c.read_name, "", "Siemens NX", "(2506)", c.version, 2, labels, values); }));
    const std::vector<std::string> log = log_lines();
    // The maker line counts for the width even where the log leaves it out. A title of 27
    // characters still gets a frame of width 48.
    const std::size_t w = std::max(c.title.size(), kMaker.size());
    ASSERT_GE(screen.size(), 5u);
    EXPECT_EQ(screen[2], framed(kMaker, w));
    EXPECT_EQ(screen[3], framed(c.title, w));
    ASSERT_GE(log.size(), 5u);
    if (c.maker_in_log) {
      EXPECT_EQ(log[2], framed(kMaker, w));
      EXPECT_EQ(log[3], framed(c.title, w));
    } else {
      EXPECT_EQ(log[2], framed(c.title, w));
      // The border directly below the title shows that the maker line is missing, not moved.
      EXPECT_EQ(log[3], border(w));
    }
    // The viewer hides GCO arguments and the progress-file line.
    const bool has_gco = std::find(log.begin(), log.end(), "    GCO File      : g.gco") != log.end();
    // rfind with position 0 can match only at the start of the line, so it serves as a prefix
    // test.
    const bool has_progress = std::any_of(log.begin(), log.end(), [](const std::string& l) {
      return l.rfind("    Progress File", 0) == 0;
    });
    EXPECT_EQ(has_gco, c.viewer == 0);
    EXPECT_EQ(has_progress, c.viewer == 0);
    EXPECT_EQ(log.back(), " ");
  }
}

TEST_F(RunHeader, XmlHeaderIsOneElementOfHeadLines) {
  open_log(true);
  // The name holds characters that XML reserves. It must come back unchanged from the parser
  // below, which proves that it was escaped in the file.
  std::string screen = print_orvell("a<b&\"c\".prt", "out.prt");
  // Writes the closing tag of the root element; the document would not parse without it.
  progress_end();
  const std::string doc = log_text();
  std::vector<std::string> names, texts;
  std::vector<std::map<std::string, std::string>> attrs;
  ASSERT_EQ(testsupport::parse_xml(doc, &names, &texts, &attrs), "") << doc;
  // Five head elements: the Input heading, two arguments, the progress file and the blank line.
  // The time and the title are attributes of qv_header instead.
  const std::vector<std::string> expected = {"qv_progress", "qv_header", "qv_head", "qv_head",
                                             "qv_head", "qv_head", "qv_head"};
  ASSERT_EQ(names, expected);
  EXPECT_EQ(attrs[1]["Translator"], "REZUR - Siemens NX(2506) Translator Version 28.1.001");
  // is_asctime_line expects the two leading blanks of the plain form, which the attribute does not
  // have.
  EXPECT_TRUE(is_asctime_line("  " + attrs[1]["Time"])) << attrs[1]["Time"];
  EXPECT_EQ(texts[2], "Input");
  EXPECT_EQ(texts[3], "REZUR Part    : a<b&\"c\".prt");
  EXPECT_EQ(texts[5], "Progress File : " + progress_log.name);
  EXPECT_EQ(texts[6], "");
  EXPECT_EQ(doc.find("****"), std::string::npos);  // the frame is for the screen only
  EXPECT_NE(screen.find(framed(kMaker, 52)), std::string::npos);
  // The header leaves its section again, so later messages are not taken for header lines.
  EXPECT_EQ(progress_log.section, 0);
}

TEST_F(RunHeader, SystemLineNamesThisSystem) {
  struct utsname u;
  ASSERT_EQ(uname(&u), 0);
  const std::string line = std::string("  System Information   : ") + u.sysname + "\n";
  EXPECT_EQ(run_system_name(), u.sysname);

  open_log();
  progress_log.info = 0;  // switched on for the two lines only
  print_system_info();
  // The switch must come back to the caller's value, here 0.
  EXPECT_EQ(progress_log.info, 0);
  EXPECT_EQ(log_text(), "\n" + line);

  // log_text has closed the log by now; the screen copy does not depend on an open file.
  EXPECT_EQ(captured_stdout([] { print_system_info(); }), "\n" + line);
}

// ---- result banner -------------------------------------------------------------------

TEST_F(RunHeader, BannerMessageByResultKind) {
  struct banner_case {
    int kind;
    int read_status;
    int viewer;
    const char* type;
    const char* version;
    std::string message;
  };
  // Kinds 1 and 7 both mean a complete file, and negative kinds speak of an update or of errors in
  // the output. A read error changes the text of kinds 1 and -1. For the types GCO and VWR it is
  // not mentioned, except for GCO in the viewer.
  const std::vector<banner_case> cases = {
      {1, 0, 0, "NX", "(2506)", "NX(2506) file successfully created"},
      {7, 0, 0, "NX", "(2506)", "NX(2506) file successfully created"},
      {1, 1, 0, "NX", "(2506)", "NX(2506) file created - read errors in translation"},
      {1, 1, 0, "GCO", "", "GCO file successfully created"},
      {1, 1, 0, "VWR", "", "VWR file successfully created"},
      {1, 1, 1, "GCO", "", "GCO file created - read errors in translation"},
      {0, 0, 0, "NX", "(2506)", "Incomplete NX(2506) file created"},
      {2, 0, 0, "NX", "(2506)", "No data written to NX(2506) file"},
      {3, 0, 0, "NX", "(2506)", "Failure to write file data to NX(2506)"},
      {4, 0, 0, "NX", "(2506)", "Complete NX(2506) file created but some solids may be open"},
      {-3, 0, 0, "NX", "(2506)", "NX(2506) file output with errors found"},
      {-2, 0, 0, "NX", "(2506)", "Incomplete NX(2506) file updated"},
      {-1, 0, 0, "NX", "(2506)", "NX(2506) file successfully updated"},
      {-1, 1, 0, "NX", "(2506)", "NX(2506) file updated - read errors in translation"},
  };
  const std::string name = "out.prt";
  for (const banner_case& c : cases) {
    SCOPED_TRACE(c.message);
    run_status.read_status = c.read_status;
    run_options.viewer = c.viewer;
    open_log();
    std::string screen;
    screen = captured_stdout([&] {
      EXPECT_EQ(print_output_file_result(c.type, c.version, name.c_str(), 1, c.kind), 0);
    });
    // The name out.prt is shorter than each message of the table, so the message alone sets the
    // width.
    const std::size_t w = c.message.size();
    std::string expected = border(w) + "\n" + framed(c.message, w) + "\n";
    if (c.kind != 2 && c.kind != 3) expected += framed(name, w) + "\n";  // no name when nothing was written
    expected += border(w) + "\n";
    // Log and screen get the same text, with the closing border as the last line.
    EXPECT_EQ(log_text(), expected);
    EXPECT_EQ(screen, expected);
  }
}

TEST_F(RunHeader, BannerWidthAndFileCount) {
  open_log(false, true);
  const std::string name = "/a/rather/long/output/folder/and/part_name.prt";
  captured_stdout([&] { print_output_file_result("NX", "", name.c_str(), 3, 1); });
  const std::string message = "NX file successfully created";
  const std::size_t w = name.size();  // the name is wider than the message
  // The line with the number of files appears for 3 files; the test before, with 1 file, has none.
  // Each line carries the footer prefix, borders included.
  const std::vector<std::string> expected = {
      "FTR  : " + border(w), "FTR  : " + framed(message, w), "FTR  : " + framed(name, w),
      "FTR  : " + framed("3 Files created", w), "FTR  : " + border(w)};
  EXPECT_EQ(log_lines(), expected);
}

TEST_F(RunHeader, XmlBannerIsOneSelfClosingElement) {
  open_log(true);
  captured_stdout([] { print_output_file_result("NX", "(2506)", "out.prt", 1, 1); });
  // The document is still open here, without progress_end, so it is compared as text and not
  // parsed. A count of 1 gives no No_of_parts attribute.
  EXPECT_EQ(log_text(),
            "<?xml version=\"1.0\" ?>\n<qv_progress>\n"
            "<qv_foot Output_type=\"NX\" Version=\"(2506)\" \n"
            "  Name=\"out.prt\"\n"
            "  Message=\"NX(2506) file successfully created\"/>\n");
}

TEST_F(RunHeader, XmlBannerNamesAreEscapedAndConvertedOnce) {
  struct name_case {
    std::string name;
    std::string parsed;
  };
  // A conversion applied twice would turn the two bytes C3 A9 into four, so the name has to be
  // tested for valid UTF-8 first.
  const std::vector<name_case> cases = {
      {"a<b&\"c\".prt", "a<b&\"c\".prt"},
      {"caf\xE9.prt", "caf\xC3\xA9.prt"},     // Latin-1 becomes UTF-8
      {"caf\xC3\xA9.prt", "caf\xC3\xA9.prt"},  // UTF-8 stays as it is
  };
  for (const name_case& c : cases) {
    open_log(true);
    captured_stdout([&] { print_output_file_result("NX", "", c.name.c_str(), 2, 0); });
    progress_end();
    const std::string doc = log_text();
    std::vector<std::string> names;
    std::vector<std::map<std::string, std::string>> attrs;
    ASSERT_EQ(testsupport::parse_xml(doc, &names, nullptr, &attrs), "") << doc;
    ASSERT_EQ(names, (std::vector<std::string>{"qv_progress", "qv_foot"}));
    EXPECT_EQ(attrs[1]["Name"], c.parsed);
    EXPECT_EQ(attrs[1]["No_of_parts"], "2");
    EXPECT_EQ(attrs[1]["Message"], "Incomplete NX file created");
  }
  // With the footer switched off the XML log gets nothing.
  progress_log.footer = 0;
  // open_log sets just the form of the log, so the footer switch stays off. What remains is the
  // start of the document.
  open_log(true);
  captured_stdout([] { print_output_file_result("NX", "", "x", 1, 1); });
  EXPECT_EQ(log_text(), "<?xml version=\"1.0\" ?>\n<qv_progress>\n");
}

}  // namespace
