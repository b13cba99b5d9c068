/*
 * Fits the texts of a record to the extents box held in the check context: spacing and height
 * follow from the box height, origins from its lower corner and the lengths of neighbouring texts.
 * A position or size lives in up to three places that have to agree: the text, its sub-texts and
 * the tparams entry of the same index. check_dim2_role_lines may change the value entry's spacing,
 * which place_dim2_texts turns into vertical offsets, and check_dim2_text_origins reads the framed
 * flag set there, so the order of the stages matters.
 */
#include "pmi/check/dim2_placement.h"

#include <cmath>
#include <cstdlib>

#include "framework/run_log.h"

namespace {

// A role index is negative when the role is absent, and the entry list may be shorter than the
// text list. Null covers both cases, so callers can pass a role index unchecked.
tparam* entry(dim2_check& c, int k) {
  if (k < 0 || static_cast<size_t>(k) >= c.tparams.size()) return nullptr;
  return &c.tparams[static_cast<size_t>(k)];
}

int lines_of(dim2_check& c, int k) {
  const gco::Gco_char_block2* x = dim2_text_at(c.dim2, k);
  return x ? x->nlines : 0;
}

// Origin (x, y) of text k into its sub-texts and its entry.
void spread_origin(dim2_check& c, int k) {
  // Text k must exist, its entry need not. The sub-texts take the text's own origin, so different
  // x and y values among them are lost.
  gco::Gco_char_block2* x = c.dim2->text[k];
  tparam* T = entry(c, k);
  if (T) {
    T->origin[0] = x->origin[0];
    T->origin[1] = x->origin[1];
  }
  for (int s = 0; s < x->nstxt; ++s) {
    x->stxt[s]->origin.x = x->origin[0];
    x->stxt[s]->origin.y = x->origin[1];
  }
}

// The running prefix factor multiplied by itself q times; once it stops changing (0, 1,
// or past the double range) further rounds change nothing.
double square_times(double f, int q) {
  // Squaring q times raises f to the power 2^q: 0.9 with q = 2 gives 0.81, then 0.6561. The early
  // return keeps a large q from looping on without effect.
  for (int i = 0; i < q; ++i) {
    const double g = f * f;
    if (g == f || !std::isfinite(g)) return g;
    f = g;
  }
  return f;
}

// The first sub-text's size of tolerance text k scaled by 0.7 into it and its entry.
double shrink_tolerance(dim2_check& c, int k) {
  gco::stxt* s0 = dim2_stxt_at(c.dim2->text[k], 0);
  tparam* T = entry(c, k);
  if (!s0) return T ? T->height : 0.0;
  s0->params.height *= 0.7;
  s0->params.width *= 0.7;
  // The entry is overwritten from the sub-text, not scaled itself, so the two agree afterwards
  // even if they differed before. A second call would shrink the text again, to 0.49 of its size.
  if (T) {
    T->height = s0->params.height;
    T->width = s0->params.width;
  }
  return s0->params.height;
}

// Sub-text sizes of a tolerance text from its entry.
void sizes_from_entry(gco::Gco_char_block2* x, const tparam& T, int n) {
  for (int s = 0; s < n && s < x->nstxt; ++s) {
    x->stxt[s]->params.height = T.height;
    x->stxt[s]->params.width = T.width;
  }
}

}  // namespace

void check_dim2_value_height(dim2_check& c) {
  const dim2_check_context& x = c.ctx;
  if (!x.dim_extents_found) return;
  const int v = x.use_val >= 0 ? x.use_val : 0;
  gco::stxt* s0 = dim2_stxt_at(dim2_text_at(c.dim2, v), 0);
  if (!s0) return;
  const double H = dim2_extents_height(x);
  const double h = s0->params.height, s = s0->params.line_spacing;
  // The gap that the spacing adds is compared with the difference of the two heights. With h = 2
  // and s = 1.5 the gap is 1; a box of 2.4 differs by 0.4, so the spacing becomes 2.4 / 2 = 1.2. A
  // box of 1.6 gives 2 / 1.6 = 1.25: the larger height is on top, so the result is not below 1.
  if ((s - 1.0) * h <= std::fabs(H - h)) return;
  dim2_report(c, "GCO_ID=%d, - dim->text[%d] height (%f) close to dim_extents height (%f)", c.gco_id, v, h, H);
  // A zero height or box has no ratio; the spacing is left.
  if (H >= h && h > 0.0)
    s0->params.line_spacing = H / h;
  else if (H < h && H > 0.0)
    s0->params.line_spacing = h / H;
}

