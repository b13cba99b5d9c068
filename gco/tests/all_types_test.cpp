// A block with one entity of every type that has a file layout (1-4, 6-11, 13-16, 22-42,
// 44-48) and one of each type without (5, 12, 17-21, 43): every record is copied through
// the dispatch where it has a copy, the block is written in both forms, the unwritable
// types become empty slots, and the drafting layouts' particular orders show in the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/file_records.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/complex.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/constraint.h"
#include "gco/records/csol.h"
#include "gco/records/cst.h"
#include "gco/records/cylinder.h"
#include "gco/records/design.h"
#include "gco/records/design_instance.h"
#include "gco/records/detail.h"
#include "gco/records/drawing.h"
#include "gco/records/espace.h"
#include "gco/records/expression.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sketch.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "support/fixtures.h"
#include "support/fixtures_drafting.h"
#include "support/fixtures_solids.h"
#include "support/gco_file_bytes.h"
#include "support/gco_test_block.h"
#include "support/record_test_log.h"
#include "testsupport/test_support.h"

namespace {

using namespace gcobytes;
using testing::HasSubstr;

// The layout test compares this set with gco_type_has_layout in both directions, so a type that
// gains or loses its layout fails there. The write test also takes its number of expected empty
// slots, 8, from the size of the set.
const std::set<int> kUnwritable = {5, 12, 17, 18, 19, 20, 21, 43};
// Types whose copies the block copies make (they renumber ids inside): the dispatch
// refuses them, as it does every unwritable type.
const std::set<int> kNoDispatchCopy = {5, 11, 12, 14, 15, 17, 18, 19, 20, 21, 26, 27, 30, 43};

// The array sizes have to agree with the counts: num_points 1 goes with one point block, and its
// one vector with three doubles.
gco::cst* make_cst() {
  gco::cst* c = new gco::cst();
  c->num_points = 1;
  c->cst_pt_blk = new gco::cst_point_block[1];
  c->cst_pt_blk[0].constraints = 100;  // one vector, no curve value
  c->cst_pt_blk[0].cst_pt[0] = 1;
  c->cst_pt_blk[0].cst_vec = new double[3]{0, 0, 1};
  return c;
}

// The block: the cube and the detail fixtures, then one entity per remaining type.
struct all_types_block {
  gcotest::test_block tb;
  // Maps a type number to the index of its slot in tb.b.slots. The extra element lets type numbers
  // index directly, and -1 marks a type that was not added, which the first test catches.
  std::vector<int> id_of = std::vector<int>(GCO_MAX_TYPE + 1, -1);

  // The record arrives as a void pointer, so nothing checks that it fits the type; a mismatched
  // pair would be read as the wrong structure later.
  void add(int type, void* record) { id_of[type] = fixtures::add_entity(&tb.b, type, 'n', record); }

