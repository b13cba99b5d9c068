// The block rewrites before NX starts: CSG transforms to dittos, unique detail names and
// leaf geometry. Fixture slots carry ids and second ids unlike their gco ids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/entities/ug_block_rewrites.h"
#include "dbio/src/UG/ug_writer.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/transforms/gco_transform.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

// Builds small blocks slot by slot and hands out gco ids instead of references, because adding a
// slot may grow the array. It owns what it holds and releases it at the end, so it can't be
// copied.
struct test_block {
  gco_block b;
  test_block() = default;
  test_block(const test_block&) = delete;
  test_block& operator=(const test_block&) = delete;
  ~test_block() { release_scratch_block(&b); }

  // The last argument goes into the header's subordinate flag: 'g' for a member of a detail, 'n'
  // for a top-level entity. At gco id 2 the ids are 706 and 9002, so code that mistakes an id for
  // an index fails visibly.
  int add(int type, void* record, char usage = 'n') {
    if (b.count >= b.capacity) grow_gco_block(&b, 16);
    const int g = b.count++;
    gco_slot& s = b.slots[g];
    s.id = 700 + 3 * g;
    s.second_id = 9000 + g;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', usage);
    s.record = record;
    return g;
  }
  int point(char usage = 'g') { return add(GCO_POINT, create_point(100, 1, 2, 3), usage); }
  // Without a name the detail gets no TAG attribute at all, which isn't the same as an empty one.
  int detail(std::vector<int32_t> members, const char* name = nullptr) {
    const int g = add(GCO_DETAIL, create_detail(2700, (int)members.size(), members.data()), 'g');
    if (name) add_tag_attr(&b, g, name);
    return g;
  }
  // The twelve numbers are the matrix in nine values, row by row, followed by the translation; the
  // scale is kept apart from them.
  int ditto(int detail_id, const double* t, double scale, char usage) {
    return add(GCO_DITTO, create_ditto(2710, detail_id, scale, t), usage);
  }
  // Gives an empty string when the detail has no TAG.
  std::string name(int g) {
    std::string t;
    get_tag_attr(&b, g, t);
    return t;
  }
  // An empty result also stands for a slot that isn't a detail or has no member list, so a test
  // comparing lists needs no null checks.
  std::vector<int> members(int g) {
    auto* d = gco_record_of<gco::detail>(&b, g, GCO_DETAIL);
    return d && d->ent_ids ? std::vector<int>(d->ent_ids, d->ent_ids + d->num_ents)
                           : std::vector<int>();
  }
  gco::ditto* ditto_rec(int g) { return gco_record_of<gco::ditto>(&b, g, GCO_DITTO); }
  char usage(int g) { return b.slots[g].header->subordinate; }
};

// Slots that a rewrite adds have ids of their own, so callers pass the count from before the
// rewrite.
void expect_ids_kept(const test_block& t, int count) {
  for (int g = 0; g < count; ++g) {
    EXPECT_EQ(t.b.slots[g].id, 700 + 3 * g) << g;
    EXPECT_EQ(t.b.slots[g].second_id, 9000 + g) << g;
  }
}

class BlockRewrites : public testing::Test {
 protected:
  void SetUp() override {
    // Options, log levels and the counter of modified nodes are global, and the two environment
    // variables may be set in the shell, so each test starts by clearing them.
    reset_run_state();
    reset_options();
    unsetenv("QVL_DEBUG");
    unsetenv("QVL_ALLOC_FACTOR");
    progress_log.info = progress_log.errors = progress_log.warnings = 1;
    progress_log.debug = 1;
    geometry_nodes_modified = 0;
  }
  testsupport::run_log_capture log;
};

// ---------------------------------------------------------------------------------------
// CSG transforms to dittos

