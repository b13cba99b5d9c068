/*
 * Writes one dimension2 as one entity, with a writer for each kind: linear, radial, angular, label
 * and note. They follow the same path: sort the elements, open the entity with its realm,
 * visibility and kind record, add the sub-records that kind needs, then texts and graphics, and
 * close. Datum entities are named by ids taken from c4x_run.gco_miptrs, so an associative
 * dimension can only be written after the entities it measures. The id reaches the caller only
 * after the close, and a failed step returns -1 at once.
 */
#include "dbio/src/rezur/write/drafting/dim_kinds_4x.h"

#include <cmath>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/datum_links_4x.h"
#include "dbio/src/rezur/write/drafting/datum_targets_4x.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/drafting/dim_graphics_4x.h"
#include "dbio/src/rezur/write/drafting/dim_subrecords_4x.h"
#include "dbio/src/rezur/write/drafting/dim_text_4x.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/curve_range.h"

namespace rezur_write {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr int kDatumLinkCode = 40963;

const gco::dim_datum* datum_at(const gco::dimension2* d, int i) {
  return d->datum && i >= 0 && i < d->ndatum ? d->datum[i] : nullptr;
}
const gco::graphics* graphic_at(const gco::dimension2* d, const std::vector<int>& list, size_t k) {
  if (k >= list.size() || !d->graphics || list[k] < 0 || list[k] >= d->ngraphics) return nullptr;
  return d->graphics[list[k]];
}
// Only the first text of the list is used, even if more were sorted into it.
const gco::Gco_char_block2* text_at(const gco::dimension2* d, const std::vector<int>& list) {
  if (list.empty() || !d->text || list[0] < 0 || list[0] >= d->ntext) return nullptr;
  return d->text[list[0]];
}
// The origin of the first stxt wins when it is marked as in use; otherwise the block's own origin
// counts. The caller must have checked t for null.
void text_position(const gco::Gco_char_block2* t, double* x, double* y) {
  const gco::stxt* s = t->stxt && t->nstxt > 0 ? t->stxt[0] : nullptr;
  *x = s && s->origin_in_use == 1 ? s->origin.x : t->origin[0];
  *y = s && s->origin_in_use == 1 ? s->origin.y : t->origin[1];
}
// Negative results of the view lookup are turned into 0, because these values go straight into a
// view list.
int view_or_zero(int picture) {
  const int v = map_view_number_4x(picture);
  return v < 0 ? 0 : v;
}
// The other-view bit is clear only for an entity datum in the dimension's own view.
bool other_view(const gco::dimension2* d, const gco::dim_datum* r, int v) {
  // A missing datum, a datum without an entity and a view number of 0 or less therefore all count
  // as another view.
  return !(r && r->he_id >= 0 && r->picture == d->picture_number && v > 0);
}
// The table may be shorter than the slot list, and a failed slot search passes a negative number;
// both give -1, which callers treat as an entity that was not written.
int c4x_of_slot(int slot) {
  return slot >= 0 && slot < static_cast<int>(c4x_run.gco_miptrs.size())
             ? c4x_run.gco_miptrs[static_cast<size_t>(slot)]
             : -1;
}

// Sub-record 2304 with the C4X ids of the entities with these slot ids.
int write_links(gco_block* block, int count, const std::vector<int>& he_ids) {
  // All ids are resolved before the sub-record is written, so a missing entity leaves no partial
  // list behind. An empty list still makes the call, with a count of 0.
  std::vector<int> ids;
  for (int he : he_ids) {
    const int id = c4x_of_slot(find_datum_slot_4x(block, count, he));
    if (id < 0) {
      progress_error("Error 6857 datum entity id %d does not exist\n", he);
      return -1;
    }
    ids.push_back(id);
  }
  return dw_srec2304(kDatumLinkCode, 0, static_cast<int>(ids.size()), ids.data());
}

// Open, realm, visibility and the dimension kind (4448).
int open_dimension(int gco_id, gco_block* block, int count, std::vector<datum_pair_4x>* pairs,
                   const dim2_element_lists& lists) {
  // The entity stays open when this returns 0; the sub-records that follow belong to it until
  // close_dimension ends it.
  dw_open_entity_4x();
  if (dw_realm_4x(gco_id, block, count) != 0 || dw_vis_4x(gco_id, block, count) != 0) return -1;
  int first[3], last[3], single_form = 0;
  double real = 0.0;
  if (dimkind2_words_4x(gco_id, block, count, pairs, lists, first, &real, &single_form, last) != 0) return -1;
  return dw_srec4448(first, real, single_form, last);
}

// Writes nothing for a view of 0 or less, which is not an error.
int view_5(int v) { return v > 0 ? dw_srec2720(5, 1, &v) : 0; }

// Drawing membership, TAG and close; the header is restored when the close fails.
int close_dimension(int kind, int gco_id, gco_block* block, int count, int* id) {
  entity_header* h = block->slots[gco_id].header;
  // Saved first because the membership call is handed the header itself. After a successful close
  // the header keeps whatever that call set.
  const char realm = h->realm;
  const int realm_id = h->realm_id;
  dim_drawing_membership_4x(h);
  if (close_entity_tagged_4x(kind, gco_id, block, count, 1, id) != 0) {
    h->realm = realm;
    h->realm_id = realm_id;
    return -1;
  }
  return 0;
}

int texts_and_graphics(int gco_id, gco_block* block, int count, const dim2_element_lists& lists) {
  if (dw_dimtxt2_4x(gco_id, block, count, lists) != 0) return -1;
  return dw_dimgra2_4x(gco_id, block, count, lists);
}

// Datum targets are linked last because they need the id that the close assigns. That id is stored
// before linking, so the caller can receive -1 together with a valid id.
int finish(int kind, int gco_id, gco_block* block, int count, const gco::dimension2* d, int* c4x_id) {
  int id = 0;
  if (close_dimension(kind, gco_id, block, count, &id) != 0) return -1;
  if (c4x_id) *c4x_id = id;
  return link_datum_targets_4x(d, block, count, id);
}

// Type 10 is written as 2, the word also used for a plain point; other types go out under their
// own number.
int datum_kind_word(int type) { return type == 10 ? 2 : type; }
// These two types place the datum by a curve parameter; for the others the number of the end point
// is written.
bool param_type(int type) { return type == 1 || type == 10; }

// Direction of an angular datum's entity in drawing coordinates. [out] *angle, *kind.
int datum_direction(gco_block* block, int count, const gco::dim_datum* r, double* angle, int* kind) {
  const int slot = find_datum_slot_4x(block, count, r->he_id);
  // The entity must both exist and have been written already, since the link record will need its
  // id.
  if (slot < 0 || c4x_of_slot(slot) < 0) {
    progress_error("Error 6857 datum entity id %d does not exist\n", r->he_id);
    return -1;
  }
  gco_slot& s = block->slots[slot];
  double p[6] = {0, 0, 0, 0, 0, 0};
  if (s.header->type == GCO_STRING) {
    const auto* st = static_cast<const gco::string*>(s.record);
    if (st->nsections < 1 || !st->sections || st->sections[0].npoints < 2 || !st->sections[0].points) {
      progress_error("Error: Unsupported datum entity type %d, gco id %d\n", s.header->type, slot);
      return -1;
    }
    // Two points of three coordinates each: only the first segment of the string gives the
    // direction.
    for (int k = 0; k < 6; ++k) p[k] = st->sections[0].points[k];
    *kind = 3;
  } else if (s.header->type == GCO_PCURVE) {
    if (get_pcurve_end_points(static_cast<gco::pcurve*>(s.record), p) != 0) {
      progress_error("Error: Unable to obtain ends of datum pcurve gco id %d\n", slot);
      return -1;
    }
    *kind = 12;
  } else {
    progress_error("Error: Unsupported datum entity type %d, gco id %d\n", s.header->type, slot);
    return -1;
  }
  // Entities of realm 'd' are already in drawing coordinates; the rest are mapped through the
  // datum's view first, so that the angle can be compared with the dimension arc.
  if (s.header->realm != 'd') map_points_to_view_4x(block, count, r->picture, 2, p);
  const double dx = p[3] - p[0], dy = p[4] - p[1];
  // Only x and y count here, so after mapping an entity running purely along z has no direction.
  if (std::fabs(dx) < 1e-12 && std::fabs(dy) < 1e-12) {
    progress_error("Error: datum entity gco id %d has no direction\n", slot);
    return -1;
  }
  // atan gives -pi/2 to pi/2, and the steps below bring it into 0 to 2 pi. From (0,0) to (-1,1) it
  // is -pi/4, plus pi makes 3 pi/4; from (0,0) to (1,-1) it is -pi/4, plus 2 pi makes 7 pi/4.
  double a = dx != 0.0 ? std::atan(dy / dx) : (dy > 0.0 ? kPi / 2.0 : -kPi / 2.0);
  if (p[0] > p[3]) a += kPi;
  else if (p[1] > p[4]) a += kTwoPi;
  *angle = a;
  return 0;
}

}  // namespace

