// Kanji, Chinese and Latin-font notes of drawing annotations.
#include "dbio/src/UG/drafting/notes/multibyte_notes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_pref_names.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs_seams.h"
#include "dbio/src/UG/drafting/notes/code_tables.h"
#include "dbio/src/UG/drafting/notes/dim2_notes.h"
#include "dbio/src/UG/drafting/notes/note_common.h"
#include "dbio/src/UG/drafting/text/ug_text_fonts.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "framework/string_utils.h"
#include "gco/char_codes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

// Both limits count UTF-16 units collected for one note, not stored codes: a Kanji character takes
// two codes, so 511 units stand for 1022 of them.
constexpr int kKanjiChars = 511;
constexpr int kChineseChars = 132;
// 180 / pi. The base angles are radians, as the sin and cos calls below need them, while the angle
// preference takes degrees.
constexpr double kDegrees = 57.29577951308232;

// A prefix test, so "chinese" also accepts "chinesef" and "chinese_KAN"; a test for the longer
// name has to be made separately. A null sub-text matches nothing.
bool font_begins(const gco::stxt* s, const char* prefix) {
  return s && std::strncmp(s->params.font_name, prefix, std::strlen(prefix)) == 0;
}

// Gives 0 for a null sub-text, a missing string or code array and a negative count, so the loops
// bounded by it can index gco_chars without checks of their own.
int nchars(const gco::stxt* s) {
  return s && s->string && s->string->gco_chars && s->string->nchars > 0 ? s->string->nchars : 0;
}

// The state of one record: its entity's colour and TAG, the fonts, the saved preference.
struct mb_record {
  gco_block* block = nullptr;
  int gco_id = 0;
  int drawing_id = -1;
  gco::dimension2* d = nullptr;
  bool model = true;
  // Subtracted from every note origin. They stay 0 for a model entity or without a drawing, so the
  // subtraction needs no condition.
  double min_x = 0, min_y = 0;
  bool has_colour = false;
  int scheme = 0, value = 0;
  std::string tag_text;
  bool has_tag = false;
  tag_t fonts = 0;
  ug_drf_pref_arrays prefs;
  // The font entry as NX had it before the first change; finish() writes it back.
  int saved_font = 0;
  // True from the moment there is something to give back until finish() has done so.
  bool prepared = false;
  // Notes made so far in this record, over all its texts; it becomes the "#<number>" suffix of the
  // name.
  int notes = 0;
};

// The position of `name` in the part's font table (added when `add` and missing); -1 none.
int font_position(tag_t table, const char* name, bool add) {
  int n = 0;
  report_uf_error("UF_UGFONT_ask_number_of_fonts", UF_UGFONT_ask_number_of_fonts(table, &n));
  if (ug_diagnostics_on()) progress_debug("<INFO> - No of fonts = %d\n", n);
  // Positions run from 1 to n, so 0 is no valid position and callers can test for pos < 1.
  for (int i = 1; i <= n; ++i) {
    char* f = nullptr;
    // A font whose name cannot be read is reported and passed over; the search goes on with the
    // next one.
    if (report_uf_error("UF_UGFONT_ask_font_name", UF_UGFONT_ask_font_name(table, i, &f)) != 0) continue;
    if (ug_diagnostics_on()) progress_debug("<INFO> Font %d = '%s'\n", i, f ? f : "");
    const bool same = f && std::strcmp(f, name) == 0;
    // The name is memory allocated by NX. It is compared first and freed on every pass, before the
    // early return, so a match does not leak it.
    UF_free(f);
    if (same) return i;
  }
  if (!add) return -1;
  int pos = 0;
  // A position below 1 counts as a failure even when NX reports success.
  if (report_uf_error("UF_UGFONT_add_font", UF_UGFONT_add_font(table, &pos, name)) != 0 || pos < 1)
    return -1;
  if (ug_diagnostics_on()) progress_debug("Font %s added at pos %d\n", name, pos);
  return pos;
}

