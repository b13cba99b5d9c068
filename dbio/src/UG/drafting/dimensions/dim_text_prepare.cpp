/*
 * Prepares the texts of a GCO dimension for writing to NX. One entry point works in place: it
 * checks hand-keyed texts against the measured value, gives them value, prefix or suffix types,
 * and sizes tolerance texts. Another recognises a suffix that reads like a tolerance and returns a
 * converted deep copy, leaving its source as it was. A third finds where the tolerance texts stand
 * relative to the drawing's corner. They share the text type codes, the character helpers and the
 * QVL_ environment settings, which are read again on each call.
 */
#include "dbio/src/UG/drafting/dimensions/dim_text_prepare.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/records/drawing.h"

namespace {

// Both codes lie above 127, so they must be compared as int or unsigned char; a plain char holding
// them can be negative.
constexpr int kPlusMinus = 132;
constexpr int kDiameter = 131;
enum : int {
  kValue = 1, kUpper = 2, kLower = 3, kPrefix = 4, kSuffix = 5, kFake = 11, kDualUpper = 13,
  kDualLower = 14, kDualFake = 21
};

bool is_digit_code(int c) { return c >= '0' && c <= ':'; }

// A variable that is set but not numeric yields 0, not the default.
double env_factor(const char* name, double def) {
  const char* v = std::getenv(name);
  return v ? std::atof(v) : def;
}

// Null stands for a missing block, an empty one and one without a list, so callers need a single
// check.
const gco::stxt* first_stxt(const gco::Gco_char_block2* t) {
  return t && t->nstxt > 0 && t->stxt ? t->stxt[0] : nullptr;
}
gco::stxt* first_stxt(gco::Gco_char_block2* t) {
  return t && t->nstxt > 0 && t->stxt ? t->stxt[0] : nullptr;
}

// Counts 0 when the sub-text, its string or its characters are missing, which lets loops run
// without checks of their own.
int nchars(const gco::stxt* s) { return s && s->string && s->string->gco_chars ? s->string->nchars : 0; }

// The sub-text's characters as text, at most limit of them (0: all).
std::string text_of(const gco::stxt* s, int limit = 0) {
  std::string out;
  const int n = nchars(s);
  for (int i = 0; i < n && (limit == 0 || i < limit); ++i)
    out += static_cast<char>(s->string->gco_chars[i]);
  return out;
}

// A number text: spaces and plus-minus signs dropped, ',' read as '.'.
std::string number_text(const gco::stxt* s, int limit = 0) {
  std::string out;
  // The limit counts raw characters, before spaces and signs are dropped. A plus-minus sign
  // followed by " 0,05" comes out as "0.05"; '+' and '-' stay and give the number its sign.
  for (char c : text_of(s, limit)) {
    if (c == ' ' || static_cast<unsigned char>(c) == kPlusMinus) continue;
    out += c == ',' ? '.' : c;
  }
  return out;
}

double read_number(const std::string& s) {
  double v = 0.0;
  // Reads a leading number and ignores what follows it; text without one gives 0, which the caller
  // cannot tell from a real zero.
  if (std::sscanf(s.c_str(), "%lf", &v) != 1) return 0.0;
  return v;
}

void trace(const char* fmt, double a) {
  if (ug_diagnostics_on()) progress_debug(fmt, a);
}

gco::dim2_value_block* first_value(const gco::dimension2* d) {
  return d->appearance ? d->appearance->first_value : nullptr;
}

// Step 3 of the preparation: hand-keyed values. -1 refuses the record; *retyped is the
// block turned into a value text.
int check_keyed_value(gco::dimension2* dim, int* result, int* retyped) {
  // The caller must have made sure that a first value record exists, because its precision is read
  // below without a check.
  gco::dim2_value_block* fv = first_value(dim);
  double measured = dim->nvals > 0 && dim->value ? dim->value[0] : 0.0;
  // Angles are measured in radians but keyed in degrees.
  if (dim->dim_type == 2) measured *= 180.0 / M_PI;
  {
    char buf[64];
    // Rounds the measured value as it would be displayed: 12.3456 with precision 2 becomes 12.35,
    // so a keyed "12.35" matches. A negative precision counts as 0, and the remainder keeps the
    // number of decimals below 20.
    std::snprintf(buf, sizeof buf, "%.*f", fv->linear_precision < 0 ? 0 : fv->linear_precision % 20,
                  measured);
    measured = read_number(buf);
  }
  trace("<DIM_INFO> - Orig dim value = %f\n", measured);
  int nfake = 0;
  const gco::Gco_char_block2* numeric = nullptr;
  std::string last_text;
  // This first pass changes nothing. It stops at the first keyed text that is numeric, so that a
  // mismatch can be refused before a text is retyped.
  for (int i = 0; i < dim->ntext && !numeric; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    if (!t || (t->text_type != kFake && t->text_type != kDualFake)) continue;
    ++nfake;
    if (is_numeric_dim_text(t))
      numeric = t;
    else
      last_text = text_of(first_stxt(t), 99);
  }
  if (nfake > 0 && !numeric) {
    if (ug_diagnostics_on())
      progress_debug("<DIM_INFO> - User keyed string '%s' is not a valid dimension value\n",
                     last_text.c_str());
    return -1;
  }
  if (numeric) {
    const gco::stxt* s = first_stxt(numeric);
    // A block without sub-texts passes the numeric test, so it has to be caught here before its
    // number is read.
    if (!s) return -1;
    const std::string keyed = number_text(s, 99);
    const double v = read_number(keyed);
    if (ug_diagnostics_on())
      progress_debug("<DIM_INFO> - string dim ('%s') value = %f\n", keyed.c_str(), v);
    // The keyed number may differ from the displayed value by at most 0.0001, and a dimension
    // without a measured value is refused.
    if (std::fabs(v - measured) > 1e-4 || dim->nvals < 1 || !dim->value) {
      if (ug_diagnostics_on())
        progress_debug(
            "<DIM_INFO> - Error - User keyed string '%s' value '%f' does not match dim value '%f'\n",
            keyed.c_str(), v, measured);
      return -1;
    }
  }
  // The second pass does the retyping. The first keyed text becomes the value and later ones of
  // type 11 become suffixes, so "25.4" followed by "TYP" gives a value and a suffix.
  for (int i = 0; i < dim->ntext; ++i) {
    gco::Gco_char_block2* t = dim->text[i];
    if (!t) continue;
    if (t->text_type == kFake || t->text_type == kDualFake) {
      if (*retyped >= 0) {
        if (t->text_type == kFake) t->text_type = kSuffix;
      } else if (is_numeric_dim_text(t)) {
        t->text_type = kValue;
        *retyped = i;
        *result = 1;
      } else {
        // Reached while no text has been retyped yet, as when "TYP" stands before "25.4", so there
        // is nothing to restore.
        progress_info("<INFO> - Non-value text implies truely FAKE\n");
        return -1;
      }
    } else if (t->text_type == kUpper || t->text_type == kLower) {
      const gco::stxt* s = first_stxt(t);
      if (!s) continue;
      const std::string keyed = number_text(s);
      if (keyed.empty()) {
        // Harmless when no text was retyped, since an index of -1 is ignored.
        restore_fake_text(dim, *retyped);
        *retyped = -1;
        return -1;
      }
      const bool up = t->text_type == kUpper;
      double* tol = up ? dim->upper_tol_value : dim->lower_tol_value;
      const double v = read_number(keyed);
      // The keyed text wins over the stored tolerance: "+0,1" against a stored 0.05 differs by
      // more than 0.00001, so the stored value becomes 0.1 and the tolerance type 6.
      if (tol && std::fabs(v - tol[0]) > 1e-5) {
        if (ug_diagnostics_on()) {
          if (up) {
            progress_debug("<DIM_INFO> - Warning - Upper tol text '%s' does not match dim upper tol value '%f'\n",
                           keyed.c_str(), tol[0]);
            progress_debug("<DIM_INFO> - dim upper tol value reset to match user keyed text\n");
          } else {
            progress_debug("<DIM_INFO> - Warning - lower tol text '%s' does not match dim lower tol value '%f'\n",
                           keyed.c_str(), tol[0]);
            progress_debug("<DIM_INFO> - dim lower tol value reset to match user keyed text\n");
          }
        }
        tol[0] = v;
        if (fv) fv->tolerance_type = 6;
      }
    }
  }
  if (*retyped >= 0 && ug_diagnostics_on()) progress_debug("<INFO> - FAKE text reverted to type\n");
  return 0;
}

// First character of a value text lets it stay a value.
bool value_like(const gco::Gco_char_block2* t) {
  const gco::stxt* s = first_stxt(t);
  // A block with no lines or no characters does not count as a value, so it is a candidate for
  // retyping.
  if (t->nlines == 0 || !s || nchars(s) == 0) return false;
  const int c = s->string->gco_chars[0];
  return is_digit_code(c) || c == '+' || c == '-' || c == ',' || c == ' ' || c == '.';
}

// Step 4: a value text that starts with something else becomes a Prefix or Suffix.
void retype_prefix(gco::dimension2* dim, bool value_before, int* result) {
  const char* adj = std::getenv("QVL_ADJUST_PREFIX_ORIGIN");
  // At most one text is retyped per call. Its place decides the type: before a value-like text it
  // becomes a prefix, after one a suffix; a keyed text already turned into a value counts as one
  // from the start.
  for (int i = 0; i < dim->ntext; ++i) {
    gco::Gco_char_block2* t = dim->text[i];
    if (!t || t->text_type != kValue) continue;
    if (value_like(t)) {
      value_before = true;
      continue;
    }
    const gco::stxt* s = first_stxt(t);
    // For this dimension type a leading R or diameter sign belongs to the value, so the scan ends
    // with the text left as a value.
    if (dim->dim_type == 1 && nchars(s) > 0 &&
        (s->string->gco_chars[0] == 'R' || s->string->gco_chars[0] == kDiameter))
      return;
    t->text_type = value_before ? kSuffix : kPrefix;
    *result = 1;
    gco::stxt* moved = first_stxt(dim->text[0]);
    if (adj && s && moved) {
      // Moves the first text back along its base angle by a multiple of the retyped text's height.
      // With height 3.5, a setting of 2 and angle 0, x drops by 7 and y stays.
      const double d = s->params.height * std::atof(adj);
      const double a = dim->text[0]->params.base_angle;
      if (ug_diagnostics_on())
        progress_debug("<DIM_INFO> - dim txt origin before change = %f %f\n", moved->origin.x,
                       moved->origin.y);
      moved->origin.x -= d * std::cos(a);
      moved->origin.y -= d * std::sin(a);
      if (ug_diagnostics_on())
        progress_debug("<DIM_INFO> - dim origin changed to %f %f\n", moved->origin.x,
                       moved->origin.y);
    }
    return;
  }
}

// Height and width of the value text times f.
void scale_to(gco::stxt* s, double h, double w, double f) {
  if (!s) return;
  s->params.height = h * f;
  s->params.width = w * f;
}

}  // namespace

