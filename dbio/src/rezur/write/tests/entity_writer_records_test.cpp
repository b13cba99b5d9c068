// The records the entity writers build, sub-record by sub-record as the fixture builders
// lay them out: lines and strings, conics and their matrix records, planes, swept surfaces,
// and the edge-curve, edge and vertex writers of B-rep solids.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/curves_4x.h"
#include "dbio/src/rezur/write/entities/edges_4x.h"
#include "dbio/src/rezur/write/entities/lines_conics.h"
#include "dbio/src/rezur/write/entities/surfaces_4x.h"
#include "dbio/src/rezur/write/entities/swept_surfaces_4x.h"
#include "dbio/src/rezur/write/matrix_table.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/record_buffer.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "support/entity_block.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/run_log_capture.h"

namespace {

using namespace rezur_write;
using namespace rezur_fixture;
using write_fixture::entity_block;
using write_fixture::hex;
using write_fixture::scratch_part;
using bytes = std::vector<unsigned char>;

// Each test runs once per file precision. Writers take rezur_write_options and wrc4x_sol from
// globals and several tests change them, so both are put back before and after every test; a
// wrc4x_sol of 1 left behind could put solid marks into the next test's records. Other globals,
// such as wrc4x_dim and the datum tables, are not reset here and have to be cleared by the test
// that sets them.
class EntityRecords : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    rezur_write_options = rezur_write_options_rec();
    wrc4x_sol = 0;
  }
  void TearDown() override {
    rezur_write_options = rezur_write_options_rec();
    wrc4x_sol = 0;
  }
  // 1 means 4-byte reals and 2 means 8-byte reals, so 4 * prec() is the size of one value in the
  // part's files.
  int prec() const { return GetParam(); }
  // The record of entity 2 as the fixture lays out these sub-records.
  std::string expected(int type, const std::vector<sub_record>& subs) const {
    return hex(write_fixture::fixture_record(prec(), type, subs));
  }
  // Serves for any list of reals, not just points: radii, angle ranges and plane coefficients go
  // through it too, told apart by the sub-record code and encoded at the precision under test.
  sub_record pts(int code, const std::vector<double>& v) const { return reals_sub(code, v, prec()); }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, EntityRecords, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Entries are 16 bytes and numbered from 1, so entry 2 is bytes 16 to 31. A list file too short
// for entry k gives an empty result, which the two helpers below turn into -1, so a missing entry
// fails a comparison instead of reading past the end.
bytes entry_of(const scratch_part& p, int k) {
  const bytes lf1 = p.list_file(kLfIndex);
  if (lf1.size() < 16u * k) return {};
  return bytes(lf1.begin() + 16 * (k - 1), lf1.begin() + 16 * k);
}
int entry_type(const scratch_part& p, int k) {
  const bytes e = entry_of(p, k);
  return e.empty() ? -1 : e[1];
}
// The matrix number is stored high byte first in bytes 8 and 9: the bytes 0 and 7 read as record
// 7.
int entry_matrix(const scratch_part& p, int k) {
  const bytes e = entry_of(p, k);
  return e.empty() ? -1 : e[8] * 256 + e[9];
}
// Value v (0-13) of matrix record n.
double matrix_value(const scratch_part& p, int n, int v) {
  const bytes lf3 = p.list_file(kLfMatrices);
  // Records count from 1 and values from 0. In double precision value 13, the use count, starts 13
  // * 8 = 104 bytes into its record, in single precision 52 bytes in.
  const size_t at = static_cast<size_t>(matrix_record_bytes(p.precision)) * (n - 1) + 4 * p.precision * v;
  // -1 stands for a record the file does not reach. None of the values the tests expect from here
  // is -1, so a short file cannot pass for a match.
  if (lf3.size() < at + 4 * p.precision) return -1;
  return p.precision == 2 ? get_real_double(&lf3[at]) : get_real_single(&lf3[at]);
}

