// Loose geometry of JT parts, read back from the stand-in: arc angles put in order and the
// wire's curve sampled against the circle, curve kinds, short arcs, line strips, which slots
// the writers take, point sets and their colours, cylinder and cone sets, type names.
// Slot ids are 100 + the gco id unless a case sets one.

#include "jt/geometry/jt_wireframe.h"

#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/point.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/geometry/jt_writers.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "support/jt_dump_geometry.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The search restarts one character after each hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Wireframe : ::testing::Test {
  gco_block block;
  JtkPart* part = nullptr;
  testsupport::run_log_capture log;
  void SetUp() override {
    reset_options();
    jtk_reset();
    progress_log.debug = 1;
    // Made straight after the reset, the part is entity #1. The dumps therefore show the first set
    // written after it as #2, and as #1 where a test has reset again without making a part.
    part = JtkEntityFactory::createPart(JtkString("p"), 0);
  }
  // Some tests switch global options such as brep_wire, so these are put back here and the next
  // test does not inherit them.
  void TearDown() override {
    free_gco_block(&block);
    jtk_reset();
    reset_options();
  }
  // With the identity matrix the arc lies in the plane z = 3, and angle a gives the point (1 + r
  // cos a, 2 + r sin a, 3). The checks on radius and end points rely on this.
  int arc(double r, double a0, double a1, char flag = 'n', int slot_id = -2) {
    const double centre[3] = {1, 2, 3};
    return fixtures::add_entity(&block, GCO_CONIC, flag, create_conic(200, centre, r, a0, a1, kIdentity), slot_id);
  }
  // The coordinates are flat x, y, z triples, so nine doubles make three points; a trailing
  // incomplete triple would be dropped by the division. The count must fit in 16 bits.
  int line_string(std::vector<double> pts, char flag = 'n', int slot_id = -2) {
    const int16_t n = static_cast<int16_t>(pts.size() / 3);
    return fixtures::add_entity(&block, GCO_STRING, flag, create_string({{300, n, pts.data()}, {304, 0, nullptr}}),
                                slot_id);
  }
  int point(double x, double y, double z, char flag = 'n', int slot_id = -2) {
    return fixtures::add_entity(&block, GCO_POINT, flag, create_point(100, x, y, z), slot_id);
  }
};

TEST_F(Wireframe, ArcAnglesArePutInOrderAndTheWireFollowsTheArc) {
  struct row {
    double a0, a1, want0, want1;
  };
  // In the first row the sweep misses a full turn by 0.00005, so it becomes exactly 0 to 2 pi and
  // the start at 0.2 is given up. In the second, 0.5 lies below 5.5 and gains one turn, giving
  // 6.783 and a sweep of about 1.283.
  const std::vector<row> rows = {
      {0.2, 0.2 + kTwoPi - 0.00005, 0.0, kTwoPi},  // nearly a full turn
      {5.5, 0.5, 5.5, 0.5 + kTwoPi},               // end before start
      {0.0, 9.0, 0.0, kTwoPi},                     // more than a turn
      {1.0, 5000.0, 0.0, kTwoPi},                  // far off
  };
  for (const row& r : rows) {
    // The dump must hold just this row's curve when it is looked up by type name below.
    jtk_reset();
    const int id = arc(2.0, r.a0, r.a1);
    JtkWire* out = nullptr;
    JtkWire* wire = WR_Curve_to_Wire(&block, id, &out);
    ASSERT_NE(wire, nullptr) << r.a0 << " " << r.a1;
    EXPECT_EQ(out, wire);
    // The expected angles are read from the record after the call: the ordering has to show in the
    // stored conic, not only in the curve made from it.
    const auto* c = static_cast<gco::conic*>(block.slots[id].record);
    EXPECT_NEAR(c->start_angle, r.want0, 1e-12) << r.a0 << " " << r.a1;
    EXPECT_NEAR(c->end_angle, r.want1, 1e-12) << r.a0 << " " << r.a1;
    const jtdump::nurbs n = jtdump::only("XYZCurve");
    EXPECT_EQ(n.curve_kind, 2);
    Handle(Geom_BSplineCurve) g = jtdump::occt_curve(n);
    // Nine samples, both ends included. Distance from the centre holds for any piece of the
    // circle, so the end points are compared with the wanted angles separately.
    for (int k = 0; k <= 8; ++k) {
      const double t = g->FirstParameter() + (g->LastParameter() - g->FirstParameter()) * k / 8;
      const gp_Pnt p = g->Value(t);
      EXPECT_NEAR(std::hypot(p.X() - 1, p.Y() - 2), 2.0, 1e-9);
      EXPECT_NEAR(p.Z(), 3.0, 1e-12);
    }
    const gp_Pnt s = g->Value(g->FirstParameter()), e = g->Value(g->LastParameter());
    EXPECT_NEAR(s.X(), 1 + 2 * std::cos(r.want0), 1e-9);
    EXPECT_NEAR(s.Y(), 2 + 2 * std::sin(r.want0), 1e-9);
    EXPECT_NEAR(e.X(), 1 + 2 * std::cos(r.want1), 1e-9);
    EXPECT_NEAR(e.Y(), 2 + 2 * std::sin(r.want1), 1e-9);
  }
}

