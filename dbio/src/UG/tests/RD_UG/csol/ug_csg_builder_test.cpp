// A solid body's NX features rebuilt as a GCO CSG solid, on stand-in bodies: cylinders,
// cones, unions, subtractions, blends and chamfers. The GCO block's first slots are taken
// (ids 500 + the gco id) so that gco ids differ from slot ids and from feature indices.

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/csg_builder.h"
#include "dbio/src/UG/RD_UG/csol/csg_dispatch.h"
#include "dbio/src/UG/RD_UG/csol/csg_references.h"
#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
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

  // The records of the features as the builder makes them, then read by the dispatch (the
  // model as it stands). codes and lhis as the dispatch leaves them.
  std::vector<feat_struc> feat;
  std::vector<int> codes;
  int lhis = 0;
  int count_records(const std::vector<tag_t>& list) {
    nx_list_p l = nullptr;
    UF_MODL_create_list(&l);
    for (tag_t f : list) UF_MODL_put_list_item(l, f);
    feat.assign(list.size(), feat_struc{});
    codes.assign(list.size(), 0);
    int prim_ops = 0;
    lhis = count_history_lines(static_cast<int>(list.size()), feat.data(), l, &prim_ops);
    UF_MODL_delete_list(&l);
    unsuppress_read_time_features(feat.data(), static_cast<int>(feat.size()), &entry);  // the NX booleans
    return prim_ops;
  }
  int dispatch(const std::vector<tag_t>& list, int prim_ops = 0) {
    nx_list_p l = nullptr;
    UF_MODL_create_list(&l);
    for (tag_t f : list) UF_MODL_put_list_item(l, f);
    int state = 0, n_primbool = 0;
    const int r = read_feature_primitives(body_of(list[0]), l, static_cast<int>(list.size()), feat.data(), 1, 3,
                                          &lhis, &state, &entry, prim_ops, &n_primbool, codes.data(), block.slots,
                                          block.capacity, &block.count);
    UF_MODL_delete_list(&l);
    return r;
  }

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

