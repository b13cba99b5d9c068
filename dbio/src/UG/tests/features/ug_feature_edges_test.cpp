// The search for the NX edges of a body that lie on a feature's parent edges.

#include <cmath>

#include "dbio/src/UG/features/feature_refs_ug.h"
#include "ug_feature_fixture.h"

namespace {

// Checks find_feature_edges_ug, which takes a feature's parent edges and a body and returns the
// matching NX edges with an orientation and a record of how each was matched. SetUp makes one box
// and measures its edge along x as NX runs it, so that parent edges can be placed relative to that
// edge whichever end NX starts from. The tests build a feature, call search, which owns and
// releases the NX list, and compare the copied results. The last test covers
// file_reference_edges_ug, which draws the parent edges as curves.
struct edges_test : ug_feature_test {
  tag_t body = 0;
  nx_edge target;  // the box's edge from (0, 0, 0) to (100, 0, 0), as NX runs it
  vec3 S{}, u{};
  double L = 0;

  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    body = box({0, 0, 0}, {100, 50, 20});
    target = edge_between(body, {0, 0, 0}, {100, 0, 0});
    S = target.start;
    L = 0;
    // L gathers the squared length here. The root is taken after the loop, and u is then scaled to
    // a unit vector.
    for (int i = 0; i < 3; ++i) u[i] = target.end[i] - S[i], L += u[i] * u[i];
    L = std::sqrt(L);
    for (double& c : u) c /= L;
    nxk_clear_calls();
  }
  // f is a fraction of the NX edge: 0 is its start, 1 its end, and values outside that range lie
  // on the same line beyond it, so at(2) is 100 units past the end.
  vec3 at(double f) const { return {S[0] + f * L * u[0], S[1] + f * L * u[1], S[2] + f * L * u[2]}; }

  struct result {
    int status = 0, count = 0, ribbon = 0;
    std::vector<tag_t> edges;
    std::vector<int> orient;
    std::vector<ug_body_edge> records;
  };
  result search(int prim, int mode = 0, int ribbon = 0, int body_pos = 0) {
    result r;
    // Goes in as the parent edge to start from and comes back as the start for the next ribbon, so
    // the caller can pass it on.
    r.ribbon = ribbon;
    nx_list_p list = nullptr;
    r.status = find_feature_edges_ug(&block, block.count, prim, body, body_pos, mode, &r.ribbon,
                                     &r.count, &list, &r.orient, &r.records);
    // The list is released whatever the status, so the leftover checks show what the search itself
    // failed to free.
    if (list) {
      r.edges = items(list);
      UF_MODL_delete_list(&list);
    }
    return r;
  }
  static const ug_body_edge* record_of(const result& r, tag_t e) {
    for (const auto& x : r.records)
      if (x.edge == e) return &x;
    return nullptr;
  }
};

// One parent edge on a line from S + a L u to S + b L u against the NX edge from S to S + L u.
struct edge_case {
  const char* name;
  double a, b;
  // Marks describe the NX edge's points against the parent edge: 0 off it, 1 within it, 2 at its
  // same end, 3 at its opposite end. For a parent from -0.5 to 0.75 the NX start at 0 is within
  // (1), its end at 1 is off (0) and its middle at 0.5 is within (1).
  int start_mark, end_mark, mid_mark;
  int orient;
  bool reverses_fillet;
};

TEST_F(edges_test, ParentEdgeCasesMatchTheNxEdgeWithMarksAndOrientation) {
  const edge_case cases[] = {
      {"half of a longer edge, same way", 0.0, 2.0, 2, 1, 1, 1, false},
      {"reversed", 1.0, 0.0, 3, 3, 1, -1, true},
      {"runs past the curve's end", -0.5, 0.75, 1, 0, 1, 1, false},
      {"contains the whole curve", 0.25, 0.75, 0, 0, 1, 1, false},
      {"starts before the curve's start", 0.25, 1.5, 0, 1, 1, 1, false},
  };
  for (const edge_case& c : cases) {
    SCOPED_TRACE(c.name);
    const int e = edge(at(c.a), at(c.b));
    auto* f = info({e}, {}, {}, {});
    auto* fl = new gco::pvfll();
    fl->feature = f;
    fl->n_edges = 1;
    fl->edges = new gco::fillet_edge*[1];
    fl->edges[0] = create_fillet_edge(-1);
    fl->edges[0]->edge_id = e;
    fl->edges[0]->npoints = 2;
    fl->edges[0]->points = new gco::fillet_point*[2];
    const double pos[2] = {0.2, 0.9};
    for (int i = 0; i < 2; ++i) {
      fl->edges[0]->points[i] = create_fillet_point(-1);
      fl->edges[0]->points[i]->parameter = pos[i];
    }
    const int prim = psol(30, fl);
    const result r = search(prim);
    ASSERT_EQ(r.status, 0) << log();
    // Holds for the parent from 0.25 to 0.75 as well, where both ends of the NX edge are off the
    // parent and the middle alone makes the match.
    ASSERT_EQ(r.count, 1);
    ASSERT_EQ(r.edges, std::vector<tag_t>{target.tag});
    EXPECT_EQ(r.orient, std::vector<int>{c.orient});
    const ug_body_edge* rec = record_of(r, target.tag);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->start_mark, c.start_mark);
    EXPECT_EQ(rec->end_mark, c.end_mark);
    EXPECT_EQ(rec->mid_mark, c.mid_mark);
    EXPECT_EQ(rec->matched, e);
    // The search changes the fillet record in place when the edge is reversed: 0.2 and 0.9 become
    // 0.8 and 0.1. A caller that needs the old positions has to save them first.
    for (int i = 0; i < 2; ++i)
      EXPECT_DOUBLE_EQ(fl->edges[0]->points[i]->parameter, c.reverses_fillet ? 1 - pos[i] : pos[i]);
    EXPECT_EQ(leftovers(), kClean);
  }
}

