/*
 * Maps texts, dimensions and cross hatches from view to drawing coordinates, in place in the slots
 * of a gco_block. prepare_view_annotations drives the work: it makes room, has
 * make_view_numbers_unique produce the copies, puts them beyond block->count and sends the copies
 * and then the original slots through prepare_slot. Each move routine checks its slot, lets
 * claim_for_drawing find the view and rewrite the header, and then maps the geometry with the
 * placement it got back. Every mapped point passes through view_point_to_drawing. The copies stay
 * outside block->count until adopt_view_annotation_copies is called with the number reported in
 * extra_count.
 */
#include "dbio/src/UG/drafting/ug_view_annotations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dbio/src/UG/drafting/ug_view_numbers.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/xhatch.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAngleSnap = 0.01;

enum class annotation_kind { text, dimension, xhatch };

// The slots a move may search: count, but never past the array.
int search_count(const gco_block* block, int count) {
  // With 0 here the search loops do not run and slot_among rejects each id, so the move routines
  // need no null test of their own for the block.
  if (!block || !block->slots) return 0;
  return std::max(0, std::min(count, block->capacity));
}

// The slot of gco_id when it lies among the first n slots and has a header.
gco_slot* slot_among(gco_block* block, int n, int gco_id) {
  // The id is used as an index, so the range test must come before the slot is touched. The record
  // is not tested here; each move routine does that itself.
  if (gco_id < 0 || gco_id >= n) return nullptr;
  gco_slot* s = &block->slots[gco_id];
  return s->header ? s : nullptr;
}

// The first live view among the first n slots with this number; -1 when none.
int find_view(gco_block* block, int n, int number) {
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    // The record is tested before the cast, so a caller may dereference the record of the returned
    // slot. The result is an index into slots, not the id stored in the slot.
    if (s.id < 0 || !s.header || s.header->type != GCO_VIEW || !s.record) continue;
    if (static_cast<const gco::view*>(s.record)->number == number) return i;
  }
  return -1;
}

// The number of the drawing whose slot id is drawing_id; found false when none.
int find_drawing_number(gco_block* block, int n, int drawing_id, bool* found) {
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    // The match is on the id held by the slot, not on its index, because a view names its drawing
    // by that id.
    if (s.id != drawing_id || !s.header || s.header->type != GCO_DRAWING || !s.record) continue;
    *found = true;
    // The number is handed back as stored, so a caller has to read found, not compare the result
    // with -1, to tell a miss.
    return static_cast<const gco::drawing*>(s.record)->number;
  }
  *found = false;
  return -1;
}

void report_no_view(annotation_kind k) {
  switch (k) {
    case annotation_kind::text: progress_error("Error locating text view \n"); break;
    case annotation_kind::dimension: progress_error("Error locating dimension view \n"); break;
    case annotation_kind::xhatch: progress_error("Error locating cross hatch view \n"); break;
  }
}

void report_no_drawing(annotation_kind k) {
  switch (k) {
    case annotation_kind::text: progress_error("Error in finding drawing for text\n"); break;
    case annotation_kind::dimension:
      progress_error("Error in finding drawing for dimension\n");
      break;
    case annotation_kind::xhatch:
      progress_error("Error in finding drawing for cross hatch\n");
      break;
  }
}

void report_no_draw_data(annotation_kind k, int view_gco_id, int slot_id, int drawing_id) {
  progress_warn("Warning - No draw_data for view (gco id %d)\n", view_gco_id);
  // The warning above is printed regardless; the details below need QVL_DEBUG to exist in the
  // environment, whatever its value.
  if (!std::getenv("QVL_DEBUG")) return;
  switch (k) {
    case annotation_kind::text:
      progress_debug("          Moving text (he_id %d) to drawing id (%d)\n", slot_id, drawing_id);
      break;
    case annotation_kind::dimension:
      progress_debug("          Moving dim2 (he_id %d) to drawing id (%d)\n", slot_id, drawing_id);
      break;
    case annotation_kind::xhatch:
      progress_debug("          Moving xhatch (he_id %d) to drawing id (%d)\n", slot_id,
                     drawing_id);
      break;
  }
  progress_debug("          - assuming zero draw angle and view model_origin\n");
}

