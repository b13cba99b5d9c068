#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::scratch_dir;

const std::string kTitleRule =
    "+-----------------------------------------------------------------------+";
const std::string kColumnRule =
    "+---------------+--------------------+----------------------------------+";

// The table of a run with only the input and output names, after its opening.
const std::vector<std::string> kDefaultRows = {
    "| concat_assy   | OFF                | Assy toplevel name NOT prefixed  |",
    "| delete_parts  | OFF                | Use pre-existing assembly parts  |",
    "| Polys to tris | ON                 | Convert polygons to tristrips    |",
    "| create_       | OFF                | Dont create material entities -  |",
    "| materials     |                    | store colours on solids          |",
    "| remove_axis_  | OFF                | Create file listing attributes   |",
    "| system_groups |                    |                                  |",
    "| poly_sol      | ON                 | Produce NX facetted solids       |",
    "| wr_attrs      | ON                 | Write attributes to NX           |",
    "| Heal NX bodies| 0.0095             | Tolerance for healing            |",
    "| keep bodies   | OFF                | Remove any extra sewn bodies     |",
    "| Solid Summary | ON                 | Report success count             |",
    "| no_match      | OFF                | Match curves and edges           |",
    "| nocheck       | ON                 | Suppress Parasolid Checking      |",
    "| fix small feat| OFF (default)      | Don't fix small features in solid|",
    "| fix opensolid | OFF (default)      | Don't fix opensolids             |",
    "| pstolmodel    | 3                  | Tolerant Modelling factor        |",
    "| no_brep_prep  | ON                 | Do not prepare brep solids       |",
    "| pssew         | -1                 | Tolerance for Sewing failed brep |",
    "| PS fixup      | ON (default)       | Fix data for PS write            |",
    "| fix degen     | ON (default)       | Fix degenerate faces/edges       |",
    "| face_edge_tol |  0.0000060 Metres  | Face/edge creation tolerance val |",
    "| fix pdegen    | OFF (default)      | Dont fix partially degen surfaces|",
    "|validate_solid | OFF (default)      | Dont Run validate solid          |",
    "| keep bodies   | OFF                | Remove any extra sewn bodies     |",
    "| repair bodies | ON                 | Attempt PS repair on bodies      |",
    "| Surf Monikers | ON                 | Use surface ids for face monikers|",
};

class OptionsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_progress_log();
    reset_options();
    unsetenv("QV_TFONT_FILE");
  }
  void TearDown() override {
    reset_progress_log();
    reset_options();
  }

  // Parses the words for "orvell <input> out.prt", then prints the table into a fresh log.
  std::string run(const std::vector<std::string>& words,
                  const std::string& input = "/nonexistent_pd") {
    std::vector<std::string> args = {"orvell", input, "out.prt"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    parse_options(static_cast<int>(argv.size()), argv.data(), run_options.mask_file_name);
    testing::internal::GetCapturedStdout();
    progress_log.name = dir.file("progress.log");
    EXPECT_EQ(open_progress_file(), 0);
    read_mask_file(run_options.mask_file_name);
    print_options(run_options.mask_file_name);
    progress_end();
    close_progress_file();
    return testsupport::read_file(progress_log.name);
  }

  // The lines of the plain table from its opening empty line to its closing one.
  static std::vector<std::string> table_lines(const std::string& log) {
    std::vector<std::string> lines;
    size_t start = log.find("\n\n" + kTitleRule);
    if (start == std::string::npos) return lines;
    std::string line;
    for (size_t i = start + 1; i < log.size(); ++i) {
      if (log[i] == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += log[i];
      }
    }
    return lines;
  }

  scratch_dir dir;
};

TEST_F(OptionsTable, DefaultRunPlain) {
  std::string log = run({});
  std::vector<std::string> expected = {
      "",
      kTitleRule,
      "|     Print of Selected and Default Options                             |",
      kTitleRule,
      "| Option        | Value              | Description                      |",
      kColumnRule};
  expected.insert(expected.end(), kDefaultRows.begin(), kDefaultRows.end());
  expected.push_back(kColumnRule);
  expected.push_back("");
  EXPECT_EQ(table_lines(log), expected);
  // The system line comes first.
  EXPECT_LT(log.find("System Information"), log.find(kTitleRule));
}