TEST_F(edges_test, ShortEdgeBetweenTwoMatchedEdgesIsBridged) {
  // Parent edges run past x = 100 along y = 0 and y = 50; the box's edge at x = 100 joins
  // their inner ends.
  const nx_edge e1 = edge_between(body, {0, 0, 0}, {100, 0, 0});
  const nx_edge e2 = edge_between(body, {100, 0, 0}, {100, 50, 0});
  const nx_edge e3 = edge_between(body, {0, 50, 0}, {100, 50, 0});
  // Both parents run on to x = 110, so neither ends at a corner of the box, and no parent lies on
  // the edge at x = 100. It can be found only through its two matched neighbours.
  const int a = edge({0, 0, 0}, {110, 0, 0});
  const int b = edge({110, 50, 0}, {0, 50, 0});
  const result r = search(fillet_psol(info({a, b}, {}, {}, {})));
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.count, 3);
  ASSERT_EQ(r.edges.size(), 3u);
  EXPECT_EQ(r.edges[0], e1.tag);
  EXPECT_EQ(r.edges[1], e3.tag);
  // Matched edges come in the order of the parents and the bridge is put after them, though it
  // lies between them on the box.
  EXPECT_EQ(r.edges[2], e2.tag);
  // Orientations from the NX edges' own directions against the lines.
  const int o1 = e1.end[0] > e1.start[0] ? 1 : -1;
  // Parent b runs towards -x, so the orientation is 1 when the NX edge does too, the opposite test
  // to the one for e1.
  const int o3 = e3.end[0] < e3.start[0] ? 1 : -1;
  EXPECT_EQ(r.orient[0], o1);
  EXPECT_EQ(r.orient[1], o3);
  // The bridge takes the orientation of the first matched neighbour in body order.
  int first = 0;
  // The records stand in body order, and the test on first stops at the first matched neighbour,
  // which may be either of the two.
  for (const auto& x : r.records)
    if (!first && (x.edge == e1.tag || x.edge == e3.tag)) first = x.edge == e1.tag ? o1 : o3;
  EXPECT_EQ(r.orient[2], first);
  EXPECT_EQ(record_of(r, e2.tag)->bridged, 1);
}

TEST_F(edges_test, RibbonsFollowSharedVerticesAndMoveTheStartOn) {
  // Edges 0 and 2 share a vertex; edge 1 touches neither.
  const int v0 = vertex({0, 0, 0}), v1 = vertex({100, 0, 0}), v2 = vertex({100, 50, 0});
  // Edges 0 and 2 are given the same vertex id v1, which ties them into one ribbon.
  const int e0 = edge({0, 0, 0}, {100, 0, 0}, v0, v1);
  const int e1 = edge({0, 50, 20}, {100, 50, 20});
  const int e2 = edge({100, 0, 0}, {100, 50, 0}, v1, v2);
  const int prim = fillet_psol(info({e0, e1, e2}, {}, {}, {}));
  const tag_t n0 = edge_between(body, {0, 0, 0}, {100, 0, 0}).tag;
  const tag_t n2 = edge_between(body, {100, 0, 0}, {100, 50, 0}).tag;
  result r = search(prim, 1, 0);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.edges, (std::vector<tag_t>{n0, n2}));
  // The start moves on by the two edges found, 0 + 2 = 2. The next search starts at edge 2,
  // reaches back to edge 0 through v1, and ends at 2 + 2 = 4, past the three parents.
  EXPECT_EQ(r.ribbon, 2);
  r = search(prim, 1, r.ribbon);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.edges, (std::vector<tag_t>{n2, n0}));
  EXPECT_EQ(r.ribbon, 4);
}

