// kestrow's file interface for the kernel, called through the record as the kernel calls it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/kestrow/ps_frustrum.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::file_exists;
using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

// Holds one environment variable at a given value for the length of a scope, then puts back what
// was there. A null value removes the variable, while an empty string sets it but leaves it empty;
// the two can lead to different behaviour in the code that reads it.
class env_guard {
 public:
  env_guard(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string at once, because the pointer from getenv may no longer
    // be good after the setenv or unsetenv below.
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that was unset is removed again rather than set to an empty string, which is why
  // had_ is kept beside old_. Guards on the same name must end in reverse order, as nested scopes
  // do.
  ~env_guard() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  // A copy would restore the variable a second time, perhaps in the middle of another guard's
  // scope.
  env_guard(const env_guard&) = delete;
  env_guard& operator=(const env_guard&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

// Gives each test a filled, started record and a scratch folder. The helpers turn plain values
// into the pointer arguments the record's entries take, and each starts its status afresh at -1,
// so a result cannot be one left from an earlier call.
class PsFrustrum : public ::testing::Test {
 protected:
  void SetUp() override {
    fill_ps_frustrum(&fr);
    int status = -1;
    fr.start(&status);
    ASSERT_EQ(status, PSK_FR_OK);
  }
  // Runs even when a test has failed or has already stopped the session itself, so stop may be
  // called twice here and its status is not checked. The scratch folder still exists at this
  // point, since fixture members are destroyed later.
  void TearDown() override {
    int status = -1;
    fr.stop(&status);
  }

  int open_write(int guise, int format, const std::string& key, const std::string& header,
                 int* stream) {
    int status = -1;
    // Key and header go over as a pointer and a length, with no reliance on a closing 0 byte. The
    // lengths need names of their own because the entry takes their addresses.
    const int klen = static_cast<int>(key.size()), hlen = static_cast<int>(header.size());
    fr.open_write(&guise, &format, key.data(), &klen, header.data(), &hlen, stream, &status);
    return status;
  }
  int open_read(int guise, int format, const std::string& key, int skip, int* stream) {
    int status = -1;
    const int klen = static_cast<int>(key.size());
    fr.open_read(&guise, &format, key.data(), &klen, &skip, stream, &status);
    return status;
  }
  // The guise defaults to transmit for the many tests that use it; roll-back and report writes
  // must pass their own.
  int write(int stream, const std::string& text, int guise = PSK_FR_TRANSMIT) {
    int status = -1;
    const int n = static_cast<int>(text.size());
    fr.write(&guise, &stream, &n, text.data(), &status);
    return status;
  }
  // [out] got: what one read call gave.
  int read(int stream, int max, std::string* got, int guise = PSK_FR_TRANSMIT) {
    // The buffer is exactly max bytes, with no room for a closing 0, so only count tells where the
    // data ends.
    std::vector<char> buf(static_cast<size_t>(max));
    int count = -1, status = -1;
    fr.read(&guise, &stream, &max, buf.data(), &count, &status);
    // Assigning by length keeps 0 bytes in the data. A count of zero or less gives an empty
    // string, so text from an earlier read never stays in got.
    got->assign(buf.data(), count > 0 ? static_cast<size_t>(count) : 0);
    return status;
  }
  // The default guise is also used below to close schema and debug report streams, and PSK_FR_OK
  // is expected for them too.
  int close(int stream, int action, int guise = PSK_FR_TRANSMIT) {
    int status = -1;
    fr.close(&guise, &stream, &action, &status);
    return status;
  }

  psk_frustrum fr;
  scratch_dir dir;
};

// Starts the name as "stale" so that a refused call must clear it: RefusedNames expects "" and
// would see the old word if the output were left alone.
std::string name_of(int guise, int format, int writing, const std::string& key, int* rc) {
  std::string name = "stale";
  *rc = ps_key_file_name(guise, format, writing, key.data(), static_cast<int>(key.size()), &name);
  return name;
}

TEST(PsKeyFileName, SuffixesByGuiseFormatAndMode) {
  // Without this, a P_SCHEMA set on the machine running the tests would put a folder in front of
  // the sch_13006 case.
  env_guard schema("P_SCHEMA", nullptr);
  // Most names are the key plus a guise suffix and _txt or _bin. The bare transmit guise gets .xmt
  // with no format part, and a debug report is .xml when written but .xml_txt when read. The case
  // of the key and its slashes or backslashes stay as given.
  struct name_case {
    int guise, format, writing;
    const char* key;
    const char* name;
  } cases[] = {
      {PSK_FR_SNAPSHOT, PSK_FR_TEXT, 1, "snap", "snap.snp_txt"},
      {PSK_FR_JOURNAL, PSK_FR_BINARY, 1, "j", "j.jnl_bin"},
      {PSK_FR_TRANSMIT, PSK_FR_TEXT, 1, "/tmp/Run/Part_A", "/tmp/Run/Part_A.xmt_txt"},
      {PSK_FR_TRANSMIT, PSK_FR_BINARY, 0, "dir\\Part", "dir\\Part.xmt_bin"},
      {PSK_FR_TRANSMIT_BARE, PSK_FR_TEXT, 1, "bare", "bare.xmt"},
      {PSK_FR_SCHEMA, PSK_FR_TEXT, 0, "sch_13006", "sch_13006.sch_txt"},
      {PSK_FR_PARTITION, PSK_FR_TEXT, 1, "p", "p.xmp_txt"},
      {PSK_FR_DELTAS, PSK_FR_BINARY, 1, "d", "d.xmd_bin"},
      {PSK_FR_DEBUG_REPORT, PSK_FR_TEXT, 1, "report", "report.xml"},
      {PSK_FR_DEBUG_REPORT, PSK_FR_TEXT, 0, "report", "report.xml_txt"},
      {PSK_FR_MESH, PSK_FR_BINARY, 0, "m", "m.xmm_bin"},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    EXPECT_EQ(name_of(c.guise, c.format, c.writing, c.key, &rc), c.name);
    EXPECT_EQ(rc, PSK_FR_OK);
  }
}

TEST(PsKeyFileName, SchemaFolderIsJoinedWithASlash) {
  // A null folder in this table picks long_folder in the loop; it does not unset the variable as a
  // null passed to env_guard would. An empty folder adds no slash, and one already ending in
  // either kind of slash gets no second.
  struct schema_case {
    const char* folder;
    std::string name;
  } cases[] = {
      {"/opt/Schema", "/opt/Schema/sch_1.sch_txt"},
      {"/opt/Schema/", "/opt/Schema/sch_1.sch_txt"},
      {"C:\\schema\\", "C:\\schema\\sch_1.sch_txt"},
      {"", "sch_1.sch_txt"},
      // The folder and key would reach 255 characters: the key alone is used.
      {nullptr, "sch_1.sch_txt"},
  };
  // 250 characters of folder, a joining slash and the 5 of sch_1 make 256 before any suffix is
  // added.
  const std::string long_folder(250, 'f');
  for (const schema_case& c : cases) {
    env_guard schema("P_SCHEMA", c.folder ? c.folder : long_folder.c_str());
    int rc = -1;
    EXPECT_EQ(name_of(PSK_FR_SCHEMA, PSK_FR_TEXT, 0, "sch_1", &rc), c.name);
    EXPECT_EQ(rc, PSK_FR_OK);
  }
  // Only schema files are looked for there.
  env_guard schema("P_SCHEMA", "/opt/Schema");
  int rc = -1;
  // P_SCHEMA is set here, yet a transmit key comes back with its suffix alone.
  EXPECT_EQ(name_of(PSK_FR_TRANSMIT, PSK_FR_TEXT, 1, "k", &rc), "k.xmt_txt");
}

TEST(PsKeyFileName, RefusedNames) {
  // The limit counts the suffix: 248 characters plus the 8 of .xmt_txt make 256, which is refused,
  // while 247 plus 8 make 255, which is taken below. An empty key is not an error here, and its
  // resulting name is not checked.
  struct refused_case {
    const char* what;
    int guise;
    std::string key;
    int rc;
  } cases[] = {
      {"leading blank", PSK_FR_TRANSMIT, " part", PSK_FR_BAD_NAME},
      {"tab", PSK_FR_TRANSMIT, "pa\trt", PSK_FR_BAD_NAME},
      {"byte above 126", PSK_FR_TRANSMIT, "caf\xc3\xa9", PSK_FR_BAD_NAME},
      {"name of 256", PSK_FR_TRANSMIT, std::string(248, 'k'), PSK_FR_BAD_NAME},
      {"key over 256", PSK_FR_TRANSMIT_BARE, std::string(257, 'k'), PSK_FR_BAD_NAME},
      {"empty", PSK_FR_TRANSMIT, "", PSK_FR_OK},
      {"roll-back guise", PSK_FR_ROLLBACK, "rollback", PSK_FR_BAD_GUISE},
      {"guise 7", 7, "k", PSK_FR_BAD_GUISE},
      {"guise 12", 12, "k", PSK_FR_BAD_GUISE},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.what);
    int rc = -1;
    const std::string name = name_of(c.guise, PSK_FR_TEXT, 1, c.key, &rc);
    EXPECT_EQ(rc, c.rc);
    if (c.rc != PSK_FR_OK) {
      EXPECT_EQ(name, "");
    }
  }
  // The longest name taken: 255 characters.
  int rc = -1;
  EXPECT_EQ(name_of(PSK_FR_TRANSMIT, PSK_FR_TEXT, 1, std::string(247, 'k'), &rc).size(), 255u);
  EXPECT_EQ(rc, PSK_FR_OK);
}

// The header lines as the rules give them, built here without the interface's own code.
std::string expected_header(const std::string& format, const std::string& guise,
                            const std::string& key, const std::string& file,
                            const std::vector<std::string>& part2) {
  // The first two lines and the last each come to 80 characters. The alphabet line is 2 + 52 + 26,
  // the second is 12 + 32 punctuation marks + 10 digits + 26 stars, and the end line is 15 + 65.
  std::string letters, punct;
  for (int c = 'A'; c <= 'Z'; ++c) letters += static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) letters += static_cast<char>(c);
  for (int c = 33; c < 127; ++c)
    if (std::ispunct(c)) punct += static_cast<char>(c);
  const std::string stars(26, '*');
  std::string h = "**" + letters + stars + "\n" + "**PARASOLID " + punct + "0123456789" + stars + "\n";
  // The machine, user and date fields are the fixed word unknown, so whole files can be compared
  // exactly on any machine and at any time.
  h += "**PART1;\nMC=unknown;\nMC_MODEL=unknown;\nMC_ID=unknown;\nOS=unknown;\nOS_RELEASE=unknown;\n"
       "FRU=sdl_parasolid_customer_support;\nAPPL=parasolid_acceptance_tests;\nSITE=unknown;\n"
       "USER=unknown;\n";
  // KEY is the key as the caller gave it; FILE is the full name with its suffix.
  h += "FORMAT=" + format + ";\nGUISE=" + guise + ";\nKEY=" + key + ";\nFILE=" + file + ";\nDATE=unknown;\n";
  h += "**PART2;\n";
  // Each field must come with its own semicolon. With an empty list, **PART3 follows **PART2
  // directly.
  for (const std::string& f : part2) h += f + "\n";
  return h + "**PART3;\n**END_OF_HEADER" + std::string(65, '*') + "\n";
}

TEST_F(PsFrustrum, WrittenFileStartsWithItsHeader) {
  const std::string key = dir.file("Part_1");
  int stream = 0;
  // The caller's header is one string; the file must hold it split after each semicolon, one field
  // to a line, as the expected list below shows.
  ASSERT_EQ(open_write(PSK_FR_TRANSMIT, PSK_FR_TEXT, key, "SCH=psk_1;TRANSMIT_VERSION=0;UNITS=m;", &stream),
            PSK_FR_OK);
  EXPECT_GT(stream, 0);
  EXPECT_EQ(write(stream, "PSK 1\nEND\n"), PSK_FR_OK);
  EXPECT_EQ(close(stream, PSK_FR_CLOSE_KEEP), PSK_FR_OK);
  const std::string file = key + ".xmt_txt";
  EXPECT_EQ(read_file(file),
            expected_header("text", "transmit", key, file, {"SCH=psk_1;", "TRANSMIT_VERSION=0;", "UNITS=m;"}) +
                "PSK 1\nEND\n");

  // A binary schema file names its format and guise; a debug report has its own first line.
  ASSERT_EQ(open_write(PSK_FR_SCHEMA, PSK_FR_BINARY, dir.file("s"), "", &stream), PSK_FR_OK);
  EXPECT_EQ(close(stream, PSK_FR_CLOSE_KEEP), PSK_FR_OK);
  EXPECT_EQ(read_file(dir.file("s.sch_bin")),
            expected_header("binary", "schema", dir.file("s"), dir.file("s.sch_bin"), {}));
  // The X=1; field is passed on purpose: a report must hold only the XML line and the written
  // text, with no header block and no trace of the field.
  ASSERT_EQ(open_write(PSK_FR_DEBUG_REPORT, PSK_FR_TEXT, dir.file("r"), "X=1;", &stream), PSK_FR_OK);
  EXPECT_EQ(write(stream, "<report/>\n", PSK_FR_DEBUG_REPORT), PSK_FR_OK);
  // Flushed at each write, before the close.
  EXPECT_EQ(read_file(dir.file("r.xml")), "<?xml version=\"1.0\" ?>\n<report/>\n");
  EXPECT_EQ(close(stream, PSK_FR_CLOSE_KEEP), PSK_FR_OK);
}

TEST_F(PsFrustrum, HeaderSkipAndTextLines) {
  const std::string key = dir.file("p");
  int stream = 0;
  ASSERT_EQ(open_write(PSK_FR_TRANSMIT, PSK_FR_TEXT, key, "A=1;", &stream), PSK_FR_OK);
  write(stream, "first line\nsecond\n");
  close(stream, PSK_FR_CLOSE_KEEP);
  // With no header to skip, asking for the skip must not lose the first line.
  write_file(dir.file("plain.xmt_txt"), "no header\nhere\n");
  // The same file is read with the skip, where its own lines come first, and without it, where the
  // first line of the header does.
  struct skip_case {
    std::string key;
    int skip;
    std::vector<std::string> lines;
  } cases[] = {
      {key, 1, {"first line", "second"}},
      {dir.file("plain"), 1, {"no header", "here"}},
      {key, 0, {"**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**************************"}},
  };
  for (const skip_case& c : cases) {
    SCOPED_TRACE(c.key + " " + std::to_string(c.skip));
    ASSERT_EQ(open_read(PSK_FR_TRANSMIT, PSK_FR_TEXT, c.key, c.skip, &stream), PSK_FR_OK);
    for (const std::string& want : c.lines) {
      std::string got;
      EXPECT_EQ(read(stream, 200, &got), PSK_FR_OK);
      EXPECT_EQ(got, want);
    }
    // Only the skipping cases list every line of their file. With skip 0 the rest of the header is
    // still to come, so end of file is not expected there.
    if (c.skip) {
      std::string got;
      EXPECT_EQ(read(stream, 200, &got), PSK_FR_END_OF_FILE);
    }
    EXPECT_EQ(close(stream, PSK_FR_CLOSE_KEEP), PSK_FR_OK);
  }
  // A line longer than the buffer comes in pieces.
  ASSERT_EQ(open_read(PSK_FR_TRANSMIT, PSK_FR_TEXT, dir.file("plain"), 0, &stream), PSK_FR_OK);
  // The first read takes 4 characters of "no header". The second may take 40 but stops at the end
  // of that line with "eader", so a read never runs on into the next line and the line break is
  // not handed over.
  std::string got;
  EXPECT_EQ(read(stream, 4, &got), PSK_FR_OK);
  EXPECT_EQ(got, "no h");
  EXPECT_EQ(read(stream, 40, &got), PSK_FR_OK);
  EXPECT_EQ(got, "eader");
  close(stream, PSK_FR_CLOSE_KEEP);
  // A file that is not there.
  EXPECT_EQ(open_read(PSK_FR_TRANSMIT, PSK_FR_TEXT, dir.file("absent"), 1, &stream), PSK_FR_OPEN_FAIL);
  // stream still held the number from the open before, so the failed open must have written the 0.
  EXPECT_EQ(stream, 0);
}

TEST_F(PsFrustrum, CloseActionTwoDropsOnlyAFileBeingWritten) {
  int stream = 0;
  ASSERT_EQ(open_write(PSK_FR_TRANSMIT, PSK_FR_BINARY, dir.file("gone"), "", &stream), PSK_FR_OK);
  write(stream, "partial");
  EXPECT_EQ(close(stream, PSK_FR_CLOSE_DROP), PSK_FR_OK);
  // Dropping leaves nothing under the final name, even though bytes had been written.
  EXPECT_FALSE(file_exists(dir.file("gone.xmt_bin")));
  // The stream is closed: using it again is refused.
  EXPECT_EQ(write(stream, "x"), PSK_FR_BAD_STREAM);
  EXPECT_EQ(close(stream, PSK_FR_CLOSE_KEEP), PSK_FR_BAD_STREAM);

  // A binary read goes by count alone: 3 of these 5 bytes come back.
  write_file(dir.file("kept.xmt_bin"), "bytes");
  ASSERT_EQ(open_read(PSK_FR_TRANSMIT, PSK_FR_BINARY, dir.file("kept"), 0, &stream), PSK_FR_OK);
  std::string got;
  EXPECT_EQ(read(stream, 3, &got), PSK_FR_OK);
  EXPECT_EQ(got, "byt");
  // A stream opened for reading refuses a write with the same code as a closed one, and stays open
  // for the close that follows.
  EXPECT_EQ(write(stream, "x"), PSK_FR_BAD_STREAM);
  // The drop action applies to output only. On a stream being read it just closes, and the file
  // keeps its contents.
  EXPECT_EQ(close(stream, PSK_FR_CLOSE_DROP), PSK_FR_OK);
  EXPECT_EQ(read_file(dir.file("kept.xmt_bin")), "bytes");
}

TEST_F(PsFrustrum, AFileBeingWrittenReplacesTheEarlierOneOnlyWhenClosedWhole) {
  const std::string key = dir.file("part"), file = key + ".xmt_txt";
  write_file(file, "good earlier part\n");
  // Each way a write can end without a whole file: dropped by the kernel, or left open
  // when the session stops.
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop" : "drop");
    int stream = 0;
    ASSERT_EQ(open_write(PSK_FR_TRANSMIT, PSK_FR_TEXT, key, "A=1;", &stream), PSK_FR_OK);
    EXPECT_EQ(write(stream, "half a part\n"), PSK_FR_OK);
    // The earlier file must stay readable under its name while the new one is written, so the new
    // bytes cannot be going to that name yet.
    EXPECT_EQ(read_file(file), "good earlier part\n");
    // The stop pass comes last, and the open after the loop is made with no second start; it is
    // expected to work.
    if (stop) {
      int status = -1;
      fr.stop(&status);
      EXPECT_EQ(status, PSK_FR_OK);
    } else {
      EXPECT_EQ(close(stream, PSK_FR_CLOSE_DROP), PSK_FR_OK);
    }
    EXPECT_EQ(read_file(file), "good earlier part\n");
    // The folder holds just the earlier file, so whatever held the half-written bytes has gone
    // too.
    EXPECT_EQ(testsupport::folder_names(dir.path), std::vector<std::string>{"part.xmt_txt"});
  }
  // Closed whole, it takes the name; its header names the file by that name.
  int stream = 0;
  ASSERT_EQ(open_write(PSK_FR_TRANSMIT, PSK_FR_TEXT, key, "A=1;", &stream), PSK_FR_OK);
  EXPECT_EQ(write(stream, "new part\n"), PSK_FR_OK);
  EXPECT_EQ(close(stream, PSK_FR_CLOSE_KEEP), PSK_FR_OK);
  // FILE= must give the final name, not that of any file used while writing.
  EXPECT_EQ(read_file(file), expected_header("text", "transmit", key, file, {"A=1;"}) + "new part\n");
  EXPECT_EQ(testsupport::folder_names(dir.path), std::vector<std::string>{"part.xmt_txt"});
  // A folder that is not there cannot take the file.
  EXPECT_EQ(open_write(PSK_FR_TRANSMIT, PSK_FR_TEXT, dir.file("none/part"), "", &stream),
            PSK_FR_OPEN_FAIL);
}