// A union in force still names its tool: the history unites the two cylinders.
TEST_F(csg_builder, a_union_in_force_unites_its_target_and_tool) {
  const tag_t body = body_of(cylinder(UF_NULLSIGN, kO, "30", "20", kZ));
  const double side[3] = {12, 0, 0};
  ASSERT_EQ(UF_MODL_unite_bodies(body, body_of(cylinder(UF_NULLSIGN, side, "30", "10", kZ))), 0);
  const build_result r = build(body);
  ASSERT_EQ(r.status, 0) << log();
  const std::vector<tag_t> feats = part_features();
  EXPECT_EQ(history(r.csg), (lines{{1, prim_of(feats[0], r), prim_of(feats[1], r)}}));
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
  // The csol and the cylinder's primitive were made past it, and released again.
  EXPECT_EQ(block.slots[kFirst].header, nullptr);
  EXPECT_EQ(block.slots[kFirst + 1].record, nullptr);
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
  // The linked body is never rolled back: its copy feature is not suppressed on the way (only
  // the blend's reader suppresses what follows it); without a detail for it the copy fails.
  build(body, -1, {linked, blend});
  for (const std::string& a : args_of("UF_MODL_suppress_feature"))
    EXPECT_EQ(a.find(std::to_string(linked)), std::string::npos) << a;
  EXPECT_TRUE(logged("<FEAT> - Error - PROMOTION 'LINKED_BODY(2)' not yet processed")) << log();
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

// A blend that NX leaves suppressed after it was read (its restore refused) is asked again
// once reading is over; when that last query fails the history is not trusted.
TEST_F(csg_builder, a_failed_last_state_query_gives_the_body_up) {
  const int kRestore = 2;  // the first unsuppress brings the blend back, the second restores it
  blended b = make_blended_cylinder();
  const std::vector<tag_t> list = {b.cyl, b.blend};
  ASSERT_EQ(nxk_fault("UF_MODL_unsuppress_feature", kRestore, 990008, 0), 0);
  build_result r = build(b.body, -1, list);
  ASSERT_EQ(r.status, 0) << log();
  ASSERT_TRUE(logged("<FEAT> - ERROR - no of suppressed features = 1\n")) << log();
  // The re-check is the first state query after the refused restore.
  const std::vector<std::string> calls = routines();
  int unsuppress = 0, queries = 0, recheck = 0;
  for (const std::string& c : calls) {
    if (c == "UF_MODL_unsuppress_feature") ++unsuppress;
    if (c != "UF_MODL_ask_suppress_feature") continue;
    ++queries;
    if (unsuppress >= kRestore) {
      recheck = queries;
      break;
    }
  }
  ASSERT_GT(recheck, 0);

  TearDown();
  SetUp();
  b = make_blended_cylinder();
  ASSERT_EQ(nxk_fault("UF_MODL_unsuppress_feature", kRestore, 990008, 0), 0);
  ASSERT_EQ(nxk_fault("UF_MODL_ask_suppress_feature", recheck, 990008, 0), 0);
  r = build(b.body, -1, {b.cyl, b.blend});
  EXPECT_EQ(r.status, -99);
  EXPECT_EQ(r.next, kFirst);
  EXPECT_TRUE(logged("<FEAT> - ERROR - suppression state of a feature can not be had\n")) << log();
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


TEST_F(csg_builder, the_dispatch_books_each_reader_result) {
  blended b = make_blended_cylinder();
  const std::vector<tag_t> list = {b.cyl, b.blend, b.chamfer};
  count_records(list);
  ASSERT_EQ(lhis, 2);
  // A primitive type without a reader fails; being a primitive it takes no line from the count.
  copy_feat_text(feat[0].ftype, FEAT_TYPE_BUFSIZE, "TORUS");
  ASSERT_EQ(dispatch(list), 0) << log();
  EXPECT_EQ(feat[0].ftype_id, FEAT_SUPPRESSED);
  EXPECT_EQ(entry.num_failed, 1);
  EXPECT_EQ(lhis, 2);
  EXPECT_EQ(codes, (std::vector<int>{0, 11, 13}));
  EXPECT_EQ(psol_kind(feat[1].gco_id), 23);
  EXPECT_EQ(psol_kind(feat[2].gco_id), 25);
  EXPECT_EQ(tag_of(feat[1].gco_id), "BLEND(2)");
  EXPECT_FALSE(called("UF_MODL_ask_edge_blend"));  // no variable-radius reading unless asked for
}

TEST_F(csg_builder, a_primitive_united_at_creation_becomes_a_primbool) {
  const tag_t a = cylinder(UF_NULLSIGN, kOrigin, "30", "20", kUp);
  const double side[3] = {12, 0, 0};
  const tag_t b = cylinder(UF_POSITIVE, side, "30", "10", kUp);
  const std::vector<tag_t> list = {a, b};
  ASSERT_EQ(count_records(list), 1);  // two primitives, no boolean feature
  ASSERT_EQ(dispatch(list, 1), 0) << log();
  EXPECT_EQ(feat[0].ftype_id, FEAT_PRIM);
  EXPECT_EQ(feat[1].ftype_id, FEAT_PRIMBOOL);
  EXPECT_EQ(codes[1], 1);
}

TEST_F(csg_builder, variable_radius_blends_are_tried_first_when_asked_for) {
  blended b = make_blended_cylinder();
  env("QV_UG_VAR_BLEND", "1");
  const std::vector<tag_t> list = {b.cyl, b.blend};
  count_records(list);
  ASSERT_EQ(dispatch(list), 0) << log();
  // This blend is no edge blend: the constant-radius reader takes over.
  ASSERT_GE(call_index("UF_MODL_ask_edge_blend"), 0);
  EXPECT_GT(call_index("UF_MODL_ask_blend_parms"), call_index("UF_MODL_ask_edge_blend"));
  EXPECT_EQ(psol_kind(feat[1].gco_id), 23);
}

TEST_F(csg_builder, a_feature_that_makes_nothing_leaves_the_last_name_alone) {
  blended b = make_blended_cylinder();
  const std::vector<tag_t> list = {b.cyl, b.blend};
  count_records(list);
  copy_feat_text(feat[1].ftype, FEAT_TYPE_BUFSIZE, "META");  // the boolean is made from the record
  const int before = block.count;
  ASSERT_EQ(dispatch(list), 0) << log();
  EXPECT_EQ(block.count, before + 1);
  EXPECT_EQ(tag_of(before), "CYLINDER(1)");
}

TEST_F(csg_builder, single_features_outside_a_history) {
  const tag_t cyl = cylinder(UF_NULLSIGN, kOrigin, "30", "20", kUp);
  const int at = block.count;
  int state = 0;
  ASSERT_EQ(read_face_feature_primitive(cyl, 3, block.slots, block.capacity, &block.count, 1, &state), 0);
  ASSERT_EQ(block.count, at + 1);
  EXPECT_EQ(psol_kind(at), 3);
  EXPECT_EQ(tag_of(at), "CYLINDER(1)");

  // A boolean makes no primitive here, and the entity before it (a face read for the body,
  // without a name) gets no name of it.
  const double side[3] = {12, 0, 0};
  ASSERT_EQ(UF_MODL_unite_bodies(body_of(cyl), body_of(cylinder(UF_NULLSIGN, side, "30", "10", kUp))), 0);
  const tag_t unite = part_features().back();
  const int face = block.count++;
  block.slots[face].id = 500 + face;
  block.slots[face].header = create_entity_header(600, GCO_FACE, 3, 'm', 'y', 'y', 'g');
  ASSERT_EQ(read_face_feature_primitive(unite, 3, block.slots, block.capacity, &block.count, 1, &state), 0);
  EXPECT_EQ(block.count, face + 1);
  EXPECT_EQ(tag_of(face), "");
  EXPECT_EQ(tag_of(at), "CYLINDER(1)");

  // An instance is read through its master: meeting one here is fatal.
  nx_list_p masters = nullptr;
  UF_MODL_create_list(&masters);
  UF_MODL_put_list_item(masters, cyl);
  tag_t set = 0;
  ASSERT_EQ(UF_MODL_create_circular_iset(0, kOrigin, kUp, "3", "120", masters, &set), 0) << log();
  UF_MODL_delete_list(&masters);
  tag_t instance = 0;
  for (tag_t f : part_features()) {
    char* type = nullptr;
    UF_MODL_ask_feat_type(f, &type);
    if (type && std::string(type) == "INSTANCE" && !instance) instance = f;
    UF_free(type);
  }
  ASSERT_NE(instance, 0u);
  EXPECT_EQ(read_face_feature_primitive(instance, 3, block.slots, block.capacity, &block.count, 1, &state), -99);
  EXPECT_TRUE(logged("ERROR : Unexpected INSTANCE feature tag : " + std::to_string(instance) + "\n")) << log();
}

TEST_F(csg_builder, an_extrude_outside_a_history_is_unsupported) {
  const std::string file = path("e.prt");
  std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/extrude_section.prt", file);
  nx_load_status st;
  tag_t opened = 0;
  ASSERT_EQ(UF_PART_open(file.c_str(), &opened, &st), 0);
  UF_PART_free_load_status(&st);
  tag_t extrude = 0;
  for (tag_t f = 0; UF_OBJ_cycle_objs_in_part(opened, UF_feature_type, &f) == 0 && f;) {
    char* type = nullptr;
    UF_MODL_ask_feat_type(f, &type);
    if (type && std::string(type) == "EXTRUDE") extrude = f;
    UF_free(type);
  }
  ASSERT_NE(extrude, 0u);
  const int at = block.count;
  int state = 0;
  EXPECT_EQ(read_face_feature_primitive(extrude, 3, block.slots, block.capacity, &block.count, 1, &state), 0);
  EXPECT_EQ(block.count, at);
  EXPECT_TRUE(logged("<FEAT> : Unsupported feature type : EXTRUDE\n")) << log();
}

TEST_F(csg_builder, references_give_the_root_its_body_and_operations_their_parent) {
  blended b = make_blended_cylinder();
  const std::vector<tag_t> list = {b.cyl, b.blend};
  for (int ref : {4242, -1}) {
    SCOPED_TRACE(ref);
    count_records(list);
    ASSERT_EQ(dispatch(list), 0);
    ASSERT_EQ(process_feature_references(b.body, ref, feat.data(), 2, 0), 0) << log();
    EXPECT_EQ(feat[0].work_id, ref > 0 ? ref : static_cast<int>(b.body));
    // The blend names no target body: its parent feature is its target.
    EXPECT_EQ(feat[1].target_ref, -static_cast<int>(b.cyl));
  }
  // No primitive at all: no root target.
  count_records(list);
  feat[0].ftype_id = FEAT_SUPPRESSED;
  EXPECT_EQ(process_feature_references(b.body, -1, feat.data(), 2, 0), 1);
  EXPECT_TRUE(logged("<FEAT> - Error from get_target_id\n"));
}

TEST_F(csg_builder, a_primbool_on_a_subtracted_target_turns_its_boolean_over) {
  struct test_case {
    int own, target;  // ug_boolean of the primbool and of its target primitive
    int own_after, code;
  };
  const test_case cases[] = {
      {UF_SUBTRACT, UF_SUBTRACT, UF_UNITE, 1},
      {UF_UNITE, UF_SUBTRACT, UF_SUBTRACT, 3},
      {UF_SUBTRACT, UF_UNITE, UF_SUBTRACT, 9},  // a united target changes nothing
  };
  for (const test_case& c : cases) {
    std::vector<feat_struc> f(3);
    f[0].ftype_id = f[1].ftype_id = FEAT_PRIM;
    f[0].work_id = f[1].work_id = 9001;  // two records of the target body: turned over once
    f[0].ug_boolean = f[1].ug_boolean = c.target;
    f[2].ftype_id = FEAT_PRIMBOOL;
    f[2].target_ref = 9001;
    f[2].ug_boolean = c.own;
    std::vector<int> code = {0, 0, 9};
    EXPECT_EQ(adjust_primbool_booleans(f.data(), 3, 1, code.data()), 0);
    EXPECT_EQ(f[2].ug_boolean, c.own_after);
    EXPECT_EQ(code[2], c.code);
  }
}

}  // namespace
