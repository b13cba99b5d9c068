/*
 * Translates dimension and text records into the numbered MPI and MPR slots of NX's drafting
 * preferences plus the lettering values, slot n being array element n - 1. The change functions
 * read the current settings from NX, let text_group_prefs, dimension_prefs or text_entity_prefs
 * edit the arrays, and write them back, so a slot that no rule touches keeps what NX had.
 * Dimensions go through the shared ug_drf_prefs, single texts through local arrays. Within a
 * dimension the order matters: text groups come first, then graphics and symbols, then slot rules
 * that read or replace earlier results. The functions near the end read, adjust or rewrite the
 * preferences of one object, with object 0 standing for the defaults.
 */
#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/UG/drafting/dimensions/appended_texts.h"
#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"
#include "dbio/src/UG/drafting/text/ug_text_fonts.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/vector_algebra.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;

// Any non-zero value counts as on, so the option still holds after text_group_prefs has moved it
// from 1 to 2.
bool kwq_on() { return read_options.kwq != 0; }
bool env_set(const char* name) { return std::getenv(name) != nullptr; }
// The fallback applies when the variable is absent. A variable that is present but does not start
// with a number gives 0 through atof, which is why divisors go through env_divisor.
double env_number(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v ? std::atof(v) : fallback;
}
// A divisor: 0 (or no number) keeps the default rather than dividing by 0.
double env_divisor(const char* name, double fallback) {
  const double f = env_number(name, fallback);
  return f == 0.0 ? fallback : f;
}

// The format must hold exactly one floating-point conversion, since a single double is passed on.
void trace(const char* fmt, double a) {
  if (ug_diagnostics_on()) progress_debug(fmt, a);
}

// Returns 0 when the variable is absent, its number when it has one, and 1 for text starting with
// ON or STEP. So "2" gives 2 and "STEP" gives 1, while other text gives 0. Both text writers use
// the result to choose the character gap rule.
int step_gap_mode() {
  const char* v = std::getenv("QV_UG_STEP_GAP_FIX");
  if (!v) return 0;
  int mode = std::atoi(v);
  if (mode == 0 && (std::strncmp(v, "ON", 2) == 0 || std::strncmp(v, "STEP", 4) == 0)) mode = 1;
  return mode;
}

int text_density_code(const gco::stxt_params& p) {
  switch (p.text_density) {
    case 1:
    case 2:
    case 3:
      return p.text_density;
    case 0:
      return p.text_width < 0.2 ? 3 : p.text_width < 0.5 ? 1 : 2;
    default:
      return 1;
  }
}

// The length is bounded by the field size, so a name that fills the whole field without a
// terminator is still read correctly.
std::string font_name_of(const gco::stxt_params& p) {
  return std::string(p.font_name, strnlen(p.font_name, sizeof p.font_name));
}

// The NX font position of a GCO font, the font added to the part; the NX name in *nx.
int nx_font(int font_id, const std::string& name, std::string* nx) {
  std::string copy = name;  // the mapping may lower-case a free name in place
  return map_text_font_ug(font_id, copy.data(), nx, 1);
}

// Tolerance types whose text height is divided by QVL_TOL_TEXT_SIZE_FAC. Types 1, 2 and 5 use the
// one-line factor instead, and the remaining types keep their height.
bool is_two_line_tolerance(int t) {
  switch (t) {
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return true;
    default:
      return false;
  }
}

// A one-line suffix that reads as a tolerance: a sign anywhere, or only digits, spaces,
// commas, points and brackets.
bool tolerance_like_suffix(const gco::Gco_char_block2* b) {
  // The sign search runs over the whole block before the character check, so a sign wins over
  // letters that stand before it: "H7 +0.1" counts as a tolerance.
  for (int i = 0; i < b->nstxt; ++i) {
    const gco::stxt* s = b->stxt[i];
    if (!s || !s->string) continue;
    for (int k = 0; k < s->string->nchars; ++k) {
      const int c = s->string->gco_chars[k];
      if (c == '+' || c == '-' || c == 132) return true;
    }
  }
  // Reached when no sign was found. "(0.05)" passes, "0.05 A" fails at the letter, and a block
  // without characters passes.
  for (int i = 0; i < b->nstxt; ++i) {
    const gco::stxt* s = b->stxt[i];
    if (!s || !s->string) continue;
    for (int k = 0; k < s->string->nchars; ++k) {
      const int c = s->string->gco_chars[k];
      if (c == ',' || c == '.' || c == '(' || c == ')' || c == ' ' || (c >= '0' && c <= '9'))
        continue;
      // Codes outside 32 to 126 are printed as '?', with the number beside it showing the real
      // code.
      if (ug_diagnostics_on())
        progress_debug(
            "<DIM_INFO> - Suffix text contains char '%c'(%d), non tolerance type assumed\n",
            c > 31 && c < 127 ? c : '?', c);
      return false;
    }
  }
  return true;
}

// A group's four MPI and four MPR slots lie inside the arrays.
bool group_slots_fit(int c, int s) { return c >= 1 && c + 2 <= 100 && s >= 1 && s + 3 <= 70; }

// Adds one turn to a negative angle, so -pi/2 gives 270. An angle above a full turn is not
// reduced.
double degrees_wrapped(double radians) {
  double a = radians * kDeg;
  if (a < 0.0) a += 360.0;
  return a;
}

}  // namespace

