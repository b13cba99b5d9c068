// Per-type transform rules that samples alone do not show: frames kept right-handed under
// a mirror, caches dropped, facet winding, environment switches, the dispatcher's table,
// group marking, mass properties and the annotation angle rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/csol.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/espace.h"
#include "gco/records/expression.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/records/generator.h"
#include "gco/records/graphics.h"
#include "gco/records/material.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/view_3d.h"
#include "gco/records/xhatch.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/mass_properties.h"
#include "geometry/transforms/transform_curves_surfaces.h"
#include "geometry/transforms/transform_drafting.h"
#include "geometry/transforms/transform_solids.h"
#include "support/log_capture.h"
#include "support/transform_cases.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The factors sit in the matrix itself and the separate scale is passed as 1.0, so s and d have to
// come out of the matrix entries. diag(2, 2, 2, 1, 0, 0) takes (1, 1, 1) to (3, 2, 2); one
// negative factor makes the transform a mirror.
gco_transform diag(double a, double b, double c, double tx = 0, double ty = 0, double tz = 0) {
  const double r[9] = {a, 0, 0, 0, b, 0, 0, 0, c};
  const double t[3] = {tx, ty, tz};
  return make_gco_transform(r, 1.0, t);
}

// Takes degrees and converts them, because make_z_rotation_matrix works in radians. The matrix
// stays a pure rotation and s goes in as the separate scale.
gco_transform z_rotation(double deg, double s = 1.0) {
  double r[9];
  make_z_rotation_matrix(deg * kPi / 180, r);
  const double t[3] = {0, 0, 0};
  return make_gco_transform(r, s, t);
}

// Tests put records into the fixture's block with add and use the id it returns directly as the
// slot index; move then transforms that slot.
class TransformRecords : public tcase::BlockTest {
 protected:
  // Environment variables belong to the whole process. Clearing them here, and not at the end of a
  // test body, also covers a test that a failed ASSERT ended early, so the next test starts
  // without them.
  void TearDown() override {
    unsetenv("QV_SCALE_FSOL");
    unsetenv("QV_TGROUP_OFF");
    tcase::BlockTest::TearDown();
  }
};

// A mirror alone turns the unit frame into diag(-1, 1, 1) with determinant -1. Reversing z as well
// gives diag(-1, 1, -1) with determinant 1, and the determinant and orient[2][2] are checked for
// exactly that.
TEST_F(TransformRecords, MirroredConicKeepsItsPointsInARightHandedFrame) {
  gco::conic* c = create_conic(-1);
  c->vertex[0] = 2;
  const gco_transform M = diag(-1, 1, 1);
  gco_transform R;
  double s, d;
  derive_transform_values(M, &R, &s, &d);
  ASSERT_EQ(transform_conic(&c, M, R, s, d), 0);
  double det = 0;
  matrix_determinant3(&c->orient[0][0], &det);
  EXPECT_NEAR(det, 1.0, 1e-12);
  // Plainly mirrored, z stays (0, 0, 1); rebuilt right-handed it is reversed.
  EXPECT_NEAR(c->orient[2][2], -1.0, 1e-12);
  // The centre (2, 0, 0) lands at (-2, 0, 0).
  double centre[3];
  // vertex is expressed in the conic's own frame, so it has to go through orient before it can be
  // compared with a model position. Checking the product catches a frame that was rebuilt without
  // adapting vertex to it.
  mat3_mult_vec(&c->orient[0][0], c->vertex, centre);
  EXPECT_NEAR(centre[0], -2.0, 1e-12);
  EXPECT_NEAR(centre[1], 0.0, 1e-12);
  free_conic(&c);
}

