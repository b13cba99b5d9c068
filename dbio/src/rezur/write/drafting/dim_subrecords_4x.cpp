/*
 * Turns a gco dimension into the integer words and reals of its kind, view, value-format and
 * text-placement sub-records and hands them to the dw_srec writers. The element lists hold indices
 * into the dimension's text and graphics arrays, and the small lookup helpers give null for an
 * empty list or an index out of range. Working out the kind words also changes the input: it
 * reduces the first pair's side code and may set dim_angle. The text placement projects on that
 * same dim_angle, so for linear dimensions the kind has to be worked out first.
 */
#include "dbio/src/rezur/write/drafting/dim_subrecords_4x.h"

#include <cmath>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/datum_targets_4x.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"

namespace rezur_write {

namespace {

int symbol_code(int c) { return c == 'R' || c == 'r' ? 1 : c == 131 ? 2 : 0; }

const gco::stxt* first_sub(const gco::Gco_char_block2* t) {
  return t && t->nstxt > 0 && t->stxt ? t->stxt[0] : nullptr;
}
const gco::stxt* last_sub(const gco::Gco_char_block2* t) {
  return t && t->nstxt > 0 && t->stxt ? t->stxt[t->nstxt - 1] : nullptr;
}
// First or last character of a sub-text; 0 when there is none.
int char_at(const gco::stxt* s, bool last) {
  if (!s || !s->string || s->string->nchars <= 0 || !s->string->gco_chars) return 0;
  return s->string->gco_chars[last ? s->string->nchars - 1 : 0];
}
// Here "last" picks the last index of the list; which end of the text is read is decided
// separately by first_sub, last_sub and char_at.
const gco::Gco_char_block2* text_of(const gco::dimension2* d, const std::vector<int>& list, bool last) {
  if (list.empty() || !d->text) return nullptr;
  const int i = last ? list.back() : list.front();
  return i >= 0 && i < d->ntext ? d->text[i] : nullptr;
}

// The nth terminator symbol of a graphic, or null.
const gco::dim2_symbol* terminator(const gco::dimension2* d, const gco::graphics* g, int nth = 0) {
  // A graphic holds indices into the dimension's own symbol table, so both the position in the
  // graphic and the index found there are checked.
  if (!g || g->nsymbols <= nth || !g->term_symbols || !d->term_symbols) return nullptr;
  const int i = g->term_symbols[nth];
  return i >= 0 && i < d->nsymbols ? d->term_symbols[i] : nullptr;
}
const gco::graphics* graphic(const gco::dimension2* d, int i) {
  return d->graphics && i >= 0 && i < d->ngraphics ? d->graphics[i] : nullptr;
}

// Text x of the first text: its first sub-text's when that is absolute.
bool first_text_point(const gco::dimension2* d, double* x, double* y) {
  // With no first text the result is false and x and y are left unset. A first sub-text without an
  // origin in use falls back to the origin of the whole text.
  const gco::Gco_char_block2* t = d->ntext > 0 && d->text ? d->text[0] : nullptr;
  if (!t) return false;
  const gco::stxt* s = first_sub(t);
  const bool absolute = s && s->origin_in_use == 1;
  *x = absolute ? s->origin.x : t->origin[0];
  *y = absolute ? s->origin.y : t->origin[1];
  return true;
}

}  // namespace

int map_view_number_4x(int picture_number) {
  const c4x_gcf_data* g = c4x_current_gcf_data;
  if (!g) return -1;
  if (g->no_drawing) return 0;
  // The tables run in parallel by e, and each is held to its own size, so a short one is never
  // read past its end. An entry whose slot is -1 is passed over even when its picture number
  // matches.
  for (size_t e = 0; e < g->view_numbers.size() && e < g->view_seq.size(); ++e)
    if (g->view_slots.size() > e && g->view_slots[e] != -1 && g->view_numbers[e] == picture_number)
      return g->view_seq[e];
  return -1;
}

void dim_symbol_codes_4x(const gco::dimension2* d, const dim2_element_lists& lists, int* leading,
                         int* trailing) {
  *leading = *trailing = 0;
  if (!d) return;
  // A prefix stands before the value, so it supplies the leading character when there is one;
  // otherwise the first value text does.
  const gco::Gco_char_block2* head =
      !lists.prefix_texts.empty() ? text_of(d, lists.prefix_texts, false) : text_of(d, lists.value_texts, false);
  const int c = char_at(first_sub(head), false);
  *leading = symbol_code(c);
  if (c != 0) return;
  const gco::Gco_char_block2* tail = text_of(d, lists.value_texts, true);
  if (!tail) tail = text_of(d, lists.suffix_texts, true);
  *trailing = symbol_code(char_at(last_sub(tail), true));
}

int dimkind2_words_4x(int gco_id, gco_block* block, int count, std::vector<datum_pair_4x>* pairs,
                      const dim2_element_lists& lists, int first[3], double* real, int* single_form,
                      int last[3]) {
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  // These are the fields packed into the words at the end. The values here hold wherever the cases
  // below set nothing: dim_type 1 with an unlisted sub_type, for example, keeps K = 7 with C = 2.
  int K = 7, C = 0, L = 0, W = 2, S = 0, A = 1, T = 2, R = 0, P = 1, J = 1;
  bool terminators_decide = false;
  switch (d->dim_type) {
    case 0: {
      if (!pairs || pairs->empty()) {
        progress_error("Error: linear dimension gco id %d has no datum pair\n", gco_id);
        return -1;
      }
      C = 1;
      datum_pair_4x& p = (*pairs)[0];
      // A side code of 12 splits into S = 1 and g = 2. Only g is stored back, so a second call
      // with the same pairs would find 2 and give S = 0.
      const int g = ((p.above % 10) + 10) % 10;
      S = (p.above / 10) % 10;
      p.above = g;
      switch (d->sub_type) {
        case 0: d->dim_angle = 0.0; L = 0; W = g == 1 ? 2 : 1; break;
        case 1: L = 1; W = g == 2 ? 1 : g == 1 ? 2 : 0; break;
        case 2: L = 2; W = g; break;
        default:
          // Angles within 1e-4 degrees of 90 or 270 are stored back exact, so later readers of
          // dim_angle get the snapped value too.
          if (std::fabs(d->dim_angle - 90.0) <= 1e-4) d->dim_angle = 90.0;
          else if (std::fabs(d->dim_angle - 270.0) <= 1e-4) d->dim_angle = 270.0;
          L = 3;
          W = g;
      }
      // The remainder of a multiple of 90 can land just above 0 or just below 90, so both ends are
      // accepted. A difference of 89.995 leaves 89.995, which is 0.005 from 90 and passes; a
      // difference of 45 is refused.
      const double r = std::fabs(std::fmod(d->proj_angle - d->dim_angle, 90.0));
      if (!(r <= 0.01 || std::fabs(r - 90.0) <= 0.01)) {
        progress_error("Error, non orthogonal ldim projection and dimension angles. Not supported by REZUR4X\n");
        return -1;
      }
      break;
    }
    case 1:
      // Sub-types 0 and 1 have A and T worked out from the terminators below; 2 and 3 keep A = 1
      // and T = 2.
      C = 2;
      switch (d->sub_type) {
        case 0: K = 10; W = 0; S = 2; R = 1; terminators_decide = true; break;
        case 1: K = 11; W = 0; S = 2; J = 0; terminators_decide = true; break;
        case 2: K = 10; W = 0; S = 1; break;
        case 3: K = 11; W = 0; S = 1; break;
        default: break;
      }
      break;
    case 2: K = 9; C = 3; W = 0; break;
    case 9: K = 6; W = 0; break;
    case 10: K = 3; W = 0; break;
    case 17: K = 2; W = 0; P = 0; break;
    default:
      progress_error("Error 6926, unrecognised dimension type\n");
      return -1;
  }
  const gco::graphics* dim_line = lists.dimension_lines.empty() ? nullptr : graphic(d, lists.dimension_lines[0]);
  const gco::dim2_symbol* first_term = terminator(d, dim_line);
  if (terminators_decide) {
    // A stays 1 only with a single dimension line whose first terminator is missing or points the
    // wanted way.
    const bool one = lists.dimension_lines.size() == 1;
    const int wanted = d->sub_type == 0 ? 0 : 1;  // radial: in; diameter: out
    A = one && (!first_term || first_term->symbol_in == wanted) ? 1 : 0;
    double u = 0.0;
    bool have_u = false;
    for (int i : lists.dimension_lines) {
      const gco::dim2_symbol* t = terminator(d, graphic(d, i));
      if (t) {
        u = t->position.x;
        have_u = true;
        break;
      }
    }
    // A diameter drawn without dimension lines takes the terminator position from its first leader
    // instead.
    if (!have_u && d->sub_type == 1 && lists.dimension_lines.empty() && !lists.leader_graphics.empty()) {
      const gco::dim2_symbol* t = terminator(d, graphic(d, lists.leader_graphics[0]));
      if (t) u = t->position.x;
    }
    double tx = 0, ty = 0;
    // T compares x only: a terminator at x = 30 with the text at x = 10 gives 1, the reverse gives
    // 2. Without a first text T is 1.
    T = !first_text_point(d, &tx, &ty) ? 1 : u > tx ? 1 : 2;
  }
  int N = 0, M = 0;
  // K = 2, set by dim_type 17 alone, goes without symbol codes.
  if (K != 2) dim_symbol_codes_4x(d, lists, &N, &M);
  int E = 0, D = 2;
  if (d->appearance) {
    const int pos = d->appearance->dual_mode_position;
    // Position values not named in a case give D = 2. Display 2 with position 2 gives E = 3 and D
    // = 3, so last[1] becomes 3 * 64 + 3 * 16 = 240.
    switch (d->appearance->dual_mode_display) {
      case 1: E = 1; D = pos == 1 ? 3 : pos == 3 ? 0 : pos == 4 ? 1 : 2; break;
      case 2: E = 3; D = pos == 2 ? 3 : pos == 3 ? 0 : pos == 4 ? 1 : 2; break;
      case 3: E = 1; D = 0; break;
      default: break;
    }
  }
  const int O = first_term && first_term->symbol_in == 1 ? 1 : 0;
  first[0] = K * 256;
  // The standard takes the word's top two bits; a larger value from a file keeps the bits
  // the 16-bit word would keep, without overflowing on the way.
  first[1] = ((d->appearance ? d->appearance->standard : 0) & 3) * 16384;
  // An associative linear dimension of a drawing with L = 0 and P = 1 gives 512 + 256 + 16 = 784.
  first[2] = C * 512 + (d->associative == 'y' ? 256 : 0) + (slot->header->realm != 'd' ? 32 : 0) +
             (P == 1 ? 16 : 0) + L * 4;
  *real = d->nvals > 0 && d->value ? d->value[0] : 0.0;
  *single_form = C == 0 ? 1 : 0;
  last[0] = N * 256 + M;
  last[1] = E * 64 + D * 16;
  // A horizontal linear dimension with g = 1 and S = 0, and no inward terminator, has W = 2, A =
  // 1, T = 2 and J = 1: 4096 + 2048 + 32768 + 32 + 2 = 38946.
  last[2] = 4096 + (A == 1 ? 2048 : 0) + W * 16384 + (R == 1 ? 512 : 0) + S * 64 + T * 16 + (O == 1 ? 8 : 0) +
            (J == 1 ? 2 : 0);
  return 0;
}

int dw_dimkind2_4x(int gco_id, gco_block* block, int count, std::vector<datum_pair_4x>* pairs,
                   const dim2_element_lists& lists) {
  int first[3], last[3], single_form = 0;
  double real = 0.0;
  if (dimkind2_words_4x(gco_id, block, count, pairs, lists, first, &real, &single_form, last) != 0) return -1;
  if (dw_srec4448(first, real, single_form, last) != 0) return -1;
  // The slot was already found by dimkind2_words_4x, so it is indexed directly here.
  const auto* d = static_cast<const gco::dimension2*>(block->slots[gco_id].record);
  // View numbers 0 and -1 both just leave 2720 out; a dimension without a view is not an error.
  const int v = map_view_number_4x(d->picture_number);
  return v > 0 ? dw_srec2720(5, 1, &v) : 0;
}

int dimval_4x(const gco::dimension2* d) {
  if (!d) return -1;
  const gco::dim2_value_block* f = d->appearance ? d->appearance->first_value : nullptr;
  int w1 = 0;
  // An angular dimension shown in degrees ('d') gives 16384 + 256 + 4 = 16644; other kinds keep 0.
  if (d->dim_type == 2) {
    const char a = f ? f->angular_precision : 0;
    w1 = 4096 * 4 + 256 * 1 + (a == 'd' ? 4 : a == 'm' ? 6 : a == 's' ? 7 : 0);
  }
  const int w2 = 28 + (f && f->decimal_separator != '.' ? 128 : 0);
  // Two byte fields of a 16-bit word; values from a file keep the word's bits, no overflow.
  const int w3 = f ? (f->toler_precision & 0xFF) * 256 + (f->linear_precision & 0xFFFF) : 0;
  int kind = 0;
  // Kind stays 0 unless the tolerance is shown and the dimension is linear, radial or angular (0
  // to 2).
  if (f && f->tolerance_show == 'y' && d->dim_type >= 0 && d->dim_type <= 2)
    kind = f->tolerance_type == 5 || f->tolerance_type == 6 ? 1 : 2;
  const double upper = d->nvals > 0 && d->upper_tol_value ? d->upper_tol_value[0] : 0.0;
  const double lower = d->nvals > 0 && d->lower_tol_value ? d->lower_tol_value[0] : 0.0;
  // The lower tolerance goes out with its sign turned: a stored -0.1 is written as 0.1.
  return dw_srec4544(w1, w2, w3, kind, upper, -lower);
}

// Compares line ends and text by their projections on the dim_angle direction. With angle 0 and a
// line from (10,0) to (50,0), text at (20,4) lies between the ends and gives the ratio 10 / 40 =
// 0.25. Text at (7,4) lies before both, so k1 is 2, the second real is the distance 5 to the
// start, and k2 is 0.
void dim_text_place_4x(const gco::dimension2* d, int first_line, double datum_distance, int* k1,
                       double reals1[2], int* k2, double reals2[1]) {
  *k1 = 1;
  reals1[0] = datum_distance;
  reals1[1] = 0.0;
  *k2 = 1;
  // One half stands when there is no line, no sub-text, or no usable line length along the
  // dimension.
  reals2[0] = 0.5;
  const gco::graphics* g = d ? graphic(d, first_line) : nullptr;
  const gco::Gco_char_block2* t = d && d->ntext > 0 && d->text ? d->text[0] : nullptr;
  if (!g || !first_sub(t)) return;
  double tx = 0, ty = 0;
  first_text_point(d, &tx, &ty);
  const double a = d->dim_angle * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
  const gco::graphics_line& l = g->dim_graphics.dim_line;
  const double ps = l.start.x * ca + l.start.y * sa, pe = l.end.x * ca + l.end.y * sa, pt = tx * ca + ty * sa;
  if (ps > pt && pe > pt) {
    *k1 = 2;
    reals1[1] = std::hypot(l.start.x - tx, l.start.y - ty);
    *k2 = 0;
  } else if (ps < pt && pe < pt) {
    *k1 = 2;
    reals1[1] = std::hypot(l.end.x - tx, l.end.y - ty);
    *k2 = 0;
  } else if (std::hypot(l.end.x - l.start.x, l.end.y - l.start.y) > 0.01 && std::fabs(pe - ps) > 1e-12) {
    // The two limits tested above keep this division away from a line of no length or one at right
    // angles to the dimension.
    reals2[0] = std::fabs((pt - ps) / (pe - ps));
  }
}

int dw_dim_text_place_4x(const gco::dimension2* d, int first_line, double datum_distance) {
  int k1 = 0, k2 = 0;
  double r1[2], r2[1];
  dim_text_place_4x(d, first_line, datum_distance, &k1, r1, &k2, r2);
  return dw_srec4512(k1, r1, k2, r2);
}

// Once the class is 'd', dim_view_transform_4x gives the identity and dimkind2_words_4x no longer
// adds its 32, so when this is called affects what is written.
void dim_drawing_membership_4x(entity_header* header) {
  if (!header || header->realm != 'v') return;
  header->realm = 'd';
  if (c4x_current_gcf_data) header->realm_id = c4x_current_gcf_data->current_realm;
}

}  // namespace rezur_write
