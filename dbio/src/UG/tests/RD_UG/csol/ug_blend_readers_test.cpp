// Edge blends read back as fillets: the stand-in's edge blends on the fixture block, their
// fillet edges, points and texts checked against the blend data given, the edges against
// the NX edges blended.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/blend_feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "framework/run_state.h"
#include "gco/records/fillet.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/standin.h"
#include "ug_feature_reader_fixture.h"

namespace {

// Makes edge and face blends on the fixture's block, reads them back as fillet records and
// compares these with the data the blends were made from. edge_blend or make creates the feature
// and enters it in feat[1]; var_blend, const_blend or read then appends records to the GCO block
// and moves next on, so the fillet just made is at next - 1. NX edges and faces are matched to GCO
// ones by their kernel tags. Armed faults make chosen NX calls fail, to reach the fallbacks and
// the refusals. All of this hangs on feat, next and single_feature_mode, which the tests share
// with the readers.
struct blend_point {
  const char* radius;
  double position;
};
// Edges are given as indices into blend_readers::edges, so a test can compare them directly with
// what edge_list returns. An edge without points is a constant one and takes the blend's default
// radius.
struct blend_edge_spec {
  int edge = 0;   // index into the block's edges
  int cliff = -1;  // index of the cliff edge, -1 none
  const char* text1 = "";
  const char* text2 = "";
  std::vector<blend_point> points;
};

struct blend_readers : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(3);
  std::vector<tag_t> edges;
  void SetUp() override {
    feature_reader_fixture::SetUp();
    // A global that one test sets; it is cleared here and again in TearDown so that it cannot
    // reach another test.
    single_feature_mode = 0;
    nx_list_p l = nullptr;
    UF_MODL_ask_body_edges(body, &l);
    int n = 0;
    UF_MODL_ask_list_count(l, &n);
    // The order of NX's list gives each edge its index, which is how the tests name edges from
    // here on.
    for (int i = 0; i < n; ++i) {
      tag_t e = 0;
      UF_MODL_ask_list_item(l, i, &e);
      edges.push_back(e);
    }
    UF_MODL_delete_list(&l);
    ASSERT_GE(edges.size(), 4u);
  }
  void TearDown() override {
    single_feature_mode = 0;
    feature_reader_fixture::TearDown();
  }
  // An edge blend of default radius `radius` on the edges given; option bytes 1, 0/1 (values
  // read when `values`), 1, 0, 1 and value 0.25.
  tag_t edge_blend(const char* radius, const std::vector<blend_edge_spec>& specs, bool values = false) {
    nx_edge_blend_data d;
    d.option_a = 1;
    d.option_b = values ? 1 : 0;
    d.option_c = 1;
    d.option_e = 1;
    d.value = 0.25;
    d.cliff_edge = 0;
    std::snprintf(d.default_radius, sizeof d.default_radius, "%s", radius);
    std::vector<nx_blend_edge> be(specs.size());
    // The blend data only points into be and pts, so both must outlive the create call. pts gets
    // its full size at once, and each inner vector's address is taken after its last push_back.
    std::vector<std::vector<nx_blend_radius_point>> pts(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
      be[i].edge = edges[specs[i].edge];
      // One edge with a cliff edge turns the cliff option on for the whole blend.
      if (specs[i].cliff >= 0) be[i].edge2 = edges[specs[i].cliff], d.cliff_edge = 1;
      std::snprintf(be[i].text1, sizeof be[i].text1, "%s", specs[i].text1);
      std::snprintf(be[i].text2, sizeof be[i].text2, "%s", specs[i].text2);
      for (const blend_point& p : specs[i].points) {
        nx_blend_radius_point rp;
        std::snprintf(rp.radius, sizeof rp.radius, "%s", p.radius);
        rp.position = p.position;
        pts[i].push_back(rp);
      }
      be[i].n_points = static_cast<int>(pts[i].size());
      // A null pointer with a count of 0 marks the edge as constant.
      be[i].points = pts[i].empty() ? nullptr : pts[i].data();
    }
    d.n_edges = static_cast<int>(be.size());
    d.edges = be.data();
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_edge_blend(&d, &f), 0);
    feat[1].ug_tag = f;
    // Cleared so that a later gco_id can only come from the reader.
    feat[1].gco_id = 0;
    return f;
  }
  // Gives back the reader's status: 0 for a complete fillet, -1 when an edge was dropped, -2 or
  // -99 for a refusal, or NX's own status. The reader appends to the block through next.
  int var_blend(tag_t f) { return get_var_blend_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity); }
  int const_blend(tag_t f) { return get_blend_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity); }
  // Gives the primitive in slot i as a T after checking the record's kind. The cast itself is
  // unchecked, so the caller must pair type and kind: pvfll with 30, pfill with 23. A wrong kind
  // adds a failure and returns an empty T, so there is always something to refer to.
  template <class T>
  const T& prim_at(int i, int kind) {
    static const T none{};
    const auto* p = static_cast<const gco::psol*>(slots()[i].record);
    EXPECT_NE(p, nullptr);
    if (!p || p->kind != kind) {
      ADD_FAILURE() << "slot " << i << " holds no psol of kind " << kind;
      return none;
    }
    EXPECT_EQ(header_type(i), 29);
    // The record carries the NX tag of its feature as id.
    EXPECT_EQ(slots()[i].id, static_cast<int>(feat[1].ug_tag));
    return *static_cast<const T*>(p->prim);
  }
  // The block edge that GCO edge `id` was read from (its index in `edges`), -1 when none.
  int block_edge_of(int id) {
    // An id outside the block, such as -1 for no cliff edge, gives -1; the tests rely on this to
    // compare "none" with "none".
    if (id < 0 || id >= next || header_type(id) != GCO_EDGE) return -1;
    for (size_t i = 0; i < edges.size(); ++i) {
      int ps = 0;
      UF_PS_ask_ps_tag_of_object(edges[i], &ps);
      // An edge's slot id is its kernel tag, with either sign.
      if (slots()[id].id == ps || slots()[id].id == -ps) return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<int> edge_list(const gco::feature_info* f) {
    // A null feature gives an empty list, and an edge that matches no block edge appears as -1.
    std::vector<int> out;
    for (int i = 0; f && i < f->n_edges; ++i) out.push_back(block_edge_of(f->edge_ids[i]));
    return out;
  }
  // Reports a change of suppression left behind in NX and prints the session report with it. The
  // tests call it after reading, since a reader must leave the feature as it found it.
  bool suppression_changed() {
    const std::string r = nxk_session_report();
    const bool changed = r.find("suppression changed") != std::string::npos;
    if (changed) ADD_FAILURE() << r;
    return changed;
  }
};

TEST_F(blend_readers, two_constant_edges_make_one_variable_fillet_of_kind_one_edges) {
  const tag_t f = edge_blend("br=2", {{0, -1, "", "", {}}, {2, -1, "", "", {}}});
  ASSERT_EQ(var_blend(f), 0);
  // The edges are read into the block before the fillet is made, so the fillet has the last slot
  // and gco_id names it.
  EXPECT_EQ(feat[1].gco_id, next - 1);
  const auto& v = prim_at<gco::pvfll>(next - 1, 30);
  // The flags are options a to e in order; the fourth is 0 because edge_blend never sets it.
  EXPECT_EQ(std::vector<int>(v.blend_flags, v.blend_flags + 5), (std::vector<int>{1, 0, 1, 0, 1}));
  EXPECT_EQ(v.blend_value, 0.25);
  ASSERT_EQ(v.n_edges, 2);
  EXPECT_EQ(edge_list(v.feature), (std::vector<int>{0, 2}));
  for (int i = 0; i < 2; ++i) {
    const gco::fillet_edge& e = *v.edges[i];
    EXPECT_EQ(e.edge_form, 1);
    // The fillet's edges and the feature's edge list run in parallel, so index i means the same
    // edge in both.
    EXPECT_EQ(e.edge_id, v.feature->edge_ids[i]);
    EXPECT_EQ(e.cliff_edge_id, -1);
    EXPECT_STREQ(e.text_a, "0");
    ASSERT_EQ(e.npoints, 1);
    EXPECT_EQ(e.points[0]->radius, 2.0);
    // A constant edge still has one point: the default radius at parameter 0.
    EXPECT_EQ(e.points[0]->parameter, 0.0);
    EXPECT_STREQ(e.points[0]->radius_text, "br=2");
  }
  EXPECT_FALSE(suppression_changed());
}

// Kinds by points and cliff edges; the point texts are the feature's expressions in turn.
TEST_F(blend_readers, variable_points_cliff_edges_and_edge_values_set_the_edge_kinds) {
  const tag_t f = edge_blend("dr=3", {{0, -1, "", "", {{"r1=1", 0.0}, {"r2=2", 0.5}, {"r3=4", 1.0}}},
                                      {2, -1, "", "", {}},
                                      {4, 5, "", "", {}},
                                      {6, 7, "", "", {{"r4=5", 0.3}}}});
  ASSERT_EQ(var_blend(f), 0);
  const auto& v = prim_at<gco::pvfll>(next - 1, 30);
  ASSERT_EQ(v.n_edges, 4);
  EXPECT_EQ(edge_list(v.feature), (std::vector<int>{0, 2, 4, 6}));
  // What one fillet edge should hold. Points outweigh a cliff edge in choosing the kind: edge 4
  // with a cliff edge and no points is kind 4, edge 6 with both is kind 2 and still keeps its
  // cliff edge 7.
  struct want {
    int kind, cliff;
    std::vector<double> radii, params;
    std::vector<std::string> texts;
  };
  const want wants[] = {{2, -1, {1, 2, 4}, {0.0, 0.5, 1.0}, {"r1=1", "r2=2", "r3=4"}},
                        // a constant edge among variable ones: kind 2, the default radius and its text
                        {2, -1, {3}, {0.0}, {"dr=3"}},
                        {4, 5, {3}, {0.0}, {"dr=3"}},
                        {2, 7, {5}, {0.3}, {"r4=5"}}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const gco::fillet_edge& e = *v.edges[i];
    EXPECT_EQ(e.edge_form, wants[i].kind);
    EXPECT_EQ(block_edge_of(e.cliff_edge_id), wants[i].cliff);
    ASSERT_EQ(e.npoints, static_cast<int>(wants[i].radii.size()));
    for (int p = 0; p < e.npoints; ++p) {
      EXPECT_EQ(e.points[p]->radius, wants[i].radii[p]);
      EXPECT_EQ(e.points[p]->parameter, wants[i].params[p]);
      EXPECT_STREQ(e.points[p]->radius_text, wants[i].texts[p].c_str());
    }
  }
  EXPECT_FALSE(suppression_changed());
}

TEST_F(blend_readers, edge_values_are_read_only_under_the_second_option) {
  for (const bool values : {true, false}) {
    SCOPED_TRACE(values);
    // Expression names differ from one blend to the next.
    const tag_t f = values ? edge_blend("dr=3", {{1, -1, "va=1.5", "vb=0.75", {}}}, true)
                           : edge_blend("dq=3", {{1, -1, "vc=1.5", "vd=0.75", {}}}, false);
    ASSERT_EQ(var_blend(f), 0);
    const auto& v = prim_at<gco::pvfll>(next - 1, 30);
    ASSERT_EQ(v.n_edges, 1);
    EXPECT_EQ(v.blend_flags[1], values ? 1 : 0);
    // "va=1.5" gives the value 1.5 and the text "1.5", without the expression's name. With the
    // option off the texts are still in the blend data, but the record holds 0 and "0".
    EXPECT_EQ(v.edges[0]->value_a, values ? 1.5 : 0.0);
    EXPECT_STREQ(v.edges[0]->text_a, values ? "1.5" : "0");
    EXPECT_EQ(v.edges[0]->value_b, values ? 0.75 : 0.0);
    EXPECT_STREQ(v.edges[0]->text_b, values ? "0.75" : "0");
  }
}

// An edge that fails in the blend data is not lost: it is taken from the feature's references and
// keeps its place, so the list is 1, 3 and not 3, 1.
TEST_F(blend_readers, an_unreadable_blend_edge_is_read_from_its_reference) {
  const tag_t f = edge_blend("br=2", {{1, -1, "", "", {}}, {3, -1, "", "", {}}});
  // The first kernel-tag query (the blend data's first edge) fails, the next succeeds.
  ASSERT_EQ(nxk_fault("UF_PS_ask_ps_tag_of_object", 1, 990002, 0), 0);
  ASSERT_EQ(var_blend(f), 0);
  const auto& v = prim_at<gco::pvfll>(next - 1, 30);
  // edge_list asks for kernel tags itself, so the single fault must have been used up by now.
  EXPECT_EQ(edge_list(v.feature), (std::vector<int>{1, 3}));
}

TEST_F(blend_readers, a_dropped_edge_gives_minus_one_and_the_constant_fillet_follows) {
  const tag_t f = edge_blend("br=2", {{1, -1, "", "", {}}, {3, -1, "", "", {}}});
  // Bound to the tag and not to a call number, so edge 3 fails in the blend data and in the
  // references alike, and for both readers.
  ASSERT_EQ(nxk_fault_tag("UF_PS_ask_ps_tag_of_object", edges[3], 990002), 0);
  // -1 does not mean that nothing was made: a variable fillet with the one readable edge is in the
  // block.
  ASSERT_EQ(var_blend(f), -1);
  // Kept because the constant reader moves next on.
  const int var_at = next - 1;
  const auto& v = prim_at<gco::pvfll>(var_at, 30);
  ASSERT_EQ(v.n_edges, 1);
  EXPECT_EQ(edge_list(v.feature), (std::vector<int>{1}));
  ASSERT_EQ(const_blend(f), 0);
  // gco_id now names the constant fillet and no longer the variable one.
  EXPECT_EQ(feat[1].gco_id, next - 1);
  EXPECT_GT(next - 1, var_at);
  const auto& c = prim_at<gco::pfill>(next - 1, 23);
  EXPECT_EQ(c.radius, 2.0);
  EXPECT_STREQ(c.radius_exp, "br=2");
  EXPECT_EQ(edge_list(c.feature), (std::vector<int>{1}));
  // The variable fillet stays in the block.
  EXPECT_EQ(static_cast<const gco::psol*>(slots()[var_at].record)->kind, 30);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(blend_readers, a_constant_blend_is_a_fillet_on_its_reference_edges) {
  nx_list_p l = list_of({edges[0], edges[5]});
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_blend("rad=1.25", l, 0, 0, 0, 0.001, &f), 0);
  // The list is the caller's to delete, and the blend no longer needs it.
  UF_MODL_delete_list(&l);
  feat[1].ug_tag = f;
  ASSERT_EQ(const_blend(f), 0);
  const auto& c = prim_at<gco::pfill>(next - 1, 23);
  // The radius is the expression's value, while radius_exp keeps the whole text with its name.
  EXPECT_EQ(c.radius, 1.25);
  EXPECT_STREQ(c.radius_exp, "rad=1.25");
  EXPECT_EQ(edge_list(c.feature), (std::vector<int>{0, 5}));
  EXPECT_EQ(c.feature->n_faces, 0);
  EXPECT_FALSE(suppression_changed());
}

// Each reader adds its fillet and nothing else, so next grows by one a call. The variable fillet
// keeps an entry for each edge with id -1, the constant one has an empty edge list, and gco_id
// stays at the 0 that edge_blend gave it.
TEST_F(blend_readers, in_single_feature_mode_no_edge_is_read) {
  const tag_t f = edge_blend("br=2", {{1, -1, "", "", {}}, {3, -1, "", "", {}}});
  single_feature_mode = 1;
  const int before = next;
  ASSERT_EQ(var_blend(f), 0);
  EXPECT_EQ(next, before + 1);
  const auto& v = prim_at<gco::pvfll>(next - 1, 30);
  ASSERT_EQ(v.n_edges, 2);
  EXPECT_EQ(v.edges[0]->edge_id, -1);
  EXPECT_EQ(v.edges[1]->edge_id, -1);
  ASSERT_EQ(const_blend(f), 0);
  const auto& c = prim_at<gco::pfill>(next - 1, 23);
  EXPECT_EQ(c.feature->n_edges, 0);
  EXPECT_EQ(feat[1].gco_id, 0);
  EXPECT_EQ(next, before + 2);
}

TEST_F(blend_readers, failures_refuse_or_hand_the_feature_on) {
  // A single edge, so that one failing tag is enough to leave the blend with no edge at all.
  const tag_t f = edge_blend("br=2", {{1, -1, "", "", {}}});
  // Blend data missing: skipped, or the body stops when the feature has children.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_edge_blend", 1, 990003, 0), 0);
  EXPECT_EQ(var_blend(f), -2);
  // The number of children alone turns the refusal from -2 into -99.
  feat[1].num_childs = 1;
  ASSERT_EQ(nxk_fault("UF_MODL_ask_blend_parms", 1, 990003, 0), 0);
  EXPECT_EQ(const_blend(f), -99);
  feat[1].num_childs = 0;
  // References refused: NX's status, nothing made, the feature active again.
  const int before = next;
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990003, 0), 0);
  EXPECT_EQ(var_blend(f), 990003);
  EXPECT_EQ(next, before);
  // No edge readable at all.
  ASSERT_EQ(nxk_fault_tag("UF_PS_ask_ps_tag_of_object", edges[1], 990002), 0);
  EXPECT_EQ(var_blend(f), -2);
  EXPECT_EQ(const_blend(f), -2);
  EXPECT_FALSE(suppression_changed());
}

