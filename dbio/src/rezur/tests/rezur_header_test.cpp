// The part header's colour commands, property sub-records, the property name file and the
// drawing realm's names, scales and view lists, read from fixture parts of both precisions.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/colour.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

// Gives the colour in the form of the layer table: red times 65536, green times 256, plus blue,
// each cut to a whole number and not rounded. Expected values go through the palette, so the tests
// name colour numbers instead of RGB values.
int packed(int colour_number) {
  double rgb[3] = {0, 0, 0};
  palette0_to_rgb(colour_number, rgb);
  return static_cast<int>(255 * rgb[0]) * 65536 + static_cast<int>(255 * rgb[1]) * 256 +
         static_cast<int>(255 * rgb[2]);
}

// A part whose header entity carries `subs`; the header record is opened.
part header_part(int precision, std::vector<sub_record> subs) {
  part p;
  p.precision = precision;
  entity h = part_header();
  h.subs = std::move(subs);
  p.model.push_back(h);
  return p;
}

// Drawing realm: entry 1 the header entity (type 100) naming drawing entry 2 "DRW1" and
// view entry 3, entry 2 a drawing (102) of scale 0.5, entry 3 a view (104), entry 4 a
// view record (103) with its two lists.
part drawing_part(int precision, const std::string& view_text, bool with_header = true) {
  // The order in p.drawing fixes the entry numbers that the lists refer to. In the header entity
  // each list is followed by the text naming its entry, and a view's text starts with the drawing
  // name. With with_header false the same data sits under type 101, so a lookup that ignored the
  // type would still find the names.
  part p;
  p.precision = precision;
  p.model.push_back(part_header());
  entity e;
  e.type = 2;
  p.model.push_back(e);
  entity h;
  h.type = with_header ? 100 : 101;
  h.subs = {entity_list_sub(102, 0, {2}, precision), text_sub("DRW1", precision),
            entity_list_sub(104, 0, {3}, precision), text_sub(view_text, precision)};
  entity d;
  d.type = 102;
  d.subs = {reals_sub(5600, {0.5}, precision)};
  entity v;
  v.type = 104;
  entity vr;
  vr.type = 103;
  vr.subs = {words_sub(5536, {1045, 9, 8}), words_sub(5536, {1044, 4, 5, 6})};
  p.drawing = {h, d, v, vr};
  return p;
}

// Makes a part current without opening an entity, for readers that look up their own records. A
// constructor can't report failure, so tests have to check ok first; after a failed write or open
// it stays false.
struct open_part {
  rezur_part* opened = nullptr;
  bool ok = false;
  open_part(const part& p, const std::string& folder) {
    if (write_part_folder(folder, build_pd(p)) != 0) return;
    if (open_rezur_part(folder.c_str(), &opened) != 0) return;
    set_current_rezur_part(opened);
    ok = true;
  }
  ~open_part() {
    // Cleared before the free, so that the global isn't left pointing at a released part. The
    // descriptor is closed ahead of free_rezur_part, while the part can still be read.
    set_current_rezur_part(nullptr);
    if (opened) {
      if (opened->fd >= 0) ::close(opened->fd);
      free_rezur_part(&opened);
    }
  }
};

class RezurHeader : public rezur_test::rezur_record_test {
 protected:
  void SetUp() override {
    rezur_record_test::SetUp();
    // What was read from the property name file is kept between lookups, so it has to be dropped
    // before and after each test; otherwise names from one test's file would answer in the next.
    reset_property_name_file();
    unsetenv("QVCDATAPROP");
  }
  void TearDown() override {
    reset_property_name_file();
    rezur_record_test::TearDown();
    unsetenv("QVCDATAPROP");
  }
};