int apply_prefs(const ug_drf_pref_arrays& p, const char* what) {
  return report_uf_error(what, set_drf_preferences_seam(0, p));
}

// Steps 1-3 and 5 of a record: colour, TAG, the positions of the named fonts (added when
// missing), the preferences with font preference kept, UTF-8 text mode.
int prepare(mb_record* r, gco_block* block, int gco_id, int drawing_id,
            const std::vector<const char*>& names, std::vector<int>* positions) {
  r->block = block;
  r->gco_id = gco_id;
  r->drawing_id = drawing_id;
  gco_slot* s = gco_slot_at(block, gco_id);
  // Checked before anything is changed: a wrong type or an empty slot leaves with prepared still
  // false, and finish() then touches neither preferences nor text mode.
  if (!s || !s->header || s->header->type != GCO_DIMENSION2 || !s->record) return -1;
  r->d = static_cast<gco::dimension2*>(s->record);
  r->model = s->header->realm != 'd';
  // Only drawing entities are shifted by the drawing's minimum extent; realm 'd' marks them. Model
  // entities are placed through a temporary WCS instead.
  if (!r->model && drawing_id >= 0) drawing_offset(block, drawing_id, &r->min_x, &r->min_y);
  r->has_colour = get_colour_attr(block, gco_id, &r->scheme, &r->value) == 0;
  r->has_tag = note_tag_text(block, gco_id, &r->tag_text);
  // fonts starts as 0, which makes the cycle call return the first font table of the display part.
  UF_OBJ_cycle_objs_in_part(UF_PART_ask_display_part(), UF_font_table_type, &r->fonts);
  positions->clear();
  // positions keeps the order of names, and the writers rely on it: with {"kanji", "chinesef"},
  // pos[0] is kanji and pos[1] chinesef.
  for (const char* name : names) {
    const int pos = font_position(r->fonts, name, true);
    if (pos < 1) {
      progress_error("Error - unable to add '%s' font to font table\n", name);
      run_status.write_status = 1;
      return -1;
    }
    positions->push_back(pos);
  }
  report_uf_error("UF_DRF_ask_preferences", ask_drf_preferences_seam(0, &r->prefs));
  // Must be taken before any writer sets entry 88, since the same array is reused for all notes of
  // the record.
  r->saved_font = r->prefs.mpi[88];
  // Set before the switch to UTF-8, so that each return from here on, through finish(), also puts
  // the locale mode back.
  r->prepared = true;
  report_uf_error("UF_TEXT_set_text_mode to UTF8", UF_TEXT_set_text_mode(UF_TEXT_UTF8));
  return 0;
}

// Step 6, also before every failed return once prepared.
int finish(mb_record* r, int result) {
  // Lets callers write finish(&r, -1) after a failed prepare() as well: without a prepared record
  // the result is just passed through.
  if (!r->prepared) return result;
  // Only the font entry is put back. Alignment, site, angle and size go to NX as the last
  // note_prefs() left them in the array.
  r->prefs.mpi[88] = r->saved_font;
  apply_prefs(r->prefs, "UF_DRF_set_preferences");
  report_uf_error("UF_TEXT_set_text_mode to LOCALE", UF_TEXT_set_text_mode(UF_TEXT_LOCALE));
  r->prepared = false;
  return result;
}

// Fills the record's arrays only; nothing reaches NX until the caller runs apply_prefs(), which
// must come before the note is created.
void note_prefs(mb_record* r, int font, const gco::Gco_char_block2* t, const gco::stxt* s,
                bool site) {
  r->prefs.mpi[88] = font;
  if (site) {
    // Value 1 is left alignment, as in note_alignment_ug, and site 7 lies in the bottom row of
    // sites, (7 - 1) / 3 = 2 in note_origin_for_site_ug. The writers therefore do the text's own
    // justification by shifting the origin.
    r->prefs.mpi[10] = 1;
    r->prefs.mpi[30] = 7;
    r->prefs.mpi[40] = 3;
  }
  r->prefs.mpr[3] = t->params.base_angle * kDegrees;
  r->prefs.mpr[44] = s->params.height;
  // The preference is a width to height ratio: width 3 and height 4 give 0.75. A height of 0 would
  // divide by zero, so the ratio of the previous note then stays.
  if (s->params.height > 0) r->prefs.mpr[45] = s->params.width / s->params.height;
}

