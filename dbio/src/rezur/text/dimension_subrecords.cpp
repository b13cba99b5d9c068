/*
 * Decodes the sub-records of an open dimension entity into plain records and fills the small
 * tables the dimension reader keeps. A decoder has read_sub copy the words into a local sub_data,
 * picks bit fields with bit and bits and floating values with real, and writes to the caller only
 * once nothing required is missing. The record layer's cursor is shared state: a search moves it,
 * and decoding with find 0 depends on where an earlier search left it. The functions at the end
 * fill the arrow tables and turn a datum's reference index into an entity and a picture.
 */
#include "dbio/src/rezur/text/dimension_subrecords.h"

#include <algorithm>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "gco/vector_algebra.h"

namespace {

// The data words of the sub-record: the next of its type (find 1) or the current one from
// its read position (find 0).
struct sub_data {
  std::vector<unsigned char> bytes;
  // Words really delivered. The buffer is sized for all that was left in the data, so it can be
  // longer, and range tests must use this count.
  int words = 0;
  int precision = 1;

  // Neither word accessor checks its index, so a decoder tests the word count first. Word 0 needs
  // no test, because read_sub fails on an empty sub-record.
  int word(int k) const { return rezur_be16u(bytes.data() + 2 * k); }
  int sword(int k) const { return rezur_be16(bytes.data() + 2 * k); }
  int real_words() const { return 2 * precision; }
  // The real at word k, or false when it does not lie wholly in the data.
  bool real(int k, double* v) const {
    // Offset and length are both in bytes here. With 5 words in single precision, a real at word 3
    // takes bytes 6 to 9 of 10 and fits; one at word 4 would need bytes 8 to 11 and is refused.
    int pos = 2 * k;
    return read_rezur_real(bytes.data(), 2 * words, &pos, v) == 0;
  }
};

// With find 0 nothing is searched: the cursor must already be on a sub-record of this type, or the
// call fails instead of decoding another layout. After a return of 0 there is at least one word.
int read_sub(int find, int type, sub_data* d) {
  if (find) {
    int found = 0, length = 0, status = 0;
    if (rd_find_record_4x(type, &found, &length, &status) != 0) return -1;
  } else if (rezur_cursor.state != 2 || rezur_cursor.sub_type != type) {
    return -1;
  }
  const long long left = rezur_cursor.data_end - rezur_cursor.read_pos;
  if (left <= 0) return -1;
  // The remaining length counts words, hence two bytes for each. Taking the whole rest gives the
  // read below room for as many words as it is allowed.
  d->bytes.assign((size_t)left * 2, 0);
  int count = 0;
  if (read_subrecord(0, type, &count, d->bytes.data(), (int)left) != 0 || count <= 0) return -1;
  d->words = count;
  // Any precision other than 2 counts as single, so real_words can only give 2 or 4.
  d->precision = rezur_precision == 2 ? 2 : 1;
  return 0;
}

int bit(int word, int b) { return (word >> b) & 1; }
// Turns the two end bits into a start bit and a width: bits(w, 15, 8) asks for 8 bits from bit 15
// down, which gives 10 for 0x0A05.
int bits(int word, int high, int low) { return util_get_bits((unsigned)word, high, high - low + 1); }

}  // namespace