struct csg_fixture {
  test_block t;
  int a, b, c, xf, solid;
  csg_fixture(std::vector<int32_t> ops, std::vector<int32_t> ids) {
    t.point();  // no operand at gco id 0
    a = t.point();
    b = t.point();
    c = t.point();
    xf = t.point();
    // Placeholders start at 1001, so operation codes, zeros and negative references pass through
    // unchanged.
    for (int32_t& v : ops) v = v == 1001 ? a : v == 1002 ? b : v == 1003 ? c : v == 1004 ? xf : v;
    const int32_t breps[1] = {77};
    solid = t.add(GCO_CSOL, create_csol(2800, (int)ids.size(), ops.data(), ids.data(), 1, breps));
  }
  // Looks the record up on each call, so it returns what the slot holds after the rewrite.
  gco::csol* csol(int g) { return gco_record_of<gco::csol>(&t.b, g, GCO_CSOL); }
  std::vector<int32_t> ops(int g) {
    gco::csol* s = csol(g);
    return std::vector<int32_t>(s->opers, s->opers + 3 * s->n_opers);
  }
};

// Placeholders A, B, C and T for the operands, replaced by their gco ids.
constexpr int32_t A = 1001, B = 1002, C = 1003, T = 1004;

TEST_F(BlockRewrites, TransformOfAResultBecomesADittoOfANewDetail) {
  write_options.feat_diags = 1;
  csg_fixture f({1, A, B, 30, -1, T, 3, -2, C}, {11, 12, 13});
  const int n = f.t.b.count;
  ASSERT_EQ(csg_transforms_to_dittos(&f.t.b), 0);
  ASSERT_EQ(f.t.b.count, n + 3);
  // The new slots come in the order CSG, detail, ditto. With six slots before the call, they are
  // 6, 7 and 8.
  const int csg = n, det = n + 1, dit = n + 2;
  // The first operation has left the solid, so later references shift by one: what was -2 is now
  // -1. The transform's own operand, formerly -1, becomes the ditto's gco id.
  EXPECT_EQ(f.ops(f.solid), (std::vector<int32_t>{30, dit, f.xf, 3, -1, f.c}));
  // The operation ids move along with their operations: 12 and 13 stay here, and 11 goes to the
  // new CSG.
  EXPECT_EQ(f.csol(f.solid)->oper_ids[0], 12);
  EXPECT_EQ(f.csol(f.solid)->oper_ids[1], 13);
  EXPECT_EQ(f.csol(f.solid)->n_breps, 1);
  EXPECT_EQ(f.ops(csg), (std::vector<int32_t>{1, f.a, f.b}));
  EXPECT_EQ(f.csol(csg)->oper_ids[0], 11);
  EXPECT_EQ(f.t.members(det), std::vector<int>{csg});
  const gco::ditto* d = f.t.ditto_rec(dit);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->detail_id, det);
  EXPECT_EQ(d->scale, 1.0);
  // The ditto places its detail without moving it, since the transform itself is still applied by
  // operation 30 in the solid.
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(d->transform[k], identity[k]);
  const int layers[3] = {1, 0, 0};
  for (int k = 0; k < 3; ++k) {
    // New slots carry id 0 and second id -1 and start without relations and attributes, so they
    // can't be taken for one of the existing entities.
    const gco_slot& s = f.t.b.slots[n + k];
    EXPECT_EQ(s.id, 0);
    EXPECT_EQ(s.second_id, -1);
    EXPECT_EQ(s.header->realm, 'm');
    EXPECT_EQ(s.header->status_flag, 'y');
    EXPECT_EQ(s.header->visible, 'y');
    EXPECT_EQ(s.header->subordinate, 'g');
    EXPECT_EQ(s.header->layer, layers[k]);
    EXPECT_EQ(s.rels, nullptr);
    EXPECT_EQ(s.attrs, nullptr);
  }
  expect_ids_kept(f.t, n);
  EXPECT_TRUE(log.has("<FEAT> : Transform changed - ditto " + std::to_string(dit) + " detail " +
                      std::to_string(det) + " new CSG " + std::to_string(csg) + " \n"));
}

