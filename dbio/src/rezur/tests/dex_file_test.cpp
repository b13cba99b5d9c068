// The Data Exchange file, the Data Exchange section and the parametric entity lookup,
// against `_fd` files and sections that the fixture writer builds in both byte orders.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/rezur/dex/dex_file.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/rezur/dex_fixture.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

namespace {

namespace dx = dex_fixture;
namespace fx = rezur_fixture;

// A point, a line, an entity of an unsupported type, a point whose data address lies past
// the heap, and one array.
dx::content sample_content() {
  dx::content c;
  dx::entity point;
  point.id = 101;
  point.type = 11;
  point.d.reals(0, {1.0, 2.0, 3.0});
  dx::entity line;
  line.id = 102;
  line.type = 20;
  // Read back as word 7 of the entity in the loading test; 28 is 4 * 7.
  line.words[28] = 77;
  line.d.reals(0, {0, 0, 0, 4, 5, 6});
  dx::entity other;
  other.id = 103;
  // Found by its id like the others, but find_parametric_entity answers 1 for type 25 instead of
  // 0.
  other.type = 25;
  dx::entity stray;
  stray.id = 104;
  stray.type = 11;
  // About a million bytes, far beyond this small heap. The file still loads; the lookup of entity
  // 104 is what refuses the address.
  stray.heap_address = 1 << 20;
  c.entities = {point, line, other, stray};
  dx::array a;
  a.id = 7;
  a.values = {0.5, 1.5, 2.5};
  c.arrays = {a};
  return c;
}

// Gives each test a fresh run state, a log in a scratch folder and at most one open part. load
// works on bytes in memory, while open_part writes a whole part folder and opens it, so the same
// sample can be tested at either level. The reader keeps global state, which is why both SetUp and
// TearDown reset it.
class DexFile : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_rezur_record_layer();
    rezur5_fd_setting = 1;
    progress_log.name = dir_.file("log.txt");
    ASSERT_EQ(open_progress_file(), 0);
  }
  void TearDown() override {
    close_part();
    reset_rezur_record_layer();
    reset_progress_log();
    // PartOpenLoadsTheDataOnlyWhenAskedAndPresent turns the setting off, and a failed ASSERT there
    // would skip its own restore.
    rezur5_fd_setting = 1;
  }
  std::string log() {
    // The log is read back through its path, so text still in the stream's buffer would be missed
    // without the flush.
    std::fflush(progress_log.file);
    return testsupport::read_file(dir_.file("log.txt"));
  }
  // "part/_fd" is only the name that messages quote; no such file is opened. The caller deletes
  // the result, which is null when the image is refused.
  fd_file* load(const std::vector<unsigned char>& b, std::string* text = nullptr) {
    return load_fd_image(text, "part/_fd", b.data(), b.size());
  }
  // A part of three model entities (2-4) with the parametric flag, its section naming
  // `ids` for entity numbers 0-4, and the `_fd` bytes beside it (none when empty).
  int open_part(int precision, const std::vector<int32_t>& ids, const std::vector<unsigned char>& fd) {
    // Lets a test open several parts in turn without leaking the previous one.
    close_part();
    fx::part p;
    p.precision = precision;
    p.dex_section = 1;
    p.model.push_back(fx::part_header());
    for (int k = 0; k < 3; ++k) {
      fx::entity e;
      e.type = 2;
      e.flag_word = 1 << 12;
      p.model.push_back(e);
    }
    fx::layout where;
    // build_pd fills in the layout that attach_section needs to place the section, so the part
    // bytes have to be built first.
    std::vector<unsigned char> pd = fx::build_pd(p, &where);
    dx::section s;
    s.ids = ids;
    dx::attach_section(pd, where, precision, dx::build_section(s));
    // Each call gets a new folder, so an `_fd` from an earlier call can't be picked up. The
    // numbering starts at part1, and a test may rely on it when it checks a logged path.
    const std::string folder = dir_.file("part" + std::to_string(++parts_));
    fx::write_part_folder(folder, pd);
    if (!fd.empty()) dx::write_fd(folder, fd);
    const int rc = open_rezur_part(folder.c_str(), &part_);
    // Lookups take no part argument and use the current part, so a part is made current only once
    // it has opened.
    if (rc == 0) set_current_rezur_part(part_);
    return rc;
  }
  void close_part() {
    if (!part_) return;
    // The descriptor is stored in the part, so it has to be closed before the part is freed.
    if (part_->fd >= 0) close(part_->fd);
    free_rezur_part(&part_);
  }
  testsupport::scratch_dir dir_;
  rezur_part* part_ = nullptr;
  int parts_ = 0;
};

