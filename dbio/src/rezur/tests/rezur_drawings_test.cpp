// Drawing and view records of the drawing realm, read from fixture parts of both
// precisions: the view transformation, depth range, scale, masks and blanking.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_drawings.h"
#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/drawing_records.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::scratch_dir;

namespace {

// The view's rotation (1046 rows with scroll sx = 3, sy = -2 in reals 3 and 7) and its
// sheet transform (10411).
const double kRot[12] = {0, -1, 0, 3, 1, 0, 0, -2, 0, 0, 1, 0};
const double kSheet[8] = {0.5, 0, 0.25, 10, 0, 0.5, -0.125, 20};

struct view_options {
  bool with_1047 = true;
  bool with_1048 = true;
  int blanked = 0;
  int number = 7;
};

entity view_entity(int precision, const view_options& o) {
  entity v;
  v.type = 104;
  v.subs.push_back(entity_list_sub(102, 0, {2}, precision));
  v.subs.push_back(words_sub(5088, {1042, o.number}));
  v.subs.push_back(words_sub(5088, {1043, o.blanked}));
  // A first 1046 that the later one replaces.
  v.subs.push_back(coded_reals_sub(5056, 1046, std::vector<double>(12, 9.0), precision));
  v.subs.push_back(coded_reals_sub(5056, 1046, std::vector<double>(kRot, kRot + 12), precision));
  if (o.with_1048) {
    std::vector<double> r(12, 0.0);
    r[11] = 1.5;
    v.subs.push_back(coded_reals_sub(5056, 1048, r, precision));
  }
  v.subs.push_back(coded_reals_sub(5056, 10410, {7, 7, 7, 7, 7, 7, 7, 7}, precision));
  v.subs.push_back(coded_reals_sub(5056, 10411, std::vector<double>(kSheet, kSheet + 8), precision));
  if (o.with_1047) v.subs.push_back(coded_reals_sub(5216, 1047, {2.0}, precision));
  v.subs.push_back(reals_sub(5408, {-5, -6, 50, 60, -40, 80}, precision));
  v.subs.push_back(reals_sub(5344, {0.5, 1.5, 2.5}, precision));
  v.subs.push_back(mask_words_sub(1044, edge_mask_words(0x0001, 0xFFFF)));
  v.subs.push_back(mask_words_sub(1045, edge_mask_words(0x8000, 0x0003)));
  return v;
}

// Drawing realm: 1 the header entity naming drawing 2 "DRW1" and views 3 "FRONT" and 5
// "SIDE"; 2 the drawing (number 4, unit real 0.5, views 3 and 5 among zeros); 3 a view;
// 4 the mask record of drawing number 4; 5 a blanked view without 1047 and 1048.
part drawing_part(int precision) {
  part p;
  p.precision = precision;
  p.model.push_back(part_header());
  const entity h = drawing_index_entity(2, "DRW1", {{3, "DRW1 FRONT"}, {5, "DRW1 SIDE"}}, precision);
  const entity d = drawing_entity(4, 0.5, {0, 0, 420, 297}, 4, {0, 3, 0, 5, 0}, precision);
  const entity m = drawing_masks_entity(edge_mask_words(0x0003, 0x8001), edge_mask_words(0x00F0, 0x8000));
  view_options second;
  second.with_1047 = false;
  second.with_1048 = false;
  second.blanked = 1;
  second.number = 8;
  p.drawing = {h, d, view_entity(precision, {}), m, view_entity(precision, second)};
  return p;
}

class RezurDrawings : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_rezur_record_layer();
  }
  void TearDown() override {
    set_current_rezur_part(nullptr);
    if (opened) {
      if (opened->fd >= 0) ::close(opened->fd);
      free_rezur_part(&opened);
    }
    reset_rezur_record_layer();
    reset_progress_log();
  }
  bool open(const part& p) {
    const std::string folder = dir.file("part");
    if (write_part_folder(folder, build_pd(p)) != 0) return false;
    if (open_rezur_part(folder.c_str(), &opened) != 0) return false;
    set_current_rezur_part(opened);
    return true;
  }
  scratch_dir dir;
  rezur_part* opened = nullptr;
};

