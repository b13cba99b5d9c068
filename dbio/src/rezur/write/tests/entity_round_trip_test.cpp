// Every curve and surface kind the entity writers hold, written by the writer main and read
// back by the part reader: the read entity lies on the written one at sampled parameters,
// and the GCO records written from are unchanged. Both precisions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/curves_4x.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/file_writer.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/typed_attributes.h"
#include "support/entity_block.h"
#include "support/layout_check.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_write;
using write_fixture::entity_block;

// Runs each test in single and double precision. The writer takes its settings from globals, so
// they are set before each test and returned to defaults afterwards.
class EntityRoundTrip : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_rezur5 = 0;
    c4x_write_options = c4x_write_options_rec();
    // The precision goes in after the options are reset, because the reset would wipe it; the
    // separate global above has to agree with it.
    c4x_write_options.c4x_precision = prec();
    clock_.tm_year = 126;
    clock_.tm_mday = 3;
    // A fixed clock keeps the written time independent of the day of the run. It is given by
    // address, so TearDown withdraws it before the fixture, which owns the clock, is destroyed.
    c4x_set_clock(&clock_);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    c4x_write_options = c4x_write_options_rec();
    rezur_read_test::TearDown();
  }
  // Distances: exact in double precision; a single part stores 24-bit reals.
  double tol(double size) const { return (prec() == 2 ? 1e-12 : 2e-6) * std::max(1.0, size); }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, EntityRoundTrip, ::testing::Values(1, 2),
                         testsupport::precision_name);

// A turn about z that none of the standard records holds (by rows).
const double kTurned[9] = {0.8, -0.6, 0, 0.6, 0.8, 0, 0, 0, 1};
// Standard record 2 (y to z), by rows.
const double kStandard2[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};

// A copy of four doubles per point, coordinates then weight, so it still shows the earlier values
// if the record is changed later.
std::vector<double> points_of(const gco::pcurve* pc) {
  return std::vector<double>(pc->points, pc->points + 4 * pc->npoints);
}
std::vector<double> points_of(const gco::psurface* s) {
  // Reads the whole net from the first row's pointer, which relies on the rows lying one after
  // another in memory.
  return std::vector<double>(s->rows[0], s->rows[0] + 4 * s->ncols * s->nrows);
}

// The curve evaluators of the B-spline and Bezier kinds leave the origin out; the curve
// these records stand for has its points at point + origin.
const double* origin_of(const gco_block& b, int gco_id) {
  const gco_slot& s = b.slots[gco_id];
  // The type is checked before the cast, since the record pointer is untyped. A null result tells
  // the comparison that no offset is to be added.
  if (s.header->type != GCO_PCURVE) return nullptr;
  const auto* pc = static_cast<const gco::pcurve*>(s.record);
  return pc->kind == 's' || pc->kind == 'z' ? pc->origin : nullptr;
}

struct row {
  // Also the key by which the test looks up an entity, so each name has to be unique.
  const char* what;
  int gco_id;
  int read_type;
  bool surface;
};