TEST_F(OptionsTable, DefaultRunXml) {
  std::string log = run({"progress_xml"});
  std::vector<std::string> elements, texts;
  std::vector<std::map<std::string, std::string>> attributes;
  ASSERT_EQ(testsupport::parse_xml(log, &elements, &texts, &attributes), "") << log;
  ASSERT_GE(elements.size(), 2u);
  EXPECT_EQ(elements[0], "qv_progress");
  EXPECT_EQ(elements[1], "qv_options");
  EXPECT_EQ(attributes[1]["Description"], "Print of Selected and Default Options");

  std::vector<std::string> values;
  std::vector<std::string> names;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i] != "qv_opt") continue;
    values.push_back(texts[i]);
    names.push_back(attributes[i]["Name"]);
  }
  // One option element per table row; no rules, no opening lines.
  ASSERT_EQ(values.size(), kDefaultRows.size());
  EXPECT_NE(names[0].find("concat_assy"), std::string::npos);
  EXPECT_EQ(values[0], "OFF");
  EXPECT_NE(names[9].find("Heal NX bodies"), std::string::npos);
  EXPECT_EQ(values[9], "0.0095");
  EXPECT_EQ(values[21], "0.0000060 Metres");
  EXPECT_EQ(log.find("+---"), std::string::npos);
}

TEST_F(OptionsTable, XmlWithoutOptionsSwitchWritesNoSection) {
  std::string log = run({"progress_xml", "nooptions"});
  std::vector<std::string> elements;
  ASSERT_EQ(testsupport::parse_xml(log, &elements), "") << log;
  EXPECT_EQ(std::count(elements.begin(), elements.end(), "qv_options"), 0);
  EXPECT_EQ(std::count(elements.begin(), elements.end(), "qv_opt"), 0);
}

TEST_F(OptionsTable, XmlEscapesOutsideTexts) {
  std::string log =
      run({"progress_xml", "search_path", "a<b&\"c\"", "cad_prop_map_file", "p&q.map"});
  std::vector<std::string> elements, texts;
  ASSERT_EQ(testsupport::parse_xml(log, &elements, &texts), "") << log;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "a<b&\"c\""), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "p&q.map"), texts.end());
}

TEST_F(OptionsTable, ReadRevSwitchesBinaryAssemblyToText) {
  std::filesystem::create_directories(dir.file("assy"));
  testsupport::write_file(dir.file("assy") + "/_db", "");
  std::string log = run({"read_rev"}, dir.file("assy"));
  std::vector<std::string> lines = table_lines(log);
  auto at = std::find(lines.begin(), lines.end(),
                      "| read_rev      | ON                 | Read REVISION Information (_ps)  |");
  ASSERT_NE(at, lines.end());
  ASSERT_GT(lines.end() - at, 3);
  EXPECT_EQ(at[1], "|               |                    | WARNING - read_rev unsupported   |");
  EXPECT_EQ(at[2], "|               |                    | for _db read - trying _ps read   |");
  EXPECT_EQ(at[3], "| textassy      | ON                 | ASCII Based Assembly             |");
  EXPECT_EQ(read_options.assembly_kind, 1);
  EXPECT_EQ(run_status.read_warning, 1);

  // The switch happens even when no line of the table reaches the log.
  reset_progress_log();
  log = run({"read_rev", "noprogress"}, dir.file("assy"));
  EXPECT_EQ(log.find("read_rev"), std::string::npos);
  EXPECT_EQ(read_options.assembly_kind, 1);
}

