// Sketch dimensions into dimension2 records and geometric constraints into constraint
// records: types, datums by association, values from the expressions made, the text
// appearance from the dimension's preferences, and the entities the records attach to.

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/sketch_dimensions.h"
#include "dbio/src/UG/RD_UG/csol/ug_sketch_read.h"
#include "dbio/src/UG/RD_UG/csol/sketch_dim_text.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/constraint.h"
#include "gco/records/dimension2.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_fonts.h"
#include "support/ug_fixture.h"

namespace {

// Builds a small sketch with two lines, a circle and a point, then reads its dimensions and
// constraints into records and checks their fields, the log and the slots used. The single-record
// readers leave their result in the slot at block.count without advancing the count, so a test
// looks at it there and then calls drop_pending before the next read. The sketch-level loops do
// advance the count. Attached objects resolve to the ids in geom_ids when their tag is in
// geom_tags, otherwise to slots of the block, where a missing object is read in on the way.
struct ug_sketch_dims : ug_fixture {
  tag_t part = 0, sketch = 0, line = 0, line2 = 0, arc = 0, point = 0;
  // Parallel to geom_ids: the tag at one position belongs to the id at the same position.
  std::vector<tag_t> geom_tags;
  // The values start at 40, so a reader that returned a list position such as 0 instead of the id
  // would be caught.
  std::vector<int> geom_ids;  // ids unlike indices
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    nx_curve_line l;
    l.end_point[0] = 10;
    l.end_point[1] = 5;
    ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
    nx_curve_line l2;
    l2.start_point[0] = 20;
    l2.end_point[0] = 20;
    l2.end_point[1] = 7;
    ASSERT_EQ(UF_CURVE_create_line(&l2, &line2), 0);
    const double m9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    nx_curve_arc a;
    ASSERT_EQ(UF_CSYS_create_matrix(m9, &a.matrix_tag), 0);
    a.radius = 4;
    // A full turn makes the arc a circle, which the radius and diameter tests rely on. Its radius
    // of 4 is the measure they expect.
    a.end_angle = 2 * std::acos(-1.0);
    a.arc_center[0] = 3;
    ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
    const double p[3] = {7, 8, 0};
    ASSERT_EQ(UF_CURVE_create_point(p, &point), 0);
    tag_t none = 0;
    ASSERT_EQ(UF_SKET_initialize_sketch("SK", &none), 0);
    const double plane[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
    const tag_t objs[2] = {0, 0};
    const int refs[2] = {0, 0};
    ASSERT_EQ(UF_SKET_create_sketch("SK", 2, plane, objs, refs, 0, &sketch), 0);
    const tag_t geoms[4] = {line, line2, arc, point};
    ASSERT_EQ(UF_SKET_add_objects(sketch, 4, geoms), 0);
    // The sketch is closed here, because dimension() and constraint() each open it again and close
    // it themselves.
    ASSERT_EQ(UF_SKET_terminate_sketch(), 0);
    geom_tags = {line, line2, arc, point};
    geom_ids = {40, 41, 42, 43};
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
  }
  void ug_sketch_dims_base_teardown() {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // A dimension of the sketch on n objects; its dimension object.
  tag_t dimension(int type, int n, const nx_sket_dim_object* objects) {
    tag_t none = 0, con = 0, dim = 0, expr = 0;
    EXPECT_EQ(UF_SKET_initialize_sketch("SK", &none), 0);
    // These coordinates come back as the origin of the dimension's text, 1.5 and 2.5.
    const double origin[3] = {1.5, 2.5, 0};
    EXPECT_EQ(UF_SKET_create_dimensional_constraint(sketch, type, n, objects, origin, &con), 0);
    EXPECT_EQ(UF_SKET_terminate_sketch(), 0);
    int t = 0, k = 0;
    nx_sket_dim_object* objs = nullptr;
    // Creation returns the constraint, while the reader under test wants the dimension object.
    // Reading the constraint back gives that tag.
    EXPECT_EQ(UF_SKET_read_dimensional_constraint(sketch, con, &t, &k, &objs, &dim, &expr), 0);
    // The object array is allocated by the NX call and has to be freed by the caller.
    UF_free(objs);
    return dim;
  }
  tag_t constraint(int type, int n, const nx_sket_con_geom* geoms) {
    tag_t none = 0, con = 0;
    EXPECT_EQ(UF_SKET_initialize_sketch("SK", &none), 0);
    EXPECT_EQ(UF_SKET_create_geometric_constraint(sketch, type, n, geoms, &con), 0);
    EXPECT_EQ(UF_SKET_terminate_sketch(), 0);
    return con;
  }
  const gco::dimension2* read_dim(tag_t dim) {
    tag_t expr = 0;
    EXPECT_EQ(RD_sketch_dimension_UG(sketch, dim, geom_tags, geom_ids, &block, &expr), 0);
    EXPECT_NE(expr, 0u);
    // The slot is chosen after the read, since reading attached objects can move the count. The
    // record still belongs to the block, so the pointer is good only until drop_pending.
    return static_cast<const gco::dimension2*>(block.slots[block.count].record);
  }
  // Frees the record at the count so the next read starts clean.
  void drop_pending() {
    gco_slot& s = block.slots[block.count];
    // Two kinds of record can be pending. The 32-bit type at the start of the record decides which
    // free routine fits, and anything other than a dimension2 is taken as a constraint.
    if (s.record && *static_cast<const int32_t*>(s.record) == GCO_DIMENSION2) {
      auto* d = static_cast<gco::dimension2*>(s.record);
      free_dimension2(&d);
    } else if (s.record) {
      auto* c = static_cast<gco::constraint*>(s.record);
      free_constraint(&c);
    }
    // Clearing the slot removes the freed pointer, so a second call, such as the one from
    // TearDown, finds nothing to free.
    s = gco_slot{};
  }
  void TearDown() override {
    // The pending record lies at the count, outside the counted slots, and must go while the slot
    // array still exists. The test on capacity keeps a full block from being read past its end.
    if (block.count < block.capacity) drop_pending();
    ug_sketch_dims_base_teardown();
  }
};

TEST_F(ug_sketch_dims, dimension_types_give_kind_datums_value_and_text) {
  struct row {
    int nx_type, dim_type, sub_type, ndatum, datum_type;
  };
  // The four linear types share dim_type 0 and differ in sub_type. Types 23 and 36 have a dim_type
  // of their own and sub_type -1, and 23 is the one row whose datums are of type 3.
  const row cases[] = {{19, 0, 0, 2, 2}, {20, 0, 1, 2, 2}, {21, 0, 4, 2, 2},
                       {22, 0, 5, 2, 2}, {23, 2, -1, 2, 3}, {36, 3, -1, 2, 2}};
  for (const row& r : cases) {
    SCOPED_TRACE(r.nx_type);
    // Each object is a tag, an association and a modifier. Association 1 is an end point, and the
    // modifier picks which end.
    const nx_sket_dim_object objs[2] = {{line, 1, 0}, {line2, 1, 1}};
    const gco::dimension2* d = read_dim(dimension(r.nx_type, 2, objs));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dim_type, r.dim_type);
    EXPECT_EQ(d->sub_type, r.sub_type);
    ASSERT_EQ(d->ndatum, r.ndatum);
    EXPECT_EQ(d->datum[0]->he_id, 40);
    EXPECT_EQ(d->datum[1]->he_id, 41);
    EXPECT_EQ(d->datum[0]->type, r.datum_type);
    EXPECT_EQ(d->datum[1]->type, r.datum_type);
    EXPECT_EQ(d->datum[0]->dim_point, 1);  // modifier 0: End 1
    EXPECT_EQ(d->datum[1]->dim_point, 2);  // modifier 1: End 2
    EXPECT_EQ(d->associative, 'y');
    ASSERT_EQ(d->nvals, 1);
    EXPECT_EQ(d->value_factor, 1.0);
    EXPECT_EQ(d->lower_tol_value[0], 0.0);
    ASSERT_EQ(d->ntext, 1);
    EXPECT_EQ(d->text[0]->text_type, 1);
    EXPECT_EQ(d->text[0]->origin[0], 1.5);
    EXPECT_EQ(d->text[0]->origin[1], 2.5);
    EXPECT_EQ(d->text[0]->nstxt, 1);
    // The next row reads into the same slot, so this record must be freed first.
    drop_pending();
  }
  EXPECT_EQ(block.count, 0);  // every object was sketch geometry
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(ug_sketch_dims, radius_and_diameter_take_one_datum_on_the_circle_and_its_measure) {
  // One object is enough here: a radius or diameter has a single datum, where the linear
  // dimensions have two.
  const nx_sket_dim_object on_arc[1] = {{arc, 1, 0}};
  const gco::dimension2* r = read_dim(dimension(17, 1, on_arc));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dim_type, 1);
  EXPECT_EQ(r->sub_type, 2);
  ASSERT_EQ(r->ndatum, 1);
  EXPECT_EQ(r->datum[0]->he_id, 42);
  EXPECT_EQ(r->datum[0]->type, 5);  // end point on a circle: the circle itself
  EXPECT_EQ(r->datum[0]->dim_point, -1);
  EXPECT_NEAR(r->value[0], 4.0, 1e-12);
  drop_pending();
  // Association 2 is the centre, yet the datum is the same as for an end point: type 5 with
  // dim_point -1.
  const nx_sket_dim_object centre[1] = {{arc, 2, 0}};
  const gco::dimension2* d = read_dim(dimension(18, 1, centre));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->sub_type, 3);
  EXPECT_EQ(d->datum[0]->type, 5);
  EXPECT_EQ(d->datum[0]->dim_point, -1);
  // The diameter of the same circle: 2 * 4 = 8.
  EXPECT_NEAR(d->value[0], 8.0, 1e-12);
  drop_pending();
}

