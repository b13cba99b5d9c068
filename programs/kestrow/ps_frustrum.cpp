/*
 * Supplies the callbacks through which the Parasolid kernel reaches files, memory and foreign
 * geometry, gathered into one table by fill_ps_frustrum. An open turns the kernel's key into a
 * file name, opens the file and records it in a process-wide vector; the stream number handed back
 * is how later reads, writes, seeks and closes find the entry. Outcomes travel only through the
 * status argument, so an open that fails also hands back stream 0. Most written files take their
 * final name at a good close, and whatever is still open when the kernel stops is discarded or
 * just closed. The vector is shared without a lock, so calls must come one at a time.
 */
#include "programs/kestrow/ps_frustrum.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/file_utils.h"
#include "framework/output_temporaries.h"

namespace {

// Inclusive limit on the key alone. The name limit below is tighter in practice: with the eight
// characters of ".xmt_txt" a key may have at most 247.
constexpr int kMaxKey = 256;
// Exclusive limit on the finished name, folder and suffixes included: 255 characters pass, 256 do
// not.
constexpr int kMaxName = 256;
// Exclusive limit on schema folder plus key, tested before the suffixes are added.
constexpr int kMaxSchemaPath = 255;

// The mode decides which callbacks accept a stream: reading refuses MODE_WRITE, writing refuses
// MODE_READ, and seek and tell take MODE_ROLLBACK alone.
enum file_mode { MODE_READ = 1, MODE_WRITE = 2, MODE_ROLLBACK = 3 };

// A null file marks the entry as free. When replacement.file is set it is the same handle as file,
// so the entry must be ended through the replacement functions and not by fclose as well.
struct open_file {
  FILE* file = nullptr;
  int guise = 0;
  int format = 0;
  int mode = 0;
  std::string name;
  std::string key;
  // Written beside the file and put in its place on a good close (empty: written in place).
  replacement_file replacement;
  // Bytes a file being read holds: reads end there, whatever the file does after the open.
  long long left = 0;
};

// Streams are indices + 1; a closed entry is left empty and used again.
std::vector<open_file> files;

// The kernel reports a failed open by a code alone; the file and the system's reason are
// kept for the run log.
std::string write_open_failure;

// Gives null for a null, out-of-range or closed stream. The pointer goes into the vector, so it
// must not be kept across add_file, which may move the entries.
open_file* stream_file(const int* stream) {
  if (!stream || *stream < 1 || *stream > static_cast<int>(files.size())) return nullptr;
  open_file* f = &files[static_cast<size_t>(*stream - 1)];
  return f->file ? f : nullptr;
}

// Takes the lowest free entry before growing the vector, so stream numbers come back: with 1, 2
// and 3 open, closing 2 makes the next open return 2.
int add_file(open_file f) {
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i].file) {
      files[i] = std::move(f);
      return static_cast<int>(i) + 1;
    }
  }
  files.push_back(std::move(f));
  return static_cast<int>(files.size());
}

void set(int* status, int value) {
  if (status) *status = value;
}

// Null means the guise has no file name of its own. PSK_FR_ROLLBACK falls there too, because
// fr_open_rollback builds its name without a key.
const char* guise_suffix(int guise) {
  switch (guise) {
    case PSK_FR_SNAPSHOT: return ".snp";
    case PSK_FR_JOURNAL: return ".jnl";
    case PSK_FR_TRANSMIT:
    case PSK_FR_TRANSMIT_BARE: return ".xmt";
    case PSK_FR_SCHEMA: return ".sch";
    case PSK_FR_PARTITION: return ".xmp";
    case PSK_FR_DELTAS: return ".xmd";
    case PSK_FR_DEBUG_REPORT: return ".xml";
    case PSK_FR_MESH: return ".xmm";
    default: return nullptr;
  }
}

// Gives a word even for an unlisted guise, since the header code appends the result to a string
// and a null would break that.
const char* guise_word(int guise) {
  switch (guise) {
    case PSK_FR_ROLLBACK: return "rollback";
    case PSK_FR_SNAPSHOT: return "snapshot";
    case PSK_FR_JOURNAL: return "journal";
    case PSK_FR_TRANSMIT:
    case PSK_FR_TRANSMIT_BARE: return "transmit";
    case PSK_FR_SCHEMA: return "schema";
    case PSK_FR_PARTITION: return "transmit_partition";
    case PSK_FR_DELTAS: return "transmit_deltas";
    case PSK_FR_DEBUG_REPORT: return "debug_report";
    case PSK_FR_MESH: return "mesh";
    default: return "unknown";
  }
}

