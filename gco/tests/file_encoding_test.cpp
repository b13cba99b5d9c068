// The value primitives of the GCO file: big-endian binary values, the id marker, strings,
// and the text form's commas, 80-column lines and "%.16g" doubles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/file_encoding.h"
#include "support/gco_file_bytes.h"
#include "testsupport/param_names.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::scratch_dir;

using namespace gcobytes;

// The progress log is shared by the whole process and some tests name and open it, so it is reset
// on both sides of each test. Files go to a scratch folder that belongs to the single test.
class Encoding : public ::testing::Test {
 protected:
  void SetUp() override { reset_progress_log(); }
  void TearDown() override { reset_progress_log(); }

  // Writes through a fresh writer of the form and returns the whole file.
  std::string written(int form, const std::function<void(gco_writer*)>& body) {
    // The two forms get different names, so one test can write both; a second call with the same
    // form reuses the path.
    std::string path = dir.file(form == GCO_FORM_TEXT ? "out.gco" : "out.vwr");
    gco_writer w;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(open_gco_writer(path.c_str(), form, &w), 0);
    body(&w);
    EXPECT_EQ(close_gco_writer(&w), 0);
    // Read only after the close, since the writer holds values in a buffer until then.
    return read_file(path);
  }

  scratch_dir dir;
};

TEST_F(Encoding, BinaryValuesAreBigEndianWithoutSeparators) {
  std::string got = written(GCO_FORM_BINARY, [](gco_writer* w) {
    put_gco_int(w, 9);
    put_gco_int(w, -2);
    put_gco_short(w, -2);          // sign-extended to an int
    put_gco_short(w, 0x1234);
    put_gco_char(w, 'm');
    put_gco_char(w, (char)0xC8);   // one byte, as it is
    put_gco_double(w, 1.0);
    put_gco_double(w, 0.1 + 0.2);  // every bit kept
  });
  // A short takes four bytes like an int, so -2 gives fffffffe both times. The sum 0.1 + 0.2 keeps
  // its last bits here, while the text form rounds it to 0.3.
  std::string want = kBinaryMagic + be32(9) + be32(0xFFFFFFFE) + be32(0xFFFFFFFE) +
                     be32(0x1234) + "m" + "\xC8" + from_hex("3ff0000000000000") +
                     bed(0.1 + 0.2);
  EXPECT_EQ(to_hex(got), to_hex(want));
}

// One id with its four bytes in the binary form, as hex, and its text form, which has the '#' in
// front whatever the value.
struct IdCase {
  int32_t id;
  const char* binary_hex;
  const char* text;
};

class IdMarker : public Encoding, public ::testing::WithParamInterface<IdCase> {};

// '#' replaces the zero top byte of ids 0 to 2^24 - 1; other ids keep their own bytes.
TEST_P(IdMarker, FollowsTheMarkerRule) {
  const IdCase& c = GetParam();
  std::string bin = written(GCO_FORM_BINARY, [&](gco_writer* w) { put_gco_id(w, c.id); });
  // Id 5 is 00000005 and its zero top byte becomes 23, the code of '#', giving 23000005. Id
  // 16777216 is 01000000, whose top byte is in use, so it is written unchanged.
  EXPECT_EQ(to_hex(bin), to_hex(kBinaryMagic + from_hex(c.binary_hex)));
  std::string text = written(GCO_FORM_TEXT, [&](gco_writer* w) { put_gco_id(w, c.id); });
  EXPECT_EQ(text, std::string("QVC GCO ,") + c.text + "\n");
}

// 16777215 and 16777216 stand on either side of the limit where the top byte stops being zero; -1
// has ff there.
INSTANTIATE_TEST_SUITE_P(Ids, IdMarker,
                         ::testing::Values(IdCase{0, "23000000", "#0"},
                                           IdCase{5, "23000005", "#5"},
                                           IdCase{16777215, "23ffffff", "#16777215"},
                                           IdCase{16777216, "01000000", "#16777216"},
                                           IdCase{0x12345678, "12345678", "#305419896"},
                                           IdCase{-1, "ffffffff", "#-1"}),
                         [](const ::testing::TestParamInfo<IdCase>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // minus sign of -1 cannot go in as it is.
                           return "id_" + testsupport::integer_name(info.param.id);
                         });

