// strake's command line: JT keyword values and messages, the shared rows it reads, the
// configuration file's JtOptions keys and its options-table rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/jt_config.h"
#include "framework/keyword_strake.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "run_log_fixture.h"
#include "testsupport/test_support.h"

namespace {

class StrakeOptions : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    unsetenv("QV_JT_FLATTOSCREEN");
    reset_options_strake();
    reset_run_state();
  }
  // Parses "strake in.gco out <words>"; returns what the scan printed.
  static std::string parse(const std::vector<std::string>& words) {
    std::vector<std::string> all = {"strake", "in.gco", "out"};
    all.insert(all.end(), words.begin(), words.end());
    std::string mask;
    testing::internal::CaptureStdout();
    parse_options_strake(all, mask);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(StrakeOptions, NoKeywordsGiveTheDefaults) {
  EXPECT_EQ(parse({}), "");
  const jt_options_rec& jt = jt_options;
  EXPECT_EQ(jt.brep_type, 2);
  EXPECT_EQ(jt.collapse_mode, 1);
  EXPECT_EQ(jt.c1_mode, 0);
  EXPECT_EQ(jt.colour_override, 1);
  EXPECT_EQ(jt.extended_pmi, 1);
  EXPECT_EQ(jt.semantic_pmi, 0);
  EXPECT_EQ(jt.pmi_main_tol, 1);
  EXPECT_EQ(jt.pmi_second_tol_table, 1);
  EXPECT_EQ(jt.pmi_if_level, 0);
  EXPECT_EQ(jt.start_brep_range, -1);
  EXPECT_EQ(jt.print_face, -1);
  EXPECT_EQ(jt.reduce_face_knots, 1);
  EXPECT_EQ(jt.fixup_face, 1);
  EXPECT_EQ(jt.fixup, 0);
  EXPECT_EQ(jt.min_memory, 1);
  EXPECT_EQ(jt.modelviews, 1);
  EXPECT_EQ(jt.brep_wire, 1);
  EXPECT_EQ(jt.max_shape_size, 500000);
  EXPECT_EQ(jt.vertex_flag, 1);
  EXPECT_EQ(jt.fsol_faces, 1);
  EXPECT_EQ(jt.validate_sol_tol, 0.001);
  EXPECT_EQ(jt.validate_sol_ang, 2.0);
  EXPECT_EQ(jt.pmi_attr_width, 1024);
  EXPECT_EQ(jt.pmi_glyphs, 3);
  EXPECT_EQ(jt.view_axis_tol, -1.0);
  EXPECT_EQ(jt.view_calc, 1);
  EXPECT_EQ(jt.view_child_check_visible, 1);
  EXPECT_EQ(jt.view_part_mixed_vis, 1);
  EXPECT_EQ(jt.expand_solid, 0);
  EXPECT_EQ(jt.units_given, 0);
  EXPECT_EQ(jt.flat_to_screen, 0);
  EXPECT_EQ(brep_options.surface_facet_tol, -1.0);
  EXPECT_EQ(run_options.units_factor, 1.0);
  EXPECT_EQ(run_options.scale_factor, 1000.0);
  EXPECT_EQ(ps_bridge_options.face_edge_tol, 0.000006);
  EXPECT_EQ(progress_log.debug, 0);
}

TEST_F(StrakeOptions, FlatToScreenComesFromTheEnvironment) {
  setenv("QV_JT_FLATTOSCREEN", "1", 1);
  reset_options_strake();
  EXPECT_EQ(jt_options.flat_to_screen, 1);
}

struct value_case {
  std::vector<std::string> words;
  std::function<double()> field;
  double want;
  std::string message;
};

// Keywords with values: the value taken, or the default kept with the keyword's message.
TEST_F(StrakeOptions, ValuesAndTheirMessages) {
  const jt_options_rec& jt = jt_options;
  const value_case cases[] = {
      {{"pmi_if_level", "3"}, [&] { return jt.pmi_if_level; }, 2,
       "PMI fidelity levels above 2 are not yet supported. Fidelity level set to 2\n"},
      {{"pmi_if_level"}, [&] { return jt.pmi_if_level; }, 1,
       "pmi_if_level specified without a valid value - level 1 used\n"},
      {{"pmi_if_level", "high"}, [&] { return jt.pmi_if_level; }, 1,
       "pmi_if_level specified without a valid value - level 1 used\n"},
      {{"pmi_if_level", "-1"}, [&] { return jt.pmi_if_level; }, 1,
       "pmi_if_level specified without a valid value - level 1 used\n"},
      {{"pmi_if_level", "2"}, [&] { return jt.pmi_if_level; }, 2, ""},
      {{"soltol"}, [] { return brep_options.surface_facet_tol; }, -1,
       "SOLTOL option specified with no tolerance value\n"},
      {{"SOLTOL", "-2"}, [] { return brep_options.surface_facet_tol; }, -1, "Invalid SOLTOL supplied\n"},
      {{"sol_tol", "0.25"}, [] { return brep_options.surface_facet_tol; }, 0.25, ""},
      {{"SOL_TOL", "0.5"}, [] { return brep_options.surface_facet_tol; }, 0.5, ""},
      {{"view_axis_tol", "0"}, [&] { return jt.view_axis_tol; }, -1, "Error - view_axis_tol value invalid - 0"},
      {{"view_axis_tol"}, [&] { return jt.view_axis_tol; }, -1, "Error - view_axis_tol value invalid - "},
      {{"view_axis_tol", "0.01"}, [&] { return jt.view_axis_tol; }, 0.01, ""},
      {{"view_axis_tol_default"}, [&] { return jt.view_axis_tol; }, 0.005, ""},
      {{"set_face_closure_tol"}, [&] { return jt.face_closure_tol; }, 0,
       "face_closure_tol option specified with no value\n"},
      {{"SET_FACE_CLOSURE_TOL", "0.02"}, [&] { return jt.face_closure_tol; }, 0.02, ""},
      {{"max_shape_size", "0"}, [&] { return jt.max_shape_size; }, 500000, ""},
      {{"max_shape_size", "2000"}, [&] { return jt.max_shape_size; }, 2000, ""},
      {{"pmi_attr_width", "1025"}, [&] { return jt.pmi_attr_width; }, 1024, ""},
      {{"pmi_attr_width", "40"}, [&] { return jt.pmi_attr_width; }, 40, ""},
      {{"validate_sol_tol", "0.01"}, [&] { return jt.validate_sol_tol; }, 0.01, ""},
      {{"validate_sol_ang", "5"}, [&] { return jt.validate_sol_ang; }, 5, ""},
      {{"print_face", "0"}, [&] { return jt.print_face; }, 0, ""},
      {{"end_brep_range", "12"}, [&] { return jt.end_brep_range; }, 12, ""},
      {{"split_master_geom", "8"}, [&] { return jt.split_master_geom; }, 8, ""},
      {{"expand_solid", "4"}, [&] { return jt.expand_solid; }, 4, ""},
      {{"units", "inches"}, [] { return run_options.units_factor; }, 25.4, ""},
      {{"scale", "10"}, [] { return run_options.scale_factor; }, 10, ""},
      {{"face_edge_tol", "0.001"}, [] { return ps_bridge_options.face_edge_tol; }, 0.001, ""},
  };
  for (const value_case& c : cases) {
    reset();
    const std::string out = parse(c.words);
    EXPECT_DOUBLE_EQ(c.field(), c.want) << c.words[0];
    EXPECT_EQ(out, c.message) << c.words[0];
  }
}

// A value used up is not read again as a keyword; one refused stays for the next position.
TEST_F(StrakeOptions, ValueWordsAreUsedUpOrLeft) {
  parse({"expand_solid", "4", "debug", "pmi_if_level", "fix_c1", "view_axis_tol", "-1", "primitives"});
  EXPECT_EQ(jt_options.expand_solid, 4);
  EXPECT_EQ(progress_log.debug, 1);
  EXPECT_EQ(jt_options.pmi_if_level, 1);
  EXPECT_EQ(jt_options.c1_mode, 2);
  EXPECT_EQ(jt_options.primitives, 1);
  reset();
  parse({"saved_views_name", "debug"});
  EXPECT_EQ(jt_options.saved_views_name, "debug");
  EXPECT_EQ(progress_log.debug, 0);
}

struct switch_case {
  std::vector<std::string> words;
  std::function<int()> field;
  int want;
};

TEST_F(StrakeOptions, SwitchesAndTheirSpellings) {
  const jt_options_rec& jt = jt_options;
  auto brep = [&] { return jt.brep_type; };
  auto collapse = [&] { return jt.collapse_mode; };
  const switch_case cases[] = {
      {{}, brep, 2},
      {{"jt_brep"}, brep, 0},
      {{"JT_BREP"}, brep, 0},
      {{"Jt_Brep"}, brep, 2},
      {{"jt_xt_brep"}, brep, 1},
      {{"JT_XT_BREP"}, brep, 1},
      {{"jt_brep", "xt_brep2"}, brep, 2},
      {{"jt_brep", "XT_BREP"}, brep, 2},
      {{}, collapse, 1},
      {{"collapse_hierarchy_false"}, collapse, 0},
      {{"collapse_hierarchy_toSets"}, collapse, 2},
      {{"collapse_hierarchy_toPart"}, collapse, 3},
      {{"collapse_hierarchy_SURandFACtoDetail"}, collapse, 4},
      {{"collapse_hierarchy_toPartOptimized"}, collapse, 5},
      {{"collapse_hierarchy_expandPart"}, collapse, 6},
      {{"collapse_hierarchy_topart"}, collapse, 1},
      {{"check_c1"}, [&] { return jt.c1_mode; }, 1},
      {{"fix_c1"}, [&] { return jt.c1_mode; }, 2},
      {{"override_colour_off"}, [&] { return jt.colour_override; }, 0},
      {{"semantic_pmi", "extended_pmi"}, [&] { return jt.extended_pmi * 10 + jt.semantic_pmi; }, 10},
      {{"extended_pmi", "semantic_pmi"}, [&] { return jt.extended_pmi * 10 + jt.semantic_pmi; }, 1},
      {{"extended_pmi_off"}, [&] { return jt.extended_pmi * 10 + jt.semantic_pmi; }, 0},
      {{"pmi_main_tol_off"}, [&] { return jt.pmi_main_tol; }, 0},
      {{"pmi_semantic_attr_original"}, [&] { return jt.pmi_second_tol_table; }, 0},
      {{"fixup"}, [&] { return jt.fixup; }, 1},
      {{"fixup", "-catia5"}, [&] { return jt.fixup * 10 + jt.source_system; }, 1},
      {{"fixup", "-solidworks2013"}, [&] { return jt.fixup * 10 + jt.source_system; }, 2},
      {{"no_fixup"}, [&] { return jt.fixup_face * 10 + jt.fixup; }, 0},
      {{"no_fixup_face"}, [&] { return jt.fixup_face; }, 0},
      {{"SPLIT_FACE"}, [&] { return jt.split_face; }, 1},
      {{"validate_XT"}, [&] { return jt.validate_xt; }, 1},
      {{"validate_XT_plus"}, [&] { return jt.validate_xt; }, 2},
      {{"pmi_2D_glyphs"}, [&] { return jt.pmi_glyphs; }, 2},
      {{"pmi_glyphs_off"}, [&] { return jt.pmi_glyphs; }, 0},
      {{"view_calc_on"}, [&] { return jt.view_calc; }, 2},
      {{"view_calc_off"}, [&] { return jt.view_calc; }, 0},
      {{"view_part_mixed_vis"}, [&] { return jt.view_part_mixed_vis; }, 0},
      {{"TESS_OUTPUT"}, [] { return tess_options.tess_output; }, 1},
      {{"SURF_CHCK"}, [] { return brep_options.surf_check; }, 1},
      {{"split_brep"}, [] { return ps_bridge_options.split_brep; }, 1},
      {{"nomergen"}, [] { return ps_bridge_options.mergen; }, 0},
      {{"ps_fix_osol"}, [] { return ps_bridge_options.ps_fix_osol; }, 1},
      {{"keep_qv_attrs"}, [] { return tess_options.remove_qv_attrs; }, 0},
      {{"remove_features"}, [] { return tess_options.remove_features; }, 2},
      {{"orient_open_solids"}, [] { return tess_options.orient_open_solids; }, 1},
      {{"debug", "nodebug"}, [] { return progress_log.debug; }, 0},
  };
  for (const switch_case& c : cases) {
    reset();
    parse(c.words);
    EXPECT_EQ(c.field(), c.want) << (c.words.empty() ? "(none)" : c.words.back());
  }
}

TEST_F(StrakeOptions, UnitsKeywordIsNoted) {
  parse({"unit", "m"});
  EXPECT_EQ(run_options.units_factor, 1000.0);
  EXPECT_EQ(jt_options.units_given, 1);
  reset();
  // A refused value leaves the file's units in charge.
  parse({"units", "-3"});
  EXPECT_EQ(jt_options.units_given, 0);
}

// ---- configuration file ----

std::vector<std::string> config_keywords(const std::string& text) {
  std::vector<std::string> k;
  testing::internal::CaptureStdout();
  EXPECT_EQ(parse_jt_config_text(text, "tess.config", k), 0);
  testing::internal::GetCapturedStdout();
  return k;
}

struct config_case {
  std::string line;
  std::vector<std::string> want;
};

TEST(StrakeConfig, EachKeyOffItsDefaultAddsItsKeyword) {
  const config_case cases[] = {
      {"BrepType = JT", {"jt_brep"}},
      {"BrepType = XTJT", {"jt_xt_brep"}},
      {"BrepType = XT", {}},
      {"BrepWireframe = false", {"no_brep_wire"}},
      {"BrepWireframe = true", {}},
      {"CollapseHierarchy = false", {"collapse_hierarchy_false"}},
      {"CollapseHierarchy = toSets", {"collapse_hierarchy_toSets"}},
      {"CollapseHierarchy = toPart", {"collapse_hierarchy_toPart"}},
      {"CollapseHierarchy = SURandFACtoDetail", {"collapse_hierarchy_SURandFACtoDetail"}},
      {"CollapseHierarchy = toPartOptimized", {"collapse_hierarchy_toPartOptimized"}},
      {"CollapseHierarchy = expandPart", {"collapse_hierarchy_expandPart"}},
      {"CollapseHierarchy = SOLtoDetail", {}},
      {"ExplodeSolidsToFaces = true", {"split_brep"}},
      {"ExplodeSolidsToFaces = false", {}},
      {"FixSmallFeaturesOpenSolids = true", {"ps_fix_osol"}},
      {"FixSmallFeaturesOpenSolids = false", {}},
      {"ModelViews = false", {"modelviews_off"}},
      {"ModelViews = true", {}},
      {"ProduceTessellatedOutput = true", {"tess_output"}},
      {"ProduceTessellatedOutput = false", {}},
      {"FaceEdgeTol = 0.00001", {"face_edge_tol", "0.00001"}},
      {"FaceEdgeTol = 0.000006", {}},
      {"FaceEdgeTol = 6e-6", {}},
      // Letter case of keys and values does not count; quotes are taken off.
      {"brepTYPE = \"jt\"", {"jt_brep"}},
      {"  ModelViews=FALSE  ", {"modelviews_off"}},
  };
  for (const config_case& c : cases) {
    EXPECT_EQ(config_keywords("JtOptions\n{\n" + c.line + "\n}\n"), c.want) << c.line;
  }
}

TEST(StrakeConfig, OnlyTheJtOptionsBlockCounts) {
  const std::string text =
      "# strake configuration\n"
      "Other {\n"
      "  BrepType = JT\n"
      "}\n"
      "JtOptions {\n"
      "  ! a comment\n"
      "  ModelViews = false\n"
      "  Unknown = 1\n"
      "  CollapseHierarchy = toPart\n"
      "}\n"
      "BrepType = XTJT\n"
      "Trailer\n"
      "  ExplodeSolidsToFaces = true\n";
  EXPECT_EQ(config_keywords(text), (std::vector<std::string>{"modelviews_off", "collapse_hierarchy_toPart"}));
  // A bare block name opens the block too, and the next name ends it.
  EXPECT_EQ(config_keywords("JtOptions\nBrepType = JT\r\nOther\nModelViews = false\n"),
            (std::vector<std::string>{"jt_brep"}));
}

TEST(StrakeConfig, AnUnknownValueIsReportedAndAddsNothing) {
  std::vector<std::string> k;
  testing::internal::CaptureStdout();
  parse_jt_config_text("JtOptions {\nBrepType = Solid\nFaceEdgeTol = small\nModelViews = no\n}\n", "t.config", k);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(k.empty());
  EXPECT_NE(out.find("Warning - configuration file t.config line 2: BrepType value 'Solid' not recognised - ignored\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("line 3: FaceEdgeTol value 'small'"), std::string::npos) << out;
  EXPECT_NE(out.find("line 4: ModelViews value 'no'"), std::string::npos) << out;
}

class StrakeConfigFile : public StrakeOptions {};

// The file's keywords go before the command line's, so the command line wins.
TEST_F(StrakeConfigFile, CommandLineWinsOverTheFile) {
  testsupport::scratch_dir tmp;
  testsupport::write_file(tmp.file("tess.config"),
                          "JtOptions {\n BrepType = JT\n ModelViews = false\n FaceEdgeTol = 0.0001\n}\n");
  // The path is also read with '\' separators.
  std::string path = tmp.file("tess.config");
  std::string dos = path;
  for (char& c : dos)
    if (c == '/') c = '\\';
  for (const std::string& p : {path, dos}) {
    reset();
    std::vector<std::string> args = {"strake", "in.gco", "out", "xt_brep", "tess_config", p};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::vector<std::string> words;
    ASSERT_EQ(strake_arguments(static_cast<int>(argv.size()), argv.data(), words), 0) << p;
    EXPECT_EQ(words, (std::vector<std::string>{"strake", "in.gco", "out", "jt_brep", "modelviews_off",
                                               "face_edge_tol", "0.0001", "xt_brep", "tess_config", p}));
    std::string mask;
    parse_options_strake(words, mask);
    EXPECT_EQ(jt_options.brep_type, 2);
    EXPECT_EQ(jt_options.modelviews, 0);
    EXPECT_EQ(ps_bridge_options.face_edge_tol, 0.0001);
    EXPECT_TRUE(jt_options.config_file_set);
  }
}

TEST_F(StrakeConfigFile, AMissingFileFails) {
  std::vector<std::string> args = {"strake", "in.gco", "out", "tess_config", "/nonexistent/tess.config", "debug"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::vector<std::string> words;
  testing::internal::CaptureStdout();
  EXPECT_EQ(strake_arguments(static_cast<int>(argv.size()), argv.data(), words), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Error - configuration file /nonexistent/tess.config cannot be read\n");
  EXPECT_EQ(words.size(), args.size());
}

// ---- options table ----

class StrakeOptionsTable : public RunLogTest {
 protected:
  void SetUp() override {
    RunLogTest::SetUp();
    reset_options_strake();
  }
  void TearDown() override {
    reset_options_strake();
    RunLogTest::TearDown();
  }
  std::vector<std::string> table(const std::vector<std::string>& words) {
    std::vector<std::string> all = {"strake", "in.gco", "out"};
    all.insert(all.end(), words.begin(), words.end());
    std::string mask;
    testing::internal::CaptureStdout();
    parse_options_strake(all, mask);
    testing::internal::GetCapturedStdout();
    open_log();
    print_options_strake(mask);
    std::vector<std::string> lines = log_lines();
    std::vector<std::string> rows;
    for (const std::string& l : lines)
      if (l.rfind("| ", 0) == 0) rows.push_back(l);
    return rows;
  }
};

TEST_F(StrakeOptionsTable, DefaultRowsHaveNoReaderOrNxAssemblyRows) {
  const std::vector<std::string> rows = table({});
  EXPECT_TRUE(testsupport::has_line(rows, "| extended_pmi  | ON                 | JT Semantic (extended) PMI output|"));
  for (const std::string& r : rows) {
    EXPECT_EQ(r.find("concat_assy"), std::string::npos) << r;
    EXPECT_EQ(r.find("delete_parts"), std::string::npos) << r;
    EXPECT_EQ(r.find("semantic_pmi"), std::string::npos) << r;
  }
}

TEST_F(StrakeOptionsTable, ChosenRows) {
  const std::vector<std::string> rows =
      table({"semantic_pmi", "pmi_scale", "pmi_main_tol_off", "check_c1", "disable_scale_mirror", "fts_off",
             "expand_solid", "3", "soltol", "0.5", "units", "inches", "surf_check", "tess_output"});
  const char* want[] = {
      "| units         | 25.4               | Units Factor (1.0 = mm.)         |",
      "| Surf_Check    | ON                 | Check accuracy of points stored  |",
      "| tess_output   | ON                 | Tessellate Brep data             |",
      "| soltol        | 0.5                | Tolerance for Solid Facetting    |",
      "| check_c1      | ON                 | Check smoothness of NURB surfaces|",
      "| extended_pmi  | OFF                | No JT Semantic PMI output        |",
      "| semantic_pmi  | ON                 | JT Semantic PMI (no stoke data)  |",
      "| pmi_scale     | ON                 | Siemantic PMI Scaled By Units    |",
      "| pmi_main_tol  | OFF                | Ignore PMI Main Tol Setting      |",
      "| scale_mirror  | OFF                | Do not duplicate mirrored data   |",
      "| fts_off       | ON                 | FST_OFF                          |",
      "| expand_solid  | ON                 | Explode Solids into faces        |",
  };
  for (const char* w : want) EXPECT_TRUE(testsupport::has_line(rows, w)) << w;
  EXPECT_TRUE(testsupport::has_line(table({"fix_c1"}),
                                    "| fix_c1        | ON                 | Fix smoothness of NURB surfaces  |"));
}

}  // namespace
