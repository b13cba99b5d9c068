// Leader graphics in the plane of a PMI annotation: stub, terminator, jogs, datum target
// circle, all-around circle, the off-plane leader as pcurve entities, and the extents box.

#include <cmath>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_datum_line.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

constexpr int kDim = 3;  // the record's slot: the block's first free slots follow it

struct ug_pmi_leader_graphics : ug_dim2_read {
  gco_block block;
  int slot_index = kDim;
  void SetUp() override {
    ug_dim2_read::SetUp();
    progress_log.debug = 1;
    ASSERT_EQ(grow_gco_block(&block, 12), 0);
    for (int i = 0; i <= kDim; ++i) {
      block.slots[i].id = i;
      block.slots[i].header = create_entity_header(600, i == kDim ? GCO_DIMENSION2 : GCO_POINT, 0, 'm', 'y', 'y', 'n');
    }
    block.slots[kDim].record = d;
    block.count = kDim + 1;
  }
  void TearDown() override {
    block.slots[kDim].record = nullptr;  // the base frees the record
    free_gco_block(&block);
    ug_dim2_read::TearDown();
  }
  // One text at z with orient rows r0, r1, r2, base angle a, height 3, colour 0x123456.
  void give_text(double z, double a = 0.0, const double (*rows)[3] = nullptr) {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    t->origin[2] = z;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t->orient[i][j] = rows ? rows[i][j] : (i == j ? 1.0 : 0.0);
    t->params.base_angle = a;
    gco::stxt* s = create_dim2_text(0);
    s->params.height = 3.0;
    s->params.colour = 0x123456;
    append_dim2_stxt(t, s);
    append_dim2_text(d, t);
  }
  int leader(const double arrow[3], const double stub[3], int kind, double size, int side = 0, int sym = 0,
             int sub = 0, int njogs = 0, const double* jogs = nullptr) {
    return add_pmi_leader_graphics(d, arrow, stub, njogs, jogs, kind, size, side, sym, sub, 0.0, &block, kDim,
                                   &slot_index);
  }
  const gco::graphics_line& line(int i) const { return d->graphics[i]->dim_graphics.dim_line; }
};

TEST_F(ug_pmi_leader_graphics, NeedsATextWithASubText) {
  const double p[3] = {0, 0, 0};
  EXPECT_EQ(leader(p, p, 0, 1.0), -1);
  append_dim2_text(d, create_dim2_char_block(0));
  EXPECT_EQ(leader(p, p, 0, 1.0), -1);
  EXPECT_EQ(d->ngraphics, 0);
}

