// CSG solids written as NX features by the write leg and rebuilt by the NX reader's CSG
// builder: the operations and their values come back. The written block's slots have ids
// 1000 + the gco id; the read block starts at gco id 3.

#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/csg_builder.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/features/ug_csg_features.h"
#include "gco/records/csol.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "ug_feature_fixture.h"

namespace {

// Returns a new[] copy that the caller owns, sized strlen + 1 for the terminator; s must not be
// null. The prims built by hand below keep such copies in their expression fields instead of
// pointers to literals.
char* dup(const char* s) {
  char* d = new char[std::strlen(s) + 1];
  std::strcpy(d, s);
  return d;
}

using lines = std::vector<std::vector<int>>;

// Holds two gco blocks: the fixture's own block is the source that gets written, and read receives
// the records rebuilt from the NX part. Keeping them apart means a value found in read has been
// through the part.
struct csg_read_back : ug_feature_test {
  gco_block read;
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    clear_parameter_expressions();
    clear_mirror_sets();
    ASSERT_EQ(grow_gco_block(&read, 60), 0);
    // Starts the rebuild at slot 3, so an id handed back by the reader differs from the source
    // block's ids and cannot match one by accident.
    read.count = 3;
  }
  void TearDown() override {
    // Counts the whole slot array as used before the free, whatever count the last rebuild left
    // behind.
    read.count = read.capacity;
    free_gco_block(&read);
    clear_parameter_expressions();
    clear_mirror_sets();
    ug_feature_test::TearDown();
  }
  int csol(const std::vector<int32_t>& opers) {
    // opers is a flat run of triples, operation then two operands, so nine values make three rows.
    // A length that is not a multiple of three loses its tail in the division.
    const int n = static_cast<int>(opers.size() / 3);
    std::vector<int32_t> ids(static_cast<size_t>(n), 0);
    return add(GCO_CSOL, create_csol(2800, n, opers.data(), ids.data(), 0, nullptr));
  }
  int box_prim(const vec3& o, const vec3& size) {
    const double ux[3] = {1, 0, 0}, uy[3] = {0, 1, 0}, uz[3] = {0, 0, 1};
    // The expression texts are fixed, so size has to be {100, 50, 20} to agree with them.
    const char* exps[3] = {"bx=100", "by=50", "bz=20"};
    gco::feature_info* f = create_feature_info(0);
    gco::ppipd* p = create_ppipd(2600, f, o.data(), ux, uy, uz, size.data(), exps, 0.0, "0.0");
    free_feature_info(&f);
    return psol(2, p);
  }
  // Expression names end in `n`, so that several primitives of one part keep theirs apart.
  int rot_prim(int kind, const vec3& base, const vec3& top, double r1, double r2, double h, const char* n = "") {
    // Builds an expression such as "ha=25" from h, a and 25.0: to_string gives "25.000000" and the
    // text is cut at the point. A fraction would be lost, so radii and heights passed here must be
    // whole numbers.
    auto named = [n](const char* name, double v) {
      return std::string(name) + n + "=" + std::to_string(v).substr(0, std::to_string(v).find('.'));
    };
    // Kind 4 has two radii, named rb and rt. Kind 3 names its single radius r and passes "0.0" for
    // the base one, so its r1 should be 0.
    const std::string rb = named("rb", r1), rt = named(kind == 4 ? "rt" : "r", r2), hh = named("h", h);
    gco::feature_info* f = create_feature_info(0);
    gco::prot* p = create_prot(2600, f, base.data(), top.data(), r1, kind == 4 ? rb.c_str() : "0.0", r2, rt.c_str(), h,
                               hh.c_str());
    free_feature_info(&f);
    return psol(kind, p);
  }
  int blend_prim(const std::vector<int>& edges, double r, const char* text) {
    auto* s = new gco::pfill();
    // The record takes this info directly and it is not freed here, unlike in box_prim and
    // rot_prim, which release theirs once the create call has returned.
    s->feature = info(edges, {}, {}, {});
    s->radius = r;
    s->radius_exp = dup(text);
    return psol(23, s);
  }
  int chamfer_prim(const std::vector<int>& edges, double offset, const char* text) {
    auto* c = new gco::pchmf();
    c->feature = info(edges, {}, {}, {});
    c->chamfer_type = 1;
    c->offset1 = offset, c->offset1_exp = dup(text);
    c->offset2 = offset, c->offset2_exp = dup("0.0");
    c->angle = 45, c->angle_exp = dup("45");
    return psol(25, c);
  }