TEST_F(Wireframe, TinyArcIsIgnored) {
  // Radius 1e-5 times a sweep of 1 radian gives a length of 0.00001, which the log prints with six
  // decimals.
  const int id = arc(1e-5, 0.0, 1.0);
  EXPECT_EQ(WR_Curve_to_Wire(&block, id, nullptr), nullptr);
  EXPECT_TRUE(log.has("Ignoring GCO_ID " + std::to_string(id) + " : Arc length 0.000010\n")) << log.str();
  EXPECT_EQ(jtk_live_entities(), 1);  // the part only
}

TEST_F(Wireframe, StringKindsAndWireStyle) {
  const int line = line_string({0, 0, 0, 1, 0, 0});
  const int poly = line_string({0, 0, 0, 1, 0, 0, 1, 1, 0});
  add_int_attribute_u(&block, poly, 2, "LINE_TYPE", 3);
  for (int id : {line, poly}) {
    jtk_reset();
    JtkWire* wire = WR_Curve_to_Wire(&block, id, nullptr);
    ASSERT_NE(wire, nullptr);
    // Two points make a line, kind 1; three or more make a polyline, kind 0. The arcs above give
    // kind 2.
    EXPECT_EQ(jtdump::only("XYZCurve").curve_kind, id == line ? 1 : 0);
    const std::string dump = jtk_dump();
    EXPECT_NE(dump.find("Wire #" ), std::string::npos);
    EXPECT_NE(dump.find("(" + std::to_string(id) + ")"), std::string::npos) << dump;
  }
}