TEST_F(ug_sketch_dims, tangency_and_a_missing_second_object) {
  // For association 3 the modifier is passed on unchanged, so 1 gives dim_point 1. For an end
  // point the same modifier would give 2.
  const nx_sket_dim_object objs[1] = {{line, 3, 1}};
  const gco::dimension2* d = read_dim(dimension(21, 1, objs));
  ASSERT_NE(d, nullptr);
  // A linear dimension keeps two datums even when one object was given. The second stays empty and
  // the read still succeeds.
  ASSERT_EQ(d->ndatum, 2);
  EXPECT_EQ(d->datum[0]->type, 1);
  EXPECT_EQ(d->datum[0]->dim_point, 1);  // the modifier
  // No second object: he_id 0, and its association (none) cannot be processed.
  EXPECT_EQ(d->datum[1]->he_id, 0);
  EXPECT_EQ(d->datum[1]->type, 0);
  EXPECT_EQ(d->datum[1]->dim_point, 0);
  EXPECT_TRUE(logged("WARNING : Associativity type 0 - cannot process"));
  drop_pending();
}

TEST_F(ug_sketch_dims, failed_reads_store_no_record) {
  const nx_sket_dim_object objs[2] = {{line, 1, 0}, {line2, 1, 1}};
  const tag_t dim = dimension(19, 2, objs);
  struct row {
    const char* routine;
    const char* line;
  };
  // One failing call for each stage of the read: the dimension itself, its expression, and the
  // type of an attached object. Each must return an error and leave the slot without a record.
  const row cases[] = {{"UF_SKET_read_dimension", "Failure to read sketch dimension"},
                       {"UF_MODL_ask_exp_tag_string", "Failure to read expression"},
                       {"UF_OBJ_ask_type_and_subtype", "Failure to ask object type"}};
  for (const row& r : cases) {
    SCOPED_TRACE(r.routine);
    // Faults are cleared in each round so that one left from the row before cannot fail the read
    // in its place.
    nxk_clear_faults();
    // The object type is asked twice per datum: fail the second ask, in the datum.
    ASSERT_EQ(nxk_fault(r.routine, std::strcmp(r.routine, "UF_OBJ_ask_type_and_subtype") ? 1 : 2,
                        990001, 0),
              0);
    tag_t expr = 0;
    EXPECT_NE(RD_sketch_dimension_UG(sketch, dim, geom_tags, geom_ids, &block, &expr), 0);
    EXPECT_EQ(block.slots[block.count].record, nullptr);
    EXPECT_TRUE(logged(r.line)) << r.line;
  }
  nxk_clear_faults();
  // The fields are the tag, the vertex type, the vertex index, the kind of help, the help point
  // and the help parameter.
  const nx_sket_con_geom g[1] = {{line, 0, 0, 0, {0, 0, 0}, 0}};
  const tag_t con = constraint(1, 1, g);
  ASSERT_EQ(nxk_fault("UF_SKET_read_geometric_constraint", 1, 990001, 0), 0);
  EXPECT_NE(RD_sketch_constraint_UG(sketch, con, geom_tags, geom_ids, &block), 0);
  EXPECT_EQ(block.slots[block.count].record, nullptr);
  EXPECT_TRUE(logged("Failure to read geometric constraint"));
}