// A cache filled before the move would describe the geometry at its old place, so the pointer must
// be null afterwards. Each record gets an empty cache first, since a pointer that was null from
// the start would prove nothing.
TEST_F(TransformRecords, MovedRecordsDropTheirCaches) {
  const gco_transform M = diag(2, 2, 2, 1, 0, 0);
  gco_transform R;
  double s, d;
  derive_transform_values(M, &R, &s, &d);
  gco::pcurve* pc = create_pcurve(-1);
  pc->cache = new gco::pcurve_cache();
  EXPECT_EQ(transform_pcurve(M, &pc), 0);
  EXPECT_EQ(pc->cache, nullptr);
  gco::psurface* ps = create_psurface(-1);
  ps->cache = new gco::psurface_iso_cache();
  EXPECT_EQ(transform_psurface(M, &ps), 0);
  EXPECT_EQ(ps->cache, nullptr);
  gco::srevolution* sr = create_srevolution(-1);
  sr->cache = new gco::srev_circle_cache();
  EXPECT_EQ(transform_srevolution(&sr, M, R, s, d), 0);
  EXPECT_EQ(sr->cache, nullptr);
  // A tabulated cylinder whose directrix is not a string is refused, its cache gone.
  gco::tcylinder* tc = create_tcylinder(-1);
  // Despite its name, line holds a pcurve. The test frees it separately further down, in addition
  // to the cylinder, so the generator must hold a copy of its own.
  void* line = create_pcurve(-1);
  gco::generator* g = create_generator(1200, GCO_PCURVE, &line);
  // The generator that came with the new cylinder is released before its pointer is overwritten,
  // otherwise it would leak.
  free_generator(&tc->directrix);
  tc->directrix = g;
  tc->cache = new gco::tcyl_sample_cache();
  // The cache has to be gone even though the call returns -1, so dropping it cannot be left to the
  // end of a successful transform.
  EXPECT_EQ(transform_tcylinder(&tc, M, R, s, d), -1);
  EXPECT_EQ(tc->cache, nullptr);
  auto* l = static_cast<gco::pcurve*>(line);
  free_pcurve(&l);
  free_pcurve(&pc);
  free_psurface(&ps);
  free_srevolution(&sr);
  free_tcylinder(&tc);
}

TEST_F(TransformRecords, RuledSurfaceFromAPointMovesItsApexRigidly) {
  gco::rsurface* rs = create_rsurface(-1);
  // The surface owns its generators: the default one is freed before the slot is reused, and
  // free_rsurface releases the replacement.
  free_generator(&rs->generators[1]);
  void* apex = create_point(100, 1, 2, 3);
  rs->generators[1] = create_generator(1200, GCO_POINT, &apex);
  auto* a = static_cast<gco::point*>(apex);
  // The point is freed before the surface is moved, so what moves is the generator's copy. That is
  // why the result is read back through generators[1] and not through apex.
  free_point(&a);
  const gco_transform M = diag(1, 1, 1, 0, 0, 5);
  EXPECT_EQ(transform_rsurface_rigid(M, &rs), 0);
  auto* p = static_cast<gco::point*>(rs->generators[1]->curve);
  // The start height 3 plus the shift 5 gives 8.
  EXPECT_DOUBLE_EQ(p->z, 8.0);
  free_rsurface(&rs);
}

TEST_F(TransformRecords, MirroredAxisSystemIsRightHanded) {
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  gco::espace* e = create_espace(1800, "A", 1, 2, 3, 1, 1, 1, id);
  const gco_transform M = diag(-2, 2, 2);
  gco_transform R;
  double s, d;
  derive_transform_values(M, &R, &s, &d);
  ASSERT_EQ(transform_axis_system(&e, M, R, s, d), 0);
  // Without its factor 2 the transform is diag(-1, 1, 1), which is left-handed; reversing the
  // third axis restores a right-handed system. The size goes into scale, which stays positive, and
  // the origin takes the full transform: x goes from 1 to -2.
  const double want[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(e->matrix[i][j], want[i][j], 1e-12);
  EXPECT_DOUBLE_EQ(e->origin[0], -2.0);
  EXPECT_DOUBLE_EQ(e->scale[2], 2.0);
  free_espace(&e);
}

TEST_F(TransformRecords, ViewAttributesNeedThreeValues) {
  const int id = add(GCO_VIEW_3D, create_view_3d(-1));
  const double two[2] = {1, 1};
  add_double_attribute_u(&block, id, 444445, "CAMERA_TARGET", 2, two);
  // A camera target with two values is no point, so it is left as it is: the first value stays 1,
  // where a transformed one would be 2 * 1 + 5 = 7. The short attribute does not make the move
  // fail.
  ASSERT_EQ(move(id, diag(2, 2, 2, 5, 0, 0)), 0);
  EXPECT_DOUBLE_EQ(block.slots[id].attrs->items[0].values[0].d, 1.0);
  auto* v = rec<gco::view_3d>(id);
  EXPECT_EQ(v->autofit, 1);
  EXPECT_EQ(v->zclip, 0);
  EXPECT_EQ(v->perspective, 0);
  EXPECT_DOUBLE_EQ(v->scale, 2.0);
}

// Every coordinate is 1, so a result shows directly the factor that was applied to it. The caller
// takes ownership; in the test below the record goes into a block slot and is freed with the
// block.
gco::fsol* triangle_fsol(int npts) {
  gco::fsol* f = create_fsol(2851, npts, 1);
  for (int i = 0; i < 3 * npts; ++i) f->points[i] = 1.0;
  // The list starts with the number of indices in the loop, here 3, followed by the indices
  // themselves.
  const int32_t loop[4] = {3, 7, 8, 9};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 4, loop);
  f->facets[0].nloops = 1;
  return f;
}

