/*
 * Reads a dimension made in NX back through its annotation parts and compares what it shows with
 * the GCO record. walk cycles through the parts of one kind and hands them to a lambda, which
 * collects value texts, arrow origins or the arc radius. The two check functions then weigh these
 * against the GCO values and return a code at the first test that fails. dim_line_has_gaps and
 * check_datum_views do without the walk: they judge the GCO records and datum objects, and
 * check_datum_views may also change a view tag.
 */
#include "dbio/src/UG/drafting/dimensions/dim_checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/graphics.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool env_set(const char* name) { return std::getenv(name) != nullptr; }
bool is_num_char(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }

// "MM" for factor 1, "IN" for 25.4, "" otherwise.
std::string run_units() {
  const double f = ug_units_factor();
  if (std::fabs(f - 1.0) < 1e-9) return "MM";
  if (std::fabs(f - 25.4) < 1e-9) return "IN";
  return "";
}

// One annotation part as UF_DRF_ask_ann_data fills it. radius_angle has two readings: the arc walk
// takes it as the radius, while for other parts it is logged as an angle.
struct segment {
  int ann_data[NXK_ANN_DATA] = {};
  int type = 0, form = 0, count = 0;
  double origin[2] = {0, 0};
  double radius_angle = 0.0;
};

// Walks the parts of `tag` of the mask's kind (0 lines, 1 arcs, 2 texts, 3 arrows), calling
// f(segment, index) for each; `log` writes each part's lines to the run log.
template <class F>
void walk(tag_t tag, int kind, const char* label, bool log, F f) {
  int mask[4] = {0, 0, 0, 0};
  mask[kind] = 1;
  // cycle starts at 0 to open the search and comes back as 0 when no part is left. It must live
  // outside the loop, because NX keeps its place in it between calls; the end is tested before f
  // runs, so f never sees an unfilled segment.
  int cycle = 0;
  tag_t t = tag;
  for (int i = 0;; ++i) {
    segment s;
    if (UF_DRF_ask_ann_data(&t, mask, &cycle, s.ann_data, &s.type, &s.form, &s.count, s.origin,
                            &s.radius_angle) != 0 ||
        cycle == 0)
      break;
    if (log) {
      const char* head = i == 0 ? label : ".............";
      if (kind == 2)
        progress_debug("%s Part %d Type %d Modifier %d Nlines %d\n", head, i, s.type, s.form,
                       s.count);
      else if (kind == 1)
        progress_info("%s Part %d Type %d Modifier %d Nsegs %d\n", head, i, s.type, s.form,
                      s.count);
      else
        progress_info("%s Part %d Type %d Modifier %d\n", head, i, s.type, s.form);
      if (kind == 2)
        progress_debug(".............Origin X = %.6g, Y = %.6g, Angle = %.6g\n", s.origin[0],
                       s.origin[1], s.radius_angle);
      else
        progress_info(".............Origin X = %.6g, Y = %.6g, Angle = %.6g\n", s.origin[0],
                      s.origin[1], s.radius_angle);
    }
    f(s, i);
  }
}

// The first row of a value text part, commas made points ("" when not a value text).
std::string value_row(const segment& s, bool debug) {
  if (s.form != UF_DRF_ANN_VALUE_FORM) return "";
  char text[NXK_TEXT_BUFSIZE] = "";
  int length = 0;
  if (uc5574(1, s.ann_data, text, &length) != 0) return "";
  if (debug)
    progress_debug(".............Text Line = %s (%d characters)\n", text,
                   static_cast<int>(std::strlen(text)));
  std::string row = text;
  // atof and sscanf stop at a comma, so "12,5" would otherwise be read as 12 by the callers.
  std::replace(row.begin(), row.end(), ',', '.');
  return row;
}

// Value text of the GCO dimension: 1 found (text), 0 none, -1 a value block without sub-texts.
int gco_value_text(const gco::dimension2* dim, std::string* text) {
  // The first value block that yields text decides. A value block without a usable first sub-text
  // ends the search with -1, even if a later block could be read.
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* b = dim->text[i];
    if (!b || b->text_type != 1) continue;
    if (b->nstxt <= 0 || !b->stxt || !b->stxt[0]) return -1;
    const gco::dim2_string* s = b->stxt[0]->string;
    std::string out;
    for (int c = 0; s && c < s->nchars; ++c) {
      const int k = s->gco_chars[c];
      // Code 132 ends the reading; what follows it in the string is not part of the value. Letters
      // before it are dropped, so "R12,5" gives "12.5".
      if (k == 132) break;
      if ((k >= 48 && k <= 58) || k == '+' || k == '-' || k == '.') out += static_cast<char>(k);
      else if (k == ',') out += '.';
    }
    // A value block whose string leaves nothing numeric is passed over, and the search goes on to
    // the next block.
    if (!out.empty()) {
      *text = out;
      return 1;
    }
  }
  return 0;
}

