// Smart PMI notes read through their NX Open builders: the reader by kind, lettering,
// balloon frames, surface finish tolerances and symbols, locator designators and the
// coordinate note's lines, on part files of one smart PMI.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_builder_data.h"
#include "dbio/src/UG/RD_UG/pmi/pd_note_texts.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_coordinate_note.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_note_readers.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_dim2_read_fixture.h"
#include "support/ug_smart_pmi_fixture.h"

namespace {

constexpr int kSlot = 2;

std::string chars(const gco::stxt* s) {
  std::string out;
  if (!s || !s->string) return out;
  for (int i = 0; i < s->string->nchars; ++i) out.push_back(static_cast<char>(s->string->gco_chars[i]));
  return out;
}

struct ug_pmi_note_readers : ug_dim2_read {
  gco_block block;
  int slot_index = kSlot;
  tag_t smart = 0;
  int opened = 0;
  double size = 0.0;  // the note's lettering size as NX gives it
  void SetUp() override {
    ug_dim2_read::SetUp();
    progress_log.debug = 1;
    write_options = write_options_rec{};
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
    for (int i = 0; i <= kSlot; ++i) {
      block.slots[i].header = create_entity_header(600, i == kSlot ? GCO_DIMENSION2 : GCO_POINT, 0, 'm', 'y', 'y', 'n');
    }
    block.count = kSlot + 1;
    block.slots[kSlot].record = d;
  }
  void TearDown() override {
    block.slots[kSlot].record = nullptr;
    free_gco_block(&block);
    write_options = write_options_rec{};
    ug_dim2_read::TearDown();
  }
  // Opens the part of `spec`; the smart PMI's tag becomes the slot's id.
  void open(const smart_pmi_spec& spec) {
    const std::string text = smart_pmi_prt(spec);
    ASSERT_FALSE(text.empty());
    const std::string name = path("s" + std::to_string(++opened) + ".prt");
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(name.c_str(), &part, &st), 0) << text;
    smart = 0;
    for (tag_t o = 0; !UF_OBJ_cycle_all(part, &o) && o;) {
      int type = 0, sub = 0;
      UF_OBJ_ask_type_and_subtype(o, &type, &sub);
      if (type == UF_smart_pmi_type) smart = o;
    }
    ASSERT_NE(smart, 0u);
    block.slots[kSlot].id = static_cast<int>(smart);
    auto* p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    ASSERT_NE(p, nullptr);
    size = spec.text_size;
  }
  // The lettering size a general note's builder gives.
  double builder_size() {
    auto* p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    auto* n = dynamic_cast<NXOpen::Annotations::GeneralNote*>(NXOpen::NXObjectManager::Get(smart));
    if (!p || !n) return -1.0;
    auto* b = p->PmiManager()->PmiAttributes()->CreateGeneralNoteBuilder(n);
    const double s = b->Style()->LetteringStyle()->GeneralTextSize();
    b->Destroy();
    return s;
  }
  // One text at (10, 20) with sub-texts of the heights given and `n` characters each.
  void add_text(std::initializer_list<double> heights, int n = 4) {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (int i = 0; i < 3; ++i) t->orient[i][i] = 1;
    t->origin[0] = 10, t->origin[1] = 20;
    for (double h : heights) {
      gco::stxt* s = create_dim2_text(0);
      s->params.height = h, s->params.width = h, s->params.inter_char_spacing = 1.0;
      std::vector<int32_t> codes(static_cast<size_t>(n), 'A');
      set_stxt_codes(s, n, codes.data());
      append_dim2_stxt(t, s);
    }
    append_dim2_text(d, t);
  }
  int leader_lines() const {
    int n = 0;
    for (int i = 0; i < d->ngraphics; ++i) n += d->graphics[i]->type == 2;
    return n;
  }
  int count(const std::string& text) {
    const std::string all = log();
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  int read(const nx_pd_attribute& a) { return get_pmi_note_data(smart, &a, kSlot, &block, &slot_index); }
};

nx_pd_attribute attribute(int type, const char* name, nx_pd_value* values = nullptr, int n = 0) {
  nx_pd_attribute a;
  a.type = type, a.type_name = const_cast<char*>(name), a.values = values, a.num_values = n;
  return a;
}

TEST_F(ug_pmi_note_readers, ReaderChosenByTypeCode) {
  smart_pmi_spec spec;
  spec.attr_type = 14, spec.type_name = "Coordinate Note";
  open(spec);
  add_text({3.0});
  nx_pd_value three;
  three.type = 3;
  struct row {
    int type;
    const char* name;
    nx_pd_value* values;
    int n, result;
  };
  // A type name one letter off in case: nothing is read.
  EXPECT_EQ(read(attribute(14, "coordinate Note")), 0);
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, 3.0);
  EXPECT_EQ(d->ngraphics, 0);
  const row rows[] = {{1, "Note", nullptr, 0, 0},  {1, "Coordinate Note", nullptr, 0, 0},
                      {1, "Note", &three, 1, -1},  {1, "Coordinate Note", &three, 1, 0},
                      {18, "Note", nullptr, 0, -1}, {-1, "Coordinate Note", nullptr, 0, -1}};
  for (const row& r : rows) {
    EXPECT_EQ(read(attribute(r.type, r.name, r.values, r.n)), r.result) << r.type << " " << r.name;
  }
  // Only the two type-1 rows named "Coordinate Note" reached the note (as a coordinate note).
  EXPECT_EQ(count("DEBG : Begin get_pmi_leader_data\n"), 2);
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, size);
  EXPECT_EQ(read(attribute(14, "Coordinate Note")), 0);
  EXPECT_GT(leader_lines(), 0);  // the coordinate reader ran
}

