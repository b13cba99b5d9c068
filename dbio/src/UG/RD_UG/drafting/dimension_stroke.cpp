/*
 * Turns an NX dimension into a drawn GCO dimension record in the caller's slot: lines, arrows and
 * texts all end up as graphics of one dimension2. RD_dimension2_stroke_UG drives it, and a
 * stroke_run carries the tag, preferences, text records and unfinished record through the helpers.
 * Preferences are read first, because the view decision, the arrows and the text strokes use them.
 * Then come the lines and arrows, the turn into the chosen view, the hole-callout lines and the
 * texts. The record goes to the slot only after these steps have succeeded; until then the run
 * owns it and drops it on failure.
 */
#include "dbio/src/UG/RD_UG/drafting/dimension_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <utility>

#include "dbio/src/UG/RD_UG/dim2/dim2_assoc.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_terminators.h"
#include "dbio/src/UG/RD_UG/drafting/dimension_read.h"
#include "dbio/src/UG/RD_UG/drafting/dimension_reorient.h"
#include "dbio/src/UG/RD_UG/drafting/text_strokes.h"
#include "dbio/src/UG/RD_UG/pmi/dim2_arrows.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_component_check.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_hole_callout.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_text_codes.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "gco/record_utils.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/uf.h"

namespace {

// Texts whose y differs by less than this count as one line of text. The x ordering and the line
// break in the unicode attribute both use it, so they agree on what a line is.
constexpr double kSameY = 1e-5;
constexpr double kPi = 3.14159265358979323846;
// The NX type for which a failed information query, a failed text query or an empty text list is
// accepted without an error.
constexpr int kAssortedParts = 15;

bool trace_on() { return ug_read_state.trace != 0 || run_options.dev_debug; }
bool debug_on() { return ug_diagnostics_on() != 0; }

// Hands its argument back, so a return can write the closing trace line and pass on the result in
// one step. Every return of RD_dimension2_stroke_UG goes through it, directly or by way of
// stroke_run::fail.
int trace_end(int result) {
  if (trace_on()) progress_debug("DEBG : End RD_dimension2_stroke_UG [%d]\n", result);
  return result;
}

// Site codes count from 1, row by row: 5 gives names[4], 'Mid Center'. 0 and 10 fall outside the
// table and give 'unknown'.
const char* entity_site_name(int site) {
  static const char* const names[] = {"'Top Left'",    "'Top Center'",    "'Top Right'",
                                      "'Mid Left'",    "'Mid Center'",    "'Mid Right'",
                                      "'Bottom Left'", "'Bottom Center'", "'Bottom Right'"};
  return site >= 1 && site <= 9 ? names[site - 1] : "'unknown'";
}

const char* text_orientation_name(int o) {
  static const char* const names[] = {"'Horizontal'", "'Aligned'", "'Over Dimension Line'", "'By Angle'",
                                      "'Perpendicular'"};
  return o >= 1 && o <= 5 ? names[o - 1] : "'unknown'";
}

// The NX text records of the dimension: NX's status; n 0 and null on failure.
int ask_texts(tag_t tag, int* n, nx_drf_draft_aid_text_info** info) {
  *n = 0;
  *info = nullptr;
  const int st = UF_DRF_ask_draft_aid_text_info(tag, n, info);
  // A zero status with a null list or a negative count also ends as "no texts", so callers may
  // index the list whenever n is above 0. They must still check the status, which is returned
  // unchanged.
  if (st != 0 || *n < 0 || !*info) {
    if (*info) UF_DRF_free_text(*n > 0 ? *n : 0, info);
    *n = 0;
    *info = nullptr;
  }
  return st;
}

// Leaves the pointer null and the count 0, so a second call does nothing and the same pair can
// take a new query.
void free_texts(int* n, nx_drf_draft_aid_text_info** info) {
  if (*info) UF_DRF_free_text(*n, info);
  *info = nullptr;
  *n = 0;
}

// A null line becomes an empty string, which keeps line k of the record at index k. A null text
// array gives no lines at all.
std::vector<std::string> lines_of(const nx_drf_draft_aid_text_info& t) {
  std::vector<std::string> lines;
  for (int k = 0; k < t.num_lines && t.text; ++k) lines.emplace_back(t.text[k] ? t.text[k] : "");
  return lines;
}

// The texts as one unicode text (the NX text codes turned into GCO ones), "" when none.
std::string unicode_of(std::vector<std::string> lines) {
  // The converter gets writable pointers into the strings, which is why the lines come in by
  // value: the caller's copy, still to be rendered, is untouched. The vector must not grow while
  // these pointers are in use.
  std::vector<char*> texts;
  for (std::string& l : lines) texts.push_back(l.data());
  char* out = nullptr;
  // Stands in for the pointer array when there are no lines, since data() of an empty vector may
  // be null.
  char* none[1] = {nullptr};
  convert_nx_text_codes(texts.empty() ? none : texts.data(), static_cast<int>(texts.size()), none, 0, 0, &out);
  std::string text = out ? out : "";
  delete[] out;
  return text;
}

// The x extent of the strokes in the pen record so far.
double stroke_width(const pen_data* p) {
  // The first x seeds both ends, so 0 is not taken as an extent by accident: line positions 2, 7
  // and 4 give 5. An empty record gives 0. The loops stop at the shorter of the count and the
  // vector's size.
  double lo = 0, hi = 0;
  bool any = false;
  auto take = [&](double x) {
    lo = any ? std::min(lo, x) : x;
    hi = any ? std::max(hi, x) : x;
    any = true;
  };
  for (int i = 0; i < p->line_count && static_cast<size_t>(i) < p->line_loc.size(); ++i) take(p->line_loc[i].x);
  for (int i = 0; i < p->arc_count && static_cast<size_t>(i) < p->arc_centre.size() &&
                  static_cast<size_t>(i) < p->arc_radius.size() && static_cast<size_t>(i) < p->arc_start.size() &&
                  static_cast<size_t>(i) < p->arc_end.size();
       ++i) {
    const double a0 = p->arc_start[i], a1 = p->arc_end[i], r = p->arc_radius[i], cx = p->arc_centre[i].x;
    if (a0 <= 1e-4 || a1 >= 6.283) take(cx - r);
    if (a0 <= kPi && a1 >= kPi) take(cx + r);
  }
  return any ? hi - lo : 0.0;
}

// State of one stroking run. It owns texts (NX's memory) and d until d is stored in the slot.
// There is no destructor, so once either is held an early return has to go through fail().
struct stroke_run {
  tag_t tag = NULL_TAG;
  int subtype = 0;
  gco_slot* slots = nullptr;
  int* slot = nullptr;
  int nx_type = 0;
  int reference = 0;
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  double height = 0.0;
  int cfw[3] = {1, 1, 1};
  int ntexts = 0;
  nx_drf_draft_aid_text_info* texts = nullptr;
  gco::dimension2* d = nullptr;

