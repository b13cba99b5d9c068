// Code points of PMI texts: UTF-8 decoding, UTF-8 sub-texts of dimension2 records, and the
// GCO codes of code points (the inverse of the GCO character table).
#include <gtest/gtest.h>

#include <vector>

#include "gco/char_codes.h"
#include "gco/records/dimension2.h"
#include "jt/pmi/utf8_code_points.h"
#include "testsupport/run_log_capture.h"

namespace {

TEST(UnicodeToGcoChar, EverySpecialAboveAsciiComesBack) {
  int specials = 0;
  for (int code = 128; code < 256; ++code) {
    int u = 0;
    gco_char_to_unicode(code, &u);
    // 9633 is what a code without a special decodes to. A code that decodes to plain ASCII cannot
    // come back either, as unicodeToGcoChar maps ASCII to itself.
    if (u == 9633 || u <= 126) continue;  // no special, or an ASCII look-alike
    ++specials;
    int back = 0;
    EXPECT_EQ(unicodeToGcoChar(u, &back), 0);
    EXPECT_EQ(back, code) << "U+" << std::hex << u;
  }
  // Guards the loop above: if the table decoded everything to 9633, no code would be compared and
  // the test would pass without checking anything.
  EXPECT_EQ(specials, 45);
}

TEST(UnicodeToGcoChar, AsciiStaysAndTheRestIsTheUnknownSymbol) {
  const struct {
    int code_point, code;
  } cases[] = {{32, 32},     {'A', 'A'},   {126, 126},   {0x2300, 131}, {0x23E4, 151}, {0x2330, 164},
               {0x24C2, 167}, {0x24C8, 168}, {0x24C1, 169}, {0x24C5, 170}, {0x24C9, 174}, {0x24BB, 175},
               {0x24CA, 188}, {31, 150},     {127, 150},   {0x2265, 150}, {9633, 150},   {-4, 150}};
  // 31 and 127 are the neighbours of the range 32 to 126 that stays as it is. They give 150, as do
  // 9633 and a negative value.
  for (const auto& c : cases) {
    int code = 0;
    unicodeToGcoChar(c.code_point, &code);
    EXPECT_EQ(code, c.code) << c.code_point;
  }
}

TEST(DecodeUtf8, CodePointsOfOneToThreeByteCharacters) {
  std::vector<int> cps;
  int n = -1;
  // c3 b8 is 3 * 64 + 0x38 = 0xF8, and e2 8c 80 is 0x2000 + 0x0c * 64 = 0x2300.
  ASSERT_EQ(decodeUtf8("a\xc3\xb8\xe2\x8c\x80", &n, cps), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(cps, (std::vector<int>{'a', 0xF8, 0x2300}));
  // A sequence the end cuts short keeps what came before and fails.
  EXPECT_EQ(decodeUtf8("b\xe2\x8c", &n, cps), -1);
  // The three code points of the first call are gone: each call starts the vector afresh.
  EXPECT_EQ(cps, (std::vector<int>{'b'}));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(decodeUtf8(nullptr, &n, cps), -1);
  // An empty text is a success with no code points, unlike a null one.
  EXPECT_EQ(decodeUtf8("", &n, cps), 0);
  EXPECT_EQ(n, 0);
}

// Owns one record and frees it with its sub-texts. The first add() creates the text block, so
// sub-texts lie in text 0, numbered in the order they were added.
struct dim2_holder {
  gco::dimension2* d = create_dimension2(0);
  ~dim2_holder() { free_dimension2(&d); }
  gco::stxt* add(const char* utf8, const std::vector<int32_t>& codes) {
    if (d->ntext == 0) append_dim2_text(d, create_dim2_char_block(0));
    gco::stxt* s = create_dim2_text(0);
    if (utf8)
      set_stxt_utf8(s, utf8);
    else
      set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
    append_dim2_stxt(d->text[0], s);
    return s;
  }
};

TEST(SubTextCodePoints, Utf8SubTextsWithTheComparisonSigns) {
  dim2_holder h;
  // The literal is split before the 5 because a hex escape takes every hex digit that follows.
  // Each comparison sign becomes two code points, so three characters give five.
  h.add("\xe2\x89\xa5" "5\xe2\x89\xa4", {});  // >= 5 <=
  h.add(nullptr, {'1', '2'});                 // GCO codes, no UTF-8
  h.add(nullptr, {});                         // no characters
  std::vector<int> cps;
  int n = -1;
  ASSERT_EQ(getSubTextCodePoints(h.d, 0, 0, &n, cps), 0);
  EXPECT_EQ(cps, (std::vector<int>{'>', '=', '5', '<', '='}));
  EXPECT_EQ(n, 5);
  // GCO codes without UTF-8 are a success with nothing to return, and the code points of the call
  // before are cleared; a sub-text with no characters fails.
  EXPECT_EQ(getSubTextCodePoints(h.d, 0, 1, &n, cps), 0);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(cps.empty());
  EXPECT_EQ(getSubTextCodePoints(h.d, 0, 2, &n, cps), -1);
  // Indices that name nothing.
  EXPECT_EQ(getSubTextCodePoints(h.d, 0, 3, &n, cps), -1);
  EXPECT_EQ(getSubTextCodePoints(h.d, 1, 0, &n, cps), -1);
  EXPECT_EQ(getSubTextCodePoints(nullptr, 0, 0, &n, cps), -1);
}

TEST(SubTextCodePoints, EachLogLineEndsItsLine) {
  dim2_holder h;
  h.add(nullptr, {});
  h.add("x", {});
  testsupport::run_log_capture log;
  progress_log.info = 1;
  std::vector<int> cps;
  int n = -1;
  getSubTextCodePoints(h.d, 0, 0, &n, cps);
  getSubTextCodePoints(h.d, 0, 1, &n, cps);
  // Comparing the whole log catches a missing line end after either call, which a search for
  // single messages would not.
  EXPECT_EQ(log.str(),
            "INFO :    Processing stxt[0] of 2\n     : - no text, skipping\nINFO :    Processing stxt[1] of 2\n");
}

}  // namespace
