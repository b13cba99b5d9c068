// Routed grouping on small blocks: NFIG reference points, figures dissolved into groups placed
// by their dittos, route trees with bend breakpoints and label points, unrouted groups.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dbio/src/rezur/routed/routed_grouping.h"
#include "dbio/src/rezur/tests/support/gco_slots.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/text.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/conic_eval.h"

namespace {

using pt = std::vector<double>;
constexpr double kPi = 3.14159265358979323846;
constexpr int kNlines = 7032009;
constexpr int kNodes = 170209;
// The number of times a line carries this property decides how many breakpoints are expected: none
// without it, one for one, two for two.
constexpr int kBend = 47127;
// Default code for prop. The tests look for it again on label points to show that the label's
// attributes were copied.
constexpr int kSize = 47113;

// Placement of the figure tests: p' = s p R + T with R a quarter turn about z (by rows).
constexpr double kRot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
constexpr double kScale = 2.0;
constexpr double kMove[3] = {10, 20, 30};

// Row vector convention: coordinate j sums p[i] times row i, column j of kRot, is then scaled,
// then moved. {1, 0, 0} turns to (0, 1, 0), doubles to (0, 2, 0) and lands at (10, 22, 30).
pt placed(const pt& p) {
  pt q(3);
  for (int j = 0; j < 3; ++j)
    q[j] = kScale * (p[0] * kRot[j] + p[1] * kRot[3 + j] + p[2] * kRot[6 + j]) + kMove[j];
  return q;
}

// Two numberings run side by side. The makers take a MIPTR, kept as the slot's id, and return the
// slot index, which the log calls the GCO id. Detail members and a ditto's target are slot
// indices, while route tables, node links and figure names use MIPTRs.
class RoutedGrouping : public rezur_test::logged_block_test {
 protected:
  // The mark ends up as the header's subordinate flag: 'n' is free, 'g' already belongs to
  // something. The check is an EXPECT because gtest's ASSERT macros need a function that returns
  // void.
  int slot(int miptr, int type, void* record, char mark = 'n', char realm = 'm') {
    const int at = rezur_test::append_test_slot(&block_, miptr, type, record, 7, realm, mark);
    EXPECT_GE(at, 0);
    return at;
  }
  // Most makers call this because grouping passes over an entity that has no attributes; the tests
  // that want such an entity call slot directly.
  void prop(int id, int code = kSize, double v = 50.0) { attach_double_attr(&block_, id, code, "P", v); }
  int point(int miptr, const pt& p, char mark = 'n') {
    const int at = slot(miptr, GCO_POINT, create_point(101, p.data()), mark);
    prop(at);
    return at;
  }
  // p is a flat x, y, z list, so its length has to be a multiple of three: six values give two
  // points.
  int line(int miptr, const pt& p, char mark = 'n') {
    const int at = slot(miptr, GCO_STRING,
                        create_string({gco::string_item{301, (int)p.size() / 3, p.data()},
                                       gco::string_item{304, 0, nullptr}}),
                        mark);
    prop(at);
    return at;
  }
  int spline(int miptr) {
    const double p[12] = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1};
    const int at = slot(miptr, GCO_PCURVE, create_pcurve(700, 1, 3, p));
    prop(at);
    return at;
  }
  // A full turn in a plane of constant z. Unlike point, line and solid it attaches no property,
  // and dissolving a figure still names and hides it.
  int circle(int miptr, const pt& centre, double r, char mark) {
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return slot(miptr, GCO_CONIC, create_conic(200, centre.data(), r, 0.0, 2 * kPi, id), mark);
  }
  int solid(int miptr, char mark = 'n') {
    const int at = slot(miptr, GCO_BSOLID, create_bsolid(0), mark);
    prop(at);
    return at;
  }
  // The members are slot indices, so they must be appended before the detail. A null tag leaves
  // the TAG off altogether, which is the case of a figure whose reference point stays unnamed.
  int detail(int miptr, const std::vector<int32_t>& members, const char* tag) {
    const int at = slot(miptr, GCO_DETAIL, create_detail(2700, (int)members.size(), members.data()));
    if (tag) add_tag_attr(&block_, at, tag);
    return at;
  }
  // The twelve values are the nine of the rotation by rows, then the three of the move; the scale
  // travels apart from them. The property with code 11 lets a test recognise a copy of the ditto's
  // attributes.
  int ditto(int miptr, int det) {
    double t[12];
    for (int k = 0; k < 9; ++k) t[k] = kRot[k];
    for (int k = 0; k < 3; ++k) t[9 + k] = kMove[k];
    const int at = slot(miptr, GCO_DITTO, create_ditto(2710, det, kScale, t));
    prop(at, 11, 1.0);
    return at;
  }
  // Character codes are passed as integers so that a test can mix in values that are not
  // printable, such as 1 and 200.
  int text(int miptr, const pt& origin, const std::vector<int32_t>& codes) {
    gco::text* t = create_text(-1);
    for (int k = 0; k < 3; ++k) t->origin[k] = origin[k];
    add_text_line(t, (int)codes.size(), codes.data());
    const int at = slot(miptr, GCO_TEXT, t);
    prop(at);
    return at;
  }
  // A dimension2 of the kind (9 text) with the variant code sub_type (-1 as the reader makes texts).
  int dimension(int miptr, int dim_type, const pt& origin, const double* orient, const char* chars,
                int sub_type = -1) {
    gco::dimension2* d = create_dimension2(-1);
    d->dim_type = dim_type;
    d->sub_type = sub_type;
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (int k = 0; k < 3; ++k) t->origin[k] = origin[k];
    // Index k runs along the rows: k = 5 fills row 1, column 2.
    for (int k = 0; k < 9; ++k) t->orient[k / 3][k % 3] = orient[k];
    gco::stxt* st = create_dim2_text(0);
    // Widens each character to one 32 bit code. The length comes from std::string, so the closing
    // zero is not among the codes.
    std::vector<int32_t> codes(chars, chars + std::string(chars).size());
    set_stxt_codes(st, (int)codes.size(), codes.data());
    append_dim2_stxt(t, st);
    append_dim2_text(d, t);
    const int at = slot(miptr, GCO_DIMENSION2, d);
    prop(at);
    return at;
  }

