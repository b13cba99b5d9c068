/*
 * Turns two kinds of binary input into host integers and answers lookups on them. An `_fd` image
 * is checked and cut into header, heap, data-ID pairs, 16-word entity records and hash pairs,
 * while a Data Exchange File segment gives the table that maps an entity number to an entity id.
 * find_parametric_entity joins the two through the current part: number to id, id to entity
 * record, record to a heap position. The heap readers then fetch values from such positions,
 * choosing the byte order by the image's native flag, because the heap itself is kept as raw file
 * bytes.
 */
#include "dbio/src/rezur/dex/dex_file.h"

#include <cstdarg>
#include <cstring>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

int rezur5_fd_setting = 1;

namespace {

// Also the distance between file offsets and heap indexes: stored offsets count from the start of
// the file and the heap follows the header directly, so file offset 348 is heap index 100.
constexpr int kHeaderBytes = 248;

// The loader's and the lookup's messages go straight into the run log file.
void log_line(const char* fmt, ...) CAD_PRINTF(1, 2);
void log_line(const char* fmt, ...) {
  // Without an open log file the message is dropped silently; callers still learn of the failure
  // from the return value.
  if (!progress_log.file) return;
  va_list args;
  va_start(args, fmt);
  std::vfprintf(progress_log.file, fmt, args);
  va_end(args);
  std::fflush(progress_log.file);
}

// Built from shifts, so the result does not depend on the host's byte order. The bytes are widened
// to unsigned first because shifting a promoted int by 24 could reach its sign bit.
int32_t le32(const unsigned char* b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}
int32_t be32(const unsigned char* b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                              static_cast<uint32_t>(b[2]) << 8 | static_cast<uint32_t>(b[3]));
}
void put_le32(unsigned char* b, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) b[k] = static_cast<unsigned char>(u >> (8 * k));
}

// Reads 32-bit integers of the file's byte order.
void decode_ints(const unsigned char* b, long long n, int native, std::vector<int32_t>& out) {
  out.resize(static_cast<size_t>(n));
  for (long long k = 0; k < n; ++k) out[k] = native ? le32(b + 4 * k) : be32(b + 4 * k);
}

// Header bytes whose 32-bit integers a non-native file has converted.
bool converted_header_field(int at) {
  // The native flag at byte 148 is outside these ranges and stays as stored.
  return at == 0 || at == 4 || (at >= 16 && at <= 52) || (at >= 68 && at <= 96) ||
         (at >= 108 && at <= 120) || (at >= 132 && at <= 144) || (at >= 200 && at <= 208);
}
// Entity-record bytes whose 32-bit integers a non-native file has converted.
bool converted_entity_field(int at) {
  // Words 0, 1 and 15, which the lookups use as id, type and data offset, are among these; the
  // words at bytes 8, 12, 32 and 56 keep their stored byte sequence.
  static const int kFields[] = {0, 4, 16, 20, 24, 28, 36, 40, 44, 48, 52, 60};
  for (int f : kFields)
    if (f == at) return true;
  return false;
}

struct image_reader {
  const unsigned char* bytes;
  size_t size;
  size_t pos = 0;
  // [out] the next n bytes. false when fewer remain.
  bool take(long long n, const unsigned char** out) {
    // The negative test must come first, since the cast would turn a negative n into a huge count.
    // pos never exceeds size, so the subtraction cannot wrap.
    if (n < 0 || static_cast<unsigned long long>(n) > size - pos) return false;
    *out = bytes + pos;
    pos += static_cast<size_t>(n);
    return true;
  }
};

// Subtracting n from the heap size avoids overflow in at + n; an n larger than the heap makes the
// right side negative and fails.
bool heap_span(const fd_file& fd, long long at, long long n) {
  return at >= 0 && n >= 0 && at <= static_cast<long long>(fd.heap.size()) - n;
}

}  // namespace

double swap_real_bytes(double real) {
  unsigned char b[8];
  std::memcpy(b, &real, 8);
  for (int k = 0; k < 4; ++k) std::swap(b[k], b[7 - k]);
  double out;
  std::memcpy(&out, b, 8);
  return out;
}

