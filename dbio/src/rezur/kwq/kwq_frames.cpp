/*
 * Splits drawings that hold several known sheet frames into one drawing per frame, and folds
 * draw-scale views into their drawing. The split reads frame sizes from a file, pairs them with
 * memberless detail instances by tag, and then cuts out one frame at a time: views, then entities,
 * then names. New drawings carry temporary Z names until all the cuts are done, when they get free
 * D numbers. The count of portions taken from each view is shared by the cuts of one pass and is
 * dropped at its end. Slots are reached by index, since adding drawings and views may move them.
 */
#include "dbio/src/rezur/kwq/kwq_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dbio/src/rezur/read/rezur_figure_entities.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/block_transform.h"
#include "geometry/blocks/extents.h"
#include "geometry/drafting/dimension_to_drawing.h"
#include "geometry/drafting/drawing_scale.h"

namespace {

// Keeps ids and numbers made here apart from smaller ones already in the block: a drawing created
// in slot 250 gets id and number 100250.
constexpr int kNewOffset = 100000;

// Portions split off each view slot during one split pass (-1 none yet).
std::vector<int> portions;

// The id is not tested here, so callers that must exclude unused slots check for id >= 0
// themselves.
gco_slot* live_slot(gco_block* b, int id, int type) {
  gco_slot* s = gco_slot_at(b, id);
  return s && s->header && s->record && s->header->type == type ? s : nullptr;
}

// These two accessors check nothing; the caller must already know what the slot holds.
gco::drawing* drawing_at(gco_block* b, int i) { return static_cast<gco::drawing*>(b->slots[i].record); }
gco::view* view_at(gco_block* b, int i) { return static_cast<gco::view*>(b->slots[i].record); }

// A null string matches no prefix, so unnamed drawings and views can be passed in directly.
bool begins(const char* s, const char* prefix) { return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// A frame instance: a ditto of a detail without members.
bool frame_instance(gco_block* b, int i) {
  gco_slot* s = live_slot(b, i, GCO_DITTO);
  if (!s || s->id < 0) return false;
  gco_slot* d = live_slot(b, static_cast<gco::ditto*>(s->record)->detail_id, GCO_DETAIL);
  return d && static_cast<gco::detail*>(d->record)->num_ents == 0;
}

// A detail without a readable tag gives an empty string. That matches no frame size, because a
// name read from the size file has at least one character.
std::string detail_tag(gco_block* b, int instance) {
  char tag[256] = {0};
  if (copy_tag_attr(b, static_cast<gco::ditto*>(b->slots[instance].record)->detail_id, tag, sizeof tag) != 0)
    return std::string();
  return tag;
}

// The new text is complete before the old one is deleted, so a failed allocation leaves the old
// name in place. Pointers to the old name are invalid afterwards.
void set_name(gco::drawing* d, const std::string& name) {
  char* n = new (std::nothrow) char[name.size() + 1];
  if (!n) return;
  std::memcpy(n, name.c_str(), name.size() + 1);
  delete[] d->name;
  d->name = n;
}

// Guarantees room for one more slot, no more. Growth may move the slot array, so references to
// slots have to be taken again after a call.
bool ensure_room(gco_block* b) {
  if (b->count < b->capacity) return true;
  if (grow_gco_block(b, 1000) == 0) return true;
  progress_error("Error in gco_block increase - memory allocation failure\n");
  return false;
}

// The box is given as low x, low y, high x, high y. A view that just touches the border from
// within still counts as inside.
bool view_inside(const gco::view* v, const double box[4]) {
  const gco::drawing_extents& e = v->extents;
  return e.min_extent.x >= box[0] && e.max_extent.x <= box[2] && e.min_extent.y >= box[1] && e.max_extent.y <= box[3];
}

// A view that is inside also overlaps, so callers test for inside first and read a remaining
// overlap as crossing the border.
bool view_overlaps(const gco::view* v, const double box[4]) {
  const gco::drawing_extents& e = v->extents;
  return box[2] >= e.min_extent.x && box[0] <= e.max_extent.x && box[3] >= e.min_extent.y && box[1] <= e.max_extent.y;
}

// The live views listed by the drawing, in slot order.
std::vector<int> drawing_views(gco_block* b, int drawing) {
  // The result is a separate list of slot numbers, which lets callers add and remove view ids on
  // the drawing while they walk through it.
  std::vector<int> out;
  const gco::drawing* d = drawing_at(b, drawing);
  for (int i = 0; i < b->count; ++i) {
    if (!live_slot(b, i, GCO_VIEW) || b->slots[i].id < 0) continue;
    for (int k = 0; d->view_ids && k < d->view_count; ++k)
      if (d->view_ids[k] == b->slots[i].id) {
        // Stops at the first match, so an id listed twice yields its view once.
        out.push_back(i);
        break;
      }
  }
  return out;
}

void remove_view_id(gco::drawing* d, int id) {
  for (int k = 0; d->view_ids && k < d->view_count; ++k)
    if (d->view_ids[k] == id) {
      // Later ids close the gap in the same array and only the count shrinks: taking 9 from 7, 9,
      // 12 leaves 7, 12 with a count of 2.
      for (int j = k + 1; j < d->view_count; ++j) d->view_ids[j - 1] = d->view_ids[j];
      --d->view_count;
      return;
    }
}

bool append_view_id(gco::drawing* d, int id) {
  // The list is rebuilt one longer at each call. On failure the old list and count are untouched,
  // and a null list is fine while the count is 0.
  auto* ids = new (std::nothrow) int32_t[static_cast<size_t>(d->view_count) + 1];
  if (!ids) return false;
  for (int k = 0; k < d->view_count; ++k) ids[k] = d->view_ids[k];
  ids[d->view_count] = id;
  delete[] d->view_ids;
  d->view_ids = ids;
  ++d->view_count;
  return true;
}

// 1 when the list holds a text attribute named AUTOANN (the sheet-number texts).
bool has_autoann(const attributes* a) {
  for (int k = 0; a && a->items && k < a->count; ++k)
    if (a->items[k].kind == 't' && std::strcmp(a->items[k].name, "AUTOANN") == 0) return true;
  return false;
}

// The sheet number of an AUTOANN text, or -1 when the text gives none.
int sheet_number(gco_block* b, int i) {
  const auto* d = static_cast<const gco::dimension2*>(b->slots[i].record);
  const attributes* a = b->slots[i].attrs;
  // Only text dimensions (type 9) can carry a sheet number, and setting QVL_IGNORE_SHT_NO switches
  // the lookup off, so drawings keep their temporary names until the final numbering.
  if (d->dim_type != 9 || !a || std::getenv("QVL_IGNORE_SHT_NO")) return -1;
  for (int k = 0; k < a->count; ++k) {
    const attribute& at = a->items[k];
    if (at.kind != 't' || std::strcmp(at.name, "AUTOANN") != 0 || at.count != 1 || !at.values || !at.values[0].t)
      continue;
    const char* value = at.values[0].t;
    if (std::strcmp(value, "BLATT") != 0 && std::strcmp(value, "SHEET-NO-QTB-GLOBAL-TN") != 0) continue;
    // The number is taken only from a text made of one block, one string and one line; a longer
    // layout is passed over and the next attribute is tried.
    if (d->ntext != 1 || !d->text || !d->text[0] || d->text[0]->nstxt != 1 || !d->text[0]->stxt) continue;
    const gco::stxt* s = d->text[0]->stxt[0];
    if (!s || s->nline != 1 || !s->string || s->string->nchars > 19) continue;
    const gco::dim2_string* str = s->string;
    // An empty text gives 0, a text that does not start with a digit gives 1, and otherwise the
    // leading digits count: "12a" gives 12.
    int n = 0;
    if (str->nchars <= 0 || !str->gco_chars) {
      n = 0;
    } else if (str->gco_chars[0] < '0' || str->gco_chars[0] > '9') {
      n = 1;
    } else {
      for (int c = 0; c < str->nchars && str->gco_chars[c] >= '0' && str->gco_chars[c] <= '9'; ++c)
        n = n * 10 + (str->gco_chars[c] - '0');
    }
    progress_info("Drawing sheet number (AUTOANN property %s) = %d\n", value, n);
    return n;
  }
  return -1;
}

// Model entities visible in view `number` by an "ENT VIS ATTR" get one for `copy` too.
void copy_entity_vis(gco_block* b, int number, int copy) {
  for (int i = 0; i < b->count; ++i) {
    gco_slot& s = b->slots[i];
    if (s.id < 0 || !s.header || s.header->realm != 'm' || !s.attrs) continue;
    // The count is taken before anything is appended, so the new attributes are not examined in
    // their turn.
    const int n = s.attrs->count;
    for (int k = 0; k < n; ++k) {
      // Held by value, because appending may move the item array that a reference would point
      // into.
      const attribute src = s.attrs->items[k];
      if (src.code != ATTR_CODE_ENT_VIS || src.count < 1 || !src.values || src.values[0].i != number) continue;
      if (append_attribute(&s.attrs, &src) != 0) {
        progress_error("Error - creating temp attr\n");
        continue;
      }
      // The appended attribute is the last in the list; it is turned from a copy of the source
      // into the entry for the new view.
      attribute& last = s.attrs->items[s.attrs->count - 1];
      last.values[0].i = copy;
      if (last.count > 4) {
        last.values[2].d = src.values[2].d;
        last.values[4].d = src.values[4].d;
      }
    }
  }
}

// Slot dst (empty) takes copies of the view in src: record, header, relations and
// attributes, each mask with its own bit string. 0, or -1 with dst left empty.
int copy_view_slot(gco_block* b, int src, int dst) {
  gco_slot& from = b->slots[src];
  // Everything is assembled in a local slot and stored only when complete, so a failure part way
  // leaves the block unchanged. The caller provides the room for dst and raises the block's count
  // afterwards.
  gco_slot to;
  to.id = dst + kNewOffset;
  to.header = copy_entity_header(&from.header);
  gco::view* source = static_cast<gco::view*>(from.record);
  to.record = copy_view(&source);
  bool ok = to.header && to.record;
  // Missing relations or attributes are not an error; the copy then has none either.
  if (ok && from.rels) ok = (to.rels = copy_relations(&from.rels)) != nullptr;
  if (ok && from.attrs) ok = (to.attrs = copy_attributes(&from.attrs)) != nullptr;
  if (ok) {
    // The copies keep the masks' kind.
    for (int k = 0; to.attrs && to.attrs->items && k < to.attrs->count; ++k)
      if (to.attrs->items[k].code == ATTR_CODE_BITMASK) to.attrs->items[k].kind = from.attrs->items[k].kind;
    b->slots[dst] = to;
    return 0;
  }
  // Only the parts that were actually made are released.
  if (to.record) {
    auto* v = static_cast<gco::view*>(to.record);
    free_view(&v);
  }
  if (to.header) free_entity_header(&to.header);
  if (to.rels) free_relations(&to.rels);
  if (to.attrs) free_attributes(&to.attrs);
  return -1;
}

}  // namespace

int recognise_kwq_frames(gco_block* block, int view_miptr) {
  if (!block) return 0;
  static const char* const kTags[] = {"zqfra_a", "/kwqg-figures/global/frame", "=KWQG-FIGURES.GLOBAL.FRAME",
                                      "FORM.KWQG"};
  // One instance whose tag starts with a known prefix shows that the frames are already there, and
  // recognition is then not run at all.
  for (int i = 0; i < block->count; ++i) {
    if (!frame_instance(block, i)) continue;
    const std::string tag = detail_tag(block, i);
    for (const char* t : kTags)
      if (begins(tag.c_str(), t)) return 0;
  }
  const int r = recognise_drawing_frames(block, view_miptr);
  // The value -2, which rd_frame_defn_file gives when no definition file is named, passes quietly.
  // Other failures set read_status, yet the function still returns 0.
  if (r != 0 && r != -2) {
    progress_error("Error processing block for frame recognition\n");
    run_status.read_status = 1;
  }
  return 0;
}

int rd_frame_size_file(std::vector<frame_size>& sizes) {
  sizes.clear();
  const char* path = std::getenv("QV_FRAME_SIZE_FILE");
  // An unset variable returns -1 without touching read_status, whereas a named file that cannot be
  // opened marks the read as failed.
  if (!path) {
    progress_error("QV_FRAME_SIZE_FILE not set - no frame size definitions available\n");
    return -1;
  }
  FILE* f = std::fopen(path, "r");
  if (!f) {
    progress_error("Error in frame size file access\n");
    progress_error("file %s cannot be opened\n", path);
    run_status.read_status = 1;
    return -1;
  }
  char line[514];
  while (std::fgets(line, sizeof line, f)) {
    const size_t len = std::strlen(line);
    // The rest of an overlong line is passed over, never read as a line of its own.
    if (len > 0 && line[len - 1] != '\n' && !std::feof(f)) {
      int c;
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    // Lines holding a lone star are skipped; the second form is the last line of a file that ends
    // without a newline.
    if (std::strcmp(line, "*\n") == 0 || std::strcmp(line, "*") == 0) continue;
    char name[256];
    float v[4];
    // All five fields are required, so headings and short lines drop out here. "A 0 0 420 297"
    // gives offsets 0, 0 for the lower left corner and 420, 297 for the upper right. The width 255
    // leaves room for the terminator.
    if (std::sscanf(line, "%255s %f %f %f %f", name, &v[0], &v[1], &v[2], &v[3]) != 5) continue;
    frame_size s;
    s.name = name;
    s.dx0 = v[0];
    s.dy0 = v[1];
    s.dx1 = v[2];
    s.dy1 = v[3];
    // Running out of memory empties the list and closes the file, so a caller does not see half of
    // the sizes.
    try {
      sizes.push_back(s);
    } catch (const std::bad_alloc&) {
      run_status.read_status = 1;
      sizes.clear();
      std::fclose(f);
      return -1;
    }
  }
  std::fclose(f);
  return 0;
}

int frame_instance_view_fit(gco_block* block, int drawing, int instance, const frame_size& size) {
  const auto* dt = static_cast<const gco::ditto*>(block->slots[instance].record);
  // The size offsets are relative to the instance's position: placed at 100, 50 with offsets 0, 0,
  // 420, 297 the frame covers 100 to 520 by 50 to 347.
  const double box[4] = {dt->transform[9] + size.dx0, dt->transform[10] + size.dy0, dt->transform[9] + size.dx1,
                         dt->transform[10] + size.dy1};
  // The result is 2 as soon as one view crosses the border, 1 when at least one view is inside and
  // none crosses, and 0 when no view touches the frame.
  int fit = 0;
  for (int v : drawing_views(block, drawing)) {
    const gco::view* rec = view_at(block, v);
    if (view_inside(rec, box))
      fit = 1;
    else if (view_overlaps(rec, box))
      return 2;
  }
  return fit;
}

int entity_in_frame_extents(int type, const double e[6], const double box[4]) {
  // Both corners must be within the box, borders included; the z values in e[2] and e[5] play no
  // part.
  if (e[0] >= box[0] && e[0] <= box[2] && e[3] >= box[0] && e[3] <= box[2] && e[1] >= box[1] && e[1] <= box[3] &&
      e[4] >= box[1] && e[4] <= box[3])
    return 1;
  // With the variable set, a dimension that sticks out still belongs to the frame if its middle is
  // inside: x from 90 to 130 against a right border of 120 has its middle at 110.
  if (type == GCO_DIMENSION2 && std::getenv("QVL_DIM_MID_EXTENTS_PT")) {
    const double cx = (e[0] + e[3]) / 2, cy = (e[1] + e[4]) / 2;
    if (cx >= box[0] && cx <= box[2] && cy >= box[1] && cy <= box[3]) return 1;
  }
  return 0;
}

int next_free_drawing_number(gco_block* block, const std::vector<int>& old_drawings,
                             const std::vector<int>& new_drawings) {
  // What is returned is the highest number taken, and the caller adds 1. With D3 and D7 present
  // and two new drawings still on Z names the result is 9, so the caller uses D10.
  int n = 0;
  auto scan = [&](int i) {
    const char* name = drawing_at(block, i)->name;
    // Only a D followed by nothing but digits counts; "D12a" is ignored.
    if (!name || name[0] != 'D' || !name[1]) return;
    for (const char* c = name + 1; *c; ++c)
      if (*c < '0' || *c > '9') return;
    n = std::max(n, std::atoi(name + 1));
  };
  for (int i : old_drawings) scan(i);
  for (int i : new_drawings) scan(i);
  // Each drawing still on a Z name will need a D number later, so one is held back for it.
  int temporary = 0;
  for (int i : new_drawings) temporary += begins(drawing_at(block, i)->name, "Z") ? 1 : 0;
  return n + temporary;
}

int copy_view_vis_masks(attributes* list) {
  for (int k = 0; list && list->items && k < list->count; ++k) {
    attribute& a = list->items[k];
    if (a.code != ATTR_CODE_BITMASK || a.count != 2 || a.kind != 'i' || !a.values || !a.values[1].bits) continue;
    const int bytes = bitmask_bytes(a.values[0].i);
    // At least one byte is allocated even for an empty mask, so the mask still has a block of its
    // own.
    auto* copy = new (std::nothrow) unsigned char[static_cast<size_t>(bytes > 0 ? bytes : 1)];
    if (!copy) return -1;
    std::memcpy(copy, a.values[1].bits, static_cast<size_t>(bytes > 0 ? bytes : 0));
    // The former bits are replaced without being freed, so they must still belong to another list.
    // If a later allocation fails, masks handled before it keep their own copies and the rest
    // still share theirs.
    a.values[1].bits = copy;
  }
  return 0;
}

void repoint_dim_views(gco::dimension2* d, const std::vector<std::pair<int, int>>& pairs) {
  if (!d) return;
  for (const auto& p : pairs)
    if (d->picture_number == p.first) {
      d->picture_number = p.second;
      // The first matching pair ends the search, so a number just replaced is not run through the
      // remaining pairs.
      break;
    }
  for (int k = 0; d->datum && k < d->ndatum; ++k) {
    gco::dim_datum* e = d->datum[k];
    if (!e) continue;
    for (const auto& p : pairs)
      if (e->picture == p.first) {
        e->picture = p.second;
        break;
      }
  }
}

int draw_scale_entities(gco_block* block) {
  if (!block) return 0;
  // Gathered over the whole block, so draw-scale views that no drawing lists are deleted at the
  // end as well.
  std::vector<int> views;
  for (int i = 0; i < block->count; ++i)
    if (live_slot(block, i, GCO_VIEW) && block->slots[i].id >= 0) views.push_back(i);
  for (int di = 0; di < block->count; ++di) {
    if (!live_slot(block, di, GCO_DRAWING) || block->slots[di].id < 0) continue;
    gco::drawing* d = drawing_at(block, di);
    for (int vi : drawing_views(block, di)) {
      const gco::view* v = view_at(block, vi);
      if (!begins(v->name, "&")) continue;
      // The scale is the text after the '&': "&0.5" gives 0.5. A name without a positive number
      // leaves the view's entities alone.
      const double s = std::strtod(v->name + 1, nullptr);
      for (int i = 0; s > 0 && i < block->count; ++i) {
        gco_slot& e = block->slots[i];
        if (e.id < 0 || !e.header || e.header->realm != 'v' || e.header->realm_id != v->number) continue;
        const char* word = "unsupported entity";
        int r = -1;
        switch (e.header->type) {
          case GCO_POINT: word = "Point"; r = scale_point(s, s, s, static_cast<gco::point*>(e.record)); break;
          case GCO_CONIC: word = "Conic"; r = scale_conic(s, s, s, static_cast<gco::conic*>(e.record)); break;
          case GCO_STRING: word = "String"; r = scale_string(s, s, s, static_cast<gco::string*>(e.record)); break;
          case GCO_TEXT: word = "Text"; r = scale_text(s, s, s, static_cast<gco::text*>(e.record)); break;
          case GCO_PCURVE: word = "Pcurve"; r = scale_pcurve(s, s, s, static_cast<gco::pcurve*>(e.record)); break;
          case GCO_DIMENSION2: {
            word = "Dimension";
            auto* dim = static_cast<gco::dimension2*>(e.record);
            r = dim ? scale_dimension2(s, s, s, dim) : -1;
            // For texts the block's rotation is worked into its origin and base angle. With a
            // quarter turn the origin 2, 0, 0 becomes 0, 2, 0 and the angle grows by pi/2.
            for (int t = 0; r == 0 && dim->dim_type == 9 && dim->text && t < dim->ntext; ++t) {
              gco::Gco_char_block2* tb = dim->text[t];
              if (!tb) continue;
              // The products go to a temporary, because each of the three rows needs the old
              // origin.
              double p[3];
              for (int r3 = 0; r3 < 3; ++r3)
                p[r3] = tb->orient[r3][0] * tb->origin[0] + tb->orient[r3][1] * tb->origin[1] +
                        tb->orient[r3][2] * tb->origin[2];
              for (int c = 0; c < 3; ++c) tb->origin[c] = p[c];
              tb->params.base_angle += std::atan2(tb->orient[1][0], tb->orient[0][0]);
            }
            break;
          }
          case GCO_XHATCH:
            word = "Xhatch";
            r = scale_xhatch_lines(s, s, s, static_cast<gco::xhatch*>(e.record));
            break;
          default: break;
        }
        if (r != 0) {
          progress_error("Error scaling %s gco id %d\n", word, i);
          run_status.read_status = 1;
        } else {
          progress_info("DRAW SCALE mode %s gco id %d scaled onto drawing\n", word, i);
        }
        // The entity changes over to the drawing even when scaling failed, so an unsupported type
        // ends up there at its old size.
        e.header->realm = 'd';
        e.header->realm_id = d->number;
      }
      progress_warn("Warning - DRAW SCALE mode entities have been scaled onto drawing\n");
      progress_warn("   for drawing %s and scale %s\n", d->name ? d->name : "", v->name + 1);
      remove_view_id(d, block->slots[vi].id);
    }
  }
  // The views are deleted only after all drawings are done, because the loop above still needs
  // their names and numbers, possibly for a second drawing that lists the same view.
  for (int vi : views) {
    const gco::view* v = view_at(block, vi);
    if (!v || !begins(v->name, "&")) continue;
    progress_info("View id %d name %s deleted\n", vi, v->name);
    clear_gco_entity(block->slots, vi);
  }
  return 0;
}

int split_drawing_at_frame(gco_block* block, int drawing, std::string& name, int instance, const frame_size& size,
                           const std::vector<int>& frames, std::vector<int>& old_drawings,
                           std::vector<int>& new_drawings) {
  if (!ensure_room(block)) return -1;
  auto* dt = static_cast<gco::ditto*>(block->slots[instance].record);
  // The box is worked out now, in the old drawing's coordinates, because the instance's own
  // position is overwritten further down.
  const double X0 = dt->transform[9] + size.dx0, Y0 = dt->transform[10] + size.dy0;
  const double X1 = dt->transform[9] + size.dx1, Y1 = dt->transform[10] + size.dy1;
  const double box[4] = {X0, Y0, X1, Y1};

  const int ns = block->count;
  gco::drawing* src = drawing_at(block, drawing);
  gco::drawing* nd = copy_drawing(&src);
  entity_header* nh = copy_entity_header(&block->slots[drawing].header);
  // Up to this point the block is unchanged, so a failed copy only has to release what was made.
  if (!nd || !nh) {
    if (nd) free_drawing(&nd);
    if (nh) free_entity_header(&nh);
    progress_error("Error in gco_block increase - memory allocation failure\n");
    return -1;
  }
  // The copied view list is dropped; views are added one at a time as they are moved or cut.
  delete[] nd->view_ids;
  nd->view_ids = nullptr;
  nd->view_count = 0;
  nd->number = ns + kNewOffset;
  nd->extents.min_extent = {0, 0};
  nd->extents.max_extent = {X1 - X0, Y1 - Y0};
  gco_slot& slot = block->slots[ns];
  slot.id = ns + kNewOffset;
  slot.second_id = -1;
  slot.header = nh;
  slot.record = nd;
  block->count = ns + 1;
  new_drawings.push_back(ns);
  const int number = nd->number;
  block->slots[instance].header->realm_id = number;
  // This puts the frame's lower left corner at the origin of the new drawing, since the position
  // plus the offset gives 0.
  dt->transform[9] = -size.dx0;
  dt->transform[10] = -size.dy0;

  std::vector<std::pair<int, int>> pairs;
  for (int vi : drawing_views(block, drawing)) {
    gco::view* v = view_at(block, vi);
    if (view_inside(v, box)) {
      remove_view_id(drawing_at(block, drawing), block->slots[vi].id);
      append_view_id(drawing_at(block, ns), block->slots[vi].id);
      v->drawing_id = block->slots[ns].id;
      // The whole view shifts with the frame: with X0 at 100, a view from 150 to 300 now runs from
      // 50 to 200.
      v->extents.min_extent.x -= X0;
      v->extents.max_extent.x -= X0;
      v->model_origin.x -= X0;
      v->extents.min_extent.y -= Y0;
      v->extents.max_extent.y -= Y0;
      v->model_origin.y -= Y0;
      progress_info("View %d moved to new drawing %d\n", vi, ns);
      continue;
    }
    if (!view_overlaps(v, box)) continue;
    if (!ensure_room(block)) return -1;
    const int cs = block->count;
    if (copy_view_slot(block, vi, cs) != 0) {
      progress_error("Error in gco_block increase - memory allocation failure\n");
      return -1;
    }
    block->count = cs + 1;
    // Fetched again because making room may have moved the slots.
    v = view_at(block, vi);
    gco::view* c = view_at(block, cs);
    append_view_id(drawing_at(block, ns), block->slots[cs].id);
    c->drawing_id = block->slots[ns].id;
    progress_info("New view %d created for new drawing %d from a portion of view %d\n", cs, ns, vi);
    // The portion is clipped to the frame and shifted: for a frame from 100 to 520, a view from 60
    // to 700 becomes 0 to 420. The source view keeps its extents, so another frame can take its
    // own portion.
    c->extents.min_extent.x = v->extents.min_extent.x > X0 ? v->extents.min_extent.x - X0 : 0;
    c->extents.max_extent.x = v->extents.max_extent.x > X1 ? X1 - X0 : v->extents.max_extent.x - X0;
    c->extents.min_extent.y = v->extents.min_extent.y > Y0 ? v->extents.min_extent.y - Y0 : 0;
    c->extents.max_extent.y = std::min(Y1, v->extents.max_extent.y) - Y0;
    c->model_origin.x -= X0;
    c->model_origin.y -= Y0;
    // The list was sized before this pass added any slots, so it is extended to the present count.
    if (static_cast<int>(portions.size()) < block->count) portions.resize(static_cast<size_t>(block->count), -1);
    int& k = portions[static_cast<size_t>(vi)];
    k = k < 0 ? 1 : k + 1;
    // Portions of view 5 are numbered 100005, 200005 and so on, which keeps several cuts of one
    // view apart.
    c->number = v->number + k * kNewOffset;
    copy_entity_vis(block, v->number, c->number);
    pairs.emplace_back(v->number, c->number);
  }

  const int owner = drawing_at(block, drawing)->number;
  int sheet = -1;
  const double rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double move[3] = {-X0, -Y0, 0.0};
  const gco_transform shift = make_gco_transform(rot, 1.0, move);
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || !s.record || s.header->realm != 'd' || s.header->realm_id != owner) continue;
    const int type = s.header->type;
    if (type == GCO_BSOLID || type == GCO_OSOLID || type == GCO_DETAIL) continue;
    double e[6];
    if (type == GCO_DITTO) {
      bool is_frame = false;
      for (int f : frames) is_frame = is_frame || f == i;
      // Other frame instances stay behind even when they lie inside this box; each is moved by its
      // own split.
      if (is_frame) continue;
      const auto* p = static_cast<const gco::ditto*>(s.record);
      // An instance is judged by its insertion point, widened by 0.01 each way, not by the size of
      // its figure.
      const double q[6] = {p->transform[9] - 0.01, p->transform[10] - 0.01, 0,
                           p->transform[9] + 0.01, p->transform[10] + 0.01, 0};
      std::memcpy(e, q, sizeof e);
    } else if (get_range_extents(block, i, i + 1, 'd', owner, 0, e) != 0) {
      // An entity whose extents cannot be found stays on the old drawing.
      continue;
    }
    if (!entity_in_frame_extents(type, e, box)) continue;
    s.header->realm_id = number;
    transform_entity_scaled(block, i, shift);
    if (type != GCO_DIMENSION2) continue;
    auto* dim = static_cast<gco::dimension2*>(block->slots[i].record);
    if (dim->dim_type == 9 && has_autoann(s.attrs)) {
      const int n = sheet_number(block, i);
      if (n < 0) continue;
      sheet = n;
      // A sheet number replaces the temporary name, and the caller sees the change because the
      // name is passed by reference.
      name = "D" + std::to_string(n);
      // Old drawings already using this name make way. The one being split is in the list too, so
      // it can be renamed here and again below.
      for (int o : old_drawings) {
        gco::drawing* od = drawing_at(block, o);
        if (!od->name || name != od->name) continue;
        const std::string renamed = "D" + std::to_string(next_free_drawing_number(block, old_drawings, new_drawings) + 1);
        progress_warn("Warning - Old draw '%s' renamed to '%s' to avoid clash\n", od->name, renamed.c_str());
        set_name(od, renamed);
      }
    } else if (!pairs.empty()) {
      repoint_dim_views(dim, pairs);
    }
  }

