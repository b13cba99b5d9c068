/*
 * Adds the tolerance text that a dimension shows but does not hold. The stage builds a block from
 * the layout of text 0, appends it to the working copy and only then has it filled, because the
 * filling finds its target as the last text. Filling formats both deviations, places the block
 * behind the text it follows, and writes either one plus-minus line or two signed lines. The
 * tparam entry comes last, when the sub-texts are final.
 */
#include "pmi/check/dim2_tolerance_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "pmi/check/dim2_text_checks.h"

namespace {

// Beyond this many decimals a double has nothing more to show; a larger stored precision is
// taken as this one rather than sizing a text by it.
constexpr int kMaxPrecision = 64;

struct tolerance_form {
  bool comma = false;
  bool degrees = false;
};

// Judges the rounded text rather than the value, so -0.001 at two decimals, written "-0.00",
// counts as zero and loses its sign.
bool is_zero_text(const std::string& text) { return std::fabs(std::strtod(text.c_str(), nullptr)) < 1e-9; }

bool starts_with_digit(const std::string& text) {
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
}

// Writes the characters into the sub-text in its own form: one code each, or for a UTF-8
// sub-text one byte each (the plus-minus and degree signs as the single bytes 177 and 176)
// followed by a zero byte. nchars is the number of characters either way.
bool write_characters(gco::stxt* s, const std::vector<int>& chars) {
  const bool bytes = stxt_is_utf8(s);
  const int n = static_cast<int>(chars.size());
  // The byte form needs n + 1 bytes; n ints hold 4n.
  int32_t* buf = new (std::nothrow) int32_t[static_cast<size_t>(n > 0 ? n : 1)]();
  // Nothing in the sub-text has changed at this point, so a failed allocation leaves its old
  // string intact.
  if (!buf) return false;
  for (int i = 0; i < n; ++i) {
    if (bytes)
      reinterpret_cast<unsigned char*>(buf)[i] = static_cast<unsigned char>(chars[static_cast<size_t>(i)]);
    else
      buf[i] = chars[static_cast<size_t>(i)];
  }
  if (!s->string) s->string = new (std::nothrow) gco::dim2_string();
  if (!s->string) {
    delete[] buf;
    return false;
  }
  // The old characters go only after the new buffer and a string to hold it both exist.
  delete[] s->string->gco_chars;
  s->string->gco_chars = buf;
  s->string->nchars = n;
  return true;
}

void put_text_chars(std::vector<int>& out, const std::string& text, size_t from, const tolerance_form& f) {
  for (size_t i = from; i < text.size(); ++i) out.push_back(text[i] == '.' && f.comma ? ',' : text[i]);
}

// F, the text the tolerance text follows; -1 when there is none.
int followed_text(const dim2_check& c, int last) {
  // A known value text wins outright; a suffix without one gives no text to follow. Otherwise a
  // later text replaces the best so far when it lies more than 0.01 further in x or in y, either
  // being enough: of origins (0,0), (5,0) and (3,2) the third is taken.
  if (c.ctx.use_val >= 0) return c.ctx.use_val;
  if (c.ctx.suffix >= 0) return -1;
  double mx = -1e20, my = -1e20;
  int f = -1;
  for (int k = 0; k < last; ++k) {
    const double* o = c.dim2->text[k]->origin;
    if (o[0] > mx + 0.01 || o[1] > my + 0.01) {
      mx = o[0];
      my = o[1];
      f = k;
    }
  }
  return f;
}

}  // namespace

// With strip, 0.15 at four decimals goes from "0.1500" to "0.15" and 2 at three decimals becomes
// "2."; 10 at no decimals has no point and stays "10".
std::string format_tolerance_value(double value, int precision, bool strip) {
  if (precision < 0) precision = 0;
  if (precision > kMaxPrecision) precision = kMaxPrecision;
  std::string text = util_format("%.*f", precision, value);
  if (is_zero_text(text)) return "0";
  // Zeros go only from the decimals: a whole number keeps its digits.
  if (strip && text.find('.') != std::string::npos)
    while (text.size() > 1 && text.back() == '0') text.pop_back();
  return text;
}

