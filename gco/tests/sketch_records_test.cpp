// Sketches, constraints, expressions and constrained point sets: create, copy, dump, the
// file layouts and free.
#include <gtest/gtest.h>

#include <string>

#include "gco/file_records_solids.h"
#include "gco/records/constraint.h"
#include "gco/records/cst.h"
#include "gco/records/expression.h"
#include "gco/records/sketch.h"
#include "support/gco_file_bytes.h"
#include "support/record_test_log.h"
#include "support/solid_layout_expect.h"
#include "testsupport/test_support.h"

namespace {

using solids_fixture::expected_values;

// Checks the sketch records by comparing whole texts and field lists. Dumps are read from the log,
// error messages from the captured standard output, and one expected_values list serves both file
// forms through expect_layout. The constraint, sketch and cst tests free the source before they
// use the copy, so a pointer shared by the two would show. This helper builds the message of one
// failure; for several, the texts are joined in the order of the calls.
std::string gco_error(int code, const char* routine) {
  return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + routine + "]\n [" +
         gco_error_text(code) + "]\n";
}

class SketchRecords : public ::testing::Test {
 protected:
  // Calls put once for each form, so put must leave the record unchanged. Both writes share one
  // status that starts at 0, and it is checked after the second. The binary bytes are compared as
  // hex to keep a mismatch readable.
  void expect_layout(const std::function<void(gco_writer*, int*)>& put, expected_values& e) {
    int status = 0;
    auto body = [&](gco_writer* w) { put(w, &status); };
    EXPECT_EQ(
        gcobytes::to_hex(gcobytes::written_after_magic(dir.file("s.vwr"), GCO_FORM_BINARY, body)),
        gcobytes::to_hex(e.bin));
    EXPECT_EQ(gcobytes::written_after_magic(dir.file("s.gco"), GCO_FORM_TEXT, body), e.text());
    EXPECT_EQ(status, 0);
  }
  // Status of writing put when it should fail.
  int failed_write(const std::function<void(gco_writer*, int*)>& put) {
    // Starts at 0, so the -1 the tests expect must have been set by put.
    int status = 0;
    gcobytes::written_after_magic(dir.file("bad.vwr"), GCO_FORM_BINARY,
                                  [&](gco_writer* w) { put(w, &status); });
    return status;
  }
  // The framework builds a new fixture for each test, so the log holds the dumps of one test only.
  record_test_log log;
  testsupport::scratch_dir dir;
};

TEST_F(SketchRecords, Expression) {
  gco::expression* e = create_expression(3600, 0, "p3*2", 12.5, -1e20, 1e20);
  ASSERT_NE(e, nullptr);
  gco::expression* c = copy_expression(&e);
  ASSERT_NE(c, nullptr);
  // The copy needs its own text, since both records are freed at the end.
  EXPECT_NE(c->expression, e->expression);
  dump_gco_expression(c);
  EXPECT_EQ(log.text(),
            "----------- GCO EXPRESSION OBJECT STRUCTURE ----------\n"
            "<int>    rd->type = 0 (Real Value)\n"
            "<char*>  rd->expression = 'p3*2' \n"
            "<double> rd->value = 12.500000\n"
            "<double> rd->lower_limit = -100000000000000000000.000000\n"
            "<double> rd->upper_limit = 100000000000000000000.000000\n");
  expected_values v;
  // After the leading 8 come the type, the text, the value and the two limits, in the order of the
  // dump.
  v.i(8).i(0).s("p3*2").d(12.5).d(-1e20).d(1e20);
  expect_layout([&](gco_writer* w, int* st) { put_gco_expression_record(w, c, st); }, v);

  // An empty expression has no text: its copy fails in the create step.
  gco::expression* empty = create_expression(0);
  EXPECT_EQ(empty->rec_type, GCO_EXPRESSION);
  // The error messages go to standard output, so it is captured from here until they are compared.
  testing::internal::CaptureStdout();
  EXPECT_EQ(copy_expression(&empty), nullptr);
  gco::expression* other = create_expression(65535);  // modes are whole ints here
  // With a foreign record type the copy is refused with code 1 before the create step, which would
  // have printed its own name.
  c->rec_type = GCO_SKETCH;
  EXPECT_EQ(copy_expression(&c), nullptr);
  // One message for each failure: the empty text fails inside the create step that the copy calls
  // (7), then the mode 65535 (2), then the foreign type (1).
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(7, "create_expression") +
                                                        gco_error(2, "create_expression") +
                                                        gco_error(1, "copy_expression"));
  for (gco::expression** x : {&e, &c, &empty, &other}) {
    // The free function takes the address of the pointer and clears it, even for c, which still
    // carries the sketch type.
    free_expression(x);
    EXPECT_EQ(*x, nullptr);
  }
}