TEST_F(ug_sketch_dims, constraint_types_vertices_and_help_data) {
  struct row {
    int nx_type, gco_type;
  };
  // The first geometry carries help kind 1, a point, and the second kind 2, a curve parameter.
  // Each value is checked in its own field, with the other field at zero.
  const nx_sket_con_geom two[2] = {{line, 2, 0, 1, {1, 2, 3}, 0}, {arc, 3, 0, 2, {0, 0, 0}, 0.25}};
  // Types 4 and 16 keep their number, while 30, 31 and 33 are mapped to 17, 18 and 20. Type 34
  // gives 0 but still yields a record with both geometries.
  const row cases[] = {{4, 4}, {16, 16}, {30, 17}, {31, 18}, {33, 20}, {34, 0}};
  for (const row& r : cases) {
    SCOPED_TRACE(r.nx_type);
    const tag_t con = constraint(r.nx_type, 2, two);
    ASSERT_EQ(RD_sketch_constraint_UG(sketch, con, geom_tags, geom_ids, &block), 0);
    const auto* c = static_cast<const gco::constraint*>(block.slots[block.count].record);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, r.gco_type);
    ASSERT_EQ(c->no_of_geoms, 2);
    const gco::Constraint_geometry* a = c->con_geoms[0];
    const gco::Constraint_geometry* b = c->con_geoms[1];
    EXPECT_EQ(a->geom_id, 40);
    EXPECT_EQ(a->vertex_type, 2);
    EXPECT_EQ(a->use_help, 1);
    EXPECT_EQ(a->help_point[2], 3.0);
    EXPECT_EQ(a->help_parm, 0.0);
    EXPECT_EQ(b->geom_id, 42);
    EXPECT_EQ(b->vertex_type, 3);
    EXPECT_EQ(b->use_help, 2);
    EXPECT_EQ(b->help_parm, 0.25);
    EXPECT_EQ(b->help_point[0], 0.0);
    drop_pending();
  }
}

