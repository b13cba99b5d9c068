// The modeller started through a file interface: STAMOD and STOMOD, the journal and the
// roll-back file written through the interface's callbacks, PK_PART_transmit's file and its
// codes, the model size, copies and orphans.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/frustrum.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"

namespace {

// ---- an interface that keeps its files in memory and logs its calls ----

struct mem_file {
  int guise = 0;
  std::string key;
  std::string header;  // part 2 text the kernel passed
  std::string data;
  bool open = false;
  bool dropped = false;
};

// The callbacks share one global instance of this, and SetUp replaces it with a fresh one, so
// logs, files and planned failures do not pass from test to test. Streams are numbered from 1,
// which leaves 0 for an open that failed.
struct mem_frustrum {
  std::vector<std::string> calls;
  std::map<std::string, mem_file> files;  // by key + guise
  std::map<int, std::string> streams;     // open stream -> file name
  int next_stream = 1;
  // The one position of the roll-back file: seek sets it, a write moves it on by the bytes
  // written, tell reports it.
  size_t rollback_at = 0;
  // Failures to answer.
  int fail_open_guise = 0;
  // Answered when a file of guise fail_open_guise is opened for writing; opens for other guises go
  // through.
  int open_status = PSK_FR_OPEN_FAIL;
  int fail_write_after = -1;  // writes to a transmit file that succeed before one fails
  bool fail_rollback = false;
  // Read position by stream, so a file opened twice is read from its start each time.
  std::map<int, size_t> read_at;
};
mem_frustrum g_fr;

// The guise is part of the name, so a journal and a transmit file may share a key: "run/journal"
// with guise 3 becomes "run/journal#3".
std::string file_name(int guise, const std::string& key) {
  return key + "#" + std::to_string(guise);
}

void set(int* status, int v) { *status = v; }

void m_start(int* status) {
  g_fr.calls.push_back("start");
  set(status, PSK_FR_OK);
}
void m_stop(int* status) {
  g_fr.calls.push_back("stop");
  set(status, PSK_FR_OK);
}
void m_open_write(const int* guise, const int*, const char* key, const int* key_length,
                  const char* header, const int* header_length, int* stream, int* status) {
  // The length comes apart from the text, so the key is cut by it and no terminator is needed.
  const std::string k(key, static_cast<size_t>(*key_length));
  // Logged before the refusal below, so an open that fails still shows in the call log.
  g_fr.calls.push_back("open_write " + std::to_string(*guise) + " " + k);
  *stream = 0;
  if (*guise == g_fr.fail_open_guise) return set(status, g_fr.open_status);
  mem_file f;
  f.guise = *guise;
  f.key = k;
  f.header.assign(header, static_cast<size_t>(*header_length));
  f.open = true;
  const std::string name = file_name(*guise, k);
  // Opening a name that exists replaces the file, its old text and dropped mark included; a part
  // transmitted again under the same key starts from empty.
  g_fr.files[name] = f;
  *stream = g_fr.next_stream++;
  g_fr.streams[*stream] = name;
  set(status, PSK_FR_OK);
}
void m_open_read(const int* guise, const int*, const char* key, const int* key_length,
                 const int*, int* stream, int* status) {
  const std::string name = file_name(*guise, std::string(key, static_cast<size_t>(*key_length)));
  *stream = 0;
  auto it = g_fr.files.find(name);
  // A dropped file stays in the map for the tests to look at, but to a reader it is gone.
  if (it == g_fr.files.end() || it->second.dropped) return set(status, PSK_FR_OPEN_FAIL);
  *stream = g_fr.next_stream++;
  g_fr.streams[*stream] = name;
  g_fr.read_at[*stream] = 0;
  set(status, PSK_FR_OK);
}
// Hands out one line per call without its line end. From "ab\ncd" the first read gives "ab" and
// the second "cd"; a line longer than max comes in pieces. An empty line is a count of 0 with
// status OK, which is not the end of the file.
void m_read(const int*, const int* stream, const int* max, char* buffer, int* count,
            int* status) {
  const std::string& data = g_fr.files[g_fr.streams[*stream]].data;
  size_t& at = g_fr.read_at[*stream];
  *count = 0;
  // The end is reported by the read after the last line, not together with it.
  if (at >= data.size()) return set(status, PSK_FR_END_OF_FILE);
  size_t end = data.find('\n', at);
  if (end == std::string::npos) end = data.size();
  const size_t n = std::min(end - at, static_cast<size_t>(*max));
  data.copy(buffer, n, at);
  *count = static_cast<int>(n);
  at += n;
  // The line end is passed over only when the whole line has been handed out; after a piece cut at
  // max the next read goes on inside the line. Text that ends without a line end leaves nothing to
  // pass over.
  if (at == end && at < data.size()) ++at;  // past the line end
  set(status, PSK_FR_OK);
}
void m_write(const int* guise, const int* stream, const int* count, const char* buffer,
             int* status) {
  mem_file& f = g_fr.files[g_fr.streams[*stream]];
  // With 3, three transmit writes pass while the counter goes to 0, the fourth finds 0 and fails,
  // and the decrement leaves -1, which switches the failure off again. Writes of other guises do
  // not count.
  if (*guise == PSK_FR_TRANSMIT && g_fr.fail_write_after >= 0 && g_fr.fail_write_after-- == 0)
    return set(status, PSK_FR_WRITE_FAIL);
  const std::string text(buffer, static_cast<size_t>(*count));
  if (*guise == PSK_FR_ROLLBACK) {
    g_fr.calls.push_back("write 1 at " + std::to_string(g_fr.rollback_at));
    // Overwrites from the current position and lengthens the file where the text runs past its
    // end. The position is held to the file's size because std::string::replace throws when it
    // starts beyond the end.
    f.data.replace(std::min(g_fr.rollback_at, f.data.size()), text.size(), text);
    g_fr.rollback_at += text.size();
  } else {
    f.data += text;
  }
  set(status, PSK_FR_OK);
}
void m_close(const int* guise, const int* stream, const int* action, int* status) {
  // The stream is looked up with find, so closing one that is unknown or already closed answers an
  // error and does not create an empty file entry.
  auto it = g_fr.streams.find(*stream);
  if (it == g_fr.streams.end()) return set(status, PSK_FR_BAD_STREAM);
  mem_file& f = g_fr.files[it->second];
  g_fr.calls.push_back("close " + std::to_string(*guise) + " action " + std::to_string(*action));
  f.open = false;
  // Dropping sets a mark and keeps the text, so a test can tell a dropped file from one that was
  // not opened at all.
  if (*action == PSK_FR_CLOSE_DROP) f.dropped = true;
  g_fr.streams.erase(it);
  set(status, PSK_FR_OK);
}
// This callback gets no key, so the file has a fixed name. It grants the full size asked for and
// logs that size, which lets a test see what the session parameter came to.
void m_open_rollback(const int*, const int* max_size, int* size, int* stream, int* status) {
  g_fr.calls.push_back("open_rollback " + std::to_string(*max_size));
  *stream = 0;
  if (g_fr.fail_rollback) return set(status, PSK_FR_OPEN_FAIL);
  mem_file f;
  f.guise = PSK_FR_ROLLBACK;
  f.key = "rollback";
  f.open = true;
  g_fr.files[file_name(PSK_FR_ROLLBACK, "rollback")] = f;
  *stream = g_fr.next_stream++;
  g_fr.streams[*stream] = file_name(PSK_FR_ROLLBACK, "rollback");
  *size = *max_size;
  set(status, PSK_FR_OK);
}
void m_seek(const int*, const int*, const int64_t* position, int* status) {
  g_fr.calls.push_back("seek " + std::to_string(*position));
  // Positions are byte offsets from the start of the file, as the comparison with record lengths
  // in the roll-back test relies on.
  g_fr.rollback_at = static_cast<size_t>(*position);
  set(status, PSK_FR_OK);
}
void m_tell(const int*, const int*, int64_t* position, int* status) {
  g_fr.calls.push_back("tell");
  *position = static_cast<int64_t>(g_fr.rollback_at);
  set(status, PSK_FR_OK);
}

psk_frustrum mem_table() {
  psk_frustrum t;
  t.start = m_start;
  t.stop = m_stop;
  t.open_read = m_open_read;
  t.open_write = m_open_write;
  t.close = m_close;
  t.read = m_read;
  t.write = m_write;
  t.open_rollback = m_open_rollback;
  t.seek = m_seek;
  t.tell = m_tell;
  return t;
}

// Returns the code that STAMOD leaves in its last argument; the version is handed on only to
// callers that ask for it. The name goes as text and length.
int stamod(int journal, const std::string& name, int* version = nullptr) {
  const int n = static_cast<int>(name.size()), zero = 0;
  int v = 0, err = 0;
  STAMOD(&journal, &n, name.data(), &zero, nullptr, &v, &err);
  if (version) *version = v;
  return err;
}

int stomod() {
  int err = 0;
  STOMOD(&err);
  return err;
}

// Files one part and returns the code. Without options the defaults apply, and these give transmit
// version 371 in the header.
int transmit(int part, const std::string& key, const PK_PART_transmit_options& o = {}) {
  return PK_PART_transmit(1, &part, key.c_str(), &o);
}

// The value starts at -1, so a call that fails to fill it in does not look like a count of 0. An
// error marks the test as failed but lets it run on.
double oustat(int token) {
  double v = -1;
  int err = 0;
  OUSTAT(&token, &v, &err);
  EXPECT_EQ(err, 0);
  return v;
}

// A cube with its low corner at (x0, 0, 0): box(5) runs from 5 to 6 in x. Callers space x0 so that
// the cubes stay apart.
int box(double x0 = 0, double size = 1) {
  fx_body b = fx_box({x0, 0, 0}, {x0 + size, size, size});
  EXPECT_EQ(b.ifail, 0);
  return b.body;
}

// Looking up a name that is missing adds an empty file under it, so a test that wants to show a
// file was not written must use files.count. The reference stays good while other files are added,
// but opening the same name for writing changes what it shows.
const mem_file& file(int guise, const std::string& key) {
  return g_fr.files[file_name(guise, key)];
}

struct kernel_session : ::testing::Test {
  void SetUp() override {
    // Comes before the registration, so the interface starts from an empty log and no planned
    // failures.
    g_fr = mem_frustrum{};
    const psk_frustrum t = mem_table();
    PK_SESSION_register_frustrum(&t);
    psk_clear_faults();
  }
  void TearDown() override {
    // A test may end with its session running, by design or after a failed ASSERT. It is stopped
    // here while the interface is still registered.
    if (psk_session_running()) psk_stop_session();
    PK_SESSION_register_frustrum(nullptr);
    // The environment belongs to the process, so faults left by a test that broke off would reach
    // the sessions of later tests.
    unsetenv("PSK_FAULTS");
    psk_clear_faults();
  }
};

TEST_F(kernel_session, stamod_needs_an_interface_and_restarts_after_932) {
  PK_SESSION_register_frustrum(nullptr);
  EXPECT_EQ(stamod(0, "/tmp/qvcpsw"), PSK_ERR_NO_FRUSTRUM);
  EXPECT_FALSE(psk_session_running());
  const psk_frustrum t = mem_table();
  PK_SESSION_register_frustrum(&t);
  int version = 0;
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw", &version), 0);
  EXPECT_EQ(version, PSK_KERNEL_VERSION);
  // Kept to show below that a tag does not outlive its session.
  const int stale = box();
  // Running already: 932; the writer's answer is STOMOD and STAMOD once more.
  EXPECT_EQ(stamod(0, "/tmp/qvcpsw"), PSK_ERR_RUNNING);
  EXPECT_TRUE(psk_session_running());
  EXPECT_EQ(stomod(), 0);
  EXPECT_EQ(stomod(), PSK_ERR_NOT_STARTED);
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  int type = 0, err = 0;
  ENBYTY(&stale, &type, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TAG);  // tags of the first session are gone
  EXPECT_EQ(stomod(), 0);
  // The refused calls leave no trace here: neither the STAMOD that answered 932 nor the second
  // STOMOD reached the interface.
  const std::vector<std::string> want = {"start", "stop", "start", "stop"};
  EXPECT_EQ(g_fr.calls, want);  // no journal asked for, no mark set: no file opened
}

// A child process's faults arm it once and count on across its sessions.
TEST_F(kernel_session, faults_from_the_environment_carry_over_sessions) {
  // An entry is function, number of the call, code. The first STAMOD is to answer 932 and the
  // second CRCAPO 901, counted over the whole process and not per session.
  ASSERT_EQ(setenv("PSK_FAULTS", "STAMOD:1:932,CRCAPO:2:901", 1), 0);
  EXPECT_EQ(stamod(0, "/tmp/qvcpsw"), PSK_ERR_RUNNING);
  EXPECT_EQ(stomod(), PSK_ERR_NOT_STARTED);  // an injected answer leaves nothing running
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);     // the retry is not refused again
  const double p = 0.5;
  int point = 0, err = 0;
  CRCAPO(&p, &p, &p, &point, &err);
  EXPECT_EQ(err, 0);
  // One CRCAPO has been counted by now. If the new session started the count afresh, the next call
  // would be the first again and would succeed.
  ASSERT_EQ(stomod(), 0);
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  CRCAPO(&p, &p, &p, &point, &err);  // the second call of the process
  EXPECT_EQ(err, PSK_ERR_OUT_OF_MEMORY);
  CRCAPO(&p, &p, &p, &point, &err);
  EXPECT_EQ(err, 0);
  ASSERT_EQ(stomod(), 0);
  unsetenv("PSK_FAULTS");
}