  // The result of the look-up is dropped, so an entity without a TAG reads as an empty string and
  // can be compared like the rest.
  std::string tag(int id) {
    std::string t;
    get_tag_attr(&block_, id, t);
    return t;
  }
  // Also works on a dissolved ditto: its slot keeps a header, with type 0, while its record is
  // null.
  const entity_header& head(int id) { return *block_.slots[id].header; }
  // Serves details and groups alike, since both keep their members in a gco::detail record.
  std::vector<int> members(int group) {
    const auto* g = static_cast<const gco::detail*>(block_.slots[group].record);
    return std::vector<int>(g->ent_ids, g->ent_ids + g->num_ents);
  }
  // The group named name (first in slot order), -1 when none.
  int group(const std::string& name) {
    for (int i = 0; i < block_.count; ++i)
      if (block_.slots[i].header && block_.slots[i].header->type == GCO_GROUP && tag(i) == name) return i;
    return -1;
  }
  pt xyz(int id) {
    const auto* p = static_cast<const gco::point*>(block_.slots[id].record);
    return {p->x, p->y, p->z};
  }
  // A tolerance of 0 asks for equal values, which is how the extended figure is shown not to have
  // moved at all.
  void expect_at(int id, const pt& want, double tol = 1e-12) {
    const pt got = xyz(id);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << "gco id " << id << " axis " << k;
  }
  // Header (type, layer, realm, first flag, visible, group mark) as a text, for one compare.
  std::string flags(int id) {
    const entity_header& h = head(id);
    return std::to_string(h.type) + "," + std::to_string(h.layer) + "," + h.realm + h.status_flag + h.visible +
           h.subordinate;
  }
  // A code that is present is reported as -2, so the result is compared with that value and not
  // used as a truth value.
  bool has_code(int id, int code) { return has_attr_code(&block_, id, code) == -2; }
};