int dw_ldim2_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  if (c4x_id) *c4x_id = 0;
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  dim2_element_lists lists;
  classify_dim2_record(d, &lists);
  // Nothing to measure from: no dimension line and no value.
  if (lists.dimension_lines.empty() && d->nvals <= 0) {
    progress_error("Error evaluating number of associated datums for dimension\n");
    return -1;
  }
  std::vector<datum_pair_4x> pairs(static_cast<size_t>(d->nvals > 0 ? d->nvals : 0) + 2);
  int npairs = 0;
  // The number of pairs must equal the number of values, with at least one of each. The code below
  // relies on this when it reads pairs[0] and dimension_lines[0].
  if (extract_datum_pairs2(gco_id, block, count, lists.dimension_lines, &pairs, &npairs) != 0 ||
      npairs != d->nvals || npairs < 1 || lists.dimension_lines.empty()) {
    progress_error("Error evaluating number of associated datums for dimension\n");
    return -1;
  }
  const gco::dim_datum* d1 = datum_at(d, 0);
  const gco::dim_datum* d2 = datum_at(d, 1);
  int v = d1 ? map_view_number_4x(d1->picture) : -1;
  // The view comes from the first datum's picture, then from the dimension's own picture, else it
  // is 0. It can still be negative, which is why later tests ask for v > 0.
  if (v < 0) v = d->picture_number != 0 ? map_view_number_4x(d->picture_number) : 0;
  if (open_dimension(gco_id, block, count, &pairs, lists) != 0 || view_5(v) != 0) return -1;
  const bool assoc = d->associative == 'y';
  const datum_pair_4x& p = pairs[0];
  // First datum.
  {
    const bool ov = other_view(d, d1, v);
    // Four cases: a non-associative dimension writes a fixed point; a datum with an entity writes
    // one real, its parameter or end number; a datum of type 2 writes a point marked as
    // associative; anything else writes an empty datum.
    if (!assoc) {
      const double r[3] = {p.start.x, p.start.y, 0.0};
      if (dw_srec4576(1, 2, 0, 0, ov, 0, 0, 0, 3, r) != 0) return -1;
    } else if (d1 && d1->he_id >= 0) {
      const double r[1] = {param_type(d1->type) ? p.start.param : static_cast<double>(p.start.endpoint)};
      if (dw_srec4576(1, datum_kind_word(d1->type), 1, 0, ov, 1, p.start.kind, param_type(d1->type) ? 2 : 1, 1,
                      r) != 0)
        return -1;
    } else if (d1 && d1->type == 2) {
      const double r[3] = {p.start.x, p.start.y, 0.0};
      if (dw_srec4576(1, 2, 0, 0, ov, 0, 0, 1, 3, r) != 0) return -1;
    } else if (dw_srec4576(1, 0, 0, 0, ov, 0, 0, 0, 0, nullptr) != 0) {
      return -1;
    }
  }
  // Second datum.
  {
    const bool ov = other_view(d, d2, v);
    // Same cases as for the first datum, but when there is no second datum the end point of the
    // pair is written, so the dimension still has two positions.
    if (assoc && d->ndatum >= 2 && d2 && d2->he_id >= 0) {
      const double r[1] = {param_type(d2->type) ? p.end.param : static_cast<double>(p.end.endpoint)};
      if (dw_srec4576(2, datum_kind_word(d2->type), 1, 0, ov, 2, p.end.kind, param_type(d2->type) ? 2 : 1, 1,
                      r) != 0)
        return -1;
    } else if (assoc && d->ndatum >= 2 && d2 && d2->type != 2) {
      if (dw_srec4576(2, 0, 0, 0, ov, 0, 0, 0, 0, nullptr) != 0) return -1;
    } else {
      const double r[3] = {p.end.x, p.end.y, 0.0};
      const int third = assoc && d->ndatum >= 2 && d2 ? 1 : 0;
      if (dw_srec4576(2, 2, 0, 0, ov, 0, 0, third, 3, r) != 0) return -1;
    }
  }
  // Direction of a dimension neither horizontal nor vertical.
  const double a = d->dim_angle;
  // The angle is in degrees, and differences up to 0.01 degree from 0 or 90 are ignored.
  if (d->sub_type != 2 && std::fabs(a) > 0.01 && std::fabs(std::fabs(a) - 90.0) > 0.01) {
    double c = std::cos(a * kPi / 180.0), s = std::sin(a * kPi / 180.0);
    // Opposite directions describe the same line, so the one with a non-negative x is written: 120
    // degrees gives (-0.5, 0.866), stored as (0.5, -0.866).
    if (c < 0.0) {
      c = -c;
      s = -s;
    }
    const double r[2] = {c, s};
    if (dw_srec4576(3, 3, 0, 0, 1, 0, 0, 1, 2, r) != 0) return -1;
  }
  if (assoc) {
    std::vector<int> ids;
    // A side measured from a bare point has no entity and adds no link, so the list may hold none,
    // one or two ids.
    if (p.start.he_id >= 0) ids.push_back(p.start.he_id);
    if (p.end.he_id >= 0) ids.push_back(p.end.he_id);
    if (write_links(block, count, ids) != 0) return -1;
  }
  if (v > 0) {
    // Without a first datum the dimension's view stands in for it; without a second datum the
    // entry is 0.
    const int views[2] = {d1 ? view_or_zero(d1->picture) : v, d2 ? view_or_zero(d2->picture) : 0};
    if (dw_srec2720(-1, 2, views) != 0) return -1;
  }
  if (dimval_4x(d) != 0 || dw_dim_text_place_4x(d, lists.dimension_lines[0], p.distance) != 0) return -1;
  if (texts_and_graphics(gco_id, block, count, lists) != 0) return -1;
  return finish(33, gco_id, block, count, d, c4x_id);
}

