/*
 * Writes hatch records of kind 31 from two sources, a cross hatch record and the line graphics of
 * a dimension2. Both paths settle spacing and angle, send the sub-records in a fixed order and
 * finish through close_hatch, which yields the new id. Only the cross hatch path links to boundary
 * entities: it looks up their ids before the first sub-record and patches its own id into their
 * records after the close, through the position tables shared with the datum links.
 */
#include "dbio/src/rezur/write/drafting/cross_hatch_4x.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/datum_links_4x.h"
#include "dbio/src/rezur/write/drafting/datum_targets_4x.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/drafting/dim_subrecords_4x.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/entities/orientation_4x.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/matrix_table.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/xhatch.h"
#include "gco/typed_attributes.h"

namespace rezur_write {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDefaultSpacing = 10.0;
constexpr double kDefaultAngle = 1.570795;
constexpr int kHatchKind = 31;

// Out of range reads as 0, which the callers take as no id written or no link position reserved.
int at_of(const std::vector<int>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : 0;
}

// Drawing membership, TAG and close; the header is restored when the close fails.
int close_hatch(int gco_id, gco_block* block, int count, int matrix, int* id) {
  entity_header* h = block->slots[gco_id].header;
  // Kept before the membership step, which is handed the header itself to work on.
  const char realm = h->realm;
  const int realm_id = h->realm_id;
  dim_drawing_membership_4x(h);
  if (close_entity_tagged_4x(kHatchKind, gco_id, block, count, matrix, id) != 0) {
    h->realm = realm;
    h->realm_id = realm_id;
    return -1;
  }
  return 0;
}

// Distance of point p from the straight line through a and b (0 for a point line).
double line_distance(const double p[2], const double a[2], const double b[2]) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], len = std::hypot(dx, dy);
  if (len == 0.0) return std::hypot(p[0] - a[0], p[1] - a[1]);
  // The cross product over the length gives the perpendicular distance: for the line (0,0) to
  // (10,0) and p = (3,5) it is |10 * 5 - 0 * 3| / 10 = 5.
  return std::fabs(dx * (p[1] - a[1]) - dy * (p[0] - a[0])) / len;
}

}  // namespace

void xhatch_spacing_4x(int nlines, const double* lines, double* spacing, double* angle) {
  *spacing = kDefaultSpacing;
  *angle = kDefaultAngle;
  for (int k = 0; k < nlines; ++k) {
    const double* l = lines + 4 * k;
    const double dx = l[2] - l[0], dy = l[3] - l[1];
    if (std::hypot(dx, dy) <= 1e-4) continue;
    *angle = std::atan2(dy, dx);
    if (nlines > 1) {
      const double* n = lines + 4 * (k == 0 ? 1 : k - 1);
      *spacing = line_distance(n, l, l + 2);
    }
    return;
  }
}