// Splits at every single space, so two spaces in a row give an empty word and joining with one
// space restores the line exactly. An empty line gives one empty word, which lets the caller look
// at w[0] without a check.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> w;
  for (size_t at = 0; at <= line.size();) {
    const size_t end = std::min(line.find(' ', at), line.size());
    w.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return w;
}

// An edge blend on edges 0 and 2, saved; in the file its second edge then becomes a
// wireframe container of that edge (the stand-in's blend data follows its inputs), and the
// part is opened again.
struct container_blend : blend_readers {
  // Holds a tag of the part that is open now; make() looks it up again after reopening.
  tag_t blend = 0;
  void make() {
    blend = edge_blend("cr=1.5", {{0, -1, "", "", {}}, {2, -1, "", "", {}}});
    ASSERT_EQ(UF_PART_save(), 0);
    // Asked only to have the three tags recorded as arguments. The last three entries then give
    // the ids by which the part file names these objects, after their first character is dropped.
    for (tag_t t : {edges[0], edges[2], blend}) UF_OBJ_ask_status(t);
    const auto pids = args_of("UF_OBJ_ask_status");
    const size_t n = pids.size();
    const std::string e0 = pids[n - 3].substr(1), e2 = pids[n - 2].substr(1), bp = pids[n - 1].substr(1);
    std::ifstream in(path("p.prt"));
    std::string out, line, fresh;
    while (std::getline(in, line)) {
      std::vector<std::string> w = split(line);
      if (w[0] == "PART") {
        // The fifth word of the PART line is the next free id: the container takes it and the line
        // is raised by one. The lines below use fresh, so PART has to come before them.
        fresh = w[4];
        w[4] = std::to_string(std::stoi(w[4]) + 1);
      }
      if (w[0] == "G" && w[1] == bp) {
        // w[3] says how many words follow it, and after those come the number of references and
        // the references. With w[3] = 2 the number is w[6] and the references start at w[7]. Only
        // the one to edge 2 is changed to the container.
        const size_t refs = 4 + static_cast<size_t>(std::stoi(w[3]));
        for (size_t i = refs + 1; i <= refs + static_cast<size_t>(std::stoi(w[refs])); ++i)
          if (w[i] == e2) w[i] = fresh;
      }
      if (w[0] == "PSK" && !fresh.empty()) {
        out += "O " + fresh + " 113 2 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n";
        out += "G " + fresh + " R4SCWIRE 2 1 0 1 " + e2 + " 0\n";
        // Empties the id so that the container is written once, before the first PSK line.
        fresh.clear();
      }
      for (size_t i = 0; i < w.size(); ++i) out += (i ? " " : "") + w[i];
      out += "\n";
    }
    in.close();
    // Closed before the file is replaced, so that the open below reads the edited file and not the
    // part in memory.
    ASSERT_EQ(UF_PART_close_all(), 0);
    std::ofstream(path("p.prt"), std::ios::binary | std::ios::trunc) << out;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
    UF_PART_free_load_status(&st);
    blend = 0;
    // Tags from before the close no longer hold, so the blend and the body are found again by
    // feature type. Each type string is NX's memory and is freed in the loop.
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &t) == 0 && t;) {
      char* type = nullptr;
      UF_MODL_ask_feat_type(t, &type);
      if (std::string(type) == "BLEND") blend = t;
      if (std::string(type) == "BLOCK") UF_MODL_ask_feat_body(t, &body);
      UF_free(type);
    }
    ASSERT_NE(blend, 0);
    feat[1].ug_tag = blend;
  }
};

