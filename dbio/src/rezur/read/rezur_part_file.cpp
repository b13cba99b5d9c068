/*
 * Opens REZUR part files and reads entity records out of them, down to decoded sub-record data.
 * open_rezur_part checks the header and notes where each segment lies; set_current_rezur_part then
 * makes the part the one that later calls work on. From there control runs from an index entry to
 * open_entity_record, to rd_find_record_4x, to a block read and to the decoders. The current part,
 * rezur_cursor and one raw buffer are shared by all readers, so only one record is open at a time
 * and a new read overwrites the raw data of the last.
 */
#include "dbio/src/rezur/read/rezur_part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dbio/src/rezur/dex/dex_file.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

// Position in the open record. State 1 means a record is open, state 2 that a sub-record in it is
// current as well; the block reads need state 2.
rezur_record_cursor rezur_cursor;
// 1 for 4-byte reals, 2 for 8-byte reals. It is set both by opening a part and by making one
// current, so it follows whichever came last.
int rezur_precision = 1;
double rezur_unit_real = 0.0;

namespace {

// Not owned: the caller keeps the part, and free_rezur_part clears this pointer when the current
// part goes.
rezur_part* g_current = nullptr;

constexpr int kStaticBufferBytes = 2048;
// One record buffer, grown on demand so that a sub-record is never cut by it.
std::vector<unsigned char> g_raw(kStaticBufferBytes);

// Most words one read takes when it continues in the current sub-record instead of finding a new
// one.
constexpr int kMaxBlockWords = 32000;

// Realm 4 has its index in segment 4 and its data in segment 5; any other realm uses segments 1
// and 2. These three helpers must agree, or index entries would point into the wrong data.
int realm_index_segment(const rezur_part* p) { return p->active_realm == 4 ? 4 : 1; }
int realm_data_segment(const rezur_part* p) { return p->active_realm == 4 ? 5 : 2; }
int realm_entry_count(const rezur_part* p) { return p->active_realm == 4 ? p->n4 : p->n1; }

// All or nothing: short reads are continued, and reaching the end of the file early gives -1.
// pread takes the offset itself, so the descriptor's file position plays no part.
int read_at(const rezur_part* p, long long offset, long long count, unsigned char* buffer) {
  if (!p || p->fd < 0 || offset < 0 || count < 0) return -1;
  long long done = 0;
  while (done < count) {
    ssize_t n = pread(p->fd, buffer + done, static_cast<size_t>(count - done),
                      static_cast<off_t>(offset + done));
    if (n <= 0) return -1;
    done += n;
  }
  return 0;
}

// Words of the active data segment that lie inside the file.
long long data_words_in_file(const rezur_part* p) {
  // A word is 2 bytes. The limit is the end of the file, not the segment length given in the
  // directory.
  long long off = p->seg_offset[realm_data_segment(p)];
  return off < p->file_bytes ? (p->file_bytes - off) / 2 : 0;
}

// Frees the part, so a caller must return at once and not touch it again; the fixed -1 lets it do
// both in one statement.
int format_error(rezur_part* part) {
  close(part->fd);
  part->fd = -1;
  free_rezur_part(&part);
  screen_message("  Error in format of REZUR part\n");
  progress_error("  Error in format of REZUR part\n");
  return -1;
}

// Segment 17 and the `_fd` beside `_pd`. -1 only when the open must fail.
int load_dex_data(rezur_part* part, const std::string& pd_path, long long offset, int words) {
  std::string fd_path = pd_path;
  // Swaps the last letter but one, so "x/_pd" becomes "x/_fd".
  if (fd_path.size() >= 2) fd_path[fd_path.size() - 2] = 'f';
  struct stat st;
  // Without the `_fd` file the open still succeeds, but segment 17 is not loaded either.
  if (stat(fd_path.c_str(), &st) != 0) {
    progress_warn("Warning - rezur5 _fd file processing requested but no _fd file available\n");
    progress_warn("File %s not found\n", fd_path.c_str());
    run_status.read_warning = 1;
    return 0;
  }
  std::string text;
  fd_file* fd = load_fd_file(&text, fd_path.c_str());
  if (!fd) return -1;
  auto dex = std::make_shared<dex_data>();
  dex->fd = std::move(*fd);
  delete fd;
  std::FILE* stream = std::fopen(pd_path.c_str(), "rb");
  if (!stream || offset < 0 || offset > part->file_bytes || std::fseek(stream, offset, SEEK_SET) != 0) {
    if (stream) std::fclose(stream);
    screen_message("Error , DEX file invalid\n");
    return -1;
  }
  // n1 is one more than the entries in the index, hence the - 1. A null section is accepted and
  // leaves has_section unset here.
  dex_section* section = load_dex_section(stream, &words, part->n1 - 1);
  std::fclose(stream);
  if (section) {
    dex->section = std::move(*section);
    dex->has_section = 1;
    delete section;
  }
  part->dex = std::move(dex);
  return 0;
}

// The sign matters beyond this list: open_rezur_part takes a negative revision as double
// precision, and -32768 also selects the older header layout.
bool accepted_revision(int rev) {
  static const int kRevisions[] = {16900, 16899, 16898, 16897, 16896, -1, -2, -32768};
  return std::find(std::begin(kRevisions), std::end(kRevisions), rev) != std::end(kRevisions);
}

// Reads the whole data of the current sub-record (find 0: from its read position, at most
// 32000 words) into the record buffer, growing it as needed. Returns the words read.
int read_raw(int find, int type, int* words) {
  // The word count comes back in *words, and the return value is 0 or -1. After a find 1 read has
  // taken the whole sub-record, a find 0 read has nothing left and gives -1.
  int found = 0, len = 0, status = 0;
  int start = 0;
  long long need = 0;
  if (find == 1) {
    // Type -1 only rewinds the search and reports success without a current sub-record, so it is
    // refused before the call.
    if (type == -1 || rd_find_record_4x(type, &found, &len, &status) != 0) return -1;
    start = 1;
    need = len;
  } else {
    if (rezur_cursor.state != 2) return -1;
    need = std::min<long long>(rezur_cursor.data_end - rezur_cursor.read_pos, kMaxBlockWords);
  }
  if (need <= 0) return -1;
  // Sized before the read, because read_rezur_file_block is given no buffer size. The buffer never
  // shrinks here.
  if (static_cast<long long>(g_raw.size()) < need * 2) g_raw.resize(static_cast<size_t>(need * 2));
  int count = 0;
  if (read_rezur_file_block(start, static_cast<int>(need), g_raw.data(), &count, &status) != 0 ||
      count <= 0)
    return -1;
  *words = count;
  return 0;
}

// Falls back to the global precision when no part is current.
int part_precision() { return g_current ? g_current->precision : rezur_precision; }

// Decodes `n` reals from byte `from` of the record buffer (which holds `words` words).
int decode_reals(int words, int from, int n, std::vector<double>& out) {
  const int size = 4 * part_precision();  // bytes per real
  // Compared in bytes, 2 per word, and in 64 bits so that a large n cannot wrap. On failure out is
  // left alone.
  if (n < 0 || from + static_cast<long long>(n) * size > 2LL * words) return -1;
  out.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out[i] = decode_rezur_real(g_raw.data() + from + i * size, part_precision());
  return 0;
}

struct fixed_count {
  int type;
  int count;
};
// Sub-record type and the number of reals it must hold. No type stands in both tables, so
// rezur_fixed_subrecord_count can search one after the other.
constexpr fixed_count kFixedReals[] = {{1184, 1}, {1472, 9}, {1504, 2}, {2400, 1}, {2432, 2}, {2528, 2},
                                       {2560, 1}, {3616, 2}, {4320, 4}, {5344, 3}, {5408, 6}, {5600, 1}};
constexpr fixed_count kFixedWords[] = {{1344, 8}, {1664, 2}, {2368, 4}, {2496, 1}, {2784, 10},
                                       {2816, 14}, {4416, 1}, {4640, 1}, {4672, 1}, {4704, 2}};

// 0 means the type is not in the table, so a row must not have the count 0.
template <size_t N>
int table_count(const fixed_count (&table)[N], int type) {
  for (const fixed_count& f : table)
    if (f.type == type) return f.count;
  return 0;
}

}  // namespace

