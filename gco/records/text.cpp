/*
 * Builds, deep-copies, extends, frees and lists text records. Both create_text forms narrow the
 * mode to 16 bits, and the long form handles 500 itself and leaves the rest to simple_mode.
 * copy_text builds its result through mode 500 and then gives it line and code arrays of its own.
 * A record owns its line array and each line owns its codes, so release has to walk the lines
 * before the array goes. Creating, copying and free_text report failures through print_gco_error,
 * while add_text_line only returns -1.
 */
#include "gco/records/text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "framework/run_log.h"

namespace {
gco::text* new_text() {
  gco::text* t = new (std::nothrow) gco::text();
  if (!t) print_gco_error(GCO_ERR_ALLOC, "create_text");
  return t;
}

void set_identity(double m[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

// text_line has no destructor, so the codes must be deleted line by line first; deleting the array
// alone would leak them. When string is set, nlines must not exceed the entries allocated, because
// the loop trusts it. Lines not filled yet hold null codes, and delete[] on null does nothing, so
// half-built copies can come here.
void release(gco::text* t) {
  if (t->string)
    for (int i = 0; i < t->nlines; ++i) delete[] t->string[i].gco_chars;
  delete[] t->string;
  delete t;
}

gco::text* simple_mode(int mode) {
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_text");
    return nullptr;
  }
  gco::text* t = new_text();
  if (!t || mode == 0) return t;
  t->params.justification = 'l';
  t->params.vjustification = 'b';
  t->params.mirror = 'n';
  t->params.height = 4.0;
  t->params.thickness = 1.0;
  t->params.width = 2.5;
  t->params.line_spacing = 1.5;
  set_identity(t->orient);
  return t;
}

// The zero fill and the limit of 19 bytes together keep the field terminated: a 25-character name
// keeps its first 19 and byte 19 stays 0. A null src gives an empty name. Taking dst as an array
// reference makes sizeof 20 rather than the size of a pointer.
void copy_font_name(char (&dst)[20], const char* src) {
  std::memset(dst, 0, sizeof dst);
  if (src) std::strncpy(dst, src, sizeof dst - 1);
}
}  // namespace

gco::text* create_text(int mode) { return simple_mode((int16_t)mode); }

gco::text* create_text(int mode, int nlines, double x, double y, double z, char justification,
                       char vjustification, char proportional, char mirror, double height,
                       double thickness, double slant, double width, double base_angle,
                       double line_spacing, double inter_char_spacing, int font_id,
                       const char* font_name) {
  // Only the low 16 bits count, so 66036 (65536 + 500) is taken as 500.
  mode = (int16_t)mode;
  if (mode != 500) return simple_mode(mode);
  gco::text* t = new_text();
  if (!t) return nullptr;
  t->nlines = nlines;
  t->origin[0] = x;
  t->origin[1] = y;
  t->origin[2] = z;
  t->params.justification = justification;
  t->params.vjustification = vjustification;
  t->params.proportional = proportional;
  t->params.mirror = mirror;
  t->params.height = height;
  t->params.thickness = thickness;
  t->params.slant = slant;
  t->params.width = width;
  t->params.base_angle = base_angle;
  t->params.line_spacing = line_spacing;
  t->params.inter_char_spacing = inter_char_spacing;
  set_identity(t->orient);
  t->font_id = font_id;
  copy_font_name(t->font_name, font_name);
  return t;
}

gco::text* copy_text(gco::text** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_text");
    return nullptr;
  }
  const gco::text* s = *src;
  const gco::text_params& p = s->params;
  // The font field may come from a file without its NUL; copy it bounded.
  char font[20];
  std::memcpy(font, s->font_name, sizeof font);
  font[19] = 0;
  // Starts with nlines 0 because no line array exists yet; the real count is set once the array is
  // allocated.
  gco::text* c = create_text(500, 0, s->origin[0], s->origin[1], s->origin[2], p.justification,
                             p.vjustification, p.proportional, p.mirror, p.height, p.thickness,
                             p.slant, p.width, p.base_angle, p.line_spacing,
                             p.inter_char_spacing, s->font_id, font);
  if (!c) {
    // create_text has already reported its allocation error, so a failure here leaves two reports.
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_text");
    return nullptr;
  }
  // A count without an array is not believed: nlines 3 with a null string gives n = 0, and the
  // copy keeps no lines.
  const int n = s->string && s->nlines > 0 ? s->nlines : 0;
  if (n > 0) {
    c->string = new (std::nothrow) gco::text_line[(size_t)n];
    if (!c->string) {
      release(c);
      print_gco_error(GCO_ERR_BAD_TYPE, "copy_text");
      return nullptr;
    }
    c->nlines = n;
    for (int i = 0; i < n; ++i) {
      const gco::text_line& line = s->string[i];
      const int m = line.gco_chars && line.nchars > 0 ? line.nchars : 0;
      c->string[i].nchars = m;
      if (m == 0) continue;
      c->string[i].gco_chars = new (std::nothrow) int32_t[(size_t)m];
      if (!c->string[i].gco_chars) {
        release(c);
        print_gco_error(GCO_ERR_BAD_TYPE, "copy_text");
        return nullptr;
      }
      std::memcpy(c->string[i].gco_chars, line.gco_chars, sizeof(int32_t) * (size_t)m);
    }
  }
  // Mode 500 left an identity orient, so the source's matrix has to be written over it afterwards.
  std::memcpy(c->orient, s->orient, sizeof c->orient);
  return c;
}

