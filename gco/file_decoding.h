#pragma once
// GCO file decoding: the state of one read and the value readers of both forms.
// Binary form: one big-endian byte stream after the 8-byte magic, decoded straight from
// the input in blocks; a value may straddle two blocks. Text form: comma-separated values
// on lines (records of at most 82 characters), CRLF or bare LF line ends. A file is read
// in blocks of GCO_READ_BLOCK bytes into the reader's own buffer; a file held in memory is
// decoded where it lies. Either way every byte is taken through the same bounds.
//
// A GCO file is outside input. Every value reader fails, with one run-log error that says
// where (entity index, entity type, value kind, and the byte or line of the file), when
// the file ends inside the value or its text is not a value of that kind. Counts and ids
// read from the file are checked here before they size an allocation or index anything:
// a count must fit its field and the bytes left in the file. Ids are data: they are kept as
// read and checked where they are followed.
// Results: 0 success, non-zero failure (-1 the value failed, -2 a read error).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

constexpr int GCO_READ_BLOCK = 1 << 20;  // bytes taken from a file at a time; binary record cap
constexpr int GCO_TEXT_RECORD = 82;      // longest text record; longer lines are split

// Not to be copied while a read is open: buffer points into the reader's own storage.
struct gco_file_reader {
  std::string path;       // the file name, cut to 255 characters
  int form = 0;           // 1 text, 0 binary
  FILE* file = nullptr;   // null when reading from memory
  const unsigned char* buffer = nullptr;  // the current record (text) or block (binary)
  int length = 0;         // valid bytes at buffer
  int position = 0;       // next byte to read

  // The input beneath the records: a block of the file, or the whole memory image.
  bool open = false;                       // a file or memory image is being read
  bool input_error = false;                // the file reported a read error (sticky)
  std::unique_ptr<unsigned char[]> block;  // file input: the block read last
  size_t block_size = 0;                   // bytes the block holds room for
  const unsigned char* input = nullptr;    // block.data() or the memory image
  size_t input_length = 0;                 // valid bytes at input
  size_t input_position = 0;               // next byte of input not yet in a record
  long long input_offset = 0;              // file offset of input[0]
  unsigned char text_record[GCO_TEXT_RECORD] = {};  // text: the current record's characters
  char id_marker = '#';   // mirrors the writer; takes no part in reading
  int spare = 0;

  // Where the read is, for bounds and messages.
  long long file_size = -1;      // bytes in the file; -1 when it cannot be told
  long long buffer_offset = 0;   // file offset of buffer[0]
  long long line = 0;            // text: line number of the current record (1 = first)
  int line_continued = 0;        // text: the current record continues a longer line
  int entity = -1;               // slot being read; -1 in the file header
  int entity_type = -1;          // its type code; -1 before its header is read
  int entity_count = 0;          // entities the file declares (bound of every id)
};

// Opens path for reading and checks the magic ("QVC GCO " text, "qvc gco " binary), then
// reads the first record. [out] r is reset and filled. 0; -1 with "Error - failure to open
// file %s for read access", "Error - failure to read header from file %s " or "Error -
// failure to find gco header in file %s "; or the failure of the first record read. The
// file is closed again on every failure.
int open_gco_file_for_read(const char* path, gco_file_reader* r);
// The same over an open stream, which the reader then owns and closes; name is used in
// messages. A null stream fails as an open failure.
int open_gco_stream_for_read(FILE* stream, const char* name, gco_file_reader* r);
// The same over size bytes at data, decoded in place (data must outlive the read; nothing
// is copied). Null data or fewer than 8 bytes fail with "Error - failure to read header
// from file %s "; a wrong magic as above.
int open_gco_memory_for_read(const unsigned char* data, size_t size, const char* name,
                             gco_file_reader* r);
// Reads the next text record or binary block (position 0, length set). 0; -1 at the end
// of the input or when none is open; -2 on a read error. Reports nothing.
int read_gco_record(gco_file_reader* r);
// Closes the file (a memory image needs no closing). 0, or -1 after "Error in close of gco
// file" (also when none is open).
int close_gco_file_read(gco_file_reader* r);

// Value readers; each advances the position. The output is untouched on failure.
int read_gco_int(gco_file_reader* r, int* value);
int read_gco_double(gco_file_reader* r, double* value);
// A character value: 0-255 in the binary form, -128..255 in the text form.
int read_gco_char(gco_file_reader* r, int* value);
// The same narrowed to a char field.
int read_gco_char(gco_file_reader* r, char* value);
// An int that a 16-bit field keeps; a value outside -32768..32767 fails.
int read_gco_short(gco_file_reader* r, int16_t* value);
// Entity id: text '#' and the decimal id; binary 4 bytes whose first byte '#' counts as 0.
int read_gco_id(gco_file_reader* r, int* value);
// [out] text: the string of the length that precedes it, across records, commas and
// blanks included. A negative length or one longer than the rest of the file fails.
int read_gco_string(gco_file_reader* r, std::string* text);
// The characters of a string whose length was read already (as an int).
int read_gco_string_after_length(gco_file_reader* r, int length, std::string* text);
// The same into a new char array (new[]) that the caller owns.
int read_gco_string(gco_file_reader* r, char** text);
// The same into a fixed field of size bytes: at most size - 1 characters are kept.
int read_gco_string(gco_file_reader* r, char* field, int size);
int read_gco_double3(gco_file_reader* r, double v[3]);
int read_gco_double4(gco_file_reader* r, double v[4]);
int read_gco_double9(gco_file_reader* r, double v[9]);
// Nine doubles of a 3x3 matrix by rows.
int read_gco_matrix(gco_file_reader* r, double m[3][3]);
// A count, then that many points: [out] count and 3 * count doubles in points (replaced).
// A count of 0 or less reads nothing more and leaves points as it was.
int read_gco_double3_list(gco_file_reader* r, int* count, std::vector<double>* points);

// n values into out (replaced). n must have been checked (read_gco_count).
int read_gco_ints(gco_file_reader* r, int n, std::vector<int32_t>* out);
int read_gco_doubles(gco_file_reader* r, int n, std::vector<double>* out);

// A count read as an int and checked: it must lie in min..max, and n items of at least
// bytes_each bytes (binary form; the text form allows for its shorter values) must fit
// in the rest of the file. what names the count in the message ("pcurve point").
int read_gco_count(gco_file_reader* r, int* n, int min, int max, int bytes_each,
                   const char* what);
// The same check of a count that has been read already (or derived from values read).
int check_gco_count(gco_file_reader* r, long long n, long long min, long long max,
                    int bytes_each, const char* what);
// Bytes of the file not yet read (the size when it cannot be told is taken as unbounded).
long long gco_bytes_left(const gco_file_reader* r);
// "entity 3 (type 6 pcurve)" or "the file header", then ", byte 1234" or ", line 12".
std::string gco_read_where(const gco_file_reader* r);
// Reports a record fault found by a record reader: "Error - gco file: <what> in <where>".
// Returns -1.
int report_gco_read_fault(gco_file_reader* r, const char* what);
// The word that names an entity type in messages ("pcurve"; "type 99" outside the table).
std::string gco_type_word(int type);