TEST_F(kernel_session, the_journal_holds_the_call_log_and_stays) {
  ASSERT_EQ(stamod(1, "run/journal"), 0);
  const double p[3] = {1, 2, 3};
  // No entity has this tag, which makes ENBYTY fail in a known way.
  int point = 0, err = 0, bad = 999999;
  CRCAPO(&p[0], &p[1], &p[2], &point, &err);
  ENBYTY(&bad, &point, &err);  // a failing call is journalled with its code
  EXPECT_EQ(err, PSK_ERR_BAD_TAG);
  // The log is taken while the session runs; what STOMOD adds is worked out below and compared
  // with the file.
  const std::string log = psk_call_log_text();
  // Log lines are numbered from 1, so the line of the STOMOD still to come has the number of calls
  // so far plus one.
  const int next = static_cast<int>(psk_calls().size()) + 1;
  ASSERT_EQ(stomod(), 0);
  const mem_file& j = file(PSK_FR_JOURNAL, "run/journal");
  EXPECT_EQ(j.header, "SCH=psk_1;UNITS=m;");
  // STOMOD's own line must be in the file too, so it has to be written before the journal is
  // closed.
  EXPECT_EQ(j.data, log + std::to_string(next) + " STOMOD  -> 0\n");
  EXPECT_NE(j.data.find("STAMOD journal 1 name run/journal -> 0\n"), std::string::npos);
  EXPECT_NE(j.data.find("ENBYTY body 999999 -> 9001\n"), std::string::npos);
  EXPECT_FALSE(j.open);
  EXPECT_FALSE(j.dropped);
  // Guise 3 is the journal and action 1 keeps the file; action 2 would drop it.
  EXPECT_NE(std::find(g_fr.calls.begin(), g_fr.calls.end(), "close 3 action 1"), g_fr.calls.end());
}