  gco::drawing* n = drawing_at(block, ns);
  if (begins(name.c_str(), "Z"))
    progress_info("New drawing %d created - temporary name %s\n", ns, name.c_str());
  else
    progress_info("New drawing %d created - name %s\n", ns, name.c_str());
  set_name(n, name);

  gco::drawing* d = drawing_at(block, drawing);
  const std::string old = d->name ? d->name : "";
  // A drawing cut several times is renamed at its first cut only, because the name then already
  // starts with QV0.
  if (!begins(old.c_str(), "QV0")) {
    char buf[64];
    // A lone drawing becomes QV0. With several, the sheet number tells them apart, as in QV0-3;
    // without one the digits of the temporary name are used after an extra 0, so Z2 gives QV0-02.
    if (old_drawings.size() == 1) {
      progress_info("Original drawing name %s renamed QV0\n", old.c_str());
      set_name(d, "QV0");
    } else if (sheet >= 0) {
      progress_info("Original drawing name %s renamed QV0-%d\n", old.c_str(), sheet);
      std::snprintf(buf, sizeof buf, "QV0-%d", sheet);
      set_name(d, buf);
    } else {
      const int k = std::atoi(name.c_str() + (name.empty() ? 0 : 1));
      progress_info("Original drawing name %s renamed QV0-0%d\n", old.c_str(), k);
      std::snprintf(buf, sizeof buf, "QV0-0%d", k);
      set_name(d, buf);
    }
  }
  return 0;
}