void check_dim2_role_lines(dim2_check& c) {
  dim2_check_context& x = c.ctx;
  x.lines_value = x.use_val >= 0 ? lines_of(c, x.use_val) : 0;
  x.lines_above = x.above >= 0 ? lines_of(c, x.above) : 0;
  x.lines_below = x.below >= 0 ? lines_of(c, x.below) : 0;
  x.lines_prefix = x.prefix >= 0 ? lines_of(c, x.prefix) : 0;
  x.lines_suffix = x.suffix >= 0 ? lines_of(c, x.suffix) : 0;
  x.extra_lines = 0;
  if (x.lines_prefix > x.lines_value || x.lines_suffix > x.lines_value) {
    dim2_report(c, "GCO_ID=%d, prefix/suffix text has nlines(%d %d) > value(%d) text - check extents", c.gco_id,
                x.lines_prefix, x.lines_suffix, x.lines_value);
    // Lines by which the taller of prefix and suffix exceeds the value text: value 1, prefix 3 and
    // suffix 2 give 2. The 64-bit difference and the clamp keep extreme counts from overflowing
    // int.
    const long long a = static_cast<long long>(x.lines_prefix) - x.lines_value;
    const long long b = static_cast<long long>(x.lines_suffix) - x.lines_value;
    const long long m = a > b ? a : b;
    x.extra_lines = m > INT_MAX ? INT_MAX : static_cast<int>(m);
  }
  const long long total =
      static_cast<long long>(x.lines_below) + x.extra_lines + x.lines_above + x.lines_value;
  x.total_lines = total > INT_MAX ? INT_MAX : (total < INT_MIN ? INT_MIN : static_cast<int>(total));
  if (x.counted != x.total_lines)
    dim2_report(c, "GCO_ID=%d, tot_lines mis-match (%d %d) - check extents", c.gco_id, x.counted, x.total_lines);
  const double H = dim2_extents_height(x);
  tparam* V = entry(c, x.use_val);
  // Two lines at least, since counted - 1 is a divisor, and a positive height, since the gap is
  // expressed in text heights. Three lines of height 2 in a box of 14 leave 8, so 4 per gap and a
  // spacing of 2.
  if (x.counted > 1 && V && x.dim_extents_found && H > 0.0 && V->height > 0.0) {
    const double saved = V->line_spacing;
    const double gap = (H - x.counted * V->height) / (x.counted - 1);
    V->line_spacing = gap / V->height;
    if (std::fabs(saved - V->line_spacing) > 0.1 * V->height)
      dim2_report(c, "GCO_ID=%d, line_space changed (%f %f) - check extents", c.gco_id, saved, V->line_spacing);
    if (V->line_spacing < 1.0) V->line_spacing = saved;
  }
}

