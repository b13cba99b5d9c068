// Record layouts of the drafting types: text, older dimension, graphic element,
// cross-hatch and dimension2.
#include "gco/file_records_drafting.h"

#include <cstdint>
#include <cstring>

#include "framework/run_log.h"
#include "gco/file_records.h"

namespace {

// Writes text, dimension, cross-hatch and dimension2 records, and the smaller blocks they are
// built from. A slot writer gets its typed record, checks its main lists, then calls the block
// writers in file order, with one shared status that ends the output at the first failure. Lists
// are written as a count and then their entries. Optional blocks begin with 1 or 0 to say whether
// they follow, while a null entry in a list that must be full is an error.
int put_ints(gco_writer* w, const int32_t* v, int n, int* status) {
  for (int i = 0; i < n && *status == 0; ++i) put_gco_int(w, v[i], status);
  return *status;
}

// A count and its int list.
int put_int_list(gco_writer* w, int n, const int32_t* v, const char* what, int* status) {
  // The check precedes the count, so a negative count or a missing list does not reach the file.
  if (check_gco_list(w, n, v, what, status) != 0) return *status;
  put_gco_int(w, n, status);
  return put_ints(w, v, n, status);
}

// An absent text is a valid entry and takes a single 0. A present one is a 1 followed by the block
// without a leading layout number.
int put_text_entry(gco_writer* w, const gco::text* t, int* status) {
  put_gco_int(w, t ? 1 : 0, status);
  if (t) put_gco_text_block(w, t, status);
  return *status;
}

int put_dimension_appearance(gco_writer* w, const gco::dimension_appearance* a, int* status) {
  // The older dimension has no flag for an absent appearance, so a null one must stop the record
  // and cannot be skipped.
  if (!a) return report_missing_gco_data(w, "dimension appearance", status);
  put_gco_int(w, a->standard, status);
  put_gco_char(w, a->value_show, status);
  put_gco_char(w, a->prefix_show, status);
  put_gco_char(w, a->suffix_show, status);
  put_gco_char(w, a->text_show, status);
  put_gco_int(w, a->linear_precision, status);
  put_gco_int(w, a->toler_precision, status);
  put_gco_char(w, a->angular_precision, status);
  put_gco_char(w, a->decimal_separator, status);
  put_gco_char(w, a->tolerance_show, status);
  // The three char arrays go out with their array size as the limit, so they need no null at the
  // end when full.
  put_gco_char_field(w, a->tolerance_type, sizeof a->tolerance_type, status);
  put_gco_char(w, a->dual_mode, status);
  put_gco_char_field(w, a->first_mode, sizeof a->first_mode, status);
  put_gco_char_field(w, a->second_mode, sizeof a->second_mode, status);
  put_gco_int(w, a->arrow_type, status);
  put_gco_char(w, a->arrows_in, status);
  put_gco_double(w, a->arrow_diam, status);
  put_gco_double(w, a->arrow_length, status);
  return *status;
}

// Serves the dimension lines and the extension lines, which share one layout; the name passed in
// tells them apart in messages.
int put_dimension_lines(gco_writer* w, int n, gco::dimension_line* const* lines, const char* what,
                        int* status) {
  if (check_gco_list(w, n, lines, what, status) != 0) return *status;
  put_gco_int(w, n, status);
  for (int i = 0; i < n && *status == 0; ++i) {
    const gco::dimension_line* l = lines[i];
    // The count is already written at this point, so a null entry cannot be left out: readers
    // would take the next values for the line. The record ends in error instead.
    if (!l) return report_missing_gco_data(w, what, status);
    put_gco_char(w, l->visible, status);
    put_gco_char(w, l->start_arrow, status);
    put_gco_char(w, l->end_arrow, status);
    put_gco_double(w, l->start.x, status);
    put_gco_double(w, l->start.y, status);
    // Both ends go x first here, unlike the end point of a line in put_gco_graphic.
    put_gco_double(w, l->end.x, status);
    put_gco_double(w, l->end.y, status);
  }
  return *status;
}

// Writes four ints for each datum, so three entries take 13 ints with the count.
int put_datum_list(gco_writer* w, int n, gco::dim_datum* const* datum, int* status) {
  if (check_gco_list(w, n, datum, "datum list", status) != 0) return *status;
  put_gco_int(w, n, status);
  for (int i = 0; i < n && *status == 0; ++i) {
    const gco::dim_datum* e = datum[i];
    if (!e) return report_missing_gco_data(w, "datum entry", status);
    put_gco_int(w, e->he_id, status);
    put_gco_int(w, e->picture, status);
    put_gco_int(w, e->type, status);
    put_gco_int(w, e->dim_point, status);
  }
  return *status;
}

int put_value_block(gco_writer* w, const gco::dim2_value_block* v, int* status) {
  // The flag is the only value written for an absent block. In the appearance of a dimension2 it
  // also tells readers whether the dual tolerances follow later.
  put_gco_int(w, v ? 1 : 0, status);
  if (!v) return *status;
  put_gco_int(w, v->value_show, status);
  put_gco_int(w, v->linear_precision, status);
  put_gco_int(w, v->toler_precision, status);
  put_gco_int(w, v->fraction_denominator, status);
  put_gco_char(w, v->angular_precision, status);
  put_gco_char(w, v->decimal_separator, status);
  put_gco_char(w, v->suppress_trailing_zeros, status);
  put_gco_char(w, v->tolerance_show, status);
  put_gco_int(w, v->tolerance_type, status);
  put_gco_int(w, v->tolerance_site, status);
  return put_gco_char_field(w, v->units, sizeof v->units, status);
}

// The frame is optional for a sub-text as well as for a whole text, and both use this same layout.
int put_frame(gco_writer* w, const gco::dim2_frame* f, int* status) {
  put_gco_int(w, f ? 1 : 0, status);
  if (!f) return *status;
  put_gco_int(w, f->type, status);
  put_gco_double(w, f->length, status);
  put_gco_double(w, f->height, status);
  put_gco_double(w, f->end_size, status);
  put_gco_int(w, f->colour, status);
  put_gco_int(w, f->int_colour, status);
  put_gco_int(w, f->line_font, status);
  put_gco_int(w, f->line_density, status);
  put_gco_double(w, f->line_width, status);
  // The graphics ids come last, as a counted list, after the fields of fixed size.
  return put_int_list(w, f->ngraphics, f->graphics, "frame graphics", status);
}

int put_score(gco_writer* w, const gco::dim2_score* s, int* status) {
  put_gco_int(w, s ? 1 : 0, status);
  if (!s) return *status;
  put_gco_int(w, s->type, status);
  put_gco_int(w, s->colour, status);
  put_gco_double(w, s->dist, status);
  put_gco_int(w, s->line_font, status);
  put_gco_int(w, s->line_density, status);
  put_gco_double(w, s->line_width, status);
  // A score holds one graphics value, written as a plain int with no count, unlike the list of a
  // frame.
  return put_gco_int(w, s->graphics, status);
}

// Writes one sub-text: its codes if it has any, its placement, its font parameters, then the
// optional frame and score.
int put_stxt(gco_writer* w, const gco::stxt* s, int* status) {
  if (!s) return report_missing_gco_data(w, "dimension2 sub-text", status);
  const gco::stxt_params& p = s->params;
  put_gco_int(w, s->nline, status);
  const gco::dim2_string* str = s->string;
  // A sub-text without a string writes a 0 and goes straight on to its placement, so the code
  // count is absent too, not zero.
  put_gco_int(w, str ? 1 : 0, status);
  if (str) {
    if (check_gco_list(w, str->nchars, str->gco_chars, "sub-text codes", status) != 0)
      return *status;
    // The count is in ints for both ways of writing. With the UTF-8 buffer a count of 2 therefore
    // covers 8 bytes, not 2 characters.
    put_gco_int(w, str->nchars, status);
    // A font_id of -2 marks the buffer as bytes and not as one code per int. The id itself goes
    // out only after the codes, so a reader has the ints before it knows how to take them.
    if (p.font_id == -2) {
      // The buffer holds UTF-8 bytes; each int is four of them in little-endian order
      // whatever the host, so a reader that stores the ints back restores the bytes.
      const unsigned char* b = reinterpret_cast<const unsigned char*>(str->gco_chars);
      for (int i = 0; i < str->nchars && *status == 0; ++i) {
        // The bytes 41 42 43 44 (hex) give 0x44434241. Each byte is widened to unsigned before its
        // shift, so a top byte of 0x80 or more does not shift into the sign of an int.
        const uint32_t v = (uint32_t)b[4 * i] | (uint32_t)b[4 * i + 1] << 8 |
                           (uint32_t)b[4 * i + 2] << 16 | (uint32_t)b[4 * i + 3] << 24;
        put_gco_int(w, (int32_t)v, status);
      }
    } else {
      // Here each int is a code already and is written by value, with no change of byte order at
      // this level.
      put_ints(w, str->gco_chars, str->nchars, status);
    }
  }
  put_gco_int(w, s->origin_in_use, status);
  put_gco_double(w, s->origin.x, status);
  put_gco_double(w, s->origin.y, status);
  put_gco_double(w, s->radius, status);
  put_gco_double(w, p.height, status);
  put_gco_double(w, p.slant, status);
  put_gco_double(w, p.width, status);
  put_gco_double(w, p.line_spacing, status);
  put_gco_double(w, p.inter_char_spacing, status);
  put_gco_int(w, p.colour, status);
  put_gco_int(w, p.font_id, status);
  put_gco_char_field(w, p.font_name, sizeof p.font_name, status);
  put_gco_int(w, p.text_density, status);
  put_gco_double(w, p.text_width, status);
  // Frame and score each write their own flag, so they are called even when null; skipping the
  // call would drop that flag.
  put_frame(w, s->frame, status);
  return put_score(w, s->score, status);
}

// Writes one terminator symbol. These are whole records in a dimension2, while a graphic element
// lists its symbols as ints only.
int put_symbol(gco_writer* w, const gco::dim2_symbol* s, int* status) {
  if (!s) return report_missing_gco_data(w, "terminator symbol", status);
  put_gco_int(w, s->type, status);
  put_gco_int(w, s->sub_type, status);
  put_gco_int(w, s->assoc_graphics, status);
  put_gco_int(w, s->location, status);
  put_gco_char(w, s->visible, status);
  put_gco_double(w, s->length, status);
  put_gco_double(w, s->diam, status);
  put_gco_double(w, s->angle, status);
  put_gco_int(w, s->symbol_in, status);
  put_gco_int(w, s->colour, status);
  put_gco_int(w, s->int_colour, status);
  put_gco_int(w, s->line_font, status);
  put_gco_int(w, s->line_density, status);
  put_gco_double(w, s->line_width, status);
  put_gco_double(w, s->position.x, status);
  put_gco_double(w, s->position.y, status);
  return put_int_list(w, s->ngraphics, s->graphics, "symbol graphics", status);
}

int put_graphics_list(gco_writer* w, int n, gco::graphics* const* list, int* status) {
  if (check_gco_list(w, n, list, "graphics list", status) != 0) return *status;
  put_gco_int(w, n, status);
  // A null entry is not tested here because put_gco_graphic reports it and sets the status, which
  // ends the loop.
  for (int i = 0; i < n && *status == 0; ++i) put_gco_graphic(w, list[i], status);
  return *status;
}

}  // namespace

