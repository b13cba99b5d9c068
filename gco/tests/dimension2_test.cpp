// Dimension2 records: create modes, deep copies, dumps (graphics cut at 10, drafting
// symbols, UTF-8 sub-texts), text removal, and the services over dimension2 entities in a
// block (GD&T modifier, datum builders, edge-to-face recognition, attribute readers).
#include <gmock/gmock.h>
#include <cstdint>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/dimension2.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "support/fixtures.h"
#include "support/fixtures_drafting.h"
#include "support/gco_test_block.h"
#include "support/record_test_log.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Gives the nchars codes of a sub-text, without the closing code that follows them. A missing
// sub-text, string or buffer gives an empty list, so a comparison fails instead of crashing.
std::vector<int32_t> codes(const gco::stxt* s) {
  if (!s || !s->string || !s->string->gco_chars) return {};
  return std::vector<int32_t>(s->string->gco_chars, s->string->gco_chars + s->string->nchars);
}

std::vector<int32_t> codes_of(const std::string& text) {
  std::vector<int32_t> c;
  // Bytes above 127 are stored sign-extended, so '\x96' (150) becomes 150 - 256 = -106. The cast
  // through signed char gives this even where plain char is unsigned.
  for (char ch : text) c.push_back((int32_t)(signed char)ch);
  return c;
}

TEST(Dimension2Record, CreateModes) {
  struct row {
    int mode;
    int dim_type;
    bool appearance;
  };
  // The negative modes set dim_type to 0 and the others leave it at -1; modes -2 and 1 also create
  // the appearance block.
  for (row r : {row{-1, 0, false}, row{-2, 0, true}, row{0, -1, false}, row{1, -1, true}}) {
    SCOPED_TRACE(r.mode);
    gco::dimension2* d = create_dimension2(r.mode);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dim_type, r.dim_type);
    EXPECT_EQ(d->sub_type, -1);
    EXPECT_EQ(d->associative, 'n');
    EXPECT_EQ(d->ntext, 0);
    EXPECT_EQ(d->value, nullptr);
    ASSERT_EQ(d->appearance != nullptr, r.appearance);
    // Mode -2 fills the appearance with usable defaults, while mode 1, checked further down,
    // creates the same block with zeros, blanks and empty strings.
    if (r.mode == -2) {
      EXPECT_EQ(d->appearance->break_pos, 0.5);
      ASSERT_NE(d->appearance->first_value, nullptr);
      EXPECT_EQ(d->appearance->dual_value, nullptr);
      EXPECT_EQ(d->appearance->first_value->value_show, 1);
      EXPECT_EQ(d->appearance->first_value->angular_precision, 'l');
      EXPECT_EQ(d->appearance->first_value->decimal_separator, '.');
      EXPECT_EQ(d->appearance->first_value->suppress_trailing_zeros, 'y');
      EXPECT_EQ(d->appearance->first_value->tolerance_show, 'n');
      EXPECT_STREQ(d->appearance->first_value->units, "MM");
    }
    if (r.mode == 1) {
      EXPECT_EQ(d->appearance->break_pos, 0.0);
      EXPECT_EQ(d->appearance->first_value->value_show, 0);
      EXPECT_EQ(d->appearance->first_value->decimal_separator, ' ');
      EXPECT_STREQ(d->appearance->first_value->units, "");
    }
    // The free function takes the address of the pointer and sets it to null, so the caller is not
    // left with a dangling one.
    free_dimension2(&d);
    EXPECT_EQ(d, nullptr);
  }
  // This error goes to standard output and not to the record log, so capture must start before the
  // call with the unknown mode 3.
  testing::internal::CaptureStdout();
  EXPECT_EQ(create_dimension2(3), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr("%GCO_ERR% 2 in Function [create_dimension2]"));
}