TEST_F(Wireframe, LineStripsAreBlackAndHoldTheCurvesPoints) {
  const int poly = line_string({0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 5});
  const int circle = arc(3.0, 0.0, kTwoPi);
  JtkLineStripSet* out = nullptr;
  ASSERT_NE(WR_Curve_to_LineStrip(&block, poly, &out), nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(brep_options.surface_facet_tol, 0.001);
  std::string dump = jtk_dump();
  EXPECT_NE(dump.find("LineStripSet #2 (0, 3, 0)\n"), std::string::npos) << dump;
  // The 12 counts floats, not points: four points of three coordinates. The single [0 0 0] is the
  // black colour.
  EXPECT_NE(dump.find(".addPrimitive([0 0 0 1 0 0 1 1 0 1 1 5], 12, null, 0, [0 0 0], 3, null, 0)"),
            std::string::npos)
      << dump;
  // The circle's strip: every point on it, the chords within 0.001 of it.
  jtk_reset();
  JtkLineStripSet* set = WR_Curve_to_LineStrip(&block, circle, nullptr);
  ASSERT_NE(set, nullptr);
  const float* v = nullptr;
  int nv = 0;
  ASSERT_EQ(set->getVertices(0, v, nv), 1);
  // nv counts floats as well, so this asks for more than ten points.
  ASSERT_GT(nv, 3 * 10);
  for (int k = 0; k < nv / 3; ++k) EXPECT_NEAR(std::hypot(v[3 * k] - 1, v[3 * k + 1] - 2), 3.0, 1e-5);
  // Only the first chord is measured, in x and y since z is constant. Its greatest distance from
  // the circle is r - sqrt(r^2 - c^2/4); for r = 3 and 0.001 the chord may be about 0.155 long, or
  // some 122 chords to the full turn. The extra 1e-6 allows for float vertices.
  const double chord = std::hypot(v[3] - v[0], v[4] - v[1]);
  EXPECT_LE(3.0 - std::sqrt(9.0 - chord * chord / 4), 0.001 + 1e-6);
}

TEST_F(Wireframe, WritersTakeTheirSlots) {
  // Root curves: one at slot id 0, one at -1 (removed), one subordinate, one kept.
  const int at0 = line_string({0, 0, 0, 1, 0, 0}, 'n', 0);
  line_string({0, 0, 0, 2, 0, 0}, 'n', -1);
  const int member = line_string({0, 0, 0, 3, 0, 0}, 'g');
  const int kept = line_string({0, 0, 0, 4, 0, 0}, 'n');
  point(1, 1, 1);
  // A wire carries the entity's index in the block as its id, not the slot id, so the lists
  // compare directly with what line_string returned.
  auto wire_ids = [](JtkPart* p) {
    std::vector<int> ids;
    for (int k = 0; k < p->numWires(); ++k) ids.push_back(p->getWire(k)->getId());
    return ids;
  };
  // A detail of -1 means the whole block, and the count is then the number of slots. This walk
  // takes slot id 0 but neither slot id -1 nor the subordinate curve.
  add_curve_wires(&block, -1, block.count, nullptr, part);
  EXPECT_EQ(wire_ids(part), (std::vector<int>{at0, kept}));
  add_curve_line_strips(&block, -1, block.count, nullptr, part);
  EXPECT_EQ(part->numShapes(0), 1) << "slot id 0 is no line strip";
  // Starting from a value other than 0 shows that the writer itself sets the status.
  int status = -5;
  JtkPart* made = WR_Curves_to_JT_Part(&block, block.count, "curves", &status);
  EXPECT_EQ(status, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(wire_ids(made), (std::vector<int>{kept}));
  EXPECT_NE(made->getBrep(), nullptr);
  // The group writer skips the negative entry and the curve at slot id 0, and takes both member
  // ('g') and kept ('n').
  const int32_t members[] = {-4, member, kept, at0};
  const int detail = fixtures::add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 4, members));
  JtkPart* group = WR_Group_Curves_to_JT_Part(&block, detail, "group", nullptr);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(wire_ids(group), (std::vector<int>{member, kept}));
  // With brep_wire off the same two curves come out as line strip shapes, and the part gets no
  // Brep.
  jt_options.brep_wire = 0;
  JtkPart* strips = WR_Group_Curves_to_JT_Part(&block, detail, "strips", nullptr);
  EXPECT_EQ(strips->numShapes(0), 2);
  EXPECT_EQ(strips->getBrep(), nullptr);
  // In a detail the first count members with root flag 'g'.
  JtkPart* other = JtkEntityFactory::createPart(JtkString("q"), 0);
  // The negative entry uses up a place: a count of 2 reaches -4 and member, and kept is never
  // looked at.
  add_curve_wires(&block, detail, 2, nullptr, other);
  EXPECT_EQ(wire_ids(other), (std::vector<int>{member}));
  const std::string dump = jtk_dump();
  EXPECT_NE(dump.find("(\"curves\", 0) index"), std::string::npos) << dump;
  EXPECT_NE(dump.find(".setUnits(" + std::to_string(jt_run.unit_code) + ")"), std::string::npos) << dump;
}

TEST_F(Wireframe, PointSetsAndTheirColours) {
  point(1, 2, 3);
  const int red = point(4, 5, 6);
  point(7, 8, 9, 'g');
  // No point coloured: binding 0, no colours.
  JtkPointSet* plain = WR_Points_to_JT(&block, 1, nullptr);
  ASSERT_NE(plain, nullptr);
  std::string dump = jtk_dump();
  EXPECT_NE(dump.find("PointSet #2 (0, 0)\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find(".addPrimitive([1 2 3], 3, null, 0, null, 0, null, 0)"), std::string::npos) << dump;
  // One coloured: binding 1, the other black; the subordinate point is not taken.
  add_colour_attr(&block, red, 100, 0xFF0000);
  jtk_reset();
  JtkPointSet* set = WR_Points_to_JT(&block, block.count, nullptr);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->numPrimitives(), 2);
  dump = jtk_dump();
  EXPECT_NE(dump.find("PointSet #1 (0, 1)\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find(".addPrimitive([1 2 3], 3, null, 0, [0 0 0], 3, null, 0)"), std::string::npos) << dump;
  // Red sits in the high byte of the colour value, so 0xFF0000 becomes [1 0 0].
  EXPECT_NE(dump.find(".addPrimitive([4 5 6], 3, null, 0, [1 0 0], 3, null, 0)"), std::string::npos) << dump;
  // A binding query that fails: no colours.
  jtk_reset();
  // The colour attribute is still on the block, so the missing colours below come from the failed
  // query alone.
  ASSERT_EQ(jtk_fault("JtkPointSet::getBindings", 1, 0, 1), 1);
  WR_Points_to_JT(&block, block.count, nullptr);
  EXPECT_EQ(count_of(jtk_dump(), ", null, 0, null, 0, null, 0)"), 2) << jtk_dump();
}

TEST_F(Wireframe, PointAsReferencePointAndGroupPointPart) {
  while (block.count < 17) point(0.5, 0.5, 0.5, 'g');
  const int p17 = point(2.5, 3.5, 4.5, 'g');
  // Ids count up from 0, so padding to 17 entities makes the next id 17. The literal 17s in the
  // expected dump and log depend on it.
  ASSERT_EQ(p17, 17);
  const int32_t members[] = {p17, -1};
  const int detail = fixtures::add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 2, members));
  jt_options.create_point_as_ref_point = 1;
  int status = -5;
  JtkPart* made = WR_Group_Points_to_JT_Part(&block, detail, "pts", &status);
  EXPECT_EQ(status, 0);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->numShapes(0), 1);
  // As a reference point the primitive holds the entity id in all three coordinates; the real
  // position appears only in the log line checked below.
  EXPECT_NE(jtk_dump().find(".addPrimitive([17 17 17], 3, null, 0, null, 0, null, 0)"), std::string::npos)
      << jtk_dump();
  EXPECT_TRUE(log.has("Point 17 : 2.500000 : 3.500000 : 4.500000\n")) << log.str();
}