int put_gco_char_field(gco_writer* w, const char* field, size_t n, int* status) {
  // The length stops at the first null or at the field's size: "ABC" in an 8-byte field gives 3,
  // and 8 characters without a null give 8. A null field is written with length 0. This call has
  // no status argument, so its result is stored as the status here.
  if (*status == 0) *status = put_gco_string_n(w, field, field ? (int)strnlen(field, n) : 0);
  return *status;
}

// Takes the list as a plain pointer, so one check serves lists of every type. It looks at the
// count and the pointer only, and null entries are left to the loops that write them.
int check_gco_list(gco_writer* w, int count, const void* list, const char* what, int* status) {
  if (*status != 0) return *status;
  if (count < 0) {
    progress_error("Error - entity %d cannot be written: its %s has a negative count %d\n",
                   w->slot, what, count);
    *status = -1;
    return *status;
  }
  // A count of 0 passes with or without a list, so callers need no special case for empty lists.
  if (count > 0 && !list) return report_missing_gco_data(w, what, status);
  return 0;
}

int put_gco_text_block(gco_writer* w, const gco::text* t, int* status) {
  if (*status != 0) return *status;
  if (!t) return report_missing_gco_data(w, "text", status);
  if (check_gco_list(w, t->nlines, t->string, "text lines", status) != 0) return *status;
  // All lines are checked in a pass of their own before anything is written. A bad third line is
  // thus found before the line count and the first two lines have gone out.
  for (int i = 0; i < t->nlines; ++i)
    if (check_gco_list(w, t->string[i].nchars, t->string[i].gco_chars, "text line codes",
                       status) != 0)
      return *status;
  const gco::text_params& p = t->params;
  put_gco_int(w, t->nlines, status);
  for (int i = 0; i < t->nlines && *status == 0; ++i) {
    // Each line carries its own count, so lines may differ in length and a line with no codes is
    // just a 0.
    put_gco_int(w, t->string[i].nchars, status);
    put_ints(w, t->string[i].gco_chars, t->string[i].nchars, status);
  }
  put_gco_point(w, t->origin, status);
  put_gco_char(w, p.justification, status);
  put_gco_char(w, p.vjustification, status);
  put_gco_char(w, p.proportional, status);
  put_gco_char(w, p.mirror, status);
  put_gco_double(w, p.height, status);
  put_gco_double(w, p.thickness, status);
  put_gco_double(w, p.slant, status);
  put_gco_double(w, p.width, status);
  put_gco_double(w, p.base_angle, status);
  put_gco_double(w, p.line_spacing, status);
  put_gco_double(w, p.inter_char_spacing, status);
  put_gco_matrix(w, t->orient, status);
  // The font comes after the placement and orientation, at the very end of the block.
  put_gco_int(w, t->font_id, status);
  return put_gco_char_field(w, t->font_name, sizeof t->font_name, status);
}