// Lettering: a height exactly 1e-4 off the size is kept, others take it; every sub-text the
// colour; a record whose first text has no sub-text gets nothing, leaders still come.
TEST_F(ug_pmi_note_readers, LetteringAndLeaders) {
  EXPECT_EQ(pmi_gco_colour(1.0, 0.5, 0.0), 255 * 65536 + 127 * 256);
  smart_pmi_spec spec;
  spec.text_size = 2.5;
  spec.leaders = 2;
  open(spec);
  ASSERT_EQ(builder_size(), 2.5);
  add_text({2.5001, 7.0});
  ASSERT_EQ(read(attribute(10, "Note")), 0);
  const gco::Gco_char_block2* t = d->text[0];
  EXPECT_EQ(t->stxt[0]->params.height, 2.5001);
  EXPECT_EQ(t->stxt[1]->params.height, 2.5);
  EXPECT_EQ(t->stxt[1]->params.width, 2.5);
  EXPECT_EQ(t->stxt[0]->params.colour, t->stxt[1]->params.colour);
  EXPECT_EQ(leader_lines() % 2, 0);
  EXPECT_GT(leader_lines(), 0);

  free_dimension2(&d);
  d = create_dimension2(0);
  block.slots[kSlot].record = d;
  gco::Gco_char_block2* empty = create_dim2_char_block(0);
  empty->orient[0][0] = empty->orient[1][1] = empty->orient[2][2] = 1;
  append_dim2_text(d, empty);
  add_text({7.0});
  const int leaders_before = count("DEBG : Begin get_pmi_leader_data\n");
  ASSERT_EQ(read(attribute(10, "Note")), 0);
  EXPECT_EQ(d->text[1]->stxt[0]->params.height, 7.0);
  EXPECT_EQ(d->text[1]->stxt[0]->params.colour, 0);
  EXPECT_EQ(count("DEBG : Begin get_pmi_leader_data\n") - leaders_before, 2);
}

