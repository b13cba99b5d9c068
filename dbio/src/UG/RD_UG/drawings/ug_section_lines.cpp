/*
 * Builds one record from an NX section line and links it to the views that show it. The section
 * line's type picks the query that yields its parent, views and segments; a segment's curve then
 * becomes a graphic, and an arrow segment also gets a symbol, the two referring to each other by
 * index. A segment that cannot be read is left out and the rest go on. Last, view records already
 * in the block are matched by tag, so views must be read before their section lines.
 */
#include "dbio/src/UG/RD_UG/drawings/ug_section_lines.h"

#include <cmath>
#include <new>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/view.h"
#include "platform/nxopen/uf.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

void nx_error(const char* format, int status) {
  char buf[NXK_TEXT_BUFSIZE];
  progress_error(format, status);
  progress_error("%s\n", uf_fail_text(status, buf));
}

int sub_type_of(int sxline_type) {
  switch (sxline_type) {
    case UF_DRAW_SIMPLE_SXLINE: return 1;
    case UF_DRAW_STEPPED_SXLINE: return 2;
    case UF_DRAW_REVOLVED_SXLINE: return 4;
    case UF_DRAW_HALF_SXLINE: return 3;
    default: return -1;
  }
}

// Arrow style 1 and unknown styles draw NX's filled arrow.
int arrow_sub_type(int style) { return style == 2 ? 1 : style == 3 ? 3 : 2; }

// One turn is enough, since the callers pass an atan2 result less pi, which lies between -2 pi and
// 0. Straight up, pi/2, becomes -pi/2 and then 3 pi/2.
double positive_angle(double a) { return a < 0 ? a + 2 * kPi : a; }

// Grows the list by one through a new array. On true the record holds `s`; on false the record is
// unchanged and the caller must still delete `s`.
bool append_symbol(gco::dimension2* d, gco::dim2_symbol* s) {
  auto** list = new (std::nothrow) gco::dim2_symbol*[d->nsymbols + 1];
  if (!list) return false;
  for (int i = 0; i < d->nsymbols; ++i) list[i] = d->term_symbols[i];
  list[d->nsymbols] = s;
  delete[] d->term_symbols;
  d->term_symbols = list;
  ++d->nsymbols;
  return true;
}

// Stores an index into the record's term_symbols, not a pointer, so it stays good when
// append_symbol replaces that array.
bool add_symbol_ref(gco::graphics* g, int symbol) {
  auto* refs = new (std::nothrow) int32_t[g->nsymbols + 1];
  if (!refs) return false;
  for (int i = 0; i < g->nsymbols; ++i) refs[i] = g->term_symbols[i];
  refs[g->nsymbols] = symbol;
  delete[] g->term_symbols;
  g->term_symbols = refs;
  ++g->nsymbols;
  return true;
}

struct sxline_data {
  double dir[3] = {0, 0, 0};
  double arrow[3] = {0, 0, 0};
  tag_t parent = NULL_TAG;
  std::vector<tag_t> views;
  std::vector<tag_t> segments;
};

// Takes over an array NX allocated: the tags are copied and the array freed, so the caller's
// pointer must not be used again. A null list adds nothing.
void take_list(int n, tag_t* list, std::vector<tag_t>& out) {
  for (int i = 0; i < n && list; ++i) out.push_back(list[i]);
  if (list) UF_free(list);
}

