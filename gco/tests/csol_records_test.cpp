// CSG solids: the history record's create, copy and free, its history dump (operation
// words, swapped operands, operand words by entity type) and its file layout.
#include <gtest/gtest.h>

#include <string>

#include "gco/block.h"
#include "gco/file_records_solids.h"
#include "gco/records/bsolid.h"
#include "gco/records/csol.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "support/fixtures.h"
#include "support/fixtures_solids.h"
#include "support/gco_file_bytes.h"
#include "support/record_test_log.h"
#include "support/solid_layout_expect.h"
#include "testsupport/test_support.h"

namespace {

class CsolRecords : public ::testing::Test {
 protected:
  ~CsolRecords() override { free_gco_block(&block); }
  // A history of the given triples in a slot of its own; returns its id.
  int add_history(std::initializer_list<int32_t> triples,
                  std::initializer_list<int32_t> breps = {}) {
    std::vector<int32_t> ops(triples), ids(ops.size() / 3, 0), b(breps);
    gco::csol* c =
        create_csol(2800, (int)ids.size(), ops.data(), ids.data(), (int)b.size(), b.data());
    return fixtures::add_entity(&block, GCO_CSOL, 'n', c);
  }
  int add_psol(int kind) {
    return fixtures::add_entity(&block, GCO_PSOL, 'g', solids_fixture::make_filled_psol(kind));
  }
  // The dump of a slot, without the history frame.
  std::string dump(int id) {
    std::string before = log.text();
    dump_gco_csol(&block, id);
    return log.text().substr(before.size());
  }
  gco_block block;
  record_test_log log;
};

const char* const kHead = "----------- CSG Solid history definition -----------\n";
const char* const kEnd = "----------- CSG Solid history end ------------------\n \n";

TEST_F(CsolRecords, SinglePrimitiveHistory) {
  int filler[5];
  for (int& f : filler) f = fixtures::add_entity(&block, GCO_POINT, 'n', nullptr);
  (void)filler;
  int sphere = add_psol(1);
  ASSERT_EQ(sphere, 5);
  int h = add_history({0, sphere, 0}, {9});
  EXPECT_EQ(dump(h), std::string(kHead) + "Single primitive gco id 5 sphere\n" + kEnd +
                         "Number of corresponding BREP solids : 1 : IDS : 9 \n");
}

TEST_F(CsolRecords, OperationLinesNameTheirOperands) {
  fixtures::add_entity(&block, GCO_POINT, 'n', nullptr);  // id 0 would read as no operand
  int a = add_psol(3);                                    // cylinder
  int b = add_psol(16);                                   // hole
  int volume = add_psol(14);                              // refers to solid 77
  int plane = fixtures::add_entity(&block, GCO_PLANE, 'g', create_plane(-1));
  const int32_t one_face[1] = {1}, two_faces[1] = {2}, faces[2] = {20, 21};
  int sheet =
      fixtures::add_entity(&block, GCO_OSOLID, 'n', create_bsolid(2400, 0, 1, one_face, faces));
  int linked =
      fixtures::add_entity(&block, GCO_OSOLID, 'n', create_bsolid(2400, 0, 1, two_faces, faces));
  int h = add_history({3, b, a,         // subtract b from a: a printed after "from"
                       1, -1, volume,   // union with the result of operation 1
                       100, -2, plane,  // a hole feature on a plane
                       20, sheet, 0,    // until: no connecting word, no second operand
                       5, linked, 999,  // split: swapped; an id outside the block
                       77, 0, 0});      // an unknown code
  std::string got = dump(h);
  std::string want = std::string(kHead) + "There are 6 operations\n";
  want += "Oper 1   Subtract gco id " + std::to_string(a) + " cylinder from gco id " +
          std::to_string(b) + " hole\n";
  want += "Oper 2   Union result of operation 1 with gco id 77 volume\n";
  want += "Oper 3   Add Hole Feature to result of operation 2 using gco id " +
          std::to_string(plane) + " plane\n";
  want += "Oper 4   Until gco id " + std::to_string(sheet) + " trimmed surface  \n";
  want += "Oper 5   Split gco id 999 unknown using gco id " + std::to_string(linked) +
          " linked surfaces\n";
  want += "Oper 6   Unknown  and \n";
  want += std::string(kEnd) + "Number of corresponding BREP solids : 0 : IDS : \n";
  EXPECT_EQ(got, want);
}

TEST_F(CsolRecords, DumpOfAnotherEntityIsRefused) {
  int p = add_psol(1);
  EXPECT_EQ(dump(p), "Error - entity is not a CSG solid\n");
  EXPECT_EQ(dump(50), "Error - entity is not a CSG solid\n");
}

TEST_F(CsolRecords, CreateCopyAndFree) {
  const int32_t ops[6] = {0, 4, 0, 1, -1, 6};
  const int32_t ids[2] = {11, 12};
  const int32_t breps[1] = {40};
  gco::csol* c = create_csol(2800, 2, ops, ids, 1, breps);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->opers[5], 6);
  EXPECT_EQ(c->opers[6], 0);  // the spare triple
  EXPECT_EQ(c->oper_ids[2], 0);
  gco::csol* copy = copy_csol(&c);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->opers, c->opers);
  EXPECT_EQ(copy->opers[4], -1);
  EXPECT_EQ(copy->brep_ids[0], 40);

  // No operations: the copy is the empty history, B-rep ids and all.
  gco::csol* breps_only = create_csol(2800, 0, nullptr, nullptr, 1, breps);
  gco::csol* empty = copy_csol(&breps_only);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->n_breps, 0);
  EXPECT_EQ(empty->brep_ids, nullptr);

  testing::internal::CaptureStdout();
  gco::csol* other = create_csol(2801);
  EXPECT_EQ(create_csol(2800, 2, nullptr, ids, 0, nullptr), nullptr);
  EXPECT_EQ(copy_csol(nullptr), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("%GCO_ERR% 2 in Function [create_csol]"), std::string::npos);
  EXPECT_NE(out.find("%GCO_ERR% 7 in Function [create_csol]"), std::string::npos);
  EXPECT_NE(out.find("%GCO_ERR% 1 in Function [copy_csol]"), std::string::npos);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->n_opers, 0);
  gco::csol* minus_one = create_csol(65535);  // low 16 bits: -1, no error
  ASSERT_NE(minus_one, nullptr);
  for (gco::csol** x : {&c, &copy, &breps_only, &empty, &other, &minus_one}) {
    free_csol(x);
    EXPECT_EQ(*x, nullptr);
  }
}

TEST_F(CsolRecords, FileLayout) {
  testsupport::scratch_dir dir;
  const int32_t ops[6] = {0, 4, 0, 3, -1, 6};
  const int32_t ids[2] = {0, 5};
  const int32_t breps[2] = {40, 41};
  gco::csol* c = create_csol(2800, 2, ops, ids, 2, breps);
  solids_fixture::expected_values e;
  e.i(4).i(2);
  for (int32_t v : ops) e.i(v);
  e.i(0).i(5).i(2).i(40).i(41);
  int status = 0;
  auto put = [&](gco_writer* w) { put_gco_csol_record(w, c, &status); };
  EXPECT_EQ(
      gcobytes::to_hex(gcobytes::written_after_magic(dir.file("c.vwr"), GCO_FORM_BINARY, put)),
      gcobytes::to_hex(e.bin));
  EXPECT_EQ(gcobytes::written_after_magic(dir.file("c.gco"), GCO_FORM_TEXT, put), e.text());
  EXPECT_EQ(status, 0);
  free_csol(&c);
  gcobytes::written_after_magic(dir.file("n.vwr"), GCO_FORM_BINARY, put);  // c is now null
  EXPECT_EQ(status, -1);
}

}  // namespace