void place_dim2_texts(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  dim2_check_context& x = c.ctx;
  tparam* V = entry(c, x.use_val);
  if (!V || !dim2_text_at(d, x.use_val)) return;
  // A frame on the value text ends the placement before the box is even looked at; the flag is set
  // and no origin moves.
  if (V->text_frame || V->stxt_frame) {
    x.framed = 1;
    return;
  }
  if (!x.dim_extents_found || x.counted < 1) return;
  x.frame_fac = 1.0;
  // The first framed text decides how far type 9 texts are lifted: factor 2 for one line, 4 for
  // two, otherwise the 1 set above.
  for (int k = 0; k < d->ntext && static_cast<size_t>(k) < c.tparams.size(); ++k) {
    const tparam& T = c.tparams[static_cast<size_t>(k)];
    if (!T.text_frame && !T.stxt_frame) continue;
    x.framed = 1;
    if (d->text[k]->nlines == 1) x.frame_fac = 2.0;
    if (d->text[k]->nlines == 2) x.frame_fac = 4.0;
    break;
  }
  x.yoff = (V->line_spacing - 1.0) * V->height;
  // First pass: widths and offsets are gathered and no text moves, because the value text's origin
  // depends on the texts below and before it, wherever they stand in the list.
  for (int k = 0; k < d->ntext; ++k) {
    const tparam* T = entry(c, k);
    if (!T) continue;
    const int tt = d->text[k]->text_type;
    if (tt == 10) {
      x.below_off = V->line_spacing * T->height;
    } else if (tt == 4 || tt == 6) {
      const int n = T->tot_chars, a = T->tot_chars_actual;
      if (n > a) {
        // A whole-number quotient: 7 characters against 3 actual ones give 2. With no actual
        // characters q is n, which avoids a division by zero, and the width added is 0 because it
        // is multiplied by a.
        const int q = a != 0 ? n / a : n;
        double f = x.prefix_fac;
        if (const char* env = std::getenv("QV_PREFIX_FAC")) f = std::atof(env);
        // The squared factor is stored back, so a second prefix text starts from it, unless
        // QV_PREFIX_FAC is set and supplies the start value again.
        x.prefix_fac = f = square_times(f, q);
        x.prefix_width += T->width * T->inter_char_spacing * f * a;
      } else {
        x.prefix_width += 0.9 * T->width * a;
      }
    } else if (tt == 2 || tt == 3) {
      // Once a tolerance text has given a width, further ones add nothing, so an upper and a lower
      // tolerance are not summed. The width is taken before the second pass shrinks them.
      if (std::fabs(x.tol_width) < 0.0001) x.tol_width += 0.9 * T->width * T->tot_chars_actual;
    }
  }
  gco::Gco_char_block2* vt = d->text[x.use_val];
  vt->origin[0] = x.box_min[0] + x.prefix_width;
  vt->origin[1] = x.box_min[1] + x.below_off + x.yoff;
  V = entry(c, x.use_val);
  V->origin[0] = vt->origin[0];
  V->origin[1] = vt->origin[1];
  const double Vx = vt->origin[0], Vy = vt->origin[1];
  const double run = V->inter_char_spacing * V->width * V->tot_chars_actual;
  for (int k = 0; k < d->ntext; ++k) {
    if (k == x.use_val) continue;
    gco::Gco_char_block2* t = d->text[k];
    const tparam* T = entry(c, k);
    const int tt = t->text_type;
    if (tt == 10) {
      t->origin[0] = Vx;
      t->origin[1] = Vy - x.below_off - x.yoff;
    } else if (tt == 9) {
      t->origin[0] = Vx;
      t->origin[1] = x.frame_fac * (T ? T->height : 0.0) + Vy + x.yoff;
    } else if (tt == 4 || tt == 6) {
      t->origin[0] = x.box_min[0];
      t->origin[1] = Vy;
    } else if (tt == 5 || tt == 7) {
      t->origin[0] = Vx + x.tol_width + run;
      t->origin[1] = Vy;
    } else if (tt == 2 || tt == 3) {
      t->origin[0] = Vx + run;
      t->origin[1] = Vy;
      if (x.tol_flags == 2) {
        const double h = shrink_tolerance(c, k);
        t->origin[1] = 0.4 * V->height + Vy - h;
      } else if (x.tol_flags == 3) {
        const double h = shrink_tolerance(c, k);
        // With a value height of 5 and a tolerance shrunk from 5 to 3.5, type 2 starts at Vy + 3
        // and type 3 at Vy + 2 - 3.5 = Vy - 1.5. The lower one ends at Vy + 2, so the two do not
        // touch.
        t->origin[1] = tt == 2 ? Vy + 0.6 * V->height : 0.4 * V->height + Vy - h;
      }
    } else {
      progress_debug("INFO : No origin adjustment for text[%d], type %d\n", k, tt);
    }
    spread_origin(c, k);
  }
}

void check_dim2_roughness_texts(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  const dim2_check_context& x = c.ctx;
  if (!x.dim_extents_found || d->dim_type != 14) return;
  for (int k = 0; k < d->ntext; ++k) {
    gco::Gco_char_block2* t = d->text[k];
    gco::stxt* s0 = dim2_stxt_at(t, 0);
    if (!s0 || s0->origin_in_use != 1) continue;
    const bool inside = s0->origin.x >= x.box_min[0] && s0->origin.x <= x.box_max[0] &&
                        s0->origin.y >= x.box_min[1] && s0->origin.y <= x.box_max[1];
    if (!inside) {
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[0]->origin.xy outside dim_extents", c.gco_id, k);
      s0->origin.x = t->origin[0];
      s0->origin.y = t->origin[1];
    }
    const tparam* T0 = entry(c, 0);
    if (k == 0 && t->nstxt == 7 && T0) {
      // The shift applies whether or not the origin was inside the box, and starts from the
      // current origin: 3 characters of width 2 move it by 4. Running this stage twice would move
      // it twice.
      s0->origin.x += (static_cast<double>(s0->string->nchars) - 1.0) * T0->width;
      t->origin[0] = s0->origin.x;
      dim2_report(c, "GCO_ID=%d (Roughness), dim2->text[%d]->origin.x (%f) shifted to (%f)", c.gco_id, 0,
                  x.box_min[0], t->origin[0]);
    }
  }
}

