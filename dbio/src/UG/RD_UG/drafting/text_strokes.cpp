// Rendering a text block into pen strokes and turning the strokes into graphics.
#include "dbio/src/UG/RD_UG/drafting/text_strokes.h"

#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/RD_UG/pmi/pmi_pen_text.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

// The whole string has to be a number from 0 to 1000000: "7" gives 7, while "7x", "-3" and
// "2000000" all give 0. The upper limit also keeps the cast to int within range.
int qvl_debug_number() {
  const char* v = std::getenv("QVL_DEBUG");
  if (!v || !*v) return 0;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (!end || *end != '\0' || n < 0 || n > 1000000) return 0;
  return static_cast<int>(n);
}

int render_text_lines_ug(tag_t part, tag_t object, const nx_drf_draft_aid_text_info* block,
                         const std::vector<std::string>& lines, pen_data* pen) {
  if (!pen || !block) return -1;
  const bool debug = ug_diagnostics_on() != 0;
  const bool dump = qvl_debug_number() > 5;
  const int n = static_cast<int>(lines.size());
  int status = 0;
  char** array = nullptr;
  if (n > 0) {
    array = static_cast<char**>(UF_allocate_memory(static_cast<unsigned>(n * sizeof(char*)), &status));
    if (!array) return report_uf_error("UF_allocate_memory", status ? status : -1);
    // Every entry is null before the first string is allocated, so the array never holds an unset
    // pointer if a later allocation fails.
    for (int i = 0; i < n; ++i) array[i] = nullptr;
    for (int i = 0; i < n; ++i) {
      const size_t len = lines[i].size();
      array[i] = static_cast<char*>(UF_allocate_memory(static_cast<unsigned>(len + 1), &status));
      if (!array[i]) {
        // Only the first i entries hold strings at this point, so i is the count handed over, not
        // n.
        UF_free_string_array(i, array);
        return report_uf_error("UF_allocate_memory", status ? status : -1);
      }
      // The extra byte carries the terminator, so an empty line still becomes a valid string of
      // one byte.
      std::memcpy(array[i], lines[i].c_str(), len + 1);
    }
  }
  if (dump) progress_debug("INFO : Start render info >>>>\n");
  if (debug) progress_debug("DEBG : Begin UF_DRF_render_text\n");
  const nx_drf_render_callbacks cb = text_render_callbacks();
  // With no lines nothing was allocated; this one-entry array gives NX a real address to go with
  // the count of 0.
  char* none[1] = {nullptr};
  status = report_uf_error("UF_DRF_render_text",
                           UF_DRF_render_text(part, object, n, array ? array : none, block, &cb, pen));
  if (debug) progress_debug("DEBG : End UF_DRF_render_text [%d]\n", status);
  if (dump) progress_debug("INFO : End render info >>>>\n");
  if (array) UF_free_string_array(n, array);
  return status;
}

int finish_text_strokes_ug(pen_data** pen, gco::dimension2* d, const int cfw[3]) {
  if (!pen) return -1;
  pen_data* p = *pen;
  // A record that is already null counts as nothing to add, so a second call after the first has
  // freed it returns 0.
  if (!p) return 0;
  const bool debug = ug_diagnostics_on() != 0;
  if (qvl_debug_number() > 5) {
    progress_debug("INFO :  No of points stored = %d, (alloc'd = %d)\n", p->line_count, p->line_capacity);
    // The stored count and the array sizes both bound the listing, so a count larger than an array
    // cannot cause a read past its end.
    for (int i = 0; i < p->line_count && static_cast<size_t>(i) < p->line_loc.size() &&
                    static_cast<size_t>(i) < p->line_pen.size();
         ++i)
      progress_debug("    loc[%d] = %f %f %f, (Pen = %d)\n", i, p->line_loc[i].x, p->line_loc[i].y,
                     p->line_loc[i].z, p->line_pen[i]);
    progress_debug("INFO :  No of arcs stored = %d, (alloc'd = %d)\n", p->arc_count, p->arc_capacity);
    for (int i = 0; i < p->arc_count && static_cast<size_t>(i) < p->arc_centre.size() &&
                    static_cast<size_t>(i) < p->arc_radius.size() && static_cast<size_t>(i) < p->arc_start.size() &&
                    static_cast<size_t>(i) < p->arc_end.size();
         ++i)
      progress_debug("    centre[%d] = %f %f %f, radius = %f, start/end angle = %f %f\n", i, p->arc_centre[i].x,
                     p->arc_centre[i].y, p->arc_centre[i].z, p->arc_radius[i], p->arc_start[i], p->arc_end[i]);
  }
  if (debug) {
    progress_debug("INFO : Orient matrix is\n");
    for (int i = 0; i < 9; ++i) progress_debug("%f%c", p->orientation[i], i % 3 == 2 ? '\n' : ' ');
  }
  int added = 0;
  if (d && cfw && (p->line_count > 0 || p->arc_count > 0)) {
    // Whether anything was added is judged by the growth of the graphics count. The result is a
    // flag, so forty new graphics also give 1.
    const int before = d->ngraphics;
    add_pen_data_to_dim2(d, p, cfw);
    added = d->ngraphics > before ? 1 : 0;
  }
  // This has to come last: p points to the same record and must not be used after it.
  free_text_stroke_data(pen);
  return added;
}
