/*
 * Builds gco records with fixed values, places them in the slots of a test_block and carries such
 * a block to a file and back. build_every_type_block runs three adders in a set order, and most
 * slot ids come from the number of slots present at that moment, so the order decides the ids.
 * Small builders feed larger ones: texts go into dimensions, curves pass through generator_of into
 * surfaces, and sub_record fills psol sub-records from field tables. After reset_reader_run_state,
 * write_block produces the file and read_file_into loads it into a read_block, whose destructor
 * releases what was read.
 */
#pragma once
// Blocks for the reader's tests: one holding every entity type the file carries, with
// values chosen so that nothing is lost by accident (no exact binary fractions only,
// negative and large numbers, texts with commas and blanks), and helpers that write a
// block and read the file back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_reader_records.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/constraint.h"
#include "gco/records/cont_def.h"
#include "gco/records/csol.h"
#include "gco/records/cst.h"
#include "gco/records/cylinder.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/espace.h"
#include "gco/records/expression.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/fillet.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/generator.h"
#include "gco/records/graphics.h"
#include "gco/records/material.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_fields.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sketch.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/text.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/records/xhatch.h"
#include "support/gco_test_block.h"
#include "testsupport/test_support.h"

namespace gcoread {

using gcotest::cell_bits;
using gcotest::cell_c;
using gcotest::cell_d;
using gcotest::cell_f;
using gcotest::cell_i;
using gcotest::cell_s;
using gcotest::cell_t;
using gcotest::make_attr;
using gcotest::make_list;
using gcotest::test_block;

// A block read back from a file, freed with the block routine.
struct read_block {
  gco_block b;
  // Stays 0 until read_file_into stores the reader's result, so a 0 says nothing before that call.
  int result = 0;
  read_block() = default;
  // Copying is ruled out because two copies would each hand the same block to free_gco_block.
  read_block(const read_block&) = delete;
  read_block& operator=(const read_block&) = delete;
  // Runs even when no read took place or the read failed, so b has to be in a state free_gco_block
  // accepts from construction on.
  ~read_block() { free_gco_block(&b); }
};

// Run-wide settings both legs use, set to their defaults around every test.
inline void reset_reader_run_state() {
  // Comes first so that the identity and options assigned below are the ones that remain.
  reset_run_state();
  translator_identity_record.identity = "qvgcoa5gco";
  // Assigning a fresh struct also resets any option added later. quiet has to be set after it, as
  // the assignment would wipe it out.
  run_options = run_options_rec{};
  run_options.quiet = 1;  // no result banner on the screen
  tess_options = tess_options_rec{};
  reset_gco_write_settings();
  reset_fsol_polygon_notes();
  progress_log.debug = 0;
}

// The realm id is not an argument of create_entity_header, so it is filled in on the finished
// header. The defaults serve ordinary entities; callers spell out all the flags only for the odd
// cases, such as the string in realm 'd'.
inline entity_header* header(int type, int layer = 3, char realm = 'm', int realm_id = 0,
                             char status = 'y', char visible = 'y', char sub = 'n') {
  entity_header* h = create_entity_header(600, type, layer, realm, status, visible, sub);
  h->realm_id = realm_id;
  return h;
}

// Attributes of every value kind, the bit set and the eight-field value among them; after
// a text of pad characters when pad is 0 or more.
inline attributes* every_kind_attributes(int pad = -1) {
  // Stays empty for a negative pad. A pad of 0 still yields the PAD attribute, with an empty text,
  // so -1 and 0 give lists of different length.
  std::vector<attribute> lead;
  if (pad >= 0) lead.push_back(make_attr('k', 5, "PAD", 't', {cell_t(std::string((size_t)pad, 'p').c_str())}));
  // Declared as 'i' although two of its eight cells are doubles, so the cell kinds cannot be told
  // from the type letter alone.
  attribute eight = make_attr('u', 2, "EIGHT", 'i',
                              {cell_i(-5), cell_i(7), cell_d(0.1), cell_i(1 << 30), cell_d(-1e-300),
                               cell_i(0), cell_i(-1), cell_i(123456)});
  // The values sit at the edges of their kinds: both ends of a 16-bit integer, INT32_MIN, and
  // 5e-324, the smallest positive double. 0.1 + 0.2 is not the double nearest 0.3, so printing it
  // with too few digits would change it. The texts cover a comma, an empty string and leading
  // blanks, and one attribute has no cells.
  std::vector<attribute> all = {
      make_attr('k', 3001, "CHARS", 'c', {cell_c('Q'), cell_c((char)0xE9), cell_c(',')}),
      make_attr('k', 3002, "SHORTS", 's', {cell_s(-32768), cell_s(32767)}),
      make_attr('u', 3003, "INTS", 'i', {cell_i(INT32_MIN), cell_i(70000)}),
      make_attr('k', 3004, "FLOATS", 'f', {cell_f(0.1f), cell_f(-3.4e38f)}),
      make_attr('k', 3005, "DOUBLES", 'd', {cell_d(0.1 + 0.2), cell_d(-1e300), cell_d(5e-324)}),
      make_attr('k', 1001, "TAG", 't', {cell_t("a, b ,c"), cell_t(""), cell_t("  lead")}),
      make_attr('k', 1, "VIEW ENT VIS BITMASK", 'i', {cell_i(13), cell_bits({0xA5, 0x80})}),
      eight,
      make_attr('u', 3007, "NO VALUES", 'n', {}),
      make_attr('u', 3008, std::string(79, 'N').c_str(), 'x', {cell_i(0), cell_i(0)}),
  };
  // The fixed attributes go behind the pad text, so changing pad alters the length of what
  // precedes them and none of their values.
  lead.insert(lead.end(), all.begin(), all.end());
  return make_list(lead);
}

// Kinds other than 'a', 'e' and 'h' fall to the default branch, which is how 'p' gets its record;
// a mistyped letter would therefore go unnoticed.
inline gco::conic* conic_of(char kind) {
  const double v[3] = {1.25, -2.5, 1e-7};
  // A rotation about the y axis: each row has length 1, as 0.36 + 0.64 = 1, and the rows are
  // perpendicular to each other.
  const double o[9] = {0.6, 0.0, -0.8, 0.0, 1.0, 0.0, 0.8, 0.0, 0.6};
  switch (kind) {
    case 'a': return create_conic(200, v, 3.3, 0.1, 6.0, o);
    case 'e': return create_conic(204, v, 0.3, 5.5, 2.25, -0.5, 1.0 / 3.0, o);
    case 'h': return create_conic(206, v, -0.7, 1.5, 0.75, -1.0, 1.0, o);
    default: return create_conic(208, v, 0.1, 2.0, -3.0, 3.0, o);
  }
}

// Besides the sections of three points and one point there is a third with count 0 and a null
// pointer, so an empty section is carried too.
inline gco::string* two_section_string() {
  const double a[9] = {0, 0, 0, 1.0 / 3, 2.0 / 3, 1, -1e10, 4, 5};
  const double b[3] = {7.5, 8.5, 9.5};
  return create_string({{301, 3, a}, {301, 1, b}, {301, 0, nullptr}});
}

inline gco::pcurve* nurbs_pcurve(int trim) {
  // Five control points of four doubles each. The fourth value is 0.7 and 0.5 at two of the
  // points, so losing it would change the curve.
  const double pts[20] = {0, 0, 0, 1, 1, 0.1, 0, 0.7, 2, 1, 0.3, 1, 3, 0, 0, 1, 4, 2, 2, 0.5};
  const double knots[7] = {0, 0, 0, 0.25, 1, 1, 1};
  const double origin[3] = {10, 20, -30};
  const double ext[2] = {0.125, 0.875};
  gco::pcurve* pc = create_pcurve(702, 3, 5, pts, knots, origin, trim, ext, 0, 1, 0, 126, 1);
  // An untrimmed curve whose range is not its knot span still keeps it.
  pc->extents[0] = 0.125;
  pc->extents[1] = 0.875;
  return pc;
}

// Every type the file carries, in slots 0..n-1 (ids and headers varied). Returns the
// number of slots added.
inline void add_curve_entities(test_block& tb) {
  // p refers to a slot inside the block and is finished with before the next add, so nothing here
  // relies on the slot staying in place when the block grows.
  gco_slot& p = tb.add(1000, -1, header(GCO_POINT), create_point(100, 0.1, -0.2, 1e308));
  p.attrs = every_kind_attributes();
  p.rels = create_relations_1700({{1022, 'k', 1}, {7, 'u', -1}, {9, 'k', 0}});
  // The id is worked out before add runs. In a block that starts empty and grows by one slot per
  // call, the point is 1000 and the four conics get 1001 to 1004.
  for (char k : {'a', 'e', 'h', 'p'}) tb.add(1000 + tb.b.count, 5, header(GCO_CONIC), conic_of(k));
  // The fixed id 77 breaks the run of rising ids, so an id cannot be derived from the slot's
  // position. The next curve continues with 1006, since this slot still counts.
  tb.add(77, -1, header(GCO_STRING, 0, 'd', 4, 'n', 'n', 'g'), two_section_string());
  const double sp[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1};
  tb.add(1000 + tb.b.count, -1, header(GCO_PCURVE), create_pcurve(700, 2, 4, sp));
  tb.add(1000 + tb.b.count, -1, header(GCO_PCURVE), create_pcurve(701, 3, 4, sp));
  tb.add(1000 + tb.b.count, -1, header(GCO_PCURVE), nurbs_pcurve(0));
  tb.add(1000 + tb.b.count, -1, header(GCO_PCURVE), nurbs_pcurve(1));
  // Two members, so each of the three arrays has two entries; the second member runs against the
  // first.
  const int32_t ids[2] = {1, 6}, dirs[2] = {1, -1}, cont[2] = {0, 2};
  tb.add(1000 + tb.b.count, -1, header(GCO_COMP_CRV), create_comp_crv(3700, 2, ids, dirs, cont, 1, 1e-6));
}

// Slots the writer handles without a record: one with no header, a removed edge and a
// design instance (written as an empty slot).
inline void add_empty_entities(test_block& tb) {
  tb.add(-1, -1, nullptr);
  tb.add(-24, -999, header(GCO_EMPTY, 0, 'm', 0, 'y', 'y', 'g'));
  tb.add(1000 + tb.b.count, -1, header(GCO_DESIGN_INSTANCE));
}

// Allocates with new[], terminator included, to pair with delete[]. The result has to be released
// that way by whoever takes it, and t must not be null.
inline char* dup(const char* t) {
  char* c = new char[std::strlen(t) + 1];
  std::strcpy(c, t);
  return c;
}

inline gco::psurface* nurbs_psurface() {
  std::vector<double> pts;
  // Twelve points of four doubles, matching the 4 by 3 grid passed below. For k = 4 the group is
  // 2.0, 0.2, -1.0, 2.0; the last value cycles through 1, 2 and 3.
  for (int k = 0; k < 12; ++k) pts.insert(pts.end(), {0.5 * k, 1.0 / (k + 1), -k * 0.25, 1.0 + k % 3});
  // The knot arrays fit the leading arguments of the call: 3 + 4 - 1 = 6 values in u and 2 + 3 - 1
  // = 4 in v. Changing an order or a point count means changing these too.
  const double u[6] = {0, 0, 0.3, 0.7, 1, 1}, v[4] = {0, 0.5, 1, 1}, o[3] = {1, 2, 3};
  return create_psurface(802, 3, 2, 4, 3, pts.data(), -0.5, u, v, o, 0, 1, 1, 0, 1, 128, 0);
}

// Uses up curve: it is freed once the generator exists, so the caller must not touch it again and
// the generator has to hold its own copy. type must name what curve really points to, since the
// void pointer carries no type of its own.
inline gco::generator* generator_of(int type, void* curve) {
  gco::generator* g = create_generator(1200, type, &curve);
  free_generator_curve(type, &curve);
  return g;
}

inline gco::string* line_string(double x) {
  const double pts[6] = {x, 0, 0, x, 1, 2};
  return create_string({{301, 2, pts}});
}

inline gco::text* text_of(const char* font) {
  gco::text* t = create_text(500, 0, 1.5, -2, 0.125, 'l', 'b', 'y', 'n', 3.5, 0.35, 0.1, 2.0, 0.75, 1.5, 1.2,
                             7, font);
  // Codes above 127 and below 0 are included, so they have to travel as signed integers rather
  // than as plain characters. The second line has no codes at all.
  const int32_t codes[3] = {65, 131, -89};
  add_text_line(t, 3, codes);
  add_text_line(t, 0, nullptr);
  const double o[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  // Spreads the flat list over rows and columns: i = 5 lands in orient[1][2].
  for (int i = 0; i < 9; ++i) t->orient[i / 3][i % 3] = o[i];
  return t;
}

// The older dimension: one value with a few of its texts, lines, an arc and a datum.
inline gco::dimension* dimension_record() {
  dimension_values v;
  v.dim_type = 2;
  v.sub_type = 1;
  v.appearance.standard = 3;
  v.appearance.value_show = 'y';
  v.appearance.angular_precision = 'd';
  std::strcpy(v.appearance.tolerance_type, "+/-");
  std::strcpy(v.appearance.first_mode, "MM");
  std::strcpy(v.appearance.second_mode, "INCH");
  v.appearance.arrow_diam = 1.25;
  v.appearance.arrow_length = 4.5;
  v.picture_number = 9;
  v.nvals = 1;
  v.value_factor = 0.5;
  v.ndimline = 2;
  v.nextline = 1;
  v.ndimarc = 1;
  v.ndatum = 1;
  v.dim_angle = 0.3;
  v.proj_angle = -0.3;
  v.associative = 'n';
  // The counts in v must be set before this call, because the entries filled in below exist only
  // to that number: ndimline = 2 allows dimline[1], while nextline, ndimarc and ndatum of 1 allow
  // index 0 only.
  gco::dimension* d = create_dimension(2700, v);
  d->value[0] = 42.125;
  d->upper_tol_value[0] = 0.1;
  d->lower_tol_value[0] = -0.05;
  d->value_text[0] = text_of("std");
  d->suffix[3] = text_of("iso");
  d->text[9] = text_of("x");
  d->dimline[1]->start = {1, 2};
  d->dimline[1]->end = {3, 4};
  d->extline[0]->visible = 'n';
  d->dimarc[0]->radius = 7.5;
  d->dimarc[0]->end_angle = 1.5;
  d->datum[0]->he_id = 1;
  d->datum[0]->dim_point = -1;
  return d;
}

// sub_type selects the geometry that is filled: 0 a line, 1 an arc, 2 to 5 a conic number. Other
// values, such as 7, leave the geometry as value-initialised.
inline gco::graphics* graphic(int sub_type) {
  auto* g = new gco::graphics();
  g->type = 2;
  g->sub_type = sub_type;
  if (sub_type == 0) g->dim_graphics.dim_line = {{1, 2}, {3, 4}};
  if (sub_type == 1) g->dim_graphics.dim_arc = {{0.5, -0.5}, 2.25, 0.1, 3.0};
  if (sub_type >= 2 && sub_type <= 5) g->dim_graphics.dim_conic = 1;
  g->visible = 'n';
  g->colour = 0xFF00FF;
  g->line_font = 2;
  g->line_density = 3;
  g->line_width = 0.35;
  // Has to equal the length of the array allocated next; change both together.
  g->nsymbols = 2;
  g->term_symbols = new int32_t[2]{0, 1};
  return g;
}

// Shared by sub-texts and whole text blocks. ngraphics and the one-element array must be kept in
// step.
inline gco::dim2_frame* frame_of(int type) {
  auto* f = new gco::dim2_frame();
  f->type = type;
  f->length = 10.5;
  f->height = 5.25;
  f->end_size = 1;
  f->colour = 3;
  f->ngraphics = 1;
  f->graphics = new int32_t[1]{2};
  return f;
}

// A dimension2 with a dual value, texts of both kinds of sub-text, every graphic geometry,
// symbols and datums.
inline gco::dimension2* dimension2_record() {
  gco::dimension2* d = create_dimension2(-2);
  d->dim_type = 1;
  d->sub_type = 4;
  d->picture_number = 3;
  d->appearance->dual_value = new gco::dim2_value_block();
  d->appearance->dual_value->value_show = 4;
  std::strcpy(d->appearance->dual_value->units, "INCH");
  d->appearance->presentation_type = 2;
  d->value_factor = 25.4;
  // Each of the five value and tolerance arrays below needs exactly this many entries.
  d->nvals = 2;
  d->value = new double[2]{10.0 / 3, -1e-3};
  d->lower_tol_value = new double[2]{-0.1, -0.2};
  d->upper_tol_value = new double[2]{0.1, 0.2};
  // These agree with the main tolerances divided by value_factor and rounded: 0.1 / 25.4 is about
  // 0.004 and 0.2 / 25.4 about 0.008.
  d->dual_lower_tol_value = new double[2]{-0.004, -0.008};
  d->dual_upper_tol_value = new double[2]{0.004, 0.008};
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->text_type = 1;
  t->nlines = 2;
  gco::stxt* a = create_dim2_text(0);
  const int32_t codes[2] = {49, 131};
  set_stxt_codes(a, 2, codes);
  a->params.font_id = 5;
  std::strcpy(a->params.font_name, "blockfont");
  a->frame = frame_of(0);
  gco::stxt* b = create_dim2_text(0);
  // The first two bytes form one UTF-8 character, so the text has 7 bytes but 6 characters. The
  // blank after the escape matters: a digit there would be read as part of the hex number.
  set_stxt_utf8(b, "\xc3\xb8 12,5");
  b->origin_in_use = 1;
  b->origin = {0.25, -0.75};
  b->score = new gco::dim2_score();
  b->score->type = 1;
  b->score->dist = 0.5;
  gco::stxt* c = create_dim2_text(0);
  // The characters go first because they are reached through the string. Setting the pointer to
  // null afterwards keeps a later free of the sub-text from releasing the string again.
  delete[] c->string->gco_chars;
  delete c->string;
  c->string = nullptr;  // a sub-text without a string
  append_dim2_stxt(t, a);
  append_dim2_stxt(t, b);
  append_dim2_stxt(t, c);
  t->origin[0] = 5;
  t->params.direction = 'r';
  t->orient[0][0] = t->orient[1][1] = t->orient[2][2] = 1;
  t->frame = frame_of(7);
  t->score = new gco::dim2_score();
  append_dim2_text(d, t);
  // A second text block without any sub-texts, next to the one holding three.
  append_dim2_text(d, create_dim2_char_block(0));
  d->dim_angle = 1.25;
  d->associative = 'y';
  d->ngraphics = 4;
  // Sub-types 0, 1, 3 and 7 give a line, an arc, a conic number and no geometry, so each branch of
  // graphic is taken once.
  d->graphics = new gco::graphics*[4]{graphic(0), graphic(1), graphic(3), graphic(7)};
  d->nsymbols = 1;
  d->term_symbols = new gco::dim2_symbol*[1]{new gco::dim2_symbol()};
  d->term_symbols[0]->type = 4;
  d->term_symbols[0]->length = 3.5;
  d->term_symbols[0]->position = {1, -1};
  d->term_symbols[0]->ngraphics = 1;
  d->term_symbols[0]->graphics = new int32_t[1]{0};
  d->ndatum = 1;
  d->datum = new gco::dim_datum*[1]{new gco::dim_datum{1, 2, 3, 4}};
  return d;
}

inline gco::xhatch* xhatch_record() {
  gco::xhatch* x = create_xhatch(-1);
  x->nbnds = 2;
  // One graphic for each of the two boundaries; the entries have to add up to ngraphics.
  x->nbnd_graphics = new int32_t[2]{1, 1};
  x->ngraphics = 2;
  x->graphics = new gco::graphics*[2]{graphic(0), graphic(2)};
  x->nents = 2;
  x->ent_list = new int32_t[2]{1, 2};
  x->angle = 0.7853981633974483;
  x->offset = 2.5;
  x->tolerance = 1e-3;
  x->nlines = 1;
  x->lines = new gco::xhatch_line*[1]{new gco::xhatch_line{{0, 0}, {10, 10}}};
  return x;
}

inline gco::fsol* fsol_record() {
  gco::fsol* f = create_fsol(2851, 5, 3);
  // Five points of three coordinates, running from -1 at k = 0 to 6 at k = 14 in steps of 0.5.
  for (int k = 0; k < 15; ++k) f->points[k] = k * 0.5 - 1;
  // Each loop is written as its point count followed by zero-based point indices. quad is one loop
  // of 4, so 5 integers; tri_hole is two loops of 3, so 8. An index must stay below the 5 points
  // of the solid.
  const int32_t quad[5] = {4, 0, 1, 2, 3}, tri_hole[8] = {3, 0, 1, 4, 3, 1, 2, 4};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 5, quad);
  // Set apart from the loops, since set_facet_loops is given only the array's length. It must
  // agree with the number of counted runs in the array.
  f->facets[0].nloops = 1;
  f->facets[0].normal[2] = 1;
  set_facet_loops(&f->facets[1].loops, &f->facets[1].loops_len, 8, tri_hole);
  f->facets[1].nloops = 2;
  f->facets[1].facet_attr = 0xFF8800;
  f->facets[2].nloops = 0;  // no loops at all
  return f;
}

inline gco::fsol2* fsol2_record() {
  gco::fsol2* f = create_fsol2(2861, 4, 2);
  for (int k = 0; k < 12; ++k) {
    f->points[k] = k + 0.25;
    f->normals[k] = k % 3 == 2 ? 1 : 0;
  }
  // Two triangles that share the edge between points 0 and 2.
  const int32_t a[4] = {3, 0, 1, 2}, b[4] = {3, 0, 2, 3};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 4, a);
  set_facet_loops(&f->facets[1].loops, &f->facets[1].loops_len, 4, b);
  for (int k = 0; k < 2; ++k) {
    f->facets[k].shape = 2;
    f->facets[k].nloops = 1;
    f->facets[k].face_id = 1;
    f->facets[k].facet_ref = k;
    f->facets[k].colour = 0x123456 + k;
  }
  // The groups must be created before they are filled. The first lists both facets, while the
  // second gets only a face id of -1 and keeps the rest as created.
  create_fsol2_groups(f, 2);
  f->groups[0].face_id = 1;
  f->groups[0].n_facets = 2;
  f->groups[0].facet_ids = new int32_t[2]{0, 1};
  f->groups[1].face_id = -1;
  return f;
}