// A mirror reverses the winding of every vertex layout; only positions scale, also under
// QV_SCALE_FSOL.
TEST_F(TransformRecords, FacettedSolidLayoutsUnderMirrorAndExtraScale) {
  struct row {
    int layout;
    bool scale_env;
    double position_factor;
  };
  // M scales by 2, which gives the factor 2 without the switch. With QV_SCALE_FSOL set the
  // positions are scaled once more, 2 * 2 = 4.
  for (const row& r : {row{0, false, 2}, row{0, true, 4}, row{1, true, 4}, row{2, true, 4}, row{2, false, 2}}) {
    SCOPED_TRACE("layout " + std::to_string(r.layout) + (r.scale_env ? " with" : " without") + " QV_SCALE_FSOL");
    if (r.scale_env) setenv("QV_SCALE_FSOL", "1", 1);
    else unsetenv("QV_SCALE_FSOL");
    // Each row builds a block of its own, so the attribute that selects one layout cannot carry
    // over into the next row.
    gco_block b;
    if (b.count >= b.capacity) grow_gco_block(&b, 2);
    b.count = 1;
    b.slots[0].id = 1000;
    b.slots[0].header = create_entity_header(600, GCO_FSOL, 0, 'm', 'y', 'y', 'n');
    b.slots[0].record = triangle_fsol(6);
    // The layout is not stored in the record but follows from a text attribute on the entity: none
    // means 0, the CGR flag 1 and the texture attribute 2. The attribute must therefore be in
    // place before the transform runs.
    if (r.layout == 1) add_text_attribute_u(&b, 0, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", "CGR");
    if (r.layout == 2) add_text_attribute_u(&b, 0, FSOL_ATTR_TEXTURE_UV, "TEXTURE_UV", "UV");
    gco_transform R;
    double s, d;
    const gco_transform M = diag(-2, 2, 2);
    derive_transform_values(M, &R, &s, &d);
    ASSERT_EQ(transform_gco_entity_full(&b, 0, M, R, s, d), 0);
    auto* f = static_cast<gco::fsol*>(b.slots[0].record);
    // Of the six points the first npos are positions and the rest start at 3 * npos. y is the
    // coordinate checked because the mirror acts on x, so y shows the scale without a change of
    // sign.
    const int npos = fsol_position_count(r.layout, 6);
    EXPECT_DOUBLE_EQ(f->points[1], r.position_factor);  // a position's y
    if (npos < 6) {
      EXPECT_DOUBLE_EQ(f->points[3 * npos + 1], 1.0);  // a normal's y: turned only
    }
    // The leading count stays in front and the indices behind it are reversed, 7 8 9 becoming 9 8
    // 7. Reversing the whole list would put an index where the count belongs.
    const int32_t want[4] = {3, 9, 8, 7};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f->facets[0].loops[k], want[k]);
    free_gco_block(&b);
  }
}