// Steps shared by the three moves once the slot's type is right: find the view and the
// drawing, make the slot a drawing entity. [out] p: the placement. 1 when the geometry is
// to be mapped, 0 for an entity of another realm (nothing done), -1 without a view.
int claim_for_drawing(gco_block* block, int n, gco_slot* s, annotation_kind k, view_placement* p) {
  // This test keeps geometry from being mapped twice: a moved entity has realm 'd', so a second
  // move returns 0 before any coordinate is touched.
  if (s->header->realm != 'v') return 0;
  const int vi = find_view(block, n, s->header->realm_id);
  // Leaving here comes before any write to the header, so an entity without a view keeps its
  // realm, its owner number and its geometry.
  if (vi < 0) {
    report_no_view(k);
    return -1;
  }
  const gco::view& v = *static_cast<const gco::view*>(block->slots[vi].record);
  *p = view_placement_of(v, k == annotation_kind::text);
  // The placement taken above has already fallen back on model_origin and angle 0 in this case;
  // the call only reports it.
  if (v.draw_data != 1) report_no_draw_data(k, vi, s->id, v.drawing_id);
  bool found = false;
  const int number = find_drawing_number(block, n, v.drawing_id, &found);
  if (!found) report_no_drawing(k);
  // The view must be looked up before these two lines, since realm_id holds the view's number
  // until it is overwritten with the drawing's. A missing drawing stores -1 and the move goes on.
  s->header->realm = 'd';
  s->header->realm_id = number;
  return 1;
}

// Accepts null because single entries of a dimension's text lists may be empty.
void text_block_to_drawing(const view_placement& p, gco::text* t) {
  if (t) text_anchor_to_drawing(p, t->origin, &t->params.base_angle);
}

void dimension_to_drawing(const view_placement& p, int drawing, gco::dimension* d) {
  // The caller passes the realm_id that claim_for_drawing has just written, so the record and its
  // header name the same drawing.
  d->picture_number = drawing;
  // The five lists share one length, derived from nvals by dimension_text_list_size. With nvals 0
  // or less the length is 0 and none of the lists is read.
  const int n = d->nvals > 0 ? dimension_text_list_size(d->nvals) : 0;
  gco::text** const lists[5] = {d->value_text, d->upper_tol_text, d->lower_tol_text, d->prefix,
                                 d->suffix};
  for (int k = 0; k < n; ++k)
    for (gco::text** list : lists)
      if (list) text_block_to_drawing(p, list[k]);
  if (d->text)
    for (int k = 0; k < DIMENSION_FREE_TEXTS; ++k) text_block_to_drawing(p, d->text[k]);
  angle_deg_to_drawing(p, &d->dim_angle);
  angle_deg_to_drawing(p, &d->proj_angle);
  // The pointer test in the loop condition makes a null list end the loop at once, even when its
  // count is above 0. The loops below follow the same pattern.
  for (int i = 0; d->dimline && i < d->ndimline; ++i)
    if (gco::dimension_line* l = d->dimline[i]) line_to_drawing(p, &l->start, &l->end);
  for (int i = 0; d->extline && i < d->nextline; ++i)
    if (gco::dimension_line* l = d->extline[i]) line_to_drawing(p, &l->start, &l->end);
  for (int i = 0; d->dimarc && i < d->ndimarc; ++i)
    if (gco::dimension_arc* a = d->dimarc[i])
      arc_to_drawing(p, &a->origin, &a->radius, &a->start_angle, &a->end_angle);
}

// Lines and arcs are mapped; curves referenced by id stay in view coordinates.
void graphic_to_drawing(const view_placement& p, gco::graphics* g, annotation_kind k) {
  if (!g) return;
  // Dimension2 and cross hatch records share this graphics type; the kind only selects the wording
  // of the warnings.
  const bool dim = k == annotation_kind::dimension;
  // sub_type tells which member of dim_graphics is in use, so only that member may be read or
  // written.
  switch (g->sub_type) {
    case 0:
      line_to_drawing(p, &g->dim_graphics.dim_line.start, &g->dim_graphics.dim_line.end);
      break;
    case 1: {
      gco::graphics_arc& a = g->dim_graphics.dim_arc;
      arc_to_drawing(p, &a.origin, &a.radius, &a.start_angle, &a.end_angle);
      break;
    }
    case 2:
      if (dim)
        progress_warn("Warning dim2 conic not moved to drawing\n");
      else
        progress_warn("Warning cross hatch conic not moved to drawing\n");
      break;
    case 3:
      if (dim)
        progress_warn("Warning dim2 pcurve not moved to drawing\n");
      else
        progress_warn("Warning cross hatch pcurve not moved to drawing\n");
      break;
    case 4:
    case 5:
      if (dim)
        progress_warn("Warning dim2 fsol not moved to drawing\n");
      else
        progress_warn("Warning cross hatch fsol not moved to drawing\n");
      break;
    default:
      break;
  }
}