TEST_F(PsFrustrum, TextLinesComeWithEveryByteAndDevicesReadEmpty) {
  // A 0 byte inside a field is handed over with the rest of its line, so the reader sees it.
  const char raw[] = "ident 1\0\0\0\0\0\0\xf8\x7f" "1 tail";
  // The length is passed because building from raw alone would end at the first 0 byte, after
  // "ident 1". Taking 1 from sizeof leaves out the literal's closing 0. The literal is split
  // before "1 tail" so that the 1 is not read as part of the hex escape.
  const std::string odd(raw, sizeof raw - 1);
  // The first line ends in CR LF and the second in LF alone; neither ending may show in what is
  // read.
  write_file(dir.file("odd.xmt_txt"), odd + "\r\nnext\n");
  int stream = 0;
  ASSERT_EQ(open_read(PSK_FR_TRANSMIT, PSK_FR_TEXT, dir.file("odd"), 0, &stream), PSK_FR_OK);
  std::string got;
  EXPECT_EQ(read(stream, 200, &got), PSK_FR_OK);
  EXPECT_EQ(got, odd);
  EXPECT_EQ(read(stream, 200, &got), PSK_FR_OK);
  EXPECT_EQ(got, "next");
  EXPECT_EQ(read(stream, 200, &got), PSK_FR_END_OF_FILE);
  close(stream, PSK_FR_CLOSE_KEEP);

  // A name that leads to a device has no size to read to: it ends at once, in either form,
  // with or without the header skip.
  std::filesystem::create_symlink("/dev/zero", dir.file("zero.xmt_txt"));
  std::filesystem::create_symlink("/dev/zero", dir.file("zero.xmt_bin"));
  for (int format : {PSK_FR_TEXT, PSK_FR_BINARY}) {
    for (int skip : {0, 1}) {
      SCOPED_TRACE(std::to_string(format) + " " + std::to_string(skip));
      ASSERT_EQ(open_read(PSK_FR_TRANSMIT, format, dir.file("zero"), skip, &stream), PSK_FR_OK);
      // /dev/zero never runs out of bytes, so a reader that only waited for the end would fill
      // this 64 KB buffer, or search for a header without end. The open itself succeeds; the
      // emptiness shows at the first read.
      EXPECT_EQ(read(stream, 1 << 16, &got), PSK_FR_END_OF_FILE);
      EXPECT_EQ(got, "");
      close(stream, PSK_FR_CLOSE_KEEP);
    }
  }
}

