/*
 * Turns the visibility sub-records of an entity into attributes on its block slot, and those
 * attributes into one visibility bitmask per view. read_visibility_list runs a small state machine
 * over the open record and fills a VisData; rd_entity_vis_attrs_4x opens the record, calls it and
 * stores the entries through add_ent_vis_attr, with include and exclude entries as marker
 * attributes. build_view_visibility needs the block to hold its views and entities already: it
 * resolves the markers into cleared bits and deletes them, and copy_curve_vis_to_edges then hands
 * a curve's result to its edges.
 */
#include "dbio/src/rezur/read/rezur_visibility.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/text/font_maps.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"

namespace {

constexpr int kSubVisAttr = 96;
constexpr int kSubExclList = 2656;
constexpr int kSubViewList = 2688;
constexpr int kSubInclList = 2752;
// Both markers stand in the font cell of an attribute. In a VisEntry, font -2 means a reset
// instead, so rd_entity_vis_attrs_4x stores a reset as font 0 to keep the two apart.
constexpr int kIncludeMarker = -2;
constexpr int kExcludeMarker = -3;
constexpr const char* kHlrErase = "HLRERASE";

bool debug3() { return run_options.c4x_debug > 2; }

// Pending views of the reading state and how they are written out.
struct vis_reader {
  VisData& list;
  // View numbers that the next font or range applies to; -1 when no list has named a view.
  std::vector<int> pending{-1};
  // False while pending and font hold something the list does not have yet. Code that replaces
  // pending calls write_out first, or that state would be lost.
  bool written = true;
  int font = -1;
  int incl = 0;
  // The last range read. Whole entries carry it too, but with partial 0 it is ignored later on.
  double s0 = 0.0, s1 = 1.0;