TEST(Dimension2Record, CopyIsDeepAndFollowsTheDualBlock) {
  gco::dimension2* src = drafting_fixture::make_dimension2();
  gco::dimension2* copy = copy_dimension2(&src);
  ASSERT_NE(copy, nullptr);
  // The two buffers must be compared while both exist. The source is freed next, and what follows
  // reads the copy alone, so anything still shared would show up as a read of freed memory.
  EXPECT_NE(copy->text[0]->stxt[1]->string->gco_chars, src->text[0]->stxt[1]->string->gco_chars);
  free_dimension2(&src);
  EXPECT_EQ(copy->value_factor, 1.0);
  ASSERT_EQ(copy->nvals, 2);
  EXPECT_EQ(copy->value[1], 30.0);
  EXPECT_EQ(copy->lower_tol_value[1], -0.2);
  EXPECT_EQ(copy->upper_tol_value[0], 0.1);
  ASSERT_NE(copy->dual_upper_tol_value, nullptr);
  EXPECT_EQ(copy->dual_upper_tol_value[1], 0.008);
  EXPECT_STREQ(copy->appearance->dual_value->units, "IN");
  ASSERT_EQ(copy->ntext, 1);
  const gco::Gco_char_block2* t = copy->text[0];
  ASSERT_EQ(t->nstxt, 2);
  EXPECT_EQ(codes(t->stxt[0]), (std::vector<int32_t>{'M', 167}));
  EXPECT_EQ(t->stxt[0]->frame->graphics[1], 1);
  EXPECT_EQ(t->stxt[0]->score->graphics, 2);
  // A UTF-8 sub-text keeps its bytes packed in the code buffer and ends with a zero byte, so it is
  // read as a C string and not as one code per character.
  EXPECT_STREQ(reinterpret_cast<const char*>(t->stxt[1]->string->gco_chars),
               drafting_fixture::kUtf8SubText);
  EXPECT_EQ(t->frame->type, 7);
  ASSERT_EQ(copy->ngraphics, 12);
  EXPECT_EQ(copy->graphics[11]->dim_graphics.dim_fsol, 51);
  EXPECT_EQ(copy->term_symbols[0]->graphics[0], 0);
  EXPECT_EQ(copy->datum[0]->type, 8);

  // Without a dual value block the copy has no dual tolerances, whatever the source holds.
  delete copy->appearance->dual_value;
  // The pointer must be cleared after the delete, because both the next copy and the final free
  // follow it.
  copy->appearance->dual_value = nullptr;
  // The source of this copy still has its dual tolerance arrays, as checked above. Their absence
  // in the result thus comes from the missing dual value block.
  gco::dimension2* plain = copy_dimension2(&copy);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->dual_lower_tol_value, nullptr);
  EXPECT_EQ(plain->dual_upper_tol_value, nullptr);
  EXPECT_EQ(plain->value[0], 25.0);

  // The argument is the address of a pointer, and a null pointer behind it gives null back.
  gco::dimension2* none = nullptr;
  EXPECT_EQ(copy_dimension2(&none), nullptr);
  free_dimension2(&copy);
  free_dimension2(&plain);
}

// The variable is cleared on both sides of each test, so neither a value from the shell nor one
// set by an earlier test changes how many graphics are dumped.
class Dimension2Dump : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("QV_DIM2_ALL_GRAPHICS"); }
  void TearDown() override { unsetenv("QV_DIM2_ALL_GRAPHICS"); }
};

// The fixture record has 12 graphics, so the short dump ends at index 9 and the full one reaches
// index 11.
TEST_F(Dimension2Dump, ShowsTenGraphicsUnlessAllAreAsked) {
  gco::dimension2* d = drafting_fixture::make_dimension2();
  std::string cut, all;
  {
    // Each dump has a log in its own scope, which keeps the text of the first out of the second.
    record_test_log log;
    dump_gco_dimension2(d);
    cut = log.text();
  }
  // The dump looks at the environment on each call, so setting the variable between two calls in
  // one process is enough. TearDown removes it again.
  setenv("QV_DIM2_ALL_GRAPHICS", "1", 1);
  {
    record_test_log log;
    dump_gco_dimension2(d);
    all = log.text();
  }
  const char* sep = "\n    :      :       :       :  \n";
  EXPECT_THAT(cut, HasSubstr("rd->graphics[9]->type"));
  EXPECT_THAT(cut, Not(HasSubstr("rd->graphics[10]")));
  // The notice stands between separators, two before it and one after, so the whole sequence is
  // matched as a single string.
  EXPECT_THAT(cut, HasSubstr(std::string(sep) + sep + " Graphics dump restricted to 1st 10 graphics\n" + sep));
  EXPECT_THAT(all, HasSubstr("rd->graphics[11]->dim_graphics.dim_fsol = 51\n"));
  EXPECT_THAT(all, Not(HasSubstr("restricted")));
  // A facetted-solid reference prints its id once, under its own name.
  EXPECT_THAT(cut, HasSubstr("rd->graphics[2]->dim_graphics.dim_fsol = 42\n"));
  EXPECT_THAT(cut, Not(HasSubstr("rd->graphics[2]->dim_graphics.dim_conic")));
  EXPECT_THAT(cut, HasSubstr("----------- GCO DIMENSION2 OBJECT STRUCTURE ----------\n"));
  EXPECT_THAT(cut, HasSubstr("rd->dim_type = 0 linear\n"));
  EXPECT_THAT(cut, HasSubstr("rd->sub_type = 4 parallel / length (1 datum)\n"));
  EXPECT_THAT(cut, HasSubstr("rd->appearance->first_value->suppress_trailing_zeros = 'y' suppressed\n"));
  EXPECT_THAT(cut, HasSubstr("rd->dual_upper_tol_value[1] = 0.008000\n"));
  EXPECT_THAT(cut, HasSubstr("<Gco_char_block2>  rd->text[0] ====> \n"));
  EXPECT_THAT(cut, HasSubstr("rd->term_symbols[0]->type = 1 Arrow\n"));
  EXPECT_THAT(cut, HasSubstr("rd->datum[0]->dim_point = 1 End 1\n"));
  free_dimension2(&d);
}

