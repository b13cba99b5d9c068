// Route tracing over small routed networks built as GCO blocks: CNODE points listing their
// NLINEs, NLINE strings pointing at their nodes, figures tied in by further pointers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbio/src/rezur/routed/route_tracing.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"

namespace {

constexpr int kNlines = 7032009;
constexpr int kTermnam = 47128;
constexpr int kNodes = 170209;
constexpr int kText = 120309;
constexpr int kParent = 160309;

class RouteTracing : public rezur_test::logged_block_test {
 protected:
  int slot(int miptr, int type) {
    if (block_.capacity <= block_.count) {
      EXPECT_EQ(grow_gco_block(&block_, 64), 0);
    }
    const int at = block_.count;
    gco_slot& s = block_.slots[at];
    s = gco_slot();
    s.id = miptr;
    s.header = create_entity_header(600, type, 10, 'm', 'y', 'y', 'n');
    if (type == GCO_POINT) s.record = create_point(0, 0.0, 0.0, 0.0);
    if (type == GCO_STRING) {
      const double p[6] = {0, 0, 0, 1, 0, 0};
      s.record = create_string({gco::string_item{301, 2, p}, gco::string_item{304, 0, nullptr}});
    }
    block_.count = at + 1;
    return at;
  }
  void ints(int id, int code, const std::vector<int32_t>& v) {
    add_int_arr_attribute_u(&block_, id, code, "P", static_cast<int>(v.size()), v.data());
  }
  int cnode(int miptr, const std::vector<int32_t>& nlines, bool termnam = false) {
    const int at = slot(miptr, GCO_POINT);
    ints(at, kNlines, nlines);
    if (termnam) add_text_attribute_u(&block_, at, kTermnam, "TERMNAM", "T1");
    return at;
  }
  int nline(int miptr, int from, int to) {
    const int at = slot(miptr, GCO_STRING);
    ints(at, kNodes, {from, to});
    return at;
  }
  std::vector<int> traced() {
    std::vector<int> t;
    build_pipeline_table(&block_, t);
    return t;
  }
};

// MIPTR -> route, for the entries that are on a route.
std::vector<std::pair<int, int>> on_routes(const std::vector<int>& t) {
  std::vector<std::pair<int, int>> v;
  for (size_t m = 0; m < t.size(); ++m)
    if (t[m] != ROUTE_NONE) v.push_back({static_cast<int>(m), t[m]});
  return v;
}

using routes = std::vector<std::pair<int, int>>;

TEST_F(RouteTracing, ThreeNlineRunIsOneRouteEndingBeforeTheFarEnd) {
  cnode(1, {10});
  nline(10, 1, 2);
  cnode(2, {10, 11});
  nline(11, 2, 3);
  cnode(3, {11, 12});
  nline(12, 3, 4);
  cnode(4, {12});
  slot(11, GCO_BSOLID);  // the solid built for NLINE 11 shares its MIPTR
  std::vector<int> t;
  ASSERT_EQ(build_pipeline_table(&block_, t), 1) << log();
  EXPECT_EQ(on_routes(t), (routes{{1, 0}, {2, 0}, {3, 0}, {10, 0}, {11, 0}, {12, 0}}));
  const std::string l = log();
  EXPECT_NE(l.find("Next route - CNODE MIPTR 1 has 1 NLINE\n"), std::string::npos) << l;
  EXPECT_NE(l.find("Tracing - TERMINATOR found\n"), std::string::npos);
  EXPECT_NE(l.find("Next CNODE check MIPTR 4 nlines 1 TERMNAM 0\n"), std::string::npos);
  EXPECT_EQ(l.find("Next route - CNODE MIPTR 4"), std::string::npos);
}

TEST_F(RouteTracing, TermnamCnodeSplitsARunAndStartsTheNext) {
  cnode(1, {10});
  nline(10, 1, 2);
  cnode(2, {10, 11});
  nline(11, 2, 3);
  cnode(3, {11, 12}, true);
  nline(12, 3, 4);
  cnode(4, {12});
  std::vector<int> t;
  ASSERT_EQ(build_pipeline_table(&block_, t), 2) << log();
  EXPECT_EQ(on_routes(t), (routes{{1, 0}, {2, 0}, {10, 0}, {11, 0}, {12, 1}}));
  EXPECT_NE(log().find("Next route - CNODE MIPTR 3 has TERMNAM, tracing NLINE[1] MIPTR 12\n"),
            std::string::npos)
      << log();
}

// A ring of three NLINEs with a spur to an end CNODE: the walk comes round to the start
// and stops there.
TEST_F(RouteTracing, RingIsTracedOnce) {
  cnode(1, {10});
  nline(10, 1, 2);
  cnode(2, {10, 11, 13});
  nline(11, 2, 3);
  cnode(3, {11, 12});
  nline(12, 3, 4);
  cnode(4, {12, 13});
  nline(13, 4, 2);
  EXPECT_EQ(on_routes(traced()), (routes{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}}));
}