// Fills one text group: MPI c, c + 1 and c + 2 get colour, font and density, and MPR s to s + 3
// get height, aspect, character gap and line spacing. Returns 0 when done or when there is no
// block, -1 with the arrays untouched when the block is empty or the slots do not fit, and -99
// when kwq finds no sub-text wide enough; the slots are still filled in that last case.
int text_group_prefs(const gco::Gco_char_block2* block, int c, int s, int tolerance_type,
                     ug_drf_pref_arrays* prefs, ug_lettering_values* lettering) {
  const bool kwq = kwq_on();
  double tol_size_fac = 1.0, min_aspect = 0.1, one_line_fac = 1.0, gap_aspect_fac = 1.0,
         aspect_fac = 1.0;
  bool tol_size_set = false, one_line_set = false, no_gap_adjust = false;
  if (kwq) {
    tol_size_set = env_set("QVL_TOL_TEXT_SIZE_FAC");
    tol_size_fac = env_divisor("QVL_TOL_TEXT_SIZE_FAC", 1.0);
    min_aspect = env_number("QVL_MIN_TEXT0_ASPECT", 0.1);
    one_line_set = env_set("QVL_1LINE_APPTEXT_SIZE_FAC");
    one_line_fac = env_divisor("QVL_1LINE_APPTEXT_SIZE_FAC", 1.0);
    no_gap_adjust = env_set("QVL_NO_TXT_GAP_ADJUST");
    if (no_gap_adjust) gap_aspect_fac = env_number("QVL_TXT_GAP_ASPECT_FAC", 1.0);
    aspect_fac = env_number("QVL_TXT_ASPECT_FAC", 1.0);
  }
  // Comes before prefs or lettering is touched, so change_drafting_text2_ug can pass null for both
  // together with a null block.
  if (!block) return 0;
  if (block->nstxt <= 0 || !block->stxt || !block->stxt[0] || !group_slots_fit(c, s)) return -1;
  int* mpi = prefs->mpi;
  double* mpr = prefs->mpr;

  int result = 0;
  const gco::stxt* sub = block->stxt[0];
  double ratio = 1.0;
  // In kwq the group takes its style from the first sub-text whose width to height ratio exceeds
  // the minimum. A leading sub-text of width 0.2 and height 5 has ratio 0.04, below 0.1, and is
  // passed over.
  if (kwq) {
    const gco::stxt* chosen = nullptr;
    for (int i = 0; i < block->nstxt && !chosen; ++i) {
      const gco::stxt* t = block->stxt[i];
      if (!t || t->params.height <= 0.0) continue;
      ratio = t->params.width / t->params.height;
      if (ratio > min_aspect) {
        chosen = t;
        if (i > 0 && ug_diagnostics_on())
          progress_debug("INFO : subtxt %d used to specify def char height, width, aspect etc\n",
                         i);
      }
    }
    // -99 does not stop the work: sub-text 0 still supplies the values, and dimension_prefs keeps
    // such a text as a fallback for the main text.
    if (chosen)
      sub = chosen;
    else
      result = -99;
  }
  const gco::stxt_params& p = sub->params;

  // Cleared first, so the old default colour cannot remain if the mapping sets nothing.
  mpi[c - 1] = 0;
  map_colour_ug(100, p.colour, &mpi[c - 1]);

  // Runs for the first text group handled while the option is 1. Moving it to 2 keeps later groups
  // from adding this list of fonts again, and kwq_on stays true.
  if (kwq && read_options.kwq == 1) {
    for (const int id : {17, 1, 2, 14, 28, 29}) {
      std::string nx;
      const int pos = nx_font(id, "", &nx);
      if (ug_diagnostics_on())
        progress_debug("<FONT> - Font %d ('%s') at pos %d\n", id, nx.c_str(), pos);
    }
    read_options.kwq = 2;
  }
  std::string nx_name;
  int font = 0;
  if (kwq && env_set("QV_DEFAULT_FONT_ID"))
    font = nx_font(std::atoi(std::getenv("QV_DEFAULT_FONT_ID")), "", &nx_name);
  else
    font = nx_font(p.font_id, font_name_of(p), &nx_name);
  // A position below 1 means no usable entry in the font table, so the first font is taken.
  mpi[c] = font < 1 ? 1 : font;

  // In kwq the density slot keeps the value read from NX.
  if (!kwq) mpi[c + 1] = text_density_code(p);

  if (p.height > 0.0) {
    mpr[s - 1] = p.height;
    // mpr[32] is the height in MPR 33, which the main dimension text writes when its group is
    // filled with s = 33. Until then the comparison is with the default height read from NX, so
    // the order of the texts matters here.
    const bool like_text = std::fabs(p.height - mpr[32]) <= 1e-4;
    // MPR 37 is the tolerance text height. With a factor of 0.7 a height of 3.5 is stored as 5.
    // The one-line factor also needs a height equal to the main text's, within 1e-4.
    if (kwq && s == 37 && (tol_size_set || one_line_set)) {
      if (is_two_line_tolerance(tolerance_type) && tol_size_set)
        mpr[s - 1] = p.height / tol_size_fac;
      else if ((tolerance_type == 1 || tolerance_type == 2 || tolerance_type == 5) &&
               one_line_set && like_text)
        mpr[s - 1] = p.height / one_line_fac;
    }
    // MPR 41 is the appended text height. The one-line factor applies to it when a single-line
    // text of type 5 or 7 reads as a tolerance and is as high as the main text.
    if (kwq && s == 41 && one_line_set && like_text &&
        (block->text_type == 5 || block->text_type == 7) && block->nlines == 1 &&
        tolerance_like_suffix(block))
      mpr[s - 1] = p.height / one_line_fac;
  }

  // In kwq a ratio left by the search above survives when the sub-text has no positive height;
  // otherwise the aspect is then 1.
  if (!kwq) ratio = 1.0;
  if (p.height > 0.0) {
    ratio = p.width / p.height;
    if (kwq) {
      bool matched = false;
      // The first entry for the font wins. A text of width 3 and height 4 has ratio 0.75, and an
      // entry of 1.2 makes it 0.9.
      for (const font_aspect_entry& e : ug_maps.font_aspect) {
        if (e.font_id != p.font_id) continue;
        ratio *= e.aspect;
        matched = true;
        if (ug_diagnostics_on())
          progress_debug("<DIM_INFO> - Aspect ratio for font_id %d set to %f\n", p.font_id, ratio);
        break;
      }
      // A font without an entry gets the environment factor when its NX name starts with kwq_ and
      // its ratio is 1 within 0.001; a text already made narrower or wider keeps its own ratio.
      if (!matched && nx_name.compare(0, 4, "kwq_") == 0 && std::fabs(ratio - 1.0) <= 0.001)
        ratio = p.width / p.height * aspect_fac;
    }
  }
  mpr[s] = ratio;

  const double g = p.inter_char_spacing;
  double gap = 0.0;
  // With the usual adjustment off, the spacing passes unchanged at aspect 1 and is scaled
  // otherwise: 1.2 at aspect 0.5 and factor 1 gives 0.6.
  if (kwq && no_gap_adjust) {
    gap = std::fabs(ratio - 1.0) <= 1e-8 ? g : g * ratio * gap_aspect_fac;
  } else {
    // The normal rule turns a spacing of 1.333 into a gap factor of 1. Mode 1 replaces it by ten
    // times the excess over 1, so 1.2 gives 2. Mode 2 maps 1, 2 and 3 to 0, 1 and 2 and leaves
    // other spacings to the normal rule.
    gap = g / 1.333;
    const int mode = step_gap_mode();
    if (mode == 1) gap = (g - 1.0) * 10.0;
    if (mode == 2) {
      for (int k = 1; k <= 3; ++k)
        if (std::fabs(g - k) <= 0.001) gap = k - 1;
    }
  }
  mpr[s + 1] = gap;

  // A record spacing of 3 becomes a factor of 2 with the default divisor. Appended text may have
  // its own divisor, which falls back to the general one when it is 0.
  double f = 1.5;
  if (kwq) {
    f = env_divisor("QVL_LINE_SPACE_FAC", 1.5);
    if (s == 41 && env_set("QVL_APP_LINE_SPACE_FAC")) f = env_divisor("QVL_APP_LINE_SPACE_FAC", f);
  }
  double spacing = p.line_spacing / f;
  // A spacing near 0 would put the lines on top of each other, so 1 is used.
  if (std::fabs(spacing) < 1e-4) spacing = 1.0;
  // Comes after the zero check, so the value given for tolerance text is stored as it stands, 0
  // included.
  if (kwq && s == 37 && env_set("QVL_TOL_LINE_SPACE"))
    spacing = env_number("QVL_TOL_LINE_SPACE", 0.0);
  mpr[s + 2] = spacing;

  // The angle in MPR 4 and the slant are shared by all text groups, so the last group filled
  // decides them.
  mpr[3] = degrees_wrapped(block->params.base_angle);
  lettering->reals[0] = p.slant * kDeg;
  return result;
}

