// The dimension entities record by record: linear datums as points or entities, the
// direction of a dimension at an angle, links both ways, a radius on a circle, angular
// datum flags, labels and GD&T notes, and the refusals of what cannot be written.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/dim_kinds_4x.h"
#include "dbio/src/rezur/write/entities/lines_conics.h"
#include "dbio/src/rezur/write/font_map_4x.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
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
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

gco::graphics* line_graphic(int type, double sx, double sy, double ex, double ey) {
  auto* g = new gco::graphics();
  g->type = type;
  g->dim_graphics.dim_line = {{sx, sy}, {ex, ey}};
  return g;
}
gco::graphics* arc_graphic(double r, double a, double b) {
  auto* g = new gco::graphics();
  g->type = 0;
  g->sub_type = 1;
  g->dim_graphics.dim_arc = {{0, 0}, r, a, b};
  return g;
}

gco::Gco_char_block2* value_text(int type, double x, double y) {
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->text_type = type;
  t->origin[0] = x;
  t->origin[1] = y;
  t->params.justification = 'l';
  t->params.vjustification = 'b';
  t->params.horiz_just = 'l';
  gco::stxt* s = create_dim2_text(0);
  const int32_t c[2] = {'1', '0'};
  set_stxt_codes(s, 2, c);
  s->nline = 1;
  s->params.height = 3;
  s->params.width = 2;
  s->params.inter_char_spacing = 1;
  s->params.font_id = 1;
  append_dim2_stxt(t, s);
  return t;
}

struct datum_row {
  int he_id, type, dim_point;
};

gco::dimension2* dimension(int dim_type, int sub_type, char assoc, const std::vector<datum_row>& datums,
                           std::vector<gco::graphics*> graphics, double value = 10.0) {
  gco::dimension2* d = create_dimension2(-2);
  d->dim_type = dim_type;
  d->sub_type = sub_type;
  d->associative = assoc;
  d->nvals = 1;
  d->value = new double[1]{value};
  d->lower_tol_value = new double[1]();
  d->upper_tol_value = new double[1]();
  d->ndatum = static_cast<int>(datums.size());
  d->datum = datums.empty() ? nullptr : new gco::dim_datum*[datums.size()];
  for (size_t i = 0; i < datums.size(); ++i)
    d->datum[i] = new gco::dim_datum{datums[i].he_id, 0, datums[i].type, datums[i].dim_point};
  d->ngraphics = static_cast<int>(graphics.size());
  d->graphics = graphics.empty() ? nullptr : new gco::graphics*[graphics.size()];
  for (size_t i = 0; i < graphics.size(); ++i) d->graphics[i] = graphics[i];
  append_dim2_text(d, value_text(1, 4, 9));
  return d;
}

class DimKinds : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { set_rezur_font_map_4x(nullptr); }
  void TearDown() override {
    c4x_run.gco_miptrs.clear();
    datum_target.clear();
    next_target_rel_addr.clear();
    datum_target_end.clear();
    wrc4x_dim = 0;
  }
  int prec() const { return GetParam(); }
  int id(int g) const { return b.block.slots[g].id; }
  // The C4X ids of the slots: as though the entity pass had written them.
  void known(std::vector<std::pair<int, int>> ids) {
    c4x_run.gco_miptrs.assign(static_cast<size_t>(b.block.count), -1);
    for (auto [g, c] : ids) c4x_run.gco_miptrs[static_cast<size_t>(g)] = c;
  }
  using writer = int (*)(int, gco_block*, int, int*);
  // The records the writer appended; *rc its result.
  std::vector<decoded_record> write(writer w, int g, int* rc = nullptr, int* c4x = nullptr) {
    scratch_part p(prec());
    EXPECT_TRUE(p.ok);
    int c = 0;
    const int r = w(g, &b.block, b.block.count, &c);
    if (rc) *rc = r;
    else EXPECT_EQ(r, 0);
    if (c4x) *c4x = c;
    return decode_records(p);
  }
  std::vector<std::vector<int>> datum_words(const decoded_record& r) const {
    std::vector<std::vector<int>> out;
    for (const auto* s : r.all(4576)) {
      std::vector<int> w = sub_words(*s);
      w.resize(3);
      for (int& x : w) x &= 0xFFFF;
      out.push_back(w);
    }
    return out;
  }
  std::vector<double> datum_reals(const decoded_record& r, size_t k) const {
    return sub_reals(*r.all(4576)[k], prec(), 6);
  }
  entity_block b;
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, DimKinds, ::testing::Values(1, 2),
                         testsupport::precision_name);

