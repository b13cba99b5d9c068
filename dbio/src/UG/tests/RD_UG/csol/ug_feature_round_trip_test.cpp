// Fillets, chamfers, bosses, pockets, slots and instance sets written as NX features by the
// write leg, saved to a part file, opened again and read back by the feature readers: the
// values and expression texts are those written, the edges read lie on the box edges the
// GCO edges named, the faces on the face they were placed on.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/blend_feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/form_feature_readers.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/features/edge_features_ug.h"
#include "dbio/src/UG/features/form_features_ug.h"
#include "dbio/src/UG/features/ug_csg_operations.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "ug_feature_fixture.h"

namespace {

// The copy is made with new[] and has room for the terminator: "r=2" takes 4 bytes. The record
// that receives the pointer keeps it; nothing in the tests deletes it. A null argument is not
// handled.
char* dup(const char* s) {
  char* d = new char[std::strlen(s) + 1];
  std::strcpy(d, s);
  return d;
}

// Carries a feature through the whole trip with two separate blocks. A test fills records in the
// inherited `block`, has a wr_ function turn them into NX features on `body`, calls reopen() to
// save and load the part, and then reads the features listed in `feat` into `read`. Since the
// reading side has its own slots, a value found there must have come through the part file.
struct feature_round_trip : ug_feature_test {
  tag_t body = 0;
  csol_result summary;
  gco_block read;
  int next = 9;  // read slots before it taken, so ids differ from what the write block used
  std::vector<feat_struc> feat;
  void SetUp() override {
    ug_feature_test::SetUp();
    single_feature_mode = 0;
    // Cleared before and after each test, so that no test starts with expressions such as r=2 left
    // by another.
    clear_parameter_expressions();
    new_part();
    // The 100 x 50 x 20 box has one corner at the origin. Its top is at z = 20, the height the
    // placed features use and face_at_height is asked about.
    body = box({0, 0, 0}, {100, 50, 20});
    ASSERT_EQ(grow_gco_block(&read, 600), 0);
    // The count is raised to the full capacity at once; how far the slots are really filled is
    // kept in `next`.
    read.count = read.capacity;
  }
  void TearDown() override {
    free_gco_block(&read);
    clear_parameter_expressions();
    ug_feature_test::TearDown();
  }
  // Feature info without edges or faces, placed at loc with its direction along +Z and its
  // reference direction along +X.
  gco::feature_info* at(const vec3& loc) { return info({}, {}, {}, {}, loc, {0, 0, 1}, {1, 0, 0}); }
  // Saves, closes and opens the part; the features of the open part in order, as records.
  void reopen() {
    // Tags are good only while their part is loaded, so `body` and any feature tag a writer
    // returned must not be used after this call. Tests find their features again through `feat`.
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("t.prt").c_str(), &part, &st), 0);
    UF_PART_free_load_status(&st);
    // The position in `feat` matters: the readers are given the index of their feature together
    // with the whole array and its length.
    for (tag_t f = 0; UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f) == 0 && f;) {
      feat_struc r;
      char *type = nullptr, *name = nullptr;
      UF_MODL_ask_feat_type(f, &type);
      UF_MODL_ask_feat_name(f, &name);
      // The texts are copied into the record's fixed buffers, after which the strings NX allocated
      // can be released.
      copy_feat_text(r.ftype, FEAT_TYPE_BUFSIZE, type);
      copy_feat_text(r.fname, FEAT_NAME_BUFSIZE, name);
      UF_free(type);
      UF_free(name);
      r.ug_tag = f;
      feat.push_back(r);
    }
  }
  // nth counts from 0 and goes down only on entries whose type matches, because && skips the
  // decrement otherwise. With types BLOCK, BLEND, BLEND and nth = 1, the first BLEND lowers nth to
  // 0 and the second returns 2. Without a match the test is marked as failed and goes on with 0.
  int index_of(const char* type, int nth = 0) {
    for (size_t i = 0; i < feat.size(); ++i)
      if (std::string(feat[i].ftype) == type && nth-- == 0) return static_cast<int>(i);
    ADD_FAILURE() << "no feature " << type;
    return 0;
  }
  // Gives the primitive in slot next - 1, where the readers put it last, after the faces and edges
  // it refers to. It must be called before the next read moves next on. The kind is checked first
  // because the cast to T checks nothing; on a mismatch the test fails and an empty T is returned,
  // so the caller can go on.
  template <class T>
  const T& prim(int kind) {
    static const T none{};
    const auto* p = static_cast<const gco::psol*>(read.slots[next - 1].record);
    if (!p || p->kind != kind) {
      ADD_FAILURE() << "no psol of kind " << kind;
      return none;
    }
    return *static_cast<const T*>(p->prim);
  }
  // Reads feat[i] with the form reader of `kind`; its primitive's slot.
  int read_form(int i, int kind) {
    double dx[3] = {0, 0, 0}, dy[3] = {0, 0, 0}, loc[3] = {0, 0, 0};
    const tag_t f = feat[static_cast<size_t>(i)].ug_tag;
    // The form readers do not look up the placement themselves but take directions and location as
    // arguments, so these are asked from NX first.
    UF_MODL_ask_feat_direction(f, dx, dy);
    UF_MODL_ask_feat_location(f, loc);
    const int n = static_cast<int>(feat.size());
    int r = 0;
    // The boss and instance set readers return nothing, so r stays 0 for kinds 20 and 28. If one
    // of them fails, that shows only when prim finds no primitive of the kind.
    if (kind == 20) get_boss_info(f, 1, i, feat.data(), n, dx, loc, read.slots, &next);
    if (kind == 19) r = get_pocket_info(f, 1, i, feat.data(), n, dx, dy, loc, read.slots, &next, read.capacity);
    if (kind == 17) r = get_slot_info(f, 1, i, feat.data(), n, dx, dy, loc, read.slots, &next, read.capacity);
    if (kind == 28) get_circular_iset_info(f, 1, i, feat.data(), n, dx, dy, loc, read.slots, &next);
    EXPECT_EQ(r, 0) << kind;
    return next - 1;
  }
  // End points of GCO edge `id` of the read block, by its vertices.
  bool edge_on(int id, const vec3& a, const vec3& b) {
    // Ids come from the record under test, so range, presence and type are checked before each
    // cast; a bad id gives false rather than a wild read.
    if (id < 0 || id >= next || !read.slots[id].header || read.slots[id].header->type != GCO_EDGE) return false;
    const auto* e = static_cast<const gco::edge*>(read.slots[id].record);
    vec3 p[2];
    for (int k = 0; k < 2; ++k) {
      const int v = e->vertid[k];
      if (v < 0 || v >= next || !read.slots[v].header || read.slots[v].header->type != GCO_VERTEX) return false;
      const auto* x = static_cast<const gco::vertex*>(read.slots[v].record);
      p[k] = {x->org[0], x->org[1], x->org[2]};
    }
    // Either order of the ends is accepted, since an edge may come back running the other way.
    return (near(p[0], a) && near(p[1], b)) || (near(p[0], b) && near(p[1], a));
  }
  // Whether GCO face `id` of the read block lies in the plane z = `z`: its surface a plane
  // through a point of that height with normal +-Z, and every vertex of its loop at z.
  bool face_at_height(int id, double z) {
    if (id < 0 || id >= next || !read.slots[id].header || read.slots[id].header->type != GCO_FACE) return false;
    const auto* f = static_cast<const gco::face*>(read.slots[id].record);
    int n = 0;
    // Edge uses are stored loop after loop in one array, so the loop counts are summed to get its
    // length: an outer loop of 4 and a hole of 1 give n = 5.
    for (int l = 0; l < f->ndom; ++l) n += f->nedges[l];
    // Without this test a face with no edges would pass, as the loop below would have nothing to
    // reject.
    if (n < 3) return false;
    for (int k = 0; k < n; ++k) {
      const int e = f->edgeptr[k];
      if (e < 0 || e >= next || !read.slots[e].header || read.slots[e].header->type != GCO_EDGE) return false;
      for (int v : static_cast<const gco::edge*>(read.slots[e].record)->vertid) {
        if (v < 0 || v >= next || !read.slots[v].header || read.slots[v].header->type != GCO_VERTEX) return false;
        if (std::fabs(static_cast<const gco::vertex*>(read.slots[v].record)->org[2] - z) > 1e-9) return false;
      }
    }
    return true;
  }
};