TEST_F(ug_pmi_note_readers, BalloonSizeAndFrame) {
  smart_pmi_spec spec;
  spec.pd_type = 12, spec.attr_type = 12, spec.text_size = 2.5;
  open(spec);
  add_text({2.5, 1.0});
  ASSERT_EQ(read(attribute(12, "Balloon")), 0);
  const gco::Gco_char_block2* t = d->text[0];
  EXPECT_EQ(t->stxt[0]->params.height, 2.5);  // within 1e-4 of the size: kept
  EXPECT_DOUBLE_EQ(t->stxt[1]->params.height, 1.2 * 2.5);
  ASSERT_NE(t->frame, nullptr);
  EXPECT_EQ(t->frame->type, 7);
  EXPECT_DOUBLE_EQ(t->frame->length, 11.5);  // 1.15 x 2.5 x 4 characters
  EXPECT_DOUBLE_EQ(t->frame->height, 11.5);
  EXPECT_EQ(t->frame->end_size, -1.0);
  EXPECT_EQ(t->frame->colour, t->stxt[0]->params.colour);
  EXPECT_EQ(t->frame->line_font, 1);

  // "NONE" as the stroked font map: the size itself; a second text: no frame.
  write_options.stroked_font_map_file_set = true, write_options.stroked_font_map_file = "NONE";
  free_dimension2(&d);
  d = create_dimension2(0);
  block.slots[kSlot].record = d;
  add_text({1.0});
  add_text({1.0});
  ASSERT_EQ(read(attribute(12, "Balloon")), 0);
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, 2.5);
  EXPECT_EQ(d->text[0]->frame, nullptr);
  // A file name is no "none".
  write_options.stroked_font_map_file = "fonts.map";
  d->text[0]->stxt[0]->params.height = 1.0;
  ASSERT_EQ(read(attribute(12, "Balloon")), 0);
  EXPECT_DOUBLE_EQ(d->text[0]->stxt[0]->params.height, 3.0);
}

// A single text without a sub-text gives no frame: there is nothing to take its colour from.
TEST_F(ug_pmi_note_readers, BalloonWithoutSubTextHasNoFrame) {
  smart_pmi_spec spec;
  spec.pd_type = 12, spec.attr_type = 12;
  open(spec);
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->orient[0][0] = t->orient[1][1] = t->orient[2][2] = 1;
  append_dim2_text(d, t);
  ASSERT_EQ(read(attribute(12, "Balloon")), 0);
  EXPECT_EQ(d->text[0]->frame, nullptr);
}

// The box's width sizes the frame when the slot has the extents.
TEST_F(ug_pmi_note_readers, BalloonFrameFromTheBox) {
  smart_pmi_spec spec;
  spec.pd_type = 12, spec.attr_type = 12;
  open(spec);
  add_text({size});
  const double box[8] = {30, 0, 10, 0, 30, 5, 10, 5};
  ASSERT_EQ(set_dim_extents_attr(&block, kSlot, box), 0);
  ASSERT_EQ(read(attribute(12, "Balloon")), 0);
  ASSERT_NE(d->text[0]->frame, nullptr);
  EXPECT_DOUBLE_EQ(d->text[0]->frame->length, 1.15 * 20);
}

struct sf_case {
  int finish, tolerance_type;
  const char* e;
};

TEST_F(ug_pmi_note_readers, SurfaceFinishTolerances) {
  struct row {
    sf_case c;
    int nvals, tolerance_type, value_show;
    char show;
  };
  const row rows[] = {{{4, 1, "0.8"}, 1, 5, 1, 'y'},  {{3, 5, "1.6mm"}, 1, 3, 1, 'y'},
                      {{5, 8, "x"}, 1, 1, 1, 'y'},    {{4, 9, "0.8"}, 1, 0, 0, 'n'},
                      {{2, 1, "0.8"}, 0, 0, 0, 0},   {{4, 1, ""}, 0, 0, 0, 0},
                      {{4, 0, "0.8"}, 0, 0, 0, 0}};
  for (const row& r : rows) {
    smart_pmi_spec spec;
    spec.pd_type = 9, spec.attr_type = 9, spec.leaders = 0;
    spec.values = {{0, "Finish", r.c.finish, 0, ""},
                   {0, "ToleranceType", r.c.tolerance_type, 0, ""},
                   {1, "Tolerance", 0, 0.1, ""},
                   {1, "LowerTolerance", 0, 0.05, ""},
                   {2, "E", 0, 0, r.c.e}};
    open(spec);
    free_dimension2(&d);
    d = create_dimension2(0);
    block.slots[kSlot].record = d;
    d->dim_type = 14, d->sub_type = 12;
    add_text({size});
    const size_t before = log().size();
    ASSERT_EQ(read(attribute(9, "Surface Finish", nullptr, 0)), 0);
    const std::string what = std::to_string(r.c.finish) + "/" + std::to_string(r.c.tolerance_type) + "/" + r.c.e;
    EXPECT_EQ(d->nvals, r.nvals) << what;
    const size_t message = log().find("currently not supported", before);
    EXPECT_EQ(message != std::string::npos, r.c.tolerance_type == 9) << what;
    if (r.c.tolerance_type == 9) {
      EXPECT_EQ(log().find("currently not supported", message + 1), std::string::npos);
    }
    EXPECT_EQ(d->ngraphics, 4) << what;  // closed V and top bar, not stroked
    if (r.nvals == 0) continue;
    EXPECT_DOUBLE_EQ(d->value[0], std::strtod(r.c.e, nullptr)) << what;
    EXPECT_DOUBLE_EQ(d->upper_tol_value[0], 0.1);
    EXPECT_DOUBLE_EQ(d->lower_tol_value[0], 0.05);
    const gco::dim2_value_block* f = d->appearance->first_value;
    EXPECT_EQ(f->value_show, r.value_show) << what;
    EXPECT_EQ(f->tolerance_show, r.show) << what;
    if (r.value_show) {
      EXPECT_EQ(f->tolerance_type, r.tolerance_type) << what;
      EXPECT_EQ(f->tolerance_site, 2);
    }
  }
}