const char* format_word(int format) {
  return format == PSK_FR_BINARY ? "binary" : format == PSK_FR_TEXT ? "text" : "unknown";
}

// 80 characters: two asterisks, 52 letters and 26 asterisks. fr_open_read compares a file's first
// line with it to recognise a header, so writer and reader must keep sharing this function.
std::string header_line_1() {
  std::string s = "**";
  for (char c = 'A'; c <= 'Z'; ++c) s += c;
  for (char c = 'a'; c <= 'z'; ++c) s += c;
  return s + std::string(26, '*');
}

// ---- session and memory ----

void fr_start(int* status) { set(status, PSK_FR_OK); }
void fr_abort(int* status) { set(status, PSK_FR_OK); }

// Files still open here were not closed by the kernel, so their replacements are dropped rather
// than committed.
void fr_stop(int* status) {
  close_ps_files();
  set(status, PSK_FR_OK);
}

// A request for 0 bytes gets one byte, because malloc(0) may return null and that would be
// reported as lack of memory.
void fr_alloc(const int* nbytes, void** memory, int* status) {
  if (!memory || !nbytes || *nbytes < 0) {
    set(status, PSK_FR_NO_MEMORY);
    return;
  }
  *memory = std::malloc(*nbytes > 0 ? static_cast<size_t>(*nbytes) : 1);
  set(status, *memory ? PSK_FR_OK : PSK_FR_NO_MEMORY);
}

// The size is not needed by free; the caller's pointer is nulled so that a second call does
// nothing.
void fr_free(const int*, void** memory, int* status) {
  if (memory) {
    std::free(*memory);
    *memory = nullptr;
  }
  set(status, PSK_FR_OK);
}

// kestrow draws nothing.
void fr_graphics(const psk_fr_graphics*, int* status) { set(status, PSK_FR_OK); }

// ---- files ----

void fr_open_read(const int* guise, const int* format, const char* key, const int* key_length,
                  const int* skip_header, int* stream, int* status) {
  // Cleared before any check, so a failed open leaves a number that stream_file refuses.
  if (stream) *stream = 0;
  if (!guise || !format || !key_length || !stream) return set(status, PSK_FR_BAD_GUISE);
  std::string name;
  int rc = ps_key_file_name(*guise, *format, 0, key, *key_length, &name);
  if (rc != PSK_FR_OK) return set(status, rc);
  FILE* file = std::fopen(name.c_str(), *format == PSK_FR_TEXT ? "r" : "rb");
  if (!file) return set(status, PSK_FR_OPEN_FAIL);
  // Only a regular file has a size to read up to: a device or a pipe (a link to /dev/zero)
  // reads as empty instead of without end.
  struct stat st;
  // Taken once, at the open: bytes appended later are not read.
  const long long size =
      fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
  if (size > 0 && skip_header && *skip_header) {
    // A file that does not start with the header is read from its start.
    const std::string first = header_line_1();
    // Lines longer than the buffer arrive in pieces, which does no harm here because only the
    // start of the first line and of the end marker matter.
    std::vector<char> line(4096);
    bool header = false;
    if (std::fgets(line.data(), static_cast<int>(line.size()), file) &&
        std::strncmp(line.data(), first.c_str(), first.size()) == 0) {
      header = true;
      // Stops just after the end marker. If the marker is missing, this runs to the end of the
      // file and the stream then reads as empty.
      while (std::fgets(line.data(), static_cast<int>(line.size()), file))
        if (std::strncmp(line.data(), "**END_OF_HEADER", 15) == 0) break;
    }
    // Gives back the line consumed by the test and clears the end-of-file state a short file may
    // have set.
    if (!header) std::rewind(file);
  }
  open_file f;
  f.file = file;
  f.guise = *guise;
  f.format = *format;
  f.mode = MODE_READ;
  f.name = name;
  f.key.assign(key, static_cast<size_t>(*key_length));
  // What remains is counted from after the header: in a file of 1000 bytes whose header takes 600,
  // left is 400. A failed ftello gives -1 and so 0 bytes.
  const long long at = ftello(file);
  f.left = at >= 0 && at < size ? size - at : 0;
  *stream = add_file(std::move(f));
  set(status, PSK_FR_OK);
}

