// The REZUR part database layer against parts that the fixture writer builds from the file
// layout, in both precisions.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

namespace {

namespace fx = rezur_fixture;

// Layer, frame, flags and names keep the defaults of fx::entity; tests that need other values set
// them on the returned entity or in p.model.
fx::entity make_entity(int type, std::vector<fx::sub_record> subs = {}) {
  fx::entity e;
  e.type = type;
  e.subs = std::move(subs);
  return e;
}

// One raw single float (no x 4) as two words.
fx::sub_record raw_float_sub(int type, float f) {
  uint32_t bits;
  // Copies the bit pattern, not the value: a plain cast to an integer would turn 8.0f into 8.
  // memcpy also avoids reading a float through a pointer of another type, which is undefined
  // behaviour.
  std::memcpy(&bits, &f, 4);
  fx::sub_record s;
  s.type = type;
  fx::add_int32(s, static_cast<int32_t>(bits));
  return s;
}

// Owns at most one open part at a time. The record layer keeps its state in globals such as
// rezur_cursor and rezur_precision, so each test starts with a reset and ends with another;
// otherwise one test's cursor or precision could reach the next.
class RezurPartFile : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_rezur_record_layer();
  }
  void TearDown() override {
    close_part();
    reset_rezur_record_layer();
    reset_progress_log();
  }
  // Writes the bytes as a part folder and opens it; the part becomes current.
  int open_bytes(const std::vector<unsigned char>& bytes, const char* folder = "part") {
    // Closing the previous part first lets a test call this repeatedly. A failed open leaves part_
    // as free_rezur_part left it, so a repeated close depends on that call clearing the pointer.
    close_part();
    path_ = dir_.file(folder);
    fx::write_part_folder(path_, bytes);
    int rc = open_rezur_part(path_.c_str(), &part_);
    // The realm, index and record functions take no part argument and work on the current part, so
    // nothing may be read before this call. After a failed open there is nothing to select.
    if (rc == 0) set_current_rezur_part(part_);
    return rc;
  }
  // Pass a layout when the test needs the byte offsets of segments or directory entries, for
  // instance to patch the image afterwards.
  int open_fixture(const fx::part& p, fx::layout* where = nullptr) { return open_bytes(fx::build_pd(p, where)); }
  // Opens entry n of the model realm and rewinds nothing.
  void open_record(int n) {
    // ASSERT macros need a function returning void, and a failure here leaves only this helper:
    // the calling test goes on and fails at its next check.
    int length = 0, status = -1;
    ASSERT_EQ(open_entity_record(n, &length, &status), 0);
    ASSERT_EQ(status, 0);
    // Record lengths count 16-bit words, so the buffer needs twice that in bytes. The LL suffix
    // makes the product 64 bits wide, so a huge length can't overflow int.
    ASSERT_EQ(alloc_record_buffers(2LL * length), 0);
  }
  void close_part() {
    if (!part_) return;
    // The descriptor has to be closed while the structure that holds it still exists.
    if (part_->fd >= 0) close(part_->fd);
    free_rezur_part(&part_);
  }
  testsupport::scratch_dir dir_;
  std::string path_;
  rezur_part* part_ = nullptr;
};

// Runs a test once per precision, 1 for single and 2 for double. The number doubles as a size
// factor in the expectations: a real takes 4 * prec bytes, or 2 * prec words.
class RezurPartFileBoth : public RezurPartFile, public ::testing::WithParamInterface<int> {
 protected:
  int prec() const { return GetParam(); }
};

// A part with three model entities, two drawing entities and two frames.
fx::part sample_part(int prec) {
  fx::part p;
  p.precision = prec;
  // Entity numbers start at 1, so p.model[i] is entity i + 1: the header is 1, the type 3 entity
  // 2, the type 5 entity 3 and the type 2 entity 4. Tests that edit p.model[1] therefore open
  // record 2. Adding or reordering entries here shifts the numbers expected in almost all later
  // tests.
  p.model = {fx::part_header(),
             make_entity(3, {fx::reals_sub(1056, {0, 0, 0, 10, 0, 0}, prec)}),
             make_entity(5, {fx::reals_sub(1056, {1, 2, 3}, prec), fx::reals_sub(2400, {5}, prec),
                             fx::reals_sub(2432, {0, 1.5}, prec)}),
             make_entity(2, {fx::reals_sub(1056, {4, 5, 6}, prec)})};
  p.drawing = {make_entity(100), make_entity(102)};
  // The matrices are given row by row. The second is a quarter turn, with -1 in row 0, column 1,
  // so a reader that mixed up rows and columns would show it; the identity would not.
  p.frames = {std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}, std::array<double, 9>{0, -1, 0, 1, 0, 0, 0, 0, 1}};
  return p;
}

