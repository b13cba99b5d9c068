// psk_receive_file: a part file by path into the current partition, with and without the
// file interface's header; malformed, truncated and missing files refused, nothing kept.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"

namespace {

// The header a file interface writes before the body text.
std::string header(const std::string& version_field) {
  // The first line comes to 80 characters: 2 stars, 52 letters and 26 stars. The closing line is
  // filled to 80 as well (2 + 13 + 65).
  std::string h = "**";
  for (char c = 'A'; c <= 'Z'; ++c) h += c;
  for (char c = 'a'; c <= 'z'; ++c) h += c;
  h += std::string(26, '*') + "\n";
  h += "**PARASOLID !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~0123456789**************************\n";
  // version_field goes in unchanged, so the caller supplies its semicolon and newline. That lets a
  // test put in a malformed or newer version while the rest of the header stays the same.
  h += "**PART1;\nMC=unknown;\nKEY=out/box;\nFILE=out/box.xmt_txt;\n**PART2;\nSCH=psk_1;\n" +
       version_field + "UNITS=m;\n**PART3;\n**END_OF_HEADER" + std::string(65, '*') + "\n";
  return h;
}

// Each test has its own folder and session. The files outlive restart(), so a test can write a
// body in one session and receive it in the next.
struct receive_file : ::testing::Test {
  std::string dir;
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/psk_receive_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  std::string path(const char* name) const { return dir + "/" + name; }
  // Binary mode keeps the bytes exactly as given, which the text comparisons and the cut files
  // rely on. The stream closes when the function returns, so the whole file is on disk before it
  // is received.
  void write(const char* name, const std::string& content) const {
    std::ofstream f(path(name), std::ios::binary);
    f << content;
  }
  // Drops all bodies made so far, so whatever a later receive yields must come from the file.
  void restart() {
    psk_stop_session();
    ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0);
  }
};

// Serves as file content and as the measure of a round trip: a received body must write the same
// string again, even in another session.
std::string text_of(int body) {
  std::string text;
  EXPECT_EQ(psk_write_bodies(&body, 1, &text), 0);
  return text;
}

