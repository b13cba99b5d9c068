// Solid bodies and facet models of the per-object read on stand-in parts: the Parasolid
// route of a box (its B-rep sampled against the box, part structure range, SOLID_TAG), the
// facets made for a body and the fsol that replaces its B-rep, standalone facet models, and
// the feature pre-pass that moves a body holding EXTRACT_BODY features. The block already
// holds a cube (ids 100 + gco id), so slots and ids differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_read_state.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/RD_UG/ug_solid_read.h"
#include "brep/tests/support/face_fixtures.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/record_utils.h"
#include "gco/records/csol.h"
#include "gco/records/fsol.h"
#include "gco/records/vertex.h"

namespace {

constexpr double kX = 5.0, kLen[3] = {1.0, 2.0, 3.0};

tag_t make_box() {
  const double corner[3] = {kX, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t f = 0, body = 0;
  EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  return body;
}

// Whether p lies on the surface of the box [kX, kX+1] x [0, 2] x [0, 3].
bool on_box(const double p[3]) {
  const double lo[3] = {kX, 0, 0}, hi[3] = {kX + kLen[0], kLen[1], kLen[2]};
  bool on_face = false;
  for (int k = 0; k < 3; ++k) {
    if (p[k] < lo[k] - 1e-6 || p[k] > hi[k] + 1e-6) return false;
    on_face = on_face || std::fabs(p[k] - lo[k]) < 1e-6 || std::fabs(p[k] - hi[k]) < 1e-6;
  }
  return on_face;
}

// Fakes of the feature route: a verdict, a route that makes one CSG solid (or gives -99),
// and the outcome the route's counts give.
struct fake_route_rec {
  int verdict = 1, result = 0, outcome = 0, marked = 0, restored = 0;
  bool make = true;  // the route makes its CSG solid
} fake;
int fake_action(tag_t, const Feature_process_list*) { return fake.verdict; }
int fake_body_features(tag_t, int, gco_slot* slots, int capacity, int* count, int*,
                       Feature_process_list*, const char*) {
  gco_block view = fixed_block_view(slots, *count, capacity);
  if (fake.make && view.count < capacity) facefix::add_entity(&view, GCO_CSOL, 'n', create_csol(0));
  *count = view.count;
  return fake.result;
}
int fake_mark(tag_t, Feature_process_list*) { return ++fake.marked, 0; }
int fake_outcome(tag_t, int* outcome, Feature_process_list*) { return *outcome = fake.outcome, 0; }
int fake_restore(tag_t) { return ++fake.restored; }

struct ug_solid_read : ug_bodies_test {
  ug_object_read_state st;
  int first = 0;
  void SetUp() override {
    ug_bodies_test::SetUp();
    reset_ug_read_state();
    reset_ug_solid_lists();
    progress_log.debug = 1;
    ASSERT_EQ(grow_gco_block(&block, block.count + 400), 0);
    first = block.count;
    ug_gco_read.first_slot = first;
    UF_FACET_ask_default_parameters(&ug_gco_read.facet_params);
  }
  void TearDown() override {
    release_feature_bodies();
    reset_ug_solid_lists();
    reset_ug_read_state();
    ug_extract_body_count = 0;
    ug_bodies_test::TearDown();
  }
  int int_attr(int slot, const char* name) {
    const attributes* a = block.slots[slot].attrs;
    for (int i = 0; a && i < a->count; ++i)
      if (std::string(a->items[i].name) == name && a->items[i].count > 0) return a->items[i].values[0].i;
    return -1;
  }
  int association(int slot) {
    int tag = -1;
    get_body_facet_association(&block, slot, &tag);
    return tag;
  }
  void read_body(tag_t body, const char* part_name = "t.prt") {
    reset_object_read_state(&st);
    read_ug_body(body, 0, block.slots, block.capacity, &block.count, part_name, &st);
  }
};

// The box through Parasolid: its B-rep solid is he_id under the body's tag, every vertex on
// the box and the box's eight corners all met, the part structure entry of the body's
// reference set spans the read, SOLID_TAG holds the tag.
TEST_F(ug_solid_read, box_through_parasolid) {
  const tag_t body = make_box();
  const double origin[3] = {0, 0, 0}, rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  tag_t rs = 0;
  ASSERT_EQ(UF_ASSEM_create_ref_set("R1", origin, rows, &body, 1, &rs), 0);
  ug_part_struc entry;
  entry.part_name = "t";  // the part name without ".prt" matches too
  entry.refset_name = "R1";
  entry.body_tag = static_cast<int>(body);
  ug_read_state.part_struc.push_back(entry);
  ug_part_struc other = entry;
  other.refset_name = "R2";
  ug_read_state.part_struc.push_back(other);
  nx_read_options.tag_solids = 1;

  read_body(body);
  EXPECT_EQ(st.outcome, 0);
  EXPECT_STREQ(st.word, "solid");
  EXPECT_EQ(st.kind, GCO_BSOLID);
  ASSERT_GE(st.he_id, first);
  EXPECT_EQ(block.slots[st.he_id].header->type, GCO_BSOLID);
  EXPECT_EQ(block.slots[st.he_id].id, static_cast<int>(body));
  EXPECT_EQ(int_attr(st.he_id, "SOLID_TAG"), static_cast<int>(body));
  EXPECT_TRUE(logged("Processing solid (" + std::to_string(body) + ") '' via Parasolid\n")) << log();

  int vertices = 0, corners = 0;
  for (int s = first; s < block.count; ++s) {
    if (!block.slots[s].header || block.slots[s].header->type != GCO_VERTEX) continue;
    const auto* v = static_cast<const gco::vertex*>(block.slots[s].record);
    ++vertices;
    EXPECT_TRUE(on_box(v->org)) << v->org[0] << " " << v->org[1] << " " << v->org[2];
    bool corner = true;
    for (int k = 0; k < 3; ++k) {
      const double lo = k == 0 ? kX : 0, hi = lo + kLen[k];
      corner = corner && (std::fabs(v->org[k] - lo) < 1e-9 || std::fabs(v->org[k] - hi) < 1e-9);
    }
    corners += corner;
  }
  EXPECT_EQ(vertices, 8);
  EXPECT_EQ(corners, 8);

  EXPECT_EQ(ug_read_state.part_struc[0].start_ngco, first);
  EXPECT_EQ(ug_read_state.part_struc[0].end_ngco, block.count);
  EXPECT_EQ(ug_read_state.part_struc[1].start_ngco, -1);  // another reference set
  nx_read_options.tag_solids = 0;
}

// The feature route through fakes: outcome 0 leaves the CSG solid for the tail; -99 drops
// the route's slots (id -1) and reads the body through Parasolid; with csg_brep the B-rep
// is read too, linked from the CSG solid and marked as its generator, and the part
// structure range starts at the CSG solid; verdict 0 goes to Parasolid; another verdict
// ignores the body; a body a slot already holds is not read again.
TEST_F(ug_solid_read, feature_route_outcomes) {
  const ug_body_read_calls real = ug_body_read;
  ug_body_read.action = fake_action;
  ug_body_read.body_features = fake_body_features;
  ug_body_read.mark_failed = fake_mark;
  ug_body_read.set_outcome = fake_outcome;
  ug_body_read.restore = fake_restore;
  write_options.smart = 1;
  struct row {
    const char* what;
    int verdict, result, outcome, csg_brep;
    bool held;  // a slot holds the body's tag already
    int want_outcome;
    bool csg, brep;  // a CSG solid made (and kept), a B-rep read
    const char* line;
  };
  const std::vector<row> rows = {
      {"route at 0", 1, 0, 0, 0, false, 0, true, false, "<FEAT> - Feature processing on solid "},
      {"route partial", 1, 0, -1, 0, false, -1, true, false, "<FEAT> - Feature processing on solid "},
      {"route abandoned", 1, -99, 0, 0, false, 0, false, true, "<FEAT> - Feature processing failed for solid "},
      {"route and csg_brep", 1, 0, 0, 1, false, 0, true, true, "via Parasolid"},
      {"not attempted", 0, 0, 0, 0, false, 0, false, true, "<FEAT> - Feature processing NOT attempted on solid "},
      {"ignored", -1, 0, 0, 0, false, -2, false, false, "<FEAT> - ignoring body '"},
      {"already read", 0, 0, 0, 0, true, -2, false, false, "already processed via features\n"},
  };
  env("QVL_DEBUG", "1");
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fake = fake_route_rec{};
    fake.verdict = r.verdict;
    fake.result = r.result;
    fake.outcome = r.outcome;
    write_options.csg_brep = r.csg_brep;
    ug_feature_bodies.recorded = 1;
    ug_solid_lists.promote_bodies.assign(1, ug_promote_body{});
    const tag_t body = make_box();
    const double origin[3] = {0, 0, 0}, rows9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t rs = 0;
    ASSERT_EQ(UF_ASSEM_create_ref_set((std::string("R") + std::to_string(body)).c_str(), origin, rows9, &body,
                                      1, &rs),
              0);
    ug_read_state.part_struc.clear();
    ug_part_struc entry;
    entry.part_name = "t.prt";
    entry.refset_name = "R" + std::to_string(body);
    entry.body_tag = static_cast<int>(body);
    ug_read_state.part_struc.push_back(entry);
    if (r.held) block.slots[0].id = static_cast<int>(body);
    const int start = block.count;
    const std::string before = log();
    read_body(body);
    block.slots[0].id = 100;
    EXPECT_EQ(st.outcome, r.want_outcome);
    EXPECT_NE(log().find(r.line, before.size()), std::string::npos) << log().substr(before.size());
    const bool made = r.verdict == 1;
    if (made) {
      EXPECT_EQ(block.slots[start].header->type, GCO_CSOL);
    }
    EXPECT_EQ(fake.marked, r.result == -99 ? 1 : 0);
    EXPECT_EQ(ug_feature_bodies.recorded, r.result == -99 || r.verdict == 0 ? 0 : 1);
    EXPECT_EQ(fake.restored, r.verdict == 0 || r.verdict == 1 ? 1 : 0);
    if (made && !r.csg) {
      EXPECT_EQ(block.slots[start].id, -1);
    }
    EXPECT_EQ(st.csg_id, r.csg ? start : -1);
    if (r.csg && !r.brep) {
      EXPECT_EQ(st.kind, GCO_CSOL);
      EXPECT_EQ(st.first_gco, start);  // the tail finishes the CSG solid
      EXPECT_EQ(block.count, start + 1);
    }
    if (r.brep) {
      ASSERT_GT(st.he_id, start);
      EXPECT_EQ(block.slots[st.he_id].id, static_cast<int>(body));
      // An abandoned route's dead slot is outside the body's range.
      EXPECT_EQ(ug_read_state.part_struc[0].start_ngco, start + (made && !r.csg ? 1 : 0));
      EXPECT_EQ(ug_read_state.part_struc[0].end_ngco, block.count);
    } else {
      EXPECT_EQ(block.count, start + (made ? 1 : 0));
    }
    if (r.csg && r.brep) {
      const auto* c = static_cast<const gco::csol*>(block.slots[start].record);
      ASSERT_EQ(c->n_breps, 1);
      EXPECT_EQ(c->brep_ids[0], st.he_id);
      EXPECT_EQ(block.slots[st.he_id].header->subordinate, 'g');
    }
  }
  write_options.smart = 0;
  write_options.csg_brep = 0;
  ug_body_read = real;
}

// A body whose B-rep read makes entities but no solid is a minimal or wireframe body: its
// entities get the id -tag and nothing is reported.
TEST_F(ug_solid_read, wireframe_body_ignored) {
  const ug_body_read_calls real = ug_body_read;
  ug_body_read.ps_solid = [](tag_t, int, gco_slot* slots, int capacity, int* count, int*, int) {
    gco_block view = fixed_block_view(slots, *count, capacity);
    facefix::add_entity(&view, GCO_VERTEX, 'n', nullptr);
    facefix::add_entity(&view, GCO_EDGE, 'n', nullptr);
    *count = view.count;
    return 0;
  };
  const tag_t body = make_box();
  nx_read_options.tag_solids = 1;
  const int start = block.count;
  read_body(body);
  EXPECT_EQ(st.outcome, -2);
  EXPECT_EQ(st.report, 0);
  EXPECT_EQ(st.he_id, -1);
  ASSERT_EQ(block.count, start + 2);
  EXPECT_EQ(block.slots[start].id, -static_cast<int>(body));
  EXPECT_EQ(block.slots[start + 1].id, -static_cast<int>(body));
  EXPECT_TRUE(logged("INFO : Body tag " + std::to_string(body) + " is a minimal or wireframe body - ignored\n"));
  nx_read_options.tag_solids = 0;
  ug_body_read = real;
}

// A route that succeeds without making an entity (a body an extract takes whole) leaves the
// tail nothing to finish: outcome -2, never the empty slot at the top.
TEST_F(ug_solid_read, feature_route_without_entities_is_done) {
  const ug_body_read_calls real = ug_body_read;
  ug_body_read.action = fake_action;
  ug_body_read.body_features = fake_body_features;
  ug_body_read.set_outcome = fake_outcome;
  write_options.smart = 1;
  fake = fake_route_rec{};
  fake.make = false;
  const tag_t body = make_box();
  const int start = block.count;
  read_body(body);
  EXPECT_EQ(st.outcome, -2);
  EXPECT_EQ(st.report, 0);
  EXPECT_EQ(st.first_gco, -1);
  EXPECT_EQ(block.count, start);
  write_options.smart = 0;
  ug_body_read = real;
}

// A body that is not alive is reported (outcome 1, report 1) and reads nothing.
TEST_F(ug_solid_read, dead_body_reported) {
  const tag_t body = make_box();
  ASSERT_EQ(UF_OBJ_delete_object(body), 0);
  const int before = block.count;
  read_body(body);
  EXPECT_EQ(st.outcome, 1);
  EXPECT_EQ(st.report, 1);
  EXPECT_EQ(block.count, before);
  EXPECT_TRUE(logged("is NOT alive (status = ")) << log();
}

// create_facet 1: a body without facets gets a model; the tail reads it as an fsol tied to
// the B-rep both ways, its points on the box. With facet_solid_read off the pass after the
// loop removes the B-rep (solid and faces); with it on both stay.
TEST_F(ug_solid_read, created_facets_replace_the_brep_unless_kept) {
  nx_read_options.create_facet = 1;
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    nx_read_options.facet_solid_read = keep;
    const int start = block.count;
    ug_gco_read.first_slot = start;
    ug_gco_read.tallies = ug_reader_tallies{};
    const tag_t body = make_box();
    read_body(body);
    ASSERT_EQ(st.outcome, 0);
    ASSERT_NE(st.created_facet_model, 0);
    const tag_t model = st.created_facet_model;
    EXPECT_TRUE(logged("INFO : Solid tag " + std::to_string(body) +
                       ", has no facetted representation - creating one\n"));
    const int he = st.he_id;
    ASSERT_GT(he, 0);
    // The tail: the B-rep solid finished, then the created model read.
    ASSERT_EQ(complete_ug_entity(body, &block, he, st.kind, st.word, -1, -1, 0), 0);
    const int fsol = block.count;
    read_created_facet_model(block.slots, block.capacity, &block.count, 0, &st);
    EXPECT_EQ(st.created_facet_model, 0);
    EXPECT_EQ(st.he_id, -1);
    ASSERT_EQ(block.count, fsol + 1);
    ASSERT_EQ(block.slots[fsol].header->type, GCO_FSOL);
    EXPECT_EQ(block.slots[fsol].id, static_cast<int>(model));
    EXPECT_EQ(association(fsol), static_cast<int>(body));
    EXPECT_EQ(association(he), static_cast<int>(model));
    EXPECT_EQ(ug_gco_read.tallies.count[UG_TALLY_FSOLS], 1);
    const auto* f = static_cast<const gco::fsol*>(block.slots[fsol].record);
    ASSERT_GT(f->npts, 0);
    // Positions first; the vertex normals after them are not points.
    const int positions = f->npts / (get_fsol_vertex_layout(&block.slots[fsol]) + 1);
    ASSERT_GE(positions, 8);
    for (int i = 0; i < positions; ++i) EXPECT_TRUE(on_box(&f->points[3 * i])) << i;

    ug_gco_read.tallies.count[UG_TALLY_SOLIDS] = 1;
    std::vector<int> faces;
    for (int s = start; s < fsol; ++s)
      if (block.slots[s].header && block.slots[s].header->type == GCO_FACE) faces.push_back(s);
    ASSERT_EQ(faces.size(), 6u);
    replace_solids_by_fsols(block.slots, start, block.count, ug_gco_read.tallies);
    if (keep) {
      EXPECT_EQ(block.slots[he].id, static_cast<int>(body));
      for (int s : faces) EXPECT_GE(block.slots[s].id, 0);
    } else {
      EXPECT_TRUE(logged("INFO : invalidating solid (gco id " + std::to_string(he) + ") associated to Fsol " +
                         std::to_string(fsol) + "\n"))
          << log();
      EXPECT_LT(block.slots[he].id, 0);
      for (int s : faces) EXPECT_LT(block.slots[s].id, 0);
    }
    EXPECT_EQ(block.slots[fsol].id, static_cast<int>(model));
  }
  nx_read_options.create_facet = 0;
  nx_read_options.facet_solid_read = 0;
}

