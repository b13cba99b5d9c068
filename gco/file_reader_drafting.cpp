// Record readers of the drafting types: the text with its text block, the graphic element,
// the dimension2 and the cross-hatch. The dimension2 and the cross-hatch are read straight
// into their records: each list is allocated at its count (entries empty until read), so
// a record cut short by a failure holds what was read and frees cleanly.
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/file_reader_records.h"
#include "gco/records/dimension2.h"
#include "gco/records/graphics.h"
#include "gco/records/text.h"
#include "gco/records/xhatch.h"

namespace {

int creation_failed(const char* message) {
  progress_error("%s", message);
  return -1;
}

// Hands back the result of report_gco_read_fault, so a reader can report the lack of memory and
// stop in one return statement.
int no_memory(gco_file_reader* r) { return report_gco_read_fault(r, "no memory for a drafting record"); }

// A count and that many ints into a new array (null for none).
int read_int_array(gco_file_reader* r, int32_t* n, int32_t** out, const char* count_what) {
  // The ints are read into a vector first and copied when they have all arrived, so *out and *n
  // change on success alone. For a count of 0 *out is not written, which means the record must
  // start with a null pointer there.
  int count = 0;
  int rc = read_gco_count(r, &count, 0, INT_MAX, 4, count_what);
  if (rc != 0) return rc;
  std::vector<int32_t> v;
  if ((rc = read_gco_ints(r, count, &v)) != 0) return rc;
  if (count > 0) {
    *out = new (std::nothrow) int32_t[(size_t)count];
    if (!*out) return no_memory(r);
    std::memcpy(*out, v.data(), v.size() * sizeof(int32_t));
  }
  *n = count;
  return 0;
}

// An array of count empty entries for a list of owned blocks; the count is set with it.
template <typename T>
int make_list(gco_file_reader* r, int count, T*** list, int32_t* n) {
  // The entries start as null and the count is set at once, before the caller makes any entry. A
  // failure halfway therefore leaves null entries inside the count, and the routine that frees the
  // record has to accept them.
  if (count == 0) return 0;
  *list = new (std::nothrow) T*[(size_t)count]();
  if (!*list) return no_memory(r);
  *n = count;
  return 0;
}

int read_xy(gco_file_reader* r, gco::drafting_xy* p) {
  int rc = read_gco_double(r, &p->x);
  return rc != 0 ? rc : read_gco_double(r, &p->y);
}

// An optional part: a flag of 1 is followed by the block, any other value means there is none and
// counts as success, with *out left alone. The new block is hung into its owner before its fields
// are read, so a failure further on does not lose it. The appearance, frame and score readers work
// the same way.
int read_value_block(gco_file_reader* r, gco::dim2_value_block** out) {
  int flag = 0;
  int rc = read_gco_int(r, &flag);
  if (rc != 0 || flag != 1) return rc;
  gco::dim2_value_block* v = new (std::nothrow) gco::dim2_value_block();
  if (!v) return no_memory(r);
  *out = v;
  if ((rc = read_gco_int(r, &v->value_show)) != 0 || (rc = read_gco_int(r, &v->linear_precision)) != 0 ||
      (rc = read_gco_int(r, &v->toler_precision)) != 0 ||
      (rc = read_gco_int(r, &v->fraction_denominator)) != 0 ||
      (rc = read_gco_char(r, &v->angular_precision)) != 0 ||
      (rc = read_gco_char(r, &v->decimal_separator)) != 0 ||
      (rc = read_gco_char(r, &v->suppress_trailing_zeros)) != 0 ||
      (rc = read_gco_char(r, &v->tolerance_show)) != 0 || (rc = read_gco_int(r, &v->tolerance_type)) != 0 ||
      (rc = read_gco_int(r, &v->tolerance_site)) != 0)
    return rc;
  return read_gco_string(r, v->units, (int)sizeof v->units);
}

// The two value blocks are optional one by one. Whether the second one is present matters later:
// read_dimension2_record then expects two more tolerances with each value.
int read_appearance(gco_file_reader* r, gco::dim2_appearance** out) {
  int flag = 0;
  int rc = read_gco_int(r, &flag);
  if (rc != 0 || flag != 1) return rc;
  gco::dim2_appearance* a = new (std::nothrow) gco::dim2_appearance();
  if (!a) return no_memory(r);
  *out = a;
  if ((rc = read_gco_int(r, &a->standard)) != 0 || (rc = read_gco_int(r, &a->dual_mode_display)) != 0 ||
      (rc = read_gco_int(r, &a->dual_mode_position)) != 0 || (rc = read_value_block(r, &a->first_value)) != 0 ||
      (rc = read_value_block(r, &a->dual_value)) != 0 || (rc = read_gco_int(r, &a->presentation_type)) != 0 ||
      (rc = read_gco_int(r, &a->folded)) != 0 || (rc = read_gco_int(r, &a->text_pos)) != 0)
    return rc;
  return read_gco_double(r, &a->break_pos);
}

int read_frame(gco_file_reader* r, gco::dim2_frame** out) {
  int flag = 0;
  int rc = read_gco_int(r, &flag);
  if (rc != 0 || flag != 1) return rc;
  gco::dim2_frame* f = new (std::nothrow) gco::dim2_frame();
  if (!f) return no_memory(r);
  *out = f;
  if ((rc = read_gco_int(r, &f->type)) != 0 || (rc = read_gco_double(r, &f->length)) != 0 ||
      (rc = read_gco_double(r, &f->height)) != 0 || (rc = read_gco_double(r, &f->end_size)) != 0 ||
      (rc = read_gco_int(r, &f->colour)) != 0 || (rc = read_gco_int(r, &f->int_colour)) != 0 ||
      (rc = read_gco_int(r, &f->line_font)) != 0 || (rc = read_gco_int(r, &f->line_density)) != 0 ||
      (rc = read_gco_double(r, &f->line_width)) != 0)
    return rc;
  // A frame ends in a counted list of ints, whereas a score has a single int in its graphics
  // field.
  return read_int_array(r, &f->ngraphics, &f->graphics, "frame graphic");
}

int read_score(gco_file_reader* r, gco::dim2_score** out) {
  int flag = 0;
  int rc = read_gco_int(r, &flag);
  if (rc != 0 || flag != 1) return rc;
  gco::dim2_score* s = new (std::nothrow) gco::dim2_score();
  if (!s) return no_memory(r);
  *out = s;
  if ((rc = read_gco_int(r, &s->type)) != 0 || (rc = read_gco_int(r, &s->colour)) != 0 ||
      (rc = read_gco_double(r, &s->dist)) != 0 || (rc = read_gco_int(r, &s->line_font)) != 0 ||
      (rc = read_gco_int(r, &s->line_density)) != 0 || (rc = read_gco_double(r, &s->line_width)) != 0)
    return rc;
  return read_gco_int(r, &s->graphics);
}

// Expects a sub-text fresh from create_dim2_text, whose string part exists already, because both
// branches below use it without a test.
int read_subtext(gco_file_reader* r, gco::stxt* s) {
  int rc = read_gco_int(r, &s->nline);
  int flag = 0;
  if (rc == 0) rc = read_gco_int(r, &flag);
  if (rc != 0) return rc;
  // Without character codes the string part is removed, so a null string marks a sub-text that has
  // none. Later steps must test for it, as the UTF-8 step does.
  if (flag != 1) {
    delete[] s->string->gco_chars;
    delete s->string;
    s->string = nullptr;
  } else if ((rc = read_int_array(r, &s->string->nchars, &s->string->gco_chars, "sub-text code")) != 0) {
    return rc;
  }
  gco::stxt_params& p = s->params;
  if ((rc = read_gco_int(r, &s->origin_in_use)) != 0 || (rc = read_xy(r, &s->origin)) != 0 ||
      (rc = read_gco_double(r, &s->radius)) != 0 || (rc = read_gco_double(r, &p.height)) != 0 ||
      (rc = read_gco_double(r, &p.slant)) != 0 || (rc = read_gco_double(r, &p.width)) != 0 ||
      (rc = read_gco_double(r, &p.line_spacing)) != 0 || (rc = read_gco_double(r, &p.inter_char_spacing)) != 0 ||
      (rc = read_gco_int(r, &p.colour)) != 0 || (rc = read_gco_int(r, &p.font_id)) != 0 ||
      (rc = read_gco_string(r, p.font_name, (int)sizeof p.font_name)) != 0 ||
      (rc = read_gco_int(r, &p.text_density)) != 0 || (rc = read_gco_double(r, &p.text_width)) != 0)
    return rc;
  // The font id comes after the character codes in the file, so this conversion has to wait until
  // the parameters are read.
  if (p.font_id == -2 && s->string && s->string->gco_chars) {
    // A UTF-8 buffer travels as ints of four bytes each, the first byte lowest.
    unsigned char* b = reinterpret_cast<unsigned char*>(s->string->gco_chars);
    // Works in place: each int is taken into v before its own four bytes are overwritten. The int
    // 0x64636261 becomes the bytes 61 62 63 64, "abcd", whatever the byte order of the machine.
    // nchars goes on counting ints, so the buffer has four times as many bytes.
    for (int i = 0; i < s->string->nchars; ++i) {
      const uint32_t v = (uint32_t)s->string->gco_chars[i];
      b[4 * i] = (unsigned char)v;
      b[4 * i + 1] = (unsigned char)(v >> 8);
      b[4 * i + 2] = (unsigned char)(v >> 16);
      b[4 * i + 3] = (unsigned char)(v >> 24);
    }
  }
  if ((rc = read_frame(r, &s->frame)) != 0) return rc;
  return read_score(r, &s->score);
}

// Reads the sub-texts first, then the placement of the whole block, then its own optional frame
// and score. The number of sub-texts comes from nstxt; nlines is kept as data and controls no
// loop.
int read_dim2_text(gco_file_reader* r, gco::Gco_char_block2* t) {
  int nstxt = 0;
  int rc = read_gco_int(r, &t->text_type);
  if (rc == 0) rc = read_gco_int(r, &t->nlines);
  if (rc == 0) rc = read_gco_count(r, &nstxt, 0, INT_MAX, 100, "sub-text");
  if (rc == 0) rc = make_list(r, nstxt, &t->stxt, &t->nstxt);
  for (int k = 0; rc == 0 && k < nstxt; ++k) {
    // The entry is stored in the list before it is read, so a sub-text cut short is still freed
    // with its block. If creation fails the entry stays null and the loop ends through rc.
    t->stxt[k] = create_dim2_text(0);
    rc = t->stxt[k] ? read_subtext(r, t->stxt[k]) : no_memory(r);
  }
  if (rc != 0) return rc;
  gco::char_block2_params& p = t->params;
  double orient[9];
  if ((rc = read_gco_double3(r, t->origin)) != 0 || (rc = read_gco_char(r, &p.justification)) != 0 ||
      (rc = read_gco_char(r, &p.vjustification)) != 0 || (rc = read_gco_char(r, &p.horiz_just)) != 0 ||
      (rc = read_gco_char(r, &p.proportional)) != 0 || (rc = read_gco_char(r, &p.mirror)) != 0 ||
      (rc = read_gco_char(r, &p.direction)) != 0 || (rc = read_gco_double(r, &p.base_angle)) != 0 ||
      (rc = read_gco_double9(r, orient)) != 0)
    return rc;
  // The nine values go in row by row: value 5 lands in row 1, column 2. They are read into a local
  // first, so a failure leaves the orientation of the block as it was.
  for (int i = 0; i < 9; ++i) t->orient[i / 3][i % 3] = orient[i];
  if ((rc = read_gco_int(r, &t->orientation_relative_to)) != 0 ||
      (rc = read_gco_int(r, &t->text_orientation)) != 0 ||
      (rc = read_gco_double(r, &t->text_to_dim_line_dist)) != 0 || (rc = read_frame(r, &t->frame)) != 0)
    return rc;
  return read_score(r, &t->score);
}

// Fills an existing symbol field by field in file order. On a failure the fields already read
// stay, and the graphics list at the end stays as it was.
int read_symbol(gco_file_reader* r, gco::dim2_symbol* s) {
  int rc = 0;
  if ((rc = read_gco_int(r, &s->type)) != 0 || (rc = read_gco_int(r, &s->sub_type)) != 0 ||
      (rc = read_gco_int(r, &s->assoc_graphics)) != 0 || (rc = read_gco_int(r, &s->location)) != 0 ||
      (rc = read_gco_char(r, &s->visible)) != 0 || (rc = read_gco_double(r, &s->length)) != 0 ||
      (rc = read_gco_double(r, &s->diam)) != 0 || (rc = read_gco_double(r, &s->angle)) != 0 ||
      (rc = read_gco_int(r, &s->symbol_in)) != 0 || (rc = read_gco_int(r, &s->colour)) != 0 ||
      (rc = read_gco_int(r, &s->int_colour)) != 0 || (rc = read_gco_int(r, &s->line_font)) != 0 ||
      (rc = read_gco_int(r, &s->line_density)) != 0 || (rc = read_gco_double(r, &s->line_width)) != 0 ||
      (rc = read_xy(r, &s->position)) != 0)
    return rc;
  return read_int_array(r, &s->ngraphics, &s->graphics, "symbol graphic");
}

int read_datums(gco_file_reader* r, int32_t* n, gco::dim_datum*** list) {
  int count = 0;
  int rc = read_gco_count(r, &count, 0, INT_MAX, 16, "datum");
  // A failed count skips both the list and the loop through rc. A datum is four ints, the 16 bytes
  // of the check, so 10 datums need 160 bytes left.
  if (rc == 0) rc = make_list(r, count, list, n);
  for (int k = 0; rc == 0 && k < count; ++k) {
    gco::dim_datum* d = (*list)[k] = new (std::nothrow) gco::dim_datum();
    if (!d) return no_memory(r);
    if ((rc = read_gco_int(r, &d->he_id)) != 0 || (rc = read_gco_int(r, &d->picture)) != 0 ||
        (rc = read_gco_int(r, &d->type)) != 0)
      return rc;
    // This result is tested by the loop condition, so a failure here ends the loop and is
    // returned.
    rc = read_gco_int(r, &d->dim_point);
  }
  return rc;
}

int read_graphics_list(gco_file_reader* r, int32_t* n, gco::graphics*** list) {
  int count = 0;
  // The 30 bytes are a floor, not the exact size: an element without geometry or symbols takes 33,
  // made up of six ints, one character and one double.
  int rc = read_gco_count(r, &count, 0, INT_MAX, 30, "graphic element");
  if (rc == 0) rc = make_list(r, count, list, n);
  for (int k = 0; rc == 0 && k < count; ++k) {
    (*list)[k] = new (std::nothrow) gco::graphics();
    rc = (*list)[k] ? read_dim2_graphic(r, (*list)[k]) : no_memory(r);
  }
  return rc;
}

}  // namespace

