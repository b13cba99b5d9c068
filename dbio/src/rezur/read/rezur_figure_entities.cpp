/*
 * Reads single REZUR entities into GCO records or attribute lists, and replaces loose
 * drawing-frame geometry in a GCO block with a detail and its instances. The readers share one
 * current record: open_entity selects the realm and loads the record, decoders work on it, and
 * release_entity closes it, so a second entity is opened only after the first is released. The
 * frame part works on the block alone: an anchor text gives an offset, the other templates are
 * matched at that offset, and a recognised frame is swapped for an instance.
 */
#include "dbio/src/rezur/read/rezur_figure_entities.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "dbio/src/rezur/dex/dex_file.h"
#include "dbio/src/rezur/figures/nfig_reports.h"
#include "dbio/src/rezur/read/rezur_figure_records.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_properties.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"

namespace {

constexpr int REZUR_FIGURE = 80;
constexpr int REZUR_DESIGN_INSTANCE = 83;
constexpr int REZUR_TEXT_NODE = 82;
constexpr int REZUR_NODAL_TEXT = 86;
constexpr int REZUR_RELATION = 87;
constexpr int REZUR_PLANE = 112;
constexpr int NLINE_FIGURE_LIST = -17151;
constexpr int CPL_MATRIX_KIND = 1121;

// Set while a record of the drawing realm is open, so that its release makes the model
// realm the active one again.
bool drawing_record_open = false;

// Opens entity miptr with data and readies its buffer. A drawing's own entity is found in
// the drawing realm, by its place there; any other number in the active realm. [out]
// length. 0, or -1 with no record left open (and the model realm active again after a
// drawing-realm number).
int open_entity(int miptr, int* length) {
  int entry = 0;
  const int realm = select_entity_realm(miptr, true, &entry);
  if (realm < 0) return -1;
  const bool drawing = realm == 1;
  int status = 0;
  // The tests run left to right, so the length is known to be positive before it sizes the
  // buffers. The 2LL makes the product 64-bit; in plain int a length of 1073741824 would already
  // overflow when doubled.
  if (open_entity_record(entry, length, &status) != 0 || status != 0 || *length <= 0 ||
      alloc_record_buffers(2LL * *length) != 0) {
    close_entity_record();
    if (drawing) select_model_realm();
    return -1;
  }
  // Set only on success. The failure path above has already closed the record and restored the
  // realm, so a caller that got -1 must not call release_entity.
  drawing_record_open = drawing;
  return 0;
}

// Counterpart of a successful open_entity, needed on each path out of a reader. The flag is a
// single one, not a stack, so nested opens would lose track of which realm to restore.
void release_entity() {
  free_record_buffers();
  close_entity_record();
  if (drawing_record_open) select_model_realm();
  drawing_record_open = false;
}

bool is_figure_type(int type) { return type == REZUR_FIGURE || type == REZUR_DESIGN_INSTANCE; }

// Calls visit() with each sub-record of the type current, from the record's first.
void for_each_subrecord(int type, const std::function<void()>& visit) {
  // The call with -1 rewinds the search to the start of the record. Without it a second pass over
  // the same record would carry on from where the previous one stopped.
  int found = 0, length = 0, status = 0;
  rd_find_record_4x(-1, &found, &length, &status);
  while (rd_find_record_4x(type, &found, &length, &status) == 0) visit();
}

// One integer attribute with flag 'u', appended to *list (set when it has none).
void add_link_attribute(attributes** list, int32_t code, const char* name, const std::vector<int32_t>& values) {
  attribute_group g;
  g.code = code;
  g.flag = ATTR_UNKNOWN;
  g.name = name;
  g.kind = 'i';
  g.count = static_cast<int>(values.size());
  g.values = values.data();
  // A failed creation returns silently and the link is left out; the callers still report success.
  attributes* made = create_attributes(1902, 1, &g);
  if (!made) return;
  // The first attribute becomes the list itself and must not be freed here. A later one is merged
  // into the existing list, after which the separate piece is released.
  if (!*list) {
    *list = made;
    return;
  }
  modify_attributes(list, 99, &made);
  free_attributes(&made);
}

// Opens the entity, runs decode over it, closes it. -1 when it cannot be opened.
int read_links(int miptr, const std::function<void()>& decode) {
  // The result tells only whether the entity could be opened. An entity without the wanted
  // sub-record also gives 0, with *list unchanged, so callers must look at the list to learn
  // whether a link was found.
  int length = 0;
  if (open_entity(miptr, &length) != 0) return -1;
  decode();
  release_entity();
  return 0;
}

}  // namespace