TEST_F(ug_sketch_dims, attached_objects_found_once_or_read_once) {
  // A slot with the line's tag and type: the sketch geometry's id still wins.
  block.slots[0].id = static_cast<int>(line);
  block.slots[0].header = create_entity_header(600, GCO_STRING, 1, 'm', 'y', 'y', 'n');
  block.count = 1;
  EXPECT_EQ(get_sketch_assoc_gco_id(&block, sketch, line, geom_tags, geom_ids), 40);
  EXPECT_EQ(get_sketch_assoc_gco_id(&block, sketch, line, {}, {}), 0);
  // A spline outside the sketch: read once at the count, then found again.
  const double knots[6] = {0, 0, 0, 1, 1, 1};
  const double poles[12] = {0, 0, 0, 1, 5, 5, 0, 1, 10, 0, 0, 1};
  tag_t spline = 0;
  int kf = 0, pf = 0;
  ASSERT_EQ(UF_MODL_create_spline(3, 3, knots, poles, &spline, &kf, &pf), 0);
  const int id = get_sketch_assoc_gco_id(&block, sketch, spline, geom_tags, geom_ids);
  // For an object outside the sketch the id is its slot index. One slot was in use, so the spline
  // lands in slot 1 and the count becomes 2.
  ASSERT_EQ(id, 1);
  EXPECT_EQ(block.count, 2);
  EXPECT_EQ(block.slots[1].id, static_cast<int>(spline));
  EXPECT_EQ(block.slots[1].header->type, GCO_PCURVE);
  EXPECT_EQ(block.slots[1].header->subordinate, 'g');
  EXPECT_EQ(block.slots[1].header->layer, 0);
  EXPECT_NE(block.slots[1].record, nullptr);
  EXPECT_TRUE(logged("b-curve NX id " + std::to_string(spline)));
  // The second request finds the slot by the spline's tag, so the count must stay at 2.
  EXPECT_EQ(get_sketch_assoc_gco_id(&block, sketch, spline, geom_tags, geom_ids), 1);
  EXPECT_EQ(block.count, 2);
  // A body cannot be attached to.
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t f = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  // A body gives -1, which is distinct from 0, a valid slot index. Nothing is added to the block.
  EXPECT_EQ(get_sketch_assoc_gco_id(&block, sketch, body, geom_tags, geom_ids), -1);
  EXPECT_TRUE(logged("WARNING : Associative object is a body - cannot process"));
  EXPECT_EQ(block.count, 2);
}