// A non-associative linear dimension writes its datums as points from its line's ends; a
// horizontal one has no direction; at 45 degrees cos and sin; at 135 both negated.
TEST_P(DimKinds, LinearPointsAndDirection) {
  struct row {
    int sub_type;
    double angle;
    bool direction;
    double c, s;
  };
  const double h = std::sqrt(0.5);
  const row rows[] = {{0, 0, false, 0, 0}, {3, 45, true, h, h}, {3, 135, true, h, -h}};
  for (const row& r : rows) {
    const double c = std::cos(r.angle * kPi / 180), s = std::sin(r.angle * kPi / 180);
    gco::dimension2* d = dimension(0, r.sub_type, 'n', {}, {line_graphic(0, 0, 0, 10 * c, 10 * s)});
    d->dim_angle = d->proj_angle = r.angle;
    const int g = b.add(GCO_DIMENSION2, d, 'd');
    const auto recs = write(dw_ldim2_4x, g);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].type, 33);
    const auto w = datum_words(recs[0]);
    ASSERT_EQ(w.size(), r.direction ? 3u : 2u) << r.angle;
    EXPECT_EQ(w[0], (std::vector<int>{258, 8192, 0}));
    EXPECT_EQ(w[1], (std::vector<int>{514, 8192, 0}));
    const std::vector<double> p1 = datum_reals(recs[0], 0), p2 = datum_reals(recs[0], 1);
    ASSERT_EQ(p1.size(), 3u);
    ASSERT_EQ(p2.size(), 3u);
    EXPECT_NEAR(std::hypot(p2[0] - p1[0], p2[1] - p1[1]), 10, 1e-5) << r.angle;
    EXPECT_NEAR(p1[2], 0, 1e-12);
    if (r.direction) {
      EXPECT_EQ(w[2], (std::vector<int>{771, 8192, 1}));
      const std::vector<double> dir = datum_reals(recs[0], 2);
      EXPECT_NEAR(dir[0], r.c, 1e-6);
      EXPECT_NEAR(dir[1], r.s, 1e-6);
    }
    EXPECT_EQ(recs[0].link(40963, prec()), std::vector<int>{});
  }
}

// One datum in the view of picture 7 (REZUR view 4): the view after the kind, and the
// datums' views with 0 for the second datum it does not have.
TEST_P(DimKinds, OneDatumLeavesTheSecondViewZero) {
  auto* v = new gco::view();
  v->number = 7;
  v->scale = {1, 1};
  const int vg = b.add(GCO_VIEW, v);
  c4x_gcf_data table;
  table.view_slots = {vg};
  table.view_numbers = {7};
  table.view_seq = {4};
  const int p = b.add(GCO_POINT, create_point(100, 0, 0, 0));
  gco::dimension2* d = dimension(0, 0, 'n', {{id(p), 2, 0}}, {line_graphic(0, 0, 8, 10, 8)});
  d->datum[0]->picture = 7;
  d->picture_number = 7;
  const int g = b.add(GCO_DIMENSION2, d);
  scratch_part part(prec());
  ASSERT_TRUE(part.ok);
  c4x_current_gcf_data = &table;
  int c4x = 0;
  ASSERT_EQ(dw_ldim2_4x(g, &b.block, b.block.count, &c4x), 0);
  c4x_current_gcf_data = nullptr;
  const auto recs = decode_records(part);
  ASSERT_EQ(recs.size(), 1u);
  const auto views = recs[0].all(2720);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(sub_words(*views[0]), (std::vector<int>{5, 4}));
  EXPECT_EQ(sub_words(*views[1]), (std::vector<int>{-1, 4, 0}));
}