// Of the five dittos only 55 and 56 get a reference point. The other three each miss one
// condition: slot id 1, no attributes, and realm 'd'.
TEST_F(RoutedGrouping, ReferenceSetNamesPointsAndDetails) {
  const int p = point(0, {1, 2, 3}, 'g');
  const int det = detail(0, {p}, "V");
  ditto(55, det);
  const int bare = detail(0, {}, nullptr);
  const int untagged = ditto(56, bare);
  ditto(1, det);  // slot id 1: no point
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  slot(57, GCO_DITTO, create_ditto(2710, det, 1.0, identity));  // no attributes
  const int drawing = ditto(58, det);
  block_.slots[drawing].header->realm = 'd';
  // New entities are appended, so the count before the call is the slot of the first one made: the
  // two points come at before and before + 1, their group at before + 2.
  const int before = block_.count;

  // Starts as neither a slot nor the -1 that means no group, so the later compare proves that the
  // call wrote it.
  int nfigs = -2;
  ASSERT_EQ(make_nfig_reference_set(&block_, &nfigs), 2) << log();
  const int ref = before, ref2 = before + 1;
  EXPECT_EQ(flags(ref), "1,1,myyg");
  EXPECT_EQ(block_.slots[ref].id, 55);
  // The point sits at the ditto's move alone; the scale and the turn have no part in it.
  expect_at(ref, {10, 20, 30});
  // The name is made of "Nfigure", the ditto's MIPTR and the detail's TAG "V", and it is written
  // back to the detail as well, so point and figure can be matched by name.
  EXPECT_EQ(tag(ref), "Nfigure55-V");
  EXPECT_EQ(tag(det), "Nfigure55-V");
  EXPECT_TRUE(has_code(ref, 11));  // a copy of the ditto's attributes
  double m[12];
  // n goes in as the room in m and comes back as the number of values found.
  int n = 12, index = -1;
  ASSERT_EQ(find_attr_by_code(&block_, ref, 444447, &index), 0);
  ASSERT_EQ(get_attr_doubles(&block_, ref, index, &n, m), 0);
  ASSERT_EQ(n, 12);
  EXPECT_EQ(std::string(slot_attributes(&block_, ref)->items[index].name), "MATRIX");
  EXPECT_EQ(slot_attributes(&block_, ref)->items[index].flag, 'u');
  // Compared exactly because the values are copied, not computed. They are the bare rotation: the
  // scale of 2 is not multiplied in.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(m[k], kRot[k]);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(m[9 + k], kMove[k]);

  // The figure whose detail has no TAG still gets its point, unnamed.
  EXPECT_EQ(block_.slots[ref2].id, 56);
  EXPECT_EQ(tag(ref2), "");
  EXPECT_EQ(tag(bare), "");
  EXPECT_EQ(block_.slots[untagged].header->type, GCO_DITTO);

  ASSERT_EQ(nfigs, before + 2);
  EXPECT_EQ(tag(nfigs), "NFIGS");
  EXPECT_EQ(flags(nfigs), "45,0,mnyn");
  EXPECT_EQ(block_.slots[nfigs].id, 0);
  EXPECT_EQ(static_cast<gco::detail*>(block_.slots[nfigs].record)->rec_type, GCO_GROUP);
  EXPECT_EQ(members(nfigs), (std::vector<int>{ref, ref2}));
  const std::string l = log();
  EXPECT_NE(l.find("create NFIGS reference set\n"), std::string::npos);
  EXPECT_NE(l.find("reference point GCOID " + std::to_string(ref) + " added for NFIG MIPTR 55 name Nfigure55-V\n"),
            std::string::npos);
  EXPECT_NE(l.find("group containing NFIGS references was created\n"), std::string::npos);
}

TEST_F(RoutedGrouping, ReferenceSetWithoutFiguresMakesNoGroup) {
  point(3, {0, 0, 0});
  // Set to 0, a valid slot index, so that the -1 checked below must come from the call.
  int nfigs = 0;
  EXPECT_EQ(make_nfig_reference_set(&block_, &nfigs), 0);
  EXPECT_EQ(nfigs, -1);
  EXPECT_EQ(block_.count, 1);
}