TEST_F(feature_round_trip, edge_features_come_back_on_their_edges_with_their_texts) {
  const int front = edge({0, 0, 0}, {100, 0, 0}), back = edge({0, 50, 20}, {100, 50, 20});
  // This edge meets `back` at the corner (100, 50, 20), where the blend is made first. The chamfer
  // is still expected to come back on the whole box edge.
  const int side = edge({100, 0, 20}, {100, 50, 20});
  auto* f = new gco::pfill();
  f->feature = info({front, back}, {}, {}, {});
  f->radius = 2;
  f->radius_exp = dup("r=2");
  tag_t made = 0;
  ASSERT_EQ(wr_blend_ug(&block, block.count, psol(23, f), 1, &body, &summary, &made), 0) << log();
  auto* c = new gco::pchmf();
  c->feature = info({side}, {}, {}, {});
  // For this type only the first offset is checked on the way back; the second offset and the
  // angle go in as 0 with the text "0".
  c->chamfer_type = 1;
  c->offset1 = 1.5, c->offset1_exp = dup("co=1.5");
  c->offset2 = 0, c->offset2_exp = dup("0");
  c->angle = 0, c->angle_exp = dup("0");
  ASSERT_EQ(wr_chamfer_ug(&block, block.count, psol(25, c), 1, &body, &summary, &made), 0) << log();
  reopen();
  const int n = static_cast<int>(feat.size());
  const int b = index_of("BLEND");
  ASSERT_EQ(get_blend_info(feat[static_cast<size_t>(b)].ug_tag, 1, b, feat.data(), n, read.slots, &next,
                           read.capacity), 0) << log();
  // Looked up before the chamfer is read, because prim goes by the last filled slot. The reference
  // itself stays usable afterwards.
  const auto& fillet = prim<gco::pfill>(23);
  EXPECT_EQ(fillet.radius, 2.0);
  EXPECT_STREQ(fillet.radius_exp, "r=2");
  ASSERT_EQ(fillet.feature->n_edges, 2);
  // The edges are expected in the order they were written, front before back.
  EXPECT_TRUE(edge_on(fillet.feature->edge_ids[0], {0, 0, 0}, {100, 0, 0}));
  EXPECT_TRUE(edge_on(fillet.feature->edge_ids[1], {0, 50, 20}, {100, 50, 20}));
  const int k = index_of("CHAMFER");
  ASSERT_EQ(get_chamfer_info(feat[static_cast<size_t>(k)].ug_tag, 1, k, feat.data(), n, read.slots, &next,
                             read.capacity), 0) << log();
  const auto& ch = prim<gco::pchmf>(25);
  EXPECT_EQ(ch.chamfer_type, 1);
  EXPECT_EQ(ch.offset1, 1.5);
  EXPECT_STREQ(ch.offset1_exp, "co=1.5");
  ASSERT_GE(ch.feature->n_edges, 1);
  EXPECT_TRUE(edge_on(ch.feature->edge_ids[0], {100, 0, 20}, {100, 50, 20}));
}