TEST_F(SketchRecords, Constraint) {
  const double help[3] = {1, 2, 3};
  // After 3500 come the geometry id, vertex type, vertex index, help use, help point and help
  // parameter. Apart from the point the two geometries share no value, so a mix-up between them
  // shows in the dump.
  gco::Constraint_geometry* g1 = create_constraint_geometry(3500, 4, 1, 0, 1, help, 0.0);
  gco::Constraint_geometry* g2 = create_constraint_geometry(3500, 5, 4, 2, 2, help, 0.25);
  const gco::Constraint_geometry* geoms[2] = {g1, g2};
  gco::constraint* c = create_gco_constraint(3500, 16, 2, geoms);
  // The constraint must hold its own copies of the geometries, because the originals end here and
  // it is copied afterwards.
  free_constraint_geometry(&g1);
  free_constraint_geometry(&g2);
  ASSERT_NE(c, nullptr);
  gco::constraint* copy = copy_constraint(&c);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->con_geoms[1], c->con_geoms[1]);
  free_constraint(&c);
  dump_gco_constraint(copy);
  std::string dump = log.text();
  // With position 0, rfind can match only at the very start, so a result of 0 means that the dump
  // begins with these lines.
  EXPECT_EQ(dump.rfind("----------- GCO CONSTRAINT OBJECT STRUCTURE ----------\n"
                       "<int>    rd->type = 16 CONS_TANGENT\n"
                       "<int>    rd->no_of_geoms = 2\n"
                       "<Constraint_geometry>  rd->con_geoms[0] ====> \n"
                       "----------- GCO CONSTRAINT GEOMETRY OBJECT STRUCTURE -----------\n"
                       "<int>    rd->con_geoms[0]->geom_id = 4 \n"
                       "<int>    rd->con_geoms[0]->vertex_type = 1 VERTEX_START_\n"
                       "<int>    rd->con_geoms[0]->vertex_index = 0\n"
                       "<int>    rd->con_geoms[0]->use_help = 1 Help point \n"
                       "<double> rd->con_geoms[0]->help_point[0] = 1.000000\n",
                       0),
            0u);
  EXPECT_NE(dump.find("rd->con_geoms[1]->vertex_type = 4 VERTEX_SPLINE_DEF_POINT\n"),
            std::string::npos);
  EXPECT_NE(dump.find("rd->con_geoms[1]->help_parm = 0.250000\n"), std::string::npos);
  struct name_case {
    int code;
    const char *type, *vertex, *help;
  };
  // One code is looked up in three tables of different length: 5 has a type and a vertex name but
  // no help name, 22 only a type name, 23 and -1 none. A code without a name gives an empty
  // string, not null, and EXPECT_STREQ tells the two apart.
  for (const name_case& n : {name_case{0, "CONS_NONE", "VERTEX_NONE", "No help data"},
                             name_case{5, "CONS_PERPENDICULAR", "VERTEX_ANCHOR", ""},
                             name_case{22, "CONS_ASSOC_OFFSET", "", ""}, name_case{23, "", "", ""},
                             name_case{-1, "", "", ""}}) {
    EXPECT_STREQ(constraint_type_name(n.code), n.type);
    EXPECT_STREQ(constraint_vertex_type_name(n.code), n.vertex);
    EXPECT_STREQ(constraint_help_name(n.code), n.help);
  }

  expected_values v;
  v.i(8).i(16).i(2);
  // The help point and the parameter are both written whatever the help use is: the first geometry
  // uses the point and still writes 0 for the parameter.
  v.i(4).i(1).i(0).i(1).d(1).d(2).d(3).d(0);
  v.i(5).i(4).i(2).i(2).d(1).d(2).d(3).d(0.25);
  expect_layout([&](gco_writer* w, int* st) { put_gco_constraint_record(w, copy, st); }, v);
  free_constraint_geometry(&copy->con_geoms[1]);  // a geometry gone missing
  // The count still says 2, so the writer runs into the gap and must report -1.
  EXPECT_EQ(failed_write([&](gco_writer* w, int* st) { put_gco_constraint_record(w, copy, st); }),
            -1);

  testing::internal::CaptureStdout();
  // The help point is required even with a help use of 0.
  EXPECT_EQ(create_constraint_geometry(3500, 1, 0, 0, 0, nullptr, 0.0), nullptr);
  // One geometry is announced but no list is given.
  EXPECT_EQ(create_gco_constraint(3500, 1, 1, nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(7, "create_constraint_geometry") + gco_error(7, "create_gco_constraint"));
  free_constraint(&copy);
}