  void add(int view, int partial, int f, int inc) { list.entries.push_back({view, partial, s0, s1, f, inc}); }
  void write_out() {
    for (int v : pending) add(v, 0, font, incl);
    written = true;
  }
};

int word_at(const std::vector<unsigned char>& b, int k, bool is_signed) {
  // A word beyond the buffer counts as 0, so a short sub-record never leads to a read past its
  // end.
  if (static_cast<size_t>(2 * k + 2) > b.size()) return 0;
  return is_signed ? rezur_be16(&b[2 * k]) : rezur_be16u(&b[2 * k]);
}

std::vector<int> view_numbers(const std::vector<unsigned char>& b, int words, bool is_signed) {
  std::vector<int> v;
  for (int k = 0; k < words; ++k) v.push_back(word_at(b, k, is_signed));
  return v;
}

void log_views(const char* head, const std::vector<int>& views) {
  progress_debug("%s", head);
  for (size_t i = 0; i < views.size(); ++i) progress_debug("%d%c", views[i], i + 1 < views.size() ? ' ' : '\n');
  if (views.empty()) progress_debug("\n");
}

// Kind 1 sets a font and leaves it unwritten; kind 2 lists parameter ranges. After font 5, a kind
// 2 with word 1 = 0 and the range 0.25 to 0.5 gives each pending view a whole entry of font 5 and
// a partial entry of font -2. With word 1 not 0, it gives just the partial entry, with font 5.
void type96(vis_reader& r, const std::vector<unsigned char>& b, int words) {
  const int kind = word_at(b, 0, false);
  if (kind == 1 && words >= 2) {
    const int f = word_at(b, 1, false) & 0xFF;
    bool hidden = false;
    if (f == 9 && words > 12) {
      const int w3 = word_at(b, 3, false);
      int pos = 8;
      double value = 0.0;
      // The real starts at byte 8, right after word 3, and is decoded only when both bit fields of
      // that word match. A value of 10000 or more drops the font: an entry with font -1 gets no
      // font attribute later.
      if (((w3 >> 13) & 7) == 7 && ((w3 >> 9) & 7) == 1 &&
          read_rezur_real(b.data(), 2 * words, &pos, &value) == 0 && value >= 10000.0)
        hidden = true;
    }
    if (hidden) {
      r.font = -1;
    } else {
      r.font = f;
      r.written = false;
    }
  } else if (kind == 2 && words >= 2) {
    if (word_at(b, 1, false) == 0) {
      if (!r.written && r.font > 0) r.write_out();
      r.font = -2;
    }
    int pos = 4;
    bool any = false;
    double s = 0.0, e = 0.0;
    // The reals are start and end pairs from byte 4 on; a start without a readable end adds
    // nothing.
    while (read_rezur_real(b.data(), 2 * words, &pos, &s) == 0 && read_rezur_real(b.data(), 2 * words, &pos, &e) == 0) {
      r.s0 = s;
      r.s1 = e;
      for (int v : r.pending) r.add(v, 1, r.font, r.incl);
      if (debug3()) {
        progress_debug("INFO:   (view_incl = %d, c4xfontid = %d), start,end = (%f,%f), view id = ", r.incl, r.font,
                       s, e);
        log_views("", r.pending);
      }
      any = true;
    }
    if (any) r.written = true;
  }
  // An exclusion list leaves pending empty, so a font that follows it applies to view -1 and not
  // to the excluded views.
  if (r.pending.empty()) {
    r.pending = {-1};
    r.incl = 0;
  }
}

// Kind of an entry for re-ordering: 0 stays, 1 a reset (font -2), 2 a font.
int order_kind(const VisEntry& e) {
  if (e.view_incl != 0 || e.c4xfontid == -1) return 0;
  return e.c4xfontid == -2 ? 1 : 2;
}

// Whole part by truncation and the fraction left.
void split_param(double p, int* whole, double* fraction) {
  // Truncation goes toward zero, so both parts carry the sign: 2.75 gives 2 and 0.75, -1.25 gives
  // -1 and -0.25.
  const double t = std::trunc(p);
  *whole = static_cast<int>(t);
  *fraction = p - t;
}

// Selects the realm of entity n and opens its record with buffers. -1 when it cannot.
int open_any_entity(int n, int* length) {
  // Frame records and invalid numbers have no entity record.
  const int kind = classify_entity_number(n);
  if (kind != 5 && kind != 2 && kind != 13) return -1;
  int entry = 0;
  if (select_entity_realm(n, false, &entry) < 0) return -1;
  int status = 0;
  if (open_entity_record(entry, length, &status) != 0 || status != 0 || *length <= 0) return -1;
  // Two bytes for each word of the record. When this fails the record is already open; the caller
  // closes it whatever the result.
  if (alloc_record_buffers(2LL * *length) != 0) return -1;
  return 0;
}

bool is_view_slot(const gco_slot& s) { return s.id >= 0 && s.header && s.header->type == GCO_VIEW && s.record; }

bool is_vis_attr(const attribute& a) { return a.code == ATTR_CODE_ENT_VIS && a.count > 7 && a.values; }

}  // namespace