TEST_F(feature_round_trip, placed_features_and_sets_come_back_on_their_face_with_their_texts) {
  // The boss is written first because the instance set needs its feature tag.
  auto* boss = new gco::pboss();
  boss->feature = at({20, 25, 20});
  boss->diameter = 8, boss->diameter_exp = dup("bd=8");
  boss->height = 5, boss->height_exp = dup("bh=5");
  boss->taper_angle = 2, boss->taper_angle_exp = dup("bt=2");
  const int boss_id = psol(20, boss);
  tag_t boss_feature = 0, made = 0;
  ASSERT_EQ(wr_boss_ug(&block, block.count, boss_id, body, &boss_feature), 0) << log();
  auto* pocket = new gco::ppock();
  pocket->feature = at({50, 25, 20});
  // Type 2 is the cylindrical pocket: the feature is found under CYL_POCKET after reopening.
  // Likewise slot type 1 below comes back as RECT_SLOT and set type 2 as CIRCULAR_ISET.
  pocket->pocket_type = 2;
  pocket->diameter = 6, pocket->diameter_exp = dup("pd=6");
  pocket->depth = 4, pocket->depth_exp = dup("pe=4");
  pocket->floor_radius = 1, pocket->floor_radius_exp = dup("pf=1");
  pocket->taper_angle = 0, pocket->taper_angle_exp = dup("pt=0");
  ASSERT_EQ(wr_pocket_ug(&block, block.count, psol(19, pocket), body, &made), 0) << log();
  auto* slot = new gco::pslot();
  slot->feature = at({80, 25, 20});
  slot->slot_type = 1;
  slot->width = 4, slot->width_exp = dup("sw=4");
  slot->depth = 3, slot->depth_exp = dup("sd=3");
  slot->distance = 10, slot->distance_exp = dup("sl=10");
  ASSERT_EQ(wr_slot_ug(&block, block.count, psol(17, slot), body, &made), 0) << log();
  auto* set = new gco::pinst();
  // The axis passes through the middle of the box in plan, 30 away from the boss at (20, 25).
  set->feature = info({}, {}, {}, {}, {50, 25, 0}, {0, 0, 1});
  set->inst_type = 2;
  set->number = 3, set->number_exp = dup("sn=3");
  set->angle = 30, set->angle_exp = dup("sa=30");
  nx_list_p repeated = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&repeated), 0);
  ASSERT_EQ(UF_MODL_put_list_item(repeated, boss_feature), 0);
  ASSERT_EQ(wr_circular_iset_ug(&block, block.count, psol(28, set), repeated, &made), 0) << log();
  // The list only names the features to repeat and can go once the set exists; deleting it does
  // not delete the boss.
  UF_MODL_delete_list(&repeated);
  reopen();

  read_form(index_of("BOSS"), 20);
  const auto& rb = prim<gco::pboss>(20);
  EXPECT_EQ(rb.diameter, 8.0);
  EXPECT_STREQ(rb.diameter_exp, "bd=8");
  EXPECT_EQ(rb.height, 5.0);
  EXPECT_STREQ(rb.height_exp, "bh=5");
  EXPECT_EQ(rb.taper_angle, 2.0);
  EXPECT_STREQ(rb.taper_angle_exp, "bt=2");
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rb.feature->location[i], (vec3{20, 25, 20})[static_cast<size_t>(i)], 1e-9);

  read_form(index_of("CYL_POCKET"), 19);
  const auto& rp = prim<gco::ppock>(19);
  EXPECT_EQ(rp.pocket_type, 2);
  EXPECT_EQ(rp.diameter, 6.0);
  EXPECT_STREQ(rp.diameter_exp, "pd=6");
  EXPECT_EQ(rp.depth, 4.0);
  EXPECT_STREQ(rp.depth_exp, "pe=4");
  EXPECT_STREQ(rp.floor_radius_exp, "pf=1");
  ASSERT_GE(rp.feature->n_faces, 1);
  // The first face id is the placement face, so it must lie in the top of the box at z = 20.
  EXPECT_TRUE(face_at_height(rp.feature->face_ids[0], 20));

  read_form(index_of("RECT_SLOT"), 17);
  const auto& rs = prim<gco::pslot>(17);
  EXPECT_EQ(rs.slot_type, 1);
  EXPECT_EQ(rs.width, 4.0);
  EXPECT_STREQ(rs.width_exp, "sw=4");
  EXPECT_STREQ(rs.depth_exp, "sd=3");
  EXPECT_EQ(rs.distance, 10.0);
  EXPECT_STREQ(rs.distance_exp, "sl=10");
  ASSERT_GE(rs.feature->n_faces, 1);
  EXPECT_TRUE(face_at_height(rs.feature->face_ids[0], 20));

  read_form(index_of("CIRCULAR_ISET"), 28);
  const auto& ri = prim<gco::pinst>(28);
  EXPECT_EQ(ri.inst_type, 2);
  EXPECT_EQ(ri.number, 3);
  EXPECT_STREQ(ri.number_exp, "sn=3");
  EXPECT_EQ(ri.angle, 30.0);
  EXPECT_STREQ(ri.angle_exp, "sa=30");
}

