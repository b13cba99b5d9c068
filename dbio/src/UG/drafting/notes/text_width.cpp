// Text width by rendering, and the font width table generator.
#include "dbio/src/UG/drafting/notes/text_width.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "dbio/src/UG/drafting/notes/dim2_notes.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf.h"

namespace {

// Measures NX notes by letting NX draw them into callbacks that record the strokes, and builds a
// font's width table from such measurements. Control runs from make_font_width_table_ug through
// measure, which writes a note, to get_ug_text_width, which renders it and takes the x extent of
// the result. The callbacks share one pen_data record, handed to them as their last argument, so
// it has to exist before rendering starts. Positions and arcs are what counts for the width; the
// other callbacks trace, keep the orientation or clear a flag. The table tool reuses one text
// record for its notes and changes codes and spacing in between.
constexpr double kPi = 3.14159265358979323846;
constexpr int kMeasured[] = {
    32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,
    51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,
    70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,
    89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107,
    108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126,
    130, 131, 132, 133, 137, 139, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162,
    163, 164, 165, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 200};
constexpr int kMeasuredCount = sizeof kMeasured / sizeof kMeasured[0];
// The check at the end of make_font_width_table_ug takes slices of ten codes starting at 0 to 110,
// so it needs at least 120 entries. The last eight codes, 170-176 and 200, are measured but take
// no part in that check.
static_assert(kMeasuredCount == 128);

pen_data* pen_of(void* data) { return static_cast<pen_data*>(data); }
bool diags() { return ug_diagnostics_on() != 0; }

// A full array set grows to twice its count; when it cannot (its size would not fit, or no
// memory) the point is dropped, so the counts never pass what the arrays hold.
void add_point(pen_data* p, const double position[3], int pen, const char* realloc_line) {
  if (p->line_count >= p->line_capacity) {
    if (diags()) progress_debug("%s", realloc_line);
    // Worked out in long long because doubling an int count could overflow. 500 becomes 1000, and
    // the floor of 1 lets a record without any room start growing.
    const long long grown = std::max(1LL, 2LL * p->line_count);
    if (grown > INT_MAX / 2) return;
    try {
      p->line_loc.resize(static_cast<size_t>(grown));
      p->line_pen.resize(static_cast<size_t>(grown));
    } catch (const std::bad_alloc&) {
      return;
    }
    // Raised only after both arrays have grown: if the second resize throws, the old capacity
    // stands and the next point tries again.
    p->line_capacity = static_cast<int>(grown);
  }
  // Looks at the real array sizes too, since counts and capacities are plain public fields that
  // could disagree with the vectors.
  if (p->line_count < 0 || static_cast<size_t>(p->line_count) >= p->line_loc.size() ||
      static_cast<size_t>(p->line_count) >= p->line_pen.size())
    return;
  p->line_loc[p->line_count] = {position[0], position[1], position[2]};
  p->line_pen[p->line_count] = pen;
  ++p->line_count;
}

}  // namespace

pen_data* make_text_stroke_data() {
  auto* p = new pen_data;
  // The capacities have to equal the array sizes set here, because the callbacks go by the
  // capacity when deciding to grow.
  p->line_capacity = 500;
  p->line_loc.resize(500);
  p->line_pen.resize(500);
  p->arc_capacity = 100;
  p->arc_centre.resize(100);
  p->arc_radius.resize(100);
  p->arc_start.resize(100);
  p->arc_end.resize(100);
  return p;
}

int free_text_stroke_data(pen_data** pen) {
  if (pen) {
    // Deleting a null record does nothing, so get_ug_text_width can call this even when it made no
    // record.
    delete *pen;
    *pen = nullptr;
  }
  return 0;
}

