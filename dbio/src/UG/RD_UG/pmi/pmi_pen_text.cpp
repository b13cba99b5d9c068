/*
 * Turns the strokes NX makes when it renders text into either a box size or record graphics.
 * get_text_line0_box_size has NX render one line into a pen_data through callbacks, then measures
 * the stored points and frees everything it allocated. add_pen_data_to_dim2 takes an already
 * filled pen_data and replays its moves, draws and arcs as lines and arcs of a dimension2. Both
 * rely on the same layout, in which line_loc and line_pen run in parallel and line_count says how
 * many entries are used.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_pen_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

namespace {

// QVL_DEBUG as a number; a value that is no number counts 0.
long qvl_debug_level() {
  const char* v = std::getenv("QVL_DEBUG");
  if (!v || !*v) return 0;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  // The whole value must be a number: "2x" gives 0, not 2.
  return end && *end == '\0' ? n : 0;
}

}  // namespace

int get_text_line0_box_size(tag_t tag, double* width, double* height) {
  // Level 2 exactly, whereas the render markers further down need a level above 5, so one run
  // never shows both.
  const bool verbose = qvl_debug_level() == 2;
  if (verbose) progress_debug("DEBG : Begin get_text_line0_box_size\n");
  const tag_t part = UF_PART_ask_display_part();
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  progress_debug("INFO : draft aid tag %d, type %d, subtype %d\n", static_cast<int>(tag), type, subtype);

  int ntexts = 0;
  nx_drf_draft_aid_text_info* info = nullptr;
  const int status = UF_DRF_ask_draft_aid_text_info(tag, &ntexts, &info);
  report_uf_error("calling UF_DRF_ask_draft_aid_text_info", status);
  // Line 0 is read below: a text without lines is as unsupported as none.
  if (status != 0 || ntexts <= 0 || !info || info[0].num_lines <= 0 || !info[0].text) {
    progress_debug("Error - unsupported draft aid text type %d, %d\n", type, subtype);
    if (info) UF_DRF_free_text(ntexts, &info);
    if (verbose) progress_debug("DEBG : End get_text_line0_box_size [-1]\n");
    return -1;
  }

  // Made only after the checks above, so the early return has nothing but the text info to free.
  pen_data* pen = make_text_stroke_data();
  const nx_drf_draft_aid_text_info& text = info[0];
  progress_debug("INFO :   Text %d, num_lines of text = %d, org (%f %f %f), type = %d\n", 0, text.num_lines,
                 text.origin[0], text.origin[1], text.origin[2], text.text_type);
  const char* line0 = text.text[0] ? text.text[0] : "";
  const size_t len = std::strlen(line0);
  int alloc_status = 0;
  // The array and the string both come from UF_allocate_memory because UF_free_string_array later
  // releases the two together.
  auto** lines = static_cast<char**>(UF_allocate_memory(sizeof(char*), &alloc_status));
  char* copy = lines ? static_cast<char*>(UF_allocate_memory(static_cast<unsigned>(len + 1), &alloc_status)) : nullptr;
  if (lines && copy) {
    std::memcpy(copy, line0, len + 1);
    lines[0] = copy;
    progress_debug("INFO :    Line %d, text = '%s' (len=%d)\n", 0, copy, static_cast<int>(len));
    const long level = qvl_debug_level();
    if (level > 5) progress_debug("INFO : Start render info >>>>\n");
    progress_debug("DEBG : Begin UF_DRF_render_text\n");
    const nx_drf_render_callbacks cb = text_render_callbacks();
    // `text` still refers into `info` here, so the info may be freed only after the render. The
    // status is reported but does not stop the measuring.
    const int rs = report_uf_error("UF_DRF_render_text", UF_DRF_render_text(part, tag, 1, lines, &text, &cb, pen));
    progress_debug("DEBG : End UF_DRF_render_text [%d]\n", rs);
    if (level > 5) progress_debug("INFO : End render info >>>>\n");
    UF_free_string_array(1, lines);
  } else {
    // Reached when either allocation failed, so each piece is freed on its own, and only if it
    // exists.
    report_uf_error("UF_allocate_memory", alloc_status);
    if (copy) UF_free(copy);
    if (lines) UF_free(lines);
  }
  UF_DRF_free_text(ntexts, &info);

  progress_debug("INFO :  No of points stored = %d, (alloc'd = %d)\n", pen->line_count, pen->line_capacity);
  for (int i = 0; i < pen->line_count; ++i)
    progress_debug("    loc[%d] = %f %f %f, (Pen = %d)\n", i, pen->line_loc[i].x, pen->line_loc[i].y,
                   pen->line_loc[i].z, pen->line_pen[i]);
  progress_debug("INFO :  No of arcs stored = %d, (alloc'd = %d)\n", pen->arc_count, pen->arc_capacity);
  // The limits start inverted, so with no points stored xmax stays below xmin and the test at the
  // end gives -1.
  double xmin = 1000000.0, ymin = 1000000.0, xmax = -1000000.0, ymax = -1000000.0;
  for (int i = 0; i < pen->line_count; ++i) {
    xmin = std::min(xmin, pen->line_loc[i].x);
    xmax = std::max(xmax, pen->line_loc[i].x);
    ymin = std::min(ymin, pen->line_loc[i].y);
    ymax = std::max(ymax, pen->line_loc[i].y);
  }
  free_text_stroke_data(&pen);
  // Both extents must be positive: points from (2, 1) to (5, 3) give 3 by 2, while a plain
  // horizontal stroke has no height and leaves the caller's sizes alone.
  if (xmax > xmin && ymax > ymin) {
    *width = xmax - xmin;
    *height = ymax - ymin;
    if (verbose) progress_debug("DEBG : End get_text_line0_box_size [0]\n");
    return 0;
  }
  return -1;
}

// Replays the pen: with points A to E and pen values 0, 1, 1, 0, 1 the lines are A-B, B-C and D-E.
// A null argument adds nothing and also returns 0.
int add_pen_data_to_dim2(gco::dimension2* d, const pen_data* pen, const int cfw[3]) {
  if (!d || !pen || !cfw) return 0;
  const int colour = get_ug_colour_rgb(cfw[0]);
  const int font = cfw[1], density = cfw[2];
  pen_point prev{}, cur{};
  bool has_prev = false, drawing = false;
  // The loop is held to the shorter of the two arrays, so a line_count larger than what they store
  // cannot index past the end; a negative count draws nothing.
  const size_t held = std::min(pen->line_loc.size(), pen->line_pen.size());
  const int npoints = static_cast<size_t>(std::max(pen->line_count, 0)) < held ? pen->line_count : static_cast<int>(held);
  for (int i = 0; i < npoints; ++i) {
    const pen_point& p = pen->line_loc[i];
    // Pen value 0 is a move: it ends the running polyline and becomes the start of the next line.
    // Any other value draws.
    if (pen->line_pen[i] == 0) {
      drawing = false;
      prev = p;
      has_prev = true;
      continue;
    }
    // Within a polyline the last drawn point is the next start; straight after a move, prev
    // already holds the moved-to point and must be kept.
    if (drawing) prev = cur;
    cur = p;
    drawing = true;
    // A first point drawn without a move before it only starts the polyline.
    if (!has_prev) {
      has_prev = true;
      continue;
    }
    dr_ug_dim2_add_line(d, 12, prev.x, prev.y, cur.x, cur.y, colour, font, density, -1.0);
  }
  // Arcs are spread over four parallel arrays, so the shortest one bounds the loop as well as
  // arc_count.
  const size_t narcs = std::min({pen->arc_centre.size(), pen->arc_radius.size(), pen->arc_start.size(), pen->arc_end.size()});
  for (int i = 0; i < pen->arc_count && static_cast<size_t>(i) < narcs; ++i)
    dr_ug_dim2_add_arc(d, 12, pen->arc_centre[i].x, pen->arc_centre[i].y, pen->arc_radius[i], pen->arc_start[i],
                       pen->arc_end[i], colour, font, density, -1.0);
  return 0;
}