TEST_F(Dimension2Dump, TextDumpShowsSymbolsAndUtf8) {
  gco::dimension2* d = drafting_fixture::make_dimension2();
  record_test_log log;
  // One text can be dumped by itself, without its record; the printed names start with "rd->" here
  // too.
  dump_gco_dim2_text(d->text[0]);
  const std::string text = log.text();
  EXPECT_THAT(text, HasSubstr("----------- GCO DIMENSION2 TEXT OBJECT STRUCTURE -----------\n"));
  EXPECT_THAT(text, HasSubstr("rd->text_type = 1 Dimension value\n"));
  // A printable code is followed by its character, as in 77 'M', while 167 is printed as a bare
  // number. The UTF-8 sub-text below is printed as one string instead of code by code.
  EXPECT_THAT(text, HasSubstr("<int>         rd->stxt[0]->string->gco_chars[0] = 77 'M'\n"));
  EXPECT_THAT(text, HasSubstr("<int>         rd->stxt[0]->string->gco_chars[1] = 167\n"));
  EXPECT_THAT(text, HasSubstr(std::string("<utf8>   rd->stxt[1]->string->chars = ") +
                              drafting_fixture::kUtf8SubText + "\n"));
  EXPECT_THAT(text, HasSubstr("rd->stxt[0]->score->graphics = 2\n"));
  EXPECT_THAT(text, HasSubstr("rd->frame->type = 7 Circle\n"));
  free_dimension2(&d);
}

TEST_F(Dimension2Dump, SymbolTypesAtTheEndsOfTheIntRangeAreUnknown) {
  // Types come from files: the name lookup must not step past the int range.
  gco::dimension2* d = drafting_fixture::make_dimension2();
  ASSERT_GT(d->nsymbols, 0);
  // Adding 1 to INT32_MAX or subtracting 1 from INT32_MIN overflows a signed int, which is
  // undefined behaviour, so a lookup must compare the type before doing arithmetic on it. -2
  // covers an ordinary value below the table.
  for (int32_t type : {INT32_MAX, INT32_MIN, -2}) {
    d->term_symbols[0]->type = type;
    // A new log for each type makes sure that a match comes from this pass and not from the one
    // before.
    record_test_log log;
    dump_gco_dimension2(d);
    EXPECT_THAT(log.text(), HasSubstr("rd->term_symbols[0]->type = " + std::to_string(type) + " unknown\n"));
  }
  free_dimension2(&d);
}

TEST(Dimension2Record, RemoveTextChecksItsIndex) {
  gco::dimension2* d = drafting_fixture::make_dimension2();
  gco::Gco_char_block2* second = create_dim2_char_block(0);
  // The type marks this text, so it can be recognised once it has moved to index 0.
  second->text_type = 4;
  append_dim2_text(d, second);
  // With two texts the valid indexes are 0 and 1. The count itself and -1 are both refused, and
  // the list stays as it was.
  EXPECT_EQ(remove_dim2_text(d, 2), -1);
  EXPECT_EQ(remove_dim2_text(d, -1), -1);
  EXPECT_EQ(d->ntext, 2);
  EXPECT_EQ(remove_dim2_text(d, 0), 0);
  ASSERT_EQ(d->ntext, 1);
  EXPECT_EQ(d->text[0]->text_type, 4);
  free_dimension2(&d);
}

