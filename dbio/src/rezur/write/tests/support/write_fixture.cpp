/*
 * Builds a part in a scratch folder for writer tests and cuts expected bytes out of fixture-built
 * parts for comparison. The constructor sets the writer's globals, opens the list files and makes
 * the part current, and the writers then append to it. Tests read the results back through the
 * list-file and buffer accessors, while fixture_record and framed supply the bytes to compare
 * with.
 */
#include "write_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/gcf_data.h"

namespace write_fixture {

using namespace rezur_write;

scratch_part::scratch_part(int prec) : precision(prec) {
  c4x_precision = prec;
  c4x_max_coord = 16.0;
  wrc4x_sol = 0;
  wrc4x_dim = 0;
  c4x_index_limit = 65530;
  part.folder = dir.path;
  part.list_number = 1;
  for (int slot = 1; slot <= 3; ++slot) {
    const std::string name = dir.file("_TMP41_LF" + std::to_string(slot));
    part.handles[slot] = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  }
  // An early return leaves ok false, so a test must check ok before using the part; the destructor
  // still runs and closes what was opened.
  if (c4x_buffer_create(&part.subrecord_buffer) != 0 || c4x_buffer_create(&part.record_buffer) != 0) return;
  const unsigned char zeros[16] = {};
  if (c4x_write_at(&part, kLfIndex, 0, zeros, 16) != 0) return;
  part.index_count = 2;
  if (c4x_init_lf2(&part) != 0 || c4x_init_lf3(&part) != 0) return;
  c4x_current_part = &part;
  ok = true;
}

scratch_part::~scratch_part() {
  for (int& h : part.handles)
    if (h >= 0) {
      ::close(h);
      h = -1;
    }
  c4x_buffer_free(&part.subrecord_buffer);
  c4x_buffer_free(&part.record_buffer);
  // Cleared only when it still points here, so another part made current since then stays current.
  if (c4x_current_part == &part) c4x_current_part = nullptr;
  c4x_current_gcf_data = nullptr;
}

// Read by path rather than through the open handle, so bytes still held in the part's memory
// buffers do not appear.
std::vector<unsigned char> scratch_part::list_file(int slot) const {
  const std::string s = testsupport::read_file(dir.file("_TMP41_LF" + std::to_string(slot)));
  return std::vector<unsigned char>(s.begin(), s.end());
}

std::vector<unsigned char> scratch_part::records() const {
  std::vector<unsigned char> all = list_file(kLfRecords);
  // The first record takes 16 bytes in double precision and 12 in single; a shorter file gives an
  // empty result.
  const size_t first = precision == 2 ? 16 : 12;
  if (all.size() < first) return {};
  return std::vector<unsigned char>(all.begin() + first, all.end());
}

std::vector<unsigned char> scratch_part::record_buffer() const {
  return std::vector<unsigned char>(part.record_buffer.data, part.record_buffer.data + part.record_buffer.length);
}

std::vector<unsigned char> framed(const rezur_fixture::sub_record& s) {
  // Framed as the fixture frames a record's sub-records: the record minus its header.
  std::vector<unsigned char> rec = fixture_record(1, 2, {s});
  // At precision 1 the record header is two 16-bit words, hence the 4 bytes dropped.
  return std::vector<unsigned char>(rec.begin() + 4, rec.end());
}

std::vector<unsigned char> framed(const std::vector<rezur_fixture::sub_record>& subs) {
  std::vector<unsigned char> rec = fixture_record(1, 2, subs);
  return std::vector<unsigned char>(rec.begin() + 4, rec.end());
}

std::vector<unsigned char> fixture_record(int precision, int type,
                                          const std::vector<rezur_fixture::sub_record>& subs,
                                          std::vector<unsigned char>* image, long long* offset,
                                          const std::vector<std::array<double, 9>>& frames, int frame) {
  rezur_fixture::part p;
  p.precision = precision;
  p.model.push_back(rezur_fixture::part_header());
  rezur_fixture::entity e;
  e.type = type;
  e.frame = frame;
  e.subs = subs;
  p.model.push_back(e);
  p.frames = frames;
  rezur_fixture::layout where;
  std::vector<unsigned char> pd = rezur_fixture::build_pd(p, &where);
  // Index 0 is the part header pushed first, so index 1 is the entity under test.
  const long long at = where.model_records.at(1);
  // Record length from its header (words, header included).
  long long words = 0;
  if (precision == 2)
    words = (static_cast<long long>(pd[at]) << 24) | (pd[at + 1] << 16) | (pd[at + 2] << 8) | pd[at + 3];
  else
    words = (pd[at] << 8) | pd[at + 1];
  // A word is two bytes in either precision: length bytes 01 02 in single precision give 258
  // words, so 516 bytes are copied.
  std::vector<unsigned char> rec(pd.begin() + at, pd.begin() + at + 2 * words);
  if (image) *image = pd;
  if (offset) *offset = at;
  return rec;
}

std::string hex(const std::vector<unsigned char>& b) {
  std::string s;
  char buf[4];
  for (unsigned char c : b) {
    // Two digits, a space and the terminator fill buf exactly; bytes 0A FF become "0A FF" once the
    // last space is dropped.
    std::snprintf(buf, sizeof buf, "%02X ", c);
    s += buf;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

}  // namespace write_fixture