TEST_F(kernel_session, a_journal_that_cannot_open_gives_27_and_leaves_nothing_running) {
  // Stays set to the end of the test, so the last STAMOD can succeed only if it does not try to
  // open a journal.
  g_fr.fail_open_guise = PSK_FR_JOURNAL;
  EXPECT_EQ(stamod(1, "/no/such/folder/j"), PSK_ERR_JOURNAL);
  EXPECT_FALSE(psk_session_running());
  // The interface was already started when the journal failed, so it has to be stopped again
  // before STAMOD returns 27.
  const std::vector<std::string> want = {"start", "open_write 3 /no/such/folder/j", "stop"};
  EXPECT_EQ(g_fr.calls, want);
  // Journalling off: the same name is never opened.
  EXPECT_EQ(stamod(0, "/no/such/folder/j"), 0);
}

TEST_F(kernel_session, the_rollback_file_gets_a_record_per_mark_and_roll_back_restores) {
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  // Set before the first mark, because that is when the roll-back file is opened; the number turns
  // up again in the open_rollback entry of the log.
  int err = 0, size_param = PSK_PARAM_ROLLBACK_SIZE, size = 3000000;
  double unused = 0.0;
  SEINTP(&size_param, &size, &unused, &err);
  const int kept = box();
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  box(5);
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  const std::string at_second = psk_dump();
  // After the second mark one body is made and an older one deleted, so rolling back has to take
  // an entity away as well as bring one back.
  box(10);
  DELENT(&kept, &err);
  ASSERT_EQ(err, 0);
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(psk_dump(), at_second);
  ROLBLM(&err);  // the mark stays: back to it again
  EXPECT_EQ(psk_dump(), at_second);
  const std::string rollback = file(PSK_FR_ROLLBACK, "rollback").data;
  // Length of the first record with its line end, which is also where the second record begins.
  const size_t first_end = rollback.find('\n') + 1;
  EXPECT_EQ(rollback.substr(0, 5), "mark ");
  // The first mark opens the file, and each of the two marks seeks, writes one record and asks for
  // the position. The two roll-backs write nothing: both seek to the end of the second record,
  // which is the end of the file, since the mark stays in force.
  const std::vector<std::string> want = {"start",
                                         "open_rollback 3000000",
                                         "seek 0",
                                         "write 1 at 0",
                                         "tell",
                                         "seek " + std::to_string(first_end),
                                         "write 1 at " + std::to_string(first_end),
                                         "tell",
                                         "seek " + std::to_string(rollback.size()),
                                         "seek " + std::to_string(rollback.size())};
  EXPECT_EQ(g_fr.calls, want);
  ASSERT_EQ(stomod(), 0);
  EXPECT_EQ(g_fr.calls.back(), "stop");
  // The file is closed before the interface is stopped. Its guise is 1, and action 1 keeps it.
  EXPECT_EQ(g_fr.calls[g_fr.calls.size() - 2], "close 1 action 1");
}

