#pragma once
// The REZUR part database `_pd`: opening a part, its entity numbers and realms, the
// 16-byte index entries, the entity records and the typed sub-records inside them, and the
// decoding of integers, reals and text.
//
// Conventions shared by every routine here:
// - All values are big-endian; addresses and lengths count 16-bit words. The precision
//   (1 single, 2 double) is the number of 16-bit words in one storage word; a real is an
//   IEEE single x 0.25 (single) or an IEEE double (double). Sub-record integers are signed
//   16-bit in both precisions unless a routine says otherwise.
// - One part is current (`set_current_rezur_part`) and one entity record is open at a time
//   (the process-wide `rezur_cursor`). Routines return 0 for success and -1 for failure
//   unless stated, and write no message unless stated.
// - Everything read from the file is checked before it is used: index entries must lie
//   inside their segment, records are clipped to the file, sub-records to their record
//   (a clipped one sets `rezur_cursor.malformed`), reads to the buffer they go into, and
//   texts to 255 characters.
// - "find" arguments: 1 searches the next sub-record of the member's type first (from the
//   cursor's next position), 0 reads the current sub-record from its read position.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct dex_data;  // dbio/src/rezur/dex/dex_file.h

// The open part. Created only for kinds 3, 4 and 16; `open_rezur_part` makes kind 4.
struct rezur_part {
  int kind = 0;               // 3, 4 or 16; kind 4 has a drawing realm, kind 3 takes
                              // negative record lengths as positive
  std::string path;           // the name given to open_rezur_part
  char access_mode = 'r';
  int fd = -1;                // file handle of _pd, -1 while closed
  int precision = 1;          // 1 single, 2 double
  long long file_bytes = 0;   // size of _pd
  int n1 = 0;                 // model index entry count (entries in the segment + 1)
  int n3 = 0;                 // frame record count (records in the segment + 1)
  int n4 = 0;                 // drawing index entry count (entries in the segment + 1)
  long long seg_offset[6] = {0, 0, 0, 0, 0, 0};  // byte offsets of segments 1-5 ([1]-[5])
  long long seg_bytes[6] = {0, 0, 0, 0, 0, 0};   // their lengths in bytes, clipped to the file
  int active_realm = 1;       // 1 model (segments 1 and 2), 4 drawing (segments 4 and 5)
  double unit_real = 0.0;     // length of one model unit
  double unit_factor = 0.0;   // ten times the unit real
  int uid_first = 0;          // segment 16: first and last numbers and the value table
  int uid_last = 0;
  std::vector<int32_t> uid_values;
  int has_dex_section = 0;    // 1 when the directory holds segment 17
  std::shared_ptr<dex_data> dex;  // the loaded `_fd` and section (REZUR 5 data setting on)
};

// One index entry, decoded. Bit fields of the flag word are named by the bits they take.
struct rezur_index_entry {
  int number = 0;             // entry number in its realm (from 1)
  int layer = 0;              // byte 0
  int type = 0;               // byte 1: REZUR entity type code
  int type_copy = 0;          // the type, with 9 kept as 8 and 20 as 19
  int flag_word = 0;          // bytes 2-3
  int flag_bit0 = 0, blanked = 0, flag_bit3 = 0, flag_bits4_3 = 0, flag_bit6 = 0;
  int flag_bits7_6 = 0, flag_bits9_7 = 0, parametric = 0, flag_bits13_11 = 0;
  uint32_t record_address = 0;  // bytes 4-7: words from the start of the data segment
  int frame_number = 0;       // bytes 8-9: frame record (1 = the model frame)
  int detail_word = 0;        // bytes 10-11
  int detail_id = 0;          // low byte of the detail word, 0 when view-dependent
  int view_dependent = 0;     // bit 9 of the detail word
  int name_words[2] = {0, 0}; // bytes 12-15: two base-40 words of three characters
};