// ---- routed-system links ------------------------------------------------------------------

int RD_cnode_parent_4x(int miptr, attributes** list) {
  return read_links(miptr, [&] {
    for_each_subrecord(128, [&] {
      int io = 0, conn[4], v4 = 0, parent = 0;
      // Zero or negative parents are dropped. The attribute is added per sub-record, so an entity
      // with two such sub-records yields two attributes.
      if (decode_cnode_directions(0, &io, conn, &v4, &parent) == 0 && parent > 0)
        add_link_attribute(list, 160309, "PARENT_NFIG_MIPTR", {parent});
    });
  });
}

int RD_cnode_nlines_4x(int miptr, attributes** list) {
  return read_links(miptr, [&] {
    for_each_subrecord(672, [&] {
      std::vector<int> nlines;
      if (read_cnode_nline_list(0, nlines) == 0 && !nlines.empty())
        add_link_attribute(list, 7032009, "CNODE_NLINE_MIPTRS", std::vector<int32_t>(nlines.begin(), nlines.end()));
    });
  });
}

int RD_nline_cnodes_4x(int miptr, attributes** list) {
  return read_links(miptr, [&] {
    for_each_subrecord(704, [&] {
      int a = 0, b = 0;
      if (read_nline_cnode_pair(0, &a, &b) != 0) return;
      std::vector<int32_t> v;
      // Either end may be absent: the pair (0, 45) gives the one-value attribute {45}, (12, 45)
      // gives {12, 45}, and (0, 0) gives none. With a single value the attribute does not tell
      // which end it came from.
      if (a > 0) v.push_back(a);
      if (b > 0) v.push_back(b);
      if (!v.empty()) add_link_attribute(list, 170209, "NLINE_CNODE_MIPTRS", v);
    });
  });
}

int RD_nline_ntext_4x(int miptr, attributes** list) {
  return read_links(miptr, [&] {
    for_each_subrecord(544, [&] {
      int a = 0, b = 0;
      if (read_nline_ntext_pair(0, &a, &b) == 0 && a > 0)
        add_link_attribute(list, 120309, "NLINE_NTEXT_MIPTR", {a});
    });
  });
}

int RD_nline_nfig_4x(int miptr, attributes** list) {
  return read_links(miptr, [&] {
    // Lives outside the visit so that the last positive number over all matching lists wins, and
    // one attribute is added at the end. Lists {5, 0} and {9, -1} give 9.
    int kept = 0;
    for_each_subrecord(2304, [&] {
      int code = 0, second = 0;
      std::vector<int> values;
      if (read_entity_list_subrecord(0, &code, &second, values) != 0) return;
      // Only the low 16 bits of the code count, read as a signed number: low bits of 48385 become
      // 48385 - 65536 = -17151 and match. Comparing the masked value without the cast would never
      // match the negative constant.
      if (static_cast<int16_t>(code & 0xFFFF) != NLINE_FIGURE_LIST) return;
      for (int v : values)
        if (v > 0) kept = v;
    });
    if (kept > 0) add_link_attribute(list, 120111, "NLINE_NFIG_MIPTR", {kept});
  });
}

// ---- texts --------------------------------------------------------------------------------