// ---- parts ---------------------------------------------------------------------------

rezur_part* create_rezur_part(int kind, const char* path) {
  if (kind != 3 && kind != 4 && kind != 16) return nullptr;
  rezur_part* part = new rezur_part;
  part->kind = kind;
  part->path = path ? path : "";
  return part;
}

int rezur_part_valid(const rezur_part* part) {
  return part && (part->kind == 3 || part->kind == 4 || part->kind == 16) ? 1 : 0;
}

int free_rezur_part(rezur_part** part) {
  if (!part || !rezur_part_valid(*part)) return -1;
  // Done before the delete, so that neither g_current nor an open record refers to a part that is
  // gone.
  if (g_current == *part) set_current_rezur_part(nullptr);
  delete *part;
  *part = nullptr;
  return 0;
}

// The tolerance is relative. A unit real of 2.54 stored in single precision gives a factor of
// about 25.3999996, which is within 0.0000254 of 25.4 and snaps to it. Double precision factors
// pass unchanged.
double snap_rezur_unit_factor(double factor, int precision) {
  if (precision != 1) return factor;
  // A single real is stored x 4 in 24 bits, so the usual units never come back exact.
  static const double kUnits[] = {1.0, 10.0, 25.4, 304.8, 1000.0};
  for (double u : kUnits)
    if (std::fabs(factor - u) <= 1e-6 * u) return u;
  return factor;
}

