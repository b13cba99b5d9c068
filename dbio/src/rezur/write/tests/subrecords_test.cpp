/*
 * Compares the bytes that the sub-record writers append to an open entity with bytes put together
 * separately by the fixture's builders, in single and in double precision. A table pairs calls of
 * the writers with the sub-records expected from them; one parameterised test runs the whole
 * table, with a fresh part for each row. Further tests pin down what the table does not show:
 * literal bytes, the two frame forms, the running largest coordinate and the padding of text. The
 * last ones check the knot span count and the 20-word surface header, which need no part.
 */
#include "dbio/src/rezur/write/subrecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/entity_records.h"
#include "gco/entity_header.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/rezur_fixture.h"

namespace {

using namespace rezur_write;
using namespace rezur_fixture;
using write_fixture::framed;
using write_fixture::scratch_part;

// Builds the common layout of an expected sub-record: 16-bit words, then reals in the given
// precision, then closing words. A layout with a second run of reals has to add it by hand, as the
// 480 case does.
sub_record with_reals(int type, const std::vector<int>& words, const std::vector<double>& reals, int prec,
                      const std::vector<int>& after = {}) {
  sub_record s = words_sub(type, words);
  for (double r : reals) add_real(s, r, prec);
  for (int w : after) add_word(s, w);
  return s;
}

// One row of the table. write gets no argument, so a writer whose input depends on the precision
// looks at the global c4x_precision; expect is handed the precision instead.
struct writer_case {
  const char* name;
  std::function<int()> write;
  std::function<std::vector<sub_record>(int)> expect;
};

const double kPts[6] = {1.5, -2.25, 3, 40, 0.125, -17};
// Two control points of x, y, z and weight.
const double kCps[8] = {1, 2, 3, 1, -4, 5.5, 6, 0.5};
const double kEight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
// 65535 and 40000 do not fit a signed 16-bit word, so they show that words go out unsigned.
const int kWords[5] = {1, 65535, 3, 40000, 7};

// A name lists the sub-record types its row covers. Where a row calls several writers, their
// results are joined with |, which runs them all and keeps a non-zero result from any of them; ||
// would stop at the first failure.
std::vector<writer_case> cases() {
  return {
      {"96 kind 5", [] { const int w[3] = {1, 1, 0}; return dw_srec96(5, 3, w); },
       [](int) { return std::vector<sub_record>{words_sub(96, {5, 1, 1, 0})}; }},
      {"96 intervals", [] { const double s[4] = {0.25, 1.5, 2, 3.75}; return dw_srec96_intervals(1, 2, s); },
       [](int p) { return std::vector<sub_record>{with_reals(96, {2, 1}, {0.25, 1.5, 2, 3.75}, p)}; }},
      {"1056", [] { return dw_srec1056(2, kPts); },
       [](int p) { return std::vector<sub_record>{reals_sub(1056, {kPts, kPts + 6}, p)}; }},
      {"1120", [] { return dw_srec1120(2, kCps); },
       [](int p) { return std::vector<sub_record>{reals_sub(1120, {kCps, kCps + 8}, p)}; }},
      {"1184", [] { const double z[4] = {}; return dw_srec1184(4, z); },
       [](int p) { return std::vector<sub_record>{reals_sub(1184, {0, 0, 0, 0}, p)}; }},
      {"1376", [] { const int w[4] = {}; const double r[2] = {}; return dw_srec1376(4, w, 2, r); },
       [](int p) { return std::vector<sub_record>{with_reals(1376, {0, 0, 0, 0}, {0, 0}, p)}; }},
      {"1472", [] { return dw_srec1472(kEight, kEight + 3, kEight + 5); },
       [](int p) { return std::vector<sub_record>{reals_sub(1472, {1, 2, 3, 4, 5, 6, 6, 7, 8}, p)}; }},
      {"1664 2368", [] { return dw_srec1664(3, 7) | dw_srec2368(2, 3, 4, 5); },
       [](int) { return std::vector<sub_record>{words_sub(1664, {3, 7}), words_sub(2368, {2, 3, 4, 5})}; }},
      {"2400 2432 2496 2528 2560",
       [] { return dw_srec2400(2.5) | dw_srec2432(0.5, 3) | dw_srec2496(3) | dw_srec2528(4, 2) | dw_srec2560(0.7); },
       [](int p) {
         return std::vector<sub_record>{reals_sub(2400, {2.5}, p), reals_sub(2432, {0.5, 3}, p), words_sub(2496, {3}),
                                        reals_sub(2528, {4, 2}, p), reals_sub(2560, {0.7}, p)};
       }},
      {"2784 2816", [] {
         // One array feeds both writers: 2784 takes the first 15 words, 2816 all 20.
         int w[20];
         for (int i = 0; i < 20; ++i) w[i] = i * 3;
         return dw_srec2784(w) | dw_srec2816(w);
       },
       [](int) {
         std::vector<int> w;
         for (int i = 0; i < 20; ++i) w.push_back(i * 3);
         return std::vector<sub_record>{words_sub(2784, {w.begin(), w.begin() + 15}), words_sub(2816, w)};
       }},
      {"3040 3104 4320 4416", [] { return dw_srec3040(0, 2) | dw_srec3104(5, kEight) | dw_srec4320(0, 0, 1, -3) | dw_srec4416(); },
       [](int p) {
         // 3104 takes its count from the first argument, here the first five of kEight, and does
         // not store it. 4416 takes no input and holds the fixed word 1.
         return std::vector<sub_record>{reals_sub(3040, {0, 2}, p), reals_sub(3104, {1, 2, 3, 4, 5}, p),
                                        reals_sub(4320, {0, 0, 1, -3}, p), words_sub(4416, {1})};
       }},
      {"160 192 1504 2880", [] { return dw_srec160(1, 2, 3, 4) | dw_srec192(0, 0.5, 1, 2) | dw_srec1504(-1, 1) | dw_srec2880(1, 2, 3, 9); },
       [](int p) {
         // 2880 is given four reals and fills up with zeros to ten.
         return std::vector<sub_record>{reals_sub(160, {1, 2, 3, 4}, p), reals_sub(192, {0, 0.5, 1, 2}, p),
                                        reals_sub(1504, {-1, 1}, p),
                                        reals_sub(2880, {1, 2, 3, 9, 0, 0, 0, 0, 0, 0}, p)};
       }},
      {"1248", [] { const int t[6] = {6, 12, 8, 1, 4, 4}; return dw_srec1248(1, 11, 1, 0.0001, 3, 0, 2, t); },
       [](int p) { return std::vector<sub_record>{with_reals(1248, {1, 11, 1}, {0.0001}, p, {3, 0, 2, 6, 12, 8, 1, 4, 4})}; }},
      {"1280 1312 1344 3136", [] { return dw_srec1280(5, kWords) | dw_srec1312(3, kWords) | dw_srec1344(5, kWords) | dw_srec3136(2, kWords); },
       [](int) {
         const std::vector<int> w(kWords, kWords + 5);
         return std::vector<sub_record>{words_sub(1280, w), words_sub(1312, {1, 65535, 3}), words_sub(1344, w),
                                        words_sub(3136, {1, 65535})};
       }},
      {"1408 2848", [] { return dw_srec1408(6, kPts) | dw_srec2848(5, 1, 3); },
       [](int p) {
         // 2848 gets a count and two ends and makes the values itself: 5 values from 1 to 3 are (3
         // - 1) / 4 = 0.5 apart.
         return std::vector<sub_record>{reals_sub(1408, {kPts, kPts + 6}, p), reals_sub(2848, {1, 1.5, 2, 2.5, 3}, p)};
       }},
      {"4640 4672 4704", [] { return dw_srec4640() | dw_srec4672(3) | dw_srec4704(5, 12); },
       [](int) { return std::vector<sub_record>{words_sub(4640, {0}), words_sub(4672, {3}), words_sub(4704, {5, 12})}; }},
      {"2304", [] { const int ptr[3] = {4, 65535, 9}; return dw_srec2304(40981, 0, 3, ptr); },
       [](int p) { return std::vector<sub_record>{entity_list_sub(40981, 0, {4, 65535, 9}, p)}; }},
      {"1728", [] {
         // The pointer that is not null decides whether words or reals follow. The third argument
         // is their count and is not stored: 48545, 2, 3 with cg gives the words 48545 and 2, then
         // three reals.
         const int one = 1;
         const double cg[3] = {1, 2, 3};
         return dw_srec1728(40962, 1, 1, &one, nullptr) | dw_srec1728(48545, 2, 3, nullptr, cg);
       },
       [](int p) { return std::vector<sub_record>{words_sub(1728, {40962, 1, 1}), with_reals(1728, {48545, 2}, {1, 2, 3}, p)}; }},
      {"32 even", [] {
         // "ABCD": packed two per word (single) or one per word (double).
         const int single[2] = {0x4142, 0x4344}, dbl[4] = {0x41, 0x42, 0x43, 0x44};
         return dw_srec32(4, c4x_precision == 2 ? dbl : single);
       },
       [](int p) { return std::vector<sub_record>{text_sub("ABCD", p)}; }},
      {"480", [] { return dw_srec480(1, 0, 5, 2, 3, 100, 10, 0.25, 1763, 80, 1, 0.01) | dw_srec480(0, 1, 0, 0, 0, 1, 2, 0, 3, 4, 0, 9); },
       [](int p) {
         // The small arguments share the first word: 2048 + 160 + 16 + 3 = 2227. In the second
         // call only the second argument is set, which gives 0x400.
         sub_record s = with_reals(480, {(1 << 11) | (5 << 5) | (2 << 3) | 3, 100, 10}, {0.25}, p, {1763, 80});
         // This closing real is there because the argument before it is 1. In the second call that
         // argument is 0, and the 9 after it is not written.
         add_real(s, 0.01, p);
         return std::vector<sub_record>{s, with_reals(480, {0x400, 1, 2}, {0}, p, {3, 4})};
       }},
      {"992 1024 2464", [] { return dw_srec992(3.5) | dw_srec1024(1, 2, 3, 4) | dw_srec2464(0.5); },
       [](int p) { return std::vector<sub_record>{reals_sub(992, {3.5}, p), reals_sub(1024, {1, 2, 3, 4}, p), reals_sub(2464, {0.5}, p)}; }},
      {"2656 2688 2720 2752", [] { return dw_srec2656(2, kWords) | dw_srec2688(1, kWords) | dw_srec2720(1, 3, kWords) | dw_srec2752(1, kWords + 2); },
       [](int) {
         // Only 2720 stores a word ahead of the list, its first argument 1; the counts themselves
         // are not written.
         return std::vector<sub_record>{words_sub(2656, {1, 65535}), words_sub(2688, {1}), words_sub(2720, {1, 1, 65535, 3}),
                                        words_sub(2752, {3})};
       }},
      {"4448", [] {
         // The first word decides the length. With 0x0105 the real and the three words of b
         // follow; with 0x0205 the sub-record ends after its own three words.
         const int a[3] = {0x0105, 2, 3}, b[3] = {4, 5, 6}, c[3] = {0x0205, 7, 8};
         return dw_srec4448(a, 2.5, 0, b) | dw_srec4448(a, 2.5, 1, b) | dw_srec4448(c, 2.5, 0, b);
       },
       [](int p) {
         // The third argument 1 makes the real a single even in a double precision part, hence the
         // fixed 1 in the second expected record.
         return std::vector<sub_record>{with_reals(4448, {0x0105, 2, 3}, {2.5}, p, {4, 5, 6}),
                                        with_reals(4448, {0x0105, 2, 3}, {2.5}, 1, {4, 5, 6}),
                                        words_sub(4448, {0x0205, 7, 8})};
       }},
      {"4512 4544", [] { return dw_srec4512(2, kEight, 1, kEight + 5) | dw_srec4544(1, 2, 3, 2, 0.5, 0.25) | dw_srec4544(1, 2, 3, 0, 9, 9); },
       [](int p) {
         // 4512 packs its two counts into one word, 2 + 1 * 32 = 34, and the two lists follow as
         // one run: 1, 2, then 6. For 4544 a fourth argument of 2 gives the word 32 and two reals,
         // while 0 gives the word 0 and leaves out both 9s.
         return std::vector<sub_record>{with_reals(4512, {2 + 32}, {1, 2, 6}, p), with_reals(4544, {1, 2, 3, 32}, {0.5, 0.25}, p),
                                        words_sub(4544, {1, 2, 3, 0})};
       }},
      {"4576", [] { return dw_srec4576(3, 4, 1, 0, 1, 9, 7, 8, 2, kEight); },
       [](int p) { return std::vector<sub_record>{with_reals(4576, {0x0304, 0xA009, 0x0708}, {1, 2}, p)}; }},
      {"4736", [] { return dw_srec4736(1, 2, kEight, 5, 1, 0x1234, 6, 7); },
       [](int p) {
         // The word 133 is 5 with 128 added for the flag 1. The last two arguments take a word
         // each in double precision, but share one in single: 6 and 7 become 0x0607.
         std::vector<int> tail = {5 + 128, 0x1234};
         if (p == 2) tail.insert(tail.end(), {6, 7});
         else tail.push_back(0x0607);
         return std::vector<sub_record>{with_reals(4736, {1, 2}, {kEight, kEight + 8}, p, tail)};
       }},
      {"4768", [] {
         // The mask picks the optional parts. Bits 2, 9 and 10 together bring in opt[1] = 20,
         // opt[4] = 90 and the closing word 3 + 128 = 131; with mask 0 only the two fixed reals
         // remain.
         const double opt[5] = {10, 20, 30, 40, 90};
         return dw_srec4768((1 << 2) | (1 << 9) | (1 << 10), 1, 2, opt, 3, 1) | dw_srec4768(0, 1, 2, opt, 3, 1);
       },
       [](int p) {
         return std::vector<sub_record>{with_reals(4768, {(1 << 2) | (1 << 9) | (1 << 10)}, {1, 2, 20, 90}, p, {131}),
                                        with_reals(4768, {0}, {1, 2}, p)};
       }},
      {"4800 4832 4864", [] {
         // As in the 32 case, the caller must pack the characters to suit the precision: "AB" is
         // one word in single, two in double.
         const int single[1] = {0x4142}, dbl[2] = {0x41, 0x42};
         return dw_srec4800(9, 2, c4x_precision == 2 ? dbl : single) | dw_srec4832() | dw_srec4864(3, 1, 2, kEight);
       },
       [](int p) {
         sub_record t = words_sub(4800, {9});
         add_text(t, "AB", p);
         return std::vector<sub_record>{t, words_sub(4832, {0}), with_reals(4864, {3 + 32768}, {1, 2}, p)};
       }},
      {"4896 4928", [] {
         const double opt[3] = {7, 8, 9};
         // The first call's leading word is 3 + 2 * 4096 + 32768 = 40963. Its mask 0x28 selects
         // opt[0] and opt[2], so 8 is missing, and four reals of kEight follow. The mask 0xFF
         // selects all three of opt, and with the zero arguments nothing of kEight is written.
         return dw_srec4896(2, 3, 1, (1 << 3) | (1 << 5), 11, opt, kEight) | dw_srec4896(1, 0, 0, 0xFF, 4, opt, kEight) |
                dw_srec4928(257, 4, kEight);
       },
       [](int p) {
         return std::vector<sub_record>{with_reals(4896, {3 + 2 * 4096 + 32768, 0x28, 11}, {7, 9, 1, 2, 3, 4}, p),
                                        with_reals(4896, {4096, 0xFF, 4}, {7, 8, 9}, p),
                                        with_reals(4928, {256 + 4}, {1, 2, 3}, p)};
       }},
  };
}

class SubRecords : public ::testing::TestWithParam<int> {};

TEST_P(SubRecords, EachWriterMakesTheBuildersBytes) {
  for (const writer_case& c : cases()) {
    // A new part for each row starts with an empty record buffer, so a mismatch belongs to the row
    // named in the message.
    scratch_part p(GetParam());
    ASSERT_TRUE(p.ok);
    // The writers append to the open entity's record, so it has to be opened before the first of
    // them runs.
    dw_open_entity_4x();
    ASSERT_EQ(c.write(), 0) << c.name;
    EXPECT_EQ(write_fixture::hex(p.record_buffer()), write_fixture::hex(framed(c.expect(GetParam()))))
        << c.name << " precision " << GetParam();
  }
}

TEST_P(SubRecords, PointFramesAndTheLargestCoordinate) {
  scratch_part p(GetParam());
  ASSERT_TRUE(p.ok);
  dw_open_entity_4x();
  const double one[3] = {1, -20, 3};
  ASSERT_EQ(dw_srec1056(1, one), 0);
  // The magnitude counts, not the sign: -20 gives 20.
  EXPECT_EQ(c4x_max_coord, 20);
  const std::vector<unsigned char> b = p.record_buffer();
  if (GetParam() == 1) {
    // The types used here are multiples of 32, so a small word count can be added to the type and
    // read back from the low five bits: 1062 is 1056 with 6 words.
    EXPECT_EQ(b[0] * 256 + b[1], 1062);  // 12 bytes: 1056 + 6
  } else {
    // Empties the buffer so that the next frame starts at byte 0 again.
    c4x_buffer_clear(&p.part.record_buffer);
    // Ten points are 240 bytes of doubles (120 words); 480 bytes, the length word 240,
    // take twenty.
    std::vector<double> pts(60, 0.5);
    // 120 words do not fit in those low bits. The long frame adds 32768 to the type and puts the
    // count in a second word, which makes the frame 4 bytes. The points are all 0.5, so the
    // largest coordinate stays 20 for the checks below.
    ASSERT_EQ(dw_srec1056(10, pts.data()), 0);
    std::vector<unsigned char> d = p.record_buffer();
    EXPECT_EQ(d[0] * 256 + d[1], 1056 + 32768);
    EXPECT_EQ(d[2] * 256 + d[3], 120);
    c4x_buffer_clear(&p.part.record_buffer);
    ASSERT_EQ(dw_srec1056(20, pts.data()), 0);
    d = p.record_buffer();
    EXPECT_EQ(d.size(), 4u + 480);
    EXPECT_EQ(d[0] * 256 + d[1], 1056 + 32768);
    EXPECT_EQ(d[2] * 256 + d[3], 240);
  }
  // A control point's weight does not count.
  const double cp[4] = {1, 2, 3, 500};
  ASSERT_EQ(dw_srec1120(1, cp), 0);
  EXPECT_EQ(c4x_max_coord, 20);
  ASSERT_EQ(dw_srec1024(0, -64, 0, 0), 0);
  // The largest coordinate is fed by 1024 too, again by magnitude.
  EXPECT_EQ(c4x_max_coord, 64);
}

TEST(SubRecordReals, RadiusTwoAndAHalf) {
  // Spelled out byte by byte, not made by the builders, so that a mistake shared by writer and
  // builder would show.
  const std::vector<unsigned char> golden[2] = {
      {0x09, 0x62, 0x41, 0x20, 0x00, 0x00},                          // 2400 + 2, the single 10.0
      {0x09, 0x64, 0x40, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};  // 2400 + 4, the double 2.5
  for (int precision : {1, 2}) {
    scratch_part p(precision);
    ASSERT_TRUE(p.ok);
    dw_open_entity_4x();
    ASSERT_EQ(dw_srec2400(2.5), 0);
    EXPECT_EQ(p.record_buffer(), golden[precision - 1]);
  }
}

TEST(SubRecordTexts, OddCountTakesWholeWordPairsInDoublePrecision) {
  for (int precision : {1, 2}) {
    scratch_part p(precision);
    ASSERT_TRUE(p.ok);
    dw_open_entity_4x();
    // The arrays carry the padding: a zero low byte after 'O' in single, a whole zero word in
    // double.
    const int single[3] = {0x4845, 0x4C4C, 0x4F00}, dbl[6] = {'H', 'E', 'L', 'L', 'O', 0};
    ASSERT_EQ(dw_srec32(5, precision == 2 ? dbl : single), 0);
    const std::vector<unsigned char> b = p.record_buffer();
    const int words = precision == 2 ? 6 : 3;
    ASSERT_EQ(b.size(), 2u + 2 + 2 * words);
    // The frame counts the character count word as well as the text: 32 + 1 + 3 = 36 in single, 32
    // + 1 + 6 = 39 in double.
    EXPECT_EQ(b[0] * 256 + b[1], 32 + 1 + words);
    // The stored count is that of the text, 5, not the padded 6.
    EXPECT_EQ(b[3], 5);
  }
}

TEST(KnotSpans, RepeatsCountOnceAndShortCurvesGiveNone) {
  // Degree 2, six points: knots 2 to 5 are visited against the running reference.
  const double distinct[7] = {0, 0, 1, 1.5, 2, 3, 3};
  // The second 1 equals the reference and is passed over, so 1, 2 and 3 count: three spans against
  // four for distinct knots.
  const double repeat[7] = {0, 0, 1, 1, 2, 3, 3};
  // The tolerance scales with the knot range: 1e-7 * 3 is 3e-7, and a step of 1e-8 falls below it.
  const double close[7] = {0, 0, 1, 1 + 1e-8, 2, 3, 3};  // within 1e-7 of the range
  EXPECT_EQ(count_knot_spans(7, 2, distinct), 4);
  EXPECT_EQ(count_knot_spans(7, 2, repeat), 3);
  EXPECT_EQ(count_knot_spans(7, 2, close), 3);
  // The number of points is knots - degree + 1, so the first argument alone shortens the curve: 4
  // knots at degree 2 give 3 points, 3 give 2, and 2 give 1.
  const double plain[5] = {0, 1, 2, 3, 4};
  EXPECT_EQ(count_knot_spans(4, 2, plain), 1);  // three points: k[2] only
  EXPECT_EQ(count_knot_spans(3, 2, plain), 0);  // d = n
  EXPECT_EQ(count_knot_spans(2, 2, plain), 0);  // d > n
  // A count of zero must return before the knots are touched, as the array is null.
  EXPECT_EQ(count_knot_spans(0, 0, nullptr), 0);
}

TEST(NurbsSurfaceHeader, FlagsAsStoredAndSpansPerDirection) {
  // u: degree 2, five columns, knots 0 0 1 1 2 3 3 (a repeated interior knot); v: degree 1,
  // two rows, knots 0 1 (one span).
  double uk[6] = {0, 0, 1, 1, 3, 3}, vk[2] = {0, 1};
  // Five columns at degree 2 need 5 + 2 - 1 = 6 knots. Spans are counted over uk[2] to uk[4],
  // which are 1, 1 and 3: two spans, the fifth word of the header.
  gco::psurface s;
  s.kind = 'n';
  s.degree_u = 2;
  s.degree_v = 1;
  s.ncols = 5;
  s.nrows = 2;
  s.uknots = uk;
  s.vknots = vk;
  s.uniform_u = 0, s.uniform_v = 1, s.rational = 1, s.uclosed = 0, s.vclosed = 1, s.iges_type = 128,
  s.planar = 0;
  // Left unset on purpose of the check: the closing zeros must be written by the routine itself.
  int w[20];
  nurbs_surface_header_4x(&s, w);
  EXPECT_EQ(std::vector<int>(w, w + 20),
            (std::vector<int>{2, 1, 5, 2, 2, 1, 0, 1, 1, 0, 1, 128, 0, 1, 0, 0, 0, 0, 0, 0}));
  // The knot arrays are locals of this test, so s lets go of them before it is destroyed.
  s.uknots = s.vknots = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Precisions, SubRecords, ::testing::Values(1, 2),
                         testsupport::precision_name);

}  // namespace
