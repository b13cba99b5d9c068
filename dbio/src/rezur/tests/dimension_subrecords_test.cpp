// Decoders of the dimension sub-records on fixture parts of both precisions, their refusals
// of short and over-long sub-records, and the fixed tables of the dimension reader.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/text/dimension_subrecords.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::scratch_dir;

namespace {

// The entity type passed to one_entity_part for the parts built below, so the decoders find their
// sub-records under one dimension entity.
constexpr int DIMENSION_TYPE = 32;

// Runs each test once per precision. The sub-records are the same in content, but reals and packed
// text take a different number of words, so fixed offsets behind a real would pass in one
// precision and fail in the other.
class DimensionSubrecords : public rezur_test::rezur_record_test {
 protected:
  // A fresh folder per part, so one test can open several.
  std::string folder() { return dir.file("part" + std::to_string(parts++)); }
  // Counts the folders handed out within one test, giving part0, part1 and so on. The table tests
  // open a part per row, and without the counter these would share one folder.
  int parts = 0;
};

// Words, then reals in the part's precision, then more words.
sub_record sub(int type, const std::vector<int>& words, const std::vector<double>& reals, int p,
               const std::vector<int>& tail = {}) {
  // The order of the three groups is the layout the decoders expect. The tail has to be appended
  // after the reals because its position depends on the precision: one real is two 16-bit words in
  // single and four in double.
  sub_record s = words_sub(type, words);
  for (double r : reals) add_real(s, r, p);
  for (int w : tail) add_word(s, w);
  return s;
}

// Single precision keeps reals as floats of 4 v.
double near_tol(int p) { return p == 2 ? 1e-12 : 1e-6; }

}  // namespace

