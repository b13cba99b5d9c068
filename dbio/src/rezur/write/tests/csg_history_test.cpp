// CSG solids: operands written as separate REZUR solids, the history file's lines (names,
// operand columns, results, blocks per solid), the refusals, and no file without a history.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/csg_operands_4x.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/pcurve.h"
#include "gco/records/bsolid.h"
#include "gco/records/csol.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "support/entity_block.h"
#include "support/solid_records.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_write;

struct csg_block {
  gco_block b;
  // Slot 0 is never an operand (operands are ids above 0): a point holds it.
  csg_block() {
    grow_gco_block(&b, 32);
    add(GCO_POINT, create_point(100, 0, 0, 0), 'n');
  }
  ~csg_block() { free_gco_block(&b); }
  csg_block(const csg_block&) = delete;
  csg_block& operator=(const csg_block&) = delete;
  int add(int type, void* record, char usage) {
    const int i = b.count++;
    b.slots[i].id = 700 + 17 * i;
    b.slots[i].header = create_entity_header(600, type, 2, 'm', 'y', 'y', usage);
    b.slots[i].record = record;
    return i;
  }
  // An operand sphere of radius r at (x, 0, 0).
  int sphere(double x, double r) {
    gco::psol* p = create_psol(2600, 1);
    auto* s = create_prot(0);
    s->base_point[0] = s->top_point[0] = x;
    s->top_point[2] = 0.0;
    s->radius2 = r;
    p->prim = s;
    return add(GCO_PSOL, p, 'g');
  }
  int csg(const std::vector<int32_t>& opers) {
    const int n = static_cast<int>(opers.size() / 3);
    std::vector<int32_t> ids(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) ids[static_cast<size_t>(i)] = i + 1;
    return add(GCO_CSOL, create_csol(2800, n, opers.data(), ids.data(), 0, nullptr), 'n');
  }
};

std::string oper(int code, int a, int b, const char* name) {
  char line[96];
  std::snprintf(line, sizeof line, "OPER %5d %5d %5d          %s\n", code, a, b, name);
  return line;
}

// C4X ids of the primitive operands in the order they were written, from the run log.
std::vector<int> operand_ids(const std::string& log) {
  std::vector<int> ids;
  const std::string key = " C4X id ";
  for (size_t at = log.find("primitive solid\n"); at != std::string::npos; at = log.find("primitive solid\n", at + 1)) {
    const size_t line = log.rfind("gco id ", at);
    const size_t c = log.find(key, line);
    ids.push_back(std::atoi(log.c_str() + c + key.size()));
  }
  return ids;
}

class CsgHistory : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = 2;
    c4x_write_options = c4x_write_options_rec();
    clock_.tm_year = 126;
    c4x_set_clock(&clock_);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    c4x_write_options = c4x_write_options_rec();
    rezur_read_test::TearDown();
  }
  // Writes the part; its log, the number of B-rep solids read back and the history file
  // ("" and *have false when none is left).
  // prepared: through the write leg with its preparation, else the writer main alone.
  std::string write(gco_block* b, const std::string& name, int* solids, std::string* history, bool* have,
                    bool prepared = true) {
    const std::string folder = dir.file(name);
    if (prepared) EXPECT_EQ(put_4x_gco_block(folder.c_str(), b), 0) << run_log();
    else EXPECT_EQ(wr_part_4x(folder, b, b->count), 0) << run_log();
    const std::string log = run_log();
    const std::string path = folder + "/_bcd/csghist";
    *have = testsupport::file_exists(path);
    *history = *have ? testsupport::read_file(path) : "";
    gco_block back;
    *solids = -1;
    if (read_rezur_part(folder.c_str(), &back) == 0) {
      *solids = 0;
      for (int i = 0; i < back.count; ++i)
        if (back.slots[i].header && back.slots[i].record && back.slots[i].header->type == GCO_BSOLID) ++*solids;
    }
    free_gco_block(&back);
    return log;
  }
  std::tm clock_{};
};

