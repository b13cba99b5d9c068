/*
 * Runs the orientation matrix table of a scratch part at both precisions, from its six standard
 * records through appends, use counts and rollback to the record number limit. The table functions
 * take no part argument, so the scratch_part has to exist before the first call, and the tests
 * steer them by changing its matrix_count and handles. Two searches answer the same question, and
 * wherever both are called their return codes and record numbers must agree. Stored bytes are read
 * back from the list file, which holds a matrix by columns while callers pass it by rows.
 */
#include "dbio/src/rezur/write/matrix_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dbio/src/rezur/write/record_buffer.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"

namespace {

using namespace rezur_write;
using write_fixture::scratch_part;

// Stored reals of record n (1-based) of the matrix table file.
std::vector<double> stored_record(const scratch_part& p, int n) {
  const std::vector<unsigned char> lf3 = p.list_file(kLfMatrices);
  const int size = 4 * p.precision;
  std::vector<double> r;
  for (int k = 0; k < 14; ++k) {
    // Records follow each other with no file header: the last real of record 7 in double precision
    // starts at (6 * 14 + 13) * 8 = byte 776.
    const size_t at = static_cast<size_t>((n - 1) * 14 + k) * size;
    // A record that runs past the end of the file gives an empty vector instead of a partial one.
    if (at + size > lf3.size()) return {};
    r.push_back(p.precision == 2 ? get_real_double(&lf3[at]) : get_real_single(&lf3[at]));
  }
  return r;
}

// An orientation array by rows: a rotation by angle a about z.
std::vector<double> rotation_z(double a) {
  return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
}

// The parameter is the precision, 1 or 2, and a stored real takes 4 times that many bytes.
class MatrixTable : public ::testing::TestWithParam<int> {};

TEST_P(MatrixTable, SixStandardRecordsInColumnOrder) {
  scratch_part p(GetParam());
  ASSERT_TRUE(p.ok);
  // The count is the number the next record will get, one more than the records present.
  EXPECT_EQ(p.part.matrix_count, 7);
  EXPECT_EQ(p.list_file(kLfMatrices).size(), 6u * matrix_record_bytes(GetParam()));
  EXPECT_EQ(matrix_record_bytes(1), 56);
  EXPECT_EQ(matrix_record_bytes(2), 112);
  const std::vector<double> rec4 = stored_record(p, 4);
  EXPECT_EQ(rec4, (std::vector<double>{1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0}));
  // Record 2 holds the columns (1, 0, 0), (0, 0, 1), (0, -1, 0): by rows that is
  // 1 0 0 / 0 0 -1 / 0 1 0.
  const double by_rows[6][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1},  {1, 0, 0, 0, 0, -1, 0, 1, 0},
                                {0, 0, 1, 1, 0, 0, 0, 1, 0},  {1, 0, 0, 0, -1, 0, 0, 0, -1},
                                {0, 0, -1, -1, 0, 0, 0, 1, 0}, {-1, 0, 0, 0, 0, 1, 0, 1, 0}};
  for (int r = 0; r < 6; ++r) {
    // Cleared before each search, so the second cannot pass on the number left by the first.
    int n = 0;
    EXPECT_EQ(find_matrix_record_4x(by_rows[r], &n), 0) << r;
    EXPECT_EQ(n, r + 1);
    n = 0;
    EXPECT_EQ(find_matrix_record_scan_4x(by_rows[r], &n), 0) << r;
    EXPECT_EQ(n, r + 1);
  }
}