int open_rezur_part(const char* path, rezur_part** out) {
  if (!path || !out || !*path) return -1;
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  std::string file = path;
  // A folder stands for the `_pd` file in it; any other path is opened as it is.
  if (S_ISDIR(st.st_mode)) {
    if (std::strlen(path) >= 509) return -1;
    if (file.back() != '/') file += '/';
    file += "_pd";
    if (stat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  }
  int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  // Parts opened here have kind 4, the kind for which select_drawing_realm works.
  rezur_part* part = create_rezur_part(4, path);
  part->fd = fd;
  part->access_mode = 'r';
  struct stat fst;
  part->file_bytes = fstat(fd, &fst) == 0 ? fst.st_size : 0;

  unsigned char head[64];
  // Only the first word is read at this point, since its sign decides whether the header has 32 or
  // 64 bytes.
  if (read_at(part, 0, 2, head) != 0) return format_error(part);
  const int first = rezur_be16(head);
  const int prec = first < 0 ? 2 : 1;
  part->precision = prec;
  const int header_bytes = 32 * prec;
  if (read_at(part, 0, header_bytes, head) != 0) return format_error(part);
  // Of the accepted revisions only -32768 falls below this bound. Its header has the directory
  // count at byte 46, and the layout word is not looked at.
  const bool older = first < -32700;
  if (!accepted_revision(first)) {
    screen_message("  Unsupported software rev \n");
    progress_error("  Unsupported software rev \n");
    return format_error(part);
  }
  const int layout = older ? 256 : rezur_be16(head + (prec == 1 ? 2 : 6));
  const int dir_count = rezur_be16(head + (older ? 46 : prec == 1 ? 30 : 62));
  if (layout != 256 || dir_count <= 0) return format_error(part);

  const int entry_bytes = 16 * prec;
  long long dex_offset = -1;
  int dex_words = 0;
  for (int i = 0; i < dir_count; ++i) {
    unsigned char d[32];
    if (read_at(part, header_bytes + static_cast<long long>(i) * entry_bytes, entry_bytes, d) != 0)
      return format_error(part);
    // Double precision entries are 32 bytes instead of 16 and keep the same fields at other
    // offsets.
    const int type = rezur_be16(d + (prec == 1 ? 0 : 2));
    const int32_t block = rezur_be32(d + (prec == 1 ? 2 : 4));
    const int32_t length = rezur_be32(d + (prec == 1 ? 6 : 12));
    const int block_address = rezur_be16u(d + (prec == 1 ? 10 : 22));
    // Bit 22 and above would make the byte offset negative in the file's own arithmetic.
    if (block < 0 || block >= 0x400000) return format_error(part);
    // Block numbers count units of 512 bytes, so block 3 starts at byte 1536.
    const long long offset = static_cast<long long>(block) * 512;
    if (type >= 1 && type <= 5 && length < 0) return format_error(part);
    const long long in_file = std::max(0LL, part->file_bytes - offset);
    // The length is in words. It is cut to what the file holds, so the entry counts derived from
    // it below never reach past the end of the file.
    const long long bytes = std::min(2LL * std::max(0, length), in_file);
    if (type >= 1 && type <= 5) {
      part->seg_offset[type] = offset;
      part->seg_bytes[type] = bytes;
    }
    switch (type) {
      case 1: {
        // The address counts from 1 in units of 2 * prec bytes, so 0 would give an offset before
        // the file.
        if (block_address < 1) return format_error(part);
        unsigned char unit[88];
        if (read_at(part, static_cast<long long>(block_address - 1) * prec * 2, 44 * prec, unit) != 0)
          return format_error(part);
        const double real = decode_rezur_real(unit + (prec == 1 ? 8 : 16), prec);
        if (!std::isfinite(real) || real <= 0.0) {
          screen_message("  Error in REZUR part - unit length %g not usable\n", real);
          progress_error("  Error in REZUR part - unit length %g not usable\n", real);
          return format_error(part);
        }
        part->unit_factor = snap_rezur_unit_factor(10.0 * real, prec);
        // A snapped factor carries its unit real with it, so the two never disagree.
        part->unit_real = part->unit_factor != 10.0 * real ? part->unit_factor / 10.0 : real;
        // One more than the whole 16-byte entries: 160 bytes hold 10 entries and give n1 = 11. n3
        // and n4 below are counted the same way, and the number ranges rely on it.
        part->n1 = static_cast<int>(bytes / 16 + 1);
        break;
      }
      case 3:
        part->n3 = static_cast<int>(bytes / (prec * 56) + 1);
        break;
      case 4:
        part->n4 = static_cast<int>(bytes / 16 + 1);
        break;
      case 5: {
        // Reading one byte shows that the segment starts inside the file; its records are checked
        // when they are opened.
        unsigned char one;
        if (read_at(part, offset, 1, &one) != 0) {
          screen_message("  Error in REZUR part - part truncated\n");
          progress_error("  Error in REZUR part - part truncated\n");
          return format_error(part);
        }
        break;
      }
      case 16: {
        unsigned char blk[156];
        if (read_at(part, offset, 156, blk) != 0) return format_error(part);
        const int32_t lo = rezur_be32(blk + 16), hi = rezur_be32(blk + 20);
        // Both bounds are included, so 5 to 7 gives 3 values, and a last number one below the
        // first gives an empty table. The subtraction is done in 64 bits because the bounds may
        // lie far apart.
        const long long n = static_cast<long long>(hi) - lo + 1;
        // Checked before the table is allocated, so bad bounds cannot ask for more memory than the
        // file could fill.
        if (n < 0 || offset + 156 + n * 8 > part->file_bytes) return format_error(part);
        std::vector<unsigned char> table(static_cast<size_t>(n * 8));
        if (n > 0 && read_at(part, offset + 156, n * 8, table.data()) != 0) return format_error(part);
        part->uid_first = lo;
        part->uid_last = hi;
        part->uid_values.resize(static_cast<size_t>(n));
        // Each table entry is 8 bytes, of which the first 4 are kept.
        for (long long k = 0; k < n; ++k) part->uid_values[k] = rezur_be32(table.data() + k * 8);
        break;
      }
      case 17:
        // Only the first entry of type 17 gives the offset and length; further ones are ignored.
        if (!part->has_dex_section) {
          dex_offset = offset;
          dex_words = std::max(0, length);
        }
        part->has_dex_section = 1;
        break;
      default:
        break;
    }
  }
  // Loaded after the whole directory, so the model entry count is known in any order.
  if (part->has_dex_section && rezur5_fd_setting && load_dex_data(part, file, dex_offset, dex_words) != 0) {
    close(part->fd);
    part->fd = -1;
    free_rezur_part(&part);
    return -1;
  }
  // The globals take the new part's values although the part is not current yet. Call
  // set_current_rezur_part before reading from it.
  rezur_precision = prec;
  rezur_unit_real = part->unit_real;
  *out = part;
  return 0;
}

void set_current_rezur_part(rezur_part* part) {
  g_current = part;
  // The cursor holds word addresses of the old part, so the open record has to go with it. With a
  // null part the precision and unit real keep their last values.
  close_entity_record();
  if (part) {
    rezur_precision = part->precision;
    rezur_unit_real = part->unit_real;
  }
}

rezur_part* current_rezur_part() { return g_current; }

// Takes a byte offset from the start of the file, independent of the active realm.
int read_rezur_bytes(long long offset, int count, unsigned char* buffer) {
  if (!g_current || count < 0 || !buffer) return -1;
  return read_at(g_current, offset, count, buffer);
}

// ---- realms and numbers -----------------------------------------------------------------

int select_model_realm() {
  if (!g_current) return -1;
  // An open record is not closed, and its addresses would then be taken in the newly selected data
  // segment. Choose the realm before opening a record.
  g_current->active_realm = 1;
  return 0;
}

int select_drawing_realm() {
  if (!g_current || g_current->kind != 4) return -1;
  g_current->active_realm = 4;
  return 0;
}

namespace {
// At least 2, so the ranges above it keep their order even when the model index is empty.
int model_top(const rezur_part* p) { return std::max(p->n1 - 1, 2); }
// c and d bound the drawing numbers and e is the first frame number. With n1 = 11 and n4 = 4, the
// top is 10, c = 12, d = 15 and e = 16. When n4 is 0 or 1 the drawing range is empty and all three
// are 12.
void number_ranges(const rezur_part* p, int* c, int* d, int* e) {
  *c = model_top(p) + 2;
  *d = std::max(*c + p->n4 - 1, *c);
  *e = *d == *c ? *c : *d + 1;
}
}  // namespace

int first_drawing_number() {
  if (!g_current) return -1;
  return g_current->n4 == 0 ? 2 : model_top(g_current) + 2;
}

int frame_base_number() {
  if (!g_current) return -1;
  int c, d, e;
  number_ranges(g_current, &c, &d, &e);
  return e;
}

int last_entity_number() {
  if (!g_current) return -1;
  // n3 is one more than the frame records, so with a base of 16 and n3 = 3 the last number is 17.
  return frame_base_number() + g_current->n3 - 2;
}

// Numbers 0 and 1 are answered without a part. The result 2 stands for model entries, 5 for
// drawing entries and 3 for frames.
int classify_entity_number(int n) {
  if (n == 0) return 0;
  if (n == 1) return 13;
  if (!g_current) return -1;
  const int m = model_top(g_current);
  int c, d, e;
  number_ranges(g_current, &c, &d, &e);
  const int last = e + g_current->n3 - 2;
  // The number right after the model range is a gap that belongs to no range.
  if (n < 0 || n == m + 1) return -1;
  if (n >= 2 && n <= m) return 2;
  // Numbers past the last frame also count as model numbers. This test has to come before the
  // range tests below.
  if (n > last) return 2;
  // d equal to c marks an empty drawing range, and c is then the first frame number.
  if (n >= c && n <= d) return d != c ? 5 : 3;
  if (n >= e && n <= last) return 3;
  return -1;
}

// Returns 1 for a drawing entry and 0 otherwise. Drawing numbers are rebased: with 12 as the first
// one, 14 becomes entry 2. Whether the entry exists is left to the index read. keep_active matters
// only for numbers outside the drawing range.
int select_entity_realm(int n, bool keep_active, int* entry) {
  if (classify_entity_number(n) == 5) {
    if (select_drawing_realm() != 0) return -1;
    *entry = n - first_drawing_number();
    return 1;
  }
  if (!keep_active && select_model_realm() != 0) return -1;
  *entry = n;
  return 0;
}

// ---- index entries -------------------------------------------------------------------------

void decode_index_entry(const unsigned char b[16], int number, rezur_index_entry* e) {
  // Bits count from 0 at the low end and `end` is the highest bit taken: bits(f, 4, 2) takes bits
  // 4 and 3, so 0x18 gives 3.
  auto bits = [](int word, int end, int width) { return (word >> (end - width + 1)) & ((1 << width) - 1); };
  e->number = number;
  e->layer = b[0];
  e->type = b[1];
  // Types 9 and 20 are folded into 8 and 19 here, while type keeps the stored value.
  e->type_copy = e->type == 9 ? 8 : e->type == 20 ? 19 : e->type;
  e->flag_word = rezur_be16u(b + 2);
  const int f = e->flag_word;
  e->flag_bit0 = bits(f, 0, 1);
  e->blanked = bits(f, 2, 1);
  e->flag_bit3 = bits(f, 3, 1);
  e->flag_bits4_3 = bits(f, 4, 2);
  e->flag_bit6 = bits(f, 6, 1);
  e->flag_bits7_6 = bits(f, 7, 2);
  e->flag_bits9_7 = bits(f, 9, 3);
  e->parametric = bits(f, 12, 1);
  e->flag_bits13_11 = bits(f, 13, 3);
  e->record_address = static_cast<uint32_t>(rezur_be32(b + 4));
  e->frame_number = rezur_be16u(b + 8);
  e->detail_word = rezur_be16u(b + 10);
  // Bit 9 decides how the word is read: 0x0205 is view dependent with detail_id 0, while 0x0005 is
  // not and has detail_id 5.
  e->view_dependent = (e->detail_word >> 9) & 1;
  e->detail_id = e->view_dependent ? 0 : e->detail_word & 0xFF;
  e->name_words[0] = rezur_be16u(b + 12);
  e->name_words[1] = rezur_be16u(b + 14);
}

namespace {
// Entry n of the active realm when its 16 bytes lie inside the segment: 1 read, 0 outside,
// -1 read error.
int fetch_entry(int n, unsigned char bytes[16]) {
  const int seg = realm_index_segment(g_current);
  if (n < 1 || n > realm_entry_count(g_current)) return 0;
  // The entry count is one too high by design, so this test rejects the number after the last
  // entry: entry 11 would need 176 bytes of a 160-byte segment.
  if (static_cast<long long>(n) * 16 > g_current->seg_bytes[seg]) return 0;
  return read_at(g_current, g_current->seg_offset[seg] + (static_cast<long long>(n) - 1) * 16, 16, bytes) == 0
             ? 1
             : -1;
}
}  // namespace

int read_index_entry(int n, rezur_index_entry* entry) {
  if (!g_current || !entry) return -1;
  unsigned char b[16];
  // An entry whose layer and type are both 0 is unused and is reported like one outside the index.
  if (fetch_entry(n, b) != 1 || (b[0] == 0 && b[1] == 0)) return -1;
  decode_index_entry(b, n, entry);
  return n;
}

int next_index_entry(int n, rezur_index_entry* entry) {
  if (!g_current || !entry) return -1;
  unsigned char b[16];
  // Starts after n, so 0 or a negative n begins at entry 1. Unused entries are skipped; the walk
  // ends at the first number outside the index or at a failed read.
  for (int k = std::max(n, 0) + 1;; ++k) {
    if (fetch_entry(k, b) != 1) return -1;
    if (b[0] != 0 || b[1] != 0) {
      decode_index_entry(b, k, entry);
      return k;
    }
  }
}

int next_entity_number(int n) {
  rezur_index_entry e;
  int k = next_index_entry(n, &e);
  // Holds -1 too once the walk is over. close_entity_record keeps this field, so records can be
  // opened and closed between steps.
  rezur_cursor.last_entity = k;
  return k;
}

// ---- records ---------------------------------------------------------------------------------

void close_entity_record() {
  int last = rezur_cursor.last_entity;
  rezur_cursor = rezur_record_cursor{};
  rezur_cursor.last_entity = last;
}

int open_entity_record(int n, int* length, int* status) {
  // Set first, so that every early return below reports 1. The previous record is closed even when
  // the new one cannot be opened.
  if (status) *status = 1;
  close_entity_record();
  if (!g_current || !length || !status) return -1;
  rezur_index_entry e;
  if (read_index_entry(n, &e) != n) return -1;
  const int prec = g_current->precision;
  const long long avail = data_words_in_file(g_current);
  // Addresses count words from the start of the data segment of the active realm.
  const long long addr = e.record_address;
  if (addr + 2 * prec > avail) return -1;
  unsigned char h[8];
  // The header is the length and the entity number, one word each in single precision and two each
  // in double.
  if (read_at(g_current, g_current->seg_offset[realm_data_segment(g_current)] + 2 * addr, 4 * prec, h) != 0)
    return -1;
  long long len = prec == 1 ? rezur_be16(h) : rezur_be32(h);
  const long long number = prec == 1 ? rezur_be16(h + 2) : rezur_be32(h + 4);
  // The record must carry the number it was looked up by; a wrong address in the index is caught
  // here.
  if (number != n) return -1;
  // Parts of kind 3 may store the length negated. In other kinds a negative length is passed on as
  // it is and the record opens with no sub-records to find.
  if (len < 0 && g_current->kind == 3) len = -len;
  int clipped = 0;
  // The length counts from the record's first word, header included. A record running past the
  // file is shortened and marked malformed, and still opens.
  if (len >= 0 && addr + len > avail) {
    len = avail - addr;
    clipped = 1;
  }
  len = std::min<long long>(len, INT_MAX / 2);
  rezur_cursor.entry = e;
  rezur_cursor.entity_type = e.type;
  rezur_cursor.record_start = addr;
  rezur_cursor.record_end = len >= 0 ? addr + len : addr;
  rezur_cursor.read_pos = 0;
  rezur_cursor.block_start = 0;
  rezur_cursor.next_pos = addr + 2 * prec;
  rezur_cursor.malformed = clipped;
  rezur_cursor.state = 1;
  *length = static_cast<int>(len);
  *status = 0;
  return 0;
}

// The type selects the search: 0 takes the next sub-record, a positive type searches forward, -1
// only rewinds, and another negative type rewinds and then searches for its absolute value. Status
// 4 means no open record, 3 nothing found.
int rd_find_record_4x(int type, int* found_type, int* data_length, int* status) {
  int st_dummy;
  int* st = status ? status : &st_dummy;
  rezur_record_cursor& c = rezur_cursor;
  if (c.state < 1 || !g_current) {
    *st = 4;
    return -1;
  }
  if (type < 0) {
    c.next_pos = c.record_start + 2 * g_current->precision;
    if (type == -1) {
      *st = 0;
      return 0;
    }
    type = -type;
  }
  const long long data_off = g_current->seg_offset[realm_data_segment(g_current)];
  // The search goes on behind the last sub-record examined. Those passed over are not seen again
  // without a rewind, so fields must be asked for in record order or with a negative type.
  long long pos = c.next_pos;
  while (pos < c.record_end) {
    unsigned char w[4];
    if (read_at(g_current, data_off + 2 * pos, 2, w) != 0) break;
    const int word = rezur_be16u(w);
    int header_words = 1;
    long long len = word & 0x1F;
    // The low 5 bits hold a short length and the top bit announces a second word with a long one.
    // 0x0043 is type 64 with 3 data words; 0x8040 followed by 300 is type 64 with 300.
    if (word & 0x8000) {
      if (pos + 2 > c.record_end || read_at(g_current, data_off + 2 * pos + 2, 2, w + 2) != 0) break;
      len = rezur_be16u(w + 2);
      header_words = 2;
    }
    const long long data_start = pos + header_words;
    const long long declared_end = data_start + len;
    c.sub_start = pos;
    c.sub_header_words = header_words;
    c.sub_type = word & 0x7FE0;
    c.data_start = data_start;
    // Data are cut at the end of the record, while next_pos keeps the declared end. The loop then
    // stops, and since a header is at least one word it always moves forward.
    c.data_end = std::min(declared_end, c.record_end);
    if (c.data_end < declared_end) c.malformed = 1;
    c.sub_length = static_cast<int>(std::max(0LL, c.data_end - data_start));
    c.read_pos = data_start;
    c.next_pos = declared_end;
    if (type == 0 || c.sub_type == type) {
      c.state = 2;
      if (found_type) *found_type = c.sub_type;
      if (data_length) *data_length = c.sub_length;
      *st = 0;
      return 0;
    }
    pos = declared_end;
  }
  *st = 3;
  return -1;
}

// start counts data words from 1, and 0 continues at the read position. Status 6 means no current
// sub-record, 5 a null buffer or a failed read. Nothing left to read is a success with *count 0.
int read_rezur_file_block(int start, int max_words, unsigned char* buffer, int* count, int* status) {
  rezur_record_cursor& c = rezur_cursor;
  if (count) *count = 0;
  if (!count || !status) return -1;
  if (c.state != 2 || !g_current) {
    *status = 6;
    return -1;
  }
  if (start > 0) c.read_pos = std::min(c.data_start + start - 1, c.data_end);
  c.block_start = c.read_pos;
  const long long n = std::min<long long>(c.data_end - c.read_pos, max_words);
  *status = 0;
  if (n <= 0) return 0;
  if (!buffer ||
      read_at(g_current, g_current->seg_offset[realm_data_segment(g_current)] + 2 * c.read_pos, 2 * n, buffer) != 0) {
    *status = 5;
    return -1;
  }
  // Moving on by what was read lets a caller fetch a long sub-record in pieces with start 0.
  c.read_pos += n;
  *count = static_cast<int>(n);
  return 0;
}

// Reads into the caller's buffer, at most capacity_words at a time. A 300-word sub-record with
// room for 128 gives 128 words with find 1, then 128 and 44 with find 0, then -1.
int read_subrecord(int find, int type, int* count, unsigned char* buffer, int capacity_words) {
  if (!count || !buffer || capacity_words <= 0) return -1;
  int found = 0, len = 0, status = 0, start = 0, max = 0;
  if (find == 1) {
    if (type == -1 || rd_find_record_4x(type, &found, &len, &status) != 0 || len == 0) return -1;
    start = 1;
    max = std::min(len, capacity_words);
  } else {
    if (rezur_cursor.state != 2) return -1;
    max = std::min(kMaxBlockWords, capacity_words);
  }
  int n = 0;
  if (read_rezur_file_block(start, max, buffer, &n, &status) != 0 || n <= 0) return -1;
  *count = n;
  return 0;
}

int read_subrecord_reals(int find, int type, int* count, std::vector<double>& reals) {
  int words = 0;
  if (!count || read_raw(find, type, &words) != 0) return -1;
  // Words that do not fill a real are dropped: 7 words give 3 single reals or 1 double. One word
  // alone gives a count of 0 with return 0, so callers check the count.
  const int n = words / (2 * part_precision());
  decode_reals(words, 0, n, reals);
  *count = n;
  return 0;
}

// ---- decoding ---------------------------------------------------------------------------------

int rezur_be16(const unsigned char* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
// For flag words, lengths and headers, where the top bit is data and not a sign.
int rezur_be16u(const unsigned char* p) { return (p[0] << 8) | p[1]; }
int32_t rezur_be32(const unsigned char* p) {
  // The bytes are widened to unsigned before shifting, as a signed shift of a byte of 0x80 or more
  // into the top bits could overflow.
  return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | p[3]);
}

double decode_rezur_real(const unsigned char* p, int precision) {
  if (precision == 2) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | p[i];
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  uint32_t bits = static_cast<uint32_t>(rezur_be32(p));
  float f;
  std::memcpy(&f, &bits, 4);
  // Single reals are stored at four times their value: the bytes 41 20 00 00 are 10.0 as a float
  // and decode to 2.5.
  return static_cast<double>(f) * 0.25;
}

int read_rezur_real(const unsigned char* buffer, int bytes, int* pos, double* value) {
  // Goes by the global precision and not by the current part. *pos moves only when a real was
  // read.
  const int size = rezur_precision == 2 ? 8 : 4;
  if (!buffer || !pos || !value || *pos < 0 || *pos > bytes - size) return -1;
  *value = decode_rezur_real(buffer + *pos, rezur_precision == 2 ? 2 : 1);
  *pos += size;
  return 0;
}

void decode_rezur_text(const unsigned char* data, int words, int precision, std::string& text) {
  text.clear();
  if (!data || words < 1) return;
  // The first word is the character count. Single precision packs two characters into a word,
  // double precision puts one in the low byte of each.
  const int avail = precision == 2 ? words - 1 : 2 * (words - 1);
  // The declared count is held to the characters present and to 255: a count of 5 in a 3-word
  // single precision text gives 4 characters. A negative count gives an empty text.
  const int n = std::min({std::max(rezur_be16(data), 0), avail, 255});
  text.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    text += static_cast<char>(precision == 2 ? data[2 + 2 * i + 1] : data[2 + i] & 0x7F);
}

// ---- buffers ----------------------------------------------------------------------------------

int alloc_record_buffers(long long bytes) {
  if (bytes > INT_MAX / 2) return -1;
  if (bytes > static_cast<long long>(g_raw.size())) g_raw.resize(static_cast<size_t>(bytes));
  return 0;
}

void free_record_buffers() {
  // Swapped with a fresh vector because resizing down would keep the memory.
  if (g_raw.size() > static_cast<size_t>(kStaticBufferBytes)) std::vector<unsigned char>(kStaticBufferBytes).swap(g_raw);
}

int record_buffer_bytes() { return static_cast<int>(g_raw.size()); }

// ---- the sub-record reader family ------------------------------------------------------------

int read_text_subrecord(int find, std::string& text) {
  int words = 0;
  text.clear();
  if (read_raw(find, 32, &words) != 0) return -1;
  decode_rezur_text(g_raw.data(), words, part_precision(), text);
  return 0;
}

// Missing factors take the first one: a single 2 gives 2, 2, 2, and 2 with 3 gives 2, 3, 2. On
// failure all three are 1.0.
int read_scale_subrecord(int find, double f[3]) {
  f[0] = f[1] = f[2] = 1.0;
  std::vector<double> r;
  int n = 0;
  if (read_subrecord_reals(find, 64, &n, r) != 0 || n < 1) return -1;
  f[0] = r[0];
  f[1] = n > 1 ? r[1] : r[0];
  f[2] = n > 2 ? r[2] : r[0];
  return 0;
}

int read_line_width_subrecord(int find, double* width, char* side) {
  *width = 0.0;
  *side = 'c';
  int words = 0;
  if (read_raw(find, 96, &words) != 0) return -1;
  const unsigned char* d = g_raw.data();
  int first = 0;
  // Two layouts are known: a first word of 16387 puts the width in word 2, and a first word of 1
  // followed by a word with the 0x4003 bits set puts it in word 3. Anything else fails with width
  // 0 and side 'c'.
  if (rezur_be16(d) == 16387)
    first = 2;
  else if (rezur_be16(d) == 1 && words >= 2 && (rezur_be16u(d + 2) & 0x4003) == 0x4003)
    first = 3;
  if (first == 0 || words <= first) return -1;
  *width = rezur_be16(d + 2 * first) * 0.001;
  // The side code is the high byte of the word just before the width.
  const int code = d[2 * (first - 1)];
  char s = code == 0 ? 'l' : code == 2 ? 'r' : 'c';
  // For parts of kind 4 'l' and 'r' change places; 'c' stays.
  if (g_current && g_current->kind == 4 && s != 'c') s = s == 'l' ? 'r' : 'l';
  *side = s;
  return 0;
}

int read_points_subrecord(int find, int type, int max_points, int* count, std::vector<double>& reals) {
  const int dim = type == 1024 ? 2 : type == 1056 ? 3 : type == 1120 ? 4 : 0;
  if (dim == 0 || !count) return -1;
  int n = 0;
  std::vector<double> r;
  if (read_subrecord_reals(find, type, &n, r) != 0) return -1;
  int points = n / dim;
  int copied = points;
  if (type != 1024 && max_points > 0) copied = std::min(points, max_points);
  // For type 1056 *count is what was copied, for 1120 what the record holds: 40 reals with
  // max_points 4 give a count of 10 but only 16 reals. Type 1024 ignores the limit.
  if (type == 1056) points = copied;
  r.resize(static_cast<size_t>(copied) * dim);
  reals.swap(r);
  *count = points;
  return 0;
}

int rezur_fixed_subrecord_count(int type) {
  int n = table_count(kFixedReals, type);
  return n ? n : table_count(kFixedWords, type);
}

int read_fixed_reals_subrecord(int find, int type, double* values) {
  const int k = table_count(kFixedReals, type);
  if (k == 0 || !values) return -1;
  std::vector<double> r;
  int n = 0;
  // A record with too few reals fails and leaves values untouched; surplus reals are ignored.
  if (read_subrecord_reals(find, type, &n, r) != 0 || n < k) return -1;
  std::copy(r.begin(), r.begin() + k, values);
  return 0;
}

int read_fixed_words_subrecord(int find, int type, int* values) {
  const int k = table_count(kFixedWords, type);
  if (k == 0 || !values) return -1;
  int words = 0;
  if (read_raw(find, type, &words) != 0 || words < k) {
    // Defaults for an absent or short sub-record. Only 4672 then counts as read; 4416 and 4640 set
    // their default and still return -1.
    if (type == 4416 || type == 4672) values[0] = 1;
    if (type == 4640) values[0] = 0;
    return type == 4672 ? 0 : -1;
  }
  for (int i = 0; i < k; ++i) values[i] = rezur_be16(g_raw.data() + 2 * i);
  return 0;
}

int read_real_list_subrecord(int find, int type, int max_values, int* count, std::vector<double>& reals) {
  if ((type != 1408 && type != 3040 && type != 3104) || !count) return -1;
  std::vector<double> r;
  int n = 0;
  if (read_subrecord_reals(find, type, &n, r) != 0) return -1;
  // Only the list is cut for type 3104. *count keeps the number stored, so it can exceed the size
  // of reals.
  if (type == 3104 && max_values > 0 && n > max_values) r.resize(static_cast<size_t>(max_values));
  reals.swap(r);
  *count = n;
  return 0;
}

int read_polygon_subrecord(int find, int ints[2], int* count, std::vector<double>& reals) {
  int words = 0;
  if (!count || read_raw(find, 1216, &words) != 0 || words < 3) return -1;
  // Three words come before the points, of which the first two are returned and the third is
  // skipped. 27 words in single precision leave 24, or 4 points of 3 reals.
  const int points = (words - 3) / (6 * part_precision());
  std::vector<double> r;
  decode_reals(words, 6, 3 * points, r);
  ints[0] = rezur_be16(g_raw.data());
  ints[1] = rezur_be16(g_raw.data() + 2);
  reals.swap(r);
  *count = points;
  return 0;
}

int read_entity_list_subrecord(int find, int* code, int* second, std::vector<int>& list) {
  int words = 0;
  if (!code || !second || read_raw(find, 2304, &words) != 0 || words < 2) return -1;
  const unsigned char* d = g_raw.data();
  const bool dbl = part_precision() == 2;
  // Entity numbers take one word in single precision and two in double, so 10 words hold 8 or 4 of
  // them. The single form is read unsigned, which lets numbers pass 32767.
  const int n = dbl ? (words - 2) / 2 : words - 2;
  list.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) list[i] = dbl ? rezur_be32(d + 4 + 4 * i) : rezur_be16u(d + 4 + 2 * i);
  *code = rezur_be16(d);
  *second = rezur_be16(d + 2);
  return 0;
}