int dw_rdim2_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  if (c4x_id) *c4x_id = 0;
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  dim2_element_lists lists;
  classify_dim2_record(d, &lists);
  // Sub types 0 and 2 are written as kind 35 with the circle as datum; the others become kind 37,
  // whose datum record has no reals.
  const bool radius = d->sub_type == 0 || d->sub_type == 2;
  const bool assoc = d->associative == 'y';
  const gco::dim_datum* d1 = datum_at(d, 0);
  // Refused before the entity is opened; the associative branches below use d1 without another
  // check.
  if (assoc && !d1) {
    progress_error("Error evaluating number of associated datums for dimension\n");
    return -1;
  }
  const int v = d1 ? map_view_number_4x(d1->picture) : 0;
  std::vector<datum_pair_4x> pairs(2);
  if (open_dimension(gco_id, block, count, &pairs, lists) != 0 || view_5(v) != 0) return -1;
  if (radius && assoc) {
    const int es = find_datum_slot_4x(block, count, d1->he_id);
    if (es < 0) {
      progress_error("Error 6857 datum entity id %d does not exist\n", d1->he_id);
      return -1;
    }
    const gco_slot& e = block->slots[es];
    if (e.header->type != GCO_CONIC) {
      progress_error("Error: Unsupported datum entity type %d, gco id %d\n", e.header->type, es);
      return -1;
    }
    const auto* c = static_cast<const gco::conic*>(e.record);
    const double five[5] = {c->vertex[0], c->vertex[1], c->hmajor, c->start_angle, c->end_angle};
    double r[10];
    // The five conic values are written twice in a row, so r[7] is again the semi-axis hmajor.
    for (int k = 0; k < 10; ++k) r[k] = five[k % 5];
    if (dw_srec4576(1, 5, 1, 0, e.header->realm == 'd', 1, 5, 0, 10, r) != 0) return -1;
  } else if (radius) {
    // Without an entity the circle is built from the dimension itself: the start of the first
    // dimension line as centre, the first value as radius, and a full turn of angles.
    const gco::graphics* g = graphic_at(d, lists.dimension_lines, 0);
    if (!g || g->sub_type != 0 || d->nvals <= 0 || !d->value) {
      progress_error("Error evaluating number of associated datums for dimension\n");
      return -1;
    }
    const double r[5] = {g->dim_graphics.dim_line.start.x, g->dim_graphics.dim_line.start.y, d->value[0], 0.0,
                         kTwoPi};
    if (dw_srec4576(1, 5, 0, 0, 1, 1, 0, 0, 5, r) != 0) return -1;
  } else if (dw_srec4576(1, 5, assoc, 0, 1, 1, assoc ? 5 : 0, 0, 0, nullptr) != 0) {
    return -1;
  }
  if (assoc && write_links(block, count, {d1->he_id}) != 0) return -1;
  if (v > 0) {
    const int views[1] = {v};
    if (dw_srec2720(-1, 1, views) != 0) return -1;
  }
  if (dimval_4x(d) != 0) return -1;
  const gco::Gco_char_block2* value = text_at(d, lists.value_texts);
  if (!value) {
    progress_error("Error: radial dimension gco id %d has no value text\n", gco_id);
    return -1;
  }
  // The arrow point: the first visible terminator of the dimension lines at an end.
  bool found = false;
  double ax = 0.0, ay = 0.0;
  for (size_t k = 0; !found; ++k) {
    // Looked up before the bounds test below, which works because graphic_at gives null for an
    // index past the end.
    const gco::graphics* g = graphic_at(d, lists.dimension_lines, k);
    if (k >= lists.dimension_lines.size()) break;
    for (int j = 0; g && !found && g->term_symbols && j < g->nsymbols; ++j) {
      const int i = g->term_symbols[j];
      const gco::dim2_symbol* s = d->term_symbols && i >= 0 && i < d->nsymbols ? d->term_symbols[i] : nullptr;
      // Hidden terminators and those not at a line end are passed over; location 1 selects the
      // start and 2 the end.
      if (!s || s->visible != 'y' || (s->location != 1 && s->location != 2)) continue;
      double st[2] = {0, 0}, en[2] = {0, 0};
      if (g->sub_type == 0) {
        st[0] = g->dim_graphics.dim_line.start.x;
        st[1] = g->dim_graphics.dim_line.start.y;
        en[0] = g->dim_graphics.dim_line.end.x;
        en[1] = g->dim_graphics.dim_line.end.y;
      } else if (g->sub_type == 1) {
        const gco::graphics_arc& a = g->dim_graphics.dim_arc;
        st[0] = a.origin.x + a.radius * std::cos(a.start_angle);
        st[1] = a.origin.y + a.radius * std::sin(a.start_angle);
        en[0] = a.origin.x + a.radius * std::cos(a.end_angle);
        en[1] = a.origin.y + a.radius * std::sin(a.end_angle);
      } else {
        continue;
      }
      ax = s->location == 1 ? st[0] : en[0];
      ay = s->location == 1 ? st[1] : en[1];
      found = true;
    }
  }
  double tx = 0.0, ty = 0.0;
  text_position(value, &tx, &ty);
  // Distance from the arrow point to the value text, or 0 when no arrow was found. An arrow at
  // (0,0) and a text at (3,4) give 5.
  const double w = found ? std::hypot(tx - ax, ty - ay) : 0.0;
  if (d->sub_type == 2 || d->sub_type == 3) {
    // dim_angle is in degrees and stored as a fraction of a turn: 90 becomes 0.25. Sub types 2 and
    // 3 write no text distance, only the added 0.5.
    const double r2[2] = {d->dim_angle / 360.0, 0.5};
    if (dw_srec4512(0, nullptr, 2, r2) != 0) return -1;
  } else {
    const double r1[1] = {w}, r2[1] = {d->dim_angle / 360.0};
    if (dw_srec4512(1, r1, 1, r2) != 0) return -1;
  }
  if (texts_and_graphics(gco_id, block, count, lists) != 0) return -1;
  return finish(radius ? 35 : 37, gco_id, block, count, d, c4x_id);
}