// One entity of every kind the writers hold, slot ids apart from gco ids.
std::vector<row> every_kind(entity_block& b) {
  // Order and numbers matter here: the committed seed file is compared byte for byte with this
  // block, and the log check expects the first arc at a certain id. A new kind placed ahead of
  // that arc shifts the id.
  std::vector<row> rows;
  rows.push_back({"line", b.string({{1, 2, 3, 4, -5, 6}}), GCO_STRING, false});
  rows.push_back({"string of one 3-point section", b.string({{0, 0, 0, 1, 1, 0, 2, 0, 1}}), GCO_STRING, false});
  // Coordinates are flat x, y, z triples with one inner list per section; the second section
  // starts at (1, 1, 0), away from the end of the first at (1, 0, 0), so the gap has to survive.
  rows.push_back({"string of two 2-point sections", b.string({{0, 0, 0, 1, 0, 0}, {1, 1, 0, 2, 3, 0}}), GCO_STRING, false});
  const double c1[3] = {1, 2, 3}, c2[3] = {-4, 0.5, 2}, c3[3] = {0, 0, 7};
  const int arc1 = b.arc(c1, 2.5, 0.25, 2.0, kTurned);
  // Uses the same turn as the arc before it, so the case of a matrix that already has a record is
  // covered as well as that of a new one.
  const int arc2 = b.arc(c2, 1.0, -1.0, 1.5, kTurned);
  const int arc3 = b.arc(c3, 3.0, 0.0, 4.0, kStandard2);
  rows.push_back({"arc on a new orientation", arc1, GCO_CONIC, false});
  rows.push_back({"second arc on it", arc2, GCO_CONIC, false});
  rows.push_back({"arc on a standard record", arc3, GCO_CONIC, false});
  const double v[3] = {0.5, -1, 2};
  rows.push_back({"ellipse", b.conic('e', v, 0.3, 3.0, 1.25, 0.1, 2.9, kTurned), GCO_CONIC, false});
  rows.push_back({"hyperbola", b.conic('h', v, -0.2, 1.5, 0.75, -0.8, 0.9, kStandard2), GCO_CONIC, false});
  const int parabola = b.conic('p', v, 0.4, 2.0, 5.0, -0.6, 0.7, kTurned);
  rows.push_back({"parabola", parabola, GCO_CONIC, false});

  // Five points of x, y, z and weight 1. The Bezier below takes only the first four, the number
  // that degree 3 calls for.
  const double spline_pts[20] = {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 1, 1, 4, 0, 2, 1, 6, 1, 0, 1};
  gco::pcurve* bs = create_pcurve(700, 3, 5, spline_pts);
  bs->origin[0] = 10, bs->origin[1] = -2, bs->origin[2] = 0.5;
  const int bspline = b.pcurve(bs);
  rows.push_back({"B-spline with an origin", bspline, GCO_PCURVE, false});
  gco::pcurve* bz = create_pcurve(701, 3, 4, spline_pts);
  bz->origin[1] = 7;
  const int bezier = b.pcurve(bz);
  rows.push_back({"Bezier with an origin", bezier, GCO_PCURVE, false});
  // A quarter circle of radius 2 and a straight span after a double knot.
  const double h = std::sqrt(0.5);
  const double o[3] = {1, 1, -1};
  // The corner point is stored multiplied by its weight h: (2h, 2h, 0) over h is (2, 2, 0), which
  // with ends (2, 0, 0) and (0, 2, 0) gives the exact quarter circle. The last three points are
  // evenly spaced on a line, so the second span is straight. Six knots serve five points of degree
  // 2, without the extra knot at each end that some conventions add.
  const int nspline =
      b.pcurve(write_fixture::nurbs_curve(2, {2, 0, 0, 1, 2 * h, 2 * h, 0, h, 0, 2, 0, 1, -1, 2, 0.5, 1, -2, 2, 1, 1},
                                          {0, 0, 1, 1, 2, 2}, o, 1));
  rows.push_back({"rational nspline", nspline, GCO_PCURVE, false});

  const double org[3] = {1, 2, 3}, uvec[3] = {0, 1, 0}, vvec[3] = {0, 0, 1};
  // The coefficients 1, 0, 0, -1 describe x = 1, in agreement with the origin's x of 1 and with u
  // cross v = (1, 0, 0); a change to one needs the others changed too.
  const int plane = b.add(GCO_PLANE, create_plane(2500, 1, 0, 0, -1, org, uvec, vvec));
  rows.push_back({"plane", plane, GCO_PLANE, true});
  // Four columns by three rows, with weights alternating between 1 and 1.25 so that lost or
  // misplaced weights show up as a gap in the surface.
  std::vector<double> net;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) net.insert(net.end(), {double(c), double(r), 0.3 * c * r - 0.1 * r * r, 1.0 + 0.25 * ((c + r) % 2)});
  gco::psurface* ss = create_psurface(800, 2, 1, 4, 3, net.data(), 0.0);
  ss->origin[2] = 5;
  const int psurf_s = b.psurface(ss);
  rows.push_back({"psurface 's' with an origin", psurf_s, GCO_PSURFACE, true});
  std::vector<double> net_z(net);
  // Every fourth value is a weight; setting them to 1 makes this copy polynomial. Degrees 3 and 2
  // match the 4 by 3 points of a single patch.
  for (size_t i = 3; i < net_z.size(); i += 4) net_z[i] = 1.0;
  gco::psurface* sz = create_psurface(801, 3, 2, 4, 3, net_z.data(), 0.0);
  sz->origin[0] = -3;
  const int psurf_z = b.psurface(sz);
  rows.push_back({"psurface 'z' with an origin", psurf_z, GCO_PSURFACE, true});
  const double so[3] = {0, 0, 1};
  // The knot counts follow the same rule as the curve's: 4 + 2 - 1 = 5 one way and 3 + 2 - 1 = 4
  // the other. The inner knot at 0.4 is off centre, so swapped or reversed directions would be
  // noticed.
  const int psurf_n =
      b.psurface(write_fixture::nurbs_surface(2, 2, 4, 3, net, {0, 0, 0.4, 1, 1}, {0, 0, 1, 1}, so, 1));
  rows.push_back({"psurface 'n', rational", psurf_n, GCO_PSURFACE, true});

  // A surface of revolution about z whose generator arc shares the first arcs' record.
  const double axis_pts[6] = {0, 0, 0, 0, 0, 1};
  gco::string* axis = create_string({gco::string_item{300, 2, axis_pts}});
  const double gc[3] = {3, 0, 0};
  // The centre is 3 from the axis and the radius is 1, so the swept surface stays clear of the
  // axis.
  gco::conic* garc = create_conic(200, gc, 1.0, -1.0, 1.0, kTurned);
  gco::generator* gen = create_generator(1200, GCO_CONIC, reinterpret_cast<void**>(&garc));
  // Each piece is released once the record around it is built, so the enclosing record must not
  // depend on the caller's piece after its create call. The axis, the generator and the cylinder's
  // parts are handled the same way.
  free_conic(&garc);
  const int srev = b.add(GCO_SREVOLUTION, create_srevolution(1300, 0.0, 1.5, &axis, &gen));
  free_string(&axis);
  free_generator(&gen);
  rows.push_back({"srev with a shared-matrix arc generator", srev, GCO_SREVOLUTION, true});
  const double dir_pts[6] = {0, 0, -5, 0, 0, 2};
  gco::string* dir_s = create_string({gco::string_item{300, 2, dir_pts}});
  const double ev[3] = {0, 0, 0};
  gco::conic* ell = create_conic(204, ev, 0.2, 2.0, 1.0, 0.0, 3.0, kStandard2);
  // The bounds -5 and 2 equal the z values of the directrix ends, so the bound and the distance
  // along the line are the same number.
  const int tcyl = b.add(GCO_TCYLINDER, create_tcylinder(1100, -5, 2, GCO_STRING, reinterpret_cast<void**>(&dir_s),
                                                         GCO_CONIC, reinterpret_cast<void**>(&ell)));
  free_string(&dir_s);
  free_conic(&ell);
  rows.push_back({"tcyl -5..2", tcyl, GCO_TCYLINDER, true});
  return rows;
}