int has_printable_text(int miptr, const gco::dimension2* text) {
  // A null text, or one without blocks, falls through to the warning and gives 0, just like a text
  // made only of blanks.
  if (text && text->text) {
    for (int t = 0; t < text->ntext; ++t) {
      const gco::Gco_char_block2* block = text->text[t];
      if (!block || !block->stxt) continue;
      for (int s = 0; s < block->nstxt; ++s) {
        const gco::stxt* sub = block->stxt[s];
        if (!sub || !sub->string || !sub->string->gco_chars) continue;
        const int font = sub->params.font_id;
        // With the option on, any character in a font from 96 to 127 counts, whatever its code. In
        // other cases only codes 33 to 185 do, so a space (32) does not keep a text alive.
        const bool any_counts = read_options.kwq && font >= 96 && font <= 127;
        for (int c = 0; c < sub->string->nchars; ++c) {
          const int code = sub->string->gco_chars[c];
          if (any_counts || (code >= 33 && code <= 185)) return 1;
        }
      }
    }
  }
  progress_warn("<INFO> - Warning, text entity (miptr %d) ignored, since no printable characters\n", miptr);
  return 0;
}

// Ties a nodal text to its text node: the node's properties and number go onto the text's slot.
// Each path returns 0, so the result does not say whether a node was found.
int check_nodal_text_4x(int miptr, gco_block* block, int slot) {
  if (!block || slot < 0 || slot >= block->count) return 0;
  int length = 0;
  if (open_entity(miptr, &length) != 0) return 0;
  if (rezur_cursor.entity_type != REZUR_NODAL_TEXT) {
    release_entity();
    return 0;
  }
  progress_debug("INFO : text (gco id %d) miptr %d is nodal text (reading_fig = %d) ", slot, miptr,
                 rezur_reading_figure_part);
  int tnode = -1, second = 0;
  const int found = read_nline_ntext_pair(1, &tnode, &second);
  // The text's record has to be closed before the node is opened below, since both would use the
  // same cursor, buffers and realm flag. The node number is already held in a local variable.
  release_entity();
  if (found != 0 || tnode <= 0) {
    progress_debug(" - no associated tnode\n");
    return 0;
  }
  // A text node that cannot be read still names the text's node; one of another type not.
  if (open_entity(tnode, &length) == 0) {
    const int type = rezur_cursor.entity_type;
    release_entity();
    if (type != REZUR_TEXT_NODE) return 0;
  }
  progress_debug(" - WITH associated tnode (%d)\n", tnode);
  add_rezur_properties(block, slot, tnode);
  add_int_attribute_u(block, slot, 20120615, "TNODE", tnode);
  // The node is stored negated, so node 310 becomes -310.
  block->slots[slot].second_id = -tnode;
  return 0;
}

// ---- figures and relations ----------------------------------------------------------------

namespace {

// Opens a figure record (80 or 83) for a figure reader; a hybrid one is refused with the
// reader's message. 0, or -1 with nothing open.
int open_figure(int miptr, const char* hybrid_message, int* length) {
  if (open_entity(miptr, length) != 0) return -1;
  if (!is_figure_type(rezur_cursor.entity_type)) {
    release_entity();
    return -1;
  }
  // A null message switches this refusal off, which is how report_figure_instance_4x lets
  // parametric figures through.
  if (hybrid_message && rezur_cursor.entry.parametric) {
    progress_info("%s", hybrid_message);
    release_entity();
    return -1;
  }
  return 0;
}

}  // namespace

int RD_figure_detail_4x(int miptr, gco::detail** detail, std::string& name) {
  int length = 0;
  if (open_figure(miptr, "RD_figure_detail_4x hybrid ent NOT IMPLEMENTED\n", &length) != 0) return -1;
  // The record and name are built in locals and handed over only after the read succeeded, so on
  // -1 the caller's pointer and string keep their old values. On success the caller receives the
  // detail.
  gco::detail* d = nullptr;
  std::string n;
  const int rc = read_figure_detail(&d, n);
  release_entity();
  if (rc != 0) return -1;
  *detail = d;
  name = n;
  return 0;
}

// Returns 1 when no detail among the first `count` slots carries the name as its tag, 0 when one
// does. The count is capped at the block's own, and a null name or block counts as new. Details
// whose tag cannot be read are passed over.
int is_new_figure_name(const char* name, gco_block* block, int count) {
  if (!name || !block) return 1;
  const int n = std::min(count, block->count);
  for (int k = 0; k < n; ++k) {
    const gco_slot& s = block->slots[k];
    if (!s.header || s.header->type != GCO_DETAIL) continue;
    std::string tag;
    if (get_tag_attr(block, k, tag) == 0 && tag == name) return 0;
  }
  return 1;
}

