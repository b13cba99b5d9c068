/*
 * Converts one read dimension into a GCO dimension2 record. The type check comes first and makes
 * nothing on refusal; then the appearance, values and datums are filled, the graphics builder sets
 * the record's angle, and the text lists are grouped and turned into text blocks that use that
 * angle. The mapping functions are pure and hold the code tables, while dr_process_dimension_4x
 * keeps the order of steps. The work record is changed on the way, so it should not be converted
 * twice.
 */
#include "dbio/src/rezur/text/dimension_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dbio/src/rezur/text/dimension_graphics.h"
#include "dbio/src/rezur/text/text_blocks.h"
#include "dbio/src/rezur/text/text_preprocess.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Zeroing the field and copying at most one character less than its size keeps the name
// terminated; a longer name is cut.
void set_units(gco::dim2_value_block* v, const char* u) {
  std::memset(v->units, 0, sizeof v->units);
  std::strncpy(v->units, u, sizeof v->units - 1);
}

// Both header codes must be 1. Texts of such a dimension are turned by the dimension's angle and
// their main types all become 11.
bool view_plane(const dimension_work_4x& w) {
  return w.header.view_plane == 1 && w.header.measurement_class == 1;
}

void fill_block_defaults(gco::dim2_value_block* v) {
  v->fraction_denominator = 0;
  v->angular_precision = 'l';
  v->suppress_trailing_zeros = 'y';
  v->tolerance_site = 2;
}

// One list's GCO texts: blocks from `texts` grouped by sizes, text types by `types`.
void make_texts(dimension_work_4x& w, gco::dimension2* d, std::vector<text_4x*>& texts,
                const std::vector<int>& sizes, const std::vector<int>& types) {
  size_t at = 0;
  for (size_t g = 0; g < sizes.size(); ++g) {
    const int n = sizes[g];
    // Groups are taken in list order. A size that is not positive or runs past the list ends the
    // loop, so the lines left over get no text.
    if (n <= 0 || at + n > texts.size()) break;
    text_4x* first = texts[at];
    // The angle is turned for the creation call alone and put back afterwards, because
    // append_dimension_text_graphics later reads the unturned angle of the first text. The depth
    // written to point[2] stays.
    const double angle = first ? first->angle : 0.0;
    if (first && view_plane(w)) first->angle += d->dim_angle * kPi / 180.0;
    if (first && w.detail_id == 0) first->point[2] = w.depth;
    gco::Gco_char_block2* block = nullptr;
    const int r = create_gco_text_from_4x_dimension(texts.data() + at, n, w.frame, d, &block);
    if (first) first->angle = angle;
    if (r != 0 || !block) {
      progress_error("Error creating gco text from c4x \n");
    } else {
      // The two plus/minus markers are not stored as text types: they become 2 and 13, and
      // tolerance type 5 is set on the matching value block. This is why both value blocks must
      // exist before the texts are made.
      int type = types[g];
      if (type == DIM_TEXT_PLUS_MINUS) {
        type = 2;
        d->appearance->first_value->tolerance_type = 5;
      } else if (type == DIM_TEXT_DUAL_PLUS_MINUS) {
        type = 13;
        if (d->appearance->dual_value) d->appearance->dual_value->tolerance_type = 5;
      }
      block->text_type = type;
      // The record owns a block once it is appended; one that could not be appended is freed here.
      if (append_dim2_text(d, block) != 0) free_dim2_texts(&block);
    }
    at += n;
  }
}

