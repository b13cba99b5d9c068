// Hatch entities: spacing and angle from the offset or the lines, the view of a hatch that
// names its picture, links both ways to the boundary entities when all are there, and the
// hatch pattern of a dimension.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/cross_hatch_4x.h"
#include "dbio/src/rezur/write/entities/lines_conics.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/view.h"
#include "gco/records/xhatch.h"
#include "support/entity_block.h"
#include "support/solid_records.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
#include "testsupport/run_log_capture.h"

namespace {

using namespace rezur_write;
using write_fixture::decode_records;
using write_fixture::decoded_record;
using write_fixture::entity_block;
using write_fixture::scratch_part;
using write_fixture::sub_reals;
using write_fixture::sub_words;

constexpr double kPi = 3.14159265358979323846;

gco::xhatch* hatch(const std::vector<std::vector<double>>& lines, const std::vector<int>& bounds,
                   const std::vector<int>& ents, double offset = 0.0, double angle = 0.0, double tolerance = 0.0) {
  gco::xhatch* h = create_xhatch(0);
  h->offset = offset;
  h->angle = angle;
  h->tolerance = tolerance;
  h->nlines = static_cast<int>(lines.size());
  h->lines = lines.empty() ? nullptr : new gco::xhatch_line*[lines.size()];
  for (size_t k = 0; k < lines.size(); ++k)
    h->lines[k] = new gco::xhatch_line{{lines[k][0], lines[k][1]}, {lines[k][2], lines[k][3]}};
  h->nbnds = static_cast<int>(bounds.size());
  h->nbnd_graphics = bounds.empty() ? nullptr : new int32_t[bounds.size()];
  for (size_t k = 0; k < bounds.size(); ++k) h->nbnd_graphics[k] = bounds[k];
  h->nents = static_cast<int>(ents.size());
  h->ent_list = ents.empty() ? nullptr : new int32_t[ents.size()];
  for (size_t k = 0; k < ents.size(); ++k) h->ent_list[k] = ents[k];
  return h;
}

class CrossHatch : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override {
    c4x_run.gco_miptrs.clear();
    datum_target.clear();
    next_target_rel_addr.clear();
    datum_target_end.clear();
    wrc4x_dim = 0;
    c4x_current_gcf_data = nullptr;
  }
  int prec() const { return GetParam(); }
  int id(int g) const { return b.block.slots[g].id; }
  using writer = int (*)(int, gco_block*, int, int*);
  std::vector<decoded_record> write(writer w, int g, int* rc = nullptr) {
    scratch_part p(prec());
    EXPECT_TRUE(p.ok);
    c4x_run.gco_miptrs.resize(static_cast<size_t>(b.block.count), -1);
    int c = 0;
    const int r = w(g, &b.block, b.block.count, &c);
    if (rc) *rc = r;
    else EXPECT_EQ(r, 0);
    return decode_records(p);
  }
  // Spacing and angle of the record's 4512.
  std::vector<double> spacing(const decoded_record& r) const {
    const auto* s = r.first(4512);
    if (!s) return {};
    EXPECT_EQ(sub_words(*s)[0], 2);
    return sub_reals(*s, prec(), 2);
  }
  entity_block b;
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, CrossHatch, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Offset 0 and one line: spacing 10 and the line's angle; an offset gives itself and the
// record's angle; two lines: the distance of the neighbour from the first.
TEST_P(CrossHatch, SpacingAndAngle) {
  struct row {
    std::vector<std::vector<double>> lines;
    double offset, angle, spacing, written_angle;
  };
  const row rows[] = {{{{0, 0, 3, 3}}, 0.0, 0.0, 10.0, kPi / 4},
                      {{{0, 0, 3, 3}}, 2.5, 0.3, 2.5, 0.3},
                      {{{0, 0, 0, 0}, {0, 0, 5, 0}, {1, 2, 6, 2}}, 0.0, 0.0, 0.0, 0.0},
                      {{{0, 0, 0, 0.00001}}, 0.0, 0.0, 10.0, 1.570795}};
  for (const row& r : rows) {
    const int g = b.add(GCO_XHATCH, hatch(r.lines, {}, {}, r.offset, r.angle), 'd');
    const auto recs = write(WR_xhatch_4x, g);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].type, 31);
    const std::vector<double> s = spacing(recs[0]);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_NEAR(s[1], r.written_angle, 1e-6) << r.offset;
    EXPECT_EQ(recs[0].all(1024).size(), r.lines.size());
    if (r.lines.size() == 3) {
      // The first long line is the second; its neighbour before it starts on it: 0.
      EXPECT_NEAR(s[0], 0.0, 1e-6);
    } else {
      EXPECT_NEAR(s[0], r.spacing, 1e-6);
    }
    EXPECT_EQ(sub_words(*recs[0].first(4448)), (std::vector<int>{512, 0, 32}));
  }
  double sp = 0, an = 0;
  const double two[8] = {0, 0, 10, 0, 0, 3, 10, 3};
  xhatch_spacing_4x(2, two, &sp, &an);
  EXPECT_DOUBLE_EQ(sp, 3.0);
  EXPECT_DOUBLE_EQ(an, 0.0);
  // Neither lines nor boundary entities: refused.
  const int empty = b.add(GCO_XHATCH, hatch({}, {}, {}), 'd');
  int rc = 0;
  EXPECT_TRUE(write(WR_xhatch_4x, empty, &rc).empty());
  EXPECT_EQ(rc, -1);
}

