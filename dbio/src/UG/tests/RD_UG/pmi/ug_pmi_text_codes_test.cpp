// NX text codes into a flat GCO text and into the sub-texts of a GD&T text block.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pmi_text_codes.h"
#include "framework/run_log.h"
#include "gco/char_codes.h"
#include "gco/records/dimension2.h"
#include "support/ug_fixture.h"

namespace {

// Runs two converters of NX text codes and compares their results and log lines. The first joins
// an array of strings into one newly allocated string, which convert() copies and releases. The
// second works on a block that already holds one sub-text: characters go to the current sub-text,
// and a change of attribute, frame, score or line after some text opens another. gdt_block builds
// and frees that starting block, so a test needs only parse() and the accessors.
struct ug_pmi_text_codes : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
  }
  // Takes the strings by value because the converter wants writable char pointers; the copies
  // outlive the call. The arguments 1 and 2 appear in the log as "1 of 2 texts", and index 1,
  // counted from zero, picks the key "K2".
  std::string convert(std::vector<std::string> texts) {
    std::vector<char*> ptrs;
    for (std::string& s : texts) ptrs.push_back(s.data());
    char k0[] = "K1", k1[] = "K2";
    char* keys[] = {k0, k1};
    char* out = nullptr;
    EXPECT_EQ(convert_nx_text_codes(ptrs.data(), static_cast<int>(ptrs.size()), keys, 1, 2, &out), 0);
    // A null result becomes "<null>", so it cannot pass for an empty conversion; building a
    // std::string from null would be undefined.
    std::string r = out ? out : "<null>";
    delete[] out;
    return r;
  }
};

// A byte above 127 may arrive signed or unsigned, and both forms must find the same row: -126 +
// 256 = 130, and -56 + 256 = 200.
TEST(gco_unicode_hex, TableRowsSignedAndUnsignedAndUnmapped) {
  struct row {
    int code;
    int mapped;
    const char* hex;
  } rows[] = {{130, 1, "00B0"}, {-126, 1, "00B0"}, {140, 1, "03A9"}, {164, 1, "2330"}, {-80, 1, "24BA"},
              {200, 1, "2223"}, {-56, 1, "2223"}, {146, 0, ""}, {165, 0, ""}, {173, 0, ""},
              {134, 0, ""}, {129, 0, ""}, {201, 0, ""}, {65, 0, ""}};
  for (const row& r : rows) {
    // Four digits and the terminator fill the buffer. The "zzzz" shows that an unmapped code must
    // still write an empty string, not leave the buffer as it was.
    char hex[5] = "zzzz";
    EXPECT_EQ(gco_char_to_unicode_hex(r.code, hex), r.mapped) << r.code;
    EXPECT_STREQ(hex, r.hex) << r.code;
  }
}

