/*
 * Assembles the finished part file from the list files that collected the records, then frees the
 * part. The header entity and the graphics records are added first, because they change the counts
 * and the largest coordinate that the header block records. The header block is written next,
 * followed by the five list files, each padded to whole 512-byte blocks so that they start where
 * the directory says. Layouts exist in single and double precision, chosen by c4x_precision, and
 * the REZUR 5 form adds a longer header and an _fd file copied from the installation. The list
 * files are removed only after everything has been written.
 */
#include "dbio/src/rezur/write/part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/graphics_records.h"
#include "dbio/src/rezur/write/part_folder.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "geometry/blocks/mass_properties.h"

namespace rezur_write {

// When this equals kRezur5 an _fd file is written beside the part, and a double-precision part
// gets the 5120-byte header.
int c4x_rezur5 = 0;

namespace {

// While set, this replaces the system clock, so repeated runs can give the same creation stamps.
std::optional<std::tm> g_fixed_clock;

bool is_inch(double u, double within) { return std::fabs(u - 25.4) <= within; }
bool is_mm(double u) { return std::fabs(u - 1.0) <= 0.1; }

// Bytes with big-endian stores at byte offsets, reals in the part precision.
struct byte_image {
  // The stores do not enlarge b, so it must be created large enough for the last field. Bytes that
  // nobody writes stay zero.
  std::vector<unsigned char> b;
  int precision;
  byte_image(size_t n, int p) : b(n, 0), precision(p) {}
  // The offset is a copy: the put functions advance it only here, and callers writing several
  // fields must step it themselves.
  void word(int at, int v) { put_be16(v, b.data(), &at); }
  void int32(int at, int32_t v) { put_be32(v, b.data(), &at); }
  void real(int at, double v) {
    if (precision == 2)
      put_real_double(v, b.data(), &at);
    else
      put_real_single(v, b.data(), &at);
  }
  void reals(int at, std::initializer_list<double> vs) {
    for (double v : vs) {
      real(at, v);
      at += 4 * precision;
    }
  }
  void words(int at, std::initializer_list<int> vs) {
    for (int v : vs) {
      word(at, v);
      at += 2;
    }
  }
  // Characters of the settings (0 for NUL), a word each (double) or two to a word (single).
  int chars(int at, const std::vector<int>& cs) {
    if (precision == 2) {
      for (int c : cs) {
        word(at, c);
        at += 2;
      }
    } else {
      // In single precision each character is raised by 128 and the first of a pair goes into the
      // high byte, so '<' and '>' give 188 * 256 + 190 = 48318. An odd last character is paired
      // with 128, the code of NUL.
      for (size_t i = 0; i < cs.size(); i += 2) {
        const int a = cs[i] + 128;
        const int c = i + 1 < cs.size() ? cs[i + 1] + 128 : 128;
        word(at, a * 256 + c);
        at += 2;
      }
    }
    return at;
  }
  // A 20-character field: the text, a NUL, then NUL and blank pairs.
  int field20(int at, const char* text) {
    std::vector<int> cs;
    for (const char* p = text; *p; ++p) cs.push_back(static_cast<unsigned char>(*p));
    cs.push_back(0);
    while (cs.size() < 20) {
      cs.push_back(0);
      cs.push_back(' ');
    }
    // Padding goes in pairs and can overshoot by one, for example from 3 entries to 21, so the
    // field is cut back to 20. A text of 20 characters or more loses its NUL here.
    cs.resize(20);
    return chars(at, cs);
  }
};

// Writes two words, three ones, and then three groups of three zeros and a one. The zeros are
// merely stepped over, so the image must still be zero there. The block takes 64 bytes in single
// and 124 in double precision.
void block_a(byte_image& s, int at) {
  const int p = s.precision;
  s.words(at, {1, 2});
  at += 4;
  s.reals(at, {1.0, 1.0, 1.0});
  at += 12 * p;
  for (int k = 0; k < 3; ++k) {
    at += 12 * p;
    s.real(at, 1.0);
    at += 4 * p;
  }
}

// write may accept only part of the data, so the rest is offered again. A result of 0 counts as
// failure, which keeps the loop from running for ever.
int write_all(int fd, const unsigned char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, bytes, n);
    if (w <= 0) return -1;
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

// Turns 16-bit words into 512-byte blocks, rounded up: 256 words fill one block, 257 need two, and
// 0 need none.
long long blocks_of(long long words) { return (2 * words + 511) / 512; }

// The first drawing in use decides, even if later ones have more views. The result is at least 1,
// also without any drawing, because the size formula in c4x_header_parameters counts on one view
// or more.
int first_drawing_views(gco_block* block, int count) {
  if (!block) return 1;
  for (int i = 0; i < count && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id >= 0 && s.header && s.header->type == GCO_DRAWING && s.record) {
      const int n = static_cast<const gco::drawing*>(s.record)->view_count;
      return n > 0 ? n : 1;
    }
  }
  return 1;
}

}  // namespace

