#include "gco/file_decoding.h"

#include <bit>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/run_log.h"

namespace {

constexpr int kFileNameMax = 255;
constexpr int kBinary = 0;
constexpr int kText = 1;

bool is_text(const gco_file_reader* r) { return r->form == kText; }

long long stream_size(FILE* f) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f);
  if (std::fseek(f, here, SEEK_SET) != 0) return -1;
  return end;
}

// One report per failed value: what kind was being read and where.
int fail_ends(gco_file_reader* r, const char* kind, int rc) {
  std::string where = gco_read_where(r);
  if (rc == -2)
    progress_error("Error - read error in gco file %s inside %s of %s\n", r->path.c_str(),
                   kind, where.c_str());
  else
    progress_error("Error - gco file %s ends inside %s of %s\n", r->path.c_str(), kind,
                   where.c_str());
  return rc == -2 ? -2 : -1;
}

int fail_token(gco_file_reader* r, const char* kind, const char* token, int n) {
  std::string shown(token, (size_t)(n > 24 ? 24 : n));
  std::string where = gco_read_where(r);
  progress_error("Error - gco file %s holds \"%s\" where %s is expected in %s\n",
                 r->path.c_str(), shown.c_str(), kind, where.c_str());
  return -1;
}

// Reads records until one holds something (the writer never writes an empty line, but a
// hand-edited file may).
int next_filled_record(gco_file_reader* r) {
  do {
    int rc = read_gco_record(r);
    if (rc != 0) return rc;
  } while (r->length == 0);
  return 0;
}

// Text form, steps 1-5 of a value: the position on the first character of the value.
int text_value_start(gco_file_reader* r) {
  if (r->position >= r->length) {
    int rc = next_filled_record(r);
    if (rc != 0) return rc;
  }
  if (r->buffer[r->position] == ',') ++r->position;
  while (r->position < r->length && r->buffer[r->position] == ' ') ++r->position;
  if (r->position >= r->length) {
    int rc = next_filled_record(r);
    if (rc != 0) return rc;
    // A value that did not fit begins the next line; a line that was exactly full before
    // a value pushed its comma over to the next line as well.
    if (r->buffer[r->position] == ',') ++r->position;
    while (r->position < r->length && r->buffer[r->position] == ' ') ++r->position;
  }
  return r->position < r->length ? 0 : -1;
}

// Room for one text token: the longest any record holds. A token that a longer line holds
// across records is read whole up to this length.
constexpr int kTokenRoom = GCO_TEXT_RECORD + 1;

// The token at the position, up to the next ',' or blank or the end of the line, taken into
// out (kTokenRoom bytes, NUL-ended) and stepped over. A record that a longer line goes on
// from ends no token: the token goes on at the start of the next record. Returns the
// token's length, kTokenRoom when it is longer than out holds (no value of any kind is),
// -2 on a read error.
int text_token(gco_file_reader* r, char* out) {
  int n = 0;
  for (;;) {
    while (r->position < r->length && r->buffer[r->position] != ',' && r->buffer[r->position] != ' ') {
      if (n < kTokenRoom - 1) out[n] = (char)r->buffer[r->position];
      ++n;
      ++r->position;
      if (n >= kTokenRoom) break;
    }
    if (n >= kTokenRoom || r->position < r->length || !r->line_continued) break;
    const int rc = read_gco_record(r);
    if (rc == -2) return -2;
    if (rc != 0) break;  // the file ends with the line
  }
  if (n >= kTokenRoom) n = kTokenRoom;
  out[n < kTokenRoom ? n : kTokenRoom - 1] = '\0';
  return n;
}

// The plain decimal form the writer uses, read without the locale and errno of strtoll and
// strtod. True only when the whole token is one number in range; every other token (a
// sign '+', leading blanks, hexadecimal, overflow) is left to the C library, which gives
// the same value for the plain forms.
template <typename T>
bool whole_token_number(const char* token, int n, T* out) {
  if (n <= 0) return false;
  T v{};
  const std::from_chars_result got = std::from_chars(token, token + n, v);
  if (got.ec != std::errc() || got.ptr != token + n) return false;
  *out = v;
  return true;
}