TEST_F(PsFrustrum, RollbackFileSeeksAndTellsAndGoesOnClose) {
  // Sends the roll-back files to the scratch folder, where their names can be checked.
  env_guard folder("QVC_TEMP_DIR", dir.path.c_str());
  int min = 1000, max = 10000000, size = 0, a = 0, b = 0, status = -1;
  fr.open_rollback(&min, &max, &size, &a, &status);
  ASSERT_EQ(status, PSK_FR_OK);
  // Asked for while a is the only roll-back file open, so the name must be that of a. Asking after
  // the second open would not settle which file was meant.
  const std::string name_a = ps_rollback_file_name();
  fr.open_rollback(&min, &max, &size, &b, &status);
  ASSERT_EQ(status, PSK_FR_OK);
  EXPECT_NE(a, b);
  // Each in the temporary folder under a name of its own.
  EXPECT_EQ(name_a.rfind(dir.path + "/rollback", 0), 0u) << name_a;
  ASSERT_TRUE(file_exists(name_a));

  const int guise = PSK_FR_ROLLBACK;
  EXPECT_EQ(write(a, "0123456789", guise), PSK_FR_OK);
  int64_t at = -1;
  fr.tell(&guise, &a, &at, &status);
  EXPECT_EQ(status, PSK_FR_OK);
  EXPECT_EQ(at, 10);
  // Position 3 of the ten digits is the character 3, so reading 4 gives 3456 and leaves the
  // position at 3 + 4 = 7.
  const int64_t to = 3;
  fr.seek(&guise, &a, &to, &status);
  EXPECT_EQ(status, PSK_FR_OK);
  std::string got;
  EXPECT_EQ(read(a, 4, &got, guise), PSK_FR_OK);
  EXPECT_EQ(got, "3456");
  fr.tell(&guise, &a, &at, &status);
  EXPECT_EQ(at, 7);
  const int64_t bad = -1;
  fr.seek(&guise, &a, &bad, &status);
  EXPECT_EQ(status, PSK_FR_SEEK_FAIL);

  // Seek and tell work on the roll-back file only.
  int t = 0;
  ASSERT_EQ(open_write(PSK_FR_TRANSMIT, PSK_FR_BINARY, dir.file("t"), "", &t), PSK_FR_OK);
  // The roll-back guise is passed with a transmit stream, so the refusal has to come from what the
  // stream is, not from the guise argument.
  fr.seek(&guise, &t, &to, &status);
  EXPECT_EQ(status, PSK_FR_BAD_STREAM);
  fr.tell(&guise, &t, &at, &status);
  EXPECT_EQ(status, PSK_FR_BAD_STREAM);
  close(t, PSK_FR_CLOSE_KEEP);

  // Closing removes it, whatever the action; stopping removes one left open.
  EXPECT_EQ(close(a, PSK_FR_CLOSE_KEEP, guise), PSK_FR_OK);
  EXPECT_FALSE(file_exists(name_a));
  // With a closed, b is the only roll-back file left, so this is its name. Once stop has removed
  // it, the name asked for is empty.
  const std::string name_b = ps_rollback_file_name();
  ASSERT_TRUE(file_exists(name_b));
  fr.stop(&status);
  EXPECT_EQ(status, PSK_FR_OK);
  EXPECT_FALSE(file_exists(name_b));
  EXPECT_EQ(ps_rollback_file_name(), "");
}

