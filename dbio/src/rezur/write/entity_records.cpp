/*
 * Assembles entity records in memory and appends them to the part's files. dw_open_entity_4x
 * empties the record buffer, dw_add_srec moves each finished sub-record into it with a frame, and
 * dw_close_entity_4x writes the record and then its index entry. Lengths and positions are counted
 * in 16-bit words, while file offsets are in bytes, hence the factors of 2. The part's
 * record_words and index_count tie the steps together: they give the place of the next record and
 * the number of the next entry, and they advance only after a successful write.
 */
#include "dbio/src/rezur/write/entity_records.h"

#include <cstring>
#include <limits>

#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/matrix_table.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"

namespace rezur_write {

namespace {

constexpr int kMaxFrameWords = 65535;
// Applies to single-precision parts, whose record header has a 16-bit length; a double-precision
// header has 32 bits, so the limit is not tested there.
constexpr int kMaxSingleRecordWords = 32767;

const double kStandardMatrices[6][9] = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1},  {1, 0, 0, 0, 0, 1, 0, -1, 0}, {0, 1, 0, 0, 0, 1, 1, 0, 0},
    {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, -1, 0, 0, 0, 1, -1, 0, 0}, {-1, 0, 0, 0, 0, 1, 0, 1, 0}};

// The codes run from 0 to 37, below the base of 40 used by dw_pack_tag. Lower-case letters and
// other characters share 37, so they cannot be told apart afterwards.
int tag_code(char c) {
  if (c == ' ') return 0;
  if (c >= '0' && c <= '9') return 1 + (c - '0');
  if (c >= 'A' && c <= 'Z') return 11 + (c - 'A');
  return 37;
}

}  // namespace

int c4x_init_lf2(c4x_part* part) {
  unsigned char b[16];
  int pos = 0;
  const int header_words = 2 * c4x_precision;
  // The length counts the header itself: 2 + 4 = 6 words in single precision, 4 + 4 = 8 in double,
  // which fills the 16 bytes of b exactly.
  const int length = 4 + header_words;
  if (c4x_precision == 2) {
    put_be32(length, b, &pos);
    put_be32(0, b, &pos);
  } else {
    put_be16(length, b, &pos);
    put_be16(0, b, &pos);
  }
  // Same short frame as in dw_add_srec: the code 4000 plus the three data words that follow.
  put_be16(4000 + 3, b, &pos);
  put_be16(3100, b, &pos);
  put_be16(0, b, &pos);
  put_be16(1, b, &pos);
  if (c4x_write_at(part, kLfRecords, 0, b, pos) != 0) return -1;
  part->record_words = length;
  return 0;
}

int c4x_init_lf3(c4x_part* part) {
  // Standard records are stored in the order of their table, which is already the
  // column order of the file.
  const int rec = matrix_record_bytes(c4x_precision);
  std::vector<unsigned char> b(static_cast<size_t>(6 * rec), 0);
  int pos = 0;
  // Each record has 14 values, the nine of the matrix and five zeros.
  for (const auto& m : kStandardMatrices)
    for (int k = 0; k < 14; ++k) {
      const double v = k < 9 ? m[k] : 0.0;
      if (c4x_precision == 2)
        put_real_double(v, b.data(), &pos);
      else
        put_real_single(v, b.data(), &pos);
    }
  if (c4x_write_at(part, kLfMatrices, 0, b.data(), pos) != 0) return -1;
  // One past the six records just written, in the way index_count stands one past the last index
  // entry.
  part->matrix_count = 7;
  part->matrix_index.precision = 0;  // rebuilt from the file at the next search
  return 0;
}

void dw_open_entity_4x() {
  if (c4x_current_part) c4x_buffer_clear(&c4x_current_part->record_buffer);
}

int dw_add_srec(int code) {
  c4x_part* part = c4x_current_part;
  if (!part) return -1;
  const c4x_record_buffer& sub = part->subrecord_buffer;
  // The buffer length is in bytes, n in words. Up to 31 words fit in the frame word itself: code
  // 1056 with 12 words gives 1068. From 32 words on, the frame is the code plus 32768 and a second
  // word with the count, so 40 words give 33824, 40.
  const int n = sub.length / 2;
  if (n > kMaxFrameWords) return -1;
  const int frame_words = sub.length < 64 ? 1 : 2;
  c4x_record_buffer& rec = part->record_buffer;
  // The leading 2 is the single-precision header, so this is the same total that dw_close_entity
  // tests when the record is written.
  if (c4x_precision != 2 &&
      2LL + rec.length / 2 + frame_words + n > kMaxSingleRecordWords)
    return -1;
  // Space for frame and data is reserved before the first word goes in, so a failure cannot leave
  // a frame without its data.
  if (c4x_buffer_reserve(&rec, 2LL * frame_words + sub.length) != 0) return -1;
  if (frame_words == 1) {
    c4x_put_short(code + n, &rec);
  } else {
    c4x_put_short(code + 32768, &rec);
    c4x_put_short(n, &rec);
  }
  c4x_put_bytes(sub.data, sub.length, &rec);
  return 0;
}

