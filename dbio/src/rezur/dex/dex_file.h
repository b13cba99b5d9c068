#pragma once
// The Data Exchange data of a REZUR 5 part: the `_fd` file beside `_pd` (header, heap,
// data-ID, entity and hash tables) and the Data Exchange section of `_pd` (segment 17),
// and the lookup of an entity number's parametric entity.
//
// Conventions shared by every routine here:
// - A `_fd` file is native (little-endian, the word at header byte 148 nonzero) or
//   non-native (big-endian). Loading converts the header fields and the tables to host
//   values; the heap stays as stored, and the heap accessors below compose its integers
//   and reals in the file's byte order.
// - Every offset, count, address and index taken from either file is checked against what
//   was loaded before it is used: a heap address must lie inside the heap, an array's
//   elements inside the heap, an entity number inside the entity-number table.
// - The loaded structures belong to the open part (`rezur_part::dex`) and are released
//   with it.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// 1: the part open reads the Data Exchange section and `_fd`, and the entry readers take
// parametric entities from them (the REZUR 5 data setting; the programs turn it on).
extern int rezur5_fd_setting;

// The loaded `_fd` file.
struct fd_file {
  int native = 1;                       // 0: every value of the file is big-endian
  std::vector<unsigned char> header;    // 248 bytes, converted fields in host order
  int32_t data_id_offset = 0, data_id_count = 0;
  int32_t entity_offset = 0, entity_count = 0;
  int32_t hash_offset = 0, hash_count = 0;
  int32_t heap_size = 0;
  std::vector<unsigned char> heap;      // heap byte k is file byte 248 + k
  std::vector<int32_t> data_ids;        // two integers per entry: id, heap address
  std::vector<int32_t> entities;        // 16 integers per 64-byte record
  std::vector<int32_t> hash;            // two integers per entry
};

// The Data Exchange section of `_pd`.
struct dex_section {
  std::vector<int32_t> entity_ids;      // two integers per entity number (from 0)
  std::vector<int32_t> second_table;    // two integers per entry (no reader consults it)
  int32_t c3 = 0;
  std::vector<unsigned char> trailing;  // the trailing block; its first
  int converted_words = 0;              // converted_words integers are in host order
};

// What an open part holds of its Data Exchange data.
struct dex_data {
  fd_file fd;
  int has_section = 0;
  dex_section section;
};

// A found Data Exchange entity: its type and its data in the heap.
struct parametric_entity {
  int type = 0;
  const fd_file* file = nullptr;
  long long data = 0;                   // heap byte of the data (heap address - 248)
};

// Loads the `_fd` file at path and appends ", Native format" or ", Non-native format" to
// *text (when given). Returns a new structure (caller owns it), or null after
// the matching run-log message: unopenable, a short read, a heap of no data, or a table
// offset that does not follow its predecessor. A data-ID offset that disagrees with the
// heap size repairs the heap size (with the heapsize warning) only when the repaired heap
// lies inside the file.
fd_file* load_fd_file(std::string* text, const char* path);
// The same on a file image in memory; name is the path used in the messages.
fd_file* load_fd_image(std::string* text, const char* name, const unsigned char* bytes, size_t size);

// Reads the section from `stream`, positioned at segment 17 (the caller opens, positions
// and closes it). [in/out] *length_words: the segment length, reduced (CLEANED message)
// when the segment is longer than its content. model_count: the model entry count N1 - 1.
// Returns a new section, or null after the error message (a table of another size than
// N1, a table longer than the segment, a short read); *length_words untouched then.
dex_section* load_dex_section(std::FILE* stream, int* length_words, int model_count);

// Entity n's parametric entity in the current part. [out] *type (Data Exchange type),
// *table_index (entity-table index) and, when given, *entity (type and data). Returns 0
// found, 1 found but of an unsupported type (*entity untouched), -1 not available: no
// section or `_fd` data ("Error. Cannot access parametric data for this part.\n"), n
// outside the entity-number table or without an entity ("\n WARNING! This is an invalid
// HYBRID entity.\n" unless quiet), a data address outside the heap (an error). Outputs
// untouched on -1.
int find_parametric_entity(int n, int* type, int* table_index, int quiet, parametric_entity* entity = nullptr);

// The real with its eight bytes reversed.
double swap_real_bytes(double real);

// ---- access to the loaded data (all bounded; nothing is read outside) ----

// The current part's Data Exchange data, or null.
const dex_data* current_dex_data();
// The 32-bit integer `word` (0-15) of entity-table record index. 0 when out of range.
int32_t fd_entity_word(const fd_file& fd, int index, int word);
// The first entity-table index whose data-base id is id, or -1.
int fd_find_entity(const fd_file& fd, int32_t id);
// [out] *value: the integer, real of the heap at heap byte `at`, in the file's byte order.
// 0, or -1 when it does not lie inside the heap (*value untouched).
int fd_heap_int32(const fd_file& fd, long long at, int32_t* value);
int fd_heap_int16(const fd_file& fd, long long at, int* value);
int fd_heap_real(const fd_file& fd, long long at, double* value);
// [out] *at, *count: the heap byte of the first element and the element count of the array
// named by data ID id (a 16-byte header, the count at byte 4, elements of element_bytes
// from byte 16). 0, or -1 when the id is not in the data-ID table, its address is outside
// the heap or its count is negative or runs past the heap (outputs untouched).
int fd_find_array(const fd_file& fd, int32_t id, int element_bytes, long long* at, int* count);