// A one- or more-row note of UTF-8 rows. The note, 0 when NX made none.
tag_t create_rows_note(const std::vector<std::string>& rows, const double origin[3], const char* what) {
  std::vector<char*> ptrs;
  // The pointers refer to the strings in rows, which outlive the NX call. The cast is there
  // because NX takes char* rows.
  for (const std::string& row : rows) ptrs.push_back(const_cast<char*>(row.c_str()));
  tag_t note = 0;
  if (report_uf_error(what, UF_DRF_create_note(static_cast<int>(ptrs.size()), ptrs.data(), origin, 0, &note)))
    return 0;
  return note;
}

// Note finishing of Kanji and Chinese notes. 0, or -1 (view dependency not removed).
int finish_note(mb_record* r, tag_t note, const gco::stxt* s, bool chinese, tag_t* tag) {
  *tag = note;
  // Counted before the naming step, so the first note of a record gets "#1". The caller's tag is
  // already set here and stays set when a later step fails.
  ++r->notes;
  if (chinese && ug_diagnostics_on()) progress_debug("<INFO> - Chinese note 'ENT%d' created\n", note);
  if (r->model && make_note_model_ug(note, "UG") != 0) return -1;
  if (r->has_colour) {
    // A sub-text colour below 1 means none of its own, and the entity's colour is used; otherwise
    // the sub-text colour goes through scheme 100. Neither happens for an entity without a colour
    // attribute.
    if (s->params.colour < 1) colour_note_ug(note, r->scheme, r->value);
    else colour_note_ug(note, 100, s->params.colour);
  }
  name_note_ug(note, r->tag_text, r->has_tag, r->notes);
  return 0;
}

std::string utf8_of(const std::vector<char16_t>& units) {
  std::vector<char16_t> z(units);
  // The converter gets a pointer and no length, so the units are copied and closed with a 0.
  z.push_back(0);
  std::string out;
  unicode_to_gco_chars(z.data(), out);
  return out;
}

// The Chinese code units of s appended to *units (at most `room` in all); false when the
// sub-text had more than there was room for.
bool chinese_units(gco::stxt* s, size_t room, std::vector<char16_t>* units,
                   std::vector<int>* breaks, char direction, double* rx, double* ry) {
  bool fits = true;
  for (int k = 0; k < nchars(s); ++k) {
    // Room is what the whole note may hold, so units from earlier sub-texts count too. The test
    // comes before the table lookup: one further code, even one the table lacks, already makes the
    // result false.
    if (units->size() >= room) {
      fits = false;
      break;
    }
    // The lookup may add 256 to a negative font or code. Both corrected values end up in the
    // record, the font by the line after the call and the code through its pointer, which is why s
    // is not const.
    int font = s->params.font_id, unit = 0;
    const int found = rezur_chinese_to_unicode(&font, &s->string->gco_chars[k], &unit);
    s->params.font_id = font;
    if (found != 0) continue;  // not in the table: left out
    units->push_back(static_cast<char16_t>(unit));
    // The count moves the reference point to this sub-text, so only its first converted character
    // can open a row; for the rest the distance is 0. A jump of several lines still gives one
    // break.
    if (breaks && count_chinese_newlines(direction, s, rx, ry) != 0) {
      progress_info("<INFO> - New line at char pos %d\n", static_cast<int>(units->size()) - 1);
      // The break is the index of the character that starts the new row, hence size - 1 after the
      // push.
      breaks->push_back(static_cast<int>(units->size()) - 1);
    }
  }
  return fits;
}

}  // namespace

