/*
 * Refits the character width and spacing of a dimension's sub-texts towards the width that their
 * GCO parameters give them, using the advances and gaps of their fonts. For each sub-text with
 * characters, adjust_step_char_width compares that target with the totals from measure, settles a
 * gap factor and a width factor, and writes the results back in place. The font table is kept
 * while the font name stays the same, and the first sub-text fitted becomes the spacing reference
 * for later ones.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/UG/drafting/dimensions/assorted_dims_3d.h"
#include "dbio/src/UG/drafting/text/ug_font_widths.h"

namespace {

struct sub_metrics {
  double a = 0.0;  // advances less the last growth
  double b = 0.0;  // gaps less the last gap
};

sub_metrics measure(const gco::stxt* s, const font_width_row* table, double w, double sp) {
  sub_metrics m;
  const int n = s->string->nchars;
  double last_b = 0.0, last_c = 0.0;
  for (int i = 0; i < n; ++i) {
    double a = 0, c = 0, b = 0;
    char_width_from_table(s->string->gco_chars[i], table, w, sp, &a, &c, &b);
    m.a += a;
    m.b += b;
    last_b = b;
    last_c = c;
  }
  // Nothing follows the last character, so its growth and gap do not count towards the visible
  // width.
  if (n > 0) {
    m.a -= last_c;
    m.b -= last_b;
  }
  return m;
}

// q / d, or 1 when d is not above 0.
double ratio(double q, double d) { return d > 0.0 ? q / d : 1.0; }

}  // namespace

void adjust_step_char_width(gco::dimension2* d) {
  if (!d || d->ntext <= 0 || !d->text) return;
  const char* fix = std::getenv("QV_UG_STEP_GAP_FIX");
  const int mode = !fix ? 0 : std::strcmp(fix, "STEP") == 0 ? 2 : 1;
  font_width_row table[FONT_WIDTH_ROWS] = {};
  std::string loaded;
  bool have_table = false;
  gco::stxt* ref = nullptr;
  int ref_block = -1, ref_sub = -1;
  for (int bi = 0; bi < d->ntext; ++bi) {
    gco::Gco_char_block2* t = d->text[bi];
    if (!t || !t->stxt) continue;
    for (int si = 0; si < t->nstxt; ++si) {
      gco::stxt* s = t->stxt[si];
      if (!s || !s->string || !s->string->gco_chars || s->string->nchars <= 0) continue;
      double w = s->params.width;
      const double sp = s->params.inter_char_spacing;
      const int n = s->string->nchars;
      const double T = n * w + (n - 1) * w * (sp - 1.0);
      const std::string font(s->params.font_name, strnlen(s->params.font_name, sizeof s->params.font_name));
      if (!have_table || font.empty() || font != loaded) {
        load_font_width_table(font.c_str(), table);
        loaded = font;
        have_table = true;
      }
      sub_metrics m = measure(s, table, w, sp);
      double A = m.a, B = m.b, g = 0.0;
      if (mode == 1) {
        g = (sp - 1.0) * 10.0;
      } else if (mode == 2) {
        const double k = ratio(T, A + B);
        w *= k;
        g = k;
        A *= k;
        B *= k;
      } else {
        g = B > 0.001 ? sp / 1.333 * w / B : sp > 1.0 ? sp - 1.0 : 0.1;
      }
      double f = 1.0;
      auto remember = [&]() {
        if (ref) return;
        ref = s;
        ref_block = bi;
        ref_sub = si;
      };
      if (n == 1) {
        f = 1.0;
      } else if (T > A) {
        remember();
        const double r = B > 0.001 ? (T - A) / B : 1.0;
        if (d->ntext < 2) {
          if (g > 1.0 && (r <= 1.0 || g * r < 2.5)) {
            g *= r;
          } else if (g > 1.0 && g < 2.5) {
            // The gap factor stops at 2.5 and the width takes up the rest: with T 11, A 8, B 2 and
            // g 2, r is 1.5 and g would reach 3, so f becomes 11 / 10.5.
            f = ratio(T, A + B * 2.5 / g);
            g = 2.5;
          } else {
            f = ratio(T, A + B);
          }
        } else {
          g *= r;
        }
      } else {
        remember();
        double r = 1.0;
        if (g > 1.0) {
          // Taken before g drops to 1, so that B shrinks in the same proportion as the gap factor.
          r = 1.0 / g;
          g = 1.0;
        }
        f = ratio(T, A + B * r);
      }
      // Turns the gap factor back into a spacing, the reverse of the 10 or 1.333 scaling above.
      double spacing = fix ? 1.0 + g * 0.1 : g * 1.333;
      if (ref && ref_block != bi && ref_sub != si && ref->params.inter_char_spacing > 0.0) {
        const double q = spacing / ref->params.inter_char_spacing;
        if (q > 0.98 && q < 1.05) spacing = ref->params.inter_char_spacing;
      }
      s->params.inter_char_spacing = spacing;
      s->params.width = w * f;
    }
  }
  // A one-character sub-text never becomes the reference, so a leading one takes over its spacing
  // here.
  gco::Gco_char_block2* first = d->text[0];
  if (ref && first && first->nstxt > 0 && first->stxt && first->stxt[0] && ref != first->stxt[0])
    first->stxt[0]->params.inter_char_spacing = ref->params.inter_char_spacing;
}