// A block holding one GD&T record whose first text has one sub-text of the given codes.
struct gdt_block {
  gcotest::test_block tb;
  int id = 0;
  // Built from the inside out: codes into a sub-text, that into a text, that into the record, and
  // the record into the block, whose first slot it takes. dim_type can be changed so that a record
  // of another type can be tried.
  explicit gdt_block(const std::vector<int32_t>& cell, int dim_type = 10) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = dim_type;
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    gco::stxt* s = create_dim2_text(0);
    set_stxt_codes(s, (int)cell.size(), cell.data());
    append_dim2_stxt(t, s);
    append_dim2_text(d, t);
    id = fixtures::add_entity(&tb.b, GCO_DIMENSION2, 'n', d);
  }
};

// Codes 167, 168 and 169 in a cell give 5101, 5102 and 5103, and a cell without a mark gives 5100.
TEST(GdtModifier, DatumPositionsReadTheCellsAfterTheTolerance) {
  // Cells: symbol, tolerance, then primary, secondary, tertiary datums.
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 10;
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  const std::vector<std::vector<int32_t>> cells = {{157}, {'0', 167}, {'A', 168}, {'B', 169},
                                                   {'C'}};
  for (const auto& c : cells) {
    gco::stxt* s = create_dim2_text(0);
    set_stxt_codes(s, (int)c.size(), c.data());
    append_dim2_stxt(t, s);
  }
  append_dim2_text(d, t);
  gcotest::test_block tb;
  const int id = fixtures::add_entity(&tb.b, GCO_DIMENSION2, 'n', d);
  // Selector 5201 reads the third sub-text, {'A', 168}, hence 5102; 5202 and 5203 read the fourth
  // and fifth.
  EXPECT_EQ(datum_ref_modifier_code(&tb.b, id, 1, 5201), 5102);
  EXPECT_EQ(datum_ref_modifier_code(&tb.b, id, 1, 5202), 5103);
  EXPECT_EQ(datum_ref_modifier_code(&tb.b, id, 1, 5203), 5100);
  EXPECT_EQ(datum_ref_modifier_code(&tb.b, id, 1, 0), 5101);  // any other: the second
  // Text numbers start at 1, so 2 is past the single text here and gives -2. An id that is not in
  // the block gives -1.
  EXPECT_EQ(datum_ref_modifier_code(&tb.b, id, 2, 5201), -2);
  EXPECT_EQ(datum_ref_modifier_code(&tb.b, id + 1, 1, 5201), -1);
}

TEST(GdtModifier, LastMarkDecides) {
  struct row {
    std::vector<int32_t> cell;
    int text_number;
    int selector;
    int dim_type;
    int want;
  };
  // In the first row 168 comes before 167, and the later one gives 5101. The failures differ: -1
  // for a record of another dim_type, -2 for a text number below 1 or above the count, -3 when the
  // selector asks for a datum cell and the text has only one sub-text.
  const row rows[] = {
      {{'0', '.', '1', 168, 167}, 1, 0, 10, 5101},
      {{167, 169}, 1, 5200, 10, 5103},
      {{-88}, 1, 0, 10, 5102},  // 168 in its sign-extended byte form
      {{'A', 'B'}, 1, 0, 10, 5100},
      {{167}, 1, 0, 9, -1},
      {{167}, 2, 0, 10, -2},
      {{167}, 0, 0, 10, -2},
      {{167}, 1, 5201, 10, -3},
  };
  for (const row& r : rows) {
    gdt_block b(r.cell, r.dim_type);
    EXPECT_EQ(get_gdt_material_modifier(&b.tb.b, b.id, r.text_number, r.selector), r.want)
        << "selector " << r.selector << " text " << r.text_number;
  }
}