TEST_F(BlockRewrites, TransformsOfPrimitivesAndTransformsLeftAlone) {
  struct row {
    const char* what;
    std::vector<int32_t> ops;
    int added;  // new slots
  } rows[] = {
      {"primitive", {30, A, T}, 3},
      {"second operand 0", {30, A, 0}, 0},
      {"first operand 0", {30, 0, T}, 0},
      {"names a later operation", {30, -2, T, 1, A, B}, 0},
      {"result used twice", {1, A, B, 30, -1, T, 2, -1, -2}, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    csg_fixture f(r.ops, std::vector<int32_t>(r.ops.size() / 3, 5));
    // Copied before the call, because the rewrite may change the record in place.
    const std::vector<int32_t> before = f.ops(f.solid);
    const int n = f.t.b.count;
    ASSERT_EQ(csg_transforms_to_dittos(&f.t.b), 0);
    ASSERT_EQ(f.t.b.count, n + r.added);
    if (r.added == 0) {
      EXPECT_EQ(f.ops(f.solid), before);
      continue;
    }
    EXPECT_EQ(f.ops(f.solid), (std::vector<int32_t>{30, n + 2, f.xf}));
    EXPECT_EQ(f.ops(n), (std::vector<int32_t>{0, f.a, 0}));
  }
  EXPECT_TRUE(log.has("its operand is used elsewhere in the history"));
}

// An operand that names no operation of the solid is carried as it is.
TEST_F(BlockRewrites, OperandOutsideTheHistoryIsKept) {
  csg_fixture f({1, A, B, 30, -1, T, 3, -2, -99}, {1, 2, 3});
  const int n = f.t.b.count;
  ASSERT_EQ(csg_transforms_to_dittos(&f.t.b), 0);
  // Both references are negative, but just -2 names an operation of this solid and shifts to -1.
  EXPECT_EQ(f.ops(f.solid), (std::vector<int32_t>{30, n + 2, f.xf, 3, -1, -99}));
}

// ---------------------------------------------------------------------------------------
// Unique detail names

TEST_F(BlockRewrites, DuplicateAndMissingNames) {
  struct row {
    const char* what;
    std::vector<const char*> names;  // null: no TAG
    std::vector<std::string> expect;
  } rows[] = {
      {"three of one name", {"X", "X", "X"}, {"X::1", "X::2", "X::3"}},
      {"a later name begins with X::", {"X", "X", "X::a"}, {"X:::1", "X:::2", "X::a"}},
      {"two pairs", {"X", "Y", "X", "Y"}, {"X::1", "Y::1", "X::2", "Y::2"}},
      {"unique names", {"P", "Q"}, {"P", "Q"}},
      {"unnamed", {"P", nullptr}, {"P", "Inst::@1"}},
      {"prefix taken later", {"P", nullptr, "Inst::abc"}, {"P", "Inst:::@1", "Inst::abc"}},
      // A first detail or an earlier detail holding what a generated name would be.
      {"first holds a generated name", {"Inst::@1", nullptr}, {"Inst::@1", "Inst:::@1"}},
      {"earlier holds a candidate", {"X::1", "X", "X"}, {"X::1", "X:::1", "X:::2"}},
  };
  // Details at gco ids 2, 5, 8, ... (two points before each); "@k" stands for the gco id
  // of the k-th detail.
  auto expand = [](std::string text) {
    const size_t at = text.find('@');
    if (at == std::string::npos) return text;
    // The first detail is k = 0 at gco id 2, so "@1" turns into 5 and "@2" into 8.
    return text.substr(0, at) + std::to_string(3 * std::stoi(text.substr(at + 1)) + 2);
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    test_block t;
    std::vector<int> details;
    for (const char* nm : r.names) {
      // The two points push the gco ids away from 0, 1, 2, so a name built from a detail's
      // position would show.
      t.point('n');
      t.point('n');
      const std::string name = nm ? expand(nm) : std::string();
      details.push_back(t.detail({}, nm ? name.c_str() : nullptr));
    }
    const int n = t.b.count;
    ASSERT_EQ(make_detail_names_unique(&t.b), 0);
    for (size_t k = 0; k < details.size(); ++k) EXPECT_EQ(t.name(details[k]), expand(r.expect[k])) << k;
    expect_ids_kept(t, n);
    EXPECT_EQ(t.b.count, n);
  }
  // The ids in the message are the gco ids of the first two details of the first row.
  EXPECT_TRUE(log.has("Duplicate names for id 2 and id 5 : X\n"));
}

TEST_F(BlockRewrites, UnnamedDetailAtGcoIdTwelve) {
  test_block t;
  t.point('n');
  const int d1 = t.detail({}, "Other");
  // Ten points fill gco ids 2 to 11 and put the second detail at 12. Its slot id is 736 and it is
  // the second detail, so "Inst::12" can come from nothing but the gco id.
  for (int k = 0; k < 10; ++k) t.point('n');
  const int d12 = t.detail({});
  ASSERT_EQ(d1, 1);
  ASSERT_EQ(d12, 12);
  ASSERT_EQ(make_detail_names_unique(&t.b), 0);
  EXPECT_EQ(t.name(12), "Inst::12");
  EXPECT_TRUE(log.has("Detail id 1 name Other\nUniqueness check : not all details have names\n"));
}

TEST_F(BlockRewrites, NoPrefixFitsFailsAndRestores) {
  test_block t;
  // The five names have different stems, each followed by a long run of colons. Adding colons to a
  // prefix built on one of these stems keeps running into such a name until the length limit is
  // reached.
  const int a = t.detail({}, "Inst::::::::::::::::::::::::::::::::::::::::::");
  t.detail({}, "Insta::::::::::::::::::::::::::::::::::::::::::");
  t.detail({}, "Instance::::::::::::::::::::::::::::::::::::::::");
  t.detail({}, "Node::::::::::::::::::::::::::::::::::::::::::::");
  t.detail({}, "Node-:::::::::::::::::::::::::::::::::::::::::::");
  const int unnamed = t.detail({});
  // A failure gives the whole step up: the unnamed detail stays without a name, and the others and
  // the ids are as before.
  EXPECT_EQ(make_detail_names_unique(&t.b), -1);
  EXPECT_EQ(t.name(unnamed), "");
  EXPECT_EQ(t.name(a), "Inst::::::::::::::::::::::::::::::::::::::::::");
  expect_ids_kept(t, t.b.count);
}

TEST(ExtendPastNameClashes, GrowsUntilNoNameBeginsWithIt) {
  std::string text = "X::";
  // "X::" begins two of the names and "X:::" still begins "X:::b", while "X::::" begins none. The
  // plain "X" is no clash, since it is shorter than the prefix.
  EXPECT_EQ(extend_past_name_clashes({"X", "X:::b", "X::a"}, text, 11), 0);
  EXPECT_EQ(text, "X::::");
  text = "X::";
  // The limit counts characters: the text may grow from three to four, still clashes and can't
  // become five. It is left at the longest form tried.
  EXPECT_EQ(extend_past_name_clashes({"X::::"}, text, 4), -1);
  EXPECT_EQ(text, "X:::");
}

// ---------------------------------------------------------------------------------------
// Leaf geometry

// p M s + T for a ditto.
void map_by(const gco::ditto* d, double* p) {
  // Points are row vectors. With kTurnZ and scale 2, (1, 0, 0) picks the first row (0, 1, 0),
  // becomes (0, 2, 0) and lands at (10, 2, 0).
  apply_transform_point(make_gco_transform(d->transform, d->scale, d->transform + 9), p);
}

void expect_same_point(const double* a, const double* b) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << i;
}