void c4x_set_clock(const std::tm* fixed) {
  if (fixed)
    g_fixed_clock = *fixed;
  else
    g_fixed_clock.reset();
}

std::tm c4x_local_time() {
  if (g_fixed_clock) return *g_fixed_clock;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  ::localtime_r(&now, &t);
  return t;
}

// Packs year, zero-based month and day into one number. The two constants differ by 32768, which
// marks hours after 12: tm_year 124, tm_mon 2 and tm_mday 15 give 65647 at 14 hours and 32879 at 9
// hours. Hour 12 itself goes with the morning.
int c4x_creation_date(const std::tm& t) {
  return t.tm_year * 512 + t.tm_mon * 32 + t.tm_mday + (t.tm_hour > 12 ? 2080 : -30688);
}

// Seconds on a twelve-hour clock: 13:05:10 gives 3910, just as 1:05:10 does, and the date value
// tells them apart. Hour 12 stays 12, matching the test in c4x_creation_date.
int c4x_creation_time(const std::tm& t) {
  const int h = t.tm_hour > 12 ? t.tm_hour - 12 : t.tm_hour;
  return h * 3600 + t.tm_min * 60 + t.tm_sec;
}

void c4x_model_scales(double units, double* max_coord, double b, double* scale_factor, double* header_scale,
                      double* tolerance) {
  // Doubles from 1 until the largest coordinate is covered, stopping at 32768. A value of 300
  // becomes 512 and is written back to the caller, so later code sees the rounded figure.
  double p = 1.0;
  for (int i = 0; i < 15 && p < *max_coord; ++i) p *= 2.0;
  *max_coord = p;
  *header_scale = 5.0 / (p * units);
  // The band here is a full 1.0 around 25.4, wider than the 0.1 used for the part settings. Units
  // outside it take the decimal ladder further down.
  if (is_inch(units, 1.0)) {
    struct row {
      double bound, scale, t;
    };
    static const row rows[] = {{0.01, 500, 6.5204e-6},     {0.05, 100, 3.26019e-5},   {0.1, 50, 6.5204e-5},
                               {0.5, 10, 2.7308e-4},       {1, 5, 4.491915e-4},       {5, 1, 3.243062e-4},
                               {10, 0.5, 3.243062e-4},     {50, 0.1, 3.815622e-4},    {100, 0.05, 3.815622e-4},
                               {500, 0.01, 4.432084e-4},   {1000, 0.005, 4.432084e-4}, {5000, 0.001, 3.185697e-4},
                               {10000, 0.0005, 3.185697e-4}, {50000, 0.0001, 3.75203e-4}};
    // The rows ascend, so the first bound above b wins. The test is strict: b = 10 passes over the
    // row for 10 and takes scale 0.1 from the row for 50.
    for (const row& r : rows)
      if (b < r.bound) {
        *scale_factor = r.scale;
        *tolerance = r.t;
        return;
      }
    *scale_factor = 0.00005;
    *tolerance = 3.75203e-4;
    return;
  }
  if (b < 0.3) {
    *scale_factor = 1000;
    *tolerance = 1.633764e-4;
    return;
  }
  *tolerance = 4.882812e-4;
  const double bounds[3] = {1.5, 3, 6};
  const double values[3] = {200, 100, 50};
  double ten = 1.0;
  // Each round raises the bounds tenfold and lowers the scales tenfold. For b = 40 the bounds 1.5,
  // 3, 6, 15 and 30 fail and 60 holds, giving 50 / 10 = 5. From 6000000 up, the value after the
  // loop applies.
  for (int g = 0; g < 7; ++g, ten *= 10.0)
    for (int j = 0; j < 3; ++j)
      if (b < bounds[j] * ten) {
        *scale_factor = values[j] / ten;
        return;
      }
  *scale_factor = 0.00002;
}

