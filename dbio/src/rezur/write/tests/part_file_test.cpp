// The part file: segment directory and block layout, creation words, the model scales, the
// part settings, the installation data file `_fd` and `_pd.attr`.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/record_buffer.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "testsupport/param_names.h"

namespace {

using namespace rezur_write;
using bytes = std::vector<unsigned char>;

// Big-endian and unsigned: a word with all bits set reads as 65535, not -1.
int be16(const bytes& b, size_t at) { return b[at] << 8 | b[at + 1]; }
int be32(const bytes& b, size_t at) {
  // The top byte is shifted as unsigned because a value of 128 or more would not fit an int after
  // a shift by 24. The cast back turns four 0xFF bytes into -1.
  return static_cast<int>(static_cast<unsigned>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}

struct dir_entry {
  int type, block, length, code;
};

// Reads the seven directory entries in either layout. Single precision has 16-byte entries from
// byte 32; double precision and REZUR 5 have 32-byte entries from byte 64, so entry 1 starts at 48
// or at 96.
std::vector<dir_entry> directory_of(const bytes& h, int p, bool r5) {
  std::vector<dir_entry> out;
  const size_t dir = (p == 2 || r5) ? 64 : 32;
  const int q = r5 ? 2 : p;
  for (int k = 0; k < 7; ++k) {
    const size_t d = dir + 16u * q * k;
    if (q == 2)
      out.push_back({be16(h, d + 2), be32(h, d + 4), be32(h, d + 12), be16(h, d + 22)});
    else
      out.push_back({be16(h, d), be32(h, d + 2), be32(h, d + 6), be16(h, d + 10)});
  }
  return out;
}

// One part's counters and the directory expected from them. The index, matrix and graphics index
// counts run one ahead of their entries, so a matrix_count of 7 means 6 matrices. Lengths are in
// 16-bit words, and the block numbers add up: each segment starts where the blocks of the one
// before it end.
struct segment_case {
  const char* what;
  int precision;
  int rezur5;
  int index_count, record_words, matrix_count, graphics_index_count, graphics_words;
  int seg1_length, seg1_blocks, seg2_block, seg5_block, seg5_length, end_block;
};

// Blocks: index (n + 1) x 8 words, 500 record words in 2 blocks, 6 matrices of 28 x p words,
// 39 graphics entries in 2 blocks, 3000 graphics words in 12.
const segment_case kSegmentCases[] = {
    // 10 entities: the index holds 11 entries and a zero entry, 96 words in one block.
    {"10 entities, single", 1, 0, 12, 500, 7, 40, 3000, 88, 1, 2, 2 + 2 + 1 + 2, 3000, 7 + 12},
    // 32 entries and the zero entry: 264 words copied in two blocks, 256 in the directory.
    {"33 entries", 1, 0, 33, 256, 7, 40, 3000, 256, 2, 3, 3 + 1 + 1 + 2, 3000, 7 + 12},
    {"empty LF5, double", 2, 0, 12, 500, 7, 40, 0, 88, 1, 3, 3 + 2 + 2 + 2, 0, 9},
    {"REZUR 5", 2, 1, 12, 500, 7, 40, 256, 88, 1, 11, 11 + 2 + 2 + 2, 256, 17 + 1},
};

TEST(PartFile, SegmentDirectoryAndBlocks) {
  for (const segment_case& c : kSegmentCases) {
    SCOPED_TRACE(c.what);
    // The precision is a global that the header builders read, so it is set before the call and
    // put back to 1 after the loop for the tests that follow.
    c4x_precision = c.precision;
    c4x_part part;
    part.index_count = c.index_count;
    part.record_words = c.record_words;
    part.matrix_count = c.matrix_count;
    part.graphics_index_count = c.graphics_index_count;
    part.graphics_words = c.graphics_words;
    const bytes h = c.rezur5 ? c4x_header_block_c5(&part, nullptr, 0, 1.0) : c4x_header_block_4x(&part, nullptr, 0, 1.0);
    ASSERT_EQ(h.size(), c.rezur5 ? 5120u : 512u * c.precision);
    const std::vector<dir_entry> d = directory_of(h, c.precision, c.rezur5);
    const int types[7] = {1, 2, 3, 4, 5, 7, 12};
    const int codes[7] = {145, 167, 168, 170, 188, 189, 191};
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(d[k].type, types[k]);
      EXPECT_EQ(d[k].code, codes[k]);
    }
    // The first segment follows the header directly: 5120 bytes are ten blocks of 512, otherwise
    // the header takes one block per unit of precision.
    EXPECT_EQ(d[0].block, c.rezur5 ? 10 : c.precision);
    // The directory leaves out the closing zero entry that is copied with the index: an
    // index_count of 12 gives 11 * 8 = 88 words.
    EXPECT_EQ(d[0].length, c.seg1_length);
    EXPECT_EQ(d[1].block, d[0].block + c.seg1_blocks);
    EXPECT_EQ(d[1].block, c.seg2_block);
    // Six matrices give 6 * 28 = 168 words in single precision, one block, and 336 in double
    // precision, two blocks.
    EXPECT_EQ(d[2].length, (c.matrix_count - 1) * 28 * c.precision);
    EXPECT_EQ(d[4].block, c.seg5_block);
    EXPECT_EQ(d[4].length, c.seg5_length);
    // The last two segments share the block after the graphics data: in the first case 3000 words
    // from block 7 fill 12 blocks, which gives 19.
    EXPECT_EQ(d[5].block, c.end_block);
    EXPECT_EQ(d[6].block, c.end_block);
    EXPECT_EQ(d[5].length, 0);
  }
  c4x_precision = 1;
}

TEST(PartFile, HeaderMarkersAndParameters) {
  c4x_part part;
  part.creation_date = 66449;
  run_options.units_factor = 25.4;
  c4x_max_coord = 1024;
  c4x_precision = 1;
  bytes h = c4x_header_block_4x(&part, nullptr, 0, 5.0 / (1024 * 25.4));
  EXPECT_EQ(be16(h, 0), 16900);
  EXPECT_EQ(be16(h, 2), 256);
  EXPECT_EQ(be16(h, 4), 1);
  EXPECT_EQ(be16(h, 30), 7);
  EXPECT_EQ(be16(h, 288), 22);
  EXPECT_EQ(be32(h, 290), 66449);
  // The units factor is stored divided by ten, 25.4 as 2.54.
  EXPECT_NEAR(get_real_single(&h[296]), 2.54, 1e-6);
  // The largest coordinate is written with both signs, as a range symmetric about zero.
  EXPECT_NEAR(get_real_single(&h[300]), -1024, 1e-6);
  EXPECT_NEAR(get_real_single(&h[312]), 1024, 1e-6);
  // Without a drawing the view count c is 1: 4c + 27 and c + 3.
  EXPECT_EQ(be16(h, 288 + 50 + 6), 31);
  EXPECT_EQ(be16(h, 288 + 50 + 10), 4);
  c4x_precision = 2;
  // In double precision the parameters start at byte 576 instead of 288, and a small integer sits
  // in the lower half of a 4-byte word, so the value read at byte 30 before is now at 62.
  h = c4x_header_block_4x(&part, nullptr, 0, 1.0);
  EXPECT_EQ(be16(h, 0), 65535);
  EXPECT_EQ(be16(h, 6), 256);
  EXPECT_EQ(be16(h, 62), 7);
  EXPECT_EQ(be16(h, 576 + 10), 16879);
  EXPECT_EQ(be32(h, 576 + 180), -1);
  EXPECT_NEAR(get_real_double(&h[576 + 16]), 2.54, 1e-12);
  h = c4x_header_block_c5(&part, nullptr, 0, 1.0);
  EXPECT_EQ(be16(h, 0), 32768);
  EXPECT_EQ(be16(h, 38), 16900);
  EXPECT_EQ(be16(h, 46), 7);
  EXPECT_EQ(be16(h, 1030), 1);
  // Both globals go back to their defaults, since other tests depend on them.
  c4x_precision = 1;
  run_options.units_factor = 1.0;
}

struct clock_case {
  int hour, minute, second;
  int date, time;
};

// An afternoon time adds 32768 to the date word, and the seconds restart after noon: 14:30 gives
// 2.5 * 3600 = 9000, while 9:15 counts from midnight, 33300. Noon itself still belongs to the
// morning, with 43200.
TEST(PartFile, CreationWordsAcrossTheClockSeam) {
  const clock_case cases[] = {{14, 30, 0, 66449, 9000}, {9, 15, 0, 33681, 33300}, {12, 0, 0, 33681, 43200},
                              {13, 0, 1, 66449, 3601}};
  for (const clock_case& c : cases) {
    std::tm t{};
    t.tm_year = 125;
    t.tm_mon = 11;
    t.tm_mday = 17;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(c4x_creation_date(t), c.date) << c.hour;
    EXPECT_EQ(c4x_creation_time(t), c.time) << c.hour;
  }
}

struct scale_case {
  double units, max_coord, view_size;
  double rounded, scale, tolerance;
};

// The largest coordinate is passed by pointer and comes back as a power of two: 700 becomes 1024,
// 0.5 becomes 1, and 40000 becomes 32768.
TEST(PartFile, ModelScales) {
  const scale_case cases[] = {
      {1, 700, 0.2, 1024, 1000, 1.633764e-4},   {1, 40000, 2.5, 32768, 100, 4.882812e-4},
      {1, 0.5, 7, 1, 20, 4.882812e-4},          {1, 16, 6e6, 16, 0.00002, 4.882812e-4},
      {1, 16, 5e6, 16, 0.00005, 4.882812e-4},   {25.4, 16, 0.3, 16, 10, 2.7308e-4},
      {25.4, 16, 0.005, 16, 500, 6.5204e-6},    {25.4, 16, 60000, 16, 0.00005, 3.75203e-4},
  };
  for (const scale_case& c : cases) {
    SCOPED_TRACE(c.view_size);
    double m = c.max_coord, s = 0, h = 0, t = 0;
    c4x_model_scales(c.units, &m, c.view_size, &s, &h, &t);
    EXPECT_EQ(m, c.rounded);
    // The margin is relative because the expected scales run from 0.00002 to 1000.
    EXPECT_NEAR(s, c.scale, 1e-12 * c.scale);
    // Compared exactly: the tolerance must be the very same double as the literal.
    EXPECT_EQ(t, c.tolerance);
    // Uses the rounded coordinate, not the one passed in: for 700 in units of 1 it is 5 / 1024.
    EXPECT_NEAR(h, 5.0 / (c.rounded * c.units), 1e-15);
  }
}

TEST(PartFile, PartSettings) {
  c4x_precision = 1;
  bytes s = c4x_part_settings(25.4, 0.001);
  ASSERT_EQ(s.size(), 962u);
  EXPECT_EQ(s[102], 0x80);
  EXPECT_EQ(s[103], 0xC5);
  EXPECT_EQ(be16(s, 104), 1);
  EXPECT_EQ(be16(s, 66), 65535);
  EXPECT_EQ(be16(s, 98), 65535);
  EXPECT_EQ(be16(s, 100), 0);
  // "-55", a NUL, then NUL and blank pairs, two characters a word with the top bit set.
  EXPECT_EQ(be16(s, 576), ('-' + 128) * 256 + '5' + 128);
  EXPECT_EQ(be16(s, 578), ('5' + 128) * 256 + 128);
  EXPECT_EQ(be16(s, 580), 128 * 256 + 160);
  EXPECT_EQ(be16(s, 596), 1);
  // Packed like the text above, two characters to a word, each with 128 added.
  EXPECT_EQ(be16(s, 622), ('<' + 128) * 256 + '>' + 128);
  EXPECT_NEAR(get_real_single(&s[730]), 0.05, 1e-7);
  EXPECT_NEAR(get_real_single(&s[734]), 0.15, 1e-7);
  EXPECT_EQ(be16(s, 722), 514);
  EXPECT_EQ(be16(s, 724), 264);
  EXPECT_EQ(be16(s, 728), 1);
  c4x_precision = 2;
  s = c4x_part_settings(1.0, 4.882812e-4);
  ASSERT_EQ(s.size(), 1346u);
  EXPECT_EQ(be16(s, 196), 77);
  // The tolerance argument is stored unchanged, so it must read back without rounding.
  EXPECT_EQ(get_real_double(&s[82]), 4.882812e-4);
  // In double precision a character has a 16-bit value of its own and the top bit stays clear,
  // unlike the packed pairs of single precision.
  EXPECT_EQ(be16(s, 820), 'E');
  EXPECT_EQ(be16(s, 836), 'T');
  EXPECT_EQ(be16(s, 838), 0);
  EXPECT_EQ(be16(s, 840), 0);
  EXPECT_EQ(be16(s, 842), ' ');
  EXPECT_EQ(be16(s, 866), 4288);
  EXPECT_EQ(be16(s, 942), 260);
  EXPECT_EQ(get_real_double(&s[1250 + 16]), 1.58755);
  EXPECT_EQ(get_real_double(&s[1322]), 1.0);
  c4x_precision = 1;
}

// Gives each test a private installation folder through QV_INST. The variable belongs to the whole
// process, so TearDown removes it before the base class cleans up.
class FdFile : public rezur_test::rezur_part_test {
 protected:
  void TearDown() override {
    unsetenv("QV_INST");
    rezur_part_test::TearDown();
  }
  std::string install(size_t data_bytes, const char* suffix = ".mm") {
    const std::string inst = dir.file("inst");
    // Parents come before children. The results are ignored because a test may call this
    // repeatedly, when the folders already exist.
    for (const std::string& d : {inst, inst + "/data", inst + "/data/rezur"}) ::mkdir(d.c_str(), 0755);
    std::string data(data_bytes, '\0');
    // The byte pattern repeats only after 256 bytes, so a copy displaced by any other distance
    // would differ from the source.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    testsupport::write_file(inst + "/data/rezur/rezur5_fdata" + suffix, data);
    setenv("QV_INST", inst.c_str(), 1);
    return data;
  }
  std::string fd() { return testsupport::read_file(folder() + "/_fd"); }
};
INSTANTIATE_TEST_SUITE_P(OnePrecision, FdFile, ::testing::Values(2), testsupport::precision_name);

struct fd_case {
  size_t size;
  size_t copied;
  bool read_error;
};

// The copy stops at 10 * 5120 = 51200 bytes. A short last block is fine, as with 7000 bytes, but a
// file below one full block, 3000 bytes, is reported as a read error although its bytes are still
// copied.
TEST_P(FdFile, DataFileCopiedUpToTenBlocks) {
  // The log accumulates: the one case with a read error comes last.
  const fd_case cases[] = {{7000, 7000, false}, {60000, 51200, false}, {3000, 3000, true}};
  ::mkdir(folder().c_str(), 0755);
  for (const fd_case& c : cases) {
    SCOPED_TRACE(c.size);
    // The status is global and would otherwise carry over from the previous case.
    run_status.write_status = 0;
    const std::string data = install(c.size);
    c4x_write_fd_file(folder());
    EXPECT_EQ(fd(), data.substr(0, c.copied));
    const bool reported = run_log().find("rezur5_fdata.mm read error\n") != std::string::npos;
    EXPECT_EQ(run_status.write_status, c.read_error ? 1 : 0);
    EXPECT_EQ(reported, c.read_error);
  }
}

TEST_P(FdFile, InstallationFolderFallbacks) {
  ::mkdir(folder().c_str(), 0755);
  setenv("QV_INST", "x", 1);
  // The units factor selects the file suffix: 25.4 leads to .inch, and 3.0 further down fits no
  // known unit and gets none.
  run_options.units_factor = 25.4;
  c4x_write_fd_file(folder());
  std::string log = run_log();
  EXPECT_NE(log.find("Error - Installation Directory Path too long\n"), std::string::npos) << log;
  EXPECT_NE(log.find("        Looking in default directory /usr/corvane\n"), std::string::npos);
  EXPECT_NE(log.find("Model units inch using /usr/corvane/data/rezur/rezur5_fdata.inch\n"), std::string::npos);
  EXPECT_EQ(run_status.write_status, 1);
  // Unset: the POSIX fallback folder, without the length errors.
  unsetenv("QV_INST");
  run_status.write_status = 0;
  run_options.units_factor = 3.0;
  c4x_write_fd_file(folder());
  log = run_log();
  EXPECT_NE(log.find("Unknown model units using /usr/corvane/data/rezur/rezur5_fdata\n"), std::string::npos) << log;
  // The log still holds the text of the first call, so equal first and last positions show that
  // the second call added no such message.
  EXPECT_EQ(log.find("too long"), log.rfind("too long"));
  run_options.units_factor = 1.0;
}

TEST_P(FdFile, AttrFileIsTruncatedToItsFiftySixBytes) {
  const std::string path = dir.file("_pd.attr");
  // The old file is longer than the new content, so both a missing truncation and leftover 'z'
  // bytes would show.
  testsupport::write_file(path, std::string(100, 'z'));
  ASSERT_EQ(c4x_write_attr_file(path), 0);
  const std::string b = testsupport::read_file(path);
  ASSERT_EQ(b.size(), 56u);
  const bytes v(b.begin(), b.end());
  EXPECT_EQ(be32(v, 0), 444);
  EXPECT_EQ(be32(v, 4), 0);
  EXPECT_EQ(be32(v, 8), 32);
  for (size_t i = 12; i < 56; ++i) EXPECT_EQ(v[i], 0) << i;
  // A missing parent folder is an error for the caller to handle; it is not created.
  EXPECT_EQ(c4x_write_attr_file(dir.file("no/such/_pd.attr")), -1);
}

// A new _pd.attr is readable as _pd and _fd are: 0644 less the user's umask.
TEST_P(FdFile, AttrFileFollowsTheUmask) {
  // The umask is process-wide. It is fixed here so the expected mode does not depend on the user's
  // setting, and the old value is kept to be put back.
  const mode_t kept = ::umask(022);
  const std::string path = dir.file("new_pd.attr");
  ASSERT_EQ(c4x_write_attr_file(path), 0);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ::umask(kept);
}

}  // namespace
