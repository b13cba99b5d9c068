/*
 * Turns a description of a part into the bytes of its file and can store them on disk. Callers
 * fill sub-records through the appenders, which hold data as 16-bit words; build_pd then
 * serialises each entity's sub-records into records and lays the segments out one after another.
 * Segment positions and lengths are collected along the way, because the directory near the front
 * of the image is filled in last. Bytes reach the image through stores that grow it with zeros, so
 * gaps and unset fields read as zero.
 */
#include "testsupport/rezur/rezur_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rezur_fixture {

// Grows the image when the store ends past it and never shrinks it, so stores may come in any
// order; `at` must not be negative.
void put16(std::vector<unsigned char>& b, long long at, int v) {
  if (b.size() < static_cast<size_t>(at + 2)) b.resize(static_cast<size_t>(at + 2));
  b[at] = static_cast<unsigned char>((v >> 8) & 0xFF);
  b[at + 1] = static_cast<unsigned char>(v & 0xFF);
}

void put32(std::vector<unsigned char>& b, long long at, int32_t v) {
  // Going through unsigned makes the shift bring in zeros for negative values: -2 is stored as
  // FFFF FFFE.
  const uint32_t u = static_cast<uint32_t>(v);
  put16(b, at, static_cast<int>(u >> 16));
  put16(b, at + 2, static_cast<int>(u & 0xFFFF));
}

// Keeps the low 16 bits, so -1 becomes 0xFFFF and larger values lose their upper part.
void add_word(sub_record& s, int v) { s.words.push_back(static_cast<uint16_t>(v & 0xFFFF)); }

void add_int32(sub_record& s, int32_t v) {
  add_word(s, static_cast<int>(static_cast<uint32_t>(v) >> 16));
  add_word(s, v & 0xFFFF);
}

void add_real(sub_record& s, double v, int precision) {
  if (precision == 2) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // Most significant word first: 1.0 gives 3FF0 0000 0000 0000. In single, the branch below
    // stores 4.0f for the same value, the words 4080 0000.
    for (int shift = 48; shift >= 0; shift -= 16) add_word(s, static_cast<int>((bits >> shift) & 0xFFFF));
  } else {
    const float f = static_cast<float>(v * 4.0);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    add_int32(s, static_cast<int32_t>(bits));
  }
}

void add_text(sub_record& s, const std::string& text, int precision) {
  // The count is in characters, not words, so a packed text of odd length can be told from its
  // zero padding: "END" becomes 3, 0x454E, 0x4400.
  add_word(s, static_cast<int>(text.size()));
  if (precision == 2) {
    for (unsigned char c : text) add_word(s, c);
    return;
  }
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = static_cast<unsigned char>(text[i]);
    const int lo = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    add_word(s, (hi << 8) | lo);
  }
}

sub_record words_sub(int type, const std::vector<int>& words) {
  sub_record s;
  s.type = type;
  for (int w : words) add_word(s, w);
  return s;
}

sub_record reals_sub(int type, const std::vector<double>& reals, int precision) {
  sub_record s;
  s.type = type;
  for (double r : reals) add_real(s, r, precision);
  return s;
}

sub_record text_sub(const std::string& text, int precision) {
  sub_record s;
  s.type = 32;
  add_text(s, text, precision);
  return s;
}

sub_record entity_list_sub(int code, int second, const std::vector<int>& list, int precision) {
  sub_record s;
  s.type = 2304;
  add_word(s, code);
  add_word(s, second);
  for (int v : list) precision == 2 ? add_int32(s, v) : add_word(s, v);
  return s;
}

entity part_header() {
  entity e;
  e.type = kPartHeaderType;
  return e;
}