  // Both numbers are the slot's index plus one, so slot 4 passes 5. It is built anew at each use
  // from the caller's current index.
  gco_block view() { return fixed_block_view(slots, *slot + 1, *slot + 1); }
  // Drops the record built so far and NX's texts; the slot keeps nothing of this run.
  int fail(int result) {
    free_texts(&ntexts, &texts);
    free_dimension2(&d);
    return trace_end(result);
  }
};

// Two separate NX questions. The first answer is only traced; the second, kept in r.reference,
// decides whether render_texts puts brackets round the text.
void read_reference_kind(stroke_run& r) {
  int is = 0;
  const int st = UF_DRF_ask_dim_reference_type(r.tag, &is);
  if (st != 0) report_uf_error("calling UF_DRF_ask_dim_reference_type", st);
  progress_debug("INFO : dim is %s\n", st == 0 && is ? "a reference type" : "NOT a reference type");
  check_dim_reference_type(r.tag, &r.reference);
  progress_debug("INFO : Dim is %s\n", r.reference ? "a referenceDiameter type" : "NOT a referenceDiameter type");
}

// When the preferences cannot be read the run goes on with the defaults: height 0, all three cfw
// values 1 and zeroed mpi and mpr arrays.
void read_preferences(stroke_run& r) {
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  const int st = UF_DRF_ask_object_preferences(r.tag, r.mpi, r.mpr, rad, dia);
  if (st != 0) {
    if (debug_on()) report_uf_error("calling UF_DRF_ask_object_preferences", st);
    return;
  }
  // Degrees to radians: atan(1) is a quarter of pi, so 90 degrees gives 90 * 0.785398 / 45 =
  // 1.570796. The value is used for the trace only.
  const double angle = r.mpr[3] * std::atan(1.0) / 45.0;
  r.height = r.mpr[32];
  r.cfw[0] = r.mpi[78];
  r.cfw[1] = 1;
  r.cfw[2] = r.mpi[80];
  progress_debug("INFO : base_angle = %f, text_height = %f, line_space_fac = %f, text dist to dim line = %f\n", angle,
                 r.height, r.mpr[45], r.mpr[6]);
  progress_debug("INFO : Entity site - alignment position is %s\n", entity_site_name(r.mpi[30]));
  progress_debug("INFO : Text orientation is %s\n", text_orientation_name(r.mpi[9]));
  // Texts are placed from their top left corner; the read leg never saves the part.
  r.mpi[30] = 1;
  // Changes the annotation itself in the NX session, not just our arrays. It has to come before
  // the text box and the text records are asked for, so that they are read under the new
  // alignment.
  const int set = UF_DRF_set_object_preferences(r.tag, r.mpi, r.mpr, rad, dia);
  if (set != 0 && debug_on()) report_uf_error("calling UF_DRF_set_object_preferences", set);
}

// Traces where the annotation lies and stores nothing in the run, so a failed query here does not
// stop the stroking.
void read_placement(stroke_run& r) {
  int instance = 0;
  const int st = UF_DRF_is_pmi_display_instance(r.tag, &instance);
  if (st != 0) report_uf_error("UF_DRF_is_pmi_display_instance", st);
  double origin[3] = {0, 0, 0};
  if (UF_DRF_ask_origin(r.tag, origin) == 0)
    progress_debug("INFO : Annot origin - (orig) (%f %f %f)\n", origin[0], origin[1], origin[2]);
  tag_t mtx = NULL_TAG;
  // Starts as the identity, so when the object's matrix cannot be found the transformed corner
  // traced below equals the original one.
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (UF_CSYS_ask_matrix_of_object(r.tag, &mtx) == 0 && UF_CSYS_ask_matrix_values(mtx, m) == 0) {
    progress_debug("INFO : ann (tag %d) matrix :\n", static_cast<int>(r.tag));
    for (int k = 0; k < 3; ++k) progress_debug("  %f %f %f\n", m[3 * k], m[3 * k + 1], m[3 * k + 2]);
  }
  double corner[3] = {0, 0, 0}, length = 0, height = 0;
  const int box = UF_DRF_ask_annotation_text_box(r.tag, corner, &length, &height);
  if (box != 0) {
    if (debug_on()) report_uf_error("calling UF_DRF_ask_annotation_text_box", box);
    return;
  }
  progress_debug("INFO : Text box corner pt - (orig) (%f %f %f), box length = %f, box_height = %f\n", corner[0],
                 corner[1], corner[2], length, height);
  double p[3];
  mat3_mult_vec(m, corner, p);
  progress_debug("INFO : Text box corner pt - (trans) (%f %f %f)\n", p[0], p[1], p[2]);
}

// Hole-callout lines rendered above the dimension's first text. 0, or 1 when the texts
// cannot be read.
int render_hole_callout(stroke_run& r, tag_t part) {
  std::vector<std::string> callout;
  int count = 0;
  get_pmi_hole_callout_data(r.tag, r.d, &callout, &count);
  // The reported count is cut to the lines really delivered, because the loop below indexes by it.
  // With no lines the function succeeds before any text is asked for.
  count = std::min<int>(count, static_cast<int>(callout.size()));
  if (count <= 0) return 0;
  progress_debug("INFO : Hole Callout Text - nlines = %d\n", count);
  for (int i = 0; i < count; ++i) progress_debug("INFO : '%s'\n", callout[static_cast<size_t>(i)].c_str());
  const int st = ask_texts(r.tag, &r.ntexts, &r.texts);
  // The texts may still be held on this way out; the caller's fail() frees them.
  if (st != 0 || r.ntexts < 1) {
    if (st != 0) report_uf_error("calling UF_DRF_ask_draft_aid_text_info", st);
    progress_error("Error - Unable to read text info from dim (tag %d, subtype %d) for rendering\n",
                   static_cast<int>(r.tag), r.subtype);
    return 1;
  }
  // The first text's record in a copy of our own: NX's stays as it gave it.
  nx_drf_draft_aid_text_info first = r.texts[0];
  // Moves the callout up by 1.3 text heights per line: two lines at height 3 rise 7.8. When the
  // first line is empty or only spaces, nothing needs clearing and the callout starts at that
  // text's own origin.
  if (first.num_lines > 0 && first.text && first.text[0] &&
      std::strspn(first.text[0], " ") < std::strlen(first.text[0]))
    first.origin[1] += 1.3 * r.height * count;
  first.num_lines = count;
  callout.resize(static_cast<size_t>(count));
  pen_data* pen = make_text_stroke_data();
  // `first` is a shallow copy whose text pointer still leads into NX's list, so the list is freed
  // only after this call. The main function asks for the texts again into the same fields.
  render_text_lines_ug(part, r.tag, &first, callout, pen);
  finish_text_strokes_ug(&pen, r.d, r.cfw);
  free_texts(&r.ntexts, &r.texts);
  return 0;
}

// Renders the texts into one pen record, with the unicode attribute under pmi_attr.
void render_texts(stroke_run& r, tag_t part, pen_data* pen) {
  // Without the attribute the texts keep NX's order and labels stays empty, so labels may be
  // indexed only under attr.
  const bool attr = write_options.pmi_attr != 0;
  const std::vector<int> order = dimension_text_order(r.texts, r.ntexts, attr);
  const std::vector<std::string> labels = attr ? dimension_text_labels(r.texts, order) : std::vector<std::string>();
  gco_block view = r.view();
  for (size_t k = 0; k < order.size(); ++k) {
    const nx_drf_draft_aid_text_info& t = r.texts[order[k]];
    progress_debug("INFO :   Text %d, num_lines of text = %d\n", order[k], t.num_lines);
    std::vector<std::string> lines;
    for (const std::string& l : lines_of(t)) {
      lines.push_back(reference_bracketed_line(l, t.text_type, r.subtype, r.reference));
      progress_debug("INFO :    Line %d, text = '%s'\n", static_cast<int>(lines.size()) - 1, lines.back().c_str());
    }
    if (attr) {
      const std::string& label = labels[k];
      // The first text always has a label and starts the attribute afresh; the later ones append.
      // Types 1 and 6 on different lines give DIM\w, the first text, \x\nTXT\w, then the second
      // text.
      if (k == 0 && !label.empty()) {
        set_pmi_unicode_attr(&view, *r.slot, (label + "\\w").c_str());
      } else if (!label.empty()) {
        std::string head = "\\x";
        // The comparison is with the text before it in sorted order, not in NX's order. index k -
        // 1 is valid because the first text always takes the branch above.
        if (std::fabs(t.origin[1] - r.texts[order[k - 1]].origin[1]) > kSameY) head += "\\n";
        head += label + "\\w";
        append_pmi_unicode_attr(&view, *r.slot, head.c_str());
      } else {
        append_pmi_unicode_attr(&view, *r.slot, " ");
      }
      append_pmi_unicode_attr(&view, *r.slot, unicode_of(lines).c_str());
    }
    if (trace_on()) progress_debug("DEBG : Begin UF_DRF_render_text\n");
    const int st = render_text_lines_ug(part, r.tag, &t, lines, pen);
    if (trace_on()) progress_debug("DEBG : End UF_DRF_render_text [%d]\n", st);
    if (std::getenv("QV_TEXT_SIZE_DEBUG")) {
      const std::string first = lines.empty() ? std::string() : lines[0];
      progress_debug("### %s Numchars %d height %f aspect_ratio %f gap %f size %f width %f\n", first.c_str(),
                     static_cast<int>(first.size()), t.height, t.aspect_ratio, t.gap, t.size, stroke_width(pen));
    }
  }
}

}  // namespace

