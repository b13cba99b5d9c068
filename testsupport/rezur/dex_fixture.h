#pragma once
// Test-only writer of REZUR 5 Data Exchange data, byte by byte from the file layout: the
// `_fd` file (248-byte header, heap, data-ID table, entity table, hash table) in either
// byte order, and the Data Exchange section (segment 17) of a `_pd` built by
// rezur_fixture.h. It shares no code with the reader.
//
// Layout of build_fd: header; heap = each entity's data in order (8-byte aligned), then
// each array (16-byte header with the element count at byte 4, then its reals); data-ID
// table (one entry per array); entity table (64 bytes per entity); hash table (zeros).
// Native files are little-endian with the word at byte 148 set to 1; non-native files are
// big-endian with it 0.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testsupport/rezur/rezur_fixture.h"

namespace dex_fixture {

// Entity data: values at byte offsets (the gaps are zeros).
struct data {
  struct item {
    int at = 0;
    int bytes = 8;            // 8 real, 4 or 2 integer
    double real = 0.0;
    int64_t integer = 0;
  };
  std::vector<item> items;
  int size = 0;
  data& real(int at, double v);
  data& reals(int at, const std::vector<double>& v);
  data& int32(int at, int32_t v);
  data& int16(int at, int v);
};

struct entity {
  int32_t id = 0;             // data-base id (record byte 0)
  int32_t type = 0;           // record byte 4
  std::map<int, int32_t> words;  // further 32-bit record fields by byte (16, 20, 28, ...)
  data d;
  int32_t heap_address = 0;   // 0: the address of d in the heap (else written as given)
};

struct array {
  int32_t id = 0;             // data ID
  int32_t count = -1;         // element count written (-1: values / element_reals)
  int element_reals = 1;      // reals per element (4 for poles)
  std::vector<double> values;
};

struct content {
  std::vector<entity> entities;
  std::vector<array> arrays;
  int hash_count = 1;
};

// Where build_fd put things.
struct fd_layout {
  std::vector<int32_t> entity_data;  // heap address (file offset) of each entity's data
  std::vector<int32_t> array_at;     // heap address of each array's header
  int32_t heap_size = 0, data_id_offset = 0, entity_offset = 0, hash_offset = 0;
};

std::vector<unsigned char> build_fd(const content& c, int native, fd_layout* where = nullptr);
// Header fields (32-bit, in the file's byte order), for tests that corrupt a built file.
void put_fd32(std::vector<unsigned char>& b, long long at, int32_t v, int native);

// A Data Exchange section: LA = 8 x ids, the table (id, 0) per entity number from 0; then,
// when `tables` is set, LB = 8 x second, the second table, c3 and the trailing bytes; then
// `padding` zero bytes.
struct section {
  std::vector<int32_t> ids;
  int tables = 0;
  std::vector<int32_t> second;
  int32_t c3 = 0;
  std::vector<unsigned char> trailing;
  int padding = 0;
};
std::vector<unsigned char> build_section(const section& s);

// Puts the section into a `_pd` built with dex_section = 1 (its segment 17 is the last one)
// and sets that directory entry's length to the section's words (or length_words).
void attach_section(std::vector<unsigned char>& pd, const rezur_fixture::layout& where, int precision,
                    const std::vector<unsigned char>& sec, long long length_words = -1);

// Writes folder/_fd. 0 or -1.
int write_fd(const std::string& folder, const std::vector<unsigned char>& bytes);

}  // namespace dex_fixture