TEST_F(TransformRecords, RotatedAngles) {
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_NEAR(rotated_angle_deg(id, 45), 45, 1e-9);
  // The result is reduced by full turns: 370 becomes 10, and 300 turned by 90 gives 390, hence 30.
  EXPECT_NEAR(rotated_angle_deg(id, 370), 10, 1e-9);
  double r90[9];
  make_z_rotation_matrix(kPi / 2, r90);
  EXPECT_NEAR(rotated_angle_deg(r90, 300), 30, 1e-9);
  gco::dimension2* dim = create_dimension2(-1);
  EXPECT_EQ(rotate_dim2_term_symbols(dim, 0, 1.0), 0);  // first index == nsymbols (0)
  free_dimension2(&dim);
}

TEST_F(TransformRecords, DispatcherTableAndRefusals) {
  const int edge = add(GCO_EDGE, create_edge(0));
  const int expr = add(GCO_EXPRESSION, create_expression(0));
  const int detail = add(GCO_DETAIL, create_detail(0));
  const int group = add(GCO_GROUP, create_detail(2));
  const int material = add(GCO_MATERIAL, create_material(0));
  const int face = add(GCO_FACE, create_face(0));
  const gco_transform M = diag(2, 2, 2, 1, 1, 1);
  // An edge and an expression are accepted with 0, while details, groups and materials are refused
  // with -1. Id 99 lies beyond the six records added here and is refused as well.
  EXPECT_EQ(move(edge, M), 0);
  EXPECT_EQ(move(expr, M), 0);
  for (int id : {detail, group, material}) EXPECT_EQ(move(id, M), -1);
  EXPECT_EQ(move(99, M), -1);
  // Without face boundary generation installed a face cannot be moved.
  {
    testlog::captured_log log;
    EXPECT_EQ(move(face, M), -1);
    EXPECT_NE(log.text().find("not available in this build"), std::string::npos);
  }
  // A scale below 1e-12 is refused before anything is divided by it.
  const int pt = add(GCO_POINT, create_point(100, 1, 1, 1));
  gco_transform tiny = diag(1e-13, 1e-13, 1e-13);
  gco_transform R;
  EXPECT_EQ(derive_transform_values(tiny, &R, nullptr, nullptr), -1);
  // derive_transform_values has already refused this matrix, so s and d are written by hand: 1e-13
  // and its cube 1e-39. The dispatcher must make the check itself, and the point must still have x
  // = 1 afterwards.
  EXPECT_EQ(transform_gco_entity_full(&block, pt, tiny, tiny, 1e-13, 1e-39), -1);
  EXPECT_DOUBLE_EQ(rec<gco::point>(pt)->x, 1.0);
}

TEST_F(TransformRecords, CompositeCurveCycleIsCutOff) {
  const int32_t ids[1] = {1}, dirs[1] = {1}, cont[1] = {0};
  // The point takes slot 0, so the curve lands in slot 1, the id it lists as its own member.
  // Moving it leads back to itself, and only a limit on the depth ends the recursion.
  add(GCO_POINT, create_point(0));
  const int cc = add(GCO_COMP_CRV, create_comp_crv(3700, 1, ids, dirs, cont, 0, -1));
  ASSERT_EQ(cc, 1);  // its only member is itself
  testlog::captured_log log;
  EXPECT_LT(move(cc, diag(1, 1, 1, 1, 0, 0)), 0);
  EXPECT_NE(log.text().find("nested too deep"), std::string::npos);
}