// The whole road of a surface finish: the symbol string gives the sub_type, the ANSI layout
// the texts (position 0 empty), the reader the size; the symbol is drawn at that size and
// the value placed to the V's left.
TEST_F(ug_pmi_note_readers, SurfaceFinishTextsThenSymbol) {
  smart_pmi_spec spec;
  spec.pd_type = 9, spec.attr_type = 9, spec.leaders = 0;
  open(spec);
  int standard = -1;
  d->dim_type = 14, d->sub_type = parse_surface_finish_symbol("SF:ansi_surfin_mrr", &standard);
  ASSERT_EQ(standard, 2);
  std::string value = "3.2", title = "Ra";
  char* strings[1] = {value.data()};
  nx_pd_text group;
  group.title = title.data(), group.num_strings = 1, group.strings = strings;
  nx_pd_attribute a = attribute(9, "Surface Finish");
  a.num_value_datas = 1, a.value_datas = &group;
  ASSERT_EQ(add_ansi_surface_finish_text_to_dim2(d, &a), 0);
  ASSERT_EQ(read(a), 0);
  ASSERT_EQ(d->ngraphics, 4);  // closed V and top bar
  const double S = size;
  EXPECT_NEAR(d->graphics[0]->dim_graphics.dim_line.start.x, 0.7 * S, 1e-5);
  EXPECT_NEAR(d->graphics[0]->dim_graphics.dim_line.start.y, 1.4 * S, 1e-5);
  EXPECT_NEAR(d->graphics[3]->dim_graphics.dim_line.end.x, 6 * S / (1.414 * 2), 1e-5);
  const gco::stxt* v = d->text[0]->stxt[1];
  EXPECT_EQ(chars(v), "3.2");
  const double W = 1.414 * S;
  EXPECT_NEAR(v->origin.x, -0.5 * W - 3 * W / 1.414 + W, 1e-5);
  EXPECT_NEAR(v->origin.y, 1.5 * W, 1e-5);
}

// A run that strokes PMI: the surface finish is left undrawn, the locator designator drawn.
TEST_F(ug_pmi_note_readers, StrokingRunDrawsLocatorsOnly) {
  write_options.stroke_pmi = 1;
  smart_pmi_spec spec;
  spec.pd_type = 9, spec.attr_type = 9, spec.leaders = 0;
  open(spec);
  d->dim_type = 14, d->sub_type = 11;
  add_text({size});
  ASSERT_EQ(read(attribute(9, "Surface Finish")), 0);
  EXPECT_EQ(d->ngraphics, 0);

  spec.pd_type = 13, spec.attr_type = 13;
  open(spec);
  free_dimension2(&d);
  d = create_dimension2(0);
  block.slots[kSlot].record = d;
  d->dim_type = 28;
  add_text({size, size, size});
  ASSERT_EQ(read(attribute(13, "Locator")), 0);
  EXPECT_EQ(d->ngraphics, 2);
  EXPECT_EQ(d->graphics[0]->sub_type, 1);  // the circle
}