// A null string is written just like an empty one: a length of zero and no bytes.
TEST_F(Encoding, BinaryStringsHaveLengthAndBytesOnly) {
  std::string got = written(GCO_FORM_BINARY, [](gco_writer* w) {
    put_gco_string(w, "TAG");
    put_gco_string(w, "");
    put_gco_string(w, nullptr);
    put_gco_string(w, "a\r\nb");  // kept as it is in the binary form
  });
  std::string want = kBinaryMagic + be32(3) + "TAG" + be32(0) + be32(0) + be32(4) + "a\r\nb";
  EXPECT_EQ(to_hex(got), to_hex(want));
}

// Values straddle the 800-byte buffer: the file is one continuous stream.
TEST_F(Encoding, BinaryStreamIsContinuousAcrossBufferBoundaries) {
  std::string big(2001, 'x');
  // The letters repeat every 26 bytes, which does not divide 800, so a buffer lost or written
  // twice would also shift the pattern.
  for (size_t i = 0; i < big.size(); ++i) big[i] = (char)('a' + i % 26);
  std::string got = written(GCO_FORM_BINARY, [&](gco_writer* w) {
    for (int i = 0; i < 300; ++i) put_gco_int(w, i);
    put_gco_string(w, big.c_str());
    put_gco_double(w, -3.5);
  });
  std::string want = kBinaryMagic;
  for (int i = 0; i < 300; ++i) want += be32((uint32_t)i);
  want += be32(2001) + big + bed(-3.5);
  // The sizes are compared first, and the contents as a plain truth value, so that a failure does
  // not print thousands of bytes.
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

TEST_F(Encoding, TextValuesAreCommaSeparated) {
  std::string got = written(GCO_FORM_TEXT, [](gco_writer* w) {
    put_gco_int(w, 9);
    put_gco_int(w, -2);
    put_gco_short(w, -2);
    put_gco_char(w, 'm');
    put_gco_char(w, (char)0xC8);   // its signed value
    put_gco_double(w, 1.0);
    put_gco_double(w, 0.1 + 0.2);  // 16 significant digits: 0.3
    put_gco_double(w, 1.0 / 3.0);
    put_gco_double(w, -2.5e-300);
    put_gco_string(w, "TAG");
  });
  // The byte C8 is 200 unsigned and 200 - 256 = -56 signed. The string is preceded by its length
  // as a value of its own.
  EXPECT_EQ(got, "QVC GCO ,9,-2,-2,109,-56,1,0.3,0.3333333333333333,-2.5e-300,3,TAG\n");
}

TEST_F(Encoding, TextEmptyStringIsItsLengthAndComma) {
  std::string got = written(GCO_FORM_TEXT, [](gco_writer* w) {
    put_gco_string(w, "");
    put_gco_int(w, 3);
  });
  // The first comma after the 0 ends the length, the second separates the empty string from the 3.
  EXPECT_EQ(got, "QVC GCO ,0,,3\n");
}

TEST_F(Encoding, TextLineEndsInsideStringsBecomeBlanks) {
  std::string got = written(GCO_FORM_TEXT, [](gco_writer* w) {
    put_gco_string(w, "a\r\nb");
    put_gco_int(w, 1);
  });
  // Each line end character becomes one blank, so the length 4 written before the string stays
  // right.
  EXPECT_EQ(got, "QVC GCO ,4,a  b,1\n");
}

// Ten-character values: the first at column 1, then ",1234567890" each.
void fill_to_76(gco_writer* w) {
  int status = 0;
  end_gco_line(w, &status);  // the magic's line
  // The first value starts a fresh line and takes no comma: 10 + 6 * 11 = 76 characters, leaving
  // four columns free.
  for (int i = 0; i < 7; ++i) put_gco_int(w, 1234567890);
}

std::string seven_values() {
  std::string s = "1234567890";
  for (int i = 0; i < 6; ++i) s += ",1234567890";
  return s;  // 76 characters
}

TEST_F(Encoding, TextCommaThatFillsColumn80PushesTheValueToTheNextLine) {
  std::string got = written(GCO_FORM_TEXT, [](gco_writer* w) {
    fill_to_76(w);
    put_gco_int(w, 12);  // ",12" ends at column 79
    put_gco_int(w, 5);   // its comma fills column 80; the value does not fit
    put_gco_int(w, 6);
  });
  // 76 characters and ",12" make 79, and the comma of the next value makes 80. The 5 then starts
  // its line without a second comma.
  std::string line1 = seven_values() + ",12,";
  ASSERT_EQ(line1.size(), 80u);
  EXPECT_EQ(got, "QVC GCO \n" + line1 + "\n5,6\n");
}

TEST_F(Encoding, TextCommaStartsTheLineAfterAFullOne) {
  std::string got = written(GCO_FORM_TEXT, [](gco_writer* w) {
    fill_to_76(w);
    put_gco_int(w, 123);  // ",123" fills the line to exactly 80
    put_gco_int(w, 7);
  });
  // 76 + 4 = 80, so the line is full before the comma of the 7 is written. That comma moves to the
  // next line with its value and is not dropped.
  std::string line1 = seven_values() + ",123";
  ASSERT_EQ(line1.size(), 80u);
  EXPECT_EQ(got, "QVC GCO \n" + line1 + "\n,7\n");
}

// Unlike a short string such as "TAG", which stays on the line of its length, this one starts on a
// new line. It breaks at 80 characters without a comma at the breaks, and the next value goes on
// behind its last 40 characters.
TEST_F(Encoding, Text200CharacterStringRunsOverThreeLines) {
  std::string s;
  for (int i = 0; i < 200; ++i) s += (char)('A' + i % 26);
  std::string got = written(GCO_FORM_TEXT, [&](gco_writer* w) {
    put_gco_int(w, 1);
    put_gco_string(w, s.c_str());
    put_gco_int(w, 2);
  });
  // The length and its comma end the line before; two full lines and 40 characters follow.
  EXPECT_EQ(got, "QVC GCO ,1,200,\n" + s.substr(0, 80) + "\n" + s.substr(80, 80) + "\n" +
                     s.substr(160) + ",2\n");
}

TEST_F(Encoding, TextLineEndsOnlyWhereAskedAndNeverEmpty) {
  std::string got = written(GCO_FORM_TEXT, [](gco_writer* w) {
    int status = 0;
    end_gco_line(w, &status);
    end_gco_line(w, &status);  // an empty line is never written
    // The line is fresh after the magic, so the value has no comma before it.
    put_gco_int(w, 1);
    EXPECT_EQ(status, 0);
  });
  EXPECT_EQ(got, "QVC GCO \n1\n");
}

TEST_F(Encoding, StatusWordKeepsTheFirstFailureAndSkipsLaterValues) {
  std::string got = written(GCO_FORM_BINARY, [](gco_writer* w) {
    int status = 0;
    put_gco_int(w, 1, &status);
    // Stands for a failure of an earlier step. From here each call must write nothing and leave
    // the 10 alone; those that return a status return this 10 and not a code of their own.
    status = 10;
    put_gco_int(w, 2, &status);
    double p[3] = {1, 2, 3};
    put_gco_point(w, p, &status);
    // The count 5 is within range, so the 10 can only come from the status passed in.
    EXPECT_EQ(put_gco_count16(w, 5, "test", &status), 10);
    EXPECT_EQ(report_missing_gco_data(w, "thing", &status), 10);
    EXPECT_EQ(status, 10);
  });
  EXPECT_EQ(to_hex(got), to_hex(kBinaryMagic + be32(1)));
}

// The limit is that of a signed 16-bit value, though an accepted count takes four bytes in the
// file. A refused count writes nothing, sets the status to -1 and is named in the progress log.
TEST_F(Encoding, SixteenBitCountsRefuseToWrap) {
  scratch_dir logdir;
  progress_log.name = logdir.file("log");
  ASSERT_EQ(open_progress_file(), 0);
  std::string got = written(GCO_FORM_BINARY, [](gco_writer* w) {
    int status = 0;
    put_gco_count16(w, 32767, "point", &status);
    EXPECT_EQ(status, 0);
    put_gco_count16(w, 32768, "point", &status);  // would read back as -32768
    EXPECT_EQ(status, -1);
    // A fresh status is needed, because the first one already holds -1 and would hide whether the
    // negative count is refused by itself.
    int again = 0;
    put_gco_count16(w, -1, "point", &again);
    EXPECT_EQ(again, -1);
  });
  EXPECT_EQ(to_hex(got), to_hex(kBinaryMagic + be32(32767)));
  // The log is read through its name, not this handle, so buffered text must reach the file first.
  fflush(progress_log.file);
  EXPECT_NE(read_file(progress_log.name).find("point count 32768"), std::string::npos);
}

TEST_F(Encoding, PointMatrixAndSectionInOrder) {
  std::string got = written(GCO_FORM_BINARY, [](gco_writer* w) {
    int status = 0;
    double m[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    put_gco_matrix(w, m, &status);
    double pts[6] = {0.5, 1.5, 2.5, -1, -2, -3};
    gco::string_section sec;
    sec.npoints = 2;
    sec.points = pts;
    put_gco_section(w, &sec, &status);
    EXPECT_EQ(status, 0);
  });
  std::string want = kBinaryMagic;
  // The matrix goes out row by row, which for these values is simply 1 to 9. The section follows
  // as its point count, then x, y and z of each point.
  for (int k = 1; k <= 9; ++k) want += bed(k);
  want += be32(2) + bed(0.5) + bed(1.5) + bed(2.5) + bed(-1) +
          bed(-2) + bed(-3);
  EXPECT_EQ(to_hex(got), to_hex(want));
}

TEST_F(Encoding, TextFileIsCreatedAnewEvenWhenAppendingIsAsked) {
  std::string path = dir.file("twice.gco");
  // The variable belongs to the process, so it is removed after the loop to keep it from later
  // tests.
  setenv("QV_APPEND_TO_CONFIRM_FILE", "1", 1);
  for (int round = 0; round < 2; ++round) {
    gco_writer w;
    ASSERT_EQ(open_gco_writer(path.c_str(), GCO_FORM_TEXT, &w), 0);
    put_gco_int(&w, round);
    ASSERT_EQ(close_gco_writer(&w), 0);
  }
  unsetenv("QV_APPEND_TO_CONFIRM_FILE");
  // Only the value of the second round is left, with one magic; appending would have kept the 0 of
  // the first round too.
  EXPECT_EQ(read_file(path), "QVC GCO ,1\n");
}

TEST_F(Encoding, FailedWriteOutIsReported) {
  // /dev/full accepts the open and refuses every byte.
  gco_writer w;
  ASSERT_EQ(open_gco_writer("/dev/full", GCO_FORM_TEXT, &w), 0);
  // Nothing was put since the open, so the refused bytes are those of the file's magic.
  EXPECT_EQ(flush_gco_writer(&w), -1);
  // The buffer counts as empty even after the failure, so the refused bytes are not kept for
  // another try.
  EXPECT_EQ(w.length, 0);
  close_gco_writer(&w);
}

TEST_F(Encoding, OpenFailuresNameTheFile) {
  scratch_dir logdir;
  progress_log.name = logdir.file("log");
  ASSERT_EQ(open_progress_file(), 0);
  std::string bad = dir.file("no/such/folder/out.vwr");
  gco_writer w;
  EXPECT_EQ(open_gco_writer(bad.c_str(), GCO_FORM_BINARY, &w), -1);
  // A failed open leaves no file in the writer, so there is nothing to close.
  EXPECT_EQ(w.file, nullptr);
  EXPECT_EQ(open_gco_writer(bad.c_str(), GCO_FORM_TEXT, &w), -1);
  fflush(progress_log.file);
  // The whole log is compared: one message for each form, in the order of the calls, and nothing
  // besides.
  EXPECT_EQ(read_file(progress_log.name),
            "Error - failure to open binary file for write access\nFile name " + bad + "\n" +
                "Error - failure to open text file for write access\nFile name " + bad + "\n");
}

}  // namespace