void check_dim2_text_origins(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  dim2_check_context& x = c.ctx;
  if (x.dim_extents_found && x.dim_mode == 1 && x.prefix < 0 && entry(c, 0)) {
    progress_debug("INFO : Dim   extents supplied :-\n");
    progress_debug("     :                   (%f %f %f)\n", x.box_max[0], x.box_max[1], x.box_max[2]);
    progress_debug("     :  -----------------+\n");
    progress_debug("     : |                 |\n");
    progress_debug("     : +-----------------\n");
    progress_debug("     : (%f %f %f)\n", x.box_min[0], x.box_min[1], x.box_min[2]);
    double dx = 1e20, dy = 1e20;
    for (int k = 0; k < d->ntext; ++k) {
      const double* o = d->text[k]->origin;
      progress_debug("INFO : dim2->text[%d]->origin = (%f %f %f)\n", k, o[0], o[1], o[2]);
      dx = std::fmin(dx, o[0] - x.box_min[0]);
      dy = std::fmin(dy, o[1] - x.box_min[1]);
    }
    const double limit = 1.1 * c.tparams[0].width;
    if (std::fabs(dx) > limit || std::fabs(dy) > limit) {
      dim2_report(c, "GCO_ID=%d, text[] origin inconsistent with frame extents (xmin=%f, ymin=%f)", c.gco_id, dx,
                  dy);
      // Afterwards the texts share the value text's x and y, so the loop further down takes them
      // as overlapping and spreads them by their type.
      for (int k = 0; k < d->ntext; ++k) {
        d->text[k]->origin[0] = x.box_min[0];
        d->text[k]->origin[1] = x.box_min[1];
        if (tparam* T = entry(c, k)) {
          T->origin[0] = x.box_min[0];
          T->origin[1] = x.box_min[1];
        }
      }
    }
  }
  if (d->ntext <= 1) return;
  const int u = x.use_val >= 0 ? x.use_val : 0;
  if (!dim2_text_at(d, u) || !entry(c, u) || !entry(c, 0)) return;
  for (int s = 0; s < d->ntext; ++s) {
    gco::Gco_char_block2* t = d->text[s];
    tparam* Ts = entry(c, s);
    if (!Ts) continue;
    progress_debug("INFO : dim2->text[%d]->origin = (%f %f %f)\n", s, t->origin[0], t->origin[1], t->origin[2]);
    progress_debug("INFO :     tparam[%d]->origin = (%f %f %f)\n", s, Ts->origin[0], Ts->origin[1], Ts->origin[2]);
    if (s == u) continue;
    const gco::Gco_char_block2* tu = d->text[u];
    if (std::fabs(t->origin[2] - tu->origin[2]) > 0.00001) {
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->origin.z not same as text[use_val]", c.gco_id, s);
      t->origin[2] = tu->origin[2];
      Ts->origin[2] = c.tparams[static_cast<size_t>(u)].origin[2];
    }
    if (std::fabs(t->origin[0] - tu->origin[0]) > 0.00001 || std::fabs(t->origin[1] - tu->origin[1]) > 0.00001)
      continue;
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->origin.xy same as text[use_val] - overlapping text", c.gco_id, s);
    // Read before the tolerance branch shrinks the entry. (cos a, sin a) runs along the text line
    // and (-sin a, cos a) points up from it; the branches shift along these two directions.
    const double a = Ts->base_angle, h = Ts->height, sl = Ts->line_spacing;
    const tparam& T0 = c.tparams[0];
    const double R = T0.width * T0.inter_char_spacing * T0.tot_chars_actual;
    const int tt = t->text_type;
    if (tt == 9) {
      t->origin[0] -= std::sin(a) * sl * h;
      t->origin[1] += x.framed ? std::cos(a) * 2.0 * h : std::cos(a) * sl * h;
    } else if (tt == 4 || tt == 6) {
      t->origin[0] = tu->origin[0];
      t->origin[1] = tu->origin[1];
      const double run = Ts->inter_char_spacing * Ts->width * Ts->tot_chars_actual;
      // The prefix stays and the other texts, value text included, move right by its length. Texts
      // that still lie on the value text move with it, so later rounds still find them.
      for (int k = 0; k < d->ntext; ++k) {
        if (k == s) continue;
        d->text[k]->origin[0] += run;
        if (tparam* Td = entry(c, k)) Td->origin[0] = d->text[k]->origin[0];
      }
    } else if (tt == 2 || tt == 3 || tt == 5 || tt == 7) {
      t->origin[0] += std::cos(a) * R;
      t->origin[1] += std::sin(a) * R;
      if (tt == 2 || tt == 3) {
        // The entry is scaled first because the offsets use its new height. A single sub-text of
        // height 5 without the leading code 132 ends at 3: type 2 goes up by 3.6, type 3 down by
        // 0.6, which puts its top at 2.4, below the other.
        Ts->height *= 0.75;
        Ts->width *= 0.75;
        if (t->nstxt == 1) {
          const gco::stxt* s0 = t->stxt[0];
          const bool plus_minus = !stxt_is_utf8(s0) && s0->string->nchars > 0 && s0->string->gco_chars &&
                                  s0->string->gco_chars[0] == 132;
          if (plus_minus) {
            t->origin[1] += std::cos(a) * 0.2 * Ts->height;
          } else {
            Ts->height *= 0.8;
            Ts->width *= 0.8;
            if (tt == 2)
              t->origin[1] += std::cos(a) * 1.2 * Ts->height;
            else
              t->origin[1] -= std::cos(a) * 0.2 * Ts->height;
          }
          sizes_from_entry(t, *Ts, 1);
        } else if (t->nstxt == 2) {
          Ts->height *= 0.8;
          Ts->width *= 0.8;
          t->origin[1] -= std::cos(a) * 0.2 * Ts->height;
          sizes_from_entry(t, *Ts, 2);
        }
      }
    } else {
      t->origin[0] += std::sin(a) * h * sl;
      t->origin[1] -= std::cos(a) * h * sl;
    }
    Ts->origin[0] = t->origin[0];
    Ts->origin[1] = t->origin[1];
  }
}

