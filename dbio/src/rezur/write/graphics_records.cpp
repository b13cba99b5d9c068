/*
 * Builds the graphics records of a part: a fixed standard set, then the records of each drawing
 * and its views, the coordinate system records and last the root. A record is gathered as a run of
 * sub-records between dw_open_entity_4x and a closing call, which appends it to the graphics file
 * and its 16-byte entry to the index file. Records refer to one another by index number, often
 * before the target is written, using numbers already held in the current c4x_gcf_data. So the
 * order of the calls in add_init_records_4x must yield those same numbers, and adding, dropping or
 * moving a record shifts all links after it. Position and numbering live in c4x_current_part as
 * graphics_words and graphics_index_count.
 */
#include "dbio/src/rezur/write/graphics_records.h"

#include <cmath>
#include <cstring>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"

namespace rezur_write {

namespace {

// Fifteen because a view's place in its group is stored as one bit, 16384 >> place, which runs
// from 16384 for place 0 down to 1 for place 14.
constexpr int kViewsPerGroup = 15;
// Room the target system keeps for a name and for a drawing name, separator and view name.
constexpr size_t kMaxName = 255;
// Shorter than two full names: a 255-character drawing name and its separator leave room for 4
// characters of the view name.
constexpr size_t kMaxDrawingViewName = 260;
constexpr size_t kMaxCplName = 20;

// Dereferences the current part, so begin, which tests it, has to succeed before this is used.
c4x_record_buffer* sub() { return &c4x_current_part->subrecord_buffer; }

// Empties the shared sub-record buffer and reserves room for the payload, so values left from the
// sub-record before can't leak in. Sizes beyond 131070 bytes, that is 65535 16-bit words, are
// refused.
int begin(long long bytes) {
  if (!c4x_current_part || bytes < 0 || bytes > 2LL * 65535) return -1;
  c4x_buffer_clear(sub());
  return c4x_buffer_reserve(sub(), bytes);
}

// A real takes 4 bytes at precision 1 and 8 at precision 2, so twelve reals need 48 or 96 bytes.
long long real_bytes(long long n) { return 4LL * c4x_precision * n; }

// Common path of the word sub-records: reserve, put the optional leading word, put the values,
// then add the sub-record under its code. Callers chain such calls with ||, so the first nonzero
// result stops the record and the order in the chain is the order stored.
int words_srec(int code, int lead, bool with_lead, int n, const int* words) {
  if (n < 0 || begin(2LL * (n + (with_lead ? 1 : 0))) != 0) return -1;
  if (with_lead) c4x_put_short(lead, sub());
  if (n > 0) c4x_put_shorts(words, n, sub());
  return dw_add_srec(code);
}

int reals_srec(int code, int lead, bool with_lead, int n, const double* reals) {
  if (n < 0 || begin(real_bytes(n) + (with_lead ? 2 : 0)) != 0) return -1;
  if (with_lead) c4x_put_short(lead, sub());
  if (n > 0) c4x_put_reals(reals, n, sub());
  return dw_add_srec(code);
}

// Stores one record number as a pointer of the given kind. The number isn't checked, and it may
// belong to a record that is written later.
int link(int kind, int pointer) { return dw_srec2304(kind, 0, 1, &pointer); }

int field_word(int field, int value) { return dw_srec5088(field, 1, &value); }

// The length given is in characters, not words: "ISO" passes 3, though it packs into 2 words at
// single precision and 4 at double.
int text(const std::string& t) {
  const std::vector<int> w = pack_name_words_4x(t);
  return dw_srec32(static_cast<int>(t.size()), w.data());
}

bool near_inch(double units, double within) { return std::fabs(units - 25.4) <= within; }

const c4x_gcf_data* gcf() { return c4x_current_gcf_data; }

// First view entry of a drawing and its view count.
int first_entry(int drawing) {
  // Entries of all drawings lie in one run, so a drawing starts at the sum of the counts before
  // it: with counts 3 and 5, drawing 1 starts at entry 3.
  int e = 0;
  for (int t = 0; t < drawing; ++t) e += gcf()->views_per_drawing[static_cast<size_t>(t)];
  return e;
}

// Group index (into view_group_gmi) of entry n of a drawing.
int group_of(int drawing, int n) {
  // Groups are numbered through all drawings and never shared between two. If drawing 0 has 17
  // views it takes (17 + 14) / 15 = 2 groups, so view 0 of drawing 1 falls in group 2.
  int g = 0;
  for (int t = 0; t < drawing; ++t) {
    const int views = gcf()->views_per_drawing[static_cast<size_t>(t)];
    g += (views + kViewsPerGroup - 1) / kViewsPerGroup;
  }
  return g + n / kViewsPerGroup;
}

bool valid_drawing(int d) { return gcf() && d >= 0 && d < gcf()->drawing_count; }
bool valid_entry(int v) { return gcf() && v >= 0 && v < gcf()->view_total; }

// Checks slot range, entity type and record pointer before the cast, since the cast itself checks
// nothing. A null result makes add_init_records_4x write the default view instead, which keeps the
// record numbering intact.
const gco::view* view_of(gco_block* block, int entry) {
  if (!block || !valid_entry(entry)) return nullptr;
  const int slot = gcf()->view_slots[static_cast<size_t>(entry)];
  if (slot < 0 || slot >= block->count) return nullptr;
  const gco_slot& s = block->slots[slot];
  if (!s.header || s.header->type != GCO_VIEW || !s.record) return nullptr;
  return static_cast<const gco::view*>(s.record);
}

// Null also when the part has no drawing; the callers then fall back to the part's units, zero
// extents and an empty name.
const gco::drawing* drawing_of(gco_block* block, int d) {
  if (!block || !valid_drawing(d) || gcf()->no_drawing) return nullptr;
  const int slot = gcf()->drawing_slots[static_cast<size_t>(d)];
  if (slot < 0 || slot >= block->count) return nullptr;
  const gco_slot& s = block->slots[slot];
  if (!s.header || s.header->type != GCO_DRAWING || !s.record) return nullptr;
  return static_cast<const gco::drawing*>(s.record);
}

// The stored form of a 16-bit mask word: its bits in reverse order (bit 0 becomes bit 15),
// as the view reader turns them back, so a view's masks read back as they were written.
int reversed_word(uint16_t w) {
  // For example 0x0003 becomes 0xC000.
  int r = 0;
  for (int i = 0; i < 16; ++i)
    if (w & (1u << i)) r |= 1 << (15 - i);
  return r;
}

// A view without a mask gets all bits set. Once a mask is present, words beyond its stored length
// become 0, so a short mask turns the rest off rather than on.
void mask_words(const gco::view* v, int layer[16], int entity[16]) {
  for (int i = 0; i < 16; ++i) layer[i] = entity[i] = 65535;
  if (v->layer_mask_count != 0 && v->layer_mask) {
    const int have = view_layer_mask_words(v->layer_mask_count);
    for (int i = 0; i < 16; ++i) layer[i] = reversed_word(i < have ? v->layer_mask[i] : 0);
  }
  if (v->entity_mask_count != 0 && v->entity_mask) {
    const int have = view_layer_mask_words(v->entity_mask_count);
    for (int i = 0; i < 16; ++i) entity[i] = reversed_word(i < have ? v->entity_mask[i] : 0);
  }
}

int mask_list(int head, const int words[16]) {
  int w[17];
  w[0] = head;
  for (int i = 0; i < 16; ++i) w[i + 1] = words[i];
  return dw_srec5536(17, w);
}

int full_mask_list(int head) {
  int w[16];
  for (int& x : w) x = 65535;
  return mask_list(head, w);
}

// Rows of the isometric view rotation. The same values form the first matrix in add_init_112_std.
const double kIso[9] = {0.70710678, 0.70710678, 0, -0.40824829, 0.40824829, 0.81649658,
                        0.57735027, -0.57735027, 0.57735027};

std::string cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

std::string drawing_text(const gco::drawing* d) {
  return cut(drawing_name_form_4x(d && d->name ? d->name : ""), kMaxName);
}

// Serves two passes that must agree: with reversed false it writes one 112 record per axis system,
// first to last; with reversed true it adds, inside the open root record, a link and a name for
// each, last to first. Row r always has number first_cpl + r.
int cpl_rows_first_to_last(int first_cpl, bool reversed) {
  const c4x_part* part = c4x_current_part;
  const int n = part->axis_system_count;
  for (int k = 0; k < n; ++k) {
    const int row = reversed ? n - 1 - k : k;
    if (reversed) {
      if (link(112, first_cpl + row) != 0) return -1;
      std::vector<int> words;
      int count = 0;
      char name[22] = {};
      // Names lie 21 bytes apart. The 22nd byte of the buffer stays zero, so the copy is
      // terminated even when all 21 are used; a names array too short for the row gives an empty
      // name.
      if (part->axis_system_names.size() >= static_cast<size_t>(21 * (row + 1)))
        std::memcpy(name, part->axis_system_names.data() + 21 * row, 21);
      pack_cpl_name_4x(name, words, &count);
      if (dw_srec32(count, words.data()) != 0) return -1;
    } else {
      // A missing matrix is written as zeros instead of being skipped, because a skipped record
      // would move the numbers of the rows after it.
      double m[12] = {};
      if (part->axis_system_matrices.size() >= static_cast<size_t>(12 * (row + 1)))
        for (int i = 0; i < 12; ++i) m[i] = part->axis_system_matrices[static_cast<size_t>(12 * row + i)];
      if (add_init_112(1121, m) < 0) return -1;
    }
  }
  return 0;
}

// Names the seven standard 112 records "1" to "7" in the root. They hold numbers 12 to 18, and 19
// - k walks them backwards: "1" is 18, the identity, and "7" is 12, the isometric one.
int digit_planes() {
  for (int k = 1; k <= 7; ++k) {
    if (link(112, 19 - k) != 0) return -1;
    int w[2];
    if (c4x_precision == 2) {
      w[0] = '0' + k;
      w[1] = 32;
    } else {
      // Both characters carry 128 in the packed form, and 160 is a space so marked. For k = 1 the
      // word is (49 + 128) * 256 + 160 = 45472.
      w[0] = ('0' + k + 128) * 256 + 160;
    }
    if (dw_srec32(1, w) != 0) return -1;
  }
  return 0;
}

// Closes the root as record 1. Its entry goes to the slot reserved at offset 0, so the index count
// isn't advanced as it is for other records.
int close_root() {
  c4x_part* part = c4x_current_part;
  unsigned char entry[16];
  // Packed before the body is written, because the entry holds the record's start and
  // dw_write_graphics moves graphics_words past it.
  dw_pack_mi(entry, 100, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, part->graphics_words, 1, 0, 0, 0, nullptr);
  if (dw_write_graphics(1) != 0) return -1;
  if (c4x_write_at(part, kLfGraphicsIndex, 0, entry, 16) != 0) {
    screen_message("dw_write_gmi failed\n");
    return -1;
  }
  return 0;
}

}  // namespace

// ---- sub-records ------------------------------------------------------------------

int dw_srec5056(int field, int n, const double* reals) { return reals_srec(5056, field, true, n, reals); }
int dw_srec5088(int field, int n, const int* words) { return words_srec(5088, field, true, n, words); }
int dw_srec5120(int n, const int* words) { return words_srec(5120, 0, false, n, words); }
int dw_srec5184(int n, const int* words) { return words_srec(5184, 0, false, n, words); }
int dw_srec5216(int field, double real) { return reals_srec(5216, field, true, 1, &real); }
int dw_srec5280(const int words[6]) { return words_srec(5280, 0, false, 6, words); }
int dw_srec5312(const int words[4]) { return words_srec(5312, 0, false, 4, words); }
int dw_srec5344(const double reals[3]) { return reals_srec(5344, 0, false, 3, reals); }
int dw_srec5408(const double reals[6]) { return reals_srec(5408, 0, false, 6, reals); }
int dw_srec5504(int field, const double reals[4]) { return reals_srec(5504, field, true, 4, reals); }
int dw_srec5536(int n, const int* words) { return words_srec(5536, 0, false, n, words); }
int dw_srec5600(double real) { return reals_srec(5600, 0, false, 1, &real); }
int dw_srec5664(int n, const int* words) { return words_srec(5664, 0, false, n, words); }
int dw_srec_words(int code, int n, const int* words) { return words_srec(code, 0, false, n, words); }

// ---- closing ----------------------------------------------------------------------

int dw_write_graphics(int number) {
  c4x_part* part = c4x_current_part;
  if (!part) return -1;
  const c4x_record_buffer& rec = part->record_buffer;
  // Counted in 16-bit words and including the header, which is two 16-bit or two 32-bit numbers: 2
  // or 4 words. A 100-byte body at single precision gives 50 + 2 = 52.
  const long long length = rec.length / 2 + 2LL * c4x_precision;
  // The single precision header keeps the length in 16 bits, so a longer record can't be
  // expressed.
  if (c4x_precision != 2 && length > 32767) return -1;
  // Tested before anything is written, as graphics_words is an int and the sum must not overflow.
  if (part->graphics_words > 0x7fffffff - length) return -1;
  unsigned char h[8];
  int pos = 0;
  if (c4x_precision == 2) {
    put_be32(static_cast<int32_t>(length), h, &pos);
    put_be32(number, h, &pos);
  } else {
    put_be16(static_cast<int>(length), h, &pos);
    put_be16(number, h, &pos);
  }
  // graphics_words counts 16-bit words while c4x_write_at takes bytes. The count moves on only
  // after both writes succeed.
  const long long at = 2LL * part->graphics_words;
  if (c4x_write_at(part, kLfGraphics, at, h, pos) != 0) return -1;
  if (c4x_write_at(part, kLfGraphics, at + pos, rec.data, rec.length) != 0) return -1;
  part->graphics_words += static_cast<int>(length);
  return 0;
}

// Entry n lies at byte 16 * (n - 1), so the first ordinary record, number 2, goes to offset 16.
// Advancing the count here is what hands out the next number.
int dw_write_gmi(const unsigned char entry[16]) {
  c4x_part* part = c4x_current_part;
  if (!part || c4x_write_at(part, kLfGraphicsIndex, 16LL * (part->graphics_index_count - 1), entry, 16) != 0) {
    progress_error("dw_write_gmi failed\n");
    return -1;
  }
  ++part->graphics_index_count;
  return 0;
}

namespace {

// The number is read first because dw_write_gmi advances the count. The caller must have packed
// the entry already, while graphics_words still marked the start of this record.
int close_with_entry(const unsigned char entry[16]) {
  c4x_part* part = c4x_current_part;
  const int number = part->graphics_index_count;
  if (dw_write_graphics(number) != 0) return -1;
  if (dw_write_gmi(entry) != 0) return -1;
  return number;
}

}  // namespace

// Returns the new record's number, or -1. Numbers start at 2, so callers test for < 0 and not for
// nonzero.
int dw_close_graphics_4x(int kind, int flag) {
  c4x_part* part = c4x_current_part;
  if (!part) return -1;
  unsigned char entry[16];
  dw_pack_mi(entry, kind, 0, 0, 0, 0, flag, 0, 1, 0, 0, 0, part->graphics_words, 1, 0, 0, 0, nullptr);
  return close_with_entry(entry);
}

// ---- names ------------------------------------------------------------------------

std::string drawing_name_form_4x(const char* name) {
  std::string s;
  for (const char* p = name; p && *p; ++p) {
    const char c = *p;
    // "Part & A.1" becomes "PART---A-1": each replaced character gives its own dash, so the length
    // is kept.
    if (c == ' ' || c == '&' || c == '*' || c == '.' || c == '_')
      s += '-';
    else
      s += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  return s;
}

std::string view_name_form_4x(const char* name) {
  std::string s;
  for (const char* p = name; p && *p; ++p) {
    const char c = *p;
    // Unlike in drawing names, '&', '.' and '_' stay: "a_b c" becomes "A_B-C" here.
    if (c == ' ' || c == '*')
      s += '-';
    else
      s += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  return s;
}

std::string cpl_name_form_4x(const char* name) {
  std::string s;
  // Stops at 20 characters. Anything outside the accepted ranges turns into '*' and an underscore
  // into '-', so "top_1:a" becomes "TOP-1*A".
  for (const char* p = name; p && *p && s.size() < kMaxCplName; ++p) {
    const char c = *p;
    if ((c >= '#' && c <= '&') || (c >= '(' && c <= '9') || (c >= 'A' && c <= 'Z'))
      s += c;
    else if (c >= 'a' && c <= 'z')
      s += static_cast<char>(c - 32);
    else if (c == '_')
      s += '-';
    else
      s += '*';
  }
  return s;
}

std::vector<int> pack_name_words_4x(const std::string& t) {
  // Double precision takes one character per word, padded with 0 to an even count: "ABC" gives 65,
  // 66, 67, 0. Single precision packs two per word with 128 added to each: 49602, 49920.
  const int n = static_cast<int>(t.size());
  std::vector<int> w;
  if (c4x_precision == 2) {
    for (int i = 0; i < n; ++i) w.push_back(static_cast<unsigned char>(t[static_cast<size_t>(i)]));
    if (n % 2) w.push_back(0);
  } else {
    for (int i = 0; i < n; i += 2) {
      const int a = static_cast<unsigned char>(t[static_cast<size_t>(i)]);
      const int b = i + 1 < n ? static_cast<unsigned char>(t[static_cast<size_t>(i + 1)]) : 0;
      // A zero byte is left at 0 without the 128, so the separator between drawing and view name,
      // and the padding of an odd length, remain zero.
      w.push_back((a ? a + 128 : 0) * 256 + (b ? b + 128 : 0));
    }
  }
  return w;
}

void pack_cpl_name_4x(const char* name, std::vector<int>& words, int* count) {
  const std::string s = cpl_name_form_4x(name);
  words = pack_name_words_4x(s);
  if (count) *count = static_cast<int>(s.size());
}

// ---- records ------------------------------------------------------------------------

void round_max_coord_4x() {
  double p = 1.0;
  // Rounds up to a power of two between 1 and 32768: 1000 becomes 1024, and 40000 is held at
  // 32768. A value already rounded comes out unchanged, so repeated calls do no more.
  for (int i = 0; i < 15 && p < c4x_max_coord; ++i) p *= 2.0;
  c4x_max_coord = p;
}

// Has to be the first record written, number 2: add_init_107 names it by that number. Its link to
// 4 is the first record of add_init_108_std, after the 107 record at 3.
int add_init_106_std() {
  dw_open_entity_4x();
  const int w31[2] = {3, 1};
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (field_word(1064, 0) || field_word(1061, 1) || field_word(1062, 0) || dw_srec5120(2, w31) ||
      link(108, 4) || link(1083, 0) || dw_srec5056(1063, 9, id))
    return -1;
  return dw_close_graphics_4x(106, 1);
}

// Writes the matrix record of a drawing (s nonzero, view then ignored) or of a view (s zero). It
// links to the 108 record at f + 3 or v + 2 and to the owner at f + 1 or v.
int add_init_106(int s, int drawing, int view, const double m[9]) {
  if (!valid_drawing(drawing) || (s == 0 && !valid_entry(view))) return -1;
  const size_t d = static_cast<size_t>(drawing);
  const int f = gcf()->drawing_gmi_0[d];
  const int v = s ? 0 : gcf()->view_gmi_0[static_cast<size_t>(view)];
  const int seq = s ? gcf()->drawing_seq[d] : gcf()->view_seq[static_cast<size_t>(view)];
  dw_open_entity_4x();
  const int w[2] = {s ? 2 : 3, 1};
  if (field_word(1064, 0) || field_word(1061, seq) || field_word(1062, s) || dw_srec5120(2, w) ||
      link(108, s ? f + 3 : v + 2) || dw_srec5056(1063, 9, m) || link(103, s ? f + 1 : v))
    return -1;
  return dw_close_graphics_4x(106, 1);
}

// Holds three sets of values under consecutive numbers, b to b + 2: for b = 769 they are 769, 770
// and 771. A link_to of 0 or less leaves out the 109 link and changes the flag in the index entry.
int add_init_108(int a, int f1, int f2, int f3, int b, int f4, int link_to) {
  dw_open_entity_4x();
  const int w1[6] = {1, f1, f2, b, f4, f3};
  const int w2[6] = {2, -1, f2, b + 1, f4, -1};
  const int w3[6] = {3, -1, f2, b + 2, f4, -1};
  const int zeros[2] = {0, 0};
  if (field_word(108, a) || dw_srec5280(w1) || dw_srec5184(2, zeros) || dw_srec5536(2, zeros) ||
      dw_srec5280(w2) || dw_srec5280(w3))
    return -1;
  if (link_to > 0 && link(109, link_to)) return -1;
  return dw_close_graphics_4x(108, link_to > 0 ? 1 : 0);
}

// Writes eight records, numbers 4 to 11. The count matters, as the numbers of everything after
// them build on it.
int add_init_108_std() {
  if (add_init_108(0, -1, 1, -1, 769, 16384, 0) < 0) return -1;
  const int ab[7][2] = {{4, 32529}, {5, 64785}, {6, 32545}, {7, 64801}, {10, 65457}, {11, 32577}, {12, 64833}};
  for (const auto& r : ab)
    if (add_init_108(r[0], -1, 0, -1, r[1], 32768, 0) < 0) return -1;
  return 0;
}

int add_init_109() {
  dw_open_entity_4x();
  int w[64];
  for (int& x : w) x = 65535;
  const int zeros[2] = {0, 0};
  if (dw_srec_words(5376, 64, w) || dw_srec5184(2, zeros)) return -1;
  return dw_close_graphics_4x(109, 0);
}

int add_init_112(int field, const double reals[12]) {
  dw_open_entity_4x();
  if (dw_srec5056(field, 12, reals)) return -1;
  return dw_close_graphics_4x(112, 0);
}

// Seven records, numbers 12 to 18, in the order digit_planes relies on. The first drawing record
// therefore gets number 19.
int add_init_112_std() {
  const double rows[7][9] = {
      {0.70710678, 0.70710678, 0, -0.40824829, 0.40824829, 0.81649658, 0.57735027, -0.57735027, 0.57735027},
      {-1, 0, 0, 0, 0, 1, 0, 1, 0},
      {0, -1, 0, 0, 0, 1, -1, 0, 0},
      {1, 0, 0, 0, -1, 0, 0, 0, -1},
      {0, 1, 0, 0, 0, 1, 1, 0, 0},
      {1, 0, 0, 0, 0, 1, 0, -1, 0},
      {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  for (const auto& r : rows) {
    // Widens the 3x3 rows to 3x4 with a zero fourth column, so there is no translation.
    const double m[12] = {r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0};
    if (add_init_112(1121, m) < 0) return -1;
  }
  return 0;
}

// Viewport records form a backward chain through previous, the number of the one before, with 0
// for the first. The returned number must be passed to the next call, or the chain breaks.
int add_init_viewport(int a, int w, int display_link, int owner_link, int previous) {
  dw_open_entity_4x();
  const double r1015[4] = {0, 8.68181818181818, 974.0, 761.3181818181818};
  const double r1012[16] = {44.272727272727, 0, 0, 132.8181818181818, 0, -44.272727272727, 0, 628.5,
                            0, 0, 44.272727272727, 0, 0, 0, 0, 1};
  double r1013[12] = {};
  r1013[0] = 0.0004882812;
  if (dw_srec5504(1015, r1015) || field_word(1018, 0) || field_word(1017, 0) || field_word(1016, a) ||
      field_word(1011, w) || link(108, display_link) || link(103, owner_link) ||
      dw_srec5056(1012, 16, r1012) || dw_srec5056(1013, 12, r1013))
    return -1;
  c4x_part* part = c4x_current_part;
  unsigned char entry[16];
  dw_pack_mi(entry, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, part->graphics_words, 1, 0, 0, 0, nullptr);
  // Puts the previous number high byte first in bytes 2 and 3, after packing so that it isn't
  // overwritten. Only 16 bits are kept: 24 becomes 0, 24.
  entry[2] = static_cast<unsigned char>((previous >> 8) & 0xFF);
  entry[3] = static_cast<unsigned char>(previous & 0xFF);
  return close_with_entry(entry);
}

namespace {

int sheet(int index, int f, double units, bool inch, const double ext[4], const std::vector<int>& views,
          int flag_1021) {
  c4x_part* part = c4x_current_part;
  dw_open_entity_4x();
  // The view list is padded with zeros to a multiple of ten and is never empty: no views give 10
  // pointers, 12 views give 20.
  std::vector<int> pointers = views;
  while (pointers.empty() || pointers.size() % 10) pointers.push_back(0);
  const int dt[4] = {part->creation_date & 0xFFFF, part->creation_time & 0xFFFF, part->creation_date & 0xFFFF,
                     part->creation_time & 0xFFFF};
  const int zeros[7] = {};
  // Links inside the drawing's own block are fixed offsets from f: f + 1 is its 103 record, f + 6
  // and f + 7 the two 108 records after the viewport.
  if (field_word(1021, flag_1021) || field_word(1022, 16 + index) || dw_srec5600(units / 10.0) ||
      dw_srec5504(1024, ext) || dw_srec5216(1023, inch ? 0.00615157480315 : 0.00244140625) ||
      link(103, f + 1) || dw_srec2304(104, 0, static_cast<int>(pointers.size()), pointers.data()) ||
      link(1081, f + 6) || link(1082, f + 7) || field_word(1025, 0) || dw_srec5312(dt) ||
      dw_srec5664(c4x_precision == 2 ? 7 : 5, zeros) || link(120, 0))
    return -1;
  return dw_close_graphics_4x(102, 1);
}

}  // namespace

// Sheet for a part without a drawing: 22 x 17 when the unit factor is within 0.1 of 25.4, else
// 1189 x 841, with one view.
int add_init_102_model() {
  if (!gcf() || gcf()->view_total < 1) return -1;
  const double u = run_options.units_factor;
  const bool inch = near_inch(u, 0.1);
  const double ext[4] = {0, 0, inch ? 22.0 : 1189.0, inch ? 17.0 : 841.0};
  return sheet(0, gcf()->drawing_gmi_0[0], u, inch, ext, {gcf()->view_gmi_0[0]}, 1);
}

int add_init_102(gco_block* block, int drawing) {
  if (!valid_drawing(drawing)) return -1;
  const gco::drawing* d = drawing_of(block, drawing);
  // add_init_104 picks its units by the same rule. The two must stay alike, since the view's depth
  // range is scaled by the units written here.
  const double units = d ? d->units : run_options.units_factor;
  const double ext[4] = {d ? d->extents.min_extent.x : 0, d ? d->extents.min_extent.y : 0,
                         d ? d->extents.max_extent.x : 0, d ? d->extents.max_extent.y : 0};
  std::vector<int> views;
  const int first = first_entry(drawing);
  for (int n = 0; n < gcf()->views_per_drawing[static_cast<size_t>(drawing)]; ++n)
    views.push_back(gcf()->view_gmi_0[static_cast<size_t>(first + n)]);
  return sheet(drawing, gcf()->drawing_gmi_0[static_cast<size_t>(drawing)], units, near_inch(units, 0.1), ext,
               views, 0);
}

// Record f + 1 of the drawing's block, tying the sheet at f to the matrix record at f + 2. Both
// masks are fully on.
int add_init_103(int drawing) {
  if (!valid_drawing(drawing)) return -1;
  const size_t d = static_cast<size_t>(drawing);
  const int f = gcf()->drawing_gmi_0[d];
  dw_open_entity_4x();
  if (field_word(1041, 1) || field_word(1042, gcf()->drawing_seq[d]) || field_word(1043, 0) || link(102, f) ||
      link(106, f + 2) || full_mask_list(1044) || full_mask_list(1045))
    return -1;
  return dw_close_graphics_4x(103, 1);
}

namespace {

// units: the units written for the view's drawing (its sheet record), which the view reader
// takes as the drawing's scale.
int view_record(const gco::view* gv, int drawing, int entry, double units) {
  if (!valid_drawing(drawing) || !valid_entry(entry)) return -1;
  // Changes the part-wide coordinate limit, not only this view. Repeating it for later views has
  // no further effect.
  round_max_coord_4x();
  const c4x_part* part = c4x_current_part;
  const int f = gcf()->drawing_gmi_0[static_cast<size_t>(drawing)];
  const int v = gcf()->view_gmi_0[static_cast<size_t>(entry)];
  dw_open_entity_4x();
  if (field_word(1041, 0) || field_word(1042, gcf()->view_seq[static_cast<size_t>(entry)]) ||
      field_word(1043, 0) || link(102, f) || link(106, v + 1))
    return -1;
  const double zero3[3] = {0, 0, 0};
  const double r10410[8] = {1, 0, 0, 0, 0, 1, 0, 0};
  if (gv) {
    const auto& m = gv->model_to_draw;
    const double r[12] = {m[0][0], m[0][1], m[0][2], 0, m[1][0], m[1][1], m[1][2], 0, m[2][0], m[2][1], m[2][2], 0};
    const double r10411[8] = {1, 0, 0, gv->model_origin.x, 0, 1, 0, gv->model_origin.y};
    // The view reader divides the depth range by the view scale times the part's unit factor
    // over the drawing's units: it is stored so multiplied, to read back as it was.
    const double depth = units > 0.0 && std::isfinite(units) ? gv->scale.x * run_options.units_factor / units : 1.0;
    // With scale 0.5 and equal units the factor is 0.5, so a depth of -100 is stored as -50. A
    // product that isn't finite is dropped in favour of the plain value, and units that are zero,
    // negative or not finite give a factor of 1.
    const double zmin = std::isfinite(gv->zmin * depth) ? gv->zmin * depth : gv->zmin;
    const double zmax = std::isfinite(gv->zmax * depth) ? gv->zmax * depth : gv->zmax;
    const double ext[6] = {gv->extents.min_extent.x, gv->extents.min_extent.y, gv->extents.max_extent.x,
                           gv->extents.max_extent.y, zmin, zmax};
    int layer[16], entity[16];
    mask_words(gv, layer, entity);
    if (dw_srec5056(1046, 12, r) || dw_srec5216(1047, gv->scale.x) || dw_srec5056(1048, 12, r) ||
        dw_srec5216(1049, gv->scale.x) || dw_srec5344(zero3) || dw_srec5056(10410, 8, r10410) ||
        dw_srec5056(10411, 8, r10411) || dw_srec5408(ext) || mask_list(1044, layer) || mask_list(1045, entity))
      return -1;
  } else {
    const double cx = part->model_centre[0], cy = part->model_centre[1], cz = part->model_centre[2];
    const bool inch = near_inch(run_options.units_factor, 1.0);
    const double W = inch ? 22.0 : 1189.0, H = inch ? 17.0 : 841.0;
    const double s = part->scale_factor;
    // The fourth column is minus each of the first two rows times the model centre, which brings
    // the centre to 0, 0. The 10411 matrix below then moves it to the middle of the sheet, W / 2,
    // H / 2.
    const double r[12] = {kIso[0], kIso[1], kIso[2], -0.70710678 * cx - 0.70710678 * cy,
                          kIso[3], kIso[4], kIso[5], 0.40824829 * cx - 0.40824829 * cy - 0.81649658 * cz,
                          kIso[6], kIso[7], kIso[8], 0};
    const double r10411[8] = {1, 0, 0, W / 2, 0, 1, 0, H / 2};
    // P becomes 1e25, so the depth range is wide enough to leave the model uncut.
    double P = 1.0;
    for (int i = 0; i < 25; ++i) P *= 10.0;
    const double L = s * P;
    const double ext[6] = {0, 0, W, H, -L, L};
    if (dw_srec5056(1046, 12, r) || dw_srec5216(1047, s) || dw_srec5056(1048, 12, r) || dw_srec5216(1049, s) ||
        dw_srec5344(zero3) || dw_srec5056(10410, 8, r10410) || dw_srec5056(10411, 8, r10411) ||
        dw_srec5408(ext) || full_mask_list(1044) || full_mask_list(1045))
      return -1;
  }
  if (field_word(10412, 0)) return -1;
  return dw_close_graphics_4x(104, 1);
}

}  // namespace

// The 1.0 has no effect, as units are read only when there is a view record.
int add_init_104_default(int drawing, int view) { return view_record(nullptr, drawing, view, 1.0); }

int add_init_104(gco_block* block, int drawing, int view) {
  const gco::view* gv = view_of(block, view);
  if (!gv) return -1;
  const gco::drawing* d = drawing_of(block, drawing);
  return view_record(gv, drawing, view, d ? d->units : run_options.units_factor);
}

// Writes the directory that joins sequence numbers to matrix and 108 records. It comes third in
// the file, so the numbers of drawings, views and groups in it are all looked up ahead of the
// records themselves.
int add_init_107() {
  const c4x_gcf_data* g = gcf();
  if (!g) return -1;
  struct five {
    int a, b, c, d, e;
  };
  std::vector<five> entries;
  entries.push_back({1, 2, 4, 1, 769});
  // 769 stands for a drawing without views, so its pair in the 5248 list below is still filled.
  std::vector<int> last_value(static_cast<size_t>(g->drawing_count), 769);
  int e = 0;
  for (int i = 0; i < g->drawing_count; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int f = g->drawing_gmi_0[d];
    entries.push_back({g->drawing_seq[d], f + 2, f + 3, 16 + i, 33024});
    for (int n = 0; n < g->views_per_drawing[d]; ++n, ++e) {
      const size_t k = static_cast<size_t>(e);
      // Each group starts 16 after the one before but uses only 15 values: view 0 gives 769, view
      // 14 gives 783 and view 15 gives 785.
      const int value = 769 + 16 * (n / kViewsPerGroup) + n % kViewsPerGroup;
      entries.push_back({g->view_seq[k], g->view_gmi_0[k] + 1, g->view_gmi_0[k] + 2, 16 + i, value});
      last_value[d] = value;
    }
  }
  const int E = static_cast<int>(entries.size());
  // Rounds up to a multiple of 8 with a minimum of 32: 5 entries give 32, and 33 give 40. The
  // added entries are zero.
  const int written = E + 7 < 32 ? 32 : (E + 7) / 8 * 8;
  entries.resize(static_cast<size_t>(written), {0, 0, 0, 0, 0});

  dw_open_entity_4x();
  // 5152: the entry list, the middle pair as words (single) or 32-bit integers (double).
  if (begin(static_cast<long long>(written) * (6 + 4LL * c4x_precision)) != 0) return -1;
  // The order and widths must match the size reserved above: five shorts make 10 bytes, three
  // shorts and two 32-bit integers make 14.
  for (const five& x : entries) {
    c4x_put_short(x.a, sub());
    if (c4x_precision == 2) {
      c4x_put_int(x.b, sub());
      c4x_put_int(x.c, sub());
    } else {
      c4x_put_short(x.b, sub());
      c4x_put_short(x.c, sub());
    }
    c4x_put_short(x.d, sub());
    c4x_put_short(x.e, sub());
  }
  if (dw_add_srec(5152) != 0) return -1;

  std::vector<int> w = {1, 769};
  for (int i = 0; i < g->drawing_count; ++i) {
    w.insert(w.end(), {16 + i, 33024, 16 + i, last_value[static_cast<size_t>(i)]});
  }
  const int C = 1 + 2 * g->drawing_count;
  // Rounds to a multiple of 16 words while leaving at least one zero pair at the end. Three
  // drawings give 7 pairs, 14 words, stored as 16; four give 18 words, stored as 32.
  w.resize(static_cast<size_t>((2 * C + 17) / 16 * 16), 0);
  if (dw_srec_words(5248, static_cast<int>(w.size()), w.data()) != 0) return -1;

  std::vector<int> items;
  int group = 0;
  for (int i = 0; i < g->drawing_count; ++i) {
    const size_t d = static_cast<size_t>(i);
    items.insert(items.end(), {16 + i, 33025, g->drawing_gmi_0[d] + 4});
    const int groups = (g->views_per_drawing[d] + kViewsPerGroup - 1) / kViewsPerGroup;
    for (int m = 0; m < groups; ++m, ++group) {
      // The number is that of the 109 record which add_init_records_4x writes after the first view
      // of the group. Groups are walked in the same order as in group_of.
      const int gmi = group < g->view_group_count ? g->view_group_gmi[static_cast<size_t>(group)] : 0;
      items.insert(items.end(), {16 + i, 769 + 16 * m, gmi});
    }
  }
  const int T = static_cast<int>(items.size()) / 3;
  // As above but in triples: rounds to a multiple of 24 and leaves at least one zero triple, so 7
  // triples take 24 words and 8 take 48.
  items.resize(static_cast<size_t>((3 * T + 26) / 24 * 24), 0);
  if (dw_srec_words(5472, static_cast<int>(items.size()), items.data()) != 0) return -1;
  return dw_close_graphics_4x(107, 0);
}

int add_init_100_model(int first_cpl) {
  if (!gcf() || gcf()->view_total < 1) return -1;
  dw_open_entity_4x();
  if (cpl_rows_first_to_last(first_cpl, true) != 0) return -1;
  // The explicit length 8 is needed, because the zero between "ISO" and "VISO" would otherwise end
  // the string after three characters.
  if (link(104, gcf()->view_gmi_0[0]) || text(std::string("ISO\0VISO", 8)) ||
      link(102, gcf()->drawing_gmi_0[0]) || text("ISO") || digit_planes())
    return -1;
  return close_root();
}

// Builds the root from links that are each followed at once by the name belonging to them. A
// drawing's views come before the drawing itself, and e runs on across drawings to match the entry
// order.
int add_init_100(int first_cpl, gco_block* block) {
  const c4x_gcf_data* g = gcf();
  if (!g) return -1;
  dw_open_entity_4x();
  if (cpl_rows_first_to_last(first_cpl, true) != 0) return -1;
  int e = 0;
  for (int i = 0; i < g->drawing_count; ++i) {
    const size_t d = static_cast<size_t>(i);
    const std::string dname = drawing_text(drawing_of(block, i));
    for (int n = 0; n < g->views_per_drawing[d]; ++n, ++e) {
      const gco::view* gv = view_of(block, e);
      // An entry whose view record can't be found is named "VISO", like the default view written
      // in its place.
      const std::string vname = cut(gv ? view_name_form_4x(gv->name ? gv->name : "") : std::string("VISO"), kMaxName);
      std::string both = dname;
      both += '\0';
      both += vname;
      if (link(104, g->view_gmi_0[static_cast<size_t>(e)]) || text(cut(both, kMaxDrawingViewName))) return -1;
    }
    if (link(102, g->drawing_gmi_0[d]) || text(dname)) return -1;
  }
  if (digit_planes()) return -1;
  return close_root();
}

// ---- the whole structure ----------------------------------------------------------

int add_init_records_4x(gco_block* block) {
  c4x_part* part = c4x_current_part;
  const c4x_gcf_data* g = gcf();
  if (!part || !g) return -1;
  // Reserves the index slot of record 1, which close_root fills at the end. Counting then begins
  // at 2, and both counters are reset here before any record is closed.
  const unsigned char zeros[16] = {};
  if (c4x_write_at(part, kLfGraphicsIndex, 0, zeros, 16) != 0) return -1;
  part->graphics_index_count = 2;
  part->graphics_words = 0;
  // Takes numbers 2 to 18: one 106, one 107, eight 108 and seven 112 records. Their order is fixed
  // by links such as 108 to 4 and 112 to 12 through 18.
  if (add_init_106_std() < 0 || add_init_107() < 0 || add_init_108_std() < 0 || add_init_112_std() < 0) return -1;
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (g->no_drawing) {
    const int f = g->drawing_gmi_0[0], v = g->view_gmi_0[0];
    double iso[9];
    for (int i = 0; i < 9; ++i) iso[i] = kIso[i] * part->scale_factor;
    // The order gives the offsets used in links: 102 at f, 103 at f + 1, 106 at f + 2, 108 at f +
    // 3, 109 at f + 4, the viewport at f + 5, and two more 108 records at f + 6 and f + 7.
    if (add_init_102_model() < 0 || add_init_103(0) < 0 || add_init_106(1, 0, 0, id) < 0 ||
        add_init_108(1, -1, 16, -1, 33025, 32768, f + 4) < 0 || add_init_109() < 0)
      return -1;
    const int vp = add_init_viewport(2, 1, f + 3, f + 1, 0);
    if (vp < 0 || add_init_108(2, -1, 16, -1, 32513, 32768, 0) < 0 ||
        add_init_108(3, -1, 16, -1, 64769, 32768, 0) < 0 || add_init_104_default(0, 0) < 0 ||
        add_init_106(0, 0, 0, iso) < 0 || add_init_108(0, 1, 16, 0, 769, 16384, g->view_group_gmi[0]) < 0 ||
        add_init_109() < 0 || add_init_viewport(3, 0, v + 2, v, vp) < 0)
      return -1;
  } else {
    int previous = 0;
    int e = 0;
    for (int i = 0; i < g->drawing_count; ++i) {
      const size_t d = static_cast<size_t>(i);
      const int f = g->drawing_gmi_0[d];
      const int c = 16 + i;
      if (add_init_102(block, i) < 0 || add_init_103(i) < 0 || add_init_106(1, i, 0, id) < 0 ||
          add_init_108(1, -1, c, -1, 33025, 32768, f + 4) < 0 || add_init_109() < 0)
        return -1;
      previous = add_init_viewport(2, 1, f + 3, f + 1, previous);
      if (previous < 0 || add_init_108(2, -1, c, -1, 32513, 32768, 0) < 0 ||
          add_init_108(3, -1, c, -1, 64769, 32768, 0) < 0)
        return -1;
      for (int n = 0; n < g->views_per_drawing[d]; ++n, ++e) {
        const int v = g->view_gmi_0[static_cast<size_t>(e)];
        const gco::view* gv = view_of(block, e);
        double m[9];
        if (gv) {
          // The matrix record carries the rotation multiplied by the view scale, while view_record
          // stores the two apart.
          for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) m[3 * r + k] = gv->model_to_draw[r][k] * gv->scale.x;
        } else {
          for (int k = 0; k < 9; ++k) m[k] = kIso[k] * part->scale_factor;
        }
        const int group = group_of(i, n);
        const int gmi = group < g->view_group_count ? g->view_group_gmi[static_cast<size_t>(group)] : 0;
        // Puts the view at v, its matrix at v + 1 and its 108 at v + 2. View 17 of a drawing is in
        // its second group at place 2, so it gets 769 + 16 = 785 and the bit 16384 >> 2 = 4096.
        if ((gv ? add_init_104(block, i, e) : add_init_104_default(i, e)) < 0 || add_init_106(0, i, e, m) < 0 ||
            add_init_108(0, 1, c, 0, 769 + 16 * (n / kViewsPerGroup), 16384 >> (n % kViewsPerGroup), gmi) < 0)
          return -1;
        // Only the first view of a group is followed by a 109 record, which the group's other
        // views share by link. That view therefore takes one record more, and its viewport is v +
        // 4 instead of v + 3.
        if (n % kViewsPerGroup == 0 && add_init_109() < 0) return -1;
        previous = add_init_viewport(3, 0, v + 2, v, previous);
        if (previous < 0) return -1;
      }
    }
  }
  // Read before the rows are written, so that it is the number of the first one; the root computes
  // its links from it.
  const int first_cpl = part->graphics_index_count;
  if (cpl_rows_first_to_last(first_cpl, false) != 0) return -1;
  // The root comes last, once the axis system records have their numbers, and closing it fills the
  // reserved slot.
  return (g->no_drawing ? add_init_100_model(first_cpl) : add_init_100(first_cpl, block)) < 0 ? -1 : 0;
}

}  // namespace rezur_write