int text_long(gco_file_reader* r, const char* kind, long long lo, long long hi, long long* out) {
  int rc = text_value_start(r);
  if (rc != 0) return fail_ends(r, kind, rc);
  char token[kTokenRoom];
  int n = text_token(r, token);
  if (n < 0) return fail_ends(r, kind, n);
  long long v = 0;
  if (n >= kTokenRoom) return fail_token(r, kind, token, n);
  if (!whole_token_number(token, n, &v)) {
    char* end = nullptr;
    errno = 0;
    v = std::strtoll(token, &end, 10);
    if (n == 0 || end != token + n || errno == ERANGE) return fail_token(r, kind, token, n);
  }
  if (v < lo || v > hi) return fail_token(r, kind, token, n);
  *out = v;
  return 0;
}

// Binary form: n bytes, most significant first, joined across blocks.
int binary_bytes(gco_file_reader* r, unsigned char* out, int n, const char* kind) {
  if (r->length - r->position >= n) {
    std::memcpy(out, r->buffer + r->position, (size_t)n);
    r->position += n;
    return 0;
  }
  for (int k = 0; k < n; ++k) {
    if (r->position >= r->length) {
      int rc = read_gco_record(r);
      if (rc != 0 || r->length == 0) return fail_ends(r, kind, rc != 0 ? rc : -1);
    }
    out[k] = r->buffer[r->position++];
  }
  return 0;
}

int binary_u32(gco_file_reader* r, uint32_t* out, const char* kind) {
  unsigned char b[4];
  int rc = binary_bytes(r, b, 4, kind);
  if (rc != 0) return rc;
  *out = ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
  return 0;
}

// The next block of a file into the reader's buffer. 0; -1 at the end (always for a memory
// image); -2 on a read error, which stays reported for every later call.
int refill_input(gco_file_reader* r) {
  if (r->input_error) return -2;
  if (!r->file) return -1;
  r->input_offset += (long long)r->input_length;
  r->input_length = 0;
  r->input_position = 0;
  if (!r->block) {
    // A small file needs no full block; one that grows while it is read takes more reads.
    size_t size = (size_t)GCO_READ_BLOCK;
    if (r->file_size >= 0 && r->file_size < (long long)size)
      size = r->file_size > 8 ? (size_t)r->file_size : 8;
    r->block.reset(new (std::nothrow) unsigned char[size]);
    if (!r->block) {
      r->input_error = true;
      return -2;
    }
    r->block_size = size;
  }
  size_t got = std::fread(r->block.get(), 1, r->block_size, r->file);
  r->input = r->block.get();
  r->input_length = got;
  if (got > 0) return 0;
  if (std::ferror(r->file)) {
    r->input_error = true;
    return -2;
  }
  return -1;
}

// The next input byte, or EOF at the end or on a read error.
int input_byte(gco_file_reader* r) {
  if (r->input_position >= r->input_length && refill_input(r) != 0) return EOF;
  return r->input[r->input_position++];
}

// Text form: one record of at most GCO_TEXT_RECORD characters, up to a LF or CRLF line
// end (taken off); a lone CR is a character of the record.
int read_text_record(gco_file_reader* r) {
  const long long offset = r->input_offset + (long long)r->input_position;
  int n = 0;
  bool line_end = false;
  int rc = 0;
  while (n < GCO_TEXT_RECORD) {
    if (r->input_position >= r->input_length) {
      rc = refill_input(r);
      if (rc != 0) break;
    }
    const unsigned char* p = r->input + r->input_position;
    size_t avail = r->input_length - r->input_position;
    size_t scan = avail < (size_t)(GCO_TEXT_RECORD - n) ? avail : (size_t)(GCO_TEXT_RECORD - n);
    size_t k = 0;
    while (k < scan && p[k] != '\n' && p[k] != '\r') ++k;
    std::memcpy(r->text_record + n, p, k);
    n += (int)k;
    r->input_position += k;
    if (k == scan) continue;  // the record is full or the block is used up
    const unsigned char c = p[k];
    ++r->input_position;
    if (c == '\n') {
      line_end = true;
      break;
    }
    const int next = input_byte(r);
    if (next == '\n') {
      line_end = true;
      break;
    }
    if (next != EOF) --r->input_position;  // the byte after a lone CR starts over
    r->text_record[n++] = c;
  }
  if (n == 0 && !line_end) return rc == -2 || r->input_error ? -2 : -1;
  if (!r->line_continued) ++r->line;
  r->line_continued = (n == GCO_TEXT_RECORD && !line_end) ? 1 : 0;
  r->buffer = r->text_record;
  r->buffer_offset = offset;
  r->length = n;
  r->position = 0;
  return 0;
}