TEST_F(kernel_session, a_rollback_file_that_cannot_open_fails_the_mark) {
  g_fr.fail_rollback = true;
  // STAMOD still succeeds, as the roll-back file is not opened until the first mark.
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  int err = 0;
  ROLSMK(&err);
  EXPECT_EQ(err, PSK_ERR_UNSUPPORTED);
  ROLBLM(&err);
  EXPECT_EQ(err, PSK_ERR_UNSUPPORTED);  // no mark was set
}

TEST_F(kernel_session, a_transmitted_part_is_the_body_text_under_the_version_header) {
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  const int b = box();
  std::string text;
  // The same body written straight to a string is the expected file text, so the test does not
  // depend on the format.
  ASSERT_EQ(psk_write_bodies(&b, 1, &text), 0);
  ASSERT_EQ(transmit(b, "out/part"), 0);
  // A reference into the interface's map. The later transmit under the same key writes over this
  // file, which is why a copy is taken before the session is stopped.
  const mem_file& f = file(PSK_FR_TRANSMIT, "out/part");
  EXPECT_EQ(f.header, "SCH=psk_1;TRANSMIT_VERSION=371;UNITS=m;");
  EXPECT_EQ(f.data, text);
  EXPECT_FALSE(f.open);
  PK_PART_transmit_options o;
  // The version asked for is passed on in the header in place of the default 371.
  o.transmit_version = 200;
  ASSERT_EQ(transmit(b, "out/old", o), 0);
  EXPECT_EQ(file(PSK_FR_TRANSMIT, "out/old").header, "SCH=psk_1;TRANSMIT_VERSION=200;UNITS=m;");
  // Received into a new session and filed again: the same file, byte for byte.
  const mem_file first = f;
  ASSERT_EQ(stomod(), 0);
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  // GETMOD takes the key with its length; "out/part" has 8 characters.
  int part = 0, err = 0, n = 8;
  GETMOD("out/part", &n, &part, &err);
  ASSERT_EQ(err, 0);
  psk_occt_report rep;
  ASSERT_EQ(psk_occt_convert_report(part, &rep), 0);
  // The received body is a real solid with the volume of the unit cube, not just text that happens
  // to compare equal.
  EXPECT_NEAR(rep.volume, 1.0, 1e-12);
  ASSERT_EQ(transmit(part, "out/part"), 0);
  EXPECT_EQ(file(PSK_FR_TRANSMIT, "out/part").data, first.data);
  EXPECT_EQ(file(PSK_FR_TRANSMIT, "out/part").header, first.header);
}