// A list sub-record decides which views the fonts and ranges after it apply to, so sub-records are
// handled strictly in the order found and leftover state is written at the end. A failing first
// search also returns 0, with the list unchanged.
int read_visibility_list(VisData& list) {
  vis_reader r{list};
  int found = 0, len = 0, st = 0;
  if (rd_find_record_4x(-1, &found, &len, &st) != 0) return 0;
  while (rd_find_record_4x(0, &found, &len, &st) == 0) {
    if (found != kSubVisAttr && found != kSubExclList && found != kSubViewList && found != kSubInclList) continue;
    std::vector<unsigned char> b(2 * static_cast<size_t>(len) + 8, 0);
    int words = 0;
    // An empty sub-record skips the read but is still handled with 0 words, so an empty view list
    // does clear pending. One that cannot be read is passed over and leaves the state alone.
    if (len > 0 && read_subrecord(0, found, &words, b.data(), len) != 0) continue;
    if (found == kSubVisAttr) {
      type96(r, b, words);
    } else if (found == kSubExclList) {
      if (debug3()) progress_debug("INFO: VIEW_EXCL_LIST_SREC found, len=%d\n", words);
      // The unwritten font belongs to the views named before this list, so it goes out first.
      if (!r.written) r.write_out();
      for (int v : view_numbers(b, words, true)) {
        // Here -2 is no reset: view_incl -1 alone decides that the entry becomes an exclude
        // marker.
        r.add(v, 0, -2, -1);
        if (debug3()) progress_debug("INFO:   view %d, start,end = (%f,%f)\n", v, r.s0, r.s1);
      }
      r.pending.clear();
      r.incl = 0;
    } else if (found == kSubViewList) {
      if (!r.written) {
        r.write_out();
        // The old font went to the old views; the new ones have none until a kind 1 sub-record
        // sets it.
        r.font = -1;
      }
      r.pending = view_numbers(b, words, true);
      r.written = false;
      r.incl = 0;
    } else {
      if (debug3()) progress_debug("INFO: VIEW_INCL_LIST_SREC found, len=%d\n", words);
      if (!r.written) {
        if (debug3())
          for (int v : r.pending)
            progress_debug("INFO:   View %d (view_incl = %d, c4xfontid = %d), start,end = (%f,%f)\n", v, r.incl,
                           r.font, r.s0, r.s1);
        r.write_out();
      }
      // Unlike for a view list, the font carries over. With no font set, an include list naming
      // view 3 and then a kind 2 with word 1 = 0 and the range 0 to 0.5 give one entry: view 3,
      // partial, font -2, view_incl 1.
      r.pending = view_numbers(b, words, false);
      r.written = false;
      r.incl = 1;
    }
  }
  if (!r.written) {
    if (debug3())
      progress_debug("INFO:   type %d (view_incl = %d, c4xfontid = %d), start,end = (%f,%f)\n", found, r.incl, r.font,
                     r.s0, r.s1);
    // Reached when the last view or include list held no numbers: the state is kept as one whole
    // entry for view -1.
    if (r.pending.empty()) {
      r.add(-1, 0, r.font, 0);
      if (debug3()) progress_debug("INFO:     view num = %d\n", -1);
    } else {
      if (debug3()) log_views("INFO:     view nums = ", r.pending);
      r.write_out();
    }
  }
  return 0;
}

// A range may run backwards, so the lower end counts: 0.8 to 0.3 starts at 0.3.
double vis_entry_start(const VisEntry& e) { return e.partial ? std::min(e.start, e.end) : 0.0; }

// Sorts the font and reset entries by view, in order of first appearance; within a view the fonts
// come first in their old order, then the resets by rising start. Other entries keep their places.
// For one view with reset 0.5 to 1, font 3 and reset 0 to 0.2 at positions 0, 1 and 2, the order
// is 1, 2, 0.
int reorder_visibility_list(VisData& list) {
  std::vector<VisEntry>& v = list.entries;
  std::vector<int> views;
  std::vector<int> positions;
  for (size_t i = 0; i < v.size(); ++i) {
    if (order_kind(v[i]) == 0) continue;
    positions.push_back(static_cast<int>(i));
    bool seen = false;
    for (int w : views) seen = seen || w == v[i].view;
    if (!seen) views.push_back(v[i].view);
  }
  if (positions.empty()) return 0;
  std::vector<int> order;
  for (int w : views) {
    for (int p : positions)
      if (v[p].view == w && order_kind(v[p]) == 2) order.push_back(p);
    std::vector<bool> taken(v.size(), false);
    // Picks the lowest start still left; the strict comparison keeps equal starts in list order. A
    // start of 1e20 or more is never picked, and the size check below then abandons the whole
    // re-ordering.
    for (;;) {
      int best = -1;
      double key = 1e20;
      for (int p : positions)
        if (v[p].view == w && order_kind(v[p]) == 1 && !taken[p] && vis_entry_start(v[p]) < key) {
          key = vis_entry_start(v[p]);
          best = p;
        }
      if (best < 0) break;
      taken[best] = true;
      order.push_back(best);
    }
  }
  progress_debug("INFO : num new_attrs = %d (%d)\n", static_cast<int>(order.size()),
                 static_cast<int>(positions.size()));
  if (order.size() != positions.size()) {
    progress_debug("ERROR: order processing mis-match, abandon re-ordering\n");
    return 0;
  }
  progress_debug("INFO : order = ");
  for (int p : order) progress_debug("%d ", p);
  progress_debug("\n");
  bool ascending = true;
  // order holds the same indices as positions, which rise, so a rising order means that nothing
  // would move.
  for (size_t i = 1; i < order.size(); ++i) ascending = ascending && order[i - 1] < order[i];
  if (ascending) {
    progress_debug("INFO : No re-ordering of vis attrs required\n");
    return 0;
  }
  progress_debug("INFO : Re-ordering vis struct data, nviews = %d, count_orig = %d, count = %d\n",
                 static_cast<int>(views.size()), static_cast<int>(v.size()), static_cast<int>(order.size()));
  // Copied out first, because writing straight into v would overwrite entries that are still to be
  // moved.
  std::vector<VisEntry> moved;
  for (int p : order) moved.push_back(v[p]);
  for (size_t i = 0; i < positions.size(); ++i) v[positions[i]] = moved[i];
  return 0;
}