int render_begin_line_cb(void*) {
  if (diags()) progress_debug("Begin line\n");
  return 0;
}
int render_end_line_cb(void*) {
  if (diags()) progress_debug("End line\n");
  return 0;
}
int render_set_to_position_cb(double position[3], int* flag, void* data) {
  if (diags()) {
    progress_debug("Set to position\n");
    progress_debug("%f %f %f\n", position[0], position[1], position[2]);
  }
  // Pen 0 marks a move without drawing. The point still widens the result, because pen_x_extent
  // does not look at line_pen.
  add_point(pen_of(data), position, 0, "re-alloc pen_data->line->loc\n");
  if (flag) *flag = 0;
  return 0;
}
int render_draw_to_position_cb(double position[3], int* flag, void* data) {
  // Drawn positions are many: traced only with the dimension-read diagnostics.
  if (nx_read_options.rddim_diags == 271197) {
    progress_debug("Draw to position\n");
    progress_debug("%f %f %f\n", position[0], position[1], position[2]);
  }
  add_point(pen_of(data), position, 1, "re-alloc pen_data->line.loc\n");
  if (flag) *flag = 0;
  return 0;
}
int render_draw_arc_cb(double centre[3], double radius, double start_param, double end_param,
                       void* data) {
  pen_data* p = pen_of(data);
  if (diags()) {
    progress_debug("Draw arc\n");
    progress_debug("centre = %f %f %f\n", centre[0], centre[1], centre[2]);
    progress_debug("radius = %f\n", radius);
    progress_debug("start_param = %f (%f)\n", start_param, start_param * 57.29577951308235);
    progress_debug("  end_param = %f (%f)\n", end_param, end_param * 57.29577951308235);
  }
  // The four arc arrays grow together and the capacity changes last, so a failed resize leaves the
  // used entries intact and costs only this arc. The return is 0 even then, so the caller does not
  // learn of the loss.
  if (p->arc_count >= p->arc_capacity) {
    if (diags()) progress_debug("re-alloc pen_data->arc.centre\n");
    const long long grown = std::max(1LL, 2LL * p->arc_count);
    if (grown > INT_MAX / 2) return 0;
    try {
      p->arc_centre.resize(static_cast<size_t>(grown));
      p->arc_radius.resize(static_cast<size_t>(grown));
      p->arc_start.resize(static_cast<size_t>(grown));
      p->arc_end.resize(static_cast<size_t>(grown));
    } catch (const std::bad_alloc&) {
      return 0;
    }
    p->arc_capacity = static_cast<int>(grown);
  }
  const size_t at = static_cast<size_t>(p->arc_count);
  if (p->arc_count < 0 || at >= p->arc_centre.size() || at >= p->arc_radius.size() ||
      at >= p->arc_start.size() || at >= p->arc_end.size())
    return 0;
  p->arc_centre[p->arc_count] = {centre[0], centre[1], centre[2]};
  p->arc_radius[p->arc_count] = radius;
  p->arc_start[p->arc_count] = start_param;
  p->arc_end[p->arc_count] = end_param;
  ++p->arc_count;
  return 0;
}
// Characters, like the user symbols and filled regions further down, are only traced. They leave
// nothing in the pen_data record and so add nothing to the measured width.
int render_draw_char_cb(double origin[3], char character, void*) {
  if (diags()) {
    progress_debug("Draw char\n");
    progress_debug("origin = %f %f %f\n", origin[0], origin[1], origin[2]);
    progress_debug("char = '%c'\n", character);
  }
  return 0;
}
int render_user_symbol_cb(const char* name, double origin[3], void*) {
  if (diags()) {
    progress_debug("Draw user symbol\n");
    progress_debug("%s\n", name ? name : "");
    progress_debug("origin = %f %f %f\n", origin[0], origin[1], origin[2]);
  }
  return 0;
}
int render_set_cfw_cb(int color, int font, int width, void*) {
  if (diags()) {
    progress_debug("Set cfw\n");
    progress_debug("color = %d\n", color);
    progress_debug(" font = %d\n", font);
    progress_debug("width = %d\n", width);
  }
  return 0;
}
int render_push_orientation_cb(double orientation[9], void* data) {
  pen_data* p = pen_of(data);
  // The size comes from the member because the parameter is really a pointer, whose sizeof would
  // not be that of nine doubles.
  std::memcpy(p->orientation, orientation, sizeof p->orientation);
  if (diags()) {
    progress_debug("Push orientation\n");
    for (int i = 0; i < 9; ++i) progress_debug("%f%c", orientation[i], i % 3 == 2 ? '\n' : ' ');
  }
  return 0;
}
// The record holds one matrix and not a stack, so after a pop it still shows the last pushed
// orientation.
int render_pop_orientation_cb(void*) {
  if (diags()) progress_debug("Pop orientation\n");
  return 0;
}
int render_fill_region_cb(int num_points, double*, double fill_dist, int* flag, void*) {
  if (diags()) {
    progress_debug("Fill region\n");
    progress_debug("num_points = %d\n", num_points);
    progress_debug("fill_dist = %f\n", fill_dist);
  }
  if (flag) *flag = 0;
  return 0;
}

