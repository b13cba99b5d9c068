// Axis systems as datum csys features or plain coordinate systems, checked in the part
// file; the matrix service and the orthogonality test.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/espace.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_geom_probe.h"

namespace {

struct ug_csys : ug_fixture {
  tag_t part = 0;
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
    b.point();  // index 0, id 1000: the axis systems sit at indices that are not their ids
    nxk_clear_calls();
  }
  int espace(const double rows[9], double x = 10, double y = 0, double z = 0) {
    return b.add(GCO_ESPACE, create_espace(1800, "AXES", x, y, z, 1, 1, 1, rows), 3);
  }
  int write(int id, tag_t* tag) {
    ug_entity_call call;
    call.block = &b.block;
    call.count = b.block.count;
    call.gco_id = id;
    return wr_espace_ug(call, tag);
  }
  std::vector<nxk_prt_record> saved() {
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(UF_PART_save(), 0);
    EXPECT_EQ(read_prt(path("s.prt"), &records), 0);
    return records;
  }
  // The one CSYS of the part other than a WCS: its origin and its matrix's rows.
  static void csys_frame(const std::vector<nxk_prt_record>& records, std::vector<double>* origin,
                         std::vector<double>* rows) {
    const auto systems = prt_payloads(records, "CSYS");
    ASSERT_EQ(systems.size(), 1u);
    ASSERT_EQ(systems[0].pids.size(), 1u);
    *origin = systems[0].reals;
    for (const prt_payload& m : prt_payloads(records, "MATRIX"))
      if (m.pid == systems[0].pids[0]) *rows = m.reals;
    ASSERT_EQ(rows->size(), 9u);
  }
};

TEST_F(ug_csys, axis_systems_become_datum_csys_with_their_axes) {
  // Identity at (10, 0, 0), and a quarter turn about Z at (1, 2, 3): NX's X axis is the
  // axis system's first row.
  struct row {
    double rows[9];
    double origin[3];
  } rows[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}},
      {{0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 2, 3}},
  };
  for (const row& r : rows) {
    nxk_reset();
    start();
    ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0) << "row " << &r - rows;
    const int id = espace(r.rows, r.origin[0], r.origin[1], r.origin[2]);
    tag_t tag = 0;
    ASSERT_EQ(write(id, &tag), 0);
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
    EXPECT_EQ(type, UF_feature_type);
    EXPECT_FALSE(called("UF_CSYS_create_csys"));
    std::vector<double> origin, matrix;
    const auto records = saved();
    csys_frame(records, &origin, &matrix);
    EXPECT_LT(max_diff(origin, {r.origin[0], r.origin[1], r.origin[2]}), 1e-15);
    EXPECT_LT(max_diff(matrix, std::vector<double>(r.rows, r.rows + 9)), 1e-15);
    const auto features = prt_payloads(records, "FEATURE");
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].ints[0], NXK_FEATURE_DATUM_CSYS);
    EXPECT_EQ(features[0].reals, std::vector<double>{1.0});  // display scale 1
    EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
    std::remove(path("s.prt").c_str());
  }
}