// Two datums on the ends of one string with two reserved back-pointers: the dimension
// lists the string twice, the string's first slot gets the dimension's id, the second
// stays free.
TEST_P(DimKinds, TwoDatumsOnOneEntityFillOneSlot) {
  testsupport::run_log_capture log;
  const int l = b.string({{0, 0, 0, 10, 0, 0}}, 'd');
  const int g = b.add(GCO_DIMENSION2,
                      dimension(0, 0, 'y', {{id(l), 2, 1}, {id(l), 2, 2}}, {line_graphic(0, 0, 8, 10, 8)}), 'd');
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  datum_target.assign(static_cast<size_t>(b.block.count), 0);
  next_target_rel_addr.assign(static_cast<size_t>(b.block.count), 0);
  datum_target_end.assign(static_cast<size_t>(b.block.count), 0);
  datum_target[static_cast<size_t>(l)] = 2;
  wrc4x_dim = 1;
  int line_id = 0, dim_id = 0;
  ASSERT_EQ(WR_string_4x(l, &b.block, b.block.count, &line_id), 0);
  wrc4x_dim = 0;
  known({{l, line_id}});
  ASSERT_EQ(dw_ldim2_4x(g, &b.block, b.block.count, &dim_id), 0) << log.str();
  const auto recs = decode_records(p);
  const auto* rd = write_fixture::record_number(recs, dim_id);
  ASSERT_NE(rd, nullptr);
  EXPECT_EQ(rd->type, 33);
  const auto w = datum_words(*rd);
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0][0], 256 + 2);
  EXPECT_EQ(w[0][1], 32768 + 8192 + 1);
  EXPECT_EQ(w[1][0], 512 + 2);
  EXPECT_EQ(w[1][1], 32768 + 8192 + 2);
  EXPECT_EQ(rd->link(40963, prec()), (std::vector<int>{line_id, line_id}));
  const auto* rl = write_fixture::record_number(recs, line_id);
  ASSERT_NE(rl, nullptr);
  EXPECT_EQ(rl->link(40963, prec()), (std::vector<int>{dim_id, 0}));
}

// A radius on a circle: its centre, radius and angles twice; the circle's id in the links.
// A radius on a string is refused, as is a linear dimension with no line and no value.
TEST_P(DimKinds, RadiusOnACircleAndRefusals) {
  testsupport::run_log_capture log;
  const double centre[3] = {3, 4, 0};
  const int c = b.arc(centre, 5, 0, 2 * kPi, kIdentity);
  b.block.slots[c].header->realm = 'd';
  auto* line = line_graphic(0, 3, 4, 8, 4);
  gco::dimension2* d = dimension(1, 0, 'y', {{id(c), 5, 0}}, {line});
  const int g = b.add(GCO_DIMENSION2, d, 'd');
  known({{c, 7}});
  int dim_id = 0;
  const auto recs = write(dw_rdim2_4x, g, nullptr, &dim_id);
  ASSERT_EQ(recs.size(), 1u) << log.str();
  EXPECT_EQ(recs[0].type, 35);
  const auto w = datum_words(recs[0]);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], (std::vector<int>{261, 32768 + 8192 + 1, 1280}));
  const std::vector<double> r = datum_reals(recs[0], 0);
  const std::vector<double> want = {3, 4, 5, 0, 2 * kPi, 3, 4, 5, 0, 2 * kPi};
  ASSERT_EQ(r.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(r[k], want[k], 1e-5) << k;
  EXPECT_EQ(recs[0].link(40963, prec()), (std::vector<int>{7}));
  // The same on a string.
  const int s = b.string({{0, 0, 0, 1, 0, 0}}, 'd');
  const int g2 = b.add(GCO_DIMENSION2, dimension(1, 0, 'y', {{id(s), 5, 0}}, {line_graphic(0, 0, 0, 1, 0)}), 'd');
  known({{c, 7}, {s, 8}});
  int rc = 0;
  write(dw_rdim2_4x, g2, &rc);
  EXPECT_EQ(rc, -1);
  EXPECT_NE(log.str().find("Error: Unsupported datum entity type 3, gco id " + std::to_string(s) + "\n"),
            std::string::npos);
  gco::dimension2* bare = dimension(0, 0, 'n', {}, {});
  bare->nvals = 0;
  const int g3 = b.add(GCO_DIMENSION2, bare, 'd');
  const auto none = write(dw_ldim2_4x, g3, &rc);
  EXPECT_EQ(rc, -1);
  EXPECT_TRUE(none.empty());
  EXPECT_NE(log.str().find("Error evaluating number of associated datums for dimension\n"), std::string::npos);
}

