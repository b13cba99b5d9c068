// Bodies that start from a copy of another body, on stand-in bodies: EXTRACT_BODY features
// of a parent block found and their entries filled with the parent features before the copy,
// the parent's history built once as a detail that later copies reuse, the parent's own
// list with the copied run replaced by the copy, and a promoted body built without detail.
// The block's first slots are taken (ids 600 + the gco id).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/extract_body_details.h"
#include "dbio/src/UG/RD_UG/csol/feature_classes.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/psol.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"

namespace {

struct ug_extract_details : ug_bodies_test {
  gco_block out;
  Feature_process_list head;
  static constexpr int kFirst = 4;

  void SetUp() override {
    ug_bodies_test::SetUp();
    reset_ug_read_state();
    reset_ug_solid_lists();
    clear_parameter_expressions();
    clear_mirror_sets();
    progress_log.debug = 1;
    ASSERT_EQ(grow_gco_block(&out, 200), 0);
    for (int i = 0; i < kFirst; ++i) {
      out.slots[i].id = 600 + i;
      out.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    }
    out.count = kFirst;
  }
  void TearDown() override {
    out.count = out.capacity;
    free_gco_block(&out);
    reset_ug_read_state();
    reset_ug_solid_lists();
    clear_parameter_expressions();
    clear_mirror_sets();
    ug_bodies_test::TearDown();
  }
  static tag_t extract(tag_t body) {
    tag_t f = 0;
    EXPECT_EQ(nxk_create_extract_body(body, &f), 0);
    return f;
  }
  static nx_list_p feats_of(tag_t body) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_feats(body, &l), 0);
    return l;
  }
  static std::vector<tag_t> tags(nx_list_p l) {
    std::vector<tag_t> out;
    int n = 0;
    UF_MODL_ask_list_count(l, &n);
    for (int i = 0; i < n; ++i) {
      tag_t t = 0;
      UF_MODL_ask_list_item(l, i, &t);
      out.push_back(t);
    }
    return out;
  }
  static std::string name_of(tag_t f) {
    char* n = nullptr;
    UF_MODL_ask_feat_name(f, &n);
    std::string s = n ? n : "";
    UF_free(n);
    return s;
  }
  // get_next_extract_body from the start of the body's features: the entry made.
  ug_extract_body* next_entry(tag_t body, nx_list_p parent_feats, tag_t* parent = nullptr) {
    nx_list_p feats = feats_of(body);
    const int n = static_cast<int>(tags(feats).size());
    tag_t p = 0, e = 0;
    int start = 0;
    EXPECT_EQ(get_next_extract_body(body, &p, n, &e, parent_feats, &start, feats), 0);
    UF_MODL_delete_list(&feats);
    if (parent) *parent = p;
    for (ug_extract_body& x : ug_solid_lists.extract_bodies)
      if (x.extract_tag == e) return &x;
    return nullptr;
  }
  std::string part_file() { return path("t.prt"); }
};

