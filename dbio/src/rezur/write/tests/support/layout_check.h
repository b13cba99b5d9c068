#pragma once
// Test-only checks every writer's tests run on the parts they write: the layout of `_pd`
// (header block, segment directory, unit real, index entries and their records, sub-record
// frames), the reader opening it and finding the root record's names; and a round trip of
// a block through the writer main and the part reader.

#include <string>
#include <vector>

struct gco_block;

namespace write_fixture {

struct layout_expect {
  int precision = 2;
  int rezur5 = 0;           // 1: the 10-block REZUR 5 header
  double units_factor = 1.0;
  // Drawing names and, per drawing, its view names as the root names them (empty: not checked).
  std::vector<std::pair<std::string, std::vector<std::string>>> names;
};

// Problems found in the part in folder, one per line; empty when the part is sound.
std::string check_part_layout(const std::string& folder, const layout_expect& expect);

// Names the root record gives (drawing, views), read from the bytes of `_pd`.
std::vector<std::pair<std::string, std::vector<std::string>>> root_names(const std::string& folder);

// One sub-record of a record: its code and data bytes.
struct record_sub {
  int code;
  std::vector<unsigned char> data;
};
// Sub-records of graphics record `number` of the part in folder (the record its index entry
// points at), its entry's kind in *kind and the 16 entry bytes in *entry. Empty when absent.
std::vector<record_sub> graphics_record(const std::string& folder, int number, int* kind,
                                        std::vector<unsigned char>* entry = nullptr);
// Number of graphics index entries (the directory's length / 8).
int graphics_entry_count(const std::string& folder);

// Writes the block's slots with wr_part_4x into folder and reads the part back into out
// (read_rezur_part). 0, or -1 with the reason in *why.
int round_trip(const std::string& folder, gco_block* block, gco_block* out, std::string* why);

// One expected read-back entity per written kind: the GCO type written and the type read,
// and the differences the pair is known to have (documented in the writer's README).
struct kind_expect {
  int written_type;
  int read_type;
  const char* known_difference;
};
const std::vector<kind_expect>& round_trip_kinds();

}  // namespace write_fixture