// Fills a fixed image whose offsets come in pairs, double precision first and single second, while
// pick chooses between inch and other units. A field that is moved or added must be placed in both
// layouts, and the image size must still cover it.
std::vector<unsigned char> c4x_part_settings(double u, double t) {
  const int p = c4x_precision == 2 ? 2 : 1;
  const bool inch = is_inch(u, 0.1);
  const bool d = p == 2;
  byte_image s(d ? 1346 : 962, p);
  auto pick = [&](double a, double b) { return inch ? a : b; };
  s.word(0, 1);
  s.reals(4, {1.0, pick(0.05, 0.125), pick(0.5, 1.25)});
  s.reals(d ? 30 : 18, {u * 0.1, 0, 0, pick(22, 594), pick(17, 420)});
  // The model tolerance is stored only in the double layout; the single one holds 0 here.
  s.real(d ? 82 : 42, d ? t : 0.0);
  s.real(d ? 122 : 62, 1.0);
  if (!d)
    for (int k = 0; k < 17; ++k) s.word(66 + 2 * k, 65535);
  // The units character is the second half of a pair whose first half is NUL.
  if (d)
    s.word(196, inch ? 69 : 77);
  else
    s.chars(102, {0, inch ? 'E' : 'M'});
  s.word(d ? 198 : 104, 1);
  s.real(d ? 224 : 130, 1.0);
  s.word(d ? 276 : 178, 65535);
  s.word(d ? 288 : 186, 256);
  s.real(d ? 290 : 188, pick(0.012, 0.3048));
  s.word(d ? 314 : 200, 65535);
  s.word(d ? 492 : 378, 65535);
  s.word(d ? 504 : 386, 256);
  s.real(d ? 506 : 388, pick(0.012, 0.3048));
  s.word(d ? 530 : 400, 65535);
  int at = d ? 694 : 564;
  s.words(at, {4, 1, 22, 39, 20, 3});
  // field20 returns the offset just past its text, so the next word lands at 746 in double and 596
  // in single precision, directly before the real that follows.
  at = s.field20(at + 12, "-55");
  s.word(at, 1);
  s.real(d ? 748 : 598, pick(0.156, 4.0));
  s.words(d ? 756 : 602, {65535, 65535});
  s.real(d ? 784 : 618, 1.5);
  at = s.chars(d ? 792 : 622, {'<', '>'});
  s.words(at, {24064, 65535});
  s.word(d ? 808 : 636, 9361);
  s.word(d ? 818 : 642, 9);
  s.field20(d ? 820 : 644, "ES.BULLET");
  if (inch)
    s.words(d ? 866 : 670, {0, 2, 4, 2, 1});
  else
    s.words(d ? 866 : 670, {4288, 0, 4, 2, 1});
  s.words(d ? 924 : 704, {49152, 16384, 16384, 3, 3, 3, 3, 2, 2});
  if (inch)
    s.words(d ? 942 : 722, {514, 264});
  else
    s.words(d ? 942 : 722, {260, 514});
  s.words(d ? 946 : 726, {1028, 1});
  if (inch)
    s.reals(d ? 950 : 730, {0.05, 0.15, 3.0, 0.6});
  else
    s.reals(d ? 950 : 730, {1.25, 4.0, 3.0, 0.6});
  block_a(s, d ? 990 : 754);
  block_a(s, d ? 1120 : 824);
  if (inch)
    s.reals(d ? 1250 : 894, {0.75, 0.125, 0.0625, 1.0, 1.0});
  else
    s.reals(d ? 1250 : 894, {19.05, 3.175, 1.58755, 1.0, 1.0});
  s.real(d ? 1322 : 942, 1.0);
  return s.b;
}

