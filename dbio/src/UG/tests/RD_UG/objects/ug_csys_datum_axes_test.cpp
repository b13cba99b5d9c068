// The NX reader's coordinate systems, datum axes and plane-like surfaces on stand-in parts,
// and its small slot utilities (curve to pcurve, section plane origin, three-point frame).

#include <cmath>
#include <string>

#include "dbio/src/UG/RD_UG/objects/ug_csys_utils.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "dbio/src/UG/RD_UG/curves/ug_datum_axes.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/espace.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct ug_csys_axes : ug_fixture {
  tag_t part = 0;
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_english, &part), 0);
    ASSERT_EQ(grow_gco_block(&block, 4), 0);
    // Slots in use before the reads, with ids unlike their indices.
    for (int i = 0; i < 2; ++i) {
      block.slots[i].id = 900 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
      block.slots[i].record = create_point(0);
    }
    // The slots were filled directly, so count is set by hand. Readers append at this index, which
    // is why the tests look for the first new entity in slots[2].
    block.count = 2;
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    // The run's factor lives outside the reader state, so it is put back separately.
    run_options.units_factor = 1.0;
    ug_fixture::TearDown();
  }
  // An inch part read into a millimetre run.
  void inch_into_mm() {
    // With 25.4 for the part and 1.0 for the run, a length of 1 comes out as 25.4.
    ug_read_state.unit_factor = 25.4;
    run_options.units_factor = 1.0;
  }
  // The datum axis (196) of a fixed axis feature from p1 to p2.
  tag_t axis(const double p1[3], const double p2[3]) {
    // The create call returns the feature, whereas RD_datum_axis_UG takes the axis object, here
    // the feature's first object. The tag is copied before the array from NX is freed, and is 0 if
    // there was no object.
    tag_t feature = 0;
    EXPECT_EQ(UF_MODL_create_fixed_daxis(p1, p2, &feature), 0);
    int n = 0;
    tag_t* objs = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_object(feature, &n, &objs), 0);
    const tag_t a = n > 0 ? objs[0] : 0;
    UF_free(objs);
    return a;
  }
  // The argument is an index into slots, not an entity id. The six values are the start and then
  // the end point; they belong to the record, so the pointer is good only as long as the entity.
  const double* points(int id) {
    auto* s = static_cast<gco::string*>(block.slots[id].record);
    EXPECT_EQ(s->nsections, 1);
    EXPECT_EQ(s->sections[0].npoints, 2);
    return s->sections[0].points;
  }
  // The status of the lookup is not checked; a missing attribute shows in the comparison with the
  // expected text.
  std::string csys_type(int id) {
    std::string t;
    get_text_attribute(&block, id, UG_CSYS_TYPE_CODE, t);
    return t;
  }
};

// The array reference makes the compiler insist on six expected values, start xyz and then end
// xyz. got is a bare pointer, so the caller must see to it that six values stand behind it.
void expect_points(const double* got, const double (&want)[6], double tol) {
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], tol) << k;
}