TEST_P(MatrixTable, MatchesWithinTheToleranceOfThePrecision) {
  scratch_part p(GetParam());
  ASSERT_TRUE(p.ok);
  const double tol = GetParam() == 2 ? 1e-7 : 1e-5;
  // Four elements are off by 0.9 of the tolerance at once, 3.6 in sum, and it still matches: the
  // limit applies to each element by itself.
  const double inside[9] = {1 - 0.9 * tol, 0.9 * tol, 0, 0, 1, -0.9 * tol, 0, 0, 1 + 0.9 * tol};
  const double outside[9] = {1, 0, 0, 0, 1, 0, 0, 2 * tol, 1};
  int n = 0;
  EXPECT_EQ(find_matrix_record_4x(inside, &n), 0);
  EXPECT_EQ(n, 1);
  // A miss is not silent: it returns -1 and also writes the output number.
  EXPECT_EQ(find_matrix_record_4x(outside, &n), -1);
  EXPECT_EQ(n, 6);  // the last record number
  EXPECT_EQ(find_matrix_record_scan_4x(outside, &n), -1);
  EXPECT_EQ(n, 6);
}

TEST_P(MatrixTable, AppendFindAndUseCounts) {
  scratch_part p(GetParam());
  ASSERT_TRUE(p.ok);
  const std::vector<double> m = rotation_z(0.3);
  int n = 0;
  ASSERT_EQ(find_matrix_record_4x(m.data(), &n), -1);
  ASSERT_EQ(add_matrix_record_4x(m.data()), 0);
  EXPECT_EQ(p.part.matrix_count, 8);
  ASSERT_EQ(find_matrix_record_4x(m.data(), &n), 0);
  EXPECT_EQ(n, 7);  // the number the search set + 1
  const std::vector<double> rec = stored_record(p, 7);
  ASSERT_EQ(rec.size(), 14u);
  const double f = GetParam() == 2 ? 1e-15 : 1e-7;
  // Column order: cos, sin, 0, -sin, cos, 0, 0, 0, 1.
  EXPECT_NEAR(rec[1], std::sin(0.3), f);
  EXPECT_NEAR(rec[3], -std::sin(0.3), f);
  EXPECT_EQ(rec[13], 0);
  count_matrix_use_4x(7);
  count_matrix_use_4x(7);
  count_matrix_use_4x(6);  // standard records carry no count
  // Record 7 is the last one here, so 8 equals matrix_count and must be ignored.
  count_matrix_use_4x(8);  // not in the table
  EXPECT_EQ(stored_record(p, 7)[13], 2);
  EXPECT_EQ(stored_record(p, 6)[13], 0);
  // Counting rewrites the last real in place, so the file keeps its seven records.
  EXPECT_EQ(p.list_file(kLfMatrices).size(), 7u * matrix_record_bytes(GetParam()));
}

TEST_P(MatrixTable, LowestNumberedMatchWins) {
  scratch_part p(GetParam());
  ASSERT_TRUE(p.ok);
  const double tol = GetParam() == 2 ? 1e-7 : 1e-5;
  std::vector<double> a = rotation_z(1.0), b = a, c = a;
  // Neighbours are 0.8 of the tolerance apart and a to c is 1.6. So b matches both 7 and 8 and
  // must give 7, although 8 is its exact copy, while c can match 8 alone.
  b[1] += 0.8 * tol;
  c[1] += 1.6 * tol;
  ASSERT_EQ(add_matrix_record_4x(a.data()), 0);  // 7
  ASSERT_EQ(add_matrix_record_4x(b.data()), 0);  // 8
  int n = 0, s = 0;
  ASSERT_EQ(find_matrix_record_4x(b.data(), &n), 0);
  ASSERT_EQ(find_matrix_record_scan_4x(b.data(), &s), 0);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(s, 7);
  ASSERT_EQ(find_matrix_record_4x(c.data(), &n), 0);
  EXPECT_EQ(n, 8);
}