void fr_open_write(const int* guise, const int* format, const char* key, const int* key_length,
                   const char* header, const int* header_length, int* stream, int* status) {
  // Cleared first, so the text describes the latest write open only. A refused key or a failed
  // header write leaves it empty.
  write_open_failure.clear();
  if (stream) *stream = 0;
  if (!guise || !format || !key_length || !stream) return set(status, PSK_FR_BAD_GUISE);
  std::string name;
  int rc = ps_key_file_name(*guise, *format, 1, key, *key_length, &name);
  if (rc != PSK_FR_OK) return set(status, rc);
  // Binary mode on every file, so each line ends with a single line feed. A journal or a
  // debug report tells what happened up to a crash, so it is written in place; any other
  // file is made beside its name and replaces the earlier one only when it is complete.
  open_file f;
  // Stays null when either way of opening fails, so one test below covers both.
  FILE* file = nullptr;
  if (*guise == PSK_FR_JOURNAL || *guise == PSK_FR_DEBUG_REPORT) {
    file = std::fopen(name.c_str(), "wb");
  } else if (open_replacement_file(name.c_str(), &f.replacement) == 0) {
    file = f.replacement.file;
  }
  if (!file) {
    write_open_failure = name + " - " + std::strerror(errno);
    return set(status, PSK_FR_OPEN_FAIL);
  }
  const std::string k(key, static_cast<size_t>(*key_length));
  std::string text;
  // A debug report is XML, so it begins with the XML declaration and gets no Parasolid header.
  if (*guise == PSK_FR_DEBUG_REPORT) {
    text = "<?xml version=\"1.0\" ?>\n";
  } else {
    std::string part2;
    if (header && header_length && *header_length > 0)
      part2.assign(header, static_cast<size_t>(*header_length));
    text = ps_file_header(*guise, *format, k, name, part2);
  }
  // The flush brings out a full disk now, while the open can still be refused, instead of at some
  // later write.
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
    // Dropping the replacement leaves an earlier file of that name untouched. A file written in
    // place has already lost its old content, so the partial one is removed.
    if (f.replacement.file) {
      drop_replacement_file(&f.replacement);
    } else {
      std::fclose(file);
      std::remove(name.c_str());
    }
    return set(status, PSK_FR_WRITE_FAIL);
  }
  f.file = file;
  f.guise = *guise;
  f.format = *format;
  f.mode = MODE_WRITE;
  f.name = name;
  f.key = k;
  *stream = add_file(std::move(f));
  set(status, PSK_FR_OK);
}

void fr_close(const int*, const int* stream, const int* action, int* status) {
  open_file* f = stream_file(stream);
  if (!f) return set(status, PSK_FR_BAD_STREAM);
  // A roll-back file goes whatever the action says. A written file goes only on request, and the
  // action has no effect on a file being read.
  const bool drop = f->mode == MODE_ROLLBACK ||
                    (f->mode == MODE_WRITE && action && *action == PSK_FR_CLOSE_DROP);
  bool failed = false;
  if (f->replacement.file) {
    // A replacement that cannot be completed goes; the earlier file stays.
    if (drop)
      drop_replacement_file(&f->replacement);
    else
      failed = commit_replacement_file(&f->replacement) != 0;
  } else {
    // Buffered bytes may reach the disk only here, so this result is the last chance to notice a
    // failed write. The entry is freed even then, because a FILE may not be used after fclose.
    failed = std::fclose(f->file) != 0;
    if (f->mode == MODE_ROLLBACK) drop_output_temporary(f->name);
    else if (drop) std::remove(f->name.c_str());
  }
  *f = open_file{};
  set(status, failed ? PSK_FR_CLOSE_FAIL : PSK_FR_OK);
}