int RD_figure_instance_4x(int miptr, gco::ditto** ditto, std::string& name) {
  int length = 0;
  if (open_figure(miptr, "RD_figure_instance_4x hybrid ent NOT IMPLEMENTED\n", &length) != 0) return -1;
  gco::ditto* d = nullptr;
  std::string n;
  const int rc = read_figure_instance(&d, n);
  release_entity();
  if (rc != 0) return -1;
  *ditto = d;
  name = n;
  return 0;
}

int find_detail_by_miptr(gco_block* block, int instance, int* detail) {
  if (!block || instance < 0 || instance >= block->count) return -1;
  // The pairing is by equal slot id, and only slots before the instance are searched, so a detail
  // must be placed ahead of its instances. For an instance in slot 7 with id 52, the first detail
  // with id 52 in slots 0 to 6 is returned.
  const int id = block->slots[instance].id;
  for (int k = 0; k < instance; ++k) {
    const gco_slot& s = block->slots[k];
    if (s.header && s.header->type == GCO_DETAIL && s.id == id) {
      *detail = k;
      return 0;
    }
  }
  return -1;
}

int report_figure_instance_4x(int miptr, std::string& name) {
  int length = 0;
  if (open_figure(miptr, nullptr, &length) != 0) return -1;
  if (nfig_report_file) std::fprintf(nfig_report_file, "NFIG MIPTR %d ", miptr);
  std::string n;
  const int rc = write_nfig_report_line(n, length, miptr);
  release_entity();
  // The name is handed back even when the report line failed, unlike in the detail and instance
  // readers.
  name = n;
  return rc == 0 ? 0 : -1;
}

int RD_Relation_4x(int miptr, gco::detail** detail) {
  int length = 0;
  if (open_entity(miptr, &length) != 0) return -1;
  if (rezur_cursor.entity_type != REZUR_RELATION) {
    release_entity();
    return -1;
  }
  if (rezur_cursor.entry.parametric) {
    // A parametric relation is never decoded. It ends in -1 in either case; the lookup only
    // supplies the type for the message.
    int type = 0, index = 0;
    if (find_parametric_entity(miptr, &type, &index, 1) == 0)
      progress_info("RD_Relation_4x hybrid ent type %d NOT IMPLEMENTED\n", type);
    release_entity();
    return -1;
  }
  if (relation_report_file) std::fprintf(relation_report_file, "RELATION MIPTR %d\n", miptr);
  gco::detail* d = nullptr;
  const int rc = read_relation_detail(&d, length);
  release_entity();
  if (rc != 0) return -1;
  *detail = d;
  return 0;
}

// ---- coordinate planes and colours ----------------------------------------------------------

int cpl_axis_system(const char* name, const double v[12], gco::espace** axis) {
  if (!name || !axis) return -1;
  // v holds three rows of four: three direction components followed by that row's offset, which is
  // why the offsets sit at 3, 7 and 11.
  const double* r[3] = {v, v + 4, v + 8};
  const double t[3] = {v[3], v[7], v[11]};
  double matrix[9], origin[3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) matrix[3 * i + j] = r[i][j];
    // Solves R p + t = 0 for p as minus the transpose of R times t, which is right only while the
    // rows are orthonormal. Rows (0,1,0), (-1,0,0), (0,0,1) with t = (2,3,0) give the origin
    // (3,-2,0); putting it back gives -2 + 2 = 0 and -3 + 3 = 0.
    origin[i] = -(t[0] * r[0][i] + t[1] * r[1][i] + t[2] * r[2][i]);
  }
  const std::string full = std::string("CPL_") + name;
  gco::espace* e = create_espace(1800, full.c_str(), origin[0], origin[1], origin[2], 1.0, 1.0, 1.0, matrix);
  if (!e) return -1;
  *axis = e;
  return 0;
}

