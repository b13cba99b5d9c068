// A drawing, a view showing a model point and a drawing cross hatch through the whole
// write leg: the saved part holds the sheet, the member view and the crosshatch.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/ug_writer.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "gco/records/xhatch.h"
#include "geometry/geometry_services_install.h"
#include "gco/geometry_services.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

// Sixteen words of 16 set bits give 256 flags, matching the count of 256 passed beside the array
// for drawings and views, so every flag is on.
const uint16_t kAll[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                           0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// Adds to the base fixture an entity block to fill and the geometry services that are installed
// for the length of a test.
struct drawing_run : ug_fixture {
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    install_geometry_layer_services();
    write_options.write_attrs = 0;
  }
  void TearDown() override {
    // The services are installed globally, so they are taken out again before the base teardown,
    // in the reverse order of SetUp.
    install_geometry_services(nullptr);
    ug_fixture::TearDown();
  }
};

TEST_F(drawing_run, sheet_member_view_and_crosshatch_in_the_saved_part) {
  b.point(50, 40, 0);
  // The drawing has to be added before its view, because the view refers to it by the id of the
  // slot that add returns.
  const int d = b.add(GCO_DRAWING, create_drawing(1000, "Sheet", 1, 1.0, 0, 0, 420, 297, 1.0, 0, nullptr, 256, kAll,
                                                  256, kAll, 0, 0));
  gco::view_parms parms;
  b.add(GCO_VIEW, create_view(1602, "Main", 2, b.slot(d).id, 20, 20, 200, 150, -1e4, 1e4, 1, 1, 100, 80, nullptr,
                              256, kAll, 256, kAll, 0, 0, 0, 0, &parms, 0, -1, -1));
  gco::xhatch* x = create_xhatch(0);
  x->hatch_type = 2;
  x->nbnds = 1;
  // One boundary made of 4 graphics: the entry is the number of lines in that boundary and agrees
  // with ngraphics.
  x->nbnd_graphics = new int32_t[1]{4};
  x->ngraphics = 4;
  x->graphics = new gco::graphics*[4];
  const double c[5][2] = {{300, 200}, {310, 200}, {310, 210}, {300, 210}, {300, 200}};
  for (int i = 0; i < 4; ++i) {
    x->graphics[i] = new gco::graphics();
    x->graphics[i]->dim_graphics.dim_line = {{c[i][0], c[i][1]}, {c[i + 1][0], c[i + 1][1]}};
  }
  // The arc tangent of 1 is a quarter of pi, so the hatch angle is 45 degrees in radians.
  x->angle = std::atan(1.0);
  x->offset = 1.0;
  const int h = b.add(GCO_XHATCH, x, 1, 'd');
  // The hatch is tied to its sheet by the drawing number 1 given to create_drawing, not by the
  // slot id that the view uses. The header is reached through the slot, so this comes after add.
  b.slot(h).header->realm_id = 1;
  EXPECT_EQ(put_UG_gco_block(path("out").c_str(), &b.block), 0) << log();
  // These lines would show that a step of the write leg had been skipped, which a return of 0
  // alone might not reveal.
  EXPECT_FALSE(logged("create_drawing_ug - not available"));
  EXPECT_FALSE(logged("wr_drawing_views_ug - not available"));
  EXPECT_FALSE(logged("wr_xhatch_ug - not available"));
  EXPECT_FALSE(logged("Error - Cannot find Drawing for Entity"));
  std::vector<nxk_prt_record> r;
  ASSERT_EQ(read_prt(path("out.prt"), &r), 0);
  // Finds the first object record with the given name and returns its first field, the key by
  // which other records refer to it. An empty string means not found; the size test comes first
  // because shorter records have no field 8.
  auto pid_of = [&](const std::string& name) {
    for (const auto& x2 : r)
      if (x2.kind == "O" && x2.fields.size() > 8 && x2.fields[8] == "name=" + name) return x2.fields[0];
    return std::string();
  };
  EXPECT_FALSE(pid_of("SHEET").empty()) << log();
  // The saved names are in upper case, and the view "Main" carries the suffix "_D@1".
  const std::string member = pid_of("MAIN_D@1");
  ASSERT_FALSE(member.empty()) << log();
  bool member_view = false, hatch = false;
  for (const auto& x2 : r) {
    // The view record is matched to the named object through the shared key, so another view in
    // the part cannot satisfy the check.
    if (x2.kind == "V" && x2.fields[0] == "VIEW" && x2.fields[1] == member) member_view = x2.fields[2] == "2";
    if (x2.kind == "O" && x2.fields[1] == "25" && x2.fields[2] == "6") hatch = true;
  }
  EXPECT_TRUE(member_view);
  EXPECT_TRUE(hatch) << log();
}

// A square cross hatch at (300, 200) on drawing number `drawing`.
int square_hatch(ug_block* b, int drawing) {
  gco::xhatch* x = create_xhatch(0);
  x->hatch_type = 2;
  x->nbnds = 1;
  x->nbnd_graphics = new int32_t[1]{4};
  x->ngraphics = 4;
  x->graphics = new gco::graphics*[4];
  const double c[5][2] = {{300, 200}, {310, 200}, {310, 210}, {300, 210}, {300, 200}};
  for (int i = 0; i < 4; ++i) {
    x->graphics[i] = new gco::graphics();
    x->graphics[i]->dim_graphics.dim_line = {{c[i][0], c[i][1]}, {c[i + 1][0], c[i + 1][1]}};
  }
  x->angle = std::atan(1.0);
  x->offset = 1.0;
  // The block gets the record first; only then is there a slot header in which to set the drawing
  // number.
  const int h = b->add(GCO_XHATCH, x, 1, 'd');
  b->slot(h).header->realm_id = drawing;
  return h;
}