bool is_numeric_dim_text(const gco::Gco_char_block2* text) {
  // A missing text counts as numeric, and so does one without digits; callers that need a number
  // must check for it themselves.
  if (!text || !text->stxt) return true;
  bool digit = false;
  int nsep = 0;
  // Digits and separators are tracked across all sub-texts together. "+12,5" passes, while
  // "1.234,5" fails on its second separator and "12-3" on a sign after a digit.
  for (int j = 0; j < text->nstxt; ++j) {
    const gco::stxt* s = text->stxt[j];
    for (int i = 0; i < nchars(s); ++i) {
      const int c = s->string->gco_chars[i];
      if (is_digit_code(c)) {
        digit = true;
      } else if (c == ' ') {
      } else if (c == ',' || c == '.') {
        if (++nsep > 1) return false;
      } else if ((c == '+' || c == '-') && !digit) {
      } else {
        return false;
      }
    }
  }
  return true;
}

void restore_fake_text(gco::dimension2* dim, int index) {
  // The checks let callers pass the index of the retyped text without asking whether there was
  // one.
  if (!dim || index < 0 || index >= dim->ntext || !dim->text || !dim->text[index]) return;
  dim->text[index]->text_type = kFake;
}

// Gives 1 when text types were changed for writing, 0 when none needed it and -1 when the
// dimension is not to be written from its value. The order matters: keyed texts are settled first,
// since the prefix step needs to know whether one became the value.
int preprocess_dim2_text(gco::dimension2* dim) {
  if (!dim) return -1;
  if (std::fabs(dim->value_factor - 1.0) > 1e-7 && !std::getenv("QVL_IGNORE_VALUE_FACTOR")) {
    trace("<DIM_INFO> - Warning - dim has value factor = '%f'\n", dim->value_factor);
    return -1;
  }
  // These types skip the comparison with the measured value: their keyed texts simply become
  // values, and -1 tells that at least one did.
  if (dim->dim_type == 9 || dim->dim_type == 10 || dim->dim_type == -1) {
    int changed = 0;
    for (int i = 0; i < dim->ntext; ++i) {
      gco::Gco_char_block2* t = dim->text[i];
      if (t && (t->text_type == kFake || t->text_type == kDualFake)) {
        t->text_type = kValue;
        changed = 1;
      }
    }
    return changed ? -1 : 0;
  }
  int result = 0, retyped = -1;
  // Keyed values are compared as displayed: without a first value record there is no
  // precision to display them with, and they stay keyed.
  if (std::getenv("QVL_IGNORE_FAKE") && first_value(dim) &&
      check_keyed_value(dim, &result, &retyped) != 0)
    return -1;
  retype_prefix(dim, retyped >= 0, &result);
  bool has_value = false;
  for (int i = 0; i < dim->ntext; ++i)
    if (dim->text[i] && dim->text[i]->text_type == kValue) has_value = true;
  // The prefix step may have retyped the last value text. Without one left the dimension is
  // refused, and a keyed text that was turned into a value gets its keyed type back.
  if (!has_value) {
    restore_fake_text(dim, retyped);
    return -1;
  }
  const gco::dim2_value_block* fv = first_value(dim);
  const char* one = std::getenv("QVL_SUFFIX_1LINE_TOL_HGT");
  const char* two = std::getenv("QVL_SUFFIX_2LINE_TOL_HGT");
  if (fv && fv->tolerance_show == 'y' && (one || two) && dim->ntext > 0) {
    // Type 5 takes the one-line factor, other types the two-line one. When just the other variable
    // is set the factor is 1, which gives tolerances the full height of the main text.
    const double f = fv->tolerance_type == 5 ? env_factor("QVL_SUFFIX_1LINE_TOL_HGT", 1.0)
                                             : env_factor("QVL_SUFFIX_2LINE_TOL_HGT", 1.0);
    const gco::stxt* main = first_stxt(dim->text[0]);
    const double h = main ? main->params.height : 0.0, w = main ? main->params.width : 0.0;
    bool any = false;
    // Heights are set from the first text, not multiplied in place, so a repeated call gives the
    // same size: 3.5 with factor 0.6 gives 2.1 each time. Scaling alone does not raise the result
    // to 1.
    for (int i = 0; i < dim->ntext && main; ++i) {
      gco::Gco_char_block2* t = dim->text[i];
      if (!t || (t->text_type != kUpper && t->text_type != kLower)) continue;
      scale_to(first_stxt(t), h, w, f);
      any = true;
    }
    if (any && ug_diagnostics_on())
      progress_debug(
          "<INFO> - tolerance height factor adjusted as factor of main text height (factor = %f)\n",
          f);
  }
  return result;
}