// Quarter turn about z, scale 2, moved; a turn about x, scale 0.5; a plain move.
const double kTurnZ[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0};
// This turn and the one above are about different axes and don't commute, so composing two
// placements in the wrong order gives other points.
const double kTurnX[12] = {1, 0, 0, 0, 0.6, 0.8, 0, -0.8, 0.6, 0, 5, 1};
const double kMove[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
const double kOther[12] = {0, 0, 1, 0, 1, 0, -1, 0, 0, -4, 0, 7};

// A detail "both" holds a point and two dittos of "leaf", and is itself instanced twice at top
// level, by p and by q. Moving the inner dittos up therefore needs a second set for q.
struct leaf_fixture {
  test_block t;
  int leaf, c1, c2, geom_detail, p, q;
  gco::ditto c1_before{}, c2_before{};
  leaf_fixture() {
    const int pt = t.point();
    leaf = t.detail({pt}, "leaf");
    c1 = t.ditto(leaf, kTurnX, 0.5, 'g');
    c2 = t.ditto(leaf, kMove, 1.0, 'g');
    const int g = t.point();
    geom_detail = t.detail({g, c1, c2}, "both");
    p = t.ditto(geom_detail, kTurnZ, 2.0, 'n');
    q = t.ditto(geom_detail, kOther, 3.0, 'n');
    // The placements are saved by value, because the rewrite composes new ones into the same
    // records.
    c1_before = *t.ditto_rec(c1);
    c2_before = *t.ditto_rec(c2);
  }
};

TEST_F(BlockRewrites, DittosOfADetailWithGeometryMoveUpComposed) {
  setenv("QVL_DEBUG", "1", 1);
  leaf_fixture f;
  const int n = f.t.b.count;
  ASSERT_EQ(process_geometry_nodes(-1, f.p, &f.t.b), 0);
  // Counts the detail that was changed, not the four dittos that came out of it.
  EXPECT_EQ(geometry_nodes_modified, 1);
  // What remains is the point; the two dittos have left the member list.
  EXPECT_EQ(f.t.members(f.geom_detail).size(), 1u);
  // P's dittos are top-level now, placed as P after them; Q got two copies at the end.
  ASSERT_EQ(f.t.b.count, n + 2);
  const double samples[2][3] = {{0.3, -1.2, 2.5}, {4, 0, -1}};
  // The first two cases are the original slots, now composed with p, and the last two are the
  // copies made for q. All are compared with the saved placements: a copy made after p had been
  // composed in would carry both p and q.
  struct moved {
    int now;
    const gco::ditto* before;
    int by;
  } cases[] = {{f.c1, &f.c1_before, f.p}, {f.c2, &f.c2_before, f.p},
               {n, &f.c1_before, f.q},    {n + 1, &f.c2_before, f.q}};
  for (const moved& m : cases) {
    SCOPED_TRACE(m.now);
    EXPECT_EQ(f.t.usage(m.now), 'n');
    const gco::ditto* now = f.t.ditto_rec(m.now);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->detail_id, f.leaf);
    for (const auto& s : samples) {
      double want[3] = {s[0], s[1], s[2]}, got[3] = {s[0], s[1], s[2]};
      // The inner placement comes first and the outer one second, as a point passes through them;
      // the new ditto has to do both in one step.
      map_by(m.before, want);
      map_by(f.t.ditto_rec(m.by), want);
      map_by(now, got);
      expect_same_point(got, want);
    }
  }
  // The copies carry the ids of the dittos they copy.
  EXPECT_EQ(f.t.b.slots[n].id, f.t.b.slots[f.c1].id);
  EXPECT_EQ(f.t.b.slots[n + 1].second_id, f.t.b.slots[f.c2].second_id);
  expect_ids_kept(f.t, n);
  EXPECT_TRUE(log.has("   <DIAGS> - Geometry exists for detail (both)\n"));

  // Q's own turn finds nothing left to move.
  geometry_nodes_modified = 0;
  ASSERT_EQ(process_geometry_nodes(-1, f.q, &f.t.b), 0);
  EXPECT_EQ(geometry_nodes_modified, 0);
  EXPECT_EQ(f.t.b.count, n + 2);
}