// Row by row, a turn about z with cosine 0.8 and sine 0.6; the rows have unit length since 0.64 +
// 0.36 = 1. It matches no standard matrix record, whereas kStandard2 is the orientation the tests
// expect to find as record 2.
const double kTurned[9] = {0.8, -0.6, 0, 0.6, 0.8, 0, 0, 0, 1};
const double kStandard2[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};

// The entity type depends on both counts: just one section of exactly two points makes a type 3
// line, and a third point or a second section makes type 70. Either way each section becomes one
// 1056 sub-record, in section order.
TEST_P(EntityRecords, StringsByTheirSections) {
  struct string_case {
    const char* what;
    std::vector<std::vector<double>> sections;
    int type;
  };
  const string_case cases[] = {
      {"one section of two points", {{1, 2, 3, 4, 5, 6}}, 3},
      {"one section of three points", {{0, 0, 0, 1, 1, 0, 2, 0, 1}}, 70},
      {"two sections of two points", {{0, 0, 0, 1, 0, 0}, {1, 1, 0, 2, 3, 0}}, 70},
  };
  for (const string_case& c : cases) {
    SCOPED_TRACE(c.what);
    entity_block b;
    b.string({{9, 9, 9, 8, 8, 8}});  // gco id 0 is another entity
    const int g = b.string(c.sections);
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    // A start value the writer would not give, so the check for 2 proves that id was assigned. The
    // first entity written to a new scratch part has number 2.
    int id = -5;
    ASSERT_EQ(WR_string_4x(g, &b.block, b.block.count, &id), 0);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(entry_type(p, 2), c.type);
    EXPECT_EQ(entry_matrix(p, 2), 1);
    std::vector<sub_record> subs;
    for (const auto& s : c.sections) subs.push_back(pts(1056, s));
    EXPECT_EQ(hex(p.records()), expected(c.type, subs));
  }
}

// Two arcs on an orientation none of the standard records holds share one new record whose
// use count is 2; an arc on a standard record names it and counts nothing.
TEST_P(EntityRecords, ArcsShareTheirMatrixRecord) {
  entity_block b;
  const double c1[3] = {1, 2, 3}, c2[3] = {0, 0, 0};
  const int a1 = b.arc(c1, 2.5, 0.25, 2.0, kTurned);
  const int a2 = b.arc(c2, 1.0, -1.0, 1.5, kTurned);
  const int a3 = b.arc(c2, 3.0, 0.0, 4.0, kStandard2);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  int id = 0;
  ASSERT_EQ(WR_conic_4x(a1, &b.block, b.block.count, &id), 0);
  // expected() lays out the record of entity 2, so the whole buffer can be compared only now,
  // before the other two arcs are appended to it.
  EXPECT_EQ(hex(p.records()),
            expected(5, {pts(1056, {1, 2, 3}), pts(2400, {2.5}), pts(2432, {0.25, 2.0})}));
  ASSERT_EQ(WR_conic_4x(a2, &b.block, b.block.count, &id), 0);
  ASSERT_EQ(WR_conic_4x(a3, &b.block, b.block.count, &id), 0);
  EXPECT_EQ(id, 4);
  // Records 1 to 6 are taken before any arc is written, so the first new orientation becomes
  // record 7. The second arc has another centre, radius and range but the same orientation, and
  // must find record 7 again.
  EXPECT_EQ(entry_matrix(p, 2), 7);
  EXPECT_EQ(entry_matrix(p, 3), 7);
  EXPECT_EQ(entry_matrix(p, 4), 2);
  // One past the last record in use: only record 7 was added. A separate copy for the second arc
  // would have raised the count further.
  EXPECT_EQ(p.part.matrix_count, 8);
  // Record 7 holds the orientation by columns and a use count of 2.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(matrix_value(p, 7, 3 * c + r), kTurned[3 * r + c], 1e-7);
  EXPECT_EQ(matrix_value(p, 7, 13), 2.0);
  EXPECT_EQ(matrix_value(p, 2, 13), 0.0);
}