int rd_dimension_header_rec_4x(int find, dim_header_4x* out) {
  sub_data d;
  if (!out || read_sub(find, 4448, &d) != 0 || d.words < 3) return -1;
  // The fields go into a copy, because the length tests further down can still fail after many of
  // them are set.
  dim_header_4x h = *out;
  const int w0 = d.word(0), w1 = d.word(1), w2 = d.word(2);
  h.dim_type = bits(w0, 15, 8);
  h.label_sub_type = bits(w0, 7, 0);
  h.standard = bits(w1, 15, 14);
  h.view_plane = bit(w2, 15);
  h.measurement_class = bits(w2, 11, 9);
  h.associative = bit(w2, 8);
  h.flags[0] = bit(w2, 6);
  h.flags[1] = bit(w2, 5);
  h.flags[2] = bit(w2, 4);
  h.orientation = h.measurement_class == 1 ? bits(w2, 3, 2) : -1;
  h.radial_form = h.measurement_class == 3 ? bits(w2, 3, 2) : -1;
  int k = 3;
  if (h.measurement_class != 0) {
    if (!d.real(k, &h.value)) return -1;
    k += d.real_words();
  } else {
    // Without a value the file keeps a single-precision slot in either precision.
    h.value = -1.0;
    k += 2;
  }
  // Three more words must follow the value slot. The sub-record thus needs 10 words in double
  // precision with a value, and 8 in the other cases.
  if (d.words < k + 3) return -1;
  const int a = d.word(k), b = d.word(k + 1), last = d.word(k + 2);
  h.bytes[0] = bits(a, 15, 8);
  h.bytes[1] = bits(a, 7, 0);
  h.pairs[0] = bits(b, 15, 14);
  h.pairs[1] = bits(b, 11, 10);
  h.dual_mode = bits(b, 7, 6);
  h.dual_position = bits(b, 5, 4);

  // o is the orientation as stored, before the view-plane override at the end. A type 7 header
  // stored with orientation 1 therefore still fills linear_form_c and bit0_flag, even when the
  // caller finds 5 in orientation.
  const int t = h.dim_type, o = h.orientation;
  h.linear_form_a = h.linear_form_b = h.linear_form_c = -1;
  h.angular_form_a = h.angular_form_b = h.radial_leader_form = -1;
  h.bit0_flag = h.bit2_flag = h.arrows_outside = -1;
  if (t == 7) {
    h.linear_form_a = bits(last, 7, 6);
    if (o == 0) h.linear_form_b = bits(last, 15, 14);
    if (o == 1 || o == 2) h.linear_form_c = bits(last, 15, 14);
    if (o == 1) h.bit0_flag = bit(last, 0);
  }
  if (t == 9) {
    h.angular_form_a = bits(last, 7, 6);
    h.angular_form_b = bits(last, 15, 14);
  }
  if (t == 10 || t == 11) h.radial_leader_form = bits(last, 7, 6);
  h.side = bit(last, 11);
  // side is a single bit and so a valid index. With side 1 and bits 5-4 equal to 2 the pair
  // becomes -1, 2.
  h.leader_length[0] = h.leader_length[1] = -1;
  h.leader_length[h.side] = bits(last, 5, 4);
  if ((t == 7 || t == 9) && h.side) h.bit2_flag = bit(last, 2);
  if (t == 7 || t == 9 || t == 10 || t == 11) h.arrows_outside = bit(last, 3);
  if (h.view_plane == 1 && h.measurement_class == 1) h.orientation = 5;
  *out = h;
  return 0;
}

int rd_dimension_value_rec_4x(int find, dim_value_4x* out) {
  sub_data d;
  if (!out || read_sub(find, 4544, &d) != 0 || d.words < 4) return -1;
  dim_value_4x v = *out;
  const int w0 = d.word(0), w1 = d.word(1), w2 = d.word(2), w3 = d.word(3);
  v.units = bits(w0, 15, 12);
  for (int i = 0; i < 8; ++i) v.flags[i] = bit(w0, i);
  v.format_code = bits(w1, 15, 12);
  // Both format groups are reset first, since v starts from the caller's record and just one group
  // is filled below.
  for (int i = 0; i < 8; ++i) v.format_flags[i] = -1;
  v.format_field = -1;
  if (v.format_code != 0) {
    v.format_field = bits(w1, 7, 5);
  } else {
    for (int i = 1; i <= 7; ++i) v.format_flags[i] = bit(w1, i);
  }
  v.factor_present = bit(w1, 8);
  v.tol_precision = bits(w2, 15, 8);
  v.value_precision = bits(w2, 7, 0);
  v.tol_kind = bits(w3, 7, 4);
  v.upper_tol = v.lower_tol = -1.0;
  double up = 0.0, low = 0.0;
  // The two tolerances are stored together, so an upper one without its lower one leaves both at
  // -1.0. They start at words 4 and 6 in single precision, 4 and 8 in double.
  if (v.tol_kind != 0 && d.real(4, &up) && d.real(4 + d.real_words(), &low)) {
    v.upper_tol = up;
    v.lower_tol = low;
  }
  // The factor follows the tolerance slots whenever the kind has them, so a cut-short
  // tolerance is never taken for the factor.
  const int k = v.tol_kind != 0 ? 4 + 2 * d.real_words() : 4;
  // After tolerances k is 8 in single precision and 12 in double. A flagged factor that is cut
  // short stays 0.0 while factor_present remains 1.
  v.factor = 0.0;
  double f = 0.0;
  if (v.factor_present && d.real(k, &f)) v.factor = f;
  *out = v;
  return 0;
}