TEST_F(OptionsTable, SelectedOptionsShowInTheirRows) {
  std::string log = run({"units",
                         "25.4",
                         "psver",
                         "371",
                         "pstolmin",
                         "0.00001",
                         "mask",
                         dir.file("run.msk"),
                         "entity_colour",
                         "1",
                         "22",
                         "333",
                         "confirm",
                         "4",
                         "heal_ug_off",
                         "check",
                         "create_materials",
                         "user_prop_name",
                         "PARTNO",
                         "assy_ref_set",
                         "Entire",
                         "no_set_instance_colours",
                         "nosew",
                         "pstolmodel",
                         "1",
                         "sew_increm",
                         "5",
                         "dummypart",
                         "d"});
  std::vector<std::string> lines = table_lines(log);
  const std::vector<std::string> wanted = {
      "| mask          | " + dir.file("run.msk") +
          std::string(53 - dir.file("run.msk").size(), ' ') + " |",
      "| units         | 25.4               | Units Factor (1.0 = mm.)         |",
      "| confirm       | ON                 | Create file containing exit code |",
      "| entity colour | 1   22  333        | Colour all entities              |",
      "| create_       | ON                 | Create material entities - to be |",
      "| materials     |                    | referenced by solids etc         |",
      "| dummypart     | ON                 | Use Rezur Dummy Part for Assy    |",
      "| Get User Prop | User Property Name | PARTNO                           |",
      "| assy_ref_set  | Entire             | Reference Set used for assemblies|",
      "| Heal NX bodies| OFF                | Don't try and heal NX bodies     |",
      "| Inst Colour   | OFF                | Don't set instance colours       |",
      "| check         | ON                 | Parasolid Checking ON            |",
      "| pstolmodel    | ON                 | Tolerant Mdlng (default factor)  |",
      "| pstolmin      |  0.0000100 Metres  | Tolerant Modelling Minimum Value |",
      "| sew_increm    | 5                  | Incremental sewing specified     |",
      "| psver         | 37.1               | Parasolid transmit file version  |",
      "| nosew         | ON                 | Suppress all Sewing              |",
  };
  auto from = lines.begin();
  for (const std::string& w : wanted) {
    auto at = std::find(from, lines.end(), w);
    EXPECT_NE(at, lines.end()) << "missing or out of order: " << w;
    if (at != lines.end()) from = at + 1;
  }
  for (const char* gone : {"Tolerance for healing", "Suppress Parasolid Checking",
                           "Dont create material entities", "Tolerant Modelling factor"})
    EXPECT_EQ(log.find(gone), std::string::npos) << gone;
}

TEST_F(OptionsTable, ValuesThatEqualTheirDefaultsPrintNothing) {
  std::string log = run({"units", "1", "pstolmin", "0.000005", "scale", "1000", "max_nerr", "50"});
  EXPECT_EQ(table_lines(log).size(), kDefaultRows.size() + 8);
  log = run({"psver", "37"});
  EXPECT_NE(log.find("| psver         | 37.0               |"), std::string::npos);
}

