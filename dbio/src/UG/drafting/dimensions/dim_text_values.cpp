/*
 * Turns the number written in a dimension's texts into a numeric value, a decimal count and a
 * tolerance type. dim2_value_from_text checks the slot, scans the value text, copies the record
 * and gives the copy one-element arrays; dim2_tol_type_from_text then fills those arrays from the
 * tolerance texts. Value and tolerance texts go through the same scanner, which sees the first
 * sub-text, while the sign check walks the whole block. The source record keeps its values and
 * texts; its linear precision may be raised, and that happens before the copy so the copy carries
 * it too.
 */
#include "dbio/src/UG/drafting/dimensions/dim_text_values.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "framework/run_log.h"

namespace {

constexpr int kPlusMinus = 132;

// ':' is the code right after '9', so this one range check takes it in with the digits.
bool is_digit_code(int c) { return c >= '0' && c <= ':'; }

// Characters of a number scanned from a sub-text: signs and separators at most one each,
// ',' stored as '.'. With tol, the plus-minus sign counts as a sign but starts nothing.
std::string scan_number(const gco::stxt* s, bool tol) {
  std::string out;
  if (!s || !s->string || !s->string->gco_chars) return out;
  bool started = false;
  int nsep = 0, nsign = 0;
  for (int i = 0; i < s->string->nchars; ++i) {
    const int c = s->string->gco_chars[i];
    const bool accepted = is_digit_code(c) || c == '+' || c == '-' || c == ',' || c == '.' ||
                          (tol && c == kPlusMinus);
    if (!accepted) {
      // The number ends at the first foreign character, so "25 H7" gives "25" and not "257";
      // foreign characters before the number are passed over.
      if (started) break;
      continue;
    }
    if (!tol || c != kPlusMinus) started = true;
    if (c == '+' || c == '-' || c == kPlusMinus) ++nsign;
    if (c == ',' || c == '.') ++nsep;
    // A second sign or separator ends the scan but keeps what came before: "1.234,5" gives
    // "1.234".
    if (nsep > 1 || nsign > 1) {
      progress_debug("DEBUG : multiple signs/separators in text value (nsep=%d,nsign=%d)\n", nsep,
                     nsign);
      break;
    }
    // A plus-minus sign is counted above but not stored, because scanning has not started at that
    // point; "±0,05" yields "0.05", a form sscanf can read.
    if (started) out += c == ',' ? '.' : static_cast<char>(c);
  }
  return out;
}

// Digits after the last '.', 0 without one.
int decimals_of(const std::string& n) {
  // Trailing zeros count as decimals: "12.50" has size 5 and its dot at 2, so 5 - 2 - 1 = 2.
  const size_t dot = n.rfind('.');
  return dot == std::string::npos ? 0 : static_cast<int>(n.size() - dot - 1);
}

gco::dim2_value_block* first_value(gco::dimension2* d) {
  return d->appearance ? d->appearance->first_value : nullptr;
}

// Replaces the copy's value and tolerance arrays by one-element ones. false: no memory.
bool set_single_value(gco::dimension2* c, double v) {
  // All three arrays are allocated before the old ones are deleted, so running out of memory
  // leaves the record as it was.
  double* val = new (std::nothrow) double[1];
  double* lo = new (std::nothrow) double[1];
  double* up = new (std::nothrow) double[1];
  if (!val || !lo || !up) {
    delete[] val;
    delete[] lo;
    delete[] up;
    return false;
  }
  delete[] c->value;
  delete[] c->lower_tol_value;
  delete[] c->upper_tol_value;
  val[0] = v;
  // These limits stay in place unless a tolerance text overwrites them later.
  lo[0] = -1.0;
  up[0] = 1.0;
  c->value = val;
  c->lower_tol_value = lo;
  c->upper_tol_value = up;
  c->nvals = 1;
  c->value_factor = 1.0;
  return true;
}

// Horizontal (0) or vertical (1) by the first dimension or extension line that shows it,
// else -1.
int sub_type_from_lines(const gco::dimension2* d) {
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics ? d->graphics[i] : nullptr;
    if (!g || g->sub_type != 0 || (g->type != 0 && g->type != 1)) continue;
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    const bool same_x = std::fabs(l.start.x - l.end.x) < 0.001;
    const bool same_y = std::fabs(l.start.y - l.end.y) < 0.001;
    // A dimension line runs along the measured direction, an extension line across it, so the same
    // test gives opposite answers. A dimension line from (10,5) to (60,5) has equal y and returns
    // 0; an extension line with equal y returns 1. Slanted lines decide nothing and the search
    // goes on.
    if (g->type == 0) {
      if (same_x) return 1;
      if (same_y) return 0;
    } else {
      if (same_x) return 0;
      if (same_y) return 1;
    }
  }
  return -1;
}

}  // namespace

