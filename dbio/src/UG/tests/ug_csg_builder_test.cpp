// A solid body's NX features rebuilt as a GCO CSG solid, on stand-in bodies: cylinders,
// cones, unions, subtractions, blends and chamfers. The GCO block's first slots are taken
// (ids 500 + the gco id) so that gco ids differ from slot ids and from feature indices.

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/csg_builder.h"
#include "dbio/src/UG/RD_UG/csol/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/ug_colour_table.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_smart.h"
#include "support/ug_fixture.h"

namespace {

const double kOrigin[3] = {0, 0, 0}, kUp[3] = {0, 0, 1};

using lines = std::vector<std::vector<int>>;

struct csg_builder : ug_fixture {
  gco_block block;
  tag_t part = 0;
  static constexpr int kFirst = 5;  // slots 0-4 hold something already

  void SetUp() override {
    ug_fixture::SetUp();
    start();
    clear_parameter_expressions();
    clear_mirror_sets();
    ASSERT_EQ(UF_PART_new(path("b.prt").c_str(), UF_PART_metric, &part), 0);
    ASSERT_EQ(grow_gco_block(&block, 120), 0);
    for (int i = 1; i < kFirst; ++i) {
      block.slots[i].id = 500 + i;
      block.slots[i].header = create_entity_header(600, GCO_PSOL, 1, 'm', 'y', 'y', 'n');
    }
    block.count = kFirst;
  }
  void TearDown() override {
    block.count = block.capacity;
    free_gco_block(&block);
    clear_parameter_expressions();
    clear_mirror_sets();
    ug_fixture::TearDown();
  }

  tag_t cylinder(int sign, const double origin[3], const char* height, const char* diameter,
                 const double dir[3]) {
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_cyl1(sign, origin, height, diameter, dir, &f), 0);
    return f;
  }
  static tag_t body_of(tag_t feature) {
    tag_t b = 0;
    UF_MODL_ask_feat_body(feature, &b);
    return b;
  }
  // The body's edges whose two end points lie in the plane z = at (circles of a cylinder).
  static nx_list_p circle_edges(tag_t body, double at) {
    nx_list_p all = nullptr, out = nullptr;
    UF_MODL_ask_body_edges(body, &all);
    UF_MODL_create_list(&out);
    int n = 0;
    UF_MODL_ask_list_count(all, &n);
    for (int i = 0; i < n; ++i) {
      tag_t e = 0;
      UF_MODL_ask_list_item(all, i, &e);
      double box[6];
      if (UF_MODL_ask_bounding_box(e, box) == 0 && std::fabs(box[2] - at) < 1e-9 && std::fabs(box[5] - at) < 1e-9)
        UF_MODL_put_list_item(out, e);
    }
    UF_MODL_delete_list(&all);
    return out;
  }