int dw_adim2_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  if (c4x_id) *c4x_id = 0;
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  const bool assoc = d->associative == 'y';
  // Checked before the entity is opened, and only for associative dimensions; otherwise the datums
  // are written as zeros and their type does not matter.
  for (int i = 0; assoc && i < d->ndatum; ++i)
    if (datum_at(d, i) && datum_at(d, i)->type == 5) {
      progress_error("Error, angle dimension datum type arc not supported by REZUR4X\n");
      return -1;
    }
  dim2_element_lists lists;
  classify_dim2_record(d, &lists);
  const gco::dim_datum* d1 = datum_at(d, 0);
  const int v = d1 ? map_view_number_4x(d1->picture) : 0;
  std::vector<datum_pair_4x> pairs(2);
  if (open_dimension(gco_id, block, count, &pairs, lists) != 0 || view_5(v) != 0) return -1;
  double angle[2] = {0, 0};
  int kind[2] = {0, 0};
  // Stays 1 unless the first datum entity lies outside a drawing; the flag then applies to both
  // datum records.
  int z = 1;
  if (assoc) {
    if (d->ndatum != 2 || !datum_at(d, 0) || !datum_at(d, 1)) {
      progress_error("Error, Current associative angle dimensions supported with 2 datums only\n");
      return -1;
    }
    for (int n = 0; n < 2; ++n)
      if (datum_direction(block, count, datum_at(d, n), &angle[n], &kind[n]) != 0) return -1;
    // Cannot fail here, because datum_direction has already found this entity.
    const int s1 = find_datum_slot_4x(block, count, d1->he_id);
    z = block->slots[s1].header->realm != 'd' ? 0 : 1;
  }
  const gco::graphics* arc = graphic_at(d, lists.dimension_lines, 0);
  if (!arc || arc->sub_type != 1) {
    progress_error("Error: angular dimension gco id %d has no dimension arc\n", gco_id);
    return -1;
  }
  double start = arc->dim_graphics.dim_arc.start_angle, end = arc->dim_graphics.dim_arc.end_angle;
  // Takes off one turn so that the arc ends share the range of datum_direction: an arc from 5.5 to
  // 7.0 is compared as 5.5 and 0.717.
  if (start > kTwoPi) start -= kTwoPi;
  if (end > kTwoPi) end -= kTwoPi;
  for (int n = 0; n < 2; ++n) {
    if (assoc) {
      // 0 when the entity points along one of the arc's ends within 0.01 radian, 1 when it does
      // not. For an arc from 0 to 0.785, a line drawn towards the left at 3.142 gets 1.
      const int flag = std::fabs(angle[n] - start) <= 0.01 || std::fabs(angle[n] - end) <= 0.01 ? 0 : 1;
      if (dw_srec4576(n + 1, 3, 1, 0, z == 1, n + 1, kind[n], flag, 0, nullptr) != 0) return -1;
    } else {
      const double r[4] = {0, 0, 0, 0};
      if (dw_srec4576(n + 1, 3, 0, 0, z == 1, n + 1, 0, 0, 4, r) != 0) return -1;
    }
  }
  // Both datums are known to be present, since the associative branch above refused anything else.
  if (assoc && write_links(block, count, {datum_at(d, 0)->he_id, datum_at(d, 1)->he_id}) != 0) return -1;
  if (v > 0) {
    // Both datums are given the view of the first one.
    const int views[2] = {v, v};
    if (dw_srec2720(-1, 2, views) != 0) return -1;
  }
  const double r1[2] = {arc->dim_graphics.dim_arc.radius, 0.0}, r2[1] = {0.5};
  if (dimval_4x(d) != 0 || dw_srec4512(2, r1, 1, r2) != 0) return -1;
  if (texts_and_graphics(gco_id, block, count, lists) != 0) return -1;
  return finish(34, gco_id, block, count, d, c4x_id);
}

