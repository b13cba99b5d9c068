#include "dbio/src/rezur/routed/route_tracing.h"

#include <algorithm>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"

namespace {

constexpr int kCnodeNlines = 7032009;
constexpr int kTermnam = 47128;
constexpr int kNlineNodes = 170209;
constexpr int kNlineText = 120309;
constexpr int kParentFigure = 160309;

// Slots by MIPTR: the slots with id m, in slot order, are slots[start[m] .. start[m + 1]).
struct miptr_index {
  std::vector<int> start;
  std::vector<int> slots;
};

miptr_index index_by_miptr(gco_block* b, int n) {
  miptr_index x;
  x.start.assign(static_cast<size_t>(n) + 2, 0);
  for (int i = 0; i < b->count; ++i) {
    const int m = b->slots[i].id;
    if (m >= 0 && m <= n) ++x.start[static_cast<size_t>(m) + 1];
  }
  for (size_t k = 1; k < x.start.size(); ++k) x.start[k] += x.start[k - 1];
  x.slots.resize(static_cast<size_t>(x.start.back()));
  std::vector<int> at(x.start.begin(), x.start.end() - 1);
  for (int i = 0; i < b->count; ++i) {
    const int m = b->slots[i].id;
    if (m >= 0 && m <= n) x.slots[static_cast<size_t>(at[static_cast<size_t>(m)]++)] = i;
  }
  return x;
}

const attribute* last_attribute(const gco_slot& s, int code) {
  if (!s.attrs) return nullptr;
  const attribute* found = nullptr;
  for (int k = 0; k < s.attrs->count; ++k)
    if (s.attrs->items[k].code == code) found = &s.attrs->items[k];
  return found;
}

bool has_code(const gco_slot& s, int code) {
  if (!s.attrs) return false;
  for (int k = 0; k < s.attrs->count; ++k)
    if (s.attrs->items[k].code == code) return true;
  return false;
}

std::vector<int> nline_list(const gco_slot& s) {
  std::vector<int> v;
  const attribute* a = last_attribute(s, kCnodeNlines);
  if (a && a->kind == 'i' && a->values)
    for (int k = 0; k < a->count; ++k) v.push_back(a->values[k].i);
  return v;
}

bool is_terminator(const gco_slot& s) {
  if (has_code(s, kTermnam)) return true;
  const attribute* a = last_attribute(s, kCnodeNlines);
  return a && a->count == 1;
}

bool is_pointer_code(int code) {
  return code == kCnodeNlines || code == kNlineNodes || code == kNlineText || code == kParentFigure;
}

// An NLINE that a TERMNAM CNODE may start a route from.
bool is_routed_start(const gco_slot& s) {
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

void nodal_pointer_error(int miptr) {
  progress_warn("NODAL POINTER ERROR IN REZUR DATABASE FOUND - MIPTR %d\n", miptr);
  progress_warn("CHECK DBASE should be performed on this REZUR part\n");
}

struct tracer {
  gco_block* b;
  int n;
  int* table;
  const miptr_index& index;

  struct frame {
    int slot, depth, attr, value;
  };
  std::vector<frame> stack;

  // The first slot with MIPTR p that tracing can enter; -1 when none.
  int child_slot(int p, bool* figure) const {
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
    const gco_slot& s = b->slots[slot];
    if (!s.header) return;
    const int m = s.id;
    if (table[m] != ROUTE_NONE) {
      progress_info("Tracing - MIPTR %d already traced\n", m);
      return;
    }
    progress_info("Tracing - pipeline number %d gcoid %d MIPTR %d level %d\n", route, slot, m, depth);
    if (!s.attrs) return;
    if (depth > 0 && is_terminator(s)) {
      progress_info("Tracing - TERMINATOR found\n");
      return;
    }
    table[m] = route;
    progress_info("Tracing - MIPTR %d added to pipeline %d\n", m, route);
    stack.push_back({slot, depth, 0, 0});
  }

  // Depth first, each entity's pointers in order, as a recursive walk would visit them.
  void run(int slot, int route, int depth) {
    enter(slot, route, depth);
    while (!stack.empty()) {
      frame& f = stack.back();
      const attributes* list = b->slots[f.slot].attrs;
      int p = 0;
      bool found = false;
      while (list && f.attr < list->count) {
        const attribute& a = list->items[f.attr];
        if (is_pointer_code(a.code) && a.kind == 'i' && a.values && f.value < a.count) {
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
      const int from_depth = f.depth;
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

}  // namespace

int largest_slot_id(gco_block* block) {
  int n = -1;
  if (!block || !block->slots) return n;
  for (int i = 0; i < block->count; ++i) n = std::max(n, block->slots[i].id);
  return n;
}

int trace_route_node(gco_block* block, int gco_id, int n, int* table, int route, int depth) {
  if (!block || !table || n < 0) return -1;
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || s->id < 0 || s->id > n) return -1;
  const miptr_index index = index_by_miptr(block, n);
  tracer t{block, n, table, index, {}};
  t.run(gco_id, route, depth);
  return 0;
}

int trace_routes(gco_block* block, int n, int* table) {
  if (!block || !table) return -1;
  if (n < 0) return 0;
  std::fill(table, table + n + 1, ROUTE_NONE);
  if (!block->slots) return 0;
  const miptr_index index = index_by_miptr(block, n);
  tracer t{block, n, table, index, {}};
  int route = 0;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    const int m = s.id;
    if (!s.header || s.header->type != GCO_POINT || m < 0 || m > n || !s.attrs) continue;
    if (table[m] != ROUTE_NONE) continue;
    const std::vector<int> nlines = nline_list(s);
    const bool termnam = has_code(s, kTermnam);
    progress_info("Next CNODE check MIPTR %d nlines %d TERMNAM %d\n", m, static_cast<int>(nlines.size()),
                  termnam ? 1 : 0);
    // A pointer outside the table counts as untraced: the walk from the CNODE reports it.
    const bool untraced_end =
        nlines.size() == 1 && (nlines[0] < 0 || nlines[0] > n || table[nlines[0]] == ROUTE_NONE);
    if (untraced_end) {
      progress_info("Next route - CNODE MIPTR %d has 1 NLINE\n", m);
      t.run(i, route, 0);
      ++route;
      continue;
    }
    if (!termnam) continue;
    for (size_t j = 0; j < nlines.size(); ++j) {
      const int p = nlines[j];
      if (p < 0 || p > n) {
        nodal_pointer_error(m);
        continue;
      }
      if (table[p] != ROUTE_NONE) continue;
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
  return 0;
}

int build_pipeline_table(gco_block* block, std::vector<int>& table) {
  table.clear();
  if (!block) return -1;
  const int n = largest_slot_id(block);
  if (n < 0) return 0;
  table.assign(static_cast<size_t>(n) + 1, ROUTE_NONE);
  trace_routes(block, n, table.data());
  int routes = 0;
  for (int v : table) routes = std::max(routes, v + 1);
  return routes;
}