TEST_F(kernel_session, transmit_options_names_and_file_failures_have_their_codes) {
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  const int b = box();
  // One row per option that may not differ from its default. The change is a plain function
  // pointer, so the lambdas below must not capture anything.
  struct option_case {
    const char* what;
    void (*change)(PK_PART_transmit_options*);
    int code;
  };
  const option_case cases[] = {
      {"version", [](PK_PART_transmit_options* o) { o->version = 3; }, PSK_ERR_BAD_TOKEN},
      {"format", [](PK_PART_transmit_options* o) { o->format = 18221; }, PSK_ERR_BAD_TOKEN},
      {"flag1", [](PK_PART_transmit_options* o) { o->flag1 = 0; }, PSK_ERR_BAD_TOKEN},
      {"flag2", [](PK_PART_transmit_options* o) { o->flag2 = 1; }, PSK_ERR_BAD_TOKEN},
      {"pointer", [](PK_PART_transmit_options* o) { o->pointer = o; }, PSK_ERR_BAD_TOKEN},
      {"token", [](PK_PART_transmit_options* o) { o->token = 26131; }, PSK_ERR_BAD_TOKEN},
      {"v372", [](PK_PART_transmit_options* o) { o->transmit_version = 372; },
       PSK_ERR_BAD_TRANSMIT_VERSION},
      {"v-1", [](PK_PART_transmit_options* o) { o->transmit_version = -1; },
       PSK_ERR_BAD_TRANSMIT_VERSION},
  };
  for (const option_case& oc : cases) {
    // Fresh defaults for each row, so the code returned belongs to the one field that was changed.
    PK_PART_transmit_options o;
    oc.change(&o);
    EXPECT_EQ(transmit(b, "k", o), oc.code) << oc.what;
  }
  EXPECT_EQ(transmit(b, ""), PSK_ERR_BAD_FILE_NAME);
  EXPECT_EQ(transmit(b, std::string(257, 'k')), PSK_ERR_BAD_FILE_NAME);
  // A list is a live tag but not a part, so the answer is the wrong class and not a bad tag.
  int list = fx_tag_list({b});
  EXPECT_EQ(transmit(list, "k"), PSK_ERR_WRONG_CLASS);
  EXPECT_TRUE(g_fr.files.empty());  // none of these opened a file
  // The interface's answers.
  g_fr.fail_open_guise = PSK_FR_TRANSMIT;
  // The interface's status decides the code: a bad name gives the same code as the names refused
  // above, a plain failure to open gives the transmit open code.
  g_fr.open_status = PSK_FR_BAD_NAME;
  EXPECT_EQ(transmit(b, " k"), PSK_ERR_BAD_FILE_NAME);
  g_fr.open_status = PSK_FR_OPEN_FAIL;
  EXPECT_EQ(transmit(b, "k"), PSK_ERR_TRANSMIT_OPEN);
  g_fr.fail_open_guise = 0;
  // Three writes pass and the fourth fails, so part of the file is already there and has to be
  // dropped when it is closed.
  g_fr.fail_write_after = 3;
  EXPECT_EQ(transmit(b, "k"), PSK_ERR_TRANSMIT_WRITE);
  EXPECT_TRUE(file(PSK_FR_TRANSMIT, "k").dropped);  // closed with action 2
  // Codes only injection reaches; nothing is written.
  for (int code : {PSK_ERR_TRANSMIT_NOT_VALID, PSK_ERR_SCHEMA_FILE, PSK_ERR_DISK_FULL}) {
    // The 1 counts from the moment the fault is set: the transmits made earlier in this test do
    // not use it up. Each fault serves one call, so the loop sets a new one for every code.
    ASSERT_EQ(psk_fault("PK_PART_transmit", 1, code, 0, 0), 0);
    EXPECT_EQ(transmit(b, "inj"), code);
  }
  // Asked with count, because file() would add the very entry that must be missing.
  EXPECT_EQ(g_fr.files.count(file_name(PSK_FR_TRANSMIT, "inj")), 0u);
  EXPECT_EQ(transmit(b, "inj"), 0);
}

