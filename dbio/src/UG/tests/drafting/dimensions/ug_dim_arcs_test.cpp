// Radius dimension datums made NX arcs, and the dimension's drawing reopened after.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_datums.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

// A quarter circle of radius 5 about the origin; `bend` moves its middle point off it.
gco::pcurve* quarter(double bend = 0) {
  // The cosine of 45 degrees, the middle weight that makes a quadratic curve an exact quarter
  // circle. At mid-parameter x and y are each (5 + 2 * w * 5) / (2 + 2 * w), about 3.536, which is
  // 5 from the origin.
  const double w = std::sqrt(0.5);
  const double pts[12] = {5, 0, 0, 1, 5 + bend, 5, 0, w, 0, 5, 0, 1};
  const double knots[4] = {0, 0, 1, 1};
  const double origin[3] = {0, 0, 0};
  const double ext[2] = {0, 0};
  return create_pcurve(702, 2, 3, pts, knots, origin, 0, ext, 0, 1, 0, 0, 0);
}

// Each test starts with OTHER as the current drawing while the block's drawing record stands for
// SHEET1. Finding SHEET1 current after a call therefore proves that the call opened it.
struct dim_arcs : ug_fixture {
  tag_t part = 0, sheet = 0, other = 0;
  ugtest::fixture_block fb;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("r.prt").c_str(), UF_PART_metric, &part), 0);
    nx_drawing_info info;
    info.size_state = UF_DRAW_METRIC_SIZE;
    info.size_code = 4;
    ASSERT_EQ(UF_DRAW_create_drawing("SHEET1", &info, &sheet), 0);
    ASSERT_EQ(UF_DRAW_create_drawing("OTHER", &info, &other), 0);  // now current
    auto* d = new gco::drawing;
    // Six characters and the terminating null.
    d->name = new char[7];
    std::strcpy(d->name, "SHEET1");
    // The slot carries the NX tag of the sheet and the record its name, the two ways by which the
    // drawing can be found again.
    fb.put(1, 31, GCO_DRAWING, d, 'd').second_id = static_cast<int>(sheet);
  }
  static nx_drf_object object_of(tag_t t) {
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    o.object_tag = t;
    o.object_assoc_type = UF_DRF_end_point;
    return o;
  }
  static tag_t nx_point() {
    const double p[3] = {0, 0, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_point(p, &t), 0);
    return t;
  }
  static tag_t current() {
    tag_t t = 0;
    EXPECT_EQ(UF_DRAW_ask_current_drawing(&t), 0);
    return t;
  }
};

TEST_F(dim_arcs, a_pcurve_on_a_circle_becomes_a_blanked_arc_each_time) {
  fb.put(4, 44, GCO_PCURVE, quarter(), 'm');
  // The second pass shows that the slot isn't altered by the first: the same pcurve yields a new
  // arc for every dimension that uses it.
  for (int pass = 0; pass < 2; ++pass) {
    nx_drf_object o = object_of(nx_point());
    const tag_t before = o.object_tag;
    // 4 is the slot of the datum's record and 1 that of the drawing to reopen. The object is
    // updated in place, with both its tag and its association type changed.
    ASSERT_EQ(ensure_object_is_arc(&fb.b, 4, 1, &o), 0);
    EXPECT_NE(o.object_tag, before);
    EXPECT_EQ(o.object_assoc_type, UF_DRF_arc_center);
    int type = 0, sub = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(o.object_tag, &type, &sub), 0);
    EXPECT_EQ(type, UF_circle_type);
    nx_eval_p ev = nullptr;
    ASSERT_EQ(UF_EVAL_initialize(o.object_tag, &ev), 0);
    double lim[2];
    ASSERT_EQ(UF_EVAL_ask_limits(ev, lim), 0);
    // The fractions are mapped onto the arc's own limits, so the test doesn't depend on its
    // parametrisation. The sign checks keep the arc in the first quadrant and so rule out the
    // other three quarters of the circle.
    for (double u : {0.0, 0.3, 1.0}) {  // samples on the circle of the pcurve
      double q[3], dv[3];
      ASSERT_EQ(UF_EVAL_evaluate(ev, 0, lim[0] + u * (lim[1] - lim[0]), q, dv), 0);
      EXPECT_NEAR(std::hypot(q[0], q[1]), 5.0, 1e-9);
      EXPECT_GE(q[0], -1e-9);
      EXPECT_GE(q[1], -1e-9);
    }
    UF_EVAL_free(ev);
    char name[NXK_TEXT_BUFSIZE];
    ASSERT_EQ(UF_OBJ_ask_name(o.object_tag, name), 0);
    EXPECT_EQ(std::string(name), "ENT" + std::to_string(o.object_tag));
    ASSERT_EQ(UF_OBJ_ask_name(before, name), 0);  // the given object is named too
    EXPECT_EQ(std::string(name), "ENT" + std::to_string(before));
    nx_obj_disp_props props;
    ASSERT_EQ(UF_OBJ_ask_display_properties(o.object_tag, &props), 0);
    EXPECT_EQ(props.blank_status, 1);
    int kind = 0;
    EXPECT_EQ(UF_ATTR_find_attribute(o.object_tag, 0, "QV_BLANKED", &kind), 0);
    EXPECT_NE(kind, 0);
    EXPECT_EQ(fb.b.slots[4].id, 44);  // found again by the next dimension
    EXPECT_EQ(current(), sheet);
  }
  // Each pass sets state 1 and then 2, so the display state is switched back every time and not
  // only on the first call.
  EXPECT_EQ(args_of("UF_DRAW_set_display_state"),
            (std::vector<std::string>{"1", "2", "1", "2"}));
}