int dw_label2_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  if (c4x_id) *c4x_id = 0;
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  dim2_element_lists lists;
  classify_dim2_record(d, &lists);
  const gco::Gco_char_block2* t = text_at(d, lists.simple_texts);
  // Tested before the entity is opened, so an ignored label leaves nothing half written. The
  // caller sees 0 as the result and 0 as the id.
  if (d->ntext <= 0 || !t) {
    progress_warn("Warning: Label gco id %d has no text. Ignored.\n", gco_id);
    run_status.write_status = 1;  // an entity read and not written: the run does not confirm 0
    return 0;
  }
  std::vector<datum_pair_4x> pairs(2);
  if (open_dimension(gco_id, block, count, &pairs, lists) != 0) return -1;
  double x = 0.0, y = 0.0;
  text_position(t, &x, &y);
  // The label is tied to its text position as a fixed point, even if the dimension is marked
  // associative; no links or views are written.
  const double r[3] = {x, y, 0.0};
  if (dw_srec4576(1, 2, 0, 0, 1, 1, 0, 1, 3, r) != 0) return -1;
  if (texts_and_graphics(gco_id, block, count, lists) != 0) return -1;
  return finish(36, gco_id, block, count, d, c4x_id);
}

int dw_gdtnote2_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  if (c4x_id) *c4x_id = 0;
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  dim2_element_lists lists;
  classify_dim2_record(d, &lists);
  std::vector<datum_pair_4x> pairs(2);
  if (open_dimension(gco_id, block, count, &pairs, lists) != 0) return -1;
  // A note carries its texts only: no datum, value or view records, and its graphics are not
  // written even when the record has some.
  if (dw_dimtxt2_4x(gco_id, block, count, lists) != 0) return -1;
  return finish(32, gco_id, block, count, d, c4x_id);
}

}  // namespace rezur_write