TEST_F(SketchRecords, Sketch) {
  const double plane[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  const int32_t prims[1] = {9}, geoms[3] = {1, 2, 3}, dims[2] = {20, 21}, exps[2] = {30, 31},
                cons[1] = {40};
  // The 2 before dims counts the expressions as well, so exps must have as many entries as dims.
  gco::sketch* s = create_sketch(3400, plane, 1, prims, 3, geoms, 2, dims, exps, 1, cons);
  ASSERT_NE(s, nullptr);
  gco::sketch* c = copy_sketch(&s);
  free_sketch(&s);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->exp_ids[1], 31);
  dump_gco_sketch(c);
  std::string dump = log.text();
  EXPECT_NE(dump.find("<double> rd->cpln[2] = 1.000000\n"), std::string::npos);
  EXPECT_NE(dump.find("<int>    rd->no_of_prims = 1 \n<int>    rd->prim_ids[0] = 9 \n"),
            std::string::npos);
  // Both dimension lines come before both expression lines.
  EXPECT_NE(dump.find("<int>    rd->no_of_dim2s = 2\n"
                      "<int>    rd->dim2_ids[0] = 20 \n"
                      "<int>    rd->dim2_ids[1] = 21 \n"
                      "<int>    rd->exp_ids[0] = 30 \n"
                      "<int>    rd->exp_ids[1] = 31 \n"
                      "<int>    rd->no_of_cons = 1\n"
                      "<int>    rd->con_ids[0] = 40 \n"),
            std::string::npos);

  expected_values v;
  v.i(8);
  for (double x : plane) v.d(x);
  // Each count stands before its ids: 1 and 9, then 3 and 1, 2, 3, then 2 and 20, 21. The
  // expressions 30, 31 follow with no count of their own, so a reader has to reuse the 2.
  v.i(1).i(9).i(3).i(1).i(2).i(3).i(2).i(20).i(21).i(30).i(31).i(1).i(40);
  expect_layout([&](gco_writer* w, int* st) { put_gco_sketch_record(w, c, st); }, v);
  free_sketch(&c);

  // The short call gives a usable empty sketch: a default plane with 1 at entries 3 and 7, and
  // null lists.
  gco::sketch* empty = create_sketch(-1);
  EXPECT_EQ(empty->cpln[3], 1.0);
  EXPECT_EQ(empty->cpln[7], 1.0);
  EXPECT_EQ(empty->geom_ids, nullptr);
  testing::internal::CaptureStdout();
  // Null lists are accepted where the count is 0, as the empty sketch shows; here two dimensions
  // come without expressions.
  EXPECT_EQ(create_sketch(3400, plane, 0, nullptr, 0, nullptr, 2, dims, nullptr, 0, nullptr),
            nullptr);
  // The counts are all 0, so the missing plane alone causes the failure.
  EXPECT_EQ(create_sketch(3400, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, nullptr),
            nullptr);
  empty->rec_type = GCO_EXPRESSION;
  EXPECT_EQ(copy_sketch(&empty), nullptr);
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      gco_error(7, "create_sketch") + gco_error(7, "create_sketch") + gco_error(1, "copy_sketch"));
  free_sketch(&empty);
}