// A section read from memory. [in/out] *words.
dex_section* section_from(const std::vector<unsigned char>& b, int* words, int model_count) {
  // fmemopen wants a writable buffer, hence the copy. An empty vector may have a null data
  // pointer, so one spare byte stands behind it while the stream length stays zero.
  std::vector<unsigned char> copy = b.empty() ? std::vector<unsigned char>(1) : b;
  std::FILE* f = fmemopen(copy.data(), b.size(), "rb");
  if (!f) return nullptr;
  // The section is owned by the caller and outlives the stream, which is closed right after.
  dex_section* s = load_dex_section(f, words, model_count);
  std::fclose(f);
  return s;
}

// ---- the _fd file -------------------------------------------------------------------------

TEST_F(DexFile, BothByteOrdersLoadTheSameTablesAndHeapValues) {
  // Indexed by the native flag: f[0] comes from the swapped bytes, f[1] from the native ones.
  fd_file* f[2] = {nullptr, nullptr};
  std::string text[2];
  for (int native = 0; native < 2; ++native) {
    f[native] = load(dx::build_fd(sample_content(), native), &text[native]);
    ASSERT_NE(f[native], nullptr);
  }
  EXPECT_EQ(text[1], ", Native format");
  EXPECT_EQ(text[0], ", Non-native format");
  // Compared whole after both loads, so the native load must have logged nothing.
  EXPECT_EQ(log(), "\n 'part/_fd' is being converted to Native format\n");
  EXPECT_EQ(f[1]->native, 1);
  EXPECT_EQ(f[0]->native, 0);
  EXPECT_EQ(f[0]->entities, f[1]->entities);
  EXPECT_EQ(f[0]->data_ids, f[1]->data_ids);
  EXPECT_EQ(f[0]->entity_count, 4);
  EXPECT_EQ(f[0]->hash_count, 1);
  for (fd_file* fd : f) {
    EXPECT_EQ(fd_entity_word(*fd, 1, 0), 102);
    EXPECT_EQ(fd_entity_word(*fd, 1, 1), 20);
    EXPECT_EQ(fd_entity_word(*fd, 1, 7), 77);
    // The result is a position in the table, not an id: 103 is the third entity, so 2.
    EXPECT_EQ(fd_find_entity(*fd, 103), 2);
    EXPECT_EQ(fd_find_entity(*fd, 5), -1);
    // Word 15 holds the data address, and taking off 248 turns it into an offset in the heap. The
    // point's reals follow at 8-byte steps, so z = 3.0 is read at offset 16.
    const long long at = fd_entity_word(*fd, 0, 15) - 248;
    double v[3];
    for (int k = 0; k < 3; ++k) ASSERT_EQ(fd_heap_real(*fd, at + 8 * k, &v[k]), 0);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[2], 3.0);
    long long arr = 0;
    int n = 0;
    ASSERT_EQ(fd_find_array(*fd, 7, 8, &arr, &n), 0);
    ASSERT_EQ(n, 3);
    // The third 8-byte element starts 16 bytes into the array and holds 2.5.
    ASSERT_EQ(fd_heap_real(*fd, arr + 16, &v[0]), 0);
    EXPECT_EQ(v[0], 2.5);
    // Nothing is read outside the heap or the tables.
    EXPECT_EQ(fd_heap_real(*fd, static_cast<long long>(fd->heap.size()) - 4, &v[0]), -1);
    // The offset is checked before anything is stored, so the null result pointer does no harm
    // here.
    EXPECT_EQ(fd_heap_int32(*fd, -1, nullptr), -1);
    EXPECT_EQ(fd_find_array(*fd, 7, 64, &arr, &n), -1);  // 3 elements of 64 bytes do not fit
    // Row 4 is one past the four entities; this accessor answers 0 there instead of an error code.
    EXPECT_EQ(fd_entity_word(*fd, 4, 0), 0);
    delete fd;
  }
}

