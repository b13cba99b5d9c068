/*
 * Turns a dimension2 record into the arcs, arrows, lines and text rows of one NX assorted-parts
 * dimension on a drawing. Both writers set the drafting preferences, gather the parts in a local
 * ap_lists with the drawing's lower-left corner taken off, and hand it to create_object, which
 * points the NX structures at the gathered vectors and makes the object. Arrows are gathered first
 * because they mark the graphics they replace, which the graphics pass then leaves out. The frame
 * writer skips frame graphics and takes its rows from process_frame_text2_ug. The lookup, list and
 * angle helpers also serve the model-space writer.
 */
#include "dbio/src/UG/drafting/dimensions/assorted_dims.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/assorted_lists.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "dbio/src/UG/drafting/dimensions/frame_text.h"
#include "dbio/src/UG/drafting/dimensions/text_rows.h"
#include "dbio/src/UG/drafting/notes/note_common.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "platform/nxopen/uf_drafting.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
constexpr int kFrameGraphic = 4;

// The lower-left extent of the drawing of slot index; (0, 0) when it is not a drawing.
void drawing_offset(gco_block* block, int count, int index, double* x, double* y) {
  *x = *y = 0.0;
  if (index < 0 || index >= count) return;
  const gco_slot* s = gco_slot_at(block, index);
  if (!s || !s->header || s->header->type != GCO_DRAWING || !s->record) return;
  const auto* dr = static_cast<const gco::drawing*>(s->record);
  *x = dr->extents.min_extent.x;
  *y = dr->extents.min_extent.y;
}

// Arrows from the visible symbols; their graphics marked in consumed.
void collect_arrows(const gco::dimension2* d, int gco_id, double ox, double oy, ap_lists* l,
                    std::vector<char>* consumed) {
  for (int i = 0; i < d->nsymbols; ++i) {
    const gco::dim2_symbol* s = d->term_symbols ? d->term_symbols[i] : nullptr;
    if (!s || s->visible != 'y') continue;
    const int type = drawing_arrow_type(s->type, s->sub_type);
    // Type 0 leaves the symbol's graphics unmarked, so collect_graphics still writes them as plain
    // lines and arcs.
    if (type == 0) {
      progress_warn("Warning - Dimension %d Symbol %d - processed as graphics\n", gco_id, i);
      continue;
    }
    nx_drf_ap_arrow a;
    a.type = type;
    a.origin[0] = s->position.x - ox;
    a.origin[1] = s->position.y - oy;
    // Symbol angles are in degrees and are turned into radians here: 90 becomes 1.5708. The arc
    // angles in collect_graphics are passed on without this factor.
    a.angle = s->angle * kRad;
    l->arrows.push_back(a);
    for (int k = 0; k < s->ngraphics && s->graphics; ++k) {
      // References outside the graphics list are ignored, as consumed holds one flag per graphic.
      const int g = s->graphics[k];
      if (g >= 0 && g < static_cast<int>(consumed->size())) (*consumed)[g] = 1;
    }
  }
}

// Visible, unconsumed lines and arcs; frame graphics left out when skip_frames.
void collect_graphics(const gco::dimension2* d, int gco_id, double ox, double oy, bool skip_frames,
                      const std::vector<char>& consumed, ap_lists* l) {
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics ? d->graphics[i] : nullptr;
    // Only 'n' hides a graphic, while a symbol needs 'y' to be drawn. consumed is indexed by i
    // without a check, so it must hold at least ngraphics entries.
    if (!g || g->visible == 'n' || consumed[i]) continue;
    if (skip_frames && g->type == kFrameGraphic) continue;
    if (g->sub_type == 0) {
      const gco::graphics_line& ln = g->dim_graphics.dim_line;
      l->segments.push_back({ln.start.x - ox, ln.start.y - oy, ln.end.x - ox, ln.end.y - oy});
    } else if (g->sub_type == 1) {
      const gco::graphics_arc& a = g->dim_graphics.dim_arc;
      nx_drf_ap_arc arc;
      arc.center[0] = a.origin.x - ox;
      arc.center[1] = a.origin.y - oy;
      arc.radius = a.radius;
      arc.start_angle = a.start_angle;
      arc.end_angle = normalised_end_angle(a.start_angle, a.end_angle);
      l->arcs.push_back(arc);
    } else {
      progress_error("Error - Invalid DIM2 Graphics subtype %d dimension %d\n", g->sub_type, gco_id);
      run_status.write_status = 1;
    }
  }
}