TEST_F(PsFrustrum, MemoryGraphicsAndTheRecordsEntries) {
  const int n = 64;
  void* p = nullptr;
  int status = -1;
  fr.alloc(&n, &p, &status);
  ASSERT_EQ(status, PSK_FR_OK);
  ASSERT_NE(p, nullptr);
  // Writes all 64 bytes, to show the block can be used over its whole length.
  std::memset(p, 0x5a, n);
  // free takes the address of the pointer and sets it to null, which the check below relies on.
  fr.free(&n, &p, &status);
  EXPECT_EQ(status, PSK_FR_OK);
  EXPECT_EQ(p, nullptr);

  psk_fr_graphics item;
  for (psk_fr_graphics_fn g : fr.graphics) {
    status = -1;
    g(&item, &status);
    EXPECT_EQ(status, PSK_FR_OK);
  }
  status = -1;
  fr.abort(&status);
  EXPECT_EQ(status, PSK_FR_OK);
  EXPECT_EQ(fr.reserved[0], nullptr);
  EXPECT_EQ(fr.reserved[1], nullptr);
}

TEST_F(PsFrustrum, ForeignGeometryKnowsOnlyTheSampleKeys) {
  // A key belongs to one kind only: SDL/franke makes a surface but is refused as a curve, and
  // SDL/sine the other way round. Case counts, so sdl/sine is unknown.
  struct key_case {
    const char* key;
    bool curve;
    int status;
  } cases[] = {
      {"SDL/sine", true, PSK_FR_OK},        {"SDL/helix", true, PSK_FR_OK},
      {"SDL/franke", false, PSK_FR_OK},     {"SDL/incline", false, PSK_FR_OK},
      {"SDL/corrugated", false, PSK_FR_OK}, {"SDL/franke", true, PSK_FR_BAD_KEY},
      {"SDL/sine", false, PSK_FR_BAD_KEY},  {"SDL/other", true, PSK_FR_BAD_KEY},
      {"sdl/sine", true, PSK_FR_BAD_KEY},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.key);
    // none serves as the count for both data arrays, which is why the pointers beside it can be
    // null.
    const int len = static_cast<int>(std::strlen(c.key)), none = 0;
    int handle = -1, status = -1;
    (c.curve ? fr.curve_create : fr.surface_create)(c.key, &len, &none, nullptr, &none, nullptr,
                                                    &handle, &status);
    EXPECT_EQ(status, c.status);
    // handle starts at -1, which is not 0, so a refused create must write 0 and not just leave it
    // alone.
    EXPECT_EQ(handle != 0, c.status == PSK_FR_OK);
  }
  // The helix: a point on the unit cylinder, its tangent the difference quotient.
  const char* helix = "SDL/helix";
  const int len = 9, none = 0, one = 1, zero = 0;
  int h = 0, status = -1;
  fr.curve_create(helix, &len, &none, nullptr, &none, nullptr, &h, &status);
  // A central difference over 2e has a truncation error near e squared, about 1e-12, and a
  // rounding error near 1e-10, both well inside the 1e-8 allowed.
  const double t = 1.3, e = 1e-6, te = t + e, tm = t - e;
  // One derivative asked for gives six values: the point in 0 to 2 and the tangent in 3 to 5. With
  // none asked for, three are enough.
  double at[6], plus[3], minus[3];
  fr.curve_evaluate(&h, &t, &one, at, &status);
  ASSERT_EQ(status, PSK_FR_OK);
  fr.curve_evaluate(&h, &te, &zero, plus, &status);
  fr.curve_evaluate(&h, &tm, &zero, minus, &status);
  EXPECT_NEAR(at[0] * at[0] + at[1] * at[1], 1.0, 1e-15);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[3 + k], (plus[k] - minus[k]) / (2 * e), 1e-8);
  double range[2];
  int periodic = -1;
  fr.curve_parameterise(&h, range, &periodic, &status);
  EXPECT_EQ(status, PSK_FR_OK);
  EXPECT_LT(range[0], range[1]);
  const int unknown = 99;
  fr.curve_evaluate(&unknown, &t, &zero, at, &status);
  EXPECT_EQ(status, PSK_FR_BAD_HANDLE);

  // Franke's surface: its derivatives are those of the height over the unit square.
  const char* franke = "SDL/franke";
  const int flen = 10, two = 2;
  fr.surface_create(franke, &flen, &none, nullptr, &none, nullptr, &h, &status);
  const double uv[2] = {0.3, 0.6};
  // Derivatives up to order two make 1 + 2 + 3 = 6 vectors of three, so 18 values. The height is
  // the third of each: 2 for the point, 5 for the u derivative, 8 for v and 14 for the mixed one.
  double s[18];
  fr.surface_evaluate(&h, uv, &two, s, &status);
  ASSERT_EQ(status, PSK_FR_OK);
  // The height worked out separately from the interface. The formula runs on 9u and 9v, so
  // differences taken in u and v already carry the factor of 9 that the derivatives must have.
  auto z = [&](double u, double v) {
    const double x = 9 * u, y = 9 * v;
    return 0.75 * std::exp(-(x - 2) * (x - 2) / 4 - (y - 2) * (y - 2) / 4) +
           0.75 * std::exp(-(x + 1) * (x + 1) / 49 - (y + 1) / 10) +
           0.5 * std::exp(-(x - 7) * (x - 7) / 4 - (y - 3) * (y - 3) / 4) -
           0.2 * std::exp(-(x - 4) * (x - 4) - (y - 7) * (y - 7));
  };
  EXPECT_NEAR(s[2], z(0.3, 0.6), 1e-14);
  // A wider step than for the helix, because the mixed difference divides by 4d squared, here
  // 4e-10, which magnifies rounding far more than dividing by 2d. That is also why its tolerance
  // is the loosest, at 1e-3.
  const double d = 1e-5;
  EXPECT_NEAR(s[5], (z(0.3 + d, 0.6) - z(0.3 - d, 0.6)) / (2 * d), 1e-6);
  EXPECT_NEAR(s[8], (z(0.3, 0.6 + d) - z(0.3, 0.6 - d)) / (2 * d), 1e-6);
  EXPECT_NEAR(s[14], (z(0.3 + d, 0.6 + d) - z(0.3 + d, 0.6 - d) - z(0.3 - d, 0.6 + d) + z(0.3 - d, 0.6 - d)) /
                         (4 * d * d),
              1e-3);
}

}  // namespace