TEST_F(ug_csys_axes, a_csys_becomes_an_axis_system_in_run_units) {
  const double s = std::sqrt(0.5);
  // The rows are the axes, turned by 45 degrees about Z: X is (s, s, 0) and Y is (-s, s, 0), with
  // s about 0.707.
  const double m[9] = {s, s, 0, -s, s, 0, 0, 0, 1};
  tag_t mx = 0, csys = 0, named = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(m, &mx), 0);
  const double origin[3] = {1, 2, 3};
  // Both systems share origin and matrix and differ only in the name, which covers the unnamed and
  // the named case.
  ASSERT_EQ(UF_CSYS_create_csys(origin, mx, &csys), 0);
  ASSERT_EQ(UF_CSYS_create_csys(origin, mx, &named), 0);
  ASSERT_EQ(UF_OBJ_set_name(named, "FRAME_A"), 0);
  inch_into_mm();
  gco_slot slot;
  ASSERT_EQ(RD_csys_UG(csys, &slot), 0);
  auto* e = static_cast<gco::espace*>(slot.record);
  ASSERT_NE(e, nullptr);
  // An unnamed system may hold a null or an empty name; both pass.
  EXPECT_EQ(std::string(e->name ? e->name : ""), "");
  const double want_origin[3] = {25.4, 50.8, 76.2};
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(e->origin[k], want_origin[k]);
    // The change of units goes into the origin alone. Scale stays 1 and the matrix is compared
    // exactly below, so the axes remain unit vectors.
    EXPECT_EQ(e->scale[k], 1.0);
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(e->matrix[r][c], m[3 * r + c]);
  free_espace(&e);
  ASSERT_EQ(RD_csys_UG(named, &slot), 0);
  e = static_cast<gco::espace*>(slot.record);
  EXPECT_STREQ(e->name, "FRAME_A");
  free_espace(&e);
  // Without NX's data the record stays as it was.
  for (const char* routine : {"UF_CSYS_ask_csys_info", "UF_CSYS_ask_matrix_values"}) {
    // Each query fails once, on a fresh slot. The matrix failure also covers giving up after the
    // first query has already delivered its data.
    ASSERT_EQ(nxk_fault(routine, 1, NXK_ERR_BAD_TAG, 0), 0);
    gco_slot failed;
    EXPECT_EQ(RD_csys_UG(csys, &failed), -1) << routine;
    EXPECT_EQ(failed.record, nullptr);
    EXPECT_TRUE(logged(std::string("ERROR : ") + routine)) << routine;
  }
}

TEST_F(ug_csys_axes, curves_become_pcurves_in_their_slots) {
  ASSERT_EQ(grow_gco_block(&block, 10), 0);
  const double centre[3] = {1, 2, 3};
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  gco::conic* arc = nullptr;
  // An arc from 0 to 2 radians with radius 4 about (1, 2, 3), in the plane z = 3.
  ASSERT_EQ(make_gco_arc(0.0, 2.0, centre, 4.0, ident, &arc), 0);
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  gco::string* line = nullptr;
  ASSERT_EQ(create_line_string(a, b, &line), 0);
  const double more[6] = {10, 0, 0, 10, 5, 0};
  gco::string* two = nullptr;
  ASSERT_EQ(create_line_string(a, b, &two), 0);
  // Adds a second section from (10, 0, 0) to (10, 5, 0), which makes this the string that the
  // conversion has to leave alone.
  ASSERT_NE(modify_string(&two, 1, 2, more), nullptr);
  struct fill {
    int id, type;
    void* record;
    bool header;
  };
  // The records pass to the block here, so TearDown frees them. They take indices 2 to 6, which
  // brings count to 7 and makes index 7 the first one outside.
  const fill slots[] = {{902, GCO_CONIC, arc, true},      {903, GCO_STRING, line, true},
                        {904, GCO_STRING, two, true},     {-999, GCO_STRING, nullptr, true},
                        {906, GCO_CONIC, nullptr, false}};
  for (const fill& f : slots) {
    gco_slot& s = block.slots[block.count++];
    s.id = f.id;
    s.record = f.record;
    if (f.header) s.header = create_entity_header(600, f.type, 1, 'm', 'y', 'y', 'n');
  }
  struct row {
    // A result of 1 means converted, 0 left as it was, and -1 refused. A type_after of -1 marks
    // the rows with no header to look at, which the loop must not dereference.
    int index, result, type_after;
  };
  // A point, the arc, the line, a string of two sections (kept whole), a removed slot, a
  // slot without a header, one past the count.
  const row cases[] = {{1, 0, GCO_POINT},  {2, 1, GCO_PCURVE},  {3, 1, GCO_PCURVE},
                       {4, 0, GCO_STRING}, {5, -1, GCO_STRING}, {6, -1, -1},
                       {7, -1, -1}};
  for (const row& r : cases) {
    EXPECT_EQ(convert_curve_to_pcurve(&block, r.index), r.result) << r.index;
    if (r.type_after >= 0) {
      EXPECT_EQ(block.slots[r.index].header->type, r.type_after) << r.index;
    }
  }
  EXPECT_EQ(static_cast<gco::string*>(block.slots[4].record)->nsections, 2);
  // The arc's pcurve lies on the circle over the arc's range.
  auto* pc = static_cast<gco::pcurve*>(block.slots[2].record);
  for (int i = 0; i <= 10; ++i) {
    // The pcurve runs over 0 to 1 and the arc over 0 to 2 radians, so u = 1 belongs to the angle
    // 2.
    const double u = i / 10.0, t = 2.0 * u;
    double got[3];
    ASSERT_EQ(eval_pcurve_points(pc, 1, &u, 1, got), 0);
    EXPECT_NEAR(std::hypot(got[0] - 1, got[1] - 2), 4.0, 1e-9);
    EXPECT_NEAR(got[2], 3.0, 1e-12);
    // Only the ends are compared by position. In between, the pcurve need not advance at an even
    // angle, so those points are tested by their distance from the centre and their height.
    if (i == 0 || i == 10) {
      EXPECT_NEAR(got[0], 1 + 4 * std::cos(t), 1e-9);
      EXPECT_NEAR(got[1], 2 + 4 * std::sin(t), 1e-9);
    }
  }
  // The line's pcurve runs from start to end.
  auto* lp = static_cast<gco::pcurve*>(block.slots[3].record);
  const double ends[2] = {0, 1};
  double got[6];
  ASSERT_EQ(eval_pcurve_points(lp, 2, ends, 1, got), 0);
  const double want[6] = {0, 0, 0, 10, 0, 0};
  expect_points(got, want, 1e-12);
}