int sjis_to_unicode(int lead, int trail, int* unit) {
  char pair[32];
  // The text is for the messages only. The mask keeps negative codes to two hex digits, so lead
  // 0x88 and trail 0x9F read "0x889F"; the lookup gets the values unmasked.
  std::snprintf(pair, sizeof pair, "0x%X%X", lead & 0xFF, trail & 0xFF);
  const int u = sjis_unicode_of(lead, trail);
  // 0 is the table's mark for a missing entry, so the unit 0 itself can never be a result.
  if (u == 0) {
    progress_error("Error locating unicode for sjis '%s'\n", pair);
    *unit = 0;
    return 1;
  }
  *unit = u;
  if (ug_diagnostics_on()) {
    progress_debug("unicode for sjis '%s' = '0x%04X'\n", pair, u);
    progress_debug("unicode as int = '%d', '%x'\n", u, u);
  }
  return 0;
}

int rezur_chinese_to_unicode(int* font, int* code, int* unit) {
  // Codes that were stored as signed bytes come back negative: -156 becomes 100. The caller's
  // variables are changed, so a second call with them finds them already in range.
  if (*font < 0) *font += 256;
  if (*code < 0) *code += 256;
  const int u = rezur_chinese_unicode_of(*font, *code);
  if (u == 0) {
    progress_error("Error locating unicode for REZUR chinese row '%d' col '%d'\n", *font, *code);
    *unit = 0;
    return 1;
  }
  *unit = u;
  if (ug_diagnostics_on())
    progress_debug("unicode for cadds chinese Font '%d', char '%d' = '0x%04X'\n", *font, *code, u);
  progress_info("unicode as int = '%d', '%x'\n", u, u);
  return 0;
}

int count_chinese_newlines(char direction, const gco::stxt* s, double* ref_x, double* ref_y) {
  if (!s) return 0;
  const double h = s->params.height, ls = s->params.line_spacing;
  // Line spacing widens the pitch only from 1.0 up; below that, or with the environment variable
  // present at any value, the plain height counts. Height 5 with spacing 1.5 gives 7.5, with
  // spacing 0.8 it gives 5.
  const double pitch = !std::getenv("QVL_NEWLINE_CHK_USE_FONT_HT") && ls >= 1.0 ? h * ls : h;
  int n = 0;
  if (pitch > 0.0) {
    double lines = 0.0;
    if (direction == 'y') lines = std::fabs(*ref_y - s->origin.y) / pitch;
    else if (direction == 'x') lines = std::fabs(*ref_x - s->origin.x) / pitch;
    else lines = std::hypot(*ref_x - s->origin.x, *ref_y - s->origin.y) / pitch;
    // Truncated, not rounded: at pitch 7.5 a step of 16 gives 2 lines, a step of 7.4 gives 0.
    n = static_cast<int>(lines);
  }
  // The reference moves even when no line was counted or the pitch was not positive, so each
  // distance is measured from the previous sub-text and small steps do not add up.
  if (direction != 'x') *ref_y = s->origin.y;
  if (direction != 'y') *ref_x = s->origin.x;
  return n;
}