TEST_F(ug_sketch_dims, constraint_on_geometry_not_found_keeps_zero) {
  const nx_sket_con_geom g[1] = {{line, 0, 0, 0, {0, 0, 0}, 0}};
  const tag_t con = constraint(1, 1, g);
  // Not among the geometry given and its reader fails: no entity for it.
  ASSERT_EQ(nxk_fault("UF_CURVE_ask_line_data", 1, 1105043, 0), 0);
  // Geometry that cannot be found does not fail the constraint: the call returns 0 and the record
  // is kept. As no object was added, it sits in slot 0.
  ASSERT_EQ(RD_sketch_constraint_UG(sketch, con, {}, {}, &block), 0);
  EXPECT_EQ(block.count, 0);
  const auto* c = static_cast<const gco::constraint*>(block.slots[0].record);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type, 1);
  // Zero is also the index of the first slot, so the log line checked next is what tells a missing
  // geometry from a real one.
  EXPECT_EQ(c->con_geoms[0]->geom_id, 0);
  EXPECT_TRUE(logged("ERROR : no geometry found for constraint " + std::to_string(con)));
  drop_pending();
}

// The text of a dimension2 made as the dimension reader makes it.
struct dim_text {
  gco::dimension2* d = create_dimension2(1);
  dim_text() {
    d->ntext = 1;
    // The array and its block become part of the record and are released with it in the
    // destructor.
    d->text = new gco::Gco_char_block2*[1]{create_dim2_char_block(0)};
  }
  ~dim_text() { free_dimension2(&d); }
  // Follows stxt[0] without a check. The tests use it after set_sketch_dim_text has filled the
  // text.
  const gco::stxt_params& params() const { return d->text[0]->stxt[0]->params; }
};