// The section line's parent, views and segments by its type; a failure leaves them empty.
void ask_sxline(tag_t sxline, int type, sxline_data& data) {
  int n_views = 0, n_segs = 0, status = 0, st = 0;
  tag_t *views = nullptr, *segs = nullptr;
  switch (type) {
    case UF_DRAW_SIMPLE_SXLINE:
      st = UF_DRAW_ask_simple_sxline(sxline, data.dir, data.arrow, &data.parent, &n_views, &views, &n_segs, &segs,
                                     &status);
      break;
    case UF_DRAW_STEPPED_SXLINE:
      st = UF_DRAW_ask_stepped_sxline(sxline, data.dir, data.arrow, &data.parent, &n_views, &views, &n_segs,
                                      &segs, &status);
      break;
    case UF_DRAW_HALF_SXLINE:
      st = UF_DRAW_ask_half_sxline(sxline, data.dir, data.arrow, &data.parent, &n_views, &views, &n_segs, &segs,
                                   &status);
      break;
    case UF_DRAW_REVOLVED_SXLINE: {
      int n_leg2 = 0;
      tag_t* leg2 = nullptr;
      st = UF_DRAW_ask_revolved_sxline(sxline, data.dir, data.arrow, &data.parent, &n_views, &views, &n_segs,
                                       &segs, &n_leg2, &leg2, &status);
      take_list(n_views, views, data.views);
      take_list(n_segs, segs, data.segments);
      take_list(n_leg2, leg2, data.segments);
      // The lists are already copied and freed here; without the reset the common code below would
      // read and free them a second time.
      views = segs = nullptr;
      n_views = n_segs = 0;
      break;
    }
    default:
      progress_error("Error Section Line Type %d not recognised \n", type);
      return;
  }
  // Taken before the status is looked at, so that arrays handed back by a failing query are freed
  // too; the clear below then drops their tags.
  take_list(n_views, views, data.views);
  take_list(n_segs, segs, data.segments);
  if (st != 0) {
    nx_error("Error %d in getting Section Line Data\n", st);
    data.views.clear();
    data.segments.clear();
  }
}

}  // namespace