int split_drawings_at_frames(gco_block* block) {
  if (!block) return 0;
  std::vector<int> old_drawings;
  // Taken before any split, so that drawings made by this pass are not split in their turn.
  for (int i = 0; i < block->count; ++i)
    if (live_slot(block, i, GCO_DRAWING) && block->slots[i].id >= 0) old_drawings.push_back(i);
  std::vector<frame_size> sizes;
  // Having no sizes to work with is not a failure: the drawings simply stay whole.
  if (rd_frame_size_file(sizes) != 0 || sizes.empty()) return 0;
  portions.assign(static_cast<size_t>(block->count), -1);

  struct record {
    int instance, drawing, entry, fit;
  };
  std::vector<record> recs;
  std::vector<int> frames;
  for (int i = 0; i < block->count; ++i) {
    if (!frame_instance(block, i)) continue;
    const std::string tag = detail_tag(block, i);
    int entry = -1;
    for (size_t k = 0; k < sizes.size() && entry < 0; ++k)
      if (sizes[k].name == tag) entry = static_cast<int>(k);
    if (entry < 0) continue;
    int drawing = -1;
    // The instance names its drawing by number, while the record keeps the slot.
    for (int o : old_drawings)
      if (drawing_at(block, o)->number == block->slots[i].header->realm_id) {
        drawing = o;
        break;
      }
    if (drawing < 0) continue;
    // The fit is measured before the first cut, since the cuts move views and shift their extents.
    recs.push_back({i, drawing, entry, frame_instance_view_fit(block, drawing, i, sizes[static_cast<size_t>(entry)])});
    frames.push_back(i);
  }

  std::vector<int> new_drawings;
  int k = 0;
  // Frames that no view crosses are cut in the first round, the others in the second. By then
  // views wholly inside a first-round frame have left the old drawing and cannot be copied as
  // portions of a neighbouring one.
  for (int round = 0; round < 2; ++round)
    for (const record& r : recs) {
      if ((r.fit == 2) != (round == 1)) continue;
      progress_info("Multiple frame %s identified for instance %d\n", sizes[static_cast<size_t>(r.entry)].name.c_str(),
                    r.instance);
      std::string name = "Z" + std::to_string(++k);
      if (split_drawing_at_frame(block, r.drawing, name, r.instance, sizes[static_cast<size_t>(r.entry)], frames,
                                 old_drawings, new_drawings) != 0) {
        // Cuts already made stay in the block; only the shared counts are dropped.
        portions.clear();
        return -1;
      }
    }

  // The lowest D number still to be tried; it rises through the loop, so later drawings get higher
  // numbers.
  int h = 1;
  for (int nd : new_drawings) {
    gco::drawing* d = drawing_at(block, nd);
    if (begins(d->name, "Z")) {
      // Each pass steps over a number taken by an old or new drawing. With D4 among the old ones
      // and h at 1, h rises to 4, is found taken, and the drawing becomes D5.
      for (size_t pass = 0; pass < new_drawings.size(); ++pass) {
        bool marked = false;
        for (int o : old_drawings) {
          const char* on = drawing_at(block, o)->name;
          if (!begins(on, "D")) continue;
          const int n = std::atoi(on + 1);
          if (n >= h) {
            h = n;
            marked = true;
          }
        }
        if (!marked) {
          const std::string want = "D" + std::to_string(h);
          for (int o : new_drawings) marked = marked || (drawing_at(block, o)->name && want == drawing_at(block, o)->name);
        }
        if (!marked) break;
        ++h;
      }
      // Copied out because set_name deletes the text that the message below still needs.
      const std::string temporary = d->name;
      const std::string final_name = "D" + std::to_string(h);
      set_name(d, final_name);
      progress_info("New drawing %d with temporary name %s renamed to %s\n", nd, temporary.c_str(), final_name.c_str());
    }
    ++h;
  }

  portions.clear();
  for (int o : old_drawings) {
    gco::drawing* d = drawing_at(block, o);
    if (!begins(d->name, "QV")) continue;
    // The drawing's own entities follow its new number.
    const int from = d->number;
    // The new number moves down by the offset, so 12 becomes -99988. Entities in realm 'd' that
    // carried the old number are changed along with it, or they would lose their drawing.
    d->number -= kNewOffset;
    for (int i = 0; i < block->count; ++i) {
      gco_slot& s = block->slots[i];
      if (s.id >= 0 && s.header && s.header->realm == 'd' && s.header->realm_id == from) s.header->realm_id = d->number;
    }
  }
  return 0;
}