// The stand-in makes smart containers only from part files.
TEST_F(container_blend, a_constant_blend_on_a_container_takes_the_blend_datas_edges) {
  make();
  ASSERT_EQ(const_blend(blend), 0) << log();
  const auto& c = prim_at<gco::pfill>(next - 1, 23);
  EXPECT_EQ(c.radius, 1.5);
  // The reference edge, then the blend data's readable edge (the same edge, found again)
  // appended after it; the container itself reads as no edge.
  ASSERT_EQ(c.feature->n_edges, 2);
  // make() does not refill edges, whose tags belong to the closed part, so the test looks at
  // header types and ids instead of calling edge_list.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(header_type(c.feature->edge_ids[i]), GCO_EDGE);
  EXPECT_EQ(c.feature->edge_ids[0], c.feature->edge_ids[1]);
  EXPECT_FALSE(suppression_changed());
}

// Face blends (stand-in fixtures): the references an edge, then the top and the +X face.
struct face_blend : blend_readers {
  // The block's +Z and +X faces, found by their normals.
  tag_t top = 0, side = 0;
  void SetUp() override {
    blend_readers::SetUp();
    top = face(0, 0, 1);
    side = face(1, 0, 0);
  }
  // The blend of radius `text` (of value 3), with `second` (if any) as the feature's second
  // expression.
  tag_t make(const char* text, const char* second) {
    tag_t radius = 0, extra = 0, f = 0;
    EXPECT_EQ(UF_MODL_create_exp_tag(text, &radius), 0);
    // The order counts: the faces come back in the order of the references, and the extra
    // expression goes last.
    std::vector<tag_t> inputs = {radius, edges[0], top, side};
    if (second) {
      EXPECT_EQ(UF_MODL_create_exp_tag(second, &extra), 0);
      inputs.push_back(extra);
    }
    EXPECT_EQ(nxk_make_body_feature(part, NXK_FEATURE_FACE_BLEND, body, inputs, {1}, &f), 0);
    feat[1].ug_tag = f;
    feat[1].gco_id = 0;
    return f;
  }
  int read(tag_t f) { return get_face_blend_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity); }
  // Gives the GCO slot of an NX face by its kernel tag. It finds only faces already read into the
  // block, so it is called after read().
  int slot_of(tag_t nx_face) {
    int ps = 0;
    UF_PS_ask_ps_tag_of_object(nx_face, &ps);
    return find_face_by_ps_tag(ps, slots(), next);
  }
};