// Applies one text group to the NX defaults through local arrays, leaving the shared ug_drf_prefs
// alone. A result of -99 is still written to NX and handed back, while -1 from the mapping returns
// before anything is set.
int change_drafting_text2_ug(const gco::Gco_char_block2* block, int c, int s, int tolerance_type) {
  if (!block) return text_group_prefs(nullptr, c, s, tolerance_type, nullptr, nullptr);
  ug_drf_pref_arrays prefs;
  ug_lettering_values lettering;
  if (ask_drf_preferences_seam(0, &prefs) != 0 || ask_lettering_seam(&lettering) != 0) {
    progress_error("Error in getting drafting parameters for dimension \n");
    run_status.write_status = 1;
    return -1;
  }
  const int r = text_group_prefs(block, c, s, tolerance_type, &prefs, &lettering);
  if (r == -1) return -1;
  if (set_drf_preferences_seam(0, prefs) != 0 || set_lettering_seam(lettering) != 0) {
    progress_error("Error in setting drafting parameters for dimension \n");
    run_status.write_status = 1;
    return -1;
  }
  return r;
}

// Writes two neighbouring slots, the line font at font_slot and the density after it. Fonts 2 to 7
// pass through and others become 1. font_slot counts from 1, and 99 is the highest that leaves
// room for both; a slot outside is ignored.
void set_line_style_prefs(ug_drf_pref_arrays* prefs, int font_slot, int line_font, int line_density,
                          double line_width) {
  if (font_slot < 1 || font_slot + 1 > 100) return;
  prefs->mpi[font_slot - 1] = line_font >= 2 && line_font <= 7 ? line_font : 1;
  // Density 2 or 3 is kept and 0 is derived from the width, so 0.1 gives 3, 0.3 gives 1 and 0.7
  // gives 2. Everything else is 1.
  int d = 1;
  if (line_density == 2 || line_density == 3)
    d = line_density;
  else if (line_density == 0)
    d = line_width < 0.2 ? 3 : line_width < 0.5 ? 1 : 2;
  prefs->mpi[font_slot] = d;
}

// Changes the shared array alone. NX sees the style once that array is passed to
// set_drf_preferences_seam.
void set_line_style_prefs_ug(int font_slot, int line_font, int line_density, double line_width) {
  set_line_style_prefs(&ug_drf_prefs, font_slot, line_font, line_density, line_width);
}

namespace {

// Result of one pass over the graphics. dim, ext, leader and last_leader are indexes into the
// record's graphics list, with -1 for none; the line counters cover entries of sub_type 0.
struct graphics_scan {
  int dim[2] = {-1, -1}, ext[2] = {-1, -1};
  int dim_lines = 0, ext_lines = 0, leader_lines = 0, others = 0;
  int leader = -1, last_leader = -1;
};

graphics_scan scan_graphics(const gco::dimension2* d) {
  graphics_scan g;
  int known = 0;
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* e = d->graphics[i];
    if (!e) continue;
    if (e->type == 0 || e->type == 1) {
      int* first = e->type == 0 ? g.dim : g.ext;
      if (first[0] < 0)
        first[0] = i;
      else if (first[1] < 0)
        first[1] = i;
      // The index is stored for any sub_type but the counter rises for sub_type 0 alone, so
      // ext_lines may be 1 while both ext indexes are set.
      if (e->sub_type == 0) ++(e->type == 0 ? g.dim_lines : g.ext_lines);
      ++known;
    } else if (e->type == 2) {
      // With a single leader last_leader stays -1; with several it ends at the last one.
      if (g.leader < 0)
        g.leader = i;
      else
        g.last_leader = i;
      if (e->sub_type == 0) ++g.leader_lines;
      ++known;
    } else {
      ++g.others;
    }
  }
  // When no entry has type 0, 1 or 2, the first entry stands in as the leader. leader_lines stays
  // 0, so the rule for MPR 10 does not apply to it.
  if (d->ngraphics > 0 && known == 0 && d->graphics[0]) g.leader = 0;
  return g;
}

// Turns an index of -1 or one outside the list into null, so the indexes from scan_graphics can be
// passed without a check.
const gco::graphics* graphic(const gco::dimension2* d, int i) {
  return i >= 0 && i < d->ngraphics ? d->graphics[i] : nullptr;
}

// Maps a symbol type to the NX arrowhead code. An unknown type returns current, which leaves the
// slot as it was.
int head_type(const gco::dim2_symbol* s, int current, int which) {
  switch (s->type) {
    case 0:
      return 6;
    case 1:
      return s->sub_type == 1 ? 2 : 1;
    case 2:
    case 6:
    case 7:
      return 3;
    case 3:
      return 4;
    case 4:
      return 5;
    case 5:
      progress_warn(which == 1 ? "Warning - Triangle arrow type - check output\n"
                               : "Warning - Triangle arrow type  - check output\n");
      return 7;
    default:
      return current;
  }
}

// Units other than MM and IN keep the code already in the slot.
int units_code(const char* units, int current) {
  if (std::strcmp(units, "MM") == 0) return 1;
  if (std::strcmp(units, "IN") == 0) return 3;
  return current;
}