// The one cursor over the entity record opened last. Word addresses count from the start
// of the active data segment.
struct rezur_record_cursor {
  int state = 0;              // 0 no entity open, 1 entity open, 2 a sub-record is current
  long long record_start = 0; // address of the record
  long long record_end = 0;   // address + length, clipped to the file
  long long sub_start = 0;    // current sub-record: header address, header words, data
  int sub_header_words = 0;
  long long data_start = 0;
  long long data_end = 0;     // data start + data length, clipped to the record end
  int sub_type = 0;
  int sub_length = 0;         // data length in words after clipping
  long long read_pos = 0;     // next data word to read
  long long block_start = 0;  // start of the last block read
  long long next_pos = 0;     // where the next search continues
  int malformed = 0;          // 1 once a sub-record of this record was clipped
  rezur_index_entry entry;    // the open record's index entry
  int entity_type = 0;        // its REZUR type code
  int last_entity = 0;        // last number found by next_entity_number
};

extern rezur_record_cursor rezur_cursor;
// Precision and unit real of the part opened last (kept until the next open).
extern int rezur_precision;
extern double rezur_unit_real;

// ---- parts -------------------------------------------------------------------------

// A new part record of kind 3, 4 or 16 for the path (copied): counts, offsets, unit
// factor and table empty, fd -1, realm 1. nullptr for any other kind.
rezur_part* create_rezur_part(int kind, const char* path);
// 1 when the record's kind is 3, 4 or 16 (0 for null).
int rezur_part_valid(const rezur_part* part);
// [in/out] Releases a valid record (the file is not closed) and nulls the pointer. -1 (nothing released) for null or an invalid record.
int free_rezur_part(rezur_part** part);

// Opens a part: a folder (name shorter than 509 characters) holding `_pd`, or the file
// itself. [out] *part a new record of kind 4 with the file open, realm model. On a missing
// path or file, an over-long folder name or an unopenable file -1 without a message; on a
// header or directory fault "  Error in format of REZUR part\n" (preceded by
// "  Unsupported software rev \n", "  Error in REZUR part - unit length ... not usable\n"
// or "  Error in REZUR part - part truncated\n" where they apply) to the screen printer and
// the run log, and -1. *part is untouched on failure. With the REZUR 5 data setting on, a
// segment 17 loads `_fd` (the `_pd` path with its second-to-last character 'f'; a failed
// load fails the open) and then the section (a failed section leaves the part without it);
// a missing `_fd` gives two warnings and the part is read without Data Exchange data.
int open_rezur_part(const char* path, rezur_part** part);
// Makes the part current (nullptr for none) and closes the open entity record.
void set_current_rezur_part(rezur_part* part);
rezur_part* current_rezur_part();
// The current part's ten-times-unit-real factor; a single-precision factor within 1e-6
// (relative) of 1, 10, 25.4, 304.8 or 1000 is that value. (open_rezur_part applies it.)
double snap_rezur_unit_factor(double factor, int precision);

// Reads `count` bytes at the byte offset of the current part's file. 0, or -1 for a short
// read, a negative offset or no open part (buffer contents then undefined).
int read_rezur_bytes(long long offset, int count, unsigned char* buffer);

// ---- realms and entity numbers (current part) --------------------------------------

// Choose the index and data segments of every following call. 0, or -1 without a current
// part; select_drawing_realm also -1 when the part is not of kind 4 (realm unchanged).
int select_model_realm();
int select_drawing_realm();
// With M = max(N1 - 1, 2): 2 when N4 is 0, else M + 2. -1 without a current part.
int first_drawing_number();
// Number of the first frame record and of the last entity (frame_base + N3 - 2).
int frame_base_number();
int last_entity_number();
// 0 for 0, 13 for 1 (part header), 2 model entity, 5 drawing entity, 3 frame record,
// -1 invalid; numbers above last_entity_number count as model entities (2).
int classify_entity_number(int n);
// Selects the realm that holds entity number n: a drawing entity (classify_entity_number 5)
// is entry n - first_drawing_number() of the drawing realm; any other number is entry n of
// the model realm, or of the realm already active when keep_active is set. [out] *entry.
// Returns 1 when the drawing realm was selected, 0 for the other, or -1 when the realm
// cannot be selected (realm and *entry untouched).
int select_entity_realm(int n, bool keep_active, int* entry);