void fr_read(const int*, const int* stream, const int* max, char* buffer, int* count,
             int* status) {
  if (count) *count = 0;
  open_file* f = stream_file(stream);
  // Roll-back streams pass as well, since they are both written and read.
  if (!f || f->mode == MODE_WRITE) return set(status, PSK_FR_BAD_STREAM);
  if (!max || *max < 1 || !buffer || !count) return set(status, PSK_FR_READ_FAIL);
  size_t room = static_cast<size_t>(*max);
  // The byte limit holds for MODE_READ only. A roll-back file grows while it is open and its left
  // stays 0, so testing it would make every read look like the end.
  if (f->mode == MODE_READ) {
    if (f->left <= 0) return set(status, PSK_FR_END_OF_FILE);
    if (static_cast<long long>(room) > f->left) room = static_cast<size_t>(f->left);
  }
  if (f->format == PSK_FR_TEXT && f->mode == MODE_READ) {
    // One line, at most max characters, every byte of it (a 0 byte too); the line end is
    // not handed over, and the rest of a longer line stays for the next read.
    size_t n = 0;
    // With max 4, "abcdef" and a line feed come back as "abcd" and then "ef". An empty line gives
    // count 0 with PSK_FR_OK, so a caller must tell the end of the file by the status and not by
    // the count.
    int c = EOF;
    while (n < room && f->left > 0 && (c = getc_unlocked(f->file)) != EOF) {
      --f->left;
      if (c == '\n') break;
      buffer[n++] = static_cast<char>(c);
    }
    if (c == EOF && std::ferror(f->file)) return set(status, PSK_FR_READ_FAIL);
    // Reached when the file became shorter after the open. If some characters were read first,
    // they are handed over and the end is reported by the next call.
    if (c == EOF && n == 0) return set(status, PSK_FR_END_OF_FILE);
    // Without this look ahead, a line of exactly max characters would be followed by an empty line
    // that is not in the file.
    if (c != '\n' && n == room && f->left > 0) {
      // A full piece: its line end, when it comes next, goes with it.
      const int next = getc_unlocked(f->file);
      // left drops only when the line feed is really consumed; a character pushed back is still to
      // be read and must stay counted.
      if (next == '\n')
        --f->left;
      else if (next != EOF)
        std::ungetc(next, f->file);
      // Marks the line as complete, so the test below also drops a carriage return that filled the
      // last place of the buffer.
      if (next == '\n') c = '\n';
    }
    // Only a carriage return directly before a line feed is dropped; one elsewhere in the line is
    // data.
    if (c == '\n' && n > 0 && buffer[n - 1] == '\r') --n;
    *count = static_cast<int>(n);
    return set(status, PSK_FR_OK);
  }
  // Binary and roll-back reads may return fewer bytes than asked and still succeed. Only a read of
  // nothing becomes an end or an error.
  const size_t got = std::fread(buffer, 1, room, f->file);
  if (f->mode == MODE_READ) f->left -= static_cast<long long>(got);
  *count = static_cast<int>(got);
  if (got == 0) return set(status, std::ferror(f->file) ? PSK_FR_READ_FAIL : PSK_FR_END_OF_FILE);
  set(status, PSK_FR_OK);
}

void fr_write(const int*, const int* stream, const int* count, const char* buffer, int* status) {
  open_file* f = stream_file(stream);
  if (!f || f->mode == MODE_READ) return set(status, PSK_FR_BAD_STREAM);
  // A count of 0 is a valid write and may come with a null buffer.
  if (!count || *count < 0 || (*count > 0 && !buffer)) return set(status, PSK_FR_WRITE_FAIL);
  const size_t n = static_cast<size_t>(*count);
  // Success means the bytes were accepted into the buffer; a full disk may show only in fr_close.
  if (std::fwrite(buffer, 1, n, f->file) != n) return set(status, PSK_FR_WRITE_FAIL);
  // A journal or debug report tells what happened up to a crash.
  if ((f->guise == PSK_FR_JOURNAL || f->guise == PSK_FR_DEBUG_REPORT) && std::fflush(f->file) != 0)
    return set(status, PSK_FR_WRITE_FAIL);
  set(status, PSK_FR_OK);
}

