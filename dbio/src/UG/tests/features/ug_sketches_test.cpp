// Sketches on their plane: name, text height, geometry written and rewritten, status, the
// work coordinate system on every path; the NX-type map of sketch geometry.

#include <string>
#include <vector>

#include "dbio/src/UG/features/ug_sketches.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/sketch.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_geom_probe.h"

namespace {

struct ug_sketches : ug_fixture {
  tag_t part = 0;
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("k.prt").c_str(), UF_PART_metric, &part), 0);
    b.point();  // gco id 0
  }
  // Sketch geometry: a line of usage 'g' (it is written only through the sketch).
  int line(double x0, double y0, double x1, double y1) {
    const double p[6] = {x0, y0, 0, x1, y1, 0};
    return b.add(GCO_STRING, create_string({{302, 2, p}, {304, 0, nullptr}}), 1, 'm', 'g');
  }
  int sketch(const std::vector<int>& geoms, const double cpln[9], const std::vector<int>& dims = {}) {
    std::vector<int> exps(dims.size(), 0);
    return b.add(GCO_SKETCH,
                 create_sketch(3400, cpln, 0, nullptr, static_cast<int>(geoms.size()), geoms.data(),
                               static_cast<int>(dims.size()), dims.empty() ? nullptr : dims.data(),
                               dims.empty() ? nullptr : exps.data(), 0, nullptr),
                 4);
  }
  // A dimension whose first text's first sub-text is `height` high.
  int dimension(double height) {
    gco::dimension2* d = create_dimension2(-1);
    d->ntext = 1;
    d->text = new gco::Gco_char_block2*[1];
    d->text[0] = create_dim2_char_block(0);
    d->text[0]->nstxt = 1;
    d->text[0]->stxt = new gco::stxt*[1];
    d->text[0]->stxt[0] = create_dim2_text(0);
    d->text[0]->stxt[0]->params.height = height;
    return b.add(GCO_DIMENSION2, d);
  }
  double text_height() {
    nx_sket_preferences p;
    EXPECT_EQ(UF_SKET_ask_preferences(&p), 0);
    return p.text_height;
  }
  tag_t wcs() {
    tag_t t = 0;
    EXPECT_EQ(UF_CSYS_ask_wcs(&t), 0);
    return t;
  }
};

const double kPlane[9] = {1, 2, 3, 0, 1, 0, -1, 0, 0};  // origin, X axis, Y axis

TEST_F(ug_sketches, a_sketch_is_made_on_its_plane_with_its_geometry) {
  // A 336 x 448 mm box: a 560 mm diagonal, so text 10 high without dimensions.
  const int l1 = line(0, 0, 336, 0), l2 = line(336, 0, 336, 448);
  const int s = sketch({l1, l2}, kPlane);
  const tag_t before = wcs();
  nxk_clear_calls();
  EXPECT_EQ(wr_sketch_ug(&b.block, b.block.count, s), 0);
  const std::string name = "SKETCH_" + std::to_string(s);
  EXPECT_EQ(args_of("UF_SKET_initialize_sketch"), std::vector<std::string>{name + ",0"});
  EXPECT_NEAR(text_height(), 10, 1e-9);
  // The lines were written for the sketch and are generators again.
  for (int id : {l1, l2}) {
    EXPECT_GT(b.slot(id).second_id, 0);
    EXPECT_EQ(b.slot(id).header->subordinate, 'g');
  }
  EXPECT_LT(call_index("UF_CURVE_create_line"), call_index("UF_SKET_add_objects"));
  EXPECT_GT(call_index("UF_SKET_terminate_sketch"), call_index("UF_SKET_ask_sketch_status"));
  EXPECT_GT(call_index("UF_CSYS_set_wcs"), call_index("UF_SKET_terminate_sketch"));
  EXPECT_EQ(wcs(), before);
  EXPECT_TRUE(logged("SKETCH " + name + " STATUS (1) : Well constrained - 0 constraints required"));
  // NX names nothing it takes into a sketch here, so none counts as added.
  EXPECT_TRUE(logged("INFO : 0 Geometry entities out of 2 successfully added to sketch " + name));
  EXPECT_GT(b.slot(s).second_id, 0);
  // The part: the sketch on the plane (X, Y, origin) holding the two lines.
  ASSERT_EQ(UF_PART_save(), 0);
  std::vector<nxk_prt_record> records;
  ASSERT_EQ(read_prt(path("k.prt"), &records), 0);
  const auto sketches = prt_payloads(records, "SKETCH");
  ASSERT_EQ(sketches.size(), 1u);
  EXPECT_EQ(sketches[0].reals, (std::vector<double>{0, 1, 0, -1, 0, 0, 1, 2, 3}));
  EXPECT_EQ(sketches[0].pids.size(), 2u);
  EXPECT_EQ(prt_payloads(records, "LINE").size(), 2u);
}

