// GCO file input: a file is taken in large blocks, a memory image is decoded in place.
// Both must read the same values and fail with the same messages at the same places, also
// where a value, a line end or a long text record crosses a block of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gco/file_decoding.h"
#include "gco/records/psurface.h"

#include "support/gco_file_bytes.h"
#include "support/gco_read_bytes.h"
#include "support/gco_read_fields.h"
#include "support/gco_read_fixture.h"
#include "support/record_test_log.h"

namespace {

using namespace gcobytes;
using namespace gcoread;
using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

const unsigned char* bytes_of(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// What one read gave: its result and what it wrote to the run log.
struct outcome {
  int rc = 0;
  std::string said;
};

// A rational 40 x 40 NURBS surface whose numbers are not short binary fractions.
gco::psurface* large_psurface(int seed) {
  const int n = 40, deg = 3;
  std::vector<double> pts;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      pts.insert(pts.end(), {i / 3.0 + seed, j / 7.0 - seed * 0.1, (i * j % 11) / 9.0,
                             0.7 + ((i + j + seed) % 4) / 10.0});
  std::vector<double> knots;
  for (int k = 0; k < n + deg - 1; ++k) knots.push_back(k / 3.0);
  const double origin[3] = {1.0 / 3.0, -2.5, seed * 0.01};
  return create_psurface(802, deg, deg, n, n, pts.data(), 0.0, knots.data(), knots.data(), origin,
                         0, 0, 1, 0, 0, 0, 0);
}

class GcoInput : public ::testing::Test {
 protected:
  void SetUp() override { reset_reader_run_state(); }
  void TearDown() override { reset_reader_run_state(); }

  std::string path() const { return dir.file("in.gco"); }

  // Where the run log ends now, and what it holds after that (without reading it all).
  long log_end() {
    std::fflush(log.file);
    std::fseek(log.file, 0, SEEK_END);
    return std::ftell(log.file);
  }
  std::string said_since(long from) {
    const long end = log_end();
    std::string out((size_t)(end > from ? end - from : 0), '\0');
    std::fseek(log.file, from, SEEK_SET);
    out.resize(std::fread(out.data(), 1, out.size(), log.file));
    std::fseek(log.file, 0, SEEK_END);
    return out;
  }

  outcome from_file(const std::string& bytes, read_block& rb) {
    write_file(path(), bytes);
    const long before = log_end();
    rb.result = read_gco_file(path().c_str(), &rb.b);
    return {rb.result, said_since(before)};
  }
  // Named as the file is, so that the messages can be compared whole.
  outcome from_memory(const std::string& bytes, read_block& rb) {
    const long before = log_end();
    rb.result = read_gco_memory(bytes_of(bytes), bytes.size(), path().c_str(), &rb.b);
    return {rb.result, said_since(before)};
  }
  void expect_alike(const std::string& bytes, const char* message) {
    read_block f, m;
    const outcome a = from_file(bytes, f);
    const outcome b = from_memory(bytes, m);
    EXPECT_EQ(a.rc, -1);
    EXPECT_EQ(b.rc, -1);
    EXPECT_EQ(a.said, b.said);
    EXPECT_NE(a.said.find(message), std::string::npos) << a.said;
    EXPECT_EQ(f.b.count, m.b.count);
  }

  scratch_dir dir;
  record_test_log log;
};

TEST_F(GcoInput, CorruptAndTruncatedInputFailAlikeFromFileAndMemory) {
  const std::string two = file_head(9, 2) + big_entity(0);
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } binary[] = {
      {"empty", "", "Error - failure to read header from file"},
      {"shorter than the magic", "qvc gco", "Error - failure to read header from file"},
      {"bad magic", "qvc gcx " + file_head(9, 1).substr(8), "failure to find gco header in file"},
      {"magic only", "qvc gco ", "Error in opening gco file"},
      {"int cut", file_head(9, 0).substr(0, 10), "ends inside an int of the file header, byte 10"},
      {"entity count beyond the file", file_head(9, 2) + point_entity(0),
       "entity count 2 is out of range (81 bytes of the file left) in the file header, byte 16"},
      {"entity id cut", two + marker(1).substr(0, 2), "ends inside an entity id of entity 1"},
      {"record double cut", two + point_entity(1).substr(0, 70),
       "ends inside a double of entity 1 (type 1 point)"},
      {"lost marker", file_head(9, 1) + prefix(0, GCO_POINT).replace(0, 4, marker(5)) + point_record(),
       "Error in synchronization of gco file entity 0 header 5"},
  };
  for (const auto& c : binary) {
    SCOPED_TRACE(c.name);
    expect_alike(c.bytes, c.message);
  }

  test_block tb;
  add_curve_entities(tb);
  ASSERT_EQ(write_block(tb.b, GCO_FORM_TEXT, path()), 0);
  const std::string text = read_file(path());
  ASSERT_EQ(text.compare(0, 8, "QVC GCO "), 0);
  std::string bad_token = text;
  const size_t third = bad_token.find(',', text.size() / 3);
  ASSERT_NE(third, std::string::npos);
  bad_token.insert(third + 1, "x");
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } texts[] = {
      {"text magic only", "QVC GCO ", "Error in opening gco file"},
      {"text cut at a third", text.substr(0, text.size() / 3), "Error - gco file"},
      {"text value not a number", bad_token, "where"},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.name);
    expect_alike(c.bytes, c.message);
  }
}