int dw_record_position() {
  const c4x_part* part = c4x_current_part;
  if (!part) return -1;
  // Counts the header that dw_close_entity will put in front, but not a sub-record still in its
  // own buffer, nor that sub-record's frame.
  return part->record_words + 2 * c4x_precision + part->record_buffer.length / 2;
}

void dw_pack_tag(const char* tag, int words[2]) {
  int c[6] = {0, 0, 0, 0, 0, 0};
  // Missing characters stay 0, the code of a blank. "AB12" gives 11 * 1600 + 12 * 40 + 2 = 18082
  // and 3 * 1600 = 4800; the largest word, 60717, still fits 16 bits.
  for (int i = 0; tag && i < 6 && tag[i]; ++i) c[i] = tag_code(tag[i]);
  words[0] = c[0] * 1600 + c[1] * 40 + c[2];
  words[1] = c[3] * 1600 + c[4] * 40 + c[5];
}

void dw_pack_mi(unsigned char e[16], int kind, int layer, int flag_a, int flag_b, int flag_c,
                int usage, int flag_d, int form, int flag_e, int flag_f, int value_g,
                int32_t record_position, int word, int drawing_flag, int view_flag, int view_number,
                const char* tag) {
  std::memset(e, 0, 16);
  e[0] = static_cast<unsigned char>(layer & 0xFF);
  e[1] = static_cast<unsigned char>(kind & 0xFF);
  int b2 = 0, b3 = 0;
  // The two bits of form lie on both sides of the byte boundary: its high bit is the lowest bit of
  // byte 2, its low bit the highest of byte 3.
  if (form == 2 || form == 3) b2 |= 1;
  if (flag_e) b2 |= 2;
  if (flag_f) b2 |= 4;
  b2 |= (value_g & 7) << 5;
  if (flag_a) b3 |= 1;
  if (flag_b) b3 |= 2;
  if (flag_c) b3 |= 4;
  b3 |= (usage & 3) << 4;
  if (flag_d) b3 |= 64;
  if (form == 1 || form == 3) b3 |= 128;
  e[2] = static_cast<unsigned char>(b2);
  e[3] = static_cast<unsigned char>(b3);
  int pos = 4;
  put_be32(record_position, e, &pos);
  put_be16(word, e, &pos);
  e[10] = static_cast<unsigned char>((drawing_flag ? 1 : 0) | (view_flag ? 2 : 0));
  e[11] = static_cast<unsigned char>(view_number & 0xFF);
  // Without a tag, bytes 12 to 15 keep the zeros set at the start.
  if (tag && tag[0]) {
    int w[2];
    dw_pack_tag(tag, w);
    pos = 12;
    put_be16(w[0], e, &pos);
    put_be16(w[1], e, &pos);
  }
}

int dw_close_entity(c4x_part* part, int index_number) {
  const c4x_record_buffer& rec = part->record_buffer;
  const long long length = rec.length / 2 + 2LL * c4x_precision;
  if (c4x_precision != 2 && (length > kMaxSingleRecordWords || index_number > 65535)) return -1;
  // record_words is an int, so a record that would carry it past the largest int is refused before
  // the file is touched.
  if (part->record_words > std::numeric_limits<int>::max() - length) return -1;
  unsigned char h[8];
  int pos = 0;
  if (c4x_precision == 2) {
    put_be32(static_cast<int32_t>(length), h, &pos);
    put_be32(index_number, h, &pos);
  } else {
    put_be16(static_cast<int>(length), h, &pos);
    put_be16(index_number, h, &pos);
  }
  const long long at = 2LL * part->record_words;
  if (c4x_write_at(part, kLfRecords, at, h, pos) != 0) return -1;
  if (c4x_write_at(part, kLfRecords, at + pos, rec.data, rec.length) != 0) return -1;
  // Advanced last: after a failed write the next record starts at the same place and overwrites
  // the partial one.
  part->record_words += static_cast<int>(length);
  return 0;
}