TEST(CsgNames, SixNamesOfNineCharactersAndUnknown) {
  const char* want[] = {"UNKNOWN  ", "UNION    ", "INTERSECT", "SUBTRACT ", "SPLIT +  ",
                        "SPLIT -  ", "ASSEMBLE ", "UNKNOWN  "};
  for (int code = 0; code <= 7; ++code) EXPECT_EQ(csg_operation_name(code), want[code]) << code;
  EXPECT_EQ(csg_operation_name(-3), "UNKNOWN  ");
  EXPECT_EQ(csg_oper_line(3, -1, 12), "OPER     3    -1    12          SUBTRACT \n");
}

// Codes 1 then 3: two OPER lines between SOLID and END SOLID, the result -1 right-aligned;
// every operand a REZUR solid of its own.
TEST_F(CsgHistory, UnionThenSubtract) {
  csg_block cb;
  const int p1 = cb.sphere(0, 2), p2 = cb.sphere(3, 1), p3 = cb.sphere(-3, 1);
  const int c = cb.csg({1, p1, p2, 3, -1, p3});
  int solids = 0;
  std::string history;
  bool have = false;
  const std::string log = write(&cb.b, "union", &solids, &history, &have);
  EXPECT_NE(log.find("gco id " + std::to_string(c) + " csg solid processed\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("gco id " + std::to_string(c) + " C4X id"), std::string::npos) << log;
  EXPECT_NE(log.find("gco id " + std::to_string(p1) + " CATIA id " + std::to_string(cb.b.slots[p1].id) + " C4X id "),
            std::string::npos) << log;
  const std::vector<int> ids = operand_ids(log);
  ASSERT_EQ(ids.size(), 3u) << log;
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);
  ASSERT_TRUE(have);
  EXPECT_EQ(history, "SOLID\n" + oper(1, ids[0], ids[1], "UNION    ") + oper(3, -1, ids[2], "SUBTRACT ") + "END SOLID\n");
  EXPECT_EQ(solids, 3);
}

// Two CSG solids: two blocks in entity-loop order; an operand named by both is written twice.
TEST_F(CsgHistory, TwoSolidsTwoBlocksOperandsWrittenAnew) {
  csg_block cb;
  const int p1 = cb.sphere(0, 2), p2 = cb.sphere(3, 1);
  cb.csg({2, p1, p2});
  cb.csg({4, p2, 0, 1, -1, -2});
  int solids = 0;
  std::string history;
  bool have = false;
  const std::string log = write(&cb.b, "two", &solids, &history, &have);
  const std::vector<int> ids = operand_ids(log);
  ASSERT_EQ(ids.size(), 3u) << log;
  ASSERT_TRUE(have);
  EXPECT_EQ(history, "SOLID\n" + oper(2, ids[0], ids[1], "INTERSECT") + "END SOLID\n" + "SOLID\n" +
                         oper(4, ids[2], 0, "SPLIT +  ") + oper(1, -1, -2, "UNION    ") + "END SOLID\n");
  EXPECT_EQ(solids, 3);
}

// First code 0: no lines, and no file is left; the operands are still written.
TEST_F(CsgHistory, FirstCodeZeroWritesOperandsOnly) {
  csg_block cb;
  const int p1 = cb.sphere(0, 2), p2 = cb.sphere(3, 1);
  cb.csg({0, p1, 0, 1, -1, p2});
  int solids = 0;
  std::string history;
  bool have = true;
  const std::string log = write(&cb.b, "zero", &solids, &history, &have);
  EXPECT_FALSE(have) << history;
  EXPECT_EQ(operand_ids(log).size(), 2u) << log;
  EXPECT_EQ(solids, 2);
}

TEST_F(CsgHistory, NoCsgSolidNoFile) {
  csg_block cb;
  const int p = cb.sphere(0, 2);
  cb.b.slots[p].header->subordinate = 'n';
  int solids = 0;
  std::string history;
  bool have = true;
  write(&cb.b, "none", &solids, &history, &have);
  EXPECT_FALSE(have);
  EXPECT_EQ(solids, 1);
}

// A B-rep operand is no primitive: three error lines, C4X id 0 in its column, the error
// flag; a feature code (7) writes no operands and names them 0; a code 0 after the first
// writes its operands and names them.
TEST_F(CsgHistory, RefusedOperandFeatureCodeAndLateCodeZero) {
  csg_block cb;
  const int brep = cb.add(GCO_BSOLID, create_bsolid(0), 'g');
  const int p1 = cb.sphere(0, 2), p2 = cb.sphere(3, 1), p3 = cb.sphere(-3, 1);
  cb.csg({1, brep, p1, 7, -1, p2, 0, -2, p3});
  int solids = 0;
  std::string history;
  bool have = false;
  const std::string log = write(&cb.b, "refused", &solids, &history, &have);
  EXPECT_NE(log.find("Error in primitive creation "), std::string::npos) << log;
  EXPECT_NE(log.find("- CSG history entry miptr set to zero\n"), std::string::npos) << log;
  EXPECT_NE(log.find("gco id " + std::to_string(brep) + " CATIA id " + std::to_string(cb.b.slots[brep].id) +
                     " - primitive write failure\n"),
            std::string::npos) << log;
  EXPECT_EQ(log.find("REZUR file successfully created"), std::string::npos) << log;
  const std::vector<int> ids = operand_ids(log);
  ASSERT_EQ(ids.size(), 2u) << log;
  ASSERT_TRUE(have);
  EXPECT_EQ(history, "SOLID\n" + oper(1, 0, ids[0], "UNION    ") + oper(7, -1, 0, "UNKNOWN  ") +
                         oper(0, -2, ids[1], "UNKNOWN  ") + "END SOLID\n");
  EXPECT_EQ(solids, 2);
}

// An open-solid operand whose face cannot be written: what it wrote before the failure is
// taken back (no stray plane in the part), the error flag is set and its column holds 0.
TEST_F(CsgHistory, FailedOperandLeavesNoPartialRecords) {
  write_fixture::entity_block eb;
  eb.add(GCO_POINT, create_point(100, 0, 0, 0));
  const write_fixture::solid_ids sheet = write_fixture::add_square_sheet(&eb, 4, 0);
  eb.block.slots[sheet.solid].header->subordinate = 'g';
  // An edge curve that cannot be written: the surface and the face are written first.
  gco_slot& cv = eb.block.slots[sheet.curves[0]];
  free_gco_data(eb.block.slots, sheet.curves[0]);
  cv.record = create_pcurve(0);
  cv.header->type = GCO_PCURVE;
  gco::psol* p = create_psol(2600, 1);
  auto* r = create_prot(0);
  r->base_point[0] = r->top_point[0] = 10;
  r->radius2 = 1.0;
  p->prim = r;
  const int sph = eb.add(GCO_PSOL, p, 'm', 'g');
  const int32_t opers[3] = {1, sheet.solid, sph};
  const int32_t ids[1] = {1};
  eb.add(GCO_CSOL, create_csol(2800, 1, opers, ids, 0, nullptr));
  int solids = 0;
  std::string history;
  bool have = false;
  // The writer main alone, as the preparation would refuse the curve itself.
  const std::string log = write(&eb.block, "failed", &solids, &history, &have, false);
  EXPECT_EQ(log.find("REZUR file successfully created"), std::string::npos) << log;
  const std::vector<int> c4x = operand_ids(log);
  ASSERT_EQ(c4x.size(), 1u) << log;
  ASSERT_TRUE(have);
  EXPECT_EQ(history, "SOLID\n" + oper(1, 0, c4x[0], "UNION    ") + "END SOLID\n");
  EXPECT_EQ(solids, 1);
  gco_block back;
  ASSERT_EQ(read_rezur_part(dir.file("failed").c_str(), &back), 0);
  int planes = 0, osolids = 0;
  for (int i = 0; i < back.count; ++i)
    if (back.slots[i].header && back.slots[i].record) {
      planes += back.slots[i].header->type == GCO_PLANE;
      osolids += back.slots[i].header->type == GCO_OSOLID;
    }
  EXPECT_EQ(planes, 0);
  EXPECT_EQ(osolids, 0);
  free_gco_block(&back);
  // The sphere takes the index entry it takes without the sheet before it.
  auto* cs = static_cast<gco::csol*>(eb.block.slots[eb.block.count - 1].record);
  cs->opers[1] = 0;
  const std::string alone = write(&eb.block, "alone", &solids, &history, &have, false);
  EXPECT_EQ(operand_ids(alone.substr(log.size())), c4x) << alone;
}

}  // namespace