// Prefixes of a valid file (every length up to 64, then every fifth, and the whole): the
// same result and the same messages from both inputs.
TEST_F(GcoInput, EveryPrefixReadsAlikeFromFileAndMemory) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text" : "binary");
    test_block tb;
    add_curve_entities(tb);
    ASSERT_EQ(write_block(tb.b, form, dir.file("whole")), 0);
    const std::string whole = read_file(dir.file("whole"));
    for (size_t n = 0; n <= whole.size(); n += (n < 64 || n + 5 > whole.size()) ? 1 : 5) {
      const std::string cut = whole.substr(0, n);
      read_block f, m;
      const outcome a = from_file(cut, f);
      const outcome b = from_memory(cut, m);
      ASSERT_EQ(a.rc, b.rc) << n << " bytes";
      ASSERT_EQ(a.said, b.said) << n << " bytes";
      if (n == whole.size()) {
        EXPECT_EQ(a.rc, tb.b.count) << a.said;
      }
    }
  }
}

// Binary values straddling the first and the second block boundary of a file at every
// alignment, read in bulk and one at a time; then an int cut by the end of the file.
TEST_F(GcoInput, BinaryValuesAcrossFileBlocks) {
  const int count = (2 * GCO_READ_BLOCK) / 8 + 16;
  const int bulk = GCO_READ_BLOCK / 8 + 4;  // one list across the first boundary
  for (int pad = 0; pad < 8; ++pad) {
    SCOPED_TRACE(pad);
    std::string bytes = "qvc gco " + std::string((size_t)pad, 'c');
    for (int k = 0; k < count; ++k) bytes += bed(k / 3.0 - pad);
    bytes += be32(7).substr(0, 3);
    write_file(path(), bytes);
    const std::string expected_end =
        "ends inside an int of the file header, byte " + std::to_string(bytes.size());
    std::vector<std::string> said;
    for (bool memory : {false, true}) {
      const long before = log_end();
      gco_file_reader r;
      ASSERT_EQ(memory ? open_gco_memory_for_read(bytes_of(bytes), bytes.size(), path().c_str(), &r)
                       : open_gco_file_for_read(path().c_str(), &r),
                0);
      for (int k = 0; k < pad; ++k) {
        int c = 0;
        ASSERT_EQ(read_gco_char(&r, &c), 0);
        EXPECT_EQ(c, 'c');
      }
      std::vector<double> list;
      ASSERT_EQ(read_gco_doubles(&r, bulk, &list), 0);
      ASSERT_EQ(list.size(), (size_t)bulk);
      for (int k = 0; k < bulk; ++k) ASSERT_EQ(list[(size_t)k], k / 3.0 - pad) << k;
      for (int k = bulk; k < count; ++k) {
        double v = 0.0;
        ASSERT_EQ(read_gco_double(&r, &v), 0) << k;
        ASSERT_EQ(v, k / 3.0 - pad) << k;
      }
      int last = 42;
      EXPECT_EQ(read_gco_int(&r, &last), -1);
      EXPECT_EQ(last, 42);
      EXPECT_EQ(close_gco_file_read(&r), 0);
      said.push_back(said_since(before));
      EXPECT_NE(said.back().find(expected_end), std::string::npos) << said.back();
    }
    EXPECT_EQ(said[0], said[1]);
  }
}