namespace {

// A 16-bit field of the single layout: its own 2 bytes, or the low half of a double's
// 4-byte storage word.
void put_field16(std::vector<unsigned char>& b, long long at, int v, int precision) {
  if (precision == 2) {
    put16(b, at, v < 0 ? 0xFFFF : 0);
    at += 2;
  }
  put16(b, at, v);
}

void put_real(std::vector<unsigned char>& b, long long at, double v, int precision) {
  sub_record s;
  add_real(s, v, precision);
  for (size_t i = 0; i < s.words.size(); ++i) put16(b, at + 2 * static_cast<long long>(i), s.words[i]);
}

// Rounds up to a multiple of 512 and leaves exact multiples alone: 512 stays 512, 513 becomes
// 1024.
long long next_block(long long at) { return (at + 511) / 512 * 512; }

// The words of one entity record: the header (two storage words) and the sub-records.
std::vector<uint16_t> record_words(const entity& e, int number, int precision) {
  std::vector<uint16_t> body;
  for (const sub_record& s : e.subs) {
    const int n = static_cast<int>(s.words.size());
    const int len = s.length_override >= 0 ? s.length_override : n;
    // The form follows the real word count, not the override. The short header has five bits for
    // the length, so 31 is its limit; a forced short form with 32 words would write length 0.
    const bool is_long = s.long_form == 1 || (s.long_form == -1 && n > 31);
    if (is_long) {
      body.push_back(static_cast<uint16_t>(0x8000 | (s.type & 0x7FE0)));
      body.push_back(static_cast<uint16_t>(len));
    } else {
      // Type and length share one word, which works because types are multiples of 32: type 1056
      // (0x420) with 6 words gives 0x0426.
      body.push_back(static_cast<uint16_t>((s.type & 0x7FE0) | (len & 0x1F)));
    }
    body.insert(body.end(), s.words.begin(), s.words.end());
  }
  // The length includes the record's own header, 2 words in single and 4 in double. A
  // single-precision point with one 6-word sub-record has 1 + 6 + 2 = 9. An override changes only
  // this field, not the words that follow.
  const long long length = e.record_length.value_or(static_cast<long long>(body.size()) + 2 * precision);
  const long long num = e.record_number.value_or(number);
  std::vector<uint16_t> words;
  if (precision == 2) {
    words = {static_cast<uint16_t>((length >> 16) & 0xFFFF), static_cast<uint16_t>(length & 0xFFFF),
             static_cast<uint16_t>((num >> 16) & 0xFFFF), static_cast<uint16_t>(num & 0xFFFF)};
  } else {
    words = {static_cast<uint16_t>(length & 0xFFFF), static_cast<uint16_t>(num & 0xFFFF)};
  }
  words.insert(words.end(), body.begin(), body.end());
  return words;
}

struct segment {
  int type;
  long long offset;
  long long words;
};

// Writes one realm: index at `index_at`, records from `data_at`. Returns the data words.
long long write_realm(std::vector<unsigned char>& b, const std::vector<entity>& ents, long long index_at,
                      long long data_at, int precision, std::vector<long long>& records) {
  // Counts 16-bit words from the start of the data segment. It advances by the words really
  // written, so a false record length does not move later records.
  long long address = 0;
  for (size_t k = 0; k < ents.size(); ++k) {
    const entity& e = ents[k];
    const long long at = index_at + 16 * static_cast<long long>(k);
    // An empty entry uses up an entity number and an index slot but no data, so the next entity
    // keeps its number k + 1.
    if (e.empty) {
      b.resize(std::max(b.size(), static_cast<size_t>(at + 16)));
      records.push_back(-1);
      continue;
    }
    // The two byte stores below index the image directly and do not grow it as put16 does, so the
    // slot must exist first.
    b.resize(std::max(b.size(), static_cast<size_t>(at + 16)));
    b[at] = static_cast<unsigned char>(e.layer);
    b[at + 1] = static_cast<unsigned char>(e.type);
    put16(b, at + 2, e.flag_word);
    put32(b, at + 4, static_cast<int32_t>(address));
    put16(b, at + 8, e.frame);
    put16(b, at + 10, e.detail_word);
    put16(b, at + 12, e.name_words[0]);
    put16(b, at + 14, e.name_words[1]);
    const std::vector<uint16_t> words = record_words(e, static_cast<int>(k + 1), precision);
    records.push_back(data_at + 2 * address);
    for (size_t i = 0; i < words.size(); ++i) put16(b, data_at + 2 * (address + static_cast<long long>(i)), words[i]);
    address += static_cast<long long>(words.size());
  }
  return address;
}

}  // namespace

