// Runs the built strake on GCO files made from fennick's box and from small fixtures, and
// checks what a run that meets an awkward entity reports: completion, confirm line, run log
// and dump.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/text.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/records/xhatch.h"
#include "gco/typed_attributes.h"
#include "support/fixtures.h"
#include "support/strake_runs.h"
#include "testsupport/test_support.h"

using testsupport::has_line;
using testsupport::program_run;
using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

using strake_runs::kStrake;

// A run of strake with its confirm file and dump.
struct strake_run : strake_runs::strake_run {
  std::string confirm;
  std::string dump;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

[[maybe_unused]] int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The box part read back from fennick's GCO file (a design at GCO id 0, one B-rep solid).
void read_box(const scratch_dir& tmp, gco_block* block) {
  strake_runs::make_box_gco(tmp);
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_GT(read_gco_file(tmp.file("box.gco").c_str(), block), 0);
}

// The first edge of the first face of the box's solid (GCO id 1), or -1.
int first_box_edge(gco_block& block) {
  const auto* b = static_cast<gco::bsolid*>(block.slots[1].record);
  const auto* f = b ? static_cast<gco::face*>(block.slots[b->faceid[0]].record) : nullptr;
  return f ? f->edgeptr[0] : -1;
}

void write_block(const scratch_dir& tmp, const std::string& name, gco_block* block) {
  ASSERT_EQ(write_gco_file(tmp.file(name).c_str(), 0, block->slots, block->count), 0);
}

// strake in.gco out [args] confirm 1.
strake_run run_strake(const scratch_dir& tmp, const std::string& in, const std::string& out,
                      std::vector<std::string> args) {
  std::vector<std::string> all = {in, out};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back("confirm");
  all.push_back("1");
  ::unlink(tmp.file("qv_confirm1").c_str());
  // The braces run left to right: strake, then what it wrote.
  return strake_run{strake_runs::run_strake(tmp, all), read_file(tmp.file("qv_confirm1")),
                    read_file(tmp.file(out + ".jtdump"))};
}

void expect_clean(const strake_run& r, const std::string& out) {
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  EXPECT_TRUE(has_line(r.lines, "GCO->JT returning completion code 0")) << r.log;
  EXPECT_EQ(r.confirm, "0," + out + "\n") << r.log;
}

// A run that lost what it could not write: completion code 1, confirm code 2.
void expect_loss(const strake_run& r, const std::string& out) {
  EXPECT_EQ(r.run.exit_code, 1) << r.log;
  EXPECT_EQ(r.confirm, "2," + out + "\n") << r.log;
}

// A bit mask (code 1) on the design, copied on the way: the root's property carries its bit
// count and bytes, and the run ends as a clean one.
TEST(StrakeLoss, ABitMaskOnTheDesignBecomesARootProperty) {
  scratch_dir tmp;
  gco_block block;
  read_box(tmp, &block);
  const unsigned char mask[2] = {0xa0, 0x01};
  ASSERT_EQ(append_view_vis_bitmask(&block, 0, 9, mask), 0);
  write_block(tmp, "mask.gco", &block);
  free_gco_block(&block);
  strake_run r = run_strake(tmp, "mask.gco", "mask", {"split_master_geom", "1"});
  expect_clean(r, "mask");
  EXPECT_TRUE(has(r.dump, ".addProperty(\"VIEW ENT VIS BITMASK\", \"9 160 1\")")) << r.dump;
}

// The box's body in two selection sets of the design (numbers 1 and 0): each design group
// names the body in the loose geometry part, the node that holds it, not the root; a
// Parasolid body (the default) as a JT B-rep body.
TEST(StrakeLoss, SelectionSetMembersNameThePartThatHoldsThem) {
  scratch_dir tmp;
  gco_block block;
  read_box(tmp, &block);
  ASSERT_EQ(add_text_attribute_u(&block, 0, 30001, "SELECTION_SET1", "Bodies"), 0);
  ASSERT_EQ(add_text_attribute_u(&block, 0, 30002, "SELECTION_SET0", "Zero"), 0);
  ASSERT_EQ(add_int_attribute_u(&block, 1, 44446, "SELECTION_SET", 1), 0);
  ASSERT_EQ(add_int_attribute_u(&block, 1, 44446, "SELECTION_SET", 0), 0);
  const int he_id = block.slots[1].id;
  write_block(tmp, "sets.gco", &block);
  free_gco_block(&block);
  const std::string member = "id " + std::to_string(he_id) + " type 50 path \"sets_geom\"\n";
  for (const std::vector<std::string>& mode : {std::vector<std::string>{"jt_brep"}, std::vector<std::string>{}}) {
    SCOPED_TRACE(mode.empty() ? "XT" : mode[0]);
    strake_run r = run_strake(tmp, "sets.gco", "sets", mode);
    expect_clean(r, "sets");
    EXPECT_TRUE(has(r.dump, mode.empty() ? ".setXTBody(" : "Brep #")) << r.dump;
    EXPECT_EQ(count_of(r.dump, "PMIDesignGroup #"), 2) << r.dump;
    EXPECT_EQ(count_of(r.dump, "association 14"), 2) << r.dump;
    EXPECT_EQ(count_of(r.dump, member), 2) << r.dump;
  }
}

// The box with its third face id naming a plane: with tess_output that face is left out and
// named, the five others are written, and the run confirms the loss.
TEST(StrakeLoss, TessellatedOutputGoesOnPastAFaceTheFacetterRefuses) {
  scratch_dir tmp;
  gco_block block;
  read_box(tmp, &block);
  auto* b = static_cast<gco::bsolid*>(block.slots[1].record);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(bsolid_face_count(b), 6);
  const int bad = b->faceid[2];
  const int plane = static_cast<gco::face*>(block.slots[bad].record)->surfid;
  b->faceid[2] = plane;
  write_block(tmp, "bad_face.gco", &block);
  free_gco_block(&block);
  strake_run r = run_strake(tmp, "bad_face.gco", "bad_face", {"tess_output"});
  expect_loss(r, "bad_face");
  EXPECT_TRUE(has(r.log, "Error in processing face " + std::to_string(plane) + " of solid 1\n")) << r.log;
  EXPECT_EQ(count_of(r.log, "Error in processing face "), 1) << r.log;
  EXPECT_EQ(count_of(r.dump, "PolygonSet #"), 1) << r.dump;
  // Five faces of the box: each is two or more triangles.
  EXPECT_GE(count_of(r.dump, ".addPrimitive(["), 10) << r.dump;
}

// The box with one edge's line made a quadratic spline between its ends whose middle pole
// lies out at 1e300: its point count is no int, so the edge is named as one the facetter
// cannot take, the faces of the edge are left out and named, and the run confirms the loss.
TEST(StrakeLoss, AnEdgeCurveFarOutOfScaleIsNamedNotCounted) {
  scratch_dir tmp;
  gco_block block;
  read_box(tmp, &block);
  const int edge = first_box_edge(block);
  ASSERT_GT(edge, 0);
  const int curve = static_cast<gco::edge*>(block.slots[edge].record)->curvid;
  gco_slot& cs = block.slots[curve];
  ASSERT_EQ(cs.header->type, GCO_STRING);
  const double* ends = static_cast<gco::string*>(cs.record)->sections[0].points;
  const double pts[12] = {ends[0], ends[1], ends[2], 1, 1e300, 1e300, 1e300, 1, ends[3], ends[4], ends[5], 1};
  const double knots[4] = {0, 0, 1, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  gco::pcurve* pc = create_pcurve(702, 2, 3, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
  ASSERT_NE(pc, nullptr);
  free_gco_data(block.slots, curve);
  cs.record = pc;
  cs.header->type = GCO_PCURVE;
  write_block(tmp, "far.gco", &block);
  free_gco_block(&block);
  strake_run r = run_strake(tmp, "far.gco", "far", {"tess_output"});
  expect_loss(r, "far");
  EXPECT_TRUE(has(r.log, "Error in processing edge curve ")) << r.log;
  EXPECT_TRUE(has(r.log, "Error in processing face ")) << r.log;
}

// The box with one edge's curve id naming the design entity: with jt_brep the two faces of
// that edge cannot be made and are left out, each named; the other four are written.
TEST(StrakeLoss, JtBrepNamesTheFacesItLeavesOutAndConfirmsTheLoss) {
  scratch_dir tmp;
  gco_block block;
  read_box(tmp, &block);
  auto* b = static_cast<gco::bsolid*>(block.slots[1].record);
  const int edge = first_box_edge(block);
  ASSERT_GT(edge, 0);
  static_cast<gco::edge*>(block.slots[edge].record)->curvid = 0;
  std::vector<int> users;
  for (int k = 0; k < 6; ++k) {
    auto* g = static_cast<gco::face*>(block.slots[b->faceid[k]].record);
    for (int e = 0; e < face_edge_use_count(g); ++e)
      if (g->edgeptr[e] == edge) users.push_back(b->faceid[k]);
  }
  ASSERT_EQ(users.size(), 2u);
  write_block(tmp, "no_curves.gco", &block);
  free_gco_block(&block);
  strake_run r = run_strake(tmp, "no_curves.gco", "no_curves", {"jt_brep"});
  expect_loss(r, "no_curves");
  for (int face : users) {
    EXPECT_TRUE(has(r.log, "Face " + std::to_string(face) + " of solid 1 left out of the JT B-rep\n")) << r.log;
  }
  EXPECT_EQ(count_of(r.dump, " Face #"), 4) << r.dump;
}

// A datum plane (no wr_ref_planes), two texts, a view, a drawing and a cross-hatch beside the
// box: JT has no form for them, so the run leaves them out, counts each kind in its log and
// still confirms 0.
TEST(StrakeLoss, KindsJtHasNoFormForAreCountedAndNoLoss) {
  scratch_dir tmp;
  gco_block block;
  read_box(tmp, &block);
  const double org[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  fixtures::add_entity(&block, GCO_PLANE, 'n', create_plane(2500, 0, 0, 1, 0, org, x, y), 901);
  fixtures::add_entity(&block, GCO_TEXT, 'n', create_text(0), 902);
  fixtures::add_entity(&block, GCO_TEXT, 'n', create_text(0), 903);
  fixtures::add_entity(&block, GCO_DRAWING, 'n', create_drawing(0), 904);
  fixtures::add_entity(&block, GCO_VIEW, 'n', create_view(0), 905);
  fixtures::add_entity(&block, GCO_XHATCH, 'n', create_xhatch(0), 906);
  write_block(tmp, "kinds.gco", &block);
  free_gco_block(&block);
  strake_run r = run_strake(tmp, "kinds.gco", "kinds", {});
  expect_clean(r, "kinds");
  EXPECT_TRUE(has(r.log, "JT output leaves out 1 datum planes: wr_ref_planes not given\n")) << r.log;
  EXPECT_TRUE(has(r.log, "JT output leaves out 2 texts: JT output has no form for them\n")) << r.log;
  EXPECT_TRUE(has(r.log, "JT output leaves out 1 views: JT output has no form for them\n")) << r.log;
  EXPECT_TRUE(has(r.log, "JT output leaves out 1 drawings: JT output has no form for them\n")) << r.log;
  EXPECT_TRUE(has(r.log, "JT output leaves out 1 cross-hatches: JT output has no form for them\n")) << r.log;
  EXPECT_FALSE(has(r.log, "is not supported in JT output")) << r.log;
  EXPECT_FALSE(has(r.log, "ERROR: JT output incomplete")) << r.log;
  EXPECT_EQ(count_of(r.dump, ".setXTBody("), 1) << r.dump;
}

// Eight runs at once write one JT name, each from its own input (the design's RUN property
// tells them apart), with logs and confirm files of their own: every run confirms 0, and the
// dump is one run's whole output. Six rounds, so that the runs overlap.
TEST(StrakeLoss, EightRunsWritingOneNameAtOnceEachGiveAWholeOutput) {
  scratch_dir tmp;
  gco_block block;
  read_box(tmp, &block);
  constexpr int kRuns = 8;
  std::vector<std::string> alone(kRuns);
  for (int k = 0; k < kRuns; ++k) {
    if (k == 0) ASSERT_EQ(add_text_attribute_u(&block, 0, 30050, "RUN", "0"), 0);
    else std::strcpy(block.slots[0].attrs->items[block.slots[0].attrs->count - 1].values[0].t, std::to_string(k).c_str());
    write_block(tmp, "run" + std::to_string(k) + ".gco", &block);
    strake_run r = run_strake(tmp, "run" + std::to_string(k) + ".gco", "shared", {});
    expect_clean(r, "shared");
    alone[k] = r.dump;
    ASSERT_TRUE(has(alone[k], ".addProperty(\"RUN\", \"" + std::to_string(k) + "\")")) << alone[k];
  }
  free_gco_block(&block);
  const std::string shared = tmp.file("shared");
  for (int round = 0; round < 6; ++round) {
    std::vector<program_run> runs(kRuns);
    std::vector<std::unique_ptr<scratch_dir>> homes;
    for (int k = 0; k < kRuns; ++k) homes.push_back(std::make_unique<scratch_dir>());
    std::vector<std::thread> threads;
    for (int k = 0; k < kRuns; ++k)
      threads.emplace_back([&, k] {
        runs[k] = testsupport::run_program(kStrake, {tmp.file("run" + std::to_string(k) + ".gco"), shared, "confirm", "1"},
                                           testsupport::scratch_environment(homes[k]->path), homes[k]->path);
      });
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < kRuns; ++k) {
      const std::string log = read_file(homes[k]->file("qvcprogressai.log"));
      EXPECT_EQ(runs[k].exit_code, 0) << log;
      EXPECT_TRUE(has(log, "GCO->JT returning completion code 0\n")) << log;
      EXPECT_EQ(read_file(homes[k]->file("qv_confirm1")), "0," + shared + "\n") << log;
    }
    const std::string dump = read_file(shared + ".jtdump");
    int matches = 0;
    for (const std::string& a : alone) matches += a == dump;
    EXPECT_EQ(matches, 1) << dump;
    // Nothing but the inputs, the logs of the runs alone and the shared dump is left.
    for (const std::string& name : testsupport::folder_names(tmp.path))
      EXPECT_TRUE(name == "shared.jtdump" || name.find(".gco") != std::string::npos || name == "src" ||
                  name.rfind("qvcprogress", 0) == 0 || name == "qv_confirm1")
          << name;
  }
}

// With pmi_if_level 1 the model view of a saved view showing the sample's note counts the
// PMI it shows; without the keyword it counts nothing.
TEST(StrakeLoss, FidelityLevelOneGivesTheModelViewItsPmiCounts) {
  scratch_dir tmp;
  ASSERT_NO_FATAL_FAILURE(strake_runs::make_pmi_view_gco(tmp));
  strake_run r = run_strake(tmp, "pmi_view.gco", "pmi_view", {"wr_ref_planes", "pmi_if_level", "1"});
  expect_clean(r, "pmi_view");
  EXPECT_EQ(count_of(r.dump, "PMIModelView #"), 1) << r.dump;
  EXPECT_EQ(count_of(r.dump, "_COUNT\", \"1\", 0)"), 1) << r.dump;
  strake_run plain = run_strake(tmp, "pmi_view.gco", "pmi_view", {"wr_ref_planes"});
  expect_clean(plain, "pmi_view");
  EXPECT_EQ(count_of(plain.dump, "_COUNT\""), 0) << plain.dump;
}

// The box with one edge's curve id past the block: with expand_solid 1 the faces become
// one-face solids, and the ones that edge bounds cannot be written: the run confirms the
// loss as it does without the keyword.
TEST(StrakeLoss, FaceSeparationConfirmsTheFacesItCouldNotWrite) {
  scratch_dir tmp;
  gco_block block;
  read_box(tmp, &block);
  auto* b = static_cast<gco::bsolid*>(block.slots[1].record);
  ASSERT_NE(b, nullptr);
  auto* f = static_cast<gco::face*>(block.slots[b->faceid[0]].record);
  static_cast<gco::edge*>(block.slots[f->edgeptr[0]].record)->curvid = 9999;
  write_block(tmp, "bad_curve.gco", &block);
  free_gco_block(&block);
  strake_run plain = run_strake(tmp, "bad_curve.gco", "bad_curve", {});
  EXPECT_EQ(plain.confirm, "2,bad_curve\n") << plain.log;
  strake_run r = run_strake(tmp, "bad_curve.gco", "bad_curve", {"expand_solid", "1"});
  expect_loss(r, "bad_curve");
  EXPECT_EQ(count_of(r.log, "Error in separation of brep solid faces for Parasolid\n"), 2) << r.log;
  EXPECT_EQ(count_of(r.dump, ".setXTBody(") + count_of(r.dump, ".addXTBody("), 4) << r.dump;
}

// A facetted solid beside the box whose second facet has two points only: that facet is
// lost, the run confirms the loss, the first facet is still written.
TEST(StrakeLoss, AGarbledFacettedSolidIsALoss) {
  scratch_dir tmp;
  gco_block block;
  read_box(tmp, &block);
  gco::fsol* f = create_fsol(2851, 3, 2);
  const double pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  for (int k = 0; k < 9; ++k) f->points[k] = pts[k];
  const int32_t loops[2][4] = {{3, 0, 1, 2}, {2, 0, 2, 0}};
  for (int i = 0; i < 2; ++i) {
    set_facet_loops(&f->facets[i].loops, &f->facets[i].loops_len, 3 + (i == 0), loops[i]);
    f->facets[i].nloops = 1;
    f->facets[i].normal[2] = 1;
  }
  const int id = fixtures::add_entity(&block, GCO_FSOL, 'n', f, 700);
  write_block(tmp, "garbled.gco", &block);
  free_gco_block(&block);
  strake_run r = run_strake(tmp, "garbled.gco", "garbled", {});
  expect_loss(r, "garbled");
  EXPECT_TRUE(has(r.log, "ERROR : Fsol GCO Id " + std::to_string(id) + " facet 1 has fewer than 3 points\n")) << r.log;
  EXPECT_EQ(count_of(r.dump, ".addPrimitive(["), 1) << r.dump;
}

// The box as an open solid whose fourth face names a surface that is not there: that face
// cannot be separated from the others and is named as lost, the faces after it still
// reach the kernel, and the run confirms the loss.
TEST(StrakeLoss, AFaceThatCannotBeSeparatedIsNamedAndTheOthersAreWritten) {
  scratch_dir tmp;
  gco_block block;
  read_box(tmp, &block);
  block.slots[1].header->type = GCO_OSOLID;
  auto* b = static_cast<gco::bsolid*>(block.slots[1].record);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(bsolid_face_count(b), 6);
  const int lost = b->faceid[3];
  static_cast<gco::face*>(block.slots[lost].record)->surfid = 9999;
  write_block(tmp, "bad_surface.gco", &block);
  const std::string named = "Error : face " + std::to_string(block.slots[lost].id) + " of solid " +
                            std::to_string(block.slots[1].id) + " could not be separated - left out";
  free_gco_block(&block);
  strake_run r = run_strake(tmp, "bad_surface.gco", "bad_surface", {});
  expect_loss(r, "bad_surface");
  EXPECT_EQ(count_of(r.log, named), 1) << r.log;
  EXPECT_EQ(count_of(r.log, "face body created OK"), 5) << r.log;
  EXPECT_EQ(count_of(r.dump, ".setXTBody(") + count_of(r.dump, ".addXTBody("), 1) << r.dump;
}

}  // namespace
