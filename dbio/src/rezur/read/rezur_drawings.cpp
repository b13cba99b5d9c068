/*
 * Turns sheet and view entities of the drawing realm into GCO records by collecting their
 * sub-records by type and code and then converting units, numbers and masks. Everything is read
 * through the record layer's one shared cursor, so a record_guard block brackets each open record
 * and ends before related records are looked up. The find helpers start from the top of the record
 * each time, which makes them independent of the order of sub-records. A view also depends on its
 * drawing, whose scale enters its origin and depth range.
 */
#include "dbio/src/rezur/read/rezur_drawings.h"

#include <sys/stat.h>

#include <cmath>
#include <string>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/vector_algebra.h"

namespace {

// Closes the record opened by open_drawing_record and hands the model realm back.
struct record_guard {
  // Set only once the allocation has succeeded, so the destructor does not free buffers that were
  // never provided.
  bool buffers = false;
  // Runs on every way out of the enclosing block, including an open that failed halfway, so the
  // model realm is selected again even then.
  ~record_guard() {
    if (buffers) free_record_buffers();
    close_entity_record();
    select_model_realm();
  }
};

// Opens drawing-realm entity n as a record of REZUR type `type` with its buffers.
bool open_drawing_record(int n, int type, record_guard& g) {
  if (select_drawing_realm() != 0 || classify_entity_number(n) != 5) return false;
  int length = 0, status = 0;
  // Records are opened by relative number: with a first drawing number of 1000, entity 1007 opens
  // record 7.
  if (open_entity_record(n - first_drawing_number(), &length, &status) != 0 || status != 0) return false;
  if (length <= 0 || rezur_cursor.entity_type != type) return false;
  // The long long factor keeps the doubling from overflowing int for a large length.
  if (alloc_record_buffers(2LL * length) != 0) return false;
  g.buffers = true;
  return true;
}

void rewind_record() {
  int found = 0, len = 0, st = 0;
  rd_find_record_4x(-1, &found, &len, &st);
}

// The first 5088 or 5536 of the record whose head word is code, searched from the start.
bool find_words(int type, int code, std::vector<int>& list) {
  rewind_record();
  int head = 0;
  std::vector<int> l;
  while (read_word_list_subrecord(1, type, &head, l) == 0) {
    if (head == code) {
      // The caller's list is replaced only on a match; a failed search leaves it as it was.
      list = std::move(l);
      return true;
    }
  }
  return false;
}

// The first 5056, 5216 or 5504 whose word is code, searched from the start.
bool find_reals(int type, int code, std::vector<double>& reals) {
  rewind_record();
  int word = 0;
  std::vector<double> r;
  while (read_word_reals_subrecord(1, type, &word, r) == 0) {
    if (word == code) {
      reals = std::move(r);
      return true;
    }
  }
  return false;
}

// The first 2304 link of the code, searched from the start.
bool find_links(int code, std::vector<int>& list) {
  rewind_record();
  int c = 0, second = 0;
  std::vector<int> l;
  while (read_entity_list_subrecord(1, &c, &second, l) == 0) {
    if (c == code) {
      list = std::move(l);
      return true;
    }
  }
  return false;
}

// An entry without data counts as missing, and *value then keeps what it held.
bool find_first_word(int code, int* value) {
  std::vector<int> l;
  if (!find_words(5088, code, l) || l.empty()) return false;
  *value = l[0];
  return true;
}

int32_t part_mtime() {
  const rezur_part* part = current_rezur_part();
  struct stat st;
  if (part && ::stat(part->path.c_str(), &st) == 0) return static_cast<int32_t>(st.st_mtime);
  return 0;
}

bool debug3() { return run_options.c4x_debug > 2; }

}  // namespace

// Rejects a short list before writing, so out is either complete or untouched.
int rezur_mask_words(const std::vector<int>& words, bool layer_mask, uint16_t out[kRezurMaskWords]) {
  if (words.size() < static_cast<size_t>(kRezurMaskWords)) return -1;
  for (int i = 0; i < kRezurMaskWords; ++i) {
    // Only the low 16 bits of each int carry mask data.
    unsigned w = static_cast<unsigned>(words[i]) & 0xFFFFu;
    // Done before the reversal, so the cleared bit is bit 0 of the last output word.
    if (layer_mask && i == kRezurMaskWords - 1) w &= 0x7FFFu;
    unsigned r = 0;
    // Mirrors the word: 0x8003 has bits 0, 1 and 15 set and becomes 0xC001. As the last word of a
    // layer mask it is first cut to 0x0003 and becomes 0xC000.
    for (int b = 0; b < 16; ++b)
      if (w & (1u << b)) r |= 1u << (15 - b);
    out[i] = static_cast<uint16_t>(r);
  }
  return 0;
}