nx_drf_render_callbacks text_render_callbacks() {
  // Rendering with this table needs a pen_data as user data: the position, arc and orientation
  // callbacks use it without a null test.
  nx_drf_render_callbacks c;
  c.begin_line = render_begin_line_cb;
  c.end_line = render_end_line_cb;
  c.set_to_position = render_set_to_position_cb;
  c.draw_to_position = render_draw_to_position_cb;
  c.draw_arc = render_draw_arc_cb;
  c.draw_char = render_draw_char_cb;
  c.reserved = nullptr;
  c.draw_user_symbol = render_user_symbol_cb;
  c.set_cfw = render_set_cfw_cb;
  c.push_orientation = render_push_orientation_cb;
  c.pop_orientation = render_pop_orientation_cb;
  c.fill_region = render_fill_region_cb;
  c.last = 0;
  return c;
}

double pen_x_extent(const pen_data& pen) {
  // The bounds start crossed so that the first stroke replaces both; if they are still crossed at
  // the end there were no strokes and the width is 0.
  double lo = 1000000.0, hi = -1000000.0;
  for (int i = 0; i < pen.line_count; ++i) {
    lo = std::min(lo, pen.line_loc[i].x);
    hi = std::max(hi, pen.line_loc[i].x);
  }
  for (int i = 0; i < pen.arc_count; ++i) {
    const double cx = pen.arc_centre[i].x, r = pen.arc_radius[i];
    const double s = pen.arc_start[i], e = pen.arc_end[i];
    // x = cx + r cos(t): the end points, and the extremes the arc passes through.
    for (double t : {s, e}) {
      lo = std::min(lo, cx + r * std::cos(t));
      hi = std::max(hi, cx + r * std::cos(t));
    }
    // The rightmost point of the circle counts when the arc touches parameter 0 or reaches a full
    // turn; 6.283 lies just below 2 pi to absorb rounding.
    if (s <= 0.0001 || e >= 6.283) hi = std::max(hi, cx + r);
    // The product is negative only when pi lies strictly between start and end; an arc that ends
    // at pi is covered by its end point. Centre 2, radius 1, from pi/2 to 3pi/2: both ends give x
    // = 2, this gives 1, so the extent is 1.
    if ((s - kPi) * (e - kPi) < 0) lo = std::min(lo, cx - r);
  }
  return hi >= lo ? hi - lo : 0.0;
}

int get_ug_text_width(tag_t note, double* width) {
  if (run_options.dev_debug) progress_info("DEBG : Begin get_ug_text_width\n");
  int n = 0;
  nx_drf_draft_aid_text_info* info = nullptr;
  report_uf_error("UF_DRF_ask_draft_aid_text_info", UF_DRF_ask_draft_aid_text_info(note, &n, &info));
  pen_data* pen = n > 0 && info ? make_text_stroke_data() : nullptr;
  const nx_drf_render_callbacks cb = text_render_callbacks();
  // One record collects all entries, so the width after each pass covers the entries up to that
  // one, and the last pass leaves the width of the whole note.
  for (int i = 0; pen && i < n; ++i) {
    const nx_drf_draft_aid_text_info& e = info[i];
    std::vector<std::string> copies;
    for (int k = 0; k < e.num_lines && e.text; ++k) copies.emplace_back(e.text[k] ? e.text[k] : "");
    // The pointers are taken only once all copies are in place, since a growing vector moves its
    // strings and would leave earlier pointers dangling. Copies are used because the render call
    // takes writable char pointers.
    std::vector<char*> lines;
    for (std::string& l : copies) lines.push_back(l.data());
    if (run_options.dev_debug) progress_info("DEBG : Begin UF_DRF_render_text\n");
    const int s = report_uf_error("UF_DRF_render_text",
                                  UF_DRF_render_text(UF_PART_ask_display_part(), note,
                                                     static_cast<int>(lines.size()), lines.data(),
                                                     &e, &cb, pen));
    if (run_options.dev_debug) progress_info("DEBG : End UF_DRF_render_text [%d]\n", s);
    *width = pen_x_extent(*pen);
    const std::string first = copies.empty() ? std::string() : copies[0];
    progress_info("### %s Numchars %d height %f aspect_ratio %f gap %f size %f width %f\n",
                  first.c_str(), static_cast<int>(first.size()), e.height, e.aspect_ratio, e.gap,
                  e.size, *width);
  }
  // Has to follow the loop, where e refers into this array.
  UF_DRF_free_text(n, &info);
  free_text_stroke_data(&pen);
  if (run_options.dev_debug) progress_info("DEBG : End get_ug_text_width [0]\n");
  return 0;
}