// Every block's rows at their origins, the offset taken off.
void collect_block_texts(const gco::dimension2* d, double ox, double oy, ap_lists* l) {
  for (int i = 0; i < d->ntext; ++i) {
    const gco::Gco_char_block2* t = d->text ? d->text[i] : nullptr;
    if (!t) continue;
    dim_text_rows rows;
    std::vector<double> origins;
    int norigins = 0, nrows = 0;
    layout_text_block_ug(t, ox, oy, &origins, &norigins, &nrows, &rows);
    // origins is a flat x, y list, so 3 rows need 6 numbers; the shorter of the two lists decides
    // how many rows are written.
    const size_t n = std::min(rows.size(), origins.size() / 2);
    for (size_t r = 0; r < n; ++r) {
      if (!rows[r] && ug_diagnostics_on())
        progress_debug("<DEBUG> - NULL stxt at pos %d in text[%d]\n", static_cast<int>(r), i);
      // A null row still gives an empty string, so that strings[i] keeps its origin at origins[2 *
      // i], the pairing fill_assortpart_lists relies on.
      l->strings.push_back(rows[r] ? *rows[r] : std::string());
      l->origins.push_back(origins[2 * r]);
      l->origins.push_back(origins[2 * r + 1]);
    }
  }
}

// Steps 9 and 10 of both writers: create, report, result.
int create_object(ap_lists* l, bool have_texts_step, tag_t* tag) {
  tag_t t = 0;
  // False means the caller has nothing to create (no record, no texts or failed rows): NX is not
  // called, but the failure is reported and flagged just like a failed create.
  if (have_texts_step) {
    fill_assortpart_lists(l);
    const int s = UF_DRF_create_assortpart_dim(&l->nx_arcs, &l->nx_arrows, &l->nx_lines,
                                               &l->nx_texts, &t);
    if (s != 0) {
      progress_error("Error %d from UF_DRF_create_assortpart_dim\n", s);
      report_uf_error("UF_DRF_create_assortpart_dim", s);
      t = 0;
    }
  }
  *tag = t;
  if (t) return 0;
  progress_error("Error creating non-associative UG dimension \n");
  run_status.write_status = 1;
  return -1;
}

}  // namespace

// The result points into the block and is no copy, so what the writers change stays in the record.
// Null for an index out of range, an empty slot or another record type.
gco::dimension2* assorted_dimension_of(gco_block* block, int count, int gco_id) {
  if (gco_id < 0 || gco_id >= count) return nullptr;
  const gco_slot* s = gco_slot_at(block, gco_id);
  auto* d = s && s->record ? static_cast<gco::dimension2*>(s->record) : nullptr;
  return d && d->rec_type == GCO_DIMENSION2 ? d : nullptr;
}

// Must run before fill_assortpart_lists, which sets the count and pointer of non-empty lists only:
// an empty list reaches NX as it was left here.
void init_assortpart_lists(ap_lists* l) {
  if (int s = UF_DRF_init_assortpart_arc(&l->nx_arcs))
    progress_error("Error %d from UF_DRF_init_assortpart_arc\n", s);
  if (int s = UF_DRF_init_assortpart_line(&l->nx_lines))
    progress_error("Error %d from UF_DRF_init_assortpart_line\n", s);
  if (int s = UF_DRF_init_assortpart_arrow(&l->nx_arrows))
    progress_error("Error %d from UF_DRF_init_assortpart_arrow\n", s);
  if (int s = UF_DRF_init_assortpart_text(&l->nx_texts))
    progress_error("Error %d from UF_DRF_init_assortpart_text\n", s);
}