// Writes one element, as used by cross-hatches and dimension2 records. The fields before and after
// the geometry are the same for every kind.
int put_gco_graphic(gco_writer* w, const gco::graphics* g, int* status) {
  if (*status != 0) return *status;
  if (!g) return report_missing_gco_data(w, "graphic element", status);
  put_gco_int(w, g->type, status);
  put_gco_int(w, g->sub_type, status);
  const gco::graphics_geometry& d = g->dim_graphics;
  // The sub_type decides how long the geometry is: four doubles for 0, five for 1 and one int for
  // 2 to 5. Any other value writes no geometry, and the visible flag follows at once. It is
  // written before the geometry so that readers can make the same choice.
  switch (g->sub_type) {
    case 0:
      // The end point goes y first: readers of the format expect that order.
      put_gco_double(w, d.dim_line.start.x, status);
      put_gco_double(w, d.dim_line.start.y, status);
      put_gco_double(w, d.dim_line.end.y, status);
      put_gco_double(w, d.dim_line.end.x, status);
      break;
    case 1:
      put_gco_double(w, d.dim_arc.origin.x, status);
      put_gco_double(w, d.dim_arc.origin.y, status);
      put_gco_double(w, d.dim_arc.radius, status);
      put_gco_double(w, d.dim_arc.start_angle, status);
      put_gco_double(w, d.dim_arc.end_angle, status);
      break;
    case 2:
    case 3:
    case 4:
    case 5:
      put_gco_int(w, d.dim_conic, status);
      break;
    default:
      break;
  }
  put_gco_char(w, g->visible, status);
  put_gco_int(w, g->colour, status);
  put_gco_int(w, g->line_font, status);
  put_gco_int(w, g->line_density, status);
  put_gco_double(w, g->line_width, status);
  return put_int_list(w, g->nsymbols, g->term_symbols, "graphic symbol list", status);
}