int read_drawing_4x(int entity, gco::drawing** out) {
  if (!out || !current_rezur_part()) return -1;
  std::string name;
  if (find_drawing_name(entity, name) != 0) name.clear();
  double scale = 0.0;
  // A missing name only leaves the name empty, but without a scale the drawing is refused.
  if (read_drawing_scale_4x(entity, &scale) != 0) return -1;
  const int base = first_drawing_number();

  int number = 0;
  double units = 0.0;
  std::vector<double> ext;
  std::vector<int32_t> views;
  std::vector<int> masks;
  {
    // The block ends before read_view_lists_4x is called, so the sheet's record is closed by the
    // time the mask record is wanted.
    record_guard g;
    if (!open_drawing_record(entity, 102, g)) return -1;
    if (!find_first_word(1022, &number)) return -1;
    rewind_record();
    double unit = 0.0;
    if (read_fixed_reals_subrecord(1, 5600, &unit) != 0) return -1;
    units = 10.0 * unit;
    if (!find_reals(5504, 1024, ext) || ext.size() < 4) return -1;
    std::vector<int> list;
    if (!find_links(104, list) || !find_links(103, masks)) return -1;
    // With base 1000, the links 0, 4 and 7 become views 1004 and 1007.
    for (int v : list)
      if (v != 0) views.push_back(base + v);
  }

  // The masks are in the record the sheet's 103 link names; the drawing number is a
  // sequence number that names that record only in some parts, so it is the fallback.
  int na = 0, nb = 0;
  std::vector<int> layer, ents;
  // A 103 link that is present but empty gives 0 and leads to the fallback; one that is absent has
  // already failed above.
  const int linked = masks.empty() ? 0 : masks[0];
  if ((linked <= 0 || read_view_lists_4x(linked, &na, layer, &nb, ents) != 0) &&
      read_view_lists_4x(number, &na, layer, &nb, ents) != 0)
    return -1;
  uint16_t lm[kRezurMaskWords], em[kRezurMaskWords];
  if (rezur_mask_words(layer, true, lm) != 0 || rezur_mask_words(ents, false, em) != 0) return -1;

  const int32_t t = part_mtime();
  gco::drawing* d = create_drawing(1000, name.c_str(), number, units, ext[0], ext[1], ext[2], ext[3], scale,
                                   static_cast<int>(views.size()), views.empty() ? nullptr : views.data(), 256,
                                   lm, 256, em, t, t);
  if (!d) return -1;
  *out = d;
  return 0;
}

