/*
 * Traces which entities of a block belong together as routes, then builds named details and dittos
 * from them. Tracing follows integer attributes that hold MIPTRs and writes a route number into a
 * table with one entry per MIPTR; that table is also the visited mark, so it must hold ROUTE_NONE
 * before the first route starts. Naming runs on the finished table: it sorts the members by route,
 * cuts a route's lines into connected pieces, renames member details and dittos, and appends a
 * detail and a ditto for a piece and for the pipeline. Tracing and naming share one index of slots
 * by MIPTR, made before any slot is appended. Allocation failures come back as -1, with slots
 * already appended or renamed left in the block.
 */
#include "dbio/src/rezur/routed/route_tracing.h"

#include <algorithm>
#include <new>
#include <cctype>
#include <cstdarg>
#include <cstring>

#include "dbio/src/rezur/figures/nfig_attributes.h"
#include "dbio/src/rezur/routed/routed_slots.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_length.h"

namespace {

// Attribute codes the trace looks for. The walk follows the integer values of kCnodeNlines,
// kNlineNodes, kNlineText and kParentFigure as MIPTRs, while kTermnam is tested for presence
// alone.
constexpr int kCnodeNlines = 7032009;
constexpr int kTermnam = 47128;
constexpr int kNlineNodes = 170209;
constexpr int kNlineText = 120309;
constexpr int kParentFigure = 160309;

// Slots by MIPTR: the slots with id m, in slot order, are slots[start[m] .. start[m + 1]).
struct miptr_index {
  // Holds n + 2 entries for ids 0..n, so start[m + 1] can be read for m = n as well; an id that no
  // slot has gives an empty range.
  std::vector<int> start;
  std::vector<int> slots;
};

// A counting sort in two passes over the slots. With n = 2 and slot ids 2, 0, 2 the counts 0, 1,
// 0, 2 sum up to start = 0, 1, 1, 3, and slots becomes 1, 0, 2: id 0 is in slot 1, id 1 nowhere,
// id 2 in slots 0 and 2.
miptr_index index_by_miptr(gco_block* b, int n) {
  miptr_index x;
  x.start.assign(static_cast<size_t>(n) + 2, 0);
  for (int i = 0; i < b->count; ++i) {
    const int m = b->slots[i].id;
    // The count goes one entry higher than the id, so that the running sum below turns it into the
    // start of the next id. Slots with a negative id, or one above n, are left out of the index.
    if (m >= 0 && m <= n) ++x.start[static_cast<size_t>(m) + 1];
  }
  for (size_t k = 1; k < x.start.size(); ++k) x.start[k] += x.start[k - 1];
  x.slots.resize(static_cast<size_t>(x.start.back()));
  // Write positions are a copy because start has to keep the range beginnings. Going through the
  // slots in ascending order keeps slots of equal id in slot order, which "first slot with this
  // MIPTR" relies on further down.
  std::vector<int> at(x.start.begin(), x.start.end() - 1);
  for (int i = 0; i < b->count; ++i) {
    const int m = b->slots[i].id;
    if (m >= 0 && m <= n) x.slots[static_cast<size_t>(at[static_cast<size_t>(m)]++)] = i;
  }
  return x;
}

// When a code occurs more than once the last one wins. The result points into the slot's own list,
// so it must not be held across a change to that list.
const attribute* last_attribute(const gco_slot& s, int code) {
  if (!s.attrs) return nullptr;
  const attribute* found = nullptr;
  for (int k = 0; k < s.attrs->count; ++k)
    if (s.attrs->items[k].code == code) found = &s.attrs->items[k];
  return found;
}

// Empty when the attribute is absent, is not of integer kind or has no values, so callers can go
// by the size alone.
std::vector<int> nline_list(const gco_slot& s) {
  std::vector<int> v;
  const attribute* a = last_attribute(s, kCnodeNlines);
  if (a && a->kind == 'i' && a->values)
    for (int k = 0; k < a->count; ++k) v.push_back(a->values[k].i);
  return v;
}

// A route reaching such an entity ends there: it either carries TERMNAM or has exactly one value
// in its NLINE list, an open end.
bool is_terminator(gco_block* b, int slot) {
  if (has_attr_code(b, slot, kTermnam) != 0) return true;
  const attribute* a = last_attribute(b->slots[slot], kCnodeNlines);
  return a && a->count == 1;
}

bool is_pointer_code(int code) {
  return code == kCnodeNlines || code == kNlineNodes || code == kNlineText || code == kParentFigure;
}

// An NLINE that a TERMNAM CNODE may start a route from.
bool is_routed_start(const gco_slot& s) {
  // The two attributes are judged differently: kNlineText counts by its first value, kNlineNodes
  // by any of its values. Values 0, 5 therefore qualify under kNlineNodes but not under
  // kNlineText.
  if (!s.attrs) return false;
  for (int k = 0; k < s.attrs->count; ++k) {
    const attribute& a = s.attrs->items[k];
    if (a.kind != 'i' || !a.values || a.count < 1) continue;
    if (a.code == kNlineText && a.values[0].i > 0) return true;
    if (a.code == kNlineNodes)
      for (int v = 0; v < a.count; ++v)
        if (a.values[v].i > 0) return true;
  }
  return false;
}

// Runs f; a failed allocation (a table or index sized by a huge MIPTR, say) becomes -1.
template <class F>
int guarded(F f) {
  // What f changed before the failure is not undone, so a caller that hands out a half-filled
  // result has to clear it, as pipeline_table does with its table.
  try {
    return f();
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation error\n");
    return -1;
  }
}

void nodal_pointer_error(int miptr) {
  progress_warn("NODAL POINTER ERROR IN REZUR DATABASE FOUND - MIPTR %d\n", miptr);
  progress_warn("CHECK DBASE should be performed on this REZUR part\n");
}

// The walk state for routes over one block. It borrows the block, the table of n + 1 entries and
// the index, all of which must outlive it; one tracer serves many routes because the stack is
// empty again after each run.
struct tracer {
  gco_block* b;
  int n;
  int* table;
  const miptr_index& index;