  struct build_result {
    int status = 0;
    int csg = -1;
    int next = 0;
  };
  // The part's features in creation order: the feature list NX gives a body built from them
  // (the stand-in leaves a boolean's tool features out of the target body's own list).
  std::vector<tag_t> part_features() const {
    std::vector<tag_t> out;
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &t) == 0 && t;) out.push_back(t);
    return out;
  }
  // Runs the builder on the body with the part's features as its feature list.
  build_result build(tag_t body, int ref_body = -1, std::vector<tag_t> list = {}) {
    if (list.empty()) list = part_features();
    nx_list_p feats = nullptr;
    UF_MODL_create_list(&feats);
    for (tag_t f : list) UF_MODL_put_list_item(feats, f);
    int n = 0;
    UF_MODL_ask_list_count(feats, &n);
    entry.body_tag = static_cast<int>(body);
    build_result r;
    r.next = block.count;
    int state = 0;
    r.status = process_features_into_csg(body, ref_body, block.slots, block.capacity, &r.next, 3, 1, n, feats,
                                         &entry, &state, &r.csg);
    UF_MODL_delete_list(&feats);
    if (r.status == 0) block.count = r.next;
    return r;
  }
  Feature_process_list entry;

  struct blended {
    tag_t cyl = 0, blend = 0, chamfer = 0, body = 0;
  };
  blended make_blended_cylinder() {
    blended b;
    b.cyl = cylinder(UF_NULLSIGN, kOrigin, "30", "20", kUp);
    b.body = body_of(b.cyl);
    nx_list_p top = circle_edges(b.body, 30);
    EXPECT_EQ(UF_MODL_create_blend("2", top, 0, 0, 0, 0.01, &b.blend), 0);
    UF_MODL_delete_list(&top);
    nx_list_p bottom = circle_edges(b.body, 0);
    EXPECT_EQ(UF_MODL_create_chamfer(1, "1.5", "1.5", "45", bottom, &b.chamfer), 0);
    UF_MODL_delete_list(&bottom);
    nxk_clear_calls();
    return b;
  }

  // The gco id of the primitive made for feature f (slot id its tag), -1 when none.
  int prim_of(tag_t f, const build_result& r) const {
    for (int i = r.csg + 1; i < r.next; ++i)
      if (block.slots[i].header && block.slots[i].header->type == GCO_PSOL && block.slots[i].id == static_cast<int>(f))
        return i;
    return -1;
  }
  const gco::csol* csol_at(int id) const { return static_cast<const gco::csol*>(block.slots[id].record); }
  lines history(int id) const {
    const gco::csol* c = csol_at(id);
    lines out;
    for (int i = 0; i < c->n_opers; ++i) out.push_back({c->opers[3 * i], c->opers[3 * i + 1], c->opers[3 * i + 2]});
    return out;
  }
  int psol_kind(int id) const {
    const auto* p = static_cast<const gco::psol*>(block.slots[id].record);
    return block.slots[id].header && block.slots[id].header->type == GCO_PSOL && p ? p->kind : -1;
  }
  static int suppressed(tag_t f) {
    int s = -1;
    UF_MODL_ask_suppress_feature(f, &s);
    return s;
  }
  std::string tag_of(int id) {
    std::string t;
    get_tag_attr(&block, id, t);
    return t;
  }
};

const double kO[3] = {0, 0, 0}, kZ[3] = {0, 0, 1};

TEST_F(csg_builder, one_cylinder_makes_the_single_line) {
  const tag_t cyl = cylinder(UF_NULLSIGN, kO, "30", "20", kZ);
  const tag_t body = body_of(cyl);
  const build_result r = build(body);
  ASSERT_EQ(r.status, 0) << log();
  EXPECT_EQ(r.csg, kFirst);
  EXPECT_EQ(r.next, kFirst + 2);
  EXPECT_EQ(history(r.csg), (lines{{0, kFirst + 1, 0}}));
  EXPECT_EQ(block.slots[r.csg].id, static_cast<int>(body));
  EXPECT_EQ(block.slots[r.csg].header->type, GCO_CSOL);
  EXPECT_EQ(psol_kind(kFirst + 1), 3);
  EXPECT_EQ(block.slots[kFirst + 1].id, static_cast<int>(cyl));
  EXPECT_EQ(tag_of(kFirst + 1), "CYLINDER(1)");
  int32_t system = 0, rgb = -1;
  ASSERT_EQ(get_colour_attr(&block, r.csg, &system, &rgb), 0);
  EXPECT_EQ(system, 100);
  EXPECT_EQ(rgb, get_ug_colour_rgb(1));

  // Built in a reference body's context, the csol carries that body's tag.
  const build_result again = build(body, 4242);
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(block.slots[again.csg].id, 4242);
}