TEST_P(RezurPartFileBoth, OpensFixturePart) {
  fx::layout L;
  ASSERT_EQ(open_fixture(sample_part(prec()), &L), 0);
  EXPECT_EQ(part_->kind, 4);
  EXPECT_EQ(part_->access_mode, 'r');
  EXPECT_EQ(part_->precision, prec());
  EXPECT_EQ(rezur_precision, prec());
  // The counters run one above the number of entries: four model entities give 5, two drawing
  // entities 3 and two frames 3.
  EXPECT_EQ(part_->n1, 5);  // entries + 1
  EXPECT_EQ(part_->n4, 3);
  EXPECT_EQ(part_->n3, 3);
  EXPECT_EQ(part_->active_realm, 1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(part_->seg_offset[s], L.seg_offset[s]) << s;
  // 0.1 cm per unit: factor exactly 1 after the single-precision snap.
  EXPECT_EQ(part_->unit_factor, 1.0);
  EXPECT_DOUBLE_EQ(part_->unit_real, 0.1);
  EXPECT_EQ(part_->has_dex_section, 0);
}

TEST_P(RezurPartFileBoth, UnitFactorOfCommonUnits) {
  // Single precision snaps within 1e-6 (relative) to the usual factors; double keeps the real.
  for (double unit : {0.1, 1.0, 2.54, 30.48, 100.0}) {
    fx::part p;
    p.precision = prec();
    p.unit_real = unit;
    ASSERT_EQ(open_fixture(p), 0) << unit;
    // The factor is ten times the stored real. For 2.54 in single precision, round(254) / 10 gives
    // exactly 25.4, which hides the float's rounding error. unit_real is then derived from the
    // snapped factor, 25.4 / 10, and not taken from the file.
    EXPECT_EQ(part_->unit_factor, prec() == 2 ? 10.0 * unit : std::round(10.0 * unit * 10) / 10) << unit;
    EXPECT_EQ(part_->unit_real, prec() == 2 ? unit : part_->unit_factor / 10.0) << unit;
    EXPECT_EQ(rezur_unit_real, part_->unit_real);
  }
}

TEST(RezurUnitFactor, SnapsOnlySinglePrecisionWithinTolerance) {
  struct row {
    double in;
    int prec;
    double out;
  };
  // The tolerance is relative. 304.8003 is off by about 9.8e-7 of its size and snaps, while
  // 10.00002 is off by 2e-6 and stays as it is. 2.5 is near no usual factor, and the row with
  // precision 2 shows that double values pass through unchanged.
  const row rows[] = {{1.0000005, 1, 1.0},   {25.40002, 1, 25.4},     {304.8003, 1, 304.8},
                      {999.9995, 1, 1000.0}, {10.00002, 1, 10.00002}, {1.0000005, 2, 1.0000005},
                      {2.5, 1, 2.5}};
  for (const row& r : rows) EXPECT_EQ(snap_rezur_unit_factor(r.in, r.prec), r.out) << r.in << " " << r.prec;
}

// The test bodies use the parameter in size arithmetic, so a further value here would need a real
// of 4 * value bytes.
INSTANTIATE_TEST_SUITE_P(Precisions, RezurPartFileBoth, ::testing::Values(1, 2),
                         testsupport::precision_name);

// ---- header and directory faults --------------------------------------------------------

struct fault_case {
  const char* name;
  int prec;
  std::function<void(std::vector<unsigned char>&, const fx::layout&)> mutate;
  const char* messages;
};

TEST_F(RezurPartFile, HeaderAndDirectoryFaultsGiveTheirMessages) {
  const std::string fmt = "  Error in format of REZUR part\n";
  const std::string rev = "  Unsupported software rev \n";
  const std::string trunc = "  Error in REZUR part - part truncated\n";
  // Byte offset of directory entry i, counted from 0. Field positions inside an entry depend on
  // the precision: the start block is at byte 2 in single and 4 in double, the unit block address
  // at 10 and 22.
  auto entry = [](const fx::layout& L, int i) { return L.directory + i * L.entry_bytes; };
  // Header fields move with the precision too: the layout word is at byte 2 or 6, the directory
  // count at byte 30 or 62. A case must therefore pair its offsets with its prec value, or it
  // would spoil some other field.
  const fault_case cases[] = {
      {"revision 16901", 1, [](auto& b, auto&) { fx::put16(b, 0, 16901); }, ""},
      {"revision -3", 2, [](auto& b, auto&) { fx::put16(b, 0, -3); }, ""},
      {"layout word", 1, [](auto& b, auto&) { fx::put16(b, 2, 255); }, ""},
      {"layout word double", 2, [](auto& b, auto&) { fx::put16(b, 6, 257); }, ""},
      {"no directory entries", 1, [](auto& b, auto&) { fx::put16(b, 30, 0); }, ""},
      {"negative directory count", 2, [](auto& b, auto&) { fx::put16(b, 62, -4); }, ""},
      {"header cut", 2, [](auto& b, auto&) { b.resize(40); }, ""},
      {"first word only", 1, [](auto& b, auto&) { b.resize(1); }, ""},
      {"directory cut", 1, [&](auto& b, auto& L) { b.resize(entry(L, 1) + 3); }, ""},
      {"start block bit 22", 1, [&](auto& b, auto& L) { fx::put32(b, entry(L, 1) + 2, 0x400000); }, ""},
      {"start block bit 22 double", 2, [&](auto& b, auto& L) { fx::put32(b, entry(L, 2) + 4, 0x400001); }, ""},
      {"negative segment length", 1, [&](auto& b, auto& L) { fx::put32(b, entry(L, 0) + 6, -16); }, ""},
      {"unit block address 0", 1, [&](auto& b, auto& L) { fx::put16(b, entry(L, 0) + 10, 0); }, ""},
      {"unit block past the file", 2, [&](auto& b, auto& L) { fx::put16(b, entry(L, 0) + 22, 0xFFF0); }, ""},
      {"drawing data past the file", 1, [&](auto& b, auto& L) { b.resize(L.seg_offset[5]); },
       "truncated"},
      {"value table past the file", 1, [](auto& b, auto& L) { fx::put32(b, L.seg_offset[16] + 20, 0x7FFFFFF0); },
       ""},
      {"value table count negative", 2, [](auto& b, auto& L) { fx::put32(b, L.seg_offset[16] + 20, -5); }, ""},
  };
  for (const fault_case& c : cases) {
    fx::part p = sample_part(c.prec);
    // The value table cases patch segment 16, so all images get a table; without it
    // L.seg_offset[16] would not point at one.
    p.uid_table = 1;
    p.uid_values = {7, 8};
    fx::layout L;
    std::vector<unsigned char> b = fx::build_pd(p, &L);
    c.mutate(b, L);
    testing::internal::CaptureStdout();
    // The address of L serves as a recognisable non-null marker. It is only compared, never
    // followed, and shows that a failed open doesn't write its output, not even a null.
    rezur_part* out = reinterpret_cast<rezur_part*>(&L);  // must stay untouched
    fx::write_part_folder(dir_.file("bad"), b);
    EXPECT_EQ(open_rezur_part(dir_.file("bad").c_str(), &out), -1) << c.name;
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, reinterpret_cast<rezur_part*>(&L)) << c.name;
    // The general format line comes last in all cases, with any specific line before it. The
    // comparison is exact, so an additional message fails the test as well.
    std::string want = fmt;
    // Cases are picked by the start of their name, so renaming a "revision" case changes the
    // output expected from it.
    if (std::strncmp(c.name, "revision", 8) == 0) want = rev + fmt;
    if (std::string(c.messages) == "truncated") want = trunc + fmt;
    EXPECT_EQ(said, want) << c.name;
  }
}

