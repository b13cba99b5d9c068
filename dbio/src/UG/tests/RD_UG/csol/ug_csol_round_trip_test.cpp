// Rotational primitives written as NX features and read back as primitives: the values
// and the expression names survive the trip.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/analytic_primitives.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/features/ug_primitive_features.h"
#include "gco/records/feature_info.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "ug_bodies_fixture.h"

namespace {

// Primitives are built in the fixture's block, written as NX features, then read from those
// features into the separate `read` slots. Comparing the two ends shows what the write and read
// legs preserve together. The expressions must exist before the features are written, since the
// features refer to them by name. Numbers come back equal within a tolerance, but radius texts
// come back in terms of the feature's own diameter expressions, not the names first given.
struct csol_round_trip : ug_bodies_test {
  std::vector<gco_slot> read = std::vector<gco_slot>(4);
  void TearDown() override {
    for (gco_slot& s : read) {
      auto* p = static_cast<gco::psol*>(s.record);
      free_psol(&p);
      free_entity_header(&s.header);
    }
    ug_bodies_test::TearDown();
  }
  // Appends a psol of the given kind holding the new prot to the block, and returns its slot
  // index, which the writers take. The entity's id is 700 plus that index, so slot 5 holds id 705
  // and the two cannot be confused.
  int prot(int kind, const double base[3], const double top[3], double r1, double r2, double h,
           const char* e1, const char* e2, const char* eh) {
    gco::feature_info* f = create_feature_info(0);
    gco::prot* p = create_prot(2600, f, base, top, r1, e1, r2, e2, h, eh);
    free_feature_info(&f);
    gco::psol* s = create_psol(2600, kind);
    s->prim = p;
    // Room for one more entity is made before the count is used as the new index.
    grow_gco_block(&block, block.count + 1);
    const int id = block.count++;
    block.slots[id].id = 700 + id;
    block.slots[id].header = create_entity_header(600, GCO_PSOL, 1, 'm', 'y', 'y', 'g');
    block.slots[id].record = s;
    return id;
  }
  // Reads feature f back with the reader of its kind; the primitive read.
  const gco::prot& read_back(tag_t f, int kind, int at) {
    double dir[3] = {0, 0, 0}, dy[3], loc[3] = {0, 0, 0};
    UF_MODL_ask_feat_direction(f, dir, dy);
    UF_MODL_ask_feat_location(f, loc);
    // The reader advances this local copy, so the caller picks the slot and the check below proves
    // that exactly one was used.
    int next = at;
    if (kind == 3) get_cylinder_info(f, 1, 0, nullptr, 0, dir, loc, read.data(), &next);
    if (kind == 1) get_sphere_info(f, 1, 0, nullptr, 0, loc, read.data(), &next);
    if (kind == 4) get_cone_info(f, 1, 0, nullptr, 0, dir, loc, read.data(), &next);
    EXPECT_EQ(next, at + 1);
    auto* p = static_cast<gco::psol*>(read[static_cast<size_t>(at)].record);
    EXPECT_EQ(p->kind, kind);
    return *static_cast<gco::prot*>(p->prim);
  }
  static std::vector<double> v3(const double* v) { return {v[0], v[1], v[2]}; }
};

TEST_F(csol_round_trip, cylinders_spheres_and_cones_come_back_with_their_expression_names) {
  const double base[3] = {1, 2, 3}, top[3] = {1, 2, 33}, centre[3] = {40, 0, 0};
  const double cbase[3] = {0, 60, 0}, ctop[3] = {0, 60, 12};
  // The model's expressions, made as the write leg makes them before its solids.
  for (const char* e : {"R=10", "H=30", "S=6", "B=5", "T=2", "L=12"}) {
    tag_t t = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag(e, &t), 0) << e;
  }
  tag_t cyl = 0, sph = 0, cone = 0;
  int ps = 0;
  // Each primitive is placed before the count it is written under is taken.
  const int cyl_id = prot(3, base, top, 0, 10, 30, "0.0", "R=10", "H=30");
  // The primitive is made in its own statement because C++ does not fix the order in which
  // arguments are evaluated; nested in this call, block.count could be read before the new entity
  // was added.
  ASSERT_EQ(wr_cylinder_feature_ug(&block, block.count, cyl_id, &cyl, &ps), 0) << log();
  // A sphere has no length, so base and top are the same point and the height is 0.
  const int sph_id = prot(1, centre, centre, 0, 6, 0, "0.0", "S=6", "0.0");
  ASSERT_EQ(wr_sphere_feature_ug(&block, block.count, sph_id, &sph, &ps), 0) << log();
  const int cone_id = prot(4, cbase, ctop, 5, 2, 12, "B=5", "T=2", "L=12");
  ASSERT_EQ(wr_cone_feature_ug(&block, block.count, cone_id, &cone, &ps), 0) << log();

