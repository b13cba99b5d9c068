/*
 * Creates, deep-copies, edits and frees the newer dimension record and the nested texts, strings,
 * frames, scores, symbols and appearance below it. Each copy routine duplicates one level and
 * calls the routines for the levels beneath, and the free routines follow the same tree. The
 * copies share a pattern: pointers taken over from the source are replaced before any failure path
 * can free them, and a failed copy releases what it has built so far. Appending hands ownership of
 * the item to the list.
 */
#include "gco/records/dimension2.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "framework/run_log.h"

namespace {
// Shared by the three create routines here, so failures in texts and char blocks are also reported
// under this name.
constexpr const char* kName = "create_dimension2";
constexpr const char* kCopy = "copy_dimension2";

// Like the other free helpers, takes the address of the owning pointer and nulls it, so a repeated
// call does nothing.
void free_frame(gco::dim2_frame** f) {
  if (!f || !*f) return;
  delete[] (*f)->graphics;
  delete *f;
  *f = nullptr;
}

void free_score(gco::dim2_score** s) {
  if (!s || !*s) return;
  delete *s;
  *s = nullptr;
}

void free_string(gco::dim2_string** s) {
  if (!s || !*s) return;
  delete[] (*s)->gco_chars;
  delete *s;
  *s = nullptr;
}


// The two value blocks are released by plain delete, so they must not come to own memory without a
// change here.
void free_appearance(gco::dim2_appearance** a) {
  if (!a || !*a) return;
  delete (*a)->first_value;
  delete (*a)->dual_value;
  delete *a;
  *a = nullptr;
}

void free_symbol(gco::dim2_symbol** s) {
  if (!s || !*s) return;
  delete[] (*s)->graphics;
  delete *s;
  *s = nullptr;
}

// A new copy of n ints (null for none). ok becomes false when memory runs out.
int32_t* copy_ints(const int32_t* src, int n, bool* ok) {
  if (n <= 0) return nullptr;
  // The trailing parentheses zero the array, so a null source with a positive n yields n zeros.
  int32_t* c = new (std::nothrow) int32_t[(size_t)n]();
  if (!c) {
    *ok = false;
    return nullptr;
  }
  if (src) std::memcpy(c, src, sizeof(int32_t) * (size_t)n);
  return c;
}

// A new array of n doubles, the source's values or zeros when it has none.
double* copy_doubles(const double* src, int n, bool* ok) {
  if (n <= 0) return nullptr;
  double* c = new (std::nothrow) double[(size_t)n]();
  if (!c) {
    *ok = false;
    return nullptr;
  }
  if (src) std::memcpy(c, src, sizeof(double) * (size_t)n);
  return c;
}

// A list of n copies made by copy_one; entries that are null in the source stay null.
template <typename T, typename F>
T** copy_list(T* const* src, int n, F copy_one, bool* ok) {
  // Once ok is false this returns null at once, which lets callers chain several copies and test
  // ok only at the end.
  if (!*ok || !src || n <= 0) return nullptr;
  T** c = new (std::nothrow) T*[(size_t)n]();
  if (!c) {
    *ok = false;
    return nullptr;
  }
  for (int i = 0; i < n; ++i) {
    if (!src[i]) continue;
    c[i] = copy_one(src[i]);
    // A failed entry stays null and the loop goes on. The partial list is still returned, and the
    // caller must free it when ok is false.
    if (!c[i]) *ok = false;
  }
  return c;
}

// The list pointer is taken by reference and nulled, but the count is left alone, so a record that
// lives on must reset it.
template <typename T, typename F>
void free_list(T**& list, int n, F free_one) {
  if (!list) return;
  for (int i = 0; i < n; ++i) free_one(&list[i]);
  delete[] list;
  list = nullptr;
}

// blank selects the spaces used by mode 1 of create_dimension2; otherwise the block gets the
// working defaults of mode -2. No error is logged here, as the caller does that.
gco::dim2_value_block* default_value_block(bool blank) {
  gco::dim2_value_block* v = new (std::nothrow) gco::dim2_value_block();
  if (!v) return nullptr;
  if (blank) {
    v->angular_precision = ' ';
    v->decimal_separator = ' ';
    v->suppress_trailing_zeros = ' ';
    v->tolerance_show = ' ';
  } else {
    v->value_show = 1;
    v->angular_precision = 'l';
    v->decimal_separator = '.';
    v->suppress_trailing_zeros = 'y';
    v->tolerance_show = 'n';
    std::strcpy(v->units, "MM");
  }
  return v;
}

// Grows an owned pointer list by one entry holding item. 0 or -1 (list unchanged).
template <typename T>
int append_to(T**& list, int32_t& count, T* item) {
  // A null list counts as empty whatever its count says, so a stale count cannot cause reads from
  // it.
  const int have = list && count > 0 ? count : 0;
  T** grown = new (std::nothrow) T*[(size_t)have + 1];
  if (!grown) return -1;
  for (int i = 0; i < have; ++i) grown[i] = list[i];
  grown[have] = item;
  // Only the old pointer array is deleted. The items have moved to the new array and keep their
  // owner.
  delete[] list;
  list = grown;
  count = have + 1;
  return 0;
}
}  // namespace