// An arc of a solid that two datums refer to: the subordinate mark, then the reserve of two
// values, then the close.
TEST_P(EntityRecords, ArcWithDatumTargetsReservesAfterItsMark) {
  entity_block b;
  const double c[3] = {1, 2, 3};
  b.arc(c, 1.0, 0.0, 1.0, kStandard2);
  const int g = b.add(GCO_CONIC, create_conic(200, c, 2.0, 0.5, 1.5, kStandard2), 'm', 'g');
  // Both tables are indexed by block slot, so they are sized to the block after its last entity
  // was added. The 2 at slot g is what makes the record end with a reserve of two zeros under
  // 40963.
  datum_target.assign(static_cast<size_t>(b.block.count), 0);
  next_target_rel_addr.assign(static_cast<size_t>(b.block.count), 0);
  datum_target[static_cast<size_t>(g)] = 2;
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  wrc4x_sol = 1;
  wrc4x_dim = 1;
  int id = 0;
  // EXPECT rather than ASSERT: an ASSERT that failed would return from the test at once and leave
  // wrc4x_dim and the datum tables set for the tests that follow.
  EXPECT_EQ(dw_arc_4x(g, &b.block, b.block.count, &id), 0);
  wrc4x_dim = 0;
  datum_target.clear();
  next_target_rel_addr.clear();
  EXPECT_EQ(hex(p.records()),
            expected(5, {pts(1056, {1, 2, 3}), pts(2400, {2}), pts(2432, {0.5, 1.5}),
                         entity_list_sub(40981, 0, {3}, prec()), entity_list_sub(40963, 0, {0, 0}, prec())}));
}

TEST_P(EntityRecords, ConicsWriteTheirKindAndAParabolaNoSecondSize) {
  entity_block b;
  const double v[3] = {0.5, -1, 2};
  // The second size of 5.0 is given on purpose: the record has to show 0.0 in its place, while the
  // hyperbola below keeps its 0.75. The kind goes out as a word under 2496, 4 for 'p' and 3 for
  // 'h'.
  const int par = b.conic('p', v, 0.4, 2.0, 5.0, -0.6, 0.7, kStandard2);
  const int hyp = b.conic('h', v, -0.2, 1.5, 0.75, -0.8, 0.9, kStandard2);
  {
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    int id = 0;
    ASSERT_EQ(WR_conic_4x(par, &b.block, b.block.count, &id), 0);
    EXPECT_EQ(entry_type(p, 2), 6);
    EXPECT_EQ(entry_matrix(p, 2), 2);
    EXPECT_EQ(hex(p.records()), expected(6, {words_sub(2496, {4}), pts(2432, {-0.6, 0.7}), pts(1056, {0.5, -1, 2}),
                                             pts(2528, {2.0, 0.0}), pts(2560, {0.4})}));
  }
  {
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    int id = 0;
    ASSERT_EQ(WR_conic_4x(hyp, &b.block, b.block.count, &id), 0);
    EXPECT_EQ(hex(p.records()), expected(6, {words_sub(2496, {3}), pts(2432, {-0.8, 0.9}), pts(1056, {0.5, -1, 2}),
                                             pts(2528, {1.5, 0.75}), pts(2560, {-0.2})}));
  }
  // Another kind is refused before anything is written.
  static_cast<gco::conic*>(b.block.slots[hyp].record)->type = 'x';
  // A new part, so that an empty buffer and an index count still at 2, the number the next entity
  // would take, show that the refusal left no partial record or entry. The id also keeps its start
  // value of -3.
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  int id = -3;
  EXPECT_EQ(WR_conic_4x(hyp, &b.block, b.block.count, &id), -1);
  EXPECT_EQ(id, -3);
  EXPECT_EQ(p.part.record_buffer.length, 0);
  EXPECT_EQ(p.part.index_count, 2);
}

