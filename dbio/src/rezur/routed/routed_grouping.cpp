/*
 * Sorts a routed model into named groups: one per route with sub-groups by entity kind, then flat
 * groups for what no route claimed. ED_NFIG drives it: reference points are made for the figure
 * dittos, the pipeline table is built, routes are grouped, and the remaining free entities follow.
 * A figure is grouped by turning its detail into a group in place and clearing the ditto, so
 * anything read from a ditto has to be read before that. Lists and groups hold slot indices, and
 * the steps communicate through name prefixes and the subordinate mark 'g' on grouped entities.
 * Steps that run out of memory return -1, and what was already made stays in the block.
 */
#include "dbio/src/rezur/routed/routed_grouping.h"

#include <cstdio>
#include <string>

#include "dbio/src/rezur/routed/route_tracing.h"
#include "dbio/src/rezur/routed/routed_slots.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/text.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/block_transform.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/transforms/gco_transform.h"

namespace {

constexpr int kExtendedNfig = 44444;
constexpr int kBend = 47127;
constexpr int kMatrix = 444447;
constexpr size_t kMaxLabel = 255;
constexpr int kGrowBy = 2000;

// Gives null for an id outside the block and for a slot without header or record. Fetch the
// pointer again after an append, which can grow the block.
gco_slot* live(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  return s && s->header && s->record ? s : nullptr;
}

// The -1 matches no entity type, so ids of dittos cleared earlier simply drop out of later type
// tests.
int type_of(gco_block* b, int id) {
  gco_slot* s = live(b, id);
  return s ? s->header->type : -1;
}

bool tag_of(gco_block* b, int id, std::string& tag) { return get_tag_attr(b, id, tag) == 0; }

// An untagged entity counts as not beginning with the prefix, so the negated tests in group_route
// let it through.
bool tag_begins(gco_block* b, int id, const char* prefix) {
  std::string tag;
  return tag_of(b, id, tag) && tag.rfind(prefix, 0) == 0;
}

// A free model entity of the part (not one made here, not a member of anything).
bool free_model_entity(gco_block* b, int id) {
  // make_group sets subordinate to 'g' on its members, so what the route groups have taken fails
  // this test when the unrouted entities are collected.
  gco_slot* s = live(b, id);
  return s && s->header->realm == 'm' && s->id > 1 && s->attrs && s->header->subordinate == 'n';
}

int append_point(gco_block* b, int slot_id, const double* xyz, char visible, int copy_from) {
  // Room is made first, so that src below is looked up after the block may have grown.
  if (!routed_room_for(b, 1, kGrowBy)) return -1;
  attributes* a = nullptr;
  // The point inherits a copy of the source's attributes; a copy_from outside the block gives a
  // point without them.
  if (gco_slot* src = gco_slot_at(b, copy_from); src && src->attrs) {
    a = copy_attributes(&src->attrs);
    if (!a) {
      progress_error("Memory allocation error\n");
      return -1;
    }
  }
  return append_routed_entity(b, GCO_POINT, slot_id,
                              create_entity_header(600, GCO_POINT, 1, 'm', 'y', visible, 'g'),
                              create_point(101, xyz), a);
}

// A group of the members (each marked 'g') named `name`; -1 when memory runs out.
int make_group(gco_block* b, const char* name, const std::vector<int>& members, char mark) {
  if (!routed_room_for(b, 1, kGrowBy)) return -1;
  gco::detail* g = create_detail(2701, (int)members.size(), members.data());
  // Groups get slot id 0, which keeps them out of the route members (ids from 1) and of the
  // unrouted entities (ids above 1).
  const int at = append_routed_entity(b, GCO_GROUP, 0,
                                      create_entity_header(600, GCO_GROUP, 0, 'm', 'n', 'y', mark), g, nullptr);
  if (at < 0) return -1;
  if (set_tag_attr(b, at, name) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  // Members are marked only once the group exists and has its name, so a failure above leaves them
  // free.
  for (int m : members)
    if (gco_slot* s = gco_slot_at(b, m); s && s->header) s->header->subordinate = 'g';
  return at;
}

bool has_extended_nfig(gco_block* b, int id) {
  const attributes* l = slot_attributes(b, id);
  // Both the code and the name have to match; the code alone is not enough.
  for (int k = 0; l && l->items && k < l->count; ++k)
    if (l->items[k].code == kExtendedNfig && std::string(l->items[k].name) == "EXTENDED_NFIG") return true;
  return false;
}

// Every point of every section, in order.
std::vector<double> string_points(gco_block* b, int id) {
  // The record is cast without a check: callers pass only ids they have found to be strings.
  std::vector<double> p;
  const auto* s = static_cast<const gco::string*>(b->slots[id].record);
  for (int k = 0; s->sections && k < s->nsections; ++k) {
    const gco::string_section& sec = s->sections[k];
    if (sec.points && sec.npoints > 0) p.insert(p.end(), sec.points, sec.points + 3 * sec.npoints);
  }
  return p;
}

void keep_printable(std::string& out, int32_t code) {
  // Other codes are dropped, not replaced: the codes 65, 176, 66 give "AB".
  if (code >= 32 && code <= 126) out.push_back((char)code);
}

// Printable characters of a text or the first text of a dimension; false when the label has
// no position (a dimension without texts).
bool label_of(gco_block* b, int id, std::string& chars, double xyz[3]) {
  // Callers test is_label first, as anything that is not a text is read as a dimension here.
  chars.clear();
  if (type_of(b, id) == GCO_TEXT) {
    const auto* t = static_cast<const gco::text*>(b->slots[id].record);
    // Lines are joined without a separator, so "PUMP" over "12" becomes "PUMP12".
    for (int l = 0; t->string && l < t->nlines; ++l)
      for (int c = 0; t->string[l].gco_chars && c < t->string[l].nchars; ++c)
        keep_printable(chars, t->string[l].gco_chars[c]);
    for (int k = 0; k < 3; ++k) xyz[k] = t->origin[k];
    return true;
  }
  const auto* d = static_cast<const gco::dimension2*>(b->slots[id].record);
  if (d->ntext < 1 || !d->text || !d->text[0]) return false;
  const gco::Gco_char_block2* t = d->text[0];
  for (int k = 0; t->stxt && k < t->nstxt; ++k) {
    const gco::stxt* st = t->stxt[k];
    if (!st || !st->string || !st->string->gco_chars || st->string->nchars <= 0) continue;
    const int n = st->string->nchars;
    if (st->params.font_id == -2) {
      // The code buffer holds a NUL-terminated UTF-8 text in its 4 * n bytes.
      const auto* bytes = reinterpret_cast<const unsigned char*>(st->string->gco_chars);
      // Reading stops at the NUL or at the end of the buffer. The bytes of a multi-byte UTF-8
      // character all lie above 126, so keep_printable drops such characters whole.
      for (int c = 0; c < 4 * n && bytes[c]; ++c) keep_printable(chars, bytes[c]);
    } else {
      for (int c = 0; c < n; ++c) keep_printable(chars, st->string->gco_chars[c]);
    }
  }
  // The origin of a dimension's text is taken through its orientation matrix, whereas a plain
  // text's origin is used as it stands.
  mat3_mult_vec(&t->orient[0][0], t->origin, xyz);
  return true;
}

// A text, or a dimension2 whose kind is text (the reader makes those with sub_type -1).
bool is_label(gco_block* b, int id) {
  const int t = type_of(b, id);
  if (t == GCO_TEXT) return true;
  return t == GCO_DIMENSION2 && static_cast<const gco::dimension2*>(b->slots[id].record)->dim_type == 9;
}

// The label and its point (when it has a position), appended to pairs. -1 on memory.
int add_label_pair(gco_block* b, int label, std::vector<int>& pairs) {
  std::string chars;
  double xyz[3] = {0, 0, 0};
  // The label goes in before its position is known, so a label without one is still grouped, just
  // without a point.
  pairs.push_back(label);
  if (!label_of(b, label, chars, xyz)) return 0;
  if (chars.size() > kMaxLabel) {
    progress_warn("Warning - label MIPTR %d has more than %d printable characters - name truncated\n",
                  b->slots[label].id, (int)kMaxLabel);
    chars.resize(kMaxLabel);
  }
  // The point shares the label's MIPTR and attributes, which ties the two together; it is tagged
  // with the text only when printable characters were found.
  const int p = append_point(b, b->slots[label].id, xyz, 'y', label);
  if (p < 0) return -1;
  if (!chars.empty() && set_tag_attr(b, p, chars.c_str()) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  pairs.push_back(p);
  return 0;
}

// Breakpoints of a bend NLINE: one per occurrence of the bend property. -1 on memory.
int add_breakpoints(gco_block* b, int line, std::vector<int>& points) {
  const std::vector<double> p = string_points(b, line);
  const size_t n = p.size() / 3;
  // With four points or more the first and last segments have no point in common, which leaves a
  // bend between them to replace by a corner.
  if (n <= 3) return 0;
  int occurrences = 0;
  // Starting at index -1 visits each attribute with the bend code in turn; only their number
  // matters.
  for (int index = -1; find_next_attribute(b, line, kBend, &index) == 0;) ++occurrences;
  if (occurrences == 0) return 0;
  const double* first = &p[0];
  const double* last = &p[3 * (n - 1)];
  // Both directions point from the ends into the run. For (0,0,0), (8,0,0), (10,2,0), (10,10,0)
  // the end segments, extended, meet at the corner (10,0,0).
  const double d1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
  const double d2[3] = {p[3 * (n - 2)] - last[0], p[3 * (n - 2) + 1] - last[1], p[3 * (n - 2) + 2] - last[2]};
  double t1 = 0, t2 = 0, x[3];
  // End segments without a single meeting point give no breakpoint, and this is not an error.
  if (intersect_lines_3d(first, d1, last, d2, &t1, &t2, x) != 1) return 0;
  // All occurrences on one line yield points at the same location x.
  for (int k = 0; k < occurrences; ++k) {
    const int bp = append_point(b, b->slots[line].id, x, 'n', line);
    if (bp < 0) return -1;
    progress_info("Breakpoint gcoid %d generated at location x=%g,y=%g,z=%g\n", bp, x[0], x[1], x[2]);
    points.push_back(bp);
  }
  return 0;
}

// Sub-group of members (marked 'g'), appended to subs when made; -1 on memory.
int sub_group(gco_block* b, const char* name, const std::vector<int>& members, const char* done,
              std::vector<int>& subs) {
  // An empty list makes no group and counts as success. The sub-group itself is marked 'g' because
  // it becomes a member of the route's group, while top_group leaves its groups at 'n'.
  if (members.empty()) return 0;
  const int g = make_group(b, name, members, 'g');
  if (g < 0) return -1;
  progress_info("%s", done);
  subs.push_back(g);
  return 0;
}

int top_group(gco_block* b, const char* name, const std::vector<int>& members, const char* done) {
  if (members.empty()) return 0;
  if (make_group(b, name, members, 'n') < 0) return -1;
  progress_info("%s", done);
  return 0;
}

// Steps of one route; members in slot order. -1 on memory.
int group_route(gco_block* b, std::vector<int> members, int route, int system_kind, int* group_id) {
  char name[32];
  // Kind 1 gives names such as TUBE3; any other kind gives HARNESS3.
  std::snprintf(name, sizeof name, system_kind == 1 ? "TUBE%d" : "HARNESS%d", route);
  *group_id = -1;
  std::vector<int> nfigs, lines, splines, points, labels, subs;
  // Dittos go first: dissolving names the figure's members, and the prefix tests below rely on
  // those names. The cleared dittos stay in members but no longer match a type.
  for (int m : members)
    if (type_of(b, m) == GCO_DITTO) {
      const int g = dissolve_nfig_ditto(b, m);
      if (g >= 0) nfigs.push_back(g);
    }
  std::vector<int> breakpoints;
  // Strings tagged "LINE..." were named by dissolve_nfig_ditto and already belong to a figure's
  // group. Breakpoints are collected in a separate list because add_breakpoints runs while members
  // is being iterated.
  for (int m : members)
    if (type_of(b, m) == GCO_STRING && !tag_begins(b, m, "LINE")) {
      lines.push_back(m);
      if (add_breakpoints(b, m, breakpoints) != 0) return -1;
    }
  // Added before the next loop, so that the breakpoints are sorted into POINTS with the route's
  // other points.
  members.insert(members.end(), breakpoints.begin(), breakpoints.end());
  for (int m : members) {
    const int t = type_of(b, m);
    // The same filter for figure splines ("NSPLINE1").
    if (t == GCO_PCURVE && !tag_begins(b, m, "NSPL")) splines.push_back(m);
    // Figure points ("POINT1") and the named reference points of make_nfig_reference_set
    // ("Nfigure...") are left out here.
    if (t == GCO_POINT && !tag_begins(b, m, "POIN") && !tag_begins(b, m, "Nfig")) points.push_back(m);
  }
  for (int m : members)
    if (is_label(b, m) && add_label_pair(b, m, labels) != 0) return -1;
  if (sub_group(b, "NLINES", lines, "sub-group containing NLINES references was created\n", subs) != 0 ||
      sub_group(b, "NSPLINES", splines, "sub-group containing NSPLINES references was created\n", subs) != 0 ||
      sub_group(b, "POINTS", points, "sub-group containing POINTS references was created\n", subs) != 0 ||
      sub_group(b, "NFIGS", nfigs, "sub-group containing NFIG references was created\n", subs) != 0 ||
      sub_group(b, "LABEL", labels, "sub-group containing LABEL references was created\n", subs) != 0)
    return -1;
  // A route with nothing to group gets no group, and *group_id stays -1.
  if (!subs.empty()) {
    *group_id = make_group(b, name, subs, 'n');
    if (*group_id < 0) return -1;
    progress_info("group %s containing ROUTE references was created\n", name);
  }
  int body = 0;
  for (int m : members) {
    const int t = type_of(b, m);
    std::string tag;
    // Only untagged solids are named, and the number advances only for them: TUBE0-body0,
    // TUBE0-body1. Solids named while their figure was dissolved keep that name.
    if ((t == GCO_BSOLID || t == GCO_OSOLID) && !tag_of(b, m, tag)) {
      const std::string solid = std::string(name) + "-body" + std::to_string(body++);
      if (set_tag_attr(b, m, solid.c_str()) != 0) {
        progress_error("Memory allocation error\n");
        return -1;
      }
    }
  }
  return 0;
}

}  // namespace

// Returns the number of reference points, 0 for a null block and -1 when memory runs out. Has to
// run while the dittos still exist.
int make_nfig_reference_set(gco_block* block, int* group_id) {
  if (group_id) *group_id = -1;
  if (!block) return 0;
  progress_info("create NFIGS reference set\n");
  std::vector<int> refs;
  // The count is fixed before the loop, so the points appended in it are not visited.
  const int count = block->count;
  for (int i = 0; i < count; ++i) {
    gco_slot* s = live(block, i);
    if (!s || s->header->type != GCO_DITTO || s->header->realm != 'm' || s->id <= 1 || !s->attrs) continue;
    const int miptr = s->id;
    const auto* d = static_cast<const gco::ditto*>(s->record);
    double matrix[12];
    // Matrix and detail id are copied out first because append_point can grow the block. The last
    // three of the twelve values are the translation, where the point is placed.
    for (int k = 0; k < 12; ++k) matrix[k] = d->transform[k];
    const int detail = d->detail_id;
    const int p = append_point(block, miptr, matrix + 9, 'y', i);
    if (p < 0) return -1;
    if (add_double_attribute_u(block, p, kMatrix, "MATRIX", 12, matrix) != 0) {
      progress_error("Memory allocation error\n");
      return -1;
    }
    std::string tag, name;
    if (type_of(block, detail) == GCO_DETAIL && tag_of(block, detail, tag)) {
      // MIPTR 57 with a detail tagged "VALVE" gives "Nfigure57-VALVE" for the point and the detail
      // alike. group_route recognises the point by this prefix, and the detail's solids later
      // build their names on it.
      name = "Nfigure" + std::to_string(miptr) + "-" + tag;
      if (set_tag_attr(block, p, name.c_str()) != 0 || set_tag_attr(block, detail, name.c_str()) != 0) {
        progress_error("Memory allocation error\n");
        return -1;
      }
    }
    progress_info("reference point GCOID %d added for NFIG MIPTR %d name %s\n", p, miptr, name.c_str());
    refs.push_back(p);
  }
  if (!refs.empty()) {
    const int g = make_group(block, "NFIGS", refs, 'n');
    if (g < 0) return -1;
    progress_info("group containing NFIGS references was created\n");
    if (group_id) *group_id = g;
  }
  return (int)refs.size();
}

// Returns the detail's id, now a group, or -1 when there is nothing to dissolve; the ditto then
// stays as it is.
int dissolve_nfig_ditto(gco_block* block, int ditto_id) {
  if (type_of(block, ditto_id) != GCO_DITTO) return -1;
  // A copy, since the transform is read after other calls have changed the block.
  const gco::ditto d = *static_cast<const gco::ditto*>(block->slots[ditto_id].record);
  const int det = d.detail_id;
  // A detail can be dissolved once: after it has become a group it fails this test for a second
  // ditto that refers to it.
  if (type_of(block, det) != GCO_DETAIL) {
    progress_warn("Warning - NFIG DITTO gcoid %d MIPTR %d has no detail to group\n", ditto_id,
                  block->slots[ditto_id].id);
    return -1;
  }
  // A group has no placement of its own, so the members are moved to where the ditto showed them.
  // Details marked EXTENDED_NFIG keep their coordinates. A failed transformation is reported and
  // the conversion goes on.
  if (!has_extended_nfig(block, det)) {
    const gco_transform M = make_gco_transform(d.transform, d.scale, d.transform + 9);
    if (transform_detail(block, det, M) != 0) progress_error("Error in detail transformation - gco id %d\n", det);
  }
  gco_slot& ds = block->slots[det];
  // The type is held in the header and in the record, and the two must change together. The slot
  // stays the same, so ids that refer to the detail remain valid.
  ds.header->type = GCO_GROUP;
  auto* rec = static_cast<gco::detail*>(ds.record);
  rec->rec_type = GCO_GROUP;
  ds.header->subordinate = 'g';
  std::string figure;
  tag_of(block, det, figure);
  int bodies = 0, lines = 0, splines = 0, points = 0;
  for (int k = 0; rec->ent_ids && k < rec->num_ents; ++k) {
    const int m = rec->ent_ids[k];
    gco_slot* ms = live(block, m);
    if (!ms) continue;
    const int t = ms->header->type;
    std::string name;
    if (t == GCO_BSOLID || t == GCO_OSOLID)
      name = figure + "-body" + std::to_string(bodies++);
    else if (t == GCO_STRING)
      name = "LINE" + std::to_string(++lines);
    else if (t == GCO_PCURVE)
      name = "NSPLINE" + std::to_string(++splines);
    else if (t == GCO_POINT)
      name = "POINT" + std::to_string(++points);
    else if (t == GCO_CONIC)
      name = "CIRCLE" + std::to_string(points);
    else
      name = "ENTITY" + std::to_string(points);
    if (set_tag_attr(block, m, name.c_str()) != 0)
      progress_error("Error - unable to name NFIG member gcoid %d %s\n", m, name.c_str());
    // Only the figure's solids stay visible; its lines, points and other members are hidden.
    if (t != GCO_BSOLID && t != GCO_OSOLID) ms->header->visible = 'n';
  }
  // The slot is emptied but not removed, so the ids of later entities do not shift.
  clear_gco_entity(block->slots, ditto_id);
  return det;
}

int group_routes(gco_block* block, const int* table, int n, int system_kind, std::vector<int>* route_groups) {
  if (route_groups) route_groups->clear();
  if (!block || !table || n < 0) return 0;
  int routes = 0;
  // Routes are numbered from 0, so the largest value plus one is their number: {-1, 0, 0, 1} gives
  // two.
  for (int m = 0; m <= n; ++m)
    if (table[m] + 1 > routes) routes = table[m] + 1;
  std::vector<std::vector<int>> members((size_t)routes);
  for (int i = 0; i < block->count; ++i) {
    const int m = block->slots[i].id;
    // All entities that share a MIPTR land in the same route. The lists are complete before any
    // grouping starts, so points and groups made on the way are not taken as members.
    if (m >= 1 && m <= n && table[m] >= 0 && block->slots[i].header) members[(size_t)table[m]].push_back(i);
  }
  for (int r = 0; r < routes; ++r) {
    int g = -1;
    if (group_route(block, members[(size_t)r], r, system_kind, &g) != 0) return -1;
    // Pushed for routes without a group too, as -1, so that the index in route_groups equals the
    // route number.
    if (route_groups) route_groups->push_back(g);
  }
  return 0;
}

int group_unrouted_entities(gco_block* block) {
  if (!block) return 0;
  std::vector<int> dittos, lines, splines, labels, points;
  // Everything is collected before anything is made, so the label points appended below do not
  // turn up in UNROUTED_POINTS.
  const int count = block->count;
  for (int i = 0; i < count; ++i) {
    if (!free_model_entity(block, i)) continue;
    switch (type_of(block, i)) {
      case GCO_DITTO: dittos.push_back(i); break;
      case GCO_STRING: lines.push_back(i); break;
      case GCO_PCURVE: splines.push_back(i); break;
      case GCO_POINT: points.push_back(i); break;
      default:
        if (is_label(block, i)) labels.push_back(i);
        break;
    }
  }
  std::vector<int> nfigs, pairs;
  for (int d : dittos) {
    const int g = dissolve_nfig_ditto(block, d);
    if (g >= 0) nfigs.push_back(g);
  }
  for (int l : labels)
    if (add_label_pair(block, l, pairs) != 0) return -1;
  if (top_group(block, "UNROUTED_NFIGS", nfigs, "group containing unrouted NFIGURES was created\n") != 0 ||
      top_group(block, "UNROUTED_NLINES", lines, "group containing unrouted NLINES was created\n") != 0 ||
      top_group(block, "UNROUTED_NSPLINES", splines, "group containing unrouted NSPLINES was created\n") != 0 ||
      top_group(block, "UNROUTED_LABELS", pairs, "group containing unrouted LABELS was created\n") != 0 ||
      top_group(block, "UNROUTED_POINTS", points, "group containing unrouted POINTS was created\n") != 0)
    return -1;
  return 0;
}

int ED_NFIG(gco_block* block) {
  if (!block) return 0;
  progress_info("Start creation of routed grouping\n");
  // Runs before the steps that pass over entities without attributes.
  propagate_entity_attributes(block);
  if (!routed_room_for(block, kGrowBy, kGrowBy)) return -1;
  // Must precede the grouping, which clears the dittos whose matrices are stored on the reference
  // points.
  if (make_nfig_reference_set(block, nullptr) < 0) return -1;
  std::vector<int> table;
  // An empty table makes n equal to -1, which group_routes takes as nothing to do; the free
  // entities then all go to the unrouted groups.
  build_pipeline_table(block, table);
  if (group_routes(block, table.data(), (int)table.size() - 1, read_options.plant_design_kind, nullptr) != 0 ||
      group_unrouted_entities(block) != 0)
    return -1;
  // The counts from here on only feed the log. Dittos still present are those that were not
  // dissolved, for example because their detail is missing.
  int solids = 0, dittos = 0;
  for (int i = 0; i < block->count; ++i) {
    gco_slot* s = live(block, i);
    if (!s || s->header->realm != 'm' || !s->attrs || s->id <= 1) continue;
    const int t = s->header->type;
    if ((t == GCO_BSOLID || t == GCO_OSOLID) && s->header->subordinate == 'n') ++solids;
  }
  progress_debug("%d standalone SOLIDS were not grouped\n", solids);
  for (int i = 0; i < block->count; ++i) {
    gco_slot* s = live(block, i);
    if (!s || s->header->type != GCO_DITTO || s->header->realm != 'm' || !s->attrs || s->id <= 1) continue;
    progress_debug("DITTO gcoid %d MIPTR %d was not grouped\n", i, s->id);
    ++dittos;
  }
  progress_debug("%d DITTOS were not grouped\n", dittos);
  progress_info("End creation of routed grouping\n");
  return 0;
}