// The split keeps the row order of a ditto's matrix: the composed translation is t s M + T.
TEST_F(BlockRewrites, SplitTransformComposesAsRowVectors) {
  ditto_split s{};
  // The scale is split off as the factor, and what remains is a pure turn with determinant 1.
  ASSERT_EQ(split_ditto_transform(kTurnZ, 2.0, &s), 0);
  EXPECT_DOUBLE_EQ(s.factor, 2.0);
  EXPECT_DOUBLE_EQ(s.determinant, 1.0);
  gco::ditto d;
  d.scale = 1.0;
  d.transform[9] = 1.0;  // a ditto moved along x inside one turned a quarter about z
  void* rec = &d;
  ASSERT_EQ(transform_object_ditto(&rec, s.placement, s.unit_matrix, s.factor), 0);
  // (1, 0, 0) turned to (0, 1, 0), scaled by 2, then moved by (10, 0, 0).
  EXPECT_NEAR(d.transform[9], 10.0, 1e-15);
  EXPECT_NEAR(d.transform[10], 2.0, 1e-15);
  // Scales multiply: the ditto's own 1 times the factor 2.
  EXPECT_DOUBLE_EQ(d.scale, 2.0);
  gco::detail not_a_ditto;
  void* other = &not_a_ditto;
  // The record's type is checked before it is changed.
  EXPECT_EQ(transform_object_ditto(&other, s.placement, s.unit_matrix, s.factor), -1);
  // A scale of zero is refused.
  EXPECT_EQ(split_ditto_transform(kTurnZ, 0.0, &s), -1);
}