TEST_F(ug_csys_axes, section_plane_origin_read_back) {
  const double origin[3] = {4, 5, 6};
  // Both entities carry an unrelated attribute, so the lookup must go by code and not take the
  // first one it meets. Entities are addressed by slot index here, not by their ids 900 and 901.
  ASSERT_EQ(add_int_attribute_u(&block, 0, 5001, "OTHER", 7), 0);
  ASSERT_EQ(add_double_attribute_u(&block, 0, UG_SECTION_PLANE_ORIGIN_CODE,
                                   "SECTION_PLANE_ORIGIN", 3, origin),
            0);
  ASSERT_EQ(add_int_attribute_u(&block, 1, 5001, "OTHER", 7), 0);
  double out[3] = {-1, -1, -1};
  EXPECT_EQ(get_section_plane_origin_attr(&block, 0, out), 1);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[2], 6);
  double untouched[3] = {-1, -1, -1};
  // Attributes without it; no attributes; outside the block.
  for (int id : {1, 2, 50}) {
    // Index 2 is the first beyond the count and 50 lies far past it. Both give 0, like an entity
    // without the attribute, and the output keeps its -1.
    EXPECT_EQ(get_section_plane_origin_attr(&block, id, untouched), 0) << id;
    EXPECT_EQ(untouched[0], -1);
  }
  // One holding a single double gives no origin (nothing read past its values).
  ASSERT_EQ(attach_double_attr(&block, 1, UG_SECTION_PLANE_ORIGIN_CODE, "SECTION_PLANE_ORIGIN",
                               9.0),
            0);
  EXPECT_EQ(get_section_plane_origin_attr(&block, 1, untouched), 0);
  EXPECT_EQ(untouched[0], -1);
}