// create_facet 3: a convergent body whose B-rep reads is not facetted; one whose B-rep read
// adds nothing gets a facet model, read at once as its fsol, so the next body's tail neither
// takes it nor removes its own B-rep.
TEST_F(ug_solid_read, convergent_body_facetted_only_when_its_brep_is_empty) {
  nx_read_options.create_facet = 3;
  auto convergent_box = [] {
    const tag_t body = make_box();
    nx_list_p feats = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_feats(body, &feats), 0);
    tag_t f = 0;
    UF_MODL_ask_list_item(feats, 0, &f);
    UF_MODL_delete_list(&feats);
    EXPECT_EQ(UF_OBJ_set_name(f, "Convergent_1"), 0);
    return body;
  };
  const tag_t whole = convergent_box();
  read_body(whole);
  EXPECT_EQ(st.outcome, 0);
  EXPECT_EQ(ug_read_state.convergent_body_count, 1);
  EXPECT_FALSE(called("UF_FACET_facet_solid"));
  EXPECT_EQ(st.created_facet_model, 0);

  const tag_t empty = convergent_box();
  const int start = block.count;
  ASSERT_EQ(nxk_fault("UF_PS_ask_ps_tag_of_object", 1, 990002, 0), 0);
  read_body(empty);
  EXPECT_EQ(st.outcome, -2);
  EXPECT_EQ(st.report, 0);
  EXPECT_EQ(ug_read_state.convergent_body_count, 2);
  EXPECT_TRUE(called("UF_FACET_facet_solid"));
  EXPECT_EQ(st.created_facet_model, 0);
  ASSERT_EQ(block.count, start + 1);
  ASSERT_NE(block.slots[start].header, nullptr);
  EXPECT_EQ(block.slots[start].header->type, GCO_FSOL);
  const auto* f = static_cast<const gco::fsol*>(block.slots[start].record);
  ASSERT_NE(f, nullptr);
  const int positions = f->npts / (get_fsol_vertex_layout(&block.slots[start]) + 1);
  ASSERT_GE(positions, 8);
  for (int i = 0; i < positions; ++i) EXPECT_TRUE(on_box(&f->points[3 * i])) << i;

  // The next body reads and finishes as usual, its B-rep untouched.
  const tag_t next = make_box();
  read_body(next);
  ASSERT_EQ(st.outcome, 0);
  const int he = st.he_id;
  ASSERT_EQ(complete_ug_entity(next, &block, he, st.kind, st.word, -1, -1, 0), 0);
  read_created_facet_model(block.slots, block.capacity, &block.count, 0, &st);
  EXPECT_EQ(block.slots[he].id, static_cast<int>(next));
  nx_read_options.create_facet = 0;
}