TEST_P(EntityRoundTrip, EveryKindReadsBackOntoTheSameGeometry) {
  entity_block b;
  const std::vector<row> rows = every_kind(b);
  // Returns the first row with exactly this name, or -1. The results serve directly as slot
  // indices, so the names asked for have to match the strings in every_kind.
  auto id_of = [&](const char* what) {
    for (const row& r : rows)
      if (std::string(r.what) == what) return r.gco_id;
    return -1;
  };
  const int arc1 = id_of("arc on a new orientation"), nspline = id_of("rational nspline");
  const int bspline = id_of("B-spline with an origin"), psurf_n = id_of("psurface 'n', rational");
  const int psurf_s = id_of("psurface 's' with an origin");
  for (const row& r : rows) ASSERT_GE(r.gco_id, 0) << r.what;
  // The tag has to be attached before the block is written, since the log line checked below is
  // expected to carry it.
  ASSERT_EQ(add_tag_attr(&b.block, arc1, "ARC1"), 0);

  // Taken before writing, because the B-spline's origin ends up added to its points in the part,
  // and that sum must not leak back into the source record.
  const std::vector<double> nspline_before = points_of(static_cast<gco::pcurve*>(b.block.slots[nspline].record));
  const std::vector<double> bspline_before = points_of(static_cast<gco::pcurve*>(b.block.slots[bspline].record));
  const std::vector<double> nsurf_before = points_of(static_cast<gco::psurface*>(b.block.slots[psurf_n].record));
  const std::vector<double> ssurf_before = points_of(static_cast<gco::psurface*>(b.block.slots[psurf_s].record));

  const std::string folder = dir.file("kinds");
  std::string why;
  // The entities go from b.block through the part into the fixture's own block, which the
  // comparisons below read.
  ASSERT_EQ(write_fixture::round_trip(folder, &b.block, &block, &why), 0) << why << run_log();
  write_fixture::layout_expect e;
  e.precision = prec();
  EXPECT_EQ(write_fixture::check_part_layout(folder, e), "");
  const std::string log = run_log();
  EXPECT_NE(log.find("REZUR file successfully created"), std::string::npos) << log;
  // Three strings precede this arc and entity ids start at 2, hence id 5. The blanks after the tag
  // are part of the expected text.
  EXPECT_NE(log.find("C4X id 5 tag ARC1    ent type conic\n"), std::string::npos) << log;
  // The log links each GCO id to the id it got in the part. The two numberings differ, so a read
  // entity is found through this map and then by its part id.
  const auto ids = write_fixture::logged_c4x_ids(log);

  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Checked first because at() throws for a missing id, whereas this names the row that was not
    // written.
    ASSERT_TRUE(ids.count(r.gco_id));
    const int k = write_fixture::read_slot_of(block, ids.at(r.gco_id));
    ASSERT_GE(k, 0);
    EXPECT_EQ(block.slots[k].header->type, r.read_type);
    for (const auto& kind : write_fixture::round_trip_kinds()) {
      // Keeps the fixture's table of expected kinds in step with the rows here; a written type the
      // table does not list is passed over.
      if (kind.written_type == b.block.slots[r.gco_id].header->type) {
        EXPECT_EQ(kind.read_type, r.read_type) << kind.known_difference;
      }
    }
    // Surfaces and curves are sampled by different helpers, and only curves are given an origin to
    // add to the source points.
    const double gap = r.surface ? write_fixture::surface_gap(&b.block, r.gco_id, &block, k)
                                 : write_fixture::curve_gap(&b.block, r.gco_id, &block, k, origin_of(b.block, r.gco_id));
    EXPECT_LE(gap, tol(10.0));
  }
  // Known differences: the B-spline and Bezier come back with their origin in the points;
  // the nspline's IGES word is written 0.
  const auto* back_bs = static_cast<const gco::pcurve*>(block.slots[write_fixture::read_slot_of(block, ids.at(bspline))].record);
  EXPECT_EQ(back_bs->origin[0], 0.0);
  // The first control point was at x = 0 with an origin of 10, so the sum 10 is now in the point
  // and the origin reads 0.
  EXPECT_NEAR(back_bs->points[0], 10.0, tol(10));
  const auto* back_n = static_cast<const gco::pcurve*>(block.slots[write_fixture::read_slot_of(block, ids.at(nspline))].record);
  EXPECT_EQ(back_n->iges_type, 0);
  EXPECT_EQ(back_n->rational, 1);
  // Unlike the B-spline, this curve keeps its origin apart from the points, so the x of 1 comes
  // back in the origin itself.
  EXPECT_NEAR(back_n->origin[0], 1.0, tol(1));
  // The records written from are bit for bit what they were.
  EXPECT_EQ(points_of(static_cast<gco::pcurve*>(b.block.slots[nspline].record)), nspline_before);
  EXPECT_EQ(points_of(static_cast<gco::pcurve*>(b.block.slots[bspline].record)), bspline_before);
  EXPECT_EQ(points_of(static_cast<gco::psurface*>(b.block.slots[psurf_n].record)), nsurf_before);
  EXPECT_EQ(points_of(static_cast<gco::psurface*>(b.block.slots[psurf_s].record)), ssurf_before);
}

