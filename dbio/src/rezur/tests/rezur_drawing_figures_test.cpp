// Figure instances and relations that a drawing itself holds, read from fixture parts of
// both precisions: each is read from the drawing realm, a drawing's figure instance is
// exploded onto the instance's drawing (through the figure's own view with drawing-figure
// conversion on), and a drawing relation is a relation of its drawing like a model one.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "dbio/src/rezur/read/rezur_figure_entities.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/figure_reports.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/drawing_figure_part.h"

using namespace rezur_fixture;

namespace {

constexpr int kRelation = 18;
constexpr int kAttrFigureSet = 11001;

class RezurDrawingFigures : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    install_layer_services();
    for (const char* v : {"QV_PATTERN_MAP_FILE", "QV_EXTREF_MAP_FILE", "QV_EXTREF_PATH"}) unsetenv(v);
    const std::string lib = dir.file("lib");
    ::mkdir(lib.c_str(), 0755);
    setenv("QV_REZUR_SEARCH_PATH", lib.c_str(), 1);
    ASSERT_EQ(write_part_folder(dir.file("lib/dfig"), build_pd(drawn_figure_source_part(prec()))), 0);
    ASSERT_EQ(write_part_folder(folder(), build_pd(drawn_figure_part(prec()))), 0);
    entity_mask[MASK_DRAW] = 1;
  }
  void TearDown() override {
    unsetenv("QV_REZUR_SEARCH_PATH");
    rezur_read_test::TearDown();
  }
  double tol() const { return prec() == 2 ? 1e-9 : 1e-4; }
  bool live(int k) const {
    const gco_slot& s = block.slots[k];
    return s.id >= 0 && s.header && s.header->type != 0 && s.record;
  }
  // Live slots of a GCO type.
  std::vector<int> live_of(int type) const {
    std::vector<int> out;
    for (int k = 0; k < block.count; ++k)
      if (live(k) && block.slots[k].header->type == type) out.push_back(k);
    return out;
  }
  bool at(int k, const double want[3]) const {
    const auto* p = static_cast<const gco::point*>(block.slots[k].record);
    return std::fabs(p->x - want[0]) < tol() && std::fabs(p->y - want[1]) < tol() && std::fabs(p->z - want[2]) < tol();
  }
};

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurDrawingFigures, ::testing::Values(1, 2),
                         testsupport::precision_name);

// s R p + origin: the instance's placement, R by the rows it was written with.
void placed(const double p[3], double out[3]) {
  const std::vector<double>& r = drawn_figure_rows();
  const std::vector<double>& o = drawn_figure_origin();
  for (int i = 0; i < 3; ++i) out[i] = kDrawnScale * (r[3 * i] * p[0] + r[3 * i + 1] * p[1] + r[3 * i + 2] * p[2]) + o[i];
}

// The drawing's instance is read (its detail, then its ditto) and exploded: the figure's
// drawing point lands on the instance's drawing at s R p + o. Its model point stays in the
// model at s R p + o without conversion; with it, it first goes through the figure's view
// onto the figure's sheet, (x, z, -y) + (10 + 30, 20 + 40, 0), and joins the drawing too.
TEST_P(RezurDrawingFigures, DrawingInstanceIsExplodedOntoItsDrawing) {
  const int n_instance = drawing_entity_number(2, kDrawnFigureEntry);
  const int n_relation = drawing_entity_number(2, kDrawnRelationEntry);
  for (int convert : {0, 1}) {
    SCOPED_TRACE(convert ? "conversion on" : "conversion off");
    free_gco_block(&block);
    reset_run_state();
    read_options.convert_draw_nfig = convert;
    ASSERT_EQ(read_rezur_part(folder().c_str(), &block), 0) << run_log();
    const std::string log = run_log();
    EXPECT_EQ(run_status.read_status, 0) << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    EXPECT_NE(log.find("draw detail entity miptr " + std::to_string(n_instance) + " tag DFIG "), std::string::npos)
        << log;
    EXPECT_NE(log.find("draw ditto entity miptr " + std::to_string(n_instance) + " "), std::string::npos);
    EXPECT_NE(log.find("draw relation entity miptr " + std::to_string(n_relation) + " "), std::string::npos);

    // The copies carry the figure's name; the part's own points keep where they were.
    const double model_src[3] = {2, 3, 4}, drawn_src[3] = {4, 5, 0}, sheet_src[3] = {2 + 40, 4 + 60, -3};
    double model_want[3], drawn_want[3];
    placed(convert ? sheet_src : model_src, model_want);
    placed(drawn_src, drawn_want);
    const double own_model[3] = {1, 2, 3}, own_drawn[3] = {4, 5, 0};
    int model_copy = -1, drawn_copy = -1, own = 0;
    for (int k : live_of(GCO_POINT)) {
      std::string set;
      if (get_text_attribute(&block, k, kAttrFigureSet, set) != 0) {
        own += at(k, block.slots[k].header->realm == 'm' ? own_model : own_drawn);
        continue;
      }
      EXPECT_EQ(set, "dfig");
      if (at(k, model_want)) model_copy = k;
      if (at(k, drawn_want)) drawn_copy = k;
    }
    EXPECT_EQ(own, 2);
    ASSERT_GE(model_copy, 0) << log;
    ASSERT_GE(drawn_copy, 0) << log;
    const entity_header* m = block.slots[model_copy].header;
    EXPECT_EQ(m->realm, convert ? 'd' : 'm');
    if (convert) {
      EXPECT_EQ(m->realm_id, kDrawnDrawingNumber);
    }
    EXPECT_EQ(m->subordinate, 'n');
    EXPECT_EQ(m->layer, 5 + 2);
    const entity_header* d = block.slots[drawn_copy].header;
    EXPECT_EQ(d->realm, 'd');
    EXPECT_EQ(d->realm_id, kDrawnDrawingNumber);
    EXPECT_EQ(d->subordinate, 'n');

    // The instance and its detail are gone, the figure's drawing and view do not come
    // along, and the relation is dropped by the outermost read like a model one.
    EXPECT_TRUE(live_of(GCO_DITTO).empty());
    EXPECT_TRUE(live_of(GCO_DETAIL).empty());
    EXPECT_EQ(live_of(GCO_DRAWING).size(), 1u);
    EXPECT_EQ(live_of(GCO_VIEW).size(), 2u);
    EXPECT_TRUE(live_of(kRelation).empty());
    EXPECT_TRUE(live_of(GCO_GROUP).empty());
  }
}