// Reads the dim_line data, so the graphic must be of sub_type 0; the extension line rule tests
// this before calling.
double point_line_distance(const gco::graphics* line, const gco::drafting_xy& p) {
  const double a[2] = {line->dim_graphics.dim_line.start.x, line->dim_graphics.dim_line.start.y};
  const double b[2] = {line->dim_graphics.dim_line.end.x, line->dim_graphics.dim_line.end.y};
  const double q[2] = {p.x, p.y};
  double foot[2], t = 0.0, dist = 0.0;
  vec_project_point_to_line(a, b, q, 2, foot, &t, &dist);
  return dist;
}

// Fills three slots in a row: colour, font, density. Slot 42 covers 42 to 44, so the calls at 42,
// 45, 48, 51, 54 and 57 adjoin without overlapping.
void line_style_group(ug_drf_pref_arrays* prefs, int colour_slot, int colour, int font, int density,
                      double width) {
  map_colour_ug(100, colour, &prefs->mpi[colour_slot - 1]);
  set_line_style_prefs(prefs, colour_slot + 1, font, density, width);
}

// Sets MPI 2 by comparing the text position with the ends of the leader, or of the first dimension
// line when there is no leader. Horizontal text is compared in x and vertical text in y. With text
// at x = 10, a leader from 15 to 20 gives 2 and one from 5 to 20 gives 1.
void leader_orientation(const gco::dimension2* d, const graphics_scan& g, int orient, int* mpi2) {
  double r = 0.0;
  if (d->ntext > 0 && d->text[0]) {
    const gco::Gco_char_block2* t = d->text[0];
    double x = t->origin[0], y = t->origin[1];
    // A sub-text with its own origin in use is placed there, so that point replaces the block
    // origin.
    if (t->nstxt > 0 && t->stxt[0] && t->stxt[0]->origin_in_use == 1) {
      x = t->stxt[0]->origin.x;
      y = t->stxt[0]->origin.y;
    }
    r = orient == 1 ? x : y;
  }
  auto coord = [orient](const gco::drafting_xy& p) { return orient == 1 ? p.x : p.y; };
  if (const gco::graphics* l = graphic(d, g.leader)) {
    if (l->sub_type != 0) {
      *mpi2 = 1;
      return;
    }
    // Text that is neither horizontal nor vertical gives no axis to compare on, so the slot keeps
    // its value.
    if (orient == 0) return;
    const double a = coord(l->dim_graphics.dim_line.start), b = coord(l->dim_graphics.dim_line.end);
    *mpi2 = a > r && b > r ? 2 : 1;
    // When the text lies between the ends of the first leader, that leader cannot tell the side.
    // The start of the last leader then decides, if there is more than one.
    const gco::graphics* last = graphic(d, g.last_leader);
    if (last && r >= std::fmin(a, b) && r <= std::fmax(a, b))
      *mpi2 = r < coord(last->dim_graphics.dim_line.start) ? 2 : 1;
    return;
  }
  // Here an end level with the text counts as beyond it, unlike the strict test for leaders.
  if (const gco::graphics* l = graphic(d, g.dim[0])) {
    if (l->sub_type != 0) {
      *mpi2 = 1;
      return;
    }
    if (orient == 0) return;
    const double a = coord(l->dim_graphics.dim_line.start), b = coord(l->dim_graphics.dim_line.end);
    *mpi2 = a >= r && b >= r ? 2 : 1;
  }
}

}  // namespace