  // The diameters NX keeps are the feature's own expressions of the radii's names (p0=R*2);
  // the radii read back are those expressions halved.
  char *cd = nullptr, *ch = nullptr, *sd = nullptr, *kh = nullptr, *ka = nullptr;
  // Base diameter first, top diameter second, matching radius1 and radius2 of the prot.
  char* kd[2] = {nullptr, nullptr};
  ASSERT_EQ(UF_MODL_ask_cylinder_parms(cyl, 1, &cd, &ch), 0);
  ASSERT_EQ(UF_MODL_ask_sphere_parms(sph, 1, &sd), 0);
  ASSERT_EQ(UF_MODL_ask_cone_parms(cone, 1, kd, &kh, &ka), 0);
  // Builds the radius text expected from a diameter expression: "p0=R*2" is cut at the equals sign
  // to "p0", giving "p0*0.5".
  auto halved = [](const char* d) { std::string t = d; return t.substr(0, t.find('=')) + "*0.5"; };
  // Only the right-hand side is searched for, so the test does not depend on which p-number NX
  // gave the expression.
  EXPECT_NE(std::string(cd).find("R*2"), std::string::npos) << cd;
  EXPECT_NE(std::string(sd).find("S*2"), std::string::npos) << sd;
  EXPECT_NE(std::string(kd[0]).find("B*2"), std::string::npos) << kd[0];
  EXPECT_NE(std::string(kd[1]).find("T*2"), std::string::npos) << kd[1];

  // Slots 1, 2 and 3 are used in turn, so all three references stay usable for the numeric checks
  // at the end.
  const gco::prot& c = read_back(cyl, 3, 1);
  EXPECT_EQ(v3(c.base_point), v3(base));
  EXPECT_EQ(c.radius2_exp, halved(cd));
  EXPECT_STREQ(c.height_exp, ch);
  EXPECT_NE(std::string(c.height_exp).find('H'), std::string::npos) << c.height_exp;
  const gco::prot& s = read_back(sph, 1, 2);
  EXPECT_EQ(v3(s.base_point), v3(centre));
  EXPECT_EQ(s.radius2_exp, halved(sd));
  const gco::prot& k = read_back(cone, 4, 3);
  EXPECT_EQ(k.radius1_exp, halved(kd[0]));
  EXPECT_EQ(k.radius2_exp, halved(kd[1]));
  EXPECT_NE(std::string(k.height_exp).find('L'), std::string::npos) << k.height_exp;
  // The strings are freed only after the last text comparison; the checks below use numbers alone.
  for (char* t : {cd, ch, sd, kh, ka, kd[0], kd[1]}) UF_free(t);
  // The radius was doubled on writing and halved on reading, 10 to 20 and back to 10, so it is
  // compared within a small tolerance.
  EXPECT_NEAR(c.radius2, 10, 1e-12);
  EXPECT_NEAR(c.height, 30, 1e-12);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.top_point[i], top[i], 1e-12);
  EXPECT_NEAR(s.radius2, 6, 1e-12);
  EXPECT_NEAR(k.radius1, 5, 1e-12);
  EXPECT_NEAR(k.radius2, 2, 1e-12);
  // The top point follows from location, axis and height: (0, 60, 0) moved 12 along z gives (0,
  // 60, 12).
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(k.top_point[i], ctop[i], 1e-12);
}

}  // namespace