int RD_cpl_4x(int miptr, gco::espace** axis) {
  if (classify_entity_number(miptr) != 3) return -1;
  int length = 0;
  if (open_entity(miptr, &length) != 0) return -1;
  if (rezur_cursor.entity_type != REZUR_PLANE) {
    release_entity();
    return -1;
  }
  // Keeps a copy of the twelve numbers, because they are used after the record is released. Each
  // further matrix sub-record overwrites it, so the last one counts; an empty vector means none
  // was found.
  std::vector<double> last;
  for_each_subrecord(5056, [&] {
    int kind = 0;
    std::vector<double> reals;
    if (read_word_reals_subrecord(0, 5056, &kind, reals) == 0 && kind == CPL_MATRIX_KIND && reals.size() >= 12)
      last.assign(reals.begin(), reals.begin() + 12);
  });
  release_entity();
  std::string name;
  if (last.empty() || get_cpl_name(miptr, name) != 0) return -1;
  return cpl_axis_system(name.c_str(), last.data(), axis);
}

int RD_entity_colour_4x(int miptr, int* colour) {
  int length = 0;
  if (open_entity(miptr, &length) != 0) return -1;
  // Starts at 0 and the result of the read is not consulted, so the status returned speaks only
  // for opening the entity.
  int c = 0;
  read_entity_colour_number(&c);
  release_entity();
  *colour = c;
  return 0;
}

// ---- drawing frames -----------------------------------------------------------------------