TEST_F(TransformRecords, GroupMarkingHonoursTgroupOff) {
  const int solid = add(GCO_BSOLID, create_bsolid(0));
  const int line = add(GCO_STRING, create_string({}));
  const int vtx = add(GCO_VERTEX, create_vertex(0));
  const int32_t inner_ids[1] = {line};
  // The string is reached only through the inner group, so its mark shows that marking descends
  // into nested groups.
  const int inner = add(GCO_GROUP, create_detail(2701, 1, inner_ids));
  const int32_t ids[3] = {solid, vtx, inner};
  const int group = add(GCO_GROUP, create_detail(2701, 3, ids));
  // All three members start as 'g', so each mark that changes or stays can be told apart.
  for (int id : {solid, line, vtx}) block.slots[id].header->subordinate = 'g';
  // With the switch on, the string is marked while the solid and the vertex keep 'g'. After it is
  // unset the same call marks the solid too, so the variable has to be read on each call and not
  // remembered from the first one.
  setenv("QV_TGROUP_OFF", "1", 1);
  EXPECT_EQ(mark_group_members(&block, group, 'n'), 0);
  EXPECT_EQ(block.slots[line].header->subordinate, 'n');
  EXPECT_EQ(block.slots[solid].header->subordinate, 'g');
  EXPECT_EQ(block.slots[vtx].header->subordinate, 'g');
  unsetenv("QV_TGROUP_OFF");
  EXPECT_EQ(mark_group_members(&block, group, 'n'), 0);
  EXPECT_EQ(block.slots[solid].header->subordinate, 'n');
  // Two refusals: a mark that is not accepted, and a start entity that is not a group.
  EXPECT_EQ(mark_group_members(&block, group, 'x'), -1);
  EXPECT_EQ(mark_group_members(&block, line, 'n'), -1);
}

// Millimetres per model unit: scaling inch geometry by 25.4 leaves millimetre units.
TEST_F(TransformRecords, DesignUnitFactorFollowsTheScale) {
  const int id = add(GCO_DESIGN, create_design(900, "P", 4, 0, 0, 25.4));
  EXPECT_EQ(move(id, diag(25.4, 25.4, 25.4)), 0);
  // The factor is divided by the scale, 25.4 / 25.4 = 1; multiplying would give 645.16.
  EXPECT_NEAR(rec<gco::design>(id)->unit_factor, 1.0, 1e-12);
}

TEST_F(TransformRecords, MassPropertiesClosedForm) {
  // The five values are volume, area and centroid. Under scale 2 they follow different powers: 3 *
  // 8 = 24, 5 * 4 = 20, and the centroid moves like a point, 2 * 1 + 10 = 12 in x and 2 in y and
  // z.
  double mp[5] = {3, 5, 1, 1, 1};
  transform_mprops(mp, diag(2, 2, 2, 10, 0, 0), 2.0);
  EXPECT_DOUBLE_EQ(mp[0], 24);
  EXPECT_DOUBLE_EQ(mp[1], 20);
  EXPECT_DOUBLE_EQ(mp[2], 12);
  EXPECT_DOUBLE_EQ(mp[3], 2);
  EXPECT_DOUBLE_EQ(mp[4], 2);
}

TEST_F(TransformRecords, MassPropertyAttributeReadAndStore) {
  const int big = add(GCO_CSOL, create_csol(0));
  std::vector<double> v21(21, 1.0);
  add_double_attribute_u(&block, big, 80001, "MPROPS", 21, v21.data());
  double mp[5];
  // An attribute with 21 values is neither read into the five-value array nor overwritten by the
  // store.
  EXPECT_EQ(get_solid_mprops(&block, big, mp), -1);
  EXPECT_EQ(store_mprops_attr(&block, big, mp, 5), -1);
  // Three values are not enough: replaced by a new five-value attribute at the end.
  const int small = add(GCO_CSOL, create_csol(0));
  const double three[3] = {1, 2, 3}, other = 7, five[5] = {1, 2, 3, 4, 5};
  add_double_attribute_u(&block, small, 80001, "MPROPS", 3, three);
  add_double_attribute_u(&block, small, 12, "OTHER", 1, &other);
  EXPECT_EQ(get_solid_mprops(&block, small, mp), -1);
  EXPECT_EQ(store_mprops_attr(&block, small, five, 5), 0);
  attributes* a = block.slots[small].attrs;
  // The count stays 2 because the short attribute is removed before the new one is appended. OTHER
  // moves up to index 0 and the new attribute follows at index 1, so indices kept from before the
  // store no longer fit.
  ASSERT_EQ(a->count, 2);
  EXPECT_EQ(a->items[1].code, 80001);
  EXPECT_EQ(a->items[1].count, 5);
  ASSERT_EQ(get_solid_mprops(&block, small, mp), 0);
  EXPECT_DOUBLE_EQ(mp[4], 5);
  // Not a solid type.
  const int pt = add(GCO_POINT, create_point(0));
  // The attribute is well formed with five values, so the refusal can only come from the entity's
  // type.
  add_double_attribute_u(&block, pt, 80001, "MPROPS", 5, five);
  EXPECT_EQ(get_solid_mprops(&block, pt, mp), -1);
}