TEST_F(face_blend, the_faces_of_its_references_carry_the_radius_and_its_text) {
  struct {
    const char* radius;
    const char* second;
    const char* text;
  } cases[] = {{"fr=3", nullptr, "fr=3"}, {"fa=3", "fb=3", "fb=3"}, {"fd=3", "fc=4", "fc=4"}};
  for (const auto& c : cases) {
    const tag_t f = make(c.radius, c.second);
    ASSERT_EQ(read(f), 0) << log();
    EXPECT_EQ(feat[1].gco_id, next - 1);
    const auto& p = prim_at<gco::pfill>(next - 1, 23);
    // Holds in the third case too: "fc=4" supplies the text, not the value.
    EXPECT_EQ(p.radius, 3.0);
    EXPECT_STREQ(p.radius_exp, c.text);
    // The edge reference is passed over; both faces read, in reference order.
    ASSERT_EQ(p.feature->n_faces, 2);
    EXPECT_EQ(p.feature->face_ids[0], slot_of(top));
    EXPECT_EQ(p.feature->face_ids[1], slot_of(side));
    // Without this, two failed lookups would look like a match.
    EXPECT_NE(slot_of(top), slot_of(side));
    EXPECT_EQ(p.feature->face_flags[1], 1);
    EXPECT_EQ(feat[1].suppressed, 0);
    EXPECT_FALSE(suppression_changed());
  }
  // A second expression that disagrees is reported, its text kept.
  EXPECT_NE(log().find("<ERROR> -     exp[1] (radius) string = fc=4 value = 4.000000 != 3.000000"), std::string::npos);
}