// Fills an element the caller has made and stored. The sub type, not the type, decides how much
// geometry follows, so it has to be read first.
int read_dim2_graphic(gco_file_reader* r, gco::graphics* g) {
  int rc = read_gco_int(r, &g->type);
  if (rc == 0) rc = read_gco_int(r, &g->sub_type);
  if (rc != 0) return rc;
  gco::graphics_geometry& d = g->dim_graphics;
  switch (g->sub_type) {
    case 0:
      // The end point travels y first.
      if ((rc = read_gco_double(r, &d.dim_line.start.x)) != 0 || (rc = read_gco_double(r, &d.dim_line.start.y)) != 0 ||
          (rc = read_gco_double(r, &d.dim_line.end.y)) != 0 || (rc = read_gco_double(r, &d.dim_line.end.x)) != 0)
        return rc;
      break;
    case 1:
      if ((rc = read_xy(r, &d.dim_arc.origin)) != 0 || (rc = read_gco_double(r, &d.dim_arc.radius)) != 0 ||
          (rc = read_gco_double(r, &d.dim_arc.start_angle)) != 0 ||
          (rc = read_gco_double(r, &d.dim_arc.end_angle)) != 0)
        return rc;
      break;
    // These four sub types carry a single int in place of coordinates.
    case 2:
    case 3:
    case 4:
    case 5:
      if ((rc = read_gco_int(r, &d.dim_conic)) != 0) return rc;
      break;
    // Another sub type carries no geometry, and the read goes straight on with the visibility. A
    // new sub type with data of its own needs a case here, or the fields below would be read from
    // its geometry.
    default:
      break;
  }
  // This tail is the same for each sub type. The symbols are kept as a list of ints.
  if ((rc = read_gco_char(r, &g->visible)) != 0 || (rc = read_gco_int(r, &g->colour)) != 0 ||
      (rc = read_gco_int(r, &g->line_font)) != 0 || (rc = read_gco_int(r, &g->line_density)) != 0 ||
      (rc = read_gco_double(r, &g->line_width)) != 0)
    return rc;
  return read_int_array(r, &g->nsymbols, &g->term_symbols, "graphic symbol");
}

