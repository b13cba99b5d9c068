// Line components that leave the plane of a dimension2's first text become pcurve entities
// the dimension2 refers to; checked by sampling the pcurves against the components' ends.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pmi_component_check.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/pcurve.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// The text plane: normal N = (a, 0, c) through -0.05 N, so a point (x, y, 0) lies
// |a x + 0.05| off it; a = 0.015 puts x = 10 at 0.2.
constexpr double kA = 0.015;

struct pmi_component_check : ug_fixture {
  gco_block block;
  gco::dimension2* d = nullptr;
  tag_t aid = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    block.capacity = 41;  // room for the dimension2 only: the lines grow the block
    block.slots = new gco_slot[41];
    block.count = 41;
    d = create_dimension2(0);
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    const double c = std::sqrt(1 - kA * kA);
    const double orient[3][3] = {{c, 0, kA}, {0, 1, 0}, {-kA, 0, c}};  // columns X, Y, N
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) t->orient[r][k] = orient[r][k];
    t->origin[2] = -0.05;
    gco::stxt* s = create_dim2_text(0);
    s->params.colour = 4321;
    append_dim2_stxt(t, s);
    append_dim2_text(d, t);
  }
  void TearDown() override {
    if (block.slots && block.slots[40].record == d) block.slots[40].record = nullptr;
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].header) delete_gco_entity(block.slots, i);
    delete[] block.slots;
    free_dimension2(&d);
    ug_fixture::TearDown();
  }
  // An assorted drafting aid whose line segments are the components, in the XY plane.
  void make_aid(std::vector<double> segments) {
    start();
    tag_t part = 0;
    ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &part), 0);
    nx_drf_ap_line l;
    l.num_segments = static_cast<int>(segments.size() / 4);
    l.segments = segments.data();
    nx_drf_assortpart_line lines;
    lines.num = segments.empty() ? 0 : 1;
    lines.lines = &l;
    nx_drf_assortpart_arc arcs;
    nx_drf_assortpart_arrow arrows;
    nx_drf_assortpart_text texts;
    ASSERT_EQ(UF_DRF_create_assortpart_aid(&arcs, &arrows, &lines, &texts, &aid), 0);
  }
};

TEST_F(pmi_component_check, off_plane_components_become_pcurves) {
  // Start 0.05 off, end 0.2: added by the end test. Both within 0.1: not. Start 0.35 off: added.
  make_aid({0, 0, 10, 0, 0, 1, 2, 1, 20, 0, 20, 3});
  int count = 40;
  ASSERT_EQ(check_annotation_component_data(aid, d, 40, &block, &count), 0);
  EXPECT_EQ(count, 42);
  EXPECT_TRUE(logged("INFO : LineComp End point is not in plane of PMI\n"));
  EXPECT_TRUE(logged("INFO : LineComp Start point is not in plane of PMI\n"));
  EXPECT_EQ(block.slots[40].record, d);
  ASSERT_EQ(d->ngraphics, 2);
  const double ends[2][6] = {{0, 0, 0, 10, 0, 0}, {20, 0, 0, 20, 3, 0}};
  for (int k = 0; k < 2; ++k) {
    const int id = 41 + k;
    const gco::graphics* g = d->graphics[k];
    EXPECT_EQ(g->type, -1);
    EXPECT_EQ(g->sub_type, 3);
    EXPECT_EQ(g->dim_graphics.dim_pcurve, id);
    EXPECT_EQ(g->visible, 'y');
    EXPECT_EQ(g->colour, 4321);
    EXPECT_EQ(g->line_font, 1);
    EXPECT_EQ(g->line_density, 1);
    EXPECT_EQ(g->line_width, -1.0);
    gco_slot& s = block.slots[id];
    ASSERT_NE(s.header, nullptr);
    EXPECT_EQ(s.id, static_cast<int>(aid));
    EXPECT_EQ(s.header->type, GCO_PCURVE);
    EXPECT_EQ(s.header->layer, 0);
    EXPECT_EQ(s.header->subordinate, 'g');
    int32_t system = 0, number = 0;
    ASSERT_EQ(get_colour_attr(&block, id, &system, &number), 0);
    EXPECT_EQ(system, 100);
    EXPECT_EQ(number, 4321);
    // The pcurve runs from the component's start to its end, straight.
    auto* pc = static_cast<gco::pcurve*>(s.record);
    const double params[3] = {0, 0.5, 1};
    double out[9];
    ASSERT_EQ(eval_pcurve_points(pc, 3, params, 1, out), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(out[i], ends[k][i], 1e-9) << id;
      EXPECT_NEAR(out[6 + i], ends[k][3 + i], 1e-9) << id;
      EXPECT_NEAR(out[3 + i], 0.5 * (ends[k][i] + ends[k][3 + i]), 1e-9) << id;
    }
  }
}

TEST_F(pmi_component_check, nothing_added_in_plane_or_without_text) {
  make_aid({0, 1, 2, 1});
  int count = 40;
  ASSERT_EQ(check_annotation_component_data(aid, d, 40, &block, &count), 0);
  EXPECT_EQ(count, 40);
  EXPECT_EQ(d->ngraphics, 0);
  EXPECT_EQ(block.slots[40].record, nullptr);
  // No text, or a text without sub-texts: -1 before NX is asked.
  gco::dimension2* bare = create_dimension2(0);
  const size_t asked = args_of("AnnotationManager::CreateComponentData").size();
  EXPECT_GT(asked, 0u);
  EXPECT_EQ(check_annotation_component_data(aid, bare, 40, &block, &count), -1);
  append_dim2_text(bare, create_dim2_char_block(0));
  EXPECT_EQ(check_annotation_component_data(aid, bare, 40, &block, &count), -1);
  EXPECT_EQ(args_of("AnnotationManager::CreateComponentData").size(), asked);
  free_dimension2(&bare);
  // A slot outside the block is refused the same way.
  EXPECT_EQ(check_annotation_component_data(aid, d, 41, &block, &count), -1);
  EXPECT_EQ(args_of("AnnotationManager::CreateComponentData").size(), asked);
}

TEST_F(pmi_component_check, an_nx_exception_is_reported) {
  make_aid({0, 0, 10, 0});
  ASSERT_EQ(nxk_fault("AnnotationManager::CreateComponentData", 1, 990008, 0), 0);
  int count = 40;
  testing::internal::CaptureStdout();
  EXPECT_EQ(check_annotation_component_data(aid, d, 40, &block, &count), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thown in 'check_annotation_component_data' for tag " + std::to_string(aid) +
                     " Message : "),
            std::string::npos)
      << out;
  EXPECT_EQ(count, 40);
  EXPECT_EQ(d->ngraphics, 0);
}

}  // namespace
