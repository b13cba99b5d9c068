// Runs the built strake on fennick's GCO file of the bundled box part and reads what it
// wrote: completion code, screen, run log and confirm file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/dimension2.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "support/fixtures.h"
#include "support/strake_runs.h"
#include "testsupport/test_support.h"

using testsupport::file_exists;
using testsupport::has_line;
using testsupport::program_run;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

namespace {

using strake_runs::kStrake;
using strake_runs::make_box_gco;
using strake_runs::run_strake;
using strake_runs::strake_run;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(StrakeRun, BoxIsOneCheckedXtBodyAndConfirmsZero) {
  scratch_dir tmp;
  make_box_gco(tmp);
  strake_run r = run_strake(tmp, {"box.gco", "box", "validate_XT", "confirm", "1"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  EXPECT_TRUE(has(r.log, "GCO - JT Translator Version 28.1.001")) << r.log;
  EXPECT_TRUE(has_line(r.lines, "|     Print of Selected and Default Options                             |"));
  EXPECT_TRUE(has_line(r.lines, "| confirm       | ON                 | Create file containing exit code |"));
  EXPECT_TRUE(has_line(r.lines, "| extended_pmi  | ON                 | JT Semantic (extended) PMI output|"));
  EXPECT_TRUE(has_line(r.lines, "  List of entities :-")) << r.log;
  EXPECT_TRUE(has_line(r.lines, "  Bsolids       1        1       ")) << r.log;
  // The solid is one sound XT body of the root's part, and the summary counts it.
  EXPECT_EQ(count_of(r.log, "****************************************************************\n"
                            "Validate GCO Solid 1 - Checked Okay\n"),
            1)
      << r.log;
  EXPECT_EQ(count_of(r.log, "| B solids    | Successful       | Failed        |\n"
                            "--------------------------------------------------\n"
                            "|      1      |      1           |      0        |\n"),
            1)
      << r.log;
  EXPECT_FALSE(has(r.log, "not available in this build")) << r.log;
  // The design's attributes are the root's properties; the part file's time varies.
  std::string dump = read_file(tmp.file("box.jtdump"));
  const std::string key = "  .addProperty(\"MTIME\", \"";
  const size_t mtime = dump.find(key);
  ASSERT_NE(mtime, std::string::npos) << dump;
  const size_t value = mtime + key.size();
  dump.replace(value, dump.find('"', value) - value, "<time>");
  // The body's kernel tag is the session's to give.
  const std::string body = ".setXTBody(";
  const size_t tag = dump.find(body);
  ASSERT_NE(tag, std::string::npos) << dump;
  dump.replace(tag + body.size(), dump.find(')', tag) - tag - body.size(), "<tag>");
  EXPECT_EQ(dump, read_file(std::string(CAD_TESTDATA_DIR) + "/jt/strake_box.dump"));
  EXPECT_FALSE(file_exists(tmp.file("box.jtdump.partial")));
  EXPECT_TRUE(has_line(r.lines, "GCO->JT returning completion code 0")) << r.log;
  // The preparation that is not built does not run unasked.
  EXPECT_FALSE(has(r.log, "validate_solids")) << r.log;
  EXPECT_FALSE(has(r.log, "separateComplexFaces")) << r.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm1")), "0,box\n");
  EXPECT_FALSE(file_exists(tmp.file("box")));
}

// The numbers between the brackets of each ".addPrimitive(" line of a polygon set: the
// vertices and the normals of each triangle.
struct dumped_triangle {
  double v[9];
  double n[9];
};
std::vector<dumped_triangle> triangles_of(const std::string& dump) {
  std::vector<dumped_triangle> out;
  for (size_t at = dump.find(".addPrimitive(["); at != std::string::npos;
       at = dump.find(".addPrimitive([", at + 1)) {
    dumped_triangle t{};
    const char* p = dump.c_str() + at + 15;
    for (double& x : t.v) x = std::strtod(p, const_cast<char**>(&p));
    p = std::strchr(p, '[') + 1;
    for (double& x : t.n) x = std::strtod(p, const_cast<char**>(&p));
    out.push_back(t);
  }
  return out;
}

TEST(StrakeRun, TessellatedOutputWritesTheBoxAsOnePolygonSet) {
  scratch_dir tmp;
  make_box_gco(tmp);
  strake_run r = run_strake(tmp, {"box.gco", "box", "tess_output", "confirm", "1"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  EXPECT_TRUE(has_line(r.lines, "GCO->JT returning completion code 0")) << r.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm1")), "0,box\n");
  EXPECT_FALSE(has(r.log, "not available in this build")) << r.log;
  const std::string dump = read_file(tmp.file("box.jtdump"));
  EXPECT_EQ(count_of(dump, "PolygonSet #"), 1) << dump;
  EXPECT_EQ(count_of(dump, "XTBody"), 0) << dump;
  // The box part is [1, 3] x [-2, 1] x [0.5, 4.5]: its triangles cover its surface, enclose
  // its volume and face out.
  const std::vector<dumped_triangle> tris = triangles_of(dump);
  ASSERT_FALSE(tris.empty()) << dump;
  double area = 0, volume = 0;
  for (const dumped_triangle& t : tris) {
    const double* a = t.v;
    const double* b = t.v + 3;
    const double* c = t.v + 6;
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double x[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    area += std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / 2;
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
    const double centre[3] = {2.0, -0.5, 2.5};
    for (int k = 0; k < 3; ++k) {
      double d = 0;
      for (int e = 0; e < 3; ++e) d += t.n[3 * k + e] * (t.v[3 * k + e] - centre[e]);
      EXPECT_GT(d, 0) << "normal in";
    }
  }
  EXPECT_NEAR(area, 2 * (2 * 3 + 2 * 4 + 3 * 4), 1e-4);
  EXPECT_NEAR(volume, 2 * 3 * 4, 1e-4);
}

TEST(StrakeRun, AStrokedNoteAnAxisSystemAndAPlaneBecomePmi) {
  scratch_dir tmp;
  const std::string sample = std::string(CAD_TESTDATA_DIR) + "/sample/jt/";
  testsupport::write_file(tmp.file("pmi.gco"), read_file(sample + "pmi.gco"));
  strake_run r = run_strake(tmp, {"pmi.gco", "pmi", "wr_ref_planes", "confirm", "1"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  EXPECT_FALSE(has(r.log, "not available in this build")) << r.log;
  EXPECT_TRUE(has_line(r.lines, "GCO->JT returning completion code 0")) << r.log;
  EXPECT_EQ(read_file(tmp.file("pmi.jtdump")), read_file(sample + "pmi.jtdump"));
  EXPECT_EQ(read_file(tmp.file("qv_confirm1")), "0,pmi\n");
}

// The sample's note as a semantic note whose text stands at (10, 20) and whose sub-text
// gives that place as its absolute origin: the note's text origin is that place of the GCO
// file, in the model through the text's orientation, not counted twice.
TEST(StrakeRun, ANoteOfAnAbsoluteSubTextStandsAtItsPlaceInTheGcoFile) {
  scratch_dir tmp;
  {
    gco_block block;
    int note = -1;
    ASSERT_NO_FATAL_FAILURE(strake_runs::read_pmi_sample(&block, &note));
    auto* d = static_cast<gco::dimension2*>(block.slots[note].record);
    ASSERT_TRUE(d->ntext > 0 && d->text[0]->nstxt > 0);
    d->dim_type = 9;
    d->text[0]->origin[0] = 10;
    d->text[0]->origin[1] = 20;
    gco::stxt* st = d->text[0]->stxt[0];
    st->origin_in_use = 1;
    st->origin = {10, 20};
    // Its own semantic record: the note writer sets the text's place.
    add_int_attribute_u(&block, note, 30311, "QV_ATTR_SEMANTIC_PMI", note);
    ASSERT_EQ(write_gco_file(tmp.file("abs.gco").c_str(), 0, block.slots, block.count), 0);
    free_gco_block(&block);
  }
  // The place as the file holds it.
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("abs.gco").c_str(), &back), 0);
  const int note = strake_runs::first_slot_of_type(back, GCO_DIMENSION2);
  ASSERT_GE(note, 0);
  const gco::Gco_char_block2* t = static_cast<gco::dimension2*>(back.slots[note].record)->text[0];
  const double p[3] = {t->stxt[0]->origin.x, t->stxt[0]->origin.y, t->origin[2]};
  double want[3];
  for (int k = 0; k < 3; ++k) want[k] = t->orient[k][0] * p[0] + t->orient[k][1] * p[1] + t->orient[k][2] * p[2];
  free_gco_block(&back);

  strake_run r = run_strake(tmp, {"abs.gco", "abs", "confirm", "1"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  EXPECT_TRUE(has_line(r.lines, "GCO->JT returning completion code 0")) << r.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm1")), "0,abs\n");
  const std::string dump = read_file(tmp.file("abs.jtdump"));
  const size_t at = dump.find(".setTextOrigin(");
  ASSERT_NE(at, std::string::npos) << dump;
  double got[3] = {0, 0, 0};
  ASSERT_EQ(std::sscanf(dump.c_str() + at, ".setTextOrigin(%lf, %lf, %lf", &got[0], &got[1], &got[2]), 3);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << k << dump;
}

// The sample's note shown by a saved "View": one model view in the annotation planes, its
// member the note.
TEST(StrakeRun, AViewShowingANoteBecomesAModelViewWithItsMember) {
  scratch_dir tmp;
  ASSERT_NO_FATAL_FAILURE(strake_runs::make_pmi_view_gco(tmp));
  strake_run r = run_strake(tmp, {"pmi_view.gco", "pmi_view", "wr_ref_planes", "confirm", "1"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  EXPECT_TRUE(has_line(r.lines, "GCO->JT returning completion code 0")) << r.log;
  const std::string dump = read_file(tmp.file("pmi_view.jtdump"));
  EXPECT_TRUE(has(dump, "PMIModelView #")) << dump;
  EXPECT_TRUE(has(dump, "name \"Front\"")) << dump;
  EXPECT_TRUE(has(dump, "name \"AnnotationPlanes\"")) << dump;
  EXPECT_TRUE(has(r.log, "Found 1 associated pmi for view\n")) << r.log;
  EXPECT_FALSE(has(r.log, "Unable to locate PMI entity")) << r.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm1")), "0,pmi_view\n");
}

TEST(StrakeRun, MasterSplitGivesTheGeomNodeAndItsScaledInstance) {
  scratch_dir tmp;
  make_box_gco(tmp);
  strake_run r = run_strake(tmp, {"box.gco", "box", "split_master_geom", "1", "confirm", "1"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  const std::string dump = read_file(tmp.file("box.jtdump"));
  // The box's solid went into the split's detail (GCO id 46), placed by its ditto (47) at
  // the run's scale; no loose geometry part is left under the root.
  EXPECT_TRUE(has(dump, "  .addChild(#3)\n  Instance #3 (\"box_geom1_47\", #2) index 3\n    .setId(47)\n"
                        "    .setTransform([1000 0 0 0 0 1000 0 0 0 0 1000 0 0 0 0 1])\n"))
      << dump;
  EXPECT_TRUE(has(dump, "Part #2 (\"box_geom1\", 0) index 2\n  .setId(46)\n  .setUnits(2)\n")) << dump;
  EXPECT_FALSE(has(dump, "(\"box_geom\", 0)")) << dump;
  EXPECT_FALSE(has(r.log, "not available in this build")) << r.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm1")), "0,box\n");
}

TEST(StrakeRun, ADimensionALinkedFrameAndADatumTargetGetTheirSemanticValues) {
  scratch_dir tmp;
  const std::string sample = std::string(CAD_TESTDATA_DIR) + "/sample/jt/";
  testsupport::write_file(tmp.file("pmi_kinds.gco"), read_file(sample + "pmi_kinds.gco"));
  strake_run r = run_strake(tmp, {"pmi_kinds.gco", "pmi_kinds", "wr_ref_planes", "confirm", "1"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  EXPECT_FALSE(has(r.log, "not available in this build")) << r.log;
  EXPECT_TRUE(has_line(r.lines, "GCO->JT returning completion code 0")) << r.log;
  const std::string dump = read_file(tmp.file("pmi_kinds.jtdump"));
  // The frame's compartment comes from its linked semantic record: 0.05 with a diameter
  // zone and the M modifier, datums A, B and C.
  EXPECT_TRUE(has(dump, ".setValue(\"0.05\", 0)")) << dump;
  EXPECT_TRUE(has(dump, ".setLabel(\"C\", 0)"));
  EXPECT_TRUE(has(dump, ".setDiameter(10, 0)"));
  EXPECT_TRUE(has(dump, ".setToleranceDisplay(4, 0)"));
  EXPECT_EQ(dump, read_file(sample + "pmi_kinds.jtdump"));
  EXPECT_EQ(read_file(tmp.file("qv_confirm1")), "0,pmi_kinds\n");
}

TEST(StrakeRun, BoxAsJtBrepIsOneRegionOfSixFourSidedFaces) {
  scratch_dir tmp;
  make_box_gco(tmp);
  strake_run r = run_strake(tmp, {"box.gco", "box", "jt_brep", "confirm", "1"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  const std::string dump = read_file(tmp.file("box.jtdump"));
  EXPECT_EQ(count_of(dump, "Region #"), 1) << dump;
  EXPECT_EQ(count_of(dump, "Shell #"), 1);
  EXPECT_EQ(count_of(dump, " Face #"), 6);
  EXPECT_EQ(count_of(dump, ".setType(1)"), 6);
  EXPECT_EQ(count_of(dump, " Coedge #"), 24);
  EXPECT_EQ(count_of(dump, " Edge #"), 24);  // a JT edge per use
  EXPECT_EQ(count_of(dump, "NURBSSurface #"), 6);
  EXPECT_FALSE(has(r.log, "not available in this build")) << r.log;
  EXPECT_TRUE(has_line(r.lines, "GCO->JT returning completion code 0")) << r.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm1")), "0,box\n");
}

TEST(StrakeRun, DegreeSixteenSampleSurfaceIsWrittenBicubic) {
  scratch_dir tmp;
  testsupport::write_file(tmp.file("sheet.gco"), read_file(std::string(CAD_TESTDATA_DIR) + "/jt/degree16_sheet.gco"));
  strake_run r = run_strake(tmp, {"sheet.gco", "sheet", "jt_brep"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  const std::string dump = read_file(tmp.file("sheet.jtdump"));
  EXPECT_EQ(count_of(dump, "NURBSSurface #"), 1) << dump;
  EXPECT_TRUE(has(dump, "NURBSSurface #6 (3, 3, ")) << dump;
  EXPECT_FALSE(has(dump, "over degree limit"));
  // The face of a free surface: the run's two entities + 1000001.
  EXPECT_TRUE(has(dump, "Face #5 (1000003)")) << dump;
}

TEST(StrakeRun, AWeldAMappedNoteAndFidelityTextsJoinThePmiSample) {
  scratch_dir tmp;
  const std::string sample = std::string(CAD_TESTDATA_DIR) + "/sample/jt/";
  testsupport::write_file(tmp.file("pmi_weld.gco"), read_file(sample + "pmi_weld.gco"));
  testsupport::write_file(tmp.file("map.txt"), read_file(sample + "pmi_attr_map.txt"));
  strake_run r = run_strake(tmp, {"pmi_weld.gco", "pmi_weld", "wr_ref_planes", "pmi_attr_map", "pmi_attr_map_file",
                                  "map.txt", "pmi_if_level", "2", "confirm", "1"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  EXPECT_FALSE(has(r.log, "not available in this build")) << r.log;
  // The map's comment line counts among the invalid ones.
  EXPECT_TRUE(has(r.log, "PMI Attribute Filter : Process mapping file [map.txt] :\n")) << r.log;
  EXPECT_TRUE(has(r.log, "\t(line 1) Valid   : [DRAWING_NO] -> [Drawing number] recorded\n")) << r.log;
  EXPECT_TRUE(has(r.log, "PMI Attribute Filter : WARNING : File [map.txt] has [1] invalid lines\n")) << r.log;
  EXPECT_EQ(count_of(r.log, "Process mapping file"), 1) << r.log;
  // The UTF-8 sub-text trace line has no line end of its own: the completion follows it.
  EXPECT_TRUE(has(r.log, "GCO->JT returning completion code 0\n")) << r.log;
  // The weld, the note's user attribute and the fidelity texts.
  EXPECT_EQ(read_file(tmp.file("pmi_weld.jtdump")), read_file(sample + "pmi_weld.jtdump"));
  EXPECT_EQ(read_file(tmp.file("qv_confirm1")), "0,pmi_weld\n");
}

TEST(StrakeRun, ValidationAndFaceSeparationAskTheirRoutines) {
  scratch_dir tmp;
  make_box_gco(tmp);
  // validate_sol runs only with debug output.
  strake_run quiet = run_strake(tmp, {"box.gco", "out", "validate_sol"});
  EXPECT_EQ(quiet.run.exit_code, 0) << quiet.log;
  EXPECT_FALSE(has(quiet.log, "validate_solids")) << quiet.log;

  strake_run r = run_strake(tmp, {"box.gco", "out", "validate_sol", "debug", "expand_solid", "4"});
  EXPECT_EQ(r.run.exit_code, 0) << r.log;
  // The box is sound: its report, its summary and no findings.
  EXPECT_EQ(count_of(r.log, "Valiadate Solids :  Gap Tol 0.001\nValiadate Solids :  Ang Tol 2\n"
                            "Valiadate Solids : Part units are in mms\n"
                            "SUMMARY  *****************************************************************\n\n"
                            "Solid id 1 : No entity size exceptions\n\n"
                            "Solid id 1 : No body tolerance (gap) size exceptions\n"),
            1)
      << r.log;
  EXPECT_FALSE(has(r.log, "complete part")) << r.log;
  EXPECT_TRUE(has_line(r.lines, "| expand_solid  | ON                 | Explode Solids into faces        |"));
  // The box's faces have four edges each: none is separated, the solid stays closed.
  EXPECT_FALSE(has(r.log, "separateComplexFaces")) << r.log;
  EXPECT_FALSE(has(r.log, "not available in this build")) << r.log;
}

TEST(StrakeRun, CommandLineFailuresEndWithThree) {
  scratch_dir tmp;
  strake_run few = run_strake(tmp, {"box.gco"});
  EXPECT_EQ(few.run.exit_code, 3);
  EXPECT_TRUE(has(few.run.out, "Usage - strake gco_file_name JT-filename")) << few.run.out;

  strake_run cfg = run_strake(tmp, {"box.gco", "out", "tess_config", "missing.config", "confirm", "2"});
  EXPECT_EQ(cfg.run.exit_code, 3);
  EXPECT_TRUE(has(cfg.run.out, "Error - configuration file missing.config cannot be read\n")) << cfg.run.out;
  EXPECT_EQ(read_file(tmp.file("qv_confirm2")), "13,out\n");
}

TEST(StrakeRun, AFileWithoutEntitiesEndsWithFour) {
  scratch_dir tmp;
  strake_run r = run_strake(tmp, {"missing.gco", "out", "confirm", "1"});
  EXPECT_EQ(r.run.exit_code, 4) << r.log;
  EXPECT_TRUE(has_line(r.lines, "GCO->JT returning completion code 4")) << r.log;
  EXPECT_FALSE(has(r.log, "put_gco_block_dmtk")) << r.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm1")), "14,out\n");
}

}  // namespace