gco::dimension2* create_dimension2(int mode) {
  // The mode is cut to 16 bits before the test, so 65535 is taken as -1 and 65536 as 0.
  mode = (int16_t)mode;
  if (mode != -1 && mode != -2 && mode != 0 && mode != 1) {
    print_gco_error(GCO_ERR_CREATE, kName);
    return nullptr;
  }
  gco::dimension2* d = new (std::nothrow) gco::dimension2();
  if (!d) {
    print_gco_error(GCO_ERR_ALLOC, kName);
    return nullptr;
  }
  if (mode == -1 || mode == -2) d->dim_type = 0;
  // Only modes -2 and 1 carry an appearance. Mode -2 gets break_pos 0.5 and working defaults, mode
  // 1 gets 0.0 and blanks, and modes -1 and 0 leave it out.
  if (mode == -2 || mode == 1) {
    d->appearance = new (std::nothrow) gco::dim2_appearance();
    if (d->appearance) {
      d->appearance->break_pos = mode == -2 ? 0.5 : 0.0;
      d->appearance->first_value = default_value_block(mode == 1);
    }
    if (!d->appearance || !d->appearance->first_value) {
      // The record may be half built here; the free routine accepts a missing appearance or a
      // missing value block.
      free_dimension2(&d);
      print_gco_error(GCO_ERR_ALLOC, kName);
      return nullptr;
    }
  }
  return d;
}

gco::Gco_char_block2* create_dim2_char_block(int mode) {
  if ((int16_t)mode != 0) {
    print_gco_error(GCO_ERR_CREATE, kName);
    return nullptr;
  }
  gco::Gco_char_block2* t = new (std::nothrow) gco::Gco_char_block2();
  if (!t) {
    print_gco_error(GCO_ERR_ALLOC, kName);
    return nullptr;
  }
  t->params.proportional = 'y';
  t->params.mirror = 'n';
  return t;
}

gco::stxt* create_dim2_text(int mode) {
  if ((int16_t)mode != 0) {
    print_gco_error(GCO_ERR_CREATE, kName);
    return nullptr;
  }
  gco::stxt* s = new (std::nothrow) gco::stxt();
  // The string is created with the text, so a new text can be filled without a null test on it.
  if (s) s->string = new (std::nothrow) gco::dim2_string();
  if (!s || !s->string) {
    // Reached with s null or with s lacking its string, so nothing below s is lost.
    delete s;
    print_gco_error(GCO_ERR_ALLOC, kName);
    return nullptr;
  }
  return s;
}

gco::dim2_value_block* copy_dim2_value_block(const gco::dim2_value_block* v) {
  if (!v) return nullptr;
  gco::dim2_value_block* c = new (std::nothrow) gco::dim2_value_block(*v);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
  return c;
}

gco::dim2_appearance* copy_dim2_appearance(const gco::dim2_appearance* a) {
  if (!a) return nullptr;
  gco::dim2_appearance* c = new (std::nothrow) gco::dim2_appearance(*a);
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  // After the struct copy c still points at the source's blocks. Both pointers are replaced before
  // the check, so freeing c on failure cannot release blocks of the source.
  c->first_value = copy_dim2_value_block(a->first_value);
  c->dual_value = copy_dim2_value_block(a->dual_value);
  if ((a->first_value && !c->first_value) || (a->dual_value && !c->dual_value)) {
    free_appearance(&c);
    return nullptr;
  }
  return c;
}