// Text: line ends (CRLF split over the boundary, bare LF), a lone CR and a line longer
// than a record placed a few bytes either side of the first block boundary of the file.
TEST_F(GcoInput, TextRecordsAcrossFileBlocks) {
  std::string long_line;
  std::vector<int> long_values;
  for (int k = 0; k < 45; ++k) {
    long_line += "1,";
    long_values.push_back(1);
  }
  long_line += "2\r\n";
  long_values.push_back(2);
  const struct {
    const char* name;
    std::string probe;
    std::vector<int> values;
  } probes[] = {
      {"CRLF", "7\r\n8\r\n", {7, 8}},
      {"LF", "12,34\n56\n", {12, 34, 56}},
      {"lone CR", "4,\r5\r\n", {4, 5}},
      {"long line", long_line, long_values},
  };
  for (const auto& p : probes) {
    for (int shift = -6; shift <= 3; ++shift) {
      SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(shift));
      // Filler lines of one value each bring the probe to the block boundary plus shift.
      const long long gap = (long long)GCO_READ_BLOCK + shift - 8;
      const long long full = (gap - 3) / 82;
      std::string bytes = "QVC GCO ";
      std::vector<int> want;
      for (long long k = 0; k < full; ++k) {
        bytes += "3" + std::string(79, ' ') + "\r\n";
        want.push_back(3);
      }
      bytes += "6" + std::string((size_t)(gap - full * 82 - 3), ' ') + "\r\n";
      want.push_back(6);
      ASSERT_EQ(bytes.size(), (size_t)(GCO_READ_BLOCK + shift));
      bytes += p.probe + "zz\n";
      want.insert(want.end(), p.values.begin(), p.values.end());
      write_file(path(), bytes);

      std::vector<std::pair<int, std::string>> read[2];
      std::string said[2];
      for (int memory = 0; memory < 2; ++memory) {
        const long before = log_end();
        gco_file_reader r;
        ASSERT_EQ(memory ? open_gco_memory_for_read(bytes_of(bytes), bytes.size(), path().c_str(), &r)
                         : open_gco_file_for_read(path().c_str(), &r),
                  0);
        int v = 0;
        while (read_gco_int(&r, &v) == 0) read[memory].emplace_back(v, gco_read_where(&r));
        EXPECT_EQ(close_gco_file_read(&r), 0);
        said[memory] = said_since(before);
      }
      EXPECT_EQ(read[0], read[1]);
      EXPECT_EQ(said[0], said[1]);
      ASSERT_EQ(read[1].size(), want.size());
      for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(read[1][k].first, want[k]) << k;
      // The filler takes one line each; the bad token is on the probe's last line + 1.
      EXPECT_NE(said[0].find("holds \"zz\" where an int is expected"), std::string::npos) << said[0];
      const long long lines = full + 1 + (long long)std::count(p.probe.begin(), p.probe.end(), '\n') + 1;
      EXPECT_NE(said[0].find("line " + std::to_string(lines)), std::string::npos) << said[0];
    }
  }
}

// A line longer than a record is delivered in records of 82 characters; a value the end of
// a record cuts is read whole, wherever the cut falls in it, and a token longer than any
// value is refused with the line it stands on.
TEST_F(GcoInput, ValuesCutByARecordEndReadWhole) {
  const std::string tail = "123456789,-2.5e-3,#4567,-17,12,hello, world,0.125,1e-300";
  for (int lead = 0; lead < (int)tail.size() + 4; ++lead) {
    SCOPED_TRACE("lead " + std::to_string(lead));
    // Single-digit values, then the tail: the 82nd character falls at lead characters before
    // the end of the filler, into each value of the tail in turn.
    const int fill = 82 - lead;
    std::string line;
    int values = 0;
    while ((int)line.size() + 2 <= fill) line += "7,", ++values;
    line += std::string((size_t)(fill - (int)line.size()), ' ');
    const std::string bytes = "QVC GCO \n" + line + tail + "\n5\n";
    for (int memory = 0; memory < 2; ++memory) {
      SCOPED_TRACE(memory ? "memory" : "file");
      write_file(path(), bytes);
      gco_file_reader r;
      ASSERT_EQ(memory ? open_gco_memory_for_read(bytes_of(bytes), bytes.size(), path().c_str(), &r)
                       : open_gco_file_for_read(path().c_str(), &r),
                0);
      int v = 0;
      for (int k = 0; k < values; ++k) ASSERT_EQ(read_gco_int(&r, &v), 0);
      EXPECT_EQ(v, values ? 7 : 0);
      int i = 0, id = 0, c = 0;
      double d = 0.0;
      std::string text;
      ASSERT_EQ(read_gco_int(&r, &i), 0);
      EXPECT_EQ(i, 123456789);
      ASSERT_EQ(read_gco_double(&r, &d), 0);
      EXPECT_EQ(d, -2.5e-3);
      ASSERT_EQ(read_gco_id(&r, &id), 0);
      EXPECT_EQ(id, 4567);
      ASSERT_EQ(read_gco_char(&r, &c), 0);
      EXPECT_EQ(c, -17);
      ASSERT_EQ(read_gco_string(&r, &text), 0);
      EXPECT_EQ(text, "hello, world");
      ASSERT_EQ(read_gco_double(&r, &d), 0);
      EXPECT_EQ(d, 0.125);
      ASSERT_EQ(read_gco_double(&r, &d), 0);
      EXPECT_EQ(d, 1e-300);
      EXPECT_EQ(gco_read_where(&r), "the file header, line 2");
      ASSERT_EQ(read_gco_int(&r, &v), 0);
      EXPECT_EQ(v, 5);
      EXPECT_EQ(gco_read_where(&r), "the file header, line 3");
      EXPECT_EQ(close_gco_file_read(&r), 0);
    }
  }
  // No value is longer than a record: a longer token is refused where it stands.
  const std::string bytes = "QVC GCO \n1,2\n3," + std::string(100, '4') + ",5\n";
  gco_file_reader r;
  ASSERT_EQ(open_gco_memory_for_read(bytes_of(bytes), bytes.size(), path().c_str(), &r), 0);
  int v = 0;
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(read_gco_int(&r, &v), 0);
    EXPECT_EQ(v, k);
  }
  const long before = log_end();
  EXPECT_EQ(read_gco_int(&r, &v), -1);
  EXPECT_EQ(v, 3);
  EXPECT_NE(said_since(before).find("holds \"" + std::string(24, '4') +
                                    "\" where an int is expected in the file header, line 3"),
            std::string::npos);
  EXPECT_EQ(close_gco_file_read(&r), 0);
}