TEST_F(kernel_session, the_model_size_grows_per_body_and_falls_when_bodies_go) {
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  // Scales the reported sizes up, so that one small box adds more than the 1000 bytes the loop
  // below asks for.
  psk_set_size_scale(1000.0);
  // The model size is the bytes made less the bytes freed. Both are running totals, so a deletion
  // shows as more freed and not as less made.
  double last = oustat(PSK_STATUS_BYTES_MADE) - oustat(PSK_STATUS_BYTES_FREED);
  std::vector<int> bodies;
  for (int i = 0; i < 3; ++i) {
    bodies.push_back(box(2.0 * i));
    const double size = oustat(PSK_STATUS_BYTES_MADE) - oustat(PSK_STATUS_BYTES_FREED);
    EXPECT_GT(size, last + 1000.0);
    last = size;
  }
  // Read after the last box and before the deletion, so the rise can only come from the deleted
  // body.
  const double freed = oustat(PSK_STATUS_BYTES_FREED);
  int err = 0;
  DELENT(&bodies[2], &err);
  EXPECT_GT(oustat(PSK_STATUS_BYTES_FREED), freed);
  // Entities rolled away count as given back.
  ROLSMK(&err);
  // The box made after the mark raises the bytes made; rolling it away must raise the bytes freed
  // by the same amount, which leaves the difference where it was.
  const double before = oustat(PSK_STATUS_BYTES_MADE) - oustat(PSK_STATUS_BYTES_FREED);
  box(20);
  ROLBLM(&err);
  EXPECT_DOUBLE_EQ(oustat(PSK_STATUS_BYTES_MADE) - oustat(PSK_STATUS_BYTES_FREED), before);
  int token = 13206;
  double v = 0;
  OUSTAT(&token, &v, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
}

// Seconds to file `n` boxes as one assembly and receive them in a new session (best of 3).
double transmit_receive_seconds(int n) {
  // Larger than any time to be measured, so the first round replaces it.
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
    int type = PSK_ASSEMBLY_TYPE, assembly = 0, err = 0, itype = PSK_INSTANCE_TYPE, none = 0;
    CREASS(&type, &assembly, &err);
    for (int i = 0; i < n; ++i) {
      int b = box(2.0 * i), ins = 0;
      // Each box is placed in the assembly without a transform, as the tag given for it is 0. The
      // boxes already lie 2 apart.
      CREINS(&assembly, &b, &none, &itype, &ins, &err);
    }
    // Processor time, not wall time: a loaded machine must not make it look quadratic.
    const std::clock_t t0 = std::clock();
    // The clock starts after the boxes are built, so it covers filing, the change of session and
    // receiving, and not the modelling.
    EXPECT_EQ(transmit(assembly, "many"), 0);
    EXPECT_EQ(stomod(), 0);
    EXPECT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
    int part = 0, len = 4;
    GETMOD("many", &len, &part, &err);
    EXPECT_EQ(err, 0);
    const std::clock_t t1 = std::clock();
    // Counts the instances of the received assembly: a quick run that lost bodies must not pass as
    // a fast one. The clock has been read by now.
    int list = 0, count = 0, cls = PSK_CLASS_INSTANCE;
    IDCOEN(&part, &cls, &list, &count, &err);
    EXPECT_EQ(count, n);
    EXPECT_EQ(stomod(), 0);
    best = std::min(best, double(t1 - t0) / CLOCKS_PER_SEC);
  }
  return best;
}

TEST_F(kernel_session, a_thousand_bodies_go_out_and_back_in_linear_time) {
  // The limit of 8 lies between the factor 4 of linear work and the 16 of quadratic work, and 0.05
  // s covers the clock's grain. If 250 bodies take 0.1 s the limit is 0.85 s, where linear work
  // needs about 0.4 s and quadratic work about 1.6 s.
  const double small = transmit_receive_seconds(250);
  const double large = transmit_receive_seconds(1000);
  // Four times the bodies: about four times the time, far from sixteen.
  EXPECT_LT(large, 8.0 * small + 0.05) << small << " s for 250, " << large << " s for 1000";
}