namespace {

constexpr double FRAME_TOLERANCE = 0.001;

// The header test guards the code that follows: same_realm and the type checks dereference
// s.header without testing it, so slots must pass here first.
bool live(const gco_slot& s) { return s.header && s.header->type != 0 && s.record; }

bool is_frame_text(const gco_slot& s) {
  if (!live(s) || s.header->type != GCO_DIMENSION2) return false;
  const auto* d = static_cast<const gco::dimension2*>(s.record);
  return d->dim_type == 9 && d->ntext > 0;
}

bool same_realm(const gco_slot& a, const gco_slot& b) {
  return a.header->realm == b.header->realm && a.header->realm_id == b.header->realm_id;
}

// True for an empty list, so a definition without arcs is not held back by them. One with nothing
// but its anchor text is recognised as soon as that text matches.
template <class T>
bool all_matched(const std::vector<T>& v) {
  for (const T& t : v)
    if (t.matched < 0) return false;
  return true;
}

template <class T>
int matched_count(const std::vector<T>& v) {
  int n = 0;
  for (const T& t : v) n += t.matched >= 0;
  return n;
}

// Every template of the definition matched; or all texts, more than half the lines and at
// least five of them, half the arcs, and the first four lines among them.
bool frame_recognised(const frame_definition& d) {
  if (all_matched(d.texts) && all_matched(d.lines) && all_matched(d.conics)) return true;
  if (!all_matched(d.texts)) return false;
  const int lines = matched_count(d.lines);
  if (lines <= static_cast<int>(d.lines.size()) / 2 || lines < 5) return false;
  if (matched_count(d.conics) < static_cast<int>(d.conics.size()) / 2) return false;
  for (size_t k = 0; k < 4; ++k)
    if (k >= d.lines.size() || d.lines[k].matched < 0) return false;
  return true;
}

// Scans the block for the templates of d other than the anchor (slot `anchor`, offset u).
void match_frame_templates(gco_block* block, int anchor, frame_definition& d, const double u[3]) {
  // Definitions are reused for one anchor after another, so marks from an earlier attempt must go.
  // Text 0 is left alone because the caller has just set it to the anchor's slot.
  for (frame_line& l : d.lines) l.matched = -1;
  for (frame_conic& c : d.conics) c.matched = -1;
  for (size_t t = 1; t < d.texts.size(); ++t) d.texts[t].matched = -1;
  const gco_slot& a = block->slots[anchor];
  for (int j = 0; j < block->count; ++j) {
    if (all_matched(d.texts) && all_matched(d.lines) && all_matched(d.conics)) return;
    const gco_slot& s = block->slots[j];
    if (!live(s) || j == anchor) continue;
    if (s.header->type == GCO_STRING && same_realm(s, a)) {
      const auto* str = static_cast<const gco::string*>(s.record);
      if (str->nsections != 1 || !str->sections || str->sections[0].npoints != 2) continue;
      // Matching is greedy and one to one: an entity takes the first free template it fits, and
      // the break keeps it from filling a second. Two coincident lines in the block therefore
      // cannot both claim the same template.
      for (frame_line& l : d.lines) {
        if (l.matched < 0 && match_frame_line(l, str, u, FRAME_TOLERANCE) == 0) {
          l.matched = j;
          break;
        }
      }
    } else if (s.header->type == GCO_CONIC && static_cast<const gco::conic*>(s.record)->type == 'a') {
      for (frame_conic& c : d.conics) {
        if (c.matched < 0 && match_frame_conic(c, static_cast<const gco::conic*>(s.record), u, FRAME_TOLERANCE) == 0) {
          c.matched = j;
          break;
        }
      }
    } else if (d.texts.size() > 1 && is_frame_text(s) && same_realm(s, a)) {
      // A fresh copy for each entity, since the matcher takes a writable offset; the offset fixed
      // by the anchor stays the same for the rest of the scan.
      double offset[3] = {u[0], u[1], u[2]};
      for (size_t t = 1; t < d.texts.size(); ++t) {
        if (d.texts[t].matched < 0 &&
            match_frame_text(d.texts[t], static_cast<const gco::dimension2*>(s.record), 1, offset, FRAME_TOLERANCE) == 0) {
          d.texts[t].matched = j;
          break;
        }
      }
    }
  }
}

// Makes room for `need` more slots. 0, or -1.
int frame_room(gco_block* block, int need) {
  if (block->capacity - block->count >= need) return 0;
  // Growing can succeed and still fall short, so the space is measured again. With 1 slot free and
  // 2 needed, the block is grown by 100 and the test repeated.
  return grow_gco_block(block, 100) == 0 && block->capacity - block->count >= need ? 0 : -1;
}

// Adds the detail (when the definition has none) and an instance at u for the anchor, then
// clears the matched slots. 0, or -1 with its message.
int add_frame_figure(gco_block* block, int anchor, frame_definition& d, const double u[3]) {
  // Room for both slots is made before any reference into block->slots is taken, so growing the
  // block cannot leave such a reference dangling.
  if (frame_room(block, d.marker < 0 ? 2 : 1) != 0) return -1;
  const int layer = block->slots[anchor].header->layer;
  const int id = block->slots[anchor].id;
  if (d.marker < 0) {
    const int k = block->count;
    gco_slot& s = block->slots[k];
    s.record = create_detail(0);
    if (!s.record) {
      progress_error("Error adding figure detail\n");
      return -1;
    }
    s.header = create_entity_header(600, GCO_DETAIL, layer, 'd', 'y', 'y', 'g');
    if (!s.header) {
      auto* made = static_cast<gco::detail*>(s.record);
      free_detail(&made);
      s.record = nullptr;
      progress_error("Error adding figure detail header\n");
      return -1;
    }
    s.id = id;
    // The count goes up only once record and header both exist; a failure before this leaves the
    // new slot outside the block. A failed name tag is only reported, and the detail stays.
    block->count = k + 1;
    if (add_tag_attr(block, k, d.name.c_str()) != 0) progress_error("Error in adding figure name to detail\n");
    progress_info("Figure definition added as gco_id %d\n", k);
    // The marker is the detail's slot number. Later frames of the same definition find it set,
    // skip this part and add just an instance.
    d.marker = k;
  }
  const int k = block->count;
  // An identity rotation in the first nine numbers, then the offset in the last three.
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, u[0], u[1], u[2]};
  gco_slot& s = block->slots[k];
  s.record = create_ditto(2710, d.marker, 1.0, t);
  if (!s.record) {
    progress_error("Error adding figure instance\n");
    return -1;
  }
  s.header = create_entity_header(600, GCO_DITTO, layer, 'd', 'y', 'y', 'n');
  if (!s.header) {
    auto* made = static_cast<gco::ditto*>(s.record);
    free_ditto(&made);
    s.record = nullptr;
    progress_error("Error adding figure instance header\n");
    return -1;
  }
  s.id = id;
  block->count = k + 1;
  progress_info("Figure instance added as gco_id %d\n", k);
  // Unmatched templates hold -1 and are skipped. The anchor is deleted too, through text 0. This
  // comes last, so a failure to build the figure leaves the original geometry in place.
  auto clear = [&](int slot, const char* what) {
    if (slot < 0 || slot >= block->count || !live(block->slots[slot])) return;
    if (clear_gco_entity(block->slots, slot) == 0)
      progress_info("%s entity %d matched to figure and deleted\n", what, slot);
    else
      progress_info("%s entity %d matched to figure - delete error\n", what, slot);
  };
  for (const frame_text& x : d.texts) clear(x.matched, "text");
  for (const frame_conic& x : d.conics) clear(x.matched, "conic");
  for (const frame_line& x : d.lines) clear(x.matched, "line");
  return 0;
}

}  // namespace