int wr_kanji_note_ug(gco_block* block, int count, int gco_id, int drawing_id, tag_t* tag) {
  (void)count;
  *tag = 0;
  mb_record r;
  std::vector<int> pos;
  if (prepare(&r, block, gco_id, drawing_id, {"kanji"}, &pos) != 0) return finish(&r, -1);
  for (int ti = 0; ti < r.d->ntext && r.d->text; ++ti) {
    const gco::Gco_char_block2* t = r.d->text[ti];
    if (!t || t->nstxt < 1 || !t->stxt || !t->stxt[0]) continue;
    // The units of all "KAN" sub-texts of the text are joined into one row; sub-texts in other
    // fonts add nothing.
    std::vector<char16_t> units;
    int pairs = 0;
    for (int si = 0; si < t->nstxt; ++si) {
      const gco::stxt* s = t->stxt[si];
      if (!font_begins(s, "KAN")) continue;
      // Two codes make one character. An odd last code has no partner and is dropped, and a pair
      // never reaches over into the next sub-text.
      for (int k = 0; k + 1 < nchars(s); k += 2) {
        ++pairs;
        // Goes on instead of stopping, so that pairs holds the full length for the warning: of 600
        // pairs 511 at most are kept, and the message says 600.
        if (units.size() >= static_cast<size_t>(kKanjiChars)) continue;
        int u = 0;
        if (sjis_to_unicode(s->string->gco_chars[k], s->string->gco_chars[k + 1], &u) == 0)
          units.push_back(static_cast<char16_t>(u));
      }
    }
    if (pairs > kKanjiChars)
      progress_warn("ERROR : Max length of Kanji string (512) exceeded (%d) - truncated\n", pairs);
    if (units.empty()) continue;
    // Position, size, spacing and colour come from the first sub-text, whatever its font is.
    const gco::stxt* s = t->stxt[0];
    note_wcs wcs;
    if (r.model && begin_note_wcs(t->orient, &wcs) != 0) return finish(&r, -1);
    double x = s->origin.x, y = s->origin.y;
    if (s->origin_in_use != 1) {
      const double h = s->params.height, ls = s->params.line_spacing;
      const double offset = (s->nline - 1) * (ls * h + (ls - 1.0) * h);
      x = t->origin[0] + offset * std::sin(t->params.base_angle);
      y = t->origin[1] - offset * std::cos(t->params.base_angle);
    }
    const double h = s->params.height, w = s->params.width;
    // Spacing 1.25 is the neutral value and gives gap 0; 2.5 adds one full character width.
    const double gap = (s->params.inter_char_spacing - 1.25) / 1.25 * w;
    const double m = static_cast<double>(units.size());
    // The note is anchored at its left, so centred text moves back by half its length and
    // right-justified text by all of it. Ten characters of width 2 without gap count 10 * 2 + 2 =
    // 22, so centring shifts by 11.
    x -= justification_factor(t->params.justification, 'c', 'r') * (m * (w + gap) + w);
    y -= justification_factor(t->params.vjustification, 'm', 't') * h;
    const double origin[3] = {x - r.min_x, y - r.min_y, t->origin[2]};
    note_prefs(&r, pos[0], t, s, true);
    apply_prefs(r.prefs, "UF_DRF_set_preferences before Kanji Note create");
    const tag_t note = create_rows_note({utf8_of(units)}, origin, "UF_DRF_create_note in kanji font");
    if (note && ug_diagnostics_on()) print_drf_preferences_ug(gco_id, note, 0);
    if (!note) {
      progress_error("Error : Failure creating GCO Kanji Text %d\n", gco_id);
      run_status.write_status = 1;
      // Does nothing for a drawing entity, whose wcs is still empty, so the failure path needs no
      // test of r.model.
      end_note_wcs(&wcs, "UG");
      return finish(&r, -1);
    }
    if (finish_note(&r, note, s, false, tag) != 0) {
      end_note_wcs(&wcs, "UG");
      return finish(&r, -1);
    }
    if (r.model && end_note_wcs(&wcs, "UG") != 0) return finish(&r, -1);
  }
  return finish(&r, 0);
}

int wr_chinese_note_ug(gco_block* block, int count, int gco_id, int drawing_id, tag_t* tag) {
  *tag = 0;
  const gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || slot->header->type != GCO_DIMENSION2 || !slot->record) return -1;
  const auto* d = static_cast<const gco::dimension2*>(slot->record);
  // One foreign sub-text in any text sends the whole record to the mixed writer, including its
  // purely Chinese texts.
  bool mixed = false;
  for (int ti = 0; ti < d->ntext && d->text; ++ti) {
    const gco::Gco_char_block2* t = d->text[ti];
    for (int si = 0; t && t->stxt && si < t->nstxt; ++si)
      if (t->stxt[si] && !font_begins(t->stxt[si], "chinese")) {
        progress_warn("<WARNING> - Non-chinese text in chinese text string\n");
        mixed = true;
        // Leaves only the scan of this text; the outer loop still looks at the following texts, so
        // each of them gets its own warning.
        break;
      }
  }
  return mixed ? wr_mixed_chinese_note_ug(block, count, gco_id, drawing_id, tag)
               : wr_chinese_rows_note_ug(block, count, gco_id, drawing_id, tag);
}