namespace {

// The two-line forms differ in whether both lines hold digits or one of them does. Two lines with
// a plus-minus sign are treated as one_line.
enum class suffix_form { one_line, two_numbers, two_one_number };

// Sign kind of a tolerance-like suffix ('+', '-' or plus-minus), or 0 when its characters
// are not a tolerance.
int suffix_sign_kind(const gco::Gco_char_block2* t) {
  // An unsigned number counts as '+'. When sub-texts carry different signs the last one is
  // returned, so "+0.1" over "-0.2" gives '-'.
  int kind = '+';
  bool any_digit = false;
  for (int j = 0; j < t->nstxt; ++j) {
    const gco::stxt* s = t->stxt[j];
    bool digit = false, sign = false;
    int nsep = 0;
    for (int i = 0; i < nchars(s); ++i) {
      const int c = s->string->gco_chars[i];
      if (c == ' ') continue;
      if (c == '+' || c == '-' || c == kPlusMinus) {
        // A sign must come before the digits and occur once per sub-text, so "0.1-" is not a
        // tolerance. The flags start afresh for each sub-text.
        if (digit || sign) return 0;
        sign = true;
        kind = c;
      } else if (is_digit_code(c)) {
        digit = any_digit = true;
      } else if (c == ',' || c == '.') {
        if (++nsep > 1) return 0;
      } else {
        return 0;
      }
    }
  }
  // Signs or blanks without a digit anywhere are not a tolerance.
  return any_digit ? kind : 0;
}

bool has_digit(const gco::stxt* s) {
  for (int i = 0; i < nchars(s); ++i)
    if (is_digit_code(s->string->gco_chars[i])) return true;
  return false;
}

// Whether a suffix sub-text stands lower or off the value text's line.
bool tolerance_like(const gco::dimension2* dim, const gco::Gco_char_block2* suffix,
                    const gco::stxt* value) {
  // Characters smaller than the value's are enough on their own; the position is not looked at
  // then.
  for (int j = 0; j < suffix->nstxt; ++j) {
    const gco::stxt* s = suffix->stxt[j];
    if (s && s->params.height < value->params.height) {
      if (ug_diagnostics_on()) progress_debug("<DIM_INFO> - Warning - multi-line suffix text\n");
      return true;
    }
  }
  if (std::getenv("QV_ALLOW_ANY_HGT_SUFFIX")) {
    if (ug_diagnostics_on()) progress_debug("<DIM_INFO> - Warning - Multi-line suffix text\n");
    return true;
  }
  const double a = dim->text[0] ? dim->text[0]->params.base_angle : 0.0;
  for (int j = 0; j < suffix->nstxt; ++j) {
    const gco::stxt* s = suffix->stxt[j];
    if (!s) continue;
    const double dx = s->origin.x - value->origin.x, dy = s->origin.y - value->origin.y;
    // For level text the offset that counts is vertical: a suffix at y 102.5 beside a value at y
    // 100 qualifies, one at y 100 stays a plain suffix. Upright text is judged by x instead.
    if (std::fabs(a) < 1e-5) {
      if (std::fabs(dy) > 0.001) return true;
    } else if (std::fabs(a - 1.570796) < 1e-5) {
      // At other angles the slope from value to suffix is compared with the text direction. Equal
      // x is handled first because it would divide by zero.
      if (std::fabs(dx) > 0.001) return true;
    } else if (dx == 0.0) {
      if (dy != 0.0) return true;
    } else if (std::fabs(dy / dx - std::tan(a)) > 1e-4) {
      return true;
    }
  }
  return false;
}

// A one-line block of the suffix's sub-text j, placed at that sub-text; null: no memory.
gco::Gco_char_block2* block_of_stxt(const gco::Gco_char_block2* suffix, int j, int type) {
  gco::Gco_char_block2* b = create_dim2_char_block(0);
  if (!b) return nullptr;
  gco::stxt* s = copy_dim2_text(suffix->stxt[j]);
  // Until the append succeeds the sub-text is not part of the block, so both are freed separately.
  if (!s || append_dim2_stxt(b, s) != 0) {
    free_dim2_stxt(&s);
    free_dim2_texts(&b);
    return nullptr;
  }
  b->text_type = type;
  b->nlines = 1;
  // The position comes from the sub-text, while justification, angle and orientation come from the
  // suffix, so the split line keeps the look it had. The caller owns the new block.
  b->origin[0] = s->origin.x;
  b->origin[1] = s->origin.y;
  b->origin[2] = 0.0;
  b->params.justification = suffix->params.justification;
  b->params.vjustification = suffix->params.vjustification;
  b->params.horiz_just = suffix->params.horiz_just;
  b->params.base_angle = suffix->params.base_angle;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) b->orient[r][c] = suffix->orient[r][c];
  b->orientation_relative_to = suffix->orientation_relative_to;
  b->text_orientation = suffix->text_orientation;
  b->text_to_dim_line_dist = suffix->text_to_dim_line_dist;
  return b;
}