// A tabulated cylinder whose generator is a string of two sections comes back with its
// first section only; its sweep line is the directrix end over its bound.
TEST_P(EntityRoundTrip, StringGeneratorKeepsItsFirstSection) {
  entity_block b;
  const double dir_pts[6] = {0, 0, -5, 0, 0, 2};
  gco::string* dir_s = create_string({gco::string_item{300, 2, dir_pts}});
  const double s1[6] = {1, 0, 0, 2, 1, 0}, s2[6] = {2, 1, 0, 3, 3, 0};
  gco::string* gen = create_string({gco::string_item{300, 2, s1}, gco::string_item{300, 2, s2}});
  // The directrix end (0, 0, 2) over the high bound 2 gives the sweep vector (0, 0, 1); times the
  // low bound -5 it gives the start (0, 0, -5). The line therefore has to pass through the origin
  // at parameter 0 for both ends to come back.
  const int t = b.add(GCO_TCYLINDER, create_tcylinder(1100, -5, 2, GCO_STRING, reinterpret_cast<void**>(&dir_s),
                                                      GCO_STRING, reinterpret_cast<void**>(&gen)));
  free_string(&dir_s);
  free_string(&gen);
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(dir.file("tcyl"), &b.block, &block, &why), 0) << why << run_log();
  const int k = write_fixture::read_slot_of(block, write_fixture::logged_c4x_ids(run_log()).at(t));
  ASSERT_GE(k, 0);
  ASSERT_EQ(block.slots[k].header->type, GCO_TCYLINDER);
  const auto* tc = static_cast<const gco::tcylinder*>(block.slots[k].record);
  // Compared exactly in both precisions, since -5 and 2 have no rounding error even as single
  // reals.
  EXPECT_EQ(tc->low_bound, -5.0);
  EXPECT_EQ(tc->high_bound, 2.0);
  ASSERT_EQ(tc->curve->curve_type, GCO_STRING);
  const auto* g = static_cast<const gco::string*>(tc->curve->curve);
  // Asserted before the points are read, because the loop below assumes one section with two
  // points, six coordinates in all.
  ASSERT_EQ(g->nsections, 1);
  ASSERT_EQ(g->sections[0].npoints, 2);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(g->sections[0].points[i], s1[i], tol(3));
  const auto* d = static_cast<const gco::string*>(tc->directrix->curve);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(d->sections[0].points[i], dir_pts[i], tol(5));
}

// The block of every kind, as a GCO file, is a seed of the GCO-to-REZUR fuzz target
// (regenerate with REZUR_WRITE_SAMPLE=1).
TEST(EntitySeeds, EveryKindBlockIsAFuzzSeed) {
  testsupport::scratch_dir tmp;
  entity_block b;
  // Only the filled block matters here; the returned rows are not used.
  every_kind(b);
  const std::string path = tmp.file("every_kind.gco");
  // The slots are written directly, without passing through the part writer, so this file depends
  // on every_kind and the GCO writer alone.
  ASSERT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, b.block.slots, b.block.count), 0);
  const std::string built_text = testsupport::read_file(path);
  const std::vector<unsigned char> built(built_text.begin(), built_text.end());
  const std::string name = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur/writer_entities.gco";
  std::vector<unsigned char> committed;
  // A failed read stops the test here, so the comparison below does not run on an empty vector.
  // Any change to the entities above alters these bytes and calls for a new seed.
  ASSERT_EQ(rezur_fixture::read_committed_bytes(name, built, &committed), 0) << name;
  EXPECT_EQ(committed, built) << "regenerate with REZUR_WRITE_SAMPLE=1";
}

}  // namespace