// Writes a text made of sub-texts, each with its own font, frame and score, and then the
// placement, frame and score of the whole.
int put_gco_dim2_text(gco_writer* w, const gco::Gco_char_block2* t, int* status) {
  if (*status != 0) return *status;
  if (!t) return report_missing_gco_data(w, "dimension2 text", status);
  // Only nstxt governs the sub-text loop, so it is checked against the list; nlines is written as
  // a plain value.
  if (check_gco_list(w, t->nstxt, t->stxt, "sub-text list", status) != 0) return *status;
  const gco::char_block2_params& p = t->params;
  put_gco_int(w, t->text_type, status);
  put_gco_int(w, t->nlines, status);
  put_gco_int(w, t->nstxt, status);
  for (int i = 0; i < t->nstxt && *status == 0; ++i) put_stxt(w, t->stxt[i], status);
  put_gco_point(w, t->origin, status);
  put_gco_char(w, p.justification, status);
  put_gco_char(w, p.vjustification, status);
  put_gco_char(w, p.horiz_just, status);
  put_gco_char(w, p.proportional, status);
  put_gco_char(w, p.mirror, status);
  put_gco_char(w, p.direction, status);
  put_gco_double(w, p.base_angle, status);
  put_gco_matrix(w, t->orient, status);
  put_gco_int(w, t->orientation_relative_to, status);
  put_gco_int(w, t->text_orientation, status);
  put_gco_double(w, t->text_to_dim_line_dist, status);
  put_frame(w, t->frame, status);
  return put_score(w, t->score, status);
}