TEST(DatumTarget, SizeTextsByTargetCode) {
  struct row {
    int code;
    double s1, s2;
    std::string size_text;  // empty: no size sub-text
    int points;
  };
  // Two sizes that differ by 0.0000001 count as equal and are written once, after a space. Sizes 2
  // and 3 are written as a pair with " X " between them and no leading space. Codes 5206 and 5207
  // get no size text, and 5206 is the one that uses both points.
  const row rows[] = {
      {5205, 2.0, 2.0000001, std::string(1, '\x96') + " 2.0000", 1},
      {5205, 2.0, 3.0, std::string(1, '\x96') + "2.0000 X 3.0000", 1},
      {5204, 1.5, 0.0, std::string(1, '\x83') + " 1.5000", 1},
      {5206, 0.0, 0.0, "", 2},
      {5207, 0.0, 0.0, "", 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.code);
    gcotest::test_block tb;
    // Slot 0 is taken first, so the new record must land in slot 1 and a wrong offset in the datum
    // ids would show.
    fixtures::add_entity(&tb.b, GCO_POINT, 'n', create_point(-1));
    // A full block must grow rather than be written past.
    ASSERT_EQ(tb.b.count, 1);
    // Lowering the capacity to the count makes the block look full, so the very first slot added
    // has to trigger growth.
    tb.b.capacity = tb.b.count;
    int next = 1;
    const double p1[3] = {1, 2, 3}, p2[3] = {4, 5, 6};
    const int s = add_datum_target_dim2(&tb.b, &next, r.code, "A1", r.s1, r.s2, p1, p2);
    ASSERT_EQ(s, 1);
    // next moves past everything added: one slot for the dimension and one per point. From 1 it
    // goes to 3 with one point and to 4 with two.
    EXPECT_EQ(next, 2 + r.points);
    EXPECT_GE(tb.b.count, next);
    EXPECT_LE(next, tb.b.capacity);
    // The slot is looked up after the call because growth may have moved the array; a reference
    // taken earlier could dangle.
    const gco_slot& slot = tb.b.slots[s];
    ASSERT_NE(slot.header, nullptr);
    EXPECT_EQ(slot.header->type, GCO_DIMENSION2);
    EXPECT_EQ(slot.header->subordinate, 'n');
    const auto* d = static_cast<const gco::dimension2*>(slot.record);
    EXPECT_EQ(d->dim_type, 12);
    EXPECT_EQ(d->sub_type, r.code);
    ASSERT_EQ(d->ntext, 1);
    const gco::Gco_char_block2* t = d->text[0];
    EXPECT_EQ(t->nlines, 1);
    ASSERT_EQ(t->nstxt, r.size_text.empty() ? 1 : 2);
    EXPECT_EQ(t->stxt[0]->string->nchars, 2);
    // nchars counts the two letters of "A1", and the buffer holds one more entry for the closing
    // zero.
    EXPECT_EQ(t->stxt[0]->string->gco_chars[2], 0);  // the label's closing code
    if (!r.size_text.empty()) {
      EXPECT_EQ(codes(t->stxt[1]), codes_of(r.size_text));
      // Both sizes are stored even when one is written: the 5204 row keeps 1.5 and 0.0.
      ASSERT_EQ(d->nvals, 2);
      EXPECT_EQ(d->value[0], r.s1);
      EXPECT_EQ(d->value[1], r.s2);
      EXPECT_EQ(d->value_factor, 1.0);
    }
    ASSERT_EQ(d->ndatum, r.points);
    for (int k = 0; k < r.points; ++k) {
      // The points follow the dimension directly, so datum entry k names slot s + 1 + k. With s =
      // 1 and two points these are slots 2 and 3.
      EXPECT_EQ(d->datum[k]->he_id, s + 1 + k);
      EXPECT_EQ(d->datum[k]->type, 2);
      EXPECT_EQ(d->datum[k]->dim_point, -1);
      const gco_slot& ps = tb.b.slots[s + 1 + k];
      EXPECT_EQ(ps.id, -2);
      // A point belongs to its dimension and is therefore 'g', while the dimension itself stands
      // alone as 'n'.
      EXPECT_EQ(ps.header->subordinate, 'g');
      EXPECT_EQ(static_cast<const gco::point*>(ps.record)->z, k == 0 ? 3.0 : 6.0);
    }
    std::string tag;
    EXPECT_EQ(get_tag_attr(&tb.b, s, tag), 0);
    EXPECT_EQ(tag, "A1");
  }
}