TEST_F(SketchRecords, CstCodesTellWhatEachBlockCarries) {
  struct code_case {
    int code, vectors, curve;
  };
  // In these rows a last digit other than 0 means one curve value, whether it is 1, 2 or 5. A 1 in
  // the tens and a 1 in the hundreds each add a vector, so 101 gives one vector and a curve value,
  // and 110 gives two vectors and none.
  const code_case cases[] = {{0, 0, 0},   {1, 0, 1},   {5, 0, 1},   {10, 1, 0},  {11, 1, 1},
                             {100, 1, 0}, {101, 1, 1}, {110, 2, 0}, {111, 2, 1}, {112, 2, 1}};
  for (const code_case& c : cases) {
    EXPECT_EQ(cst_vector_count(c.code), c.vectors) << c.code;
    EXPECT_EQ(cst_curve_count(c.code), c.curve) << c.code;
  }
}

TEST_F(SketchRecords, CstCopyWriteAndFree) {
  gco::cst* c = new gco::cst;
  c->num_points = 3;
  c->inv_dir = 1;
  c->cst_pt_blk = new gco::cst_point_block[3];
  // One block for each shape: two vectors with a curve value, a curve value alone, and neither.
  const int16_t codes[3] = {112, 5, 0};
  for (int i = 0; i < 3; ++i) {
    c->cst_pt_blk[i].constraints = codes[i];
    c->cst_pt_blk[i].pt_lock_con = (int16_t)(i + 1);
    for (int k = 0; k < 3; ++k) c->cst_pt_blk[i].cst_pt[k] = 10 * i + k;
  }
  // The vectors of a block lie in one run of three doubles each, so code 112 needs six. Index 4,
  // checked in the copy, is the y of the second vector.
  c->cst_pt_blk[0].cst_vec = new double[6]{1, 0, 0, 0, 1, 0};
  c->cst_pt_blk[0].cst_crv = new double[1]{0.5};
  c->cst_pt_blk[1].cst_crv = new double[1]{2.5};
  gco::cst* copy = copy_cst(&c);
  free_cst(&c);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->cst_pt_blk[0].cst_vec[4], 1.0);
  EXPECT_EQ(copy->cst_pt_blk[1].cst_vec, nullptr);
  EXPECT_EQ(*copy->cst_pt_blk[1].cst_crv, 2.5);
  EXPECT_EQ(copy->cst_pt_blk[2].cst_crv, nullptr);

  expected_values v;
  // The point count and inv_dir end the header. Each block then writes its point, its lock, its
  // code and whatever the code calls for. No length is stored for vectors or curve, so a reader
  // must derive it from the code.
  v.i(1).i(3).i(1);
  v.d(0).d(1).d(2).i(1).i(112).d(1).d(0).d(0).d(0).d(1).d(0).d(0.5);  // two vectors, a curve
  v.d(10).d(11).d(12).i(2).i(5).d(2.5);                               // a curve value only
  v.d(20).d(21).d(22).i(3).i(0);                                      // neither
  expect_layout([&](gco_writer* w, int* st) { put_gco_cst_record(w, copy, st); }, v);

  // A block without the vectors its code calls for is neither copied nor written.
  delete[] copy->cst_pt_blk[0].cst_vec;
  // Cleared so that free_cst does not delete the array a second time, and so that the copy and the
  // writer can notice the gap.
  copy->cst_pt_blk[0].cst_vec = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(copy_cst(&copy), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(7, "copy_cst"));
  EXPECT_EQ(failed_write([&](gco_writer* w, int* st) { put_gco_cst_record(w, copy, st); }), -1);
  free_cst(&copy);
  EXPECT_EQ(copy, nullptr);
  // The pointer is null after the free, and copying through it gives null.
  EXPECT_EQ(copy_cst(&copy), nullptr);
}

}  // namespace