  // Writes the csol, then rebuilds the body made from the part's features. The read csol.
  int write_and_read(int csol_id, int* status) {
    std::vector<tag_t> bodies;
    EXPECT_EQ(wr_csg_features_ug("out", &block, block.count, csol_id, &bodies), 0) << log();
    EXPECT_FALSE(bodies.empty());
    if (bodies.empty()) return -1;
    nx_list_p feats = nullptr;
    UF_MODL_create_list(&feats);
    int n = 0;
    // Tag 0 both starts and ends the cycle, and n ends as the number of listed features. The list
    // covers the whole part, not one body, so a part should hold the output of one csol only.
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &t) == 0 && t; ++n)
      UF_MODL_put_list_item(feats, t);
    Feature_process_list entry;
    entry.body_tag = static_cast<int>(bodies[0]);
    // next goes in as the first free slot and comes back moved on; storing it in read.count
    // afterwards keeps the rebuilt records inside the counted range.
    int next = read.count, state = 0, csg = -1;
    *status = process_features_into_csg(bodies[0], -1, read.slots, read.capacity, &next, 1, 1, n, feats, &entry,
                                        &state, &csg);
    UF_MODL_delete_list(&feats);
    read.count = next;
    return csg;
  }
  // Turns the flat triples of the csol in slot id back into rows, so that h[1][2] is the second
  // operand of the second operation.
  lines history(int id) const {
    const auto* c = static_cast<const gco::csol*>(read.slots[id].record);
    lines out;
    for (int i = 0; i < c->n_opers; ++i) out.push_back({c->opers[3 * i], c->opers[3 * i + 1], c->opers[3 * i + 2]});
    return out;
  }
  // The caller must pair T with kind, as gco::prot with 3 and 4 or gco::pfill with 23, because the
  // cast from the untyped prim checks nothing itself.
  template <class T>
  const T& sub(int id, int kind) const {
    const auto* p = static_cast<const gco::psol*>(read.slots[id].record);
    EXPECT_EQ(p->kind, kind);
    return *static_cast<const T*>(p->prim);
  }
};

TEST_F(csg_read_back, cylinders_and_cones_come_back_with_their_values) {
  struct test_case {
    int kind;
    vec3 base, top;
    double r1, r2, h;
  };
  // The heights agree with the points: 28 - 3 = 25 for the cylinder and 25 - 0 = 25 for the cone.
  // The cone's radii differ, 8 and 3, so swapped ends would show.
  const test_case cases[] = {{3, {1, 2, 3}, {1, 2, 28}, 0, 6, 25}, {4, {0, 5, 0}, {0, 5, 25}, 8, 3, 25}};
  for (const test_case& c : cases) {
    SCOPED_TRACE(c.kind);
    const int prim = rot_prim(c.kind, c.base, c.top, c.r1, c.r2, c.h);
    int status = 0;
    const int csg = write_and_read(csol({0, prim, 0}), &status);
    ASSERT_EQ(status, 0) << log();
    ASSERT_EQ(history(csg).size(), 1u);
    EXPECT_EQ(history(csg)[0][0], 0);
    const gco::prot& p = sub<gco::prot>(history(csg)[0][1], c.kind);
    EXPECT_NEAR(p.radius1, c.r1, 1e-9);
    EXPECT_NEAR(p.radius2, c.r2, 1e-9);
    EXPECT_NEAR(p.height, c.h, 1e-9);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p.base_point[i], c.base[static_cast<size_t>(i)], 1e-9);
      EXPECT_NEAR(p.top_point[i], c.top[static_cast<size_t>(i)], 1e-9);
    }
    // The next case writes into a part of its own.
    TearDown();
    // Keeps the calls balanced: the set-up made after the last case is the one the framework's own
    // TearDown releases.
    SetUp();
  }
}

