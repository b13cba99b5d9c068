// Primitive solids and CSG histories under transforms, and the rewriting of the
// expressions that define their lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gco/records/cont_def.h"
#include "gco/records/csol.h"
#include "gco/records/feature_info.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "geometry/blocks/mass_properties.h"
#include "geometry/transforms/transform_psol_csg.h"
#include "support/log_capture.h"
#include "support/transform_cases.h"

namespace {

// One row of the table: scale_expression_string(expression, value, factor) must give exactly
// result, character for character.
struct expression_case {
  const char* expression;
  // Decides the result only when the expression is empty or null: 12.5 * 0.5 gives "6.25". With
  // "r1" the value 2 leaves no trace in the output.
  double value;
  double factor;
  const char* result;
};

// The first block restates the rules as they stand; the second holds the mended cases,
// where the factor multiplies only part of the expression.
TEST(ScaleExpressionString, RewriteTable) {
  // A trailing constant is dropped when it and the factor multiply to 1, as 0.5 * 2 or -1 * -1.
  // The 0.55, -1.5 and -10 rows catch a match on leading characters alone, and "**" must not pass
  // for a product. In a definition such as "p4=12.5" that does not cancel, the name to the left of
  // "=" is scaled instead.
  const expression_case cases[] = {
      {"p12=p3*0.5", 1, 2, "p3"},
      {"p3*0.5", 1, 2, "p3"},
      {"p3*0.55", 1, 2, "(p3*0.55)*2"},
      {"p3**0.5", 1, 2, "(p3**0.5)*2"},
      {"p4=12.5", 12.5, 25.4, "p4*25.4"},
      {"p7+1", 1, 1000, "(p7+1)*1000"},
      {"p2*-1", 1, -1, "p2"},
      {"p2*-1.5", 1, -1, "(p2*-1.5)*-1"},
      {"p2*-10", 1, -1, "(p2*-10)*-1"},
      {"", 12.5, 0.5, "6.25"},
      {nullptr, 3, 0.0393700787, "0.1181102361"},
      {"r1", 2, 0.0393700787, "(r1)*0.0393701"},
      // Mended: only a factor of the whole right-hand side is cancelled.
      {"a+b*0.5", 1, 2, "(a+b*0.5)*2"},
      {"a*0.5+b", 1, 2, "(a*0.5+b)*2"},
      {"p3*0.5e2", 1, 2, "(p3*0.5e2)*2"},
      {"q=a-b*-1", 1, -1, "q*-1"},
      {"(a+b)*0.5", 1, 2, "(a+b)"},
      {"a*b*0.5", 1, 2, "a*b"},
      {"-a*0.5", 1, 2, "-a"},
      {"1e-3*p*0.5", 1, 2, "1e-3*p"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports each failing row with its inputs.
  for (const expression_case& c : cases)
    EXPECT_EQ(scale_expression_string(c.expression, c.value, c.factor), c.result)
        << (c.expression ? c.expression : "(null)") << " times " << c.factor;
}

// Gives a record its own writable string from new[], with one extra char for the terminator. The
// argument must not be null, since strlen reads it.
char* text_copy(const char* s) {
  char* out = new char[std::strlen(s) + 1];
  std::strcpy(out, s);
  return out;
}

gco::feature_info* feature_at(double x, double y, double z) {
  gco::feature_info* f = create_feature_info(0);
  f->location[0] = x;
  f->location[1] = y;
  f->location[2] = z;
  f->direction[2] = 1;
  return f;
}

// Radius 3 and height 4 with the top point at z = 4, so lengths, expressions and points can be
// checked separately. The prim is a gco::prot, which the tests rely on when they cast it back.
gco::psol* cylinder_primitive(const char* radius_exp) {
  gco::psol* p = create_psol(2600, 3);
  auto* r = new gco::prot();
  r->feature = feature_at(0, 0, 0);
  r->top_point[2] = 4;
  r->radius1_exp = text_copy("0.0");
  r->radius1 = 0;
  r->radius2 = 3;
  r->radius2_exp = text_copy(radius_exp);
  r->height = 4;
  r->height_exp = text_copy("h1");
  p->prim = r;
  return p;
}

// The mirror flips x only, which makes the determinant of r negative. The scale is passed apart
// from r, and the translation is not multiplied by it: with s = 2 and tx = 1 the origin lands at x
// = 1.
gco_transform scaled(double s, double tx = 0, double ty = 0, double tz = 0, bool mirror = false) {
  const double r[9] = {mirror ? -1.0 : 1.0, 0, 0, 0, 1, 0, 0, 0, 1};
  const double t[3] = {tx, ty, tz};
  return make_gco_transform(r, s, t);
}

// Derives R and s from M, so the three arguments of transform_psol cannot disagree.
int apply_psol(gco::psol** p, const gco_transform& M) {
  gco_transform R;
  double s = 0;
  derive_transform_values(M, &R, &s, nullptr);
  return transform_psol(M, R, s, p);
}

class PsolTransform : public tcase::BlockTest {};

TEST_F(PsolTransform, LengthsAndExpressionsScaleBeyondTheThreshold) {
  gco::psol* p = cylinder_primitive("r1");
  EXPECT_EQ(apply_psol(&p, scaled(2, 1, 0, 0)), 0);
  auto* r = static_cast<gco::prot*>(p->prim);
  EXPECT_DOUBLE_EQ(r->radius2, 6);
  EXPECT_STREQ(r->radius2_exp, "(r1)*2");
  EXPECT_STREQ(r->height_exp, "(h1)*2");
  EXPECT_DOUBLE_EQ(r->top_point[2], 8);
  EXPECT_DOUBLE_EQ(r->feature->location[0], 1);
  free_psol(&p);
  // Within 1e-4 of 1 the sizes stay while the points still move.
  p = cylinder_primitive("r1");
  // 1.00005 is 0.00005 away from 1, under the threshold, so the radius stays 3 instead of becoming
  // 3.00015.
  EXPECT_EQ(apply_psol(&p, scaled(1.00005, 0, 0, 2)), 0);
  r = static_cast<gco::prot*>(p->prim);
  EXPECT_DOUBLE_EQ(r->radius2, 3);
  EXPECT_STREQ(r->radius2_exp, "r1");
  // The helper leaves base_point unset, so the expected 2 is the translation added to a starting z
  // of 0.
  EXPECT_NEAR(r->base_point[2], 2, 1e-12);
  free_psol(&p);
}

TEST_F(PsolTransform, MirroredVaseAndPrism) {
  gco::psol* vase = create_psol(2600, 6);
  auto* v = new gco::prswp();
  v->feature = feature_at(0, 0, 0);
  v->angle1 = 0;
  v->angle1_exp = text_copy("a0");
  v->angle2 = 90;
  v->angle2_exp = text_copy("a1");
  v->offset1_exp = text_copy("0.0");
  v->offset2_exp = text_copy("0.0");
  v->axis_dir[2] = 1;
  vase->prim = v;
  EXPECT_EQ(apply_psol(&vase, scaled(1, 0, 0, 0, true)), 0);
  // Mirroring negates both angles and swaps them, so 0..90 becomes -90..0 and angle1 stays the
  // smaller. The expressions must swap with their values: angle1 now comes from a1.
  EXPECT_DOUBLE_EQ(v->angle1, -90);
  EXPECT_DOUBLE_EQ(v->angle2, 0);
  EXPECT_STREQ(v->angle1_exp, "(a1)*-1");
  EXPECT_STREQ(v->angle2_exp, "(a0)*-1");
  free_psol(&vase);

  gco::psol* prism = create_psol(2600, 8);
  auto* s = new gco::plswp();
  s->feature = feature_at(0, 0, 0);
  s->direction[0] = 1;
  s->limit1 = 0;
  s->limit1_exp = text_copy("0.0");
  s->limit2 = 10;
  s->limit2_exp = text_copy("len");
  s->offset1_exp = text_copy("0.0");
  s->offset2_exp = text_copy("0.0");
  s->taper_angle_exp = text_copy("0.0");
  s->frame1[0] = 1;
  s->frame2[0] = 2;
  prism->prim = s;
  EXPECT_EQ(apply_psol(&prism, scaled(1, 0, 0, 0, true)), 0);
  // The direction is mirrored to -x and then reversed with the limits.
  EXPECT_DOUBLE_EQ(s->direction[0], 1);
  // With the direction back at +x, the extent 0..10 has to become -10..0 to cover the mirrored
  // solid.
  EXPECT_DOUBLE_EQ(s->limit1, -10);
  EXPECT_DOUBLE_EQ(s->limit2, 0);
  // The frames swap along with the limits: x = 1 and 2 mirror to -1 and -2, and the second then
  // becomes frame1.
  EXPECT_DOUBLE_EQ(s->frame1[0], -2);
  EXPECT_DOUBLE_EQ(s->frame2[0], -1);
  free_psol(&prism);
}

TEST_F(PsolTransform, FeatureKindsWarnAndUnsupportedKindsFail) {
  testlog::captured_log log;
  gco::psol* hole = create_psol(2600, 16);
  auto* h = new gco::phole();
  h->feature = feature_at(1, 0, 0);
  hole->prim = h;
  // This kind only warns: the call still returns 0 and the feature moves by 5 in y.
  EXPECT_EQ(apply_psol(&hole, scaled(1, 0, 5, 0)), 0);
  EXPECT_DOUBLE_EQ(h->feature->location[1], 5);
  const std::string text = log.text();
  EXPECT_NE(text.find("Transformation of Feature Primitives not supported"), std::string::npos);
  EXPECT_NE(text.find(" type 16"), std::string::npos);
  free_psol(&hole);
  gco::psol* thick = create_psol(2600, 31);
  EXPECT_EQ(apply_psol(&thick, scaled(2)), -1);
  // Reads the log again because text was taken before this second call.
  EXPECT_NE(log.text().find("Unsupported primitive type for transformation"), std::string::npos);
  free_psol(&thick);
}

TEST_F(PsolTransform, CsgSplitToolsAndOperands) {
  add(GCO_POINT, create_point(0));
  const double org[3] = {0, 0, 1}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane = add(GCO_PLANE, create_plane(2500, 0, 0, 1, -1, org, u, v));
  const int surf = add(GCO_PSURFACE, create_psurface(-1));
  const int cyl = add(GCO_PSOL, cylinder_primitive("r"));
  const int vol = add(GCO_PSOL, create_psol(2600, 14));
  // Each operation takes three entries, a code followed by two operand slots with 0 for an unused
  // one, and opids has one entry per operation. The volume under code 12 does not make the call
  // fail, while under code 1 below it does.
  const int32_t ops[12] = {4, plane, cyl, 5, surf, 0, 11, cyl, 0, 12, vol, 0}, opids[4] = {1, 2, 3, 4};
  gco::csol* cs = create_csol(2800, 4, ops, opids, 0, nullptr);
  const gco_transform M = scaled(1, 0, 0, 5);
  gco_transform R;
  double s = 0;
  derive_transform_values(M, &R, &s, nullptr);
  EXPECT_EQ(transform_csol(M, R, s, &cs, &block), 0);
  // The plane z = 1 satisfies normal * point + d = 0 with d = -1, so a shift of 5 must change org
  // and d together.
  EXPECT_DOUBLE_EQ(rec<gco::plane>(plane)->org[2], 6);
  EXPECT_DOUBLE_EQ(rec<gco::plane>(plane)->d, -6);
  EXPECT_DOUBLE_EQ(rec<gco::psurface>(surf)->rows[0][2], 5);
  // The cylinder is named by two operations but may move only once: 4 + 5 = 9, not 14.
  EXPECT_DOUBLE_EQ(static_cast<gco::prot*>(rec<gco::psol>(cyl)->prim)->top_point[2], 9);
  // Fillets move nothing; a volume operand is refused.
  const int32_t ops2[6] = {11, cyl, 0, 1, vol, 0}, opids2[2] = {1, 2};
  gco::csol* cs2 = create_csol(2800, 2, ops2, opids2, 0, nullptr);
  testlog::captured_log log;
  EXPECT_EQ(transform_csol(M, R, s, &cs2, &block), -1);
  EXPECT_NE(log.text().find(" type volume"), std::string::npos);
  EXPECT_DOUBLE_EQ(static_cast<gco::prot*>(rec<gco::psol>(cyl)->prim)->top_point[2], 9);
  free_csol(&cs);
  free_csol(&cs2);
}

}  // namespace