int put_gco_text_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* t = static_cast<const gco::text*>(gco_slot_record_of(w, slot, GCO_TEXT, 0, "text record", status));
  if (!t) return *status;
  // The leading 1 belongs to the slot's record and is not in the shared block, so a text inside a
  // dimension goes without it.
  put_gco_int(w, 1, status);
  return put_gco_text_block(w, t, status);
}

// Writes the older dimension in one fixed order: appearance, values, texts, angles, lines, arcs
// and datums.
int put_gco_dimension_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* d = static_cast<const gco::dimension*>(
      gco_slot_record_of(w, slot, GCO_DIMENSION, 0, "dimension record", status));
  if (!d) return *status;
  // The appearance writer tests this too, but only after three ints have gone out; testing here
  // keeps the record from being started.
  if (!d->appearance) return report_missing_gco_data(w, "dimension appearance", status);
  // One nvals covers the values and both tolerance lists, so all three must be present as soon as
  // it is positive.
  if (check_gco_list(w, d->nvals, d->value, "dimension values", status) != 0 ||
      check_gco_list(w, d->nvals, d->upper_tol_value, "dimension upper tolerances", status) != 0 ||
      check_gco_list(w, d->nvals, d->lower_tol_value, "dimension lower tolerances", status) != 0)
    return *status;
  put_gco_int(w, 1, status);
  put_gco_int(w, d->dim_type, status);
  put_gco_int(w, d->sub_type, status);
  put_dimension_appearance(w, d->appearance, status);
  put_gco_int(w, d->picture_number, status);
  put_gco_int(w, d->nvals, status);
  put_gco_double(w, d->value_factor, status);
  // The upper tolerances precede the lower ones in the file.
  for (int i = 0; i < d->nvals && *status == 0; ++i) put_gco_double(w, d->value[i], status);
  // The lists go out whole, one after the other: with two values the order is both values, both
  // upper tolerances, both lower ones.
  for (int i = 0; i < d->nvals && *status == 0; ++i) put_gco_double(w, d->upper_tol_value[i], status);
  for (int i = 0; i < d->nvals && *status == 0; ++i) put_gco_double(w, d->lower_tol_value[i], status);
  // A list that is missing holds only absent texts.
  gco::text* const* lists[5] = {d->value_text, d->upper_tol_text, d->lower_tol_text, d->prefix,
                                d->suffix};
  // The five text lists share one size worked out from nvals. It is not written, so readers have
  // to derive the same number.
  const int n = dimension_text_list_size(d->nvals);
  for (gco::text* const* list : lists)
    for (int i = 0; i < n && *status == 0; ++i) put_text_entry(w, list ? list[i] : nullptr, status);
  // The number of free texts is fixed and not stored. A dimension without them still writes a 0
  // for every place, which keeps the angles after them where readers look.
  for (int i = 0; i < DIMENSION_FREE_TEXTS && *status == 0; ++i)
    put_text_entry(w, d->text ? d->text[i] : nullptr, status);
  put_gco_double(w, d->dim_angle, status);
  put_gco_double(w, d->proj_angle, status);
  put_gco_char(w, d->associative, status);
  put_dimension_lines(w, d->ndimline, d->dimline, "dimension line", status);
  put_dimension_lines(w, d->nextline, d->extline, "extension line", status);
  // This check comes after much of the record has gone out, so a bad arc list leaves it cut short
  // with the status set.
  if (check_gco_list(w, d->ndimarc, d->dimarc, "dimension arc", status) != 0) return *status;
  put_gco_int(w, d->ndimarc, status);
  for (int i = 0; i < d->ndimarc && *status == 0; ++i) {
    const gco::dimension_arc* a = d->dimarc[i];
    if (!a) return report_missing_gco_data(w, "dimension arc", status);
    put_gco_char(w, a->visible, status);
    put_gco_char(w, a->start_arrow, status);
    put_gco_char(w, a->end_arrow, status);
    put_gco_double(w, a->origin.x, status);
    put_gco_double(w, a->origin.y, status);
    put_gco_double(w, a->radius, status);
    put_gco_double(w, a->start_angle, status);
    put_gco_double(w, a->end_angle, status);
  }
  return put_datum_list(w, d->ndatum, d->datum, status);
}