// Packs type and sub-type into one number: type 24 with sub-type 3 gives 2403. If
// ug_dimension_kind sets neither, the starting values give 2399. dim_type may be null.
int stroked_dimension_picture(int nx_type, int* dim_type) {
  int type = 24, sub = -1;
  ug_dimension_kind(nx_type, &type, &sub);
  if (dim_type) *dim_type = type;
  return 100 * type + sub;
}

std::string reference_bracketed_line(const std::string& line, int text_type, int subtype, int reference) {
  const bool bracketed = reference && (text_type == 5 || (text_type == 1 && subtype >= 1 && subtype <= 3));
  if (!bracketed) return line;
  std::string out;
  out.reserve(line.size() + 5);
  if (line.find('(') == std::string::npos) out += '(';
  out += line;
  if (line.find(')') == std::string::npos) out += ')';
  return out;
}

// Gives a label only where the kind of text changes. Types 1, 2, 6, 7 without the marker give DIM,
// empty, TXT, empty. A later text of another type gets no label and does not reset the last one.
std::vector<std::string> dimension_text_labels(const nx_drf_draft_aid_text_info* texts, const std::vector<int>& order) {
  std::vector<std::string> labels(order.size());
  std::string last;
  for (size_t k = 0; k < order.size(); ++k) {
    const nx_drf_draft_aid_text_info& t = texts[order[k]];
    std::string label;
    if (t.text_type == 1 || t.text_type == 2) {
      label = "DIM";
    } else if (t.text_type == 6 || t.text_type == 7) {
      const char* first = t.num_lines > 0 && t.text ? t.text[0] : nullptr;
      label = first && std::strstr(first, "<&90>") ? "FCF" : "TXT";
    } else if (k == 0) {
      label = "DIM";
    }
    if (!label.empty() && label == last) label.clear();
    if (!label.empty()) last = label;
    labels[k] = label;
  }
  return labels;
}