TEST_F(ug_csys_axes, frame_of_three_points) {
  // All three points lie on one line and span no plane. The call returns -1 and leaves the matrix
  // as it was.
  const double o[3] = {1, 1, 1}, line1[3] = {2, 2, 2}, line2[3] = {3, 3, 3};
  double m[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  EXPECT_EQ(axis_matrix_from_3_points(o, line1, line2, m), -1);
  EXPECT_EQ(m[0], 7);
  const double p1[3] = {3, 1.5, 2}, p2[3] = {1.2, 4, 3.5};
  // Success is 1 here, not 0 as with the readers.
  ASSERT_EQ(axis_matrix_from_3_points(o, p1, p2, m), 1);
  // The matrix is stored row by row, one axis per row: X, Y, Z.
  auto row = [&](int r, int c) { return m[3 * r + c]; };
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) {
      // Each row times itself must give 1 and times another row 0, which checks unit length and
      // right angles together.
      const double dot = row(r, 0) * row(s, 0) + row(r, 1) * row(s, 1) + row(r, 2) * row(s, 2);
      EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, 1e-12) << r << s;
    }
  // Right-handed: X x Y = Z.
  EXPECT_NEAR(row(0, 1) * row(1, 2) - row(0, 2) * row(1, 1), row(2, 0), 1e-12);
  EXPECT_NEAR(row(0, 2) * row(1, 0) - row(0, 0) * row(1, 2), row(2, 1), 1e-12);
  EXPECT_NEAR(row(0, 0) * row(1, 1) - row(0, 1) * row(1, 0), row(2, 2), 1e-12);
  // Y along p2 - origin, Z the normal of the three points.
  const double v[3] = {p2[0] - o[0], p2[1] - o[1], p2[2] - o[2]};
  const double u[3] = {p1[0] - o[0], p1[1] - o[1], p1[2] - o[2]};
  // The order of the product fixes the side that Z points to. With u = (2, 0.5, 1) and v = (0.2,
  // 3, 2.5), n is (-1.75, -4.8, 5.9); swapping them would flip every sign.
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int k = 0; k < 3; ++k) {
    // Y follows p2 exactly. p1 only fixes the plane and the side, since p1 - o is not at a right
    // angle to Y and so cannot serve as X.
    EXPECT_NEAR(row(1, k), v[k] / lv, 1e-12);
    EXPECT_NEAR(row(2, k), n[k] / ln, 1e-12);
  }
}

TEST_F(ug_csys_axes, a_lone_datum_axis_becomes_a_marked_string_once) {
  // Neither end is at the origin, so an end point taken relative to the start, (0, 0, 50), would
  // show.
  const double p1[3] = {0, 0, 10}, p2[3] = {0, 0, 60};
  const tag_t a = axis(p1, p2);
  ASSERT_NE(a, 0);
  ASSERT_EQ(RD_datum_axis_UG(a, 7, &block), 0);
  ASSERT_EQ(block.count, 3);
  const gco_slot& s = block.slots[2];
  EXPECT_EQ(s.id, static_cast<int>(a));
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_STRING);
  EXPECT_EQ(s.header->layer, 7);
  EXPECT_EQ(s.header->realm, 'm');
  EXPECT_EQ(s.header->status_flag, 'y');
  EXPECT_EQ(s.header->visible, 'y');
  EXPECT_EQ(s.header->subordinate, 'n');
  const double want[6] = {0, 0, 10, 0, 0, 60};
  expect_points(points(2), want, 1e-12);
  EXPECT_EQ(csys_type(2), "Axis");
  EXPECT_TRUE(logged("INFO : Standalone Datum Axis - to be processed\n"));
  // The listing offers it again.
  EXPECT_EQ(RD_datum_axis_UG(a, 7, &block), -1);
  EXPECT_EQ(block.count, 3);
  EXPECT_TRUE(logged("INFO : Datum Axis already processed at gco id 2\n"));
  // Blanked: made invisible.
  const double q1[3] = {1, 0, 0}, q2[3] = {1, 5, 0};
  const tag_t hidden = axis(q1, q2);
  ASSERT_EQ(UF_OBJ_set_blank_status(hidden, 1), 0);
  ASSERT_EQ(RD_datum_axis_UG(hidden, 1, &block), 0);
  EXPECT_EQ(block.slots[3].header->visible, 'n');
  // Arrays that NX allocates must be freed by whoever asked for them, on the refused second read
  // as well as on the others.
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

TEST_F(ug_csys_axes, a_datum_csys_axis_is_not_read) {
  using namespace NXOpen;
  Part* display = Session::GetSession()->Parts()->Display();
  Features::DatumCsysBuilder* b = display->Features()->CreateDatumCsysBuilder(nullptr);
  Matrix3x3 m;
  CartesianCoordinateSystem* cs =
      display->CoordinateSystems()->CreateCoordinateSystem(Point3d(0, 0, 0), m, false);
  b->SetCsys(cs);
  NXObject* made = b->Commit();
  // Destroy ends the builder only; the committed datum csys stays in the part and is used below.
  b->Destroy();
  tag_t csys = 0, origin = 0, axes[3] = {}, planes[3] = {};
  ASSERT_EQ(UF_MODL_ask_datum_csys_components(made->Tag(), &csys, &origin, axes, planes), 0);
  // This axis is a component of the datum csys feature and not a feature of its own, so it is
  // refused and the block does not grow.
  EXPECT_EQ(RD_datum_axis_UG(axes[0], 1, &block), -1);
  EXPECT_EQ(block.count, 2);
  EXPECT_TRUE(logged("INFO : Subordinate Datum Axis - NOT processed\n"));
}

