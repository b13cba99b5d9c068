// A sketch the writer made reads back through the sketch reads: a current sketch named by its
// GCO id, on the plane of its record, holding the lines written for it.

#include <string>
#include <vector>

#include "dbio/src/UG/features/profiles_ug.h"
#include "dbio/src/UG/features/sketch_constraints_ug.h"
#include "dbio/src/UG/features/ug_sketches.h"
#include "gco/records/constraint.h"
#include "gco/records/dimension2.h"
#include "gco/records/expression.h"
#include "gco/records/sketch.h"
#include "gco/records/string.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "ug_feature_fixture.h"

namespace {

// Writes a sketch into a fresh metric part and then asks the part, not the record, what arrived:
// name, subtype, plane, geometry, status, dimensions and constraints. Both fixtures add the lines
// first, because the later records refer to them by GCO id. The plain test goes through
// wr_sketch_ug and has to find the sketch by cycling the part. The constrained one goes through
// wr_sketch_constrained_ug, which hands back the tag, and compares the objects it reads with the
// tags left in the lines' slots.
struct ug_sketch_readback : ug_fixture {
  tag_t part = 0;
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("k.prt").c_str(), UF_PART_metric, &part), 0);
    // Takes id 0, so no line or sketch under test has that id.
    b.point();  // gco id 0
  }
  int line(double x0, double y0, double x1, double y1) {
    const double p[6] = {x0, y0, 0, x1, y1, 0};
    return b.add(GCO_STRING, create_string({{302, 2, p}, {304, 0, nullptr}}), 1, 'm', 'g');
  }
};

TEST_F(ug_sketch_readback, the_written_sketch_reads_back_on_its_plane_with_its_lines) {
  const int l1 = line(0, 0, 30, 0), l2 = line(30, 0, 30, 40);
  // The axes are a quarter turn away from the absolute ones and the origin is off zero, so a
  // dropped origin or swapped axes would show in the comparison.
  const double cpln[9] = {1, 2, 3, 0, 1, 0, -1, 0, 0};  // origin, X axis, Y axis
  const int s = b.add(GCO_SKETCH,
                      create_sketch(3400, cpln, 0, nullptr, 2, std::vector<int>{l1, l2}.data(), 0,
                                    nullptr, nullptr, 0, nullptr),
                      4);
  ASSERT_EQ(wr_sketch_ug(&b.block, b.block.count, s), 0);
  tag_t sk = 0;
  // The cycle starts from a zero tag; a zero tag coming back would mean that the part holds no
  // sketch.
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_sketch_type, &sk), 0);
  ASSERT_NE(sk, 0);
  nx_sket_info info;
  ASSERT_EQ(UF_SKET_ask_sketch_info(sk, &info), 0);
  // The record has no name of its own here, so the name is built from the GCO id.
  EXPECT_EQ(std::string(info.name), "SKETCH_" + std::to_string(s));
  EXPECT_EQ(info.subtype, NXK_SKETCH_CURRENT);
  // X, Y, Z, then the origin: the record's plane.
  const double want[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3};
  // The record gives the origin first and no Z; the read gives the origin last and Z as X cross Y:
  // (0, 1, 0) x (-1, 0, 0) = (0, 0, 1).
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(info.csys[i], want[i], 1e-12) << i;
  int n = 0;
  tag_t* geoms = nullptr;
  ASSERT_EQ(UF_SKET_ask_geoms_of_sketch(sk, &n, &geoms), 0);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < n; ++i) {
    int type = 0, sub = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(geoms[i], &type, &sub), 0);
    EXPECT_EQ(type, UF_line_type);
  }
  UF_free(geoms);
  // Status as the writer logged it; no dimensions or constraints were written.
  int status = 0, dof = -1;
  ASSERT_EQ(UF_SKET_ask_sketch_status(sk, &status, &dof), 0);
  EXPECT_EQ(status, UF_SKET_well_constrained);
  // n still holds 2 from the geometry query, so a 0 here can only come from this call.
  ASSERT_EQ(UF_SKET_ask_dimensions_of_sketch(sk, &n, &geoms), 0);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(UF_SKET_ask_geo_cons_of_sketch(sk, &n, &geoms), 0);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(logged("SKETCH SKETCH_" + std::to_string(s) + " STATUS (1) : Well constrained - 0 constraints required"));
}

// A constrained sketch: its dimension and constraint read back with their objects.
struct ug_constrained_readback : ug_feature_test {
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    // Keeps a test from starting with feature writer state left by an earlier one.
    reset_feature_writer_state();
  }
  int gline(const vec3& a, const vec3& b) {
    const int id = line(a, b);
    // The inherited line() sets its own usage; 'g' makes this a line that is written through its
    // sketch.
    block.slots[id].header->subordinate = 'g';
    return id;
  }
};

