/*
 * Serialises an in-memory description of entities and arrays into the bytes of an `_fd` file, and
 * a list of ids into a section that is patched into an existing `_pd` image. The chained data
 * setters only collect items; byte order is chosen when build_fd lays them out in the heap. Tables
 * after the heap refer back to it by file offset, so the heap is built first. The section is
 * big-endian throughout, and attach_section needs the layout recorded when the `_pd` was built.
 */
#include "testsupport/rezur/dex_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace dex_fixture {

namespace {

// Grows b with zero bytes when the field ends past its end, so callers can append or leave gaps.
// With v = 5 and 4 bytes, native gives 05 00 00 00, otherwise 00 00 00 05.
void put_int(std::vector<unsigned char>& b, long long at, int64_t v, int bytes, int native) {
  if (b.size() < static_cast<size_t>(at + bytes)) b.resize(static_cast<size_t>(at + bytes));
  const uint64_t u = static_cast<uint64_t>(v);
  for (int k = 0; k < bytes; ++k) {
    const unsigned char byte = static_cast<unsigned char>(u >> (8 * k));
    b[static_cast<size_t>(at + (native ? k : bytes - 1 - k))] = byte;
  }
}

void put_real(std::vector<unsigned char>& b, long long at, double v, int native) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  put_int(b, at, static_cast<int64_t>(u), 8, native);
}

// Rounds up to a multiple of 8: 0 stays 0, 9 becomes 16.
long long align8(long long v) { return (v + 7) / 8 * 8; }

}  // namespace

data& data::real(int at, double v) {
  items.push_back({at, 8, v, 0});
  // The size is the furthest end of an item, not a sum, so items may come in any order.
  size = std::max(size, at + 8);
  return *this;
}
data& data::reals(int at, const std::vector<double>& v) {
  for (size_t k = 0; k < v.size(); ++k) real(at + 8 * static_cast<int>(k), v[k]);
  return *this;
}
data& data::int32(int at, int32_t v) {
  items.push_back({at, 4, 0.0, v});
  size = std::max(size, at + 4);
  return *this;
}
data& data::int16(int at, int v) {
  items.push_back({at, 2, 0.0, v});
  size = std::max(size, at + 2);
  return *this;
}

void put_fd32(std::vector<unsigned char>& b, long long at, int32_t v, int native) { put_int(b, at, v, 4, native); }