// Writes the boundary counts, the boundary graphics, the entity list, and then the hatch lines
// themselves as pairs of points.
int put_gco_xhatch_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* x = static_cast<const gco::xhatch*>(
      gco_slot_record_of(w, slot, GCO_XHATCH, 0, "cross-hatch record", status));
  if (!x) return *status;
  put_gco_int(w, 1, status);
  // The type code is written again inside the record, right after the leading 1; leaving it out
  // would shift every later value.
  put_gco_int(w, GCO_XHATCH, status);
  put_gco_int(w, x->hatch_type, status);
  // Holds one int for each boundary, ahead of the graphics list, which has its own count.
  put_int_list(w, x->nbnds, x->nbnd_graphics, "hatch boundary counts", status);
  put_graphics_list(w, x->ngraphics, x->graphics, status);
  put_int_list(w, x->nents, x->ent_list, "hatch entity list", status);
  put_gco_double(w, x->angle, status);
  put_gco_double(w, x->offset, status);
  put_gco_double(w, x->tolerance, status);
  if (check_gco_list(w, x->nlines, x->lines, "hatch lines", status) != 0) return *status;
  put_gco_int(w, x->nlines, status);
  for (int i = 0; i < x->nlines && *status == 0; ++i) {
    const gco::xhatch_line* l = x->lines[i];
    // A null line cannot be skipped, as the count before it has promised four doubles for each
    // line.
    if (!l) return report_missing_gco_data(w, "hatch line", status);
    put_gco_double(w, l->start.x, status);
    put_gco_double(w, l->start.y, status);
    put_gco_double(w, l->end.x, status);
    put_gco_double(w, l->end.y, status);
  }
  return *status;
}