// An angle between a line along x and one at 45 degrees, over an arc from 0 to 90: the
// first datum lies on the arc's start (flag 0), the second on neither end (flag 1).
TEST_P(DimKinds, AngularDatumFlags) {
  const int l1 = b.string({{0, 0, 0, 10, 0, 0}}, 'd');
  const int l2 = b.string({{0, 0, 0, 10, 10, 0}}, 'd');
  const int g = b.add(GCO_DIMENSION2, dimension(2, 0, 'y', {{id(l1), 3, 0}, {id(l2), 3, 0}}, {arc_graphic(5, 0, kPi / 2)}), 'd');
  known({{l1, 5}, {l2, 6}});
  const auto recs = write(dw_adim2_4x, g);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].type, 34);
  const auto w = datum_words(recs[0]);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0], (std::vector<int>{259, 32768 + 8192 + 1, 3 * 256 + 0}));
  EXPECT_EQ(w[1], (std::vector<int>{515, 32768 + 8192 + 2, 3 * 256 + 1}));
  EXPECT_EQ(recs[0].link(40963, prec()), (std::vector<int>{5, 6}));
  const auto* place = recs[0].first(4512);
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(sub_words(*place)[0], 2 + 32);
  const std::vector<double> pr = sub_reals(*place, prec(), 2);
  ASSERT_EQ(pr.size(), 3u);
  EXPECT_NEAR(pr[0], 5, 1e-6);
  EXPECT_NEAR(pr[2], 0.5, 1e-6);
}

// A label with only a value text is ignored with its warning; a GD&T note writes its kind
// (K 3) and texts, no anchor and no graphics, and closes as type 32.
TEST_P(DimKinds, LabelWithoutSimpleTextAndGdtNote) {
  testsupport::run_log_capture log;
  const int g = b.add(GCO_DIMENSION2, dimension(9, 0, 'n', {}, {line_graphic(2, 0, 0, 1, 1)}), 'd');
  int c4x = -5;
  const auto none = write(dw_label2_4x, g, nullptr, &c4x);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(c4x, 0);
  EXPECT_NE(log.str().find("Warning: Label gco id " + std::to_string(g) + " has no text. Ignored.\n"),
            std::string::npos);
  gco::dimension2* note = dimension(10, 0, 'n', {}, {});
  note->text[0]->text_type = 0;
  const int n = b.add(GCO_DIMENSION2, note, 'd');
  const auto recs = write(dw_gdtnote2_4x, n);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].type, 32);
  ASSERT_NE(recs[0].first(4448), nullptr);
  EXPECT_EQ(sub_words(*recs[0].first(4448))[0], 3 * 256);
  EXPECT_EQ(recs[0].all(4576).size(), 0u);
  EXPECT_EQ(recs[0].all(4896).size(), 0u);
  EXPECT_EQ(recs[0].all(4928).size(), 0u);
  EXPECT_EQ(recs[0].all(2720).size(), 0u);
  EXPECT_EQ(recs[0].all(4736).size(), 1u);
  EXPECT_EQ(recs[0].all(4800).size(), 1u);
  EXPECT_EQ(recs[0].all(4832).size(), 1u);
  // The label with a simple text: an anchor at the text and a leader.
  gco::dimension2* label = dimension(9, 0, 'n', {}, {line_graphic(2, 0, 0, 4, 9)});
  label->text[0]->text_type = 0;
  const int lg = b.add(GCO_DIMENSION2, label, 'd');
  const auto lr = write(dw_label2_4x, lg);
  ASSERT_EQ(lr.size(), 1u);
  EXPECT_EQ(lr[0].type, 36);
  const auto w = datum_words(lr[0]);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], (std::vector<int>{258, 8193, 1}));
  EXPECT_EQ(lr[0].all(4896).size(), 1u);
}

}  // namespace