int wr_chinese_rows_note_ug(gco_block* block, int count, int gco_id, int drawing_id, tag_t* tag) {
  (void)count;
  *tag = 0;
  mb_record r;
  std::vector<int> pos;
  if (prepare(&r, block, gco_id, drawing_id, {"chinesef"}, &pos) != 0) return finish(&r, -1);
  r.prefs.mpi[88] = pos[0];
  apply_prefs(r.prefs, "UF_DRF_set_preferences");
  // Tells the row split which coordinate to measure: y, x or, for any other value, the straight
  // distance.
  const char direction = note_text_direction(r.d);
  double rx = 0, ry = 0;
  // The reference is set once for the record, by its first sub-text of whatever font, and is
  // carried from text to text. A break this causes at the start of a later text falls on index 0
  // and opens no row.
  bool ref_set = false;
  for (int ti = 0; ti < r.d->ntext && r.d->text; ++ti) {
    const gco::Gco_char_block2* t = r.d->text[ti];
    if (!t || !t->stxt) continue;
    std::vector<char16_t> units;
    std::vector<int> breaks;
    const gco::stxt* c = nullptr;
    bool fits = true;
    for (int si = 0; si < t->nstxt; ++si) {
      gco::stxt* s = t->stxt[si];
      if (!s) continue;
      if (!ref_set) {
        rx = s->origin.x;
        ry = s->origin.y;
        ref_set = true;
      }
      if (!font_begins(s, "chinese")) continue;
      if (!c) c = s;
      // The call stands before && so that it runs even when an earlier sub-text did not fit; in
      // the other order its characters would not be looked at.
      fits = chinese_units(s, kChineseChars, &units, &breaks, direction, &rx, &ry) && fits;
    }
    if (!fits) progress_warn("Warning : GCO Chinese Text %d truncated to 132 Characters\n", gco_id);
    if (!c || units.empty()) continue;
    // Rows between the breaks; a break at the first character opens no empty row.
    std::vector<std::string> rows;
    int from = 0;
    for (int b : breaks) {
      // Ten units with breaks 0 and 4 give the rows 0-3 and 4-9. The last row is added after the
      // loop and is never empty, because a break always lies on an existing unit.
      if (b <= from) continue;
      rows.push_back(utf8_of(std::vector<char16_t>(units.begin() + from, units.begin() + b)));
      from = b;
    }
    rows.push_back(utf8_of(std::vector<char16_t>(units.begin() + from, units.end())));
    const int b = static_cast<int>(rows.size()) - 1;
    note_wcs wcs;
    if (r.model && begin_note_wcs(t->orient, &wcs) != 0) return finish(&r, -1);
    double x = c->origin.x, y = c->origin.y;
    if (c->origin_in_use != 1) {
      // b is the number of rows after the first. The note is anchored at its bottom, so the origin
      // goes down to the last row: 3 rows, spacing 1.5 and height 2 give 2 * 1.5 * 2 = 6.
      const double offset = b * c->params.line_spacing * c->params.height;
      x = t->origin[0] + offset * std::sin(t->params.base_angle);
      y = t->origin[1] - offset * std::cos(t->params.base_angle);
    }
    const double ht = c->params.height, width = c->params.width;
    // Here spacing is a factor of the width: 1.25 at width 2 leaves 0.5 between characters, unlike
    // in the Kanji writer, where 1.25 leaves none.
    const double space = c->params.inter_char_spacing * width - width;
    if (ug_diagnostics_on())
      progress_debug("char ht = %f, width = %f, char_space = %f\n", ht, width, space);
    const double l = static_cast<double>(units.size());
    // The length counts the characters of all rows together: ten at width 2 and space 0.5 give 10
    // * 2.5 - 2 = 23, and centring moves the origin by half of that.
    x -= justification_factor(t->params.justification, 'c', 'r') * (l * (width + space) - width);
    y -= justification_factor(t->params.vjustification, 'm', 't') * ht;
    const double origin[3] = {x - r.min_x, y - r.min_y, t->origin[2]};
    note_prefs(&r, pos[0], t, c, true);
    apply_prefs(r.prefs, "UF_DRF_set_preferences before Chinese Note create");
    const tag_t note = create_rows_note(rows, origin, "UF_DRF_create_note in chinese font");
    if (!note) {
      progress_error("Error : Failure creating GCO Chinese Text %d\n", gco_id);
      run_status.write_status = 1;
      end_note_wcs(&wcs, "UG");
      return finish(&r, -1);
    }
    if (finish_note(&r, note, c, true, tag) != 0) {
      end_note_wcs(&wcs, "UG");
      return finish(&r, -1);
    }
    if (r.model && end_note_wcs(&wcs, "UG") != 0) return finish(&r, -1);
  }
  return finish(&r, 0);
}