TEST_F(csg_builder, primitives_booleaned_at_creation_and_edge_features_make_their_lines) {
  const double up[3] = {0, 0, 20}, side[3] = {12, 0, 0};
  struct test_case {
    const char* what;
    int shape;  // 0 united at creation, 1 subtracted at creation, 2 blend and chamfer, 3 cone and blend
    lines expected;  // a positive operand k: the primitive of the part's k-th feature
  };
  const test_case cases[] = {
      {"united at creation", 0, {{1, 1, 2}}},
      {"subtracted at creation", 1, {{3, 1, 2}}},
      {"blend then chamfer", 2, {{11, 1, 2}, {13, -1, 3}}},
      {"cone and blend", 3, {{11, 1, 2}}},
  };
  for (const test_case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    tag_t first = 0;
    if (c.shape == 3) {
      char* d[2] = {const_cast<char*>("40"), const_cast<char*>("10")};
      ASSERT_EQ(UF_MODL_create_cone1(UF_NULLSIGN, kO, "30", d, kZ, &first), 0);
    } else {
      first = cylinder(UF_NULLSIGN, kO, "30", "20", kZ);
    }
    const tag_t body = body_of(first);
    if (c.shape == 0) cylinder(UF_POSITIVE, side, "30", "10", kZ);
    if (c.shape == 1) cylinder(UF_NEGATIVE, up, "30", "8", kZ);
    if (c.shape >= 2) {
      nx_list_p top = circle_edges(body, 30);
      tag_t blend = 0;
      ASSERT_EQ(UF_MODL_create_blend("2", top, 0, 0, 0, 0.01, &blend), 0);
      UF_MODL_delete_list(&top);
    }
    if (c.shape == 2) {
      nx_list_p bottom = circle_edges(body, 0);
      tag_t chamfer = 0;
      ASSERT_EQ(UF_MODL_create_chamfer(1, "1.5", "1.5", "45", bottom, &chamfer), 0);
      UF_MODL_delete_list(&bottom);
    }
    const build_result r = build(body);
    ASSERT_EQ(r.status, 0) << log();
    const std::vector<tag_t> feats = part_features();
    lines expected = c.expected;
    for (auto& l : expected)
      for (size_t k = 1; k < 3; ++k)
        if (l[k] > 0) l[k] = prim_of(feats[static_cast<size_t>(l[k] - 1)], r);
    EXPECT_EQ(history(r.csg), expected);
    for (tag_t f : part_features()) EXPECT_EQ(suppressed(f), 0) << f;
  }
}

// The stand-in does not report a boolean's tool while the boolean is in force: a union whose
// tool can not be found makes no history, and the body goes to Parasolid.
TEST_F(csg_builder, a_boolean_without_its_tool_gives_the_body_up) {
  const tag_t body = body_of(cylinder(UF_NULLSIGN, kO, "30", "20", kZ));
  const double side[3] = {12, 0, 0};
  ASSERT_EQ(UF_MODL_unite_bodies(body, body_of(cylinder(UF_NULLSIGN, side, "30", "10", kZ))), 0);
  const build_result r = build(body);
  EXPECT_EQ(r.status, -99);
  EXPECT_EQ(r.next, kFirst);
  EXPECT_TRUE(logged("<FEAT> - ERROR 1 processing history\n")) << log();
  for (tag_t f : part_features()) EXPECT_EQ(suppressed(f), 0) << f;
}



TEST_F(csg_builder, a_refused_roll_back_suppresses_feature_by_feature) {
  blended b = make_blended_cylinder();
  ASSERT_EQ(nxk_fault("UF_MODL_suppress_feature", 1, 990008, 0), 0);
  const build_result r = build(b.body);
  ASSERT_EQ(r.status, 0) << log();
  EXPECT_TRUE(logged("<FEAT> - Individual suppressing feature tag " + std::to_string(b.chamfer) + " (CHAMFER(3))OK\n"))
      << log();
  EXPECT_TRUE(logged("<FEAT> - Individual suppressing feature tag " + std::to_string(b.blend) + " (BLEND(2))OK\n"));
  // The refused list, then one call per feature from the last down to the second.
  const std::vector<std::string> calls = args_of("UF_MODL_suppress_feature");
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(history(r.csg), (lines{{11, prim_of(b.cyl, r), prim_of(b.blend, r)}, {13, -1, prim_of(b.chamfer, r)}}));
  for (tag_t f : part_features()) EXPECT_EQ(suppressed(f), 0) << f;
}