// Stricter than scan_number: one foreign character anywhere makes the block invalid. "+0.1" gives
// 2, "-0,2" gives 1, "0.1 mm" gives 0, and a block of spaces stays at -1.
int tol_text_sign(const gco::Gco_char_block2* text) {
  int sign = -1;
  if (!text || !text->stxt) return sign;
  bool digit_seen = false;
  // Counted over the whole block, so two sub-texts with one separator each are invalid together.
  int nsep = 0;
  for (int j = 0; j < text->nstxt; ++j) {
    const gco::stxt* s = text->stxt[j];
    if (!s || !s->string || !s->string->gco_chars) continue;
    for (int i = 0; i < s->string->nchars; ++i) {
      const int c = s->string->gco_chars[i];
      if (is_digit_code(c)) {
        // An unsigned number counts as plus; a sign read earlier is kept.
        if (!digit_seen && sign == -1) sign = 2;
        digit_seen = true;
      } else if (c == ',' || c == '.') {
        if (++nsep > 1) return 0;
      } else if (c == ' ' || c == 0) {
        continue;
      } else if (!digit_seen && c == '+') {
        sign = 2;
      } else if (!digit_seen && c == '-') {
        sign = 1;
      } else if (!digit_seen && c == kPlusMinus) {
        sign = 3;
      } else {
        return 0;
      }
    }
  }
  return sign;
}

int tol_value_from_text(const gco::Gco_char_block2* text, double* value, int* decimals) {
  if (!text || text->nstxt < 1 || !text->stxt) return 0;
  const std::string n = scan_number(text->stxt[0], true);
  if (n.empty()) return -1;
  double v = 0.0;
  // A lone sign passes the empty check above but is no number, so the conversion has to be tested
  // as well.
  if (std::sscanf(n.c_str(), "%lf", &v) != 1) return -1;
  if (n.find('.') != std::string::npos) {
    *decimals = decimals_of(n);
    progress_debug("DEBUG : No of dec chars in tol text = %d\n", *decimals);
  } else {
    *decimals = 0;
  }
  *value = v;
  progress_debug("DEBUG : tol value extracted from text = %f\n", v);
  return 0;
}

int dim2_tol_type_from_text(gco::dimension2* dim) {
  if (!dim) return 0;
  int utol = 0, ltol = 0;
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text ? dim->text[i] : nullptr;
    if (!t) continue;
    if (t->text_type == 2) ++utol;
    if (t->text_type == 3) ++ltol;
  }
  int ntol = utol + ltol;
  progress_debug("DEBUG : ntol = %d, ltol = %d, utol = %d\n", ntol, ltol, utol);
  // One upper and one lower text are the most that can be matched to the two tolerance sides, so
  // more than two give no type.
  if (ntol == 0 || ntol > 2) return 0;
  gco::dim2_value_block* fv = first_value(dim);
  int result = 0;
  double value = 0.0, upper = 0.0, lower = 0.0;
  int decimals = 0;
  for (int i = 0; i < dim->ntext && ntol > 0; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    if (!t || (t->text_type != 2 && t->text_type != 3)) continue;
    const bool up = t->text_type == 2;
    const int s = tol_text_sign(t);
    // An invalid text is taken out of the counts, so the choice at the end rests on the texts that
    // remain.
    if (s == 0) {
      progress_debug("DEBUG : invalid tolerance text - ignoring text type %d\n", t->text_type);
      --ntol;
      if (up)
        --utol;
      else
        --ltol;
      continue;
    }
    // A plus-minus text settles the type as 5, whatever the other text holds. Its value goes
    // unsigned into both sides: "±0.05" sets upper and lower to 0.05.
    if (s == 3) result = 5;
    if (tol_value_from_text(t, &value, &decimals) != 0) return result;
    if (fv) fv->toler_precision = decimals;
    double* own = up ? dim->upper_tol_value : dim->lower_tol_value;
    double* other = up ? dim->lower_tol_value : dim->upper_tol_value;
    if (own) own[0] = value;
    (up ? upper : lower) = value;
    if (s == 3) {
      if (other) other[0] = value;
      (up ? lower : upper) = value;
    }
  }
  if (result != 0) return result;
  // With both texts present, a side within 1e-8 of zero counts as absent: "+0.2" with "-0.1" gives
  // 6, "+0.2" with "0" gives 7, "0" with "-0.1" gives 8.
  if (utol == 1 && ltol == 1 && ntol == 2) {
    if (std::fabs(upper) > 1e-8 && std::fabs(lower) > 1e-8) return 6;
    if (std::fabs(lower) < 1e-8) return 7;
    return 8;
  }
  if (ltol > 0 && std::fabs(lower) > 1e-8) return 8;
  if (utol > 0 && std::fabs(upper) > 1e-8) return 7;
  return 0;
}