// A part that owns a list of graphic ids (frame, symbol): the part and a fresh list.
template <class T>
T* copy_with_graphics(const T* src) {
  if (!src) return nullptr;
  T* c = new (std::nothrow) T(*src);
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  bool ok = true;
  c->graphics = src->graphics ? copy_ints(src->graphics, src->ngraphics, &ok) : nullptr;
  // The count follows the new list: a source with ngraphics 3 but no list gives a copy with 0.
  c->ngraphics = c->graphics ? src->ngraphics : 0;
  if (!ok) {
    // A plain delete is enough because ok is false only when the graphics allocation failed and
    // left the pointer null.
    delete c;
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  return c;
}

gco::dim2_frame* copy_dim2_element(const gco::dim2_frame* f) { return copy_with_graphics(f); }

gco::dim2_score* copy_dim2_score(const gco::dim2_score* s) {
  if (!s) return nullptr;
  gco::dim2_score* c = new (std::nothrow) gco::dim2_score(*s);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
  return c;
}

gco::dim2_symbol* copy_dim2_symbol(const gco::dim2_symbol* s) { return copy_with_graphics(s); }

gco::stxt* copy_dim2_text(const gco::stxt* s) {
  if (!s) return nullptr;
  gco::stxt* c = new (std::nothrow) gco::stxt(*s);
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  // The struct copy shares these three pointers with the source. They are cleared first so that
  // the failure path below frees only what c has allocated itself.
  c->string = nullptr;
  c->frame = nullptr;
  c->score = nullptr;
  bool ok = true;
  // A source string without characters still gives the copy an empty string object; only a missing
  // string stays missing.
  if (s->string) {
    c->string = new (std::nothrow) gco::dim2_string();
    if (!c->string) {
      ok = false;
    } else if (s->string->nchars > 0 && s->string->gco_chars) {
      c->string->gco_chars = copy_ints(s->string->gco_chars, s->string->nchars, &ok);
      c->string->nchars = s->string->nchars;
    }
  }
  if (ok) {
    c->frame = copy_dim2_element(s->frame);
    c->score = copy_dim2_score(s->score);
    // A null result counts as failure only where the source had a part, since the copy routines
    // return null for null too.
    ok = (!s->frame || c->frame) && (!s->score || c->score);
  }
  if (!ok) {
    free_dim2_stxt(&c);
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  return c;
}

gco::Gco_char_block2* copy_dim2_char_block(const gco::Gco_char_block2* t) {
  if (!t) return nullptr;
  gco::Gco_char_block2* c = new (std::nothrow) gco::Gco_char_block2(*t);
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  c->stxt = nullptr;
  c->frame = nullptr;
  c->score = nullptr;
  bool ok = true;
  // nstxt already came over with the struct copy, so after a partial failure the release still
  // walks the whole list.
  c->stxt = copy_list(t->stxt, t->nstxt, copy_dim2_text, &ok);
  if (!c->stxt) c->nstxt = 0;
  if (ok) {
    c->frame = copy_dim2_element(t->frame);
    c->score = copy_dim2_score(t->score);
    ok = (!t->frame || c->frame) && (!t->score || c->score);
  }
  if (!ok) {
    free_dim2_texts(&c);
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  return c;
}

// Copies part by part into an empty record while ok gathers failures, with one cleanup at the end.
// A null source returns null without logging an error.
gco::dimension2* copy_dimension2(gco::dimension2** src) {
  if (!src || !*src) return nullptr;
  const gco::dimension2* s = *src;
  gco::dimension2* c = create_dimension2(0);
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  bool ok = true;
  c->dim_type = s->dim_type;
  c->sub_type = s->sub_type;
  c->appearance = copy_dim2_appearance(s->appearance);
  if (s->appearance && !c->appearance) ok = false;
  c->picture_number = s->picture_number;
  c->value_factor = s->value_factor;
  // With nvals 3 and no value array in the source, the copy gets three zeros, so its basic arrays
  // match nvals even where the source lacks one.
  if (ok && s->nvals > 0) {
    c->nvals = s->nvals;
    c->value = copy_doubles(s->value, s->nvals, &ok);
    c->lower_tol_value = copy_doubles(s->lower_tol_value, s->nvals, &ok);
    c->upper_tol_value = copy_doubles(s->upper_tol_value, s->nvals, &ok);
    // The dual tolerances are meaningful only beside a dual value block, so without one they are
    // not copied and stay unset.
    if (c->appearance && c->appearance->dual_value) {
      c->dual_lower_tol_value = copy_doubles(s->dual_lower_tol_value, s->nvals, &ok);
      c->dual_upper_tol_value = copy_doubles(s->dual_upper_tol_value, s->nvals, &ok);
    }
  }
  // Counts follow the lists, so a list the source lacks never leaves a count behind.
  c->text = copy_list(s->text, s->ntext, copy_dim2_char_block, &ok);
  c->ntext = c->text ? s->ntext : 0;
  c->dim_angle = s->dim_angle;
  c->proj_angle = s->proj_angle;
  c->associative = s->associative;
  c->graphics = copy_list(s->graphics, s->ngraphics, copy_dim2_graphic, &ok);
  c->ngraphics = c->graphics ? s->ngraphics : 0;
  c->term_symbols = copy_list(s->term_symbols, s->nsymbols, copy_dim2_symbol, &ok);
  c->nsymbols = c->term_symbols ? s->nsymbols : 0;
  // A datum is copied as a plain struct. The lambda returns null when memory runs out, which
  // copy_list turns into ok false.
  c->datum = copy_list(
      s->datum, s->ndatum,
      [](const gco::dim_datum* e) { return new (std::nothrow) gco::dim_datum(*e); }, &ok);
  c->ndatum = c->datum ? s->ndatum : 0;
  // Each count was set along with its list, so the release can walk a partly copied record without
  // running past an array.
  if (!ok) {
    free_dimension2(&c);
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  return c;
}

void free_dim2_stxt(gco::stxt** s) {
  if (!s || !*s) return;
  free_string(&(*s)->string);
  free_frame(&(*s)->frame);
  free_score(&(*s)->score);
  delete *s;
  *s = nullptr;
}

void free_dim2_texts(gco::Gco_char_block2** t) {
  if (!t || !*t) return;
  gco::Gco_char_block2* b = *t;
  // The nested texts go before the block, because the list and its count are read from it.
  free_list(b->stxt, b->nstxt, free_dim2_stxt);
  free_frame(&b->frame);
  free_score(&b->score);
  delete b;
  *t = nullptr;
}

// Accepts partly built records: null parts are passed over at each level, which the create and
// copy failure paths rely on.
void free_dimension2(gco::dimension2** d) {
  if (!d || !*d) return;
  gco::dimension2* r = *d;
  free_appearance(&r->appearance);
  delete[] r->value;
  delete[] r->lower_tol_value;
  delete[] r->upper_tol_value;
  delete[] r->dual_lower_tol_value;
  delete[] r->dual_upper_tol_value;
  free_list(r->text, r->ntext, free_dim2_texts);
  free_list(r->graphics, r->ngraphics, free_dim2_graphic);
  free_list(r->term_symbols, r->nsymbols, free_symbol);
  free_list(r->datum, r->ndatum, [](gco::dim_datum** e) {
    delete *e;
    *e = nullptr;
  });
  delete r;
  *d = nullptr;
}

int remove_dim2_text(gco::dimension2* d, int index) {
  if (!d || !d->text || index < 0 || index >= d->ntext) return -1;
  free_dim2_texts(&d->text[index]);
  // Order is kept by shifting: removing index 0 from A, B, C leaves B, C and a null, with ntext 2.
  // The array itself is not shrunk.
  for (int i = index; i + 1 < d->ntext; ++i) d->text[i] = d->text[i + 1];
  // After the shift the last pointer sits in two slots; clearing the last one leaves a single
  // owner.
  d->text[d->ntext - 1] = nullptr;
  --d->ntext;
  return 0;
}

// On 0 the dimension owns t and will free it. On -1 the list is unchanged and t remains the
// caller's.
int append_dim2_text(gco::dimension2* d, gco::Gco_char_block2* t) {
  if (!d || !t) return -1;
  return append_to(d->text, d->ntext, t);
}

int append_dim2_stxt(gco::Gco_char_block2* t, gco::stxt* s) {
  if (!t || !s) return -1;
  return append_to(t->stxt, t->nstxt, s);
}

int set_stxt_codes(gco::stxt* s, int n, const int32_t* codes) {
  if (!s || n < 0 || (n > 0 && !codes)) return -1;
  bool ok = true;
  // The new codes are copied before the old array is deleted, so a failure keeps the old text and
  // codes may even point into that array. With n 0 the buffer is null and the text becomes empty.
  int32_t* buf = copy_ints(codes, n, &ok);
  if (!ok) return -1;
  if (!s->string) {
    s->string = new (std::nothrow) gco::dim2_string();
    if (!s->string) {
      delete[] buf;
      return -1;
    }
  }
  delete[] s->string->gco_chars;
  s->string->gco_chars = buf;
  s->string->nchars = n;
  return 0;
}

int set_stxt_utf8(gco::stxt* s, const char* utf8) {
  if (!s || !utf8) return -1;
  const size_t bytes = std::strlen(utf8) + 1;
  // Rounds the byte count, terminator included, up to whole 4-byte integers: "MM" takes 3 bytes
  // and one integer, "ABCD" takes 5 bytes and two.
  const int n = (int)((bytes + 3) / 4);
  int32_t* buf = new (std::nothrow) int32_t[(size_t)n]();
  if (!buf) return -1;
  // The bytes are packed in memory order, so the integer values depend on the machine's byte
  // order. Unused bytes of the last integer stay zero.
  std::memcpy(buf, utf8, bytes);
  if (!s->string) {
    s->string = new (std::nothrow) gco::dim2_string();
    if (!s->string) {
      delete[] buf;
      return -1;
    }
  }
  delete[] s->string->gco_chars;
  s->string->gco_chars = buf;
  // nchars counts integers here, not characters, which is the length copy_dim2_text needs to
  // duplicate the whole buffer.
  s->string->nchars = n;
  // Set only after the new text is in place, so a failed call leaves the font id as it was.
  s->params.font_id = -2;
  return 0;
}