// seed goes into the record and into the x coordinate of its location, so features made for
// different kinds differ: kind 7 yields the location 7, 0.5, -1.
inline gco::feature_info* feature_of(int seed) {
  const int32_t edges[2] = {1, 2}, faces[2] = {2, 1}, flags[2] = {1, 5}, extra[1] = {77};
  const double loc[3] = {(double)seed, 0.5, -1}, dir[3] = {0, 0, 1}, ref[3] = {1, 0, 0};
  return create_feature_info(2600, seed, 2, edges, 2, faces, flags, loc, dir, ref, 1, extra, 1, faces);
}

inline gco::cont_def* profile_of() {
  // The counts add up to the number of ids: the first group takes 1 and 2, the second takes the
  // last 1.
  const int counts[2] = {2, 1}, ids[3] = {1, 2, 1};
  const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  gco::cont_def* d = build_cont_def(2, counts, ids, 1, frame);
  d->sols[0]->doms[0]->curve_values[1] = 2.5;
  return d;
}

// A sub-record of the kind's table, every field given a value of its own.
inline void* sub_record(int kind) {
  // Kind 31 has a descriptor of its own. For the others the result is dereferenced unchecked, so a
  // kind without a table must not get here; psol_of handles 10, 14 and 15 itself.
  const psol_sub_desc& d = kind == 31 ? pthck_desc() : *psol_sub_desc_of(kind);
  // The feature is stored through the record's own address just after this, so the feature pointer
  // has to be the first member of each sub-record type.
  void* t = d.make();
  *static_cast<gco::feature_info**>(t) = feature_of(kind);
  double x = kind + 0.125;
  // Each call moves on by 1/7, so doubles taken from it differ within a record and swapped fields
  // show up. For kind 3 the first value is 3.125 + 0.142857, about 3.267857.
  auto next = [&x] { return x += 1.0 / 7; };
  for (int i = 0; i < d.nfields; ++i) {
    const psol_field& f = d.fields[i];
    switch (f.kind) {
      // Encodes kind and field position: field 2 of kind 4 holds 42.
      case psol_field_kind::i32: *psol_field_at<int32_t>(t, f.off) = kind * 10 + i; break;
      case psol_field_kind::f64: *psol_field_at<double>(t, f.off) = next(); break;
      case psol_field_kind::pair:
        *psol_field_at<double>(t, f.off) = next();
        *psol_field_at<char*>(t, f.off2) = dup(("p" + std::to_string(i) + " = 2*x, y").c_str());
        break;
      case psol_field_kind::ipair:
        *psol_field_at<int32_t>(t, f.off) = -i;
        *psol_field_at<char*>(t, f.off2) = dup("");
        break;
      case psol_field_kind::vec3:
      case psol_field_kind::f64x3:
        for (int k = 0; k < 3; ++k) psol_field_at<double>(t, f.off)[k] = next();
        break;
      case psol_field_kind::unit_vec3:
        // Fixed numbers rather than next(), because the vector must have length 1: 0.36 + 0.64 =
        // 1.
        psol_field_at<double>(t, f.off)[0] = 0.6;
        psol_field_at<double>(t, f.off)[1] = 0.8;
        psol_field_at<double>(t, f.off)[2] = 0.0;
        break;
      case psol_field_kind::frame9:
        for (int k = 0; k < 9; ++k) psol_field_at<double>(t, f.off)[k] = next();
        break;
      case psol_field_kind::matrix12:
        for (int k = 0; k < 12; ++k) psol_field_at<double>(t, f.off)[k] = next();
        break;
      case psol_field_kind::text3:
        // The middle text is empty but still allocated, so it differs from a null pointer.
        for (int k = 0; k < 3; ++k) psol_field_at<char*>(t, f.off)[k] = dup(k == 1 ? "" : "len*2");
        break;
      case psol_field_kind::i32x5:
        for (int k = 0; k < 5; ++k) psol_field_at<int32_t>(t, f.off)[k] = k - 2;
        break;
      case psol_field_kind::id_list:
        *psol_field_at<int32_t>(t, f.off) = 2;
        *psol_field_at<int32_t*>(t, f.off2) = new int32_t[2]{2, 1};
        break;
      case psol_field_kind::profile: *psol_field_at<gco::cont_def*>(t, f.off) = profile_of(); break;
      // Calls sub_record again for the nested groups. The recursion ends only as long as the table
      // for kind 31 has no field of this kind itself.
      case psol_field_kind::thick_groups:
        *psol_field_at<int32_t>(t, f.off) = 2;
        *psol_field_at<gco::pthck**>(t, f.off2) =
            new gco::pthck*[2]{static_cast<gco::pthck*>(sub_record(31)), static_cast<gco::pthck*>(sub_record(31))};
        break;
      case psol_field_kind::fillet_edges: {
        gco::fillet_point* pts[2] = {create_fillet_point(2600, 1.5, "r1", 0.25, 0, 0),
                                     create_fillet_point(2600, 2.5, "r1*2", 0.75, 3, -0.5)};
        *psol_field_at<int32_t>(t, f.off) = 1;
        *psol_field_at<gco::fillet_edge**>(t, f.off2) =
            new gco::fillet_edge*[1]{create_fillet_edge(2600, 4, 1, -1, 1.0, "a", 2.0, "", 2, pts)};
        // The points are released once the edge is made from them, so the edge has to own copies.
        free_fillet_point(&pts[0]);
        free_fillet_point(&pts[1]);
        break;
      }
      // Two parallel arrays of two entries; unlike the id list, this case writes no count beside
      // them.
      case psol_field_kind::thick_values: {
        *psol_field_at<double*>(t, f.off) = new double[2]{0.5, 1.5};
        *psol_field_at<char**>(t, f.off2) = new char*[2]{dup("t1"), dup("t1+1")};
        break;
      }
    }
  }
  // t is only a template: the record handed back is the one psol_sub_create builds from it. As t
  // is freed right after, the new record must not share its feature, texts or arrays.
  void* made = psol_sub_create(d, 2600, psol_sub_feature(t), t);
  psol_sub_free(d, &t);
  return made;
}