TEST(DatumFeature, FacesAndTargetsBecomeRelations) {
  gcotest::test_block tb;
  int next = 0;
  const int faces[3] = {7, 8, 19};
  const int targets[2] = {30, 31};
  record_test_log log;
  // The two DEBUG lines checked below are written when this level is on.
  progress_log.debug = 1;
  const int s = add_datum_feature_dim2(&tb.b, &next, faces, 3, "B", 2, targets);
  ASSERT_EQ(s, 0);
  EXPECT_EQ(next, 1);
  const gco_slot& slot = tb.b.slots[0];
  const auto* d = static_cast<const gco::dimension2*>(slot.record);
  EXPECT_EQ(d->dim_type, 11);
  EXPECT_EQ(d->text[0]->stxt[0]->params.inter_char_spacing, 1.25);
  EXPECT_EQ(d->text[0]->stxt[0]->nline, 1);
  ASSERT_NE(slot.rels, nullptr);
  // Three faces and two targets make five relations, with the faces first and in the order given.
  ASSERT_EQ(slot.rels->count, 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(slot.rels->entries[i].code, 1022);
    EXPECT_EQ(slot.rels->entries[i].id, faces[i]);
    EXPECT_EQ(slot.rels->entries[i].flag, 'k');
  }
  std::string at_type;
  EXPECT_EQ(get_text_attribute(&tb.b, 0, 8884, at_type), 0);
  // The same faces are also kept as text, one "FACE," and id pair each, so the text and the
  // relations have to agree.
  EXPECT_EQ(at_type, "FACE,7,FACE,8,FACE,19");
  std::vector<int> ids;
  EXPECT_EQ(get_datum_target_ids(&tb.b, 0, ids), 0);
  EXPECT_EQ(ids, (std::vector<int>{30, 31}));
  EXPECT_THAT(log.text(), HasSubstr("DEBUG - Written Datum B to GCO Chars"));
  EXPECT_THAT(log.text(), HasSubstr("DEBUG - Add DATUM to TAG Name B"));

  // Built again on the same slot: the appearance goes, the record stays.
  static_cast<gco::dimension2*>(tb.b.slots[0].record)->appearance = new gco::dim2_appearance();
  // Setting next back to 0 makes the second build use the occupied slot. The appearance was put
  // there by hand so that its removal can be seen.
  next = 0;
  EXPECT_EQ(add_datum_feature_dim2(&tb.b, &next, faces, 1, "B", 0, nullptr), 0);
  EXPECT_EQ(static_cast<gco::dimension2*>(tb.b.slots[0].record)->appearance, nullptr);
  // The five earlier relations are replaced, not added to: one face and no targets leave one.
  EXPECT_EQ(tb.b.slots[0].rels->count, 1);
}

// Geometry stand-ins for the recognition: every curve ends at (0, 0, 5) and (1, 0, 5.5);
// every surface is the plane z = 0.
int ends_stub(gco_block*, int, double ends[6]) {
  const double e[6] = {0, 0, 5, 1, 0, 5.5};
  std::memcpy(ends, e, sizeof e);
  return 0;
}
// Drops the point straight down to z = 0 whatever surface is asked for, so the distance from an
// edge end to any face is simply the end's z: 5 for end 1 and 5.5 for end 2.
int plane_stub(const double p[3], gco_block*, int, double, int, double foot[3], double uv[2]) {
  foot[0] = p[0];
  foot[1] = p[1];
  foot[2] = 0;
  uv[0] = p[0];
  uv[1] = p[1];
  return 0;
}

class EdgeToFace : public ::testing::Test {
 protected:
  void SetUp() override {
    geometry_services_hooks h;
    h.get_curve_end_points = ends_stub;
    h.eval_surface_point_normal = plane_stub;
    install_geometry_services(&h);
    cube = fixtures::add_cube(&tb.b);
  }
  void TearDown() override { install_geometry_services(nullptr); }

  // A linear dimension with the two datum entries and one value.
  gco::dimension2* add(int first, int first_point, int second, int second_point, double value,
                       int nvals = 1) {
    gco::dimension2* d = create_dimension2(-1);
    d->sub_type = 2;
    // The arrays have room for one value, so nvals may be 0 or 1 here; with 0 the three pointers
    // stay null.
    if (nvals > 0) {
      d->nvals = nvals;
      d->value = new double[1]{value};
      d->lower_tol_value = new double[1]{0};
      d->upper_tol_value = new double[1]{0};
    }
    d->ndatum = 2;
    // The entries carry types 8 and 9 so that an exchange can be followed: the type has to travel
    // with the id.
    d->datum = new gco::dim_datum*[2]{new gco::dim_datum{first, 0, 8, first_point},
                                      new gco::dim_datum{second, 0, 9, second_point}};
    // id names the dimension added last, and that is the one the tests pass on. The block holds
    // the record, so the returned pointer is for looking and must not be freed.
    id = fixtures::add_entity(&tb.b, GCO_DIMENSION2, 'n', d);
    return d;
  }

  gcotest::test_block tb;
  fixtures::cube_ids cube;
  int id = 0;
};