  // The cube goes in first because the group further down names two of its slots as members. Where
  // a fixture makes several entities of one type, id_of keeps just one of them.
  all_types_block() {
    const fixtures::cube_ids cube = fixtures::add_cube(&tb.b);
    id_of[GCO_POINT] = cube.point;
    id_of[GCO_STRING] = cube.curves[0];
    id_of[GCO_PLANE] = cube.planes[0];
    id_of[GCO_VERTEX] = cube.vertices[0];
    id_of[GCO_EDGE] = cube.edges[0];
    id_of[GCO_FACE] = cube.faces[0];
    id_of[GCO_BSOLID] = cube.solid;
    const fixtures::detail_ids detail = fixtures::add_detail_with_dittos(&tb.b);
    id_of[GCO_DETAIL] = detail.detail;
    id_of[GCO_DITTO] = detail.ditto1;

    add(GCO_CONIC, create_conic(-1));
    add(GCO_TEXT, drafting_fixture::make_text());
    add(GCO_DESIGN_INSTANCE, create_design_instance(-1));
    add(GCO_PCURVE, create_pcurve(-1));
    add(GCO_PSURFACE, create_psurface(-1));
    add(GCO_TCYLINDER, create_tcylinder(-1));
    add(GCO_SREVOLUTION, create_srevolution(-1));
    add(GCO_RSURFACE, create_rsurface(-1));
    add(GCO_DIMENSION, drafting_fixture::make_dimension());
    add(GCO_COMPLEX, create_complex(-1));
    add(GCO_DESIGN, create_design(900, "all_types.prt", 5, 1000, 2000, 1.0));
    // A 20-bit mask needs two 16-bit words. Both bytes of each word differ, so the exchange is
    // visible in the file: 0x0102 becomes 0x0201 (513) and 0x0304 becomes 0x0403 (1027).
    const uint16_t layer[2] = {0x0102, 0x0304};
    // A placeholder: the view is added after the drawing, so its slot id is not known yet and is
    // put into the drawing's record at the end of the constructor.
    const int32_t views[1] = {0};
    add(GCO_DRAWING, create_drawing(1000, "SHEET", 1, 1.0, 0, 0, 420, 297, 1.0, 1, views, 20,
                                    layer, 256, nullptr, 10, 20));
    add(GCO_VIEW, create_view(-1));  // a default view: no parameter block
    add(GCO_ESPACE, create_espace(-1));
    // These types get a header but a null record, as GCO_ANALYSIS does below. The remaining
    // unwritable types, design instance and complex, do have one.
    for (int type = 17; type <= 21; ++type) add(type, nullptr);
    // An open solid uses the same record structure as a B solid; the header type alone tells them
    // apart.
    gco::bsolid* open = create_bsolid(-1);
    add(GCO_OSOLID, open);
    add(GCO_FSOL, create_fsol(-1));
    add(GCO_PSOL, solids_fixture::make_filled_psol(1));
    add(GCO_CSOL, create_csol(-1));
    add(GCO_CYLINDER, create_cylinder(-1));
    add(GCO_CONE, create_cone(-1));
    add(GCO_SPHERE, create_sphere(-1));
    add(GCO_TORUS, create_torus(-1));
    add(GCO_DIMENSION2, drafting_fixture::make_dimension2());
    add(GCO_XHATCH, drafting_fixture::make_xhatch());
    add(GCO_CST, make_cst());
    add(GCO_CONSTRAINT, create_gco_constraint(-1));
    add(GCO_SKETCH, create_sketch(-1));
    add(GCO_EXPRESSION, create_expression(3600, 1, "p1*2", 4.0, 0.0, 1e20));
    add(GCO_ANALYSIS, nullptr);
    add(GCO_COMP_CRV, create_comp_crv(-1));
    const int32_t members[2] = {cube.point, cube.curves[1]};
    // A group likewise shares the detail's record structure under its own type.
    add(GCO_GROUP, create_detail(2701, 2, members));
    add(GCO_VIEW_3D, create_view_3d(-1));
    add(GCO_FSOL2, create_fsol2(-1));
    add(GCO_MATERIAL, drafting_fixture::make_material());
    // The view sits on the drawing (slot ids).
    static_cast<gco::drawing*>(tb.b.slots[id_of[GCO_DRAWING]].record)->view_ids[0] =
        tb.b.slots[id_of[GCO_VIEW]].id;
  }
};

class AllTypes : public ::testing::Test {
 protected:
  // Log, options, run state and write settings outlive a single test, so each test starts by
  // putting them back; otherwise results would depend on the order in which tests run.
  void SetUp() override {
    reset_progress_log();
    reset_options();
    reset_run_state();
    reset_gco_write_settings();
  }
  void TearDown() override { reset_progress_log(); }
  testsupport::scratch_dir dir;
};

TEST_F(AllTypes, EveryTypeHasARecordAndALayoutRowAsExpected) {
  all_types_block all;
  for (int type = 1; type <= GCO_MAX_TYPE; ++type) {
    SCOPED_TRACE(type);
    // This has to be an ASSERT: with -1 the next line would index in front of the slot array.
    ASSERT_GE(all.id_of[type], 0);
    const gco_slot& s = all.tb.b.slots[all.id_of[type]];
    EXPECT_EQ(s.header->type, type);
    EXPECT_EQ(gco_type_has_layout(type) != 0, kUnwritable.count(type) == 0);
    // Unwritable types are left out here because six of them were added with a null record.
    if (!kUnwritable.count(type)) {
      EXPECT_NE(find_gco_record_writer(type), nullptr);
      EXPECT_NE(s.record, nullptr);
    }
  }
}

TEST_F(AllTypes, DispatchCopiesWhatItShould) {
  all_types_block all;
  gcotest::test_block copies;
  // All the room is made up front, so the slot array stays in place while dst refers into it.
  // copy_gco_data is given slot arrays and indices, not a block that it could grow.
  grow_gco_block(&copies.b, GCO_MAX_TYPE + 1);
  for (int type = 1; type <= GCO_MAX_TYPE; ++type) {
    SCOPED_TRACE(type);
    // The target is the first free slot, and the count goes up only after a successful copy, so a
    // refused type leaves its slot for the next one. Types 1 to 4 take slots 0 to 3, type 5 is
    // refused, and type 6 takes slot 4.
    gco_slot& dst = copies.b.slots[copies.b.count];
    const int rc = copy_gco_data(all.tb.b.slots, all.id_of[type], copies.b.slots, copies.b.count);
    if (kNoDispatchCopy.count(type)) {
      EXPECT_EQ(rc, -1);
      // A refusal must leave the target untouched, since the next type is copied into the same
      // slot.
      EXPECT_EQ(dst.header, nullptr);
      continue;
    }
    EXPECT_EQ(rc, 0);
    ASSERT_NE(dst.record, nullptr);
    // The copy needs a record of its own, as source and copy live in two separate blocks.
    EXPECT_NE(dst.record, all.tb.b.slots[all.id_of[type]].record);
    EXPECT_EQ(dst.header->type, type);
    ++copies.b.count;
  }
}

TEST_F(AllTypes, BlockIsWrittenInBothForms) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form);
    // Built anew for each form because writing changes the block: its unwritable slots are turned
    // into empty ones, as checked below.
    all_types_block all;
    record_test_log log;
    const std::string path = dir.file(form == GCO_FORM_TEXT ? "all.gco" : "all.vwr");
    // The captured text is thrown away; capturing just keeps the messages out of the test output.
    // The checks use the log instead.
    testing::internal::CaptureStderr();
    const int rc = write_gco_file(path.c_str(), form, all.tb.b.slots, all.tb.b.count);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(rc, 0) << log.text();
    EXPECT_EQ(run_status.write_status, 0);
    const std::string file = testsupport::read_file(path);

    // Unwritable types are reported and written as empty slots.
    for (int type : kUnwritable) {
      const int id = all.id_of[type];
      EXPECT_EQ(all.tb.b.slots[id].header->type, GCO_EMPTY) << type;
      EXPECT_EQ(all.tb.b.slots[id].record, nullptr) << type;
    }
    // The message names the entity by its slot index, with the type it had before the slot was
    // emptied.
    EXPECT_THAT(log.text(), HasSubstr("Unsupported entity id " +
                                      std::to_string(all.id_of[GCO_DESIGN_INSTANCE]) +
                                      " - Design Instance"));
    EXPECT_THAT(log.text(), HasSubstr("Unsupported entity id " +
                                      std::to_string(all.id_of[GCO_COMPLEX]) + " - Complex"));

    if (form == GCO_FORM_BINARY) {
      EXPECT_EQ(file.substr(0, 8), kBinaryMagic);
      EXPECT_EQ(file.substr(8, 8), be32(9) + be32(all.tb.b.count));
      // The hatch's first boundary line from (1, 2) to (3, 4), end point y first.
      EXPECT_NE(file.find(be32(38) + be32(1) + be32(2) + be32(3) + be32(2) + be32(5) + be32(0) +
                          be32(0) + bed(1) + bed(2) + bed(4) + bed(3)),
                std::string::npos);
      // The drawing's 20-bit layer mask: two words with their bytes exchanged.
      EXPECT_NE(file.find(be32(20) + be32(0x0201) + be32(0x0403) + be32(256)), std::string::npos);
      // The dimension2's values with their dual tolerances: five doubles each.
      EXPECT_NE(file.find(be32(2) + bed(1) + bed(25) + bed(-0.1) + bed(0.1) + bed(-0.004) +
                          bed(0.004) + bed(30) + bed(-0.2) + bed(0.2) + bed(-0.008) + bed(0.008)),
                std::string::npos);
      // The default view's unset parameter block.
      EXPECT_NE(file.find(be32(-1) + be32(-1) + be32(-1) + be32(-1) + bed(0) + be32(-1)),
                std::string::npos);
    } else {
      EXPECT_EQ(file.substr(0, 8), kTextMagic);
      // Each unwritable slot's prefix line holds type 0.
      std::istringstream lines(file);
      std::string line;
      int empty_prefixes = 0;
      while (std::getline(lines, line)) {
        for (int type : kUnwritable) {
          // The comma is part of the search text so that "#1," does not also match the line of
          // slot 12.
          const std::string lead = "#" + std::to_string(all.id_of[type]) + ",";
          // rfind with position 0 can match at the start of the line only, so this is a prefix
          // test that does not scan the line.
          if (line.rfind(lead, 0) != 0) continue;
          std::vector<std::string> v;
          std::istringstream cells(line);
          for (std::string c; std::getline(cells, c, ',');) v.push_back(c);
          // Must stop the test when it fails, because the fifth cell, the type, is read next.
          ASSERT_GE(v.size(), 5u);
          EXPECT_EQ(v[4], "0") << line;
          ++empty_prefixes;
        }
      }
      // Without this total, a file that lacked the prefix lines would pass, as the check inside
      // the loop would simply not run.
      EXPECT_EQ(empty_prefixes, (int)kUnwritable.size());
      // The hatch line from (1, 2) to (3, 4) again: 1,2 is the start point and 4,3 the end point
      // with y first.
      EXPECT_THAT(file, HasSubstr("0,0,1,2,4,3,121,5,2,1,0.25,0"));
      // 513 and 1027 are 0x0201 and 0x0403, so the text form exchanges the mask's bytes just as
      // the binary form does.
      EXPECT_THAT(file, HasSubstr(",20,513,1027,256,"));
      EXPECT_THAT(file, HasSubstr(",2,1,25,-0.1,0.1,-0.004,0.004,30,-0.2,0.2,-0.008,0.008,"));
    }
  }
}

}  // namespace