TEST_F(ug_extract_details, copy_features_counted_extracts_listed) {
  const tag_t parent = body_of(block_feature(0));
  const tag_t e = extract(parent);
  tag_t link = 0;
  ASSERT_EQ(UF_WAVE_create_linked_body(parent, 0, parent, 1, &link), 0);
  nx_list_p feats = nullptr;
  UF_MODL_create_list(&feats);
  const std::vector<tag_t> mixed = {tags(feats_of(parent))[0], e, link};
  for (tag_t t : mixed) UF_MODL_put_list_item(feats, t);
  nx_list_p list = nullptr;
  EXPECT_EQ(get_extract_body_list(feats, 3, &list), 2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(tags(list), std::vector<tag_t>{e});  // the link counts, only extracts are listed
  UF_MODL_delete_list(&list);
  UF_MODL_delete_list(&feats);
}

// Parent features 1-11, the copy at 12, then 13-20 on the parent: the copy takes 1-11.
TEST_F(ug_extract_details, extract_at_twelve_takes_the_parent_features_below) {
  env("QVL_DEBUG", "1");
  const tag_t first = block_feature(0);
  const tag_t parent = body_of(first);
  for (int k = 1; k <= 10; ++k) blend(parent, k);
  const tag_t e = extract(parent);
  const tag_t copy = body_of(e);
  for (int k = 11; k <= 18; ++k) blend(parent, k);
  // Places renumbered 1-20 in creation order.
  nx_list_p second = nullptr;
  UF_MODL_create_list(&second);
  UF_MODL_put_list_item(second, tags(feats_of(parent))[1]);
  ASSERT_EQ(UF_MODL_reorder_feature(first, second, 2), 0);
  UF_MODL_delete_list(&second);
  ASSERT_EQ(get_feature_seq_no(name_of(e).c_str()), 12) << name_of(e);
  ASSERT_EQ(tags(feats_of(parent)).size(), 19u);

  nx_list_p taken = nullptr;
  UF_MODL_create_list(&taken);
  tag_t found_parent = 0;
  ug_extract_body* entry = next_entry(copy, taken, &found_parent);
  ASSERT_NE(entry, nullptr) << log();
  EXPECT_EQ(found_parent, parent);
  EXPECT_EQ(entry->parent_body_id, static_cast<int>(parent));
  EXPECT_EQ(entry->body_id, static_cast<int>(copy));
  EXPECT_EQ(entry->extract_name, name_of(e));
  ASSERT_EQ(entry->num_feat, 11);
  const std::vector<tag_t> all = tags(feats_of(parent));
  const std::vector<tag_t> want(all.begin(), all.begin() + 11);
  EXPECT_EQ(entry->feat_tags, want);
  EXPECT_EQ(tags(taken), want);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(get_feature_seq_no(entry->feat_names[static_cast<size_t>(i)].c_str()), i + 1);
  EXPECT_TRUE(logged("<FEAT> - feature '" + name_of(e) + "' - operation number = 12\n"));
  UF_MODL_delete_list(&taken);

  // The parent itself holds more than the copy: its list becomes the copy, then the rest.
  nx_list_p plist = feats_of(parent);
  tag_t out = 7;
  EXPECT_EQ(check_referenced_extract_body(parent, plist, &out), 0);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(rebuild_body_feature_list(parent, 19, &plist), 0);
  std::vector<tag_t> rebuilt{e};
  for (size_t i = 11; i < 19; ++i) rebuilt.push_back(all[i]);
  EXPECT_EQ(tags(plist), rebuilt);
  // A count that does not match the list: refused, list kept.
  EXPECT_EQ(rebuild_body_feature_list(parent, 5, &plist), -1);
  EXPECT_TRUE(logged("<FEAT> - Error - mismatch in no of features 9 5\n")) << log();
  EXPECT_EQ(tags(plist), rebuilt);
  UF_MODL_delete_list(&plist);
  // A body no copy was taken from.
  nx_list_p clist = feats_of(copy);
  EXPECT_EQ(rebuild_body_feature_list(copy, 1, &clist), -1);
  out = 7;
  EXPECT_EQ(check_referenced_extract_body(copy, clist, &out), 0);
  EXPECT_EQ(out, 7);
  UF_MODL_delete_list(&clist);
}

// A parent that is exactly the copied history: built once, as the detail; the parent body
// is not built again, and a second copy reuses the detail.
TEST_F(ug_extract_details, parent_built_once_as_a_detail) {
  env("QVL_DEBUG", "1");
  const tag_t parent = body_of(block_feature(0));
  const tag_t e1 = extract(parent), e2 = extract(parent);
  const tag_t c1 = body_of(e1), c2 = body_of(e2);
  refset({parent, c1, c2});

  nx_list_p taken = nullptr;
  UF_MODL_create_list(&taken);
  ug_extract_body* entry = next_entry(c1, taken);
  ASSERT_NE(entry, nullptr) << log();
  int next = out.count, csg = -1, state = 0;
  const std::string file = part_file();
  ASSERT_EQ(process_extract_body_into_detail(c1, parent, entry, out.slots, out.capacity, &next, 3, 0, taken, &head,
                                             &state, &csg, file.c_str()),
            0)
      << log();
  UF_MODL_delete_list(&taken);
  ASSERT_EQ(csg, kFirst);
  ASSERT_GT(next, csg + 1);
  const int detail = next - 1;
  EXPECT_EQ(entry->detail_id, detail);
  const gco_slot& d = out.slots[detail];
  ASSERT_NE(d.header, nullptr);
  EXPECT_EQ(d.header->type, GCO_DETAIL);
  EXPECT_EQ(d.header->layer, 3);
  EXPECT_EQ(d.id, static_cast<int>(parent));
  const auto* rec = static_cast<const gco::detail*>(d.record);
  ASSERT_NE(rec, nullptr);
  // The csol, then the part's expressions read after the build (the block's three lengths).
  ASSERT_EQ(rec->num_ents, 4);
  EXPECT_EQ(rec->ent_ids[0], csg);
  for (int k = 1; k < 4; ++k) {
    const gco_slot& x = out.slots[rec->ent_ids[k]];
    ASSERT_NE(x.header, nullptr);
    EXPECT_EQ(x.header->type, GCO_EXPRESSION) << k;
  }
  // Every entity of the parent's build is a member: the csol and its primitive carry 'g'.
  EXPECT_EQ(out.slots[csg].header->type, GCO_CSOL);
  for (int i = csg; i < detail; ++i) {
    if (out.slots[i].header) {
      EXPECT_EQ(out.slots[i].header->subordinate, 'g') << i;
    }
  }
  // The block primitive has the parent block's size.
  int psols = 0;
  for (int i = csg; i < detail; ++i) psols += out.slots[i].header && out.slots[i].header->type == GCO_PSOL;
  EXPECT_EQ(psols, 1);
  // Named after the part, the parent's tag and "_xb".
  gco_block view = fixed_block_view(out.slots, next, out.capacity);
  std::string name;
  ASSERT_EQ(get_text_attribute(&view, detail, 21101, name), 0);
  const std::string want = path("t") + "_" + std::to_string(parent) + "_xb.prt";
  EXPECT_EQ(name, want);
  ASSERT_EQ(get_tag_attr(&view, detail, name), 0);
  EXPECT_EQ(name, std::to_string(parent) + "_xb");
  // The part structure knows the parent's detail.
  bool recorded = false;
  for (const ug_part_struc& p : ug_read_state.part_struc)
    recorded = recorded || (p.body_tag == static_cast<int>(parent) && p.gco_detail_id == detail && p.end_ngco == detail);
  EXPECT_TRUE(recorded);

  // The parent itself: exactly the copied features, not built again.
  nx_list_p plist = feats_of(parent);
  tag_t same = -5;
  EXPECT_EQ(check_referenced_extract_body(parent, plist, &same), 0);
  EXPECT_EQ(same, parent);
  UF_MODL_delete_list(&plist);

  // The second copy: the detail reused, nothing built.
  nx_list_p taken2 = nullptr;
  UF_MODL_create_list(&taken2);
  ug_extract_body* second = next_entry(c2, taken2);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, entry);
  const int before = next;
  ASSERT_EQ(process_extract_body_into_detail(c2, parent, second, out.slots, out.capacity, &next, 3, 0, taken2, &head,
                                             &state, &csg, file.c_str()),
            0);
  UF_MODL_delete_list(&taken2);
  EXPECT_EQ(next, before);
  EXPECT_EQ(second->detail_id, detail);
  EXPECT_TRUE(logged("<FEAT> - Body '" + std::to_string(parent) + "' already processed - detail = " +
                     std::to_string(detail) + "\n"));
  out.count = next;
}