TEST_F(TransformRecords, MirrorSwapsTheSidesOfSplitsOnly) {
  // Each operation takes three integers with its code first, so the codes stand at 0, 3, 6 and 9.
  // A mirror exchanges codes 4 and 5 and leaves 1 and 11 alone.
  const int32_t ops[12] = {4, 0, 0, 5, 0, 0, 1, 0, 0, 11, 0, 0}, opids[4] = {1, 2, 3, 4};
  const int id = add(GCO_CSOL, create_csol(2800, 4, ops, opids, 0, nullptr));
  EXPECT_EQ(move(id, diag(-1, 1, 1)), 0);
  const int32_t* o = rec<gco::csol>(id)->opers;
  EXPECT_EQ(o[0], 5);
  EXPECT_EQ(o[3], 4);
  EXPECT_EQ(o[6], 1);
  EXPECT_EQ(o[9], 11);
  // A plain translation must not swap again. The pointer o was taken before this move, so the last
  // check relies on the operations being edited in place.
  EXPECT_EQ(move(id, diag(1, 1, 1, 3, 0, 0)), 0);
  EXPECT_EQ(o[0], 5);
}

TEST_F(TransformRecords, DimensionAngleRules) {
  struct row {
    double in, out;
  };
  // Angles are reduced by half turns, 200 - 180 = 20 and 540 - 3 * 180 = 0. A value just short of
  // 180, such as 179.5, also becomes 0, so a line does not flip between two nearly equal
  // directions.
  for (const row& r : {row{200, 20}, row{179.5, 0}, row{540, 0}, row{90, 90}})
    EXPECT_DOUBLE_EQ(add_dim_angle_offset(r.in, 0), r.out) << r.in;
  EXPECT_NEAR(transform_dim_angle(z_rotation(90), 0), 90, 1e-9);
  // The mirror turns 30 into -30, reported as 330: this function keeps a full turn, unlike
  // add_dim_angle_offset, which folds to a half turn.
  EXPECT_NEAR(transform_dim_angle(diag(1, -1, 1), 30), 330, 1e-9);
}

// The hatch angle turns with the drawing in every quadrant (angles kept in [0, 180)).
TEST_F(TransformRecords, HatchAngleInEveryQuadrant) {
  struct row {
    double rotation, in, out;
  };
  // Each result is the sum of the two angles brought into the half turn: -60 + 30 = -30 gives 150,
  // 200 + 30 = 230 gives 50, and -150 + 10 = -140 gives 40.
  for (const row& r : {row{120, 30, 150}, row{-60, 30, 150}, row{200, 30, 50}, row{-150, 10, 40}, row{45, 100, 145}}) {
    SCOPED_TRACE(r.rotation);
    gco::xhatch* x = create_xhatch(-1);
    x->angle = r.in;
    const int id = add(GCO_XHATCH, x, 'd');
    EXPECT_EQ(transform_xhatch(z_rotation(r.rotation), &block, id), 0);
    EXPECT_NEAR(rec<gco::xhatch>(id)->angle, r.out, 1e-9);
  }
}

// Builds the smallest dimension these tests need: one text with a unit diagonal in its frame and
// one dimension line from (1, 1) to (3, 1). ntext and ngraphics must match the lengths of the
// arrays allocated beside them. base_angle is in radians.
gco::dimension2* flat_dimension(double base_angle) {
  gco::dimension2* d = create_dimension2(-1);
  d->dim_type = 9;
  d->sub_type = 0;
  d->ntext = 1;
  d->text = new gco::Gco_char_block2*[1];
  d->text[0] = create_dim2_char_block(0);
  for (int i = 0; i < 3; ++i) d->text[0]->orient[i][i] = 1;
  d->text[0]->params.base_angle = base_angle;
  d->ngraphics = 1;
  d->graphics = new gco::graphics*[1];
  d->graphics[0] = new gco::graphics();
  d->graphics[0]->dim_graphics.dim_line = {{1, 1}, {3, 1}};
  return d;
}