TEST_F(kernel_session, copies_are_whole_and_independent_lists_shallow) {
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  const int b = box();
  int copy = 0, err = 0;
  COPYEN(&b, &copy, &err);
  ASSERT_EQ(err, 0);
  ASSERT_NE(copy, b);
  // No face or surface is shared.
  auto surfaces_of = [](int body) {
    int cls = PSK_CLASS_FACE, list = 0, count = 0, e = 0;
    IDCOEN(&body, &cls, &list, &count, &e);
    std::vector<int> out;
    // Puts the tag of each face and of its surface in one vector, so a single comparison covers
    // topology and geometry.
    for (int f : fx_list_items(list)) {
      int s = 0, sense = 0;
      IDSOFF(&f, &s, &sense, &e);
      out.push_back(f);
      out.push_back(s);
    }
    return out;
  };
  const std::vector<int> mine = surfaces_of(b), theirs = surfaces_of(copy);
  // Six faces with a surface each; an empty answer would let the loop below pass without checking
  // anything.
  ASSERT_EQ(theirs.size(), 12u);
  for (int t : theirs) EXPECT_EQ(std::count(mine.begin(), mine.end(), t), 0) << t;
  // Moving the copy leaves the original where it was; deleting the original leaves the copy.
  const double x[3] = {1, 0, 0};
  double d = 5.0;
  int move = 0;
  CRETRA(x, &d, &move, &err);
  APPTRA(&copy, &move, &err);
  ASSERT_EQ(err, 0);
  // Entries 0 to 2 are the low corner and 3 to 5 the high one. Moved by 5 along x, the copy runs
  // from 5 to 6.
  double box_b[6], box_c[6];
  ENBXEN(&b, box_b, &err);
  ENBXEN(&copy, box_c, &err);
  EXPECT_NEAR(box_b[0], 0.0, 1e-12);
  EXPECT_NEAR(box_c[0], 5.0, 1e-12);
  EXPECT_NEAR(box_c[3], 6.0, 1e-12);
  DELENT(&b, &err);
  ASSERT_EQ(err, 0);
  // The count starts at -1, so the 0 expected below must have come from CHCKEN.
  int nopts = 0, count = -1, states = 0, ents = 0, positions = 0;
  CHCKEN(&copy, &nopts, nullptr, &count, &states, &ents, &positions, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(count, 0);
  psk_occt_report rep;
  ASSERT_EQ(psk_occt_convert_report(copy, &rep), 0);
  EXPECT_NEAR(rep.volume, 1.0, 1e-12);
  // A list copy holds the same items.
  const int list = fx_tag_list({copy, move});
  int list_copy = 0;
  COPYEN(&list, &list_copy, &err);
  ASSERT_EQ(err, 0);
  EXPECT_NE(list_copy, list);
  // The copied list names the same tags in the same order; the entities in it are not copied with
  // it.
  EXPECT_EQ(fx_list_items(list_copy), (std::vector<int>{copy, move}));
  // A transform cannot be copied, and the refusal must leave no tag behind in the output.
  int none = 0;
  COPYEN(&move, &none, &err);
  EXPECT_EQ(err, PSK_ERR_UNSUPPORTED);
  EXPECT_EQ(none, 0);
}

TEST_F(kernel_session, orphans_go_and_geometry_in_use_stays) {
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  const int b = box();
  std::string before;
  // The body's text before and after the pass must agree, which shows that geometry used by its
  // topology was left alone.
  ASSERT_EQ(psk_write_bodies(&b, 1, &before), 0);
  int err = 0, point = 0, circle = 0, arc = 0, move = 0;
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  double r = 1.0, t0 = 0.0, t1 = 1.0, d = 1.0;
  CRCAPO(&o[0], &o[1], &o[2], &point, &err);
  CRCICU(o, z, &r, &circle, &err);
  // The trimmed curve is built on the circle. No topology uses the curve, so being its basis does
  // not save the circle.
  CRTRCU(&circle, &t0, &t1, &arc, &err);
  CRETRA(z, &d, &move, &err);
  // Being named in a list does not keep the point either.
  const int list = fx_tag_list({point});
  int cls = PSK_CLASS_BODY;
  DLORPH(&cls, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);  // neither 1001 nor 6002
  cls = PSK_ORPHAN_GEOMETRY;
  DLORPH(&cls, &err);
  ASSERT_EQ(err, 0);
  for (int gone : {point, circle, arc, move}) {
    int n = 0;
    const int max = 3;
    int types[3];
    ENENTY(&gone, &max, types, &n, &err);
    EXPECT_EQ(err, PSK_ERR_BAD_TAG) << gone;
  }
  std::string after;
  ASSERT_EQ(psk_write_bodies(&b, 1, &after), 0);
  EXPECT_EQ(after, before);
  // The list outlives its item and still gives the point's tag, though that tag no longer leads to
  // an entity.
  EXPECT_EQ(fx_list_items(list), std::vector<int>{point});  // lists stay until 6002
  cls = PSK_ORPHAN_LISTS;
  DLORPH(&cls, &err);
  ASSERT_EQ(err, 0);
  int count = 0;
  COLIST(&list, &count, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TAG);
}

// The orphans of the session by a pass over it: geometry and transforms that no topology
// or instance names, directly or through geometry built on them.
std::set<int> orphans_by_scan() {
  std::set<int> reached;
  std::vector<int> stack;
  // The first pass collects the starting points. Geometry, transforms and lists are passed over,
  // since being named by one of these does not by itself keep an entity.
  for (int t : psk_live_tags()) {
    const psk_entity* e = psk_get(t);
    if (e->g || e->cls == PSK_CLASS_TRANSFORM || e->cls == PSK_CLASS_LIST) continue;
    if (e->geom) stack.push_back(e->geom);
    // An instance names its transform in link[0]; 0 means it is placed without one.
    if (e->cls == PSK_CLASS_INSTANCE && e->link[0]) stack.push_back(e->link[0]);
  }
  while (!stack.empty()) {
    const int t = stack.back();
    stack.pop_back();
    // A tag seen before is not followed again, so shared geometry is walked once and the loop ends
    // even if references form a ring.
    if (!reached.insert(t).second) continue;
    // Follows geometry to what it is built on: an edge on a trimmed circle reaches the trimmed
    // curve, and from there the circle.
    if (const psk_entity* e = psk_get(t); e && e->g) stack.insert(stack.end(), e->g->refs.begin(), e->g->refs.end());
  }
  std::set<int> out;
  for (int t : psk_live_tags()) {
    const psk_entity* e = psk_get(t);
    // Lists are left out on purpose: they are not orphan geometry, and DLORPH removes them under
    // another token.
    if ((e->g || e->cls == PSK_CLASS_TRANSFORM) && !reached.count(t)) out.insert(t);
  }
  return out;
}

// DLORPH removes exactly the scan's orphans and leaves every other entity.
void expect_orphan_pass(const char* step) {
  // Both sets are taken before DLORPH runs, because afterwards the doomed tags can no longer be
  // looked up.
  const std::set<int> doomed = orphans_by_scan();
  const std::vector<int> live = psk_live_tags();
  const int cls = PSK_ORPHAN_GEOMETRY;
  int err = 0;
  DLORPH(&cls, &err);
  ASSERT_EQ(err, 0) << step;
  // Compares two truths per tag, so it catches an orphan that stayed as well as an entity in use
  // that went.
  for (int t : live) EXPECT_EQ(psk_get(t) == nullptr, doomed.count(t) == 1) << step << ", tag " << t;
}

}  // namespace

