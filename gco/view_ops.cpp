// remove_empty_views: view boundaries fitted to their contents, empty views dropped, the
// drawings' view lists cleaned and their extents fitted.
#include "gco/view_ops.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"

namespace {

struct rect {
  double minx, miny, maxx, maxy;
};

// A negative id marks a removed slot, which is how remove_empty_views drops a view.
bool counted(const gco_slot& s) {
  return s.id >= 0 && s.header && s.header->subordinate != 'g';
}

// Both the header's type and the record's own rec_type must match, otherwise the result is null
// and callers skip the slot.
template <typename T>
T* record_of(gco_slot& s, int type) {
  if (!s.header || s.header->type != type || !s.record) return nullptr;
  T* r = static_cast<T*>(s.record);
  return r->rec_type == type ? r : nullptr;
}

// A box from -1 to 1 on every axis is taken to mean that nothing was found.
bool is_marker(const double b[6]) {
  return b[0] == -1 && b[1] == -1 && b[2] == -1 && b[3] == 1 && b[4] == 1 && b[5] == 1;
}

// The box as a rectangle on the drawing: the sphere around it turned by the view's
// rotation, scaled and placed at the view's model origin.
rect on_drawing(const double b[6], const gco::view& v) {
  const double c[3] = {(b[0] + b[3]) / 2, (b[1] + b[4]) / 2, (b[2] + b[5]) / 2};
  const double d[3] = {b[3] - b[0], b[4] - b[1], b[5] - b[2]};
  // A sphere looks the same from every side, so only its centre needs turning and the result
  // covers the box at any rotation. A 2 x 2 x 1 box has diagonal 3 and r 1.5; at scale 2 it gives
  // a square of side 6.
  const double r = vec_norm(d) / 2;
  double t[3];
  mat3_mult_vec(&v.model_to_draw[0][0], c, t);
  const double s = v.scale.x;
  const double x0 = (t[0] - r) * s + v.model_origin.x, x1 = (t[0] + r) * s + v.model_origin.x;
  const double y0 = (t[1] - r) * s + v.model_origin.y, y1 = (t[1] + r) * s + v.model_origin.y;
  // A negative scale swaps the edges, so they are sorted again.
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

rect join(const rect& a, const rect& b) {
  return {std::min(a.minx, b.minx), std::min(a.miny, b.miny), std::max(a.maxx, b.maxx),
          std::max(a.maxy, b.maxy)};
}

// The entity's slot index is also its bit number in the view's visibility mask. One visible model
// entity is enough.
bool shows_model(gco_slot* slots, int count, int view_slot) {
  for (int k = 0; k < count; ++k) {
    const gco_slot& s = slots[k];
    if (!counted(s) || s.header->realm != 'm') continue;
    if (s.header->type == GCO_DRAWING || s.header->type == GCO_VIEW) continue;
    if (!is_ent_erased_in_view(slots[view_slot].attrs, k)) return true;
  }
  return false;
}

}  // namespace

// The passes depend on their order: boxes are collected, views shrunk or removed, unknown
// boundaries padded, and only then are drawings fitted, since they read the finished view extents.
void remove_empty_views(gco_slot* slots, int count) {
  if (!slots || count <= 0) return;
  // Every box is taken first, so a failure leaves the block exactly as it was.
  double model[6];
  if (get_block_extents(slots, count, 'm', 0, model) != 0) {
    progress_error("remove_empty_views - extents not available, views left unchanged\n");
    return;
  }
  // Stays empty for slots that are neither view nor drawing; the later passes repeat the same
  // tests before reading a box.
  std::vector<std::vector<double>> own(count);
  for (int i = 0; i < count; ++i) {
    gco_slot& s = slots[i];
    const gco::view* v = counted(s) ? record_of<gco::view>(s, GCO_VIEW) : nullptr;
    const gco::drawing* d = s.id >= 0 ? record_of<gco::drawing>(s, GCO_DRAWING) : nullptr;
    if (!v && !d) continue;
    own[i].resize(6);
    if (get_block_extents(slots, count, v ? 'v' : 'd', v ? v->number : d->number,
                          own[i].data()) != 0) {
      progress_error("remove_empty_views - extents not available, views left unchanged\n");
      return;
    }
  }
  const bool model_empty = is_marker(model);
  // A factor of zero or less counts as 1. With 25.4 the limit below is about 7.08e306.
  const double factor = run_options.units_factor > 0 ? run_options.units_factor : 1.0;
  const double v_max = DBL_MAX / factor;
  // Recorded before the extents are cut, because afterwards the padding pass could no longer tell
  // which were unbounded.
  std::vector<char> unknown(count, 0);

  for (int j = 0; j < count; ++j) {
    gco_slot& s = slots[j];
    gco::view* v = counted(s) ? record_of<gco::view>(s, GCO_VIEW) : nullptr;
    if (!v) continue;
    gco::drawing_extents& e = v->extents;
    // Unknown boundaries span everything a reader can set.
    unknown[j] = e.min_extent.x <= -v_max && e.min_extent.y <= -v_max &&
                 e.max_extent.x >= v_max && e.max_extent.y >= v_max;
    const bool model_shown = !model_empty && shows_model(slots, count, j);
    const bool has_own = !is_marker(own[j].data());
    // An empty view with known boundaries stays as it is; only one with unknown boundaries is
    // removed.
    if (!model_shown && !has_own) {
      if (unknown[j]) {
        s.id = -1;
        progress_warn("Warning - View %d - %s removed from drawing\n", j, v->name ? v->name : "");
        progress_warn("          as it contains no model or view entities\n");
        progress_warn("          and its boundaries cannot be determined.\n");
      }
      continue;
    }
    rect content{};
    if (model_shown) content = on_drawing(model, *v);
    if (has_own) content = model_shown ? join(content, on_drawing(own[j].data(), *v))
                                       : on_drawing(own[j].data(), *v);
    // Boundaries only ever shrink here. With content 10..40, unbounded extents become 10..40,
    // while known ones of 0..30 become 10..30.
    e.min_extent.x = std::max(e.min_extent.x, content.minx);
    e.min_extent.y = std::max(e.min_extent.y, content.miny);
    e.max_extent.x = std::min(e.max_extent.x, content.maxx);
    e.max_extent.y = std::min(e.max_extent.y, content.maxy);
  }

  for (int j = 0; j < count; ++j) {
    gco::view* v = unknown[j] && counted(slots[j]) ? record_of<gco::view>(slots[j], GCO_VIEW) : nullptr;
    if (!v) continue;
    gco::drawing_extents& e = v->extents;
    // Width and height are taken before an edge moves, so both sides get the same 5% margin:
    // 10..40 becomes 8.5..41.5. Known boundaries get none.
    const double w = e.max_extent.x - e.min_extent.x;
    const double h = e.max_extent.y - e.min_extent.y;
    e.min_extent.x -= 0.05 * w;
    e.max_extent.x += 0.05 * w;
    e.min_extent.y -= 0.05 * h;
    e.max_extent.y += 0.05 * h;
  }

  for (int i = 0; i < count; ++i) {
    gco_slot& s = slots[i];
    gco::drawing* d = s.id >= 0 ? record_of<gco::drawing>(s, GCO_DRAWING) : nullptr;
    if (!d) continue;
    // Minimum above maximum makes this act as an empty box for contents within these numbers:
    // joining 10..40 gives exactly 10..40.
    rect box{1000, 1000, -1000, -1000};
    const int n = d->view_ids ? d->view_count : 0;
    for (int k = 0; k < n; ++k) {
      const gco::view* found = nullptr;
      for (int j = 0; j < count && !found; ++j) {
        gco::view* v = slots[j].id >= 0 && slots[j].id == d->view_ids[k]
                           ? record_of<gco::view>(slots[j], GCO_VIEW)
                           : nullptr;
        // The link must hold both ways: the drawing lists the view and the view names this
        // drawing. Views removed above have id -1 and are not found, so their entries go too.
        if (v && v->drawing_id == s.id) found = v;
      }
      if (found) {
        const gco::drawing_extents& e = found->extents;
        box = join(box, {e.min_extent.x, e.min_extent.y, e.max_extent.x, e.max_extent.y});
      } else {
        progress_warn("Warning - View he_id %d removed from drawing\n", d->view_ids[k]);
        d->view_ids[k] = 0;
      }
    }
    // Closes the gaps in place and keeps the order; kept never passes k, so no unread entry is
    // overwritten. 11 0 13 becomes 11 13 with count 2.
    int kept = 0;
    for (int k = 0; k < n; ++k)
      if (d->view_ids[k] != 0) d->view_ids[kept++] = d->view_ids[k];
    if (d->view_ids) d->view_count = kept;
    const double* b = own[i].data();
    // The own box holds three minima, then three maxima, so 0, 1, 3 and 4 are its x and y bounds.
    box = join(box, {b[0], b[1], b[3], b[4]});
    d->extents.min_extent.x = box.minx;
    d->extents.min_extent.y = box.miny;
    d->extents.max_extent.x = box.maxx;
    d->extents.max_extent.y = box.maxy;
  }
}