// Parameter 1 is single precision and 2 is double, which is what the p == 2 branches below test.
INSTANTIATE_TEST_SUITE_P(BothPrecisions, DimensionSubrecords, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Each row packs a header of type 4448 by hand: three words, the value slot, then a, b and last.
// The whole decoded struct is compared, so a row also checks that fields which do not apply to its
// dimension type keep their defaults.
TEST_P(DimensionSubrecords, HeaderFieldsByType) {
  const int p = prec();
  struct row {
    const char* what;
    int w0, w1, w2;
    bool has_value;
    int a, b, last;
    dim_header_4x want;
  };
  // Starts from a default dim_header_4x and sets just the fields a row names. Whatever a row
  // leaves out is therefore expected at its default, not ignored.
  auto want = [](auto fill) {
    dim_header_4x h;
    fill(h);
    return h;
  };
  // Packing, traced on the first row: 7 << 8 gives dim_type 7 and the low byte the label sub-type;
  // 2 << 14 gives standard 2; 1 << 9 gives class 1 and 1 << 2 orientation 1. 0x1234 splits into
  // the bytes 0x12 and 0x34. In b, the fields at bits 14, 10, 6 and 4 give pairs 1 and 2, dual
  // mode 2 and dual position 1.
  const row rows[] = {
      // linear, class 1, orientation 1: form C, the bit-0 flag, side set so the bit-2 flag
      {"linear", (7 << 8) | 0, 2 << 14, (1 << 9) | (1 << 8) | (1 << 6) | (1 << 4) | (1 << 2), true,
       0x1234, (1 << 14) | (2 << 10) | (2 << 6) | (1 << 4),
       (2 << 14) | (1 << 11) | (1 << 6) | (3 << 4) | 0xD,
       want([](dim_header_4x& h) {
         // Bit 11 of the last word is the side, and it selects which leader length bits 4 and 5
         // fill: set here, so the 3 lands in leader_length[1]. 0xD has bits 0, 2 and 3 set, giving
         // bit0_flag, bit2_flag and arrows_outside.
         h.dim_type = 7, h.label_sub_type = 0, h.standard = 2, h.measurement_class = 1;
         h.associative = 1, h.flags[0] = 1, h.flags[2] = 1, h.orientation = 1, h.value = 12.5;
         h.bytes[0] = 0x12, h.bytes[1] = 0x34, h.pairs[0] = 1, h.pairs[1] = 2;
         h.dual_mode = 2, h.dual_position = 1, h.linear_form_a = 1, h.linear_form_c = 2;
         h.side = 1, h.leader_length[1] = 3, h.bit0_flag = 1, h.bit2_flag = 1;
         h.arrows_outside = 1;
       })},
      // view plane and class 1: orientation 5, the forms taken by the stored orientation 0
      {"linear in the view plane", 7 << 8, 0, (1 << 15) | (1 << 9), true, 0, 0,
       (3 << 14) | (2 << 6) | (1 << 4) | (1 << 2),
       want([](dim_header_4x& h) {
         // The top two bits of the last word, 3 here, go to linear_form_b, while the row above
         // with stored orientation 1 sends them to linear_form_c. With the side clear, the leader
         // length 1 goes to index 0, and bit 2 of the last word raises no bit2_flag.
         h.dim_type = 7, h.label_sub_type = 0, h.standard = 0, h.view_plane = 1;
         h.measurement_class = 1, h.orientation = 5, h.value = 12.5, h.linear_form_a = 2;
         h.linear_form_b = 3, h.leader_length[0] = 1, h.arrows_outside = 0;
       })},
      // angular without the side flag: no bit-2 flag
      {"angular", 9 << 8, 0, (1 << 9) | (3 << 2), true, 0, 0, (1 << 14) | (3 << 6) | (2 << 4) | 0xC,
       want([](dim_header_4x& h) {
         h.dim_type = 9, h.label_sub_type = 0, h.standard = 0, h.measurement_class = 1;
         h.orientation = 3, h.value = 12.5, h.angular_form_a = 3, h.angular_form_b = 1;
         h.leader_length[0] = 2, h.arrows_outside = 1;
       })},
      // radial, class 3: the radial form, no orientation
      {"radial", 10 << 8, 0, (3 << 9) | (2 << 2), true, 0, 0, (1 << 11) | (1 << 6) | 0xF,
       want([](dim_header_4x& h) {
         // Class 3 reads the bits from 2 up in the third word as the radial form, where class 1
         // has its orientation. 0xF sets bits 0 and 2 as well, but a radial dimension leaves both
         // flags at their defaults even with the side set.
         h.dim_type = 10, h.label_sub_type = 0, h.standard = 0, h.measurement_class = 3;
         h.radial_form = 2, h.value = 12.5, h.radial_leader_form = 1, h.side = 1;
         h.leader_length[1] = 0, h.arrows_outside = 1;
       })},
      // general label of class 0: a 4-byte value slot in both precisions, value -1.0
      {"label of class 0", (6 << 8) | 4, 1 << 14, 0, false, 0xABCD, (1 << 6) | (3 << 4),
       (1 << 11) | (2 << 4) | 0xF,
       want([](dim_header_4x& h) {
         // Type 6 with sub-type 4. The last word ends in 0xF, yet arrows_outside and the two bit
         // flags stay at their defaults: a label takes only the side and the leader length from
         // this word.
         h.dim_type = 6, h.label_sub_type = 4, h.standard = 1, h.value = -1.0;
         h.bytes[0] = 0xAB, h.bytes[1] = 0xCD, h.dual_mode = 1, h.dual_position = 3;
         h.side = 1, h.leader_length[1] = 2;
       })},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    sub_record s = words_sub(4448, {r.w0, r.w1, r.w2});
    // The width of the value slot decides where a, b and last begin. A label of class 0 has two
    // words here in double precision too, so a decoder that stepped over a four-word real would
    // read the last three words from the wrong place.
    if (r.has_value) {
      add_real(s, 12.5, p);
    } else {
      add_word(s, 0x7FC0);  // a single-precision slot of two words, never decoded
      add_word(s, 0);
    }
    for (int w : {r.a, r.b, r.last}) add_word(s, w);
    open_entity e(one_entity_part(p, DIMENSION_TYPE, {s}), folder(), 2);
    ASSERT_TRUE(e.ok);
    dim_header_4x h;
    ASSERT_EQ(rd_dimension_header_rec_4x(1, &h), 0);
    const dim_header_4x& w = r.want;
    EXPECT_EQ(h.dim_type, w.dim_type);
    EXPECT_EQ(h.label_sub_type, w.label_sub_type);
    EXPECT_EQ(h.standard, w.standard);
    EXPECT_EQ(h.view_plane, w.view_plane);
    EXPECT_EQ(h.measurement_class, w.measurement_class);
    EXPECT_EQ(h.associative, w.associative);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.flags[i], w.flags[i]) << i;
    EXPECT_EQ(h.orientation, w.orientation);
    EXPECT_EQ(h.radial_form, w.radial_form);
    EXPECT_DOUBLE_EQ(h.value, w.value);
    EXPECT_EQ(h.bytes[0], w.bytes[0]);
    EXPECT_EQ(h.bytes[1], w.bytes[1]);
    EXPECT_EQ(h.pairs[0], w.pairs[0]);
    EXPECT_EQ(h.pairs[1], w.pairs[1]);
    EXPECT_EQ(h.dual_mode, w.dual_mode);
    EXPECT_EQ(h.dual_position, w.dual_position);
    EXPECT_EQ(h.linear_form_a, w.linear_form_a);
    EXPECT_EQ(h.linear_form_b, w.linear_form_b);
    EXPECT_EQ(h.linear_form_c, w.linear_form_c);
    EXPECT_EQ(h.angular_form_a, w.angular_form_a);
    EXPECT_EQ(h.angular_form_b, w.angular_form_b);
    EXPECT_EQ(h.radial_leader_form, w.radial_leader_form);
    EXPECT_EQ(h.side, w.side);
    EXPECT_EQ(h.leader_length[0], w.leader_length[0]);
    EXPECT_EQ(h.leader_length[1], w.leader_length[1]);
    EXPECT_EQ(h.bit0_flag, w.bit0_flag);
    EXPECT_EQ(h.bit2_flag, w.bit2_flag);
    EXPECT_EQ(h.arrows_outside, w.arrows_outside);
  }
}

// A refused header returns -1 and must leave the caller's struct as it was, so a caller can keep
// what it had before the call.
TEST_P(DimensionSubrecords, HeaderRefusals) {
  const int p = prec();
  // the last word missing, a value cut short, no header at all
  sub_record no_last = sub(4448, {7 << 8, 0, 1 << 9}, {3.0}, p, {0, 0});
  // One word is too short for a real in either precision, so this sub-record is cut short in both
  // runs.
  sub_record cut_value = words_sub(4448, {7 << 8, 0, 1 << 9, 0x4040});
  open_entity e(one_entity_part(p, DIMENSION_TYPE, {no_last, cut_value}), folder(), 2);
  ASSERT_TRUE(e.ok);
  dim_header_4x h;
  // A marker no header here contains. It would change if the decoder wrote fields before it had
  // checked the length.
  h.dim_type = 99;
  EXPECT_EQ(rd_dimension_header_rec_4x(1, &h), -1);
  EXPECT_EQ(h.dim_type, 99);
  // Passing 1 searches onward from the last sub-record, so this call meets cut_value and the next
  // one finds no header left.
  EXPECT_EQ(rd_dimension_header_rec_4x(1, &h), -1);
  EXPECT_EQ(h.dim_type, 99);
  EXPECT_EQ(rd_dimension_header_rec_4x(1, &h), -1);
  EXPECT_EQ(h.dim_type, 99);
  EXPECT_EQ(rd_dimension_header_rec_4x(1, nullptr), -1);
}