int rd_picture_rec_4x(int find, int* kind, int* count, int numbers[DIM_PICTURE_NUMBERS]) {
  sub_data d;
  if (!kind || !count || !numbers || read_sub(find, 2720, &d) != 0) return -1;
  // The first word is the list kind, so 6 words hold 5 numbers. A kind word alone is a valid list
  // with count 0.
  const int n = d.words - 1;
  // Callers hold 100 numbers; a longer list is refused rather than cut.
  if (n > DIM_PICTURE_NUMBERS) return -1;
  *kind = d.sword(0);
  *count = n;
  for (int i = 0; i < n; ++i) numbers[i] = d.sword(i + 1);
  return 0;
}

int rd_dimension_graphics_rec_4x(int find, dim_graphics_4x* out) {
  sub_data d;
  if (!out || read_sub(find, 4896, &d) != 0 || d.words < 3) return -1;
  dim_graphics_4x g;
  const int w0 = d.word(0), w1 = d.word(1), w2 = d.word(2);
  g.line_type = bit(w0, 15) ? -1 : bits(w0, 14, 12);
  g.kind = bits(w0, 3, 0);
  for (int i = 0; i < 8; ++i) g.flags[i] = bit(w1, i);
  const bool arrows = g.flags[2] != 0;
  if (arrows) {
    g.start_arrow = bits(w2, 7, 0);
    g.end_arrow = bits(w2, 15, 8);
  }
  int k = 3;
  for (int i = 0; i < 3; ++i) {
    // An absent optional takes no room, so k moves only past those present. With just flags 3 and
    // 5 set in single precision, optional[0] is at word 3, optional[2] at word 5, and the geometry
    // starts at word 7.
    if (!g.flags[3 + i]) continue;
    if (!d.real(k, &g.optional[i])) return -1;
    k += d.real_words();
  }
  std::vector<double> reals;
  // Collects reals until one can no longer be read; leftover words are ignored. The kinds that
  // need a minimum test the number found afterwards.
  for (double r = 0.0; d.real(k, &r); k += d.real_words()) reals.push_back(r);
  if (g.kind == 5) {
    if (reals.size() < 5) return -1;
    std::copy(reals.begin(), reals.begin() + 5, g.arc);
  } else if (g.kind == 3) {
    if (reals.size() < 2) return -1;
    const double u = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
    // A limit on the squared distance: with u = 1 points closer than 1e-5 merge, with u = 1000
    // those closer than 1e-8.
    const double tol = 1e-10 / (u * u);
    for (size_t i = 0; i + 1 < reals.size(); i += 2) {
      // The comparison is with the last point kept, not the last one read, so a run of tiny steps
      // still yields a point once it has moved far enough.
      const size_t n = g.points.size();
      if (n >= 2 && !arrows) {
        const double dx = reals[i] - g.points[n - 2], dy = reals[i + 1] - g.points[n - 1];
        if (dx * dx + dy * dy < tol) continue;
      }
      g.points.push_back(reals[i]);
      g.points.push_back(reals[i + 1]);
    }
    // Four kept points give 3 segments; a polyline reduced to one point gives 0.
    g.segments = (int)g.points.size() / 2 - 1;
  } else {
    // The remaining kinds keep every pair, coincident or not, and need no minimum. An unpaired
    // last real is dropped.
    for (size_t i = 0; i + 1 < reals.size(); i += 2) {
      g.points.push_back(reals[i]);
      g.points.push_back(reals[i + 1]);
    }
  }
  *out = std::move(g);
  return 0;
}

int rd_dimension_arrowhead_rec_4x(int find, dim_arrowhead_4x* out) {
  sub_data d;
  if (!out || read_sub(find, 4928, &d) != 0) return -1;
  dim_arrowhead_4x a;
  const int w0 = d.word(0), p = d.real_words();
  a.id = bits(w0, 15, 8);
  a.shape = bits(w0, 3, 0);
  // All three reals are required. They start at words 1, 3 and 5 in single precision, and at 1, 5
  // and 9 in double.
  if (!d.real(1, &a.size) || !d.real(1 + p, &a.length) || !d.real(1 + 2 * p, &a.third))
    return -1;
  *out = a;
  return 0;
}