// Members placed by the ditto (checked against the placement in closed form), named with
// the POINT counter running through circles, hidden; the ditto's slot emptied.
TEST_F(RoutedGrouping, DissolvedFigurePlacesAndNamesItsMembers) {
  const pt c0 = {1, 2, 3}, p1 = {4, -1, 0.5}, a = {0, 0, 0}, b = {3, 4, 0}, p2 = {-2, 0, 1};
  const int circ = circle(0, c0, 1.5, 'g');
  const int q1 = point(0, p1, 'g');
  const int str = line(0, {a[0], a[1], a[2], b[0], b[1], b[2]}, 'g');
  const int q2 = point(0, p2, 'g');
  const int det = detail(60, {circ, q1, str, q2}, "VALVE");
  const int fig = ditto(60, det);

  ASSERT_EQ(dissolve_nfig_ditto(&block_, fig), det) << log();
  // Looked for apart from the return value, since the log is where a member that failed to
  // transform would show.
  EXPECT_EQ(log().find("Error in detail transformation"), std::string::npos) << log();
  expect_at(q1, placed(p1));
  expect_at(q2, placed(p2));
  const auto* s = static_cast<const gco::string*>(block_.slots[str].record);
  const pt pa = placed(a), pb = placed(b);
  // a goes to (10, 20, 30) and b to (2, 26, 30): the segment of length 5 becomes one of length 10,
  // as the scale asks.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(s->sections[0].points[k], pa[k], 1e-12);
    EXPECT_NEAR(s->sections[0].points[3 + k], pb[k], 1e-12);
  }
  // Samples of the moved circle lie on the image circle: centre placed(c0), radius s r, in
  // the plane whose normal is z R.
  const auto* cc = static_cast<const gco::conic*>(block_.slots[circ].record);
  // Only distance and plane are checked at these parameters, so the test does not depend on where
  // the moved circle starts or which way it runs.
  const double u[4] = {0.0, 0.7, 2.0, 4.5};
  double q[12];
  ASSERT_EQ(eval_conic_points(cc, 4, u, 0, q), 0);
  const pt centre = placed(c0);
  for (int i = 0; i < 4; ++i) {
    const double d[3] = {q[3 * i] - centre[0], q[3 * i + 1] - centre[1], q[3 * i + 2] - centre[2]};
    // The centre (1, 2, 3) goes to (6, 22, 36) and the radius 1.5 to 3. A turn about z keeps the
    // normal along z, so the samples have no offset in z.
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), kScale * 1.5, 1e-9);
    EXPECT_NEAR(d[2], 0.0, 1e-9);
  }

  // The circle takes number 0 without using up a point number: the first point after it is POINT1,
  // just as in the figures below that hold no circle.
  EXPECT_EQ(tag(circ), "CIRCLE0");
  EXPECT_EQ(tag(q1), "POINT1");
  EXPECT_EQ(tag(str), "LINE1");
  EXPECT_EQ(tag(q2), "POINT2");
  for (int m : {circ, q1, str, q2}) EXPECT_EQ(head(m).visible, 'n');
  // The detail becomes the group in place. Header type and record type change together, and the
  // member list keeps its slots and its order.
  EXPECT_EQ(head(det).type, GCO_GROUP);
  EXPECT_EQ(static_cast<gco::detail*>(block_.slots[det].record)->rec_type, GCO_GROUP);
  EXPECT_EQ(head(det).subordinate, 'g');
  EXPECT_EQ(members(det), (std::vector<int>{circ, q1, str, q2}));
  // The slot is emptied, not removed, so the slot indices held by other entities and by this test
  // stay valid.
  EXPECT_EQ(head(fig).type, 0);
  EXPECT_EQ(block_.slots[fig].id, -1);
  EXPECT_EQ(block_.slots[fig].record, nullptr);
}

// An extended NFIG keeps its members where they are; solids are named after the figure and
// stay visible.
TEST_F(RoutedGrouping, ExtendedFigureIsNotMoved) {
  const pt p = {4, -1, 0.5};
  const int q = point(0, p, 'g');
  const int b0 = solid(0, 'g');
  const int b1 = solid(0, 'g');
  // The TAG already has its figure prefix here, and the solids' names are built on it as it
  // stands.
  const int det = detail(61, {b0, q, b1}, "Nfigure61-PUMP");
  // This attribute on the detail, not on the ditto, marks the figure as extended. Without it the
  // point would be moved to (12, 28, 31).
  add_text_attribute_u(&block_, det, 44444, "EXTENDED_NFIG", "EXTENDED_NFIG");
  const int fig = ditto(61, det);

  ASSERT_EQ(dissolve_nfig_ditto(&block_, fig), det);
  expect_at(q, p, 0.0);
  // Bodies have a count of their own from 0: the point between the two solids does not use up a
  // number.
  EXPECT_EQ(tag(b0), "Nfigure61-PUMP-body0");
  EXPECT_EQ(tag(b1), "Nfigure61-PUMP-body1");
  EXPECT_EQ(tag(q), "POINT1");
  EXPECT_EQ(head(b0).visible, 'y');
  EXPECT_EQ(head(b1).visible, 'y');
  EXPECT_EQ(head(q).visible, 'n');
}

// A ditto whose detail is gone (or already dissolved through another ditto) is left alone.
TEST_F(RoutedGrouping, DittoWithoutLiveDetailIsNotDissolved) {
  const int det = detail(62, {}, "A");
  const int first = ditto(62, det);
  const int second = ditto(63, det);
  const int dangling = ditto(64, 999);
  // Order matters: this call turns the detail into a group, so the second ditto, which was sound
  // until now, no longer refers to a detail.
  ASSERT_EQ(dissolve_nfig_ditto(&block_, first), det);
  EXPECT_EQ(dissolve_nfig_ditto(&block_, second), -1);
  EXPECT_EQ(dissolve_nfig_ditto(&block_, dangling), -1);
  EXPECT_EQ(dissolve_nfig_ditto(&block_, det), -1);  // not a ditto
  EXPECT_EQ(head(second).type, GCO_DITTO);
  EXPECT_EQ(head(dangling).type, GCO_DITTO);
  EXPECT_NE(log().find("NFIG DITTO gcoid " + std::to_string(dangling) + " MIPTR 64"), std::string::npos);
}