// Returns indices into texts, which are not moved themselves: highest y first, then left to right
// within a line. Origins (5,10) and (0,10) tie in the y pass and are swapped in the x pass, giving
// 1, 0. A negative n gives an empty order.
std::vector<int> dimension_text_order(const nx_drf_draft_aid_text_info* texts, int n, bool sort) {
  std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
  std::iota(order.begin(), order.end(), 0);
  if (!sort || n < 2 || !texts) return order;
  auto y = [&](size_t k) { return texts[order[k]].origin[1]; };
  auto x = [&](size_t k) { return texts[order[k]].origin[0]; };
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (y(j) > y(i)) {
        progress_debug("INFO : Re-ordering text in y-order\n");
        std::swap(order[i], order[j]);
      }
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (std::fabs(y(j) - y(i)) < kSameY && x(j) < x(i)) {
        progress_debug("INFO : Re-ordering text in x-order\n");
        std::swap(order[i], order[j]);
      }
  return order;
}

// Returns 0 with the record stored in the slot, 1 on a failure here, or NX's status when the
// dimension information cannot be read.
int RD_dimension2_stroke_UG(tag_t tag, int subtype, gco_slot* slots, int* slot_index) {
  if (trace_on()) progress_debug("DEBG : Begin RD_dimension2_stroke_UG\n");
  if (!slots || !slot_index || *slot_index < 0) {
    progress_error("Error - no slot to stroke dimension %d into\n", static_cast<int>(tag));
    return trace_end(1);
  }
  stroke_run r;
  r.tag = tag;
  r.subtype = subtype;
  r.slots = slots;
  r.slot = slot_index;
  const tag_t part = UF_PART_ask_display_part();
  if (write_options.pmi_attr) {
    gco_block view = r.view();
    std::string unicode;
    if (get_pmi_polyline_unicode_attr(&view, *slot_index, unicode) == 0)
      progress_debug("INFO : Dim has unicode attr '%s'\n", unicode.c_str());
  }
  read_reference_kind(r);
  read_preferences(r);
  read_placement(r);
  dim_view_turn turn;
  // Needs the preferences and height read above. It runs before the guard below exists, which
  // works because the annotation still has its own matrix at this point.
  if (decide_dim_view_turn(tag, subtype, r.mpi, r.mpr, r.height, &turn) != 0) return trace_end(1);
  // The annotation's own matrix back on every way out once it holds the view's.
  struct own_matrix_back {
    // Holds a reference to turn, so it must be declared after it: locals are destroyed in reverse
    // order, and turn has to outlive the guard.
    tag_t tag;
    dim_view_turn& t;
    ~own_matrix_back() { leave_dim_view(tag, &t, false); }
  } own_back{tag, turn};

  int nx_type = 0;
  double origin[3] = {0, 0, 0};
  nx_drf_dim_info* info = nullptr;
  const int st = UF_DRF_ask_dim_info(tag, &nx_type, origin, &info);
  // Only the type number is kept, so the information is released before any of the returns below.
  if (info) UF_DRF_free_dimension(&info);
  // Without the information the caller's sub-type is all there is.
  r.nx_type = st == 0 ? nx_type : subtype;
  if (st != 0 && r.nx_type != kAssortedParts) {
    progress_error("Error %d asking dimension information for tag %d\n", st, static_cast<int>(tag));
    return trace_end(st);
  }

  r.d = create_dimension2(0);
  if (!r.d) return r.fail(1);
  r.d->rec_type = GCO_DIMENSION2;
  r.d->dim_type = 24;
  // An unknown kind marks the read status but does not end the run; the dimension is still drawn.
  if (ug_dimension_kind(r.nx_type, nullptr, nullptr) != 0) {
    progress_error("Error - Dimension Cannot set type/subtype for tag %d\n", static_cast<int>(tag));
    run_status.read_status = 1;
  }
  r.d->picture_number = stroked_dimension_picture(r.nx_type, &r.d->dim_type);
  r.d->sub_type = 99;

  dr_ug_dim2_origin_params(tag, r.d);
  // Two marks split the graphics. From this one on, lines and arrows are included and go into the
  // view; strokes_from, set after them, covers only callout and text strokes, the ones turned by
  // the text angle.
  const int first_graphic = r.d->ngraphics;
  static const int kShapes[4] = {1, 1, 0, 0};
  double discarded = 0.0;
  dr_ug_dim2_ann_data(tag, 2, r.d, kShapes, r.mpi, r.mpr, &discarded);
  add_ann_arrows_to_dim2(tag, r.d, r.mpi, r.mpr);
  dr_ug_dim2_graphic_prefs(r.d, r.mpi, nullptr, nullptr);
  enter_dim_view(tag, &turn, r.d, first_graphic);
  const int strokes_from = r.d->ngraphics;

  if (render_hole_callout(r, part) != 0) return r.fail(1);

  const int tst = ask_texts(tag, &r.ntexts, &r.texts);
  if (tst != 0) {
    report_uf_error("calling UF_DRF_ask_draft_aid_text_info", tst);
    if (r.nx_type != kAssortedParts) {
      progress_error("Error - Unable to read text info from dim (tag %d, subtype %d) for rendering\n",
                     static_cast<int>(tag), subtype);
      return r.fail(1);
    }
  } else if (r.ntexts == 0 && r.nx_type != kAssortedParts) {
    progress_error("Error - No text info read from dim (tag %d, subtype = %d) for rendering\n", static_cast<int>(tag),
                   subtype);
    progress_info("please check output - continuing with graphic data (lines/arrows/etc)\n");
  }

  if (r.ntexts <= 0) free_texts(&r.ntexts, &r.texts);  // NX's empty list is a record too
  if (r.ntexts > 0) {
    // Comes before rendering, which draws each text from the origin in its record.
    place_dim_texts(&turn, r.d, r.texts, r.ntexts);
    pen_data* pen = make_text_stroke_data();
    render_texts(r, part, pen);
    free_texts(&r.ntexts, &r.texts);
    // An empty pen is an error only when the record has no graphics either; with lines or arrows
    // present the run goes on without text strokes.
    if (pen && pen->line_count == 0 && pen->arc_count == 0 && r.d->ngraphics == 0) {
      free_text_stroke_data(&pen);
      progress_error("No render info returned\n");
      // render_texts has already written the unicode attribute to the slot, and fail() does not
      // touch the slot, so it is removed here.
      if (write_options.pmi_attr && slots[*slot_index].attrs) free_attributes(&slots[*slot_index].attrs);
      return r.fail(1);
    }
    finish_text_strokes_ug(&pen, r.d, r.cfw);
  }
  if (turn.rotated && nx_read_options.rddim_diags) {
    progress_debug("INFO : dim2 BEFORE graphics rotate (ang = %f)\n", turn.angle);
    dump_gco_dimension2(r.d);
  }
  // The text strokes must be in the record by now, as the rotation works on the record's graphics
  // from strokes_from on.
  rotate_dim_strokes(&turn, r.d, strokes_from);

  if (nx_read_options.pmi_pcurves) {
    gco_block view = r.view();
    int count = view.count;
    check_annotation_component_data(tag, r.d, *slot_index, &view, &count);
  }
  dr_ug_dim2_associativity(tag, r.d);
  gco_slot& s = slots[*slot_index];
  // From here the slot refers to the record, so no later step may leave through fail(), which
  // would free it under the slot. r.d is cleared once the last use is over.
  s.record = r.d;
  s.id = static_cast<int>(tag);
  if (!s.header) s.header = create_entity_header(600, GCO_DIMENSION2, 0, 'm', 'y', 'y', 'n');
  else s.header->type = GCO_DIMENSION2;
  // The text area seen from the view; stored only with the record.
  if (turn.extents) {
    gco_block view = r.view();
    set_dim_extents_attr(&view, *slot_index, turn.dim_extents);
  }
  if (nx_read_options.rddim_diags) dump_gco_dimension2(r.d);
  r.d = nullptr;
  // Called by hand to get the end-of-stroke log line; the guard calls it once more, without the
  // log, when the function returns.
  leave_dim_view(tag, &turn, true);
  return trace_end(0);
}