int font_layer_lookup(int font, int* layer) {
  const rezur_linefont_layer_map& m = rezur_linefont_layers;
  // The shorter list bounds the search and the first match wins. A match with layer 0 or below
  // still returns 0, so the caller has to test the layer as well.
  const size_t n = std::min(m.line_fonts.size(), m.layers.size());
  for (size_t k = 0; k < n; ++k) {
    if (m.line_fonts[k] == font) {
      if (layer) *layer = m.layers[k];
      return 0;
    }
  }
  if (layer) *layer = -1;
  return -1;
}

// Cell 0 holds the view, 1 and 2 the start, 3 and 4 the end, each as whole part and fraction, and
// 5 the font or marker. The range 1.25 to 2.5 is stored as 1, 0.25, 2, 0.5. Without ranged, start
// and end are ignored and the cells say 0 to 1.
int add_ent_vis_attr(gco_block* block, int slot, int view, int ranged, double start, double end, int font) {
  gco_slot* s = gco_slot_at(block, slot);
  if (!s) return -1;
  attribute_value cells[8];
  std::memset(cells, 0, sizeof cells);
  int whole = 0;
  double fraction = 0.0;
  cells[0].i = view;
  cells[4].d = 1.0;
  if (ranged) {
    split_param(start, &whole, &fraction);
    cells[1].i = whole;
    cells[2].d = fraction;
    split_param(end, &whole, &fraction);
    cells[3].i = whole;
    cells[4].d = fraction;
  }
  cells[5].i = font;
  cells[6].i = -1;
  cells[7].i = -1;
  attribute a;
  a.flag = ATTR_KNOWN;
  a.code = ATTR_CODE_ENT_VIS;
  std::strncpy(a.name, "ENT VIS ATTR", sizeof a.name - 1);
  a.kind = 'i';
  a.count = 8;
  a.values = cells;
  const int r = append_attribute(&s->attrs, &a);
  a.values = nullptr;
  if (r != 0) {
    progress_error("Error: in malloc/realloc for visibility attributes\n");
    return -1;
  }
  return 0;
}