// The KWQ tolerance text height rule and the merged plus/minus tolerance.
void kwq_tolerance_texts(gco::dimension2* d) {
  const char* k = std::getenv("QVL_RESET_TOL_HGT");
  // Nothing happens without the environment variable, or without a first text whose first string
  // can serve as the size reference and at least one further text.
  if (!k || d->ntext < 2 || !d->text[0] || d->text[0]->nstxt < 1 || !d->text[0]->stxt[0]) return;
  const double f = std::atof(k);
  const gco::stxt_params& p0 = d->text[0]->stxt[0]->params;
  const double hgt = p0.height, wid = p0.width;
  int upper = -1, lower = -1;
  // The scan starts at 1 because text 0 gives the reference size. With a factor of 0.5 and a
  // reference height of 4, each string of a type 2 or 3 text becomes 2 high. If a type occurs more
  // than once, the last text of it is remembered.
  for (int i = 1; i < d->ntext; ++i) {
    gco::Gco_char_block2* t = d->text[i];
    if (!t || (t->text_type != 2 && t->text_type != 3)) continue;
    for (int s = 0; s < t->nstxt; ++s) {
      if (!t->stxt[s]) continue;
      t->stxt[s]->params.height = f * hgt;
      t->stxt[s]->params.width = f * wid;
    }
    (t->text_type == 2 ? upper : lower) = i;
  }
  // Merging needs both texts; with one alone the resizing above still stands.
  if (upper < 0 || lower < 0) return;
  gco::Gco_char_block2* u = d->text[upper];
  gco::Gco_char_block2* l = d->text[lower];
  // Just the first matching character is replaced, whichever string of the upper text holds it.
  bool done = false;
  for (int s = 0; s < u->nstxt && !done; ++s) {
    gco::dim2_string* str = u->stxt[s] ? u->stxt[s]->string : nullptr;
    for (int c = 0; str && str->gco_chars && c < str->nchars && !done; ++c)
      if (str->gco_chars[c] == 43) str->gco_chars[c] = 132, done = true;
  }
  if (u->nstxt > 0 && u->stxt[0] && l->nstxt > 0 && l->stxt[0]) {
    // The merged text sits halfway between the two: origins at y 10 and y 4 give y 7. This must be
    // computed before the lower text is removed.
    u->stxt[0]->origin.x = 0.5 * (u->stxt[0]->origin.x + l->stxt[0]->origin.x);
    u->stxt[0]->origin.y = 0.5 * (u->stxt[0]->origin.y + l->stxt[0]->origin.y);
  }
  remove_dim2_text(d, lower);
}

}  // namespace

int first_tolerance_type(int tol_kind, bool numeric, double upper, double lower) {
  switch (tol_kind) {
    case 2: return 1;
    case 3: return 3;
    case 1: {
      // Tolerances 0.2 and 0.1 keep 6, 0.1 and 0.1 give 5, a zero upper value gives 8 and a zero
      // lower one 7. With both zero the lower test comes second and wins, so the result is 7.
      int t = 6;
      if (!numeric) return t;
      if (std::fabs(upper) < 1e-6) t = 8;
      if (std::fabs(lower) < 1e-6) t = 7;
      else if (t == 6 && std::fabs(upper - lower) < 1e-6) t = 5;
      return t;
    }
    default: return 0;
  }
}

int dual_tolerance_type(int tol_kind) {
  if (tol_kind == 1 || tol_kind == 3) return 3;
  return tol_kind == 2 ? 1 : 0;
}

int mapped_dual_mode(int m) { return m == 1 ? 1 : (m == 2 || m == 3) ? 2 : 0; }

int mapped_dual_position(int p) {
  switch (p) {
    case 1: return 3;
    case 2: return 2;
    case 3: return 1;
    default: return 4;
  }
}

void dimension_units(int standard, int u, bool dual, double f, const char** first, const char** dual_units) {
  const bool metric = standard != 2 && standard != 3;
  const char* a = metric ? "MM" : "IN";
  const char* b = metric ? "IN" : "MM";
  // A code of -1 keeps the default pair of the standard. Code 0 lets the run's factor decide: a
  // metric standard with factor 25.4 gives "IN" first and "MM" second, and the other standards
  // swap to "MM" and "IN" at factor 1.0.
  if (u >= 0) {
    if (metric) {
      if (u == 2) a = "IN";
      if (dual && u == 1) b = "MM";
      else if (u == 0 && std::fabs(f - 25.4) < 1e-5) a = "IN", b = "MM";
    } else {
      if (u == 1) a = "MM";
      if (dual && u == 2) b = "IN";
      else if (u == 0 && std::fabs(f - 1.0) < 1e-5) a = "MM", b = "IN";
    }
  }
  if (first) *first = a;
  if (dual_units) *dual_units = b;
}

int gco_dimension_type(int t, int g) {
  switch (t) {
    case 3: return 10;
    case 4: return 9;
    // Sub-types 1, 2 and 16 give -1 here, yet the conversion goes on with them and stores that
    // value as the record's type.
    case 6: return (g == 0 || g == 5) ? 9 : g == 3 ? 14 : g == 4 ? 15 : -1;
    case 7: return 0;
    case 8: return 8;
    case 9: return 2;
    case 10: case 11: return 1;
    case 12: return 6;
    default: return -1;
  }
}