int read_word_list_subrecord(int find, int type, int* head, std::vector<int>& list) {
  if ((type != 2752 && type != 5088 && type != 5536) || !head) return -1;
  int words = 0;
  if (read_raw(find, type, &words) != 0) return -1;
  // Type 2752 has no head word, so its list starts at word 0 and *head is 0. A successful read_raw
  // gives at least one word, so the size below cannot be negative.
  const int from = type == 2752 ? 0 : 1;
  list.resize(static_cast<size_t>(words - from));
  for (int i = from; i < words; ++i) list[i - from] = rezur_be16(g_raw.data() + 2 * i);
  *head = from ? rezur_be16(g_raw.data()) : 0;
  return 0;
}

int read_word_reals_subrecord(int find, int type, int* word, std::vector<double>& reals) {
  if ((type != 5056 && type != 5216 && type != 5504) || !word) return -1;
  int words = 0;
  if (read_raw(find, type, &words) != 0) return -1;
  int n = (words - 1) / (2 * part_precision());
  if (type == 5504) {
    // Type 5504 needs four reals and takes no more than four, while the other two types take all
    // that fit.
    if (n < 4) return -1;
    n = 4;
  }
  std::vector<double> r;
  decode_reals(words, 2, n, r);
  *word = rezur_be16(g_raw.data());
  reals.swap(r);
  return 0;
}

// Forgets the current part without freeing it, so its owner must still do that. Unlike
// close_entity_record it also drops last_entity.
void reset_rezur_record_layer() {
  g_current = nullptr;
  rezur_cursor = rezur_record_cursor{};
  rezur_precision = 1;
  rezur_unit_real = 0.0;
  std::vector<unsigned char>(kStaticBufferBytes).swap(g_raw);
}