namespace {

// The record as a one-line text annotation of one sub-text in `font`.
gco::stxt* make_text_record(gco::dimension2* d, const char* font) {
  // Swapping the contents keeps the record at its address, so the slot that points to it stays
  // valid. The old contents end up in the fresh shell and are released with it.
  gco::dimension2* fresh = create_dimension2(0);
  gco::dimension2 old = *d;
  *d = *fresh;
  *fresh = old;
  free_dimension2(&fresh);  // the record's old contents
  d->dim_type = 9;
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  // Sets the diagonal only; the other elements stay as create_dim2_char_block left them.
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1.0;
  gco::stxt* s = create_dim2_text(0);
  s->nline = 1;
  s->params.height = 1.0;
  s->params.width = 1.0;
  s->params.line_spacing = 1.0;
  s->params.inter_char_spacing = 1.0;
  std::snprintf(s->params.font_name, sizeof s->params.font_name, "%s", font);
  append_dim2_stxt(t, s);
  append_dim2_text(d, t);
  // The caller keeps this pointer and changes spacing and codes through it before each note, so
  // the text must stay part of the record.
  return s;
}

// Writes the codes as a note and measures it: NX's length (64ths of the width) and ours.
int measure(gco_block* block, int count, int gco_id, gco::stxt* s, const std::vector<int32_t>& codes,
            double* nx_length, double* measured, std::string* nx_text) {
  // The codes replace those of the previous call, while size and spacing are whatever the caller
  // last set in s->params.
  set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
  tag_t note = 0;
  if (wr_dim2_note_ug(block, count, gco_id, -1, &note) != 0 || note == 0) return -1;
  int mask[4] = {0, 0, 1, 0};
  int cycle = 0, ann[NXK_ANN_DATA] = {0}, type = 0, form = 0, n = 0;
  double origin[2] = {0, 0}, angle = 0;
  tag_t t = note;
  if (report_uf_error("UF_DRF_ask_ann_data",
                      UF_DRF_ask_ann_data(&t, mask, &cycle, ann, &type, &form, &n, origin, &angle)))
    return -1;
  char text[NXK_TEXT_BUFSIZE] = {0};
  int length = 0;
  // Supplies the text and length for the log only; the table is built from the rendered width. A
  // length of 96 at width 1 reads as 1.5.
  report_uf_error("uc5574", uc5574(1, ann, text, &length));
  *nx_text = text;
  *nx_length = length / 64.0 * s->params.width;
  *measured = 0.0;
  // The result is zeroed beforehand because a note without text entries would leave it untouched.
  get_ug_text_width(note, measured);
  return 0;
}

}  // namespace