int recognise_drawing_frames(gco_block* block, int view_miptr) {
  std::vector<frame_definition> defs;
  // The definitions are loaded before the block is checked, so a load failure is returned even for
  // a null block. The list is freed on each way out.
  const int loaded = rd_frame_defn_file(defs);
  if (loaded != 0) {
    free_frame_defns(defs);
    return loaded;
  }
  if (!block) {
    free_frame_defns(defs);
    return 0;
  }
  int view = -1;
  for (int k = 0; k < block->count && view < 0; ++k) {
    const gco_slot& s = block->slots[k];
    if (live(s) && s.header->type == GCO_VIEW && s.id == view_miptr) view = k;
  }
  int result = 0;
  // The count is read again on each turn, as it grows when figures are added. The new slots are
  // details and instances, which is_frame_text rejects, so they cannot become anchors.
  for (int k = 0; k < block->count && result == 0; ++k) {
    if (!is_frame_text(block->slots[k])) continue;
    const bool model_anchor = block->slots[k].header->realm == 'm';
    // A model-realm anchor needs the view to place its instance in the drawing; without that view
    // it is passed over.
    if (model_anchor && view < 0) continue;
    for (frame_definition& d : defs) {
      if (d.texts.empty()) continue;
      // Starts at zero for each definition and is handed to the anchor match; the remaining
      // templates are then tested with what it holds afterwards.
      double u[3] = {0, 0, 0};
      if (match_frame_text(d.texts[0], static_cast<const gco::dimension2*>(block->slots[k].record), 0, u,
                           FRAME_TOLERANCE) != 0)
        continue;
      d.texts[0].matched = k;
      match_frame_templates(block, k, d, u);
      if (!frame_recognised(d)) continue;
      // Done only after matching, because the templates are compared with entities at the
      // model-realm offset; converting earlier would shift them all.
      if (model_anchor) {
        // The instance sits in the drawing: a model-realm offset goes through the view.
        double x = 0, y = 0;
        if (view_model_to_drawing(static_cast<const gco::view*>(block->slots[view].record), u, &x, &y) == 0) {
          u[0] = x;
          u[1] = y;
          u[2] = 0;
        }
      }
      if (add_frame_figure(block, k, d, u) != 0) result = -1;
      // An anchor yields at most one frame: the first recognised definition wins, so their order
      // in the file matters when two would fit.
      break;
    }
  }
  free_frame_defns(defs);
  return result;
}

void mat3_rows_times_point(const double m[9], double p[3]) {
  // The copy allows the result to overwrite p. Rows (0,1,0), (-1,0,0), (0,0,1) turn (2,3,0) into
  // (3,-2,0); without the copy the second row would use the new 3 and give -3.
  const double q[3] = {p[0], p[1], p[2]};
  for (int i = 0; i < 3; ++i) p[i] = m[3 * i] * q[0] + m[3 * i + 1] * q[1] + m[3 * i + 2] * q[2];
}