// Maps a whole dimension into prefs and lettering without setting anything in NX, and returns 0.
// It can also change the record: arrow directions and zero arrow lengths are adjusted in place, so
// that later rules read the adjusted values.
int dimension_prefs(gco_block* block, gco::dimension2* d, int gco_id, int value_index, int arc_id,
                    int appended_site, ug_drf_pref_arrays* prefs, ug_lettering_values* lettering) {
  const bool kwq = kwq_on();
  int* mpi = prefs->mpi;
  double* mpr = prefs->mpr;
  const gco::dim2_appearance* app = d->appearance;
  const gco::dim2_value_block* first = nullptr;
  const gco::dim2_value_block* dual = nullptr;
  int standard = -1;
  // The value blocks count only as a pair. If either is missing, both stay null, the standard
  // stays -1 and the rules that depend on them are skipped.
  if (app && app->first_value && app->dual_value) {
    first = app->first_value;
    dual = app->dual_value;
    standard = app->standard;
  }
  const int tol_type = first ? first->tolerance_type : 0;

  // 1. Text groups.
  int orient = 0;  // 1 horizontal, 2 vertical
  // The angle is in radians, and only 0 and a quarter turn are recognised, within 1e-5. Any other
  // angle leaves orient at 0.
  if (d->ntext > 0 && d->text[0]) {
    const double a = d->text[0]->params.base_angle;
    if (std::fabs(a) <= 1e-5)
      orient = 1;
    else if (std::fabs(a - 1.570796) <= 1e-5)
      orient = 2;
  }
  const gco::Gco_char_block2* main_text = nullptr;
  const gco::Gco_char_block2* fallback = nullptr;
  const gco::Gco_char_block2* gdt_text = nullptr;
  // These flags let the first suitable text of each kind fill its slot group; later ones do not
  // overwrite it.
  bool dim_set = false, aid_set = false, app_set = false, tol_seen = false, simple_seen = false;
  int aid_result = 0;
  for (int i = 0; i < d->ntext; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    if (!t) continue;
    switch (t->text_type) {
      // The first text of type 0 becomes the main text even if a type 1 text was chosen before.
      // When it is not first in the list and no appended text has been seen, it also fills the
      // appended text group.
      case 0:
        if (simple_seen) break;
        simple_seen = true;
        if (!aid_set) {
          text_group_prefs(t, 88, 45, tol_type, prefs, lettering);
          aid_set = true;
        }
        main_text = t;
        if (i > 0 && !app_set) {
          text_group_prefs(t, 85, 41, tol_type, prefs, lettering);
          app_set = true;
        }
        if (d->dim_type == 10) gdt_text = t;
        break;
      case 1:
      case 11:
        // Once a main text is set, further texts of type 1 or 11 are ignored.
        if (main_text) break;
        if (!dim_set) {
          text_group_prefs(t, 79, 33, tol_type, prefs, lettering);
          aid_result = text_group_prefs(t, 88, 45, tol_type, prefs, lettering);
          dim_set = aid_set = true;
        }
        // aid_result is -99 when the text had no wide enough sub-text. It then serves only as a
        // fallback, and a later text of type 1 or 11 replaces it there without being measured.
        if (aid_result != 0) {
          fallback = t;
          if (ug_diagnostics_on())
            progress_debug(" non zero retcode (%d) from 'change_drafting_text2_ug'\n", aid_result);
        } else {
          main_text = t;
        }
        break;
      case 2:
      case 3:
        if (tol_seen) break;
        tol_seen = true;
        text_group_prefs(t, 82, 37, tol_type, prefs, lettering);
        break;
      default:
        if (!app_set) {
          text_group_prefs(t, 85, 41, tol_type, prefs, lettering);
          app_set = true;
        }
        break;
    }
  }
  // The fallback is used when no text qualified as the main text, so the orientation and
  // justification rules still have a source.
  if (!main_text) main_text = fallback;

  // 3. Graphics.
  const graphics_scan g = scan_graphics(d);

  // 4, 5. Terminator symbols.
  if (kwq && d->dim_type == 1 && d->sub_type == 2) {
    // Done before arrow_dir is read. The type 1 symbols of this kind of dimension change from 1 to
    // 0 in the record, which makes MPI 1 become 2 rather than 3.
    for (int i = 0; i < d->nsymbols; ++i)
      if (d->term_symbols[i] && d->term_symbols[i]->type == 1 && d->term_symbols[i]->symbol_in == 1)
        d->term_symbols[i]->symbol_in = 0;
  }
  int arrow_dir = -1;
  gco::dim2_symbol* vis[2] = {nullptr, nullptr};
  int nvis = 0;
  for (int i = 0; i < d->nsymbols; ++i) {
    gco::dim2_symbol* s = d->term_symbols[i];
    if (!s) continue;
    // The first type 1 symbol sets the direction, visible or not. A later one that differs gives a
    // warning and changes nothing.
    if (s->type == 1) {
      if (arrow_dir < 0)
        arrow_dir = s->symbol_in;
      else if (s->symbol_in != arrow_dir)
        progress_warn("Warning - Conflict in symbol direction in dimension %d\n", gco_id);
    }
    // vis points into the record and holds the first two visible symbols in list order, so the
    // length repair below changes the record itself.
    if (s->visible == 'y' && nvis < 2) vis[nvis++] = s;
  }

  // 6. Zero arrow lengths.
  if (kwq && nvis == 2) {
    // An arrow without length takes the other's: 0 and 3.5 become 3.5 and 3.5. Symbols of other
    // types count as 0. This has to precede the arrow size slots, which read vis[0].
    double len[2];
    for (int k = 0; k < 2; ++k) len[k] = vis[k]->type == 1 ? vis[k]->length : 0.0;
    if (len[0] < 1e-6 && len[1] < 1e-6) {
      progress_error("<INFO> - Error - arrow length = 0.0 - arrow will not be displayed\n");
    } else if (len[0] < 1e-6) {
      vis[0]->length = len[1];
      progress_info("<INFO> - arrow 1 length set to non-zero val\n");
    } else if (len[1] < 1e-6) {
      vis[1]->length = len[0];
      progress_info("<INFO> - arrow 2 length set to non-zero val\n");
    }
  }

  // 7. Slot rules.
  if (arrow_dir == 0) mpi[0] = 2;
  // Without a type 1 symbol arrow_dir is -1 and MPI 1 keeps its value.
  if (arrow_dir == 1) mpi[0] = 3;
  leader_orientation(d, g, orient, &mpi[1]);
  if (g.leader >= 0 && g.leader_lines == 1) mpr[9] = 0.0;
  // With a single extension line, MPI 3 tells which side shows it: 3 when the first symbol is
  // farther from the line than the second, otherwise 2. Distances 30 and 0 give 3. Without any
  // extension line the slot stays as read.
  if (g.ext_lines == 1) {
    mpi[2] = 2;
    const gco::graphics* e1 = graphic(d, g.ext[0]);
    if (e1 && nvis == 2 && e1->sub_type == 0 &&
        point_line_distance(e1, vis[0]->position) > point_line_distance(e1, vis[1]->position))
      mpi[2] = 3;
  } else if (g.ext_lines == 2) {
    mpi[2] = 1;
  }
  if (first) {
    mpi[3] = first->linear_precision;
    mpi[4] = first->toler_precision;
    mpi[5] = first->fraction_denominator;
    const int t = first->tolerance_type;
    // The table is indexed by tolerance type: type 2 gives 10, type 4 gives 11 and type 5 gives 4.
    // A type outside 1 to 10 gives 4.
    if (first->tolerance_show == 'y') {
      static const int kShown[] = {0, 2, 10, 3, 11, 4, 5, 6, 7, 8, 9};
      mpi[6] = t >= 1 && t <= 10 ? kShown[t] : 4;
    } else {
      // A tolerance that is not shown gives 1. Outside kwq, types 1 to 4 and 9 still get the same
      // codes as in the table; in kwq, four frame lines can give 8 when the environment asks for
      // it.
      mpi[6] = 1;
      if (kwq) {
        int leaders = 0, frames = 0, dim_lines = 0, others = 0;
        count_dim_graphics(d, &leaders, &frames, &dim_lines, &others);
        if (frames == 4 && env_set("QV_BOX_BASIC_DIMS")) {
          mpi[6] = 8;
          if (ug_diagnostics_on()) progress_debug("<INFO> - Setting Basic dim style\n");
        }
      } else {
        if (t == 1) mpi[6] = 2;
        if (t == 2) mpi[6] = 10;
        if (t == 3) mpi[6] = 3;
        if (t == 4) mpi[6] = 11;
        if (t == 9) mpi[6] = 8;
      }
    }
  }
  mpi[7] = appended_site != 0 ? 2 : 1;
  // A site outside 1 to 6 leaves MPI 9 as it was, although MPI 8 is already 2 for any non-zero
  // site.
  if (appended_site >= 1 && appended_site <= 6) mpi[8] = appended_site;

  if (main_text) {
    const gco::Gco_char_block2* m = main_text;
    switch (m->text_orientation) {
      case 1:
      case 2:
        text_line_orientation_slots(m, mpi, mpr);
        break;
      // First chooses between following the dimension line and using the text's own angle; the
      // test that follows may replace that choice by 3.
      case 3: {
        if (kwq && d->dim_type == 8 && env_set("QVL_ALIGN_DIM_TEXT")) {
          mpi[9] = 2;
        } else {
          mpi[9] = 4;
          // The text groups left the angle of the last group filled in MPR 4, so the main text's
          // angle is put back here.
          mpr[3] = degrees_wrapped(m->params.base_angle);
        }
        // Runs after the angle rule so that its value for MPI 10 wins. In kwq, QVL_USE_DIM_ANGLE
        // switches it off and keeps the angle.
        if (!(kwq && env_set("QVL_USE_DIM_ANGLE")) &&
            (standard == 0 || (kwq && std::fabs(ug_units_factor() - 1.0) <= 1e-6))) {
          mpi[9] = 3;
          mpi[91] = 1;
          // Without a stored distance, the gap to the dimension line is a tenth of the height of
          // the first text: height 5 gives 0.5. Without a usable text, 0.1 stands for the height.
          if (m->text_to_dim_line_dist == 0.0) {
            double h = 0.1;
            if (d->ntext > 0 && d->text[0] && d->text[0]->nstxt > 0 && d->text[0]->stxt[0])
              h = d->text[0]->stxt[0]->params.height;
            mpr[6] = h / env_divisor("QVL_TXT_TO_DIMLIME_FAC", 10.0);
          }
        }
        break;
      }
      default:
        break;
    }
    const char hj = m->params.justification;
    mpi[10] = hj == 'l' ? 1 : hj == 'r' ? 3 : 2;
    const char vj = m->params.vjustification;
    // Sites run row by row from top left to bottom right: top right is 0 * 3 + 3 = 3, bottom left
    // is 2 * 3 + 1 = 7. Unknown letters count as centred and give 5.
    const int site = (vj == 't' ? 0 : vj == 'b' ? 2 : 1) * 3 + mpi[10];
    if (site >= 1 && site <= 9) mpi[30] = site;
  }

  // Codes outside their range fall back to a fixed value, but unknown units and decimal separators
  // keep the slot.
  if (first) {
    const int ts = first->tolerance_site;
    mpi[12] = ts >= 1 && ts <= 3 ? ts : 2;
    mpi[13] = units_code(first->units, mpi[13]);
    mpi[14] = first->value_show >= 1 && first->value_show <= 4 ? first->value_show : 1;
    const char ap = first->angular_precision;
    mpi[15] = ap == 'd' ? 2 : ap == 'm' ? 3 : ap == 's' ? 4 : 1;
    if (first->decimal_separator == '.') mpi[16] = 1;
    if (first->decimal_separator == ',') mpi[16] = 2;
    mpi[90] = first->suppress_trailing_zeros == 'n' ? 0 : 1;
  }
  if (app && first) {
    // Display modes outside 1 to 3 mean no dual value, stored as 5. Otherwise positions 1, 2 and 4
    // become 1, 3 and 4, and the rest become 2.
    if (app->dual_mode_display >= 1 && app->dual_mode_display <= 3) {
      const int pos = app->dual_mode_position;
      mpi[19] = pos == 1 ? 1 : pos == 2 ? 3 : pos == 4 ? 4 : 2;
    } else {
      mpi[19] = 5;
    }
  }
  // The dual formats are filled even when the display slot says 5.
  if (dual) {
    mpi[20] = units_code(dual->units, mpi[20]);
    mpi[21] = dual->value_show >= 1 && dual->value_show <= 4 ? dual->value_show : 1;
    mpi[22] = dual->linear_precision;
    mpi[23] = dual->toler_precision;
    mpi[24] = dual->fraction_denominator;
  }
  // Only the density is wanted for MPI 29, so the pair is written to a scratch array and its font
  // is dropped.
  if (const gco::graphics* l = graphic(d, g.dim[0])) {
    ug_drf_pref_arrays scratch;
    set_line_style_prefs(&scratch, 1, l->line_font, l->line_density, l->line_width);
    mpi[28] = scratch.mpi[1];
  }
  if (vis[0]) mpi[29] = head_type(vis[0], mpi[29], 1);
  if (vis[1]) mpi[37] = head_type(vis[1], mpi[37], 2);

  // With one visible symbol, MPI 33 tells which end carries it. 3 means the second: the symbol
  // belongs to the second dimension line, or there is one line and its location is 2. Otherwise it
  // is 1 with two or more lines and 2 with fewer.
  if (nvis == 1) {
    const gco::dim2_symbol* s = vis[0];
    const bool on_second = g.dim[1] >= 0 && s->assoc_graphics == g.dim[1];
    if (on_second || (g.dim_lines == 1 && s->location == 2))
      mpi[32] = 3;
    else
      mpi[32] = g.dim_lines >= 2 ? 1 : 2;
  } else if (nvis == 2 || g.dim_lines >= 2) {
    mpi[32] = 1;
  }
  if (gdt_text && gdt_text->frame) mpi[33] = 1;

  // 2 unless the associated arc shows that a dimension line spans its full radius.
  // radius_to_centre_pref_ug reads and changes this same slot on created objects.
  mpi[38] = 2;
  if (d->associative == 'y' && d->dim_type == 1 && d->sub_type == 2 && block && arc_id >= 0) {
    const gco_slot* slot = gco_slot_at(block, arc_id);
    // The record pointer is untyped, so rec_type is tested before the arc fields are used.
    const auto* arc = slot && slot->record ? static_cast<const gco::conic*>(slot->record) : nullptr;
    if (arc && arc->rec_type == GCO_CONIC && arc->type == 'a') {
      if (ug_diagnostics_on())
        progress_debug("<DIM_INFO> - Arc gco id %d, radius = %f\n", arc_id, arc->hmajor);
      for (int i = 0; i < d->ngraphics; ++i) {
        const gco::graphics* l = d->graphics[i];
        if (!l || l->type != 0 || l->sub_type != 0) continue;
        const double dx = l->dim_graphics.dim_line.end.x - l->dim_graphics.dim_line.start.x;
        const double dy = l->dim_graphics.dim_line.end.y - l->dim_graphics.dim_line.start.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        trace("<DIM_INFO> - radial dim - dist = %f\n", len);
        // The length must match the radius within about 0.01 percent: for radius 50 it must lie
        // between about 49.995 and 50.005.
        if (0.9999 * len < arc->hmajor && arc->hmajor < 1.0001 * len) {
          mpi[38] = 1;
          break;
        }
      }
    }
  }
  // With two visible symbols the second one decides.
  for (const gco::dim2_symbol* s : vis)
    if (s) mpi[39] = s->sub_type == 3 ? 1 : 2;
  mpi[40] = 1;

  const gco::graphics* e1 = graphic(d, g.ext[0]);
  const gco::graphics* e2 = graphic(d, g.ext[1]);
  const gco::graphics* d1 = graphic(d, g.dim[0]);
  const gco::graphics* d2 = graphic(d, g.dim[1]);
  if (!d2) d2 = d1;
  if (e1) line_style_group(prefs, 42, e1->colour, e1->line_font, e1->line_density, e1->line_width);
  if (e2) line_style_group(prefs, 45, e2->colour, e2->line_font, e2->line_density, e2->line_width);
  if (d1) line_style_group(prefs, 48, d1->colour, d1->line_font, d1->line_density, d1->line_width);
  if (d2) line_style_group(prefs, 51, d2->colour, d2->line_font, d2->line_density, d2->line_width);
  if (vis[0])
    line_style_group(prefs, 54, vis[0]->colour, vis[0]->line_font, vis[0]->line_density,
                     vis[0]->line_width);
  if (vis[1])
    line_style_group(prefs, 57, vis[1]->colour, vis[1]->line_font, vis[1]->line_density,
                     vis[1]->line_width);
  // Needs MPI 48 already mapped, so it must follow the style groups above. Without an extension
  // line, MPI 42 copies the dimension line colour, or else the leader's.
  if (!e1) {
    if (d1)
      mpi[41] = mpi[47];
    else if (const gco::graphics* l = graphic(d, g.leader))
      map_colour_ug(100, l->colour, &mpi[41]);  // RGB like every other colour here
  }
  mpi[94] = 0;

  // The limits are stored twice, in inches in MPR 2 and 3 and in millimetres in MPR 25 and 26. An
  // upper limit of 0.254 MM gives 0.01 and 0.254. Other units, or a value_index outside the list,
  // leave all four slots alone.
  if (first && value_index >= 0 && value_index < d->nvals && d->upper_tol_value &&
      d->lower_tol_value) {
    const double up = d->upper_tol_value[value_index], lo = d->lower_tol_value[value_index];
    if (std::strcmp(first->units, "MM") == 0) {
      mpr[1] = up / 25.4;
      mpr[2] = lo / 25.4;
      mpr[24] = up;
      mpr[25] = lo;
    } else if (std::strcmp(first->units, "IN") == 0) {
      mpr[1] = up;
      mpr[2] = lo;
      mpr[24] = up * 25.4;
      mpr[25] = lo * 25.4;
    }
  }
  if (vis[0]) {
    mpr[5] = vis[0]->length;
    // Type 5 has a fixed angle of 60 degrees. For the others the full opening angle is twice
    // atan(diam / (2 * length)): diam 1 and length 1.866 give about 30. With both near 0 the slot
    // keeps its value.
    if (vis[0]->type == 5)
      mpr[27] = 60.0;
    else if (vis[0]->diam > 1e-6 || vis[0]->length > 1e-6)
      mpr[27] = (360.0 / kPi) * std::atan2(vis[0]->diam, 2.0 * vis[0]->length);
    mpr[28] = vis[0]->diam;
  }

  // 8. A C R radius text becomes the radius symbol.
  if (d->dim_type == 1) take_cr_radius_text(d, mpi);
  return 0;
}