TEST_F(ug_sketch_dims, text_takes_size_spacing_font_and_placement_of_the_preferences) {
  // The stand-in keeps annotation preferences on drafting objects only: a note stands in
  // for the dimension object.
  char row0[] = "50";
  char* rows[1] = {row0};
  const double at[3] = {0, 0, 0};
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, at, 0, &dim), 0);
  tag_t table = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_font_table_type, &table), 0);
  int kanji = 0;
  // The font's position in the table goes into mpi[79] below and is expected back as font_id. The
  // name is expected as "KANJ", four letters in upper case.
  ASSERT_EQ(UF_UGFONT_add_font(table, &kanji, "kanji"), 0);
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[27] = {}, dia[27] = {};
  // The current preferences are read first, so the set calls below change just the entries a case
  // needs.
  ASSERT_EQ(UF_DRF_ask_object_preferences(dim, mpi, mpr, rad, dia), 0);
  // Height 3.5 with a width factor of 0.8 gives a width of 3.5 * 0.8 = 2.8. The angle of 90 is in
  // degrees and comes out as pi / 2.
  mpr[32] = 3.5, mpr[33] = 0.8, mpr[35] = 1.0, mpr[34] = 0.3, mpr[3] = 90.0, mpr[6] = 0.75;
  mpi[79] = kanji;
  mpi[80] = 5;
  struct row {
    int placement, relative_to, orientation;
    double dist;
  };
  // Each placement in mpi[9] sets the reference, the orientation and the distance. The distance of
  // 0.75 from mpr[6] counts for placement 3 alone, the other rows giving 0. Placement 7 gives the
  // same result as 1.
  const row cases[] = {{1, 2, 1, 0.0}, {2, 3, 1, 0.0}, {3, 3, 1, 0.75},
                       {4, 2, 3, 0.0}, {5, 3, 2, 0.0}, {7, 2, 1, 0.0}};
  for (const row& r : cases) {
    SCOPED_TRACE(r.placement);
    mpi[9] = r.placement;
    ASSERT_EQ(UF_DRF_set_object_preferences(dim, mpi, mpr, rad, dia), 0);
    // A new record for each row, so a value left by the row before cannot pass for a fresh one.
    dim_text t;
    set_sketch_dim_text(t.d, dim);
    const gco::Gco_char_block2* b = t.d->text[0];
    EXPECT_EQ(b->orientation_relative_to, r.relative_to);
    EXPECT_EQ(b->text_orientation, r.orientation);
    EXPECT_EQ(b->text_to_dim_line_dist, r.dist);
    ASSERT_EQ(b->nstxt, 1);
    EXPECT_EQ(b->nlines, 1);
    EXPECT_NEAR(b->params.base_angle, std::acos(-1.0) / 2, 1e-12);
    EXPECT_EQ(b->params.direction, 'l');
    EXPECT_EQ(t.params().height, 3.5);
    EXPECT_NEAR(t.params().width, 2.8, 1e-12);
    EXPECT_NEAR(t.params().line_spacing, 1.5, 1e-12);
    EXPECT_NEAR(t.params().inter_char_spacing, 0.3999, 1e-12);
    EXPECT_STREQ(t.params().font_name, "KANJ");
    EXPECT_EQ(t.params().font_id, kanji);
    EXPECT_EQ(t.params().text_density, 1);
  }
  // A name longer than the field keeps its first 15 characters.
  ASSERT_EQ(nxk_answer("UF_UGFONT_add_font", {1}), 0);
  ASSERT_EQ(UF_UGFONT_add_font(table, &mpi[79], "averyveryverylongfont"), 0);
  ASSERT_EQ(UF_DRF_set_object_preferences(dim, mpi, mpr, rad, dia), 0);
  {
    dim_text t;
    set_sketch_dim_text(t.d, dim);
    EXPECT_STREQ(t.params().font_name, "averyveryverylo");
  }
  // A font position the table does not have: the name stays as it was.
  mpi[79] = 99;
  ASSERT_EQ(UF_DRF_set_object_preferences(dim, mpi, mpr, rad, dia), 0);
  // A new text starts with an empty font name, so the empty string below shows that the failed
  // lookup wrote nothing.
  dim_text t;
  set_sketch_dim_text(t.d, dim);
  EXPECT_STREQ(t.params().font_name, "");
}

TEST_F(ug_sketch_dims, the_sketch_loop_stores_records_after_the_objects_read) {
  const nx_sket_dim_object objs[2] = {{line, 1, 0}, {line2, 1, 1}};
  dimension(19, 2, objs);
  const nx_sket_con_geom g[1] = {{arc, 3, 0, 0, {0, 0, 0}, 0}};
  constraint(1, 1, g);
  // Nothing given as sketch geometry: the lines and the arc are read on the way.
  std::vector<int> dim_ids, con_ids;
  std::vector<tag_t> exprs;
  // With empty lists the two lines are read first, into slots 0 and 1, and the dimension that
  // refers to them follows in slot 2.
  ASSERT_EQ(RD_sketch_dimensions_UG(&block, sketch, {}, {}, &dim_ids, &exprs), 0);
  ASSERT_EQ(dim_ids, (std::vector<int>{2}));
  EXPECT_EQ(block.slots[2].header->type, GCO_DIMENSION2);
  const auto* d = static_cast<const gco::dimension2*>(block.slots[2].record);
  // Without given ids the datums hold slot indices, so 0 is the first line and not a missing
  // object.
  EXPECT_EQ(d->datum[0]->he_id, 0);
  EXPECT_EQ(d->datum[1]->he_id, 1);
  EXPECT_EQ(block.slots[1].id, static_cast<int>(line2));
  ASSERT_EQ(RD_sketch_constraints_UG(&block, sketch, {}, {}, &con_ids), 0);
  // The count went on from the dimension: the arc is read into slot 3 and its constraint stored in
  // slot 4.
  ASSERT_EQ(con_ids, (std::vector<int>{4}));
  EXPECT_EQ(block.slots[4].header->type, GCO_CONSTRAINT);
  EXPECT_EQ(static_cast<const gco::constraint*>(block.slots[4].record)->con_geoms[0]->geom_id, 3);
  EXPECT_EQ(block.slots[3].header->type, GCO_CONIC);
}