int rd_dimension_datum_rec_4x(int find, dim_datum_4x* out) {
  sub_data d;
  if (!out || read_sub(find, 4576, &d) != 0 || d.words < 3) return -1;
  dim_datum_4x t;
  const int w0 = d.word(0), w1 = d.word(1), w2 = d.word(2), p = d.real_words();
  t.number = bits(w0, 15, 8);
  t.type = bits(w0, 7, 0);
  t.associative = bit(w1, 15) ? 'y' : 'n';
  t.second = bit(w1, 14) ? 'y' : 'n';
  t.third = bit(w1, 13) ? 'd' : 'm';
  t.ref = bits(w1, 7, 0);
  t.point_code = bits(w2, 15, 8);
  t.point_kind = bits(w2, 7, 0);
  if (!d.real(4, &t.r[0])) {
    // A datum without its reals: a point kind 1 keeps parameter 1.0, any other -2.0.
    t.r[0] = t.point_kind == 1 ? 1.0 : -2.0;
    // This must come after the parameter is chosen, which looks at the kind as stored: a stored
    // kind 3 leaves as kind 1 with parameter -2.0.
    t.point_kind = 1;
  } else {
    if (!d.real(4 + p, &t.r[1])) t.r[1] = 0.0;
    if (!d.real(4 + 2 * p, &t.r[2])) t.r[2] = 0.0;
  }
  *out = t;
  return 0;
}

int rd_dimension_text_string_rec_4x(int find, int* number, std::string* text) {
  sub_data d;
  if (!number || !text || read_sub(find, 4800, &d) != 0 || d.words < 2) return -1;
  const int count = d.sword(1);
  if (count > DIM_TEXT_MAX_CHARS) return -1;
  // Characters the data can hold. Seven words in single precision leave room for 10, so a stored
  // count of 12 is cut to 10.
  const int avail = d.precision == 2 ? d.words - 2 : 2 * (d.words - 2);
  const int n = std::min(std::max(count, 0), avail);
  std::string s(n, '\0');
  for (int i = 0; i < n; ++i) {
    s[i] = d.precision == 2 ? (char)(d.word(2 + i) & 0xff) : (char)(d.bytes[4 + i] & 0x7f);
  }
  // A NUL, "12" and another NUL become "[12]", while a NUL and "12" alone become " 12". A text
  // that is just one NUL is left as it is.
  if (n >= 2 && s[0] == '\0') {
    s[0] = ' ';
    const size_t next = s.find('\0', 1);
    if (next != std::string::npos) {
      s[0] = '[';
      s[next] = ']';
    }
  }
  *number = d.sword(0);
  text->swap(s);
  return 0;
}

int rd_dimension_text_param_rec_4x(int find, dim_text_param_4x* out) {
  sub_data d;
  if (!out || read_sub(find, 4736, &d) != 0) return -1;
  const int p = d.real_words();
  const int tail = d.precision == 2 ? 2 : 1;
  // The minimum is 21 words in single precision and 38 in double. It covers every read below,
  // which is why the result of real is not tested in the loop.
  if (d.words < 2 + 8 * p + 2 + tail) return -1;
  dim_text_param_4x t;
  const int w0 = d.word(0), w1 = d.word(1);
  const int bits0[9] = {0, 1, 2, 3, 4, 8, 9, 10, 12};
  for (int i = 0; i < 9; ++i) t.flags0[i] = bit(w0, bits0[i]);
  for (int i = 0; i < 5; ++i) t.flags1[i] = bit(w1, i);
  int k = 2;
  for (int i = 0; i < 8; ++i, k += p) d.real(k, &t.reals[i]);
  const int n = d.word(k), f = d.word(k + 1);
  t.number = bits(n, 6, 0);
  t.number_flag = bit(n, 7);
  t.fields[0] = bits(f, 15, 14);
  t.fields[1] = bits(f, 11, 10);
  t.fields[2] = bits(f, 9, 8);
  t.fields[3] = bits(f, 7, 6);
  k += 2;
  if (d.precision == 2) {
    t.chars[0] = d.sword(k);
    t.chars[1] = d.sword(k + 1);
  } else {
    t.chars[0] = bits(d.word(k), 15, 8) & 0x7f;
    t.chars[1] = bits(d.word(k), 7, 0) & 0x7f;
  }
  *out = t;
  return 0;
}