// Binary form: the rest of the current input block (at most GCO_READ_BLOCK bytes) is the
// next record.
int read_binary_record(gco_file_reader* r) {
  if (r->input_position >= r->input_length) {
    int rc = refill_input(r);
    if (rc != 0) return rc;
  }
  size_t take = r->input_length - r->input_position;
  if (take > (size_t)GCO_READ_BLOCK) take = (size_t)GCO_READ_BLOCK;
  r->buffer = r->input + r->input_position;
  r->buffer_offset = r->input_offset + (long long)r->input_position;
  r->length = (int)take;
  r->position = 0;
  r->input_position += take;
  return 0;
}

// After the input holds at least the magic at input[0]: checks it, sets the form and reads
// the first record. 0, or -1 with the magic message (the caller closes).
int start_after_magic(gco_file_reader* r, const char* shown) {
  if (std::memcmp(r->input, "QVC GCO ", 8) == 0) {
    r->form = kText;
  } else if (std::memcmp(r->input, "qvc gco ", 8) == 0) {
    r->form = kBinary;
  } else {
    progress_error("Error - failure to find gco header in file %s \n", shown);
    return -1;
  }
  r->input_position = 8;
  r->buffer_offset = 8;
  r->length = 0;  // the first block or record starts right after the magic
  r->position = 0;
  r->id_marker = '#';
  r->spare = 0;
  r->line = 0;
  r->open = true;
  int rc = read_gco_record(r);
  if (rc != 0) r->open = false;
  return rc;
}

// Text form: the position past the separator that follows a string's length, the record
// holding the characters loaded. Steps 2 of the string rule.
int text_string_start(gco_file_reader* r, int n) {
  bool stepped = false;
  if (r->position < r->length) {
    ++r->position;
    stepped = true;
  }
  // Past the separator, a record that a longer line goes on from holds the characters on
  // into the next record; a record that ends its line holds none of a string that does not
  // fit it.
  const bool short_record = r->length - r->position < n && !(stepped && r->line_continued);
  if (short_record || (n == 0 && r->position >= r->length)) {
    int rc = read_gco_record(r);
    if (rc != 0) return n > 0 ? rc : 0;
    if (!stepped && r->position < r->length) ++r->position;
  }
  return 0;
}

// The characters of a string whose length n has been read.
int read_string_chars(gco_file_reader* r, int n, std::string* text) {
  if (check_gco_count(r, n, 0, INT_MAX, 1, "string length") != 0) return -1;
  std::string out;
  try {
    out.reserve((size_t)n);
  } catch (const std::bad_alloc&) {
    return report_gco_read_fault(r, "no memory for a string");
  }
  if (is_text(r)) {
    int rc = text_string_start(r, n);
    if (rc != 0) return fail_ends(r, "a string", rc);
  }
  while ((int)out.size() < n) {
    if (r->position >= r->length) {
      int rc = read_gco_record(r);
      if (rc != 0) return fail_ends(r, "a string", rc);
      continue;  // an empty record holds nothing of the string
    }
    int take = r->length - r->position;
    if (take > n - (int)out.size()) take = n - (int)out.size();
    out.append(reinterpret_cast<const char*>(r->buffer + r->position), (size_t)take);
    r->position += take;
  }
  *text = std::move(out);
  return 0;
}

int read_string_bytes(gco_file_reader* r, std::string* text) {
  int n = 0;
  if (is_text(r)) {
    long long v = 0;
    int rc = text_long(r, "a string length", INT_MIN, INT_MAX, &v);
    if (rc != 0) return rc;
    n = (int)v;
  } else {
    uint32_t u = 0;
    int rc = binary_u32(r, &u, "a string length");
    if (rc != 0) return rc;
    n = (int32_t)u;
  }
  return read_string_chars(r, n, text);
}

}  // namespace

long long gco_bytes_left(const gco_file_reader* r) {
  if (r->file_size < 0) return LLONG_MAX / 16;
  long long left = r->file_size - (r->buffer_offset + r->position);
  return left > 0 ? left : 0;
}

