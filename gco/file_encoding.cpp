/*
 * Builds GCO output in a fixed buffer inside the writer and sends it to a stdio stream, as
 * comma-separated text lines or as big-endian bytes. Each typed put turns its value into
 * characters or bytes and passes them to put_gco_bytes, which alone decides when the buffer is
 * flushed. The overloads taking a status pointer let a caller chain many puts and test once at the
 * end. A writer must be opened before any put, and closed so that the bytes still buffered reach
 * the stream.
 */
#include "gco/file_encoding.h"

#include <cstring>

#include "framework/run_log.h"

namespace {

bool is_text(const gco_writer* w) { return w->form == GCO_FORM_TEXT; }

// Has no bounds check: the caller must have made sure that n more bytes fit.
void append_raw(gco_writer* w, const unsigned char* bytes, int n) {
  unsigned char* dst = w->buffer + w->length;
  if (is_text(w)) {
    // A line end inside a value would split the line for every reader.
    for (int i = 0; i < n; ++i) dst[i] = (bytes[i] == '\r' || bytes[i] == '\n') ? ' ' : bytes[i];
  } else {
    std::memcpy(dst, bytes, (size_t)n);
  }
  w->length += n;
}

// Shifting gives high byte first on any host: 258 becomes 0, 0, 1, 2.
void store_be32(unsigned char* out, uint32_t v) {
  out[0] = (unsigned char)(v >> 24);
  out[1] = (unsigned char)(v >> 16);
  out[2] = (unsigned char)(v >> 8);
  out[3] = (unsigned char)v;
}

// Text form: the separating comma, then the value's characters.
int put_text_value(gco_writer* w, const char* chars, int n) {
  // The comma goes in ahead of the value as a separate put. If the value then does not fit, the
  // line ends with that comma and the value starts the next line whole.
  if (w->length > 0 && put_gco_bytes(w, ",", 1) != 0) return -1;
  return put_gco_bytes(w, chars, n);
}

int put_text_number(gco_writer* w, const char* fmt, long long v) {
  char text[32];
  int n = std::snprintf(text, sizeof text, fmt, v);
  // snprintf returns the length it needed, so a result of the buffer size or more means the text
  // was cut; it is refused rather than written short.
  if (n < 0 || n >= (int)sizeof text) return -1;
  return put_text_value(w, text, n);
}

// The status-word rule: write only while the status is 0, keep the first failure.
template <typename F>
int guarded(int* status, F&& write) {
  if (*status == 0) *status = write();
  return *status;
}

}  // namespace

int open_text_file_for_write(const char* path, FILE** out) {
  *out = nullptr;
  if (!path) return -1;
  // Always created anew: appending to an old file would put a second magic inside it.
  *out = std::fopen(path, "w");
  return *out ? 0 : -1;
}

int open_gco_writer(const char* path, int form, gco_writer* w) {
  return open_gco_writer_on(nullptr, path, form, w);
}

void report_gco_open_failure(const char* path, int form) {
  const char* name = path ? path : "";
  if (form != GCO_FORM_TEXT) {
    progress_error("Error - failure to open binary file for write access\n");
    progress_error("File name %s\n", name);
  } else if (progress_log.file && !progress_log.xml) {
    // These two lines carry no message class; an XML log still gets them as an element.
    std::fprintf(progress_log.file, "Error - failure to open text file for write access\n");
    std::fprintf(progress_log.file, "File name %s\n", name);
    std::fflush(progress_log.file);
  } else {
    progress_error("Error - failure to open text file for write access\n");
    progress_error("File name %s\n", name);
  }
}