// Returns a new fd_file that the caller owns, or null after a log line. The blocks are taken
// strictly in file order, and each stored offset must equal the end of the block before it. text
// is optional and gets the format appended; null bytes count as an empty image.
fd_file* load_fd_image(std::string* text, const char* name, const unsigned char* bytes, size_t size) {
  if (!name) name = "";
  image_reader in{bytes ? bytes : reinterpret_cast<const unsigned char*>(""), bytes ? size : 0};
  const unsigned char* p = nullptr;
  if (!in.take(kHeaderBytes, &p)) {
    log_line("\nError. End-of-File encountered in reading '%s'!\n", name);
    return nullptr;
  }
  fd_file* fd = new fd_file;
  fd->header.assign(p, p + kHeaderBytes);
  // Only zero against non-zero matters, so the flag can be tested before the byte order is known.
  fd->native = le32(p + 148) != 0;
  if (fd->native) {
    if (text) *text += ", Native format";
  } else {
    if (text) *text += ", Non-native format";
    log_line("\n '%s' is being converted to Native format\n", name);
    // Swapped in place in the copy, so the le32 reads below serve both formats.
    for (int at = 0; at + 4 <= kHeaderBytes; at += 4)
      if (converted_header_field(at)) put_le32(fd->header.data() + at, be32(p + at));
  }
  const unsigned char* h = fd->header.data();
  fd->data_id_offset = le32(h + 32);
  fd->data_id_count = le32(h + 36);
  fd->entity_offset = le32(h + 40);
  fd->entity_count = le32(h + 44);
  fd->hash_offset = le32(h + 48);
  fd->hash_count = le32(h + 52);
  fd->heap_size = le32(h + 204);

  // The repair trusts the data-ID offset only as far as the file reaches.
  const long long repaired = static_cast<long long>(fd->data_id_offset) - kHeaderBytes;
  // With a data-ID offset of 1248 the heap must be 1000 bytes; another stored size is replaced by
  // 1000 if the file is long enough.
  if (repaired != fd->heap_size && repaired > 0 && kHeaderBytes + repaired <= static_cast<long long>(size)) {
    fd->heap_size = static_cast<int32_t>(repaired);
    progress_warn("Warning - heapsize inconsistency in _fd - This may cause Read Errors\n");
    run_status.read_warning = 1;
  }
  auto fail = [&](const char* fmt) {
    log_line(fmt, name);
    delete fd;
    return static_cast<fd_file*>(nullptr);
  };
  if (fd->heap_size <= 0) return fail("\nError. Permanent Heap in '%s' has no data.\n");
  if (!in.take(fd->heap_size, &p)) return fail("\nError. End-of-File encountered in reading '%s'!\n");
  fd->heap.assign(p, p + fd->heap_size);

  // A mismatch gets here only when the repair above was not possible.
  if (static_cast<long long>(kHeaderBytes) + fd->heap_size != fd->data_id_offset)
    return fail("\nError. Data ID Offset does not agree with '%s' Header.\n");
  if (fd->data_id_count < 0 || !in.take(8LL * fd->data_id_count, &p))
    return fail("\nError. End-of-File encountered in reading '%s'!\n");
  decode_ints(p, 2LL * fd->data_id_count, fd->native, fd->data_ids);

  if (static_cast<long long>(fd->data_id_offset) + 8LL * fd->data_id_count != fd->entity_offset)
    return fail("\nError. Entity Attribute Offset does not agree with '%s' Header.\n");
  if (fd->entity_count < 0 || !in.take(64LL * fd->entity_count, &p))
    return fail("\nError. End-of-File encountered in reading '%s'!\n");
  fd->entities.resize(16 * static_cast<size_t>(fd->entity_count));
  // k % 16 is the word within the record, and times 4 its byte position, which selects the
  // conversion.
  for (long long k = 0; k < 16LL * fd->entity_count; ++k) {
    const unsigned char* w = p + 4 * k;
    fd->entities[k] = !fd->native && converted_entity_field(static_cast<int>(k % 16) * 4) ? be32(w) : le32(w);
  }

  if (static_cast<long long>(fd->entity_offset) + 64LL * fd->entity_count != fd->hash_offset)
    return fail("\nError. Hash Table Offset does not agree with '%s' Header.\n");
  if (fd->hash_count < 0 || !in.take(8LL * fd->hash_count, &p))
    return fail("\nError. End-of-File encountered in reading '%s'!\n");
  decode_ints(p, 2LL * fd->hash_count, fd->native, fd->hash);
  return fd;
}

fd_file* load_fd_file(std::string* text, const char* path) {
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    log_line("Error. Unrecognizable database or no '%s' file.\n", path ? path : "");
    return nullptr;
  }
  std::vector<unsigned char> image;
  unsigned char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) image.insert(image.end(), chunk, chunk + n);
  std::fclose(f);
  return load_fd_image(text, path, image.data(), image.size());
}