// Writes the newer dimension, whose appearance is optional and whose values may carry a second
// pair of tolerances.
int put_gco_dimension2_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* d = static_cast<const gco::dimension2*>(
      gco_slot_record_of(w, slot, GCO_DIMENSION2, 0, "dimension2 record", status));
  if (!d) return *status;
  const gco::dim2_appearance* a = d->appearance;
  // The dual tolerances depend on the dual value block, which needs an appearance; without one the
  // record has single tolerances only.
  const bool dual = a && a->dual_value;
  if (check_gco_list(w, d->nvals, d->value, "dimension2 values", status) != 0 ||
      check_gco_list(w, d->nvals, d->lower_tol_value, "dimension2 lower tolerances", status) != 0 ||
      check_gco_list(w, d->nvals, d->upper_tol_value, "dimension2 upper tolerances", status) != 0)
    return *status;
  // The dual lists are demanded only when they will be written, so a dimension without a dual
  // block may leave them null.
  if (dual &&
      (check_gco_list(w, d->nvals, d->dual_lower_tol_value, "dimension2 dual lower tolerances",
                      status) != 0 ||
       check_gco_list(w, d->nvals, d->dual_upper_tol_value, "dimension2 dual upper tolerances",
                      status) != 0))
    return *status;
  // This record leads with 8, where the other slot records here lead with 1.
  put_gco_int(w, 8, status);
  put_gco_int(w, d->dim_type, status);
  put_gco_int(w, d->sub_type, status);
  // An absent appearance is a single 0, while the older dimension treats it as an error.
  put_gco_int(w, a ? 1 : 0, status);
  if (a) {
    put_gco_int(w, a->standard, status);
    put_gco_int(w, a->dual_mode_display, status);
    put_gco_int(w, a->dual_mode_position, status);
    put_value_block(w, a->first_value, status);
    put_value_block(w, a->dual_value, status);
    put_gco_int(w, a->presentation_type, status);
    put_gco_int(w, a->folded, status);
    put_gco_int(w, a->text_pos, status);
    put_gco_double(w, a->break_pos, status);
  }
  put_gco_int(w, d->picture_number, status);
  put_gco_int(w, d->nvals, status);
  put_gco_double(w, d->value_factor, status);
  // The values go out value by value, with the lower tolerance before the upper, the opposite of
  // the older dimension. Two values take 6 doubles, or 10 with the dual tolerances, and nothing
  // but the dual block's flag tells readers which it is.
  for (int i = 0; i < d->nvals && *status == 0; ++i) {
    put_gco_double(w, d->value[i], status);
    put_gco_double(w, d->lower_tol_value[i], status);
    put_gco_double(w, d->upper_tol_value[i], status);
    if (dual) {
      put_gco_double(w, d->dual_lower_tol_value[i], status);
      put_gco_double(w, d->dual_upper_tol_value[i], status);
    }
  }
  if (check_gco_list(w, d->ntext, d->text, "dimension2 text list", status) != 0) return *status;
  put_gco_int(w, d->ntext, status);
  // A null text is not a valid entry here: put_gco_dim2_text reports it and the status ends the
  // loop.
  for (int i = 0; i < d->ntext && *status == 0; ++i) put_gco_dim2_text(w, d->text[i], status);
  put_gco_double(w, d->dim_angle, status);
  put_gco_double(w, d->proj_angle, status);
  put_gco_char(w, d->associative, status);
  put_graphics_list(w, d->ngraphics, d->graphics, status);
  // The symbols are checked only when their turn comes, so a failure here follows a record already
  // partly written.
  if (check_gco_list(w, d->nsymbols, d->term_symbols, "terminator symbols", status) != 0)
    return *status;
  put_gco_int(w, d->nsymbols, status);
  for (int i = 0; i < d->nsymbols && *status == 0; ++i) put_symbol(w, d->term_symbols[i], status);
  // The datum list closes the record and has the same layout as in the older dimension.
  return put_datum_list(w, d->ndatum, d->datum, status);
}