TEST_F(ug_sketch_dims, edges_and_faces_attached_are_read_once) {
  set_feature_ps_scale();
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  tag_t f = 0, body = 0, edge = 0, face = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  nx_list_p faces = nullptr, edges = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(edges, 0, &edge), 0);
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(faces, 0, &face), 0);
  // The lists belong to the caller and are deleted once the edge and face tags have been copied
  // out.
  UF_MODL_delete_list(&edges);
  UF_MODL_delete_list(&faces);
  const int e = get_sketch_assoc_gco_id(&block, sketch, edge, geom_tags, geom_ids);
  // The exact slot is left open, since the test does not fix how many slots reading an edge takes.
  ASSERT_GE(e, 0);
  EXPECT_EQ(block.slots[e].header->type, GCO_EDGE);
  EXPECT_EQ(block.slots[e].header->subordinate, 'g');
  EXPECT_EQ(block.slots[e].id, static_cast<int>(edge));
  EXPECT_TRUE(logged("edge NX id " + std::to_string(edge)));
  const int after_edge = block.count;
  EXPECT_EQ(get_sketch_assoc_gco_id(&block, sketch, edge, geom_tags, geom_ids), e);
  EXPECT_EQ(block.count, after_edge);
  const int fc = get_sketch_assoc_gco_id(&block, sketch, face, geom_tags, geom_ids);
  // An index at or beyond the old count shows that the face was newly read and not matched to a
  // slot the edge had filled.
  ASSERT_GE(fc, after_edge);
  EXPECT_EQ(block.slots[fc].header->type, GCO_FACE);
  EXPECT_TRUE(logged("face NX id " + std::to_string(face)));
  // Found again by the face reader, by attachment or by a feature.
  const int after_face = block.count;
  EXPECT_EQ(get_sketch_assoc_gco_id(&block, sketch, face, geom_tags, geom_ids), fc);
  int again = -1;
  // The feature reader has to recognise the slot made by the sketch reader. Both return fc and the
  // count stays put, so one face does not become two records.
  ASSERT_EQ(read_feature_face(&face, block.slots, &block.count, block.capacity, &again, 0), 0);
  EXPECT_EQ(again, fc);
  EXPECT_EQ(block.count, after_face);
}

// Values NX may store that the stand-in does not make: the saved part's constraint lines
// edited (ints by position, keyed by the stored type), then the part opened again.
struct ug_sketch_stored : ug_sketch_dims {
  // Saves and closes the part, rewrites its constraint lines and opens it again. Each edit pairs a
  // stored type with a list of positions and new values. Tags from before the call are stale
  // afterwards: part, sketch and geom_tags are renewed here, but line, line2, arc and point are
  // not, so tests go through geom_tags.
  void reopen(const std::vector<std::pair<int, std::vector<std::pair<int, int>>>>& edits) {
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
    std::ifstream in(path("d.prt"));
    std::string text, line_text;
    while (std::getline(in, line_text)) {
      std::istringstream words(line_text);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      // Lines that are not sketch constraints are copied as they are. The length test comes first,
      // so that w[4], the stored type, exists before it is read as a number.
      if (w.size() <= 4 || w[0] != "G" || w[2] != "SKCON") {
        text += line_text + "\n";
        continue;
      }
      for (const auto& e : edits)
          if (std::stoi(w[4]) == e.first)
            for (const auto& [at, value] : e.second) w[static_cast<size_t>(4 + at)] = std::to_string(value);
      std::string joined;
      // The words are joined with single spaces, so an edited line may differ from the old one in
      // its spacing too.
      for (const std::string& x : w) joined += (joined.empty() ? "" : " ") + x;
      text += joined + "\n";
    }
    // The input must be closed before the same path is opened again and truncated.
    in.close();
    std::ofstream(path("d.prt"), std::ios::trunc) << text;
    std::vector<nxk_prt_record> records;
    std::string fault;
    // The edited file is parsed on its own first, so a bad edit fails here with the parser's
    // message and not later as an unclear open error.
    ASSERT_EQ(nxk_read_part_file(path("d.prt").c_str(), &records, &fault), 0) << fault;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("d.prt").c_str(), &part, &st), 0);
    // The old tag belongs to the closed part. Zero makes the cycle start over and give the first
    // sketch.
    sketch = 0;
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_sketch_type, &sketch), 0);
    int n = 0;
    tag_t* geoms = nullptr;
    ASSERT_EQ(UF_SKET_ask_geoms_of_sketch(sketch, &n, &geoms), 0);
    // The geometry must come back in the order it was added, because geom_ids is not rebuilt and
    // still pairs by position.
    geom_tags.assign(geoms, geoms + n);
    UF_free(geoms);
  }
};