std::string gco_read_where(const gco_file_reader* r) {
  std::string s;
  if (r->entity < 0) {
    s = "the file header";
  } else {
    s = "entity " + std::to_string(r->entity);
    if (r->entity_type >= 0)
      s += " (type " + std::to_string(r->entity_type) + " " + gco_type_word(r->entity_type) + ")";
  }
  if (is_text(r))
    s += ", line " + std::to_string(r->line);
  else
    s += ", byte " + std::to_string(r->buffer_offset + r->position);
  return s;
}

int report_gco_read_fault(gco_file_reader* r, const char* what) {
  std::string where = gco_read_where(r);
  progress_error("Error - gco file %s: %s in %s\n", r->path.c_str(), what ? what : "fault",
                 where.c_str());
  return -1;
}

int open_gco_stream_for_read(FILE* stream, const char* name, gco_file_reader* r) {
  *r = gco_file_reader{};
  const char* shown = name ? name : "";
  r->path.assign(shown, strnlen(shown, kFileNameMax));
  if (!stream) {
    progress_error("Error - failure to open file %s for read access\n", shown);
    return -1;
  }
  r->file = stream;
  r->file_size = stream_size(stream);
  // The first block holds the magic unless the file is shorter than it.
  int rc = refill_input(r);
  r->input_offset = 0;
  if (rc != 0 || r->input_length < 8) {
    progress_error("Error - failure to read header from file %s \n", shown);
    std::fclose(stream);
    r->file = nullptr;
    return -1;
  }
  rc = start_after_magic(r, shown);
  if (rc != 0) {
    std::fclose(stream);
    r->file = nullptr;
  }
  return rc;
}

int open_gco_memory_for_read(const unsigned char* data, size_t size, const char* name,
                             gco_file_reader* r) {
  *r = gco_file_reader{};
  const char* shown = name ? name : "";
  r->path.assign(shown, strnlen(shown, kFileNameMax));
  if (!data || size < 8) {
    progress_error("Error - failure to read header from file %s \n", shown);
    return -1;
  }
  r->input = data;
  r->input_length = size;
  r->file_size = size > (size_t)LLONG_MAX ? -1 : (long long)size;
  return start_after_magic(r, shown);
}

int open_gco_file_for_read(const char* path, gco_file_reader* r) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  return open_gco_stream_for_read(f, path, r);
}

int read_gco_record(gco_file_reader* r) {
  if (!r->open) return -1;
  return is_text(r) ? read_text_record(r) : read_binary_record(r);
}

int close_gco_file_read(gco_file_reader* r) {
  int rc = -1;
  if (r->file)
    rc = std::fclose(r->file);
  else if (r->open)
    rc = 0;  // a memory image
  r->file = nullptr;
  r->open = false;
  r->buffer = nullptr;
  r->length = 0;
  r->position = 0;
  r->input = nullptr;
  r->input_length = 0;
  r->input_position = 0;
  r->block.reset();
  r->block_size = 0;
  if (rc != 0) {
    progress_error("Error in close of gco file\n");
    return -1;
  }
  return 0;
}

int read_gco_int(gco_file_reader* r, int* value) {
  if (is_text(r)) {
    long long v = 0;
    int rc = text_long(r, "an int", INT_MIN, INT_MAX, &v);
    if (rc == 0) *value = (int)v;
    return rc;
  }
  uint32_t u = 0;
  int rc = binary_u32(r, &u, "an int");
  if (rc == 0) *value = (int32_t)u;
  return rc;
}

int read_gco_short(gco_file_reader* r, int16_t* value) {
  if (is_text(r)) {
    long long v = 0;
    int rc = text_long(r, "a 16-bit int", INT16_MIN, INT16_MAX, &v);
    if (rc == 0) *value = (int16_t)v;
    return rc;
  }
  uint32_t u = 0;
  int rc = binary_u32(r, &u, "a 16-bit int");
  if (rc != 0) return rc;
  int32_t v = (int32_t)u;
  if (v < INT16_MIN || v > INT16_MAX) {
    std::string text = std::to_string(v);
    return fail_token(r, "a 16-bit int", text.c_str(), (int)text.size());
  }
  *value = (int16_t)v;
  return 0;
}