// Opens the view record twice: first only for the link to its drawing, which the name and scale
// lookups need, then for the view's own data.
int read_view_4x(int entity, gco::view** out, char* visible) {
  const rezur_part* part = current_rezur_part();
  if (!out || !part) return -1;
  int drawing = 0;
  {
    record_guard g;
    if (!open_drawing_record(entity, 104, g)) return -1;
    std::vector<int> link;
    if (!find_links(102, link) || link.empty()) return -1;
    drawing = first_drawing_number() + link[0];
  }
  std::string name;
  double s = 0.0;
  if (find_view_name(entity, drawing, name) != 0 || read_drawing_scale_4x(drawing, &s) != 0) return -1;
  // The scale is a divisor in the next step, so zero, infinity and NaN are stopped here.
  if (s == 0.0 || !std::isfinite(s)) return -1;
  const double f = part->unit_factor / s;

  int number = 0, blanked = 0;
  // Three rows of four: columns 0 to 2 are the rotation, column 3 (elements 3, 7 and 11) the
  // translation. The identity stands when no 1046 is found.
  double rot[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  double dz = 0.0;
  // The first two rows of a matrix laid out the same way, with the sheet offsets in elements 3 and
  // 7.
  double a[8] = {1, 0, 0, 0, 0, 1, 0, 0};
  double u = 1.0;
  double depth[6] = {0, 0, 0, 0, 0, 0};
  double draw[3] = {0, 0, 0};
  std::vector<int> layer, ents;
  {
    record_guard g;
    if (!open_drawing_record(entity, 104, g)) return -1;
    if (!find_first_word(1042, &number)) return -1;
    if (!find_first_word(1043, &blanked)) blanked = 0;
    if (debug3()) progress_debug("DEBUG view_blanked=%d\n", blanked);
    rewind_record();
    int code = 0;
    std::vector<double> r;
    // One pass collects three codes in whatever order they come; if a code is repeated the last
    // one counts, whereas the find helpers take the first.
    while (read_word_reals_subrecord(1, 5056, &code, r) == 0) {
      if (code == 1046) {
        if (r.size() < 12) return -1;
        for (int k = 0; k < 12; ++k) rot[k] = r[k];
      } else if (code == 1048) {
        // A short list gives a zero offset here, while a short 1046 or 10411 fails the view.
        dz = r.size() >= 12 ? r[11] : 0.0;
      } else if (code == 10411) {
        if (r.size() < 8) return -1;
        for (int k = 0; k < 8; ++k) a[k] = r[k];
      }
    }
    if (find_reals(5216, 1047, r) && !r.empty()) u = r[0];
    rewind_record();
    if (read_fixed_reals_subrecord(1, 5408, depth) != 0) return -1;
    rewind_record();
    if (read_fixed_reals_subrecord(1, 5344, draw) != 0) draw[0] = draw[1] = draw[2] = 0.0;
    if (!find_words(5536, 1044, layer) || !find_words(5536, 1045, ents)) return -1;
  }
  const double uf = u * f;
  // The depth range is divided by this product below, so it must be finite and not zero.
  if (uf == 0.0 || !std::isfinite(uf)) return -1;
  uint16_t lm[kRezurMaskWords], em[kRezurMaskWords];
  if (rezur_mask_words(layer, true, lm) != 0 || rezur_mask_words(ents, false, em) != 0) return -1;

  // The scroll is scaled before it goes through the sheet transform, so the sheet offsets stay
  // unscaled. With unit factor 1, s = 2 and u = 4, f is 0.5 and uf is 2; a scroll of (10, 5)
  // becomes (20, 10), and an unrotated sheet offset by (100, 50) puts the origin at (120, 60).
  const double x = rot[3] * uf, y = rot[7] * uf;
  if (debug3()) progress_debug("INFO : v scroll = %f %f\n", x, y);
  if (debug3()) progress_debug("INFO : view_scale = %f, model_to_draw_scale_factor = %f\n", u, f);
  const double ox = a[0] * x + a[1] * y + a[3];
  const double oy = a[4] * x + a[5] * y + a[7];
  if (debug3()) progress_debug("INFO : view origin = %f %f\n", ox, oy);
  if (debug3()) progress_debug("INFO : (Before scaling) vzmin=%f, vzmax=%f\n", depth[4], depth[5]);
  // The offset is subtracted after the division, so it is in model units: with uf = 2 and dz = 5,
  // a range of -30 to 30 becomes -20 to 10.
  const double zmin = depth[4] / uf - dz, zmax = depth[5] / uf - dz;
  if (debug3()) progress_debug("INFO : (After scaling) vzmin=%f, vzmax=%f\n", zmin, zmax);

  // The third row is filled in to make the sheet transform 3x3. The offsets a[3] and a[7] are left
  // out because they already went into the origin.
  const double sheet[9] = {a[0], a[1], a[2], a[4], a[5], a[6], 0, 0, 1};
  const double rotation[9] = {rot[0], rot[1], rot[2], rot[4], rot[5], rot[6], rot[8], rot[9], rot[10]};
  double m[9];
  // The order matters: the rotation acts first and the sheet transform on its result.
  mat3_multiply(sheet, rotation, m);

  gco::view* v = create_view(1601, name.c_str(), number, drawing, depth[0], depth[1], depth[2], depth[3], zmin,
                             zmax, u, u, ox, oy, m, 256, lm, 256, em, 0, draw[0], draw[1], draw[2]);
  if (!v) return -1;
  *out = v;
  const char vis = blanked ? 'n' : 'y';
  if (visible) *visible = vis;
  if (debug3()) progress_debug("DEBUG header->visible set to %s\n", vis == 'n' ? "no" : "yes");
  return 0;
}