// create_facet 3 with a B-rep solid whose first shell has no faces: the body is facetted, and
// the tail marks that solid removed (negative id) with the negated model tag as second id.
TEST_F(ug_solid_read, convergent_faceless_solid_gives_way_to_its_facets) {
  const ug_body_read_calls real = ug_body_read;
  ug_body_read.ps_solid = [](tag_t body, int, gco_slot* slots, int capacity, int* count, int*, int) {
    gco_block view = fixed_block_view(slots, *count, capacity);
    const int32_t nfaces[1] = {0};
    const int s = facefix::add_entity(&view, GCO_BSOLID, 'n', create_bsolid(2400, 1, 1, nfaces, nullptr));
    view.slots[s].id = static_cast<int>(body);
    *count = view.count;
    return 0;
  };
  nx_read_options.create_facet = 3;
  const tag_t body = make_box();
  nx_list_p feats = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_feats(body, &feats), 0);
  tag_t f = 0;
  UF_MODL_ask_list_item(feats, 0, &f);
  UF_MODL_delete_list(&feats);
  ASSERT_EQ(UF_OBJ_set_name(f, "Convergent_2"), 0);
  const int start = block.count;
  read_body(body);
  ASSERT_EQ(st.outcome, 0);
  ASSERT_EQ(st.he_id, start);
  const tag_t model = st.created_facet_model;
  ASSERT_NE(model, 0);
  ASSERT_EQ(complete_ug_entity(body, &block, st.he_id, st.kind, st.word, -1, -1, 0), 0);
  read_created_facet_model(block.slots, block.capacity, &block.count, 0, &st);
  EXPECT_EQ(block.slots[start].id, -static_cast<int>(body));
  EXPECT_EQ(block.slots[start].second_id, -static_cast<int>(model));
  ASSERT_EQ(block.count, start + 2);
  EXPECT_EQ(block.slots[start + 1].header->type, GCO_FSOL);
  EXPECT_EQ(block.slots[start + 1].id, static_cast<int>(model));
  nx_read_options.create_facet = 0;
  ug_body_read = real;
}