TEST_F(ug_csys, a_left_handed_matrix_is_refused_before_nx) {
  const double rows[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
  const int id = espace(rows);
  tag_t tag = 0;
  EXPECT_EQ(write(id, &tag), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("Error - CSYS matrix supplied is not right handed - unsupported in UG\n"));
  EXPECT_TRUE(nxk_calls().empty());
}

TEST_F(ug_csys, a_matrix_off_square_warns_and_is_written) {
  const double c = std::cos(89.9 * M_PI / 180), s = std::sin(89.9 * M_PI / 180);
  const double rows[9] = {1, 0, 0, c, s, 0, 0, 0, 1};
  const int id = espace(rows);
  tag_t tag = 0;
  ASSERT_EQ(write(id, &tag), 0);
  EXPECT_TRUE(logged("WARN : Matrix is not orthogonal to a tolerance 1e-10\n"));
  EXPECT_GT(tag, 0);
  // NX squares it up: X stays, Y becomes the part of the second row normal to X.
  std::vector<double> origin, matrix;
  csys_frame(saved(), &origin, &matrix);
  EXPECT_LT(max_diff(matrix, {1, 0, 0, 0, 1, 0, 0, 0, 1}), 1e-12);
}

TEST_F(ug_csys, a_refused_datum_gives_a_plain_csys) {
  const double rows[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  const int id = espace(rows, 4, 5, 6);
  nxk_fault("DatumCsysBuilder::Commit", 1, NXK_ERR_INVALID_ARG, 0);
  tag_t tag = 0;
  ASSERT_EQ(write(id, &tag), 0);
  EXPECT_TRUE(logged("WARN : Unable to create csys: '"));
  EXPECT_TRUE(logged("INFO : Creating 'dumb' datum csys\n"));
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  EXPECT_EQ(type, UF_coordinate_system_type);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
  // The failed commit left its own coordinate system; the plain one is the last made.
  const auto records = saved();
  const auto systems = prt_payloads(records, "CSYS");
  ASSERT_FALSE(systems.empty());
  const prt_payload& plain = systems.back();
  EXPECT_LT(max_diff(plain.reals, {4, 5, 6}), 1e-15);
  for (const prt_payload& m : prt_payloads(records, "MATRIX"))
    if (m.pid == plain.pids.at(0)) {
      EXPECT_LT(max_diff(m.reals, {0, 0, 1, 1, 0, 0, 0, 1, 0}), 1e-15);
    }
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(ug_csys, the_wcs_symbol_blanks_only_in_kwq_mode) {
  env("QV_BLANK_WCS_SYMBOL", "1");
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double origin[3] = {0, 0, 0};
  for (int kwq : {0, 1}) {
    read_options.kwq = kwq;
    tag_t csys = 0;
    ASSERT_EQ(create_csys_ug(origin, m, &csys), 0);
    nx_obj_disp_props props;
    ASSERT_EQ(UF_OBJ_ask_display_properties(csys, &props), 0);
    EXPECT_EQ(props.blank_status, kwq);
    // A blanked object carries the null QV_BLANKED attribute, to be blanked again later.
    int kind = -1;
    ASSERT_EQ(UF_ATTR_find_attribute(csys, 0, "QV_BLANKED", &kind), 0);
    EXPECT_EQ(kind != 0, kwq == 1);
  }
}

TEST_F(ug_csys, csys_failures_report_and_set_the_write_status) {
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double origin[3] = {0, 0, 0};
  tag_t csys = 0;
  nxk_fault("UF_CSYS_create_csys", 1, NXK_ERR_INVALID_ARG, 0);
  EXPECT_EQ(create_csys_ug(origin, m, &csys), -1);
  EXPECT_EQ(csys, 0);
  EXPECT_TRUE(logged("Error 990008 creating CSYS - "));
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(ug_csys, matrices_from_the_first_two_columns) {
  tag_t matrix = 0;
  // X = first column (0, 1, 0), Y = second (0, 0, 2) made unit: rows X, Y, Z in NX.
  const double m[9] = {0, 0, 1, 1, 0, 0, 0, 2, 0};
  ASSERT_EQ(create_matrix_ug(m, &matrix), 0);
  const auto matrices = [&] {
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(UF_PART_save(), 0);
    EXPECT_EQ(read_prt(path("s.prt"), &records), 0);
    return prt_payloads(records, "MATRIX");
  }();
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_LT(max_diff(matrices[0].reals, {0, 1, 0, 0, 0, 1, 1, 0, 0}), 1e-15);
  // Unusable columns: -1 without a word or the write status.
  const double flat[9] = {1, 2, 0, 0, 0, 0, 0, 0, 1};  // Y along X
  EXPECT_EQ(create_matrix_ug(flat, &matrix), -1);
  EXPECT_EQ(matrix, 0);
  EXPECT_EQ(log().find("Error"), std::string::npos) << log();
  // NX refusing the matrix: the error line and the write status.
  nxk_fault("UF_CSYS_create_matrix", 1, NXK_ERR_INVALID_ARG, 0);
  EXPECT_EQ(create_matrix_ug(m, &matrix), -1);
  EXPECT_TRUE(logged("Error 990008 creating matrix - "));
  EXPECT_EQ(run_status.write_status, 1);
}

TEST(ug_mat3, orthogonality_within_a_tolerance) {
  const double c = std::cos(0.3), s = std::sin(0.3);
  const double turn[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  EXPECT_EQ(mat3_is_orthogonal(turn, 1e-12), 0);
  const double skew[9] = {1, 0, 0, 1e-9, 1, 0, 0, 0, 1};
  EXPECT_EQ(mat3_is_orthogonal(skew, 1e-10), 1);
  EXPECT_EQ(mat3_is_orthogonal(skew, 1e-8), 0);
  const double scaled[9] = {2, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(mat3_is_orthogonal(scaled, 1e-3), 1);
}

}  // namespace