// A TERMNAM CNODE starts routes only from NLINEs that carry node pointers or a text link.
TEST_F(RouteTracing, TermnamStartsOnlyFromRoutedNlines) {
  cnode(1, {10, 11}, true);
  slot(10, GCO_STRING);  // no pointers: not a routed start
  const int text_link = slot(11, GCO_STRING);
  ints(text_link, kText, {0});
  ints(text_link, kText, {5});  // the second occurrence's first value is positive
  EXPECT_EQ(on_routes(traced()), (routes{{11, 0}}));
}

TEST_F(RouteTracing, NodalPointersOutsideTheBlockAreRefusedAndTracingGoesOn) {
  struct row {
    int pointer;
    bool refused;
  };
  // The largest slot id is 20 (the far CNODE).
  for (const row r : {row{-1, true}, row{-7, true}, row{21, true}, row{999, true}, row{20, false}}) {
    SCOPED_TRACE(r.pointer);
    free_gco_block(&block_);
    cnode(1, {10});
    const int line = nline(10, 1, r.pointer);
    ints(line, kNodes, {2});
    cnode(2, {10, 11});
    nline(11, 2, 3);
    cnode(20, {30, 31});
    const std::string before = log();
    const std::vector<int> t = traced();
    const std::string l = log().substr(before.size());
    const bool warned = l.find("NODAL POINTER ERROR IN REZUR DATABASE FOUND - MIPTR 10\n") != std::string::npos &&
                        l.find("CHECK DBASE should be performed on this REZUR part\n") != std::string::npos;
    EXPECT_EQ(warned, r.refused) << l;
    EXPECT_EQ(t[2], 0);  // reached after the bad pointer
    EXPECT_EQ(t[11], 0);
    EXPECT_EQ(t[20], r.refused ? ROUTE_NONE : 0);
  }
}

TEST_F(RouteTracing, PointerWithoutAnEnterableEntityIsReported) {
  cnode(1, {10});
  nline(10, 1, 5);
  slot(5, GCO_TEXT);  // a text is not followed
  EXPECT_EQ(on_routes(traced()), (routes{{1, 0}, {10, 0}}));
  EXPECT_NE(log().find("Could not find a GCO entity representing MIPTR 5\n"), std::string::npos) << log();
}

// The figure's ditto comes before its point in slot order and is the one visited.
TEST_F(RouteTracing, FigureDittoIsVisitedForItsMiptr) {
  cnode(1, {10});
  const int line = nline(10, 1, 2);
  ints(line, kParent, {7});
  cnode(2, {10});
  const int ditto = slot(7, GCO_DITTO);
  ints(ditto, kParent, {8});
  slot(7, GCO_POINT);
  const int detail = slot(8, GCO_DETAIL);
  add_tag_attr(&block_, detail, "VALVE");
  EXPECT_EQ(on_routes(traced()), (routes{{1, 0}, {7, 0}, {8, 0}, {10, 0}}));
  const std::string l = log();
  EXPECT_NE(l.find("Tracing child NFIG miptr 7 from level 1\n"), std::string::npos) << l;
  EXPECT_NE(l.find("Tracing - pipeline number 0 gcoid " + std::to_string(ditto) + " MIPTR 7 level 2\n"),
            std::string::npos);
  EXPECT_NE(l.find("Tracing child NFIG miptr 8 from level 2\n"), std::string::npos);
}