TEST_P(MatrixTable, IndexAgreesWithTheScanNearCellEdges) {
  scratch_part p(GetParam());
  ASSERT_TRUE(p.ok);
  const double tol = GetParam() == 2 ? 1e-7 : 1e-5;
  // The fixed seed makes a failing query number repeatable.
  std::mt19937 rng(82);
  std::uniform_int_distribution<int> cell(-1024, 1024);
  std::uniform_real_distribution<double> off(-3 * tol, 3 * tol);
  // Values sit on or next to multiples of 1/1024, where a tolerance window spans two cells.
  auto near_edge = [&] { return cell(rng) / 1024.0 + off(rng); };
  std::vector<std::vector<double>> added;
  for (int i = 0; i < 300; ++i) {
    std::vector<double> m(9);
    // One matrix in three is spread over the whole range from -1 to 1. The others use only
    // multiples -2 to 2, since % keeps the sign, so many records crowd into the same few cells.
    for (double& v : m) v = i % 3 == 0 ? near_edge() : (cell(rng) % 3) / 1024.0 + off(rng);
    added.push_back(m);
    ASSERT_EQ(add_matrix_record_4x(m.data()), 0);
  }
  for (int q = 0; q < 2000; ++q) {
    std::vector<double> m = added[q % added.size()];
    // Even queries repeat an added matrix exactly; odd ones move each element by up to 3
    // tolerances, which yields misses as well as hits.
    for (double& v : m) v += off(rng) * (q % 2);
    int n = -5, s = -5;
    const int rn = find_matrix_record_4x(m.data(), &n);
    const int rs = find_matrix_record_scan_4x(m.data(), &s);
    ASSERT_EQ(rn, rs) << q;
    ASSERT_EQ(n, s) << q;
  }
}

TEST_P(MatrixTable, RolledBackTableIsSearchedAsItStands) {
  scratch_part p(GetParam());
  ASSERT_TRUE(p.ok);
  const std::vector<double> a = rotation_z(0.5), b = rotation_z(0.7), c = rotation_z(0.9);
  ASSERT_EQ(add_matrix_record_4x(a.data()), 0);
  int n = 0;
  ASSERT_EQ(find_matrix_record_4x(a.data(), &n), 0);
  ASSERT_EQ(add_matrix_record_4x(b.data()), 0);
  // Only the count changes; nothing tells the search that records 7 and 8 are gone.
  p.part.matrix_count = 7;  // a failed entity gives its records back
  EXPECT_EQ(find_matrix_record_4x(a.data(), &n), -1);
  EXPECT_EQ(n, 6);
  ASSERT_EQ(add_matrix_record_4x(c.data()), 0);
  ASSERT_EQ(find_matrix_record_4x(c.data(), &n), 0);
  EXPECT_EQ(n, 7);
  // The count is 8 again, so the former number 8 of b still lies outside the table.
  EXPECT_EQ(find_matrix_record_4x(b.data(), &n), -1);
}

TEST_P(MatrixTable, RecordNumbersStopAtTheWordLimitAndAClosedTableFails) {
  scratch_part p(GetParam());
  ASSERT_TRUE(p.ok);
  const std::vector<double> m = rotation_z(0.25);
  // The count alone is moved up, which puts the next record at the far end of the file without
  // writing those before it.
  p.part.matrix_count = 65535;
  ASSERT_EQ(add_matrix_record_4x(m.data()), 0);  // number 65535, the largest word
  const size_t size = p.list_file(kLfMatrices).size();
  EXPECT_EQ(size, 65535u * matrix_record_bytes(GetParam()));
  EXPECT_EQ(add_matrix_record_4x(m.data()), -1);
  EXPECT_EQ(p.part.matrix_count, 65536);
  EXPECT_EQ(p.list_file(kLfMatrices).size(), size);
  const int fd = p.part.handles[kLfMatrices];
  p.part.handles[kLfMatrices] = -1;
  int n = 3;
  EXPECT_EQ(find_matrix_record_4x(m.data(), &n), -1);
  // With no open file the output is left alone, unlike a miss, which sets it.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(find_matrix_record_scan_4x(m.data(), &n), -1);
  // Back under the number limit, so the closed handle is the only reason left for the append to
  // fail.
  p.part.matrix_count = 8;
  EXPECT_EQ(add_matrix_record_4x(m.data()), -1);
  count_matrix_use_4x(7);
  p.part.handles[kLfMatrices] = fd;
}

INSTANTIATE_TEST_SUITE_P(Precisions, MatrixTable, ::testing::Values(1, 2),
                         testsupport::precision_name);

}  // namespace