// The roll-back file is unique in the temporary folder, so runs side by side never share
// or remove each other's.
void fr_open_rollback(const int* min_size, const int* max_size, int* size, int* stream,
                      int* status) {
  if (stream) *stream = 0;
  if (size) *size = 0;
  if (!stream) return set(status, PSK_FR_BAD_GUISE);
  // Named for this process: a parent that kills it removes it, and so does the next run once
  // a kill outright left it.
  const std::string folder = get_temp_dir_path();
  // Clearing leftovers comes before the new file is made, so this run's own file is not among the
  // candidates.
  remove_stale_pid_named(folder, "rollback_");
  std::string path = folder + pid_named_stem("rollback_") + "XXXXXX";
  // An interrupt or a termination removes it with the run's other temporaries.
  const int fd = make_held_temporary(&path, 0);
  if (fd < 0) return set(status, PSK_FR_OPEN_FAIL);
  // Opened for both directions. C requires a repositioning or flush between a write and a
  // following read, which the kernel's fr_seek call supplies.
  FILE* file = fdopen(fd, "w+b");
  if (!file) {
    // When fdopen fails the descriptor still belongs to this function, so it is closed here before
    // the file is dropped.
    close(fd);
    drop_output_temporary(path);
    return set(status, PSK_FR_OPEN_FAIL);
  }
  open_file f;
  f.file = file;
  f.guise = PSK_FR_ROLLBACK;
  f.format = PSK_FR_BINARY;
  f.mode = MODE_ROLLBACK;
  f.name = path;
  f.key = "rollback";
  *stream = add_file(std::move(f));
  // Only reports a size, nothing is reserved: the maximum if positive, else the minimum. A minimum
  // of 1000 with a maximum of 0 gives 1000.
  if (size) *size = max_size && *max_size > 0 ? *max_size : (min_size ? *min_size : 0);
  set(status, PSK_FR_OK);
}

void fr_seek(const int*, const int* stream, const int64_t* position, int* status) {
  open_file* f = stream_file(stream);
  // Other files are refused because moving their position would put the left count of a read file
  // out of step.
  if (!f || f->mode != MODE_ROLLBACK) return set(status, PSK_FR_BAD_STREAM);
  if (!position || *position < 0 || fseeko(f->file, static_cast<off_t>(*position), SEEK_SET) != 0)
    return set(status, PSK_FR_SEEK_FAIL);
  set(status, PSK_FR_OK);
}

void fr_tell(const int*, const int* stream, int64_t* position, int* status) {
  open_file* f = stream_file(stream);
  if (!f || f->mode != MODE_ROLLBACK || !position) return set(status, PSK_FR_BAD_STREAM);
  const off_t at = ftello(f->file);
  if (at < 0) return set(status, PSK_FR_SEEK_FAIL);
  *position = static_cast<int64_t>(at);
  set(status, PSK_FR_OK);
}

// ---- foreign geometry: the kernel example's sample keys only ----

constexpr const char* kCurveKeys[] = {"SDL/sine", "SDL/helix"};
constexpr const char* kSurfaceKeys[] = {"SDL/franke", "SDL/incline", "SDL/corrugated"};
constexpr double kPi = 3.14159265358979323846;

// Handles: curves 1 and 2, surfaces 11 to 13.
template <size_t N>
int key_handle(const char* key, const int* key_length, const char* const (&keys)[N], int base) {
  // 0 stands for an unknown key, so no base may be 0. The match is exact, case included:
  // "SDL/incline" is index 1 and gives 11 + 1 = 12. Reordering a key table changes the handles,
  // which the evaluators test as plain numbers.
  if (!key || !key_length || *key_length < 1) return 0;
  const std::string k(key, static_cast<size_t>(*key_length));
  for (size_t i = 0; i < N; ++i)
    if (k == keys[i]) return base + static_cast<int>(i);
  return 0;
}

void fr_curve_create(const char* key, const int* key_length, const int*, const int*, const int*,
                     const double*, int* handle, int* status) {
  // The remaining arguments are ignored, so a handle holds no data: the same key gives the same
  // handle each time and nothing needs freeing.
  const int h = key_handle(key, key_length, kCurveKeys, 1);
  if (handle) *handle = h;
  set(status, h ? PSK_FR_OK : PSK_FR_BAD_KEY);
}

