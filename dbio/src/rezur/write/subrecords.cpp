/*
 * Builds the numbered data records of the current part, one at a time, in the part's single
 * subrecord buffer. Each builder works out the largest size its record can take, has begin check
 * it, empty the buffer and reserve the room, then puts the values and hands over with dw_add_srec.
 * Because the room is reserved, the results of the puts are ignored. The buffer is shared, so one
 * record must be handed over before the next is begun. The conic and curve writers chain several
 * builders and stop at the first that fails.
 */
#include "dbio/src/rezur/write/subrecords.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entity_records.h"

namespace rezur_write {

namespace {

// A frame counts at most 65535 data words: longer data is refused before it is built.
constexpr long long kMaxDataBytes = 2LL * 65535;

c4x_record_buffer* sub() { return &c4x_current_part->subrecord_buffer; }

// The limit of 131070 bytes allows 32767 reals in single precision and 16383 in double.
int begin(long long bytes) {
  if (!c4x_current_part || bytes < 0 || bytes > kMaxDataBytes) return -1;
  c4x_buffer_clear(sub());
  return c4x_buffer_reserve(sub(), bytes);
}

// 4 bytes a real in single precision (1), 8 in double (2). The long long argument keeps a large
// count from overflowing before begin can refuse it.
long long real_bytes(long long n) { return 4LL * c4x_precision * n; }

int put_words(int n, const int* words) { return c4x_put_shorts(words, n, sub()); }
int put_reals(int n, const double* reals) { return c4x_put_reals(reals, n, sub()); }
int put_real(double v) { return c4x_put_real(v, sub()); }
int put_word(int v) { return c4x_put_short(v, sub()); }

// Tracks the largest magnitude, so -7 counts as 7; nothing here lowers it.
void raise_max_coord(double v) { c4x_max_coord = std::max(c4x_max_coord, std::fabs(v)); }

int words_record(int code, int n, const int* words) {
  if (n < 0 || begin(2LL * n) != 0) return -1;
  put_words(n, words);
  return dw_add_srec(code);
}

int reals_record(int code, int n, const double* reals) {
  if (n < 0 || begin(real_bytes(n)) != 0) return -1;
  put_reals(n, reals);
  return dw_add_srec(code);
}

}  // namespace

// ---- geometry -----------------------------------------------------------------------

int dw_srec96(int kind, int n, const int* words) {
  if (n < 0 || begin(2LL + 2LL * n) != 0) return -1;
  put_word(kind);
  put_words(n, words);
  return dw_add_srec(96);
}

int dw_srec96_intervals(int flag, int n, const double* spans) {
  if (n < 0 || begin(4 + real_bytes(2LL * n)) != 0) return -1;
  put_word(2);
  put_word(flag);
  put_reals(2 * n, spans);
  return dw_add_srec(96);
}

int dw_srec1056(int n, const double* points) {
  if (n < 0 || begin(real_bytes(3LL * n)) != 0) return -1;
  // begin has refused anything over 10922 points, so 3 * n cannot overflow, and a refused record
  // leaves c4x_max_coord as it was.
  for (int i = 0; i < 3 * n; ++i) raise_max_coord(points[i]);
  put_reals(3 * n, points);
  return dw_add_srec(1056);
}

int dw_srec1120(int n, const double* points) {
  if (n < 0 || begin(real_bytes(4LL * n)) != 0) return -1;
  // The fourth real of a point is its weight, not a coordinate, and stays out of the maximum.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) raise_max_coord(points[4 * i + k]);
  put_reals(4 * n, points);
  return dw_add_srec(1120);
}

int dw_srec1184(int n, const double* reals) { return reals_record(1184, n, reals); }

int dw_srec1376(int a, const int* words, int b, const double* reals) {
  if (a < 0 || b < 0 || begin(2LL * a + real_bytes(b)) != 0) return -1;
  put_words(a, words);
  put_reals(b, reals);
  return dw_add_srec(1376);
}

int dw_srec1472(const double origin[3], const double u[3], const double v[3]) {
  const double r[9] = {origin[0], origin[1], origin[2], u[0], u[1], u[2], v[0], v[1], v[2]};
  return reals_record(1472, 9, r);
}

int dw_srec1664(int degree, int npoints) {
  const int w[2] = {degree, npoints};
  return words_record(1664, 2, w);
}

int dw_srec2368(int degree_v, int degree_u, int rows, int cols) {
  // v goes before u, the reverse of the order in nurbs_surface_header_4x.
  const int w[4] = {degree_v, degree_u, rows, cols};
  return words_record(2368, 4, w);
}

int dw_srec2400(double radius) { return reals_record(2400, 1, &radius); }

int dw_srec2432(double start, double end) {
  const double r[2] = {start, end};
  return reals_record(2432, 2, r);
}

int dw_srec2496(int kind) { return words_record(2496, 1, &kind); }

int dw_srec2528(double hmajor, double hminor) {
  const double r[2] = {hmajor, hminor};
  return reals_record(2528, 2, r);
}

int dw_srec2560(double theta) { return reals_record(2560, 1, &theta); }
int dw_srec2784(const int words[15]) { return words_record(2784, 15, words); }
int dw_srec2816(const int words[20]) { return words_record(2816, 20, words); }

int dw_srec3040(double first, double last) {
  const double r[2] = {first, last};
  return reals_record(3040, 2, r);
}

int dw_srec3104(int n, const double* knots) { return reals_record(3104, n, knots); }

int dw_srec4320(double a, double b, double c, double d) {
  const double r[4] = {a, b, c, d};
  return reals_record(4320, 4, r);
}

int dw_srec4416() {
  const int one = 1;
  return words_record(4416, 1, &one);
}

// Here count is the number of knots, degree + points - 1, which makes n the number of points.
// Degree 3 with 5 points has 7 knots: 0 0 0 1 2 2 2 is walked at indices 3 and 4 and gives 2
// spans. The result is 0 without knots or when the degree is not below n.
int count_knot_spans(int count, int degree, const double* knots) {
  const int n = count - degree + 1;
  if (degree >= n || count < 1 || !knots) return 0;
  // Relative to the knot range but at most 1e-6: a range of 1 gives 1e-7, a range of 100 gives
  // 1e-6.
  const double tol = std::min(1e-6, 1e-7 * (knots[count - 1] - knots[0]));
  double ref = knots[0];
  int spans = 0;
  for (int i = std::max(degree, 0); i <= n - 1 && i < count; ++i)
    if (knots[i] > ref + tol) {
      ++spans;
      // ref moves only when a span is counted, so a run of steps below the tolerance can add up to
      // one span.
      ref = knots[i];
    }
  return spans;
}

// Only fills the array, in the length that dw_srec2816 takes. Knot counts follow the curve rule: 4
// columns of degree 3 give 6 u knots.
void nurbs_surface_header_4x(const gco::psurface* s, int words[20]) {
  const int nu = s->ncols + s->degree_u - 1, nv = s->nrows + s->degree_v - 1;
  const int w[20] = {s->degree_u, s->degree_v, s->ncols, s->nrows,
                     count_knot_spans(nu, s->degree_u, s->uknots),
                     count_knot_spans(nv, s->degree_v, s->vknots),
                     s->uniform_u, s->uniform_v, s->rational, s->uclosed, s->vclosed, s->iges_type,
                     s->planar, 1, 0, 0, 0, 0, 0, 0};
  std::copy(w, w + 20, words);
}

// An 'a' goes out as records 1056, 2400 and 2432, the other types as 2496, 2432, 1056, 2528 and
// 2560. The || chains fix that order and stop at the first failure; an unknown type writes nothing
// and gives -1.
int dw_conic_geom_4x(const gco::conic* c) {
  if (!c) return -1;
  switch (c->type) {
    case 'a':
      if (dw_srec1056(1, c->vertex) != 0 || dw_srec2400(c->hmajor) != 0 ||
          dw_srec2432(c->start_angle, c->end_angle) != 0)
        return -1;
      return 0;
    case 'e':
    case 'h':
    case 'p': {
      const int kind = c->type == 'e' ? 2 : c->type == 'h' ? 3 : 4;
      if (dw_srec2496(kind) != 0 || dw_srec2432(c->start_angle, c->end_angle) != 0 ||
          dw_srec1056(1, c->vertex) != 0 ||
          dw_srec2528(c->hmajor, c->type == 'p' ? 0.0 : c->hminor) != 0 || dw_srec2560(c->theta) != 0)
        return -1;
      return 0;
    }
    default:
      return -1;
  }
}

// Writes header, four zeros, origin, parameter range, knots and points, in that order. The arrays
// must hold degree + npoints - 1 knots and four reals a point: degree 3 with 5 points needs 7
// knots and 20 reals.
int dw_bspline_geom_4x(const gco::pcurve* p) {
  if (!p || p->degree < 0 || p->npoints < 1 || !p->points || !p->knots) return -1;
  const int d = p->degree, n = p->npoints, count = d + n - 1;
  if (count < 1) return -1;
  const int header[15] = {d, n, count_knot_spans(count, d, p->knots), p->uniform, p->rational,
                          p->closed, p->iges_type == 1 ? 1 : 0, p->planar, 1, p->trim_flag,
                          0, 0, 0, 0, 0};
  const double zeros[4] = {0, 0, 0, 0};
  if (dw_srec2784(header) != 0 || dw_srec1184(4, zeros) != 0 || dw_srec1056(1, p->origin) != 0)
    return -1;
  const double first = p->trim_flag == 1 ? p->extents[0] : p->knots[0];
  const double last = p->trim_flag == 1 ? p->extents[1] : p->knots[count - 1];
  if (dw_srec3040(first, last) != 0 || dw_srec3104(count, p->knots) != 0) return -1;
  if (p->rational <= 0) return dw_srec1120(n, p->points);
  // Weighted points for writing only: the record keeps its own.
  std::vector<double> weighted(p->points, p->points + 4 * n);
  // The weight itself is left as it is: (2, 4, 6) with weight 0.5 goes out as 1, 2, 3, 0.5.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) weighted[4 * i + k] *= weighted[4 * i + 3];
  return dw_srec1120(n, weighted.data());
}

// ---- swept surfaces, faces, solids ------------------------------------------------

int dw_srec160(double cx, double cy, double cz, double radius) {
  const double r[4] = {cx, cy, cz, radius};
  return reals_record(160, 4, r);
}

int dw_srec192(double umin, double vmin, double umax, double vmax) {
  const double r[4] = {umin, vmin, umax, vmax};
  return reals_record(192, 4, r);
}

int dw_srec1248(int w1, int w2, int w3, double real, int w4, int w5, int shells,
                const int* triples) {
  if (shells < 0 || begin(6 + real_bytes(1) + 6 + 6LL * shells) != 0) return -1;
  put_word(w1);
  put_word(w2);
  put_word(w3);
  put_real(real);
  put_word(w4);
  put_word(w5);
  put_word(shells);
  put_words(3 * shells, triples);
  return dw_add_srec(1248);
}

int dw_srec1280(int n, const int* words) { return words_record(1280, n, words); }
int dw_srec1312(int n, const int* words) { return words_record(1312, n, words); }
int dw_srec1344(int n, const int* words) { return words_record(1344, n, words); }
int dw_srec1408(int n, const double* reals) { return reals_record(1408, n, reals); }

int dw_srec1504(double low, double high) {
  const double r[2] = {low, high};
  return reals_record(1504, 2, r);
}

int dw_srec2848(int h, double first, double last) {
  if (h < 0 || begin(real_bytes(h)) != 0) return -1;
  // Evenly spaced with both ends included: h = 5 from 0 to 1 gives 0, 0.25, 0.5, 0.75, 1. A lone
  // value is first, which avoids dividing by h - 1 = 0.
  for (int i = 0; i < h; ++i) put_real(h == 1 ? first : first + i * (last - first) / (h - 1));
  return dw_add_srec(2848);
}

int dw_srec2880(double cx, double cy, double cz, double radius) {
  const double r[10] = {cx, cy, cz, radius, 0, 0, 0, 0, 0, 0};
  return reals_record(2880, 10, r);
}

int dw_srec3136(int n, const int* words) { return words_record(3136, n, words); }

int dw_srec4640() {
  const int zero = 0;
  return words_record(4640, 1, &zero);
}

int dw_srec4672(int role) { return words_record(4672, 1, &role); }

int dw_srec4704(int kind, int second) {
  // A word keeps only 16 bits, so 65536 would be stored as 0.
  if (second < 0 || second > 65535) return -1;
  const int w[2] = {kind, second};
  return words_record(4704, 2, w);
}

// ---- links, properties, texts, dimensions -----------------------------------------

int dw_srec2304(int kind, int second, int count, const int* pointers) {
  if (count < 0 || (count > 0 && !pointers)) return -1;
  // A single-precision pointer is one word: a larger one would name another entity.
  if (c4x_precision != 2)
    for (int i = 0; i < count; ++i)
      if (pointers[i] < 0 || pointers[i] > 65535) return -1;
  // A pointer takes one word in single precision and two in double: 3 pointers in double make 4 +
  // 12 = 16 bytes.
  if (begin(4 + 2LL * c4x_precision * count) != 0) return -1;
  put_word(kind);
  put_word(second);
  for (int i = 0; i < count; ++i) {
    if (c4x_precision == 2)
      c4x_put_int(pointers[i], sub());
    else
      put_word(pointers[i]);
  }
  return dw_add_srec(2304);
}

int dw_srec1728(int code, int value_type, int count, const int* words, const double* reals) {
  if (count < 0) return -1;
  // Only the list that value_type names is read, 1 for words and 2 for reals; another type writes
  // the two leading words alone.
  const long long values = value_type == 1 ? 2LL * count : value_type == 2 ? real_bytes(count) : 0;
  if (begin(4 + values) != 0) return -1;
  put_word(code);
  put_word(value_type);
  if (value_type == 1) put_words(count, words);
  if (value_type == 2) put_reals(count, reals);
  return dw_add_srec(1728);
}

namespace {
// Two characters share a word, rounded up, and double precision doubles the count: 5 characters
// take 3 words, or 6 in double. The words array passed to the text records must be that long.
int text_words(int c) { return c < 0 ? 0 : (c + 1) / 2 * (c4x_precision == 2 ? 2 : 1); }
}  // namespace

int dw_srec32(int c, const int* words) {
  const int w = text_words(c);
  if (c < 0 || begin(2 + 2LL * w) != 0) return -1;
  put_word(c);
  put_words(w, words);
  return dw_add_srec(32);
}

int dw_srec480(int flag1, int flag2, int font, int justification, int mirror, int height,
               int thickness, double base_angle, int slant, int pitch, int with_unit, double unit) {
  if (begin(10 + real_bytes(2)) != 0) return -1;
  // Bit 11 is flag1, bit 10 flag2, bits 9-5 font, 4-3 justification and 2-0 mirror. The masks keep
  // a large value out of its neighbours' bits; font 3, justification 1 and mirror 2 give 96 + 8 +
  // 2 = 106.
  put_word((flag1 ? 1 << 11 : 0) | (flag2 ? 1 << 10 : 0) | ((font & 31) << 5) |
           ((justification & 3) << 3) | (mirror & 7));
  put_word(height);
  put_word(thickness);
  put_real(base_angle);
  put_word(slant);
  put_word(pitch);
  if (with_unit) put_real(unit);
  return dw_add_srec(480);
}

int dw_srec992(double value) { return reals_record(992, 1, &value); }

int dw_srec1024(double x1, double y1, double x2, double y2) {
  const double r[4] = {x1, y1, x2, y2};
  for (double v : r) raise_max_coord(v);
  return reals_record(1024, 4, r);
}

int dw_srec2464(double value) { return reals_record(2464, 1, &value); }
int dw_srec2656(int n, const int* words) { return words_record(2656, n, words); }
int dw_srec2688(int n, const int* words) { return words_record(2688, n, words); }

int dw_srec2720(int flag, int n, const int* words) {
  if (n < 0 || begin(2 + 2LL * n) != 0) return -1;
  put_word(flag);
  put_words(n, words);
  return dw_add_srec(2720);
}

int dw_srec2752(int n, const int* words) { return words_record(2752, n, words); }

int dw_srec4448(const int first[3], double real, int single_form, const int last[3]) {
  if (begin(12 + 8) != 0) return -1;
  put_words(3, first);
  // A high byte of 2, as in 513, ends the record after the first three words.
  if (((first[0] >> 8) & 0xFF) != 2) {
    c4x_put_real_in(real, single_form ? 1 : c4x_precision, sub());
    put_words(3, last);
  }
  return dw_add_srec(4448);
}

int dw_srec4512(int k1, const double* reals1, int k2, const double* reals2) {
  if (k1 < 0 || k2 < 0 || begin(2 + real_bytes(static_cast<long long>(k1) + k2)) != 0) return -1;
  // Both counts share a word: 3 and 2 give 67. k1 must stay below 32 to keep them apart.
  put_word(k1 + 32 * k2);
  put_reals(k1, reals1);
  put_reals(k2, reals2);
  return dw_add_srec(4512);
}

int dw_srec4544(int w1, int w2, int w3, int number, double r1, double r2) {
  if (begin(8 + real_bytes(2)) != 0) return -1;
  put_word(w1);
  put_word(w2);
  put_word(w3);
  put_word(number * 16);
  if (number > 0) {
    put_real(r1);
    put_real(r2);
  }
  return dw_add_srec(4544);
}

int dw_srec4576(int number, int kind, int flag15, int flag14, int flag13, int low, int high_byte,
                int low_byte, int n, const double* reals) {
  if (n < 0 || begin(6 + real_bytes(n)) != 0) return -1;
  put_word(((number & 0xFF) << 8) | (kind & 0xFF));
  put_word((flag15 ? 0x8000 : 0) | (flag14 ? 0x4000 : 0) | (flag13 ? 0x2000 : 0) | (low & 0x1FFF));
  put_word(((high_byte & 0xFF) << 8) | (low_byte & 0xFF));
  put_reals(n, reals);
  return dw_add_srec(4576);
}

int dw_srec4736(int w1, int w2, const double reals[8], int number, int flag, int packed, int a,
                int b) {
  if (begin(4 + real_bytes(8) + 8) != 0) return -1;
  put_word(w1);
  put_word(w2);
  put_reals(8, reals);
  put_word(number + (flag ? 128 : 0));
  put_word(packed);
  // Double precision gives a and b a word each; single packs them into one, so 1 and 2 become 258
  // and only the low byte of each is kept.
  if (c4x_precision == 2) {
    put_word(a);
    put_word(b);
  } else {
    put_word(((a & 0xFF) << 8) | (b & 0xFF));
  }
  return dw_add_srec(4736);
}

int dw_srec4768(int f, double r1, double r2, const double optional[5], int number, int flag) {
  if (begin(4 + real_bytes(7)) != 0) return -1;
  put_word(f);
  put_real(r1);
  put_real(r2);
  // Bits of f that announce the optional reals, in array order: f = 10 has bits 1 and 3 set, so
  // optional[0] and optional[2] are written. Room is reserved for all five.
  const int bits[5] = {1, 2, 3, 4, 9};
  for (int k = 0; k < 5; ++k)
    if ((f >> bits[k]) & 1) put_real(optional[k]);
  if ((f >> 10) & 1) put_word(number + (flag ? 128 : 0));
  return dw_add_srec(4768);
}

int dw_srec4800(int word, int c, const int* words) {
  const int w = text_words(c);
  if (c < 0 || begin(4 + 2LL * w) != 0) return -1;
  put_word(word);
  put_word(c);
  put_words(w, words);
  return dw_add_srec(4800);
}

int dw_srec4832() {
  const int zero = 0;
  return words_record(4832, 1, &zero);
}

int dw_srec4864(int number, int flag, int n, const double* reals) {
  if (n < 0 || begin(2 + real_bytes(n)) != 0) return -1;
  // The flag is the top bit, so number must stay below 32768.
  put_word(number + (flag ? 32768 : 0));
  put_reals(n, reals);
  return dw_add_srec(4864);
}

int dw_srec4896(int a, int b, int flag, int bits, int word, const double optional[3],
                const double* tail) {
  // b decides how much of tail is read: 4 reals when it is 3, 5 when it is 5, otherwise none.
  const int tail_count = b == 3 ? 4 : b == 5 ? 5 : 0;
  if (begin(6 + real_bytes(3 + tail_count)) != 0) return -1;
  // b takes the low 12 bits, a the ones above and flag the top bit: a = 2 with b = 5 gives 8197.
  put_word(b + 4096 * a + (flag ? 32768 : 0));
  put_word(bits & 0xFF);
  put_word(word);
  // Bits 3, 4 and 5 choose the optional reals: bits = 40 writes optional[0] and optional[2].
  for (int k = 0; k < 3; ++k)
    if ((bits >> (3 + k)) & 1) put_real(optional[k]);
  put_reals(tail_count, tail);
  return dw_add_srec(4896);
}

int dw_srec4928(int a, int b, const double reals[3]) {
  if (begin(2 + real_bytes(3)) != 0) return -1;
  // a becomes the high byte: 3 and 7 give 775.
  put_word(256 * (a % 256) + b);
  put_reals(3, reals);
  return dw_add_srec(4928);
}

}  // namespace rezur_write