// All or nothing, unlike the dimension2 and the cross-hatch: everything is read into locals and
// the text is made at the end. Each failure prints the creation message and leaves *place
// untouched. The block has no format number in front, which lets the older dimension reader use it
// for its text slots.
int read_gco_text_block(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of text object\n";
  int nlines = 0;
  if (read_gco_count(r, &nlines, 0, INT_MAX, 4, "text line") != 0) return creation_failed(message);
  // The character codes come before the values create_text needs, so they are held here until the
  // text exists. A line costs at least the 4 bytes of its own count, so 3 lines need 12 bytes
  // left.
  std::vector<std::vector<int32_t>> lines((size_t)nlines);
  for (int k = 0; k < nlines; ++k) {
    int n = 0;
    if (read_gco_count(r, &n, 0, INT_MAX, 4, "text character") != 0 ||
        read_gco_ints(r, n, &lines[(size_t)k]) != 0)
      return creation_failed(message);
  }
  double origin[3], values[7], orient[9];
  char flags[4];
  int font_id = 0;
  char font_name[20] = {0};
  int rc = read_gco_double3(r, origin);
  for (int k = 0; k < 4 && rc == 0; ++k) rc = read_gco_char(r, &flags[k]);
  for (int k = 0; k < 7 && rc == 0; ++k) rc = read_gco_double(r, &values[k]);
  if (rc == 0) rc = read_gco_double9(r, orient);
  if (rc == 0) rc = read_gco_int(r, &font_id);
  if (rc == 0) rc = read_gco_string(r, font_name, (int)sizeof font_name);
  if (rc != 0) return creation_failed(message);
  gco::text* t = create_text(500, nlines, origin[0], origin[1], origin[2], flags[0], flags[1], flags[2],
                             flags[3], values[0], values[1], values[2], values[3], values[4], values[5],
                             values[6], font_id, font_name);
  if (!t) return creation_failed(message);
  // The count is 0 until the line array exists, so free_text finds no lines to walk if that
  // allocation fails.
  t->nlines = 0;
  if (nlines > 0) {
    t->string = new (std::nothrow) gco::text_line[(size_t)nlines];
    if (!t->string) {
      free_text(&t);
      return creation_failed(message);
    }
    t->nlines = nlines;
    for (int k = 0; k < nlines; ++k) {
      const std::vector<int32_t>& codes = lines[(size_t)k];
      // An empty line keeps its place in the array, so the line numbers still match the file.
      if (codes.empty()) continue;
      // The character count is set after the codes are in place, so a line never claims codes it
      // does not have, also when free_text runs on a failed allocation.
      t->string[k].gco_chars = new (std::nothrow) int32_t[codes.size()];
      if (!t->string[k].gco_chars) {
        free_text(&t);
        return creation_failed(message);
      }
      std::memcpy(t->string[k].gco_chars, codes.data(), codes.size() * sizeof(int32_t));
      t->string[k].nchars = (int32_t)codes.size();
    }
  }
  for (int i = 0; i < 9; ++i) t->orient[i / 3][i % 3] = orient[i];
  *place = t;
  return 0;
}