TEST_P(EntityRecords, PlaneCornersOverItsRectangle) {
  entity_block b;
  const double org[3] = {1, 2, 3}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
  // The plane x = 1, with u along y and v along z. Corners therefore all have x = 1, and moving
  // one unit along u or v changes only y or z.
  const int g = b.add(GCO_PLANE, create_plane(2500, 1, 0, 0, -1, org, u, v));
  const std::vector<sub_record> head = {words_sub(96, {5, 1, 1, 0}), words_sub(4416, {1}), pts(4320, {1, 0, 0, -1})};
  {
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    int id = 0;
    ASSERT_EQ(WR_plane_4x(g, &b.block, b.block.count, &id), 0);
    EXPECT_EQ(entry_type(p, 2), 88);
    std::vector<sub_record> subs = head;
    // org - u - v, org + u - v, org + u + v, org - u + v.
    subs.push_back(pts(1056, {1, 1, 2, 1, 3, 2, 1, 3, 4, 1, 1, 4}));
    subs.push_back(pts(1472, {1, 2, 3, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(hex(p.records()), expected(88, subs));
  }
  // A rectangle of no width in u is widened to 0.1 from its minimum.
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  // Ordered u min, v min, u max, v max. With u from 0.5 to 0.5 the upper bound becomes 0.6, so y
  // runs from 2 + 0.5 to 2 + 0.6, while v from -1 to 1 still gives z from 2 to 4.
  const double flat[4] = {0.5, -1, 0.5, 1};
  int id = 0;
  ASSERT_EQ(dw_plane_4x(g, &b.block, b.block.count, flat, &id), 0);
  std::vector<sub_record> subs = head;
  subs.push_back(pts(1056, {1, 2.5, 2, 1, 2.6, 2, 1, 2.6, 4, 1, 2.5, 4}));
  subs.push_back(pts(1472, {1, 2, 3, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(hex(p.records()), expected(88, subs));
}

TEST_P(EntityRecords, TabulatedCylinderSweepLineAndItsRefusal) {
  entity_block b;
  const double dir_pts[6] = {0, 0, -5, 0, 0, 2}, gen_pts[6] = {1, 0, 0, 2, 1, 0};
  // Both cylinders are built from the same two strings and differ only in their bounds, so the
  // refusal of the second one can come from nothing but its bounds of 0 and 0.
  auto tcyl = [&](double lo, double hi) {
    gco::string* d = create_string({gco::string_item{300, 2, dir_pts}});
    gco::string* s = create_string({gco::string_item{300, 2, gen_pts}});
    const int t = b.add(GCO_TCYLINDER, create_tcylinder(1100, lo, hi, GCO_STRING, reinterpret_cast<void**>(&d),
                                                        GCO_STRING, reinterpret_cast<void**>(&s)));
    free_string(&d);
    free_string(&s);
    return t;
  };
  const int t = tcyl(-5, 2);
  // The sweep line ends at (0, 0, -5) / -5, the low bound being the larger.
  {
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    int id = 0;
    ASSERT_EQ(WR_tcyl_4x(t, &b.block, b.block.count, &id), 0);
    EXPECT_EQ(entry_type(p, 2), 16);
    // Each of the two lines is introduced by its number under 4672 and by its entity type and
    // matrix record under 4704, here type 3 on record 1. The zeros of the sweep line's end are
    // written as -0.0 because 0 / -5 keeps the sign, and the comparison is by bytes.
    EXPECT_EQ(hex(p.records()),
              expected(16, {words_sub(96, {5, 1, 1, 0}), words_sub(4640, {0}), pts(1504, {-5, 2}), words_sub(4672, {1}),
                            words_sub(4704, {3, 1}), pts(1056, {0, 0, 0, -0.0, -0.0, 1}), words_sub(4672, {2}),
                            words_sub(4704, {3, 1}), pts(1056, {1, 0, 0, 2, 1, 0})}));
  }
  // With both bounds zero there is no bound to divide the sweep line's end by, so the writer has
  // to refuse before it appends anything.
  const int zero = tcyl(0, 0);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  int id = -4;
  EXPECT_EQ(WR_tcyl_4x(zero, &b.block, b.block.count, &id), -1);
  EXPECT_EQ(id, -4);
  EXPECT_EQ(p.part.record_buffer.length, 0);
}

// A surface of revolution of a B-rep face, written while wrc4x_sol is 1, points at the
// entity written after it; its arc generator shares an arc's matrix record.
TEST_P(EntityRecords, SurfaceOfRevolutionOfAFace) {
  entity_block b;
  const double c[3] = {3, 0, 0}, axis_pts[6] = {0, 0, 0, 0, 0, 1};
  const int arc = b.arc(c, 1.0, 0.0, 1.0, kTurned);
  gco::string* axis = create_string({gco::string_item{300, 2, axis_pts}});
  gco::conic* garc = create_conic(200, c, 1.0, -1.0, 1.0, kTurned);
  gco::generator* gen = create_generator(1200, GCO_CONIC, reinterpret_cast<void**>(&garc));
  free_conic(&garc);
  const int srev = b.add(GCO_SREVOLUTION, create_srevolution(1300, 0.0, 1.5, &axis, &gen), 'm', 'g');
  free_string(&axis);
  free_generator(&gen);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  int id = 0;
  ASSERT_EQ(WR_conic_4x(arc, &b.block, b.block.count, &id), 0);
  // Set only after the arc is written: with it on, the arc's record would carry a solid mark too
  // and would no longer equal arc_record.
  wrc4x_sol = 1;
  ASSERT_EQ(dw_srev_4x(srev, &b.block, b.block.count, &id), 0);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(entry_type(p, 3), 17);
  // The arc entity counts once and the surface's generator, though it has no entity of its own,
  // counts once more.
  EXPECT_EQ(matrix_value(p, 7, 13), 2.0);
  const bytes all = p.records();
  const std::string arc_record = expected(5, {pts(1056, {3, 0, 0}), pts(2400, {1}), pts(2432, {0, 1})});
  const std::string srev_record =
      hex(write_fixture::fixture_record(
              prec(), 17,
              {words_sub(96, {5, 1, 1, 0}), words_sub(4640, {0}), pts(2432, {0, 1.5}), words_sub(4672, {3}),
               words_sub(4704, {3, 1}), pts(1056, {0, 0, 0, 0, 0, 1}), words_sub(4672, {4}), words_sub(4704, {5, 7}),
               pts(1056, {3, 0, 0}), pts(2400, {1}), pts(2432, {-1, 1}), entity_list_sub(40980, 0, {4}, prec())}))
          .substr(prec() == 2 ? 24 : 12);  // past the record header, which numbers it 2
  const std::string mine = hex(all);
  ASSERT_GT(mine.size(), arc_record.size());
  // The surface was written last, so its body is the tail of the buffer. Comparing the tail leaves
  // out the header, whose entity number is 3 here and not the 2 of the fixture's record.
  EXPECT_EQ(mine.substr(mine.size() - srev_record.size()), srev_record);
}

// ---- B-rep edge curves, edges and vertices -------------------------------------------

TEST_P(EntityRecords, EdgeCurveTypeCodes) {
  struct curve_case {
    const char* what;
    int code;
    int type;
  };
  entity_block b;
  const double c[3] = {0, 0, 0};
  const double o[3] = {0, 0, 0};
  const double pts4[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1};
  // Must stay in step with cases below, which is matched by position. The two create_pcurve calls
  // share their points and differ only in the first argument, 700 or 701, which is enough to
  // change the entity type from 8 to 9.
  const int ids[] = {b.string({{0, 0, 0, 1, 0, 0}}), b.string({{0, 0, 0, 1, 0, 0, 1, 1, 0}}), b.arc(c, 1, 0, 1, kTurned),
                     b.conic('e', c, 0, 2, 1, 0, 1, kTurned), b.pcurve(create_pcurve(700, 3, 4, pts4)),
                     b.pcurve(create_pcurve(701, 3, 4, pts4)),
                     b.pcurve(write_fixture::nurbs_curve(3, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1},
                                                         {0, 0, 0, 1, 1, 1}, o, 0))};
  // The curve code is coarser than the entity type: a line and a string both give 1, and types 8
  // and 9 both give 4.
  const curve_case cases[] = {{"line", 1, 3},     {"string", 1, 70},  {"arc", 2, 5},      {"ellipse", 3, 6},
                              {"B-spline", 4, 8}, {"Bezier", 4, 9},   {"NURBS", 5, 12}};
  // NURBS edge curves are nsplines whatever the asd option says.
  rezur_write_options.c4x_asd = 1;
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].what);
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    int code = 0, id = 0;
    ASSERT_EQ(dw_curve_4x(ids[k], &b.block, b.block.count, &code, &id), 0);
    EXPECT_EQ(code, cases[k].code);
    EXPECT_EQ(id, 2);
    // 3 means that exactly one entity was added, since a new part starts at 2.
    EXPECT_EQ(p.part.index_count, 3);
    EXPECT_EQ(entry_type(p, 2), cases[k].type);
  }
  // Another GCO type, or another pcurve kind, leaves the code as it was.
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane = b.add(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, org, u, v));
  int code = 77, id = 0;
  EXPECT_EQ(dw_curve_4x(plane, &b.block, b.block.count, &code, &id), -1);
  EXPECT_EQ(code, 77);
  testsupport::run_log_capture log;
  progress_log.info = 1;
  // 'q' has the character code 113, the number expected in the message. The NURBS record is
  // changed in place, so this has to come after the loop that writes it.
  static_cast<gco::pcurve*>(b.block.slots[ids[6]].record)->kind = 'q';
  EXPECT_EQ(dw_curve_4x(ids[6], &b.block, b.block.count, &code, &id), -1);
  EXPECT_EQ(code, 77);
  EXPECT_TRUE(log.has("unsupported pcurve type 113\n")) << log.str();
}

TEST_P(EntityRecords, EdgeOfOneFaceAndVertexOfThreeEdges) {
  entity_block b;
  gco::edge* e = create_edge(0);
  const int edge = b.add(GCO_EDGE, e, 'm', 'g');
  const double at[3] = {1.5, -2, 4};
  const int32_t edges[3] = {0, 0, 0};
  const int vertex = b.add(GCO_VERTEX, create_vertex(2300, at, 0, 3, edges), 'm', 'g');
  ASSERT_EQ(add_tag_attr(&b.block, vertex, "V1"), 0);
  {
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    const int faces[1] = {40};
    int id = 0;
    // Each number passed can be traced in the record: 5 in the words under 1312, face 40 under
    // 40980 with a 0 for the absent second face, 33 and 34 under 40982, and 31 last under 40984.
    ASSERT_EQ(dw_edge_4x(edge, &b.block, b.block.count, 5, 31, 33, 34, 1, faces, &id), 0);
    EXPECT_EQ(entry_type(p, 2), 93);
    EXPECT_EQ(hex(p.records()),
              expected(93, {words_sub(1312, {1, 5, 0}), entity_list_sub(40980, 0, {40, 0}, prec()),
                            entity_list_sub(40982, 0, {33, 34}, prec()), entity_list_sub(40984, 0, {31}, prec())}));
  }
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  const int three[3] = {50, 51, 52};
  int id = 0;
  // The 9 comes out under 40979 and the three entity numbers under 40981 in the order given; they
  // are taken from the arguments and not from the vertex's own edge list, which holds zeros.
  ASSERT_EQ(dw_vertex_4x(vertex, &b.block, b.block.count, 9, 3, three, &id), 0);
  EXPECT_EQ(entry_type(p, 2), 94);
  EXPECT_EQ(hex(p.records()), expected(94, {pts(1056, {1.5, -2, 4}), entity_list_sub(40979, 0, {9}, prec()),
                                            entity_list_sub(40981, 0, {50, 51, 52}, prec())}));
  // The tag goes to the index entry's name words.
  const bytes entry = entry_of(p, 2);
  EXPECT_NE(entry[12] | entry[13], 0);
}

}  // namespace