TEST_F(ug_sketches, the_tag_names_the_sketch_and_the_first_dimension_sets_the_text_height) {
  const int l = line(0, 0, 5600, 0);
  const int s = sketch({l}, kPlane, {dimension(2.5), dimension(7)});
  ASSERT_EQ(add_tag_attr(&b.block, s, " Top plate ") , 0);
  ASSERT_EQ(nxk_answer("UF_SKET_ask_sketch_status", {2, 4}), 0);
  EXPECT_EQ(build_sketch_ug(&b.block, b.block.count, s), 0);
  EXPECT_EQ(args_of("UF_SKET_initialize_sketch"), std::vector<std::string>{"Top_plate,0"});
  EXPECT_NEAR(text_height(), 2.5, 1e-12);
  EXPECT_TRUE(logged("SKETCH Top_plate STATUS (1) : Under constrained - 4 constraints required"));
}

TEST_F(ug_sketches, geometry_whose_object_does_not_fit_is_written_again_first) {
  write_options.feat_diags = 1;
  // A text cannot be written in this build: it is left out.
  const int l = line(0, 0, 10, 0), lost = b.text();
  // The line's NX object turned out a point.
  const double at[3] = {0, 0, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  b.slot(l).second_id = point;
  const int s = sketch({l, 999, lost}, kPlane);
  std::vector<tag_t> tags;
  nxk_clear_calls();
  ASSERT_EQ(collect_sketch_geometry_ug(&b.block, b.block.count, s, &tags), 0);
  ASSERT_EQ(tags.size(), 1u);
  int type = 0, subtype = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(tags[0], &type, &subtype), 0);
  EXPECT_EQ(type, UF_line_type);
  EXPECT_EQ(b.slot(l).second_id, tags[0]);
  EXPECT_TRUE(logged("WARNING Sketch Geometry curve " + std::to_string(l) + " UG tag " +
                     std::to_string(point) + " being reprocessed"));
  EXPECT_TRUE(logged("WARNING Sketch Geometry curve 999 being ignored"));
  EXPECT_TRUE(logged("WARNING Sketch Geometry curve " + std::to_string(lost) + " being ignored"));
  // An object that fits is taken as it is.
  nxk_clear_calls();
  ASSERT_EQ(collect_sketch_geometry_ug(&b.block, b.block.count, s, &tags), 0);
  EXPECT_FALSE(called("UF_CURVE_create_line"));
  EXPECT_EQ(tags[0], b.slot(l).second_id);
}

TEST_F(ug_sketches, a_failed_sketch_restores_the_wcs_and_lets_the_next_one_start) {
  const int l = line(0, 0, 10, 0);
  const int s1 = sketch({l}, kPlane), s2 = sketch({l}, kPlane);
  const tag_t before = wcs();
  ASSERT_EQ(nxk_fault("UF_SKET_create_sketch", 1, NXK_ERR_INVALID_ARG, 0), 0);
  nxk_clear_calls();
  EXPECT_EQ(build_sketch_ug(&b.block, b.block.count, s1), NXK_ERR_INVALID_ARG);
  EXPECT_TRUE(logged("ERROR : Failure to create sketch - "));
  EXPECT_FALSE(called("UF_SKET_add_objects"));
  EXPECT_GT(call_index("UF_CSYS_set_wcs"), call_index("UF_SKET_create_sketch"));
  EXPECT_EQ(wcs(), before);
  EXPECT_EQ(b.slot(s1).second_id, -1);
  // The failed sketch was ended: the next one is made.
  EXPECT_EQ(build_sketch_ug(&b.block, b.block.count, s2), 0);
  EXPECT_GT(b.slot(s2).second_id, 0);
}

TEST_F(ug_sketches, nx_types_of_sketch_geometry_map_to_gco_types) {
  struct tcase {
    int type, subtype, want;
  } cases[] = {{UF_point_type, 0, GCO_POINT},      {UF_line_type, 0, GCO_STRING},
               {UF_circle_type, 0, GCO_CONIC},     {UF_conic_type, 3, GCO_CONIC},
               {UF_spline_type, 0, GCO_PCURVE},    {UF_solid_type, 3, GCO_EDGE},
               {UF_solid_type, 2, GCO_FACE},       {UF_solid_type, 0, GCO_BSOLID},
               {UF_solid_type, 7, GCO_BSOLID}};
  for (const tcase& c : cases)
    EXPECT_EQ(sketch_object_gco_type(c.type, c.subtype), c.want) << c.type << "/" << c.subtype;
  EXPECT_FALSE(logged("Unexpected"));
  EXPECT_EQ(sketch_object_gco_type(UF_sketch_type, 1), 0);
  EXPECT_TRUE(logged("WARNING : Unexpected object type 134 sub_type 1 - cannot process "));
}

}  // namespace