// The breakpoint of a bend: where the first segment's line meets the line back from the last
// point along the last segment. Corner C, directions u (in) and v (out).
TEST_F(RoutedGrouping, BendBreakpointAtTheCornerOfItsEndTangents) {
  // u and v have unit length, so the number given to at is a distance from the corner.
  const pt C = {5, -3, 7}, u = {1.0 / 3, 2.0 / 3, 2.0 / 3}, v = {0, 0.6, 0.8};
  auto at = [&](const pt& d, double s) { return pt{C[0] + s * d[0], C[1] + s * d[1], C[2] + s * d[2]}; };
  auto run = [&](const std::vector<pt>& pts) {
    pt flat;
    for (const pt& q : pts) flat.insert(flat.end(), q.begin(), q.end());
    return flat;
  };
  // The run comes in from 10 to 6 before C and leaves from 6 to 10 after it. m lies off both
  // tangents, so the five point case shows that inner points do not shift the result.
  const pt a0 = at(u, -10), a1 = at(u, -6), m = {C[0] + 1, C[1] + 1, C[2] - 2}, b1 = at(v, 6), b0 = at(v, 10);
  struct bend_case {
    const char* what;
    pt points;
    int occurrences;
    int breakpoints;
  };
  // Three points give no breakpoint although the middle one is the corner. In the last case all
  // four points lie on one line, so the end tangents have no single meeting point.
  const std::vector<bend_case> cases = {
      {"four points", run({a0, a1, b1, b0}), 1, 1},
      {"five points", run({a0, a1, m, b1, b0}), 1, 1},
      {"bend property twice", run({a0, a1, b1, b0}), 2, 2},
      {"three points", run({a0, C, b0}), 1, 0},
      {"no bend property", run({a0, a1, b1, b0}), 0, 0},
      {"parallel end tangents", run({a0, a1, at(u, 6), at(u, 10)}), 1, 0},
  };
  for (const bend_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty block so that slot numbers begin again at 0.
    free_gco_block(&block_);
    block_ = gco_block();
    const int cn = point(20, {0, 0, 0});
    const int nl = line(21, c.points);
    for (int k = 0; k < c.occurrences; ++k) prop(nl, kBend, 90.0);
    const int before = block_.count;
    // The table is indexed by MIPTR and holds the route number, or -1 for no route. It needs one
    // entry more than the highest MIPTR, here 22 for 21, which is passed as the third argument.
    std::vector<int> table(22, -1);
    table[20] = table[21] = 0;
    std::vector<int> routes;
    ASSERT_EQ(group_routes(&block_, table.data(), 21, 1, &routes), 0) << log();
    int made = 0;
    for (int i = before; i < block_.count; ++i) {
      if (head(i).type != GCO_POINT) continue;
      ++made;
      // Unlike a label point, a breakpoint is hidden: its visible flag is 'n'. It also takes the
      // MIPTR of the line it was derived from.
      EXPECT_EQ(flags(i), "1,1,myng");
      EXPECT_EQ(block_.slots[i].id, 21);
      EXPECT_TRUE(has_code(i, kBend));  // a copy of the line's attributes
      expect_at(i, C, 1e-9);
    }
    EXPECT_EQ(made, c.breakpoints);
    const int points = group("POINTS");
    ASSERT_GE(points, 0);
    // The node point comes first, then the breakpoints in the order they were made. The node also
    // ensures that a POINTS group exists in the cases without a breakpoint.
    std::vector<int> want = {cn};
    for (int i = before; i < before + c.breakpoints; ++i) want.push_back(i);
    EXPECT_EQ(members(points), want);
    if (c.breakpoints > 0) {
      EXPECT_NE(log().find("Breakpoint gcoid " + std::to_string(before) + " generated at location x=5,y=-3,z=7\n"),
                std::string::npos)
          << log();
    }
  }
}