TEST_F(ug_sketch_stored, unsupported_types_associations_vertices_and_help) {
  const nx_sket_dim_object objs[2] = {{line, 1, 0}, {line2, 1, 1}};
  dimension(19, 2, objs);
  const nx_sket_con_geom two[2] = {{line, 1, 0, 0, {0, 0, 0}, 0}, {arc, 2, 0, 1, {4, 5, 6}, 0}};
  constraint(4, 2, two);
  // Dimension: modifier 5, association 4. Constraint: vertex type 7, then a defining point
  // of index 2 with help kind 3. (The stand-in's files hold no unknown constraint type.)
  reopen({{19, {{3, 5}, {4, 4}}}, {4, {{2, 7}, {5, 4}, {6, 2}, {7, 3}}}});
  // The ids pair with the tags by position, so a different number of geometries would make the
  // checks below meaningless.
  ASSERT_EQ(geom_tags.size(), 4u);
  int n = 0;
  tag_t* dims = nullptr;
  ASSERT_EQ(UF_SKET_ask_dimensions_of_sketch(sketch, &n, &dims), 0);
  ASSERT_EQ(n, 1);
  const tag_t dim = dims[0];
  UF_free(dims);
  const gco::dimension2* d = read_dim(dim);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->ndatum, 2);
  EXPECT_EQ(d->datum[0]->he_id, 40);
  EXPECT_EQ(d->datum[0]->type, 2);
  // Unknown modifier 5 falls back to End 1 with a warning, and the datum keeps its type 2. An
  // unknown association goes further and leaves type and dim_point at 0.
  EXPECT_EQ(d->datum[0]->dim_point, 1);
  EXPECT_TRUE(logged("WARNING : Associativity modifier 5 - cannot process"));
  EXPECT_TRUE(logged("INFO : - Setting to End 1"));
  EXPECT_EQ(d->datum[1]->type, 0);
  EXPECT_EQ(d->datum[1]->dim_point, 0);
  EXPECT_TRUE(logged("WARNING : Associativity type 4 - cannot process"));
  drop_pending();

  tag_t* cons = nullptr;
  ASSERT_EQ(UF_SKET_ask_geo_cons_of_sketch(sketch, &n, &cons), 0);
  ASSERT_EQ(n, 1);
  const tag_t con = cons[0];
  UF_free(cons);
  // The read returns 0 although two stored values are invalid. Each is replaced by 0 and logged,
  // and the rest of the record is filled as usual.
  ASSERT_EQ(RD_sketch_constraint_UG(sketch, con, geom_tags, geom_ids, &block), 0);
  const auto* c = static_cast<const gco::constraint*>(block.slots[block.count].record);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type, 4);
  const std::string at = std::to_string(con);
  EXPECT_EQ(c->con_geoms[0]->vertex_type, 0);
  EXPECT_TRUE(logged("ERROR : Vertex type invalid for constraint " + at));
  EXPECT_EQ(c->con_geoms[1]->vertex_type, 4);
  EXPECT_EQ(c->con_geoms[1]->vertex_index, 2);
  EXPECT_EQ(c->con_geoms[1]->use_help, 0);
  // The stored help point is 4, 5, 6, but with an invalid help kind it is not copied.
  EXPECT_EQ(c->con_geoms[1]->help_point[0], 0.0);
  EXPECT_TRUE(logged("ERROR : Use help invalid for constraint " + at));
  EXPECT_EQ(c->con_geoms[1]->geom_id, 42);
  drop_pending();
}

}  // namespace