TEST_P(RezurDrawings, DrawingRecordWithMasksAndAbsoluteViews) {
  ASSERT_TRUE(open(drawing_part(GetParam())));
  const int base = first_drawing_number();
  gco::drawing* d = nullptr;
  ASSERT_EQ(read_drawing_4x(base + 2, &d), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "DRW1");
  EXPECT_EQ(d->number, 4);
  EXPECT_DOUBLE_EQ(d->units, 5.0);
  EXPECT_DOUBLE_EQ(d->scale, 5.0);
  EXPECT_DOUBLE_EQ(d->extents.max_extent.x, 420.0);
  EXPECT_DOUBLE_EQ(d->extents.max_extent.y, 297.0);
  // Zeros of the list are dropped, the rest made absolute.
  ASSERT_EQ(d->view_count, 2);
  EXPECT_EQ(d->view_ids[0], base + 3);
  EXPECT_EQ(d->view_ids[1], base + 5);
  ASSERT_EQ(d->layer_mask_count, 256);
  // Bit-reversed words; the top bit of the layer mask's last word is cleared first.
  EXPECT_EQ(d->layer_mask[0], 0xC000);
  EXPECT_EQ(d->layer_mask[15], 0x8000);
  EXPECT_EQ(d->entity_mask[0], 0x0F00);
  EXPECT_EQ(d->entity_mask[15], 0x0001);
  EXPECT_EQ(d->creation_date, d->last_modification_date);
  EXPECT_GT(d->creation_date, 0);
  free_drawing(&d);
  // The model realm is handed back with nothing open.
  EXPECT_EQ(current_rezur_part()->active_realm, 1);
  EXPECT_EQ(rezur_cursor.state, 0);
}

// The masks come from the record the drawing's 103 link names, whatever its number (the
// REZUR writer numbers drawings 16, 17, ...); the number names the mask record only when
// the link names no mask record.
TEST_P(RezurDrawings, MasksFromTheLinkedRecordOrElseByTheNumber) {
  struct mask_case {
    int number;
    int link;
    int got;  // read_drawing_4x
  } cases[] = {
      {16, 4, 0},   // a sequence number that names no record
      {4, 3, 0},    // the link names a view: the number names the masks
      {16, 3, -1},  // neither names a mask record
      {16, 0, -1},
  };
  for (const mask_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " " << c.link);
    part p = drawing_part(GetParam());
    p.drawing[1] = drawing_entity(c.number, 0.5, {0, 0, 420, 297}, c.link, {0, 3, 0, 5, 0}, GetParam());
    if (opened) {
      set_current_rezur_part(nullptr);
      if (opened->fd >= 0) ::close(opened->fd);
      free_rezur_part(&opened);
    }
    ASSERT_TRUE(open(p));
    gco::drawing* d = nullptr;
    ASSERT_EQ(read_drawing_4x(first_drawing_number() + 2, &d), c.got);
    if (c.got != 0) continue;
    EXPECT_EQ(d->number, c.number);
    EXPECT_EQ(d->layer_mask[0], 0xC000);
    EXPECT_EQ(d->entity_mask[15], 0x0001);
    free_drawing(&d);
  }
}