// One route with every kind of member, and a second one named by the system kind.
TEST_F(RoutedGrouping, RouteTreeHoldsItsSubGroupsInOrder) {
  const int cn = point(10, {0, 0, 0});
  const int nl = line(11, {0, 0, 0, 100, 0, 0});
  const int body = solid(11);
  const int named_body = solid(11);
  set_tag_attr(&block_, named_body, "KEEP");
  const int figline = line(12, {0, 0, 0, 1, 0, 0});
  set_tag_attr(&block_, figline, "LINE3");  // a figure's member: not a route line
  const int sp = spline(13);
  const int figpt = point(14, {1, 1, 1});
  set_tag_attr(&block_, figpt, "POINT2");
  const int ref = point(15, {1, 1, 1});
  set_tag_attr(&block_, ref, "Nfigure15-X");
  const int fp = point(0, {1, 0, 0}, 'g');
  const int det = detail(15, {fp}, "Nfigure15-X");
  const int fig = ditto(15, det);
  // Codes 1 and 200 are dropped from the name and the space is kept, so these seven codes give
  // "A/B C".
  const int tx = text(16, {7, 8, 9}, {'A', '/', 1, 'B', 200, ' ', 'C'});
  const double turn[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  const int dm = dimension(17, 9, {1, 2, 3}, turn, "DN50");
  // Kind 4 with variant 9: a label is told by dim_type alone, so the 9 in sub_type must not bring
  // this one in.
  const int other_dim = dimension(17, 4, {1, 2, 3}, turn, "NO", 9);  // its variant code is no kind
  const int other = point(30, {5, 5, 5});
  const int unreached = point(31, {6, 6, 6});
  const int before = block_.count;

  std::vector<int> table(32, -1);
  for (int m : {10, 11, 12, 13, 14, 15, 16, 17}) table[m] = 0;
  table[30] = 1;
  std::vector<int> routes;
  // The 3 is the system kind and gives the name HARNESS; the piping test below passes 1 and gets
  // TUBE.
  ASSERT_EQ(group_routes(&block_, table.data(), 31, 3, &routes), 0) << log();
  ASSERT_EQ(routes.size(), 2u);

  const int tube = routes[0];
  EXPECT_EQ(tag(tube), "HARNESS0");
  EXPECT_EQ(flags(tube), "45,0,mnyn");
  const std::vector<int> subs = members(tube);
  ASSERT_EQ(subs.size(), 5u);
  // The sub-groups come in this fixed order, and one with no members is left out, as the second
  // route shows with its single sub-group.
  const char* names[5] = {"NLINES", "NSPLINES", "POINTS", "NFIGS", "LABEL"};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(tag(subs[k]), names[k]);
    EXPECT_EQ(flags(subs[k]), "45,0,mnyg");
  }
  EXPECT_EQ(members(subs[0]), (std::vector<int>{nl}));
  EXPECT_EQ(members(subs[1]), (std::vector<int>{sp}));
  EXPECT_EQ(members(subs[2]), (std::vector<int>{cn}));
  EXPECT_EQ(members(subs[3]), (std::vector<int>{det}));
  EXPECT_EQ(head(fig).type, 0);
  // Label points: the text's origin; the dimension's text position under its text matrix.
  const int tp = before, dp = before + 1;
  EXPECT_EQ(members(subs[4]), (std::vector<int>{tx, tp, dm, dp}));
  EXPECT_EQ(flags(tp), "1,1,myyg");
  expect_at(tp, {7, 8, 9});
  EXPECT_EQ(tag(tp), "A/B C");
  EXPECT_EQ(block_.slots[tp].id, 16);
  EXPECT_TRUE(has_code(tp, kSize));
  // Here each row of the matrix is multiplied with the origin: (0,0,1), (1,0,0) and (0,1,0) on (1,
  // 2, 3) give (3, 1, 2). The row vector rule of the ditto would give (2, 3, 1), so the two must
  // not be mixed up.
  expect_at(dp, {3, 1, 2});
  EXPECT_EQ(tag(dp), "DN50");
  EXPECT_EQ(block_.slots[dp].id, 17);
  for (int m : {nl, sp, cn, det, tx, tp, dm, dp}) EXPECT_EQ(head(m).subordinate, 'g');
  // These share MIPTRs with the route and still stay free: three are set apart by their TAGs, one
  // by its dimension kind, and the solid is only named.
  for (int m : {figline, figpt, ref, other_dim, body}) EXPECT_EQ(head(m).subordinate, 'n');

  EXPECT_EQ(tag(body), "HARNESS0-body0");
  EXPECT_EQ(tag(named_body), "KEEP");

  const int second = routes[1];
  EXPECT_EQ(tag(second), "HARNESS1");
  ASSERT_EQ(members(second).size(), 1u);
  EXPECT_EQ(members(members(second)[0]), (std::vector<int>{other}));
  EXPECT_EQ(head(unreached).subordinate, 'n');

  const std::string l = log();
  for (const char* line : {"sub-group containing NLINES references was created\n",
                           "sub-group containing NSPLINES references was created\n",
                           "sub-group containing POINTS references was created\n",
                           "sub-group containing NFIG references was created\n",
                           "sub-group containing LABEL references was created\n",
                           "group HARNESS0 containing ROUTE references was created\n"})
    EXPECT_NE(l.find(line), std::string::npos) << line;
}