// A copy placed before every feature of its parent takes nothing: not found, and the
// entry stays unprepared, so a second scan does not hand out an empty copy.
TEST_F(ug_extract_details, a_copy_before_all_parent_features_is_not_found) {
  const tag_t block = block_feature(0);
  const tag_t parent = body_of(block);
  const tag_t e = extract(parent);
  nx_list_p moved = nullptr;
  UF_MODL_create_list(&moved);
  UF_MODL_put_list_item(moved, block);
  ASSERT_EQ(UF_MODL_reorder_feature(e, moved, 2), 0);
  UF_MODL_delete_list(&moved);
  ASSERT_LT(get_feature_seq_no(name_of(e).c_str()), get_feature_seq_no(name_of(block).c_str()));
  nx_list_p taken = nullptr;
  UF_MODL_create_list(&taken);
  for (int scan = 0; scan < 2; ++scan) {
    EXPECT_EQ(next_entry(body_of(e), taken), nullptr) << scan;
    EXPECT_TRUE(tags(taken).empty());
  }
  UF_MODL_delete_list(&taken);
  EXPECT_TRUE(logged("No features in '" + name_of(e) + "'\n")) << log();
  ASSERT_EQ(ug_solid_lists.extract_bodies.size(), 1u);
  EXPECT_EQ(ug_solid_lists.extract_bodies[0].parent_body_id, -1);
}