// Puts t at index, the blocks from there on moving down one. false: no memory (t not taken).
bool insert_text(gco::dimension2* d, int index, gco::Gco_char_block2* t) {
  auto** list = new (std::nothrow) gco::Gco_char_block2*[d->ntext + 1];
  if (!list) return false;
  // The old index advances on each step except the one that places t: A, B, C with index 2 becomes
  // A, B, t, C. The index must lie between 0 and the current count.
  for (int i = 0, k = 0; i <= d->ntext; ++i) list[i] = i == index ? t : d->text[k++];
  // Frees the pointer array alone; the blocks live on in the new list.
  delete[] d->text;
  d->text = list;
  ++d->ntext;
  return true;
}

// Keeps only the block's first sub-text, on one line.
void keep_first_stxt(gco::Gco_char_block2* t) {
  // The extra sub-texts are freed before the count is lowered, as the loop depends on the old
  // count. A block without sub-texts keeps its count of 0.
  for (int j = 1; j < t->nstxt; ++j) free_dim2_stxt(&t->stxt[j]);
  if (t->nstxt > 1) t->nstxt = 1;
  t->nlines = 1;
}

}  // namespace

// A result of 0 covers both outcomes: a null copy means that the suffix is no tolerance, otherwise
// the caller owns the converted copy. -1 means that memory ran out.
int suffix_to_tolerance_dim2(const gco::dimension2* dim, gco::dimension2** copy) {
  if (!copy) return -1;
  *copy = nullptr;
  if (!dim || !dim->text) return 0;
  int m = 0, nvalue = 0, nsuffix = 0;
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    if (!t) return 0;
    if (t->text_type == kPrefix) ++m;
    if (t->text_type == kValue) ++nvalue;
    if (t->text_type == kSuffix) ++nsuffix;
  }
  // The number of prefixes serves as the index of the value, with the suffix expected right after
  // it. Prefix, value, suffix gives m = 1, so the value is text 1 and the suffix text 2.
  if (nvalue < 1 || nsuffix < 1 || m + 1 >= dim->ntext) return 0;
  const gco::Gco_char_block2* vb = dim->text[m];
  const gco::Gco_char_block2* sb = dim->text[m + 1];
  if (vb->text_type != kValue || sb->text_type != kSuffix || !sb->stxt) return 0;
  const bool one = sb->nlines == 1 && sb->nstxt == 1;
  const bool two = sb->nlines == 2 && sb->nstxt == 2;
  const gco::stxt* value = first_stxt(vb);
  if ((!one && !two) || !value || !sb->stxt[0] || (two && !sb->stxt[1])) return 0;
  if (!tolerance_like(dim, sb, value)) return 0;
  const int kind = suffix_sign_kind(sb);
  if (kind == 0) return 0;
  suffix_form form = two && kind != kPlusMinus ? suffix_form::two_numbers : suffix_form::one_line;
  std::string t1 = number_text(sb->stxt[0]);
  std::string t2 = two ? number_text(sb->stxt[1]) : std::string();
  // A line without digits, such as a blank one under "+0.1", has its number text cleared. The sign
  // check has already made sure that at least one line holds a digit.
  if (form == suffix_form::two_numbers) {
    if (!has_digit(sb->stxt[0])) t1.clear(), form = suffix_form::two_one_number;
    if (!has_digit(sb->stxt[1])) t2.clear(), form = suffix_form::two_one_number;
  }
  // Used for the trace below and nowhere else.
  const int stype = kind == kPlusMinus ? 5 : form == suffix_form::one_line ? 1 : 2;
  if (ug_diagnostics_on())
    progress_debug("<DIM_INFO> - tol_type = %d, stype = %d\n<DIM_INFO> - '%s' '%s'\n", kind, stype,
                   t1.c_str(), t2.c_str());

  gco::dimension2* src = const_cast<gco::dimension2*>(dim);
  gco::dimension2* c = copy_dimension2(&src);
  if (!c) return -1;
  // The suffix belongs to the copy, while sb and value still point into the source, so their texts
  // and heights can be read after the copy has been edited.
  gco::Gco_char_block2* suffix = c->text[m + 1];
  const double vh = value->params.height, vw = value->params.width;
  const char* two_env = std::getenv("QVL_SUFFIX_2LINE_TOL_HGT");
  const double two_fac = env_factor("QVL_SUFFIX_2LINE_TOL_HGT", 1.0);
  double upper = 0.0, lower = 0.0;
  int tol_type = 6;
  if (form != suffix_form::one_line) {
    gco::Gco_char_block2* added = nullptr;
    const std::string& num = t1.empty() ? t2 : t1;
    if (form == suffix_form::two_numbers) {
      // The first line is the upper limit and the second the lower, signs included: "+0.1" over
      // "-0.2" gives 0.1 and -0.2. The suffix block turns into the upper text and a new block
      // takes the lower.
      upper = read_number(t1);
      lower = read_number(t2);
      suffix->text_type = kUpper;
      added = block_of_stxt(sb, 1, kLower);
      if (added && two_env) scale_to(added->stxt[0], vh, vw, two_fac);
    } else {
      const double n = read_number(num);
      if (kind == '-') lower = n;
      if (kind == '+') upper = n;
      if (kind == kPlusMinus) upper = n, lower = -n;
      suffix->text_type = kind == '-' ? kLower : kUpper;
      // The second line remains a suffix, in a block of its own with the value's full height.
      added = block_of_stxt(sb, 1, kSuffix);
      if (added) scale_to(added->stxt[0], vh, vw, 1.0);
    }
    if (two_env) scale_to(suffix->stxt[0], vh, vw, two_fac);
    // On failure the new block is null or was not taken by the list, so it is freed here along
    // with the copy.
    if (!added || !insert_text(c, m + 2, added)) {
      free_dim2_texts(&added);
      free_dimension2(&c);
      return -1;
    }
    // The second line is dropped from the suffix once it stands in its own block, so it is neither
    // lost nor written twice.
    keep_first_stxt(suffix);
    if (ug_diagnostics_on())
      progress_debug("<DIM_INFO> - upper tol = %f, lower tol = %f\n", upper, lower);
  } else if (kind == kPlusMinus) {
    // One number serves both limits: a plus-minus sign with "0,05" gives 0.05 for each and
    // tolerance type 5.
    upper = lower = read_number(t1.empty() ? t2 : t1);
    tol_type = 5;
    suffix->text_type = kUpper;
    if (std::getenv("QVL_SUFFIX_1LINE_TOL_HGT"))
      scale_to(suffix->stxt[0], vh, vw, env_factor("QVL_SUFFIX_1LINE_TOL_HGT", 1.0));
    keep_first_stxt(suffix);
    trace("<DIM_INFO> - upper tol = %f\n", upper);
  } else {
    const double n = read_number(t1.empty() ? t2 : t1);
    // A one-sided tolerance leaves the other limit at 0: "-0.2" gives a lower limit of -0.2 and
    // type 8, an unsigned "0.2" an upper limit of 0.2 and type 7.
    if (kind == '+') upper = n, tol_type = 7, suffix->text_type = kUpper;
    if (kind == '-') lower = n, tol_type = 8, suffix->text_type = kLower;
    if (two_env) scale_to(suffix->stxt[0], vh, vw, two_fac);
    keep_first_stxt(suffix);
    trace("<DIM_INFO> - suffix text converted to type %d\n", suffix->text_type);
  }
  if (gco::dim2_value_block* fv = first_value(c)) {
    fv->tolerance_show = 'y';
    fv->tolerance_type = tol_type;
  }
  // The limit arrays are not created here; a record without them gets the new text types but no
  // stored numbers.
  if (c->upper_tol_value) c->upper_tol_value[0] = upper;
  if (c->lower_tol_value) c->lower_tol_value[0] = lower;
  *copy = c;
  return 0;
}