TEST_F(ug_pmi_note_readers, SurfaceFinishStandardAndAngle) {
  smart_pmi_spec spec;
  spec.pd_type = 9, spec.attr_type = 9;
  spec.values = {{0, "Standard", 2, 0, ""}, {1, "Angle", 0, 30.0, ""}};
  open(spec);
  int standard = -7;
  EXPECT_EQ(get_pmi_surface_finish_standard(smart, &standard), 0);
  EXPECT_EQ(standard, 1);  // NX's 2 is JIS
  double angle = 0.0;
  EXPECT_EQ(get_pmi_surface_finish_symbol_angle(smart, &angle), 0);
  EXPECT_EQ(angle, 30.0);
  spec.values = {{0, "Standard", 6, 0, ""}};
  open(spec);
  EXPECT_EQ(get_pmi_surface_finish_standard(smart, &standard), 0);
  EXPECT_EQ(standard, -1);
  // An object that is no surface finish: the standard is left alone.
  standard = 4;
  EXPECT_EQ(get_pmi_surface_finish_standard(part, &standard), 0);
  EXPECT_EQ(standard, 4);
}

// ---- coordinate notes ----

smart_pmi_spec coordinate_spec(int decimals, int leaders) {
  smart_pmi_spec spec;
  spec.pd_type = 14, spec.attr_type = 14, spec.type_name = "Coordinate Note";
  spec.leaders = leaders;
  spec.values = {{0, "DecimalPlace", decimals, 0, ""}, {0, "ToggleX", 1, 0, ""}, {2, "StringPrefixX", 0, 0, "X="},
                 {0, "ToggleZ", 1, 0, ""},            {2, "StringPrefixZ", 0, 0, "Z="}};
  return spec;
}

TEST_F(ug_pmi_note_readers, CoordinateNoteFromItsLeader) {
  open(coordinate_spec(2, 1));
  add_text({size, size});
  ASSERT_EQ(read(attribute(14, "Coordinate Note")), 0);
  const gco::Gco_char_block2* t = d->text[0];
  ASSERT_EQ(t->nstxt, 2);
  EXPECT_EQ(chars(t->stxt[0]), "X=12.50");
  EXPECT_EQ(t->stxt[0]->nline, 1);
  EXPECT_EQ(chars(t->stxt[1]), "Z=-3.00");
  EXPECT_EQ(t->stxt[1]->nline, 2);
  EXPECT_EQ(t->nlines, 2);
  EXPECT_EQ(t->stxt[1]->params.height, size);  // the template's size
  EXPECT_FALSE(logged("WARN : Coordinate note"));
  EXPECT_GT(leader_lines(), 0);
}

TEST_F(ug_pmi_note_readers, CoordinateNoteFallsBackToTheTrackingPoint) {
  for (int leaders : {0, 3}) {
    open(coordinate_spec(0, leaders));
    free_dimension2(&d);
    d = create_dimension2(0);
    block.slots[kSlot].record = d;
    add_text({size});
    const size_t before = log().size();
    ASSERT_EQ(read(attribute(14, "Coordinate Note")), 0);
    const std::string warning = leaders == 0 ? "WARN : Coordinate note has no leader - using the tracking point"
                                             : "WARN : Coordinate note has 3 leaders - using the tracking point";
    EXPECT_NE(log().find(warning, before), std::string::npos) << leaders;
    ASSERT_EQ(d->text[0]->nstxt, 2);
    // 0 decimals in NX: printed with 4; the attached point's coordinates.
    EXPECT_EQ(chars(d->text[0]->stxt[0]), "X=1.5000") << leaders;
    EXPECT_EQ(chars(d->text[0]->stxt[1]), "Z=7.0000") << leaders;
    if (leaders == 3) {
      EXPECT_GE(leader_lines(), 3);
    } else {
      EXPECT_EQ(leader_lines(), 0);
    }
  }
}

