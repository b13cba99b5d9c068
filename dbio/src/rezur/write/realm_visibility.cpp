// Realm and visibility data that an entity record starts with.

#include <cmath>
#include <new>
#include <vector>

#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/typed_attributes.h"

namespace rezur_write {

namespace {

// Visibility data for one view, or for no particular one when view is -1. Each end is a segment
// number plus a parameter, so segment 2 at 0.25 is written as 2.25; a segment of -1 leaves that
// end open.
struct vis_record {
  int view = -1;
  int start_seg = 0;
  double start_par = 0;
  int end_seg = 0;
  double end_par = 0;
  int font = 0;
  int width = -1;
};

entity_header* header_of(gco_block* block, int gco_id, int count) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= count || gco_id >= block->count) return nullptr;
  return block->slots[gco_id].header;
}

// Integers and reals of a visibility attribute: an 'i' list carries its two parameters as
// doubles in cells 2 and 4; a 'd' list holds every value as a double.
vis_record record_of(const attribute& a) {
  auto as_int = [&](int k) { return a.kind == 'd' ? static_cast<int>(a.values[k].d) : a.values[k].i; };
  vis_record r;
  // Cells 0 to 6 are read unchecked: write_visibility passes on only attributes with at least
  // seven values.
  r.view = as_int(0);
  r.start_seg = as_int(1);
  r.start_par = a.values[2].d;
  r.end_seg = as_int(3);
  r.end_par = a.values[4].d;
  r.font = as_int(5);
  r.width = as_int(6);
  return r;
}

bool contains(const std::vector<int>& list, int v) {
  for (int x : list)
    if (x == v) return true;
  return false;
}

}  // namespace

// Sets current_realm to 0, or to 16 plus the index of the drawing that the entity belongs to,
// directly or through a view. For a view it also replaces realm_id in the header by the view's
// sequence number, so code that runs later finds that number there and not the view number.
// Without a header or a match, or when record 2752 fails, the result is -1.
int dw_realm_4x(int gco_id, gco_block* block, int count) {
  c4x_gcf_data* g = c4x_current_gcf_data;
  if (!g) return 0;
  g->current_realm = 0;
  if (g->no_drawing == 1) return 0;
  entity_header* h = header_of(block, gco_id, count);
  if (!h) return -1;
  if (h->realm == 'd') {
    for (int t = 0; t < g->drawing_count && t < static_cast<int>(g->drawing_slots.size()); ++t) {
      const int slot = g->drawing_slots[t];
      if (slot < 0 || slot >= block->count || !block->slots[slot].record) continue;
      const auto* d = static_cast<const gco::drawing*>(block->slots[slot].record);
      if (d->rec_type != GCO_DRAWING || d->number != h->realm_id) continue;
      g->current_realm = 16 + t;
      return 0;
    }
    return -1;
  }
  if (h->realm == 'v') {
    // e runs on across drawings, since the view tables list the views of drawing 0, then those of
    // drawing 1 and so on: with 2 and 3 views, e = 3 lies in drawing 1 and gives realm 17.
    int e = 0;
    for (int t = 0; t < g->drawing_count && t < static_cast<int>(g->views_per_drawing.size()); ++t) {
      for (int k = 0; k < g->views_per_drawing[t] && e < g->view_total; ++k, ++e) {
        if (e >= static_cast<int>(g->view_slots.size())) return -1;
        if (g->view_slots[e] == -1 || g->view_numbers[e] != h->realm_id) continue;
        h->realm_id = g->view_seq[e];
        g->current_realm = 16 + t;
        const int word = h->realm_id;
        return dw_srec2752(1, &word) == 0 ? 0 : -1;
      }
    }
    return -1;
  }
  return 0;
}