void dimension2_to_drawing(const view_placement& p, int drawing, gco::dimension2* d) {
  d->picture_number = drawing;
  for (int i = 0; d->text && i < d->ntext; ++i) {
    gco::Gco_char_block2* t = d->text[i];
    if (!t) continue;
    // The angle is mapped in a local variable because the origin has to move in any case, while
    // the new angle is stored only under the test below.
    double angle = t->params.base_angle;
    text_anchor_to_drawing(p, t->origin, &angle);
    // A text already relative to the screen keeps its angle.
    if (t->orientation_relative_to != 2) t->params.base_angle = angle;
    // Must follow the test above, which needs the old value; set earlier, it would make each text
    // keep its unmapped angle.
    t->orientation_relative_to = 2;
    // The strings of a text have origins of their own in view coordinates, so moving the text's
    // origin alone would leave them behind.
    for (int j = 0; t->stxt && j < t->nstxt; ++j)
      if (t->stxt[j]) point_to_drawing(p, &t->stxt[j]->origin);
  }
  angle_deg_to_drawing(p, &d->dim_angle);
  angle_deg_to_drawing(p, &d->proj_angle);
  for (int i = 0; d->graphics && i < d->ngraphics; ++i)
    graphic_to_drawing(p, d->graphics[i], annotation_kind::dimension);
  for (int i = 0; d->term_symbols && i < d->nsymbols; ++i) {
    gco::dim2_symbol* s = d->term_symbols[i];
    if (!s) continue;
    point_to_drawing(p, &s->position);
    angle_deg_to_drawing(p, &s->angle);
    // Lengths without a direction take the x scale, as arc radii do: with scales 2 and 3 a diam of
    // 5 becomes 10.
    s->length *= p.scale_x;
    s->diam *= p.scale_x;
  }
}

// The boundary graphics and the hatch lines are separate lists, and both have to move or the
// hatching would part from its outline.
void xhatch_to_drawing(const view_placement& p, gco::xhatch* x) {
  for (int i = 0; x->graphics && i < x->ngraphics; ++i)
    graphic_to_drawing(p, x->graphics[i], annotation_kind::xhatch);
  for (int i = 0; x->lines && i < x->nlines; ++i)
    if (gco::xhatch_line* l = x->lines[i]) line_to_drawing(p, &l->start, &l->end);
}

bool is_boundary_xhatch(const gco_slot& s) {
  if (!s.header || s.header->type != GCO_XHATCH || !s.record) return false;
  const gco::xhatch* x = static_cast<const gco::xhatch*>(s.record);
  // Both conditions count: 4 graphics with nents 0 qualifies, 4 graphics with nents 2 does not and
  // is treated by prepare_slot like any other type.
  return x->ngraphics > 0 && x->nents == 0;
}

// One slot of either run: the move its type asks for; 0 for a slot that needs none. For a
// copy, every other type goes to the writer.
int prepare_slot(const char* output_name, gco_block* block, int n, int gco_id, double scale,
                 const gco_transform& T, bool is_copy, const view_annotation_pass& pass) {
  // The header may be read without a test because the run loop in prepare_view_annotations skips
  // slots that have none.
  const gco_slot& s = block->slots[gco_id];
  const int type = s.header->type;
  if (type == GCO_TEXT) return move_text_to_drawing(block, n, gco_id);
  if (type == GCO_DIMENSION || type == GCO_DIMENSION2) return move_dim_to_drawing(block, n, gco_id);
  if (type == GCO_XHATCH && is_boundary_xhatch(s)) return move_xhatch_to_drawing(block, n, gco_id);
  // An original slot of another type is left as it is, with status 0; only copies go on to the
  // writer.
  if (!is_copy) return 0;
  if (!pass.write_entity) {
    progress_error("Error - no entity writer for view copy (gco id %d)\n", gco_id);
    return -1;
  }
  return pass.write_entity(output_name, block, n, gco_id, scale, T);
}

}  // namespace