// Reads the format number that stands before the text block in a text entity, then hands over the
// work and the result.
int read_text_record(gco_file_reader* r, void** place) {
  int format = 0;
  if (read_gco_int(r, &format) != 0) return creation_failed("Error in creation of text object\n");
  return read_gco_text_block(r, place);
}

int read_dimension2_record(gco_file_reader* r, void** place) {
  int format = 0;
  int rc = read_gco_int(r, &format);
  if (rc != 0) return rc;
  // The empty record goes into *place before anything is read into it, so from here on a plain
  // return of rc leaves the part-read dimension with the caller.
  gco::dimension2* d = create_dimension2(0);
  if (!d) return -1;  // no record is never a success
  *place = d;
  if ((rc = read_gco_int(r, &d->dim_type)) != 0 || (rc = read_gco_int(r, &d->sub_type)) != 0 ||
      (rc = read_appearance(r, &d->appearance)) != 0 || (rc = read_gco_int(r, &d->picture_number)) != 0)
    return rc;
  int nvals = 0;
  if ((rc = read_gco_count(r, &nvals, 0, INT_MAX / 5, 24, "dimension2 value")) != 0) return rc;
  // The value factor is in the file from format 8 on. For an older format the one
  // create_dimension2 gave remains, and reading it anyway would shift the values after it by 8
  // bytes.
  if (format >= 8 && (rc = read_gco_double(r, &d->value_factor)) != 0) return rc;
  // Depends on the appearance read just above. With a dual value block, each value brings five
  // doubles instead of three, so 2 values take 80 bytes rather than 48.
  const bool dual = d->appearance && d->appearance->dual_value;
  if (nvals > 0) {
    const size_t n = (size_t)nvals;
    d->value = new (std::nothrow) double[n]();
    d->lower_tol_value = new (std::nothrow) double[n]();
    d->upper_tol_value = new (std::nothrow) double[n]();
    if (dual) {
      d->dual_lower_tol_value = new (std::nothrow) double[n]();
      d->dual_upper_tol_value = new (std::nothrow) double[n]();
    }
    // The arrays are tested together and nvals is set after that, so a record that ran out of
    // memory still says it has no values.
    if (!d->value || !d->lower_tol_value || !d->upper_tol_value ||
        (dual && (!d->dual_lower_tol_value || !d->dual_upper_tol_value)))
      return no_memory(r);
    d->nvals = nvals;
  }
  // Here the numbers travel value by value, the lower tolerance before the upper one. The older
  // dimension has whole arrays instead, with the upper tolerances first, so the two readers cannot
  // share this step.
  for (int k = 0; k < nvals; ++k) {
    if ((rc = read_gco_double(r, &d->value[k])) != 0 || (rc = read_gco_double(r, &d->lower_tol_value[k])) != 0 ||
        (rc = read_gco_double(r, &d->upper_tol_value[k])) != 0)
      return rc;
    if (dual && ((rc = read_gco_double(r, &d->dual_lower_tol_value[k])) != 0 ||
                 (rc = read_gco_double(r, &d->dual_upper_tol_value[k])) != 0))
      return rc;
  }
  int ntext = 0;
  // The 100 bytes are again a floor: the three origin and nine orientation doubles of a text alone
  // take 96.
  if ((rc = read_gco_count(r, &ntext, 0, INT_MAX, 100, "dimension2 text")) != 0 ||
      (rc = make_list(r, ntext, &d->text, &d->ntext)) != 0)
    return rc;
  for (int k = 0; k < ntext; ++k) {
    d->text[k] = create_dim2_char_block(0);
    if (!d->text[k]) return no_memory(r);
    if ((rc = read_dim2_text(r, d->text[k])) != 0) return rc;
  }
  if ((rc = read_gco_double(r, &d->dim_angle)) != 0 || (rc = read_gco_double(r, &d->proj_angle)) != 0 ||
      (rc = read_gco_char(r, &d->associative)) != 0 || (rc = read_graphics_list(r, &d->ngraphics, &d->graphics)) != 0)
    return rc;
  int nsymbols = 0;
  // A symbol needs at least 89 bytes, above the 80 asked for here, so the check refuses absurd
  // counts while read_symbol notices a real shortage.
  if ((rc = read_gco_count(r, &nsymbols, 0, INT_MAX, 80, "terminator symbol")) != 0 ||
      (rc = make_list(r, nsymbols, &d->term_symbols, &d->nsymbols)) != 0)
    return rc;
  for (int k = 0; k < nsymbols; ++k) {
    d->term_symbols[k] = new (std::nothrow) gco::dim2_symbol();
    if (!d->term_symbols[k]) return no_memory(r);
    if ((rc = read_symbol(r, d->term_symbols[k])) != 0) return rc;
  }
  return read_datums(r, &d->ndatum, &d->datum);
}