int dw_write_pmi(c4x_part* part, const unsigned char entry[16]) {
  if (part->index_count >= c4x_index_limit) {
    progress_error("database full - dw_write_pmi failed\n");
    return -1;
  }
  // Entries are numbered from 1, so entry 1 lies at byte 0 and entry 3 at byte 32.
  if (c4x_write_at(part, kLfIndex, 16LL * (part->index_count - 1), entry, 16) != 0) {
    progress_error("dw_write_pmi failed\n");
    return -1;
  }
  ++part->index_count;
  return 0;
}

int dw_close_entity_4x(int kind, const entity_header* header, int matrix_record, const char* tag) {
  c4x_part* part = c4x_current_part;
  if (!part || !header) return -1;
  // The matrix number is a word of the entry: refuse rather than wrap.
  if (matrix_record < 0 || matrix_record > 65535) return -1;
  // Taken before dw_close_entity moves record_words past this record; the index entry must point
  // to the record's start.
  const int position = part->record_words;
  const char cls = header->realm;
  const int realm = c4x_current_gcf_data ? c4x_current_gcf_data->current_realm : 0;
  int drawing_flag = 0;
  if (cls == 'd')
    drawing_flag = 1;
  else if (cls != 'v' && cls != 'm')
    drawing_flag = matrix_record != 0 ? 1 : 0;
  const int view_flag = cls == 'v' ? 1 : 0;
  const int view_number = (cls == 'd' || cls == 'v') ? realm : 0;
  const int usage = wrc4x_dim == 1 ? 3 : wrc4x_sol == 1 ? 1 : 0;
  unsigned char entry[16];
  dw_pack_mi(entry, kind, header->layer, 0, 0, 0, usage, 0, 1, wrc4x_sol == 1 ? 1 : 0, 0, 0,
             position, matrix_record, drawing_flag, view_flag, view_number, tag);
  if (dw_close_entity(part, part->index_count) != 0) return -1;
  if (dw_write_pmi(part, entry) != 0) return -1;
  // dw_write_pmi has already advanced index_count, so one less is the number that went into the
  // record header.
  return part->index_count - 1;
}

namespace {

struct font_row {
  int font;
  int pattern;
  int count;
  int segs[10][2];
};

const font_row kFonts[7] = {
    {1, 0, 2, {{5, 5}, {1, -1}}},
    {2, 9, 3, {{5, 5}, {1, 6250}, {0, 6250}}},
    {3, 2, 7, {{5, 5}, {1, 15000}, {0, 1250}, {1, 3750}, {0, 1250}, {1, 3750}, {0, 1250}}},
    {4, 12, 5, {{5, 5}, {1, 6250}, {0, 1250}, {1, 1250}, {0, 1250}}},
    {5, 4, 3, {{5, 5}, {1, 260}, {0, 500}}},
    {6, 1, 3, {{5, 5}, {1, 2500}, {0, 1250}}},
    {7, 55, 5, {{5, 0}, {1, 50}, {0, 50}, {2, 786}, {0, 50}}},
};

}  // namespace

// The first word is the row's pattern plus 256, then one word follows per segment. Font 6 gives
// 257, 41122, 10692, 1250: the kind 5 word is (5 | 1280) * 32 plus the 2 segments after it, and
// the others are 8192 + 2500 and 0 + 1250. A length below 1 is written as 8191, as in font 1.
int dw_font_4x(int font) {
  const font_row* row = nullptr;
  for (const font_row& r : kFonts)
    if (r.font == font) row = &r;
  if (!row) return -1;
  // Room for the pattern word and the ten segments a font_row can hold.
  int words[11];
  words[0] = row->pattern + 256;
  for (int i = 0; i < row->count; ++i) {
    const int kind = row->segs[i][0], length = row->segs[i][1];
    int w = 0;
    if (kind == 0 || kind == 1)
      w = length < 1 ? kind * 8192 + 8191 : kind * 8192 + length;
    else if (kind == 2)
      w = 16384 + length;
    else if (kind == 5)
      w = ((length & 767) | 1280) * 32 + (row->count - 1);
    else
      progress_error("Error, unrecognised font segment identifier %d\n", kind);
    words[1 + i] = w;
  }
  return dw_srec96(1, row->count + 1, words);
}

}  // namespace rezur_write