// An instance of an extended figure on the drawing makes no detail: the entities its member
// list names (here the drawing's text) take the figure's name as their set.
TEST_P(RezurDrawingFigures, ExtendedDrawingFigureNamesItsMembers) {
  const int p = prec();
  part pt = drawn_figure_part(p);
  entity extended;
  extended.type = 80;
  extended.detail_word = kDrawnDrawingNumber;
  extended.subs = figure_instance_subs("EXTFIG", 1, {}, {0, 0, 0}, p);
  const int n_text = drawing_entity_number(2, 7);
  extended.subs.push_back(entity_list_sub(0xD000, 0, {n_text}, p));
  pt.drawing.push_back(extended);
  const std::string path = dir.file("extended");
  ASSERT_EQ(write_part_folder(path, build_pd(pt)), 0);
  ASSERT_EQ(read_rezur_part(path.c_str(), &block), 0) << run_log();
  EXPECT_EQ(run_log().find("Error"), std::string::npos) << run_log();
  int text = -1;
  for (int k : live_of(GCO_DIMENSION2))
    if (block.slots[k].id == n_text) text = k;
  ASSERT_GE(text, 0) << run_log();
  std::string set;
  ASSERT_EQ(get_text_attribute(&block, text, kAttrFigureSet, set), 0);
  EXPECT_EQ(set, "extfig");
}

// The part opened as the current part for the entity loop; the relations' records (which
// the block's free does not know) and the part are released at the end.
struct opened_part {
  gco_block* block;
  rezur_part* part = nullptr;
  ~opened_part() {
    for (int k = 0; k < block->count; ++k)
      if (block->slots[k].header && block->slots[k].header->type == kRelation)
        free_detail(reinterpret_cast<gco::detail**>(&block->slots[k].record));
    rezur_test::close_current_part(&part);
  }
};

// The entity loop reads the drawing's relation as a relation (type 18, 'g', RELATION_DATA
// "MIPTR") of its drawing, its members the slots of the drawing's point and text; the
// figure and relation readers leave the model realm active after a drawing's entity.
TEST_P(RezurDrawingFigures, DrawingRelationIsARelationOfItsDrawing) {
  opened_part opened{&block};
  ASSERT_EQ(open_rezur_part(folder().c_str(), &opened.part), 0);
  set_current_rezur_part(opened.part);
  const int capacity = opened.part->n1 + opened.part->n4 + opened.part->n3 + 1;
  ASSERT_EQ(grow_gco_block(&block, capacity), 0);
  int colours[kRezurLayers] = {0};
  const int count = read_rezur_entities(&block, capacity, colours);
  const std::string log = run_log();
  EXPECT_GT(count, 0) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;

  const int n_point = drawing_entity_number(2, 6), n_text = drawing_entity_number(2, 7);
  int point_slot = -1, text_slot = -1, relation = -1;
  for (int k = 0; k < block.count; ++k) {
    if (!live(k)) continue;
    if (block.slots[k].id == n_point) point_slot = k;
    if (block.slots[k].id == n_text) text_slot = k;
    if (block.slots[k].header->type == kRelation) relation = k;
  }
  ASSERT_GE(relation, 0) << log;
  const entity_header* h = block.slots[relation].header;
  EXPECT_EQ(block.slots[relation].id, drawing_entity_number(2, kDrawnRelationEntry));
  EXPECT_EQ(h->realm, 'd');
  EXPECT_EQ(h->realm_id, kDrawnDrawingNumber);
  EXPECT_EQ(h->subordinate, 'g');
  std::string data;
  ASSERT_EQ(get_text_attribute(&block, relation, 6032009, data), 0);
  EXPECT_EQ(data, "MIPTR");
  const auto* members = static_cast<const gco::detail*>(block.slots[relation].record);
  ASSERT_GE(point_slot, 0);
  ASSERT_GE(text_slot, 0);
  ASSERT_EQ(members->num_ents, 2);
  EXPECT_EQ(members->ent_ids[0], point_slot);
  EXPECT_EQ(members->ent_ids[1], text_slot);

  // A drawing record of another type is refused and leaves the model realm active.
  gco::detail* none = nullptr;
  EXPECT_EQ(RD_Relation_4x(n_point, &none), -1);
  EXPECT_EQ(none, nullptr);
  gco::ditto* ditto = nullptr;
  std::string name;
  ASSERT_EQ(RD_figure_instance_4x(drawing_entity_number(2, kDrawnFigureEntry), &ditto, name), 0);
  EXPECT_EQ(name, kDrawnFigureName);
  ASSERT_NE(ditto, nullptr);
  EXPECT_NEAR(ditto->scale, kDrawnScale, tol());
  free_ditto(&ditto);
  int length = 0, status = 0;
  ASSERT_EQ(open_entity_record(2, &length, &status), 0);
  EXPECT_EQ(rezur_cursor.entity_type, 2) << "the model point, not drawing entry 2";
  close_entity_record();
}

}  // namespace