// Type 4544: four fixed words, then two tolerances if the kind in word 3 asks for them, then a
// factor if bit 8 of word 1 is set. The rows vary which of these are announced and which are
// really there.
TEST_P(DimensionSubrecords, ValueEntries) {
  const int p = prec();
  struct row {
    const char* what;
    sub_record s;
    int format_field;
    int comma;
    // What a row expects when nothing was read: -1.0 for each tolerance and 0.0 for the factor. Of
    // the format results, format_field is -1 under format code 0, and the decimal comma is -1
    // under another code. In the second row 5 << 5 already covers bit 7, so that bit belongs to
    // the format field 5 and is not read as a comma.
    double upper, lower, factor;
  } rows[] = {
      // format code 0: bit 7 of word 1 is the decimal comma
      {"comma", words_sub(4544, {(3 << 12) | 0x81, 1 << 7, (2 << 8) | 3, 0}), -1, 1, -1.0, -1.0,
       0.0},
      {"format code", words_sub(4544, {0, (2 << 12) | (5 << 5) | (1 << 7), 0, 0}), 5, -1, -1.0,
       -1.0, 0.0},
      // plus/minus kind but only 4 words: no tolerances
      {"kind 1, 4 words", words_sub(4544, {0, 0, 0, 1 << 4}), -1, 0, -1.0, -1.0, 0.0},
      // one tolerance of two: neither is taken, nor is it taken for the factor
      {"kind 1, one real", sub(4544, {0, 1 << 8, 0, 1 << 4}, {0.25}, p), -1, 0, -1.0, -1.0, 0.0},
      {"kind 1 and factor", sub(4544, {0, 1 << 8, 0, 1 << 4}, {0.25, -0.125, 2.0}, p), -1, 0,
       0.25, -0.125, 2.0},
      {"limits, no factor flag", sub(4544, {0, 0, 0, 2 << 4}, {1.5, 0.5, 2.0}, p), -1, 0, 1.5, 0.5,
       0.0},
      {"factor without tolerances", sub(4544, {0, 1 << 8, 0, 0}, {25.4}, p), -1, 0, -1.0, -1.0,
       25.4},
  };
  for (row& r : rows) {
    SCOPED_TRACE(r.what);
    open_entity e(one_entity_part(p, DIMENSION_TYPE, {r.s}), folder(), 2);
    ASSERT_TRUE(e.ok);
    dim_value_4x v;
    ASSERT_EQ(rd_dimension_value_rec_4x(1, &v), 0);
    EXPECT_EQ(v.format_field, r.format_field);
    EXPECT_EQ(v.format_flags[7], r.comma);
    EXPECT_NEAR(v.upper_tol, r.upper, near_tol(p));
    EXPECT_NEAR(v.lower_tol, r.lower, near_tol(p));
    // The factor gets a wider tolerance because floats near 25.4 are about 1.9e-6 apart, more than
    // near_tol allows in single precision.
    EXPECT_NEAR(v.factor, r.factor, near_tol(p) * 30);
  }
  // every bit field of the first words
  open_entity e(one_entity_part(p, DIMENSION_TYPE,
                                {words_sub(4544, {(3 << 12) | 0x81, 0x7E | (1 << 8), (2 << 8) | 3,
                                                  (3 << 4)}),
                                 words_sub(4544, {0, 0, 0})}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  dim_value_4x v;
  ASSERT_EQ(rd_dimension_value_rec_4x(1, &v), 0);
  EXPECT_EQ(v.units, 3);
  // 0x81 has bits 0 and 7 set; the 3 << 12 above them gives units 3.
  const int flags[8] = {1, 0, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v.flags[i], flags[i]) << i;
  EXPECT_EQ(v.format_code, 0);
  // Under format code 0 the first entry is expected as -1, not as the value of a bit. The six ones
  // come from 0x7E, whose bits 1 to 6 are set, and the clear bit 7 makes the decimal comma 0.
  EXPECT_EQ(v.format_flags[0], -1);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(v.format_flags[i], 1) << i;
  EXPECT_EQ(v.format_flags[7], 0);
  // The flag is reported as stored, though no factor real follows the four words. The high byte of
  // word 2 is the tolerance precision 2 and its low byte the value precision 3.
  EXPECT_EQ(v.factor_present, 1);
  EXPECT_EQ(v.tol_precision, 2);
  EXPECT_EQ(v.value_precision, 3);
  EXPECT_EQ(v.tol_kind, 3);
  // three words: refused, the entry untouched
  EXPECT_EQ(rd_dimension_value_rec_4x(1, &v), -1);
  EXPECT_EQ(v.units, 3);
}

// Type 2720 holds a kind and then picture numbers, with no count stored: the count is the length
// of the sub-record less one. Words are signed, so -1 and -3 come back negative.
TEST_P(DimensionSubrecords, PictureLists) {
  const int p = prec();
  // 101 words, the kind and exactly 100 numbers: the longest list that fits. The next vector is
  // one number longer and has to be refused.
  std::vector<int> hundred(101, 7);
  hundred[0] = -1;
  std::vector<int> too_many(102, 8);
  too_many[0] = -1;
  open_entity e(one_entity_part(p, DIMENSION_TYPE,
                                {words_sub(2720, {5, 12, -3, 40}), words_sub(2720, hundred),
                                 words_sub(2720, too_many), words_sub(2720, {5})}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  int kind = 0, count = 0, numbers[DIM_PICTURE_NUMBERS] = {};
  ASSERT_EQ(rd_picture_rec_4x(1, &kind, &count, numbers), 0);
  EXPECT_EQ(kind, 5);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(numbers[0], 12);
  EXPECT_EQ(numbers[1], -3);
  EXPECT_EQ(numbers[2], 40);
  ASSERT_EQ(rd_picture_rec_4x(1, &kind, &count, numbers), 0);
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(count, 100);
  EXPECT_EQ(numbers[99], 7);
  // 101 numbers do not fit the 100 a caller holds
  numbers[0] = 55;
  EXPECT_EQ(rd_picture_rec_4x(1, &kind, &count, numbers), -1);
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(count, 100);
  EXPECT_EQ(numbers[0], 55);
  // This reads the fourth list, which shows that a refused sub-record is passed over and does not
  // block the search. A kind with no numbers is valid and gives count 0.
  ASSERT_EQ(rd_picture_rec_4x(1, &kind, &count, numbers), 0);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rd_picture_rec_4x(1, &kind, &count, numbers), -1);
}

TEST_P(DimensionSubrecords, GraphicsPolylinesAndArrowBytes) {
  const int p = prec();
  // Six points as x, y pairs: (0,0), (0,0), (1e-6,0), (3,0), (3,1e-7), (3,4). Thinning at 1e-5
  // keeps (0,0), (3,0) and (3,4), so six reals and two segments remain; unthinned there are twelve
  // reals and five segments.
  const std::vector<double> pts = {0, 0, 0, 0, 1e-6, 0, 3, 0, 3, 1e-7, 3, 4};
  // Bit 15 makes the line type come back as -1 in place of the 3 stored at bit 12. The low bits
  // are the kind, 3 for a polyline, and are the same in both constants.
  const int hidden_dim_line = (1 << 15) | (3 << 12) | 3;
  const int dim_line = (3 << 12) | 3;
  open_entity e(one_entity_part(p, DIMENSION_TYPE,
                                {sub(4896, {dim_line, 0, 0x0201}, pts, p),
                                 sub(4896, {hidden_dim_line, (1 << 2) | 1, 0x0201}, pts, p)}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  // u = 1: points within 1e-5 of the one kept before go; arrow bytes need the flag
  dim_graphics_4x g;
  ASSERT_EQ(rd_dimension_graphics_rec_4x(1, &g), 0);
  EXPECT_EQ(g.line_type, 3);
  EXPECT_EQ(g.kind, 3);
  EXPECT_EQ(g.start_arrow, 0);
  EXPECT_EQ(g.end_arrow, 0);
  ASSERT_EQ(g.points.size(), 6u);
  EXPECT_EQ(g.segments, 2);
  EXPECT_NEAR(g.points[2], 3.0, near_tol(p));
  EXPECT_NEAR(g.points[5], 4.0, near_tol(p));
  // with arrow bytes every point stays
  dim_graphics_4x a;
  ASSERT_EQ(rd_dimension_graphics_rec_4x(1, &a), 0);
  EXPECT_EQ(a.line_type, -1);
  EXPECT_EQ(a.flags[0], 1);
  EXPECT_EQ(a.flags[2], 1);
  // 0x0201 holds the start arrow in its low byte and the end arrow in its high byte. The first
  // sub-record carries the same word, but with word 1 zero both arrows read as 0.
  EXPECT_EQ(a.start_arrow, 1);
  EXPECT_EQ(a.end_arrow, 2);
  EXPECT_EQ(a.points.size(), 12u);
  EXPECT_EQ(a.segments, 5);
}

// The 1e-5 limit is in millimetres and is divided by the units factor, so with 1000 it becomes
// 1e-8 in part units.
TEST_P(DimensionSubrecords, GraphicsDropTheUnitsTolerance) {
  const int p = prec();
  // in a part of metres (1000 mm a unit) points 1e-6 apart are distinct
  run_options.units_factor = 1000.0;
  open_entity e(one_entity_part(p, DIMENSION_TYPE,
                                {sub(4896, {3}, {}, p, {0, 0}),
                                 sub(4896, {3, 0, 0}, {0, 0, 1e-6, 0, 1e-6, 1e-9}, p)}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  dim_graphics_4x g;
  EXPECT_EQ(rd_dimension_graphics_rec_4x(1, &g), -1);  // a polyline without a point
  ASSERT_EQ(rd_dimension_graphics_rec_4x(1, &g), 0);
  // Of (0,0), (1e-6,0) and (1e-6,1e-9), the second point is farther than 1e-8 from the first and
  // stays; the third is only 1e-9 from the second and goes. Two points make one segment.
  EXPECT_EQ(g.segments, 1);
  ASSERT_EQ(g.points.size(), 4u);
  // The tolerance is fixed at 1e-12 because near_tol is 1e-6 in single precision, as large as the
  // value itself, and would accept a zero.
  EXPECT_NEAR(g.points[2], 1e-6, 1e-12);
}

// Bits 3, 4 and 5 of word 1 each announce one optional real, stored in that order ahead of the
// geometry. The arc's start therefore depends on how many are present.
TEST_P(DimensionSubrecords, GraphicsArcsLeadersAndOptionalReals) {
  const int p = prec();
  // optional reals 1 and 3 present, then the arc
  const int opt = (1 << 3) | (1 << 5) | (1 << 7) | (1 << 6);
  open_entity e(one_entity_part(p, DIMENSION_TYPE,
                                {sub(4896, {(2 << 12) | 5, opt, 0x0303}, {0.5, 0.75, 1, 2, 3, 0.25, 1.5}, p),
                                 sub(4896, {(1 << 12) | 4, 0, 0}, {1, 2, 3, 4}, p),
                                 sub(4896, {5, 0, 0}, {1, 2, 3, 4}, p),
                                 sub(4896, {5, 1 << 4, 0}, {}, p)}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  dim_graphics_4x g;
  ASSERT_EQ(rd_dimension_graphics_rec_4x(1, &g), 0);
  EXPECT_EQ(g.kind, 5);
  EXPECT_EQ(g.line_type, 2);
  EXPECT_EQ(g.flags[7], 1);  // erased: the caller drops it
  EXPECT_EQ(g.flags[6], 1);
  // The arrow word is 0x0303, but word 1 has neither of the low bits that the arrow test above
  // sets, so it is not used.
  EXPECT_EQ(g.start_arrow, 0);
  EXPECT_NEAR(g.optional[0], 0.5, near_tol(p));
  // Bit 4 is clear, so nothing is stored for the middle real. It stays 0.0 and the following 0.75
  // goes to index 2, not index 1.
  EXPECT_DOUBLE_EQ(g.optional[1], 0.0);
  EXPECT_NEAR(g.optional[2], 0.75, near_tol(p));
  const double arc[5] = {1, 2, 3, 0.25, 1.5};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(g.arc[i], arc[i], near_tol(p)) << i;
  EXPECT_EQ(g.segments, 0);
  // a dashed leader: its points as they are, no segments
  ASSERT_EQ(rd_dimension_graphics_rec_4x(1, &g), 0);
  EXPECT_EQ(g.kind, 4);
  EXPECT_EQ(g.segments, 0);
  EXPECT_EQ(g.points.size(), 4u);
  // an arc of four reals, and an optional real that is not there
  EXPECT_EQ(rd_dimension_graphics_rec_4x(1, &g), -1);
  // Still the leader's kind: a refused arc must not overwrite the result of the call before, even
  // though its kind word was readable.
  EXPECT_EQ(g.kind, 4);
  EXPECT_EQ(rd_dimension_graphics_rec_4x(1, &g), -1);
  EXPECT_EQ(g.kind, 4);
}

// Type 4928 needs one word and all three reals; the second sub-record has two reals and is
// refused. The second half of the test fills the fixed tables to their limit.
TEST_P(DimensionSubrecords, ArrowheadsAndTheirSlots) {
  const int p = prec();
  open_entity e(one_entity_part(p, DIMENSION_TYPE,
                                {sub(4928, {(3 << 8) | 0x52}, {2.5, 3.5, 0.5}, p),
                                 sub(4928, {1 << 8}, {2.5, 3.5}, p)}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  dim_arrowhead_4x a;
  ASSERT_EQ(rd_dimension_arrowhead_rec_4x(1, &a), 0);
  EXPECT_EQ(a.id, 3);
  // The shape is the low four bits of 0x52; the 5 above them is not part of it. The high byte of
  // the word is the id, 3.
  EXPECT_EQ(a.shape, 2);
  EXPECT_NEAR(a.size, 2.5, near_tol(p));
  EXPECT_NEAR(a.length, 3.5, near_tol(p));
  EXPECT_NEAR(a.third, 0.5, near_tol(p));
  dim_arrowhead_4x b;
  EXPECT_EQ(rd_dimension_arrowhead_rec_4x(1, &b), -1);
  EXPECT_EQ(b.id, -1);

  dim_arrowhead_table heads;
  dim_arrow_position_table positions;
  for (int i = 0; i < DIM_ARROW_SLOTS; ++i) {
    // Ids run from 1, so the last slot holds an id equal to DIM_ARROW_SLOTS. The checks at the end
    // can then tell whether the refused entry 99 replaced it.
    a.id = i + 1;
    ASSERT_EQ(add_dim_arrowhead(&heads, a), 0);
    ASSERT_EQ(add_dim_arrow_position(&positions, {i + 1, 1.0 * i, 2.0, 0.5}), 0);
  }
  a.id = 99;
  EXPECT_EQ(add_dim_arrowhead(&heads, a), -1);
  EXPECT_EQ(add_dim_arrow_position(&positions, {99, 0, 0, 0}), -1);
  EXPECT_EQ(heads.count, DIM_ARROW_SLOTS);
  EXPECT_EQ(positions.count, DIM_ARROW_SLOTS);
  EXPECT_EQ(heads.slot[DIM_ARROW_SLOTS - 1].id, DIM_ARROW_SLOTS);
  EXPECT_EQ(positions.slot[DIM_ARROW_SLOTS - 1].id, DIM_ARROW_SLOTS);
}

// Type 4576: three words, one skipped word, then up to three reals. The point_kind result is not
// simply the stored low byte of word 2: it is 2 once a first real is present and 1 when there is
// none.
TEST_P(DimensionSubrecords, Datums) {
  const int p = prec();
  // Bits 15 and 13 are set and 14 is clear, read back below as 'y', 'd' and 'n'; the low bits are
  // the reference 2.
  const int w1 = (1 << 15) | (1 << 13) | 2;
  struct row {
    const char* what;
    sub_record s;
    int point_kind;
    // Without a first real, r[0] is derived from the low byte of word 2: 1 gives 1.0 and 2 gives
    // -2.0. Reals that are missing further on stay 0.
    double r[3];
  } rows[] = {
      {"3 words, kind 1", words_sub(4576, {(4 << 8) | 3, w1, (7 << 8) | 1}), 1, {1.0, 0, 0}},
      {"3 words, kind 2", words_sub(4576, {(4 << 8) | 3, w1, (7 << 8) | 2}), 1, {-2.0, 0, 0}},
      // word 3 is skipped; a real cut short counts as absent
      {"no room for r1", words_sub(4576, {(4 << 8) | 3, w1, (7 << 8) | 2, 0, 0x4040}), 1,
       {-2.0, 0, 0}},
      {"r1 only", sub(4576, {(4 << 8) | 3, w1, (7 << 8) | 2, 0x7777}, {0.375}, p), 2,
       {0.375, 0, 0}},
      {"r1 and half of r2", sub(4576, {(4 << 8) | 3, w1, (7 << 8) | 2, 0}, {0.375}, p, {0x4040}), 2,
       {0.375, 0, 0}},
      {"three reals", sub(4576, {(4 << 8) | 3, w1, (7 << 8) | 2, 0}, {0.375, 1.25, -8}, p), 2,
       {0.375, 1.25, -8}},
  };
  for (row& r : rows) {
    SCOPED_TRACE(r.what);
    open_entity e(one_entity_part(p, DIMENSION_TYPE, {r.s}), folder(), 2);
    ASSERT_TRUE(e.ok);
    dim_datum_4x d;
    ASSERT_EQ(rd_dimension_datum_rec_4x(1, &d), 0);
    EXPECT_EQ(d.number, 4);
    EXPECT_EQ(d.type, 3);
    EXPECT_EQ(d.associative, 'y');
    EXPECT_EQ(d.second, 'n');
    EXPECT_EQ(d.third, 'd');
    EXPECT_EQ(d.ref, 2);
    EXPECT_EQ(d.point_code, 7);
    EXPECT_EQ(d.point_kind, r.point_kind);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.r[i], r.r[i], near_tol(p) * 10) << i;
  }
  // Two words are below the minimum of three, so the datum is refused and keeps its default
  // point_kind of 0.
  open_entity e(one_entity_part(p, DIMENSION_TYPE, {words_sub(4576, {1, 2})}), folder(), 2);
  ASSERT_TRUE(e.ok);
  dim_datum_4x d;
  EXPECT_EQ(rd_dimension_datum_rec_4x(1, &d), -1);
  EXPECT_EQ(d.point_kind, 0);
}

// References count from 1, so reference 1 is index 0. No part is opened here; the tables are
// filled directly.
TEST_P(DimensionSubrecords, DatumReferencesStayInTheirTables) {
  dim_datum_references refs;
  keep_associated_entities({11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, &refs);
  // Twelve entities are offered and the surplus is dropped without an error. The table ends with
  // 20, the tenth, so reference 10 resolves and 11 does not.
  EXPECT_EQ(refs.entity_count, DIM_ASSOCIATED_ENTITIES);
  EXPECT_EQ(refs.entities[9], 20);
  refs.picture_count = 2;
  refs.pictures[0] = 5;
  refs.pictures[1] = 6;
  struct row {
    int ref, rc, entity, picture;
  } rows[] = {{1, 0, 11, 5}, {2, 0, 12, 6}, {10, 0, 20, -9}, {11, -1, -1, -9}, {0, -1, -1, -9},
              {-3, -1, -1, -9}, {300, -1, -1, -9}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.ref);
    // -9 shows which outputs were written. A failed reference sets the entity to -1 but leaves the
    // picture alone, and so does reference 10, which has an entity but no picture among the two
    // set above.
    int entity = -9, picture = -9;
    EXPECT_EQ(resolve_datum_reference(refs, r.ref, &entity, &picture), r.rc);
    EXPECT_EQ(entity, r.entity);
    EXPECT_EQ(picture, r.picture);
  }
  dim_datum_references few;
  keep_associated_entities({31, 32}, &few);
  EXPECT_EQ(few.entity_count, 2);
  EXPECT_EQ(few.entities[2], -1);
  int entity = 0;
  // Entry 3 lies past the two that were kept, so it is refused although the array has room for it.
  // The picture pointer may be null.
  EXPECT_EQ(resolve_datum_reference(few, 3, &entity, nullptr), -1);
  EXPECT_EQ(entity, -1);
}

TEST_P(DimensionSubrecords, TextStrings) {
  const int p = prec();
  // Builds number, count and characters, then overwrites the count, so that a row can state a
  // count which disagrees with the text behind it.
  auto text = [p](int number, const std::string& s, int count) {
    sub_record r = words_sub(4800, {number});
    add_text(r, s, p);
    r.words[1] = (uint16_t)count;  // the count word as given
    return r;
  };
  // Two NULs become an opening and a closing bracket, a single NUL becomes a space, and a string
  // that is just one NUL stays as it is. Such rows give the length explicitly, since a std::string
  // built from the bare literal would end at the first NUL.
  struct row {
    const char* what;
    sub_record s;
    int rc;
    std::string out;
  } rows[] = {
      {"plain", text(2, "12.5", 4), 0, "12.5"},
      {"two NULs", text(2, std::string("\0AB\0", 4), 4), 0, "[AB]"},
      {"one NUL", text(2, std::string("\0AB", 3), 3), 0, " AB"},
      {"a lone NUL", text(2, std::string("\0", 1), 1), 0, std::string("\0", 1)},
      {"count 0", text(2, "AB", 0), 0, ""},
      {"negative count", text(2, "AB", -5), 0, ""},
      // a count past the data keeps what is there
      {"count past the data", text(2, "ABCD", 9), 0, "ABCD"},
      {"255 characters", text(2, std::string(255, 'x'), 255), 0, std::string(255, 'x')},
      {"256 characters", text(2, std::string(256, 'x'), 256), -1, "untouched"},
  };
  for (row& r : rows) {
    SCOPED_TRACE(r.what);
    open_entity e(one_entity_part(p, DIMENSION_TYPE, {r.s}), folder(), 2);
    ASSERT_TRUE(e.ok);
    // Both outputs start with markers, because the row of 256 characters must fail without writing
    // either of them.
    int number = -1;
    std::string s = "untouched";
    ASSERT_EQ(rd_dimension_text_string_rec_4x(1, &number, &s), r.rc);
    EXPECT_EQ(s, r.out);
    EXPECT_EQ(number, r.rc == 0 ? 2 : -1);
  }
}

TEST_P(DimensionSubrecords, TextStringTopBits) {
  const int p = prec();
  // the characters 0xC1 0x42: single precision clears top bits, double keeps low bytes
  sub_record r = words_sub(4800, {0, 2});
  // Double precision stores one character per word and single precision two, high byte first. The
  // 0x01 above 0xC1 is there to be dropped.
  if (p == 2) {
    add_word(r, 0x01C1);
    add_word(r, 0x0042);
  } else {
    add_word(r, 0xC142);
  }
  open_entity e(one_entity_part(p, DIMENSION_TYPE, {r}), folder(), 2);
  ASSERT_TRUE(e.ok);
  int number = 0;
  std::string s;
  ASSERT_EQ(rd_dimension_text_string_rec_4x(1, &number, &s), 0);
  // In single precision 0xC1 loses its top bit and becomes 0x41, 'A'. The literal is split in two
  // because \xC1B would be read as one longer hex escape.
  EXPECT_EQ(s, p == 2 ? std::string("\xC1" "B") : std::string("AB"));
}

// Type 4736: two flag words, eight reals, two packed words, then two characters. The second
// sub-record ends after the first packed word and must be refused with nothing written.
TEST_P(DimensionSubrecords, TextParameters) {
  const int p = prec();
  const std::vector<double> reals = {10, 20, 0.5, 3.5, 0.8, 0.6, 1.4, 0.1};
  sub_record s = sub(4736, {0x1F1F, 0x0015}, reals, p, {0x89, (2 << 14) | (1 << 10) | (3 << 8) | (1 << 6)});
  if (p == 2) {
    add_word(s, 'A');
    add_word(s, 'Z');
  } else {
    add_word(s, 0xC15A);  // 'A' with its top bit set, then 'Z'
  }
  sub_record cut = sub(4736, {0, 0}, reals, p, {0x89});
  open_entity e(one_entity_part(p, DIMENSION_TYPE, {s, cut}), folder(), 2);
  ASSERT_TRUE(e.ok);
  dim_text_param_4x t;
  ASSERT_EQ(rd_dimension_text_param_rec_4x(1, &t), 0);
  // word 0 = 0x1F1F: bits 0-4 and 8-12 set; bit 11 has no flag
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t.flags0[i], 1) << i;
  // 0x0015 is binary 10101, so flags 0, 2 and 4 are set.
  const int flags1[5] = {1, 0, 1, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.flags1[i], flags1[i]) << i;
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(t.reals[i], reals[i], near_tol(p) * 20) << i;
  // 0x89 is the number 9 with bit 7 as its flag. The next word gives the four fields from bits 14,
  // 10, 8 and 6: 2, 1, 3 and 1.
  EXPECT_EQ(t.number, 9);
  EXPECT_EQ(t.number_flag, 1);
  EXPECT_EQ(t.fields[0], 2);
  EXPECT_EQ(t.fields[1], 1);
  EXPECT_EQ(t.fields[2], 3);
  EXPECT_EQ(t.fields[3], 1);
  EXPECT_EQ(t.chars[0], 'A');
  EXPECT_EQ(t.chars[1], 'Z');
  dim_text_param_4x u;
  EXPECT_EQ(rd_dimension_text_param_rec_4x(1, &u), -1);
  EXPECT_EQ(u.number, 0);
}

// Type 4768: a flag word, the position, then only those reals and the font word whose bits are
// set. Optional reals not stored read as 1, and a missing font number as -1. Something flagged but
// not there refuses the whole block.
TEST_P(DimensionSubrecords, TextBlocks) {
  const int p = prec();
  struct row {
    const char* what;
    sub_record s;
    int rc;
    double angle, height, width, second, slant;
    int number, flag;
  } rows[] = {
      {"height factor and font", sub(4768, {(1 << 2) | (1 << 10)}, {1.5, -2, 2}, p, {0x85}), 0, 1, 2,
       1, 1, 1, 5, 1},
      {"every optional real", sub(4768, {(3 << 11) | 0x21E}, {1.5, -2, 0.25, 2, 3, 4, 0.125}, p), 0,
       0.25, 2, 3, 4, 0.125, -1, 0},
      {"position only", sub(4768, {0}, {1.5, -2}, p), 0, 1, 1, 1, 1, 1, -1, 0},
      {"a flagged real missing", sub(4768, {1 << 9}, {1.5, -2}, p), -1, 0, 0, 0, 0, 0, 0, 0},
      {"font word missing", sub(4768, {1 << 10}, {1.5, -2}, p), -1, 0, 0, 0, 0, 0, 0, 0},
  };
  for (row& r : rows) {
    SCOPED_TRACE(r.what);
    open_entity e(one_entity_part(p, DIMENSION_TYPE, {r.s}), folder(), 2);
    ASSERT_TRUE(e.ok);
    dim_text_block_4x t;
    t.number = 77;
    ASSERT_EQ(rd_dimension_text_block_rec_4x(1, &t), r.rc);
    if (r.rc != 0) {
      EXPECT_EQ(t.number, 77);
      continue;
    }
    EXPECT_NEAR(t.position[0], 1.5, near_tol(p));
    EXPECT_NEAR(t.position[1], -2.0, near_tol(p));
    EXPECT_NEAR(t.angle_increment, r.angle, near_tol(p));
    EXPECT_NEAR(t.height_factor, r.height, near_tol(p));
    EXPECT_NEAR(t.width_factor, r.width, near_tol(p));
    EXPECT_NEAR(t.second_factor, r.second, near_tol(p));
    EXPECT_NEAR(t.slant, r.slant, near_tol(p));
    EXPECT_EQ(t.number, r.number);
    EXPECT_EQ(t.number_flag, r.flag);
  }
  // 0x79F sets bits 1 to 4 and 9, which announce the five reals after the position, and bit 10,
  // which announces the font word. Bits 0, 7 and 8 bring no data of their own, or the block would
  // be too short and refused.
  open_entity e(one_entity_part(p, DIMENSION_TYPE, {sub(4768, {(3 << 11) | 0x79F}, {0, 0, 1, 1, 1, 1, 1}, p, {0})}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  dim_text_block_4x t;
  ASSERT_EQ(rd_dimension_text_block_rec_4x(1, &t), 0);
  EXPECT_EQ(t.field, 3);
  // 0x79F: bits 0-4 and 7-10 set
  for (int b : {0, 1, 2, 3, 4, 7, 8, 9, 10}) EXPECT_EQ(t.bits[b], 1) << b;
  EXPECT_EQ(t.bits[5], 0);
  EXPECT_EQ(t.bits[6], 0);
}

// Type 4864: a kind in the low bits with a flag in bit 15, then at most 30 reals. A polyline needs
// at least one point and an arc five reals, while another kind is taken with what it has.
TEST_P(DimensionSubrecords, TextGraphics) {
  const int p = prec();
  std::vector<double> thirty(30, 0.5), thirty_one(31, 0.5);
  struct row {
    const char* what;
    sub_record s;
    int rc;
    // For a polyline, points is one less than the number of x, y pairs: 6 reals are 3 pairs and
    // give 2, 30 reals give 14. Other kinds give 0.
    int kind, reals, points;
  } rows[] = {
      {"polyline", sub(4864, {(1 << 15) | 3}, {0, 0, 4, 0, 4, 3}, p), 0, 3, 6, 2},
      {"arc", sub(4864, {5}, {1, 2, 3, 0, 1.5}, p), 0, 5, 5, 0},
      {"30 reals", sub(4864, {3}, thirty, p), 0, 3, 30, 14},
      {"31 reals", sub(4864, {3}, thirty_one, p), -1, 0, 0, 0},
      {"polyline of one real", sub(4864, {3}, {1}, p), -1, 0, 0, 0},
      {"arc of four reals", sub(4864, {5}, {1, 2, 3, 4}, p), -1, 0, 0, 0},
      {"another kind", sub(4864, {7}, {1}, p), 0, 7, 1, 0},
  };
  for (row& r : rows) {
    SCOPED_TRACE(r.what);
    open_entity e(one_entity_part(p, DIMENSION_TYPE, {r.s}), folder(), 2);
    ASSERT_TRUE(e.ok);
    dim_text_graphics_4x t;
    ASSERT_EQ(rd_dimension_text_graphics_rec_4x(1, &t), r.rc);
    EXPECT_EQ(t.kind, r.kind);
    EXPECT_EQ(t.real_count, r.reals);
    EXPECT_EQ(t.point_count, r.points);
  }
  open_entity e(one_entity_part(p, DIMENSION_TYPE, {sub(4864, {(1 << 15) | 3}, {0, 0, 4, 0, 4, 3}, p)}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  dim_text_graphics_4x t;
  ASSERT_EQ(rd_dimension_text_graphics_rec_4x(1, &t), 0);
  EXPECT_EQ(t.flag, 1);
  const double want[6] = {0, 0, 4, 0, 4, 3};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t.reals[i], want[i], near_tol(p)) << i;
}

// find 0 decodes the current sub-record, and only one of the decoder's type.
TEST_P(DimensionSubrecords, CurrentSubrecord) {
  const int p = prec();
  open_entity e(one_entity_part(p, DIMENSION_TYPE,
                                {sub(4928, {(2 << 8) | 1}, {1, 2, 3}, p), words_sub(2720, {5, 9})}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  int found = 0, length = 0, status = 0;
  // Makes the arrowhead the current sub-record, which a decoder called with 0 relies on.
  ASSERT_EQ(rd_find_record_4x(4928, &found, &length, &status), 0);
  dim_arrowhead_4x a;
  ASSERT_EQ(rd_dimension_arrowhead_rec_4x(0, &a), 0);
  EXPECT_EQ(a.id, 2);
  EXPECT_NEAR(a.third, 3.0, near_tol(p));
  int kind = 0, count = 0, numbers[DIM_PICTURE_NUMBERS] = {};
  // The part does hold a picture list, but the current sub-record is the arrowhead. The refusal
  // shows that 0 does not search ahead; the list has to be found first.
  EXPECT_EQ(rd_picture_rec_4x(0, &kind, &count, numbers), -1);
  ASSERT_EQ(rd_find_record_4x(2720, &found, &length, &status), 0);
  ASSERT_EQ(rd_picture_rec_4x(0, &kind, &count, numbers), 0);
  EXPECT_EQ(numbers[0], 9);
}
