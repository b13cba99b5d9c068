// Receiving part files (GETMOD): the body text form in both file forms through the POSIX
// default and through a registered file interface, the header's version rule and its
// retry switch, and files that are missing, corrupt or without end; and the default's
// filing, which keeps an earlier file when a write fails.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/parasolid/frustrum.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/test_support.h"

namespace {

// Writes part files into a temporary folder or into memory, reads them with GETMOD and checks the
// error, the returned tag and the body text written out again. A typical test makes a body, takes
// its text, stores it, restarts the session and reads it back, because equal text needs a session
// that does not hold those identifiers yet. Refused files must give tag 0 and, where the dump is
// compared, leave the session unchanged. The later tests replace disk access with callbacks, which
// reach their data through globals.
constexpr double kPi = 3.14159265358979323846;

// Builds a header with an 80-character first line and a closing marker padded to 80 (15 + 65). The
// version field goes in between the schema and the units, and must bring its own semicolon and
// newline, as in "TRANSMIT_VERSION=371;\n".
std::string header(const std::string& version_field) {
  std::string h = "**";
  for (char c = 'A'; c <= 'Z'; ++c) h += c;
  for (char c = 'a'; c <= 'z'; ++c) h += c;
  h += std::string(26, '*') + "\n";
  h += "**PARASOLID !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~0123456789**************************\n";
  h += "**PART1;\nMC=unknown;\n**PART2;\nSCH=psk_1;\n" + version_field + "UNITS=m;\n";
  h += "**PART3;\n**END_OF_HEADER" + std::string(65, '*') + "\n";
  return h;
}

void write_file(const std::string& name, const std::string& content) {
  std::ofstream f(name, std::ios::binary);
  f << content;
}

// Gives a test its own folder and session, so that files of one test cannot be found by another.
struct part_files : ::testing::Test {
  std::string dir;
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/psk_part_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    // A registered interface outlives a session restart, so it is taken out here; otherwise later
    // tests would keep calling it in place of the default file access.
    PK_SESSION_register_frustrum(nullptr);
    psk_clear_faults();
    psk_stop_session();
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // Drops the session's bodies but keeps the folder and a registered interface. A failed ASSERT
  // leaves only this function, not the calling test.
  void restart() {
    psk_stop_session();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  // The key has no extension: reading and writing by the default add .x_t or .x_b, so tests add it
  // themselves when they put a file in place.
  std::string key(const char* name) const { return dir + "/" + name; }
};

// The key's length is passed beside it, so no terminating zero is needed. The error is returned
// and not checked, since many tests expect a failure.
int getmod(const std::string& key, int* part) {
  int n = static_cast<int>(key.size()), err = 0;
  GETMOD(key.data(), &n, part, &err);
  return err;
}

// A parameter takes an integer and a real together, and both can matter: the version check is
// switched off by (0, 0.0) but not by (0, 1.0).
void set_param(int param, int ivalue, double rvalue) {
  int err = 0;
  SEINTP(&param, &ivalue, &rvalue, &err);
  ASSERT_EQ(err, 0);
}

std::string text_of(int tag) {
  std::string text;
  EXPECT_EQ(psk_write_bodies(&tag, 1, &text), 0);
  return text;
}

// A cone frustum: r 0.3 and 0.1, height 0.9.
int frustum() {
  const double base[3] = {0.1, 0.2, -0.3}, axis[3] = {0, 0, 1}, r0 = 0.3, r1 = 0.1, h = 0.9;
  int body = 0, err = 0;
  CRCOSO(base, axis, &r0, &r1, &h, &body, &err);
  EXPECT_EQ(err, 0);
  return body;
}
// pi * h / 3 * (r0² + r0 * r1 + r1²), with 0.09 + 0.03 + 0.01 = 0.13, which comes to about 0.1225.
const double kFrustumVolume = kPi * 0.9 / 3 * (0.09 + 0.03 + 0.01);

TEST_F(part_files, text_and_binary_forms_by_default_names) {
  const std::string text = text_of(frustum());
  write_file(key("cone") + ".x_t", text);                    // the bare text
  write_file(key("cone_bin") + ".x_b", header("") + text);   // a header first
  // Without this restart the frustum made above would still hold the identifiers in the text, and
  // the part read back would be written with other ones.
  restart();
  int part = 0;
  ASSERT_EQ(getmod(key("cone"), &part), 0);
  int type = 0, err = 0;
  ENBYTY(&part, &type, &err);
  EXPECT_EQ(type, PSK_BODY_SOLID);
  psk_occt_report rep;
  ASSERT_EQ(psk_occt_convert_report(part, &rep), 0);
  EXPECT_NEAR(rep.volume, kFrustumVolume, 1e-9);
  EXPECT_EQ(text_of(part), text);  // written again, the same text
  // The binary file is looked for only while parameter 6 asks for the binary form.
  EXPECT_EQ(getmod(key("cone_bin"), &part), PSK_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(part, 0);
  restart();  // a second read would renumber the identifiers the first one took
  set_param(PSK_PARAM_BINARY_READ, 2, 2.0);
  ASSERT_EQ(getmod(key("cone_bin"), &part), 0);
  EXPECT_EQ(text_of(part), text);
  // The switch excludes the other form and does not merely prefer one: the text file is there, yet
  // it is no longer found.
  EXPECT_EQ(getmod(key("cone"), &part), PSK_ERR_FILE_NOT_FOUND);
}

// Version 371 is accepted and 400 refused, so the limit lies somewhere from 371 to 399. The body
// text is the same in both files, which leaves the header as the sole cause of the difference.
TEST_F(part_files, newer_version_refused_until_parameter_8_is_cleared) {
  const std::string text = text_of(frustum());
  write_file(key("new") + ".x_t", header("TRANSMIT_VERSION=400;\n") + text);
  write_file(key("current") + ".x_t", header("TRANSMIT_VERSION=371;\n") + text);
  restart();
  int part = 0;
  EXPECT_EQ(getmod(key("current"), &part), 0);
  // Drops the part just received, so that the later read of "new" can give back the identical
  // text.
  restart();
  const std::string before = psk_dump();
  EXPECT_EQ(getmod(key("new"), &part), PSK_ERR_NEWER_VERSION);
  EXPECT_EQ(part, 0);
  EXPECT_EQ(psk_dump(), before);  // nothing received
  set_param(PSK_PARAM_TRANSMIT_VERSION_CHECK, 0, 0.0);
  ASSERT_EQ(getmod(key("new"), &part), 0);
  EXPECT_EQ(text_of(part), text);
  // (0, 0.0) exactly: a real part of 1 keeps the check.
  set_param(PSK_PARAM_TRANSMIT_VERSION_CHECK, 0, 1.0);
  EXPECT_EQ(getmod(key("new"), &part), PSK_ERR_NEWER_VERSION);
}

TEST_F(part_files, missing_and_corrupt_files) {
  const std::string text = text_of(frustum());
  // Half the text breaks off inside the body data, so the reader meets the end of the file where
  // it still needs values.
  std::string cut = text.substr(0, text.size() / 2);
  write_file(key("cut") + ".x_t", cut);
  // The first 200 bytes stop within the second part of the header, well before the end marker, so
  // the body text that follows is never recognised as the start of the data.
  write_file(key("endless") + ".x_t", header("").substr(0, 200) + text);  // no header end
  write_file(key("version") + ".x_t", header("TRANSMIT_VERSION=4x0;\n") + text);
  // Well formed but without a body: a file that yields no part is refused too.
  write_file(key("empty") + ".x_t", "PSK 1\nEND\n");
  restart();
  const std::string before = psk_dump();
  struct {
    const char* name;
    int want;
  } cases[] = {{"absent", PSK_ERR_FILE_NOT_FOUND}, {"cut", PSK_ERR_BAD_TRANSMIT},
               {"endless", PSK_ERR_BAD_TRANSMIT},  {"version", PSK_ERR_BAD_TRANSMIT},
               {"empty", PSK_ERR_BAD_TRANSMIT}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // A start value that is no valid tag shows that GETMOD itself sets the part to 0 on failure.
    int part = -5;
    EXPECT_EQ(getmod(key(k.name), &part), k.want);
    EXPECT_EQ(part, 0);
  }
  EXPECT_EQ(psk_dump(), before);
  int part = 0, n = 0, err = 0;
  // The length decides, not the characters: "x" with length 0 is an empty key, and that is a bad
  // value, not a missing file.
  GETMOD("x", &n, &part, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_VALUE);
}

TEST_F(part_files, endless_files_and_bytes_outside_the_text_are_refused_at_once) {
  // Opened in binary mode and read by iterators, so that zero bytes in the file stay in the
  // string.
  const std::string fixture = [] {
    std::ifstream f(std::string(CAD_TESTDATA_DIR) +
                        "/fuzz/ps_transmit/file_binary_bytes_in_a_field.xmt_txt",
                    std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }();
  // Makes sure the test file still holds the zero byte that the expected message is about.
  ASSERT_NE(fixture.find('\0'), std::string::npos);
  write_file(key("odd") + ".x_t", fixture);
  // The link has an ordinary name but leads to a device that delivers bytes without end. The
  // refusal must come from the kind of file, since reading to the end would not return.
  ASSERT_EQ(symlink("/dev/zero", (key("zero") + ".x_t").c_str()), 0);
  const std::string before = psk_dump();
  struct {
    const char* name;
    std::string fault;
  } cases[] = {{"odd", "byte 0x00 outside the text form at line 30 column 61"},
               {"zero", key("zero") + ".x_t is not a regular file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int part = -5;
    EXPECT_EQ(getmod(key(c.name), &part), PSK_ERR_BAD_TRANSMIT);
    EXPECT_EQ(part, 0);
    // The error code is the same for both cases, so the fault text is what tells the two reasons
    // apart. Lines and columns count from 1.
    EXPECT_EQ(psk_read_bodies_fault(), c.fault);
  }
  EXPECT_EQ(psk_dump(), before);
}

TEST_F(part_files, the_default_files_a_part_whole_or_keeps_the_earlier_file) {
  int cone = frustum();
  const std::string text = text_of(cone);
  PK_PART_transmit_options o;
  ASSERT_EQ(PK_PART_transmit(1, &cone, key("part").c_str(), &o), 0);
  std::ifstream in(key("part") + ".x_t", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  // Another part on a disk that is full after 64 bytes, in a child: 973, and the earlier
  // file stays whole with nothing beside it.
  const double o3[3] = {0, 0, 0}, r = 0.5;
  int sphere = 0, err = 0;
  CRSPSO(o3, &r, &sphere, &err);
  ASSERT_EQ(err, 0);
  // A lowered hard limit cannot be raised again by an ordinary process, so it is set in a child.
  // The child inherits the session and the sphere, and the parent stays unrestricted for the rest
  // of the tests.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit limit = {64, 64};
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the transmit code can report.
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(1);
    // An exit status keeps only 8 bits: 973 & 255 = 205, and the parent masks its expected value
    // likewise. _exit also skips the exit handlers and the fixture's TearDown, which would
    // otherwise remove the folder the parent still needs.
    _exit(PK_PART_transmit(1, &sphere, key("part").c_str(), &o) & 255);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit status to read, so a normal exit is established first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), PSK_ERR_TRANSMIT_WRITE & 255);
  std::ifstream again(key("part") + ".x_t", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), text);
  // The folder must hold the earlier file and nothing else, so a partly written temporary file
  // left behind would fail here.
  EXPECT_EQ(testsupport::folder_names(dir), std::vector<std::string>{"part.x_t"});
  // A folder that is not there.
  EXPECT_EQ(PK_PART_transmit(1, &cone, key("none/part").c_str(), &o), PSK_ERR_TRANSMIT_OPEN);
}

TEST_F(part_files, several_roots_come_as_one_assembly) {
  const double o[3] = {0, 0, 0}, r = 0.5;
  int sphere = 0, err = 0;
  CRSPSO(o, &r, &sphere, &err);
  // The frustum is created after the sphere but stands first among the roots, so the order given
  // differs from the order of creation.
  const int tags[2] = {frustum(), sphere};
  std::string text;
  ASSERT_EQ(psk_write_bodies(tags, 2, &text), 0);
  write_file(key("two") + ".x_t", text);
  restart();
  int part = 0;
  ASSERT_EQ(getmod(key("two"), &part), 0);
  int types[20], ntypes = 0, max = 20;
  ENENTY(&part, &max, types, &ntypes, &err);
  // At least two types are needed before types[1] may be read.
  ASSERT_GE(ntypes, 2);
  EXPECT_EQ(types[1], PSK_CLASS_ASSEMBLY);
  int cls = PSK_CLASS_BODY, list = 0, count = 0;
  IDCOEN(&part, &cls, &list, &count, &err);
  ASSERT_EQ(err, 0);
  std::vector<int> bodies = fx_list_items(list);
  ASSERT_EQ(bodies.size(), 2u);
  // Summing makes the check independent of the order of the bodies: about 0.1225 for the frustum
  // plus 0.5236 for the sphere gives 0.6461.
  double volume = 0;
  for (int b : bodies) {
    psk_occt_report rep;
    ASSERT_EQ(psk_occt_convert_report(b, &rep), 0);
    volume += rep.volume;
  }
  EXPECT_NEAR(volume, kFrustumVolume + 4.0 / 3.0 * kPi * r * r * r, 1e-8);
}

// ---- through a registered file interface ----

// Files held in memory; text read one line per call in pieces of at most `max`.
struct memory_files {
  std::map<std::string, std::string> files;  // name -> content
  std::vector<std::string> opened;           // "guise format key skip"
  std::string current;
  size_t at = 0;
  int open = 0, closes = 0;
};
// The callbacks have no parameter for user data, so they find their files through this pointer. It
// must be set before a read and point to an object that is still alive.
memory_files* g_mem = nullptr;

void mem_open_read(const int* guise, const int* format, const char* key, const int* key_length,
                   const int* skip_header, int* stream, int* status) {
  const std::string k(key, static_cast<size_t>(*key_length));
  std::ostringstream what;
  what << *guise << " " << *format << " " << k << " " << *skip_header;
  // Logged before the lookup, so failed attempts are recorded too.
  g_mem->opened.push_back(what.str());
  auto it = g_mem->files.find(k + (*format == PSK_FR_TEXT ? ".xmt_txt" : ".xmt_bin"));
  if (it == g_mem->files.end()) {
    *stream = 0;
    *status = PSK_FR_OPEN_FAIL;
    return;
  }
  // One content and one position are held, so a single stream, number 7, can be open at a time.
  g_mem->current = it->second;
  g_mem->at = 0;
  g_mem->open = 1;
  *stream = 7;
  *status = PSK_FR_OK;
}

void mem_read(const int* guise, const int* stream, const int* max, char* buffer, int* count,
              int* status) {
  (void)guise;
  *count = 0;
  if (*stream != 7 || !g_mem->open) {
    *status = PSK_FR_BAD_STREAM;
    return;
  }
  const std::string& s = g_mem->current;
  // The comparison is >= because a last line without a newline leaves the position one past the
  // size.
  if (g_mem->at >= s.size()) {
    *status = PSK_FR_END_OF_FILE;
    return;
  }
  size_t end = s.find('\n', g_mem->at);
  if (end == std::string::npos) end = s.size();
  // A line of 10 characters with a max of 4 is handed over as 4, 4 and 2. An empty line gives a
  // count of 0 with an OK status, which is different from the end of the file.
  size_t n = std::min(end - g_mem->at, static_cast<size_t>(*max));
  s.copy(buffer, n, g_mem->at);
  g_mem->at += n;
  if (g_mem->at == end) ++g_mem->at;  // the line end is not handed over
  *count = static_cast<int>(n);
  *status = PSK_FR_OK;
}

void mem_close(const int*, const int* stream, const int* action, int* status) {
  EXPECT_EQ(*action, PSK_FR_CLOSE_KEEP);
  *status = *stream == 7 && g_mem->open ? PSK_FR_OK : PSK_FR_BAD_STREAM;
  g_mem->open = 0;
  ++g_mem->closes;
}

// An interface that never reports the end: every read a full piece of 0 bytes.
void zero_open_read(const int*, const int*, const char*, const int*, const int*, int* stream,
                    int* status) {
  *stream = 3;
  *status = PSK_FR_OK;
}
// Counts the reads, so the test can show that the reader stopped after the first piece and did not
// gather more.
int g_zero_reads = 0;
void zero_read(const int*, const int*, const int* max, char* buffer, int* count, int* status) {
  ++g_zero_reads;
  std::fill(buffer, buffer + *max, '\0');
  *count = *max;
  *status = PSK_FR_OK;
}
void zero_close(const int*, const int*, const int*, int* status) { *status = PSK_FR_OK; }

TEST_F(part_files, an_interface_without_end_is_cut_off_at_the_first_byte_outside_the_text) {
  psk_frustrum fr;
  fr.open_read = zero_open_read;
  fr.read = zero_read;
  fr.close = zero_close;
  // Registered in the running session with no restart, since nothing is made here that a read
  // could collide with.
  ASSERT_EQ(PK_SESSION_register_frustrum(&fr), 0);
  g_zero_reads = 0;
  int part = -5;
  EXPECT_EQ(getmod("zero", &part), PSK_ERR_BAD_TRANSMIT);
  EXPECT_EQ(part, 0);
  EXPECT_EQ(g_zero_reads, 1);
  EXPECT_EQ(psk_read_bodies_fault(), "byte 0x00 outside the text form at line 1 column 1");
}

TEST_F(part_files, read_through_registered_interface) {
  // A B-curve of 6000 points makes a text line far longer than one read.
  std::vector<double> points, knots;
  for (int i = 0; i < 6000; ++i) {
    points.insert(points.end(), {0.001 * i, std::sin(0.001 * i) / 3, 0.125});
  }
  // Cubic, clamped: 4 zeros, 1 .. 5996, 4 times 5997.
  for (int i = 0; i < 6004; ++i) knots.push_back(std::min(std::max(i - 3, 0), 5997));
  int dim = 3, order = 4, n = 6000, zero = 0, result = 0, curve = 0, err = 0;
  CRBSPC(&dim, &order, &n, points.data(), knots.data(), &zero, &result, &curve, &err);
  ASSERT_EQ(err, 0);
  int none = 0, wire = 0;
  CRBYGE(&curve, &none, nullptr, nullptr, &wire, &err);
  ASSERT_EQ(err, 0);
  const std::string text = text_of(wire);
  // Measures the longest line of the text. The assertion after it keeps the test meaningful: were
  // the points written over many short lines, the joining of pieces would go untested.
  size_t longest = 0, from = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; from = at + 1, at = text.find('\n', from))
    longest = std::max(longest, at - from);
  ASSERT_GT(longest, 200000u);

  memory_files mem;
  g_mem = &mem;
  mem.files["parts/wire.xmt_txt"] = header("TRANSMIT_VERSION=0;\n") + text;
  psk_frustrum fr;
  fr.open_read = mem_open_read;
  fr.read = mem_read;
  fr.close = mem_close;
  ASSERT_EQ(PK_SESSION_register_frustrum(&fr), 0);
  restart();
  int part = 0;
  ASSERT_EQ(getmod("parts/wire", &part), 0);
  EXPECT_EQ(text_of(part), text);
  ASSERT_EQ(mem.opened.size(), 1u);
  // The last field, 0, means the interface was not asked to skip the header, so it hands the
  // header over with the text.
  EXPECT_EQ(mem.opened[0], "4 2 parts/wire 0");  // transmit guise, text, the key as given
  EXPECT_EQ(mem.closes, 1);
  // Not on disk under the default name either: the interface is the only road.
  EXPECT_EQ(getmod("parts/none", &part), PSK_ERR_FILE_NOT_FOUND);
  // Still 1: an open that failed gives no stream, so no close may follow it.
  EXPECT_EQ(mem.closes, 1);
  // Cleared before mem goes out of scope, while the interface stays registered until TearDown.
  g_mem = nullptr;
}

}  // namespace