// ---- index entries (active realm of the current part) ------------------------------

// [out] entry decoded from the 16 bytes. Never fails.
void decode_index_entry(const unsigned char bytes[16], int number, rezur_index_entry* entry);
// Entry n itself: 1 <= n <= entry count, inside the segment, not empty. Returns n, or -1
// (entry untouched). Entry N1 lies past the segment's end and is refused.
int read_index_entry(int n, rezur_index_entry* entry);
// The first non-empty entry after n (inside the segment and the count). Returns its
// number, or -1 (entry untouched).
int next_index_entry(int n, rezur_index_entry* entry);
// next_index_entry's number (or -1), also stored as rezur_cursor.last_entity.
int next_entity_number(int n);

// ---- entity records and sub-records -------------------------------------------------

// Opens entry n's record in the active realm: the index entry must read, the record
// header lie in the file and its entity number equal n. [out] length (words, clipped to
// the file; the value as read when negative) and status 0; or status 1, -1 and the cursor
// closed (state 0). A negative length (kind 3 apart) gives a record without sub-records.
int open_entity_record(int n, int* length, int* status);
// Closes the cursor (state 0).
void close_entity_record();
// Moves to the next sub-record of the type (any for 0); a negative type first rewinds to
// the first sub-record and searches its absolute value (-1 only rewinds: status 0).
// [out] found type, data length (words, clipped to the record) and status: 0 found (state
// 2), 3 end of record (the last one examined stays current), 4 no record open. Returns 0
// when found (or rewound), else -1. Outputs are untouched unless found.
int rd_find_record_4x(int type, int* found_type, int* data_length, int* status);
// Copies up to max_words data words of the current sub-record into buffer (room for
// max_words words); start <= 0 continues at the read position, start > 0 begins at data
// word start (1-based, never past the sub-record's end). [out] count words copied, status
// 0; 6 when no sub-record is current, 5 on a read error (count 0). 0, or -1.
int read_rezur_file_block(int start, int max_words, unsigned char* buffer, int* count,
                          int* status);
// find 1: rd_find_record_4x(type) and the sub-record's data from its start; find 0: the
// current sub-record from its read position. At most capacity_words (and 32000) words go
// into buffer; the read position advances, so the rest reads with find 0. [out] count
// words. -1 when the search fails, the length is 0 or nothing was read.
int read_subrecord(int find, int type, int* count, unsigned char* buffer, int capacity_words);
// read_subrecord into the record buffer, then every real decoded. [out] count = data words
// / (2 x precision), reals (count values). -1 as read_subrecord (reals untouched).
int read_subrecord_reals(int find, int type, int* count, std::vector<double>& reals);

// ---- decoding -------------------------------------------------------------------------

// Big-endian signed 16-bit, unsigned 16-bit and signed 32-bit values at p.
int rezur_be16(const unsigned char* p);
int rezur_be16u(const unsigned char* p);
int32_t rezur_be32(const unsigned char* p);
// One real at p in the given precision (single: float x 0.25; double: double).
double decode_rezur_real(const unsigned char* p, int precision);
// Decodes the real at byte *pos of a buffer of `bytes` bytes in rezur_precision and
// advances *pos by 4 or 8. -1 when the real would pass the end (nothing changed).
int read_rezur_real(const unsigned char* buffer, int bytes, int* pos, double* value);
// Text as stored in a sub-record of `words` words: a 16-bit count, then one byte per
// character with the top bit cleared (single) or the low byte of one word per character
// (double). The count is clipped to the data and to 255. [out] text.
void decode_rezur_text(const unsigned char* data, int words, int precision, std::string& text);

// ---- record buffers ---------------------------------------------------------------------