TEST_F(Wireframe, CylinderAndConePrimitives) {
  struct row {
    int kind;
    const char* params;
  };
  // The five parameters are the axis from base to top, (1, 2, 53) - (1, 2, 3) = (0, 0, 50),
  // followed by the two radii.
  for (const row& r : {row{4, "[0 0 50 10 4]"}, row{3, "[0 0 50 4 4]"}}) {
    jtk_reset();
    part = JtkEntityFactory::createPart(JtkString("p"), 0);
    gco::psol* p = create_psol(2600, r.kind);
    gco::prot* pr = create_prot(-1);
    const double base[3] = {1, 2, 3};
    for (int d = 0; d < 3; ++d) {
      pr->base_point[d] = base[d];
      pr->top_point[d] = base[d] + (d == 2 ? 50 : 0);
    }
    // Kind 3 leaves radius1 at 0 yet expects 4 for both radii, which shows that its radius comes
    // from radius2. Kind 4 uses the two as they are.
    pr->radius1 = r.kind == 4 ? 10 : 0;
    pr->radius2 = 4;
    p->prim = pr;
    const int id = fixtures::add_entity(&block, GCO_PSOL, 'n', p);
    // Colouring one kind only covers both outcomes in the loop: 255 is the low byte, blue, and the
    // uncoloured cone gets null.
    if (r.kind == 3) add_colour_attr(&block, id, 100, 255);
    int status = -5;
    WR_Prim_Cylinder_to_JT(&block, id, &status, part);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(part->numShapes(0), 1);
    const std::string dump = jtk_dump();
    EXPECT_NE(dump.find("CylinderSet #2 (1, 0)"), std::string::npos) << dump;
    const std::string colour = r.kind == 3 ? "[0 0 1], 3" : "null, 0";
    EXPECT_NE(dump.find(".addPrimitive([1 2 3], 3, " + std::string(r.params) + ", 5, " + colour + ")"),
              std::string::npos)
        << dump;
  }
}

TEST_F(Wireframe, TypeNames) {
  const int id = point(0, 0, 0);
  const int s = line_string({0, 0, 0, 1, 1, 1});
  block.slots[s].header->type = 48;  // a material: a type without a name
  progress_info("Entity");  // the plain printer follows the last printer's switch
  print_gco_type_name(&block.slots[id]);
  print_gco_type_name(&block.slots[s]);
  // Equal first and last positions mean the name was printed no more than once. They are also
  // equal when it is absent, so the next check is needed as well.
  EXPECT_EQ(log.str().find(" Point "), log.str().rfind(" Point ")) << log.str();
  EXPECT_NE(log.str().find(" Point "), std::string::npos) << log.str();
  EXPECT_NE(log.str().find(" Point  Unknown GCO Type 48 "), std::string::npos) << log.str();
  // Header and record must agree again before TearDown frees the block. The checks above are
  // EXPECT, which carry on after a failure; an ASSERT there could return before this line.
  block.slots[s].header->type = GCO_STRING;
}

}  // namespace
