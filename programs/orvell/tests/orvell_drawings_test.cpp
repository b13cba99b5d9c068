// lumbra's REZUR part of two drawings through orvell: the drawings and views are read from
// their drawing and view records, the graphics structure records beside them are no
// entities it drops, and in master-model mode each drawing goes into a drawing part of its
// own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

const uint16_t kAllBits[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                               0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

int add_slot(gco_block* b, int type, void* record) {
  if (b->count >= b->capacity) grow_gco_block(b, b->count + 8);
  const int at = b->count++;
  gco_slot& s = b->slots[at];
  s.id = 700 + 3 * at;  // ids unlike the indices
  s.second_id = -1;
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
  s.record = record;
  return at;
}

// A GCO file of a point and two millimetre drawings, each with a view of the model.
std::string write_two_drawings_file(const scratch_dir& tmp) {
  gco_block b;
  add_slot(&b, GCO_POINT, create_point(100, 50, 40, 0));
  gco::view_parms parms;
  const char* names[2] = {"Sheet", "Second"};
  const char* views[2] = {"Main", "Side"};
  for (int k = 0; k < 2; ++k) {
    const int d = add_slot(&b, GCO_DRAWING, create_drawing(1000, names[k], 1, 1.0, 0, 0, 420, 297, 1.0, 0,
                                                           nullptr, 256, kAllBits, 256, kAllBits, 0, 0));
    add_slot(&b, GCO_VIEW, create_view(1602, views[k], 2 + k, b.slots[d].id, 20, 20, 200, 150, -1e4, 1e4, 1, 1,
                                       100, 80, nullptr, 256, kAllBits, 256, kAllBits, 0, 0, 0, 0, &parms, 0,
                                       -1, -1));
  }
  const std::string file = tmp.file("dwgs.gco");
  EXPECT_EQ(write_gco_file(file.c_str(), 0, b.slots, b.count), 0);
  free_gco_block(&b);
  return file;
}

// The drawing names of an NX part file; empty with *fault set when it cannot be read.
std::vector<std::string> drawings_in(const std::string& file, std::string* fault) {
  std::vector<nxk_prt_record> records;
  std::vector<std::string> out;
  if (psk_start_session(PSK_ENV_NX) != 0) return out;
  const int read = nxk_read_part_file(file.c_str(), &records, fault);
  psk_stop_session();
  if (read != 0) return out;
  for (const nxk_prt_record& r : records)
    if (r.kind == "O" && r.fields.size() > 8 && r.fields[1] == "62") out.push_back(r.fields[8]);
  return out;
}

TEST(OrvellDrawings, TwoDrawingsOfALumbraPartInMasterModelMode) {
  scratch_dir tmp;
  const std::string gco = write_two_drawings_file(tmp);
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
  const int l = testsupport::run_program(std::string(CAD_BIN_DIR) + "/lumbra", {gco, tmp.file("dwgs")}, env, tmp.path)
                    .exit_code;
  ASSERT_EQ(l, 0) << read_file(tmp.file("qvcprogressa0.log"));

  const std::vector<std::string> master_env =
      testsupport::scratch_environment(tmp.path, {"QV_MASTER_MODEL=1", "QVL_DEBUG=1"});
  const int code = testsupport::run_program(std::string(CAD_BIN_DIR) + "/orvell",
                                            {tmp.file("dwgs"), "out.prt", "confirm", "1", "draft"}, master_env, tmp.path)
                       .exit_code;
  const std::vector<std::string> log = read_lines(tmp.file("qvcprogress05.log"));
  const std::string text = read_file(tmp.file("qvcprogress05.log"));
  EXPECT_EQ(code, 0) << text;
  EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"}) << text;
  EXPECT_FALSE(testsupport::any_line_contains(log, "unknown entity type")) << text;
  for (const char* name : {"name SHEET gco id", "name SECOND gco id"})
    EXPECT_TRUE(testsupport::any_line_contains(log, name)) << name << "\n" << text;
  EXPECT_TRUE(testsupport::has_line(log, "Return code from process_master_model = 0")) << text;
  std::string fault;
  EXPECT_TRUE(drawings_in(tmp.file("out.prt"), &fault).empty()) << fault;
  for (const char* part : {"out_dr01.prt", "out_dr02.prt"}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(drawings_in(tmp.file(part), &fault), std::vector<std::string>{"name=SHT1"}) << fault << "\n" << text;
  }
}

}  // namespace