TEST_F(EdgeToFace, MatchingDistanceBecomesVariableAxisFaceFirst) {
  // Edge first with end 2 (z 5.5), face second: recognised and the entries exchanged.
  gco::dimension2* d = add(cube.edges[0], 2, cube.faces[0], 0, 5.5005);
  // The result is 0 whether or not the pair is recognised, so a caller learns the outcome from
  // sub_type, which goes from 2 to 3. Here 5.5005 against 5.5 is off by 0.0005 and still matches.
  EXPECT_EQ(detect_edge_to_face_distance(&tb.b, id), 0);
  EXPECT_EQ(d->sub_type, 3);
  EXPECT_EQ(d->datum[0]->he_id, cube.faces[0]);
  // The former second entry arrives whole, with its type 9 as well as its face id.
  EXPECT_EQ(d->datum[0]->type, 9);
  EXPECT_EQ(d->datum[1]->he_id, cube.edges[0]);
  EXPECT_EQ(d->datum[1]->dim_point, 2);

  // Face first, edge end 1 (z 5): recognised, order kept.
  gco::dimension2* e = add(cube.faces[1], 0, cube.edges[1], 1, 5.0);
  detect_edge_to_face_distance(&tb.b, id);
  EXPECT_EQ(e->sub_type, 3);
  EXPECT_EQ(e->datum[0]->he_id, cube.faces[1]);
}