// Standalone facet models: with read_facet 1 one whose solid lives is not read (off the
// Fsols tally); with read_facet 2 it is read at the top for the tail, unless create_facet is
// on and its solid is to be read: then it is left for the body.
TEST_F(ug_solid_read, standalone_facet_models) {
  const tag_t body = make_box();
  tag_t model = 0;
  ASSERT_EQ(UF_FACET_facet_solid(body, nullptr, &model), 0);
  const int top = block.count;

  ug_gco_read.tallies.count[UG_TALLY_FSOLS] = 1;
  reset_object_read_state(&st);
  read_ug_facet_model(model, 0, block.slots, block.capacity, &block.count, &st);
  EXPECT_EQ(st.outcome, -2);
  EXPECT_EQ(st.report, 0);
  EXPECT_EQ(ug_gco_read.tallies.count[UG_TALLY_FSOLS], 0);

  nx_read_options.read_facet = 2;
  nx_read_options.create_facet = 1;
  reset_object_read_state(&st);
  read_ug_facet_model(model, 0, block.slots, block.capacity, &block.count, &st);
  EXPECT_EQ(st.outcome, -2);
  EXPECT_EQ(block.slots[top].record, nullptr);
  nx_read_options.create_facet = 0;

  reset_object_read_state(&st);
  read_ug_facet_model(model, 0, block.slots, block.capacity, &block.count, &st);
  EXPECT_EQ(st.outcome, 0);
  EXPECT_EQ(st.report, 0);
  EXPECT_STREQ(st.word, "fsol");
  EXPECT_EQ(st.kind, GCO_FSOL);
  EXPECT_EQ(block.count, top);
  ASSERT_NE(block.slots[top].record, nullptr);
  // The tail's finishing hands the record to the block.
  EXPECT_EQ(complete_ug_entity(model, &block, top, st.kind, st.word, -1, -1, 0), 0);
  EXPECT_EQ(block.count, top + 1);
  nx_read_options.read_facet = 1;
}