int wr_mixed_chinese_note_ug(gco_block* block, int count, int gco_id, int drawing_id, tag_t* tag) {
  *tag = 0;
  mb_record r;
  std::vector<int> pos;
  if (prepare(&r, block, gco_id, drawing_id, {"kanji", "chinesef"}, &pos) != 0)
    return finish(&r, -1);
  r.prefs.mpi[88] = pos[1];
  apply_prefs(r.prefs, "UF_DRF_set_preferences");
  for (int ti = 0; ti < r.d->ntext && r.d->text; ++ti) {
    const gco::Gco_char_block2* t = r.d->text[ti];
    if (!t || !t->stxt) continue;
    note_wcs wcs;
    // One WCS serves all sub-texts of the text. The Latin writer puts its own on top and restores
    // this one when it ends, so the two nest.
    if (r.model && begin_note_wcs(t->orient, &wcs) != 0) return finish(&r, -1);
    for (int si = 0; si < t->nstxt; ++si) {
      gco::stxt* s = t->stxt[si];
      if (!s) continue;
      if (!font_begins(s, "chinese")) {
        progress_warn("<WARNING> - Non-chinese text in chinese text string\n");
        tag_t latin = 0;
        // A failed Latin note is reported and the loop goes on; a failed Chinese note below ends
        // the record with -1. *tag keeps the last note that was made.
        if (wr_latin_subtext_note_ug(block, count, gco_id, drawing_id, ti, si, &latin) != 0)
          progress_error("Error - Create of Non-chinese text in chinese text string failed\n");
        else
          *tag = latin;
        // The Latin note's own preference writes: ours are read again.
        report_uf_error("UF_DRF_ask_preferences", ask_drf_preferences_seam(0, &r.prefs));
        continue;
      }
      std::vector<char16_t> units;
      // Without a breaks list no rows are split and the reference pointers are never read, so null
      // is allowed for them. units is new for each sub-text, which gives each its own limit of
      // 132.
      if (!chinese_units(s, kChineseChars, &units, nullptr, 'y', nullptr, nullptr))
        progress_warn("Warning : GCO Chinese Text %d truncated to 132 Characters\n", gco_id);
      if (units.empty()) continue;
      // "chinese_KAN" has to be tested by its full prefix, since such a sub-text has already
      // passed the shorter "chinese" test above.
      const int font = font_begins(s, "chinese_KAN") ? pos[0] : pos[1];
      // The sub-text's own origin is used as it stands, with no justification shift, so
      // neighbouring sub-texts keep their places relative to each other.
      const double origin[3] = {s->origin.x - r.min_x, s->origin.y - r.min_y, t->origin[2]};
      note_prefs(&r, font, t, s, true);
      apply_prefs(r.prefs, "UF_DRF_set_preferences before Chinese Note create");
      const tag_t note = create_rows_note({utf8_of(units)}, origin, "UF_DRF_create_note in chinese font");
      if (!note) {
        progress_error("Error : Failure creating GCO Chinese Text %d\n", gco_id);
        run_status.write_status = 1;
        end_note_wcs(&wcs, "UG");
        return finish(&r, -1);
      }
      if (finish_note(&r, note, s, true, tag) != 0) {
        end_note_wcs(&wcs, "UG");
        return finish(&r, -1);
      }
    }
    if (r.model && end_note_wcs(&wcs, "UG") != 0) return finish(&r, -1);
  }
  return finish(&r, 0);
}

