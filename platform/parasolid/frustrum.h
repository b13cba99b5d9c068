#pragma once
// The file interface that a host program hands the kernel: one record of callbacks, in the
// kernel's order, through which a session allocates memory, draws (never, here), opens,
// reads, writes and closes its files, and makes foreign geometry. The kernel does no file
// or memory handling of its own while such a record is registered.
//
// Conventions shared by every callback: arguments by address, the status last; the status
// is PSK_FR_OK (0) or one of the failures below, which the kernel turns into its own error.
// A key is the kernel's name for a file (up to 256 characters, not 0-terminated: its length
// travels beside it); the host makes the file name from it. A stream is the host's number
// for an open file, above 0.

#include <cstdint>

// Guises of the kernel's files. 7 is the kernel's own and reaches no host file.
enum psk_fr_guise {
  PSK_FR_ROLLBACK = 1,
  PSK_FR_SNAPSHOT = 2,
  PSK_FR_JOURNAL = 3,
  PSK_FR_TRANSMIT = 4,
  PSK_FR_TRANSMIT_BARE = 5,  // transmit without a format suffix
  PSK_FR_SCHEMA = 6,
  PSK_FR_PARTITION = 8,
  PSK_FR_DELTAS = 9,
  PSK_FR_DEBUG_REPORT = 10,
  PSK_FR_MESH = 11,
};

enum psk_fr_format { PSK_FR_BINARY = 1, PSK_FR_TEXT = 2 };

// Close actions: keep the file, or (a file being written) drop it.
enum psk_fr_close_action { PSK_FR_CLOSE_KEEP = 1, PSK_FR_CLOSE_DROP = 2 };

enum psk_fr_status {
  PSK_FR_OK = 0,
  PSK_FR_BAD_NAME = 1,     // the name made from the key is refused
  PSK_FR_BAD_GUISE = 2,    // a guise or format the call does not take
  PSK_FR_OPEN_FAIL = 3,    // the file cannot be opened or made
  PSK_FR_READ_FAIL = 4,
  PSK_FR_WRITE_FAIL = 5,
  PSK_FR_END_OF_FILE = 6,
  PSK_FR_BAD_STREAM = 7,   // no open file has this number (or it is not the roll-back file)
  PSK_FR_CLOSE_FAIL = 8,
  PSK_FR_NO_MEMORY = 9,
  PSK_FR_SEEK_FAIL = 10,
  PSK_FR_BAD_KEY = 11,     // foreign geometry: a key the host does not know
  PSK_FR_BAD_HANDLE = 12,  // foreign geometry: a handle the host did not give
};

// One graphics item the kernel would draw: segment type, tags, geometry, line types.
struct psk_fr_graphics {
  int segment_type = 0;
  int ntags = 0;
  const int* tags = nullptr;
  int ngeom = 0;
  const double* geom = nullptr;
  int nlines = 0;
  const int* lines = nullptr;
};

using psk_fr_session_fn = void (*)(int* status);
using psk_fr_graphics_fn = void (*)(const psk_fr_graphics* item, int* status);
// Foreign geometry: create from a key with integer and real parameters ([out] handle);
// evaluate at a parameter (curve t, surface u v) with derivatives up to `nderiv` (curve:
// point, then each derivative, 3 doubles each; surface: point, Su, Sv, then Suu, Suv, Svv);
// parameterise: the parameter range (curve 2 values, surface 4: u0 u1 v0 v1) and whether
// each direction is periodic.
using psk_fr_foreign_create_fn = void (*)(const char* key, const int* key_length,
                                          const int* nints, const int* ints, const int* nreals,
                                          const double* reals, int* handle, int* status);
using psk_fr_foreign_eval_fn = void (*)(const int* handle, const double* parameters,
                                        const int* nderiv, double* results, int* status);
using psk_fr_foreign_param_fn = void (*)(const int* handle, double* range, int* periodic,
                                         int* status);

// The record, in the kernel's order.
struct psk_frustrum {
  psk_fr_session_fn start = nullptr;
  psk_fr_session_fn abort = nullptr;
  psk_fr_session_fn stop = nullptr;
  // [out] memory: nbytes of storage (null with PSK_FR_NO_MEMORY).
  void (*alloc)(const int* nbytes, void** memory, int* status) = nullptr;
  void (*free)(const int* nbytes, void** memory, int* status) = nullptr;
  // Graphics output: open segment, output segment, close segment, open hierarchy, close
  // hierarchy, pixel data.
  psk_fr_graphics_fn graphics[6] = {};
  // Opens the file of key for reading; skip_header 1 reads past the file's header.
  // [out] stream.
  void (*open_read)(const int* guise, const int* format, const char* key, const int* key_length,
                    const int* skip_header, int* stream, int* status) = nullptr;
  // Makes the file of key and writes its header, part 2 of which is the kernel's header text
  // (header_length characters of ';'-terminated fields). [out] stream.
  void (*open_write)(const int* guise, const int* format, const char* key,
                     const int* key_length, const char* header, const int* header_length,
                     int* stream, int* status) = nullptr;
  // Closes the stream; PSK_FR_CLOSE_DROP removes a file being written.
  void (*close)(const int* guise, const int* stream, const int* action, int* status) = nullptr;
  // Binary: up to max bytes; text: one line without its line end (at most max characters).
  // [out] buffer, count read. PSK_FR_END_OF_FILE when nothing is left.
  void (*read)(const int* guise, const int* stream, const int* max, char* buffer, int* count,
               int* status) = nullptr;
  void (*write)(const int* guise, const int* stream, const int* count, const char* buffer,
                int* status) = nullptr;
  // Opens the session's roll-back file for update. [out] size available, stream.
  void (*open_rollback)(const int* min_size, const int* max_size, int* size, int* stream,
                        int* status) = nullptr;
  // Position of the roll-back file, in bytes from its start.
  void (*seek)(const int* guise, const int* stream, const int64_t* position, int* status) =
      nullptr;
  void (*tell)(const int* guise, const int* stream, int64_t* position, int* status) = nullptr;
  psk_fr_foreign_create_fn curve_create = nullptr;
  psk_fr_foreign_eval_fn curve_evaluate = nullptr;
  psk_fr_foreign_param_fn curve_parameterise = nullptr;
  psk_fr_foreign_create_fn surface_create = nullptr;
  psk_fr_foreign_eval_fn surface_evaluate = nullptr;
  psk_fr_foreign_param_fn surface_parameterise = nullptr;
  // Kept empty.
  void* reserved[2] = {nullptr, nullptr};
};
