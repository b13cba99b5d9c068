#pragma once
// Test-only: a part being written in a scratch folder (list files 1-3 open, first records
// written, the part current) and access to what the writers put into its list files.

#include <cstdint>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

namespace write_fixture {

struct scratch_part {
  explicit scratch_part(int precision);
  ~scratch_part();
  scratch_part(const scratch_part&) = delete;
  scratch_part& operator=(const scratch_part&) = delete;
  std::vector<unsigned char> list_file(int slot) const;
  // Entity-data bytes after the first record (the records the writers appended).
  std::vector<unsigned char> records() const;
  // The sub-records in the sub-record buffer's last close, i.e. the record buffer bytes.
  std::vector<unsigned char> record_buffer() const;
  testsupport::scratch_dir dir;
  rezur_write::c4x_part part;
  int precision = 1;
  bool ok = false;
};

// Bytes of a fixture sub-record as a frame and its data (the fixture's framing rule).
std::vector<unsigned char> framed(const rezur_fixture::sub_record& s);
std::vector<unsigned char> framed(const std::vector<rezur_fixture::sub_record>& subs);

// The record of entity 2 of a fixture part with these sub-records, as the fixture lays it
// out (header and sub-records), and the whole _pd image with the record's offset.
std::vector<unsigned char> fixture_record(int precision, int type,
                                          const std::vector<rezur_fixture::sub_record>& subs,
                                          std::vector<unsigned char>* image = nullptr,
                                          long long* offset = nullptr,
                                          const std::vector<std::array<double, 9>>& frames = {},
                                          int frame = 1);

std::string hex(const std::vector<unsigned char>& b);

}  // namespace write_fixture