std::vector<unsigned char> build_pd(const part& p, layout* where) {
  const int prec = p.precision == 2 ? 2 : 1;
  const int sw = 2 * prec;  // bytes per storage word
  std::vector<entity> model = p.model;
  if (model.empty()) model.push_back(part_header());
  std::vector<std::array<double, 9>> frames = p.frames;
  if (frames.empty()) frames.push_back({1, 0, 0, 0, 1, 0, 0, 0, 1});

  layout L;
  L.entry_bytes = 8 * sw;
  L.directory = 16 * sw;
  // Listed before any segment is written because the directory's size fixes where the unit block
  // and the first segment start. The conditions must match those that fill `segs` below, in the
  // same order.
  std::vector<int> types = {1, 2, 3};
  if (!p.drawing.empty()) types.insert(types.end(), {4, 5});
  if (p.uid_table) types.push_back(16);
  if (p.dex_section) types.push_back(17);
  L.dir_entries = static_cast<int>(types.size());
  L.unit_block = L.directory + L.dir_entries * L.entry_bytes;

  std::vector<unsigned char> b(static_cast<size_t>(L.unit_block + 22 * sw), 0);
  std::vector<segment> segs;
  long long at = next_block(L.unit_block + 22 * sw);

  // Model index and data.
  L.seg_offset[1] = at;
  segs.push_back({1, at, 8 * static_cast<long long>(model.size())});
  at = next_block(at + 16 * static_cast<long long>(model.size()));
  L.seg_offset[2] = at;
  const long long model_words = write_realm(b, model, L.seg_offset[1], at, prec, L.model_records);
  segs.push_back({2, at, model_words});
  // The extra 2 bytes keep a segment without data from sharing its offset with the next one, and
  // move data that exactly fills its blocks on by one more block.
  at = next_block(at + 2 * model_words + 2);

  // Frames: nine reals by columns, the rest of the 28 storage words zero.
  L.seg_offset[3] = at;
  for (size_t f = 0; f < frames.size(); ++f) {
    const long long rec = at + static_cast<long long>(f) * 28 * sw;
    b.resize(std::max(b.size(), static_cast<size_t>(rec + 28 * sw)));
    // Transposes the row-ordered input: k = 1 takes element 3 and k = 3 takes element 1. A real
    // spans two storage words in either precision, hence the step of 2 * sw.
    for (int k = 0; k < 9; ++k) put_real(b, rec + static_cast<long long>(k) * 2 * sw, frames[f][(k % 3) * 3 + k / 3], prec);
  }
  segs.push_back({3, at, 28LL * prec * static_cast<long long>(frames.size())});
  at = next_block(at + 28LL * sw * static_cast<long long>(frames.size()));

  if (!p.drawing.empty()) {
    L.seg_offset[4] = at;
    segs.push_back({4, at, 8 * static_cast<long long>(p.drawing.size())});
    at = next_block(at + 16 * static_cast<long long>(p.drawing.size()));
    L.seg_offset[5] = at;
    const long long words = write_realm(b, p.drawing, L.seg_offset[4], at, prec, L.drawing_records);
    segs.push_back({5, at, words});
    at = next_block(at + 2 * words + 2);
  }
  if (p.uid_table) {
    L.seg_offset[16] = at;
    const int n = static_cast<int>(p.uid_values.size());
    b.resize(std::max(b.size(), static_cast<size_t>(at + 156 + 8 * n)));
    put32(b, at + 16, p.uid_first);
    // The last number is inclusive: first 1 with three values gives 3. Values sit 8 bytes apart
    // from byte 156, each followed by 4 zero bytes.
    put32(b, at + 20, p.uid_first + n - 1);
    for (int k = 0; k < n; ++k) put32(b, at + 156 + 8 * k, p.uid_values[k]);
    segs.push_back({16, at, (156 + 8 * n) / 2});
    at = next_block(at + 156 + 8 * n);
  }
  if (p.dex_section) {
    L.seg_offset[17] = at;
    b.resize(std::max(b.size(), static_cast<size_t>(at + 16)));
    segs.push_back({17, at, 8});
  }

  // Header.
  const int rev = p.revision != 0 ? p.revision : prec == 2 ? -1 : 16900;
  // The revision is the first 16 bits in both precisions (its sign gives the precision).
  put16(b, 0, rev);
  // Repeats the value instead of extending its sign, which keeps the revision itself in the first
  // 16 bits: -5 gives FFFB FFFB, where put_field16 would lead with FFFF.
  if (prec == 2) put16(b, 2, rev);
  put_field16(b, 1 * sw, p.layout_word, prec);
  put_real(b, 5 * sw, 1.0, prec);  // reals A and B: read, never used
  put_real(b, 7 * sw, 1.0, prec);
  put_field16(b, 15 * sw, L.dir_entries, prec);

  // Directory: type, start block, length in words, block address.
  for (size_t i = 0; i < segs.size(); ++i) {
    const long long e = L.directory + static_cast<long long>(i) * L.entry_bytes;
    put_field16(b, e, segs[i].type, prec);
    put32(b, e + sw, static_cast<int32_t>(segs[i].offset / 512));
    put32(b, e + 3 * sw, static_cast<int32_t>(segs[i].words));
    // Only the model index entry carries the unit block's address, as a storage word number
    // counted from 1. With three segments it is 80 / 2 + 1 = 41 in single and 160 / 4 + 1 = 41 in
    // double.
    put_field16(b, e + 5 * sw, segs[i].type == 1 ? static_cast<int>(L.unit_block / sw + 1) : 0, prec);
  }
  // Unit block: the unit real in storage words 4-5.
  put_real(b, L.unit_block + 4 * sw, p.unit_real, prec);

  if (where) *where = L;
  return b;
}

int write_part_folder(const std::string& folder, const std::vector<unsigned char>& bytes) {
  // The result is ignored so that an existing folder is accepted; if the folder could not be made,
  // the open below fails and returns -1.
  mkdir(folder.c_str(), 0755);
  FILE* f = std::fopen((folder + "/_pd").c_str(), "wb");
  if (!f) return -1;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so the file is closed even after a short write, and a
  // failed final flush also counts as an error.
  return std::fclose(f) == 0 && ok ? 0 : -1;
}

}  // namespace rezur_fixture
