// Geometry, texts, dimensions and hatches that a drawing itself holds (drawing-realm
// entities), read by read_rezur_part from fixture parts of both precisions: each is read
// from its own realm and lands as an entity of the drawing, with its values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/xhatch.h"
#include "gco/typed_attributes.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/drawing_records.h"
#include "testsupport/rezur/every_kind_part.h"

using namespace rezur_fixture;

namespace {

class RezurDrawingRealm : public rezur_test::rezur_read_test {
 protected:
  // The live slots of the drawing realm of a GCO type.
  std::vector<int> drawing_slots(int type) const {
    std::vector<int> out;
    for (int i = 0; i < block.count; ++i) {
      const gco_slot& s = block.slots[i];
      if (s.id >= 0 && s.header && s.header->type == type && s.header->realm == 'd' && s.record) out.push_back(i);
    }
    return out;
  }
};

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurDrawingRealm, ::testing::Values(1, 2),
                         testsupport::precision_name);

// A part whose drawing holds a point, a text, a dimension, a line and a hatch besides its
// views; the model one point.
part drawn_part(int p) {
  part pt;
  pt.precision = p;
  pt.model.push_back(part_header());
  pt.model.push_back(point_entity({1, 2, 3}, p));
  pt.drawing = every_drawing_realm(p);
  entity line;
  line.type = 3;
  line.detail_word = 1;
  line.subs = {reals_sub(1056, {0, 0, 0, 7, 8, 0}, p)};
  entity hatch;
  hatch.type = 31;
  hatch.detail_word = 1;
  hatch.subs = {words_sub(4448, {0, 0, 0x100}), words_sub(2720, {5, 7}), reals_sub(1024, {0, 0, 1, 1}, p),
                reals_sub(992, {2}, p)};
  pt.drawing.push_back(line);
  pt.drawing.push_back(hatch);
  return pt;
}

// None of the drawing's entities is a read error, and each keeps what its record says.
TEST_P(RezurDrawingRealm, EntitiesOfTheDrawingAreReadFromTheDrawingRealm) {
  const int p = prec();
  const std::string folder = dir.file("drawn");
  ASSERT_EQ(write_part_folder(folder, build_pd(drawn_part(p))), 0);
  entity_mask[MASK_DRAW] = 1;
  ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0) << run_log();
  const std::string log = run_log();
  EXPECT_EQ(run_status.read_status, 0) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  const double tol = p == 2 ? 1e-12 : 1e-5;

  const std::vector<int> points = drawing_slots(GCO_POINT);
  ASSERT_EQ(points.size(), 1u) << log;
  const auto* q = static_cast<const gco::point*>(block.slots[points[0]].record);
  EXPECT_NEAR(q->x, 4.0, tol);
  EXPECT_NEAR(q->y, 5.0, tol);
  EXPECT_NE(log.find("draw point entity miptr"), std::string::npos) << log;

  const std::vector<int> lines = drawing_slots(GCO_STRING);
  ASSERT_EQ(lines.size(), 1u);
  const auto* l = static_cast<const gco::string*>(block.slots[lines[0]].record);
  ASSERT_EQ(l->nsections, 1);
  ASSERT_EQ(l->sections[0].npoints, 2);
  EXPECT_NEAR(l->sections[0].points[3], 7.0, tol);
  EXPECT_NEAR(l->sections[0].points[4], 8.0, tol);

  // The text "NOTE" and the dimension of 12.5 with its tolerances.
  int texts = 0, dims = 0;
  for (int s : drawing_slots(GCO_DIMENSION2)) {
    const auto* d = static_cast<const gco::dimension2*>(block.slots[s].record);
    if (d->dim_type == 9) {
      ++texts;
      ASSERT_EQ(d->ntext, 1);
      ASSERT_GE(d->text[0]->nstxt, 1);
      const gco::stxt* st = d->text[0]->stxt[0];
      ASSERT_NE(st->string, nullptr);
      EXPECT_EQ(st->string->nchars, 4);
      EXPECT_NEAR(st->origin.x, 30.0, tol);
      EXPECT_NEAR(st->origin.y, 40.0, tol);
    } else {
      ++dims;
      ASSERT_EQ(d->nvals, 1);
      EXPECT_NEAR(d->value[0], 12.5, tol);
      EXPECT_NEAR(d->upper_tol_value[0], 0.1, tol);
      EXPECT_NEAR(d->lower_tol_value[0], -0.1, tol);
    }
  }
  EXPECT_EQ(texts, 1) << log;
  EXPECT_EQ(dims, 1) << log;

  const std::vector<int> hatches = drawing_slots(GCO_XHATCH);
  ASSERT_EQ(hatches.size(), 1u) << log;
  const auto* h = static_cast<const gco::xhatch*>(block.slots[hatches[0]].record);
  ASSERT_GE(h->nlines, 1);
  EXPECT_NEAR(h->lines[0]->end.x, 1.0, tol);

  // The model point is read as before.
  int model_points = 0;
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].id == 2 && block.slots[i].header && block.slots[i].header->type == GCO_POINT &&
        block.slots[i].header->realm == 'm')
      ++model_points;
  EXPECT_EQ(model_points, 1);
}

// With entity colours asked for, the drawing's entities carry theirs as the model's do.
TEST_P(RezurDrawingRealm, DrawingEntitiesGetTheirEntityColour) {
  const std::string folder = dir.file("drawn");
  ASSERT_EQ(write_part_folder(folder, build_pd(drawn_part(prec()))), 0);
  entity_mask[MASK_DRAW] = 1;
  read_options.ecol = 1;
  ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0) << run_log();
  int drawn = 0;
  for (int type : {GCO_POINT, GCO_STRING, GCO_DIMENSION2, GCO_XHATCH}) {
    for (int s : drawing_slots(type)) {
      ++drawn;
      int32_t system = 0, colour = 0;
      EXPECT_EQ(get_colour_attr(&block, s, &system, &colour), 0) << "slot " << s << " type " << type;
      EXPECT_EQ(system, 100);
    }
  }
  EXPECT_EQ(drawn, 5);
  EXPECT_NE(run_log().find("draw point entity miptr"), std::string::npos);
}

}  // namespace