TEST_F(DexFile, HeapSizeIsRepairedOnlyWhenTheRepairFitsTheFile) {
  for (int native = 0; native < 2; ++native) {
    dx::fd_layout where;
    std::vector<unsigned char> b = dx::build_fd(sample_content(), native, &where);
    // Only the heap size in the header is falsified. The loader puts back the true size and raises
    // read_warning, in both byte orders.
    dx::put_fd32(b, 204, 40, native);
    fd_file* f = load(b);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->heap_size, where.heap_size);
    EXPECT_EQ(run_status.read_warning, 1);
    delete f;
  }
  EXPECT_NE(log().find("Warning - heapsize inconsistency in _fd - This may cause Read Errors\n"), std::string::npos);

  // A data-ID offset past the end of the file is not believed.
  reset_run_state();
  std::vector<unsigned char> b = dx::build_fd(sample_content(), 1);
  dx::put_fd32(b, 32, static_cast<int32_t>(b.size()) + 1000, 1);
  EXPECT_EQ(load(b), nullptr);
  EXPECT_EQ(run_status.read_warning, 0);
  EXPECT_NE(log().find("\nError. Data ID Offset does not agree with 'part/_fd' Header.\n"), std::string::npos);
}

TEST_F(DexFile, BrokenHeadersAndTablesAreRefusedWithTheirMessages) {
  struct broken {
    int field;         // header byte to overwrite, -1: cut the file instead
    int32_t value;     // new value (relative to the old one when relative)
    bool relative;
    const char* message;
  };
  const broken cases[] = {
      {40, 8, true, "\nError. Entity Attribute Offset does not agree with 'part/_fd' Header.\n"},
      {48, 1, true, "\nError. Hash Table Offset does not agree with 'part/_fd' Header.\n"},
      {36, -1, false, "\nError. End-of-File encountered in reading 'part/_fd'!\n"},
      {44, 0x7fffffff, false, "\nError. End-of-File encountered in reading 'part/_fd'!\n"},
      {52, 1000000, false, "\nError. End-of-File encountered in reading 'part/_fd'!\n"},
      {-1, 100, false, "\nError. End-of-File encountered in reading 'part/_fd'!\n"},
  };
  for (int native = 0; native < 2; ++native)
    for (const broken& c : cases) {
      SCOPED_TRACE(c.field);
      reset_progress_log();
      progress_log.name = dir_.file("log.txt");
      ASSERT_EQ(open_progress_file(), 0);
      std::vector<unsigned char> b = dx::build_fd(sample_content(), native);
      if (c.field < 0) {
        b.resize(static_cast<size_t>(c.value));
      } else {
        dx::fd_layout where;
        dx::build_fd(sample_content(), native, &where);
        // Only the two relative cases need the old offset, to land just beside it: 8 bytes off for
        // the entity table, 1 for the hash table. The absolute values ignore it.
        const int32_t old = c.field == 40 ? where.entity_offset : c.field == 48 ? where.hash_offset : 0;
        dx::put_fd32(b, c.field, c.relative ? old + c.value : c.value, native);
      }
      EXPECT_EQ(load(b), nullptr);
      EXPECT_NE(log().find(c.message), std::string::npos) << log();
    }

  std::vector<unsigned char> empty_heap = dx::build_fd(dx::content{}, 1);
  dx::put_fd32(empty_heap, 204, 0, 1);
  // The data-ID offset is changed together with the heap size, so that the header describes an
  // empty heap. A wrong size alone is treated as repairable, as the previous test shows.
  dx::put_fd32(empty_heap, 32, 248, 1);
  EXPECT_EQ(load(empty_heap), nullptr);
  EXPECT_NE(log().find("\nError. Permanent Heap in 'part/_fd' has no data.\n"), std::string::npos);
  const std::string missing = dir_.file("nothing/_fd");
  // The text argument may be null when the format note is not wanted.
  EXPECT_EQ(load_fd_file(nullptr, missing.c_str()), nullptr);
  EXPECT_NE(log().find("Error. Unrecognizable database or no '" + missing + "' file.\n"), std::string::npos);
}

// ---- the Data Exchange section -------------------------------------------------------------

TEST_F(DexFile, SectionLengthIsCleanedOnlyWhenLongerThanItsContent) {
  dx::section s;
  s.ids = {-1, 5, 6};
  // With 10 the segment is 19 words long and is cut to 16. With 4 the length is accepted as given.
  for (int padding : {10, 4}) {
    s.padding = padding;
    const std::vector<unsigned char> b = dx::build_section(s);
    int words = static_cast<int>(b.size() / 2);
    const int before = words;
    // The table has one entry more than the model count, because entity numbers start at 0: three
    // ids go with a count of 2.
    dex_section* sec = section_from(b, &words, 2);
    ASSERT_NE(sec, nullptr);
    // Each entry is a pair of integers, so entity n has its id at index 2 * n.
    EXPECT_EQ(sec->entity_ids, (std::vector<int32_t>{-1, 0, 5, 0, 6, 0}));
    EXPECT_EQ(words, padding == 10 ? before - 3 : before);
    delete sec;
  }
  const std::string text = log();
  EXPECT_NE(text.find("\n CLEANED. Data Exchange File length reset from 19 to 16.\n"), std::string::npos) << text;
  // Searching on from just past the first hit shows that the second round logged no cleaning.
  EXPECT_EQ(text.find("CLEANED", text.find("CLEANED") + 1), std::string::npos);
}