// Not run per precision, because the name file is plain text and no part is opened.
class RezurPropertyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_progress_log();
    reset_property_name_file();
    unsetenv("QVCDATAPROP");
  }
  void TearDown() override {
    reset_property_name_file();
    reset_progress_log();
    unsetenv("QVCDATAPROP");
  }
  scratch_dir dir;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurHeader, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(RezurHeader, ColourCommandsColourTheLayersTheyName) {
  struct row {
    const char* name;
    std::vector<int> words;
    std::vector<std::pair<int, int>> expect;  // layer, colour number (0: none)
  } rows[] = {
      // f = 0x0489: n = 2, h = 137, colour 1; layer 300 does not exist.
      {"layer list", {8, 0x0489, 5, 300}, {{5, 1}, {6, 0}}},
      {"not a colour command", {7, 0x0489, 5}, {{5, 0}}},
      {"unused colour code", {8, (1 << 9) | 139, 5}, {{5, 0}}},
      // n above 16 takes the top bits into h: h = 0x4001 = 16385, colour 48, n = 2.
      {"upper colour codes", {8, 0x4401, 7, 8}, {{7, 48}, {8, 48}, {9, 0}}},
      // h = 509 is the last of the lower codes: colour 47.
      {"last lower code", {8, (1 << 9) | 509, 0}, {{0, 47}}},
      {"masks with only 17 words", {8, 137, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {{19, 0}}},
      // Mask 1, bit 3: layer 19; mask 15, bit 15: layer 255.
      {"sixteen masks", {8, 137, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(0x8000)},
       {{19, 1}, {255, 1}, {18, 0}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    open_entity e(header_part(prec(), {words_sub(4000, r.words)}), folder(), 1);
    ASSERT_TRUE(e.ok);
    // The table starts at zero because 0 is what the rows expect for a layer that no command
    // names.
    int colours[kRezurLayers] = {0};
    EXPECT_EQ(read_layer_colours_4x(colours), 0);
    for (auto [layer, number] : r.expect) EXPECT_EQ(colours[layer], number ? packed(number) : 0) << layer;
  }
}

TEST_P(RezurHeader, LaterColourCommandsOverrideEarlierOnes) {
  open_entity e(header_part(prec(), {words_sub(4000, {8, (2 << 9) | 137, 3, 4}), words_sub(4000, {8, (1 << 9) | 145, 4})}),
                folder(), 1);
  ASSERT_TRUE(e.ok);
  int colours[kRezurLayers] = {0};
  read_layer_colours_4x(colours);
  // h = 137 gives colour 1 for layers 3 and 4; h = 145 then colour 2 for layer 4.
  EXPECT_EQ(colours[3], packed(1));
  EXPECT_EQ(colours[4], packed(2));
}

// A colour sub-record that cannot be read leaves no colour number behind to pass for a
// packed colour: the table is as if no command had been read.
TEST_P(RezurHeader, AnUnreadableColourCommandLeavesTheTableUncoloured) {
  // Both commands are well formed, for layers 5 and 6, so the zeros expected at the end come from
  // the cut and not from bad words.
  const part p = header_part(prec(), {words_sub(4000, {8, (1 << 9) | 137, 5}), words_sub(4000, {8, (1 << 9) | 145, 6})});
  layout where;
  std::vector<unsigned char> bytes = build_pd(p, &where);
  open_entity e(p, folder(), 1);
  ASSERT_TRUE(e.ok);
  // The file shrinks under the open part: it now ends inside the second command (after the
  // record header, the first command's 4 words, the second's header and first word).
  bytes.resize(static_cast<size_t>(where.model_records[0] + 4 * prec() + 8 + 4));
  const std::string cut = dir.file("cut_pd");
  testsupport::write_file(cut, std::string(bytes.begin(), bytes.end()));
  const int fd = ::open(cut.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // dup2 puts the shortened file under the descriptor the open part already uses. The part keeps
  // the sizes it read from the full file, and the read fails midway instead of at opening. The
  // extra descriptor can be closed, as the duplicate stays valid.
  ASSERT_GE(::dup2(fd, e.opened->fd), 0);
  ::close(fd);
  int colours[kRezurLayers] = {0};
  EXPECT_EQ(read_layer_colours_4x(colours), 0);
  // Layer 5 is checked too: its command could be read in full, yet it must not stay coloured once
  // the second one fails. The call itself still returns 0.
  for (int layer = 0; layer < kRezurLayers; ++layer) EXPECT_EQ(colours[layer], 0) << layer;
}

TEST_P(RezurHeader, PropertySubRecordsDecodeEachKind) {
  const int p = prec();
  // The first word is the property code and the second its kind: 1 integers, 2 reals, 3 texts.
  // Kind 5 in the last sub-record isn't one of these and is still read successfully, as 'n' with a
  // count of 0.
  sub_record reals = words_sub(1728, {43, 2});
  add_real(reals, 1.5, p);
  add_real(reals, -2.25, p);
  sub_record texts = words_sub(1728, {44, 3});
  add_text(texts, "ABC", p);
  add_text(texts, "DE", p);
  open_entity e(header_part(p, {words_sub(1728, {42, 1, 7, -3}), reals, texts, words_sub(1728, {45, 5, 1})}),
                folder(), 1);
  ASSERT_TRUE(e.ok);
  int code = 0, count = 0;
  char kind = 0;
  std::vector<int> ints;
  std::vector<double> rs;
  std::vector<std::string> ts;
  ASSERT_EQ(read_property_4x(1, &code, &kind, &count, ints, rs, ts), 0);
  EXPECT_EQ(code, 42);
  EXPECT_EQ(kind, 'i');
  EXPECT_EQ(ints, (std::vector<int>{7, -3}));
  ASSERT_EQ(read_property_4x(1, &code, &kind, &count, ints, rs, ts), 0);
  EXPECT_EQ(kind, 'd');
  ASSERT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(rs[0], 1.5);
  EXPECT_DOUBLE_EQ(rs[1], -2.25);
  ASSERT_EQ(read_property_4x(1, &code, &kind, &count, ints, rs, ts), 0);
  EXPECT_EQ(kind, 't');
  EXPECT_EQ(ts, (std::vector<std::string>{"ABC", "DE"}));
  ASSERT_EQ(read_property_4x(1, &code, &kind, &count, ints, rs, ts), 0);
  EXPECT_EQ(code, 45);
  EXPECT_EQ(kind, 'n');
  EXPECT_EQ(count, 0);
  EXPECT_EQ(read_property_4x(1, &code, &kind, &count, ints, rs, ts), -1);
  // After the last sub-record the call fails and leaves the previous code in place, so only the
  // return value shows the end.
  EXPECT_EQ(code, 45);
}

TEST_P(RezurHeader, PropertyTextsBeyondTheDataAreNotRead) {
  const int p = prec();
  sub_record texts = words_sub(1728, {44, 3});
  add_text(texts, "AB", p);
  add_word(texts, 200);  // a count the sub-record does not hold
  open_entity e(header_part(p, {texts}), folder(), 1);
  ASSERT_TRUE(e.ok);
  int code = 0, count = 0;
  char kind = 0;
  std::vector<int> ints;
  std::vector<double> rs;
  std::vector<std::string> ts;
  // The broken second text isn't an error: the call returns 0 with the texts read up to that
  // point, here just AB.
  ASSERT_EQ(read_property_4x(1, &code, &kind, &count, ints, rs, ts), 0);
  EXPECT_EQ(ts, (std::vector<std::string>{"AB"}));
}

TEST_F(RezurPropertyFile, NamesMatchTheCodeOrItsUpperHalf) {
  const std::string file = dir.file("props");
  // Codes are hexadecimal in either case: 2A0000 has 2A, or 42, in its upper half, and 2b is 43 as
  // it stands. The comment line and the line with a single field must be passed over without
  // ending the search, since HEIGHT comes after them.
  testsupport::write_file(file, "LENGTH 2A0000\nWIDTH 2b\n* comment\nTOO_FEW\nHEIGHT FFFF0000\n");
  setenv("QVCDATAPROP", file.c_str(), 1);
  std::string name;
  ASSERT_EQ(lookup_property_name(42, name), 0);
  EXPECT_EQ(name, "LENGTH");
  ASSERT_EQ(lookup_property_name(43, name), 0);
  EXPECT_EQ(name, "WIDTH");
  ASSERT_EQ(lookup_property_name(-1, name), 0);  // upper half 0xFFFF as signed
  EXPECT_EQ(name, "HEIGHT");
  EXPECT_EQ(lookup_property_name(7, name), -1);
  // Without this reset the second file content would not be looked at, because the names of the
  // first are still held.
  reset_property_name_file();
  testsupport::write_file(file, "LENGTH 2a\n");
  ASSERT_EQ(lookup_property_name(42, name), 0);
  EXPECT_EQ(name, "LENGTH");
}

TEST_F(RezurPropertyFile, FaultsAreReportedOnce) {
  const std::string log = dir.file("run.log");
  progress_log.name = log;
  ASSERT_EQ(open_progress_file(), 0);
  std::string name = "kept";
  EXPECT_EQ(lookup_property_name(42, name), -1);
  EXPECT_EQ(lookup_property_name(42, name), -1);
  setenv("QVCDATAPROP", dir.file("missing").c_str(), 1);
  // The failure is remembered just like the names, so the new path is tried only after a reset.
  // That also allows one more report, which is why the log holds two faults from four lookups.
  reset_property_name_file();
  EXPECT_EQ(lookup_property_name(42, name), -1);
  EXPECT_EQ(lookup_property_name(42, name), -1);
  EXPECT_EQ(name, "kept");
  reset_progress_log();
  EXPECT_EQ(read_file(log), "Error in property file access\nQVCDATAPROP not set\n"
                            "Error in property file access\nfile " + dir.file("missing") + " cannot be opened\n");
}

TEST_P(RezurHeader, DrawingAndViewNamesComeFromTheHeaderEntity) {
  open_part op(drawing_part(prec(), "DRW1 FRONT"), folder());
  ASSERT_TRUE(op.ok);
  // Drawing entries are numbered upwards from this base: base + 2 is the drawing, base + 3 the
  // view and base + 4 the view record, which has no name.
  const int base = first_drawing_number();
  std::string name;
  ASSERT_EQ(find_drawing_name(base + 2, name), 0);
  EXPECT_EQ(name, "DRW1");
  ASSERT_EQ(find_view_name(base + 3, base + 2, name), 0);
  // The text in the part is "DRW1 FRONT"; the leading drawing name is taken off, which is why the
  // lookup needs the number of the drawing too.
  EXPECT_EQ(name, "FRONT");
  EXPECT_EQ(find_drawing_name(base + 4, name), -1);
  EXPECT_EQ(find_view_name(base + 2, base + 2, name), -1);
  double scale = 0;
  ASSERT_EQ(read_drawing_scale_4x(base + 2, &scale), 0);
  // The stored 0.5 comes back multiplied by ten.
  EXPECT_DOUBLE_EQ(scale, 5.0);
  EXPECT_EQ(read_drawing_scale_4x(base + 3, &scale), -1);  // not a drawing record
  int na = 0, nb = 0;
  std::vector<int> a, b;
  // This reader takes the entry number within the drawing realm, 4, without the base. The lists
  // are told apart by their first word and not by position: 1044 fills a although it comes second
  // in the record, and 1045 fills b.
  ASSERT_EQ(read_view_lists_4x(4, &na, a, &nb, b), 0);
  EXPECT_EQ(a, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(nb, 2);
  EXPECT_EQ(b, (std::vector<int>{9, 8}));
  EXPECT_EQ(read_view_lists_4x(2, &na, a, &nb, b), -1);
  // The lookups hand the model realm back with nothing open.
  EXPECT_EQ(current_rezur_part()->active_realm, 1);
  EXPECT_EQ(rezur_cursor.state, 0);
}

TEST_P(RezurHeader, LongViewNamesAreCutAndMissingHeadersFindNothing) {
  {
    open_part op(drawing_part(prec(), "DRW1 " + std::string(40, 'V')), folder());
    ASSERT_TRUE(op.ok);
    std::string name;
    const int base = first_drawing_number();
    ASSERT_EQ(find_view_name(base + 3, base + 2, name), 0);
    // Forty letters are stored and 29 are kept; the drawing name in front doesn't count towards
    // the limit.
    EXPECT_EQ(name, std::string(29, 'V'));
  }
  // The block has closed its part by now; the record layer is reset as well, so that the next part
  // doesn't start from the old one's state.
  reset_rezur_record_layer();
  {
    open_part op(drawing_part(prec(), "DRW1 FRONT", false), dir.file("second"));
    ASSERT_TRUE(op.ok);
    std::string name = "kept";
    const int base = first_drawing_number();
    EXPECT_EQ(find_drawing_name(base + 2, name), -1);
    EXPECT_EQ(find_view_name(base + 3, base + 2, name), -1);
    EXPECT_EQ(name, "kept");
  }
  reset_rezur_record_layer();
  {
    // This part has no drawing entries at all, and the lookup must fail cleanly instead of reading
    // a realm that isn't there.
    open_part op(header_part(prec(), {}), dir.file("third"));
    ASSERT_TRUE(op.ok);
    std::string name;
    EXPECT_EQ(find_drawing_name(4, name), -1);
  }
}
