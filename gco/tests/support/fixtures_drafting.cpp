/*
 * Fills drafting and material records by hand, with lists, nested parts and optional parts
 * present, so that tests can exercise them. Small builders for texts and for line, arc and
 * reference elements are reused by the hatch and the two dimension builders. Each list is set
 * together with its count, and the two must agree. Values are mostly distinct, so a field that is
 * lost or swapped shows up in a comparison.
 */
#include "support/fixtures_drafting.h"

#include <cstring>

namespace drafting_fixture {

// The literal is split because a hex escape takes in every hex digit that follows; written
// together, the 5 would become part of the escape after \x98.
const char* const kUtf8SubText = "\xC3\x98" "5";  // "Ø5"

gco::text* make_text() {
  gco::text* t = create_text(500, 0, 1, 2, 3, 'c', 'm', 'y', 'n', 3.5, 0.35, 0.1, 2.0, 0.25,
                             1.2, 0.4, 7, "ISO");
  const int32_t l1[2] = {'A', 'B'};
  // The second code is negative because it is a byte above 127 read as signed: 150 - 256 = -106.
  const int32_t l2[2] = {131, -106};
  add_text_line(t, 2, l1);
  add_text_line(t, 2, l2);
  t->orient[0][1] = 0.5;  // not the identity, so a copy must carry it
  return t;
}

gco::graphics* make_line(int nsymbols) {
  gco::graphics* g = new gco::graphics();
  // The type has to match the dim_graphics member that is filled: 0 goes with dim_line here, 1
  // with dim_arc in make_arc and 2 with dim_conic in make_ref.
  g->type = 0;
  g->sub_type = 0;
  g->dim_graphics.dim_line = {{1, 2}, {3, 4}};
  g->visible = 'y';
  g->colour = 5;
  g->line_font = 2;
  g->line_density = 1;
  g->line_width = 0.25;
  // Without symbols the count and the list stay as constructed. Otherwise the references are
  // numbered from 0, so nsymbols of 1 gives the single reference 0.
  if (nsymbols > 0) {
    g->nsymbols = nsymbols;
    g->term_symbols = new int32_t[nsymbols];
    for (int i = 0; i < nsymbols; ++i) g->term_symbols[i] = i;
  }
  return g;
}

gco::graphics* make_arc() {
  gco::graphics* g = new gco::graphics();
  g->type = 1;
  g->sub_type = 1;
  g->dim_graphics.dim_arc = {{5, 6}, 2, 0.5, 1.5};
  g->visible = 'n';
  g->line_font = 4;
  g->line_density = 3;
  return g;
}

gco::graphics* make_ref(int sub_type, int id) {
  gco::graphics* g = new gco::graphics();
  g->type = 2;
  g->sub_type = sub_type;
  // The id goes into dim_conic whatever the sub_type is, so a pcurve reference is stored there as
  // well.
  g->dim_graphics.dim_conic = id;
  g->line_font = 1;
  return g;
}

gco::xhatch* make_xhatch() {
  gco::xhatch* x = create_xhatch(-1);
  x->nbnds = 2;
  // The boundaries share one flat graphics list, and these counts split it: the first three
  // elements belong to the first boundary, the last two to the second. Their sum must equal
  // ngraphics, 3 + 2 = 5.
  x->nbnd_graphics = new int32_t[2]{3, 2};
  x->ngraphics = 5;
  x->graphics = new gco::graphics*[5]{make_line(), make_arc(), make_ref(2, 21), make_line(1),
                                      make_ref(3, 22)};
  x->nents = 5;
  x->ent_list = new int32_t[5]{11, 12, 13, 14, 15};
  x->angle = 0.785;
  x->offset = 1.5;
  x->tolerance = 0.01;
  x->nlines = 2;
  x->lines = new gco::xhatch_line*[2]{new gco::xhatch_line{{0, 0}, {1, 1}},
                                      new gco::xhatch_line{{0, 1}, {1, 2}}};
  return x;
}

gco::dimension* make_dimension() {
  gco::dimension* d = new gco::dimension();
  d->dim_type = 1;
  d->sub_type = 2;
  d->appearance = new gco::dimension_appearance();
  d->appearance->standard = 2;
  d->appearance->value_show = 'y';
  std::strcpy(d->appearance->tolerance_type, "LIMIT");
  std::strcpy(d->appearance->first_mode, "MM");
  d->appearance->arrow_diam = 1.0;
  d->appearance->arrow_length = 3.0;
  d->picture_number = 4;
  d->nvals = 1;
  d->value_factor = 1.0;
  d->value = new double[1]{10.0};
  d->lower_tol_value = new double[1]{-0.1};
  d->upper_tol_value = new double[1]{0.2};
  // The text lists take their length from dimension_text_list_size, not from nvals. The empty
  // parentheses set every entry to null, so the entries not filled below read as absent texts.
  const int n = dimension_text_list_size(1);
  d->value_text = new gco::text*[n]();
  d->value_text[0] = make_text();
  d->upper_tol_text = new gco::text*[n]();
  d->lower_tol_text = new gco::text*[n]();
  d->prefix = new gco::text*[n]();
  d->suffix = new gco::text*[n]();
  d->text = new gco::text*[DIMENSION_FREE_TEXTS]();
  d->text[0] = make_text();
  d->dim_angle = 0.5;
  d->associative = 'y';
  d->ndimline = 1;
  // Array and entry are allocated separately, so releasing such a list means deleting each entry
  // and then the array. The same holds for the arcs, datums and extension lines.
  d->dimline = new gco::dimension_line*[1]{new gco::dimension_line{'y', 'a', 'b', {0, 0}, {10, 0}}};
  d->nextline = 1;
  d->extline = new gco::dimension_line*[1]{new gco::dimension_line{'y', 'n', 'n', {0, 0}, {0, 5}}};
  d->ndimarc = 1;
  d->dimarc = new gco::dimension_arc*[1]{new gco::dimension_arc{'y', 'n', 'a', {1, 1}, 2, 0, 1}};
  d->ndatum = 1;
  d->datum = new gco::dim_datum*[1]{new gco::dim_datum{3, 0, 2, 1}};
  return d;
}

gco::dimension2* make_dimension2() {
  gco::dimension2* d = create_dimension2(-2);
  d->sub_type = 4;
  // Starts from the first value block so that both agree except for the units, which are set on
  // the next line. It needs create_dimension2 to have made the appearance and its first block.
  d->appearance->dual_value = new gco::dim2_value_block(*d->appearance->first_value);
  std::strcpy(d->appearance->dual_value->units, "IN");
  d->picture_number = 2;
  d->nvals = 2;
  d->value_factor = 1.0;
  d->value = new double[2]{25.0, 30.0};
  d->lower_tol_value = new double[2]{-0.1, -0.2};
  d->upper_tol_value = new double[2]{0.1, 0.2};
  d->dual_lower_tol_value = new double[2]{-0.004, -0.008};
  d->dual_upper_tol_value = new double[2]{0.004, 0.008};

  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->text_type = 1;
  t->nlines = 1;
  t->origin[0] = 4;
  // Only the diagonal is written, which makes the orientation the identity when the other entries
  // are 0.
  t->orient[0][0] = t->orient[1][1] = t->orient[2][2] = 1;
  gco::stxt* s1 = create_dim2_text(0);
  const int32_t codes[2] = {'M', 167};
  // The two sub-texts are filled in different ways, this one from character codes and s2 from
  // UTF-8, so both forms occur in one text.
  set_stxt_codes(s1, 2, codes);
  s1->params.height = 3.5;
  std::strcpy(s1->params.font_name, "blockfont");
  s1->frame = new gco::dim2_frame();
  s1->frame->type = 0;
  s1->frame->ngraphics = 2;
  s1->frame->graphics = new int32_t[2]{0, 1};
  s1->score = new gco::dim2_score();
  s1->score->type = 0;
  s1->score->graphics = 2;
  gco::stxt* s2 = create_dim2_text(0);
  set_stxt_utf8(s2, kUtf8SubText);
  s2->nline = 1;
  // The order of these calls fixes the order of the sub-texts; kUtf8SubText is expected in the
  // second.
  append_dim2_stxt(t, s1);
  append_dim2_stxt(t, s2);
  t->frame = new gco::dim2_frame();
  t->frame->type = 7;
  t->score = new gco::dim2_score();
  append_dim2_text(d, t);

  d->dim_angle = 0.1;
  d->proj_angle = 0.2;
  d->ngraphics = 12;
  d->graphics = new gco::graphics*[12];
  // Cycles through line, arc and reference, four of each. The references fall on i = 2, 5, 8 and
  // 11 and so carry the ids 42, 45, 48 and 51. Each line has one symbol reference, 0, in step with
  // the single symbol made below.
  for (int i = 0; i < 12; ++i)
    d->graphics[i] = i % 3 == 0 ? make_line(1) : i % 3 == 1 ? make_arc() : make_ref(4, 40 + i);
  d->nsymbols = 1;
  d->term_symbols = new gco::dim2_symbol*[1]{new gco::dim2_symbol()};
  d->term_symbols[0]->type = 1;
  d->term_symbols[0]->sub_type = 3;
  d->term_symbols[0]->location = 1;
  d->term_symbols[0]->ngraphics = 1;
  d->term_symbols[0]->graphics = new int32_t[1]{0};
  d->ndatum = 1;
  d->datum = new gco::dim_datum*[1]{new gco::dim_datum{5, 0, 8, 1}};
  return d;
}

gco::material* make_material() {
  const double d[2] = {0.5, 0.75};
  const char* texts[1] = {"polished"};
  // The type letter must fit the array behind it: 'd' comes with doubles and 't' with strings, and
  // the count before the array is its length.
  gco::material_parameter* first[2] = {
      create_material_parameter(3601, 'k', 7, "DENSITY", 'd', 2, d),
      create_material_parameter(3601, 'u', 8, "FINISH", 't', 1, texts)};
  // An absent entry still counts, so this list is passed with length 1.
  gco::material_parameter* second[1] = {nullptr};
  return create_material(3502, "STEEL", "mild steel", 12, 2, first, 1, second);
}

}  // namespace drafting_fixture