TEST_F(TransformRecords, PlainTextAngleIsReducedOnce) {
  // One full turn is subtracted, not as many as fit: 7 becomes about 0.717, but 13 becomes about
  // 6.717, which is still more than 2 * pi. The translation adds no angle of its own.
  for (double a : {7.0, 13.0}) {
    const int id = add(GCO_DIMENSION2, flat_dimension(a), 'd');
    EXPECT_EQ(move(id, diag(1, 1, 1, 1, 0, 0)), 0);
    EXPECT_NEAR(rec<gco::dimension2>(id)->text[0]->params.base_angle, a - 2 * kPi, 1e-12);
  }
}

TEST_F(TransformRecords, ModelDimensionUnderARigidMoveMovesOnlyItsFirstText) {
  gco::dimension2* d = flat_dimension(0);
  d->dim_type = 0;
  // 200 would become 20 if the half-turn rule were applied, so finding 200 again shows that the
  // angle was not touched. Likewise the dimension line stays at x = 1 while the text origin goes
  // from 0 to 5.
  d->dim_angle = 200;
  const int id = add(GCO_DIMENSION2, d, 'm');
  EXPECT_EQ(move(id, diag(1, 1, 1, 5, 0, 0)), 0);
  EXPECT_DOUBLE_EQ(d->text[0]->origin[0], 5.0);
  EXPECT_DOUBLE_EQ(d->graphics[0]->dim_graphics.dim_line.start.x, 1.0);
  EXPECT_DOUBLE_EQ(d->dim_angle, 200.0);
}

TEST_F(TransformRecords, ExtentsAttributeNeedsEightValues) {
  const int id = add(GCO_DIMENSION2, flat_dimension(0), 'd');
  const double six[6] = {1, 1, 2, 2, 3, 3};
  add_double_attribute_u(&block, id, 444445, "QV_ATTR_DIM_EXTENTS", 6, six);
  // The return value tells whether the attribute was transformed: 0 for the six values left alone,
  // 1 for the eight. In the second case values[2] is the x of the second corner, 2 * 2 + 10 = 14.
  EXPECT_EQ(transform_dim_extents_attr(diag(2, 2, 2), &block, id), 0);
  EXPECT_DOUBLE_EQ(block.slots[id].attrs->items[0].values[0].d, 1.0);
  const int id8 = add(GCO_DIMENSION2, flat_dimension(0), 'd');
  const double eight[8] = {1, 1, 2, 1, 2, 2, 1, 2};
  add_double_attribute_u(&block, id8, 444445, "QV_ATTR_DIM_EXTENTS", 8, eight);
  EXPECT_EQ(transform_dim_extents_attr(diag(2, 2, 2, 10, 0, 0), &block, id8), 1);
  EXPECT_DOUBLE_EQ(block.slots[id8].attrs->items[0].values[2].d, 14.0);
}

// Linked dimensions move with the first one, each once, even when the links loop.
TEST_F(TransformRecords, LinkedDimensionsMoveOnce) {
  const int a = add(GCO_DIMENSION2, flat_dimension(0), 'd');
  const int b = add(GCO_DIMENSION2, flat_dimension(0), 'd');
  // Each dimension names the other, so following the links comes back to the start. Both lines
  // must begin at 1 + 3 = 4; a second move would give 7, and following the loop without a check
  // would not end.
  add_int_attribute_u(&block, a, 30311, "LINK", b);
  add_int_attribute_u(&block, b, 30311, "LINK", a);
  EXPECT_EQ(move(a, diag(1, 1, 1, 3, 0, 0)), 0);
  EXPECT_DOUBLE_EQ(rec<gco::dimension2>(a)->graphics[0]->dim_graphics.dim_line.start.x, 4.0);
  EXPECT_DOUBLE_EQ(rec<gco::dimension2>(b)->graphics[0]->dim_graphics.dim_line.start.x, 4.0);
}

}  // namespace