TEST_F(RouteTracing, RefusalsLeaveTheTableUntouched) {
  const int c = cnode(3, {10});
  std::vector<int> t(4, 9);
  EXPECT_EQ(trace_route_node(&block_, c, 2, t.data(), 0, 0), -1);   // slot id above n
  EXPECT_EQ(trace_route_node(&block_, 99, 3, t.data(), 0, 0), -1);  // outside the block
  EXPECT_EQ(trace_route_node(&block_, c, 3, nullptr, 0, 0), -1);
  EXPECT_EQ(trace_route_node(nullptr, c, 3, t.data(), 0, 0), -1);
  EXPECT_EQ(trace_routes(&block_, 3, nullptr), -1);
  EXPECT_EQ(t, std::vector<int>(4, 9));
  EXPECT_EQ(trace_route_node(&block_, c, 3, t.data(), 0, 0), 0);
  EXPECT_EQ(t[3], 9);  // already on route 9: "already traced"
  EXPECT_NE(log().find("Tracing - MIPTR 3 already traced\n"), std::string::npos);
}

// ---- the explicit stack against the recursive walk ----------------------------------------

// The walk as a recursion, with linear slot searches.
struct recursive_walk {
  gco_block* b;
  int n;
  std::vector<int>& t;

  const attribute* last(const gco_slot& s, int code) {
    const attribute* a = nullptr;
    for (int k = 0; s.attrs && k < s.attrs->count; ++k)
      if (s.attrs->items[k].code == code) a = &s.attrs->items[k];
    return a;
  }
  void visit(int e, int r, int d) {
    const gco_slot& s = b->slots[e];
    if (!s.header || t[static_cast<size_t>(s.id)] != ROUTE_NONE || !s.attrs) return;
    const attribute* nl = last(s, kNlines);
    if (d > 0 && (last(s, kTermnam) || (nl && nl->count == 1))) return;
    t[static_cast<size_t>(s.id)] = r;
    for (int k = 0; k < s.attrs->count; ++k) {
      const attribute& a = s.attrs->items[k];
      if (a.code != kNlines && a.code != kNodes && a.code != kText && a.code != kParent) continue;
      for (int v = 0; v < a.count; ++v) {
        const int p = a.values[v].i;
        if (p < 0 || p > n || t[static_cast<size_t>(p)] != ROUTE_NONE) continue;
        for (int i = 0; i < b->count; ++i) {
          const gco_slot& c = b->slots[i];
          if (c.id != p || !c.header) continue;
          const int ty = c.header->type;
          if (ty == 35 || ty == 36 || ty == 1 || ty == 3 || ty == 26 || ty == 37) {
            visit(i, r, d + 1);
            break;
          }
        }
      }
    }
  }
};

TEST_F(RouteTracing, ExplicitStackReachesTheSetsOfTheRecursiveWalk) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    free_gco_block(&block_);
    // A pseudo-random network: branches, cycles, TERMNAM nodes and end nodes.
    auto next = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % 100000);
    };
    constexpr int nodes = 40, lines = 55;
    std::vector<std::vector<int32_t>> at(nodes);
    std::vector<std::pair<int, int>> ends;
    for (int l = 0; l < lines; ++l) {
      const int a = next() % nodes, b = next() % nodes;
      ends.push_back({a + 1, b + 1});
      at[static_cast<size_t>(a)].push_back(1000 + l);
      if (b != a) at[static_cast<size_t>(b)].push_back(1000 + l);
    }
    for (int c = 0; c < nodes; ++c) cnode(c + 1, at[static_cast<size_t>(c)], next() % 7 == 0);
    std::vector<int> line_slots;
    for (int l = 0; l < lines; ++l)
      line_slots.push_back(nline(1000 + l, ends[static_cast<size_t>(l)].first, ends[static_cast<size_t>(l)].second));
    // Figures hung on NLINEs; each points back at an NLINE (cycles through figures) and at
    // a MIPTR nothing carries.
    for (int k = 0; k < 5; ++k) {
      const int d = slot(3000 + k, GCO_DITTO);
      ints(d, kParent, {1000 + 7 * k, 2999});
      ints(line_slots[static_cast<size_t>(3 * k)], kParent, {3000 + k});
    }
    const int n = largest_slot_id(&block_);
    std::vector<int> stack_table(static_cast<size_t>(n) + 1, ROUTE_NONE);
    std::vector<int> rec_table = stack_table;
    recursive_walk w{&block_, n, rec_table};
    int route = 0;
    for (int i = 0; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      if (!s.header || s.header->type != GCO_STRING || stack_table[static_cast<size_t>(s.id)] != ROUTE_NONE)
        continue;
      ASSERT_EQ(trace_route_node(&block_, i, n, stack_table.data(), route, 0), 0);
      w.visit(i, route, 0);
      ASSERT_EQ(stack_table, rec_table);
      ++route;
    }
    EXPECT_GT(route, 1);
  }
}

}  // namespace