int fill_tolerance_text(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  const int last = d->ntext - 1;
  gco::Gco_char_block2* X = dim2_text_at(d, last);
  gco::Gco_char_block2* x0 = dim2_text_at(d, 0);
  const gco::dim2_value_block* fv = d->appearance ? d->appearance->first_value : nullptr;
  // The target must come after text 0, which supplies the starting origin, so a record with a
  // single text is left alone.
  if (!X || !x0 || !fv || last < 1) return 0;
  // A blank setting counts as yes, just like 'y'.
  const bool strip = fv->suppress_trailing_zeros == ' ' || fv->suppress_trailing_zeros == 'y';
  tolerance_form form;
  form.comma = fv->decimal_separator == ',';
  form.degrees = d->dim_type == 2 && std::strncmp(fv->units, "DEGREES", sizeof fv->units) == 0;
  const double a = X->params.base_angle;
  // This origin stands when no text to follow is found.
  for (int i = 0; i < 3; ++i) X->origin[i] = x0->origin[i];

  const int f = followed_text(c, last);
  if (f < 0 && c.ctx.use_val < 0 && c.ctx.suffix >= 0) {
    progress_debug("ERROR: inserting tolerance text[%d] origin\n", last);
  } else if (f >= 0) {
    const gco::Gco_char_block2* F = d->text[f];
    // The step is the character count over all sub-texts of F times the width and spacing of its
    // first one: 5 characters of width 2 and spacing 1.5 move the origin 15 along the base angle.
    int n = 0;
    for (int s = 0; s < F->nstxt; ++s) n += F->stxt[s]->string->nchars;
    const gco::stxt* s0 = dim2_stxt_at(F, 0);
    const double step = s0 ? n * s0->params.width * s0->params.inter_char_spacing : 0.0;
    X->origin[0] = F->origin[0] + std::cos(a) * step;
    X->origin[1] = F->origin[1] + std::sin(a) * step;
  }

  const int p = fv->toler_precision;
  // Missing values count as 0 and are later written as "0".
  const double lower_value = d->nvals > 0 && d->lower_tol_value ? d->lower_tol_value[0] : 0.0;
  const double upper_value = d->nvals > 0 && d->upper_tol_value ? d->upper_tol_value[0] : 0.0;
  const std::string lower = format_tolerance_value(lower_value, p, strip);
  const std::string upper = format_tolerance_value(upper_value, p, strip);

  gco::stxt* first = dim2_stxt_at(X, 0);
  if (!first) return 0;
  if (c.ctx.suffix >= 0 && c.ctx.suffix < d->ntext) {
    gco::Gco_char_block2* sfx = d->text[c.ctx.suffix];
    // The extra 1 leaves room for the sign character written ahead of the digits.
    const double step = (static_cast<double>(upper.size()) + 1) * first->params.width * first->params.inter_char_spacing;
    sfx->origin[0] = X->origin[0] + std::cos(a) * step;
    sfx->origin[1] = X->origin[1] + std::sin(a) * step;
  }

  const bool bytes = stxt_is_utf8(first);
  const int plus = '+', plus_minus = bytes ? 177 : 132, degree = bytes ? 176 : 130;
  const double u = std::strtod(upper.c_str(), nullptr), l = std::strtod(lower.c_str(), nullptr);
  // Brings both values to units of the last decimal, with the same precision limits as the
  // formatting. At two decimals 0.05 and -0.02 become 5 and 2, more than 1 apart, and need two
  // lines; 0.10 and -0.10 both have magnitude 10 and share one plus-minus line.
  const double scale = std::pow(10.0, p < 0 ? 0 : (p > kMaxPrecision ? kMaxPrecision : p));
  if (std::fabs(std::fabs(u * scale) - std::fabs(l * scale)) > 1) {
    progress_debug("INFO : Upper/Lower tols differ (%f, %f) - tolerance type needs changing?\n", l, u);
    d->appearance->first_value->tolerance_type = 6;
    // Copied before any characters are written, so both lines have the same size and character
    // form. Until the append succeeds the copy still belongs to this function.
    gco::stxt* second = copy_dim2_text(first);
    if (!second || append_dim2_stxt(X, second) != 0) {
      free_dim2_stxt(&second);
      return 0;
    }
    second->nline = dim2_next_line(second->nline);
    X->nlines = dim2_next_line(X->nlines);
    const std::string* texts[2] = {&upper, &lower};
    // Sub-text 0 takes the upper value and sub-text 1, the copy just appended, the lower.
    for (int k = 0; k < 2; ++k) {
      const std::string& text = *texts[k];
      std::vector<int> chars;
      // A negative value already carries its minus and zero gets no sign: "0.2" becomes "+0.2",
      // while "-0.1" and "0" stay as they are.
      if (starts_with_digit(text) && !is_zero_text(text)) chars.push_back(plus);
      put_text_chars(chars, text, 0, form);
      if (form.degrees) chars.push_back(degree);
      write_characters(X->stxt[k], chars);
    }
  } else {
    std::vector<int> chars{plus_minus};
    // Skips a leading minus, since the plus-minus sign stands in its place: "-0.05" is written as
    // that sign and 0.05.
    size_t from = 0;
    while (from < upper.size() && !std::isdigit(static_cast<unsigned char>(upper[from]))) ++from;
    put_text_chars(chars, upper, from, form);
    if (form.degrees) chars.push_back(degree);
    write_characters(first, chars);
  }
  return 0;
}

void check_dim2_tolerance_text(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  // Entry 0 is made by the earlier tparam stage; without it there is no setting to go by.
  if (c.tparams.empty()) return;
  const tparam& T0 = c.tparams[0];
  if (T0.tol_show != 'y' || T0.tol_val != 1 || c.ctx.tol_flags != 0) return;
  dim2_report(c, "GCO_ID=%d, dim2->dim_type = %d, tolerance set, but no tol stxt", c.gco_id, d->dim_type);
  const gco::Gco_char_block2* x0 = d->text[0];
  gco::Gco_char_block2* x = create_dim2_char_block(0);
  if (!x) return;
  x->text_type = 2;
  x->nlines = 1;
  x->params = x0->params;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) x->orient[i][j] = x0->orient[i][j];
  x->orientation_relative_to = x0->orientation_relative_to;
  x->text_orientation = x0->text_orientation;
  x->text_to_dim_line_dist = x0->text_to_dim_line_dist;
  const gco::stxt* model = dim2_stxt_at(x0, 0);
  gco::stxt* s = model ? copy_dim2_text(model) : create_dim2_text(0);
  // The block takes over the sub-text on success. After a failure the test below relies on the
  // freeing call having cleared s.
  if (s && append_dim2_stxt(x, s) != 0) free_dim2_stxt(&s);
  // A missing sub-text stops the test before the append, so the block freed here is never one that
  // the record holds.
  if (!s || append_dim2_text(d, x) != 0) {
    free_dim2_texts(&x);
    progress_error("ERROR : no memory for the tolerance text of dim2 id %d\n", c.gco_id);
    return;
  }
  if (!model) s->nline = 1;
  // The scaling has to precede the filling, which measures the suffix step by this width and
  // copies this sub-text for the second line.
  s->params.height *= 0.75;
  s->params.width *= 0.75;
  fill_tolerance_text(c);
  init_tparam(c.tparams, d->ntext - 1);
  check_text_params(c, d->ntext - 1);
}