// Like the dimension2, the cross-hatch is placed first and then filled, so a failure, also one
// over the type code, leaves a record that the caller frees.
int read_xhatch_record(gco_file_reader* r, void** place) {
  int format = 0;
  int rc = read_gco_int(r, &format);
  if (rc != 0) return rc;
  gco::xhatch* x = create_xhatch(0);
  if (!x) return -1;
  *place = x;
  int own_type = 0;
  if ((rc = read_gco_int(r, &own_type)) != 0) return rc;
  // The record leads with its own type code; another one would make it something else.
  if (own_type != GCO_XHATCH) return report_gco_read_fault(r, "a cross-hatch record of another type code");
  // The boundary ints, the graphic elements and the entity ints are three separate lists, each
  // with its own count in front. An empty one still has its count of 0 in the file.
  if ((rc = read_gco_int(r, &x->hatch_type)) != 0 ||
      (rc = read_int_array(r, &x->nbnds, &x->nbnd_graphics, "hatch boundary")) != 0 ||
      (rc = read_graphics_list(r, &x->ngraphics, &x->graphics)) != 0 ||
      (rc = read_int_array(r, &x->nents, &x->ent_list, "hatch entity")) != 0 ||
      (rc = read_gco_double(r, &x->angle)) != 0 || (rc = read_gco_double(r, &x->offset)) != 0 ||
      (rc = read_gco_double(r, &x->tolerance)) != 0)
    return rc;
  int nlines = 0;
  // A hatch line is two points of two doubles, exactly 32 bytes, so 5 lines need 160 bytes left.
  if ((rc = read_gco_count(r, &nlines, 0, INT_MAX, 32, "hatch line")) != 0 ||
      (rc = make_list(r, nlines, &x->lines, &x->nlines)) != 0)
    return rc;
  for (int k = 0; k < nlines; ++k) {
    // Stored in the list as it is made, so a line whose points fail to read is still freed with
    // the cross-hatch.
    gco::xhatch_line* l = x->lines[k] = new (std::nothrow) gco::xhatch_line();
    if (!l) return no_memory(r);
    if ((rc = read_xy(r, &l->start)) != 0 || (rc = read_xy(r, &l->end)) != 0) return rc;
  }
  return 0;
}