void fr_surface_create(const char* key, const int* key_length, const int*, const int*,
                       const int*, const double*, int* handle, int* status) {
  const int h = key_handle(key, key_length, kSurfaceKeys, 11);
  if (handle) *handle = h;
  set(status, h ? PSK_FR_OK : PSK_FR_BAD_KEY);
}

// Sine: (t, sin t, 0) over [0, 2 pi]; helix: (cos t, sin t, t / (2 pi)) over [0, 4 pi].
void fr_curve_evaluate(const int* handle, const double* t, const int* nderiv, double* out,
                       int* status) {
  if (!handle || (*handle != 1 && *handle != 2)) return set(status, PSK_FR_BAD_HANDLE);
  if (!t || !nderiv || *nderiv < 0 || *nderiv > 2 || !out) return set(status, PSK_FR_BAD_GUISE);
  const double u = *t, c = std::cos(u), s = std::sin(u);
  // Row d holds the derivative of order d as x, y, z. The sine at t = 0 gives the point (0, 0, 0),
  // the first derivative (1, 1, 0) and a zero second derivative.
  double p[3][3];
  if (*handle == 1) {
    double v[3][3] = {{u, s, 0}, {1, c, 0}, {0, -s, 0}};
    std::memcpy(p, v, sizeof p);
  } else {
    double v[3][3] = {{c, s, u / (2 * kPi)}, {-s, c, 1 / (2 * kPi)}, {-c, -s, 0}};
    std::memcpy(p, v, sizeof p);
  }
  // Writes 3 x (nderiv + 1) values, so out must have room for 9 at the highest order.
  for (int d = 0; d <= *nderiv; ++d)
    for (int k = 0; k < 3; ++k) out[3 * d + k] = p[d][k];
  set(status, PSK_FR_OK);
}

void fr_curve_parameterise(const int* handle, double* range, int* periodic, int* status) {
  if (!handle || (*handle != 1 && *handle != 2)) return set(status, PSK_FR_BAD_HANDLE);
  if (range) {
    range[0] = 0;
    // Two turns for the helix: z climbs by 1 each turn and ends at 2.
    range[1] = *handle == 1 ? 2 * kPi : 4 * kPi;
  }
  // Neither curve closes on itself, because x grows along the sine and z along the helix.
  if (periodic) periodic[0] = 0;
  set(status, PSK_FR_OK);
}

// Height fields z = f(u, v) over the unit square: Franke's function, the incline z = u,
// and the corrugation z = sin(2 pi u) / 10. [out] f, fu, fv, fuu, fuv, fvv.
void height(int handle, double u, double v, double f[6]) {
  // Zeroed first, so the two simple surfaces set only the terms that differ from 0, and Franke's
  // function can add up its four terms.
  for (int k = 0; k < 6; ++k) f[k] = 0;
  if (handle == 12) {
    f[0] = u;
    f[1] = 1;
    return;
  }
  // Depends on u alone, so the entries in v stay 0. At u = 0.25 the height is 0.1, the slope 0 and
  // the second derivative about -3.95.
  if (handle == 13) {
    const double w = 2 * kPi;
    f[0] = std::sin(w * u) / 10;
    f[1] = w * std::cos(w * u) / 10;
    f[3] = -w * w * std::sin(w * u) / 10;
    return;
  }
  // Franke: four terms c exp(q), q = -(a (9u - b)^2 + d (9v - g)^2), the second one with
  // d (9v - g) in place of the square in v.
  struct term {
    double c, a, b, d, g;
    bool linear_v;
  };
  static constexpr term kTerms[] = {{0.75, 0.25, 2, 0.25, 2, false},
                                    {0.75, 1.0 / 49, -1, 0.1, -1, true},
                                    {0.5, 0.25, 7, 0.25, 3, false},
                                    {-0.2, 1, 4, 1, 7, false}};
  for (const term& t : kTerms) {
    const double x = 9 * u - t.b, y = 9 * v - t.g;
    const double q = -(t.a * x * x + (t.linear_v ? t.d * y : t.d * y * y));
    // Derivatives of the exponent by the chain rule: the inner factor 9 gives 2 x 9 = 18 once and
    // 2 x 81 = 162 twice.
    const double qu = -18 * t.a * x, quu = -162 * t.a;
    const double qv = t.linear_v ? -9 * t.d : -18 * t.d * y;
    const double qvv = t.linear_v ? 0 : -162 * t.d;
    const double e = t.c * std::exp(q);
    // Each line is a derivative of c exp(q). At u = v = 2/9 the first term has x = y = 0, so it
    // adds 0.75 to f, nothing to fu, and 0.75 x -40.5 = -30.375 to fuu.
    f[0] += e;
    f[1] += e * qu;
    f[2] += e * qv;
    f[3] += e * (qu * qu + quu);
    // No mixed derivative of q appears, because q is a sum of one part in u and one in v.
    f[4] += e * qu * qv;
    f[5] += e * (qv * qv + qvv);
  }
}