TEST_F(DexFile, SectionTablesAndTrailingBlockStayInsideTheSegment) {
  dx::section s;
  s.ids = {-1, 5};
  s.tables = 1;
  s.second = {1, 2, 3, 4};
  s.trailing = {0, 0, 0, 9, 0, 0, 0, 10, 0, 0, 0, 11};
  for (int32_t c3 : {8, 1 << 30, -4}) {
    s.c3 = c3;
    const std::vector<unsigned char> b = dx::build_section(s);
    int words = static_cast<int>(b.size() / 2);
    dex_section* sec = section_from(b, &words, 1);
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(sec->second_table, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(sec->c3, c3);
    ASSERT_EQ(sec->trailing.size(), 12u);
    // c3 / 4 words are converted, never more than the block holds.
    EXPECT_EQ(sec->converted_words, c3 == 8 ? 2 : c3 > 0 ? 3 : 0);
    if (c3 == 8) {
      // The bytes 0, 0, 0, 9 were stored high byte first; after conversion on a little-endian
      // machine the 9 comes first.
      EXPECT_EQ(sec->trailing[0], 9);
    }
    delete sec;
  }

  struct refused {
    const char* what;
    std::vector<unsigned char> bytes;
    int words;
    int model_count;
    const char* message;
  };
  s.c3 = 8;
  const std::vector<unsigned char> good = dx::build_section(s);
  std::vector<unsigned char> long_second = good;
  long_second[23] = 200;  // LB far past the segment
  const refused cases[] = {
      {"another entry count", good, static_cast<int>(good.size() / 2), 2,
       "\nError. Data Exchange File contains unrepairable data.\n"},
      {"table longer than the segment", good, 6, 1, "\nError. Data Exchange File contains unrepairable data.\n"},
      {"second table past the segment", long_second, static_cast<int>(good.size() / 2), 1,
       "\nError. End-Of-File encountered while reading Data Exchange File!\n"},
      {"stream shorter than the segment", std::vector<unsigned char>(good.begin(), good.begin() + 30),
       static_cast<int>(good.size() / 2), 1, "\nError. End-Of-File encountered while reading Data Exchange File!\n"},
  };
  for (const refused& c : cases) {
    SCOPED_TRACE(c.what);
    reset_run_state();
    // The length is passed in and out, so each case works on a copy and then checks that a refusal
    // leaves it unchanged.
    int words = c.words;
    EXPECT_EQ(section_from(c.bytes, &words, c.model_count), nullptr);
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(run_status.read_status, 1);
    EXPECT_NE(log().find(c.message), std::string::npos);
  }
}

// ---- part open and lookup -------------------------------------------------------------------

TEST_F(DexFile, ParametricEntitiesAreFoundAlikeInBothByteOrdersAndPrecisions) {
  // The position is the entity number: 2 leads to the point 101, 3 to the unsupported 103, and 4
  // to an id that the `_fd` file does not have.
  const std::vector<int32_t> ids = {-1, -1, 101, 103, 999};
  for (int precision = 1; precision <= 2; ++precision)
    for (int native = 0; native < 2; ++native) {
      SCOPED_TRACE(precision * 10 + native);
      ASSERT_EQ(open_part(precision, ids, dx::build_fd(sample_content(), native)), 0);
      ASSERT_TRUE(part_->dex);
      EXPECT_EQ(part_->dex->has_section, 1);
      int type = 0, index = -1;
      parametric_entity pe;
      ASSERT_EQ(find_parametric_entity(2, &type, &index, 0, &pe), 0);
      EXPECT_EQ(type, 11);
      EXPECT_EQ(index, 0);
      double z = 0;
      ASSERT_EQ(fd_heap_real(*pe.file, pe.data + 16, &z), 0);
      EXPECT_EQ(z, 3.0);
      // An unsupported type is reported with 1, yet type and index are still filled in. A refusal
      // with -1 leaves both untouched.
      EXPECT_EQ(find_parametric_entity(3, &type, &index, 0), 1);
      EXPECT_EQ(type, 25);
      EXPECT_EQ(index, 2);
    }
  const std::string text = log();
  EXPECT_NE(text.find("\n WARNING! Unsupported Parametric Entity (number 25) for MIPTR 3.\n Please report to Fenwray.\n"),
            std::string::npos);
}

TEST_F(DexFile, LookupsOutsideTheTablesAreRefused) {
  // Entity 3 now names 104, whose data address lies outside the heap.
  std::vector<int32_t> ids = {-1, -1, 101, 104, 999};
  ASSERT_EQ(open_part(1, ids, dx::build_fd(sample_content(), 0)), 0);
  struct lookup {
    int n;
    int quiet;
    const char* message;  // nullptr: none
  };
  // The quiet flag silences only the invalid-entity warning; the heap error in the last row is
  // logged although quiet is 1. Doubling 1 << 30 to index the id pairs would pass the largest
  // 32-bit int, so that row also exercises the range check against overflow.
  const lookup cases[] = {
      {1, 1, nullptr},
      {1, 0, "\n WARNING! This is an invalid HYBRID entity.\n"},
      {4, 0, "\n WARNING! This is an invalid HYBRID entity.\n"},   // id not in the entity table
      {5, 0, "\n WARNING! This is an invalid HYBRID entity.\n"},   // N1: past the table
      {-3, 0, "\n WARNING! This is an invalid HYBRID entity.\n"},
      {1 << 30, 1, nullptr},
      {3, 1, "\nError. Data of Parametric Entity 104 for MIPTR 3 lies outside the heap.\n"},
  };
  for (const lookup& c : cases) {
    SCOPED_TRACE(c.n);
    const size_t before = log().size();
    // Neither a type nor an index of the sample, so any write by a refused lookup shows.
    int type = -7, index = -7;
    EXPECT_EQ(find_parametric_entity(c.n, &type, &index, c.quiet), -1);
    EXPECT_EQ(type, -7);
    EXPECT_EQ(index, -7);
    EXPECT_EQ(log().substr(before), c.message ? c.message : "");
  }
}

TEST_F(DexFile, PartOpenLoadsTheDataOnlyWhenAskedAndPresent) {
  const std::vector<int32_t> ids = {-1, -1, 101, 103, 999};
  // The setting off: nothing loaded, nothing said.
  rezur5_fd_setting = 0;
  ASSERT_EQ(open_part(1, ids, dx::build_fd(sample_content(), 1)), 0);
  EXPECT_FALSE(part_->dex);
  EXPECT_EQ(find_parametric_entity(2, nullptr, nullptr, 0), -1);
  // The whole log is this one message from the lookup, which shows that opening the part added
  // nothing.
  EXPECT_EQ(log(), "Error. Cannot access parametric data for this part.\n");
  rezur5_fd_setting = 1;

  // No _fd: two warnings, the part is read without the data.
  ASSERT_EQ(open_part(2, ids, {}), 0);
  EXPECT_FALSE(part_->dex);
  EXPECT_EQ(run_status.read_warning, 1);
  EXPECT_NE(log().find("Warning - rezur5 _fd file processing requested but no _fd file available\n"), std::string::npos);
  // This is the second open_part call of the test, hence part2.
  EXPECT_NE(log().find("File " + dir_.file("part2/_fd") + " not found\n"), std::string::npos);

  // A _fd that does not load fails the open.
  std::vector<unsigned char> bad = dx::build_fd(sample_content(), 1);
  bad.resize(200);
  EXPECT_EQ(open_part(1, ids, bad), -1);
  // After a failed open there is no part left to close, so close_part has nothing to do on the
  // next call.
  EXPECT_EQ(part_, nullptr);

  // A section of another entry count: the part opens without a section.
  ASSERT_EQ(open_part(1, {-1, 101}, dx::build_fd(sample_content(), 1)), 0);
  ASSERT_TRUE(part_->dex);
  EXPECT_EQ(part_->dex->has_section, 0);
  EXPECT_EQ(find_parametric_entity(2, nullptr, nullptr, 0), -1);
  EXPECT_NE(log().find("\nError. Data Exchange File contains unrepairable data.\n"), std::string::npos);
}

TEST(DexSwap, SwapRealBytesReversesTheEightBytes) {
  const double v = 25.4;
  // Swapping twice must give the value back, but a function that did nothing would pass this too;
  // the byte comparison below rules that out.
  EXPECT_EQ(swap_real_bytes(swap_real_bytes(v)), v);
  unsigned char a[8], b[8];
  const double s = swap_real_bytes(v);
  std::memcpy(a, &v, 8);
  std::memcpy(b, &s, 8);
  // Byte k must equal byte 7 - k, for example the first byte of v becomes the last of s.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(a[k], b[7 - k]);
}

}  // namespace