TEST_F(csg_builder, a_reader_giving_the_body_up_leaves_the_next_id_and_every_feature_active) {
  blended b = make_blended_cylinder();
  // The blend's parameters refused: it has a child, so the body can not be rebuilt.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_blend_parms", 1, 990008, 0), 0);
  const build_result r = build(b.body);
  EXPECT_EQ(r.status, -99);
  EXPECT_TRUE(logged("Error calling UF_MODL_ask_blend_parms")) << log();
  EXPECT_EQ(r.next, kFirst);
  EXPECT_TRUE(called("UF_MODL_unsuppress_feature"));
  for (tag_t f : part_features()) EXPECT_EQ(suppressed(f), 0) << f;
}

TEST_F(csg_builder, a_linked_body_is_read_in_its_final_state) {
  const tag_t source = body_of(cylinder(UF_NULLSIGN, kO, "30", "20", kZ));
  tag_t linked = 0;
  ASSERT_EQ(UF_WAVE_create_linked_body(source, 0, source, 0, &linked), 0);
  const tag_t body = body_of(linked);
  nx_list_p top = circle_edges(body, 30);
  tag_t blend = 0;
  ASSERT_EQ(UF_MODL_create_blend("2", top, 0, 0, 0, 0.01, &blend), 0);
  UF_MODL_delete_list(&top);
  nxk_clear_calls();
  // The linked body's reader is not in this build: the body goes to Parasolid, never rolled
  // back on the way.
  const build_result r = build(body, -1, {linked, blend});
  EXPECT_EQ(r.status, -99);
  EXPECT_FALSE(called("UF_MODL_suppress_feature"));
  EXPECT_TRUE(logged("get_promotion_info (feature " + std::to_string(linked) + ") not available in this build")) << log();
}

TEST_F(csg_builder, the_suppression_guard_restores_states_when_an_exception_leaves) {
  blended b = make_blended_cylinder();
  std::vector<feat_struc> feat(3);
  const tag_t tags[3] = {b.cyl, b.blend, b.chamfer};
  for (int i = 0; i < 3; ++i) feat[static_cast<size_t>(i)].ug_tag = tags[i];
  try {
    csg_suppression_guard guard(feat.data(), 3);
    nx_list_p l = nullptr;
    UF_MODL_create_list(&l);
    UF_MODL_put_list_item(l, b.blend);
    ASSERT_EQ(UF_MODL_suppress_feature(l), 0);
    UF_MODL_delete_list(&l);
    ASSERT_EQ(suppressed(b.chamfer), 1);  // with its descendant
    throw std::runtime_error("reader failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(suppressed(b.blend), 0);
  EXPECT_EQ(suppressed(b.chamfer), 0);
}

TEST_F(csg_builder, a_failed_state_query_after_reading_is_reported) {
  blended b = make_blended_cylinder();
  std::vector<feat_struc> feat(3);
  const tag_t tags[3] = {b.cyl, b.blend, b.chamfer};
  for (int i = 0; i < 3; ++i) feat[static_cast<size_t>(i)].ug_tag = tags[i];
  feat[1].suppressed = feat[2].suppressed = 1;
  int n = -1;
  EXPECT_EQ(recheck_suppressed_features(feat.data(), 3, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(feat[1].suppressed, 0);
  feat[1].suppressed = feat[2].suppressed = 1;
  ASSERT_EQ(nxk_fault_tag("UF_MODL_ask_suppress_feature", b.chamfer, 990008), 0);
  EXPECT_NE(recheck_suppressed_features(feat.data(), 3, &n), 0);
}

}  // namespace