// Readies the record buffer for a record of `bytes` bytes (2 x record length): 2048 bytes
// are always there, larger records get a heap buffer of their size. The buffer grows when
// a sub-record needs more, so no read is cut short by it. 0, or -1 for a size the file
// cannot hold (buffer unchanged).
int alloc_record_buffers(long long bytes);
// Returns a heap buffer; the 2048 bytes stay.
void free_record_buffers();
// Current capacity of the record buffer in bytes (tests, callers sizing reads).
int record_buffer_bytes();

// ---- the sub-record reader family ------------------------------------------------------
// Each reads one sub-record type with find 1 (the next one of the type) or 0 (the current
// one) and returns -1 when it is absent or too short for what it yields (outputs then as
// stated, else untouched).

// 32: text. "" on failure.
int read_text_subrecord(int find, std::string& text);
// 64: one to three reals; a missing second or third repeats the first. 1.0 each on
// failure.
int read_scale_subrecord(int find, double factors[3]);
// 96: line width (first data word x 0.001) and side ('l', 'r', 'c' from the high byte of
// the word before it; 'l' and 'r' exchanged in a kind-4 part). Data from word 2 after
// word 0 = 16387, or from word 3 after word 0 = 1 with bits 14, 1 and 0 of word 1 set.
// Width 0 and side 'c' on failure.
int read_line_width_subrecord(int find, double* width, char* side);
// 1024 (x y), 1056 (x y z), 1120 (x y z w): points. [out] count and reals. 1024 reads all;
// 1056 with max_points > 0 reads at most that many (count = points read); 1120 copies at
// most max_points (all when max_points <= 0) and count is the sub-record's point count.
int read_points_subrecord(int find, int type, int max_points, int* count,
                          std::vector<double>& reals);
// Fixed reals: 1184 1, 1472 9, 1504 2, 2400 1, 2432 2, 2528 2, 2560 1, 3616 2, 4320 4,
// 5344 3, 5408 6, 5600 1. [out] values (that many). -1 also for another type.
int read_fixed_reals_subrecord(int find, int type, double* values);
// Fixed words: 1344 8, 1664 2, 2368 4, 2496 1, 2784 10, 2816 14, 4416 1, 4640 1, 4672 1,
// 4704 2. [out] values. When absent: 4416 gives 1 and 4640 gives 0 (and -1); 4672 gives 1
// and returns 0. -1 also for another type.
int read_fixed_words_subrecord(int find, int type, int* values);
// Number of values a fixed-size type yields (the two lists above), 0 for other types.
int rezur_fixed_subrecord_count(int type);
// 1408, 3040, 3104: a real list. 3104 copies at most max_values (all when <= 0) and count
// is the sub-record's real count; 1408 and 3040 read all.
int read_real_list_subrecord(int find, int type, int max_values, int* count,
                             std::vector<double>& reals);
// 1216: words 0 and 1, then points from word 3: (length - 3) / (6 x precision) points.
// [out] ints, count, reals (3 per point).
int read_polygon_subrecord(int find, int ints[2], int* count, std::vector<double>& reals);
// 2304: word 0, word 1, then entity numbers from byte 4 (16-bit unsigned, length - 2 of
// them, single; 32-bit, (length - 2) / 2, double). [out] code, second, list.
int read_entity_list_subrecord(int find, int* code, int* second, std::vector<int>& list);
// 2752 (all words), 5088 and 5536 (word 0 as head, then length - 1 words): a 16-bit list.
// [out] head (0 for 2752) and list.
int read_word_list_subrecord(int find, int type, int* head, std::vector<int>& list);
// 5056, 5216 (word 0, then (length - 1) / (2 x precision) reals) and 5504 (word 0, then
// 4 reals). Reals follow word 0 without alignment. [out] word and reals.
int read_word_reals_subrecord(int find, int type, int* word, std::vector<double>& reals);

// Resets the cursor, the current part pointer, the precision, the unit real and the record
// buffer (tests).
void reset_rezur_record_layer();
