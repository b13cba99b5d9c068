// Route tracing over small routed networks built as GCO blocks: CNODE points listing their
// NLINEs, NLINE strings pointing at their nodes, figures tied in by further pointers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbio/src/rezur/routed/route_tracing.h"
#include "dbio/src/rezur/tests/support/gco_slots.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "framework/options.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"

namespace {

// Attribute codes. NLINES, NODES, TEXT and PARENT hold MIPTR values that the walk follows as
// pointers; TERMNAM is never followed, and its mere presence on a CNODE stops a walk that arrives
// there.
constexpr int kNlines = 7032009;
constexpr int kTermnam = 47128;
constexpr int kNodes = 170209;
constexpr int kText = 120309;
constexpr int kParent = 160309;

// Fixture that builds a network slot by slot in block_. Helpers return slot indices, while the
// pointers stored in attributes are MIPTRs, the id of a slot. The two must not be mixed up.
// Because a pointer is just a number, a test may name a MIPTR before its slot exists, or one that
// never gets a slot.
class RouteTracing : public rezur_test::logged_block_test {
 protected:
  // Points and strings get a real record; other types get a null one, which a test must fill in
  // itself if the code it calls reads the record. A failed append is reported but does not stop
  // the test, so the negative index would be returned.
  int slot(int miptr, int type) {
    void* record = nullptr;
    if (type == GCO_POINT) record = create_point(0, 0.0, 0.0, 0.0);
    if (type == GCO_STRING) {
      // The default string runs from (0,0,0) to (1,0,0). Its length must not be zero, as
      // find_route_pieces leaves out an NLINE whose two points coincide.
      const double p[6] = {0, 0, 0, 1, 0, 0};
      record = create_string({gco::string_item{301, 2, p}, gco::string_item{304, 0, nullptr}});
    }
    const int at = rezur_test::append_test_slot(&block_, miptr, type, record, 10, 'm', 'n');
    EXPECT_GE(at, 0);
    return at;
  }
  void ints(int id, int code, const std::vector<int32_t>& v) {
    add_int_arr_attribute_u(&block_, id, code, "P", static_cast<int>(v.size()), v.data());
  }
  // The length of nlines decides the node's role: one entry makes it an end of the network, where
  // a walk may start or must stop, and two or more make it a node that is passed through. TERMNAM
  // makes it a stop whatever the length.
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
  // Gives the table alone, indexed by MIPTR and not by slot. Tests that need the route count call
  // build_pipeline_table themselves.
  std::vector<int> traced() {
    std::vector<int> t;
    build_pipeline_table(&block_, t);
    return t;
  }
};

// MIPTR -> route, for the entries that are on a route.
std::vector<std::pair<int, int>> on_routes(const std::vector<int>& t) {
  // Pairs come out in ascending MIPTR order, so expected lists have to be written in that order,
  // not in the order the walk visits.
  std::vector<std::pair<int, int>> v;
  for (size_t m = 0; m < t.size(); ++m)
    if (t[m] != ROUTE_NONE) v.push_back({static_cast<int>(m), t[m]});
  return v;
}

using routes = std::vector<std::pair<int, int>>;

// The walk goes 1, 10, 2, 11, 3, 12 and arrives at CNODE 4. That node lists a single NLINE, so it
// ends the route and keeps ROUTE_NONE. CNODE 1 also lists a single one but is marked, because the
// end test does not apply to the start.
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
  // CNODE 4 is considered as a start in its turn but opens no route: its only NLINE, 12, is on
  // route 0 by then.
  EXPECT_NE(l.find("Next CNODE check MIPTR 4 nlines 1 TERMNAM 0\n"), std::string::npos);
  EXPECT_EQ(l.find("Next route - CNODE MIPTR 4"), std::string::npos);
}

// Route 0 stops at CNODE 3 because of its TERMNAM. The same node then opens route 1 from entry 1
// of its list, MIPTR 12, since entry 0, MIPTR 11, is already traced. CNODE 3 itself ends up on
// neither route, and CNODE 4 is an end.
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
  // CNODE 1 is the one node with a single NLINE, so it is the only end from which the route can
  // start. The ring is 2, 11, 3, 12, 4, 13 and back to 2, which is already marked when the walk
  // returns to it.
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

// A CNODE may list any number of NLINEs: a hub of 60 spokes is one route.
TEST_F(RouteTracing, HubWithManyNlinesIsTracedWhole) {
  std::vector<int32_t> spokes;
  for (int k = 0; k < 60; ++k) spokes.push_back(100 + k);
  // The 60 outer CNODEs come before the hub in slot order. CNODE 200 therefore starts route 0,
  // goes through NLINE 100 to the hub and from there along the other 59 spokes.
  for (int k = 0; k < 60; ++k) cnode(200 + k, {100 + k});
  cnode(1, spokes);
  for (int k = 0; k < 60; ++k) nline(100 + k, 200 + k, 1);
  const std::vector<int> t = traced();
  for (int k = 0; k < 60; ++k) EXPECT_EQ(t[static_cast<size_t>(100 + k)], 0) << k;
  EXPECT_EQ(t[200], 0);
  EXPECT_EQ(t[201], ROUTE_NONE);  // far ends are terminators
}