TEST_F(dim_arcs, the_drawing_is_reopened_by_tag_then_name_then_the_old_routine) {
  fb.put(4, 44, GCO_PCURVE, quarter(), 'm');
  struct row {
    const char* name;
    const char* faults;
    bool old_routine;
  } rows[] = {
      {"by tag", "", false},
      {"by name", "UF_DRAW_open_drawing:1:990008", false},
      {"old routine", "UF_DRAW_open_drawing:1:990008:1", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Faults go first, since the next line uses the very function that the rows make fail.
    nxk_clear_faults();
    // The previous row left SHEET1 open; without this step the check on the current drawing would
    // pass even if nothing was reopened.
    ASSERT_EQ(UF_DRAW_open_drawing(other), 0);
    if (*r.faults) {
      ASSERT_EQ(nxk_fault_spec(r.faults), 0);
    }
    nx_drf_object o = object_of(nx_point());
    ASSERT_EQ(ensure_object_is_arc(&fb.b, 4, 1, &o), 0);
    EXPECT_EQ(current(), sheet);
    EXPECT_EQ(logged("<ERROR> - Using old routine uc6494 in 'ensure_object_is_arc'"), r.old_routine);
    EXPECT_EQ(called("UF_DRAW_ask_drawings"), *r.faults != 0);  // the search by name
    EXPECT_EQ(called("uc6494"), r.old_routine);
  }
  // Keeps the last row's fault from reaching whatever runs after this test.
  nxk_clear_faults();
}

TEST_F(dim_arcs, circular_edges_are_taken_at_their_centre_other_curves_refused) {
  const double origin[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
  tag_t f = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, origin, "10", "8", dir, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  nx_list_p edges = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
  int n = 0;
  UF_MODL_ask_list_count(edges, &n);
  tag_t circular = 0;
  // Stops at the first circular edge; either rim of the cylinder will do.
  for (int i = 0; i < n && !circular; ++i) {
    tag_t e = 0;
    UF_MODL_ask_list_item(edges, i, &e);
    int t = 0;
    UF_MODL_ask_edge_type(e, &t);
    if (t == 3002) circular = e;
  }
  UF_MODL_delete_list(&edges);
  ASSERT_NE(circular, 0u);
  fb.put(5, 55, GCO_EDGE, new gco::edge, 'm');
  nx_drf_object o = object_of(circular);
  EXPECT_EQ(ensure_object_is_arc(&fb.b, 5, 1, &o), 0);
  // The edge is already circular, so its tag is kept and only the association type changes, to the
  // arc centre.
  EXPECT_EQ(o.object_tag, circular);
  EXPECT_EQ(o.object_assoc_type, UF_DRF_arc_center);
  EXPECT_FALSE(called("UF_CURVE_create_arc"));

  // With a bend of 0.5 the curve's mid-parameter point lies about 5.15 from the origin, too far
  // for the default tolerance but well within the 1.0 set below.
  fb.put(6, 66, GCO_PCURVE, quarter(0.5), 'm');  // off the circle by more than 0.01
  o = object_of(nx_point());
  EXPECT_EQ(ensure_object_is_arc(&fb.b, 6, 1, &o), -1);
  // The new tolerance applies to the very next call, and the object that was just refused can be
  // passed again.
  env("QVL_SIMPLIFY_TOL", "1.0");  // within a looser tolerance
  EXPECT_EQ(ensure_object_is_arc(&fb.b, 6, 1, &o), 0);
}

}  // namespace