// Lists filled only where something was collected.
void fill_assortpart_lists(ap_lists* l) {
  // The NX structures borrow pointers into l and own nothing. Fill them after the last part is
  // collected and keep l alive until the UF call returns, since a later push_back may move the
  // data they point to.
  if (!l->arcs.empty()) {
    l->nx_arcs.num = static_cast<int>(l->arcs.size());
    l->nx_arcs.arcs = l->arcs.data();
  }
  if (!l->arrows.empty()) {
    l->nx_arrows.num = static_cast<int>(l->arrows.size());
    l->nx_arrows.arrows = l->arrows.data();
  }
  // Lines and texts are derived from segments and strings, so they are rebuilt from empty; a
  // second call does not double them.
  l->lines.clear();
  for (std::vector<double>& s : l->segments) {
    nx_drf_ap_line line;
    // Four numbers make a segment, x and y of both ends: a polyline of 3 points holds 8 numbers
    // and becomes one line entry with 2 segments.
    line.num_segments = static_cast<int>(s.size() / 4);
    line.segments = s.data();
    l->lines.push_back(line);
  }
  if (!l->lines.empty()) {
    l->nx_lines.num = static_cast<int>(l->lines.size());
    l->nx_lines.lines = l->lines.data();
  }
  l->texts.clear();
  for (size_t i = 0; i < l->strings.size(); ++i) {
    nx_drf_ap_text t;
    t.flag = 1;
    t.origin[0] = l->origins[2 * i];
    t.origin[1] = l->origins[2 * i + 1];
    t.text = l->strings[i].data();
    l->texts.push_back(t);
  }
  if (!l->texts.empty()) {
    l->nx_texts.num = static_cast<int>(l->texts.size());
    l->nx_texts.texts = l->texts.data();
  }
}

// Works in radians. Start 5, end 1: ceil(4 / 6.283) = 1 turn is added, giving 7.283. Start 0, end
// 10 is cut to 6.283. Equal angles stay equal, a zero sweep, and a start or end that is not finite
// returns end as it came.
double normalised_end_angle(double start, double end) {
  if (!std::isfinite(start) || !std::isfinite(end)) return end;
  if (end < start) end += 2 * kPi * std::ceil((start - end) / (2 * kPi));
  if (end - start > 2 * kPi) end = start + 2 * kPi;
  return end;
}

int drawing_arrow_type(int symbol_type, int symbol_sub_type) {
  switch (symbol_type) {
    case 0:
      return 6;
    case 1:
      return symbol_sub_type == 1 ? 2 : 1;
    case 2:
    case 6:
    case 7:
      return 3;
    case 3:
      return 4;
    case 4:
      return 5;
    // Differs from model_arrow_type, which maps symbol type 5 like type 1 and relies on its own
    // arrow pass to turn and shift it.
    case 5:
      return 7;
    default:
      return 0;
  }
}

int adjust_prefix_origin(gco::dimension2* d) {
  if (!d || d->dim_type != 0) return 0;
  const char* v = std::getenv("QVL_ADJUST_PREFIX_ORIGIN");
  if (!v) return 0;
  // A setting that atof cannot read counts as 0: a text that qualifies then stays where it is,
  // though 1 is still returned.
  const double f = std::atof(v);
  if (d->ntext < 1 || !d->text || !d->text[0]) return 0;
  gco::Gco_char_block2* t = d->text[0];
  if (t->nlines < 1 || t->nstxt < 1 || !t->stxt || !t->stxt[0]) return 0;
  gco::stxt* s = t->stxt[0];
  if (s->params.font_id != 9) return 0;
  if (ug_diagnostics_on())
    progress_debug("<DIM_INFO> - dim txt origin before change = %f %f\n", s->origin.x, s->origin.y);
  // base_angle is in radians. With height 3 and setting 0.5 the text moves by 1.5: to the left at
  // angle 0, down at pi / 2. The move is made in the record, so each further call moves it again.
  const double a = t->params.base_angle, h = s->params.height;
  s->origin.x -= h * f * std::cos(a);
  s->origin.y -= h * f * std::sin(a);
  if (ug_diagnostics_on())
    progress_debug("<DIM_INFO> - dim origin changed to %f %f\n", s->origin.x, s->origin.y);
  return 1;
}

int create_non_associative_dimension2_ug(gco_block* block, int count, int gco_id,
                                         int drawing_index, tag_t* tag) {
  // A caller that does not want the tag may pass null; the result then goes to this local.
  tag_t none = 0;
  if (!tag) tag = &none;
  *tag = 0;
  ap_lists l;
  init_assortpart_lists(&l);
  gco::dimension2* d = assorted_dimension_of(block, count, gco_id);
  if (!d) return create_object(&l, false, tag);
  if (ug_diagnostics_on()) {
    progress_debug("<DEBUG> - Dim in 'create_non_associative_dimension2_ug'\n");
    dump_gco_dimension2(d);
  }
  // Has to come before collect_block_texts, which lays out the rows from the origins moved here.
  if (read_options.kwq) adjust_prefix_origin(d);
  d->associative = 'n';
  change_drafting_dimension2_ug(block, gco_id, 0, 0, 0, nullptr);
  if (d->ntext > 0 && d->text && d->text[0]) note_alignment_ug(d->text[0]->params.horiz_just);
  double ox = 0, oy = 0;
  drawing_offset(block, count, drawing_index, &ox, &oy);
  // One flag per graphic, sized only now from the record; a count of zero or less gives an empty
  // vector.
  std::vector<char> consumed(d->ngraphics > 0 ? d->ngraphics : 0, 0);
  collect_arrows(d, gco_id, ox, oy, &l, &consumed);
  collect_graphics(d, gco_id, ox, oy, false, consumed, &l);
  collect_block_texts(d, ox, oy, &l);
  return create_object(&l, true, tag);
}