void free_text(gco::text** t) {
  if (!t || !*t) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_text");
    return;
  }
  release(*t);
  *t = nullptr;
}

void free_char_block(gco::text** t) {
  if (!t || !*t) return;
  release(*t);
  *t = nullptr;
}

// Both allocations are made before t is touched, which is what keeps the text unchanged on
// failure. The array grows by one entry per call, so each append moves all earlier lines.
int add_text_line(gco::text* t, int n, const int32_t* codes) {
  if (!t || n < 0 || (n > 0 && !codes)) return -1;
  // With a null string the stored nlines is ignored: a text created with nlines 3 and no array
  // gets its first line at index 0 and nlines becomes 1.
  const int have = t->string && t->nlines > 0 ? t->nlines : 0;
  gco::text_line* grown = new (std::nothrow) gco::text_line[(size_t)have + 1];
  if (!grown) return -1;
  int32_t* copy = nullptr;
  if (n > 0) {
    copy = new (std::nothrow) int32_t[(size_t)n];
    if (!copy) {
      delete[] grown;
      return -1;
    }
    std::memcpy(copy, codes, sizeof(int32_t) * (size_t)n);
  }
  // This copies the gco_chars pointers and not the codes, so ownership passes to grown. After it
  // only the old array may be deleted; freeing its codes as well would leave grown with dangling
  // pointers.
  for (int i = 0; i < have; ++i) grown[i] = t->string[i];
  grown[have].nchars = n;
  grown[have].gco_chars = copy;
  delete[] t->string;
  t->string = grown;
  t->nlines = have + 1;
  return 0;
}

void dump_gco_text(const gco::text* t) {
  if (!t) return;
  const gco::text_params& p = t->params;
  progress_info("----------- GCO TEXT OBJECT STRUCTURE -----------\n");
  progress_info("<int>\t\t rd->nlines = %d\n", t->nlines);
  for (int i = 0; t->string && i < t->nlines; ++i) {
    const gco::text_line& line = t->string[i];
    progress_info("<int>\t\t rd->string[%d].nchars = %d\n", i, line.nchars);
    for (int j = 0; line.gco_chars && j < line.nchars; ++j) {
      const int32_t c = line.gco_chars[j];
      // Codes outside printable ASCII are listed by number alone: 65 prints as 65 'A', 131 just as
      // 131.
      if (c >= 32 && c <= 126)
        progress_info("<int>         rd->string[%d].gco_chars[%d] = %d '%c'\n", i, j, c, (char)c);
      else
        progress_info("<int>         rd->string[%d].gco_chars[%d] = %d\n", i, j, c);
    }
  }
  progress_info("<double>\t rd->origin.x = %f\n", t->origin[0]);
  progress_info("<double>\t rd->origin.y = %f\n", t->origin[1]);
  progress_info("<double>\t rd->origin.z = %f\n", t->origin[2]);
  progress_info("<char>\t\t rd->params.justification = '%c'\n", p.justification);
  progress_info("<char>\t\t rd->params.vjustification = '%c'\n", p.vjustification);
  progress_info("<char>\t\t rd->params.proportional = '%c'\n", p.proportional);
  progress_info("<char>\t\t rd->params.mirror = '%c'\n", p.mirror);
  progress_info("<double>\t rd->params.height = %f\n", p.height);
  progress_info("<double>\t rd->params.thickness = %f\n", p.thickness);
  progress_info("<double>\t rd->params.slant = %f\n", p.slant);
  progress_info("<double>\t rd->params.width = %f\n", p.width);
  progress_info("<double>\t rd->params.base_angle = %f\n", p.base_angle);
  progress_info("<double>\t rd->params.line_spacing = %f\n", p.line_spacing);
  progress_info("<double>\t rd->params.inter_char_spacing = %f\n", p.inter_char_spacing);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      progress_info("<double>\t rd->orient[%d][%d] = %f\n", i, j, t->orient[i][j]);
  progress_info("<int>\t\t rd->font_id = %d\n", t->font_id);
  char font[20];
  std::memcpy(font, t->font_name, sizeof font);
  // %s needs a terminator and the field may lack one, so a local copy is closed and the const
  // record stays as it is.
  font[19] = 0;
  progress_info("<char*>\t rd->font_name= '%s'\n", font);
  progress_info("---------------------- END ---------------------------\n");
}

void strip_high_bits(char* s) {
  if (!s) return;
  // The byte 0xC1 becomes 0x41, 'A'; plain ASCII bytes are unchanged.
  for (; *s; ++s) *s = (char)((unsigned char)*s & 0x7F);
}