int dw_xhatch_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  if (c4x_id) *c4x_id = 0;
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_XHATCH);
  if (!slot) return -1;
  const auto* x = static_cast<const gco::xhatch*>(slot->record);
  const int nlines = x->lines ? x->nlines : 0;
  const int nents = x->ent_list ? x->nents : 0;
  if (nlines <= 0 && nents <= 0) return -1;
  // Boundary entities: the last slot of each id; all found, and written, or no association.
  std::vector<int> slots;
  // Runs parallel to slots: ids go into this record's links, slots find the boundary entities
  // again for the back-pointers.
  std::vector<int> ids;
  int sum = 0;
  for (int b = 0; x->nbnd_graphics && b < x->nbnds; ++b) sum += x->nbnd_graphics[b];
  // The counts per boundary must add up to the length of ent_list, because the links are later cut
  // from ids in runs of those counts.
  bool assoc = nents > 0 && x->nbnds > 0 && x->nbnd_graphics && sum == nents && block->count > 0;
  for (int e = 0; assoc && e < nents; ++e) {
    int found = -1;
    for (int i = 0; i < count && i < block->count; ++i)
      if (block->slots[i].id == x->ent_list[e] && block->slots[i].header) found = i;
    // An id of 0 or less means the entity has not been written, so boundary entities have to be
    // written before their hatch. One such entity drops the association for the whole hatch, but
    // the hatch itself is still written.
    const int id = found < 0 ? -1 : at_of(c4x_run.gco_miptrs, found) > 0 ? at_of(c4x_run.gco_miptrs, found) : -1;
    if (id < 0) assoc = false;
    slots.push_back(found);
    ids.push_back(id);
  }
  dw_open_entity_4x();
  if (dw_vis_4x(gco_id, block, count) != 0) return -1;
  // The picture number rides in the tolerance; one past the int range names no view.
  const int v = x->tolerance < 0.0 && -x->tolerance <= INT32_MAX
                    ? map_view_number_4x(static_cast<int>(-x->tolerance))
                    : -1;
  // The third word is 32, or 288 with association. It goes out in the first sub-record, which is
  // why the boundary ids are resolved before anything is written.
  const int first[3] = {512, 0, 32 + (assoc ? 256 : 0)}, last[3] = {0, 0, 0};
  if (dw_srec4448(first, 0.0, 0, last) != 0) return -1;
  if (v > 0 && dw_srec2720(5, 1, &v) != 0) return -1;
  double spacing = kDefaultSpacing, angle = kDefaultAngle;
  // A stored offset of at least 1e-4 in size wins, and its sign is kept. Otherwise the values come
  // from the lines, and a hatch with boundary entities only keeps the defaults.
  if (std::fabs(x->offset) >= 1e-4) {
    spacing = x->offset;
    angle = x->angle;
  } else if (nlines > 0) {
    std::vector<double> l;
    for (int k = 0; k < nlines; ++k) {
      const gco::xhatch_line* h = x->lines[k];
      // Null lines are left out of the packed array, so neighbours in it are real lines.
      if (!h) continue;
      l.insert(l.end(), {h->start.x, h->start.y, h->end.x, h->end.y});
    }
    xhatch_spacing_4x(static_cast<int>(l.size() / 4), l.data(), &spacing, &angle);
  }
  const double sa[2] = {spacing, angle};
  if (dw_srec4512(2, sa, 0, nullptr) != 0) return -1;
  // Matrix 1 stays in use unless a model hatch carries an orientation attribute of exactly ten
  // doubles; the tenth goes into a sub-record of its own.
  int matrix = 1;
  bool counted = false;
  int index = -1;
  if (slot->header->realm == 'm' && find_attr_by_code(block, gco_id, ATTR_CODE_MODEL_XHATCH_ORIENT, &index) == 0) {
    double values[10];
    int n = 10;
    if (get_attr_doubles(block, gco_id, index, &n, values) == 0 && n == 10) {
      if (orientation_record_4x(values, &matrix) != 0) return -1;
      counted = true;
      if (dw_srec992(values[9]) != 0) return -1;
    }
  }
  for (int k = 0; k < nlines; ++k) {
    const gco::xhatch_line* h = x->lines[k];
    if (h && dw_srec1024(h->start.x, h->start.y, h->end.x, h->end.y) != 0) return -1;
  }
  if (assoc) {
    int e = 0;
    // e is the start of the current boundary's run in ids: counts 2 and 3 send ids 0 to 1, then 2
    // to 4. With a mapped view, each run is followed by that view repeated once per link.
    for (int b = 0; b < x->nbnds; ++b) {
      const int n = x->nbnd_graphics[b];
      if (n <= 0) continue;
      if (dw_srec2304(kDatumTargetCode, 0, n, ids.data() + e) != 0) return -1;
      if (v > 0) {
        const std::vector<int> views(static_cast<size_t>(n), v);
        if (dw_srec2720(-1, n, views.data()) != 0) return -1;
      }
      e += n;
    }
  }
  int id = 0;
  if (close_hatch(gco_id, block, count, matrix, &id) != 0) return -1;
  // Counted only after the close, so a hatch that failed adds no use to the matrix.
  if (counted) count_matrix_use_4x(matrix);
  if (c4x_id) *c4x_id = id;
  // Back-pointers: a slot that cannot take it is passed over, the others still get it.
  for (size_t e = 0; assoc && e < slots.size(); ++e) {
    const int s = slots[e];
    const int position = at_of(next_target_rel_addr, s);
    // Positions are in words and an id takes c4x_precision of them. In double precision a range
    // from 100 to 104 takes ids at 100 and 102, then is full. An entity listed twice in ent_list
    // uses two places.
    if (position == 0 || position + c4x_precision > at_of(datum_target_end, s)) continue;
    if (patch_datum_target_4x(position, id) != 0) continue;
    next_target_rel_addr[static_cast<size_t>(s)] = position + c4x_precision;
  }
  return 0;
}