namespace {

int write_visibility(int gco_id, gco_block* block, int count) {
  c4x_gcf_data* g = c4x_current_gcf_data;
  if (!g || g->no_drawing == 1) return 0;
  const entity_header* h = header_of(block, gco_id, count);
  if (!h) return -1;
  const int views = std::min<int>(g->view_total, static_cast<int>(g->view_seq.size()));
  std::vector<vis_record> records;
  std::vector<int> erased;
  {
    const attributes* list = block->slots[gco_id].attrs;
    for (int k = 0; list && k < list->count; ++k) {
      const attribute& a = list->items[k];
      if (a.code == ATTR_CODE_ENT_VIS && a.values && a.count >= 7) records.push_back(record_of(a));
    }
    // Only for realm 'm' are hidden views gathered into one 2656 list, from the views' own erase
    // data and from records that hide the whole entity.
    if (h->realm == 'm') {
      for (int e = 0; e < views; ++e) {
        const int v = g->view_slots[e];
        if (v < 0 || v >= block->count) continue;
        if (is_ent_erased_in_view(block->slots[v].attrs, gco_id) == 1) erased.push_back(g->view_seq[e]);
      }
      std::vector<vis_record> kept;
      for (const vis_record& r : records) {
        // Segment 0 from 0 to 1 with font 0 and a negative width hides the entity. If the view is
        // known, the record becomes an entry in erased and leaves the list; otherwise it is kept.
        const bool hides = r.start_seg == 0 && std::fabs(r.start_par) <= 1e-6 && r.end_seg == 0 &&
                           std::fabs(r.end_par - 1.0) <= 1e-6 && r.font == 0 && r.width < 0;
        int found = -1;
        if (hides)
          for (int e = 0; e < views; ++e)
            if (g->view_numbers[e] == r.view) found = e;
        if (found < 0) {
          kept.push_back(r);
          continue;
        }
        if (!contains(erased, g->view_seq[found])) erased.push_back(g->view_seq[found]);
      }
      records.swap(kept);
      if (!erased.empty() && dw_srec2656(static_cast<int>(erased.size()), erased.data()) != 0) return -1;
    }
  }
  // A point gets at most the 2656 list; fonts and spans are for the other types.
  if (h->type == GCO_POINT) return 0;
  for (const vis_record& r : records)
    if (r.view == -1 && r.font > 1) dw_font_4x(r.font);
  for (int e = 0; e < views; ++e) {
    const int n = g->view_seq[e];
    if (h->realm == 'm' && contains(erased, n)) continue;
    int font = 0;
    std::vector<double> font_spans, plain_spans;
    bool added = false;
    // A copy, because open ends are filled in below while records serves each view in turn.
    for (vis_record r : records) {
      if (r.view != g->view_numbers[e]) continue;
      bool whole = (r.start_seg == -1 && r.end_seg == -1) ||
                   (r.start_seg == 0 && r.start_par == 0.0 && r.end_seg == 0 && r.end_par == 1.0);
      if (!whole) {
        // An open start becomes 0.0 and an open end 1.0: start -1 with end segment 2 at 0.5 gives
        // the span 0.0 to 2.5.
        if (r.start_seg == -1) r.start_seg = 0, r.start_par = 0.0;
        if (r.end_seg == -1) r.end_seg = 0, r.end_par = 1.0;
      }
      // A whole-entity record can still set the font; it only adds no span. With several, the last
      // font above 1 wins.
      if (r.font > 1) font = r.font;
      if (r.font == 1 || r.font < 0 || whole) continue;
      std::vector<double>& spans = r.font > 1 ? font_spans : plain_spans;
      spans.push_back(r.start_seg + r.start_par);
      spans.push_back(r.end_seg + r.end_par);
      added = true;
    }
    if (font == 0 && !added) continue;
    // Within a view the order is view number, font, spans with a font, then plain spans.
    if (dw_srec2688(1, &n) != 0) return -1;
    if (font != 0 && dw_font_4x(font) != 0) return -1;
    if (!font_spans.empty() && dw_srec96_intervals(1, static_cast<int>(font_spans.size() / 2), font_spans.data()) != 0)
      return -1;
    if (!plain_spans.empty() &&
        dw_srec96_intervals(0, static_cast<int>(plain_spans.size() / 2), plain_spans.data()) != 0)
      return -1;
  }
  return 0;
}

}  // namespace

int dw_vis_4x(int gco_id, gco_block* block, int count) {
  try {
    return write_visibility(gco_id, block, count);
  } catch (const std::bad_alloc&) {
    progress_error("Error in malloc/realloc space for ENT_VIS_ATTR read\n");
    return -1;
  }
}

}  // namespace rezur_write