// Orphan passes one after another, each finding what the session's changes since the last
// one left unused: loose geometry (a trimmed curve whose basis goes with it), a body's
// geometry after the body moved, the geometry of a deleted body (its copy keeps its own),
// a body deleted and brought back by roll back, and a transform whose instance went.
TEST_F(kernel_session, each_orphan_pass_finds_what_the_changes_since_left_unused) {
  ASSERT_EQ(stamod(0, "/tmp/qvcpsw"), 0);
  const int b1 = box(), b2 = box(5);
  int err = 0, circle = 0, arc = 0, move = 0;
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  double r = 1.0, t0 = 0.0, t1 = 1.0, d = 1.0;
  // One edge of b1 on a trimmed circle: the circle is in use only through the trimmed curve.
  CRCICU(o, z, &r, &circle, &err);
  CRTRCU(&circle, &t0, &t1, &arc, &err);
  for (int t : psk_body_members(b1))
    if (psk_get(t)->cls == PSK_CLASS_EDGE) {
      // Puts the curve on the edge through psk_modify, since psk_get gives an entity to read only.
      // One edge is enough, hence the break.
      psk_modify(t)->geom = arc;
      break;
    }
  expect_orphan_pass("first");
  ASSERT_NE(psk_get(circle), nullptr);
  // The variable is used again for a second circle, so the tag of the one under b1's edge is kept
  // for the check after the move.
  const int loose_circle = circle;
  CRCICU(o, z, &r, &circle, &err);
  int loose_arc = 0;
  CRTRCU(&circle, &t0, &t1, &loose_arc, &err);
  CRETRA(z, &d, &move, &err);
  const std::set<int> loose = orphans_by_scan();
  // The first pass cleared what was unused before, so exactly the three new entities are left. The
  // transform counts because no instance names it.
  EXPECT_EQ(loose, (std::set<int>{circle, loose_arc, move}));
  expect_orphan_pass("loose geometry");
  // Moving b1 gives it moved copies: its old geometry, the trimmed circle's basis too, is
  // left unused.
  CRETRA(z, &d, &move, &err);
  APPTRA(&b1, &move, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(orphans_by_scan().count(loose_circle), 1u);
  expect_orphan_pass("moved body");
  // Copied before b1 is deleted, so the pass has to tell the geometry of the deleted body from
  // that of its copy.
  int copy = 0;
  COPYEN(&b1, &copy, &err);
  ASSERT_EQ(err, 0);
  DELENT(&b1, &err);
  ASSERT_EQ(err, 0);
  expect_orphan_pass("deleted body");
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  DELENT(&b2, &err);
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  ASSERT_NE(psk_get(b2), nullptr);
  // Rolling back brings b2 back with its geometry attached; no part of it may still be taken for
  // unused.
  EXPECT_TRUE(orphans_by_scan().empty());
  expect_orphan_pass("rolled back");
  int assembly = 0, instance = 0, place = 0;
  const int type = PSK_ASSEMBLY_TYPE, itype = PSK_INSTANCE_TYPE;
  CRETRA(z, &d, &place, &err);
  CREASS(&type, &assembly, &err);
  CREINS(&assembly, &b2, &place, &itype, &instance, &err);
  ASSERT_EQ(err, 0);
  expect_orphan_pass("instanced");
  // The instance names the transform, and that alone keeps it through the pass.
  ASSERT_NE(psk_get(place), nullptr);
  DELENT(&assembly, &err);
  ASSERT_EQ(err, 0);
  expect_orphan_pass("assembly deleted");
  // With the assembly its instance went too, so nothing names the transform any more and the last
  // pass takes it.
  EXPECT_EQ(psk_get(place), nullptr);
}