// A facet model read after its body: once the tail finished its fsol, the association step
// ties the fsol and the body's B-rep solid to each other.
TEST_F(ug_solid_read, facet_model_tied_to_its_body_read_earlier) {
  const tag_t body = make_box();
  tag_t model = 0;
  ASSERT_EQ(UF_FACET_facet_solid(body, nullptr, &model), 0);
  read_body(body);
  ASSERT_EQ(st.outcome, 0);
  const int he = st.he_id;
  ASSERT_EQ(complete_ug_entity(body, &block, he, st.kind, st.word, -1, -1, 0), 0);

  nx_read_options.read_facet = 2;
  reset_object_read_state(&st);
  const int slot = block.count;
  read_ug_facet_model(model, 0, block.slots, block.capacity, &block.count, &st);
  ASSERT_EQ(st.outcome, 0);
  ASSERT_EQ(complete_ug_entity(model, &block, slot, st.kind, st.word, -1, -1, 0), 0);
  associate_ug_facet_model(model, block.slots, block.capacity, block.count, slot, &st);
  EXPECT_EQ(association(slot), static_cast<int>(body));
  EXPECT_EQ(association(he), static_cast<int>(model));
  EXPECT_TRUE(logged("INFO :     ... which is gco id " + std::to_string(he) + "\n")) << log();
  nx_read_options.read_facet = 1;
}