TEST_F(csg_read_back, fillets_and_chamfers_on_a_block_come_back_in_order) {
  const int box = box_prim({0, 0, 0}, {100, 50, 20});
  const int fillet = blend_prim({edge({0, 0, 20}, {100, 0, 20})}, 2, "r=2");
  const int chamfer = chamfer_prim({edge({0, 50, 0}, {100, 50, 0})}, 1.5, "c=1.5");
  int status = 0;
  const int csg = write_and_read(csol({0, box, 0, 11, -1, fillet, 13, -2, chamfer}), &status);
  ASSERT_EQ(status, 0) << log();
  const lines h = history(csg);
  // Three rows were written but two come back: the opening 0 row is folded away, and the box
  // becomes the first operand of the fillet row.
  ASSERT_EQ(h.size(), 2u) << log();
  EXPECT_EQ(h[0][0], 11);
  EXPECT_EQ(h[1][0], 13);
  EXPECT_EQ(h[1][1], -1);
  const gco::ppipd& b = sub<gco::ppipd>(h[0][1], 2);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.sizes[i], (i == 0 ? 100 : i == 1 ? 50 : 20), 1e-9);
  const gco::pfill& f = sub<gco::pfill>(h[0][2], 23);
  EXPECT_NEAR(f.radius, 2, 1e-9);
  ASSERT_EQ(f.feature->n_edges, 1);
  const gco::pchmf& c = sub<gco::pchmf>(h[1][2], 25);
  EXPECT_NEAR(c.offset1, 1.5, 1e-9);
}

// Unions and subtractions: each boolean's target and tool come back as the primitives written.
TEST_F(csg_read_back, unions_and_subtractions_come_back_with_their_operands) {
  // The suffixes keep the names distinct within the part: ra and ha, then rbb, rtb and hb, then rc
  // and hc.
  const int cyl = rot_prim(3, {0, 0, 0}, {0, 0, 25}, 0, 6, 25, "a");
  const int cone = rot_prim(4, {8, 0, 0}, {8, 0, 20}, 5, 2, 20, "b");
  // The hole runs from z = -1 to z = 30, a height of 31, and so passes both ends of the cylinder,
  // which spans 0 to 25.
  const int hole = rot_prim(3, {0, 0, -1}, {0, 0, 30}, 0, 2, 31, "c");
  int status = 0;
  const int csg = write_and_read(csol({0, cyl, 0, 1, -1, cone, 3, -1, hole}), &status);
  ASSERT_EQ(status, 0) << log();
  const lines h = history(csg);
  ASSERT_EQ(h.size(), 2u) << log();
  EXPECT_EQ(h[0][0], 1);
  EXPECT_EQ(h[1][0], 3);
  EXPECT_EQ(h[1][1], -1);
  // Pairs each operand id of the rebuilt history with the values written for it. The row has no
  // base radius, so the cone's radius1 of 5 is checked after the loop.
  const struct {
    int id, kind;
    double r2, h;
    vec3 base;
  } expected[] = {{h[0][1], 3, 6, 25, {0, 0, 0}}, {h[0][2], 4, 2, 20, {8, 0, 0}}, {h[1][2], 3, 2, 31, {0, 0, -1}}};
  for (const auto& e : expected) {
    const gco::prot& p = sub<gco::prot>(e.id, e.kind);
    EXPECT_NEAR(p.radius2, e.r2, 1e-9) << e.id;
    EXPECT_NEAR(p.height, e.h, 1e-9) << e.id;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.base_point[i], e.base[static_cast<size_t>(i)], 1e-9) << e.id;
  }
  EXPECT_NEAR(sub<gco::prot>(h[0][2], 4).radius1, 5, 1e-9);
}

}  // namespace