int wr_latin_subtext_note_ug(gco_block* block, int count, int gco_id, int drawing_id, int text,
                             int index, tag_t* tag) {
  (void)count;
  *tag = 0;
  gco_slot* slot = gco_slot_at(block, gco_id);
  // The whole path down to the sub-text is checked here again, because the function can be called
  // directly with any text and index.
  if (!slot || !slot->header || slot->header->type != GCO_DIMENSION2 || !slot->record) return -1;
  const auto* d = static_cast<const gco::dimension2*>(slot->record);
  if (text < 0 || text >= d->ntext || !d->text || !d->text[text]) return -1;
  const gco::Gco_char_block2* t = d->text[text];
  if (index < 0 || index >= t->nstxt || !t->stxt || !t->stxt[index]) return -1;
  const gco::stxt* s = t->stxt[index];
  const bool model = slot->header->realm != 'd';
  double min_x = 0, min_y = 0;
  if (!model && drawing_id >= 0) drawing_offset(block, drawing_id, &min_x, &min_y);

  tag_t fonts = 0;
  UF_OBJ_cycle_objs_in_part(UF_PART_ask_display_part(), UF_font_table_type, &fonts);
  // A local copy that is not given back at the end: the mixed writer reads the preferences again
  // after the call and restores the font itself. The text mode is not touched either, so the
  // caller's mode applies.
  ug_drf_pref_arrays prefs;
  report_uf_error("UF_DRF_ask_preferences", ask_drf_preferences_seam(0, &prefs));
  // Without the font in the part the preference is -1 (NX's choice).
  prefs.mpi[88] = font_position(fonts, kwq_latin, false);
  apply_prefs(prefs, "UF_DRF_set_preferences");
  note_wcs wcs;
  if (model && begin_note_wcs(t->orient, &wcs) != 0) return -1;
  std::string row;
  for (int k = 0; k < nchars(s); ++k) {
    // Cleared for each character, so a conversion that writes nothing adds nothing to the row.
    char buf[16] = {0};
    gco_char_to_ug_text(s->string->gco_chars[k], buf);
    row += buf;
  }
  const double origin[3] = {s->origin.x - min_x, s->origin.y - min_y, t->origin[2]};
  // The same angle and size entries as in note_prefs(), but alignment and site are left as NX
  // returned them.
  prefs.mpr[3] = t->params.base_angle * kDegrees;
  prefs.mpr[44] = s->params.height;
  if (s->params.height > 0) prefs.mpr[45] = s->params.width / s->params.height;
  apply_prefs(prefs, "UF_DRF_set_preferences before Chinese Note create");
  const tag_t note = create_rows_note({row}, origin, "UF_DRF_create_note in non-chinese font");
  if (!note) {
    progress_error("Error : Failure creating GCO NON-Chinese Text %d\n", gco_id);
    run_status.write_status = 1;
    end_note_wcs(&wcs, "UG");
    return -1;
  }
  *tag = note;
  if (model && make_note_model_ug(note, "UG") != 0) {
    end_note_wcs(&wcs, "UG");
    return -1;
  }
  int scheme = 0, value = 0;
  if (get_colour_attr(block, gco_id, &scheme, &value) == 0) {
    if (s->params.colour < 1) colour_note_ug(note, scheme, value);
    else colour_note_ug(note, 100, s->params.colour);
  }
  // Always named by its tag. The TAG attribute and the "#<number>" count belong to the caller's
  // record, which this function does not see.
  set_ent_name_ug(note);
  if (ug_diagnostics_on()) progress_debug("<INFO> - Non- chinese note 'ENT%d' created\n", note);
  // The note exists and *tag is set even when this step fails.
  if (model && end_note_wcs(&wcs, "UG") != 0) return -1;
  return 0;
}