TEST_F(RoutedGrouping, PipingRoutesAreTubesAndLongLabelsAreCut) {
  point(10, {0, 0, 0});
  // 300 printable codes against a limit of 255: the point's TAG keeps the first 255 and the log
  // tells of the cut.
  const int tx = text(11, {0, 0, 0}, std::vector<int32_t>(300, 'X'));
  std::vector<int> table(12, -1);
  table[10] = table[11] = 0;
  std::vector<int> routes;
  ASSERT_EQ(group_routes(&block_, table.data(), 11, 1, &routes), 0);
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_EQ(tag(routes[0]), "TUBE0");
  const int label = group("LABEL");
  ASSERT_GE(label, 0);
  const std::vector<int> pair = members(label);
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0], tx);
  EXPECT_EQ(tag(pair[1]), std::string(255, 'X'));
  EXPECT_NE(log().find("label MIPTR 11 has more than 255 printable characters"), std::string::npos) << log();
}

TEST_F(RoutedGrouping, UnroutedEntitiesAreGathered) {
  const int fp = point(0, {1, 0, 0}, 'g');
  const int det = detail(40, {fp}, "Nfigure40-V");
  const int fig = ditto(40, det);
  const int nl = line(41, {0, 0, 0, 1, 0, 0});
  const int sp = spline(42);
  const int tx = text(43, {3, 2, 1}, {'L', '1'});
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int dm = dimension(44, 9, {4, 5, 6}, id, "L2");
  const int pt1 = point(45, {0, 0, 1});
  // This point and the next three each fail one condition for being gathered: already in a group,
  // slot id 1, no attributes, realm 'd'.
  const int grouped = point(46, {0, 0, 2}, 'g');  // already in something
  const int mipt1 = point(1, {0, 0, 3});           // slot id 1
  const int bare = slot(47, GCO_POINT, create_point(100, 0.0, 0.0, 4.0));  // no attributes
  const int draw = point(48, {0, 0, 5});
  block_.slots[draw].header->realm = 'd';
  const int before = block_.count;

  ASSERT_EQ(group_unrouted_entities(&block_), 0) << log();
  const int nfigs = group("UNROUTED_NFIGS"), lines = group("UNROUTED_NLINES"),
            splines = group("UNROUTED_NSPLINES"), labels = group("UNROUTED_LABELS"),
            points = group("UNROUTED_POINTS");
  for (int g : {nfigs, lines, splines, labels, points}) {
    ASSERT_GE(g, before);
    EXPECT_EQ(flags(g), "45,0,mnyn");
  }
  EXPECT_EQ(members(nfigs), (std::vector<int>{det}));
  EXPECT_EQ(head(det).type, GCO_GROUP);
  EXPECT_EQ(head(fig).type, 0);
  EXPECT_EQ(block_.slots[fig].id, -1);
  expect_at(fp, placed({1, 0, 0}));
  EXPECT_EQ(tag(fp), "POINT1");
  EXPECT_EQ(members(lines), (std::vector<int>{nl}));
  EXPECT_EQ(members(splines), (std::vector<int>{sp}));
  // The list alternates each label with its point, so the labels stand at even places and their
  // points at odd ones.
  const std::vector<int> pairs = members(labels);
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0], tx);
  EXPECT_EQ(pairs[2], dm);
  expect_at(pairs[1], {3, 2, 1});
  EXPECT_EQ(tag(pairs[1]), "L1");
  expect_at(pairs[3], {4, 5, 6});
  EXPECT_EQ(tag(pairs[3]), "L2");
  // The figure's own point is not here either, since it was marked 'g' from the start.
  EXPECT_EQ(members(points), (std::vector<int>{pt1}));
  for (int m : {det, nl, sp, tx, dm, pt1}) EXPECT_EQ(head(m).subordinate, 'g');
  for (int m : {mipt1, bare, draw}) EXPECT_EQ(head(m).subordinate, 'n');
  // not the one already grouped
  EXPECT_NE(members(points)[0], grouped);
  const std::string l = log();
  for (const char* line : {"group containing unrouted NFIGURES was created\n",
                           "group containing unrouted NLINES was created\n",
                           "group containing unrouted NSPLINES was created\n",
                           "group containing unrouted LABELS was created\n",
                           "group containing unrouted POINTS was created\n"})
    EXPECT_NE(l.find(line), std::string::npos) << line;
}