TEST_F(ug_csys_axes, datum_axis_in_run_units_stays_on_its_line) {
  // The line through these points misses the origin, so scaling only the length or only the
  // position would move the axis off it.
  const double p1[3] = {1, 2, 0}, p2[3] = {4, 6, 0};
  const tag_t a = axis(p1, p2);
  nx_curve_line l;
  for (int k = 0; k < 3; ++k) {
    l.start_point[k] = p1[k];
    l.end_point[k] = p2[k];
  }
  tag_t line = 0;
  // The same two points as a plain line: RD_line_UG reads it under the same factors and supplies
  // the expected end points.
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  inch_into_mm();
  ASSERT_EQ(RD_datum_axis_UG(a, 1, &block), 0);
  gco_slot ls;
  ASSERT_EQ(RD_line_UG(line, &ls), 0);
  auto* str = static_cast<gco::string*>(ls.record);
  double want[6];
  // Copied out because freeing the string takes its points along.
  for (int k = 0; k < 6; ++k) want[k] = str->sections[0].points[k];
  free_string(&str);
  expect_points(points(2), want, 1e-9);
  // Checks the absolute size too, since the comparison above would also pass if neither reader
  // scaled: 4 becomes 101.6.
  EXPECT_NEAR(want[3], 4 * 25.4, 1e-9);
}

TEST_F(ug_csys_axes, datum_axis_length_falls_back_to_its_box_then_100) {
  const double p1[3] = {0, 0, 0}, p2[3] = {3, 4, 0};  // length 5
  const tag_t a = axis(p1, p2);
  inch_into_mm();
  // No size: the box diagonal, in run units.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_daxis_size", 1, NXK_ERR_BAD_TAG, 0), 0);
  ASSERT_EQ(RD_datum_axis_UG(a, 1, &block), 0);
  EXPECT_TRUE(called("UF_MODL_ask_bounding_box"));
  // The box measures 3 by 4 by 0, so its diagonal is 5, or 127 in run units. Along (0.6, 0.8, 0)
  // that gives 76.2 and 101.6, the true end point.
  const double boxed[6] = {0, 0, 0, 3 * 25.4, 4 * 25.4, 0};
  expect_points(points(2), boxed, 1e-9);
  // Neither: 100 along the axis, as it is; the box's status is the result.
  delete_gco_entity(block.slots, 2);
  // The entity has to go and count has to step back, or the reader would refuse the axis as
  // already processed.
  block.count = 2;
  ASSERT_EQ(nxk_fault("UF_MODL_ask_daxis_size", 1, NXK_ERR_BAD_TAG, 0), 0);
  ASSERT_EQ(nxk_fault("UF_MODL_ask_bounding_box", 1, NXK_ERR_WRONG_TYPE, 0), 0);
  // An entity is added although the result is not 0, so a non-zero status from this reader does
  // not mean that the block is unchanged.
  EXPECT_EQ(RD_datum_axis_UG(a, 1, &block), NXK_ERR_WRONG_TYPE);
  ASSERT_EQ(block.count, 3);
  // 100 times the direction (0.6, 0.8, 0). The fallback length is not multiplied by 25.4.
  const double hundred[6] = {0, 0, 0, 60, 80, 0};
  expect_points(points(2), hundred, 1e-9);
}