TEST_F(ug_pmi_text_codes, ConvertCodeTable) {
  const std::string long_name(64, 'n');
  struct row {
    std::string in, out, log;
  } rows[] = {
      {"\xB0", "\\X2\\24BA\\X0\\", ""},
      {"\xD8", "\xD8", "INFO : Adding gco_char '\xD8' (-40) as ordinary char? \n"},
      {"<O>", "\\X2\\2300\\X0\\", ""},
      {"<$s><$t>", "\\X2\\00B000B1\\X0\\", ""},
      {"<&15><&E>x<#b>", "\\X2\\233024BA\\X0\\x\\X2\\2334\\X0\\", ""},
      {"<&1>A", "\\X2\\23E4\\X0\\A", ""},
      {"<&14>", "\xA5", "INFO : Adding gco_char '\xA5' (165) as ordinary char? \n"},
      {"<B2.4>", "  ", "Warning - Non integer in <B> Text\n"},
      {"<B0>", " ", ""},
      {"<T10!20>", "\\u10\\n20\\u", ""},
      {"<Q1!2>", "\\v1\\n2\\v", "Warning - Fraction via <R> or <Q> or <V> \n"},
      {"<L>x<L>", "\\u\\nx\\u", ""},
      {"<H>x<H>", "\\ux\\n\\u", ""},
      {"<&70>A<+>B<+>C<&90>", "AB\\wC", ""},
      {"<&60>A<+>B<+>C<&90>", "A\\wB\\wC", ""},
      {"A<+>B", "A|B", ""},
      {"abc<", "abc<", "Error - Mismatched <> in text string\n"},
      {"<K>", "<K>", "Warning - Unknown control character <K> found in Text\n"},
      {"<#q>", "#", "Warning - Unknown control character <#q> found in Text\n"},
      {"<$x>", "$", "Warning - Unknown control character <$x> found in Text\n"},
      {"<&99>", "&", "Warning - Unknown control character <&99> found in Text\n"},
      {"<&X>", "&", "Warning - Unknown control character <&X> found in Text\n"},
      {"<%SYM>", "%SYM", "Warning - UD symbol %SYM unsupported \n"},
      {"$s$$$<$>$z$", "\\X2\\00B0\\X0\\$<>$z$", ""},
      {"<A><U><C2><D1><F3><G1><I5><N><Z2>ok", "ok", ""},
      // Over-long numbers and names are unknown codes, output as they stand.
      {"<&123456>", "<&123456>", "Warning - Unknown control character <&> found in Text\n"},
      {"<%" + long_name + ">", "<%" + long_name + ">", "Warning - Unknown control character <%> found in Text\n"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(convert({r.in}), r.out) << r.in;
    // An empty log column means that the log is not checked for that row, not that nothing was
    // written.
    if (!r.log.empty()) {
      EXPECT_TRUE(logged(r.log)) << r.in << "\n" << log();
    }
  }
}

TEST_F(ug_pmi_text_codes, ConvertKeepsStateAcrossStringsAndLogs) {
  // The <H> opened in the first string is closed by the second, and the "<" left open in the third
  // meets its ">" in the fourth, giving "<yz>" as plain text.
  EXPECT_EQ(convert({"<H>a", "<H>", "x<y", "z>"}), "\\ua\\n\\ux<yz>");
  EXPECT_TRUE(logged("Error - Mismatched <> in text string\n"));
  EXPECT_TRUE(logged("INFO : >>> Processing 1 of 2 texts\n"));
  EXPECT_TRUE(logged("INFO :     Current key = 'K2'\n"));
  EXPECT_TRUE(logged("INFO : Literal = '\\ua\\n\\ux<yz>'\n"));
  // The result grows past 12 bytes per input byte; a huge blank count is bounded.
  EXPECT_EQ(convert({"<&5><&5><&5>"}), "\\X2\\231223122312\\X0\\");
  // The count is read as a number, 1e9, but the output stops at 1000 blanks.
  EXPECT_EQ(convert({"<B1e9>"}), std::string(1000, ' '));
}

struct gdt_block {
  // The initializer runs before the constructor body, so the block exists when the sub-text is
  // appended. Only t is freed afterwards; the sub-text goes with it.
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  gdt_block() {
    gco::stxt* s = create_dim2_text(0);
    s->nline = 1;
    s->params.height = 5.0;
    s->params.width = 4.0;
    s->params.line_spacing = 1.2;
    s->params.colour = 77;
    s->params.font_id = 9;
    append_dim2_stxt(t, s);
    t->nlines = 1;
  }
  ~gdt_block() { free_dim2_texts(&t); }
  // The fixed arguments are what the expected values come from: font 3, density 2 and slant 10
  // degrees apply to codes without a number, while 2.0, 1.6 and 0.3 scale height, width and
  // character gap.
  int parse(const std::string& s) {
    return parse_gdt_text_codes(t, s.data(), static_cast<int>(s.size()), 3, 2, 10.0, 2.0, 1.6, 0.3, 1.5);
  }
  std::string str(int i) const {
    std::string r;
    const gco::dim2_string* g = t->stxt[i]->string;
    // A sub-text without a string reads as "". Codes are narrowed to char here, so tests that care
    // about their sign read gco_chars directly.
    for (int k = 0; g && k < g->nchars; ++k) r.push_back(static_cast<char>(g->gco_chars[k]));
    return r;
  }
  const gco::stxt_params& p(int i) const { return t->stxt[i]->params; }
};

TEST_F(ug_pmi_text_codes, GdtAttributeCodesStartSubTexts) {
  {
    gdt_block g;
    ASSERT_EQ(g.parse("AB<C2>CD"), 0);
    ASSERT_EQ(g.t->nstxt, 2);
    EXPECT_EQ(g.str(0), "AB");
    EXPECT_EQ(g.p(0).height, 5.0);
    EXPECT_EQ(g.str(1), "CD");
    // The factor 2 multiplies the parse() arguments, not the sub-text's own size: 2 * 2.0 = 4.0
    // high and 2 * 1.6 = 3.2 wide.
    EXPECT_DOUBLE_EQ(g.p(1).height, 4.0);
    EXPECT_DOUBLE_EQ(g.p(1).width, 3.2);
  }
  {
    gdt_block g;
    // With no text before the code, the existing sub-text is changed in place and no empty one is
    // left in front.
    ASSERT_EQ(g.parse("<C2>CD"), 0);
    ASSERT_EQ(g.t->nstxt, 1);
    EXPECT_EQ(g.str(0), "CD");
    EXPECT_DOUBLE_EQ(g.p(0).height, 4.0);
  }
  {
    gdt_block g;  // no toggle: both halves at a / 2
    ASSERT_EQ(g.parse("<H>A<H>B"), 0);
    ASSERT_EQ(g.t->nstxt, 2);
    EXPECT_EQ(g.str(0) + g.str(1), "AB");
    for (int i = 0; i < 2; ++i) {
      EXPECT_DOUBLE_EQ(g.p(i).height, 1.0);
      EXPECT_DOUBLE_EQ(g.p(i).width, 0.8);
    }
  }
  {
    gdt_block g;
    // Several codes in a row gather on one sub-text, so the three bare codes after X open only one
    // more, which takes the default font, density and slant.
    ASSERT_EQ(g.parse("<F5><D7><I30><G2>X<F><D><I>Y"), 0);
    ASSERT_EQ(g.t->nstxt, 2);
    EXPECT_EQ(g.p(0).font_id, 5);
    EXPECT_EQ(g.p(0).text_density, 1);
    EXPECT_NEAR(g.p(0).slant, M_PI / 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(g.p(0).inter_char_spacing, 0.6);
    EXPECT_EQ(g.p(1).font_id, 3);
    EXPECT_EQ(g.p(1).text_density, 2);
    EXPECT_NEAR(g.p(1).slant, 10.0 * M_PI / 180.0, 1e-12);
  }
  {
    gdt_block g;
    ASSERT_EQ(g.parse("A<Z2>B"), 0);
    ASSERT_EQ(g.t->nstxt, 2);
    EXPECT_DOUBLE_EQ(g.p(0).line_spacing, 1.2);
    EXPECT_DOUBLE_EQ(g.p(1).line_spacing, 2.0);  // e * 2 / 1.5
  }
}

TEST_F(ug_pmi_text_codes, GdtCharactersFractionsAndLongRuns) {
  gdt_block g;
  const std::string many(600, 'x');
  ASSERT_EQ(g.parse("<Q1!2>\xD8<&14>$s" + many), 0);
  EXPECT_TRUE(logged("Warning - Fraction via <R> or <Q> or <V> \n"));
  ASSERT_EQ(g.t->nstxt, 1);
  const gco::dim2_string* s = g.t->stxt[0]->string;
  // The six are "1/2" (three characters), the raw byte, <&14> and $s.
  ASSERT_EQ(s->nchars, 6 + 600);  // every character kept, past 500
  EXPECT_EQ(g.str(0).substr(0, 3), "1/2");
  // The raw byte 0xD8 is stored signed, 216 - 256 = -40, while the codes 165 and 130 that follow
  // stay positive.
  EXPECT_EQ(s->gco_chars[3], -40);
  EXPECT_EQ(s->gco_chars[4], 165);
  EXPECT_EQ(s->gco_chars[5], 130);
}

TEST_F(ug_pmi_text_codes, GdtFramedCompartmentsAndScores) {
  {
    gdt_block g;
    // The <+> straight after <&70> starts the first compartment without leaving an empty sub-text
    // before it.
    ASSERT_EQ(g.parse("<&70><+>A<+>B"), 0);
    ASSERT_EQ(g.t->nstxt, 2);
    EXPECT_EQ(g.str(0), "A");
    EXPECT_EQ(g.str(1), "B");
    for (int i = 0; i < 2; ++i) {
      const gco::dim2_frame* f = g.t->stxt[i]->frame;
      ASSERT_NE(f, nullptr) << i;
      EXPECT_EQ(f->type, 0);
      EXPECT_EQ(f->length, -1.0);
      EXPECT_EQ(f->colour, 77);
      EXPECT_EQ(f->int_colour, 77);
      EXPECT_EQ(f->line_font, 1);
    }
    // Each sub-text has a frame object of its own, so a change to one frame leaves the other
    // alone.
    EXPECT_NE(g.t->stxt[0]->frame, g.t->stxt[1]->frame);
  }
  {
    gdt_block g;  // a frame after an unframed sub-text opens the spacing of both
    ASSERT_EQ(g.parse("X<&60><+>A"), 0);
    ASSERT_EQ(g.t->nstxt, 2);
    EXPECT_EQ(g.t->stxt[0]->frame, nullptr);
    ASSERT_NE(g.t->stxt[1]->frame, nullptr);
    EXPECT_EQ(g.t->stxt[1]->frame->type, 20);
    EXPECT_DOUBLE_EQ(g.p(0).line_spacing, 1.6);
    EXPECT_DOUBLE_EQ(g.p(1).line_spacing, 1.6);
  }
  {
    gdt_block g;
    // The second <U> ends the score, so C has none; <A> then starts another score with a different
    // type.
    ASSERT_EQ(g.parse("<U>AB<U>C<A>D"), 0);
    ASSERT_EQ(g.t->nstxt, 3);
    ASSERT_NE(g.t->stxt[0]->score, nullptr);
    EXPECT_EQ(g.t->stxt[0]->score->type, 0);
    EXPECT_EQ(g.t->stxt[0]->score->colour, 77);
    EXPECT_EQ(g.t->stxt[0]->score->graphics, -1);
    EXPECT_EQ(g.t->stxt[1]->score, nullptr);
    EXPECT_EQ(g.str(1), "C");
    ASSERT_NE(g.t->stxt[2]->score, nullptr);
    EXPECT_EQ(g.t->stxt[2]->score->type, 2);
  }
}

TEST_F(ug_pmi_text_codes, GdtLinesMoveTheBlockOrigin) {
  {
    gdt_block g;
    ASSERT_EQ(g.parse("A<&80>B"), 0);
    ASSERT_EQ(g.t->nstxt, 2);
    EXPECT_EQ(g.t->nlines, 2);
    EXPECT_EQ(g.t->stxt[1]->nline, 2);
    // one line step: 2 h + h (ls - 1)
    EXPECT_NEAR(g.t->origin[1], -(10.0 + 5.0 * 0.2), 1e-12);
    EXPECT_NEAR(g.t->origin[0], 0.0, 1e-12);
  }
  {
    gdt_block g;
    g.t->params.base_angle = M_PI / 2.0;
    ASSERT_EQ(g.parse("<T1!2>"), 0);
    ASSERT_EQ(g.t->nstxt, 2);
    EXPECT_EQ(g.str(0), "1");
    EXPECT_EQ(g.str(1), "2");
    EXPECT_EQ(g.t->stxt[1]->nline, 2);
    EXPECT_DOUBLE_EQ(g.p(0).line_spacing, 1.8);
    EXPECT_DOUBLE_EQ(g.p(1).line_spacing, 1.8);
    // The base angle of 90 degrees turns the downward line step toward +X. Its length uses the new
    // spacing: 10 + 5 * (1.8 - 1) = 14.
    EXPECT_NEAR(g.t->origin[0], 10.0 + 5.0 * 0.8, 1e-12);
    EXPECT_NEAR(g.t->origin[1], 0.0, 1e-12);
  }
  {
    gdt_block g;  // a "!" outside T mode is text
    ASSERT_EQ(g.parse("a!b>"), 0);
    EXPECT_EQ(g.str(0), "a!b>");
  }
}

TEST_F(ug_pmi_text_codes, GdtRejectsABlockWithoutSubText) {
  // gdt_block always appends a sub-text, so the empty block is made, and freed, by hand here.
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  EXPECT_EQ(parse_gdt_text_codes(t, "A", 1, 0, 1, 0.0, 1, 1, 1, 1), -1);
  EXPECT_EQ(t->nstxt, 0);
  free_dim2_texts(&t);
}

}  // namespace