// Builds the part's own header entity and leaves its index entry in entry. The caller must write
// that entry to the first place of the index, as nothing here does so.
int dw_part_header_4x(unsigned char entry[16], c4x_part* part, gco_block* block) {
  std::memset(entry, 0, 16);
  int pos = 0;
  put_be16(250, entry, &pos);
  put_be16(128, entry, &pos);
  // record_words is taken before dw_close_entity runs at the end, so the entry holds the count as
  // it stood before this entity was closed.
  put_be32(part->record_words, entry, &pos);
  put_be16(1, entry, &pos);
  c4x_buffer_clear(&part->subrecord_buffer);
  c4x_buffer_clear(&part->record_buffer);
  const int first[3] = {3100, 0, 1};
  if (c4x_buffer_reserve(&part->subrecord_buffer, 340LL * c4x_precision + 666) != 0) return -1;
  c4x_put_shorts(first, 3, &part->subrecord_buffer);
  if (dw_add_srec(4000) != 0) return -1;
  double header_scale = 0;
  // This has to come before the settings are built, because it supplies the tolerance they store.
  // It also rounds c4x_max_coord in place, and the header block reads that value later.
  c4x_model_scales(run_options.units_factor, &c4x_max_coord, part->view_size, &part->scale_factor, &header_scale,
                   &part->model_tolerance);
  const std::vector<unsigned char> settings = c4x_part_settings(run_options.units_factor, part->model_tolerance);
  c4x_buffer_clear(&part->subrecord_buffer);
  if (c4x_put_bytes(settings.data(), static_cast<int>(settings.size()), &part->subrecord_buffer) != 0 ||
      dw_add_srec(4000) != 0)
    return -1;
  double mp[5];
  // Mass properties are optional: if they cannot be computed the header simply goes without them.
  // A zero in mp[0] leaves out just that sub-record, while the other two are still written.
  if (block && block->count > 0 && get_assembly_mprops(block, 0, mp) == 0) {
    if (mp[0] != 0.0 && dw_srec1728(48544, 2, 1, nullptr, &mp[0]) != 0) return -1;
    if (dw_srec1728(48550, 2, 1, nullptr, &mp[1]) != 0 || dw_srec1728(48545, 2, 3, nullptr, &mp[2]) != 0)
      return -1;
  }
  return dw_close_entity(part, 1);
}

void c4x_segment_entry(int type, int first_block, int length, int code, int w1, int w2, unsigned char* out,
                       int precision) {
  // The put functions advance at. The double layout therefore sets it again before most fields to
  // skip the unused halves, while the single layout packs everything into 16 bytes without gaps.
  int at = 0;
  if (precision == 2) {
    std::memset(out, 0, 32);
    at = 2;
    put_be16(type, out, &at);
    put_be32(first_block, out, &at);
    at = 12;
    put_be32(length, out, &at);
    at = 22;
    put_be16(code, out, &at);
    at = 26;
    put_be16(w1, out, &at);
    at = 30;
    put_be16(w2, out, &at);
  } else {
    std::memset(out, 0, 16);
    put_be16(type, out, &at);
    put_be32(first_block, out, &at);
    put_be32(length, out, &at);
    put_be16(code, out, &at);
    put_be16(w1, out, &at);
    put_be16(w2, out, &at);
  }
}