// Gives 0 when a tolerance text was found and 1 otherwise. *adjust is written just for two-line
// tolerances with both heights known, so the caller must set it beforehand.
int tolerance_text_origin(gco_block* block, int drawing_id, const gco::dimension2* dim,
                          double origin[3], double* adjust) {
  const char* adj_env = std::getenv("QVL_TOL_ADJUST_FAC");
  const double adj_fac = adj_env ? std::atof(adj_env) : 1.0;
  double size_fac = adj_env ? env_factor("QVL_TOL_TEXT_SIZE_FAC", 1.0) : 1.0;
  if (size_fac == 0.0) size_fac = 1.0;
  // The large start value lets the minimum search below accept the first text. It is also what the
  // caller finds in x and y when the result is 1.
  origin[0] = origin[1] = 1e20;
  origin[2] = 0.0;
  const gco::dim2_value_block* fv = dim ? first_value(dim) : nullptr;
  if (!fv || fv->tolerance_show == 'n') return 1;
  gco_slot* slot = gco_slot_at(block, drawing_id);
  // The record's first integer must name it a drawing before it is cast to one.
  if (!slot || slot->id < 0 || !slot->record ||
      *static_cast<const int32_t*>(slot->record) != GCO_DRAWING)
    return 1;
  const auto* drw = static_cast<const gco::drawing*>(slot->record);
  const double x0 = drw->extents.min_extent.x, y0 = drw->extents.min_extent.y;
  int result = 1;
  double value_h = 0.0, tol_h = 0.0;
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    const gco::stxt* s = first_stxt(t);
    if (!t) continue;
    if (t->text_type == kValue) {
      if (s) value_h = s->params.height;
    } else if (t->text_type == kUpper || t->text_type == kLower || t->text_type == kDualUpper ||
               t->text_type == kDualLower) {
      // Divides the size factor out again, so that the heights are compared as they were before
      // scaling. With several tolerance texts the last height is the one kept.
      if (s) tol_h = s->params.height / size_fac;
      const double x = s && s->origin_in_use == 1 ? s->origin.x : t->origin[0];
      const double y = s && s->origin_in_use == 1 ? s->origin.y : t->origin[1];
      // The minimum is taken for x and y separately, relative to the drawing's lower left corner.
      // Texts at 50, 20 and 50, 16 with the corner at 10, 5 give 40, 11.
      origin[0] = std::fmin(origin[0], x - x0);
      origin[1] = std::fmin(origin[1], y - y0);
      result = 0;
    }
  }
  const int tt = fv->tolerance_type;
  const bool two_line = tt == 3 || tt == 4 || tt == 6 || tt == 7 || tt == 8 || (tt >= 11 && tt <= 15);
  // Height 3.5 for the value and 2.5 for the tolerance give an adjustment of 1 with the default
  // factor. Type 5 is not among the two-line types and leaves *adjust alone.
  if (result == 0 && two_line && value_h > 0.0 && tol_h > 0.0 && adjust)
    *adjust = std::fabs(value_h - tol_h) * adj_fac;
  return result;
}