void check_dim2_note_height(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  dim2_check_context& x = c.ctx;
  const double H = dim2_extents_height(x);
  gco::Gco_char_block2* t0 = dim2_text_at(d, 0);
  tparam* T0 = entry(c, 0);
  if (x.dim_mode != 0 || d->dim_type == 14 || !t0 || !T0 || t0->nlines <= 1 || !x.dim_extents_found || H <= 0.0)
    return;
  const int n = t0->nlines;
  x.use_val = 0;
  x.counted = n;
  const double saved = T0->line_spacing;
  if (d->ntext == 1 && n * T0->height > H) {
    dim2_report(c, "GCO_ID=%d, text height (%f x %d) inconsistent with dim extents (%f)", c.gco_id, T0->height, n,
                H);
    // Height of the text counted in line heights: n lines plus n - 1 gaps of (spacing - 1). Three
    // lines at spacing 1.5 make 4, so a height of 4 in a box of 10 becomes 2.5.
    const double lines = (saved - 1.0) * (n - 1.0) + n;
    if (lines > 0.0) {
      const double old = T0->height;
      const double h = H / lines;
      dim2_report(c, "GCO_ID=%d, text height changed from (%f) to (%f)", c.gco_id, old, h);
      T0->height = h;
      for (int s = 0; s < t0->nstxt; ++s) {
        t0->stxt[s]->params.height = h;
        t0->stxt[s]->params.width = h;
      }
    }
  }
  if (T0->height <= 0.0) return;
  // With those numbers the gap is (10 - 7.5) / 2 = 1.25 and the spacing 0.5; that is under 1, so
  // the former 1.5 comes back at the end.
  const double gap = (H - n * T0->height) / (n - 1.0);
  T0->line_spacing = gap / T0->height;
  if (std::fabs(T0->line_spacing - saved) > 0.1 * T0->height)
    dim2_report(c, "GCO_ID=%d, line_space changed (%f %f) - check extents", c.gco_id, saved, T0->line_spacing);
  if (T0->line_spacing < 1.0) T0->line_spacing = saved;
}