void c4x_header_parameters(unsigned char* out, gco_block* block, int count, const c4x_part* part,
                           double header_scale) {
  const int p = c4x_precision == 2 ? 2 : 1;
  const bool d = p == 2;
  byte_image s(d ? 208 : 100, p);
  const int c = first_drawing_views(block, count);
  s.word(d ? 2 : 0, 22);
  s.int32(d ? 4 : 2, part->creation_date);
  if (d) s.word(10, 16879);
  s.word(d ? 14 : 6, 1);
  s.real(d ? 16 : 8, run_options.units_factor * 0.1);
  // The box is symmetric about the origin and uses the rounded maximum, so dw_part_header_4x must
  // have run before.
  const double m = c4x_max_coord;
  s.reals(d ? 24 : 12, {-m, -m, -m, m, m, m});
  s.real(d ? 72 : 36, header_scale);
  s.word(d ? 86 : 42, 8);
  s.word(d ? 90 : 44, 1);
  s.word(d ? 94 : 46, 2);
  s.word(d ? 98 : 48, d ? 56 : 28);
  // Two entries depend on the number of views c. One view gives 31 and 4; sixteen views give 64 +
  // 27 + 1 = 92 and 19, as the division adds one for each further fifteen views.
  const int list[18] = {18, 3, 1, 4 * c + 27 + (c - 1) / 15, 8, c + 3, 17, 1, 3, 5, 6, 7, 8, 9, 10, 11, 0, 2};
  for (int k = 0; k < 18; ++k) s.word((d ? 102 : 50) + k * (d ? 4 : 2), list[k]);
  s.word(d ? 174 : 86, 1);
  s.word(d ? 178 : 88, 2);
  if (d)
    s.int32(180, -1);
  else
    s.word(90, 65535);
  s.word(d ? 186 : 92, d ? 6 : 5);
  s.word(d ? 190 : 94, 1);
  s.word(d ? 194 : 96, 16);
  s.word(d ? 198 : 98, 256);
  if (d) s.word(206, 8);
  std::memcpy(out, s.b.data(), s.b.size());
}

namespace {

void directory(unsigned char* out, const c4x_part* part, int first, int p) {
  const long long words[5] = {part->index_count * 8LL, part->record_words,
                              (part->matrix_count - 1) * 28LL * p, (part->graphics_index_count - 1) * 8LL,
                              part->graphics_words};
  // The first length leaves out the closing zero entry of the index, while words counts it for the
  // space taken. With index_count 33 the length is 256 words, one block, but 264 words are written
  // and take two. Using the length for placement would put all later segments a block too early.
  const long long lengths[5] = {(part->index_count - 1) * 8LL, part->record_words,
                                (part->matrix_count - 1) * 28LL * p, (part->graphics_index_count - 1) * 8LL,
                                part->graphics_words};
  const int codes[7] = {145, 167, 168, 170, 188, 189, 191};
  const int types[7] = {1, 2, 3, 4, 5, 7, 12};
  long long block = first;
  for (int k = 0; k < 7; ++k) {
    const long long len = k < 5 ? lengths[k] : 0;
    c4x_segment_entry(types[k], static_cast<int>(block), static_cast<int>(len), codes[k], 0, 0, out + k * 16 * p,
                      p);
    // Only the first five segments occupy space, so the last two entries have length 0 and both
    // point at the block after the data.
    if (k < 5) block += blocks_of(words[k]);
  }
}

}  // namespace

std::vector<unsigned char> c4x_header_block_4x(const c4x_part* part, gco_block* block, int count,
                                               double header_scale) {
  const int p = c4x_precision == 2 ? 2 : 1;
  byte_image h(512 * static_cast<size_t>(p), p);
  if (p == 2) {
    h.word(0, 65535);
    h.word(2, 1);
    h.word(6, 256);
    h.word(10, 1);
    h.word(62, 7);
  } else {
    h.word(0, 16900);
    h.word(2, 256);
    h.word(4, 1);
    h.word(30, 7);
  }
  // The header takes p blocks of 512 bytes, and blocks are counted from 0, so the first segment
  // starts at block p.
  directory(h.b.data() + (p == 2 ? 64 : 32), part, p, p);
  c4x_header_parameters(h.b.data() + (p == 2 ? 576 : 288), block, count, part, header_scale);
  return h.b;
}

std::vector<unsigned char> c4x_header_block_c5(const c4x_part* part, gco_block* block, int count,
                                               double header_scale) {
  // The image is fixed at double precision, and c4x_header_parameters follows c4x_precision, so
  // this form may be used only for double-precision parts. Its 5120 bytes are ten blocks, hence
  // the first segment at block 10.
  byte_image h(5120, 2);
  h.word(0, 32768);
  h.word(6, 1280);
  h.word(10, 3);
  h.word(38, 16900);
  h.word(42, 1);
  h.word(46, 7);
  h.words(48, {65535, 65535, 65535, 65535});
  directory(h.b.data() + 64, part, 10, 2);
  c4x_header_parameters(h.b.data() + 576, block, count, part, header_scale);
  h.word(1030, 1);
  return h.b;
}