// The stream must stand at the segment's first byte, and *length_words counts 16-bit units. The
// integers are big-endian whatever the `_fd` format is. The caller owns the result; failures after
// the argument check set read_status and return null.
dex_section* load_dex_section(std::FILE* stream, int* length_words, int model_count) {
  if (!stream || !length_words) return nullptr;
  auto eof = [](dex_section* s) {
    progress_error("\nError. End-Of-File encountered while reading Data Exchange File!\n");
    run_status.read_status = 1;
    delete s;
    return static_cast<dex_section*>(nullptr);
  };
  auto read_ints = [stream](long long n, std::vector<int32_t>& out) {
    std::vector<unsigned char> b(static_cast<size_t>(4 * n));
    if (n > 0 && std::fread(b.data(), 4, static_cast<size_t>(n), stream) != static_cast<size_t>(n)) return false;
    decode_ints(b.data(), n, 0, out);
    return true;
  };
  const long long segment_bytes = 2LL * *length_words;
  std::vector<int32_t> word;
  if (!read_ints(1, word)) return eof(nullptr);
  // Byte length of the first table, at 8 bytes an entry. For model_count 2 a length of 24 to 31
  // passes, as the division drops the remainder.
  const long long la = word[0];
  // The table must hold N1 entries and lie inside the segment.
  if (la < 0 || la / 8 != static_cast<long long>(model_count) + 1 || la > segment_bytes - 4) {
    progress_error("\nError. Data Exchange File contains unrepairable data.\n");
    run_status.read_status = 1;
    return nullptr;
  }
  dex_section* s = new dex_section;
  if (!read_ints(2 * (la / 8), s->entity_ids)) return eof(s);
  // Skips the bytes beyond the last whole entry, so that the next length word is read from the
  // right place: a length of 28 reads 24 bytes and skips 4.
  std::fseek(stream, la % 8, SEEK_CUR);
  const long long r = segment_bytes - 4 - la;
  if (r > 12) {
    if (!read_ints(1, word)) return eof(s);
    const long long lb = word[0];
    // The second table's own length word has already used 4 of the r bytes.
    if (lb < 0 || lb > r - 4) return eof(s);
    if (!read_ints(2 * (lb / 8), s->second_table)) return eof(s);
    std::fseek(stream, lb % 8, SEEK_CUR);
    long long left = r - 4 - lb;
    if (left >= 4) {
      if (!read_ints(1, word)) return eof(s);
      s->c3 = word[0];
      left -= 4;
    }
    if (left > 0) {
      s->trailing.resize(static_cast<size_t>(left));
      if (std::fread(s->trailing.data(), 1, s->trailing.size(), stream) != s->trailing.size()) return eof(s);
      // c3 / 4 words are converted, never more than the block holds.
      const long long words = std::min<long long>(s->c3 > 0 ? s->c3 / 4 : 0, left / 4);
      std::vector<int32_t> v;
      decode_ints(s->trailing.data(), words, 0, v);
      // Written back in place as little-endian; bytes past converted_words stay as they were in
      // the file. With c3 = 40 and 20 bytes left, 5 words are converted.
      for (long long k = 0; k < words; ++k) put_le32(s->trailing.data() + 4 * k, v[k]);
      s->converted_words = static_cast<int>(words);
    }
  } else if (r - 4 > 0) {
    // A short tail is not read; the caller's length shrinks so that 4 bytes remain after the first
    // table. For r = 12 it drops by 4.
    const int old = *length_words;
    *length_words = old - static_cast<int>((r - 4) / 2);
    progress_info("\n CLEANED. Data Exchange File length reset from %d", old);
    progress_info(" to %d.\n", *length_words);
  }
  return s;
}

const dex_data* current_dex_data() {
  const rezur_part* p = current_rezur_part();
  return p ? p->dex.get() : nullptr;
}

// Out-of-range requests give 0, which cannot be told from a stored 0.
int32_t fd_entity_word(const fd_file& fd, int index, int word) {
  if (index < 0 || word < 0 || word > 15 || 16LL * index + word >= static_cast<long long>(fd.entities.size()))
    return 0;
  return fd.entities[16 * static_cast<size_t>(index) + word];
}

// Returns the record number, not a word index; with duplicate ids the first record wins.
int fd_find_entity(const fd_file& fd, int32_t id) {
  const size_t n = fd.entities.size() / 16;
  for (size_t i = 0; i < n; ++i)
    if (fd.entities[16 * i] == id) return static_cast<int>(i);
  return -1;
}