void fr_surface_evaluate(const int* handle, const double* uv, const int* nderiv, double* out,
                         int* status) {
  if (!handle || *handle < 11 || *handle > 13) return set(status, PSK_FR_BAD_HANDLE);
  if (!uv || !nderiv || *nderiv < 0 || *nderiv > 2 || !out) return set(status, PSK_FR_BAD_GUISE);
  double f[6];
  height(*handle, uv[0], uv[1], f);
  // The surface point is (u, v, f), so x and y have constant first derivatives and only z carries
  // the higher ones. Row order: point, u, v, uu, uv, vv.
  const double rows[6][3] = {{uv[0], uv[1], f[0]}, {1, 0, f[1]}, {0, 1, f[2]},
                             {0, 0, f[3]},         {0, 0, f[4]}, {0, 0, f[5]}};
  // Order 0, 1 or 2 needs 1, 3 or 6 rows, so out must hold 3, 9 or 18 values.
  const int n = *nderiv == 0 ? 1 : *nderiv == 1 ? 3 : 6;
  for (int r = 0; r < n; ++r)
    for (int k = 0; k < 3; ++k) out[3 * r + k] = rows[r][k];
  set(status, PSK_FR_OK);
}

void fr_surface_parameterise(const int* handle, double* range, int* periodic, int* status) {
  if (!handle || *handle < 11 || *handle > 13) return set(status, PSK_FR_BAD_HANDLE);
  // Order: lowest and highest u, then lowest and highest v. The evaluator does not hold its input
  // to this range.
  if (range) {
    range[0] = 0;
    range[1] = 1;
    range[2] = 0;
    range[3] = 1;
  }
  if (periodic) periodic[0] = periodic[1] = 0;
  set(status, PSK_FR_OK);
}

}  // namespace

// Key "part" as text gives "part.xmt_txt" for a transmit file and "part.xmt" for the bare guise.
// On a refusal the name is left empty.
int ps_key_file_name(int guise, int format, int writing, const char* key, int key_length,
                     std::string* name) {
  if (name) name->clear();
  const char* suffix = guise_suffix(guise);
  if (!suffix || !name) return PSK_FR_BAD_GUISE;
  if (!key || key_length < 0 || key_length > kMaxKey) return PSK_FR_BAD_NAME;
  // Built from the length, because the key need not end with a zero byte.
  std::string n(key, static_cast<size_t>(key_length));
  if (guise == PSK_FR_SCHEMA) {
    const char* folder = std::getenv("P_SCHEMA");
    if (folder && *folder) {
      std::string joined = folder;
      if (joined.back() != '/' && joined.back() != '\\') joined += '/';
      joined += n;
      // A folder that makes the path too long is ignored, and the schema is then looked for under
      // its bare key.
      if (joined.size() < kMaxSchemaPath) n = joined;
    }
  }
  n += suffix;
  // A debug report gets the format suffix only when read: "part.xml" is written, while a text read
  // looks for "part.xml_txt".
  const bool format_suffix =
      guise != PSK_FR_TRANSMIT_BARE && !(writing && guise == PSK_FR_DEBUG_REPORT);
  if (format_suffix) {
    if (format == PSK_FR_TEXT)
      n += "_txt";
    else if (format == PSK_FR_BINARY)
      n += "_bin";
  }
  if (n.size() >= kMaxName || n.empty() || n[0] == ' ') return PSK_FR_BAD_NAME;
  // Printable ASCII only. The name contains the whole key, so this also keeps line breaks out of
  // the KEY= and FILE= lines of the header.
  for (unsigned char c : n)
    if (c < 32 || c > 126) return PSK_FR_BAD_NAME;
  *name = n;
  return PSK_FR_OK;
}

