#pragma once
// Test-only writer of REZUR part databases (`_pd`), byte by byte from the file layout:
// header, segment directory, unit block, model and drawing index and data segments, frame
// records, the value table and (as bytes only) a Data Exchange section. Both precisions,
// big-endian. It shares no code with the reader, so a reader test checks the reader
// against the layout, not against itself.
//
// Assumption (no layout gives it): the part-header entity (model index entry 1) has REZUR
// type kPartHeaderType and, unless a test adds some, no sub-records.
//
// Layout it writes: header (16 storage words), directory (8 storage words per entry), the
// 22-storage-word unit block, then each segment at the next 512-byte block in the order
// model index, model data, frames, drawing index, drawing data, value table, Data
// Exchange. A storage word is 2 bytes (single) or 4 (double, 16-bit fields in its low
// half).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rezur_fixture {

constexpr int kPartHeaderType = 1;

// Data words of one sub-record, filled in the part's precision.
struct sub_record {
  int type = 0;               // a multiple of 32
  std::vector<uint16_t> words;
  int long_form = -1;         // -1 long only when over 31 words, 0 short, 1 long
  int length_override = -1;   // >= 0: the length written in the header instead
};

// Appenders: a 16-bit word, a 32-bit value (two words), a real (single: float of v x 4,
// two words; double: IEEE double, four words), a text (count word, then the characters:
// packed two per word in single, one per word's low byte in double).
void add_word(sub_record& s, int v);
void add_int32(sub_record& s, int32_t v);
void add_real(sub_record& s, double v, int precision);
void add_text(sub_record& s, const std::string& text, int precision);

// Ready-made sub-records.
sub_record words_sub(int type, const std::vector<int>& words);
sub_record reals_sub(int type, const std::vector<double>& reals, int precision);
sub_record text_sub(const std::string& text, int precision);
// 2304: code, second word, then the list (16-bit single, 32-bit double).
sub_record entity_list_sub(int code, int second, const std::vector<int>& list, int precision);

struct entity {
  int empty = 0;              // 1: an index entry of zeros and no record
  int layer = 1;
  int type = 0;
  int flag_word = 0;
  int frame = 1;
  int detail_word = 0;
  int name_words[2] = {0, 0};
  std::vector<sub_record> subs;
  std::optional<long long> record_number;  // number in the record header (else the entry's)
  std::optional<long long> record_length;  // length in the record header (else the real one)
};

struct part {
  int precision = 1;
  int revision = 0;           // 0: 16900 single, -1 double
  int layout_word = 256;
  double unit_real = 0.1;     // one model unit in cm (factor 1)
  std::vector<entity> model;  // entry 1 first; an empty list gets the part header entity
  std::vector<entity> drawing;  // drawing segments are written when not empty
  std::vector<std::array<double, 9>> frames;  // rows of 3x3 matrices; empty: one identity
  int uid_table = 0;          // 1: write the value table
  int uid_first = 1;
  std::vector<int32_t> uid_values;
  int dex_section = 0;        // 1: a segment 17 entry (and 16 bytes of zeros)
};

// Where build_pd put things (byte offsets into the file).
struct layout {
  long long directory = 0;
  int dir_entries = 0;
  int entry_bytes = 0;        // bytes per directory entry
  long long unit_block = 0;
  long long seg_offset[18] = {};
  std::vector<long long> model_records;    // record of entry k at [k - 1] (-1 for empty)
  std::vector<long long> drawing_records;
};

// The part header entity of kPartHeaderType.
entity part_header();
std::vector<unsigned char> build_pd(const part& p, layout* where = nullptr);
// Writes folder/_pd (the folder is created). 0 or -1.
int write_part_folder(const std::string& folder, const std::vector<unsigned char>& bytes);

// Big-endian stores into a byte image (tests corrupt a built file through these).
void put16(std::vector<unsigned char>& b, long long at, int v);
void put32(std::vector<unsigned char>& b, long long at, int32_t v);

}  // namespace rezur_fixture