void c4x_write_fd_file(const std::string& folder) {
  const char* inst = std::getenv("QV_INST");
  // Without QV_INST the POSIX fallback folder of the installation is used.
  std::string dir = inst ? inst : "/usr/corvane";
  // A set QV_INST must have 2 to 225 characters. Otherwise the default folder is used and
  // write_status is raised, but the copy still goes ahead.
  if (inst && (std::strlen(inst) < 2 || std::strlen(inst) > 225)) {
    progress_error("Error - Installation Directory Path too long\n");
    progress_error("        Looking in default directory /usr/corvane\n");
    run_status.write_status = 1;
    dir = "/usr/corvane";
  }
  const double u = run_options.units_factor;
  std::string data = dir + "/data/rezur/rezur5_fdata";
  if (is_mm(u)) {
    data += ".mm";
    progress_info("Model units mm using %s\n", data.c_str());
  } else if (is_inch(u, 0.1)) {
    data += ".inch";
    progress_info("Model units inch using %s\n", data.c_str());
  } else {
    progress_info("Unknown model units using %s\n", data.c_str());
  }
  const std::string fd_path = c4x_part_path(folder, "_fd");
  // The _fd file is created before the data file is opened, so a missing data file leaves an empty
  // _fd. Failures here reach the caller only through write_status.
  const int out = ::open(fd_path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0644);
  if (out < 0) {
    progress_error("Cannot create required _fd file\n");
    run_status.write_status = 1;
    return;
  }
  const int in = ::open(data.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    progress_error("%s missing\n", data.c_str());
    progress_error("Cannot create required _fd file\n");
    run_status.write_status = 1;
    ::close(out);
    return;
  }
  std::vector<unsigned char> buf(5120);
  // Copies at most ten pieces of 5120 bytes, 51200 in all; anything beyond that in the data file
  // is left out.
  for (int k = 0; k < 10; ++k) {
    size_t got = 0;
    // read may return less than was asked for, so the piece is filled in a loop and a short one
    // really means the end of the data or a read error.
    while (got < buf.size()) {
      const ssize_t r = ::read(in, buf.data() + got, buf.size() - got);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    if (got > 0 && write_all(out, buf.data(), got) != 0) {
      progress_error("Failure to write data to _fd file\n");
      progress_error("Cannot create required _fd file\n");
      run_status.write_status = 1;
      break;
    }
    if (got < buf.size()) {
      // Only a first piece that is not full counts as an error. A later short piece is taken as
      // the normal end of the file.
      if (k == 0) {
        progress_error("%s read error\n", data.c_str());
        progress_error("Cannot create required _fd file\n");
        run_status.write_status = 1;
      }
      break;
    }
  }
  ::close(in);
  ::close(out);
}

int c4x_write_part_files(c4x_part* part, gco_block* block, int count) {
  if (!part) return -1;
  c4x_reopen_list_files(part);
  const std::string pd_path = c4x_part_path(part->folder, "_pd");
  const int pd = ::open(pd_path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0644);
  if (pd < 0) {
    screen_message("Cannot create required part name \n");
    return -1;
  }
  const std::tm t = c4x_local_time();
  // This two-digit year serves the log message alone (124 becomes 24); the creation stamps use the
  // full tm_year.
  int year = t.tm_year;
  if (year > 99) year -= 100;
  progress_info("  Part creation at %d.%d.%d on %d.%d.%.2d\n", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday,
                t.tm_mon + 1, year);
  part->creation_date = c4x_creation_date(t);
  part->creation_time = c4x_creation_time(t);

  auto fail = [&]() {
    ::close(pd);
    return -1;
  };
  unsigned char entry[16];
  // Both calls add records and advance the part's counts, so they must finish before the header
  // block is built from those counts.
  if (dw_part_header_4x(entry, part, block) != 0) return fail();
  if (add_init_records_4x(block) != 0) return fail();

  const int p = c4x_precision == 2 ? 2 : 1;
  // Computed again from the maximum that dw_part_header_4x rounded, because the scale found there
  // stays local to it.
  const double header_scale = 5.0 / (c4x_max_coord * run_options.units_factor);
  const std::vector<unsigned char> head = c4x_rezur5 == kRezur5 && p == 2
                                              ? c4x_header_block_c5(part, block, count, header_scale)
                                              : c4x_header_block_4x(part, block, count, header_scale);
  if (write_all(pd, head.data(), head.size()) != 0) {
    screen_message("Failure to write header block data \n");
    return fail();
  }
  const unsigned char zeros[16] = {};
  // The index is completed before it is copied: a zero entry goes into its last place, at 16 *
  // (index_count - 1), and the part header's entry into its first.
  if (c4x_write_at(part, kLfIndex, 16LL * (part->index_count - 1), zeros, 16) != 0 ||
      c4x_write_at(part, kLfIndex, 0, entry, 16) != 0) {
    screen_message("Failure to write ppe miptr data \n");
    return fail();
  }
  // These sizes must agree with the words array in directory, since the header already written
  // places each segment by them.
  const long long words[5] = {part->index_count * 8LL, part->record_words, (part->matrix_count - 1) * 28LL * p,
                              (part->graphics_index_count - 1) * 8LL, part->graphics_words};
  std::vector<unsigned char> buf(512);
  for (int k = 0; k < 5; ++k) {
    const int slot = kLfIndex + k;
    // Only the segment's own words go in: a rolled-back record past them leaves no trace.
    const long long bytes = 2 * words[k];
    for (long long at = 0; at < bytes; at += 512) {
      // Clearing the buffer each time pads the last block of a segment with zeros. Bytes that
      // cannot be read also come out as zeros, so the following segments keep their places.
      std::fill(buf.begin(), buf.end(), 0);
      const long long want = std::min<long long>(512, bytes - at);
      const int h = part->handles[slot];
      long long got = 0;
      while (h >= 0 && got < want) {
        const ssize_t r = ::pread(h, buf.data() + got, static_cast<size_t>(want - got), static_cast<off_t>(at + got));
        if (r <= 0) break;
        got += r;
      }
      if (write_all(pd, buf.data(), buf.size()) != 0) {
        screen_message("Failure to write data to part file\n");
        progress_error("Failure to write data to part file\n");
        return fail();
      }
    }
    if (part->handles[slot] >= 0) ::close(part->handles[slot]);
    // A negative handle is what the read loop above and table_open take as closed.
    part->handles[slot] = -1;
  }
  ::close(pd);
  c4x_close_csg_history_file();
  // The result of the _fd copy is not returned, so a part whose _fd failed still counts as
  // written.
  if (c4x_rezur5 == kRezur5) c4x_write_fd_file(part->folder);
  return 0;
}

// On failure the part, its buffers and its list files are all kept and the caller still owns them.
// On success the list files are closed before they are removed, and the part is freed last because
// the earlier steps use it.
int c4x_close_part(c4x_part** part, gco_block* block, int count) {
  if (!part || !*part) return -1;
  if (c4x_write_part_files(*part, block, count) != 0) return -1;
  c4x_close_list_files(*part);
  c4x_remove_list_files(*part);
  c4x_free_record_buffers(*part);
  c4x_free_part(part);
  return 0;
}

int c4x_write_attr_file(const std::string& path) {
  // Truncated: an older, longer file would otherwise keep its tail.
  // Read and write as _pd and _fd are, less what the umask takes.
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    screen_message("Error opening file %s for write\n", path.c_str());
    return -1;
  }
  // The file always has 56 bytes: three 32-bit numbers, 444, 0 and 32, followed by 44 zero bytes.
  unsigned char b[56] = {};
  int at = 0;
  put_be32(444, b, &at);
  put_be32(0, b, &at);
  put_be32(32, b, &at);
  const int r = write_all(fd, b, sizeof b);
  ::close(fd);
  if (r != 0) {
    screen_message("Error opening file %s for write\n", path.c_str());
    return -1;
  }
  return 0;
}

}  // namespace rezur_write