int fd_heap_int32(const fd_file& fd, long long at, int32_t* value) {
  if (!value || !heap_span(fd, at, 4)) return -1;
  *value = fd.native ? le32(fd.heap.data() + at) : be32(fd.heap.data() + at);
  return 0;
}

int fd_heap_int16(const fd_file& fd, long long at, int* value) {
  if (!value || !heap_span(fd, at, 2)) return -1;
  // Bytes FF FE in a non-native file form 0xFFFE, which the 16-bit cast turns into -2.
  const unsigned char* b = fd.heap.data() + at;
  *value = static_cast<int16_t>(fd.native ? b[0] | b[1] << 8 : b[0] << 8 | b[1]);
  return 0;
}

int fd_heap_real(const fd_file& fd, long long at, double* value) {
  if (!value || !heap_span(fd, at, 8)) return -1;
  unsigned char b[8];
  // Copied bytewise because a heap position need not be aligned for a double.
  std::memcpy(b, fd.heap.data() + at, 8);
  double v;
  std::memcpy(&v, b, 8);
  *value = fd.native ? v : swap_real_bytes(v);
  return 0;
}

// Gives the heap index of the first element and the element count. Only the first pair with the id
// is tried, and the outputs are set only on success.
int fd_find_array(const fd_file& fd, int32_t id, int element_bytes, long long* at, int* count) {
  if (!at || !count || element_bytes <= 0) return -1;
  for (size_t k = 0; k + 1 < fd.data_ids.size(); k += 2) {
    if (fd.data_ids[k] != id) continue;
    const long long base = static_cast<long long>(fd.data_ids[k + 1]) - kHeaderBytes;
    int32_t n = 0;
    // The count lies 4 bytes into the array's 16-byte prefix: for file offset 348 it is at heap
    // index 104 and the elements start at 116. The whole array must fit in the heap.
    if (fd_heap_int32(fd, base + 4, &n) != 0 || n < 0 || !heap_span(fd, base + 16, static_cast<long long>(element_bytes) * n)) return -1;
    *at = base + 16;
    *count = n;
    return 0;
  }
  return -1;
}

// Returns 0 when found, 1 for an unsupported type and -1 otherwise. On 1 the type and record
// number are set but entity is untouched; on -1 no output is written. quiet silences only the
// invalid-entity warning.
int find_parametric_entity(int n, int* type_out, int* table_index, int quiet, parametric_entity* entity) {
  const dex_data* d = current_dex_data();
  if (!d || !d->has_section) {
    log_line("Error. Cannot access parametric data for this part.\n");
    return -1;
  }
  const std::vector<int32_t>& ids = d->section.entity_ids;
  // Entries are pairs with the id first; a number outside the table is treated like a stored id of
  // -1, meaning no entity.
  const int32_t id = n >= 0 && 2LL * n + 1 < static_cast<long long>(ids.size()) ? ids[2 * static_cast<size_t>(n)] : -1;
  auto invalid = [quiet]() {
    if (!quiet) log_line("\n WARNING! This is an invalid HYBRID entity.\n");
    return -1;
  };
  if (id == -1) return invalid();
  const fd_file& fd = d->fd;
  if (fd.heap.empty() || fd.entities.empty()) {
    log_line("Error. Cannot access parametric data for this part.\n");
    return -1;
  }
  const int i = fd_find_entity(fd, id);
  if (i < 0) return invalid();
  const int type = fd_entity_word(fd, i, 1);
  const bool supported = type == 11 || (type >= 20 && type <= 24) || (type >= 26 && type <= 31) ||
                         (type >= 35 && type <= 37);
  if (!supported) {
    log_line("\n WARNING! Unsupported Parametric Entity (number %d) for MIPTR %d.\n Please report to Fenwray.\n",
             type, n);
    if (type_out) *type_out = type;
    if (table_index) *table_index = i;
    return 1;
  }
  const long long data = static_cast<long long>(fd_entity_word(fd, i, 15)) - kHeaderBytes;
  // Checks only that the data starts inside the heap; the heap readers check the extent of each
  // value themselves.
  if (data < 0 || data >= static_cast<long long>(fd.heap.size())) {
    log_line("\nError. Data of Parametric Entity %d for MIPTR %d lies outside the heap.\n", id, n);
    return -1;
  }
  if (type_out) *type_out = type;
  if (entity) {
    entity->type = type;
    // Borrowed from the current part's data, so the entity must not be used after that data is
    // gone.
    entity->file = &fd;
    entity->data = data;
  }
  if (table_index) *table_index = i;
  return 0;
}