// A variable blend: a constant edge and an edge of two radius points, every radius its own.
// Read back, every edge is a variable edge (the blend has points); the constant one holds
// its radius once, as the default radius, the other its two radii where they were put.
TEST_F(feature_round_trip, a_variable_blend_keeps_its_radii_where_they_were_put) {
  // The two edges have no corner in common, so each keeps its own radii and full length.
  const int a = edge({0, 0, 20}, {100, 0, 20}), b = edge({100, 0, 0}, {100, 50, 0});
  // The last value is the position along the edge from 0 to 1, so 0.2 on a 50 long edge is 10 from
  // its start.
  auto point = [](double r, const char* t, double at) { return create_fillet_point(2600, r, t, at, 0, 0); };
  gco::fillet_point* pa[1] = {point(3, "vc=3", 0.5)};
  gco::fillet_point* pb[2] = {point(4, "va=4", 0.2), point(6, "vb=6", 0.8)};
  auto* v = new gco::pvfll();
  v->feature = info({a, b}, {}, {}, {});
  v->n_edges = 2;
  v->edges = new gco::fillet_edge*[2];
  v->edges[0] = create_fillet_edge(2600, 1, a, -1, 0, nullptr, 0, nullptr, 1, pa);
  v->edges[1] = create_fillet_edge(2600, 1, b, -1, 0, nullptr, 0, nullptr, 2, pb);
  // The points are released before the blend is written, so the fillet edges must hold copies of
  // their own. The loop frees through copies of the pointers, which leaves pa and pb dangling;
  // they must not be used below.
  for (gco::fillet_point* p : {pa[0], pb[0], pb[1]}) free_fillet_point(&p);
  tag_t made = 0;
  ASSERT_EQ(wr_variable_blend_ug(&block, block.count, psol(30, v), 1, &body, &summary, &made), 0) << log();
  reopen();
  const int i = index_of("BLEND");
  ASSERT_EQ(get_var_blend_info(feat[static_cast<size_t>(i)].ug_tag, 1, i, feat.data(), static_cast<int>(feat.size()),
                               read.slots, &next, read.capacity), 0) << log();
  const auto& r = prim<gco::pvfll>(30);
  ASSERT_EQ(r.n_edges, 2);
  const gco::fillet_edge& ea = *r.edges[0];
  const gco::fillet_edge& eb = *r.edges[1];
  EXPECT_TRUE(edge_on(ea.edge_id, {0, 0, 20}, {100, 0, 20}));
  EXPECT_TRUE(edge_on(eb.edge_id, {100, 0, 0}, {100, 50, 0}));
  EXPECT_EQ(ea.edge_form, 2);
  ASSERT_EQ(ea.npoints, 1);
  EXPECT_EQ(ea.points[0]->radius, 3.0);
  EXPECT_EQ(eb.edge_form, 2);
  ASSERT_EQ(eb.npoints, 2);
  // Each radius sits where it was put: the point at its parameter along the read edge.
  const auto* e = static_cast<const gco::edge*>(read.slots[eb.edge_id].record);
  const double* s = static_cast<const gco::vertex*>(read.slots[e->vertid[0]].record)->org;
  const double* t = static_cast<const gco::vertex*>(read.slots[e->vertid[1]].record)->org;
  // Edge b runs from y = 0 to y = 50, so 0.2 puts radius 4 at y = 10 and 0.8 puts radius 6 at y =
  // 40.
  const struct {
    double radius, y;
  } want[2] = {{4, 10}, {6, 40}};
  for (const auto& w : want) {
    bool found = false;
    // The points may come back in either order, so each is looked up by its radius.
    for (int k = 0; k < 2; ++k) {
      const double u = eb.points[k]->parameter;
      // Turning the parameter into a position makes the check independent of the edge's direction.
      // Read reversed, radius 4 would have parameter 0.8 and land at 50 + 0.8 * (0 - 50) = 10 all
      // the same.
      if (eb.points[k]->radius == w.radius) found = std::fabs(s[1] + u * (t[1] - s[1]) - w.y) < 1e-9;
    }
    EXPECT_TRUE(found) << w.radius;
  }
  // Whichever order the points come in, a text must stay with its own radius.
  EXPECT_STREQ(eb.points[0]->radius_text, eb.points[0]->radius == 4 ? "va=4" : "vb=6");
  EXPECT_STREQ(eb.points[1]->radius_text, eb.points[1]->radius == 4 ? "va=4" : "vb=6");
  // The constant edge names the default radius expression the writer made of the value.
  const std::string text = ea.points[0]->radius_text;
  // Only the part after '=' is compared, because the name before it is the writer's choice. A text
  // without '=' would be compared whole, since npos + 1 wraps to 0.
  EXPECT_EQ(text.substr(text.find('=') + 1), "3");
}

}  // namespace