int RD_section_line_UG(tag_t sxline, gco_block* block, int slot, std::vector<tag_t>* segments) {
  if (!block || slot < 0 || slot >= block->capacity || !segments || block->slots[slot].record) return -1;
  gco::dimension2* d = create_dimension2(0);
  if (!d) return -1;
  d->dim_type = 22;

  nx_sxline_display display;
  int st = UF_DRAW_ask_sxline_display(sxline, &display);
  if (st != 0) nx_error("Error %d in asking Section Line Display\n", st);
  int type = 0;
  st = UF_DRAW_ask_sxline_type(sxline, &type);
  if (st != 0) nx_error("Error %d in asking Section Line Type\n", st);
  d->sub_type = sub_type_of(type);
  sxline_data data;
  ask_sxline(sxline, type, data);
  segments->reserve(segments->size() + data.segments.size());

  // This angle and seg_angle are both turned by half a circle, so they can be compared directly.
  // An arrow vector of (0, 1) gives pi/2 - pi, then 3 pi/2, stored in the symbol as 270 degrees.
  const double arrow_angle = positive_angle(std::atan2(data.arrow[1], data.arrow[0]) - kPi);
  const double head = display.arrowhead_angle * kPi / 180.0;
  for (size_t k = 0; k < data.segments.size(); ++k) {
    const int number = static_cast<int>(k) + 1;
    nx_sxseg_info info;
    tag_t curve = NULL_TAG;
    double* points = nullptr;
    st = UF_DRAW_ask_sxline_sxseg(data.segments[k], &info, &curve, &points);
    // Of the answer only the segment's type and curve are used, so the points go at once, before a
    // failure can skip to the next segment.
    if (points) UF_free(points);
    if (st != 0) {
      progress_error("Error %d in getting segment %d Section Line Data\n", st, number);
      char buf[NXK_TEXT_BUFSIZE];
      progress_error("%s\n", uf_fail_text(st, buf));
      continue;
    }
    // Added before the curve is read, so the caller gets the tag even when no graphic comes of it.
    segments->push_back(curve);
    int ctype = 0, csub = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
    ask_ug_object_display_info(curve, &ctype, &csub, &layer, &shown, &colour, &font, &width);
    auto* g = new (std::nothrow) gco::graphics();
    if (!g) continue;
    double start[2] = {0, 0}, end[2] = {0, 0};
    if (ctype == UF_line_type) {
      nx_curve_line line;
      st = UF_CURVE_ask_line_data(curve, &line);
      g->sub_type = 0;
      g->dim_graphics.dim_line = {{line.start_point[0], line.start_point[1]}, {line.end_point[0], line.end_point[1]}};
      start[0] = line.start_point[0], start[1] = line.start_point[1];
      end[0] = line.end_point[0], end[1] = line.end_point[1];
    } else if (ctype == UF_circle_type) {
      nx_curve_arc arc;
      st = UF_CURVE_ask_arc_data(curve, &arc);
      g->sub_type = 1;
      g->dim_graphics.dim_arc = {{arc.arc_center[0], arc.arc_center[1]}, arc.radius, arc.start_angle, arc.end_angle};
      // An arrow on an arc sits by the chord from its start to its end.
      start[0] = arc.arc_center[0] + arc.radius * std::cos(arc.start_angle);
      start[1] = arc.arc_center[1] + arc.radius * std::sin(arc.start_angle);
      end[0] = arc.arc_center[0] + arc.radius * std::cos(arc.end_angle);
      end[1] = arc.arc_center[1] + arc.radius * std::sin(arc.end_angle);
    } else {
      progress_error("Error unrecognised segment type in Section Line Data\n");
      delete g;
      continue;
    }
    // Tested once for both branches: g is filled by then but not yet part of the record, so it has
    // to be deleted here.
    if (st != 0) {
      progress_error("Error %d in getting segment %d Section Line Curve\n", st, number);
      char buf[NXK_TEXT_BUFSIZE];
      progress_error("%s\n", uf_fail_text(st, buf));
      delete g;
      continue;
    }
    g->type = -1;
    g->visible = shown ? 'y' : 'n';
    g->colour = get_ug_colour_rgb(colour);
    g->line_font = font >= 1 && font <= 7 ? font : 1;
    g->line_density = width >= 1 && width <= 3 ? width : 1;
    g->line_width = -1.0;
    const int gi = dr_ug_dim2_append_graphic(d, g);
    if (gi < 0) continue;
    if (info.type != UF_DRAW_SXSEG_ARROW) continue;

    auto* s = new (std::nothrow) gco::dim2_symbol();
    if (!s) continue;
    s->type = 1;
    s->sub_type = arrow_sub_type(display.arrow_style);
    s->assoc_graphics = gi;
    const double seg_angle = positive_angle(std::atan2(end[1] - start[1], end[0] - start[0]) - kPi);
    // The arrow goes to the end of the segment when the segment runs the arrow vector's way to
    // within 0.1 radian, else to the start. With arrow (0, 1), a segment from (0, 0) to (0, 5)
    // matches and uses its end; one from (0, 5) to (0, 0) differs by pi and uses its start. The
    // tip is at (0, 5) both times.
    const bool at_end = std::fabs(seg_angle - arrow_angle) < 0.1;
    s->location = at_end ? 2 : 1;
    s->visible = 'y';
    s->length = display.arrowhead_length;
    // Width of the head's base from its length and full opening angle: length 10 and 30 degrees
    // give 2 * 10 * tan(15 degrees), about 5.36.
    s->diam = 2 * display.arrowhead_length * std::tan(0.5 * head);
    s->angle = arrow_angle * 180.0 / kPi;
    s->symbol_in = 0;
    s->colour = s->int_colour = d->graphics[gi]->colour;
    s->line_font = d->graphics[gi]->line_font;
    s->line_density = d->graphics[gi]->line_density;
    s->line_width = -1.0;
    s->position = at_end ? gco::drafting_xy{end[0], end[1]} : gco::drafting_xy{start[0], start[1]};
    if (!append_symbol(d, s)) {
      delete s;
      continue;
    }
    // The symbol has just been appended, so its index is nsymbols - 1; before the append this
    // would name the one before it.
    add_symbol_ref(d->graphics[gi], d->nsymbols - 1);
  }

  for (tag_t v : data.views)
    for (int i = 0; i < slot && i < block->count; ++i) {
      gco_slot& s = block->slots[i];
      if (!s.header || s.header->type != GCO_VIEW || s.id != static_cast<int>(v) || !s.record) continue;
      auto* rec = static_cast<gco::view*>(s.record);
      rec->view_type = 1;
      rec->parent_view = static_cast<int>(data.parent);
      rec->section_line = static_cast<int>(sxline);
    }

  // The slot gets the record only when it is complete. Failures logged on the way do not change
  // the result of 0.
  block->slots[slot].record = d;
  if (nx_read_options.rddim_diags) dump_gco_dimension2(d);
  return 0;
}