TEST_F(BlockRewrites, DetailWithoutGeometryKeepsItsDittosAndTheWalkGoesOn) {
  test_block t;
  const int pt = t.point();
  const int w = t.detail({pt}, "w");
  const int z = t.ditto(w, kMove, 1.0, 'g');
  const int g = t.point();
  const int y = t.detail({g, z}, "y");
  const int c = t.ditto(y, kTurnX, 0.5, 'g');
  // This detail holds a ditto and no geometry, so it is left as it is, but the walk continues
  // through c into y.
  const int d = t.detail({c}, "d");
  const int p = t.ditto(d, kTurnZ, 2.0, 'n');
  const gco::ditto z_before = *t.ditto_rec(z);
  const int n = t.b.count;
  ASSERT_EQ(process_geometry_nodes(-1, p, &t.b), 0);
  // d keeps c; y (geometry and a ditto, instanced by c) gives z up to d, placed by c.
  EXPECT_EQ(t.members(d), (std::vector<int>{c, z}));
  EXPECT_EQ(t.members(y), std::vector<int>{g});
  // It moved from one detail into another and not to the top level, so it is still subordinate.
  EXPECT_EQ(t.usage(z), 'g');
  EXPECT_EQ(t.b.count, n);
  double want[3] = {1, 2, 3}, got[3] = {1, 2, 3};
  // The saved placement of z is followed by that of c, because c is the ditto z was lifted
  // through. The outer ditto p has no part in it.
  map_by(&z_before, want);
  map_by(t.ditto_rec(c), want);
  map_by(t.ditto_rec(z), got);
  expect_same_point(got, want);
}

