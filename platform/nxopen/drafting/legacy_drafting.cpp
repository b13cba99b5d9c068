// The legacy drafting routines: the older read and write of the work part's drafting
// preferences, its lettering values, and notes in the row form and from Kanji codes.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nxopen/drafting/drafting.h"

// Serves five routines that read or write state of the work part. Two pairs copy whole arrays out
// of and into the part, one pair for its drafting preferences and one for its lettering values,
// and the other two build a note, from fixed-width rows or from a list of character codes. Each
// routine clears its outputs first, then opens the part through begin_part, checks its arguments
// and only then changes anything. These asserts hold the part's lettering arrays to the sizes the
// uf5523 and uf5524 signatures promise, as both copy by the size of the part's array.
static_assert(sizeof(nxk_part::drf_lettering_ints) / sizeof(int) == NXK_DRF_LETTERING_INTS);
static_assert(sizeof(nxk_part::drf_lettering_reals) / sizeof(double) == NXK_DRF_LETTERING_REALS);

namespace {

// A null pointer counts as not finite, so callers need no separate null test for the origin.
bool finite3(const double* v) {
  return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Opens a routine on the work part: 0 with *p, or a status.
int begin_part(nxk_call& c, nxk_part** p) {
  if (int s = nxk_begin(c)) return s;
  *p = nxk_work_part();
  return *p ? 0 : NXK_ERR_NO_PART;
}

// A note of the work part with these rows at origin, made as UF_DRF_create_note makes one.
nxk_object* add_note(nxk_part* p, std::vector<std::string> rows, const double origin[3],
                     int text_mode) {
  nxk_object* o = nxk_drf_add(p, NXK_DRF_NOTE);
  nxk_drf& d = *o->drf;
  d.rows = std::move(rows);
  d.ints = {0, text_mode};
  for (int i = 0; i < 3; ++i) d.origin[i] = origin[i];
  return o;
}

// The notes built from codes pass 0xF0000 and above, so they take the last branch: 0xF0582 becomes
// the bytes F3 B0 96 82.
void append_utf8(unsigned cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

int uc5520(int mpi[NXK_DRF_MPI], double mpr[NXK_DRF_MPR], char* radius_val, char* diameter_val) {
  // Cleared before the part is opened, so a caller that ignores the status reads zeros and empty
  // texts.
  if (mpi) std::memset(mpi, 0, sizeof(int) * NXK_DRF_MPI);
  if (mpr)
    for (int i = 0; i < NXK_DRF_MPR; ++i) mpr[i] = 0.0;
  if (radius_val) radius_val[0] = 0;
  if (diameter_val) diameter_val[0] = 0;
  nxk_call c("uc5520");
  nxk_part* p = nullptr;
  if (int s = begin_part(c, &p)) return c.done(s);
  if (!mpi || !mpr) return c.done(NXK_ERR_INVALID_ARG);
  // On a part with no preferences yet, this call puts the defaults in place, so the read always
  // has values to copy.
  const nxk_drf_prefs& s = nxk_drf_part_prefs(p);
  std::memcpy(mpi, s.mpi, sizeof s.mpi);
  std::memcpy(mpr, s.mpr, sizeof s.mpr);
  if (radius_val) std::snprintf(radius_val, NXK_DRF_SYMBOL_BUFSIZE, "%s", s.radius.c_str());
  if (diameter_val) std::snprintf(diameter_val, NXK_DRF_SYMBOL_BUFSIZE, "%s", s.diameter.c_str());
  return c.done(0);
}

int uc5521(const int mpi[NXK_DRF_MPI], const double mpr[NXK_DRF_MPR], const char* radius_val,
           const char* diameter_val) {
  nxk_call c("uc5521");
  nxk_part* p = nullptr;
  if (int s = begin_part(c, &p)) return c.done(s);
  if (int s = nxk_drf_prefs_check(mpi, mpr, radius_val, diameter_val)) return c.done(s);
  // Must follow the check above, because the range test reads mpi without testing it for null.
  if (!nxk_drf_mpi_in_range(mpi)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf_prefs& s = nxk_drf_part_prefs(p);
  std::memcpy(s.mpi, mpi, sizeof s.mpi);
  std::memcpy(s.mpr, mpr, sizeof s.mpr);
  // A null symbol text keeps the part's.
  if (radius_val) s.radius = radius_val;
  if (diameter_val) s.diameter = diameter_val;
  // The value 1 marks preferences that were set explicitly, as against 2 for defaults merely
  // filled in.
  p->drf_prefs_set = 1;
  p->modified = 1;
  return c.done(0);
}

int uf5523(int ints[NXK_DRF_LETTERING_INTS], double reals[NXK_DRF_LETTERING_REALS]) {
  if (ints) std::memset(ints, 0, sizeof(int) * NXK_DRF_LETTERING_INTS);
  if (reals)
    for (int i = 0; i < NXK_DRF_LETTERING_REALS; ++i) reals[i] = 0.0;
  nxk_call c("uf5523");
  nxk_part* p = nullptr;
  if (int s = begin_part(c, &p)) return c.done(s);
  if (!ints || !reals) return c.done(NXK_ERR_INVALID_ARG);
  std::memcpy(ints, p->drf_lettering_ints, sizeof p->drf_lettering_ints);
  std::memcpy(reals, p->drf_lettering_reals, sizeof p->drf_lettering_reals);
  return c.done(0);
}

int uf5524(const int ints[NXK_DRF_LETTERING_INTS], const double reals[NXK_DRF_LETTERING_REALS]) {
  nxk_call c("uf5524");
  if (reals) c.num(reals[0]);
  nxk_part* p = nullptr;
  if (int s = begin_part(c, &p)) return c.done(s);
  if (!ints || !reals) return c.done(NXK_ERR_INVALID_ARG);
  // Only the reals are checked; the integers are stored as given, whatever their values.
  for (int i = 0; i < NXK_DRF_LETTERING_REALS; ++i)
    if (!std::isfinite(reals[i])) return c.done(NXK_ERR_INVALID_ARG);
  std::memcpy(p->drf_lettering_ints, ints, sizeof p->drf_lettering_ints);
  std::memcpy(p->drf_lettering_reals, reals, sizeof p->drf_lettering_reals);
  p->drf_lettering_set = 1;
  p->modified = 1;
  return c.done(0);
}

int uc5540(int n, const char rows[][NXK_DRF_NOTE_ROW], const double origin[3], tag_t* note) {
  if (note) *note = 0;
  nxk_call c("uc5540");
  c.num(n);
  // A row is logged only when it ends within its field.
  for (int i = 0; rows && i < n && i < 100; ++i)
    c.arg(std::memchr(rows[i], 0, NXK_DRF_NOTE_ROW) ? rows[i] : "(unended)");
  nxk_part* p = nullptr;
  if (int s = begin_part(c, &p)) return c.done(s);
  if (!note || !rows || n < 1 || n > 100 || !finite3(origin)) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) {
    // The field's width bounds the search, so a row that fills its field without a terminator is
    // refused and not read past its end. Every row is gathered before add_note runs, so a bad row
    // leaves no half-made note behind.
    const void* end = std::memchr(rows[i], 0, NXK_DRF_NOTE_ROW);
    if (!end) return c.done(NXK_ERR_INVALID_ARG);
    texts.emplace_back(rows[i], static_cast<const char*>(end));
  }
  *note = add_note(p, std::move(texts), origin, nxk_state().text_mode)->tag;
  return c.done(0);
}

int uf5505(const int codes[], double angle, const double origin[3], double height, double width,
           double gap, tag_t* note) {
  if (note) *note = 0;
  nxk_call c("uf5505");
  c.num(angle).num(height).num(width).num(gap);
  nxk_part* p = nullptr;
  if (int s = begin_part(c, &p)) return c.done(s);
  if (!note || !codes || !finite3(origin) || !std::isfinite(angle) || !std::isfinite(height) ||
      !std::isfinite(width) || !std::isfinite(gap) || height <= 0 || width <= 0 || gap < 0)
    return c.done(NXK_ERR_INVALID_ARG);
  // Every read stays within the list's NXK_KANJI_CODES ints.
  std::vector<std::string> rows;
  // The list is a run of rows, each a count followed by that many codes, closed by a count of 0.
  // For example 2, 1601, 1602, 0 gives one row of two characters.
  int at = 0;
  for (;;) {
    if (at >= NXK_KANJI_CODES) return c.done(NXK_ERR_INVALID_ARG);
    const int count = codes[at++];
    if (count == 0) break;
    // The cursor is already past the count, so the remaining space is compared with the codes
    // alone. The row limit is tested after the closing 0, so exactly 100 rows are accepted.
    if (count < 0 || count > 132 || count > NXK_KANJI_CODES - at || rows.size() == 100)
      return c.done(NXK_ERR_INVALID_ARG);
    std::string row;
    for (int k = 0; k < count; ++k) {
      const int code = codes[at++];
      // A code holds row and cell as decimal pairs: 1601 is row 16, cell 1, so its place is 94 *
      // 15 + 0 = 1410 and the character is U+F0582. The highest code, 9494, gives place 8835,
      // which stays inside the same private use plane.
      const int r = code / 100, cell = code % 100;
      if (r < 1 || r > 94 || cell < 1 || cell > 94) return c.done(NXK_ERR_INVALID_ARG);
      const unsigned place = 94u * static_cast<unsigned>(r - 1) + static_cast<unsigned>(cell - 1);
      append_utf8(0xF0000u + place, &row);
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* o = add_note(p, std::move(rows), origin, UF_TEXT_UTF8);
  // The drafting-aid text group (MPR 45-47) and the text angle (MPR 4) of this note alone;
  // its rows stand from the box's lower left (site 7, rows aligned left).
  nxk_drf_prefs& s = o->drf->prefs;
  // Array indexes are one below the slot numbers, so mpi[30] is MPI 31.
  s.mpi[30] = 7;
  s.mpi[10] = 1;
  s.mpr[44] = height;
  // Width and gap are stored as ratios, not lengths: height 5, width 3 and gap 0.6 give 0.6 and
  // 0.2. The check that height and width are above zero keeps both divisions defined.
  s.mpr[45] = width / height;
  s.mpr[46] = gap / width;
  // 45 / atan(1) is 180 / pi, so an angle of pi / 2 radians is stored as 90 degrees.
  s.mpr[3] = angle * 45.0 / std::atan(1.0);
  *note = o->tag;
  return c.done(0);
}