TEST_F(edges_test, VertexPointsOnlyWithDiagnosticsOnTheFirstBodyOfAWholeSearch) {
  const int e = edge({0, 0, 0}, {100, 0, 0});
  const int prim = fillet_psol(info({e}, {}, {}, {}));
  const auto* rec = static_cast<gco::edge*>(block.slots[e].record);
  struct row {
    // Each of the first three rows breaks one condition: diagnostics off, second body, ribbon
    // search. Points are expected only when none is broken.
    int diags, mode, body_pos;
    bool points;
  } rows[] = {{0, 0, 0, false}, {1, 0, 1, false}, {1, 1, 0, false}, {1, 0, 0, true}};
  for (const row& w : rows) {
    SCOPED_TRACE(testing::Message() << w.diags << w.mode << w.body_pos);
    write_options.feat_diags = w.diags;
    const int before = alive(UF_point_type);
    const result r = search(prim, w.mode, 0, w.body_pos);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(alive(UF_point_type) - before, w.points ? 2 : 0);
    if (!w.points) continue;
    std::vector<std::string> names;
    tag_t o = 0;
    while (UF_MODL_ask_object(UF_point_type, 0, &o) == 0 && o) {
      char name[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_name(o, name);
      names.push_back(name);
    }
    const std::string want0 = "F" + std::to_string(prim) + "E" + std::to_string(e) + "V" + std::to_string(rec->vertid[0]);
    const std::string want1 = "F" + std::to_string(prim) + "E" + std::to_string(e) + "V" + std::to_string(rec->vertid[1]);
    EXPECT_EQ(std::count(names.begin(), names.end(), want0), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), want1), 1);
  }
}

TEST_F(edges_test, BadIdsAndNxFailuresEndTheSearchWithNothingLeft) {
  const int good = edge({0, 0, 0}, {100, 0, 0});
  const int pl = plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  auto* past = create_edge(-1);
  // The slot holds a proper edge record, so the failure comes one step later, when its curve is
  // looked up.
  past->curvid = 999;  // beyond the block
  const int dangling = add(GCO_EDGE, past);
  struct row {
    const char* name;
    std::vector<int> edges;
    const char* fault;  // routine made to fail, or null
    int status;
    const char* logged;
  } rows[] = {
      {"parent edge id is a plane", {good, pl}, nullptr, -1, "Error evaluating GCO edge"},
      {"parent edge id beyond the block", {good, 5000}, nullptr, -1, "Error evaluating GCO edge"},
      {"edge curve id beyond the block", {dangling}, nullptr, -1, "Error evaluating GCO edge"},
      {"edge evaluation", {good}, "UF_EVAL_evaluate", 990008, "Failure to ask body edge start point"},
      {"closest point in pass 2", {edge({-50, 0, 0}, {75, 0, 0})}, "UF_EVAL_evaluate_closest_point", 990008,
       "Failure to evaluate closest pt to curve"},
      {"adding to the edge list", {good}, "UF_MODL_put_list_item", 990008, "Failure to add to feature edge list"},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    const int prim = fillet_psol(info(w.edges, {}, {}, {}));
    if (w.fault) {
      ASSERT_EQ(nxk_fault(w.fault, 1, 990008, 0), 0);
    }
    const result r = search(prim);
    // Disarmed before the checks, so that a fault that was not used up cannot reach the next row.
    nxk_clear_faults();
    // Bad ids give -1, while a refused NX call passes its own code through.
    EXPECT_EQ(r.status, w.status);
    EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(r.edges.empty());
    EXPECT_TRUE(r.orient.empty());
    EXPECT_TRUE(logged(w.logged)) << log();
    EXPECT_EQ(leftovers(), kClean);
  }
}

TEST_F(edges_test, ReferenceCurvesAreNamedAndColouredAndBadEdgesSkipped) {
  const int e = edge({0, 0, 0}, {100, 0, 0});
  // An id beyond the block is passed over here with status 0 and one line drawn, whereas the
  // search gives up with -1 on such an id.
  const int prim = fillet_psol(info({e, 4000}, {}, {}, {}));
  const int before = alive(UF_line_type);
  EXPECT_EQ(file_reference_edges_ug(&block, block.count, prim), 0);
  ASSERT_EQ(alive(UF_line_type) - before, 1);
  tag_t o = 0;
  ASSERT_EQ(UF_MODL_ask_object(UF_line_type, 0, &o), 0);
  char name[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(UF_OBJ_ask_name(o, name), 0);
  EXPECT_EQ(std::string(name), "F" + std::to_string(prim) + "E" + std::to_string(e));
  nx_obj_disp_props p;
  ASSERT_EQ(UF_OBJ_ask_display_properties(o, &p), 0);
  EXPECT_EQ(p.color, 4);
}

}  // namespace