  // An entity whose pointers are being followed. attr and value say where to go on reading in its
  // attribute list once the walk below the last pointer is done.
  struct frame {
    int slot, depth, attr, value;
  };
  std::vector<frame> stack;

  // The first slot with MIPTR p that tracing can enter; -1 when none.
  int child_slot(int p, bool* figure) const {
    // p must be within 0..n, as start[p + 1] is read unchecked. figure is set only along with a
    // slot that is found, so the caller gives it a value beforehand.
    for (int k = index.start[static_cast<size_t>(p)]; k < index.start[static_cast<size_t>(p) + 1]; ++k) {
      const gco_slot& s = b->slots[index.slots[static_cast<size_t>(k)]];
      if (!s.header) continue;
      const int t = s.header->type;
      if (t == GCO_DETAIL || t == GCO_DITTO || t == GCO_POINT || t == GCO_STRING || t == GCO_BSOLID ||
          t == GCO_DIMENSION2) {
        *figure = t == GCO_DETAIL || t == GCO_DITTO;
        return index.slots[static_cast<size_t>(k)];
      }
    }
    return -1;
  }

  // Marks one entity and pushes it for its pointers; the slot id is within 0..n.
  void enter(int slot, int route, int depth) {
    // Entities without a header or attributes, already traced ones and terminators are turned away
    // before the mark is set, so they stay out of the route. An unmarked terminator can be reached
    // again by other routes.
    const gco_slot& s = b->slots[slot];
    if (!s.header) return;
    const int m = s.id;
    if (table[m] != ROUTE_NONE) {
      progress_info("Tracing - MIPTR %d already traced\n", m);
      return;
    }
    progress_info("Tracing - pipeline number %d gcoid %d MIPTR %d level %d\n", route, slot, m, depth);
    if (!s.attrs) return;
    // The depth test exempts the entity a route starts from. A CNODE with a single NLINE is itself
    // a terminator, and without the exemption its route would end before it began.
    if (depth > 0 && is_terminator(b, slot)) {
      progress_info("Tracing - TERMINATOR found\n");
      return;
    }
    // Marking comes before the pointers are read, so a loop of entities that point back at each
    // other finds the mark and the walk ends.
    table[m] = route;
    progress_info("Tracing - MIPTR %d added to pipeline %d\n", m, route);
    stack.push_back({slot, depth, 0, 0});
  }

  // Depth first, each entity's pointers in order, as a recursive walk would visit them.
  void run(int slot, int route, int depth) {
    // An explicit stack replaces recursion, so the length of a route is bounded by memory and not
    // by the call stack. If enter turns the start away, the stack is empty and the loop does not
    // run.
    enter(slot, route, depth);
    while (!stack.empty()) {
      frame& f = stack.back();
      const attributes* list = b->slots[f.slot].attrs;
      int p = 0;
      bool found = false;
      while (list && f.attr < list->count) {
        const attribute& a = list->items[f.attr];
        if (is_pointer_code(a.code) && a.kind == 'i' && a.values && f.value < a.count) {
          // The position moves on before the child is entered. When this frame is on top again it
          // continues with the following value, not with the same one.
          p = a.values[f.value++].i;
          found = true;
          break;
        }
        ++f.attr;
        f.value = 0;
      }
      if (!found) {
        stack.pop_back();
        continue;
      }
      // Copied out of the frame because enter may push onto the stack, and a push can move the
      // frames and leave f dangling.
      const int from_depth = f.depth;
      // Must come before table[p] and the index are read. The warning names the entity that holds
      // the bad pointer, and the walk goes on with that entity's next value.
      if (p < 0 || p > n) {
        nodal_pointer_error(b->slots[f.slot].id);
        continue;
      }
      if (table[p] != ROUTE_NONE) continue;
      bool figure = false;
      const int child = child_slot(p, &figure);
      if (child < 0) {
        progress_info("Could not find a GCO entity representing MIPTR %d\n", p);
        continue;
      }
      if (figure)
        progress_info("Tracing child NFIG miptr %d from level %d\n", p, from_depth);
      else
        progress_info("Tracing child miptr %d from level %d\n", p, from_depth);
      enter(child, route, from_depth + 1);
    }
  }
};

// The routes of a table of n + 1 entries (n of 0 or more) that holds ROUTE_NONE throughout.
void trace_all(gco_block* block, int n, int* table, const miptr_index& index) {
  // Two kinds of start are taken in slot order: a CNODE with one untraced NLINE, and the untraced
  // NLINEs of a CNODE with TERMNAM. A start passes the tests of enter at depth 0, so each route
  // marks at least one MIPTR and the numbers run from 0 without gaps.
  tracer t{block, n, table, index, {}};
  int route = 0;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    const int m = s.id;
    if (!s.header || s.header->type != GCO_POINT || m < 0 || m > n || !s.attrs) continue;
    if (table[m] != ROUTE_NONE) continue;
    const std::vector<int> nlines = nline_list(s);
    const bool termnam = has_attr_code(block, i, kTermnam) != 0;
    progress_info("Next CNODE check MIPTR %d nlines %d TERMNAM %d\n", m, static_cast<int>(nlines.size()),
                  termnam ? 1 : 0);
    // A pointer outside the table counts as untraced: the walk from the CNODE reports it.
    const bool untraced_end =
        nlines.size() == 1 && (nlines[0] < 0 || nlines[0] > n || table[nlines[0]] == ROUTE_NONE);
    // The walk starts at the CNODE itself, which thereby becomes a member of the route. The number
    // is used up at once, whatever else the walk finds.
    if (untraced_end) {
      progress_info("Next route - CNODE MIPTR %d has 1 NLINE\n", m);
      t.run(i, route, 0);
      ++route;
      continue;
    }
    if (!termnam) continue;
    // Here the walks start at the NLINEs, and the CNODE is not marked. With untraced NLINEs 5 and
    // 8, the one at 5 opens route r and the one at 8 opens r + 1, unless the first walk came round
    // to 8 and marked it.
    for (size_t j = 0; j < nlines.size(); ++j) {
      const int p = nlines[j];
      if (p < 0 || p > n) {
        nodal_pointer_error(m);
        continue;
      }
      if (table[p] != ROUTE_NONE) continue;
      // Of several slots with this MIPTR the first that is_routed_start accepts is walked; the
      // break keeps one NLINE from using up more than one route number.
      for (int k = index.start[static_cast<size_t>(p)]; k < index.start[static_cast<size_t>(p) + 1]; ++k) {
        const int slot = index.slots[static_cast<size_t>(k)];
        if (!block->slots[slot].header || !is_routed_start(block->slots[slot])) continue;
        progress_info("Next route - CNODE MIPTR %d has TERMNAM, tracing NLINE[%d] MIPTR %d\n", m,
                      static_cast<int>(j), p);
        t.run(slot, route, 0);
        ++route;
        break;
      }
    }
  }
}