TEST_F(RezurPartFile, UnusableUnitRealIsAFormatError) {
  fx::part p;
  p.unit_real = 0.0;
  // Two lines are expected: the specific one with the value as printed, then the general format
  // error.
  testing::internal::CaptureStdout();
  EXPECT_EQ(open_fixture(p), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  Error in REZUR part - unit length 0 not usable\n  Error in format of REZUR part\n");
}

TEST_F(RezurPartFile, MissingOrOverlongPathsFailWithoutMessage) {
  rezur_part* out = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(open_rezur_part(dir_.file("none").c_str(), &out), -1);
  // The folder exists but holds no _pd, which must fail as quietly as a folder that isn't there.
  mkdir(dir_.file("empty").c_str(), 0755);
  EXPECT_EQ(open_rezur_part(dir_.file("empty").c_str(), &out), -1);
  // A folder of 509 characters is refused even when it holds _pd; 508 opens.
  const std::vector<unsigned char> bytes = fx::build_pd(fx::part{});
  // With "/_pd" added these lengths make paths of 513 and 512 characters.
  for (int len : {509, 508}) {
    std::string folder = dir_.path + "/";
    // Pads the path to exactly len characters with nested folders. Components stop at 200
    // characters because common file systems allow 255 at most. From a 20-character scratch path,
    // 509 is reached with components of 200, 200 and 86.
    while (folder.size() < static_cast<size_t>(len)) {
      const size_t room = static_cast<size_t>(len) - folder.size();
      folder += std::string(std::min<size_t>(room, 200), 'a');
      if (folder.size() < static_cast<size_t>(len)) {
        folder += '/';
      }
      // The result is ignored on purpose: in the second round the outer folders already exist and
      // mkdir fails on them.
      mkdir(folder.c_str(), 0755);
    }
    ASSERT_EQ(folder.size(), static_cast<size_t>(len));
    // Asserting that the file was written shows that the refusal at 509 comes from the length and
    // not from an absent _pd.
    ASSERT_EQ(fx::write_part_folder(folder, bytes), 0);
    EXPECT_EQ(open_rezur_part(folder.c_str(), &out), len == 509 ? -1 : 0) << len;
    // out is still null after the refused length, so only the 508 round has something to close.
    if (out) {
      close(out->fd);
      free_rezur_part(&out);
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The file itself may be named.
  fx::write_part_folder(dir_.file("file"), bytes);
  EXPECT_EQ(open_rezur_part(dir_.file("file/_pd").c_str(), &out), 0);
  close(out->fd);
  free_rezur_part(&out);
}

TEST_F(RezurPartFile, FirstWordChoosesPrecisionAndHeaderForm) {
  // 0xFFFF: double precision, revision -1.
  fx::part p = sample_part(2);
  std::vector<unsigned char> b = fx::build_pd(p);
  // Read as a signed word this is -1, which is accepted, although the double precision image with
  // -3 in the fault cases is refused.
  fx::put16(b, 0, 0xFFFF);
  ASSERT_EQ(open_bytes(b), 0);
  EXPECT_EQ(part_->precision, 2);
  // 0x8000: the older form, layout word not read, directory count at bytes 46-47.
  fx::put16(b, 0, 0x8000);
  // Turns the same image into the older form. Clearing the layout word shows that it isn't checked
  // there. The count must be copied to byte 46 before byte 62 is cleared; n1 still being 5 then
  // proves that it was read from the new place.
  fx::put16(b, 6, 0);
  fx::put16(b, 46, rezur_be16(&b[62]));
  fx::put16(b, 62, 0);
  ASSERT_EQ(open_bytes(b), 0);
  EXPECT_EQ(part_->precision, 2);
  EXPECT_EQ(part_->n1, 5);
  // Another first word below -32700 fails the revision test.
  fx::put16(b, 0, -32701);
  testing::internal::CaptureStdout();
  EXPECT_EQ(open_bytes(b), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Unsupported software rev \n  Error in format of REZUR part\n");
}

TEST_F(RezurPartFile, ValueTableAndDataExchangeSection) {
  fx::part p = sample_part(1);
  p.uid_table = 1;
  p.uid_first = 10;
  p.uid_values = {101, -7, 103};
  p.dex_section = 1;
  const std::string log = dir_.file("log.txt");
  // The warning goes to the progress log, not to stdout, so the log has to be open before the part
  // is. It is closed again before the file is read back, so that buffered text has reached it.
  progress_log.name = log;
  ASSERT_EQ(open_progress_file(), 0);
  ASSERT_EQ(open_fixture(p), 0);
  close_progress_file();
  EXPECT_EQ(part_->uid_first, 10);
  // The last number follows from the first and the count: 10 + 3 - 1 = 12.
  EXPECT_EQ(part_->uid_last, 12);
  EXPECT_EQ(part_->uid_values, (std::vector<int32_t>{101, -7, 103}));
  EXPECT_EQ(part_->has_dex_section, 1);
  // The absent _fd is reported by this flag and the log line only; the open itself still returns
  // 0.
  EXPECT_EQ(run_status.read_warning, 1);
  // Segment 17 without a _fd beside _pd: the part is read without Data Exchange data.
  EXPECT_NE(testsupport::read_file(log).find("Warning - rezur5 _fd file processing requested but no _fd file available\n"),
            std::string::npos);
  EXPECT_FALSE(part_->dex);
}

// ---- entity numbers and realms -------------------------------------------------------------

TEST_F(RezurPartFile, EntityNumberRanges) {
  // N1 5 (M 4), N4 3, N3 3: drawing base 6, drawing numbers 6-8, frames 9-10.
  ASSERT_EQ(open_fixture(sample_part(1)), 0);
  EXPECT_EQ(first_drawing_number(), 6);
  // The frames follow the drawing numbers: 6 + N4 = 9, and two frames end at 10.
  EXPECT_EQ(frame_base_number(), 9);
  EXPECT_EQ(last_entity_number(), 10);
  // Pairs of number and expected class: 13 for the header entry, 2 for model entities, 5 for
  // drawing entities, 3 for frames. Number 5 is the gap between M and the drawing base and gives
  // -1, as negative numbers do. Numbers past the last frame fall back to 2.
  const std::pair<int, int> kinds[] = {{0, 0}, {1, 13}, {2, 2},  {4, 2},  {5, -1}, {6, 5}, {8, 5},
                                       {9, 3}, {10, 3}, {11, 2}, {-1, -1}, {100, 2}};
  for (auto [n, k] : kinds) EXPECT_EQ(classify_entity_number(n), k) << n;

  // Without a drawing realm the base is 2 and the frames start at M + 2.
  fx::part p = sample_part(2);
  p.drawing.clear();
  ASSERT_EQ(open_fixture(p), 0);
  EXPECT_EQ(part_->n4, 0);
  EXPECT_EQ(first_drawing_number(), 2);
  EXPECT_EQ(frame_base_number(), 6);
  EXPECT_EQ(last_entity_number(), 7);
  // The gap is still there without drawings: with M = 4, number 5 belongs to nothing, 6 and 7 are
  // the frames, and 8 is past the end.
  for (auto [n, k] : {std::pair{5, -1}, {6, 3}, {7, 3}, {8, 2}}) EXPECT_EQ(classify_entity_number(n), k) << n;

  // A part with only its header entry still has M = 2.
  ASSERT_EQ(open_fixture(fx::part{}), 0);
  EXPECT_EQ(part_->n1, 2);
  EXPECT_EQ(classify_entity_number(2), 2);
  EXPECT_EQ(classify_entity_number(3), -1);
}

TEST_P(RezurPartFileBoth, IndexEntriesDecodeAndStayInTheirSegment) {
  fx::part p = sample_part(prec());
  fx::entity& e = p.model[1];
  e.layer = 200;
  e.type = 9;
  // Several decoded fields overlap: bit 3 also belongs to the pair 4-3, and bit 7 to both 7-6 and
  // 9-7. The mixed pattern tells them apart: bits 4-3 are 1,0 and give 2, bits 9-7 are 1,0,1 and
  // give 5, bits 13-11 are all set and give 7.
  e.flag_word = 0x3AD5;  // bits 0, 2, 4, 6, 7, 9, 11, 12, 13
  e.frame = 2;
  // The high byte decides how the low one is read. With 01 the low byte is the detail id, 0x12;
  // with 02, as in the next entity, the entry is view-dependent and its low byte 7 is dropped.
  e.detail_word = 0x0112;
  e.name_words[0] = 0xABCD;
  e.name_words[1] = 0x0102;
  p.model[2].detail_word = 0x0207;  // view-dependent: detail id 0
  p.model[2].type = 20;
  // Inserting can move the vector's storage, so the reference e must not be used from here on. The
  // former entity 4 becomes entity 5.
  p.model.insert(p.model.begin() + 3, fx::entity{});
  p.model[3].empty = 1;
  ASSERT_EQ(open_fixture(p), 0);
  ASSERT_EQ(part_->n1, 6);

  rezur_index_entry x;
  ASSERT_EQ(read_index_entry(2, &x), 2);
  EXPECT_EQ(x.layer, 200);
  EXPECT_EQ(x.type, 9);
  // The copy comes back one below the type, here 8 for 9 and further down 19 for 20.
  EXPECT_EQ(x.type_copy, 8);
  EXPECT_EQ(x.flag_word, 0x3AD5);
  const int bits[] = {x.flag_bit0, x.blanked, x.flag_bit3, x.flag_bits4_3, x.flag_bit6,
                      x.flag_bits7_6, x.flag_bits9_7, x.parametric, x.flag_bits13_11};
  const int want[] = {1, 1, 0, 2, 1, 3, 5, 1, 7};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(bits[i], want[i]) << i;
  EXPECT_EQ(x.record_address, 2u * prec());  // after the header's record of two storage words
  EXPECT_EQ(x.frame_number, 2);
  EXPECT_EQ(x.detail_id, 0x12);
  EXPECT_EQ(x.view_dependent, 0);
  EXPECT_EQ(x.name_words[0], 0xABCD);
  EXPECT_EQ(x.name_words[1], 0x0102);
  ASSERT_EQ(read_index_entry(3, &x), 3);
  EXPECT_EQ(x.type_copy, 19);
  EXPECT_EQ(x.view_dependent, 1);
  EXPECT_EQ(x.detail_id, 0);

  // The empty entry is refused, and skipped by the walk; N1 lies past the segment.
  EXPECT_EQ(read_index_entry(4, &x), -1);
  // A refused read leaves the caller's entry alone: x still holds entity 3.
  EXPECT_EQ(x.number, 3);
  std::vector<int> walk;
  // Starting from 0 gives the first entity; a result of 0 or less ends the walk, after which the
  // cursor's last_entity is -1.
  for (int n = next_entity_number(0); n > 0; n = next_entity_number(n)) walk.push_back(n);
  EXPECT_EQ(walk, (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(rezur_cursor.last_entity, -1);
  for (int n : {0, -1, 6, 7}) EXPECT_EQ(read_index_entry(n, &x), -1) << n;

  // The drawing realm has its own entries.
  ASSERT_EQ(select_drawing_realm(), 0);
  ASSERT_EQ(next_index_entry(0, &x), 1);
  EXPECT_EQ(x.type, 100);
  ASSERT_EQ(next_index_entry(1, &x), 2);
  EXPECT_EQ(x.type, 102);
  EXPECT_EQ(next_index_entry(2, &x), -1);
  ASSERT_EQ(select_model_realm(), 0);
  ASSERT_EQ(read_index_entry(1, &x), 1);
  EXPECT_EQ(x.type, fx::kPartHeaderType);
}

TEST_F(RezurPartFile, IndexLengthIsClippedToTheFile) {
  fx::layout L;
  std::vector<unsigned char> b = fx::build_pd(sample_part(1), &L);
  // A model index claiming 2^30 words counts only the entries the file holds.
  fx::put32(b, L.directory + 6, 1 << 30);
  ASSERT_EQ(open_bytes(b), 0);
  // A single precision index entry takes 16 bytes. The count is whatever fits between the start of
  // the segment and the end of the file, plus the usual one.
  EXPECT_EQ(part_->n1, static_cast<int>((b.size() - L.seg_offset[1]) / 16 + 1));
  rezur_index_entry x;
  EXPECT_EQ(read_index_entry(part_->n1, &x), -1);
  EXPECT_EQ(read_index_entry(part_->n1 - 1, &x), -1);  // bytes of the data segment, zeros
}

TEST_F(RezurPartFile, DrawingRealmNeedsKind4) {
  ASSERT_EQ(open_fixture(sample_part(1)), 0);
  // The kind is changed on the open part by hand, as the fixture opens as kind 4. A refused switch
  // must leave the model realm active.
  part_->kind = 3;
  EXPECT_EQ(select_drawing_realm(), -1);
  EXPECT_EQ(part_->active_realm, 1);
  part_->kind = 4;
}

// ---- records and sub-records ---------------------------------------------------------------

TEST_P(RezurPartFileBoth, RecordsOpenOnlyForTheirOwnEntry) {
  fx::part p = sample_part(prec());
  // The index entry is still number 3, so the number inside the record disagrees with it and the
  // open must fail.
  p.model[2].record_number = 7;  // a record that names another entity
  p.model[3].record_length = -12;
  ASSERT_EQ(open_fixture(p), 0);
  int length = -1, status = -1;
  ASSERT_EQ(open_entity_record(2, &length, &status), 0);
  EXPECT_EQ(status, 0);
  // Counted in 16-bit words: 2 + 1 + 12 = 15 in single precision, 4 + 1 + 24 = 29 in double.
  EXPECT_EQ(length, 2 * prec() + 1 + 6 * 2 * prec());  // header, sub-record header, 6 reals
  // The cursor state is 0 with no record open, 1 once a record is open and 2 once a sub-record has
  // been found. The failed open below takes it back to 0.
  EXPECT_EQ(rezur_cursor.state, 1);
  EXPECT_EQ(rezur_cursor.entity_type, 3);
  EXPECT_EQ(rezur_cursor.entry.number, 2);

  EXPECT_EQ(open_entity_record(3, &length, &status), -1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rezur_cursor.state, 0);
  EXPECT_EQ(open_entity_record(9, &length, &status), -1);
  EXPECT_EQ(status, 1);

  // A negative length (kind 4) leaves a record without sub-records; kind 3 takes it whole.
  int t = 0, n = 0;
  ASSERT_EQ(open_entity_record(4, &length, &status), 0);
  // The raw negative length is handed to the caller in kind 4, while kind 3 reports its magnitude.
  // Status 3 then means that no further sub-record was found.
  EXPECT_EQ(length, -12);
  EXPECT_EQ(rd_find_record_4x(0, &t, &n, &status), -1);
  EXPECT_EQ(status, 3);
  part_->kind = 3;
  ASSERT_EQ(open_entity_record(4, &length, &status), 0);
  EXPECT_EQ(length, 12);
  EXPECT_EQ(rd_find_record_4x(1056, &t, &n, &status), 0);
  part_->kind = 4;
}

TEST_F(RezurPartFile, RecordAddressesOutsideTheFileFail) {
  fx::layout L;
  std::vector<unsigned char> b = fx::build_pd(sample_part(1), &L);
  // Index entries are 16 bytes here, so 16 + 4 is the address field of the second. The part still
  // opens, because the address isn't checked until the record itself is asked for.
  fx::put32(b, L.seg_offset[1] + 16 + 4, 0x7FFFFFFF);  // entry 2's record address
  ASSERT_EQ(open_bytes(b), 0);
  int length = 0, status = 0;
  EXPECT_EQ(open_entity_record(2, &length, &status), -1);
  EXPECT_EQ(status, 1);
}

TEST_P(RezurPartFileBoth, SubRecordSearchRewindAndEnd) {
  fx::part p = sample_part(prec());
  fx::sub_record big = fx::words_sub(2752, std::vector<int>(40, 3));  // long form
  p.model[1].subs.push_back(big);
  p.model[1].subs.push_back(fx::words_sub(1664, {4, 5}));
  ASSERT_EQ(open_fixture(p), 0);
  int t = 0, n = 0, status = -1;
  // Searching before a record is open has its own status, 4, distinct from the 3 of a search that
  // ran out.
  EXPECT_EQ(rd_find_record_4x(0, &t, &n, &status), -1);
  EXPECT_EQ(status, 4);
  open_record(2);
  // The search moves forward and passes over the 1056 that comes first. Type 0 takes whatever
  // comes next.
  ASSERT_EQ(rd_find_record_4x(2752, &t, &n, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t, 2752);
  EXPECT_EQ(n, 40);
  EXPECT_EQ(rezur_cursor.state, 2);
  // The long form has a header of two words, where the short form has one.
  EXPECT_EQ(rezur_cursor.sub_header_words, 2);
  ASSERT_EQ(rd_find_record_4x(0, &t, &n, &status), 0);
  EXPECT_EQ(t, 1664);
  EXPECT_EQ(n, 2);
  // Nothing further: status 3 and outputs kept; the last one examined stays current.
  EXPECT_EQ(rd_find_record_4x(1056, &t, &n, &status), -1);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(t, 1664);
  int two[2];
  // A first argument of 0 reads the current sub-record without searching, which works even after
  // the failed search above.
  ASSERT_EQ(read_fixed_words_subrecord(0, 1664, two), 0);
  EXPECT_EQ(two[0], 4);
  EXPECT_EQ(two[1], 5);
  // -1 rewinds only; a negative type rewinds and searches.
  ASSERT_EQ(rd_find_record_4x(-1, &t, &n, &status), 0);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(rd_find_record_4x(0, &t, &n, &status), 0);
  EXPECT_EQ(t, 1056);
  ASSERT_EQ(rd_find_record_4x(-1664, &t, &n, &status), 0);
  EXPECT_EQ(t, 1664);
  // The cursor stands on 1664 here, behind the 1056, so a plain forward search would not find it.
  ASSERT_EQ(rd_find_record_4x(-1056, &t, &n, &status), 0);
  EXPECT_EQ(t, 1056);
  EXPECT_EQ(rezur_cursor.malformed, 0);
}

TEST_P(RezurPartFileBoth, OverrunningSubRecordIsClippedToItsRecord) {
  fx::part p = sample_part(prec());
  fx::sub_record s = fx::words_sub(2752, {1, 2, 3});
  s.length_override = 20;  // short form claims 20 words, the record ends after 3
  p.model[3].subs = {s};
  fx::sub_record l = fx::words_sub(5088, {9, 8});
  // Forces the long form on a list of two words, so that its wider length field can claim 60000.
  l.long_form = 1;
  l.length_override = 60000;
  p.model[2].subs.push_back(l);
  ASSERT_EQ(open_fixture(p), 0);
  open_record(4);
  int t = 0, n = 0, status = 0;
  ASSERT_EQ(rd_find_record_4x(2752, &t, &n, &status), 0);
  EXPECT_EQ(n, 3);
  // Clipping isn't an error for the caller: the search succeeds with the shortened length, and
  // malformed alone records the fault until the next record is opened.
  EXPECT_EQ(rezur_cursor.malformed, 1);
  int head = -1;
  std::vector<int> list;
  ASSERT_EQ(read_word_list_subrecord(0, 2752, &head, list), 0);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
  // The long form's length, too; the next search ends cleanly.
  open_record(3);
  EXPECT_EQ(rezur_cursor.malformed, 0);
  // Type 5088 splits off its first word as the head, so 9 goes there and the clipped list keeps
  // only 8.
  ASSERT_EQ(read_word_list_subrecord(1, 5088, &head, list), 0);
  EXPECT_EQ(head, 9);
  EXPECT_EQ(list, (std::vector<int>{8}));
  EXPECT_EQ(rezur_cursor.malformed, 1);
  EXPECT_EQ(rd_find_record_4x(0, &t, &n, &status), -1);
  EXPECT_EQ(status, 3);
}

TEST_P(RezurPartFileBoth, BlockReadsAndPartialSubRecordReads) {
  fx::part p = sample_part(prec());
  p.model[1].subs = {fx::words_sub(2752, {10, 11, 12, 13, 14})};
  ASSERT_EQ(open_fixture(p), 0);
  unsigned char buf[64];
  int count = -1, status = -1;
  open_record(2);
  // A record is open but no sub-record has been found, so there is no data range to read from:
  // status 6.
  EXPECT_EQ(read_rezur_file_block(0, 4, buf, &count, &status), -1);
  EXPECT_EQ(status, 6);
  int t, n;
  ASSERT_EQ(rd_find_record_4x(2752, &t, &n, &status), 0);
  // The start counts words from 1, so two words from 2 are 11 and 12. A start of 0 carries on
  // where the last read stopped, which leaves 13 and 14 of the ten words asked for.
  ASSERT_EQ(read_rezur_file_block(2, 2, buf, &count, &status), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rezur_be16(buf), 11);
  EXPECT_EQ(rezur_be16(buf + 2), 12);
  ASSERT_EQ(read_rezur_file_block(0, 10, buf, &count, &status), 0);  // continues, clipped
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rezur_be16(buf), 13);
  // A start beyond the sub-record reads nothing.
  ASSERT_EQ(read_rezur_file_block(9, 10, buf, &count, &status), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rezur_cursor.read_pos, rezur_cursor.data_end);
  // read_subrecord stops at the buffer's capacity; find 0 reads on from there.
  ASSERT_EQ(read_subrecord(1, -2752, &count, buf, 3), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(rezur_be16(buf + 4), 12);
  ASSERT_EQ(read_subrecord(0, 0, &count, buf, 32), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rezur_be16(buf), 13);
  EXPECT_EQ(read_subrecord(0, 0, &count, buf, 32), -1);  // nothing left
  EXPECT_EQ(read_subrecord(1, 1056, &count, buf, 32), -1);
}

TEST_P(RezurPartFileBoth, LargeRecordsGetABufferOfTheirSize) {
  fx::part p = sample_part(prec());
  std::vector<double> many(3 * 400);
  // Multiples of one half this small are exact in a float, even times 4, so the values can be
  // compared for equality in both precisions.
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>(i) * 0.5;
  p.model[1].subs = {fx::reals_sub(1056, many, prec())};
  ASSERT_EQ(open_fixture(p), 0);
  EXPECT_EQ(record_buffer_bytes(), 2048);
  int length = 0, status = 0;
  ASSERT_EQ(open_entity_record(2, &length, &status), 0);
  // Guards the test itself: the record has to exceed the default 2048 bytes, or the larger buffer
  // would not be needed. The reals alone take 4800 bytes in single precision.
  ASSERT_GT(2 * length, 2048);
  ASSERT_EQ(alloc_record_buffers(2LL * length), 0);
  EXPECT_EQ(record_buffer_bytes(), 2 * length);
  std::vector<double> pts;
  int count = 0;
  ASSERT_EQ(read_points_subrecord(1, 1056, 0, &count, pts), 0);
  ASSERT_EQ(count, 400);
  for (size_t i = 0; i < many.size(); ++i) ASSERT_EQ(pts[i], many[i]) << i;
  free_record_buffers();
  EXPECT_EQ(record_buffer_bytes(), 2048);
  // An absurd size is refused with -1, so callers must check the result, as walk_part does.
  EXPECT_EQ(alloc_record_buffers(1LL << 40), -1);
}

// ---- decoding ---------------------------------------------------------------------------------

TEST_F(RezurPartFile, RealsTextsAndIntegersDecodeAsStored) {
  unsigned char b[8] = {0x40, 0x00, 0x00, 0x00, 0, 0, 0, 0};  // single 2.0f
  // Single precision reals are stored times 4, so 2.0f decodes to 0.5. Doubles are stored as they
  // are.
  EXPECT_EQ(decode_rezur_real(b, 1), 0.5);
  const double d = 0.3;
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  // Stores the double with its most significant byte first, as the file does, whatever the byte
  // order of the machine.
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  EXPECT_EQ(decode_rezur_real(b, 2), 0.3);
  unsigned char w[4] = {0x80, 0x01, 0xFF, 0xFE};
  EXPECT_EQ(rezur_be16(w), -32767);
  EXPECT_EQ(rezur_be16u(w), 0x8001);
  EXPECT_EQ(rezur_be32(w), static_cast<int32_t>(0x8001FFFEu));

  // read_rezur_real advances by the precision's size and never passes the end.
  rezur_precision = 1;
  unsigned char r[6] = {0x40, 0x80, 0, 0, 0x40, 0x80};  // 4.0f
  int pos = 0;
  double v = 0;
  ASSERT_EQ(read_rezur_real(r, 6, &pos, &v), 0);
  EXPECT_EQ(v, 1.0);
  EXPECT_EQ(pos, 4);
  // After the first real two bytes are left, too few for another four. The position must stay put
  // on failure.
  EXPECT_EQ(read_rezur_real(r, 6, &pos, &v), -1);
  EXPECT_EQ(pos, 4);

  // Texts: top bit cleared (single), the low byte of each word (double); count clipped.
  struct text_case {
    std::vector<unsigned char> data;
    int prec;
    std::string text;
  };
  // The data starts with a character count in one big-endian word. Single precision then packs two
  // characters into a word, double one: 0xC1 and 0xE3 lose their top bit and become A and c, while
  // the double case keeps 0xC1 whole.
  const text_case texts[] = {
      {{0, 3, 0xC1, 'b', 0xE3, 0}, 1, "Abc"},
      {{0, 2, 0x12, 'X', 0xFF, 0xC1}, 2, "X\xC1"},  // the whole low byte
      {{0, 9, 'a', 'b'}, 1, "ab"},           // count beyond the data
      {{0, 9, 0, 'q'}, 2, "q"},
      {{0xFF, 0xFF, 'a', 'b'}, 1, ""},        // negative count
  };
  for (const text_case& c : texts) {
    // Starts non-empty so that the case with a negative count shows the old text being cleared.
    std::string out = "x";
    decode_rezur_text(c.data.data(), static_cast<int>(c.data.size() / 2), c.prec, out);
    EXPECT_EQ(out, c.text) << c.text;
  }
}

TEST_F(RezurPartFile, SinglePrecisionRealsAreQuarteredInRecords) {
  fx::part p = sample_part(1);
  // The raw 8.0f must come back as 2.0. A value written through reals_sub would not show the
  // scaling, since writer and reader would cancel out.
  p.model[1].subs = {raw_float_sub(2400, 8.0f)};
  ASSERT_EQ(open_fixture(p), 0);
  open_record(2);
  double v = 0;
  ASSERT_EQ(read_fixed_reals_subrecord(1, 2400, &v), 0);
  EXPECT_EQ(v, 2.0);
}

TEST_P(RezurPartFileBoth, TextSubRecordsAreCutAt255) {
  fx::part p = sample_part(prec());
  fx::sub_record s = fx::text_sub(std::string(300, 'z'), prec());
  p.model[1].subs = {fx::text_sub("PART.NAME&1", prec()), s};
  ASSERT_EQ(open_fixture(p), 0);
  open_record(2);
  std::string text;
  ASSERT_EQ(read_text_subrecord(1, text), 0);
  EXPECT_EQ(text, "PART.NAME&1");
  // Each search continues behind the current sub-record, so the same call returns the second text,
  // then fails and clears the output.
  ASSERT_EQ(read_text_subrecord(1, text), 0);
  EXPECT_EQ(text, std::string(255, 'z'));
  EXPECT_EQ(read_text_subrecord(1, text), -1);
  EXPECT_EQ(text, "");
}

TEST_P(RezurPartFileBoth, SubRecordReadersByType) {
  const int q = prec();
  auto word_then_reals = [q](int type, int word, std::vector<double> reals) {
    fx::sub_record s;
    s.type = type;
    fx::add_word(s, word);
    for (double r : reals) fx::add_real(s, r, q);
    return s;
  };
  fx::sub_record poly;
  poly.type = 1216;
  fx::add_word(poly, 7);
  fx::add_word(poly, -2);
  fx::add_word(poly, 0);
  for (double r : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) fx::add_real(poly, r, q);
  fx::part p = sample_part(q);
  // The readers below search forward without rewinding, so their calls must follow this order. A
  // sub-record added here needs its reader at the matching place, and one moved ahead would be
  // passed over.
  p.model[1].subs = {
      fx::reals_sub(64, {2.5}, q),
      fx::words_sub(96, {16387, 0x0200, 250}),
      fx::words_sub(96, {1, 0x4003, 0x0000, 1500}),
      fx::words_sub(96, {1, 0x4001, 0x0000, 1500}),  // bit 1 missing
      fx::reals_sub(1024, {1, 2, 3, 4, 5}, q),
      fx::reals_sub(1056, {1, 2, 3, 4, 5, 6, 7, 8, 9}, q),
      fx::reals_sub(1120, {1, 2, 3, 1, 4, 5, 6, 0.5}, q),
      fx::reals_sub(2432, {0.25, 3.0}, q),
      fx::reals_sub(1472, {1, 2, 3, 4, 5, 6, 7, 8}, q),  // one short of nine
      fx::words_sub(2784, {1, 2, 3, 4, 5, 6, 7, 8, 9, -10}),
      poly,
      fx::entity_list_sub(0xD000 - 0x10000, 3, {2, 40000, 5}, q),
      fx::words_sub(5536, {104, -1, 2}),
      word_then_reals(5056, 12, {1.5, -2.5}),
      word_then_reals(5504, 3, {1, 2, 3, 4, 5}),
      fx::reals_sub(3104, {0, 0, 1, 1, 2}, q),
  };
  ASSERT_EQ(open_fixture(p), 0);
  open_record(2);

  double f[3];
  // A single stored value is spread over all three factors.
  ASSERT_EQ(read_scale_subrecord(1, f), 0);
  EXPECT_EQ(f[0], 2.5);
  EXPECT_EQ(f[1], 2.5);
  EXPECT_EQ(f[2], 2.5);

  // Side code 2 is 'r' in the file, exchanged to 'l' in a kind-4 part; code 0 'l' -> 'r'.
  double width = -1;
  char side = '?';
  // Widths are stored in thousandths: 250 gives 0.25 and 1500 gives 1.5. The flag word 0x4003
  // (16387) may stand first or after a leading word of 1. The third sub-record lacks bit 1 of the
  // flags, so it yields the failure defaults: width 0 and side 'c'.
  ASSERT_EQ(read_line_width_subrecord(1, &width, &side), 0);
  EXPECT_DOUBLE_EQ(width, 0.25);
  EXPECT_EQ(side, 'l');
  ASSERT_EQ(read_line_width_subrecord(1, &width, &side), 0);
  EXPECT_DOUBLE_EQ(width, 1.5);
  EXPECT_EQ(side, 'r');
  EXPECT_EQ(read_line_width_subrecord(1, &width, &side), -1);
  EXPECT_EQ(width, 0.0);
  EXPECT_EQ(side, 'c');

  std::vector<double> r;
  int count = 0;
  // Type 1024 holds pairs, so five reals make two points and the odd one is dropped.
  ASSERT_EQ(read_points_subrecord(1, 1024, 0, &count, r), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(r, (std::vector<double>{1, 2, 3, 4}));
  // The third argument caps the points, and its effect on count depends on the type. For 1056,
  // three are stored and count is the capped 2; for 1120, with four reals a point, count still
  // gives the two stored while the vector holds one.
  ASSERT_EQ(read_points_subrecord(1, 1056, 2, &count, r), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(r, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(read_points_subrecord(1, 1120, 1, &count, r), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(r, (std::vector<double>{1, 2, 3, 1}));

  double two[2];
  ASSERT_EQ(read_fixed_reals_subrecord(1, 2432, two), 0);
  EXPECT_EQ(two[0], 0.25);
  EXPECT_EQ(two[1], 3.0);
  double nine[9] = {};
  // A fixed type needs its full number of reals; eight of nine is a failure, not a partial result.
  EXPECT_EQ(read_fixed_reals_subrecord(1, 1472, nine), -1);
  int ten[10];
  ASSERT_EQ(read_fixed_words_subrecord(1, 2784, ten), 0);
  EXPECT_EQ(ten[0], 1);
  EXPECT_EQ(ten[9], -10);

  int ints[2];
  // The first two of the three leading words are returned; the third isn't handed out, and the
  // reals after it make two points.
  ASSERT_EQ(read_polygon_subrecord(1, ints, &count, r), 0);
  EXPECT_EQ(ints[0], 7);
  EXPECT_EQ(ints[1], -2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(r, (std::vector<double>{1, 2, 3, 4, 5, 6}));

  int code = 0, second = 0;
  std::vector<int> list;
  ASSERT_EQ(read_entity_list_subrecord(1, &code, &second, list), 0);
  // The code is a signed 16-bit word, so 0xD000 reads as -12288, whereas the list entries are
  // entity numbers and must not turn negative: 40000 stays 40000.
  EXPECT_EQ(code, 0xD000 - 0x10000);
  EXPECT_EQ(second, 3);
  EXPECT_EQ(list, (std::vector<int>{2, 40000, 5}));  // unsigned 16-bit in single

  int head = 0;
  ASSERT_EQ(read_word_list_subrecord(1, 5536, &head, list), 0);
  EXPECT_EQ(head, 104);
  EXPECT_EQ(list, (std::vector<int>{-1, 2}));

  int word = 0;
  ASSERT_EQ(read_word_reals_subrecord(1, 5056, &word, r), 0);
  EXPECT_EQ(word, 12);
  EXPECT_EQ(r, (std::vector<double>{1.5, -2.5}));
  // Type 5504 keeps at most four reals, so the fifth is dropped; 5056 above returns all it has.
  ASSERT_EQ(read_word_reals_subrecord(1, 5504, &word, r), 0);
  EXPECT_EQ(word, 3);
  EXPECT_EQ(r, (std::vector<double>{1, 2, 3, 4}));

  ASSERT_EQ(read_real_list_subrecord(1, 3104, 3, &count, r), 0);
  // count reports all five stored reals although the cap leaves three in the vector.
  EXPECT_EQ(count, 5);
  EXPECT_EQ(r, (std::vector<double>{0, 0, 1}));

  // Absent members: their defaults.
  ASSERT_EQ(rd_find_record_4x(-1, nullptr, nullptr, nullptr), 0);
  // Starts at a value that is no default, so each check shows that the output was written.
  int v = -5;
  EXPECT_EQ(read_fixed_words_subrecord(1, 4416, &v), -1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(read_fixed_words_subrecord(1, 4640, &v), -1);
  EXPECT_EQ(v, 0);
  v = -5;
  // Unlike the two types above, an absent 4672 is a success: the caller gets the default 1 and a
  // return of 0.
  EXPECT_EQ(read_fixed_words_subrecord(1, 4672, &v), 0);
  EXPECT_EQ(v, 1);
  f[0] = f[1] = f[2] = 0;
  ASSERT_EQ(rd_find_record_4x(-1, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(read_scale_subrecord(1, f), 0);  // the first 64 again
  EXPECT_EQ(read_scale_subrecord(1, f), -1);
  EXPECT_EQ(f[1], 1.0);
  EXPECT_EQ(read_fixed_reals_subrecord(1, 1056, two), -1);  // not a fixed type
  // 14 is the size walk_part gives its arrays for fixed types. A type with a larger count would
  // need larger arrays there.
  EXPECT_EQ(rezur_fixed_subrecord_count(2816), 14);
  EXPECT_EQ(rezur_fixed_subrecord_count(5408), 6);
  EXPECT_EQ(rezur_fixed_subrecord_count(1056), 0);
}

TEST_P(RezurPartFileBoth, FixtureGeometryReadsBack) {
  // The circle entity: centre, radius and angles through the readers.
  ASSERT_EQ(open_fixture(sample_part(prec())), 0);
  open_record(3);
  std::vector<double> c;
  int count = 0;
  ASSERT_EQ(read_points_subrecord(1, 1056, 1, &count, c), 0);
  EXPECT_EQ(c, (std::vector<double>{1, 2, 3}));
  double radius, ang[2];
  ASSERT_EQ(read_fixed_reals_subrecord(1, 2400, &radius), 0);
  EXPECT_EQ(radius, 5.0);
  ASSERT_EQ(read_fixed_reals_subrecord(1, 2432, ang), 0);
  EXPECT_EQ(ang[1], 1.5);
  // Frame 2's record: column-wise reals at the frame segment.
  unsigned char rec[112];
  const int size = 56 * prec();
  // Frame 1 starts at the segment offset, so one record size further is frame 2.
  ASSERT_EQ(read_rezur_bytes(part_->seg_offset[3] + size, size, rec), 0);
  // Stored column by column, element (row, column) is real 3 * column + row: index 1 is row 1,
  // column 0, and index 3 is row 0, column 1.
  EXPECT_EQ(decode_rezur_real(rec + 1 * 4 * prec(), prec()), 1.0);   // row 1, column 0
  EXPECT_EQ(decode_rezur_real(rec + 3 * 4 * prec(), prec()), -1.0);  // row 0, column 1
  // Two of the four bytes lie past the end, so the read fails as a whole instead of returning the
  // part that exists.
  EXPECT_EQ(read_rezur_bytes(part_->file_bytes - 2, 4, rec), -1);
}

// ---- truncated and corrupt files ------------------------------------------------------------

// Walks everything the layer offers over the open part (the sanitizers watch the reads).
void walk_part() {
  for (int realm : {1, 4}) {
    if ((realm == 1 ? select_model_realm() : select_drawing_realm()) != 0) continue;
    // The guard ends the walk after 1000 entities, so a damaged index can't make the test run for
    // ever; the inner loop has the same limit.
    for (int n = next_entity_number(0), guard = 0; n > 0 && guard < 1000; n = next_entity_number(n), ++guard) {
      int length = 0, status = 0;
      if (open_entity_record(n, &length, &status) != 0) continue;
      if (alloc_record_buffers(2LL * length) != 0) continue;
      int t = 0, len = 0;
      std::string text;
      std::vector<double> r;
      std::vector<int> list;
      int a = 0, b = 0, count = 0;
      double f[14];
      int w[14];
      for (int guard2 = 0; rd_find_record_4x(0, &t, &len, &status) == 0 && guard2 < 1000; ++guard2) {
        // Every reader gets the current sub-record whatever its real type, so each one also meets
        // data of the wrong shape.
        read_text_subrecord(0, text);
        read_points_subrecord(0, 1056, 0, &count, r);
        read_entity_list_subrecord(0, &a, &b, list);
        read_word_reals_subrecord(0, 5056, &a, r);
        char side;
        read_line_width_subrecord(0, f, &side);
        // Fixed readers write as many values as the type prescribes, so they run only for known
        // fixed types, whose counts the arrays of 14 are meant to hold.
        if (rezur_fixed_subrecord_count(t) > 0) {
          read_fixed_reals_subrecord(0, t, f);
          read_fixed_words_subrecord(0, t, w);
        }
      }
      free_record_buffers();
    }
  }
}

TEST_P(RezurPartFileBoth, TruncatedFilesFailOrReadSafely) {
  // With a value table last, every cut fails the open (the table is checked against the
  // file); without one the segments before it are clipped and read safely.
  for (int table : {1, 0}) {
    fx::part p = sample_part(prec());
    p.model[1].subs.push_back(fx::text_sub("LINE", prec()));
    p.model[1].subs.push_back(fx::entity_list_sub(1, 2, {3, 4}, prec()));
    if (table) {
      p.uid_table = 1;
      p.uid_values = {1, 2, 3};
    } else {
      // A cut inside drawing data fails the open, as the fault cases show. Without a drawing
      // realm, shortened files can get as far as walk_part.
      p.drawing.clear();
    }
    const std::vector<unsigned char> whole = fx::build_pd(p);
    testing::internal::CaptureStdout();
    int opened = 0;
    // Tries each length below 256, starting with an empty file, and every seventh after that to
    // keep the run short.
    for (size_t len = 0; len < whole.size(); len += (len < 256 ? 1 : 7)) {
      std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(len));
      if (open_bytes(cut) == 0) {
        ++opened;
        walk_part();
      }
    }
    // Ends the capture and drops the text: most cuts print format errors that would only clutter
    // the test output.
    testing::internal::GetCapturedStdout();
    if (table)
      EXPECT_EQ(opened, 0);
    else
      EXPECT_GT(opened, 0);
  }
}

TEST_P(RezurPartFileBoth, CorruptBytesNeverReadPastTheFile) {
  fx::part p = sample_part(prec());
  p.model[1].subs.push_back(fx::text_sub("LINE", prec()));
  p.model[2].subs.push_back(fx::words_sub(5088, {6656, 1, 2}));
  const std::vector<unsigned char> whole = fx::build_pd(p);
  // A fixed seed per precision, 39 or 40. The sequence of mt19937 is laid down by the C++
  // standard, so a failing round can be repeated on another machine.
  std::mt19937 rng(38u + static_cast<unsigned>(prec()));
  testing::internal::CaptureStdout();
  for (int round = 0; round < 300; ++round) {
    std::vector<unsigned char> b = whole;
    const int flips = 1 + static_cast<int>(rng() % 8);
    // Positions may repeat and a new byte may equal the old one, so a round changes at most eight
    // bytes and possibly none.
    for (int k = 0; k < flips; ++k) b[rng() % b.size()] = static_cast<unsigned char>(rng());
    // Whether the open succeeds isn't checked, since either outcome is valid for random damage.
    // The test fails through a crash or a sanitizer report.
    if (open_bytes(b) == 0) walk_part();
  }
  testing::internal::GetCapturedStdout();
  SUCCEED();
}

}  // namespace