// Values stay whole (a 1e30 coordinate); i's zero text; a label with nothing adds no line
// and the level continues it; a byte above 127 is a negative code.
TEST_F(ug_pmi_note_readers, CoordinateNoteLines) {
  smart_pmi_spec spec = coordinate_spec(2, 1);
  spec.attach[0] = 1e30;
  spec.values.push_back({0, "ToggleI", 1, 0, ""});
  spec.values.push_back({2, "StringPrefixI", 0, 0, "I "});
  spec.values.push_back({0, "ToggleLabel", 1, 0, ""});
  spec.values.push_back({0, "ToggleLevel", 1, 0, ""});
  spec.values.push_back({2, "StringPrefixLevel", 0, 0, "LV"});
  spec.values.push_back({2, "StringSuffixLevel", 0, 0, "\xB0"});
  open(spec);
  add_text({size});
  ASSERT_EQ(read(attribute(14, "Coordinate Note")), 0);
  const gco::Gco_char_block2* t = d->text[0];
  ASSERT_EQ(t->nstxt, 4);
  EXPECT_EQ(chars(t->stxt[0]), "X=1000000000000000019884624838656.00");
  EXPECT_EQ(chars(t->stxt[2]), "I 0.00");
  EXPECT_EQ(t->stxt[3]->string->gco_chars[0], 'L');
  EXPECT_EQ(t->stxt[3]->string->gco_chars[2], -80);
  EXPECT_EQ(t->stxt[3]->nline, 4);
}

// A first text without sub-texts: the lines come from a default sub-text.
TEST_F(ug_pmi_note_readers, CoordinateNoteLinesWithoutATemplate) {
  open(coordinate_spec(2, 1));
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->orient[0][0] = t->orient[1][1] = t->orient[2][2] = 1;
  append_dim2_text(d, t);
  ASSERT_EQ(read(attribute(14, "Coordinate Note")), 0);
  ASSERT_EQ(d->text[0]->nstxt, 2);
  EXPECT_EQ(chars(d->text[0]->stxt[0]), "X=12.50");
  EXPECT_EQ(d->text[0]->stxt[1]->nline, 2);
  EXPECT_EQ(d->text[0]->stxt[1]->params.height, 0.0);
}

// Nothing shown: the sub-texts stay, the lettering still comes.
TEST_F(ug_pmi_note_readers, CoordinateNoteWithNothingShown) {
  smart_pmi_spec spec = coordinate_spec(2, 1);
  spec.values = {{0, "DecimalPlace", 2, 0, ""}};
  open(spec);
  add_text({size + 1});
  ASSERT_EQ(read(attribute(14, "Coordinate Note")), 0);
  ASSERT_EQ(d->text[0]->nstxt, 1);
  EXPECT_EQ(chars(d->text[0]->stxt[0]), "AAAA");
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, size);
}

TEST_F(ug_pmi_note_readers, NoteLinesHelpers) {
  std::vector<std::string> lines;
  EXPECT_EQ(append_note_line_text(lines, 2, ""), 1);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(append_note_line_text(lines, 2, "a"), 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "a");
  gco::dimension2* none = create_dimension2(0);
  EXPECT_EQ(add_text_lines_to_dim2(none, nullptr, lines, 3), 1);
  EXPECT_TRUE(logged("ERROR: NO main text block"));
  free_dimension2(&none);
}

// An NX Open exception inside the balloon reader: one line on standard output, then the
// End trace line, result 0.
TEST_F(ug_pmi_note_readers, ExceptionEndsTheReaderWithItsTrace) {
  smart_pmi_spec spec;
  spec.pd_type = 12, spec.attr_type = 12;
  open(spec);
  add_text({1.0});
  ug_read_state.debug = 1;
  ASSERT_EQ(UF_OBJ_delete_object(smart), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(read(attribute(12, "Balloon")), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thown in 'get_pmi_balloon_note_data' for tag " + std::to_string(smart)),
            std::string::npos)
      << out;
  EXPECT_TRUE(logged("DEBG : Begin get_pmi_balloon_note_data"));
  EXPECT_TRUE(logged("DEBG : End get_pmi_balloon_note_data [0]"));
  EXPECT_EQ(d->text[0]->frame, nullptr);
}

}  // namespace