int create_non_assoc_dim2_with_frame_ug(gco_block* block, int count, int gco_id,
                                        int drawing_index, gco::dimension2* record, char axis,
                                        int kind, int frame_lines, tag_t* tag) {
  tag_t none = 0;
  if (!tag) tag = &none;
  *tag = 0;
  ap_lists l;
  init_assortpart_lists(&l);
  // A given record is used in place of the slot's own for symbols, graphics and texts, and is the
  // one changed below.
  gco::dimension2* d = record ? record : assorted_dimension_of(block, count, gco_id);
  if (!d) return create_object(&l, false, tag);
  if (ug_diagnostics_on()) {
    progress_debug("<DEBUG> - Dim in 'create_non_assoc_dim2_with_frame_ug'\n");
    dump_gco_dimension2(d);
  }
  if (read_options.kwq) adjust_prefix_origin(d);
  d->associative = 'n';
  // Looks the dimension up by gco_id, so it is not handed the record that may stand in for it.
  change_drafting_dimension2_ug(block, gco_id, 0, 0, 0, nullptr);
  if (d->ntext > 0 && d->text && d->text[0]) note_alignment_ug(d->text[0]->params.horiz_just);
  double ox = 0, oy = 0;
  drawing_offset(block, count, drawing_index, &ox, &oy);
  std::vector<char> consumed(d->ngraphics > 0 ? d->ngraphics : 0, 0);
  collect_arrows(d, gco_id, ox, oy, &l, &consumed);
  // Frame graphics are skipped here, unlike in the writer above, which draws them as ordinary
  // lines and arcs.
  collect_graphics(d, gco_id, ox, oy, true, consumed, &l);
  if (d->ntext <= 0) return create_object(&l, false, tag);
  dim_text_rows rows(200, std::string());
  text_row_origins origins(200, {0.0, 0.0, 0.0});
  int last = -1;
  // On failure the parts gathered so far are dropped and no object is made, which leaves the
  // caller free to try the writer that draws the frame graphics.
  if (process_frame_text2_ug(d, axis, kind, frame_lines, &rows, &last, &origins) != 0) {
    progress_error("Error processing text and frames - retry with frame graphics\n");
    return create_object(&l, false, tag);
  }
  // last is the index of the last row, not a count: 2 means 3 rows, and -1 means none, in which
  // case the object is made from graphics alone. The other two limits keep the loop inside both
  // vectors.
  const int n = std::min({last + 1, static_cast<int>(rows.size()), static_cast<int>(origins.size())});
  if (ug_diagnostics_on()) progress_info("process_frame_text2_ug returns %d lines of text\n", last);
  for (int r = 0; r < n; ++r) {
    if (!rows[r] && ug_diagnostics_on()) progress_debug("<DEBUG> - NULL stxt at text_str[%d]\n", r);
    l.strings.push_back(rows[r] ? *rows[r] : std::string());
    // process_frame_text2_ug is not given the drawing offset, so it is taken off here;
    // layout_text_block_ug receives it as arguments instead.
    l.origins.push_back(origins[r][0] - ox);
    l.origins.push_back(origins[r][1] - oy);
    if (ug_diagnostics_on())
      progress_debug("<DEBUG> - text_str[%d] = '%s', origin (%f %f %f)\n", r, l.strings.back().c_str(),
                     origins[r][0], origins[r][1], origins[r][2]);
  }
  if (ug_diagnostics_on()) {
    progress_debug("<DEBUG> - tot_ntext = %d\n", n);
    for (int r = 0; r < n; ++r)
      progress_debug("<DEBUG> - all_text[%d] = '%s', origin_xy = %f %f\n", r, l.strings[r].c_str(),
                     l.origins[2 * r], l.origins[2 * r + 1]);
  }
  return create_object(&l, true, tag);
}