TEST_F(ug_extract_details, a_parent_in_no_reference_set_is_not_built) {
  const tag_t parent = body_of(block_feature(0));
  const tag_t c = body_of(extract(parent));
  nx_list_p taken = nullptr;
  UF_MODL_create_list(&taken);
  ug_extract_body* entry = next_entry(c, taken);
  ASSERT_NE(entry, nullptr);
  int next = out.count, csg = 0, state = 0;
  EXPECT_EQ(process_extract_body_into_detail(c, parent, entry, out.slots, out.capacity, &next, 3, 0, taken, &head,
                                             &state, &csg, part_file().c_str()),
            0);
  UF_MODL_delete_list(&taken);
  EXPECT_EQ(next, out.count);
  EXPECT_EQ(entry->detail_id, -1);
  EXPECT_TRUE(logged("<FEAT> - warning - Body tag " + std::to_string(c) + " is NOT a refset member\n")) << log();
}

// A body's own CSG: a detail named after the part and the body unless it was promoted; the
// CSG solid keeps usage 'n' either way.
TEST_F(ug_extract_details, own_body_detail_unless_promoted) {
  const tag_t a = body_of(block_feature(0)), b = body_of(block_feature(50));
  refset({a, b});
  ug_extract_body promotion;
  promotion.extract_name = "PROMOTION(7)";
  struct row {
    tag_t body;
    const ug_extract_body* last;
    bool detail;
  } rows[] = {{a, &promotion, false}, {b, nullptr, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.detail);
    nx_list_p feats = feats_of(r.body);
    int next = out.count, csg = -1, state = 0;
    ASSERT_EQ(process_body_into_csg(r.body, r.body, r.last, out.slots, out.capacity, &next, 2, 0, feats, &head, &state,
                                    &csg, part_file().c_str()),
              0)
        << log();
    UF_MODL_delete_list(&feats);
    ASSERT_EQ(csg, out.count);
    EXPECT_EQ(out.slots[csg].header->type, GCO_CSOL);
    EXPECT_EQ(out.slots[csg].header->subordinate, 'n');
    const bool has_detail = out.slots[next - 1].header && out.slots[next - 1].header->type == GCO_DETAIL;
    EXPECT_EQ(has_detail, r.detail);
    if (has_detail) {
      gco_block view = fixed_block_view(out.slots, next, out.capacity);
      std::string name;
      ASSERT_EQ(get_text_attribute(&view, next - 1, 21101, name), 0);
      EXPECT_EQ(name, path("t") + "_" + std::to_string(r.body) + ".prt");
      EXPECT_EQ(out.slots[next - 1].id, static_cast<int>(r.body));
    }
    out.count = next;
  }
}

}  // namespace