// Text numbers in every form the C library takes read as it reads them: the plain forms
// the writer uses and the others (sign '+', hexadecimal, overflow, subnormals).
TEST_F(GcoInput, TextNumbersReadAsTheCLibraryReadsThem) {
  const std::vector<std::string> doubles = {
      "0.1", "-2.5e-3", "1.7976931348623157e+308", "+3.25", "0x1p4", "1e999", "-1e999",
      "-0", "4.9e-324", "2.5e-320", "1e-400", "inf", "-nan", "12345678901234567890", "7."};
  const std::vector<std::string> ints = {"0", "-2147483648", "2147483647", "+7", "007", "-0"};
  std::string line = "QVC GCO ";
  // One value a line: no record is split.
  for (const std::string& d : doubles) line += d + "\n";
  for (const std::string& i : ints) line += i + "\n";
  line += "2147483648\n";
  gco_file_reader r;
  ASSERT_EQ(open_gco_memory_for_read(bytes_of(line), line.size(), "numbers", &r), 0);
  for (const std::string& d : doubles) {
    SCOPED_TRACE(d);
    double v = 0.0;
    ASSERT_EQ(read_gco_double(&r, &v), 0);
    const double want = std::strtod(d.c_str(), nullptr);
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(v));
      EXPECT_EQ(std::signbit(v), std::signbit(want));
    } else {
      EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << v << " " << want;
    }
  }
  for (const std::string& i : ints) {
    SCOPED_TRACE(i);
    int v = 1;
    ASSERT_EQ(read_gco_int(&r, &v), 0);
    EXPECT_EQ(v, (int)std::strtoll(i.c_str(), nullptr, 10));
  }
  const long before = log_end();
  int v = 5;
  EXPECT_EQ(read_gco_int(&r, &v), -1);
  EXPECT_EQ(v, 5);
  EXPECT_NE(said_since(before).find("holds \"2147483648\" where an int is expected"), std::string::npos);
  EXPECT_EQ(close_gco_file_read(&r), 0);
}

// A block larger than a file block reads back field by field from the file and from memory.
TEST_F(GcoInput, LargeBlockRoundTripsFromFileAndMemory) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text" : "binary");
    test_block tb;
    add_curve_entities(tb);
    for (int k = 0; k < 25; ++k) tb.add(1000 + tb.b.count, -1, header(GCO_PSURFACE), large_psurface(k));
    ASSERT_EQ(write_block(tb.b, form, path()), 0);
    const std::string bytes = read_file(path());
    ASSERT_GT(bytes.size(), (size_t)GCO_READ_BLOCK);
    read_block f, m;
    ASSERT_EQ(read_gco_file(path().c_str(), &f.b), tb.b.count) << log.text();
    ASSERT_EQ(read_gco_memory(bytes_of(bytes), bytes.size(), "mem", &m.b), tb.b.count) << log.text();
    expect_same_block(tb.b, f.b, form);
    expect_same_block(tb.b, m.b, form);
    EXPECT_EQ(log.text().find("Error"), std::string::npos) << log.text();
  }
}

}  // namespace