int read_gco_double(gco_file_reader* r, double* value) {
  if (is_text(r)) {
    int rc = text_value_start(r);
    if (rc != 0) return fail_ends(r, "a double", rc);
    char token[kTokenRoom];
    int n = text_token(r, token);
    if (n < 0) return fail_ends(r, "a double", n);
    if (n >= kTokenRoom) return fail_token(r, "a double", token, n);
    double v = 0.0;
    if (!whole_token_number(token, n, &v)) {
      char* end = nullptr;
      v = std::strtod(token, &end);
      // Overflow to infinity is taken as the writer's own infinity would be.
      if (n == 0 || end != token + n) return fail_token(r, "a double", token, n);
    }
    *value = v;
    return 0;
  }
  unsigned char b[8];
  int rc = binary_bytes(r, b, 8, "a double");
  if (rc != 0) return rc;
  uint64_t bits = 0;
  for (int k = 0; k < 8; ++k) bits = (bits << 8) | b[k];
  std::memcpy(value, &bits, sizeof bits);
  return 0;
}

int read_gco_char(gco_file_reader* r, int* value) {
  if (is_text(r)) {
    long long v = 0;
    int rc = text_long(r, "a char", -128, 255, &v);
    if (rc == 0) *value = (int)v;
    return rc;
  }
  unsigned char b = 0;
  int rc = binary_bytes(r, &b, 1, "a char");
  if (rc == 0) *value = b;
  return rc;
}

int read_gco_char(gco_file_reader* r, char* value) {
  int v = 0;
  int rc = read_gco_char(r, &v);
  if (rc == 0) *value = (char)v;
  return rc;
}

int read_gco_id(gco_file_reader* r, int* value) {
  if (!is_text(r)) {
    uint32_t u = 0;
    int rc = binary_u32(r, &u, "an entity id");
    if (rc != 0) return rc;
    if ((u >> 24) == (uint32_t)'#') u &= 0x00FFFFFFu;
    *value = (int32_t)u;
    return 0;
  }
  // The separator before the id; at the start of a record where the line goes on from the
  // last one, or where the writer pushed it on with the id.
  if (r->position < r->length && r->buffer[r->position] == ',') ++r->position;
  while (r->position < r->length && r->buffer[r->position] == ' ') ++r->position;
  if (r->position >= r->length) {
    int rc = next_filled_record(r);
    if (rc != 0) return fail_ends(r, "an entity id", rc);
    // The separator may have gone on to the next record with the id.
    if (r->buffer[r->position] == ',') ++r->position;
    while (r->position < r->length && r->buffer[r->position] == ' ') ++r->position;
  }
  char token[kTokenRoom];
  if (r->position >= r->length || r->buffer[r->position] != '#') {
    int n = text_token(r, token);
    if (n < 0) return fail_ends(r, "an entity id", n);
    return fail_token(r, "an entity id", token, n);
  }
  ++r->position;
  // The digits follow the marker directly.
  int n = text_token(r, token);
  if (n < 0) return fail_ends(r, "an entity id", n);
  char* end = nullptr;
  errno = 0;
  long long v = n < kTokenRoom ? std::strtoll(token, &end, 10) : 0;
  if (n == 0 || n >= kTokenRoom || end != token + n || errno == ERANGE || v < INT_MIN || v > INT_MAX)
    return fail_token(r, "an entity id", token, n);
  *value = (int)v;
  return 0;
}

int read_gco_string(gco_file_reader* r, std::string* text) { return read_string_bytes(r, text); }

int read_gco_string_after_length(gco_file_reader* r, int length, std::string* text) {
  return read_string_chars(r, length, text);
}

int read_gco_string(gco_file_reader* r, char** text) {
  std::string s;
  int rc = read_string_bytes(r, &s);
  if (rc != 0) return rc;
  char* out = new (std::nothrow) char[s.size() + 1];
  if (!out) return report_gco_read_fault(r, "no memory for a string");
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = '\0';
  *text = out;
  return 0;
}

int read_gco_string(gco_file_reader* r, char* field, int size) {
  std::string s;
  int rc = read_string_bytes(r, &s);
  if (rc != 0) return rc;
  if (size <= 0) return 0;
  size_t keep = s.size() < (size_t)(size - 1) ? s.size() : (size_t)(size - 1);
  std::memcpy(field, s.data(), keep);
  std::memset(field + keep, 0, (size_t)size - keep);
  return 0;
}