TEST_F(BlockRewrites, ADetailReachingItselfIsReported) {
  test_block t;
  const int pt = t.point();
  const int d = t.detail({pt}, "loop");
  const int inner = t.ditto(d, kMove, 1.0, 'g');
  gco::detail* rec = gco_record_of<gco::detail>(&t.b, d, GCO_DETAIL);
  // The loop needs two steps: the ditto wants the detail's gco id, and the detail's list wants the
  // ditto's. The list is therefore replaced afterwards, with new[] to match the delete[].
  delete[] rec->ent_ids;
  rec->ent_ids = new int32_t[2]{pt, inner};
  rec->num_ents = 2;
  const int p = t.ditto(d, kTurnZ, 2.0, 'n');
  EXPECT_EQ(process_geometry_nodes(-1, p, &t.b), -1);
  EXPECT_TRUE(log.has("ERROR : detail " + std::to_string(d) + " instances itself through ditto " +
                      std::to_string(inner)));
  // The cycle is found before anything is moved, so the members and the counter are unchanged.
  EXPECT_EQ(t.members(d), (std::vector<int>{pt, inner}));
  EXPECT_EQ(geometry_nodes_modified, 0);
}

TEST_F(BlockRewrites, GeneratorDittoCopiesJoinTheirHoldersDetail) {
  // Q is itself a member of another detail: its copies become members there.
  leaf_fixture f;
  gco_slot& qs = f.t.b.slots[f.q];
  // Set before the next detail is added, since adding a slot can move the array that the reference
  // points into.
  qs.header->subordinate = 'g';
  const int holder = f.t.detail({f.q}, "holder");
  const int n = f.t.b.count;
  ASSERT_EQ(process_geometry_nodes(-1, f.p, &f.t.b), 0);
  // The copies go where q is: into the holder's list and marked 'g', whereas a top-level q gives
  // top-level copies.
  EXPECT_EQ(f.t.members(holder), (std::vector<int>{f.q, n, n + 1}));
  EXPECT_EQ(f.t.usage(n), 'g');
}

TEST_F(BlockRewrites, HelpersFindByGcoId) {
  leaf_fixture f;
  EXPECT_TRUE(detail_has_geometry(&f.t.b, f.geom_detail));
  EXPECT_EQ(find_detail_containing(&f.t.b, f.t.b.count, f.c2), f.geom_detail);
  // The second argument is an exclusive bound, so a search that ends at the detail's own gco id
  // doesn't reach it.
  EXPECT_EQ(find_detail_containing(&f.t.b, f.geom_detail, f.c2), -1);
  // Both p and q instance this detail; the lower gco id is returned.
  EXPECT_EQ(find_ditto_of_detail(&f.t.b, f.t.b.count, f.geom_detail), f.p);
  // The slot id of the same detail is 715 and matches no ditto, because dittos name their detail
  // by gco id.
  EXPECT_EQ(find_ditto_of_detail(&f.t.b, f.t.b.count, f.t.b.slots[f.geom_detail].id), -1);
  test_block t;
  const int c = t.ditto(0, kMove, 1.0, 'g');
  // A detail whose members are dittos counts as having no geometry.
  EXPECT_FALSE(detail_has_geometry(&t.b, t.detail({c})));
}

}  // namespace

namespace {

// The writer restructures leaf geometry only under leaf_geom (its sub-part step is not
// built, so the run stops after it; the block shows what the step did).
TEST_F(BlockRewrites, TheWriterMovesLeafGeometryOnlyUnderLeafGeom) {
  for (int on : {0, 1}) {
    SCOPED_TRACE(on);
    // Built anew for each round, as the first run may have changed the block.
    leaf_fixture f;
    write_options.leaf_geom = on;
    // Whatever the writer leaves on disk goes into a temporary directory.
    testsupport::scratch_dir tmp;
    put_UG_gco_block(tmp.file("leaf").c_str(), &f.t.b);
    // With the option on, just the point is left; with it off, the point and both dittos are still
    // there.
    EXPECT_EQ(f.t.members(f.geom_detail).size(), on ? 1u : 3u);
  }
  write_options.leaf_geom = 0;
}

}  // namespace