// Two drawings (numbers 1 and 2), each with a member view, and a drawing cross hatch on the
// first, in a block; the slot ids differ from the gco ids.
void two_drawings(ug_block* b) {
  b->point(50, 40, 0);
  gco::view_parms parms;
  const char* names[2] = {"Sheet", "Second"};
  const char* views[2] = {"Main", "Side"};
  for (int k = 0; k < 2; ++k) {
    // Drawings get the numbers 1 and 2 and views 2 and 3, each view pointing at the drawing added
    // just before it in the same pass.
    const int d = b->add(GCO_DRAWING, create_drawing(1000, names[k], 1 + k, 1.0, 0, 0, 420, 297, 1.0, 0, nullptr,
                                                     256, kAll, 256, kAll, 0, 0));
    b->add(GCO_VIEW, create_view(1602, views[k], 2 + k, b->slot(d).id, 20, 20, 200, 150, -1e4, 1e4, 1, 1, 100,
                                 80, nullptr, 256, kAll, 256, kAll, 0, 0, 0, 0, &parms, 0, -1, -1));
  }
  // Only the first drawing gets a hatch, so a test can tell whether it followed its own drawing or
  // ended up in the wrong part.
  square_hatch(b, 1);
}

// Each comparison adds 0 or 1 to the count. The size test guards the field reads, since && stops
// at the first false term.
int hatches(const std::vector<nxk_prt_record>& r) {
  int n = 0;
  for (const auto& x : r) n += x.kind == "O" && x.fields.size() > 2 && x.fields[1] == "25" && x.fields[2] == "6";
  return n;
}

// Names come back in file order with their "name=" prefix, so expected values must include it.
std::vector<std::string> drawing_names(const std::vector<nxk_prt_record>& r) {
  std::vector<std::string> out;
  for (const auto& x : r)
    if (x.kind == "O" && x.fields.size() > 8 && x.fields[1] == "62") out.push_back(x.fields[8]);
  return out;
}

int member_views(const std::vector<nxk_prt_record>& r) {
  int n = 0;
  for (const auto& x : r) n += x.kind == "V" && x.fields.size() > 2 && x.fields[0] == "VIEW" && x.fields[2] == "2";
  return n;
}

// Master-model mode through the whole write: each drawing goes with its member view into a
// drawing part of its own as "SHT1", the master keeps none; a pass that fails, or an export
// that is refused, sets the write status.
TEST_F(drawing_run, master_model_moves_each_drawing_into_a_part_of_its_own) {
  two_drawings(&b);
  // The mode is chosen through the environment, so it must be set before the write starts.
  env("QV_MASTER_MODEL", "1");
  env("QVL_DEBUG", "1");
  EXPECT_EQ(put_UG_gco_block(path("out").c_str(), &b.block), 0) << log();
  EXPECT_EQ(run_status.write_status, 0) << log();
  EXPECT_TRUE(logged("Return code from process_master_model = 0\n")) << log();
  std::vector<nxk_prt_record> master, d1, d2;
  ASSERT_EQ(read_prt(path("out.prt"), &master), 0);
  EXPECT_TRUE(drawing_names(master).empty()) << log();
  EXPECT_EQ(member_views(master), 0);
  ASSERT_EQ(read_prt(path("out_dr01.prt"), &d1), 0) << log();
  ASSERT_EQ(read_prt(path("out_dr02.prt"), &d2), 0) << log();
  for (const auto* r : {&d1, &d2}) {
    // Both parts hold the name SHT1 although the sources were "Sheet" and "Second"; comparing the
    // whole vector also proves that there is just one drawing in each.
    EXPECT_EQ(drawing_names(*r), std::vector<std::string>{"name=SHT1"});
    EXPECT_EQ(member_views(*r), 1);
  }
  // The first drawing's cross hatch went with it.
  EXPECT_EQ(hatches(master), 0);
  EXPECT_EQ(hatches(d1), 1) << log();
  EXPECT_EQ(hatches(d2), 0);
}

// Runs the same two-drawing write twice, each time forcing a different status on the first export.
// In both cases the write status must become 1 and the master must keep both drawings.
TEST_F(drawing_run, a_failed_or_refused_master_model_export_is_a_write_failure) {
  struct row {
    int status;  // of the first export
    const char* line;
  };
  for (const row r : {row{990004, "<INFO> - Errors processing master model - drawings NOT deleted from main part\n"},
                      row{641075, "<INFO> - Object '"}}) {
    SCOPED_TRACE(r.status);
    // Each round fills a block of its own; reusing one would add the two drawings a second time.
    ug_block fresh;
    two_drawings(&fresh);
    env("QV_MASTER_MODEL", "1");
    // The status is global and the first round leaves it at 1, so without this reset the second
    // round would pass whatever the write did.
    run_status.write_status = 0;
    nxk_clear_faults();
    // Older faults are cleared first so that the count of 1 refers to the first export of this
    // round.
    ASSERT_EQ(nxk_fault("UF_PART_export_with_options", 1, r.status, 0), 0);
    put_UG_gco_block(path("out").c_str(), &fresh.block);
    EXPECT_EQ(run_status.write_status, 1) << log();
    EXPECT_TRUE(logged("calling UF_PART_export_with_options")) << log();
    if (r.status != 641075) {
      EXPECT_TRUE(logged(r.line)) << log();
    }
    std::vector<nxk_prt_record> master;
    // The main part is still saved after a failed export, and it is read back to show that no
    // drawing was removed from it.
    ASSERT_EQ(read_prt(path("out.prt"), &master), 0);
    EXPECT_EQ(drawing_names(master).size(), 2u);  // the master keeps its drawings
    // Clearing here keeps an injected fault from reaching a later test.
    nxk_clear_faults();
  }
}

}  // namespace