int rd_dimension_text_block_rec_4x(int find, dim_text_block_4x* out) {
  sub_data d;
  if (!out || read_sub(find, 4768, &d) != 0) return -1;
  dim_text_block_4x t;
  const int w0 = d.word(0), p = d.real_words();
  t.field = bits(w0, 15, 11);
  for (int b : {0, 1, 2, 3, 4, 7, 8, 9, 10}) t.bits[b] = bit(w0, b);
  int k = 1;
  if (!d.real(k, &t.position[0]) || !d.real(k + p, &t.position[1])) return -1;
  k += 2 * p;
  double* optional[5] = {&t.angle_increment, &t.height_factor, &t.width_factor, &t.second_factor,
                         &t.slant};
  const int flag_bit[5] = {1, 2, 3, 4, 9};
  // k passes only the factors present. With bits 1, 3 and 10 set in single precision, the angle is
  // at word 5, the width factor at word 7 and the number at word 9.
  for (int i = 0; i < 5; ++i) {
    if (!bit(w0, flag_bit[i])) continue;
    if (!d.real(k, optional[i])) return -1;
    k += p;
  }
  if (t.bits[10]) {
    if (d.words < k + 1) return -1;
    t.number = bits(d.word(k), 6, 0);
    t.number_flag = bit(d.word(k), 7);
  }
  *out = t;
  return 0;
}

int rd_dimension_text_graphics_rec_4x(int find, dim_text_graphics_4x* out) {
  sub_data d;
  if (!out || read_sub(find, 4864, &d) != 0) return -1;
  dim_text_graphics_4x t;
  const int w0 = d.word(0), p = d.real_words();
  t.flag = bit(w0, 15);
  t.kind = bits(w0, 3, 0);
  // The division drops words that do not make a whole real, so each read in the loop below lies
  // inside the data.
  const int n = (d.words - 1) / p;
  // The text reader keeps 30 reals; a longer graphic is refused rather than cut.
  if (n > DIM_TEXT_GRAPHIC_REALS) return -1;
  if ((t.kind == 3 && n < 2) || (t.kind == 5 && n < 5)) return -1;
  for (int i = 0; i < n; ++i) d.real(1 + i * p, &t.reals[i]);
  t.real_count = n;
  // Eight reals are four points and give 3.
  t.point_count = t.kind == 3 ? (n - 2) / 2 : 0;
  *out = t;
  return 0;
}

int add_dim_arrowhead(dim_arrowhead_table* table, const dim_arrowhead_4x& head) {
  if (!table || table->count < 0 || table->count >= DIM_ARROW_SLOTS) return -1;
  table->slot[table->count++] = head;
  return 0;
}

int add_dim_arrow_position(dim_arrow_position_table* table, const dim_arrow_position& pos) {
  if (!table || table->count < 0 || table->count >= DIM_ARROW_SLOTS) return -1;
  table->slot[table->count++] = pos;
  return 0;
}

void keep_associated_entities(const std::vector<int>& list, dim_datum_references* refs) {
  if (!refs) return;
  const int n = std::min((int)list.size(), DIM_ASSOCIATED_ENTITIES);
  // All ten slots are written, so nothing from an earlier list survives: a list of 3 leaves seven
  // slots at -1, and one of 14 keeps its first ten.
  for (int i = 0; i < DIM_ASSOCIATED_ENTITIES; ++i) refs->entities[i] = i < n ? list[i] : -1;
  refs->entity_count = n;
}

// The two lookups are independent. With 40 pictures and 10 entities, ref 12 sets the picture to
// pictures[11] but the entity to -1, and the result is -1 although a picture was found.
int resolve_datum_reference(const dim_datum_references& refs, int ref, int* entity,
                            int* picture) {
  // Clamping the counts keeps the index inside the arrays whatever the record holds.
  const int pictures = std::min(std::max(refs.picture_count, 0), DIM_PICTURE_NUMBERS);
  if (picture && ref >= 1 && ref <= pictures) *picture = refs.pictures[ref - 1];
  const int entities = std::min(std::max(refs.entity_count, 0), DIM_ASSOCIATED_ENTITIES);
  const bool found = ref >= 1 && ref <= entities;
  if (entity) *entity = found ? refs.entities[ref - 1] : -1;
  return found ? 0 : -1;
}