int rd_entity_vis_attrs_4x(gco_block* block, int slot, int entity) {
  gco_slot* s = gco_slot_at(block, slot);
  if (!s || !s->header || !current_rezur_part()) return -1;
  const char cls = s->header->realm;
  VisData data;
  int length = 0;
  const int opened = open_any_entity(entity, &length);
  if (opened == 0) read_visibility_list(data);
  // Run even when opening failed, since that can happen with the record already open. The model
  // realm is selected again before any return.
  free_record_buffers();
  close_entity_record();
  select_model_realm();
  if (opened != 0) return -1;

  int result = 0;
  // Include and exclude markers first.
  for (VisEntry& e : data.entries) {
    if (e.view_incl == 0) continue;
    if (add_ent_vis_attr(block, slot, e.view, 0, 0.0, 1.0, e.view_incl == 1 ? kIncludeMarker : kExcludeMarker) != 0)
      return -1;
    // An include entry with a reset has something to show besides its marker, so it becomes a
    // general entry and the loop below adds it as font 0. With another font only the marker is
    // stored.
    if (e.view_incl == 1 && e.c4xfontid == -2) e.view_incl = 0;
  }
  // Has to follow the loop above, as the include entries it made general take part in the
  // ordering.
  if (std::getenv("QV_ORDER_VIS_PARMS") && data.entries.size() > 1) reorder_visibility_list(data);

  const int count = static_cast<int>(data.entries.size());
  const int type = s->header->type;
  for (VisEntry& e : data.entries) {
    if (e.view_incl != 0) continue;
    if (count > 1 && cls == 'd' && (type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE))
      progress_debug("INFO : draw realm (%d) line (gco id %d) has no view_incl (VisData.count = %d)\n",
                     s->header->realm_id, slot, count);
    if (e.c4xfontid != -1 && e.c4xfontid != -2) {
      if (cls == 'd' && rezur_linefont_layers.count > 0) {
        int layer = -1;
        const int found = font_layer_lookup(e.c4xfontid, &layer);
        if (found == 0 && layer > 0) {
          // With several fonts on one entity, the last one that maps to a layer decides.
          s->header->layer = layer;
          progress_debug("INFO : draw realm (%d) ent, type %d (gco id %d), font_id = %d mapped to layer %d\n",
                         s->header->realm_id, type, slot, e.c4xfontid, layer);
        } else {
          progress_error("ERROR: No layer mapping for REZUR font id %d (miptr %d)\n", e.c4xfontid, entity);
          // The entity still gets its attributes; only the return value tells of the missing
          // layer.
          result = -1;
        }
      }
      const int mapped = map_rezur_line_font(e.c4xfontid, cls);
      // A font without a mapping becomes 7 on a range, but stays -1 on a whole entry, which is
      // then skipped.
      e.c4xfontid = mapped == -1 && e.partial ? 7 : mapped;
    }
    if (e.c4xfontid == -1) continue;
    const int font = e.c4xfontid == -2 ? 0 : e.c4xfontid;
    if (add_ent_vis_attr(block, slot, e.view, e.partial, e.start, e.end, font) != 0) return -1;
  }
  return result;
}

void copy_curve_vis_to_edges(gco_block* block, int nviews, const int* view_ids) {
  if (!block) return;
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->type != GCO_EDGE || !s.record) continue;
    const int curve = static_cast<const gco::edge*>(s.record)->curvid;
    gco_slot* c = gco_slot_at(block, curve);
    if (!c) continue;
    for (int k = 0; view_ids && k < nviews; ++k) {
      gco_slot* v = gco_slot_at(block, view_ids[k]);
      // Bits are indexed by slot: the curve's bit is tested and the edge's own bit i cleared. An
      // edge is never made visible here, only hidden.
      if (v && is_ent_erased_in_view(v->attrs, curve)) set_view_vis_bit(block, view_ids[k], i, 0);
    }
    if (!c->attrs || !c->attrs->items) continue;
    for (int a = 0; a < c->attrs->count; ++a) {
      const attribute& src = c->attrs->items[a];
      if (src.code != ATTR_CODE_ENT_VIS && std::strcmp(src.name, kHlrErase) != 0) continue;
      if (append_attribute(&s.attrs, &src) != 0) continue;
      attribute& last = s.attrs->items[s.attrs->count - 1];
      // Slots 2 and 4 are doubles inside an integer attribute: carry them whole.
      if (src.code == ATTR_CODE_ENT_VIS && last.code == ATTR_CODE_ENT_VIS && src.count > 4 && last.count > 4 &&
          src.values && last.values) {
        last.values[2].d = src.values[2].d;
        last.values[4].d = src.values[4].d;
      }
    }
  }
}