TEST_F(ug_pmi_leader_graphics, StubBySizeKindAngleSideAndRecordKind) {
  struct row {
    int kind;
    double size, angle;
    int side, dim_type;
    double sx, sy, ex, ey;  // stub start and end; sx NAN: no stub line
  };
  const double c = std::cos(0.01), s = std::sin(0.01);
  const row rows[] = {
      {0, 0.0005, 0.0, 0, -1, NAN, 0, 0, 0},
      {0, 0.002, 0.0, 0, -1, 10 - 0.002, 5, 10, 5},
      {0, 1.0, 0.0, 1, -1, 11, 5, 10, 5},
      {4, 1.0, 0.0, 0, -1, NAN, 0, 0, 0},
      {5, 1.0, 0.0, 0, -1, NAN, 0, 0, 0},
      {0, 1.0, 0.0005, 0, -1, 9, 5, 10, 5},
      {0, 1.0, 0.01, 0, -1, 10 - 2.5 * c, 5 - 2.5 * s, 10, 5},
      {0, 1.0, 0.01, 1, -1, 10 + 2.5 * c, 5 + 2.5 * s, 10, 5},
      {0, 1.0, 0.0, 0, 14, 8, 5, 10, 5},
      {0, 1.0, 0.0, 0, 15, 10, 5, 11, 5},
      {0, 1.0, 0.0, 1, 15, 10, 5, 9, 5},
  };
  for (const row& r : rows) {
    free_dimension2(&d);
    d = create_dimension2(0);
    block.slots[kDim].record = d;
    give_text(0.0, r.angle);
    d->dim_type = r.dim_type;
    const double arrow[3] = {0, 0, 0}, stub[3] = {10, 5, 0};
    ASSERT_EQ(leader(arrow, stub, r.kind, r.size, r.side), 0);
    const bool has_stub = !std::isnan(r.sx);
    ASSERT_EQ(d->ngraphics, has_stub ? 2 : 1) << r.kind << " " << r.size << " " << r.angle;
    const gco::graphics_line& l = line(0);
    EXPECT_EQ(l.start.x, 0.0);
    EXPECT_EQ(l.start.y, 0.0);
    if (!has_stub) {
      EXPECT_DOUBLE_EQ(l.end.x, 10.0);
      EXPECT_DOUBLE_EQ(l.end.y, 5.0);
      continue;
    }
    // The leader ends where the stub starts.
    EXPECT_NEAR(l.end.x, r.sx, 1e-12) << r.size << " " << r.angle << " " << r.dim_type;
    EXPECT_NEAR(l.end.y, r.sy, 1e-12);
    EXPECT_NEAR(line(1).start.x, r.sx, 1e-12);
    EXPECT_NEAR(line(1).start.y, r.sy, 1e-12);
    EXPECT_NEAR(line(1).end.x, r.ex, 1e-12) << r.dim_type;
    EXPECT_NEAR(line(1).end.y, r.ey, 1e-12);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(d->graphics[i]->type, 2);
      EXPECT_EQ(d->graphics[i]->colour, 0x123456);
      EXPECT_EQ(d->graphics[i]->line_font, 1);
      EXPECT_EQ(d->graphics[i]->line_width, -1.0);
      EXPECT_EQ(d->graphics[i]->nsymbols, 0);
    }
  }
}

TEST_F(ug_pmi_leader_graphics, TerminatorAtTheArrowPointFacingAway) {
  give_text(0.0);
  const double arrow[3] = {2, 7, 0}, stub[3] = {12, 7, 0};
  ASSERT_EQ(leader(arrow, stub, 4, 0.0, 0, 1, 3), 0);
  ASSERT_EQ(d->nsymbols, 1);
  ASSERT_EQ(d->graphics[0]->nsymbols, 1);
  EXPECT_EQ(d->graphics[0]->term_symbols[0], 0);
  const gco::dim2_symbol& s = *d->term_symbols[0];
  EXPECT_EQ(s.type, 1);
  EXPECT_EQ(s.sub_type, 3);
  EXPECT_EQ(s.assoc_graphics, 0);
  EXPECT_EQ(s.location, 1);
  EXPECT_EQ(s.length, 1.5);  // half the text height without an arrow size
  EXPECT_EQ(s.diam, 1.5);
  EXPECT_DOUBLE_EQ(s.angle, 180.0 + 180.0);  // the leader runs from the arrow towards +x
  EXPECT_EQ(s.position.x, 2.0);
  EXPECT_EQ(s.position.y, 7.0);
  EXPECT_EQ(s.colour, 0x123456);
  // An arrow size wins over the text height.
  ASSERT_EQ(add_pmi_leader_graphics(d, arrow, stub, 0, nullptr, 0, 0.0, 0, 1, 3, 0.8, &block, kDim, &slot_index), 0);
  EXPECT_EQ(d->term_symbols[1]->length, 0.8);
}