namespace {

// testdata/nx/extract_bodies.prt: block P copied twice (C1, C2), block Q with two blends,
// copied (C3), then blended once more; all five in reference set MODEL.
TEST_F(ug_extract_details, fixture_part_parent_once_second_copy_reuses_rest_follows_the_copy) {
  const std::string file = path("extract_bodies.prt");
  std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/extract_bodies.prt", file);
  tag_t fixture = 0;
  nx_load_status status;
  ASSERT_EQ(UF_PART_open(file.c_str(), &fixture, &status), 0);
  UF_PART_free_load_status(&status);
  std::vector<tag_t> blocks, extracts;
  for (tag_t f = 0; UF_OBJ_cycle_objs_in_part(fixture, UF_feature_type, &f) == 0 && f;) {
    char* type = nullptr;
    UF_MODL_ask_feat_type(f, &type);
    if (std::string(type) == "BLOCK") blocks.push_back(f);
    if (std::string(type) == "EXTRACT_BODY") extracts.push_back(f);
    UF_free(type);
  }
  ASSERT_EQ(blocks.size(), 2u);
  ASSERT_EQ(extracts.size(), 3u);
  const tag_t p = body_of(blocks[0]), q = body_of(blocks[1]);
  const tag_t c1 = body_of(extracts[0]), c2 = body_of(extracts[1]), c3 = body_of(extracts[2]);

  // The first copy builds P as the detail.
  int next = out.count, csg = -1, state = 0;
  nx_list_p taken = nullptr;
  UF_MODL_create_list(&taken);
  ug_extract_body* first = next_entry(c1, taken);
  ASSERT_NE(first, nullptr) << log();
  ASSERT_EQ(process_extract_body_into_detail(c1, p, first, out.slots, out.capacity, &next, 1, 0, taken, &head, &state,
                                             &csg, file.c_str()),
            0)
      << log();
  UF_MODL_delete_list(&taken);
  const int detail = first->detail_id;
  ASSERT_EQ(detail, next - 1);
  gco_block view = fixed_block_view(out.slots, next, out.capacity);
  std::string name;
  ASSERT_EQ(get_text_attribute(&view, detail, 21101, name), 0);
  EXPECT_EQ(name, path("extract_bodies") + "_" + std::to_string(p) + "_xb.prt");
  // C1's own history is the copy: a CSG solid holding a ditto of P's detail.
  nx_list_p clist = feats_of(c1);
  int own = -1;
  const int from = next;
  ASSERT_EQ(process_body_into_csg(c1, c1, first, out.slots, out.capacity, &next, 1, 0, clist, &head, &state, &own,
                                  file.c_str()),
            0)
      << log();
  UF_MODL_delete_list(&clist);
  ASSERT_EQ(own, from);
  int dittos = 0;
  for (int i = from; i < next; ++i) {
    if (!out.slots[i].header || out.slots[i].header->type != GCO_DITTO) continue;
    ++dittos;
    EXPECT_EQ(static_cast<const gco::ditto*>(out.slots[i].record)->detail_id, detail);
  }
  EXPECT_EQ(dittos, 1);
  // P itself is that detail: not built again.
  nx_list_p plist = feats_of(p);
  tag_t same = 0;
  check_referenced_extract_body(p, plist, &same);
  EXPECT_EQ(same, p);
  UF_MODL_delete_list(&plist);
  // The second copy reuses it.
  UF_MODL_create_list(&taken);
  ug_extract_body* second = next_entry(c2, taken);
  ASSERT_NE(second, nullptr);
  const int before = next;
  ASSERT_EQ(process_extract_body_into_detail(c2, p, second, out.slots, out.capacity, &next, 1, 0, taken, &head, &state,
                                             &csg, file.c_str()),
            0);
  UF_MODL_delete_list(&taken);
  EXPECT_EQ(next, before);
  EXPECT_EQ(second->detail_id, detail);
  // Q holds one feature more than its copy: the copy, then that blend.
  UF_MODL_create_list(&taken);
  ug_extract_body* third = next_entry(c3, taken);
  ASSERT_NE(third, nullptr);
  ASSERT_EQ(process_extract_body_into_detail(c3, q, third, out.slots, out.capacity, &next, 1, 0, taken, &head, &state,
                                             &csg, file.c_str()),
            0)
      << log();
  UF_MODL_delete_list(&taken);
  const int q_copied = third->detail_id;
  ASSERT_EQ(q_copied, next - 1);
  EXPECT_EQ(third->parent_body_id, static_cast<int>(q));
  nx_list_p qlist = feats_of(q);
  const std::vector<tag_t> qfeats = tags(qlist);
  ASSERT_EQ(qfeats.size(), 4u);
  EXPECT_EQ(third->feat_tags, std::vector<tag_t>(qfeats.begin(), qfeats.begin() + 3));
  tag_t again = 0;
  check_referenced_extract_body(q, qlist, &again);
  EXPECT_EQ(again, -1);
  ASSERT_EQ(rebuild_body_feature_list(q, 4, &qlist), 0);
  EXPECT_EQ(tags(qlist), (std::vector<tag_t>{extracts[2], qfeats[3]}));
  // Q's own CSG solid, built around the copy, gets a detail of its own; Q's entry keeps the
  // detail of its copied features, which Q's history places.
  const int q_from = next;
  int q_own = -1;
  ASSERT_EQ(process_body_into_csg(q, q, third, out.slots, out.capacity, &next, 1, 0, qlist, &head, &state, &q_own,
                                  file.c_str()),
            0)
      << log();
  UF_MODL_delete_list(&qlist);
  ASSERT_EQ(q_own, q_from);
  EXPECT_EQ(out.slots[q_own].header->subordinate, 'n');
  ASSERT_EQ(out.slots[next - 1].header->type, GCO_DETAIL);
  int q_dittos = 0;
  for (int i = q_from; i < next; ++i)
    if (out.slots[i].header && out.slots[i].header->type == GCO_DITTO) {
      ++q_dittos;
      EXPECT_EQ(static_cast<const gco::ditto*>(out.slots[i].record)->detail_id, q_copied);
    }
  EXPECT_EQ(q_dittos, 1);
  const ug_part_struc* q_entry = nullptr;
  for (const ug_part_struc& e : ug_read_state.part_struc)
    if (e.body_tag == static_cast<int>(q) && !q_entry) q_entry = &e;
  ASSERT_NE(q_entry, nullptr);
  EXPECT_EQ(q_entry->gco_detail_id, q_copied);
  out.count = next;
}

}  // namespace