// build_pipeline_table, with the slots-by-MIPTR index it traced with ([out] index, when
// given; left as it was when no slot has an id of 0 or more).
int pipeline_table(gco_block* block, std::vector<int>& table, miptr_index* index) {
  // Returns the number of routes, 0 when no slot has an id of 0 or more, or -1. The table is empty
  // in the last two cases.
  table.clear();
  if (!block) return -1;
  const int n = largest_slot_id(block);
  if (n < 0) return 0;
  miptr_index local;
  miptr_index& x = index ? *index : local;
  if (guarded([&] {
        x = index_by_miptr(block, n);
        table.assign(static_cast<size_t>(n) + 1, ROUTE_NONE);
        trace_all(block, n, table.data(), x);
        return 0;
      }) != 0) {
    table.clear();
    return -1;
  }
  // Route numbers have no gaps, so the highest plus one is the count: entries 0, 0, 1 give 2
  // routes.
  int routes = 0;
  for (int v : table) routes = std::max(routes, v + 1);
  return routes;
}

}  // namespace

// Gives -1 for a null block, one without slots, or one whose ids are all negative; callers take
// that as nothing to trace.
int largest_slot_id(gco_block* block) {
  int n = -1;
  if (!block || !block->slots) return n;
  for (int i = 0; i < block->count; ++i) n = std::max(n, block->slots[i].id);
  return n;
}

// Marks already in the table are respected and limit the walk, so the caller must have filled its
// n + 1 entries. The index is rebuilt on each call, a cost that trace_routes pays once for all
// routes.
int trace_route_node(gco_block* block, int gco_id, int n, int* table, int route, int depth) {
  if (!block || !table || n < 0) return -1;
  gco_slot* s = gco_slot_at(block, gco_id);
  // The start's id is checked here because enter uses it as a table index without a test of its
  // own.
  if (!s || s->id < 0 || s->id > n) return -1;
  return guarded([&] {
    const miptr_index index = index_by_miptr(block, n);
    tracer t{block, n, table, index, {}};
    t.run(gco_id, route, depth);
    return 0;
  });
}

// The table needs room for n + 1 entries but no preparation, since it is filled with ROUTE_NONE
// here. With n below 0 it is not touched.
int trace_routes(gco_block* block, int n, int* table) {
  if (!block || !table) return -1;
  if (n < 0) return 0;
  return guarded([&] {
    const miptr_index index = index_by_miptr(block, n);
    std::fill(table, table + n + 1, ROUTE_NONE);
    trace_all(block, n, table, index);
    return 0;
  });
}

int build_pipeline_table(gco_block* block, std::vector<int>& table) { return pipeline_table(block, table, nullptr); }

// ---- pipelines and spool pieces -------------------------------------------------------------