std::string ps_file_header(int guise, int format, const std::string& key,
                           const std::string& file_name, const std::string& kernel_text) {
  std::string h = header_line_1() + "\n";
  h += "**PARASOLID ";
  // Collects the 32 printable characters that are neither letters, digits nor the space. With the
  // 12 leading characters, the digits and 26 asterisks the line is 80 wide like the first.
  for (int c = 33; c <= 126; ++c) {
    const bool punct = (c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || c >= 123;
    if (punct) h += static_cast<char>(c);
  }
  h += "0123456789" + std::string(26, '*') + "\n";
  h += "**PART1;\n";
  // Fixed values, so the header does not vary with the machine, the user or the day.
  static constexpr const char* kFixed[] = {
      "MC=unknown;",   "MC_MODEL=unknown;", "MC_ID=unknown;",
      "OS=unknown;",   "OS_RELEASE=unknown;", "FRU=sdl_parasolid_customer_support;",
      "APPL=parasolid_acceptance_tests;", "SITE=unknown;", "USER=unknown;"};
  for (const char* f : kFixed) h += std::string(f) + "\n";
  h += std::string("FORMAT=") + format_word(format) + ";\n";
  h += std::string("GUISE=") + guise_word(guise) + ";\n";
  h += "KEY=" + key + ";\n";
  h += "FILE=" + file_name + ";\n";
  h += "DATE=unknown;\n";
  h += "**PART2;\n";
  size_t from = 0;
  // Puts each piece on its own line, with its semicolon: "A=1;B=2" becomes "A=1;" and "B=2". The
  // last piece needs no semicolon, since end then falls on the last character.
  while (from < kernel_text.size()) {
    size_t end = kernel_text.find(';', from);
    if (end == std::string::npos) end = kernel_text.size() - 1;
    h += kernel_text.substr(from, end - from + 1) + "\n";
    from = end + 1;
  }
  h += "**PART3;\n";
  h += "**END_OF_HEADER" + std::string(65, '*') + "\n";
  return h;
}

void close_ps_files() {
  for (open_file& f : files) {
    // Entries are emptied and not erased, so their stream numbers are free for the next open.
    if (!f.file) continue;
    if (f.replacement.file) {
      drop_replacement_file(&f.replacement);
    } else {
      // A journal or debug report written in place is closed and kept; only a roll-back file is
      // removed.
      std::fclose(f.file);
      if (f.mode == MODE_ROLLBACK) drop_output_temporary(f.name);
    }
    f = open_file{};
  }
}

std::string ps_write_open_failure() { return write_open_failure; }

std::string ps_rollback_file_name() {
  // Gives the first roll-back file still open, or an empty string once it has been closed.
  for (const open_file& f : files)
    if (f.file && f.mode == MODE_ROLLBACK) return f.name;
  return "";
}

void fill_ps_frustrum(psk_frustrum* table) {
  if (!table) return;
  *table = psk_frustrum{};
  table->start = fr_start;
  table->abort = fr_abort;
  table->stop = fr_stop;
  table->alloc = fr_alloc;
  table->free = fr_free;
  // All drawing entries share the one callback that reports success and does nothing.
  for (psk_fr_graphics_fn& g : table->graphics) g = fr_graphics;
  table->open_read = fr_open_read;
  table->open_write = fr_open_write;
  table->close = fr_close;
  table->read = fr_read;
  table->write = fr_write;
  table->open_rollback = fr_open_rollback;
  table->seek = fr_seek;
  table->tell = fr_tell;
  table->curve_create = fr_curve_create;
  table->curve_evaluate = fr_curve_evaluate;
  table->curve_parameterise = fr_curve_parameterise;
  table->surface_create = fr_surface_create;
  table->surface_evaluate = fr_surface_evaluate;
  table->surface_parameterise = fr_surface_parameterise;
}