// Resets w first, so it must not still hold an open file: the pointer and pending bytes would be
// lost. A given stream is used as it is, and path then only supplies the stored name.
int open_gco_writer_on(FILE* file, const char* path, int form, gco_writer* w) {
  *w = gco_writer{};
  w->form = form == GCO_FORM_TEXT ? GCO_FORM_TEXT : GCO_FORM_BINARY;
  const char* name = path ? path : "";
  w->file_name.assign(name, strnlen(name, GCO_FILE_NAME_MAX));
  const char* magic;
  if (file) {
    w->file = file;
    w->capacity = w->form == GCO_FORM_TEXT ? GCO_TEXT_CAPACITY : GCO_BINARY_CAPACITY;
    magic = w->form == GCO_FORM_TEXT ? "QVC GCO " : "qvc gco ";
  } else if (w->form == GCO_FORM_TEXT) {
    if (open_text_file_for_write(path, &w->file) != 0) {
      report_gco_open_failure(path, w->form);
      return -1;
    }
    w->capacity = GCO_TEXT_CAPACITY;
    magic = "QVC GCO ";
  } else {
    w->file = path ? std::fopen(path, "wb") : nullptr;
    if (!w->file) {
      report_gco_open_failure(path, w->form);
      return -1;
    }
    w->capacity = GCO_BINARY_CAPACITY;
    magic = "qvc gco ";
  }
  w->length = 0;
  w->id_marker = '#';
  // The magic goes into the buffer like other bytes. A text value put next therefore gets a comma
  // before it, unless the line is ended first.
  if (put_gco_bytes(w, magic, 8) != 0) {
    progress_error("Error - failure to write file header\n");
    return -1;
  }
  return 0;
}

int put_gco_bytes(gco_writer* w, const void* bytes, int n) {
  if (n < 0) return -1;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  // Keeps a text value on one line where it can. With a capacity of 80 and 75 characters held, a
  // value of 7 would make 82, so the 75 go out first.
  if (is_text(w) && w->length > 0 && w->length + n > w->capacity) {
    if (flush_gco_writer(w) != 0) return -1;
  }
  if (w->length + n <= w->capacity) {
    append_raw(w, p, n);
    return 0;
  }
  // Longer than the room: full buffers go out, the last piece stays.
  while (n > 0) {
    // Example for binary: capacity 100, 90 held, 25 to add. Ten bytes fill the buffer, it is
    // flushed, and 15 stay. A buffer filled exactly waits for the next put or flush.
    if (w->length == w->capacity && flush_gco_writer(w) != 0) return -1;
    int take = w->capacity - w->length;
    if (take > n) take = n;
    append_raw(w, p, take);
    p += take;
    n -= take;
  }
  return 0;
}

int flush_gco_writer(gco_writer* w) {
  // An empty buffer writes nothing, so ending a line twice makes no blank text line.
  if (w->length == 0) return 0;
  int length = w->length;
  // Emptied before the write, so after a failure these bytes are dropped and not sent again.
  w->length = 0;
  if (!w->file) return -1;
  if (is_text(w)) {
    size_t written = std::fwrite(w->buffer, 1, (size_t)length, w->file);
    if (std::fputc('\n', w->file) != EOF) ++written;
    if (std::fflush(w->file) != 0) return -1;
    return written < (size_t)length + 1 ? -1 : 0;
  }
  return std::fwrite(w->buffer, 1, (size_t)length, w->file) == (size_t)length ? 0 : -1;
}

int close_gco_writer(gco_writer* w) {
  if (!w->file) return -1;
  (void)flush_gco_writer(w);
  int rc = std::fclose(w->file);
  // fclose ends the stream even when it fails, so the pointer must not be used again. A second
  // close returns -1 without a message.
  w->file = nullptr;
  if (rc != 0) {
    progress_error("Error in close of gco file\n");
    return -1;
  }
  return 0;
}

int put_gco_int(gco_writer* w, int32_t v) {
  if (is_text(w)) return put_text_number(w, "%lld", v);
  unsigned char b[4];
  store_be32(b, (uint32_t)v);
  return put_gco_bytes(w, b, 4);
}

int put_gco_double(gco_writer* w, double x) {
  if (is_text(w)) {
    char text[40];
    int n = std::snprintf(text, sizeof text, "%.16g", x);
    if (n < 0 || n >= (int)sizeof text) return -1;
    return put_text_value(w, text, n);
  }
  uint64_t bits;
  // Copies the bit pattern without a numeric conversion: 1.0 is stored as 3F F0 and six zero
  // bytes.
  std::memcpy(&bits, &x, sizeof bits);
  unsigned char b[8];
  store_be32(b, (uint32_t)(bits >> 32));
  store_be32(b + 4, (uint32_t)bits);
  return put_gco_bytes(w, b, 8);
}

int put_gco_char(gco_writer* w, char c) {
  // The cast fixes the sign whatever plain char is on the platform: byte 200 is written as -56.
  if (is_text(w)) return put_text_number(w, "%lld", (signed char)c);
  return put_gco_bytes(w, &c, 1);
}