int dim2_value_from_text(gco_slot* slots, int count, int gco_id, gco::dimension2** copy) {
  if (!copy) return -1;
  *copy = nullptr;
  if (!slots || gco_id < 0 || gco_id >= count || !slots[gco_id].record) return -1;
  auto* dim = static_cast<gco::dimension2*>(slots[gco_id].record);
  if (dim->rec_type != GCO_DIMENSION2) return -1;
  gco::dimension2* c = nullptr;
  if (dim->nvals == 0 && has_value_text(dim)) {
    const gco::Gco_char_block2* vt = nullptr;
    for (int i = 0; i < dim->ntext && !vt; ++i)
      if (dim->text[i] && dim->text[i]->text_type == 1) vt = dim->text[i];
    if (!vt || vt->nstxt < 1 || !vt->stxt) return -1;
    const std::string n = scan_number(vt->stxt[0], false);
    if (n.empty()) return -1;
    gco::dim2_value_block* fv = first_value(dim);
    const int p = fv ? fv->linear_precision : 0;
    progress_debug("DEBUG : Linear precision specified = %d\n", p);
    // Precision is only ever raised: "12.50" lifts 1 to 2 but leaves 3 alone.
    if (n.find('.') != std::string::npos) {
      const int d = decimals_of(n);
      progress_debug("DEBUG : No of dec chars in value text = %d\n", d);
      if (p < d && fv) fv->linear_precision = d;
    }
    double v = 0.0;
    if (std::sscanf(n.c_str(), "%lf", &v) != 1) return -1;
    if (dim->dim_type == 2) v *= M_PI / 180.0;
    progress_debug("DEBUG : Dim value extracted from text = %f\n", v);
    // Copied once the number is known to be good, so the failure returns above have nothing to
    // release.
    c = copy_dimension2(&dim);
    if (!c) return -1;
    if (!set_single_value(c, v)) {
      free_dimension2(&c);
      return -1;
    }
    // Has to follow set_single_value, because the tolerance values are written into entry 0 of the
    // new arrays.
    const int t = dim2_tol_type_from_text(c);
    progress_debug("DEBUG : Dim tol type = %d\n", t);
    if (t != 0 && first_value(c)) {
      first_value(c)->tolerance_type = t;
      first_value(c)->tolerance_site = 2;
    }
  }
  // Also reached by dimensions that already have a numeric value, as long as they are linear with
  // a sub-type other than 0 and 1.
  if (dim->dim_type == 0 && dim->sub_type != 0 && dim->sub_type != 1 && dim->ngraphics > 0) {
    const int st = sub_type_from_lines(dim);
    if (st >= 0) {
      if (!c) c = copy_dimension2(&dim);
      if (!c) return -1;
      progress_debug("DEBUG : Dim subtype changed from %d to type %d\n", c->sub_type, st);
      c->sub_type = st;
    }
  }
  // Even an unchanged dimension is copied, so a return of 0 always hands the caller a record to
  // release.
  if (!c) c = copy_dimension2(&dim);
  if (!c) return -1;
  *copy = c;
  return 0;
}