// Works on the record passed in or, without one, on the record found in the block under gco_id. If
// neither gives a dimension it returns -1 before any NX call and without setting the error flag.
int change_drafting_dimension2_ug(gco_block* block, int gco_id, int value_index, int arc_id,
                                  int appended_site, gco::dimension2* record) {
  gco::dimension2* d = record;
  if (!d) {
    const gco_slot* slot = gco_slot_at(block, gco_id);
    auto* r = slot && slot->record ? static_cast<gco::dimension2*>(slot->record) : nullptr;
    if (r && r->rec_type == GCO_DIMENSION2) d = r;
  }
  if (!d) return -1;
  ug_lettering_values lettering;
  // The defaults are read into the shared array before the mapping, since slots without a rule
  // must keep their current NX values.
  if (ask_drf_preferences_seam(0, &ug_drf_prefs) != 0 || ask_lettering_seam(&lettering) != 0) {
    progress_error("Error in getting drafting parameters for dimension %d\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  dimension_prefs(block, d, gco_id, value_index, arc_id, appended_site, &ug_drf_prefs, &lettering);
  if (set_drf_preferences_seam(0, ug_drf_prefs) != 0 || set_lettering_seam(lettering) != 0) {
    progress_error("Error in setting drafting parameters for dimension %d\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  return 0;
}

// Counterpart of text_group_prefs for a plain text record, with the same slot layout. It leaves
// colour and density alone and applies no size factors from the environment. A null text gives 0,
// and slots that do not fit give -1 with nothing written.
int text_entity_prefs(const gco::text* t, int c, int s, ug_drf_pref_arrays* prefs,
                      ug_lettering_values* lettering) {
  if (!t) return 0;
  if (!group_slots_fit(c, s)) return -1;
  const char vj = t->params.vjustification, hj = t->params.justification;
  // Unknown letters give -1 and leave the slots as they are, unlike the dimension rule, which
  // centres them. Bottom centre gives 3 * 2 + 2 = 8.
  const int v = vj == 't' ? 0 : vj == 'm' ? 1 : vj == 'b' ? 2 : -1;
  const int h = hj == 'l' ? 1 : hj == 'c' ? 2 : hj == 'r' ? 3 : -1;
  if (v >= 0 && h >= 0) prefs->mpi[30] = 3 * v + h;
  // The lines of a note align by the text justification, not by the site alone.
  if (h >= 0) prefs->mpi[10] = h;
  const std::string name(t->font_name, strnlen(t->font_name, sizeof t->font_name));
  // A font number is a REZUR font: its NX font goes in the part's table, where the note
  // names it by position; a number is no position of its own.
  std::string nx_name;
  const int position = name.empty() && t->font_id >= 1 ? nx_font(t->font_id, "", &nx_name) : -1;
  // The name DSUS gives 3 and any other name gives 1. Without a name, the NX position is used, or
  // the raw font number when the mapping returned none.
  prefs->mpi[c] = name == "DSUS" ? 3 : name.empty() ? (position >= 1 ? position : t->font_id) : 1;
  double* mpr = prefs->mpr;
  if (t->params.height > 0.0) {
    mpr[s - 1] = t->params.height;
    if (t->params.width > 0.0) mpr[s] = t->params.width / t->params.height;
  }
  // NX's gap factor and line spacing, as the reader scales them back (x 1.333, x 1.5).
  const double g = t->params.inter_char_spacing;
  // Same gap rules as for dimension texts: in mode 2 a spacing of 2 gives 1, in mode 1 it gives
  // 10.
  double gap = g / 1.333;
  const int mode = step_gap_mode();
  if (mode == 1) gap = (g - 1.0) * 10.0;
  if (mode == 2)
    for (int k = 1; k <= 3; ++k)
      if (std::fabs(g - k) <= 0.001) gap = k - 1;
  mpr[s + 1] = gap;
  double spacing = t->params.line_spacing / 1.5;
  if (std::fabs(spacing) < 1e-4) spacing = 1.0;
  mpr[s + 2] = spacing;
  mpr[3] = t->params.base_angle * kDeg;
  lettering->reals[0] = t->params.slant * kDeg;
  return 0;
}

// Uses the older pair of preference calls, which take no object number, and local arrays, so
// ug_drf_prefs is not affected.
int change_drafting_text_ug(const gco::text* t, int c, int s) {
  if (!t) return 0;
  ug_drf_pref_arrays prefs;
  ug_lettering_values lettering;
  if (ask_old_drf_preferences_seam(&prefs) != 0 || ask_lettering_seam(&lettering) != 0) {
    progress_error("Error in getting drafting parameters for dimension \n");
    run_status.write_status = 1;
    return -1;
  }
  text_entity_prefs(t, c, s, &prefs, &lettering);
  if (set_old_drf_preferences_seam(prefs) != 0 || set_lettering_seam(lettering) != 0) {
    progress_error("Error in setting drafting parameters for dimension \n");
    run_status.write_status = 1;
    return -1;
  }
  return 0;
}

namespace {
// Reports the NX status and gives the -1 that the callers return. It does not set the run's error
// flag.
int failed(const char* routine, int status) {
  report_uf_error(routine, status);
  return -1;
}
}  // namespace

// Returns MPI 39 of an object, or -1 when NX refuses a call. For object 0 value is ignored, and
// with diagnostics on the defaults are written back unchanged. For an object, a value of 1 or 2
// that differs from the current one is set first.
int radius_to_centre_pref_ug(int object, int value) {
  ug_drf_pref_arrays a;
  if (const int st = ask_drf_preferences_seam(object, &a))
    return failed("UF_DRF_ask_preferences", st);
  if (object == 0) {
    if (ug_diagnostics_on()) {
      if (const int st = set_drf_preferences_seam(0, a))
        return failed("UF_DRF_set_preferences", st);
    }
    return a.mpi[38];
  }
  if ((value == 1 || value == 2) && value != a.mpi[38]) {
    a.mpi[38] = value;
    if (const int st = set_drf_preferences_seam(object, a))
      return failed("UF_DRF_set_object_preferences", st);
    // Read again so that the result is what NX holds after the change, not what was asked for.
    if (const int st = ask_drf_preferences_seam(object, &a))
      return failed("UF_DRF_ask_preferences", st);
  }
  return a.mpi[38];
}

// Gives MPR 4, the slot the text functions fill in degrees. On failure *angle is left untouched.
int ask_text_angle_pref_ug(int object, double* angle) {
  ug_drf_pref_arrays a;
  if (const int st = ask_drf_preferences_seam(object, &a))
    return failed("UF_DRF_ask_preferences", st);
  *angle = a.mpr[3];
  trace(object == 0 ? "<DIM_INFO> - Text angle setting before dim create = %f\n"
                    : "<DIM_INFO> - Text angle setting of created dim = %f\n",
        *angle);
  return 0;
}

int regenerate_drf_preferences_ug(int object) {
  ug_drf_pref_arrays a;
  const int asked = ask_drf_preferences_seam(object, &a);
  // The object's own values are written back unchanged. If the read failed, the write is skipped,
  // so arrays that were not filled cannot reach the object.
  if (asked != 0 || set_drf_preferences_seam(object, a) != 0) {
    progress_error("Error in regenerating drafting parameters for dimension %d\n", object);
    run_status.write_status = 1;
    return -1;
  }
  return 0;
}

// Switches MPI 3 of an object to 4 and back, for instance 1, 4, 1, so NX receives the original
// setting as a real change. For object 0 it just checks that the defaults can be read.
int reapply_extension_display_ug(int object) {
  ug_drf_pref_arrays a;
  if (object == 0) {
    if (const int st = ask_drf_preferences_seam(0, &a)) return failed("UF_DRF_ask_preferences", st);
    return 0;
  }
  if (const int st = ask_drf_preferences_seam(object, &a))
    return failed("UF_DRF_ask_object_preferences", st);
  if (ug_diagnostics_on()) progress_debug("<DIM_INFO> - Extension line display = %d\n", a.mpi[2]);
  // An object already at 4 or above has nothing to switch and is left alone.
  if (a.mpi[2] >= 4) return 0;
  // The copy differs from a in one slot, so a still holds the original settings for the second
  // write.
  ug_drf_pref_arrays none = a;
  none.mpi[2] = 4;
  if (const int st = set_drf_preferences_seam(object, none))
    return failed("UF_DRF_set_object_preferences", st);
  if (const int st = set_drf_preferences_seam(object, a))
    return failed("UF_DRF_set_object_preferences", st);
  return 0;
}

// Sets MPI 10 for orientations 1 and 2 of the main text. Relative to 3, orientation 1 gives 2 at
// distance 0, or 3 with the distance in MPR 7, and orientation 2 gives 5. Other references give 1
// and 4.
void text_line_orientation_slots(const gco::Gco_char_block2* m, int* mpi, double* mpr) {
  if (m->text_orientation == 1) {
    if (m->orientation_relative_to != 3) {
      mpi[9] = 1;
    } else if (m->text_to_dim_line_dist == 0.0) {
      mpi[9] = 2;
    } else {
      mpi[9] = 3;
      mpr[6] = m->text_to_dim_line_dist;
    }
  } else if (m->text_orientation == 2) {
    if (m->orientation_relative_to == 3) {
      mpi[9] = 5;
    } else {
      mpi[9] = 4;
      // Replaces the angle left by the text groups, so this must run after them.
      mpr[3] = 90.0;
    }
  }
}

// Clears the shared preferences together with the appended text state, so that neither carries
// values over into the next use of the writer.
void reset_dimension_writer_state() {
  ug_drf_prefs = ug_drf_pref_arrays();
  reset_appended_texts_state();
}