int WR_xhatch_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  return dw_xhatch_4x(gco_id, block, count, c4x_id) < 0 ? -1 : 0;
}

// Direction and spacing are both derived before the entity is opened, so a pattern lacking either
// is refused with no sub-record sent.
int dw_pattern2_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  if (c4x_id) *c4x_id = 0;
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  if (d->sub_type != 0 || d->ngraphics <= 0 || !d->graphics) return -1;
  dim2_element_lists lists;
  classify_dim2_record(d, &lists);
  std::vector<const gco::graphics*> lines;
  for (int i : lists.text_graphics)
    if (i >= 0 && i < d->ngraphics && d->graphics[i] && d->graphics[i]->sub_type == 0) lines.push_back(d->graphics[i]);
  if (lines.empty()) return -1;
  // Direction from the first line of some length, spacing from the next start off it.
  size_t first = lines.size();
  double c = 0.0, s = 0.0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const gco::graphics_line& l = lines[k]->dim_graphics.dim_line;
    const double dx = l.end.x - l.start.x, dy = l.end.y - l.start.y, len = std::hypot(dx, dy);
    if (len > 0.01) {
      first = k;
      c = dx / len;
      s = dy / len;
      break;
    }
  }
  if (first == lines.size()) return -1;
  const gco::drafting_xy p0 = lines[first]->dim_graphics.dim_line.start;
  double spacing = -1.0;
  for (size_t k = first + 1; k < lines.size() && spacing < 0.0; ++k) {
    const gco::drafting_xy p = lines[k]->dim_graphics.dim_line.start;
    // (c, s) is a unit vector, so the cross product is already the distance off the first line: c
    // = 1, s = 0, p0 = (0,0) and p = (2,3) give 3. Starts within 0.01 of that line, such as
    // further pieces of it, are passed over.
    const double dist = std::fabs(c * (p.y - p0.y) - s * (p.x - p0.x));
    if (dist > 0.01) spacing = dist;
  }
  if (spacing < 0.0) return -1;
  std::vector<datum_pair_4x> pairs(2);
  dw_open_entity_4x();
  if (dw_realm_4x(gco_id, block, count) != 0 || dw_vis_4x(gco_id, block, count) != 0) return -1;
  int w1[3], w2[3], single_form = 0;
  double real = 0.0;
  if (dimkind2_words_4x(gco_id, block, count, &pairs, lists, w1, &real, &single_form, w2) != 0 ||
      dw_srec4448(w1, real, single_form, w2) != 0)
    return -1;
  // Clamped because rounding can carry c past 1, where acos gives NaN. acos covers only 0 to pi,
  // so a negative s takes the other half turn: direction (0,-1) gives 2 pi - pi/2, about 4.712.
  double phi = std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
  if (s < 0.0) phi = kTwoPi - phi;
  const double sa[2] = {spacing, phi};
  if (dw_srec4512(2, sa, 0, nullptr) != 0) return -1;
  for (const gco::graphics* g : lines) {
    // Lines of another type are not written, though they had a part in the direction and spacing
    // above.
    if (g->type != 10) continue;
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    if (dw_srec1024(l.start.x, l.start.y, l.end.x, l.end.y) != 0) return -1;
  }
  int id = 0;
  if (close_hatch(gco_id, block, count, 1, &id) != 0) return -1;
  if (c4x_id) *c4x_id = id;
  return 0;
}

}  // namespace rezur_write