TEST_F(ug_csys_axes, datum_axis_queries_that_fail_make_nothing) {
  const double p1[3] = {0, 0, 0}, p2[3] = {0, 5, 0};
  const tag_t a = axis(p1, p2);
  struct row {
    const char* routine;
    int status;
    int result;
    bool line;  // an error line names the routine
  };
  // The status of the feature query is passed on as it is, while the other failures become -1. The
  // parameter query appears twice because one of its statuses writes an error line and the other
  // returns silently.
  const row cases[] = {{"UF_OBJ_ask_display_properties", NXK_ERR_BAD_TAG, -1, true},
                       {"UF_MODL_ask_object_feat", NXK_ERR_BAD_TAG, NXK_ERR_BAD_TAG, true},
                       {"UF_MODL_ask_datum_axis_parms", NXK_ERR_BAD_TAG, -1, true},
                       {"UF_MODL_ask_datum_axis_parms", 650004, -1, false}};
  for (const row& r : cases) {
    SCOPED_TRACE(r.routine);
    // The log keeps growing from row to row, so the search starts where this row's output begins.
    const size_t before = log().size();
    ASSERT_EQ(nxk_fault(r.routine, 1, r.status, 0), 0);
    EXPECT_EQ(RD_datum_axis_UG(a, 1, &block), r.result);
    EXPECT_EQ(block.count, 2);
    EXPECT_EQ(log().find(std::string("ERROR : ") + r.routine, before) != std::string::npos,
              r.line);
    // Removes a fault that a row did not use up, so that it cannot strike in the next one.
    nxk_clear_faults();
  }
}

TEST_F(ug_csys_axes, surfaces_by_their_nx_type) {
  const double origin[3] = {1, 2, 3}, normal[3] = {0, 0, 1};
  tag_t plane = 0;
  ASSERT_EQ(UF_MODL_create_plane(origin, normal, &plane), 0);
  const double knots[4] = {0, 0, 1, 1};
  // Four poles of x, y, z and weight over a 10 by 20 rectangle. A plane through the first three
  // would have height 3 at the last corner, where this one has 5, so the surface is not flat.
  const double poles[16] = {0, 0, 0, 1, 10, 0, 1, 1, 0, 20, 2, 1, 10, 20, 5, 1};
  tag_t surf = 0;
  int kf = 0, pf = 0;
  ASSERT_EQ(UF_MODL_create_bsurf(2, 2, 2, 2, knots, knots, poles, &surf, &kf, &pf), 0);
  nx_curve_line l;
  l.end_point[0] = 1;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  // Preset to -7, so an output that the reader leaves alone would show.
  int gco_type = -7, nx_type = -7;
  const char* word = nullptr;
  gco_slot ps;
  ASSERT_EQ(RD_surface_UG(plane, &ps, &gco_type, &word, &nx_type), 0);
  EXPECT_EQ(gco_type, GCO_PLANE);
  EXPECT_STREQ(word, "plane");
  EXPECT_EQ(nx_type, UF_plane_type);
  auto* pl = static_cast<gco::plane*>(ps.record);
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->org[2], 3.0);
  free_plane(&pl);
  gco_slot bs;
  ASSERT_EQ(RD_surface_UG(surf, &bs, &gco_type, &word, &nx_type), 0);
  EXPECT_EQ(gco_type, GCO_PSURFACE);
  EXPECT_STREQ(word, "bsurface");
  auto* psf = static_cast<gco::psurface*>(bs.record);
  ASSERT_NE(psf, nullptr);
  free_psurface(&psf);
  gco_slot none;
  // The type found in NX is reported even though the surface is refused, and the slot stays
  // without a record.
  EXPECT_EQ(RD_surface_UG(line, &none, &gco_type, &word, &nx_type), -1);
  EXPECT_EQ(nx_type, UF_line_type);
  EXPECT_EQ(none.record, nullptr);
  EXPECT_TRUE(logged("Error - unsupported surface type 3\n"));
  // Datum planes go to the datum plane reader, at the count.
  tag_t feature = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(origin, normal, &feature), 0);
  int n = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(feature, &n, &objs), 0);
  // The reader takes the datum plane object, so it is fetched from the feature first, and the tag
  // is copied before the array is freed.
  const tag_t dplane = objs[0];
  UF_free(objs);
  ASSERT_EQ(RD_datum_plane_UG(dplane, 4, &block), 0);
  ASSERT_EQ(block.count, 3);
  EXPECT_EQ(block.slots[2].header->type, GCO_PLANE);
}

}  // namespace