// Volume of a solid (m^3) by MASSPR.
double volume_of(int body) {
  // The results come back as list tags in l; the volume is the first real of the second list. v
  // starts at -1, so a failed read can't look like a volume.
  int n = 1, selector = PSK_MASS_CENTRE, l[5] = {}, err = 0;
  double accuracy = 1.0;
  MASSPR(&n, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
  EXPECT_EQ(err, 0);
  double v = -1;
  int one = 1;
  GTRLLI(&l[1], &one, &one, &v, &err);
  return v;
}

TEST_F(receive_file, with_and_without_header_into_the_current_partition) {
  // Sides of 0.01, 0.02 and 0.03 m give 6e-6 m^3. The box stands off the origin, so lost
  // coordinates would show in the text comparison.
  fx_body box = fx_box({0.1, 0.2, 0.3}, {0.11, 0.22, 0.33});
  ASSERT_EQ(box.ifail, 0);
  const std::string text = text_of(box.body);
  write("bare.xmt_txt", text);
  write("headed.xmt_txt", header("TRANSMIT_VERSION=371;\n") + text);
  for (const char* name : {"bare.xmt_txt", "headed.xmt_txt"}) {
    SCOPED_TRACE(name);
    restart();
    int partition = 0;
    ASSERT_EQ(psk_create_partition(&partition), 0);
    ASSERT_EQ(psk_set_current_partition(partition), 0);
    // Tags from this value on belong to the receive, which is how the loop below tells its
    // entities from those already there.
    const int from = psk_next_tag();
    // Seeded with a tag that is no body: a receive that appended would return 2 roots, and one
    // that wrote nothing would fail the type check.
    std::vector<int> roots{-1};
    ASSERT_EQ(psk_receive_file(path(name).c_str(), &roots), 0);
    EXPECT_EQ(psk_calls().back().routine, "psk_receive_file");
    ASSERT_EQ(roots.size(), 1u);
    int type = 0, err = 0;
    ENBYTY(&roots[0], &type, &err);
    EXPECT_EQ(type, PSK_BODY_SOLID);
    EXPECT_NEAR(volume_of(roots[0]), 0.01 * 0.02 * 0.03, 1e-15);
    // Every entity the receive made must be in the new partition, not just the root body.
    for (int t : psk_live_tags()) {
      if (t < from) continue;
      int in = -1;
      ASSERT_EQ(psk_partition_of(t, &in), 0);
      EXPECT_EQ(in, partition) << t;
    }
    EXPECT_EQ(text_of(roots[0]), text);
    EXPECT_TRUE(psk_read_bodies_fault().empty());
  }
}

// n starts at -1, so an unwritten count can't pass for zero. The list made by IDCOEN is deleted
// again.
int count_of(int body, int cls) {
  int list = 0, n = -1, err = 0;
  IDCOEN(&body, &cls, &list, &n, &err);
  EXPECT_EQ(err, 0);
  DELENT(&list, &err);
  return n;
}

TEST_F(receive_file, a_filed_box_with_the_interface_header_and_several_roots) {
  // Files as a file interface writes them: one solid box, and a text of three roots.
  const std::string dir = std::string(CAD_TESTDATA_DIR) + "/fuzz/ps_transmit/";
  std::vector<int> roots;
  // Receiving takes no partition of its own here: the files go into whichever is current in a
  // fresh session.
  ASSERT_EQ(psk_receive_file((dir + "file_solid.xmt_txt").c_str(), &roots), 0);
  ASSERT_EQ(roots.size(), 1u);
  int type = 0, err = 0, faults = -1, states = 0, where = 0, at = 0, zero = 0;
  ENBYTY(&roots[0], &type, &err);
  EXPECT_EQ(type, PSK_BODY_SOLID);
  EXPECT_EQ(count_of(roots[0], PSK_CLASS_FACE), 6);
  EXPECT_EQ(count_of(roots[0], PSK_CLASS_EDGE), 12);
  CHCKEN(&roots[0], &zero, nullptr, &faults, &states, &where, &at, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(faults, 0);
  // Its vertices are the corners of a 0.1 m cube at the origin (the fixture has no curves
  // or surfaces).
  const int cls = PSK_CLASS_VERTEX;
  int list = 0, n = 0;
  IDCOEN(&roots[0], &cls, &list, &n, &err);
  std::set<std::array<long, 3>> corners;
  for (int v : fx_list_items(list)) {
    int point = 0;
    double p[3] = {-1, -1, -1};
    IDPOFV(&v, &point, &err);
    OUTPOI(&point, p, &err);
    EXPECT_EQ(err, 0);
    // Multiplying by 10 and rounding turns 0.0 and 0.1 into 0 and 1, giving whole-number keys. A
    // repeated corner would leave the set with fewer than 8.
    corners.insert({std::lround(p[0] * 10), std::lround(p[1] * 10), std::lround(p[2] * 10)});
    // Compared exactly, without a tolerance: reading the file must give the same double as the
    // literal 0.1.
    for (double x : p) EXPECT_TRUE(x == 0.0 || x == 0.1);
  }
  DELENT(&list, &err);
  EXPECT_EQ(corners.size(), 8u);
  // roots still holds the box from the first file, so a size of 3 also shows that the call
  // replaces the old content.
  ASSERT_EQ(psk_receive_file((dir + "file_several_roots.xmt_txt").c_str(), &roots), 0);
  ASSERT_EQ(roots.size(), 3u);
  std::vector<int> types;
  for (int r : roots) {
    ENBYTY(&r, &type, &err);
    types.push_back(type);
  }
  // The order matters: the roots come back as wire, solid, minimum.
  EXPECT_EQ(types, (std::vector<int>{PSK_BODY_WIRE, PSK_BODY_SOLID, PSK_BODY_MINIMUM}));
}

TEST_F(receive_file, bad_files_are_refused_and_leave_nothing) {
  fx_body box = fx_box({0, 0, 0}, {0.01, 0.02, 0.03});
  ASSERT_EQ(box.ifail, 0);
  const std::string text = text_of(box.body);
  const std::string head = header("TRANSMIT_VERSION=371;\n");
  write("cut_body", text.substr(0, text.size() / 2));
  // The header is whole and just the last 4 characters of the body are missing, so the damage
  // shows only at the very end.
  write("cut_headed", head + text.substr(0, text.size() - 4));
  write("cut_header", head.substr(0, head.size() / 2));
  write("header_only", head);
  // 120 characters take in the first header line (81 with its newline) and 39 of the second, then
  // the body text follows directly.
  write("endless_header", head.substr(0, 120) + text);  // no **END_OF_HEADER line
  write("bad_version", header("TRANSMIT_VERSION=3a1;\n") + text);
  write("not_text", head + "PSK 1\nROOT 1\xff\n" + text);
  write("empty", "");
  write("no_roots", head + "PSK 1\nEND\n");
  // The body is sound and only the version is higher, so this file gets its own error and can be
  // received at the end of the test.
  write("newer", header("TRANSMIT_VERSION=400;\n") + text);
  // The path exists but is no file, and is expected to count as bad content, not as a missing
  // file.
  ASSERT_EQ(mkdir(path("a_folder").c_str(), 0700), 0);
  restart();
  int partition = 0;
  ASSERT_EQ(psk_create_partition(&partition), 0);
  ASSERT_EQ(psk_set_current_partition(partition), 0);
  // Taken after the partition is made and set, so that a difference can only come from the
  // receives.
  const std::string before = psk_dump();
  struct {
    const char* name;
    int want;
  } cases[] = {{"cut_body", PSK_ERR_BAD_TRANSMIT},     {"cut_headed", PSK_ERR_BAD_TRANSMIT},
               {"cut_header", PSK_ERR_BAD_TRANSMIT},   {"header_only", PSK_ERR_BAD_TRANSMIT},
               {"endless_header", PSK_ERR_BAD_TRANSMIT}, {"bad_version", PSK_ERR_BAD_TRANSMIT},
               {"not_text", PSK_ERR_BAD_TRANSMIT},     {"empty", PSK_ERR_BAD_TRANSMIT},
               {"no_roots", PSK_ERR_BAD_TRANSMIT},     {"a_folder", PSK_ERR_BAD_TRANSMIT},
               {"newer", PSK_ERR_NEWER_VERSION},       {"absent", PSK_ERR_FILE_NOT_FOUND}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> roots{-1};
    EXPECT_EQ(psk_receive_file(path(c.name).c_str(), &roots), c.want);
    EXPECT_TRUE(roots.empty());
    // Only malformed content must leave a fault text; the newer and the absent file are told apart
    // by their codes alone.
    if (c.want == PSK_ERR_BAD_TRANSMIT) {
      EXPECT_FALSE(psk_read_bodies_fault().empty());
    }
    // Compared after each file, so the trace names the one that left something behind.
    EXPECT_EQ(psk_dump(), before);
  }
  std::vector<int> roots;
  EXPECT_EQ(psk_receive_file("", &roots), PSK_ERR_BAD_VALUE);
  EXPECT_EQ(psk_receive_file(nullptr, &roots), PSK_ERR_BAD_VALUE);
  // After the refusals a good file reads back as it was written.
  write("good", head + text);
  ASSERT_EQ(psk_receive_file(path("good").c_str(), &roots), 0);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(text_of(roots[0]), text);
  // A part of a newer kernel is received once the version check is off.
  int param = PSK_PARAM_TRANSMIT_VERSION_CHECK, zero = 0, err = 0;
  double real = 0.0;
  // Sets the check to 0. The same file that gave PSK_ERR_NEWER_VERSION above is now accepted.
  SEINTP(&param, &zero, &real, &err);
  ASSERT_EQ(psk_receive_file(path("newer").c_str(), &roots), 0);
  EXPECT_EQ(roots.size(), 1u);
}

TEST_F(receive_file, an_armed_fault_answers_and_changes_nothing) {
  fx_body box = fx_unit_cube();
  ASSERT_EQ(box.ifail, 0);
  write("box", text_of(box.body));
  restart();
  // Taken with the session freshly restarted, so the dump holds nothing of the box that was
  // written to the file.
  const std::string before = psk_dump();
  ASSERT_EQ(psk_fault("psk_receive_file", 1, 922, 0, 0), 0);
  std::vector<int> roots;
  EXPECT_EQ(psk_receive_file(path("box").c_str(), &roots), 922);
  EXPECT_TRUE(roots.empty());
  EXPECT_EQ(psk_dump(), before);
  // The log marks the call as injected, which tells a planted 922 from a real failure.
  EXPECT_EQ(psk_calls().back().injected, 1);
  // The fault was armed for the first call only, so the same file is now received.
  EXPECT_EQ(psk_receive_file(path("box").c_str(), &roots), 0);
}

}  // namespace