TEST_F(ug_constrained_readback, a_dimension_and_a_constraint_read_back_on_their_lines) {
  // Both lines run along X and l1 is 10 long, so the geometry already agrees with the constraint
  // and with the dimension's value.
  const int l1 = gline({0, 0, 0}, {10, 0, 0}), l2 = gline({0, 5, 0}, {10, 5, 0});
  // A horizontal dimension from l1's start to its end, text at (5, -2); l1 parallel to l2.
  gco::dimension2* d = create_dimension2(-1);
  d->dim_type = 0;
  d->sub_type = 0;
  d->ndatum = 2;
  d->datum = new gco::dim_datum*[2];
  for (int i = 0; i < 2; ++i) {
    d->datum[i] = new gco::dim_datum();
    d->datum[i]->he_id = l1;
    d->datum[i]->type = 3;
    // Both data name l1, and only dim_point tells its ends apart: 1 must read back as the first
    // end point, 2 as the last.
    d->datum[i]->dim_point = i + 1;
  }
  d->ntext = 1;
  d->text = new gco::Gco_char_block2*[1];
  d->text[0] = create_dim2_char_block(0);
  d->text[0]->origin[0] = 5;
  d->text[0]->origin[1] = -2;
  const int dim = add(GCO_DIMENSION2, d);
  // Belongs to the dimension by its position in the sketch's arrays: dims[0] goes with exps[0].
  const int exp = add(GCO_EXPRESSION, create_expression(3600, 0, "w=10", 0.0));
  const double zero[3] = {0, 0, 0};
  std::vector<gco::Constraint_geometry*> g = {create_constraint_geometry(3500, l1, 0, 0, 0, zero),
                                              create_constraint_geometry(3500, l2, 0, 0, 0, zero)};
  gco::constraint* c = create_gco_constraint(3500, 4, 2, g.data());
  // The entries are released before c is used, so the constraint must not depend on them after its
  // creation.
  for (auto*& x : g) free_constraint_geometry(&x);
  const int con = add(GCO_CONSTRAINT, c);
  const double cpln[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The sketch lists no geometry of its own (count 0). The lines can reach it only through the
  // dimension and the constraint.
  const int s = add(GCO_SKETCH, create_sketch(3400, cpln, 0, nullptr, 0, nullptr, 1, &dim, &exp, 1, &con));
  tag_t sk = 0;
  ASSERT_EQ(wr_sketch_constrained_ug(&block, block.count, s, 0, nullptr, &sk), 0) << log();
  ASSERT_NE(sk, 0);
  // Valid only after the write, which stores the tag of each NX line in its slot.
  const tag_t t1 = static_cast<tag_t>(block.slots[l1].second_id);
  const tag_t t2 = static_cast<tag_t>(block.slots[l2].second_id);
  int n = 0;
  tag_t* a = nullptr;
  ASSERT_EQ(UF_SKET_ask_geoms_of_sketch(sk, &n, &a), 0);
  // l1 is named by the dimension and again by the constraint, yet appears once; l2 comes from the
  // constraint alone.
  EXPECT_EQ(std::vector<tag_t>(a, a + n), (std::vector<tag_t>{t1, t2}));
  UF_free(a);
  ASSERT_EQ(UF_SKET_ask_dimensions_of_sketch(sk, &n, &a), 0);
  ASSERT_EQ(n, 1);
  int type = 0;
  nx_sket_dim_object objs[2];
  double origin[3];
  tag_t e = 0;
  ASSERT_EQ(UF_SKET_read_dimension(sk, a[0], &type, objs, origin, &e), 0);
  UF_free(a);
  EXPECT_EQ(type, UF_SKET_horizontal_dim);
  EXPECT_EQ(objs[0].object, t1);
  EXPECT_EQ(objs[1].object, t1);
  EXPECT_EQ(objs[0].assoc_modifier, UF_SKET_first_end_point);
  EXPECT_EQ(objs[1].assoc_modifier, UF_SKET_last_end_point);
  EXPECT_EQ(origin[0], 5.0);
  EXPECT_EQ(origin[1], -2.0);
  double v = 0;
  // The dimension returns its expression as a tag; the value behind it must be the 10 of "w=10".
  ASSERT_EQ(UF_MODL_ask_exp_tag_value(e, &v), 0);
  EXPECT_NEAR(v, 10, 1e-12);
  ASSERT_EQ(UF_SKET_ask_geo_cons_of_sketch(sk, &n, &a), 0);
  ASSERT_EQ(n, 1);
  int ctype = 0, count = 0;
  nx_sket_con_geom* geoms = nullptr;
  ASSERT_EQ(UF_SKET_read_geometric_constraint(a[0], &ctype, &count, &geoms), 0);
  UF_free(a);
  EXPECT_EQ(ctype, UF_SKET_parallel);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(geoms[0].geom, t1);
  EXPECT_EQ(geoms[1].geom, t2);
  UF_free(geoms);
}

}  // namespace
