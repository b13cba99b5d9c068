/*
 * Prepares sub-text line numbers and breaks a single text that mixes framed and unframed sub-texts
 * into several texts. resolve_stxt_origin_modes turns origin modes 2 and 3 into plain line
 * numbers; split_framed_text groups neighbours of equal frame kind into runs, computes how far to
 * raise each run, and swaps in a rebuilt record. The split measures its runs by nline, so a mode 3
 * still pending would count on its old line.
 */
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "gco/slot_access.h"
#include "pmi/check/dim2_check.h"

namespace {

// 1 rectangular or square frame, 2 rectangular composite, 0 anything else.
int frame_kind(const gco::stxt* s) {
  if (!s->frame) return 0;
  if (s->frame->type == 0 || s->frame->type == 12) return 1;
  if (s->frame->type == 20) return 2;
  return 0;
}

// A text holding copies of sub-texts first..last of old, renumbered from line 1, raised by
// yoff. Null when memory runs out.
gco::Gco_char_block2* run_text(const gco::Gco_char_block2* old, int first, int last, double yoff) {
  gco::Gco_char_block2* x = create_dim2_char_block(0);
  if (!x) return nullptr;
  const int base = old->stxt[first]->nline;
  for (int s = first; s <= last; ++s) {
    gco::stxt* c = copy_dim2_text(old->stxt[s]);
    if (!c || append_dim2_stxt(x, c) != 0) {
      free_dim2_stxt(&c);
      free_dim2_texts(&x);
      return nullptr;
    }
    c->nline = dim2_line_span(base, old->stxt[s]->nline);
  }
  x->nlines = dim2_line_span(base, old->stxt[last]->nline);
  x->origin[0] = old->origin[0];
  x->origin[1] = old->origin[1] + yoff;
  x->origin[2] = old->origin[2];
  x->params = old->params;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) x->orient[i][j] = old->orient[i][j];
  x->orientation_relative_to = old->orientation_relative_to;
  x->text_orientation = old->text_orientation;
  x->text_to_dim_line_dist = old->text_to_dim_line_dist;
  return x;
}

}  // namespace

int resolve_stxt_origin_modes(gco_block* block, int gco_id) {
  gco::dimension2* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!d) return 0;
  for (int t = 0; t < d->ntext; ++t) {
    gco::Gco_char_block2* x = dim2_text_at(d, t);
    if (!x || x->nlines <= 0 || x->nstxt <= 0) continue;
    for (int s = 0; s < x->nstxt; ++s) {
      gco::stxt* st = dim2_stxt_at(x, s);
      if (!st) continue;
      if (st->origin_in_use == 2) {
        st->origin_in_use = 0;
      } else if (st->origin_in_use == 3) {
        st->origin_in_use = 0;
        st->nline = dim2_next_line(st->nline);
        // nlines grows with the moved sub-text, so that its line does not lie beyond the text's
        // line count.
        if (st->nline > x->nlines) x->nlines = st->nline;
      }
    }
  }
  return 0;
}

int split_framed_text(gco_block* block, int gco_id) {
  gco::dimension2* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!d || d->ntext != 1) return 0;
  const gco::Gco_char_block2* old = dim2_text_at(d, 0);
  if (!old || old->nstxt <= 1 || old->nlines <= 1 || !old->stxt) return 0;
  const int n = old->nstxt;
  std::vector<int> line(static_cast<size_t>(n)), kind(static_cast<size_t>(n));
  int framed = 0;
  for (int k = 0; k < n; ++k) {
    if (!old->stxt[k]) return 0;
    line[k] = old->stxt[k]->nline;
    kind[k] = frame_kind(old->stxt[k]);
    if (kind[k] != 0) ++framed;
  }
  if (framed == 0 || framed == n) return 0;
  progress_debug("     : stxt 0, line_no = %d, has_frame = %d\n", line[0], kind[0]);
  for (int k = 1; k < n; ++k)
    progress_debug("     : stxt %d, line_no = %d, has_frame = %d\n", k, line[k], kind[k]);

  std::vector<int> last;  // last sub-text of each run of equal kinds
  // Kinds 0, 1, 1, 0 give the ends 0, 2, 3. A rectangular frame next to a composite one also
  // starts a new run.
  for (int k = 0; k < n; ++k)
    if (k + 1 == n || kind[k + 1] != kind[k]) last.push_back(k);
  const int runs = static_cast<int>(last.size());
  if (runs == 1) return 0;
  progress_debug("INFO : Creating %d text from %d stxt\n", runs, n);

  const double H = old->stxt[0]->params.height;
  const double L = old->stxt[0]->params.line_spacing;
  // G is the gap between lines: H = 2 and L = 1.5 give 1, and a spacing of 1 or less falls back to
  // half the height.
  const double G = L > 1.0 ? L * H - H : 0.5 * H;
  double T = (static_cast<double>(old->nlines) - 1) * G + old->nlines * H;
  for (int g = 0; g + 1 < runs; ++g) T += kind[last[g]] == 1 ? G : (kind[last[g]] == 2 ? H : 0.0);

  std::vector<double> off(static_cast<size_t>(runs), 0.0);
  double used = 0.0;
  int first = 0;
  for (int g = 0; g + 1 < runs; ++g) {
    const double nl = static_cast<double>(line[last[g]]) - line[first];
    progress_debug("     : stext %d contains %d lines\n", g, dim2_line_span(line[first], line[last[g]]));
    const int k = kind[last[g]];
    // Raises run g to its place in the total height T, leaving the last run at the old origin.
    // With H = 2, G = 1 and three lines, the first unframed, T is 8; run 0 is 2 high, so it rises
    // by 8 - 2 = 6, and used becomes 2 for the next run.
    off[g] = T - used - (nl * G + (nl + 1) * H) - (k == 1 ? G : (k == 2 ? H : 0.0));
    used = T - off[g];
    first = last[g] + 1;
  }

  // The copy keeps everything of the record but its texts: values and tolerances are data
  // the NX writer still needs.
  gco::dimension2* rebuilt = copy_dimension2(&d);
  if (!rebuilt) return 0;
  // From the end down, so that a removal does not shift the indices still to come.
  for (int t = rebuilt->ntext - 1; t >= 0; --t) remove_dim2_text(rebuilt, t);
  first = 0;
  for (int g = 0; g < runs; ++g) {
    progress_debug("     : Text %d from stxt %d to %d\n", g, first, last[g]);
    gco::Gco_char_block2* x = run_text(old, first, last[g], off[g]);
    if (!x || append_dim2_text(rebuilt, x) != 0) {
      free_dim2_texts(&x);
      free_dimension2(&rebuilt);
      return 0;
    }
    first = last[g] + 1;
  }
  // The slot changes over before the old record is released, and old points into that record, so
  // it had to live until the last run was copied. After a return of 1, pointers to the former
  // record are invalid.
  block->slots[gco_id].record = rebuilt;
  free_dimension2(&d);
  return 1;
}