// The whole pass on a traced network: end CNODE 2 - NLINE 3 - end CNODE 4 (a terminator
// below the start), with a pipe solid and a label on the NLINE, and a figure that no route
// reaches.
TEST_F(RoutedGrouping, WholePassGroupsTracedRoutesAndTheRest) {
  read_options.plant_design_kind = 1;
  progress_log.debug = 1;
  const int a = point(2, {0, 0, 0});
  // The temporary vector lives until the end of the full expression, so its data stays valid for
  // the call.
  add_int_arr_attribute_u(&block_, a, kNlines, "P", 1, std::vector<int32_t>{3}.data());
  const int nl = line(3, {0, 0, 0, 100, 0, 0});
  add_int_arr_attribute_u(&block_, nl, kNodes, "P", 2, std::vector<int32_t>{2, 4}.data());
  // Ties the line to the label with MIPTR 5. This link is what brings the label into the route, as
  // it has no node of its own.
  add_int_arr_attribute_u(&block_, nl, 120309, "P", 1, std::vector<int32_t>{5}.data());
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int label = dimension(5, 9, {50, 10, 0}, id, "P-101");
  const int pipe = solid(3);
  const int b = point(4, {100, 0, 0});
  add_int_arr_attribute_u(&block_, b, kNlines, "P", 1, std::vector<int32_t>{3}.data());
  const int fp = point(0, {1, 0, 0}, 'g');
  const int det = detail(55, {fp}, "V");
  const int fig = ditto(55, det);
  const int loose = solid(70);

  ASSERT_EQ(ED_NFIG(&block_), 0) << log();
  const int tube = group("TUBE0");
  ASSERT_GE(tube, 0) << log();
  const std::vector<int> subs = members(tube);
  ASSERT_EQ(subs.size(), 3u);
  EXPECT_EQ(tag(subs[0]), "NLINES");
  EXPECT_EQ(members(subs[0]), (std::vector<int>{nl}));
  EXPECT_EQ(tag(subs[1]), "POINTS");
  // Only the start node belongs to the route; the far end node, 4, turns up among the unrouted
  // points below.
  EXPECT_EQ(members(subs[1]), (std::vector<int>{a}));
  // The label tied to the NLINE is traced with it: it and its point are the route's only.
  EXPECT_EQ(tag(subs[2]), "LABEL");
  const std::vector<int> pair = members(subs[2]);
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0], label);
  EXPECT_EQ(tag(pair[1]), "P-101");
  expect_at(pair[1], {50, 10, 0});
  EXPECT_EQ(group("UNROUTED_LABELS"), -1);
  EXPECT_EQ(tag(pipe), "TUBE0-body0");
  EXPECT_EQ(tag(loose), "");

  const int nfigs = group("NFIGS");
  ASSERT_GE(nfigs, 0);
  ASSERT_EQ(members(nfigs).size(), 1u);
  // The figure appears twice in the result: as this reference point and as a dissolved group. The
  // point takes the ditto's placement, so it has to be made before dissolving empties the ditto.
  const int ref = members(nfigs)[0];
  EXPECT_EQ(tag(ref), "Nfigure55-V");
  expect_at(ref, {10, 20, 30});
  EXPECT_EQ(tag(det), "Nfigure55-V");
  EXPECT_EQ(members(group("UNROUTED_NFIGS")), (std::vector<int>{det}));
  EXPECT_EQ(head(fig).type, 0);
  expect_at(fp, placed({1, 0, 0}));
  // The reference point is not listed with b because it is already marked as a member of NFIGS.
  EXPECT_EQ(members(group("UNROUTED_POINTS")), (std::vector<int>{b}));
  EXPECT_EQ(group("UNROUTED_NLINES"), -1);

  const std::string l = log();
  const size_t start = l.find("Start creation of routed grouping\n");
  const size_t end = l.find("End creation of routed grouping\n");
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  EXPECT_LT(start, end);
  // Route solids are named, not grouped: both solids are standalone.
  EXPECT_NE(l.find("2 standalone SOLIDS were not grouped\n"), std::string::npos) << l;
  EXPECT_NE(l.find("0 DITTOS were not grouped\n"), std::string::npos);
}

// A ditto that could not be dissolved is reported as not grouped.
TEST_F(RoutedGrouping, WholePassReportsDittosLeftOver) {
  progress_log.debug = 1;
  // No slot 999 exists, so the ditto cannot be dissolved. The pass still returns 0 and reports it
  // in the log only.
  const int fig = ditto(80, 999);
  ASSERT_EQ(ED_NFIG(&block_), 0);
  EXPECT_EQ(head(fig).type, GCO_DITTO);
  const std::string l = log();
  EXPECT_NE(l.find("DITTO gcoid " + std::to_string(fig) + " MIPTR 80 was not grouped\n"), std::string::npos) << l;
  EXPECT_NE(l.find("1 DITTOS were not grouped\n"), std::string::npos);
  EXPECT_EQ(group("HARNESS0"), -1);
}

}  // namespace