// Every generated row keeps the four bars at the table's columns, whichever options are on.
TEST_F(OptionsTable, RowsOfManyOptionsAreAligned) {
  testsupport::write_file(dir.file("progress.log"), "");  // appended to
  std::string log = run({"from",
                         "1",
                         "to",
                         "99",
                         "scale",
                         "2",
                         "assoc",
                         "pt_assoc",
                         "smart",
                         "csg_brep",
                         "smart_sketch",
                         "quiet",
                         "mprops",
                         "stroke_pmi",
                         "pp_pmi",
                         "pmi_attr",
                         "density",
                         "draft",
                         "subassy",
                         "s1",
                         "struct_read",
                         "viewer",
                         "max_nerr",
                         "3",
                         "concat_assy",
                         "delete_parts",
                         "analyse",
                         "0.5",
                         "no_ent_messages",
                         "kwq",
                         "map_fig",
                         "map_font",
                         "surf_check",
                         "surf_check_diags_all",
                         "surf_check_tol",
                         "0.01",
                         "plot_surf_check_error_pts",
                         "face_feat_attr",
                         "groups_on",
                         "cycle_layer",
                         "base_layer",
                         "4",
                         "progress_bar",
                         "cops_data",
                         "c.dat",
                         "make_face_force",
                         "simplify_faces_rezur",
                         "0.2",
                         "simplify_edges",
                         "simplify_diags",
                         "validate",
                         "check_tol",
                         "0.1",
                         "assy_script",
                         "tess_output",
                         "line_tol",
                         "0.3",
                         "strip_val",
                         "2",
                         "strip_voids",
                         "zerbn_check",
                         "mprops_tol",
                         "0.2",
                         "no_exploded_views",
                         "keep_qv_attrs",
                         "material_mapping_file",
                         "m.map",
                         "remove_features_orig",
                         "create_quads",
                         "quads_feature_angle",
                         "30",
                         "n_threads",
                         "8",
                         "dev_debug",
                         "direct_indexing",
                         "polys_to_tris_off",
                         "collapse_level",
                         "2",
                         "off_ditto",
                         "tag_holes",
                         "attributes_file",
                         "a.txt",
                         "remove_groups_with_axis_systems",
                         "design_attr_file",
                         "d.txt",
                         "wireframe_edges",
                         "allow_dup_refnames",
                         "convert_draw_nfig",
                         "read_rev",
                         "c4x_debug",
                         "textassy",
                         "assy_units",
                         "inch",
                         "ecol",
                         "read_blank",
                         "zomprey",
                         "toolpath",
                         "noref",
                         "keep_bez",
                         "qolta_fig",
                         "stockno_fig",
                         "routed_grouping",
                         "routed_no_in",
                         "user_prop_lay",
                         "5",
                         "section",
                         "S",
                         "pd_piping_lib",
                         "pd_config",
                         "cfg",
                         "pd_stockno",
                         "42",
                         "solid_library",
                         "bounding_box",
                         "bbx_units",
                         "mm",
                         "single_draw",
                         "nfig_offset_layer",
                         "6",
                         "graphics_only_dims",
                         "stroke_symbols",
                         "create_facet_pts_file",
                         "edge_check",
                         "poly_diags",
                         "dim_diags",
                         "plane_create",
                         "all_views",
                         "tfont_file",
                         "t.fnt",
                         "leaf_geom",
                         "feat_diags",
                         "no_convert_untils",
                         "assy_close",
                         "write_attrs_all",
                         "cmm_port_id",
                         "3",
                         "keep_all_bodies",
                         "write_pmi",
                         "create_empty_part",
                         "no_append_scale",
                         "nx_extra_save",
                         "no_match",
                         "ps_use2d",
                         "ps_fix_small",
                         "ps_fix_osol",
                         "filefail",
                         "csg_prep",
                         "0.1",
                         "csg_shift",
                         "0.2",
                         "simplify",
                         "0.3",
                         "heal",
                         "0.4",
                         "pstolmodel",
                         "7",
                         "tolm_diags",
                         "split_brep",
                         "create_osol_topol",
                         "no_sew_increm",
                         "brep_prep",
                         "csgfix",
                         "create_wire",
                         "ps_assy",
                         "pssimp",
                         "pstrim",
                         "nomergen",
                         "vertex_check",
                         "no_fsol_fix",
                         "no_ps_fixup",
                         "no_fix_degen",
                         "fix_pdegen",
                         "validate_solid",
                         "keep_bodies",
                         "no_repair_bodies",
                         "isolate_face",
                         "3",
                         "report_issues",
                         "gco_tag_map",
                         "append_progress_file",
                         dir.file("progress.log")});
  std::vector<std::string> lines = table_lines(log);
  ASSERT_GT(lines.size(), 150u);
  // Rows that the table prints whole, as they have always been.
  const std::vector<std::string> irregular = {"|orient_open_solids|", "| Composite Curves |",
                                              "| repair bodies | OFF                | Suppress",
                                              "| create_default|", "| assy_ref_set  |"};
  int checked = 0;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] != '|') continue;
    bool skip = false;
    for (const std::string& prefix : irregular) skip = skip || line.rfind(prefix, 0) == 0;
    if (skip) continue;
    ++checked;
    ASSERT_EQ(line.size(), kColumnRule.size()) << line;
    // Two bars: the title; three: a value spanning two cells; four: three cells.
    auto bars = std::count(line.begin(), line.end(), '|');
    if (bars >= 3) {
      EXPECT_EQ(line[16], '|') << line;
    }
    if (bars >= 4) {
      EXPECT_EQ(line[37], '|') << line;
    }
  }
  EXPECT_GT(checked, 150);
  EXPECT_NE(log.find("| Surf_Check_Tol| 0.01           "), std::string::npos);
  EXPECT_NE(log.find("| append_       | ON                 | Open existing progress file and  |"),
            std::string::npos);
}

}  // namespace
