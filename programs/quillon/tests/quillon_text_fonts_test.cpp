// A REZUR text in each of the REZUR fonts 1, 2 and 3 (lumbra writes it from a GCO text)
// through the built fennick, dresk and quillon in both PMI modes: fennick's note names the
// font by its number alone, the NX part's font table holds the NX font that number maps to,
// and the note read back names it; the semantic note is proportional only in "full_leroy".
// A GCO text of a font number and no name straight into dresk does the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/dimension2.h"
#include "gco/records/string.h"
#include "gco/records/text.h"
#include "platform/nxopen/standin.h"
#include "support/fixtures.h"
#include "support/quillon_support.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_lines;
using testsupport::scratch_dir;

using quillon_test::program_log;
using quillon_test::run_built;

// The font names of the part's font table, in order (the record's words after its pid and
// its count).
std::vector<std::string> part_fonts(const std::string& file) {
  std::vector<nxk_prt_record> records;
  std::string fault;
  EXPECT_EQ(nxk_read_part_file(file.c_str(), &records, &fault), 0) << fault;
  for (const nxk_prt_record& r : records)
    if (r.kind == "FONTS" && r.fields.size() >= 2) return {r.fields.begin() + 2, r.fields.end()};
  return {};
}

}  // namespace

TEST(QuillonTextFonts, ARezurTextInFontsOneToThreeComesBackInItsNxFont) {
  const struct {
    int font;
    const char* nx;
    char proportional;
  } fonts[] = {{1, "blockvar", 'n'}, {2, "full_leroy", 'y'}, {3, "fastfont", 'n'}};
  for (const auto& f : fonts) {
    for (const bool through_rezur : {true, false}) {
      for (const char* mode : {"read_pmi", "read_pmi_2"}) {
        SCOPED_TRACE(std::string("font ") + std::to_string(f.font) + ", " + mode +
                     (through_rezur ? ", through REZUR and fennick" : ", a GCO text"));
        const bool semantic = std::string(mode) == "read_pmi_2";
        scratch_dir tmp;
        gco_block in;
        gco::text* t = create_text(500, 0, 1, 2, 0, 'l', 'b', 0, 'n', 5, 0, 0, 4, 0, 1.5, 1, f.font, "");
        const int32_t codes[3] = {'A', 'b', '7'};
        add_text_line(t, 3, codes);
        fixtures::add_entity(&in, GCO_TEXT, 'n', t, 611);
        const double line[6] = {0, 0, 0, 4, 0, 0};
        fixtures::add_entity(&in, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}), 601);
        ASSERT_EQ(write_gco_file(tmp.file("in.gco").c_str(), GCO_FORM_BINARY, in.slots, in.count), 0);
        free_gco_block(&in);
        std::string gco = tmp.file("in.gco");
        if (through_rezur) {
          const program_log l = run_built(tmp, "lumbra", {tmp.file("in.gco"), tmp.file("rz")}, "lumbra.log");
          ASSERT_EQ(l.run.exit_code, 0) << l.log;
          const program_log fe = run_built(tmp, "fennick", {tmp.file("rz"), tmp.file("a.gco")}, "fennick.log");
          ASSERT_EQ(fe.run.exit_code, 0) << fe.log;
          gco = tmp.file("a.gco");
        }
        const program_log d = run_built(tmp, "dresk", {gco, tmp.file("part.prt"), "confirm", "1"}, "dresk.log");
        EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0," + tmp.file("part.prt")}) << d.log;
        const std::vector<std::string> table = part_fonts(tmp.file("part.prt"));
        EXPECT_NE(std::find(table.begin(), table.end(), f.nx), table.end()) << d.log;
        const program_log q =
            run_built(tmp, "quillon", {tmp.file("part.prt"), tmp.file("b.gco"), "confirm", "2", mode}, "quillon.log");
        EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0," + tmp.file("b.gco")}) << q.log;
        gco_block a, b;
        ASSERT_GT(read_gco_file(gco.c_str(), &a), 0);
        ASSERT_GT(read_gco_file(tmp.file("b.gco").c_str(), &b), 0);
        // What dresk was given: fennick's note names the font by its number alone, as the text did.
        int sent_font = -1;
        std::string sent_name = "?";
        for (int i = 0; i < a.count; ++i) {
          if (!a.slots[i].header || !a.slots[i].record) continue;
          if (a.slots[i].header->type == GCO_DIMENSION2) {
            const gco::stxt* was = static_cast<const gco::dimension2*>(a.slots[i].record)->text[0]->stxt[0];
            sent_font = was->params.font_id;
            sent_name = was->params.font_name;
          } else if (a.slots[i].header->type == GCO_TEXT) {
            const auto* was = static_cast<const gco::text*>(a.slots[i].record);
            sent_font = was->font_id;
            sent_name = was->font_name;
          }
        }
        EXPECT_EQ(sent_font, f.font);
        EXPECT_EQ(sent_name, "");
        std::vector<const gco::dimension2*> back;
        for (int i = 0; i < b.count; ++i)
          if (b.slots[i].header && b.slots[i].header->type == GCO_DIMENSION2)
            back.push_back(static_cast<const gco::dimension2*>(b.slots[i].record));
        ASSERT_EQ(back.size(), 1u) << q.log;
        const gco::stxt* s = back[0]->text[0]->stxt[0];
        EXPECT_EQ(std::string(s->params.font_name), f.nx);
        // font_id is the font's place in the table.
        ASSERT_GE(s->params.font_id, 1);
        ASSERT_LE(static_cast<size_t>(s->params.font_id), table.size());
        EXPECT_EQ(table[static_cast<size_t>(s->params.font_id) - 1], f.nx);
        EXPECT_NEAR(s->params.height, 5, 1e-9);
        // The rendered note's text of one blank is proportional 'n' whatever its font.
        EXPECT_EQ(back[0]->text[0]->params.proportional, semantic ? f.proportional : 'n');
        if (semantic) {
          ASSERT_TRUE(s->string);
          EXPECT_EQ(std::vector<int32_t>(s->string->gco_chars, s->string->gco_chars + s->string->nchars),
                    std::vector<int32_t>(codes, codes + 3));
        }
        free_gco_block(&a);
        free_gco_block(&b);
      }
    }
  }
}