// Tolerance -3: the REZUR view of picture 3, the boundary links with their views, and the
// hatch's id in the boundary string's reserved slot. One boundary entity missing: no
// association, no links.
TEST_P(CrossHatch, ViewOfItsPictureAndBoundaryLinks) {
  auto* v = new gco::view();
  v->number = 3;
  const int vg = b.add(GCO_VIEW, v);
  const int l1 = b.string({{0, 0, 0, 10, 0, 0}}, 'd');
  const int l2 = b.string({{10, 0, 0, 10, 5, 0}}, 'd');
  const int g = b.add(GCO_XHATCH, hatch({{0, 1, 10, 1}}, {2}, {id(l1), id(l2)}, 1.0, 0.0, -3.0), 'd');
  c4x_gcf_data table;
  table.view_slots = {vg};
  table.view_numbers = {3};
  table.view_seq = {6};
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  datum_target.assign(static_cast<size_t>(b.block.count), 0);
  next_target_rel_addr.assign(static_cast<size_t>(b.block.count), 0);
  datum_target_end.assign(static_cast<size_t>(b.block.count), 0);
  datum_target[static_cast<size_t>(l1)] = 1;
  wrc4x_dim = 1;
  int id1 = 0, id2 = 0, hid = 0;
  ASSERT_EQ(WR_string_4x(l1, &b.block, b.block.count, &id1), 0);
  wrc4x_dim = 0;
  ASSERT_EQ(WR_string_4x(l2, &b.block, b.block.count, &id2), 0);
  c4x_run.gco_miptrs.assign(static_cast<size_t>(b.block.count), -1);
  c4x_run.gco_miptrs[static_cast<size_t>(l1)] = id1;
  c4x_run.gco_miptrs[static_cast<size_t>(l2)] = id2;
  c4x_current_gcf_data = &table;
  ASSERT_EQ(WR_xhatch_4x(g, &b.block, b.block.count, &hid), 0);
  auto recs = decode_records(p);
  const auto* rh = write_fixture::record_number(recs, hid);
  ASSERT_NE(rh, nullptr);
  EXPECT_EQ(sub_words(*rh->first(4448)), (std::vector<int>{512, 0, 256 + 32}));
  const auto views = rh->all(2720);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(sub_words(*views[0]), (std::vector<int>{5, 6}));
  EXPECT_EQ(sub_words(*views[1]), (std::vector<int>{-1, 6, 6}));
  EXPECT_EQ(rh->link(40963, prec()), (std::vector<int>{id1, id2}));
  const auto* rl = write_fixture::record_number(recs, id1);
  ASSERT_NE(rl, nullptr);
  EXPECT_EQ(rl->link(40963, prec()), (std::vector<int>{hid}));
  // One boundary entity not in the block.
  gco::xhatch* lost = hatch({{0, 1, 10, 1}}, {2}, {id(l1), 4242}, 1.0);
  lost->tolerance = -6e197;  // a picture number past the int range, from a file: no view
  const int g2 = b.add(GCO_XHATCH, lost, 'd');
  c4x_run.gco_miptrs.resize(static_cast<size_t>(b.block.count), -1);
  int hid2 = 0;
  ASSERT_EQ(WR_xhatch_4x(g2, &b.block, b.block.count, &hid2), 0);
  recs = decode_records(p);
  const auto* r2 = write_fixture::record_number(recs, hid2);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(sub_words(*r2->first(4448)), (std::vector<int>{512, 0, 32}));
  EXPECT_TRUE(r2->all(2304).empty());
  EXPECT_TRUE(r2->all(2720).empty());
  EXPECT_EQ(write_fixture::record_number(recs, id1)->link(40963, prec()), (std::vector<int>{hid}));
}

gco::graphics* added_line(double sx, double sy, double ex, double ey) {
  auto* g = new gco::graphics();
  g->type = 10;
  g->dim_graphics.dim_line = {{sx, sy}, {ex, ey}};
  return g;
}

gco::dimension2* pattern(std::vector<gco::graphics*> gs) {
  gco::dimension2* d = create_dimension2(-2);
  d->dim_type = 17;
  d->sub_type = 0;
  d->ngraphics = static_cast<int>(gs.size());
  d->graphics = new gco::graphics*[gs.size()];
  for (size_t k = 0; k < gs.size(); ++k) d->graphics[k] = gs[k];
  return d;
}

// A pattern whose lines run right to left and downwards: an angle between pi and 2 pi, the
// spacing across them, every line written. Lines all shorter than 0.01: refused.
TEST_P(CrossHatch, PatternDirectionAndRefusal) {
  const double a = 5 * kPi / 4, c = std::cos(a), s = std::sin(a);
  // Lines along (c, s), the second moved 2 across.
  const double nx = -s, ny = c;
  const int g = b.add(GCO_DIMENSION2,
                      pattern({added_line(10, 10, 10 + 5 * c, 10 + 5 * s),
                               added_line(10 + 2 * nx, 10 + 2 * ny, 10 + 2 * nx + 5 * c, 10 + 2 * ny + 5 * s)}),
                      'd');
  const auto recs = write(dw_pattern2_4x, g);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].type, 31);
  const std::vector<double> sp = spacing(recs[0]);
  ASSERT_EQ(sp.size(), 2u);
  EXPECT_NEAR(sp[0], 2.0, 1e-5);
  EXPECT_NEAR(sp[1], a, 1e-5);
  EXPECT_GT(sp[1], kPi);
  EXPECT_LT(sp[1], 2 * kPi);
  EXPECT_EQ(recs[0].all(1024).size(), 2u);
  EXPECT_EQ(sub_words(*recs[0].first(4448)).size(), 3u);
  const int shorts = b.add(GCO_DIMENSION2, pattern({added_line(0, 0, 0.005, 0), added_line(0, 1, 0.005, 1)}), 'd');
  int rc = 0;
  EXPECT_TRUE(write(dw_pattern2_4x, shorts, &rc).empty());
  EXPECT_EQ(rc, -1);
}

}  // namespace