// With mprops the pre-pass measures each recorded body in an absolute frame it makes: the
// 1 x 2 x 3 box has volume 6, area 22 and its centre at (5.5, 1, 1.5).
TEST_F(ug_solid_read, pre_pass_measures_bodies_absolutely) {
  write_options.smart = 1;
  ps_bridge_options.mprops_code = 11295;
  env("QVL_DEBUG", "1");
  std::vector<tag_t> tags = {make_box()};
  ASSERT_EQ(prepare_feature_bodies(tags.data(), 1, block.slots, block.count, block.capacity), 0);
  ASSERT_NE(ug_feature_bodies.head, nullptr);
  const double want[5] = {6.0, 22.0, kX + 0.5, 1.0, 1.5};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(ug_feature_bodies.head->mass_props[k], want[k], 1e-6) << k;
  EXPECT_TRUE(called("UF_CSYS_create_csys"));
  EXPECT_TRUE(logged(" Abs CSYS created - Tag ")) << log();
  ps_bridge_options.mprops_code = 0;
  write_options.smart = 0;
}

// The feature pre-pass: each solid body to be read is recorded, and a body holding
// EXTRACT_BODY features trades places with the recorded body before it, once; with one
// recorded body nothing moves.
TEST_F(ug_solid_read, extract_body_holder_moves_one_solid_earlier) {
  write_options.smart = 1;
  const tag_t plain = make_box();
  tag_t feature = 0, copy = 0;
  ASSERT_EQ(nxk_create_extract_body(plain, &feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feature, &copy), 0);
  const double p[3] = {0, 0, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(p, &point), 0);

  std::vector<tag_t> tags = {point, plain, copy};
  ASSERT_EQ(prepare_feature_bodies(tags.data(), 3, block.slots, block.count, block.capacity), 0);
  EXPECT_EQ(ug_feature_bodies.recorded, 2);
  EXPECT_EQ(ug_feature_bodies.solid_ent_ids, (std::vector<int>{1, -2}));
  EXPECT_EQ(ug_extract_body_count, 1);
  EXPECT_EQ(tags, (std::vector<tag_t>{point, copy, plain}));
  ASSERT_NE(ug_feature_bodies.head, nullptr);
  EXPECT_EQ(ug_feature_bodies.head->body_tag, -static_cast<int>(copy));  // newest first
  EXPECT_TRUE(logged("<FEAT>   INFO >>> Body " + std::to_string(copy) + " contains EXTRACT_BODY() features\n"));
  release_feature_bodies();
  EXPECT_EQ(ug_feature_bodies.head, nullptr);

  ug_extract_body_count = 0;
  std::vector<tag_t> one = {point, copy};
  ASSERT_EQ(prepare_feature_bodies(one.data(), 2, block.slots, block.count, block.capacity), 0);
  EXPECT_EQ(one, (std::vector<tag_t>{point, copy}));
  write_options.smart = 0;
}

}  // namespace