TEST_P(RezurDrawings, ViewTransformDepthAndScale) {
  ASSERT_TRUE(open(drawing_part(GetParam())));
  const int base = first_drawing_number();
  gco::view* v = nullptr;
  char visible = '?';
  ASSERT_EQ(read_view_4x(base + 3, &v, &visible), 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(visible, 'y');
  EXPECT_STREQ(v->name, "FRONT");
  EXPECT_EQ(v->number, 7);
  EXPECT_EQ(v->drawing_id, base + 2);
  // f = unit factor 1 / drawing scale 5; u = 2, so u f = 0.4.
  const double uf = 0.4;
  EXPECT_DOUBLE_EQ(v->scale.x, 2.0);
  EXPECT_DOUBLE_EQ(v->scale.y, 2.0);
  EXPECT_NEAR(v->zmin, -40 / uf - 1.5, 1e-9);
  EXPECT_NEAR(v->zmax, 80 / uf - 1.5, 1e-9);
  EXPECT_DOUBLE_EQ(v->extents.min_extent.x, -5.0);
  EXPECT_DOUBLE_EQ(v->extents.max_extent.y, 60.0);
  // Scroll (3, -2) x u f through the sheet transform.
  const double x = 3 * uf, y = -2 * uf;
  EXPECT_NEAR(v->model_origin.x, 0.5 * x + 10, 1e-9);
  EXPECT_NEAR(v->model_origin.y, 0.5 * y + 20, 1e-9);
  // Model-to-draw is the sheet matrix after the rotation: check it on points.
  const double pts[3][3] = {{1, 0, 0}, {0, 2, -1}, {3, -4, 5}};
  for (const auto& p : pts) {
    const double r[3] = {kRot[0] * p[0] + kRot[1] * p[1] + kRot[2] * p[2],
                         kRot[4] * p[0] + kRot[5] * p[1] + kRot[6] * p[2],
                         kRot[8] * p[0] + kRot[9] * p[1] + kRot[10] * p[2]};
    const double s[3] = {kSheet[0] * r[0] + kSheet[1] * r[1] + kSheet[2] * r[2],
                         kSheet[4] * r[0] + kSheet[5] * r[1] + kSheet[6] * r[2], r[2]};
    for (int i = 0; i < 3; ++i) {
      const double got = v->model_to_draw[i][0] * p[0] + v->model_to_draw[i][1] * p[1] + v->model_to_draw[i][2] * p[2];
      EXPECT_NEAR(got, s[i], 1e-12) << i;
    }
  }
  EXPECT_DOUBLE_EQ(v->draw_angle, 0.5);
  EXPECT_DOUBLE_EQ(v->draw_tr[0], 1.5);
  EXPECT_DOUBLE_EQ(v->draw_tr[1], 2.5);
  ASSERT_EQ(v->layer_mask_count, 256);
  EXPECT_EQ(v->layer_mask[0], 0x8000);
  EXPECT_EQ(v->layer_mask[15], 0xFFFE);
  EXPECT_EQ(v->entity_mask[0], 0x0001);
  EXPECT_EQ(v->entity_mask[15], 0xC000);
  free_view(&v);
  EXPECT_EQ(current_rezur_part()->active_realm, 1);
}

TEST_P(RezurDrawings, BlankedViewWithoutScaleOrDepthOffset) {
  ASSERT_TRUE(open(drawing_part(GetParam())));
  const int base = first_drawing_number();
  gco::view* v = nullptr;
  char visible = '?';
  ASSERT_EQ(read_view_4x(base + 5, &v, &visible), 0);
  EXPECT_EQ(visible, 'n');
  EXPECT_STREQ(v->name, "SIDE");
  EXPECT_DOUBLE_EQ(v->scale.x, 1.0);
  // Without 1048 the depth range is only divided by u f = 0.2.
  EXPECT_NEAR(v->zmin, -40 / 0.2, 1e-9);
  EXPECT_NEAR(v->zmax, 80 / 0.2, 1e-9);
  free_view(&v);
}

TEST_P(RezurDrawings, WrongRecordsAndMissingItemsFail) {
  part p = drawing_part(GetParam());
  // The mask record lacks a full 1045; the first view loses its 1044.
  p.drawing[3].subs[1] = mask_words_sub(1045, {1, 2, 3});
  p.drawing[2].subs.erase(p.drawing[2].subs.end() - 2);
  ASSERT_TRUE(open(p));
  const int base = first_drawing_number();
  gco::drawing* d = nullptr;
  EXPECT_EQ(read_drawing_4x(base + 2, &d), -1);
  EXPECT_EQ(read_drawing_4x(base + 3, &d), -1);  // a view record
  EXPECT_EQ(read_drawing_4x(3, &d), -1);         // a model entity number
  EXPECT_EQ(d, nullptr);
  gco::view* v = nullptr;
  char visible = '?';
  EXPECT_EQ(read_view_4x(base + 3, &v, &visible), -1);
  EXPECT_EQ(read_view_4x(base + 2, &v, &visible), -1);  // a drawing record
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(visible, '?');
  EXPECT_EQ(current_rezur_part()->active_realm, 1);
  EXPECT_EQ(rezur_cursor.state, 0);
}

// Through the entity loop: the drawing and both views get slots, every view a mask, the
// blanked view is not visible, and a model point included in view 7 only is hidden in view 8.
TEST_P(RezurDrawings, EntityLoopReadsDrawingsViewsAndVisibility) {
  part p = drawing_part(GetParam());
  entity pt;
  pt.type = 2;
  pt.subs = {reals_sub(1056, {1, 2, 3}, GetParam()), words_sub(2752, {7})};
  p.model.push_back(pt);
  reset_masks();
  entity_mask[MASK_DRAW] = 1;
  entity_mask[MASK_VIEW] = 1;
  ASSERT_TRUE(open(p));
  gco_block b;
  const int capacity = opened->n1 + opened->n4 + opened->n3 + 1;
  ASSERT_EQ(grow_gco_block(&b, capacity), 0);
  int colours[256] = {0};
  ASSERT_GT(read_rezur_entities(&b, capacity, colours), 0);
  const int base = first_drawing_number();
  int drawing = -1, point = -1;
  std::vector<int> views;
  for (int i = 0; i < b.count; ++i) {
    const gco_slot& s = b.slots[i];
    if (s.id < 0 || !s.header) continue;
    if (s.header->type == GCO_DRAWING) drawing = i;
    if (s.header->type == GCO_VIEW) views.push_back(i);
    if (s.header->type == GCO_POINT && s.id == 2) point = i;
  }
  ASSERT_GE(drawing, 0);
  EXPECT_EQ(b.slots[drawing].id, base + 2);
  ASSERT_EQ(views.size(), 2u);
  ASSERT_GE(point, 0);
  for (int v : views) {
    int k = -1;
    ASSERT_EQ(find_attr_by_code(&b, v, 1, &k), 0);
    const int number = static_cast<const gco::view*>(b.slots[v].record)->number;
    EXPECT_EQ(is_ent_erased_in_view(b.slots[v].attrs, point), number == 7 ? 0 : 1) << number;
    // View 8 is blanked in its own record.
    EXPECT_EQ(b.slots[v].header->visible, number == 8 ? 'n' : 'y') << number;
  }
  // The include marker is used up.
  EXPECT_EQ(find_attr_by_code(&b, point, 2, nullptr), -1);
  free_gco_block(&b);
  reset_masks();
}

INSTANTIATE_TEST_SUITE_P(Precisions, RezurDrawings, ::testing::Values(1, 2),
                         testsupport::precision_name);

}  // namespace