int make_font_width_table_ug(gco_block* block, int count, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || slot->header->type != GCO_DIMENSION2 || !slot->record) {
    progress_error("Error - Dimension %d does not have correct type\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  // Checked before make_text_record, which discards the old contents of the dimension, so a run
  // without a font leaves the record as it was.
  const char* font = std::getenv("QV_USE_FONT");
  if (!font) {
    std::printf("QV_USE_FONT not defined\n");
    return -1;
  }
  progress_info("Font %s defined\n", font);
  auto* d = static_cast<gco::dimension2*>(slot->record);
  gco::stxt* s = make_text_record(d, font);

  double rows[256][3] = {};
  std::string text;
  // Each code is written as one and as two characters at spacing 1 and 2, four notes per code.
  // With the twelve check strings a full run writes 524 notes.
  for (int i = 0; i < kMeasuredCount; ++i) {
    const int code = kMeasured[i];
    for (int spacing = 1; spacing <= 2; ++spacing) {
      s->params.height = s->params.width = 1.0;
      s->params.inter_char_spacing = spacing;
      double nx1 = 0, w1 = 0, nx2 = 0, w2 = 0;
      if (measure(block, count, gco_id, s, {code}, &nx1, &w1, &text) != 0) {
        // The number shown is the index into kMeasured, not the character code: index 33 is code
        // 65.
        progress_error("Error Creating UG 3D text entity for char %d\n", i);
        return -1;
      }
      if (measure(block, count, gco_id, s, {code, code}, &nx2, &w2, &text) != 0) {
        progress_error("Error Creating UG 3D text entity for 2 char %d\n", i);
        return -1;
      }
      progress_info("character %c(%d), size %f, spacing %f width %.4f, %.4f\n", code, code,
                    s->params.width, static_cast<double>(spacing), nx1, w1);
      // Differs from the line before only in the capital letter, which marks the two-character
      // measurement.
      progress_info("Character %c(%d), size %f, spacing %f width %.4f, %.4f\n", code, code,
                    s->params.width, static_cast<double>(spacing), nx2, w2);
      if (spacing == 1) {
        // The advance is what a second character adds, and the gap is the part of it that is not
        // ink. With w1 = 0.8 and w2 = 1.8 the advance is 1.0 and the gap 0.2.
        rows[code][0] = w2 - w1;
        rows[code][1] = w2 - 2 * w1;
        // Parks the width at spacing 1 until the second pass, so spacing 1 has to run first.
        rows[code][2] = w2;
      } else {
        // Leaves the growth per unit of spacing: 2.1 at spacing 2 against the parked 1.8 gives
        // 0.3.
        rows[code][2] = w2 - rows[code][2];
      }
    }
  }
  // A sum near zero marks a row as not measured, which includes a code that drew nothing.
  auto sum = [&](int c) { return rows[c][0] + rows[c][1] + rows[c][2]; };
  double def[3] = {0, 0, 0};
  int used = 0;
  for (int c = 33; c <= 125; ++c)
    if (sum(c) > 0.0001) {
      for (int k = 0; k < 3; ++k) def[k] += rows[c][k];
      ++used;
    }
  // With no usable row the average stays zero and the division is skipped.
  for (int k = 0; used && k < 3; ++k) def[k] /= used;
  progress_info("Contents of file %s.txt\n", font);
  // The default must come first: read_font_width_file gives a leading code 0 row to every code,
  // and later lines replace single rows. Codes left out below therefore read back as this average.
  progress_info("0 %.6f %.6f %.6f\n", def[0], def[1], def[2]);
  for (int c = 0; c <= 254; ++c)
    if (sum(c) > 0.0001) progress_info("%3d %.6f %.6f %.6f\n", c, rows[c][0], rows[c][1], rows[c][2]);
  progress_info("End of file %s.txt\n", font);
  // Filled in only after the width file is printed, so the file omits these codes while the
  // built-in table shows the average for them.
  for (int c = 127; c <= 254; ++c)
    if (sum(c) < 0.0001)
      for (int k = 0; k < 3; ++k) rows[c][k] = def[k];
  progress_info("static double %s[][3] = {\n", font);
  // A C array has no codes in it, so position is the code: 32 zero rows, then 32 to 199, make 200
  // rows. Code 200 appears in the width file only.
  for (int c = 0; c < 32; ++c) progress_info("    {0.0,0.0,0.0},\n");
  for (int c = 32; c <= 199; ++c)
    progress_info("    {%.6f,%.6f,%.6f},\n", rows[c][0], rows[c][1], rows[c][2]);
  progress_info("  };\n");

  for (int p = 0; p <= 110; p += 10) {
    std::vector<int32_t> codes(kMeasured + p, kMeasured + p + 10);
    s->params.height = s->params.width = 1.0;
    s->params.inter_char_spacing = 1.0;
    double nx = 0, measured = 0;
    if (measure(block, count, gco_id, s, codes, &nx, &measured, &text) != 0) {
      progress_error("Error Creating UG 3D text entity for 10 char %d\n", p);
      return -1;
    }
    progress_info("Text %s length %f\n", text.c_str(), nx);
    double calc = 0.0;
    // A string is as wide as its advances less the gap after its last character. Three characters
    // of advance 1.0 and gap 0.2 give 2.8. The comparison is only logged; a difference does not
    // fail the run.
    for (int32_t c : codes) calc += rows[c][0];
    calc -= rows[codes.back()][1];
    progress_info("Text length measured %.4f, calced %.4f\n", measured, calc);
  }
  return 0;
}