int dr_process_dimension_4x(dimension_work_4x* work, gco::dimension2** out) {
  if (!work || !out) return -1;
  dimension_work_4x& w = *work;
  const dim_header_4x& h = w.header;
  // 1. Separators.
  char comma = ',', s1 = '.';
  if (read_options.kwq) {
    const char* e = std::getenv("QVL_DECIMAL_CHAR");
    // Just the first character of the variable is used, and it replaces both separators; an empty
    // value changes nothing.
    if (e && *e) comma = s1 = *e;
  }
  // 2. Type check.
  const int t = h.dim_type, g = h.label_sub_type;
  bool numeric = false;
  // Types 3 and 4 pass without a numeric value. Type 6 depends on its sub-type, and 7 to 12 are
  // numeric, which later decides whether value arrays are made.
  if (t == 3 || t == 4) {
  } else if (t == 6) {
    if (g == 1 || g == 2 || g == 4 || g == 16) {
      run_status.read_status = 1;
      progress_error("Error in General Label Processing - MAY be incorrect\n");
      progress_error("              sub_type %d currently not specifically supported\n", g);
      progress_error("              processing will proceed with general support- check result\n");
    } else if (g != 0 && g != 3 && g != 5) {
      progress_info("General Label sub_type %d currently not supported\n", g);
      return -2;
    }
  } else if (t >= 7 && t <= 12) {
    numeric = true;
  } else {
    progress_info("C4X dimension type %d currently not supported\n", t);
    return -2;
  }
  const int nv = static_cast<int>(w.values.size());
  // 4, 5. Dual mode and position.
  int dual = mapped_dual_mode(h.dual_mode);
  // The second value entry is read further down whenever `dual` is not 0, so the mode has to be
  // dropped when that entry does not exist.
  if (dual != 0 && nv < 2) {
    progress_info("INFO : Inconsistent dim values, dual mode set (%d), but only 1 dim value\n", dual);
    progress_info("     : Dual mode ignored\n");
    dual = 0;
  }
  const char* first_units = nullptr;
  const char* dual_units = nullptr;
  // The mode is passed after the correction above, so an ignored dual mode does not affect the
  // units.
  dimension_units(h.standard, nv > 0 ? w.values[0].units : -1, dual != 0, run_options.units_factor,
                  &first_units, &dual_units);
  // 9. The record.
  gco::dimension2* d = create_dimension2(-2);
  if (!d) return -1;
  d->dim_type = gco_dimension_type(t, g);
  gco::dim2_appearance* a = d->appearance;
  a->standard = h.standard;
  a->dual_mode_display = 0;
  a->dual_mode_position = mapped_dual_position(h.dual_position);
  a->presentation_type = 0;
  a->folded = 0;
  a->text_pos = 0;
  a->break_pos = 0.0;
  gco::dim2_value_block* fv = a->first_value;
  fill_block_defaults(fv);
  if (nv > 0) {
    const dim_value_4x& v = w.values[0];
    fv->value_show = 1;
    fv->linear_precision = v.value_precision;
    fv->toler_precision = v.tol_precision;
    // `comma` applies if the format code is 0 and flag 7 is 1; any other combination takes `s1`.
    fv->decimal_separator = v.format_code == 0 && v.format_flags[7] == 1 ? comma : s1;
    fv->tolerance_show = v.tol_kind != 0 ? 'y' : 'n';
    fv->tolerance_type = first_tolerance_type(v.tol_kind, numeric, v.upper_tol, v.lower_tol);
  } else {
    fv->value_show = 0;
    fv->linear_precision = 0;
    fv->toler_precision = 0;
    fv->tolerance_type = 0;
    fv->tolerance_show = 'n';
    fv->decimal_separator = s1;
  }
  set_units(fv, first_units);
  d->associative = h.associative ? 'y' : 'n';
  d->nvals = numeric ? 1 : 0;
  d->value_factor = 1.0;
  d->picture_number = w.picture_number;
  // 10. Value and tolerances.
  if (d->nvals == 1) {
    d->value = new double[1]{h.value};
    d->lower_tol_value = new double[1]{0.0};
    d->upper_tol_value = new double[1]{0.0};
    if (nv > 0) {
      // The work record's lower tolerance changes sign here: an entry of 0.1 is stored as -0.1.
      d->lower_tol_value[0] = -w.values[0].lower_tol;
      d->upper_tol_value[0] = w.values[0].upper_tol;
    } else {
      progress_error("Error - dimension without a value entry, its tolerances set to 0\n");
    }
  }
  // 11. Datums, graphics, text preprocessing.
  d->ndatum = static_cast<int32_t>(w.datums.size());
  // The datums must be in the record before the graphics are built, because the linear builder may
  // clear the point of the third one.
  if (d->ndatum > 0) {
    d->datum = new gco::dim_datum*[d->ndatum];
    for (int i = 0; i < d->ndatum; ++i) {
      const dim_datum_entry& e = w.datums[i];
      d->datum[i] = new gco::dim_datum{e.entity, e.picture, e.type, e.parameter};
    }
  }
  // This sets dim_angle, which the group angles and the text creation below read, so it cannot
  // move behind them.
  build_dimension_graphics(work, d);
  preprocess_dimension_text_4x(&w.texts);
  // 12. Text counts.
  std::vector<int> pre_sizes, main_sizes, main_types, suf_sizes;
  // The list must not be empty, as its first line is read; both callers test that first.
  auto group_angle = [&](const std::vector<text_4x*>& l) {
    double b = l[0] ? l[0]->angle : 0.0;
    if (view_plane(w)) b += d->dim_angle * kPi / 180.0;
    return b;
  };
  if (!w.texts.prefix.empty())
    count_required_block2s_appended_text(w.texts.prefix, &pre_sizes, group_angle(w.texts.prefix), d->dim_type);
  if (!w.texts.suffix.empty())
    count_required_block2s_appended_text(w.texts.suffix, &suf_sizes, group_angle(w.texts.suffix), d->dim_type);
  count_required_block2s(w.texts.main, &main_sizes, &main_types);
  // Each group needs a type because make_texts indexes both lists together; groups without one get
  // 1.
  main_types.resize(main_sizes.size(), 1);
  if (view_plane(w))
    for (int& ty : main_types) ty = 11;
  bool main_dual = false, main_dual_tol = false;
  // The main texts can show more than the value entries say. A tolerance text switches the first
  // block's tolerance display on, and a dual text asks for a dual block even if the header sets no
  // dual mode.
  for (int ty : main_types) {
    if (ty == 2 || ty == 3 || ty == 102) {
      if (fv->tolerance_show == 'n') fv->tolerance_show = 'y';
    }
    if (ty == 13 || ty == 14 || ty == 113) main_dual_tol = true;
    if (ty == 12 || ty == 13 || ty == 14 || ty == 21 || ty == 113) main_dual = true;
  }
  // 13. Dual value block.
  if (dual != 0 || main_dual) {
    auto* dv = new gco::dim2_value_block;
    fill_block_defaults(dv);
    dv->value_show = 1;
    // With a dual mode the block is filled from the second value entry. Otherwise the main texts
    // alone called for it, so it copies precisions and tolerance type from the first block.
    if (dual != 0) {
      const dim_value_4x& v = w.values[1];
      a->dual_mode_display = dual;
      dv->linear_precision = v.value_precision;
      dv->toler_precision = v.tol_precision;
      dv->decimal_separator = v.format_code == 0 && v.format_flags[7] == 1 ? comma : '.';
      dv->tolerance_show = v.tol_kind != 0 ? 'y' : 'n';
      dv->tolerance_type = dual_tolerance_type(v.tol_kind);
    } else {
      a->dual_mode_display = 1;
      dv->linear_precision = fv->linear_precision;
      dv->toler_precision = fv->toler_precision;
      dv->tolerance_type = fv->tolerance_type;
      dv->decimal_separator = '.';
      dv->tolerance_show = main_dual_tol ? 'y' : 'n';
    }
    set_units(dv, dual_units);
    a->dual_value = dv;
    if (d->nvals == 1) {
      const bool from_mode = dual != 0;
      d->dual_lower_tol_value = new double[1]{from_mode ? w.values[1].lower_tol : 0.0};
      d->dual_upper_tol_value = new double[1]{from_mode ? w.values[1].upper_tol : 0.0};
    }
  }
  // 14. GCO texts: prefix, main, suffix.
  make_texts(w, d, w.texts.prefix, pre_sizes, std::vector<int>(pre_sizes.size(), 4));
  // Prefix, main and suffix are appended in this order, and kwq_tolerance_texts and the text
  // graphics rely on whichever text comes first.
  make_texts(w, d, w.texts.main, main_sizes, main_types);
  make_texts(w, d, w.texts.suffix, suf_sizes, std::vector<int>(suf_sizes.size(), 5));
  // 15.
  if (view_plane(w))
    for (int i = 0; i < d->ntext; ++i)
      if (d->text[i]) d->text[i]->params.base_angle = d->dim_angle * kPi / 180.0;
  // 16.
  if (read_options.kwq && fv->tolerance_type == 5) kwq_tolerance_texts(d);
  // 17.
  if (append_dimension_text_graphics(w, d) != 0) progress_error("Error creating gco text graphics \n");
  *out = d;
  return 0;
}