view_placement view_placement_of(const gco::view& v, bool for_text) {
  view_placement p;
  p.scale_x = v.scale.x;
  // A text uses one scale for both axes. With scales 2 and 3, no angle and no translation, the
  // point (1, 1) lands at (2, 2) for a text and at (2, 3) for a dimension.
  p.scale_y = for_text ? v.scale.x : v.scale.y;
  if (v.draw_data == 1) {
    p.translation[0] = v.draw_tr[0];
    p.translation[1] = v.draw_tr[1];
    p.angle = v.draw_angle;
  } else {
    p.translation[0] = v.model_origin.x;
    p.translation[1] = v.model_origin.y;
    p.angle = 0.0;
  }
  return p;
}

// Scales first, then rotates, then translates; the order matters once the scales differ or the
// angle is not 0. With scales 2, a quarter turn and translation (10, 5), the point (3, 0) becomes
// (6, 0), then (0, 6), then (10, 11).
void view_point_to_drawing(const view_placement& p, double x, double y, double out[2]) {
  const double sx = p.scale_x * x;
  const double sy = p.scale_y * y;
  const double c = std::cos(p.angle);
  const double s = std::sin(p.angle);
  out[0] = sx * c - sy * s + p.translation[0];
  out[1] = sx * s + sy * c + p.translation[1];
}

void point_to_drawing(const view_placement& p, gco::drafting_xy* point) {
  // Both results depend on both old coordinates, so they are computed in full before either one is
  // overwritten.
  double out[2];
  view_point_to_drawing(p, point->x, point->y, out);
  point->x = out[0];
  point->y = out[1];
}

void line_to_drawing(const view_placement& p, gco::drafting_xy* start, gco::drafting_xy* end) {
  point_to_drawing(p, start);
  point_to_drawing(p, end);
}

// The angles are in radians and are not brought back into one turn: 6.0 with a placement angle of
// 1.0 gives 7.0.
void arc_to_drawing(const view_placement& p, gco::drafting_xy* centre, double* radius,
                    double* start_angle, double* end_angle) {
  point_to_drawing(p, centre);
  *start_angle += p.angle;
  *end_angle += p.angle;
  *radius *= p.scale_x;
}

void angle_deg_to_drawing(const view_placement& p, double* angle_deg) {
  *angle_deg += p.angle * 180.0 / kPi;
  // Takes off one turn at most: 350 plus 30 gives 20, while exactly 360 stays 360 and a negative
  // sum stays negative.
  if (*angle_deg > 360.0) *angle_deg -= 360.0;
}

// Works in radians. A text at pi / 2 in a view turned by pi / 2 sums to pi and is written at 0; a
// text at pi in the same view sums to 3 pi / 2 and is written at pi / 2.
double text_angle_on_drawing(const view_placement& p, double angle) {
  double t = p.angle + angle;
  if (t > 2.0 * kPi) t -= 2.0 * kPi;
  // Upside-down and downward texts are written readable.
  if (std::fabs(t - kPi) < kAngleSnap) t = 0.0;
  if (std::fabs(t - 1.5 * kPi) < kAngleSnap) t = 0.5 * kPi;
  return t;
}

void text_to_drawing(const view_placement& p, double origin[], double* angle) {
  double out[2];
  view_point_to_drawing(p, origin[0], origin[1], out);
  origin[0] = out[0];
  origin[1] = out[1];
  *angle = text_angle_on_drawing(p, *angle);
}

void text_anchor_to_drawing(const view_placement& p, double origin[], double* angle) {
  double out[2];
  view_point_to_drawing(p, origin[0], origin[1], out);
  origin[0] = out[0];
  origin[1] = out[1];
  // Here lies the difference from text_to_drawing: in an unturned view a text at angle pi keeps
  // pi, where text_to_drawing would turn it to 0.
  if (p.angle != 0.0) *angle = text_angle_on_drawing(p, *angle);
}

int move_text_to_drawing(gco_block* block, int count, int gco_id) {
  const int n = search_count(block, count);
  gco_slot* s = slot_among(block, n, gco_id);
  if (!s || s->header->type != GCO_TEXT || !s->record) {
    progress_error("Error GCO object is not a text \n");
    return -1;
  }
  view_placement p;
  const int r = claim_for_drawing(block, n, s, annotation_kind::text, &p);
  // Passes on both early results of claim_for_drawing, 0 for another realm and -1 for a missing
  // view; only 1 goes on to the geometry.
  if (r <= 0) return r;
  gco::text* t = static_cast<gco::text*>(s->record);
  text_to_drawing(p, t->origin, &t->params.base_angle);
  return 0;
}