TEST_F(EdgeToFace, OtherCasesAreLeftAlone) {
  struct row {
    const char* what;
    int first, first_point, second, second_point;
    double value;
    int nvals;
  };
  // Each row breaks one condition of a pair that would otherwise match at 5.0: the distance, the
  // presence of a value, an edge as partner, or a known edge end, where 0 means none was given.
  const row rows[] = {
      {"distance off by 0.001", cube.faces[0], 0, cube.edges[0], 1, 5.001, 1},
      {"no values", cube.faces[0], 0, cube.edges[0], 1, 5.0, 0},
      {"a point, not an edge", cube.faces[0], 0, cube.point, 1, 5.0, 1},
      {"edge end not given", cube.faces[0], 0, cube.edges[0], 0, 5.0, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    gco::dimension2* d = add(r.first, r.first_point, r.second, r.second_point, r.value, r.nvals);
    EXPECT_EQ(detect_edge_to_face_distance(&tb.b, id), 0);
    // An unrecognised pair keeps both its sub_type and the order of its entries, even when the
    // face already stands first.
    EXPECT_EQ(d->sub_type, 2);
    EXPECT_EQ(d->datum[0]->he_id, r.first);
  }
}

TEST(Dimension2Attributes, ReadersCheckCodeKindAndCount) {
  gcotest::test_block tb;
  const int id = fixtures::add_entity(&tb.b, GCO_DIMENSION2, 'n', create_dimension2(0));
  double eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  double out[8] = {};
  // An entity without attributes is an ordinary case for the reader and gives 0, not an error.
  EXPECT_EQ(get_dim_extents_attr(slot_attributes(&tb.b, id), out), 0);
  add_double_attribute_u(&tb.b, id, ATTR_CODE_DIM_EXTENTS, "QV_ATTR_DIM_EXTENTS", 7, eight);
  EXPECT_EQ(get_dim_extents_attr(slot_attributes(&tb.b, id), out), 0);  // 7 values: none
  // The attribute with 7 values is removed first, so the next read depends on the one with 8
  // alone.
  remove_attributes_by_code(&tb.b, id, ATTR_CODE_DIM_EXTENTS);
  add_double_attribute_u(&tb.b, id, ATTR_CODE_DIM_EXTENTS, "QV_ATTR_DIM_EXTENTS", 8, eight);
  EXPECT_EQ(get_dim_extents_attr(slot_attributes(&tb.b, id), out), 1);
  EXPECT_EQ(out[7], 8.0);

  double len = 0, cog[3] = {};
  EXPECT_EQ(get_pmi_polyline_len_cog(&tb.b, id, &len, cog), 0);
  const double l1 = 3.0, l2 = 4.0, c[3] = {1, 2, 3};
  // Two lengths are added with the centre between them. The reader goes by code, so their order
  // relative to the centre does not matter, but among the lengths the last one wins.
  add_double_attribute_u(&tb.b, id, ATTR_CODE_PMI_POLYLINE_LEN, "PMI_POLYLINE_LEN", 1, &l1);
  add_double_attribute_u(&tb.b, id, ATTR_CODE_PMI_POLYLINE_COG, "PMI_POLYLINE_COG", 3, c);
  add_double_attribute_u(&tb.b, id, ATTR_CODE_PMI_POLYLINE_LEN, "PMI_POLYLINE_LEN", 1, &l2);
  EXPECT_EQ(get_pmi_polyline_len_cog(&tb.b, id, &len, cog), 1);
  EXPECT_EQ(len, 4.0);  // the later one
  EXPECT_EQ(cog[2], 3.0);

  double mn[3] = {}, mx[3] = {};
  EXPECT_EQ(get_frame_extents_attr(&tb.b, id, mn, mx), 0);
  // The six values are the minimum corner followed by the maximum: mn gets 0, 1, 2 and mx gets 3,
  // 4, 5.
  const double box[6] = {0, 1, 2, 3, 4, 5};
  add_double_attribute_u(&tb.b, id, 30409, "QV_ATTR_FRAME_EXTENTS", 6, box);
  EXPECT_EQ(get_frame_extents_attr(&tb.b, id, mn, mx), 1);
  EXPECT_EQ(mn[1], 1.0);
  EXPECT_EQ(mx[2], 5.0);
}

TEST(Dimension2Attributes, UnicodeTextIsSetAndAppended) {
  gcotest::test_block tb;
  fixtures::add_entity(&tb.b, GCO_POINT, 'n', nullptr);  // ids differ from the first slot
  const int id = fixtures::add_entity(&tb.b, GCO_DIMENSION2, 'n', create_dimension2(0));
  std::string text;
  // Counts the attributes with this code and fetches the list anew on each call, since it may be
  // null before the first one is added. The count shows whether a call changed the text in place
  // or added a second attribute.
  auto unicode_attrs = [&] {
    int n = 0;
    const attributes* l = slot_attributes(&tb.b, id);
    for (int i = 0; l && i < l->count; ++i) n += l->items[i].code == ATTR_CODE_PMI_POLYLINE_UNICODE;
    return n;
  };
  // Appending to none creates it; an empty text changes nothing.
  EXPECT_EQ(append_pmi_unicode_attr(&tb.b, id, ""), -1);
  EXPECT_EQ(unicode_attrs(), 0);
  // The C++ literal holds a single backslash, which is stored as plain text: appending "B" gives
  // A, backslash, w, B.
  EXPECT_EQ(append_pmi_unicode_attr(&tb.b, id, "A\\w"), 0);
  EXPECT_EQ(append_pmi_unicode_attr(&tb.b, id, "B"), 0);
  // A null text is refused like an empty one, and the text read next shows that nothing was lost.
  EXPECT_EQ(append_pmi_unicode_attr(&tb.b, id, nullptr), -1);
  ASSERT_EQ(get_pmi_polyline_unicode_attr(&tb.b, id, text), 0);
  EXPECT_EQ(text, "A\\wB");
  EXPECT_EQ(unicode_attrs(), 1);
  // Setting replaces the text of the one there, with a line saying so.
  {
    record_test_log log;
    EXPECT_EQ(set_pmi_unicode_attr(&tb.b, id, "TXT\\w"), 0);
    EXPECT_NE(log.text().find("INFO : Replacing unicode attr str 'A\\wB' with 'TXT\\w'"), std::string::npos);
  }
  ASSERT_EQ(get_pmi_polyline_unicode_attr(&tb.b, id, text), 0);
  EXPECT_EQ(text, "TXT\\w");
  EXPECT_EQ(unicode_attrs(), 1);
  // Setting on an entity without one adds it quietly; a slot outside the block takes nothing.
  const int other = fixtures::add_entity(&tb.b, GCO_DIMENSION2, 'n', create_dimension2(0));
  {
    // A separate log is needed here, as the replacement line from the step above would otherwise
    // be found.
    record_test_log log;
    EXPECT_EQ(set_pmi_unicode_attr(&tb.b, other, "X"), 0);
    EXPECT_EQ(log.text().find("Replacing"), std::string::npos);
  }
  ASSERT_EQ(get_pmi_polyline_unicode_attr(&tb.b, other, text), 0);
  EXPECT_EQ(text, "X");
  // The count is the first index past the last slot and -1 lies just below the first, so both
  // edges of the range are tried.
  EXPECT_EQ(set_pmi_unicode_attr(&tb.b, tb.b.count, "X"), -1);
  EXPECT_EQ(append_pmi_unicode_attr(&tb.b, -1, "X"), -1);
}

}  // namespace
