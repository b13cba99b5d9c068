// Bodies read through their feature history: whether a body is to be, its outcome, the
// alive check that revives a body by unsuppressing its features, the three roads (a plain
// body into CSG with its part structure entry, a body holding a copy feature with the
// parent's detail made and the copies put back, a body a copy takes whole left alone), the
// roads that build nothing, the audit records and the promoted parents' features restored.
// The block's first slots are taken (ids 600 + the gco id).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/extract_body_details.h"
#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/csol/body_features.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/psol.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

namespace {

long g_clock = 0;
long step_clock() { return g_clock += 7; }

struct body_features : ug_bodies_test {
  gco_block out;
  Feature_process_list head;
  int state = 0;
  static constexpr int kFirst = 4;

  void SetUp() override {
    ug_bodies_test::SetUp();
    reset_ug_read_state();
    reset_ug_solid_lists();
    clear_parameter_expressions();
    clear_mirror_sets();
    ug_extract_body_count = 0;
    progress_log.debug = 1;
    ug_read_state.debug = 1;
    ASSERT_EQ(grow_gco_block(&out, 200), 0);
    for (int i = 0; i < kFirst; ++i) {
      out.slots[i].id = 600 + i;
      out.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    }
    out.count = kFirst;
  }
  void TearDown() override {
    if (progress_log.audit_file) std::fclose(progress_log.audit_file);
    progress_log.audit_file = nullptr;
    body_features_clock = nullptr;
    out.count = out.capacity;
    free_gco_block(&out);
    reset_ug_read_state();
    reset_ug_solid_lists();
    clear_parameter_expressions();
    clear_mirror_sets();
    ug_extract_body_count = 0;
    ug_bodies_test::TearDown();
  }
  static int suppressed(tag_t f) {
    int s = -1;
    EXPECT_EQ(UF_MODL_ask_suppress_feature(f, &s), 0);
    return s;
  }
  static void suppress(tag_t f) {
    nx_list_p l = nullptr;
    UF_MODL_create_list(&l);
    UF_MODL_put_list_item(l, f);
    ASSERT_EQ(UF_MODL_suppress_feature(l), 0);
    UF_MODL_delete_list(&l);
  }
  int read(tag_t body, int* next, const std::string& file = "") {
    const std::string f = file.empty() ? path("t.prt") : file;
    return RD_body_features_UG(body, 3, out.slots, out.capacity, next, &state, &head, f.c_str());
  }
  // The call log's name of an object ("#<pid>"), asked through a call that names it.
  static std::string logged_name(tag_t tag) {
    UF_OBJ_ask_status(tag);
    return nxk_calls().back().args;
  }
  // The calls of `routine` whose arguments name object `name`.
  static int calls_naming(const std::string& routine, const std::string& name) {
    int n = 0;
    for (const std::string& a : args_of(routine)) {
      bool hit = false;
      for (size_t at = a.find(name); at != std::string::npos && !hit; at = a.find(name, at + 1)) {
        const size_t end = at + name.size();
        hit = end == a.size() || !std::isdigit(static_cast<unsigned char>(a[end]));
      }
      n += hit;
    }
    return n;
  }
  // An audit file holding one earlier line; the clock steps 7 s per call.
  std::string open_audit() {
    const std::string file = path("audit.txt");
    std::ofstream(file) << "earlier record\n";
    progress_log.audit_file = std::fopen(file.c_str(), "a");
    g_clock = 100;
    body_features_clock = step_clock;
    return file;
  }
  static std::vector<std::string> lines_of(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

Feature_process_list entry_of(int tag, int feats, int unsupported, int suppressed, int referenced, int failed = 0,
                              int partial = 0) {
  Feature_process_list e;
  e.body_tag = tag;
  e.num_feat = feats;
  e.num_unsupported = unsupported;
  e.num_suppressed = suppressed;
  e.num_referenced_unsupported = referenced;
  e.num_failed = failed;
  e.num_part_read = partial;
  return e;
}

TEST_F(body_features, the_action_and_the_outcome_come_from_the_entry) {
  struct row {
    int feats, unsupported, suppressed, referenced;
    int action;
  } rows[] = {
      {5, 0, 0, 0, 1},   // something to build
      {5, 3, 2, 0, 0},   // all unsupported or suppressed: through Parasolid
      {5, 1, 0, 1, 0},   // an unsupported feature others refer to
      {5, -1, 0, 0, -1}, // a failed count: ignored
      {5, -1, 0, 2, 0},  // the referenced count is looked at first
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.feats * 1000 + r.unsupported * 100 + r.suppressed * 10 + r.referenced);
    Feature_process_list first = entry_of(11, 1, 0, 0, 0);
    Feature_process_list e = entry_of(-2222, r.feats, r.unsupported, r.suppressed, r.referenced);
    first.next = &e;
    EXPECT_EQ(feature_processing_action(2222, &first), r.action);  // found by absolute value
  }
  Feature_process_list only = entry_of(11, 1, 0, 0, 0);
  EXPECT_EQ(feature_processing_action(12, &only), -1);

  struct outcome_row {
    int failed, partial, outcome;
  } outcomes[] = {{0, 0, 0}, {0, 2, -1}, {1, 2, -2}, {3, 0, -2}};
  for (const outcome_row& r : outcomes) {
    Feature_process_list e = entry_of(-33, 4, 0, 0, 0, r.failed, r.partial);
    int outcome = 99;
    ASSERT_EQ(set_feature_processing_outcome(33, &outcome, &e), 0);
    EXPECT_EQ(outcome, r.outcome);
    EXPECT_EQ(e.outcome, r.outcome);
    ASSERT_EQ(mark_feature_processing_failed(33, &e), 0);
    EXPECT_EQ(e.outcome, -99);
  }
  int outcome = 99;
  EXPECT_EQ(set_feature_processing_outcome(34, &outcome, &only), -1);
  EXPECT_EQ(outcome, 99);
  EXPECT_EQ(mark_feature_processing_failed(34, &only), -1);
  EXPECT_EQ(only.outcome, 0);
}

// A part without copy features: the body's CSG solid, and its entry in the part structure
// under the reference set that holds it.
TEST_F(body_features, a_plain_body_goes_into_csg_with_its_part_structure_entry) {
  const tag_t body = body_of(block_feature(0));
  blend(body, 2);
  refset({body});
  int next = out.count;
  ASSERT_EQ(read(body, &next), 0) << log();
  ASSERT_GT(next, kFirst + 1);
  ASSERT_NE(out.slots[kFirst].header, nullptr);
  EXPECT_EQ(out.slots[kFirst].header->type, GCO_CSOL);
  EXPECT_EQ(out.slots[kFirst].id, static_cast<int>(body));
  int psols = 0;
  for (int i = kFirst; i < next; ++i) psols += out.slots[i].header && out.slots[i].header->type == GCO_PSOL;
  EXPECT_EQ(psols, 2);  // the block and its blend
  ASSERT_EQ(ug_read_state.part_struc.size(), 1u);
  const ug_part_struc& p = ug_read_state.part_struc[0];
  EXPECT_EQ(p.part_name, path("t.prt"));
  EXPECT_EQ(p.refset_name, "MODEL");
  EXPECT_EQ(p.body_tag, static_cast<int>(body));
  EXPECT_EQ(p.start_ngco, kFirst);
  EXPECT_TRUE(logged("<FEAT> - Body tag " + std::to_string(body) + " is a refset member of 1 refsets\n")) << log();
  EXPECT_TRUE(logged("<FEAT> - calling process_features_into_csg for body " + std::to_string(body) + "\n"));
  out.count = next;
}

TEST_F(body_features, a_sheet_or_an_object_that_is_no_body_builds_nothing) {
  const tag_t body = body_of(block_feature(0));
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  tag_t face = 0, sheet = 0;
  UF_MODL_ask_list_item(faces, 0, &face);
  UF_MODL_delete_list(&faces);
  ASSERT_EQ(UF_MODL_extract_face(face, 0, &sheet), 0);
  int type = 0;
  ASSERT_EQ(UF_MODL_ask_body_type(sheet, &type), 0);
  ASSERT_EQ(type, 5602);
  nx_curve_line l;
  l.start_point[0] = l.start_point[1] = l.start_point[2] = 0;
  l.end_point[0] = 1;
  l.end_point[1] = l.end_point[2] = 0;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  for (tag_t t : {sheet, line}) {
    SCOPED_TRACE(t);
    nxk_clear_calls();
    int next = out.count;
    EXPECT_EQ(read(t, &next), 0);
    EXPECT_EQ(next, out.count);
    EXPECT_EQ(out.slots[kFirst].header, nullptr);
    EXPECT_FALSE(called("UF_MODL_ask_body_feats"));
  }
}

// A body whose status is not alive: its suppressed features are unsuppressed (and stay so);
// revived it is built, else it is given up with the FATAL line.
TEST_F(body_features, an_invalid_body_is_revived_or_given_up) {
  const tag_t first = block_feature(0);
  const tag_t body = body_of(first);
  const tag_t b1 = blend(body, 1), b2 = blend(body, 3);
  suppress(b2);
  refset({body});
  const std::string n2 = logged_name(b2);
  head = entry_of(static_cast<int>(body), 3, 0, 0, 0);
  head.feat_tags = {first, b1, b2};
  // The listing's display query asks the status too: fault as many calls as it makes, then
  // the reader's own and the check's first ask.
  nxk_clear_calls();
  int t = 0, st = 0, lay = 0, shown = 0, col = 0, font = 0, width = 0;
  ask_ug_object_display_info(body, &t, &st, &lay, &shown, &col, &font, &width);
  int listing_asks = 0;
  for (const std::string& r : routines()) listing_asks += r == "UF_OBJ_ask_status";
  ASSERT_EQ(nxk_fault("UF_MODL_ask_body_type", 1, 990010, 0), 0);
  for (int k = 0; k < listing_asks + 2; ++k) ASSERT_EQ(nxk_fault("UF_OBJ_ask_status", 1, 990010, 0), 0);
  nxk_clear_calls();
  int next = out.count;
  ASSERT_EQ(read(body, &next), 0) << log();
  EXPECT_TRUE(logged("<FEAT> - Body " + std::to_string(body) + " status OK\n")) << log();
  // The check's call, before the builder's own: the suppressed feature alone.
  const std::vector<std::string> unsuppressed = args_of("UF_MODL_unsuppress_feature");
  ASSERT_FALSE(unsuppressed.empty());
  EXPECT_EQ(unsuppressed[0], n2);
  EXPECT_EQ(suppressed(b2), 0);
  EXPECT_EQ(out.slots[kFirst].header->type, GCO_CSOL);
  out.count = next;

  // Never alive: given up before anything is built.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_body_type", 1, 990010, 0), 0);
  ASSERT_EQ(nxk_fault("UF_OBJ_ask_status", 1, 990010, 1), 0);
  const int before = next;
  EXPECT_EQ(read(body, &next), -99);
  EXPECT_EQ(next, before);
  EXPECT_TRUE(logged("<FEAT> - FATAL error - Body " + std::to_string(body) + " invalid and can not be recovered\n"));
  EXPECT_TRUE(logged("<FEAT> - <ERROR> Body " + std::to_string(body) + " still has an invalid status\n"));
  nxk_clear_faults();

  // A body with no entry has nothing unsuppressed; its status is asked again.
  suppress(b2);
  Feature_process_list other = entry_of(12345, 1, 0, 0, 0);
  ASSERT_EQ(nxk_fault("UF_OBJ_ask_status", 1, 990010, 0), 0);
  nxk_clear_calls();
  int type = 0;
  EXPECT_EQ(check_body_status_ug(body, &other, &type), 3);
  EXPECT_FALSE(called("UF_MODL_unsuppress_feature"));
  EXPECT_EQ(suppressed(b2), 1);
  EXPECT_EQ(type, 5601);
}

// A copy C of parent P, blended: C's copy feature is suppressed while P's detail is made and
// put back after, then C is built; P itself is taken whole by the copy and builds nothing.
TEST_F(body_features, a_copy_makes_its_parent_a_detail_and_the_parent_taken_whole_builds_nothing) {
  const tag_t parent = body_of(block_feature(0));
  tag_t extract = 0;
  ASSERT_EQ(nxk_create_extract_body(parent, &extract), 0);
  const tag_t copy = body_of(extract);
  blend(copy, 2);
  refset({parent, copy});
  ug_extract_body_count = 1;
  const std::string named = logged_name(extract);
  nxk_clear_calls();
  int next = out.count;
  ASSERT_EQ(read(copy, &next), 0) << log();
  // Suppressed alone first; the first unsuppression (before the copy's own build, whose
  // reader suppresses and restores it again) brings it back alone.
  ASSERT_FALSE(args_of("UF_MODL_suppress_feature").empty());
  EXPECT_EQ(args_of("UF_MODL_suppress_feature")[0], named);
  ASSERT_FALSE(args_of("UF_MODL_unsuppress_feature").empty());
  EXPECT_EQ(args_of("UF_MODL_unsuppress_feature")[0], named);
  EXPECT_LT(call_index("UF_MODL_suppress_feature"), call_index("UF_MODL_unsuppress_feature"));
  EXPECT_TRUE(logged("<FEAT> - EXTRACT_BODY tag " + std::to_string(extract) + " is suppress status = 1\n")) << log();
  EXPECT_EQ(suppressed(extract), 0);
  const ug_extract_body* e = nullptr;
  for (const ug_extract_body& x : ug_solid_lists.extract_bodies)
    if (x.extract_tag == extract) e = &x;
  ASSERT_NE(e, nullptr);
  ASSERT_GE(e->detail_id, kFirst);
  ASSERT_LT(e->detail_id, next);
  EXPECT_EQ(out.slots[e->detail_id].header->type, GCO_DETAIL);
  EXPECT_EQ(out.slots[e->detail_id].id, static_cast<int>(parent));
  int csols = 0;
  for (int i = kFirst; i < next; ++i) csols += out.slots[i].header && out.slots[i].header->type == GCO_CSOL;
  EXPECT_EQ(csols, 2);  // the parent's in its detail, the copy's own
  EXPECT_TRUE(logged("<FEAT> - calling process_extract_body_into_detail for body " + std::to_string(copy) + "\n"));

  // The parent holds exactly the copied history: nothing more is built for it.
  const int before = next;
  ASSERT_EQ(read(parent, &next), 0) << log();
  EXPECT_EQ(next, before);
  out.count = next;
}

// A copy placed before every feature of its parent is not found: the body is given up, and
// its suppressed copy feature is put back all the same, so the Parasolid read that follows
// sees the body as the part holds it.
TEST_F(body_features, a_copy_not_found_gives_the_body_up_with_its_copy_restored) {
  const tag_t block = block_feature(0);
  const tag_t parent = body_of(block);
  tag_t extract = 0;
  ASSERT_EQ(nxk_create_extract_body(parent, &extract), 0);
  nx_list_p moved = nullptr;
  UF_MODL_create_list(&moved);
  UF_MODL_put_list_item(moved, block);
  ASSERT_EQ(UF_MODL_reorder_feature(extract, moved, 2), 0);
  UF_MODL_delete_list(&moved);
  const tag_t copy = body_of(extract);
  refset({parent, copy});
  ug_extract_body_count = 1;
  const std::string named = logged_name(extract);
  // With its suppression refused the copy is found active on the way back: not
  // unsuppressed again.
  for (int refused = 0; refused < 2; ++refused) {
    SCOPED_TRACE(refused);
    if (refused) {
      ASSERT_EQ(nxk_fault("UF_MODL_suppress_feature", 1, 990008, 0), 0);
    }
    nxk_clear_calls();
    int next = out.count;
    EXPECT_EQ(read(copy, &next), -99);
    EXPECT_TRUE(logged("<FEAT> - Error - NULL extract tag\n")) << log();
    EXPECT_TRUE(called("UF_MODL_suppress_feature"));  // a refused call logs no arguments
    EXPECT_EQ(calls_naming("UF_MODL_suppress_feature", named), refused ? 0 : 1);
    EXPECT_EQ(calls_naming("UF_MODL_unsuppress_feature", named), refused ? 0 : 1);
    EXPECT_EQ(suppressed(extract), 0);
    EXPECT_EQ(next, out.count);
  }
}

// One line per body appended after what the file held: the failure form for a body given
// up, the "#BODY_RECORD" form for one built; the seconds from the reader's clock, the part
// file's base name after its last "/" (or "\").
TEST_F(body_features, both_audit_forms_are_appended) {
  const std::string file = open_audit();
  const tag_t body = body_of(block_feature(0));
  refset({body});
  head = entry_of(static_cast<int>(body), 6, 1, 1, 0, 1, 2);
  int next = out.count;
  ASSERT_EQ(read(body, &next, dir() + "/parts/w.prt"), 0) << log();
  out.count = next;
  ASSERT_EQ(nxk_fault("UF_MODL_ask_body_type", 1, 990010, 0), 0);
  ASSERT_EQ(nxk_fault("UF_OBJ_ask_status", 1, 990010, 1), 0);
  EXPECT_EQ(read(body, &next, "C:\\parts\\x.prt"), -99);
  nxk_clear_faults();
  std::fflush(progress_log.audit_file);
  const std::vector<std::string> lines = lines_of(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier record");
  const std::string spaces(255, ' ');
  const std::string t = std::to_string(body);
  // 6 features: 6 - 1 failed - 2 partial - 1 suppressed - 1 unsupported processed.
  EXPECT_EQ(lines[1], "#BODY_RECORD w.prt," + t + ",7,6,1,3,1,0#" + spaces);
  EXPECT_EQ(lines[2], "x.prt," + t + ",7,6,1,3,1,0,0,1,NA,NA,NA" + spaces);
}

TEST_F(body_features, a_promoted_parents_features_are_unsuppressed_once) {
  const tag_t parent = body_of(block_feature(0));
  const tag_t promoted_body = body_of(block_feature(50));
  const tag_t f1 = blend(promoted_body, 1), f2 = blend(promoted_body, 3), f3 = blend(promoted_body, 5);
  suppress(f1);
  suppress(f3);
  ug_promote_body p;
  p.body = promoted_body;
  p.parent = parent;
  p.suppress_flag = 1;
  p.feat_tags = {f1, f2, f3};
  p.feat_types = {"BLEND", "BLEND", "BLEND"};
  p.suppress_states = {1, 1, 2};  // f2 was unsuppressed since; f3 the part's own
  ug_solid_lists.promote_bodies = {p};
  const std::string n1 = logged_name(f1), n3 = logged_name(f3);
  EXPECT_EQ(restore_promoted_parent_features(promoted_body), 0);  // not a parent
  nxk_clear_calls();
  ASSERT_EQ(restore_promoted_parent_features(parent), 1) << log();
  ASSERT_EQ(args_of("UF_MODL_unsuppress_feature").size(), 1u);
  EXPECT_EQ(calls_naming("UF_MODL_unsuppress_feature", n1), 1);
  EXPECT_EQ(calls_naming("UF_MODL_unsuppress_feature", n3), 0);
  EXPECT_EQ(suppressed(f1), 0);
  EXPECT_EQ(suppressed(f3), 1);
  const ug_promote_body& q = ug_solid_lists.promote_bodies[0];
  EXPECT_EQ(q.suppress_states, (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(q.suppress_flag, 0);
  EXPECT_TRUE(logged("<FEAT> - solid '" + std::to_string(parent) + "' is parent of promoted body " +
                     std::to_string(promoted_body) + "\n"));
  nxk_clear_calls();
  EXPECT_EQ(restore_promoted_parent_features(parent), 0);
  EXPECT_FALSE(called("UF_MODL_unsuppress_feature"));

  // A refused unsuppression keeps the flags: the features are still the reader's to restore.
  suppress(f1);
  ug_solid_lists.promote_bodies[0].suppress_flag = 1;
  ug_solid_lists.promote_bodies[0].suppress_states = {1, 0, 2};
  ASSERT_EQ(nxk_fault("UF_MODL_unsuppress_feature", 1, 990015, 0), 0);
  EXPECT_EQ(restore_promoted_parent_features(parent), 1);
  EXPECT_EQ(ug_solid_lists.promote_bodies[0].suppress_flag, 1);
  EXPECT_EQ(ug_solid_lists.promote_bodies[0].suppress_states[0], 1);
  EXPECT_EQ(restore_promoted_parent_features(parent), 1);
  EXPECT_EQ(suppressed(f1), 0);
  EXPECT_EQ(ug_solid_lists.promote_bodies[0].suppress_flag, 0);
}

// Two bodies linked from one parent (a part placed twice): both get their features back,
// so neither is gone from the part when the parent has been read.
TEST_F(body_features, every_body_promoted_from_one_parent_is_restored) {
  const tag_t parent = body_of(block_feature(0));
  const tag_t one = body_of(block_feature(50)), two = body_of(block_feature(100));
  const tag_t f1 = blend(one, 1), f2 = blend(two, 1);
  suppress(f1);
  suppress(f2);
  std::vector<ug_promote_body> list(2);
  const tag_t bodies[2] = {one, two}, feats[2] = {f1, f2};
  for (int k = 0; k < 2; ++k) {
    list[k].body = bodies[k];
    list[k].parent = parent;
    list[k].suppress_flag = 1;
    list[k].feat_tags = {feats[k]};
    list[k].feat_types = {"BLEND"};
    list[k].suppress_states = {1};
  }
  ug_solid_lists.promote_bodies = list;
  ASSERT_EQ(restore_promoted_parent_features(parent), 1) << log();
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(suppressed(feats[k]), 0);
    EXPECT_EQ(ug_solid_lists.promote_bodies[k].suppress_flag, 0);
    EXPECT_EQ(ug_solid_lists.promote_bodies[k].suppress_states, std::vector<int>{0});
    EXPECT_TRUE(logged("<FEAT> - solid '" + std::to_string(parent) + "' is parent of promoted body " +
                       std::to_string(bodies[k]) + "\n"));
  }
}

}  // namespace
