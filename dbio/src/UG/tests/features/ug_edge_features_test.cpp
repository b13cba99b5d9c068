// Constant and variable-radius blends and chamfers on stand-in boxes: ribbon retries,
// counters, reference curves and the chamfer's inversion.

#include <cmath>
#include <cstring>

#include "dbio/src/UG/features/edge_features_ug.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_geom_probe.h"
#include "ug_feature_fixture.h"

namespace {

// Runs the blend, variable blend and chamfer writers on small boxes and checks what they ask of
// NX. A test builds a record whose parent edges are given by coordinates, may arm nxk_fault to
// have an NX call refused, and calls the writer. It then compares the status, the recorded call
// arguments, the csol_result counters, the log and the reference curves. The call record is
// cleared after the model is set up, so that the argument lists hold the writer's own calls.
char* dup(const char* s) {
  char* d = new char[std::strlen(s) + 1];
  std::strcpy(d, s);
  return d;
}

struct edge_feature_test : ug_feature_test {
  tag_t body = 0;
  csol_result summary;
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    body = box({0, 0, 0}, {100, 50, 20});
    // Making the box goes through NX as well; without this its calls would be mixed with those the
    // tests count.
    nxk_clear_calls();
  }
  int blend(const std::vector<int>& edges, const char* radius = "r=2") {
    auto* r = new gco::pfill();
    r->feature = info(edges, {}, {}, {});
    r->radius = 2;
    // The number and the text are separate fields, and the tests look for the text in the NX call,
    // name included: r=2 and not 2.
    r->radius_exp = dup(radius);
    return psol(23, r);
  }
  // Radius i is paired with position at[i], so at needs at least as many entries as radii. Both
  // may be empty, which gives an edge without points.
  static gco::fillet_edge* fillet_edge(int kind, int edge, const std::vector<std::pair<double, const char*>>& radii,
                                       const std::vector<double>& at) {
    std::vector<gco::fillet_point*> pts;
    for (size_t i = 0; i < radii.size(); ++i)
      pts.push_back(create_fillet_point(2600, radii[i].first, radii[i].second, at[i], 0, 0));
    gco::fillet_edge* e = create_fillet_edge(2600, kind, edge, -1, 0, nullptr, 0, nullptr,
                                             static_cast<int>(pts.size()), pts.data());
    // The temporary points end here while tests go on reading the edge's own points, so nothing
    // may be used through pts after this loop.
    for (auto* p : pts) free_fillet_point(&p);
    return e;
  }
  int variable(const std::vector<int>& edges, const std::vector<gco::fillet_edge*>& fe) {
    auto* r = new gco::pvfll();
    r->feature = info(edges, {}, {}, {});
    // The count comes from fe and not from edges, so both lists have to be of the same length and
    // in the same order.
    r->n_edges = static_cast<int>(fe.size());
    r->edges = new gco::fillet_edge*[fe.size()];
    // The record holds the caller's pointers, which lets a test look at fe->points again after the
    // write.
    for (size_t i = 0; i < fe.size(); ++i) r->edges[i] = fe[i];
    return psol(30, r);
  }
  // Reference curves named F<prim>E<edge>, coloured 4.
  std::vector<std::string> reference_curves() {
    std::vector<std::string> out;
    tag_t o = 0;
    // The tag is fed back in, so each call moves on to the next line of the part; 0 starts the
    // walk, and a 0 tag or an error ends it. Every line found is listed, so a curve made by
    // mistake shows up too.
    while (UF_MODL_ask_object(UF_line_type, 0, &o) == 0 && o) {
      char name[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_name(o, name);
      nx_obj_disp_props p;
      UF_OBJ_ask_display_properties(o, &p);
      out.push_back(std::string(name) + "/" + std::to_string(p.color));
    }
    return out;
  }
  // Gives the form reference_curves lists: primitive 12 and edge 7 become F12E7/4, with the colour
  // after the slash.
  static std::string ref(int prim, int edge) {
    return "F" + std::to_string(prim) + "E" + std::to_string(edge) + "/4";
  }
  int times(const std::string& text) {
    const std::string l = log();
    int n = 0;
    // The search resumes one character after the last hit, so overlapping occurrences count as
    // well.
    for (size_t at = l.find(text); at != std::string::npos; at = l.find(text, at + 1)) ++n;
    return n;
  }
  std::vector<prt_payload> saved(const std::string& kind) {
    std::vector<nxk_prt_record> records;
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failed save
    // or read the caller goes on with whatever records there are, and the test is already marked
    // as failed.
    EXPECT_EQ(UF_PART_save(), 0);
    EXPECT_EQ(read_prt(path("t.prt"), &records), 0);
    return prt_payloads(records, kind);
  }
  // The box's bottom front edge, one on the top back and one far from the box.
  int front() { return edge({0, 0, 0}, {100, 0, 0}); }
  int back() { return edge({0, 50, 20}, {100, 50, 20}); }
  // A valid parent edge that evaluates well but lies on none of the boxes, so the search finds
  // nothing for it without an error.
  int far() { return edge({500, 500, 500}, {600, 500, 500}); }
};

// ---- constant-radius blends ----

TEST_F(edge_feature_test, BlendMadeOnTheWholeSetCountsASuccess) {
  const int prim = blend({front(), back()});
  tag_t feat = 0;
  ASSERT_EQ(wr_blend_ug(&block, block.count, prim, 1, &body, &summary, &feat), 0) << log();
  EXPECT_NE(feat, 0);
  EXPECT_EQ(args_of("UF_MODL_create_blend").size(), 1u);
  // The comma belongs to the comparison: it shows that the radius text ends there and nothing was
  // added to it.
  EXPECT_EQ(args_of("UF_MODL_create_blend")[0].substr(0, 4), "r=2,");
  EXPECT_TRUE(logged("<FEAT> : Blend feature " + std::to_string(feat) + " name "));
  EXPECT_EQ(summary.fillet_success, 1);
  EXPECT_EQ(summary.fillet_failed + summary.fillet_problems, 0);
  EXPECT_TRUE(reference_curves().empty());
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(edge_feature_test, BlendOfOneRibbonRefusedWholeIsNotRetried) {
  const int e = front();
  const int prim = blend({e});
  ASSERT_EQ(nxk_fault("UF_MODL_create_blend", 1, 990008, 0), 0);
  // Starts at a value other than 0, so that the 0 expected below proves the writer clears the tag
  // on failure.
  tag_t feat = 5;
  EXPECT_EQ(wr_blend_ug(&block, block.count, prim, 1, &body, &summary, &feat), 990008);
  EXPECT_EQ(times("1st Attempt to blend body failed"), 1);
  // With a single edge the only ribbon is the whole set, so a retry would repeat the call that was
  // just refused.
  EXPECT_EQ(args_of("UF_MODL_create_blend").size(), 1u);
  EXPECT_EQ(summary.fillet_failed, 1);
  EXPECT_EQ(summary.fillet_success + summary.fillet_problems, 0);
  EXPECT_EQ(feat, 0);
  EXPECT_EQ(reference_curves(), std::vector<std::string>{ref(prim, e)});
  EXPECT_TRUE(logged("<FEAT> : Failure to create blend " + std::to_string(prim) + " radius r=2\n"));
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(edge_feature_test, BlendRibbonsAfterARefusalSecondRefused) {
  const int e1 = front(), e2 = back();
  const int prim = blend({e1, e2});
  ASSERT_EQ(nxk_fault("UF_MODL_create_blend", 1, 990008, 0), 0);
  // Counted on the calls the first fault leaves: the third call.
  ASSERT_EQ(nxk_fault("UF_MODL_create_blend", 2, 990002, 0), 0);
  tag_t feat = 0;
  // The status is that of the refused ribbon, 990002, and not the 990008 that set off the retry.
  EXPECT_EQ(wr_blend_ug(&block, block.count, prim, 1, &body, &summary, &feat), 990002) << log();
  // The whole set, then each ribbon of one edge; once a blend holds r its name is the text.
  const auto calls = args_of("UF_MODL_create_blend");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].substr(0, 4), "r=2,");
  EXPECT_EQ(calls[2].substr(0, 2), "r,");
  EXPECT_EQ(alive(UF_feature_type) - 1, 1);  // the box's own feature and the first ribbon's blend
  // A refusal part way through the ribbons touches none of the counters, although the first
  // ribbon's blend stays in the part.
  EXPECT_EQ(summary.fillet_success + summary.fillet_problems + summary.fillet_failed, 0);
  // Curves are filed for both parent edges, including the one whose ribbon was blended.
  EXPECT_EQ(reference_curves(), (std::vector<std::string>{ref(prim, e1), ref(prim, e2)}));
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(edge_feature_test, BlendWithFewerEdgesFoundThanParentsIsAProblem) {
  // One parent edge of two is found. The blend is still made and the status is 0, but it is
  // counted as a problem instead of a success.
  const int prim = blend({front(), far()});
  tag_t feat = 0;
  ASSERT_EQ(wr_blend_ug(&block, block.count, prim, 1, &body, &summary, &feat), 0) << log();
  EXPECT_TRUE(logged("WARNING : Mismatch in the number of edges selected for feature \n"));
  EXPECT_TRUE(logged("WARNING : This may cause a modelling error - check output part \n"));
  EXPECT_EQ(summary.fillet_problems, 1);
  EXPECT_EQ(summary.fillet_success + summary.fillet_failed, 0);
}

TEST_F(edge_feature_test, BlendOnABodyWithoutTheEdgesIsWarnedAndTheOthersGoOn) {
  const tag_t other = box({300, 0, 0}, {10, 10, 10});
  const int prim = blend({front()});
  // The box without the edge comes first, so its failure has to be passed over to reach the
  // second. The "solid 0" in the warning is the position in this array.
  const tag_t bodies[2] = {other, body};
  tag_t feat = 0;
  ASSERT_EQ(wr_blend_ug(&block, block.count, prim, 2, bodies, &summary, &feat), 0) << log();
  EXPECT_TRUE(logged("WARNING : Edges for blend feature " + std::to_string(prim) + " on solid 0 not obtained\n"));
  EXPECT_EQ(summary.fillet_success, 1);
  // Nothing made anywhere: Failed + 1 and -1.
  csol_result none;
  const int lost = blend({far()});
  EXPECT_EQ(wr_blend_ug(&block, block.count, lost, 1, &body, &none, &feat), -1);
  EXPECT_EQ(none.fillet_failed, 1);
}

// ---- variable-radius blends ----

TEST_F(edge_feature_test, VariableBlendRefusesUnsupportedEdgeKindsBeforeAnyNxCall) {
  struct row {
    int kind;
    const char* error;
  } rows[] = {{3, "ERROR : Face-Face Fillet not currently supported in UG \n"},
              {5, "ERROR : Tri-Tangent Fillet not currently supported in UG \n"},
              {7, "ERROR : Unknown (Type 7) Fillet not currently supported in UG \n"}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.kind);
    const int e = front();
    // The supported kind 1 stands first and the refused kind second, so a check that looked at the
    // first edge alone, or ran while the blend was being described, would not pass.
    const int prim = variable({e, e}, {fillet_edge(1, e, {{2, "2"}}, {0.5}), fillet_edge(w.kind, e, {}, {})});
    nxk_clear_calls();
    tag_t feat = 0;
    EXPECT_EQ(wr_variable_blend_ug(&block, block.count, prim, 1, &body, &summary, &feat), -1);
    EXPECT_TRUE(logged(w.error));
    // Has to be read before reference_curves below, which calls NX routines itself.
    EXPECT_TRUE(routines().empty());
    EXPECT_EQ(summary.fillet_failed + summary.fillet_success + summary.fillet_problems, 0);
    EXPECT_TRUE(reference_curves().empty());
  }
}

TEST_F(edge_feature_test, VariableBlendDescription) {
  // Edge 0 a cliff edge of one radius point, edge 1 two points: the default radius is edge
  // 0's own (its expression), which it takes as it has no points of its own; edge 1's first
  // radius does not replace it.
  const int a = edge({0, 0, 0}, {100, 0, 0});
  const int b = edge({100, 0, 0}, {100, 50, 0});
  const int prim = variable({a, b}, {fillet_edge(4, a, {{3, "r1=3"}}, {0.5}),
                                     fillet_edge(1, b, {{4, "r2=4"}, {6, "r3=6"}}, {0.2, 0.8})});
  tag_t feat = 0;
  ASSERT_EQ(wr_variable_blend_ug(&block, block.count, prim, 1, &body, &summary, &feat), 0) << log();
  const auto args = args_of("UF_MODL_create_edge_blend");
  ASSERT_EQ(args.size(), 1u);
  // The default radius text is followed by the number of edges, here 2.
  EXPECT_EQ(args[0].substr(0, 7), "r1=3,2,");
  EXPECT_EQ(summary.fillet_success, 1);
  const auto blends = saved("FEATURE");
  const prt_payload* p = nullptr;
  // Picks the blend among the saved features by its first integer. The pointer refers into blends,
  // which must therefore outlive it.
  for (const auto& x : blends)
    if (!x.ints.empty() && x.ints[0] == 42) p = &x;
  ASSERT_NE(p, nullptr);
  // cliff, A, B, value, C, D, E, edges; per edge: points, second edge, text flags, positions.
  ASSERT_GE(p->reals.size(), 18u);
  EXPECT_EQ(p->reals[0], 1);
  // Eight leading values, 0 to 7, end with the edge count. Each edge then takes four values before
  // its positions: edge 0 has no points and fills 8 to 11, so edge 1's point count is at 12 and
  // its positions are at 16 and 17.
  EXPECT_EQ(p->reals[7], 2);
  EXPECT_EQ(p->reals[8], 0);
  EXPECT_EQ(p->reals[12], 2);
  EXPECT_EQ(p->reals[16], 0.2);
  EXPECT_EQ(p->reals[17], 0.8);
}

TEST_F(edge_feature_test, VariableBlendOnTwoBodiesEdgesReversed) {
  // Two equal boxes; the parent edge runs against NX's edge on both: each blend takes the
  // positions as 1 - p, and the record keeps its own after.
  const tag_t twin = box({0, 0, 0}, {100, 50, 20});
  const nx_edge t = edge_between(body, {0, 0, 0}, {100, 0, 0});
  const nx_edge u = edge_between(twin, {0, 0, 0}, {100, 0, 0});
  // The parent edge is laid against the first box's edge; it runs against the twin's as well only
  // if NX runs both the same way.
  ASSERT_TRUE(near(t.start, u.start));
  const int e = edge(t.end, t.start);
  gco::fillet_edge* fe = fillet_edge(1, e, {{2, "2"}, {3, "3"}}, {0.3, 0.9});
  const int prim = variable({e}, {fe});
  const tag_t bodies[2] = {body, twin};
  tag_t feat = 0;
  ASSERT_EQ(wr_variable_blend_ug(&block, block.count, prim, 2, bodies, &summary, &feat), 0) << log();
  EXPECT_EQ(summary.fillet_success, 2);
  // The comparison is exact. In doubles 1 - (1 - 0.3) gives slightly more than 0.3, so flipping
  // twice would not do: the old value itself has to be put back. If the flip were left standing,
  // the second body would start from 0.7.
  EXPECT_EQ(fe->points[0]->parameter, 0.3);
  EXPECT_EQ(fe->points[1]->parameter, 0.9);
  int seen = 0;
  for (const auto& x : saved("FEATURE")) {
    if (x.ints.empty() || x.ints[0] != 42) continue;
    ++seen;
    ASSERT_GE(x.reals.size(), 14u);
    // Positions 0.3 and 0.9 become 0.7 and 0.1. With one edge its four leading values are at 8 to
    // 11, so its positions start at 12.
    EXPECT_NEAR(x.reals[12], 0.7, 1e-12);
    EXPECT_NEAR(x.reals[13], 0.1, 1e-12);
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(edge_feature_test, VariableBlendRefusedWholeIsTriedRibbonByRibbon) {
  // Two separate edges: after the refusal each ribbon of one edge is described by fillet
  // edge 0 and made; the refusal itself is neither reported nor counted.
  const int a = front(), b = back();
  const int prim = variable({a, b}, {fillet_edge(1, a, {{2, "2"}, {3, "3"}}, {0.2, 0.6}),
                                     fillet_edge(1, b, {{5, "5"}}, {0.5})});
  ASSERT_EQ(nxk_fault("UF_MODL_create_edge_blend", 1, 990008, 0), 0);
  tag_t feat = 0;
  ASSERT_EQ(wr_variable_blend_ug(&block, block.count, prim, 1, &body, &summary, &feat), 0) << log();
  const auto calls = args_of("UF_MODL_create_edge_blend");
  ASSERT_EQ(calls.size(), 3u);
  // For the whole set the single radius of b, 5, is the default in place of a's first radius 2,
  // and the edge count is 2. Each ribbon has one edge and takes fillet edge 0, so both calls begin
  // with 2 and 1, the ribbon of b included.
  EXPECT_EQ(calls[0].substr(0, 4), "5,2,");
  EXPECT_EQ(calls[1].substr(0, 4), "2,1,");
  EXPECT_EQ(calls[2].substr(0, 4), "2,1,");
  EXPECT_FALSE(logged("ERROR : Failure to blend body"));
  // Successes are counted by ribbon: two here, where the whole set made in one call would have
  // counted one.
  EXPECT_EQ(summary.fillet_success, 2);
  EXPECT_EQ(summary.fillet_failed, 0);
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(edge_feature_test, VariableBlendWithoutRadiusPointsTracesAnEmptyText) {
  const int e = far();
  // There is no first point to take a radius text from, so the failure trace has to print an empty
  // radius[0] instead of reading one.
  const int prim = variable({e}, {fillet_edge(1, e, {}, {})});
  tag_t feat = 0;
  EXPECT_EQ(wr_variable_blend_ug(&block, block.count, prim, 1, &body, &summary, &feat), -1);
  EXPECT_TRUE(logged("<FEAT> : Failure to create variable blend " + std::to_string(prim) + " radius[0] \n"));
  EXPECT_EQ(summary.fillet_failed, 1);
  EXPECT_EQ(reference_curves(), std::vector<std::string>{ref(prim, e)});
}

// ---- chamfers ----

struct chamfer_test : edge_feature_test {
  // A chamfer on the bottom front edge whose source face is tilted, so that the check
  // finds it the wrong way round.
  int chamfer(int type, double angle, const char* o1, const char* o2, const char* ang) {
    const int e = front();
    // About 0.7071, which makes (0, r, -r) a unit vector halfway between +y and -z and so tilts
    // the source face by 45 degrees.
    const double r = std::sqrt(0.5);
    const int src = face(plane({0, 0, -5}, {1, 0, 0}, {0, r, -r}), {{0, 0, -5}, {100, 0, -5}, {100, 1, -5}});
    auto* c = new gco::pchmf();
    c->feature = info({e}, {}, {}, {src});
    c->chamfer_type = type;
    // The values are fixed at 2 and 3 whatever texts are passed. The texts should state the same
    // numbers, because the writer falls back on the values when a text is empty.
    c->offset1 = 2, c->offset1_exp = dup(o1);
    c->offset2 = 3, c->offset2_exp = dup(o2);
    c->angle = angle, c->angle_exp = dup(ang);
    const int prim = psol(25, c);
    nxk_clear_calls();
    return prim;
  }
  // Returns field k, counted from 0, of a comma-separated argument list: for 2,0,45, field 2 is
  // 45. The field has to exist, since a failed find plus 1 wraps to 0 and starts again at the
  // front. No text before it may hold a comma.
  static std::string arg(const std::string& args, int k) {
    size_t at = 0;
    for (int i = 0; i < k; ++i) at = args.find(',', at) + 1;
    return args.substr(at, args.find(',', at) - at);
  }
  static double value_of(const std::string& formula) {
    tag_t e = 0;
    // Stays NaN when NX refuses the formula, and EXPECT_NEAR fails on NaN, so a bad formula cannot
    // pass as a value.
    double v = NAN;
    if (UF_MODL_create_exp_tag(("chk_probe=" + formula).c_str(), &e) == 0) {
      UF_MODL_ask_exp_tag_value(e, &v);
      // Frees the name, so that the next call can create chk_probe again.
      UF_MODL_delete_exp("chk_probe");
    }
    return v;
  }
};

TEST_F(chamfer_test, OffsetAndAngleOf45IsNotChecked) {
  // At 45 degrees the complement is 45 too and 2/tan(45) is 2 again, so an inverted chamfer would
  // be remade with the same values and there is nothing to check.
  const int prim = chamfer(3, 45, "2", "3", "45");
  tag_t feat = 0;
  ASSERT_EQ(wr_chamfer_ug(&block, block.count, prim, 1, &body, &summary, &feat), 0) << log();
  const auto calls = args_of("UF_MODL_create_chamfer");
  ASSERT_EQ(calls.size(), 1u);
  // The second argument is 0 although the record holds offset 3: this type is described by offset
  // 1 and the angle.
  EXPECT_EQ(calls[0].substr(0, 7), "2,0,45,");
  EXPECT_FALSE(called("UF_MODL_ask_feat_faces"));
  EXPECT_EQ(block.slots[prim].second_id, -1);
  EXPECT_EQ(summary.chamfer_success, 1);
  EXPECT_TRUE(logged("<FEAT> : Chamfer feature " + std::to_string(feat) + " name "));
}

TEST_F(chamfer_test, OffsetAndAngleOf30KeptWhenTheCheckFindsNoFaces) {
  // The stand-in's recorded chamfer has no faces of its own: the check keeps it, and the
  // chamfer's tag is left in the slot's second id.
  const int prim = chamfer(3, 30, "2", "3", "a=30 // degrees");
  tag_t feat = 0;
  ASSERT_EQ(wr_chamfer_ug(&block, block.count, prim, 1, &body, &summary, &feat), 0) << log();
  EXPECT_EQ(args_of("UF_MODL_create_chamfer").size(), 1u);
  EXPECT_TRUE(called("UF_MODL_ask_feat_faces"));
  EXPECT_EQ(block.slots[prim].second_id, static_cast<int>(feat));
}

TEST_F(chamfer_test, OffsetAndAngleOf30InvertedIsRemadeWithTheComplement) {
  // Inverted because NX refused the first: no delete, the texts as for a flipped one.
  const int prim = chamfer(3, 30, "2", "3", "a=30 // degrees");
  ASSERT_EQ(nxk_fault("UF_MODL_create_chamfer", 1, 990008, 0), 0);
  tag_t feat = 0;
  ASSERT_EQ(wr_chamfer_ug(&block, block.count, prim, 1, &body, &summary, &feat), 0) << log();
  const auto calls = args_of("UF_MODL_create_chamfer");
  ASSERT_EQ(calls.size(), 2u);
  // The first attempt passes the angle text whole, with its name and comment. The cutting is done
  // only for the formulas of the second.
  EXPECT_EQ(calls[0].substr(0, 19), "2,0,a=30 // degrees");
  EXPECT_FALSE(called("UF_MODL_delete_feature"));
  EXPECT_EQ(block.slots[prim].second_id, -1);
  // Offsets exchanged, then offset 1 along the complementary angle.
  // The formula after the name, cut at its comment (the blank before it stays).
  EXPECT_EQ(arg(calls[1], 0), "2/tan(90-(30 ))");
  EXPECT_EQ(arg(calls[1], 1), "2");
  // The brackets keep a compound text together: 20+10 would give 90-(20+10) = 60, but 80 without
  // them.
  EXPECT_EQ(arg(calls[1], 2), "90-(30 )");
  const double pi = 4 * std::atan(1.0);
  // The NX expression takes its angle in degrees and std::tan in radians, hence the factor. The
  // first offset comes to 2/tan(60), about 1.155.
  EXPECT_NEAR(value_of(arg(calls[1], 0)), 2 / std::tan(60 * pi / 180), 1e-12);
  EXPECT_NEAR(value_of(arg(calls[1], 2)), 60, 1e-12);
  EXPECT_EQ(summary.chamfer_success, 1);
}

TEST_F(chamfer_test, OffsetAndAngleFlipWithoutTexts) {
  // Sound form: the values stand in for missing texts.
  const int prim = chamfer(3, 30, "", "", "");
  ASSERT_EQ(nxk_fault("UF_MODL_create_chamfer", 1, 990008, 0), 0);
  tag_t feat = 0;
  ASSERT_EQ(wr_chamfer_ug(&block, block.count, prim, 1, &body, &summary, &feat), 0) << log();
  const auto calls = args_of("UF_MODL_create_chamfer");
  ASSERT_EQ(calls.size(), 2u);
  // The value is written as a plain 30, and no blank precedes the bracket because no comment was
  // cut off.
  EXPECT_EQ(arg(calls[1], 0), "2/tan(90-(30))");
  EXPECT_EQ(arg(calls[1], 2), "90-(30)");
}

TEST_F(chamfer_test, DoubleOffsetRefusedIsMadeWithTheOffsetsExchanged) {
  const int prim = chamfer(2, 0, "c1=2", "c2=3", "");
  ASSERT_EQ(nxk_fault("UF_MODL_create_chamfer", 1, 990008, 0), 0);
  tag_t feat = 0;
  ASSERT_EQ(wr_chamfer_ug(&block, block.count, prim, 1, &body, &summary, &feat), 0) << log();
  const auto calls = args_of("UF_MODL_create_chamfer");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].substr(0, 12), "c1=2,c2=3,0,");
  // The two texts change places whole, each keeping its name, unlike the angle case, where the
  // names are dropped to build formulas.
  EXPECT_EQ(calls[1].substr(0, 12), "c2=3,c1=2,0,");
  EXPECT_FALSE(called("UF_MODL_delete_feature"));
  EXPECT_EQ(summary.chamfer_success, 1);
  // Both refused: Failed + 1, -1 and the reference curves.
  csol_result none;
  const int again = chamfer(2, 0, "2", "3", "");
  // The last argument is 1 here, which keeps the fault in force after the first call, so the
  // exchanged attempt is refused too.
  ASSERT_EQ(nxk_fault("UF_MODL_create_chamfer", 1, 990008, 1), 0);
  // When both orders are refused the writer returns its own -1 and not the NX code.
  EXPECT_EQ(wr_chamfer_ug(&block, block.count, again, 1, &body, &none, &feat), -1);
  EXPECT_EQ(none.chamfer_failed, 1);
  EXPECT_EQ(none.chamfer_success + none.chamfer_problems, 0);
  EXPECT_EQ(reference_curves().size(), 1u);
  EXPECT_TRUE(logged("<FEAT> : Failure to create chamfer " + std::to_string(again) + " offset1 2 offset2 3 offset_angle \n"));
  EXPECT_EQ(leftovers(), kClean);
}

}  // namespace