// Kinds 14 and 15 carry only the number of another entity, 10 carries a plane, and the rest carry
// a sub-record. prim must match kind, since sub_record returns it untyped.
inline gco::psol* psol_of(int kind) {
  gco::psol* p = create_psol(2600, kind);
  if (kind == 14 || kind == 15) {
    p->prim_id = 1;
  } else if (kind == 10) {
    const double o[3] = {0, 0, 5}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    // The origin satisfies the plane equation given by the first numbers: 1 * 5 - 5 = 0.
    p->prim = create_plane(2500, 0, 0, 1, -5, o, u, v);
  } else {
    p->prim = sub_record(kind);
  }
  return p;
}

inline gco::material* material_record() {
  const double d[2] = {7.85, -1};
  const char* texts[1] = {"steel, cold rolled"};
  // The count of 3 includes a null entry in the middle, so a gap has to keep its place. The type
  // letter must match the array passed: 'd' goes with double, 't' with char pointers, 'f' with
  // float and 's' with int16_t.
  gco::material_parameter* one[3] = {
      create_material_parameter(3601, 'k', 99991005, "DENSITY", 'd', 2, d), nullptr,
      create_material_parameter(3601, 'u', 12, "NOTE", 't', 1, texts)};
  const float f[1] = {0.5f};
  const int16_t s[2] = {-2, 300};
  gco::material_parameter* two[2] = {create_material_parameter(3601, 'k', 13, "SHINE", 'f', 1, f),
                                     create_material_parameter(3601, 'k', 14, "S", 's', 2, s)};
  return create_material(3502, "Steel", "metal", 12, 3, one, 2, two);
}