TEST_F(face_blend, no_parameters_or_no_face_refuses_the_blend) {
  const tag_t f = make("fr=3", nullptr);
  // Both refusals below must leave the block as it was, which next is compared against at the end.
  const int at = next;
  ASSERT_EQ(nxk_fault("UF_MODL_ask_blend_face_data", 1, 990002, 0), 0);
  EXPECT_EQ(read(f), -2);
  EXPECT_NE(log().find("ERROR : obtaining FACE_BLEND parameters for entity"), std::string::npos);
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 0), 0);
  // With a child the missing faces stop the body with -99; the missing parameters above, without
  // one, gave -2.
  feat[1].num_childs = 1;
  EXPECT_EQ(read(f), -99);
  EXPECT_NE(log().find("ERROR : Unable to get any face details for face blend"), std::string::npos);
  EXPECT_EQ(next, at);
  EXPECT_EQ(feat[1].suppressed, 0);
  // Outside the history (no feature list) no face is asked: a fillet without faces.
  single_feature_mode = 1;
  ASSERT_EQ(get_face_blend_info(f, 4, 0, nullptr, 0, slots(), &next, block.capacity), 0);
  EXPECT_EQ(prim_at<gco::pfill>(next - 1, 23).feature->n_faces, 0);
}

}  // namespace
