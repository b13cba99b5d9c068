#pragma once
// Test-only writer of REZUR assembly databases (`_db`) byte by byte from the file layout,
// and of text assembly files (`_ps`). It shares no code with the reader.
//
// Layout it writes (page size P, default 4096): page 0 header; the directory (current form
// with 45 heads, or the 19-head form of version 112552); one free-space chunk; the
// descriptor chunks (256 descriptors each); the stored id table (id-table mode other than
// 1); then one data page per logical page, each serving one record set, its records packed
// from the trailer down, slots (offset, tag -1). Logical pages are numbered from 1 in the
// order the sets first get records; a set's pages are chained through descriptor word 5.
// Record ids: the location (page << 8 | slot) in mode 1, 1000 + handle otherwise.

#include <cstdint>
#include <string>
#include <vector>

namespace assembly_fixture {

struct db_record {
  int set = 0;
  std::vector<uint8_t> bytes;
};

// A reference patched in at write time: the id of record `target` as a big-endian word at
// byte `offset` of record `handle`.
struct db_ref {
  int handle = 0;
  int offset = 0;
  int target = 0;
};

struct db_file {
  int version = 112556;
  int id_mode = 1;
  int page_size = 4096;
  int dir_selector = 0;   // 0 copy A, else copy B (both written)
  int nothing_more = 0;   // header word 12
  int per_page = 8;       // records per data page at most
  std::vector<db_record> records;
  std::vector<db_ref> refs;
};

// Where write_db put things.
struct db_layout {
  std::vector<int> ids;           // record id per handle
  std::vector<long long> offset;  // byte offset of each record in the file
  std::vector<int> page_of;       // logical page per handle
  std::vector<long long> page_start;  // file offset of each logical page (index = page)
  long long directory = 0;        // file offset of directory copy A
  long long descriptors = 0;      // file offset of descriptor chunk 0
  int heads[45] = {};
};

// Big-endian field writers into a record.
void put_word(std::vector<uint8_t>& rec, int off, int32_t v);
void put_real(std::vector<uint8_t>& rec, int off, double v);
// A text field at off: count in byte 1, 16-bit big-endian characters. count < 0: the
// text's length.
void put_text(std::vector<uint8_t>& rec, int off, const std::string& text, int count = -1);

int add_record(db_file& f, int set, std::vector<uint8_t> bytes);
void add_ref(db_file& f, int handle, int offset, int target);
// The file image. [out] layout (may be null).
std::vector<uint8_t> write_db(const db_file& f, db_layout* layout = nullptr);
// Writes the image to path; 0 or -1.
int write_file(const std::string& path, const std::vector<uint8_t>& bytes);

// An assembly described by names; build_assembly makes its records.
struct instance {
  std::string name;
  int component = 0;     // index into components
  int parent = -1;       // index into instances, -1 for a root
  int has_rotation = 0, has_translation = 0;
  double rotation[3] = {0, 0, 0};     // radians
  double translation[3] = {0, 0, 0};  // stored; the reader multiplies by 10
};
struct component {
  std::string name;
  std::string mpart;     // "#mat_mpartname"; empty: no attribute
};
struct ref_instance {
  std::string name;      // instance name
  int parent = 0;        // index into instances
  std::string ref_name;  // the information record's name
  std::string assembly;  // its assembly name
  double translation[3] = {0, 0, 0};
  int has_translation = 0;
};
struct assembly {
  std::vector<component> components;
  std::vector<instance> instances;
  std::vector<ref_instance> refs;
};

// Handles of what build_assembly made.
struct assembly_handles {
  std::vector<int> instance, component, link, holder, ref_instance, ref_info;
  int mpart_set = 0, orientation_set = 0;
};
assembly_handles build_assembly(db_file& f, const assembly& a);

// A `_ps` text line "n KEYWORD value".
std::string ps_line(int n, const std::string& keyword, const std::string& value);

}  // namespace assembly_fixture