// The plain distance in x and y, not its square.
double distance2(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace

int parse_dim_value_text(const char* text, double* out_value) {
  std::string t = text ? text : "";
  // At most two commas become points, one for each number the text may hold, and the change is
  // made in the copy t. "12,5-13,5" becomes "12.5-13.5": a is 12.5, the '-' sets flag, b is 13.5
  // and the result is 13.
  int commas = 0;
  for (char& c : t)
    if (c == ',' && commas < 2) {
      c = '.';
      ++commas;
    }
  double a = 0.0, b = 0.0;
  bool flag = false;
  size_t i = 0;
  while (i < t.size() && !is_num_char(t[i])) ++i;
  if (i < t.size()) {
    std::sscanf(t.c_str() + i, "%lf", &a);
    size_t j = i + 1;
    while (j < t.size() && is_num_char(t[j])) ++j;
    for (; j < t.size() && !is_num_char(t[j]); ++j)
      if (t[j] == '-' || t[j] == '!') flag = true;
    if (j < t.size()) std::sscanf(t.c_str() + j, "%lf", &b);
  }
  // Two numbers are averaged when joined or close, otherwise the second is ignored. "10 (10.1)"
  // differs by 0.1, under 0.2, and gives 10.05; "25.4 [1.0]" differs by 24.4 with no joining mark
  // and gives 25.4.
  if (a > 0.0) {
    *out_value = b > 0.0 && (flag || std::fabs(a - b) < 0.2 || std::fabs(a - b) < 0.01 * a)
                     ? (a + b) / 2.0
                     : a;
  } else {
    // Reached when no positive number was found. A text without a number leaves whole at 0, so
    // out_value is set on this path too.
    double whole = 0.0;
    std::sscanf(t.c_str(), "%lf", &whole);
    *out_value = whole;
  }
  return 0;
}

int check_created_dim(const gco::dimension2* dim, tag_t tag) {
  const bool debug = ug_diagnostics_on() != 0;
  double c = 0.0;
  std::string created;
  walk(tag, 2, "Dimension 0", debug, [&](const segment& s, int) {
    const std::string row = value_row(s, debug);
    if (row.empty()) return;
    // Each value text overwrites the one before, so the last one found is compared. When none is
    // found, created stays empty and c stays 0.
    created = row;
    parse_dim_value_text(row.c_str(), &c);
    if (debug) progress_debug(".............Dim value = %f\n", c);
  });
  if (dim->nvals <= 0 || !dim->value) return 0;
  const double first = dim->value[0];
  const gco::dim2_value_block* fv = dim->appearance ? dim->appearance->first_value : nullptr;
  int p = -1;
  double r = first;
  double v = first;
  if (fv) {
    p = fv->linear_precision;
    char fmt[16];
    char buf[64];
    // Rounding goes through printed text so that r matches what a dimension with this precision
    // shows: 12.3456 with precision 2 becomes 12.35. The clamp keeps the format valid for a
    // negative or very large precision, while p itself stays as given for the tolerance below.
    std::snprintf(fmt, sizeof fmt, "%%.%df", std::clamp(p, 0, 20));
    std::snprintf(buf, sizeof buf, fmt, first);
    r = std::atof(buf);
    v = r;
    const std::string run = run_units();
    // A conversion needs both units known and different. With the run in MM and the dimension in
    // IN, r is divided by 25.4, so 25.4 becomes 1; the other way round it is multiplied. In all
    // other cases v equals r.
    const std::string own = fv->units;
    if (!run.empty() && (own == "MM" || own == "IN") && own != run)
      v = run != "MM" ? r * 25.4 : r / 25.4;
  }
  if (debug) {
    progress_debug("<DIM_INFO> - Original dim info\n");
    progress_debug("<DIM_INFO> - Dim value = %f\n", first);
  }
  // One step of the last shown decimal for precisions 1 to 3. All other precisions, including the
  // -1 of a missing value block, use 0.0001.
  const double t = p == 1 ? 0.1 : p == 2 ? 0.01 : p == 3 ? 0.001 : 0.0001;
  const double dr = std::fabs(c - r), dv = std::fabs(c - v);
  // The value is refused when it misses the rounded, the converted and the unrounded value alike.
  // With 12.3456 at precision 2, a shown 12.345 is 0.005 from 12.35 and passes because the step is
  // 0.01, while a shown 12.4 is 0.05 away and returns 1.
  if (dr > 0.0001 && dv > 0.0001 && std::fabs(c - first) > 0.0001 && dr > t && dv > t) return 1;
  std::string text;
  const int found = gco_value_text(dim, &text);
  if (found < 0) return 1;
  if (found == 0) return 0;
  const double g = std::atof(text.c_str());
  double n = std::atof(created.c_str());
  // atof gives 0 for a text that starts with a symbol, so the number is read again from its first
  // digit or point: "R12.5" gives 0 at first and then 12.5. A real zero simply reads as 0 twice.
  if (std::fabs(n) < 0.0001) {
    const size_t k = created.find_first_of("0123456789.");
    if (k != std::string::npos) n = std::atof(created.c_str() + k);
  }
  if (debug) progress_debug("<DIM_INFO> - Orig dim value text = '%f', created = '%f'\n", g, n);
  if (std::fabs(g - n) <= 0.0001) return 0;
  if (debug)
    progress_debug("<DIM_INFO> - Possible rounding error - orig dim value (%f) created value (%f)\n",
                   g, n);
  // A created text may show the limit instead of the nominal value. With g 10 and a first upper
  // tolerance of 0.2, a created 10.2 is accepted. The tolerance is added with its own sign, so a
  // lower one must be negative to lie below g.
  const bool lower = dim->lower_tol_value && std::fabs(g + dim->lower_tol_value[0] - n) < 0.0001;
  const bool upper = dim->upper_tol_value && std::fabs(g + dim->upper_tol_value[0] - n) < 0.0001;
  if (lower || upper) {
    if (debug) progress_debug("<DIM_INFO> - dim value + tol value match created value\n");
    return 0;
  }
  return -2;
}

int check_created_angular_dim(const gco::dimension2* dim, tag_t tag, double /*text_distance*/,
                              const double view_offset[2], double* measure) {
  // Cleared before any return, so a caller comparing measures never reads one left from an earlier
  // try.
  if (measure) *measure = 0.0;
  const bool debug = ug_diagnostics_on() != 0;
  const bool kwq = read_options.kwq != 0;
  double ratio_limit = 2.0;
  double arrow_factor = 0.35;
  const double first = dim->nvals > 0 && dim->value ? dim->value[0] : 0.0;
  // The GCO angle is in radians. Adding 0.001, about 0.06 degrees, before the cut to whole degrees
  // keeps a slightly low value from dropping a degree: 1.5707 gives 90, not 89.
  const int d = static_cast<int>((first + 0.001) * 180.0 / kPi);
  double v = first;
  if (const gco::dim2_value_block* fv = dim->appearance ? dim->appearance->first_value : nullptr) {
    const std::string run = run_units();
    const std::string own = fv->units;
    if (!run.empty() && (own == "MM" || own == "IN") && own != run)
      v = run != "MM" ? first * 25.4 : first / 25.4;
  }
  // GCO arc radius and arrows.
  const gco::graphics* g0 = dim->ngraphics > 0 && dim->graphics ? dim->graphics[0] : nullptr;
  const bool has_arc = g0 && g0->sub_type == 1;
  const double r0 = has_arc ? g0->dim_graphics.dim_arc.radius : 0.0;
  double a[2][2] = {{0, 0}, {0, 0}};
  int arrows = 0;
  for (int i = 0; i < dim->nsymbols && arrows < 2; ++i) {
    const gco::dim2_symbol* s = dim->term_symbols[i];
    if (!s || s->type != 1) continue;
    // The offset is taken off so that the GCO arrows can be compared with the origins NX reports.
    // Only the first two symbols of type 1 are used.
    a[arrows][0] = s->position.x - view_offset[0];
    a[arrows][1] = s->position.y - view_offset[1];
    ++arrows;
  }
  if (debug) {
    progress_debug("<DIM_INFO> - Original Angular dim info\n");
    progress_debug("<DIM_INFO> - Dim value = %f\n", first);
    progress_debug("<DIM_INFO> - Arc radius = %f\n", r0);
    progress_debug("<DIM_INFO> - Arrow 1 pos = %f %f\n", a[0][0], a[0][1]);
    progress_debug("<DIM_INFO> - Arrow 2 pos = %f %f\n", a[1][0], a[1][1]);
  }
  bool differs = false;
  walk(tag, 2, "Dimension 0", debug, [&](const segment& s, int) {
    if (s.form != UF_DRF_ANN_VALUE_FORM) return;
    char text[NXK_TEXT_BUFSIZE] = "";
    int length = 0;
    if (uc5574(1, s.ann_data, text, &length) != 0) return;
    double w = 0.0;
    std::sscanf(text, "%lf", &w);
    const double rad = w * kPi / 180.0;
    if (debug) progress_debug(".............Dim value = %f, rad_dim_value = %f\n", w, rad);
    // The shown number is tried both as it stands and as degrees turned into radians, and one
    // match is enough. For a GCO value of 1.570796, a shown 90 fails as 90 but matches as
    // 1.570796.
    differs = std::fabs(w - first) > 0.0001 && std::fabs(rad - first) > 0.0001 &&
              std::fabs(w - v) > 0.0001 && std::fabs(rad - v) > 0.0001;
  });
  if (differs) return 1;
  double b[2][2] = {{0, 0}, {0, 0}};
  int created_arrows = 0;
  walk(tag, 3, "Arrows", true, [&](const segment& s, int) {
    if (created_arrows >= 2) return;
    b[created_arrows][0] = s.origin[0];
    b[created_arrows][1] = s.origin[1];
    ++created_arrows;
  });
  double r1 = 0.0;
  // The last arc part sets the radius. Without an arc r1 stays 0, and the ratio test below is
  // skipped instead of dividing by zero.
  walk(tag, 1, "Arcs", true, [&](const segment& s, int) { r1 = s.radius_angle; });
  if (debug) {
    progress_debug("<DIM_INFO> - Created Angular dim info\n");
    progress_debug("<DIM_INFO> - Arc radius = %f\n", r1);
    progress_debug("<DIM_INFO> - Arc radius difference = %f\n", std::fabs(r1 - r0));
  }
  // No GCO arc: nothing to compare the radius or the arrows against.
  if (!has_arc || r0 <= 0.0) return 0;
  const double d11 = distance2(a[0], b[0]), d12 = distance2(a[0], b[1]);
  const double e1 = std::min(d11, d12);
  // NX may list the two arrows in the other order. The first GCO arrow takes the nearer created
  // one, and the second GCO arrow is measured against the one left over, so no created arrow is
  // used twice.
  const double e2 = d11 <= d12 ? distance2(a[1], b[1]) : distance2(a[1], b[0]);
  if (debug) {
    progress_debug("<DIM_INFO> - Dist1 = %f, dist1a = %f\n", d11, d12);
    progress_debug("<DIM_INFO> - Dist between arrow 1 = %f\n", e1);
    progress_debug("<DIM_INFO> - Dist between arrow 2 = %f\n", e2);
  }
  if (kwq) {
    if (const char* s = std::getenv("QVL_ANGULAR_DIM_TOL")) {
      ratio_limit = std::atof(s);
      progress_info("<INFO> - Angular dim tolerance set to '%f' of radius diff\n", ratio_limit);
    }
  }
  // The larger radius is divided by the smaller, so too large and too small count alike: against a
  // GCO radius of 10, both 25 and 4 give 2.5 and fail the default limit of 2.
  if (r1 > 0.0 && std::max(r0, r1) / std::min(r0, r1) > ratio_limit) {
    if (debug)
      progress_debug(
          "<DIM_INFO> - Error - Arc radius of created ang dim is %f times greater than original\n",
          std::max(r0, r1) / std::min(r0, r1));
    if (measure) *measure = std::max(r0, r1) / std::min(r0, r1);
    return 2;
  }
  auto arrow_tol = [&]() {
    if (kwq)
      if (const char* s = std::getenv("QVL_ANGULAR_DIM_ARROW_TOL")) {
        arrow_factor = std::atof(s);
        progress_info("<INFO> - Angular dim arrow tolerance set to '%f' of arc radius\n",
                      arrow_factor);
      }
  };
  // d must be tested first, since 360 % 0 is undefined. An angle of 90 divides 360 and has its
  // arrows tested; 50 leaves 10 and does not. With a radius of 10 the default limit is 3.5, so
  // arrow distances of 1 and 4 return 3 with measure 0.4.
  if (d > 0 && 360 % d == 0) {
    arrow_tol();
    if (e1 > arrow_factor * r0 || e2 > arrow_factor * r0) {
      if (debug) progress_debug("<DIM_INFO> - Error - Arrow position differs significantly from original\n");
      if (measure) *measure = std::max(e1, e2) / r0;
      return 3;
    }
  }
  if (env_set("QVL_CHECK_ARROW_POS")) {
    arrow_tol();
    if (debug)
      progress_debug("<DIM_INFO> - atol = %f, orig_arc_rad = %f, (product = %f)\n", arrow_factor,
                     r0, arrow_factor * r0);
    if (e1 > arrow_factor * r0 || e2 > arrow_factor * r0) {
      progress_info("<DIM_INFO> - Error - Arrow position differs significantly from original\n");
      if (measure) *measure = std::max(e1, e2) / r0;
      return 3;
    }
  }
  return 0;
}

int dim_line_has_gaps(const gco::dimension2* dim, int dim_line_count) {
  if (dim->ngraphics <= 0 || !dim->graphics) return 0;
  // The first text block sets the axis to measure along. A dimension without text counts as angle
  // 0 and is measured in x.
  const double angle = dim->ntext > 0 && dim->text[0] ? dim->text[0]->params.base_angle : 0.0;
  int axis;
  if (std::fabs(angle) < 1e-5) axis = 0;
  else if (std::fabs(angle - 1.570796) < 1e-5) axis = 1;
  else return 1;
  if (dim_line_count == 2) {
    if (dim->appearance && dim->appearance->standard == 2) return 0;
    for (int i = 0; i < dim->nsymbols; ++i) {
      const gco::dim2_symbol* s = dim->term_symbols[i];
      if (s && s->type == 1 && s->symbol_in == 1) {
        progress_info("<INFO> - 2 dimension lines and inward pointing arrows - continue\n");
        return 0;
      }
    }
  }
  double lo = 10000.0, hi = -10000.0, sum = 0.0;
  for (int i = 0; i < dim->ngraphics; ++i) {
    const gco::graphics* g = dim->graphics[i];
    if (!g || g->type != 0 || g->sub_type != 0) continue;
    const double s = axis ? g->dim_graphics.dim_line.start.y : g->dim_graphics.dim_line.start.x;
    const double e = axis ? g->dim_graphics.dim_line.end.y : g->dim_graphics.dim_line.end.x;
    lo = std::min({lo, s, e});
    hi = std::max({hi, s, e});
    sum += std::fabs(e - s);
  }
  const bool debug = ug_diagnostics_on() != 0;
  if (debug) {
    progress_debug("<DIM_INFO> - Dim line details\n");
    progress_debug("<DIM_INFO> -  Dist between min-max '%c' coords = %f\n", axis ? 'y' : 'x',
                   hi - lo);
    progress_debug("<DIM_INFO> -  Cumulative dim line length = %f\n", sum);
  }
  // Lines without a gap add up to the span they cover. Lines from 0 to 4 and 6 to 10 add up to 8
  // over a span of 10, so there is a gap; 0 to 5 and 5 to 10 give 10 over 10. Overlapping lines
  // make the sum exceed the span and also return 1.
  if (std::fabs(sum - (hi - lo)) < 0.001) {
    if (debug) progress_debug("<DIM_INFO> -             dim line has NO gaps\n");
    return 0;
  }
  if (debug) progress_debug("<DIM_INFO> -             dim line has gaps\n");
  return 1;
}

int check_datum_views(gco_block* block, int slot_count, int /*drawing*/, const int* datum_ids,
                      int count, nx_drf_object* objects) {
  tag_t model_view = NULL_TAG;
  bool have_model = false;
  int drawing_object = -1;
  for (int i = 0; i < count; ++i) {
    const int id = datum_ids[i];
    if (id < 0 || id >= slot_count || id >= block->count) continue;
    const entity_header* h = block->slots[id].header;
    if (!h || block->slots[id].id < 0) continue;
    // Any realm other than 'd' counts as model. The last model datum supplies the view, while the
    // first drawing datum is the one remembered and possibly changed.
    if (h->realm != 'd') {
      model_view = objects[i].object_view_tag;
      have_model = true;
    } else if (drawing_object < 0) {
      drawing_object = i;
    }
  }
  if (drawing_object >= 0) {
    if (have_model && objects[drawing_object].object_view_tag == model_view) return 2;
    if (have_model) {
      objects[drawing_object].object_view_tag = model_view;
      return 1;
    }
  }
  // Reached when the datums are all of one realm or unknown. Only objects 0 and 1 are compared
  // here, and nothing is changed.
  if (count < 2 || env_set("QV_ALLOW_ALL_DATUM_VIEWS") ||
      objects[0].object_view_tag == objects[1].object_view_tag)
    return 0;
  if (ug_diagnostics_on()) progress_debug("<DIAGS> - datum[0] and datum[1] view tags different\n");
  return -99;
}