std::vector<unsigned char> build_fd(const content& c, int native, fd_layout* where) {
  fd_layout L;
  std::vector<unsigned char> heap;
  for (const entity& e : c.entities) {
    const long long at = align8(static_cast<long long>(heap.size()));
    // An entity without data still takes 8 bytes, which keeps its heap address distinct from the
    // next one's.
    heap.resize(static_cast<size_t>(at + std::max(8LL, align8(e.d.size))));
    for (const data::item& it : e.d.items) {
      if (it.bytes == 8)
        put_real(heap, at + it.at, it.real, native);
      else
        put_int(heap, at + it.at, it.integer, it.bytes, native);
    }
    // The heap follows the 248-byte header, so a heap position plus 248 is a file offset.
    L.entity_data.push_back(static_cast<int32_t>(248 + at));
  }
  for (const array& a : c.arrays) {
    const long long at = align8(static_cast<long long>(heap.size()));
    // A negative count means derive it: 14 values at 7 reals per element give 2.
    const int32_t count = a.count >= 0 ? a.count : static_cast<int32_t>(a.values.size() / std::max(1, a.element_reals));
    put_int(heap, at + 4, count, 4, native);
    // Completes the 16-byte array header even when there are no values.
    heap.resize(static_cast<size_t>(at + 16));
    for (size_t k = 0; k < a.values.size(); ++k) put_real(heap, at + 16 + 8 * static_cast<long long>(k), a.values[k], native);
    L.array_at.push_back(static_cast<int32_t>(248 + at));
  }
  if (heap.empty()) heap.resize(8);
  L.heap_size = static_cast<int32_t>(heap.size());
  // With a 64-byte heap, 2 arrays and 1 entity, the tables start at 312, 328 and 392.
  L.data_id_offset = 248 + L.heap_size;
  L.entity_offset = L.data_id_offset + 8 * static_cast<int32_t>(c.arrays.size());
  L.hash_offset = L.entity_offset + 64 * static_cast<int32_t>(c.entities.size());

  std::vector<unsigned char> b(248, 0);
  put_int(b, 0, 5, 4, native);
  put_int(b, 32, L.data_id_offset, 4, native);
  put_int(b, 36, static_cast<int64_t>(c.arrays.size()), 4, native);
  put_int(b, 40, L.entity_offset, 4, native);
  put_int(b, 44, static_cast<int64_t>(c.entities.size()), 4, native);
  put_int(b, 48, L.hash_offset, 4, native);
  put_int(b, 52, c.hash_count, 4, native);
  // The native flag is read little-endian in both orders.
  put_int(b, 148, native ? 1 : 0, 4, 1);
  put_int(b, 204, L.heap_size, 4, native);
  b.insert(b.end(), heap.begin(), heap.end());
  for (size_t k = 0; k < c.arrays.size(); ++k) {
    const long long at = static_cast<long long>(b.size());
    put_int(b, at, c.arrays[k].id, 4, native);
    put_int(b, at + 4, L.array_at[k], 4, native);
  }
  for (size_t k = 0; k < c.entities.size(); ++k) {
    const entity& e = c.entities[k];
    const long long at = static_cast<long long>(b.size());
    b.resize(static_cast<size_t>(at + 64));
    put_int(b, at, e.id, 4, native);
    put_int(b, at + 4, e.type, 4, native);
    for (const auto& [byte, v] : e.words) put_int(b, at + byte, v, 4, native);
    // Written after the free words, so a word set at byte 60 is overridden; a nonzero heap_address
    // replaces the computed offset.
    put_int(b, at + 60, e.heap_address ? e.heap_address : L.entity_data[k], 4, native);
  }
  b.resize(b.size() + 8 * static_cast<size_t>(std::max(0, c.hash_count)));
  if (where) *where = L;
  return b;
}

std::vector<unsigned char> build_section(const section& s) {
  std::vector<unsigned char> b;
  auto be = [&b](int32_t v) { put_int(b, static_cast<long long>(b.size()), v, 4, 0); };
  // Length in bytes of the id pairs that follow: 3 ids give 24.
  be(static_cast<int32_t>(8 * s.ids.size()));
  for (int32_t id : s.ids) {
    be(id);
    be(0);
  }
  if (s.tables) {
    be(static_cast<int32_t>(4 * s.second.size()));
    for (int32_t v : s.second) be(v);
    be(s.c3);
    b.insert(b.end(), s.trailing.begin(), s.trailing.end());
  }
  b.resize(b.size() + static_cast<size_t>(s.padding));
  return b;
}

void attach_section(std::vector<unsigned char>& pd, const rezur_fixture::layout& where, int precision,
                    const std::vector<unsigned char>& sec, long long length_words) {
  const long long at = where.seg_offset[17];
  if (pd.size() < static_cast<size_t>(at + static_cast<long long>(sec.size())))
    pd.resize(static_cast<size_t>(at + static_cast<long long>(sec.size())));
  std::copy(sec.begin(), sec.end(), pd.begin() + at);
  const int sw = 2 * precision;
  for (int i = 0; i < where.dir_entries; ++i) {
    const long long e = where.directory + static_cast<long long>(i) * where.entry_bytes;
    // At precision 2 a directory word has 4 bytes and the segment number is read from its low
    // half.
    const long long t = e + (precision == 2 ? 2 : 0);
    if ((pd[t] << 8 | pd[t + 1]) != 17) continue;
    // The length counts 16-bit words, so 24 bytes are stored as 12; a nonnegative length_words is
    // stored instead, whatever the real size.
    rezur_fixture::put32(pd, e + 3 * sw,
                         static_cast<int32_t>(length_words >= 0 ? length_words : static_cast<long long>(sec.size()) / 2));
  }
}

int write_fd(const std::string& folder, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen((folder + "/_fd").c_str(), "wb");
  if (!f) return -1;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok ? 0 : -1;
}

}  // namespace dex_fixture