namespace {

// kNotSpoolMember keeps a line out of the spool pieces by its mere presence; the other codes are
// read as texts that go into names or the log.
constexpr int kNotSpoolMember = 47106;
constexpr int kDesArea = 61952;
constexpr int kPieceNo = 58670;
constexpr int kEntityName = 47010;
constexpr int kElecPieceLabel = 45841;
constexpr const char* kUndefined = "UNDEFINED";


std::string upper(std::string t) {
  // toupper is undefined for negative values other than EOF, so a char above 127 has to go through
  // unsigned char first.
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

std::string slashes_to_plus(std::string t) {
  std::replace(t.begin(), t.end(), '/', '+');
  return t;
}

// The match is at the start of the label and in all lower or all upper case: "SPOOL7" is taken
// whole, "Spool7" is not.
bool taken_whole(const std::string& label) {
  for (const char* prefix : {"pipeline", "spool", "PIPELINE", "SPOOL"})
    if (label.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string without_trailing_blanks(std::string t) {
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n')) t.pop_back();
  return t;
}

// F1-F2-F3-F4 from rest; fields not found stay "UNDEFINED". 0 when all three "-" are there.
int split_fields(const std::string& rest, std::string* const f[4]) {
  for (int k = 0; k < 4; ++k) *f[k] = kUndefined;
  size_t from = 0;
  // The first three "-" divide the fields and later ones stay in F4: "A-B-C-D-E" gives A, B, C and
  // "D-E". "10-P-200" fails at the third "-", leaving F1 = 10, F2 = P, F3 and F4 undefined, and
  // the 200 in no field.
  for (int k = 0; k < 3; ++k) {
    const size_t dash = rest.find('-', from);
    if (dash == std::string::npos) return -1;
    *f[k] = rest.substr(from, dash - from);
    from = dash + 1;
  }
  *f[3] = without_trailing_blanks(rest.substr(from));
  return 0;
}

// Takes the first substring of the first text block and nothing after it. The record is cast
// without a look at the entity type, so the slot must be a GCO_DIMENSION2 one; a gap anywhere in
// the chain gives "".
std::string first_text_string(const gco_slot& s) {
  const auto* d = static_cast<const gco::dimension2*>(s.record);
  if (!d || d->ntext < 1 || !d->text || !d->text[0]) return "";
  const gco::Gco_char_block2* t = d->text[0];
  if (t->nstxt < 1 || !t->stxt || !t->stxt[0] || !t->stxt[0]->string) return "";
  const gco::stxt* sub = t->stxt[0];
  const gco::dim2_string* str = sub->string;
  if (!str->gco_chars || str->nchars <= 0) return "";
  std::string out;
  // With this font id the array holds packed bytes, not one code per element, and is read up to a
  // zero byte or 4 bytes per counted character, 12 for nchars = 3. Otherwise codes outside 1..255
  // are dropped.
  if (sub->params.font_id == -2) {
    const char* bytes = reinterpret_cast<const char*>(str->gco_chars);
    out.assign(bytes, strnlen(bytes, 4 * static_cast<size_t>(str->nchars)));
  } else {
    for (int c = 0; c < str->nchars; ++c)
      if (str->gco_chars[c] > 0 && str->gco_chars[c] < 256) out += static_cast<char>(str->gco_chars[c]);
  }
  return out;
}

std::string tag_of(gco_block* b, int id) {
  std::string t;
  if (get_tag_attr(b, id, t) != 0) t.clear();
  return t;
}

// A live entity of the type, other than except, already named text.
bool name_taken(gco_block* b, int type, const std::string& text, int except) {
  // Goes through the whole block on each call. Pass -1 as except to leave no slot out, or the
  // entity's own slot, so that a TAG it already carries does not count as a clash.
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    if (i == except || s.id < 0 || !s.header || s.header->type != type) continue;
    std::string t;
    if (get_tag_attr(b, i, t) == 0 && t == text) return true;
  }
  return false;
}

constexpr int kLayer = 10;

// A copy of attrs (may be null) for the new entity at; false after "Memory allocation
// error\n" (the entity stays, without attributes).
bool copy_onto(gco_block* b, int at, attributes* attrs) {
  // The new entity gets a list of its own, so naming it afterwards does not rename the entity the
  // attributes came from.
  if (!attrs) return true;
  b->slots[at].attrs = copy_attributes(&attrs);
  if (b->slots[at].attrs) return true;
  progress_error("Memory allocation error\n");
  return false;
}

// Appends a detail of members with a copy of attrs (may be null); -1 when memory runs out.
int append_detail(gco_block* b, const std::vector<int32_t>& members, attributes* attrs) {
  if (!routed_room_for(b, 1, 100)) return -1;
  const int at = append_routed_detail(b, kLayer, members);
  return at >= 0 && copy_onto(b, at, attrs) ? at : -1;
}

// Appends a ditto of detail (scale 1, identity) with a copy of attrs; -1 when memory runs out.
int append_ditto(gco_block* b, int detail, attributes* attrs, char mark) {
  if (!routed_room_for(b, 1, 100)) return -1;
  const int at = append_routed_ditto(b, kLayer, mark, detail);
  return at >= 0 && copy_onto(b, at, attrs) ? at : -1;
}

// False only when memory runs out; a TAG that is not a text keeps it (set_tag_attr's -3).
bool set_name(gco_block* b, int id, const std::string& name) {
  const int rc = set_tag_attr(b, id, name.c_str());
  if (rc == 0 || rc == -3) return true;
  progress_error("Memory allocation error\n");
  return false;
}

// The pieces of one route through the slots-by-MIPTR index.
void route_pieces(gco_block* b, const std::vector<int>& members, const miptr_index& index,
                  std::vector<std::vector<int>>& pieces) {
  // Collects the lines among the members with their two end nodes, then groups them by shared
  // nodes. The result holds MIPTRs, not slots. The first string with attributes under a MIPTR
  // settles whether it is a line; a point found before it rules the MIPTR out.
  pieces.clear();
  // The index has n + 2 start entries for ids 0..n, so the largest id it covers is read back from
  // its size.
  const int n = static_cast<int>(index.start.size()) - 2;
  std::vector<int> lines, first, second;
  for (int m : members) {
    if (m < 0 || m > n) continue;
    for (int k = index.start[static_cast<size_t>(m)]; k < index.start[static_cast<size_t>(m) + 1]; ++k) {
      const int slot = index.slots[static_cast<size_t>(k)];
      const gco_slot& s = b->slots[slot];
      if (!s.header) continue;
      if (s.header->type == GCO_POINT) break;
      if (s.header->type != GCO_STRING || !s.attrs) continue;
      if (has_attr_code(b, slot, kNotSpoolMember) != 0) break;
      double length = 0;
      if (s.record) get_string_length(static_cast<const gco::string*>(s.record), &length);
      // The length stays 0 for a string without a record. Written as a negated comparison, the
      // test also drops a length that is not a number.
      if (!(length > 1e-6)) break;
      int at = -1;
      const attribute* nodes = find_attr_by_code(b, slot, kNlineNodes, &at) == 0 ? &s.attrs->items[at] : nullptr;
      const bool ints_ok = nodes && nodes->kind == 'i' && nodes->values;
      lines.push_back(m);
      first.push_back(ints_ok && nodes->count > 0 ? nodes->values[0].i : -1);
      second.push_back(ints_ok && nodes->count > 1 ? nodes->values[1].i : -1);
      break;
    }
  }
  const int count = static_cast<int>(lines.size());
  // -1 stands for a line not yet in a piece. Both calls pass the same number, so lines reached
  // from either end node of line l land in one piece.
  std::vector<int> labels(lines.size(), -1);
  int next = 0;
  for (int l = 0; l < count; ++l) {
    if (labels[static_cast<size_t>(l)] != -1) continue;
    label_connected_lines(next, l, first[static_cast<size_t>(l)], count, labels.data(), first.data(), second.data());
    label_connected_lines(next, l, second[static_cast<size_t>(l)], count, labels.data(), first.data(), second.data());
    ++next;
  }
  pieces.assign(static_cast<size_t>(next), {});
  for (int l = 0; l < count; ++l)
    pieces[static_cast<size_t>(labels[static_cast<size_t>(l)])].push_back(lines[static_cast<size_t>(l)]);
}

// Builds the names of one pipeline after another. b, kind, style and the part fields are set once
// by the caller; the fields of the pipeline in hand are reset by start and then filled from the
// label and the design area.
struct pipeline_namer {
  gco_block* b = nullptr;
  int kind = 0, style = 0;
  std::string part;       // MPARTNAME of the design entity, "" when none
  std::string part_area;  // electrical area and system from the part name
  std::string system;
  bool part_match = false;  // the part name holds "da" or "DA"
  // Runs on over all pipelines and moves only when an electrical pipeline name is made, so
  // pipelines that get no detail leave no gap in these numbers.
  int electrical_details = 0;

  // The pipeline in hand.
  int j = 0;
  std::string base, area, name_text;
  bool has_label = false, split = false;
  std::string A, F1, F2, F3, F4;  // split label, each "/" made "+"

  // Must run before anything else for a pipeline, or the label and area of the previous one would
  // carry over. Part "X12" with kind 1 and pipeline 0 gives the base "PIPE-X12-SPOOL0".
  void start(int pipeline) {
    j = pipeline;
    area = part_area;
    has_label = split = false;
    A = F1 = F2 = F3 = F4 = kUndefined;
    if (part.empty())
      base = util_format(kind == 1 ? "PIPE-SPOOL%d" : kind == 2 ? "HVAC-SPOOL%d" : "ELECTRICAL-SPOOL%d", j);
    else if (kind == 1)
      base = util_format("PIPE-%s-SPOOL%d", part.c_str(), j);
    else if (kind == 2)
      base = util_format("HVAC-%s-SPOOL%d", part.c_str(), j);
    else if (part_match)
      base = util_format("ELECTRICAL-%s-%s-%d", part_area.c_str(), system.c_str(), j);
    else
      base = util_format("ELECTRICAL-%s-SPOOL%d", part.c_str(), j);
    name_text = base;
  }

  // The raw label is split first, so the "/" that ends a piping area is still there.
  void take_label(const std::string& label) {
    // Electrical labels are not split, so split stays false for kind 3. For the others a failed
    // split leaves the label, with "+" for "/", as the name text.
    has_label = true;
    name_text = slashes_to_plus(label);
    if (kind == 1) split = split_pipe_line_name(label, A, F1, F2, F3, F4) == 0;
    else if (kind == 2) split = split_hvac_line_name(label, F1, F2, F3, F4) == 0;
    for (std::string* f : {&A, &F1, &F2, &F3, &F4}) *f = slashes_to_plus(*f);
  }

  // The split-label form of a member or piece named n; with "-MIPTR%d" when taken.
  std::string split_form(const std::string& n, int type, int except, int miptr) const {
    // With A = A1, F2 = P, F3 = 200 and F4 = X a piping member ELBOW becomes
    // "PIPE-A1-200-X-P-ELBOW"; F1 takes no part in piping names. The form with the MIPTR is not
    // tested for a clash again.
    const char* N = n.c_str();
    std::string out;
    if (kind == 1) {
      out = util_format("PIPE-%s-%s-%s-%s-%s", A.c_str(), F3.c_str(), F4.c_str(), F2.c_str(), N);
      if (name_taken(b, type, out, except))
        out = util_format("PIPE-%s-%s-%s-%s-%s-MIPTR%d", A.c_str(), F3.c_str(), F4.c_str(), F2.c_str(), N, miptr);
    } else if (style == 2) {
      out = util_format("HVAC-%s-%s-%s-%s-%s", F2.c_str(), F3.c_str(), F4.c_str(), F1.c_str(), N);
      if (name_taken(b, type, out, except))
        out = util_format("HVAC-%s-%s-%s-%s-%s-MIPTR%d", F2.c_str(), F3.c_str(), F4.c_str(), F1.c_str(), N, miptr);
    } else {
      out = util_format("HVAC-%s-%s-%s-%s-%s-%s", area.c_str(), F2.c_str(), F3.c_str(), F4.c_str(), F1.c_str(), N);
      if (name_taken(b, type, out, except))
        out = util_format("HVAC-%s-%s-%s-%s-%s-%s-MIPTR%d", area.c_str(), F2.c_str(), F3.c_str(), F4.c_str(),
                     F1.c_str(), N, miptr);
    }
    return out;
  }

  // New name of a member detail or ditto named n; false when it keeps its name.
  bool member_name(const std::string& n, int type, int slot, std::string& out) const {
    // Kind 3 comes first because it uses the name text with or without a label. A piping or HVAC
    // label that could not be split leaves member names alone, while having no label at all puts
    // the base in front.
    if (kind == 3) out = name_text + "-" + upper(n);
    else if (!has_label) out = base + "-" + n;
    else if (split) out = split_form(n, type, slot, b->slots[slot].id);
    else return false;
    return true;
  }

  // The detail's attributes were copied and merged from its solids, so a text found here comes
  // from one of them. Without one the label is the first solid's MIPTR when above 1, else the
  // detail's slot number.
  std::string piece_label(int detail, int first_miptr) const {
    std::string t;
    if (kind == 3 && get_text_attribute(b, detail, kElecPieceLabel, t) == 0) return t;
    if (get_text_attribute(b, detail, kEntityName, t) == 0) return t;
    return first_miptr > 1 ? util_format("MIPTR%d", first_miptr) : util_format("GCOID%d", detail);
  }

  std::string piece_name(int w, int detail, int first_miptr) const {
    const std::string label = piece_label(detail, first_miptr);
    if (kind == 3) {
      const std::string l = upper(label);
      std::string out = util_format("ELECTRICAL-%s-%s-%s", area.c_str(), system.c_str(), l.c_str());
      // The suffix is rebuilt from the plain label each time, so a name L that is taken becomes
      // L-0 and then L-1, not L-0-1. The detail is excepted because it may carry a TAG copied from
      // a solid.
      for (int k = 0; name_taken(b, GCO_DETAIL, out, detail); ++k)
        out = util_format("ELECTRICAL-%s-%s-%s-%d", area.c_str(), system.c_str(), l.c_str(), k);
      return out;
    }
    if (has_label && split) {
      const std::string out = split_form(label, GCO_DETAIL, detail, first_miptr);
      if (kind == 2) progress_info("Renaming HVAC DITTO MIPTR %d to %s\n", first_miptr, out.c_str());
      return out;
    }
    if (part.empty()) return util_format("SPOOL%dPIECE%d", j, w);
    return util_format(kind == 1 ? "PIPE-%s-SPOOL%dPIECE%d" : "HVAC-%s-SPOOL%dPIECE%d", part.c_str(), j, w);
  }

  std::string pipeline_name() {
    if (kind == 1) return has_label && split ? util_format("PIPE-%s-%s-%s", A.c_str(), F3.c_str(), F4.c_str()) : name_text;
    if (kind == 2) {
      if (!has_label) return base;
      std::string out = name_text;
      if (split) {
        out = style == 2 ? util_format("HVAC-%s-%s-%s-%s", F2.c_str(), F3.c_str(), F4.c_str(), F1.c_str())
                         : util_format("HVAC-%s-%s-%s-%s-%s", area.c_str(), F2.c_str(), F3.c_str(), F4.c_str(), F1.c_str());
        // Called before the pipeline's detail is appended, so there is no own slot to except. The
        // suffix is the slot count of the moment.
        if (name_taken(b, GCO_DETAIL, out, -1)) out += util_format("-%d", b->count);
      }
      progress_info("Creating HVAC DETAIL/DITTO name %s\n", out.c_str());
      return out;
    }
    return util_format("ELECTRICAL-%s-%s-%d", area.c_str(), system.c_str(), electrical_details++);
  }

  int name_pipeline(int pipeline, const std::vector<int>& members, const std::vector<int>& live,
                    const miptr_index& index);
};

// Reads the live members first, then renames and groups them, then appends piece and pipeline
// entities. Returns 0 also when there is nothing to build, -1 when memory runs out; changes made
// up to then stay.
int pipeline_namer::name_pipeline(int pipeline, const std::vector<int>& members, const std::vector<int>& live,
                                  const miptr_index& index) {
  start(pipeline);
  std::vector<std::vector<int>> pieces;
  route_pieces(b, members, index, pieces);

  // The label, the design area and the dittos among the live members.
  int label = -1, dittos = 0;
  bool desarea = false;
  for (int i : live) {
    const gco_slot& s = b->slots[i];
    // The first dimension in slot order that is not subordinate becomes the label, whereas for the
    // design area the last member that has one wins.
    if (label < 0 && s.header->type == GCO_DIMENSION2 && s.header->subordinate == 'n') label = i;
    std::string t;
    if (get_text_attribute(b, i, kDesArea, t) == 0) {
      area = t;
      desarea = true;
    }
    if (s.header->type == GCO_DITTO) ++dittos;
  }
  if (label >= 0) take_label(first_text_string(b->slots[label]));
  if (kind == 2 && style == 1 && !desarea) progress_info("Unable to find DESAREA property for HVAC spool number %d\n", j);
  // Leaves before anything is changed: without pieces and label, a lone ditto has nothing to be
  // grouped with and keeps its name and state.
  if (pieces.empty() && label < 0 && dittos <= 1) return 0;

  // Slots that will make up the pipeline's detail: the label, the member dittos, then a ditto per
  // piece. Their subordinate mark becomes 'g'. Member details are renamed but not listed, since
  // their dittos stand for them.
  std::vector<int32_t> list;
  if (label >= 0) {
    list.push_back(label);
    b->slots[label].header->subordinate = 'g';
  }
  for (int i : live) {
    const int type = b->slots[i].header->type;
    const int m = b->slots[i].id;
    if (type != GCO_DETAIL && type != GCO_DITTO) continue;
    std::string n = tag_of(b, i);
    if (type == GCO_DETAIL) {
      progress_info("Pipeline[%d] DETAIL MIPTR %d NAME %s\n", j, m, n.c_str());
    } else {
      if (get_tag_attr(b, i, n) == 0) {
        progress_info("Pipeline[%d] DITTO MIPTR %d NAME %s\n", j, m, n.c_str());
      } else {
        n.clear();
        progress_info("Pipeline[%d] DITTO MIPTR %d NAME IS UNDEFINED\n", j, m);
      }
      list.push_back(i);
      b->slots[i].header->subordinate = 'g';
    }
    std::string renamed;
    // A ditto was listed and marked above, so it joins the pipeline even when it keeps its name.
    if (!member_name(n, type, i, renamed)) continue;
    if (!set_name(b, i, renamed)) return -1;
    if (type == GCO_DETAIL) {
      if (kind == 2 && has_label && split) progress_info("Renaming HVAC DETAIL MIPTR %d to %s\n", m, renamed.c_str());
    } else if (kind == 1 && !has_label) {
      progress_info("Renaming PIPE DITTO MIPTR %d to %s\n", m, renamed.c_str());
    } else if (kind == 2) {
      progress_info("Renaming HVAC DITTO MIPTR %d to %s\n", m, renamed.c_str());
    } else if (kind == 3) {
      progress_info("Renaming ELECTRICAL DITTO MIPTR %d to %s\n", m, renamed.c_str());
    }
  }

  for (size_t w = 0; w < pieces.size(); ++w) {
    std::vector<int32_t> solids;
    for (int m : pieces[w])
      for (int k = index.start[static_cast<size_t>(m)]; k < index.start[static_cast<size_t>(m) + 1]; ++k) {
        const int i = index.slots[static_cast<size_t>(k)];
        gco_slot& s = b->slots[i];
        // Solids are found under the MIPTR of their line. The mark is changed as soon as one is
        // taken, which keeps a solid from going into two pieces.
        if (!s.header || s.header->type != GCO_BSOLID || s.header->subordinate != 'n') continue;
        s.header->subordinate = 'g';
        solids.push_back(i);
        std::string piece_no;
        if (get_text_attribute(b, i, kPieceNo, piece_no) == 0)
          progress_info("line MIPTR %d - PIECENO property = %s\n", m, piece_no.c_str());
      }
    if (solids.empty()) continue;
    // Has to exist before piece_name is called, which looks for the label text in the attributes
    // of this detail.
    const int detail = append_detail(b, solids, b->slots[solids[0]].attrs);
    if (detail < 0) return -1;
    // The union of the solids' lists: the first copied, the others merged (a list at its
    // attribute limit keeps what it has).
    for (size_t k = 1; k < solids.size(); ++k) {
      gco_slot& d = b->slots[detail];
      if (!b->slots[solids[k]].attrs) continue;
      if (d.attrs) {
        merge_attributes(&d.attrs, &b->slots[solids[k]].attrs);
        continue;
      }
      // Reached when no solid before this one had attributes, so there is no list to merge into
      // yet.
      d.attrs = copy_attributes(&b->slots[solids[k]].attrs);
      if (!d.attrs) {
        progress_error("Memory allocation error\n");
        return -1;
      }
    }
    const std::string name = piece_name(static_cast<int>(w), detail, b->slots[solids[0]].id);
    if (!set_name(b, detail, name)) return -1;
    // Made after the detail is named and merged, so the ditto starts from the full attribute list.
    const int ditto = append_ditto(b, detail, b->slots[detail].attrs, 'g');
    if (ditto < 0 || !set_name(b, ditto, name)) return -1;
    list.push_back(ditto);
  }

  if (list.empty()) return 0;
  // A single electrical item gets no detail around it. Its mark goes back to 'n' because it now
  // stands on its own, and no pipeline number is used.
  if (kind == 3 && list.size() == 1) {
    b->slots[list[0]].header->subordinate = 'n';
    return 0;
  }
  // Formed before the detail is appended, because a label's TAG copied onto the new detail could
  // otherwise make the HVAC name look taken.
  const std::string name = pipeline_name();
  attributes* label_attrs = label >= 0 ? b->slots[label].attrs : nullptr;
  const int detail = append_detail(b, list, label_attrs);
  if (detail < 0 || !set_name(b, detail, name)) return -1;
  // The mark 'n' makes this ditto the one that stands free in the block; the dittos inside the
  // detail carry 'g'.
  const int ditto = append_ditto(b, detail, label_attrs, 'n');
  if (ditto < 0 || !set_name(b, ditto, name)) return -1;
  return 0;
}

}  // namespace

// pieces is emptied first, so it is also empty after a null block or one without usable ids.
// Members outside the range of slot ids are skipped.
int find_route_pieces(gco_block* block, const std::vector<int>& members, std::vector<std::vector<int>>& pieces) {
  pieces.clear();
  if (!block) return -1;
  const int n = largest_slot_id(block);
  if (n < 0) return 0;
  return guarded([&] {
    route_pieces(block, members, index_by_miptr(block, n), pieces);
    return 0;
  });
}

// "A1/10-P-200-X" gives area A1 and fields 10, P, 200, X. Without a "/" the result is -1 and the
// whole label is the area; with too few "-" it is -1 too, but the area and the fields found are
// set.
int split_pipe_line_name(const std::string& label, std::string& area, std::string& f1, std::string& f2,
                         std::string& f3, std::string& f4) {
  std::string* const f[4] = {&f1, &f2, &f3, &f4};
  // Counts as a successful split, so a piping label "SPOOL7" leads to the pipeline name
  // "PIPE-SPOOL7-UNDEFINED-UNDEFINED".
  if (taken_whole(label)) {
    area = label;
    for (std::string* x : f) *x = kUndefined;
    return 0;
  }
  const size_t slash = label.find('/');
  if (slash == std::string::npos) {
    area = label;
    for (std::string* x : f) *x = kUndefined;
    return -1;
  }
  area = label.substr(0, slash);
  return split_fields(label.substr(slash + 1), f);
}

int split_hvac_line_name(const std::string& label, std::string& f1, std::string& f2, std::string& f3,
                         std::string& f4) {
  std::string* const f[4] = {&f1, &f2, &f3, &f4};
  if (taken_whole(label)) {
    for (std::string* x : f) *x = kUndefined;
    return 0;
  }
  // There is no area in front here, so a "/" is an ordinary character of whichever field holds it.
  return split_fields(label, f);
}

namespace {

// Traces once and then works from that picture. New entities are appended behind the existing
// slots, so the slot numbers in the index and the member lists stay right while the block grows.
int name_pipelines(gco_block* block, int kind) {
  std::vector<int> table;
  miptr_index index;
  const int pipelines = pipeline_table(block, table, &index);
  if (pipelines < 0) return -1;
  if (pipelines == 0) return 0;
  pipeline_namer namer;
  namer.b = block;
  namer.kind = kind;
  namer.style = read_options.data_style;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    // The first design entity with an id above 0 and attributes decides; if it has no MPARTNAME
    // the part name stays empty and no other design entity is tried.
    if (!s.header || s.header->type != GCO_DESIGN || s.id <= 0 || !s.attrs) continue;
    if (get_text_attribute(block, i, ATTR_CODE_MPARTNAME, namer.part) != 0) namer.part.clear();
    break;
  }
  if (namer.kind == 3 && !namer.part.empty()) {
    // "da" is looked for in the whole name before "DA". The four characters from there are the
    // area and the next three the system: "xxda12abcde" gives DA12 and ABC.
    size_t at = namer.part.find("da");
    if (at == std::string::npos) at = namer.part.find("DA");
    if (at != std::string::npos) {
      namer.part_match = true;
      namer.part_area = upper(namer.part.substr(at, 4));
      // substr throws when it starts beyond the end, so a short name such as "12da1" needs the
      // test; it gives area DA1 and an empty system.
      namer.system = at + 4 < namer.part.size() ? upper(namer.part.substr(at + 4, 3)) : "";
    }
  }
  // Per pipeline its member MIPTRs, and its live members (slot id above 0) in slot order.
  const int n = static_cast<int>(table.size()) - 1;
  std::vector<std::vector<int>> members(static_cast<size_t>(pipelines)), live(static_cast<size_t>(pipelines));
  for (int m = 0; m <= n; ++m)
    if (table[static_cast<size_t>(m)] != ROUTE_NONE) members[static_cast<size_t>(table[static_cast<size_t>(m)])].push_back(m);
  // Filled for all pipelines before the first is named, so that details and dittos appended for
  // one are not taken for members of another.
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id > 0 && s.id <= n && s.header && table[static_cast<size_t>(s.id)] != ROUTE_NONE)
      live[static_cast<size_t>(table[static_cast<size_t>(s.id)])].push_back(i);
  }
  for (int j = 0; j < pipelines; ++j)
    if (namer.name_pipeline(j, members[static_cast<size_t>(j)], live[static_cast<size_t>(j)], index) != 0) return -1;
  return 0;
}

}  // namespace

// A kind outside 1..3 means there is nothing to name and is no error. Running out of memory midway
// gives -1, and pipelines finished before that keep their new names.
int name_routed_pipelines(gco_block* block) {
  const int kind = read_options.plant_design_kind;
  if (!block || kind < 1 || kind > 3) return 0;
  return guarded([&] { return name_pipelines(block, kind); });
}