// Takes four bytes in the binary form, the same as an int.
int put_gco_short(gco_writer* w, int16_t s) { return put_gco_int(w, (int32_t)s); }

int put_gco_id(gco_writer* w, int32_t v) {
  if (is_text(w)) {
    char text[16];
    int n = std::snprintf(text, sizeof text, "%c%d", w->id_marker, v);
    if (n < 0 || n >= (int)sizeof text) return -1;
    return put_text_value(w, text, n);
  }
  unsigned char b[4];
  store_be32(b, (uint32_t)v);
  // Readers find a slot marker by this byte; ids of 2^24 and above keep their own.
  if (v >= 0 && v <= 0xFFFFFF) b[0] = (unsigned char)w->id_marker;
  return put_gco_bytes(w, b, 4);
}

// The length goes first, so the characters may include commas: "abc" gives 3,abc in text. A null s
// is accepted only with n of 0.
int put_gco_string_n(gco_writer* w, const char* s, int n) {
  if (n < 0 || (!s && n > 0)) return -1;
  if (put_gco_int(w, n) != 0) return -1;
  if (is_text(w) && w->length > 0 && put_gco_bytes(w, ",", 1) != 0) return -1;
  return put_gco_bytes(w, s ? s : "", n);
}

int put_gco_string(gco_writer* w, const char* s) {
  size_t n = s ? std::strlen(s) : 0;
  if (n > (size_t)INT32_MAX) return -1;
  return put_gco_string_n(w, s, (int)n);
}

int put_gco_int(gco_writer* w, int32_t v, int* status) {
  return guarded(status, [&] { return put_gco_int(w, v); });
}

int put_gco_double(gco_writer* w, double x, int* status) {
  return guarded(status, [&] { return put_gco_double(w, x); });
}

int put_gco_char(gco_writer* w, char c, int* status) {
  return guarded(status, [&] { return put_gco_char(w, c); });
}

int put_gco_short(gco_writer* w, int16_t s, int* status) {
  return guarded(status, [&] { return put_gco_short(w, s); });
}

int put_gco_string(gco_writer* w, const char* s, int* status) {
  return guarded(status, [&] { return put_gco_string(w, s); });
}

// The loop needs no exit on failure, since puts after the first failed one do nothing.
int put_gco_point(gco_writer* w, const double* p, int* status) {
  for (int i = 0; i < 3; ++i) put_gco_double(w, p[i], status);
  return *status;
}

int put_gco_matrix(gco_writer* w, const double m[3][3], int* status) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) put_gco_double(w, m[r][c], status);
  return *status;
}

int put_gco_section(gco_writer* w, const gco::string_section* section, int* status) {
  if (*status != 0) return *status;
  if (!section) return report_missing_gco_data(w, "string section", status);
  // Checked before the count is written, so no count goes out without its points. A negative
  // npoints passes here and is refused by put_gco_count16.
  if (section->npoints > 0 && !section->points)
    return report_missing_gco_data(w, "points of a string section", status);
  if (put_gco_count16(w, section->npoints, "string section point", status) != 0) return *status;
  for (int i = 0; i < section->npoints && *status == 0; ++i)
    put_gco_point(w, section->points + 3 * i, status);
  return *status;
}

int put_gco_count16(gco_writer* w, int value, const char* what, int* status) {
  if (*status != 0) return *status;
  // Refused rather than narrowed: 32767 is written, but 32768 would turn negative in the cast
  // below.
  if (value < 0 || value > INT16_MAX) {
    progress_error("Error - %s count %d of entity %d does not fit the GCO file\n",
                   what ? what : "a", value, w->slot);
    *status = -1;
    return *status;
  }
  return put_gco_short(w, (int16_t)value, status);
}

int end_gco_line(gco_writer* w, int* status) {
  if (!is_text(w)) return *status;
  return guarded(status, [&] { return flush_gco_writer(w); });
}

int report_missing_gco_data(gco_writer* w, const char* what, int* status) {
  // Only the first failure is reported; an earlier status is kept.
  if (*status == 0) {
    progress_error("Error - entity %d cannot be written: its %s is missing\n", w->slot,
                   what ? what : "data");
    *status = -1;
  }
  return *status;
}
