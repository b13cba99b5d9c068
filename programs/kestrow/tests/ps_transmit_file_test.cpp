// The kernel session on kestrow's file interface: a transmitted box as a file (its header
// built here from the header rules, its body read back and filed again byte for byte), the
// journal that stays, and the roll-back file that goes when the modeller stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/ps_frustrum.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::file_exists;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

int stamod(int journal, const std::string& name) {
  const int n = static_cast<int>(name.size()), zero = 0;
  int version = 0, err = 0;
  STAMOD(&journal, &n, name.data(), &zero, nullptr, &version, &err);
  return err;
}

int stomod() {
  int err = 0;
  STOMOD(&err);
  return err;
}

int transmit(int part, const std::string& key) {
  PK_PART_transmit_options o;
  return PK_PART_transmit(1, &part, key.c_str(), &o);
}

// The header of a text transmit file of `key`, line by line, from the rules.
std::vector<std::string> expected_header(const std::string& key) {
  std::string letters = "**";
  for (int c = 'A'; c <= 'Z'; ++c) letters += static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) letters += static_cast<char>(c);
  letters += std::string(26, '*');
  std::string punct = "**PARASOLID ";
  for (int lo_hi[4][2] = {{33, 47}, {58, 64}, {91, 96}, {123, 126}}; auto& r : lo_hi)
    for (int c = r[0]; c <= r[1]; ++c) punct += static_cast<char>(c);
  for (char d = '0'; d <= '9'; ++d) punct += d;
  punct += std::string(26, '*');
  return {letters,
          punct,
          "**PART1;",
          "MC=unknown;",
          "MC_MODEL=unknown;",
          "MC_ID=unknown;",
          "OS=unknown;",
          "OS_RELEASE=unknown;",
          "FRU=sdl_parasolid_customer_support;",
          "APPL=parasolid_acceptance_tests;",
          "SITE=unknown;",
          "USER=unknown;",
          "FORMAT=text;",
          "GUISE=transmit;",
          "KEY=" + key + ";",
          "FILE=" + key + ".xmt_txt;",
          "DATE=unknown;",
          "**PART2;",
          "SCH=psk_1;",
          "TRANSMIT_VERSION=371;",
          "UNITS=m;",
          "**PART3;",
          "**END_OF_HEADER" + std::string(65, '*')};
}

class PsTransmitFile : public ::testing::Test {
 protected:
  void SetUp() override {
    psk_frustrum fr;
    fill_ps_frustrum(&fr);
    PK_SESSION_register_frustrum(&fr);
  }
  void TearDown() override {
    if (psk_session_running()) stomod();
    PK_SESSION_register_frustrum(nullptr);
  }
  scratch_dir dir;
};

TEST_F(PsTransmitFile, a_box_is_filed_under_the_header_and_read_back_to_the_same_bytes) {
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  fx_body box = fx_box({0, 0, 0}, {0.2, 0.1, 0.05});
  ASSERT_EQ(box.ifail, 0);
  const std::string key = dir.file("box");
  ASSERT_EQ(transmit(box.body, key), 0);
  const std::string name = key + ".xmt_txt";
  ASSERT_TRUE(file_exists(name));
  const std::vector<std::string> lines = read_lines(name);
  const std::vector<std::string> header = expected_header(key);
  ASSERT_GT(lines.size(), header.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + header.size()), header);
  // The body text follows the header.
  std::string text;
  ASSERT_EQ(psk_write_bodies(&box.body, 1, &text), 0);
  const std::string first = read_file(name);
  EXPECT_EQ(first.substr(first.size() - text.size()), text);
  ASSERT_EQ(stomod(), 0);
  // Received in a new session and filed again: the same bytes.
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  int part = 0, err = 0, n = static_cast<int>(key.size());
  GETMOD(key.data(), &n, &part, &err);
  ASSERT_EQ(err, 0);
  int type = 0;
  ENBYTY(&part, &type, &err);
  EXPECT_EQ(type, PSK_BODY_SOLID);
  double bounds[6];
  ENBXEN(&part, bounds, &err);
  EXPECT_NEAR(bounds[3] * bounds[4] * bounds[5], 0.2 * 0.1 * 0.05, 1e-15);
  ASSERT_EQ(transmit(part, key), 0);
  EXPECT_EQ(read_file(name), first);
}

int getmod(const std::string& key, int* part) {
  int err = 0, n = static_cast<int>(key.size());
  GETMOD(key.data(), &n, part, &err);
  return err;
}

TEST_F(PsTransmitFile, endless_files_and_bytes_outside_the_text_are_refused_at_once) {
  // A minimum body whose last field is followed by 0 bytes and others: once cut at its first
  // 0 byte, the line read as a good one and the part was filed again as other text.
  const std::string fixture =
      read_file(std::string(CAD_TESTDATA_DIR) + "/fuzz/ps_transmit/file_binary_bytes_in_a_field.xmt_txt");
  const std::string junk("\0\0\0\0\0\0\xf8\x7f" "1", 9);
  const size_t at = fixture.find(junk);
  ASSERT_NE(at, std::string::npos);
  testsupport::write_file(dir.file("odd.xmt_txt"), fixture);
  testsupport::write_file(dir.file("plain.xmt_txt"), fixture.substr(0, at) + fixture.substr(at + junk.size()));
  std::filesystem::create_symlink("/dev/zero", dir.file("zero.xmt_txt"));
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  const std::string before = psk_dump();
  struct refused_case {
    const char* key;
    std::string fault;
  } cases[] = {
      {"odd", "byte 0x00 outside the text form at line 30 column 61"},
      {"zero", "malformed at line 1 column 1"},  // nothing to read
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.key);
    int part = -1;
    EXPECT_EQ(getmod(dir.file(c.key), &part), PSK_ERR_BAD_TRANSMIT);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(psk_read_bodies_fault(), c.fault);
    EXPECT_EQ(psk_dump(), before);
  }
  // Without those bytes the fixture is a good part: the minimum body on its point.
  int part = 0;
  ASSERT_EQ(getmod(dir.file("plain"), &part), 0) << psk_read_bodies_fault();
  int type = 0, err = 0;
  ENBYTY(&part, &type, &err);
  EXPECT_EQ(type, PSK_BODY_MINIMUM);
}

TEST_F(PsTransmitFile, the_journal_stays_and_the_rollback_file_goes_at_stop) {
  const std::string journal = dir.file("Journal");
  ASSERT_EQ(stamod(1, journal), 0);
  EXPECT_EQ(ps_rollback_file_name(), "");  // opened with the first mark
  int err = 0;
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  const std::string rollback = ps_rollback_file_name();
  ASSERT_NE(rollback, "");
  EXPECT_TRUE(file_exists(rollback));
  fx_body box = fx_box({0, 0, 0}, {1, 1, 1});
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(stomod(), 0);
  EXPECT_FALSE(file_exists(rollback));
  const std::vector<std::string> lines = read_lines(journal + ".jnl_txt");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].substr(0, 2), "**");
  EXPECT_TRUE(testsupport::has_line(lines, "GUISE=journal;"));
  EXPECT_TRUE(testsupport::any_line_contains(lines, " ROLSMK  -> 0"));
  EXPECT_TRUE(testsupport::any_line_contains(lines, " CRTOBY "));
  EXPECT_TRUE(testsupport::any_line_contains(lines, " STOMOD  -> 0"));
  // A journal in a folder that is not there: 27, and no modeller left running.
  EXPECT_EQ(stamod(1, dir.file("none/j")), PSK_ERR_JOURNAL);
  EXPECT_FALSE(psk_session_running());
}

}  // namespace