int move_dim_to_drawing(gco_block* block, int count, int gco_id) {
  const int n = search_count(block, count);
  gco_slot* s = slot_among(block, n, gco_id);
  // The type is read once, behind a null test, because it serves both the check below and the
  // choice of record layout at the end.
  const int type = s ? s->header->type : 0;
  if (!s || (type != GCO_DIMENSION && type != GCO_DIMENSION2) || !s->record) {
    progress_error("Error in finding drawing for dimension\n");
    return -1;
  }
  view_placement p;
  const int r = claim_for_drawing(block, n, s, annotation_kind::dimension, &p);
  if (r <= 0) return r;
  // The two types have different record layouts, so the cast must follow the header's type.
  // realm_id already holds the drawing's number at this point.
  if (type == GCO_DIMENSION)
    dimension_to_drawing(p, s->header->realm_id, static_cast<gco::dimension*>(s->record));
  else
    dimension2_to_drawing(p, s->header->realm_id, static_cast<gco::dimension2*>(s->record));
  return 0;
}

int move_xhatch_to_drawing(gco_block* block, int count, int gco_id) {
  const int n = search_count(block, count);
  gco_slot* s = slot_among(block, n, gco_id);
  if (!s || s->header->type != GCO_XHATCH || !s->record) {
    progress_error("Error GCO object is not a cross hatch \n");
    return -1;
  }
  view_placement p;
  const int r = claim_for_drawing(block, n, s, annotation_kind::xhatch, &p);
  if (r <= 0) return r;
  xhatch_to_drawing(p, static_cast<gco::xhatch*>(s->record));
  return 0;
}

int prepare_view_annotations(const char* output_name, int first, int end, double scale,
                             const gco_transform& T, int* extra_count, gco_block* block,
                             const view_annotation_pass& pass) {
  if (extra_count) *extra_count = 0;
  if (!block || !block->slots) return -1;
  // Kept as the fixed start of the copies; block->count itself is not changed in this function.
  const int slot_count = block->count;
  end = std::min(end, slot_count);
  first = std::max(first, 0);

  // Room for the copies first, so that a block that cannot hold them is left untouched.
  const int needed = count_view_copies_needed(block, end);
  if (needed > 0 && block->capacity < slot_count + needed) {
    // With 500 slots, capacity 520 and 40 copies needed, 540 exceeds 520, so want is 640 and the
    // array grows by 120.
    const int want = slot_count + needed + 100;
    if (grow_gco_block(block, want - block->capacity) != 0) {
      progress_error("Error - no room for %d extra GCO entities for multiple views\n", needed);
      return -1;
    }
  }
  std::vector<gco_slot> copies;
  make_view_numbers_unique(block, end, &copies);
  const int extra = static_cast<int>(copies.size());
  // The copies pass from the vector to the block's array here. They fit because the room was made
  // for needed slots, and the number made does not exceed that count.
  for (int i = 0; i < extra; ++i) block->slots[slot_count + i] = copies[static_cast<size_t>(i)];
  if (extra_count) *extra_count = extra;
  // Searches and copies run up to n, beyond block->count, so the moves can reach the copied slots.
  const int n = slot_count + extra;

  int status = 0;
  // The status is shared by both runs, so a failure on the last copy is counted when the first
  // original slot comes up. A failure on the very last slot is not counted, only returned.
  auto run = [&](int from, int to, bool is_copy) {
    for (int i = from; i < to; ++i) {
      // The limit is tested before the pending failure is added, so the slot at which the counter
      // reaches max_nerr is still processed and the run stops at the next one.
      if (pass.write_error_count && *pass.write_error_count >= pass.max_nerr) return;
      if (status != 0) {
        if (pass.write_error_count) ++*pass.write_error_count;
        status = 0;
      }
      const gco_slot& s = block->slots[i];
      if (s.id < 0 || !s.header) continue;
      status = prepare_slot(output_name, block, n, i, scale, T, is_copy, pass);
    }
  };
  run(slot_count, n, true);
  run(first, end, false);
  return status;
}

int adopt_view_annotation_copies(gco_block* block, int extra) {
  // Comparing with capacity - extra avoids a sum that could overflow. With count 500, capacity 640
  // and extra 40 the test is 500 against 600, and count becomes 540; a second call would count the
  // same copies again.
  if (!block || extra < 0 || block->count > block->capacity - extra) return -1;
  block->count += extra;
  return 0;
}