// A TERMNAM CNODE starts routes only from NLINEs that carry node pointers or a text link.
TEST_F(RouteTracing, TermnamStartsOnlyFromRoutedNlines) {
  // CNODE 1 is missing from the expected result: a TERMNAM node starts a route at one of its
  // NLINEs and is not marked itself.
  cnode(1, {10, 11}, true);
  slot(10, GCO_STRING);  // no pointers: not a routed start
  const int text_link = slot(11, GCO_STRING);
  // A test of the first occurrence alone would see 0 and reject this NLINE. MIPTR 5 has no slot,
  // so the route consists of NLINE 11 only.
  ints(text_link, kText, {0});
  ints(text_link, kText, {5});  // the second occurrence's first value is positive
  EXPECT_EQ(on_routes(traced()), (routes{{11, 0}}));
}

// The accepted range of a pointer is 0 up to the largest slot id. With 20 as the largest id, 21 is
// the first value refused above it and 20 the last one taken.
TEST_F(RouteTracing, NodalPointersOutsideTheBlockAreRefusedAndTracingGoesOn) {
  struct row {
    int pointer;
    bool refused;
  };
  // The largest slot id is 20 (the far CNODE).
  for (const row r : {row{-1, true}, row{-7, true}, row{21, true}, row{999, true}, row{20, false}}) {
    SCOPED_TRACE(r.pointer);
    // Each row builds its network from an empty block; otherwise the slots of the row before would
    // still answer for the same MIPTRs.
    free_gco_block(&block_);
    cnode(1, {10});
    const int line = nline(10, 1, r.pointer);
    // A second occurrence of the node attribute on the same NLINE. Reaching CNODE 2 through it
    // shows that a refused pointer is skipped and the rest of the list is still followed.
    ints(line, kNodes, {2});
    cnode(2, {10, 11});
    nline(11, 2, 3);
    // Two entries keep CNODE 20 from being an end, so it can be marked when reached. Neither 30
    // nor 31 has a slot, and both lie above 20, which is why the check below asks for the message
    // about MIPTR 10 in particular.
    cnode(20, {30, 31});
    // The log keeps growing across rows, so only the text added after this point is searched.
    // Without the cut, a warning from an earlier row would count for the last one.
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

// MIPTR 5 is within range and has a slot, but not of a type the walk enters. It is handled like a
// MIPTR with no slot: a message is logged, and the entries reached so far stay on the route.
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
  // The path is CNODE 1 at level 0, NLINE 10 at level 1, ditto 7 at level 2 and detail 8 at level
  // 3, which gives the level numbers expected in the log.
  ints(line, kParent, {7});
  cnode(2, {10});
  const int ditto = slot(7, GCO_DITTO);
  ints(ditto, kParent, {8});
  slot(7, GCO_POINT);
  const int detail = slot(8, GCO_DETAIL);
  // The tag also gives the detail an attribute list. In the recursive walk below, a slot without
  // one is turned away before it is marked.
  add_tag_attr(&block_, detail, "VALVE");
  EXPECT_EQ(on_routes(traced()), (routes{{1, 0}, {7, 0}, {8, 0}, {10, 0}}));
  const std::string l = log();
  EXPECT_NE(l.find("Tracing child NFIG miptr 7 from level 1\n"), std::string::npos) << l;
  // The table cannot tell the ditto from the point, as both have MIPTR 7. The slot index in the
  // log line can.
  EXPECT_NE(l.find("Tracing - pipeline number 0 gcoid " + std::to_string(ditto) + " MIPTR 7 level 2\n"),
            std::string::npos);
  EXPECT_NE(l.find("Tracing child NFIG miptr 8 from level 2\n"), std::string::npos);
}

TEST_F(RouteTracing, RefusalsLeaveTheTableUntouched) {
  const int c = cnode(3, {10});
  // Four entries serve MIPTR 0 to 3, so n is 3. The value 9 acts as a route number given earlier,
  // and any write by a refused call would show up against it.
  std::vector<int> t(4, 9);
  EXPECT_EQ(trace_route_node(&block_, c, 2, t.data(), 0, 0), -1);   // slot id above n
  EXPECT_EQ(trace_route_node(&block_, 99, 3, t.data(), 0, 0), -1);  // outside the block
  EXPECT_EQ(trace_route_node(&block_, c, 3, nullptr, 0, 0), -1);
  EXPECT_EQ(trace_route_node(nullptr, c, 3, t.data(), 0, 0), -1);
  EXPECT_EQ(trace_routes(&block_, 3, nullptr), -1);
  EXPECT_EQ(t, std::vector<int>(4, 9));
  // Arriving at a marked entry is a success and not a refusal: the call returns 0 and the entry
  // keeps the route it had.
  EXPECT_EQ(trace_route_node(&block_, c, 3, t.data(), 0, 0), 0);
  EXPECT_EQ(t[3], 9);  // already on route 9: "already traced"
  EXPECT_NE(log().find("Tracing - MIPTR 3 already traced\n"), std::string::npos);
}

// ---- the explicit stack against the recursive walk ----------------------------------------

// The walk as a recursion, with linear slot searches.
struct recursive_walk {
  gco_block* b;
  // Highest MIPTR that may be looked up; t must hold n + 1 entries.
  int n;
  std::vector<int>& t;

  // Returns the last occurrence of a code, or null if there is none or the slot has no attributes.
  // Only the end test uses it; pointers are followed from every occurrence.
  const attribute* last(const gco_slot& s, int code) {
    const attribute* a = nullptr;
    for (int k = 0; s.attrs && k < s.attrs->count; ++k)
      if (s.attrs->items[k].code == code) a = &s.attrs->items[k];
    return a;
  }
  // e is a slot index, r the route number and d the depth, 0 at the start of a route.
  void visit(int e, int r, int d) {
    const gco_slot& s = b->slots[e];
    if (!s.header || t[static_cast<size_t>(s.id)] != ROUTE_NONE || !s.attrs) return;
    const attribute* nl = last(s, kNlines);
    // The start is exempt, or no route could begin at an end CNODE. An end is left unmarked on
    // purpose: it may be reached again from another NLINE and is then turned away again.
    if (d > 0 && (last(s, kTermnam) || (nl && nl->count == 1))) return;
    // The mark has to be set before the pointers are followed. It is what stops the recursion in a
    // ring, where the walk comes back to this slot from below.
    t[static_cast<size_t>(s.id)] = r;
    for (int k = 0; k < s.attrs->count; ++k) {
      const attribute& a = s.attrs->items[k];
      if (a.code != kNlines && a.code != kNodes && a.code != kText && a.code != kParent) continue;
      for (int v = 0; v < a.count; ++v) {
        const int p = a.values[v].i;
        // The range test comes first because p is then used as an index into t. Zero is in range.
        if (p < 0 || p > n || t[static_cast<size_t>(p)] != ROUTE_NONE) continue;
        // The first slot in order with this MIPTR and an enterable type is visited, and the search
        // ends there even if the visit turns back at once. A slot of another type does not end it,
        // so a solid or text sharing the MIPTR does not hide a later NLINE.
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

// Runs both walks side by side over the same network and requires identical tables. The starts are
// chosen here, not by build_pipeline_table, so only the walk itself is under test.
TEST_F(RouteTracing, ExplicitStackReachesTheSetsOfTheRecursiveWalk) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    free_gco_block(&block_);
    // A pseudo-random network: branches, cycles, TERMNAM nodes and end nodes.
    auto next = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % 100000);
    };
    // CNODEs get MIPTRs 1 to 40, NLINEs 1000 to 1054 and figures 3000 to 3004, so the ranges do
    // not overlap.
    constexpr int nodes = 40, lines = 55;
    std::vector<std::vector<int32_t>> at(nodes);
    std::vector<std::pair<int, int>> ends;
    for (int l = 0; l < lines; ++l) {
      const int a = next() % nodes, b = next() % nodes;
      ends.push_back({a + 1, b + 1});
      at[static_cast<size_t>(a)].push_back(1000 + l);
      // A line from a node to itself is listed once. If it is the node's only line, the node
      // counts as an end.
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
      // For k = 0 the ditto 3000 and NLINE 1000 point at each other. For k = 1 the ditto hangs on
      // NLINE 1003 and leads to 1007, which can link parts that share no CNODE. MIPTR 2999 is
      // below the largest id, so it passes the range test and fails only in the slot search.
      ints(d, kParent, {1000 + 7 * k, 2999});
      ints(line_slots[static_cast<size_t>(3 * k)], kParent, {3000 + k});
    }
    const int n = largest_slot_id(&block_);
    // Both tables start out equal and are carried from route to route, so the later walks also
    // meet entries marked by earlier ones.
    std::vector<int> stack_table(static_cast<size_t>(n) + 1, ROUTE_NONE);
    std::vector<int> rec_table = stack_table;
    recursive_walk w{&block_, n, rec_table};
    int route = 0;
    for (int i = 0; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      // Starting at any NLINE without a route means that no NLINE is left out, even one that hangs
      // between two TERMNAM nodes.
      if (!s.header || s.header->type != GCO_STRING || stack_table[static_cast<size_t>(s.id)] != ROUTE_NONE)
        continue;
      ASSERT_EQ(trace_route_node(&block_, i, n, stack_table.data(), route, 0), 0);
      w.visit(i, route, 0);
      // Comparing after each route makes a difference show at the route that caused it, before
      // later routes build on it.
      ASSERT_EQ(stack_table, rec_table);
      ++route;
    }
    // Guards the test itself: if one route covered the whole network, starts on a partly filled
    // table would not be exercised.
    EXPECT_GT(route, 1);
  }
}

// ---- pieces, labels and pipeline names -----------------------------------------------------

TEST_F(RouteTracing, PiecesAreNlinesJoinedByNodeValues) {
  // Two NLINEs belong to the same piece when they share a node value, directly or through others.
  // Here 10 and 11 share 2, 12 and 13 share 6, and 17 joins the first piece through 1.
  nline(10, 1, 2);
  nline(11, 2, 3);
  nline(12, 5, 6);
  nline(13, 6, 7);
  // Its values 3 and 5 would join 11 to 12 and so merge the first two pieces, if it were counted.
  const int marked = nline(14, 3, 5);
  add_int_attribute_u(&block_, marked, 47106, "P", 0);  // not a spool member
  const int shorty = slot(15, GCO_STRING);              // two coincident points
  ints(shorty, kNodes, {7, 8});
  // Moves the second point's x from 1 to 0, onto the first point. Were it counted, the values 7
  // and 8 would tie NLINE 13 to NLINE 17.
  static_cast<gco::string*>(block_.slots[shorty].record)->sections[0].points[3] = 0.0;
  slot(16, GCO_POINT);  // a point with the MIPTR ends the search before the NLINE
  // Its value 1 would put 16 in the first piece; its absence from the result shows that the point
  // was found first.
  nline(16, 1, 9);
  slot(17, GCO_STRING);  // no attributes: passed over for the next string
  nline(17, 8, 1);
  slot(18, GCO_STRING);  // no node values: these two share -1
  slot(19, GCO_STRING);
  // The last two slots are NLINEs 18 and 19. They need some attribute, because a string without
  // any is passed over, as with the first 17.
  add_int_attribute_u(&block_, block_.count - 2, 1234, "P", 0);
  add_int_attribute_u(&block_, block_.count - 1, 1234, "P", 0);
  std::vector<std::vector<int>> pieces;
  // The list puts 12 before 11 to show that the order of the input does not decide what belongs
  // together.
  ASSERT_EQ(find_route_pieces(&block_, {10, 12, 11, 13, 14, 15, 16, 17, 18, 19}, pieces), 0);
  EXPECT_EQ(pieces, (std::vector<std::vector<int>>{{10, 11, 17}, {12, 13}, {18, 19}}));
}

TEST_F(RouteTracing, LabelsSplitIntoAreaAndFields) {
  struct row {
    const char* label;
    bool hvac;
    int rc;
    const char *area, *f1, *f2, *f3, *f4;
  };
  // When a label has too few fields, only those closed by a "-" are kept: "DA12/100-CS" yields 100
  // but not CS, and "H1-H2-H3" yields H1 and H2. A piping label without "/" goes whole into the
  // area. Names of the SPOOL or pipeline kind are not split, and that counts as success.
  const row rows[] = {
      {"DA12/100-CS-P01-A1  ", false, 0, "DA12", "100", "CS", "P01", "A1"},
      {"SPOOL-1/x", false, 0, "SPOOL-1/x", "UNDEFINED", "UNDEFINED", "UNDEFINED", "UNDEFINED"},
      {"pipeline 3", false, 0, "pipeline 3", "UNDEFINED", "UNDEFINED", "UNDEFINED", "UNDEFINED"},
      {"100-CS-P01-A1", false, -1, "100-CS-P01-A1", "UNDEFINED", "UNDEFINED", "UNDEFINED", "UNDEFINED"},
      {"DA12/100-CS", false, -1, "DA12", "100", "UNDEFINED", "UNDEFINED", "UNDEFINED"},
      {"H1-H2-H3-H4 \t", true, 0, "", "H1", "H2", "H3", "H4"},
      {"H1-H2-H3", true, -1, "", "H1", "H2", "UNDEFINED", "UNDEFINED"},
      {"SPOOL9", true, 0, "", "UNDEFINED", "UNDEFINED", "UNDEFINED", "UNDEFINED"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    // The fields start as "x" so that one left unwritten would show. The area starts empty and
    // stays so for HVAC labels, whose split has no area.
    std::string area, f1 = "x", f2 = "x", f3 = "x", f4 = "x";
    const int rc = r.hvac ? split_hvac_line_name(r.label, f1, f2, f3, f4)
                          : split_pipe_line_name(r.label, area, f1, f2, f3, f4);
    EXPECT_EQ(rc, r.rc);
    EXPECT_EQ(area, r.area);
    EXPECT_EQ(f1, r.f1);
    EXPECT_EQ(f2, r.f2);
    EXPECT_EQ(f3, r.f3);
    EXPECT_EQ(f4, r.f4);
  }
}

// A routed model: runs of NLINEs between end CNODEs, a solid per NLINE, figures (a ditto
// and its detail sharing a MIPTR) and labels hung on NLINEs.
class RouteNaming : public RouteTracing {
 protected:
  void SetUp() override {
    RouteTracing::SetUp();
    // name_routed_pipelines receives only the block. The options reach it through the global
    // read_options, which the tests also use for the design kind and data style, so these must be
    // set before the call.
    read_options.routed_geom = 1;
  }
  // CNODEs node, node + 1, ... and NLINEs line, line + 1, ... with a solid each.
  void run(int node, int line, int lines) {
    for (int k = 0; k <= lines; ++k) {
      std::vector<int32_t> at;
      if (k > 0) at.push_back(line + k - 1);
      if (k < lines) at.push_back(line + k);
      cnode(node + k, at);
    }
    for (int k = 0; k < lines; ++k) {
      nline(line + k, node + k, node + k + 1);
      solid(line + k);
    }
  }
  int solid(int miptr) {
    const int s = slot(miptr, GCO_BSOLID);
    ints(s, kNodes, {0});
    return s;
  }
  // The solid has the same MIPTR as its NLINE, so the type must be checked too. Gives -1 if there
  // is no such NLINE.
  int nline_slot(int miptr) {
    for (int i = 0; i < block_.count; ++i)
      if (block_.slots[i].id == miptr && block_.slots[i].header->type == GCO_STRING) return i;
    return -1;
  }
  // A figure on NLINE line: its ditto (named tag unless empty) and its detail.
  int figure(int line, int miptr, const char* tag, const char* detail_tag = "VALVE") {
    ints(nline_slot(line), kParent, {miptr});
    const int d = slot(miptr, GCO_DITTO);
    ints(d, kParent, {line});
    if (*tag) add_tag_attr(&block_, d, tag);
    const int det = slot(miptr, GCO_DETAIL);
    add_tag_attr(&block_, det, detail_tag);
    return d;
  }
  // The text is built from the inside out: sub-text into text block, text block into dimension,
  // and only then is the record hung on the slot, which was created with none. The extra attribute
  // lets a test see whether the label's attributes reach the pipeline.
  int label(int line, int miptr, const char* text) {
    ints(nline_slot(line), kText, {miptr});
    const int at = slot(miptr, GCO_DIMENSION2);
    auto* d = create_dimension2(0);
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    gco::stxt* sub = create_dim2_text(0);
    EXPECT_EQ(set_stxt_utf8(sub, text), 0);
    append_dim2_stxt(t, sub);
    append_dim2_text(d, t);
    block_.slots[at].record = d;
    add_text_attribute_u(&block_, at, 5555, "LABEL_ATTR", "from label");
    return at;
  }
  void part(const char* name) {
    // MIPTR 1 is taken by the design slot, and the runs number their CNODEs from 2.
    const int at = slot(1, GCO_DESIGN);
    add_text_attribute_u(&block_, at, 21001, "MPARTNAME", name);
  }
  // Gives an empty string for a slot without a tag, which is how solids and labels appear in the
  // expected member lists.
  std::string tag(int id) {
    std::string t;
    get_tag_attr(&block_, id, t);
    return t;
  }
  // The slots appended after from, as (type, name, member names).
  struct made {
    int type;
    std::string name;
    std::vector<std::string> members;
    char mark;
    bool operator==(const made&) const = default;
  };
  // Describes what name_routed_pipelines added after slot from. Anything that is not a detail is
  // read as a ditto, so the range must hold only those two types. The new slots are expected to
  // have MIPTR 0.
  std::vector<made> appended(int from) {
    std::vector<made> v;
    for (int i = from; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      made m{s.header->type, tag(i), {}, s.header->subordinate};
      if (s.header->type == GCO_DETAIL) {
        const auto* d = static_cast<const gco::detail*>(s.record);
        // Members are stored as slot indices and not as MIPTRs, so they can be passed straight to
        // tag().
        for (int k = 0; k < d->num_ents; ++k) m.members.push_back(tag(d->ent_ids[k]));
      } else {
        const auto* d = static_cast<const gco::ditto*>(s.record);
        EXPECT_EQ(d->scale, 1.0);
        EXPECT_EQ(block_.slots[d->detail_id].header->type, GCO_DETAIL);
        m.members.push_back(tag(d->detail_id));
      }
      EXPECT_EQ(s.id, 0);
      EXPECT_EQ(s.header->status_flag, 'n');
      v.push_back(m);
    }
    return v;
  }
  using list = std::vector<made>;
};

// One pipeline gives four new slots: a detail and ditto for the piece, then a detail and ditto for
// the pipeline that holds them. Only the outermost ditto keeps the mark 'n'; whatever has become
// part of a detail is marked 'g'. The three empty member names are the solids of NLINEs 10 to 12.
TEST_F(RouteNaming, UnlabelledPipelineTakesTheSpoolBaseName) {
  struct row {
    int kind;
    const char* part;
    const char *ditto, *detail, *piece, *pipeline;
  };
  const row rows[] = {
      {1, "", "PIPE-SPOOL0-V1", "PIPE-SPOOL0-VALVE", "SPOOL0PIECE0", "PIPE-SPOOL0"},
      {1, "P1", "PIPE-P1-SPOOL0-V1", "PIPE-P1-SPOOL0-VALVE", "PIPE-P1-SPOOL0PIECE0", "PIPE-P1-SPOOL0"},
      {2, "", "HVAC-SPOOL0-V1", "HVAC-SPOOL0-VALVE", "SPOOL0PIECE0", "HVAC-SPOOL0"},
      {2, "P1", "HVAC-P1-SPOOL0-V1", "HVAC-P1-SPOOL0-VALVE", "HVAC-P1-SPOOL0PIECE0", "HVAC-P1-SPOOL0"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.kind) + r.part);
    free_gco_block(&block_);
    read_options.plant_design_kind = r.kind;
    read_options.data_style = 2;
    if (*r.part) part(r.part);
    run(2, 10, 3);
    const int d = figure(11, 7, "V1");
    const int from = block_.count;
    ASSERT_EQ(name_routed_pipelines(&block_), 0) << log();
    EXPECT_EQ(tag(d), r.ditto);
    EXPECT_EQ(tag(d + 1), r.detail);
    EXPECT_EQ(block_.slots[d].header->subordinate, 'g');
    EXPECT_EQ(appended(from), (list{{GCO_DETAIL, r.piece, {"", "", ""}, 'g'},
                                    {GCO_DITTO, r.piece, {r.piece}, 'g'},
                                    {GCO_DETAIL, r.pipeline, {r.ditto, r.piece}, 'g'},
                                    {GCO_DITTO, r.pipeline, {r.pipeline}, 'n'}}));
    for (int i = 0; i < from; ++i) {
      if (block_.slots[i].header->type == GCO_BSOLID) {
        EXPECT_EQ(block_.slots[i].header->subordinate, 'g');
      }
    }
  }
  // The log spans all four rows; these two messages come from rows of kind 1.
  EXPECT_NE(log().find("Renaming PIPE DITTO MIPTR 7 to PIPE-SPOOL0-V1\n"), std::string::npos) << log();
  EXPECT_NE(log().find("Pipeline[0] DETAIL MIPTR 7 NAME VALVE\n"), std::string::npos);
}

// The label is split before its "/" become "+", so the split forms occur.
TEST_F(RouteNaming, PipingLabelSplitNamesEveryPart) {
  read_options.plant_design_kind = 1;
  part("P1");
  run(2, 10, 2);
  // Splits into area AR and the fields 100, CS/X, P01 and A1. The pipeline name is built from the
  // area, P01 and A1; figure and piece names add the second field, with its "/" turned into "+".
  // The field 100 is not used. Replacing first would leave no "/" to split at.
  const int lab = label(10, 30, "AR/100-CS/X-P01-A1");
  const int d1 = figure(10, 7, "V1");
  const int d2 = figure(11, 8, "V1", "GATE");  // the same name again
  const int from = block_.count;
  ASSERT_EQ(name_routed_pipelines(&block_), 0) << log();
  EXPECT_EQ(tag(d1), "PIPE-AR-P01-A1-CS+X-V1");
  // Both figures would get the same name, so the second one has its MIPTR appended.
  EXPECT_EQ(tag(d2), "PIPE-AR-P01-A1-CS+X-V1-MIPTR8");
  EXPECT_EQ(tag(d1 + 1), "PIPE-AR-P01-A1-CS+X-VALVE");
  const std::string piece = "PIPE-AR-P01-A1-CS+X-MIPTR10";
  // The pipeline's first member, without a name, is the label itself.
  EXPECT_EQ(appended(from), (list{{GCO_DETAIL, piece, {"", ""}, 'g'},
                                  {GCO_DITTO, piece, {piece}, 'g'},
                                  {GCO_DETAIL, "PIPE-AR-P01-A1", {"", tag(d1), tag(d2), piece}, 'g'},
                                  {GCO_DITTO, "PIPE-AR-P01-A1", {"PIPE-AR-P01-A1"}, 'n'}}));
  EXPECT_EQ(block_.slots[lab].header->subordinate, 'g');
  std::string t;
  EXPECT_EQ(get_text_attribute(&block_, block_.count - 2, 5555, t), 0);  // the label's attributes
  EXPECT_EQ(get_text_attribute(&block_, block_.count - 1, 5555, t), 0);
}

TEST_F(RouteNaming, PieceLabelAndUnsplitLabel) {
  read_options.plant_design_kind = 1;
  run(2, 10, 1);
  // Right after run() the last slot is the solid of NLINE 10. The piece properties are put there;
  // they show up in the log while the piece is still named SPOOL0PIECE0.
  add_text_attribute_u(&block_, block_.count - 1, 47010, "NAME", "SP-A");
  add_text_attribute_u(&block_, block_.count - 1, 58670, "PIECENO", "4");
  run(20, 40, 1);
  label(40, 31, "NO SLASH");
  const int d = figure(40, 8, "V2");
  const int from = block_.count;
  ASSERT_EQ(name_routed_pipelines(&block_), 0) << log();
  EXPECT_EQ(tag(d), "V2");  // a label that does not split leaves names as they are
  // The second pipeline takes the whole label text as its name, while its piece falls back on the
  // spool number, here 1.
  EXPECT_EQ(appended(from), (list{{GCO_DETAIL, "SPOOL0PIECE0", {""}, 'g'},
                                  {GCO_DITTO, "SPOOL0PIECE0", {"SPOOL0PIECE0"}, 'g'},
                                  {GCO_DETAIL, "PIPE-SPOOL0", {"SPOOL0PIECE0"}, 'g'},
                                  {GCO_DITTO, "PIPE-SPOOL0", {"PIPE-SPOOL0"}, 'n'},
                                  {GCO_DETAIL, "SPOOL1PIECE0", {""}, 'g'},
                                  {GCO_DITTO, "SPOOL1PIECE0", {"SPOOL1PIECE0"}, 'g'},
                                  {GCO_DETAIL, "NO SLASH", {"", "V2", "SPOOL1PIECE0"}, 'g'},
                                  {GCO_DITTO, "NO SLASH", {"NO SLASH"}, 'n'}}));
  EXPECT_NE(log().find("line MIPTR 10 - PIECENO property = 4\n"), std::string::npos) << log();
}

// With data style 1 the order of a name is area, second, third, fourth and first field, then the
// figure's own name. Style 2 leaves the area out and does not look for it.
TEST_F(RouteNaming, HvacNamesTakeTheDesignAreaOfTheirOwnPipeline) {
  for (int style : {1, 2}) {
    SCOPED_TRACE(style);
    free_gco_block(&block_);
    read_options.plant_design_kind = 2;
    read_options.data_style = style;
    run(2, 10, 1);
    label(10, 30, "H1-H2-H3-H4 ");
    const int d1 = figure(10, 7, "V1");
    // The area is read from a figure of the pipeline, so the second pipeline, whose figure has
    // none, must not inherit Z9.
    add_text_attribute_u(&block_, d1, 61952, "DESAREA", "Z9");
    run(20, 40, 1);
    label(40, 31, "K1-K2-K3-K4");
    const int d2 = figure(40, 8, "");
    const int before = static_cast<int>(log().size());
    ASSERT_EQ(name_routed_pipelines(&block_), 0) << log();
    const std::string l = log().substr(static_cast<size_t>(before));
    if (style == 1) {
      EXPECT_EQ(tag(d1), "HVAC-Z9-H2-H3-H4-H1-V1");
      // The closing "-" stands before the figure's own name, which is empty here.
      EXPECT_EQ(tag(d2), "HVAC--K2-K3-K4-K1-");  // no DESAREA: an empty area, not Z9
      EXPECT_NE(l.find("Creating HVAC DETAIL/DITTO name HVAC-Z9-H2-H3-H4-H1\n"), std::string::npos) << l;
      EXPECT_NE(l.find("Unable to find DESAREA property for HVAC spool number 1\n"), std::string::npos);
      EXPECT_EQ(l.find("spool number 0"), std::string::npos);
    } else {
      EXPECT_EQ(tag(d1), "HVAC-H2-H3-H4-H1-V1");
      EXPECT_EQ(tag(d2), "HVAC-K2-K3-K4-K1-");
      EXPECT_NE(l.find("Creating HVAC DETAIL/DITTO name HVAC-K2-K3-K4-K1\n"), std::string::npos) << l;
      EXPECT_EQ(l.find("Unable to find DESAREA"), std::string::npos);
    }
    EXPECT_NE(l.find("Pipeline[1] DITTO MIPTR 8 NAME IS UNDEFINED\n"), std::string::npos);
    EXPECT_NE(l.find("Renaming HVAC DITTO MIPTR 7 to " + tag(d1) + "\n"), std::string::npos);
  }
}

// The middle part of the part name gives DA12 and XYZ in capitals, followed by the pipeline
// number, and the figure's v1 becomes V1.
TEST_F(RouteNaming, ElectricalNamesFromThePartName) {
  read_options.plant_design_kind = 3;
  read_options.data_style = 1;
  part("abc-da12xyz-1");
  std::vector<int> dittos;
  for (int k = 0; k < 2; ++k) {
    run(2 + 10 * k, 100 + 10 * k, 1);
    dittos.push_back(figure(100 + 10 * k, 50 + k, "v1"));
    // After figure() the last two slots are its ditto and detail, so the third from the end is the
    // solid. The repeated piece label makes the second piece name end in P-0.
    add_text_attribute_u(&block_, block_.count - 3, 45841, "PIECE", "p");  // the solid: same piece label twice
  }
  // This run adds two slots in place of four, and the piece's own ditto is the outermost one,
  // marked 'n'.
  run(40, 200, 1);  // a single piece and nothing else: no pipeline detail
  const int from = block_.count;
  ASSERT_EQ(name_routed_pipelines(&block_), 0) << log();
  EXPECT_EQ(tag(dittos[0]), "ELECTRICAL-DA12-XYZ-0-V1");
  EXPECT_EQ(tag(dittos[1]), "ELECTRICAL-DA12-XYZ-1-V1");
  EXPECT_NE(log().find("Renaming ELECTRICAL DITTO MIPTR 51 to ELECTRICAL-DA12-XYZ-1-V1\n"), std::string::npos);
  EXPECT_EQ(appended(from),
            (list{{GCO_DETAIL, "ELECTRICAL-DA12-XYZ-P", {""}, 'g'},
                  {GCO_DITTO, "ELECTRICAL-DA12-XYZ-P", {"ELECTRICAL-DA12-XYZ-P"}, 'g'},
                  {GCO_DETAIL, "ELECTRICAL-DA12-XYZ-0", {"ELECTRICAL-DA12-XYZ-0-V1", "ELECTRICAL-DA12-XYZ-P"}, 'g'},
                  {GCO_DITTO, "ELECTRICAL-DA12-XYZ-0", {"ELECTRICAL-DA12-XYZ-0"}, 'n'},
                  {GCO_DETAIL, "ELECTRICAL-DA12-XYZ-P-0", {""}, 'g'},
                  {GCO_DITTO, "ELECTRICAL-DA12-XYZ-P-0", {"ELECTRICAL-DA12-XYZ-P-0"}, 'g'},
                  {GCO_DETAIL, "ELECTRICAL-DA12-XYZ-1", {"ELECTRICAL-DA12-XYZ-1-V1", "ELECTRICAL-DA12-XYZ-P-0"}, 'g'},
                  {GCO_DITTO, "ELECTRICAL-DA12-XYZ-1", {"ELECTRICAL-DA12-XYZ-1"}, 'n'},
                  {GCO_DETAIL, "ELECTRICAL-DA12-XYZ-MIPTR200", {""}, 'g'},
                  {GCO_DITTO, "ELECTRICAL-DA12-XYZ-MIPTR200", {"ELECTRICAL-DA12-XYZ-MIPTR200"}, 'n'}}));
}

// Two runs joined only through a fitting share no node value: two pieces of one pipeline.
TEST_F(RouteNaming, RunsJoinedThroughAFigureAreTwoPieces) {
  read_options.plant_design_kind = 1;
  run(2, 10, 1);
  run(20, 40, 1);
  const int d = figure(10, 7, "F1");
  // The fitting leads from NLINE 10 to NLINE 40, which puts both runs on route 0. Pieces are
  // formed from node values only, and 2 and 3 have nothing in common with 20 and 21.
  ints(d, kParent, {40});
  const int from = block_.count;
  ASSERT_EQ(name_routed_pipelines(&block_), 0) << log();
  EXPECT_EQ(appended(from), (list{{GCO_DETAIL, "SPOOL0PIECE0", {""}, 'g'},
                                  {GCO_DITTO, "SPOOL0PIECE0", {"SPOOL0PIECE0"}, 'g'},
                                  {GCO_DETAIL, "SPOOL0PIECE1", {""}, 'g'},
                                  {GCO_DITTO, "SPOOL0PIECE1", {"SPOOL0PIECE1"}, 'g'},
                                  {GCO_DETAIL, "PIPE-SPOOL0", {"PIPE-SPOOL0-F1", "SPOOL0PIECE0", "SPOOL0PIECE1"}, 'g'},
                                  {GCO_DITTO, "PIPE-SPOOL0", {"PIPE-SPOOL0"}, 'n'}}));
}

// Neither label texts nor member lists have a length limit.
TEST_F(RouteNaming, LongLabelAndManyMembersAreKeptWhole) {
  read_options.plant_design_kind = 1;
  run(2, 10, 1);
  // The text has 401 characters and does not split, so it becomes the pipeline's name whole and
  // the 120 figures keep the name V.
  const std::string text = "L" + std::string(400, 'x');
  label(10, 30, text.c_str());
  for (int k = 0; k < 120; ++k) figure(10, 1000 + k, "V");
  ASSERT_EQ(name_routed_pipelines(&block_), 0);
  EXPECT_EQ(tag(block_.count - 1), text);
  const auto* d = static_cast<const gco::detail*>(block_.slots[block_.count - 2].record);
  EXPECT_EQ(d->num_ents, 1 + 120 + 1);  // the label, the figures' dittos, the piece's ditto
}

}  // namespace
