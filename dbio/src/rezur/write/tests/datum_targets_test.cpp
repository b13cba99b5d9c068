// Datum targets of associative dimensions: the back-pointers each measured entity reserves,
// the datum pairs of linear dimensions (merged projections, side codes, tangent points),
// and the links a dimension writes into the reserved lists, which stop at their end.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <ctime>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/drafting/datum_links_4x.h"
#include "dbio/src/rezur/write/drafting/datum_targets_4x.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/entities/lines_conics.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "gco/records/xhatch.h"
#include "support/entity_block.h"
#include "support/solid_records.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
#include "testsupport/run_log_capture.h"

namespace {

using namespace rezur_write;
using write_fixture::entity_block;

constexpr double kPi = 3.14159265358979323846;
int id_of(const entity_block& b, int g) { return b.block.slots[g].id; }
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct datum_row {
  int he_id, type, dim_point;
};

gco::graphics* line_graphic(int type, double sx, double sy, double ex, double ey) {
  auto* g = new gco::graphics();
  g->type = type;
  g->sub_type = 0;
  g->dim_graphics.dim_line = {{sx, sy}, {ex, ey}};
  return g;
}

// A linear dimension2 (associative) with the datums and graphics given.
gco::dimension2* linear(const std::vector<datum_row>& datums, std::vector<gco::graphics*> graphics,
                        int nvals = 1, double angle = 0.0) {
  gco::dimension2* d = create_dimension2(-2);
  d->dim_type = 0;
  d->sub_type = 0;
  d->associative = 'y';
  d->dim_angle = angle;
  d->nvals = nvals;
  d->value = new double[static_cast<size_t>(nvals)]();
  d->lower_tol_value = new double[static_cast<size_t>(nvals)]();
  d->upper_tol_value = new double[static_cast<size_t>(nvals)]();
  d->appearance->first_value->linear_precision = 2;
  d->ndatum = static_cast<int>(datums.size());
  d->datum = new gco::dim_datum*[datums.size()];
  for (size_t i = 0; i < datums.size(); ++i)
    d->datum[i] = new gco::dim_datum{datums[i].he_id, 0, datums[i].type, datums[i].dim_point};
  d->ngraphics = static_cast<int>(graphics.size());
  d->graphics = new gco::graphics*[graphics.size()];
  for (size_t i = 0; i < graphics.size(); ++i) d->graphics[i] = graphics[i];
  return d;
}

struct DatumTargets : ::testing::Test {
  void SetUp() override { run_status.read_warning = 0; }
  void TearDown() override {
    datum_target.clear();
    next_target_rel_addr.clear();
    datum_target_end.clear();
  }
  entity_block b;
  int id(int g) const { return b.block.slots[g].id; }
  int point(double x, double y) { return b.add(GCO_POINT, create_point(100, x, y, 0.0), 'd'); }
  int line(double x0, double y0, double x1, double y1) {
    return b.string({{x0, y0, 0, x1, y1, 0}}, 'd');
  }
  void count() {
    datum_target.assign(static_cast<size_t>(b.block.count), 0);
    count_datum_targets(&b.block, b.block.count);
  }
  int targets(int g) const { return datum_target[static_cast<size_t>(g)]; }
  gco::dimension2* dim(int g) { return static_cast<gco::dimension2*>(b.block.slots[g].record); }
};

// Two lines: one pair, a count each; the pair's value and side code.
TEST_F(DatumTargets, TwoLinesOnePair) {
  b.add(GCO_POINT, create_point(100, 0, 0, 0));  // a slot no datum names
  const int l1 = line(0, 0, 0, 5), l2 = line(10, 0, 10, 5);
  const int g = b.add(GCO_DIMENSION2, linear({{id(l1), 2, 0}, {id(l2), 2, 0}}, {line_graphic(0, 0, 8, 10, 8)}), 'd');
  std::vector<datum_pair_4x> pairs;
  int n = -1;
  dim2_element_lists lists;
  classify_dim2_record(dim(g), &lists);
  ASSERT_EQ(extract_datum_pairs2(g, &b.block, b.block.count, lists.dimension_lines, &pairs, &n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pairs[0].start.he_id, id(l1));
  EXPECT_EQ(pairs[0].end.he_id, id(l2));
  EXPECT_EQ(pairs[0].start.endpoint, 1);  // both ends project to 0: the first one stands
  EXPECT_DOUBLE_EQ(pairs[0].value, 10.0);
  EXPECT_EQ(pairs[0].above, 2);  // the dimension line lies above both datums
  EXPECT_DOUBLE_EQ(pairs[0].distance, 8.0);
  EXPECT_GE(pairs.size(), 3u);  // room for nvals + 2
  count();
  EXPECT_EQ(targets(l1), 1);
  EXPECT_EQ(targets(l2), 1);
  EXPECT_EQ(targets(0), 0);
  EXPECT_EQ(targets(g), 0);
}

// Three datums: two pairs and the middle counted twice; a fourth datum within 0.001 of the
// first along the direction is merged and takes part in no pair.
TEST_F(DatumTargets, ThreeDatumsAndMergedProjections) {
  const int p1 = point(0, 0), p2 = point(4, 1), p3 = point(9, 2), p4 = point(0.0005, 3);
  const int g = b.add(GCO_DIMENSION2,
                      linear({{id(p1), 2, 0}, {id(p2), 2, 0}, {id(p3), 2, 0}, {id(p4), 2, 0}},
                             {line_graphic(0, 0, -2, 9, -2)}),
                      'd');
  std::vector<datum_pair_4x> pairs;
  int n = 0;
  ASSERT_EQ(extract_datum_pairs2(g, &b.block, b.block.count, {0}, &pairs, &n), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(pairs[0].start.he_id, id(p1));
  EXPECT_EQ(pairs[0].end.he_id, id(p2));
  EXPECT_EQ(pairs[1].start.he_id, id(p2));
  EXPECT_EQ(pairs[1].end.he_id, id(p3));
  EXPECT_DOUBLE_EQ(pairs[1].value, 5.0);
  EXPECT_EQ(pairs[0].above, 1);  // below both
  count();
  EXPECT_EQ(targets(p1), 1);
  EXPECT_EQ(targets(p2), 2);
  EXPECT_EQ(targets(p3), 1);
  EXPECT_EQ(targets(p4), 0);
}

// At 90 degrees the projection is y; the text before both line ends adds 10 to the side code.
TEST_F(DatumTargets, DirectionAndTextSide) {
  const int p1 = point(0, 0), p2 = point(3, 7);
  gco::dimension2* d = linear({{id(p1), 2, 0}, {id(p2), 2, 0}}, {line_graphic(0, 5, 0, 5, 7)}, 1, 90.0);
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->origin[0] = 1;
  t->origin[1] = -3;  // along y: before both line ends
  append_dim2_stxt(t, create_dim2_text(0));
  append_dim2_text(d, t);
  const int g = b.add(GCO_DIMENSION2, d, 'd');
  std::vector<datum_pair_4x> pairs;
  int n = 0;
  ASSERT_EQ(extract_datum_pairs2(g, &b.block, b.block.count, {0}, &pairs, &n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(pairs[0].value, 7.0);
  // Cross coordinate c(p) = -x: line -5, datums 0 and -3: below both (1), text before (10).
  EXPECT_EQ(pairs[0].above, 11);
  EXPECT_DOUBLE_EQ(pairs[0].distance, 5.0);
}

// An edge datum counts on the edge's curve (of slot id 0, which takes over the edge's id)
// and the datum then names the curve; datums of model entities are mapped into their view.
TEST_F(DatumTargets, EdgeDatumCountsOnItsCurve) {
  gco::view* v = create_view(0);
  v->number = 7;
  v->scale.x = 2.0;
  v->model_origin = {100, 0};
  b.add(GCO_VIEW, v);
  const int curve = b.string({{0, 0, 0, 0, 5, 0}});
  b.block.slots[curve].id = 0;
  const int edge = b.add(GCO_EDGE, create_edge(0));
  static_cast<gco::edge*>(b.block.slots[edge].record)->curvid = curve;
  const int edge_id = id(edge);
  const int p = b.add(GCO_POINT, create_point(100, 4, 0, 0));
  gco::dimension2* d = linear({{edge_id, 8, 1}, {id(p), 2, 0}}, {line_graphic(0, 100, 20, 108, 20)});
  d->datum[0]->picture = d->datum[1]->picture = 7;
  const int g = b.add(GCO_DIMENSION2, d);
  std::vector<datum_pair_4x> pairs;
  int n = 0;
  ASSERT_EQ(extract_datum_pairs2(g, &b.block, b.block.count, {0}, &pairs, &n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(pairs[0].start.x, 100.0);
  EXPECT_DOUBLE_EQ(pairs[0].end.x, 108.0);  // 2 x 4 + 100
  EXPECT_DOUBLE_EQ(pairs[0].value, 8.0);
  EXPECT_EQ(b.block.slots[curve].id, edge_id);
  EXPECT_EQ(b.block.slots[edge].id, 0);
  EXPECT_EQ(d->datum[0]->he_id, edge_id);
  // Counting again finds the curve by the id it took over.
  count();
  EXPECT_EQ(targets(curve), 1);
  EXPECT_EQ(targets(edge), 0);
  EXPECT_EQ(targets(p), 1);
}

// Two values make a dimension non-associative before the entity pass: datums dropped,
// nothing counted; a non-associative pair comes from the dimension line, further pairs zero.
TEST_F(DatumTargets, TwoValuesAreNonAssociative) {
  const int p1 = point(0, 0), p2 = point(5, 0);
  const int g = b.add(GCO_DIMENSION2, linear({{id(p1), 2, 0}, {id(p2), 2, 0}}, {line_graphic(0, 0, 3, 5, 3)}, 2), 'd');
  dim(g)->value[0] = 5.0;
  count();
  EXPECT_EQ(dim(g)->associative, 'n');
  EXPECT_EQ(dim(g)->ndatum, 0);
  EXPECT_EQ(dim(g)->datum, nullptr);
  EXPECT_EQ(targets(p1) + targets(p2), 0);
  std::vector<datum_pair_4x> pairs;
  int n = 0;
  ASSERT_EQ(extract_datum_pairs2(g, &b.block, b.block.count, {0}, &pairs, &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_GE(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].start.he_id, 0);
  EXPECT_EQ(pairs[0].start.kind, 2);
  EXPECT_DOUBLE_EQ(pairs[0].end.x, 5.0);
  EXPECT_DOUBLE_EQ(pairs[0].value, 5.0);
  EXPECT_EQ(pairs[1].value, 0.0);
  EXPECT_EQ(pairs[1].start.he_id, 0);
  EXPECT_EQ(pairs[1].end.x, 0.0);
}

// A hatch whose boundary names an id no slot has adds nothing; a whole one adds one each.
TEST_F(DatumTargets, HatchBoundaries) {
  const int l1 = line(0, 0, 1, 0), l2 = line(1, 0, 0, 1);
  auto hatch = [&](std::vector<int> ids) {
    gco::xhatch* h = create_xhatch(0);
    h->nbnds = 1;
    h->nbnd_graphics = new int32_t[1]{static_cast<int32_t>(ids.size())};
    h->nents = static_cast<int>(ids.size());
    h->ent_list = new int32_t[ids.size()];
    for (size_t i = 0; i < ids.size(); ++i) h->ent_list[i] = ids[i];
    return b.add(GCO_XHATCH, h, 'd');
  };
  hatch({id(l1), id(l2), 4242});
  count();
  EXPECT_EQ(targets(l1) + targets(l2), 0);
  hatch({id(l1), id(l2)});
  count();
  EXPECT_EQ(targets(l1), 1);
  EXPECT_EQ(targets(l2), 1);
}

// An older linear dimension of a drawing: point and string-end datums scaled by the
// drawing's scale; counted like a dimension2.
TEST_F(DatumTargets, OlderDimensionPairs) {
  gco::drawing* dr = create_drawing(0);
  dr->number = 3;
  dr->scale = 2.0;
  b.add(GCO_DRAWING, dr);
  const int p = point(1, 0);
  const int l = line(4, 0, 4, 9);
  auto* d = new gco::dimension();
  d->sub_type = 0;
  d->associative = 'y';
  d->picture_number = 3;
  d->ndatum = 2;
  d->datum = new gco::dim_datum*[2]{new gco::dim_datum{id(p), 0, 2, 0}, new gco::dim_datum{id(l), 0, 3, 1}};
  const int g = b.add(GCO_DIMENSION, d, 'd');
  std::vector<datum_pair_4x> pairs;
  int n = 0;
  ASSERT_EQ(extract_datum_pairs(g, &b.block, b.block.count, &pairs, &n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(pairs[0].start.x, 2.0);
  EXPECT_DOUBLE_EQ(pairs[0].end.x, 8.0);
  EXPECT_EQ(pairs[0].end.endpoint, 1);
  count();
  EXPECT_EQ(targets(p), 1);
  EXPECT_EQ(targets(l), 1);
  d->ndatum = 0;
  EXPECT_EQ(extract_datum_pairs(g, &b.block, b.block.count, &pairs, &n), -1);
  d->ndatum = 2;
}

// Warnings: a conic datum of type 2 at dim_point 0 gives no position; no dimension line
// gives no pairs and sets the read-warning word.
TEST_F(DatumTargets, Warnings) {
  testsupport::run_log_capture log;
  const double c[3] = {0, 0, 0};
  const int arc = b.add(GCO_CONIC, create_conic(200, c, 5.0, 0.0, kPi, kIdentity), 'd');
  const int p = point(9, 0);
  const int g = b.add(GCO_DIMENSION2, linear({{id(arc), 2, 0}, {id(p), 2, 0}}, {line_graphic(0, 0, 7, 9, 7)}), 'd');
  std::vector<datum_pair_4x> pairs;
  int n = -1;
  ASSERT_EQ(extract_datum_pairs2(g, &b.block, b.block.count, {0}, &pairs, &n), 0);
  EXPECT_EQ(n, 0);  // one position only
  EXPECT_NE(log.str().find("Warning: Conic datum is not of type tangent point"), std::string::npos);
  EXPECT_EQ(run_status.read_warning, 0);
  ASSERT_EQ(extract_datum_pairs2(g, &b.block, b.block.count, {}, &pairs, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_NE(log.str().find("Warning: Dimension gco id " + std::to_string(g) + " has no dimension line graphics"),
            std::string::npos);
  EXPECT_EQ(run_status.read_warning, 1);
  // An associative dimension without datums fails.
  dim(g)->ndatum = 0;
  EXPECT_EQ(extract_datum_pairs2(g, &b.block, b.block.count, {0}, &pairs, &n), -1);
  EXPECT_NE(log.str().find("Error, associative dimension with no datums found"), std::string::npos);
  dim(g)->ndatum = 2;
}

// A circle's tangent point: the extension line's far end replaces the dimension end nearer
// its crossing, and the interior sample i/49 nearest it is the point, its parameter the
// same fraction of the curve's range.
TEST_F(DatumTargets, CircleTangentPoint) {
  const double c[3] = {0, 0, 0};
  const int arc = b.add(GCO_CONIC, create_conic(200, c, 5.0, 0.0, kPi, kIdentity), 'd');
  const int p = point(-9, 0);
  // Dimension line y = 8 from x = -20 to 1; the extension line x = 0.3 from y = 5.2 up.
  const int g = b.add(GCO_DIMENSION2,
                      linear({{id(p), 2, 0}, {id(arc), 1, 0}},
                             {line_graphic(0, -20, 8, 1, 8), line_graphic(1, 0.3, 5.2, 0.3, 8.5)}),
                      'd');
  double t = 0, q[3] = {0, 0, 0};
  ASSERT_EQ(find_datum_tan_point_4x(&b.block, b.block.count, g, arc, 0, &t, q), 0);
  // The nearest of the angles i pi / 49 to the target's 86.7 degrees is i = 24.
  const double angle = 24.0 * kPi / 49.0;
  EXPECT_NEAR(q[0], 5 * std::cos(angle), 1e-3);
  EXPECT_NEAR(q[1], 5 * std::sin(angle), 1e-3);
  // The samples lie on the cubic approximation of the arc (4e-4 off at radius 5).
  EXPECT_NEAR(std::hypot(q[0], q[1]), 5.0, 5e-4);
  // The arc's approximation runs over 0..pi, so the parameter is the angle of the sample.
  EXPECT_NEAR(t, angle, 1e-12);
  // Through the pair extraction: the tangent datum with its parameter.
  std::vector<datum_pair_4x> pairs;
  int n = 0;
  ASSERT_EQ(extract_datum_pairs2(g, &b.block, b.block.count, {0}, &pairs, &n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pairs[0].end.he_id, id(arc));
  EXPECT_EQ(pairs[0].end.param_flag, 1);
  EXPECT_DOUBLE_EQ(pairs[0].end.param, t);
  EXPECT_NEAR(pairs[0].value, q[0] + 9, 1e-12);
  // Without extension lines there is no tangent point.
  dim(g)->graphics[1]->type = 3;
  EXPECT_EQ(find_datum_tan_point_4x(&b.block, b.block.count, g, arc, 0, &t, q), -1);
}

// Two dimensions on one entity fill its two reserved slots in order; a third is refused
// and the sub-record after the list is untouched.
class DatumLinks : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, DatumLinks, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(DatumLinks, ReservedSlotsFillAndStopAtTheirEnd) {
  testsupport::run_log_capture log;
  entity_block b;
  b.add(GCO_POINT, create_point(100, 0, 0, 0));
  const int l = b.string({{0, 0, 0, 0, 5, 0}});
  const int after = b.string({{1, 1, 1, 2, 2, 2}});
  write_fixture::scratch_part p(GetParam());
  ASSERT_TRUE(p.ok);
  datum_target.assign(static_cast<size_t>(b.block.count), 0);
  next_target_rel_addr.assign(static_cast<size_t>(b.block.count), 0);
  datum_target_end.assign(static_cast<size_t>(b.block.count), 0);
  datum_target[static_cast<size_t>(l)] = 2;
  wrc4x_dim = 1;
  int line_id = 0, after_id = 0;
  ASSERT_EQ(WR_string_4x(l, &b.block, b.block.count, &line_id), 0);
  wrc4x_dim = 0;
  ASSERT_EQ(WR_string_4x(after, &b.block, b.block.count, &after_id), 0);
  gco::dimension2* d = linear({{b.block.slots[l].id, 2, 1}, {b.block.slots[l].id, 2, 2}}, {});
  EXPECT_EQ(link_datum_targets_4x(d, &b.block, b.block.count, 40), 0);  // named twice: once
  EXPECT_EQ(link_datum_targets_4x(d, &b.block, b.block.count, 41), 0);
  EXPECT_EQ(link_datum_targets_4x(d, &b.block, b.block.count, 42), -1);
  EXPECT_NE(log.str().find("no free datum target"), std::string::npos);
  const auto records = write_fixture::decode_records(p);
  const auto* rl = write_fixture::record_number(records, line_id);
  ASSERT_NE(rl, nullptr);
  EXPECT_EQ(rl->link(kDatumTargetCode, GetParam()), (std::vector<int>{40, 41}));
  const auto* ra = write_fixture::record_number(records, after_id);
  ASSERT_NE(ra, nullptr);
  EXPECT_EQ(ra->type, 3);
  EXPECT_EQ(write_fixture::sub_reals(*ra->first(1056), GetParam()), (std::vector<double>{1, 1, 1, 2, 2, 2}));
  // The dimension's own list: the C4X ids of its datum entities, once known.
  c4x_run.gco_miptrs.assign(static_cast<size_t>(b.block.count), -1);
  EXPECT_EQ(dw_datum_links_4x(d, &b.block, b.block.count), -1);
  EXPECT_NE(log.str().find("Error 6857 datum entity id " + std::to_string(b.block.slots[l].id) + " does not exist"),
            std::string::npos);
  c4x_run.gco_miptrs[static_cast<size_t>(l)] = line_id;
  EXPECT_EQ(dw_datum_links_4x(d, &b.block, b.block.count), 0);
  c4x_run.gco_miptrs.clear();
  free_dimension2(&d);
  datum_target.clear();
  next_target_rel_addr.clear();
  datum_target_end.clear();
}

// Through the writer main: a point that two associative dimensions measure carries a list
// of two reserved back-pointers, which the part reader's record layer finds; a point no
// dimension measures has none.
class DatumReserve : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_rezur5 = 0;
    c4x_write_options = c4x_write_options_rec();
    c4x_write_options.c4x_precision = prec();
    clock_.tm_year = 126;
    c4x_set_clock(&clock_);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    c4x_write_options = c4x_write_options_rec();
    rezur_read_test::TearDown();
  }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, DatumReserve, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(DatumReserve, TwoDimensionsReserveTwoSlots) {
  entity_block b;
  const int shared = b.add(GCO_POINT, create_point(100, 0, 0, 0), 'd');
  const int p2 = b.add(GCO_POINT, create_point(100, 10, 0, 0), 'd');
  const int p3 = b.add(GCO_POINT, create_point(100, 0, 20, 0), 'd');
  const int alone = b.add(GCO_POINT, create_point(100, 5, 5, 0), 'd');
  b.add(GCO_DIMENSION2, linear({{id_of(b, shared), 2, 0}, {id_of(b, p2), 2, 0}}, {line_graphic(0, 0, 8, 10, 8)}), 'd');
  b.add(GCO_DIMENSION2, linear({{id_of(b, shared), 2, 0}, {id_of(b, p3), 2, 0}}, {line_graphic(0, -5, 0, -5, 20)}, 1, 90),
        'd');
  const std::string folder = dir.file("part");
  ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0);
  const auto ids = write_fixture::logged_c4x_ids(run_log());
  ASSERT_EQ(ids.count(shared), 1u) << run_log();
  rezur_part* part = nullptr;
  ASSERT_EQ(open_rezur_part(folder.c_str(), &part), 0);
  set_current_rezur_part(part);
  auto list_of = [&](int c4x, int* code) {
    std::vector<int> list;
    int length = 0, status = 0, second = 0;
    *code = 0;
    int entry = 0;
    if (select_entity_realm(c4x, false, &entry) < 0) return list;
    if (open_entity_record(entry, &length, &status) != 0 || alloc_record_buffers(2LL * length) != 0) return list;
    int t = 0, len = 0;
    while (rd_find_record_4x(2304, &t, &len, &status) == 0) {
      if (read_entity_list_subrecord(0, code, &second, list) == 0 && (*code & 0xFFFF) == kDatumTargetCode) break;
      list.clear();
      *code = 0;
    }
    return list;
  };
  int code = 0;
  EXPECT_EQ(list_of(ids.at(shared), &code), (std::vector<int>{0, 0}));
  EXPECT_EQ(code & 0xFFFF, kDatumTargetCode);
  EXPECT_EQ(list_of(ids.at(p2), &code), (std::vector<int>{0}));
  EXPECT_EQ(list_of(ids.at(alone), &code), std::vector<int>{});
  set_current_rezur_part(nullptr);
  if (part->fd >= 0) close(part->fd);
  free_rezur_part(&part);
}

}  // namespace