int read_gco_double3(gco_file_reader* r, double v[3]) {
  double t[3];
  for (int k = 0; k < 3; ++k) {
    int rc = read_gco_double(r, &t[k]);
    if (rc != 0) return rc;
  }
  std::memcpy(v, t, sizeof t);
  return 0;
}

int read_gco_double4(gco_file_reader* r, double v[4]) {
  double t[4];
  for (int k = 0; k < 4; ++k) {
    int rc = read_gco_double(r, &t[k]);
    if (rc != 0) return rc;
  }
  std::memcpy(v, t, sizeof t);
  return 0;
}

int read_gco_double9(gco_file_reader* r, double v[9]) {
  double t[9];
  for (int k = 0; k < 9; ++k) {
    int rc = read_gco_double(r, &t[k]);
    if (rc != 0) return rc;
  }
  std::memcpy(v, t, sizeof t);
  return 0;
}

int read_gco_matrix(gco_file_reader* r, double m[3][3]) {
  double t[9];
  int rc = read_gco_double9(r, t);
  if (rc != 0) return rc;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = t[3 * i + j];
  return 0;
}

int read_gco_double3_list(gco_file_reader* r, int* count, std::vector<double>* points) {
  int n = 0;
  int rc = read_gco_int(r, &n);
  if (rc != 0) return rc;
  *count = n;
  if (n <= 0) return 0;
  if (check_gco_count(r, n, 0, INT_MAX / 3, 24, "point") != 0) return -1;
  return read_gco_doubles(r, 3 * n, points);
}

int read_gco_ints(gco_file_reader* r, int n, std::vector<int32_t>* out) {
  std::vector<int32_t> v;
  if (n > 0) {
    if (check_gco_count(r, n, 0, INT_MAX, 4, "int list") != 0) return -1;
    v.resize((size_t)n);
  }
  for (int k = 0; k < n; ++k) {
    int rc = read_gco_int(r, &v[(size_t)k]);
    if (rc != 0) return rc;
  }
  *out = std::move(v);
  return 0;
}

int read_gco_doubles(gco_file_reader* r, int n, std::vector<double>* out) {
  std::vector<double> v;
  if (n > 0) {
    if (check_gco_count(r, n, 0, INT_MAX, 8, "double list") != 0) return -1;
    v.resize((size_t)n);
  }
  int k = 0;
  while (k < n) {
    if (!is_text(r)) {
      // The doubles that lie whole in this block, without a call each.
      int whole = (r->length - r->position) / 8;
      if (whole > n - k) whole = n - k;
      const unsigned char* p = r->buffer + r->position;
      double* to = v.data() + k;
      for (int j = 0; j < whole; ++j, p += 8) {
        uint64_t bits = 0;
        std::memcpy(&bits, p, sizeof bits);
        if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
        std::memcpy(to + j, &bits, sizeof bits);
      }
      r->position += 8 * whole;
      k += whole;
      if (k >= n) break;
    }
    int rc = read_gco_double(r, &v[(size_t)k]);
    if (rc != 0) return rc;
    ++k;
  }
  *out = std::move(v);
  return 0;
}

int check_gco_count(gco_file_reader* r, long long n, long long min, long long max, int bytes_each,
                    const char* what) {
  // A text value takes at least one character where the binary form takes up to eight.
  long long each = bytes_each;
  if (is_text(r)) each = bytes_each >= 8 ? bytes_each / 8 : 1;
  bool fits = n >= min && n <= max && (n <= 0 || each <= 0 || n <= gco_bytes_left(r) / each);
  if (fits) return 0;
  std::string where = gco_read_where(r);
  progress_error("Error - gco file %s: %s count %lld is out of range (%lld bytes of the file left) in %s\n",
                 r->path.c_str(), what ? what : "item", n, gco_bytes_left(r), where.c_str());
  return -1;
}

int read_gco_count(gco_file_reader* r, int* n, int min, int max, int bytes_each,
                   const char* what) {
  int v = 0;
  int rc = read_gco_int(r, &v);
  if (rc != 0) return rc;
  if (check_gco_count(r, v, min, max, bytes_each, what) != 0) return -1;
  *n = v;
  return 0;
}