int build_view_visibility(gco_block* block) {
  if (!block) return -1;
  std::vector<int> views;
  for (int i = 0; i < block->count; ++i) {
    if (!is_view_slot(block->slots[i])) continue;
    // One bit for each slot of the block, starting at 1; the code below only clears bits. The mask
    // is sized by the present count, so slots added later have no bit in it.
    if (add_view_vis_bitmask(block, i, block->count, 1) == -1) {
      progress_warn("Warning - view visibility attribute creation failure\n");
      return -1;
    }
    // Links the views into a chain in slot order, each second_id naming the slot of the next view.
    if (!views.empty()) block->slots[views.back()].second_id = i;
    views.push_back(i);
  }
  // Attributes name a view by its number while bitmasks belong to slots, and several slots may
  // share a number. A number without a view gives an empty list, so hidden_in is false for it.
  auto views_numbered = [&](int number) {
    std::vector<int> out;
    for (int v : views)
      if (static_cast<const gco::view*>(block->slots[v].record)->number == number) out.push_back(v);
    return out;
  };
  auto hidden_in = [&](int number, int slot) {
    for (int v : views_numbered(number))
      if (is_ent_erased_in_view(block->slots[v].attrs, slot)) return true;
    return false;
  };

  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.attrs || !s.attrs->items || is_view_slot(s)) continue;
    std::set<int> include, exclude;
    for (int a = 0; a < s.attrs->count; ++a) {
      const attribute& at = s.attrs->items[a];
      if (!is_vis_attr(at)) continue;
      if (at.values[5].i == kIncludeMarker) include.insert(at.values[0].i);
      if (at.values[5].i == kExcludeMarker) exclude.insert(at.values[0].i);
    }
    if (include.empty() && exclude.empty()) continue;
    for (int v : views) {
      const int number = static_cast<const gco::view*>(block->slots[v].record)->number;
      // An include set hides the entity in every view it does not name, and exclusion wins over
      // inclusion. With views 1, 2 and 3, include {1, 2} and exclude {2} leave it visible in view
      // 1 only.
      if ((!include.empty() && !include.count(number)) || exclude.count(number)) set_view_vis_bit(block, v, i, 0);
    }
    // General attributes of views the entity is hidden from go first, then the markers.
    for (int a = s.attrs->count - 1; a >= 0; --a) {
      const attribute& at = s.attrs->items[a];
      if (!is_vis_attr(at) || at.values[5].i == kIncludeMarker || at.values[5].i == kExcludeMarker) continue;
      // A negative view number is tied to no single view, so that attribute stays. The downward
      // loop keeps the indices still to be visited valid after a deletion.
      if (at.values[0].i < 0 || !hidden_in(at.values[0].i, i)) continue;
      progress_debug("DEBUG : deleting ent_vis_attr (view excluded) %d for gco id %d\n", a, i);
      delete_attribute(block, i, a);
    }
    for (int a = s.attrs->count - 1; a >= 0; --a) {
      const attribute& at = s.attrs->items[a];
      if (!is_vis_attr(at) || (at.values[5].i != kIncludeMarker && at.values[5].i != kExcludeMarker)) continue;
      progress_debug("DEBUG : deleting view incl/excl attr %d for gco id %d\n", a, i);
      delete_attribute(block, i, a);
    }
  }

  // Needs the loop above to be finished: the curves' bits are then set and their markers gone, so
  // edges take over just the bits and the remaining attributes.
  copy_curve_vis_to_edges(block, static_cast<int>(views.size()), views.data());

  // With wireframe edges on, solids are hidden in every view, whatever their own attributes said,
  // unless the environment variable is set.
  if (read_options.wireframe_edges && !std::getenv("QV_NO_BLANK_WIRE_SOLIDS")) {
    for (int i = 0; i < block->count; ++i) {
      const gco_slot& s = block->slots[i];
      if (s.id < 0 || !s.header || (s.header->type != GCO_BSOLID && s.header->type != GCO_OSOLID)) continue;
      for (int v : views) set_view_vis_bit(block, v, i, 0);
    }
  }
  return 0;
}