// Every other type the file carries, after the curves.
inline void add_other_entities(test_block& tb) {
  // The explicit reference return matters: without it the lambda would return a copy of the slot,
  // and the attributes attached further down could not reach the block.
  auto add = [&tb](int type, void* rec) -> gco_slot& { return tb.add(1000 + tb.b.count, 10 + type, header(type), rec); };
  add(GCO_TEXT, text_of("a font name of 19cc"));
  const double sp[32] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1};
  add(GCO_PSURFACE, create_psurface(800, 1, 1, 2, 2, sp, 0.0));
  add(GCO_PSURFACE, nurbs_psurface());
  {
    gco::generator* dir = generator_of(GCO_STRING, line_string(0));
    gco::generator* crv = generator_of(GCO_PCURVE, nurbs_pcurve(1));
    auto* tc = create_tcylinder(1100, -0.5, 2.5, dir->curve_type, &dir->curve, crv->curve_type, &crv->curve);
    // The surface was built from the curves inside the generators and has to keep copies, as both
    // generators are freed before the record is stored.
    free_generator(&dir);
    free_generator(&crv);
    add(GCO_TCYLINDER, tc);
  }
  {
    gco::string* axis = line_string(3);
    gco::generator* g = generator_of(GCO_CONIC, conic_of('e'));
    add(GCO_SREVOLUTION, create_srevolution(1300, 0.25, 6.0, &axis, &g));
    free_string(&axis);
    free_generator(&g);
  }
  {
    const double c[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
    gco::string* corners = create_string({{301, 4, c}});
    // One side is a single point and the other a whole surface, so a generator is not limited to
    // curves here.
    gco::generator* a = generator_of(GCO_POINT, create_point(100, 1, 2, 3));
    gco::generator* b = generator_of(GCO_PSURFACE, nurbs_psurface());
    add(GCO_RSURFACE, create_rsurface(1400, 1, 0, 0.1, 0.9, &corners, &a, &b));
    free_string(&corners);
    free_generator(&a);
    free_generator(&b);
  }
  add(GCO_DIMENSION, dimension_record());
  {
    gco_slot& s = add(GCO_DESIGN, create_design(900, "PART-01, rev B", 5, 1700000000, -1, 25.4));
    s.attrs = make_list({make_attr('k', 30317, "CAD_SOURCE", 't', {cell_t("NX")}),
                         make_attr('k', 30313, "QV_ATTR_READ_LEG_CODE", 'i', {cell_i(31)})});
  }
  {
    const int32_t views[2] = {1, 2};
    const uint16_t mask[2] = {0x0102, 0xFFFF};
    add(GCO_DRAWING, create_drawing(1000, "SHEET 1", 2, 25.4, 0, 0, 841, 594, 0.5, 2, views, 20, mask, 17, mask,
                                    1, 2));
  }
  {
    const double m[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    const uint16_t mask[2] = {0xA5A5, 0x0001};
    gco::view_parms parms;
    parms.hidden_line = 1;
    parms.hidden_line_width = 0.25;
    parms.section_xhatch = 0;
    add(GCO_VIEW, create_view(1602, "FRONT", 3, 1, -10, -20, 30, 40, -100, 100, 2, 2, 5, 6, m, -20, mask, 30,
                              mask, 7, 0.5, 1.5, -1.5, &parms, 1, 2, 3));
  }
  {
    const double m[9] = {0, 1, 0, 1, 0, 0, 0, 0, -1};
    add(GCO_ESPACE, create_espace(1800, "CSYS 2", 1, 2, 3, 1, 1, 2.5, m));
  }
  {
    const double o[3] = {0, 0, 1}, u[3] = {3, 0, 0}, v[3] = {0, 0.5, 0};
    gco::plane* p = create_plane(2500, 0, 0, 2, -2, o, u, v);
    // Written after creation so that whatever create_plane does with u cannot alter the length of
    // 3.
    p->uvec[0] = 3;  // as the REZUR readers leave it, not made unit
    add(GCO_PLANE, p);
  }
  {
    const double org[3] = {1, 2, 3};
    const int32_t edges[3] = {1, 2, -1};
    add(GCO_VERTEX, create_vertex(2300, org, 1, 3, edges));
    add(GCO_VERTEX, create_vertex(2300, org, 0, 0, nullptr));
    const int32_t faces[2] = {2, 7}, verts[2] = {1, 2};
    gco::edge* e = create_edge(2200, 1, 1, faces, verts);
    add(GCO_EDGE, e);
    gco::face* f = create_face(2100, 1, 2, 2, 4, -1);
    // The loops have 3 and 1 edges, which together make the 4 uses filled in below.
    f->nedges[0] = 3;
    f->nedges[1] = 1;
    const int32_t uses[4] = {1, -2, 0, 2}, dirs[4] = {1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      f->edgeptr[k] = uses[k];
      f->direction[k] = dirs[k];
      // Odd uses get an empty curve record of type -1. Use 0 gets a curve with trim 1 and use 2
      // one with trim 0.
      f->edgecurve[k] = k % 2 ? create_pcurve(-1) : nurbs_pcurve(k == 0);
    }
    add(GCO_FACE, f);
    gco::face* g = create_face(2100, 1, 2, 1, 2, 1);
    g->nedges[0] = 2;
    g->edgecurve[0] = nurbs_pcurve(0);  // the other use has none, so neither travels
    add(GCO_FACE, g);
    add(GCO_FACE, create_face(2100, 0, 2, 0, 0, -1));
    const int32_t nfaces[2] = {2, 1}, faceids[3] = {1, 2, 1};
    add(GCO_BSOLID, create_bsolid(2400, 0, 2, nfaces, faceids));
    // Starts one entry into nfaces, so this body has a single shell of one face and reads only the
    // first of faceids.
    add(GCO_OSOLID, create_bsolid(2400, 0, 1, nfaces + 1, faceids));
  }
  add(GCO_FSOL, fsol_record());
  // The bounds cover every kind psol_of handles, each in a slot of its own.
  for (int kind = 1; kind <= 31; ++kind) add(GCO_PSOL, psol_of(kind));
  {
    const int32_t ops[6] = {1, 2, 3, 2, -1, 1}, ids[2] = {5, 6}, breps[1] = {2};
    add(GCO_CSOL, create_csol(2800, 2, ops, ids, 1, breps));
  }
  const double pt[3] = {1, -2, 3}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
  add(GCO_CYLINDER, create_cylinder(3000, 2.5, pt, ref, axis));
  add(GCO_CONE, create_cone(3100, 2.5, 0.3, pt, ref, axis));
  add(GCO_SPHERE, create_sphere(3200, 7.25, pt, ref, axis));
  add(GCO_TORUS, create_torus(3300, 10, 1.5, pt, ref, axis));
  {
    const int32_t members[3] = {1, 2, 3};
    add(GCO_DETAIL, create_detail(2700, 3, members));
    add(GCO_DETAIL, create_detail(2700, 0, nullptr));
    // A quarter turn about z in the first nine values, followed by the translation 10, 20, 30.
    const double t[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30};
    add(GCO_DITTO, create_ditto(2710, 1, 2.0, t));
    add(GCO_DITTO, nullptr);  // written as a ditto without a detail
    // A group is stored in the same record type as a detail, told apart by 2701. The count of 2
    // takes only the first two members.
    gco_slot& g = add(GCO_GROUP, create_detail(2701, 2, members));
    g.attrs = make_list({make_attr('k', 50704, "NUM_ALLOC", 'i', {cell_i(0)})});
  }
  add(GCO_DIMENSION2, dimension2_record());
  add(GCO_XHATCH, xhatch_record());
  {
    gco::cst* c = new gco::cst();
    c->num_points = 3;
    c->inv_dir = -1;
    c->cst_pt_blk = new gco::cst_point_block[3];
    const int16_t codes[3] = {5, 112, 110};
    for (int k = 0; k < 3; ++k) {
      gco::cst_point_block& b = c->cst_pt_blk[k];
      b.constraints = codes[k];
      b.pt_lock_con = (int16_t)(k - 1);
      b.cst_pt[0] = k + 0.5;
      // The number of vectors follows from the constraint code, and each needs three doubles. A
      // code without vectors leaves the pointer as constructed.
      if (int n = cst_vector_count(codes[k])) {
        b.cst_vec = new double[3 * (size_t)n];
        for (int i = 0; i < 3 * n; ++i) b.cst_vec[i] = i * 0.1;
      }
      if (cst_curve_count(codes[k])) b.cst_crv = new double[1]{-2.5};
    }
    add(GCO_CST, c);
  }
  {
    const double h[3] = {0.5, 0.5, 0};
    gco::Constraint_geometry* g[2] = {create_constraint_geometry(3500, 1, 1, 0, 1, h, 0.25),
                                      create_constraint_geometry(3500, 2, 4, 3, 2, h, -1)};
    add(GCO_CONSTRAINT, create_gco_constraint(3500, 16, 2, g));
    // Released after the constraint is made, so the constraint must hold its own geometry.
    free_constraint_geometry(&g[0]);
    free_constraint_geometry(&g[1]);
    add(GCO_CONSTRAINT, create_gco_constraint(3500, 3, 0, nullptr));
  }
  {
    const double cpln[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    // dims and exps share one count in the call below and must therefore have the same length.
    const int32_t a[1] = {1}, b[2] = {1, 2}, dims[2] = {2, 1}, exps[2] = {3, 2}, cons[1] = {2};
    add(GCO_SKETCH, create_sketch(3400, cpln, 1, a, 2, b, 2, dims, exps, 1, cons));
  }
  add(GCO_EXPRESSION, create_expression(3600, 0, "p12 = p3 * 2, ok", 6.5, -1e20, 1e20));
  {
    const double o[3] = {0, 0, 100}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    add(GCO_VIEW_3D, create_view_3d(3403, "ISO view", o, x, y, 0, 2.5, 1, -5, 5, 1, 250, -1, 2, -3, 4));
    // A header without a record, so the type alone has to be enough to write this slot.
    add(GCO_VIEW_3D, nullptr);
  }
  add(GCO_FSOL2, fsol2_record());
  add(GCO_MATERIAL, material_record());
  add(GCO_MATERIAL, nullptr);
}

// Expects an empty block. A slot inserted in the middle shifts every later id that is built from
// the slot count, so new entities are best added at the end.
inline void build_every_type_block(test_block& tb) {
  add_curve_entities(tb);
  add_empty_entities(tb);
  add_other_entities(tb);
}

// Writes the first count slots of block in form to path. The write's result.
inline int write_block(const gco_block& block, int form, const std::string& path) {
  ::testing::internal::CaptureStderr();
  // Standard error is captured around this call and then discarded, so a failed write shows only
  // in the returned value. googletest allows one capture of that stream at a time, so the caller
  // must not have one open.
  int rc = write_gco_file(path.c_str(), form, block.slots, block.count);
  ::testing::internal::GetCapturedStderr();
  return rc;
}

inline void read_file_into(const std::string& path, read_block& rb) {
  // Expects a fresh read_block: nothing here frees what an earlier read left in b.
  rb.result = read_gco_file(path.c_str(), &rb.b);
}

}  // namespace gcoread
