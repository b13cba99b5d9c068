#pragma once
// GCO file encoding: the state of one write and the value primitives of both forms.
// Binary form: one continuous big-endian byte stream gathered in an 800-byte buffer.
// Text form: comma-separated values on lines of at most 80 characters.
//
// Every primitive returns 0, or -1 when a write to the file failed. The forms that take a
// status word write only while *status is 0, store their result in *status and return it,
// so the first failure of a write is kept and everything after it is skipped.

#include <cstdint>
#include <cstdio>
#include <string>

#include "gco/records/string.h"

constexpr int GCO_FORM_BINARY = 0;
constexpr int GCO_FORM_TEXT = 1;
constexpr int GCO_BINARY_CAPACITY = 800;
constexpr int GCO_TEXT_CAPACITY = 80;
constexpr int GCO_FILE_NAME_MAX = 255;

struct gco_writer {
  int form = GCO_FORM_BINARY;      // 1 text, 0 binary
  std::string file_name;           // the path, cut to 255 characters
  FILE* file = nullptr;
  unsigned char buffer[GCO_BINARY_CAPACITY] = {};
  int capacity = GCO_BINARY_CAPACITY;  // 800 binary; 80 text (the line length)
  int length = 0;                  // bytes in the buffer; text: characters on the line
  char id_marker = '#';
  int debug_level = 0;             // PUTGCODEBUG less 20000; traced by the drawing record
  int slot = -1;                   // index of the slot being written, for messages
};

// Opens path in the form (1 text, anything else binary) and puts the 8-character magic
// ("QVC GCO " text, "qvc gco " binary). [out] w is reset and filled. 0, or -1 after the
// open or header message in the run log (w->file null when the open failed).
int open_gco_writer(const char* path, int form, gco_writer* w);
// The same on a stream already open for writing (file non-null; the writer takes it, and
// `path` is the name it reports), else as open_gco_writer.
int open_gco_writer_on(FILE* file, const char* path, int form, gco_writer* w);
// The run log's two lines for a GCO file of the form that cannot be opened for writing.
void report_gco_open_failure(const char* path, int form);
// Creates a text file anew for writing; an existing file is truncated. [out] *out the
// stream. 0, or -1 (*out null).
int open_text_file_for_write(const char* path, FILE** out);
// Appends n bytes; the text form starts a new line first when they do not fit on a line
// that is not empty, and writes CR and LF as blanks. Runs longer than the room are written
// out in full buffers. 0, or -1 when a write-out failed or n is negative.
int put_gco_bytes(gco_writer* w, const void* bytes, int n);
// Writes out the buffer (text: the line and a line end, then flushes the stream); nothing
// when it is empty. The length becomes 0. 0, or -1 when the write fell short.
int flush_gco_writer(gco_writer* w);
// Writes out the buffer (result not used) and closes the file. 0, or -1 after "Error in
// close of gco file" in the run log, or when no file was open.
int close_gco_writer(gco_writer* w);

// Values. Text form: a ',' when the line is not empty, then the value's characters.
int put_gco_int(gco_writer* w, int32_t v);       // 4 bytes big-endian; "%d"
int put_gco_double(gco_writer* w, double x);     // IEEE binary64 big-endian; "%.16g"
int put_gco_char(gco_writer* w, char c);         // 1 byte; "%d" of the signed byte
int put_gco_short(gco_writer* w, int16_t s);     // sign-extended, then as put_gco_int
// 4 bytes big-endian, the first byte '#' when v is 0 to 16777215; "#%d" in the text form.
int put_gco_id(gco_writer* w, int32_t v);
// Length as put_gco_int, then the characters (text: after a ','); no terminator. A null
// text is written as the empty one.
int put_gco_string(gco_writer* w, const char* s);
// The same for the first n characters of s (n >= 0; s may be null only when n is 0).
int put_gco_string_n(gco_writer* w, const char* s, int n);

// Status-word forms of the values above.
int put_gco_int(gco_writer* w, int32_t v, int* status);
int put_gco_double(gco_writer* w, double x, int* status);
int put_gco_char(gco_writer* w, char c, int* status);
int put_gco_short(gco_writer* w, int16_t s, int* status);
int put_gco_string(gco_writer* w, const char* s, int* status);
// Three doubles x, y, z.
int put_gco_point(gco_writer* w, const double* p, int* status);
// Nine doubles of a 3x3 matrix, row by row.
int put_gco_matrix(gco_writer* w, const double m[3][3], int* status);
// The point count as a short, then each point. A section whose count is negative or whose
// points are missing sets the status to -1 with a run-log error and writes nothing.
int put_gco_section(gco_writer* w, const gco::string_section* section, int* status);
// A count that the file holds in 16 bits, written as put_gco_short. A value outside
// 0..32767 is refused: the status becomes -1 with a run-log error naming `what`, so a
// count never wraps into a different one.
int put_gco_count16(gco_writer* w, int value, const char* what, int* status);
// Text form: ends the current line (nothing in the binary form or on an empty line).
int end_gco_line(gco_writer* w, int* status);
// Sets the status to -1 for a record part that is missing, with a run-log error naming it
// and the slot being written; an earlier failure is kept. Returns the status.
int report_missing_gco_data(gco_writer* w, const char* what, int* status);