TEST_F(ug_pmi_leader_graphics, JogsRunFromTheArrowToTheStub) {
  give_text(0.0);
  const double arrow[3] = {0, 0, 0}, stub[3] = {10, 5, 0}, jogs[6] = {2, 3, 0, 6, 4, 0};
  ASSERT_EQ(leader(arrow, stub, 0, 1.0, 0, 0, 0, 2, jogs), 0);
  ASSERT_EQ(d->ngraphics, 4);
  const double want[4][4] = {{0, 0, 2, 3}, {2, 3, 6, 4}, {6, 4, 9, 5}, {9, 5, 10, 5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(line(i).start.x, want[i][0]) << i;
    EXPECT_DOUBLE_EQ(line(i).start.y, want[i][1]) << i;
    EXPECT_DOUBLE_EQ(line(i).end.x, want[i][2]) << i;
    EXPECT_DOUBLE_EQ(line(i).end.y, want[i][3]) << i;
  }
}

TEST_F(ug_pmi_leader_graphics, DatumTargetLeaderStartsOnItsLargestCircle) {
  give_text(0.0);
  d->dim_type = 12;
  dr_ug_dim2_add_arc(d, 0, 0, 0, 2.0, 0.0, 2 * M_PI, 1, 1, 1, -1.0);
  dr_ug_dim2_add_arc(d, 0, 0, 0, 5.0, 0.0, 2 * M_PI, 1, 1, 1, -1.0);
  dr_ug_dim2_add_arc(d, 0, 0, 0, 9.0, 0.0, M_PI, 1, 1, 1, -1.0);  // not a full circle
  const double arrow[3] = {10, 10, 0}, stub[3] = {40, 40, 0};
  ASSERT_EQ(leader(arrow, stub, 4, 1.0), 0);
  ASSERT_EQ(d->ngraphics, 4);
  EXPECT_NEAR(line(3).end.x, 3.5355339, 1e-6);
  EXPECT_NEAR(line(3).end.y, 3.5355339, 1e-6);
  // The point faces the arrow in every quadrant; one straight below the centre works too.
  const double below[3] = {0, -8, 0};
  ASSERT_EQ(leader(below, stub, 4, 1.0), 0);
  EXPECT_NEAR(line(4).end.x, 0.0, 1e-9);
  EXPECT_NEAR(line(4).end.y, -5.0, 1e-9);
}

TEST_F(ug_pmi_leader_graphics, AllAroundCircleAtTheStubStart) {
  give_text(0.0);
  const double arrow[3] = {0, 0, 0}, stub[3] = {10, 5, 0};
  ASSERT_EQ(leader(arrow, stub, 1, 1.0), 0);
  ASSERT_EQ(d->ngraphics, 3);
  const gco::graphics& g = *d->graphics[2];
  EXPECT_EQ(g.type, 2);
  EXPECT_EQ(g.sub_type, 1);
  EXPECT_EQ(g.dim_graphics.dim_arc.origin.x, 9.0);
  EXPECT_EQ(g.dim_graphics.dim_arc.origin.y, 5.0);
  EXPECT_EQ(g.dim_graphics.dim_arc.radius, 1.0);
  EXPECT_EQ(g.dim_graphics.dim_arc.end_angle, 6.28);
}

// The text plane is z = 0 seen through a turned orient: plane x is model y, plane y model z.
const double kRows[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};

TEST_F(ug_pmi_leader_graphics, OffPlaneArrowIsFlatUnlessPcurvesAsked) {
  struct row {
    double off;
    int pcurves;
    bool message;
  };
  for (const row& r : {row{0.05, 1, false}, row{0.2, 0, true}}) {
    free_dimension2(&d);
    d = create_dimension2(0);
    block.slots[kDim].record = d;
    give_text(0.0, 0.0, kRows);
    nx_read_options.pmi_pcurves = r.pcurves;
    const double arrow[3] = {r.off, 1, 2}, stub[3] = {10, 5, 0};
    ASSERT_EQ(leader(arrow, stub, 0, 1.0, 0, 1, 3), 0);
    EXPECT_EQ(logged("INFO : Arrow point is not in plane of PMI"), r.message) << r.off;
    ASSERT_EQ(d->ngraphics, 2);
    EXPECT_EQ(d->graphics[0]->sub_type, 0);
    EXPECT_DOUBLE_EQ(line(0).start.x, 1.0);
    EXPECT_DOUBLE_EQ(line(0).start.y, 2.0);
    EXPECT_EQ(block.count, kDim + 1);
  }
}

// Point of pcurve pc at normalised parameter u.
void point_at(gco::pcurve* pc, double u, double* p) { ASSERT_EQ(eval_pcurve_points(pc, 1, &u, 1, p), 0); }

TEST_F(ug_pmi_leader_graphics, OffPlaneArrowWithPcurvesBecomesCurveEntities) {
  give_text(0.0, 0.0, kRows);
  nx_read_options.pmi_pcurves = 1;
  const double arrow[3] = {0.2, 1, 2}, stub[3] = {10, 5, 0};
  ASSERT_EQ(leader(arrow, stub, 0, 1.0, 0, 1, 3), 0);
  // No flat leader line: a leader pcurve, arrowhead pcurves, then the stub line.
  ASSERT_GE(d->ngraphics, 3);
  EXPECT_EQ(d->graphics[0]->type, 2);
  ASSERT_EQ(d->graphics[0]->sub_type, 3);
  const int leader_id = d->graphics[0]->dim_graphics.dim_pcurve;
  EXPECT_EQ(leader_id, kDim + 1);
  const gco_slot& ls = block.slots[leader_id];
  EXPECT_EQ(ls.id, leader_id);
  ASSERT_NE(ls.header, nullptr);
  EXPECT_EQ(ls.header->type, GCO_PCURVE);
  double p[3];
  point_at(static_cast<gco::pcurve*>(ls.record), 0.0, p);
  EXPECT_NEAR(p[0], 0.2, 1e-9);
  EXPECT_NEAR(p[1], 1.0, 1e-9);
  EXPECT_NEAR(p[2], 2.0, 1e-9);
  // P: the stub start (9, 5) of the plane at the text's z, in model coordinates (0, 9, 5).
  point_at(static_cast<gco::pcurve*>(ls.record), 1.0, p);
  EXPECT_NEAR(p[0], 0.0, 1e-9);
  EXPECT_NEAR(p[1], 9.0, 1e-9);
  EXPECT_NEAR(p[2], 5.0, 1e-9);
  int heads = 0;
  const int last = d->ngraphics - 1;
  for (int i = 1; i < last; ++i) {
    const gco::graphics& g = *d->graphics[i];
    EXPECT_EQ(g.type, 3);
    ASSERT_EQ(g.sub_type, 3);
    ++heads;
    auto* pc = static_cast<gco::pcurve*>(block.slots[g.dim_graphics.dim_pcurve].record);
    ASSERT_NE(pc, nullptr);
    // Every arrowhead stroke lies in the leader's own plane x = 0.2 - 0.2 t near the arrow:
    // the plane through the arrow, P and P + model y.
    for (double u : {0.0, 0.5, 1.0}) {
      point_at(pc, u, p);
      const double dist = std::hypot(p[0] - 0.2, p[1] - 1.0, p[2] - 2.0);
      EXPECT_LT(dist, 2 * 1.5) << i;  // near its tip, the arrow 1.5 long
      // The leader's plane holds arrow (0.2, 1, 2), P (0, 9, 5) and direction (0, 1, 0):
      // its normal is (3, 0, 0.2) / |..|, so 3 (x - 0.2) + 0.2 (z - 2) = 0.
      EXPECT_NEAR(3 * (p[0] - 0.2) + 0.2 * (p[2] - 2.0), 0.0, 1e-9) << i;
    }
  }
  EXPECT_GE(heads, 1);
  EXPECT_EQ(d->graphics[last]->sub_type, 0);  // the stub
  EXPECT_EQ(slot_index, kDim + 1 + heads);
  EXPECT_EQ(d->nsymbols, 0);  // the arrowhead is its curves, not a symbol
  EXPECT_TRUE(logged("INFO : After Free tmp dim2\n"));
}

TEST_F(ug_pmi_leader_graphics, FullBlockKeepsTheLeaderFlat) {
  give_text(0.0, 0.0, kRows);
  nx_read_options.pmi_pcurves = 1;
  for (int i = kDim + 1; i < block.capacity; ++i) block.slots[i].id = i;
  const double arrow[3] = {0.2, 1, 2}, stub[3] = {10, 5, 0};
  ASSERT_EQ(leader(arrow, stub, 0, 1.0, 0, 1, 3), 0);
  EXPECT_EQ(d->graphics[0]->sub_type, 0);
  EXPECT_EQ(d->nsymbols, 1);
  EXPECT_EQ(slot_index, kDim);
  for (int i = kDim + 1; i < block.capacity; ++i) EXPECT_EQ(block.slots[i].record, nullptr);
  for (int i = kDim + 1; i < block.capacity; ++i) block.slots[i].id = -1;
}

TEST_F(ug_pmi_leader_graphics, ExtentsFromRenderTextLines) {
  give_text(0.0);
  auto box = [&]() {
    int at = -1;
    EXPECT_EQ(find_attr_by_code(&block, kDim, 444445, &at), 0);
    std::vector<double> v;
    if (at >= 0)
      for (int k = 0; k < 8; ++k) v.push_back(block.slots[kDim].attrs->items[at].values[k].d);
    return v;
  };
  EXPECT_EQ(calc_dim_extents_from_graphics(&block, kDim), -1);
  EXPECT_TRUE(logged("ERROR: no dim2 graphics - can't calc sim_extents\n"));
  dr_ug_dim2_add_line(d, 2, -50, -50, 50, 50, 1, 1, 1, -1.0);  // a leader does not count
  ASSERT_EQ(calc_dim_extents_from_graphics(&block, kDim), 0);
  EXPECT_EQ(box(), (std::vector<double>{1e6, 1e6, -1e6, 1e6, 1e6, -1e6, -1e6, -1e6}));
  dr_ug_dim2_add_line(d, 12, 1, 2, 4, 3, 1, 1, 1, -1.0);
  dr_ug_dim2_add_line(d, 12, 3, -1, 2, 5, 1, 1, 1, -1.0);
  ASSERT_EQ(calc_dim_extents_from_graphics(&block, kDim), 0);
  EXPECT_EQ(box(), (std::vector<double>{1, -1, 4, -1, 1, 5, 4, 5}));
  EXPECT_TRUE(logged("xmin (1) xmax (1) = (1.000000 4.000000), ymin (2) ymax (2) = (-1.000000 5.000000)"));
}

// A datum feature symbol of the stand-in lays out its one leader line: too few lines for an
// extension line. A note is no datum; in both cases the builder is gone afterwards.
TEST_F(ug_pmi_leader_graphics, DatumFeatureLineNeedsThreeLines) {
  give_text(0.0);
  ASSERT_EQ(UF_PART_new(path("dl.prt").c_str(), UF_PART_metric, &part), 0);
  nx_curve_line l;
  l.start_point[0] = 0, l.start_point[1] = 0, l.end_point[0] = 3, l.end_point[1] = 4;
  tag_t edge = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &edge), 0);
  nx_drf_object o;
  ASSERT_EQ(UF_DRF_init_object_structure(&o), 0);
  o.object_tag = edge, o.object_assoc_type = UF_DRF_end_point, o.object_assoc_modifier = 2;
  char row[] = "A";
  char* rows[] = {row};
  const double at[3] = {1, 6, 0}, leader_at[3] = {3, 4, 0};
  tag_t datum = 0;
  ASSERT_EQ(UF_DRF_create_gdt_symbol(1, rows, at, 0, 1, &o, leader_at, 1, &datum), 0);
  auto* ds = dynamic_cast<NXOpen::Annotations::Datum*>(NXOpen::NXObjectManager::Get(datum));
  ASSERT_NE(ds, nullptr);
  NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
  ASSERT_LT(display->Annotations()->CreateComponentData(ds)->GetLineComponents().size(), 3u);
  EXPECT_EQ(add_datum_feature_line(datum, kDim, block.slots), 0);
  EXPECT_EQ(add_datum_feature_line(edge, kDim, block.slots), 0);
  EXPECT_EQ(d->ngraphics, 0);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

}  // namespace
